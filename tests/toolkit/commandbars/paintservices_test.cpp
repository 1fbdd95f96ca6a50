// Drawing helpers of the command-bar paint manager that the controls lean on: the anti-aliased circle,
// making a rectangle's alpha opaque, and text drawn on glass or plainly.
#include <gtest/gtest.h>

#include "commandbars/commandbars_test_support.h"

namespace
{
// The edge is mainly red, the fill mainly blue and the background neutral, so a blended pixel
// still shows which colour prevails.
const COLORREF kBack = RGB(255, 255, 255);
const COLORREF kEdge = RGB(200, 0, 0);
const COLORREF kFill = RGB(0, 0, 220);

// Reads the 32-bit pixel straight from memory, where the alpha is the top byte. Call GdiFlush
// first, or drawing that GDI still holds back may be missing.
BYTE Alpha(const wndtest::Dib& dib, int x, int y)
{
    return (BYTE)(dib.pBits[y * dib.cx + x] >> 24);
}
} // namespace

TEST(PaintServices, AntialiasedCircleIsFilledRoundAndSoftEdgedOnlyInASquare)
{
    CQKVPaintManager* pPaintManager = CQKVPaintManager::CreateTheme(0);
    struct Case
    {
        const char* name;
        // 5 to 26 is a square of 21, an odd size with a true middle pixel. A rectangle of 25 by 21
        // and an empty one must draw nothing at all.
        CRect rc;
        bool bDrawn;
    } cases[] = {
        {"square", CRect(5, 5, 26, 26), true},
        {"wider than high", CRect(5, 5, 30, 26), false},
        {"empty", CRect(5, 5, 5, 5), false},
    };
    for (const Case& c : cases)
    {
        wndtest::Dib dib(40, 40, kBack);
        pPaintManager->DrawAntialiasedCircle(&dib.dc, c.rc, kEdge, kFill);
        ::GdiFlush();
        int nChanged = dib.Count(0, 0, 40, 40, [](COLORREF clr) { return clr != kBack; });
        if (!c.bDrawn)
        {
            EXPECT_EQ(0, nChanged) << c.name;
            continue;
        }
        CPoint ptCentre = c.rc.CenterPoint();
        EXPECT_EQ(kFill, dib.Pixel(ptCentre.x, ptCentre.y)) << c.name;
        EXPECT_EQ(kBack, dib.Pixel(c.rc.left, c.rc.top)) << "corners stay outside";
        EXPECT_EQ(kBack, dib.Pixel(c.rc.right - 1, c.rc.bottom - 1));
        // Nothing outside the square; the edge is reddish where the circle touches the square's sides.
        EXPECT_EQ(nChanged, dib.Count(c.rc.left, c.rc.top, c.rc.right, c.rc.bottom,
                                      [](COLORREF clr) { return clr != kBack; }));
        // The leftmost column at mid-height is where the circle touches the square. Background
        // there would have equal red and blue, and fill would have more blue, so more red means
        // edge.
        COLORREF clrSide = dib.Pixel(c.rc.left, ptCentre.y);
        EXPECT_GT(GetRValue(clrSide), GetBValue(clrSide)) << "edge colour at the left side";
        // Round: the picture is the same mirrored either way; soft: some pixels are blends.
        for (int y = c.rc.top; y < c.rc.bottom; y++)
            for (int x = c.rc.left; x < c.rc.right; x++)
            {
                // The right and bottom sides are exclusive, hence the - 1: with 5 and 26, x = 5 is
                // mirrored to 25. The third check below swaps x and y, a mirror along the
                // diagonal.
                int xm = c.rc.left + c.rc.right - 1 - x, ym = c.rc.top + c.rc.bottom - 1 - y;
                ASSERT_EQ(dib.Pixel(x, y), dib.Pixel(xm, y)) << x << "," << y;
                ASSERT_EQ(dib.Pixel(x, y), dib.Pixel(x, ym)) << x << "," << y;
                ASSERT_EQ(dib.Pixel(x, y), dib.Pixel(y - c.rc.top + c.rc.left, x - c.rc.left + c.rc.top));
            }
        EXPECT_GT(dib.Count(0, 0, 40, 40, [](COLORREF clr) { return clr != kBack && clr != kEdge && clr != kFill; }), 8)
            << "anti-aliased edge";
    }
    pPaintManager->InternalRelease();
}

TEST(PaintServices, RectAlphaOpaqueSetsOnlyTheAlphaOfTheRectangle)
{
    wndtest::Dib dib(30, 20, RGB(10, 20, 30));
    // Two colours that meet at x = 15, inside the rectangle used below, so the test shows that
    // both keep their colour.
    dib.dc.FillSolidRect(0, 0, 15, 20, RGB(200, 100, 50));
    ::GdiFlush();
    // The plain GDI fill leaves alpha at 0. Without that starting point the later check couldn't
    // tell which pixels had been changed.
    ASSERT_EQ(0, Alpha(dib, 5, 5));
    CQKVPaintManager::SetRectAlphaOpaque(&dib.dc, CRect(5, 4, 20, 12));
    CQKVPaintManager::SetRectAlphaOpaque(&dib.dc, CRect(3, 3, 3, 9));   // empty: nothing
    ::GdiFlush();
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++)
        {
            // Left and top belong to the rectangle, right and bottom don't: columns 5 to 19 and
            // rows 4 to 11 become opaque.
            bool bInside = x >= 5 && x < 20 && y >= 4 && y < 12;
            ASSERT_EQ(bInside ? 255 : 0, Alpha(dib, x, y)) << x << "," << y;
            ASSERT_EQ(x < 15 ? RGB(200, 100, 50) : RGB(10, 20, 30), dib.Pixel(x, y)) << x << "," << y;
        }
}

TEST(PaintServices, TextOnGlassAndPlainTextLandInTheRectangle)
{
    CFont font;
    // The size is in tenths of a point, so 100 is 10 points. The font is declared outside the loop
    // and so outlives each bitmap it is selected into.
    font.CreatePointFont(100, _T("Tahoma"));
    for (BOOL bGlass : {FALSE, TRUE})
    {
        wndtest::Dib dib(120, 30, kBack);
        CFont* pOld = dib.dc.SelectObject(&font);
        dib.dc.SetTextColor(RGB(0, 0, 0));
        dib.dc.SetBkMode(TRANSPARENT);
        CRect rc(10, 5, 110, 25);
        CQKVPaintManager::DrawTextOnGlass(&dib.dc, _T("Glass"), rc, DT_SINGLELINE | DT_VCENTER | DT_CENTER, bGlass);
        // The font must not stay selected in a DC when it is deleted, so the old one goes back
        // first.
        dib.dc.SelectObject(pOld);
        ::GdiFlush();
        int nInk = dib.Count(rc.left, rc.top, rc.right, rc.bottom, [](COLORREF c) { return wndtest::IsDark(c); });
        EXPECT_GT(nInk, 20) << "glass " << bGlass;
        // The same amount of ink in the rectangle and in the whole bitmap means that none fell
        // outside.
        EXPECT_EQ(nInk, dib.Count(0, 0, 120, 30, [](COLORREF c) { return wndtest::IsDark(c); })) << "glass " << bGlass;
        // Centred: ink on both halves.
        EXPECT_GT(dib.Count(rc.left, rc.top, 60, rc.bottom, [](COLORREF c) { return wndtest::IsDark(c); }), 5);
        // 60 is the middle of 10 to 110. Text set to the left or right would leave one of the
        // halves nearly empty.
        EXPECT_GT(dib.Count(60, rc.top, rc.right, rc.bottom, [](COLORREF c) { return wndtest::IsDark(c); }), 5);
    }
}
