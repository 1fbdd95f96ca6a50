// The calendar controller with a real calendar control and a real picker: picked days choose the
// calendar's view and days, the calendar's days come back as the picker's selection, the first day of
// the week follows the calendar, and busy days turn bold through the day cache its windowless timer
// fills.
#include "datepicker_test_support.h"

#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "datepicker/QKVCalendarController.h"

using namespace datepicker_test;
using calendar_test::AddEvent;
using calendar_test::CHostWindow;

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarController> CControllerPtr;

// Counts the redraws that the cache asks of the picker, and every marking of its picture as stale.
class CCountingPicker : public CQKVDatePickerControl
{
public:
    void RedrawControl() override
    {
        m_nRedraws++;
        CQKVDatePickerControl::RedrawControl();
    }
    void InvalidateControl(BOOL bUpdateNow = FALSE) override
    {
        m_nInvalidations++;
        CQKVDatePickerControl::InvalidateControl(bUpdateNow);
    }
    int m_nRedraws = 0;
    int m_nInvalidations = 0;
};

class Controller : public ::testing::Test
{
protected:
    // Wednesday 6 March 2024; the calendar starts its weeks on Monday.
    Controller() : m_clock(2024, 3, 6, 10, 0), m_locale(LCID_EN_US), m_host(900, 600, FALSE)
    {
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &m_host, 1);
        m_control.SetFirstDayOfWeek(2);
        m_picker.Create(WS_CHILD | WS_VISIBLE, CRect(CPoint(610, 0), RoomFor(m_picker, 2, 1)), &m_host, 2);
        // Quick ticks: the picker's whole visible range is queued when the view type changes.
        m_ptrController->SetTickPeriod(10);
        m_ptrController->SetCalendar(&m_control);
        m_ptrController->SetDatePicker(&m_picker);
    }
    ~Controller() { AfxSetTickCountOverride(NULL); }

    // Picks the days as a user would (the picker reports its selection change).
    void Pick(std::initializer_list<COleDateTime> days)
    {
        auto it = days.begin();
        m_picker.SetSelRange(*it, *it);
        for (++it; it != days.end(); ++it)
            m_picker.Select(*it);
        m_picker.SendNotification(QKV_NC_DATEPICKER_SELECTION_CHANGED);
    }
    void PickRange(COleDateTime dtFirst, COleDateTime dtLast)
    {
        m_picker.SetSelRange(dtFirst, dtLast);
        m_picker.SendNotification(QKV_NC_DATEPICKER_SELECTION_CHANGED);
    }
    std::vector<COleDateTime> ViewDays()
    {
        std::vector<COleDateTime> days;
        CQKVCalendarView* pView = m_control.GetActiveView();
        for (int i = 0; pView && i < pView->GetViewDayCount(); i++)
            days.push_back(CQKVCalendarUtils::ResetTime(pView->GetViewDayDate(i)));
        return days;
    }
    std::vector<COleDateTime> PickerDays()
    {
        std::vector<COleDateTime> days;
        COleDateTime dtFirst, dtLast;
        if (!m_picker.GetSelRange(dtFirst, dtLast))
            return days;
        for (COleDateTime dt = dtFirst; dt <= dtLast; dt += COleDateTimeSpan(1, 0, 0, 0))
        {
            if (m_picker.IsSelected(dt))
                days.push_back(dt);
        }
        return days;
    }
    // The font the picker draws the day with: NULL is its normal font.
    CFont* DayFont(COleDateTime dtDay)
    {
        QKV_DAYITEM_METRICS metrics;
        m_picker.GetDayMetrics(dtDay, &metrics);
        return metrics.GetFont();
    }
    CFont* Bold() { return m_picker.GetPaintManager()->GetDayTextFontBold(); }
    void SetTicks(ULONGLONG ullTicks) { AfxSetTickCountOverride(&ullTicks); }

    CClockScope m_clock;
    CLocaleScope m_locale;
    CHostWindow m_host;
    CQKVCalendarControl m_control;
    CCountingPicker m_picker;
    CControllerPtr m_ptrController{new CQKVCalendarController(), FALSE};
};

std::vector<COleDateTime> Days(COleDateTime dtFirst, int nCount)
{
    std::vector<COleDateTime> days;
    for (int i = 0; i < nCount; i++)
        days.push_back(dtFirst + COleDateTimeSpan(i, 0, 0, 0));
    return days;
}

// Delivers this thread's messages (the cache's timer among them) until the condition holds.
template <class TCondition>
bool PumpUntil(TCondition condition, DWORD dwTimeout = 30000)
{
    DWORD dwStart = ::GetTickCount();
    while (!condition())
    {
        if (::GetTickCount() - dwStart > dwTimeout)
            return false;
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        ::Sleep(10);
    }
    return true;
}
} // namespace

TEST_F(Controller, TakesBothObjectsAndMakesThePickerFollowTheCalendar)
{
    EXPECT_EQ(&m_control, m_ptrController->GetCalendar());
    EXPECT_EQ(&m_picker, m_ptrController->GetDatePicker());
    EXPECT_EQ(448, m_picker.GetMaxSelCount()) << "64 weeks";
    EXPECT_EQ(2, m_picker.GetFirstDayOfWeek());
    EXPECT_EQ(m_control.GetPaintTheme(), m_picker.GetPaintTheme());
    // The calendar opened on today's day view: that day is selected in the picker.
    EXPECT_EQ(ViewDays(), PickerDays());
    ASSERT_EQ(1u, PickerDays().size());
    EXPECT_EQ(DT(2024, 3, 6), PickerDays()[0]);

    m_control.SetPaintTheme(2);
    EXPECT_EQ(2, m_picker.GetPaintTheme()) << "10666 is followed";

    // Releasing the objects leaves the controller inert.
    m_ptrController->SetDatePicker(NULL);
    m_ptrController->SetCalendar(NULL);
    m_control.SwitchActiveView(qkvCalendarMonthView);
    EXPECT_EQ(1u, PickerDays().size());
}

TEST_F(Controller, PickedDaysChooseTheViewAndItsDays)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<COleDateTime> picked;
        int nViewType;
        std::vector<COleDateTime> shown;   // the view's days
    };
    const Case cases[] = {
        {"7 days from the first day of the week: the week view", Days(DT(2024, 3, 11), 7), qkvCalendarWeekView,
         Days(DT(2024, 3, 11), 7)},
        {"7 days from a Wednesday: seven day columns", Days(DT(2024, 3, 13), 7), qkvCalendarDayView,
         Days(DT(2024, 3, 13), 7)},
        {"8 days from a Wednesday: eight day columns", Days(DT(2024, 3, 13), 8), qkvCalendarDayView,
         Days(DT(2024, 3, 13), 8)},
        {"8 days from a Monday: two weeks", Days(DT(2024, 3, 4), 8), qkvCalendarMonthView, Days(DT(2024, 3, 4), 14)},
        {"20 days from a Wednesday: four weeks", Days(DT(2024, 3, 6), 20), qkvCalendarMonthView,
         Days(DT(2024, 3, 4), 28)},
        {"20 days from a Monday: three weeks", Days(DT(2024, 3, 4), 20), qkvCalendarMonthView,
         Days(DT(2024, 3, 4), 21)},
        {"scattered days: exactly those columns", {DT(2024, 3, 5), DT(2024, 3, 7), DT(2024, 3, 12)},
         qkvCalendarDayView, {DT(2024, 3, 5), DT(2024, 3, 7), DT(2024, 3, 12)}},
        {"one day", {DT(2024, 4, 2)}, qkvCalendarDayView, {DT(2024, 4, 2)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        m_control.SwitchActiveView(qkvCalendarWeekView);
        m_picker.SetSelRange(c.picked.front(), c.picked.front());
        for (size_t i = 1; i < c.picked.size(); i++)
            m_picker.Select(c.picked[i]);
        m_picker.SendNotification(QKV_NC_DATEPICKER_SELECTION_CHANGED);
        ASSERT_TRUE(m_control.GetActiveView());
        EXPECT_EQ(c.nViewType, m_control.GetActiveView()->GetViewType());
        EXPECT_EQ(c.shown, ViewDays());
        // The picker shows what the calendar shows.
        EXPECT_EQ(ViewDays(), PickerDays());
    }
}

// The application hears of the new days once, when the view already shows them (a caption bar that
// reads the view then shows the picked range).
TEST_F(Controller, DaysPickedInTheMonthOrWeekViewAnnounceOneViewChange)
{
    static std::vector<std::vector<COleDateTime>> s_arAnnounced;
    static decltype(this) s_pThis = NULL;
    s_pThis = this;
    const struct
    {
        int nViewType;
        COleDateTime dtFirst;
        int nDays;
        std::vector<COleDateTime> shown;
    } cases[] = {
        {qkvCalendarMonthView, DT(2024, 3, 11), 10, Days(DT(2024, 3, 11), 14)},
        {qkvCalendarWeekView, DT(2024, 3, 18), 7, Days(DT(2024, 3, 18), 7)},
    };
    for (const auto& c : cases)
    {
        m_control.SwitchActiveView(c.nViewType);
        s_arAnnounced.clear();
        calendar_test::CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_VIEW_CHANGED});
        recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM) { s_arAnnounced.push_back(s_pThis->ViewDays()); };
        PickRange(c.dtFirst, c.dtFirst + COleDateTimeSpan(c.nDays - 1, 0, 0, 0));
        EXPECT_EQ(c.nViewType, m_control.GetActiveView()->GetViewType());
        EXPECT_EQ(std::vector<std::vector<COleDateTime>>{c.shown}, s_arAnnounced) << c.nViewType;
    }
}

TEST_F(Controller, ADayPickedInTheDayViewKeepsTheSelectedTimesAndAWorkWeekStaysOne)
{
    m_control.SwitchActiveView(qkvCalendarDayView);
    CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, m_control.GetActiveView());
    ASSERT_TRUE(pDayView);
    pDayView->SetSelection(DT(2024, 3, 6, 14, 0), DT(2024, 3, 6, 15, 30), FALSE);
    Pick({DT(2024, 3, 20)});
    COleDateTime dtBegin, dtEnd;
    ASSERT_TRUE(pDayView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_EQ(DT(2024, 3, 20, 14, 0), dtBegin);
    EXPECT_EQ(DT(2024, 3, 20, 15, 30), dtEnd);

    // No usable selection: the work-day start for one row.
    pDayView->ResetSelection();
    Pick({DT(2024, 3, 21)});
    ASSERT_TRUE(pDayView->GetSelection(&dtBegin, &dtEnd));
    COleDateTime dtWorkStart;
    m_control.GetWorkDayStartTime(dtWorkStart);
    EXPECT_EQ(CQKVCalendarUtils::UpdateTimePart(DT(2024, 3, 21), dtWorkStart), dtBegin);
    EXPECT_EQ(dtBegin + pDayView->GetCellDuration(), dtEnd);

    // One day picked in the work week: the work week around it.
    m_control.SwitchActiveView(qkvCalendarWorkWeekView);
    Pick({DT(2024, 3, 27)});
    EXPECT_EQ(qkvCalendarWorkWeekView, m_control.GetActiveView()->GetViewType());
    EXPECT_EQ(Days(DT(2024, 3, 25), 5), ViewDays());
}

TEST_F(Controller, OnTheTimelinePickedDaysSetTheStartAndTheScale)
{
    m_control.ToggleTimelineMode();
    CQKVCalendarTimeLineView* pTimeLine = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, m_control.GetActiveView());
    ASSERT_TRUE(pTimeLine);
    const struct
    {
        int nDays, nScaleID;
    } cases[] = {{1, 1}, {3, 2} /* the work-week request gives the week scale */, {7, 2}, {12, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nDays);
        PickRange(DT(2024, 3, 12), DT(2024, 3, 12) + COleDateTimeSpan(c.nDays - 1, 0, 0, 0));
        EXPECT_EQ(qkvCalendarTimeLineView, m_control.GetActiveView()->GetViewType());
        EXPECT_EQ(DT(2024, 3, 12), pTimeLine->GetStartViewDate());
        EXPECT_EQ(c.nScaleID, m_control.GetTimelineScale());
    }
    // The calendar's side: the timeline's start day is selected in the picker.
    pTimeLine->SetStartViewDate(DT(2024, 5, 2, 9, 0));
    m_ptrController->OnCalendarViewChanged(QKV_NC_CALENDAR_VIEW_CHANGED, 0, 0);
    EXPECT_EQ(std::vector<COleDateTime>{DT(2024, 5, 2)}, PickerDays());
}

TEST_F(Controller, TheCalendarsViewScrollsThePickerUnlessThePickerCausedIt)
{
    m_control.SwitchActiveView(qkvCalendarMonthView);
    EXPECT_EQ(ViewDays(), PickerDays());
    EXPECT_GE(ViewDays().size(), 35u);

    // A view change far away scrolls the picker to it...
    CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, m_control.GetDayView());
    m_control.SwitchActiveView(qkvCalendarDayView);
    pDayView->ShowDay(DT(2024, 9, 10));
    m_ptrController->OnCalendarViewChanged(QKV_NC_CALENDAR_VIEW_CHANGED, 0, 0);
    COleDateTime dtFirst, dtLast;
    ASSERT_TRUE(m_picker.GetVisibleRange(dtFirst, dtLast));
    EXPECT_TRUE(dtFirst <= DT(2024, 9, 10) && DT(2024, 9, 10) <= dtLast);
    // ...one the picker asked for does not.
    m_control.EnableSendNotifications(FALSE);
    pDayView->ShowDay(DT(2025, 2, 3));
    m_control.EnableSendNotifications(TRUE);
    m_ptrController->OnCalendarViewChanged(QKV_NC_CALENDAR_VIEW_CHANGED, 0,
                                           CQKVCalendarController::QKV_CALENDAR_CONTROLLER_SELF_CHANGE);
    COleDateTime dtFirst2, dtLast2;
    ASSERT_TRUE(m_picker.GetVisibleRange(dtFirst2, dtLast2));
    EXPECT_EQ(dtFirst, dtFirst2);
    EXPECT_EQ(std::vector<COleDateTime>{DT(2025, 2, 3)}, PickerDays());
}

TEST_F(Controller, TheFirstDayOfTheWeekFollowsTheCalendarKeepingTheWeekSelected)
{
    m_control.SetWeekViewAsDays(FALSE);
    PickRange(DT(2024, 3, 11), DT(2024, 3, 17));
    ASSERT_EQ(qkvCalendarWeekView, m_control.GetActiveView()->GetViewType());
    m_control.SetFirstDayOfWeek(1);   // Sunday
    EXPECT_EQ(1, m_picker.GetFirstDayOfWeek());
    COleDateTime dtFirst, dtLast;
    ASSERT_TRUE(m_picker.GetSelRange(dtFirst, dtLast));
    EXPECT_EQ(DT(2024, 3, 10), dtFirst) << "the selection moved by the difference";
    EXPECT_EQ(DT(2024, 3, 16), dtLast);
    // A change of one view's options (not all) leaves the picker alone.
    m_control.GetCalendarOptions()->m_nFirstDayOfTheWeek = 4;
    m_control.OnOptionsChanged(qkvCalendarDayView);
    EXPECT_EQ(1, m_picker.GetFirstDayOfWeek());
}

TEST_F(Controller, BusyDaysTurnBoldWithinAFewTicksOfTheWindowlessTimer)
{
    AddEvent(&m_control, DT(2024, 3, 7, 9, 0), DT(2024, 3, 7, 10, 0), _T("Thursday"));
    AddEvent(&m_control, DT(2024, 3, 14, 9, 0), DT(2024, 3, 16, 10, 0), _T("Three days"));
    CQKVCalendarController::CQKVDayInfoCache* pCache = m_ptrController->GetDayInfoCache();

    // At first every day is drawn plain and queued.
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 7)));
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 15)));
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 20)));
    EXPECT_TRUE(pCache->IsQueued(DT(2024, 3, 15)));
    EXPECT_NE(0u, pCache->GetTimerID()) << "a timer fills the cache";
    ASSERT_TRUE(m_ptrController->GetSearchResources());

    ASSERT_TRUE(PumpUntil([&] { return pCache->GetQueuedCount() == 0; }));
    EXPECT_EQ(0u, pCache->GetTimerID()) << "the timer stops with the queue empty";
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 7)));
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 15)));
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 20)));

    // An event added on a known free day: bold at once, and asked about again all the same.
    AddEvent(&m_control, DT(2024, 3, 20, 9, 0), DT(2024, 3, 20, 10, 0), _T("New"));
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 20)));
    EXPECT_TRUE(pCache->IsQueued(DT(2024, 3, 20)));
    EXPECT_FALSE(pCache->IsQueued(DT(2024, 3, 7)));
    ASSERT_TRUE(PumpUntil([&] { return pCache->GetQueuedCount() == 0; }));
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 20)));

    // An event deleted from a day that keeps another: asked about again, the day stays bold meanwhile.
    CQKVCalendarEventPtr ptrSecond = AddEvent(&m_control, DT(2024, 3, 7, 11, 0), DT(2024, 3, 7, 12, 0), _T("Second"));
    ASSERT_TRUE(PumpUntil([&] { return pCache->GetQueuedCount() == 0; }));
    ASSERT_TRUE(m_control.GetDataProvider()->DeleteEvent(ptrSecond));
    EXPECT_TRUE(pCache->IsQueued(DT(2024, 3, 7)));
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 7)));
    ASSERT_TRUE(PumpUntil([&] { return pCache->GetQueuedCount() == 0; }));
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 7)));

    // Without the cache the answer is immediate; without bold days there is none.
    m_ptrController->SetUseDayInfoCache(FALSE);
    EXPECT_EQ(0, pCache->GetKnownCount());
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 14)));
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 13)));
    m_ptrController->SetBoldDaysWithEvents(FALSE);
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 14)));
    EXPECT_FALSE(m_ptrController->GetSearchResources());
}

// The picker shows 26 February to 12 May 2024; every shown day is known free before each addition.
TEST_F(Controller, AnAddedSeriesTurnsEveryShownOccurrenceBoldAtOnceTheLastOneIncluded)
{
    CQKVCalendarController::CQKVDayInfoCache* pCache = m_ptrController->GetDayInfoCache();
    COleDateTime dtFirst, dtLast;
    ASSERT_TRUE(m_picker.GetVisibleRange(dtFirst, dtLast));
    ASSERT_EQ(DT(2024, 5, 12), dtLast);
    auto Settle = [&] {
        for (COleDateTime dt = dtFirst; dt <= dtLast; dt += COleDateTimeSpan(1, 0, 0, 0))
            DayFont(dt);
        return PumpUntil([&] { return pCache->GetQueuedCount() == 0; });
    };
    const struct
    {
        COleDateTime dtFirstDay;
        int nHour, nMinutes, nCount;
        int nBusyDays;   // from the first day on; the day after them stays plain
    } cases[] = {
        {DT(2024, 3, 18), 10, 30, 5, 5},
        {DT(2024, 4, 1), 23, 120, 3, 4},        // each occurrence runs past midnight into the next day
        {DT(2024, 4, 8), 0, 24 * 60, 3, 3},     // whole days: each ends at the next midnight
        {DT(2024, 5, 10), 10, 30, 5, 3},        // runs on past the last shown day
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dtFirstDay.Format(_T("%Y-%m-%d")));
        ASSERT_TRUE(Settle());
        CQKVCalendarEventPtr ptrMaster = m_control.GetDataProvider()->CreateNewEvent();
        ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, c.dtFirstDay, c.nHour, c.nMinutes, c.nCount));
        ASSERT_TRUE(m_control.GetDataProvider()->AddEvent(ptrMaster));
        // No timer has run: the answers are there at the next repaint.
        for (int i = 0; i <= c.nBusyDays; i++)
        {
            COleDateTime dtDay = c.dtFirstDay + COleDateTimeSpan(i, 0, 0, 0);
            if (dtDay <= dtLast)
            {
                EXPECT_EQ(i < c.nBusyDays ? Bold() : NULL, DayFont(dtDay)) << dtDay.Format(_T("%Y-%m-%d"));
            }
        }
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Bold(), DayFont(c.dtFirstDay + COleDateTimeSpan(c.nBusyDays - 1, 0, 0, 0))) << "the queue agrees";
    }

    // A plain event that ends at midnight lies on its own day only.
    AddEvent(&m_control, DT(2024, 4, 24, 22, 0), DT(2024, 4, 25), _T("Late"));
    EXPECT_EQ(Bold(), DayFont(DT(2024, 4, 24)));
    EXPECT_EQ(NULL, DayFont(DT(2024, 4, 25)));
}

TEST_F(Controller, AMovedEventMovesTheBoldDayAndAnotherProviderEmptiesTheCache)
{
    CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 7, 9, 0), DT(2024, 3, 7, 10, 0), _T("Moving"));
    CQKVCalendarController::CQKVDayInfoCache* pCache = m_ptrController->GetDayInfoCache();
    auto Settled = [&] {
        DayFont(DT(2024, 3, 7));
        DayFont(DT(2024, 3, 12));
        return PumpUntil([&] { return pCache->GetQueuedCount() == 0; });
    };
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 7)));
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 12)));

    CQKVCalendarEventPtr ptrMoved = ptrEvent->CloneEvent();
    ptrMoved->MoveEvent(DT(2024, 3, 12, 9, 0));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrMoved));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 7))) << "the old day turned plain";
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 12))) << "the new day turned bold";

    // Another provider: the picker draws its days again (its picture still shows the old provider's bold
    // days), and then nothing known about the old one stays.
    ASSERT_GT(pCache->GetKnownCount(), 0);
    const int nInvalidations = m_picker.m_nInvalidations;
    m_control.SetDataProviderByType(qkvCalendarDataProviderMemory);
    EXPECT_GT(m_picker.m_nInvalidations, nInvalidations);
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 12)));
    CQKVCalendarResources* pSearched = m_ptrController->GetSearchResources();
    ASSERT_TRUE(pSearched && pSearched->GetCount() == 1);
    EXPECT_EQ(m_control.GetDataProvider(), pSearched->GetAt(0)->GetDataProvider()) << "the old provider is searched";
    EXPECT_LE(pCache->GetKnownCount(), 1);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 12))) << "the new provider has no events";
}

// A provider change taken back before the picker asks again (a store that did not open, the calendar shown
// before put back in its place) leaves the picker as it was: its days with events stay bold and known, without
// a refill. Other schedules of the same provider are another calendar.
TEST_F(Controller, AProviderChangeTakenBackBeforeThePickerAsksKeepsItsBoldDays)
{
    AddEvent(&m_control, DT(2024, 3, 7, 9, 0), DT(2024, 3, 7, 10, 0), _T("Thursday"));
    CQKVCalendarController::CQKVDayInfoCache* pCache = m_ptrController->GetDayInfoCache();
    DayFont(DT(2024, 3, 7));
    DayFont(DT(2024, 3, 8));
    ASSERT_TRUE(PumpUntil([&] { return pCache->GetQueuedCount() == 0; }));
    ASSERT_EQ(Bold(), DayFont(DT(2024, 3, 7)));
    CQKVCalendarResources shown;
    shown.Append(m_control.GetResources());

    m_control.SetDataProviderByType(qkvCalendarDataProviderMemory);
    m_control.SetResources(&shown);
    EXPECT_EQ(Bold(), DayFont(DT(2024, 3, 7))) << "the day turned plain";
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 8)));
    EXPECT_EQ(0, pCache->GetQueuedCount()) << "asked about again";

    // The same provider showing another schedule: asked about again.
    shown.GetAt(0)->GetScheduleIDs()->Add(7);
    m_control.SetResources(&shown);
    EXPECT_EQ(NULL, DayFont(DT(2024, 3, 7)));
    EXPECT_TRUE(pCache->IsQueued(DT(2024, 3, 7)));
}

TEST_F(Controller, TheCacheAsksThreeDaysPerTickNewestFirstAndRedrawsAtMostTwiceASecond)
{
    CQKVCalendarController::CQKVDayInfoCache* pCache = m_ptrController->GetDayInfoCache();
    DayFont(DT(2024, 3, 1));   // makes the search resources
    pCache->Clear();
    pCache->RequestToRefreshDays(DT(2024, 3, 1), DT(2024, 3, 10), pCache->GetDataVersion());
    pCache->UpdateDayInfo(DT(2024, 3, 20), DT(2024, 3, 24));
    EXPECT_EQ(15, pCache->GetQueuedCount());

    m_picker.m_nRedraws = 0;
    SetTicks(100000);
    pCache->OnTimer();
    EXPECT_EQ(12, pCache->GetQueuedCount());
    for (int nDay : {20, 21, 22})
        EXPECT_FALSE(pCache->IsQueued(DT(2024, 3, nDay))) << nDay;
    EXPECT_TRUE(pCache->IsQueued(DT(2024, 3, 23)));
    EXPECT_EQ(1, m_picker.m_nRedraws);
    SetTicks(100300);
    pCache->OnTimer();
    EXPECT_FALSE(pCache->IsQueued(DT(2024, 3, 24)));
    EXPECT_FALSE(pCache->IsQueued(DT(2024, 3, 1))) << "then the older requests, smallest day first";
    EXPECT_TRUE(pCache->IsQueued(DT(2024, 3, 2)));
    EXPECT_EQ(1, m_picker.m_nRedraws) << "300 ms after the last redraw";
    SetTicks(100600);
    pCache->OnTimer();
    EXPECT_EQ(2, m_picker.m_nRedraws);
    m_ptrController->SetDaysPerTick(10);
    SetTicks(100700);
    pCache->OnTimer();
    EXPECT_EQ(0, pCache->GetQueuedCount());
    EXPECT_EQ(3, m_picker.m_nRedraws) << "the last tick redraws";
}

TEST_F(Controller, WithoutResourcesTheTimerStopsAfterFiveIdleSecondsAndOldEntriesGo)
{
    CQKVCalendarController::CQKVDayInfoCache* pCache = m_ptrController->GetDayInfoCache();
    ASSERT_FALSE(m_ptrController->GetSearchResources());
    pCache->Clear();
    pCache->RequestToRefreshDays(DT(2024, 3, 1), DT(2024, 3, 2), 1);
    ASSERT_NE(0u, pCache->GetTimerID());
    SetTicks(50000);
    pCache->OnTimer();
    SetTicks(54000);
    pCache->OnTimer();
    EXPECT_NE(0u, pCache->GetTimerID());
    SetTicks(55000);
    pCache->OnTimer();
    EXPECT_EQ(0u, pCache->GetTimerID());

    // Entries untouched for more than an hour are dropped, at most every five minutes.
    DayFont(DT(2024, 3, 1));
    DayFont(DT(2024, 3, 2));
    SetTicks(400000);
    pCache->OnTimer();   // 3 days per tick: both known, the timer stopped
    ASSERT_EQ(2, pCache->GetKnownCount());
    {
        CClockScope later(2024, 3, 6, 11, 30);
        DayFont(DT(2024, 3, 2));   // touched at 11:30
    }
    CClockScope evenLater(2024, 3, 6, 12, 0);
    SetTicks(500000);
    pCache->RemoveOld();
    EXPECT_EQ(2, pCache->GetKnownCount()) << "less than five minutes after the last clean-up";
    SetTicks(800000);
    pCache->RemoveOld();
    EXPECT_EQ(1, pCache->GetKnownCount());
    DayFont(DT(2024, 3, 1));
    DayFont(DT(2024, 3, 2));
    EXPECT_TRUE(pCache->IsQueued(DT(2024, 3, 1))) << "the day touched at 10:00 went";
    EXPECT_FALSE(pCache->IsQueued(DT(2024, 3, 2)));
}
