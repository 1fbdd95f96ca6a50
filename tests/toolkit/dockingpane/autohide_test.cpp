// Auto-hide panels and their sliding windows: hiding to each side, the strip and its tabs, sliding out and
// back in steps (reversed when the mouse returns), vetoes, the splitter's limits, restoring, drawing, and
// layouts with hidden panes saved and loaded.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPaneAutoHidePanel.h"
#include "dockingpane/QKVDockingPaneAutoHideWnd.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"

#include "../../support/golden_image.h"

#include "common/QKVPropExchangeXMLNode.h"
#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include <framework/Clock.h>

#include <gtest/gtest.h>

#include <vector>

using namespace docktest;

namespace
{
const CPoint kFarAway(1200, 1000);

class AutoHideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateHost());
        p1 = M().CreatePane(1, CRect(0, 0, 150, 100), qkvDockLeftOf);
        p1->SetTitle(_T("Toolbox\nTools"));
        p2 = M().CreatePane(2, CRect(0, 0, 120, 100), qkvDockRightOf);
        p2->SetTitle(_T("Properties\nProps"));
        m_frame.RecalcLayout();
        ::SetCursorPos(kFarAway.x, kFarAway.y);
    }
    void TearDown() override
    {
        CQKVDockingPaneAutoHideWnd::s_dAnimationSpeed = -1.0;
        CQKVDockingPaneAutoHideWnd::s_bCloseAutoHideWhenLeft = TRUE;
        Pump();
    }
    static void Pump() { PumpMessages(); }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    CQKVDockingPaneLayout* L() { return M().GetCurrentLayout(); }
    CQKVDockingPaneAutoHidePanel* Panel(int direction) { return L()->GetAutoHidePanel(direction); }
    // Hides a pane's group and lets the deferred layout run.
    void Hide(CQKVDockingPane* pPane)
    {
        M().HidePane(pPane);
        m_frame.RecalcLayout();
        Pump();
    }
    // Slides a pane out; the timers are stopped so that the test drives each tick itself.
    CQKVDockingPaneAutoHideWnd* Show(CQKVDockingPane* pPane, BOOL bFocus = FALSE)
    {
        M().ShowPane(pPane, bFocus);
        CQKVDockingPaneAutoHidePanel* pPanel =
            CQKVDockingPaneAutoHidePanel::FromNode(pPane->GetContainer()->GetContainer());
        CQKVDockingPaneAutoHideWnd* pWnd = pPanel ? pPanel->GetShownWindow() : NULL;
        Freeze(pWnd);
        return pWnd;
    }
    static void Freeze(CQKVDockingPaneAutoHideWnd* pWnd)
    {
        if (pWnd && pWnd->GetSafeHwnd())
            for (UINT_PTR nID = 1; nID <= 4; nID++)
                pWnd->KillTimer(nID);
    }
    void Veto(int nAction) { m_frame.m_owner.Veto(nAction); }
    int Count(int nAction) const { return m_frame.m_owner.Count(nAction); }
    CRect ChildRect(HWND hWnd) const
    {
        CRect rc;
        ::GetWindowRect(hWnd, &rc);
        ::MapWindowPoints(NULL, m_frame.GetSafeHwnd(), (LPPOINT)&rc, 2);
        return rc;
    }

    CHostFrame m_frame;
    CQKVDockingPane* p1 = NULL;
    CQKVDockingPane* p2 = NULL;
};
}

TEST_F(AutoHideTest, EachSideGetsItsPanelStripAndTabPosition)
{
    struct Case
    {
        int direction;
        int tabPosition;
    };
    for (Case c : {Case{qkvDockLeftOf, qkvTabPositionRight}, Case{qkvDockRightOf, qkvTabPositionLeft},
                   Case{qkvDockTopOf, qkvTabPositionBottom}, Case{qkvDockBottomOf, qkvTabPositionTop}})
    {
        SCOPED_TRACE(c.direction);
        CQKVDockingPane* pPane = M().CreatePane(10 + c.direction, CRect(0, 0, 100, 80), c.direction);
        m_frame.RecalcLayout();
        CRect rcViewBefore = m_frame.ViewRect();
        Hide(pPane);
        ASSERT_TRUE(pPane->IsHidden());
        CQKVDockingPaneAutoHidePanel* pPanel = Panel(c.direction);
        ASSERT_TRUE(pPanel && pPanel->GetSafeHwnd());
        EXPECT_EQ(pPanel->GetDirection(), c.direction);
        EXPECT_EQ(pPanel->GetPosition(), c.tabPosition);
        TCHAR szClass[64];
        ::GetClassName(pPanel->GetSafeHwnd(), szClass, 64);
        EXPECT_STREQ(szClass, _T("QKVDockingPaneAutoHidePanel"));

        // The strip lies along its edge of the frame, one tab row thick; the docked panes keep the rest.
        int nThickness = pPanel->GetPanelThickness();
        EXPECT_GT(nThickness, 10);
        CRect rcStrip = ChildRect(pPanel->GetSafeHwnd());
        CRect rcClient;
        m_frame.GetClientRect(&rcClient);
        switch (c.direction)
        {
        case qkvDockLeftOf:
            EXPECT_EQ(rcStrip, CRect(0, rcClient.top, nThickness, rcClient.bottom));
            break;
        case qkvDockRightOf:
            EXPECT_EQ(rcStrip, CRect(rcClient.right - nThickness, 0, rcClient.right, rcClient.bottom));
            break;
        case qkvDockTopOf:
            EXPECT_EQ(rcStrip.top, 0);
            EXPECT_EQ(rcStrip.Height(), nThickness);
            break;
        default:
            EXPECT_EQ(rcStrip.bottom, rcClient.bottom);
            EXPECT_EQ(rcStrip.Height(), nThickness);
            break;
        }
        // The hidden pane's room (and no more than the strip) went back to the view.
        CRect rcView = m_frame.ViewRect();
        EXPECT_GE(rcView.Width() * rcView.Height(), rcViewBefore.Width() * rcViewBefore.Height());
        CRect rcOverlap;
        EXPECT_FALSE(rcOverlap.IntersectRect(rcView, rcStrip));
        // One group with the pane's short title.
        ASSERT_EQ(pPanel->GetGroups().GetSize(), 1);
        EXPECT_EQ(pPanel->GetGroups()[0]->GetItem(0)->GetCaption(), CString(pPane->GetShortTitle()));
    }
    // Each side keeps one panel: a second pane at the left joins the left panel as a second group.
    CQKVDockingPane* p5 = M().CreatePane(20, CRect(0, 0, 100, 80), qkvDockLeftOf);
    m_frame.RecalcLayout();
    Hide(p5);
    EXPECT_EQ(Panel(qkvDockLeftOf)->GetGroups().GetSize(), 2);
}

TEST_F(AutoHideTest, PinButtonHidesTheWholeGroupAndAVetoKeepsItDocked)
{
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 150, 100), qkvDockLeftOf);
    M().AttachPane(p3, p1);
    CQKVDockingPane* pFixed = M().CreatePane(4, CRect(0, 0, 150, 100), qkvDockLeftOf);
    pFixed->SetOptions(qkvPaneNoAutoHide);
    M().AttachPane(pFixed, p1);
    m_frame.RecalcLayout();
    Pump();
    CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    pGroup->SelectPane(p1, FALSE, FALSE);
    CQKVDockingPaneCaptionButton* pPin = pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE);
    ASSERT_TRUE(pPin);

    Veto(qkvDockActionHiding);
    pGroup->OnCaptionButtonClick(pPin);
    EXPECT_FALSE(p1->IsHidden());
    EXPECT_EQ(Panel(qkvDockLeftOf), (CQKVDockingPaneAutoHidePanel*)NULL);

    m_frame.m_owner.Answer = nullptr;
    m_frame.m_owner.log.clear();
    pGroup->OnCaptionButtonClick(pPin);
    m_frame.RecalcLayout();
    Pump();
    EXPECT_TRUE(p1->IsHidden());
    EXPECT_TRUE(p3->IsHidden());
    EXPECT_FALSE(pFixed->IsHidden()) << "a pane that may not auto-hide stays docked";
    EXPECT_EQ(p1->GetContainer(), p3->GetContainer());
    EXPECT_EQ(Count(qkvDockActionHiding), 1);
    EXPECT_EQ(Count(qkvDockActionHidden), 1);
    // Slid out, the hidden group's pin lies on its side (state 3) and restores it.
    CQKVDockingPaneAutoHideWnd* pWnd = Show(p1);
    ASSERT_TRUE(pWnd);
    CQKVDockingPaneTabbedContainer* pHidden = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    CQKVDockingPaneCaptionButton* pHiddenPin = pHidden->FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE);
    EXPECT_EQ(pHiddenPin->GetState(), 3u);
    pHidden->OnCaptionButtonClick(pHiddenPin);
    Pump();
    EXPECT_FALSE(p1->IsHidden());
    EXPECT_FALSE(p3->IsHidden());
    EXPECT_EQ(p1->GetContainer(), pFixed->GetContainer()) << "back in the group it came from";
}

// Showing an auto-hidden group slides its selected pane out of the panel.
TEST_F(AutoHideTest, ShowingAHiddenGroupSlidesItOut)
{
    Hide(p1);
    CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    CQKVDockingPaneAutoHidePanel* pPanel = Panel(qkvDockLeftOf);
    ASSERT_TRUE(pGroup && pPanel);
    ASSERT_EQ(pPanel->GetShownWindow(), (CQKVDockingPaneAutoHideWnd*)NULL);
    pGroup->Show();
    CQKVDockingPaneAutoHideWnd* pShown = pPanel->GetShownWindow();
    Freeze(pShown);
    ASSERT_TRUE(pShown);
    EXPECT_EQ(pShown->GetContainer(), p1->GetContainer());
}

TEST_F(AutoHideTest, SlidesOutInStepsAndBackAfterSixTicksAway)
{
    Hide(p1);
    m_frame.m_owner.log.clear();
    CQKVDockingPaneAutoHideWnd* pWnd = Show(p1);
    ASSERT_TRUE(pWnd && pWnd->GetSafeHwnd());
    EXPECT_EQ(Count(qkvDockActionExpanding), 1);
    EXPECT_EQ(pWnd->GetSteps(), 8) << "128 ms in steps of 16 ms";
    EXPECT_EQ(pWnd->GetCurrentStep(), 0);

    // Full size: the pane's docking width plus the splitter, from the docking area's left edge.
    CRect rcFull = pWnd->GetFullRect();
    CRect rcDock = M().GetTopContainer()->GetPaneWindowRect();
    EXPECT_EQ(rcFull.left, rcDock.left);
    EXPECT_EQ(rcFull.Width(), p1->GetDockingSize().cx + 4);
    EXPECT_EQ(rcFull.top, rcDock.top);
    EXPECT_EQ(rcFull.bottom, rcDock.bottom);
    // Step 0 shows an eighth, growing away from the panel.
    CRect rcNow = ChildRect(pWnd->GetSafeHwnd());
    EXPECT_EQ(rcNow.left, rcFull.left);
    EXPECT_EQ(rcNow.Width(), rcFull.Width() / 8);
    // The group lives in the window with its full size, its right edge at the window's sliding edge less 4.
    CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    EXPECT_EQ(::GetParent(pGroup->GetSafeHwnd()), pWnd->GetSafeHwnd());
    EXPECT_FALSE(pGroup->IsTabsVisible());

    for (int i = 1; i < 8; i++)
        pWnd->OnSlideOutTick();
    EXPECT_EQ(pWnd->GetCurrentStep(), 7);
    EXPECT_EQ(ChildRect(pWnd->GetSafeHwnd()), rcFull);
    EXPECT_EQ(Count(qkvDockActionExpanded), 1);

    // Away from the window and the panel: five ticks count down, the sixth starts the slide-in.
    for (int i = 0; i < 5; i++)
        pWnd->OnCloseWatchTick();
    EXPECT_FALSE(pWnd->IsSlidingIn());
    EXPECT_EQ(pWnd->GetCloseCountdown(), 1);
    pWnd->OnCloseWatchTick();
    Freeze(pWnd);
    EXPECT_TRUE(pWnd->IsSlidingIn());
    EXPECT_EQ(Count(qkvDockActionCollapsing), 1);

    // Three steps back, then the mouse returns over the window: the slide reverses.
    for (int i = 0; i < 3; i++)
        pWnd->OnSlideInTick();
    EXPECT_EQ(pWnd->GetCurrentStep(), 4);
    CRect rcScreen;
    pWnd->GetWindowRect(&rcScreen);
    ::SetCursorPos(rcScreen.CenterPoint().x, rcScreen.CenterPoint().y);
    pWnd->OnCloseWatchTick();
    Freeze(pWnd);
    EXPECT_FALSE(pWnd->IsSlidingIn());
    EXPECT_EQ(pWnd->GetCloseCountdown(), 6);
    pWnd->OnSlideOutTick();
    EXPECT_EQ(pWnd->GetCurrentStep(), 5);

    // Away again: the whole way in, then the window closes and the group goes back to the frame, hidden.
    ::SetCursorPos(kFarAway.x, kFarAway.y);
    for (int i = 0; i < 6; i++)
        pWnd->OnCloseWatchTick();
    Freeze(pWnd);
    ASSERT_TRUE(pWnd->IsSlidingIn());
    HWND hWnd = pWnd->GetSafeHwnd();
    for (int i = 0; i <= 5; i++)
        pWnd->OnSlideInTick();
    EXPECT_EQ(Count(qkvDockActionCollapsed), 1);
    EXPECT_EQ(Panel(qkvDockLeftOf)->GetShownWindow(), (CQKVDockingPaneAutoHideWnd*)NULL);
    EXPECT_EQ(::GetParent(pGroup->GetSafeHwnd()), m_frame.GetSafeHwnd());
    EXPECT_FALSE(::IsWindowVisible(pGroup->GetSafeHwnd()) ||
                 (::GetWindowLong(pGroup->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE));
    Pump();
    EXPECT_FALSE(::IsWindow(hWnd)) << "the posted close destroys the window";
    EXPECT_TRUE(p1->IsHidden());
}

TEST_F(AutoHideTest, VetoesKeepTheWindowClosedOrOpen)
{
    Hide(p1);
    Veto(qkvDockActionExpanding);
    M().ShowPane(p1, FALSE);
    EXPECT_EQ(Panel(qkvDockLeftOf)->GetShownWindow(), (CQKVDockingPaneAutoHideWnd*)NULL);

    Veto(qkvDockActionCollapsing);
    CQKVDockingPaneAutoHideWnd* pWnd = Show(p1);
    ASSERT_TRUE(pWnd);
    for (int i = 0; i < 6; i++)
        pWnd->OnCloseWatchTick();
    EXPECT_FALSE(pWnd->IsSlidingIn());
    EXPECT_EQ(pWnd->GetCloseCountdown(), 6) << "the countdown starts again";

    // Without closing when left, the window stays and the countdown restarts each time.
    m_frame.m_owner.Answer = nullptr;
    CQKVDockingPaneAutoHideWnd::s_bCloseAutoHideWhenLeft = FALSE;
    for (int i = 0; i < 6; i++)
        pWnd->OnCloseWatchTick();
    EXPECT_FALSE(pWnd->IsSlidingIn());
    EXPECT_EQ(pWnd->GetCloseCountdown(), 6);
}

TEST_F(AutoHideTest, SpeedFactorChoosesTheSteps)
{
    Hide(p1);
    struct Case
    {
        double speed;
        int interval;
        int steps;
    };
    // Factor 0 or interval 0: at once; above 0: by the extent; below 0: duration / interval.
    for (Case c : {Case{0.0, 16, 1}, Case{-1.0, 0, 1}, Case{-1.0, 32, 4}, Case{0.1, 20, 0}})
    {
        SCOPED_TRACE(c.speed);
        CQKVDockingPaneAutoHideWnd::s_dAnimationSpeed = c.speed;
        CQKVDockingPaneMiniWnd::s_nAnimationInterval = c.interval;
        m_frame.m_owner.log.clear();
        CQKVDockingPaneAutoHideWnd* pWnd = Show(p1);
        ASSERT_TRUE(pWnd);
        int nExpected = c.steps ? c.steps : (int)(c.speed * pWnd->GetFullRect().Height() * 50.0 / c.interval);
        EXPECT_EQ(pWnd->GetSteps(), nExpected);
        if (c.steps == 1)
        {
            EXPECT_EQ(ChildRect(pWnd->GetSafeHwnd()), pWnd->GetFullRect()) << "shown at once";
            EXPECT_EQ(Count(qkvDockActionExpanded), 0);
        }
        Panel(qkvDockLeftOf)->CloseAutoHideWindow(FALSE);
        Pump();
    }
    CQKVDockingPaneMiniWnd::s_nAnimationInterval = 16;
}

TEST_F(AutoHideTest, OnlyOneWindowIsOutAtATime)
{
    Hide(p1);
    Hide(p2);
    CQKVDockingPaneAutoHideWnd* pLeft = Show(p1);
    ASSERT_TRUE(pLeft);
    HWND hLeft = pLeft->GetSafeHwnd();
    CQKVDockingPaneAutoHideWnd* pRight = Show(p2);
    ASSERT_TRUE(pRight);
    EXPECT_EQ(Panel(qkvDockLeftOf)->GetShownWindow(), (CQKVDockingPaneAutoHideWnd*)NULL);
    Pump();
    EXPECT_FALSE(::IsWindow(hLeft));
    // The right window grows leftwards from the docking area's right edge, splitter on its left.
    CRect rcFull = pRight->GetFullRect();
    EXPECT_EQ(rcFull.right, M().GetTopContainer()->GetPaneWindowRect().right);
    // Showing the same pane again keeps the window.
    EXPECT_EQ(Show(p2), pRight);
}

// The close-when-left switch governs only closing on leaving: showing another pane, and a new frame layout,
// still close the window that is out, so windows never pile up or stay behind.
TEST_F(AutoHideTest, WithCloseWhenLeftOffShowingAnotherPaneStillClosesTheWindowOut)
{
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 130, 100), qkvDockLeftOf);
    m_frame.RecalcLayout();
    Hide(p1);
    Hide(p2);
    Hide(p3);
    ASSERT_NE(p1->GetContainer(), p3->GetContainer()) << "two groups in the left panel";
    CQKVDockingPaneAutoHideWnd::s_bCloseAutoHideWhenLeft = FALSE;
    auto VisibleWindowsOut = [&] {
        int n = 0;
        for (HWND h = ::GetWindow(m_frame.GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            if (dynamic_cast<CQKVDockingPaneAutoHideWnd*>(CWnd::FromHandlePermanent(h)) &&
                (::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE))
                n++;
        return n;
    };
    for (CQKVDockingPane* pOther : {p2, p3})
    {
        SCOPED_TRACE(pOther->GetID());
        CQKVDockingPaneAutoHideWnd* pFirst = Show(p1);
        ASSERT_TRUE(pFirst);
        HWND hFirst = pFirst->GetSafeHwnd();
        ASSERT_TRUE(Show(pOther));
        Pump();
        EXPECT_FALSE(::IsWindow(hFirst));
        EXPECT_EQ(VisibleWindowsOut(), 1);
    }
    // A frame of another size lays the panels out anew: the window out goes.
    CQKVDockingPaneAutoHideWnd* pShown = Show(p1);
    ASSERT_TRUE(pShown);
    HWND hShown = pShown->GetSafeHwnd();
    CRect rc;
    m_frame.GetClientRect(&rc);
    m_frame.SetClientSize(rc.Width() - 40, rc.Height() - 30);
    m_frame.RecalcLayout();
    Pump();
    EXPECT_FALSE(::IsWindow(hShown));
    EXPECT_EQ(VisibleWindowsOut(), 0);
}

TEST_F(AutoHideTest, MouseOnTheTabsSlidesOutAndRightClicksNotify)
{
    Hide(p1);
    CQKVDockingPaneAutoHidePanel* pPanel = Panel(qkvDockLeftOf);
    CQKVTabManagerItem* pItem = pPanel->GetGroups()[0]->GetItem(0);
    CPoint pt = pItem->GetRect().CenterPoint();
    EXPECT_EQ(pPanel->HitTestPane(pt), p1);
    EXPECT_EQ(pPanel->HitTestPane(CPoint(-5, -5)), (CQKVDockingPane*)NULL);

    // Hovering needs an active frame (never so here); a click slides out at once.
    pPanel->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(pPanel->GetShownWindow(), (CQKVDockingPaneAutoHideWnd*)NULL);
    // An OLE drag over a tab never drops, and slides the pane out when the tabs select on drag-over.
    CQKVDockingPaneAutoHidePanel::CPanelDropTarget target(pPanel);
    CQKVTabPaintManager* pTabs = M().GetPaintManager()->GetPanelPaintManager();
    for (BOOL bSelect : {FALSE, TRUE})
    {
        pTabs->m_bSelectOnDragOver = bSelect;
        EXPECT_EQ(target.OnDragOver(pPanel, NULL, 0, pt), (DROPEFFECT)DROPEFFECT_NONE);
        CQKVDockingPaneAutoHideWnd* pShown = pPanel->GetShownWindow();
        EXPECT_EQ(pShown != NULL, bSelect != FALSE);
        if (pShown)
        {
            EXPECT_EQ(pShown->GetContainer(), p1->GetContainer());
        }
    }
    pTabs->m_bSelectOnDragOver = FALSE;
    pPanel->CloseAllAutoHideWindows();
    Pump();
    pPanel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ASSERT_TRUE(pPanel->GetShownWindow());
    Freeze(pPanel->GetShownWindow());

    m_frame.m_owner.log.clear();
    pPanel->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    pPanel->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    ASSERT_EQ(m_frame.m_owner.log.size(), 2u);
    EXPECT_EQ(m_frame.m_owner.log[0].code, (WPARAM)QKV_DPN_RIGHT_CLICK);
    EXPECT_EQ(m_frame.m_owner.log[1].code, (WPARAM)QKV_DPN_CONTEXT_MENU);
}

TEST_F(AutoHideTest, VerticalPanelTabsStartBelowATopPanel)
{
    CQKVDockingPane* pTop = M().CreatePane(5, CRect(0, 0, 100, 80), qkvDockTopOf);
    m_frame.RecalcLayout();
    Hide(p1);
    int nTopBefore = Panel(qkvDockLeftOf)->GetGroups()[0]->GetItem(0)->GetRect().top;
    Hide(pTop);
    int nThickness = Panel(qkvDockTopOf)->GetPanelThickness();
    int nTopAfter = Panel(qkvDockLeftOf)->GetGroups()[0]->GetItem(0)->GetRect().top;
    EXPECT_EQ(nTopAfter - nTopBefore, nThickness);
}

TEST_F(AutoHideTest, OverflowingGroupsScrollBehindArrowsWithTheOption)
{
    // Six groups with long titles are longer than the 600-pixel bottom strip.
    std::vector<CQKVDockingPane*> arPanes;
    for (int i = 0; i < 6; i++)
    {
        arPanes.push_back(M().CreatePane(20 + i, CRect(0, 0, 100, 80), qkvDockBottomOf));
        arPanes.back()->SetTitle(_T("A rather long pane title"));
        Hide(arPanes.back());
    }
    CQKVDockingPaneAutoHidePanel* pPanel = Panel(qkvDockBottomOf);
    ASSERT_EQ(pPanel->GetGroups().GetSize(), 6);
    auto GroupRect = [&](int i) { return pPanel->GetGroups()[i]->GetControlRect(); };
    auto ArrowShown = [&](int nID) {
        CQKVTabManagerNavigateButton* pArrow = pPanel->FindNavigateButton(nID);
        return pArrow && pArrow->GetFlags() == qkvTabNavigateButtonAlways && !pArrow->GetRect().IsRectEmpty();
    };
    CRect rcPanel;
    pPanel->GetClientRect(&rcPanel);
    ASSERT_EQ(rcPanel.Width(), 600);
    // Without the option the tabs run on past the strip and no arrow shows.
    EXPECT_GT(pPanel->GetGroups()[5]->GetItem(0)->GetRect().left, rcPanel.right);
    EXPECT_FALSE(ArrowShown(qkvTabNavigateButtonLeft));

    M().SetAutoHidePanelScroll(TRUE);
    m_frame.RecalcLayout();
    EXPECT_TRUE(ArrowShown(qkvTabNavigateButtonLeft));
    EXPECT_TRUE(ArrowShown(qkvTabNavigateButtonRight));
    EXPECT_EQ(GroupRect(0).left, 0);
    for (int i = 1; i < 6; i++)
        EXPECT_EQ(GroupRect(i).left, GroupRect(i - 1).right) << i;
    int nGap = GroupRect(0).Width() - pPanel->GetGroups()[0]->GetItemsLength();
    EXPECT_EQ(pPanel->GetTotalLength(), GroupRect(5).right - nGap);

    // The forward arrow is enabled while groups lie beyond the strip; its step moves them on at once (the
    // press that repeats it needs an active frame, as all hot tracking does).
    auto Enabled = [&](int nID) { return pPanel->FindNavigateButton(nID)->IsEnabled() != FALSE; };
    EXPECT_TRUE(Enabled(qkvTabNavigateButtonRight));
    EXPECT_FALSE(Enabled(qkvTabNavigateButtonLeft));
    pPanel->ScrollHeader(TRUE);
    int nOffset = pPanel->GetHeaderOffset();
    EXPECT_LT(nOffset, 0);
    EXPECT_EQ(GroupRect(0).left, nOffset);
    EXPECT_TRUE(Enabled(qkvTabNavigateButtonLeft));

    // Scrolled too far, the last group comes back to end before the arrows, and the forward arrow rests.
    pPanel->SetHeaderOffset(-100000);
    EXPECT_EQ(GroupRect(5).right, rcPanel.right - 24);
    EXPECT_FALSE(Enabled(qkvTabNavigateButtonRight));
    EXPECT_EQ(GroupRect(0).left, pPanel->GetHeaderOffset());

    // When the groups fit again, the arrows go and the offset with them.
    for (int i = 2; i < 6; i++)
        M().ClosePane(arPanes[i]);
    m_frame.RecalcLayout();
    Pump();
    ASSERT_EQ(pPanel->GetGroups().GetSize(), 2);
    EXPECT_FALSE(ArrowShown(qkvTabNavigateButtonLeft));
    EXPECT_EQ(pPanel->GetHeaderOffset(), 0);
    EXPECT_EQ(GroupRect(0).left, 0);
}

namespace
{
// Drives a held scroll arrow: each timer tick moves the tick count on past the repeat period, and the last
// one releases the button.
struct HeldArrow
{
    ULONGLONG ticks = 1000;
    int nAdvances = 0;
    int nLeft = 0;
    HWND hWnd = NULL;
    CPoint pt;
    std::vector<int> offsets;
    CQKVTabManager* pPanel = NULL;
};
HeldArrow* s_pHeld = NULL;
void CALLBACK AdvanceHeldArrow(HWND, UINT, UINT_PTR nID, DWORD)
{
    HeldArrow& h = *s_pHeld;
    h.offsets.push_back(h.pPanel->GetHeaderOffset());
    if (h.nLeft == 0)
        return;
    h.ticks += 30;
    AfxSetTickCountOverride(&h.ticks);
    h.nAdvances++;
    if (--h.nLeft == 0)
    {
        ::KillTimer(NULL, nID);
        ::PostMessage(h.hWnd, WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(h.pt.x, h.pt.y));
    }
}
}

// Held down, a scroll arrow repeats its step each time the repeat period has passed, and no more; its release
// adds no step of its own.
TEST_F(AutoHideTest, HeldScrollArrowsRepeatTheirStep)
{
    for (int i = 0; i < 6; i++)
    {
        CQKVDockingPane* pPane = M().CreatePane(20 + i, CRect(0, 0, 100, 80), qkvDockBottomOf);
        pPane->SetTitle(_T("A rather long pane title"));
        Hide(pPane);
    }
    M().SetAutoHidePanelScroll(TRUE);
    m_frame.RecalcLayout();
    CQKVDockingPaneAutoHidePanel* pPanel = Panel(qkvDockBottomOf);
    int nStep = pPanel->GetHeaderScrollStep();
    struct Case
    {
        int nArrow;
        int nAdvances;
        int nOffset;   // after the release
    } cases[] = {{qkvTabNavigateButtonRight, 4, -4 * nStep}, {qkvTabNavigateButtonLeft, 3, -nStep}};
    HeldArrow held;
    s_pHeld = &held;
    AfxSetTickCountOverride(&held.ticks);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nArrow);
        CQKVTabManagerNavigateButton* pArrow = pPanel->FindNavigateButton(c.nArrow);
        ASSERT_TRUE(pArrow && pArrow->IsEnabled());
        held.nLeft = c.nAdvances;
        held.nAdvances = 0;
        held.hWnd = pPanel->GetSafeHwnd();
        held.pt = pArrow->GetRect().CenterPoint();
        held.offsets.clear();
        held.pPanel = pPanel;
        int nBefore = pPanel->GetHeaderOffset();
        ::SetTimer(NULL, 0, 1, AdvanceHeldArrow);
        EXPECT_TRUE(pPanel->PerformClick(pPanel, held.pt, TRUE));
        EXPECT_EQ(held.nAdvances, c.nAdvances);
        // Before the first period nothing moved; then one step per period.
        ASSERT_EQ(held.offsets.size(), (size_t)c.nAdvances);
        for (int i = 0; i < c.nAdvances; i++)
            EXPECT_EQ(held.offsets[i], nBefore + (c.nArrow == qkvTabNavigateButtonRight ? -i : i) * nStep) << i;
        EXPECT_EQ(pPanel->GetHeaderOffset(), c.nOffset);
        EXPECT_EQ(pPanel->GetGroups()[0]->GetControlRect().left, c.nOffset);
        EXPECT_EQ(::GetCapture(), (HWND)NULL);
        EXPECT_FALSE(pArrow->IsPressed());
    }
    AfxSetTickCountOverride(nullptr);
    s_pHeld = NULL;
}

TEST_F(AutoHideTest, SplitterKeepsTwentySixPixelsOfTheDockingArea)
{
    CQKVDockingPaneAutoHideWnd::s_dAnimationSpeed = 0;
    Hide(p1);
    CQKVDockingPaneAutoHideWnd* pWnd = Show(p1);
    ASSERT_TRUE(pWnd);
    CRect rcDock = M().GetTopContainer()->GetWindowRect();
    int nMin = 0, nMax = 0;
    ASSERT_TRUE(pWnd->GetSplitterLimits(nMin, nMax));
    EXPECT_EQ(nMax, rcDock.right - 26);
    EXPECT_GE(nMin, rcDock.left + 26);

    m_frame.m_owner.log.clear();
    pWnd->ApplySplitterPosition(rcDock.right + 100);
    CRect rc;
    pWnd->GetWindowRect(&rc);
    EXPECT_EQ(rc.right, rcDock.right - 26);
    EXPECT_EQ(p1->GetDockingSize().cx, rc.Width() - 4) << "the next slide adds the splitter again";
    pWnd->ApplySplitterPosition(rcDock.left + 60);
    pWnd->GetWindowRect(&rc);
    EXPECT_EQ(rc.right, std::max(rcDock.left + 60, (LONG)nMin));
    EXPECT_EQ(rc.left, rcDock.left);

    // A pane with a fixed width cannot be resized; a locked manager ignores presses.
    p1->SetMinTrackSize(CSize(80, 0));
    p1->SetMaxTrackSize(CSize(80, 32000));
    EXPECT_FALSE(pWnd->GetSplitterLimits(nMin, nMax) && nMin < nMax);
    M().LockSplitters(TRUE);
    Veto(qkvDockActionSplitterResizing);
    pWnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.Width() - 2, 10));
    EXPECT_EQ(Count(qkvDockActionSplitterResizing), 0) << "locked: not even asked";
}

TEST_F(AutoHideTest, RestoringBringsTheGroupBackToItsDockedPlace)
{
    CRect rcGroupBefore = p1->GetContainer()->GetPaneWindowRect();
    Hide(p1);
    CQKVDockingPaneAutoHidePanel* pPanel = Panel(qkvDockLeftOf);
    ASSERT_TRUE(pPanel->GetSafeHwnd());
    m_frame.m_owner.log.clear();
    M().ToggleDocking(p1->GetContainer());
    m_frame.RecalcLayout();
    Pump();
    EXPECT_FALSE(p1->IsHidden());
    EXPECT_EQ(Count(qkvDockActionUnhiding), 1);
    EXPECT_EQ(Count(qkvDockActionUnhidden), 1);
    EXPECT_EQ(p1->GetContainer()->GetPaneWindowRect(), rcGroupBefore);
    EXPECT_EQ(pPanel->GetSafeHwnd(), (HWND)NULL) << "an empty panel has no window";
    EXPECT_EQ(m_frame.ViewRect().left, rcGroupBefore.right + M().GetPaintManager()->GetSplitterSize());
}

TEST_F(AutoHideTest, PanelAndWindowDrawTheirColours)
{
    Hide(p1);
    CQKVDockingPaneAutoHidePanel* pPanel = Panel(qkvDockLeftOf);
    CRect rcPanel;
    pPanel->GetClientRect(&rcPanel);
    CDib dib(rcPanel.Width(), rcPanel.Height());
    pPanel->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    // Below the tabs: the panel's face; on the tab: something else (its border and text).
    const CQKVPaintManagerColorGradient& grc =
        M().GetPaintManager()->GetPanelPaintManager()->GetColorSet()->m_clrSecondHeaderFill;
    int nBelow = pPanel->GetGroups()[0]->GetItem(0)->GetRect().bottom + 20;
    ASSERT_LT(nBelow, dib.Height());
    // A gradient across at least half the screen starts, at the panel's left, in its first colour.
    COLORREF clrFace = dib.Pixel(2, nBelow), clrFirst = grc.clrLight.GetColor();
    EXPECT_NEAR(GetRValue(clrFace), GetRValue(clrFirst), 4);
    EXPECT_NEAR(GetGValue(clrFace), GetGValue(clrFirst), 4);
    EXPECT_NEAR(GetBValue(clrFace), GetBValue(clrFirst), 4);
    CRect rcTab = pPanel->GetGroups()[0]->GetItem(0)->GetRect();
    EXPECT_LT(dib.Count(dib.Pixel(2, nBelow), rcTab), rcTab.Width() * rcTab.Height());

    CQKVDockingPaneAutoHideWnd::s_dAnimationSpeed = 0;
    CQKVDockingPaneAutoHideWnd* pWnd = Show(p1);
    ASSERT_TRUE(pWnd);
    CRect rc;
    pWnd->GetClientRect(&rc);
    CDib win(rc.Width(), rc.Height());
    pWnd->SendMessage(WM_PRINTCLIENT, (WPARAM)win.GetSafeHdc(), PRF_CLIENT);
    CQKVDockingPanePaintManager* pPM = M().GetPaintManager();
    EXPECT_EQ(win.Pixel(rc.right - 1, 10), pPM->GetColor(COLOR_BTNTEXT));
    EXPECT_EQ(win.Pixel(rc.right - 2, 10), pPM->GetColor(COLOR_BTNSHADOW));
    EXPECT_EQ(win.Pixel(rc.right - 3, 10), pPM->GetColor(51));
}

TEST_F(AutoHideTest, GoldenSlidOutWindow)
{
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 100, 90), qkvDockBottomOf);
    p3->SetTitle(_T("Output"));
    m_frame.RecalcLayout();
    Hide(p1);
    Hide(p3);
    CQKVDockingPaneAutoHideWnd::s_dAnimationSpeed = 0;
    CQKVDockingPaneAutoHideWnd* pWnd = Show(p1);
    ASSERT_TRUE(pWnd);
    m_frame.RecalcLayout();
    Pump();
    Freeze(Panel(qkvDockLeftOf)->GetShownWindow());
    ASSERT_EQ(Panel(qkvDockLeftOf)->GetShownWindow(), pWnd);

    CDib dib(600, 400);
    PrintChildren(m_frame.GetSafeHwnd(), m_frame.GetSafeHwnd(), dib);
    dm_test::GoldenTolerance tolerance;
    CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    CRect rcGroup = ChildRect(pGroup->GetSafeHwnd());
    tolerance.arTextAreas.push_back(CRect(rcGroup.left, rcGroup.top, rcGroup.right,
                                          rcGroup.top + M().GetPaintManager()->GetCaptionHeight() + 4));
    tolerance.arTextAreas.push_back(ChildRect(Panel(qkvDockLeftOf)->GetSafeHwnd()));
    tolerance.arTextAreas.push_back(ChildRect(Panel(qkvDockBottomOf)->GetSafeHwnd()));
    CRect rcRight = p2->GetContainer()->GetPaneWindowRect();
    tolerance.arTextAreas.push_back(
        CRect(rcRight.left, rcRight.top, rcRight.right, rcRight.top + M().GetPaintManager()->GetCaptionHeight() + 4));
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 600, 400, "toolkit/dockingpane/golden/autohide_slide_default",
                                       tolerance));
}

TEST_F(AutoHideTest, LayoutWithHiddenPanesSavesAndLoads)
{
    Hide(p1);
    Hide(p2);
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Layout"));
    ASSERT_TRUE(M().SaveState(&px));
    CString strXml = px.GetXML(FALSE);

    // Back to docked, then the saved layout hides them again.
    M().ToggleDocking(p1->GetContainer());
    M().ToggleDocking(p2->GetContainer());
    Pump();
    ASSERT_FALSE(M().FindPane(1)->IsHidden());

    CQKVPropExchangeXMLNode load(TRUE, NULL, _T("Layout"));
    ASSERT_TRUE(load.LoadFromString(strXml));
    ASSERT_TRUE(M().LoadState(&load));
    m_frame.RecalcLayout();
    Pump();
    CQKVDockingPane* pLoaded1 = M().FindPane(1);
    CQKVDockingPane* pLoaded2 = M().FindPane(2);
    ASSERT_TRUE(pLoaded1 && pLoaded2);
    EXPECT_TRUE(pLoaded1->IsHidden());
    EXPECT_TRUE(pLoaded2->IsHidden());
    ASSERT_TRUE(Panel(qkvDockLeftOf) && Panel(qkvDockRightOf));
    EXPECT_TRUE(Panel(qkvDockLeftOf)->GetSafeHwnd() != NULL);
    EXPECT_EQ(Panel(qkvDockLeftOf)->GetGroups().GetSize(), 1);
    // It still slides out, and restores to its docked place.
    CQKVDockingPaneAutoHideWnd* pWnd = Show(pLoaded1);
    EXPECT_TRUE(pWnd != NULL);
    M().ToggleDocking(pLoaded1->GetContainer());
    Pump();
    EXPECT_FALSE(pLoaded1->IsHidden());

    // A panel direction outside the four sides, or a second panel for one side, is damaged data.
    for (LPCTSTR pszBad : {_T("Direction=\"7\""), _T("Direction=\"1\"")})
    {
        CString strBad = strXml;
        ASSERT_EQ(strBad.Replace(_T("Direction=\"0\""), pszBad), 1);
        CQKVPropExchangeXMLNode bad(TRUE, NULL, _T("Layout"));
        ASSERT_TRUE(bad.LoadFromString(strBad));
        EXPECT_FALSE(M().LoadState(&bad)) << std::string(CT2A(pszBad));
        EXPECT_TRUE(M().FindPane(1) != NULL) << "the current layout stays";
    }
}

TEST_F(AutoHideTest, ANewLayoutWhileAGroupIsOutClosesItsWindow)
{
    Hide(p1);
    CQKVDockingPaneAutoHideWnd* pWnd = Show(p1);
    ASSERT_TRUE(pWnd);
    HWND hWnd = pWnd->GetSafeHwnd();
    HWND hGroup = p1->GetContainer()->GetPaneHwnd();
    // The old layout's groups go before its panels: the window gives its group back first.
    M().SetLayout(M().CreateLayout());
    EXPECT_FALSE(::IsWindow(hGroup) && ::GetParent(hGroup) == hWnd);
    Pump();
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(M().FindPane(1), (CQKVDockingPane*)NULL);
}
