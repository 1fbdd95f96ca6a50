#include "calendar/views/QKVCalendarTimeLineViewDays.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"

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
    : m_pProvider(NULL), m_nStamp(0), m_nFirstDay(0), m_nLastDay(-1)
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

    // Days that left the range go; those still in it stay.
    m_mapDays.erase(m_mapDays.begin(), m_mapDays.lower_bound(nFirstDay));
    m_mapDays.erase(m_mapDays.upper_bound(nLastDay), m_mapDays.end());
    m_ptrMerged = NULL;

    ULONGLONG nStamp = pProvider->GetChangeStamp();
    CQKVCalendarEventsPtr ptrResult(new CQKVCalendarEvents());
    CSeenEvents seen;
    BOOL bComplete = TRUE;
    for (int nDay = nFirstDay; nDay <= nLastDay; nDay++)
    {
        auto it = m_mapDays.find(nDay);
        CQKVCalendarEventsPtr ptrDay;
        if (it != m_mapDays.end())
            ptrDay = it->second;
        else
        {
            ptrDay = pProvider->RetrieveDayEvents(COleDateTime((DATE)nDay));
            // A day the provider could not answer is asked again next time.
            if (ptrDay)
                m_mapDays[nDay] = ptrDay;
            else
                bComplete = FALSE;
        }
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = ptrDay->GetAt(i);
            // A multi-day event comes once for every day it covers.
            if (pEvent && seen.Add(pEvent))
                ptrResult->Add(pEvent, TRUE);
        }
    }
    ptrResult->Sort(CompareEventsForTimeLineView);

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
    return ptrResult;
}
