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
    day.ptrEvents = ReadDay(pProvider, nDay);
    day.arTaken.assign(day.ptrEvents ? day.ptrEvents->GetCount() : 0, false);
    m_arDays.push_back(day);
    return &m_arDays.back();
}

CQKVCalendarEventsPtr CQKVCalendarSharedDayFetch::ReadDay(CQKVCalendarData* pProvider, int nDay)
{
    if (m_bReadStored)
    {
        CQKVCalendarData::CSharedReadScope stored(pProvider);
        return pProvider->RetrieveDayEvents(COleDateTime((DATE)nDay));
    }
    return pProvider->RetrieveDayEvents(COleDateTime((DATE)nDay));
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
    const int nDay = QKVCalendarGetDayNumber(dtDay);
    PROVIDER_DAY* pDay = FindOrRead(pProvider, nDay);
    const BOOL bEverySchedule = pResource->GetScheduleIDs()->GetSize() == 0;
    // A resource of every schedule that comes first takes the list itself: a copy would count each of
    // a crowded day's events (spread all over the store) once more, and again when it went.
    if (bEverySchedule && !pDay->bAnyTaken && pDay->ptrEvents && pDay->ptrEvents->m_dwRef == 1)
    {
        CQKVCalendarEventsPtr ptrAll = pDay->ptrEvents;
        pDay->ptrEvents = CQKVCalendarEventsPtr();
        pDay->arTaken.clear();
        pDay->bAnyTaken = TRUE;
        pDay->bHandedOver = TRUE;
        return ptrAll;
    }
    // Every event of a day handed over is taken: the resources after it get copies of the day read again.
    if (pDay->bHandedOver && !pDay->ptrEvents)
    {
        pDay->ptrEvents = ReadDay(pProvider, nDay);
        pDay->arTaken.assign(pDay->ptrEvents ? pDay->ptrEvents->GetCount() : 0, true);
        pDay->bAnyTaken = TRUE;
        pDay->arSchedules.clear();
    }
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    CQKVCalendarEvents* pAll = pDay->ptrEvents;
    // The events' schedules, read once for all the resources that pick by schedule: a crowded day's
    // events lie all over the store, and each resource would otherwise read every one of them.
    if (pAll && !bEverySchedule && pDay->arSchedules.empty())
    {
        pDay->arSchedules.resize(pAll->GetCount());
        for (int i = 0; i < pAll->GetCount(); i++)
            pDay->arSchedules[i] = pAll->GetAt(i) ? pAll->GetAt(i)->GetScheduleID() : 0;
    }
    // Sized once: a crowded day's list grown step by step is copied again and again.
    if (pAll)
        ptrEvents->Reserve(pAll->GetCount());
    for (int i = 0; pAll && i < pAll->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = pAll->GetAt(i);
        if (!pEvent || (!bEverySchedule && !pResource->ExistsScheduleID(pDay->arSchedules[i], TRUE)))
            continue;
        if (!pDay->arTaken[i])
        {
            pDay->arTaken[i] = true;
            pDay->bAnyTaken = TRUE;
            ptrEvents->Add(pEvent, TRUE);
        }
        else if (CQKVCalendarEventPtr ptrCopy = pEvent->CloneEvent())
            ptrEvents->Add(ptrCopy.Detach());
    }
    return ptrEvents;
}
