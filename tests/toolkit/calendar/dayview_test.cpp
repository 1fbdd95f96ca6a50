// The day view: the days it shows and the view kind they make, rows and cells of the time scale, the
// layout record, horizontal scrolling, the selection read-out and its clamping to the shown days, the
// control's switches into the view, and the minute timer.
#include "dayview_support.h"

#include <set>

using namespace calendar_test;

namespace
{
std::vector<COleDateTime> ShownDays(CQKVCalendarDayView* pView)
{
    std::vector<COleDateTime> ar;
    for (int i = 0; i < pView->GetViewDayCount(); i++)
        ar.push_back(pView->GetViewDayDate(i));
    return ar;
}
} // namespace

TEST_F(DayViewModel, StartsWithTodayAndTheScaleOfADay)
{
    ASSERT_EQ(1, m_ptrView->GetViewDayCount());
    EXPECT_DT(DT(2024, 3, 6), m_ptrView->GetViewDayDate(0));
    EXPECT_DT(DT(2024, 3, 6), m_ptrView->GetViewDayDate(5)) << "a missing day answers today";
    EXPECT_STREQ(_T("CQKVCalendarDayView"), CString(m_ptrView->GetRuntimeClass()->m_lpszClassName));
    EXPECT_EQ(COleDateTimeSpan(0, 0, 30, 0), m_ptrView->GetTimeScaleInterval());
    EXPECT_EQ(m_ptrView->GetTimeScale(0), m_ptrView->GetTimeScale(1));
    EXPECT_NE(m_ptrView->GetTimeScale(1), m_ptrView->GetTimeScale(2));
    EXPECT_TRUE(m_ptrView->GetTimeScale(1)->IsCurrentTimeMarkerAllowed());
    EXPECT_FALSE(m_ptrView->GetTimeScale(2)->IsCurrentTimeMarkerAllowed());
    EXPECT_EQ(-1, m_ptrView->GetMinColumnWidth());
}

TEST_F(DayViewModel, ShownDaysMakeTheViewKind)
{
    const COleDateTime dtMonday = DT(2024, 3, 4), dtSunday = DT(2024, 3, 3);
    m_ptrView->ShowWorkingDays(DT(2024, 3, 7, 15));
    EXPECT_EQ((std::vector<COleDateTime>{DT(2024, 3, 4), DT(2024, 3, 5), DT(2024, 3, 6), DT(2024, 3, 7), DT(2024, 3, 8)}),
              ShownDays(m_ptrView));
    EXPECT_EQ(qkvCalendarWorkWeekView, m_ptrView->GetViewType());

    struct
    {
        COleDateTime dtBegin;
        int nDays;
        int nMask;
        int nFirstDay;
        int nType;
    } cases[] = {
        {dtMonday, 7, 62, 2, qkvCalendarFullWeekView},    // seven from the first day: full week
        {dtMonday, 7, 0x7F, 2, qkvCalendarFullWeekView},  // even when all are work days
        {dtSunday, 7, 62, 2, qkvCalendarDayView},         // seven from another day, two not worked
        {dtSunday, 7, 0x7F, 2, qkvCalendarWorkWeekView},  // seven work days, not from the first day
        {dtMonday, 6, 0x7E, 2, qkvCalendarWorkWeekView},  // Monday to Saturday worked
        {dtMonday, 6, 62, 2, qkvCalendarDayView},         // six consecutive work days, a five-day mask
        {dtSunday, 5, 62, 2, qkvCalendarDayView},         // five days, Sunday among them
        {dtMonday, 1, 62, 2, qkvCalendarDayView},
        {dtMonday, 1, 0x02, 2, qkvCalendarWorkWeekView},  // a one-day work week
    };
    for (const auto& c : cases)
    {
        m_control.SetWorkWeekMask(c.nMask);
        m_control.SetFirstDayOfWeek(c.nFirstDay);
        m_ptrView->ShowDays(c.dtBegin, c.dtBegin + COleDateTimeSpan(c.nDays - 1, 0, 0, 0));
        EXPECT_EQ(c.nType, m_ptrView->GetViewType()) << c.nDays << " days from " << (LPCTSTR)c.dtBegin.Format()
                                                     << ", mask " << c.nMask;
    }

    // The week of a Sunday, when weeks start on Sunday, with Saturday and Sunday worked.
    m_control.SetFirstDayOfWeek(1);
    m_control.SetWorkWeekMask(0x41);
    m_ptrView->ShowWorkingDays(DT(2024, 3, 6));
    EXPECT_EQ((std::vector<COleDateTime>{DT(2024, 3, 3), DT(2024, 3, 9)}), ShownDays(m_ptrView));
    // No working day at all (a stored mask; the setter refuses 0): today alone.
    m_control.GetCalendarOptions()->m_nWorkWeekMask = 0;
    m_ptrView->ShowWorkingDays(DT(2024, 5, 1));
    EXPECT_EQ((std::vector<COleDateTime>{DT(2024, 3, 6)}), ShownDays(m_ptrView));
}

TEST_F(DayViewModel, ShowDaysKeepsAtLeastOneDayAndScrollDaysMovesOneToFourteen)
{
    m_ptrView->ShowDays(DT(2024, 3, 8, 17), DT(2024, 3, 4));
    EXPECT_EQ((std::vector<COleDateTime>{DT(2024, 3, 8)}), ShownDays(m_ptrView)) << "the end before the begin";
    m_ptrView->ShowDays(DT(2024, 3, 4, 23, 59, 59), DT(2024, 3, 6, 0, 0, 1));
    EXPECT_EQ((std::vector<COleDateTime>{DT(2024, 3, 4), DT(2024, 3, 5), DT(2024, 3, 6)}), ShownDays(m_ptrView));

    struct
    {
        int nDays;
        BOOL bBack;
        int nShift;
    } cases[] = {{0, FALSE, 1}, {-3, FALSE, 1}, {1, TRUE, -1}, {20, FALSE, 14}, {20, TRUE, -14}, {3, TRUE, -3}};
    for (const auto& c : cases)
    {
        m_ptrView->ShowDays(DT(2024, 3, 4), DT(2024, 3, 6));
        m_ptrView->ScrollDays(c.nDays, c.bBack);
        ASSERT_EQ(3, m_ptrView->GetViewDayCount());
        EXPECT_DT(DT(2024, 3, 4) + COleDateTimeSpan(c.nShift, 0, 0, 0), m_ptrView->GetViewDayDate(0)) << c.nDays;
        EXPECT_DT(DT(2024, 3, 6) + COleDateTimeSpan(c.nShift, 0, 0, 0), m_ptrView->GetViewDayDate(2)) << c.nDays;
    }
    EXPECT_EQ(m_ptrView->GetViewDay(1), m_ptrView->FindViewDay(DT(2024, 3, 2, 13)));
    EXPECT_EQ(NULL, m_ptrView->FindViewDay(DT(2024, 3, 4)));
    m_ptrView->ClearDays();
    m_ptrView->ScrollDaysForward(1);
    EXPECT_EQ(0, m_ptrView->GetViewDayCount()) << "nothing to scroll";
}

TEST_F(DayViewModel, RowsAndCellsOfTheScale)
{
    // Cell numbers with the half-second bias: an end on a row boundary belongs to the row before.
    struct
    {
        int h, m, s;
        BOOL bEnd;
        int nRow;
    } cells[] = {{0, 30, 0, FALSE, 1}, {0, 30, 0, TRUE, 0}, {0, 0, 0, TRUE, 0}, {0, 0, 0, FALSE, 0},
                 {10, 29, 59, FALSE, 20}, {10, 30, 0, FALSE, 21}, {23, 59, 59, TRUE, 47}};
    for (const auto& c : cells)
        EXPECT_EQ(c.nRow, m_ptrView->GetCellNumberForTime(c.h, c.m, c.s, c.bEnd)) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_EQ(20, m_ptrView->GetCellNumber(DT(2031, 7, 1, 10, 0), FALSE)) << "the date does not count";
    EXPECT_DT(DT(1899, 12, 30, 10, 30), m_ptrView->GetCellTime(21));

    // Rows of the whole scale: 48 by default, 24 for an hour; an interval of nothing counts seconds
    // for the rows and 30 minutes for the cell numbers.
    CDib dib(100, 100);
    struct
    {
        int nMinutes;
        int nRows;
    } intervals[] = {{30, 48}, {60, 24}, {15, 96}, {0, 86400}};
    for (const auto& c : intervals)
    {
        m_control.GetCalendarOptions()->m_nDayView_ScaleInterval = c.nMinutes;
        m_ptrView->AdjustLayout(dib.DC(), CRect(0, 0, 100, 100), FALSE);
        EXPECT_EQ(c.nRows, m_ptrView->GetRowCount()) << c.nMinutes;
    }
    EXPECT_EQ(21, m_ptrView->GetCellNumberForTime(10, 30, 0, FALSE));

    // A scale from 08:00 to 18:00: twenty rows, row 0 at 08:00; invalid values are ignored.
    m_control.GetCalendarOptions()->m_nDayView_ScaleInterval = 30;
    m_ptrView->SetScaleMinTime(DT(2024, 1, 1, 8, 0));
    m_ptrView->SetScaleMaxTime(DT(2024, 1, 1, 18, 0));
    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    m_ptrView->SetScaleMinTime(dtInvalid);
    m_ptrView->AdjustLayout(dib.DC(), CRect(0, 0, 100, 100), FALSE);
    EXPECT_EQ(20, m_ptrView->GetRowCount());
    EXPECT_DT(DT(1899, 12, 30, 8, 0), m_ptrView->GetCellTime(0));
    EXPECT_EQ(2, m_ptrView->GetCellNumberForTime(9, 0, 0, FALSE));
    EXPECT_EQ(COleDateTime::invalid, m_ptrView->GetCellTime(INT_MAX).GetStatus());
}

TEST_F(DayViewModel, AKeptDayOrderServesOnlyTheSameStoredEvents)
{
    // Twenty events half an hour apart: the view shows them by start, every populate again.
    COleDateTime dtDay(2024, 3, 6, 0, 0, 0);
    std::vector<CQKVCalendarEventPtr> arEvents;
    for (int i = 0; i < 20; i++)
    {
        CString strSubject;
        strSubject.Format(_T("E%d"), i);
        COleDateTime dtStart = dtDay + COleDateTimeSpan(0, 4, 30 * i, 0);
        arEvents.push_back(Add(dtStart, dtStart + COleDateTimeSpan(0, 0, 20, 0), strSubject));
    }
    auto subjects = [&]() {
        Show(dtDay, 1);
        std::vector<CString> arSubjects;
        for (int i = 0; i < Group()->GetViewEventsCount(); i++)
            arSubjects.push_back(Group()->GetViewEvent(i)->PeekEvent()->GetSubject());
        return arSubjects;
    };
    std::vector<CString> arFirst = subjects();
    ASSERT_EQ(20u, arFirst.size());
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(arEvents[i]->GetSubject(), arFirst[i]) << i;
    EXPECT_EQ(arFirst, subjects());
    ASSERT_EQ(1, m_ptrView->GetViewOrderCache().GetCount()) << "the order was kept";

    // E5 moves before all the others: a new stored event, so the day is sorted anew.
    arEvents[5]->SetStartTime(dtDay + COleDateTimeSpan(0, 1, 0, 0));
    arEvents[5]->SetEndTime(dtDay + COleDateTimeSpan(0, 1, 20, 0));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(arEvents[5]));
    std::vector<CString> arMoved = subjects();
    ASSERT_EQ(20u, arMoved.size());
    EXPECT_EQ(CString(_T("E5")), arMoved[0]);
    EXPECT_EQ(CString(_T("E0")), arMoved[1]);
    EXPECT_EQ(CString(_T("E6")), arMoved[6]);
    EXPECT_EQ(1, m_ptrView->GetViewOrderCache().GetCount()) << "the new order replaced the group's old one";
}

TEST_F(DayViewModel, ScaleIntervalChangesNotifyTheOptionsAndTheScale)
{
    CNotificationRecorder recorder(m_control.GetConnection(),
                                   {QKV_NC_CALENDAR_OPTIONS_CHANGED, QKV_NC_CALENDAR_DAYVIEW_TIMESCALE_CHANGED});
    EXPECT_FALSE(m_ptrView->SetScaleInterval(COleDateTimeSpan(0, 0, 0, 20)));
    EXPECT_TRUE(m_ptrView->SetScaleInterval(COleDateTimeSpan(0, 0, 30, 0)));
    EXPECT_TRUE(recorder.m_arRecords.empty()) << "the interval in use changes nothing";
    EXPECT_TRUE(m_ptrView->SetScaleInterval(COleDateTimeSpan(0, 0, 15, 0)));
    EXPECT_EQ(15, m_control.GetCalendarOptions()->m_nDayView_ScaleInterval);
    ASSERT_EQ(2u, recorder.m_arRecords.size());
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_OPTIONS_CHANGED, recorder.m_arRecords[0].dwCode);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_DAYVIEW_TIMESCALE_CHANGED, recorder.m_arRecords[1].dwCode);
}

TEST_F(DayViewModel, SelectionReadsOutAsOneRange)
{
    struct
    {
        COleDateTime dtBegin, dtEnd;
        BOOL bAllDay;
        COleDateTime dtWantBegin, dtWantEnd;
        int nResolutionMinutes;
    } cases[] = {
        // An all-day selection of day 1 10:00 to day 2 15:00 covers day 1 to day 3.
        {DT(2024, 3, 4, 10), DT(2024, 3, 5, 15), TRUE, DT(2024, 3, 4), DT(2024, 3, 6), 1440},
        // Made upward: the end at the start of the topmost day, the anchor day kept.
        {DT(2024, 3, 6), DT(2024, 3, 4), TRUE, DT(2024, 3, 4), DT(2024, 3, 7), 1440},
        // Timed and downward: as it is.
        {DT(2024, 3, 4, 10), DT(2024, 3, 4, 12, 30), FALSE, DT(2024, 3, 4, 10), DT(2024, 3, 4, 12, 30), 30},
        // Timed and upward: the cell it started in stays selected.
        {DT(2024, 3, 4, 10), DT(2024, 3, 4, 9), FALSE, DT(2024, 3, 4, 9), DT(2024, 3, 4, 10, 30), 30},
        // Whole days of cells read out in days.
        {DT(2024, 3, 4), DT(2024, 3, 5), FALSE, DT(2024, 3, 4), DT(2024, 3, 5), 1440},
        // The last day there is has no midnight after it: the range ends at its last second.
        {DT(9999, 12, 30, 10), DT(9999, 12, 31, 15), TRUE, DT(9999, 12, 30), DT(9999, 12, 31, 23, 59, 59), 1440},
        {DT(9999, 12, 31), DT(9999, 12, 30), TRUE, DT(9999, 12, 30), DT(9999, 12, 31, 23, 59, 59), 1440},
    };
    for (const auto& c : cases)
    {
        m_ptrView->SetSelection(c.dtBegin, c.dtEnd, c.bAllDay, 1);
        COleDateTime dtBegin, dtEnd;
        BOOL bAllDay = -1;
        int nGroup = -1;
        COleDateTimeSpan spResolution;
        ASSERT_TRUE(m_ptrView->GetSelection(&dtBegin, &dtEnd, &bAllDay, &nGroup, &spResolution));
        EXPECT_DT(c.dtWantBegin, dtBegin) << DateTimeText(c.dtBegin);
        EXPECT_DT(c.dtWantEnd, dtEnd) << DateTimeText(c.dtBegin);
        EXPECT_EQ(c.bAllDay, bAllDay);
        EXPECT_EQ(1, nGroup);
        EXPECT_EQ(c.nResolutionMinutes, CQKVCalendarUtils::GetSpanTotalMinutes(spResolution));
    }
    m_ptrView->SetSelection(DT(2024, 3, 4), DT(2024, 3, 5), FALSE, -1);
    EXPECT_FALSE(m_ptrView->GetSelection());
    m_ptrView->ResetSelection();
    EXPECT_FALSE(m_ptrView->GetSelection());
}

TEST_F(DayViewModel, LayoutPullsTheSelectionOntoTheShownDaysWithOneNotification)
{
    CDib dib(400, 400);
    m_ptrView->ShowDays(DT(2024, 3, 4), DT(2024, 3, 6));
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_SELECTION_CHANGED});

    // Before the first day and after the last: the times stay, the days are the shown ones.
    m_ptrView->SetSelection(DT(2024, 2, 27, 9), DT(2024, 3, 12, 11), FALSE, 0);
    recorder.m_arRecords.clear();
    m_ptrView->AdjustLayout(dib.DC(), CRect(0, 0, 400, 400), FALSE);
    COleDateTime dtBegin, dtEnd;
    ASSERT_TRUE(m_ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 3, 4, 9), dtBegin);
    EXPECT_DT(DT(2024, 3, 6, 11), dtEnd);
    EXPECT_EQ((std::vector<WPARAM>{1}), recorder.WParams(QKV_NC_CALENDAR_SELECTION_CHANGED));

    // A selection on the shown days is left alone and says nothing.
    recorder.m_arRecords.clear();
    m_ptrView->AdjustLayout(dib.DC(), CRect(0, 0, 400, 400), FALSE);
    EXPECT_TRUE(recorder.m_arRecords.empty());

    // No selection: the third visible row of the first day (a top row of 16 is 08:00).
    m_ptrView->ResetSelection();
    m_ptrView->SetTopRow(16);
    m_ptrView->AdjustLayout(dib.DC(), CRect(0, 0, 400, 400), FALSE);
    BOOL bAllDay = TRUE;
    int nGroup = -1;
    ASSERT_TRUE(m_ptrView->GetSelection(&dtBegin, &dtEnd, &bAllDay, &nGroup));
    EXPECT_DT(DT(2024, 3, 4, 9, 0), dtBegin);
    EXPECT_DT(DT(2024, 3, 4, 9, 30), dtEnd);
    EXPECT_FALSE(bAllDay);
    EXPECT_EQ(0, nGroup);
}

TEST_F(DayViewModel, TopRowKeepsTheLastRowAtTheBottom)
{
    CDib dib(300, 400);
    m_ptrView->AdjustLayout(dib.DC(), CRect(0, 0, 300, 400), FALSE);
    int nVisible = m_ptrView->GetVisibleRowCount();
    ASSERT_GT(nVisible, 5);
    m_ptrView->SetTopRow(47);
    EXPECT_EQ(48 - nVisible, m_ptrView->GetTopRow());
    m_ptrView->SetTopRow(-3);
    EXPECT_EQ(-3, m_ptrView->GetTopRow()) << "a negative row is not raised";
    m_ptrView->ScrollV(10, 10);
    SCROLLINFO si = {};
    ASSERT_TRUE(m_ptrView->GetScrollBarInfoV(&si));
    EXPECT_EQ(10, si.nPos);
    EXPECT_EQ(47, si.nMax);
    EXPECT_EQ((UINT)nVisible, si.nPage);

    // With vertical scrolling switched off the rows stay and there is no scroll bar.
    m_ptrView->EnableVScroll(FALSE);
    m_ptrView->ScrollV(20, 20);
    EXPECT_EQ(10, m_ptrView->GetTopRow());
    EXPECT_FALSE(m_ptrView->GetScrollBarInfoV(&si));
    EXPECT_FALSE(m_ptrView->GetScrollBarInfoV(NULL));
}

TEST_F(DayViewModel, ScaleTwoOffsetIsTheSecondZonesDistanceToday)
{
    // The wrapper runs the program in UTC; the second zone is 90 minutes ahead, without daylight saving.
    TIME_ZONE_INFORMATION& tzi = m_control.GetCalendarOptions()->m_tziDayView_Scale2TimeZone;
    ZeroMemory(&tzi, sizeof(tzi));
    tzi.Bias = -90;
    lstrcpy(tzi.StandardName, _T("Test +01:30"));
    EXPECT_EQ(90, m_ptrView->UpdateScale2Offset());
    EXPECT_EQ(90, m_ptrView->GetTimeScale(2)->GetTimeOffset());
    EXPECT_EQ(0, m_ptrView->GetTimeScale(1)->GetTimeOffset());
    tzi.Bias = 300;
    EXPECT_EQ(-300, m_ptrView->UpdateScale2Offset());
}

// ------------------------------------------------------------------------------------------------
// On a real control window

TEST_F(DayViewControl, LayoutRecordOfAWorkWeekOfTwoResourcesAt1280x800)
{
    Create(1280, 800);
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    m_control.SwitchActiveView(qkvCalendarWorkWeekView);
    m_control.AdjustLayout();
    CQKVCalendarDayView* pView = View();
    ASSERT_EQ(pView, m_control.GetActiveView());
    ASSERT_EQ(5, pView->GetViewDayCount());
    EXPECT_DT(DT(2024, 3, 4), pView->GetViewDayDate(0));

    // Both scroll bars are shown: the client area is 1263 x 783. Header 19 (a 13-pixel caption + 6),
    // two header rows (a group row), one all-day row, 48 rows: 783 / 51 is 15, under the header, so
    // rows are 19 high; 783 / 19 = 41.21 rows fit, 41.21 - 1.2 - 2 leaves 38 visible (the fraction
    // counts) and the all-day area the remaining 783 - 38 x 19 - 2 x 19 = 23.
    CRect rcClient;
    m_control.GetClientRect(&rcClient);
    ASSERT_EQ(CSize(1280 - ::GetSystemMetrics(SM_CXVSCROLL), 800 - ::GetSystemMetrics(SM_CYHSCROLL)), rcClient.Size());
    ASSERT_EQ(CSize(1263, 783), rcClient.Size());
    const QKV_DAYVIEW_LAYOUT& layout = pView->GetLayout();
    int x = pView->GetTimeScalesWidth();
    EXPECT_GE(x, 42);
    EXPECT_EQ(19, pView->GetRowHeight());
    EXPECT_EQ(48, layout.m_nRowCount);
    EXPECT_EQ(38, layout.m_nVisibleRowCount);
    EXPECT_EQ(1, layout.m_nAllDayEventsCountMax);
    EXPECT_EQ(0, layout.m_nAllDayEventHeight);
    EXPECT_TRUE(pView->IsGroupHeaderVisible());
    EXPECT_EQ(10, pView->GetTotalGroupsCount());

    // Ten groups want 160 pixels each (an eighth of the 1280-pixel screen): the columns scroll by
    // pixels and are laid out over the whole range, 1601 pixels from the time scale.
    EXPECT_EQ(::GetSystemMetrics(SM_CXFULLSCREEN) / 8, pView->GetEffectiveMinColumnWidth());
    SCROLLINFO si = {};
    ASSERT_TRUE(pView->GetScrollBarInfoH(&si));
    EXPECT_EQ(1600, si.nMax);
    EXPECT_EQ((UINT)(1263 - x), si.nPage);
    EXPECT_EQ(CRect(x, 0, x + 1601, 19), layout.m_rcDayHeader);
    EXPECT_EQ(CRect(x, 38, x + 1601, 61), layout.m_rcAllDayEvents);
    for (int d = 0; d < 5; d++)
    {
        CQKVCalendarDayViewDay* pDay = pView->GetViewDay(d);
        int nLeft = x + 320 * d;
        EXPECT_EQ(CRect(nLeft, 0, nLeft + (d == 4 ? 321 : 320), 783), pDay->GetDayRect()) << d;
        EXPECT_EQ(CRect(nLeft, 0, nLeft + (d == 4 ? 321 : 320), 19), pDay->GetHeaderRect()) << d;
        CQKVCalendarDayViewGroup* pBen = pDay->GetViewGroup(1);
        EXPECT_EQ(CRect(nLeft + 160, 19, nLeft + (d == 4 ? 321 : 320), 38), pBen->GetHeaderRect()) << d;
        EXPECT_EQ(CRect(nLeft + 160, 38, nLeft + (d == 4 ? 321 : 320), 61), pBen->GetAllDayEventsRect()) << d;
        EXPECT_EQ(CRect(nLeft + 160, 61, nLeft + (d == 4 ? 321 : 320), 783), pBen->GetTimedEventsRect()) << d;
    }
    EXPECT_EQ(CRect(0, 0, x, 783), pView->GetTimeScale(1)->GetRect());
    EXPECT_EQ(CRect(0, 61, x, 783), pView->GetTimeScale(1)->GetLayout().m_rcHeader);
}

TEST_F(DayViewControl, LayoutRecordAtAnOddSmallSizeAndWhenTooShort)
{
    Create(333, 211);
    m_control.AdjustLayout();
    CQKVCalendarDayView* pView = View();
    ASSERT_EQ(pView, m_control.GetActiveView());
    // One resource showing everything: no group row. 211 / 19 = 11.1 rows fit, 11.1 - 1.2 - 1 leaves
    // 8 (a fraction under 0.2 changes nothing) and the all-day area 211 - 8 x 19 - 19 = 40.
    EXPECT_FALSE(pView->IsGroupHeaderVisible());
    // The vertical scroll bar takes its width.
    const QKV_DAYVIEW_LAYOUT& layout = pView->GetLayout();
    int x = pView->GetTimeScalesWidth();
    int r = 333 - ::GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(19, pView->GetRowHeight());
    EXPECT_EQ(8, layout.m_nVisibleRowCount);
    EXPECT_EQ(CRect(x, 0, r, 19), layout.m_rcDayHeader);
    EXPECT_EQ(CRect(x, 19, r, 59), layout.m_rcAllDayEvents);
    CQKVCalendarDayViewGroup* pGroup = Group(0, 0);
    ASSERT_TRUE(pGroup);
    EXPECT_EQ(CRect(x, 19, r, 19), pGroup->GetHeaderRect());
    EXPECT_EQ(CRect(x, 59, r, 211), pGroup->GetTimedEventsRect());
    SCROLLINFO si = {};
    EXPECT_FALSE(pView->GetScrollBarInfoH(&si)) << "one resource never scrolls by pixels";
    // ShowDayViewToday put the working day's start (08:00, row 16) at the top.
    EXPECT_EQ(16, layout.m_nTopRow);

    // Too short for a header, all-day rows and rows: half of the rows that fit stay, the all-day
    // area gets nothing.
    for (int i = 0; i < 4; i++)
    {
        CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 3, 6));
        ptrEvent->SetEndTime(DT(2024, 3, 7));
        ptrEvent->SetAllDayEvent(TRUE);
        ASSERT_TRUE(m_control.GetDataProvider()->AddEvent(ptrEvent));
    }
    m_control.Populate();
    m_control.MoveWindow(0, 0, 333, 38);
    EXPECT_EQ(4, layout.m_nAllDayEventsCountMax);
    EXPECT_EQ(1, layout.m_nVisibleRowCount);
    EXPECT_EQ(0, pView->GetAllDayEventsRect().Height());
}

TEST_F(DayViewControl, GroupsShareTheDayByIntegerWidthsTheLastTakingTheRest)
{
    Create(400, 300);
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    for (LPCTSTR pszName : {_T("A"), _T("B"), _T("C")})
    {
        CQKVCalendarResource* pResource = new CQKVCalendarResource(&m_control);
        pResource->SetDataProvider(m_control.GetDataProvider(), FALSE);
        pResource->SetName(pszName);
        ptrResources->Add(pResource, FALSE);
    }
    m_control.SetResources(ptrResources);
    View()->SetMinColumnWidth(0);
    m_control.Populate();
    CDib dib(400, 300);
    CQKVCalendarDayViewDay* pDay = View()->GetViewDay(0);
    ASSERT_EQ(3, pDay->GetViewGroupsCount());
    pDay->AdjustLayout(dib.DC(), CRect(10, 0, 110, 300));
    EXPECT_EQ(CRect(10, 19, 43, 300), pDay->GetViewGroup(0)->GetRect());
    EXPECT_EQ(CRect(43, 19, 76, 300), pDay->GetViewGroup(1)->GetRect());
    EXPECT_EQ(CRect(76, 19, 110, 300), pDay->GetViewGroup(2)->GetRect());
    EXPECT_STREQ(_T("B"), pDay->GetViewGroup(1)->GetCaption());
}

TEST_F(DayViewControl, PixelScrollingClampsAndDayScrollingShiftsTheDays)
{
    Create(800, 600);
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    m_control.SwitchActiveView(qkvCalendarWorkWeekView);
    CQKVCalendarDayView* pView = View();
    SCROLLINFO si = {};
    ASSERT_TRUE(pView->GetScrollBarInfoH(&si));
    int nLargest = si.nMax - (int)si.nPage + 1;
    pView->ScrollH(5000, 5000);
    EXPECT_EQ(nLargest, pView->GetScrollPosH());
    pView->ScrollH(-20, -20);
    EXPECT_EQ(0, pView->GetScrollPosH());
    EXPECT_DT(DT(2024, 3, 4), pView->GetViewDayDate(0)) << "scrolling by pixels never shifts the days";

    // Columns wide enough, or fixed at 0: no pixel scrolling, and the scroll bar's ends shift the days.
    pView->SetMinColumnWidth(0);
    EXPECT_FALSE(pView->GetScrollBarInfoH(&si));
    pView->ScrollH(0, -1);
    EXPECT_DT(DT(2024, 3, 3), pView->GetViewDayDate(0));
    pView->ScrollH(0, 1);
    EXPECT_DT(DT(2024, 3, 4), pView->GetViewDayDate(0));
    pView->EnableHScroll(FALSE);
    pView->ScrollH(0, -1);
    EXPECT_DT(DT(2024, 3, 4), pView->GetViewDayDate(0)) << "the lock keeps the days";
    pView->SetMinColumnWidth(-250);
    EXPECT_EQ(250, pView->GetEffectiveMinColumnWidth());
}

TEST_F(DayViewControl, TheControlSwitchesToTheDayWorkWeekAndWeekAsDays)
{
    Create(800, 600);
    CQKVCalendarDayView* pView = View();
    ASSERT_EQ(pView, m_control.GetActiveView());
    // A new control shows today with the working day's first row selected and at the top.
    COleDateTime dtBegin, dtEnd;
    ASSERT_TRUE(pView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 3, 6, 8), dtBegin);
    EXPECT_DT(DT(2024, 3, 6, 8, 30), dtEnd);
    EXPECT_EQ(16, pView->GetTopRow());

    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_VIEW_CHANGED});
    pView->SetSelection(DT(2024, 3, 14, 13), DT(2024, 3, 14, 14), FALSE, 0);
    m_control.SwitchActiveView(qkvCalendarWorkWeekView);
    EXPECT_EQ(qkvCalendarWorkWeekView, pView->GetViewType());
    EXPECT_DT(DT(2024, 3, 11), pView->GetViewDayDate(0));
    ASSERT_TRUE(pView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 3, 11, 8), dtBegin);
    EXPECT_DT(DT(2024, 3, 11, 8, 30), dtEnd);
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_VIEW_CHANGED));

    pView->SetSelection(DT(2024, 3, 13, 9), DT(2024, 3, 13, 10), FALSE, 0);
    m_control.SwitchActiveView(qkvCalendarDayView);
    EXPECT_EQ((std::vector<COleDateTime>{DT(2024, 3, 13)}), ShownDays(pView));
    EXPECT_EQ(qkvCalendarDayView, pView->GetViewType());

    // The week as seven day columns from the first day of the week (Sunday here).
    m_control.SetFirstDayOfWeek(1);
    m_control.SetWeekViewAsDays(TRUE);
    m_control.SwitchActiveView(qkvCalendarFullWeekView);
    EXPECT_EQ(qkvCalendarWeekView, m_control.GetViewType());
    EXPECT_EQ(pView, m_control.GetActiveView());
    ASSERT_EQ(7, pView->GetViewDayCount());
    EXPECT_DT(DT(2024, 3, 10), pView->GetViewDayDate(0));
    EXPECT_EQ(qkvCalendarFullWeekView, pView->GetViewType());
    ASSERT_TRUE(pView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 3, 10, 8), dtBegin);

    // Back to today.
    m_control.ShowDayViewToday();
    EXPECT_EQ((std::vector<COleDateTime>{DT(2024, 3, 6)}), ShownDays(pView));
}

TEST_F(DayViewControl, TheMinuteTimerRunsWhileActiveAndRedrawsOnANewMinute)
{
    Create(400, 300);
    CQKVCalendarDayView* pView = View();
    UINT uTimer = pView->GetMinuteTimerID();
    ASSERT_NE(0u, uTimer) << "started on activation";
    m_control.RedrawControl(TRUE);
    EXPECT_FALSE(m_control.IsImageDirty());
    m_control.SendMessage(WM_TIMER, uTimer, 0);
    EXPECT_FALSE(m_control.IsImageDirty()) << "the same minute";
    {
        CClockScope later(2024, 3, 6, 10, 1);
        m_control.SendMessage(WM_TIMER, uTimer, 0);
        EXPECT_TRUE(m_control.IsImageDirty());
    }
    pView->OnActivateView(FALSE, NULL, pView);
    EXPECT_EQ(0u, pView->GetMinuteTimerID());
    pView->OnActivateView(TRUE, pView, NULL);
    EXPECT_NE(0u, pView->GetMinuteTimerID());
}

TEST_F(DayViewControl, MakingAnEventVisibleScrollsItsRowsIn)
{
    Create(400, 300);
    CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 6, 19), DT(2024, 3, 6, 20));
    Refresh();
    CQKVCalendarDayView* pView = View();
    int nVisible = pView->GetVisibleRowCount();
    ASSERT_EQ(16, pView->GetTopRow());
    CQKVCalendarDayViewEvent* pViewEvent = FindEvent(0, 0, _T("Event"));
    ASSERT_TRUE(pViewEvent);
    EXPECT_FALSE(pViewEvent->IsVisibleEx(TRUE, TRUE, TRUE));
    ASSERT_TRUE(pView->EnsureVisible(pViewEvent));
    // The last row (19:30, row 39) at the bottom.
    EXPECT_EQ(39 - nVisible + 1, pView->GetTopRow());
    pViewEvent = FindEvent(0, 0, _T("Event"));
    EXPECT_TRUE(pViewEvent->IsVisibleEx(TRUE, TRUE, TRUE));

    // An event above the top row comes in with one row of space above it.
    AddEvent(&m_control, DT(2024, 3, 6, 1), DT(2024, 3, 6, 2), _T("Early"));
    Refresh();
    ASSERT_TRUE(pView->EnsureVisible(FindEvent(0, 0, _T("Early"))));
    EXPECT_EQ(1, pView->GetTopRow());
    EXPECT_FALSE(pView->EnsureVisible(NULL));
}
