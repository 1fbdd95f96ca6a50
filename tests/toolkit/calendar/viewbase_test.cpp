// The view base: selection and its batched notifications, days by date, reactions to data changes,
// edit-operation queries, marked days, delays and switches, event times in the user's locale and the
// day-header formats.
#include "calendar_view_support.h"

#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/views/QKVCalendarPieceFinder.h"
#include "common/QKVDCGuards.h"
#include "common/window_test_support.h"

using namespace calendar_test;

namespace
{
// A view of three days with two events on the first, laid out and ready for clicks. m_ptrView
// holds the view while m_pView is the plain pointer the tests use. m_control is declared first and
// so is destroyed last, after the view and the events that came from it.
class ViewBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pView = new CTestView(&m_control, qkvCalendarWeekView);
        m_ptrView = m_pView;
        // Monday 4 to Wednesday 6 March 2024, one group each; two events on the Monday.
        for (int i = 0; i < 3; i++)
        {
            CTestDay* pDay = m_pView->AddDay(DT(2024, 3, 4 + i));
            pDay->AddGroup();
        }
        CTestGroup* pGroup = m_pView->GetViewDay(0)->GetViewGroup(0);
        m_ptrA = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));
        m_ptrB = NewEvent(DT(2024, 3, 4, 11), DT(2024, 3, 4, 12));
        m_pA = pGroup->AddEvent(m_ptrA);
        m_pB = pGroup->AddEvent(m_ptrB);
        // Must follow the adding of days, groups and events: it gives them their rectangles, from
        // which OnEvent takes the points to click.
        m_pView->AdjustLayout(NULL, CRect(0, 0, 300, 200), FALSE);
    }

    // The event comes from the data provider but is not added to it. It is therefore known to the
    // view alone when a test puts it into a group, and a Populate drops it.
    CQKVCalendarEventPtr NewEvent(COleDateTime dtStart, COleDateTime dtEnd)
    {
        CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        return ptrEvent;
    }
    CPoint OnEvent(CTestEvent* pEvent) { return pEvent->GetEventRect().CenterPoint(); }

    CTestControl m_control;
    CTestView* m_pView = NULL;
    CQKVSmartPtrInternalT<CTestView> m_ptrView;
    CQKVCalendarEventPtr m_ptrA, m_ptrB;
    CTestEvent* m_pA = NULL;
    CTestEvent* m_pB = NULL;
};
} // namespace

TEST_F(ViewBase, AClickSendsOneSelectionChangeOfEachKindDaysFirst)
{
    // Selected before the recorder exists, so this change is not among the recorded ones.
    m_pView->SelectEvent(m_ptrB, TRUE);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_SELECTION_CHANGED});

    m_pView->OnLButtonDown(0, OnEvent(m_pA));
    // The value 1 stands for the days and 2 for the events. The click takes the selection from B
    // and gives it to A, yet the event change is reported once, not once for either event.
    EXPECT_EQ((std::vector<WPARAM>{1, 2}), recorder.WParams(QKV_NC_CALENDAR_SELECTION_CHANGED));
    EXPECT_TRUE(m_pA->IsSelected());
    EXPECT_FALSE(m_pB->IsSelected());

    recorder.m_arRecords.clear();
    m_pView->OnLButtonDown(0, CPoint(150, 150));   // the Tuesday's free area
    EXPECT_EQ((std::vector<WPARAM>{1, 2}), recorder.WParams(QKV_NC_CALENDAR_SELECTION_CHANGED));
    EXPECT_FALSE(m_pView->HasSelectedViewEvent());
    COleDateTime dtBegin, dtEnd;
    ASSERT_TRUE(m_pView->GetSelection(&dtBegin, &dtEnd));
    // A click on a day selects from its midnight to the next midnight; the end is exclusive.
    EXPECT_EQ(DT(2024, 3, 5), dtBegin);
    EXPECT_EQ(DT(2024, 3, 6), dtEnd);
}

TEST_F(ViewBase, ControlClickTogglesAndShiftClickKeeps)
{
    m_pView->OnLButtonDown(0, OnEvent(m_pA));
    m_pView->OnLButtonDown(MK_CONTROL, OnEvent(m_pB));
    EXPECT_TRUE(m_pA->IsSelected());
    EXPECT_TRUE(m_pB->IsSelected());
    // A second control click on A takes it out again and leaves B selected, so the shift click
    // that follows finds B as the one selected event and must not switch it off.
    m_pView->OnLButtonDown(MK_CONTROL, OnEvent(m_pA));
    EXPECT_FALSE(m_pA->IsSelected());
    m_pView->OnLButtonDown(MK_SHIFT, OnEvent(m_pB));
    EXPECT_TRUE(m_pB->IsSelected());
    EXPECT_TRUE(m_pView->IsOneEventSelected());
    EXPECT_EQ(m_pB, m_pView->GetLastSelectedViewEvent());
}

TEST_F(ViewBase, SelectionOfWholeDays)
{
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_SELECTION_CHANGED});
    {
        // The braces matter: the notification is sent when the context is destroyed, and the two
        // calls inside it then result in one record.
        CQKVCalendarView::CSelectionChangedContext general(m_pView);
        // The start lies after the end, as when dragging backwards. SetSelectionEnd then moves the
        // end within Monday while the start stays on Wednesday.
        m_pView->SetSelection(DT(2024, 3, 6, 15), DT(2024, 3, 4, 10), FALSE, 0);
        m_pView->SetSelectionEnd(DT(2024, 3, 4, 11));
        EXPECT_TRUE(recorder.m_arRecords.empty()) << "held back while a general context is open";
    }
    EXPECT_EQ(1u, recorder.m_arRecords.size());

    COleDateTime dtBegin, dtEnd;
    BOOL bAllDay = FALSE;
    int nGroup = -1;
    ASSERT_TRUE(m_pView->GetSelection(&dtBegin, &dtEnd, &bAllDay, &nGroup));
    EXPECT_EQ(DT(2024, 3, 4), dtBegin) << "from Wednesday back to Monday";
    // Both ends are widened to whole days: Wednesday 15:00 becomes the midnight after it, 7 March,
    // and Monday 11:00 the midnight before it. This is also why the selection reports all-day
    // although FALSE was passed.
    EXPECT_EQ(DT(2024, 3, 7), dtEnd);
    EXPECT_TRUE(bAllDay);
    EXPECT_EQ(0, nGroup);

    // Group -1 matches the selection whatever its group. The last second of 6 March is inside, and
    // midnight of 7 March is already outside.
    EXPECT_TRUE(m_pView->IsDateTimeSelected(DT(2024, 3, 6, 23, 59, 59), -1));
    EXPECT_FALSE(m_pView->IsDateTimeSelected(DT(2024, 3, 7), -1));
    EXPECT_FALSE(m_pView->IsDateTimeSelected(DT(2024, 3, 5), 1)) << "another group";
    EXPECT_TRUE(m_pView->GetViewDay(1)->IsSelected());

    m_pView->ResetSelection();
    EXPECT_FALSE(m_pView->GetSelection());
    EXPECT_EQ(DT(2024, 3, 5), m_pView->GetActiveDate()) << "without a selection, the middle day";
}

TEST_F(ViewBase, DaysByDateAreKeptInRange)
{
    // A date before the first day gives the first day and one after the last gives the last, so a
    // view that has days does not answer NULL. The time of day is ignored: 23:00 on 5 March is
    // still the second day.
    EXPECT_EQ(m_pView->GetViewDay(0), m_pView->GetViewDayByDate(DT(2020, 1, 1)));
    EXPECT_EQ(m_pView->GetViewDay(1), m_pView->GetViewDayByDate(DT(2024, 3, 5, 23, 0)));
    EXPECT_EQ(m_pView->GetViewDay(2), m_pView->GetViewDayByDate(DT(2030, 1, 1)));
    // With no days there is nothing to fall back on, and callers have to expect NULL.
    CTestView empty(&m_control, qkvCalendarWeekView);
    EXPECT_EQ(NULL, empty.GetViewDayByDate(DT(2024, 3, 5)));
}

TEST_F(ViewBase, EventChangesTheViewReactsTo)
{
    // An answer of 2 means that the view reacts, 0 that the change does not concern it. Added and
    // deleted events count when they touch the range from 4 March to before 7 March. For a changed
    // event the dates are not decisive, since its new times do not tell whether it was shown at
    // its old ones.
    struct CASE
    {
        UINT uCode;
        COleDateTime dtStart, dtEnd;
        int nAnswer;
    } cases[] = {
        {QKV_NC_CALENDAR_EVENT_ADDED, DT(2024, 3, 1, 9), DT(2024, 3, 1, 10), 0},   // before the first day
        {QKV_NC_CALENDAR_EVENT_ADDED, DT(2024, 3, 3, 9), DT(2024, 3, 4, 1), 2},    // reaches the first day
        {QKV_NC_CALENDAR_EVENT_DELETED, DT(2024, 3, 7, 0), DT(2024, 3, 7, 1), 0},  // after the last day
        {QKV_NC_CALENDAR_EVENT_CHANGED, DT(2025, 1, 1), DT(2025, 1, 2), 2},       // anywhere
        {QKV_NC_CALENDAR_PATTERN_ADDED, DT(2024, 3, 4), DT(2024, 3, 5), 0},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(c.nAnswer, m_pView->OnEventChanged(c.uCode, NewEvent(c.dtStart, c.dtEnd))) << c.uCode;
    // Without an event the answer is 0, even for the code that otherwise counts anywhere.
    EXPECT_EQ(0, m_pView->OnEventChanged(QKV_NC_CALENDAR_EVENT_CHANGED, NULL));
}

TEST_F(ViewBase, PopulateSelectsTheSameEventsAgain)
{
    m_control.SetActiveView(m_pView);
    CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10));
    m_pView->Populate();
    CTestEvent* pOld = m_pView->GetViewDay(1)->GetViewGroup(0)->GetViewEvent(0);
    ASSERT_TRUE(pOld);
    pOld->SetSelected(TRUE);

    m_pView->Populate();
    // Looked up afresh, because Populate rebuilds the view events; pOld must not be used from here
    // on. The selection is carried over by the event behind the view event, not by the pointer.
    CTestEvent* pNew = m_pView->GetViewDay(1)->GetViewGroup(0)->GetViewEvent(0);
    ASSERT_TRUE(pNew);
    ASSERT_EQ(1, m_pView->GetSelectedViewEvents()->GetCount());
    EXPECT_EQ(pNew, m_pView->GetSelectedViewEvents()->GetAt(0));
    EXPECT_TRUE(m_pView->GetViewDay(0)->GetViewGroup(0)->GetViewEventsCount() == 0) << "the hand-made events went";
}

TEST_F(ViewBase, EditOperationsAreOfferedBeforeTheyAreAnnounced)
{
    // Static, so that the lambda below can read it without a capture. It names the notification
    // that is answered with a refusal; 0 refuses none.
    static int s_nRefuseCode = 0;
    CNotificationRecorder recorder(m_control.GetConnection(),
                                   {QKV_NC_CALENDAR_IS_EDIT_OPERATION_DISABLED, QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION});
    // The receiver answers through lParam, which points to a BOOL: TRUE refuses the operation. The
    // parameters in wParam begin with the common part, and eOperation tells which larger structure
    // it may be cast to.
    recorder.m_pfnOnEvent = [](DWORD dwCode, WPARAM wParam, LPARAM lParam) {
        QKV_EDIT_OPERATION_PARAMS* pParams = (QKV_EDIT_OPERATION_PARAMS*)wParam;
        EXPECT_EQ(qkvCalendarEO_InPlaceCreateEvent, pParams->eOperation);
        EXPECT_STREQ(_T("abc"), ((QKV_EDIT_OPERATION_PARAMS_IN_PLACE_CREATE*)pParams)->pcszInitialSubject);
        *(BOOL*)lParam = (int)dwCode == s_nRefuseCode;
    };

    s_nRefuseCode = QKV_NC_CALENDAR_IS_EDIT_OPERATION_DISABLED;
    EXPECT_TRUE(m_pView->OnBeforeInPlaceCreateEvent(_T("abc")));
    EXPECT_EQ(1u, recorder.m_arRecords.size()) << "disabled: never announced";

    s_nRefuseCode = QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION;
    EXPECT_TRUE(m_pView->OnBeforeInPlaceCreateEvent(_T("abc")));
    s_nRefuseCode = 0;
    EXPECT_FALSE(m_pView->OnBeforeInPlaceCreateEvent(_T("abc")));
    // One record from the disabled attempt, then two from the refused announcement and two from
    // the attempt that went through: 1 + 2 + 2 = 5.
    EXPECT_EQ(5u, recorder.m_arRecords.size());

    // A single view event travels in a list of its own.
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        QKV_EDIT_OPERATION_PARAMS* pParams = (QKV_EDIT_OPERATION_PARAMS*)wParam;
        ASSERT_TRUE(pParams->pEventViews);
        EXPECT_EQ(1, pParams->pEventViews->GetCount());
    };
    // The receiver leaves the answer alone this time, and an untouched answer means that the
    // operation is allowed.
    EXPECT_FALSE(m_pView->IsEditOperationDisabled(qkvCalendarEO_DragMove, m_pA));
}

// Tab looks at no more than 5000 events that are not shown before it gives up.
// The piece finder answers what the group's FindViewEvent answers: the first view event in the group's
// order with the same ids and start and end within a second, also where a later one starts earlier,
// and for occurrences (the same pattern) as for events that do not recur (the same event id).
TEST_F(ViewBase, ThePieceFinderAnswersTheFirstMatchInTheGroupsOrder)
{
    CTestGroup* pGroup = m_pView->GetViewDay(1)->GetViewGroup(0);
    // A DATE counts in days, so a second is 1/86400 of its unit.
    const double dSecond = 1.0 / 86400.0;
    // nPattern: 0 for an event that does not recur, else an occurrence of that pattern.
    auto Piece = [&](DWORD dwID, double dShift, UINT nPattern = 0) {
        CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent(dwID);
        ptrEvent->SetStartTime(COleDateTime((DATE)DT(2024, 3, 4, 10) + dShift * dSecond));
        ptrEvent->SetEndTime(COleDateTime((DATE)DT(2024, 3, 6, 10) + dShift * dSecond));
        if (nPattern)
            ptrEvent->SetRecurrenceState(qkvCalendarRecurrenceOccurrence, nPattern);
        return ptrEvent;
    };
    // In the group's order: another id, a twin 0.9 s late, one 0.8 s early, one 1.5 s late, a one-day
    // event, an occurrence of pattern 40 with the event id 7, and one of pattern 41.
    CQKVCalendarEventPtr arShown[] = {Piece(8, 0),  Piece(7, 0.9),    Piece(7, -0.8),   Piece(7, 1.5),
                                      NewEvent(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10)), Piece(7, 0, 40),
                                      Piece(5, 0.3, 41)};
    // The order of adding gives the indexes that nExpected refers to.
    for (CQKVCalendarEventPtr& ptrShown : arShown)
        pGroup->AddEvent(ptrShown);
    // Worked out for shift 0: the twins at 0.9 and -0.8 both match, and index 1 wins although
    // index 2 is nearer and starts earlier. Shift 2.2 is 1.3 s from index 1 but 0.7 s from index
    // 3, so it gives 3. Shift -2 is 1.2 s from the nearest twin and finds nothing.
    const struct
    {
        DWORD dwID;
        double dShift;
        UINT nPattern;
        int nExpected;   // the group's index; -1 for none
    } arCases[] = {
        {7, 0, 0, 1},      // both twins within a second: the first in the group's order
        {7, -0.8, 0, 2},   // 1.7 s from the late twin
        {7, 1.5, 0, 1},
        {7, 2.2, 0, 3},
        {8, 0.5, 0, 0},
        {7, -2, 0, -1},
        {9, 0, 0, -1},
        {3, 0, 41, 6},    // an occurrence: the pattern's, whatever its event id
        {7, 0, 40, 5},    // not the twins of event 7 before it
        {5, 0, 42, -1},   // another pattern
    };
    // One finder serves all the look-ups, and after them a different group, so nothing it
    // remembers of one group may leak into the answers for another.
    CQKVCalendarPieceFinder finder;
    for (const auto& c : arCases)
    {
        CQKVCalendarEventPtr ptrPiece = Piece(c.dwID, c.dShift, c.nPattern);
        CQKVCalendarViewEvent* pFound = finder.Find(pGroup, ptrPiece);
        EXPECT_EQ(c.nExpected < 0 ? NULL : pGroup->GetViewEvent_(c.nExpected), pFound)
            << c.dwID << " " << c.dShift << " " << c.nPattern;
        // The table fixes the expected answer, and this comparison keeps the finder and the
        // group's own search from drifting apart.
        EXPECT_EQ(pGroup->FindViewEvent(ptrPiece), pFound) << c.dwID << " " << c.dShift << " " << c.nPattern;
    }
    EXPECT_EQ(NULL, finder.Find(pGroup, NULL));
    EXPECT_EQ(NULL, finder.Find(m_pView->GetViewDay(2)->GetViewGroup(0), Piece(7, 0))) << "an empty group";
}

// A crowd of all-day events of a day all start at its midnight: a look-up compares its piece with the
// events of its own id, not with every event starting then.
TEST_F(ViewBase, ThePieceFinderComparesAPieceOnlyWithEventsOfItsIds)
{
    // Counts how often a piece is asked to compare its ids. The counter is reached through a
    // pointer, which lets the const method raise it and lets all pieces share one total.
    struct CCountingEvent : public CQKVCalendarEvent
    {
        int* m_pnCompared;
        CCountingEvent(UINT nID, int* pnCompared) : CQKVCalendarEvent(NULL), m_pnCompared(pnCompared)
        {
            SetEventID(nID);
        }
        BOOL IsEqualIDs(CQKVCalendarEvent* pOther) const override
        {
            ++*m_pnCompared;
            return CQKVCalendarEvent::IsEqualIDs(pOther);
        }
    };
    CTestGroup* pGroup = m_pView->GetViewDay(1)->GetViewGroup(0);
    const int nCrowd = 400;
    for (int i = 0; i < nCrowd; i++)
    {
        CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4), DT(2024, 3, 7));
        ptrEvent->SetEventID(1000 + i);
        ptrEvent->SetAllDayEvent(TRUE);
        pGroup->AddEvent(ptrEvent);
    }
    int nCompared = 0;
    CQKVCalendarPieceFinder finder;
    // From the last to the first, which is the worst order for a plain search from the front: that
    // would need 400 + 399 + ... + 1 = 80200 comparisons.
    for (int i = nCrowd - 1; i >= 0; i--)
    {
        CQKVCalendarEventPtr ptrPiece(new CCountingEvent(1000 + i, &nCompared));
        ptrPiece->SetStartTime(DT(2024, 3, 4));
        ptrPiece->SetEndTime(DT(2024, 3, 7));
        ptrPiece->SetAllDayEvent(TRUE);
        ASSERT_EQ(pGroup->GetViewEvent_(i), finder.Find(pGroup, ptrPiece)) << i;
    }
    // Exactly one comparison per look-up, although all 400 events have the same start and end.
    EXPECT_EQ(nCrowd, nCompared);
}

TEST_F(ViewBase, TheTabWalkGivesUpAfter5000HiddenEvents)
{
    // Tab shall just select here, not open the editor for the subject.
    m_control.GetCalendarOptions()->m_bEnableInPlaceEditEventSubject_ByTab = FALSE;
    CTestGroup* pGroup = m_pView->GetViewDay(1)->GetViewGroup(0);
    std::vector<CTestEvent*> arEvents;
    // The loop runs to 5000 inclusive, which makes 5001 events, and only the last is visible.
    for (int i = 0; i <= 5000; i++)
    {
        // Starts one second apart give the walk a definite order. The last is 5000 seconds after
        // 8:00, at 9:23:20, so all of them stay on the Tuesday.
        COleDateTime dtStart = DT(2024, 3, 5, 8) + COleDateTimeSpan(0, 0, 0, i);
        CQKVCalendarEventPtr ptrEvent = NewEvent(dtStart, dtStart + COleDateTimeSpan(0, 0, 1, 0));
        ASSERT_TRUE(m_control.GetDataProvider()->AddEvent(ptrEvent));
        arEvents.push_back(pGroup->AddEvent(ptrEvent));
        arEvents.back()->m_bVisible = i == 5000;
    }
    // Resets the selection before the key is sent, so that both calls start from the same place
    // whatever the previous one selected.
    auto TabFromTuesday = [&]() -> CQKVCalendarViewEvent* {
        m_pView->UnselectAllEvents();
        m_pView->SetSelection(DT(2024, 3, 5), DT(2024, 3, 5), FALSE, 0);
        m_pView->OnKeyDown(VK_TAB, 1, 0);
        return m_pView->GetLastSelectedViewEvent();
    };
    EXPECT_EQ(NULL, TabFromTuesday()) << "the shown event is the 5001st";
    // Index 4999 is the 5000th event, the last one within the limit; 4999 hidden ones come before
    // it.
    arEvents[4999]->m_bVisible = TRUE;
    EXPECT_EQ(arEvents[4999], TabFromTuesday()) << "the 5000th is still looked at";
}

// Without a shown event to go to, Tab selects the view's first day and Shift+Tab its last.
TEST_F(ViewBase, TabWithNowhereToGoSelectsTheFirstOrLastDay)
{
    m_control.GetCalendarOptions()->m_bEnableInPlaceEditEventSubject_ByTab = FALSE;
    // The first case goes forward from Wednesday while Monday's events are visible: they lie
    // behind, so Monday is selected as a day and not an event on it. The second goes back from
    // Tuesday, where the hidden events do not count, and ends on Wednesday.
    const struct
    {
        COleDateTime dtFrom;
        BOOL bBack, bEventsHidden;
        COleDateTime dtSelected;
    } arCases[] = {
        {DT(2024, 3, 6), FALSE, FALSE, DT(2024, 3, 4)},   // nothing after Wednesday
        {DT(2024, 3, 5), TRUE, TRUE, DT(2024, 3, 6)},     // Monday's events are out of sight
    };
    for (const auto& c : arCases)
    {
        m_pA->m_bVisible = m_pB->m_bVisible = !c.bEventsHidden;
        m_pView->UnselectAllEvents();
        m_pView->SetSelection(c.dtFrom, c.dtFrom, FALSE, 0);
        {
            // OnKeyDown is told of Tab alone, so Shift has to come from the keyboard state. The
            // scope ends before the checks.
            wndtest::CKeyStateScope shift(c.bBack ? std::initializer_list<int>{VK_SHIFT} : std::initializer_list<int>{});
            m_pView->OnKeyDown(VK_TAB, 1, 0);
        }
        EXPECT_EQ(NULL, m_pView->GetLastSelectedViewEvent());
        COleDateTime dtBegin, dtEnd;
        ASSERT_TRUE(m_pView->GetSelection(&dtBegin, &dtEnd));
        // Only the date is compared, whatever time of day the selection begins at.
        EXPECT_EQ(c.dtSelected, CQKVCalendarUtils::ResetTime(dtBegin)) << "from day " << c.dtFrom.GetDay();
    }
}

TEST_F(ViewBase, MarkedDaysSwitchesAndFormatsOfTheView)
{
    // Marked days are given as whole OLE date numbers: 45352 is 1 March 2024, so 45355 is 4 March.
    EXPECT_TRUE(m_pView->AddMarkedDay(45355));
    EXPECT_FALSE(m_pView->AddMarkedDay(45355)) << "no repeats";
    EXPECT_EQ(DT(2024, 3, 4), m_pView->GetSelectedDay(0));
    // An index past the last marked day gives the zero date, not an error. The repeated day above
    // must not have taken a second place.
    EXPECT_EQ(COleDateTime(0.0), m_pView->GetSelectedDay(1));

    EXPECT_EQ(1400u, m_pView->GetToolTipDelay());
    EXPECT_EQ(400u, m_pView->GetStartEditSubjectDelay());
    m_pView->EnableVScroll(FALSE);
    EXPECT_FALSE(m_pView->IsVScrollEnabled());
    EXPECT_TRUE(m_pView->IsHScrollEnabled());
    m_pView->EnableVScroll(TRUE);
    EXPECT_TRUE(m_pView->IsVScrollEnabled());

    CQKVCalendarView* volatile pNoView = NULL;
    EXPECT_EQ(NULL, pNoView->GetCalendarControl());
    EXPECT_EQ(&m_control, m_pView->GetCalendarControl());

    m_pView->InitDayHeaderFormats();
    // Kept for comparison, since its text depends on the locale of the machine that runs the test.
    CString strLocaleShort = m_pView->GetDayHeaderFormatByIndex(2);
    m_pView->SetDayHeaderFormatMiddle(_T("d MMM"));
    EXPECT_STREQ(_T("d MMM"), m_pView->GetDayHeaderFormatByIndex(1));
    EXPECT_EQ(strLocaleShort, m_pView->GetDayHeaderFormatByIndex(2)) << "only the middle entry changes";
    m_pView->SetDayHeaderFormatMiddle(NULL);
    EXPECT_NE(_T("d MMM"), m_pView->GetDayHeaderFormatByIndex(1));
    // The formats have the indexes 0 to 3; one beyond them gives an empty string.
    EXPECT_TRUE(m_pView->GetDayHeaderFormatByIndex(4).IsEmpty());
}

TEST(ViewFormats, EventTimesFollowTheLocale)
{
    CTestControl control;
    CTestView view(&control, qkvCalendarWeekView);
    {
        CLocaleScope locale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
        // The view keeps the format in its layout, so after a change of locale it has to be
        // refreshed before times are formatted.
        view.RefreshTimeFormat();
        EXPECT_STREQ(_T("h:mmtt"), view.GetLayout().tf.strTimeFormat);
        EXPECT_FALSE(view.GetLayout().tf.b24Hour);
        EXPECT_STREQ(_T("2:05pm"), view.FormatEventTime(DT(2024, 3, 4, 14, 5)));
        EXPECT_STREQ(_T("9:30am"), view.FormatEventTime(DT(2024, 3, 4, 9, 30)));
        // An invalid time does not fail: hour and minute both come out as -1.
        EXPECT_STREQ(_T("-1:-1"), view.FormatEventTime(COleDateTime(COleDateTime::invalid, 0)));

        // The widest time the columns make room for; an application that writes its own times may give its
        // own widest one.
        EXPECT_STREQ(_T("11:59pm"), view.GetMaxTimeText());
        CNotificationRecorder recorder(control.GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
        recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
            auto* pParams = (QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam;
            if (pParams->nItem == qkvCalendarItemTextStartTime)
                *pParams->pstrText = _T("23 h 59");
        };
        EXPECT_STREQ(_T("11:59pm"), view.GetMaxTimeText()) << "not asked while the look gives the times";
        // The flag is the one for end times while the receiver answers for start times. The
        // changed text shows that the view asks for the start time as well once this flag is set.
        control.GetPaintManager()->SetDynamicTextFlags(qkvCalendarItemTextEndTime);
        EXPECT_STREQ(_T("23 h 59"), view.GetMaxTimeText());
        control.GetPaintManager()->SetDynamicTextFlags(0);
    }
    {
        CLocaleScope locale(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT));
        view.RefreshTimeFormat();
        EXPECT_STREQ(_T("HH:mm"), view.GetLayout().tf.strTimeFormat);
        // The 24-hour picture has no designator, and HH pads the hour, which gives 09:30 where the
        // US format gives 9:30.
        EXPECT_STREQ(_T("14:05"), view.FormatEventTime(DT(2024, 3, 4, 14, 5)));
        EXPECT_STREQ(_T("09:30"), view.FormatEventTime(DT(2024, 3, 4, 9, 30)));
    }
    {
        // A locale that puts its designator first.
        LCID lcidKorean = MAKELCID(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), SORT_DEFAULT);
        CLocaleScope locale(lcidKorean);
        // The locale data can differ between machines, so the check is made only where the
        // designator really is a prefix (1) and the clock has 12 hours (0).
        if (CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITIMEMARKPOSN) == 1 &&
            CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITIME) == 0)
        {
            view.RefreshTimeFormat();
            EXPECT_EQ(0, view.GetLayout().tf.strTimeFormat.Find(_T("tt ")));
        }
    }
    view.RefreshTimeFormat();
}

TEST(ViewFormats, DayHeaderDefaultsDropOnlyTheYearLetters)
{
    CTestControl control;
    CTestView view(&control, qkvCalendarWeekView);
    CLocaleScope locale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    CString strLong = CQKVCalendarUtils::GetLocaleString(LOCALE_SLONGDATE, 81);
    // Stops here if the machine's picture is another one, since the strings expected below are
    // derived from this text.
    ASSERT_STREQ(_T("dddd, MMMM d, yyyy"), strLong) << "the locale's picture this test is written for";

    view.InitDayHeaderFormats();
    // The formats get shorter by index: the long date without its year, then with MMM for MMMM,
    // then with ddd for dddd as well, and last the short date. The comma and blank before the year
    // stay.
    EXPECT_STREQ(_T("dddd, MMMM d, "), view.GetDayHeaderFormatByIndex(0));
    EXPECT_STREQ(_T("dddd, MMM d, "), view.GetDayHeaderFormatByIndex(1));
    EXPECT_STREQ(_T("ddd, MMM d, "), view.GetDayHeaderFormatByIndex(2));
    ASSERT_STREQ(_T("M/d/yyyy"), CQKVCalendarUtils::GetLocaleString(LOCALE_SSHORTDATE, 81));
    EXPECT_STREQ(_T("M/d/"), view.GetDayHeaderFormatByIndex(3));

    // Other locales' pictures: the first run of year letters outside quotes goes, the separators around it
    // and quoted text stay.
    const struct
    {
        LPCTSTR pszPicture, pszWithoutYear;
    } cases[] = {
        {_T("yyyy-MM-dd"), _T("-MM-dd")},
        {_T("dd.MM.yyyy"), _T("dd.MM.")},
        {_T("d. MMMM yyyy"), _T("d. MMMM ")},
        {_T("d MMMM, yyyy, dddd"), _T("d MMMM, , dddd")},
        {_T("'day' d 'of the year' yyyy"), _T("'day' d 'of the year' ")},
        {_T("yyyy'y' M'm' d'd'"), _T("'y' M'm' d'd'")},
        {_T("dddd 'yyyy' d"), _T("dddd 'yyyy' d")},
        {_T("yy/M/d yyyy"), _T("/M/d yyyy")},
        {_T("yy"), _T("")},
    };
    for (const auto& c : cases)
    {
        // A copy, because RemoveYearFromFormat changes the string it is given. In "yy/M/d yyyy" it
        // takes the leading yy and leaves the second run, and a picture whose only year letters
        // are quoted comes back unchanged.
        CString strPicture = c.pszPicture;
        CQKVCalendarView::RemoveYearFromFormat(strPicture);
        EXPECT_STREQ(c.pszWithoutYear, strPicture) << CStringA(c.pszPicture);
    }
}

TEST(ViewFormats, TheLongestHeaderFormatThatFitsIsChosen)
{
    CTestControl control;
    CTestView view(&control, qkvCalendarWeekView);
    CLocaleScope locale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    CDib dib(10, 10);
    CFont font;
    font.CreatePointFont(90, _T("Arial"));
    CQKVFontDC fontDC(dib.DC(), &font);
    view.InitDayHeaderFormats();
    int nLong = view.CalcFormatTextWidth(dib.DC(), view.GetDayHeaderFormatByIndex(0));
    int nMiddle = view.CalcFormatTextWidth(dib.DC(), view.GetDayHeaderFormatByIndex(1));
    ASSERT_GT(nLong, nMiddle);
    // Without a DC nothing can be measured, and the answer is 1 rather than 0.
    EXPECT_EQ(1, view.CalcFormatTextWidth(NULL, _T("d")));

    // A format needs its text width and 40 pixels more. With 41 the long one fits; with 30 it does
    // not, and the middle one is taken, provided that it is narrower by enough to fit there.
    view.CalcDayHeaderFormat(dib.DC(), nLong + 41, &font);
    EXPECT_EQ(view.GetDayHeaderFormatByIndex(0), view.GetDayHeaderFormat());
    view.CalcDayHeaderFormat(dib.DC(), nLong + 30, &font);
    EXPECT_EQ(view.GetDayHeaderFormatByIndex(1), view.GetDayHeaderFormat()) << "10 pixels short of long + 40";
    view.CalcDayHeaderFormat(dib.DC(), 1, &font);
    EXPECT_EQ(view.GetDayHeaderFormatByIndex(3), view.GetDayHeaderFormat()) << "nothing fits: the shortest";

    // The widest month name of the year is the one measured.
    CString strMonth = view.GetLongestFormatPartText(dib.DC(), _T("MMMM"), TRUE);
    EXPECT_STREQ(_T("September"), strMonth);
}
