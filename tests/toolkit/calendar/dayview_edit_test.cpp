// Editing subjects in place in the day view through real messages: typing on a selected range creates
// an event, Enter stores it and Escape drops it, F2 and a slow second click open the editor on an
// event, a resize opens it too and one undo takes both back (Escape there keeps the resize), the edit commands follow the editor, and
// Tab walks from event to event. The editor needs the keyboard focus, so these tests share one
// activated host.
#include "dayview_support.h"

#include <framework/Controls.h>
#include <framework/FrameworkRes.h>

using namespace calendar_test;

namespace
{
class DayViewEdit : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pHost = new CHostWindow(700, 560);
        s_pHost->SetForegroundWindow();
        s_pHost->SetActiveWindow();
    }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }

    DayViewEdit() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409) {}

    void SetUp() override
    {
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 700, 560), s_pHost, 1);
        View()->ShowDay(DT(2024, 3, 6));
        Refresh();
        View()->SetTopRow(16);
        m_control.AdjustLayout();
        m_control.SetFocus();
    }
    void TearDown() override { m_control.DestroyWindow(); }

    CQKVCalendarDayView* View() { return DYNAMIC_DOWNCAST(CQKVCalendarDayView, m_control.GetDayView()); }
    CQKVCalendarDayViewGroup* Group() { return View()->GetViewDay(0)->GetViewGroup(0); }
    CQKVCalendarDayViewEvent* Find(LPCTSTR pszSubject) { return FindViewEvent(Group(), pszSubject); }
    void Refresh()
    {
        m_control.Populate();
        m_control.AdjustLayout();
    }
    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject)
    {
        CQKVCalendarEventPtr ptr = AddEvent(&m_control, dtStart, dtEnd, pszSubject);
        Refresh();
        return ptr;
    }
    CPoint At(int nHour, int nMinute = 0)
    {
        return Group()->GetCellRect(View()->GetCellNumberForTime(nHour, nMinute, 0, FALSE)).CenterPoint();
    }
    void Send(UINT uMsg, UINT nFlags, CPoint pt) { m_control.SendMessage(uMsg, nFlags, MAKELPARAM(pt.x, pt.y)); }
    void Click(CPoint pt)
    {
        Send(WM_MOUSEMOVE, 0, pt);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, pt);
        Send(WM_LBUTTONUP, 0, pt);
    }
    // Drags the event's bottom edge to the point.
    void ResizeEnd(LPCTSTR pszSubject, CPoint ptTo)
    {
        CRect rc = Find(pszSubject)->GetEventRect();
        CPoint ptBottom(rc.CenterPoint().x, rc.bottom - 2);
        Send(WM_MOUSEMOVE, 0, ptBottom);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, ptBottom);
        Send(WM_MOUSEMOVE, MK_LBUTTON, ptTo);
        Send(WM_LBUTTONUP, 0, ptTo);
    }
    // The key as the user presses it: to the window that has the focus.
    void Key(UINT nChar) { ::SendMessage(::GetFocus(), WM_KEYDOWN, nChar, 1); }
    void Char(TCHAR ch) { ::SendMessage(::GetFocus(), WM_CHAR, ch, 1); }
    CEdit* Editor() { return dynamic_cast<CEdit*>(View()->GetSubjectEditor()); }
    CString EditorText()
    {
        CString str;
        if (Editor())
            Editor()->GetWindowText(str);
        return str;
    }
    // The stored events of the day, as "subject hh:mm-hh:mm" in time order.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> ar;
        CQKVCalendarEventsPtr ptrEvents = m_control.GetDataProvider()->RetrieveDayEvents(DT(2024, 3, 6));
        for (int i = 0; ptrEvents && i < ptrEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* p = ptrEvents->GetAt(i);
            char sz[128];
            sprintf(sz, "%ls %02d:%02d-%02d:%02d", (LPCWSTR)p->GetSubject(), p->GetStartTime().GetHour(),
                    p->GetStartTime().GetMinute(), p->GetEndTime().GetHour(), p->GetEndTime().GetMinute());
            ar.push_back(sz);
        }
        std::sort(ar.begin(), ar.end(),
                  [](const std::string& a, const std::string& b) { return a.substr(a.find(' ')) < b.substr(b.find(' ')); });
        return ar;
    }
    BOOL Enabled(UINT nID)
    {
        struct CProbe : CCmdUI
        {
            void Enable(BOOL bOn) override { m_bOn = bOn; }
            BOOL m_bOn = FALSE;
        } probe;
        probe.m_nID = nID;
        m_control.OnUpdateEditCommand(&probe);
        return probe.m_bOn;
    }

    static inline CHostWindow* s_pHost = NULL;
    CClockScope m_clock;
    CLocaleScope m_locale;
    CQKVCalendarControl m_control;
};
} // namespace

TEST_F(DayViewEdit, TypingOnASelectedRangeCreatesAnEventEnterStoresEscapeDrops)
{
    Click(At(14));
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_KEY_DOWN});
    Char(_T('L'));
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Editor()->GetSafeHwnd(), ::GetFocus());
    EXPECT_STREQ(_T("L"), EditorText());
    int nStart = -1, nEnd = -1;
    Editor()->GetSel(nStart, nEnd);
    EXPECT_EQ(1, nStart) << "the caret after the letter";
    EXPECT_EQ(1, nEnd);
    CQKVCalendarEvent* pNew = View()->GetDraggingEventNew();
    ASSERT_TRUE(pNew);
    EXPECT_DT(DT(2024, 3, 6, 14), pNew->GetStartTime());
    EXPECT_DT(DT(2024, 3, 6, 14, 30), pNew->GetEndTime());
    EXPECT_EQ(2, pNew->GetBusyStatus());
    EXPECT_FALSE(pNew->IsAllDayEvent());
    EXPECT_TRUE(Stored().empty()) << "nothing is stored before the edit ends";

    // Escape in the editor goes through the control's key handling and leaves nothing behind.
    Key(VK_ESCAPE);
    EXPECT_FALSE(Editor());
    EXPECT_FALSE(View()->GetDraggingEventNew());
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ((std::vector<WPARAM>{VK_ESCAPE}), recorder.WParams(QKV_NC_CALENDAR_KEY_DOWN));
    EXPECT_EQ(m_control.GetSafeHwnd(), ::GetFocus()) << "the keys come back to the calendar";

    // Typed on and ended with Enter: stored, undone by deleting, redone by adding.
    Char(_T('L'));
    for (LPCTSTR psz = _T("unch"); *psz; psz++)
        Char(*psz);
    EXPECT_STREQ(_T("Lunch"), View()->GetDraggingEventNew()->GetSubject()) << "the copy follows the typing";
    Key(VK_RETURN);
    EXPECT_EQ((std::vector<std::string>{"Lunch 14:00-14:30"}), Stored());
    EXPECT_TRUE(Find(_T("Lunch")));
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_TRUE(Stored().empty());
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ((std::vector<std::string>{"Lunch 14:00-14:30"}), Stored());

    // While a drag runs, typing only beeps.
    CPoint ptLunch = Find(_T("Lunch"))->GetTextRect().CenterPoint();
    Send(WM_MOUSEMOVE, 0, ptLunch);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, ptLunch);
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(16));
    ASSERT_EQ(2, View()->GetDraggingMode());
    Char(_T('x'));
    EXPECT_FALSE(Editor());
    EXPECT_EQ(2, View()->GetDraggingMode());
    Key(VK_ESCAPE);
    EXPECT_EQ(0, View()->GetDraggingMode());
    Send(WM_LBUTTONUP, 0, At(16));
    EXPECT_EQ((std::vector<std::string>{"Lunch 14:00-14:30"}), Stored()) << "Escape cancelled the move";
}

// Only a printable character starts an event, and only while the options allow it and no receiver
// cancels the creation, which it hears of with the character typed.
TEST_F(DayViewEdit, OnlyAPrintableCharacterStartsAnEventAndTheApplicationMayCancelIt)
{
    static BOOL s_bCancel = FALSE;
    static CString s_strOffered;
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        auto* pParams = (QKV_EDIT_OPERATION_PARAMS_IN_PLACE_CREATE*)wParam;
        if (pParams->eOperation != qkvCalendarEO_InPlaceCreateEvent)
            return;
        s_strOffered = pParams->pcszInitialSubject;
        *(BOOL*)lParam = s_bCancel;
    };
    const struct
    {
        TCHAR ch;
        BOOL bOption, bCancel, bCreated;
    } arCases[] = {
        {_T(' '), TRUE, FALSE, TRUE},
        {_T('\b'), TRUE, FALSE, FALSE},
        {_T('x'), FALSE, FALSE, FALSE},
        {_T('y'), TRUE, TRUE, FALSE},
    };
    for (const auto& c : arCases)
    {
        m_control.GetCalendarOptions()->m_bEnableInPlaceCreateEvent = c.bOption;
        s_bCancel = c.bCancel;
        s_strOffered.Empty();
        Click(At(14));
        Char(c.ch);
        EXPECT_EQ(c.bCreated, Editor() != NULL) << (int)c.ch;
        EXPECT_EQ(c.bCreated, View()->GetDraggingEventNew() != NULL) << (int)c.ch;
        EXPECT_STREQ(c.bCreated || c.bCancel ? CString(c.ch) : CString(), s_strOffered) << (int)c.ch;
        if (Editor())
            Key(VK_ESCAPE);
    }
    EXPECT_TRUE(Stored().empty());
}

TEST_F(DayViewEdit, EditCommandsFollowTheEditorWhileItIsOpen)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("Review"));
    Click(Find(_T("Review"))->GetTextRect().CenterPoint());
    EXPECT_TRUE(Enabled(ID_EDIT_COPY)) << "an event is selected";
    Key(VK_F2);
    ASSERT_TRUE(Editor());
    EXPECT_STREQ(_T("Review"), EditorText());
    Editor()->SetSel(0, -1);
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    Editor()->SetSel(2, 2);
    EXPECT_FALSE(Enabled(ID_EDIT_CUT)) << "nothing selected in the editor, whatever events are selected";
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    // Without the focus the editor offers nothing.
    s_pHost->SetFocus();
    Editor()->SetSel(0, -1);
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    Editor()->SetFocus();

    Editor()->SetWindowText(_T("Design review"));
    Key(VK_RETURN);
    EXPECT_EQ((std::vector<std::string>{"Design review 09:00-10:00"}), Stored());
}

// A window closed while a subject is being edited keeps what was typed.
TEST_F(DayViewEdit, ClosingTheWindowWhileEditingStoresTheTypedSubject)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("Review"));
    Click(Find(_T("Review"))->GetTextRect().CenterPoint());
    Key(VK_F2);
    ASSERT_TRUE(Editor());
    Editor()->SetWindowText(_T("Design review"));
    m_control.DestroyWindow();
    EXPECT_EQ((std::vector<std::string>{"Design review 09:00-10:00"}), Stored());
}

TEST_F(DayViewEdit, ASlowSecondClickOpensTheEditorADoubleClickDoesNot)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("Review"));
    CPoint pt = Find(_T("Review"))->GetTextRect().CenterPoint();
    Click(pt);
    EXPECT_EQ(0u, View()->GetStartEditTimerID()) << "the first click only selects";
    Click(pt);
    UINT uTimer = View()->GetStartEditTimerID();
    ASSERT_NE(0u, uTimer);
    EXPECT_FALSE(Editor()) << "not before the delay";
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, pt);
    EXPECT_EQ(0u, View()->GetStartEditTimerID());
    Fire(&m_control, uTimer);
    EXPECT_FALSE(Editor());

    Click(pt);
    uTimer = View()->GetStartEditTimerID();
    ASSERT_NE(0u, uTimer);
    Fire(&m_control, uTimer);
    ASSERT_TRUE(Editor());
    EXPECT_STREQ(_T("Review"), EditorText());
    // A press elsewhere commits the edit.
    Editor()->SetWindowText(_T("Reviewed"));
    Click(At(15));
    EXPECT_FALSE(Editor());
    EXPECT_EQ((std::vector<std::string>{"Reviewed 09:00-10:00"}), Stored());
}

TEST_F(DayViewEdit, ResizeAndTheEditAfterItAreOneUndoStepF2StartsItsOwn)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("Review"));
    ResizeEnd(_T("Review"), At(10, 30));
    EXPECT_EQ((std::vector<std::string>{"Review 09:00-11:00"}), Stored());
    ASSERT_TRUE(Editor()) << "the editor opens after a resize";
    Editor()->SetWindowText(_T("Long review"));
    Key(VK_RETURN);
    EXPECT_EQ((std::vector<std::string>{"Long review 09:00-11:00"}), Stored());
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ((std::vector<std::string>{"Review 09:00-10:00"}), Stored()) << "one undo takes both back";
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ((std::vector<std::string>{"Long review 09:00-11:00"}), Stored());

    // Renamed with F2: one undo restores only the name.
    Click(Find(_T("Long review"))->GetTextRect().CenterPoint());
    Key(VK_F2);
    ASSERT_TRUE(Editor());
    Editor()->SetWindowText(_T("Short"));
    Key(VK_RETURN);
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ((std::vector<std::string>{"Long review 09:00-11:00"}), Stored());
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ((std::vector<std::string>{"Short 09:00-11:00"}), Stored());
}

TEST_F(DayViewEdit, AnEditorScrolledOutOfTheRowsHandsItsTextOverAndComesBack)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("Review"));
    Click(Find(_T("Review"))->GetTextRect().CenterPoint());
    Key(VK_F2);
    ASSERT_TRUE(Editor());
    Editor()->SetSel(0, -1);
    Editor()->ReplaceSel(_T("Two\r\nlines"));   // as a paste puts them in

    View()->SetTopRow(30);   // 15:00 at the top
    m_control.AdjustLayout();
    ASSERT_TRUE(Editor());
    EXPECT_FALSE(Editor()->IsWindowVisible());
    EXPECT_EQ(m_control.GetSafeHwnd(), ::GetFocus());
    ASSERT_TRUE(View()->GetDraggingEventNew());
    EXPECT_STREQ(_T("Two lines"), View()->GetDraggingEventNew()->GetSubject());

    View()->SetTopRow(16);
    m_control.AdjustLayout();
    EXPECT_TRUE(Editor()->IsWindowVisible());
    EXPECT_EQ(Editor()->GetSafeHwnd(), ::GetFocus());
    Key(VK_RETURN);
    EXPECT_EQ((std::vector<std::string>{"Two lines 09:00-10:00"}), Stored());
}

// A selected event resized by its bottom edge: the options open the editor after the resize. Escape there
// drops only the typed text; the stored resize stays, and Undo still takes it back.
TEST_F(DayViewEdit, EscapeInTheEditorAfterAResizeKeepsTheResizeAndItsUndo)
{
    Add(DT(2024, 3, 6, 13, 30), DT(2024, 3, 6, 14), _T("Lunch Ann"));
    Click(Find(_T("Lunch Ann"))->GetTextRect().CenterPoint());
    ResizeEnd(_T("Lunch Ann"), At(14, 30));
    EXPECT_EQ((std::vector<std::string>{"Lunch Ann 13:30-15:00"}), Stored());
    ASSERT_TRUE(Editor());
    Editor()->SetWindowText(_T("Dropped"));
    Key(VK_ESCAPE);
    EXPECT_FALSE(Editor());
    EXPECT_EQ((std::vector<std::string>{"Lunch Ann 13:30-15:00"}), Stored());
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ((std::vector<std::string>{"Lunch Ann 13:30-14:00"}), Stored());
}

// Escape during a drag drops the drag alone, also when the press that started it committed a subject edit
// (that edit is stored and stays, with its undo).
TEST_F(DayViewEdit, EscapeDuringADragKeepsTheEditThePressCommitted)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 11), _T("Review"));
    Click(Find(_T("Review"))->GetTextRect().CenterPoint());
    Key(VK_F2);
    ASSERT_TRUE(Editor());
    Editor()->SetWindowText(_T("Design review"));
    // The busy strip at the event's left lies outside the editor and starts a move.
    CRect rcEvent = Find(_T("Review"))->GetEventRect();
    CPoint ptStrip(rcEvent.left + 2, rcEvent.CenterPoint().y);
    ASSERT_FALSE(View()->GetSubjectEditorRect().PtInRect(ptStrip));
    Send(WM_MOUSEMOVE, 0, ptStrip);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, ptStrip);
    EXPECT_FALSE(Editor()) << "the press outside the editor commits it";
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(13));
    ASSERT_EQ(2, View()->GetDraggingMode());
    Key(VK_ESCAPE);
    Send(WM_LBUTTONUP, 0, At(13));
    EXPECT_EQ((std::vector<std::string>{"Design review 09:00-11:00"}), Stored());
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ((std::vector<std::string>{"Review 09:00-11:00"}), Stored());
}

// Only a click on the selected event opens its editor: a press that moves as far as a drag needs is none,
// also when the application refuses the move so that no drag starts.
TEST_F(DayViewEdit, APressThatMovedIsNoClickEvenWhenTheMoveIsRefused)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 11), _T("Review"));
    CPoint pt = Find(_T("Review"))->GetTextRect().CenterPoint();
    Click(pt);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_IS_EDIT_OPERATION_DISABLED});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        int eOperation = ((QKV_EDIT_OPERATION_PARAMS*)wParam)->eOperation;
        *(BOOL*)lParam = eOperation == qkvCalendarEO_DragMove || eOperation == qkvCalendarEO_DragCopy;
    };
    const struct
    {
        int dx, dy;
        BOOL bClick;
    } arCases[] = {{0, 0, TRUE}, {1, 1, TRUE}, {0, 2, FALSE}, {3, 0, FALSE}};
    for (const auto& c : arCases)
    {
        CPoint ptUp = pt + CPoint(c.dx, c.dy);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, pt);
        Send(WM_MOUSEMOVE, MK_LBUTTON, ptUp);
        Send(WM_LBUTTONUP, 0, ptUp);
        EXPECT_EQ(0, View()->GetDraggingMode());
        EXPECT_EQ(c.bClick, View()->GetStartEditTimerID() != 0) << c.dx << "," << c.dy;
        View()->CancelPendingEditSubject();
    }
    EXPECT_EQ((std::vector<std::string>{"Review 09:00-11:00"}), Stored());
}

TEST_F(DayViewEdit, TypingInTheAllDayAreaCreatesAFreeAllDayEvent)
{
    Click(Group()->GetAllDayEventsRect().CenterPoint());
    Char(_T('H'));
    ASSERT_TRUE(Editor());
    CQKVCalendarEvent* pNew = View()->GetDraggingEventNew();
    ASSERT_TRUE(pNew);
    EXPECT_TRUE(pNew->IsAllDayEvent());
    EXPECT_EQ(0, pNew->GetBusyStatus());
    EXPECT_DT(DT(2024, 3, 6), pNew->GetStartTime());
    EXPECT_DT(DT(2024, 3, 7), pNew->GetEndTime());
    Key(VK_RETURN);
    CQKVCalendarEventsPtr ptrEvents = m_control.GetDataProvider()->RetrieveDayEvents(DT(2024, 3, 6));
    ASSERT_EQ(1, ptrEvents->GetCount());
    EXPECT_STREQ(_T("H"), ptrEvents->GetAt(0)->GetSubject());
    EXPECT_TRUE(ptrEvents->GetAt(0)->IsAllDayEvent());
}

TEST_F(DayViewEdit, TabWalksFromEventToEvent)
{
    m_control.GetCalendarOptions()->m_bEnableInPlaceEditEventSubject_ByTab = FALSE;
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("First"));
    Add(DT(2024, 3, 6, 11), DT(2024, 3, 6, 12), _T("Second"));
    Add(DT(2024, 3, 6, 15), DT(2024, 3, 6, 16), _T("Third"));
    auto selected = [this]() -> std::string {
        CQKVCalendarViewEvent* p = View()->GetLastSelectedViewEvent();
        return p && p->GetEvent() ? std::string(CT2A(p->GetEvent()->GetSubject())) : std::string();
    };
    Click(At(8));
    Key(VK_TAB);
    EXPECT_EQ("First", selected());
    Key(VK_TAB);
    EXPECT_EQ("Second", selected());
    Key(VK_TAB);
    EXPECT_EQ("Third", selected());
    {
        CKeyStateScope shift({VK_SHIFT});
        Key(VK_TAB);
    }
    EXPECT_EQ("Second", selected());
    Key(VK_TAB);
    Key(VK_TAB);
    EXPECT_EQ("", selected()) << "nothing after the last: no event is selected";

    // With editing on Tab the editor opens on the event reached.
    m_control.GetCalendarOptions()->m_bEnableInPlaceEditEventSubject_ByTab = TRUE;
    Click(At(10));
    Key(VK_TAB);
    ASSERT_TRUE(Editor());
    EXPECT_STREQ(_T("Second"), EditorText());
    // Tab inside the editor commits it and goes on.
    Editor()->SetWindowText(_T("2nd"));
    Key(VK_TAB);
    EXPECT_STREQ(_T("Third"), EditorText());
    Key(VK_ESCAPE);
    EXPECT_EQ((std::vector<std::string>{"First 09:00-10:00", "2nd 11:00-12:00", "Third 15:00-16:00"}), Stored());
}

// Tab reaches events outside the shown rows and columns and brings them into view: five days in
// 300-pixel columns scroll sideways by pixels, and the rows show 08:00 to about 18:00.
TEST_F(DayViewEdit, TabBringsAnEventOutsideTheRowsAndColumnsIntoView)
{
    m_control.GetCalendarOptions()->m_bEnableInPlaceEditEventSubject_ByTab = FALSE;
    View()->ShowDays(DT(2024, 3, 4), DT(2024, 3, 8));
    View()->SetMinColumnWidth(300);
    AddEvent(&m_control, DT(2024, 3, 4, 6), DT(2024, 3, 4, 7), _T("Early"));
    AddEvent(&m_control, DT(2024, 3, 8, 21), DT(2024, 3, 8, 22), _T("Late"));
    Refresh();
    m_control.AdjustScrollBars();
    View()->SetTopRow(16);
    m_control.AdjustLayout();
    SCROLLINFO si = {};
    ASSERT_TRUE(View()->GetScrollBarInfoH(&si));
    ASSERT_EQ(0, View()->GetScrollPosH());

    View()->SetSelection(DT(2024, 3, 4, 10), DT(2024, 3, 4, 10, 30), FALSE, 0);
    const struct
    {
        bool bBack;
        LPCTSTR pszSubject;
        int nDay;
    } steps[] = {{false, _T("Late"), 4}, {true, _T("Early"), 0}};
    for (const auto& step : steps)
    {
        {
            CKeyStateScope shift(step.bBack ? std::initializer_list<int>{VK_SHIFT} : std::initializer_list<int>{});
            Key(VK_TAB);
        }
        CQKVCalendarViewEvent* pSelected = View()->GetLastSelectedViewEvent();
        ASSERT_TRUE(pSelected && pSelected->GetEvent()) << step.bBack;
        EXPECT_STREQ(step.pszSubject, pSelected->GetEvent()->GetSubject());
        CQKVCalendarDayViewGroup* pGroup = View()->GetViewDay(step.nDay)->GetViewGroup(0);
        CQKVCalendarDayViewEvent* pShown = FindViewEvent(pGroup, step.pszSubject);
        ASSERT_TRUE(pShown);
        EXPECT_TRUE(pShown->IsVisible()) << step.pszSubject << " in the rows";
        CRect rcDays = View()->GetDaysRect(), rcEvent = pShown->GetEventRect();
        EXPECT_TRUE(rcEvent.left >= rcDays.left && rcEvent.right <= rcDays.right)
            << step.pszSubject << " in the columns: " << rcEvent.left << ".." << rcEvent.right;
    }
}

TEST_F(DayViewEdit, ClickOnTheAddHintStartsANewEvent)
{
    CPoint pt = At(13);
    CRect rcHint(pt.x - 40, pt.y - 5, pt.x + 40, pt.y + 5);
    m_control.ShowToolTip(_T("Click to add appointment"), rcHint, NULL, TRUE);
    ASSERT_TRUE(m_control.IsToolTipVisible());
    Send(WM_LBUTTONDOWN, MK_LBUTTON, pt);
    Send(WM_LBUTTONUP, 0, pt);
    EXPECT_FALSE(m_control.IsToolTipVisible());
    ASSERT_TRUE(Editor());
    EXPECT_STREQ(_T(""), EditorText());
    Editor()->SetWindowText(_T("Call"));
    Key(VK_RETURN);
    EXPECT_EQ((std::vector<std::string>{"Call 13:00-13:30"}), Stored());
}
