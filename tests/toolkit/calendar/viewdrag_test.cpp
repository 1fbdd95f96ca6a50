// The view base's drag step, which the week, month and timeline views use as it is: moves by the grab
// offset with and without a time of day, resizes of either edge, the all-day flag they leave, what the
// commit stores, the occurrence that becomes an exception, and which days show the dragging copy.
#include "dayview_support.h"
#include "viewediting_support.h"

using namespace calendar_test;

namespace
{
// Drags are driven by direct calls in the order OnStartDragging, OnDragging, then a commit or
// clear, with hits built by hand. The point passed along is an empty CPoint(), so what the tests
// expect rests on the date, time flag and hit code of the hit, not on pixel positions.
class ViewDrag : public ViewEditing
{
protected:
    // A hit on the event's text (or an edge) at a date, with or without a time of day.
    QKV_CALENDAR_HITTESTINFO Hit(CTestEvent* pViewEvent, COleDateTime dt, BOOL bTime,
                                 UINT uCode = qkvCalendarHitTestEventTextArea)
    {
        QKV_CALENDAR_HITTESTINFO hit;
        hit.uHitCode = uCode;
        // With bTime FALSE the date counts as a whole day, as in a day cell, and a move then
        // shifts by days: grabbed on the 4th and dropped on the 7th, 09:00-10:00 stays
        // 09:00-10:00.
        hit.dt = dt;
        hit.bTimePartValid = bTime;
        hit.pViewEvent = pViewEvent;
        return hit;
    }
};
} // namespace

// Each case stops before the commit and compares the dragging copy, so the provider's event must
// keep its old start throughout. A move keeps the event's length, while a resize changes one edge
// and leaves the other where it was.
TEST_F(ViewDrag, StepsMoveByTheGrabOffsetAndResizeTheEdges)
{
    const COleDateTime NO_HIT;
    // In the first case the grab at 09:30 lies 30 minutes into an event starting at 09:00. The
    // drop at 14:15 less those 30 minutes gives a start of 13:45, and the length of one hour gives
    // the end, 14:45.
    struct CASE
    {
        const char* pszName;
        COleDateTime dtStart, dtEnd;
        UINT uCode;
        COleDateTime dtGrab;
        BOOL bGrabTime;
        COleDateTime dtDrop;
        BOOL bDropTime;
        BOOL bChanged;
        COleDateTime dtNewStart, dtNewEnd;
        // Expected only when both edges fall on midnight. An end dropped on the 5th becomes 6
        // March 00:00 in two cases, but only the event that also starts at 00:00 turns all-day;
        // the one starting at 09:00 does not.
        BOOL bAllDay;
    } cases[] = {
        {"grabbed 30 minutes in, dropped at 14:15", DT(2024, 3, 4, 9), DT(2024, 3, 4, 10),
         qkvCalendarHitTestEventTextArea, DT(2024, 3, 4, 9, 30), TRUE, DT(2024, 3, 4, 14, 15), TRUE, TRUE,
         DT(2024, 3, 4, 13, 45), DT(2024, 3, 4, 14, 45), FALSE},
        {"a day cell keeps the time of day", DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), qkvCalendarHitTestEventTextArea,
         DT(2024, 3, 4), FALSE, DT(2024, 3, 7), FALSE, TRUE, DT(2024, 3, 7, 9), DT(2024, 3, 7, 10), FALSE},
        {"dropped where it was", DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), qkvCalendarHitTestEventTextArea,
         DT(2024, 3, 4, 9), TRUE, DT(2024, 3, 4, 9), TRUE, FALSE, DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), FALSE},
        {"end onto its own day cell: the next midnight", DT(2024, 3, 5, 9), DT(2024, 3, 5, 10),
         qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeEnd, DT(2024, 3, 5), FALSE, DT(2024, 3, 5),
         FALSE, TRUE, DT(2024, 3, 5, 9), DT(2024, 3, 6), FALSE},
        {"midnight to midnight becomes all-day", DT(2024, 3, 5), DT(2024, 3, 5, 10),
         qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeEnd, DT(2024, 3, 5), FALSE, DT(2024, 3, 5),
         FALSE, TRUE, DT(2024, 3, 5), DT(2024, 3, 6), TRUE},
        {"begin past the end stops at the end", DT(2024, 3, 5, 9), DT(2024, 3, 5, 10),
         qkvCalendarHitEventResizeVertical | qkvCalendarHitTestEventResizeBegin, DT(2024, 3, 5, 9), TRUE,
         DT(2024, 3, 5, 12), TRUE, TRUE, DT(2024, 3, 5, 10), DT(2024, 3, 5, 10), FALSE},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CQKVCalendarEventPtr ptr = Add(c.dtStart, c.dtEnd, _T("A"));
        m_control.Show();
        CTestEvent* pViewEvent = m_control.Find(_T("A"));
        ASSERT_TRUE(pViewEvent);
        QKV_CALENDAR_HITTESTINFO grab = Hit(pViewEvent, c.dtGrab, c.bGrabTime, c.uCode);
        // Forgets the timers that showing the control may have set, so that the count below covers
        // just those started by the drag.
        m_control.m_arTimers.clear();
        // Must be read before the drag starts. If a Ctrl timer is already running, the check for
        // exactly one new timer does not apply and is skipped.
        BOOL bCtrlWatched = View()->GetCtrlTimerID() != 0;
        View()->OnStartDragging(CPoint(), &grab);
        ASSERT_TRUE(View()->GetDraggingEventNew());
        if (c.uCode == qkvCalendarHitTestEventTextArea && !bCtrlWatched)
        {
            // A move watches the Ctrl key every 50 ms, to turn into a copy.
            ASSERT_EQ(1u, m_control.m_arTimers.size());
            EXPECT_EQ(50u, m_control.m_arTimers[0].uTimeOut);
        }
        // The drop has no event under it, because the dragged one was settled at the grab. It
        // repeats the grab's hit code, so a resize stays a resize of the same edge.
        QKV_CALENDAR_HITTESTINFO drop = Hit(NULL, c.dtDrop, c.bDropTime, c.uCode);
        EXPECT_EQ(c.bChanged, View()->OnDragging(CPoint(), &drop));
        CQKVCalendarEvent* pCopy = View()->GetDraggingEventNew();
        EXPECT_DT(c.dtNewStart, pCopy->GetStartTime());
        EXPECT_DT(c.dtNewEnd, pCopy->GetEndTime());
        EXPECT_EQ(c.bAllDay, pCopy->IsAllDayEvent());
        EXPECT_DT(c.dtStart, ptr->GetStartTime()) << "the source is left alone";
        // The copy goes before its source is deleted, and the deletion leaves the next case's
        // event as the only one that Find can return for "A".
        View()->ClearDraggingEvent();
        m_control.GetDataProvider()->DeleteEvent(ptr);
    }
}

// The last day there is has no midnight after it: an end dragged onto that day stops at its last second,
// and the commit stores that, not an invalid date.
TEST_F(ViewDrag, AnEndDraggedOntoTheLastDayStopsAtItsLastSecond)
{
    CQKVCalendarEventPtr ptr = Add(DT(9999, 12, 30, 9), DT(9999, 12, 30, 10), _T("A"));
    // The view is moved to the end of the calendar before it is populated and laid out, since Find
    // below needs a view event for 30 December 9999.
    View()->ShowDay(DT(9999, 12, 29), FALSE);
    m_control.Populate();
    View()->AdjustLayout(NULL, CRect(0, 0, 300, 200), FALSE);
    UINT uEnd = qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeEnd;
    QKV_CALENDAR_HITTESTINFO grab = Hit(m_control.Find(_T("A")), DT(9999, 12, 30), FALSE, uEnd);
    ASSERT_TRUE(grab.pViewEvent);
    View()->OnStartDragging(CPoint(), &grab);
    // An end dropped on a day cell normally becomes the following midnight. Here that would be 1
    // January 10000, beyond the range of COleDateTime, so 23:59:59 on the 31st is expected
    // instead.
    QKV_CALENDAR_HITTESTINFO drop = Hit(NULL, DT(9999, 12, 31), FALSE, uEnd);
    EXPECT_TRUE(View()->OnDragging(CPoint(), &drop));
    EXPECT_TRUE(View()->CommitDraggingEvent());
    // Fetched again by ID, so that the checks see what the provider holds and not the dragging
    // copy.
    CQKVCalendarEventPtr ptrStored = m_control.GetDataProvider()->GetEvent(ptr->GetEventID());
    ASSERT_TRUE(ptrStored);
    EXPECT_EQ(COleDateTime::valid, ptrStored->GetEndTime().GetStatus());
    EXPECT_DT(DT(9999, 12, 31, 23, 59, 59), ptrStored->GetEndTime());
}

// A dragging copy whose time is no date is never stored: nothing could save or read it back.
TEST_F(ViewDrag, ACopyWithoutAValidTimeIsNotStored)
{
    CQKVCalendarEventPtr ptr = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    m_control.Show();
    QKV_CALENDAR_HITTESTINFO grab = Hit(m_control.Find(_T("A")), DT(2024, 3, 4, 9), TRUE);
    ASSERT_TRUE(grab.pViewEvent);
    View()->OnStartDragging(CPoint(), &grab);
    ASSERT_TRUE(View()->GetDraggingEventNew());
    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    // Only the end is spoiled and the start remains a valid date, so one bad edge must be enough
    // for the commit to refuse.
    View()->GetDraggingEventNew()->SetEndTime(dtInvalid);
    EXPECT_FALSE(View()->CommitDraggingEvent());
    EXPECT_EQ((std::vector<std::string>{"A 09:00-10:00"}), m_control.DayEvents(DT(2024, 3, 4)));
    EXPECT_FALSE(View()->CanUndo());
}

// The commit writes only what changed, but a copy always; only a resize leaves a step to undo. The
// provider's notices of the commit itself start no re-populate of the control.
TEST_F(ViewDrag, CommitStoresWhatChangedAndEveryCopy)
{
    const UINT uResizeEnd = qkvCalendarHitEventResizeVertical | qkvCalendarHitTestEventResizeEnd;
    struct CASE
    {
        const char* pszName;
        BOOL bCtrl;
        UINT uCode;
        COleDateTime dtDrop;
        // What the commit returns is not the same as whether something was stored: the copy
        // dropped where it was gives FALSE, yet arStored lists two events.
        BOOL bResult;
        std::vector<std::string> arStored;
        BOOL bCanUndo;
    } cases[] = {
        {"a move dropped where it was",
         FALSE,
         qkvCalendarHitTestEventTextArea,
         DT(2024, 3, 4, 9),
         FALSE,
         {"A 09:00-10:00"},
         FALSE},
        {"a copy dropped where it was",
         TRUE,
         qkvCalendarHitTestEventTextArea,
         DT(2024, 3, 4, 9),
         FALSE,
         {"A 09:00-10:00", "A 09:00-10:00"},
         FALSE},
        {"an end resized", FALSE, uResizeEnd, DT(2024, 3, 4, 11), TRUE, {"A 09:00-11:00"}, TRUE},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
        m_control.Show();
        // Adding the event may have left a populate pending. It is run off now, so that a timer ID
        // of 0 after the commit shows that the commit itself started none.
        if (UINT uPending = m_control.GetPopulateTimerID())
            Fire(&m_control, uPending);
        // Empties the undo steps left by an earlier case, so CanUndo speaks for this commit alone.
        View()->ClearUndoBuffer();
        // Lives until the end of the loop body, so the key state covers the start, the drag and
        // the commit alike.
        CKeyStateScope keys({c.bCtrl ? VK_CONTROL : 0});
        QKV_CALENDAR_HITTESTINFO grab = Hit(m_control.Find(_T("A")), DT(2024, 3, 4, 9), TRUE, c.uCode);
        View()->OnStartDragging(CPoint(), &grab);
        QKV_CALENDAR_HITTESTINFO drop = Hit(NULL, c.dtDrop, TRUE, c.uCode);
        View()->OnDragging(CPoint(), &drop);

        EXPECT_EQ(c.bResult, View()->CommitDraggingEvent());
        View()->ClearDraggingEvent();
        EXPECT_EQ(c.arStored, m_control.DayEvents(DT(2024, 3, 4)));
        EXPECT_EQ(c.bCanUndo, View()->CanUndo());
        EXPECT_EQ(0u, m_control.GetPopulateTimerID());
        // The control must be reacting to provider changes again once the commit is over, or later
        // edits would not reach the view.
        EXPECT_TRUE(m_control.IsReactOnDataChanges());

        // The copy case leaves two events behind, so the clean-up goes through all the provider
        // holds.
        CQKVCalendarEventsPtr ptrAll = m_control.GetDataProvider()->GetAllEvents();
        for (int i = 0; i < ptrAll->GetCount(); i++)
            m_control.GetDataProvider()->DeleteEvent(ptrAll->GetAt(i));
    }
}

// Both halves use the same grab and drop and differ only in the Ctrl key, which gives dragging
// mode 1 for a copy where a plain move gives 2.
TEST_F(ViewDrag, DaysShowTheCopyInsteadOfTheSourceWhileMovingAndBothWhileCopying)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    m_control.Show();
    CQKVCalendarResource* pResource = m_control.GetResources()->GetAt(0);
    QKV_CALENDAR_HITTESTINFO grab = Hit(m_control.Find(_T("A")), DT(2024, 3, 4, 9), TRUE);
    View()->OnStartDragging(CPoint(), &grab);
    ASSERT_EQ(2, View()->GetDraggingMode());
    // The grab is at the event's start, so the offset is zero and the copy runs from 23:00 on the
    // 5th to 00:00 on the 6th. That end at midnight is enough for the 6th to count it as well.
    QKV_CALENDAR_HITTESTINFO drop = Hit(NULL, DT(2024, 3, 5, 23), TRUE);
    ASSERT_TRUE(View()->OnDragging(CPoint(), &drop));
    auto count = [&](COleDateTime dtDay) { return View()->RetrieveDayEvents(pResource, dtDay)->GetCount(); };
    EXPECT_EQ(0, count(DT(2024, 3, 4)));
    EXPECT_EQ(1, count(DT(2024, 3, 5)));
    EXPECT_EQ(1, count(DT(2024, 3, 6))) << "an event ending after midnight shows on the next day too";
    // Nothing was committed, so the source is still at 09:00 on the 4th and the same grab can
    // start the second drag.
    View()->ClearDraggingEvent();

    CKeyStateScope ctrl({VK_CONTROL});
    View()->OnStartDragging(CPoint(), &grab);
    ASSERT_EQ(1, View()->GetDraggingMode());
    ASSERT_TRUE(View()->OnDragging(CPoint(), &drop));
    EXPECT_EQ(1, count(DT(2024, 3, 4)));
    EXPECT_EQ(1, count(DT(2024, 3, 5)));
    // A resource of another schedule does not show the copy.
    CQKVSmartPtrInternalT<CQKVCalendarResource> ptrOther(new CQKVCalendarResource(&m_control));
    // It shares the provider with the shown resource, so only schedule 77 can keep the copy out of
    // its list.
    ptrOther->SetDataProvider(m_control.GetDataProvider(), FALSE);
    ptrOther->GetScheduleIDs()->Add(77);
    EXPECT_EQ(0, View()->RetrieveDayEvents(ptrOther, DT(2024, 3, 5))->GetCount());
    // Without a resource the result is still a collection that can be asked for its count, and it
    // is empty.
    EXPECT_EQ(0, View()->RetrieveDayEvents(NULL, DT(2024, 3, 5))->GetCount());
}

// Here the drag ends through OnEndDragging, which must store the result itself, as no separate
// commit follows. The series runs for three days from Monday, 4 March, at 10:00-10:30.
TEST_F(ViewDrag, DraggedOccurrenceBecomesAnExceptionOfItsSeries)
{
    ASSERT_TRUE(AddDailySeries(m_control.GetDataProvider(), _T("Daily"), DT(2024, 3, 4), 3));
    m_control.Show();

    // Tuesday's occurrence moves to 15:00; Monday's and Wednesday's stay.
    CTestEvent* pTuesday = NULL;
    // Day index 1 is Tuesday. The loops keep the last view event they meet, which is the
    // occurrence wanted because the day holds just one.
    for (int g = 0; g < View()->GetViewDay(1)->GetViewGroupsCount(); g++)
        for (int e = 0; e < View()->GetViewDay(1)->GetViewGroup(g)->GetViewEventsCount(); e++)
            pTuesday = View()->GetViewDay(1)->GetViewGroup(g)->GetViewEvent(e);
    ASSERT_TRUE(pTuesday);
    QKV_CALENDAR_HITTESTINFO grab = Hit(pTuesday, DT(2024, 3, 5, 10), TRUE);
    View()->OnStartDragging(CPoint(), &grab);
    // The copy is already an exception when the drag starts, before any move.
    EXPECT_EQ(qkvCalendarRecurrenceException, View()->GetDraggingEventNew()->GetRecurrenceState());
    QKV_CALENDAR_HITTESTINFO drop = Hit(NULL, DT(2024, 3, 5, 15), TRUE);
    ASSERT_TRUE(View()->OnDragging(CPoint(), &drop));
    EXPECT_TRUE(View()->OnEndDragging(CPoint(), &drop));
    EXPECT_EQ((std::vector<std::string>{"Daily 10:00-10:30"}), m_control.DayEvents(DT(2024, 3, 4)));
    // A single entry shows that the exception took the place of the 10:00 occurrence and was not
    // added beside it.
    EXPECT_EQ((std::vector<std::string>{"Daily 15:00-15:30"}), m_control.DayEvents(DT(2024, 3, 5)));
    EXPECT_EQ((std::vector<std::string>{"Daily 10:00-10:30"}), m_control.DayEvents(DT(2024, 3, 6)));
}
