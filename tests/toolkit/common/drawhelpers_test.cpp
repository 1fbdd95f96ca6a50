// Draw helpers: gradients in both strategies, clipping, colour arithmetic, layout, window helpers,
// fonts, mnemonics, the halftone fill, the bitmap-to-icon conversion and the splitter tracker.
#include "common/QKVDrawHelpers.h"

#include "common/QKVColorManager.h"
#include "common/QKVPaintManagerColor.h"

#include <framework/ModuleState.h>
#include <framework/WinApp.h>

#include <commdlg.h>
#include <test_printer.h>

#include "window_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using wndtest::Dib;

// The draw helpers with the msimg32 gradient switched off, so that the line-by-line strategy runs.
class CSlowDrawHelpers : public CQKVDrawHelpers
{
public:
    // Runs after the base constructor, so whatever that bound is overwritten before the object is
    // first used.
    CSlowDrawHelpers() { m_pfnFastGradientFill = NULL; }
};

// Compares channel by channel. The BYTE values are promoted to int before the subtraction, so a
// negative difference reaches abs() intact instead of wrapping.
bool Near(COLORREF a, COLORREF b, int nTolerance)
{
    return abs(GetRValue(a) - GetRValue(b)) <= nTolerance && abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

// The colour of a linear gradient at the start of pixel i of n.
COLORREF Ideal(COLORREF from, COLORREF to, int i, int n)
{
    // Divides by n, not n - 1, so the last pixel stops one step short of the end colour. With
    // kFrom, kTo and n = 20, pixel 19 has t = 0.95 and comes to RGB(10, 230, 95).
    double t = (double)i / n;
    return RGB(GetRValue(from) + (GetRValue(to) - GetRValue(from)) * t,
               GetGValue(from) + (GetGValue(to) - GetGValue(from)) * t,
               GetBValue(from) + (GetBValue(to) - GetBValue(from)) * t);
}

::testing::AssertionResult SameGradientInside(Dib& a, Dib& b, const CRect& rc, int nTolerance)
{
    // Both bitmaps are read at the same coordinates and the first difference ends the search. An
    // empty rectangle succeeds without comparing anything, so callers must pass one with pixels in
    // it.
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            if (!Near(a.Pixel(x, y), b.Pixel(x, y), nTolerance))
                return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << "): " << std::hex
                                                     << a.Pixel(x, y) << " vs " << b.Pixel(x, y);
    return ::testing::AssertionSuccess();
}

// Red falls while green and blue rise by different amounts, so swapped ends or mixed-up channels
// cannot give the right colours by chance.
const COLORREF kFrom = RGB(200, 40, 0);
const COLORREF kTo = RGB(0, 240, 100);
const COLORREF kBack = RGB(255, 255, 255);
} // namespace

TEST(DrawHelpers, BindsTheMsimg32EntryPointsOnce)
{
    CQKVDrawHelpers* p = QKVGetDrawHelpers();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p, QKVGetDrawHelpers());
    EXPECT_NE(nullptr, p->m_pfnAlphaBlend);
    EXPECT_NE(nullptr, p->m_pfnTransparentBlt);

    // Without the entry point the forwarding call reports failure rather than drawing.
    CSlowDrawHelpers slow;
    // The vertices may stay zero because the call is expected to fail before they matter; the
    // rectangle merely refers to vertices 0 and 1.
    TRIVERTEX v[2] = {};
    GRADIENT_RECT r = {0, 1};
    Dib dib(4, 4);
    EXPECT_FALSE(slow.CallGradientFill(dib.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
}

TEST(DrawHelpers, GradientRunsFromFirstToSecondColourInBothStrategiesAndDirections)
{
    CSlowDrawHelpers slow;
    // The shared helper and the slow one go through the same checks, so both strategies must
    // produce the same picture within the tolerance.
    CQKVDrawHelpers* helpers[] = {QKVGetDrawHelpers(), &slow};
    for (CQKVDrawHelpers* pHelpers : helpers)
    {
        for (BOOL bHorz : {TRUE, FALSE})
        {
            SCOPED_TRACE(::testing::Message() << (pHelpers == &slow ? "slow " : "fast ")
                                              << (bHorz ? "horizontal" : "vertical"));
            Dib dib(24, 24, kBack);
            CRect rc(2, 3, 22, 23);   // 20 by 20
            pHelpers->GradientFill(&dib.dc, &rc, kFrom, kTo, bHorz);
            // These four pixels touch the rectangle from outside, one on each side. They catch a
            // fill that treats the right or bottom edge as inclusive.
            EXPECT_EQ(kBack, dib.Pixel(1, 10));
            EXPECT_EQ(kBack, dib.Pixel(22, 10));
            EXPECT_EQ(kBack, dib.Pixel(10, 2));
            EXPECT_EQ(kBack, dib.Pixel(10, 23));
            for (int i = 0; i < 20; i++)
            {
                // Along the gradient: the linear blend; across it: constant.
                int x = bHorz ? rc.left + i : rc.left + 7;
                int y = bHorz ? rc.top + 7 : rc.top + i;
                // The tolerance of 2 allows for the two strategies rounding the blend differently.
                EXPECT_TRUE(Near(Ideal(kFrom, kTo, i, 20), dib.Pixel(x, y), 2)) << "step " << i;
                // The second sample lies 8 pixels further across the gradient, at offset 15
                // instead of 7, and must match exactly, without tolerance.
                int x2 = bHorz ? x : rc.left + 15;
                int y2 = bHorz ? rc.top + 15 : y;
                EXPECT_EQ(dib.Pixel(x, y), dib.Pixel(x2, y2));
            }
        }
    }
}

TEST(DrawHelpers, EqualColoursEmptyRectangleAndMissingDC)
{
    Dib dib(10, 10, kBack);
    CRect rc(1, 1, 9, 9);
    // With equal colours there is no distance to blend over, and the result still has to be a
    // solid fill up to the far corner, pixel (8, 8).
    QKVGetDrawHelpers()->GradientFill(&dib.dc, &rc, RGB(10, 20, 30), RGB(10, 20, 30), TRUE);
    EXPECT_EQ(RGB(10, 20, 30), dib.Pixel(1, 1));
    EXPECT_EQ(RGB(10, 20, 30), dib.Pixel(8, 8));

    Dib untouched(10, 10, kBack);
    // No width but a height of 4. Row 5, read below, runs through both this rectangle and rc, so a
    // stray fill from any of the three calls would show there.
    CRect rcEmpty(5, 5, 5, 9);
    QKVGetDrawHelpers()->GradientFill(&untouched.dc, &rcEmpty, kFrom, kTo, TRUE);
    QKVGetDrawHelpers()->GradientFill(&untouched.dc, NULL, kFrom, kTo, TRUE);
    QKVGetDrawHelpers()->GradientFill(NULL, &rc, kFrom, kTo, TRUE);
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(kBack, untouched.Pixel(x, 5));
}

TEST(DrawHelpers, SlowGradientDrawsOnlyTheVisiblePart)
{
    CSlowDrawHelpers slow;
    Dib clipped(30, 10, kBack), full(30, 10, kBack);
    CRect rc(0, 0, 30, 10);
    // The clip is set on the DC itself here; GradientFillClipped, tested next, takes it as an
    // argument instead.
    clipped.dc.IntersectClipRect(10, 2, 20, 8);
    slow.GradientFill(&clipped.dc, &rc, kFrom, kTo, TRUE);
    slow.GradientFill(&full.dc, &rc, kFrom, kTo, TRUE);
    EXPECT_EQ(kBack, clipped.Pixel(9, 5));
    EXPECT_EQ(kBack, clipped.Pixel(20, 5));
    EXPECT_EQ(kBack, clipped.Pixel(15, 1));
    // Tolerance 0, because one strategy draws both pictures: the clip may skip steps but must not
    // shift or recompute the colours of those that remain.
    EXPECT_TRUE(SameGradientInside(clipped, full, CRect(10, 2, 20, 8), 0));
}

TEST(DrawHelpers, ClippedGradientShowsTheFullGradientsColoursInsideTheClip)
{
    CSlowDrawHelpers slow;
    CQKVDrawHelpers* helpers[] = {QKVGetDrawHelpers(), &slow};
    struct Case
    {
        BOOL bHorz;
        // The clips reach beyond the gradient rectangle in some cases, so the code under test has
        // to intersect before it draws.
        CRect rcClip;
    } cases[] = {
        {TRUE, CRect(7, 4, 21, 15)},     // both edges inside
        {TRUE, CRect(-5, 0, 12, 40)},    // only the right edge inside
        {FALSE, CRect(3, 9, 40, 27)},    // only the top edge inside
        {FALSE, CRect(5, 6, 20, 18)},    // both edges inside
    };
    for (CQKVDrawHelpers* pHelpers : helpers)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << (pHelpers == &slow ? "slow " : "fast ") << c.bHorz << " "
                                              << c.rcClip.left << "," << c.rcClip.top);
            Dib part(32, 32, kBack), full(32, 32, kBack);
            CRect rc(2, 2, 30, 30);
            pHelpers->GradientFillClipped(&part.dc, &rc, kFrom, kTo, c.bHorz, &c.rcClip);
            pHelpers->GradientFill(&full.dc, &rc, kFrom, kTo, c.bHorz);
            CRect rcInside;
            rcInside.IntersectRect(&rc, &c.rcClip);
            // A gradient squeezed into the clip would fail here. In the first case the clip starts
            // 5 pixels into a 28-pixel gradient, where red should be about 164; restarting at the
            // clip edge would give 200.
            EXPECT_TRUE(SameGradientInside(part, full, rcInside, 2));
            // Nothing outside the clip.
            if (rcInside.left > 0)
            {
                // For the second case the intersection is (2, 2, 12, 30), so this looks at x = 1,
                // and the check below looks at row 30.
                EXPECT_EQ(kBack, part.Pixel(rcInside.left - 1, rcInside.top));
            }
            if (rcInside.bottom < 32)
            {
                EXPECT_EQ(kBack, part.Pixel(rcInside.left, rcInside.bottom));
            }
        }
    }

    // A clip wholly beside the rectangle draws nothing.
    Dib none(32, 32, kBack);
    // The clip begins at x = 30, the exclusive right edge of rc, so the two touch without sharing
    // a pixel.
    CRect rc(2, 2, 30, 30), rcBeside(30, 0, 40, 32);
    QKVGetDrawHelpers()->GradientFillClipped(&none.dc, &rc, kFrom, kTo, TRUE, &rcBeside);
    EXPECT_EQ(kBack, none.Pixel(29, 10));
    EXPECT_EQ(kBack, none.Pixel(2, 10));
}

TEST(DrawHelpers, ColorGradientWithClipMatchesTheUnclippedCallInsideTheClip)
{
    CQKVPaintManagerColorGradient grc(RGB(250, 250, 250), RGB(20, 60, 140));
    Dib part(40, 20, kBack), full(40, 20, kBack);
    CRect rc(0, 0, 40, 20), rcClip(13, 3, 29, 17);
    QKVGetDrawHelpers()->GradientFillColorGradient(&part.dc, &rc, grc, TRUE, &rcClip);
    QKVGetDrawHelpers()->GradientFillColorGradient(&full.dc, &rc, grc, TRUE);
    EXPECT_TRUE(SameGradientInside(part, full, rcClip, 2));
    // Columns 12 and 29 are the nearest outside the clip, which covers 13 to 28.
    EXPECT_EQ(kBack, part.Pixel(12, 10));
    EXPECT_EQ(kBack, part.Pixel(29, 10));

    // The custom colour wins over the standard one.
    grc.clrLight.SetCustomValue(RGB(0, 0, 0));
    QKVGetDrawHelpers()->GradientFillColorGradient(&full.dc, &rc, grc, TRUE);
    // The first pixel shows the start colour before any blending. It was RGB(250, 250, 250) in the
    // earlier fill, so near-black proves the custom value was used.
    EXPECT_TRUE(Near(RGB(0, 0, 0), full.Pixel(0, 5), 1));
}

TEST(DrawHelpers, ColorGradientWithAFactorMeetsAtTheBlendAndGivesTheOddPixelToTheFirstPiece)
{
    CSlowDrawHelpers slow;
    CQKVPaintManagerColorGradient grc(RGB(200, 200, 200), RGB(0, 0, 0));
    // The factor weighs the light colour: 0.75 * 200 + 0.25 * 0 = 150.
    grc.fGradientFactor = 0.75f;   // the middle colour is 150
    for (BOOL bHorz : {TRUE, FALSE})
    {
        SCOPED_TRACE(bHorz ? "horizontal" : "vertical");
        Dib dib(7, 7, kBack);
        CRect rc(0, 0, 7, 7);
        slow.GradientFillColorGradient(&dib.dc, &rc, grc, bHorz);
        auto at = [&](int i) { return GetRValue(bHorz ? dib.Pixel(i, 3) : dib.Pixel(3, i)); };
        EXPECT_EQ(200, at(0));
        // First piece pixels 0-3 (200 to 150), second 4-6 (150 to 0).
        EXPECT_GT(at(3), 155);
        // The second piece starts at exactly the middle colour. Pixel 3 is three quarters through
        // the first piece, about 162; if the odd pixel went to the second piece it would be 150
        // and fail the check above. Pixel 6 is two thirds through the second, about 50.
        EXPECT_EQ(150, at(4));
        EXPECT_LT(at(6), 60);
    }
}

TEST(DrawHelpers, ExcludeCornersKeepsTheFourCornerPixels)
{
    Dib dib(10, 10, kBack);
    CRect rc(1, 1, 9, 9);
    QKVGetDrawHelpers()->ExcludeCorners(&dib.dc, rc);
    // Fills far more than rc, so the surviving background pixels can come only from the clip that
    // ExcludeCorners left on the DC.
    dib.dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 0));
    POINT corners[] = {{1, 1}, {8, 1}, {1, 8}, {8, 8}};
    for (POINT pt : corners)
        EXPECT_EQ(kBack, dib.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y;
    // Direct neighbours of the corners, and two pixels outside rc altogether: the exclusion must
    // be four single pixels, not larger blocks or everything beyond the rectangle.
    POINT neighbours[] = {{2, 1}, {1, 2}, {7, 1}, {8, 7}, {0, 0}, {9, 9}};
    for (POINT pt : neighbours)
        EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y;
}

TEST(DrawHelpers, AveragePixelPairsAveragesEachPixelWithItsOffsetNeighbour)
{
    Dib dib(4, 4, kBack);
    dib.dc.SetPixel(0, 0, RGB(100, 0, 51));
    dib.dc.SetPixel(1, 0, RGB(0, 200, 0));
    dib.dc.SetPixel(2, 2, RGB(10, 10, 10));
    dib.dc.SetPixel(2, 3, RGB(30, 31, 250));
    dib.dc.SetPixel(3, 3, RGB(1, 2, 3));
    // The points are read in twos, a position followed by an offset. {0, 0} with {1, 0} averages
    // pixel (0, 0) with (1, 0); {2, 2} with {0, 1} averages (2, 2) with (2, 3).
    POINT pts[] = {{0, 0}, {1, 0}, {2, 2}, {0, 1}, {3, 3}};   // the odd last point has no offset
    QKVGetDrawHelpers()->AveragePixelPairs(&dib.dc, pts, 5);
    // Per channel, (100 + 0) / 2 = 50, (0 + 200) / 2 = 100 and (51 + 0) / 2 = 25, rounded down.
    // The result goes to the first pixel of the pair; the neighbour is just read.
    EXPECT_EQ(RGB(50, 100, 25), dib.Pixel(0, 0));
    EXPECT_EQ(RGB(20, 20, 130), dib.Pixel(2, 2));
    EXPECT_EQ(RGB(0, 200, 0), dib.Pixel(1, 0));
    EXPECT_EQ(RGB(1, 2, 3), dib.Pixel(3, 3));

    // A count of 0 must leave the points unused. Averaging the first pair once more would turn the
    // pixel into RGB(25, 150, 12).
    QKVGetDrawHelpers()->AveragePixelPairs(&dib.dc, pts, 0);
    EXPECT_EQ(RGB(50, 100, 25), dib.Pixel(0, 0));
}

TEST(ColorArithmetic, BlendDarkenAndLighten)
{
    // The factor of BlendColors is the weight of its first colour. At 0.25, green is 100 * 0.25 +
    // 50 * 0.75 = 62.5, cut to 62. At 1.5, 200 becomes 300 and is capped at 255 instead of
    // wrapping in a byte.
    struct Case
    {
        // Darken and lighten take an amount out of 255. For 51, a fifth, darkening scales 100 down
        // to 80, and lightening moves it a fifth of the way to 255, 100 + 31 = 131.
        COLORREF actual, expected;
    } cases[] = {
        {BlendColors(RGB(200, 100, 0), RGB(0, 50, 255), 1.0), RGB(200, 100, 0)},
        {BlendColors(RGB(200, 100, 0), RGB(0, 50, 255), 0.0), RGB(0, 50, 255)},
        {BlendColors(RGB(200, 100, 0), RGB(0, 50, 255), 0.25), RGB(50, 62, 191)},   // truncated
        {BlendColors(RGB(200, 250, 0), RGB(0, 0, 0), 1.5), RGB(255, 255, 0)},      // capped
        {DarkenColor(51, RGB(255, 100, 0)), RGB(204, 80, 0)},
        {DarkenColor(0, RGB(12, 34, 56)), RGB(12, 34, 56)},
        {DarkenColor(255, RGB(12, 34, 56)), RGB(0, 0, 0)},
        {LightenColor(51, RGB(0, 100, 255)), RGB(51, 131, 255)},
        {LightenColor(255, RGB(12, 34, 56)), RGB(255, 255, 255)},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        EXPECT_EQ(cases[i].expected, cases[i].actual) << "case " << i;
}

TEST(ColorArithmetic, HSLOfGreysPrimariesAndRoundTrips)
{
    for (int v : {0, 1, 127, 128, 200, 255})
    {
        // The result packs hue in the low byte, saturation in the next and luminance in the third.
        DWORD hsl = RGBtoHSL(RGB(v, v, v));
        // A grey has no hue of its own. The function reports 239 with saturation 0, so the hue
        // carries no meaning unless the saturation is above zero.
        EXPECT_EQ(239u, hsl & 0xFF) << v;
        EXPECT_EQ(0u, (hsl >> 8) & 0xFF) << v;
        // The 0-240 luminance scale cannot hold every grey: back within one step, still grey.
        COLORREF clr = HSLtoRGB(hsl);
        EXPECT_TRUE(Near(RGB(v, v, v), clr, 1)) << v;
        // Being within one step is not enough: channels rounded differently would tint the grey,
        // so all three must also be equal.
        EXPECT_TRUE(GetRValue(clr) == GetGValue(clr) && GetGValue(clr) == GetBValue(clr)) << v;
    }
    // The shift needs no mask because the top byte is zero; the comparison with 240 would fail if
    // anything were left there.
    EXPECT_EQ(240u, RGBtoHSL(RGB(255, 255, 255)) >> 16);
    EXPECT_EQ(0u, RGBtoHSL(RGB(0, 0, 0)) >> 16);

    // Hue runs red, green, blue at thirds of the circle; saturated primaries at half luminance.
    DWORD red = RGBtoHSL(RGB(255, 0, 0)), green = RGBtoHSL(RGB(0, 255, 0)), blue = RGBtoHSL(RGB(0, 0, 255));
    // Exact for red, where the circle starts. The others get a tolerance of 1 for the integer
    // division.
    EXPECT_EQ(0u, red & 0xFF);
    EXPECT_NEAR(80, (int)(green & 0xFF), 1);
    EXPECT_NEAR(160, (int)(blue & 0xFF), 1);
    EXPECT_NEAR(240, (int)((red >> 8) & 0xFF), 1);
    EXPECT_NEAR(120, (int)(red >> 16), 1);

    // Worked by hand through the integer steps: hue 34, saturation 197, luminance 103, and back.
    EXPECT_EQ(34u | (197u << 8) | (103u << 16), RGBtoHSL(RGB(200, 180, 20)));
    // Green drops from 180 to 170 on the way back. Losses of this size are why the round trips
    // below allow 12 per channel.
    EXPECT_EQ(RGB(198, 170, 19), HSLtoRGB(34u | (197u << 8) | (103u << 16)));

    // The integer scales lose a little, never much.
    COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 128, 255), RGB(34, 139, 34), RGB(250, 240, 230),
                          RGB(70, 20, 90), RGB(200, 180, 20), RGB(10, 10, 40)};
    for (COLORREF clr : colours)
        EXPECT_TRUE(Near(clr, HSLtoRGB(RGBtoHSL(clr)), 12)) << std::hex << clr << " -> " << HSLtoRGB(RGBtoHSL(clr));

    // HSLtoRGB with a hue wrapping either way stays inside 0-255.
    COLORREF clr = HSLtoRGB(239 | (240 << 8) | (120 << 16));
    // Hue 239 is one step short of a full circle, at full saturation and half luminance, so the
    // colour is almost pure red. A hue that failed to wrap would lose the red or let green in.
    EXPECT_GT(GetRValue(clr), 200);
    EXPECT_LT(GetGValue(clr), 20);
}

TEST(ColorArithmetic, LowResolutionIsAskedOfTheDCOrTheDesktop)
{
    Dib dib(2, 2);
    EXPECT_EQ(CQKVColorManager::IsLowResolution(dib.dc), IsLowResolutionDC(dib.dc));
    // The override decides the answer without a DC: 1 forces low resolution, 0 forces the
    // opposite.
    CQKVColorManager::SetLowResolutionOverride(1);
    EXPECT_TRUE(IsLowResolutionDC(NULL));
    CQKVColorManager::SetLowResolutionOverride(0);
    EXPECT_FALSE(IsLowResolutionDC(NULL));
    // The override is shared by the whole process. Left at 0, it would go on answering for the
    // tests that run after this one.
    CQKVColorManager::SetLowResolutionOverride(-1);
}

// A DC answers by its own BITSPIXEL, whatever bitmap it draws into: under Wine a memory DC gives the
// display's depth, so on this true-colour display none of them is low resolution.
TEST(ColorArithmetic, ADCIsLowResolutionByItsOwnDepthWhateverBitmapItHolds)
{
    for (WORD wBits : {1, 4, 8, 16, 24, 32})
    {
        // BITMAPINFO has room for one palette entry, while an 8-bit bitmap reads 256. The larger
        // struct keeps CreateDIBSection inside its own memory, and the zeroed entries serve as the
        // colour table.
        struct
        {
            BITMAPINFOHEADER bmih;
            RGBQUAD colours[256];
        } bmi = {};
        bmi.bmih.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmih.biWidth = 4;
        bmi.bmih.biHeight = 4;
        bmi.bmih.biPlanes = 1;
        bmi.bmih.biBitCount = wBits;
        void* pBits = NULL;
        HBITMAP hBitmap = ::CreateDIBSection(NULL, (BITMAPINFO*)&bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
        ASSERT_TRUE(hBitmap) << wBits;
        HDC hDC = ::CreateCompatibleDC(NULL);
        // The previous bitmap is kept so it can go back before the clean-up; a bitmap cannot be
        // deleted while a DC holds it.
        HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
        const int nBits = ::GetDeviceCaps(hDC, BITSPIXEL);
        EXPECT_GT(nBits, 8) << wBits << " bits: the display's depth";
        EXPECT_EQ(nBits >= 1 && nBits <= 8, IsLowResolutionDC(hDC)) << wBits << " bits";
        ::SelectObject(hDC, hOld);
        // Asked again with the default bitmap back in place, which must not change the answer
        // either.
        EXPECT_EQ(::GetDeviceCaps(hDC, BITSPIXEL) <= 8, IsLowResolutionDC(hDC));
        ::DeleteDC(hDC);
        ::DeleteObject(hBitmap);
    }
}

TEST(Mnemonics, AnAmpersandGoesUnlessAnotherFollows)
{
    // Every ampersand is judged by the character right after it. In "&&&x" the first two are each
    // followed by another and stay, and the third goes, giving "&&x". Consuming them in pairs
    // would give "&x".
    struct Case
    {
        LPCTSTR in, out;
    } cases[] = {
        {_T("a&&b"), _T("a&b")}, {_T("a&"), _T("a")},     {_T("&&&x"), _T("&&x")},
        {_T("&File"), _T("File")}, {_T("Save &As"), _T("Save As")}, {_T("plain"), _T("plain")},
        {_T(""), _T("")},          {_T("&"), _T("")},
    };
    for (const Case& c : cases)
    {
        CString str(c.in);
        StripMnemonics(str);
        EXPECT_STREQ(c.out, (LPCTSTR)str) << (LPCTSTR)c.in;
        // Checks the stored length too: a string shortened by writing an early terminator would
        // compare equal and still report the old length.
        EXPECT_EQ(lstrlen(c.out), str.GetLength());

        // The in-place version needs a writable buffer, not the literal. The result is never
        // longer than the input, so the input's own size is enough.
        TCHAR buf[32];
        lstrcpy(buf, c.in);
        StripMnemonicsInPlace(buf);
        EXPECT_STREQ(c.out, buf) << (LPCTSTR)c.in;
    }
    // Neither value points to text: LPSTR_TEXTCALLBACK is a marker the common controls use in
    // place of a string. Returning without reading through the pointer is the whole check.
    StripMnemonicsInPlace(NULL);
    StripMnemonicsInPlace(LPSTR_TEXTCALLBACK);

    // The same rule through the class.
    CString str(_T("&&&x"));
    CQKVDrawHelpers::StripMnemonics(str);
    EXPECT_STREQ(_T("&&x"), (LPCTSTR)str);
}

TEST(Layout, DCLayoutIsReadAndWrittenThroughGdi)
{
    Dib dib(4, 4);
    EXPECT_EQ(0u, GetDCLayout(dib.dc));
    EXPECT_FALSE(IsContextRTL(&dib.dc));
    // Set through the CDC version and read through the HDC version, so both must act on the same
    // GDI state instead of a copy of their own.
    SetContextLayout(&dib.dc, LAYOUT_RTL);
    EXPECT_EQ((DWORD)LAYOUT_RTL, GetDCLayout(dib.dc));
    EXPECT_TRUE(IsContextRTL(&dib.dc));
    SetDCLayout(dib.dc, 0);
    EXPECT_FALSE(IsContextRTL(&dib.dc));

    EXPECT_EQ(0u, GetDCLayout(NULL));
    EXPECT_FALSE(IsContextRTL(NULL));
    // Has no result to check; it passes by returning.
    SetContextLayout(NULL, LAYOUT_RTL);
}

namespace
{
// A window that exists as long as its object. The constructor does not check the creation, so
// tests that depend on the handle assert it themselves. Parents are declared before their
// children, which makes the children go first.
struct TestWnd : public CWnd
{
    explicit TestWnd(DWORD dwExStyle = 0, LPCTSTR lpszText = _T(""), DWORD dwStyle = WS_POPUP,
                     HWND hParent = NULL, int x = 100, int y = 50, int cx = 80, int cy = 40)
    {
        CreateEx(dwExStyle | WS_EX_NOACTIVATE, NULL, lpszText, dwStyle, x, y, cx, cy, hParent, NULL);
    }
    ~TestWnd()
    {
        // Some tests destroy the window early, which clears m_hWnd, so the destructor must not do
        // it a second time.
        if (m_hWnd != NULL)
            DestroyWindow();
    }
};

struct FrameLikeWnd : public TestWnd
{
    using TestWnd::TestWnd;
    // Lets a plain popup pass for a frame in the title lookup, without the cost of a real frame
    // window.
    BOOL IsFrameWnd() const override { return TRUE; }
};
} // namespace

TEST(Layout, ArrowKeysAndScreenPointsFollowTheWindowsLayout)
{
    TestWnd ltr(0), rtl(WS_EX_LAYOUTRTL);
    ASSERT_TRUE(::IsWindow(ltr.m_hWnd) && ::IsWindow(rtl.m_hWnd));

    struct Case
    {
        // A null window counts as left to right, so its keys stay as they are. Up is listed for
        // the mirrored window because just the horizontal keys may swap.
        CWnd* pWnd;
        UINT nIn, nOut;
    } cases[] = {
        {&ltr, VK_LEFT, VK_LEFT}, {&ltr, VK_RIGHT, VK_RIGHT}, {&rtl, VK_LEFT, VK_RIGHT},
        {&rtl, VK_RIGHT, VK_LEFT}, {&rtl, VK_UP, VK_UP},       {NULL, VK_LEFT, VK_LEFT},
    };
    for (const Case& c : cases)
    {
        UINT nChar = c.nIn;
        AdjustArrowKeyForLayout(c.pWnd, nChar);
        EXPECT_EQ(c.nOut, nChar);
    }

    CRect rc;
    ::GetWindowRect(ltr.m_hWnd, &rc);
    CPoint pt(rc.left + 10, rc.top + 7);
    ScreenToWindow(&ltr, &pt);
    EXPECT_EQ(CPoint(10, 7), pt);

    ::GetWindowRect(rtl.m_hWnd, &rc);
    pt = CPoint(rc.left + 10, rc.top + 7);
    ScreenToWindow(&rtl, &pt);
    // In a mirrored window x counts from the right edge. With the width of 80 given at creation, a
    // point 10 from the left on the screen becomes 70; y is unaffected.
    EXPECT_EQ(CPoint(rc.Width() - 10, 7), pt);
}

TEST(WindowHelpers, RectanglesAndCursorPositionAreEmptyWithoutAWindow)
{
    TestWnd wnd;
    CRect rcExpected;
    ::GetWindowRect(wnd.m_hWnd, &rcExpected);
    EXPECT_EQ(rcExpected, CQKVWindowRect(&wnd));
    EXPECT_EQ(rcExpected, CQKVWindowRect(wnd.m_hWnd));
    // A popup without border or caption is all client area, so the client size equals the 80 by 40
    // passed at creation.
    EXPECT_EQ(CRect(0, 0, 80, 40), CQKVClientRect(&wnd));

    POINT ptCursor;
    ::GetCursorPos(&ptCursor);
    ::ScreenToClient(wnd.m_hWnd, &ptCursor);
    EXPECT_EQ(CPoint(ptCursor), CQKVClientCursorPos(&wnd));

    // Copied first because DestroyWindow clears m_hWnd. The checks below then cover three ways to
    // have no window: a dead handle, a CWnd without a handle, and a null pointer.
    HWND hWndGone = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_EQ(CRect(0, 0, 0, 0), CQKVWindowRect(hWndGone));
    EXPECT_EQ(CRect(0, 0, 0, 0), CQKVWindowRect(&wnd));
    EXPECT_EQ(CRect(0, 0, 0, 0), CQKVClientRect(&wnd));
    EXPECT_EQ(CRect(0, 0, 0, 0), CQKVWindowRect((const CWnd*)NULL));
    EXPECT_EQ(CRect(0, 0, 0, 0), CQKVClientRect((const CWnd*)NULL));
    EXPECT_EQ(CRect(0, 0, 0, 0), CQKVEmptyRect());
}

TEST(WindowHelpers, RegisterWindowClassUsesDefWindowProcAndTheArrowAndMayRepeat)
{
    EXPECT_TRUE(RegisterWindowClass(NULL, _T("QKVDrawHelpersTestClass"), CS_DBLCLKS));
    // Windows itself refuses to register a name twice in one module; the helper has to report an
    // existing class as success.
    EXPECT_TRUE(RegisterWindowClass(NULL, _T("QKVDrawHelpersTestClass"), CS_DBLCLKS));
    WNDCLASS wc;
    // The class was registered with a null instance, yet it is found under the module's handle, so
    // the helper must have filled that in.
    ASSERT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), _T("QKVDrawHelpersTestClass"), &wc));
    EXPECT_EQ((UINT)CS_DBLCLKS, wc.style);
    EXPECT_EQ(::LoadCursor(NULL, IDC_ARROW), wc.hCursor);
    HWND hWnd = ::CreateWindowEx(0, _T("QKVDrawHelpersTestClass"), _T("x"), WS_POPUP, 0, 0, 5, 5, NULL, NULL,
                                 AfxGetInstanceHandle(), NULL);
    ASSERT_NE((HWND)NULL, hWnd);
    // DefWindowProc answers 0 to a message it does not know, which fits a class that has no
    // procedure of its own.
    EXPECT_EQ(0, ::SendMessage(hWnd, WM_USER + 5, 0, 0));
    ::DestroyWindow(hWnd);
}

TEST(WindowHelpers, WindowTextAndTopLevelTitle)
{
    FrameLikeWnd frame(0, _T("Main Frame"));
    TestWnd child(0, _T("child text"), WS_CHILD, frame.m_hWnd, 0, 0, 10, 10);
    TestWnd plain(0, _T("Plain Top"));
    TestWnd childOfPlain(0, _T(""), WS_CHILD, plain.m_hWnd, 0, 0, 10, 10);
    TestWnd lonePopup(0, _T("Alone"));

    CString str;
    GetWindowTextString(child.m_hWnd, str);
    EXPECT_STREQ(_T("child text"), (LPCTSTR)str);
    // str still holds "child text" from the call above, so a null window must clear it, not leave
    // the old text standing.
    GetWindowTextString(NULL, str);
    EXPECT_TRUE(str.IsEmpty());

    // A frame wins over a window's own text: child has text of its own and still reports the title
    // of the frame above it.
    EXPECT_STREQ(_T("Main Frame"), (LPCTSTR)GetTopLevelWindowTitle(&frame));
    EXPECT_STREQ(_T("Main Frame"), (LPCTSTR)GetTopLevelWindowTitle(&child));
    // No frame above and no text of its own: the top-level window it lives in.
    EXPECT_STREQ(_T("Plain Top"), (LPCTSTR)GetTopLevelWindowTitle(&childOfPlain));
    // Not a frame, no parent frame: its own text stays.
    EXPECT_STREQ(_T("Alone"), (LPCTSTR)GetTopLevelWindowTitle(&lonePopup));
    EXPECT_TRUE(GetTopLevelWindowTitle(NULL).IsEmpty());
}

TEST(WindowHelpers, TopParentOfAWindowThatWasNeverActivatedIsNotActive)
{
    // Never shown nor activated, so neither it nor any popup of it can be in the foreground.
    TestWnd top(0, _T("top"));
    TestWnd child(0, _T(""), WS_CHILD, top.m_hWnd, 0, 0, 5, 5);
    // A precondition, not the subject: if this window were in the foreground, the answers below
    // would rightly be different.
    ASSERT_NE(top.m_hWnd, ::GetForegroundWindow());
    EXPECT_FALSE(IsTopParentActive(child.m_hWnd));
    EXPECT_FALSE(IsTopParentActive(top.m_hWnd));
    EXPECT_FALSE(IsTopParentActive(NULL));
}

TEST(WindowHelpers, PrinterHandlesNeedAnApplication)
{
    ASSERT_EQ(nullptr, AfxGetApp());
    // Non-null placeholders that are never locked or freed here; the return value alone is
    // checked.
    HGLOBAL hDevMode = (HGLOBAL)1, hDevNames = (HGLOBAL)1;
    EXPECT_FALSE(GetDefaultPrinterHandles(hDevMode, hDevNames));
}

TEST(WindowHelpers, PrinterHandlesAreTheApplicationsOwnAndFollowItsChoice)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    // Constructing the object makes it the current application, which is all the helper needs;
    // neither InitInstance nor Run is called.
    CWinApp app(_T("DrawHelpersPrinterTest"));
    HGLOBAL hDevMode = NULL, hDevNames = NULL;
    ASSERT_TRUE(GetDefaultPrinterHandles(hDevMode, hDevNames));
    // The application's handles themselves, so page setup and printing share one printer set-up.
    EXPECT_EQ(app.m_hDevNames, hDevNames);
    EXPECT_EQ(app.m_hDevMode, hDevMode);
    const DEVNAMES* pNames = static_cast<const DEVNAMES*>(::GlobalLock(hDevNames));
    ASSERT_NE(nullptr, pNames);
    // The offsets in DEVNAMES count characters from the start of the structure, not bytes, so the
    // pointer is cast to a wide string before the offset is added.
    EXPECT_STREQ(dm_test::TestPrinterName(), reinterpret_cast<LPCWSTR>(pNames) + pNames->wDeviceOffset);
    ::GlobalUnlock(hDevNames);

    // Another set-up chosen in the application is what the helper hands out from then on.
    PRINTDLG pd;
    ZeroMemory(&pd, sizeof(pd));
    pd.lStructSize = sizeof(pd);
    // Returns the default printer's handles without showing a dialog. Both handle fields must be
    // null on entry for that, which the zeroing above ensures.
    pd.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(::PrintDlg(&pd));
    // TRUE makes the application free its previous handles, so the ones fetched earlier are dead
    // from here on. It takes over those in pd, and the test must not free them.
    app.SelectPrinter(pd.hDevNames, pd.hDevMode, TRUE);
    ASSERT_TRUE(GetDefaultPrinterHandles(hDevMode, hDevNames));
    EXPECT_EQ(pd.hDevNames, hDevNames);
    EXPECT_EQ(pd.hDevMode, hDevMode);
}

TEST(Fonts, FontExistsIgnoresCaseAndTheDefaultFaceFollowsWhatIsInstalled)
{
    LOGFONT lf;
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    CString strGuiFace(lf.lfFaceName);

    EXPECT_FALSE(FontExists(_T("No Such Face 7f3a")));
    // GDI's font enumeration treats an empty face name as a match for every face; FontExists still
    // has to answer no.
    EXPECT_FALSE(FontExists(_T("")));
    BOOL bTahoma = FontExists(_T("Tahoma"));
    // Compares the two answers with each other, so the check holds whether or not Tahoma is
    // installed.
    EXPECT_EQ(bTahoma, FontExists(_T("tAHOMA")));
    BOOL bArial = FontExists(_T("Arial"));

    CString strFace = GetDefaultFontFace(TRUE);
    CString strFaceNoTahoma = GetDefaultFontFace(FALSE);
    // The exact face is checked just for the ANSI, default and symbol character sets, values 0 to
    // 2. Under any other set the test asks merely for a non-empty name.
    if (lf.lfCharSet <= SYMBOL_CHARSET)
    {
        // Arial decides first. Without it the GUI font's face is expected from both calls, even
        // where Tahoma is installed.
        if (!bArial)
        {
            EXPECT_EQ(strGuiFace, strFace);
            EXPECT_EQ(strGuiFace, strFaceNoTahoma);
        }
        else
        {
            EXPECT_STREQ(bTahoma ? _T("Tahoma") : _T("Arial"), (LPCTSTR)strFace);
            EXPECT_STREQ(_T("Arial"), (LPCTSTR)strFaceNoTahoma);
        }
    }
    EXPECT_FALSE(strFace.IsEmpty());

    LOGFONT lfIcon;
    ZeroMemory(&lfIcon, sizeof(lfIcon));
    EXPECT_TRUE(GetIconLogFont(&lfIcon));
    EXPECT_NE(0, lfIcon.lfFaceName[0]);
}

TEST(DrawHelpers, HalftoneRectIsAChequerOfButtonFaceAndHighlight)
{
    CQKVColorManager* pColors = QKVGetColorManager();
    // Two known colours replace the system's, so the expected pixels do not depend on the
    // desktop's colour scheme.
    pColors->SetColor(COLOR_BTNFACE, RGB(10, 20, 30));
    pColors->SetColor(COLOR_BTNHIGHLIGHT, RGB(240, 230, 220));
    Dib dib(12, 12, kBack);
    // A monochrome pattern brush paints in the DC's text and background colours, so a fill may
    // have to change them. These odd values show whether they were put back.
    dib.dc.SetBkColor(RGB(1, 1, 1));
    dib.dc.SetTextColor(RGB(2, 2, 2));
    HGDIOBJ hBrushBefore = ::GetCurrentObject(dib.dc, OBJ_BRUSH);
    CRect rc(2, 2, 10, 10);
    FillHalftoneRect(&dib.dc, &rc);
    // The colour manager is shared, so the overrides go before the first check; a failing ASSERT
    // leaves the test at once and would otherwise pass them on to later tests.
    pColors->SetColor(COLOR_BTNFACE, (COLORREF)-1);
    pColors->SetColor(COLOR_BTNHIGHLIGHT, (COLORREF)-1);

    // Which colour comes first depends on the brush origin, so either order is accepted and the
    // rest of the pattern is measured against these two pixels.
    COLORREF a = dib.Pixel(2, 2), b = dib.Pixel(3, 2);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == RGB(10, 20, 30) && b == RGB(240, 230, 220)) || (b == RGB(10, 20, 30) && a == RGB(240, 230, 220)));
    for (int y = 2; y < 10; y++)
        for (int x = 2; x < 10; x++)
            ASSERT_EQ(((x + y) % 2 == 0) ? a : b, dib.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(kBack, dib.Pixel(1, 5));
    EXPECT_EQ(kBack, dib.Pixel(10, 5));
    EXPECT_EQ(RGB(1, 1, 1), dib.dc.GetBkColor());
    EXPECT_EQ(RGB(2, 2, 2), dib.dc.GetTextColor());
    EXPECT_EQ(hBrushBefore, ::GetCurrentObject(dib.dc, OBJ_BRUSH));
}

// What reaches a printer: a gradient as solid bands (its driver writes a gradient as an image of no bits per
// component), a pattern brush in colours, or not 8 by 8, as an opaque picture of the area (the driver keeps
// one colour pair and whole multiples of 8 rows), a one-colour 8 by 8 pattern as the driver's own pattern.
TEST(DrawHelpers, PrintersGetGradientsAndPatternsTheirDriversCanWrite)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    // CreateBitmap wants each monochrome row padded to a WORD. The low byte comes first in memory,
    // so 0xAA and 0x55 give alternating pixels shifted by one from row to row. The 8 by 2 bitmap
    // reads the first two rows.
    static const WORD arChequer[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // A packed DIB: the pixels must follow the header directly. A 24-bit image needs no colour
    // table, and 8 pixels of 3 bytes make rows of 24, already a multiple of 4.
    struct
    {
        BITMAPINFOHEADER bmih;
        BYTE pixels[8 * 8 * 3];
    } colourPattern = {{sizeof(BITMAPINFOHEADER), 8, 8, 1, 24, BI_RGB}, {}};
    // Sets the first byte of a pixel, which is blue in a DIB, for 0, 9, 18 and so on: one pixel
    // further along in each row, so a blue diagonal on black.
    for (int i = 0; i < 64; i++)
        colourPattern.pixels[i * 3] = i % 9 == 0 ? 255 : 0;
    CBitmap bmpEightByTwo, bmpEightByEight;
    bmpEightByTwo.CreateBitmap(8, 2, 1, 1, arChequer);
    bmpEightByEight.CreateBitmap(8, 8, 1, 1, arChequer);
    // A driver cuts an image to the clip, so the images are counted, not measured.
    const struct
    {
        const char* name;
        std::function<void(CDC*)> draw;
        size_t nImages;
        bool bDriverPattern;
        // The gradient is 100 units wide and must come out as at least 100 fills, one band for
        // each unit. The other cases set no minimum.
        size_t nMinFills;
    } cases[] = {
        {"gradient", [](CDC* pDC) { QKVGetDrawHelpers()->GradientFill(pDC, CRect(10, 10, 110, 30), RGB(255, 0, 0),
                                                                      RGB(0, 0, 255), TRUE); }, 0, false, 100},
        {"colour pattern", [&](CDC* pDC) {
             CBrush brush;
             brush.CreateDIBPatternBrush(&colourPattern, DIB_RGB_COLORS);
             FillRectForDevice(pDC, CRect(10, 10, 50, 30), &brush);
         }, 1, false, 0},
        {"pattern 8 by 2", [&](CDC* pDC) {
             CBrush brush;
             brush.CreatePatternBrush(&bmpEightByTwo);
             FillRectForDevice(pDC, CRect(10, 10, 50, 30), &brush);
         }, 1, false, 0},
        {"colour pattern in a region", [&](CDC* pDC) {
             CBrush brush;
             brush.CreateDIBPatternBrush(&colourPattern, DIB_RGB_COLORS);
             CRgn rgn;
             rgn.CreateEllipticRgn(10, 10, 50, 30);
             FillRgnForDevice(pDC, &rgn, &brush);
         }, 1, false, 0},
        {"one-colour pattern 8 by 8", [&](CDC* pDC) {
             // This case also counts one image, so the driver pattern flag is what tells it from
             // the pictures above.
             CBrush brush;
             brush.CreatePatternBrush(&bmpEightByEight);
             FillRectForDevice(pDC, CRect(10, 10, 50, 30), &brush);
         }, 1, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string strPostScript = dm_test::PrintOnePage([&](HDC hDC) {
            CDC dc;
            dc.Attach(hDC);
            c.draw(&dc);
            // Takes the handle back out of the CDC, whose destructor would otherwise delete a DC
            // that belongs to PrintOnePage.
            dc.Detach();
        });
        ASSERT_FALSE(strPostScript.empty());
        EXPECT_EQ(std::vector<std::string>{}, dm_test::PostScriptFaults(strPostScript));
        EXPECT_EQ(c.nImages, dm_test::PostScriptImages(strPostScript).size());
        EXPECT_EQ(c.bDriverPattern, strPostScript.find("/PatternType 1") != std::string::npos);
        size_t nFills = 0;
        // Moves on by one character, not by the length of the match, because two fills in a row
        // share the newline between them and both have to count.
        for (size_t n = strPostScript.find("\nfill\n"); n != std::string::npos; n = strPostScript.find("\nfill\n", n + 1))
            nFills++;
        EXPECT_GE(nFills, c.nMinFills);
    }
}

TEST(DrawHelpers, TriangleInAColourLeavesTheDCsPenAndBrush)
{
    Dib dib(20, 20, kBack);
    HGDIOBJ hPen = ::GetCurrentObject(dib.dc, OBJ_PEN), hBrush = ::GetCurrentObject(dib.dc, OBJ_BRUSH);
    DrawTriangle(&dib.dc, CPoint(2, 2), CPoint(17, 2), CPoint(2, 17), RGB(0, 0, 200));
    EXPECT_EQ(RGB(0, 0, 200), dib.Pixel(5, 5));
    // A vertex as well as the inside, so the outline must be drawn in the given colour too. The
    // long side runs along x + y = 19, which puts (15, 15) well outside.
    EXPECT_EQ(RGB(0, 0, 200), dib.Pixel(2, 2));
    EXPECT_EQ(kBack, dib.Pixel(15, 15));
    EXPECT_EQ(hPen, ::GetCurrentObject(dib.dc, OBJ_PEN));
    EXPECT_EQ(hBrush, ::GetCurrentObject(dib.dc, OBJ_BRUSH));
}

TEST(BitmapHandle, IconMakesTheTopLeftColourTransparent)
{
    EXPECT_EQ((COLORREF)-1, CQKVBitmapHandle(NULL).GetTopLeftPixel());
    EXPECT_EQ(NULL, CQKVBitmapHandle(NULL).CreateIcon());
    // A valid GDI handle of the wrong type, which must be turned down in the same way as a null
    // one.
    HBRUSH hBrush = ::CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ((COLORREF)-1, CQKVBitmapHandle((HBITMAP)hBrush).GetTopLeftPixel());
    EXPECT_EQ(NULL, CQKVBitmapHandle((HBITMAP)hBrush).CreateIcon());
    ::DeleteObject(hBrush);

    CBitmap bitmap;
    {
        // The DC just lends its colour format to the new bitmap and can go at once; the bitmap
        // does not depend on it.
        Dib screen(1, 1);
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen.dc, 16, 16));
    }
    {
        // The block matters: the bitmap must leave this DC before the handle class can select it
        // into one of its own to read the pixels.
        CQKVCompatibleDC dc(NULL, &bitmap);
        dc.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 255));
        dc.FillSolidRect(4, 4, 8, 8, RGB(0, 128, 0));
    }
    CQKVBitmapHandle handle((HBITMAP)bitmap.m_hObject);
    EXPECT_EQ(RGB(255, 0, 255), handle.GetTopLeftPixel());
    HICON hIcon = handle.CreateIcon();
    ASSERT_NE((HICON)NULL, hIcon);

    // Drawn on two backgrounds, the icon shows each background where the magenta was.
    for (COLORREF clrBack : {RGB(255, 255, 255), RGB(0, 0, 0)})
    {
        // One background would not be enough: an icon with opaque white around the square would
        // look right on white and fail on black.
        Dib dib(16, 16, clrBack);
        ::DrawIconEx(dib.dc, 0, 0, hIcon, 16, 16, 0, NULL, DI_NORMAL);
        EXPECT_EQ(clrBack, dib.Pixel(1, 1));
        EXPECT_EQ(clrBack, dib.Pixel(14, 2));
        EXPECT_EQ(RGB(0, 128, 0), dib.Pixel(8, 8));
    }
    ::DestroyIcon(hIcon);
}

namespace
{
// Supplies the DC from outside, so DrawTrackerRect can be tested on a bitmap without starting a
// drag.
class CTestSplitterTracker : public CQKVSplitterTracker
{
public:
    using CQKVSplitterTracker::CQKVSplitterTracker;
    void SetDC(CDC* pDC) { m_pDC = pDC; }
};
} // namespace

TEST(SplitterTracker, TrackerRectDrawnTwiceErasesInBothModes)
{
    for (BOOL bSolid : {TRUE, FALSE})
    {
        Dib dib(10, 10, RGB(30, 60, 90));
        CTestSplitterTracker tracker(bSolid);
        tracker.SetDC(&dib.dc);
        tracker.DrawTrackerRect(CRect(2, 2, 8, 8));
        // Counts changed pixels in the 6 by 6 rectangle: inverting all of them gives 36, a
        // chequered inversion half of that, 18.
        int nChanged = 0;
        for (int y = 2; y < 8; y++)
            for (int x = 2; x < 8; x++)
                nChanged += dib.Pixel(x, y) != RGB(30, 60, 90);
        EXPECT_EQ(bSolid ? 36 : 18, nChanged) << "solid inverts all, halftone every other pixel";
        EXPECT_EQ(RGB(30, 60, 90), dib.Pixel(1, 1));
        // Inverting twice gives the original back, which is how a drag removes the old bar. The
        // whole bitmap is compared, so traces outside the rectangle would show as well.
        tracker.DrawTrackerRect(CRect(2, 2, 8, 8));
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++)
                ASSERT_EQ(RGB(30, 60, 90), dib.Pixel(x, y));
        // The DC belongs to dib, so the tracker gives it up before it is destroyed.
        tracker.SetDC(NULL);
    }
}

TEST(SplitterTracker, EscapeCancelsAndButtonReleaseAcceptsTheClampedPosition)
{
    TestWnd wnd(0, _T("track"), WS_POPUP, NULL, 0, 0, 200, 100);
    // The window's client origin on the screen. The second drag adds it to its rectangles because
    // those are in screen coordinates, while the posted mouse messages carry client coordinates.
    CPoint ptOrigin(0, 0);
    ::ClientToScreen(wnd.m_hWnd, &ptOrigin);

    {
        // The messages are posted before Track is called, because Track runs its own message loop
        // and does not return until one of them ends the drag.
        CQKVSplitterTracker tracker(TRUE);
        CRect rcTracker(50, 0, 54, 100);
        ::PostMessage(wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(70, 10));
        ::PostMessage(wnd.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_FALSE(tracker.Track(&wnd, CRect(0, 0, 150, 100), rcTracker, CPoint(50, 10), TRUE));
        // The capture must be released after a cancelled drag too, or the window would keep
        // receiving all mouse input.
        EXPECT_EQ(::GetCapture(), (HWND)NULL);
    }
    {
        // The drag starts 2 pixels inside the bar; the mouse goes to 300, beyond the available right edge.
        CQKVSplitterTracker tracker(FALSE);
        tracker.SetBoundRect(CRect(0, 0, 150, 100));
        CRect rcTracker(ptOrigin.x + 50, ptOrigin.y, ptOrigin.x + 54, ptOrigin.y + 100);
        CRect rcAvail(ptOrigin.x + 10, ptOrigin.y, ptOrigin.x + 150, ptOrigin.y + 100);
        ::PostMessage(wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(82, 40));
        ::PostMessage(wnd.m_hWnd, WM_KEYDOWN, VK_SPACE, 0);   // other keys do not end the drag
        ::PostMessage(wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(300, 40));
        ::PostMessage(wnd.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 40));
        EXPECT_TRUE(tracker.Track(&wnd, rcAvail, rcTracker, CPoint(ptOrigin.x + 52, ptOrigin.y + 10), TRUE));
        // The bar was grabbed at 52, 2 inside its left edge at 50, so the mouse at 300 asks for
        // 298. The left edge is held at the available right edge, 150, and the width of 4 is kept,
        // so the bar ends at 154. Track writes this back into rcTracker.
        EXPECT_EQ(CRect(ptOrigin.x + 150, ptOrigin.y, ptOrigin.x + 154, ptOrigin.y + 100), rcTracker);
        EXPECT_EQ(::GetCapture(), (HWND)NULL);
    }
}
