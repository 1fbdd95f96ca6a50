// The in-memory provider: id assignment, the day index (ranges, midnight ends, moves, dates before
// the epoch), copies handed out, and patterns kept until deleted.
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "archive_bytes.h"
#include "calendar_series.h"
#include "common/QKVPropExchangeArchive.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, m, d, h, mi, s);
}

class MemoryProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ptrProvider = new CQKVCalendarMemoryDataProvider();
        ASSERT_EQ(qkvCalendarDataProviderMemory, m_ptrProvider->GetType());
        ASSERT_TRUE(m_ptrProvider->Open());
    }

    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, DWORD dwID = 0, LPCTSTR pszSubject = _T("e"))
    {
        CQKVCalendarEventPtr ptrEvent = m_ptrProvider->CreateNewEvent(dwID);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        EXPECT_TRUE(m_ptrProvider->AddEvent(ptrEvent));
        return ptrEvent;
    }

    // A daily series of nCount occurrences from dtFirstDay, nHour:00 to nHour:30; not added yet.
    CQKVCalendarEventPtr NewDailySeries(COleDateTime dtFirstDay, int nHour, int nCount)
    {
        CQKVCalendarEventPtr ptrMaster = m_ptrProvider->CreateNewEvent();
        EXPECT_TRUE(dm_test::MakeDailySeries(ptrMaster, dtFirstDay, nHour, 30, nCount)) << "no series made";
        return ptrMaster;
    }

    // The events the provider lists for a day; bShared, to a reader sharing its reads, as the views do.
    CQKVCalendarEventsPtr Retrieve(COleDateTime dtDay, BOOL bShared)
    {
        if (!bShared)
            return m_ptrProvider->RetrieveDayEvents(dtDay);
        CQKVCalendarData::CSharedReadScope shared(m_ptrProvider);
        return m_ptrProvider->RetrieveDayEvents(dtDay);
    }

    // The ids of the events the provider lists for a day.
    std::set<DWORD> Day(COleDateTime dtDay)
    {
        std::set<DWORD> ids;
        CQKVCalendarEventsPtr ptrDay = m_ptrProvider->RetrieveDayEvents(dtDay);
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
            ids.insert(ptrDay->GetAt(i)->GetEventID());
        return ids;
    }

    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> m_ptrProvider;
};
} // namespace

TEST_F(MemoryProvider, IdsAreKeptWhenFreeAndReplacedWhenTaken)
{
    QKVCalendarResetTempID((DWORD)-500);
    CQKVCalendarEventPtr ptrFirst = Add(DT(2024, 1, 1, 9), DT(2024, 1, 1, 10), 77);
    EXPECT_EQ(77u, (DWORD)ptrFirst->GetEventID());

    // An id already stored gives the newcomer the next temporary id.
    CQKVCalendarEventPtr ptrSecond = Add(DT(2024, 1, 1, 9), DT(2024, 1, 1, 10), 77, _T("second"));
    EXPECT_EQ((DWORD)-500, (DWORD)ptrSecond->GetEventID());
    EXPECT_STREQ(_T("e"), m_ptrProvider->GetEvent(77)->GetSubject());

    // Id 0 takes a temporary id as well.
    CQKVCalendarEventPtr ptrThird = m_ptrProvider->CreateNewEvent();
    EXPECT_EQ((DWORD)-501, (DWORD)ptrThird->GetEventID());
}

TEST_F(MemoryProvider, ManyCollidingTemporaryIdsNeverOverwriteAStoredEvent)
{
    // Fill ids -1 .. -1100, then restart the temporary ids so every candidate collides.
    const int nCount = 1100;
    for (int i = 1; i <= nCount; i++)
        Add(DT(2024, 2, 1, 9), DT(2024, 2, 1, 10), (DWORD)-i);
    ASSERT_EQ(nCount, m_ptrProvider->GetStoredEventCount());

    QKVCalendarResetTempID((DWORD)-1);
    CQKVCalendarEventPtr ptrNew = Add(DT(2024, 2, 2, 9), DT(2024, 2, 2, 10), 0, _T("new"));
    EXPECT_EQ((DWORD)-(nCount + 1), (DWORD)ptrNew->GetEventID());
    EXPECT_EQ(nCount + 1, m_ptrProvider->GetStoredEventCount());
    EXPECT_STREQ(_T("e"), m_ptrProvider->GetEvent((DWORD)-1000)->GetSubject());
    EXPECT_STREQ(_T("e"), m_ptrProvider->GetEvent((DWORD)-1001)->GetSubject());
    EXPECT_EQ((size_t)nCount, Day(DT(2024, 2, 1)).size());
}

TEST_F(MemoryProvider, DayIndexCoversEveryDayOfAnEvent)
{
    DWORD dwSpan = Add(DT(2024, 5, 10, 8), DT(2024, 5, 12, 18))->GetEventID();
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
    EXPECT_TRUE(Day(DT(2022, 12, 31)).empty());
    EXPECT_TRUE(Day(DT(2026, 1, 2)).empty());
}

TEST_F(MemoryProvider, ChangingDatesMovesTheEventInTheIndex)
{
    CQKVCalendarEventPtr ptrEvent = Add(DT(2024, 6, 3, 9), DT(2024, 6, 4, 10));
    DWORD dwID = ptrEvent->GetEventID();
    ptrEvent->SetEndTime(DT(2024, 6, 20, 10));
    ptrEvent->SetStartTime(DT(2024, 6, 20, 9));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrEvent));

    EXPECT_TRUE(Day(DT(2024, 6, 3)).empty());
    EXPECT_TRUE(Day(DT(2024, 6, 4)).empty());
    EXPECT_EQ(std::set<DWORD>{dwID}, Day(DT(2024, 6, 20)));

    ASSERT_TRUE(m_ptrProvider->DeleteEvent(ptrEvent));
    EXPECT_TRUE(Day(DT(2024, 6, 20)).empty());
}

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

// A reader that only shows events gets one copy of each stored event, the same on every read, which
// counts as a stored object; nobody else ever does, and a change makes a new one rather than changing
// the one readers hold.
TEST_F(MemoryProvider, SharedReadsGiveTheStoredEventsAndCopiesOtherwise)
{
    DWORD dwPlain = Add(DT(2024, 7, 1, 9), DT(2024, 7, 1, 10), 0, _T("plain"))->GetEventID();
    CQKVCalendarEventPtr ptrProps = m_ptrProvider->CreateNewEvent();
    ptrProps->SetStartTime(DT(2024, 7, 1, 11));
    ptrProps->SetEndTime(DT(2024, 7, 1, 12));
    ptrProps->GetCustomProperties()->SetProperty(_T("note"), COleVariant(_T("kept")));
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrProps));
    DWORD dwProps = ptrProps->GetEventID();

    auto Read = [this](BOOL bShared, DWORD dwID) -> CQKVCalendarEventPtr {
        CQKVCalendarEventsPtr ptrDay = Retrieve(DT(2024, 7, 1), bShared);
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
            if (ptrDay->GetAt(i)->GetEventID() == dwID)
                return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
        return CQKVCalendarEventPtr();
    };
    CQKVCalendarEventPtr ptrShared = Read(TRUE, dwPlain);
    ASSERT_TRUE(ptrShared);
    EXPECT_TRUE(ptrShared->IsStoredObject());
    EXPECT_EQ((CQKVCalendarEvent*)ptrShared, (CQKVCalendarEvent*)Read(TRUE, dwPlain));
    EXPECT_FALSE(m_ptrProvider->IsSharingReads()) << "the scope ended";

    // Events with custom properties (which reading may rewrite) and every answer outside a scope are
    // copies, and copies are never taken for stored objects.
    for (BOOL bShared : {TRUE, FALSE})
    {
        CQKVCalendarEventPtr ptrCopy = Read(bShared, dwProps);
        ASSERT_TRUE(ptrCopy);
        EXPECT_FALSE(ptrCopy->IsStoredObject());
        EXPECT_NE((CQKVCalendarEvent*)ptrCopy, (CQKVCalendarEvent*)Read(bShared, dwProps));
    }
    CQKVCalendarEventPtr ptrPlainCopy = Read(FALSE, dwPlain);
    EXPECT_FALSE(ptrPlainCopy->IsStoredObject());
    EXPECT_FALSE(ptrShared->CloneEvent()->IsStoredObject());

    ptrPlainCopy->SetSubject(_T("changed"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrPlainCopy));
    EXPECT_STREQ(_T("plain"), ptrShared->GetSubject()) << "what a reader holds stays as it was read";
    EXPECT_STREQ(_T("changed"), Read(TRUE, dwPlain)->GetSubject());
}

// What a reader is handed, sharing its reads or not, a plain event or a changed occurrence of a
// series, is never the stored object: changing it in place changes nothing the provider keeps,
// answers or saves.
TEST_F(MemoryProvider, AChangeInPlaceToWhatADayGaveNeverReachesTheStore)
{
    DWORD dwPlain = Add(DT(2024, 7, 1, 9), DT(2024, 7, 1, 10), 0, _T("plain"))->GetEventID();
    CQKVCalendarEventPtr ptrMaster = NewDailySeries(DT(2024, 7, 1), 11, 3);
    ptrMaster->SetSubject(_T("series"));
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    auto Day = [this](BOOL bShared) {
        std::map<std::wstring, CQKVCalendarEventPtr> bySubject;
        CQKVCalendarEventsPtr ptrDay = Retrieve(DT(2024, 7, 1), bShared);
        for (int i = 0; i < ptrDay->GetCount(); i++)
            bySubject[(LPCTSTR)ptrDay->GetAt(i)->GetSubject()] = CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
        return bySubject;
    };
    CQKVCalendarEventPtr ptrOcc = Day(FALSE)[L"series"];
    ASSERT_TRUE(ptrOcc && ptrOcc->MakeAsRException());
    ptrOcc->SetSubject(_T("changed occurrence"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrOcc));

    for (BOOL bShared : {TRUE, FALSE})
        for (const auto& shown : Day(bShared))
        {
            shown.second->SetSubject(_T("scribbled"));
            shown.second->MoveEvent(DT(2024, 7, 5, 8));
        }
    EXPECT_STREQ(_T("plain"), m_ptrProvider->GetEvent(dwPlain)->GetSubject());
    EXPECT_EQ(DT(2024, 7, 1, 9), m_ptrProvider->GetEvent(dwPlain)->GetStartTime());
    std::map<std::wstring, CQKVCalendarEventPtr> day = Day(FALSE);
    EXPECT_EQ(2u, day.size());
    EXPECT_EQ(1u, day.count(L"plain"));
    EXPECT_EQ(1u, day.count(L"changed occurrence"));
}

// A reader sharing its reads that changes the copy it was handed keeps the change to itself: whatever
// it changed, the next shared read of the day is handed a copy equal to the stored event, and a copy
// nobody changed is still handed out again rather than made anew.
TEST_F(MemoryProvider, AChangedSharedCopyIsNotHandedOutAgain)
{
    CQKVCalendarEventPtr ptrAdded = Add(DT(2024, 7, 1, 9), DT(2024, 7, 1, 10), 0, _T("plain"));
    ptrAdded->GetCategories()->Add(3);
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrAdded));
    const DWORD dwID = ptrAdded->GetEventID();
    auto SharedRead = [this, dwID]() -> CQKVCalendarEventPtr {
        CQKVCalendarEventsPtr ptrDay = Retrieve(DT(2024, 7, 1), TRUE);
        for (int i = 0; i < ptrDay->GetCount(); i++)
            if (ptrDay->GetAt(i)->GetEventID() == dwID)
                return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
        return CQKVCalendarEventPtr();
    };
    // Everything an event stores, as bytes.
    auto Image = [](CQKVCalendarEvent* pEvent) {
        return dm_test::Store([pEvent](CArchive& ar) {
            CQKVPropExchangeArchive px(ar);
            pEvent->DoPropExchange(&px);
        });
    };
    const std::vector<BYTE> stored = Image(m_ptrProvider->GetEvent(dwID));

    const struct
    {
        const char* pszWhat;
        std::function<void(CQKVCalendarEvent*)> fnChange;
    } cases[] = {
        {"subject", [](CQKVCalendarEvent* p) { p->SetSubject(_T("scribbled")); }},
        {"body", [](CQKVCalendarEvent* p) { p->SetBody(_T("notes")); }},
        {"times", [](CQKVCalendarEvent* p) { p->MoveEvent(DT(2024, 7, 1, 11)); }},
        {"all day", [](CQKVCalendarEvent* p) { p->SetAllDayEvent(TRUE); }},
        {"label", [](CQKVCalendarEvent* p) { p->SetLabelID(4); }},
        {"schedule", [](CQKVCalendarEvent* p) { p->SetScheduleID(2); }},
        {"busy status", [](CQKVCalendarEvent* p) { p->SetBusyStatus(2); }},
        {"reminder", [](CQKVCalendarEvent* p) { p->SetReminder(TRUE); }},
        {"private", [](CQKVCalendarEvent* p) { p->SetPrivate(TRUE); }},
        {"a category added", [](CQKVCalendarEvent* p) { p->GetCategories()->Add(5); }},
        {"the categories emptied", [](CQKVCalendarEvent* p) { p->GetCategories()->RemoveAll(); }},
        {"an icon", [](CQKVCalendarEvent* p) { p->GetIconIDs()->Add(7); }},
        {"a custom property", [](CQKVCalendarEvent* p) {
             p->GetCustomProperties()->SetProperty(_T("note"), COleVariant(_T("mine")));
         }},
        {"made an exception", [](CQKVCalendarEvent* p) { p->MakeAsRException(99); }},
    };
    for (const auto& c : cases)
    {
        CQKVCalendarEventPtr ptrMine = SharedRead();
        ASSERT_TRUE(ptrMine) << c.pszWhat;
        ASSERT_EQ((CQKVCalendarEvent*)ptrMine, (CQKVCalendarEvent*)SharedRead())
            << c.pszWhat << ": shared while unchanged";
        c.fnChange(ptrMine);
        CQKVCalendarEventPtr ptrNext = SharedRead();
        ASSERT_TRUE(ptrNext) << c.pszWhat;
        EXPECT_NE((CQKVCalendarEvent*)ptrMine, (CQKVCalendarEvent*)ptrNext) << c.pszWhat;
        EXPECT_EQ(stored, Image(ptrNext)) << c.pszWhat;
    }
}

// A series' exception is shared with readers like a plain event: each change of the exception (or of
// its series) hands the next reader a copy of what is stored now, and a reader keeps the one it had.
TEST_F(MemoryProvider, ASharedExceptionFollowsEveryChangeOfItOrItsSeries)
{
    CQKVCalendarEventPtr ptrMaster = NewDailySeries(DT(2024, 7, 1), 11, 3);
    ptrMaster->SetSubject(_T("series"));
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    auto Exception = [this](BOOL bShared) -> CQKVCalendarEventPtr {
        CQKVCalendarEventsPtr ptrDay = Retrieve(DT(2024, 7, 2), bShared);
        return ptrDay->GetCount() == 1 ? CQKVCalendarEventPtr(ptrDay->GetAt(0), TRUE) : CQKVCalendarEventPtr();
    };
    CQKVCalendarEventPtr ptrOcc = Exception(FALSE);
    ASSERT_TRUE(ptrOcc && ptrOcc->MakeAsRException());
    ptrOcc->SetSubject(_T("first"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrOcc));
    CQKVCalendarEventPtr ptrFirst = Exception(TRUE);
    ASSERT_TRUE(ptrFirst);
    EXPECT_STREQ(_T("first"), ptrFirst->GetSubject());
    EXPECT_EQ((CQKVCalendarEvent*)ptrFirst, (CQKVCalendarEvent*)Exception(TRUE)) << "shared while unchanged";

    CQKVCalendarEventPtr ptrChange = Exception(FALSE);
    ptrChange->SetSubject(_T("second"));
    ptrChange->SetLocation(_T("hall"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrChange));
    CQKVCalendarEventPtr ptrSecond = Exception(TRUE);
    ASSERT_TRUE(ptrSecond);
    EXPECT_STREQ(_T("second"), ptrSecond->GetSubject());
    EXPECT_STREQ(_T("hall"), ptrSecond->GetLocation());
    EXPECT_STREQ(_T("first"), ptrFirst->GetSubject()) << "what a reader holds stays as it was read";

    // The series changes: what a reader is handed of its exception is what the store holds now.
    CQKVCalendarEventPtr ptrSeries = m_ptrProvider->GetEvent(ptrMaster->GetEventID());
    ptrSeries->SetSubject(_T("renamed series"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrSeries));
    CQKVCalendarEventPtr ptrAfter = Exception(TRUE);
    ASSERT_TRUE(ptrAfter);
    CQKVCalendarEventPtr ptrPlain = Exception(FALSE);
    EXPECT_STREQ(ptrPlain->GetSubject(), ptrAfter->GetSubject());
    EXPECT_EQ(ptrPlain->GetStartTime(), ptrAfter->GetStartTime());
}

TEST_F(MemoryProvider, EventBeforeTheEpochIsStoredButNeverListed)
{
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
    CQKVCalendarEventPtr ptrMaster = NewDailySeries(DT(2024, 8, 1), 10, 3);
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    EXPECT_EQ(1, m_ptrProvider->GetStoredPatternCount());

    ASSERT_TRUE(m_ptrProvider->DoDeleteEvent(ptrMaster));
    EXPECT_EQ(0, m_ptrProvider->GetStoredEventCount());
    EXPECT_EQ(1, m_ptrProvider->GetStoredPatternCount());
    EXPECT_TRUE(Day(DT(2024, 8, 2)).empty());
    ASSERT_TRUE(m_ptrProvider->DoDeleteRecurrencePattern(pPattern));
    EXPECT_EQ(0, m_ptrProvider->GetStoredPatternCount());
    EXPECT_FALSE(m_ptrProvider->DoDeleteRecurrencePattern(pPattern));
    EXPECT_FALSE(m_ptrProvider->DoDeleteEvent(ptrMaster));
}

TEST_F(MemoryProvider, CloseEmptiesTheStore)
{
    Add(DT(2024, 9, 1, 9), DT(2024, 9, 1, 10));
    m_ptrProvider->Close();
    EXPECT_FALSE(m_ptrProvider->IsOpen());
    EXPECT_EQ(0, m_ptrProvider->GetStoredEventCount());
    EXPECT_TRUE(m_ptrProvider->RetrieveDayEvents(DT(2024, 9, 1)).IsNull());
    ASSERT_TRUE(m_ptrProvider->Open());
    EXPECT_TRUE(Day(DT(2024, 9, 1)).empty());
}

// A memory provider that counts the live ones.
class CCountedMemoryProvider : public CQKVCalendarMemoryDataProvider
{
public:
    CCountedMemoryProvider() { s_nAlive++; }
    ~CCountedMemoryProvider() override { s_nAlive--; }
    static int s_nAlive;
};
int CCountedMemoryProvider::s_nAlive = 0;

// Every event and pattern holds the provider it belongs to, and the provider holds what it stores and
// the copies it shares with readers. Let go of without Close, it must free itself and all that all the
// same, at once or, when a copy it handed out is still held, once that goes.
TEST(MemoryProviderLifetime, ProviderLetGoWithoutCloseIsFreed)
{
    for (const bool bKeepCopy : {false, true})
    {
        SCOPED_TRACE(bKeepCopy ? "a copy kept" : "nothing kept");
        CQKVCalendarEventPtr ptrKept;
        {
            CQKVSmartPtrInternalT<CCountedMemoryProvider> ptrProvider(new CCountedMemoryProvider());
            ASSERT_TRUE(ptrProvider->Open());
            CQKVCalendarEventPtr ptrSingle = ptrProvider->CreateNewEvent();
            ptrSingle->SetStartTime(DT(2024, 8, 2, 9));
            ptrSingle->SetEndTime(DT(2024, 8, 2, 10));
            ASSERT_TRUE(ptrProvider->AddEvent(ptrSingle));
            CQKVCalendarEventPtr ptrMaster = ptrProvider->CreateNewEvent();
            ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 8, 1), 10, 30, 3));
            ASSERT_TRUE(ptrProvider->AddEvent(ptrMaster));
            {
                CQKVCalendarData::CSharedReadScope shared(ptrProvider);
                EXPECT_EQ(2, ptrProvider->RetrieveDayEvents(DT(2024, 8, 2))->GetCount());
            }
            if (bKeepCopy)
                ptrKept = ptrProvider->GetEvent(ptrSingle->GetEventID());
        }
        EXPECT_EQ(bKeepCopy ? 1 : 0, CCountedMemoryProvider::s_nAlive);
        if (bKeepCopy)
        {
            ASSERT_FALSE(ptrKept.IsNull());
            EXPECT_TRUE(ptrKept->GetDataProvider() != NULL);
            ptrKept = CQKVCalendarEventPtr();
            EXPECT_EQ(0, CCountedMemoryProvider::s_nAlive);
        }
        CCountedMemoryProvider::s_nAlive = 0;
    }
}

TEST_F(MemoryProvider, PerOccurrenceRemindersTravelWithThePatternButNotAsProperties)
{
    CQKVCalendarEventPtr ptrMaster = NewDailySeries(DT(2024, 8, 1), 10, 3);
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    ptrMaster->SetReminder(TRUE);   // a series without reminders keeps no per-occurrence state

    CQKVCalendarReminderForOccurrence entry((DATE)DT(2024, 8, 2, 10), (DATE)DT(2024, 8, 2, 10, 30));
    entry.m_nbIsReminder = 0;
    pPattern->GetOccReminders().Add(entry);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    // The bookkeeping names were only there while the store wrote the pattern.
    EXPECT_EQ(0, pPattern->GetCustomProperties()->GetCount());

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

// A day's events carrying the recurrence of a flat record (custom properties) are read as the base
// reads every store's: a record naming a stored pattern becomes that series and shows as its occurrence
// of the day, one naming an exception becomes the exception; a plain day keeps its plain events.
TEST_F(MemoryProvider, FlatRecurrenceRecordsOfADayAreReadIntoTheirSeries)
{
    CQKVCalendarEventPtr ptrMaster = NewDailySeries(DT(2024, 3, 4), 10, 5);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    const long nPatternID = (long)ptrMaster->GetRecurrencePatternID();
    const struct
    {
        long nState;
        int nOccurrences;   // of the pattern, the series' own included
        int nExceptions;
    } arCases[] = {{qkvCalendarRecurrenceMaster, 2, 0}, {qkvCalendarRecurrenceException, 1, 1}};
    for (const auto& c : arCases)
    {
        CQKVCalendarEventPtr ptrFlat = Add(DT(2024, 3, 5, 10), DT(2024, 3, 5, 10, 30), 0, _T("flat"));
        ptrFlat->GetCustomProperties()->SetProperty(_T("process_RecurrenceState"), COleVariant(c.nState));
        ptrFlat->GetCustomProperties()->SetProperty(_T("process_RecurrencePatternID"), COleVariant(nPatternID));
        ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrFlat));
        Add(DT(2024, 3, 5, 14), DT(2024, 3, 5, 15), 0, _T("plain"));
        for (BOOL bShared : {TRUE, FALSE})
        {
            SCOPED_TRACE(testing::Message() << "state " << c.nState << (bShared ? ", shared" : ", copies"));
            CQKVCalendarEventsPtr ptrDay = Retrieve(DT(2024, 3, 5), bShared);
            int nOccurrences = 0, nExceptions = 0, nPlain = 0;
            for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
            {
                CQKVCalendarEvent* pEvent = ptrDay->GetAt(i);
                EXPECT_NE(qkvCalendarRecurrenceMaster, pEvent->GetRecurrenceState()) << "a series left unexpanded";
                EXPECT_FALSE(pEvent->HasCustomProperties() && pEvent->GetCustomProperties()->GetCount() > 0);
                nOccurrences += pEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence;
                nExceptions += pEvent->GetRecurrenceState() == qkvCalendarRecurrenceException;
                nPlain += pEvent->GetRecurrenceState() == qkvCalendarRecurrenceNotRecurring;
            }
            EXPECT_EQ(c.nOccurrences, nOccurrences);
            EXPECT_EQ(c.nExceptions, nExceptions);
            EXPECT_EQ(1, nPlain);
        }
        ASSERT_TRUE(m_ptrProvider->RemoveAllEvents() && m_ptrProvider->AddEvent(ptrMaster));
    }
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
        int nCount = 0;
        CQKVCalendarEventsPtr ptrDay = m_ptrProvider->RetrieveDayEvents(dtDay);
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
            nCount += CString(ptrDay->GetAt(i)->GetSubject()) == pszSubject ? 1 : 0;
        return nCount;
    };

    struct { COleDateTime dtDay; int nSeries; } weeklyDays[] = {
        {DT(2024, 3, 4), 1}, {DT(2024, 3, 5), 1} /* the night's end */, {DT(2024, 3, 6), 0},
        {DT(2024, 3, 11), 1}, {DT(2024, 3, 12), 1}, {DT(2024, 3, 13), 0}, {DT(2024, 9, 9), 1}, {DT(2024, 9, 11), 0},
        {DT(2024, 3, 8), 0}, {DT(2024, 3, 15), 0}, {DT(2024, 9, 13), 0},
    };
    for (const auto& day : weeklyDays)
        EXPECT_EQ(day.nSeries, Count(day.dtDay, _T("series"))) << (LPCTSTR)day.dtDay.Format();
    EXPECT_EQ(1u, Day(DT(2024, 3, 6)).count(900));

    // An occurrence moved to a day the series had nothing on shows there and leaves its own day.
    CQKVCalendarEventsPtr ptrMonday = m_ptrProvider->RetrieveDayEvents(DT(2024, 3, 11));
    CQKVCalendarEventPtr ptrOcc;
    for (int i = 0; i < ptrMonday->GetCount(); i++)
        if (ptrMonday->GetAt(i)->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
            ptrOcc = CQKVCalendarEventPtr(ptrMonday->GetAt(i), TRUE);
    ASSERT_FALSE(ptrOcc.IsNull());
    ASSERT_TRUE(ptrOcc->MakeAsRException());
    ptrOcc->SetStartTime(DT(2024, 3, 15, 9));
    ptrOcc->SetEndTime(DT(2024, 3, 15, 10));
    ptrOcc->SetSubject(_T("moved"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrOcc));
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
    EXPECT_EQ(0, Count(DT(2024, 3, 15), _T("moved")));
    EXPECT_EQ(1u, Day(DT(2024, 3, 6)).count(900));
}

namespace
{
// The day index as it was first written: a node holds its events in a map keyed by pointer, and a
// query gathers them into a map keyed by event id, walking from the root. The order of an answer is
// that map's order, which the index keeps however it stores its events.
class CReferenceDayIndex
{
public:
    CReferenceDayIndex() : m_mapResult(64) { m_mapResult.InitHashTable(67, FALSE); }
    ~CReferenceDayIndex() { Delete(m_pRoot); }

    void Insert(CQKVCalendarEvent* pEvent) { Walk(0, pEvent, m_pRoot, 30, 0, 0x80000000u, Start(pEvent), End(pEvent)); }
    void Remove(CQKVCalendarEvent* pEvent) { Walk(1, pEvent, m_pRoot, 30, 0, 0x80000000u, Start(pEvent), End(pEvent)); }
    std::vector<CQKVCalendarEvent*> Query(int nFirst, int nLast)
    {
        m_mapResult.RemoveAll();
        Walk(2, NULL, m_pRoot, 30, 0, 0x80000000u, (UINT)nFirst, (UINT)nLast);
        std::vector<CQKVCalendarEvent*> v;
        POSITION pos = m_mapResult.GetStartPosition();
        while (pos)
        {
            DWORD dwID;
            CQKVCalendarEvent* pEvent;
            m_mapResult.GetNextAssoc(pos, dwID, pEvent);
            v.push_back(pEvent);
        }
        return v;
    }

private:
    struct CNode
    {
        CNode* pLeft = NULL;
        CNode* pRight = NULL;
        CMap<void*, void*, int, int>* pEvents = NULL;
    };
    static UINT Start(CQKVCalendarEvent* p) { return (UINT)QKVCalendarGetDayNumber(p->GetStartTime()); }
    static UINT End(CQKVCalendarEvent* p) { return (UINT)QKVCalendarGetDayNumber(p->GetEndTime()); }
    static void Delete(CNode* p)
    {
        if (!p)
            return;
        Delete(p->pLeft);
        Delete(p->pRight);
        delete p->pEvents;
        delete p;
    }
    void Walk(int nMode, CQKVCalendarEvent* pEvent, CNode* pNode, int nLevel, UINT uLo, UINT uHi, UINT s, UINT e)
    {
        if (nMode != 2 && (s > e || s >= 0x80000000u))
            return;
        UINT uMid = nLevel >= 0 ? uLo + (1u << nLevel) : uLo;
        if (nMode != 2 && s <= uLo && e >= uHi - 1)
        {
            if (nMode == 0)
            {
                if (!pNode->pEvents)
                    pNode->pEvents = new CMap<void*, void*, int, int>(10);
                pNode->pEvents->SetAt(pEvent, 1);
            }
            else if (pNode->pEvents)
            {
                pNode->pEvents->RemoveKey(pEvent);
            }
            return;
        }
        if (nMode == 2 && e >= uLo && s < uHi && pNode->pEvents)
        {
            POSITION pos = pNode->pEvents->GetStartPosition();
            while (pos)
            {
                void* pKey;
                int nValue;
                pNode->pEvents->GetNextAssoc(pos, pKey, nValue);
                m_mapResult.SetAt(((CQKVCalendarEvent*)pKey)->GetEventID(), (CQKVCalendarEvent*)pKey);
            }
        }
        if (nLevel < 0)
            return;
        if (s <= uMid)
        {
            if (!pNode->pLeft && nMode == 0)
                pNode->pLeft = new CNode();
            if (pNode->pLeft)
                Walk(nMode, pEvent, pNode->pLeft, nLevel - 1, uLo, uMid, s, e);
        }
        if (e >= uMid)
        {
            if (!pNode->pRight && nMode == 0)
                pNode->pRight = new CNode();
            if (pNode->pRight)
                Walk(nMode, pEvent, pNode->pRight, nLevel - 1, uMid, uHi, s, e);
        }
    }

    CNode* m_pRoot = new CNode();
    CMap<DWORD, DWORD, CQKVCalendarEvent*, CQKVCalendarEvent*> m_mapResult;
};
} // namespace

// Series are kept apart from the other events and placed by reckoning: every answer must still list
// the same events in the same order as the index that held them all in its nodes.
TEST(MemoryProviderDayIndex, AnswersInTheOrderOfTheIndexThatHeldEverySeriesInItsNodes)
{
    std::mt19937 rng(20251214u);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrDP(new CQKVCalendarData());
    const int nBase = 45600;   // 2024-11

    std::vector<CQKVCalendarEventPtr> events;
    for (int i = 0; i < 700; i++)
    {
        // Ids in runs and far apart, so that many share a bucket of the answer's map.
        DWORD dwID = i % 3 ? (DWORD)(1000 + i) : (DWORD)(0xFFFFFFFFu - (DWORD)i * 67 * 16);
        CQKVCalendarEventPtr ptr = ptrDP->CreateNewEvent(dwID);
        int nKind = rnd(0, 9);
        if (nKind < 3)
        {
            // A series: from its first day to a day far ahead, or for ever.
            ASSERT_TRUE(ptr->MakeEventAsRecurrence());
            CQKVCalendarRecurrencePattern* pPattern = ptr->GetRecurrencePattern();
            QKV_CALENDAR_PATTERN_OPTIONS daily = {qkvCalendarRecurrenceDaily, 0, 1, 0};
            pPattern->SetRecurrenceOptions(daily);
            pPattern->SetPatternStartDate(COleDateTime((DATE)(nBase + rnd(-3000, 400))));
            if (rnd(0, 2))
                pPattern->SetPatternEndDate(COleDateTime((DATE)(nBase + rnd(-200, 5000))));
            else
                pPattern->SetNoEndDate();
            ASSERT_TRUE(ptr->UpdateStartEndFromPattern());
            ASSERT_EQ(qkvCalendarRecurrenceMaster, ptr->GetRecurrenceState());
        }
        else
        {
            int nStart = nBase + rnd(-100, 400);
            int nDays = nKind < 8 ? rnd(0, 3) : rnd(0, 2000);
            ptr->SetStartTime(COleDateTime((DATE)nStart + rnd(0, 23) / 24.0));
            ptr->SetEndTime(COleDateTime((DATE)(nStart + nDays) + rnd(0, 24) / 24.0));
        }
        events.push_back(ptr);
    }

    CQKVCalendarMemoryDataProvider::CDayIntervalTree index;
    CReferenceDayIndex reference;
    auto compare = [&](int nFirst, int nLast) {
        CQKVCalendarEventsPtr ptrList(new CQKVCalendarEvents());
        index.Query(nFirst, nLast, ptrList);
        std::vector<CQKVCalendarEvent*> actual;
        for (int i = 0; i < ptrList->GetCount(); i++)
            actual.push_back(ptrList->GetAt(i));
        std::vector<CQKVCalendarEvent*> expected = reference.Query(nFirst, nLast);
        ASSERT_EQ(expected.size(), actual.size()) << nFirst << ".." << nLast;
        EXPECT_TRUE(expected == actual) << nFirst << ".." << nLast;
    };

    for (const CQKVCalendarEventPtr& ptr : events)
    {
        index.Insert(ptr);
        reference.Insert(ptr);
    }
    // Some leave and some come back (later than the others, as a changed event does).
    for (size_t i = 0; i < events.size(); i += 7)
    {
        index.Remove(events[i]);
        reference.Remove(events[i]);
    }
    for (size_t i = 0; i < events.size(); i += 14)
    {
        index.Insert(events[i]);
        reference.Insert(events[i]);
    }

    int nNonEmpty = 0;
    for (int nDay = nBase - 120; nDay <= nBase + 420; nDay++)
    {
        compare(nDay, nDay);
        nNonEmpty += !reference.Query(nDay, nDay).empty();
    }
    EXPECT_GT(nNonEmpty, 500);
    // Periods, a period given backwards, and days before 1899-12-30.
    for (int i = 0; i < 60; i++)
    {
        int nFirst = nBase + rnd(-150, 420);
        compare(nFirst, nFirst + rnd(1, 90));
    }
    compare(nBase + 40, nBase + 10);
    compare(-5, 3);
    compare(-3, -3);
}

// A one-day query places a series at the highest node on the day's path that the series covers
// whole: checked against trying every level, for spans that start or end on the tree's edges and on
// either side of the boundaries of large nodes.
TEST(MemoryProviderDayIndex, OneDayPlacesASeriesAtTheHighestNodeItCoversWhole)
{
    const UINT uTop = 0x80000000u;
    const struct
    {
        UINT uStart, uEnd;
    } spans[] = {{0, 0}, {0, 5}, {0, uTop - 1}, {0, 0xFFFFFFFFu}, {1, 1}, {1, 2}, {3, 4}, {7, 8}, {8, 15},
                 {1023, 1024}, {1024, 2047}, {1025, 4096}, {45600, 45600}, {45599, 2958465},
                 {65535, 65536}, {65536, uTop - 1}, {uTop - 2, uTop - 1}, {uTop - 1, 0xFFFFFFFFu},
                 {12345, 0x9000000u}, {0x40000000u, 0x7FFFFFFEu}};
    for (const auto& span : spans)
    {
        CQKVCalendarMemoryDataProvider::CDayIntervalTree::CSeries series = {NULL, span.uStart, span.uEnd, 0, 0};
        std::vector<UINT> days = {span.uStart, span.uEnd};
        for (UINT uStep = 1; uStep && uStep < uTop; uStep <<= 1)
            for (UINT uDay : {span.uStart + uStep, span.uEnd - uStep, (span.uStart & ~(uStep - 1)) + uStep - 1,
                              span.uStart / 2 + span.uEnd / 2})
                days.push_back(uDay);
        for (UINT uDay : days)
        {
            CQKVCalendarMemoryDataProvider::CDayIntervalTree::CFound found;
            BOOL bFound = CQKVCalendarMemoryDataProvider::CDayIntervalTree::FindSeries(series, uDay, uDay, found);
            bool bOnDay = uDay < uTop && uDay >= span.uStart && uDay <= span.uEnd;
            ASSERT_EQ(bOnDay, !!bFound) << span.uStart << ".." << span.uEnd << " day " << uDay;
            if (!bOnDay)
                continue;
            int nLevel = 30;
            unsigned long long uLo = 0;
            for (; nLevel >= -1; nLevel--)
            {
                unsigned long long uSize = 1ull << (nLevel + 1);
                uLo = uDay & ~(uSize - 1);
                if (uLo >= span.uStart && uLo + uSize - 1 <= span.uEnd)
                    break;
            }
            EXPECT_EQ(nLevel, found.nNodeLevel) << span.uStart << ".." << span.uEnd << " day " << uDay;
            EXPECT_EQ((UINT)uLo, found.uNodeLo) << span.uStart << ".." << span.uEnd << " day " << uDay;
        }
    }
}

namespace
{
// The provider with the answer of a day made the long way: every indexed event of the day, each
// series expanded whether or not it has anything on it.
class CWholeIndexProvider : public CQKVCalendarMemoryDataProvider
{
public:
    std::vector<std::string> Expected(COleDateTime dtDay)
    {
        CQKVCalendarEventsPtr ptrList(new CQKVCalendarEvents());
        int nDay = QKVCalendarGetDayNumber(dtDay);
        m_tree.Query(nDay, nDay, ptrList);
        ExpandRecurrenceOccurrences(dtDay, dtDay, ptrList);
        FilterDayEvents(dtDay, ptrList);
        return Describe(ptrList);
    }
    // Occurrences get new ids on every request: they are told by their series and times.
    static std::vector<std::string> Describe(CQKVCalendarEvents* pList)
    {
        std::vector<std::string> v;
        for (int i = 0; pList && i < pList->GetCount(); i++)
        {
            CQKVCalendarEvent* p = pList->GetAt(i);
            char sz[160];
            snprintf(sz, sizeof(sz), "%d %u %u %.6f %.6f %ls", p->GetRecurrenceState(),
                     p->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence ? 0u : p->GetEventID(),
                     p->GetRecurrencePatternID(), (DATE)p->GetStartTime(), (DATE)p->GetEndTime(),
                     (LPCWSTR)p->GetSubject());
            v.push_back(sz);
        }
        return v;
    }
};
} // namespace

// A day skips looking for a series' exceptions only where none lies near: an occurrence that is
// replaced or deleted stays away from every day it would have lasted into, however long it lasts.
TEST(MemoryProviderDayIndex, ReplacedOccurrencesStayAwayFromEveryDayTheyWouldHaveLastedInto)
{
    const struct
    {
        int nStartHour;
        int nMinutes;
        bool bDelete;   // else moved forty days on
    } cases[] = {
        {10, 3 * 1440, false}, {10, 3 * 1440, true}, {20, 2 * 1440 + 600, false},
        {23, 60, true},        {0, 1440, false},     {9, 30, false},
    };
    CQKVSmartPtrInternalT<CWholeIndexProvider> ptrDP(new CWholeIndexProvider());
    ASSERT_TRUE(ptrDP->Open());
    const int nFirst = 45658;   // 2025-01-01
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nStartHour << ":00 for " << c.nMinutes << " minutes"
                                        << (c.bDelete ? ", deleted" : ", moved"));
        CQKVCalendarEventPtr ptrMaster = ptrDP->CreateNewEvent();
        ptrMaster->SetSubject(L"every fifth day");
        ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        pPattern->SetStartTime(COleDateTime(1899, 12, 30, c.nStartHour, 0, 0));
        pPattern->SetDurationMinutes(c.nMinutes);
        pPattern->SetRecurrenceOptions({qkvCalendarRecurrenceDaily, 0, 5, 0});
        pPattern->SetPatternStartDate(COleDateTime((DATE)nFirst));
        pPattern->SetNoEndDate();
        ptrMaster->UpdateStartEndFromPattern();
        ASSERT_TRUE(ptrDP->AddEvent(ptrMaster));
        auto checkDays = [&](int nFrom, int nTo) {
            for (int nDay = nFrom; nDay <= nTo; nDay++)
            {
                COleDateTime dtDay((DATE)nDay);
                ASSERT_EQ(ptrDP->Expected(dtDay), CWholeIndexProvider::Describe(ptrDP->RetrieveDayEvents(dtDay)))
                    << "day " << nDay;
            }
        };
        checkDays(nFirst, nFirst + 60);

        // The third occurrence, begun on the eleventh.
        CQKVCalendarEventsPtr ptrDay = ptrDP->RetrieveDayEvents(COleDateTime((DATE)(nFirst + 10)));
        CQKVCalendarEventPtr ptrOcc;
        for (int i = 0; i < ptrDay->GetCount(); i++)
            if (QKVCalendarGetDayNumber(ptrDay->GetAt(i)->GetStartTime()) == nFirst + 10)
                ptrOcc = CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
        ASSERT_TRUE(ptrOcc);
        if (c.bDelete)
        {
            ASSERT_TRUE(ptrDP->DeleteEvent(ptrOcc));
        }
        else
        {
            ASSERT_TRUE(ptrOcc->MakeAsRException());
            COleDateTime dtNew = ptrOcc->GetStartTime() + COleDateTimeSpan(40.0);
            ptrOcc->SetEndTime(dtNew + COleDateTimeSpan(0, 1, 0, 0));
            ptrOcc->SetStartTime(dtNew);
            ASSERT_TRUE(ptrDP->ChangeEvent(ptrOcc));
        }
        checkDays(nFirst, nFirst + 60);
        // The replaced occurrence shows on none of its days any more.
        for (int nDay = nFirst + 10; nDay <= nFirst + 14; nDay++)
        {
            CQKVCalendarEventsPtr ptrList = ptrDP->RetrieveDayEvents(COleDateTime((DATE)nDay));
            for (int i = 0; i < ptrList->GetCount(); i++)
                EXPECT_NE(nFirst + 10, QKVCalendarGetDayNumber(ptrList->GetAt(i)->GetStartTime())) << "day " << nDay;
        }
        ptrDP->RemoveAllEvents();
    }
}

// A day request expands only the series that its blocks of days name for the day. Whatever the
// series, their exceptions and their changes, its answer is the long way's, event for event.
TEST(MemoryProviderDayIndex, DayAnswersEqualExpandingEverySeriesThroughChanges)
{
    std::mt19937 rng(7u);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    CQKVSmartPtrInternalT<CWholeIndexProvider> ptrDP(new CWholeIndexProvider());
    ASSERT_TRUE(ptrDP->Open());
    const int nBase = 45658;   // 2025-01-01

    auto addSeries = [&](int nIndex) {
        CQKVCalendarEventPtr ptr = ptrDP->CreateNewEvent();
        CString strSubject;
        strSubject.Format(L"series %d", nIndex);
        ptr->SetSubject(strSubject);
        EXPECT_TRUE(ptr->MakeEventAsRecurrence());
        CQKVCalendarRecurrencePattern* pPattern = ptr->GetRecurrencePattern();
        // Some occurrences run past midnight, a few over several days, some end at midnight.
        int nStartMinute = rnd(0, 3) == 0 ? 22 * 60 : rnd(6, 18) * 60;
        pPattern->SetStartTime(COleDateTime(1899, 12, 30, nStartMinute / 60, 0, 0));
        pPattern->SetDurationMinutes(rnd(0, 4) == 0 ? rnd(1, 3) * 1440 : (rnd(0, 5) == 0 ? 120 : rnd(1, 8) * 15));
        QKV_CALENDAR_PATTERN_OPTIONS opt = {};
        opt.m_nRecurrenceType = rnd(1, 6);
        switch (opt.m_nRecurrenceType)
        {
        case 1: opt.m_nData1 = rnd(0, 3) == 0; opt.m_nData2 = rnd(1, 9); break;
        case 2: opt.m_nData1 = rnd(1, 3); opt.m_nData2 = rnd(1, 127); break;
        case 3: opt.m_nData1 = rnd(1, 3); opt.m_nData2 = rnd(1, 31); break;
        case 4: opt.m_nData1 = rnd(1, 2); opt.m_nData2 = rnd(1, 5); opt.m_nData3 = rnd(1, 127); break;
        case 5: opt.m_nData1 = rnd(1, 12); opt.m_nData2 = rnd(1, 31); break;
        case 6: opt.m_nData1 = rnd(1, 5); opt.m_nData2 = rnd(1, 127); opt.m_nData3 = rnd(1, 12); break;
        }
        pPattern->SetRecurrenceOptions(opt);
        pPattern->SetPatternStartDate(COleDateTime((DATE)(nBase + rnd(-400, 200))));
        int nEnd = rnd(0, 2);
        if (nEnd == 0)
            pPattern->SetEndAfterOccurrences(rnd(3, 80));
        else if (nEnd == 1)
            pPattern->SetPatternEndDate(COleDateTime((DATE)(nBase + rnd(-100, 500))));
        else
            pPattern->SetNoEndDate();
        ptr->UpdateStartEndFromPattern();
        EXPECT_TRUE(ptrDP->AddEvent(ptr));
        return ptr->GetEventID();
    };
    std::vector<DWORD> series;
    for (int i = 0; i < 60; i++)
        series.push_back(addSeries(i));
    for (int i = 0; i < 150; i++)
    {
        CQKVCalendarEventPtr ptr = ptrDP->CreateNewEvent();
        int nDay = nBase + rnd(-30, 300);
        ptr->SetStartTime(COleDateTime((DATE)nDay) + COleDateTimeSpan(0, rnd(0, 23), 0, 0));
        ptr->SetEndTime(ptr->GetStartTime() + COleDateTimeSpan(0, rnd(0, 50), 0, 0));
        ptr->SetSubject(L"single");
        ASSERT_TRUE(ptrDP->AddEvent(ptr));
    }

    int nChecked = 0, nSeriesSeen = 0;
    auto checkDays = [&](int nFrom, int nTo) {
        for (int nDay = nFrom; nDay <= nTo; nDay++)
        {
            COleDateTime dtDay((DATE)nDay);
            std::vector<std::string> expected = ptrDP->Expected(dtDay);
            CQKVCalendarEventsPtr ptrDay = ptrDP->RetrieveDayEvents(dtDay);
            ASSERT_EQ(expected, CWholeIndexProvider::Describe(ptrDay)) << "day " << nDay;
            nChecked++;
            for (const std::string& str : expected)
                nSeriesSeen += str[0] != '0';
        }
    };
    // A block of days is worked out with the next one unless that one is known: walked backwards
    // first, each block comes alone (its next one known); then forwards, and after every change
    // below, in pairs.
    for (int nDay = nBase + 600; nDay >= nBase - 300; nDay -= 3)
        checkDays(nDay, nDay);
    checkDays(nBase - 40, nBase + 330);

    // Changes, each seen at once on days already asked for: occurrences changed, moved far away,
    // deleted, and a changed one deleted; a series changed as a whole, one removed, one added.
    for (int nRound = 0; nRound < 12; nRound++)
    {
        DWORD dwID = series[(size_t)rnd(0, (int)series.size() - 1)];
        CQKVCalendarEventPtr ptrMaster = ptrDP->GetEvent(dwID);
        ASSERT_FALSE(ptrMaster.IsNull());
        int nAction = nRound % 6;
        if (nAction <= 2)
        {
            // One of its occurrences in the checked days.
            CQKVCalendarEventPtr ptrOcc;
            for (int nDay = nBase + rnd(0, 60); nDay < nBase + 330 && !ptrOcc; nDay++)
            {
                CQKVCalendarEventsPtr ptrDay = ptrDP->RetrieveDayEvents(COleDateTime((DATE)nDay));
                for (int i = 0; i < ptrDay->GetCount() && !ptrOcc; i++)
                    if (ptrDay->GetAt(i)->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence &&
                        ptrDay->GetAt(i)->GetRecurrencePatternID() == ptrMaster->GetRecurrencePatternID())
                        ptrOcc = CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
            }
            if (!ptrOcc)
                continue;
            if (nAction == 0)
            {
                ASSERT_TRUE(ptrDP->DeleteEvent(ptrOcc));
            }
            else
            {
                ASSERT_TRUE(ptrOcc->MakeAsRException());
                COleDateTime dtNew = ptrOcc->GetStartTime() + COleDateTimeSpan((double)rnd(-200, 200));
                ptrOcc->SetEndTime(dtNew + COleDateTimeSpan(0, 1, 0, 0));
                ptrOcc->SetStartTime(dtNew);
                ptrOcc->SetSubject(L"moved");
                ASSERT_TRUE(ptrDP->ChangeEvent(ptrOcc));
                if (nAction == 2)
                {
                    ASSERT_TRUE(ptrDP->DeleteEvent(ptrOcc));
                }
            }
        }
        else if (nAction == 3)
        {
            QKV_CALENDAR_PATTERN_OPTIONS opt = {qkvCalendarRecurrenceWeekly, 1, 1 << rnd(0, 6), 0};
            ptrMaster->GetRecurrencePattern()->SetRecurrenceOptions(opt);
            ptrMaster->GetRecurrencePattern()->SetPatternStartDate(COleDateTime((DATE)(nBase + rnd(-30, 100))));
            ptrMaster->UpdateStartEndFromPattern();
            ASSERT_TRUE(ptrDP->ChangeEvent(ptrMaster));
        }
        else if (nAction == 4)
        {
            ASSERT_TRUE(ptrDP->DeleteEvent(ptrMaster));
        }
        else
        {
            series.push_back(addSeries(100 + nRound));
        }
        checkDays(nBase - 40, nBase + 330);
    }
    EXPECT_GT(nSeriesSeen, nChecked);

    ptrDP->RemoveAllEvents();
    for (int nDay = nBase; nDay < nBase + 40; nDay++)
        EXPECT_EQ(0, ptrDP->RetrieveDayEvents(COleDateTime((DATE)nDay))->GetCount());
}

namespace
{
// An event of a class of its own, whose copies adding makes through the setters.
class CDerivedEvent : public CQKVCalendarEvent
{
public:
    using CQKVCalendarEvent::CQKVCalendarEvent;
};

// A day's answer: each event's id (occurrences: 0), state, times, subject and pattern, sorted.
std::multiset<std::wstring> DescribeDay(CQKVCalendarData* pProvider, COleDateTime dtDay)
{
    std::multiset<std::wstring> set;
    CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(dtDay);
    for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = ptrDay->GetAt(i);
        CString str;
        str.Format(L"%u %d %.6f %.6f %s %u %d", pEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence ? 0 : pEvent->GetEventID(),
                   pEvent->GetRecurrenceState(), (DATE)pEvent->GetStartTime(), (DATE)pEvent->GetEndTime(),
                   (LPCWSTR)pEvent->GetSubject(), pEvent->GetRecurrencePatternID(), pEvent->IsRExceptionDeleted());
        set.insert((LPCWSTR)str);
    }
    return set;
}
} // namespace

// The day cache of a slower store takes an event that store has just read as it is, where adding it
// would store a copy equal to it; it refuses every other event (its reader adds those), storing
// nothing. What it took answers as what adding stores does, and its maps grow with what it takes.
TEST_F(MemoryProvider, ACacheTakesReadEventsWhereACopyWouldEqualThem)
{
    // The store the events are read from, and a twin cache filled by adding copies.
    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> ptrStore(new CQKVCalendarMemoryDataProvider());
    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> ptrAdded(new CQKVCalendarMemoryDataProvider());
    ASSERT_TRUE(ptrStore->Open() && ptrAdded->Open());
    auto read = [&](DWORD dwID, int nDay) {
        CQKVCalendarEventPtr ptrEvent = ptrStore->CreateNewEvent(dwID);
        ptrEvent->SetStartTime(DT(2024, 3, nDay, 9));
        ptrEvent->SetEndTime(DT(2024, 3, nDay, 10));
        ptrEvent->SetSubject(L"read");
        return ptrEvent;
    };
    auto series = [&](DWORD dwID, DWORD dwPatternID) {
        CQKVCalendarEventPtr ptrMaster = read(dwID, 4);
        EXPECT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 14, 30, 10));
        ptrMaster->SetRecurrencePatternID(dwPatternID);
        return ptrMaster;
    };

    CQKVCalendarEventPtr ptrOneProperty = read(102, 5);
    ptrOneProperty->GetCustomProperties()->SetProperty(L"colour", COleVariant(L"teal"));
    CQKVCalendarEventPtr ptrSeries = series(103, 7);
    CQKVCalendarRecurrencePattern* pPattern = ptrSeries->GetRecurrencePattern();
    CQKVCalendarEventPtr ptrException = ptrSeries->CloneForOccurrence(DT(2024, 3, 6, 14), DT(2024, 3, 6, 14, 30), 104);
    ptrException->MakeAsRException(7);
    ptrException->SetRExceptionStartTimeOrig(DT(2024, 3, 6, 14));
    ptrException->SetRExceptionEndTimeOrig(DT(2024, 3, 6, 14, 30));
    ptrException->SetRExceptionDeleted(TRUE);
    ASSERT_TRUE(pPattern->SetException(ptrException));
    CQKVCalendarEventPtr ptrTwoProperties = read(105, 5);
    ptrTwoProperties->GetCustomProperties()->SetProperty(L"aa", COleVariant(L"1"));
    ptrTwoProperties->GetCustomProperties()->SetProperty(L"b@", COleVariant(L"2"));
    CQKVCalendarEventPtr ptrNoID = read(106, 5);
    ptrNoID->SetEventID(0);
    CQKVCalendarEventPtr ptrOccurrence = ptrSeries->CloneForOccurrence(DT(2024, 3, 8, 14), DT(2024, 3, 8, 14, 30), 107);
    CQKVCalendarEventPtr ptrDerived(new CDerivedEvent(ptrStore));
    ptrDerived->SetEventID(108);
    const struct
    {
        LPCWSTR pszWhat;
        CQKVCalendarEventPtr ptrEvent;
        BOOL bTaken;
    } cases[] = {
        {L"plain", read(101, 5), TRUE},
        {L"one custom property", ptrOneProperty, TRUE},
        {L"series with an exception", ptrSeries, TRUE},
        {L"two custom properties", ptrTwoProperties, FALSE},
        {L"no id", ptrNoID, FALSE},
        {L"an id held", read(101, 6), FALSE},
        {L"a pattern id held", series(109, 7), FALSE},
        {L"occurrence", ptrOccurrence, FALSE},
        {L"event of a derived class", ptrDerived, FALSE},
    };
    for (const auto& c : cases)
    {
        const int nStored = m_ptrProvider->GetStoredEventCount();
        EXPECT_EQ(c.bTaken, m_ptrProvider->TakeEventIntoCache(c.ptrEvent)) << (LPCSTR)CStringA(c.pszWhat);
        EXPECT_EQ(c.bTaken, c.ptrEvent->IsStoredObject()) << (LPCSTR)CStringA(c.pszWhat);
        EXPECT_EQ(nStored + (c.bTaken ? 1 : 0), m_ptrProvider->GetStoredEventCount()) << (LPCSTR)CStringA(c.pszWhat);
        if (!c.bTaken)
            continue;
        CQKVCalendarEventPtr ptrCopy = c.ptrEvent->CloneEvent();
        CQKVCalendarData::CCacheFillScope filling(ptrAdded);
        ASSERT_TRUE(ptrAdded->AddEvent(ptrCopy));
    }
    EXPECT_EQ(3, m_ptrProvider->GetStoredEventCount());
    EXPECT_EQ(1, m_ptrProvider->GetStoredPatternCount());
    for (int nDay = 3; nDay <= 15; nDay++)
        EXPECT_EQ(DescribeDay(ptrAdded, DT(2024, 3, nDay)), DescribeDay(m_ptrProvider, DT(2024, 3, nDay))) << nDay;
    CQKVCalendarRecurrencePatternPtr ptrTaken = m_ptrProvider->GetRecurrencePattern(7);
    ASSERT_TRUE(ptrTaken);
    EXPECT_EQ(103u, ptrTaken->GetMasterEventID());
    EXPECT_EQ(1, ptrTaken->GetExceptions()->GetCount());

    // Many more than the maps' first buckets hold, every one still found, and gone when deleted.
    for (DWORD dwID = 1000; dwID < 31000; dwID++)
        ASSERT_TRUE(m_ptrProvider->TakeEventIntoCache(read(dwID, 1 + dwID % 28)));
    for (DWORD dwID = 1000; dwID < 31000; dwID++)
        ASSERT_TRUE(m_ptrProvider->HasStoredEvent(dwID)) << dwID;
    CQKVCalendarEventPtr ptrGone = read(20000, 1);
    ASSERT_TRUE(m_ptrProvider->DeleteEvent(ptrGone));
    EXPECT_FALSE(m_ptrProvider->HasStoredEvent(20000));
    EXPECT_EQ(30002, m_ptrProvider->GetStoredEventCount());
}

// A day's list loses the events that started on an earlier day and end at its midnight (within half
// a second), and nothing else: the rest keep their order and the list lets go of the ones it drops.
TEST(MemoryProviderDayFilter, DropsTheEventsEndingAtTheDaysMidnightKeepingTheRestInOrder)
{
    class CFilterProvider : public CQKVCalendarMemoryDataProvider
    {
    public:
        using CQKVCalendarMemoryDataProvider::FilterDayEvents;
    };
    CQKVSmartPtrInternalT<CFilterProvider> ptrProvider(new CFilterProvider());
    const COleDateTime dtDay = DT(2024, 7, 2);
    const struct
    {
        const TCHAR* pszSubject;
        COleDateTime dtStart, dtEnd;
        bool bMaster;
        bool bKept;
    } cases[] = {
        {_T("ends at midnight"), DT(2024, 7, 1, 9), dtDay, false, false},
        {_T("on the day"), DT(2024, 7, 2, 9), DT(2024, 7, 2, 10), false, true},
        {_T("a third of a second early"), DT(2024, 6, 30), COleDateTime((DATE)dtDay - 0.33 / 86400), false, false},
        {_T("a series ending there"), DT(2024, 7, 1, 9), dtDay, true, true},
        {_T("over the day"), DT(2024, 7, 1, 9), DT(2024, 7, 3, 9), false, true},
        {_T("all day before"), DT(2024, 7, 1), dtDay, false, false},
        {_T("a second late"), DT(2024, 7, 1, 9), dtDay + COleDateTimeSpan(0, 0, 0, 1), false, true},
        {_T("starts at midnight"), dtDay, DT(2024, 7, 2, 1), false, true},
    };
    CQKVCalendarEventsPtr ptrList(new CQKVCalendarEvents());
    std::vector<CQKVCalendarEventPtr> arEvents;
    std::vector<CString> arExpected;
    for (const auto& c : cases)
    {
        CQKVCalendarEventPtr ptrEvent = ptrProvider->CreateNewEvent();
        ptrEvent->SetSubject(c.pszSubject);
        ptrEvent->SetStartTime(c.dtStart);
        ptrEvent->SetEndTime(c.dtEnd);
        if (c.bMaster)
            ptrEvent->MakeEventAsRecurrence();
        ptrList->Add(ptrEvent, TRUE);
        arEvents.push_back(ptrEvent);
        if (c.bKept)
            arExpected.push_back(c.pszSubject);
    }
    ptrList->Add(NULL);
    ptrProvider->FilterDayEvents(dtDay, ptrList);

    std::vector<CString> arKept;
    for (int i = 0; i < ptrList->GetCount() - 1; i++)
        arKept.push_back(ptrList->GetAt(i)->GetSubject());
    EXPECT_EQ(arExpected, arKept);
    EXPECT_EQ(NULL, ptrList->GetAt(ptrList->GetCount() - 1)) << "an empty place is left as it is";
    for (size_t i = 0; i < arEvents.size(); i++)
        EXPECT_EQ(cases[i].bKept ? 2 : 1, (int)arEvents[i]->m_dwRef) << (LPCWSTR)arEvents[i]->GetSubject();
}

namespace
{
// The maps by id as a store of this class sees them.
class CMapsProvider : public CQKVCalendarMemoryDataProvider
{
public:
    UINT GetEventBuckets() const { return m_EventsMap.GetHashTableSize(); }
    UINT GetPatternBuckets() const { return m_PatternsMap.GetHashTableSize(); }
    int GetPatternCount() const { return m_PatternsMap.GetCount(); }
};
} // namespace

// A look-up by id walks one bucket of a map: however the events come into the store, added or read
// from a file, the maps get more buckets as they fill, so that a bucket holds a few ids, not thousands
// (every event added or read looks its id up three times).
TEST(MemoryProviderMaps, GrowWithTheEventsAddedOrReadFromAFile)
{
    TCHAR szTemp[MAX_PATH];
    GetTempPath(MAX_PATH, szTemp);
    CString strFile;
    strFile.Format(_T("%smemprov_maps_%lu.qkv_cal"), szTemp, GetCurrentProcessId());
    const CString strConnection = _T("Provider=Memory;Data Source='") + strFile + _T("';");
    const int nSingles = 20000, nSeries = 5000;

    CQKVSmartPtrInternalT<CMapsProvider> ptrAdded(new CMapsProvider());
    ptrAdded->SetConnectionString(strConnection);
    ASSERT_TRUE(ptrAdded->Create());
    for (int i = 0; i < nSingles; i++)
    {
        CQKVCalendarEventPtr ptrEvent = ptrAdded->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 1, 1 + i % 28, 9));
        ptrEvent->SetEndTime(DT(2024, 1, 1 + i % 28, 10));
        ASSERT_TRUE(ptrAdded->AddEvent(ptrEvent));
    }
    for (int i = 0; i < nSeries; i++)
    {
        CQKVCalendarEventPtr ptrMaster = ptrAdded->CreateNewEvent();
        ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 2, 1 + i % 28), 11, 30, 2));
        ASSERT_TRUE(ptrAdded->AddEvent(ptrMaster));
    }
    ASSERT_TRUE(ptrAdded->Save());

    CQKVSmartPtrInternalT<CMapsProvider> ptrRead(new CMapsProvider());
    ptrRead->SetConnectionString(strConnection);
    const BOOL bOpened = ptrRead->Open();
    DeleteFile(strFile);
    ASSERT_TRUE(bOpened) << (LPCTSTR)ptrRead->GetLastErrorText();

    const struct
    {
        const char* pszHow;
        CMapsProvider* pStore;
    } cases[] = {{"added", ptrAdded}, {"read", ptrRead}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(nSingles + nSeries, c.pStore->GetStoredEventCount()) << c.pszHow;
        ASSERT_EQ(nSeries, c.pStore->GetPatternCount()) << c.pszHow;
        EXPECT_LE((UINT)(nSingles + nSeries), 4 * c.pStore->GetEventBuckets()) << c.pszHow;
        EXPECT_LE((UINT)nSeries, 4 * c.pStore->GetPatternBuckets()) << c.pszHow;
    }
}
