// The month view: its first row and weeks, the grid's columns and rows (with the compressed weekend),
// scrolling by weeks and by the keys, the day-header pictures from a long-date picture and for the
// column width, the room for event times, and a month day's events, hidden rows, expand click and hit
// zones.
#include "dayview_support.h"

#include "calendar/paint/QKVCalendarPaintManagerMonthView.h"
#include "calendar/themes/QKVCalendarThemeMonthView.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarPieceFinder.h"
#include "common/QKVDCGuards.h"

using namespace calendar_test;

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMonthView> CMonthViewPtr;

// Records the day-view switches a month day asks for.
class CSwitchRecordingControl : public CQKVCalendarControl
{
public:
    // Recording in place of the base's handling ends the request here, so a test can read the date
    // asked for while the view it works on stays as it was.
    void QueueDayViewSwitch(COleDateTime dtDate) override { m_arSwitches.push_back(dtDate); }
    std::vector<COleDateTime> m_arSwitches;
};

class MonthViewModel : public ::testing::Test
{
protected:
    // Wednesday 6 March 2024.
    MonthViewModel() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409)
    {
        // Week days are numbered as COleDateTime::GetDayOfWeek numbers them, 1 for Sunday, so 2 is
        // Monday. The day indexes used below, such as 9 for Wednesday 6 March, hold only with
        // Monday first and a first row that starts on 26 February.
        m_control.SetFirstDayOfWeek(2);
        m_control.SetMonthViewCompressWeekendDays(FALSE);
    }

    CMonthViewPtr NewView() { return CMonthViewPtr(new CQKVCalendarMonthView(&m_control)); }
    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject)
    {
        return AddEvent(&m_control, dtStart, dtEnd, pszSubject);
    }
    // Turns n + 1 edges into n widths. The edges are unsigned, so both are cast before the
    // subtraction. With no edge or a single one the result is empty.
    std::vector<int> Widths(const CUIntArray& arEdges)
    {
        std::vector<int> ar;
        for (int i = 1; i < arEdges.GetSize(); i++)
            ar.push_back((int)arEdges[i] - (int)arEdges[i - 1]);
        return ar;
    }

    // Members are built in this order and destroyed in reverse, so the fixed clock and the locale
    // are already in force when the control is constructed and still are when it is destroyed.
    // Keep them above m_control.
    CClockScope m_clock;
    CLocaleScope m_locale;
    CSwitchRecordingControl m_control;
    // Supplies a device context for measuring and drawing. The layouts below use rectangles far
    // larger than its 16 by 16 pixels, as the tests read rectangles and not pixels.
    CDib m_dib{16, 16};
};
} // namespace

TEST_F(MonthViewModel, NewViewShowsFiveWeeksFromTheWeekOfTheFirst)
{
    for (int nFirstDay : {2, 1, 5})
    {
        m_control.SetFirstDayOfWeek(nFirstDay);
        CMonthViewPtr ptrView = NewView();
        // 1 March 2024 is a Friday: back to Monday 26 Feb, Sunday 25 Feb, Thursday 29 Feb.
        COleDateTime dtExpected = nFirstDay == 2 ? DT(2024, 2, 26) : nFirstDay == 1 ? DT(2024, 2, 25) : DT(2024, 2, 29);
        EXPECT_DT(dtExpected, ptrView->GetViewDayDate(0)) << "first day " << nFirstDay;
        EXPECT_EQ(nFirstDay, ptrView->GetViewDayDate(0).GetDayOfWeek());
        EXPECT_EQ(5, ptrView->GetGrid()->GetWeeksCount());
        EXPECT_EQ(35, ptrView->GetViewDayCount());
        EXPECT_EQ(qkvCalendarMonthView, ptrView->GetViewType());

        SCROLLINFO si = {};
        ASSERT_TRUE(ptrView->GetScrollBarInfoV(&si));
        // Scroll positions count weeks. 49 stands for the row of the first of the current month;
        // the scrolling test goes to 50 and finds the view one week further on. The page size is
        // the number of weeks shown.
        EXPECT_EQ(49, si.nPos);
        EXPECT_EQ(105, si.nMax);
        EXPECT_EQ(5u, si.nPage);
    }
}

TEST_F(MonthViewModel, DaysAreMadeOnFirstAccessAndWeeksStayInRange)
{
    CMonthViewPtr ptrView = NewView();
    // A day's index is its week times 7 plus its place in the week: 9 = 1 * 7 + 2, the third day
    // of the second row.
    CQKVCalendarMonthViewDay* pDay = ptrView->GetViewDay(9);
    ASSERT_TRUE(pDay);
    EXPECT_EQ(pDay, ptrView->GetViewDay(9)) << "made once";
    EXPECT_EQ(1, pDay->GetWeekIndex());
    EXPECT_EQ(2, pDay->GetWeekDayIndex());
    // Five weeks give the indexes 0 to 34. One past either end answers null, not a day outside the
    // grid.
    EXPECT_FALSE(ptrView->GetViewDay(35));
    EXPECT_FALSE(ptrView->GetViewDay(-1));

    // Each change of the rows tells the application once; asking for the rows already shown, nothing.
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_VIEW_CHANGED});
    // The cases run in order on one grid that starts with 5 weeks, and each builds on the one
    // before. 0 is raised to 1, a change from 5; -3 is raised to 1 too, which is already shown, so
    // nothing is told. Likewise 100 is cut to 64 right after 64 was set. Reordering the rows
    // changes the expected bChanged.
    const struct { int nAsked, nWeeks; BOOL bChanged; } arCases[] = {
        {0, 1, TRUE}, {-3, 1, FALSE}, {6, 6, TRUE}, {64, 64, TRUE}, {100, 64, FALSE}};
    for (const auto& c : arCases)
    {
        // Drops the records of the earlier cases, so the count below belongs to this one call.
        recorder.m_arRecords.clear();
        ptrView->GetGrid()->SetWeeksCount(c.nAsked);
        EXPECT_EQ(c.nWeeks, ptrView->GetGrid()->GetWeeksCount()) << c.nAsked;
        EXPECT_EQ(c.nWeeks * 7, ptrView->GetViewDayCount()) << c.nAsked;
        EXPECT_EQ(c.bChanged ? 1u : 0u, recorder.m_arRecords.size()) << c.nAsked;
    }
}

TEST_F(MonthViewModel, GridSplitsByDivisionGivingTheRemainderToTheLast)
{
    CMonthViewPtr ptrView = NewView();
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = ptrView->GetGrid();
    pGrid->SetWeeksCount(3);
    // The rectangle is 701 wide and 100 high. 701 / 7 is 100 with 1 left over, so the last column
    // gets 101; 100 / 3 is 33 with 1 left over, so the last row gets 34.
    pGrid->CalcGridLayout(CRect(10, 20, 711, 120));
    EXPECT_EQ((std::vector<int>{100, 100, 100, 100, 100, 100, 101}), Widths(pGrid->GetColumnEdges()));
    EXPECT_EQ((std::vector<int>{33, 33, 34}), Widths(pGrid->GetRowEdges()));
    EXPECT_EQ(10, (int)pGrid->GetColumnEdges()[0]);
    // The edges start at the rectangle's corner, not at zero: column 1 begins at 10 + 100 = 110
    // and row 1 at 20 + 33 = 53. With FALSE as the last argument the cell loses one pixel on the
    // left and one at the top, while its right and bottom edges stay.
    EXPECT_EQ(CRect(110, 53, 210, 86), pGrid->GetCellRect(1, 1, TRUE));
    EXPECT_EQ(CRect(111, 54, 210, 86), pGrid->GetCellRect(1, 1, FALSE));
}

TEST_F(MonthViewModel, CompressedWeekendSharesTheLastColumnOnMondayFirstOnly)
{
    m_control.SetMonthViewCompressWeekendDays(TRUE);
    CMonthViewPtr ptrView = NewView();
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = ptrView->GetGrid();
    // Seven days share six columns. Saturday (7) and Sunday (1) both map to column 5, so the way
    // back from a column to a week day is not unique; for column 5 it answers Saturday.
    ASSERT_EQ(6, pGrid->GetColumnsCount());
    EXPECT_EQ(5, pGrid->GetWeekDayColumn(7));
    EXPECT_EQ(5, pGrid->GetWeekDayColumn(1));
    EXPECT_EQ(0, pGrid->GetWeekDayColumn(2));
    EXPECT_EQ(7, pGrid->GetColumnWeekDay(5));
    EXPECT_EQ(6, pGrid->GetColumnWeekDay(4));

    // Chosen to divide evenly: 600 / 6 columns and 500 / 5 weeks make cells of 100 by 100, so the
    // shared cell splits at 50.
    pGrid->CalcGridLayout(CRect(0, 0, 600, 500));
    CRect rcCell = pGrid->GetCellRect(0, 5, TRUE);
    EXPECT_EQ(CRect(500, 0, 600, 100), rcCell);
    // GetDayRect takes the day's place in the week, not a column: 5 and 6 are two days within
    // column 5. GetCellRect above takes the column and answers the whole shared cell.
    EXPECT_EQ(CRect(500, 0, 600, 50), pGrid->GetDayRect(0, 5, TRUE)) << "Saturday: upper half";
    EXPECT_EQ(CRect(500, 50, 600, 100), pGrid->GetDayRect(0, 6, TRUE)) << "Sunday: lower half";
    // The lower half gives up its left and top pixel as a whole cell does, so Sunday starts at
    // 501, 51.
    EXPECT_EQ(CRect(501, 51, 600, 100), pGrid->GetDayRect(0, 6, FALSE));
    EXPECT_EQ(CRect(400, 0, 500, 100), pGrid->GetDayRect(0, 4, TRUE)) << "Friday: its whole cell";

    // With Sunday first the two weekend days stand at opposite ends of the row and cannot share a
    // cell. The option is still on, yet the grid goes back to seven columns once the view is
    // populated again.
    m_control.SetFirstDayOfWeek(1);
    ptrView->Populate();
    EXPECT_EQ(7, pGrid->GetColumnsCount()) << "no compression with Sunday first";
    EXPECT_EQ(6, pGrid->GetWeekDayColumn(7));
    EXPECT_EQ(7, pGrid->GetColumnWeekDay(6));
}

TEST_F(MonthViewModel, ChangingTheFirstDayKeepsTheRows)
{
    m_control.SetFirstDayOfWeek(1);
    CMonthViewPtr ptrView = NewView();
    EXPECT_DT(DT(2024, 2, 25), ptrView->GetViewDayDate(0));
    m_control.SetFirstDayOfWeek(2);
    // The new first day is taken up here. From Sunday 25 February the view could go to Monday 19
    // or Monday 26 February; it goes to the 26th, so a scrolled view does not slip back by a week.
    ptrView->Populate();
    EXPECT_DT(DT(2024, 2, 26), ptrView->GetViewDayDate(0)) << "one day forward, same weeks";
}

TEST_F(MonthViewModel, ScrollingFollowsTheRequestedPositionAndMovesTheSelection)
{
    CMonthViewPtr ptrView = NewView();
    ptrView->SetSelection(DT(2024, 3, 6), DT(2024, 3, 7), TRUE);
    // The end is kept as the view reports it, and the check after the scroll compares against this
    // value plus seven days.
    COleDateTime dtBegin0, dtEnd0;
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin0, &dtEnd0));

    // One step past the starting position 49, so the first row goes from 26 February to 4 March
    // and the selection from 6 to 13 March.
    ptrView->ScrollV(50, 50);
    EXPECT_DT(DT(2024, 3, 4), ptrView->GetViewDayDate(0));
    COleDateTime dtBegin, dtEnd;
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 3, 13), dtBegin);
    EXPECT_DT(dtEnd0 + COleDateTimeSpan(7, 0, 0, 0), dtEnd) << "the selection moves with the rows";
    SCROLLINFO si = {};
    ASSERT_TRUE(ptrView->GetScrollBarInfoV(&si));
    EXPECT_EQ(50, si.nPos);

    // Past the end of the range the view keeps going: the control passes the unclamped position.
    ptrView->ScrollV(105, 120);
    // 120 lies 71 weeks past the starting position 49. The view follows the second argument, 120,
    // not the first, 105, which is the end of the scroll range.
    EXPECT_DT(DT(2024, 2, 26) + COleDateTimeSpan(71 * 7, 0, 0, 0), ptrView->GetViewDayDate(0));
    ASSERT_TRUE(ptrView->GetScrollBarInfoV(&si));
    EXPECT_EQ(120, si.nPos);

    // Switching scrolling off has two effects: there is no scroll bar information to give, and
    // ScrollV leaves the position where it was, here at 120.
    ptrView->EnableVScroll(FALSE);
    EXPECT_FALSE(ptrView->GetScrollBarInfoV(&si));
    ptrView->ScrollV(0, 0);
    EXPECT_EQ(120, ptrView->GetGrid()->GetScrollPos()) << "no scrolling while disabled";
}

TEST_F(MonthViewModel, ShowDayPutsTheWeekOfTheDayFirstAndSelectsIt)
{
    CMonthViewPtr ptrView = NewView();
    // 18 July 2024 is a Thursday, so its Monday-first week starts on the 15th. The hour, 15:00, is
    // dropped from the selection, which begins at midnight of that day.
    ptrView->ShowDay(DT(2024, 7, 18, 15), TRUE);
    EXPECT_DT(DT(2024, 7, 15), ptrView->GetViewDayDate(0));
    COleDateTime dtBegin, dtEnd;
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 7, 18), dtBegin);
}

// The derivation is a static function of its picture alone, so this test needs neither the fixture
// nor a control.
TEST(MonthViewHeaderPictures, DerivedFromTheLongDatePicture)
{
    const struct
    {
        // The long picture keeps the stretch from the first to the last of day and month with what
        // stands between them, and loses the week day, the year and the separators at the ends.
        // Four d's are a week-day name and do not count as a day. A missing part is joined on with
        // a hyphen: "MMMM yyyy" has no day and gives "MMMM-d".
        LPCTSTR pszLongDate, pszLong, pszShort;
    } arCases[] = {
        {_T("dddd, MMMM d, yyyy"), _T("MMMM d"), _T("d")},
        {_T("dddd, d. MMMM yyyy"), _T("d. MMMM"), _T("d")},
        {_T("d MMMM yyyy"), _T("d MMMM"), _T("d")},
        {_T("yyyy'年'M'月'd'日'"), _T("M'月'd'日'"), _T("d'日'")},
        {_T("dddd yyyy"), _T("M-d"), _T("d")},                      // neither day nor month
        {_T("MMMM yyyy"), _T("MMMM-d"), _T("d")},                   // month only
        {_T("'d' MMMM yyyy"), _T("'d' MMMM-d"), _T("d")},           // a quoted d is no day
        {_T("dd/yyyy"), _T("d-M"), _T("d")},                        // day only
    };
    for (const auto& c : arCases)
    {
        CString strLong, strShort;
        // The short picture is a plain d, plus quoted text that follows the day directly, as in
        // the fourth case. In the second case the unquoted full stop after d stays in the long
        // picture and is left out of the short one.
        CQKVCalendarMonthView::DeriveDayHeaderPictures(c.pszLongDate, strLong, strShort);
        EXPECT_STREQ(c.pszLong, (LPCTSTR)strLong) << CStringA(c.pszLongDate).GetString();
        EXPECT_STREQ(c.pszShort, (LPCTSTR)strShort) << CStringA(c.pszLongDate).GetString();
    }
}

TEST_F(MonthViewModel, LocaleFormatsAndHeaderTexts)
{
    CMonthViewPtr ptrView = NewView();
    // Under locale 0x409 the long date puts the month before the day, hence "MMMM d". The indexes
    // then run from the widest to the narrowest: the full month name, the abbreviated one, the
    // month's number, and the day alone.
    ptrView->BuildLocaleDayHeaderFormats();
    EXPECT_STREQ(_T("MMMM d"), (LPCTSTR)ptrView->GetDayHeaderFormatByIndex(0));
    EXPECT_STREQ(_T("MMM d"), (LPCTSTR)ptrView->GetDayHeaderFormatByIndex(1));
    EXPECT_STREQ(_T("MM d"), (LPCTSTR)ptrView->GetDayHeaderFormatByIndex(2));
    EXPECT_STREQ(_T("d"), (LPCTSTR)ptrView->GetDayHeaderFormatByIndex(3));
    ptrView->SetDayHeaderFormatLong(_T("d/M"));
    EXPECT_STREQ(_T("d/M"), (LPCTSTR)ptrView->GetDayHeaderFormatByIndex(0)) << "the application's picture wins";

    // No layout has run yet, so the text does not use the "d/M" set above; that would give "1/3".
    // The first of a month takes the long picture although the last argument is FALSE; another day
    // takes it when the argument is TRUE.
    EXPECT_STREQ(_T("1 March"), (LPCTSTR)ptrView->GetDayHeaderText(DT(2024, 3, 1), FALSE)) << "first of a month";
    EXPECT_STREQ(_T("7"), (LPCTSTR)ptrView->GetDayHeaderText(DT(2024, 3, 7), FALSE));
    EXPECT_STREQ(_T("7 March"), (LPCTSTR)ptrView->GetDayHeaderText(DT(2024, 3, 7), TRUE));
    // A pair of quotes with nothing between them is a picture that formats to an empty text. The
    // header then falls back to month and day, "3-7", so a cell is not left without a date.
    ptrView->m_strMonthDayHeaderFormatShort = _T("''");
    EXPECT_STREQ(_T("3-7"), (LPCTSTR)ptrView->GetDayHeaderText(DT(2024, 3, 7), FALSE)) << "empty text";
}

TEST_F(MonthViewModel, ShortDayHidesItsSecondEventAndItsSignSwitchesToTheDay)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("First"));
    Add(DT(2024, 3, 6, 11), DT(2024, 3, 6, 12), _T("Second"));
    // The end is exactly 00:00 on 6 March. An end is exclusive, so this event takes no room on the
    // 6th and must not raise the count of that day's group to 3.
    Add(DT(2024, 3, 5, 22), DT(2024, 3, 6), _T("Ends at midnight"));
    CMonthViewPtr ptrView = NewView();
    ptrView->Populate();
    // The row height is set by hand because the day is laid out below without a layout of the
    // whole view. The rectangles expected below follow from this 20.
    ptrView->GetLayout().nRowHeight = 20;

    CQKVCalendarMonthViewDay* pDay = ptrView->GetViewDay(9);   // Wednesday of the second row
    ASSERT_TRUE(pDay);
    EXPECT_DT(DT(2024, 3, 6), pDay->GetDayDate());
    ASSERT_EQ(1, pDay->GetViewGroupsCount());
    CQKVCalendarMonthViewGroup* pGroup = pDay->GetViewGroup(0);
    ASSERT_EQ(2, pGroup->GetViewEventsCount()) << "the event ending at midnight belongs to the day before";

    // The header takes 1 to 21. One event row of 20 ends at 41 and a second would end at 61, past
    // the cell's bottom at 60, so the second event is hidden.
    pDay->AdjustLayout(m_dib.DC(), CRect(0, 0, 100, 60));
    EXPECT_EQ(CRect(1, 1, 100, 21), pDay->GetHeaderRect());
    EXPECT_TRUE(pGroup->GetViewEvent(0)->IsVisible());
    EXPECT_FALSE(pGroup->GetViewEvent(1)->IsVisible());
    ASSERT_TRUE(pDay->HasHiddenEvents());
    // The layout leaves the sign collapsed; the drawing places it.
    EXPECT_TRUE(pDay->GetExpandSignRect().IsRectEmpty());
    pDay->Draw(m_dib.DC());
    CRect rcSign = pDay->GetExpandSignRect();
    ASSERT_FALSE(rcSign.IsRectEmpty());
    EXPECT_EQ(CPoint(100, 60), rcSign.BottomRight());
    // The add-appointment hint covers the last row of the events area, 2 pixels above the cell's bottom.
    EXPECT_EQ(CRect(1, 38, 100, 58), pGroup->GetTooltipRect(CPoint(50, 30), QKV_CALENDAR_HITTESTINFO()));

    // A press inside the sign asks the control to switch to the day. The sign's rectangle is empty
    // until the day has been drawn, so the drawing above has to come first.
    EXPECT_TRUE(pDay->OnLButtonDown(0, rcSign.CenterPoint()));
    ASSERT_EQ(1u, m_control.m_arSwitches.size());
    EXPECT_DT(DT(2024, 3, 6), m_control.m_arSwitches[0]);
    {
        // An application that cancels the expand keeps the view, and the click is still taken.
        CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_USER_ACTION});
        // The notification's lParam carries a pointer to an int. Writing a nonzero value there is
        // the application's way to cancel.
        recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM lParam) { *(int*)lParam = 1; };
        EXPECT_TRUE(pDay->OnLButtonDown(0, rcSign.CenterPoint()));
        EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_USER_ACTION));
        // The recorder still holds the one switch from the first click; the cancelled click adds
        // none.
        EXPECT_EQ(1u, m_control.m_arSwitches.size());
    }

    QKV_CALENDAR_HITTESTINFO_MONTH_VIEW hit;
    // Day 9 is the one day laid out here, in a cell at the origin, so the view finds it there and
    // not where the second row would place it. The point lies in the first event's row, below the
    // header that ends at 21; 50, 10 further down lies in the header.
    ASSERT_TRUE(ptrView->HitTestEx(CPoint(50, 30), &hit));
    EXPECT_EQ(9, hit.nDay);
    EXPECT_EQ(1, hit.nWeekIndex);
    EXPECT_EQ(2, hit.nWeekDayIndex);
    EXPECT_EQ(pGroup->GetViewEvent(0), hit.pViewEvent);
    EXPECT_EQ((UINT)qkvCalendarHitTestEventTextArea, hit.uHitCode);
    ASSERT_TRUE(ptrView->HitTestEx(CPoint(50, 10), &hit));
    EXPECT_EQ((UINT)qkvCalendarHitTestDayHeader, hit.uHitCode);
}

TEST_F(MonthViewModel, LongEventIsOneBarPerWeekWithResizeEdges)
{
    // Thursday 7 March to Tuesday 12 March: two rows, joined within each.
    Add(DT(2024, 3, 7, 10), DT(2024, 3, 12, 10), _T("Trip"));
    CMonthViewPtr ptrView = NewView();
    ptrView->Populate();
    // 700 pixels make seven columns of 100. Monday-first indexes put Thursday 7 March at 10 and
    // Sunday at 13, the end of the second row; Monday 11 March is 14, the start of the third.
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 700, 518), FALSE);

    CQKVCalendarMonthViewEvent* pFirst = ptrView->GetViewDay(10)->GetViewGroup(0)->GetViewEvent(0);   // Thu 7
    CQKVCalendarMonthViewEvent* pMiddle = ptrView->GetViewDay(11)->GetViewGroup(0)->GetViewEvent(0);  // Fri 8
    CQKVCalendarMonthViewEvent* pSunday = ptrView->GetViewDay(13)->GetViewGroup(0)->GetViewEvent(0);  // Sun 10
    CQKVCalendarMonthViewEvent* pMonday = ptrView->GetViewDay(14)->GetViewGroup(0)->GetViewEvent(0);  // Mon 11
    CQKVCalendarMonthViewEvent* pLast = ptrView->GetViewDay(15)->GetViewGroup(0)->GetViewEvent(0);    // Tue 12
    ASSERT_TRUE(pFirst && pMiddle && pSunday && pMonday && pLast);
    // The flags are a bit set and a piece can carry several, so each is tested on its own rather
    // than by comparing the whole value.
    EXPECT_TRUE(pFirst->GetMultiDayEventFlags() & qkvCalendarMultiDayMaster);
    EXPECT_TRUE(pSunday->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave);
    EXPECT_EQ(pFirst, pSunday->GetMasterEvent());
    EXPECT_TRUE(pMonday->GetMultiDayEventFlags() & qkvCalendarMultiDayMaster) << "a new row starts a new bar";
    EXPECT_EQ(pMonday, pLast->GetMasterEvent());

    const struct
    {
        // An event can be resized only at its true ends. Three pixels from the left edge the first
        // piece answers the resize area, while the middle piece, at the same offset, answers its
        // text. The last piece has the end edge, three pixels in from its right.
        CQKVCalendarMonthViewEvent* pViewEvent;
        int nOffset;   // from the left (or, negative, the right) edge of the piece
        UINT uHitCode;
    } arCases[] = {
        {pFirst, 3, qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeBegin},
        {pMiddle, 3, qkvCalendarHitTestEventTextArea},
        {pLast, -3, qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeEnd},
    };
    for (const auto& c : arCases)
    {
        CRect rc = c.pViewEvent->GetEventRect();
        // The sign of the offset picks the edge: 3 gives left + 3 and -3 gives right - 3. Half the
        // height keeps the point well inside the piece.
        CPoint pt(c.nOffset > 0 ? rc.left + c.nOffset : rc.right + c.nOffset, rc.CenterPoint().y);
        QKV_CALENDAR_HITTESTINFO_MONTH_VIEW hit;
        ASSERT_TRUE(c.pViewEvent->HitTestEx(pt, &hit)) << c.uHitCode;
        EXPECT_EQ(c.uHitCode, hit.uHitCode);
        EXPECT_EQ(c.pViewEvent, hit.pViewEvent);
    }
}

TEST_F(MonthViewModel, ControlSwitchesToTheMonthOfTheSelection)
{
    // The selection is made in the day view first, since the switch to the month view takes its
    // month and its selected day from there.
    m_control.GetDayView()->SetSelection(DT(2024, 4, 17, 9), DT(2024, 4, 17, 10), FALSE);
    m_control.SetActiveView(m_control.GetDayView());
    m_control.SwitchActiveView(qkvCalendarMonthView);

    CQKVCalendarMonthView* pView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, m_control.GetActiveView());
    ASSERT_TRUE(pView);
    EXPECT_EQ(pView, m_control.GetMonthView());
    // 1 April 2024 is itself a Monday, so the first row starts on the first with no days of March
    // before it.
    EXPECT_DT(DT(2024, 4, 1), pView->GetViewDayDate(0)) << "the week of the first of April";
    EXPECT_EQ(5, pView->GetGrid()->GetWeeksCount());
    COleDateTime dtBegin, dtEnd;
    BOOL bAllDay = FALSE;
    ASSERT_TRUE(pView->GetSelection(&dtBegin, &dtEnd, &bAllDay));
    // The day view had 9:00 to 10:00 selected. The month view selects whole days, so the selection
    // begins at midnight of 17 April and counts as all-day.
    EXPECT_DT(DT(2024, 4, 17), dtBegin);
    EXPECT_TRUE(bAllDay);
}

TEST_F(MonthViewModel, ArrowKeysMoveTheSelectionAndScrollItsWeekToTheTop)
{
    CMonthViewPtr ptrView = NewView();
    ptrView->Populate();
    ptrView->SelectDay(DT(2024, 3, 6));

    ptrView->OnKeyDown(VK_RIGHT, 1, 0);
    COleDateTime dtBegin, dtEnd;
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 3, 7), dtBegin);
    {
        // Shift counts as held within this block only; the key presses after it move the selection
        // again instead of extending it.
        CKeyStateScope shift({VK_SHIFT});
        ptrView->OnKeyDown(VK_DOWN, 1, 0);
    }
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 3, 7), dtBegin) << "Shift extends";
    // The whole day 7 March ends at midnight of the 8th, and a week further is the 15th. That lies
    // inside the five rows shown, so the first row stays at 26 February.
    EXPECT_DT(DT(2024, 3, 15), dtEnd);
    EXPECT_DT(DT(2024, 2, 26), ptrView->GetViewDayDate(0));

    // The last row is 25..31 March: a week down leaves the grid, and the new day's week comes first.
    ptrView->SelectDay(DT(2024, 3, 27));
    ptrView->OnKeyDown(VK_DOWN, 1, 0);
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 4, 3), dtBegin);
    EXPECT_DT(DT(2024, 4, 1), ptrView->GetViewDayDate(0));
    // Five weeks are shown, so a page is 35 days: 3 April goes back to 28 February, across the
    // leap day, and the first row from 1 April to 26 February.
    ptrView->OnKeyDown(VK_PRIOR, 1, 0);
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 2, 28), dtBegin) << "a page is the shown weeks";
    EXPECT_DT(DT(2024, 2, 26), ptrView->GetViewDayDate(0));

    ptrView->EnableVScroll(FALSE);
    // 28 February is in the first row, so a week up would be 21 February, outside the grid.
    // Reaching it needs a scroll, and with scrolling off the key does nothing. The day to the left
    // is in the grid and needs none.
    ptrView->OnKeyDown(VK_UP, 1, 0);
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 2, 28), dtBegin) << "no scrolling, so the selection stays";
    ptrView->OnKeyDown(VK_LEFT, 1, 0);
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 2, 27), dtBegin) << "inside the grid it still moves";
}

TEST_F(MonthViewModel, EventTimesFollowTheColumnWidthAndTheOptions)
{
    m_control.SetMonthViewShowTimeAsClocks(TRUE);
    m_control.SetMonthViewShowEndDate(TRUE);
    CMonthViewPtr ptrView = NewView();
    CQKVCalendarPaintManager* pPaintManager = m_control.GetPaintManager();
    // The widths expected below must be measured in the font the view uses for its events. The
    // font is released before the layouts, which are handed the same device context.
    CQKVFontDC fontDC(m_dib.DC(), pPaintManager->m_pMonthViewEventPart->GetTextFont());
    int s = m_dib.DC()->GetTextExtent(CString(_T(" "))).cx;
    int nClock = pPaintManager->GetClockSize().cx;
    fontDC.ReleaseFont();

    const struct
    {
        // Mode 1 shows no time, 2 the start and 3 start and end. With no options set, each time
        // needs a space plus a clock, and the times may take up to half the column.
        int nColumnWidth;
        BOOL bShowEnd;
        DWORD dwOptions;
        // For the third case, half of 4s + 2c + 1 (s a space, c a clock) is a little over 2s + c.
        // One time needs s + c and fits; two need 2s + 2c and do not. In the 40-pixel cases with
        // options the mode follows the options, but the reserved width stays 0.
        int nMode, nWidth;
    } arCases[] = {
        {200, TRUE, 0, 3, 2 * (s + nClock)},   // both times fit half a column
        {200, FALSE, 0, 2, s + nClock},
        {4 * s + 2 * nClock + 1, TRUE, 0, 2, s + nClock},           // room for one
        {40, TRUE, 0, 1, 0},                                         // for none
        {40, TRUE, 0x1, 2, 0},                                       // the options win
        {40, TRUE, 0x3, 3, 0},
        {40, FALSE, 0x2, 1, 0},                                      // end time only with the end date
    };
    for (const auto& c : arCases)
    {
        m_control.SetMonthViewShowEndDate(c.bShowEnd);
        m_control.GetCalendarOptions()->m_dwAdditionalOptions = c.dwOptions;
        // Seven times the column width divides without a remainder, so each column is exactly
        // nColumnWidth wide.
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 7 * c.nColumnWidth, 500), FALSE);
        EXPECT_EQ(c.nMode, ptrView->GetEventTimeMode()) << c.nColumnWidth << " " << c.dwOptions;
        EXPECT_EQ(c.nWidth, ptrView->GetEventTimeWidth()) << c.nColumnWidth << " " << c.dwOptions;
    }
}

TEST_F(MonthViewModel, LongHeaderPictureIsTheLongestThatFits)
{
    CMonthViewPtr ptrView = NewView();
    // The narrow case comes last on purpose: the week-day names checked after the loop are those
    // its layout chose.
    const struct
    {
        int nColumnWidth;
        LPCTSTR pszLong;
    } arCases[] = {{200, _T("MMMM d")}, {10, _T("MM d")}};
    for (const auto& c : arCases)
    {
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 7 * c.nColumnWidth, 500), FALSE);
        // At 10 pixels the long picture stops at "MM d" and does not go on to the lone "d", so it
        // still names the month.
        EXPECT_STREQ(c.pszLong, (LPCTSTR)ptrView->m_strMonthDayHeaderFormatLong) << c.nColumnWidth;
        EXPECT_STREQ(_T("d"), (LPCTSTR)ptrView->m_strMonthDayHeaderFormatShort);
    }
    // Abbreviated week-day names in narrow columns.
    EXPECT_STREQ(_T("Mon"), (LPCTSTR)ptrView->GetGrid()->GetWeekDayHeaderTexts()[0]);
    EXPECT_STREQ(_T("Sun"), (LPCTSTR)ptrView->GetGrid()->GetWeekDayHeaderTexts()[6]);
}

// A single-day event of the classic month view: its row less 6 pixels on the left and 7 on the right, the
// start time n pixels wide, the end time one pixel after it, the text 5 pixels after the last time, each
// clamped to the event's right edge; the editor takes the text up to the cell's right edge. A subject cut
// short by its cell gets a tooltip.
TEST_F(MonthViewModel, SingleDayEventPutsItsTimesBeforeItsText)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("Stand-up"));
    m_control.SetMonthViewShowEndDate(TRUE);
    CMonthViewPtr ptrView = NewView();
    ptrView->Populate();
    CQKVCalendarPaintManager* pPaintManager = m_control.GetPaintManager();
    CQKVFontDC fontDC(m_dib.DC(), pPaintManager->m_pMonthViewEventPart->GetTextFont());
    // The widest time text plus 2 pixels is the room one time takes when drawn as text; a clock
    // takes its own width plus the same 2.
    const int nTextTime = m_dib.DC()->GetTextExtent(ptrView->GetMaxTimeText()).cx + 2;
    fontDC.ReleaseFont();
    const int nClock = pPaintManager->GetClockSize().cx + 2;
    // If both widths were equal, the cases with texts and with clocks could not be told apart and
    // either would pass for the other.
    ASSERT_NE(nTextTime, nClock);

    const struct
    {
        const char* pszName;
        BOOL bClocks;
        DWORD dwOptions;
        // n is the width of one time. In the narrow case the column is 2n wide and the event at
        // least 13 pixels less, so the end time is cut at the event's right edge and no width is
        // left for the text, hence the tooltip.
        int nColumnWidth, nMode, n;
        BOOL bToolTip;
    } arCases[] = {
        {"start and end as texts", FALSE, 0x3, 200, 3, nTextTime, FALSE},
        {"start and end as clocks", TRUE, 0x3, 200, 3, nClock, FALSE},
        {"start only", FALSE, 0x1, 200, 2, nTextTime, FALSE},
        {"a narrow cell clamps them", FALSE, 0x3, 2 * nTextTime, 3, nTextTime, TRUE},
        {"no times", FALSE, 0, 40, 1, 0, TRUE},
    };
    for (const auto& c : arCases)
    {
        SCOPED_TRACE(c.pszName);
        // Both settings must be made before the layout, which picks the mode and places the
        // rectangles from them.
        m_control.SetMonthViewShowTimeAsClocks(c.bClocks);
        m_control.GetCalendarOptions()->m_dwAdditionalOptions = c.dwOptions;
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 7 * c.nColumnWidth, 500), FALSE);
        ASSERT_EQ(c.nMode, ptrView->GetEventTimeMode());
        CQKVCalendarMonthViewEvent* pEvent = ptrView->GetViewDay(9)->GetViewGroup(0)->GetViewEvent(0);
        ASSERT_TRUE(pEvent);

        CRect rcMax = ptrView->GetViewDay(9)->GetEventsRect(), rcEvent = pEvent->GetEventRect();
        const int h = ptrView->GetRowHeight();
        EXPECT_EQ(CRect(rcMax.left + 6, rcMax.top + 1, rcMax.right - 7, rcMax.top + h - 1), rcEvent);
        // The widest rectangle spans the full width of the events area but keeps the event's own
        // top and bottom.
        EXPECT_EQ(CRect(rcMax.left, rcEvent.top, rcMax.right, rcEvent.bottom), pEvent->GetEventMaxRect());
        const int L = rcEvent.left, R = rcEvent.right;
        int nTextLeft = L;
        if (c.nMode >= 2)
        {
            EXPECT_EQ(L, pEvent->GetStartTimeRect().left);
            EXPECT_EQ(std::min(L + c.n, R), pEvent->GetStartTimeRect().right);
            nTextLeft = std::min(L + c.n + 1, R);
        }
        if (c.nMode == 3)
        {
            EXPECT_EQ(std::min(L + c.n + 1, R), pEvent->GetEndTimeRect().left);
            EXPECT_EQ(std::min(L + 2 * c.n + 1, R), pEvent->GetEndTimeRect().right);
            // Worked for L = 10 and n = 30 with room to spare: the start time is 10 to 40, the end
            // time 41 to 71, and the next free pixel is 72. The gap added below moves the text to
            // 77.
            nTextLeft = std::min(L + 2 * c.n + 2, R);
        }
        // The gap belongs to the times. Without them the text starts at the event's left edge.
        if (c.nMode >= 2)
            nTextLeft = std::min(nTextLeft + 5, R);
        EXPECT_EQ(CRect(nTextLeft, rcEvent.top, R, rcEvent.bottom), pEvent->GetTextRect());
        // The editor starts one pixel right of the text and ends one pixel above the event's
        // bottom. It reaches the right edge of the cell, not of the event, so it has some width
        // even where the text has none.
        EXPECT_EQ(CRect(nTextLeft + 1, rcEvent.top, rcMax.right, rcEvent.bottom - 1), pEvent->GetSubjectEditorRect());
        pEvent->OnPostAdjustLayout();
        EXPECT_EQ(c.bToolTip, pEvent->IsToolTipEnabled());

        // The time width the view reserves, less 4 pixels, moves the event; the text after it edits it.
        const int nTimeZone = std::max(ptrView->GetEventTimeWidth() - 4, 0);
        const int y = rcEvent.CenterPoint().y;
        QKV_CALENDAR_HITTESTINFO_MONTH_VIEW hit;
        ASSERT_TRUE(pEvent->HitTestEx(CPoint(L, y), &hit));
        EXPECT_EQ(nTimeZone > 0 ? (UINT)qkvCalendarHitTestEventDragArea : (UINT)qkvCalendarHitTestEventTextArea,
                  hit.uHitCode);
        // A rectangle's right edge lies outside it, so the point is held at R - 1 to stay within
        // the event.
        ASSERT_TRUE(pEvent->HitTestEx(CPoint(std::min(L + nTimeZone, R - 1), y), &hit));
        EXPECT_EQ((UINT)qkvCalendarHitTestEventTextArea, hit.uHitCode);
        // The narrow cells can still show times, because the options force the mode, but the
        // reserved width is 0 there and nothing is left for dragging.
        EXPECT_EQ(c.nColumnWidth == 200, nTimeZone > 0) << "only the wide cells keep room for the times";
    }
}

TEST_F(MonthViewModel, HiddenEventsAnswerTheirTextSizesAfterTextAndFontChanges)
{
    // A crowded Wednesday: long subjects are cut short in a cell 100 pixels wide, the later rows hidden.
    const struct
    {
        LPCTSTR pszSubject;
        BOOL bLong;
    } arEvents[] = {{_T("Lunch"), FALSE},
                    {_T("A subject far too long for its cell"), TRUE},
                    {_T("Call"), FALSE},
                    {_T("Quarterly planning with the whole team"), TRUE},
                    {_T("Gym"), FALSE},
                    {_T("Dentist appointment downtown"), TRUE}};
    std::vector<CQKVCalendarEventPtr> arAdded;
    // The events start an hour apart, from 8:00 to 13:00, so their order in the day's group
    // matches their order in arEvents and the same index serves both.
    for (int i = 0; i < 6; i++)
        arAdded.push_back(Add(DT(2024, 3, 6, 8 + i), DT(2024, 3, 6, 9 + i), arEvents[i].pszSubject));
    CMonthViewPtr ptrView = NewView();
    CDC* pDC = m_dib.DC();
    // Populates and lays out the view afresh and answers Wednesday's group. The result of an
    // earlier call is not used after a new one, since the view may have made its events again.
    auto Group = [&]() {
        ptrView->Populate();
        ptrView->AdjustLayout(pDC, CRect(0, 0, 700, 300), TRUE);
        return ptrView->GetViewDay(9)->GetViewGroup(0);
    };
    CQKVCalendarMonthViewGroup* pGroup = Group();
    ASSERT_EQ(6, pGroup->GetViewEventsCount());
    EXPECT_GE(ExpectCellTextSizesMeasuredAnew<QKV_CALENDAR_HITTESTINFO_MONTH_VIEW>(&m_control, pDC, pGroup), 3);
    // The tooltip state is checked for the hidden rows too: it tells whether the subject fits the
    // cell's width, not whether the row shows.
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(arEvents[i].bLong, pGroup->GetViewEvent(i)->IsToolTipEnabled()) << i;
    // Laid out again, each answers the same.
    ExpectCellTextSizesMeasuredAnew<QKV_CALENDAR_HITTESTINFO_MONTH_VIEW>(&m_control, pDC, Group());

    // A hidden event renamed short, another given a place: their sizes follow the texts.
    arAdded[5]->SetSubject(_T("Dentist"));
    arAdded[4]->SetLocation(_T("The sports hall by the river"));
    // Setting the subject or the location changes the event object; passing it to the provider is
    // what makes the change one the next populate has to follow.
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(arAdded[5]));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(arAdded[4]));
    pGroup = Group();
    EXPECT_GE(ExpectCellTextSizesMeasuredAnew<QKV_CALENDAR_HITTESTINFO_MONTH_VIEW>(&m_control, pDC, pGroup), 3);
    // The two answers swap. Event 4, "Call"-short before, is cut now that the place adds to its
    // text, and event 5 fits once it is just "Dentist".
    EXPECT_TRUE(pGroup->GetViewEvent(4)->IsToolTipEnabled());
    EXPECT_FALSE(pGroup->GetViewEvent(5)->IsToolTipEnabled());

    // A larger font for the events' texts: every size is measured in it.
    const CSize szLunch = pGroup->GetViewEvent(0)->GetTextSize();
    // The font is set on the day view's event part, yet the month view's texts are expected to
    // grow with it.
    CQKVCalendarPaintManager::CDayViewEventPart* pPart = m_control.GetPaintManager()->m_pDayViewEventPart;
    SetLargeEventFont(pPart);
    pGroup = Group();
    ExpectCellTextSizesMeasuredAnew<QKV_CALENDAR_HITTESTINFO_MONTH_VIEW>(&m_control, pDC, pGroup);
    EXPECT_GT(pGroup->GetViewEvent(0)->GetTextSize().cx, szLunch.cx);
    EXPECT_TRUE(pGroup->GetViewEvent(0)->IsToolTipEnabled()) << "even the short subject is cut short now";
    pPart->m_fntText.m_fntCustom.DeleteObject();
}

// A view event answers whether its event spans days from the provider's unchanging event; once it takes
// a copy of its own to change, it answers for the copy as it changes.
TEST_F(MonthViewModel, AViewEventAnswersWhetherItSpansDaysForTheCopyItChanges)
{
    Add(DT(2024, 3, 6, 8), DT(2024, 3, 6, 9), _T("Call"));
    CMonthViewPtr ptrView = NewView();
    ptrView->Populate();
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 700, 300), TRUE);
    CQKVCalendarViewEvent* pViewEvent = ptrView->GetViewDay(9)->GetViewGroup(0)->GetViewEvent(0);
    // PeekEvent must come before GetEvent here: peeking leaves the provider's stored event in
    // place, while GetEvent swaps in a copy that can be changed, as the check on pCopy shows.
    ASSERT_TRUE(pViewEvent->PeekEvent()->IsStoredObject());
    EXPECT_FALSE(pViewEvent->IsMultidayEvent());
    CQKVCalendarEvent* pCopy = pViewEvent->GetEvent();
    ASSERT_FALSE(pCopy->IsStoredObject());
    EXPECT_FALSE(pViewEvent->IsMultidayEvent());
    pCopy->SetEndTime(DT(2024, 3, 8, 9));
    EXPECT_TRUE(pViewEvent->IsMultidayEvent());
    // The end goes back to the day of the start, so the times alone no longer span days. The
    // answer stays TRUE because an all-day event counts as one that spans days.
    pCopy->SetAllDayEvent(TRUE);
    pCopy->SetEndTime(DT(2024, 3, 6, 9));
    EXPECT_TRUE(pViewEvent->IsMultidayEvent());
}

TEST_F(MonthViewModel, HiddenEventsAskForTheirTextsOnlyWhenTheirSizesAreAskedFor)
{
    for (int i = 0; i < 6; i++)
        Add(DT(2024, 3, 6, 8 + i), DT(2024, 3, 6, 9 + i), _T("Call"));
    CMonthViewPtr ptrView = NewView();
    // The steps go in as a callback, so the helper decides when the view is populated and laid out
    // and can watch what is asked for around it.
    ExpectHiddenTextsAskedWhenNeeded<CQKVCalendarMonthViewGroup>(&m_control, m_dib.DC(), [&]() {
        ptrView->Populate();
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 700, 300), TRUE);
        return ptrView->GetViewDay(9)->GetViewGroup(0);
    });
}

TEST_F(MonthViewModel, TextSizesFollowTheApplicationsSubjectsFromLayoutToLayout)
{
    // Runs from 5 to 7 March, so Wednesday's group holds its middle piece beside the six
    // single-day events, whose subjects alternate between long and short.
    Add(DT(2024, 3, 5, 10), DT(2024, 3, 7, 15), _T("Conference"));
    for (int i = 0; i < 6; i++)
        Add(DT(2024, 3, 6, 8 + i), DT(2024, 3, 6, 9 + i), i % 2 ? _T("Call") : _T("Planning the move downtown"));
    CMonthViewPtr ptrView = NewView();
    ExpectTextSizesFollowTheApplicationsSubjects<CQKVCalendarMonthViewGroup>(&m_control, m_dib.DC(), [&]() {
        ptrView->Populate();
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 700, 300), TRUE);
        return ptrView->GetViewDay(9)->GetViewGroup(0);
    });
}

TEST_F(MonthViewModel, PopulatedAgainAfterChangesShowsWhatANewViewShows)
{
    // One layout serves both the view populated again and the new one, so a difference between
    // them cannot come from the rectangle.
    auto Layout = [this](CQKVCalendarView* pView) { pView->AdjustLayout(m_dib.DC(), CRect(0, 0, 700, 518), TRUE); };
    ExpectRepopulatedLikeNew<CMonthViewPtr>(
        &m_control,
        [&]() {
            CMonthViewPtr ptrView = NewView();
            ptrView->Populate();
            Layout(ptrView);
            return ptrView;
        },
        Layout);
}

// Bars join each piece to the first view event of the next day that shows the same event with the same
// times, as the group's FindViewEvent answers it. A crowd of long events in two stores whose events share
// ids, with times a little apart (under a second, and over it), is laid out: the finder answers what
// FindViewEvent answers for every piece of every day, and each bar holds the pieces those answers chain.
TEST_F(MonthViewModel, BarsJoinThePiecesTheNextDaysFindForThem)
{
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrMine(new CQKVCalendarMemoryDataProvider());
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrOther(new CQKVCalendarMemoryDataProvider());
    ASSERT_TRUE(ptrMine->Open() && ptrOther->Open());
    // Twenty of the sixty events get a twin and each entry here serves four of them, so there are
    // twins that count as equal and twins that do not.
    const double dJitter[] = {0, 0.6, -0.4, 1.5, 0};   // seconds the twin's times lie apart
    int nTwins = 0;
    std::set<DWORD> setTwinIDs;
    for (int i = 0; i < 60; i++)
    {
        COleDateTime dtStart = DT(2024, 3, 3 + i % 9, 8 + i % 5);
        // With a midnight start and no extra hours the end is at midnight too: event 3 runs from 6
        // March 00:00 to 10 March 00:00. That tests the exclusive end along with the joining.
        if (i % 7 == 3)
            dtStart = DT(2024, 3, 3 + i % 9);   // some start at midnight
        COleDateTime dtEnd = dtStart + COleDateTimeSpan(1 + i % 4, i % 3, 0, 0);
        CString strSubject;
        strSubject.Format(_T("Long %d"), i);
        CQKVCalendarEventPtr ptrEvent = ptrMine->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(strSubject);
        ASSERT_TRUE(ptrMine->AddEvent(ptrEvent));
        if (i % 3 == 0)
        {
            // A second store's event with the same id.
            const double dShift = dJitter[(i / 3) % 5] / 86400.0;
            CQKVCalendarEventPtr ptrTwin = ptrOther->CreateNewEvent(ptrEvent->GetEventID());
            ptrTwin->SetStartTime(COleDateTime((DATE)dtStart + dShift));
            ptrTwin->SetEndTime(COleDateTime((DATE)dtEnd + dShift));
            ptrTwin->SetSubject(strSubject + _T(" twin"));
            ASSERT_TRUE(ptrOther->AddEvent(ptrTwin));
            // Counts the twins that the equality tests cannot tell from their events, that is,
            // same id and same times. These are the pieces for which the next day has two
            // candidates.
            nTwins += ptrTwin->IsEqualIDs(ptrEvent) && ptrTwin->IsEqualStartEnd(ptrEvent);
            setTwinIDs.insert(ptrEvent->GetEventID());
        }
    }
    ASSERT_GT(nTwins, 5) << "twins within a second of their events";
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    CQKVCalendarResource* pMine = new CQKVCalendarResource(&m_control);
    pMine->SetDataProvider(ptrMine, FALSE);
    ptrResources->Add(pMine, FALSE);
    CQKVCalendarResource* pOther = new CQKVCalendarResource(&m_control);
    pOther->SetDataProvider(ptrOther, FALSE);
    ptrResources->Add(pOther, FALSE);
    // The two resources bring both stores into one control, so a day's group mixes events whose
    // ids collide.
    m_control.SetResources(ptrResources);

    CMonthViewPtr ptrView = NewView();
    ptrView->Populate();
    // Tall enough for most pieces to show, so that bars run on.
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 1400, 4000), FALSE);
    int nAsked = 0, nSlaves = 0;
    for (int d = 0; d + 1 < ptrView->GetViewDayCount(); d++)
    {
        CQKVCalendarViewGroup* pGroup = ptrView->GetViewDay(d)->GetViewGroup(0);
        CQKVCalendarViewGroup* pNext = ptrView->GetViewDay(d + 1)->GetViewGroup(0);
        ASSERT_TRUE(pGroup && pNext);
        // A new finder for each pair of days, kept for the pieces of that day, so it answers a run
        // of questions about one and the same next group.
        CQKVCalendarPieceFinder finder;
        for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
        {
            CQKVCalendarViewEvent* pPiece = pGroup->GetViewEvent_(i);
            if (!pPiece->IsMultidayEvent())
                continue;
            // Null when the next day has no piece of this event, for instance on its last day. The
            // finder has to give the same null, so the comparison comes before the test of
            // pExpected.
            CQKVCalendarViewEvent* pExpected = pNext->FindViewEvent(pPiece->PeekEvent());
            EXPECT_EQ(pExpected, finder.Find(pNext, pPiece->PeekEvent())) << "day " << d << ", event " << i;
            nAsked++;
            // A visible piece of an event without a twin that runs on within the week row has the next
            // day's piece in its bar.
            const DWORD dwFlags = pPiece->GetMultiDayEventFlags();
            const BOOL bRunsOn = (dwFlags & (qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle)) &&
                                 !(dwFlags & qkvCalendarMultiDayLast);
            // Bars end with the week row, so the last column (d % 7 == 6) is left out. Twins are
            // left out as well: the first match on the next day may belong to the other store's
            // event, and two pieces can then find the same one.
            if (pExpected && d % 7 != 6 && !setTwinIDs.count(pPiece->PeekEvent()->GetEventID()) && bRunsOn &&
                pPiece->IsVisible())
            {
                // The piece that heads a bar has no master of its own and stands for itself; the
                // others name the head.
                CQKVCalendarViewEvent* pMaster = pPiece->GetMasterEvent() ? pPiece->GetMasterEvent() : pPiece;
                EXPECT_EQ(pMaster, pExpected->GetMasterEvent()) << "day " << d << ", event " << i;
                nSlaves++;
            }
        }
    }
    // Without these floors the loops could pass with next to nothing compared, for example if the
    // layout hid the pieces.
    EXPECT_GT(nAsked, 100);
    EXPECT_GT(nSlaves, 50);
    // Each bar keeps its master's row, and no two events of a day share one.
    for (int d = 0; d < ptrView->GetViewDayCount(); d++)
    {
        CQKVCalendarViewGroup* pGroup = ptrView->GetViewDay(d)->GetViewGroup(0);
        std::set<int> setPlaces;
        for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
        {
            CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(i);
            // insert reports FALSE for a row number already in the set, which would mean that two
            // events of the day lie on the same row.
            EXPECT_TRUE(setPlaces.insert(pViewEvent->GetEventPlaceNumber()).second) << "day " << d << ", event " << i;
            if (pViewEvent->GetMasterEvent())
            {
                EXPECT_EQ(pViewEvent->GetMasterEvent()->GetEventPlaceNumber(), pViewEvent->GetEventPlaceNumber())
                    << "day " << d << ", event " << i;
            }
        }
    }
}

namespace
{
// A month-view part that records the mouse it hears and takes presses when told to.
struct CMouseMonthPart : public CQKVCalendarTheme::CTOMonthView
{
    BOOL OnLButtonDown(CCmdTarget* pObject, UINT, CPoint point) override
    {
        m_arHeard.push_back({pObject, point, TRUE});
        // The return value decides what follows: TRUE keeps the press from the view, FALSE lets
        // the view handle it.
        return m_bTakesPresses;
    }
    void OnMouseMove(CCmdTarget* pObject, UINT, CPoint point) override { m_arHeard.push_back({pObject, point, FALSE}); }
    struct HEARD
    {
        CCmdTarget* pObject;
        CPoint point;
        BOOL bPress;
    };
    std::vector<HEARD> m_arHeard;
    BOOL m_bTakesPresses = FALSE;
};
struct CMouseMonthTheme : public CQKVCalendarTheme
{
    CMouseMonthTheme()
    {
        m_part.SetTheme(this, this);
        // The part is a member of the theme and not a heap object of its own. The extra reference
        // keeps its count from reaching zero when a holder releases it, as a CCmdTarget deletes
        // itself at zero.
        m_part.InternalAddRef();
    }
    CQKVCalendarThemePart* GetMonthViewPart() override { return &m_part; }
    CMouseMonthPart m_part;
};
} // namespace

// With a theme, the view's month-view part hears the mouse first: a press it takes goes no further,
// one it leaves selects the day as without the part; a move reaches the part and the view.
TEST_F(MonthViewModel, TheThemesMonthPartHearsTheMouseFirst)
{
    CMouseMonthTheme* pTheme = new CMouseMonthTheme();
    m_control.SetTheme(pTheme);
    CMonthViewPtr ptrView = NewView();
    ptrView->Populate();
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 700, 500), TRUE);
    CQKVCalendarMonthViewDay* pDay = ptrView->GetViewDay(9);
    ASSERT_TRUE(pDay);
    CPoint pt = pDay->GetDayRect().CenterPoint();
    // A starting selection away from the pressed day. The taken press must leave it at 1 March, so
    // that case runs first; the press that is left then moves it to 6 March.
    ptrView->SetSelection(DT(2024, 3, 1), DT(2024, 3, 2), TRUE);
    const struct
    {
        BOOL bTakes;
        COleDateTime dtSelected;
    } arCases[] = {{TRUE, DT(2024, 3, 1)}, {FALSE, DT(2024, 3, 6)}};
    for (const auto& c : arCases)
    {
        SCOPED_TRACE(c.bTakes ? "taken" : "left");
        pTheme->m_part.m_bTakesPresses = c.bTakes;
        pTheme->m_part.m_arHeard.clear();
        // The view answers TRUE in both cases, so the result alone does not show who handled the
        // press; the selection below does.
        EXPECT_TRUE(ptrView->OnLButtonDown(0, pt));
        ASSERT_EQ(1u, pTheme->m_part.m_arHeard.size());
        EXPECT_TRUE(pTheme->m_part.m_arHeard[0].bPress);
        // The part is told the view as the object, not the day under the point.
        EXPECT_EQ(ptrView.GetInterface(FALSE), pTheme->m_part.m_arHeard[0].pObject);
        // Ends the press before the next case, so the second one starts from a released button.
        ptrView->OnLButtonUp(0, pt);
        COleDateTime dtBegin;
        ASSERT_TRUE(ptrView->GetSelection(&dtBegin));
        EXPECT_DT(c.dtSelected, dtBegin);
    }
    pTheme->m_part.m_arHeard.clear();
    ptrView->OnMouseMove(0, pt + CPoint(1, 0));
    ASSERT_EQ(1u, pTheme->m_part.m_arHeard.size());
    EXPECT_FALSE(pTheme->m_part.m_arHeard[0].bPress);
    EXPECT_EQ(pt + CPoint(1, 0), pTheme->m_part.m_arHeard[0].point);
    // Takes the theme off while the view is still alive. pTheme is not used after this, as the
    // control may have held the last reference to it.
    m_control.SetTheme(NULL);
}
