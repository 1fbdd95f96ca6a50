// The ribbon in the looks that are not Office 2007: system colours, the markup-drawn parts and their
// geometry, the glyphs drawn with lines, and the golden picture of a whole ribbon in the default look.
#include "ribbon_test_support.h"

#include "common/QKVColorManager.h"
#include "ribbon/QKVRibbonSystemButton.h"
#include "ribbon/QKVRibbonSystemTheme.h"
#include "sys_colors_scope.h"

using namespace ribbontest;

namespace
{
// Asks for the paint manager afresh on each call and gives NULL when the current one is not of the
// system class. The result therefore belongs to the look in force at that moment: call it after
// the ThemeScope is set up, and do not carry it from one look to another.
CQKVRibbonSystemTheme* SystemTheme()
{
    return dynamic_cast<CQKVRibbonSystemTheme*>(RibbonPM());
}

// The smallest rectangle holding every pixel that is not clrBack; empty when none.
CRect InkBounds(const wndtest::Dib& dib, COLORREF clrBack)
{
    // An empty rectangle stands for "no pixel found yet", so the first hit sets it and later hits
    // widen it. Right and bottom are exclusive: ink at only (3, 4) and (7, 9) gives (3, 4, 8, 10).
    CRect rc(0, 0, 0, 0);
    for (int y = 0; y < dib.cy; y++)
        for (int x = 0; x < dib.cx; x++)
        {
            // The comparison is exact. Anything drawn in precisely clrBack goes unseen, which is
            // why the callers paint on an odd colour such as RGB(1, 2, 3).
            if (dib.Pixel(x, y) == clrBack)
                continue;
            if (rc.IsRectEmpty())
                rc.SetRect(x, y, x + 1, y + 1);
            else
                rc.UnionRect(rc, CRect(x, y, x + 1, y + 1));
        }
    return rc;
}
} // namespace

TEST(RibbonSystemTheme, EveryLookButOffice2007DrawsInSystemColours)
{
    // Look 6 is the counter-example: without it, a paint manager that was of the system class in
    // every look would pass too.
    struct
    {
        int nTheme;
        bool bSystem;
    } cases[] = {{0, true}, {1, true}, {2, true}, {6, false}};
    for (const auto& c : cases)
    {
        // The scope lives for one pass of the loop, so each look is left before the next one is
        // set.
        ThemeScope theme(c.nTheme);
        EXPECT_EQ(c.bSystem, SystemTheme() != nullptr) << c.nTheme;
        // This one is an ASSERT because the metric below is read through the same pointer. In look
        // 6 SystemTheme() is NULL while RibbonPM() must still be there.
        ASSERT_NE(nullptr, RibbonPM()) << c.nTheme;
        // The metrics stay the ribbon's in every look.
        EXPECT_EQ(23, RibbonPM()->m_nTabHeight) << c.nTheme;
    }
    // The scopes of the loop are gone by now, so the look has to be chosen again before the
    // colours are read.
    ThemeScope theme(0);
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    ASSERT_NE(nullptr, pTheme);
    struct
    {
        // The colour is copied when the table is built and compared later with the live system
        // colour. The failure message prints the system colour's index, and several rows share
        // one, so it narrows the fault down to a few members rather than one.
        COLORREF clr;
        int nSysColor;
    } colours[] = {{pTheme->m_clrRibbonFace, COLOR_BTNFACE},
                   {pTheme->m_clrGroupCaptionText, COLOR_BTNTEXT},
                   {pTheme->m_clrMinimizedFrameEdgeShadow, COLOR_BTNSHADOW},
                   {pTheme->m_clrMinimizedFrameEdgeHighLight, COLOR_BTNHIGHLIGHT},
                   {pTheme->m_clrRecentFileListEdgeShadow, COLOR_BTNSHADOW},
                   {pTheme->m_clrRecentFileListEdgeHighLight, COLOR_BTNHIGHLIGHT},
                   {pTheme->GetTabPaintManager()->GetColorSet()->m_clrTabText, COLOR_BTNTEXT},
                   {pTheme->GetTabPaintManager()->GetColorSet()->m_clrSelectedTabText, COLOR_BTNTEXT}};
    for (const auto& c : colours)
        EXPECT_EQ(::GetSysColor(c.nSysColor), c.clr) << c.nSysColor;
}

TEST(RibbonSystemTheme, QuickAccessBandHasRoundedEndsHalfItsHeightWide)
{
    // Worked through for 100 by 22: the height loses 4 and gives 18, each end is half of that, 9,
    // and the right edge lies at 100 + 11 = 111, so the straight part stops at 111 - 9 = 102. The
    // frame caption test finds the same numbers on screen, as 14 pixels to the left, 3 off the
    // right and 4 off the top. The text is compared character by character, so even the double
    // space before 111 counts.
    EXPECT_EQ("<Path Data='M0 0 S 9 0 9 18 L 102 18 S 111 18 111 9 l 0 0 S  111 0 102 0 Z' Stroke='#22FFFFFF' "
              "StrokeThickness='2' Fill='#44FFFFFF' ></Path>",
              std::string(CQKVRibbonSystemTheme::FormatQuickAccessArea(100, 22)));
}

TEST(RibbonSystemTheme, SystemButtonIsAlwaysTheSameRoundButtonCentred)
{
    // The look is set before the site is created and, being declared first, also outlives it, so
    // the ribbon is built, laid out and destroyed under one look. The other tests keep the same
    // order.
    ThemeScope theme(0);
    CRibbonSite site(800, 400);
    BuildRibbon(site.m_pRibbon);
    CQKVControl* pButton = site.m_pRibbon->AddSystemButton(500);
    Layout(site);
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    ASSERT_NE(nullptr, pTheme);
    const COLORREF clrBack = RGB(1, 2, 3);
    CRect rcFirst;
    // The rectangles differ in size as well as position, and the second, 40 by 38, is smaller than
    // the 46 by 45 button. It still gives a button at (17, 16), reaching outside the rectangle, so
    // an implementation that scaled or clipped to the rectangle would fail here.
    for (CRect rc : {CRect(10, 10, 70, 70), CRect(20, 20, 60, 58), CRect(0, 0, 80, 80)})
    {
        // A fresh picture for each rectangle, as the ink of an earlier pass would otherwise widen
        // the bounds.
        wndtest::Dib dib(100, 100, clrBack);
        pTheme->DrawSystemButton(&dib.dc, pButton, rc);
        ::GdiFlush();
        // GDI may batch its calls, so the flush has to come before the pixels are read.
        CRect rcInk = InkBounds(dib, clrBack);
        ASSERT_FALSE(rcInk.IsRectEmpty());
        // Integer division drops the half pixel: for (10, 10, 70, 70) the top is (80 - 45) / 2 =
        // 17. The drawing code has to round the same way for the offsets below to agree.
        CRect rcTemplate(CPoint((rc.left + rc.right - 46) / 2, (rc.top + rc.bottom - 45) / 2), CSize(46, 45));
        // Both rectangles have exclusive right and bottom edges and PtInRect leaves those edges
        // out, hence the step back by one pixel to the last inked one.
        EXPECT_TRUE(rcTemplate.PtInRect(rcInk.TopLeft()) && rcTemplate.PtInRect(rcInk.BottomRight() - CSize(1, 1)))
            << rcInk.left << "," << rcInk.top << " " << rcInk.right << "," << rcInk.bottom;
        // The same button, only moved.
        rcInk.OffsetRect(-rcTemplate.left, -rcTemplate.top);
        // The first pass only records the bounds, so its comparison below cannot fail; the second
        // and third passes do the checking.
        if (rcFirst.IsRectEmpty())
            rcFirst = rcInk;
        EXPECT_EQ(rcFirst, rcInk);
    }
    // Three states, three faces.
    wndtest::Dib normal(60, 60, clrBack), selected(60, 60, clrBack);
    // Both pictures use the same rectangle and background, which leaves the control's selected
    // state as the only thing that can make the centre pixels differ.
    pTheme->DrawSystemButton(&normal.dc, pButton, CRect(0, 0, 60, 60));
    pButton->SetSelected(TRUE);
    pTheme->DrawSystemButton(&selected.dc, pButton, CRect(0, 0, 60, 60));
    // The state is put back so that nothing after this sees a selected button.
    pButton->SetSelected(FALSE);
    ::GdiFlush();
    EXPECT_NE(normal.Pixel(30, 30), selected.Pixel(30, 30));
}

TEST(RibbonSystemTheme, OptionButtonGlyphIsDrawnWithLines)
{
    ThemeScope theme(0);
    CRibbonSite site(800, 400);
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonGroup* pFont = site.m_pRibbon->GetTab(0)->GetGroups()->GetAt(1);
    pFont->ShowOptionButton(TRUE);
    Layout(site);
    CQKVControl* pOption = (CQKVControl*)pFont->GetControlGroupOption();
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    // A mid-grey background tells untouched pixels from both the black and the white lines of the
    // glyph.
    wndtest::Dib dib(40, 40, RGB(128, 128, 128));
    // The reported size must not depend on the last argument or on the control's rectangle, which
    // is only set afterwards. That rectangle, (10, 10, 25, 24), is exactly 15 by 14.
    EXPECT_EQ(CSize(15, 14), pTheme->DrawGroupOptionButton(&dib.dc, pOption, FALSE));
    pOption->SetRect(CRect(10, 10, 25, 24));
    EXPECT_EQ(CSize(15, 14), pTheme->DrawGroupOptionButton(&dib.dc, pOption, TRUE));
    ::GdiFlush();
    // The glyph's origin, a 6 by 8 box centred in the control's rectangle: x = 29 / 2 = 14 and y =
    // 26 / 2 = 13, the half pixel dropped.
    int x = (10 + 25 - 6) / 2, y = (10 + 24 - 8) / 2;
    struct
    {
        // Offsets from the glyph's origin. White pixels sit one step below or to the right of
        // black ones, as (1, 4) beside (0, 4) and (5, 1) under (5, 0), so a shift of one pixel or
        // a swapped drawing order shows up.
        int dx, dy;
        COLORREF clr;
    } pixels[] = {{0, 0, RGB(0, 0, 0)},       {0, 4, RGB(0, 0, 0)},       {5, 0, RGB(0, 0, 0)},
                  {1, 1, RGB(255, 255, 255)}, {1, 4, RGB(255, 255, 255)}, {5, 1, RGB(255, 255, 255)},
                  {4, 3, RGB(255, 255, 255)}, {7, 7, RGB(255, 255, 255)}, {5, 5, RGB(0, 0, 0)}};
    for (const auto& p : pixels)
        EXPECT_EQ(p.clr, dib.Pixel(x + p.dx, y + p.dy)) << p.dx << "," << p.dy;
}

TEST(RibbonSystemTheme, SelectedGroupedControlGetsOnlyTheOrdinaryHighlight)
{
    ThemeScope theme(0);
    CRibbonSite site(800, 400);
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonGroup* pFont = site.m_pRibbon->GetTab(0)->GetGroups()->GetAt(1);
    pFont->SetControlsGrouping(TRUE);
    Layout(site);
    CQKVControl* pControl = pFont->GetAt(1);
    // Set after Layout, so that the control lies inside the 40 by 40 pictures whatever place the
    // layout gave it.
    pControl->SetRect(CRect(5, 5, 35, 27));
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    const COLORREF clrBack = RGB(1, 2, 3);
    wndtest::Dib normal(40, 40, clrBack), selected(40, 40, clrBack);
    // The function returns FALSE in all three cases here, so the return value does not tell
    // whether an entry was drawn; only the ink further down does.
    EXPECT_FALSE(pTheme->DrawGroupedControlEntry(&normal.dc, pControl));
    pControl->SetSelected(TRUE);
    EXPECT_FALSE(pTheme->DrawGroupedControlEntry(&selected.dc, pControl));
    pControl->SetSelected(FALSE);
    ::GdiFlush();
    // This half gives the next line its meaning: an unselected grouped control does leave ink, so
    // an empty picture for the selected one is a decision and not a drawing that never works.
    EXPECT_FALSE(InkBounds(normal, clrBack).IsRectEmpty());
    EXPECT_TRUE(InkBounds(selected, clrBack).IsRectEmpty());
    // A control outside a grouped group gets nothing either.
    pFont->SetControlsGrouping(FALSE);
    // No new Layout follows the change of grouping, so the drawing has to notice it without one.
    wndtest::Dib plain(40, 40, clrBack);
    EXPECT_FALSE(pTheme->DrawGroupedControlEntry(&plain.dc, pControl));
    ::GdiFlush();
    EXPECT_TRUE(InkBounds(plain, clrBack).IsRectEmpty());
}

TEST(RibbonSystemTheme, ShowsInTheDefaultLook)
{
    ThemeScope theme(0);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->AddSystemButton(500);
    pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900)->SetCaption(_T("Save"));
    pRibbon->GetTab(0)->GetGroups()->GetAt(1)->ShowOptionButton(TRUE);
    Layout(site);
    // The picture covers everything added above, so a change to these captions, to BuildRibbon or
    // to the size of the site needs a new golden picture too.
    EXPECT_TRUE(MatchesGolden(pRibbon, "default_look"));
}

// A context tab keeps the Office 2007 images of the base when hot or selected (selected and hot, the plain tab's
// state 4); a plain tab is drawn from the look's markup instead.
TEST(RibbonSystemTheme, ContextTabsKeepTheStyleImages)
{
    ThemeScope theme(0);
    CRibbonSite site(900, 400);
    BuildRibbon(site.m_pRibbon);
    Layout(site);
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    ASSERT_NE(nullptr, pTheme);
    CQKVRibbonControlTab* pTabs = site.m_pRibbon->GetControlTab();
    CQKVRibbonTab* pHome = site.m_pRibbon->GetTab(0);
    CQKVRibbonTab* pFormat = site.m_pRibbon->GetTab(2);
    // The context rows below mean nothing unless this tab really has a context colour, so the test
    // stops here if it has none.
    ASSERT_NE(0, pFormat->GetContextColor());
    // nSelected is the tab index to select, where 0 is pHome and 2 is pFormat; pHot is the tab to
    // highlight, NULL for none; pTab is the one looked at. The image is state nState out of
    // nCount. bImage is the expected answer, so the plain rows name the image that must not
    // appear.
    const struct
    {
        const char* pszName;
        int nSelected;
        CQKVRibbonTab *pHot, *pTab;
        LPCTSTR lpszImage;
        int nState, nCount;
        BOOL bKeyed;
        bool bImage;
    } cases[] = {
        {"selected context tab", 2, NULL, pFormat, _T("CONTEXTTABBLUE"), 3, 5, FALSE, true},
        {"hot context tab", 0, pFormat, pFormat, _T("CONTEXTTABBLUE"), 1, 5, FALSE, true},
        {"selected and hot context tab", 2, pFormat, pFormat, _T("RIBBONTAB"), 4, 6, TRUE, true},
        {"selected plain tab", 0, NULL, pHome, _T("RIBBONTAB"), 3, 6, TRUE, false},
        {"hot plain tab", 2, pHome, pHome, _T("RIBBONTAB"), 1, 6, TRUE, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Each case sets both the selection and the highlight, so no state leaks in from the case
        // before.
        pTabs->SetCurSel(c.nSelected);
        TabAccess::Highlight(pTabs, c.pHot);
        EXPECT_EQ(c.bImage, TabShowsImage(pTheme, c.pTab, c.lpszImage, c.nState, c.nCount, c.bKeyed));
    }
    // Leaves no tab highlighted when the site is torn down.
    TabAccess::Highlight(pTabs, NULL);
}

namespace
{
// The tolerance holds for each channel by itself, not for their sum. With 8, a colour that is off
// by 8 in all three channels passes and one that is off by 9 in a single channel fails.
bool Near(COLORREF a, COLORREF b, int nTolerance)
{
    return abs(GetRValue(a) - GetRValue(b)) <= nTolerance && abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

// A plain sum from 0 to 765 without weights, good enough for saying which of two pixels is
// lighter.
int Brightness(COLORREF clr)
{
    return GetRValue(clr) + GetGValue(clr) + GetBValue(clr);
}
} // namespace

// Without composition, every look but Office 2007 draws the skinned frame's caption as the system's caption
// gradient (its bottom line in the caption colour) in the active and the inactive colours, and a light band
// behind the quick access controls from 4 pixels below their top.
TEST(RibbonSystemTheme, FrameCaptionIsTheSystemCaptionGradientWithABandBehindTheQuickAccessControls)
{
    // Gradient colours apart from the plain ones, which the prefix's colours are not.
    dm_test::CSysColorsScope colours({{COLOR_ACTIVECAPTION, RGB(40, 80, 160)},
                                      {COLOR_GRADIENTACTIVECAPTION, RGB(200, 220, 250)},
                                      {COLOR_INACTIVECAPTION, RGB(90, 90, 90)},
                                      {COLOR_GRADIENTINACTIVECAPTION, RGB(220, 220, 220)}});
    // The pixel checks need caption and gradient colours further apart than their tolerance of 8,
    // which the replacements guarantee, as red 40 against 200 for the active pair.
    ASSERT_TRUE(colours.IsActive());
    // Look 6 is left out because its paint manager is not the system one, and the assertion on
    // pTheme would stop the test.
    for (int nTheme : {0, 1, 2, 3, 4, 7})
    {
        SCOPED_TRACE(::testing::Message() << "theme " << nTheme);
        ThemeScope theme(nTheme);
        CRibbonSite site(800, 400);
        CQKVRibbonBar* pRibbon = site.m_pRibbon;
        BuildRibbon(pRibbon);
        for (int i = 0; i < 3; i++)
            pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900 + i);
        CQKVOffice2007FrameHook hook;
        // The hook goes in before Layout, so that the caption and quick access rectangles read
        // below are worked out with it in place.
        pRibbon->SetFrameHook(&hook);
        Layout(site);
        CQKVRibbonSystemTheme* pTheme = SystemTheme();
        ASSERT_NE(nullptr, pTheme);
        ASSERT_FALSE(pRibbon->IsDwmEnabled());
        const CRect rcCaption = pRibbon->GetCaptionRect();
        const CRect qa = pRibbon->GetQuickAccessRect();
        const int H = pRibbon->GetStoredQuickAccessHeight();
        ASSERT_GT(rcCaption.Height(), 10);
        ASSERT_FALSE(qa.IsRectEmpty());
        CRect rcClient;
        pRibbon->GetClientRect(&rcClient);
        const COLORREF kBack = RGB(1, 2, 3);
        const struct
        {
            BOOL bActive;
            int nCaption, nGradient;
        } states[] = {{TRUE, COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION},
                      {FALSE, COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION}};
        for (const auto& s : states)
        {
            SCOPED_TRACE(s.bActive ? "active" : "inactive");
            // The same caption is drawn twice, once with and once without the quick access
            // controls. The gradient is identical in both, so the pixels that differ are the band.
            wndtest::Dib dib(rcClient.Width(), rcClient.Height(), kBack),
                bare(rcClient.Width(), rcClient.Height(), kBack);
            pTheme->DrawFrameCaption(&dib.dc, pRibbon, s.bActive);
            pRibbon->ShowQuickAccess(FALSE);
            pTheme->DrawFrameCaption(&bare.dc, pRibbon, s.bActive);
            // Shown again at once, because the next state draws its first picture with the
            // controls visible.
            pRibbon->ShowQuickAccess(TRUE);
            ::GdiFlush();
            // The caption's right end: the gradient from its top, through the caption colour at a fifth of its
            // height, and the caption colour's line at the bottom.
            int x = rcCaption.right - 3;
            const COLORREF clrCaption = ::GetSysColor(s.nCaption), clrGradient = ::GetSysColor(s.nGradient);
            EXPECT_TRUE(Near(clrGradient, bare.Pixel(x, rcCaption.top), 8)) << std::hex << bare.Pixel(x, rcCaption.top);
            int y = rcCaption.top + rcCaption.Height() / 5;
            EXPECT_TRUE(Near(clrCaption, bare.Pixel(x, y), 8)) << std::hex << bare.Pixel(x, y);
            EXPECT_EQ(clrCaption, bare.Pixel(x, rcCaption.bottom - 1));
            // The bottom of the rectangle is exclusive, so this row must still hold the untouched
            // background.
            EXPECT_EQ(kBack, bare.Pixel(x, rcCaption.bottom)) << "nothing below the caption";
            // The band: lighter pixels filling (qa.left - 14, qa.top + 4, qa.right - 3, qa.top + H).
            CRect rcBand(qa.left - 14, qa.top + 4, qa.right - 3, qa.top + H);
            CRect rcInk(0, 0, 0, 0);
            int nLighter = 0, nDifferent = 0;
            for (int py = 0; py < dib.cy; py++)
                for (int px = 0; px < dib.cx; px++)
                {
                    if (dib.Pixel(px, py) == bare.Pixel(px, py))
                        continue;
                    nDifferent++;
                    // Counts the changed pixels that became lighter; the two counters are equal
                    // only if no changed pixel got darker or kept its brightness.
                    nLighter += Brightness(dib.Pixel(px, py)) > Brightness(bare.Pixel(px, py)) ? 1 : 0;
                    CRect rcPixel(px, py, px + 1, py + 1);
                    if (rcInk.IsRectEmpty())
                        rcInk = rcPixel;
                    else
                        rcInk.UnionRect(rcInk, rcPixel);
                }
            // Without this the equality below would pass as 0 against 0 when no band is drawn.
            ASSERT_GT(nDifferent, 0) << "a band is drawn";
            EXPECT_EQ(nDifferent, nLighter);
            // Its stroke reaches a pixel past the rectangle; at the sharp top-left corner its join a few more.
            EXPECT_NEAR(rcBand.left, rcInk.left, 5);
            EXPECT_NEAR(rcBand.right, rcInk.right, 1);
            // The middle column keeps clear of the curved ends. The first differing row is kept
            // and the last one overwritten on each hit; yLast is inclusive, hence the comparison
            // with bottom - 1.
            int xMiddle = rcBand.CenterPoint().x, yFirst = -1, yLast = -1;
            for (int py = 0; py < dib.cy; py++)
                if (dib.Pixel(xMiddle, py) != bare.Pixel(xMiddle, py))
                {
                    yFirst = yFirst < 0 ? py : yFirst;
                    yLast = py;
                }
            EXPECT_NEAR(rcBand.top, yFirst, 1) << "from 4 pixels below the quick access top";
            EXPECT_NEAR(rcBand.bottom - 1, yLast, 1);
        }
        // The hook is declared after the site and so is destroyed before it. The ribbon has to let
        // go of it here, or it would hold a dangling pointer while the site is torn down.
        pRibbon->SetFrameHook(NULL);
    }
}

// The system menu in a system look: a window-coloured page inside a frame of the face colour, light and dark
// lines around the page, a light band at the top and a dark one at the bottom, the first column break's row in
// colour 30; the bottom buttons framed in the shadow colour over a light-to-face gradient, under their caption.
TEST(RibbonSystemTheme, SystemMenuIsAFacedFrameAroundAWindowColouredPage)
{
    // Four clearly different colours, so that an exact match on a pixel tells which system colour
    // painted it.
    dm_test::CSysColorsScope colours({{COLOR_BTNFACE, RGB(200, 200, 200)},
                                      {COLOR_BTNSHADOW, RGB(100, 100, 100)},
                                      {COLOR_BTNHIGHLIGHT, RGB(250, 250, 250)},
                                      {COLOR_WINDOW, RGB(255, 255, 220)}});
    ASSERT_TRUE(colours.IsActive());
    ThemeScope theme(0);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVRibbonControlSystemButton* pButton =
        dynamic_cast<CQKVRibbonControlSystemButton*>(pRibbon->AddSystemButton(500));
    ASSERT_NE(nullptr, pButton);
    CQKVRibbonSystemPopupBar* pMenu = new CQKVRibbonSystemPopupBar();
    pMenu->SetCommandBars(site.m_pCommandBars);
    CQKVControls* pControls = pMenu->GetControls();
    for (int i = 0; i < 4; i++)
        pControls->Add(qkvControlTypeButton, 100 + i)->SetCaption(_T("&Command"));
    CQKVControl* pList = pControls->AddControl(new CQKVRibbonControlSystemPopupBarListCaption(), 110);
    pList->SetCaption(_T("Recent"));
    CQKVControl* pExit = pControls->AddControl(new CQKVRibbonControlSystemPopupBarButton(), 120);
    pExit->SetCaption(_T("E&xit"));
    pButton->SetCommandBar(pMenu);
    // Gives up the reference held since new. It must come after SetCommandBar: the button then
    // keeps the menu alive, and pMenu stays usable below. Released earlier, the menu would be
    // destroyed.
    pMenu->InternalRelease();
    BuildRibbon(pRibbon);
    Layout(site);
    pRibbon->SetTrackingMode(TRUE, FALSE, FALSE);
    // The menu is really opened, since the checks need its window, its client size and the
    // laid-out places of its controls.
    ASSERT_TRUE(pRibbon->SetPopuped(pButton->GetIndex()));
    ASSERT_TRUE(pMenu->GetSafeHwnd());
    ASSERT_TRUE(pList->GetWrap()) << "the list begins a column";
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    ASSERT_NE(nullptr, pTheme);
    CRect rc;
    pMenu->GetClientRect(&rc);
    const int W = rc.Width(), H = rc.Height();
    const COLORREF clrFace = RGB(200, 200, 200), clrShadow = RGB(100, 100, 100), clrLight = RGB(250, 250, 250),
                   clrPage = RGB(255, 255, 220);
    {
        wndtest::Dib dib(W, H, RGB(1, 2, 3));
        pTheme->FillSystemPopupBar(&dib.dc, pMenu);
        ::GdiFlush();
        const int y = H / 2;
        // Read from the left edge inwards: shadow, face, then a light and a shadow line, then the
        // page; the right side mirrors the frame. Flat colours must match exactly, and the bands
        // get a tolerance of 12 because they are gradients. The grey 150 at H - 14 is halfway
        // between face 200 and shadow 100, so the bottom band is already half dark there and
        // reaches the shadow colour at H - 2.
        const struct
        {
            int x, y;
            COLORREF clr;
            int nTolerance;
        } pixels[] = {{0, y, clrShadow, 0},
                      {2, y, clrFace, 0},
                      {4, y, clrLight, 0},
                      {5, y, clrShadow, 0},
                      {8, y, clrPage, 0},
                      {W - 1, y, clrShadow, 0},
                      {W - 3, y, clrFace, 0},
                      {W - 6, y, clrShadow, 0},
                      {W - 3, 1, clrLight, 12},
                      {W - 3, 14, clrFace, 0},
                      {W / 2, H - 14, RGB(150, 150, 150), 12},
                      {W / 2, H - 2, clrShadow, 12}};
        for (const auto& p : pixels)
            EXPECT_TRUE(Near(p.clr, dib.Pixel(p.x, p.y), p.nTolerance))
                << p.x << "," << p.y << ": " << std::hex << dib.Pixel(p.x, p.y);
        CRect rcRow = pList->GetRowRect();
        EXPECT_EQ(QKVGetColorManager()->GetColor(30), dib.Pixel(rcRow.left + 2, rcRow.CenterPoint().y));
    }
    {
        // A frame in the shadow colour on the button's edge pixels, and nothing of it outside.
        const CRect rcExit = pExit->GetRect();
        // A new picture as large as the menu, because the button draws at its place in the menu.
        // Drawn over the page, the shadow lines of the menu's own frame would be counted as well.
        wndtest::Dib dib(W, H, RGB(1, 2, 3));
        pTheme->DrawSystemPopupBarButton(&dib.dc, pExit);
        ::GdiFlush();
        auto IsShadow = [&](COLORREF clr) { return clr == clrShadow; };
        const CPoint c = rcExit.CenterPoint();
        for (CPoint pt : {CPoint(c.x, rcExit.top), CPoint(c.x, rcExit.bottom - 1), CPoint(rcExit.left, c.y),
                          CPoint(rcExit.right - 1, c.y)})
            EXPECT_EQ(clrShadow, dib.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y;
        // The edge of a w by h rectangle has 2 * (w + h) - 4 pixels, so the limit lets 12 of them
        // be missing, for instance at the corners. A button of 80 by 22 has 200 edge pixels and
        // needs 188.
        int nFrame = dib.Count(rcExit.left, rcExit.top, rcExit.right, rcExit.bottom, IsShadow);
        EXPECT_GE(nFrame, 2 * (rcExit.Width() + rcExit.Height()) - 16) << "the whole way round";
        EXPECT_EQ(nFrame, dib.Count(0, 0, W, H, IsShadow)) << "nothing outside the button";
        // Both samples lie just inside the frame near the left edge, one close to the top and one
        // close to the bottom, to catch the two ends of the gradient.
        COLORREF clrTop = dib.Pixel(rcExit.left + 3, rcExit.top + 3);
        COLORREF clrBottom = dib.Pixel(rcExit.left + 3, rcExit.bottom - 3);
        EXPECT_TRUE(Near(clrLight, clrTop, 20)) << std::hex << clrTop;
        EXPECT_TRUE(Near(clrFace, clrBottom, 20)) << std::hex << clrBottom;
        // Only pixels in exactly the text colour count, so smoothed glyph edges do not; a handful
        // is enough to show that the caption was drawn. The outer two pixels are left out to keep
        // the frame from counting.
        COLORREF clrText = site.m_pCommandBars->GetPaintManager()->GetControlTextColor(pExit);
        EXPECT_GT(dib.Count(rcExit.left + 2, rcExit.top + 2, rcExit.right - 2, rcExit.bottom - 2,
                            [&](COLORREF clr) { return clr == clrText; }),
                  5)
            << "its caption";
    }
    // Tracking ends and messages are pumped while the site, the ribbon and the replaced colours
    // still exist, so that the open menu is dealt with before they go.
    pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(20);
}
