// PNG decoding into 32-bit DIB sections: the colour types and depths libpng is asked to widen, the
// alpha flag, and clean failure on damaged or hostile data.
#include <gtest/gtest.h>

#include "common/QKVGraphicBitmapPng.h"
#include "png_test_support.h"

#include <framework/File.h>

#include <psapi.h>

using namespace pngtest;

namespace
{
struct PngCase
{
    const char* name;
    Bytes png;
    BOOL bAlpha;
    int cx, cy;
    std::vector<DWORD> topRow;   // expected B, G, R, A words of row 0
};

BOOL LoadBytes(CQKVGraphicBitmapPng& bmp, Bytes bytes)
{
    CMemFile file(bytes.data(), (UINT)bytes.size());
    return bmp.LoadFromStream(&file);
}
}   // namespace

TEST(GraphicBitmapPng, DecodesEveryColourTypeToTopDownBgra)
{
    Bytes palette = {10, 20, 30, 200, 100, 50};
    std::vector<PngCase> cases = {
        {"rgba", MakeRgbaPng(), TRUE, 2, 2, {0xFFFF0000, 0xFF00FF00}},
        {"palette without tRNS", MakePng(2, 1, 8, 3, {{1, 0}}, {{"PLTE", palette}}), FALSE, 2, 1,
         {0x00C86432, 0x000A141E}},
        {"palette with tRNS", MakePng(2, 1, 8, 3, {{1, 0}}, {{"PLTE", palette}, {"tRNS", {0x40}}}), TRUE, 2, 1,
         {0xFFC86432, 0x400A141E}},
        {"4-bit palette", MakePng(2, 1, 4, 3, {{0x10}}, {{"PLTE", palette}}), FALSE, 2, 1,
         {0x00C86432, 0x000A141E}},
        {"16-bit rgb", MakePng(1, 1, 16, 2, {{0xAB, 0x12, 0xCD, 0x34, 0xEF, 0x56}}), FALSE, 1, 1, {0x00ABCDEF}},
        {"16-bit rgba", MakePng(1, 1, 16, 6, {{0xAB, 0x12, 0xCD, 0x34, 0xEF, 0x56, 0x7F, 0xFF}}), TRUE, 1, 1,
         {0x7FABCDEF}},
        {"grey", MakePng(2, 1, 8, 0, {{0x10, 0xF0}}), FALSE, 2, 1, {0x00101010, 0x00F0F0F0}},
        {"1-bit grey", MakePng(8, 1, 1, 0, {{0x80}}), FALSE, 8, 1, {0x00FFFFFF, 0x00000000}},
        {"grey with alpha", MakePng(1, 1, 8, 4, {{0x80, 0x40}}), TRUE, 1, 1, {0x40808080}},
        {"rgb with colour key", MakePng(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}, {{"tRNS", {0, 1, 0, 2, 0, 3}}}), TRUE, 2, 1,
         {0x00010203, 0xFF040506}},
    };

    for (const PngCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CQKVGraphicBitmapPng bmp;
        ASSERT_TRUE(LoadBytes(bmp, c.png));
        EXPECT_EQ(bmp.IsAlpha(), c.bAlpha);

        DIBSECTION ds;
        ASSERT_EQ(::GetObject((HBITMAP)bmp.GetSafeHandle(), sizeof(ds), &ds), (int)sizeof(ds));
        EXPECT_EQ(ds.dsBm.bmWidth, c.cx);
        EXPECT_EQ(ds.dsBm.bmHeight, c.cy);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
        EXPECT_EQ(FirstStoredPixel((HBITMAP)bmp.GetSafeHandle()), c.topRow[0]);   // top-down rows
        for (size_t x = 0; x < c.topRow.size(); ++x)
            EXPECT_EQ(DibPixel((HBITMAP)bmp.GetSafeHandle(), (int)x, 0), c.topRow[x]) << "x=" << x;
    }
}

TEST(GraphicBitmapPng, InterlacedImagesGiveTheSamePixels)
{
    // 11 x 9 pixels, each its own colour, so that a pixel put back by the wrong pass shows. RGBA and RGB.
    for (int nBytes : {4, 3})
    {
        SCOPED_TRACE(nBytes);
        const unsigned long cx = 11, cy = 9;
        std::vector<Bytes> rows(cy);
        for (unsigned long y = 0; y < cy; y++)
            for (unsigned long x = 0; x < cx; x++)
            {
                rows[y].insert(rows[y].end(), {(BYTE)(20 * x), (BYTE)(25 * y), (BYTE)(x * y)});
                if (nBytes == 4)
                    rows[y].push_back((BYTE)(255 - x));
            }
        const int nColorType = nBytes == 4 ? 6 : 2;
        CQKVGraphicBitmapPng plain, interlaced;
        ASSERT_TRUE(LoadBytes(plain, MakePng(cx, cy, 8, nColorType, rows)));
        ASSERT_TRUE(LoadBytes(interlaced, MakeInterlacedPng(cx, cy, nColorType, nBytes, rows)));
        EXPECT_EQ(plain.IsAlpha(), interlaced.IsAlpha());
        for (unsigned long y = 0; y < cy; y++)
            for (unsigned long x = 0; x < cx; x++)
            {
                DWORD dwExpected = (DWORD)(20 * x) << 16 | (DWORD)(25 * y) << 8 | (DWORD)(x * y);
                if (nBytes == 4)
                    dwExpected |= (DWORD)(255 - x) << 24;
                EXPECT_EQ(dwExpected, DibPixel((HBITMAP)interlaced.GetSafeHandle(), (int)x, (int)y)) << x << "," << y;
                EXPECT_EQ(DibPixel((HBITMAP)plain.GetSafeHandle(), (int)x, (int)y),
                          DibPixel((HBITMAP)interlaced.GetSafeHandle(), (int)x, (int)y)) << x << "," << y;
            }
    }
}

TEST(GraphicBitmapPng, RowsKeepTheirOrderAndBackgroundRemovesAlpha)
{
    CQKVGraphicBitmapPng bmp;
    ASSERT_TRUE(LoadBytes(bmp, MakeRgbaPng()));
    EXPECT_EQ(DibPixel((HBITMAP)bmp.GetSafeHandle(), 0, 1), 0xFF0000FFu);   // blue starts the second row
    EXPECT_EQ(DibPixel((HBITMAP)bmp.GetSafeHandle(), 1, 1), 0x80646464u);   // colours not premultiplied

    // A background chunk makes libpng composite the image: three channels come out.
    Bytes withBackground = MakePng(1, 1, 8, 6, {{255, 0, 0, 255}}, {{"bKGD", {0, 0, 0, 0, 0, 255}}});
    ASSERT_TRUE(LoadBytes(bmp, withBackground));
    EXPECT_FALSE(bmp.IsAlpha());
    EXPECT_EQ(DibPixel((HBITMAP)bmp.GetSafeHandle(), 0, 0), 0x00FF0000u);
}

TEST(GraphicBitmapPng, DamagedDataFailsAndLeavesNoBitmap)
{
    Bytes good = MakeRgbaPng();
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes badSignature = good;
    badSignature[1] = 'X';
    Bytes badCrc = good;
    badCrc[29] ^= 0xFF;   // last byte of the IHDR checksum
    // A header claiming 60000 x 60000 RGBA pixels (14 GB) must be refused before any allocation.
    Bytes huge = MakePng(60000, 60000, 8, 6, {{1, 2, 3, 4}});
    Bytes shortSignature(good.begin(), good.begin() + 5);

    struct
    {
        const char* name;
        const Bytes* bytes;
    } cases[] = {{"truncated", &truncated},   {"bad signature", &badSignature}, {"bad crc", &badCrc},
                 {"huge header", &huge},       {"5 bytes", &shortSignature}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CQKVGraphicBitmapPng bmp;
        ASSERT_TRUE(LoadBytes(bmp, MakeRgbaPng()));   // a previous image must not survive the failure
        ASSERT_TRUE(bmp.IsAlpha());
        EXPECT_FALSE(LoadBytes(bmp, *c.bytes));
        EXPECT_EQ(bmp.GetSafeHandle(), (HGDIOBJ)NULL);
        EXPECT_FALSE(bmp.IsAlpha());
    }
    CQKVGraphicBitmapPng bmp;
    EXPECT_FALSE(bmp.LoadFromStream(NULL));
    EXPECT_FALSE(bmp.LoadFromResource(NULL, NULL));
}

TEST(GraphicBitmapPng, ChunkSizesStatedByTheFileAreNotReserved)
{
    // A small file whose text chunks claim two gigabytes each: refused (they end with the data)
    // without reserving and clearing the memory they claim first.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBE32(ihdr, 2);
    PutBE32(ihdr, 2);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    for (const char* type : {"tEXt", "zTXt", "iCCP"})
    {
        Bytes hostile = png;
        PutBE32(hostile, 0x7FFFFFF0);
        hostile.insert(hostile.end(), type, type + 4);
        hostile.insert(hostile.end(), 120, 'x');
        SCOPED_TRACE(type);

        PROCESS_MEMORY_COUNTERS before = {sizeof(before)}, after = {sizeof(after)};
        K32GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
        CQKVGraphicBitmapPng bmp;
        EXPECT_FALSE(LoadBytes(bmp, hostile));
        K32GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after));
        EXPECT_LT(after.PeakWorkingSetSize, before.PeakWorkingSetSize + (256u << 20));
    }
    // Such chunks of a sound size are passed over: the image loads.
    Bytes withText = MakePng(1, 1, 8, 6, {{1, 2, 3, 4}}, {{"tEXt", Bytes({'T', 0, 'x'})}});
    CQKVGraphicBitmapPng bmp;
    EXPECT_TRUE(LoadBytes(bmp, withText));
}

TEST(GraphicBitmapPng, LoadsFromFile)
{
    std::wstring path = TempPath(L"png");
    ASSERT_TRUE(WriteFileBytes(path, MakeRgbaPng()));
    CQKVGraphicBitmapPng bmp;
    EXPECT_TRUE(bmp.LoadFromFile(path.c_str()));
    EXPECT_TRUE(bmp.IsAlpha());
    EXPECT_EQ(DibPixel((HBITMAP)bmp.GetSafeHandle(), 1, 0), 0xFF00FF00u);
    ::DeleteFileW(path.c_str());
    EXPECT_FALSE(bmp.LoadFromFile(path.c_str()));
    EXPECT_EQ(bmp.GetSafeHandle(), (HGDIOBJ)NULL);
}
