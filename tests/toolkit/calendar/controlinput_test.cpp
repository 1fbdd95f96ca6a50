// The control's own input: the wheel (lines, pages, the day view passing it on at its ends, the
// timeline scrolling sideways), the scroll-bar codes, the context menu, the user actions of the themes'
// buttons and deleting events (occurrence or series, already gone, taken over by the application).
#include "dayview_support.h"
#include "dialog_support.h"

#include "calendar/views/QKVCalendarTimeLineView.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "QKVResource.h"

using namespace calendar_test;

namespace
{
// Counts the WM_MOUSEWHEEL messages that reach a window.
class CWheelCounter
{
public:
    explicit CWheelCounter(HWND hWnd) : m_hWnd(hWnd)
    {
        s_pThis = this;
        m_pfnOld = (WNDPROC)::SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)Proc);
    }
    ~CWheelCounter()
    {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnOld);
        s_pThis = NULL;
    }
    int m_nWheels = 0;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == WM_MOUSEWHEEL)
            s_pThis->m_nWheels++;
        return ::CallWindowProc(s_pThis->m_pfnOld, hWnd, uMsg, wParam, lParam);
    }
    static inline CWheelCounter* s_pThis = NULL;
    HWND m_hWnd;
    WNDPROC m_pfnOld;
};

class ControlInput : public DayViewControl
{
protected:
    void SetUp() override
    {
        Create(600, 500);
        View()->ShowDay(DT(2024, 3, 6));
        Refresh();
    }
    // The scroll messages the control posted to itself, as "V0" (WM_VSCROLL, SB_LINEUP) and the like.
    std::vector<std::string> PostedScrolls()
    {
        std::vector<std::string> ar;
        MSG msg;
        while (::PeekMessage(&msg, m_control.GetSafeHwnd(), WM_HSCROLL, WM_VSCROLL, PM_REMOVE))
            ar.push_back((msg.message == WM_VSCROLL ? "V" : "H") + std::to_string(LOWORD(msg.wParam)));
        return ar;
    }
    LRESULT Wheel(short zDelta, UINT nKeys = 0)
    {
        CPoint pt(100, 200);
        m_control.ClientToScreen(&pt);
        return m_control.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nKeys, zDelta), MAKELPARAM(pt.x, pt.y));
    }
    int EventsOn(COleDateTime dtDay)
    {
        CQKVCalendarEventsPtr ptr = m_control.GetDataProvider()->RetrieveDayEvents(dtDay);
        return ptr ? ptr->GetCount() : 0;
    }
};
} // namespace

TEST_F(ControlInput, WheelPostsLinesOrPagesPerNotch)
{
    View()->SetTopRow(16);
    m_control.AdjustScrollBars();
    struct CASE
    {
        int nStep;
        short zDelta;
        std::vector<std::string> arPosted;
    } cases[] = {
        {1, 120, {"V0"}},
        {1, -120, {"V1"}},
        {3, 120, {"V0", "V0", "V0"}},
        {3, -240, {"V1", "V1", "V1", "V1", "V1", "V1"}},
        {1, 60, {}},   // less than a notch: nothing
        {-1, 120, {"V2"}},
        {-1, -360, {"V3", "V3", "V3"}},
    };
    for (const CASE& c : cases)
    {
        m_control.SetMouseWheelStep(c.nStep);
        EXPECT_TRUE(Wheel(c.zDelta)) << "the day view keeps the wheel in the middle of its rows";
        EXPECT_EQ(c.arPosted, PostedScrolls()) << c.nStep << " " << c.zDelta;
    }
}

TEST_F(ControlInput, DayViewPassesTheWheelOnAtItsEnds)
{
    CWheelCounter counter(s_pHost->GetSafeHwnd());
    View()->SetTopRow(0);
    m_control.AdjustScrollBars();
    Wheel(120);
    EXPECT_EQ(1, counter.m_nWheels) << "nothing above the first row: the parent gets the wheel";
    PostedScrolls();
    Wheel(-120);
    EXPECT_EQ(1, counter.m_nWheels);
    Wheel(0);
    EXPECT_EQ(2, counter.m_nWheels) << "no direction at all goes on too";

    // The posted lines scroll: at the last row the wheel down goes on as well.
    View()->SetTopRow(View()->GetRowCount());
    m_control.AdjustScrollBars();
    int nLimit = m_control.GetScrollLimit(SB_VERT);
    ASSERT_GT(nLimit, 0);
    Wheel(-120);
    EXPECT_EQ(3, counter.m_nWheels);
    PostedScrolls();
}

TEST_F(ControlInput, ScrollCodesMoveTheRows)
{
    View()->SetTopRow(10);
    m_control.AdjustScrollBars();
    int nLimit = m_control.GetScrollLimit(SB_VERT);
    int nPage = View()->GetVisibleRowCount();
    ASSERT_LT(10 + nPage / 2, nLimit);
    struct CASE
    {
        UINT nCode;
        UINT nPos;
        int nExpected;   // -1: the limit
    } cases[] = {
        {SB_LINEDOWN, 0, 11}, {SB_LINEUP, 0, 10},   {SB_PAGEDOWN, 0, std::min(10 + nPage, nLimit)},
        {SB_PAGEUP, 0, std::max(std::min(10 + nPage, nLimit) - nPage, 0)},
        {SB_TOP, 0, 0},       {SB_LINEUP, 0, 0},    {SB_THUMBTRACK, 7, 7},
        {SB_BOTTOM, 0, -1},   {SB_LINEDOWN, 0, -1}, {SB_ENDSCROLL, 0, -1},
    };
    for (const CASE& c : cases)
    {
        m_control.SendMessage(WM_VSCROLL, MAKEWPARAM(c.nCode, c.nPos), 0);
        int nExpected = c.nExpected < 0 ? nLimit : c.nExpected;
        EXPECT_EQ(nExpected, View()->GetTopRow()) << c.nCode;
        EXPECT_EQ(nExpected, m_control.GetScrollPos(SB_VERT)) << c.nCode;
    }
}

// A switch of the look keeps the row scrolled to: a look that shows more rows (the classic one, here) moves the
// top row up, so that the day's last row stays at the bottom, and the next look gives the row back.
TEST_F(ControlInput, ALookSwitchKeepsTheRowScrolledTo)
{
    m_control.SetWindowPos(NULL, 0, 0, 1200, 760, SWP_NOZORDER | SWP_NOMOVE);
    m_control.SetPaintTheme(3);
    Refresh();
    View()->SetTopRow(View()->GetRowCount());
    Refresh();
    const int nOffice2007 = View()->GetTopRow();
    m_control.SetPaintTheme(2);
    Refresh();
    const int nClassic = View()->GetTopRow();
    ASSERT_LT(nClassic, nOffice2007) << "the classic look shows more rows";
    for (int nRound = 0; nRound < 2; nRound++)
    {
        m_control.SetPaintTheme(3);
        Refresh();
        EXPECT_EQ(nOffice2007, View()->GetTopRow()) << nRound;
        m_control.SetPaintTheme(2);
        Refresh();
        EXPECT_EQ(nClassic, View()->GetTopRow()) << nRound;
    }
    // A row scrolled to in one look is the one the next look starts from.
    m_control.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    m_control.SetPaintTheme(3);
    Refresh();
    EXPECT_EQ(nClassic - 1, View()->GetTopRow());
}

TEST_F(ControlInput, SidewaysLinesAreFivePixelsOutsideTheTimeline)
{
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    m_control.SwitchActiveView(qkvCalendarWorkWeekView);
    View()->SetMinColumnWidth(200);
    Refresh();
    m_control.AdjustScrollBars();
    int nLimit = m_control.GetScrollLimit(SB_HORZ);
    SCROLLINFO si = {};
    ASSERT_TRUE(View()->GetScrollBarInfoH(&si));
    ASSERT_GT(nLimit, (int)si.nPage);
    struct CASE
    {
        UINT nCode;
        int nExpected;   // -1: the limit
    } cases[] = {
        {SB_LINERIGHT, 5}, {SB_LINERIGHT, 10}, {SB_LINELEFT, 5}, {SB_LINELEFT, 0}, {SB_LINELEFT, 0},
        {SB_PAGERIGHT, (int)si.nPage}, {SB_RIGHT, -1}, {SB_LINERIGHT, -1}, {SB_LEFT, 0},
    };
    for (const CASE& c : cases)
    {
        m_control.SendMessage(WM_HSCROLL, MAKEWPARAM(c.nCode, 0), 0);
        EXPECT_EQ(c.nExpected < 0 ? nLimit : c.nExpected, View()->GetScrollPosH()) << c.nCode;
        EXPECT_EQ(c.nExpected < 0 ? nLimit : c.nExpected, m_control.GetScrollPos(SB_HORZ)) << c.nCode;
    }
}

// In timeline mode the wheel scrolls sideways (up and down with the middle button held), and a line moves
// the slider by the view's step of four, which moves the start by four steps of four pixels' worth of time.
TEST_F(ControlInput, InTimelineModeTheWheelAndTheLinesMoveTheStart)
{
    m_control.ToggleTimelineMode();
    CQKVCalendarTimeLineView* pTimeLine = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, m_control.GetActiveView());
    ASSERT_TRUE(pTimeLine);
    PostedScrolls();
    struct CASE
    {
        short zDelta;
        UINT nKeys;
        std::vector<std::string> arPosted;
    } cases[] = {
        {120, 0, {"V0", "H0"}},
        {-120, 0, {"V1", "H1"}},
        {120, MK_MBUTTON, {"V0", "V0"}},
        {60, 0, {"H1"}},   // less than a notch: no line, and the one sideways message goes right
    };
    for (const CASE& c : cases)
    {
        EXPECT_TRUE(Wheel(c.zDelta, c.nKeys));
        EXPECT_EQ(c.arPosted, PostedScrolls()) << c.zDelta << " " << c.nKeys;
    }

    COleDateTimeSpan spPixel = pTimeLine->GetTimeScale()->GetTimeScaleParams()->GetTimePerPixel();
    const int nPos = pTimeLine->GetHScrollPos();
    const COleDateTime dtStart = pTimeLine->GetStartViewDate();
    m_control.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    EXPECT_EQ(nPos + 4, pTimeLine->GetHScrollPos());
    EXPECT_EQ(nPos + 4, m_control.GetScrollPos(SB_HORZ));
    EXPECT_NEAR((double)spPixel * 16, (double)(pTimeLine->GetStartViewDate() - dtStart), 1e-9);
    m_control.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    EXPECT_EQ(nPos, pTimeLine->GetHScrollPos());
    EXPECT_NEAR(0.0, (double)(pTimeLine->GetStartViewDate() - dtStart), 1e-9);
    m_control.ToggleTimelineMode();
}

TEST_F(ControlInput, MenuKeyPutsTheMenuAtTheLastHitDay)
{
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_CONTEXT_MENU});
    CPoint ptCell = CellPoint(Group(0, 0), View()->GetTopRow() + 2);
    m_control.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptCell.x, ptCell.y));
    m_control.SendMessage(WM_CONTEXTMENU, (WPARAM)m_control.GetSafeHwnd(), MAKELPARAM(-1, -1));
    CRect rcDay = View()->GetViewDay(0)->GetDayRect();
    ASSERT_EQ(1u, recorder.WParams(QKV_NC_CALENDAR_CONTEXT_MENU).size());
    EXPECT_EQ(MAKEWPARAM(rcDay.left, rcDay.bottom), recorder.WParams(QKV_NC_CALENDAR_CONTEXT_MENU)[0]);

    // A mouse point comes in screen coordinates and goes out in the control's.
    CPoint pt(40, 50);
    m_control.ClientToScreen(&pt);
    m_control.SendMessage(WM_CONTEXTMENU, (WPARAM)m_control.GetSafeHwnd(), MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(MAKEWPARAM(40, 50), recorder.WParams(QKV_NC_CALENDAR_CONTEXT_MENU)[1]);

    // Not while a drag runs.
    m_control.SetMouseMode(CQKVCalendarControl::qkvCursorMoveDrag);
    m_control.SendMessage(WM_CONTEXTMENU, (WPARAM)m_control.GetSafeHwnd(), MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(2, recorder.Count(QKV_NC_CALENDAR_CONTEXT_MENU));
}

TEST_F(ControlInput, KeyAndButtonNotificationsComeInTheirOrder)
{
    CNotificationRecorder recorder(m_control.GetConnection(),
                                   {QKV_NC_CALENDAR_KEY_DOWN, QKV_NC_CALENDAR_SELECTION_CHANGED,
                                    QKV_NC_CALENDAR_LBUTTON_DOWN, QKV_NC_CALENDAR_LBUTTON_UP,
                                    QKV_NC_CALENDAR_RBUTTON_DOWN, QKV_NC_CALENDAR_RBUTTON_UP});
    // The key goes to the application before the view moves the selection.
    m_control.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_GE(recorder.m_arRecords.size(), 2u);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_KEY_DOWN, recorder.m_arRecords[0].dwCode);
    EXPECT_EQ((WPARAM)VK_DOWN, recorder.m_arRecords[0].wParam);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_SELECTION_CHANGED, recorder.m_arRecords[1].dwCode);

    recorder.m_arRecords.clear();
    CPoint pt = CellPoint(Group(0, 0), View()->GetTopRow() + 3);
    m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(m_control.GetSafeHwnd(), ::GetCapture()) << "the control holds the mouse while the button is down";
    m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(NULL, ::GetCapture());
    m_control.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    m_control.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    std::vector<DWORD> arCodes;
    for (const auto& r : recorder.m_arRecords)
        if (r.dwCode != QKV_NC_CALENDAR_SELECTION_CHANGED)
            arCodes.push_back(r.dwCode);
    EXPECT_EQ((std::vector<DWORD>{QKV_NC_CALENDAR_LBUTTON_DOWN, QKV_NC_CALENDAR_LBUTTON_UP,
                                  QKV_NC_CALENDAR_RBUTTON_DOWN, QKV_NC_CALENDAR_RBUTTON_UP}),
              arCodes);
    EXPECT_EQ(MAKEWPARAM(pt.x, pt.y), recorder.WParams(QKV_NC_CALENDAR_LBUTTON_DOWN)[0]);
}

TEST_F(ControlInput, AltClicksMarkDaysAPlainClickForgetsThem)
{
    m_control.SwitchActiveView(qkvCalendarWorkWeekView);
    Refresh();
    auto click = [this](int nDay) {
        CPoint pt = CellPoint(Group(nDay, 0), View()->GetTopRow() + 2);
        m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    };
    {
        CKeyStateScope alt({VK_MENU});
        click(1);
        click(3);
        click(1);
    }
    ASSERT_EQ(2, View()->GetSelectedDaysCount()) << "each day once";
    EXPECT_DT(View()->GetViewDayDate(1), View()->GetSelectedDay(0));
    EXPECT_DT(View()->GetViewDayDate(3), View()->GetSelectedDay(1));
    click(2);
    EXPECT_EQ(0, View()->GetSelectedDaysCount());
}

TEST_F(ControlInput, ExpandButtonShowsTheDayAndScrollButtonsGoToTheFirstAndLastEvent)
{
    // The expand button of a day of another view: the day view opens on it with its selection cleared; an
    // event selected on the expanded day stays selected, one selected on another day is not shown there.
    AddEvent(&m_control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("Chosen"));
    AddEvent(&m_control, DT(2024, 3, 7, 14), DT(2024, 3, 7, 15), _T("Kept"));
    const struct
    {
        COleDateTime dtEvent;
        int nSelected;
    } cases[] = {{DT(2024, 3, 5), 0}, {DT(2024, 3, 7), 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(DateTimeText(c.dtEvent));
        m_control.SwitchActiveView(qkvCalendarWorkWeekView);
        Refresh();
        View()->UnselectAllEvents();
        View()->SetSelection(DT(2024, 3, 5, 14), DT(2024, 3, 5, 14, 30), FALSE, 0);
        View()->SelectEvent(m_control.GetDataProvider()->RetrieveDayEvents(c.dtEvent)->GetAt(0), TRUE);
        m_control.SendMessage(QKV_WM_CALENDAR_USERACTION, 0x80000000, (LPARAM)(int)DT(2024, 3, 7).m_dt);
        EXPECT_EQ(qkvCalendarDayView, m_control.GetActiveView()->GetViewType());
        ASSERT_EQ(1, View()->GetViewDayCount());
        EXPECT_DT(DT(2024, 3, 7), View()->GetViewDayDate(0));
        // The expanded day gets the selection that a day view without one makes for itself.
        m_control.AdjustLayout();
        COleDateTime dtBegin, dtEnd, dtFreshBegin, dtFreshEnd;
        ASSERT_TRUE(View()->GetSelection(&dtBegin, &dtEnd));
        View()->ResetSelection();
        m_control.AdjustLayout();
        ASSERT_TRUE(View()->GetSelection(&dtFreshBegin, &dtFreshEnd));
        EXPECT_DT(dtFreshBegin, dtBegin);
        EXPECT_DT(dtFreshEnd, dtEnd);
        ASSERT_EQ(c.nSelected, View()->GetSelectedViewEvents()->GetCount());
        if (c.nSelected)
        {
            EXPECT_STREQ(_T("Kept"), View()->GetSelectedViewEvents()->GetAt(0)->GetEvent()->GetSubject());
        }
    }
    // A date that no day of the view shows does nothing.
    m_control.SendMessage(QKV_WM_CALENDAR_USERACTION, 0x80000000, (LPARAM)(int)DT(2024, 5, 1).m_dt);
    EXPECT_DT(DT(2024, 3, 7), View()->GetViewDayDate(0));

    // With 10:00 to about 16:00 in the rows, two events hidden above and two below: the upper arrow
    // brings the group's first event into view, the lower arrow its last (not the nearest ones).
    m_control.MoveWindow(0, 0, 600, 300);
    const struct
    {
        int nHour;
        LPCTSTR pszSubject;
    } events[] = {{6, _T("Early")}, {8, _T("Morning")}, {19, _T("Evening")}, {21, _T("Late")}};
    for (const auto& e : events)
        AddEvent(&m_control, DT(2024, 3, 7, e.nHour), DT(2024, 3, 7, e.nHour, 30), e.pszSubject);
    Refresh();
    View()->SetTopRow(20);
    m_control.AdjustLayout();
    ASSERT_LT(View()->GetLayout().m_nVisibleRowCount, 2 * (19 - 10));
    m_control.SendMessage(QKV_WM_CALENDAR_USERACTION, 0x40000000 | 0x20000, MAKELPARAM(0, 0));
    EXPECT_TRUE(FindEvent(0, 0, _T("Late"))->IsVisible());
    m_control.SendMessage(QKV_WM_CALENDAR_USERACTION, 0x40000000 | 0x10000, MAKELPARAM(0, 0));
    EXPECT_TRUE(FindEvent(0, 0, _T("Early"))->IsVisible());
    EXPECT_FALSE(FindEvent(0, 0, _T("Late"))->IsVisible());

    // An application that takes the action over keeps the rows where they are.
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_USER_ACTION});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM lParam) { *(int*)lParam = 1; };
    int nTop = View()->GetTopRow();
    m_control.SendMessage(QKV_WM_CALENDAR_USERACTION, 0x40000000 | 0x20000, MAKELPARAM(0, 0));
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_USER_ACTION));
    EXPECT_EQ(nTop, View()->GetTopRow());
}

// The selected days keep their span through the views: three all-day days of the week view are three
// days of the month view, then one row at the work-day start of the first day in the day view.
TEST_F(ControlInput, SwitchingViewsKeepsTheSpanOfTheSelectedDays)
{
    m_control.SetFirstDayOfWeek(2);
    m_control.SetWeekViewAsDays(FALSE);
    m_control.SwitchActiveView(qkvCalendarWeekView);
    ASSERT_EQ(qkvCalendarWeekView, m_control.GetActiveView()->GetViewType());
    // Monday to Wednesday: the view keeps the last day, and reads out Thursday 00:00 as the end.
    m_control.GetActiveView()->SetSelection(DT(2024, 3, 4), DT(2024, 3, 6), TRUE, 0);

    COleDateTime dtWorkStart;
    m_control.GetWorkDayStartTime(dtWorkStart);
    COleDateTime dtRowStart = CQKVCalendarUtils::UpdateTimePart(DT(2024, 3, 4), dtWorkStart);
    const struct
    {
        int nViewType;
        COleDateTime dtBegin, dtEnd;
        BOOL bAllDay;
    } steps[] = {
        {qkvCalendarMonthView, DT(2024, 3, 4), DT(2024, 3, 7), TRUE},
        {qkvCalendarDayView, dtRowStart, dtRowStart + View()->GetCellDuration(), FALSE},
    };
    for (const auto& step : steps)
    {
        m_control.SwitchActiveView(step.nViewType);
        CQKVCalendarView* pView = m_control.GetActiveView();
        ASSERT_EQ(step.nViewType, pView->GetViewType());
        COleDateTime dtBegin, dtEnd;
        BOOL bAllDay = !step.bAllDay;
        ASSERT_TRUE(pView->GetSelection(&dtBegin, &dtEnd, &bAllDay));
        EXPECT_DT(step.dtBegin, dtBegin) << step.nViewType;
        EXPECT_DT(step.dtEnd, dtEnd) << step.nViewType;
        EXPECT_EQ(step.bAllDay, bAllDay) << step.nViewType;
    }
}

TEST_F(ControlInput, DeletingAnOccurrenceAsksOccurrenceOrSeries)
{
    ASSERT_TRUE(AddDailySeries(m_control.GetDataProvider(), _T("Standup"), DT(2024, 3, 5), 3));
    Refresh();
    ASSERT_EQ(1, EventsOn(DT(2024, 3, 6)));
    struct CASE
    {
        int nRadio;   // 0: cancel
        int nLeftOnTuesday, nLeftOnWednesday;
    } cases[] = {
        {0, 1, 1},
        {QKV_IDC_OCCSER_OCCURRENCE, 1, 0},
        {QKV_IDC_OCCSER_SERIES, 0, 0},
    };
    for (const CASE& c : cases)
    {
        Refresh();
        CQKVCalendarViewEvent* pViewEvent = FindEvent(0, 0, _T("Standup"));
        if (!pViewEvent)
        {
            // After the occurrence went, Thursday's is the one left to delete as a series.
            View()->ShowDay(DT(2024, 3, 7));
            Refresh();
            pViewEvent = FindEvent(0, 0, _T("Standup"));
        }
        ASSERT_TRUE(pViewEvent);
        CDialogDriver driver;
        driver.Script({[&](CWnd* p) {
            if (!c.nRadio)
            {
                CDialogDriver::Click(p, IDCANCEL);
                return;
            }
            p->CheckRadioButton(QKV_IDC_OCCSER_OCCURRENCE, QKV_IDC_OCCSER_SERIES, c.nRadio);
            CDialogDriver::Click(p, IDOK);
        }});
        EXPECT_TRUE(m_control.DeleteEvent(pViewEvent)) << c.nRadio;
        EXPECT_EQ(1, driver.Created());
        EXPECT_EQ(c.nLeftOnTuesday, EventsOn(DT(2024, 3, 5))) << c.nRadio;
        EXPECT_EQ(c.nLeftOnWednesday, EventsOn(DT(2024, 3, 6))) << c.nRadio;
    }
    EXPECT_EQ(0, EventsOn(DT(2024, 3, 7))) << "the series took its last occurrence along";
}

TEST_F(ControlInput, DeleteKeyDeletesTheSelectedEventsAndVanishedOnesQuietly)
{
    AddEvent(&m_control, DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("A"));
    AddEvent(&m_control, DT(2024, 3, 6, 13), DT(2024, 3, 6, 14), _T("B"));
    Refresh();
    View()->SetTopRow(16);
    m_control.AdjustLayout();
    CQKVCalendarDayViewEvent* pA = FindEvent(0, 0, _T("A"));
    ASSERT_TRUE(pA);
    CPoint pt = pA->GetTextRect().CenterPoint();
    m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    ASSERT_TRUE(View()->HasSelectedViewEvent());

    CDialogDriver driver;
    // Without a selection end the key does nothing, though an event is selected.
    View()->ResetSelection();
    m_control.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(2, EventsOn(DT(2024, 3, 6)));
    View()->SetSelection(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), FALSE, 0);
    ASSERT_TRUE(View()->HasSelectedViewEvent());
    m_control.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(1, EventsOn(DT(2024, 3, 6)));
    EXPECT_FALSE(FindEvent(0, 0, _T("A")));

    // Removed by someone else while shown: nothing to delete, no question, success.
    CQKVSmartPtrInternalT<CQKVCalendarViewEvent> ptrB(FindEvent(0, 0, _T("B")), TRUE);
    ASSERT_TRUE(ptrB);
    ASSERT_TRUE(m_control.GetDataProvider()->DeleteEvent(ptrB->GetEvent()));
    EXPECT_TRUE(m_control.DeleteEvent(ptrB));
    EXPECT_EQ(0, driver.Created());

    // The application may take the deletion over: nothing is deleted, the answer is TRUE.
    AddEvent(&m_control, DT(2024, 3, 6, 15), DT(2024, 3, 6, 16), _T("C"));
    Refresh();
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM lParam) { *(BOOL*)lParam = TRUE; };
    EXPECT_TRUE(m_control.DeleteEvent(FindEvent(0, 0, _T("C"))));
    EXPECT_EQ(1, EventsOn(DT(2024, 3, 6)));
    EXPECT_FALSE(m_control.DeleteEvent(NULL));
}

// The work-day start asked for while the view shows so many rows that the day's last row pulls the top row up
// is the row the view opens at once the rows fit again: the hour shown first does not depend on the size the
// view had when it was asked.
TEST_F(ControlInput, WorkDayStartAskedOnATallViewComesBackWhenItFits)
{
    const int nStart = View()->GetCellNumber(m_control.GetCalendarOptions()->m_dtWorkDayStartTime, FALSE);
    // The view starts at the day's first row, as a new one does.
    View()->SetTopRow(0);
    Refresh();
    m_control.SetWindowPos(NULL, 0, 0, 600, 1400, SWP_NOZORDER | SWP_NOMOVE);
    Refresh();
    ASSERT_GT(nStart + View()->GetVisibleRowCount(), View()->GetRowCount()) << "the tall view pulls the row up";
    View()->ScrollToWorkDayStart();
    Refresh();
    EXPECT_EQ(View()->GetRowCount() - View()->GetVisibleRowCount(), View()->GetTopRow());

    m_control.SetWindowPos(NULL, 0, 0, 600, 500, SWP_NOZORDER | SWP_NOMOVE);
    Refresh();
    ASSERT_LE(nStart + View()->GetVisibleRowCount(), View()->GetRowCount());
    EXPECT_EQ(nStart, View()->GetTopRow());
}

// The work-day start asked for stays the top row when the rows change their length before the view is shown
// (a calendar put in place by New or Open asks for it before it takes the program's scale); a row scrolled to
// stays the row it is.
TEST_F(ControlInput, WorkDayStartStaysTheTopRowWhenTheRowsChangeTheirLength)
{
    CQKVCalendarDayView* pView = View();
    const COleDateTime dtStart = m_control.GetCalendarOptions()->m_dtWorkDayStartTime;
    pView->ScrollToWorkDayStart();
    Refresh();
    ASSERT_EQ(pView->GetCellNumber(dtStart, FALSE), pView->GetTopRow());
    pView->SetScaleInterval(COleDateTimeSpan(0, 0, 15, 0));
    Refresh();
    ASSERT_LE(pView->GetCellNumber(dtStart, FALSE) + pView->GetVisibleRowCount(), pView->GetRowCount());
    EXPECT_EQ(pView->GetCellNumber(dtStart, FALSE), pView->GetTopRow()) << "quarter hours";

    pView->ScrollV(10, 10);
    Refresh();
    pView->SetScaleInterval(COleDateTimeSpan(0, 0, 10, 0));
    Refresh();
    EXPECT_EQ(10, pView->GetTopRow()) << "a row scrolled to";
}
