#include "calendar/providers/QKVCalendarCustomDataProvider.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"

IMPLEMENT_DYNAMIC(CQKVCalendarCustomDataProvider, CQKVCalendarData)

CQKVCalendarCustomDataProvider::CQKVCalendarCustomDataProvider()
{
    m_typeProvider = qkvCalendarDataProviderCustom;
    // Every request crosses into the application: ask for each day once and keep what it answered.
    SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
}

CQKVCalendarCustomDataProvider::~CQKVCalendarCustomDataProvider()
{
}

BOOL CQKVCalendarCustomDataProvider::Save()
{
    return TRUE;
}

// The answers are read only after the send returns: delivery is synchronous, so a receiver must
// answer inside its handler and must not keep the pointers it was given. Without a receiver, or while
// notifications are suspended, nothing is filled in and the request reads as failed or empty.

BOOL CQKVCalendarCustomDataProvider::SendWriteRequest(DWORD dwCode, WPARAM wParam)
{
    int nResult = -1;
    SendNotification(dwCode, wParam, (LPARAM)&nResult);
    return nResult > 0;
}

CQKVCalendarEventsPtr CQKVCalendarCustomDataProvider::DoRetrieveDayEvents(COleDateTime dtDay)
{
    CQKVCalendarEventsPtr ptrEvents;
    // The date value truncated toward zero (the base already passes the day's start).
    SendNotification(QKV_NC_CALENDAR_DP_RETRIEVE_DAY_EVENTS, (WPARAM)(INT_PTR)(int)(DATE)dtDay, (LPARAM)&ptrEvents);
    return ptrEvents;
}

BOOL CQKVCalendarCustomDataProvider::DoRemoveAllEvents()
{
    // The request carries no answer: it is done when it went out.
    if (IsNotificationsSendingDisabled())
        return FALSE;
    SendNotification(QKV_NC_CALENDAR_DP_REMOVE_ALL_EVENTS, 0, 0);
    return TRUE;
}

CQKVCalendarEventPtr CQKVCalendarCustomDataProvider::DoReadEvent(DWORD dwEventID)
{
    CQKVCalendarEventPtr ptrEvent;
    SendNotification(QKV_NC_CALENDAR_DP_READ_EVENT, (WPARAM)dwEventID, (LPARAM)&ptrEvent);
    return ptrEvent;
}

CQKVCalendarRecurrencePatternPtr CQKVCalendarCustomDataProvider::DoReadRecurrencePattern(DWORD dwPatternID)
{
    CQKVCalendarRecurrencePatternPtr ptrPattern;
    SendNotification(QKV_NC_CALENDAR_DP_READ_PATTERN, (WPARAM)dwPatternID, (LPARAM)&ptrPattern);
    return ptrPattern;
}

BOOL CQKVCalendarCustomDataProvider::DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID)
{
    QKV_CALENDAR_DP_CREATE_EVENT_PARAMS params = {pEvent, &rdwNewEventID};
    return SendWriteRequest(QKV_NC_CALENDAR_DP_CREATE_EVENT, (WPARAM)&params);
}

BOOL CQKVCalendarCustomDataProvider::DoUpdateEvent(CQKVCalendarEvent* pEvent)
{
    return SendWriteRequest(QKV_NC_CALENDAR_DP_UPDATE_EVENT, (WPARAM)pEvent);
}

BOOL CQKVCalendarCustomDataProvider::DoDeleteEvent(CQKVCalendarEvent* pEvent)
{
    return SendWriteRequest(QKV_NC_CALENDAR_DP_DELETE_EVENT, (WPARAM)pEvent);
}

BOOL CQKVCalendarCustomDataProvider::DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern,
                                                                DWORD& rdwNewPatternID)
{
    QKV_CALENDAR_DP_CREATE_PATTERN_PARAMS params = {pPattern, &rdwNewPatternID};
    return SendWriteRequest(QKV_NC_CALENDAR_DP_CREATE_PATTERN, (WPARAM)&params);
}

BOOL CQKVCalendarCustomDataProvider::DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    return SendWriteRequest(QKV_NC_CALENDAR_DP_UPDATE_PATTERN, (WPARAM)pPattern);
}

BOOL CQKVCalendarCustomDataProvider::DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    return SendWriteRequest(QKV_NC_CALENDAR_DP_DELETE_PATTERN, (WPARAM)pPattern);
}

CQKVCalendarEventsPtr CQKVCalendarCustomDataProvider::DoGetUpcomingEvents(COleDateTime dtFrom, COleDateTimeSpan spPeriod)
{
    CQKVCalendarEventsPtr ptrEvents;
    QKV_CALENDAR_DP_UPCOMING_EVENTS_PARAMS params = {&dtFrom, &spPeriod};
    SendNotification(QKV_NC_CALENDAR_DP_GET_UPCOMING_EVENTS, (WPARAM)&params, (LPARAM)&ptrEvents);
    return ptrEvents;
}

CQKVCalendarEventsPtr CQKVCalendarCustomDataProvider::DoGetAllEvents()
{
    CQKVCalendarEventsPtr ptrEvents;
    SendNotification(QKV_NC_CALENDAR_DP_GET_ALL_EVENTS, 0, (LPARAM)&ptrEvents);
    return ptrEvents;
}
