// The date picker's keyboard, buttons, scroll arrows, limits and the order of its notifications.
#include "datepicker_test_support.h"

using namespace datepicker_test;

namespace
{
// Each pair holds the first and last selected day, both included, one pair per unbroken block. It
// is the type Runs returns, so a test compares the whole selection at once.
typedef std::vector<std::pair<COleDateTime, COleDateTime>> RUNS;

// Gives each test a picker with room for one row of two months, starting from 5 March 2024, 10:00.
// The clock and locale scopes are declared before the picker, so they are in force when it is
// built and end only after it is destroyed.
class PickerInput : public ::testing::Test
{
protected:
    PickerInput() : m_clock(2024, 3, 5, 10, 0), m_locale(LCID_EN_US)
    {
        m_pHost->m_arCodes.clear();
        m_pHost->m_pfnOnNotify = nullptr;
        // RoomFor runs before the picker has a window, because the paint manager can already
        // measure a month. The 4 spare pixels are too few for a further month.
        m_picker.Create(WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), RoomFor(m_picker, 1, 2, 4)), m_pHost, 7);
        m_picker.RedrawControl();
    }
    // The host outlives this fixture. The body runs before the members are destroyed, so a handler
    // left by a test cannot be called while the picker goes away.
    ~PickerInput() { m_pHost->m_pfnOnNotify = nullptr; }

    // A default-constructed COleDateTime is a valid date, so the null status has to be set by
    // hand.
    static COleDateTime NullDate()
    {
        COleDateTime dt;
        dt.SetStatus(COleDateTime::null);
        return dt;
    }
    // A list of exactly one run, so a comparison also fails when the picker holds a second block.
    static RUNS Run(COleDateTime dtFirst, COleDateTime dtLast) { return {{dtFirst, dtLast}}; }
    // The distance counts inwards from the arrow's outer side: the left edge of the left arrow,
    // the right edge of the right one. A CRect's right edge lies outside it, hence the extra 1: a
    // distance of 2 gives left + 2 or right - 3.
    CPoint ArrowPoint(BOOL bLeft, int nFromOuterEdge)
    {
        // Months are numbered along the row, so the last column of the first row has index
        // GetColumns() - 1.
        CQKVDatePickerItemMonth* pMonth = m_picker.GetMonth(bLeft ? 0 : m_picker.GetColumns() - 1);
        const CRect& rc = bLeft ? pMonth->m_rcLeftScroll : pMonth->m_rcRightScroll;
        int x = bLeft ? rc.left + nFromOuterEdge : rc.right - 1 - nFromOuterEdge;
        return CPoint(x, rc.CenterPoint().y);
    }

    // SharedHost also empties the recorded codes, the last button and the handler, so nothing
    // carries over from the test before.
    CNotifyHost* m_pHost = SharedHost();
    CClockScope m_clock;
    CLocaleScope m_locale;
    CTestPicker m_picker;
};
} // namespace

TEST_F(PickerInput, TheKeyTableMovesTheFocusAndTheSelection)
{
    // Every row starts from Wednesday 13 March 2024 as the selected day. Home and End therefore go
    // to Monday the 11th and Sunday the 17th, and with Ctrl to the ends of the month. Shift keeps
    // the 13th as the anchor, while Ctrl with an arrow moves the focus alone.
    struct
    {
        std::initializer_list<int> held;
        UINT nKey;
        COleDateTime dtFirst, dtLast, dtFocus;
    } cases[] = {
        {{}, VK_RIGHT, DT(2024, 3, 14), DT(2024, 3, 14), DT(2024, 3, 14)},
        {{}, VK_LEFT, DT(2024, 3, 12), DT(2024, 3, 12), DT(2024, 3, 12)},
        {{}, VK_DOWN, DT(2024, 3, 20), DT(2024, 3, 20), DT(2024, 3, 20)},
        {{}, VK_UP, DT(2024, 3, 6), DT(2024, 3, 6), DT(2024, 3, 6)},
        {{}, VK_NEXT, DT(2024, 4, 13), DT(2024, 4, 13), DT(2024, 4, 13)},
        {{}, VK_PRIOR, DT(2024, 2, 13), DT(2024, 2, 13), DT(2024, 2, 13)},
        {{VK_CONTROL}, VK_NEXT, DT(2025, 3, 13), DT(2025, 3, 13), DT(2025, 3, 13)},
        {{}, VK_HOME, DT(2024, 3, 11), DT(2024, 3, 11), DT(2024, 3, 11)},
        {{}, VK_END, DT(2024, 3, 17), DT(2024, 3, 17), DT(2024, 3, 17)},
        {{VK_CONTROL}, VK_HOME, DT(2024, 3, 1), DT(2024, 3, 1), DT(2024, 3, 1)},
        {{VK_CONTROL}, VK_END, DT(2024, 3, 31), DT(2024, 3, 31), DT(2024, 3, 31)},
        {{VK_SHIFT}, VK_RIGHT, DT(2024, 3, 13), DT(2024, 3, 14), DT(2024, 3, 14)},
        {{VK_SHIFT}, VK_UP, DT(2024, 3, 6), DT(2024, 3, 13), DT(2024, 3, 6)},
        {{VK_CONTROL}, VK_RIGHT, DT(2024, 3, 13), DT(2024, 3, 13), DT(2024, 3, 14)},
        {{}, VK_SPACE, DT(2024, 3, 13), DT(2024, 3, 13), NullDate()},
    };
    CNotificationRecorder recorder(m_picker.GetConnection(), {QKV_NC_DATEPICKER_SELECTION_CHANGED});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.nKey << " with " << c.held.size() << " held");
        m_picker.SetCurSel(DT(2024, 3, 13));
        // Counted after SetCurSel, so that only what the key itself causes is measured.
        size_t nBefore = recorder.m_arRecords.size();
        {
            // The scope ends before the checks, which gives the keyboard state back and keeps Ctrl
            // or Shift out of the next row.
            CKeysDown keys(c.held);
            Key(m_picker, c.nKey);
        }
        EXPECT_EQ(Run(c.dtFirst, c.dtLast), Runs(m_picker));
        // Space leaves no focused day, so the status is compared first and the date only where one
        // is expected.
        EXPECT_EQ(c.dtFocus.GetStatus(), m_picker.GetFocusedDay().GetStatus());
        if (c.dtFocus.GetStatus() == COleDateTime::valid)
        {
            EXPECT_EQ(c.dtFocus, m_picker.GetFocusedDay());
        }
        // Exactly one notification per key, even for Ctrl+Right, which leaves the selection on the
        // 13th.
        EXPECT_EQ(nBefore + 1, recorder.m_arRecords.size()) << "every navigation key notifies";
    }
    // Ctrl+Space toggles the focused day: a second day joins, the same day leaves.
    m_picker.SetCurSel(DT(2024, 3, 13));
    {
        // Right moves the focus to the 14th and leaves the 13th selected. The first Space adds the
        // 14th, making two days, and the second removes it again.
        CKeysDown keys({VK_CONTROL});
        Key(m_picker, VK_RIGHT);
        Key(m_picker, VK_SPACE);
        EXPECT_EQ(2, m_picker.GetSelectedDays()->GetSelectedDaysCount());
        Key(m_picker, VK_SPACE);
    }
    EXPECT_EQ(Run(DT(2024, 3, 13), DT(2024, 3, 13)), Runs(m_picker));

    // A month step keeps the day, limited to the month's length; other keys are not taken.
    m_picker.SetCurSel(DT(2024, 1, 31));
    // 31 January plus one month would be 31 February; 2024 is a leap year, so the day is cut to
    // the 29th.
    Key(m_picker, VK_NEXT);
    EXPECT_EQ(Run(DT(2024, 2, 29), DT(2024, 2, 29)), Runs(m_picker));
    size_t nBefore = recorder.m_arRecords.size();
    Key(m_picker, 'A');
    EXPECT_EQ(nBefore, recorder.m_arRecords.size());

    // Right to left, Left and Right follow the screen: Left is the next day.
    m_picker.SetLayoutRTL(TRUE);
    // Without the mirrored style the two rows below would test the ordinary direction, so the test
    // stops here.
    ASSERT_TRUE(m_picker.GetExStyle() & WS_EX_LAYOUTRTL);
    const struct
    {
        UINT nKey;
        COleDateTime dtExpected;
    } rtl[] = {{VK_LEFT, DT(2024, 3, 14)}, {VK_RIGHT, DT(2024, 3, 12)}};
    for (const auto& c : rtl)
    {
        m_picker.SetCurSel(DT(2024, 3, 13));
        Key(m_picker, c.nKey);
        EXPECT_EQ(Run(c.dtExpected, c.dtExpected), Runs(m_picker)) << c.nKey;
        EXPECT_EQ(c.dtExpected, m_picker.GetFocusedDay()) << c.nKey;
    }
}

TEST_F(PickerInput, ShiftExtensionStopsAtTheMaximumAndTheFocusSurvivesReceiversAndScrolling)
{
    // Two steps down take the focus from the 13th to the 27th, a span of 15 days. The selection
    // stops after 7 of them, at the 19th, while the focus goes on.
    m_picker.SetMaxSelCount(7);
    m_picker.SetCurSel(DT(2024, 3, 13));
    {
        CKeysDown keys({VK_SHIFT});
        Key(m_picker, VK_DOWN);
        Key(m_picker, VK_DOWN);
    }
    EXPECT_EQ(Run(DT(2024, 3, 13), DT(2024, 3, 19)), Runs(m_picker));
    EXPECT_EQ(DT(2024, 3, 27), m_picker.GetFocusedDay());
    // Lifts the limit; the last run of this test is 43 days long.
    m_picker.SetMaxSelCount(-1);

    // A receiver that sets the selection does not take the keyboard's focus away.
    CNotificationRecorder recorder(m_picker.GetConnection(), {QKV_NC_DATEPICKER_SELECTION_CHANGED});
    static CQKVDatePickerControl* s_pPicker;
    s_pPicker = &m_picker;
    // The receiver sets the very range it has just read, so the selection keeps its value and only
    // the focus is put to the test. It captures nothing and reaches the picker through the static
    // pointer.
    recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM) {
        COleDateTime dtFirst, dtLast;
        if (s_pPicker->GetSelRange(dtFirst, dtLast))
            s_pPicker->SetSelRange(dtFirst, dtLast);
    };
    m_picker.SetCurSel(DT(2024, 3, 13));
    // The second key matters: it reaches the 15th only if the focus is still on the 14th after the
    // receiver ran.
    Key(m_picker, VK_RIGHT);
    Key(m_picker, VK_RIGHT);
    EXPECT_EQ(DT(2024, 3, 15), m_picker.GetFocusedDay());
    EXPECT_EQ(Run(DT(2024, 3, 15), DT(2024, 3, 15)), Runs(m_picker));
    // The steps below must run without a receiver that sets the selection again.
    recorder.m_pfnOnEvent = NULL;

    // Moving past the last month scrolls, and the focus (and the selection kept by Ctrl) stays.
    m_picker.SetCurSel(DT(2024, 4, 30));
    {
        // The second Right starts from the focus that came through the scroll, so losing it at the
        // month's end would show as a wrong date.
        CKeysDown keys({VK_CONTROL});
        Key(m_picker, VK_RIGHT);
        EXPECT_EQ(DT(2024, 5, 1), m_picker.GetFocusedDay());
        Key(m_picker, VK_RIGHT);
    }
    EXPECT_EQ(DT(2024, 5, 2), m_picker.GetFocusedDay());
    EXPECT_EQ(Run(DT(2024, 4, 30), DT(2024, 4, 30)), Runs(m_picker));
    COleDateTime dtFirst, dtLast;
    ASSERT_TRUE(m_picker.GetVisibleRange(dtFirst, dtLast));
    EXPECT_TRUE(dtFirst <= DT(2024, 5, 2) && DT(2024, 5, 2) <= dtLast);
    // Shift+Down across the end extends from the same anchor.
    m_picker.SetCurSel(DT(2024, 5, 28));
    // Replaces the selection made just before, so 28 April is the anchor for the Shift keys.
    m_picker.SetCurSel(DT(2024, 4, 28));
    {
        CKeysDown keys({VK_SHIFT});
        // Six weeks are 42 days: 28 April plus 42 is 9 June, well beyond the two months that fit
        // in the window.
        for (int i = 0; i < 6; i++)
            Key(m_picker, VK_DOWN);
    }
    EXPECT_EQ(Run(DT(2024, 4, 28), DT(2024, 6, 9)), Runs(m_picker));
}

TEST_F(PickerInput, ButtonsNotifyBeforeTheirActionAndTheSelectionChangeAfter)
{
    CNotificationRecorder recorder(m_picker.GetConnection(),
                                   {QKV_NC_DATEPICKER_BUTTON_CLICKED, QKV_NC_DATEPICKER_SELECTION_CHANGED});
    static int s_nSelectedAtClick;
    static CQKVDatePickerControl* s_pPicker;
    s_pPicker = &m_picker;
    // -1 cannot be a day count, so it would show that the callback never ran.
    s_nSelectedAtClick = -1;
    // Reads the selection while the click is being reported: 3 days if the button has not acted
    // yet, 1 if Today was already selected.
    recorder.m_pfnOnEvent = [](DWORD dwCode, WPARAM, LPARAM) {
        if (dwCode == QKV_NC_DATEPICKER_BUTTON_CLICKED)
            s_nSelectedAtClick = s_pPicker->GetSelectedDays()->GetSelectedDaysCount();
    };
    m_picker.SetSelRange(DT(2024, 5, 1), DT(2024, 5, 3));
    // Moves the view away from March, so that Today has to scroll back. That is where the second
    // months-changed code in the host's list comes from.
    m_picker.EnsureVisible(DT(2024, 5, 2));
    ASSERT_EQ(DT(2024, 5, 1), m_picker.GetFirstShownMonth());

    CPoint ptToday = m_picker.GetButton(0)->m_rcButton.CenterPoint();
    Press(m_picker, ptToday);
    EXPECT_TRUE(m_picker.GetButton(0)->m_bPressed);
    EXPECT_EQ(0, recorder.Count(QKV_NC_DATEPICKER_BUTTON_CLICKED)) << "a click is a release";
    Release(m_picker, ptToday);
    // Two records in all: the SetSelRange call above sent no selection notification to the
    // recorder.
    ASSERT_EQ(2u, recorder.m_arRecords.size());
    EXPECT_EQ((DWORD)QKV_NC_DATEPICKER_BUTTON_CLICKED, recorder.m_arRecords[0].dwCode);
    EXPECT_EQ((WPARAM)QKV_IDS_DATEPICKER_TODAY, recorder.m_arRecords[0].wParam);
    EXPECT_EQ((DWORD)QKV_NC_DATEPICKER_SELECTION_CHANGED, recorder.m_arRecords[1].dwCode);
    EXPECT_EQ(3, s_nSelectedAtClick) << "10704 comes before the button's action";
    // Bringing a month into view rebuilds the months (10708).
    EXPECT_EQ(std::vector<int>({QKV_NC_DATEPICKER_MONTHS_CHANGED, QKV_DPN_BUTTONCLICKED,
                                QKV_NC_DATEPICKER_MONTHS_CHANGED, QKV_DPN_SELCHANGED}),
              m_pHost->m_arCodes);
    EXPECT_EQ(QKV_IDS_DATEPICKER_TODAY, m_pHost->m_nLastButton);
    EXPECT_EQ(Run(DT(2024, 3, 5), DT(2024, 3, 5)), Runs(m_picker));
    EXPECT_EQ(DT(2024, 3, 1), m_picker.GetFirstShownMonth());
    EXPECT_FALSE(m_picker.GetButton(0)->m_bPressed);

    // A press on None released outside it is no click.
    CPoint ptNone = m_picker.GetButton(1)->m_rcButton.CenterPoint();
    // Leaving the button with the mouse held releases its pressed look, and letting go outside
    // sends nothing, so the count stays at 2.
    Press(m_picker, ptNone);
    Move(m_picker, CPoint(1, 1));
    EXPECT_FALSE(m_picker.GetButton(1)->m_bPressed);
    Release(m_picker, CPoint(1, 1));
    EXPECT_EQ(2u, recorder.m_arRecords.size());
    // A complete click adds the button record and the selection record, which makes 4.
    Click(m_picker, ptNone);
    EXPECT_EQ(0, m_picker.GetSelectedDays()->GetSelectedDaysCount());
    EXPECT_EQ(4u, recorder.m_arRecords.size());

    // An application's own button only reports its click.
    m_picker.AddButton(1234);
    // The added button follows Today (0) and None (1). Its caption is set before SetButtonsVisible
    // to show that the call keeps it.
    m_picker.GetButton(2)->SetCaption(_T("Mine"));
    m_picker.SetButtonsVisible(TRUE, TRUE);
    EXPECT_EQ(_T("Mine"), m_picker.GetButton(2)->GetCaption());
    EXPECT_EQ(_T("Today"), m_picker.GetButton(0)->GetCaption());
    // Drops the codes of the steps before, so the list shows that this click sends one code and
    // neither a months nor a selection change.
    m_pHost->m_arCodes.clear();
    Click(m_picker, m_picker.GetButton(2)->m_rcButton.CenterPoint());
    EXPECT_EQ(std::vector<int>({QKV_DPN_BUTTONCLICKED}), m_pHost->m_arCodes);
    EXPECT_EQ(1234, m_pHost->m_nLastButton);
    recorder.m_pfnOnEvent = NULL;
}

TEST_F(PickerInput, ArrowsScrollAMonthOrAYearByTheirZonesAndKeepScrollingOnTheTimer)
{
    struct
    {
        BOOL bLeft;
        int nFromOuterEdge;
        int nMonths;
    } cases[] = {{TRUE, 2, -1}, {TRUE, -1, -12}, {FALSE, 2, 1}, {FALSE, -1, 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bLeft << " " << c.nFromOuterEdge);
        m_picker.EnsureVisible(DT(2024, 6, 1));
        // Read back rather than taken to be June, because EnsureVisible promises only that June is
        // in view.
        COleDateTime dtBefore = m_picker.GetFirstShownMonth();
        // rc refers into a month item, so the point is worked out from it before the press, which
        // changes the months shown.
        const CRect& rc = c.bLeft ? m_picker.GetMonth(0)->m_rcLeftScroll : m_picker.GetMonth(1)->m_rcRightScroll;
        // -1 means the inner zone: the outer 9 pixels are the month zone of the back arrow.
        CPoint pt = c.nFromOuterEdge >= 0 ? ArrowPoint(c.bLeft, c.nFromOuterEdge)
                                          : ArrowPoint(c.bLeft, rc.Width() - 3);
        Press(m_picker, pt);
        // The scroll comes with the press, not with the release. MonthsBetween is signed, so a
        // step back is negative.
        EXPECT_EQ(c.nMonths, CQKVDatePickerControl::MonthsBetween(m_picker.GetFirstShownMonth(), dtBefore));
        EXPECT_EQ((UINT_PTR)CQKVDatePickerControl::TIMERID_SCROLL, m_picker.GetTimerID());
        // The timer goes on month by month.
        m_picker.SendMessage(WM_TIMER, CQKVDatePickerControl::TIMERID_SCROLL);
        // The tick is sent directly, so there is no waiting. After a press in a year zone it still
        // adds a single month: 12 becomes 13, and -12 becomes -13.
        EXPECT_EQ(c.nMonths + (c.bLeft ? -1 : 1),
                  CQKVDatePickerControl::MonthsBetween(m_picker.GetFirstShownMonth(), dtBefore));
        Release(m_picker, pt);
        EXPECT_EQ(0u, m_picker.GetTimerID());
        EXPECT_EQ((int)CQKVDatePickerControl::mouseNothing, m_picker.GetMouseMode());
    }
    // Without year zones any press is a month; the month delta sets the step.
    m_picker.m_bYearsTriangle = FALSE;
    // The click below lands in the middle of the arrow and its press alone scrolls, so the
    // difference is one step of 2 months.
    m_picker.SetMonthDelta(2);
    COleDateTime dtBefore = m_picker.GetFirstShownMonth();
    Click(m_picker, ArrowPoint(FALSE, m_picker.GetMonth(1)->m_rcRightScroll.Width() / 2));
    EXPECT_EQ(2, CQKVDatePickerControl::MonthsBetween(m_picker.GetFirstShownMonth(), dtBefore));
}

TEST_F(PickerInput, LimitsHideTheArrowsAndScrollingStopsAtTheMaximumAndAtFebruaryOfTheYear100)
{
    COleDateTime dtMax = DT(2024, 6, 15), dtMin = DT(2023, 11, 20);
    m_picker.SetRange(&dtMin, &dtMax);
    // Ten months on from March would be January 2025. The second column may not pass June, the
    // month of the maximum, so the first shows May.
    m_picker.ScrollRight(10);
    EXPECT_EQ(DT(2024, 5, 1), m_picker.GetFirstShownMonth());
    EXPECT_FALSE(m_picker.GetMonth(1)->m_bShowRightScroll);
    // Stops at November 2023, the month that holds the minimum, although its first 19 days lie
    // before the limit.
    m_picker.ScrollLeft(30);
    EXPECT_EQ(DT(2023, 11, 1), m_picker.GetFirstShownMonth());
    EXPECT_FALSE(m_picker.GetMonth(0)->m_bShowLeftScroll);
    // January has allowed months on both sides, so both arrows are back.
    m_picker.EnsureVisible(DT(2024, 1, 5));
    EXPECT_TRUE(m_picker.GetMonth(0)->m_bShowLeftScroll && m_picker.GetMonth(1)->m_bShowRightScroll);

    CTestPicker early;
    early.Create(WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), RoomFor(early, 1, 1, 4)), m_pHost, 9);
    // Sunday first matters here: 1 February of the year 100 is a Monday, so the first cell is 31
    // January. From Monday the grid would begin with February itself.
    early.SetFirstDayOfWeek(1);
    early.EnsureVisible(DT(100, 5, 10));
    // COleDateTime begins at 1 January 100. The grid of that January would need days of December
    // 99, which it cannot hold, so February is the earliest month.
    early.ScrollLeft(12);
    EXPECT_EQ(DT(100, 2, 1), early.GetFirstShownMonth());
    early.ScrollLeft(1);
    EXPECT_EQ(DT(100, 2, 1), early.GetFirstShownMonth());
    ASSERT_EQ(1, early.GetMonthCount());
    EXPECT_EQ(1, early.GetMonth(0)->GetDay(0)->GetDate().GetMonth()) << "its first week reaches into January";
    // And the far end of the calendar.
    early.ScrollRight(12 * 10000);
    // December 9999 is the last month COleDateTime can hold, and the 120000 months asked for lead
    // far beyond it.
    EXPECT_EQ(DT(9999, 12, 1), early.GetFirstShownMonth());
}
