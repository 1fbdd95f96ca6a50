// The in-memory provider: id assignment, the day index (ranges, midnight ends, moves, dates before
// the epoch), copies handed out, and patterns kept until deleted.
#include "calendar/QKVCalendarMemoryDataProvider.h"

#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarEvents.h"
#include "calendar/QKVCalendarCustomProperties.h"
#include "calendar/QKVCalendarRecurrencePattern.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The time parts default to zero, so a date given alone means its midnight: DT(2024, 5, 12) is
// 00:00 on the 12th. Tests lean on this for events that end exactly as a day begins.
COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, m, d, h, mi, s);
}

// Each test gets its own opened provider, because gtest builds a new fixture object per test.
// Stored events therefore never carry over. The temporary id counter is different: it is reset
// through a free function that takes no provider, so a test that expects exact temporary ids sets
// the counter first.
class MemoryProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ptrProvider = new CQKVCalendarMemoryDataProvider();
        // A fatal failure here or on the next line ends SetUp, and gtest then skips the test body,
        // so no test runs against a provider that failed to open.
        ASSERT_EQ(qkvCalendarDataProviderMemory, m_ptrProvider->GetType());
        ASSERT_TRUE(m_ptrProvider->Open());
    }

    // Stores one event and hands back the same pointer that was given to AddEvent. The id on it
    // may differ from dwID, since 0 and ids already taken are replaced, so callers read the id
    // from the result instead of reusing their argument.
    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, DWORD dwID = 0, LPCTSTR pszSubject = _T("e"))
    {
        CQKVCalendarEventPtr ptrEvent = m_ptrProvider->CreateNewEvent(dwID);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        // This has to be EXPECT_TRUE: the ASSERT macros return without a value and do not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(m_ptrProvider->AddEvent(ptrEvent));
        return ptrEvent;
    }

    // The ids of the events the provider lists for a day.
    std::set<DWORD> Day(COleDateTime dtDay)
    {
        // A set folds repeated ids together, so this tells whether an event is listed, not how
        // often. The series test counts by subject for that reason.
        std::set<DWORD> ids;
        CQKVCalendarEventsPtr ptrDay = m_ptrProvider->RetrieveDayEvents(dtDay);
        // The pointer is tested on every pass, so a null answer, as a closed provider gives,
        // yields an empty set instead of a crash.
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
            ids.insert(ptrDay->GetAt(i)->GetEventID());
        return ids;
    }

    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> m_ptrProvider;
};
} // namespace

TEST_F(MemoryProvider, IdsAreKeptWhenFreeAndReplacedWhenTaken)
{
    // The cast wraps -500 to a large unsigned value. Temporary ids then count downwards from it,
    // so the two ids handed out in this test are -500 and -501.
    QKVCalendarResetTempID((DWORD)-500);
    CQKVCalendarEventPtr ptrFirst = Add(DT(2024, 1, 1, 9), DT(2024, 1, 1, 10), 77);
    EXPECT_EQ(77u, (DWORD)ptrFirst->GetEventID());

    // An id already stored gives the newcomer the next temporary id.
    CQKVCalendarEventPtr ptrSecond = Add(DT(2024, 1, 1, 9), DT(2024, 1, 1, 10), 77, _T("second"));
    EXPECT_EQ((DWORD)-500, (DWORD)ptrSecond->GetEventID());
    // The first event must still answer to 77 with its own subject; had the second replaced it,
    // this would read "second".
    EXPECT_STREQ(_T("e"), m_ptrProvider->GetEvent(77)->GetSubject());

    // Id 0 takes a temporary id as well.
    CQKVCalendarEventPtr ptrThird = m_ptrProvider->CreateNewEvent();
    // The event is only created, not added, and already has an id: CreateNewEvent itself uses up a
    // temporary id when it is given 0.
    EXPECT_EQ((DWORD)-501, (DWORD)ptrThird->GetEventID());
}

TEST_F(MemoryProvider, ManyCollidingTemporaryIdsNeverOverwriteAStoredEvent)
{
    // Fill ids -1 .. -1100, then restart the temporary ids so every candidate collides.
    const int nCount = 1100;
    // Starts at 1 because id 0 would ask for a temporary id instead of storing under a chosen one.
    for (int i = 1; i <= nCount; i++)
        Add(DT(2024, 2, 1, 9), DT(2024, 2, 1, 10), (DWORD)-i);
    ASSERT_EQ(nCount, m_ptrProvider->GetStoredEventCount());

    QKVCalendarResetTempID((DWORD)-1);
    // The candidates -1 to -1100 are all taken, so the search has to step past 1100 stored ids
    // before -1101 is free.
    CQKVCalendarEventPtr ptrNew = Add(DT(2024, 2, 2, 9), DT(2024, 2, 2, 10), 0, _T("new"));
    EXPECT_EQ((DWORD)-(nCount + 1), (DWORD)ptrNew->GetEventID());
    EXPECT_EQ(nCount + 1, m_ptrProvider->GetStoredEventCount());
    // A search that gave up after a thousand tries would settle on one of these two ids and
    // overwrite its event with "new".
    EXPECT_STREQ(_T("e"), m_ptrProvider->GetEvent((DWORD)-1000)->GetSubject());
    EXPECT_STREQ(_T("e"), m_ptrProvider->GetEvent((DWORD)-1001)->GetSubject());
    // The new event lies on 2 February, so the 1100 originals alone make up this day; one lost to
    // an overwrite would lower the count.
    EXPECT_EQ((size_t)nCount, Day(DT(2024, 2, 1)).size());
}

TEST_F(MemoryProvider, DayIndexCoversEveryDayOfAnEvent)
{
    DWORD dwSpan = Add(DT(2024, 5, 10, 8), DT(2024, 5, 12, 18))->GetEventID();
    // Ends at the first instant of the 12th, so it occupies the 10th and 11th only. The event
    // above also ends on the 12th but at 18:00, which is why the two differ in the table for that
    // day alone.
    DWORD dwToMidnight = Add(DT(2024, 5, 10, 20), DT(2024, 5, 12, 0))->GetEventID();
    DWORD dwLong = Add(DT(2023, 1, 1), DT(2026, 1, 1, 12))->GetEventID();

    const struct { int nDay; bool bSpan; bool bToMidnight; } cases[] = {
        {9, false, false}, {10, true, true}, {11, true, true}, {12, true, false}, {13, false, false},
    };
    for (const auto& c : cases)
    {
        std::set<DWORD> ids = Day(DT(2024, 5, c.nDay));
        EXPECT_EQ(c.bSpan, ids.count(dwSpan) == 1) << "day " << c.nDay;
        EXPECT_EQ(c.bToMidnight, ids.count(dwToMidnight) == 1) << "day " << c.nDay;
        EXPECT_EQ(1u, ids.count(dwLong)) << "day " << c.nDay;
    }
    // The event ending at midnight is indexed on its last day: a period query from the day before
    // still finds it, only the day filter drops it.
    CQKVCalendarEventsPtr ptrPeriod = m_ptrProvider->RetrievePeriodEvents(DT(2024, 5, 11), DT(2024, 5, 12));
    EXPECT_GE(ptrPeriod->FindIndexByID(dwToMidnight), 0);
    // The days just outside the long event, which runs from 1 January 2023 to noon on 1 January
    // 2026.
    EXPECT_TRUE(Day(DT(2022, 12, 31)).empty());
    EXPECT_TRUE(Day(DT(2026, 1, 2)).empty());
}

TEST_F(MemoryProvider, ChangingDatesMovesTheEventInTheIndex)
{
    CQKVCalendarEventPtr ptrEvent = Add(DT(2024, 6, 3, 9), DT(2024, 6, 4, 10));
    DWORD dwID = ptrEvent->GetEventID();
    // The end moves first so that the event keeps its start before its end between the two calls.
    // Moving the start first would leave it starting on the 20th and ending on the 4th.
    ptrEvent->SetEndTime(DT(2024, 6, 20, 10));
    ptrEvent->SetStartTime(DT(2024, 6, 20, 9));
    // By now ptrEvent carries only the new dates. The provider has to know from its own records
    // that the event was indexed on the 3rd and 4th, or those days would go on listing it.
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrEvent));

    EXPECT_TRUE(Day(DT(2024, 6, 3)).empty());
    EXPECT_TRUE(Day(DT(2024, 6, 4)).empty());
    EXPECT_EQ(std::set<DWORD>{dwID}, Day(DT(2024, 6, 20)));

    ASSERT_TRUE(m_ptrProvider->DeleteEvent(ptrEvent));
    EXPECT_TRUE(Day(DT(2024, 6, 20)).empty());
}

// Writes to what each of three queries returns (a day's list, a single event, the whole list) and
// then reads the event again. If one of them handed out the stored object, its text would show up
// in the last two checks.
TEST_F(MemoryProvider, AnswersAreCopies)
{
    DWORD dwID = Add(DT(2024, 7, 1, 9), DT(2024, 7, 1, 10), 0, _T("stored"))->GetEventID();

    CQKVCalendarEventsPtr ptrDay = m_ptrProvider->RetrieveDayEvents(DT(2024, 7, 1));
    ASSERT_EQ(1, ptrDay->GetCount());
    ptrDay->GetAt(0)->SetSubject(_T("scribbled"));
    m_ptrProvider->GetEvent(dwID)->SetSubject(_T("scribbled too"));
    CQKVCalendarEventsPtr ptrAll = m_ptrProvider->GetAllEvents();
    ASSERT_EQ(1, ptrAll->GetCount());
    ptrAll->GetAt(0)->SetSubject(_T("and again"));

    EXPECT_STREQ(_T("stored"), m_ptrProvider->GetEvent(dwID)->GetSubject());
    EXPECT_STREQ(_T("stored"), m_ptrProvider->RetrieveDayEvents(DT(2024, 7, 1))->GetAt(0)->GetSubject());
}

TEST_F(MemoryProvider, EventBeforeTheEpochIsStoredButNeverListed)
{
    // COleDateTime counts days from 1899-12-30, so both events start at a negative day number. The
    // second one reaches into January 1900 but is still listed on no day: a start before day zero
    // keeps the whole event out of the index, while lookup by id and the full list still find it.
    CQKVCalendarEventPtr ptrOld = Add(DT(1899, 12, 20, 9), DT(1899, 12, 20, 10));
    CQKVCalendarEventPtr ptrAcross = Add(DT(1899, 12, 29, 9), DT(1900, 1, 2, 10));
    EXPECT_FALSE(m_ptrProvider->GetEvent(ptrOld->GetEventID()).IsNull());
    EXPECT_FALSE(m_ptrProvider->GetEvent(ptrAcross->GetEventID()).IsNull());
    EXPECT_TRUE(Day(DT(1899, 12, 20)).empty());
    EXPECT_TRUE(Day(DT(1899, 12, 31)).empty());
    EXPECT_TRUE(Day(DT(1900, 1, 1)).empty());
    EXPECT_EQ(2, m_ptrProvider->GetAllEvents()->GetCount());
}

TEST_F(MemoryProvider, DeletedMasterLeavesItsPatternUntilThePatternIsDeleted)
{
    CQKVCalendarEventPtr ptrMaster = m_ptrProvider->CreateNewEvent();
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    // A plain pointer holds no reference of its own, so ptrMaster has to stay in scope until the
    // last use of pPattern below.
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    // 1899-12-30 is day zero, so the value is a bare time of day: 10:00 is 10/24 of a day.
    pPattern->SetStartTime(DT(1899, 12, 30, 10));
    pPattern->SetDurationMinutes(30);
    // The third value is the step in days: 1 gives every day, and the series test further down
    // uses 7 for every seventh day.
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    pPattern->SetRecurrenceOptions(options);
    pPattern->SetPatternStartDate(DT(2024, 8, 1));
    pPattern->SetEndAfterOccurrences(3);
    // Has to follow the pattern setters, because the event's own start and end are worked out from
    // the finished pattern.
    ptrMaster->UpdateStartEndFromPattern();
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    EXPECT_EQ(1, m_ptrProvider->GetStoredPatternCount());

    // Removes the event alone. The pattern stays in the store, yet 2 August, the second of its
    // three days, lists nothing, since a pattern without its master produces no occurrences.
    ASSERT_TRUE(m_ptrProvider->DoDeleteEvent(ptrMaster));
    EXPECT_EQ(0, m_ptrProvider->GetStoredEventCount());
    EXPECT_EQ(1, m_ptrProvider->GetStoredPatternCount());
    EXPECT_TRUE(Day(DT(2024, 8, 2)).empty());
    ASSERT_TRUE(m_ptrProvider->DoDeleteRecurrencePattern(pPattern));
    EXPECT_EQ(0, m_ptrProvider->GetStoredPatternCount());
    // Deleting what is already gone is reported as FALSE, for patterns and events alike.
    EXPECT_FALSE(m_ptrProvider->DoDeleteRecurrencePattern(pPattern));
    EXPECT_FALSE(m_ptrProvider->DoDeleteEvent(ptrMaster));
}

TEST_F(MemoryProvider, CloseEmptiesTheStore)
{
    Add(DT(2024, 9, 1, 9), DT(2024, 9, 1, 10));
    m_ptrProvider->Close();
    EXPECT_FALSE(m_ptrProvider->IsOpen());
    EXPECT_EQ(0, m_ptrProvider->GetStoredEventCount());
    // A closed provider answers null, not an empty list. Day() would turn both into an empty set,
    // so the pointer is checked directly here.
    EXPECT_TRUE(m_ptrProvider->RetrieveDayEvents(DT(2024, 9, 1)).IsNull());
    ASSERT_TRUE(m_ptrProvider->Open());
    // Opening again starts from an empty store; the event from before Close does not come back.
    EXPECT_TRUE(Day(DT(2024, 9, 1)).empty());
}

TEST_F(MemoryProvider, PerOccurrenceRemindersTravelWithThePatternButNotAsProperties)
{
    CQKVCalendarEventPtr ptrMaster = m_ptrProvider->CreateNewEvent();
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    pPattern->SetStartTime(DT(1899, 12, 30, 10));
    pPattern->SetDurationMinutes(30);
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    pPattern->SetRecurrenceOptions(options);
    pPattern->SetPatternStartDate(DT(2024, 8, 1));
    pPattern->SetEndAfterOccurrences(3);
    ptrMaster->UpdateStartEndFromPattern();
    ptrMaster->SetReminder(TRUE);   // a series without reminders keeps no per-occurrence state

    // The entry is keyed by the start and end of one occurrence. A daily series from 1 August at
    // 10:00 lasting 30 minutes has its second occurrence on 2 August from 10:00 to 10:30, and the
    // Find call below needs both values to match.
    CQKVCalendarReminderForOccurrence entry((DATE)DT(2024, 8, 2, 10), (DATE)DT(2024, 8, 2, 10, 30));
    entry.m_nbIsReminder = 0;
    pPattern->GetOccReminders().Add(entry);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    // The bookkeeping names were only there while the store wrote the pattern.
    EXPECT_EQ(0, pPattern->GetCustomProperties()->GetCount());

    // Reads through the pattern's own id; the whole list further down is a second path, which has
    // to restore the reminders and hide the bookkeeping as well.
    CQKVCalendarRecurrencePatternPtr ptrRead = m_ptrProvider->GetRecurrencePattern(ptrMaster->GetRecurrencePatternID());
    ASSERT_FALSE(ptrRead.IsNull());
    EXPECT_EQ(0, ptrRead->GetCustomProperties()->GetCount());
    ASSERT_EQ(1, (int)ptrRead->GetOccReminders().GetSize());
    EXPECT_EQ(0, ptrRead->GetOccReminders()[0].m_nbIsReminder);
    EXPECT_GE(ptrRead->GetOccReminders().Find((DATE)DT(2024, 8, 2, 10), (DATE)DT(2024, 8, 2, 10, 30)), 0);

    // Nor does the whole list show the bookkeeping.
    CQKVCalendarEventsPtr ptrAll = m_ptrProvider->GetAllEvents();
    ASSERT_EQ(1, ptrAll->GetCount());
    ASSERT_TRUE(ptrAll->GetAt(0)->GetRecurrencePattern() != NULL);
    EXPECT_EQ(0, ptrAll->GetAt(0)->GetRecurrencePattern()->GetCustomProperties()->GetCount());
    EXPECT_EQ(1, (int)ptrAll->GetAt(0)->GetRecurrencePattern()->GetOccReminders().GetSize());
}

// Day answers skip series without an occurrence on the day using what the provider remembers of
// each series; every change to the series, its pattern or its exceptions must show at once.
TEST_F(MemoryProvider, ChangesToASeriesShowOnDaysAlreadyAskedFor)
{
    // Every seventh day from Monday 2024-03-04, 22:00 to 02:00 the next day.
    CQKVCalendarEventPtr ptrMaster = m_ptrProvider->CreateNewEvent();
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    pPattern->SetStartTime(DT(1899, 12, 30, 22));
    // 240 minutes from 22:00 run to 02:00, so each occurrence touches two days and must be listed
    // on both.
    pPattern->SetDurationMinutes(240);
    QKV_CALENDAR_PATTERN_OPTIONS weekly = {qkvCalendarRecurrenceDaily, 0, 7, 0};
    pPattern->SetRecurrenceOptions(weekly);
    pPattern->SetPatternStartDate(DT(2024, 3, 4));
    pPattern->SetNoEndDate();
    ptrMaster->SetSubject(_T("series"));
    ptrMaster->UpdateStartEndFromPattern();
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    DWORD dwID = ptrMaster->GetEventID();
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), 900);   // a plain event keeps the days from being empty
    // How often a day lists an event with this subject (occurrences have ids of their own).
    auto Count = [this](COleDateTime dtDay, LPCTSTR pszSubject) {
        // Counts entries instead of ids, because with a daily rule one day lists two occurrences
        // of the same series.
        int nCount = 0;
        CQKVCalendarEventsPtr ptrDay = m_ptrProvider->RetrieveDayEvents(dtDay);
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
            nCount += CString(ptrDay->GetAt(i)->GetSubject()) == pszSubject ? 1 : 0;
        return nCount;
    };

    // 9 September is 189 days, or 27 steps of seven, after 4 March, so the rule is also checked
    // far from its start. The days with 0 lie between two occurrences.
    struct { COleDateTime dtDay; int nSeries; } weeklyDays[] = {
        {DT(2024, 3, 4), 1}, {DT(2024, 3, 5), 1} /* the night's end */, {DT(2024, 3, 6), 0},
        {DT(2024, 3, 11), 1}, {DT(2024, 3, 12), 1}, {DT(2024, 3, 13), 0}, {DT(2024, 9, 9), 1}, {DT(2024, 9, 11), 0},
        {DT(2024, 3, 8), 0}, {DT(2024, 3, 15), 0}, {DT(2024, 9, 13), 0},
    };
    // Every day is asked for before anything changes. The later checks on the same days would then
    // fail if the provider went on using what it remembered here.
    for (const auto& day : weeklyDays)
        EXPECT_EQ(day.nSeries, Count(day.dtDay, _T("series"))) << (LPCTSTR)day.dtDay.Format();
    EXPECT_EQ(1u, Day(DT(2024, 3, 6)).count(900));

    // An occurrence moved to a day the series had nothing on shows there and leaves its own day.
    CQKVCalendarEventsPtr ptrMonday = m_ptrProvider->RetrieveDayEvents(DT(2024, 3, 11));
    CQKVCalendarEventPtr ptrOcc;
    // The night before 11 March has no occurrence, so the one found here is the one that starts on
    // the 11th itself.
    for (int i = 0; i < ptrMonday->GetCount(); i++)
        if (ptrMonday->GetAt(i)->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
            ptrOcc = CQKVCalendarEventPtr(ptrMonday->GetAt(i), TRUE);
    ASSERT_FALSE(ptrOcc.IsNull());
    ASSERT_TRUE(ptrOcc->MakeAsRException());
    ptrOcc->SetStartTime(DT(2024, 3, 15, 9));
    ptrOcc->SetEndTime(DT(2024, 3, 15, 10));
    ptrOcc->SetSubject(_T("moved"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrOcc));
    // Read after ChangeEvent, so it is the id under which the exception is stored.
    DWORD dwExceptionID = ptrOcc->GetEventID();
    EXPECT_EQ(1u, Day(DT(2024, 3, 15)).count(dwExceptionID));
    EXPECT_EQ(1, Count(DT(2024, 3, 15), _T("moved")));
    EXPECT_EQ(0, Count(DT(2024, 3, 11), _T("series")));
    EXPECT_EQ(1, Count(DT(2024, 3, 4), _T("series")));

    // A new rule written into the stored pattern in place: every day. Days the old rule left out
    // now have the series: each its own evening and the end of the night before.
    DWORD dwPatternID = m_ptrProvider->GetEvent(dwID)->GetRecurrencePatternID();
    CQKVCalendarRecurrencePatternPtr ptrPattern = m_ptrProvider->GetRecurrencePattern(dwPatternID);
    ASSERT_FALSE(ptrPattern.IsNull());
    QKV_CALENDAR_PATTERN_OPTIONS daily = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    ptrPattern->SetRecurrenceOptions(daily);
    // Only the pattern is passed, not its master event, so the provider has to find and renew what
    // it remembers of the series from the pattern alone.
    ASSERT_TRUE(m_ptrProvider->DoUpdateRecurrencePattern(ptrPattern));
    for (COleDateTime dtDay : {DT(2024, 3, 6), DT(2024, 3, 8), DT(2024, 9, 11), DT(2024, 9, 13)})
        EXPECT_EQ(2, Count(dtDay, _T("series"))) << (LPCTSTR)dtDay.Format();

    // The series changed as a whole: every seven days from Wednesday 2024-03-06.
    CQKVCalendarEventPtr ptrStored = m_ptrProvider->GetEvent(dwID);
    ASSERT_FALSE(ptrStored.IsNull());
    ASSERT_TRUE(ptrStored->GetRecurrencePattern() != NULL);
    ptrStored->GetRecurrencePattern()->SetRecurrenceOptions(weekly);
    ptrStored->GetRecurrencePattern()->SetPatternStartDate(DT(2024, 3, 6));
    ptrStored->UpdateStartEndFromPattern();
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrStored));
    // 4 March now lies before the series starts. 6 March lists one entry and not two, as there is
    // no night before it, and 7 March has the end of that first night.
    struct { COleDateTime dtDay; int nSeries; } wednesdays[] = {
        {DT(2024, 3, 4), 0}, {DT(2024, 3, 6), 1}, {DT(2024, 3, 7), 1}, {DT(2024, 3, 8), 0}, {DT(2024, 9, 11), 1},
    };
    for (const auto& day : wednesdays)
        EXPECT_EQ(day.nSeries, Count(day.dtDay, _T("series"))) << (LPCTSTR)day.dtDay.Format();

    // A deleted series is gone from every day it was on.
    ASSERT_TRUE(m_ptrProvider->DeleteEvent(m_ptrProvider->GetEvent(dwID)));
    for (const auto& day : weeklyDays)
        EXPECT_EQ(0, Count(day.dtDay, _T("series"))) << (LPCTSTR)day.dtDay.Format();
    for (const auto& day : wednesdays)
        EXPECT_EQ(0, Count(day.dtDay, _T("series"))) << (LPCTSTR)day.dtDay.Format();
    // The moved occurrence has an id of its own but must not outlive its series, while the plain
    // event on 6 March stays.
    EXPECT_EQ(0, Count(DT(2024, 3, 15), _T("moved")));
    EXPECT_EQ(1u, Day(DT(2024, 3, 6)).count(900));
}
