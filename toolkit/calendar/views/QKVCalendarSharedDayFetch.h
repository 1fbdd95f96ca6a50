// While a view populates, each provider's day is read once for every resource that shows it: a day
// view has a group per resource, and resources often share one provider, which then answered the same
// day once per resource, copying every event each time. Each resource takes the events of its
// schedules; an event that a second resource shows as well is cloned for it, so that no two groups
// of a day share an event object, just as when each resource read the day itself. A resource of every
// schedule that asks first takes the day's list itself; a resource after it, which gets copies of every
// event, has the day read again.
//
// When the view only reads the events (nothing outside may change them before they show), the
// providers are asked for the events they share between reads rather than new copies
// (CQKVCalendarData::CSharedReadScope).
#pragma once

#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarData.h"

#include <framework/OleDateTime.h>

#include <vector>

class CQKVCalendarResource;

class CQKVCalendarSharedDayFetch
{
public:
    // Sharing lasts from the outermost Begin to its End; End drops what was read.
    void Begin() { m_nDepth++; }
    void End();
    BOOL IsSharing() const { return m_nDepth > 0; }
    // Whether the days read from now on may hold the providers' stored events.
    void SetReadStoredEvents(BOOL bStored) { m_bReadStored = bStored; }

    // The resource's events of the day (a list of its own, never NULL). Outside Begin/End, and for a
    // resource of a derived class (which may answer in its own way), the resource reads the day itself.
    CQKVCalendarEventsPtr Retrieve(CQKVCalendarResource* pResource, COleDateTime dtDay);

    // The scope of one sharing.
    class CScope
    {
    public:
        explicit CScope(CQKVCalendarSharedDayFetch& fetch) : m_fetch(fetch) { m_fetch.Begin(); }
        ~CScope() { m_fetch.End(); }

    private:
        CQKVCalendarSharedDayFetch& m_fetch;
    };

private:
    struct PROVIDER_DAY
    {
        CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider;
        CQKVCalendarEventsPtr ptrEvents;
        std::vector<bool> arTaken;   // given to a resource already
        std::vector<UINT> arSchedules;   // each event's schedule, once a resource picks by schedule
        BOOL bAnyTaken = FALSE;     // some of the day's events went to a resource
        BOOL bHandedOver = FALSE;   // ptrEvents went whole to a resource of every schedule
    };
    PROVIDER_DAY* FindOrRead(CQKVCalendarData* pProvider, int nDay);
    // The provider's day as the fetch reads it.
    CQKVCalendarEventsPtr ReadDay(CQKVCalendarData* pProvider, int nDay);

    int m_nDepth = 0;
    BOOL m_bReadStored = FALSE;
    int m_nDay = 0;
    std::vector<PROVIDER_DAY> m_arDays;   // of m_nDay, one per provider
};
