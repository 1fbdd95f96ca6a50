// Drawing one visual-style image: states, the nine-grid split of the destination, one piece and
// three pieces, the size limit, lazy mirroring, keyed and alpha-keyed drawing, and sources reaching
// outside the image. Pixels are checked in 32-bit DIB sections.
#include <gtest/gtest.h>

#include "common/QKVOffice2007Images.h"
#include "imagemanager_test_support.h"

#include <functional>

using namespace imgtest;

namespace
{
const COLORREF RED = RGB(255, 0, 0), GREEN = RGB(0, 255, 0), BLUE = RGB(0, 0, 255), WHITE = RGB(255, 255, 255),
               BLACK = RGB(0, 0, 0), MAGENTA = RGB(255, 0, 255), GREY = RGB(128, 128, 128);

DWORD Opaque(COLORREF c)
{
    return Bgra(GetRValue(c), GetGValue(c), GetBValue(c), 255);
}

// An image owned by a set, made from pixels fn(x, y) (straight B, G, R, A words; alpha images
// premultiplied by the caller); released at the end of the scope.
class CTestImage
{
public:
    CTestImage(CQKVOffice2007Images& owner, int cx, int cy, const std::function<DWORD(int, int)>& fn, BOOL bAlpha)
        : m_pImage(new CQKVOffice2007Image(&owner))
    {
        m_pImage->SetBitmap(MakeBitmap32(cx, cy, fn), bAlpha);
    }
    ~CTestImage() { m_pImage->InternalRelease(); }
    CQKVOffice2007Image* operator->() { return m_pImage; }
    CQKVOffice2007Image* Get() { return m_pImage; }

private:
    CQKVOffice2007Image* m_pImage;
};

// Rows 0-3 red, the last four blue, green between; columns likewise (left four red, right four
// blue) when bColumns.
std::function<DWORD(int, int)> Bands(int cx, int cy, bool bColumns)
{
    return [=](int x, int y) {
        int pos = bColumns ? x : y, size = bColumns ? cx : cy;
        return Opaque(pos < 4 ? RED : pos >= size - 4 ? BLUE : GREEN);
    };
}

// The colour of each row (or column) along the canvas's first column (or row).
void ExpectBands(Canvas& canvas, bool bColumns, const std::vector<COLORREF>& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], bColumns ? canvas.Pixel((int)i, 0) : canvas.Pixel(0, (int)i));
    }
}

std::vector<COLORREF> Runs(std::initializer_list<std::pair<int, COLORREF>> runs)
{
    std::vector<COLORREF> out;
    for (const auto& run : runs)
        out.insert(out.end(), run.first, run.second);
    return out;
}
}   // namespace

TEST(StyleImage, SourceRectOfAState)
{
    CQKVOffice2007Images owner;
    CTestImage image(owner, 30, 90, [](int, int) { return Opaque(RED); }, FALSE);
    EXPECT_EQ(CSize(30, 90), image->GetExtent());
    EXPECT_EQ(CRect(0, 60, 30, 90), image->GetSourceRect(2, 3));
    EXPECT_EQ(CRect(0, 0, 30, 90), image->GetSourceRect(0, 1));
    CQKVOffice2007Image* volatile pMissing = NULL;
    EXPECT_EQ(CRect(0, 0, 0, 0), pMissing->GetSourceRect(2, 3));
}

TEST(StyleImage, PixelsAreReadFromTheTopWithTheirAlpha)
{
    CQKVOffice2007Images owner;
    CTestImage image(owner, 3, 2, [](int x, int y) { return y == 0 && x == 2 ? Bgra(10, 20, 30, 40) : 0u; }, TRUE);
    COLORREF clr = 0;
    ASSERT_TRUE(image->GetPixel(2, 0, clr));
    EXPECT_EQ(Bgra(10, 20, 30, 40), clr);
    ASSERT_TRUE(image->GetPixel(2, 1, clr));
    EXPECT_EQ(0u, clr);
    EXPECT_FALSE(image->GetPixel(3, 0, clr));
    EXPECT_FALSE(image->GetPixel(0, -1, clr));
}

TEST(StyleImage, VerticalSplitRoundsAndKeepsTheBottomParity)
{
    CQKVOffice2007Images owner;
    CTestImage image(owner, 10, 30, Bands(10, 30, false), FALSE);
    struct
    {
        int height;
        std::vector<COLORREF> rows;
    } cases[] = {
        // The destination's size: one piece, as drawn.
        {30, Runs({{4, RED}, {22, GREEN}, {4, BLUE}})},
        // 5 rows: T = MulDiv(5, 4, 8) = 3 (rounded up from 2.5), B = 2.
        {5, Runs({{3, RED}, {2, BLUE}})},
        // 6 rows: T = 3, B = 3 grows to 4 for the parity of the bottom margin, overlapping a row.
        {6, Runs({{2, RED}, {4, BLUE}})},
        // As wide as the source but taller: three pieces in one column, only the middle stretched.
        {60, Runs({{4, RED}, {52, GREEN}, {4, BLUE}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        Canvas canvas(10, c.height, WHITE);
        image->DrawImage(canvas.DC(), CRect(0, 0, 10, c.height), image->GetSourceRect(0, 1), CRect(4, 4, 4, 4));
        ExpectBands(canvas, false, c.rows);
    }
}

TEST(StyleImage, HorizontalSplitTruncatesWithoutParity)
{
    CQKVOffice2007Images owner;
    CTestImage image(owner, 10, 10, Bands(10, 10, true), FALSE);
    struct
    {
        int width;
        std::vector<COLORREF> columns;
    } cases[] = {
        {5, Runs({{2, RED}, {3, BLUE}})},   // L = 5 * 4 / 8 = 2, truncated
        {6, Runs({{3, RED}, {3, BLUE}})},   // R = 3 stays odd
        {20, Runs({{4, RED}, {12, GREEN}, {4, BLUE}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        Canvas canvas(c.width, 20, WHITE);
        image->DrawImage(canvas.DC(), CRect(0, 0, c.width, 20), image->GetSourceRect(0, 1), CRect(4, 4, 4, 4));
        ExpectBands(canvas, true, c.columns);
    }
}

TEST(StyleImage, WithoutMarginsTheWholeSourceIsStretched)
{
    CQKVOffice2007Images owner;
    CTestImage image(owner, 10, 30, Bands(10, 30, false), FALSE);
    Canvas canvas(10, 60, WHITE);
    image->DrawImageNoMargins(canvas.DC(), CRect(0, 0, 10, 60), image->GetSourceRect(0, 1));
    ExpectBands(canvas, false, Runs({{8, RED}, {44, GREEN}, {8, BLUE}}));

    // Margins taller than the source: nothing at all.
    Canvas untouched(10, 60, WHITE);
    image->DrawImage(untouched.DC(), CRect(0, 0, 10, 60), CRect(0, 0, 10, 7), CRect(0, 4, 0, 4));
    EXPECT_EQ(WHITE, untouched.Pixel(0, 0));
    EXPECT_EQ(WHITE, untouched.Pixel(0, 59));
}

TEST(StyleImage, AlphaImagesAreBlended)
{
    CQKVOffice2007Images owner;
    // Premultiplied: half-transparent black over white gives mid grey.
    CTestImage image(owner, 4, 4, [](int, int) { return Bgra(0, 0, 0, 128); }, TRUE);
    EXPECT_TRUE(image->IsAlphaImage());
    Canvas canvas(8, 8, WHITE);
    image->DrawImage(canvas.DC(), CRect(2, 2, 6, 6), image->GetSourceRect(0, 1), CRect(1, 1, 1, 1));
    COLORREF mid = canvas.Pixel(3, 3);
    EXPECT_NEAR(127, GetRValue(mid), 1);
    EXPECT_EQ(WHITE, canvas.Pixel(1, 1));
}

TEST(StyleImage, ImagesOver512PixelsAreNotDrawn)
{
    CQKVOffice2007Images owner;
    for (int height : {512, 600})
    {
        SCOPED_TRACE(height);
        CTestImage image(owner, 4, height, [](int, int) { return Opaque(RED); }, FALSE);
        Canvas canvas(4, 4, WHITE);
        image->DrawImageNoMargins(canvas.DC(), CRect(0, 0, 4, 4), CRect(0, 0, 4, 4));
        EXPECT_EQ(height <= 512 ? RED : WHITE, canvas.Pixel(0, 0));
    }
}

TEST(StyleImage, FlaggedAlphaImagesAreMirroredLazilyForRightToLeft)
{
    CQKVOffice2007Images owner;
    // Left half opaque red, right half transparent.
    auto halves = [](int x, int) { return x < 2 ? Opaque(RED) : 0u; };
    CTestImage flagged(owner, 4, 2, halves, TRUE);
    CTestImage plain(owner, 4, 2, halves, TRUE);
    flagged->m_bMirrorRTL = TRUE;

    Canvas rtl(4, 2, WHITE), ltr(4, 2, WHITE);
    ::SetLayout(rtl.hDC(), LAYOUT_RTL);
    COLORREF clr = 0;

    flagged->DrawImageNoMargins(ltr.DC(), CRect(0, 0, 4, 2), CRect(0, 0, 4, 2));
    EXPECT_FALSE(flagged->IsMirrored());

    flagged->DrawImageNoMargins(rtl.DC(), CRect(0, 0, 4, 2), CRect(0, 0, 4, 2));
    EXPECT_TRUE(flagged->IsMirrored());
    ASSERT_TRUE(flagged->GetPixel(0, 0, clr));
    EXPECT_EQ(0u, clr);
    ASSERT_TRUE(flagged->GetPixel(3, 0, clr));
    EXPECT_EQ(Opaque(RED), clr);
    flagged->DrawImageNoMargins(rtl.DC(), CRect(0, 0, 4, 2), CRect(0, 0, 4, 2));
    EXPECT_TRUE(flagged->IsMirrored());   // once per change of direction

    flagged->DrawImageNoMargins(ltr.DC(), CRect(0, 0, 4, 2), CRect(0, 0, 4, 2));
    EXPECT_FALSE(flagged->IsMirrored());
    ASSERT_TRUE(flagged->GetPixel(0, 0, clr));
    EXPECT_EQ(Opaque(RED), clr);

    plain->DrawImageNoMargins(rtl.DC(), CRect(0, 0, 4, 2), CRect(0, 0, 4, 2));
    EXPECT_FALSE(plain->IsMirrored());
}

TEST(StyleImage, KeyedDrawingLeavesTheKeyColourOut)
{
    CQKVOffice2007Images owner;
    // Magenta around a green 2 x 2 centre, no alpha.
    auto keyed = [](int x, int y) { return Opaque(x >= 1 && x < 3 && y >= 1 && y < 3 ? GREEN : MAGENTA); };
    CTestImage image(owner, 4, 4, keyed, FALSE);
    CRect rcSrc = image->GetSourceRect(0, 1), rcDest(0, 0, 8, 8), rcNone(0, 0, 0, 0);

    Canvas plain(8, 8, WHITE);
    image->DrawImage(plain.DC(), rcDest, rcSrc, rcNone);
    EXPECT_EQ(MAGENTA, plain.Pixel(0, 0));

    Canvas keyedOut(8, 8, WHITE);
    image->DrawImageTransparent(keyedOut.DC(), rcDest, rcSrc, rcNone, MAGENTA);
    EXPECT_EQ(WHITE, keyedOut.Pixel(0, 0));
    EXPECT_EQ(WHITE, keyedOut.Pixel(7, 7));
    EXPECT_EQ(GREEN, keyedOut.Pixel(3, 3));

    // Alpha asked for: the key fully transparent, everything else opaque.
    Canvas alpha(8, 8, GREY);
    image->DrawImageTransparentAlpha(alpha.DC(), rcDest, rcSrc, rcNone, MAGENTA, TRUE);
    EXPECT_EQ(GREY, alpha.Pixel(0, 0));
    EXPECT_EQ(GREEN, alpha.Pixel(4, 4));

    // No key colour: every pixel opaque.
    Canvas noKey(8, 8, GREY);
    image->DrawImageTransparentAlpha(noKey.DC(), rcDest, rcSrc, rcNone, (COLORREF)-1, TRUE);
    EXPECT_EQ(MAGENTA, noKey.Pixel(0, 0));

    // Without alpha it is the keyed drawing.
    Canvas noAlpha(8, 8, BLUE);
    image->DrawImageTransparentAlpha(noAlpha.DC(), rcDest, rcSrc, rcNone, MAGENTA, FALSE);
    EXPECT_EQ(BLUE, noAlpha.Pixel(0, 0));
    EXPECT_EQ(GREEN, noAlpha.Pixel(3, 3));
}

TEST(StyleImage, SourcesReachingOutsideTheImageDrawNothingFromOutside)
{
    CQKVOffice2007Images owner;
    CTestImage image(owner, 10, 30, Bands(10, 30, false), FALSE);
    // A wider, white image first, so that the shared drawing bitmap holds other pixels.
    CTestImage wide(owner, 40, 40, [](int, int) { return Opaque(WHITE); }, FALSE);
    Canvas scratch(40, 40, BLACK);
    wide->DrawImageNoMargins(scratch.DC(), CRect(0, 0, 40, 40), CRect(0, 0, 40, 40));

    // Rows 20 to 39 of a 30-row image, and columns up to 20 of a 10-column one.
    Canvas canvas(20, 20, GREY);
    image->DrawImageNoMargins(canvas.DC(), CRect(0, 0, 20, 20), CRect(0, 20, 20, 40));
    EXPECT_EQ(GREEN, canvas.Pixel(0, 5));
    EXPECT_EQ(BLUE, canvas.Pixel(0, 6));
    EXPECT_EQ(BLACK, canvas.Pixel(0, 10));    // below the image: empty
    EXPECT_EQ(BLACK, canvas.Pixel(15, 0));    // right of the image: empty, not the white image

    // Far outside in every direction: drawn without reading past the pixels.
    image->DrawImageNoMargins(canvas.DC(), CRect(0, 0, 20, 20), CRect(-600, -900, 900, 600));
}

TEST(StyleImage, ImagesWithoutPixelsDrawNothing)
{
    CQKVOffice2007Images owner;
    CQKVOffice2007Image* pImage = new CQKVOffice2007Image(&owner);
    EXPECT_FALSE(pImage->LoadFromResource(NULL, _T("OFFICE2007BLUE_TOOLTIPFRAME_BMP")));
    EXPECT_FALSE(pImage->LoadFromResource(::GetModuleHandle(NULL), _T("NO_SUCH_IMAGE")));
    Canvas canvas(4, 4, WHITE);
    pImage->DrawImageTransparent(canvas.DC(), CRect(0, 0, 4, 4), CRect(0, 0, 4, 4), CRect(0, 0, 0, 0), MAGENTA);
    pImage->DrawImage(canvas.DC(), CRect(0, 0, 4, 4), CRect(0, 0, 4, 4), CRect(0, 0, 0, 0));
    EXPECT_EQ(WHITE, canvas.Pixel(0, 0));

    EXPECT_TRUE(pImage->LoadFromResource(::GetModuleHandle(NULL), _T("OFFICE2007BLUE_TOOLTIPFRAME_BMP")));
    EXPECT_EQ(CSize(13, 13), pImage->GetExtent());
    pImage->InternalRelease();
}

TEST(StyleImage, RightToLeftDCsSwapTheColumnsOfAlphaImages)
{
    CQKVOffice2007Images owner;
    // Columns: four red, green, four blue; one alpha image, one without alpha.
    CTestImage alpha(owner, 10, 10, Bands(10, 10, true), TRUE);
    CTestImage plain(owner, 10, 10, Bands(10, 10, true), FALSE);
    struct
    {
        CQKVOffice2007Image* pImage;
        COLORREF left, right;   // in device columns
    } cases[] = {
        // The swapped columns undo the layout's mirroring of positions: the left margin stays left.
        {alpha.Get(), RED, BLUE},
        // Without alpha the layout mirrors the whole picture.
        {plain.Get(), BLUE, RED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pImage->IsAlphaImage());
        Canvas canvas(20, 10, WHITE);
        ::SetLayout(canvas.hDC(), LAYOUT_RTL);
        c.pImage->DrawImage(canvas.DC(), CRect(0, 0, 20, 10), CRect(0, 0, 10, 10), CRect(4, 4, 4, 4));
        ::SetLayout(canvas.hDC(), 0);
        EXPECT_EQ(c.left, canvas.Pixel(0, 5));
        EXPECT_EQ(c.left, canvas.Pixel(3, 5));
        EXPECT_EQ(GREEN, canvas.Pixel(10, 5));
        EXPECT_EQ(c.right, canvas.Pixel(16, 5));
        EXPECT_EQ(c.right, canvas.Pixel(19, 5));
    }
}
