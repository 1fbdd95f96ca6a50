// The day cache of the slower providers: one store query per day, recurring events expanded from
// the cached masters, the two ways of keeping the cache in step with changes, and the day rounding.
#include "calendar/providers/QKVCalendarData.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar_series.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, m, d, h, mi, s);
}

// A slow store as the database provider is one: it answers a day with the stored normal events and
// masters touching it, unexpanded, and counts how often it was asked for each day.
class CCountingStore : public CQKVCalendarMemoryDataProvider
{
public:
    CQKVCalendarEventsPtr DoRetrieveDayEvents(COleDateTime dtDay) override
    {
        m_arAskedDays.push_back(QKVCalendarGetDayNumber(dtDay));
        if (m_bUnavailable)
            return CQKVCalendarEventsPtr();
        CQKVCalendarEventsPtr ptrAll = DoGetAllEvents();
        const double dDay = QKVCalendarGetDayNumber(dtDay);
        for (int i = ptrAll->GetCount() - 1; i >= 0; i--)
        {
            CQKVCalendarEvent* pEvent = ptrAll->GetAt(i);
            if (QKVCalendarGetDayNumber(pEvent->GetStartTime()) > dDay ||
                QKVCalendarGetDayNumber(pEvent->GetEndTime()) < dDay)
                ptrAll->RemoveAt(i);
        }
        return ptrAll;
    }
    int AskedFor(COleDateTime dtDay) const
    {
        int nDay = QKVCalendarGetDayNumber(dtDay), nCount = 0;
        for (int n : m_arAskedDays)
            nCount += n == nDay;
        return nCount;
    }
    CQKVCalendarMemoryDataProvider* CacheDP() const { return m_cache.m_pCacheDP; }
    BOOL IsDayCached(COleDateTime dtDay) { return m_cache.IsDayInCache(dtDay); }
    void SetDayCached(COleDateTime dtDay, BOOL bSet) { m_cache.SetDayInCache(dtDay, bSet); }

    std::vector<int> m_arAskedDays;
    BOOL m_bUnavailable = FALSE;   // the store gives no answer, as a lost connection would
};

class DayCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ptrStore = new CCountingStore();
        ASSERT_TRUE(m_ptrStore->Open());
        m_dwNormal = AddNormal(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10));

        CQKVCalendarEventPtr ptrMaster = m_ptrStore->CreateNewEvent();
        ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 14, 30, 10));
        ASSERT_TRUE(m_ptrStore->AddEvent(ptrMaster));
        m_dwMaster = ptrMaster->GetEventID();
    }

    DWORD AddNormal(COleDateTime dtStart, COleDateTime dtEnd)
    {
        CQKVCalendarEventPtr ptrEvent = m_ptrStore->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        EXPECT_TRUE(m_ptrStore->AddEvent(ptrEvent));
        return ptrEvent->GetEventID();
    }

    // Counts the normal events and the occurrences of the day's list; a master must never be in it.
    void CountDay(COleDateTime dtDay, int& rnNormal, int& rnOccurrences)
    {
        rnNormal = rnOccurrences = 0;
        CQKVCalendarEventsPtr ptrDay = m_ptrStore->RetrieveDayEvents(dtDay);
        ASSERT_FALSE(ptrDay.IsNull());
        for (int i = 0; i < ptrDay->GetCount(); i++)
        {
            int nState = ptrDay->GetAt(i)->GetRecurrenceState();
            EXPECT_NE(qkvCalendarRecurrenceMaster, nState);
            if (nState == qkvCalendarRecurrenceOccurrence)
                rnOccurrences++;
            else if (nState == qkvCalendarRecurrenceNotRecurring)
                rnNormal++;
        }
    }

    CQKVSmartPtrInternalT<CCountingStore> m_ptrStore;
    DWORD m_dwNormal = 0;
    DWORD m_dwMaster = 0;
};
} // namespace

TEST_F(DayCache, EachDayIsAskedOnceAndOccurrencesComeFromTheCachedMaster)
{
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    ASSERT_EQ(qkvCalendarDPCacheModeOnRepeat, m_ptrStore->GetCacheMode());
    ASSERT_TRUE(m_ptrStore->CacheDP() != NULL);

    for (int nRound = 0; nRound < 3; nRound++)
    {
        int nNormal, nOccurrences;
        CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
        EXPECT_EQ(1, nNormal) << "round " << nRound;
        EXPECT_EQ(1, nOccurrences) << "round " << nRound;
        CountDay(DT(2024, 3, 6, 12), nNormal, nOccurrences);
        EXPECT_EQ(0, nNormal);
        EXPECT_EQ(1, nOccurrences);
    }
    EXPECT_EQ(1, m_ptrStore->AskedFor(DT(2024, 3, 5)));
    EXPECT_EQ(1, m_ptrStore->AskedFor(DT(2024, 3, 6)));
    EXPECT_EQ(2u, m_ptrStore->m_arAskedDays.size());
    // The cache holds the day's stored events, the master with its pattern.
    EXPECT_EQ(2, m_ptrStore->CacheDP()->GetStoredEventCount());
    EXPECT_EQ(1, m_ptrStore->CacheDP()->GetStoredPatternCount());

    // A day the store cannot answer is not marked as read: it is asked again next time.
    m_ptrStore->m_bUnavailable = TRUE;
    EXPECT_TRUE(m_ptrStore->RetrieveDayEvents(DT(2024, 3, 9)).IsNull());
    EXPECT_FALSE(m_ptrStore->IsDayCached(DT(2024, 3, 9)));
    m_ptrStore->m_bUnavailable = FALSE;
    int nNormal, nOccurrences;
    CountDay(DT(2024, 3, 9), nNormal, nOccurrences);
    EXPECT_EQ(1, nOccurrences);
    EXPECT_EQ(2, m_ptrStore->AskedFor(DT(2024, 3, 9)));

    // Closing switches the cache off.
    m_ptrStore->Close();
    EXPECT_TRUE(m_ptrStore->RetrieveDayEvents(DT(2024, 3, 5)).IsNull());
    EXPECT_EQ(qkvCalendarDPCacheModeOff, m_ptrStore->GetCacheMode());
    EXPECT_TRUE(m_ptrStore->CacheDP() == NULL);
}

TEST_F(DayCache, RepeatModeFollowsChangesOfTheEventsItHolds)
{
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    int nNormal, nOccurrences;
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    CQKVCalendarMemoryDataProvider* pCache = m_ptrStore->CacheDP();
    ASSERT_EQ(2, pCache->GetStoredEventCount());

    // A new event goes into the cache as well; the day stays cached.
    DWORD dwNew = AddNormal(DT(2024, 3, 5, 16), DT(2024, 3, 5, 17));
    EXPECT_FALSE(pCache->GetEvent(dwNew).IsNull());
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    EXPECT_EQ(2, nNormal);
    EXPECT_EQ(1, m_ptrStore->AskedFor(DT(2024, 3, 5)));

    // A change of a held event is repeated there.
    CQKVCalendarEventPtr ptrEvent = m_ptrStore->GetEvent(m_dwNormal);
    ptrEvent->SetSubject(_T("changed"));
    ASSERT_TRUE(m_ptrStore->ChangeEvent(ptrEvent));
    EXPECT_STREQ(_T("changed"), pCache->GetEvent(m_dwNormal)->GetSubject());

    // Deleting a held event removes it from the cache.
    ASSERT_TRUE(m_ptrStore->DeleteEvent(ptrEvent));
    EXPECT_TRUE(pCache->GetEvent(m_dwNormal).IsNull());
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    EXPECT_EQ(1, nNormal);

    // Deleting one the cache never held (stored behind the cache's back) leaves the cache as it was.
    CQKVCalendarEventPtr ptrOther = m_ptrStore->CreateNewEvent();
    ptrOther->SetStartTime(DT(2024, 4, 1, 9));
    ptrOther->SetEndTime(DT(2024, 4, 1, 10));
    DWORD dwOther = ptrOther->GetEventID();
    ASSERT_TRUE(m_ptrStore->DoCreateEvent(ptrOther, dwOther));
    int nCached = pCache->GetStoredEventCount();
    ASSERT_TRUE(m_ptrStore->DeleteEvent(ptrOther));
    EXPECT_EQ(nCached, pCache->GetStoredEventCount());
    EXPECT_TRUE(m_ptrStore->GetEvent(dwOther).IsNull());
}

TEST_F(DayCache, RepeatModeCarriesOccurrenceChangesIntoTheCachedMaster)
{
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    CQKVCalendarEventsPtr ptrDay = m_ptrStore->RetrieveDayEvents(DT(2024, 3, 7));
    ASSERT_EQ(1, ptrDay->GetCount());
    CQKVCalendarEventPtr ptrOcc(ptrDay->GetAt(0), TRUE);
    ASSERT_TRUE(m_ptrStore->DeleteEvent(ptrOcc));

    // The cached day answers without the deleted occurrence and without asking the store again.
    EXPECT_EQ(0, m_ptrStore->RetrieveDayEvents(DT(2024, 3, 7))->GetCount());
    EXPECT_EQ(1, m_ptrStore->AskedFor(DT(2024, 3, 7)));
}

TEST_F(DayCache, ClearModeEmptiesTheCacheOnEveryChange)
{
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnClear);
    int nNormal, nOccurrences;
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    CountDay(DT(2024, 3, 8), nNormal, nOccurrences);
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    EXPECT_EQ(1, m_ptrStore->AskedFor(DT(2024, 3, 5)));

    // A change anywhere empties it: every day is read from the store again.
    AddNormal(DT(2025, 1, 1, 9), DT(2025, 1, 1, 10));
    EXPECT_EQ(0, m_ptrStore->CacheDP()->GetStoredEventCount());
    EXPECT_FALSE(m_ptrStore->IsDayCached(DT(2024, 3, 5)));
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    CountDay(DT(2024, 3, 8), nNormal, nOccurrences);
    EXPECT_EQ(2, m_ptrStore->AskedFor(DT(2024, 3, 5)));
    EXPECT_EQ(2, m_ptrStore->AskedFor(DT(2024, 3, 8)));
    EXPECT_EQ(1, nOccurrences);

    // So do a change and a deletion.
    CQKVCalendarEventPtr ptrEvent = m_ptrStore->GetEvent(m_dwNormal);
    ASSERT_FALSE(ptrEvent.IsNull());
    ASSERT_TRUE(m_ptrStore->IsDayCached(DT(2024, 3, 5)));
    ptrEvent->SetSubject(_T("changed"));
    ASSERT_TRUE(m_ptrStore->ChangeEvent(ptrEvent));
    EXPECT_FALSE(m_ptrStore->IsDayCached(DT(2024, 3, 5)));
    EXPECT_EQ(0, m_ptrStore->CacheDP()->GetStoredEventCount());

    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    ASSERT_TRUE(m_ptrStore->IsDayCached(DT(2024, 3, 5)));
    ASSERT_TRUE(m_ptrStore->DeleteEvent(ptrEvent));
    EXPECT_FALSE(m_ptrStore->IsDayCached(DT(2024, 3, 5)));
    EXPECT_EQ(0, m_ptrStore->CacheDP()->GetStoredEventCount());
}

TEST_F(DayCache, SwitchingOffAndOnStartsEmpty)
{
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    int nNormal, nOccurrences;
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOff);
    EXPECT_TRUE(m_ptrStore->CacheDP() == NULL);
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    EXPECT_EQ(2, m_ptrStore->AskedFor(DT(2024, 3, 5)));

    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    EXPECT_FALSE(m_ptrStore->IsDayCached(DT(2024, 3, 5)));
    EXPECT_EQ(0, m_ptrStore->CacheDP()->GetStoredEventCount());
    CountDay(DT(2024, 3, 5), nNormal, nOccurrences);
    EXPECT_EQ(3, m_ptrStore->AskedFor(DT(2024, 3, 5)));

    // A cache provider handed in is used in place of the present one.
    CQKVCalendarMemoryDataProvider* pMine = new CQKVCalendarMemoryDataProvider();
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat, pMine);
    EXPECT_EQ(pMine, m_ptrStore->CacheDP());
    EXPECT_TRUE(pMine->IsOpen());
}

TEST_F(DayCache, RequestJustBeforeMidnightRoundsToTheNextDay)
{
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    COleDateTime dtAlmost = DT(2024, 3, 4, 23, 59, 59) + COleDateTimeSpan(0.7 / 86400.0);
    m_ptrStore->RetrieveDayEvents(dtAlmost);
    EXPECT_EQ(1, m_ptrStore->AskedFor(DT(2024, 3, 5)));
    EXPECT_EQ(0, m_ptrStore->AskedFor(DT(2024, 3, 4)));
    EXPECT_TRUE(m_ptrStore->IsDayCached(DT(2024, 3, 5)));

    // 23:59:59.3 still belongs to its own day.
    m_ptrStore->RetrieveDayEvents(DT(2024, 3, 4, 23, 59, 59) + COleDateTimeSpan(0.3 / 86400.0));
    EXPECT_EQ(1, m_ptrStore->AskedFor(DT(2024, 3, 4)));
}

// The day map itself takes the date value truncated: a time just before midnight is its own day there.
TEST_F(DayCache, TheDayMapTakesTheDayAsTruncated)
{
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    const COleDateTime dtAlmost = DT(2024, 3, 4, 23, 59, 59) + COleDateTimeSpan(0.7 / 86400.0);
    m_ptrStore->SetDayCached(dtAlmost, TRUE);
    EXPECT_TRUE(m_ptrStore->IsDayCached(DT(2024, 3, 4)));
    EXPECT_FALSE(m_ptrStore->IsDayCached(DT(2024, 3, 5)));
    m_ptrStore->SetDayCached(DT(2024, 3, 5), TRUE);
    m_ptrStore->SetDayCached(dtAlmost, FALSE);
    EXPECT_FALSE(m_ptrStore->IsDayCached(DT(2024, 3, 4, 10)));
    EXPECT_TRUE(m_ptrStore->IsDayCached(DT(2024, 3, 5, 0, 0, 0) + COleDateTimeSpan(0.3 / 86400.0)));
}

TEST_F(DayCache, GetEventAnswersFromTheCacheAfterTheFirstRead)
{
    m_ptrStore->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    CQKVCalendarMemoryDataProvider* pCache = m_ptrStore->CacheDP();
    EXPECT_TRUE(pCache->GetEvent(m_dwNormal).IsNull());
    ASSERT_FALSE(m_ptrStore->GetEvent(m_dwNormal).IsNull());
    EXPECT_FALSE(pCache->GetEvent(m_dwNormal).IsNull());

    // Reading the pattern brings its master along.
    CQKVCalendarEventPtr ptrMaster = m_ptrStore->DoReadEvent(m_dwMaster);
    ASSERT_FALSE(m_ptrStore->GetRecurrencePattern(ptrMaster->GetRecurrencePatternID()).IsNull());
    EXPECT_FALSE(pCache->GetEvent(m_dwMaster).IsNull());
    EXPECT_FALSE(pCache->GetRecurrencePattern(ptrMaster->GetRecurrencePatternID()).IsNull());
}
