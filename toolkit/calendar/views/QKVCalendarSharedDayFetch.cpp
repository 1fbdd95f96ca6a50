#include "calendar/views/QKVCalendarSharedDayFetch.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarResources.h"

#include <typeinfo>

void CQKVCalendarSharedDayFetch::End()
{
    if (m_nDepth > 0 && --m_nDepth == 0)
        m_arDays.clear();
}

CQKVCalendarSharedDayFetch::PROVIDER_DAY* CQKVCalendarSharedDayFetch::FindOrRead(CQKVCalendarData* pProvider, int nDay)
{
    if (nDay != m_nDay)
    {
        m_arDays.clear();
        m_nDay = nDay;
    }
    for (PROVIDER_DAY& day : m_arDays)
    {
        if (day.ptrProvider == pProvider)
            return &day;
    }
    PROVIDER_DAY day;
    day.ptrProvider = CQKVSmartPtrInternalT<CQKVCalendarData>(pProvider, TRUE);
    if (m_bReadStored)
    {
        CQKVCalendarData::CSharedReadScope stored(pProvider);
        day.ptrEvents = pProvider->RetrieveDayEvents(COleDateTime((DATE)nDay));
    }
    else
        day.ptrEvents = pProvider->RetrieveDayEvents(COleDateTime((DATE)nDay));
    day.arTaken.assign(day.ptrEvents ? day.ptrEvents->GetCount() : 0, false);
    m_arDays.push_back(day);
    return &m_arDays.back();
}

CQKVCalendarEventsPtr CQKVCalendarSharedDayFetch::Retrieve(CQKVCalendarResource* pResource, COleDateTime dtDay)
{
    if (!pResource)
        return CQKVCalendarEventsPtr(new CQKVCalendarEvents());
    CQKVCalendarData* pProvider = pResource->GetDataProvider();
    if (!IsSharing() || !pProvider || typeid(*pResource) != typeid(CQKVCalendarResource))
    {
        CQKVCalendarEventsPtr ptrOwn = pResource->RetrieveDayEvents(dtDay);
        return ptrOwn ? ptrOwn : CQKVCalendarEventsPtr(new CQKVCalendarEvents());
    }
    PROVIDER_DAY* pDay = FindOrRead(pProvider, QKVCalendarGetDayNumber(dtDay));
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    CQKVCalendarEvents* pAll = pDay->ptrEvents;
    // Sized once: a crowded day's list grown step by step is copied again and again.
    if (pAll)
        ptrEvents->Reserve(pAll->GetCount());
    for (int i = 0; pAll && i < pAll->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = pAll->GetAt(i);
        if (!pEvent || !pResource->ExistsScheduleID(pEvent->GetScheduleID(), TRUE))
            continue;
        if (!pDay->arTaken[i])
        {
            pDay->arTaken[i] = true;
            ptrEvents->Add(pEvent, TRUE);
        }
        else if (CQKVCalendarEventPtr ptrCopy = pEvent->CloneEvent())
            ptrEvents->Add(ptrCopy.Detach());
    }
    return ptrEvents;
}
