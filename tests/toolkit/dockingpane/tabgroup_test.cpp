// The tab group window: its tab row, hit geometry (caption, tabs, caption buttons, docking hit area), the
// caption-button press loop and actions, tab drags, double-clicks, right clicks, help and the drop target.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPanePaintManager.h"

#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include <gtest/gtest.h>

using namespace docktest;

namespace
{
// Fixture for the tests below: one tab group docked at the left, with p1 at index 0 and p2 at
// index 1. p2 was attached last and is the selected pane, so caption text, caption options and the
// close button concern p2 until a test selects another pane.
class TabGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here makes gtest skip the test body, so the tests can use m_pGroup
        // without checking it. TearDown still runs.
        ASSERT_TRUE(m_frame.CreateHost());
        p1 = M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
        // The title has two parts split by the newline: the first is read back as caption text and
        // tooltip, the second as the tab's caption. Here the tab reads "First" and its tip "First
        // pane".
        p1->SetTitle(_T("First pane\nFirst"));
        p2 = M().CreatePane(2, CRect(0, 0, 200, 100), qkvDockLeftOf);
        p2->SetTitle(_T("Second pane\nSecond"));
        M().AttachPane(p2, p1);
        m_frame.RecalcLayout();
        m_pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
        ASSERT_TRUE(m_pGroup && m_pGroup->GetSafeHwnd());
        // Painting places the caption buttons.
        CDib dib(600, 400);
        // Sending WM_PRINTCLIENT paints into the bitmap at once, without waiting for a WM_PAINT.
        // Until then the caption buttons have no place, and ButtonCentre would give no useful
        // point.
        m_pGroup->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    }
    void TearDown() override
    {
        // Capture and the message queue belong to the thread, not to the fixture, so a test that
        // stopped halfway would pass them on to the next one.
        if (::GetCapture())
            ::ReleaseCapture();
        MSG msg;
        // Messages left over are dispatched while m_frame and its windows still exist, because the
        // fixture's members are destroyed after TearDown.
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
            ::DispatchMessage(&msg);
    }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    CQKVDockingPanePaintManager* PM() { return M().GetPaintManager(); }
    CRect Client()
    {
        CRect rc;
        m_pGroup->GetClientRect(&rc);
        return rc;
    }
    // Reads the tab's rectangle at the moment of the call, in client coordinates. After panes swap
    // or the layout changes, call it again instead of keeping an old point.
    CPoint TabCentre(int nIndex) { return m_pGroup->GetItem(nIndex)->GetRect().CenterPoint(); }
    // The button must exist, as the result of the search is used unchecked, and painting must have
    // placed it since the last change that shows or moves it.
    CPoint ButtonCentre(int nID) { return m_pGroup->FindCaptionButton(nID)->GetRect().CenterPoint(); }
    // Packs client coordinates into the 16-bit halves that mouse messages expect: (20, 40) becomes
    // 0x00280014.
    LPARAM At(CPoint pt) { return MAKELPARAM(pt.x, pt.y); }
    // Queues input for a loop that has yet to start. A press on a caption button does not return
    // until its own loop ends, so the release has to be posted before the press is sent.
    void PostTo(UINT message, CPoint pt, WPARAM wParam = 0)
    {
        m_pGroup->PostMessage(message, wParam, At(pt));
    }

    CHostFrame m_frame;
    // The pane and group pointers are borrowed; no test deletes them. m_pGroup is the group found
    // in SetUp, and moving or toggling the whole group puts the panes in a different container,
    // which must then be looked up through a pane.
    CQKVDockingPane* p1 = NULL;
    CQKVDockingPane* p2 = NULL;
    CQKVDockingPaneTabbedContainer* m_pGroup = NULL;
};
}

TEST_F(TabGroupTest, TabRowFollowsThePanes)
{
    ASSERT_EQ(m_pGroup->GetItemCount(), 2);
    EXPECT_EQ(m_pGroup->GetItem(0)->GetCaption(), CString(_T("First")));
    EXPECT_EQ(m_pGroup->GetItem(1)->GetTooltip(), CString(_T("Second pane")));
    EXPECT_EQ(m_pGroup->GetSelectedItem(), m_pGroup->FindTabItem(p2));
    EXPECT_EQ(m_pGroup->GetCaptionText(), CString(_T("Second pane")));
    EXPECT_EQ(m_pGroup->GetPane(1), p2);
    // Index 2 is one past the last pane, and the answer is NULL, so callers may probe past the
    // end.
    EXPECT_EQ(m_pGroup->GetPane(2), (CQKVDockingPane*)NULL);
    // Tabs sit at the bottom of the window and the pane gets what caption and tabs leave.
    CRect rcTab = m_pGroup->GetItem(0)->GetRect();
    EXPECT_GT(rcTab.top, Client().Height() - 40);
    CRect rcPane = p2->GetPaneWindowRect(), rcGroup = m_pGroup->GetPaneWindowRect();
    // The pane starts right below the caption strip, whose height is the paint manager's caption
    // height plus 3. HitGeometry and the maximize test rely on the same sum.
    EXPECT_EQ(rcPane.top, rcGroup.top + PM()->GetCaptionHeight() + 3);
    EXPECT_LT(rcPane.bottom, rcGroup.bottom - 10);

    // One pane: no tabs unless the paint manager always shows them.
    M().ClosePane(p1);
    m_frame.RecalcLayout();
    EXPECT_FALSE(m_pGroup->IsTabsVisible());
    // The row still holds p2's item while it is hidden, so the item count says nothing about
    // whether tabs are shown.
    EXPECT_EQ(m_pGroup->GetItemCount(), 1);
    PM()->AlwaysShowTabs(TRUE);
    // The setting counts as soon as it is made; no layout pass lies between the two calls.
    EXPECT_TRUE(m_pGroup->IsTabsVisible());
    PM()->AlwaysShowTabs(FALSE);
}

// HitTest answers a tab's index from 0 upwards, -2 for the caption and -1 for everything else,
// inside the window or out.
TEST_F(TabGroupTest, HitGeometry)
{
    CRect rc = Client();
    int nCaptionBottom = PM()->GetCaptionHeight() + 3;
    EXPECT_EQ(m_pGroup->HitTest(CPoint(10, 3)), -2);
    // The strip ends before nCaptionBottom. With a caption height of 17, the bottom would be 20: y
    // = 19 is still caption, and y = 25, tried next, is not.
    EXPECT_EQ(m_pGroup->HitTest(CPoint(10, nCaptionBottom - 1)), -2);
    EXPECT_EQ(m_pGroup->HitTest(CPoint(10, nCaptionBottom + 5)), -1);
    EXPECT_EQ(m_pGroup->HitTest(TabCentre(0)), 0);
    EXPECT_EQ(m_pGroup->HitTest(TabCentre(1)), 1);
    // The height is that of the caption, but the point lies right of the client area, so the
    // horizontal bound is checked too.
    EXPECT_EQ(m_pGroup->HitTest(CPoint(rc.right + 5, 3)), -1);

    // Close and pin buttons from the right end of the caption, each reporting its id.
    CQKVDockingPaneCaptionButton* pClose = m_pGroup->HitTestCaptionButton(ButtonCentre(QKV_IDS_DOCKINGPANE_CLOSE));
    ASSERT_NE(pClose, (CQKVDockingPaneCaptionButton*)NULL);
    EXPECT_EQ(pClose->GetID(), QKV_IDS_DOCKINGPANE_CLOSE);
    EXPECT_EQ(pClose->GetRect().right, rc.right - 2);
    EXPECT_EQ(m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE)->GetState(), 1u) << "docked";
    EXPECT_EQ(m_pGroup->HitTestCaptionButton(CPoint(10, 5)), (CQKVDockingPaneCaptionButton*)NULL);
    // The group keeps a button object even for an action it does not offer and gives it an empty
    // rectangle. A found button is therefore not proof of a visible one.
    EXPECT_TRUE(m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_MAXIMIZE)->GetRect().IsRectEmpty());

    // No caption for a pane that asks for none: the top is client area.
    p2->SetOptions(qkvPaneNoCaption);
    EXPECT_EQ(m_pGroup->HitTest(CPoint(10, 3)), -1);
    // Nothing was repainted since the option changed, so the close button still has its old
    // rectangle and ButtonCentre a valid point. The hit test has to refuse by the option, not by
    // the geometry.
    EXPECT_EQ(m_pGroup->HitTestCaptionButton(ButtonCentre(QKV_IDS_DOCKINGPANE_CLOSE)),
              (CQKVDockingPaneCaptionButton*)NULL);
    p2->SetOptions(0);

    // The docking context's hit area: caption strip, then tab strip, the rectangle losing each.
    CRect rcScreen = m_pGroup->CQKVDockingPaneBase::GetWindowRect();
    // IsDockingHitArea changes the rectangle it is given, so each probe starts from a new copy of
    // the window's rectangle.
    CRect rcArea = rcScreen;
    EXPECT_TRUE(m_pGroup->IsDockingHitArea(rcArea, rcScreen.TopLeft() + CSize(5, 2)));
    EXPECT_EQ(rcArea.top, rcScreen.top + nCaptionBottom);
    rcArea = rcScreen;
    EXPECT_TRUE(m_pGroup->IsDockingHitArea(rcArea, CPoint(rcScreen.left + 5, rcScreen.bottom - 2)));
    rcArea = rcScreen;
    // A miss changes the rectangle as well: the centre lies in neither strip, yet the tab strip
    // has been cut off the bottom when the call returns FALSE.
    EXPECT_FALSE(m_pGroup->IsDockingHitArea(rcArea, rcScreen.CenterPoint()));
    EXPECT_LT(rcArea.bottom, rcScreen.bottom);
}

TEST_F(TabGroupTest, CaptionButtonPressLoop)
{
    CQKVDockingPaneCaptionButton* pClose = m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    CPoint pt = pClose->GetRect().CenterPoint();
    // Released over the button.
    PostTo(WM_LBUTTONUP, pt);
    // Click runs its own message loop and takes the release queued above. TRUE means the button
    // was let go over itself, which is what allows the action to follow.
    EXPECT_TRUE(pClose->Click(m_pGroup, pt));
    EXPECT_FALSE(pClose->IsPressed());
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
    // Dragged off and released there.
    PostTo(WM_MOUSEMOVE, CPoint(2, 40));
    // The move comes first, so the loop sees the pointer leave the button before the release
    // arrives at the same outside point.
    PostTo(WM_LBUTTONUP, CPoint(2, 40));
    EXPECT_FALSE(pClose->Click(m_pGroup, pt));
    // Escape ends it.
    m_pGroup->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    // This release is a backstop. If Escape did not end the loop, the release over the button
    // would, and Click would return TRUE, so the test would fail instead of hanging.
    PostTo(WM_LBUTTONUP, pt);
    EXPECT_FALSE(pClose->Click(m_pGroup, pt));
    MSG msg;
    // Escape ends the loop before the release is read, so that message may still be queued. It is
    // thrown away here, not dispatched to the group.
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        ;
    // Another window holding the capture refuses the press.
    m_frame.SetCapture();
    // No release is queued this time: the refusal has to come before the loop starts, or the call
    // would wait for input that never arrives.
    EXPECT_FALSE(pClose->Click(m_pGroup, pt));
    EXPECT_EQ(::GetCapture(), m_frame.GetSafeHwnd());
    ::ReleaseCapture();
}

TEST_F(TabGroupTest, CloseButtonAsksTheOwnerAndHonoursAVeto)
{
    CPoint pt = ButtonCentre(QKV_IDS_DOCKINGPANE_CLOSE);
    // Kept: the owner answers -1 to the close notification; no "closed" follows.
    m_frame.m_owner.Answer = [](WPARAM nCode, LPARAM) -> LRESULT { return nCode == QKV_DPN_CLOSE_PANE ? -1 : 0; };
    // Clears what building the panes has logged, so that the checks below see the notifications of
    // this click alone.
    m_frame.m_owner.log.clear();
    PostTo(WM_LBUTTONUP, pt);
    // Sending the press runs the whole path inside this call: the press loop takes the queued
    // release, then the close action asks the owner.
    m_pGroup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
    EXPECT_FALSE(p2->IsClosed());
    // Actions() does not list the close notification itself, so a vetoed close shows as a lone
    // "closing". The second half reads the full log to see the notification between the two
    // actions.
    EXPECT_EQ(m_frame.m_owner.Actions(), std::vector<int>({qkvDockActionClosing}));

    // Let through: closing, the close notification, closed; the other pane is selected.
    m_frame.m_owner.Answer = nullptr;
    m_frame.m_owner.log.clear();
    PostTo(WM_LBUTTONUP, pt);
    m_pGroup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
    EXPECT_TRUE(p2->IsClosed());
    // Fatal, because the next lines index the log and must not read past its end.
    ASSERT_EQ(m_frame.m_owner.log.size(), 3u);
    EXPECT_EQ(m_frame.m_owner.log[0].action, qkvDockActionClosing);
    EXPECT_EQ(m_frame.m_owner.log[1].code, (WPARAM)QKV_DPN_CLOSE_PANE);
    EXPECT_EQ(m_frame.m_owner.log[2].action, qkvDockActionClosed);
    EXPECT_EQ(m_pGroup->GetSelected(), p1);
}

TEST_F(TabGroupTest, CloseWholeGroupSparesPanesThatCannotClose)
{
    M().SetCloseGroupOnButtonClick(TRUE);
    p1->SetOptions(qkvPaneNoClose);
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockLeftOf);
    M().AttachPane(p3, p1);
    m_frame.RecalcLayout();
    CDib dib(600, 400);
    m_pGroup->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    m_frame.m_owner.log.clear();
    CQKVDockingPaneCaptionButton* pClose = m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    // Calls the action directly and so skips the press loop; no release has to be queued.
    m_pGroup->OnCaptionButtonClick(pClose);
    EXPECT_TRUE(p3->IsClosed());
    EXPECT_TRUE(p2->IsClosed());
    EXPECT_FALSE(p1->IsClosed());
    // One closing and closed pair for each of the two panes that went, the first pair complete
    // before the second begins. p1 is not even asked: a request to the owner would add a fifth
    // entry.
    EXPECT_EQ(m_frame.m_owner.Actions(), std::vector<int>({qkvDockActionClosing, qkvDockActionClosed,
                                                           qkvDockActionClosing, qkvDockActionClosed}));
}

TEST_F(TabGroupTest, MenuButtonReportsItsPlace)
{
    p2->SetOptions(qkvPaneMenuButton);
    CDib dib(600, 400);
    // The option was set after SetUp painted, so the group has to paint again before the menu
    // button gets a rectangle.
    m_pGroup->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    CRect rcButton = m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_MENU)->GetRect();
    ASSERT_FALSE(rcButton.IsRectEmpty());
    CPoint ptMenu(0, 0);
    m_frame.m_owner.Answer = [&](WPARAM nCode, LPARAM lParam) -> LRESULT {
        if (nCode == QKV_DPN_CONTEXT_MENU)
        {
            // What lParam points to depends on the code, so the cast is made only after the code
            // has been checked.
            QKV_DOCKINGPANE_CLICK* pClick = (QKV_DOCKINGPANE_CLICK*)lParam;
            EXPECT_EQ(pClick->pPane, p2);
            ptMenu = pClick->pt;
        }
        return 0;
    };
    // Unlike the close button, the menu button reports on the press itself, and no release is
    // queued for it.
    m_pGroup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(rcButton.CenterPoint()));
    m_pGroup->ClientToScreen(&rcButton);
    // The reported point is the button's lower left corner in screen coordinates, hence the
    // conversion of the rectangle first.
    EXPECT_EQ(ptMenu, CPoint(rcButton.left, rcButton.bottom));
}

TEST_F(TabGroupTest, DraggingATabSwapsOrDetaches)
{
    // Over the other tab: the panes change places.
    m_pGroup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(TabCentre(0)));
    // Pressing a tab starts the drag at once and takes the capture, before the mouse has moved.
    EXPECT_EQ(m_pGroup->GetDraggedPane(), p1);
    EXPECT_EQ(::GetCapture(), m_pGroup->GetSafeHwnd());
    // Taken before the swap. Index 1 is p2's tab at this moment and p1's after the move.
    CPoint ptOther = TabCentre(1);
    m_pGroup->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(ptOther));
    EXPECT_EQ(m_pGroup->GetPane(0), p2);
    EXPECT_EQ(m_pGroup->GetPane(1), p1);

    // Off the row with the detach vetoed: the drag goes on.
    m_frame.m_owner.Answer = [](WPARAM nCode, LPARAM lParam) -> LRESULT {
        // A veto of an action goes through bCancel in the structure; the close notification is
        // instead refused by returning -1.
        if (nCode == QKV_DPN_ACTION && ((QKV_DOCKINGPANE_ACTION*)lParam)->action == qkvDockActionDetaching)
            ((QKV_DOCKINGPANE_ACTION*)lParam)->bCancel = TRUE;
        return 0;
    };
    m_pGroup->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 40));
    EXPECT_EQ(m_pGroup->GetDraggedPane(), p1);
    EXPECT_EQ(m_pGroup->GetPane(1), p1);
    // Let through: the tab leaves the row and the docking context carries the pane on (Esc ends its loop).
    m_frame.m_owner.Answer = nullptr;
    m_frame.m_owner.log.clear();
    // Queued ahead of the move, because the docking context runs its own loop inside the
    // SendMessage below and needs the key to end it.
    m_pGroup->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    m_pGroup->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 40));
    EXPECT_EQ(m_pGroup->GetDraggedPane(), (CQKVDockingPane*)NULL);
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
    // "Floating" without a "floated" after it: Escape cancelled the move, and p1 is back at index
    // 1, the place it had after the swap.
    EXPECT_EQ(m_frame.m_owner.Actions(), std::vector<int>({qkvDockActionDetaching, qkvDockActionFloating}));
    EXPECT_EQ(m_pGroup->GetPane(1), p1);

    // A vetoed drag only selects.
    m_frame.m_owner.Answer = [](WPARAM nCode, LPARAM lParam) -> LRESULT {
        if (nCode == QKV_DPN_ACTION && ((QKV_DOCKINGPANE_ACTION*)lParam)->action == qkvDockActionDragging)
            ((QKV_DOCKINGPANE_ACTION*)lParam)->bCancel = TRUE;
        return 0;
    };
    m_pGroup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(TabCentre(0)));
    EXPECT_EQ(m_pGroup->GetDraggedPane(), (CQKVDockingPane*)NULL);
    // The swap left p2 at index 0, so the press on that tab selects p2 although the veto keeps a
    // drag from starting.
    EXPECT_EQ(m_pGroup->GetSelected(), p2);
}

TEST_F(TabGroupTest, DoubleClicksToggleDocking)
{
    // Options that refuse the double-click.
    m_frame.m_owner.log.clear();
    p2->SetOptions(qkvPaneNoCaptionDoubleClick);
    // The point lies in the caption, where the selected pane's options decide; on a tab it is the
    // options of that tab's pane.
    m_pGroup->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 5));
    p1->SetOptions(qkvPaneNoTabDoubleClick);
    m_pGroup->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(TabCentre(0)));
    // SetOptions replaces the whole set, so p2 now refuses floating and no longer has the caption
    // option from above.
    p2->SetOptions(qkvPaneNoFloat);
    m_pGroup->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(TabCentre(1)));
    EXPECT_TRUE(m_frame.m_owner.Actions().empty());
    // On a tab: that pane alone floats.
    p1->SetOptions(0);
    // p2 still refuses to float at this point. The double-click works all the same, since p1 is
    // the pane under the mouse.
    m_pGroup->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(TabCentre(0)));
    EXPECT_EQ(m_frame.m_owner.Actions(), std::vector<int>({qkvDockActionFloating, qkvDockActionFloated}));
    EXPECT_EQ(m_frame.m_owner.log[0].paneId, 1);
    EXPECT_TRUE(p1->IsFloating());
    EXPECT_EQ(p2->GetContainer(), static_cast<CQKVDockingPaneBase*>(m_pGroup));
}

TEST_F(TabGroupTest, ToggleDockingPaneAttachesToAHolder)
{
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockRightOf);
    m_frame.m_owner.log.clear();
    EXPECT_TRUE(M().ToggleDockingPane(p1, p3->GetContainer()));
    EXPECT_EQ(p1->GetContainer(), p3->GetContainer());
    // The pane ends up in another group rather than in a floating window, but the owner is told
    // the same pair of actions as for floating.
    EXPECT_EQ(m_frame.m_owner.Actions(), std::vector<int>({qkvDockActionFloating, qkvDockActionFloated}));
    // A veto leaves the pane where it is.
    m_frame.m_owner.Answer = [](WPARAM nCode, LPARAM lParam) -> LRESULT {
        // Cancels whichever action comes first, so the test does not depend on which one asks for
        // permission.
        if (nCode == QKV_DPN_ACTION)
            ((QKV_DOCKINGPANE_ACTION*)lParam)->bCancel = TRUE;
        return 0;
    };
    EXPECT_FALSE(M().ToggleDockingPane(p2, p3->GetContainer()));
    EXPECT_EQ(p2->GetContainer(), static_cast<CQKVDockingPaneBase*>(m_pGroup));
}

TEST_F(TabGroupTest, RightClicksAndHelp)
{
    m_frame.m_owner.log.clear();
    CQKVDockingPane* pClicked = NULL;
    m_frame.m_owner.Answer = [&](WPARAM nCode, LPARAM lParam) -> LRESULT {
        if (nCode == QKV_DPN_CONTEXT_MENU)
            pClicked = ((QKV_DOCKINGPANE_CLICK*)lParam)->pPane;
        return 0;
    };
    m_pGroup->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(TabCentre(0)));
    EXPECT_EQ(m_pGroup->GetSelected(), p1) << "a right press on a tab selects it";
    m_pGroup->SendMessage(WM_RBUTTONUP, 0, At(TabCentre(1)));
    EXPECT_EQ(pClicked, p2);
    // The release over p2's tab did not change the selection, which is why a click on the pane
    // area still reports p1.
    m_pGroup->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 40));
    EXPECT_EQ(pClicked, p1) << "elsewhere: the selected pane";
    int nRightClicks = 0;
    for (const Notification& n : m_frame.m_owner.log)
        nRightClicks += n.code == QKV_DPN_RIGHT_CLICK;
    // The owner got two context menu notifications, one for each release, but a single right-click
    // notification over the whole sequence.
    EXPECT_EQ(nRightClicks, 1);

    // Help: the help id, else the pane id, plus 0x20000.
    p1->SetID(300);
    // 300 is 0x12C, and 0x20000 + 0x12C gives 0x2012C. No help id is set for p1, so the pane id is
    // used.
    EXPECT_EQ(m_pGroup->SendMessage(WM_HELPHITTEST, 0, At(TabCentre(0))), 0x2012C);
    p2->SetHelpID(77);
    // p2 still has the pane id 2; the help id wins, giving 0x2004D and not 0x20002.
    EXPECT_EQ(m_pGroup->SendMessage(WM_HELPHITTEST, 0, At(TabCentre(1))), 0x20000 + 77);
}

TEST_F(TabGroupTest, DropTargetSelectsButNeverAccepts)
{
    // A second target on the stack, called directly with no OLE drag running and no data object.
    // The selection depends on the point and the setting alone.
    CQKVDockingPaneTabbedContainer::CContainerDropTarget target(m_pGroup);
    EXPECT_EQ(target.OnDragOver(m_pGroup, NULL, 0, TabCentre(0)), (DROPEFFECT)DROPEFFECT_NONE);
    EXPECT_EQ(m_pGroup->GetSelected(), p2) << "selecting on drag-over is off by default";
    PM()->GetTabPaintManager()->m_bSelectOnDragOver = TRUE;
    EXPECT_EQ(target.OnDragOver(m_pGroup, NULL, 0, TabCentre(0)), (DROPEFFECT)DROPEFFECT_NONE);
    EXPECT_EQ(m_pGroup->GetSelected(), p1);
    // The group's own target is registered with OLE: a second registration of the window fails.
    IDropTarget* pOther = (IDropTarget*)target.GetInterface(&IID_IDropTarget);
    // GetInterface adds no reference, so pOther needs no release and lives as long as the local
    // target.
    EXPECT_EQ(::RegisterDragDrop(m_pGroup->GetSafeHwnd(), pOther), DRAGDROP_E_ALREADYREGISTERED);
}

TEST_F(TabGroupTest, MaximizedGroupLeavesSiblingsOnlyTheirChrome)
{
    M().ShowMaximizeButton(TRUE);
    // Docked below p1, the new pane gives the group a neighbour along a vertical splitter, which
    // is what maximizing needs.
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockBottomOf, p1);
    m_frame.RecalcLayout();
    CQKVDockingPaneTabbedContainer* pOther = CQKVDockingPaneTabbedContainer::FromNode(p3->GetContainer());
    EXPECT_TRUE(m_pGroup->CanMaximize());
    EXPECT_TRUE(m_pGroup->IsActionEnabled(m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_MAXIMIZE)));
    m_pGroup->OnCaptionButtonClick(m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_MAXIMIZE));
    EXPECT_TRUE(m_pGroup->IsMaximized());
    MINMAXINFO mmi;
    pOther->GetMinMaxInfo(&mmi);
    // Only the caption strip of a single-pane group stays along the vertical splitter.
    EXPECT_EQ(mmi.ptMaxTrackSize.y, PM()->GetCaptionHeight() + 3);
    // While the group is maximized, the button is looked up under the restore id.
    m_pGroup->OnCaptionButtonClick(m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_RESTORE));
    EXPECT_FALSE(m_pGroup->IsMaximized());
}

TEST_F(TabGroupTest, AccessibleAsAPageTabList)
{
    // The window hands its object out for the client id.
    EXPECT_GT(m_pGroup->SendMessage(WM_GETOBJECT, 0, (LPARAM)(LONG)OBJID_CLIENT), 0);
    // The interface is embedded in the group and its address is taken without a reference, so it
    // must not be released here.
    IAccessible* pAcc = &m_pGroup->m_xAccessible;
    VARIANT varSelf;
    varSelf.vt = VT_I4;
    varSelf.lVal = CHILDID_SELF;
    VARIANT var;
    ASSERT_EQ(pAcc->get_accRole(varSelf, &var), S_OK);
    EXPECT_EQ(var.lVal, ROLE_SYSTEM_PAGETABLIST);
    BSTR bstrName = NULL;
    ASSERT_EQ(pAcc->get_accName(varSelf, &bstrName), S_OK);
    EXPECT_STREQ(bstrName, L"Second pane");
    ::SysFreeString(bstrName);
    long nChildren = 0;
    pAcc->get_accChildCount(&nChildren);
    // Two panes and one child window give 3, so the selected pane is counted in both roles.
    EXPECT_EQ(nChildren, 3) << "the selected pane's window and two panes";

    // A tab answers its pane, which places itself on its tab; the caption answers the group.
    CPoint ptTab = TabCentre(0);
    m_pGroup->ClientToScreen(&ptTab);
    // accHitTest takes screen coordinates, unlike the group's own HitTest.
    ASSERT_EQ(pAcc->accHitTest(ptTab.x, ptTab.y, &var), S_OK);
    ASSERT_EQ(var.vt, VT_DISPATCH);
    IAccessible* pPaneAcc = NULL;
    ASSERT_EQ(var.pdispVal->QueryInterface(IID_IAccessible, (void**)&pPaneAcc), S_OK);
    // The variant carries a reference of its own. It is released once QueryInterface has given
    // pPaneAcc a separate one.
    var.pdispVal->Release();
    long x, y, cx, cy;
    ASSERT_EQ(pPaneAcc->accLocation(&x, &y, &cx, &cy, varSelf), S_OK);
    CRect rcTab = m_pGroup->GetItem(0)->GetRect();
    m_pGroup->ClientToScreen(&rcTab);
    // accLocation answers a position and a size, so right and bottom are sums before the
    // comparison with the tab's rectangle.
    EXPECT_EQ(CRect(x, y, x + cx, y + cy), rcTab);
    pPaneAcc->Release();
    CPoint ptCaption(10, 5);
    m_pGroup->ClientToScreen(&ptCaption);
    ASSERT_EQ(pAcc->accHitTest(ptCaption.x, ptCaption.y, &var), S_OK);
    EXPECT_EQ(var.vt, VT_I4);
    EXPECT_EQ(var.lVal, CHILDID_SELF);
}

TEST_F(TabGroupTest, TooltipsOfCaptionButtonsAndTabs)
{
    const CWnd* pWnd = m_pGroup;
    TOOLINFO ti = {sizeof(TOOLINFO)};
    CQKVDockingPaneCaptionButton* pClose = m_pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    EXPECT_EQ(pWnd->OnToolHitTest(pClose->GetRect().CenterPoint(), &ti), (INT_PTR)QKV_IDS_DOCKINGPANE_CLOSE);
    EXPECT_STREQ(ti.lpszText, _T("Close"));
    EXPECT_EQ(CRect(ti.rect), pClose->GetRect());
    // The hit test allocates the text with malloc and leaves it to the caller, as MFC's tooltip
    // code expects.
    free(ti.lpszText);
    // Every tab has its pane's full title as its tip.
    TOOLINFO tiTab = {sizeof(TOOLINFO)};
    // 0 is a hit here, the answer for the first tab. A miss is -1, as the last check shows, and
    // leaves no text to free.
    EXPECT_EQ(pWnd->OnToolHitTest(TabCentre(0), &tiTab), 0);
    EXPECT_STREQ(tiTab.lpszText, _T("First pane"));
    free(tiTab.lpszText);
    TOOLINFO tiNone = {sizeof(TOOLINFO)};
    EXPECT_EQ(pWnd->OnToolHitTest(CPoint(10, 40), &tiNone), -1);
}

TEST_F(TabGroupTest, ToggleDockingAGroupWalksItsPanesThroughTheirHolders)
{
    // Pane 1's record names another group as its holder on the other side; pane 2 has none and follows it.
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockRightOf);
    CQKVDockingPaneBase* pTarget = p3->GetContainer();
    // The holder is written straight into the layout's record, in place of a history of docking
    // and floating that would have filled it.
    M().GetCurrentLayout()->FindPaneInfo(p1)->pFloatingHolder = pTarget;
    M().GetCurrentLayout()->FindPaneInfo(p2)->pFloatingHolder = NULL;
    m_frame.m_owner.log.clear();
    M().ToggleDocking(m_pGroup);
    EXPECT_EQ(p1->GetContainer(), pTarget);
    EXPECT_EQ(p2->GetContainer(), pTarget);
    // The group is not moved as a whole: each pane sends its own pair of actions, one pane
    // finishing before the next starts.
    EXPECT_EQ(m_frame.m_owner.Actions(), std::vector<int>({qkvDockActionFloating, qkvDockActionFloated,
                                                           qkvDockActionFloating, qkvDockActionFloated}));
    // The pane that was selected in the old group is shown again; the emptied group is gone.
    EXPECT_EQ(CQKVDockingPaneTabbedContainer::FromNode(pTarget)->GetSelected(), p2);
    // m_pGroup serves only as a value to search for. It must not be used as a group after the
    // toggle.
    EXPECT_EQ(M().GetCurrentLayout()->GetNodeList().Find(static_cast<CQKVDockingPaneBase*>(m_pGroup)), (POSITION)NULL);
}

namespace
{
// The maximised flag as the group keeps it, also where no splitter lets it show.
struct CGroupPeek : CQKVDockingPaneTabbedContainer
{
    // Deriving from the group gives access to its protected flag. The struct must add no data or
    // virtual functions, because the object behind the cast is a plain group.
    static BOOL KeepsMaximized(CQKVDockingPaneBase* pNode)
    {
        return static_cast<CGroupPeek*>(CQKVDockingPaneTabbedContainer::FromNode(pNode))->m_bMaximized;
    }
};
} // namespace

namespace
{
// What a group in use holds besides its panes: its focus, a dragged tab, its caption switch, a lock and a site.
struct CGroupState : CQKVDockingPaneTabbedContainer
{
    static CGroupState* Of(CQKVDockingPaneTabbedContainer* pGroup) { return static_cast<CGroupState*>(pGroup); }
    // Writes the fields directly, without the notifications, capture or layout that would normally
    // come with such a state.
    void Set(BOOL bActive, CQKVDockingPane* pDragged, BOOL bShowCaption, int nLock, CWnd* pSite)
    {
        m_bGroupActive = bActive;
        m_pTrackingPane = pDragged;
        m_bShowCaption = bShowCaption;
        m_nLockCount = nLock;
        m_pDockingSite = pSite;
    }
    BOOL ShowsCaption() const { return m_bShowCaption; }
    int Locks() const { return m_nLockCount; }
};
} // namespace

// A group copied into starts over as a new group: not active, nothing dragged, its caption on, unlocked, in the
// manager's site; it then holds the source's panes with the source's selection.
TEST_F(TabGroupTest, ACopyIntoAGroupStartsItOver)
{
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockRightOf);
    m_frame.RecalcLayout();
    CQKVDockingPaneTabbedContainer* pSource = CQKVDockingPaneTabbedContainer::FromNode(p3->GetContainer());
    CGroupState* pState = CGroupState::Of(m_pGroup);
    // Each value differs from what the checks below expect of a new group, so a field that Copy
    // forgot would show.
    pState->Set(TRUE, p1, FALSE, 2, &m_frame.m_wndView);
    m_pGroup->Copy(pSource, NULL, 0);
    EXPECT_FALSE(m_pGroup->IsActive());
    EXPECT_EQ(nullptr, m_pGroup->GetDraggedPane());
    EXPECT_TRUE(pState->ShowsCaption());
    EXPECT_EQ(0, pState->Locks());
    EXPECT_EQ(M().GetSite(), m_pGroup->GetDockingSite());
    // p1 and p2 stay in the group and p3 joins them: a copy adds the source's panes to those
    // already held.
    EXPECT_EQ(3, m_pGroup->GetCount());
    EXPECT_EQ(p3, m_pGroup->GetSelected());
}

TEST_F(TabGroupTest, AMaximizedGroupIsMaximizedOnlyInACopyForAnotherLayout)
{
    M().ShowMaximizeButton(TRUE);
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockBottomOf, p1);
    m_frame.RecalcLayout();
    m_pGroup->Maximize();
    ASSERT_TRUE(m_pGroup->IsMaximized());

    // A copy for another layout keeps the state.
    CQKVDockingPaneLayout* pOther = M().CreateLayout();
    CQKVDockingPaneBaseMap map;
    CQKVDockingPaneBase* pCopy = m_pGroup->Clone(pOther, &map, 0);
    ASSERT_TRUE(pCopy);
    // Reads the kept flag instead of asking IsMaximized, which also depends on a splitter that the
    // copy need not have.
    EXPECT_TRUE(CGroupPeek::KeepsMaximized(pCopy));
    // Gives back the layout made above. pCopy belongs to that layout's copy and is not used after
    // this.
    pOther->InternalRelease();

    // Floated, then docked beside the other group again: the group that arrives is not maximised.
    ASSERT_TRUE(M().FloatPane(m_pGroup, CRect(100, 100, 400, 300)));
    // Floating moves the panes into another container, so the group is found again through p1
    // rather than through m_pGroup.
    CQKVDockingPaneBase* pFloated = p1->GetContainer();
    EXPECT_FALSE(CGroupPeek::KeepsMaximized(pFloated));
    M().DockPane(pFloated, qkvDockRightOf, p3->GetContainer());
    m_frame.RecalcLayout();
    CQKVDockingPaneTabbedContainer* pDocked = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    // CanMaximize has to hold first. Without a splitter beside it, the group would answer FALSE
    // below whatever its flag said.
    ASSERT_TRUE(pDocked && pDocked->CanMaximize());
    EXPECT_FALSE(pDocked->IsMaximized());
}

TEST_F(TabGroupTest, AMovedGroupKeepsItsSelectedPane)
{
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockRightOf);
    struct Case
    {
        const char* name;
        CQKVDockingPane* pSelected;
        // The moves run one after another on the same panes, so each looks up p1's container when
        // it is called. A pointer stored in the table would name a group that an earlier move had
        // replaced.
        std::function<void()> move;
    } cases[] = {
        {"docked beside another group, the first selected", p1,
         [&] { M().DockPane(p1->GetContainer(), qkvDockBottomOf, p3->GetContainer()); }},
        {"docked beside another group, the last selected", p2,
         [&] { M().DockPane(p1->GetContainer(), qkvDockTopOf, p3->GetContainer()); }},
        {"floated, the last selected", p2, [&] { M().FloatPane(p1->GetContainer(), CRect(100, 100, 400, 300)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CQKVDockingPaneTabbedContainer* pBefore = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
        pBefore->SelectPane(c.pSelected, FALSE, FALSE);
        c.move();
        CQKVDockingPaneTabbedContainer* pMoved = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
        ASSERT_TRUE(pMoved);
        // A move builds a new group and carries the panes over, so order and selection have to be
        // transferred and do not survive by themselves.
        EXPECT_NE(pMoved, pBefore);
        EXPECT_EQ(pMoved->GetPane(0), p1);
        EXPECT_EQ(pMoved->GetPane(1), p2);
        EXPECT_EQ(pMoved->GetSelected(), c.pSelected);
    }
}

TEST_F(TabGroupTest, CaptionDirectionByTheManagersSetting)
{
    // The group docked at the left is taller than wide; a group docked at the bottom is wider than tall.
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockBottomOf);
    m_frame.RecalcLayout();
    CQKVDockingPaneTabbedContainer* pBottom = CQKVDockingPaneTabbedContainer::FromNode(p3->GetContainer());
    // The expectations in the table depend on these two shapes, so a different default layout has
    // to stop the test here.
    ASSERT_LT(m_pGroup->GetPaneWindowRect().Width(), m_pGroup->GetPaneWindowRect().Height());
    ASSERT_GT(pBottom->GetPaneWindowRect().Width(), pBottom->GetPaneWindowRect().Height());
    struct Case
    {
        int nDirection;
        // Settings 0 and 1 ignore the shape: horizontal for both groups, then vertical for both.
        // Settings 2 and 3 go by the shape and agree for these two docked groups: the tall one
        // keeps a horizontal caption and the wide one gets a vertical caption.
        BOOL bLeftVertical, bBottomVertical;
    } cases[] = {{0, FALSE, FALSE}, {1, TRUE, TRUE}, {2, FALSE, TRUE}, {3, FALSE, TRUE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nDirection);
        M().SetCaptionDirection(c.nDirection);
        // Asked right after the setting changes, with no layout pass between, so the direction is
        // worked out from the setting and the current rectangle.
        EXPECT_EQ(m_pGroup->IsCaptionVertical(), c.bLeftVertical);
        EXPECT_EQ(pBottom->IsCaptionVertical(), c.bBottomVertical);
    }
}
