// The ribbon paint manager: its metrics from the edit height and the menu font, its colours from the
// style, which image and state each part draws, and the golden pictures of whole ribbons in the ribbon look.
#include "ribbon_test_support.h"

#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVWinThemeWrapper.h"

#include <memory>

using namespace ribbontest;

namespace
{
const DWORD kCommit = QKV_LM_HORZ | QKV_LM_HORZDOCK | QKV_LM_COMMIT;
} // namespace

TEST(RibbonPaintManager, MetricsFollowTheEditHeightAndTheMenuFont)
{
    ThemeScope theme(0);
    CQKVPaintManager* pPaintManager = CQKVPaintManager::GetGlobal();
    CQKVRibbonPaintManager* pRibbon = RibbonPM();
    ASSERT_NE(nullptr, pRibbon);
    EXPECT_EQ(pRibbon, RibbonPM());
    struct Case
    {
        int nEditHeight;
        int nFontHeight;
        int nTabHeight;
        int nGroupCaption;
        int nGroupButton;
    } cases[] = {{0, 0, 23, 17, 66}, {20, 12, 23, 17, 66}, {30, 16, 32, 24, 90}, {22, 11, 23, 17, 66}};
    for (const Case& c : cases)
    {
        pPaintManager->m_nEditHeight = c.nEditHeight;
        pPaintManager->m_nFontHeight = c.nFontHeight;
        pRibbon->RefreshMetrics();
        EXPECT_EQ(c.nTabHeight, pRibbon->m_nTabHeight) << c.nEditHeight;
        EXPECT_EQ(c.nGroupCaption, pRibbon->m_nGroupCaptionHeight) << c.nFontHeight;
        CQKVRibbonGroup* pGroup = new CQKVRibbonGroup();
        CQKVControl* pButton = pGroup->GetControlGroupPopup();
        pButton->SetRibbonGroup(pGroup);
        pButton->SetCaption(_T("Group"));
        wndtest::Dib dib(10, 10);
        EXPECT_EQ(c.nGroupButton, pRibbon->DrawGroupPopupButton(&dib.dc, pButton, FALSE).cy) << c.nEditHeight;
        pButton->SetRibbonGroup(NULL);
        pGroup->InternalRelease();
    }
    pPaintManager->m_nEditHeight = 0;
    pPaintManager->m_nFontHeight = 0;
    pRibbon->RefreshMetrics();
    EXPECT_EQ(std::max(18, ::GetSystemMetrics(SM_CYCAPTION) + 1), pRibbon->m_nCaptionHeight);
    EXPECT_EQ(CSize(15, 14), pRibbon->DrawGroupOptionButton(NULL, NULL, FALSE));
}

TEST(RibbonPaintManager, ColoursAndNamesComeFromTheStyle)
{
    ThemeScope theme(6);
    CQKVRibbonPaintManager* pRibbon = RibbonPM();
    EXPECT_EQ(RGB(191, 219, 255), pRibbon->m_clrRibbonFace);
    EXPECT_EQ(RGB(62, 106, 170), pRibbon->m_clrGroupCaptionText);
    EXPECT_EQ(RGB(213, 226, 243), pRibbon->m_clrMinimizedFrameEdgeHighLight);
    EXPECT_EQ(RGB(155, 187, 227), pRibbon->m_clrMinimizedFrameEdgeShadow);
    EXPECT_EQ(RGB(216, 216, 216), pRibbon->m_clrRecentFileListEdgeShadow);
    EXPECT_EQ(RGB(245, 245, 245), pRibbon->m_clrRecentFileListEdgeHighLight);
    EXPECT_EQ(RGB(21, 66, 139), (COLORREF)pRibbon->GetTabPaintManager()->GetColorSet()->m_clrTabText);
    EXPECT_EQ(23, pRibbon->m_nTabHeight);
    EXPECT_EQ(17, pRibbon->m_nGroupCaptionHeight);

    LPCTSTR names[] = {_T(""), _T("BLUE"), _T("YELLOW"), _T("GREEN"), _T("RED"), _T("PURPLE"), _T("CYAN"), _T("ORANGE"), _T("")};
    for (int i = 0; i <= 8; i++)
        EXPECT_EQ(CString(names[i]), GetContextColorName(i)) << i;
    EXPECT_EQ(CString(), GetContextColorName(-1));
    // Every context colour has its group button (the cyan one under its proper name too).
    for (int i = 1; i <= 7; i++)
        EXPECT_NE(nullptr, QKVGetOffice2007Images()->GetImage(FormatString(_T("CONTEXTTAB%sGROUPBUTTON"), GetContextColorName(i))))
            << i;
}

TEST(RibbonPaintManager, TabsDrawTheirStateImages)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->CalcDockingLayout(900, kCommit);
    CQKVRibbonPaintManager* pRibbonPM = RibbonPM();
    CQKVRibbonControlTab* pTabs = pRibbon->GetControlTab();

    auto drawn = [&](CQKVRibbonTab* pTab, LPCTSTR lpszImage, int nState, int nCount, BOOL bKeyed)
    { return TabShowsImage(pRibbonPM, pTab, lpszImage, nState, nCount, bKeyed); };
    CQKVRibbonTab* pHome = pRibbon->GetTab(0);
    CQKVRibbonTab* pFormat = pRibbon->GetTab(2);
    EXPECT_TRUE(drawn(pHome, _T("RIBBONTAB"), 3, 6, TRUE));
    // A selected context tab shows its colour; selected and hot it shows the plain selected-hot tab.
    pTabs->SetCurSel(2);
    EXPECT_TRUE(drawn(pFormat, _T("CONTEXTTABBLUE"), 3, 5, FALSE));
    TabAccess::Highlight(pTabs, pFormat);
    EXPECT_TRUE(drawn(pFormat, _T("RIBBONTAB"), 4, 6, TRUE));
    // Hot and not selected.
    TabAccess::Highlight(pTabs, pHome);
    EXPECT_TRUE(drawn(pHome, _T("RIBBONTAB"), 1, 6, TRUE));

    // Minimised with its popup closed the selected tab is drawn as not selected.
    TabAccess::Highlight(pTabs, NULL);
    pTabs->SetCurSel(0);
    pRibbon->SetRibbonMinimized(TRUE);
    wndtest::Dib dib(900, 200, RGB(1, 2, 3));
    pRibbonPM->DrawTab(&dib.dc, pHome);
    ::GdiFlush();
    CRect rc = pHome->GetRect();
    EXPECT_EQ(rc.Width() * (rc.Height() - 2), dib.Count(rc.left, rc.top + 1, rc.right, rc.bottom - 1,
                                                         [](COLORREF c) { return c == RGB(1, 2, 3); }));
}

// A tab squeezed below its caption's length (more tabs than the row holds) gets a separator line at its right
// edge and, being neither selected nor hot, nothing else; at full length it draws nothing.
TEST(RibbonPaintManager, SqueezedTabsGetASeparatorLine)
{
    ThemeScope theme(6);
    const COLORREF kBack = RGB(1, 2, 3);
    for (int nMoreTabs : {0, 30})
    {
        SCOPED_TRACE(::testing::Message() << nMoreTabs << " more tabs");
        CRibbonSite site(600, 400);
        BuildRibbon(site.m_pRibbon);
        for (int i = 0; i < nMoreTabs; i++)
            site.m_pRibbon->AddTab(_T("Page Layout"), 10 + i);
        Layout(site);
        CQKVRibbonTab* pInsert = site.m_pRibbon->GetTab(1);
        bool bSqueezed = pInsert->GetButtonLength() < pInsert->GetContentLength();
        EXPECT_EQ(nMoreTabs > 0, bSqueezed);
        CRect rc = pInsert->GetRect();
        CQKVTabPaintManager::InflateByPosition(rc, CRect(0, 1, -1, -1), 0);
        ASSERT_GT(rc.Width(), 0);
        wndtest::Dib dib(600, 200, kBack), ref(600, 200, kBack);
        RibbonPM()->DrawTab(&dib.dc, pInsert);
        CQKVOffice2007Image* pLine = QKVGetOffice2007Images()->GetImage(_T("RIBBONTABSEPARATOR"));
        ASSERT_NE(nullptr, pLine);
        CRect rcLine(rc.right, rc.top, rc.right + 1, rc.bottom);
        if (bSqueezed)
            pLine->DrawImageTransparent(&ref.dc, rcLine, pLine->GetSourceRect(0, 1), CRect(0, 0, 0, 0), (COLORREF)-1);
        ::GdiFlush();
        EXPECT_TRUE(SameArea(dib, ref, CRect(0, 0, dib.cx, dib.cy))) << "the line alone";
        int nLine = dib.Count(rcLine.left, rcLine.top, rcLine.right, rcLine.bottom,
                              [kBack](COLORREF clr) { return clr != kBack; });
        EXPECT_EQ(bSqueezed, nLine > rc.Height() / 2);
    }
}

TEST(RibbonPaintManager, MinimisedRibbonEndsWithTwoEdgeLines)
{
    ThemeScope theme(6);
    CRibbonSite site(600, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->SetRibbonMinimized(TRUE);
    Layout(site);
    cbtest::BarPicture pic(pRibbon);
    CQKVRibbonPaintManager* pRibbonPM = RibbonPM();
    EXPECT_EQ(pRibbonPM->m_clrMinimizedFrameEdgeShadow, pic.Pixel(300, pic.cy - 2));
    EXPECT_EQ(pRibbonPM->m_clrMinimizedFrameEdgeHighLight, pic.Pixel(300, pic.cy - 1));
    EXPECT_EQ(pRibbonPM->m_clrRibbonFace, pic.Pixel(300, pic.cy - 3));
    EXPECT_TRUE(MatchesGolden(pRibbon, "minimized"));
}

TEST(RibbonPaintManager, GroupsDrawTheirCaptionAndHotState)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    Layout(site);
    CQKVRibbonGroup* pGroup = pRibbon->GetTab(0)->GetGroups()->GetAt(1);
    CRect rc = pGroup->GetRect();
    int nCaption = RibbonPM()->m_nGroupCaptionHeight;
    cbtest::BarPicture normal(pRibbon);
    // The caption strip has caption text in the caption colour.
    EXPECT_GT(normal.Count(rc.left, rc.bottom - nCaption, rc.right, rc.bottom,
                           [](COLORREF c) { return c == RGB(62, 106, 170); }),
              10);
    // Highlighted, the group's own frame changes and nothing else does.
    pRibbon->HighlightGroup(pGroup);
    EXPECT_TRUE(pGroup->IsHighlighted());
    cbtest::BarPicture hot(pRibbon);
    int nInside = 0, nOutside = 0;
    for (int y = 0; y < normal.cy; y++)
        for (int x = 0; x < normal.cx; x++)
            if (normal.Pixel(x, y) != hot.Pixel(x, y))
                (rc.PtInRect(CPoint(x, y)) ? nInside : nOutside)++;
    EXPECT_GT(nInside, rc.Width() * 2);
    EXPECT_EQ(0, nOutside);
}

// A collapsed group's button shows the group's icon: a small one in a frame, 9 pixels below the top; a large
// one without the frame, 4 pixels below the top.
TEST(RibbonPaintManager, CollapsedGroupButtonFramesOnlyASmallIcon)
{
    CNarrowRibbon narrow;
    CQKVRibbonGroup* pEditing = narrow.m_pEditing;
    ASSERT_TRUE(pEditing->IsReduced());
    CQKVControl* pButton = pEditing->GetControlGroupPopup();
    CRect rc = pButton->GetRect();
    // The button drawn with an icon of the size (0: none) for the group's id, a red square but for its corner.
    auto draw = [&](int nSize) {
        QKVGetImageManager()->RemoveAll();
        if (nSize)
        {
            CClientDC dc(NULL);
            CBitmap bmp;
            bmp.CreateCompatibleBitmap(&dc, nSize, nSize);
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            CBitmap* pOld = mem.SelectObject(&bmp);
            mem.FillSolidRect(0, 0, nSize, nSize, RGB(200, 0, 0));
            // The corner's colour is the icon's transparent one.
            mem.SetPixel(0, 0, RGB(0, 255, 0));
            mem.SelectObject(pOld);
            UINT nId = (UINT)pButton->GetID();
            QKVGetImageManager()->SetIconsFromBitmap(bmp, &nId, 1, nSize, nSize, qkvImageNormal, FALSE);
        }
        auto pDib = std::make_unique<wndtest::Dib>(rc.right + 10, rc.bottom + 10, RGB(1, 2, 3));
        RibbonPM()->DrawGroupPopupButton(&pDib->dc, pButton, TRUE);
        ::GdiFlush();
        return pDib;
    };
    auto bare = draw(0), small = draw(16), large = draw(32);
    QKVGetImageManager()->RemoveAll();
    int x = rc.CenterPoint().x;
    auto red = [](COLORREF c) { return c == RGB(200, 0, 0); };
    // The frame's top edge shows above either icon only with the small one.
    CRect rcAbove(x - 10, rc.top + 2, x + 10, rc.top + 4);
    EXPECT_FALSE(SameArea(*bare, *small, rcAbove));
    EXPECT_TRUE(SameArea(*bare, *large, rcAbove));
    // Where each icon begins.
    EXPECT_FALSE(red(small->Pixel(x, rc.top + 8)));
    EXPECT_TRUE(red(small->Pixel(x, rc.top + 9)));
    EXPECT_FALSE(red(large->Pixel(x, rc.top + 3)));
    EXPECT_TRUE(red(large->Pixel(x, rc.top + 4)));
    EXPECT_EQ(0, bare->Count(rc.left, rc.top, rc.right, rc.bottom, red));
}

// From 55 x 55 pixels the system button is drawn with the style's large round button, below that with the
// ordinary one; either is centred in the rectangle.
TEST(RibbonPaintManager, SystemButtonTakesTheLargeImageFrom55Pixels)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    BuildRibbon(site.m_pRibbon);
    CQKVControl* pButton = site.m_pRibbon->AddSystemButton(500);
    Layout(site);
    const COLORREF clrBack = RGB(1, 2, 3);
    auto inked = [&](int nSize, int x0, int x1) {
        wndtest::Dib dib(nSize, nSize, clrBack);
        RibbonPM()->DrawSystemButton(&dib.dc, pButton, CRect(0, 0, nSize, nSize));
        ::GdiFlush();
        return dib.Count(x0, 0, x1, nSize, [&](COLORREF c) { return c != clrBack; });
    };
    // The ordinary button is 38 pixels wide: centred in 54 it leaves 8 pixels free on each side.
    EXPECT_EQ(0, inked(54, 0, 8));
    EXPECT_EQ(0, inked(54, 46, 54));
    EXPECT_GT(inked(54, 8, 46), 0);
    // The large one, 52 wide, reaches within 2 pixels of the edges of 55.
    EXPECT_GT(inked(55, 0, 8), 0);
    EXPECT_GT(inked(55, 47, 55), 0);
}

TEST(RibbonPaintManager, GoldenPictures)
{
    ThemeScope theme(6);
    struct Case
    {
        const char* pszName;
        int nWidth;
        std::function<void(CQKVRibbonBar*)> setup;
    } cases[] = {
        {"context_tab", 900, [](CQKVRibbonBar* p) { p->SetCurSel(2); }},
        // Three controls a group: no column to stack, so the rightmost groups collapse.
        {"collapsed_groups", 300,
         [](CQKVRibbonBar* p) {
             for (int g = 1; g <= 2; g++)
                 for (int i = 5; i >= 3; i--)
                     p->GetTab(0)->GetGroups()->GetAt(g)->RemoveAt(i);
         }},
        {"quick_access_above", 900,
         [](CQKVRibbonBar* p) {
             for (int i = 0; i < 4; i++)
                 p->GetQuickAccessControls()->Add(qkvControlTypeButton, 1000 + i)->SetCaption(_T("Q"));
         }},
        {"quick_access_below", 900,
         [](CQKVRibbonBar* p) {
             for (int i = 0; i < 4; i++)
                 p->GetQuickAccessControls()->Add(qkvControlTypeButton, 1000 + i)->SetCaption(_T("Q"));
             p->ShowQuickAccessBelowRibbon(TRUE);
         }},
    };
    for (const Case& c : cases)
    {
        CRibbonSite site(c.nWidth, 400);
        BuildRibbon(site.m_pRibbon);
        c.setup(site.m_pRibbon);
        Layout(site);
        EXPECT_TRUE(MatchesGolden(site.m_pRibbon, c.pszName)) << c.pszName;
    }
}

TEST(RibbonPaintManager, GroupedSplitButtonsDrawJoinedSegments)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonGroup* pGroup = site.m_pRibbon->AddTab(_T("&Home"), 1)->AddGroup(_T("Font"), 100);
    pGroup->SetControlsGrouping(TRUE);
    CQKVControl* arrSplit[3];
    for (int i = 0; i < 3; i++)
    {
        // Without caption or icon: the frame alone shows.
        arrSplit[i] = pGroup->Add(qkvControlTypeSplitPopup, 1000 + i, _T(""));
        arrSplit[i]->SetStyle(qkvStyleCaptionOnly);
        arrSplit[i]->SetWidth(40);
    }
    Layout(site);
    CQKVPaintManager* pPaintManager = CQKVPaintManager::GetGlobal();
    int nSplit = pPaintManager->m_nSplitButtonDropDownWidth;
    // The drawn part of rc equals state nState of the image drawn there the same way.
    auto shows = [](const wndtest::Dib& dib, CRect rc, LPCTSTR lpszImage, int nState, int nCount) {
        CQKVOffice2007Image* pImage = QKVGetOffice2007Images()->GetImage(lpszImage);
        if (!pImage)
            return false;
        wndtest::Dib ref(dib.cx, dib.cy, RGB(1, 2, 3));
        pImage->DrawImageTransparent(&ref.dc, rc, pImage->GetSourceRect(nState, nCount), CRect(2, 2, 2, 2),
                                     RGB(255, 0, 255));
        ::GdiFlush();
        return SameArea(dib, ref, rc);
    };
    struct Case
    {
        int nIndex;
        int nSelected;
        LPCTSTR lpszCommand, lpszDropDown;
        int nCommand, nDropDown;   // states: the grouped images' idle look is state 0
    } cases[] = {
        {0, 0, _T("TOOLBARBUTTONSSPECIALSPLITLEFT"), _T("TOOLBARBUTTONSSPECIALSPLITDROPDOWNCENTER"), 0, 0},
        {1, 0, _T("TOOLBARBUTTONSSPECIALSPLITCENTER"), _T("TOOLBARBUTTONSSPECIALSPLITDROPDOWNCENTER"), 0, 0},
        {2, 0, _T("TOOLBARBUTTONSSPECIALSPLITCENTER"), _T("TOOLBARBUTTONSSPECIALSPLITDROPDOWNRIGHT"), 0, 0},
        {0, 1, _T("TOOLBARBUTTONSSPECIALSPLITLEFT"), _T("TOOLBARBUTTONSSPECIALSPLITDROPDOWNCENTER"), 6, 5},
        {1, 1, _T("TOOLBARBUTTONSSPECIALSPLITCENTER"), _T("TOOLBARBUTTONSSPECIALSPLITDROPDOWNCENTER"), 6, 5},
        {2, 1, _T("TOOLBARBUTTONSSPECIALSPLITCENTER"), _T("TOOLBARBUTTONSSPECIALSPLITDROPDOWNRIGHT"), 6, 5},
    };
    for (const Case& c : cases)
    {
        CQKVControl* pControl = arrSplit[c.nIndex];
        pControl->SetSelected(c.nSelected);
        CRect rc = pControl->GetRect();
        ASSERT_GT(rc.Width(), nSplit) << c.nIndex;
        wndtest::Dib dib(rc.right + 2, rc.bottom + 2, RGB(1, 2, 3));
        pPaintManager->DrawControl(&dib.dc, pControl);
        ::GdiFlush();
        CRect rcCommand(rc.left, rc.top, rc.right - nSplit, rc.bottom);
        // The drop-down part is checked above its arrow, which is drawn over the segment.
        CRect rcDropDown(rc.right - nSplit, rc.top, rc.right, rc.CenterPoint().y - 3);
        CRect rcDropDownImage(rc.right - nSplit, rc.top, rc.right, rc.bottom);
        EXPECT_TRUE(shows(dib, rcCommand, c.lpszCommand, c.nCommand, 7)) << c.nIndex << " " << c.nSelected;
        wndtest::Dib dropDown(dib.cx, dib.cy, RGB(1, 2, 3));
        CQKVOffice2007Image* pDropDown = QKVGetOffice2007Images()->GetImage(c.lpszDropDown);
        ASSERT_TRUE(pDropDown);
        pDropDown->DrawImageTransparent(&dropDown.dc, rcDropDownImage, pDropDown->GetSourceRect(c.nDropDown, 6),
                                        CRect(2, 2, 2, 2), RGB(255, 0, 255));
        ::GdiFlush();
        EXPECT_TRUE(SameArea(dib, dropDown, rcDropDown)) << c.nIndex << " " << c.nSelected;
        pControl->SetSelected(0);
    }
}

namespace
{
// The pixels drawn for the button part of a caption-only split button in a ribbon group (grouped or not,
// selected or idle), under the current theme.
int SplitButtonFrameDrawn(BOOL bGrouping, BOOL bSelected)
{
    CRibbonSite site;
    CQKVRibbonGroup* pGroup = site.m_pRibbon->AddTab(_T("&Home"), 1)->AddGroup(_T("Font"), 100);
    pGroup->SetControlsGrouping(bGrouping);
    CQKVControl* pSplit = pGroup->Add(qkvControlTypeSplitPopup, 1000, _T(""));
    pSplit->SetStyle(qkvStyleCaptionOnly);
    pSplit->SetWidth(40);
    Layout(site);
    if (bSelected)
        pSplit->SetSelected(1);
    CRect rc = pSplit->GetRect();
    wndtest::Dib dib(rc.right + 2, rc.bottom + 2, RGB(1, 2, 3));
    CQKVPaintManager::GetGlobal()->DrawControl(&dib.dc, pSplit);
    ::GdiFlush();
    const int nSplit = CQKVPaintManager::GetGlobal()->m_nSplitButtonDropDownWidth;
    return dib.Count(rc.left, rc.top, rc.right - nSplit - 1, rc.bottom,
                     [](COLORREF clr) { return clr != RGB(1, 2, 3); });
}
}   // namespace

// The joined split segments are the ribbon look's: the Office 2007 look and the system-colour looks keep the
// split frame of their command-bar theme, which shows nothing for an idle button.
TEST(RibbonPaintManager, OnlyTheRibbonLookJoinsGroupedSplitButtons)
{
    for (int nTheme : {0, 5, 6})
    {
        SCOPED_TRACE(nTheme);
        ThemeScope theme(nTheme);
        EXPECT_EQ(nTheme == 6, SplitButtonFrameDrawn(TRUE, FALSE) > 0);
    }
}

// A style without the joined segments draws a grouped split button's frame as any missing image: not at all,
// where an ungrouped one still shows the free-standing images of the same style.
TEST(RibbonPaintManager, GroupedSplitButtonsWithoutTheirSegmentsDrawNoFrame)
{
    HMODULE hStyle = QKVGetOffice2007Images()->GetHandle();
    ASSERT_TRUE(QKVGetOffice2007Images()->SetHandle(::GetModuleHandle(NULL), _T("RIBBONTEST_NOGROUPEDSPLIT_INI")));
    ASSERT_NE(nullptr, QKVGetOffice2007Images()->GetImage(_T("TOOLBARBUTTONSSPLIT22")));
    ASSERT_EQ(nullptr, QKVGetOffice2007Images()->GetImage(_T("TOOLBARBUTTONSSPECIALSPLITLEFT")));
    {
        ThemeScope theme(6);
        for (BOOL bGrouping : {TRUE, FALSE})
        {
            EXPECT_EQ(!bGrouping, SplitButtonFrameDrawn(bGrouping, TRUE) > 0) << "grouping " << bGrouping;
        }
    }
    QKVGetOffice2007Images()->SetHandle(hStyle);
}

namespace
{
CQKVControl* g_pOnGlass = NULL;

// The open state of a popup control without opening its bar.
struct PopupState : CQKVControlPopup
{
    static void Set(CQKVControl* pControl, BOOL bOpen) { static_cast<PopupState*>(pControl)->m_bPopup = bOpen; }
};
} // namespace

TEST(RibbonPaintManager, QuickAccessTextColours)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    CQKVControl* pButton = pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900);
    CQKVControl* pReduced = pRibbon->GetQuickAccessControls()->InsertCopy(
        pRibbon->GetTab(0)->GetGroups()->GetAt(0)->GetControlGroupPopup(), -1);
    ASSERT_TRUE(dynamic_cast<CQKVRibbonGroupControlPopup*>(pReduced));
    ASSERT_EQ(nullptr, pReduced->GetRibbonGroup());
    Layout(site);
    CQKVPaintManager* pTheme = CQKVPaintManager::GetGlobal();
    COLORREF clrRibbonText = pTheme->GetControlTextColor(pButton);
    ASSERT_NE(RGB(255, 255, 255), clrRibbonText);
    ASSERT_NE(RGB(0, 0, 0), clrRibbonText);

    // An idle quick access control in a composited caption: white on a maximised frame, black otherwise.
    CQKVPaintManager::SetControlOnGlassTest([](const CQKVControl* pControl) -> BOOL { return pControl == g_pOnGlass; });
    struct GlassCase
    {
        bool bGlass, bMaximized;
        COLORREF clr;
    } glass[] = {{true, true, RGB(255, 255, 255)}, {true, false, RGB(0, 0, 0)}, {false, true, clrRibbonText}};
    for (const GlassCase& c : glass)
    {
        g_pOnGlass = c.bGlass ? pButton : NULL;
        site.ModifyStyle(c.bMaximized ? 0 : WS_MAXIMIZE, c.bMaximized ? WS_MAXIMIZE : 0);
        EXPECT_EQ(c.clr, pTheme->GetControlTextColor(pButton)) << c.bGlass << c.bMaximized;
    }
    site.ModifyStyle(WS_MAXIMIZE, 0);
    g_pOnGlass = NULL;
    CQKVRibbonPaintManager::Register();

    // A reduced-group button outside its group keeps the ribbon text whatever its state, also where the
    // look's other text colour differs from it.
    int nIndex = 46;
    COLORREF clrOther = RGB(1, 2, 3);
    pTheme->SetColors(1, &nIndex, &clrOther);
    struct StateCase
    {
        int nSelected, nPressed;
        BOOL bPopup;
    } states[] = {{1, 0, FALSE}, {0, 1, FALSE}, {0, 0, TRUE}};
    for (const StateCase& c : states)
    {
        pReduced->SetSelected(c.nSelected);
        pReduced->SetPressed(c.nPressed);
        PopupState::Set(pReduced, c.bPopup);
        ASSERT_EQ(c.bPopup, pReduced->IsPopupOpen());
        EXPECT_EQ(clrRibbonText, pTheme->GetControlTextColor(pReduced)) << c.nSelected << c.nPressed << c.bPopup;
        PopupState::Set(pReduced, FALSE);
    }
}

TEST(RibbonPaintManager, ContextHeadersStopAtTheFirstMissingImage)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonTab* pTab = site.m_pRibbon->GetTab(2);
    // Blue, a colour the style has no header image for, yellow.
    int arrColor[] = {1, 8, 2};
    std::vector<std::unique_ptr<CQKVRibbonTabContextHeader>> headers;
    CArray<CQKVRibbonTabContextHeader*, CQKVRibbonTabContextHeader*> arrHeaders;
    for (int i = 0; i < 3; i++)
    {
        headers.emplace_back(new CQKVRibbonTabContextHeader(pTab));
        headers.back()->m_nColor = arrColor[i];
        headers.back()->m_rcHeader.SetRect(60 * i, 0, 60 * i + 60, 24);
        arrHeaders.Add(headers.back().get());
    }
    wndtest::Dib dib(180, 24, RGB(1, 2, 3));
    RibbonPM()->DrawContextHeaders(&dib.dc, site.m_pRibbon, arrHeaders);
    ::GdiFlush();
    auto drawn = [&](int i) {
        return dib.Count(60 * i, 0, 60 * i + 60, 24, [](COLORREF clr) { return clr != RGB(1, 2, 3); });
    };
    EXPECT_GT(drawn(0), 60 * 24 / 2) << "the first header is drawn";
    EXPECT_EQ(0, drawn(1)) << "the header without its image is not";
    EXPECT_EQ(0, drawn(2)) << "and none after it";
}

namespace
{
// A visual style that records the caption text drawn through it with a glow.
struct GlowStyle
{
    static BOOL s_bThemed;
    static int s_nTexts, s_nPart, s_nState, s_nGlow;
    static DWORD s_dwOptions;
    static COLORREF s_clrText;

    static HTHEME WINAPI Open(HWND, LPCWSTR) { return s_bThemed ? (HTHEME)1 : NULL; }
    static HRESULT WINAPI Close(HTHEME) { return S_OK; }
    static BOOL WINAPI Themed() { return s_bThemed; }
    static HPAINTBUFFER WINAPI Begin(HDC hdc, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC* phdc)
    {
        *phdc = hdc;
        return (HPAINTBUFFER)hdc;
    }
    static HRESULT WINAPI End(HPAINTBUFFER, BOOL) { return S_OK; }
    static HRESULT WINAPI TextEx(HTHEME, HDC hdc, int nPart, int nState, LPCWSTR, int, DWORD, LPRECT,
                                 const DTTOPTS* pOptions)
    {
        s_nTexts++;
        s_nPart = nPart;
        s_nState = nState;
        s_dwOptions = pOptions ? pOptions->dwFlags : 0;
        s_nGlow = pOptions ? pOptions->iGlowSize : 0;
        s_clrText = ::GetTextColor(hdc);
        return S_OK;
    }

    CQKVWinThemeWrapper::CSharedData data{NULL, MAKELONG(0, 6)};
    CQKVWinThemeWrapper::CSharedData* pOld;
    GlowStyle()
    {
        typedef CQKVWinThemeWrapper::CSharedData D;
        data.m_rgpfn[D::slotOpenThemeData] = (FARPROC)&Open;
        data.m_rgpfn[D::slotCloseThemeData] = (FARPROC)&Close;
        data.m_rgpfn[D::slotIsAppThemed] = (FARPROC)&Themed;
        data.m_rgpfn[D::slotBeginBufferedPaint] = (FARPROC)&Begin;
        data.m_rgpfn[D::slotEndBufferedPaint] = (FARPROC)&End;
        data.m_rgpfn[D::slotDrawThemeTextEx] = (FARPROC)&TextEx;
        pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&data);
    }
    ~GlowStyle() { CQKVWinThemeWrapper::SetSharedDataOverride(pOld); }
};
BOOL GlowStyle::s_bThemed;
int GlowStyle::s_nTexts, GlowStyle::s_nPart, GlowStyle::s_nState, GlowStyle::s_nGlow;
DWORD GlowStyle::s_dwOptions;
COLORREF GlowStyle::s_clrText;
} // namespace

// On a composited caption the title is black with the style's glow, or plain: white over a maximised frame,
// black without a visual style.
TEST(RibbonPaintManager, GlassCaptionTextGlowsUnlessMaximisedOrUnstyled)
{
    ThemeScope theme(6);
    CRibbonSite site;
    GlowStyle style;
    struct Case
    {
        BOOL bMaximized, bThemed, bActive;
        int nState;          // of the glowing text; 0: drawn plainly
        COLORREF clrInk;     // of plain text
    } cases[] = {
        {FALSE, TRUE, TRUE, 1, 0},
        {FALSE, TRUE, FALSE, 2, 0},
        {FALSE, FALSE, TRUE, 0, RGB(0, 0, 0)},
        {TRUE, TRUE, TRUE, 0, RGB(255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        site.ModifyStyle(c.bMaximized ? 0 : WS_MAXIMIZE, c.bMaximized ? WS_MAXIMIZE : 0);
        GlowStyle::s_bThemed = c.bThemed;
        GlowStyle::s_nTexts = 0;
        wndtest::Dib dib(200, 30, RGB(128, 128, 128));
        RibbonPM()->DrawDwmCaptionText(&dib.dc, CRect(10, 5, 190, 25), _T("Document - Title"), &site, c.bActive);
        ::GdiFlush();
        int nInk = dib.Count(0, 0, 200, 30, [&](COLORREF clr) { return clr == c.clrInk; });
        if (c.nState)
        {
            EXPECT_EQ(1, GlowStyle::s_nTexts);
            EXPECT_EQ(1, GlowStyle::s_nPart);
            EXPECT_EQ(c.nState, GlowStyle::s_nState);
            EXPECT_EQ((DWORD)(DTT_COMPOSITED | DTT_GLOWSIZE), GlowStyle::s_dwOptions);
            EXPECT_EQ(8, GlowStyle::s_nGlow);
            EXPECT_EQ(RGB(0, 0, 0), GlowStyle::s_clrText);
        }
        else
        {
            EXPECT_EQ(0, GlowStyle::s_nTexts);
            EXPECT_GT(nInk, 10);
        }
    }
    site.ModifyStyle(WS_MAXIMIZE, 0);
}

// The system button's own icon lying in a caption on glass is blended, so that it keeps its alpha there; off
// glass it is drawn as usual. Both the icon drawn over the round button and one larger than 32 pixels.
TEST(RibbonPaintManager, SystemButtonIconOnGlassKeepsItsAlpha)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    BuildRibbon(site.m_pRibbon);
    CQKVControl* pButton = site.m_pRibbon->AddSystemButton(500);
    Layout(site);
    CQKVPaintManager::SetControlOnGlassTest([](const CQKVControl* pControl) -> BOOL { return pControl == g_pOnGlass; });
    for (int nSize : {32, 40})
    {
        QKVGetImageManager()->RemoveAll();
        CClientDC dcScreen(NULL);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dcScreen, nSize, nSize);
        CDC mem;
        mem.CreateCompatibleDC(&dcScreen);
        CBitmap* pOld = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, nSize, nSize, RGB(200, 0, 0));
        // The corner's colour is the icon's transparent one.
        mem.SetPixel(0, 0, RGB(0, 255, 0));
        mem.SelectObject(pOld);
        UINT nId = 500;
        ASSERT_TRUE(QKVGetImageManager()->SetIconsFromBitmap(bmp, &nId, 1, nSize, nSize, qkvImageNormal, FALSE));
        for (bool bGlass : {true, false})
        {
            SCOPED_TRACE(::testing::Message() << nSize << (bGlass ? " on glass" : " off glass"));
            g_pOnGlass = bGlass ? pButton : NULL;
            wndtest::Dib dib(60, 60);
            ::GdiFlush();
            for (int i = 0; i < dib.cx * dib.cy; i++)
                dib.pBits[i] = 0x00010203;
            RibbonPM()->DrawSystemButton(&dib.dc, pButton, CRect(0, 0, 60, 60));
            ::GdiFlush();
            // The icon's middle row: red, opaque only when blended.
            int nRed = 0, nOpaque = 0;
            for (int x = 30 - nSize / 2 + 2; x < 30 + nSize / 2 - 2; x++)
            {
                DWORD v = dib.pBits[30 * dib.cx + x];
                nRed += (v & 0xFFFFFF) == 0xC80000;
                nOpaque += (v & 0xFFFFFF) == 0xC80000 && (v >> 24) == 0xFF;
            }
            EXPECT_GT(nRed, nSize / 2);
            EXPECT_EQ(bGlass ? nRed : 0, nOpaque);
        }
    }
    g_pOnGlass = NULL;
    CQKVRibbonPaintManager::Register();
    QKVGetImageManager()->RemoveAll();
}
