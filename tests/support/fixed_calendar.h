// The fixed calendar that the golden images of the calendar views draw: one memory provider with two
// schedules, "Anna" (1) and "Ben" (2), each shown by a resource of its own, and a dozen events in the
// week from Monday 4 March 2024 that between them carry labels, every busy status, a zero length,
// all-day and multi-day spans, a daily series, a reminder, the private and meeting flags and a
// location. Views of other kinds draw the same calendar.
#pragma once

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

namespace dm_test
{
enum
{
    FIXED_SCHEDULE_ANNA = 1,
    FIXED_SCHEDULE_BEN = 2,
};

// Monday of the fixed week.
inline COleDateTime FixedWeekMonday()
{
    return COleDateTime(2024, 3, 4, 0, 0, 0);
}

struct FIXED_EVENT
{
    int nDay;                 // days after the Monday
    int nStartMinute;         // minutes after that day's midnight
    int nDurationMinutes;
    LPCTSTR pszSubject;
    UINT uSchedule;
    int nLabel;               // label id (0 none, 1 important, 2 business, 3 personal, 4 vacation, ...)
    int nBusy;                // 0 free, 1 tentative, 2 busy, 3 out of office
    BOOL bAllDay;
    LPCTSTR pszLocation;
    BOOL bPrivate;
    BOOL bMeeting;
    int nReminderMinutes;     // -1: no reminder
};

// The single events; the daily series is added apart.
inline const FIXED_EVENT* FixedEvents(int* pnCount)
{
    static const FIXED_EVENT s_arEvents[] = {
        {0, 9 * 60, 60, _T("Team meeting"), FIXED_SCHEDULE_ANNA, 2, 2, FALSE, _T("Room 4"), FALSE, TRUE, -1},
        {0, 9 * 60 + 30, 60, _T("Dentist"), FIXED_SCHEDULE_ANNA, 3, 3, FALSE, NULL, TRUE, FALSE, 30},
        {0, 10 * 60, 60, _T("Code review"), FIXED_SCHEDULE_ANNA, 1, 1, FALSE, NULL, FALSE, FALSE, -1},
        {0, 12 * 60, 60, _T("Lunch"), FIXED_SCHEDULE_BEN, 0, 0, FALSE, _T("Canteen"), FALSE, FALSE, -1},
        {1, 11 * 60, 0, _T("Quick sync"), FIXED_SCHEDULE_BEN, 0, 2, FALSE, NULL, FALSE, FALSE, -1},
        {1, 0, 2 * 24 * 60, _T("Conference"), FIXED_SCHEDULE_ANNA, 6, 3, TRUE, _T("Berlin"), FALSE, FALSE, -1},
        {2, 14 * 60, 26 * 60, _T("Workshop"), FIXED_SCHEDULE_BEN, 7, 2, FALSE, NULL, FALSE, TRUE, -1},
        {2, 16 * 60 + 30, 45, _T("Call supplier"), FIXED_SCHEDULE_BEN, 10, 2, FALSE, NULL, FALSE, FALSE, 15},
        {3, 9 * 60 + 10, 30, _T("Review"), FIXED_SCHEDULE_BEN, 2, 2, FALSE, NULL, FALSE, FALSE, -1},
        {3, 22 * 60, 4 * 60, _T("Late report"), FIXED_SCHEDULE_ANNA, 5, 2, FALSE, NULL, FALSE, FALSE, -1},
        {4, 0, 24 * 60, _T("Holiday"), FIXED_SCHEDULE_BEN, 4, 3, TRUE, NULL, FALSE, FALSE, -1},
    };
    *pnCount = (int)(sizeof(s_arEvents) / sizeof(s_arEvents[0]));
    return s_arEvents;
}

// Fills an open provider with the fixed calendar; FALSE when the provider refuses an event.
inline BOOL FillFixedCalendar(CQKVCalendarData* pProvider)
{
    if (!pProvider)
        return FALSE;
    pProvider->GetSchedules()->AddNewSchedule(_T("Anna"));
    pProvider->GetSchedules()->AddNewSchedule(_T("Ben"));
    int nCount = 0;
    const FIXED_EVENT* pEvents = FixedEvents(&nCount);
    for (int i = 0; i < nCount; i++)
    {
        const FIXED_EVENT& e = pEvents[i];
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        COleDateTime dtStart = FixedWeekMonday() + COleDateTimeSpan(e.nDay, 0, e.nStartMinute, 0);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 0, e.nDurationMinutes, 0));
        ptrEvent->SetSubject(e.pszSubject);
        ptrEvent->SetScheduleID(e.uSchedule);
        ptrEvent->SetLabelID(e.nLabel);
        ptrEvent->SetBusyStatus(e.nBusy);
        ptrEvent->SetAllDayEvent(e.bAllDay);
        if (e.pszLocation)
            ptrEvent->SetLocation(e.pszLocation);
        ptrEvent->SetPrivate(e.bPrivate);
        ptrEvent->SetMeeting(e.bMeeting);
        if (e.nReminderMinutes >= 0)
        {
            ptrEvent->SetReminder(TRUE);
            ptrEvent->SetReminderMinutesBeforeStart(e.nReminderMinutes);
        }
        if (!pProvider->AddEvent(ptrEvent))
            return FALSE;
    }

    // A stand-up every working day of the week, 08:30 to 08:45.
    CQKVCalendarEventPtr ptrSeries = pProvider->CreateNewEvent();
    if (!ptrSeries->MakeEventAsRecurrence())
        return FALSE;
    CQKVCalendarRecurrencePattern* pPattern = ptrSeries->GetRecurrencePattern();
    pPattern->SetStartTime(COleDateTime(1899, 12, 30, 8, 30, 0));
    pPattern->SetDurationMinutes(15);
    QKV_CALENDAR_PATTERN_OPTIONS weekdays = {qkvCalendarRecurrenceWeekly, 1,
                                             qkvCalendarDayMonday | qkvCalendarDayTuesday | qkvCalendarDayWednesday |
                                                 qkvCalendarDayThursday | qkvCalendarDayFriday,
                                             0};
    pPattern->SetRecurrenceOptions(weekdays);
    pPattern->SetPatternStartDate(FixedWeekMonday());
    pPattern->SetEndAfterOccurrences(5);
    ptrSeries->SetSubject(_T("Stand-up"));
    ptrSeries->SetScheduleID(FIXED_SCHEDULE_ANNA);
    ptrSeries->SetBusyStatus(1);
    ptrSeries->UpdateStartEndFromPattern();
    return pProvider->AddEvent(ptrSeries);
}

// One resource per schedule over the provider, "Anna" first.
inline CQKVSmartPtrInternalT<CQKVCalendarResources> MakeFixedCalendarResources(CQKVCalendarControl* pControl,
                                                                             CQKVCalendarData* pProvider)
{
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    const struct
    {
        LPCTSTR pszName;
        UINT uSchedule;
    } arSchedules[] = {{_T("Anna"), FIXED_SCHEDULE_ANNA}, {_T("Ben"), FIXED_SCHEDULE_BEN}};
    for (const auto& schedule : arSchedules)
    {
        CQKVCalendarResource* pResource = new CQKVCalendarResource(pControl);
        pResource->SetDataProvider(pProvider, FALSE);
        pResource->SetName(schedule.pszName);
        pResource->GetScheduleIDs()->Add(schedule.uSchedule);
        ptrResources->Add(pResource, FALSE);
    }
    return ptrResources;
}

// A new memory provider with the fixed calendar, shown by the control through both resources.
inline BOOL ShowFixedCalendar(CQKVCalendarControl* pControl)
{
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(new CQKVCalendarMemoryDataProvider());
    if (!ptrProvider->Open() || !FillFixedCalendar(ptrProvider))
        return FALSE;
    pControl->SetResources(MakeFixedCalendarResources(pControl, ptrProvider));
    return TRUE;
}
} // namespace dm_test
