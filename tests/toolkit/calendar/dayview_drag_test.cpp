// Dragging events in the day view through real mouse messages to the control: the 2-pixel threshold,
// moves and copies (Ctrl flips them on the 50 ms timer), resizes with undo, vetoed steps, the all-day
// area, other schedules and other providers, the area where nothing can be dropped, Escape, cell
// snapping and sideways scrolling; and pasting into the columns of the real day view.
#include "dayview_support.h"

#include "calendar/model/QKVCalendarResources.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include <framework/FrameworkRes.h>
#include <framework/OleData.h>

using namespace calendar_test;

namespace
{
const UINT SCHEDULE_ANNA = 1, SCHEDULE_BEN = 2;

// A memory provider that may refuse to store new events.
class CRefusingProvider : public CQKVCalendarMemoryDataProvider
{
public:
    BOOL DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID) override
    {
        return !m_bRefuse && CQKVCalendarMemoryDataProvider::DoCreateEvent(pEvent, rdwNewEventID);
    }
    BOOL m_bRefuse = FALSE;
};

class DayViewDrag : public DayViewControl
{
protected:
    // One day, Wednesday 6 March 2024, with three columns: Anna and Ben of the main provider, then
    // everything of another provider.
    void SetUp() override
    {
        Create(900, 560);
        m_ptrMain = new CQKVCalendarMemoryDataProvider();
        m_ptrOther = new CRefusingProvider();
        ASSERT_TRUE(m_ptrMain->Open());
        ASSERT_TRUE(m_ptrOther->Open());
        CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
        const struct
        {
            LPCTSTR pszName;
            CQKVCalendarData* pProvider;
            UINT uSchedule;
        } arColumns[] = {{_T("Anna"), m_ptrMain, SCHEDULE_ANNA},
                         {_T("Ben"), m_ptrMain, SCHEDULE_BEN},
                         {_T("Other"), m_ptrOther, 0}};
        for (const auto& column : arColumns)
        {
            CQKVCalendarResource* pResource = new CQKVCalendarResource(&m_control);
            pResource->SetDataProvider(column.pProvider, FALSE);
            pResource->SetName(column.pszName);
            if (column.uSchedule)
                pResource->GetScheduleIDs()->Add(column.uSchedule);
            ptrResources->Add(pResource, FALSE);
        }
        m_control.SetResources(ptrResources);
        View()->ShowDay(DT(2024, 3, 6));
        View()->SetMinColumnWidth(0);
        Refresh();
        View()->SetTopRow(16);   // 08:00 at the top
        m_control.AdjustLayout();
    }

    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject, UINT uSchedule = SCHEDULE_ANNA)
    {
        CQKVCalendarEventPtr ptrEvent = m_ptrMain->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetScheduleID(uSchedule);
        ptrEvent->SetBusyStatus(2);
        EXPECT_TRUE(m_ptrMain->AddEvent(ptrEvent));
        Refresh();
        return ptrEvent;
    }
    // The stored events with that subject on the day, as "hh:mm-hh:mm", " all-day", the schedule and
    // the busy status, in time order and joined by " | "; "" for none.
    std::string Stored(CQKVCalendarData* pProvider, LPCTSTR pszSubject)
    {
        std::vector<std::string> ar;
        CQKVCalendarEventsPtr ptrEvents = pProvider->RetrieveDayEvents(DT(2024, 3, 6));
        for (int i = 0; ptrEvents && i < ptrEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* p = ptrEvents->GetAt(i);
            if (p->GetSubject() != pszSubject)
                continue;
            char sz[128];
            sprintf(sz, "%02d:%02d-%02d:%02d%s s%u b%d", p->GetStartTime().GetHour(), p->GetStartTime().GetMinute(),
                    p->GetEndTime().GetHour(), p->GetEndTime().GetMinute(), p->IsAllDayEvent() ? " all-day" : "",
                    p->GetScheduleID(), p->GetBusyStatus());
            ar.push_back(sz);
        }
        std::sort(ar.begin(), ar.end());
        std::string str;
        for (const std::string& s : ar)
            str += (str.empty() ? "" : " | ") + s;
        return str;
    }
    std::string Stored(LPCTSTR pszSubject) { return Stored(m_ptrMain, pszSubject); }

    // The centre of the cell of a time in a column.
    CPoint At(int nGroup, int nHour, int nMinute = 0)
    {
        int nRow = View()->GetCellNumberForTime(nHour, nMinute, 0, FALSE);
        return CellPoint(Group(0, nGroup), nRow);
    }
    void Send(UINT uMsg, UINT nFlags, CPoint pt) { m_control.SendMessage(uMsg, nFlags, MAKELPARAM(pt.x, pt.y)); }
    // Hovers, presses, moves through the points with the button held and releases at the last.
    void Drag(CPoint ptFrom, std::initializer_list<CPoint> arTo, UINT nKeys = 0)
    {
        Send(WM_MOUSEMOVE, 0, ptFrom);
        Send(WM_LBUTTONDOWN, MK_LBUTTON | nKeys, ptFrom);
        CPoint ptLast = ptFrom;
        for (CPoint pt : arTo)
        {
            Send(WM_MOUSEMOVE, MK_LBUTTON | nKeys, pt);
            ptLast = pt;
        }
        Send(WM_LBUTTONUP, nKeys, ptLast);
    }

    CQKVSmartPtrInternalT<CQKVCalendarData> m_ptrMain;
    CQKVSmartPtrInternalT<CRefusingProvider> m_ptrOther;
};
} // namespace

TEST_F(DayViewDrag, OnePixelIsAClickTwoPixelsStartADrag)
{
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    // Both moves cross from the 10:00 row into the 10:30 row; only the distance differs.
    int yBoundary = Group(0, 0)->GetCellRect(View()->GetCellNumberForTime(10, 30, 0, FALSE)).top;
    int x = At(0, 10).x;
    Drag(CPoint(x, yBoundary - 1), {CPoint(x, yBoundary)});
    EXPECT_EQ("10:00-11:00 s1 b2", Stored(_T("A")));
    EXPECT_EQ(0, View()->GetDraggingMode());

    Drag(CPoint(x, yBoundary - 2), {CPoint(x, yBoundary)});
    EXPECT_EQ("10:30-11:30 s1 b2", Stored(_T("A"))) << "grabbed in its first row, dropped a row lower";
    EXPECT_EQ(0, View()->GetDraggingMode());
    EXPECT_FALSE(View()->GetDraggingEventNew());
    EXPECT_NE(CQKVCalendarControl::qkvCursorMoveDrag, m_control.GetMouseMode());
}

TEST_F(DayViewDrag, MoveShowsTheEventOnceAndLeavesNothingToUndo)
{
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    Add(DT(2024, 3, 6, 14), DT(2024, 3, 6, 15), _T("B"));
    // A resize of B's end is undoable...
    CQKVCalendarDayViewEvent* pB = FindEvent(0, 0, _T("B"));
    ASSERT_TRUE(pB);
    CPoint ptBottom(pB->GetEventRect().CenterPoint().x, pB->GetEventRect().bottom - 2);
    Drag(ptBottom, {At(0, 15, 30), At(0, 16)});
    EXPECT_EQ("14:00-16:30 s1 b2", Stored(_T("B")));
    ASSERT_TRUE(View()->CanUndo());

    // ...and undone again; redo sets the new end.
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ("14:00-15:00 s1 b2", Stored(_T("B")));
    m_control.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ("14:00-16:30 s1 b2", Stored(_T("B")));

    // While A is moved it shows at its new place only.
    Send(WM_MOUSEMOVE, 0, At(0, 10));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 10));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(0, 12));
    EXPECT_EQ(2, View()->GetDraggingMode());
    int nShown = 0;
    for (int i = 0; i < Group(0, 0)->GetViewEventsCount(); i++)
        nShown += Group(0, 0)->GetViewEvent(i)->GetEvent()->GetSubject() == _T("A");
    EXPECT_EQ(1, nShown);
    EXPECT_EQ(CQKVCalendarControl::qkvCursorMoveDrag, m_control.GetMouseMode());
    Send(WM_LBUTTONUP, 0, At(0, 12));
    EXPECT_EQ("12:00-13:00 s1 b2", Stored(_T("A")));
    EXPECT_FALSE(View()->CanUndo()) << "a move empties the history";
    EXPECT_FALSE(View()->CanRedo());
}

TEST_F(DayViewDrag, CtrlFlipsMoveAndCopyOnTheTimer)
{
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    Send(WM_MOUSEMOVE, 0, At(0, 10));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 10));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(0, 12));
    ASSERT_EQ(2, View()->GetDraggingMode());
    UINT uCtrlTimer = View()->GetCtrlTimerID();
    ASSERT_NE(0u, uCtrlTimer);
    {
        CKeyStateScope ctrl({VK_CONTROL});
        Fire(&m_control, uCtrlTimer);
        EXPECT_EQ(1, View()->GetDraggingMode());
        EXPECT_EQ(CQKVCalendarControl::qkvCursorCopyDrag, m_control.GetMouseMode());
        EXPECT_TRUE(FindEvent(0, 0, _T("A"))) << "a copy shows at both places";
        EXPECT_EQ(2, Group(0, 0)->GetViewEventsCount());
    }
    Fire(&m_control, uCtrlTimer);
    EXPECT_EQ(2, View()->GetDraggingMode());
    EXPECT_EQ(1, Group(0, 0)->GetViewEventsCount());
    {
        CKeyStateScope ctrl({VK_CONTROL});
        Fire(&m_control, uCtrlTimer);
        Send(WM_LBUTTONUP, MK_CONTROL, At(0, 12));
    }
    EXPECT_EQ("10:00-11:00 s1 b2 | 12:00-13:00 s1 b2", Stored(_T("A")));
    // Once no drag runs the timer stops.
    Fire(&m_control, uCtrlTimer);
    EXPECT_EQ(0u, View()->GetCtrlTimerID());

    // A copy dropped where the event was is stored, and shows.
    {
        CKeyStateScope ctrl({VK_CONTROL});
        Drag(At(0, 12), {At(0, 13), At(0, 12)}, MK_CONTROL);
    }
    EXPECT_EQ("10:00-11:00 s1 b2 | 12:00-13:00 s1 b2 | 12:00-13:00 s1 b2", Stored(_T("A")));
    EXPECT_EQ(3, Group(0, 0)->GetViewEventsCount());
}

TEST_F(DayViewDrag, VetoedStepPutsTheEventBackWhereItWas)
{
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION});
    static COleDateTime s_dtVetoFrom;
    s_dtVetoFrom = DT(2024, 3, 6, 12);
    // Steps that would start at noon or later are refused.
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        auto* pParams = (QKV_EDIT_OPERATION_PARAMS_DRAG*)wParam;
        if (pParams->pDraggingEventNew && pParams->pDraggingEventNew->GetStartTime() >= s_dtVetoFrom)
            *(BOOL*)lParam = TRUE;
    };
    Drag(At(0, 10), {At(0, 11), At(0, 13)});
    EXPECT_GE(recorder.Count(QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION), 2);
    EXPECT_EQ("11:00-12:00 s1 b2", Stored(_T("A"))) << "the last allowed step";
}

TEST_F(DayViewDrag, AllDayAreaMakesAnAllDayEventOfTheStartDay)
{
    m_control.GetCalendarOptions()->m_bDayView_AutoResetBusyFlag = TRUE;
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    CPoint ptAllDay = Group(0, 0)->GetAllDayEventsRect().CenterPoint();
    ASSERT_FALSE(Group(0, 0)->GetAllDayEventsRect().IsRectEmpty());

    // Into the area and back: the event has its own length and grab offset again.
    Send(WM_MOUSEMOVE, 0, At(0, 10, 30));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 10, 30));
    Send(WM_MOUSEMOVE, MK_LBUTTON, ptAllDay);
    CQKVCalendarEvent* pCopy = View()->GetDraggingEventNew();
    ASSERT_TRUE(pCopy);
    EXPECT_TRUE(pCopy->IsAllDayEvent());
    EXPECT_EQ(0, pCopy->GetBusyStatus()) << "busy resets to free in the all-day area";
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(0, 13, 30));
    pCopy = View()->GetDraggingEventNew();
    EXPECT_FALSE(pCopy->IsAllDayEvent());
    EXPECT_DT(DT(2024, 3, 6, 13), pCopy->GetStartTime());
    EXPECT_DT(DT(2024, 3, 6, 14), pCopy->GetEndTime());
    EXPECT_EQ(2, pCopy->GetBusyStatus());

    Send(WM_MOUSEMOVE, MK_LBUTTON, ptAllDay);
    Send(WM_LBUTTONUP, 0, ptAllDay);
    EXPECT_EQ("00:00-00:00 all-day s1 b0", Stored(_T("A")));
    CQKVCalendarEventsPtr ptrEvents = m_ptrMain->RetrieveDayEvents(DT(2024, 3, 6));
    ASSERT_EQ(1, ptrEvents->GetCount());
    EXPECT_DT(DT(2024, 3, 7), ptrEvents->GetAt(0)->GetEndTime());
}

TEST_F(DayViewDrag, DroppedOnAnotherColumnTakesItsScheduleOrProvider)
{
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    Drag(At(0, 10), {At(1, 10), At(1, 12)});
    EXPECT_EQ("12:00-13:00 s2 b2", Stored(_T("A"))) << "Ben's schedule";
    // The release selects the day and column it dropped in, not the event.
    int nGroup = -1;
    ASSERT_TRUE(View()->GetSelection(NULL, NULL, NULL, &nGroup));
    EXPECT_EQ(1, nGroup);
    EXPECT_FALSE(View()->HasSelectedViewEvent());

    Drag(At(1, 12), {At(2, 12), At(2, 14)});
    EXPECT_EQ("", Stored(_T("A")));
    EXPECT_EQ("14:00-15:00 s2 b2", Stored(m_ptrOther, _T("A"))) << "recreated in the other provider";
    EXPECT_TRUE(FindEvent(0, 2, _T("A")));

    // A provider that refuses the event leaves it where it was.
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("B"));
    m_ptrOther->m_bRefuse = TRUE;
    Drag(At(0, 9), {At(1, 9), At(2, 9)});
    EXPECT_EQ("09:00-10:00 s1 b2", Stored(_T("B")));
    EXPECT_EQ("", Stored(m_ptrOther, _T("B")));
    EXPECT_TRUE(FindEvent(0, 0, _T("B")));
}

TEST_F(DayViewDrag, ADragUnderWayWhenTheWindowGoesIsDroppedWhereItIs)
{
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    Send(WM_MOUSEMOVE, 0, At(0, 10));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 10));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(0, 12));
    ASSERT_EQ(2, View()->GetDraggingMode());
    m_control.DestroyWindow();
    EXPECT_EQ("12:00-13:00 s1 b2", Stored(_T("A")));
}

TEST_F(DayViewDrag, OutsideTheDropAreaTheEventWaitsUnderTheNoEntryCursor)
{
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    Send(WM_MOUSEMOVE, 0, At(0, 10));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 10));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(0, 12));
    ASSERT_TRUE(View()->GetDraggingEventNew());
    EXPECT_DT(DT(2024, 3, 6, 12), View()->GetDraggingEventNew()->GetStartTime());
    // Over the day header.
    CPoint ptHeader = View()->GetViewDay(0)->GetHeaderRect().CenterPoint();
    Send(WM_MOUSEMOVE, MK_LBUTTON, ptHeader);
    EXPECT_TRUE(View()->IsDragOutside());
    EXPECT_EQ(CQKVCalendarControl::qkvCursorNoDrop, m_control.GetMouseMode());
    EXPECT_EQ(::LoadCursor(NULL, IDC_NO), ::GetCursor());
    EXPECT_DT(DT(2024, 3, 6, 10), View()->GetDraggingEventNew()->GetStartTime()) << "back at the grab point";
    // Back over the cells the move cursor returns.
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(0, 13));
    EXPECT_FALSE(View()->IsDragOutside());
    EXPECT_EQ(CQKVCalendarControl::qkvCursorMoveDrag, m_control.GetMouseMode());
    Send(WM_MOUSEMOVE, MK_LBUTTON, ptHeader);
    Send(WM_LBUTTONUP, 0, ptHeader);
    EXPECT_EQ("10:00-11:00 s1 b2", Stored(_T("A")));
    EXPECT_FALSE(View()->GetDraggingEventNew());
}

TEST_F(DayViewDrag, ReleasedUnderTheBottomEdgeWhileScrollingTheEventGoesBack)
{
    CRect rcClient;
    m_control.GetClientRect(&rcClient);
    const struct
    {
        int nFromBottom;   // where the button is released, above the window's bottom
        BOOL bMoved;
    } cases[] = {{2, FALSE}, {10, TRUE}};
    for (const auto& c : cases)
    {
        CQKVCalendarEventPtr ptr = Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
        View()->SetTopRow(16);
        m_control.AdjustScrollBars();
        CPoint ptFrom = At(0, 10);
        Send(WM_MOUSEMOVE, 0, ptFrom);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, ptFrom);
        Send(WM_MOUSEMOVE, MK_LBUTTON, CPoint(ptFrom.x, rcClient.bottom - 12));
        EXPECT_NE(0u, View()->GetVScrollTimerID()) << "held in the band above the bottom, the rows scroll";
        EXPECT_EQ(17, View()->GetTopRow());
        Send(WM_LBUTTONUP, 0, CPoint(ptFrom.x, rcClient.bottom - c.nFromBottom));
        EXPECT_EQ(0u, View()->GetVScrollTimerID());
        CQKVCalendarEventPtr ptrStored = m_ptrMain->GetEvent(ptr->GetEventID());
        ASSERT_TRUE(ptrStored);
        EXPECT_EQ(c.bMoved, !CQKVCalendarUtils::IsEqualDateTime(DT(2024, 3, 6, 10), ptrStored->GetStartTime()))
            << c.nFromBottom;
        m_ptrMain->DeleteEvent(ptrStored);
    }
}

// The grab offset inside an event: the Office 2007 look rounds it down to whole 30-minute cells, so a
// dragged event starts on a cell; the classic look keeps it.
TEST_F(DayViewDrag, Office2007SnapsTheGrabOffsetToCellsTheClassicLookKeepsIt)
{
    const struct
    {
        int nPaintTheme;
        int nStartHour, nStartMinute;   // the event is two hours long
        int nGrabHour, nDropHour;       // grabbed and dropped in the cells of these hours
        const char* pszAfter;
    } cases[] = {
        {3, 9, 40, 10, 13, "13:00-15:00 s1 b2"},    // offset 20 becomes 0
        {3, 10, 10, 11, 14, "13:30-15:30 s1 b2"},   // offset 50 becomes 30
        {0, 9, 40, 10, 13, "12:40-14:40 s1 b2"},
        {0, 10, 10, 11, 14, "13:10-15:10 s1 b2"},
    };
    for (const auto& c : cases)
    {
        m_control.SetPaintTheme(c.nPaintTheme);
        COleDateTime dtStart = DT(2024, 3, 6, c.nStartHour, c.nStartMinute);
        CQKVCalendarEventPtr ptr = Add(dtStart, dtStart + COleDateTimeSpan(0, 2, 0, 0), _T("A"));
        View()->SetTopRow(16);
        m_control.AdjustLayout();
        EXPECT_EQ(c.nPaintTheme == 3, View()->IsSnapDragToCells() != FALSE);
        Drag(At(0, c.nGrabHour), {At(0, c.nGrabHour + 1), At(0, c.nDropHour)});
        EXPECT_EQ(c.pszAfter, Stored(_T("A"))) << c.nPaintTheme << " " << c.nStartMinute;
        m_ptrMain->DeleteEvent(m_ptrMain->GetEvent(ptr->GetEventID()));
    }
}

// Escape after the mouse moved far enough to start a drag: the store is untouched, the event is back at
// its place (no copy shows) and the cursor is the plain one; the release that follows drops nothing.
TEST_F(DayViewDrag, EscapeEndsAMoveACopyOrAResizeWithNothingChanged)
{
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    const CRect rcBefore = FindEvent(0, 0, _T("A"))->GetEventRect();
    const struct
    {
        const char* pszWhat;
        UINT nKeys;
        bool bBottomEdge;
        int nMode;
    } cases[] = {
        {"move", 0, false, 2},
        {"copy", MK_CONTROL, false, 1},
        {"resize", 0, true, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CKeyStateScope keys(c.nKeys ? std::initializer_list<int>{VK_CONTROL} : std::initializer_list<int>{});
        CPoint ptFrom = c.bBottomEdge ? CPoint(rcBefore.CenterPoint().x, rcBefore.bottom - 2) : At(0, 10);
        Send(WM_MOUSEMOVE, 0, ptFrom);
        Send(WM_LBUTTONDOWN, MK_LBUTTON | c.nKeys, ptFrom);
        Send(WM_MOUSEMOVE, MK_LBUTTON | c.nKeys, At(0, 13));
        ASSERT_EQ(c.nMode, View()->GetDraggingMode());
        m_control.SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_EQ(0, View()->GetDraggingMode());
        EXPECT_EQ(CQKVCalendarControl::qkvCursorDefault, m_control.GetMouseMode());
        EXPECT_EQ("10:00-11:00 s1 b2", Stored(_T("A")));
        ASSERT_EQ(1, Group(0, 0)->GetViewEventsCount());
        EXPECT_EQ(rcBefore, FindEvent(0, 0, _T("A"))->GetEventRect());
        Send(WM_MOUSEMOVE, MK_LBUTTON | c.nKeys, At(0, 14));
        Send(WM_LBUTTONUP, c.nKeys, At(0, 14));
        EXPECT_EQ("10:00-11:00 s1 b2", Stored(_T("A"))) << "after the release";
    }
}

// The last day there is has no midnight after it: its last row ends at its last second, an end dragged
// there stops at that second, and a move that would carry the end past it stays where it was.
TEST_F(DayViewDrag, OnTheLastDayThereIsTheEndStaysWithinIt)
{
    m_control.GetCalendarOptions()->m_bEnableInPlaceEditEventSubject_AfterEventResize = FALSE;
    View()->ShowDay(DT(9999, 12, 31));
    Refresh();
    View()->SetTopRow(48);   // pulled back to show the last rows
    m_control.AdjustLayout();
    CQKVCalendarEventPtr ptr = Add(DT(9999, 12, 31, 21), DT(9999, 12, 31, 22), _T("A"));
    CQKVCalendarDayViewEvent* pA = FindEvent(0, 0, _T("A"));
    ASSERT_TRUE(pA);
    CPoint ptBottom(pA->GetEventRect().CenterPoint().x, pA->GetEventRect().bottom - 2);
    Drag(ptBottom, {At(0, 23), At(0, 23, 30)});
    CQKVCalendarEventPtr ptrStored = m_ptrMain->GetEvent(ptr->GetEventID());
    ASSERT_TRUE(ptrStored);
    EXPECT_DT(DT(9999, 12, 31, 21), ptrStored->GetStartTime());
    EXPECT_DT(DT(9999, 12, 31, 23, 59, 59), ptrStored->GetEndTime());

    Drag(At(0, 21), {At(0, 21, 30), At(0, 22)});
    EXPECT_EQ(0, View()->GetDraggingMode());
    ptrStored = m_ptrMain->GetEvent(ptr->GetEventID());
    ASSERT_TRUE(ptrStored);
    EXPECT_DT(DT(9999, 12, 31, 21), ptrStored->GetStartTime());
    EXPECT_DT(DT(9999, 12, 31, 23, 59, 59), ptrStored->GetEndTime());
}

// Columns wider than the window scroll sideways: held beside them, a drag scrolls a page and then drops
// the event in the column it brought into view.
TEST_F(DayViewDrag, BesideTheColumnsADragScrollsAPage)
{
    View()->SetMinColumnWidth(500);
    m_control.AdjustScrollBars();
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("A"));
    SCROLLINFO si = {};
    ASSERT_TRUE(View()->GetScrollBarInfoH(&si));
    ASSERT_EQ(0, View()->GetScrollPosH());
    CRect rcDays = View()->GetDaysRect();
    ASSERT_GT(Group(0, 2)->GetRect().left, rcDays.right) << "the other provider's column is out of sight";

    Send(WM_MOUSEMOVE, 0, At(0, 10));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 10));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(0, 12));
    Send(WM_MOUSEMOVE, MK_LBUTTON, CPoint(rcDays.right - 20, At(0, 12).y));
    EXPECT_EQ(m_control.GetScrollLimit(SB_HORZ), View()->GetScrollPosH()) << "a page, within the limit";
    CRect rcOther = Group(0, 2)->GetRect();
    ASSERT_TRUE(rcOther.left >= rcDays.left && rcOther.right <= rcDays.right + 1);
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(2, 12));
    Send(WM_LBUTTONUP, 0, At(2, 12));
    EXPECT_EQ("", Stored(_T("A")));
    EXPECT_EQ("12:00-13:00 s1 b2", Stored(m_ptrOther, _T("A")));
}

// The day view pastes into the selected column's provider and schedule, even when the events came from
// another provider that it shows too, in whole steps of its scale or onto the selected all-day day.
TEST_F(DayViewDrag, PasteGoesToTheSelectedColumnsProviderAndSchedule)
{
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(::OpenClipboard(NULL));
    ::EmptyClipboard();
    ::CloseClipboard();
    m_ptrMain->SetConnectionString(_T("Provider=Memory;Catalog=main"));
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("A"));
    View()->SelectEvent(FindEvent(0, 0, _T("A"))->GetEvent(), TRUE);
    ASSERT_TRUE(View()->Copy());

    const struct
    {
        int nScaleMinutes;
        int nGroup;
        bool bAllDay;
        COleDateTime dtSelection;
        CQKVCalendarData* pProvider;
        const char* pszPasted;
    } cases[] = {
        {30, 1, false, DT(2024, 3, 6, 14, 30), m_ptrMain, "09:00-10:00 s1 b2 | 14:30-15:30 s2 b2"},
        {15, 2, false, DT(2024, 3, 6, 11, 45), m_ptrOther, "11:45-12:45 s0 b2"},
        // A whole day selected: whole days of offset, so the event keeps its time on the same day.
        {30, 2, true, DT(2024, 3, 6), m_ptrOther, "09:00-10:00 s0 b2 | 11:45-12:45 s0 b2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nGroup);
        ASSERT_TRUE(View()->SetScaleInterval(COleDateTimeSpan(0, 0, c.nScaleMinutes, 0)));
        Refresh();
        View()->UnselectAllEvents();
        COleDateTimeSpan spSelection = c.bAllDay ? COleDateTimeSpan(1, 0, 0, 0) : View()->GetTimeScaleInterval();
        View()->SetSelection(c.dtSelection, c.dtSelection + spSelection, c.bAllDay, c.nGroup);
        m_control.SendMessage(WM_COMMAND, ID_EDIT_PASTE);
        EXPECT_EQ(c.pszPasted, Stored(c.pProvider, _T("A")));
    }
    EXPECT_EQ("09:00-10:00 s1 b2 | 14:30-15:30 s2 b2", Stored(_T("A"))) << "nothing went back to the source";
    ASSERT_TRUE(::OpenClipboard(NULL));
    ::EmptyClipboard();
    ::CloseClipboard();
}
