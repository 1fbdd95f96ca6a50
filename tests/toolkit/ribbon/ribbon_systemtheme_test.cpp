// The ribbon in the looks that are not Office 2007: system colours, the markup-drawn parts and their
// geometry, the glyphs drawn with lines, and the golden picture of a whole ribbon in the default look.
#include "ribbon_test_support.h"

#include "ribbon/QKVRibbonSystemTheme.h"

using namespace ribbontest;

namespace
{
CQKVRibbonSystemTheme* SystemTheme()
{
    return dynamic_cast<CQKVRibbonSystemTheme*>(RibbonPM());
}

// The smallest rectangle holding every pixel that is not clrBack; empty when none.
CRect InkBounds(const wndtest::Dib& dib, COLORREF clrBack)
{
    CRect rc(0, 0, 0, 0);
    for (int y = 0; y < dib.cy; y++)
        for (int x = 0; x < dib.cx; x++)
        {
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
    struct
    {
        int nTheme;
        bool bSystem;
    } cases[] = {{0, true}, {1, true}, {2, true}, {6, false}};
    for (const auto& c : cases)
    {
        ThemeScope theme(c.nTheme);
        EXPECT_EQ(c.bSystem, SystemTheme() != nullptr) << c.nTheme;
        ASSERT_NE(nullptr, RibbonPM()) << c.nTheme;
        // The metrics stay the ribbon's in every look.
        EXPECT_EQ(23, RibbonPM()->m_nTabHeight) << c.nTheme;
    }
    ThemeScope theme(0);
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    ASSERT_NE(nullptr, pTheme);
    struct
    {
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
    EXPECT_EQ("<Path Data='M0 0 S 9 0 9 18 L 102 18 S 111 18 111 9 l 0 0 S  111 0 102 0 Z' Stroke='#22FFFFFF' "
              "StrokeThickness='2' Fill='#44FFFFFF' ></Path>",
              std::string(CQKVRibbonSystemTheme::FormatQuickAccessArea(100, 22)));
}

TEST(RibbonSystemTheme, SystemButtonIsAlwaysTheSameRoundButtonCentred)
{
    ThemeScope theme(0);
    CRibbonSite site(800, 400);
    BuildRibbon(site.m_pRibbon);
    CQKVControl* pButton = site.m_pRibbon->AddSystemButton(500);
    Layout(site);
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    ASSERT_NE(nullptr, pTheme);
    const COLORREF clrBack = RGB(1, 2, 3);
    CRect rcFirst;
    for (CRect rc : {CRect(10, 10, 70, 70), CRect(20, 20, 60, 58), CRect(0, 0, 80, 80)})
    {
        wndtest::Dib dib(100, 100, clrBack);
        pTheme->DrawSystemButton(&dib.dc, pButton, rc);
        ::GdiFlush();
        CRect rcInk = InkBounds(dib, clrBack);
        ASSERT_FALSE(rcInk.IsRectEmpty());
        CRect rcTemplate(CPoint((rc.left + rc.right - 46) / 2, (rc.top + rc.bottom - 45) / 2), CSize(46, 45));
        EXPECT_TRUE(rcTemplate.PtInRect(rcInk.TopLeft()) && rcTemplate.PtInRect(rcInk.BottomRight() - CSize(1, 1)))
            << rcInk.left << "," << rcInk.top << " " << rcInk.right << "," << rcInk.bottom;
        // The same button, only moved.
        rcInk.OffsetRect(-rcTemplate.left, -rcTemplate.top);
        if (rcFirst.IsRectEmpty())
            rcFirst = rcInk;
        EXPECT_EQ(rcFirst, rcInk);
    }
    // Three states, three faces.
    wndtest::Dib normal(60, 60, clrBack), selected(60, 60, clrBack);
    pTheme->DrawSystemButton(&normal.dc, pButton, CRect(0, 0, 60, 60));
    pButton->SetSelected(TRUE);
    pTheme->DrawSystemButton(&selected.dc, pButton, CRect(0, 0, 60, 60));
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
    wndtest::Dib dib(40, 40, RGB(128, 128, 128));
    EXPECT_EQ(CSize(15, 14), pTheme->DrawGroupOptionButton(&dib.dc, pOption, FALSE));
    pOption->SetRect(CRect(10, 10, 25, 24));
    EXPECT_EQ(CSize(15, 14), pTheme->DrawGroupOptionButton(&dib.dc, pOption, TRUE));
    ::GdiFlush();
    int x = (10 + 25 - 6) / 2, y = (10 + 24 - 8) / 2;
    struct
    {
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
    pControl->SetRect(CRect(5, 5, 35, 27));
    CQKVRibbonSystemTheme* pTheme = SystemTheme();
    const COLORREF clrBack = RGB(1, 2, 3);
    wndtest::Dib normal(40, 40, clrBack), selected(40, 40, clrBack);
    EXPECT_FALSE(pTheme->DrawGroupedControlEntry(&normal.dc, pControl));
    pControl->SetSelected(TRUE);
    EXPECT_FALSE(pTheme->DrawGroupedControlEntry(&selected.dc, pControl));
    pControl->SetSelected(FALSE);
    ::GdiFlush();
    EXPECT_FALSE(InkBounds(normal, clrBack).IsRectEmpty());
    EXPECT_TRUE(InkBounds(selected, clrBack).IsRectEmpty());
    // A control outside a grouped group gets nothing either.
    pFont->SetControlsGrouping(FALSE);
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
    EXPECT_TRUE(MatchesGolden(pRibbon, "default_look"));
}
