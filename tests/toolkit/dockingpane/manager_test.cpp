// The manager in a frame: installing, the frame layout, docking at each side, attaching, closing with a veto,
// the notifications and their vetoes, activation, themes and delayed layouts.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPaneContext.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"

#include "common/QKVResourceManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace docktest;

namespace
{
// The tree below a node: S(h|v)[...], T[pane ids], C.
std::wstring Tree(CQKVDockingPaneBase* pNode)
{
    std::wstring s;
    // The client leaf returns before the cast, as it is written as a bare letter without brackets.
    if (pNode->GetType() == qkvPaneTypeClientContainer)
        return L"C";
    // Callers must pass the client or a container, never a bare pane: the cast result is used
    // below without a NULL check, and panes are written by their parent's loop instead.
    const CQKVDockingPaneBaseContainer* p = dynamic_cast<const CQKVDockingPaneBaseContainer*>(pNode);
    if (pNode->GetType() == qkvPaneTypeSplitterContainer)
        s = CQKVDockingPaneSplitterContainer::FromNode(pNode)->IsHoriz() ? L"Sh[" : L"Sv[";
    else
        s = L"T[";
    POSITION pos = p->GetHeadPosition();
    while (pos)
    {
        // GetNext moves pos on before the child is used, so the test at the end of the loop asks
        // whether another sibling follows. That puts spaces only between children, and a group
        // without panes comes out as "T[]".
        CQKVDockingPaneBase* pChild = p->GetNext(pos);
        if (CQKVDockingPane* pPane = CQKVDockingPane::FromNode(pChild))
            s += std::to_wstring(pPane->GetID());
        else
            s += Tree(pChild);
        if (pos)
            s += L" ";
    }
    return s + L"]";
}

class ManagerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the frame and its
    // manager without checking them. Each test gets its own fixture object, so no panes carry over
    // from one test to the next.
    void SetUp() override { ASSERT_TRUE(m_frame.CreateHost()); }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    std::wstring Top() { return Tree(M().GetTopContainer()); }

    CHostFrame m_frame;
};
}

TEST_F(ManagerTest, WithoutPanesTheViewGetsWhatTheBarsLeave)
{
    // The manager is a hidden child of the frame, with no container windows of its own.
    EXPECT_EQ(::GetParent(M().GetSafeHwnd()), m_frame.GetSafeHwnd());
    TCHAR szClass[64];
    ::GetClassName(M().GetSafeHwnd(), szClass, 64);
    EXPECT_STREQ(szClass, _T("QKVDockingPaneManager"));
    EXPECT_FALSE(M().GetCurrentLayout()->IsUserLayout());

    int nChildren = 0;
    // This walks only the direct children in z-order; a container window created too early would
    // raise the count above 2.
    for (HWND h = ::GetWindow(m_frame.GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        nChildren++;
    EXPECT_EQ(nChildren, 2) << "the view and the manager";

    // The first update lays out a frame that asked for a layout.
    m_frame.m_wndView.MoveWindow(0, 0, 10, 10);
    // The view was just shrunk to 10 by 10, so the 600 by 400 expected below can only come from a
    // layout run. The flag is the frame's pending request, which WM_INITIALUPDATE has to honour.
    m_frame.m_nIdleFlags |= CFrameWnd::idleLayout;
    M().SendMessage(WM_INITIALUPDATE);
    EXPECT_TRUE(M().IsInitialUpdateDone());
    EXPECT_TRUE(M().IsLayoutDone());
    EXPECT_EQ(m_frame.ViewRect(), CRect(0, 0, 600, 400));
    EXPECT_EQ(M().GetClientPane()->GetPaneWindowRect(), CRect(0, 0, 600, 400));
}

TEST_F(ManagerTest, DockingAtTheSidesOfTheTopContainer)
{
    // The steps build on each other: every tree is the previous one plus one pane. Docking along
    // the root's orientation adds a child to it, as with pane 2; docking across it wraps the old
    // root in a new splitter, as with pane 3 (Sh into Sv) and pane 5 (Sv into Sh).
    struct Case
    {
        int direction;
        const wchar_t* tree;
    } steps[] = {
        {qkvDockLeftOf, L"Sh[T[1] C]"},
        {qkvDockRightOf, L"Sh[T[1] C T[2]]"},
        {qkvDockTopOf, L"Sv[T[3] Sh[T[1] C T[2]]]"},
        {qkvDockBottomOf, L"Sv[T[3] Sh[T[1] C T[2]] T[4]]"},
        {qkvDockLeftOf, L"Sh[T[5] Sv[T[3] Sh[T[1] C T[2]] T[4]]]"},
    };
    int nID = 1;
    for (const Case& c : steps)
    {
        // The IDs run from 1 to 5 in step order, and the expected strings rely on that. The cast
        // gives the macro two pointers of one type to compare.
        ASSERT_NE(M().CreatePane(nID++, CRect(0, 0, 100, 80), c.direction), (CQKVDockingPane*)NULL);
        EXPECT_EQ(Top(), c.tree) << c.direction;
    }
    // The frame lays the tree out: each group has its window, the view gets the middle.
    m_frame.RecalcLayout();
    CQKVDockingPaneBase* pGroup1 = M().FindPane(1)->GetContainer();
    ASSERT_NE(pGroup1->GetPaneHwnd(), (HWND)NULL);
    CRect rcView = m_frame.ViewRect();
    EXPECT_EQ(rcView, M().GetClientPane()->GetPaneWindowRect());
    // The right edge of a rectangle is exclusive, so a strictly greater left edge means at least
    // one pixel lies between the group and the view.
    EXPECT_GT(rcView.left, pGroup1->GetPaneWindowRect().right);
    CRect rcGroup;
    ::GetWindowRect(pGroup1->GetPaneHwnd(), &rcGroup);
    // GetWindowRect answers in screen coordinates, while the nodes keep their rectangles in the
    // frame's client coordinates, so the window's rectangle is mapped before the two are compared.
    m_frame.ScreenToClient(&rcGroup);
    EXPECT_EQ(rcGroup, pGroup1->GetPaneWindowRect());
    // Directions as the layout computes them.
    EXPECT_EQ(M().GetPaneDirection(pGroup1), 0);
    // The call takes a group or a pane alike. The answers are 0 for left, 1 for right, 2 for top
    // and 3 for bottom; nesting does not matter, so panes 1 and 5 both give 0 though they sit at
    // different depths.
    EXPECT_EQ(M().GetPaneDirection(M().FindPane(2)), 1);
    EXPECT_EQ(M().GetPaneDirection(M().FindPane(3)), 2);
    EXPECT_EQ(M().GetPaneDirection(M().FindPane(4)), 3);
    EXPECT_EQ(M().GetPaneDirection(M().FindPane(5)), 0);
    // The client is the middle that the sides are measured from, so it has no side of its own.
    EXPECT_EQ(M().GetPaneDirection(M().GetClientPane()), -1);
}

TEST_F(ManagerTest, DockingBesideANeighbourSplitsItsPlace)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    M().CreatePane(2, CRect(0, 0, 100, 80), qkvDockRightOf, p1);
    EXPECT_EQ(Top(), L"Sh[T[1] T[2] C]") << "same orientation: beside it in its splitter";
    M().CreatePane(3, CRect(0, 0, 100, 80), qkvDockBottomOf, p1);
    EXPECT_EQ(Top(), L"Sh[Sv[T[1] T[3]] T[2] C]") << "across: a new splitter takes its place";
    // The vertical splitter made for pane 3 already has the right orientation, so pane 4 goes in
    // directly before pane 1 and no further level appears.
    M().CreatePane(4, CRect(0, 0, 100, 80), qkvDockTopOf, p1);
    EXPECT_EQ(Top(), L"Sh[Sv[T[4] T[1] T[3]] T[2] C]");
    // A closed neighbour stands for the top container.
    CQKVDockingPane* p5 = M().CreatePane(5, CRect(0, 0, 100, 80), qkvDockRightOf);
    M().ClosePane(p5);
    M().CreatePane(6, CRect(0, 0, 100, 80), qkvDockRightOf, p5);
    // Closing pane 5 leaves its empty group in the tree as T[]. Pane 6 is therefore not placed by
    // that group but added at the right end of the root, after it.
    EXPECT_EQ(Top(), L"Sh[Sv[T[4] T[1] T[3]] T[2] C T[] T[6]]");
}

TEST_F(ManagerTest, AttachingMovesPanesIntoATabGroup)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    CQKVDockingPane* p2 = M().CreatePane(2, CRect(0, 0, 100, 80), qkvDockRightOf);
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 100, 80), qkvDockBottomOf);
    // The first call moves a single pane; the second passes a whole group and moves what it holds.
    // Both emptied groups stay in the tree, which gives the two T[] in the expected string.
    M().AttachPane(p2, p1);
    M().AttachPane(p3->GetContainer(), p1->GetContainer());
    EXPECT_EQ(Top(), L"Sv[Sh[T[1 2 3] C T[]] T[]]");
    CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    // The pane attached last ends up selected.
    EXPECT_EQ(pGroup->GetSelected(), p3);
    EXPECT_EQ(M().FindPaneHolder(p2, FALSE), pGroup) << "the docking holder follows";
    // TRUE asks for the floating holder. Pane 2 has never floated, so there is none.
    EXPECT_EQ(M().FindPaneHolder(p2, TRUE), (CQKVDockingPaneBase*)NULL);
    // Nothing happens without a target.
    M().AttachPane(p1, NULL);
    EXPECT_EQ(p1->GetContainer(), pGroup);
}

TEST_F(ManagerTest, CloseAsksTheOwnerWhoMayKeepThePane)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    CQKVDockingPaneBase* pGroup = p1->GetContainer();
    // An answer of -1 to the close notification keeps the pane open; any other code gets 0.
    m_frame.m_owner.Answer = [](WPARAM code, LPARAM) -> LRESULT { return code == QKV_DPN_CLOSE_PANE ? -1 : 0; };
    // Creating the pane may have logged notifications, so the log is emptied to let the count
    // below cover the close alone.
    m_frame.m_owner.log.clear();
    p1->Close();
    // This must be fatal, because the next lines index the first entry.
    ASSERT_EQ(m_frame.m_owner.log.size(), 1u);
    EXPECT_EQ(m_frame.m_owner.log[0].code, (WPARAM)QKV_DPN_CLOSE_PANE);
    EXPECT_EQ(m_frame.m_owner.log[0].paneId, 1);
    EXPECT_FALSE(p1->IsClosed());

    m_frame.m_owner.Answer = nullptr;
    p1->Close();
    EXPECT_TRUE(p1->IsClosed());
    EXPECT_EQ(M().FindPane(1), p1) << "a closed pane keeps its record";
    // Shown again, it returns to where it was.
    M().ShowPane(1, FALSE);
    // The group's pointer is still good for this comparison because closing empties the group but
    // keeps it as the pane's place.
    EXPECT_EQ(p1->GetContainer(), pGroup);
}

TEST_F(ManagerTest, ToggleDockingAGroupSendsEachPaneToItsHolder)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    CQKVDockingPane* p2 = M().CreatePane(2, CRect(0, 0, 100, 80), qkvDockRightOf);
    M().AttachPane(p2, p1);
    m_frame.RecalcLayout();
    // This pointer is used again after both panes have floated away, so the test also relies on
    // the emptied docked group staying alive as their holder.
    CQKVDockingPaneTabbedContainer* pDocked = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    ASSERT_EQ(pDocked->GetSelected(), p2);

    // Neither pane has a floating holder: the first floats, the second joins it, still selected.
    M().ToggleDocking(pDocked);
    // The floating group is read from pane 1 next, so the test cannot go on if the pane stayed
    // docked.
    ASSERT_TRUE(p1->IsFloating());
    CQKVDockingPaneTabbedContainer* pFloating = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    EXPECT_EQ(p2->GetContainer(), static_cast<CQKVDockingPaneBase*>(pFloating));
    EXPECT_EQ(pFloating->GetSelected(), p2);

    // Both go back to their one docking holder, in their order, the selected pane still selected.
    M().ToggleDocking(pFloating);
    EXPECT_FALSE(p1->IsFloating());
    EXPECT_EQ(p1->GetContainer(), static_cast<CQKVDockingPaneBase*>(pDocked));
    EXPECT_EQ(p2->GetContainer(), static_cast<CQKVDockingPaneBase*>(pDocked));
    EXPECT_EQ(Tree(pDocked), L"T[1 2]");
    EXPECT_EQ(pDocked->GetSelected(), p2);
}

TEST_F(ManagerTest, ActionsAreVetoedByTheOwnerOrByDisabledPanes)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    // TRUE from NotifyAction means the action is cancelled, so FALSE here lets it go ahead.
    EXPECT_FALSE(M().NotifyAction(qkvDockActionDocking, p1));
    m_frame.m_owner.Answer = [](WPARAM code, LPARAM lParam) -> LRESULT {
        // The code is checked first because lParam points to an action structure only for this
        // notification; other codes must not be read through that type.
        if (code == QKV_DPN_ACTION && ((QKV_DOCKINGPANE_ACTION*)lParam)->action == qkvDockActionFloating)
            ((QKV_DOCKINGPANE_ACTION*)lParam)->bCancel = TRUE;
        return 0;
    };
    EXPECT_TRUE(M().NotifyAction(qkvDockActionFloating, p1));
    EXPECT_FALSE(M().NotifyAction(qkvDockActionDocking, p1));

    // Actions of a pane whose actions are disabled start cancelled; the owner may allow them.
    p1->SetEnabled(qkvPaneEnableClient);
    // The owner's answer is still the one that vetoes floating only, so this veto comes from the
    // missing actions flag alone. SetEnabled replaced the whole mask with the client flag.
    EXPECT_TRUE(M().NotifyAction(qkvDockActionDocking, p1));
    m_frame.m_owner.Answer = [](WPARAM code, LPARAM lParam) -> LRESULT {
        if (code == QKV_DPN_ACTION)
            ((QKV_DOCKINGPANE_ACTION*)lParam)->bCancel = FALSE;
        return 0;
    };
    EXPECT_FALSE(M().NotifyAction(qkvDockActionDocking, p1));

    // The splitter asks for every pane below it and stops at the first veto.
    CQKVDockingPane* p2 = M().CreatePane(2, CRect(0, 0, 100, 80), qkvDockLeftOf);
    // Pane 2 was docked at the left end, so the tree is now Sh[T[2] T[1] C] and the walk meets it
    // before pane 1.
    m_frame.m_owner.log.clear();
    m_frame.m_owner.Answer = [](WPARAM code, LPARAM lParam) -> LRESULT {
        QKV_DOCKINGPANE_ACTION* pAction = (QKV_DOCKINGPANE_ACTION*)lParam;
        if (code == QKV_DPN_ACTION && pAction->pPane->GetID() == 2)
            pAction->bCancel = TRUE;
        return 0;
    };
    CQKVDockingPaneSplitterContainer* pTop = M().GetCurrentLayout()->GetTopContainer();
    EXPECT_TRUE(pTop->NotifyActionForPanes(qkvDockActionSplitterResizing));
    // Pane 1 still has its actions disabled and would be a second entry if the walk went on after
    // the veto.
    ASSERT_EQ(m_frame.m_owner.log.size(), 1u) << "pane 2 comes first in tree order";
    EXPECT_EQ(m_frame.m_owner.log[0].paneId, 2);
    (void)p2;
}

TEST_F(ManagerTest, ActivationAnnouncesTheOldAndTheNewPane)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    CQKVDockingPane* p2 = M().CreatePane(2, CRect(0, 0, 100, 80), qkvDockRightOf);
    m_frame.m_owner.log.clear();
    // The repeated activation of pane 1 logs nothing. Moving to pane 2 logs pane 1 deactivated
    // before pane 2 activated, and the final FALSE logs pane 2 deactivated: four entries, with the
    // IDs 1, 1, 2, 2.
    M().OnActivatePane(TRUE, p1);
    M().OnActivatePane(TRUE, p1);
    M().OnActivatePane(TRUE, p2);
    M().OnActivatePane(FALSE, p2);
    EXPECT_EQ(M().GetActivePane(), (CQKVDockingPane*)NULL);
    std::vector<int> expected = {qkvDockActionActivated, qkvDockActionDeactivated, qkvDockActionActivated,
                                 qkvDockActionDeactivated};
    EXPECT_EQ(m_frame.m_owner.Actions(), expected);
    std::vector<int> ids;
    for (const Notification& n : m_frame.m_owner.log)
        ids.push_back(n.paneId);
    EXPECT_EQ(ids, (std::vector<int>{1, 1, 2, 2}));
}

TEST_F(ManagerTest, NextWindowSkipsPanesWhoseTabIsDisabled)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    CQKVDockingPane* p2 = M().CreatePane(2, CRect(0, 0, 100, 80), qkvDockRightOf);
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 100, 80), qkvDockBottomOf);
    // The mask leaves out the client flag, which is what takes the pane out of the cycle; its
    // actions stay enabled.
    p1->SetEnabled(qkvPaneEnableActions);
    M().OnActivatePane(TRUE, p3);
    m_frame.m_owner.log.clear();
    // The nonzero result tells that a pane was found to switch to.
    EXPECT_TRUE(M().SendMessage(WM_SYSCOMMAND, SC_NEXTWINDOW, 0));
    // Shown from the end round to the start: pane 1 is skipped, pane 2 is shown.
    ASSERT_FALSE(m_frame.m_owner.log.empty());
    EXPECT_EQ(m_frame.m_owner.log.back().code, (WPARAM)QKV_DPN_PANE_SHOWN);
    EXPECT_EQ(m_frame.m_owner.log.back().paneId, 2);

    m_frame.m_owner.log.clear();
    EXPECT_TRUE(M().SendMessage(WM_SYSCOMMAND, SC_PREVWINDOW, 0));
    EXPECT_EQ(m_frame.m_owner.log.back().paneId, 2) << "backwards from 3: 2";
    // With no client flag left on any of the three panes the search has no candidate, and it must
    // end with FALSE instead of circling on.
    p2->SetEnabled(0);
    p3->SetEnabled(0);
    EXPECT_FALSE(M().ActivateNextPane(p3, TRUE));
}

namespace
{
// Drives the move menu from a thread timer: picks its one item once it shows, then, once the keyboard drag that
// the item starts runs, ends it with Esc.
struct MoveMenuScript
{
    // The test fills in the context, the site and the timer ID; the timer callback fills in the
    // rest. An empty rcMenu means the menu has not been seen yet, and a NULL pDragged means the
    // drag has not, so these two results also serve as the script's state.
    CQKVDockingPaneContext* pContext = NULL;
    HWND hwndSite = NULL;
    CRect rcMenu = CRect(0, 0, 0, 0);
    CQKVDockingPaneBase* pDragged = NULL;
    BOOL bKeyboard = FALSE;
    UINT_PTR nTimer = 0;
};
// A timer callback gets no user pointer, so the script is reached through this variable. It must
// be set before the timer starts and stay set until the timer is killed, since the callback uses
// it unchecked.
MoveMenuScript* s_pMoveMenu = NULL;

void CALLBACK OnMoveMenuTimer(HWND, UINT, UINT_PTR, DWORD)
{
    MoveMenuScript& m = *s_pMoveMenu;
    // "#32768" is the window class that Windows gives to popup menus.
    HWND hwndMenu = ::FindWindow(_T("#32768"), NULL);
    if (m.rcMenu.IsRectEmpty() && hwndMenu && ::IsWindowVisible(hwndMenu))
    {
        ::GetWindowRect(hwndMenu, &m.rcMenu);
        ::PostMessage(hwndMenu, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessage(hwndMenu, WM_KEYDOWN, VK_RETURN, 0);
    }
    else if (!m.rcMenu.IsRectEmpty() && m.pDragged == NULL && m.pContext->GetDraggedNode() &&
             ::GetCapture() == m.hwndSite)
    {
        // The node is recorded before Esc is posted, because it is only known while the drag runs.
        // Waiting for the site to hold the capture as well makes sure the drag's own loop is there
        // to receive the key.
        m.pDragged = m.pContext->GetDraggedNode();
        m.bKeyboard = m.pContext->IsKeyboardMode();
        ::PostMessage(m.hwndSite, WM_KEYDOWN, VK_ESCAPE, 0);
        ::KillTimer(NULL, m.nTimer);
    }
}
} // namespace

// Alt+minus reaches the manager as the system command SC_KEYMENU with '-': the active pane's move menu opens at
// its group's client corner (a floating pane's: its frame's client origin), and its item starts a keyboard drag of
// the group (of the frame's top container).
TEST_F(ManagerTest, AltMinusOpensTheMoveMenuWhoseItemStartsAKeyboardDrag)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 150, 100), qkvDockLeftOf);
    CQKVDockingPane* p2 = M().CreatePane(2, CRect(0, 0, 150, 100), qkvDockRightOf);
    M().SetMoveMenuText(_T("&Move"));
    m_frame.ShowWindow(SW_SHOWNOACTIVATE);
    m_frame.RecalcLayout();
    CQKVDockingPaneMiniWnd* pFrame =
        CQKVDockingPaneMiniWnd::FromNode(M().FloatPane(p2, CRect(300, 300, 500, 450)));
    ASSERT_TRUE(pFrame);
    // Messages left from showing the frame and floating the pane are handled now, before the menu
    // is timed.
    PumpMessages();
    struct Case
    {
        CQKVDockingPane* pPane;
        CQKVDockingPaneBase* pTarget;
        CPoint ptMenu;
    } cases[] = {{p1, p1->GetContainer(), CPoint(0, 0)}, {p2, pFrame->GetTopContainer(), CPoint(0, 0)}};
    {
        // The menu's position is read in screen coordinates, so the expected points must be too.
        // For the docked pane, the caption is taken off the group's rectangle and the remaining
        // top left corner is the target; for the floating one, the client point (0, 0) is mapped
        // to the screen.
        CRect rc = p1->GetContainer()->GetWindowRect();
        M().GetPaintManager()->AdjustCaptionRect(CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer()), rc);
        cases[0].ptMenu = rc.TopLeft();
        pFrame->ClientToScreen(&cases[1].ptMenu);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pPane->GetID());
        // The system command names no pane, so the active pane decides whose menu opens.
        M().OnActivatePane(TRUE, c.pPane);
        // Each case needs a fresh script: a menu rectangle left over from the case before would
        // make the callback skip its first stage.
        MoveMenuScript script;
        script.pContext = M().GetDockingContext();
        script.hwndSite = m_frame.GetSafeHwnd();
        s_pMoveMenu = &script;
        // The timer has to run before the command is sent, since SendMessage does not return while
        // the menu is open. The menu's loop dispatches timer messages, which lets the script act
        // from inside it. Without a window Windows picks the ID, so the returned value is kept for
        // KillTimer.
        script.nTimer = ::SetTimer(NULL, 0, 20, OnMoveMenuTimer);
        EXPECT_EQ(M().SendMessage(WM_SYSCOMMAND, SC_KEYMENU, '-'), 0);
        // The drag runs inside the menu's answer; make sure the script is done either way.
        PumpUntil(30000, [&] { return script.pDragged != NULL; });
        ::KillTimer(NULL, script.nTimer);
        // The script is local to this pass of the loop, so the pointer is dropped once the timer
        // is stopped.
        s_pMoveMenu = NULL;
        EXPECT_EQ(script.rcMenu.TopLeft(), c.ptMenu);
        EXPECT_EQ(script.pDragged, c.pTarget);
        EXPECT_TRUE(script.bKeyboard);
        // Esc must have ended the drag completely, with the mouse capture given back.
        EXPECT_EQ(::GetCapture(), (HWND)NULL);
    }
    m_frame.ShowWindow(SW_HIDE);
}

TEST_F(ManagerTest, ThemesAndDelayedLayouts)
{
    M().SetTheme(qkvPaneThemeVisualStudio2005);
    EXPECT_EQ(M().GetStickerStyle(), 1);
    M().SetTheme((QKVDockingPaneTheme)42);
    // A theme value outside the known ones still leaves the manager with a paint manager, here one
    // with splitters 4 wide.
    ASSERT_NE(M().GetPaintManager(), (CQKVDockingPanePaintManager*)NULL);
    EXPECT_EQ(M().GetPaintManager()->GetSplitterSize(), 4);

    // A frame site gets an idle layout request; another window at most one WM_SIZE.
    MSG msg;
    // The queue is drained first, so that the idle message found below can only come from the call
    // under test.
    while (::PeekMessage(&msg, m_frame.GetSafeHwnd(), 0, 0, PM_REMOVE))
        ;
    m_frame.m_nIdleFlags = 0;
    M().RecalcFrameLayout(NULL, TRUE);
    EXPECT_TRUE(m_frame.m_nIdleFlags & CFrameWnd::idleLayout);
    EXPECT_TRUE(::PeekMessage(&msg, m_frame.GetSafeHwnd(), WM_IDLEUPDATECMDUI, WM_IDLEUPDATECMDUI, PM_REMOVE));

    CWnd plain;
    // A plain popup has no border or caption, so its client area is the full 50 by 40 that the
    // WM_SIZE must carry.
    ASSERT_TRUE(plain.CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("plain"), WS_POPUP, 0, 0, 50, 40, NULL, NULL));
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    // The layout request for a pane goes to the site of its container, so pointing the container
    // at the plain window sends the next two requests there. The second finds a WM_SIZE already
    // waiting and adds none.
    p1->GetContainer()->SetDockingSite(&plain);
    M().RecalcFrameLayout(p1, TRUE);
    M().RecalcFrameLayout(p1, TRUE);
    int nSizes = 0;
    while (::PeekMessage(&msg, plain.GetSafeHwnd(), WM_SIZE, WM_SIZE, PM_REMOVE))
    {
        nSizes++;
        EXPECT_EQ(msg.lParam, MAKELPARAM(50, 40));
    }
    EXPECT_EQ(nSizes, 1);
    // The frame has to be the site again before the plain window is destroyed at the end of the
    // scope, or the group would keep a pointer to a dead object.
    p1->GetContainer()->SetDockingSite(&m_frame);
}

namespace
{
// Accessibility calls name their target by an integer variant: 0 is the object itself, and 1
// upwards are its children.
VARIANT Child(long n)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}
}

TEST_F(ManagerTest, TheManagerIsAPageTabListOfItsPanes)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 100, 80), qkvDockLeftOf);
    M().CreatePane(2, CRect(0, 0, 100, 80), qkvDockRightOf);
    // This points to an object embedded in the manager and takes no reference, so it is not
    // released at the end, unlike the two pointers obtained further down.
    IAccessible* pAcc = &M().m_xAccessible;
    VARIANT var;
    ::VariantInit(&var);
    ASSERT_EQ(pAcc->get_accRole(Child(0), &var), S_OK);
    EXPECT_EQ(var.lVal, ROLE_SYSTEM_PAGETABLIST) << "60, as tab groups answer, not the property page's 38";
    long nCount = 0;
    ASSERT_EQ(pAcc->get_accChildCount(&nCount), S_OK);
    EXPECT_EQ(nCount, 2);
    BSTR bstr = NULL;
    ASSERT_EQ(pAcc->get_accName(Child(-1), &bstr), S_OK);
    EXPECT_STREQ(bstr, L"QKVDockingPaneManager");
    ::SysFreeString(bstr);
    // There are two panes, so 3 is the first child number out of range.
    EXPECT_EQ(pAcc->get_accName(Child(3), &bstr), E_INVALIDARG);
    long x = -1, y = -1, cx = 0, cy = 0;
    ASSERT_EQ(pAcc->accLocation(&x, &y, &cx, &cy, Child(0)), S_OK);
    // accLocation returns a width and a height, not the far corner, so these are added to the
    // origin to build the rectangle.
    EXPECT_EQ(CRect(x, y, x + cx, y + cy), CRect(0, 0, 10, 10));
    EXPECT_EQ(pAcc->accHitTest(5, 5, &var), S_FALSE);

    // Child 1 is the first pane, a page tab named by its tab caption.
    p1->SetTitle(_T("Properties\nProps"));
    // The title holds two texts split by the line break: the part before it is expected as the
    // description, the part after it as the name.
    IDispatch* pDisp = NULL;
    // The child comes back as an IDispatch with a reference for the caller, and QueryInterface
    // adds another, so both pointers are released below.
    ASSERT_EQ(pAcc->get_accChild(Child(1), &pDisp), S_OK);
    ASSERT_NE(pDisp, (IDispatch*)NULL);
    IAccessible* pPaneAcc = NULL;
    ASSERT_EQ(pDisp->QueryInterface(IID_IAccessible, (void**)&pPaneAcc), S_OK);
    ASSERT_EQ(pPaneAcc->get_accRole(Child(0), &var), S_OK);
    EXPECT_EQ(var.lVal, ROLE_SYSTEM_PAGETAB);
    ASSERT_EQ(pPaneAcc->get_accName(Child(0), &bstr), S_OK);
    EXPECT_STREQ(bstr, L"Props");
    ::SysFreeString(bstr);
    ASSERT_EQ(pPaneAcc->get_accDescription(Child(0), &bstr), S_OK);
    EXPECT_STREQ(bstr, L"Properties");
    ::SysFreeString(bstr);
    ASSERT_EQ(pPaneAcc->get_accState(Child(0), &var), S_OK);
    EXPECT_EQ(var.lVal, STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED);
    // A pane has no children of its own, so a child number such as 2 is refused.
    EXPECT_EQ(pPaneAcc->get_accName(Child(2), &bstr), E_INVALIDARG);
    pPaneAcc->Release();
    pDisp->Release();
    EXPECT_EQ(pAcc->get_accChild(Child(3), &pDisp), E_INVALIDARG);

    // A closed pane is invisible and has no place.
    M().ClosePane(p1);
    // The closed pane is asked through its own embedded object, which still works because closing
    // does not destroy the pane. It is no longer reported as selected, and its location call
    // answers S_FALSE instead of failing.
    ASSERT_EQ(p1->m_xAccessible.get_accState(Child(0), &var), S_OK);
    EXPECT_EQ(var.lVal, STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_INVISIBLE);
    EXPECT_EQ(p1->m_xAccessible.accLocation(&x, &y, &cx, &cy, Child(0)), S_FALSE);
}

// These strings come from the resource manager alone, so the test runs without the fixture and
// creates no frame.
TEST(DockingResourcesTest, CaptionButtonTooltipsAreTheButtonsIds)
{
    struct Case
    {
        UINT id;
        LPCTSTR text;
    } cases[] = {{QKV_IDS_DOCKINGPANE_AUTOHIDE, _T("Auto Hide")}, {QKV_IDS_DOCKINGPANE_CLOSE, _T("Close")},
                 {QKV_IDS_DOCKINGPANE_MAXIMIZE, _T("Maximize")}, {QKV_IDS_DOCKINGPANE_RESTORE, _T("Restore")},
                 {QKV_IDS_DOCKINGPANE_MENU, _T("Menu")}};
    for (const Case& c : cases)
        EXPECT_EQ(QKVGetResourceManager()->LoadString(c.id), CString(c.text)) << c.id;
}
