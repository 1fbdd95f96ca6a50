// Side panels: taking a pane at each edge of the client area, arranging several on one edge (pushed aside,
// shrunk), the borders that size, collapsing to the caption and rolling out with vetoes, the caption buttons,
// a drop near the client's edge, drawing, and layouts with side panels saved and loaded.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPaneAutoHidePanel.h"
#include "dockingpane/QKVDockingPaneContext.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSidePanel.h"

#include "../../support/golden_image.h"

#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"
#include "tabmanager/QKVTabManagerItem.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

using namespace docktest;

namespace
{
const CPoint kFarAway(1200, 1000);

class SidePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateHost());
        // One pane at each side of the view.
        for (int i = 0; i < 4; i++)
        {
            p[i] = M().CreatePane(i + 1, CRect(0, 0, 120, 80), i);
            CString strTitle;
            strTitle.Format(_T("Pane %d"), i + 1);
            p[i]->SetTitle(strTitle);
        }
        m_frame.RecalcLayout();
        ::SetCursorPos(kFarAway.x, kFarAway.y);
    }
    void TearDown() override { Pump(); }
    static void Pump() { PumpMessages(); }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    CQKVDockingPaneSidePanel* Side(CQKVDockingPane* pPane, int direction, CRect rc)
    {
        CQKVDockingPaneSidePanel* pPanel = CQKVDockingPaneSidePanel::FromNode(M().DockSidePanel(pPane, direction, rc));
        m_frame.RecalcLayout();
        Pump();
        return pPanel;
    }
    // The client area (the view's place) in the frame's client coordinates.
    CRect Client() { return M().GetClientPane()->GetPaneWindowRect(); }
    CRect Place(CQKVDockingPaneSidePanel* pPanel)
    {
        CRect rc;
        pPanel->GetWindowRect(&rc);
        m_frame.ScreenToClient(&rc);
        return rc;
    }
    static void Stop(CQKVDockingPaneSidePanel* pPanel)
    {
        pPanel->KillTimer(1);
        pPanel->KillTimer(3);
    }
    void Veto(int nAction) { m_frame.m_owner.Veto(nAction); }
    int Count(int nAction) const { return m_frame.m_owner.Count(nAction); }

    CHostFrame m_frame;
    CQKVDockingPane* p[4] = {};
};
}

TEST_F(SidePanelTest, APaneGoesToEachEdgeOfTheClientArea)
{
    struct Case
    {
        int direction;
        CRect rc;        // relative to the client area
        CRect expected;  // relative to the client area; negative: from the far edge
    } cases[] = {
        {qkvDockLeftOf, CRect(0, 20, 90, 140), CRect(0, 20, 90, 140)},
        {qkvDockRightOf, CRect(50, 30, 150, 130), CRect(-100, 30, 0, 130)},
        {qkvDockTopOf, CRect(40, 0, 200, 70), CRect(40, 0, 200, 70)},
        {qkvDockBottomOf, CRect(10, 90, 150, 160), CRect(10, -70, 150, 0)},
    };
    for (int i = 0; i < 4; i++)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.direction);
        CQKVDockingPaneSidePanel* pPanel = Side(p[i], c.direction, c.rc);
        ASSERT_TRUE(pPanel && pPanel->GetSafeHwnd());
        CRect rcClient = Client();
        TCHAR szClass[64];
        ::GetClassName(pPanel->GetSafeHwnd(), szClass, 64);
        EXPECT_STREQ(szClass, _T("QKVDockingPaneSidePanel"));
        EXPECT_TRUE(pPanel->IsWindowVisible() || (pPanel->GetStyle() & WS_VISIBLE));
        CRect rcExpected = c.expected;
        if (c.direction == qkvDockRightOf)
            rcExpected.OffsetRect(rcClient.Width(), 0);
        if (c.direction == qkvDockBottomOf)
            rcExpected.OffsetRect(0, rcClient.Height());
        rcExpected.OffsetRect(rcClient.TopLeft());
        EXPECT_EQ(Place(pPanel), rcExpected);
        // One tab group without its own caption, laid out inside the border and the panel's caption.
        CQKVDockingPaneTabbedContainer* pGroup = pPanel->GetTabbedContainer();
        ASSERT_TRUE(pGroup && pGroup->GetSafeHwnd());
        EXPECT_FALSE(pGroup->IsCaptionVisible());
        EXPECT_EQ(::GetParent(pGroup->GetSafeHwnd()), pPanel->GetSafeHwnd());
        CRect rcInside;
        pPanel->GetClientRect(&rcInside);
        M().GetPaintManager()->AdjustSidePanelClientRect(pPanel, rcInside);
        EXPECT_EQ(pGroup->GetPaneWindowRect(), rcInside);
        EXPECT_EQ(M().GetPaneDirection(p[i]), c.direction);
        EXPECT_FALSE(p[i]->IsFloating());
        EXPECT_EQ(pPanel->GetCaptionText(), CString(p[i]->GetTitle()));
    }
    // The docked tree no longer holds them: the view takes the whole client area.
    CRect rcView = m_frame.ViewRect();
    CRect rcFrame;
    m_frame.GetClientRect(&rcFrame);
    EXPECT_EQ(rcView, rcFrame);
}

TEST_F(SidePanelTest, PanelsOnOneEdgePushAsideAndShrink)
{
    // Dropped at the same place, the one dropped last keeps it and pushes the other aside.
    CQKVDockingPaneSidePanel* pA = Side(p[0], qkvDockLeftOf, CRect(0, 120, 100, 220));
    CQKVDockingPaneSidePanel* pB = Side(p[1], qkvDockLeftOf, CRect(0, 120, 100, 220));
    ASSERT_TRUE(pA && pB);
    CRect rcA = Place(pA), rcB = Place(pB);
    EXPECT_EQ(rcB.top, Client().top + 120);
    EXPECT_EQ(rcA.bottom, rcB.top) << "pushed up out of the last dropped one's way";
    EXPECT_EQ(rcA.Height(), 100);

    // Moving the first back to the same place makes it the one that stays.
    pA->MoveTo(qkvDockLeftOf, CRect(0, 120, 100, 220));
    rcA = Place(pA), rcB = Place(pB);
    EXPECT_EQ(rcA.top, Client().top + 120);
    EXPECT_EQ(rcB.bottom, rcA.top);
    // Pushed past the edge's end, both move back until the last ends there.
    pB->MoveTo(qkvDockLeftOf, CRect(0, 50, 100, 150));
    rcA = Place(pA), rcB = Place(pB);
    EXPECT_EQ(rcA.bottom, Client().bottom);
    EXPECT_EQ(rcB.bottom, rcA.top);
    EXPECT_EQ(rcB.Height(), 100);

    // Longer together than the edge: shrunk in proportion, the last ending exactly at the edge's end (the
    // top pane leaving the docked tree makes the edge longer still).
    int L = Client().Height();
    CQKVDockingPaneSidePanel* pC = Side(p[2], qkvDockLeftOf, CRect(0, 0, 100, L));
    ASSERT_TRUE(pC);
    rcA = Place(pA), rcB = Place(pB);
    CRect rcC = Place(pC);
    int nBottom = std::max(std::max(rcA.bottom, rcB.bottom), rcC.bottom);
    EXPECT_EQ(nBottom, Client().bottom);
    EXPECT_EQ(std::min(std::min(rcA.top, rcB.top), rcC.top), Client().top);
    EXPECT_EQ(rcA.Height() + rcB.Height() + rcC.Height(), Client().Height()) << "no overlap, no gap";
    EXPECT_GT(rcC.Height(), rcA.Height());
}

TEST_F(SidePanelTest, BordersSizeOnlyAwayFromTheFrameEdge)
{
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockLeftOf, CRect(0, 60, 120, 220));
    ASSERT_TRUE(pPanel);
    CRect rc;
    pPanel->GetWindowRect(&rc);
    int cx = rc.CenterPoint().x, cy = rc.CenterPoint().y;
    struct Case
    {
        const char* name;
        CPoint pt;
        LRESULT code;
    } cases[] = {
        {"inside", CPoint(cx, cy), HTCLIENT},
        {"outside", CPoint(rc.right + 5, cy), HTCLIENT},
        {"inner edge", CPoint(rc.right - 1, cy), HTRIGHT},
        {"top edge", CPoint(cx, rc.top + 1), HTTOP},
        {"bottom edge", CPoint(cx, rc.bottom - 2), HTBOTTOM},
        {"top-right corner", CPoint(rc.right - 2, rc.top + 1), HTTOPRIGHT},
        {"bottom-right corner", CPoint(rc.right - 5, rc.bottom - 1), HTBOTTOMRIGHT},
        {"frame edge", CPoint(rc.left + 1, cy), HTBORDER},
        {"frame-side corner", CPoint(rc.left + 1, rc.top + 1), HTTOP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pPanel->HitTestBorder(c.pt), c.code) << c.name;
    EXPECT_EQ(pPanel->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.right - 1, cy)), HTRIGHT);

    // Sizing keeps the limits: never narrower than twice the caption plus the chrome.
    MINMAXINFO mmi;
    pPanel->GetMinMaxInfo(&mmi);
    EXPECT_GE(mmi.ptMinTrackSize.x, 2 * M().GetPaintManager()->GetCaptionHeight());
    pPanel->ResizeTo(HTRIGHT, CRect(0, 60, 2, 220));
    EXPECT_EQ(Place(pPanel).Width(), mmi.ptMinTrackSize.x);
    pPanel->ResizeTo(HTRIGHT, CRect(0, 60, 200, 220));
    EXPECT_EQ(Place(pPanel).Width(), 200);
    pPanel->ResizeTo(HTTOP, CRect(0, 30, 200, 220));
    EXPECT_EQ(Place(pPanel).top, Client().top + 30);
    EXPECT_EQ(Place(pPanel).bottom, Client().top + 220);
}

namespace
{
// Cursor moves (each followed by the move message the sizing loop waits for) and a release, from a thread
// timer, so that they arrive while the loop runs.
struct SizingScript
{
    HWND hWnd = NULL;
    std::vector<CPoint> points;
    size_t next = 0;
    UINT_PTR nTimer = 0;
};
SizingScript* s_pSizing = NULL;

void CALLBACK OnSizingTimer(HWND, UINT, UINT_PTR, DWORD)
{
    SizingScript& s = *s_pSizing;
    if (s.next < s.points.size())
    {
        CPoint pt = s.points[s.next++];
        ::SetCursorPos(pt.x, pt.y);
        ::PostMessage(s.hWnd, WM_MOUSEMOVE, MK_LBUTTON, 0);
        return;
    }
    ::PostMessage(s.hWnd, WM_LBUTTONUP, 0, 0);
    ::KillTimer(NULL, s.nTimer);
}
} // namespace

// A press on a sizing edge follows the cursor until the release: each move resizes by the cursor's travel
// since the last, within the panel's limits.
TEST_F(SidePanelTest, ThePressedEdgeFollowsTheCursorUntilRelease)
{
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockLeftOf, CRect(0, 60, 120, 220));
    ASSERT_TRUE(pPanel);
    CRect rcBefore = Place(pPanel);
    MINMAXINFO mmi;
    pPanel->GetMinMaxInfo(&mmi);
    const CPoint ptStart(400, 400);
    ::SetCursorPos(ptStart.x, ptStart.y);
    SizingScript script;
    script.hWnd = pPanel->GetSafeHwnd();
    // Right by 40 and down by 10, back by 10 (the corner pressed: both edges follow; the panel still fits its
    // edge); then far left: the width stops at its minimum.
    script.points = {ptStart + CSize(40, 10), ptStart + CSize(30, 10), ptStart + CSize(30, 10)};
    s_pSizing = &script;
    script.nTimer = ::SetTimer(NULL, 0, 20, OnSizingTimer);
    pPanel->SendMessage(WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 0);
    ::KillTimer(NULL, script.nTimer);
    CRect rcAfter = Place(pPanel);
    EXPECT_EQ(rcAfter.TopLeft(), rcBefore.TopLeft());
    EXPECT_EQ(rcAfter.Width(), rcBefore.Width() + 30);
    EXPECT_EQ(rcAfter.Height(), rcBefore.Height() + 10);
    EXPECT_EQ(::GetCapture(), (HWND)NULL);

    script.points = {ptStart - CSize(400, 0)};
    script.next = 0;
    ::SetCursorPos(ptStart.x, ptStart.y);
    script.nTimer = ::SetTimer(NULL, 0, 20, OnSizingTimer);
    pPanel->SendMessage(WM_NCLBUTTONDOWN, HTRIGHT, 0);
    ::KillTimer(NULL, script.nTimer);
    s_pSizing = NULL;
    EXPECT_EQ(Place(pPanel).Width(), mmi.ptMinTrackSize.x);
    EXPECT_EQ(Place(pPanel).Height(), rcAfter.Height());
    ::SetCursorPos(kFarAway.x, kFarAway.y);
}

TEST_F(SidePanelTest, CollapsesToItsCaptionAndRollsOut)
{
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockTopOf, CRect(30, 0, 330, 150));
    ASSERT_TRUE(pPanel);
    Veto(qkvDockActionHiding);
    pPanel->ToggleCollapse();
    EXPECT_FALSE(pPanel->IsCollapsed());

    m_frame.m_owner.Answer = nullptr;
    m_frame.m_owner.log.clear();
    pPanel->ToggleCollapse();
    Stop(pPanel);
    EXPECT_TRUE(pPanel->IsCollapsed());
    EXPECT_TRUE(pPanel->IsExpanded());
    EXPECT_EQ(Count(qkvDockActionHidden), 1);
    CQKVDockingPaneCaptionButton* pPin = pPanel->FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE);
    EXPECT_TRUE(pPin->IsVisible());
    EXPECT_EQ(pPin->GetState(), 2u) << "the pin lies on its side";

    // Six ticks away (one vetoed), then eight steps in, down to the caption strip.
    Veto(qkvDockActionCollapsing);
    for (int i = 0; i < 6; i++)
        pPanel->OnCollapseTick();
    EXPECT_FALSE(pPanel->IsRollingIn());
    EXPECT_EQ(pPanel->GetCollapseCountdown(), 6);
    m_frame.m_owner.Answer = nullptr;
    for (int i = 0; i < 6; i++)
        pPanel->OnCollapseTick();
    Stop(pPanel);
    ASSERT_TRUE(pPanel->IsRollingIn());
    EXPECT_EQ(pPanel->GetSteps(), 8);
    int nPrevious = Place(pPanel).Height();
    for (int i = 0; i < 4; i++)
        pPanel->OnRollTick();
    EXPECT_LT(Place(pPanel).Height(), nPrevious);
    EXPECT_EQ(Place(pPanel).top, Client().top) << "the outer edge stays";
    for (int i = 0; i < 5; i++)
        pPanel->OnRollTick();
    EXPECT_FALSE(pPanel->IsRollingIn());
    EXPECT_FALSE(pPanel->IsExpanded());
    int c = M().GetPaintManager()->GetCaptionHeight() + 2;
    EXPECT_EQ(pPanel->GetCollapsedThickness(), c);
    EXPECT_EQ(Place(pPanel).Height(), c);
    EXPECT_EQ(Count(qkvDockActionCollapsed), 1);
    // Rolled in, the border sizes nothing; the next layout keeps the strip.
    CRect rc;
    pPanel->GetWindowRect(&rc);
    EXPECT_EQ(pPanel->HitTestBorder(CPoint(rc.CenterPoint().x, rc.bottom - 1)), HTCLIENT);
    m_frame.RecalcLayout();
    EXPECT_EQ(Place(pPanel).Height(), c);
    // Bringing the panel's group into view is a tab group's showing, which leaves a side panel as it is.
    M().EnsureVisible(p[0]->GetContainer());
    EXPECT_EQ(Place(pPanel).Height(), c);

    // Expanding may be vetoed; otherwise the panel rolls out to its size at once.
    Veto(qkvDockActionExpanding);
    pPanel->Expand();
    EXPECT_EQ(Place(pPanel).Height(), c);
    m_frame.m_owner.Answer = nullptr;
    pPanel->Expand();
    Stop(pPanel);
    EXPECT_EQ(Place(pPanel).Height(), 150);
    EXPECT_EQ(pPanel->GetCollapseCountdown(), 8);
    EXPECT_EQ(Count(qkvDockActionExpanded), 1);

    // The pin again: back to normal, at full size.
    pPanel->ToggleCollapse();
    EXPECT_FALSE(pPanel->IsCollapsed());
    EXPECT_EQ(Count(qkvDockActionUnhidden), 1);
}

// The one test of this program with an active frame: hovering rolls out what waits at the edges.

// The application may set the animation interval to 0 or less: the roll takes one step instead of dividing
// by it.
TEST_F(SidePanelTest, AnIntervalOfZeroRollsInOneStep)
{
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockTopOf, CRect(30, 0, 330, 150));
    ASSERT_TRUE(pPanel);
    int nOld = CQKVDockingPaneMiniWnd::s_nAnimationInterval;
    for (int nInterval : {0, -5})
    {
        SCOPED_TRACE(nInterval);
        CQKVDockingPaneMiniWnd::s_nAnimationInterval = nInterval;
        // Collapsed, or rolled out again: the countdown runs out in at most eight ticks away.
        if (!pPanel->IsCollapsed())
            pPanel->ToggleCollapse();
        else
            pPanel->Expand();
        Stop(pPanel);
        for (int i = 0; i < 8 && !pPanel->IsRollingIn(); i++)
            pPanel->OnCollapseTick();
        Stop(pPanel);
        ASSERT_TRUE(pPanel->IsRollingIn());
        EXPECT_EQ(pPanel->GetSteps(), 1);
        // The one step reaches the caption strip, the next tick ends the roll.
        pPanel->OnRollTick();
        EXPECT_EQ(Place(pPanel).Height(), M().GetPaintManager()->GetCaptionHeight() + 2);
        pPanel->OnRollTick();
        EXPECT_FALSE(pPanel->IsRollingIn());
        EXPECT_FALSE(pPanel->IsExpanded());
    }
    CQKVDockingPaneMiniWnd::s_nAnimationInterval = nOld;
}
TEST_F(SidePanelTest, HoverInAnActiveFrameRollsOutTheCollapsedPanelAndTheHiddenTab)
{
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockTopOf, CRect(30, 0, 330, 150));
    ASSERT_TRUE(pPanel);
    M().HidePane(p[3]);
    m_frame.RecalcLayout();
    Pump();
    CQKVDockingPaneAutoHidePanel* pHidden = M().GetCurrentLayout()->GetAutoHidePanel(qkvDockBottomOf);
    ASSERT_TRUE(pHidden && pHidden->GetSafeHwnd());
    ASSERT_TRUE(BringToFront(m_frame));
    m_frame.m_wndView.SetFocus();

    // A tab of the auto-hide panel under the resting mouse slides its pane out, without the focus.
    CPoint pt = pHidden->GetGroups()[0]->GetItem(0)->GetRect().CenterPoint();
    pHidden->ClientToScreen(&pt);
    SendMouse(pt);
    EXPECT_TRUE(PumpUntil(30000, [&] { return pHidden->GetShownWindow() != NULL; }));
    EXPECT_EQ(::GetFocus(), m_frame.m_wndView.GetSafeHwnd());
    pHidden->CloseAllAutoHideWindows();

    // The side panel rolled in to its caption strip rolls out under the resting mouse.
    pPanel->ToggleCollapse();
    Stop(pPanel);
    for (int i = 0; i < 6; i++)
        pPanel->OnCollapseTick();
    Stop(pPanel);
    for (int i = 0; i < 9; i++)
        pPanel->OnRollTick();
    ASSERT_FALSE(pPanel->IsExpanded());
    int c = pPanel->GetCollapsedThickness();
    ASSERT_EQ(Place(pPanel).Height(), c);
    pt = CPoint(Place(pPanel).left + 100, Place(pPanel).top + c / 2);
    m_frame.ClientToScreen(&pt);
    SendMouse(pt);
    EXPECT_TRUE(PumpUntil(30000, [&] { return pPanel->IsExpanded() != FALSE; }));
    EXPECT_EQ(Place(pPanel).Height(), 150);
    Stop(pPanel);
    ::SetCursorPos(kFarAway.x, kFarAway.y);
    m_frame.ShowWindow(SW_HIDE);
}

TEST_F(SidePanelTest, CaptionButtonsCloseAndPin)
{
    p[1]->SetOptions(qkvPaneNoClose);
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockRightOf, CRect(0, 0, 150, 200));
    CQKVDockingPaneSidePanel* pFixed = Side(p[1], qkvDockBottomOf, CRect(0, 0, 150, 80));
    ASSERT_TRUE(pPanel && pFixed);
    CQKVDockingPaneCaptionButton* pClose = pPanel->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    EXPECT_TRUE(pClose->IsVisible());
    EXPECT_FALSE(pFixed->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE)->IsVisible());

    // Drawn captions place the buttons; the tooltip names them.
    CRect rcClient;
    pPanel->GetClientRect(&rcClient);
    CDib dib(rcClient.Width(), rcClient.Height());
    pPanel->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    CRect rcButton = pClose->GetRect();
    ASSERT_FALSE(rcButton.IsRectEmpty());
    EXPECT_TRUE(M().GetPaintManager()->GetSidePanelCaptionRect(pPanel).PtInRect(rcButton.CenterPoint()));
    TOOLINFO ti = {sizeof(TOOLINFO)};
    EXPECT_EQ(static_cast<const CWnd*>(pPanel)->OnToolHitTest(rcButton.CenterPoint(), &ti), QKV_IDS_DOCKINGPANE_CLOSE);
    EXPECT_STREQ(ti.lpszText, _T("Close"));
    free(ti.lpszText);

    pPanel->OnCaptionButtonClick(pClose);
    m_frame.RecalcLayout();
    Pump();
    EXPECT_TRUE(p[0]->IsClosed());
    EXPECT_EQ(pPanel->GetSafeHwnd(), (HWND)NULL) << "an empty panel has no window";
    // Showing the closed pane brings it back into its side panel.
    M().ShowPane(p[0], FALSE);
    m_frame.RecalcLayout();
    Pump();
    EXPECT_EQ(p[0]->GetContainer()->GetContainer(), static_cast<CQKVDockingPaneBase*>(pPanel));
    EXPECT_TRUE(pPanel->GetSafeHwnd() != NULL);
}

// A disabled caption button is caption like the rest: a press there with the button held asks to drag and
// starts the drag.
TEST_F(SidePanelTest, APressOnADisabledCaptionButtonStartsADrag)
{
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockRightOf, CRect(0, 0, 150, 200));
    ASSERT_TRUE(pPanel);
    p[0]->SetEnabled(qkvPaneEnableClient);
    CRect rcClient;
    pPanel->GetClientRect(&rcClient);
    CDib dib(rcClient.Width(), rcClient.Height());
    pPanel->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    CQKVDockingPaneCaptionButton* pClose = pPanel->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    ASSERT_TRUE(pClose && pClose->IsVisible());
    ASSERT_FALSE(pClose->IsEnabled());
    CPoint pt = pClose->GetRect().CenterPoint();

    // The owner lets the drag through (a pane without actions has it cancelled by default); Esc ends the loop.
    m_frame.m_owner.log.clear();
    m_frame.m_owner.Answer = [](WPARAM nCode, LPARAM lParam) -> LRESULT {
        if (nCode == QKV_DPN_ACTION && ((QKV_DOCKINGPANE_ACTION*)lParam)->action == qkvDockActionDragging)
            ((QKV_DOCKINGPANE_ACTION*)lParam)->bCancel = FALSE;
        return 0;
    };
    BYTE keys[256];
    ::GetKeyboardState(keys);
    BYTE nOld = keys[VK_LBUTTON];
    keys[VK_LBUTTON] |= 0x80;
    ::SetKeyboardState(keys);
    pPanel->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    pPanel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    keys[VK_LBUTTON] = nOld;
    ::SetKeyboardState(keys);
    m_frame.m_owner.Answer = nullptr;
    EXPECT_EQ(m_frame.m_owner.Count(qkvDockActionDragging), 1);
    EXPECT_EQ(m_frame.m_owner.Count(qkvDockActionFloating), 1) << "the docking context began the drag";
    EXPECT_FALSE(p[0]->IsClosed());
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
    p[0]->SetEnabled(qkvPaneEnableClient | qkvPaneEnableActions);
}

TEST_F(SidePanelTest, ADropNearTheClientEdgeMakesOrMovesASidePanel)
{
    M().SetSidePanelDocking(TRUE);
    m_frame.ShowWindow(SW_SHOWNOACTIVATE);
    m_frame.RecalcLayout();
    Pump();
    CQKVDockingPaneContext& context = *M().GetDockingContext();
    CRect rcClient = M().GetClientPane()->GetWindowRect();
    CQKVDockingPaneBase* pGroup = p[3]->GetContainer();
    CRect rc(rcClient.left + 40, rcClient.top + 60, rcClient.left + 140, rcClient.top + 160);
    ASSERT_TRUE(context.InitDrag(pGroup, rc.CenterPoint(), rc));
    context.Move(rc.CenterPoint().x - 36, rc.CenterPoint().y);
    ASSERT_TRUE(context.IsSideDock());
    context.EndDrag(TRUE);
    m_frame.RecalcLayout();
    Pump();
    CQKVDockingPaneSidePanel* pPanel = CQKVDockingPaneSidePanel::FromNode(p[3]->GetContainer()->GetContainer());
    ASSERT_TRUE(pPanel);
    EXPECT_EQ(pPanel->GetDirection(), qkvDockLeftOf);
    EXPECT_EQ(Place(pPanel).left, Client().left);
    EXPECT_EQ(Place(pPanel).Height(), 100);

    // Its group dragged to the right edge moves the same panel there.
    CQKVDockingPaneBase* pInside = pPanel->GetTabbedContainer();
    rcClient = M().GetClientPane()->GetWindowRect();
    CRect rc2(rcClient.right - 140, rcClient.top + 60, rcClient.right - 40, rcClient.top + 160);
    ASSERT_TRUE(context.InitDrag(pInside, rc2.CenterPoint(), rc2));
    context.Move(rc2.CenterPoint().x + 36, rc2.CenterPoint().y);
    ASSERT_TRUE(context.IsSideDock());
    context.EndDrag(TRUE);
    Pump();
    EXPECT_EQ(CQKVDockingPaneSidePanel::FromNode(p[3]->GetContainer()->GetContainer()), pPanel);
    EXPECT_EQ(pPanel->GetDirection(), qkvDockRightOf);
    EXPECT_EQ(Place(pPanel).right, Client().right);
    m_frame.ShowWindow(SW_HIDE);
}

TEST_F(SidePanelTest, DrawsItsFrameFaceAndCaption)
{
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockLeftOf, CRect(0, 20, 120, 220));
    ASSERT_TRUE(pPanel);
    CRect rc;
    pPanel->GetClientRect(&rc);
    CDib dib(rc.Width(), rc.Height());
    dib.Fill(RGB(1, 2, 3));
    pPanel->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    CQKVDockingPanePaintManager* pPM = M().GetPaintManager();
    EXPECT_EQ(dib.Pixel(0, rc.Height() / 2), pPM->GetColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(dib.Pixel(rc.Width() - 1, 5), pPM->GetColor(COLOR_WINDOWFRAME));
    // The vertical caption strip at the left in the inactive caption colour, the face between it and the group.
    CRect rcCaption = pPM->GetSidePanelCaptionRect(pPanel);
    EXPECT_EQ(rcCaption.Width(), pPM->GetCaptionHeight());
    EXPECT_EQ(dib.Pixel(rcCaption.left, rc.Height() / 2), pPM->m_clrNormalCaption.clrDark.GetColor());
    EXPECT_EQ(dib.Pixel(rcCaption.right + 1, rc.Height() / 2), pPM->GetColor(COLOR_BTNFACE));
}

TEST_F(SidePanelTest, GoldenSidePanels)
{
    // A right panel with a group of two tabs, a top panel with one pane.
    M().AttachPane(p[1], p[0]);
    CQKVDockingPaneSidePanel* pRight =
        CQKVDockingPaneSidePanel::FromNode(M().DockSidePanel(p[0]->GetContainer(), qkvDockRightOf, CRect(0, 30, 160, 300)));
    m_frame.RecalcLayout();
    Pump();
    CQKVDockingPaneSidePanel* pTop = Side(p[2], qkvDockTopOf, CRect(20, 0, 260, 90));
    ASSERT_TRUE(pRight && pTop);
    CDib dib(600, 400);
    PrintChildren(m_frame.GetSafeHwnd(), m_frame.GetSafeHwnd(), dib);
    dm_test::GoldenTolerance tolerance;
    for (CQKVDockingPaneSidePanel* pPanel : {pRight, pTop})
    {
        CRect rcCaption = M().GetPaintManager()->GetSidePanelCaptionRect(pPanel);
        CRect rcPlace = Place(pPanel);
        rcCaption.OffsetRect(rcPlace.TopLeft());
        tolerance.arTextAreas.push_back(rcCaption);
        CRect rcGroup = pPanel->GetTabbedContainer()->GetPaneWindowRect();
        rcGroup.OffsetRect(rcPlace.TopLeft());
        tolerance.arTextAreas.push_back(CRect(rcGroup.left, rcGroup.bottom - 30, rcGroup.right, rcGroup.bottom));
    }
    CRect rcLeft = p[3]->GetContainer()->GetPaneWindowRect();
    tolerance.arTextAreas.push_back(CRect(rcLeft.left, rcLeft.top, rcLeft.right, rcLeft.top + 24));
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 600, 400, "toolkit/dockingpane/golden/side_panels_default", tolerance));
}

TEST_F(SidePanelTest, LayoutWithSidePanelsSavesAndLoads)
{
    CQKVDockingPaneSidePanel* pPanel = Side(p[0], qkvDockRightOf, CRect(0, 40, 140, 240));
    ASSERT_TRUE(pPanel);
    pPanel->ToggleCollapse();
    Stop(pPanel);
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Layout"));
    ASSERT_TRUE(M().SaveState(&px));
    CString strXml = px.GetXML(FALSE);

    CQKVPropExchangeXMLNode load(TRUE, NULL, _T("Layout"));
    ASSERT_TRUE(load.LoadFromString(strXml));
    ASSERT_TRUE(M().LoadState(&load));
    m_frame.RecalcLayout();
    Pump();
    CQKVDockingPane* pLoaded = M().FindPane(1);
    ASSERT_TRUE(pLoaded && pLoaded->GetContainer());
    CQKVDockingPaneSidePanel* pLoadedPanel = CQKVDockingPaneSidePanel::FromNode(pLoaded->GetContainer()->GetContainer());
    ASSERT_TRUE(pLoadedPanel && pLoadedPanel->GetSafeHwnd());
    EXPECT_EQ(pLoadedPanel->GetDirection(), qkvDockRightOf);
    EXPECT_EQ(pLoadedPanel->GetPanelRect(), CRect(0, 40, 140, 240));
    EXPECT_TRUE(pLoadedPanel->IsCollapsed());
    EXPECT_EQ(Place(pLoadedPanel).Width(), pLoadedPanel->GetCollapsedThickness()) << "restored rolled in";
    EXPECT_EQ(Place(pLoadedPanel).right, Client().right);

    // A side panel must hold a tab group; a direction outside the four edges is damaged data.
    int nAt = strXml.Find(_T("Type=\"6\""));
    ASSERT_GE(nAt, 0);
    for (auto [from, to] : {std::pair<LPCTSTR, LPCTSTR>{_T("Direction=\"1\""), _T("Direction=\"9\"")},
                            std::pair<LPCTSTR, LPCTSTR>{_T("TopContaner=\""), _T("TopContaner=\"1")}})
    {
        CString strBad = strXml.Left(nAt) + strXml.Mid(nAt);
        CString strTail = strBad.Mid(nAt);
        ASSERT_EQ(strTail.Replace(from, to), 1) << std::string(CT2A(from));
        strBad = strBad.Left(nAt) + strTail;
        CQKVPropExchangeXMLNode bad(TRUE, NULL, _T("Layout"));
        ASSERT_TRUE(bad.LoadFromString(strBad));
        EXPECT_FALSE(M().LoadState(&bad)) << std::string(CT2A(to));
    }
}

TEST_F(SidePanelTest, ALayoutWithEveryKindOfPlaceSavesAndLoads)
{
    // One pane floats, one is hidden at the frame's edge, one lies in a side panel, one stays docked.
    ASSERT_TRUE(M().FloatPane(p[0]->GetContainer(), CRect(100, 100, 300, 250)));
    M().HidePane(p[1]);
    ASSERT_TRUE(Side(p[2], qkvDockTopOf, CRect(30, 0, 230, 90)));
    m_frame.RecalcLayout();
    Pump();
    for (BOOL bArchive : {FALSE, TRUE})
    {
        SCOPED_TRACE(bArchive ? "archive" : "XML");
        if (bArchive)
        {
            CMemFile file;
            {
                CArchive ar(&file, CArchive::store);
                CQKVPropExchangeArchive px(ar);
                ASSERT_TRUE(M().SaveState(&px));
            }
            file.SeekToBegin();
            CArchive ar(&file, CArchive::load);
            CQKVPropExchangeArchive px(ar);
            ASSERT_TRUE(M().LoadState(&px));
        }
        else
        {
            CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Layout"));
            ASSERT_TRUE(M().SaveState(&px));
            CQKVPropExchangeXMLNode load(TRUE, NULL, _T("Layout"));
            ASSERT_TRUE(load.LoadFromString(px.GetXML(FALSE)));
            ASSERT_TRUE(M().LoadState(&load));
        }
        m_frame.RecalcLayout();
        Pump();
        CQKVDockingPane* q[4];
        for (int i = 0; i < 4; i++)
        {
            q[i] = M().FindPane(i + 1);
            ASSERT_TRUE(q[i] && q[i]->GetContainer());
        }
        EXPECT_TRUE(q[0]->IsFloating());
        CQKVDockingPaneMiniWnd* pFrame = dynamic_cast<CQKVDockingPaneMiniWnd*>(q[0]->GetDockingSite());
        ASSERT_TRUE(pFrame && pFrame->GetSafeHwnd());
        EXPECT_TRUE(q[1]->IsHidden());
        EXPECT_EQ(M().GetPaneDirection(q[1]), qkvDockRightOf);
        CQKVDockingPaneSidePanel* pPanel = CQKVDockingPaneSidePanel::FromNode(q[2]->GetContainer()->GetContainer());
        ASSERT_TRUE(pPanel && pPanel->GetSafeHwnd());
        EXPECT_EQ(Place(pPanel), CRect(Client().left + 30, Client().top, Client().left + 230, Client().top + 90));
        EXPECT_FALSE(q[3]->IsHidden() || q[3]->IsFloating());
        EXPECT_EQ(M().GetPaneDirection(q[3]), qkvDockBottomOf);
    }
}
