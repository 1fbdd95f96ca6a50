// The Whidbey and Visual Studio 2008 looks: neutral scheme colours without orange highlights, the Aero
// colour set, rounded menu selections, the framed menu-bar item and the measures of popups.
#include <gtest/gtest.h>

#include "common/QKVColorManager.h"
#include "common/QKVShadowManager.h"
#include "commandbars/themes/QKVWhidbeyTheme.h"
#include "commandbars/commandbars_test_support.h"

namespace
{
// Renders command bar themes into small in-memory bitmaps and compares chosen pixels, palette
// entries and measures with fixed expectations. Each test first forces a system scheme on the
// shared colour manager, then builds a theme and refreshes its metrics, so the colours are
// computed under that scheme. Themes, bars and popups are reference counted and released by hand
// at the end of each case. Bitmaps start out filled with the colour below, so a pixel still
// holding it was left unpainted.
const COLORREF kBack = RGB(1, 2, 3);

// The colour manager reports a scheme for the test's duration.
struct ForcedScheme
{
    // The colour manager is shared, so the setting outlives the test unless undone. The destructor
    // goes back to the detected scheme rather than to whatever was set before, so nested instances
    // would not restore the outer one.
    explicit ForcedScheme(int nScheme) { QKVGetColorManager()->SetCurrentSystemTheme(nScheme); }
    ~ForcedScheme() { QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeDetected); }
};

// The caller owns the returned theme and must end with InternalRelease. Declare any ForcedScheme
// before calling this, because RefreshMetrics runs here.
template <class TTheme>
TTheme* Make()
{
    TTheme* pTheme = new TTheme();
    pTheme->RefreshMetrics();
    return pTheme;
}

// Compares channel by channel, with n inclusive: 237 against 243 passes at the default of 6, 237
// against 244 fails. The channels are bytes promoted to int, so the differences may go negative
// before abs.
bool Near(COLORREF a, COLORREF b, int n = 6)
{
    return abs(GetRValue(a) - GetRValue(b)) <= n && abs(GetGValue(a) - GetGValue(b)) <= n &&
           abs(GetBValue(a) - GetBValue(b)) <= n;
}
} // namespace

TEST(WhidbeyTheme, NeutralSchemeGradientsAndFlatHighlights)
{
    struct Case
    {
        int nScheme;
        // A clr30 of (COLORREF)-1 means no expectation for that scheme. It cannot clash with a
        // real entry, since RGB leaves the top byte zero.
        COLORREF clrToolBarLight, clrBarShadow, clr30;
    } cases[] = {
        {qkvWinThemeLunaBlue, RGB(250, 249, 245), RGB(163, 163, 124), (COLORREF)-1},
        {qkvWinThemeLunaOlive, RGB(250, 249, 245), RGB(163, 163, 124), (COLORREF)-1},
        {qkvWinThemeLunaSilver, RGB(243, 244, 250), RGB(124, 124, 148), RGB(219, 218, 228)},
    };
    for (const Case& c : cases)
    {
        ForcedScheme scheme(c.nScheme);
        CQKVWhidbeyTheme* pTheme = Make<CQKVWhidbeyTheme>();
        SCOPED_TRACE(::testing::Message() << "scheme " << c.nScheme);
        EXPECT_EQ(4, pTheme->GetCurrentTheme());
        EXPECT_EQ(0, pTheme->GetCurrentSystemTheme()) << "the Office 2003 scheme tables never apply";
        EXPECT_FALSE(pTheme->IsLunaColors());
        EXPECT_EQ(c.clrToolBarLight, pTheme->m_grcToolBar.clrLight.GetColor());
        EXPECT_EQ(c.clrBarShadow, pTheme->m_clrCommandBarShadow.GetColor());
        if (c.clr30 != (COLORREF)-1)
        {
            EXPECT_EQ(c.clr30, pTheme->GetColor(30));
        }
        EXPECT_EQ(pTheme->m_grcToolBar.clrDark.GetColor(), pTheme->m_grcMenuGripper.clrDark.GetColor());
        // A hot button is the flat Office rectangle.
        wndtest::Dib dib(20, 20, kBack);
        pTheme->DrawRectangle(&dib.dc, CRect(0, 0, 20, 20), TRUE, FALSE, TRUE, FALSE, FALSE, qkvBarTypeNormal, qkvBarTop);
        ::GdiFlush();
        // Equal colours near the top and bottom show a fill without a gradient; column 0 samples
        // the border instead.
        EXPECT_EQ(pTheme->GetColor(31), dib.Pixel(10, 2));
        EXPECT_EQ(pTheme->GetColor(31), dib.Pixel(10, 17));
        EXPECT_EQ(pTheme->GetColor(32), dib.Pixel(0, 10));
        // Separators have no light line.
        CQKVToolBar* pBar = new CQKVToolBar();
        pBar->SetBarPosition(qkvBarTop);
        CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, 1);
        // The separator is expected left of the control: with the left edge at 20, the line falls
        // at x = 16, and x = 17 must keep the background.
        pControl->SetRect(CRect(20, 2, 42, 24));
        pControl->SetRowRect(CRect(0, 0, 100, 26));
        wndtest::Dib dibSep(60, 30, kBack);
        pTheme->DrawCommandBarSeparator(&dibSep.dc, pBar, pControl, TRUE);
        ::GdiFlush();
        EXPECT_EQ(pTheme->GetColor(39), dibSep.Pixel(16, 10));
        EXPECT_EQ(kBack, dibSep.Pixel(17, 10));
        pBar->InternalRelease();
        pTheme->InternalRelease();
    }
}

TEST(VisualStudio2008Theme, AeroColoursAndGradientHighlightsOnAeroOnly)
{
    {
        // The enclosing block ends this scheme's lifetime before the next one is forced.
        ForcedScheme scheme(qkvWinThemeAero);
        CQKVVisualStudio2008Theme* pTheme = Make<CQKVVisualStudio2008Theme>();
        EXPECT_EQ(7, pTheme->GetCurrentTheme());
        EXPECT_EQ(10, pTheme->m_nPopupBarTextPadding);
        EXPECT_EQ(1, pTheme->GetShadowManager()->GetShadowOptions());
        EXPECT_EQ(RGB(41, 153, 255), pTheme->GetColor(32));
        EXPECT_EQ(RGB(233, 236, 250), pTheme->GetColor(30));
        EXPECT_EQ(RGB(150, 217, 249), pTheme->m_clrPopupSelectionBorder.GetColor());
        wndtest::Dib dib(20, 40, kBack);
        pTheme->DrawRectangle(&dib.dc, CRect(0, 0, 20, 40), TRUE, FALSE, TRUE, FALSE, FALSE, qkvBarTypeNormal, qkvBarTop);
        ::GdiFlush();
        // Rows 1 and 38 are the outermost ones inside a one-pixel border on a 40-pixel height.
        // They lie close to the gradient's ends, hence the tolerance, while the solid border is
        // matched exactly.
        EXPECT_TRUE(Near(RGB(237, 248, 253), dib.Pixel(10, 1)));
        EXPECT_TRUE(Near(RGB(129, 192, 224), dib.Pixel(10, 38)));
        EXPECT_EQ(RGB(41, 153, 255), dib.Pixel(0, 20));
        pTheme->InternalRelease();
    }
    {
        ForcedScheme scheme(qkvWinThemeRoyale);
        CQKVVisualStudio2008Theme* pTheme = Make<CQKVVisualStudio2008Theme>();
        EXPECT_EQ(RGB(152, 181, 226), pTheme->m_clrPopupSelectionBorder.GetColor()) << "Royale as blue";
        EXPECT_EQ(RGB(241, 241, 241), pTheme->m_grcMenuGripper.clrLight.GetColor());
        wndtest::Dib dib(20, 40, kBack);
        pTheme->DrawRectangle(&dib.dc, CRect(0, 0, 20, 40), TRUE, FALSE, TRUE, FALSE, FALSE, qkvBarTypeNormal, qkvBarTop);
        ::GdiFlush();
        EXPECT_EQ(pTheme->GetColor(31), dib.Pixel(10, 1)) << "flat elsewhere";
        pTheme->InternalRelease();
    }
}

TEST(VisualStudio2008Theme, RoundedMenuSelectionFramedMenuBarItemAndPopupMeasures)
{
    ForcedScheme scheme(qkvWinThemeLunaBlue);
    CQKVVisualStudio2008Theme* pTheme = Make<CQKVVisualStudio2008Theme>();
    const COLORREF clrBorder = RGB(152, 181, 226);
    // Both states must give the same frame and fill, so a disabled item is still visibly selected.
    for (BOOL bEnabled : {TRUE, FALSE})
    {
        SCOPED_TRACE(bEnabled ? "enabled" : "disabled");
        wndtest::Dib dib(40, 20, kBack);
        pTheme->DrawRectangle(&dib.dc, CRect(0, 0, 40, 20), TRUE, FALSE, bEnabled, FALSE, FALSE, qkvBarTypePopup,
                              qkvBarPopup);
        ::GdiFlush();
        EXPECT_EQ(kBack, dib.Pixel(0, 0)) << "a rounded corner";
        // The corner is cut diagonally: (0, 0) stays unpainted and the border passes through (1,
        // 1). CRect excludes its right and bottom edges, so in a 40 by 20 bitmap the opposite
        // counterpart is (38, 18).
        EXPECT_EQ(clrBorder, dib.Pixel(1, 1));
        EXPECT_EQ(clrBorder, dib.Pixel(20, 0));
        EXPECT_EQ(clrBorder, dib.Pixel(39, 10));
        EXPECT_EQ(clrBorder, dib.Pixel(38, 18));
        // The pixel beside the corner is a blend, so it is only required to differ from both the
        // background and the border.
        COLORREF clrFade = dib.Pixel(1, 0);
        EXPECT_NE(kBack, clrFade);
        EXPECT_NE(clrBorder, clrFade);
        EXPECT_TRUE(Near(RGB(239, 243, 250), dib.Pixel(20, 1)));
    }
    EXPECT_EQ(RGB(0, 0, 0), pTheme->GetRectangleTextColor(TRUE, FALSE, TRUE, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup));
    {
        // The hot menu-bar item: a light edge, a frame with softened corners and the hot face.
        wndtest::Dib dib(40, 20, kBack);
        pTheme->DrawRectangle(&dib.dc, CRect(0, 0, 40, 20), TRUE, FALSE, TRUE, FALSE, FALSE, qkvBarTypeMenuBar,
                              qkvBarTop);
        ::GdiFlush();
        EXPECT_EQ(kBack, dib.Pixel(0, 0));
        EXPECT_EQ(pTheme->GetColor(COLOR_WINDOW), dib.Pixel(20, 0));
        // The light edge takes row 0, which pushes the frame in to row 1. Its corner at (1, 1) is
        // softened, so only a difference from the frame colour is checked.
        EXPECT_EQ(pTheme->GetColor(32), dib.Pixel(20, 1));
        EXPECT_NE(pTheme->GetColor(32), dib.Pixel(1, 1));
        EXPECT_EQ(pTheme->GetColor(31), dib.Pixel(20, 10));
    }
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    // The CRect carries four border widths, not a position: 4 at left and right, 3 at top and
    // bottom.
    EXPECT_EQ(CRect(4, 3, 4, 3), pTheme->GetCommandBarBorders(pPopup));
    CQKVControl* pItem = pPopup->GetControls()->Add(qkvControlTypeButton, 1);
    CRect rc(10, 10, 50, 30);
    pTheme->AdjustExcludeRect(rc, pItem, FALSE);
    // The rectangle is adjusted in place, growing one pixel on each side horizontally, 10 to 9 and
    // 50 to 51, with top and bottom unchanged.
    EXPECT_EQ(CRect(9, 10, 51, 30), rc);
    pPopup->InternalRelease();
    pTheme->InternalRelease();
}
