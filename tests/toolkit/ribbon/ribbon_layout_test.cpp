// The ribbon's layout: when it shows at all, the reduction of groups as the width shrinks, scrolling,
// the tab row without tabs, the quick access toolbar's overflow and the context-tab headers.
#include "ribbon_test_support.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"

#include <algorithm>
#include <memory>

using namespace ribbontest;

namespace
{
const DWORD kCommit = QKV_LM_HORZ | QKV_LM_HORZDOCK | QKV_LM_COMMIT;

// 16 and 32 pixel icons for the commands, so that their buttons are laid out large.
struct LargeIcons
{
    explicit LargeIcons(const std::vector<UINT>& arCommands)
    {
        for (int nSize : {16, 32})
        {
            CClientDC dc(NULL);
            CBitmap bmp;
            bmp.CreateCompatibleBitmap(&dc, nSize * (int)arCommands.size(), nSize);
            QKVGetImageManager()->SetIconsFromBitmap(bmp, arCommands.data(), (int)arCommands.size(), nSize, nSize,
                                                     qkvImageNormal, FALSE);
        }
    }
    ~LargeIcons() { QKVGetImageManager()->RemoveAll(); }
};

std::vector<UINT> Range(UINT nFirst, int nCount)
{
    std::vector<UINT> ar;
    for (int i = 0; i < nCount; i++)
        ar.push_back(nFirst + i);
    return ar;
}

// 0 all controls large, 1 some medium or small, 2 collapsed.
int GroupState(CQKVRibbonGroup* pGroup)
{
    if (pGroup->IsReduced())
        return 2;
    for (int i = 0; i < pGroup->GetCount(); i++)
        if (pGroup->GetAt(i)->GetStyle() != qkvStyleIconAboveCaption)
            return 1;
    return 0;
}

void LayOut(CQKVRibbonBar* pRibbon, int nWidth)
{
    pRibbon->CalcDockingLayout(nWidth, kCommit);
}

// A tab of twelve groups of one control each: too wide for 400 pixels, and nothing to shrink.
CQKVRibbonTab* AddSingleControlGroups(CQKVRibbonBar* pRibbon)
{
    CQKVRibbonTab* pTab = pRibbon->AddTab(_T("Tab"));
    for (int g = 0; g < 12; g++)
        AddGroup(pTab, _T("Single"), 20 + g, 1, 7100 + g);
    return pTab;
}
} // namespace

TEST(RibbonLayout, ShowsOnlyFromTheMinimumSize)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    EXPECT_EQ(0, pRibbon->CalcDockingLayout(249, kCommit).cy);
    EXPECT_FALSE(pRibbon->IsLastShown());
    EXPECT_EQ(pRibbon->GetCaptionHeight() + 23 + 93, pRibbon->CalcDockingLayout(250, kCommit).cy);
    EXPECT_TRUE(pRibbon->IsLastShown());

    // A frame lower than 250 pixels hides it whatever the width.
    CRibbonSite low(900, 249);
    BuildRibbon(low.m_pRibbon);
    EXPECT_EQ(0, low.m_pRibbon->CalcDockingLayout(900, kCommit).cy);
}

TEST(RibbonLayout, ReducesRightmostGroupsFirstAndCollapsesLast)
{
    ThemeScope theme(6);
    LargeIcons icons(Range(5000, 12));
    CRibbonSite site(1200, 400);
    CQKVRibbonTab* pTab = site.m_pRibbon->AddTab(_T("Tab"));
    for (int g = 0; g < 4; g++)
        AddGroup(pTab, _T("Group"), 10 + g, 3, 5000 + 3 * g);
    CQKVRibbonGroups* pGroups = pTab->GetGroups();

    LayOut(site.m_pRibbon, 1200);
    for (int g = 0; g < 4; g++)
        EXPECT_EQ(0, GroupState(pGroups->GetAt(g))) << g;

    BOOL bSeenMedium = FALSE, bSeenCollapsed = FALSE;
    for (int nWidth = 1200; nWidth >= 250; nWidth -= 10)
    {
        LayOut(site.m_pRibbon, nWidth);
        int arState[4];
        for (int g = 0; g < 4; g++)
            arState[g] = GroupState(pGroups->GetAt(g));
        for (int g = 0; g < 3; g++)
        {
            // A group never goes further than every group right of it.
            EXPECT_LE(arState[g], arState[g + 1]) << "width " << nWidth << " group " << g;
        }
        BOOL bAnyLarge = FALSE, bAnyCollapsed = FALSE;
        for (int g = 0; g < 4; g++)
        {
            bAnyLarge = bAnyLarge || arState[g] == 0;
            bAnyCollapsed = bAnyCollapsed || arState[g] == 2;
            bSeenMedium = bSeenMedium || arState[g] == 1;
        }
        bSeenCollapsed = bSeenCollapsed || bAnyCollapsed;
        // No group collapses while another can still give up its large buttons.
        EXPECT_FALSE(bAnyLarge && bAnyCollapsed) << "width " << nWidth;
        // The laid-out groups fit, or the row scrolls.
        CRect rcGroups = site.m_pRibbon->GetGroupsRect();
        CQKVRibbonGroup* pLast = pGroups->GetAt(3);
        if (site.m_pRibbon->GetScrollButton(FALSE)->GetHideFlags() & qkvHideScroll)
        {
            EXPECT_LE(pLast->GetRect().right, rcGroups.right) << "width " << nWidth;
        }
    }
    EXPECT_TRUE(bSeenMedium);
    EXPECT_TRUE(bSeenCollapsed);

    // A collapsed group shows its popup button over its whole rectangle and hides its controls with bit 2.
    CQKVRibbonGroup* pLast = pGroups->GetAt(3);
    ASSERT_TRUE(pLast->IsReduced());
    EXPECT_TRUE(pLast->GetControlGroupPopup()->IsVisible());
    EXPECT_EQ(pLast->GetRect(), pLast->GetControlGroupPopup()->GetRect());
    EXPECT_EQ(66, pLast->GetControlGroupPopup()->GetRect().Height() - 20);
    for (int i = 0; i < pLast->GetCount(); i++)
        EXPECT_TRUE(pLast->GetAt(i)->GetHideFlags() & qkvHideWrap);

    // Widening again brings everything back.
    LayOut(site.m_pRibbon, 1200);
    for (int g = 0; g < 4; g++)
        EXPECT_EQ(0, GroupState(pGroups->GetAt(g))) << g;
}

TEST(RibbonLayout, ColumnRunsRespectGroupBreaksAndGroupSizes)
{
    ThemeScope theme(6);
    LargeIcons icons(Range(6000, 8));
    CRibbonSite site(900, 400);
    CQKVRibbonTab* pTab = site.m_pRibbon->AddTab(_T("Tab"));
    // A run of three with a group break in its middle is not stacked.
    CQKVRibbonGroup* pBroken = AddGroup(pTab, _T("Broken"), 1, 3, 6000);
    pBroken->GetAt(1)->SetBeginGroup(TRUE);
    // A single control never collapses.
    CQKVRibbonGroup* pSingle = AddGroup(pTab, _T("Single"), 2, 1, 6003);
    CQKVRibbonGroup* pPlain = AddGroup(pTab, _T("Plain"), 3, 3, 6004);

    BOOL bPlainMedium = FALSE;
    for (int nWidth = 900; nWidth >= 250; nWidth -= 5)
    {
        LayOut(site.m_pRibbon, nWidth);
        bPlainMedium = bPlainMedium || GroupState(pPlain) == 1;
        if (!pBroken->IsReduced())
        {
            for (int i = 0; i < 3; i++)
                EXPECT_EQ(qkvStyleIconAboveCaption, pBroken->GetAt(i)->GetStyle()) << nWidth;
        }
        EXPECT_FALSE(pSingle->IsReduced()) << nWidth;
    }
    EXPECT_TRUE(bPlainMedium);
    EXPECT_TRUE(pPlain->IsReduced());
}

// With buttons so tall that only two fit in a column, the search for large buttons to stack stops at a
// group's third control: a pair of large buttons is never stacked, the last two of three are.
TEST(RibbonLayout, StackingLargeButtonsStartsNoEarlierThanTheThirdControl)
{
    ThemeScope theme(6);
    LargeIcons icons(Range(6000, 5));
    CRibbonSite site(900, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    pRibbon->SetButtonSize(CSize(30, 30));
    pRibbon->SetMinimumVisibleSize(100);
    CQKVRibbonTab* pTab = pRibbon->AddTab(_T("Tab"));
    CQKVRibbonGroup* pPair = AddGroup(pTab, _T("Pair"), 1, 2, 6000);
    CQKVRibbonGroup* pTriple = AddGroup(pTab, _T("Triple"), 2, 3, 6002);
    ASSERT_EQ(2, (pRibbon->GetGroupsHeight() - 2 - RibbonPM()->m_nGroupCaptionHeight) / 30);
    BOOL bPairMedium = FALSE, bTripleMedium = FALSE;
    for (int nWidth = 900; nWidth >= 100; nWidth -= 5)
    {
        LayOut(pRibbon, nWidth);
        bPairMedium = bPairMedium || GroupState(pPair) == 1;
        bTripleMedium = bTripleMedium || GroupState(pTriple) == 1;
        if (GroupState(pTriple) == 1)
            EXPECT_EQ(qkvStyleIconAboveCaption, pTriple->GetAt(0)->GetStyle()) << nWidth;
    }
    EXPECT_FALSE(bPairMedium);
    EXPECT_TRUE(bTripleMedium);
}

// A group of grouped controls breaks into rows only where a run of controls begins: two rows split near the
// middle, spread evenly over the group's height; once the row must shrink, three rows; a forced new row
// always breaks there.
TEST(RibbonLayout, GroupedControlsFormRowsAtTheirRunStarts)
{
    ThemeScope theme(6);
    CRibbonSite site(1000, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVRibbonTab* pTab = pRibbon->AddTab(_T("Tab"));
    CQKVRibbonGroup* pGroup = AddGroup(pTab, _T("Font"), 10, 6, 7000);
    pGroup->SetControlsGrouping(TRUE);
    for (int i : {2, 4})
        pGroup->GetAt(i)->SetBeginGroup(TRUE);
    // The row index of each control, numbering distinct tops from 0; the tops of the rows.
    auto rows = [&](std::vector<int>& tops) {
        std::vector<int> result;
        tops.clear();
        for (int i = 0; i < pGroup->GetCount(); i++)
        {
            int nTop = pGroup->GetAt(i)->GetRect().top;
            auto it = std::find(tops.begin(), tops.end(), nTop);
            if (it == tops.end())
                it = tops.insert(tops.end(), nTop);
            result.push_back((int)(it - tops.begin()));
        }
        return result;
    };
    const int K = RibbonPM()->GetControlHeight();
    const int H = pRibbon->GetGroupsHeight() - RibbonPM()->m_nGroupCaptionHeight - 9;

    // Room enough: the first run stays alone and the rest follows, the spare height shared out.
    LayOut(pRibbon, 1000);
    std::vector<int> tops;
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 1}), rows(tops));
    ASSERT_EQ(2u, tops.size());
    int nFree = H - 2 * K;
    int nFirst = (nFree + 1) / 3;
    EXPECT_EQ(pGroup->GetRect().top + 2 + nFirst, tops[0]);
    EXPECT_EQ(tops[0] + pGroup->GetAt(0)->GetRect().Height() + (nFree - nFirst) / 2, tops[1]);
    int nTwoRows = pGroup->GetRect().Width();

    // Too narrow for two rows: three, one run each, stacked from the top.
    LayOut(pRibbon, nTwoRows + 4 + 6 - 10);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 2, 2}), rows(tops));
    ASSERT_EQ(3u, tops.size());
    EXPECT_LT(pGroup->GetRect().Width(), nTwoRows);
    EXPECT_FALSE(pGroup->IsReduced());

    // A control flagged to start a new row does so even with room to spare.
    pGroup->GetAt(5)->SetFlags(pGroup->GetAt(5)->GetFlags() | qkvControlFlagNewRow);
    LayOut(pRibbon, 1000);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 1}), rows(tops));
}

TEST(RibbonLayout, LowGroupsAreaOnlyCollapses)
{
    ThemeScope theme(6);
    LargeIcons icons(Range(6100, 6));
    CRibbonSite site(900, 400);
    CQKVRibbonTab* pTab = site.m_pRibbon->AddTab(_T("Tab"));
    CQKVRibbonGroup* pA = AddGroup(pTab, _T("A"), 1, 3, 6100);
    CQKVRibbonGroup* pB = AddGroup(pTab, _T("B"), 2, 3, 6103);
    // (50 - 2 - 17) / 22: one small control per column, so no column is stacked.
    site.m_pRibbon->SetGroupsHeight(50);
    for (int nWidth = 900; nWidth >= 250; nWidth -= 10)
    {
        LayOut(site.m_pRibbon, nWidth);
        EXPECT_NE(1, GroupState(pA)) << nWidth;
        EXPECT_NE(1, GroupState(pB)) << nWidth;
    }
    EXPECT_TRUE(pB->IsReduced());
}

TEST(RibbonLayout, ButtonSizeWithoutHeightDoesNotDivideByZero)
{
    ThemeScope theme(6);
    LargeIcons icons(Range(6200, 3));
    CRibbonSite site(900, 400);
    CQKVRibbonTab* pTab = site.m_pRibbon->AddTab(_T("Tab"));
    CQKVRibbonGroup* pGroup = AddGroup(pTab, _T("A"), 1, 3, 6200);
    site.m_pRibbon->SetButtonSize(CSize(22, 0));
    EXPECT_EQ(CSize(22, 0), site.m_pRibbon->GetButtonSize());
    LayOut(site.m_pRibbon, 250);
    LayOut(site.m_pRibbon, 60 + 250);
    EXPECT_FALSE(pGroup->GetRect().IsRectEmpty());
}

TEST(RibbonLayout, LongCaptionShrinksTowardsItsContent)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    CQKVRibbonTab* pTab = site.m_pRibbon->AddTab(_T("Tab"));
    CQKVRibbonGroup* pGroup = pTab->AddGroup(_T("A caption much wider than what the group holds"), 1);
    CQKVControl* pButton = pGroup->Add(qkvControlTypeButton, 7000, _T("Go"));
    LayOut(site.m_pRibbon, 900);
    int nWide = pGroup->GetRect().Width();
    int nContent = pButton->GetRect().right - pGroup->GetRect().left + 2;
    EXPECT_GT(nWide, nContent + 40);
    LayOut(site.m_pRibbon, 250);
    EXPECT_LT(pGroup->GetRect().Width(), nWide);
    EXPECT_GE(pGroup->GetRect().Width(), nContent);
    EXPECT_FALSE(pGroup->IsReduced());
}

TEST(RibbonLayout, RowScrollsAndClampsWhenNothingMoreShrinks)
{
    ThemeScope theme(6);
    CRibbonSite site(400, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVRibbonTab* pTab = AddSingleControlGroups(pRibbon);
    LayOut(pRibbon, 400);
    CQKVControl* pLeft = pRibbon->GetScrollButton(TRUE);
    CQKVControl* pRight = pRibbon->GetScrollButton(FALSE);
    EXPECT_TRUE(pLeft->GetHideFlags() & qkvHideScroll);
    EXPECT_FALSE(pRight->GetHideFlags() & qkvHideScroll);
    CRect rcGroups = pRibbon->GetGroupsRect();
    EXPECT_EQ(CRect(rcGroups.right - 12, rcGroups.top, rcGroups.right + 1, rcGroups.bottom), pRight->GetRect());

    for (int i = 0; i < 50; i++)
        pRibbon->OnGroupsScroll(FALSE);
    LayOut(pRibbon, 400);
    CQKVRibbonGroups* pGroups = pTab->GetGroups();
    // Scrolled to the end: the last group ends inside the row and no further scrolling is offered.
    EXPECT_FALSE(pLeft->GetHideFlags() & qkvHideScroll);
    EXPECT_TRUE(pRight->GetHideFlags() & qkvHideScroll);
    EXPECT_LE(pGroups->GetAt(11)->GetRect().right, rcGroups.right);
    EXPECT_GT(pGroups->GetAt(11)->GetRect().right, rcGroups.right - 20);

    for (int i = 0; i < 50; i++)
        pRibbon->OnGroupsScroll(TRUE);
    EXPECT_EQ(0, pRibbon->GetGroupsScrollPos());
    LayOut(pRibbon, 400);
    EXPECT_TRUE(pLeft->GetHideFlags() & qkvHideScroll);
    EXPECT_EQ(rcGroups.left + 4, pGroups->GetAt(0)->GetRect().left);
}

// Pressing a scroll button scrolls at once, then on each tick of its timer until the button is released.
TEST(RibbonLayout, HeldScrollButtonScrollsOnEachTickUntilReleased)
{
    ThemeScope theme(6);
    CRibbonSite site(400, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    AddSingleControlGroups(pRibbon);
    Layout(site);
    CQKVControl* pRight = pRibbon->GetScrollButton(FALSE);
    ASSERT_TRUE(pRight->IsVisible());
    CPoint pt = pRight->GetRect().CenterPoint();

    // Two ticks and the release wait in the queue: the press scrolls 40 pixels, each tick 40 more.
    HWND hWnd = pRibbon->m_hWnd;
    ::PostMessage(hWnd, WM_TIMER, 17821, 0);
    ::PostMessage(hWnd, WM_TIMER, 17821, 0);
    ::PostMessage(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    pRibbon->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(120, pRibbon->GetGroupsScrollPos());
    EXPECT_FALSE(pRight->GetPressed());
    EXPECT_NE(hWnd, ::GetCapture());
    EXPECT_FALSE(::KillTimer(hWnd, 17821)) << "the timer ends with the press";
    MSG msg;
    EXPECT_FALSE(::PeekMessage(&msg, hWnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) << "the release was taken";
}

// With the frame skin the frame's title is centred in the caption right of the system button's room; when the
// quick access toolbar reaches it, it is centred in the caption's free part; a context header under it moves it
// beside the header, on the side away from the header's middle.
TEST(RibbonLayout, TitleStepsAsideForQuickAccessAndContextHeaders)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVOffice2007FrameHook hook;
    pRibbon->SetFrameHook(&hook);
    pRibbon->AddTab(_T("&Home"));
    site.SetWindowText(_T("Quarterly planning document"));
    Layout(site);
    CRect rcFree = pRibbon->GetCaptionFreeRect();
    CRect rcTitle = pRibbon->GetCaptionTextRect();
    const int W = rcTitle.Width();
    ASSERT_GT(W, 100);
    EXPECT_LE(abs(rcTitle.left + rcTitle.right - (70 + rcFree.right)), 1);
    const CRect rcCentred = rcTitle;

    // Quick access controls up to under the centred title.
    for (int i = 0; i < 14; i++)
        pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900 + i);
    Layout(site);
    rcFree = pRibbon->GetCaptionFreeRect();
    rcTitle = pRibbon->GetCaptionTextRect();
    ASSERT_GT(rcFree.left, rcCentred.left) << "the toolbar reaches the centred title";
    EXPECT_EQ(W, rcTitle.Width());
    EXPECT_LE(abs(rcTitle.left + rcTitle.right - (rcFree.left + rcFree.right)), 1);
    pRibbon->GetQuickAccessControls()->RemoveAll();

    // A context tab after 7 or 9 plain ones: its header lies under the title's left or right half.
    for (int nPlain : {7, 9})
    {
        SCOPED_TRACE(nPlain);
        pRibbon->GetControlTab()->DeleteAllItems();
        for (int i = 0; i < nPlain; i++)
            pRibbon->AddTab(_T("Tab"));
        CQKVRibbonTab* pContext = pRibbon->AddTab(_T("Format"));
        pContext->SetContextColor(1);
        pContext->SetContextCaption(_T("Picture Tools"));
        Layout(site);
        ASSERT_EQ(1, pRibbon->GetContextHeaderCount());
        CRect rcHeader = pRibbon->GetContextHeader(0)->m_rcHeader;
        ASSERT_TRUE(rcHeader.left < rcCentred.right && rcHeader.right > rcCentred.left) << "under the title";
        rcFree = pRibbon->GetCaptionFreeRect();
        rcTitle = pRibbon->GetCaptionTextRect();
        if (rcHeader.CenterPoint().x < rcCentred.CenterPoint().x)
            EXPECT_EQ(CRect(rcHeader.right, rcTitle.top, std::min(rcHeader.right + W, rcFree.right), rcTitle.bottom), rcTitle);
        else
            EXPECT_EQ(CRect(std::max(rcHeader.left - W, rcFree.left), rcTitle.top, rcHeader.left, rcTitle.bottom), rcTitle);
    }
    pRibbon->SetFrameHook(NULL);
}

TEST(RibbonLayout, HiddenTabsLeaveATwoPixelRow)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    CQKVControl* pRowButton = pRibbon->GetControls()->Add(qkvControlTypeButton, 8000);
    pRibbon->ShowTabs(FALSE);
    CSize sz = pRibbon->CalcDockingLayout(900, kCommit);
    EXPECT_EQ(2, pRibbon->GetTabsHeight());
    EXPECT_EQ(pRibbon->GetCaptionHeight() + 2 + 93, sz.cy);
    EXPECT_TRUE(pRibbon->GetTabControlRect().IsRectEmpty());
    EXPECT_TRUE(pRibbon->GetControlTab()->GetHideFlags() & qkvHideGeneric);
    EXPECT_TRUE(pRowButton->GetHideFlags() & qkvHideDockingPosition);

    pRibbon->ShowTabs(TRUE);
    pRibbon->CalcDockingLayout(900, kCommit);
    EXPECT_FALSE(pRowButton->GetHideFlags() & qkvHideDockingPosition);
    EXPECT_FALSE(pRibbon->GetTabControlRect().IsRectEmpty());
    // A tab-row control sits right of the system button's place, before the tabs.
    EXPECT_EQ(pRowButton->GetRect().right, pRibbon->GetTabControlRect().left);
}

TEST(RibbonLayout, QuickAccessOverflowGoesToTheMorePopup)
{
    ThemeScope theme(6);
    CRibbonSite site(400, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    for (int i = 0; i < 20; i++)
        pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 8100 + i);
    pRibbon->CalcDockingLayout(400, kCommit);

    CQKVRibbonQuickAccessControls* pQuickAccess = pRibbon->GetQuickAccessControls();
    int nFirstHidden = -1;
    for (int i = 0; i < pQuickAccess->GetCount(); i++)
    {
        BOOL bHidden = (pQuickAccess->GetAt(i)->GetHideFlags() & qkvHideWrap) != 0;
        if (bHidden && nFirstHidden < 0)
            nFirstHidden = i;
        if (nFirstHidden >= 0)
        {
            EXPECT_TRUE(bHidden) << i;
        }
        else
        {
            EXPECT_LE(pQuickAccess->GetAt(i)->GetRect().right, 400 - 3 * pRibbon->GetCaptionRect().Height());
        }
    }
    ASSERT_GT(nFirstHidden, 0);
    EXPECT_TRUE(pRibbon->GetControlQuickAccessMore()->IsVisible());
    EXPECT_FALSE(pRibbon->GetControlQuickAccess()->IsVisible());

    CQKVPopupBar* pMore = pRibbon->CreateMoreQuickAccessPopup();
    ASSERT_EQ(20 - nFirstHidden + 1, pMore->GetControlCount());
    for (int i = 0; i < 20 - nFirstHidden; i++)
        EXPECT_EQ(8100 + nFirstHidden + i, pMore->GetControl(i)->GetID());
    EXPECT_EQ(9603, pMore->GetControl(pMore->GetControlCount() - 1)->GetID());
    pMore->InternalRelease();

    // With room for all of them the overflow button goes away again.
    pRibbon->CalcDockingLayout(1600, kCommit);
    EXPECT_FALSE(pRibbon->GetControlQuickAccessMore()->IsVisible());
    EXPECT_TRUE(pRibbon->GetControlQuickAccess()->IsVisible());
}

TEST(RibbonLayout, ContextHeadersJoinAdjacentTabsAndGoWhenTheyNoLongerFit)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    pRibbon->AddTab(_T("Home"));
    struct
    {
        int nColor;
        LPCTSTR lpszCaption;
        BOOL bVisible;
    } tabs[] = {{2, _T("Table"), TRUE}, {0, _T(""), FALSE}, {2, _T("Table"), TRUE}, {3, _T("Chart"), TRUE},
                {2, _T("Table"), TRUE}};
    for (auto& t : tabs)
    {
        CQKVRibbonTab* pTab = pRibbon->AddTab(_T("Ctx"));
        pTab->SetContextColor(t.nColor);
        pTab->SetContextCaption(t.lpszCaption);
        pTab->SetVisible(t.bVisible);
    }
    pRibbon->CalcDockingLayout(900, kCommit);
    // Table (tabs 1 and 3, a hidden tab between), Chart, Table again.
    ASSERT_EQ(3, pRibbon->GetContextHeaderCount());
    CQKVRibbonTabContextHeader* pFirst = pRibbon->GetContextHeader(0);
    EXPECT_EQ(pRibbon->GetTab(1), pFirst->m_pFirstTab);
    EXPECT_EQ(pRibbon->GetTab(3), pFirst->m_pLastTab);
    EXPECT_EQ(pRibbon->GetTab(3)->GetRect().right, pFirst->m_rcHeader.right);
    EXPECT_EQ(pRibbon->GetCaptionRect().top + 4, pFirst->m_rcHeader.top);
    EXPECT_EQ(3, pRibbon->GetContextHeader(1)->m_nColor);
    EXPECT_EQ(pRibbon->GetTab(5), pRibbon->GetContextHeader(2)->m_pFirstTab);
    EXPECT_EQ(pFirst, pRibbon->HitTestContextHeader(pFirst->m_rcHeader.CenterPoint()));

    // Headers are at least 40 wide between the bounds, or there are none.
    EXPECT_TRUE(pRibbon->FitContextHeaders(0, 900));
    for (int i = 0; i < pRibbon->GetContextHeaderCount(); i++)
        EXPECT_GE(pRibbon->GetContextHeader(i)->m_rcHeader.Width(), 40);
    EXPECT_FALSE(pRibbon->FitContextHeaders(100, 200));

    // Six headers of two colours by turns: 40 pixels each no longer fit in a narrow caption.
    for (int i = 0; i < 3; i++)
    {
        CQKVRibbonTab* pTab = pRibbon->AddTab(_T("More"));
        pTab->SetContextColor(3 + i % 2);
        pTab->SetContextCaption(_T("Chart"));
    }
    pRibbon->CalcDockingLayout(900, kCommit);
    EXPECT_EQ(6, pRibbon->GetContextHeaderCount());
    pRibbon->CalcDockingLayout(260, kCommit);
    EXPECT_EQ(0, pRibbon->GetContextHeaderCount());
    for (int i = 0; i < pRibbon->GetTabCount(); i++)
        EXPECT_EQ(nullptr, pRibbon->GetTab(i)->GetContextHeader());
}

TEST(RibbonLayout, ControlsAreMeasuredAgainWhenTheirSizeMayHaveChanged)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    CQKVRibbonTab* pTab = site.m_pRibbon->AddTab(_T("Tab"));
    CQKVRibbonGroup* pGroup = AddGroup(pTab, _T("G"), 10, 3, 6000);
    CQKVControl* pButton = pGroup->GetAt(0);
    LayOut(site.m_pRibbon, 900);
    CSize szBefore = pButton->GetRect().Size();

    // Each change, then the layout: the control's rectangle follows what it now measures.
    std::unique_ptr<LargeIcons> icons;
    struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"caption", [&] { pButton->SetCaption(_T("A much longer caption than before")); }},
        {"large icon", [&] { icons.reset(new LargeIcons(Range(6000, 3))); }},
        {"drop-down", [&] { site.m_pRibbon->GetControls()->SetControlType(pButton, qkvControlTypeButtonPopup); }},
    };
    for (const auto& c : cases)
    {
        c.change();
        pButton = pGroup->GetAt(0);
        LayOut(site.m_pRibbon, 900);
        wndtest::Dib dib(4, 4);
        CQKVFontDC font(&dib.dc, pButton->GetPaintManager()->GetCommandBarFont(site.m_pRibbon));
        EXPECT_EQ(pButton->GetSize(&dib.dc), pButton->GetRect().Size()) << c.name;
        EXPECT_NE(szBefore, pButton->GetRect().Size()) << c.name;
        szBefore = pButton->GetRect().Size();
    }
}
