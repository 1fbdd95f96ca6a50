/*
 * Builds one event at a time, fills in its fields and hands it back to the provider it came from.
 * CreateSampleEvent sets what the events have in common, and AddSampleEvents sets the rest before
 * each add, so the provider receives a finished event. The events' own times are offsets from one
 * reading of the calendar clock, which keeps their relative layout wherever spShift moves them. An
 * event that can't be created or added ends the run, and those added before it stay in the store.
 */
#include "SampleData.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"

#include <framework/OleVariant.h>

// Adjacent literals are joined into one string, so the line breaks here put none into the markup.
const TCHAR g_szSampleMarkup[] =
    _T("<StackPanel Margin='5, 5, 5, 5' VerticalAlignment='Top'HorizontalAlignment='Center'>")
    _T("<TextBlock Padding='0,10,0,0' TextWrapping='Wrap'><Bold>Subject:</Bold> <Bold>Kestrelon</Bold> ")
    _T("<Run Foreground='White'>2008</Run> Released!</TextBlock><TextBlock Padding='0,10,0,0'><Bold>Body:</Bold>")
    _T("</TextBlock><TextBlock Padding='10,10,0,0' TextWrapping='Wrap'><Bold><Run Foreground='Blue'>Quorvane</Run> ")
    _T("Software</Bold> released <Bold>Kestrelon</Bold> <Run Foreground='White'>2008</Run> today.  All ")
    _T("development machines <Bold>must</Bold> be updated no later than <Run Foreground='Red'>06/15/08</Run>.")
    _T("</TextBlock><TextBlock Padding='10,10,0,0'>   - Management</TextBlock></StackPanel>");

CQKVCalendarEventPtr AFXAPI CreateSampleEvent(CQKVCalendarData* pData, COleDateTime dtStart, COleDateTime dtEnd,
                                              LPCTSTR lpszSubject, LPCTSTR lpszLocation, UINT uScheduleID)
{
    CQKVCalendarEventPtr ptrEvent = pData->CreateNewEvent(0);
    // The empty pointer goes back to the caller, which has to test it before it sets further
    // fields.
    if (!ptrEvent)
        return ptrEvent;
    ptrEvent->SetStartTime(dtStart);
    ptrEvent->SetEndTime(dtEnd);
    ptrEvent->SetSubject(lpszSubject);
    ptrEvent->SetLocation(lpszLocation);
    CQKVCalendarSchedules* pSchedules = pData->GetSchedules();
    // With no schedule in the provider uScheduleID is ignored, and the event keeps the schedule id
    // it was created with.
    if (pSchedules && pSchedules->GetCount() > 0)
        ptrEvent->SetScheduleID(uScheduleID);
    return ptrEvent;
}

// Fills a new calendar with a set of events around now (moved by spShift) that between them show what
// the views can draw: busy states, a label, a reminder, markup, multi-day and all-day spans, the private
// and meeting flags and a series every third day of this month. Stops at the first event the provider
// refuses, so a read-only store is not asked again and again.
void AFXAPI AddSampleEvents(CQKVCalendarData* pData, COleDateTimeSpan spShift, UINT uScheduleID)
{
    if (!pData)
        return;
    // Read once, so that the offsets below start from the same instant even if a minute turns
    // while the events are made.
    const COleDateTime dtNow = CQKVCalendarUtils::GetCurrentDateTime() + spShift;
    const COleDateTimeSpan sp1h(0, 1, 0, 0), sp15m(0, 0, 15, 0), sp1d(1, 0, 0, 0);

    // False for an event that was never created as well as for a refused one, so one test after
    // each block is enough to stop.
    auto add = [&](CQKVCalendarEventPtr& ptrEvent) { return ptrEvent && pData->AddEvent(ptrEvent); };

    CQKVCalendarEventPtr ptrEvent =
        CreateSampleEvent(pData, dtNow, dtNow + sp1h, _T("Event &Now [Tentative]"), _T("New Location"), uScheduleID);
    if (ptrEvent)
    {
        ptrEvent->SetReminder(TRUE);
        ptrEvent->SetReminderMinutesBeforeStart(10);
        ptrEvent->SetBusyStatus(1);
    }
    if (!add(ptrEvent))
        return;

    // Starts 15 minutes and ends 4 hours after dtNow: at 10:00 that is 10:15 to 14:00, which
    // overlaps the first event's 10:00 to 11:00.
    ptrEvent = CreateSampleEvent(pData, dtNow + sp15m, dtNow + sp1h + sp1h + sp1h + sp1h, _T("Event Now + 15 min (4 hours)"),
                                 _T("[Free]"), uScheduleID);
    if (ptrEvent)
    {
        ptrEvent->SetBusyStatus(0);
        ptrEvent->SetLabelID(8);
    }
    if (!add(ptrEvent))
        return;

    ptrEvent = CreateSampleEvent(pData, dtNow + sp1h, dtNow + sp1h + sp1h, _T("Event Now + Hour (2 hours) "),
                                 _T("[OutOfOffice]"), uScheduleID);
    if (ptrEvent)
        ptrEvent->SetBusyStatus(3);
    if (!add(ptrEvent))
        return;

    // Runs from 25 to 21 hours before dtNow: at 15:00 that is 14:00 to 18:00 on the day before.
    ptrEvent = CreateSampleEvent(pData, dtNow - sp1d - sp1h, dtNow - sp1d + sp1h + sp1h + sp1h, _T("Yesterday Event"),
                                 _T("Old Location"), uScheduleID);
    // An event without a property collection is still added, only without the markup.
    if (ptrEvent && ptrEvent->GetCustomProperties())
        ptrEvent->GetCustomProperties()->SetProperty(_T("qkvMarkupTemplate"), COleVariant(g_szSampleMarkup));
    if (!add(ptrEvent))
        return;

    ptrEvent = CreateSampleEvent(pData, dtNow - sp1d - sp1d + sp1h, CQKVCalendarUtils::ResetTime(dtNow + sp1d),
                                 _T("Multi day Event"), _T("Multi day Location"), uScheduleID);
    if (ptrEvent)
    {
        ptrEvent->SetReminder(TRUE);
        ptrEvent->SetReminderMinutesBeforeStart(10);
    }
    if (!add(ptrEvent))
        return;

    ptrEvent = CreateSampleEvent(pData, dtNow, dtNow + COleDateTimeSpan(10, 0, 0, 0), _T("AllDay Event"), _T("Old Location"), uScheduleID);
    if (ptrEvent)
        ptrEvent->SetAllDayEvent(TRUE);
    if (!add(ptrEvent))
        return;

    ptrEvent = CreateSampleEvent(pData, dtNow - sp1h - sp1h, dtNow - sp1h, _T("Private"), _T("Old Location"),
                                 uScheduleID);
    if (ptrEvent)
    {
        ptrEvent->SetPrivate(TRUE);
        ptrEvent->SetMeeting(TRUE);
    }
    if (!add(ptrEvent))
        return;

    ptrEvent = CreateSampleEvent(pData, dtNow, dtNow + sp1h, _T("Recurrence event - lunch"), _T("Recurrence location"),
                                 uScheduleID);
    // The pattern below is fetched after the event was made a series. This is the last event, so a
    // failure here costs only the series.
    if (!ptrEvent || !ptrEvent->MakeEventAsRecurrence())
        return;
    CQKVCalendarRecurrencePattern* pPattern = ptrEvent->GetRecurrencePattern();
    if (pPattern)
    {
        // 1899-12-30 is day zero of OLE dates, so this value is a bare time of day. With a shift
        // of two hours the series starts at 15:08 instead of 13:08.
        pPattern->SetStartTime(COleDateTime(1899, 12, 30, 13, 8, 0) + spShift);
        pPattern->SetDurationMinutes(90);
        // Taken from the clock without spShift, so the series covers the current month whatever
        // the shift is.
        COleDateTime dtToday = CQKVCalendarUtils::ResetTime(CQKVCalendarUtils::GetCurrentDateTime());
        int nYear = dtToday.GetYear(), nMonth = dtToday.GetMonth();
        pPattern->SetPatternStartDate(COleDateTime(nYear, nMonth, 1, 0, 0, 0));
        // The last day of a month is the day before the next month's first, which needs no table
        // of month lengths: in February 2008, 1 March less one day is the 29th. December has to
        // step the year, as there is no month 13.
        COleDateTime dtFirstOfNext = nMonth == 12 ? COleDateTime(nYear + 1, 1, 1, 0, 0, 0)
                                                  : COleDateTime(nYear, nMonth + 1, 1, 0, 0, 0);
        pPattern->SetPatternEndDate(dtFirstOfNext - COleDateTimeSpan(1, 0, 0, 0));
        QKV_CALENDAR_PATTERN_OPTIONS options = {1, 0, 3, 0};
        pPattern->SetRecurrenceOptions(options);
        // Gives the edited pattern back to the event before the event goes to the provider.
        ptrEvent->UpdateRecurrence(pPattern);
    }
    ptrEvent->SetLabelID(5);
    ptrEvent->SetReminder(TRUE);
    ptrEvent->SetReminderMinutesBeforeStart(10);
    ptrEvent->SetMeeting(TRUE);
    pData->AddEvent(ptrEvent);
}
