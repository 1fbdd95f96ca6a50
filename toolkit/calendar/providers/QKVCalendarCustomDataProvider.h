// The custom data provider ("provider=custom"): stores nothing itself. Each storage request is sent as a
// notification on the provider's connection, and the application answers it inside its handler by
// filling in what the notification's parameters point to. Recurrence bookkeeping, change notifications
// and the day cache stay in the provider base, so the application implements plain storage only.
//
// Requests (wParam / lParam; the pointers are valid only during the call):
//   10647 retrieve day events  day number / CQKVCalendarEventsPtr* to fill
//   10648 remove all events    0 / 0
//   10649 read event           event id / CQKVCalendarEventPtr* to fill
//   10650 read pattern         pattern id / CQKVCalendarRecurrencePatternPtr* to fill
//   10651 create event         QKV_CALENDAR_DP_CREATE_EVENT_PARAMS* / int* result (-1; set above 0 on success)
//   10652 update event         CQKVCalendarEvent* / int* result
//   10653 delete event         CQKVCalendarEvent* / int* result
//   10654 create pattern       QKV_CALENDAR_DP_CREATE_PATTERN_PARAMS* / int* result
//   10655 update pattern       CQKVCalendarRecurrencePattern* / int* result
//   10656 delete pattern       CQKVCalendarRecurrencePattern* / int* result
//   10657 get all events       0 / CQKVCalendarEventsPtr* to fill
//   10658 upcoming events      QKV_CALENDAR_DP_UPCOMING_EVENTS_PARAMS* / CQKVCalendarEventsPtr* to fill
// Events, lists and patterns given back must be made through this provider (CreateNewEvent,
// CreateNewRecurrencePattern) so that they belong to it.
#pragma once

#include "calendar/providers/QKVCalendarData.h"

#define QKV_NC_CALENDAR_DP_RETRIEVE_DAY_EVENTS  10647
#define QKV_NC_CALENDAR_DP_REMOVE_ALL_EVENTS    10648
#define QKV_NC_CALENDAR_DP_READ_EVENT           10649
#define QKV_NC_CALENDAR_DP_READ_PATTERN         10650
#define QKV_NC_CALENDAR_DP_CREATE_EVENT         10651
#define QKV_NC_CALENDAR_DP_UPDATE_EVENT         10652
#define QKV_NC_CALENDAR_DP_DELETE_EVENT         10653
#define QKV_NC_CALENDAR_DP_CREATE_PATTERN       10654
#define QKV_NC_CALENDAR_DP_UPDATE_PATTERN       10655
#define QKV_NC_CALENDAR_DP_DELETE_PATTERN       10656
#define QKV_NC_CALENDAR_DP_GET_ALL_EVENTS       10657
#define QKV_NC_CALENDAR_DP_GET_UPCOMING_EVENTS  10658

// wParam of 10651: the event to store and the id variable to write the stored event's id into (it holds
// the event's current id when sent).
struct QKV_CALENDAR_DP_CREATE_EVENT_PARAMS
{
    CQKVCalendarEvent* pEvent;
    DWORD* pdwNewEventID;
};

// wParam of 10654: the pattern to store and the id variable to write the stored pattern's id into.
struct QKV_CALENDAR_DP_CREATE_PATTERN_PARAMS
{
    CQKVCalendarRecurrencePattern* pPattern;
    DWORD* pdwNewPatternID;
};

// wParam of 10658: the start of the period and its length.
struct QKV_CALENDAR_DP_UPCOMING_EVENTS_PARAMS
{
    const COleDateTime* pdtFrom;
    const COleDateTimeSpan* pspPeriod;
};

class CQKVCalendarCustomDataProvider : public CQKVCalendarData
{
    DECLARE_DYNAMIC(CQKVCalendarCustomDataProvider)

public:
    // Type 4, with the day cache on (changes repeated into it), so each day is asked for once.
    CQKVCalendarCustomDataProvider();
    virtual ~CQKVCalendarCustomDataProvider();

    // Nothing to write: the application stored every change as it was made.
    virtual BOOL Save() override;

    virtual CQKVCalendarEventsPtr DoRetrieveDayEvents(COleDateTime dtDay) override;
    virtual BOOL DoRemoveAllEvents() override;
    virtual CQKVCalendarEventPtr DoReadEvent(DWORD dwEventID) override;
    virtual CQKVCalendarRecurrencePatternPtr DoReadRecurrencePattern(DWORD dwPatternID) override;
    virtual BOOL DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID) override;
    virtual BOOL DoUpdateEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL DoDeleteEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern, DWORD& rdwNewPatternID) override;
    virtual BOOL DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override;
    virtual BOOL DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override;
    virtual CQKVCalendarEventsPtr DoGetUpcomingEvents(COleDateTime dtFrom, COleDateTimeSpan spPeriod) override;
    virtual CQKVCalendarEventsPtr DoGetAllEvents() override;

protected:
    // Sends a write request; TRUE when the receiver set the result above 0.
    BOOL SendWriteRequest(DWORD dwCode, WPARAM wParam);
};
