// The data-provider base: add, change and delete in every recurrence state with the notifications
// each sends, failures that must leave the store as it was, and the helpers around day lists.
#include "calendar/providers/QKVCalendarData.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarReminderForOccurrence.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "common/QKVNotifyConnection.h"
#include "calendar_series.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> CMemoryPtr;
// The id is cut to 32 bits, so it compares directly with the DWORD ids of events and patterns.
// Tests compare whole sequences, so a missing, extra or reordered notification fails them.
typedef std::vector<std::pair<DWORD, DWORD>> CSequence;   // (code, wParam as a 32-bit id)

// Records every data notification of a provider, in order.
class CDataSink : public CQKVNotifySink
{
public:
    explicit CDataSink(CQKVCalendarData* pProvider)
    {
        // Subscribes to every code from EVENT_ADDED to PATTERN_CHANGED by counting up. A code with
        // a value outside that span would not be recorded, and expected sequences would not show
        // it.
        for (DWORD dwCode = QKV_NC_CALENDAR_EVENT_ADDED; dwCode <= QKV_NC_CALENDAR_PATTERN_CHANGED; dwCode++)
            Advise(pProvider->GetConnection(), dwCode);
    }
    // The connection must not keep a sink that is gone. Tests declare the sink after the
    // provider's pointer, so it is destroyed and unsubscribed first.
    ~CDataSink() override { UnadviseAll(); }

    void OnEvent(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM, DWORD) override
    {
        m_sequence.push_back({dwCode, (DWORD)wParam});
    }
    // The notifications since the last call.
    CSequence Take()
    {
        // Swapping with an empty sequence returns the record and clears it in one step. Tests also
        // call this without using the result, to drop the notifications of their setup.
        CSequence result;
        result.swap(m_sequence);
        return result;
    }

    CSequence m_sequence;
};

// A memory store whose writes can be made to fail one kind at a time.
class CFailingProvider : public CQKVCalendarMemoryDataProvider
{
public:
    // While TRUE, patterns are refused but events are still accepted, so adding a master fails
    // halfway through.
    BOOL m_bFailPatternCreate = FALSE;
    // Events with exactly this subject are refused; an empty string refuses none.
    CString m_strRefusedSubject;

    BOOL DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern, DWORD& rdwNewPatternID) override
    {
        // Refuses before the memory store is reached, so nothing is written and the id of the
        // caller stays as it was.
        if (m_bFailPatternCreate)
            return FALSE;
        return CQKVCalendarMemoryDataProvider::DoCreateRecurrencePattern(pPattern, rdwNewPatternID);
    }
    BOOL DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID) override
    {
        // The setting is tested for empty first, because otherwise the default would refuse every
        // event without a subject. The null test has to come before GetSubject.
        if (!m_strRefusedSubject.IsEmpty() && pEvent && pEvent->GetSubject() == m_strRefusedSubject)
            return FALSE;
        return CQKVCalendarMemoryDataProvider::DoCreateEvent(pEvent, rdwNewEventID);
    }
};

COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, m, d, h, mi, s);
}

// Builds an event that is not stored yet: it has only the temporary id from CreateNewEvent until a
// test passes it to AddEvent.
CQKVCalendarEventPtr MakeEvent(CQKVCalendarData* pProvider, COleDateTime dtStart, COleDateTime dtEnd,
                               LPCTSTR pszSubject = _T("event"))
{
    CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
    ptrEvent->SetStartTime(dtStart);
    ptrEvent->SetEndTime(dtEnd);
    ptrEvent->SetSubject(pszSubject);
    return ptrEvent;
}

// The first event of the day list in the given recurrence state (a new reference), or empty.
CQKVCalendarEventPtr FindInDay(CQKVCalendarData* pProvider, COleDateTime dtDay, int nState)
{
    CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(dtDay);
    for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
    {
        // TRUE takes a reference of its own for the result, because the list is released on return
        // and the event must outlive it.
        if (ptrDay->GetAt(i)->GetRecurrenceState() == nState)
            return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
    }
    return CQKVCalendarEventPtr();
}

int CountInDay(CQKVCalendarData* pProvider, COleDateTime dtDay)
{
    // A missing list gives -1 rather than 0, so a day that could not be read never passes a check
    // for an empty day.
    CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(dtDay);
    return ptrDay ? ptrDay->GetCount() : -1;
}

class DataProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ptrProvider = new CFailingProvider();
        // A fatal failure in SetUp makes the test framework skip the test body, so tests can rely
        // on an open provider.
        ASSERT_TRUE(m_ptrProvider->Open());
    }
    CQKVSmartPtrInternalT<CFailingProvider> m_ptrProvider;
};
} // namespace

TEST(DataProviderBase, ClosedProviderAndBaseStoreFailWithoutNotifying)
{
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrBase(new CQKVCalendarData());
    // The sink listens through both the closed and the open phase; the single check near the end
    // shows that none of the failed calls sent anything.
    CDataSink sink(ptrBase);
    CQKVCalendarEventPtr ptrEvent = MakeEvent(ptrBase, DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));

    // Closed: everything fails at once.
    EXPECT_FALSE(ptrBase->AddEvent(ptrEvent));
    EXPECT_FALSE(ptrBase->ChangeEvent(ptrEvent));
    EXPECT_FALSE(ptrBase->DeleteEvent(ptrEvent));
    EXPECT_TRUE(ptrBase->GetEvent(ptrEvent->GetEventID()).IsNull());
    EXPECT_TRUE(ptrBase->RetrieveDayEvents(DT(2024, 3, 4)).IsNull());

    // Open, but the base has no store: a write must not pass for a success.
    ASSERT_TRUE(ptrBase->Open());
    EXPECT_FALSE(ptrBase->AddEvent(ptrEvent));
    EXPECT_FALSE(ptrBase->AddEvent(NULL));
    DWORD dwID = 5;
    // The store functions are also called directly, past AddEvent and its checks, to show that the
    // refusal comes from the base class itself.
    EXPECT_FALSE(ptrBase->DoCreateEvent(ptrEvent, dwID));
    EXPECT_FALSE(ptrBase->DoUpdateEvent(ptrEvent));
    EXPECT_FALSE(ptrBase->DoDeleteEvent(ptrEvent));
    EXPECT_TRUE(sink.Take().empty());
    ptrBase->Close();
    EXPECT_FALSE(ptrBase->IsOpen());
}

TEST_F(DataProvider, NormalEventAddChangeDelete)
{
    CDataSink sink(m_ptrProvider);
    CQKVCalendarEventPtr ptrEvent = MakeEvent(m_ptrProvider, DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));

    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrEvent));
    // Read the id only after the add: the event starts with a temporary one, and DoCreateEvent can
    // give back another through its reference parameter.
    DWORD dwID = ptrEvent->GetEventID();
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_ADDED, dwID}}), sink.Take());
    // 0.0 is the value of a default COleDateTime, so anything above it means that a modification
    // time has been set.
    EXPECT_GT((DATE)ptrEvent->GetLastModificationTime(), 0.0);

    ptrEvent->SetSubject(_T("renamed"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrEvent));
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_CHANGED, dwID}}), sink.Take());
    // Reads the event back by id, so the new subject is checked in the provider's answer and not
    // just in the object that was changed.
    EXPECT_STREQ(_T("renamed"), m_ptrProvider->GetEvent(dwID)->GetSubject());

    ASSERT_TRUE(m_ptrProvider->DeleteEvent(ptrEvent));
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_DELETED, dwID}}), sink.Take());
    EXPECT_TRUE(m_ptrProvider->GetEvent(dwID).IsNull());

    // A second delete or a change of the deleted event finds nothing and sends nothing.
    EXPECT_FALSE(m_ptrProvider->DeleteEvent(ptrEvent));
    EXPECT_FALSE(m_ptrProvider->ChangeEvent(ptrEvent));
    EXPECT_TRUE(sink.Take().empty());
}

TEST_F(DataProvider, MasterAddChangeAndDeleteWithPatternNotifications)
{
    CDataSink sink(m_ptrProvider);
    CQKVCalendarEventPtr ptrMaster = MakeEvent(m_ptrProvider, DT(2024, 3, 4, 10), DT(2024, 3, 4, 11));
    // The arguments are the first day, the hour, the length in minutes and the number of
    // occurrences. Five daily occurrences from 4 March fall on the 4th to the 8th, which is why
    // the 8th has one event and the 9th none.
    ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 10, 60, 5));

    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    DWORD dwID = ptrMaster->GetEventID(), dwPatternID = ptrMaster->GetRecurrencePatternID();
    // The event is announced before its pattern, and both ids are read after the add, when they
    // are final.
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_ADDED, dwID}, {QKV_NC_CALENDAR_PATTERN_ADDED, dwPatternID}}),
              sink.Take());
    CQKVCalendarRecurrencePatternPtr ptrStored = m_ptrProvider->GetRecurrencePattern(dwPatternID);
    ASSERT_FALSE(ptrStored.IsNull());
    // The link has to hold in both directions: the master names the pattern, and the stored
    // pattern names the master by its final id.
    EXPECT_EQ(dwID, (DWORD)ptrStored->GetMasterEventID());
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 3, 8)));
    EXPECT_EQ(0, CountInDay(m_ptrProvider, DT(2024, 3, 9)));

    // Master to master: the pattern is changed.
    CQKVCalendarEventPtr ptrCopy = m_ptrProvider->GetEvent(dwID);
    ASSERT_EQ(qkvCalendarRecurrenceMaster, ptrCopy->GetRecurrenceState());
    // Shortens the series from five occurrences to two, so only 4 and 5 March remain and the 6th
    // becomes empty. The pattern keeps its id, so PATTERN_CHANGED is expected and not a delete and
    // an add.
    ptrCopy->GetRecurrencePattern()->SetEndAfterOccurrences(2);
    ptrCopy->UpdateStartEndFromPattern();
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrCopy));
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_CHANGED, dwID}, {QKV_NC_CALENDAR_PATTERN_CHANGED, dwPatternID}}),
              sink.Take());
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 3, 5)));
    EXPECT_EQ(0, CountInDay(m_ptrProvider, DT(2024, 3, 6)));

    // Deleting the master deletes its pattern as well.
    ASSERT_TRUE(m_ptrProvider->DeleteEvent(ptrCopy));
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_DELETED, dwID}, {QKV_NC_CALENDAR_PATTERN_DELETED, dwPatternID}}),
              sink.Take());
    EXPECT_TRUE(m_ptrProvider->GetRecurrencePattern(dwPatternID).IsNull());
    EXPECT_EQ(0, m_ptrProvider->GetStoredEventCount());
    // Both counts have to reach zero; a pattern left without its master would show up here.
    EXPECT_EQ(0, m_ptrProvider->GetStoredPatternCount());
}

TEST_F(DataProvider, NormalToMasterAndBack)
{
    CDataSink sink(m_ptrProvider);
    CQKVCalendarEventPtr ptrEvent = MakeEvent(m_ptrProvider, DT(2024, 3, 4, 10), DT(2024, 3, 4, 11));
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrEvent));
    DWORD dwID = ptrEvent->GetEventID();
    sink.Take();

    // The stored event itself becomes a series and keeps its id. The store has no pattern for it
    // yet, so the change is announced as EVENT_CHANGED followed by PATTERN_ADDED.
    ASSERT_TRUE(dm_test::MakeDailySeries(ptrEvent, DT(2024, 3, 4), 10, 60, 3));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrEvent));
    // The pattern is first stored by ChangeEvent, so its id is read after that call.
    DWORD dwPatternID = ptrEvent->GetRecurrencePatternID();
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_CHANGED, dwID}, {QKV_NC_CALENDAR_PATTERN_ADDED, dwPatternID}}),
              sink.Take());
    EXPECT_FALSE(m_ptrProvider->GetRecurrencePattern(dwPatternID).IsNull());
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 3, 6)));

    // Give the series an exception, then turn it back into a normal event: pattern and exception go.
    CQKVCalendarEventPtr ptrOcc = FindInDay(m_ptrProvider, DT(2024, 3, 5), qkvCalendarRecurrenceOccurrence);
    ASSERT_FALSE(ptrOcc.IsNull());
    // The occurrence has to be turned into an exception before it is changed; ChangeEvent then
    // records it in the series' pattern.
    ASSERT_TRUE(ptrOcc->MakeAsRException());
    ptrOcc->SetSubject(_T("moved"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrOcc));
    sink.Take();

    CQKVCalendarEventPtr ptrMaster = m_ptrProvider->GetEvent(dwID);
    ASSERT_TRUE(ptrMaster->RemoveRecurrence());
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrMaster));
    // The exception gets no notification of its own: it goes together with the pattern that held
    // it.
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_CHANGED, dwID}, {QKV_NC_CALENDAR_PATTERN_DELETED, dwPatternID}}),
              sink.Take());
    EXPECT_TRUE(m_ptrProvider->GetRecurrencePattern(dwPatternID).IsNull());
    EXPECT_EQ(qkvCalendarRecurrenceNotRecurring, m_ptrProvider->GetEvent(dwID)->GetRecurrenceState());
    // The 5th had held the exception. The event is now a single one on 4 March, so an entry here
    // would be a leftover of the series.
    EXPECT_EQ(0, CountInDay(m_ptrProvider, DT(2024, 3, 5)));
}

// A normal event turned into a series that already carries reminder states of single occurrences (one
// dismissed, one snoozed) keeps them through the store, and a saved file gives them back.
TEST(DataProviderBase, ASeriesMadeOfANormalEventKeepsItsOccurrenceReminderStates)
{
    TCHAR szTemp[MAX_PATH];
    GetTempPath(MAX_PATH, szTemp);
    CString strFile;
    // The process id in the name keeps test processes running at the same time from sharing a
    // file. GetTempPath ends its result with a backslash, so the format adds none.
    strFile.Format(_T("%sdataprov_%lu.qkv_cal"), szTemp, GetCurrentProcessId());
    CString strConnection = _T("Provider=Memory;Data Source='") + strFile + _T("';");
    CMemoryPtr ptrSaved(new CQKVCalendarMemoryDataProvider());
    ptrSaved->SetConnectionString(strConnection);
    ASSERT_TRUE(ptrSaved->Create());

    CQKVCalendarEventPtr ptrEvent = MakeEvent(ptrSaved, DT(2024, 3, 4, 10), DT(2024, 3, 4, 11));
    ptrEvent->SetReminder(TRUE);
    ASSERT_TRUE(ptrSaved->AddEvent(ptrEvent));
    ASSERT_TRUE(dm_test::MakeDailySeries(ptrEvent, DT(2024, 3, 4), 10, 60, 5));
    CQKVCalendarRecurrencePattern* pPattern = ptrEvent->GetRecurrencePattern();
    CQKVCalendarEventsPtr ptrOccurrences(new CQKVCalendarEvents());
    // Both limits are midnight values, yet the occurrence at 10:00 on the 6th is expected too: the
    // range is taken in whole days, with the last day included. That gives two occurrences, one
    // each on the 5th and 6th.
    pPattern->GetOccurrences(ptrOccurrences, DT(2024, 3, 5), DT(2024, 3, 6), ptrEvent);
    ASSERT_EQ(2, ptrOccurrences->GetCount());
    // Sets the reminder flag of the first occurrence to 0 and leaves its time alone, which is the
    // dismissed state.
    pPattern->SetOccurrenceReminder(ptrOccurrences->GetAt(0), 0, QKV_CALENDAR_OCCREMINDER_TIME_KEEP);
    // Leaves the flag alone and sets only the next reminder time. As an OLE date 45352 is 1 March
    // 2024, so 45357.5 is noon on 6 March. A half is exact in binary, so the later comparison can
    // ask for equality.
    pPattern->SetOccurrenceReminder(ptrOccurrences->GetAt(1), QKV_CALENDAR_OCCREMINDER_KEEP, 45357.5);
    ASSERT_EQ(2, pPattern->GetOccReminders().GetSize());
    ASSERT_TRUE(ptrSaved->ChangeEvent(ptrEvent));
    ASSERT_TRUE(ptrSaved->Save());

    // A second provider with the same connection string starts without the first one's data, so
    // what it returns has come from the file.
    CMemoryPtr ptrRead(new CQKVCalendarMemoryDataProvider());
    ptrRead->SetConnectionString(strConnection);
    BOOL bOpened = ptrRead->Open();
    // The file is removed before the result is asserted, because a failing ASSERT leaves the test
    // at once and would leave the file behind. The checks below work on what Open has loaded.
    DeleteFile(strFile);
    ASSERT_TRUE(bOpened);
    CQKVCalendarEventPtr ptrMaster = ptrRead->GetEvent(ptrEvent->GetEventID());
    ASSERT_FALSE(ptrMaster.IsNull());
    ASSERT_TRUE(ptrMaster->GetRecurrencePattern() != NULL);
    const CQKVCalendarReminderForOccurrenceArray& arStates = ptrMaster->GetRecurrencePattern()->GetOccReminders();
    ASSERT_EQ(2, arStates.GetSize());
    // The states are looked up by the start and end of their occurrence, so the test does not
    // depend on their order in the array. A negative index means that none was found.
    int nDismissed = arStates.Find(DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
    int nSnoozed = arStates.Find(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11));
    ASSERT_TRUE(nDismissed >= 0 && nSnoozed >= 0);
    EXPECT_EQ(0, arStates[nDismissed].m_nbIsReminder);
    EXPECT_EQ(45357.5, arStates[nSnoozed].m_dtNextReminderTime_Snoozed);
}

TEST_F(DataProvider, OccurrenceAndExceptionChangesAreKeptInThePattern)
{
    CQKVCalendarEventPtr ptrMaster = MakeEvent(m_ptrProvider, DT(2024, 3, 4, 10), DT(2024, 3, 4, 11));
    ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 10, 60, 5));
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    DWORD dwPatternID = ptrMaster->GetRecurrencePatternID();
    // Created after the master was added, so the record starts with the first change of an
    // occurrence.
    CDataSink sink(m_ptrProvider);

    // Change one occurrence: it becomes an exception of the pattern.
    CQKVCalendarEventPtr ptrOcc = FindInDay(m_ptrProvider, DT(2024, 3, 5), qkvCalendarRecurrenceOccurrence);
    ASSERT_FALSE(ptrOcc.IsNull());
    ASSERT_TRUE(ptrOcc->MakeAsRException());
    ptrOcc->SetSubject(_T("changed once"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrOcc));
    DWORD dwExceptionID = ptrOcc->GetEventID();
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_CHANGED, dwExceptionID},
                         {QKV_NC_CALENDAR_PATTERN_CHANGED, dwPatternID}}),
              sink.Take());
    CQKVCalendarEventPtr ptrException = FindInDay(m_ptrProvider, DT(2024, 3, 5), qkvCalendarRecurrenceException);
    ASSERT_FALSE(ptrException.IsNull());
    EXPECT_STREQ(_T("changed once"), ptrException->GetSubject());
    // Still one entry: the exception takes the place of the occurrence and does not stand beside
    // it.
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 3, 5)));
    // Only normal and master events are found by id.
    EXPECT_TRUE(m_ptrProvider->GetEvent(ptrException->GetEventID()).IsNull());
    // The store holds one event: the exception lives in the master's pattern.
    EXPECT_EQ(1, m_ptrProvider->GetStoredEventCount());

    // Change the exception again.
    ptrException->SetSubject(_T("changed twice"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrException));
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_CHANGED, ptrException->GetEventID()},
                         {QKV_NC_CALENDAR_PATTERN_CHANGED, dwPatternID}}),
              sink.Take());
    // Fetches the day again instead of looking at ptrException, so the text comes from the
    // provider and not from the object just changed.
    EXPECT_STREQ(_T("changed twice"),
                 FindInDay(m_ptrProvider, DT(2024, 3, 5), qkvCalendarRecurrenceException)->GetSubject());

    // Delete an untouched occurrence: a deleted exception hides it, nothing is removed from the store.
    CQKVCalendarEventPtr ptrOther = FindInDay(m_ptrProvider, DT(2024, 3, 7), qkvCalendarRecurrenceOccurrence);
    ASSERT_FALSE(ptrOther.IsNull());
    ASSERT_TRUE(m_ptrProvider->DeleteEvent(ptrOther));
    // The event is reported as deleted but its pattern as changed, since the series goes on; the
    // 8th still has its occurrence.
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_DELETED, ptrOther->GetEventID()},
                         {QKV_NC_CALENDAR_PATTERN_CHANGED, dwPatternID}}),
              sink.Take());
    EXPECT_EQ(0, CountInDay(m_ptrProvider, DT(2024, 3, 7)));
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 3, 8)));
    EXPECT_EQ(1, m_ptrProvider->GetStoredEventCount());

    // Delete the changed exception: that day is empty too.
    ptrException = FindInDay(m_ptrProvider, DT(2024, 3, 5), qkvCalendarRecurrenceException);
    ASSERT_TRUE(m_ptrProvider->DeleteEvent(ptrException));
    EXPECT_EQ((CSequence{{QKV_NC_CALENDAR_EVENT_DELETED, ptrException->GetEventID()},
                         {QKV_NC_CALENDAR_PATTERN_CHANGED, dwPatternID}}),
              sink.Take());
    EXPECT_EQ(0, CountInDay(m_ptrProvider, DT(2024, 3, 5)));
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 3, 4)));
}

TEST_F(DataProvider, SuspendedNotificationsStillChangeTheData)
{
    CDataSink sink(m_ptrProvider);
    m_ptrProvider->SetNotificationsSendingDisabled(TRUE);
    CQKVCalendarEventPtr ptrEvent = MakeEvent(m_ptrProvider, DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrEvent));
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_FALSE(m_ptrProvider->GetEvent(ptrEvent->GetEventID()).IsNull());

    m_ptrProvider->SetNotificationsSendingDisabled(FALSE);
    ASSERT_TRUE(m_ptrProvider->DeleteEvent(ptrEvent));
    // Exactly one, for the deletion: the notification of the earlier add was dropped, not held
    // back and sent later.
    EXPECT_EQ(1u, sink.Take().size());
}

TEST_F(DataProvider, MasterWhosePatternCannotBeStoredIsNotLeftBehind)
{
    CDataSink sink(m_ptrProvider);
    CQKVCalendarEventPtr ptrMaster = MakeEvent(m_ptrProvider, DT(2024, 3, 4, 10), DT(2024, 3, 4, 11));
    ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 10, 60, 5));

    // Only the pattern is refused while events are accepted, so a master that was written first
    // has to be taken out again. The counts, the lookup by id and the day list must all show
    // nothing.
    m_ptrProvider->m_bFailPatternCreate = TRUE;
    EXPECT_FALSE(m_ptrProvider->AddEvent(ptrMaster));
    EXPECT_EQ(0, m_ptrProvider->GetStoredEventCount());
    EXPECT_EQ(0, m_ptrProvider->GetStoredPatternCount());
    EXPECT_TRUE(m_ptrProvider->GetEvent(ptrMaster->GetEventID()).IsNull());
    EXPECT_EQ(0, CountInDay(m_ptrProvider, DT(2024, 3, 5)));
    EXPECT_TRUE(sink.Take().empty());

    // The same master goes in once the store works again.
    m_ptrProvider->m_bFailPatternCreate = FALSE;
    // Uses the same object, so the failed add must have left its recurrence and pattern fit for
    // another try.
    EXPECT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 3, 5)));
}

TEST_F(DataProvider, AddEventsTriesEveryEvent)
{
    CQKVSmartPtrInternalT<CQKVCalendarEvents> ptrEvents(new CQKVCalendarEvents());
    // Detach gives up the smart pointer's reference, and the list takes it over.
    ptrEvents->Add(MakeEvent(m_ptrProvider, DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("a")).Detach());
    // The refused event stands in the middle on purpose: a loop that stopped at the first failure
    // would store one event, not two.
    ptrEvents->Add(MakeEvent(m_ptrProvider, DT(2024, 3, 4, 11), DT(2024, 3, 4, 12), _T("refused")).Detach());
    ptrEvents->Add(MakeEvent(m_ptrProvider, DT(2024, 3, 4, 13), DT(2024, 3, 4, 14), _T("c")).Detach());
    m_ptrProvider->m_strRefusedSubject = _T("refused");

    // One refused event makes the whole result FALSE although the others were stored, so FALSE
    // does not mean that nothing was added.
    EXPECT_FALSE(m_ptrProvider->AddEvents(ptrEvents));
    EXPECT_EQ(2, m_ptrProvider->GetStoredEventCount());
    EXPECT_EQ(2, CountInDay(m_ptrProvider, DT(2024, 3, 4)));
}

TEST_F(DataProvider, EventEndingAtMidnightBelongsToItsStartDayOnly)
{
    ASSERT_TRUE(m_ptrProvider->AddEvent(MakeEvent(m_ptrProvider, DT(2024, 3, 4, 22), DT(2024, 3, 5, 0, 0, 0))));
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 3, 4)));
    EXPECT_EQ(0, CountInDay(m_ptrProvider, DT(2024, 3, 5)));

    // One second past midnight is enough to put the event in the next day's list as well. It lies
    // in April so that the March event cannot affect the counts.
    ASSERT_TRUE(m_ptrProvider->AddEvent(MakeEvent(m_ptrProvider, DT(2024, 4, 4, 22), DT(2024, 4, 5, 0, 0, 1))));
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 4, 4)));
    EXPECT_EQ(1, CountInDay(m_ptrProvider, DT(2024, 4, 5)));
}

TEST(DataProviderBase, TemporaryIdsCountDown)
{
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrBase(new CQKVCalendarData());
    DWORD dwFirst = ptrBase->CreateNewEvent()->GetEventID();
    DWORD dwSecond = ptrBase->CreateNewRecurrencePattern()->GetPatternID();
    // Events and patterns draw from the same counter, so a temporary id is not shared between the
    // two kinds.
    EXPECT_EQ(dwFirst - 1, dwSecond);
    // The ids are unsigned, so the cast is needed to see that temporary ones lie in the negative
    // half of the range.
    EXPECT_LT((int)dwSecond, 0);
    // An id passed in is used as it is and not replaced by a temporary one.
    EXPECT_EQ(42u, ptrBase->CreateNewEvent(42)->GetEventID());
}

TEST(DataProviderBase, DataSourceOfConnectionString)
{
    // Keys match in any case, and single or double quotes are stripped. A missing end quote takes
    // the rest of the string, an empty quoted value keeps its two quotes, and a string without the
    // key counts as the path itself.
    const struct { LPCTSTR pszConnection; LPCTSTR pszSource; } cases[] = {
        {_T("Provider=XML;Data Source='C:\\Cal\\My File.xml';"), _T("C:\\Cal\\My File.xml")},
        {_T("PROVIDER=XML;data SOURCE='D:\\Plan Of Year.qkv_cal';"), _T("D:\\Plan Of Year.qkv_cal")},
        {_T("Provider=XML;Data Source=\"d:\\a.xml\";Encoding=x;"), _T("d:\\a.xml")},
        {_T("Data Source=plain.qkv_cal"), _T("plain.qkv_cal")},
        {_T("Data Source='unterminated"), _T("unterminated")},
        {_T("Data Source=''"), _T("''")},
        {_T("C:\\Just\\A\\Path.qkv_cal"), _T("C:\\Just\\A\\Path.qkv_cal")},
        {_T(""), _T("")},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.pszSource, CQKVCalendarData::GetDataSourceFromConnectionString(c.pszConnection))
            << CStringA(c.pszConnection).GetString();

    CQKVSmartPtrInternalT<CQKVCalendarData> ptrBase(new CQKVCalendarData());
    ptrBase->SetConnectionString(_T("Data Source='x.xml'"));
    // NULL is ignored: the connection string set before stays in force.
    ptrBase->SetConnectionString(NULL);
    EXPECT_STREQ(_T("x.xml"), ptrBase->GetDataSource());
}

TEST_F(DataProvider, RecurrencePropertiesOfFlatRecords)
{
    CQKVCalendarEventPtr ptrMaster = MakeEvent(m_ptrProvider, DT(2024, 3, 4, 10), DT(2024, 3, 4, 11));
    ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 10, 60, 3));
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    DWORD dwPatternID = ptrMaster->GetRecurrencePatternID();

    // State 1 with a stored pattern: the event becomes that pattern's master.
    CQKVCalendarEventPtr ptrFlat = MakeEvent(m_ptrProvider, DT(2024, 3, 4, 10), DT(2024, 3, 4, 11));
    // The state is given as text here and as a number further down; both forms have to be
    // understood.
    ptrFlat->GetCustomProperties()->SetProperty(_T("process_RecurrenceState"), COleVariant(_T("1")));
    ptrFlat->GetCustomProperties()->SetProperty(_T("process_RecurrencePatternID"), COleVariant((long)dwPatternID));
    EXPECT_TRUE(m_ptrProvider->ProcessEventRecurrenceProperties(ptrFlat));
    EXPECT_EQ(qkvCalendarRecurrenceMaster, ptrFlat->GetRecurrenceState());
    EXPECT_EQ(dwPatternID, (DWORD)ptrFlat->GetRecurrencePatternID());
    // The two properties are used up by the call and do not stay on the event as custom data.
    EXPECT_EQ(0, ptrFlat->GetCustomProperties()->GetCount());

    // State 3: an exception of the pattern (the answer is FALSE by design).
    CQKVCalendarEventPtr ptrExc = MakeEvent(m_ptrProvider, DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
    ptrExc->GetCustomProperties()->SetProperty(_T("process_RecurrenceState"), COleVariant(3L));
    ptrExc->GetCustomProperties()->SetProperty(_T("process_RecurrencePatternID"), COleVariant(7L));
    EXPECT_FALSE(m_ptrProvider->ProcessEventRecurrenceProperties(ptrExc));
    EXPECT_EQ(qkvCalendarRecurrenceException, ptrExc->GetRecurrenceState());
    EXPECT_EQ(7u, (DWORD)ptrExc->GetRecurrencePatternID());
    EXPECT_EQ(0, ptrExc->GetCustomProperties()->GetCount());

    // State 1 with an unknown pattern, or a state that is no number: nothing changes.
    CQKVCalendarEventPtr ptrBad = MakeEvent(m_ptrProvider, DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
    ptrBad->GetCustomProperties()->SetProperty(_T("process_RecurrenceState"), COleVariant(1L));
    ptrBad->GetCustomProperties()->SetProperty(_T("process_RecurrencePatternID"), COleVariant(999999L));
    EXPECT_FALSE(m_ptrProvider->ProcessEventRecurrenceProperties(ptrBad));
    EXPECT_EQ(qkvCalendarRecurrenceNotRecurring, ptrBad->GetRecurrenceState());
    ptrBad->GetCustomProperties()->SetProperty(_T("process_RecurrenceState"), COleVariant(_T("abc")));
    EXPECT_FALSE(m_ptrProvider->ProcessEventRecurrenceProperties(ptrBad));
    EXPECT_EQ(qkvCalendarRecurrenceNotRecurring, ptrBad->GetRecurrenceState());
    EXPECT_FALSE(m_ptrProvider->ProcessEventRecurrenceProperties(ptrBad));   // no state left
}

// Every change the base takes part in moves the change stamp, reading does not, and a view that
// read the provider from a notification sent during a change sees the end of it as one more change.
TEST_F(DataProvider, ChangeStampMovesWithEveryChangeAndNotWithReads)
{
    // A plain pointer to the base class, so that the calls below go through the common interface
    // and the lambdas can share it.
    CQKVCalendarData* p = m_ptrProvider;
    CQKVCalendarEventPtr ptrEvent = MakeEvent(p, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10));
    CQKVCalendarEventPtr ptrSeries = MakeEvent(p, DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
    ASSERT_TRUE(dm_test::MakeDailySeries(ptrSeries, DT(2024, 3, 4), 10, 60, 5));
    CQKVCalendarEventPtr ptrRefused = MakeEvent(p, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("refused"));
    m_ptrProvider->m_strRefusedSubject = _T("refused");
    // The cases run in order and build on each other: the change needs the first add, the
    // occurrence needs the series, and opening follows closing. Moving or removing one can break
    // those after it.
    const struct
    {
        const char* pszName;
        std::function<void()> fnChange;
    } arCases[] = {
        {"add", [&] { EXPECT_TRUE(p->AddEvent(ptrEvent)); }},
        {"add a series", [&] { EXPECT_TRUE(p->AddEvent(ptrSeries)); }},
        {"a refused add", [&] { EXPECT_FALSE(p->AddEvent(ptrRefused)); }},
        {"change", [&] {
             ptrEvent->SetSubject(_T("changed"));
             EXPECT_TRUE(p->ChangeEvent(ptrEvent));
         }},
        {"change an occurrence", [&] {
             CQKVCalendarEventPtr ptrOccurrence = FindInDay(p, DT(2024, 3, 6), qkvCalendarRecurrenceOccurrence);
             // A failing ASSERT inside a lambda only leaves the lambda, so the loop still goes on
             // to compare the stamps.
             ASSERT_TRUE(ptrOccurrence);
             ASSERT_TRUE(ptrOccurrence->MakeAsRException());
             ptrOccurrence->SetSubject(_T("moved"));
             EXPECT_TRUE(p->ChangeEvent(ptrOccurrence));
         }},
        {"delete", [&] { EXPECT_TRUE(p->DeleteEvent(ptrEvent)); }},
        {"clear the day cache", [&] { p->ClearCache(); }},
        {"switch the day cache", [&] { p->SetCacheMode(qkvCalendarDPCacheModeOnRepeat); }},
        {"remove all", [&] { EXPECT_TRUE(p->RemoveAllEvents()); }},
        {"close", [&] { p->Close(); }},
        {"open", [&] { EXPECT_TRUE(p->Open()); }},
        {"a notification", [&] { p->SendNotification(QKV_NC_CALENDAR_EVENT_CHANGED, 1, 0); }},
        {"marked by its store", [&] { p->MarkChanged(); }},
    };
    for (const auto& c : arCases)
    {
        ULONGLONG nBefore = p->GetChangeStamp();
        c.fnChange();
        EXPECT_NE(nBefore, p->GetChangeStamp()) << c.pszName;
        ULONGLONG nAfter = p->GetChangeStamp();
        // These reads follow every case. Once the cache is switched on they may fill it, and after
        // the close they find the provider shut; neither may move the stamp.
        p->RetrieveDayEvents(DT(2024, 3, 5));
        p->GetEvent(ptrSeries->GetEventID());
        p->GetAllEvents();
        EXPECT_EQ(nAfter, p->GetChangeStamp()) << c.pszName << ": then reads";
    }

    // A sink reads the stamp as the notification comes: the change is not over yet.
    struct CStampSink : CDataSink
    {
        using CDataSink::CDataSink;
        void OnEvent(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam, DWORD dw) override
        {
            // Taken while the provider is still inside the change. With several notifications the
            // last value remains.
            m_nSeen = m_pProvider->GetChangeStamp();
            CDataSink::OnEvent(dwCode, wParam, lParam, dw);
        }
        CQKVCalendarData* m_pProvider = NULL;
        ULONGLONG m_nSeen = 0;
    } sink(p);
    // The inherited constructor does not set this pointer, so it has to be filled in before the
    // first notification arrives.
    sink.m_pProvider = p;
    ASSERT_TRUE(p->AddEvent(MakeEvent(p, DT(2024, 3, 7, 9), DT(2024, 3, 7, 10))));
    ASSERT_FALSE(sink.Take().empty());
    // A view that kept the number it read during the notification must find it outdated
    // afterwards, so AddEvent has to move the stamp once more after sending.
    EXPECT_NE(sink.m_nSeen, p->GetChangeStamp());

    // Another provider never shows the same number.
    CMemoryPtr ptrOther(new CQKVCalendarMemoryDataProvider());
    // Even an untouched new provider differs, so a view moved to another provider cannot take the
    // new data for what it has already read.
    EXPECT_NE(p->GetChangeStamp(), ptrOther->GetChangeStamp());
}
