// The calendar control view: where its layout puts the caption bar, the control and a lent scroll bar
// (left to right and right to left, shrunk below the bar), an application's control in place of the
// embedded one, the bar's one-line mode, and the edit commands on their way to the focused window.
#include "calendar_view_support.h"

#include "calendar/captionbar/QKVCalendarCaptionBarControl.h"
#include "calendar/captionbar/QKVCalendarCaptionBarTheme.h"
#include "calendar/control/QKVCalendarControlView.h"

#include <framework/Controls.h>
#include <framework/FrameworkRes.h>

#include <algorithm>

using namespace calendar_test;

namespace
{
// Counts its layouts.
class CCountingView : public CQKVCalendarControlView
{
public:
    void AdjustLayout() override
    {
        m_nLayouts++;
        CQKVCalendarControlView::AdjustLayout();
    }
    int m_nLayouts = 0;
};

// Records what reaches the control through the view.
class CRecordingControl : public CQKVCalendarControl
{
public:
    void Undo() override { m_arCalls.push_back(_T("undo")); }
    void Copy() override { m_arCalls.push_back(_T("copy")); }
    void Cut() override { m_arCalls.push_back(_T("cut")); }
    void Paste() override { m_arCalls.push_back(_T("paste")); }
    void OnUpdateEditCommand(CCmdUI* pCmdUI) override
    {
        m_arCalls.push_back(_T("update"));
        pCmdUI->Enable(m_bEnableCommands);
    }
    void OnUpdateCut(CCmdUI* pCmdUI) override { pCmdUI->Enable(m_bEnableCommands); }
    void OnUpdateCopy(CCmdUI* pCmdUI) override { pCmdUI->Enable(m_bEnableCommands); }
    void OnUpdatePaste(CCmdUI* pCmdUI) override { pCmdUI->Enable(m_bEnableCommands); }
    // A disabled command never reaches its handler.
    BOOL m_bEnableCommands = TRUE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VSCROLL)
            m_arScrolls.push_back({LOWORD(wParam), lParam});
        if (message == WM_COPY)
            m_arCalls.push_back(_T("WM_COPY"));
        return CQKVCalendarControl::WindowProc(message, wParam, lParam);
    }

public:
    std::vector<CString> m_arCalls;
    std::vector<std::pair<UINT, LPARAM>> m_arScrolls;
};

// A command-UI object that remembers whether it was enabled.
class CTestCmdUI : public CCmdUI
{
public:
    explicit CTestCmdUI(UINT nID)
    {
        m_nID = nID;
    }
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        m_bEnabled = bOn;
    }
    BOOL m_bEnabled = TRUE;
};

CRect ChildRect(CWnd* pParent, CWnd* pChild)
{
    CRect rc;
    pChild->GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
    return rc;
}

class ControlView : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pHost = new CHostWindow(600, 400, FALSE); }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }

    ControlView() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409) {}
    ~ControlView() override
    {
        if (m_pView && ::IsWindow(m_hView))
            m_pView->DestroyWindow();   // deletes the view
    }

    // A view of that size in the host; it deletes itself with its window.
    CCountingView* Create(int cx, int cy, CQKVCalendarControl* pExternal = NULL)
    {
        m_pView = new CCountingView;
        if (pExternal)
            m_pView->SetCalendarCtrl(pExternal, FALSE);
        EXPECT_TRUE(m_pView->Create(NULL, _T("view"), WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), s_pHost,
                                    AFX_IDW_PANE_FIRST, NULL));
        m_hView = m_pView->GetSafeHwnd();
        return m_pView;
    }
    CRect ControlRect() { return ChildRect(m_pView, &m_pView->GetCalendarCtrl()); }
    CRect BarRect() { return ChildRect(m_pView, &m_pView->GetCalendarCaptionBarCtrl()); }
    int BarHeight() { return m_pView->GetCalendarCaptionBarCtrl().CalcMinRect(FALSE).Height(); }

    static inline CHostWindow* s_pHost = NULL;
    CClockScope m_clock;
    CLocaleScope m_locale;
    CCountingView* m_pView = NULL;
    HWND m_hView = NULL;
};
} // namespace

TEST_F(ControlView, CreatesTheControlAndTheHiddenCaptionBarAndGivesTheControlTheWholeArea)
{
    CCountingView* pView = Create(400, 300);
    EXPECT_EQ(pView->GetDlgItem(QKV_IDC_CALENDAR_CONTROL)->GetSafeHwnd(), pView->GetCalendarCtrl().GetSafeHwnd());
    EXPECT_EQ(pView->GetDlgItem(QKV_IDC_CALENDAR_CAPTIONBAR)->GetSafeHwnd(),
              pView->GetCalendarCaptionBarCtrl().GetSafeHwnd());
    EXPECT_FALSE(pView->GetCalendarCaptionBarCtrl().GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(pView->GetCalendarCtrl().GetStyle() & WS_TABSTOP);
    EXPECT_FALSE(pView->IsShowCaptionBar());
    EXPECT_EQ(ControlRect(), CRect(0, 0, 400, 300));
    EXPECT_TRUE(CRuntimeClass::FromName("CQKVCalendarControlView") != NULL);

    // Resizing lays out again.
    pView->SetWindowPos(NULL, 0, 0, 500, 350, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(ControlRect(), CRect(0, 0, 500, 350));
}

TEST_F(ControlView, TheCaptionBarTakesTheTopAndHidingItGivesTheRowsBack)
{
    CCountingView* pView = Create(400, 300);
    int nLayouts = pView->m_nLayouts;
    pView->ShowCaptionBar(TRUE);
    pView->ShowCaptionBar(TRUE);
    EXPECT_EQ(pView->m_nLayouts, nLayouts + 1);   // the second call changes nothing
    int nBar = BarHeight();
    ASSERT_GT(nBar, 0);
    EXPECT_TRUE(pView->GetCalendarCaptionBarCtrl().GetStyle() & WS_VISIBLE);
    EXPECT_EQ(BarRect(), CRect(0, 0, 400, nBar));
    EXPECT_EQ(ControlRect(), CRect(0, nBar, 400, 300));
    // Shown, the bar follows the control.
    EXPECT_EQ(pView->GetCalendarCaptionBarCtrl().GetTheme()->GetCalendarControl(), &pView->GetCalendarCtrl());

    // Below the bar's height the control keeps a height of 0.
    pView->SetWindowPos(NULL, 0, 0, 400, nBar / 2, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(ControlRect(), CRect(0, nBar, 400, nBar));

    pView->SetWindowPos(NULL, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    pView->ShowCaptionBar(FALSE);
    EXPECT_FALSE(pView->GetCalendarCaptionBarCtrl().GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(pView->GetCalendarCaptionBarCtrl().GetTheme()->GetCalendarControl() == NULL);
    EXPECT_EQ(ControlRect(), CRect(0, 0, 400, 300));
}

TEST_F(ControlView, TheCaptionBarsOneLineModeLaysTheViewOutForItsNewHeight)
{
    CCountingView* pView = Create(400, 300);
    pView->ShowCaptionBar(TRUE);
    CQKVCalendarCaptionBarControl& bar = pView->GetCalendarCaptionBarCtrl();
    BOOL bOneLine = bar.IsOneLineMode();
    int nBefore = BarHeight();
    bar.SetOneLineMode(!bOneLine);
    int nAfter = BarHeight();
    ASSERT_NE(nBefore, nAfter);
    EXPECT_EQ(BarRect(), CRect(0, 0, 400, nAfter));
    EXPECT_EQ(ControlRect(), CRect(0, nAfter, 400, 300));
}

TEST_F(ControlView, ALentScrollBarStandsBesideTheControlOnTheSideOfItsReadingOrder)
{
    CCountingView* pView = Create(400, 300);
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), pView, 102));
    pView->SetScrollBarCtrl(&bar);
    EXPECT_EQ(pView->GetScrollBarCtrl(SB_VERT), &bar);
    EXPECT_TRUE(pView->GetScrollBarCtrl(SB_HORZ) == NULL);
    pView->ShowCaptionBar(TRUE);
    int nBar = BarHeight(), nScroll = ::GetSystemMetrics(SM_CXVSCROLL);

    EXPECT_EQ(ControlRect(), CRect(0, nBar, 400 - nScroll, 300));
    EXPECT_EQ(ChildRect(pView, &bar), CRect(400 - nScroll, nBar, 400, 300));

    pView->GetCalendarCtrl().ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    pView->AdjustLayout();
    EXPECT_EQ(ChildRect(pView, &bar), CRect(0, nBar, nScroll, 300));
    EXPECT_EQ(ControlRect(), CRect(nScroll, nBar, 400, 300));
    bar.DestroyWindow();
}

TEST_F(ControlView, TheLentScrollBarScrollsTheControlAsItsOwnBar)
{
    CRecordingControl control;
    CCountingView* pView = Create(400, 300, &control);
    CScrollBar bar, other;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), pView, 102));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), pView, 103));
    pView->SetScrollBarCtrl(&bar);

    pView->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), (LPARAM)bar.m_hWnd);
    pView->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), (LPARAM)other.m_hWnd);
    ASSERT_EQ(control.m_arScrolls.size(), 1u);
    EXPECT_EQ(control.m_arScrolls[0].first, (UINT)SB_LINEDOWN);
    EXPECT_EQ(control.m_arScrolls[0].second, 0);   // as from the control's own bar
    bar.DestroyWindow();
    other.DestroyWindow();
    pView->DestroyWindow();
}

TEST_F(ControlView, WithALentScrollBarTheControlShowsNoVerticalBarOfItsOwn)
{
    // The day view needs a vertical bar at this height: without a lent bar the control shows its own.
    CCountingView* pView = Create(400, 300);
    CQKVCalendarControl& control = pView->GetCalendarCtrl();
    control.SwitchActiveView(qkvCalendarDayView);
    control.AdjustScrollBars(-1);
    EXPECT_TRUE(control.GetStyle() & WS_VSCROLL);

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), pView, 102));
    pView->SetScrollBarCtrl(&bar);
    control.AdjustScrollBars(-1);
    EXPECT_FALSE(control.GetStyle() & WS_VSCROLL);
    // The lent bar carries the range instead.
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
    ASSERT_TRUE(::GetScrollInfo(bar.m_hWnd, SB_CTL, &si));
    EXPECT_GT(si.nMax - si.nMin + 1, (int)si.nPage);
    bar.DestroyWindow();
}

TEST_F(ControlView, AnApplicationsControlReplacesTheEmbeddedOne)
{
    CCountingView* pView = Create(400, 300);
    HWND hEmbedded = pView->GetCalendarCtrl().GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hEmbedded));

    // Attached to a live view: the embedded window goes and the layout places the new control.
    CQKVCalendarControl control;
    CQKVCalendarControl* pControl = &control;
    ASSERT_TRUE(pControl->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), pView, QKV_IDC_CALENDAR_CONTROL));
    LONG nOwnRefs = pControl->m_dwRef;
    pControl->InternalAddRef();   // the reference the view is given to release
    pView->ShowCaptionBar(TRUE);
    pView->SetCalendarCtrl(pControl, TRUE);
    EXPECT_FALSE(::IsWindow(hEmbedded));
    EXPECT_EQ(&pView->GetCalendarCtrl(), pControl);
    EXPECT_EQ(ControlRect(), CRect(0, BarHeight(), 400, 300));
    EXPECT_EQ(pView->GetCalendarCaptionBarCtrl().GetTheme()->GetCalendarControl(), pControl);

    // Its theme changes lay the view out; the embedded control's no longer do.
    int nLayouts = pView->m_nLayouts;
    pControl->SendNotification(QKV_NC_CALENDAR_THEME_CHANGED, 0, 0);
    EXPECT_EQ(pView->m_nLayouts, nLayouts + 1);

    // The view drops the reference it was given, the caption bar the one it took.
    pView->DestroyWindow();
    EXPECT_EQ(pControl->m_dwRef, nOwnRefs);
}

TEST_F(ControlView, OnALiveViewExactlyTheAttachedControlIsShownAndNullBringsTheEmbeddedOneBack)
{
    CCountingView* pView = Create(400, 300);
    // The application's controls, made hidden beside the view's own.
    CQKVCalendarControl a, b;
    ASSERT_TRUE(a.Create(WS_CHILD, CRect(0, 0, 10, 10), pView, 201));
    ASSERT_TRUE(b.Create(WS_CHILD, CRect(0, 0, 10, 10), pView, 202));
    // The visible child at the view's centre: what the user sees.
    auto Shown = [&]() { return ::ChildWindowFromPointEx(pView->m_hWnd, CPoint(200, 150), CWP_SKIPINVISIBLE); };
    auto Visible = [](CWnd& wnd) { return wnd.GetSafeHwnd() && (wnd.GetStyle() & WS_VISIBLE); };

    pView->SetCalendarCtrl(&a);
    EXPECT_EQ(a.m_hWnd, Shown());
    EXPECT_FALSE(Visible(b));
    pView->SetCalendarCtrl(&b);
    EXPECT_EQ(b.m_hWnd, Shown());
    EXPECT_FALSE(Visible(a)) << "the replaced control is hidden";

    pView->SetCalendarCtrl(NULL);
    CQKVCalendarControl& embedded = pView->GetCalendarCtrl();
    ASSERT_TRUE(::IsWindow(embedded.GetSafeHwnd())) << "the embedded control has a window again";
    EXPECT_EQ(embedded.m_hWnd, Shown());
    EXPECT_EQ(QKV_IDC_CALENDAR_CONTROL, embedded.GetDlgCtrlID());
    EXPECT_TRUE(embedded.GetStyle() & WS_TABSTOP);
    EXPECT_EQ(CRect(0, 0, 400, 300), ControlRect());
    EXPECT_FALSE(Visible(a) || Visible(b));
    // And it paints: a drawn view, not an empty window.
    CDib dib(400, 300, RGB(1, 2, 3));
    embedded.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.DC()->GetSafeHdc(), PRF_CLIENT);
    EXPECT_LT(dib.Count(CRect(0, 0, 400, 300), RGB(1, 2, 3)), 400 * 300 / 2);
}

// A control given with a reference is let go when another one takes its place, not when it is attached
// again; one lent without is never released.
TEST_F(ControlView, AReplacedControlGivenWithAReferenceIsReleased)
{
    CCountingView* pView = Create(400, 300);
    pView->ShowCaptionBar(TRUE);
    CQKVCalendarControl a, b;
    const LONG nOwnA = a.m_dwRef, nOwnB = b.m_dwRef;
    a.InternalAddRef();   // the reference the view is given
    pView->SetCalendarCtrl(&a, TRUE);
    const LONG nAttached = a.m_dwRef;   // the given one and the shown bar's
    pView->SetCalendarCtrl(&a, TRUE);
    EXPECT_EQ(a.m_dwRef, nAttached);
    pView->SetCalendarCtrl(&b, FALSE);
    EXPECT_EQ(a.m_dwRef, nOwnA);
    EXPECT_EQ(pView->GetCalendarCaptionBarCtrl().GetTheme()->GetCalendarControl(), &b);
    pView->SetCalendarCtrl(NULL);
    pView->DestroyWindow();
    EXPECT_EQ(a.m_dwRef, nOwnA);
    EXPECT_EQ(b.m_dwRef, nOwnB);
}

TEST_F(ControlView, AControlAttachedBeforeTheWindowIsCreatedWithTheView)
{
    CQKVCalendarControl control;
    CCountingView* pView = Create(300, 200, &control);
    EXPECT_EQ(control.GetParent(), pView);
    EXPECT_EQ(control.GetDlgCtrlID(), QKV_IDC_CALENDAR_CONTROL);
    EXPECT_EQ(ControlRect(), CRect(0, 0, 300, 200));
    pView->DestroyWindow();   // before the control object goes
}

// Focus-taking cases: the view's focus goes on to the control; the edit commands reach the focused window.
TEST_F(ControlView, EditCommandsGoToTheFocusedWindowThenAsClipboardMessages)
{
    CRecordingControl control;
    CCountingView* pView = Create(400, 300, &control);
    s_pHost->ShowWindow(SW_SHOWNA);

    pView->SetFocus();
    EXPECT_EQ(::GetFocus(), control.m_hWnd);

    // The control takes the command itself: no clipboard message follows.
    pView->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    pView->SendMessage(WM_COMMAND, ID_EDIT_CUT);
    pView->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    pView->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    control.m_arCalls.erase(std::remove(control.m_arCalls.begin(), control.m_arCalls.end(), CString(_T("update"))),
                            control.m_arCalls.end());
    CString strCalls;
    for (const CString& str : control.m_arCalls)
        strCalls += str + _T(" ");
    EXPECT_STREQ(strCalls, _T("copy cut paste undo "));

    // The control decides whether the commands are enabled.
    control.m_bEnableCommands = FALSE;
    CTestCmdUI cmdUI(ID_EDIT_PASTE);
    pView->OnCmdMsg(ID_EDIT_PASTE, CN_UPDATE_COMMAND_UI, &cmdUI, NULL);
    EXPECT_EQ(control.m_arCalls.back(), CString(_T("update")));
    EXPECT_FALSE(cmdUI.m_bEnabled);
    control.m_bEnableCommands = TRUE;

    // A plain edit window does not know the command: it gets WM_CUT, but no select-all.
    HWND hPlain = ::CreateWindowEx(0, _T("EDIT"), _T("plain text"), WS_CHILD | WS_VISIBLE, 0, 0, 100, 20,
                                   pView->m_hWnd, NULL, NULL, NULL);
    ::SendMessage(hPlain, EM_SETSEL, 0, 5);
    ::SetFocus(hPlain);
    pView->SendMessage(WM_COMMAND, ID_EDIT_CUT);
    TCHAR szText[64];
    ::GetWindowText(hPlain, szText, 64);
    EXPECT_STREQ(szText, _T(" text"));
    ::SendMessage(hPlain, EM_SETSEL, 1, 1);
    pView->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessage(hPlain, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    EXPECT_EQ(dwStart, 1u);
    EXPECT_EQ(dwEnd, 1u);
    ::DestroyWindow(hPlain);

    // An edit of ours (as the in-place subject editor is) gets all its text selected.
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), pView, 104));
    edit.SetWindowText(_T("Subject"));
    edit.SetSel(2, 2);
    edit.SetFocus();
    pView->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
    int nStart = -1, nEnd = -1;
    edit.GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, 0);
    EXPECT_EQ(nEnd, 7);

    // The control's WM_COPY comes only when it did not take the command.
    EXPECT_EQ(std::count(control.m_arCalls.begin(), control.m_arCalls.end(), CString(_T("WM_COPY"))), 0);
    edit.DestroyWindow();
    pView->DestroyWindow();
    s_pHost->ShowWindow(SW_HIDE);
}

TEST_F(ControlView, TimelineModeHidesTheCaptionBarOnlyWhenAskedAndLeavingItShowsTheBarAgain)
{
    CCountingView* pView = Create(400, 300);
    CQKVCalendarControl& control = pView->GetCalendarCtrl();
    pView->ShowCaptionBar(TRUE);

    // Not asked: the bar stays through both switches.
    control.ToggleTimelineMode();
    EXPECT_TRUE(control.m_bTimelineMode);
    EXPECT_TRUE(pView->IsShowCaptionBar());
    control.ToggleTimelineMode();
    EXPECT_TRUE(pView->IsShowCaptionBar());
    // A bar the host hid itself during the timeline comes back when the timeline ends.
    control.ToggleTimelineMode();
    pView->ShowCaptionBar(FALSE);
    control.ToggleTimelineMode();
    EXPECT_FALSE(control.m_bTimelineMode);
    EXPECT_TRUE(pView->IsShowCaptionBar());

    control.m_bHideCaptionBarInTimeline = TRUE;
    control.ToggleTimelineMode();
    EXPECT_EQ(qkvCalendarTimeLineView, control.GetActiveView()->GetViewType());
    EXPECT_FALSE(pView->IsShowCaptionBar());
    EXPECT_EQ(ControlRect(), CRect(0, 0, 400, 300));
    control.ToggleTimelineMode();
    EXPECT_FALSE(control.m_bTimelineMode);
    EXPECT_TRUE(pView->IsShowCaptionBar());
    EXPECT_EQ(ControlRect(), CRect(0, BarHeight(), 400, 300));

    // A control whose parent is no calendar control view switches without a bar to hide.
    CQKVCalendarControl loose;
    ASSERT_TRUE(loose.Create(WS_CHILD, CRect(0, 0, 300, 200), s_pHost, 2));
    loose.m_bHideCaptionBarInTimeline = TRUE;
    loose.ToggleTimelineMode();
    EXPECT_EQ(qkvCalendarTimeLineView, loose.GetActiveView()->GetViewType());
    loose.ToggleTimelineMode();
    EXPECT_NE(qkvCalendarTimeLineView, loose.GetActiveView()->GetViewType());
    loose.DestroyWindow();
}
