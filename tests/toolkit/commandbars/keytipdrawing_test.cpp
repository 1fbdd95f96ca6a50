// Key tips as every theme draws them: the plain tip of the classic and Office looks, the ribbon look's
// gradient box with cut corners, enabled and disabled text, and the tip window's own messages.
#include <gtest/gtest.h>

#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/themes/QKVRibbonTheme.h"
#include "commandbars/commandbars_test_support.h"
#include "golden_image.h"

namespace
{
// Fills each test bitmap before drawing. It is an unlikely colour for a theme, so a pixel that
// still has it counts as not painted.
const COLORREF kBack = RGB(1, 2, 3);

// A tip window off the screen, 24 x 17 like a two-letter tip.
struct TipWindow
{
    // The constructor is given a caption, but the letters to draw are set in m_strTip afterwards.
    // The window is created without WS_VISIBLE and serves only as a handle of the right size.
    CQKVCommandBarKeyboardTip tip;
    TipWindow(LPCTSTR lpszText, BOOL bEnabled, CQKVCommandBars* pCommandBars = NULL)
        : tip(pCommandBars, NULL, _T("&Home"), CPoint(0, 0), 0, bEnabled)
    {
        tip.m_strTip = lpszText;
        tip.CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, AfxRegisterWndClass(CS_SAVEBITS), _T(""), WS_POPUP,
                     -200, -200, 24, 17, NULL, NULL);
    }
};

// Holds the reference that CreateTheme returns and releases it at the end of the scope. The
// metrics are refreshed at once, before a test reads colours or draws.
struct ThemeRef
{
    CQKVPaintManager* p;
    explicit ThemeRef(int nTheme) : p(CQKVPaintManager::CreateTheme(nTheme)) { p->RefreshMetrics(); }
    ~ThemeRef() { p->InternalRelease(); }
};

// Counts exact matches only, so the blended pixels at the edges of smoothed letters are left out.
int CountColor(const wndtest::Dib& dib, CRect rc, COLORREF clr)
{
    return dib.Count(rc.left, rc.top, rc.right, rc.bottom, [clr](COLORREF c) { return c == clr; });
}
} // namespace

TEST(KeyboardTipDrawing, EveryThemeDrawsTheBoxAndTheLettersInTheStateColour)
{
    for (int nTheme = 0; nTheme <= 7; nTheme++)
    {
        ThemeRef theme(nTheme);
        SCOPED_TRACE(::testing::Message() << "theme " << nTheme);
        bool bRibbon = nTheme == 6;
        // The ribbon look, theme 6, writes enabled letters in the button text colour and the
        // others use the tool tip text colour. Disabled letters are grey in all of them.
        COLORREF clrEnabled = theme.p->GetColor(bRibbon ? COLOR_BTNTEXT : COLOR_INFOTEXT);
        COLORREF clrDisabled = theme.p->GetColor(COLOR_GRAYTEXT);
        // If both colours were equal, the counts below could not tell one state from the other.
        ASSERT_NE(clrEnabled, clrDisabled);
        for (BOOL bEnabled : {TRUE, FALSE})
        {
            TipWindow w(_T("HW"), bEnabled);
            ASSERT_TRUE(w.tip.GetSafeHwnd());
            wndtest::Dib dib(24, 17, kBack);
            // The last argument is FALSE for drawing and TRUE for shaping the window. GDI may hold
            // drawing back in a batch, so it is flushed before the pixels are read.
            theme.p->DrawKeyboardTip(&dib.dc, &w.tip, FALSE);
            ::GdiFlush();
            // The letters, in the middle, in the colour of the tip's state and not the other one.
            CRect rcText(4, 3, 20, 14);
            EXPECT_GT(CountColor(dib, rcText, bEnabled ? clrEnabled : clrDisabled), 4) << "enabled " << bEnabled;
            EXPECT_EQ(0, CountColor(dib, rcText, bEnabled ? clrDisabled : clrEnabled)) << "enabled " << bEnabled;
            EXPECT_EQ(0, CountColor(dib, CRect(0, 0, 24, 17), kBack)) << "the whole client area is painted";
            if (!bRibbon)
            {
                // The first and the last pixel of the 24 x 17 box stand for its frame. This colour
                // comes from the system, while the fill is the theme's own; (2, 8) lies inside the
                // frame and left of the letters.
                EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), dib.Pixel(0, 0));
                EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), dib.Pixel(23, 16));
                EXPECT_EQ(theme.p->GetColor(COLOR_INFOBK), dib.Pixel(2, 8));
            }
        }
    }
}

TEST(KeyboardTipDrawing, RibbonTipIsAVerticalGradientInTheStyleFrame)
{
    ThemeRef theme(6);
    TipWindow w(_T("F"), TRUE);
    wndtest::Dib dib(24, 17, kBack);
    theme.p->DrawKeyboardTip(&dib.dc, &w.tip, FALSE);
    ::GdiFlush();
    // Inside the 3-pixel frame margins: light at the top, darker towards the bottom, equal along a row.
    COLORREF clrTop = dib.Pixel(3, 3), clrBottom = dib.Pixel(3, 13);
    // Columns 3 and 20 are the first and last inside the margins, since 24 - 3 - 1 is 20; in the
    // same way row 13 is the last one inside at a height of 17.
    EXPECT_EQ(clrTop, dib.Pixel(20, 3));
    // Red and green are compared because they fall furthest, from 255 to 201 and 217. Blue only
    // goes down to 239 and is about 242 at row 13, which the tolerance below allows for.
    EXPECT_GT(GetRValue(clrTop) + GetGValue(clrTop), GetRValue(clrBottom) + GetGValue(clrBottom));
    EXPECT_LE(abs(GetBValue(clrBottom) - 239), 12);
    // The frame is the style's image stretched into the tip.
    CQKVOffice2007Image* pFrame = QKVGetOffice2007Images()->GetImage(_T("TOOLTIPFRAME"));
    ASSERT_NE(nullptr, pFrame);
    wndtest::Dib ref(24, 17, kBack);
    // The reference is built in the order the tip needs: first the gradient, then the frame over
    // it, with magenta left transparent. The other way round the gradient would cover the frame.
    QKVGetDrawHelpers()->GradientFill(&ref.dc, CRect(0, 0, 24, 17), RGB(255, 255, 255), RGB(201, 217, 239), FALSE);
    pFrame->DrawImageTransparent(&ref.dc, CRect(0, 0, 24, 17), pFrame->GetSourceRect(0, 1), CRect(3, 3, 3, 3),
                                 RGB(255, 0, 255));
    ::GdiFlush();
    // The middle of each edge and one point near a corner, all clear of the letter, which the
    // reference does not have.
    for (CPoint pt : {CPoint(0, 8), CPoint(12, 0), CPoint(23, 8), CPoint(12, 16), CPoint(1, 1)})
        EXPECT_EQ(ref.Pixel(pt.x, pt.y), dib.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y;
}

TEST(KeyboardTipDrawing, OnlyTheRibbonLookShapesTheTipWindow)
{
    struct Case
    {
        int nTheme;
        bool bCutCorners;
    } cases[] = {{0, false}, {2, false}, {5, false}, {6, true}};
    for (const Case& c : cases)
    {
        ThemeRef theme(c.nTheme);
        TipWindow w(_T("A"), TRUE);
        // Nothing is drawn in this mode, so no device context is needed; only the window's region
        // may change.
        theme.p->DrawKeyboardTip(NULL, &w.tip, TRUE);
        // GetWindowRgn copies into a region that must already exist, and answers ERROR if the
        // window has none.
        HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
        int nKind = ::GetWindowRgn(w.tip.GetSafeHwnd(), hRgn);
        if (!c.bCutCorners)
        {
            EXPECT_EQ(ERROR, nKind) << "theme " << c.nTheme << " keeps the plain window";
        }
        else
        {
            EXPECT_EQ(COMPLEXREGION, nKind);
            struct
            {
                int x, y;
                bool bIn;
            } pts[] = {{0, 0, false}, {23, 0, false}, {0, 16, false}, {23, 16, false},
                       {1, 0, true},  {0, 1, true},   {22, 16, true}, {23, 15, true}, {12, 8, true}};
            // One pixel is cut from each corner: (0, 0) is outside while its neighbours (1, 0) and
            // (0, 1) are inside, and likewise at (23, 16).
            for (auto& p : pts)
                EXPECT_EQ(p.bIn, ::PtInRegion(hRgn, p.x, p.y) != FALSE) << p.x << "," << p.y;
        }
        ::DeleteObject(hRgn);
    }
}

TEST(KeyboardTipDrawing, TipWindowPaintsThroughItsCommandBarsAndLetsTheMouseThrough)
{
    CQKVCommandBars* pCommandBars = new CQKVCommandBars();
    pCommandBars->SetPaintManager(CQKVPaintManager::CreateTheme(6));
    pCommandBars->GetPaintManager()->RefreshMetrics();
    {
        // The inner block destroys the tip before the command bars it refers to are released.
        TipWindow w(_T("Q"), TRUE, pCommandBars);
        // The window covers -200 to -176 across and -200 to -183 down, so the point is well inside
        // it; HTTRANSPARENT passes the mouse to the window beneath.
        EXPECT_EQ(HTTRANSPARENT, w.tip.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(-190, -190)));
        wndtest::Dib dib(24, 17, kBack);
        // Lets the window draw itself into the bitmap, which tests the way from its message
        // handler to the theme of its command bars.
        w.tip.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
        ::GdiFlush();
        // The ribbon look (a gradient), not the global look's flat fill.
        EXPECT_NE(kBack, dib.Pixel(3, 3));
        EXPECT_NE(dib.Pixel(3, 3), dib.Pixel(3, 13));
    }
    pCommandBars->InternalRelease();
}

TEST(KeyboardTipDrawing, GoldenTipsOfEveryTheme)
{
    // One row per theme: an enabled tip and a disabled one, each 24 x 17, 4 pixels apart.
    wndtest::Dib dib(60, 8 * 21, kBack);
    dm_test::GoldenTolerance tolerance;
    for (int nTheme = 0; nTheme <= 7; nTheme++)
    {
        ThemeRef theme(nTheme);
        for (int i = 0; i < 2; i++)
        {
            // The second tip of theme 7 starts at (32, 149) and ends at (56, 166), just inside the
            // 60 x 168 bitmap.
            TipWindow w(_T("FW"), i == 0);
            CPoint pt(4 + i * 28, 2 + nTheme * 21);
            ::SetViewportOrgEx(dib.dc.GetSafeHdc(), pt.x, pt.y, NULL);
            // The theme draws at the window's own origin; the shifted viewport puts the tip in its
            // cell. The origin is set back after the loops.
            theme.p->DrawKeyboardTip(&dib.dc, &w.tip, FALSE);
            // Letters can come out differently from one system to another, so the inside of each
            // tip, 2 pixels in from its edge, is listed as a text area.
            tolerance.arTextAreas.push_back(CRect(pt.x + 2, pt.y + 2, pt.x + 22, pt.y + 15));
        }
    }
    ::SetViewportOrgEx(dib.dc.GetSafeHdc(), 0, 0, NULL);
    tolerance.dMaxOutside = 0.03;
    EXPECT_TRUE(dm_test::MatchesGolden(dib.pBits, dib.cx, dib.cy, "toolkit/commandbars/golden/keytips", tolerance));
}
