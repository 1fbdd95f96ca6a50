// Bitmap services of the image manager: premultiplying with alpha detection, the disabled and
// black-and-white effects, alpha blending and transparent copies (system and software), icon
// sizes, loading from files and modules, and the stored forms of icons and icon sets.
#include <gtest/gtest.h>

#include "common/QKVImageManager.h"
#include "common/QKVGraphicBitmapPng.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"
#include "imagemanager_test_support.h"

// This program's one definition of the allocation watch.
#define DM_ALLOC_WATCH_DEFINE
#include "alloc_watch.h"
#include "archive_bytes.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>
#include <framework/ModuleState.h>

#include <test_printer.h>

using namespace imgtest;
using pngtest::Bytes;
using pngtest::DibPixel;

namespace
{
// Writes the low byte first, the order in which Windows file and resource formats store numbers.
// Building the test data byte by byte keeps structure padding out of it.
void PutWord(Bytes& b, WORD w)
{
    b.push_back((BYTE)w);
    b.push_back((BYTE)(w >> 8));
}

void PutDword(Bytes& b, DWORD d)
{
    PutWord(b, (WORD)d);
    PutWord(b, (WORD)(d >> 16));
}

// A packed DIB (info header and bottom-up pixels) of one colour; 24 or 32 bits.
Bytes PackedDib(int cx, int cy, int nBitCount, DWORD bgra, int nHeightInHeader = 0)
{
    // nHeightInHeader lets the header state another height than the rows written: an icon image
    // passes twice its height, because its header counts the mask too. Zero means the header
    // states cy.
    Bytes b;
    PutDword(b, 40);
    PutDword(b, (DWORD)cx);
    PutDword(b, (DWORD)(nHeightInHeader ? nHeightInHeader : cy));
    PutWord(b, 1);
    PutWord(b, (WORD)nBitCount);
    PutDword(b, BI_RGB);
    // The five remaining header fields are the image size, the two resolutions and the two colour
    // counts. Zero is valid for all of them in an uncompressed bitmap of 24 or 32 bits.
    for (int i = 0; i < 5; ++i)
        PutDword(b, 0);
    // Rows are padded to a multiple of four bytes. Four pixels of 24 bits make 96 bits, exactly 12
    // bytes; three would make 9 bytes and be padded to 12.
    int stride = ((cx * nBitCount + 31) / 32) * 4;
    for (int y = 0; y < cy; ++y)
    {
        Bytes row;
        for (int x = 0; x < cx; ++x)
        {
            // The colour is given as 0xAARRGGBB, so its lowest byte is blue: 0x00102030 is stored
            // as 30 20 10. With 24 bits the alpha byte is dropped.
            row.push_back((BYTE)bgra);
            row.push_back((BYTE)(bgra >> 8));
            row.push_back((BYTE)(bgra >> 16));
            if (nBitCount == 32)
                row.push_back((BYTE)(bgra >> 24));
        }
        row.resize(stride, 0);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

Bytes BmpFile(int cx, int cy, int nBitCount, DWORD bgra)
{
    Bytes dib = PackedDib(cx, cy, nBitCount, bgra);
    Bytes b = {'B', 'M'};
    // The file header has 14 bytes: signature, file size, two reserved words and the offset of the
    // pixels, here 14 + 40 = 54. A 4 x 2 picture of 24 bits has 24 bytes of pixels, so the stated
    // file size is 14 + 40 + 24 = 78.
    PutDword(b, (DWORD)(14 + dib.size()));
    PutDword(b, 0);
    PutDword(b, 14 + 40);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// An icon image resource: header with doubled height, pixels, then the AND mask (all opaque).
Bytes IconImage(int size, int nBitCount, DWORD bgra)
{
    Bytes b = PackedDib(size, size, nBitCount, bgra, size * 2);
    // Mask rows hold one bit per pixel and are padded to four bytes: 16 pixels need 2 bytes but
    // take 4, so a 16 x 16 mask adds 64 bytes. A zero bit in the AND mask means opaque.
    b.resize(b.size() + (size_t)((size + 31) / 32) * 4 * size, 0);
    return b;
}

Bytes IconImage32(int size, DWORD bgra)
{
    return IconImage(size, 32, bgra);
}

// Each pair gives the edge length of an image and the id of the RT_ICON resource that holds it.
// The directory starts with a reserved zero, the type 1 for icons and the number of entries.
Bytes IconGroup(const std::vector<std::pair<int, WORD>>& entries)
{
    Bytes b;
    PutWord(b, 0);
    PutWord(b, 1);
    PutWord(b, (WORD)entries.size());
    for (const auto& e : entries)
    {
        b.push_back((BYTE)e.first);
        b.push_back((BYTE)e.first);
        b.push_back(0);
        b.push_back(0);
        PutWord(b, 1);
        PutWord(b, 32);
        PutDword(b, (DWORD)IconImage32(e.first, 0).size());
        // In a resource the entry ends with the id of its image, a word, where an .ico file has a
        // four-byte offset instead.
        PutWord(b, e.second);
    }
    return b;
}

// IDR_NOT_PNG exists twice, as a "PNG" resource without the signature and as a bitmap, so a loader
// can fall back from one to the other. IDR_NOT_PNG_NO_BMP has no bitmap to fall back to.
const UINT IDR_PNG = 1, IDR_PNG_NINE = 2, IDR_NOT_PNG = 3, IDR_ALPHA_BMP = 4, IDR_NOT_PNG_NO_BMP = 5;
const UINT IDI_GROUP = 10, IDI_GROUP24 = 11, IDR_TOOLBAR = 20, IDB_TOOLBAR = 21;

// A resource library built once: a copy of a system DLL with our resources, loaded as data.
class CImageLibrary
{
public:
    // Every early return leaves m_hModule NULL. The tests that use the library assert on it, so a
    // failed build shows as a failed test and not as a crash.
    CImageLibrary() : m_hModule(NULL)
    {
        TCHAR szSystem[MAX_PATH], szTemp[MAX_PATH];
        ::GetSystemDirectory(szSystem, MAX_PATH);
        ::GetTempPath(MAX_PATH, szTemp);
        ::GetTempFileName(szTemp, _T("qim"), 0, m_szPath);
        // GetTempFileName has already created an empty file of this name to reserve it, so the
        // copy must be allowed to overwrite; that is what FALSE permits.
        if (!::CopyFile(CString(szSystem) + _T("\\msimg32.dll"), m_szPath, FALSE))
            return;
        // TRUE drops the resources the system DLL came with, so lookups in the copy cannot hit one
        // of those.
        HANDLE hUpdate = ::BeginUpdateResource(m_szPath, TRUE);
        if (!hUpdate)
            return;
        auto add = [&](LPCTSTR type, UINT id, const Bytes& data) {
            ::UpdateResource(hUpdate, type, MAKEINTRESOURCE(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                             (LPVOID)data.data(), (DWORD)data.size());
        };
        Bytes png = pngtest::MakeRgbaPng();
        add(_T("PNG"), IDR_PNG, png);
        // Nine bytes contain the complete eight-byte PNG signature, so a check of the signature
        // alone would take this resource for a picture.
        add(_T("PNG"), IDR_PNG_NINE, Bytes(png.begin(), png.begin() + 9));
        add(_T("PNG"), IDR_NOT_PNG, Bytes(20, 'x'));
        add(RT_BITMAP, IDR_NOT_PNG, PackedDib(4, 2, 24, 0x00102030));
        add(RT_BITMAP, IDR_ALPHA_BMP, PackedDib(4, 2, 32, 0x80102030));
        add(_T("PNG"), IDR_NOT_PNG_NO_BMP, Bytes(20, 'x'));
        // The two sizes have different colours, green for 16 and red for 32, so a test can tell
        // from one pixel which image was loaded.
        add(RT_ICON, 31, IconImage32(16, 0xFF00FF00));
        add(RT_ICON, 32, IconImage32(32, 0xFFFF0000));
        add(RT_GROUP_ICON, IDI_GROUP, IconGroup({{16, 31}, {32, 32}}));
        add(RT_ICON, 33, IconImage(16, 24, 0x00203040));
        add(RT_GROUP_ICON, IDI_GROUP24, IconGroup({{16, 33}}));
        Bytes toolbar;
        // The words are the version, the size of a button, the number of items and then their ids;
        // the 0 is a separator. Four items therefore need three images, which is what the 48 x 16
        // bitmap below holds.
        for (WORD w : {1, 16, 16, 4, 100, 0, 101, 102})
            PutWord(toolbar, w);
        add(MAKEINTRESOURCE(241), IDR_TOOLBAR, toolbar);
        add(RT_BITMAP, IDB_TOOLBAR, PackedDib(48, 16, 32, 0xFF405060));
        // FALSE writes the collected changes to the file. That has to be finished before the file
        // is loaded.
        if (!::EndUpdateResource(hUpdate, FALSE))
            return;
        // Loaded as a data file, the copy runs no code and serves resource lookups only.
        m_hModule = ::LoadLibraryEx(m_szPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~CImageLibrary()
    {
        if (m_hModule)
            ::FreeLibrary(m_hModule);
        ::DeleteFile(m_szPath);
    }
    HMODULE m_hModule;
    TCHAR m_szPath[MAX_PATH];
};

HMODULE Library()
{
    // Built on the first call and kept until the program ends, so the tests share one handle that
    // stays valid, and the temporary file is deleted only after the last of them.
    static CImageLibrary s_library;
    return s_library.m_hModule;
}

// Makes the library the resource module for one test.
class CResourceScope
{
public:
    // The old handle is put back by the destructor, so a test that leaves early through a failed
    // ASSERT does not pass the library on to the next test.
    explicit CResourceScope(HMODULE hModule) : m_hOld(AfxGetResourceHandle()) { AfxSetResourceHandle(hModule); }
    ~CResourceScope() { AfxSetResourceHandle(m_hOld); }

private:
    HINSTANCE m_hOld;
};

// Reads the pixel through a copy of the handle. 0xDEADBEEF reports a handle without a bitmap; no
// test expects that colour, so the comparison fails instead of reading from nothing.
DWORD PixelOfHandle(const CQKVImageManagerIconHandle& h, int x, int y)
{
    CQKVImageManagerIconHandle copy;
    copy.CopyHandle(h);
    return copy.GetBitmap() ? DibPixel(copy.GetBitmap(), x, y) : 0xDEADBEEF;
}
}   // namespace

// ------------------------------------------------------------------------------------------------

TEST(ImageLoad, PreMultiplyDetectsRealAlpha)
{
    // Rows from the top; the buffer is walked bottom row first.
    struct
    {
        const char* name;
        DWORD top, bottom;
        // The value passed in matters as much as the pixels: opaque pixels turn -1 into 1 but
        // leave 0 alone, and a wholly transparent picture leaves -1 as it was.
        int nStart;
        int nExpected;
        // Worked through for 0x80C86432: red 200 * 128 / 255 = 100 (0x64), green 100 gives 50
        // (0x32) and blue 50 gives 25 (0x19), while alpha stays 0x80. The last two rows differ
        // only in order: a transparent row met first makes the later opaque one count as real
        // alpha, whereas the reverse changes nothing.
        DWORD expectedTop;
    } cases[] = {
        {"opaque, 0 stays 0, colours untouched", 0xFF804020, 0xFF804020, 0, 0, 0xFF804020},
        {"opaque, -1 becomes 1", 0xFF804020, 0xFF804020, -1, 1, 0xFF804020},
        {"all transparent, -1 stays, black", 0x00804020, 0x00804020, -1, -1, 0x00000000},
        {"half alpha sets 1", 0x80C86432, 0xFF000000, 0, 1, 0x80643219},
        {"transparent below opaque sets 1", 0xFF804020, 0x00804020, 0, 1, 0xFF804020},
        {"opaque below transparent stays 0", 0x00804020, 0xFF804020, 0, 0, 0x00804020},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The callback counts y from the top, so y == 0 is the row that is stored last and reached
        // last.
        HBITMAP hSource = MakeBitmap32(2, 2, [&](int, int y) { return y == 0 ? c.top : c.bottom; });
        // A copy is handed over because the function writes its finding back into it.
        int nAlpha = c.nStart;
        LPBYTE pBits = NULL;
        HBITMAP hResult = PreMultiplyAlphaBitmap(hSource, &nAlpha, &pBits);
        ASSERT_TRUE(hResult != NULL);
        EXPECT_TRUE(pBits != NULL);
        EXPECT_EQ(nAlpha, c.nExpected);
        EXPECT_EQ(DibPixel(hResult, 1, 0), c.expectedTop);
        // The result has to be a bitmap of its own, as both handles are deleted separately.
        EXPECT_NE(hResult, hSource);
        ::DeleteObject(hResult);
        ::DeleteObject(hSource);
    }

    HBITMAP hHalf = SolidBitmap32(1, 1, 0x80C86432);
    // Both output pointers may be left out; the pixels are premultiplied all the same.
    HBITMAP hResult = PreMultiplyAlphaBitmap(hHalf);
    EXPECT_EQ(DibPixel(hResult, 0, 0), 0x80643219u);
    ::DeleteObject(hResult);
    ::DeleteObject(hHalf);

    HDC hScreen = ::GetDC(NULL);
    // A monochrome bitmap has no alpha channel to work with, so the answer is NULL and there is
    // nothing to delete but the source.
    HBITMAP hMono = ::CreateBitmap(4, 4, 1, 1, NULL);
    EXPECT_EQ(PreMultiplyAlphaBitmap(hMono), (HBITMAP)NULL);
    ::DeleteObject(hMono);
    ::ReleaseDC(NULL, hScreen);
}

TEST(ImageLoad, DibHelpersAndIconSizes)
{
    LPBYTE pBits = NULL;
    HBITMAP hBitmap = Create32BitDIBSection(NULL, 3, 2, &pBits);
    ASSERT_TRUE(hBitmap && pBits);
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION only for a DIB section. For a device-dependent bitmap it
    // returns the smaller size of a BITMAP, so the returned size proves the kind.
    ASSERT_EQ(::GetObject(hBitmap, sizeof(ds), &ds), (int)sizeof(ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    ((DWORD*)pBits)[0] = 0x00112233;   // bottom-up: the first stored pixel is the bottom-left one
    CBitmap bmp;
    // From here bmp owns the bitmap and deletes it when the test ends, which is why hBitmap is
    // still usable for the copy below and is not deleted by hand.
    bmp.Attach(hBitmap);
    EXPECT_EQ(GetBitmapPixel(&bmp, 0, 1), RGB(0x11, 0x22, 0x33));
    // A width of zero makes no bitmap.
    EXPECT_EQ(Create32BitDIBSection(NULL, 0, 5), (HBITMAP)NULL);

    HBITMAP hCopy = CopyAlphaBitmap(hBitmap, &pBits);
    EXPECT_EQ(DibPixel(hCopy, 0, 1), 0x00112233u);
    ::DeleteObject(hCopy);

    HICON hIcon = MakeMaskedIcon(16, 12, [](int, int) { return true; }, [](int, int) { return RGB(1, 2, 3); });
    EXPECT_EQ(GetIconExtent(hIcon), CSize(16, 12));
    HICON hScaled = ScaleIconToWidth(hIcon, 16, 12, 32);
    // The height follows the width in proportion: 12 * 32 / 16 = 24.
    EXPECT_EQ(GetIconExtent(hScaled), CSize(32, 24));
    HICON hSame = ScaleIconToWidth(hIcon, 16, 12, 16);
    // Even at an unchanged width the caller receives a separate icon. If the same handle came
    // back, the calls below would destroy it twice.
    EXPECT_TRUE(hSame != NULL && hSame != hIcon);
    EXPECT_EQ(ScaleIconToWidth(hIcon, 16, 12, 0), (HICON)NULL);
    // A stated size of 0 x 0 gives no ratio to scale by and is refused, as is the target width of
    // 0 above.
    EXPECT_EQ(ScaleIconToWidth(hIcon, 0, 0, 8), (HICON)NULL);
    ::DestroyIcon(hScaled);
    ::DestroyIcon(hSame);
    ::DestroyIcon(hIcon);

    // A monochrome icon stacks its two masks: half the mask's height.
    std::vector<BYTE> andBits(2 * 16, 0x00), xorBits(2 * 16, 0xFF);
    HICON hMono = ::CreateIcon(NULL, 16, 16, 1, 1, andBits.data(), xorBits.data());
    ASSERT_TRUE(hMono != NULL);
    EXPECT_EQ(GetIconExtent(hMono), CSize(16, 16));
    ::DestroyIcon(hMono);
    EXPECT_EQ(GetIconExtent(NULL), CSize(0, 0));
}

TEST(ImageLoad, DisabledAndBlackWhiteEffects)
{
    // R 100, G 150, B 200: integer grey (29900 + 88050 + 22800) / 1000 = 140; t = 140.75 / 255.
    struct
    {
        const char* name;
        bool bBlackWhite;
        // Contrast moves the grey towards white by contrast / 255 of the distance: 140 + 115 * 128
        // / 255 is 197 once cut to a whole number, and 255 reaches white exactly.
        int nContrast;
        // With two colours the grey picks a point between dark and light: 128 + (250 - 128) *
        // 140.75 / 255 = 195. If either colour is -1 the grey mode applies, which is why the row
        // with one colour missing expects the same 189 as the row with none.
        COLORREF clrLight, clrDark;
        COLORREF expected;
    } cases[] = {
        {"contrast 0: plain grey", true, 0, 0, 0, RGB(140, 140, 140)},
        {"contrast 128", true, 128, 0, 0, RGB(197, 197, 197)},
        {"contrast 255: white", true, 255, 0, 0, RGB(255, 255, 255)},
        {"disabled, grey mode", false, 0, (COLORREF)-1, (COLORREF)-1, RGB(189, 189, 189)},
        {"disabled, two colours", false, 0, RGB(250, 250, 250), RGB(128, 128, 128), RGB(195, 195, 195)},
        {"disabled, one colour missing", false, 0, RGB(250, 250, 250), (COLORREF)-1, RGB(189, 189, 189)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The canvas is twice as wide as the rectangle treated, so its right half shows whether
        // the effect stays within bounds.
        Canvas canvas(8, 8, RGB(100, 150, 200));
        BOOL bResult = c.bBlackWhite
                           ? CQKVImageManager::ApplyBlackWhiteEffect(canvas.hDC(), CRect(0, 0, 4, 8), c.nContrast)
                           : CQKVImageManager::ApplyDisabledEffect(canvas.hDC(), CRect(0, 0, 4, 8), c.clrLight,
                                                                   c.clrDark);
        EXPECT_TRUE(bResult);
        EXPECT_EQ(canvas.Pixel(2, 2), c.expected);
        EXPECT_EQ(canvas.Pixel(6, 2), RGB(100, 150, 200));   // outside the rectangle
    }
    Canvas canvas(2, 2, RGB(0, 0, 0));
    // An empty rectangle is reported as failure instead of being passed over as success.
    EXPECT_FALSE(CQKVImageManager::ApplyBlackWhiteEffect(canvas.hDC(), CRect(0, 0, 0, 0), 0));

    // The alpha byte is left alone.
    HBITMAP hBitmap = SolidBitmap32(1, 1, 0x7F649632);
    CQKVImageManager::DisableBitmap(hBitmap, (COLORREF)-1, (COLORREF)-1, 0);
    // The shift leaves the alpha byte alone in the comparison, so this check says nothing about
    // the colours.
    EXPECT_EQ(DibPixel(hBitmap, 0, 0) >> 24, 0x7Fu);
    ::DeleteObject(hBitmap);
}

TEST(ImageLoad, AlphaBlendSystemAndSoftwareAgree)
{
    // Source: a premultiplied half-transparent pixel and an opaque one, at an offset in the source.
    HBITMAP hSource = MakeBitmap32(4, 1, [](int x, int) { return x == 2 ? 0x80643219 : 0xFF00FF00; });
    HDC hSrcDC = ::CreateCompatibleDC(NULL);
    // The previous bitmap is kept so that it can be selected again at the end: a bitmap cannot be
    // deleted while it is selected into a device context.
    HGDIOBJ hOld = ::SelectObject(hSrcDC, hSource);

    for (int bSoftware = 0; bSoftware < 2; ++bSoftware)
    {
        SCOPED_TRACE(bSoftware ? "software" : "system");
        Canvas canvas(4, 1, RGB(0, 0, 200));
        // The target is the two middle pixels of four. Pixels 0 and 3 must keep the background,
        // which catches an offset or a width that is off by one.
        CRect rcDest(1, 0, 3, 1), rcSrc(2, 0, 4, 1);
        BOOL bResult = bSoftware ? CQKVImageManager::SoftwareAlphaBlend(canvas.hDC(), rcDest, hSrcDC, rcSrc)
                                 : CQKVImageManager::AlphaBlend(canvas.hDC(), rcDest, hSrcDC, rcSrc);
        EXPECT_TRUE(bResult);
        COLORREF clr = canvas.Pixel(1, 0);
        // The source is premultiplied, so its colour is added as it is and just the background is
        // scaled by (255 - 128) / 255. Blue becomes 25 + 200 * 127 / 255 = 124, while red 100 and
        // green 50 meet a background of 0. The tolerance of 1 allows for different rounding in the
        // two ways of blending.
        EXPECT_NEAR(GetRValue(clr), 100, 1);
        EXPECT_NEAR(GetGValue(clr), 50, 1);
        EXPECT_NEAR(GetBValue(clr), 25 + 200 * 127 / 255, 1);
        EXPECT_EQ(canvas.Pixel(2, 0), RGB(0, 255, 0));
        EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 0, 200));
        EXPECT_EQ(canvas.Pixel(3, 0), RGB(0, 0, 200));
    }
    ::SelectObject(hSrcDC, hOld);
    ::DeleteDC(hSrcDC);

    // DrawAlphaBitmap: a source size of 0 x 0 is the destination size.
    Canvas canvas(4, 1, RGB(0, 0, 200));
    DrawAlphaBitmap(canvas.DC(), hSource, 0, 0, 4, 1);
    EXPECT_EQ(canvas.Pixel(3, 0), RGB(0, 255, 0));
    ::DeleteObject(hSource);
}

// A printer's driver drops an alpha-blended picture: it gets the picture's pixels that cover at least half,
// as an opaque picture the driver can write, and nothing for a picture that covers nothing.
TEST(ImageLoad, AlphaBlendOntoAPrinterIsAnOpaquePicture)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    const struct
    {
        const char* name;
        // An alpha of 0x80 is 128 of 255 and so just counts as covering, while 0x20 is far below
        // half. The second picture has colour everywhere, yet nothing of it may reach the printer.
        std::function<DWORD(int, int)> pixel;
        size_t nImages;   // a driver cuts an image to the clip: counted, not measured
    } cases[] = {
        {"opaque left half, one half-covering pixel", [](int x, int y) {
             return x < 4 ? 0xFF00FF00 : x == 5 && y == 1 ? 0x80004000 : 0u; }, 1},
        {"covering nothing", [](int, int) { return 0x20202020u; }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HBITMAP hSource = MakeBitmap32(8, 4, c.pixel);
        HDC hSrcDC = ::CreateCompatibleDC(NULL);
        HGDIOBJ hOld = ::SelectObject(hSrcDC, hSource);
        BOOL bResult = FALSE;
        // The blend runs inside the callback, where the printer's device context exists, so its
        // result is carried out through bResult. The 8 x 4 source is stretched to 16 x 8.
        std::string strPostScript = dm_test::PrintOnePage([&](HDC hDC) {
            bResult = CQKVImageManager::AlphaBlend(hDC, CRect(10, 10, 26, 18), hSrcDC, CRect(0, 0, 8, 4));
        });
        ::SelectObject(hSrcDC, hOld);
        ::DeleteDC(hSrcDC);
        ::DeleteObject(hSource);
        ASSERT_FALSE(strPostScript.empty());
        // A picture that covers nothing is a success too: there was just nothing to draw.
        EXPECT_TRUE(bResult);
        EXPECT_EQ(c.nImages, dm_test::PostScriptImages(strPostScript).size());
        EXPECT_EQ(std::vector<std::string>{}, dm_test::PostScriptFaults(strPostScript));
    }
}

TEST(ImageLoad, TransparentCopySystemAndSoftwareAgree)
{
    // The row reads magenta, red, magenta, black, with magenta as the key. Alpha is 0 throughout
    // and red is still expected in the target, so a transparent copy must go by colour and ignore
    // alpha.
    HBITMAP hSource = MakeBitmap32(4, 1, [](int x, int) {
        return x % 2 == 0 ? Bgra(255, 0, 255, 0) : x == 1 ? Bgra(255, 0, 0, 0) : Bgra(0, 0, 0, 0);
    });
    HDC hSrcDC = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hSrcDC, hSource);

    // Mode 0 is the system's copy, mode 1 the software copy at the same size and mode 2 the
    // software copy stretched to twice the width and height.
    for (int nMode = 0; nMode < 3; ++nMode)
    {
        SCOPED_TRACE(nMode);
        Canvas canvas(8, 2, RGB(0, 0, 200));
        CRect rcSrc(0, 0, 4, 1);
        BOOL bResult = nMode == 0 ? CQKVImageManager::TransparentBlt(canvas.hDC(), CRect(0, 0, 4, 1), hSrcDC, rcSrc,
                                                                     RGB(255, 0, 255))
                       : nMode == 1
                           ? CQKVImageManager::SoftwareTransparentBlt(canvas.hDC(), CRect(0, 0, 4, 1), hSrcDC, rcSrc,
                                                                      RGB(255, 0, 255))
                           : CQKVImageManager::SoftwareTransparentBlt(canvas.hDC(), CRect(0, 0, 8, 2), hSrcDC, rcSrc,
                                                                      RGB(255, 0, 255));
        EXPECT_TRUE(bResult);
        // Finds the target pixel of a source column: when stretched, column 1 starts at x = 2 and
        // column 3 at x = 6.
        int nScale = nMode == 2 ? 2 : 1;
        EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 0, 200));
        EXPECT_EQ(canvas.Pixel(1 * nScale, 0), RGB(255, 0, 0));
        EXPECT_EQ(canvas.Pixel(2 * nScale, 0), RGB(0, 0, 200));
        EXPECT_EQ(canvas.Pixel(3 * nScale, 0), RGB(0, 0, 0));   // black is kept when it is not the key
        // Copying through a monochrome mask depends on the target's text and background colours.
        // Whatever the copy sets there must be back at a device context's defaults, black on
        // white, or later drawing by the caller would change.
        EXPECT_EQ(::GetTextColor(canvas.hDC()), RGB(0, 0, 0));
        EXPECT_EQ(::GetBkColor(canvas.hDC()), RGB(255, 255, 255));
    }
    ::SelectObject(hSrcDC, hOld);
    ::DeleteDC(hSrcDC);
    ::DeleteObject(hSource);
}

TEST(ImageLoad, LoadsBitmapsFromFiles)
{
    std::wstring bmp24 = pngtest::TempPath(L"b24"), bmp32 = pngtest::TempPath(L"b32"),
                 png = pngtest::TempPath(L"png"), junk = pngtest::TempPath(L"jnk");
    ASSERT_TRUE(pngtest::WriteFileBytes(bmp24, BmpFile(4, 2, 24, 0x00102030)));
    ASSERT_TRUE(pngtest::WriteFileBytes(bmp32, BmpFile(4, 2, 32, 0x80102030)));
    ASSERT_TRUE(pngtest::WriteFileBytes(png, pngtest::MakeRgbaPng()));
    ASSERT_TRUE(pngtest::WriteFileBytes(junk, Bytes(64, 'j')));

    EXPECT_TRUE(IsPngFile(png.c_str()));
    EXPECT_FALSE(IsPngFile(bmp32.c_str()));
    EXPECT_TRUE(IsAlphaBitmapFile(bmp32.c_str()));
    EXPECT_FALSE(IsAlphaBitmapFile(bmp24.c_str()));
    // No name, or too short for the header: not an image of that kind.
    std::wstring tiny = pngtest::TempPath(L"tny");
    ASSERT_TRUE(pngtest::WriteFileBytes(tiny, Bytes(3, 'B')));
    for (LPCTSTR psz : {(LPCTSTR)NULL, (LPCTSTR)tiny.c_str()})
    {
        EXPECT_FALSE(IsPngFile(psz));
        EXPECT_FALSE(IsAlphaBitmapFile(psz));
    }

    // Before each load that checks the flag, it is set to the opposite of what is expected, so a
    // loader that never writes it fails the test.
    BOOL bAlpha = TRUE;
    HBITMAP h = LoadBitmapFromFile(bmp24.c_str(), &bAlpha);
    ASSERT_TRUE(h != NULL);
    EXPECT_FALSE(bAlpha);
    ::DeleteObject(h);

    bAlpha = FALSE;
    h = LoadBitmapFromFile(bmp32.c_str(), &bAlpha);
    ASSERT_TRUE(h != NULL);
    EXPECT_TRUE(bAlpha);
    EXPECT_TRUE(pngtest::IsDibSection(h));
    // The pixel comes back as stored, not premultiplied; premultiplying would have turned it into
    // 0x80081018.
    EXPECT_EQ(DibPixel(h, 0, 0), 0x80102030u);
    ::DeleteObject(h);

    bAlpha = FALSE;
    h = LoadBitmapFromFile(png.c_str(), &bAlpha);
    ASSERT_TRUE(h != NULL);
    EXPECT_TRUE(bAlpha);
    EXPECT_EQ(DibPixel(h, 1, 0), 0xFF00FF00u);
    ::DeleteObject(h);

    // Here all loaders have had their try and none accepts the data, so NULL comes back.
    EXPECT_EQ(LoadBitmapFromFile(junk.c_str(), &bAlpha), (HBITMAP)NULL);

    // Neither PNG nor bitmap: the OLE picture loader, flattened into a 32-bit bitmap.
    std::wstring gif = pngtest::TempPath(L"gif");
    const Bytes gifBytes = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                            0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    ASSERT_TRUE(pngtest::WriteFileBytes(gif, gifBytes));
    h = LoadBitmapFromFile(gif.c_str(), &bAlpha);
    ASSERT_TRUE(h != NULL);
    BITMAP bm;
    ::GetObject(h, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // The top byte is masked out: the colour is what this test fixes, not the alpha the flattened
    // picture ends up with.
    EXPECT_EQ(DibPixel(h, 0, 0) & 0xFFFFFF, 0xFF0000u);
    ::DeleteObject(h);
    ::DeleteFileW(gif.c_str());

    for (const std::wstring& path : {bmp24, bmp32, png, junk, tiny})
        ::DeleteFileW(path.c_str());
    // The names are still well formed but the files are gone. A file that cannot be opened gives
    // the same plain refusal as one of the wrong kind.
    EXPECT_EQ(LoadBitmapFromFile(png.c_str(), &bAlpha), (HBITMAP)NULL);
    EXPECT_FALSE(IsPngFile(png.c_str()));
    EXPECT_FALSE(IsAlphaBitmapFile(bmp32.c_str()));
}

TEST(ImageLoad, LoadsBitmapsFromModules)
{
    HMODULE hModule = Library();
    ASSERT_TRUE(hModule != NULL);

    EXPECT_TRUE(IsPngResource(hModule, MAKEINTRESOURCE(IDR_PNG)));
    EXPECT_FALSE(IsPngResource(hModule, MAKEINTRESOURCE(IDR_NOT_PNG)));
    EXPECT_TRUE(IsAlphaBitmapResource(hModule, MAKEINTRESOURCE(IDR_ALPHA_BMP)));
    // The bitmap found under this id has 24 bits, so it exists but has no alpha.
    EXPECT_FALSE(IsAlphaBitmapResource(hModule, MAKEINTRESOURCE(IDR_NOT_PNG)));

    BOOL bAlpha = FALSE;
    HBITMAP h = LoadBitmapFromModule(hModule, MAKEINTRESOURCE(IDR_PNG), &bAlpha);
    ASSERT_TRUE(h != NULL);
    EXPECT_TRUE(bAlpha);
    EXPECT_EQ(DibPixel(h, 0, 0), 0xFFFF0000u);
    ::DeleteObject(h);

    // Without the signature the name is taken as a bitmap resource.
    bAlpha = TRUE;
    h = LoadBitmapFromModule(hModule, MAKEINTRESOURCE(IDR_NOT_PNG), &bAlpha);
    ASSERT_TRUE(h != NULL);
    EXPECT_FALSE(bAlpha);
    ::DeleteObject(h);
    // The "PNG" resource lacks the signature and no bitmap has this id, so the fallback finds
    // nothing either.
    EXPECT_EQ(LoadBitmapFromModule(hModule, MAKEINTRESOURCE(IDR_NOT_PNG_NO_BMP), &bAlpha), (HBITMAP)NULL);

    h = LoadBitmapFromModule(hModule, MAKEINTRESOURCE(IDR_ALPHA_BMP), &bAlpha);
    ASSERT_TRUE(h != NULL);
    EXPECT_TRUE(bAlpha);
    // The far corner, last column and bottom row, is read, so a load that stopped short of the
    // full 4 x 2 would show.
    EXPECT_EQ(DibPixel(h, 3, 1), 0x80102030u);
    ::DeleteObject(h);

    // A "PNG" resource of 9 bytes is refused before decoding.
    CQKVGraphicBitmapPng png;
    EXPECT_FALSE(png.LoadFromResource(hModule, ::FindResource(hModule, MAKEINTRESOURCE(IDR_PNG_NINE), _T("PNG"))));
    EXPECT_TRUE(png.LoadFromResource(hModule, ::FindResource(hModule, MAKEINTRESOURCE(IDR_PNG), _T("PNG"))));

    // LoadBitmapFromResource takes no module: it looks in the current resource module, which the
    // scope switches to the library until the test ends.
    CResourceScope scope(hModule);
    h = LoadBitmapFromResource(MAKEINTRESOURCE(IDR_PNG), &bAlpha);
    EXPECT_TRUE(h != NULL);
    ::DeleteObject(h);
}

TEST(ImageLoad, IconsFromIconGroupsAndToolbarsOfTheResourceModule)
{
    HMODULE hModule = Library();
    ASSERT_TRUE(hModule != NULL);
    CResourceScope scope(hModule);

    CQKVImageManager manager;
    // A size of 0 x 0 asks for all images of the group, so icon 50 ends up with both the 16 and
    // the 32 wide one.
    ASSERT_TRUE(manager.SetIconFromIconGroup(hModule, MAKEINTRESOURCE(IDI_GROUP), 50, 0, 0));
    ASSERT_TRUE(manager.HasImage(50, 16));
    ASSERT_TRUE(manager.HasImage(50, 32));
    EXPECT_TRUE(manager.GetImage(50, 16)->IsAlpha());   // 32-bit images keep their alpha
    EXPECT_EQ(PixelOfHandle(manager.GetImage(50, 16)->GetIcon(), 3, 3), 0xFF00FF00u);
    EXPECT_EQ(PixelOfHandle(manager.GetImage(50, 32)->GetIcon(), 3, 3), 0xFFFF0000u);

    // Only the entry of the wanted size.
    ASSERT_TRUE(manager.SetIconByResourceName(MAKEINTRESOURCE(IDI_GROUP), 51, 32, 32));
    EXPECT_TRUE(manager.HasImage(51, 32));
    EXPECT_FALSE(manager.HasImage(51, 16));
    // No icon group has the id 999, and the call reports that by returning FALSE.
    EXPECT_FALSE(manager.SetIcon(999, 52, 16, 16));

    // An image of fewer bits becomes an ordinary icon.
    ASSERT_TRUE(manager.SetIcon(IDI_GROUP24, 53, 16, 16));
    CQKVImageManagerIcon* p24 = manager.GetImage(53, 16);
    ASSERT_TRUE(p24 != NULL);
    EXPECT_FALSE(p24->IsAlpha());
    // An ordinary icon is checked by drawing it, as it has no alpha bitmap to read from. The
    // background is black, so the expected 0x20, 0x30, 0x40 can only come from the icon.
    Canvas canvas(16, 16, RGB(0, 0, 0));
    p24->DrawAtPoint(canvas.DC(), CPoint(0, 0));
    EXPECT_EQ(canvas.Pixel(5, 5), RGB(0x20, 0x30, 0x40));

    CQKVImageManagerIconHandle hIcon;
    EXPECT_TRUE(hIcon.LoadIcon(IDI_GROUP, 16, 16));
    EXPECT_EQ(hIcon.GetExtent(), CSize(16, 16));
    // The group has 16 and 32 wide images. A request for 24 fails instead of being met with a
    // neighbouring size.
    EXPECT_FALSE(hIcon.LoadIcon(IDI_GROUP, 24, 24));

    // The toolbar's ids without its separator, images cut from the bitmap at the toolbar's count.
    ASSERT_TRUE(manager.SetIconsFromToolBar(IDR_TOOLBAR, IDB_TOOLBAR));
    // Ids 100, 101 and 102 take the three 16 pixel wide parts of the 48 pixel bitmap in turn. If
    // the separator used up a part as well, nothing would be left for 102.
    EXPECT_TRUE(manager.HasImage(100, 16));
    EXPECT_TRUE(manager.HasImage(101, 16));
    EXPECT_TRUE(manager.HasImage(102, 16));
    // The separator's id 0 must not have produced an icon set.
    EXPECT_EQ(manager.GetIconSet(0), (CQKVImageManagerIconSet*)NULL);
    EXPECT_FALSE(manager.SetIconsFromToolBar(IDR_TOOLBAR + 100, IDB_TOOLBAR));
}

// ------------------------------------------------------------------------------------------------
// Stored forms

namespace
{
// Runs fn on a loading archive over the bytes; TRUE when it threw an archive exception.
bool LoadThrows(Bytes bytes, const std::function<void(CArchive&)>& fn)
{
    // The memory file works directly on the buffer it is given, which therefore has to be writable
    // and outlive the archive. Taking bytes by value provides that and leaves the caller's data
    // unchanged.
    CMemFile file(bytes.data(), (UINT)bytes.size());
    CArchive ar(&file, CArchive::load);
    bool bThrew = false;
    try
    {
        // Archive exceptions alone are caught. Any other kind escapes and fails the test, so a
        // damaged record cannot pass by causing a different error.
        fn(ar);
    }
    catch (CArchiveException* e)
    {
        bThrew = true;
        // The exception arrives as a pointer, and its own Delete is the way to release it.
        e->Delete();
    }
    return bThrew;
}

// A bitmap record is two blocks, header and pixels, each preceded by its length. An absent bitmap
// is a single zero count with no pixel block after it.
void WriteRecord(CArchive& ar, const Bytes& header, const Bytes& pixels)
{
    ar.WriteCount(header.size());
    ar.Write(header.data(), (UINT)header.size());
    ar.WriteCount(pixels.size());
    ar.Write(pixels.data(), (UINT)pixels.size());
}

Bytes Header32(int cx, int cy)
{
    Bytes dib = PackedDib(cx, cy, 32, 0);
    // Keeps the 40-byte info header and drops the pixels. The three four-byte entries added next
    // bring the header block to 52 bytes.
    Bytes header(dib.begin(), dib.begin() + 40);
    header.resize(52, 0);   // three mask entries
    return header;
}

HBITMAP Alpha16(DWORD bgra)
{
    return SolidBitmap32(16, 16, bgra);
}
}   // namespace

TEST(ImageArchive, IconKeepsEveryStateImage)
{
    CQKVImageManagerIcon icon(1, 16, 16);
    HBITMAP hNormal = Alpha16(0x80C86432), hHot = Alpha16(0xFF102030), hChecked = Alpha16(0xFF405060),
            hPressed = Alpha16(0xFF708090);
    // The disabled image is an icon with a mask and no alpha, unlike the other four, so both kinds
    // of image pass through the archive in one round trip.
    HICON hDisabled = MakeMaskedIcon(16, 16, [](int x, int) { return x < 8; }, [](int, int) { return RGB(9, 99, 199); });
    icon.SetIcon(CQKVImageManagerIconHandle(hNormal));
    icon.SetDisabledIcon(CQKVImageManagerIconHandle(hDisabled));
    icon.SetHotIcon(CQKVImageManagerIconHandle(hHot));
    icon.SetCheckedIcon(CQKVImageManagerIconHandle(hChecked));
    icon.SetPressedIcon(CQKVImageManagerIconHandle(hPressed));

    Bytes bytes = dm_test::Store([&](CArchive& ar) { icon.Serialize(ar); });
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 16);   // height, then the schema
    EXPECT_EQ(bytes[4], 34);

    // Built with height 15 on purpose: the 16 expected below can then come from the archive alone.
    CQKVImageManagerIcon loaded(1, 16, 15);
    ASSERT_FALSE(LoadThrows(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }));
    EXPECT_EQ(loaded.GetHeight(), 16);
    EXPECT_TRUE(loaded.GetIcon().IsAlpha());
    EXPECT_TRUE(loaded.GetIcon().GetPreMultipliedBits() != NULL);   // stored premultiplied
    // 0x80C86432 went in and its premultiplied form comes out. Premultiplying a second time on
    // loading would bring red down from 0x64 to 0x32.
    EXPECT_EQ(PixelOfHandle(loaded.GetIcon(), 0, 0), 0x80643219u);
    EXPECT_EQ(PixelOfHandle(loaded.GetHotIcon(), 0, 0), 0xFF102030u);
    EXPECT_EQ(PixelOfHandle(loaded.GetCheckedIcon(), 0, 0), 0xFF405060u);
    EXPECT_EQ(PixelOfHandle(loaded.GetPressedIcon(), 0, 0), 0xFF708090u);

    CQKVImageManagerIconHandle& hLoadedDisabled = loaded.GetDisabledIcon(FALSE);
    ASSERT_FALSE(hLoadedDisabled.IsEmpty());
    EXPECT_FALSE(hLoadedDisabled.IsAlpha());
    Canvas canvas(16, 16, RGB(0, 0, 255));
    hLoadedDisabled.Draw(canvas.DC(), CPoint(0, 0), 16, 16);
    // Checks the colour in the opaque left half and the blue background in the right half, so the
    // mask must have survived storage along with the picture.
    EXPECT_EQ(canvas.Pixel(2, 2), RGB(9, 99, 199));
    EXPECT_EQ(canvas.Pixel(12, 2), RGB(0, 0, 255));

    ::DeleteObject(hNormal);
    ::DeleteObject(hHot);
    ::DeleteObject(hChecked);
    ::DeleteObject(hPressed);
    ::DestroyIcon(hDisabled);
}

TEST(ImageArchive, OlderSchemasHaveFewerStateImages)
{
    Bytes header = Header32(2, 2);
    Bytes pixels(16, 0);
    // The fourth byte of each pixel is its alpha. The red byte at index 2 belongs to the first
    // stored pixel, which is the bottom-left one, as rows are stored bottom-up; that is why it is
    // read at (0, 1) below.
    pixels[3] = pixels[7] = pixels[11] = pixels[15] = 0x80;
    pixels[2] = 0xC8;   // straight red 200 at half alpha

    struct
    {
        // The schemas sit at the steps of the format: 7 has no checked image, 8 has one, 17 has a
        // pressed one too, and between 24 and 25 the pixels start to count as premultiplied.
        DWORD nSchema;
        int nRecords;
        bool bChecked, bPressed, bPreMultiplied;
    } cases[] = {{7, 3, false, false, false}, {8, 4, true, false, false}, {17, 5, true, true, false},
                 {24, 5, true, true, false}, {25, 5, true, true, true},
                 {34, 5, true, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nSchema);
        Bytes bytes = dm_test::Store([&](CArchive& ar) {
            ar << (DWORD)2 << c.nSchema;
            // One turn for each state image the schema holds. The second is the disabled image,
            // the fourth the checked one and the fifth the pressed one.
            for (int i = 0; i < c.nRecords; ++i)
            {
                if (i == 1)
                {
                    // Each state image has two places for a record, and a zero count leaves a
                    // place empty. Two zeros therefore make a state image that is absent
                    // altogether.
                    ar.WriteCount(0);   // no custom disabled image
                    ar.WriteCount(0);
                    continue;
                }
                WriteRecord(ar, header, pixels);
                ar.WriteCount(0);
            }
            ar << (DWORD)0x5EA1ED;   // whatever follows the icon
        });
        CQKVImageManagerIcon icon(1, 2, 2);
        DWORD dwAfter = 0;
        // The marker reads back correctly only if the icon consumed exactly the records of its
        // schema. One too many or too few would shift everything stored after it.
        ASSERT_FALSE(LoadThrows(bytes, [&](CArchive& ar) {
            icon.Serialize(ar);
            ar >> dwAfter;
        }));
        EXPECT_EQ(dwAfter, 0x5EA1EDu);
        EXPECT_FALSE(icon.GetIcon().IsEmpty());
        EXPECT_EQ(icon.GetIcon().GetPreMultipliedBits() != NULL, c.bPreMultiplied);
        // Without a checked image of its own the icon hands out the hot one, so comparing
        // addresses tells a stored image from the substitute.
        EXPECT_EQ(&icon.GetCheckedIcon() != &icon.GetHotIcon(), c.bChecked);
        EXPECT_EQ(&icon.GetPressedIcon() != &icon.GetHotIcon(), c.bPressed);
        // Older data is premultiplied when first used.
        if (!c.bPreMultiplied)
        {
            // Premultiplying changes the handle's own bitmap: red 200 at alpha 128 becomes 200 *
            // 128 / 255 = 100, which is 0x64.
            ASSERT_TRUE(icon.GetIcon().PreMultiply() != NULL);
            EXPECT_EQ(DibPixel(icon.GetIcon().GetBitmap(), 0, 1), 0x80640000u);
        }
    }
}

TEST(ImageArchive, DamagedBitmapRecordsFailTheLoadCleanly)
{
    Bytes good = Header32(2, 2);
    // Returns a copy of the sound header with a number of nBytes bytes written at offset, low byte
    // first. The offsets are those of an info header: 4 width, 8 height, 12 planes, 14 bits per
    // pixel, 16 compression, 20 image size.
    auto withField = [&](size_t offset, DWORD value, int nBytes) {
        Bytes h = good;
        for (int i = 0; i < nBytes; ++i)
            h[offset + i] = (BYTE)(value >> (8 * i));
        return h;
    };
    // A sound 2 x 2 image of 32 bits needs 16 bytes of pixels, so an image size of 8 or a pixel
    // block of 12 is too small. A palette for 8 bits takes 256 * 4 = 1024 bytes: the 52-byte
    // header cannot hold it, and 2000 bytes are more than any header with a full palette needs.
    struct
    {
        const char* name;
        std::function<void(CArchive&)> write;
    } cases[] = {
        {"header shorter than an info header", [&](CArchive& ar) { WriteRecord(ar, Bytes(20, 0), Bytes(16, 0)); }},
        {"header larger than any colour table", [&](CArchive& ar) { WriteRecord(ar, Bytes(2000, 0), Bytes(16, 0)); }},
        {"wrong info-header size", [&](CArchive& ar) { WriteRecord(ar, withField(0, 12, 4), Bytes(16, 0)); }},
        {"zero width", [&](CArchive& ar) { WriteRecord(ar, withField(4, 0, 4), Bytes(16, 0)); }},
        {"negative width", [&](CArchive& ar) { WriteRecord(ar, withField(4, (DWORD)-2, 4), Bytes(16, 0)); }},
        {"enormous width", [&](CArchive& ar) { WriteRecord(ar, withField(4, 0x7FFFFFFF, 4), Bytes(16, 0)); }},
        {"zero height", [&](CArchive& ar) { WriteRecord(ar, withField(8, 0, 4), Bytes(16, 0)); }},
        {"two planes", [&](CArchive& ar) { WriteRecord(ar, withField(12, 2, 2), Bytes(16, 0)); }},
        {"7 bits per pixel", [&](CArchive& ar) { WriteRecord(ar, withField(14, 7, 2), Bytes(16, 0)); }},
        {"run-length compression", [&](CArchive& ar) { WriteRecord(ar, withField(16, BI_RLE8, 4), Bytes(16, 0)); }},
        {"8 bits without room for the palette",
         [&](CArchive& ar) { WriteRecord(ar, withField(14, 8, 2), Bytes(16, 0)); }},
        {"image size below the pixels", [&](CArchive& ar) { WriteRecord(ar, withField(20, 8, 4), Bytes(16, 0)); }},
        {"pixel size below the image", [&](CArchive& ar) { WriteRecord(ar, good, Bytes(12, 0)); }},
        {"pixel size beyond the rest of the data", [&](CArchive& ar) {
             ar.WriteCount(good.size());
             ar.Write(good.data(), (UINT)good.size());
             // The count promises 60 MB while 16 bytes follow. The size is believable for a
             // picture, so it has to be measured against what the data still holds.
             ar.WriteCount(60u << 20);
             ar.Write("abcdefghijklmnop", 16);
         }},
        {"pixel size beyond any image", [&](CArchive& ar) {
             ar.WriteCount(good.size());
             ar.Write(good.data(), (UINT)good.size());
             ar.WriteCount(0x7FFFFFF0);
         }},
        {"pixels cut short", [&](CArchive& ar) {
             ar.WriteCount(good.size());
             ar.Write(good.data(), (UINT)good.size());
             // Here the size agrees with the header and the data alone is too short, so this shows
             // up only while the pixels are being read.
             ar.WriteCount(16);
             ar.Write("abcd", 4);
         }},
        {"header cut short", [&](CArchive& ar) {
             ar.WriteCount(good.size());
             ar.Write(good.data(), 10);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bytes = dm_test::Store([&](CArchive& ar) {
            ar << (DWORD)2 << (DWORD)34;
            c.write(ar);
            ar.WriteCount(0);
        });
        CQKVImageManagerIcon icon(1, 2, 2);
        // Reset after the test data is built, so that just the allocations made while loading are
        // measured.
        allocwatch::Reset();
        EXPECT_TRUE(LoadThrows(bytes, [&](CArchive& ar) { icon.Serialize(ar); }));
        EXPECT_TRUE(icon.GetIcon().IsEmpty());
        // The stored data is a few thousand bytes at most, so a block of 1 MB or more would mean
        // that memory was reserved on the word of a count before the count was checked.
        EXPECT_LT(allocwatch::Largest(), 1u << 20) << "reserved for a size the data does not hold";
    }

    // The same record with sound fields loads.
    Bytes bytes = dm_test::Store([&](CArchive& ar) {
        ar << (DWORD)2 << (DWORD)34;
        WriteRecord(ar, good, Bytes(16, 0xFF));
        // Five state images of two records each make ten. The bitmap above is the first, and the
        // other nine are left empty.
        for (int i = 0; i < 9; ++i)
            ar.WriteCount(0);
    });
    CQKVImageManagerIcon icon(1, 2, 2);
    EXPECT_FALSE(LoadThrows(bytes, [&](CArchive& ar) { icon.Serialize(ar); }));
    EXPECT_FALSE(icon.GetIcon().IsEmpty());
}

TEST(ImageArchive, StoredIconSizesOutsideAnImagesRangeAreRefused)
{
    // Width and height scale each other when an icon is drawn: 0, -1 or 0x7FFFFFFF would divide by
    // zero or overflow there.
    const DWORD c_sizes[] = {0, (DWORD)-1, 0x7FFFFFFF, 0x4001};
    HBITMAP h16 = Alpha16(0xFF112233);
    for (DWORD dwSize : c_sizes)
    {
        SCOPED_TRACE(dwSize);
        // The height an icon record states.
        Bytes bytes = dm_test::Store([&](CArchive& ar) {
            ar << dwSize << (DWORD)34;
            // Ten empty records stand for five state images with nothing in them. The rest of the
            // icon is well formed, so the height must be what makes the load fail.
            for (int i = 0; i < 10; ++i)
                ar.WriteCount(0);
        });
        CQKVImageManagerIcon icon(1, 16, 16);
        EXPECT_TRUE(LoadThrows(bytes, [&](CArchive& ar) { icon.Serialize(ar); }));
        // The height set on construction survives: a refused value must not be stored first and
        // rejected afterwards.
        EXPECT_EQ(16, icon.GetHeight());

        // The width an icon set's entry states: that icon is left out, the set's others load.
        CQKVImageManager source;
        // The bad width goes into the same icon set as a good one, so the load has to drop a
        // single entry and still read on correctly to the next.
        source.SetIconFromHandle(CQKVImageManagerIconHandle(h16), 5, (int)dwSize, 16);
        source.SetIconFromHandle(CQKVImageManagerIconHandle(h16), 5, 16, 16);
        bytes = dm_test::Store([&](CArchive& ar) { source.Serialize(ar); });
        CQKVImageManager loaded;
        ASSERT_FALSE(LoadThrows(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }));
        ASSERT_TRUE(loaded.GetIconSet(5) != NULL);
        // Had the bad entry been loaded it would show at one end of the set: a width below 16 as
        // the smallest, one above 16 as the largest.
        EXPECT_EQ(16, loaded.GetImage(5, 1)->GetWidth()) << "the largest width loaded";
        EXPECT_EQ(16, loaded.GetImage(5, 0)->GetWidth()) << "the smallest width loaded";
    }
    // A height that disagrees with the image loaded is refused too.
    Bytes bytes = dm_test::Store([&](CArchive& ar) {
        // 9 is a permissible height in itself; it is refused because the bitmap that follows is 2
        // pixels high.
        ar << (DWORD)9 << (DWORD)34;
        WriteRecord(ar, Header32(2, 2), Bytes(16, 0xFF));
        for (int i = 0; i < 9; ++i)
            ar.WriteCount(0);
    });
    CQKVImageManagerIcon icon(1, 2, 2);
    EXPECT_TRUE(LoadThrows(bytes, [&](CArchive& ar) { icon.Serialize(ar); }));
    EXPECT_TRUE(icon.GetIcon().IsEmpty());
    ::DeleteObject(h16);
}

TEST(ImageArchive, ManagerIconSetsRoundTrip)
{
    CQKVImageManager manager;
    HBITMAP h16 = Alpha16(0xFF112233), h32 = SolidBitmap32(32, 32, 0xFF445566);
    HICON hIcon = MakeMaskedIcon(16, 16, [](int, int) { return true; }, [](int, int) { return RGB(7, 8, 9); });
    // The bitmaps and the icon are deleted right after being handed over, before anything is
    // stored, so the manager has to work from images of its own.
    manager.SetIconFromHandle(CQKVImageManagerIconHandle(h16), 5, 16, 16);
    manager.SetIconFromHandle(CQKVImageManagerIconHandle(h32), 5, 32, 32);
    manager.SetIconFromHandle(CQKVImageManagerIconHandle(hIcon), 6, 16, 16);
    ::DeleteObject(h16);
    ::DeleteObject(h32);
    ::DestroyIcon(hIcon);

    // Shared by both round trips. A failed ASSERT in here returns from the lambda alone, so the
    // test itself goes on to its remaining steps.
    auto check = [](CQKVImageManager& loaded) {
        ASSERT_TRUE(loaded.HasImage(5, 16));
        ASSERT_TRUE(loaded.HasImage(5, 32));
        ASSERT_TRUE(loaded.HasImage(6, 16));
        EXPECT_FALSE(loaded.HasImage(6, 32));
        EXPECT_EQ(PixelOfHandle(loaded.GetImage(5, 16)->GetIcon(), 1, 1), 0xFF112233u);
        EXPECT_EQ(PixelOfHandle(loaded.GetImage(5, 32)->GetIcon(), 1, 1), 0xFF445566u);
        EXPECT_EQ(loaded.GetImage(5, 32)->GetHeight(), 32);
        Canvas canvas(16, 16, RGB(0, 0, 0));
        loaded.GetImage(6, 16)->DrawAtPoint(canvas.DC(), CPoint(0, 0));
        EXPECT_EQ(canvas.Pixel(4, 4), RGB(7, 8, 9));
    };

    // Through an archive; loading replaces what the manager had.
    Bytes bytes = dm_test::Store([&](CArchive& ar) { manager.Serialize(ar); });
    CQKVImageManager loaded;
    HBITMAP hOld = Alpha16(0xFF000000);
    // Icon set 77 is not in the archive. It is put in first to show that loading replaces the
    // content and does not add to it.
    loaded.SetIconFromHandle(CQKVImageManagerIconHandle(hOld), 77, 16, 16);
    ::DeleteObject(hOld);
    ASSERT_FALSE(LoadThrows(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }));
    EXPECT_EQ(loaded.GetIconSet(77), (CQKVImageManagerIconSet*)NULL);
    check(loaded);

    // Through XML, where the default check sum is left out and a missing one is accepted.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(NULL)));
    {
        // The surrounding block makes the XML objects go out of scope before CoUninitialize is
        // called.
        CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Images"));
        manager.DoPropExchange(&pxStore);
        CString strXml = pxStore.GetXML(FALSE);
        EXPECT_EQ(strXml.Find(_T("CheckSum")), -1);

        CQKVImageManager fromXml;
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Images"));
        ASSERT_TRUE(pxLoad.LoadFromString(strXml));
        // The stored text has no check sum, so reading must fill in the default and take that as a
        // match.
        fromXml.DoPropExchange(&pxLoad);
        check(fromXml);
    }
    ::CoUninitialize();
}

TEST(ImageArchive, FailedLoadLeavesTheManagerAsItWas)
{
    CQKVImageManager source;
    HBITMAP h16 = Alpha16(0xFF112233);
    source.SetIconFromHandle(CQKVImageManagerIconHandle(h16), 5, 16, 16);
    // A sound icon set, then one whose check sum is foreign: the load fails at the second.
    Bytes bytes = dm_test::Store([&](CArchive& ar) {
        // Writes by hand what Serialize would: the number of icon sets, then for each set its id
        // and its content.
        CQKVPropExchangeArchive px(ar);
        px.WriteCount(2);
        UINT nID = 5;
        QKVExchangeLong(&px, _T("Id"), nID, 0);
        source.DoPropExchangeIconSet(5, &px);
        nID = 6;
        QKVExchangeLong(&px, _T("Id"), nID, 0);
        CString strCheckSum = _T("SomethingElse");
        QKVExchangeString(&px, _T("CheckSum"), strCheckSum, _T(""));
        // The second set states no icons at all, which leaves its check sum as the only possible
        // reason for the failure.
        px.WriteCount(0);
    });

    CQKVImageManager manager;
    HBITMAP hOld = Alpha16(0xFF445566);
    manager.SetIconFromHandle(CQKVImageManagerIconHandle(hOld), 77, 16, 16);
    EXPECT_TRUE(LoadThrows(bytes, [&](CArchive& ar) { manager.Serialize(ar); }));
    // Set 5 was read without fault before the second one failed. It must not appear either: a load
    // takes effect as a whole or not at all.
    EXPECT_EQ(manager.GetIconSet(5), (CQKVImageManagerIconSet*)NULL);
    ASSERT_TRUE(manager.HasImage(77, 16));
    EXPECT_EQ(PixelOfHandle(manager.GetImage(77, 16)->GetIcon(), 1, 1), 0xFF445566u);
    ::DeleteObject(h16);
    ::DeleteObject(hOld);
}

TEST(ImageArchive, ForeignCheckSumAbortsLoading)
{
    Bytes bytes = dm_test::Store([](CArchive& ar) {
        CQKVPropExchangeArchive px(ar);
        CString strCheckSum = _T("SomethingElse");
        // The check sum differs from the default given here, so it is written out and meets the
        // loader.
        QKVExchangeString(&px, _T("CheckSum"), strCheckSum, _T("CQKVImageManagerIcons"));
        px.WriteCount(0);
    });
    CQKVImageManager manager;
    bool bBadClass = false;
    {
        // The archive is opened here and not through LoadThrows, because the cause of the
        // exception is needed as well. The file is declared first so that it outlives the archive
        // using it.
        CMemFile file(bytes.data(), (UINT)bytes.size());
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        try
        {
            manager.DoPropExchangeIconSet(3, &px);
        }
        catch (CArchiveException* e)
        {
            bBadClass = e->m_cause == CArchiveException::badClass;
            e->Delete();
        }
    }
    EXPECT_TRUE(bBadClass);
    // The refused set must not stay behind as an empty entry under its id.
    EXPECT_EQ(manager.GetIconSet(3), (CQKVImageManagerIconSet*)NULL);
}
