// The date picker's window, defaults, names, auto-size grid, fixed and metric layouts and hit test.
#include "datepicker_test_support.h"

#include "common/QKVTopLevelWndMsgNotifier.h"

using namespace datepicker_test;

// The shared host goes when every test has run.
static ::testing::Environment* const s_pSharedHostEnvironment =
    ::testing::AddGlobalTestEnvironment(new CSharedHostEnvironment());

namespace
{
// Leaves the window to each test, which calls Make with the size it needs. The clock and locale
// scopes are declared before the picker, so they hold from its construction until after its
// destruction.
class PickerLayout : public ::testing::Test
{
protected:
    PickerLayout() : m_clock(2024, 3, 5, 10, 0), m_locale(LCID_EN_US) {}

    // ASSERT_TRUE returns from the function it stands in, so it can be used only in one that
    // returns void.
    void Make(CSize sz)
    {
        ASSERT_TRUE(m_picker.Create(WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), sz), m_pHost, 7));
    }
    // Keeps the picker at the host's origin and changes just its size, without activating it.
    void Resize(CSize sz) { m_picker.SetWindowPos(NULL, 0, 0, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE); }
    // Asks for the part under a client point. The date comes back in the structure's st field and
    // is converted only for callers that pass pDate.
    DWORD Hit(CPoint pt, COleDateTime* pDate = NULL)
    {
        MCHITTESTINFO info = {};
        info.cbSize = sizeof(info);
        info.pt = pt;
        DWORD dwHit = m_picker.HitTest(&info);
        if (pDate)
            *pDate = COleDateTime(info.st);
        return dwHit;
    }

    CNotifyHost* m_pHost = SharedHost();
    CClockScope m_clock;
    CLocaleScope m_locale;
    CTestPicker m_picker;
};
} // namespace

TEST_F(PickerLayout, AFreshPickerShowsTodaysMonthFromMondayWithButtonsAFourPixelBorderAndAsManyMonthsAsFit)
{
    // Room for 2 x 3 months; the 10 spare pixels are too few for another row or column.
    Make(RoomFor(m_picker, 2, 3, 10));
    TCHAR szClass[32];
    ::GetClassName(m_picker.GetSafeHwnd(), szClass, 32);
    EXPECT_STREQ(QKV_DATEPICKER_CLASSNAME, szClass);
    EXPECT_EQ((UINT)(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS), (UINT)::GetClassLongPtr(m_picker.GetSafeHwnd(), GCL_STYLE));
    EXPECT_EQ((UINT)DLGC_WANTARROWS, (UINT)m_picker.SendMessage(WM_GETDLGCODE));

    EXPECT_EQ(DT(2024, 3, 1), m_picker.GetFirstShownMonth());
    // Days of the week count from 1 for Sunday, so 2 is Monday. GetDayName uses the same
    // numbering.
    EXPECT_EQ(2, m_picker.GetFirstDayOfWeek());
    EXPECT_TRUE(m_picker.IsTodayButtonVisible() && m_picker.IsNoneButtonVisible());
    EXPECT_TRUE(m_picker.GetHighlightToday());
    EXPECT_FALSE(m_picker.GetShowWeekNumbers());
    EXPECT_EQ(1, m_picker.GetBorderStyle());
    EXPECT_EQ(2, m_picker.GetRows());
    EXPECT_EQ(3, m_picker.GetColumns());
    // The months run row by row from March: 0 to 2 are the top row, 3 to 5 the bottom one, and
    // index 5 is August.
    ASSERT_EQ(6, m_picker.GetMonthCount());
    EXPECT_EQ(DT(2024, 8, 1), m_picker.GetMonth(5)->GetMonth());
    // Monday first: March 2024 begins on a Friday, so the grid starts on Monday 26 February.
    EXPECT_EQ(DT(2024, 2, 26), m_picker.GetMonth(0)->GetDay(0)->GetDate());
    // Six weeks of seven days, however many of them the month itself fills.
    EXPECT_EQ(42, m_picker.GetMonth(0)->GetDayCount());
    // Arrows stand only at the two ends of the top row.
    EXPECT_TRUE(m_picker.GetMonth(0)->m_bShowLeftScroll && m_picker.GetMonth(2)->m_bShowRightScroll);
    EXPECT_FALSE(m_picker.GetMonth(1)->m_bShowLeftScroll || m_picker.GetMonth(1)->m_bShowRightScroll);
    // Days of the month before are shown by the first month alone, and days of the month after by
    // the last. Between them the neighbouring month shows those days itself.
    EXPECT_TRUE(m_picker.GetMonth(0)->m_bShowDaysBefore && m_picker.GetMonth(5)->m_bShowDaysAfter);
    EXPECT_FALSE(m_picker.GetMonth(0)->m_bShowDaysAfter || m_picker.GetMonth(5)->m_bShowDaysBefore);

    // The months are centred in what the 4-pixel border and the button row leave.
    CRect rcArea = m_picker.GetMonthsArea();
    CRect rcClient;
    m_picker.GetClientRect(&rcClient);
    // The width left over is split equally between the two sides, inside the border.
    EXPECT_EQ(rcClient.right - rcArea.right - 4, rcArea.left - 4);

    EXPECT_EQ(_T("January"), m_picker.GetMonthName(1));
    EXPECT_EQ(_T("Sunday"), m_picker.GetDayName(1));
    // A number outside the range gives an empty string: 13 for months, 0 for days.
    EXPECT_EQ(_T(""), m_picker.GetMonthName(13));
    EXPECT_EQ(_T(""), m_picker.GetDayName(0));
}

// A month that begins on the first day of the week has its first day in the first cell; otherwise the
// cells before it hold the end of the month before, up to six days of it.
TEST_F(PickerLayout, EachMonthsGridStartsOnTheFirstDayOfTheWeekOnOrBeforeItsFirstDay)
{
    Make(RoomFor(m_picker, 2, 3, 10));
    // April 2024 begins on a Monday, June 2024 on a Saturday.
    const struct
    {
        // Item 1 is April and item 3 is June, since the view starts in March. June begins on a
        // Saturday: from Monday it has five cells before it (27 to 31 May), from Sunday six, the
        // largest number possible.
        int nFirstDayOfWeek, nMonthItem;
        COleDateTime dtFirstCell;
    } cases[] = {{2, 1, DT(2024, 4, 1)}, {2, 3, DT(2024, 5, 27)}, {1, 1, DT(2024, 3, 31)}, {1, 3, DT(2024, 5, 26)}};
    for (const auto& c : cases)
    {
        m_picker.SetFirstDayOfWeek(c.nFirstDayOfWeek);
        // Fetched again in each round, after the first day of the week has changed.
        CQKVDatePickerItemMonth* pMonth = m_picker.GetMonth(c.nMonthItem);
        ASSERT_TRUE(pMonth != NULL);
        EXPECT_EQ(c.dtFirstCell, pMonth->GetDay(0)->GetDate()) << c.nFirstDayOfWeek << ", " << c.nMonthItem;
        // The last of the 42 cells. For April from Monday that is 1 April plus 41 days, 12 May, so
        // the days run on without a gap.
        EXPECT_EQ(c.dtFirstCell + COleDateTimeSpan(41, 0, 0, 0), pMonth->GetDay(41)->GetDate());
    }
}

TEST_F(PickerLayout, TheMonthRangeCountsMonthsPartlyShownAtEitherEnd)
{
    Make(RoomFor(m_picker, 1, 1, 4));
    ASSERT_EQ(1, m_picker.GetMonthCount());
    const struct
    {
        COleDateTime dtShown;
        BOOL bWholeMonthsOnly;
        // dtSecond is the first day after the range, not its last month: a grid that touches
        // February, March and April gives 1 February, 1 May and a count of 3.
        COleDateTime dtFirst, dtSecond;
        int nCount;
    } cases[] = {
        // Monday first: March 2024's grid runs from 26 February to 7 April.
        {DT(2024, 3, 1), FALSE, DT(2024, 2, 1), DT(2024, 5, 1), 3},
        {DT(2024, 3, 1), TRUE, DT(2024, 3, 1), DT(2024, 4, 1), 1},
        // April 2024 begins on a Monday; its grid ends in May.
        {DT(2024, 4, 1), FALSE, DT(2024, 4, 1), DT(2024, 6, 1), 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "month " << c.dtShown.GetMonth() << ", whole " << c.bWholeMonthsOnly);
        m_picker.EnsureVisible(c.dtShown);
        // With a single month in the window, bringing a date into view has to make its month the
        // first one. The expected ranges depend on that.
        ASSERT_EQ(c.dtShown, m_picker.GetFirstShownMonth());
        COleDateTime dtFirst, dtSecond;
        EXPECT_EQ(c.nCount, m_picker.GetMonthRange(dtFirst, dtSecond, c.bWholeMonthsOnly));
        EXPECT_EQ(c.dtFirst, dtFirst);
        EXPECT_EQ(c.dtSecond, dtSecond);
    }
}

TEST_F(PickerLayout, TodayFollowsAClockChangeAnnouncedToTheTopLevelWindows)
{
    Make(RoomFor(m_picker, 1, 1, 4));
    COleDateTime dtToday;
    m_picker.GetToday(dtToday);
    EXPECT_EQ(DT(2024, 3, 5, 10, 0), dtToday);
    // Replaces the fixture's clock until the test ends. The picker still answers with the time it
    // stored before.
    CClockScope later(2024, 3, 9, 8, 0);
    m_picker.GetToday(dtToday);
    EXPECT_EQ(DT(2024, 3, 5, 10, 0), dtToday) << "kept until the change is announced";
    // SendMessage returns only after the notifier has handled the message, so the next call can
    // already expect the new time.
    QKVGetTopLevelWndMsgNotifier()->SendMessage(WM_TIMECHANGE);
    m_picker.GetToday(dtToday);
    EXPECT_EQ(DT(2024, 3, 9, 8, 0), dtToday);
}

TEST_F(PickerLayout, AYearRangeShapesTheAutoSizeGridAndAMaximumPullsTheFirstMonthBack)
{
    struct
    {
        // The range allows 12 months, so a larger grid has to shrink. 3 x 5 is three too many and
        // gives up a column of three; 3 x 6 is six too many and gives up a row of six. 2 x 2 stays
        // as it is, because a smaller grid is no conflict.
        int nRows, nCols, nExpectRows, nExpectCols;
    } cases[] = {{2, 7, 2, 6}, {3, 5, 3, 4}, {1, 12, 1, 12}, {2, 2, 2, 2}, {3, 6, 2, 6}};
    Make(CSize(100, 100));
    COleDateTime dtFirst = DT(2024, 1, 1), dtLast = DT(2024, 12, 31);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nRows << " x " << c.nCols);
        m_picker.SetRange(&dtFirst, &dtLast);
        Resize(RoomFor(m_picker, c.nRows, c.nCols, 4));
        EXPECT_EQ(c.nExpectRows, m_picker.GetRows());
        EXPECT_EQ(c.nExpectCols, m_picker.GetColumns());
        EXPECT_EQ(c.nExpectRows * c.nExpectCols, m_picker.GetMonthCount());
    }

    // Only a maximum: the grid of six months ends with it.
    COleDateTime dtNull;
    // The default value is a valid date, so null has to be set. Passing it four times removes the
    // year's limits, and the maximum below then stands alone.
    dtNull.SetStatus(COleDateTime::null);
    m_picker.SetRangeDates(dtNull, dtNull, dtNull, dtNull);
    Resize(RoomFor(m_picker, 1, 6, 4));
    m_picker.EnsureVisible(DT(2024, 1, 10));
    ASSERT_EQ(DT(2024, 1, 1), m_picker.GetFirstShownMonth());
    COleDateTime dtMarch = DT(2024, 3, 20);
    // January to June no longer fits under a maximum in March. The grid keeps its six months and
    // ends with March, so it starts in October 2023.
    m_picker.SetRange(NULL, &dtMarch);
    EXPECT_EQ(DT(2023, 10, 1), m_picker.GetFirstShownMonth());
    EXPECT_EQ(6, m_picker.GetMonthCount());
    EXPECT_FALSE(m_picker.GetMonth(5)->m_bShowRightScroll);
    COleDateTime dtMin, dtMax;
    // The result tells which limits are set. Here it is the maximum alone, so dtMin is not looked
    // at.
    EXPECT_EQ(2u, m_picker.GetRange(&dtMin, &dtMax));
    EXPECT_EQ(DT(2024, 3, 20), dtMax);
}

TEST_F(PickerLayout, AMinimumAfterTheMaximumShowsOneMonthInsteadOfShrinkingForever)
{
    Make(RoomFor(m_picker, 3, 4, 4));
    // The minimum is December 2024 and the maximum January 2024, so no grid has few enough months
    // to fit between them. The shrinking has to end at 1 x 1.
    m_picker.SetRangeDates(DT(2024, 12, 1), DT(2024, 1, 31), DT(2024, 12, 1), DT(2024, 1, 31));
    // A new size makes the picker work out its grid again with these limits in place.
    Resize(RoomFor(m_picker, 3, 5, 4));
    EXPECT_EQ(1, m_picker.GetRows());
    EXPECT_EQ(1, m_picker.GetColumns());
    EXPECT_EQ(1, m_picker.GetMonthCount());
}

TEST_F(PickerLayout, AClientSmallerThanOneMonthStillShowsOneMonthAtTheTopLeft)
{
    // Less than one month in both directions, so dividing the room by the month's size would give
    // no rows or columns.
    Make(CSize(60, 40));
    EXPECT_EQ(1, m_picker.GetRows());
    EXPECT_EQ(1, m_picker.GetColumns());
    EXPECT_EQ(1, m_picker.GetMonthCount());
    // Centring a month in a smaller client would give a negative position; the area is held at 0
    // instead.
    EXPECT_EQ(0, m_picker.GetMonthsArea().left);
    EXPECT_EQ(0, m_picker.GetMonthsArea().top);
    // Restricted to what was asked for: a large area still shows 1 x 2.
    m_picker.SetGridSize(1, 2, TRUE);
    // There is room for nine months, but the TRUE above makes the requested grid an upper bound.
    Resize(RoomFor(m_picker, 3, 3, 4));
    EXPECT_EQ(1, m_picker.GetRows());
    EXPECT_EQ(2, m_picker.GetColumns());
}

TEST_F(PickerLayout, HiddenButtonsGiveTheMonthsTheFullHeightAndLeaveNoButtonRowInTheMinimum)
{
    Make(CSize(300, 300));
    CRect rcWith, rcWithout;
    m_picker.GetMinReqRect(&rcWith);
    // Measured while the buttons are shown. The height must not be 0, or the comparison below
    // would hold without the row having gone.
    CSize szButton = m_picker.GetButton(0)->m_rcButton.Size();
    ASSERT_GT(szButton.cy, 0);
    m_picker.SetButtonsVisible(FALSE, FALSE);
    EXPECT_FALSE(m_picker.IsTodayButtonVisible());
    m_picker.GetMinReqRect(&rcWithout);
    EXPECT_EQ(rcWith.Height() - szButton.cy, rcWithout.Height());
    // One month is wider than the row of buttons, so hiding them changes the height alone.
    EXPECT_EQ(rcWith.Width(), rcWithout.Width());

    // Shown again, the two buttons sit side by side 10 pixels apart, centred under the months.
    m_picker.SetButtonsVisible(TRUE, FALSE);
    // The buttons come back one at a time, so the positions below also show that Today moves over
    // when None joins it.
    m_picker.SetButtonsVisible(TRUE, TRUE);
    CRect rcToday = m_picker.GetButton(0)->m_rcButton, rcNone = m_picker.GetButton(1)->m_rcButton;
    EXPECT_EQ(rcToday.right + 10, rcNone.left);
    // The button row starts one pixel below the months.
    EXPECT_EQ(rcToday.top, m_picker.GetMonthsArea().bottom + 1);

    // The minimum size fits one month with its buttons.
    EXPECT_TRUE(m_picker.SizeMinReq());
    EXPECT_EQ(1, m_picker.GetMonthCount());
}

TEST_F(PickerLayout, TheFixedLayoutStretchesTheGridWithArrowsOfAnEighthAtMost18Pixels)
{
    Make(CSize(300, 300));
    // Without auto-size the months are stretched over the client instead of being drawn at their
    // measured size.
    m_picker.SetAutoSize(FALSE);
    m_picker.SetGridSize(1, 1);
    struct
    {
        // The arrow takes width / 8 in whole pixels, at most 18: 80 gives 10, 143 gives 17, while
        // 150 (18) and 200 (25) both end at 18.
        int nMonthWidth, nArrow;
    } cases[] = {{80, 10}, {200, 18}, {150, 18}, {143, 17}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nMonthWidth);
        // The cell is deflated by 1 on each side, inside the 4-pixel border.
        Resize(CSize(c.nMonthWidth + 2 + 8, 300));
        // Fetched after the resize, so that the rectangles belong to the new layout.
        CQKVDatePickerItemMonth* pMonth = m_picker.GetMonth(0);
        ASSERT_TRUE(pMonth);
        EXPECT_EQ(c.nMonthWidth, pMonth->m_rcMonth.Width());
        EXPECT_EQ(c.nArrow, pMonth->m_rcLeftScroll.Width());
        EXPECT_EQ(c.nArrow, pMonth->m_rcRightScroll.Width());
        // In this layout the title begins where the left arrow ends. The metric layout puts the
        // arrows inside it.
        EXPECT_EQ(pMonth->m_rcLeftScroll.right, pMonth->m_rcHeader.left);
        EXPECT_EQ(18, pMonth->m_rcHeader.Height());
        EXPECT_EQ(18, pMonth->m_rcDaysOfWeek.Height());
        EXPECT_EQ(18, pMonth->m_rcWeekNumbers.Width());
        // Whole pixels again: a month of 80 has cells of 6, one of 200 has cells of 23, and the
        // remainder is not spread over them.
        int nCell = (c.nMonthWidth - 36) / 7;
        EXPECT_EQ(pMonth->m_rcDaysArea.left + 1, pMonth->GetDay(0)->GetRect().left);
        EXPECT_EQ(nCell, pMonth->GetDay(0)->GetRect().Width());
    }
    // Two rows stretched over the height: each gets half of the months area.
    m_picker.SetGridSize(2, 1);
    CRect rcArea = m_picker.GetMonthsArea();
    // The added 1 is the deflation of the cell, which here moves the month down from the middle of
    // the area.
    EXPECT_EQ(rcArea.top + rcArea.Height() / 2 + 1, m_picker.GetMonth(1)->m_rcMonth.top);
}

TEST_F(PickerLayout, HitTestsNameEveryPartWithTheTitleBeforeTheArrows)
{
    Make(CSize(250, 260));
    m_picker.SetAutoSize(FALSE);
    m_picker.SetGridSize(1, 1);
    m_picker.SetShowWeekNumbers(TRUE);
    CDib dib(250, 260);
    Print(m_picker, dib);   // drawing marks the days of other months as drawn
    CQKVDatePickerItemMonth* pMonth = m_picker.GetMonth(0);
    ASSERT_TRUE(pMonth);
    const COleDateTime none;
    // Title and arrows report the first day of the month. The cells count from Monday 26 February:
    // cell 12 is 9 March, cell 14 starts the third week on 11 March and cell 41 is 7 April.
    struct
    {
        CPoint pt;
        DWORD dwHit;
        COleDateTime dt;
    } cases[] = {
        {pMonth->m_rcHeader.CenterPoint(), MCHT_TITLEMONTH, DT(2024, 3, 1)},
        {pMonth->m_rcLeftScroll.CenterPoint(), MCHT_TITLEBTNPREV, DT(2024, 3, 1)},
        {pMonth->m_rcRightScroll.CenterPoint(), MCHT_TITLEBTNNEXT, DT(2024, 3, 1)},
        // The second column of the week-day row is Tuesday; the first row's Tuesday is 27 February.
        {CPoint(pMonth->GetDay(1)->GetRect().CenterPoint().x, pMonth->m_rcDaysOfWeek.CenterPoint().y),
         MCHT_CALENDARDAY, DT(2024, 2, 27)},
        {CPoint(pMonth->m_rcWeekNumbers.CenterPoint().x, pMonth->GetDay(14)->GetRect().CenterPoint().y),
         MCHT_CALENDARWEEKNUM, DT(2024, 3, 11)},
        {pMonth->GetDay(12)->GetRect().CenterPoint(), MCHT_CALENDARDATE, DT(2024, 3, 9)},
        {pMonth->GetDay(0)->GetRect().CenterPoint(), MCHT_CALENDARDATEPREV, DT(2024, 2, 26)},
        {pMonth->GetDay(41)->GetRect().CenterPoint(), MCHT_CALENDARDATENEXT, DT(2024, 4, 7)},
        {CPoint(2, 2), MCHT_CALENDARBK, none},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
        COleDateTime dt;
        EXPECT_EQ(c.dwHit, Hit(c.pt, &dt));
        // The background has no date, so only its code is compared.
        if (c.dwHit != MCHT_CALENDARBK)
        {
            EXPECT_EQ(c.dt, dt);
        }
    }
    EXPECT_EQ(0u, m_picker.HitTest(NULL));

    // Days of other months that the month does not show are not hit.
    m_picker.SetShowNonMonthDays(FALSE);
    // Drawn again because the drawing decides which days count as shown.
    Print(m_picker, dib);
    // The answer is 0 and not the background code, although the point lies inside the month.
    EXPECT_EQ(0u, Hit(pMonth->GetDay(0)->GetRect().CenterPoint()));

    // The metric layout puts the arrows inside the title: the title wins.
    m_picker.SetAutoSize(TRUE);
    pMonth = m_picker.GetMonth(0);
    // The check below has a meaning only where title and arrow overlap, so that is made sure of
    // first.
    ASSERT_TRUE(pMonth->m_rcHeader.PtInRect(pMonth->m_rcLeftScroll.CenterPoint()));
    EXPECT_EQ((DWORD)MCHT_TITLEMONTH, Hit(pMonth->m_rcLeftScroll.CenterPoint()));
}

TEST_F(PickerLayout, DayNamesLoseAWordTheyAllBeginWithAndTheLocaleIsReadAgainAtLayout)
{
    Make(CSize(300, 300));
    const LCID lcidChinese = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);
    // The expected name comes from the system instead of being written here. LOCALE_SDAYNAME1 is
    // Monday, which the picker numbers 2.
    CString strMonday;
    ::GetLocaleInfo(lcidChinese, LOCALE_SDAYNAME1, strMonday.GetBufferSetLength(64), 64);
    strMonday.ReleaseBuffer();
    {
        CLocaleScope chinese(lcidChinese);
        // The names are read during layout, so the new locale shows only after this call.
        m_picker.AdjustLayout(m_picker.GetControlRect());
        // Every Chinese day name begins with the same word.
        ASSERT_GT(strMonday.GetLength(), 1);
        EXPECT_EQ(strMonday.Right(1), m_picker.GetDayName(2));
        EXPECT_EQ(1, m_picker.GetDayName(1).GetLength());
    }
    // The scope has ended and English is back. English day names share an ending but no beginning,
    // so they stay whole.
    m_picker.AdjustLayout(m_picker.GetControlRect());
    EXPECT_EQ(_T("Monday"), m_picker.GetDayName(2));
    EXPECT_EQ(_T("MMMM yyyy"), m_picker.GetYearMonthFormat());
    EXPECT_EQ(_T("March 2024"), m_picker.FormatMonthTitle(DT(2024, 3, 17)));
}

TEST_F(PickerLayout, ThePictureIsCachedUntilMarkedDirtyAndADisabledPickerIsDrawnInTwoGreys)
{
    Make(CSize(300, 260));
    m_picker.RedrawControl();
    EXPECT_FALSE(m_picker.IsDirty());
    m_picker.LockRedraw();
    m_picker.SetSelRange(DT(2024, 3, 11), DT(2024, 3, 12));
    // Would normally lead to a repaint. While the lock holds, the picture just stays marked as out
    // of date.
    m_picker.InvalidateControl(TRUE);
    EXPECT_TRUE(m_picker.IsDirty()) << "no repaint while redraw is locked";
    m_picker.UnlockRedraw();
    m_picker.RedrawControl();
    EXPECT_FALSE(m_picker.IsDirty());

    m_picker.EnableWindow(FALSE);
    m_picker.RedrawControl();
    CDib dib(300, 260);
    // Reads the picture the control keeps, so the test sees what RedrawControl drew, not a fresh
    // print.
    ASSERT_TRUE(m_picker.CopyCache(dib));
    dib.Save("picker_disabled");
    // White goes to the light grey, black to the dark one, everything else to a grey between.
    int nOther = 0, nDark = 0;
    for (int y = 0; y < 260; y++)
        for (int x = 0; x < 300; x++)
        {
            COLORREF clr = dib.Pixel(x, y);
            int v = GetRValue(clr);
            // Counts a pixel that has any colour, or a grey outside 128 to 250.
            nOther += GetGValue(clr) != v || GetBValue(clr) != v || v < 128 || v > 250;
            nDark += v < 160;
        }
    EXPECT_EQ(0, nOther);
    // A blank light picture would pass the check above, so some dark pixels for text must be there
    // too.
    EXPECT_GT(nDark, 200);
    // More than half of the 78000 pixels must be the light grey that stands for white.
    EXPECT_GT(dib.Count(CRect(0, 0, 300, 260), RGB(250, 250, 250)), 300 * 260 / 2);
    m_picker.EnableWindow(TRUE);
}
