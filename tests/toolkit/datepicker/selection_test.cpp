// The date picker's selection: the runs of the selected-days collection and the mouse (click, Ctrl,
// Shift, week numbers, drags with a maximum), with the notifications that follow.
#include "datepicker_test_support.h"

using namespace datepicker_test;

namespace
{
typedef std::vector<std::pair<COleDateTime, COleDateTime>> RUNS;

class PickerSelection : public ::testing::Test
{
protected:
    PickerSelection() : m_clock(2024, 3, 5, 10, 0), m_locale(LCID_EN_US)
    {
        m_pHost->m_arCodes.clear();
        m_picker.SetShowWeekNumbers(TRUE);
        m_picker.Create(WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), RoomFor(m_picker, 1, 2, 4)), m_pHost, 7);
        m_picker.RedrawControl();   // drawn, so that the days of other months are known
    }

    CPoint Day(int nMonth, int nDay) { return DayPoint(m_picker, DT(2024, nMonth, nDay)); }
    CPoint WeekNumber(int nMonth, int nDay)
    {
        CQKVDatePickerItemDay* pDay = FindDay(m_picker, DT(2024, nMonth, nDay));
        CQKVDatePickerItemMonth* pMonth = pDay->GetMonth();
        return CPoint(pMonth->m_rcWeekNumbers.CenterPoint().x, pDay->GetRect().CenterPoint().y);
    }
    RUNS Run(int nMonth1, int nDay1, int nMonth2, int nDay2)
    {
        return {{DT(2024, nMonth1, nDay1), DT(2024, nMonth2, nDay2)}};
    }

    CNotifyHost* m_pHost = SharedHost();
    CClockScope m_clock;
    CLocaleScope m_locale;
    CTestPicker m_picker;
};
} // namespace

TEST(PickerSelectRange, DatesBeyondTheCalendarKeepTheirMonthAndDay)
{
    // Day numbers (days since 30 December 1899) of dates the date type cannot hold.
    const struct
    {
        double dDate;
        LPCSTR pszDate;
        COleDateTime dtExpected;
    } cases[] = {
        {3141253.75, "15 June 10500, 18:00", DT(9999, 6, 15)},
        {3689316, "31 December 12000", DT(9999, 12, 31)},
        {3104622, "29 February 10400", DT(9999, 2, 28)},
        {-675635.25, "3 March 50, 06:00", DT(100, 3, 3)},
        {-658836, "29 February 96", DT(100, 2, 28)},
        {-766725, "10 October 201 BC", DT(100, 10, 10)},
        {1e300, "far beyond", DT(9999, 12, 31)},
    };
    for (const auto& c : cases)
    {
        CQKVDatePickerDaysCollection days(NULL);
        days.SelectRange(COleDateTime((DATE)c.dDate), COleDateTime((DATE)c.dDate));
        COleDateTime dtMin, dtMax;
        ASSERT_TRUE(days.GetMinMax(dtMin, dtMax)) << c.pszDate;
        EXPECT_EQ(c.dtExpected, dtMin) << c.pszDate;
        EXPECT_EQ(c.dtExpected, dtMax) << c.pszDate;
    }
}

TEST_F(PickerSelection, RunsStaySortedAndMergeWhenTheyTouch)
{
    CQKVDatePickerDaysCollection days(NULL);
    auto add = [&](std::initializer_list<int> ar) {
        for (int n : ar)
            days.Add(DT(2024, 3, n));
    };
    auto runs = [&]() {
        std::vector<std::pair<int, int>> ar;
        for (int i = 0; i < days.GetSelectedBlocksCount(); i++)
        {
            auto block = days.GetSelectedBlock(i);
            ar.push_back({COleDateTime((DATE)block.nDateBegin).GetDay(), COleDateTime((DATE)(block.nDateEnd - 1)).GetDay()});
        }
        return ar;
    };
    typedef std::vector<std::pair<int, int>> R;

    add({1, 2, 3, 5, 6});
    EXPECT_EQ(R({{1, 3}, {5, 6}}), runs());
    add({4});
    EXPECT_EQ(R({{1, 6}}), runs());
    add({20, 10, 9, 11, 3});
    EXPECT_EQ(R({{1, 6}, {9, 11}, {20, 20}}), runs());
    add({8});   // touches the start of a run in the middle
    EXPECT_EQ(R({{1, 6}, {8, 11}, {20, 20}}), runs());
    EXPECT_EQ(11, days.GetSelectedDaysCount());

    days.Remove(DT(2024, 3, 3));
    days.Remove(DT(2024, 3, 8));
    days.Remove(DT(2024, 3, 20));
    days.Remove(DT(2024, 3, 25));
    EXPECT_EQ(R({{1, 2}, {4, 6}, {9, 11}}), runs());
    EXPECT_TRUE(days.Contains(DT(2024, 3, 10, 23, 59)));
    EXPECT_FALSE(days.Contains(DT(2024, 3, 3)));
    COleDateTime dtMin, dtMax;
    ASSERT_TRUE(days.GetMinMax(dtMin, dtMax));
    EXPECT_EQ(DT(2024, 3, 1), dtMin);
    EXPECT_EQ(DT(2024, 3, 11), dtMax);

    // One run, ordered and at midnight; dates outside the calendar are taken to its ends.
    days.SelectRange(DT(2024, 3, 9, 15, 0), DT(2024, 3, 7, 8, 0));
    EXPECT_EQ(R({{7, 9}}), runs());
    COleDateTime dtNull;
    dtNull.SetStatus(COleDateTime::null);
    days.SelectRange(dtNull, DT(100, 1, 3));
    ASSERT_TRUE(days.GetMinMax(dtMin, dtMax));
    EXPECT_EQ(DT(100, 1, 1), dtMin);
    days.SelectRange(COleDateTime(3e6), DT(9999, 12, 1));   // 19 September 10113
    ASSERT_TRUE(days.GetMinMax(dtMin, dtMax));
    EXPECT_EQ(DT(9999, 9, 19), dtMin);
    EXPECT_EQ(DT(9999, 12, 1), dtMax);
    // Days before 30 December 1899 have negative numbers.
    days.Clear();
    days.Add(DT(1800, 5, 2, 18, 0));
    EXPECT_TRUE(days.Contains(DT(1800, 5, 2)));
    EXPECT_FALSE(days.Contains(DT(1800, 5, 1)) || days.Contains(DT(1800, 5, 3)));
    EXPECT_FALSE(days.GetMinMax(dtMin, dtMax) && dtMin != DT(1800, 5, 2));

    // Adding a day already selected redraws nothing.
    m_picker.RedrawControl();
    m_picker.GetSelectedDays()->Add(DT(2024, 3, 4));
    EXPECT_TRUE(m_picker.IsDirty());
    m_picker.RedrawControl();
    m_picker.GetSelectedDays()->Add(DT(2024, 3, 4));
    EXPECT_FALSE(m_picker.IsDirty());
}

TEST_F(PickerSelection, ClicksReplaceCtrlClicksToggleAndShiftClicksExtend)
{
    CNotificationRecorder recorder(m_picker.GetConnection(), {QKV_NC_DATEPICKER_SELECTION_CHANGED});
    Click(m_picker, Day(3, 11));
    EXPECT_EQ(Run(3, 11, 3, 11), Runs(m_picker));
    EXPECT_EQ(1, recorder.Count(QKV_NC_DATEPICKER_SELECTION_CHANGED));
    EXPECT_EQ(std::vector<int>({QKV_DPN_SELCHANGED}), m_pHost->m_arCodes);

    Click(m_picker, Day(3, 13), MK_CONTROL);
    EXPECT_EQ(RUNS({{DT(2024, 3, 11), DT(2024, 3, 11)}, {DT(2024, 3, 13), DT(2024, 3, 13)}}), Runs(m_picker));
    Click(m_picker, Day(3, 11), MK_CONTROL);
    EXPECT_EQ(Run(3, 13, 3, 13), Runs(m_picker));

    Click(m_picker, Day(3, 20));
    Click(m_picker, Day(4, 2), MK_SHIFT);
    EXPECT_EQ(Run(3, 20, 4, 2), Runs(m_picker));
    Click(m_picker, Day(3, 18), MK_SHIFT);   // the anchor stays where the range began
    EXPECT_EQ(Run(3, 18, 3, 20), Runs(m_picker));
    EXPECT_EQ(6, recorder.Count(QKV_NC_DATEPICKER_SELECTION_CHANGED));

    // Without separate runs, a Ctrl+click on a selected day selects it again alone.
    m_picker.AllowNoncontinuousSelection(FALSE);
    Click(m_picker, Day(3, 19), MK_CONTROL);
    EXPECT_EQ(Run(3, 19, 3, 19), Runs(m_picker));
    // The multi-selection mode acts as a held Ctrl.
    m_picker.AllowNoncontinuousSelection(TRUE);
    m_picker.m_bMultiSelectionMode = TRUE;
    Click(m_picker, Day(3, 22));
    EXPECT_EQ(2u, Runs(m_picker).size());
    EXPECT_EQ((int)CQKVDatePickerControl::mouseNothing, m_picker.GetMouseMode());
}

TEST_F(PickerSelection, AFirstShiftClickSelectsItsOwnDayNotEverythingSince1899)
{
    Click(m_picker, Day(3, 15), MK_SHIFT);
    EXPECT_EQ(Run(3, 15, 3, 15), Runs(m_picker));

    // With a selection but no mouse range yet, Ctrl+Shift+click (which keeps the selection) extends it.
    CTestPicker other;
    other.Create(WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), RoomFor(other, 1, 2, 4)), m_pHost, 8);
    other.RedrawControl();
    other.GetSelectedDays()->SelectRange(DT(2024, 3, 10), DT(2024, 3, 12));
    Click(other, DayPoint(other, DT(2024, 3, 15)), MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(Run(3, 10, 3, 15), Runs(other));
}

TEST_F(PickerSelection, ADragWithAMaximumOfSevenKeepsTheSevenDaysNearestTheAnchor)
{
    m_picker.SetMaxSelCount(7);
    struct
    {
        int nFrom, nTo, nExpectFirst, nExpectLast;
    } cases[] = {{4, 13, 4, 10}, {20, 11, 14, 20}, {4, 8, 4, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nFrom);
        Press(m_picker, Day(3, c.nFrom));
        Move(m_picker, Day(3, (c.nFrom + c.nTo) / 2));
        Move(m_picker, Day(3, c.nTo));
        // While dragging, at most seven days show as selected.
        int nShown = 0;
        for (int d = 1; d <= 31; d++)
            nShown += m_picker.IsSelected(DT(2024, 3, d));
        EXPECT_EQ(c.nExpectLast - c.nExpectFirst + 1, nShown);
        Release(m_picker, Day(3, c.nTo));
        EXPECT_EQ(Run(3, c.nExpectFirst, 3, c.nExpectLast), Runs(m_picker));
    }

    // Setting a maximum below the selected count clears the selection; -1 keeps it.
    m_picker.SetSelRange(DT(2024, 3, 1), DT(2024, 3, 5));
    m_picker.SetMaxSelCount(-1);
    EXPECT_EQ(5, m_picker.GetSelectedDays()->GetSelectedDaysCount());
    m_picker.SetMaxSelCount(3);
    EXPECT_EQ(0, m_picker.GetSelectedDays()->GetSelectedDaysCount());
    m_picker.SetMaxSelCount(-1);
    // Switching separate runs off clears a selection of several runs.
    m_picker.Select(DT(2024, 3, 1));
    m_picker.Select(DT(2024, 3, 3));
    m_picker.AllowNoncontinuousSelection(FALSE);
    EXPECT_EQ(0, m_picker.GetSelectedDays()->GetSelectedDaysCount());
}

TEST_F(PickerSelection, WeekNumbersSelectWholeRowsAndDragsExtendByRowsBothWays)
{
    Click(m_picker, WeekNumber(3, 13));
    EXPECT_EQ(Run(3, 11, 3, 17), Runs(m_picker));

    Press(m_picker, WeekNumber(3, 13));
    Move(m_picker, WeekNumber(3, 27));
    Release(m_picker, WeekNumber(3, 27));
    EXPECT_EQ(Run(3, 11, 3, 31), Runs(m_picker));

    // Down first, then above the starting row: the start row and the rows above it.
    Press(m_picker, WeekNumber(3, 20));
    Move(m_picker, WeekNumber(3, 27));
    Move(m_picker, Day(3, 6));   // a day cell of the row above: still whole rows
    Release(m_picker, Day(3, 6));
    EXPECT_EQ(Run(3, 4, 3, 24), Runs(m_picker));

    // Ctrl+click on a fully selected week deselects it.
    Click(m_picker, WeekNumber(3, 13), MK_CONTROL);
    EXPECT_EQ(RUNS({{DT(2024, 3, 4), DT(2024, 3, 10)}, {DT(2024, 3, 18), DT(2024, 3, 24)}}), Runs(m_picker));
}
