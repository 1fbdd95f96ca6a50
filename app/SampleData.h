// The sample event set: eight events around the current time, among them a lunch series.
#pragma once

#include "calendar/model/QKVCalendarEvent.h"

#include <framework/OleDateTime.h>

class CQKVCalendarData;

// The markup that the "Yesterday Event" shows in its custom property "qkvMarkupTemplate".
extern const TCHAR g_szSampleMarkup[];

// A new event of the provider with its times, subject and location, and the schedule when the provider
// has schedules.
CQKVCalendarEventPtr AFXAPI CreateSampleEvent(CQKVCalendarData* pData, COleDateTime dtStart, COleDateTime dtEnd,
                                              LPCTSTR lpszSubject, LPCTSTR lpszLocation, UINT uScheduleID);

// Adds the set, shifted by spShift, in its order; stops at the first event the provider refuses.
void AFXAPI AddSampleEvents(CQKVCalendarData* pData, COleDateTimeSpan spShift, UINT uScheduleID);
