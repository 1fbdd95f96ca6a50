// Smoke tests of the platform under the program: each fails when its piece is missing or broken.
#include <windows.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts the creation and the destruction of a window through an int owned by the test, whose
// address arrives as the last CreateWindowExW argument. Only WM_CREATE carries that address, so it
// is kept as a window property for WM_NCDESTROY to find.
LRESULT CALLBACK CountingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE || msg == WM_NCDESTROY)
    {
        auto* counter = reinterpret_cast<int*>(GetPropW(hWnd, L"counter"));
        if (msg == WM_CREATE)
        {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetPropW(hWnd, L"counter", cs->lpCreateParams);
            ++*static_cast<int*>(cs->lpCreateParams);
        }
        else if (counter)
        {
            // The property is missing if the window dies before WM_CREATE ran, hence the null
            // check on this path.
            ++*counter;
            // WM_NCDESTROY is the last message a window gets, so this is the final chance to
            // remove the property.
            RemovePropW(hWnd, L"counter");
        }
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

TEST(PlatformSmoke, WindowIsCreatedAndDestroyed)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SmokeTestWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);

    int events = 0;
    HWND hWnd = CreateWindowExW(0, wc.lpszClassName, L"smoke", WS_OVERLAPPEDWINDOW, 10, 10, 200, 120,
                                nullptr, nullptr, wc.hInstance, &events);
    ASSERT_NE(hWnd, nullptr);
    // WM_CREATE is delivered before CreateWindowExW returns, so no message loop is needed to see
    // the first count.
    EXPECT_EQ(events, 1);
    RECT rc;
    ASSERT_TRUE(GetClientRect(hWnd, &rc));
    EXPECT_GT(rc.right, 0);
    EXPECT_TRUE(DestroyWindow(hWnd));
    // DestroyWindow also sends its messages synchronously: one for creation plus one for
    // destruction makes 2.
    EXPECT_EQ(events, 2);
    EXPECT_FALSE(IsWindow(hWnd));
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST(PlatformSmoke, TextIsMeasuredAndDrawnInMemoryDC)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(dc, nullptr);

    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 200;
    // A negative height makes the bitmap top-down. At 32 bits per pixel a row is exactly 200 * 4 =
    // 800 bytes, with no padding, so the pixels can be walked as one flat array.
    bi.bmiHeader.biHeight = -40;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);

    SIZE one, two;
    ASSERT_TRUE(GetTextExtentPoint32W(dc, L"W", 1, &one));
    ASSERT_TRUE(GetTextExtentPoint32W(dc, L"WW", 2, &two));
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(one.cy, 10);
    // GetTextExtentPoint32W ignores kerning, so two equal letters measure exactly twice the width
    // of one.
    EXPECT_EQ(two.cx, 2 * one.cx);

    RECT all = {0, 0, 200, 40};
    // The white background is what gives the later count its meaning: whatever is not white
    // afterwards was put there by TextOutW.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 2, 2, L"Calendar", 8);
    // GDI may batch drawing calls, so they must be flushed before the bitmap memory is read
    // directly.
    GdiFlush();
    const auto* px = static_cast<const DWORD*>(bits);
    int dark = 0;
    // The mask drops the top byte of each pixel, which holds no colour. Antialiased edge pixels
    // count as dark too, since anything but pure white does.
    for (int i = 0; i < 200 * 40; ++i)
        if ((px[i] & 0xFFFFFF) != 0xFFFFFF)
            ++dark;
    EXPECT_GT(dark, 20);

    // The old objects go back first, because a font or bitmap should not be deleted while it is
    // selected into a DC.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    DeleteObject(font);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// The faces the toolkit draws with (Tahoma for text, Marlett for glyphs such as arrows and caption buttons) are
// installed: a missing face would silently be replaced by another.
TEST(PlatformSmoke, TahomaAndMarlettResolve)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const struct { const wchar_t* face; BYTE charset; } faces[] = {
        {L"Tahoma", DEFAULT_CHARSET}, {L"Tahoma", ANSI_CHARSET}, {L"Marlett", SYMBOL_CHARSET}};
    for (const auto& f : faces)
    {
        HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, f.charset, 0, 0, 0, 0, f.face);
        ASSERT_NE(font, nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = {};
        // CreateFontW succeeds even for a face that is not installed. The font mapper chooses the
        // real face on selection, so the name is asked of the DC.
        GetTextFaceW(dc, LF_FACESIZE, face);
        EXPECT_STREQ(f.face, face) << "charset " << int(f.charset);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
}

// Appends v with the highest byte first, the order PNG uses for its integers: 3 becomes 00 00 00
// 03.
void PutBE32(std::vector<unsigned char>& out, uLong v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// Appends a PNG chunk: length, four-letter type, data, CRC. The length counts the data alone,
// while the CRC covers type and data, which is why those two are joined in body first. Empty data
// is valid and gives length 0.
void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    PutBE32(out, static_cast<uLong>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, crc32(0, body.data(), static_cast<uInt>(body.size())));
}

// A 3x2 RGBA image assembled with zlib, so that libpng has real bytes to decode.
std::vector<unsigned char> MakePng()
{
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<unsigned char> ihdr;
    PutBE32(ihdr, 3);
    PutBE32(ihdr, 2);
    // Bit depth 8 and colour type 6 (RGBA), then the default compression and filter methods and no
    // interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    std::vector<unsigned char> raw;
    for (int y = 0; y < 2; ++y)
    {
        // Each row starts with its filter type, 0 for none, so a row takes 1 + 3 * 4 = 13 bytes.
        raw.push_back(0);
        for (int x = 0; x < 3; ++x)
            raw.insert(raw.end(), {static_cast<unsigned char>(x * 100), static_cast<unsigned char>(y * 200), 7,
                                   static_cast<unsigned char>(255 - x)});
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(size);
    // EXPECT is used because a fatal ASSERT needs a function returning void. The call replaces the
    // worst-case size with the real one, and z is then cut to it.
    EXPECT_EQ(compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    z.resize(size);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

// Read position over a borrowed buffer, which must outlive the decoding.
struct PngSource
{
    const std::vector<unsigned char>* data;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t len)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in DecodePng, so the copy below is
    // never reached with too few bytes.
    if (src->pos + len > src->data->size())
        png_error(png, "read past end");
    std::memcpy(out, src->data->data() + src->pos, len);
    src->pos += len;
}

// Decodes with libpng's own error path; returns false when libpng reports an error.
bool DecodePng(const std::vector<unsigned char>& bytes, png_uint_32& w, png_uint_32& h, std::vector<unsigned char>& rgba)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngSource src{&bytes, 0};
    std::vector<png_bytep> rows;
    // setjmp returns 0 at first; a later libpng error lands here again with a nonzero value, and
    // both structs are released.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, ReadFromMemory);
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    // Four bytes per pixel fits 8-bit RGBA input only, as no conversion is requested from libpng.
    // For 3x2 that is 24 bytes, with row 1 starting at byte 12.
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

TEST(PlatformSmoke, PngIsDecodedByLibpng)
{
    std::vector<unsigned char> bytes = MakePng();
    png_uint_32 w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(DecodePng(bytes, w, h, rgba));
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    // pixel (2,1): r = 200, g = 200, b = 7, a = 253
    const unsigned char* p = &rgba[(1 * 3 + 2) * 4];
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(p[3], 253);

    // The signature (8) and the IHDR chunk (25) fill 33 bytes, leaving 7 of the 8 bytes of the
    // next chunk header, so the read callback raises the error.
    std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + 40);
    EXPECT_FALSE(DecodePng(truncated, w, h, rgba));
}

TEST(PlatformSmoke, ZlibRoundTrip)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "Weekly meeting, every Tuesday. ";
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
                       static_cast<uLong>(text.size())), Z_OK);
    // The text is 200 * 31 = 6200 bytes, so the packed form must stay below 620.
    EXPECT_LT(packedSize, text.size() / 10);

    std::vector<Bytef> back(text.size());
    // The zlib stream does not tell uncompress the output size, so the caller passes the capacity
    // and gets the real length back.
    uLongf backSize = static_cast<uLongf>(back.size());
    ASSERT_EQ(uncompress(back.data(), &backSize, packed.data(), packedSize), Z_OK);
    EXPECT_EQ(std::string(back.begin(), back.begin() + backSize), text);

    // Damaging a byte in the middle must surface either as an invalid stream or as a checksum
    // mismatch.
    packed[packedSize / 2] ^= 0x55;
    backSize = static_cast<uLongf>(back.size());
    EXPECT_NE(uncompress(back.data(), &backSize, packed.data(), packedSize), Z_OK);
}

TEST(PlatformSmoke, SqliteInMemoryQuery)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Event(id INTEGER PRIMARY KEY, subject TEXT);"
                           "INSERT INTO Event(subject) VALUES('Lunch'),('Review'),('Dentist');",
                           nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*), MAX(subject) FROM Event WHERE id > ?", -1, &stmt, nullptr),
              SQLITE_OK);
    // Parameters are numbered from 1. The ids are assigned as 1, 2 and 3, so id > 1 leaves Review
    // and Dentist: a count of 2, with Review the greater text.
    sqlite3_bind_int(stmt, 1, 1);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "Review");
    // The text pointer read above belongs to the statement, so finalizing comes after its use, and
    // before sqlite3_close, which refuses while statements are open.
    sqlite3_finalize(stmt);
    EXPECT_NE(sqlite3_exec(db, "SELECT * FROM Missing", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(PlatformSmoke, HostIsPinned)
{
    // The structure size must be filled in before the call; the remaining fields start at zero.
    OSVERSIONINFOW v = {sizeof(v)};
    ASSERT_TRUE(GetVersionExW(&v));
    EXPECT_EQ(v.dwMajorVersion, 6u);
    EXPECT_EQ(v.dwMinorVersion, 1u);
    // 0x0409 is US English.
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    TIME_ZONE_INFORMATION tz;
    GetTimeZoneInformation(&tz);
    // Bias is the base offset from UTC in minutes, without any daylight saving shift.
    EXPECT_EQ(tz.Bias, 0);
}

}  // namespace
