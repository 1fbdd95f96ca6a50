// The Office XP and Office 2003 looks: highlight and text-colour tables, scheme colours, icons, marks,
// measures, bars and popups in a site window, and golden pictures of a menu bar, a tool bar and a popup in
// the default, Office XP and Office 2003 themes.
#include <gtest/gtest.h>

#include "common/QKVColorManager.h"
#include "common/QKVImageManager.h"
#include "common/QKVShadowManager.h"
#include "commandbars/themes/QKVDefaultTheme.h"
#include "commandbars/bars/QKVDialogBar.h"
#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/themes/QKVOffice2003Theme.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"
#include "golden_image.h"

using cbtest::CTestSite;

namespace
{
// Keeps one theme alive for a test's scope. The member initialiser creates the theme before the
// constructor body runs, and the destructor gives back the reference that new supplied. Keep it a
// plain local: a copy would share the pointer and release it twice.
template <class TTheme>
struct ThemeHolder
{
    TTheme* pTheme = new TTheme();
    explicit ThemeHolder(int nScheme = -1)
    {
        // Zero is a scheme number that tests pass on purpose, so only a negative value leaves the
        // scheme as the theme chose it. The scheme is set before RefreshMetrics because the
        // refresh works out the colours from it.
        if (nScheme >= 0)
            pTheme->SetCurrentSystemTheme(nScheme);
        pTheme->RefreshMetrics();
    }
    ~ThemeHolder() { pTheme->InternalRelease(); }
    TTheme* operator->() const { return pTheme; }
    // Takes the theme's own numbers, such as 30 or 43, as well as system indexes such as
    // COLOR_WINDOW, so the expectation tables can mix the two.
    COLORREF C(int nIndex) const { return pTheme->GetColor(nIndex); }
};

// The fill for test pictures. A pixel that still equals it exactly was not painted, which is how
// the tests prove that something is absent.
const COLORREF kBack = RGB(1, 2, 3);

// Compares each channel on its own, so the differences don't add up. With the default tolerance
// 196 matches 199 but not 200. The BYTE channel values are promoted to int before the subtraction,
// so a negative difference doesn't wrap.
bool Near(COLORREF a, COLORREF b, int nTolerance = 3)
{
    return abs(GetRValue(a) - GetRValue(b)) <= nTolerance && abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

// A 16 x 16 icon without alpha: a black square on the key colour.
CQKVImageManagerIcon* MakeSquareIcon(CQKVImageManager* pImages, UINT nId)
{
    CBitmap bmp;
    wndtest::Dib dib(16, 16, RGB(255, 0, 255));
    // The square covers pixels 4 to 11 both ways, which leaves a border of four key-coloured
    // pixels. The icon tests count on these edges: 11 is the last painted pixel and 12 is the
    // first one outside.
    dib.dc.FillSolidRect(4, 4, 8, 8, RGB(0, 0, 0));
    CWindowDC dcScreen(NULL);
    bmp.CreateCompatibleBitmap(&dcScreen, 16, 16);
    CDC dcMem;
    dcMem.CreateCompatibleDC(NULL);
    // The bitmap is selected only for the copy and taken out again before its handle is passed on,
    // because GDI lets a bitmap be selected into just one device context at a time.
    CBitmap* pOld = dcMem.SelectObject(&bmp);
    dcMem.BitBlt(0, 0, 16, 16, &dib.dc, 0, 0, SRCCOPY);
    dcMem.SelectObject(pOld);
    if (!pImages->SetIconsFromBitmap(bmp, &nId, 1, 16, 16, qkvImageNormal, FALSE))
        return NULL;
    // The icon is looked up in the manager and not handed over: callers release the manager, not
    // the icon.
    return pImages->GetImage(nId, 16);
}
} // namespace

// Draws each state into a fresh picture and compares frame and fill with the theme's own colours.
// Where several states hold at once, the row shows which one wins: checked and hot gives 50 around
// 33, not the 37 around 36 of checked alone or the 32 around 31 of hot alone.
TEST(OfficeTheme, HighlightTableFirstMatchingRowWins)
{
    ThemeHolder<CQKVOfficeTheme> theme;
    struct Case
    {
        // The states are numbers, not flags: nSelected 1 is the mouse and 2 the keyboard, nPressed
        // 2 is a press through the keyboard, and nChecked 2 is indeterminate. Turning them into
        // booleans would merge rows that expect different colours.
        int nSelected, nPressed, nEnabled, nChecked, nPopuped, nPosition;
        int nBorder, nFill;   // -1: nothing there
    } cases[] = {
        {2, 0, 0, 0, 0, qkvBarTop, 32, 31},      // disabled, keyboard-selected
        {3, 0, 0, 1, 0, qkvBarTop, 32, 33},      // ... and checked
        {2, 0, 0, 0, 0, qkvBarPopup, 32, 41},    // ... on a bar at the popup position
        {1, 0, 0, 0, 0, qkvBarTop, -1, -1},      // disabled, hot by the mouse: nothing
        {0, 0, 0, 1, 0, qkvBarTop, 58, 36},      // disabled and checked
        {0, 0, 0, 1, 0, qkvBarPopup, 58, -1},    // ... at the popup position: a frame only
        {0, 0, 1, 0, 1, qkvBarTop, 43, 30},      // popup open: bar face in the popup border
        {0, 2, 1, 0, 0, qkvBarTop, 50, 33},      // pressed through the keyboard
        {0, 0, 1, 1, 0, qkvBarTop, 37, 36},      // checked
        {0, 0, 1, 2, 0, qkvBarTop, 37, 51},      // indeterminate
        {1, 0, 1, 1, 0, qkvBarTop, 50, 33},      // checked and hot
        {1, 1, 1, 0, 0, qkvBarTop, 50, 33},      // pushed
        {0, 1, 1, 0, 0, qkvBarTop, 32, 31},      // pressed, mouse outside
        {1, 0, 1, 0, 0, qkvBarTop, 32, 31},      // hot
        {0, 0, 1, 0, 0, qkvBarTop, -1, -1},      // plain
    };
    // The loop variable must stay a reference: the case number in the trace is its address minus
    // the start of the array, which would be meaningless for a copy.
    for (const Case& c : cases)
    {
        // A colour the table never uses, so a missing fill shows.
        wndtest::Dib dib(20, 20, kBack);
        // GDI may batch drawing calls, so each drawing is followed by GdiFlush before pixels are
        // read straight from the bitmap's memory. Without it a test could read the picture as it
        // was before the call.
        theme->DrawRectangle(&dib.dc, CRect(0, 0, 20, 20), c.nSelected, c.nPressed, c.nEnabled, c.nChecked,
                             c.nPopuped, qkvBarTypeNormal, c.nPosition);
        ::GdiFlush();
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // Pixel (0, 10) lies on the left edge and (19, 19) is the bottom right corner, so together
        // they show a frame that reaches the far sides of a 20 x 20 rectangle. Pixel (10, 10) is
        // well inside and shows the fill.
        EXPECT_EQ(c.nBorder < 0 ? kBack : theme.C(c.nBorder), dib.Pixel(0, 10));
        EXPECT_EQ(c.nBorder < 0 ? kBack : theme.C(c.nBorder), dib.Pixel(19, 19));
        EXPECT_EQ(c.nFill < 0 ? kBack : theme.C(c.nFill), dib.Pixel(10, 10));
    }
}

// Runs one table over five themes. The expected value is a colour number looked up in the theme
// under test, so the rule is shared while the actual colours may differ from theme to theme.
TEST(OfficeTheme, TextColoursOfTheOfficeAndOffice2003Themes)
{
    struct Case
    {
        int nSelected, nPressed, nEnabled, nChecked, nPopuped, nType, nPosition;
        int nColor;
    } cases[] = {
        {0, 0, 0, 0, 0, qkvBarTypePopup, qkvBarPopup, 35}, {1, 0, 1, 0, 0, qkvBarTypePopup, qkvBarPopup, 45},
        {0, 0, 1, 0, 0, qkvBarTypePopup, qkvBarPopup, 44}, {1, 1, 0, 0, 0, qkvBarTypeNormal, qkvBarTop, 60},
        {1, 0, 1, 0, 1, qkvBarTypeNormal, qkvBarTop, 46},  {0, 0, 1, 1, 0, qkvBarTypeNormal, qkvBarTop, 45},
        {0, 2, 1, 0, 0, qkvBarTypeNormal, qkvBarTop, 47},  {1, 1, 1, 0, 0, qkvBarTypeNormal, qkvBarTop, 47},
        {1, 0, 1, 1, 0, qkvBarTypeNormal, qkvBarTop, 47},  {1, 0, 1, 0, 0, qkvBarTypeNormal, qkvBarTop, 45},
        {0, 1, 1, 0, 0, qkvBarTypeMenuBar, qkvBarTop, 45}, {0, 0, 1, 0, 0, qkvBarTypeNormal, qkvBarTop, 46},
        {0, 0, 1, 0, 0, qkvBarTypeNormal, qkvBarPopup, 44},
    };
    ThemeHolder<CQKVOfficeTheme> office;
    // The 2003 look keeps these rules in every scheme, with its own colours.
    ThemeHolder<CQKVOffice2003Theme> blue(qkvWinThemeLunaBlue), olive(qkvWinThemeLunaOlive),
        silver(qkvWinThemeLunaSilver), classic(qkvWinThemeClassic);
    // These pointers are borrowed from the holders above, which keep the themes alive until the
    // test ends. Nothing here may release them.
    CQKVPaintManager* themes[] = {office.pTheme, blue.pTheme, olive.pTheme, silver.pTheme, classic.pTheme};
    for (CQKVPaintManager* pTheme : themes)
        for (const Case& c : cases)
            EXPECT_EQ(pTheme->GetColor(c.nColor),
                      pTheme->GetRectangleTextColor(c.nSelected, c.nPressed, c.nEnabled, c.nChecked, c.nPopuped,
                                                    c.nType, c.nPosition))
                << "theme " << pTheme->GetCurrentSystemTheme() << ", case " << (&c - cases);
    // This one is compared with a literal. The table sets one lookup of a theme against another
    // lookup of the same theme, so it can't tell whether the colour itself is right.
    EXPECT_EQ(RGB(141, 141, 141), blue->GetRectangleTextColor(0, 0, 0, 0, 0, qkvBarTypeNormal, qkvBarTop))
        << "disabled text under a scheme";
}

// Pins the colours of the 2003 look to literals for each scheme, then checks the two other
// sources: system colours when no scheme applies, and a value set by hand. Blue, Royale and Aero
// expect the same row; olive and silver have their own.
TEST(OfficeTheme, Office2003ColoursFollowTheScheme)
{
    struct Case
    {
        int nScheme;
        COLORREF clr30, clrToolBarLight, clrBarShadow;
        float fToolBarFactor;
    } cases[] = {
        {qkvWinThemeLunaBlue, RGB(196, 219, 249), RGB(221, 236, 254), RGB(59, 97, 156), 0.75f},
        {qkvWinThemeRoyale, RGB(196, 219, 249), RGB(221, 236, 254), RGB(59, 97, 156), 0.75f},
        {qkvWinThemeAero, RGB(196, 219, 249), RGB(221, 236, 254), RGB(59, 97, 156), 0.75f},
        {qkvWinThemeLunaOlive, RGB(209, 222, 173), RGB(244, 247, 222), RGB(96, 128, 88), 0.3f},
        {qkvWinThemeLunaSilver, RGB(219, 218, 228), RGB(249, 249, 255), RGB(124, 124, 148), 0.75f},
    };
    for (const Case& c : cases)
    {
        ThemeHolder<CQKVOffice2003Theme> theme(c.nScheme);
        SCOPED_TRACE(::testing::Message() << "scheme " << c.nScheme);
        EXPECT_TRUE(theme->IsLunaColors());
        EXPECT_EQ(c.clr30, theme.C(30));
        EXPECT_EQ(c.clrToolBarLight, theme->m_grcToolBar.clrLight.GetColor());
        EXPECT_FLOAT_EQ(c.fToolBarFactor, theme->m_grcToolBar.fGradientFactor);
        EXPECT_EQ(c.clrBarShadow, theme->m_clrCommandBarShadow.GetColor());
        EXPECT_EQ(RGB(141, 141, 141), theme.C(58));
        EXPECT_EQ(theme->m_clrFloatingGripper.GetColor(), theme.C(61));
        EXPECT_EQ(theme->m_grcToolBar.clrDark.GetColor(), theme->m_grcMenuGripper.clrDark.GetColor())
            << "the icon column copies the tool-bar gradient";
    }

    // Without a scheme the colours come from the system colours.
    ThemeHolder<CQKVOffice2003Theme> classic(qkvWinThemeClassic);
    EXPECT_FALSE(classic->IsLunaColors());
    EXPECT_EQ(QKVGetColorManager()->GetColor(30), classic.C(30));
    // The expected blend is computed from the theme's current face and window colours, so the
    // check holds whatever system colours the machine uses.
    EXPECT_EQ(CQKVColorManager::BlendColors(classic.C(COLOR_3DFACE), classic.C(COLOR_WINDOW), 205),
              classic->m_grcToolBar.clrLight.GetColor());
    EXPECT_EQ(classic.C(30), classic->m_clrCommandBarShadow.GetColor());
    EXPECT_EQ(QKVGetColorManager()->grcGradient2.clrDark.GetColor(), classic.C(55));

    // A custom value survives the scheme's refresh.
    ThemeHolder<CQKVOffice2003Theme> custom(qkvWinThemeLunaBlue);
    custom->GetColorEntry(30).SetCustomValue(RGB(7, 8, 9));
    // The refresh is the point of this check: it works out the scheme's colours again, and entry
    // 30 must come out as 7, 8, 9 and not as the blue scheme's 196, 219, 249.
    custom->RefreshMetrics();
    EXPECT_EQ(RGB(7, 8, 9), custom.C(30));
}

// Checks both ways the 2003 look paints a highlight. Gradients are sampled at their two ends and
// flat fills in the middle, and the frame is checked apart because its colour number doesn't
// follow from the fill.
TEST(OfficeTheme, Office2003HighlightsAreGradientsUnderASchemeAndFlatWithout)
{
    ThemeHolder<CQKVOffice2003Theme> blue(qkvWinThemeLunaBlue), classic(qkvWinThemeClassic);
    struct Case
    {
        int nSelected, nPressed, nEnabled, nChecked, nPosition;
        COLORREF clrTop, clrBottom;   // the face's first and last rows, inside the frame
        int nFrame;
    } cases[] = {
        {1, 0, 1, 0, qkvBarTop, RGB(255, 242, 200), RGB(255, 212, 151), 32},    // hot
        {1, 1, 1, 0, qkvBarTop, RGB(254, 142, 75), RGB(255, 207, 139), 50},     // pushed
        {0, 0, 1, 1, qkvBarTop, RGB(255, 213, 140), RGB(255, 173, 85), 37},     // checked
        {0, 0, 1, 2, qkvBarTop, RGB(216, 231, 252), RGB(216, 231, 252), 50},    // indeterminate: colour 51
        {2, 0, 0, 1, qkvBarTop, RGB(254, 142, 75), RGB(255, 207, 139), 50},     // disabled, keyboard, checked
        {2, 0, 0, 0, qkvBarTop, RGB(255, 242, 200), RGB(255, 212, 151), 50},    // disabled, keyboard
    };
    for (const Case& c : cases)
    {
        // In a picture 40 pixels high the frame takes rows 0 and 39, so rows 1 and 38 are the
        // first and last of the face. The tolerance of 6 leaves room for the small steps of a
        // gradient near its ends.
        wndtest::Dib dib(20, 40, kBack);
        blue->DrawRectangle(&dib.dc, CRect(0, 0, 20, 40), c.nSelected, c.nPressed, c.nEnabled, c.nChecked, FALSE,
                            qkvBarTypeNormal, c.nPosition);
        ::GdiFlush();
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(blue.C(c.nFrame), dib.Pixel(0, 20));
        EXPECT_TRUE(Near(c.clrTop, dib.Pixel(10, 1), 6)) << std::hex << dib.Pixel(10, 1);
        EXPECT_TRUE(Near(c.clrBottom, dib.Pixel(10, 38), 6)) << std::hex << dib.Pixel(10, 38);
    }
    {
        // Left and right bars run the gradient across.
        wndtest::Dib dib(40, 20, kBack);
        // The rectangle is turned to 40 x 20, so the ends of the gradient are now columns 1 and
        // 38. The colours are those of the hot row above; only the direction changes with the bar
        // position.
        blue->DrawRectangle(&dib.dc, CRect(0, 0, 40, 20), 1, 0, 1, 0, FALSE, qkvBarTypeNormal, qkvBarLeft);
        ::GdiFlush();
        EXPECT_TRUE(Near(RGB(255, 242, 200), dib.Pixel(1, 10), 6));
        EXPECT_TRUE(Near(RGB(255, 212, 151), dib.Pixel(38, 10), 6));
    }
    {
        // Without a scheme, and on popup bars, the flat Office rectangles.
        wndtest::Dib dib(20, 20, kBack);
        classic->DrawRectangle(&dib.dc, CRect(0, 0, 20, 20), 1, 0, 1, 0, FALSE, qkvBarTypeNormal, qkvBarTop);
        ::GdiFlush();
        EXPECT_EQ(classic.C(31), dib.Pixel(10, 10));
        EXPECT_EQ(classic.C(32), dib.Pixel(0, 10));
        wndtest::Dib dibPopup(20, 20, kBack);
        blue->DrawRectangle(&dibPopup.dc, CRect(0, 0, 20, 20), 1, 0, 1, 0, FALSE, qkvBarTypePopup, qkvBarPopup);
        ::GdiFlush();
        EXPECT_EQ(blue.C(31), dibPopup.Pixel(10, 10));
    }
    {
        // An open popup's button: the open-popup gradient in the popup border colour, in every scheme.
        wndtest::Dib dib(20, 40, kBack);
        // The classic theme is used on purpose: its hot button was flat just above, yet its open
        // popup button still gets a gradient.
        classic->DrawRectangle(&dib.dc, CRect(0, 0, 20, 40), 0, 0, 1, 0, TRUE, qkvBarTypeNormal, qkvBarTop);
        ::GdiFlush();
        EXPECT_EQ(classic.C(43), dib.Pixel(0, 20));
        EXPECT_TRUE(Near(classic->m_grcPopupOpen.clrLight.GetColor(), dib.Pixel(10, 1), 6));
    }
}

// Checks that the one glyph is built from shades: 0 gives the dark colour, 255 leaves the
// background alone, and values between them mix the two colours.
TEST(OfficeTheme, Office2003GlyphIsShadedBetweenTheExpandColoursAroundAMask)
{
    ThemeHolder<CQKVOffice2003Theme> theme(qkvWinThemeLunaBlue);
    // Stops here if the image is missing, since the drawing below asks for index 0.
    ASSERT_EQ(1, theme->GetGlyphImageList()->GetImageCount());
    wndtest::Dib dib(16, 16, kBack);
    theme->GetGlyphImageList()->Draw(&dib.dc, 0, CPoint(0, 0), ILD_NORMAL);
    ::GdiFlush();
    COLORREF clrLight = RGB(227, 239, 254), clrDark = RGB(129, 169, 226);
    EXPECT_EQ(kBack, dib.Pixel(0, 0)) << "shade 255 is the mask";
    EXPECT_EQ(kBack, dib.Pixel(15, 15));
    EXPECT_EQ(clrDark, dib.Pixel(13, 12)) << "shade 0";
    // Shade 126 at (1, 10): dark - (dark - light) * 126 / 255 per channel.
    auto shade = [](int l, int d, int s) { return d - (d - l) * s / 255; };
    EXPECT_EQ(RGB(shade(227, 129, 126), shade(239, 169, 126), shade(254, 226, 126)), dib.Pixel(1, 10));
    EXPECT_EQ(RGB(shade(227, 129, 252), shade(239, 169, 252), shade(254, 226, 252)), dib.Pixel(4, 1));
    (void)clrLight;
}

// Draws the same square icon disabled, indeterminate and hot, and reads pixels at the corners of
// the square. Any offset or second copy shows up there first.
TEST(OfficeTheme, DisabledIconsAreSilhouettesInColour40AndHotIconsStayPut)
{
    ThemeHolder<CQKVOfficeTheme> theme;
    CQKVImageManager* pImages = new CQKVImageManager();
    CQKVImageManagerIcon* pIcon = MakeSquareIcon(pImages, 600);
    ASSERT_NE(nullptr, pIcon);
    theme->m_bUseDisabledIcons = FALSE;
    {
        wndtest::Dib dib(20, 20, kBack);
        // The flags after the icon are selected, pressed, enabled, checked and popuped. All are
        // off here, so the icon is disabled. Pixels (4, 4) and (11, 11) are opposite corners of
        // the square, and (12, 12) is where a copy shifted by one pixel would show.
        theme->DrawImage(&dib.dc, CPoint(0, 0), CSize(16, 16), pIcon, FALSE, FALSE, FALSE, FALSE, FALSE);
        ::GdiFlush();
        EXPECT_EQ(theme.C(40), dib.Pixel(4, 4));
        EXPECT_EQ(theme.C(40), dib.Pixel(11, 11));
        EXPECT_EQ(kBack, dib.Pixel(12, 12)) << "no embossed copy";
    }
    {
        // Indeterminate draws the silhouette even when disabled icons are on.
        theme->m_bUseDisabledIcons = TRUE;
        wndtest::Dib dib(20, 20, kBack);
        // The icon is enabled this time and checked is 2, so the silhouette comes from the
        // indeterminate state and not from a disabled one.
        theme->DrawImage(&dib.dc, CPoint(0, 0), CSize(16, 16), pIcon, FALSE, FALSE, TRUE, 2, FALSE);
        ::GdiFlush();
        EXPECT_EQ(theme.C(40), dib.Pixel(4, 4));
    }
    {
        // Hot: without a shadow image the hot image is drawn in place.
        theme->m_bIconsWithShadow = FALSE;
        wndtest::Dib dib(20, 20, kBack);
        // Drawn at (2, 2), the square moves from pixels 4 to 11 to pixels 6 to 13. So 5 and 14
        // must stay background while 6 and 13 are painted; an icon that shifts when hot would fail
        // at one end or the other.
        theme->DrawImage(&dib.dc, CPoint(2, 2), CSize(16, 16), pIcon, TRUE, FALSE, TRUE, FALSE, FALSE);
        ::GdiFlush();
        EXPECT_EQ(kBack, dib.Pixel(5, 5));
        EXPECT_NE(kBack, dib.Pixel(6, 6));
        EXPECT_NE(kBack, dib.Pixel(13, 13));
        EXPECT_EQ(kBack, dib.Pixel(14, 14));
    }
    pImages->InternalRelease();
}

// Draws both marks for the same states, since they share their colours and differ in shape. The
// corner tells them apart: the radio mark leaves pixel (0, 0) unpainted.
TEST(OfficeTheme, CheckBoxAndRadioMarks)
{
    ThemeHolder<CQKVOfficeTheme> theme;
    struct Case
    {
        // The mark functions take checked before enabled, the other way round from DrawRectangle.
        // The fields follow the order of the call, so a row can't be copied over from the
        // highlight table.
        int nSelected, nPressed, nChecked, nEnabled;
        int nBorder, nFill;
        int nMark;   // colour of the check strokes; -1 none
    } cases[] = {
        {0, 0, 0, 1, 52, COLOR_WINDOW, -1},
        {1, 0, 1, 1, 32, 31, COLOR_BTNTEXT},
        {1, 1, 0, 1, 32, 33, -1},
        {0, 0, 2, 1, 52, COLOR_WINDOW, 35},
        {0, 0, 1, 0, 35, -1, 35},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        wndtest::Dib dib(13, 13, kBack);
        EXPECT_EQ(CSize(13, 13), theme->DrawControlCheckBoxMark(&dib.dc, CRect(0, 0, 13, 13), TRUE, c.nSelected,
                                                                c.nPressed, c.nChecked, c.nEnabled));
        ::GdiFlush();
        EXPECT_EQ(theme.C(c.nBorder), dib.Pixel(0, 6));
        EXPECT_EQ(c.nFill < 0 ? kBack : theme.C(c.nFill), dib.Pixel(2, 2));
        // The stroke's elbow below the centre.
        EXPECT_EQ(c.nMark < 0 ? (c.nFill < 0 ? kBack : theme.C(c.nFill)) : theme.C(c.nMark), dib.Pixel(5, 8));

        wndtest::Dib dibRadio(13, 13, kBack);
        theme->DrawControlRadioButtonMark(&dibRadio.dc, CRect(0, 0, 13, 13), TRUE, c.nSelected, c.nPressed,
                                          c.nChecked, c.nEnabled);
        ::GdiFlush();
        EXPECT_EQ(kBack, dibRadio.Pixel(0, 0)) << "round";
        COLORREF clrCentre = dibRadio.Pixel(6, 6);
        // An empty radio mark shows its fill in the centre. Each row without a mark has a fill, so
        // -1 doesn't reach the colour lookup; a new row with neither would need a case of its own.
        if (c.nMark >= 0)
            EXPECT_EQ(theme.C(c.nMark), clrCentre);
        else
            EXPECT_EQ(theme.C(c.nFill), clrCentre);
    }
    // Measuring draws nothing.
    wndtest::Dib dib(13, 13, kBack);
    // The flag after the rectangle chooses between drawing and measuring. The size must be the
    // same either way, and the states are set so that a drawing made by mistake would be seen.
    EXPECT_EQ(CSize(13, 13), theme->DrawControlCheckBoxMark(&dib.dc, CRect(0, 0, 13, 13), FALSE, 1, 1, 1, 1));
    ::GdiFlush();
    EXPECT_EQ(kBack, dib.Pixel(0, 6));
}

// Covers what layout asks of a theme: sizes, borders, the place of the expand button and the
// rectangle that a popup must keep clear of. Most calls pass no device context, because with the
// draw flag off they only return or store measures.
TEST(OfficeTheme, MeasuresOfSeparatorsGrippersBordersAndExpandButtons)
{
    ThemeHolder<CQKVOfficeTheme> office;
    ThemeHolder<CQKVOffice2003Theme> office2003(qkvWinThemeLunaBlue);
    CQKVToolBar* pToolBar = new CQKVToolBar();
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    struct Case
    {
        CQKVPaintManager* pTheme;
        int nPosition;
        // A gripper of (-1, -1) means that the row doesn't check it; the loop tests the width for
        // that. The other sizes carry the thickness along the bar and 0 in the other direction.
        CSize szSeparator, szGripper;
        CRect rcBorders;
    } cases[] = {
        {office.pTheme, qkvBarTop, CSize(6, 6), CSize(6, 0), CRect(2, 2, 2, 2)},
        {office.pTheme, qkvBarLeft, CSize(6, 6), CSize(0, 8), CRect(2, 2, 2, 2)},
        {office2003.pTheme, qkvBarTop, CSize(6, 6), CSize(6, 0), CRect(4, 2, 2, 2)},
        {office2003.pTheme, qkvBarBottom, CSize(6, 6), CSize(6, 0), CRect(4, 2, 2, 2)},
        {office2003.pTheme, qkvBarLeft, CSize(6, 6), CSize(0, 9), CRect(2, 2, 2, 2)},
        {office2003.pTheme, qkvBarFloating, CSize(6, 0), CSize(-1, -1), CRect(2, 2, 2, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // One tool bar serves all rows, so its position has to be set before anything is measured:
        // the separator, gripper and borders are all looked up for the bar's current position.
        pToolBar->SetBarPosition(c.nPosition);
        EXPECT_EQ(c.szSeparator, c.pTheme->DrawCommandBarSeparator(NULL, pToolBar, NULL, FALSE));
        if (c.szGripper.cx >= 0)
        {
            EXPECT_EQ(c.szGripper, c.pTheme->DrawCommandBarGripper(NULL, pToolBar, FALSE));
        }
        EXPECT_EQ(c.rcBorders, c.pTheme->GetCommandBarBorders(pToolBar));
    }
    // Both pointers are cast to the base class because a braced list in a range loop needs a
    // single element type.
    for (CQKVPaintManager* pTheme : {(CQKVPaintManager*)office.pTheme, (CQKVPaintManager*)office2003.pTheme})
    {
        EXPECT_EQ(CSize(3, 3), pTheme->DrawCommandBarSeparator(NULL, pPopup, NULL, FALSE));
        EXPECT_EQ(CSize(0, 9), pTheme->DrawTearOffGripper(NULL, CRect(0, 0, 80, 9), FALSE, FALSE));
    }
    EXPECT_EQ(CSize(0, 12), office->DrawSpecialControl(NULL, 1, NULL, pPopup, FALSE, NULL));
    EXPECT_EQ(CSize(0, 18), office2003->DrawSpecialControl(NULL, 1, NULL, pPopup, FALSE, NULL));

    // The 2003 expand button takes the bar's last 12 pixels.
    CQKVControl* pButton = pToolBar->GetControls()->Add(qkvControlTypeButton, 1);
    // The button starts at 100 - 12 = 88 and runs to the end of the bar. On a bar that lies across
    // it also starts one pixel down, at 1; on an upright bar it takes the full width from 0 to 26.
    CSize szBar(100, 26);
    pToolBar->SetBarPosition(qkvBarTop);
    office2003->DrawSpecialControl(NULL, 0, pButton, pToolBar, FALSE, &szBar);
    EXPECT_EQ(CRect(88, 1, 100, 26), pButton->GetRect());
    CSize szVertical(26, 100);
    pToolBar->SetBarPosition(qkvBarRight);
    office2003->DrawSpecialControl(NULL, 0, pButton, pToolBar, FALSE, &szVertical);
    EXPECT_EQ(CRect(0, 88, 26, 100), pButton->GetRect());

    // Exclude rectangles: tool-bar buttons overlap their popup by a pixel, popup items widen.
    CQKVControl* pItem = pPopup->GetControls()->Add(qkvControlTypePopup, 2);
    CRect rc(10, 10, 40, 30);
    // The rectangle is changed in place, so it is set again before each call. A popup item grows
    // by one pixel left and right, 10 to 40 becoming 9 to 41. A tool-bar button shrinks by one at
    // top and bottom, or at left and right when the last argument is TRUE.
    office->AdjustExcludeRect(rc, pItem, FALSE);
    EXPECT_EQ(CRect(9, 10, 41, 30), rc);
    rc = CRect(10, 10, 40, 30);
    pToolBar->SetBarPosition(qkvBarTop);
    office->AdjustExcludeRect(rc, pButton, FALSE);
    EXPECT_EQ(CRect(10, 11, 40, 29), rc);
    rc = CRect(10, 10, 40, 30);
    office->AdjustExcludeRect(rc, pButton, TRUE);
    EXPECT_EQ(CRect(11, 10, 39, 30), rc);
    pPopup->InternalRelease();
    pToolBar->InternalRelease();
}

TEST(OfficeTheme, Office2003ExpandButtonLeavesItsFirstLineAndFarCornersToTheBar)
{
    ThemeHolder<CQKVOffice2003Theme> theme(qkvWinThemeLunaBlue);
    CQKVToolBar* pToolBar = new CQKVToolBar();
    CQKVControl* pButton = pToolBar->GetControls()->Add(qkvControlTypeButton, 1);
    struct Case
    {
        int nPosition;
        CSize szBar;
        CPoint ptBar;                  // the middle of the button's first row or column: the bar's own
        CPoint ptFace;                 // next to it, inside the face
        CPoint ptCorner1, ptCorner2;   // the rounded far corners
    } cases[] = {
        {qkvBarTop, CSize(100, 26), CPoint(88, 13), CPoint(89, 13), CPoint(99, 1), CPoint(99, 25)},
        {qkvBarRight, CSize(26, 100), CPoint(13, 88), CPoint(13, 89), CPoint(0, 99), CPoint(25, 99)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "position " << c.nPosition);
        pToolBar->SetBarPosition(c.nPosition);
        CSize szBar = c.szBar;
        // The measuring call must come first because it places the button at the end of the bar.
        // The button is shared by both rows, so without this call the second row would still have
        // the rectangle from the first.
        theme->DrawSpecialControl(NULL, 0, pButton, pToolBar, FALSE, &szBar);
        BOOL bHidden = FALSE;
        wndtest::Dib dib(100, 100, kBack);
        // The last argument changes its meaning with the flag before it: when measuring, the calls
        // pass the bar's size, and when drawing they pass a BOOL. Passing the wrong one compiles
        // wherever the parameter is an untyped pointer.
        theme->DrawSpecialControl(&dib.dc, 0, pButton, pToolBar, TRUE, &bHidden);
        ::GdiFlush();
        EXPECT_EQ(kBack, dib.Pixel(c.ptBar.x, c.ptBar.y));
        EXPECT_NE(kBack, dib.Pixel(c.ptFace.x, c.ptFace.y));
        EXPECT_EQ(kBack, dib.Pixel(c.ptCorner1.x, c.ptCorner1.y));
        EXPECT_EQ(kBack, dib.Pixel(c.ptCorner2.x, c.ptCorner2.y));
    }
    pToolBar->InternalRelease();
}

namespace
{
// The answer TestFocus gives. It is a plain global because the dialog bars call through a bare
// function pointer, which can carry no object with it. For the same reason TestFocus must keep the
// WINAPI calling convention of the real GetFocus.
HWND s_hFocus = NULL;
HWND WINAPI TestFocus()
{
    return s_hFocus;
}

// The dialog bars ask TestFocus for the focus while it lives, also when a test stops early.
struct FocusSeam
{
    // Replaces a static pointer, so it affects all dialog bars. The destructor puts back the
    // system function and not the previous value, so two of these shouldn't overlap.
    FocusSeam() { CQKVDialogBar::s_pfnGetFocus = &TestFocus; }
    ~FocusSeam() { CQKVDialogBar::s_pfnGetFocus = &::GetFocus; }
};
} // namespace

// Uses a real dialog bar in a site but hands it a made-up focus, so the result doesn't depend on
// which window the desktop has activated. Each row then draws the gripper strip with a theme of
// its own.
TEST(OfficeTheme, Office2003DialogBarGripperLightsUpWithTheFocus)
{
    CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(20, 20, 420, 320)));
    CQKVDialogBar* pBar = dynamic_cast<CQKVDialogBar*>(
        site.m_pCommandBars->AddToolBar(_T("Tools"), qkvBarTop, RUNTIME_CLASS(CQKVDialogBar)));
    ASSERT_NE(nullptr, pBar);
    site.Layout();
    FocusSeam seam;
    struct Case
    {
        int nScheme;
        BOOL bFocus;
        int nFace;   // 0: the tool-bar gradient, 1: the checked gradient, 2: colour 36
    } cases[] = {{qkvWinThemeLunaBlue, FALSE, 0}, {qkvWinThemeLunaBlue, TRUE, 1}, {0, FALSE, 0}, {0, TRUE, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "scheme " << c.nScheme << ", focus " << c.bFocus);
        ThemeHolder<CQKVOffice2003Theme> theme(c.nScheme);
        ASSERT_EQ(c.nScheme != 0, theme->IsLunaColors());
        // The bar learns about the focus in its idle update, so the handle is set first, then the
        // update is run, and only then is the active state read. The rows switch between no focus
        // and focus, so each one has to change the state left by the row before.
        s_hFocus = c.bFocus ? pBar->m_hWnd : NULL;
        pBar->OnIdleUpdateCmdUI(TRUE, 0);
        ASSERT_EQ(c.bFocus, pBar->IsActive());
        wndtest::Dib dib(100, 40, kBack);
        theme->DrawGripperStrip(&dib.dc, pBar, TRUE);
        ::GdiFlush();
        // The strip's top row, clear of the dots.
        COLORREF clrTop = dib.Pixel(30, 3);
        if (c.nFace == 0)
            EXPECT_TRUE(Near(theme->m_grcToolBar.clrLight.GetColor(), clrTop)) << std::hex << clrTop;
        else if (c.nFace == 1)
            EXPECT_TRUE(Near(theme->m_grcLunaChecked.clrLight.GetColor(), clrTop)) << std::hex << clrTop;
        else
            EXPECT_EQ(theme.C(36), clrTop);
    }
}

// Checks that the factory's number comes back from both getters, then reads the defaults of the
// 2003 look, which derives from the Office look and changes some of its settings.
TEST(OfficeTheme, FactoryMakesTheOfficeThemes)
{
    struct Case
    {
        int nTheme, nCurrent;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}};
    for (const Case& c : cases)
    {
        // The caller owns the new theme and releases it at the end of the loop. It isn't installed
        // as the global one, so this test needs no clean-up of that kind.
        CQKVPaintManager* pTheme = CQKVPaintManager::CreateTheme(c.nTheme);
        EXPECT_EQ(c.nCurrent, pTheme->GetCurrentTheme());
        EXPECT_EQ(c.nTheme, pTheme->GetTheme());
        pTheme->InternalRelease();
    }
    ThemeHolder<CQKVOffice2003Theme> theme;
    EXPECT_TRUE(theme->IsKindOf(RUNTIME_CLASS(CQKVOfficeTheme)));
    EXPECT_TRUE(theme->m_bFlatMenuBar);
    EXPECT_FALSE(theme->m_bUseFadedIcons) << "2003 turns the faded icons off again";
    EXPECT_TRUE(theme->m_bUseDisabledIcons);
    EXPECT_FALSE(theme->m_bEmbossedDisabledText);
    EXPECT_EQ(8, theme->m_nPopupBarTextPadding);
    EXPECT_EQ(3, theme->GetShadowManager()->GetShadowOptions());
}

// ---------------------------------------------------------------------------------------------------------------
// Bars and popups in a site window

namespace
{
// Gives each test a site window, leaves the bars to Build, and paints them without relying on the
// screen. The order is SetUp, Build, then painting or OpenPopup; the bar pointers are NULL until
// Build has run.
struct ThemedSiteFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;
    CQKVMenuBar* pMenuBar = NULL;
    CQKVToolBar* pToolBar = NULL;

    void SetUp() override { ASSERT_TRUE(site.CreateSite(CRect(20, 20, 420, 220))); }
    void TearDown() override
    {
        // The pointer is still NULL if the test stopped before Build created the bars. Popups are
        // closed while the site and the theme that drew them are still there; then the default
        // theme goes back, because the theme is shared by the whole process and would carry over
        // into later tests.
        if (pCommandBars)
            pCommandBars->ClosePopups();
        CQKVPaintManager::SetTheme(0);
    }

    // Theme nTheme (the Office looks with their scheme forced), a menu bar and a tool bar.
    void Build(int nTheme, int nScheme)
    {
        CQKVPaintManager::SetTheme(nTheme);
        // The Office looks follow the paint manager's scheme; the others choose their own.
        if (nTheme <= 2)
        {
            // The scheme is forced after SetTheme, so that it applies to the theme just installed,
            // and before the bars exist, so that their first layout already uses the right
            // measures.
            CQKVPaintManager* pPaintManager = CQKVPaintManager::GetGlobal();
            pPaintManager->SetCurrentSystemTheme(nScheme);
            pPaintManager->RefreshMetrics();
        }
        pCommandBars = site.m_pCommandBars;
        pMenuBar = pCommandBars->SetMenu(_T("Menu Bar"), IDR_TEST_MENU);
        pToolBar = pCommandBars->AddToolBar(_T("Standard"), qkvBarTop);
        // A fatal assertion returns from the function it is in, which is why Build returns
        // nothing. The toolbar is loaded inside the condition, after the pointers have been
        // checked.
        ASSERT_TRUE(pMenuBar && pToolBar && pToolBar->LoadToolBar(IDR_TEST_TOOLBAR));
        site.Layout();
    }
    CQKVPaintManager* PM() { return CQKVPaintManager::GetGlobal(); }

    // Paints pWnd (a dock bar or a bar) and its children at their places in the site's client area.
    void PaintTree(CDC* pDC, CWnd* pWnd)
    {
        // The window's place is worked out from the screen each time, not from its parent, and
        // SetViewportOrg sets the origin instead of adding to it. So nested windows land correctly
        // at any depth, each painting from its own (0, 0).
        CRect rc;
        pWnd->GetWindowRect(&rc);
        site.ScreenToClient(&rc);
        CPoint ptOld = pDC->SetViewportOrg(rc.TopLeft());
        CQKVDockBar* pDockBar = dynamic_cast<CQKVDockBar*>(pWnd);
        // A dock bar is filled by the theme directly, while any other window is asked to paint
        // itself into the given device context through WM_PRINTCLIENT.
        if (pDockBar)
            PM()->FillDockBar(pDC, pDockBar);
        else
            pWnd->SendMessage(WM_PRINTCLIENT, (WPARAM)pDC->GetSafeHdc(), PRF_CLIENT);
        // The origin is restored before the children are visited. Parents are painted first, so
        // the bars come out on top of the dock bar's background.
        pDC->SetViewportOrg(ptOld);
        for (HWND h = ::GetWindow(pWnd->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            if (::IsWindowVisible(h))
                PaintTree(pDC, CWnd::FromHandle(h));
    }
    // The site's top dock bar with its bars.
    void PaintTop(wndtest::Dib& dib) { PaintTree(&dib.dc, pCommandBars->GetDockBar(qkvBarTop)); }
    CRect RectInSite(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        site.ScreenToClient(&rc);
        return rc;
    }

    // A popup with an icon and shortcut, a checked item, a disabled one, a group, a submenu and a split
    // button, its second item selected.
    CQKVPopupBar* OpenPopup()
    {
        // On success the caller receives the popup and has to end its tracking and release it, as
        // the golden test does.
        CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
        CQKVControls* pControls = pPopup->GetControls();
        CQKVControl* pNew = pControls->Add(qkvControlTypeButton, ID_TEST_NEW);
        pNew->SetCaption(_T("&New"));
        pNew->SetShortcutText(_T("Ctrl+N"));
        pControls->Add(qkvControlTypeButton, ID_TEST_OPEN)->SetCaption(_T("&Open..."));
        CQKVControl* pChecked = pControls->Add(qkvControlTypeButton, ID_TEST_PASTE);
        pChecked->SetCaption(_T("&Paste"));
        pChecked->SetChecked(1);
        CQKVControl* pDisabled = pControls->Add(qkvControlTypeButton, ID_TEST_COPY);
        pDisabled->SetCaption(_T("&Copy"));
        CQKVControl* pSub = pControls->Add(qkvControlTypePopup, ID_TEST_FIND);
        pSub->SetCaption(_T("Recent"));
        pSub->SetBeginGroup(TRUE);
        pControls->Add(qkvControlTypeSplitPopup, ID_TEST_PRINT)->SetCaption(_T("&Print"));
        // The states stay as set here: no handler answers for these commands.
        for (int i = 0; i < pControls->GetCount(); i++)
        {
            CQKVControl* pControl = pControls->GetAt(i);
            pControl->SetFlags(pControl->GetFlags() | qkvControlFlagManualUpdate);
            pControl->SetEnabled(pControl != pDisabled);
        }
        if (!pPopup->PopupAt(100, 100))
            return NULL;
        // Index 1 is the Open item, so the picture shows a selected item next to the plain,
        // checked and disabled ones.
        pPopup->SetSelected(1);
        return pPopup;
    }
};

// Adds a theme number to the fixture, so that one test body runs once for each theme in the list
// at the end.
class ThemeGolden : public ThemedSiteFixture, public ::testing::WithParamInterface<int>
{
};
} // namespace

// Reads single pixels of a painted site and compares them with literal colours. The picture uses
// the site's client coordinates, so rectangles from RectInSite can be used in it directly.
TEST_F(ThemedSiteFixture, Office2003BarsContinueTheDockBarGradientWithRoundedBodiesAndAShadow)
{
    Build(2, qkvWinThemeLunaBlue);
    CQKVOffice2003Theme* pTheme = dynamic_cast<CQKVOffice2003Theme*>(PM());
    ASSERT_NE(nullptr, pTheme);
    wndtest::Dib dib(400, 200, kBack);
    PaintTop(dib);
    ::GdiFlush();
    CRect rcDock = RectInSite(pCommandBars->GetDockBar(qkvBarTop));
    ASSERT_GT(rcDock.Height(), 20);
    // The dock bar: light at the left, darker along half a screen.
    EXPECT_TRUE(Near(RGB(158, 190, 245), dib.Pixel(0, rcDock.bottom - 1), 4)) << std::hex << dib.Pixel(0, rcDock.bottom - 1);

    CRect rc = RectInSite(pToolBar);
    COLORREF clrShadow = RGB(59, 97, 156);
    // The two offsets lie on either side of the shadow's start, five pixels in: 8 is on the line
    // and 3 is before it.
    EXPECT_EQ(clrShadow, dib.Pixel(rc.left + 8, rc.bottom - 1)) << "the shadow line under the body";
    EXPECT_NE(clrShadow, dib.Pixel(rc.left + 3, rc.bottom - 1)) << "it starts five pixels in";
    EXPECT_TRUE(Near(RGB(221, 236, 254), dib.Pixel(rc.CenterPoint().x, rc.top + 1), 8)) << "gradient from light";
    EXPECT_NE(dib.Pixel(rc.left + 3, rc.top + 1), dib.Pixel(rc.left + 4, rc.top + 1)) << "a rounded corner";
    // Gripper dots: dark at (6, y), light one pixel down and right.
    EXPECT_EQ(RGB(39, 65, 118), dib.Pixel(rc.left + 6, rc.top + 5));
    EXPECT_EQ(PM()->GetColor(COLOR_WINDOW), dib.Pixel(rc.left + 8, rc.top + 7));

    // The right dock bar is the gradient's dark end.
    CQKVDockBar* pRight = pCommandBars->GetDockBar(qkvBarRight);
    wndtest::Dib dibRight(8, 8, kBack);
    CRect rcSaved;
    pRight->GetClientRect(&rcSaved);
    // The dock bar is made the same size as the picture, so (4, 4) is its middle whatever size the
    // layout gave it.
    pRight->SetWindowPos(NULL, 0, 0, 8, 8, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pTheme->FillDockBar(&dibRight.dc, pRight);
    ::GdiFlush();
    EXPECT_EQ(RGB(196, 218, 250), dibRight.Pixel(4, 4));
}

// Fills a top bar and a left bar whose first row is cut short, and looks just past the end of that
// row. The top bar continues in the dark colour, the left bar in the dock bar's gradient.
TEST_F(ThemedSiteFixture, Office2003BarsShowTheDarkColourPastTheirFirstRowOnlyWhenLyingAcross)
{
    Build(2, qkvWinThemeLunaBlue);
    CQKVOffice2003Theme* pTheme = dynamic_cast<CQKVOffice2003Theme*>(PM());
    ASSERT_NE(nullptr, pTheme);
    CQKVToolBar* pSide = pCommandBars->AddToolBar(_T("Side"), qkvBarLeft);
    ASSERT_TRUE(pSide && pSide->LoadToolBar(IDR_TEST_TOOLBAR));
    site.Layout();
    const COLORREF clrDark = pTheme->m_grcToolBar.clrDark.GetColor();
    struct Case
    {
        CQKVToolBar* pBar;
        bool bAcross;   // docked at the top or bottom
    } cases[] = {{pToolBar, true}, {pSide, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bAcross ? "top" : "left");
        CRect rc;
        c.pBar->GetClientRect(&rc);
        // The sample lies at pixel 11, so the bar has to be larger than that in both directions
        // for the check to mean anything.
        ASSERT_GT(rc.Width(), 16);
        ASSERT_GT(rc.Height(), 16);
        CQKVControls* pControls = c.pBar->GetControls();
        int nFirst = pControls->GetNext(-1, 1);
        ASSERT_GE(nFirst, 0);
        // A first row that ends 8 pixels in: the gradient stops one pixel after it.
        pControls->GetAt(nFirst)->SetRowRect(c.bAcross ? CRect(0, 0, rc.right, 8) : CRect(0, 0, 8, rc.bottom));
        wndtest::Dib dib(rc.Width(), rc.Height(), kBack);
        // The picture holds only the bar, with no dock bar painted behind it. So the dock colour
        // expected for the left bar has to come from this call itself.
        pTheme->FillCommandBarEntry(&dib.dc, c.pBar);
        ::GdiFlush();
        COLORREF clrPast = c.bAcross ? dib.Pixel(rc.Width() / 2, 11) : dib.Pixel(11, rc.Height() / 2);
        if (c.bAcross)
            EXPECT_EQ(clrDark, clrPast);
        else
            EXPECT_TRUE(Near(RGB(158, 190, 245), clrPast, 8)) << "the dock bar shows through: " << std::hex << clrPast;
    }
}

// Opens the first menu through the menu bar and checks the seam from both sides: the gap in the
// popup's top border, and the button drawn as part of the popup.
TEST_F(ThemedSiteFixture, OfficePopupJoinsTheButtonThatOpenedIt)
{
    Build(1, qkvWinThemeLunaBlue);
    CQKVControlPopup* pFile = dynamic_cast<CQKVControlPopup*>(pMenuBar->GetControl(0));
    ASSERT_NE(nullptr, pFile);
    // The menu bar is put into tracking mode first, then control 0 is opened. The popup's window
    // exists only after that, which the handle check below confirms.
    pMenuBar->SetTrackingMode(TRUE, FALSE, TRUE);
    pMenuBar->SetPopuped(0, TRUE);
    CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(pFile->GetCommandBar());
    ASSERT_TRUE(pPopup && pPopup->GetSafeHwnd());
    cbtest::BarPicture popup(pPopup);
    CRect rcFile = pFile->GetRect();
    // The button's rectangle is carried from the menu bar through screen coordinates into the
    // popup's own. Its left and right edges then mark, along the popup's top row, where the border
    // must give way: 3 pixels past the left edge is under the button, 3 past the right edge is
    // beyond it.
    pMenuBar->ClientToScreen(&rcFile);
    pPopup->ScreenToClient(&rcFile);
    ASSERT_LE(rcFile.top, 0) << "the popup opens below its button";
    CRect rcPopup;
    pPopup->GetClientRect(&rcPopup);
    // The border under the button is bar face; beyond it the popup border.
    EXPECT_EQ(PM()->GetColor(30), popup.Pixel(rcFile.left + 3, 0));
    EXPECT_EQ(PM()->GetColor(43), popup.Pixel(rcFile.right + 3, 0));
    EXPECT_EQ(PM()->GetColor(43), popup.Pixel(0, rcPopup.Height() / 2));
    // The icon column.
    EXPECT_EQ(PM()->GetColor(30), popup.Pixel(4, rcPopup.Height() / 2));

    // The button draws as bar face in the popup border colour.
    wndtest::Dib dib(400, 200, kBack);
    // Painted while the popup is still open, because the button has this look only in that state.
    // Tracking therefore ends after the last pixel has been read.
    PaintTop(dib);
    ::GdiFlush();
    CRect rcButton = pFile->GetRect();
    rcButton.OffsetRect(RectInSite(pMenuBar).TopLeft());
    EXPECT_EQ(PM()->GetColor(43), dib.Pixel(rcButton.left, rcButton.CenterPoint().y));
    EXPECT_EQ(PM()->GetColor(30), dib.Pixel(rcButton.left + 2, rcButton.top + 2));
    pMenuBar->SetTrackingMode(FALSE);
}

// Compares two pictures for each theme with stored ones. Single pixels are not named here, so a
// difference shows that something changed but not which rule was broken.
TEST_P(ThemeGolden, MenuBarToolBarAndPopup)
{
    // Fonts are the prefix's; the pictures were drawn with Wine's Tahoma.
    int nTheme = GetParam();
    Build(nTheme, qkvWinThemeLunaBlue);
    wndtest::Dib dib(400, 60, kBack);
    PaintTop(dib);
    dm_test::GoldenTolerance tolerance;
    for (CQKVCommandBar* pBar : {(CQKVCommandBar*)pMenuBar, (CQKVCommandBar*)pToolBar})
        for (int i = 0; i < pBar->GetControlCount(); i++)
        {
            // The whole rectangle of each control counts as a text area, because captions depend
            // on the installed fonts. The bar's offset is added since the control's rectangle
            // starts from its own bar and the picture from the site.
            CRect rc = pBar->GetControl(i)->GetRect();
            rc.OffsetRect(RectInSite(pBar).TopLeft());
            tolerance.arTextAreas.push_back(rc);
        }
    char szName[80];
    sprintf(szName, "toolkit/commandbars/golden/bars_theme%d", nTheme);
    EXPECT_TRUE(dm_test::MatchesGolden(dib.pBits, dib.cx, dib.cy, szName, tolerance));

    CQKVPopupBar* pPopup = OpenPopup();
    ASSERT_NE(nullptr, pPopup);
    {
        // The inner block ends the picture's life before the popup it was taken from is closed and
        // released.
        cbtest::BarPicture popup(pPopup);
        dm_test::GoldenTolerance popupTolerance;
        popupTolerance.arTextAreas = cbtest::PopupTextAreas(pPopup);
        popupTolerance.dMaxOutside = 0.02;
        sprintf(szName, "toolkit/commandbars/golden/popup_theme%d", nTheme);
        EXPECT_TRUE(dm_test::MatchesGolden(popup.pBits, popup.cx, popup.cy, szName, popupTolerance));
    }
    pPopup->SetTrackingMode(FALSE);
    pPopup->InternalRelease();
}

// Each number becomes part of the file names, so a theme added here needs both a bars picture and
// a popup picture. The blue scheme is forced only up to number 2; the higher ones keep the scheme
// they choose themselves.
INSTANTIATE_TEST_SUITE_P(CommandBarThemes, ThemeGolden, ::testing::Values(0, 1, 2, 4, 5, 6, 7));
