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

    CQKVCalendarEventsPtr ptrResult(new CQKVCalendarEvents());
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

    // The list before less the events leaving, with the new ones merged in. The new ones mostly
    // come after every kept one (or before, stepping back): their places are sought by bisection,
    // after a look at the ends, so that the kept events are hardly read.
    CQKVCalendarEvents* pBefore = m_ptrMerged;
    int nBefore = pBefore->GetCount();
    std::vector<int> arKept;
    arKept.reserve((size_t)nBefore);
    CQKVCalendarEvent** ppBefore = pBefore->GetData();
    size_t nLeaving = mapLeaving.size();
    for (int i = 0; i < nBefore; i++)
    {
        if (nLeaving > 0 && mapLeaving.count(ppBefore[i]))
        {
            nLeaving--;
            continue;
        }
        arKept.push_back(i);
    }
    auto fnKeptBefore = [&](int nKept, CQKVCalendarEvent* pEvent) { return fnBefore(ppBefore[nKept], pEvent); };
    // An event kept from the list that goes moves its reference over instead of taking another and
    // dropping that one: the events are not in the processor's cache.
    BOOL bTakeOver = pDying && pDying->m_dwRef == 1 && (int)arDying.size() == nBefore;
    CQKVCalendarEvent** ppDying = bTakeOver ? pDying->GetData() : NULL;
    int nDying = bTakeOver ? pDying->GetCount() : 0;
    auto fnAddKept = [&](CQKVCalendarEvents* pList, int nKept) {
        CQKVCalendarEvent* pEvent = ppBefore[nKept];
        int nAt = bTakeOver ? arDying[(size_t)nKept] : -1;
        if (nAt >= 0 && nAt < nDying && ppDying[nAt] == pEvent)
        {
            ppDying[nAt] = NULL;
            pList->Add(pEvent, FALSE);
        }
        else
            pList->Add(pEvent, TRUE);
        m_arCarried.push_back(nKept);
    };
    CQKVCalendarEventsPtr ptrResult(new CQKVCalendarEvents());
    ptrResult->Reserve((int)(arKept.size() + arNew.size()));
    m_arCarried.clear();
    m_arCarried.reserve(arKept.size() + arNew.size());
    size_t k = 0;
    for (CQKVCalendarEvent* pNew : arNew)
    {
        // The first kept event after the new one.
        size_t nAt;
        if (k == arKept.size() || fnKeptBefore(arKept.back(), pNew))
            nAt = arKept.size();
        else if (!fnKeptBefore(arKept[k], pNew))
            nAt = k;
        else
            nAt = (size_t)(std::lower_bound(arKept.begin() + (std::ptrdiff_t)k, arKept.end(), pNew, fnKeptBefore) -
                           arKept.begin());
        for (; k < nAt; k++)
            fnAddKept(ptrResult, arKept[k]);
        ptrResult->Add(pNew, TRUE);
        m_arCarried.push_back(-1);
    }
    for (; k < arKept.size(); k++)
        fnAddKept(ptrResult, arKept[k]);

    m_mapDays.erase(m_mapDays.begin(), m_mapDays.lower_bound(nFirstDay));
    m_mapDays.erase(m_mapDays.upper_bound(nLastDay), m_mapDays.end());
    m_ptrCarriedFrom = m_ptrMerged;
    return ptrResult;
}
