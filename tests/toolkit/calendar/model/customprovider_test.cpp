// The custom provider: every storage request goes out as a notification and is answered by a test
// receiver that keeps plain copies; no receiver or suspended notifications make every request fail;
// the day cache spares repeated day requests.
#include "calendar/providers/QKVCalendarCustomDataProvider.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarResources.h"
#include "common/QKVNotifyConnection.h"
#include "calendar_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0)
{
    return COleDateTime(y, m, d, h, mi, 0);
}

// The application's side: a store answering the provider's requests with copies of what it keeps
// (made through the provider, as the protocol asks), and a log of every notification it received.
class CTestStore : public CQKVNotifySink
{
public:
    // One entry per notification received. It is appended after the switch in OnEvent, so its
    // fields show what arrived even where the handler has since overwritten the variables behind
    // the pointers.
    struct Logged
    {
        DWORD dwCode;
        WPARAM wParam;
        int nResultOnArrival;   // the write result as sent (-1 expected); 0 for other requests
        DWORD dwIDOnArrival;    // the new-id variable as sent, for the two create requests
    };

    // Listens on the provider's own connection, or on pConnection (a resource list forwarding it).
    explicit CTestStore(CQKVCalendarCustomDataProvider* pDP, CQKVNotifyConnection* pConnection = NULL) : m_pDP(pDP)
    {
        // Without an explicit connection the store hears the provider directly; the forwarding
        // test passes the resource list's connection here instead.
        if (!pConnection)
            pConnection = pDP->GetConnection();
        // Both loops count through the codes with the two ends included, so they rely on the
        // request codes, and likewise the change codes, being numbered without gaps in this order.
        for (DWORD dwCode = QKV_NC_CALENDAR_DP_RETRIEVE_DAY_EVENTS; dwCode <= QKV_NC_CALENDAR_DP_GET_UPCOMING_EVENTS; dwCode++)
            Advise(pConnection, dwCode);
        for (DWORD dwCode = QKV_NC_CALENDAR_EVENT_ADDED; dwCode <= QKV_NC_CALENDAR_PATTERN_CHANGED; dwCode++)
            Advise(pConnection, dwCode);
    }

    // Plays the receiver. An answer goes back through the pointers in wParam and lParam before
    // this returns, as there is no later reply. A break inside a refused write leaves only the
    // switch, so refused requests are logged too.
    void OnEvent(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam, DWORD) override
    {
        // wParam is kept as the bare number. For requests that pass a parameter struct or an
        // object it is an address, so the tests compare it only for day numbers and event ids.
        Logged entry = {dwCode, wParam, 0, 0};
        // lParam points to an int for the write requests only. The read and list requests pass a
        // pointer to a smart pointer there and cast it themselves, so pnResult must not be
        // dereferenced outside the write cases.
        int* pnResult = (int*)lParam;
        switch (dwCode)
        {
        case QKV_NC_CALENDAR_DP_RETRIEVE_DAY_EVENTS:
        {
            // Here wParam carries the day number itself and not a pointer.
            int nDay = (int)(INT_PTR)wParam;
            // The list is handed back even when nothing matches. The tests tell an empty list, a
            // day without events, from a null one, a request nobody answered.
            CQKVCalendarEventsPtr ptrList(new CQKVCalendarEvents());
            for (auto& kv : m_events)
            {
                CQKVCalendarEvent* pEvent = kv.second;
                // An overlap test on whole days, so an event lasting from the 3rd to the 5th is
                // also returned for the 4th. Clones go into the list, which keeps the provider's
                // work on its answer away from the stored objects.
                if (QKVCalendarGetDayNumber(pEvent->GetStartTime()) <= nDay &&
                    QKVCalendarGetDayNumber(pEvent->GetEndTime()) >= nDay)
                    ptrList->Add(pEvent->CloneEvent().Detach());
            }
            *(CQKVCalendarEventsPtr*)lParam = ptrList;
            break;
        }
        case QKV_NC_CALENDAR_DP_REMOVE_ALL_EVENTS:
            m_events.clear();
            m_patterns.clear();
            break;
        case QKV_NC_CALENDAR_DP_READ_EVENT:
            // An unknown id leaves the caller's pointer as it came, which is how "not found" is
            // reported. The count comes first because operator[] would insert a null entry for a
            // missing id, and the loops over m_events would then dereference it.
            if (m_events.count((DWORD)wParam))
                *(CQKVCalendarEventPtr*)lParam = m_events[(DWORD)wParam]->CloneEvent();
            break;
        case QKV_NC_CALENDAR_DP_READ_PATTERN:
            // Same rule as for events: an unknown pattern id writes nothing, and the test asking
            // for pattern 999 gets null.
            if (m_patterns.count((DWORD)wParam))
                *(CQKVCalendarRecurrencePatternPtr*)lParam = m_patterns[(DWORD)wParam]->ClonePattern();
            break;
        case QKV_NC_CALENDAR_DP_CREATE_EVENT:
        {
            auto* pParams = (QKV_CALENDAR_DP_CREATE_EVENT_PARAMS*)wParam;
            // The result and the id are recorded before anything is written to them, since both
            // variables are overwritten further down when the write is accepted.
            entry.nResultOnArrival = *pnResult;
            entry.dwIDOnArrival = *pParams->pdwNewEventID;
            // Refusing means touching neither variable: the result stays at the -1 it arrived with
            // and the id stays the event's own.
            if (m_bRefuseWrites)
                break;
            // With m_bKeepIDs the id is not written: the object keeps the one the variable came with.
            DWORD dwID = m_bKeepIDs ? *pParams->pdwNewEventID : m_dwNextID++;
            *pParams->pdwNewEventID = dwID;
            // The clone still carries the id the event was sent with, so the stored copy is given
            // the final id separately. Without that, its own id and its map key would differ, and
            // a later update or delete made with a clone of it would miss the entry.
            m_events[dwID] = pParams->pEvent->CloneEvent();
            m_events[dwID]->SetEventID(dwID);
            *pnResult = 1;
            break;
        }
        case QKV_NC_CALENDAR_DP_UPDATE_EVENT:
        case QKV_NC_CALENDAR_DP_DELETE_EVENT:
        {
            // Update and delete pass the object itself in wParam, unlike create, which wraps it in
            // a struct together with the new-id variable.
            auto* pEvent = (CQKVCalendarEvent*)wParam;
            entry.nResultOnArrival = *pnResult;
            DWORD dwID = pEvent->GetEventID();
            // A write for an id the store doesn't hold is refused like any other: the result stays
            // at -1 and no entry is made.
            if (m_bRefuseWrites || !m_events.count(dwID))
                break;
            if (dwCode == QKV_NC_CALENDAR_DP_UPDATE_EVENT)
                m_events[dwID] = pEvent->CloneEvent();
            else
                m_events.erase(dwID);
            *pnResult = 1;
            break;
        }
        case QKV_NC_CALENDAR_DP_CREATE_PATTERN:
        {
            auto* pParams = (QKV_CALENDAR_DP_CREATE_PATTERN_PARAMS*)wParam;
            entry.nResultOnArrival = *pnResult;
            entry.dwIDOnArrival = *pParams->pdwNewPatternID;
            if (m_bRefuseWrites)
                break;
            // Patterns have their own counter, starting at 500 where events start at 100, so an id
            // in a failed check shows at once which kind of object it belongs to.
            DWORD dwID = m_bKeepIDs ? *pParams->pdwNewPatternID : m_dwNextPatternID++;
            *pParams->pdwNewPatternID = dwID;
            m_patterns[dwID] = pParams->pPattern->ClonePattern();
            m_patterns[dwID]->SetPatternID(dwID);
            *pnResult = 1;
            break;
        }
        case QKV_NC_CALENDAR_DP_UPDATE_PATTERN:
        case QKV_NC_CALENDAR_DP_DELETE_PATTERN:
        {
            auto* pPattern = (CQKVCalendarRecurrencePattern*)wParam;
            entry.nResultOnArrival = *pnResult;
            DWORD dwID = pPattern->GetPatternID();
            if (m_bRefuseWrites || !m_patterns.count(dwID))
                break;
            if (dwCode == QKV_NC_CALENDAR_DP_UPDATE_PATTERN)
                m_patterns[dwID] = pPattern->ClonePattern();
            else
                m_patterns.erase(dwID);
            *pnResult = 1;
            break;
        }
        case QKV_NC_CALENDAR_DP_GET_ALL_EVENTS:
        case QKV_NC_CALENDAR_DP_GET_UPCOMING_EVENTS:
        {
            // Set only for the upcoming request. For the request for all events they are never
            // read, because the first half of the condition below already decides.
            COleDateTime dtFrom, dtTo;
            if (dwCode == QKV_NC_CALENDAR_DP_GET_UPCOMING_EVENTS)
            {
                auto* pParams = (QKV_CALENDAR_DP_UPCOMING_EVENTS_PARAMS*)wParam;
                dtFrom = *pParams->pdtFrom;
                // The window includes its start and excludes its end: from 2024-06-01 with a
                // period of 7 days, an event starting on 06-07 at 23:00 is taken and one starting
                // on 06-08 at 00:00 is not.
                dtTo = dtFrom + *pParams->pspPeriod;
                m_dtUpcomingFrom = dtFrom;
            }
            CQKVCalendarEventsPtr ptrList(new CQKVCalendarEvents());
            for (auto& kv : m_events)
            {
                if (dwCode == QKV_NC_CALENDAR_DP_GET_ALL_EVENTS ||
                    (kv.second->GetStartTime() >= dtFrom && kv.second->GetStartTime() < dtTo))
                    ptrList->Add(kv.second->CloneEvent().Detach());
            }
            *(CQKVCalendarEventsPtr*)lParam = ptrList;
            break;
        }
        default:
            break;
        }
        // Logged last, but nothing in the switch returns early, so each notification gets exactly
        // one entry, in order of arrival.
        m_log.push_back(entry);
    }

    // The codes logged since the last call, and the log emptied.
    std::vector<DWORD> TakeCodes()
    {
        std::vector<DWORD> codes;
        for (auto& e : m_log)
            codes.push_back(e.dwCode);
        m_log.clear();
        return codes;
    }
    // Counts since the log was last emptied and leaves it as it is, so several codes can be
    // checked in turn; TakeCodes would discard the rest.
    int Count(DWORD dwCode) const
    {
        int n = 0;
        for (auto& e : m_log)
            n += e.dwCode == dwCode;
        return n;
    }

    CQKVCalendarCustomDataProvider* m_pDP;
    // Keyed by the id the store settled on. The values are clones, so a test editing its own event
    // changes nothing here until the provider sends an update.
    std::map<DWORD, CQKVCalendarEventPtr> m_events;
    std::map<DWORD, CQKVCalendarRecurrencePatternPtr> m_patterns;
    std::vector<Logged> m_log;
    DWORD m_dwNextID = 100;
    DWORD m_dwNextPatternID = 500;
    // Affects creates, updates and deletes only; reads, list requests and the removal of all
    // events are still answered.
    BOOL m_bRefuseWrites = FALSE;
    BOOL m_bKeepIDs = FALSE;
    COleDateTime m_dtUpcomingFrom;
};

// Googletest builds a new fixture object for each test, so each one starts with its own provider
// and nothing left in a day cache from the test before.
class CustomProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ptrDP = new CQKVCalendarCustomDataProvider();
        m_ptrDP->SetConnectionString(L"Provider=Custom");
        // A fatal failure here makes googletest skip the test body, so no test runs against a
        // provider that did not open.
        ASSERT_TRUE(m_ptrDP->Open());
    }

    // The event comes from the provider but isn't added to it yet; until AddEvent it carries the
    // id CreateNewEvent gave it.
    CQKVCalendarEventPtr NewEvent(LPCTSTR pszSubject, COleDateTime dtStart, int nMinutes = 60)
    {
        CQKVCalendarEventPtr ptrEvent = m_ptrDP->CreateNewEvent();
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 0, nMinutes, 0));
        return ptrEvent;
    }

    // "daily": five days from Monday 2024-06-03, 14:00 to 14:30.
    CQKVCalendarEventPtr NewDailySeries()
    {
        CQKVCalendarEventPtr ptrMaster = NewEvent(L"daily", DT(2024, 6, 3, 14));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so don't
        // compile in a function that returns one. The same holds for the lambdas in the tests
        // below.
        EXPECT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 6, 3), 14, 30, 5));
        return ptrMaster;
    }

    CQKVSmartPtrInternalT<CQKVCalendarCustomDataProvider> m_ptrDP;
};

TEST_F(CustomProvider, IsACachedProviderOfType4)
{
    EXPECT_EQ(qkvCalendarDataProviderCustom, m_ptrDP->GetType());
    EXPECT_EQ(qkvCalendarDPCacheModeOnRepeat, m_ptrDP->GetCacheMode());
    CTestStore store(m_ptrDP);
    EXPECT_TRUE(m_ptrDP->Save());
    EXPECT_TRUE(store.m_log.empty());   // saving sends nothing
}

TEST_F(CustomProvider, WithoutAnAnswerEveryRequestFails)
{
    // Someone listens to the change notifications, nobody answers the requests.
    CTestStore listener(m_ptrDP);
    // Drops what the constructor subscribed to, leaving a listener for the added notification
    // alone. Its empty log at the end of this part shows that a failed add announces nothing.
    listener.UnadviseAll();
    listener.Advise(m_ptrDP->GetConnection(), QKV_NC_CALENDAR_EVENT_ADDED);

    CQKVCalendarEventPtr ptrEvent = NewEvent(L"lost", DT(2024, 6, 3, 9));
    EXPECT_FALSE(m_ptrDP->AddEvent(ptrEvent));
    EXPECT_TRUE(m_ptrDP->RetrieveDayEvents(DT(2024, 6, 3)).IsNull());
    EXPECT_TRUE(m_ptrDP->GetEvent(100).IsNull());
    EXPECT_TRUE(m_ptrDP->GetAllEvents().IsNull());
    EXPECT_TRUE(listener.m_log.empty());

    // A receiver that is there but does not accept the write, or suspended notifications, fail the
    // same way and store nothing.
    CTestStore store(m_ptrDP);
    store.m_bRefuseWrites = TRUE;
    EXPECT_FALSE(m_ptrDP->AddEvent(ptrEvent));
    // The request did reach the receiver, so here the failure comes from the result left at -1 and
    // not from a missing listener.
    EXPECT_EQ(1, store.Count(QKV_NC_CALENDAR_DP_CREATE_EVENT));
    EXPECT_EQ(0, store.Count(QKV_NC_CALENDAR_EVENT_ADDED));

    store.m_bRefuseWrites = FALSE;
    // The refused attempt above is still in the log and would spoil the check that nothing arrives
    // while sending is disabled.
    store.m_log.clear();
    m_ptrDP->SetNotificationsSendingDisabled(TRUE);
    EXPECT_FALSE(m_ptrDP->AddEvent(ptrEvent));
    EXPECT_TRUE(m_ptrDP->RetrieveDayEvents(DT(2024, 6, 3)).IsNull());
    EXPECT_TRUE(store.m_log.empty());
    EXPECT_TRUE(store.m_events.empty());
    m_ptrDP->SetNotificationsSendingDisabled(FALSE);
    // The same event object has failed to be added three times by now; a failed add must leave it
    // fit for another try.
    EXPECT_TRUE(m_ptrDP->AddEvent(ptrEvent));
}

TEST_F(CustomProvider, AddedEventTakesTheIdTheReceiverGave)
{
    CTestStore store(m_ptrDP);
    CQKVCalendarEventPtr ptrEvent = NewEvent(L"meeting", DT(2024, 6, 3, 9));
    // Taken before the add, because AddEvent replaces the event's id with the receiver's.
    DWORD dwTempID = ptrEvent->GetEventID();

    ASSERT_TRUE(m_ptrDP->AddEvent(ptrEvent));
    EXPECT_EQ(100u, ptrEvent->GetEventID());
    ASSERT_EQ(2u, store.m_log.size());
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_DP_CREATE_EVENT, store.m_log[0].dwCode);
    // The result arrives preset to -1, so a receiver that does nothing counts as a failure without
    // having to say so.
    EXPECT_EQ(-1, store.m_log[0].nResultOnArrival);
    EXPECT_EQ(dwTempID, store.m_log[0].dwIDOnArrival);   // the event's own id as sent
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_EVENT_ADDED, store.m_log[1].dwCode);
    // The added notification already carries the receiver's id, so the provider must take over the
    // new id before announcing the event.
    EXPECT_EQ(100u, store.m_log[1].wParam);
    EXPECT_STREQ(L"meeting", store.m_events[100]->GetSubject());
}

// A receiver that accepts a new object and names no id for it: the object keeps its own, since the new-id
// variable arrives holding that id, for an added series' master and pattern, for a pattern added alone and
// its changed occurrences, and for a changed occurrence a later change of the pattern brings.
TEST_F(CustomProvider, AReceiverThatNamesNoIdKeepsTheObjectsOwn)
{
    CTestStore store(m_ptrDP);
    store.m_bKeepIDs = TRUE;
    // The new-id variables of the create requests, as they arrived, in order.
    auto arrivedIDs = [&store]() {
        std::vector<DWORD> ids;
        for (auto& e : store.m_log)
            if (e.dwCode == QKV_NC_CALENDAR_DP_CREATE_EVENT || e.dwCode == QKV_NC_CALENDAR_DP_CREATE_PATTERN)
                ids.push_back(e.dwIDOnArrival);
        store.m_log.clear();
        return ids;
    };
    // A changed occurrence of the series on a day of June 2024, moved to 16:00.
    auto newException = [](CQKVCalendarEvent* pMaster, int nDay) {
        CQKVCalendarEventPtr ptrException = pMaster->CloneForOccurrence(DT(2024, 6, nDay, 14), DT(2024, 6, nDay, 14, 30));
        EXPECT_TRUE(ptrException && ptrException->MakeAsRException());
        ptrException->SetStartTime(DT(2024, 6, nDay, 16));
        ptrException->SetEndTime(DT(2024, 6, nDay, 16, 30));
        return ptrException;
    };

    CQKVCalendarEventPtr ptrMaster = NewDailySeries();
    const DWORD dwMasterID = ptrMaster->GetEventID(), dwPatternID = ptrMaster->GetRecurrencePatternID();
    ASSERT_TRUE(m_ptrDP->AddEvent(ptrMaster));
    // A series is created master first, then its pattern.
    EXPECT_EQ((std::vector<DWORD>{dwMasterID, dwPatternID}), arrivedIDs());
    EXPECT_EQ(dwMasterID, ptrMaster->GetEventID());
    EXPECT_EQ(dwPatternID, ptrMaster->GetRecurrencePatternID());
    EXPECT_EQ(1u, store.m_patterns.count(dwPatternID));

    // A pattern of its own, with a changed occurrence, added alone.
    CQKVCalendarRecurrencePatternPtr ptrAlone = ptrMaster->GetRecurrencePattern()->ClonePattern();
    // The clone still has the series' pattern id, and storing it under that id would overwrite the
    // series' own pattern. A new pattern is created only to borrow an unused id from it.
    ptrAlone->SetPatternID(m_ptrDP->CreateNewRecurrencePattern()->GetPatternID());
    CQKVCalendarEventPtr ptrFirst = newException(ptrMaster, 4);
    // The occurrence was cloned from the series' master, so it is pointed at the pattern it is
    // about to be added with.
    ptrFirst->SetRecurrencePatternID(ptrAlone->GetPatternID());
    ptrAlone->SetException(ptrFirst);
    const DWORD dwAloneID = ptrAlone->GetPatternID(), dwFirstID = ptrFirst->GetEventID();
    ASSERT_TRUE(m_ptrDP->AddRecurrencePattern(ptrAlone));
    // For a pattern added alone the pattern goes first and its changed occurrence after it.
    EXPECT_EQ((std::vector<DWORD>{dwAloneID, dwFirstID}), arrivedIDs());
    EXPECT_EQ(dwAloneID, ptrAlone->GetPatternID());
    CQKVCalendarEventsPtr ptrExceptions = ptrAlone->GetExceptions();
    ASSERT_TRUE(ptrExceptions && ptrExceptions->GetCount() == 1);
    EXPECT_EQ(dwFirstID, ptrExceptions->GetAt(0)->GetEventID());

    // The series' pattern changed by one more changed occurrence.
    CQKVCalendarRecurrencePatternPtr ptrChanged = m_ptrDP->GetRecurrencePattern(dwPatternID);
    ASSERT_TRUE(ptrChanged);
    CQKVCalendarEventPtr ptrSecond = newException(ptrMaster, 5);
    const DWORD dwSecondID = ptrSecond->GetEventID();
    ptrChanged->SetException(ptrSecond);
    store.m_log.clear();
    ASSERT_TRUE(m_ptrDP->ChangeRecurrencePattern(ptrChanged));
    // Only the new occurrence is created. The pattern exists already, so its own change does not
    // show up among the create requests.
    EXPECT_EQ((std::vector<DWORD>{dwSecondID}), arrivedIDs());
    ptrExceptions = ptrChanged->GetExceptions();
    // One and not two: the occurrence changed on the 4th belongs to the separate pattern added
    // above, not to this one.
    ASSERT_TRUE(ptrExceptions && ptrExceptions->GetCount() == 1);
    EXPECT_EQ(dwSecondID, ptrExceptions->GetAt(0)->GetEventID());
    EXPECT_EQ(1u, store.m_events.count(dwSecondID));
}

TEST_F(CustomProvider, EachDayIsAskedForOnceAndChangesKeepTheCacheCurrent)
{
    CTestStore store(m_ptrDP);
    CQKVCalendarEventPtr ptrEvent = NewEvent(L"before", DT(2024, 6, 3, 9));
    ASSERT_TRUE(m_ptrDP->AddEvent(ptrEvent));
    store.m_log.clear();

    const COleDateTime dtDay = DT(2024, 6, 3);
    // The first round is answered by the store and the second by the cache, so a single request
    // must be in the log afterwards.
    for (int i = 0; i < 2; i++)
    {
        // Asked for at 15:00, yet the request must carry the whole day: 2024-06-03 is day 45446,
        // so a time value of 45446.625 arrives as 45446.
        CQKVCalendarEventsPtr ptrDay = m_ptrDP->RetrieveDayEvents(dtDay + COleDateTimeSpan(0, 15, 0, 0));
        ASSERT_TRUE(ptrDay);
        ASSERT_EQ(1, ptrDay->GetCount());
        EXPECT_STREQ(L"before", ptrDay->GetAt(0)->GetSubject());
    }
    ASSERT_EQ(1u, store.m_log.size());
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_DP_RETRIEVE_DAY_EVENTS, store.m_log[0].dwCode);
    EXPECT_EQ((WPARAM)(int)(DATE)dtDay, store.m_log[0].wParam);
    store.m_log.clear();

    ptrEvent->SetSubject(L"after");
    ASSERT_TRUE(m_ptrDP->ChangeEvent(ptrEvent));
    EXPECT_EQ((std::vector<DWORD>{QKV_NC_CALENDAR_DP_UPDATE_EVENT, QKV_NC_CALENDAR_EVENT_CHANGED}), store.TakeCodes());
    EXPECT_STREQ(L"after", store.m_events[100]->GetSubject());

    CQKVCalendarEventsPtr ptrDay = m_ptrDP->RetrieveDayEvents(dtDay);
    ASSERT_TRUE(ptrDay);
    ASSERT_EQ(1, ptrDay->GetCount());
    EXPECT_STREQ(L"after", ptrDay->GetAt(0)->GetSubject());
    EXPECT_TRUE(store.m_log.empty());   // answered by the cache

    // Another day is asked for; deleting goes to the store.
    m_ptrDP->RetrieveDayEvents(dtDay + COleDateTimeSpan(1, 0, 0, 0));
    ASSERT_TRUE(m_ptrDP->DeleteEvent(ptrEvent));
    // The 4th had not been asked for before, so it costs a request. Deleting then sends the store
    // request first and the notification once that is accepted.
    EXPECT_EQ((std::vector<DWORD>{QKV_NC_CALENDAR_DP_RETRIEVE_DAY_EVENTS, QKV_NC_CALENDAR_DP_DELETE_EVENT,
                                  QKV_NC_CALENDAR_EVENT_DELETED}),
              store.TakeCodes());
    EXPECT_TRUE(store.m_events.empty());
    EXPECT_EQ(0, m_ptrDP->RetrieveDayEvents(dtDay)->GetCount());
}

TEST_F(CustomProvider, RecurringSeriesAndTheListRequests)
{
    CTestStore store(m_ptrDP);
    CQKVCalendarEventPtr ptrMaster = NewDailySeries();

    ASSERT_TRUE(m_ptrDP->AddEvent(ptrMaster));
    std::vector<DWORD> codes = store.TakeCodes();
    // At least four because an update must lie between the two creates and the last notification:
    // the master is sent before its pattern has the id 500, so the store's copy can only learn
    // that id from a later write. The exact number in between is left open.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_DP_CREATE_EVENT, codes[0]);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_DP_CREATE_PATTERN, codes[1]);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_PATTERN_ADDED, codes.back());
    ASSERT_EQ(1u, store.m_patterns.size());
    EXPECT_EQ(500u, ptrMaster->GetRecurrencePatternID());
    EXPECT_EQ(500u, store.m_events[100]->GetRecurrencePatternID());   // the master was stored again

    // From the store, not the cache: the occurrences are expanded from the master it answers with.
    m_ptrDP->ClearCache();
    CQKVCalendarEventsPtr ptrDay = m_ptrDP->RetrieveDayEvents(DT(2024, 6, 5));
    ASSERT_TRUE(ptrDay);
    ASSERT_EQ(1, ptrDay->GetCount());
    EXPECT_EQ(qkvCalendarRecurrenceOccurrence, ptrDay->GetAt(0)->GetRecurrenceState());
    EXPECT_TRUE(ptrDay->GetAt(0)->GetStartTime() == DT(2024, 6, 5, 14));
    EXPECT_EQ(1, store.Count(QKV_NC_CALENDAR_DP_RETRIEVE_DAY_EVENTS));
    EXPECT_EQ(0, m_ptrDP->RetrieveDayEvents(DT(2024, 6, 9))->GetCount());   // after the fifth
    store.m_log.clear();

    // Emptied again so that the pattern has to be read from the store; otherwise the check on the
    // read request could fail for a pattern still held in memory.
    m_ptrDP->ClearCache();
    CQKVCalendarRecurrencePatternPtr ptrPattern = m_ptrDP->GetRecurrencePattern(500);
    ASSERT_TRUE(ptrPattern);
    EXPECT_EQ(5, ptrPattern->GetEndAfterOccurrences());
    EXPECT_GE(store.Count(QKV_NC_CALENDAR_DP_READ_PATTERN), 1);
    EXPECT_TRUE(m_ptrDP->GetRecurrencePattern(999).IsNull());

    CQKVCalendarEventsPtr ptrAll = m_ptrDP->GetAllEvents();
    ASSERT_TRUE(ptrAll);
    EXPECT_EQ(1, store.Count(QKV_NC_CALENDAR_DP_GET_ALL_EVENTS));
    m_ptrDP->GetUpcomingEvents(DT(2024, 6, 1), COleDateTimeSpan(7, 0, 0, 0));
    EXPECT_EQ(1, store.Count(QKV_NC_CALENDAR_DP_GET_UPCOMING_EVENTS));
    EXPECT_TRUE(store.m_dtUpcomingFrom == DT(2024, 6, 1));
    store.m_log.clear();

    // Deleting the master takes its pattern along, with one delete request for each. The log was
    // emptied just before, so both counts belong to this call.
    ASSERT_TRUE(m_ptrDP->DeleteEvent(ptrMaster));
    EXPECT_EQ(1, store.Count(QKV_NC_CALENDAR_DP_DELETE_EVENT));
    EXPECT_EQ(1, store.Count(QKV_NC_CALENDAR_DP_DELETE_PATTERN));
    EXPECT_TRUE(store.m_events.empty());
    EXPECT_TRUE(store.m_patterns.empty());

    ASSERT_TRUE(m_ptrDP->AddEvent(NewEvent(L"one more", DT(2024, 6, 4, 8))));
    store.m_log.clear();
    m_ptrDP->RemoveAllEvents();
    // Removing all events is a single request, with no delete request or deleted notification for
    // the individual events.
    EXPECT_EQ((std::vector<DWORD>{QKV_NC_CALENDAR_DP_REMOVE_ALL_EVENTS}), store.TakeCodes());
    EXPECT_TRUE(store.m_events.empty());
    EXPECT_EQ(0, m_ptrDP->RetrieveDayEvents(DT(2024, 6, 4))->GetCount());
}
// The day cache holds only what the receiver took: refused deletes and occurrence changes leave the
// cached days as the store has them, and the next accepted change of the series carries none of them.
TEST_F(CustomProvider, ChangesTheReceiverRefusesDoNotReachTheCache)
{
    CTestStore store(m_ptrDP);
    CQKVCalendarEventPtr ptrMaster = NewDailySeries();
    ASSERT_TRUE(m_ptrDP->AddEvent(ptrMaster));
    ASSERT_TRUE(m_ptrDP->AddEvent(NewEvent(L"single", DT(2024, 6, 4, 9))));

    // The subjects of a day, and one of its events by subject.
    auto subjects = [this](COleDateTime dtDay) {
        std::vector<CString> ar;
        CQKVCalendarEventsPtr ptrDay = m_ptrDP->RetrieveDayEvents(dtDay);
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
            ar.push_back(ptrDay->GetAt(i)->GetSubject());
        std::sort(ar.begin(), ar.end());
        return ar;
    };
    // Returns null when no event of that day has the subject. The match is wrapped in a pointer of
    // its own, because the list it came from is let go when the lambda ends.
    auto find = [this](COleDateTime dtDay, LPCWSTR pszSubject) {
        CQKVCalendarEventsPtr ptrDay = m_ptrDP->RetrieveDayEvents(dtDay);
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        {
            if (ptrDay->GetAt(i)->GetSubject() == pszSubject)
                return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
        }
        return CQKVCalendarEventPtr();
    };
    const std::vector<CString> arDay4 = {L"daily", L"single"}, arDay5 = {L"daily"};
    // Checks the starting point and also gets both days into the cache before the refusals, so
    // that a wrongly applied change would show there.
    ASSERT_EQ(arDay4, subjects(DT(2024, 6, 4)));
    ASSERT_EQ(arDay5, subjects(DT(2024, 6, 5)));

    store.m_bRefuseWrites = TRUE;
    EXPECT_FALSE(m_ptrDP->DeleteEvent(find(DT(2024, 6, 4), L"single")));
    // One occurrence of the series, not a stored event of its own: its removal has to be recorded
    // in the pattern, so this refusal takes another path than the single event's.
    EXPECT_FALSE(m_ptrDP->DeleteEvent(find(DT(2024, 6, 4), L"daily")));
    CQKVCalendarEventPtr ptrRefused = find(DT(2024, 6, 5), L"daily");
    ASSERT_TRUE(ptrRefused->MakeAsRException());
    ptrRefused->SetSubject(L"refused");
    EXPECT_FALSE(m_ptrDP->ChangeEvent(ptrRefused));
    EXPECT_EQ(arDay4, subjects(DT(2024, 6, 4)));
    EXPECT_EQ(arDay5, subjects(DT(2024, 6, 5)));

    store.m_bRefuseWrites = FALSE;
    CQKVCalendarEventPtr ptrAccepted = find(DT(2024, 6, 6), L"daily");
    ASSERT_TRUE(ptrAccepted->MakeAsRException());
    ptrAccepted->SetSubject(L"accepted");
    ASSERT_TRUE(m_ptrDP->ChangeEvent(ptrAccepted));
    ASSERT_EQ(1u, store.m_patterns.size());
    CQKVCalendarEventsPtr ptrStored = store.m_patterns.begin()->second->GetExceptions();
    // Exactly one exception. Had the refused deletion on the 4th or the refused subject on the 5th
    // stayed in the pattern held in memory, this accepted change would have carried them along and
    // the count would be two or three.
    ASSERT_EQ(1, ptrStored->GetCount());
    EXPECT_STREQ(L"accepted", ptrStored->GetAt(0)->GetSubject());
    // A deleted occurrence is also kept as an exception, marked as deleted, so the count alone
    // wouldn't tell it from a changed one.
    EXPECT_FALSE(ptrStored->GetAt(0)->IsRExceptionDeleted());
}

// The way the application gets the requests: through the resource list that forwards its providers'
// notifications to the control.
TEST_F(CustomProvider, AnsweredThroughTheForwardingResourceList)
{
    CQKVCalendarResourcesNf resources;
    CQKVCalendarResource* pResource = new CQKVCalendarResource(NULL);
    pResource->SetDataProvider(m_ptrDP, FALSE);
    // The resource shows schedule 2 only. This is what separates the two events below, which have
    // schedules 2 and 3.
    pResource->GetScheduleIDs()->Add(2);
    resources.Add(pResource);
    // Listens on the list's connection, so the provider's requests reach the store only if the
    // list passes them on.
    CTestStore store(m_ptrDP, resources.GetConnection());
    // Comes after the resource is in the list and before the first add, since an add that nobody
    // answers fails.
    resources.RebuildNotifications();

    CQKVCalendarEventPtr ptrShown = NewEvent(L"shown", DT(2024, 6, 3, 9));
    ptrShown->SetScheduleID(2);
    CQKVCalendarEventPtr ptrOther = NewEvent(L"other", DT(2024, 6, 3, 11));
    ptrOther->SetScheduleID(3);
    ASSERT_TRUE(m_ptrDP->AddEvent(ptrShown));
    ASSERT_TRUE(m_ptrDP->AddEvent(ptrOther));   // stored, but its added notification is not passed on
    // The create request passes for both events whatever their schedule, while the second added
    // notification is held back. Filtering the requests as well would make adding "other" fail.
    EXPECT_EQ((std::vector<DWORD>{QKV_NC_CALENDAR_DP_CREATE_EVENT, QKV_NC_CALENDAR_EVENT_ADDED,
                                  QKV_NC_CALENDAR_DP_CREATE_EVENT}),
              store.TakeCodes());
    EXPECT_EQ(2u, store.m_events.size());

    CQKVCalendarEventsPtr ptrDay = resources.RetrieveDayEvents(DT(2024, 6, 3));
    ASSERT_TRUE(ptrDay);
    // The store answers with both events of the day; the list leaves out the one with schedule 3.
    ASSERT_EQ(1, ptrDay->GetCount());
    EXPECT_STREQ(L"shown", ptrDay->GetAt(0)->GetSubject());
    EXPECT_EQ((std::vector<DWORD>{QKV_NC_CALENDAR_DP_RETRIEVE_DAY_EVENTS}), store.TakeCodes());
}
} // namespace
