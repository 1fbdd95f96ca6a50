// The week view: two columns of three cells with the last two days sharing one, scrolling by weeks,
// the arrow keys between the columns, the date lines, the rows of its events (times, bars, end clocks,
// hit zones), the expand sign; and its drawing through the classic parts in a DIB section, with
// golden images of the fixed calendar's week.
#include "dayview_support.h"

#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/paint/QKVCalendarPaintManagerWeekView.h"
#include "calendar/views/QKVCalendarWeekView.h"

#include "golden_image.h"

using namespace calendar_test;

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarWeekView> CWeekViewPtr;

// Overrides the queued switch to the day view so that it only stores the date. The expand sign
// test can then check what was asked for while the week view stays in place.
class CSwitchRecordingControl : public CQKVCalendarControl
{
public:
    void QueueDayViewSwitch(COleDateTime dtDate) override { m_arSwitches.push_back(dtDate); }
    std::vector<COleDateTime> m_arSwitches;
};

// Each test gets its own control, with the clock and locale fixed. The views are built straight on
// the control by NewView and laid out by hand, not taken from the control as its active view.
// Events are normally put in with Add first, because a view picks them up when it is populated.
class WeekViewModel : public ::testing::Test
{
protected:
    // Wednesday 6 March 2024; Monday first.
    WeekViewModel() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409) { m_control.SetFirstDayOfWeek(2); }

    // Populate comes before the layout, since the layout places the days and events that
    // populating produced. The default of 600 by 400 is the size most expected rectangles and
    // visible counts rest on.
    CWeekViewPtr NewView(int cx = 600, int cy = 400)
    {
        CWeekViewPtr ptrView(new CQKVCalendarWeekView(&m_control));
        ptrView->Populate();
        // The DC comes from a bitmap of only 16 by 16 pixels. The layout uses it for measuring, so
        // the rectangle may be far larger than the bitmap.
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, cx, cy), TRUE);
        return ptrView;
    }
    // Creates the event through the provider and hands it back, so that a test can change it
    // later. A view that is already populated needs another Populate to show it.
    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject, BOOL bAllDay = FALSE)
    {
        CQKVCalendarData* pProvider = m_control.GetDataProvider();
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetAllDayEvent(bAllDay);
        pProvider->AddEvent(ptrEvent);
        return ptrEvent;
    }
    // Gives only the start of the selection. The check is an EXPECT because ASSERT macros return
    // without a value and do not compile in a function that returns one.
    COleDateTime Selected(CQKVCalendarWeekView* pView)
    {
        COleDateTime dtBegin;
        EXPECT_TRUE(pView->GetSelection(&dtBegin));
        return dtBegin;
    }

    // The clock and locale scopes are declared before the control, so they are in place when it is
    // constructed and end only after it is destroyed. Keep this order.
    CClockScope m_clock;
    CLocaleScope m_locale;
    CSwitchRecordingControl m_control;
    CDib m_dib{16, 16};
};
} // namespace

// The cells reach one pixel past the view on every side, so 600 by 400 is divided as 602 / 2 = 301
// wide and 402 / 3 = 134 high. The right column starts at -1 + 301 = 300. The last cell, from 267
// to 401, is halved at 334 for its two days.
TEST_F(WeekViewModel, SixCellsTheLastSharedByTheLastTwoDays)
{
    CWeekViewPtr ptrView = NewView(600, 400);
    ASSERT_EQ(7, ptrView->GetViewDayCount());
    EXPECT_EQ(qkvCalendarWeekView, ptrView->GetViewType());
    EXPECT_EQ(301, ptrView->GetLayout().nCellWidth);
    EXPECT_EQ(134, ptrView->GetLayout().nCellHeight);
    const struct
    {
        int nDay;
        CRect rc;
        COleDateTime dt;
    } arCases[] = {
        {0, CRect(-1, -1, 300, 133), DT(2024, 3, 4)},      // Monday, top left
        {2, CRect(-1, 267, 300, 401), DT(2024, 3, 6)},     // Wednesday, bottom left
        {3, CRect(300, -1, 601, 133), DT(2024, 3, 7)},     // Thursday, top right
        {5, CRect(300, 267, 601, 334), DT(2024, 3, 9)},    // Saturday over
        {6, CRect(300, 334, 601, 401), DT(2024, 3, 10)},   // Sunday
    };
    for (const auto& c : arCases)
    {
        EXPECT_EQ(c.rc, ptrView->GetViewDay(c.nDay)->GetDayRect()) << c.nDay;
        EXPECT_DT(c.dt, ptrView->GetViewDay(c.nDay)->GetDayDate());
    }
    // Valid day indexes run from 0 to 6; one past the end gives null.
    EXPECT_FALSE(ptrView->GetViewDay(7));

    // The new first day shows after the next Populate. Which days share the last cell goes by
    // position, not by weekday: with Sunday first, indexes 5 and 6 are Friday and Saturday.
    // GetDayOfWeek counts from Sunday as 1, hence 6 and 7.
    m_control.SetFirstDayOfWeek(1);
    ptrView->Populate();
    EXPECT_DT(DT(2024, 3, 3), ptrView->GetViewDayDate(0)) << "back to Sunday";
    EXPECT_EQ(6, ptrView->GetViewDay(5)->GetDayDate().GetDayOfWeek()) << "Friday over";
    EXPECT_EQ(7, ptrView->GetViewDay(6)->GetDayDate().GetDayOfWeek()) << "Saturday";
}

// Right adds three days from the left column and four from the last row's way back: Monday 4 + 3
// is Thursday 7, and Thursday 7 + 4 is Monday 11. A day outside the shown week scrolls the view,
// one scroll unit for each week.
TEST_F(WeekViewModel, ArrowKeysCrossTheColumnsAndScrollByWeeks)
{
    CWeekViewPtr ptrView = NewView();
    const struct
    {
        COleDateTime dtFrom;
        UINT nKey;
        COleDateTime dtTo;
        // The position after the key. The view starts at 180 for the week of 4 March, so 181 is
        // the week of 11 March and 182 that of 18 March.
        int nScrollPos;
    } arCases[] = {
        {DT(2024, 3, 4), VK_RIGHT, DT(2024, 3, 7), 180},    // Monday to Thursday
        {DT(2024, 3, 7), VK_RIGHT, DT(2024, 3, 11), 181},   // Thursday to next Monday, a week on
        {DT(2024, 3, 17), VK_LEFT, DT(2024, 3, 13), 181},   // Sunday to Wednesday
        {DT(2024, 3, 17), VK_DOWN, DT(2024, 3, 18), 182},
        {DT(2024, 3, 18), VK_PRIOR, DT(2024, 3, 11), 181},
    };
    // One view runs through all the cases, so the order matters: each case starts at the scroll
    // position the one before it left. Only the selection is set afresh. Left from Sunday 17 goes
    // back four days to Wednesday 13 and stays at 181.
    for (const auto& c : arCases)
    {
        ptrView->SelectDay(c.dtFrom);
        ptrView->OnKeyDown(c.nKey, 1, 0);
        EXPECT_DT(c.dtTo, Selected(ptrView));
        EXPECT_EQ(c.nScrollPos, ptrView->GetScrollPos()) << DateTimeText(c.dtFrom);
    }
    EXPECT_DT(DT(2024, 3, 11), ptrView->GetViewDayDate(0));

    {
        // The block ends the pressed Shift before the keys further down, which must move the
        // selection and not extend it.
        CKeyStateScope shift({VK_SHIFT});
        ptrView->OnKeyDown(VK_DOWN, 1, 0);
    }
    COleDateTime dtBegin, dtEnd;
    ASSERT_TRUE(ptrView->GetSelection(&dtBegin, &dtEnd));
    EXPECT_DT(DT(2024, 3, 11), dtBegin) << "Shift extends";
    // The end is exclusive. Page Up left 11 March selected, Shift with Down adds the 12th, and the
    // selection therefore ends at the start of the 13th.
    EXPECT_DT(DT(2024, 3, 13), dtEnd);

    // The view shows 11 to 17 March, so the day below Sunday 17 could be reached only by
    // scrolling. With scrolling off, the key has to leave the selection alone.
    ptrView->EnableVScroll(FALSE);
    ptrView->SelectDay(DT(2024, 3, 17));
    ptrView->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_DT(DT(2024, 3, 17), Selected(ptrView)) << "no scrolling, so the selection stays";
}

// The scroll range of 0 to 360 has the starting week in its middle, at 180. It does not limit the
// dates, because a position beyond the maximum is still taken and reported back.
TEST_F(WeekViewModel, ScrollingKeepsGoingPastTheRange)
{
    CWeekViewPtr ptrView = NewView();
    ptrView->SelectDay(DT(2024, 3, 6));
    SCROLLINFO si = {};
    ASSERT_TRUE(ptrView->GetScrollBarInfoV(&si));
    EXPECT_EQ(180, si.nPos);
    EXPECT_EQ(360, si.nMax);
    EXPECT_EQ(1u, si.nPage);

    // The second argument is the absolute position to go to: 380 - 180 = 200 weeks after the week
    // of 4 March. The selected Wednesday moves by the same 200 weeks.
    ptrView->ScrollV(360, 380);
    EXPECT_DT(DT(2024, 3, 4) + COleDateTimeSpan(200 * 7, 0, 0, 0), ptrView->GetViewDayDate(0));
    EXPECT_DT(DT(2024, 3, 6) + COleDateTimeSpan(200 * 7, 0, 0, 0), Selected(ptrView)) << "the selection moves along";
    ASSERT_TRUE(ptrView->GetScrollBarInfoV(&si));
    EXPECT_EQ(380, si.nPos);

    // The time of nine o'clock is dropped: the view starts at that week's Monday, 15 July, and the
    // selection starts at midnight of Thursday 18 July.
    ptrView->ShowDay(DT(2024, 7, 18, 9));
    EXPECT_DT(DT(2024, 7, 15), ptrView->GetViewDayDate(0));
    EXPECT_DT(DT(2024, 7, 18), Selected(ptrView));
}

TEST_F(WeekViewModel, DateLinesNameTheWeekDayInTheLongPictures)
{
    // A width of 1000 gives the date lines room for the long format. The check of
    // GetDayHeaderFormat further down makes sure that it was the one chosen, as the later texts
    // depend on it.
    CWeekViewPtr ptrView = NewView(1000, 600);
    ptrView->SetDayHeaderFormatLong(_T("MMMM d"));
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 1000, 600), TRUE);
    ASSERT_STREQ(_T("MMMM d"), (LPCTSTR)ptrView->GetDayHeaderFormat());
    // The picture "MMMM d" is not used as it stands: the weekday goes in front and the day gets
    // two digits, so 7 March reads "Thursday March 07". The names are English because of the
    // fixture's locale.
    EXPECT_STREQ(_T("Thursday March 07"), (LPCTSTR)ptrView->GetViewDay(3)->GetHeaderText());
    ptrView->SetDayHeaderFormatLong(_T("d MMMM"));
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 1000, 600), TRUE);
    EXPECT_STREQ(_T("Thursday 07 March"), (LPCTSTR)ptrView->GetViewDay(3)->GetHeaderText());
    ptrView->SetDayHeaderFormatLong(_T("d/M"));
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 1000, 600), TRUE);
    EXPECT_STREQ(_T("7/3"), (LPCTSTR)ptrView->GetViewDay(3)->GetHeaderText()) << "others as they are";

    // An application that asks for the date lines gets each with its day and may change it.
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    // Answers only for the week view's date lines that come with a day, and replaces the text
    // through the pointer in the parameters. Other items keep their texts.
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        auto* pParams = (QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam;
        if (pParams->nItem == qkvCalendarItemTextWeekViewDayHeader && pParams->pViewDay)
            *pParams->pstrText = CQKVCalendarUtils::FormatDate(pParams->pViewDay->GetDayDate(), _T("'Day' d"));
    };
    EXPECT_STREQ(_T("7/3"), (LPCTSTR)ptrView->GetViewDay(3)->GetHeaderText()) << "not asked without the flag";
    // The flag works without a new layout, because GetHeaderText asks the application at the time
    // it is called.
    m_control.GetPaintManager()->SetDynamicTextFlags(qkvCalendarItemTextWeekViewDayHeader);
    EXPECT_STREQ(_T("Day 7"), (LPCTSTR)ptrView->GetViewDay(3)->GetHeaderText());
}

// First measures a time's width in a roomy cell, then builds a cell just too narrow for it and
// lets the option bits decide. The width is measured, not written down, because it depends on the
// font.
TEST_F(WeekViewModel, TimesShowWhenThereIsRoomOrTheOptionsAskForThem)
{
    Add(DT(2024, 3, 7, 9), DT(2024, 3, 7, 10), _T("Meeting"));
    m_control.SetWeekViewShowEndDate(TRUE);
    // With no option bits set, only the room in the cell decides whether the times show.
    m_control.GetCalendarOptions()->m_dwAdditionalOptions = 0;
    CWeekViewPtr ptrWide = NewView(600, 400);
    CQKVCalendarWeekViewEvent* pWide = ptrWide->GetViewDay(3)->GetViewGroup(0)->GetViewEvent(0);
    ASSERT_TRUE(pWide);
    int n = pWide->GetStartTimeRect().Width();
    ASSERT_GT(n, 10) << "room for both times";
    EXPECT_EQ(pWide->GetStartTimeRect().right + 1, pWide->GetEndTimeRect().left);
    EXPECT_EQ(n, pWide->GetEndTimeRect().Width());
    EXPECT_EQ(pWide->GetEndTimeRect().right + 5 + 3, pWide->GetTextRect().left) << "a gap, then the icons' 3";

    // An event n + 6 pixels wide leaves a text of one pixel after a time: not enough.
    const int cx = 2 * (n + 6 + 10) - 2;
    // A column is (cx + 2) / 2 wide, here n + 16, and the event takes 10 pixels less. With n = 30,
    // cx is 90, the column 46 and the event 36. Bit 0x4 forces the start time alone, while 0x8 on
    // its own brings both times.
    const struct
    {
        DWORD dwOptions;
        BOOL bStart, bEnd;
    } arCases[] = {{0, FALSE, FALSE}, {0x4, TRUE, FALSE}, {0x8, TRUE, TRUE}};
    for (const auto& c : arCases)
    {
        m_control.GetCalendarOptions()->m_dwAdditionalOptions = c.dwOptions;
        CWeekViewPtr ptrView = NewView(cx, 400);
        CQKVCalendarWeekViewEvent* pEvent = ptrView->GetViewDay(3)->GetViewGroup(0)->GetViewEvent(0);
        ASSERT_TRUE(pEvent);
        // Guards the calculation of cx: if the margins of a cell change, this fails first and
        // shows that the cases no longer test the narrow limit.
        ASSERT_EQ(n + 6, pEvent->GetEventRect().Width());
        EXPECT_EQ(c.bStart, pEvent->GetStartTimeRect().Width() > 0) << c.dwOptions;
        EXPECT_EQ(c.bEnd, pEvent->GetEndTimeRect().Width() > 0) << c.dwOptions;
        EXPECT_GE(pEvent->GetTextRect().left, std::max(pEvent->GetStartTimeRect().right, pEvent->GetEndTimeRect().right));
    }
}

// An event over several days has a separate piece in each day's group, not one bar across the
// cells. Wednesday therefore holds the last pieces of both long events, and only the one that ends
// during the day has a clock.
TEST_F(WeekViewModel, PiecesKeepTheirOwnRowsAndTheLastShowsAnEndClock)
{
    Add(DT(2024, 3, 5, 10), DT(2024, 3, 6, 15), _T("Ends at three"));
    // An end at midnight belongs to the day before: the last piece is on Wednesday the 6th and
    // Thursday gets none.
    Add(DT(2024, 3, 5, 10), DT(2024, 3, 7), _T("Ends at midnight"));
    Add(DT(2024, 3, 4), DT(2024, 3, 5), _T("All day"), TRUE);
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("Timed"));
    CWeekViewPtr ptrView = NewView();

    CQKVCalendarWeekViewGroup* pWednesday = ptrView->GetViewDay(2)->GetViewGroup(0);
    ASSERT_EQ(2, pWednesday->GetViewEventsCount());
    for (int i = 0; i < 2; i++)
    {
        CQKVCalendarWeekViewEvent* pPiece = pWednesday->GetViewEvent(i);
        ASSERT_TRUE(pPiece->GetMultiDayEventFlags() & qkvCalendarMultiDayLast);
        // The master and slave flags would mean pieces that are tied together in one bar, which
        // this view does not use for these events.
        EXPECT_FALSE(pPiece->GetMultiDayEventFlags() & (qkvCalendarMultiDayMaster | qkvCalendarMultiDaySlave));
        BOOL bClock = pPiece->GetEvent()->GetSubject() == _T("Ends at three");
        EXPECT_EQ(bClock, pPiece->GetMultiDayEndRect().Width() > 0) << i;
        if (bClock)
        {
            // The clock's place ends one pixel beyond the event's right edge.
            EXPECT_EQ(pPiece->GetEventRect().right + 1, pPiece->GetMultiDayEndRect().right);
        }
    }

    // Zones: the left edge of an all-day bar resizes, a timed event moves by its time and edits by
    // its text.
    CQKVCalendarWeekViewGroup* pMonday = ptrView->GetViewDay(0)->GetViewGroup(0);
    ASSERT_EQ(2, pMonday->GetViewEventsCount());
    CQKVCalendarWeekViewEvent* pAllDay = pMonday->GetViewEvent(0);
    CQKVCalendarWeekViewEvent* pTimed = pMonday->GetViewEvent(1);
    // The test does not rely on the order of the two events in the group, so they are put in place
    // by what they are.
    if (!pAllDay->GetEvent()->IsAllDayEvent())
        std::swap(pAllDay, pTimed);
    ASSERT_TRUE(pAllDay->GetEvent()->IsAllDayEvent());
    // Three pixels in from either end lies in a resize zone, and the centre lies outside both. The
    // points use the laid-out rectangles, so they follow the font and the cell size.
    const struct
    {
        CQKVCalendarWeekViewEvent* pViewEvent;
        int x;
        UINT uHitCode;
    } arCases[] = {
        {pAllDay, pAllDay->GetEventRect().left + 3,
         qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeBegin},
        {pAllDay, pAllDay->GetEventRect().right - 3,
         qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeEnd},
        {pAllDay, pAllDay->GetEventRect().CenterPoint().x, qkvCalendarHitTestEventTextArea},
        {pTimed, pTimed->GetStartTimeRect().CenterPoint().x, qkvCalendarHitTestEventDragArea},
        {pTimed, pTimed->GetTextRect().CenterPoint().x, qkvCalendarHitTestEventTextArea},
    };
    for (const auto& c : arCases)
    {
        QKV_CALENDAR_HITTESTINFO_WEEK_VIEW hit;
        ASSERT_TRUE(ptrView->HitTestEx(CPoint(c.x, c.pViewEvent->GetEventRect().CenterPoint().y), &hit));
        EXPECT_EQ(c.pViewEvent, hit.pViewEvent);
        EXPECT_EQ(c.uHitCode, hit.uHitCode) << c.x;
    }
}

// Twelve events are more than a cell of 134 pixels can show. The sign's rectangle is set while
// drawing, so a click can be tested only after a Draw, and after each new layout the rectangle is
// out of date until the next one.
TEST_F(WeekViewModel, FullDayShowsTheExpandSignWhoseClickSwitchesToTheDay)
{
    for (int i = 0; i < 12; i++)
        Add(DT(2024, 3, 7, 8 + i), DT(2024, 3, 7, 9 + i), _T("Busy"));
    CWeekViewPtr ptrView = NewView();
    CQKVCalendarWeekViewDay* pDay = ptrView->GetViewDay(3);
    ASSERT_TRUE(pDay->HasHiddenEvents());
    CQKVCalendarWeekViewGroup* pGroup = pDay->GetViewGroup(0);
    EXPECT_TRUE(pGroup->GetViewEvent(0)->IsVisible());
    EXPECT_FALSE(pGroup->GetViewEvent(11)->IsVisible());
    // The drawing places the sign; a layout leaves it where the last drawing put it.
    EXPECT_TRUE(pDay->GetExpandSignRect().IsRectEmpty());
    ptrView->Draw(m_dib.DC());
    CRect rcSign = pDay->GetExpandSignRect();
    ASSERT_FALSE(rcSign.IsRectEmpty());
    EXPECT_EQ(pDay->GetDayRect().BottomRight(), rcSign.BottomRight());
    // A smaller size shows the difference: after the layout alone the sign keeps its old place,
    // and Draw then moves it to the new corner. Going back to 600 by 400 makes rcSign valid again
    // for the click.
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 500, 300), TRUE);
    EXPECT_EQ(rcSign, pDay->GetExpandSignRect());
    ptrView->Draw(m_dib.DC());
    EXPECT_EQ(pDay->GetDayRect().BottomRight(), pDay->GetExpandSignRect().BottomRight());
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 600, 400), TRUE);
    ptrView->Draw(m_dib.DC());
    ASSERT_EQ(rcSign, pDay->GetExpandSignRect());

    // Static, so that the lambda can write to it without capturing anything.
    static int s_nButton = 0;
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_USER_ACTION});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        s_nButton = ((QKV_CALENDAR_USER_ACTION_PARAMS*)wParam)->nButton;
    };
    EXPECT_TRUE(pDay->OnLButtonDown(0, rcSign.CenterPoint()));
    EXPECT_EQ(2, s_nButton) << "the week view's expand button";
    // The click goes through the control's queue with the date of the day whose sign was hit,
    // which the recording control has kept.
    ASSERT_EQ(1u, m_control.m_arSwitches.size());
    EXPECT_DT(DT(2024, 3, 7), m_control.m_arSwitches[0]);
}

// The classic layout offers an event's tooltip only when its subject does not fit; the theme's layout
// leaves every event its tooltip, over the event's whole row.
TEST_F(WeekViewModel, EventTooltipsFollowTheLayoutsOwnRule)
{
    Add(DT(2024, 3, 7, 8), DT(2024, 3, 7, 9), _T("Tea"));
    Add(DT(2024, 3, 5, 8), DT(2024, 3, 7, 9), _T("Fair"));
    for (int nPaintTheme : {0, 3})
    {
        SCOPED_TRACE(nPaintTheme);
        m_control.SetPaintTheme(nPaintTheme);
        // NewView does not serve here, because it calls AdjustLayout, and theme 3 has its own
        // layout in AdjustLayout2. A new view for each theme keeps one layout from leaving
        // anything behind for the other.
        CWeekViewPtr ptrView(new CQKVCalendarWeekView(&m_control));
        ptrView->Populate();
        if (nPaintTheme == 3)
            ptrView->AdjustLayout2(m_dib.DC(), CRect(0, 0, 600, 400), TRUE);
        else
            ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 600, 400), TRUE);
        int nVisible = 0;
        for (int d = 0; d < ptrView->GetViewDayCount(); d++)
        {
            CQKVCalendarWeekViewGroup* pGroup = ptrView->GetViewDay(d)->GetViewGroup(0);
            // A day may have no group, so the pointer is tested in the loop condition.
            for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
            {
                CQKVCalendarWeekViewEvent* pEvent = pGroup->GetViewEvent(i);
                // Hidden events and pieces with the flag 0x20 are neither checked nor counted.
                if (!pEvent->IsVisible() || (pEvent->GetMultiDayEventFlags() & 0x20))
                    continue;
                nVisible++;
                // Both subjects are short enough to fit, so the classic layout must leave every
                // tooltip off, while theme 3 must have them all on.
                EXPECT_EQ(nPaintTheme == 3, pEvent->IsToolTipEnabled()) << d << " " << i;
                EXPECT_EQ(nPaintTheme == 3 ? pEvent->GetEventMaxRect() : pEvent->GetEventRect(),
                          pEvent->GetToolTipRectRef())
                    << d << " " << i;
            }
        }
        // Without this count the test would pass even if no event had been visible and nothing had
        // been compared.
        EXPECT_GE(nVisible, 2);
    }
}

// Text sizes and tooltips of events that did not fit in the cell must follow later changes. Each
// step changes a text or the font, populates and lays out again, and compares the sizes with
// freshly measured ones.
TEST_F(WeekViewModel, HiddenEventsAnswerTheirTextSizesAfterTextAndFontChanges)
{
    std::vector<CQKVCalendarEventPtr> arAdded;
    // Long subjects are cut short in the cell, short ones are not.
    for (int i = 0; i < 12; i++)
        arAdded.push_back(Add(DT(2024, 3, 7, 8 + i), DT(2024, 3, 7, 9 + i),
                              i % 2 ? _T("Busy") : _T("Planning the move to the new offices downtown")));
    CWeekViewPtr ptrView = NewView(400, 400);
    // Returns the group after the rebuild, so that callers take the new pointer instead of keeping
    // one from before Populate.
    auto Group = [&]() {
        ptrView->Populate();
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 400, 400), TRUE);
        return ptrView->GetViewDay(3)->GetViewGroup(0);
    };
    CQKVCalendarWeekViewGroup* pGroup = Group();
    EXPECT_GT(ExpectCellTextSizesMeasuredAnew<QKV_CALENDAR_HITTESTINFO_WEEK_VIEW>(&m_control, m_dib.DC(), pGroup), 3);
    // Even indexes have the long subject and odd ones "Busy", so 10 is cut short and 11 fits.
    EXPECT_TRUE(pGroup->GetViewEvent(10)->IsToolTipEnabled());
    EXPECT_FALSE(pGroup->GetViewEvent(11)->IsToolTipEnabled());

    // The last two, hidden, change texts; then the events' font grows.
    arAdded[10]->SetSubject(_T("Move"));
    arAdded[11]->SetLocation(_T("The old town hall by the market square"));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(arAdded[10]));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(arAdded[11]));
    pGroup = Group();
    ExpectCellTextSizesMeasuredAnew<QKV_CALENDAR_HITTESTINFO_WEEK_VIEW>(&m_control, m_dib.DC(), pGroup);
    // The answers are now reversed: 10 has become "Move" and fits, while the location given to 11
    // makes its text too long. A size kept from the earlier layout would fail here.
    EXPECT_FALSE(pGroup->GetViewEvent(10)->IsToolTipEnabled());
    EXPECT_TRUE(pGroup->GetViewEvent(11)->IsToolTipEnabled());

    const CSize szMove = pGroup->GetViewEvent(10)->GetTextSize();
    // The week view's event texts follow the font of the day view's event part, so that is the one
    // to enlarge. The size taken above belongs to the same word, "Move", so only the font can make
    // it wider.
    CQKVCalendarPaintManager::CDayViewEventPart* pPart = m_control.GetPaintManager()->m_pDayViewEventPart;
    SetLargeEventFont(pPart);
    pGroup = Group();
    ExpectCellTextSizesMeasuredAnew<QKV_CALENDAR_HITTESTINFO_WEEK_VIEW>(&m_control, m_dib.DC(), pGroup);
    EXPECT_GT(pGroup->GetViewEvent(10)->GetTextSize().cx, szMove.cx);
    pPart->m_fntText.m_fntCustom.DeleteObject();
}

TEST_F(WeekViewModel, HiddenEventsAskForTheirTextsOnlyWhenTheirSizesAreAskedFor)
{
    for (int i = 0; i < 12; i++)
        Add(DT(2024, 3, 7, 8 + i), DT(2024, 3, 7, 9 + i), _T("Busy"));
    CWeekViewPtr ptrView = NewView(400, 400);
    // The helper calls the lambda whenever it needs a fresh populate and layout, and works on the
    // Thursday group it returns.
    ExpectHiddenTextsAskedWhenNeeded<CQKVCalendarWeekViewGroup>(&m_control, m_dib.DC(), [&]() {
        ptrView->Populate();
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 400, 400), TRUE);
        return ptrView->GetViewDay(3)->GetViewGroup(0);
    });
}

TEST_F(WeekViewModel, TextSizesFollowTheApplicationsSubjectsFromLayoutToLayout)
{
    // Runs from Wednesday to Friday, so Thursday's group also holds a piece of a longer event
    // beside the twelve short ones.
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 8, 15), _T("Conference"));
    for (int i = 0; i < 12; i++)
        Add(DT(2024, 3, 7, 8 + i), DT(2024, 3, 7, 9 + i), i % 2 ? _T("Busy") : _T("Planning the move downtown"));
    CWeekViewPtr ptrView = NewView(400, 400);
    ExpectTextSizesFollowTheApplicationsSubjects<CQKVCalendarWeekViewGroup>(&m_control, m_dib.DC(), [&]() {
        ptrView->Populate();
        ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 400, 400), TRUE);
        return ptrView->GetViewDay(3)->GetViewGroup(0);
    });
}

// ------------------------------------------------------------------------------------------------
// Drawing

namespace
{
// Works with a whole control and its active view, unlike the model tests above. The parameter is
// the number of the paint theme.
class WeekViewDrawing : public DayViewControl, public ::testing::WithParamInterface<int>
{
protected:
    // The fixed calendar's week from Monday 4 March 2024.
    void ShowFixedWeek(int cx, int cy, int nPaintTheme)
    {
        Create(cx, cy);
        m_control.SetPaintTheme(nPaintTheme);
        ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
        // Set before the switch, so that the control activates the view with two columns.
        m_control.SetWeekViewAsDays(FALSE);
        m_control.SwitchActiveView(qkvCalendarWeekView);
        m_control.AdjustLayout();
    }
    // Null when the active view is of another class.
    CQKVCalendarWeekView* Week() { return DYNAMIC_DOWNCAST(CQKVCalendarWeekView, m_control.GetActiveView()); }
};
} // namespace

TEST_P(WeekViewDrawing, BackgroundDividerDateLinesAndEvents)
{
    const int nTheme = GetParam();
    CSystemThemeScope noStyle(qkvWinThemeClassic);
    ShowFixedWeek(800, 600, nTheme);
    CQKVCalendarWeekView* pView = Week();
    ASSERT_TRUE(pView);
    pView->SelectDay(DT(2024, 3, 6));   // today
    CDib dib(800, 600);
    Print(dib);
    char szName[32];
    sprintf(szName, "weekview_theme%d", nTheme);
    dib.Save(szName);

    // Theme 2 paints the view light yellow, the others white; one black line between the columns.
    const COLORREF BACKGROUND = nTheme == 2 ? RGB(255, 255, 213) : RGB(255, 255, 255);
    CQKVCalendarWeekViewDay* pFriday = pView->GetViewDay(4);
    CRect rcFriday = pFriday->GetDayRect();
    EXPECT_EQ(BACKGROUND, dib.Pixel(rcFriday.right - 10, rcFriday.bottom - 10));
    // The column on the left ends where the one on the right begins. At a width of 800 a cell is
    // (800 + 2) / 2 = 401 wide, which puts the line at x = 400.
    int xDivider = pView->GetLayout().nCellWidth - 1;
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(xDivider, 300));
    EXPECT_EQ(BACKGROUND, dib.Pixel(xDivider - 2, 590));

    // Wednesday is today and selected: with theme 2 the today look with a highlight piece behind the
    // date, otherwise only the selection.
    const COLORREF HIGHLIGHT = m_control.GetPaintManager()->m_clrHighlight.GetColor();
    CQKVCalendarWeekViewDay* pWednesday = pView->GetViewDay(2);
    CRect rcDay = pWednesday->GetDayRect();
    int nHeader = pView->GetLayout().nDayHeaderHeight;
    int y = rcDay.top + 2 + (nHeader - 2) / 2;
    CQKVCalendarPaintManager::CWeekViewPart* pPart = m_control.GetPaintManager()->m_pWeekViewPart;
    // The left edge of the highlight piece behind the right-aligned date. With a right edge of 400
    // and a text 60 wide it is 400 - 1 - 60 - 7 = 332, and the pixel checked is one further in.
    int nPiece = rcDay.right - 1 - pPart->GetTextExtent(dib.DC(), pWednesday->GetHeaderText()).cx - 7;
    EXPECT_EQ(HIGHLIGHT, dib.Pixel(nPiece + 1, rcDay.top + 3));
    // Near the left end of the date line the two looks differ: theme 2 highlights only the piece
    // behind the date, the other fills the line across.
    if (nTheme == 2)
        EXPECT_NE(HIGHLIGHT, dib.Pixel(rcDay.left + 4, y));
    else
        EXPECT_EQ(HIGHLIGHT, dib.Pixel(rcDay.left + 4, y));

    // Monday's team meeting is filled with its label's colour; its lunch has none and shows the view.
    CQKVCalendarWeekViewGroup* pMonday = pView->GetViewDay(0)->GetViewGroup(0);
    ASSERT_TRUE(pMonday);
    // Counts the events that were found, so that a missing meeting or lunch fails the test and
    // does not just skip its check. The pixel near the top right corner keeps clear of the text.
    int nFound = 0;
    for (int i = 0; i < pMonday->GetViewEventsCount(); i++)
    {
        CQKVCalendarWeekViewEvent* pEvent = pMonday->GetViewEvent(i);
        CRect rc = pEvent->GetEventRect();
        if (pEvent->GetEvent()->GetSubject() == _T("Team meeting"))
        {
            EXPECT_EQ(pEvent->GetEvent()->GetLabel()->m_clrColor, dib.Pixel(rc.right - 2, rc.top + 1));
            nFound++;
        }
        if (pEvent->GetEvent()->GetSubject() == _T("Lunch"))
        {
            EXPECT_EQ(BACKGROUND, dib.Pixel(rc.right - 2, rc.top + 1));
            nFound++;
        }
    }
    EXPECT_EQ(2, nFound);
}

// Week clocks take the label's colour (selected too), else the highlight when selected, else the part's
// background.
TEST_P(WeekViewDrawing, TimeClocksInTheLabelSelectionOrBackgroundColour)
{
    ShowFixedWeek(800, 600, GetParam());
    CQKVCalendarEventPtr ptrCall = m_control.GetDataProvider()->CreateNewEvent();
    ptrCall->SetSubject(_T("Call"));
    ptrCall->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
    ptrCall->SetStartTime(DT(2024, 3, 4, 7, 0));
    ptrCall->SetEndTime(DT(2024, 3, 4, 7, 30));
    ptrCall->SetLabelID(999);   // in no label list
    ASSERT_TRUE(m_control.GetDataProvider()->AddEvent(ptrCall));
    // The view was populated before the call was added, so it has to be filled again.
    m_control.Populate();
    m_control.GetCalendarOptions()->m_dwAdditionalOptions = 0x4 | 0x8;
    m_control.SetWeekViewShowEndDate(TRUE);
    m_control.SetWeekViewShowTimeAsClocks(TRUE);
    CQKVCalendarPaintManager* pPaintManager = m_control.GetPaintManager();
    const struct
    {
        LPCTSTR pszSubject;
        BOOL bSelect;
    } arCases[] = {{_T("Call"), FALSE}, {_T("Call"), TRUE}, {_T("Team meeting"), FALSE}, {_T("Team meeting"), TRUE}};
    // Looks the event up by subject each time it is needed, so no pointer is held over a selection
    // change or a printing.
    auto Find = [this](LPCTSTR pszSubject) -> CQKVCalendarWeekViewEvent* {
        CQKVCalendarWeekViewGroup* pMonday = Week()->GetViewDay(0)->GetViewGroup(0);
        for (int i = 0; pMonday && i < pMonday->GetViewEventsCount(); i++)
        {
            if (pMonday->GetViewEvent(i)->GetEvent()->GetSubject() == pszSubject)
                return pMonday->GetViewEvent(i);
        }
        return NULL;
    };
    for (const auto& c : arCases)
    {
        ASSERT_TRUE(Find(c.pszSubject)) << c.pszSubject;
        if (c.bSelect)
            Week()->SelectViewEvent(Find(c.pszSubject), TRUE);
        else
            Week()->UnselectAllEvents();
        CDib dib(800, 600);
        Print(dib);
        CQKVCalendarWeekViewEvent* pEvent = Find(c.pszSubject);
        ASSERT_TRUE(pEvent) << c.pszSubject;
        CQKVCalendarEventLabel* pLabel = pEvent->GetEvent()->GetLabel();
        // Checks the setup first: the unknown label id must give no label and the meeting must
        // have one, or the colour cases would not cover both branches.
        ASSERT_EQ(pEvent->GetEvent()->GetSubject() == _T("Team meeting"), pLabel != NULL);
        COLORREF clrClock = pLabel ? pLabel->m_clrColor
                            : c.bSelect ? pPaintManager->m_clrHighlight.GetColor()
                                        : pPaintManager->m_pWeekViewEventPart->GetBackgroundColor();
        // Both events are in the morning: a face in the clock's colour, centred in the start place.
        CRect rc = pEvent->GetStartTimeRect();
        ASSERT_GE(rc.Width(), 15) << c.pszSubject;
        // The face is 15 pixels across and centred, and the extra 3 and 2 move the point off its
        // middle. In a place 41 wide and 17 high the point is at left + 13 + 7 + 3 and top + 1 + 8
        // + 2.
        CPoint ptFace(rc.left + (rc.Width() - 15) / 2 + 7 + 3, rc.top + (rc.Height() - 15) / 2 + 8 + 2);
        EXPECT_EQ(clrClock, dib.Pixel(ptFace.x, ptFace.y)) << c.pszSubject << c.bSelect;
    }
}

// Runs every TEST_P of the fixture with themes 0 and 2, also those defined below this line.
INSTANTIATE_TEST_SUITE_P(PaintThemes, WeekViewDrawing, ::testing::Values(0, 2));

TEST_P(WeekViewDrawing, GoldenFixedCalendarWeek)
{
    CSystemThemeScope noStyle(qkvWinThemeClassic);
    ShowFixedWeek(800, 600, GetParam());
    CDib dib(800, 600);
    Print(dib);

    // Text may shape differently under another FreeType: the date lines and the events' rows.
    CQKVCalendarWeekView* pView = Week();
    dm_test::GoldenTolerance tolerance;
    int nEvents = 0;
    for (int i = 0; i < pView->GetViewDayCount(); i++)
    {
        CQKVCalendarWeekViewDay* pDay = pView->GetViewDay(i);
        tolerance.arTextAreas.push_back(pDay->GetHeaderRect());
        // The group is tested for null because a day may have none. Everything outside the
        // collected rectangles is compared without the allowance for text.
        for (int j = 0; pDay->GetViewGroup(0) && j < pDay->GetViewGroup(0)->GetViewEventsCount(); j++)
        {
            tolerance.arTextAreas.push_back(pDay->GetViewGroup(0)->GetViewEvent(j)->GetEventRect());
            nEvents++;
        }
    }
    // A week without events would leave only the date lines to compare, so the number is checked
    // before the image.
    ASSERT_GE(nEvents, 15) << "the fixed calendar's events";
    char szName[64];
    sprintf(szName, "toolkit/calendar/golden/weekview_theme%d", GetParam());
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 800, 600, szName, tolerance));
}

// A plain TEST_F on the parameterized fixture: it runs once and must not call GetParam, which is
// why it sets the control up itself and not through ShowFixedWeek with a theme.
TEST_F(WeekViewDrawing, RightToLeftControlSwapsTheArrowKeys)
{
    Create(600, 400);
    m_control.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    m_control.SetFirstDayOfWeek(2);
    m_control.SetWeekViewAsDays(FALSE);
    m_control.SwitchActiveView(qkvCalendarWeekView);
    CQKVCalendarWeekView* pView = Week();
    ASSERT_TRUE(pView);
    pView->SelectDay(DT(2024, 3, 4));   // Monday, in the column on the right
    // In the mirrored window Left acts as Right does otherwise, so Monday 4 goes three days on to
    // Thursday 7.
    pView->OnKeyDown(VK_LEFT, 1, 0);
    COleDateTime dtBegin;
    ASSERT_TRUE(pView->GetSelection(&dtBegin));
    EXPECT_DT(DT(2024, 3, 7), dtBegin) << "left goes to the other column, as right does left to right";
}

TEST_F(WeekViewModel, PopulatedAgainAfterChangesShowsWhatANewViewShows)
{
    // The second lambda must lay out at NewView's default size of 600 by 400, or the old and the
    // new view would differ by their size alone.
    ExpectRepopulatedLikeNew<CWeekViewPtr>(
        &m_control, [this]() { return NewView(); },
        [this](CQKVCalendarView* pView) { pView->AdjustLayout(m_dib.DC(), CRect(0, 0, 600, 400), TRUE); });
}
