// The calendar the provider benchmarks fill: one event in twenty a recurring series with a few changed
// or deleted occurrences, the others single appointments spread over ten years (2020 to 2029).
#pragma once

#include <windows.h>

#include <random>

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/providers/QKVCalendarData.h"

#include "../BenchTiming.h"

namespace
{
// Fills a provider through its public calls with a pseudo-random mix of single appointments and
// recurring series, and tallies what the provider accepted. One generator drives each choice, so
// the order of the draws is part of the data: adding, removing or moving a draw changes everything
// generated after it. A series is built in full and added before its occurrences are read back
// from its pattern and changed or deleted. The tallies let a caller notice refused events by
// comparing singles plus series with the number asked for.
struct Populated
{
    int nSingles = 0;
    int nSeries = 0;
    // Changed and deleted occurrences belong to series already counted, so they are not part of
    // the nEvents total.
    int nChanged = 0;
    int nDeleted = 0;
};

// Fills the provider with nEvents stored events (masters counted as one each).
inline Populated Populate(CQKVCalendarData* pProvider, int nEvents, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const COleDateTime dtFirst(2020, 1, 1, 0, 0, 0);
    // Day offsets run from 0 to 3651, so the last possible start day is 30 December 2029.
    const int nSpanDays = 3652;
    static const TCHAR* const s_apszWords[] = {_T("Meeting"), _T("Review"), _T("Lunch"), _T("Call"),
                                               _T("Dentist"), _T("Planning"), _T("Training"), _T("Visit")};
    Populated p;
    CQKVCalendarDatesArray arDates;
    for (int i = 0; i < nEvents; i++)
    {
        CString strSubject;
        strSubject.Format(_T("%s %d"), s_apszWords[rnd(0, 7)], i);
        COleDateTime dtDay = dtFirst + COleDateTimeSpan((double)rnd(0, nSpanDays - 1));
        // Quarter hours 28 to 76 give starts from 7:00 to 19:00; with at most 180 minutes added,
        // an ordinary event ends by 22:00.
        int nStartMin = rnd(7 * 4, 19 * 4) * 15;
        int nDuration = rnd(1, 12) * 15;

        // Indexes 19, 39, 59 and so on become series, so 10,000 events hold 500 of them.
        if (i % 20 != 19)
        {
            CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
            ptrEvent->SetSubject(strSubject);
            if (rnd(0, 3) == 0)
                ptrEvent->SetLocation(_T("Room 4.12"));
            if (rnd(0, 9) == 0)
                ptrEvent->SetBody(_T("Bring the figures of the last quarter and the draft plan."));
            // One draw splits the singles: 0 to 4 (5%) all-day, 5 to 7 (3%) one to four days long,
            // the rest of ordinary length.
            int nKind = rnd(0, 99);
            if (nKind < 5)
            {
                ptrEvent->SetAllDayEvent(TRUE);
                ptrEvent->SetStartTime(dtDay);
                ptrEvent->SetEndTime(dtDay + COleDateTimeSpan((double)rnd(1, 3)));
            }
            else
            {
                COleDateTime dtStart = dtDay + COleDateTimeSpan(0, 0, nStartMin, 0);
                ptrEvent->SetStartTime(dtStart);
                // A few span several days.
                int nLen = nKind < 8 ? rnd(24 * 60, 4 * 24 * 60) : nDuration;
                ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 0, nLen, 0));
            }
            ptrEvent->SetReminder(rnd(0, 2) == 0);
            ptrEvent->SetLabelID(rnd(0, 10));
            ptrEvent->SetBusyStatus(rnd(0, 3));
            if (pProvider->AddEvent(ptrEvent))
                p.nSingles++;
            continue;
        }

        CQKVCalendarEventPtr ptrMaster = pProvider->CreateNewEvent();
        ptrMaster->SetSubject(strSubject);
        ptrMaster->SetReminder(rnd(0, 1) == 0);
        if (!ptrMaster->MakeEventAsRecurrence())
            continue;
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        // 30 December 1899 is day zero of COleDateTime, so the value carries only a time of day;
        // the date comes from the pattern start date set below.
        pPattern->SetStartTime(COleDateTime(1899, 12, 30, 0, 0, 0) + COleDateTimeSpan(0, 0, nStartMin, 0));
        pPattern->SetDurationMinutes(nDuration);
        QKV_CALENDAR_PATTERN_OPTIONS opt = {};
        // The meaning of the data fields depends on the type, so each case fills its own set and
        // the others stay zero.
        opt.m_nRecurrenceType = rnd(1, 6);
        switch (opt.m_nRecurrenceType)
        {
        case 1: opt.m_nData1 = rnd(0, 3) == 0; opt.m_nData2 = rnd(1, 7); break;
        // The shift sets exactly one bit, from 2 to 32.
        case 2: opt.m_nData1 = rnd(1, 2); opt.m_nData2 = 1 << rnd(1, 5); break;
        case 3: opt.m_nData1 = rnd(1, 3); opt.m_nData2 = rnd(1, 28); break;
        case 4: opt.m_nData1 = rnd(1, 3); opt.m_nData2 = rnd(1, 5); opt.m_nData3 = 1 << rnd(1, 5); break;
        case 5: opt.m_nData1 = rnd(1, 12); opt.m_nData2 = rnd(1, 28); break;
        case 6: opt.m_nData1 = rnd(1, 5); opt.m_nData2 = 1 << rnd(0, 6); opt.m_nData3 = rnd(1, 12); break;
        }
        pPattern->SetRecurrenceOptions(opt);
        pPattern->SetPatternStartDate(dtDay);
        // Half of the series end after a count, four in ten on a date, and one in ten never.
        int nEnd = rnd(0, 9);
        if (nEnd < 5)
            pPattern->SetEndAfterOccurrences(rnd(5, 60));
        else if (nEnd < 9)
            pPattern->SetPatternEndDate(dtDay + COleDateTimeSpan((double)rnd(30, 700)));
        else
            pPattern->SetNoEndDate();
        ptrMaster->UpdateStartEndFromPattern();
        if (!pProvider->AddEvent(ptrMaster))
            continue;
        p.nSeries++;

        // A few of the first occurrences changed or deleted.
        arDates.RemoveAll();
        // The 400-day window keeps the list finite for a series without an end.
        pPattern->GetOccurrencesDates(arDates, dtDay, dtDay + COleDateTimeSpan(400.0));
        int nExceptions = rnd(1, 3);
        // Takes the occurrences at indexes 1, 3 and 5, leaving the first untouched; a series with
        // three dates in the window gets one exception at most, since index 3 is out of range.
        for (int x = 0; x < nExceptions && x * 2 + 1 < arDates.GetSize(); x++)
        {
            COleDateTime dtOcc = arDates[x * 2 + 1];
            COleDateTime dtStart, dtEnd;
            pPattern->GetOccurrenceStartEnd(dtOcc, dtStart, dtEnd);
            CQKVCalendarEventPtr ptrOcc = ptrMaster->CloneForOccurrence(dtStart, dtEnd);
            if (!ptrOcc)
                continue;
            // The second exception is the deletion, so a series has at most one deleted and two
            // changed occurrences.
            if (x == 1)
            {
                if (pProvider->DeleteEvent(ptrOcc))
                    p.nDeleted++;
                continue;
            }
            if (!ptrOcc->MakeAsRException())
                continue;
            ptrOcc->SetSubject(strSubject + _T(" (moved)"));
            // Both ends move by two hours, keeping the length: 19:00 to 22:00 becomes 21:00 to
            // midnight.
            ptrOcc->SetStartTime(dtStart + COleDateTimeSpan(0, 2, 0, 0));
            ptrOcc->SetEndTime(dtEnd + COleDateTimeSpan(0, 2, 0, 0));
            if (pProvider->ChangeEvent(ptrOcc))
                p.nChanged++;
        }
    }
    return p;
}

} // namespace
