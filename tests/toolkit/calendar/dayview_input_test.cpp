// Selecting cells in the day view: clicks (with Shift), dragging through the cells, the time scale
// and the all-day area, the arrow and page keys with both scroll locks, and the auto-scroll near the
// edges of the rows and the columns.
#include "dayview_support.h"

using namespace calendar_test;

namespace
{
class DayViewInput : public DayViewControl
{
protected:
    // A work week of the fixed calendar's two schedules, every day shown, rows from 07:00.
    void SetUp() override
    {
        Create(1280, 600);
        ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
        m_control.SwitchActiveView(qkvCalendarWorkWeekView);
        View()->SetMinColumnWidth(0);
        m_control.AdjustScrollBars();
        View()->SetTopRow(14);
        m_control.AdjustLayout();
    }

    void Click(int nDay, int nGroup, int nRow, UINT nFlags = 0)
    {
        View()->OnLButtonDown(MK_LBUTTON | nFlags, CellPoint(Group(nDay, nGroup), nRow));
        View()->OnLButtonUp(nFlags, CellPoint(Group(nDay, nGroup), nRow));
    }
    void Key(UINT nChar) { m_control.SendMessage(WM_KEYDOWN, nChar, 0); }
    // A point of a group's all-day area below its events.
    CPoint AllDayPoint(int nDay, int nGroup)
    {
        CRect rc = Group(nDay, nGroup)->GetAllDayEventsRect();
        return CPoint(rc.CenterPoint().x, rc.bottom - 3);
    }

    // The selection as GetSelection reads it out.
    struct SELECTION
    {
        COleDateTime dtBegin, dtEnd;
        BOOL bAllDay = FALSE;
        int nGroup = -1;
    };
    SELECTION Selection()
    {
        SELECTION sel;
        EXPECT_TRUE(View()->GetSelection(&sel.dtBegin, &sel.dtEnd, &sel.bAllDay, &sel.nGroup));
        return sel;
    }
};

#define EXPECT_SELECTION(begin, end, group)                                                                   \
    do                                                                                                        \
    {                                                                                                         \
        SELECTION sel = Selection();                                                                          \
        EXPECT_DT(begin, sel.dtBegin);                                                                        \
        EXPECT_DT(end, sel.dtEnd);                                                                            \
        EXPECT_EQ(group, sel.nGroup);                                                                         \
    } while (0)
} // namespace

TEST_F(DayViewInput, WineKeepsTheKeyStateThatATestSets)
{
    EXPECT_GE(::GetKeyState(VK_SHIFT), 0);
    {
        CKeyStateScope shift({VK_SHIFT});
        EXPECT_LT(::GetKeyState(VK_SHIFT), 0);
    }
    EXPECT_GE(::GetKeyState(VK_SHIFT), 0);
}

TEST_F(DayViewInput, ClicksAndShiftClicksKeepTheAnchorCell)
{
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_SELECTION_CHANGED});
    // Row 20 is 10:00 on Tuesday in Ben's column.
    Click(1, 1, 20);
    EXPECT_SELECTION(DT(2024, 3, 5, 10), DT(2024, 3, 5, 10, 30), 1);
    EXPECT_FALSE(Selection().bAllDay);
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_SELECTION_CHANGED)) << "one notification per click";

    Click(1, 1, 24, MK_SHIFT);
    EXPECT_SELECTION(DT(2024, 3, 5, 10), DT(2024, 3, 5, 12, 30), 1);
    Click(1, 1, 18, MK_SHIFT);
    EXPECT_SELECTION(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10, 30), 1);

    // The time scale keeps the day and the group of the selection and takes the row.
    CRect rcRows = View()->GetTimeScale(1)->GetLayout().m_rcHeader;
    View()->OnLButtonDown(MK_LBUTTON, CPoint(rcRows.left + 3, Group(0, 0)->GetCellRect(30).CenterPoint().y));
    EXPECT_SELECTION(DT(2024, 3, 5, 15), DT(2024, 3, 5, 15, 30), 1);

    // The all-day area selects the day.
    View()->OnLButtonDown(MK_LBUTTON, AllDayPoint(3, 0));
    SELECTION sel = Selection();
    EXPECT_TRUE(sel.bAllDay);
    EXPECT_DT(DT(2024, 3, 7), sel.dtBegin);
    EXPECT_DT(DT(2024, 3, 8), sel.dtEnd);
    EXPECT_EQ(0, sel.nGroup);

    // A click on an event selects its cell's time in its group.
    CQKVCalendarDayViewEvent* pLunch = FindEvent(0, 1, _T("Lunch"));
    ASSERT_TRUE(pLunch);
    View()->OnLButtonDown(MK_LBUTTON, pLunch->GetEventRect().CenterPoint());
    EXPECT_TRUE(View()->HasSelectedViewEvent());
    EXPECT_EQ(1, Selection().nGroup);
}

TEST_F(DayViewInput, DraggingThroughTheAllDayAreaAndBackKeepsTheAnchor)
{
    CQKVCalendarDayView* pView = View();
    CPoint ptStart = CellPoint(Group(1, 0), 20);
    pView->OnLButtonDown(MK_LBUTTON, ptStart);
    // Down two rows and into the next day, in Ben's column: the group stays Anna's.
    pView->OnMouseMove(MK_LBUTTON, CellPoint(Group(2, 1), 22));
    EXPECT_SELECTION(DT(2024, 3, 5, 10), DT(2024, 3, 6, 11, 30), 0);

    // Up into the all-day area: whole days from the anchor's day.
    pView->OnMouseMove(MK_LBUTTON, AllDayPoint(2, 0));
    SELECTION sel = Selection();
    EXPECT_TRUE(sel.bAllDay);
    EXPECT_DT(DT(2024, 3, 5), sel.dtBegin);
    EXPECT_DT(DT(2024, 3, 7), sel.dtEnd);

    // Back into the cells: the anchor time comes back.
    pView->OnMouseMove(MK_LBUTTON, CellPoint(Group(1, 0), 17));
    sel = Selection();
    EXPECT_FALSE(sel.bAllDay);
    EXPECT_DT(DT(2024, 3, 5, 8, 30), sel.dtBegin);
    EXPECT_DT(DT(2024, 3, 5, 10, 30), sel.dtEnd);
    pView->OnLButtonUp(0, CellPoint(Group(1, 0), 17));

    // Moves without the button change nothing.
    pView->OnMouseMove(0, CellPoint(Group(3, 0), 30));
    EXPECT_SELECTION(DT(2024, 3, 5, 8, 30), DT(2024, 3, 5, 10, 30), 0);
}

TEST_F(DayViewInput, ArrowKeysMoveAndExtendTheSelection)
{
    // Down on the 23:00 cell keeps the end off midnight; on the last row nothing moves.
    View()->MoveSelection(DT(2024, 3, 5, 23, 30), FALSE, FALSE, 0);
    Key(VK_DOWN);
    EXPECT_SELECTION(DT(2024, 3, 5, 23, 29, 59), DT(2024, 3, 5, 23, 59, 59), 0);
    Key(VK_DOWN);
    EXPECT_SELECTION(DT(2024, 3, 5, 23, 29, 59), DT(2024, 3, 5, 23, 59, 59), 0);
    EXPECT_EQ(48 - View()->GetVisibleRowCount(), View()->GetTopRow()) << "the rows followed";

    // Up from an all-day selection of one day: its last cell.
    View()->MoveSelection(DT(2024, 3, 6), FALSE, TRUE, 1);
    ASSERT_TRUE(Selection().bAllDay);
    Key(VK_UP);
    EXPECT_SELECTION(DT(2024, 3, 5, 23), DT(2024, 3, 5, 23, 30), 1);
    EXPECT_FALSE(Selection().bAllDay);
    Key(VK_UP);
    EXPECT_SELECTION(DT(2024, 3, 5, 22, 30), DT(2024, 3, 5, 23), 1);

    // Left: the group before, then the last group of the day before; Right the other way.
    Key(VK_LEFT);
    EXPECT_SELECTION(DT(2024, 3, 5, 22, 30), DT(2024, 3, 5, 23), 0);
    Key(VK_LEFT);
    EXPECT_SELECTION(DT(2024, 3, 4, 22, 30), DT(2024, 3, 4, 23), 1);
    Key(VK_RIGHT);
    EXPECT_SELECTION(DT(2024, 3, 5, 22, 30), DT(2024, 3, 5, 23), 0);
    Key(VK_RIGHT);
    EXPECT_SELECTION(DT(2024, 3, 5, 22, 30), DT(2024, 3, 5, 23), 1);

    // With Shift: Down extends from the anchor; Left and Right by whole days, Left in the group,
    // Right into the first group.
    {
        CKeyStateScope shift({VK_SHIFT});
        Key(VK_DOWN);
        EXPECT_SELECTION(DT(2024, 3, 5, 22, 30), DT(2024, 3, 5, 23, 30), 1);
        Key(VK_LEFT);
        EXPECT_SELECTION(DT(2024, 3, 4, 23), DT(2024, 3, 5, 23), 1);   // upward: the anchor cell stays
        Key(VK_RIGHT);
        Key(VK_RIGHT);
        EXPECT_SELECTION(DT(2024, 3, 5, 22, 30), DT(2024, 3, 6, 23), 0);
    }

    // Left from the first day's first group shows the day before.
    View()->MoveSelection(DT(2024, 3, 4, 10, 30), FALSE, FALSE, 0);
    Key(VK_LEFT);
    EXPECT_DT(DT(2024, 3, 3), View()->GetViewDayDate(0));
    EXPECT_SELECTION(DT(2024, 3, 3, 10), DT(2024, 3, 3, 10, 30), 0);
}

// While the columns scroll by pixels, a selection moved to a column out of sight scrolls it in.
TEST_F(DayViewInput, TheSelectedColumnScrollsIntoSight)
{
    CQKVCalendarDayView* pView = View();
    pView->SetMinColumnWidth(-1);
    m_control.AdjustLayout();
    m_control.AdjustScrollBars();
    SCROLLINFO si = {};
    ASSERT_TRUE(pView->GetScrollBarInfoH(&si));
    ASSERT_EQ(0, pView->GetScrollPosH());
    CRect rcDays = pView->GetDaysRect();
    ASSERT_GT(Group(4, 1)->GetRect().right, rcDays.right) << "Friday's second column is out of sight";

    pView->MoveSelection(DT(2024, 3, 8, 10, 30), FALSE, FALSE, 1);
    EXPECT_GT(pView->GetScrollPosH(), 0);
    EXPECT_GE(Group(4, 1)->GetRect().left, rcDays.left);
    EXPECT_LE(Group(4, 1)->GetRect().right, rcDays.right);

    // Left, key by key, back to Monday's first column.
    for (int i = 0; i < 9; i++)
        Key(VK_LEFT);
    EXPECT_SELECTION(DT(2024, 3, 4, 10), DT(2024, 3, 4, 10, 30), 0);
    EXPECT_EQ(0, pView->GetScrollPosH());
}

TEST_F(DayViewInput, PageKeysAndTheScrollLocks)
{
    CQKVCalendarDayView* pView = View();
    int nVisible = pView->GetVisibleRowCount();
    ASSERT_EQ(14, pView->GetTopRow());
    ASSERT_LT(18 + nVisible, 47);
    auto Cell = [](int nRow) { return DT(2024, 3, 6) + COleDateTimeSpan(0, 0, 30 * nRow, 0); };
    pView->MoveSelection(Cell(19), FALSE, FALSE, 0);   // the 09:00 cell
    Key(VK_NEXT);
    EXPECT_EQ(48 - nVisible, pView->GetTopRow()) << "pulled back so that the last row is at the bottom";
    EXPECT_SELECTION(Cell(18 + nVisible), Cell(19 + nVisible), 0);
    Key(VK_NEXT);
    EXPECT_SELECTION(DT(2024, 3, 6, 23, 29, 59), DT(2024, 3, 6, 23, 59, 59), 0);   // stops at the last row
    Key(VK_PRIOR);
    EXPECT_EQ(std::max(48 - 2 * nVisible, 0), pView->GetTopRow());
    EXPECT_SELECTION(Cell(47 - nVisible), Cell(48 - nVisible), 0);

    // The vertical lock: the arrows stop at the visible rows, the page keys leave the end.
    pView->SetTopRow(14);
    m_control.AdjustLayout();
    pView->MoveSelection(DT(2024, 3, 6, 7, 30), FALSE, FALSE, 0);   // the top visible cell
    pView->EnableVScroll(FALSE);
    Key(VK_UP);
    EXPECT_SELECTION(DT(2024, 3, 6, 7), DT(2024, 3, 6, 7, 30), 0);
    EXPECT_EQ(14, pView->GetTopRow());
    Key(VK_NEXT);
    EXPECT_SELECTION(DT(2024, 3, 6, 7), DT(2024, 3, 6, 7, 30), 0);
    int nLastVisible = 14 + nVisible - 1;
    pView->MoveSelection(DT(2024, 3, 6) + COleDateTimeSpan(0, 0, 30 * (nLastVisible + 1), 0), FALSE, FALSE, 0);
    Key(VK_DOWN);
    EXPECT_SELECTION(DT(2024, 3, 6) + COleDateTimeSpan(0, 0, 30 * nLastVisible, 0),
                     DT(2024, 3, 6) + COleDateTimeSpan(0, 0, 30 * (nLastVisible + 1), 0), 0);
    pView->EnableVScroll(TRUE);

    // The horizontal lock: Left stops at the first shown day.
    pView->EnableHScroll(FALSE);
    pView->MoveSelection(DT(2024, 3, 4, 10, 30), FALSE, FALSE, 0);
    Key(VK_LEFT);
    EXPECT_SELECTION(DT(2024, 3, 4, 10), DT(2024, 3, 4, 10, 30), 0);
    EXPECT_DT(DT(2024, 3, 4), pView->GetViewDayDate(0));
    pView->MoveSelection(DT(2024, 3, 8, 10, 30), FALSE, FALSE, 1);
    Key(VK_RIGHT);
    EXPECT_SELECTION(DT(2024, 3, 8, 10), DT(2024, 3, 8, 10, 30), 1);
    pView->EnableHScroll(TRUE);
}

TEST_F(DayViewInput, HeldNearTheTopOrBottomTheRowsScrollOnATimer)
{
    CQKVCalendarDayView* pView = View();
    CRect rcAllDay = pView->GetAllDayEventsRect();
    CRect rcWindow;
    m_control.GetWindowRect(&rcWindow);
    int x = Group(1, 0)->GetCellRect(20).CenterPoint().x;

    pView->OnLButtonDown(MK_LBUTTON, CellPoint(Group(1, 0), 24));
    int yDown = CellPoint(Group(1, 0), 24).y;
    struct
    {
        int x, y, nDirection;
    } cases[] = {
        {x, rcAllDay.bottom + 5, CQKVCalendarDayView::qkvScrollUp},
        {x, rcAllDay.bottom + 21, CQKVCalendarDayView::qkvScrollNone},   // under the band
        {x, rcWindow.Height() - 20, CQKVCalendarDayView::qkvScrollDown},   // in the client area
        {x, yDown + 2, CQKVCalendarDayView::qkvScrollNone},              // not moved far enough
        {2, rcAllDay.bottom + 5, CQKVCalendarDayView::qkvScrollNone},    // over the time scale
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nDirection, pView->GetDragScrollDirection(c.x, c.y)) << c.x << "," << c.y;

    // Held in the top band: one row up and a 30 ms timer that replays the move.
    int nTop = pView->GetTopRow();
    pView->OnMouseMove(MK_LBUTTON, CPoint(x, rcAllDay.bottom + 5));
    EXPECT_EQ(nTop - 1, pView->GetTopRow());
    UINT uTimer = pView->GetVScrollTimerID();
    ASSERT_NE(0u, uTimer);
    m_control.SendMessage(WM_TIMER, uTimer, 0);
    EXPECT_EQ(nTop - 2, pView->GetTopRow());
    // Leaving the band stops it.
    pView->OnMouseMove(MK_LBUTTON, CellPoint(Group(1, 0), 24));
    EXPECT_EQ(0u, pView->GetVScrollTimerID());
    pView->OnLButtonUp(0, CellPoint(Group(1, 0), 24));
}

TEST_F(DayViewInput, BesideTheColumnsTheyScrollAPagePerMove)
{
    CQKVCalendarDayView* pView = View();
    pView->SetMinColumnWidth(-1);   // an eighth of the screen per group: pixel scrolling
    m_control.AdjustLayout();
    m_control.AdjustScrollBars();
    SCROLLINFO si = {};
    ASSERT_TRUE(pView->GetScrollBarInfoH(&si));
    CRect rcDays = pView->GetDaysRect();
    int y = CellPoint(Group(0, 0), 24).y;

    pView->OnLButtonDown(MK_LBUTTON, CPoint(rcDays.CenterPoint().x, y));
    EXPECT_EQ(CQKVCalendarDayView::qkvScrollRight, pView->GetDragScrollDirection(rcDays.right - 20, y));
    EXPECT_EQ(CQKVCalendarDayView::qkvScrollNone, pView->GetDragScrollDirection(rcDays.left + 20, y))
        << "nothing to the left yet";
    pView->OnMouseMove(MK_LBUTTON, CPoint(rcDays.right - 20, y));
    EXPECT_EQ(m_control.GetScrollLimit(SB_HORZ), pView->GetScrollPosH()) << "a page, within the limit";
    EXPECT_EQ(CQKVCalendarDayView::qkvScrollLeft, pView->GetDragScrollDirection(rcDays.left + 20, y));
    pView->OnMouseMove(MK_LBUTTON, CPoint(rcDays.left + 20, y));
    EXPECT_EQ(0, pView->GetScrollPosH());
    pView->OnLButtonUp(0, CPoint(rcDays.left + 20, y));
}

// A sideways scroll bar takes the bottom of the window: the band that scrolls the rows down, and the
// edge under which nothing is dropped, lie above it at the bottom of the client area.
TEST_F(DayViewInput, WithASidewaysBarTheBottomBandLiesAboveIt)
{
    CQKVCalendarDayView* pView = View();
    pView->SetMinColumnWidth(-1);
    m_control.AdjustLayout();
    m_control.AdjustScrollBars();
    CRect rcWindow, rcClient;
    m_control.GetWindowRect(&rcWindow);
    m_control.GetClientRect(&rcClient);
    ASSERT_GT(rcWindow.Height(), rcClient.Height()) << "the sideways bar is shown";

    CPoint ptDown = CellPoint(Group(0, 0), 24);
    pView->OnLButtonDown(MK_LBUTTON, ptDown);
    EXPECT_EQ(CQKVCalendarDayView::qkvScrollDown, pView->GetDragScrollDirection(ptDown.x, rcClient.bottom - 10));
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hit;
    CPoint ptEdge(ptDown.x, rcClient.bottom - 2);
    ASSERT_TRUE(pView->HitTestEx(ptEdge, &hit));
    EXPECT_TRUE(pView->IsOutsideDropArea(ptEdge.x, ptEdge.y, &hit));
    pView->OnLButtonUp(0, ptDown);
}
