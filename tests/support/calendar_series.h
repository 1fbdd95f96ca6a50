// Daily series for calendar tests: most tests of series need one, and only its times and length vary.
#pragma once

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"

namespace dm_test
{
// Makes pMaster the master of a series that occurs every day from dtFirstDay, at nHour:00 for nMinutes,
// nCount times (0: with no end), and gives the master its first occurrence's times.
// False when the event cannot become a series (it is one already, or has no provider).
inline bool MakeDailySeries(CQKVCalendarEvent* pMaster, COleDateTime dtFirstDay, int nHour, int nMinutes, int nCount)
{
    if (!pMaster->MakeEventAsRecurrence())
        return false;
    CQKVCalendarRecurrencePattern* pPattern = pMaster->GetRecurrencePattern();
    pPattern->SetStartTime(COleDateTime(1899, 12, 30, nHour, 0, 0));
    pPattern->SetDurationMinutes(nMinutes);
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    pPattern->SetRecurrenceOptions(options);
    pPattern->SetPatternStartDate(dtFirstDay);
    if (nCount)
        pPattern->SetEndAfterOccurrences(nCount);
    else
        pPattern->SetNoEndDate();
    pMaster->UpdateStartEndFromPattern();
    return true;
}
} // namespace dm_test
