#include "calendar/views/QKVCalendarTimeLineViewDays.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// The events kept so far, to tell a repeat (IsEqualIDs) without comparing each new one with all of
// them: ninety days hold thousands. Plain events are told apart by their ids; an occurrence or an
// exception compares with the others of its series and the plain events that carry its pattern id.
class CSeenEvents
{
public:
    // FALSE for an event equal to one added before.
    BOOL Add(CQKVCalendarEvent* pEvent)
    {
        BOOL bPlain = pEvent->GetRecurrenceState() == qkvCalendarRecurrenceNotRecurring;
        UINT uPattern = pEvent->GetRecurrencePatternID();
        if (bPlain && m_setPlainIDs.count(pEvent->GetEventID()))
            return FALSE;
        auto itSeries = m_mapSeries.find(uPattern);
        if (itSeries != m_mapSeries.end())
        {
            for (CQKVCalendarEvent* pSeen : itSeries->second)
                if (pSeen->IsEqualIDs(pEvent))
                    return FALSE;
        }
        if (!bPlain)
        {
            auto itPlain = m_mapPlainByPattern.find(uPattern);
            if (itPlain != m_mapPlainByPattern.end())
            {
                for (CQKVCalendarEvent* pSeen : itPlain->second)
                    if (pSeen->IsEqualIDs(pEvent))
                        return FALSE;
            }
            m_mapSeries[uPattern].push_back(pEvent);
        }
        else
        {
            m_setPlainIDs.insert(pEvent->GetEventID());
            m_mapPlainByPattern[uPattern].push_back(pEvent);
        }
        return TRUE;
    }

private:
    std::unordered_set<UINT> m_setPlainIDs;
    std::unordered_map<UINT, std::vector<CQKVCalendarEvent*>> m_mapPlainByPattern;
    std::unordered_map<UINT, std::vector<CQKVCalendarEvent*>> m_mapSeries;
};

// The merged lists the days make: a step fills the list that goes again instead of taking new room.
class CMergedEvents : public CQKVCalendarEvents
{
public:
    // nCount elements; those past the old count come empty, those past nCount go without a release.
    void SetCount(int nCount) { m_arEvents.SetSize(nCount); }
};
} // namespace

CQKVCalendarTimeLineViewDays::CQKVCalendarTimeLineViewDays()
    : m_pProvider(NULL), m_nStamp(0), m_nFirstDay(0), m_nLastDay(-1), m_bIndexed(FALSE)
{
}

void CQKVCalendarTimeLineViewDays::Forget()
{
    m_pProvider = NULL;
    m_nStamp = 0;
    m_mapDays.clear();
    m_nFirstDay = 0;
    m_nLastDay = -1;
    m_ptrMerged = NULL;
    m_mapListed.clear();
    m_bIndexed = FALSE;
    m_ptrCarriedFrom = NULL;
    m_arCarried.clear();
}

const std::vector<int>* CQKVCalendarTimeLineViewDays::GetCarried(CQKVCalendarEvents* pFrom, CQKVCalendarEvents* pTo) const
{
    if (!pFrom || !pTo || m_ptrCarriedFrom.GetInterface(FALSE) != pFrom || m_ptrMerged.GetInterface(FALSE) != pTo ||
        (int)m_arCarried.size() != pTo->GetCount())
        return NULL;
    return &m_arCarried;
}

CQKVCalendarEventsPtr CQKVCalendarTimeLineViewDays::Retrieve(CQKVCalendarData* pProvider, int nFirstDay, int nLastDay)
{
    if (!pProvider || !pProvider->IsOpen())
    {
        Forget();
        return NULL;
    }
    if (pProvider != m_pProvider || pProvider->GetChangeStamp() != m_nStamp)
        Forget();
    if (m_ptrMerged && nFirstDay == m_nFirstDay && nLastDay == m_nLastDay)
        return m_ptrMerged;
    CQKVCalendarEventsPtr ptrDying(std::move(m_ptrCarriedFrom));
    std::vector<int> arDying;
    arDying.swap(m_arCarried);

    ULONGLONG nStamp = pProvider->GetChangeStamp();
    BOOL bComplete = TRUE;
    CQKVCalendarEventsPtr ptrResult = Step(pProvider, nFirstDay, nLastDay, ptrDying, arDying);
    // Its room serves the step after next.
    arDying.clear();
    m_arCarriedSpare.swap(arDying);
    if (!ptrResult)
    {
        m_ptrCarriedFrom = NULL;
        m_arCarried.clear();
        m_mapListed.clear();
        m_bIndexed = FALSE;
        ptrResult = Merge(pProvider, nFirstDay, nLastDay, bComplete);
    }

    // A provider whose stamp moved while it answered (one that asks the application, say) gives
    // nothing that could be kept.
    if (pProvider->GetChangeStamp() != nStamp)
    {
        Forget();
        return ptrResult;
    }
    m_pProvider = pProvider;
    m_nStamp = nStamp;
    if (bComplete)
    {
        m_nFirstDay = nFirstDay;
        m_nLastDay = nLastDay;
        m_ptrMerged = ptrResult;
    }
    else
    {
        m_ptrMerged = NULL;
        m_ptrCarriedFrom = NULL;
        m_arCarried.clear();
    }
    return ptrResult;
}

const CQKVCalendarTimeLineViewDays::DAY* CQKVCalendarTimeLineViewDays::FindDay(CQKVCalendarData* pProvider, int nDay)
{
    auto it = m_mapDays.find(nDay);
    if (it != m_mapDays.end())
        return &it->second;
    CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(COleDateTime((DATE)nDay));
    // A day the provider could not answer is asked again next time.
    if (!ptrDay)
        return NULL;
    DAY day = {ptrDay, TRUE};
    for (int i = 0; i < ptrDay->GetCount() && day.bPlain; i++)
    {
        CQKVCalendarEvent* pEvent = ptrDay->GetAt(i);
        day.bPlain = !pEvent || pEvent->GetRecurrenceState() == qkvCalendarRecurrenceNotRecurring;
    }
    return &(m_mapDays[nDay] = day);
}

CQKVCalendarEventsPtr CQKVCalendarTimeLineViewDays::Merge(CQKVCalendarData* pProvider, int nFirstDay, int nLastDay,
                                                         BOOL& bComplete)
{
    // Days that left the range go; those still in it stay.
    m_mapDays.erase(m_mapDays.begin(), m_mapDays.lower_bound(nFirstDay));
    m_mapDays.erase(m_mapDays.upper_bound(nLastDay), m_mapDays.end());
    m_ptrMerged = NULL;

    CQKVCalendarEventsPtr ptrResult(new CMergedEvents());
    CSeenEvents seen;
    for (int nDay = nFirstDay; nDay <= nLastDay; nDay++)
    {
        const DAY* pDay = FindDay(pProvider, nDay);
        if (!pDay)
        {
            bComplete = FALSE;
            continue;
        }
        CQKVCalendarEvents* pEvents = pDay->ptrEvents;
        for (int i = 0; i < pEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = pEvents->GetAt(i);
            // A multi-day event comes once for every day it covers.
            if (pEvent && seen.Add(pEvent))
                ptrResult->Add(pEvent, TRUE);
        }
    }
    ptrResult->Sort(CompareEventsForTimeLineView);
    return ptrResult;
}

BOOL CQKVCalendarTimeLineViewDays::IndexMerged()
{
    if (m_bIndexed)
        return TRUE;
    m_mapListed.clear();
    m_mapListed.reserve((size_t)m_ptrMerged->GetCount());
    for (int nDay = m_nFirstDay; nDay <= m_nLastDay; nDay++)
    {
        auto it = m_mapDays.find(nDay);
        if (it == m_mapDays.end() || !it->second.bPlain)
            return FALSE;
        CQKVCalendarEvents* pEvents = it->second.ptrEvents;
        for (int i = 0; i < pEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = pEvents->GetAt(i);
            // The first day's object is the one the merge kept.
            if (pEvent)
                m_mapListed.emplace(pEvent->GetEventID(), LISTED{pEvent, nDay, 0}).first->second.nDays++;
        }
    }
    m_bIndexed = TRUE;
    return TRUE;
}

void CQKVCalendarTimeLineViewDays::FindFirstDays(std::unordered_map<UINT, BOOL>& mapIDs, int nFirstDay, int nLastDay,
                                                 std::unordered_map<CQKVCalendarEvent*, CQKVCalendarEvent*>& mapReplaced)
{
    size_t nLeft = mapIDs.size();
    for (int nDay = nFirstDay; nDay <= nLastDay && nLeft > 0; nDay++)
    {
        auto it = m_mapDays.find(nDay);
        CQKVCalendarEvents* pEvents = it != m_mapDays.end() ? it->second.ptrEvents.GetInterface(FALSE) : NULL;
        for (int i = 0; pEvents && i < pEvents->GetCount() && nLeft > 0; i++)
        {
            CQKVCalendarEvent* pEvent = pEvents->GetAt(i);
            auto itID = pEvent ? mapIDs.find(pEvent->GetEventID()) : mapIDs.end();
            if (itID == mapIDs.end() || itID->second)
                continue;
            itID->second = TRUE;
            nLeft--;
            LISTED& listed = m_mapListed[itID->first];
            if (listed.pEvent != pEvent)
                mapReplaced.emplace(listed.pEvent, pEvent);
            listed.pEvent = pEvent;
            listed.nFirstDay = nDay;
        }
    }
}

CQKVCalendarEventsPtr CQKVCalendarTimeLineViewDays::Step(CQKVCalendarData* pProvider, int nFirstDay, int nLastDay,
                                                        CQKVCalendarEvents* pDying, const std::vector<int>& arDying)
{
    // Worth it while most of the range stays.
    int nKept = std::min(nLastDay, m_nLastDay) - std::max(nFirstDay, m_nFirstDay) + 1;
    if (!m_ptrMerged || nKept <= (nLastDay - nFirstDay + 1) / 2)
        return NULL;
    std::vector<std::pair<int, const DAY*>> arComing;
    for (int nDay = nFirstDay; nDay <= nLastDay; nDay++)
    {
        if (nDay >= m_nFirstDay && nDay <= m_nLastDay)
            continue;
        const DAY* pDay = FindDay(pProvider, nDay);
        if (!pDay || !pDay->bPlain)
            return NULL;
        arComing.emplace_back(nDay, pDay);
    }
    if (!IndexMerged())
        return NULL;

    // The days leaving: an event goes with the last day that lists it; one whose object came from
    // a day that left takes the object of the next day that lists it.
    std::unordered_map<CQKVCalendarEvent*, int> mapLeaving;
    std::unordered_map<UINT, BOOL> mapNewFirstDay;
    for (int nDay = m_nFirstDay; nDay <= m_nLastDay; nDay++)
    {
        if (nDay >= nFirstDay && nDay <= nLastDay)
            continue;
        CQKVCalendarEvents* pEvents = m_mapDays[nDay].ptrEvents;
        for (int i = 0; pEvents && i < pEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = pEvents->GetAt(i);
            auto itListed = pEvent ? m_mapListed.find(pEvent->GetEventID()) : m_mapListed.end();
            if (itListed == m_mapListed.end())
                continue;
            if (--itListed->second.nDays == 0)
            {
                mapLeaving.emplace(itListed->second.pEvent, 0);
                mapNewFirstDay.erase(itListed->first);
                m_mapListed.erase(itListed);
            }
            else if (itListed->second.nFirstDay == nDay)
                mapNewFirstDay.emplace(itListed->first, FALSE);
        }
    }
    // The days coming, in order: events not listed yet, sorted; an event listed already whose object
    // came from a later day takes this day's.
    std::vector<CQKVCalendarEvent*> arNew;
    for (const auto& coming : arComing)
    {
        CQKVCalendarEvents* pEvents = coming.second->ptrEvents;
        for (int i = 0; i < pEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = pEvents->GetAt(i);
            if (!pEvent)
                continue;
            auto itListed = m_mapListed.emplace(pEvent->GetEventID(), LISTED{pEvent, coming.first, 0}).first;
            if (itListed->second.nDays++ == 0)
                arNew.push_back(pEvent);
            else if (itListed->second.nFirstDay > coming.first)
                mapNewFirstDay.emplace(itListed->first, FALSE);
        }
    }
    std::unordered_map<CQKVCalendarEvent*, CQKVCalendarEvent*> mapReplaced;
    FindFirstDays(mapNewFirstDay, nFirstDay, nLastDay, mapReplaced);
    // Not the objects of the list before: new to the view.
    for (auto& replaced : mapReplaced)
        mapLeaving.emplace(replaced.first, 0);
    for (auto& replaced : mapReplaced)
        arNew.push_back(replaced.second);

    auto fnBefore = [](CQKVCalendarEvent* p1, CQKVCalendarEvent* p2) {
        return CompareEventsForTimeLineView(&p1, &p2) < 0;
    };
    std::sort(arNew.begin(), arNew.end(), fnBefore);

    // Where the events leaving are in the list before. They end on the days that leave, and so
    // mostly start there too, at one end of the list: each end is walked while it finds them, and
    // those left are sought by bisection, as the list is sorted by the same order (an event it cannot
    // find leaves the step to a merge of every day).
    CQKVCalendarEvents* pBefore = m_ptrMerged;
    const int nBefore = pBefore->GetCount();
    CQKVCalendarEvent** ppBefore = pBefore->GetData();
    std::vector<int> arGone;
    arGone.reserve(mapLeaving.size());
    const int nLeaving = (int)mapLeaving.size();
    auto fnWalk = [&](int i, int nStep) {
        // Ends after as many elements that stay as there are events leaving, or at the other end.
        int nMissed = 0;
        for (; i >= 0 && i < nBefore && (int)arGone.size() < nLeaving && nMissed <= nLeaving; i += nStep)
        {
            auto it = mapLeaving.find(ppBefore[i]);
            if (it == mapLeaving.end() || it->second)
                nMissed++;
            else
            {
                it->second = 1;
                arGone.push_back(i);
            }
        }
    };
    fnWalk(0, 1);
    fnWalk(nBefore - 1, -1);
    for (auto& leaving : mapLeaving)
    {
        if (leaving.second)
            continue;
        CQKVCalendarEvent* pEvent = leaving.first;
        int i = (int)(std::lower_bound(ppBefore, ppBefore + nBefore, pEvent, fnBefore) - ppBefore);
        while (i < nBefore && ppBefore[i] != pEvent && !fnBefore(pEvent, ppBefore[i]))
            i++;
        if (i >= nBefore || ppBefore[i] != pEvent)
            return NULL;
        leaving.second = 1;
        arGone.push_back(i);
    }
    std::sort(arGone.begin(), arGone.end());
    // The place of each new event in the list before. The new ones mostly come after every kept
    // one (or before, stepping back): a look at the ends comes before a bisection, so that the kept
    // events are hardly read.
    std::vector<int> arAt(arNew.size());
    for (size_t t = 0, k = 0; t < arNew.size(); t++)
    {
        CQKVCalendarEvent* pNew = arNew[t];
        if (k == (size_t)nBefore || fnBefore(ppBefore[nBefore - 1], pNew))
            k = (size_t)nBefore;
        else if (fnBefore(ppBefore[k], pNew))
            k = (size_t)(std::lower_bound(ppBefore + k, ppBefore + nBefore, pNew, fnBefore) - ppBefore);
        arAt[t] = (int)k;
    }
    const int nCount = nBefore - (int)arGone.size() + (int)arNew.size();

    // The list that goes, when nobody else holds it, becomes the new one: the events the new list
    // keeps take its references over and its room is filled again (the events are not in the
    // processor's cache, and memory taken anew is slow to fill). Otherwise the kept events take a
    // reference each in a new list.
    CMergedEvents* pOut = pDying && pDying->m_dwRef == 1 && (int)arDying.size() == nBefore
                              ? dynamic_cast<CMergedEvents*>(pDying)
                              : NULL;
    CQKVCalendarEventsPtr ptrResult;
    std::vector<CQKVCalendarEvent*> arRelease;
    auto fnForEachKept = [&](auto fn) {
        size_t g = 0;
        for (int b = 0; b < nBefore; b++)
        {
            if (g < arGone.size() && arGone[g] == b)
                g++;
            else
                fn(b);
        }
    };
    if (pOut)
    {
        CQKVCalendarEvent** ppDying = pOut->GetData();
        const int nDying = pOut->GetCount();
        fnForEachKept([&](int b) {
            int nAt = arDying[(size_t)b];
            if (nAt >= 0 && nAt < nDying && ppDying[nAt] == ppBefore[b])
                ppDying[nAt] = NULL;
            else
                ppBefore[b]->InternalAddRef();
        });
        // What is left of the list that goes: its own references, dropped once it is filled again.
        for (int i = 0; i < nDying; i++)
            if (ppDying[i])
                arRelease.push_back(ppDying[i]);
        ptrResult = CQKVCalendarEventsPtr(pOut, TRUE);
    }
    else
    {
        pOut = new CMergedEvents();
        ptrResult = CQKVCalendarEventsPtr(pOut);
        fnForEachKept([&](int b) { ppBefore[b]->InternalAddRef(); });
    }
    pOut->SetCount(nCount);
    CQKVCalendarEvent** ppOut = pOut->GetData();
    m_arCarried.swap(m_arCarriedSpare);
    m_arCarried.resize((size_t)nCount);
    int j = 0;
    size_t g = 0;
    // The kept events before index nEnd of the list before, in runs between the events leaving.
    int b = 0;
    auto fnCopyKept = [&](int nEnd) {
        while (b < nEnd)
        {
            int nStop = g < arGone.size() ? std::min(nEnd, arGone[g]) : nEnd;
            for (; b < nStop; b++, j++)
            {
                ppOut[j] = ppBefore[b];
                m_arCarried[(size_t)j] = b;
            }
            if (b < nEnd)
            {
                b++;
                g++;
            }
        }
    };
    for (size_t t = 0; t < arNew.size(); t++)
    {
        fnCopyKept(arAt[t]);
        arNew[t]->InternalAddRef();
        ppOut[j] = arNew[t];
        m_arCarried[(size_t)j++] = -1;
    }
    fnCopyKept(nBefore);
    for (CQKVCalendarEvent* pEvent : arRelease)
        pEvent->InternalRelease();

    m_mapDays.erase(m_mapDays.begin(), m_mapDays.lower_bound(nFirstDay));
    m_mapDays.erase(m_mapDays.upper_bound(nLastDay), m_mapDays.end());
    m_ptrCarriedFrom = m_ptrMerged;
    return ptrResult;
}
