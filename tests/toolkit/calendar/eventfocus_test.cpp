// What an on-screen event does with the keyboard focus in play: the hover tooltip, the cursor of its
// move and resize zones, and the in-place subject editor. These tests share one activated host window
// (the focus needs an active window, and destroying an activated window is slow under Wine).
#include "calendar_view_support.h"

#include "calendar/views/QKVCalendarViewEventSubjectEditor.h"
#include "common/QKVDrawHelpers.h"

using namespace calendar_test;

namespace
{
// Each test gets a fresh control, view and group on the shared host, with the control focused.
// Tests call the view event's handlers directly and then look at the timers, mouse mode, tooltip
// or editor that the control ends up with.
class EventFocus : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pHost = new CHostWindow(400, 300);
        s_pHost->SetForegroundWindow();
        s_pHost->SetActiveWindow();
    }
    // Runs after the last test, when each fixture's child control has already been destroyed, so
    // the host outlives them all.
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }

    void SetUp() override
    {
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), s_pHost, 1);
        m_pView = m_control.TestView();
        m_pView->AdjustLayout(NULL, CRect(0, 0, 400, 300), FALSE);
        m_pGroup = m_pView->GetViewDay(0)->AddGroup();
        // The group did not exist during the first layout pass, so the same rectangle is laid out
        // again with it in place.
        m_pView->AdjustLayout(NULL, CRect(0, 0, 400, 300), FALSE);
        m_control.SetFocus();
    }

    // Places the view event by hand instead of relying on the layout: full width and 20 pixels
    // high, so row 0 spans y 20 to 40 and row 1 spans 40 to 60.
    CTestEvent* AddViewEvent(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject, int nRow)
    {
        CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        CTestEvent* pViewEvent = m_pGroup->AddEvent(ptrEvent);
        pViewEvent->SetRects(CRect(0, 20 + nRow * 20, 400, 40 + nRow * 20));
        return pViewEvent;
    }
    // A client point well right of the left edge, at mid-height: (100, 30) for row 0. The move
    // zone test uses x = 2 instead.
    CPoint OnText(CTestEvent* pEvent) { return CPoint(100, pEvent->GetEventRect().CenterPoint().y); }

    static CHostWindow* s_pHost;
    // Declared before the control, so the fixed time is set before the control is constructed and
    // lasts until after it is destroyed.
    CClockScope m_clock{2024, 3, 5, 10, 0};
    CTestControl m_control;
    CTestView* m_pView = NULL;
    CTestGroup* m_pGroup = NULL;
};

CHostWindow* EventFocus::s_pHost = NULL;
} // namespace

TEST_F(EventFocus, TheHoverTooltipShowsAfter400MsOnlyWhileTheControlHasTheFocus)
{
    CTestEvent* pEvent = AddViewEvent(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("Planning"), 0);
    // The pointer rests on the event.
    CPoint ptScreen = OnText(pEvent);
    // OnMouseMove takes client coordinates but SetCursorPos needs screen ones; the real pointer
    // and the simulated move must name the same spot.
    m_control.ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    m_control.m_arTimers.clear();
    pEvent->OnMouseMove(0, OnText(pEvent));
    ASSERT_EQ(1u, m_control.m_arTimers.size());
    EXPECT_EQ(400u, m_control.m_arTimers[0].uTimeOut);
    pEvent->OnMouseMove(0, OnText(pEvent));
    EXPECT_EQ(1u, m_control.m_arTimers.size()) << "one timer while the pointer rests";

    // The timer fires while another window has the focus: nothing shows.
    s_pHost->SetFocus();
    Fire(&m_control, m_control.m_arTimers[0].uID);
    EXPECT_FALSE(m_control.IsToolTipVisible());
    EXPECT_FALSE(pEvent->IsShowingToolTip());

    m_control.SetFocus();
    // The list is emptied so that the next count shows the earlier firing did not block a new
    // timer, even though no tooltip appeared.
    m_control.m_arTimers.clear();
    pEvent->OnMouseMove(0, OnText(pEvent));
    ASSERT_EQ(1u, m_control.m_arTimers.size());
    Fire(&m_control, m_control.m_arTimers[0].uID);
    ASSERT_TRUE(m_control.IsToolTipVisible());
    EXPECT_TRUE(pEvent->IsShowingToolTip());
    EXPECT_EQ(pEvent->GetToolTipText(), m_control.GetToolTipWindow()->GetTooltipText());
    EXPECT_FALSE(m_control.GetToolTipWindow()->IsAdvancedMode());

    // A press on the event hides it.
    pEvent->OnMouseMove(MK_LBUTTON, OnText(pEvent));
    EXPECT_FALSE(m_control.IsToolTipVisible());
}

TEST_F(EventFocus, AMultiDayEventOfASingleResourceViewStartsNoTooltip)
{
    // Runs from March 4 to March 6, so it touches three days.
    CTestEvent* pEvent = AddViewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 6, 10), _T("Trip"), 0);
    m_control.m_arTimers.clear();
    pEvent->OnMouseMove(0, OnText(pEvent));
    EXPECT_TRUE(m_control.m_arTimers.empty());
}

TEST_F(EventFocus, TheMoveZoneSetsTheMoveCursorUnlessTheMoveIsDisabled)
{
    // Static so that the lambda below can read it without a capture, while the test changes the
    // answer between moves.
    static BOOL s_bDisable = FALSE;
    CTestEvent* pEvent = AddViewEvent(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("Planning"), 0);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_IS_EDIT_OPERATION_DISABLED});
    // The handler answers through lParam, which points to a BOOL; wParam carries the operation
    // being asked about.
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        EXPECT_EQ(qkvCalendarEO_DragMove, ((QKV_EDIT_OPERATION_PARAMS*)wParam)->eOperation);
        *(BOOL*)lParam = s_bDisable;
    };
    CPoint ptMove(2, pEvent->GetEventRect().CenterPoint().y);
    pEvent->OnMouseMove(0, ptMove);
    EXPECT_EQ(CQKVCalendarControl::qkvCursorMove, m_control.GetMouseMode());
    // Cleared so that a 0 after the second move proves that the disabled move set no cursor.
    m_control.SetMouseMode(0);
    s_bDisable = TRUE;
    pEvent->OnMouseMove(0, ptMove);
    EXPECT_EQ(0, m_control.GetMouseMode());
    // One query for each of the two moves, so the answer is not remembered from the first.
    EXPECT_EQ(2, recorder.Count(QKV_NC_CALENDAR_IS_EDIT_OPERATION_DISABLED));
}

TEST_F(EventFocus, TheSubjectEditorRoundTrip)
{
    CTestEvent* pEvent = AddViewEvent(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("Planning"), 1);
    ASSERT_EQ(pEvent, pEvent->StartEditSubject());
    CWnd* pEditor = pEvent->GetSubjectEditor();
    ASSERT_TRUE(pEditor && pEditor->GetSafeHwnd());
    // Masking the style first checks that these bits are set and leaves others free.
    EXPECT_EQ(0x50000084u, pEditor->GetStyle() & 0x50000084u);
    EXPECT_TRUE(pEditor->GetStyle() & ES_NOHIDESEL);
    // Both window rectangles are in screen coordinates; subtracting the control's corner makes the
    // editor's relative to the control.
    EXPECT_EQ(pEvent->GetSubjectEditorRect(), CQKVWindowRect(pEditor) - CQKVWindowRect(&m_control).TopLeft());
    CString strText;
    pEditor->GetWindowText(strText);
    EXPECT_STREQ(_T("Planning"), strText);
    EXPECT_EQ(7, (int)pEditor->SendMessage(WM_GETDLGCODE));

    // Every message reaches the control first; what it takes, the box never sees.
    m_control.m_arEditorMessages.clear();
    // The control takes 'x' and lets 'y' through; with the caret at the start, the text becomes
    // "yPlanning".
    m_control.m_chSwallow = _T('x');
    pEditor->SendMessage(WM_CHAR, _T('x'), 1);
    pEditor->SendMessage(WM_CHAR, _T('y'), 1);
    ASSERT_GE(m_control.m_arEditorMessages.size(), 2u);
    EXPECT_EQ((UINT)WM_CHAR, m_control.m_arEditorMessages[0]);
    pEditor->GetWindowText(strText);
    EXPECT_STREQ(_T("yPlanning"), strText);

    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_KEY_DOWN});
    pEditor->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(std::vector<WPARAM>{VK_RETURN}, recorder.WParams(QKV_NC_CALENDAR_KEY_DOWN)) << "the control's own key";

    // Each run of line breaks with the blanks around it comes back as one space, including the
    // blank, \r\r\n and blank before "end".
    pEditor->SetWindowText(_T("Line one\r\nline two \r\r\n end"));
    EXPECT_STREQ(_T("Line one line two end"), pEvent->EndEditSubject());
    EXPECT_FALSE(pEvent->IsEditingSubject());
    // Ending again with no editor open gives an empty string, not the previous text.
    EXPECT_TRUE(pEvent->EndEditSubject().IsEmpty());
}

TEST_F(EventFocus, ASlaveEditsThroughItsMaster)
{
    CTestEvent* pMaster = AddViewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 6, 10), _T("Trip"), 0);
    CTestEvent* pSlave = AddViewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 6, 10), _T("Trip"), 1);
    pSlave->SetMultiDayMasterSlave(FALSE, pMaster);
    // The return value is the event that really holds the editor, so a caller must go on with it
    // and not with the slave it asked.
    EXPECT_EQ(pMaster, pSlave->StartEditSubject());
    EXPECT_TRUE(pMaster->IsEditingSubject());
    EXPECT_FALSE(pSlave->IsEditingSubject());
    EXPECT_EQ(pMaster, pSlave->GetMasterEvent());
    pMaster->EndEditSubject();
}
