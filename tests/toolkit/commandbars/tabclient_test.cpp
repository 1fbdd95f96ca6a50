// The MDI tab workspace: children as tabs, the group commands and their menu list, drop zones, the drag
// loop (reorder, split, cancel), stepping through the tabs with the keys, what the client paints, and the
// tabs shown on a command bar.
#include <gtest/gtest.h>

#include <framework/MDI.h>

#include "commandbars/controls/QKVControlStock.h"
#include "commandbars/frame/QKVControlTabWorkspace.h"
#include "common/QKVOffice2007Images.h"
#include "commandbars/themes/QKVOffice2007Theme.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/frame/QKVTabClientWnd.h"
#include "common/QKVToolTipContextToolTip.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"
#include "tabmanager/QKVTabAppearanceSets.h"

#include <functional>
#include <vector>

namespace
{
typedef cbtest::CPopupFrame<CQKVMDIFrameWnd> CTabMdiFrame;

// Lets a test call the protected drawing directly and see what the client decides. Paint is made
// public so it can draw into a memory bitmap without a WM_PAINT. The menu override notes the point
// instead of calling the base, so the drag tests can check where the menu was asked for.
class CTestTabClient : public CQKVTabClientWnd
{
public:
    using CQKVTabClientWnd::Paint;
    void ShowWorkspaceMenu(CPoint point) override { m_arrMenus.push_back(point); }
    COLORREF GetItemColor(const CQKVTabManagerItem* pItem) const override
    {
        // The cast is needed because COLORREF is unsigned. -2 is free to mean "ask the base class"
        // because -1 already has a meaning of its own as an answer: the tab keeps its own colour.
        return m_clrItems == (COLORREF)-2 ? CQKVTabClientWnd::GetItemColor(pItem) : m_clrItems;
    }
    std::vector<CPoint> m_arrMenus;
    COLORREF m_clrItems = (COLORREF)-2;   // -2: the client's own answer
};

// Runs a callback for each posted WM_APP reaching it: a way to look at the client in the middle of a drag
// loop, which dispatches what is not a mouse or key message.
class CProbeWnd : public CWnd
{
public:
    // Set by the test before it posts WM_APP. It runs in the test's own thread, so it may capture
    // locals by reference as long as they outlive the posted message.
    std::function<void()> m_onProbe;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The second half of the test matters because calling an empty std::function throws.
        // Without a callback the message goes on to CWnd.
        if (message == WM_APP && m_onProbe)
        {
            m_onProbe();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test a shown MDI frame with command bars and an unattached tab client. Tests add
// children, attach, then drive the client with direct calls or with messages queued beforehand for
// a modal loop. The client is a member here and not owned by the frame, so the C++ object outlives
// the window it is attached to.
class TabClientFixture : public ::testing::Test
{
protected:
    // A failing ASSERT in here makes gtest skip the test body but still run TearDown, so the
    // members have to be usable in a half-built state.
    void SetUp() override
    {
        m_pFrame = new CTabMdiFrame();
        ASSERT_TRUE(m_pFrame->LoadFrame(IDR_TEST_MENU));
        m_pFrame->SetMenu(NULL);
        // Shown without being activated, so a test that checks the keyboard focus has to activate
        // a window itself. The frame covers x from 100 to 700.
        m_pFrame->SetWindowPos(NULL, 100, 100, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        m_pFrame->RecalcLayout();
    }
    void TearDown() override
    {
        // Detached while the frame is still alive, so the children get their frames back before
        // they are destroyed. Some tests have already detached, or lost the window with the frame,
        // so Detach has to accept being called again.
        m_client.Detach();
        if (m_pFrame)
            m_pFrame->DestroyWindow();
    }

    // Creating an MDI child activates it, so the child added last is the active one. MFC deletes
    // the child object along with its window. The pointer kept in m_children is therefore dead
    // after a close, and a test that closes a child must take it out of the list.
    CMDIChildWnd* AddChild(LPCTSTR lpszTitle)
    {
        CMDIChildWnd* pChild = new CMDIChildWnd();
        // EXPECT and not ASSERT, because a gtest ASSERT can be used only in a function returning
        // void.
        EXPECT_TRUE(pChild->Create(NULL, lpszTitle, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                                   m_pFrame));
        m_children.push_back(pChild);
        return pChild;
    }
    // Children "A".."" made before the client is attached, the last one active.
    void AttachWith(std::initializer_list<LPCTSTR> titles, BOOL bGroups = TRUE)
    {
        for (LPCTSTR lpszTitle : titles)
            AddChild(lpszTitle);
        // The ASSERT leaves this helper and not the calling test, so a test goes on after a failed
        // attach and reports further failures.
        ASSERT_TRUE(m_client.Attach(m_pFrame, bGroups));
    }
    // Reads the captions in tab order, which can differ from the order in m_children. A null
    // workspace gives an empty list, so a missing group shows up as a failed comparison instead of
    // a crash.
    std::vector<CString> Captions(int nWorkspace)
    {
        std::vector<CString> captions;
        CQKVTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(nWorkspace);
        for (int i = 0; pWorkspace && i < pWorkspace->GetItemCount(); i++)
            captions.push_back(pWorkspace->GetItem(i)->GetCaption());
        return captions;
    }
    // Asks the MDI client window itself and not the tabs, so comparing it with the selected tab
    // checks that the two agree.
    HWND ActiveChild() { return (HWND)m_client.SendMessage(WM_MDIGETACTIVE); }
    void Activate(CMDIChildWnd* pChild) { m_pFrame->MDIActivate(pChild); }
    // Queues a mouse message in client coordinates. The drag loops are modal and return after the
    // drag has ended, so all their input must be posted before the call that starts them.
    void Post(UINT message, CPoint pt) { m_client.PostMessage(message, 0, MAKELPARAM(pt.x, pt.y)); }
    // Drags the tab of a child from its middle along the points, then releases (or not, when the last
    // message is something else the caller posted).
    void Drag(CMDIChildWnd* pChild, std::initializer_list<CPoint> points, BOOL bRelease = TRUE)
    {
        // This ASSERT too leaves just the helper. If the child has no tab, nothing is posted and
        // the test carries on.
        CQKVTabManagerItem* pItem = m_client.FindItem(pChild->m_hWnd);
        ASSERT_NE(nullptr, pItem);
        for (CPoint pt : points)
            Post(WM_MOUSEMOVE, pt);
        // The release falls on the last point of the route, or on the middle of the tab when the
        // route is empty. With bRelease FALSE the caller must already have queued something else
        // that ends the loop, such as Escape, or the loop would go on waiting.
        if (bRelease)
            Post(WM_LBUTTONUP, points.size() ? *(points.end() - 1) : pItem->GetRect().CenterPoint());
        // Runs the drag loop, which takes the queued messages in the order they were posted and
        // returns when the drag is over. The press point is the middle of the tab, whatever the
        // route is.
        pItem->GetTabManager()->TrackItemReorder(&m_client, pItem->GetRect().CenterPoint(), pItem);
    }

    // Not deleted by the tests, because an MFC frame deletes itself once its window is destroyed.
    // A test that destroys the frame must set this to null so that TearDown leaves it alone.
    CTabMdiFrame* m_pFrame = nullptr;
    CTestTabClient m_client;
    std::vector<CMDIChildWnd*> m_children;
};

using Names = std::vector<CString>;
} // namespace

TEST_F(TabClientFixture, ChildrenBecomeTabsPlacedUnderTheRowAndGetTheirFramesBack)
{
    // The children exist before the attach, so this covers taking over windows that are already
    // there. Children made later are covered further down.
    AttachWith({_T("Alpha"), _T("Beta"), _T("Gamma")});
    ASSERT_EQ(1, m_client.GetWorkspaceCount());
    EXPECT_EQ((Names{_T("Alpha"), _T("Beta"), _T("Gamma")}), Captions(0));
    CQKVTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(0);
    EXPECT_EQ(m_children[2]->m_hWnd, pWorkspace->GetSelectedItem()->GetHandle()) << "the active child is selected";

    // Every child fills the area under the tab row, without caption or border; the selected one on top.
    CRect rcArea = pWorkspace->CQKVTabManager::GetClientRect();
    CRect rcHeader = pWorkspace->GetHeaderRect();
    EXPECT_FALSE(rcHeader.IsRectEmpty());
    // The row may reach up to two pixels into the child area, so a small overlap is accepted.
    EXPECT_LE(rcHeader.bottom, rcArea.top + 2);
    for (CMDIChildWnd* pChild : m_children)
    {
        CRect rc;
        pChild->GetWindowRect(&rc);
        // GetWindowRect answers in screen coordinates while the workspace works in client
        // coordinates, so the rectangle is converted before comparing.
        m_client.ScreenToClient(&rc);
        EXPECT_EQ(rcArea, rc);
        // WS_CAPTION is made of the border and dialog-frame bits, so zero here shows that both are
        // gone and not just the title.
        EXPECT_EQ(0u, pChild->GetStyle() & WS_CAPTION);
    }
    // GW_CHILD gives the child at the top of the Z order, which must be the selected one because
    // all the children share the same rectangle.
    EXPECT_EQ(m_children[2]->m_hWnd, ::GetWindow(m_client.m_hWnd, GW_CHILD));

    // New children join, gone ones leave, titles follow.
    CMDIChildWnd* pDelta = AddChild(_T("Delta"));
    m_children[0]->SetWindowText(_T("Alpha*"));
    // Destroying the child deletes its object, so the pointer is erased right after. From here on
    // m_children holds Alpha, Gamma and Delta.
    m_children[1]->MDIDestroy();
    m_children.erase(m_children.begin() + 1);
    // Brings the tabs in line at once with one addition, one renaming and one removal together.
    // The remaining tabs keep their order and the new one goes to the end.
    m_client.UpdateContents();
    EXPECT_EQ((Names{_T("Alpha*"), _T("Gamma"), _T("Delta")}), Captions(0));
    EXPECT_EQ(pDelta->m_hWnd, pWorkspace->GetSelectedItem()->GetHandle());

    // A click on a tab activates its child.
    CQKVTabManagerItem* pFirst = pWorkspace->GetItem(0);
    pWorkspace->OnItemClick(pFirst);
    EXPECT_EQ(m_children[0]->m_hWnd, ActiveChild());
    EXPECT_EQ(pFirst, pWorkspace->GetSelectedItem());

    m_client.Detach();
    // The permanent map holds just windows with a C++ object attached, so null shows that the
    // client has let go of the MDI client window.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(m_pFrame->m_hWndMDIClient));
    for (CMDIChildWnd* pChild : m_children)
        EXPECT_EQ((DWORD)WS_CAPTION, pChild->GetStyle() & WS_CAPTION) << "frames come back";
}

TEST_F(TabClientFixture, GroupCommandsFollowGroupsAndTabsAndTheMenuListsTheAvailableOnes)
{
    AttachWith({_T("A"), _T("B"), _T("C")});
    // The steps build on each other and must stay in this order. C is active first: A B C, then A
    // B over C, then B active in the upper group, then A over C B, then all in one group again. A
    // new group needs a second tab in the active group, and once the groups are stacked the
    // vertical split is not offered.
    struct Case
    {
        const char* name;
        std::function<void()> step;
        BOOL prev, next, horz, vert;
    } cases[] = {
        {"one group of three", [] {}, FALSE, FALSE, TRUE, TRUE},
        {"C split below", [&] { EXPECT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_NEWHORIZONTAL)); },
         TRUE, FALSE, FALSE, FALSE},
        {"B active, above", [&] { Activate(m_children[1]); }, FALSE, TRUE, TRUE, FALSE},
        {"B joins C below", [&] { EXPECT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_MOVENEXT)); },
         TRUE, FALSE, TRUE, FALSE},
        {"grouping off", [&] { m_client.EnableGrouping(FALSE); }, FALSE, FALSE, FALSE, FALSE},
    };
    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(m_pFrame->GetCommandBars());
    CQKVControl* pPlaceholder = pMenu->GetControls()->Add(qkvControlTypeButton, QKV_ID_WORKSPACE_ACTIONS);
    ASSERT_NE(nullptr, dynamic_cast<CQKVControlWorkspaceActions*>(pPlaceholder));
    // Marks the placeholder as the start of a menu section, which lets the loop check that the
    // first listed command inherits the mark.
    pPlaceholder->SetBeginGroup(TRUE);
    for (const Case& c : cases)
    {
        c.step();
        EXPECT_EQ(c.prev, m_client.IsWorkspaceCommandEnabled(QKV_ID_WORKSPACE_MOVEPREVIOUS)) << c.name;
        EXPECT_EQ(c.next, m_client.IsWorkspaceCommandEnabled(QKV_ID_WORKSPACE_MOVENEXT)) << c.name;
        EXPECT_EQ(c.horz, m_client.IsWorkspaceCommandEnabled(QKV_ID_WORKSPACE_NEWHORIZONTAL)) << c.name;
        EXPECT_EQ(c.vert, m_client.IsWorkspaceCommandEnabled(QKV_ID_WORKSPACE_NEWVERTICAL)) << c.name;

        // The menu lists what is available: horizontal, vertical, previous, next.
        pPlaceholder->OnCalcDynamicSize(0);
        // Built from the enabled state in the order the menu should use, so both the choice of
        // commands and their order are compared.
        std::vector<int> expected;
        for (int nId : {QKV_ID_WORKSPACE_NEWHORIZONTAL, QKV_ID_WORKSPACE_NEWVERTICAL, QKV_ID_WORKSPACE_MOVEPREVIOUS,
                        QKV_ID_WORKSPACE_MOVENEXT})
            if (m_client.IsWorkspaceCommandEnabled(nId))
                expected.push_back(nId);
        std::vector<int> listed;
        // Control 0 is the placeholder itself, so the listed commands begin at 1. With grouping
        // off nothing follows it and the list is empty.
        for (int i = 1; i < pMenu->GetControlCount(); i++)
            listed.push_back(pMenu->GetControl(i)->GetID());
        // Also shows that the items of the previous round were removed, since leftovers would
        // lengthen the list.
        EXPECT_EQ(expected, listed) << c.name;
        EXPECT_FALSE(pPlaceholder->IsVisible()) << c.name;
        if (!listed.empty())
        {
            EXPECT_TRUE(pMenu->GetControl(1)->GetBeginGroup()) << "the first item takes the placeholder's group";
            EXPECT_TRUE(pMenu->GetControl(1)->IsTemporary());
        }
    }
    EXPECT_EQ(1, m_client.GetWorkspaceCount()) << "grouping off gathers every tab into one group";
    // B comes after C because it joined C's group behind it before the groups were merged.
    EXPECT_EQ((Names{_T("A"), _T("C"), _T("B")}), Captions(0));

    m_client.EnableGrouping(TRUE);
    Activate(m_children[0]);
    pPlaceholder->OnCalcDynamicSize(0);
    // The placeholder and two commands. With three tabs in one group both kinds of split are
    // possible, and there is no neighbouring group to move to.
    ASSERT_EQ(3, pMenu->GetControlCount());
    EXPECT_EQ(CString(_T("New Hori&zontal Tab Group")), pMenu->GetControl(1)->GetCaption());
    EXPECT_EQ(CString(_T("New &Vertical Tab Group")), pMenu->GetControl(2)->GetCaption());

    // The frame's command reaches the client.
    m_pFrame->SendMessage(WM_COMMAND, QKV_ID_WORKSPACE_NEWVERTICAL);
    EXPECT_EQ(2, m_client.GetWorkspaceCount());
    // Not stacked means side by side, which tells the vertical split from the horizontal one.
    EXPECT_FALSE(m_client.IsStacked());
    // Gives up the reference held since CreatePopupBar.
    pMenu->InternalRelease();
}

TEST_F(TabClientFixture, DropZonesOfATwoGroupFrame)
{
    AttachWith({_T("A"), _T("B"), _T("C")});
    ASSERT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_NEWVERTICAL));   // C splits off to the right
    // ASSERT, because the second group is used through its pointer in everything that follows.
    ASSERT_EQ(2, m_client.GetWorkspaceCount());
    CQKVTabClientWnd::CWorkspace* pLeft = m_client.GetWorkspace(0);
    CQKVTabClientWnd::CWorkspace* pRight = m_client.GetWorkspace(1);
    CRect rcLeft = pLeft->GetWorkspaceRect(), rcRight = pRight->GetWorkspaceRect();
    EXPECT_EQ(rcLeft.top, rcRight.top);
    EXPECT_EQ(rcRight.left, rcLeft.right + m_client.GetSplitterWidth());
    // The new group gives up the splitter's width from its half. With a client 580 wide and a
    // splitter of 4, the left group gets 290 and the right one 286, and 290 equals 286 + 4. The
    // tolerance covers rounding.
    EXPECT_NEAR(rcLeft.Width(), rcRight.Width() + m_client.GetSplitterWidth(), 2) << "the split halves the group";

    // A shares its group with B while C is alone in its own, and the two behave differently over
    // their own group.
    CQKVTabManagerItem* pA = pLeft->GetItem(0);
    CQKVTabManagerItem* pC = pRight->GetItem(0);
    CRect rcClient;
    m_client.GetClientRect(&rcClient);
    // A tab row marks the whole group as the target, and a split marks the half the new group
    // would take. The other places leave no target and an empty tracker. The bottom edge gives no
    // split because the groups already stand side by side. C gets no split over its own group,
    // since moving it out would leave that group empty.
    struct Case
    {
        const char* name;
        CQKVTabManagerItem* pItem;
        CPoint pt;
        int nKind;
        CQKVTabClientWnd::CWorkspace* pTarget;
        CRect rcTracker;
    } cases[] = {
        {"outside", pA, CPoint(-5, 50), qkvDropNone, nullptr, CRect()},
        {"other group's tabs", pA, pRight->GetHeaderRect().CenterPoint(), qkvDropTabs, pRight, rcRight},
        {"own group's tabs", pA, pLeft->GetHeaderRect().CenterPoint(), qkvDropTabs, pLeft, rcLeft},
        {"right edge of the left group", pA, CPoint(rcLeft.right - 10, rcLeft.CenterPoint().y), qkvDropSplitRight,
         pLeft, CRect(rcLeft.CenterPoint().x, rcLeft.top, rcLeft.right, rcLeft.bottom)},
        {"bottom edge while side by side", pA, CPoint(rcLeft.CenterPoint().x, rcLeft.bottom - 10), qkvDropClient,
         nullptr, CRect()},
        {"middle", pA, rcLeft.CenterPoint(), qkvDropClient, nullptr, CRect()},
        {"the only tab over its own group", pC, CPoint(rcRight.right - 10, rcRight.CenterPoint().y), qkvDropClient,
         nullptr, CRect()},
    };
    for (const Case& c : cases)
    {
        // Must come first in the loop, because the target group, the tracker rectangle and the
        // cursor checked below are what this call leaves behind.
        EXPECT_EQ(c.nKind, m_client.UpdateDropTarget(c.pt, c.pItem)) << c.name;
        EXPECT_EQ(c.pTarget, m_client.GetDropWorkspace()) << c.name;
        EXPECT_EQ(c.rcTracker, m_client.GetTrackerRect()) << c.name;
        // Over the middle of the client there is no target group, yet the drag cursor is expected,
        // because a drop there is still accepted. Outside the client the no-drop cursor is
        // expected.
        EXPECT_EQ(c.nKind == qkvDropNone ? m_client.GetNoDropCursor() : m_client.GetDragCursor(), ::GetCursor())
            << c.name;
    }
    // These three checks keep the cursor comparison in the loop meaningful. If both cursors were
    // null or the same, it could not tell the cases apart.
    EXPECT_NE(nullptr, m_client.GetDragCursor());
    EXPECT_NE(nullptr, m_client.GetNoDropCursor());
    EXPECT_NE(m_client.GetDragCursor(), m_client.GetNoDropCursor());
}

TEST_F(TabClientFixture, DraggingBelowTheBottomEdgeSplitsANewGroupThatSharesTheHeight)
{
    AttachWith({_T("A"), _T("B"), _T("C")});
    CQKVTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(0);
    // Kept as a copy, since the drag resizes this group and the old rectangle is needed for the
    // comparisons afterwards.
    CRect rcBefore = pWorkspace->GetWorkspaceRect();

    // Watch the tracker half-way through the drag.
    CProbeWnd probe;
    // A separate popup in the same thread. Its message waits in the same queue as the mouse
    // messages, so the drag loop comes across it and dispatches it here.
    ASSERT_TRUE(probe.CreateEx(0, AfxRegisterWndClass(0), _T("probe"), WS_POPUP, CRect(0, 0, 1, 1), NULL, 0));
    // The starting values make the checks fail if the probe is never reached.
    BOOL bTracking = FALSE;
    int nKind = -1;
    probe.m_onProbe = [&] {
        bTracking = m_client.IsTrackerActive();
        nKind = m_client.GetDropKind();
    };
    // Twelve pixels above the bottom edge, near enough to mean a split below and not a drop in the
    // middle.
    CPoint ptDrop(rcBefore.CenterPoint().x, rcBefore.bottom - 12);
    Post(WM_MOUSEMOVE, rcBefore.CenterPoint());
    Post(WM_MOUSEMOVE, ptDrop);
    // Posted after the second move and before Drag queues the release, so the probe sees the
    // client with the drop target set and the drag still running.
    probe.PostMessage(WM_APP);
    Drag(m_children[0], {ptDrop});
    probe.DestroyWindow();

    EXPECT_TRUE(bTracking) << "the tracker runs once the tab leaves the row";
    EXPECT_EQ(qkvDropSplitBelow, nKind);
    EXPECT_FALSE(m_client.IsTrackerActive());
    // ASSERT, because the code below reads the second group without checking for null.
    ASSERT_EQ(2, m_client.GetWorkspaceCount());
    EXPECT_TRUE(m_client.IsStacked());
    EXPECT_EQ((Names{_T("B"), _T("C")}), Captions(0));
    EXPECT_EQ((Names{_T("A")}), Captions(1));
    CRect rcTop = m_client.GetWorkspace(0)->GetWorkspaceRect();
    CRect rcBottom = m_client.GetWorkspace(1)->GetWorkspaceRect();
    // The two groups together cover just what the single group covered: the top and bottom edges
    // stay, and the splitter lies between them.
    EXPECT_EQ(rcBefore.top, rcTop.top);
    EXPECT_EQ(rcBefore.bottom, rcBottom.bottom);
    EXPECT_EQ(rcTop.bottom + m_client.GetSplitterWidth(), rcBottom.top);
    EXPECT_NEAR(rcTop.Height(), rcBottom.Height() + m_client.GetSplitterWidth(), 2);
    EXPECT_EQ(m_children[0]->m_hWnd, ActiveChild());
    EXPECT_EQ(m_children[2]->m_hWnd, m_client.GetWorkspace(0)->GetSelectedItem()->GetHandle())
        << "the former group selects its topmost child";

    // Dropped on the upper group's tabs it goes back, and the emptied group goes.
    Drag(m_children[0], {m_client.GetWorkspace(0)->GetHeaderRect().CenterPoint(),
                         CPoint(rcBottom.CenterPoint().x, rcBottom.CenterPoint().y),
                         m_client.GetWorkspace(0)->GetHeaderRect().CenterPoint()});
    // The route passes over the lower group before coming back, so this also shows that the place
    // of the release decides and not the places crossed on the way.
    EXPECT_EQ(1, m_client.GetWorkspaceCount());
    EXPECT_EQ((Names{_T("B"), _T("C"), _T("A")}), Captions(0));
    // Neither drag ended in the middle of the client, so no menu may have been asked for.
    EXPECT_TRUE(m_client.m_arrMenus.empty());
}

TEST_F(TabClientFixture, ReorderKeepsTheOrderReachedWhenCancelledAndADropInTheMiddleOffersTheMenu)
{
    AttachWith({_T("A"), _T("B"), _T("C")});
    CQKVTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(0);
    // Taken before the drag, because B's tab moves once A passes it.
    CPoint ptB = pWorkspace->GetItem(1)->GetRect().CenterPoint();

    // Along the row past B, then Escape: A stays where it got to.
    Post(WM_MOUSEMOVE, ptB);
    // Posted straight to the client as the message that ends the loop, since the Drag call below
    // posts neither moves nor a release.
    m_client.PostMessage(WM_KEYDOWN, VK_ESCAPE);
    Drag(m_children[0], {}, FALSE);
    // Reordering happens while the mouse moves, so there is nothing left to apply at the end, and
    // Escape does not undo it.
    EXPECT_EQ((Names{_T("B"), _T("A"), _T("C")}), Captions(0));
    EXPECT_EQ(1, m_client.GetWorkspaceCount());

    // A right click cancels a drag out of the row: nothing moves, no menu.
    CRect rcArea = pWorkspace->GetWorkspaceRect();
    Post(WM_MOUSEMOVE, CPoint(rcArea.CenterPoint().x, rcArea.bottom - 5));
    m_client.PostMessage(WM_RBUTTONDOWN, 0, 0);
    // The queued move points at the bottom edge, where a release would have split off a new group.
    // The right click has to prevent that.
    Drag(m_children[2], {}, FALSE);
    EXPECT_EQ(1, m_client.GetWorkspaceCount());
    EXPECT_FALSE(m_client.IsTrackerActive());

    // Released in the middle of the client: the group menu at the screen point.
    Drag(m_children[2], {rcArea.CenterPoint()});
    // ASSERT, because the recorded point is read by index below.
    ASSERT_EQ(1u, m_client.m_arrMenus.size());
    CPoint ptScreen = rcArea.CenterPoint();
    // The menu is given a screen point, while the drop was posted in client coordinates.
    m_client.ClientToScreen(&ptScreen);
    EXPECT_EQ(ptScreen, m_client.m_arrMenus[0]);
    EXPECT_EQ(1, m_client.GetWorkspaceCount());
}

TEST_F(TabClientFixture, TheOnlyTabDoesNotDragButActivates)
{
    AttachWith({_T("Only")});
    CQKVTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(0);
    CRect rcArea = pWorkspace->GetWorkspaceRect();
    Post(WM_MOUSEMOVE, CPoint(rcArea.CenterPoint().x, rcArea.bottom - 5));
    // Together with the move above, this would split off a group if a drag loop ran. Both stay in
    // the queue when the only tab refuses to drag.
    Post(WM_LBUTTONUP, CPoint(rcArea.CenterPoint().x, rcArea.bottom - 5));
    CQKVTabManagerItem* pItem = pWorkspace->GetItem(0);
    // Called directly and not through Drag, which would queue messages of its own. What is left in
    // the queue is the evidence here.
    pWorkspace->TrackItemReorder(&m_client, pItem->GetRect().CenterPoint(), pItem);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(1, m_client.GetWorkspaceCount());
    EXPECT_EQ(m_children[0]->m_hWnd, ActiveChild());
    // The posted moves were not taken by a loop: they are still queued.
    MSG msg;
    EXPECT_TRUE(::PeekMessage(&msg, m_client.m_hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    // Takes out the rest, including the release, so that no stale mouse message is dispatched
    // later.
    while (::PeekMessage(&msg, m_client.m_hWnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
    {
    }
}

TEST_F(TabClientFixture, AClickedTabFocusesItsChildUnlessTheFocusIsAlreadyInside)
{
    AttachWith({_T("A"), _T("B")});
    CQKVTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(0);
    CEdit edit;
    // Placed inside B, so the focus can be within a child without being on the child window
    // itself.
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), m_children[1], 1));
    // The focus moves only inside the active frame: this one test activates its frame (and so takes
    // longer to tear down).
    ::SetActiveWindow(m_pFrame->m_hWnd);
    // Checked first, because without an active frame the focus checks below would fail for a
    // reason that has nothing to do with the tabs.
    ASSERT_EQ(m_pFrame->m_hWnd, ::GetActiveWindow());

    // Puts the focus outside both children, so that the click has to move it.
    m_pFrame->SetFocus();
    pWorkspace->OnItemClick(m_client.FindItem(m_children[0]->m_hWnd));
    EXPECT_EQ(m_children[0]->m_hWnd, ActiveChild());
    EXPECT_EQ(m_children[0]->m_hWnd, ::GetFocus());

    pWorkspace->OnItemClick(m_client.FindItem(m_children[1]->m_hWnd));
    EXPECT_EQ(m_children[1]->m_hWnd, ::GetFocus());
    // Clicking the tab again must not pull the focus from the edit box to its parent, or a user
    // would lose their place in the child.
    edit.SetFocus();
    pWorkspace->OnItemClick(m_client.FindItem(m_children[1]->m_hWnd));
    EXPECT_EQ(edit.m_hWnd, ::GetFocus()) << "already inside the child";

    // The focus is still in B's edit box, which is outside A, so this click has to move it.
    pWorkspace->OnItemClick(m_client.FindItem(m_children[0]->m_hWnd));
    EXPECT_EQ(m_children[0]->m_hWnd, ActiveChild());
    EXPECT_EQ(m_children[0]->m_hWnd, ::GetFocus());
    // Destroyed explicitly because the CEdit object goes at the end of this test, before its
    // parent window does.
    edit.DestroyWindow();
}

// A tab clicked while another top-level window is active still puts the focus into its child.
TEST_F(TabClientFixture, AClickedTabFocusesItsChildWhileAnotherWindowIsActive)
{
    AttachWith({_T("A"), _T("B")});
    CWnd other;
    // Placed to the right of the frame, which ends at x = 700, so the two windows do not overlap.
    ASSERT_TRUE(wndtest::CreateShownPopup(&other, CRect(720, 100, 820, 200)));
    ::SetActiveWindow(other.m_hWnd);
    ASSERT_EQ(other.m_hWnd, ::GetActiveWindow());

    m_client.GetWorkspace(0)->OnItemClick(m_client.FindItem(m_children[0]->m_hWnd));
    EXPECT_EQ(m_children[0]->m_hWnd, ActiveChild());
    EXPECT_EQ(m_children[0]->m_hWnd, ::GetFocus());
    other.DestroyWindow();
}

TEST_F(TabClientFixture, PaintsEachGroupsTabRowAndTheSplitter)
{
    AttachWith({_T("A"), _T("B")});
    // Two tabs are the fewest that can be split, and they give two groups with a row and a
    // splitter between them.
    ASSERT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_NEWHORIZONTAL));
    CRect rcClient;
    m_client.GetClientRect(&rcClient);
    wndtest::Dib dib(rcClient.Width(), rcClient.Height());
    m_client.Paint(&dib.dc);
    const COLORREF clrBack = ::GetSysColor(COLOR_APPWORKSPACE);
    for (int i = 0; i < 2; i++)
    {
        CRect rcHeader = m_client.GetWorkspace(i)->GetHeaderRect();
        // Counts pixels that differ from the background. More than one full line of them is
        // required, so a single border line would not pass as a drawn row.
        int nOther = dib.Count(rcHeader.left, rcHeader.top, rcHeader.right, rcHeader.bottom,
                               [&](COLORREF clr) { return clr != clrBack; });
        EXPECT_GT(nOther, rcHeader.Width()) << "group " << i << " draws its tab row";
    }
    // The bottom of a rectangle is exclusive, so this is the first pixel line below the upper
    // group and belongs to the splitter.
    int nSplitterY = m_client.GetWorkspace(0)->GetWorkspaceRect().bottom;
    EXPECT_EQ(::GetSysColor(COLOR_3DFACE), dib.Pixel(rcClient.CenterPoint().x, nSplitterY));
}


TEST_F(TabClientFixture, DraggingTheSplitterTradesWidthBetweenItsGroups)
{
    AttachWith({_T("A"), _T("B")});
    ASSERT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_NEWVERTICAL));
    CRect rcLeft = m_client.GetWorkspace(0)->GetWorkspaceRect(), rcRight = m_client.GetWorkspace(1)->GetWorkspaceRect();
    // The right edge of the group is the splitter's first column, so one more pixel lands inside
    // the splitter.
    CPoint ptSplitter(rcLeft.right + 1, rcLeft.CenterPoint().y);
    Post(WM_MOUSEMOVE, ptSplitter + CPoint(20, 0));
    Post(WM_MOUSEMOVE, ptSplitter + CPoint(50, 3));
    Post(WM_LBUTTONUP, ptSplitter + CPoint(50, 3));
    // Sent and not posted: the press runs the splitter's loop, which uses up the queued moves and
    // the release, so the groups have their new sizes when the call returns.
    m_client.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptSplitter.x, ptSplitter.y));
    CRect rcLeftAfter = m_client.GetWorkspace(0)->GetWorkspaceRect();
    CRect rcRightAfter = m_client.GetWorkspace(1)->GetWorkspaceRect();
    // The distance from the press to the release is 50, which goes from one group to the other.
    // The vertical 3 has no effect, and the outer right edge stays in place.
    EXPECT_EQ(rcLeft.Width() + 50, rcLeftAfter.Width());
    EXPECT_EQ(rcRight.Width() - 50, rcRightAfter.Width());
    EXPECT_EQ(rcRight.right, rcRightAfter.right);
    EXPECT_EQ(nullptr, ::GetCapture());
    // The children follow their groups.
    CRect rcChild;
    m_children[0]->GetWindowRect(&rcChild);
    m_client.ScreenToClient(&rcChild);
    EXPECT_EQ(m_client.GetWorkspace(0)->CQKVTabManager::GetClientRect(), rcChild);
}

TEST_F(TabClientFixture, TheNextChildIsTheNextTabThroughTheGroups)
{
    AttachWith({_T("A"), _T("B"), _T("C"), _T("D")});
    // Tab order A D | C B, unlike the order the children were made in.
    ASSERT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_NEWVERTICAL));   // D to a new group
    // The groups change step by step: A B C | D after the split, A B | D C here, then A B D | C,
    // and finally A D | C B. The move commands act on the active child, so each move needs its
    // Activate first.
    Activate(m_children[2]);
    ASSERT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_MOVENEXT));      // C after D
    Activate(m_children[3]);
    ASSERT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_MOVEPREVIOUS));  // D back beside A
    Activate(m_children[1]);
    ASSERT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_MOVENEXT));      // B after C
    // ASSERT, because the expectations below are written for this very order.
    ASSERT_EQ((Names{_T("A"), _T("D")}), Captions(0));
    ASSERT_EQ((Names{_T("C"), _T("B")}), Captions(1));

    CMDIChildWnd *a = m_children[0], *b = m_children[1], *c = m_children[2], *d = m_children[3];
    // From D to C and back crosses the groups, while B to A and A to B wrap around the ends. In
    // creation order A would be followed by B, so the first case already tells the two orders
    // apart.
    struct Case
    {
        CMDIChildWnd* pFrom;
        BOOL bPrevious;
        CMDIChildWnd* pExpected;
    } cases[] = {
        {a, FALSE, d}, {d, FALSE, c}, {c, FALSE, b}, {b, FALSE, a}, {a, TRUE, b}, {c, TRUE, d},
    };
    for (const Case& k : cases)
    {
        Activate(k.pFrom);
        // A zero wParam means starting from the active child, and a nonzero lParam means going
        // backwards.
        m_client.SendMessage(WM_MDINEXT, 0, k.bPrevious);
        CString strFrom, strTo;
        k.pFrom->GetWindowText(strFrom);
        k.pExpected->GetWindowText(strTo);
        EXPECT_EQ(k.pExpected->m_hWnd, ActiveChild()) << CT2A(strFrom) << (k.bPrevious ? " back" : " on");
        CQKVTabManagerItem* pItem = m_client.FindItem(k.pExpected->m_hWnd);
        EXPECT_EQ(pItem, pItem->GetTabManager()->GetSelectedItem());
        EXPECT_EQ(pItem->GetTabManager(), m_client.GetActiveWorkspace()) << "the tab's group becomes active";
    }

    // Ctrl+Tab and Ctrl+F6 on their way through the frame, as the message loop hands them over; with Shift
    // backwards. The system menu's next and previous window do the same.
    struct Key
    {
        // Going on from A leads to D, and going back wraps round to B, the last tab of the last
        // group.
        UINT nKey;
        BOOL bShift;
        CMDIChildWnd* pExpected;
    } keys[] = {{VK_TAB, FALSE, d}, {VK_F6, FALSE, d}, {VK_TAB, TRUE, b}, {VK_F6, TRUE, b}};
    // One copy keeps the real keyboard state for putting back. The other is changed for each key.
    BYTE state[256], held[256];
    ::GetKeyboardState(state);
    for (const Key& k : keys)
    {
        Activate(a);
        memcpy(held, state, sizeof(held));
        // The high bit marks a key as held down, which is how the key state functions report it.
        // Shift is set or cleared explicitly, so a really held key cannot disturb the result.
        held[VK_CONTROL] = 0x80;
        held[VK_SHIFT] = k.bShift ? 0x80 : 0;
        ::SetKeyboardState(held);
        MSG msg = {a->m_hWnd, WM_KEYDOWN, k.nKey, 1};
        BOOL bTaken = m_pFrame->PreTranslateMessage(&msg);
        // Lets whatever the key has posted run while Ctrl still counts as held. The real state is
        // put back before the checks, so a failure does not leave Ctrl down for later tests.
        wndtest::Pump(0);
        ::SetKeyboardState(state);
        EXPECT_TRUE(bTaken) << k.nKey << " " << k.bShift;
        EXPECT_EQ(k.pExpected->m_hWnd, ActiveChild()) << k.nKey << " " << k.bShift;
    }
    Activate(a);
    a->SendMessage(WM_SYSCOMMAND, SC_PREVWINDOW);
    EXPECT_EQ(b->m_hWnd, ActiveChild());
    b->SendMessage(WM_SYSCOMMAND, SC_NEXTWINDOW);
    EXPECT_EQ(a->m_hWnd, ActiveChild());

    // With the focus on the client, the arrow keys move along the active group's tabs.
    Activate(c);
    // The active group holds C and B, so Right goes from C to B and Home goes back to C. A result
    // of A would mean that the keys had left the group.
    m_client.SendMessage(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(b->m_hWnd, ActiveChild());
    m_client.SendMessage(WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(c->m_hWnd, ActiveChild());
}

TEST_F(TabClientFixture, TheBackgroundIsTheFrameThemesWorkspace)
{
    AttachWith({});
    CRect rcClient;
    m_client.GetClientRect(&rcClient);
    // The samples below need room under the picture for both gradients.
    ASSERT_GT(rcClient.Height(), 100);
    CQKVCommandBars* pCommandBars = m_pFrame->GetCommandBars();

    // The classic look: the application-workspace colour, and no tab row without children.
    {
        // Filled with a colour the theme is not expected to use, so pixels that were not painted
        // stand out.
        wndtest::Dib dib(rcClient.Width(), rcClient.Height(), RGB(1, 2, 3));
        m_client.Paint(&dib.dc);
        const COLORREF clr = pCommandBars->GetPaintManager()->GetColor(COLOR_APPWORKSPACE);
        // The count equals the whole area, so no pixel may differ. A tab row drawn without
        // children would break it.
        EXPECT_EQ(rcClient.Width() * rcClient.Height(),
                  dib.Count(0, 0, rcClient.right, rcClient.bottom, [&](COLORREF c) { return c == clr; }));
    }

    // Office 2007: the style's top-left picture stretched along the top, then two vertical gradients.
    pCommandBars->SetPaintManager(CQKVPaintManager::CreateTheme(5));
    // Called before anything is read from the theme, because the pictures and colours compared
    // below are taken from it.
    pCommandBars->GetPaintManager()->RefreshMetrics();
    CQKVOffice2007Theme* pTheme = dynamic_cast<CQKVOffice2007Theme*>(pCommandBars->GetPaintManager());
    ASSERT_NE(nullptr, pTheme);
    CQKVOffice2007Image* pImage = pTheme->GetImage(_T("WORKSPACETOPLEFT"));
    ASSERT_NE(nullptr, pImage);
    const int cyImage = pImage->GetHeight();
    wndtest::Dib dib(rcClient.Width(), rcClient.Height(), RGB(1, 2, 3));
    m_client.Paint(&dib.dc);
    // A reference strip drawn straight from the theme's picture, as high as the picture and as
    // wide as the client.
    wndtest::Dib ref(rcClient.Width(), cyImage, RGB(1, 2, 3));
    // The target is not made narrower than the picture itself. If the picture is wider than the
    // client, the surplus runs past the right edge and is cut off there.
    pImage->DrawImage(&ref.dc, CRect(0, 0, std::max((int)rcClient.Width(), pImage->GetWidth()), cyImage),
                      pImage->GetSourceRect(0, 1), CRect(pImage->GetWidth() - 1, 0, 0, 0));
    ::GdiFlush();
    for (int x : {0, pImage->GetWidth() / 2, (int)rcClient.Width() - 1})
        for (int y : {0, cyImage - 1})
            EXPECT_EQ(ref.Pixel(x, y), dib.Pixel(x, y)) << x << "," << y;
    // The second gradient starts two thirds down the area under the picture. With a picture 40
    // high and a client 340 high that is 40 + 300 * 2 / 3 = 240. Both colour checks read the first
    // line of a gradient, where it still has its starting colour.
    const int y1 = cyImage + (rcClient.Height() - cyImage) * 2 / 3;
    EXPECT_EQ(pTheme->m_clrWorkspaceClientTop, dib.Pixel(10, cyImage));
    EXPECT_EQ(pTheme->m_clrWorkspaceClientMiddle, dib.Pixel(10, y1));
    EXPECT_EQ(dib.Pixel(10, y1 + 20), dib.Pixel(rcClient.right - 10, y1 + 20)) << "vertical gradients";
    // None of the filling colour is left, so the picture and the gradients cover the client
    // without a gap.
    EXPECT_EQ(0, dib.Count(0, 0, rcClient.right, rcClient.bottom, [](COLORREF c) { return c == RGB(1, 2, 3); }));

    // Tabs on a bar show their empty row while no child is open.
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Windows"), qkvBarTop);
    CQKVControlTabWorkspace* pControl = new CQKVControlTabWorkspace();
    pBar->GetControls()->AddControl(pControl);
    m_client.SetWorkspaceControl(pControl);
    // The base class is named because the control is both a bar control and a tab workspace. This
    // is its rectangle on the bar.
    CRect rcControl = pControl->CQKVControl::GetRect();
    ASSERT_FALSE(rcControl.IsRectEmpty());
    auto DrawnPixels = [&] {
        // Reaches from the bar's origin to the control's far corner, because the control draws at
        // its position on the bar.
        wndtest::Dib dibBar(rcControl.right, rcControl.bottom, RGB(1, 2, 3));
        pControl->Draw(&dibBar.dc);
        ::GdiFlush();
        return dibBar.Count(0, 0, rcControl.right, rcControl.bottom, [](COLORREF c) { return c != RGB(1, 2, 3); });
    };
    // More than half the control must be painted even though there is no tab to draw.
    EXPECT_GT(DrawnPixels(), rcControl.Width() * rcControl.Height() / 2);

    // A child covers the background, and both rows show its tab.
    AddChild(_T("Open"));
    m_client.UpdateContents();
    EXPECT_GT(DrawnPixels(), rcControl.Width());
    // Hands the tabs back to a row inside the client, which the next lines look at.
    m_client.SetWorkspaceControl(NULL);
    m_client.Paint(&dib.dc);
    CRect rcHeader = m_client.GetWorkspace(0)->GetHeaderRect();
    EXPECT_FALSE(rcHeader.IsRectEmpty());
    // A theme change lays the tab rows out again.
    m_client.GetPaintManager()->m_bHeaderVisible = FALSE;
    // Setting the flag alone changes no layout. The redraw tells the client about the theme
    // change, and the row then gets an empty rectangle.
    pCommandBars->RedrawCommandBars();
    EXPECT_TRUE(m_client.GetWorkspace(0)->GetHeaderRect().IsRectEmpty());
}

TEST_F(TabClientFixture, TabsOnABarStandForTheChildrenAndGoBackWhenTheControlLeaves)
{
    AttachWith({_T("A"), _T("B"), _T("C")});
    // Starts from two groups, so that moving the tabs to the bar has to merge them.
    ASSERT_TRUE(m_client.ExecuteWorkspaceCommand(QKV_ID_WORKSPACE_NEWVERTICAL));   // C on its own
    CQKVCommandBars* pCommandBars = m_pFrame->GetCommandBars();
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Windows"), qkvBarTop);
    ASSERT_NE(nullptr, pBar);
    CQKVControlTabWorkspace* pControl = new CQKVControlTabWorkspace();
    pBar->GetControls()->AddControl(pControl);
    pControl->SetCaption(_T("Windows"));
    m_pFrame->RecalcLayout();
    EXPECT_EQ(220, pControl->GetWidth());
    // Compares the whole flag word, so an additional flag fails as well.
    EXPECT_EQ((DWORD)(qkvControlFlagSkipFocus | qkvControlFlagNoMovable), pControl->GetFlags());

    // Without a client: a plain button.
    CClientDC dcBar(pBar);
    // Kept for later, to show that the size changes once a client uses the control.
    const CSize szButton = pControl->GetSize(&dcBar);
    TOOLINFO ti = {sizeof(TOOLINFO)};
    // Three answers are told apart in this test: -1 without a client, 0 with a client but no tab
    // at the point, and 1 on a tab.
    EXPECT_EQ(-1, pControl->OnToolHitTest(CPoint(1, 1), &ti));
    EXPECT_EQ(nullptr, pControl->CWorkspace::GetPaintManager());

    m_client.SetWorkspaceControl(pControl);
    ASSERT_EQ(pControl, m_client.GetWorkspaceControl());
    EXPECT_FALSE(m_client.IsGroupingEnabled());
    ASSERT_EQ(1, m_client.GetWorkspaceCount());
    // The cast is needed for the comparison: the workspace is a base class of the control, and its
    // address may differ from that of the whole object.
    EXPECT_EQ(static_cast<CQKVTabClientWnd::CWorkspace*>(pControl), m_client.GetWorkspace(0));
    EXPECT_EQ((Names{_T("A"), _T("B"), _T("C")}), Captions(0));
    EXPECT_EQ(m_children[2]->m_hWnd, pControl->GetSelectedItem()->GetHandle());
    // The request has to be refused, since there is no second row for another group while the tabs
    // are on a bar.
    m_client.EnableGrouping(TRUE);
    EXPECT_FALSE(m_client.IsGroupingEnabled()) << "tabs on a bar are one group";

    // The control is as high as the tab row and lays the tabs out in its rectangle on the bar.
    CRect rcControl = pControl->CQKVControl::GetRect();
    CSize sz = pControl->GetSize(&dcBar);
    EXPECT_EQ(220, sz.cx);
    // The height is that of the tab row, with two more pixels when the static frame is drawn.
    EXPECT_EQ(m_client.GetPaintManager()->GetAppearanceSet()->GetHeaderHeight(pControl) +
                  (pControl->IsDrawStaticFrame() ? 2 : 0),
              sz.cy);
    EXPECT_NE(szButton, sz);
    EXPECT_EQ(sz, rcControl.Size());
    for (int i = 0; i < pControl->GetItemCount(); i++)
    {
        CRect rcItem = pControl->GetItem(i)->GetRect();
        EXPECT_FALSE(rcItem.IsRectEmpty()) << i;
        // Requires an overlap and not full containment, so a tab cut off at the edge still passes.
        EXPECT_TRUE(CRect().IntersectRect(rcItem, rcControl)) << i;
    }
    // The children fill the client.
    CRect rcClient, rcChild;
    m_client.GetClientRect(&rcClient);
    m_children[0]->GetWindowRect(&rcChild);
    m_client.ScreenToClient(&rcChild);
    // No row is left in the client, so the children get its whole area.
    EXPECT_EQ(rcClient, rcChild);

    // The bar draws the tabs in the control's rectangle.
    CRect rcBar;
    pBar->GetClientRect(&rcBar);
    wndtest::Dib dib(rcBar.Width(), rcBar.Height(), RGB(1, 2, 3));
    pControl->Draw(&dib.dc);
    ::GdiFlush();
    EXPECT_GT(dib.Count(rcControl.left, rcControl.top, rcControl.right, rcControl.bottom,
                        [](COLORREF c) { return c != RGB(1, 2, 3); }),
              rcControl.Width() * rcControl.Height() / 2);
    // Everything to the right of the control still has the filling colour, so the drawing stays
    // inside its rectangle.
    EXPECT_EQ(0, dib.Count(rcControl.right, 0, rcBar.right, rcBar.bottom, [](COLORREF c) { return c != RGB(1, 2, 3); }));

    // A mouse press on a tab (released at once) activates its child; the keyboard does nothing.
    CQKVTabManagerItem* pA = pControl->GetItem(0);
    // Queued before OnClick, because the press starts a loop that waits for the release. It goes
    // to the bar's window, since the control has none of its own.
    pBar->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(pA->GetRect().CenterPoint().x, pA->GetRect().CenterPoint().y));
    pControl->OnClick(FALSE, pA->GetRect().CenterPoint());
    EXPECT_EQ(m_children[0]->m_hWnd, ActiveChild());
    EXPECT_EQ(pA, pControl->GetSelectedItem());
    pControl->OnClick(TRUE, CPoint(0, 0));
    EXPECT_EQ(m_children[0]->m_hWnd, ActiveChild());
    EXPECT_EQ(nullptr, ::GetCapture());
    // While the bars are customised a mouse press still goes to the tabs.
    pCommandBars->SetCustomizeMode(TRUE);
    CPoint ptSecond = pControl->GetItem(1)->GetRect().CenterPoint();
    pBar->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptSecond.x, ptSecond.y));
    pControl->OnClick(FALSE, ptSecond);
    EXPECT_EQ(m_children[1]->m_hWnd, ActiveChild());
    EXPECT_EQ(nullptr, ::GetCapture());
    pCommandBars->SetCustomizeMode(FALSE);

    // In a narrow control the selected tab is scrolled into view.
    pControl->SetWidth(70);
    pControl->RequestLayout();
    // Last, first, then middle, so the row has to scroll in both directions.
    for (int nChild : {2, 0, 1})
    {
        Activate(m_children[nChild]);
        CRect rcSelected = pControl->GetSelectedItem()->GetRect(), rcHeader = pControl->GetHeaderRect();
        EXPECT_EQ(m_children[nChild]->m_hWnd, pControl->GetSelectedItem()->GetHandle());
        EXPECT_TRUE(rcSelected.left >= rcHeader.left && rcSelected.right <= rcHeader.right) << nChild;
    }
    // Back to the first width, because the sizes checked for the bar's sides below are compared
    // with the size measured at 220.
    pControl->SetWidth(220);
    pControl->RequestLayout();
    Activate(m_children[0]);

    // The tooltip of a tab names its child, in the bar's window.
    m_client.GetPaintManager()->m_nTabTipMode = 1;
    CQKVTabManagerItem* pB = pControl->GetItem(1);
    TCHAR szText[80] = {};
    ti = {sizeof(TOOLINFO)};
    // The caller supplies the buffer for the text, so it has to live as long as the structure is
    // used.
    ti.lpszText = szText;
    EXPECT_EQ(1, pControl->OnToolHitTest(pB->GetRect().CenterPoint(), &ti));
    // The tip belongs to the bar's window, and the rectangle is the tab's, in that window's
    // coordinates.
    EXPECT_EQ(pBar->m_hWnd, ti.hwnd);
    EXPECT_EQ(pB->GetRect(), CRect(ti.rect));
    EXPECT_EQ(0, pControl->OnToolHitTest(CPoint(rcControl.right + 5, rcControl.top), &ti)) << "no tab there";
    // The header's buttons have no tips on a bar.
    CQKVTabManagerNavigateButton* pClose = pControl->FindNavigateButton(qkvTabNavigateButtonClose);
    ASSERT_NE(nullptr, pClose);
    // Saved because the button is forced to show for this check and must go back afterwards.
    const int nCloseFlags = pClose->GetFlags();
    pClose->SetFlags(qkvTabNavigateButtonAlways);
    pControl->RequestLayout();
    // These two checks make sure the button is really laid out and has a tooltip text, so the
    // empty answer below is not just the result of a missing button.
    ASSERT_FALSE(pClose->GetRect().IsRectEmpty());
    ASSERT_FALSE(pClose->GetTooltip().IsEmpty());
    TCHAR szButtonTip[80] = {};
    TOOLINFO tiButton = {sizeof(TOOLINFO)};
    tiButton.lpszText = szButtonTip;
    EXPECT_EQ(0, pControl->OnToolHitTest(pClose->GetRect().CenterPoint(), &tiButton));
    EXPECT_STREQ(_T(""), szButtonTip);
    pClose->SetFlags(nCloseFlags);
    pControl->RequestLayout();

    // The tooltip context tells tools apart by window and id: another tab is another tool, the same tab hit
    // again the same one, and a missing record equals one without a window.
    auto toolAt = [&](CPoint pt) {
        TOOLINFO tiHit = {sizeof(TOOLINFO)};
        TCHAR szTip[80] = {};
        tiHit.lpszText = szTip;
        pControl->OnToolHitTest(pt, &tiHit);
        CQKVToolTipContextToolTip::TOOLITEM item;
        // The window and the id are all that is taken over. The text buffer ends with the lambda,
        // so a pointer to it must not leave.
        item.hwnd = tiHit.hwnd;
        item.uId = tiHit.uId;
        return item;
    };
    CQKVToolTipContextToolTip::TOOLITEM toolA = toolAt(pControl->GetItem(0)->GetRect().CenterPoint());
    CQKVToolTipContextToolTip::TOOLITEM toolB = toolAt(pB->GetRect().CenterPoint());
    CQKVToolTipContextToolTip::TOOLITEM toolB2 = toolAt(pB->GetRect().CenterPoint() + CPoint(2, 1));
    CQKVToolTipContextToolTip::TOOLITEM noWindow;
    noWindow.hwnd = NULL;
    // Borrows B's id, so the window is the only difference between the two records.
    noWindow.uId = toolB.uId;
    EXPECT_FALSE(toolA.IsSameTool(&toolB));
    EXPECT_TRUE(toolB.IsSameTool(&toolB2));
    EXPECT_TRUE(noWindow.IsSameTool(NULL));
    EXPECT_FALSE(toolB.IsSameTool(NULL));
    EXPECT_FALSE(noWindow.IsSameTool(&toolB)) << "same id, other window";

    // The tabs follow the bar's side.
    struct Case
    {
        // Each entry pairs a bar position with the side its tabs take. Floating and popup bars
        // have theirs on top.
        int nBar, nTabs;
    } sides[] = {{qkvBarTop, qkvTabPositionTop},     {qkvBarBottom, qkvTabPositionBottom},
                 {qkvBarLeft, qkvTabPositionLeft},   {qkvBarRight, qkvTabPositionRight},
                 {qkvBarFloating, qkvTabPositionTop}, {qkvBarPopup, qkvTabPositionTop}};
    for (const Case& c : sides)
    {
        pBar->SetBarPosition(c.nBar);
        EXPECT_EQ(c.nTabs, pControl->GetPosition()) << c.nBar;
        CSize szSide = pControl->GetSize(&dcBar);
        // On these bars width and height change places: a size of 220 by 24 becomes 24 by 220. A
        // popup bar is among them although its tabs stay on top.
        BOOL bAcross = c.nBar == qkvBarLeft || c.nBar == qkvBarRight || c.nBar == qkvBarPopup;
        EXPECT_EQ(bAcross ? CSize(sz.cy, sz.cx) : sz, szSide) << c.nBar;
    }
    pBar->SetBarPosition(qkvBarTop);

    // A copy (customising, saved layouts) is a workspace control of its own, taken by no client,
    // with no tabs.
    CQKVControl* pCopy = pControl->Clone();
    ASSERT_NE(nullptr, dynamic_cast<CQKVControlTabWorkspace*>(pCopy));
    EXPECT_EQ(nullptr, dynamic_cast<CQKVControlTabWorkspace*>(pCopy)->GetTabClient());
    EXPECT_EQ(220, pCopy->GetWidth());
    EXPECT_EQ(0, dynamic_cast<CQKVControlTabWorkspace*>(pCopy)->GetItemCount());
    pCopy->InternalRelease();

    // Taken off the bar, the control hands the tabs back to a row in the client, in their order.
    pControl->InternalAddRef();
    // Removing the control drops the bar's reference. The reference added above keeps the object
    // alive for the checks that follow.
    pBar->GetControls()->Remove(pControl);
    EXPECT_EQ(nullptr, m_client.GetWorkspaceControl());
    EXPECT_EQ(nullptr, pControl->GetTabClient());
    EXPECT_EQ(0, pControl->GetItemCount());
    ASSERT_EQ(1, m_client.GetWorkspaceCount());
    EXPECT_EQ((Names{_T("A"), _T("B"), _T("C")}), Captions(0));
    // A was the last child activated, and the selection survives the move back into the client.
    EXPECT_EQ(m_children[0]->m_hWnd, m_client.GetWorkspace(0)->GetSelectedItem()->GetHandle());
    m_children[1]->GetWindowRect(&rcChild);
    m_client.ScreenToClient(&rcChild);
    EXPECT_EQ(m_client.GetWorkspace(0)->CQKVTabManager::GetClientRect(), rcChild);
    EXPECT_GT(rcChild.top, 0) << "under the tab row";
    // Without a client the control answers as it did before it was first given one.
    EXPECT_EQ(-1, pControl->OnToolHitTest(CPoint(1, 1), &ti));
    pControl->InternalRelease();

    // Detaching the client lets a control go too; the children get their frames back.
    CQKVControlTabWorkspace* pOther = new CQKVControlTabWorkspace();
    pBar->GetControls()->AddControl(pOther);
    m_client.SetWorkspaceControl(pOther);
    EXPECT_EQ(3, pOther->GetItemCount());
    // The control is still on the bar here, so the client has to clear the control's link to it
    // and take its tabs out.
    m_client.Detach();
    EXPECT_EQ(nullptr, pOther->GetTabClient());
    EXPECT_EQ(0, pOther->GetItemCount());
    for (CMDIChildWnd* pChild : m_children)
        EXPECT_EQ((DWORD)WS_CAPTION, pChild->GetStyle() & WS_CAPTION);
}

TEST_F(TabClientFixture, TabsAnswerForTheirChildrenAndTheCloseButtonClosesOne)
{
    AttachWith({_T("A"), _T("B")});
    CQKVTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(0);
    CQKVTabManagerItem* pA = pWorkspace->GetItem(0);

    // Colours: the client's -1 leaves the tab's own; automatic codes become their colours, colours pass.
    pA->SetColor(RGB(9, 8, 7));
    // With -2 the client's own answer is used and gives the tab's colour, the same result as -1.
    // The third case checks that an automatic code is turned into a real colour, and the last that
    // a plain colour passes unchanged.
    struct Case
    {
        COLORREF clrClient, clrExpected;
    } colours[] = {
        {(COLORREF)-2, RGB(9, 8, 7)},
        {(COLORREF)-1, RGB(9, 8, 7)},
        {QKV_TAB_COLOR_AUTOMATIC + 3, CQKVTabManager::GetAutomaticColor(QKV_TAB_COLOR_AUTOMATIC + 3)},
        {RGB(1, 2, 3), RGB(1, 2, 3)},
    };
    for (const Case& c : colours)
    {
        m_client.m_clrItems = c.clrClient;
        EXPECT_EQ(c.clrExpected, pWorkspace->GetItemColor(pA)) << std::hex << c.clrClient;
    }
    // Guards the third case: if the code and its colour were equal, handing the code straight
    // through would pass too.
    EXPECT_NE(CQKVTabManager::GetAutomaticColor(QKV_TAB_COLOR_AUTOMATIC + 3), (COLORREF)(QKV_TAB_COLOR_AUTOMATIC + 3));

    // The tooltip is the child's title, the icon the child's own (none without a client).
    EXPECT_EQ(CString(_T("A")), pWorkspace->GetItemTooltip(pA));
    // A shared system icon, so it is not destroyed here.
    HICON hIcon = ::LoadIcon(NULL, IDI_INFORMATION);
    m_children[0]->SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)hIcon);
    EXPECT_EQ(hIcon, pWorkspace->GetItemIcon(pA));
    // A workspace that belongs to no client, to show that these calls get by without one. DrawIcon
    // is even given a null device context and must answer FALSE.
    CQKVTabClientWnd::CWorkspace loose;
    EXPECT_EQ(nullptr, loose.GetItemIcon(pA));
    EXPECT_EQ(nullptr, loose.GetPaintManager());
    CSize szIcon(16, 16);
    EXPECT_FALSE(loose.DrawIcon(NULL, CPoint(0, 0), pA, FALSE, szIcon));

    // The row's close button closes the selected child; its tab goes at the next update.
    CQKVTabManagerNavigateButton* pClose = pWorkspace->FindNavigateButton(qkvTabNavigateButtonClose);
    ASSERT_NE(nullptr, pClose);
    ASSERT_EQ(m_children[1]->m_hWnd, pWorkspace->GetSelectedItem()->GetHandle());
    // Saved beforehand, because the child object deletes itself when its window closes. The
    // pointer leaves the list for the same reason.
    HWND hWndB = m_children[1]->m_hWnd;
    m_children.pop_back();
    pWorkspace->OnNavigateButtonClick(pClose);
    EXPECT_FALSE(::IsWindow(hWndB));
    // The child is gone as soon as the button is clicked, but its tab stays until the pending
    // messages have been handled.
    wndtest::Pump(0);
    EXPECT_EQ((Names{_T("A")}), Captions(0));
}

TEST_F(TabClientFixture, TheFrameCanGoWhileItsBarShowsTheTabs)
{
    AttachWith({_T("A"), _T("B")});
    CQKVToolBar* pBar = m_pFrame->GetCommandBars()->AddToolBar(_T("Windows"), qkvBarTop);
    CQKVControlTabWorkspace* pControl = new CQKVControlTabWorkspace();
    pBar->GetControls()->AddControl(pControl);
    m_client.SetWorkspaceControl(pControl);
    // Keeps the control alive after the frame has taken its bar down, so that its state can still
    // be read.
    pControl->InternalAddRef();
    m_pFrame->DestroyWindow();
    // The frame has deleted itself, and TearDown must not destroy it a second time.
    m_pFrame = nullptr;
    // Nobody called Detach here, so the client has to let go of the window and the control as they
    // are destroyed.
    EXPECT_EQ(nullptr, m_client.GetSafeHwnd());
    EXPECT_EQ(nullptr, m_client.GetWorkspaceControl());
    EXPECT_EQ(nullptr, pControl->GetTabClient());
    EXPECT_EQ(0, pControl->GetItemCount());
    pControl->InternalRelease();
}

TEST_F(TabClientFixture, TitlesReadAsMarkupOnlyWhenAsked)
{
    AttachWith({_T("<TextBlock><Bold>Plan</Bold></TextBlock>"), _T("Notes")});
    CQKVTabClientWnd::CWorkspace* pWorkspace = m_client.GetWorkspace(0);
    CQKVTabManagerItem* pMarked = pWorkspace->GetItem(0);
    // Measured while the tags still count as text. It serves as the upper limit for the markup
    // width and as the width to return to.
    const int nPlainWidth = pMarked->GetRect().Width();
    EXPECT_EQ(nullptr, pMarked->GetMarkupUIElement());

    m_client.EnableMarkup(TRUE);
    ASSERT_NE(nullptr, m_client.GetMarkupContext());
    // Turning markup on has to read the titles of existing tabs again, since this tab was made
    // before.
    EXPECT_NE(nullptr, pMarked->GetMarkupUIElement());
    EXPECT_LT(pMarked->GetRect().Width(), nPlainWidth) << "the tab shows the word, not the tags";
    // New children and changed titles are read the same way.
    AddChild(_T("<TextBlock>New</TextBlock>"));
    m_client.UpdateContents();
    EXPECT_NE(nullptr, pWorkspace->GetItem(2)->GetMarkupUIElement());

    m_client.EnableMarkup(FALSE);
    EXPECT_EQ(nullptr, m_client.GetMarkupContext());
    EXPECT_EQ(nullptr, pMarked->GetMarkupUIElement());
    // The same width as at the start shows that the title was measured again as plain text.
    EXPECT_EQ(nPlainWidth, pMarked->GetRect().Width());
    // Left on deliberately, so that TearDown detaches a client that still holds a markup context.
    m_client.EnableMarkup(TRUE);   // and the client lets the context go when it goes
}
