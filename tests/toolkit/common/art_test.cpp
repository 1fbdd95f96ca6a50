// The art generator's files as the program sees them: each format it writes, loaded back from the
// resources the build made of them.
#include <gtest/gtest.h>

#include "common/QKVImageManager.h"
#include "QKVResource.h"
#include "imagemanager_test_support.h"

using namespace imgtest;
using pngtest::DibPixel;

namespace
{
// The pictures are linked into the test program, so they are looked up in the module that started
// the process. GetModuleHandle adds no reference, so there is nothing to free.
HMODULE Self()
{
    return ::GetModuleHandle(NULL);
}

// Owns the handle and deletes it when the test leaves, including the early return of a failed
// ASSERT. NULL is accepted, so the result of a failed load can be stored first and checked
// afterwards.
struct BitmapHolder
{
    HBITMAP h;
    explicit BitmapHolder(HBITMAP hBitmap) : h(hBitmap) {}
    ~BitmapHolder()
    {
        if (h)
            ::DeleteObject(h);
    }
    CSize Size() const
    {
        BITMAP bm = {};
        ::GetObject(h, sizeof(bm), &bm);
        return CSize(bm.bmWidth, bm.bmHeight);
    }
};
}   // namespace

TEST(ArtResources, StylePngIsPremultipliedAlpha)
{
    BOOL bAlpha = FALSE;
    BitmapHolder bmp(LoadBitmapFromModule(Self(), _T("OFFICE2007BLUE_TOOLTIPFRAME_BMP"), &bAlpha));
    ASSERT_TRUE(bmp.h != NULL);
    EXPECT_TRUE(bAlpha);
    EXPECT_EQ(CSize(13, 13), bmp.Size());

    EXPECT_EQ(Bgra(118, 118, 118, 255), DibPixel(bmp.h, 6, 0));    // the border line
    EXPECT_EQ(Bgra(0, 0, 0, 0), DibPixel(bmp.h, 6, 6));             // the middle shows through
    // A softened corner: partly transparent, and its colour never exceeds its alpha.
    DWORD corner = DibPixel(bmp.h, 0, 0);
    // Alpha is the top byte, red bits 16 to 23 and blue the lowest byte. Premultiplied means each
    // colour was scaled by alpha: full red at alpha 100 is stored as 100, so a larger value would
    // show unscaled data.
    BYTE a = (BYTE)(corner >> 24);
    EXPECT_LT(a, 255);
    EXPECT_LE((BYTE)(corner >> 16), a);
    EXPECT_LE((BYTE)corner, a);
}

TEST(ArtResources, KeyedPicturesKeepTheirKeyColour)
{
    // LR_CREATEDIBSECTION keeps the bitmap's own depth; without it the picture is converted to the
    // display's format and the 24-bit check below could fail.
    BitmapHolder bmp((HBITMAP)::LoadImage(Self(), _T("TEST_ART_KEYED"), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_TRUE(bmp.h != NULL);
    BITMAP bm = {};
    ::GetObject(bmp.h, sizeof(bm), &bm);
    EXPECT_EQ(24, bm.bmBitsPixel);

    // Starts TRUE, and FALSE in the test above, so the expected answer can only come from the
    // loader.
    BOOL bAlpha = TRUE;
    BitmapHolder png(LoadBitmapFromModule(Self(), _T("TEST_ART_KEYED_PNG"), &bAlpha));
    ASSERT_TRUE(png.h != NULL);
    EXPECT_FALSE(bAlpha);

    for (HBITMAP h : {bmp.h, png.h})
    {
        EXPECT_EQ(0xFF00FFu, DibPixel(h, 0, 0) & 0xFFFFFF);
        EXPECT_EQ(0xFF00FFu, DibPixel(h, 7, 5) & 0xFFFFFF);
        EXPECT_EQ(0x0080FFu, DibPixel(h, 2, 2) & 0xFFFFFF);   // R 0, G 128, B 255 as B, G, R bytes
        EXPECT_EQ(0x0080FFu, DibPixel(h, 5, 3) & 0xFFFFFF);
        EXPECT_EQ(0xFF00FFu, DibPixel(h, 6, 3) & 0xFFFFFF);
    }
    EXPECT_EQ(CSize(8, 6), bmp.Size());
    EXPECT_EQ(CSize(8, 6), png.Size());
}

TEST(ArtResources, CursorKeepsItsHotSpotAndShape)
{
    // The toolkit's hand: the fingertip is the hot spot.
    HCURSOR hCursor = (HCURSOR)::LoadImage(Self(), MAKEINTRESOURCE(QKV_IDC_HAND), IMAGE_CURSOR, 32, 32, 0);
    ASSERT_TRUE(hCursor != NULL);
    ICONINFO ii = {};
    // GetIconInfo hands over copies of the mask and colour bitmaps, which the caller must delete;
    // a monochrome cursor has no colour bitmap, hence the checks for NULL.
    ASSERT_TRUE(::GetIconInfo(hCursor, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(5u, ii.xHotspot);
    EXPECT_EQ(0u, ii.yHotspot);
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        ::DeleteObject(ii.hbmMask);

    Canvas canvas(32, 32, RGB(0, 128, 255));
    ASSERT_TRUE(::DrawIconEx(canvas.hDC(), 0, 0, hCursor, 32, 32, 0, NULL, DI_NORMAL));
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(5, 0));           // the outline at the hot spot
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(5, 3));     // the finger
    EXPECT_EQ(RGB(0, 128, 255), canvas.Pixel(20, 25));     // transparent around it
    ::DestroyCursor(hCursor);
}

TEST(ArtResources, IconHoldsOneImagePerSize)
{
    // Each size has its own colour, so a 32-pixel image shrunk to 16 would show blue at (8, 8)
    // where red is expected.
    struct
    {
        int size;
        COLORREF centre;
    } cases[] = {{16, RGB(220, 30, 30)}, {32, RGB(30, 60, 220)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        HICON hIcon = (HICON)::LoadImage(Self(), _T("TEST_ART_ICON"), IMAGE_ICON, c.size, c.size, 0);
        ASSERT_TRUE(hIcon != NULL);
        EXPECT_EQ(CSize(c.size, c.size), GetIconExtent(hIcon));
        Canvas canvas(c.size, c.size, RGB(255, 255, 255));
        ASSERT_TRUE(::DrawIconEx(canvas.hDC(), 0, 0, hIcon, c.size, c.size, 0, NULL, DI_NORMAL));
        EXPECT_EQ(c.centre, canvas.Pixel(c.size / 2, c.size / 2));
        EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(0, 0));
        ::DestroyIcon(hIcon);
    }
}
