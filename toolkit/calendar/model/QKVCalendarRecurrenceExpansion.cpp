// Expansion of a recurrence pattern into the dates of a period and into occurrence events.
//
// Every view expands every series for every day it shows, so a period is never reached by walking
// the series from its start: whole blocks of intervals before the period are skipped by arithmetic,
// and, for a series that ends after a number of occurrences, the occurrences in the skipped blocks
// are counted by arithmetic too. The cost of one day does not depend on how old the series is.

#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "common/QKVPrefetch.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace
{
namespace CUtils = CQKVCalendarUtils;

const int kMaxLimit = 2147483647;

inline BOOL IsValidDate(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

inline void Invalidate(COleDateTime& dt)
{
    dt.SetStatus(COleDateTime::invalid);
}

// An invalid date (left by a failed date operation) is never within the range, which ends a walk.
inline BOOL IsNotAfter(const COleDateTime& dt, const COleDateTime& dtLast)
{
    return IsValidDate(dt) && dt <= dtLast;
}

inline COleDateTime AddDays(const COleDateTime& dt, long long nDays)
{
    return dt + COleDateTimeSpan((double)nDays);
}

inline long long DaysBetween(const COleDateTime& dtFrom, const COleDateTime& dtTo)
{
    return CUtils::GetSpanTotalDays(dtTo - dtFrom);
}

// 1 = Sunday .. 7 = Saturday. The walks ask it of every day they pass: a whole day from 1899-12-30
// on (a Saturday) is counted directly instead of being broken down into its calendar fields.
inline int DayOfWeek(const COleDateTime& dt)
{
    DATE d = (DATE)dt;
    if (dt.GetStatus() == COleDateTime::valid && d >= 0 && d < 2958466.0 && d == (DATE)(long long)d)
        return (int)(((long long)d + 6) % 7) + 1;
    return dt.GetDayOfWeek();
}

// 0 = Monday .. 6 = Sunday: weeks of the weekly kind start on Monday.
inline int MondayIndex(const COleDateTime& dt)
{
    return (DayOfWeek(dt) + 5) % 7;
}

inline int MaskBitOfMondayIndex(int nIndex)
{
    return 1 << ((nIndex + 1) % 7);
}

int CountMaskDays(int nMask)
{
    int nCount = 0;
    for (int i = 0; i < 7; i++)
        if (nMask & (1 << i))
            nCount++;
    return nCount;
}

// Mask days of a Monday-based week that come before the day with Monday index nIndex.
int CountMaskDaysBefore(int nMask, int nIndex)
{
    int nCount = 0;
    for (int i = 0; i < nIndex && i < 7; i++)
        if (nMask & MaskBitOfMondayIndex(i))
            nCount++;
    return nCount;
}

// Monday-to-Friday dates in [dtFrom, dtTo).
long long CountWorkDays(const COleDateTime& dtFrom, const COleDateTime& dtTo)
{
    long long nDays = DaysBetween(dtFrom, dtTo);
    if (nDays <= 0)
        return 0;
    long long nCount = (nDays / 7) * 5;
    int nIndex = MondayIndex(dtFrom);
    for (long long i = 0; i < nDays % 7; i++)
        if ((nIndex + i) % 7 < 5)
            nCount++;
    return nCount;
}

inline int MonthNumber(const COleDateTime& dt)
{
    return dt.GetYear() * 12 + dt.GetMonth() - 1;
}

// Day nDay of the month of dt (clamped to its length), or an invalid date.
COleDateTime MonthDay(COleDateTime dt, int nDay)
{
    if (!CUtils::SetMonthDay(dt, nDay))
        Invalidate(dt);
    return dt;
}

// The first day of the date's month, or an invalid date.
COleDateTime MonthBegin(const COleDateTime& dt)
{
    return MonthDay(CUtils::ResetTime(dt), 1);
}

COleDateTime NthWeekday(COleDateTime dt, int nWhich, int nMask)
{
    if (!IsValidDate(dt) || !CUtils::FindNthWeekdayOfMonth(dt, nWhich, nMask))
        Invalidate(dt);
    return dt;
}

COleDateTime ShiftMonths(COleDateTime dt, long long nMonths)
{
    if (nMonths > 120000 || nMonths < -120000 || !CUtils::ShiftDateMonths(dt, (int)nMonths))
        Invalidate(dt);
    return dt;
}

COleDateTime ShiftYears(COleDateTime dt, int nYears)
{
    if (!CQKVCalendarRecurrencePattern::ShiftDateYears(dt, nYears))
        Invalidate(dt);
    return dt;
}

COleDateTime YearMonthBegin(int nYear, int nMonth)
{
    COleDateTime dt;
    if (nMonth < 1 || nMonth > 12 || nYear < 100 || nYear > 9999)
    {
        Invalidate(dt);
        return dt;
    }
    dt.SetDate(nYear, nMonth, 1);
    return dt;
}

// The running state of one expansion: where the walk may go and how many dates it may still give.
struct CExpansion
{
    CQKVCalendarDatesArray* pDates;   // the dates go here,
    std::vector<int>* pDays;          // or, as day numbers, here
    BOOL bWholeDays;                  // every date given to pDays was a whole day from day 0 on
    COleDateTime dtStart;       // the pattern start date
    COleDateTime dtPeriodFirst;
    COleDateTime dtFirst;       // the later of the period's first day and the start date
    COleDateTime dtLast;
    BOOL bCountFromStart;       // the series ends by count and began before the period
    long long nCount;
    long long nLimit;

    BOOL CanAppend(const COleDateTime& dt) const { return IsNotAfter(dt, dtLast) && nCount < nLimit; }
    void Append(const COleDateTime& dt)
    {
        if (pDays)
        {
            DATE d = (DATE)dt;
            if (IsValidDate(dt) && d >= 0 && d < 2147483647.0 && d == (DATE)(int)d)
                pDays->push_back((int)d);
            else
                bWholeDays = FALSE;
        }
        else
        {
            pDates->Add(dt);
        }
        nCount++;
    }
    void AppendDay(long long nDay)
    {
        if (pDays)
        {
            pDays->push_back((int)nDay);
            nCount++;
            return;
        }
        Append(COleDateTime((DATE)nDay));
    }
};

// The day number of a whole day from 1899-12-30 to 9999-10, where the walks below may count in plain
// integers instead of date objects; -1 for any other value.
const long long kLastPlainDay = 2958000;
inline long long PlainDay(const COleDateTime& dt)
{
    DATE d = (DATE)dt;
    if (!IsValidDate(dt) || d < 0 || d > kLastPlainDay || d != (DATE)(long long)d)
        return -1;
    return (long long)d;
}

// The last whole day not after dtLast, or -1 when the walks must use date objects.
inline long long PlainLastDay(const COleDateTime& dtLast)
{
    DATE d = (DATE)dtLast;
    if (!IsValidDate(dtLast) || d < 0 || d > kLastPlainDay)
        return -1;
    return (long long)d;
}

// Daily expansion: every nth day, or every work day (Monday to Friday). A series begun before the period
// jumps whole steps to it, counting the skipped occurrences when the end is a count; plain day numbers are
// walked when the dates allow, the dates themselves otherwise.
void ExpandDaily(CExpansion& x, const QKV_CALENDAR_PATTERN_OPTIONS& opt)
{
    BOOL bWorkDays = opt.m_nData1 != 0;
    long long nStep = bWorkDays ? 1 : std::max(1, opt.m_nData2);

    COleDateTime dtCur = x.dtStart;
    if (x.dtStart < x.dtPeriodFirst)
    {
        long long nSteps = DaysBetween(x.dtStart, x.dtPeriodFirst) / nStep;
        dtCur = AddDays(x.dtStart, nSteps * nStep);
        if (IsValidDate(dtCur) && dtCur < x.dtPeriodFirst)
        {
            dtCur = AddDays(dtCur, nStep);
            nSteps++;
        }
        if (x.bCountFromStart)
            x.nCount = bWorkDays ? CountWorkDays(x.dtStart, dtCur) : nSteps;
    }

    // The same walk in day numbers (a series walked daily passes many days).
    long long nCur = PlainDay(dtCur), nLast = PlainLastDay(x.dtLast);
    if (nCur >= 0 && nLast >= 0)
    {
        for (; nCur <= nLast && x.nCount < x.nLimit; nCur += nStep)
        {
            int nDayOfWeek = (int)((nCur + 6) % 7) + 1;
            if (!bWorkDays || (nDayOfWeek != 1 && nDayOfWeek != 7))
                x.AppendDay(nCur);
        }
        return;
    }

    while (x.CanAppend(dtCur))
    {
        int nDayOfWeek = DayOfWeek(dtCur);
        if (!bWorkDays || (nDayOfWeek != 1 && nDayOfWeek != 7))
            x.Append(dtCur);
        dtCur = AddDays(dtCur, nStep);
    }
}

// Weekly expansion: every interval-th week (weeks from Monday) on the days of the mask. A series begun long
// before the period jumps whole week blocks to it and counts the occurrences skipped when the end is a
// count; the walk is done on plain day numbers when the dates allow, the slower date walk otherwise.
void ExpandWeekly(CExpansion& x, const QKV_CALENDAR_PATTERN_OPTIONS& opt)
{
    long long nInterval = std::max(1, opt.m_nData1);
    int nMask = opt.m_nData2 & qkvCalendarDayAllWeek;
    if (nMask == 0)
        return;

    const int nMonday = 2;
    COleDateTime dtBlock = CUtils::GetWeekBeginDate(x.dtStart, nMonday);
    if (x.dtStart < x.dtPeriodFirst)
    {
        long long nWeeks = DaysBetween(dtBlock, CUtils::GetWeekBeginDate(x.dtPeriodFirst, nMonday)) / 7;
        long long nBlocks = nWeeks / nInterval;
        dtBlock = AddDays(dtBlock, nBlocks * nInterval * 7);
        if (x.bCountFromStart)
        {
            long long nIntoBlock = DaysBetween(dtBlock, x.dtFirst);
            x.nCount = nBlocks * CountMaskDays(nMask) - CountMaskDaysBefore(nMask, MondayIndex(x.dtStart)) +
                       (nIntoBlock >= 7 ? CountMaskDays(nMask) : CountMaskDaysBefore(nMask, (int)nIntoBlock));
        }
    }
    COleDateTime dtBlockEnd = AddDays(dtBlock, 7);

    COleDateTime dtCur = x.dtFirst;
    // The same walk in day numbers.
    long long nCur = PlainDay(dtCur), nLast = PlainLastDay(x.dtLast), nBlock = PlainDay(dtBlock);
    if (nCur >= 0 && nLast >= 0 && nBlock >= 0)
    {
        long long nBlockEnd = nBlock + 7;
        while (nCur <= nLast && x.nCount < x.nLimit)
        {
            if (nInterval == 1 || (nBlock <= nCur && nCur < nBlockEnd))
            {
                if (nMask & (1 << ((nCur + 6) % 7)))
                    x.AppendDay(nCur);
                nCur++;
            }
            else
            {
                nBlock += nInterval * 7;
                nBlockEnd = nBlock + 7;
                nCur = nBlock;
            }
        }
        return;
    }
    while (IsNotAfter(dtCur, x.dtLast) && x.nCount < x.nLimit)
    {
        if (nInterval == 1 || (dtBlock <= dtCur && dtCur < dtBlockEnd))
        {
            if (nMask & (1 << (DayOfWeek(dtCur) - 1)))
                x.Append(dtCur);
            dtCur = AddDays(dtCur, 1);
        }
        else
        {
            // Left the active week: go straight to the next one.
            dtBlock = AddDays(dtBlock, nInterval * 7);
            dtBlockEnd = AddDays(dtBlock, 7);
            dtCur = dtBlock;
        }
    }
}

// The monthly kinds share their skip: m becomes the first month of the last block of interval months
// that begins at or before the period's month. pfnOccurrence gives the occurrence in a month.
template <class TOccurrence>
void ExpandMonthBlocks(CExpansion& x, long long nInterval, TOccurrence fnOccurrence)
{
    COleDateTime dtStartMonth = MonthBegin(x.dtStart);
    COleDateTime dtMonth = dtStartMonth;
    long long nBlocks = 0;
    if (x.dtStart < x.dtPeriodFirst)
    {
        nBlocks = (MonthNumber(x.dtPeriodFirst) - MonthNumber(x.dtStart)) / nInterval;
        dtMonth = ShiftMonths(dtStartMonth, nBlocks * nInterval);
    }

    COleDateTime dtCand = fnOccurrence(dtMonth);
    if (!IsValidDate(dtCand))
        return;
    COleDateTime dtCur = dtCand;
    if (dtCand < x.dtFirst)
        dtCur = fnOccurrence(ShiftMonths(dtMonth, nInterval));

    if (x.bCountFromStart)
    {
        COleDateTime dtFirstOcc = fnOccurrence(dtStartMonth);
        x.nCount = nBlocks - (IsValidDate(dtFirstOcc) && dtFirstOcc < x.dtStart ? 1 : 0) + (dtCand < x.dtFirst ? 1 : 0);
    }

    while (x.CanAppend(dtCur))
    {
        x.Append(dtCur);
        dtCur = fnOccurrence(ShiftMonths(dtCur, nInterval));
    }
}

// The yearly kinds have no interval: the candidate is the occurrence in the year of the first date
// considered, and a series ending by count counts the years before it from its first occurrence.
template <class TOccurrence>
void ExpandYears(CExpansion& x, int nMonth, TOccurrence fnOccurrence)
{
    COleDateTime dtCand = fnOccurrence(YearMonthBegin(x.dtFirst.GetYear(), nMonth));
    if (!IsValidDate(dtCand))
        return;
    COleDateTime dtCur = dtCand;
    if (dtCand < x.dtFirst)
        dtCur = fnOccurrence(ShiftYears(dtCand, 1));

    if (x.bCountFromStart)
    {
        COleDateTime dtFirstOcc = fnOccurrence(YearMonthBegin(x.dtStart.GetYear(), nMonth));
        x.nCount = (x.dtFirst.GetYear() - x.dtStart.GetYear()) -
                   (IsValidDate(dtFirstOcc) && dtFirstOcc < x.dtStart ? 1 : 0) + (dtCand < x.dtFirst ? 1 : 0);
    }

    while (x.CanAppend(dtCur))
    {
        x.Append(dtCur);
        dtCur = fnOccurrence(ShiftYears(dtCur, 1));
    }
}
} // namespace

BOOL AFXAPI CQKVCalendarRecurrencePattern::ShiftDateYears(COleDateTime& dt, int nYears)
{
    if (!IsValidDate(dt))
        return FALSE;
    long long nYear = (long long)dt.GetYear() + nYears;
    if (nYear < 100 || nYear > 9999)
        return FALSE;
    COleDateTime dtNew;
    dtNew.SetDate((int)nYear, dt.GetMonth(), 1);
    if (!IsValidDate(dtNew))
        return FALSE;
    dt = dtNew;
    return TRUE;
}

BOOL AFXAPI CQKVCalendarRecurrencePattern::ShiftDateYearsToDay(COleDateTime& dt, int nYears, int nDay)
{
    COleDateTime dtNew = dt;
    if (!ShiftDateYears(dtNew, nYears) || !CUtils::SetMonthDay(dtNew, nDay))
        return FALSE;
    dt = dtNew;
    return TRUE;
}

// Answers the series' occurrence days within a period as a range of a sorted array of day numbers.
// Views ask for the same series day after day, so the days are worked out once for a window around
// the period (a month back, nine months ahead) and kept while the rule is the same; the search starts
// where the last one ended. FALSE where the cache cannot answer (a long period, days near the ends of
// the calendar, or days that are not whole), and the caller then expands the series itself.
BOOL CQKVCalendarRecurrencePattern::FindOccurrenceDays(const COleDateTime& dtPeriodStart,
                                                       const COleDateTime& dtPeriodEnd, const int*& rpFirst,
                                                       const int*& rpLast)
{
    // Periods of up to ten months are answered from a window reaching a month back and some nine
    // months ahead: views mostly move on to later days.
    const int nMaxPeriodDays = 300, nMarginBack = 31, nMarginAhead = 270, nLowestDay = 1, nHighestDay = 2958000;
    if (!IsValidDate(dtPeriodStart) || !IsValidDate(dtPeriodEnd) || !IsValidDate(m_dtPatternStartDate))
        return FALSE;
    // Days are mostly asked for as whole days already, which keep their value.
    auto dayOf = [](const COleDateTime& dt) {
        DATE d = (DATE)dt;
        return d >= 0 && d == (DATE)(long long)d ? d : (DATE)CUtils::ResetTime(dt);
    };
    DATE dFirst = dayOf(dtPeriodStart), dLast = dayOf(dtPeriodEnd);
    if (dFirst < nLowestDay + nMarginBack || dLast > nHighestDay - nMarginAhead || dLast < dFirst ||
        dLast - dFirst > nMaxPeriodDays)
        return FALSE;
    int nFirst = (int)dFirst, nLast = (int)dLast;

    COccurrenceDays& rDays = m_occurrenceDays;
    const COleDateTime& dtEnd = m_PatternEnd.m_dtPatternEndDate;
    BOOL bSameRule = rDays.bValid && rDays.options.m_nRecurrenceType == m_Options.m_nRecurrenceType &&
                     rDays.options.m_nData1 == m_Options.m_nData1 && rDays.options.m_nData2 == m_Options.m_nData2 &&
                     rDays.options.m_nData3 == m_Options.m_nData3 && rDays.dtStart == (DATE)m_dtPatternStartDate &&
                     rDays.nStartStatus == (int)m_dtPatternStartDate.GetStatus() &&
                     rDays.nUseEnd == m_PatternEnd.m_nUseEnd && rDays.dtEnd == (DATE)dtEnd &&
                     rDays.nEndStatus == (int)dtEnd.GetStatus() &&
                     rDays.nEndAfter == m_PatternEnd.m_nEndAfterOccurrences;
    if (bSameRule && !rDays.bUsable)
        return FALSE;
    if (!bSameRule || nFirst < rDays.nFirstDay || nLast > rDays.nLastDay)
    {
        rDays.bValid = TRUE;
        rDays.bUsable = FALSE;
        rDays.options = m_Options;
        rDays.dtStart = (DATE)m_dtPatternStartDate;
        rDays.nStartStatus = (int)m_dtPatternStartDate.GetStatus();
        rDays.nUseEnd = m_PatternEnd.m_nUseEnd;
        rDays.dtEnd = (DATE)dtEnd;
        rDays.nEndStatus = (int)dtEnd.GetStatus();
        rDays.nEndAfter = m_PatternEnd.m_nEndAfterOccurrences;
        rDays.nFirstDay = nFirst - nMarginBack;
        rDays.nLastDay = nLast + nMarginAhead;
        rDays.arDays.clear();
        if (!ComputeOccurrences(NULL, &rDays.arDays, COleDateTime((DATE)rDays.nFirstDay), COleDateTime((DATE)rDays.nLastDay)))
        {
            rDays.arDays.clear();
            return FALSE;
        }
        // Only whole days inside the window, in ascending order, can stand for the shorter periods.
        for (size_t i = 0; i < rDays.arDays.size(); i++)
        {
            int d = rDays.arDays[i];
            if (d < rDays.nFirstDay || d > rDays.nLastDay || (i > 0 && d <= rDays.arDays[i - 1]))
            {
                rDays.arDays.clear();
                return FALSE;
            }
        }
        rDays.bUsable = TRUE;
    }
    // Days are mostly asked for one after another: the search starts where the last one ended.
    const int* pBegin = rDays.arDays.data();
    const int* pEnd = pBegin + rDays.arDays.size();
    const int* p = pBegin + std::min(rDays.nHint, rDays.arDays.size());
    if (p < pEnd && *p < nFirst && (p + 1 == pEnd || p[1] >= nFirst))
        p++;
    if ((p == pBegin || p[-1] < nFirst) && (p == pEnd || *p >= nFirst))
        rpFirst = p;
    else
        rpFirst = std::lower_bound(pBegin, pEnd, nFirst);
    const int* pLast = rpFirst;
    while (pLast != pEnd && *pLast <= nLast && pLast - rpFirst < 8)
        pLast++;
    rpLast = pLast != pEnd && *pLast <= nLast ? std::upper_bound(pLast, pEnd, nLast) : pLast;
    rDays.nHint = (size_t)(rpFirst - pBegin);
    return TRUE;
}

void CQKVCalendarRecurrencePattern::GetOccurrencesDates(CQKVCalendarDatesArray& rArDates, COleDateTime dtPeriodStart,
                                                        COleDateTime dtPeriodEnd)
{
    const int* pFirst = NULL;
    const int* pLast = NULL;
    if (FindOccurrenceDays(dtPeriodStart, dtPeriodEnd, pFirst, pLast))
    {
        for (const int* p = pFirst; p != pLast; p++)
            rArDates.Add(COleDateTime((DATE)*p));
        return;
    }
    ComputeOccurrences(&rArDates, NULL, dtPeriodStart, dtPeriodEnd);
}

// The days on which the series occurs within the period, by the rule's kind, into pDates as dates or
// pDays as day numbers. A count-limited series is counted from its first day even when the period
// starts later, so the limit ends it on the right day. Answers FALSE when some day was not a whole day
// from day 0 on, which the day-number cache cannot hold; an invalid rule or period gives no days.
BOOL CQKVCalendarRecurrencePattern::ComputeOccurrences(CQKVCalendarDatesArray* pDates, std::vector<int>* pDays,
                                                       COleDateTime dtPeriodStart, COleDateTime dtPeriodEnd)
{
    if (!IsValidDate(dtPeriodStart) || !IsValidDate(dtPeriodEnd) || !IsValidDate(m_dtPatternStartDate))
        return TRUE;

    CExpansion x;
    x.pDates = pDates;
    x.pDays = pDays;
    x.bWholeDays = TRUE;
    x.dtStart = CUtils::ResetTime(m_dtPatternStartDate);
    x.dtPeriodFirst = CUtils::ResetTime(dtPeriodStart);
    COleDateTime dtPeriodLast = CUtils::ResetTime(dtPeriodEnd) + COleDateTimeSpan(1, 0, 0, -1);
    x.dtFirst = x.dtPeriodFirst > x.dtStart ? x.dtPeriodFirst : x.dtStart;
    x.nCount = 0;
    x.nLimit = kMaxLimit;
    x.bCountFromStart = FALSE;

    switch (m_PatternEnd.m_nUseEnd)
    {
    case qkvCalendarPatternEndDate:
        if (!IsValidDate(m_PatternEnd.m_dtPatternEndDate))
            return TRUE;
        x.dtLast = m_PatternEnd.m_dtPatternEndDate < dtPeriodLast ? m_PatternEnd.m_dtPatternEndDate : dtPeriodLast;
        break;
    case qkvCalendarPatternEndAfterOccurrences:
        x.dtLast = dtPeriodLast;
        x.nLimit = m_PatternEnd.m_nEndAfterOccurrences;
        x.bCountFromStart = x.dtStart < x.dtPeriodFirst;
        break;
    case qkvCalendarPatternNoEndDate:
        x.dtLast = dtPeriodLast;
        break;
    default:
        return TRUE;
    }
    if (!IsValidDate(x.dtLast) || x.nLimit <= 0)
        return TRUE;

    const QKV_CALENDAR_PATTERN_OPTIONS& opt = m_Options;
    switch (opt.m_nRecurrenceType)
    {
    case qkvCalendarRecurrenceDaily:
        ExpandDaily(x, opt);
        break;
    case qkvCalendarRecurrenceWeekly:
        ExpandWeekly(x, opt);
        break;
    case qkvCalendarRecurrenceMonthly:
    {
        int nDay = opt.m_nData2;
        ExpandMonthBlocks(x, std::max(1, opt.m_nData1), [nDay](const COleDateTime& dtMonth) {
            return IsValidDate(dtMonth) ? MonthDay(dtMonth, nDay) : dtMonth;
        });
        break;
    }
    case qkvCalendarRecurrenceMonthNth:
    {
        int nWhich = opt.m_nData2, nMask = opt.m_nData3;
        ExpandMonthBlocks(x, std::max(1, opt.m_nData1),
                          [nWhich, nMask](const COleDateTime& dtMonth) { return NthWeekday(dtMonth, nWhich, nMask); });
        break;
    }
    case qkvCalendarRecurrenceYearly:
    {
        int nDay = opt.m_nData2;
        ExpandYears(x, opt.m_nData1, [nDay](const COleDateTime& dtMonth) {
            return IsValidDate(dtMonth) ? MonthDay(dtMonth, nDay) : dtMonth;
        });
        break;
    }
    case qkvCalendarRecurrenceYearNth:
    {
        int nWhich = opt.m_nData1, nMask = opt.m_nData2;
        ExpandYears(x, opt.m_nData3,
                    [nWhich, nMask](const COleDateTime& dtMonth) { return NthWeekday(dtMonth, nWhich, nMask); });
        break;
    }
    default:
        break;
    }
    return x.bWholeDays;
}

// Adds the occurrences of the series in the period to pEvents: one clone of the master per date, except
// where a stored exception replaces it (the exceptions are added after). A one-day query starts earlier by
// the occurrence's length, so that occurrences begun on the days before and lasting into it are found.
BOOL CQKVCalendarRecurrencePattern::GetOccurrences(CQKVCalendarEvents* pEvents, COleDateTime dtPeriodStart,
                                                   COleDateTime dtPeriodEnd, CQKVCalendarEvent* pMasterEvent)
{
    return ExpandOccurrences(pEvents, dtPeriodStart, dtPeriodEnd, pMasterEvent, TRUE);
}

BOOL CQKVCalendarRecurrencePattern::GetOccurrencesAwayFromExceptions(CQKVCalendarEvents* pEvents,
                                                                     const COleDateTime& dtPeriodStart,
                                                                     const COleDateTime& dtPeriodEnd,
                                                                     CQKVCalendarEvent* pMasterEvent)
{
    return ExpandOccurrences(pEvents, dtPeriodStart, dtPeriodEnd, pMasterEvent, FALSE);
}

BOOL CQKVCalendarRecurrencePattern::ExpandOccurrences(CQKVCalendarEvents* pEvents, const COleDateTime& dtPeriodStart,
                                                      const COleDateTime& dtPeriodEnd, CQKVCalendarEvent* pMasterEvent,
                                                      BOOL bExceptions)
{
    if (!pEvents || !pMasterEvent)
        return FALSE;

    // On a whole day well inside the calendar, an occurrence of this very class starts at the day
    // plus the time of day and lasts the duration (GetOccurrenceStartEnd): those sums are made here,
    // with the time of day worked out once for all the days.
    const bool bSums = HasDaySums();
    const DATE dTimeOfDay = bSums ? CUtils::GetTimeOfDay(m_dtStartTime) : 0;
    const double dDuration = (double)m_nDurationMinutes / (24.0 * 60.0);
    auto isSumDay = [](DATE d) { return d >= 0 && d <= 2958000 && d == (DATE)(long long)d; };

    // A one-day query also has to find the occurrences that began on the days before and last into it.
    COleDateTime dtS, dtE;
    long long nDays;
    if (!isSumDay((DATE)dtPeriodStart) || !GetDaysReachedBySums(nDays))
    {
        GetOccurrenceStartEnd(dtPeriodStart, dtS, dtE);
        nDays = DaysBetween(CUtils::ResetTime(dtS), CUtils::GetEventLastDay(dtS, dtE)) + 1;
    }
    COleDateTime dtQueryStart = dtPeriodStart;
    if ((DATE)dtPeriodStart == (DATE)dtPeriodEnd && dtPeriodStart.GetStatus() == dtPeriodEnd.GetStatus() && nDays > 1)
        dtQueryStart = AddDays(dtPeriodStart, -(nDays - 1));

    // The days kept for short periods spare building a list of dates, unless a derived pattern
    // makes the dates its own way.
    CQKVCalendarDatesArray arDates;
    const int* pFirstDay = NULL;
    const int* pLastDay = NULL;
    if (typeid(*this) != typeid(CQKVCalendarRecurrencePattern) ||
        !FindOccurrenceDays(dtQueryStart, dtPeriodEnd, pFirstDay, pLastDay))
    {
        GetOccurrencesDates(arDates, dtQueryStart, dtPeriodEnd);
        pFirstDay = pLastDay = NULL;
    }
    INT_PTR nDates = pFirstDay ? (INT_PTR)(pLastDay - pFirstDay) : arDates.GetSize();

    COleDateTime dtMasterModified = pMasterEvent->GetLastModificationTime();
    for (INT_PTR i = 0; i < nDates; i++)
    {
        if (pFirstDay && bSums && isSumDay((DATE)pFirstDay[i]))
        {
            const DATE dStart = (DATE)pFirstDay[i] + dTimeOfDay;
            dtS = COleDateTime(dStart);
            dtE = COleDateTime(dStart + dDuration);
        }
        else
        {
            GetOccurrenceStartEnd(pFirstDay ? COleDateTime((DATE)pFirstDay[i]) : arDates[i], dtS, dtE);
        }
        if (bExceptions && FindException(dtS, dtE))
            continue;   // the stored exception is added below instead
        AddOccurrence(pEvents, dtS, dtE, pMasterEvent, dtMasterModified);
    }

    if (bExceptions)
        AddExceptionsInPeriod(pEvents, dtPeriodStart, dtPeriodEnd);
    return TRUE;
}

void CQKVCalendarRecurrencePattern::AddOccurrence(CQKVCalendarEvents* pEvents, const COleDateTime& dtStart,
                                                  const COleDateTime& dtEnd, CQKVCalendarEvent* pMasterEvent,
                                                  const COleDateTime& dtMasterModified)
{
    CQKVSmartPtrInternalT<CQKVCalendarEvent> ptrOcc = pMasterEvent->CloneForOccurrence(dtStart, dtEnd, 0);
    CQKVCalendarEvent* pOcc = ptrOcc.GetInterface();
    if (!pOcc)
        return;
    // A series edited today raises no reminders for occurrences that had already begun.
    if (IsValidDate(dtMasterModified) && pOcc->GetStartTime() < dtMasterModified)
        pOcc->SetReminder(FALSE);
    m_arOccReminders.ApplyToOccurrence(pOcc, this);
    pEvents->Add(ptrOcc.Detach(), FALSE);   // the list takes over the new event's reference
}

bool CQKVCalendarRecurrencePattern::HasDaySums() const
{
    return typeid(*this) == typeid(CQKVCalendarRecurrencePattern) && m_nDurationMinutes >= 0 &&
           m_nDurationMinutes <= 366 * 24 * 60;
}

bool CQKVCalendarRecurrencePattern::GetDaysReachedBySums(long long& rnDays) const
{
    if (!HasDaySums())
        return false;
    // Unless the start or the end lies within two seconds of a midnight, where rounding to the second
    // decides the day, an occurrence reaches the whole days from the start's time of day to the end,
    // plus one.
    const double dMargin = 2.0 / 86400, dTimeOfDay = CUtils::GetTimeOfDay(m_dtStartTime);
    const double dEndOffset = dTimeOfDay + (double)m_nDurationMinutes / (24.0 * 60.0);
    const double dEndTime = dEndOffset - std::floor(dEndOffset);
    if (!(dTimeOfDay >= dMargin && dTimeOfDay <= 1 - dMargin && dEndTime >= dMargin && dEndTime <= 1 - dMargin))
        return false;
    rnDays = (long long)std::floor(dEndOffset) + 1;
    return true;
}

BOOL CQKVCalendarRecurrencePattern::IsOneDayOccurrence() const
{
    long long nDays;
    return GetDaysReachedBySums(nDays) && nDays == 1;
}

BOOL CQKVCalendarRecurrencePattern::AddOccurrenceStartingOn(CQKVCalendarEvents* pEvents, int nDay,
                                                            CQKVCalendarEvent* pMasterEvent)
{
    if (!pEvents || !pMasterEvent)
        return FALSE;
    if (nDay < 0 || nDay > 2958000 || !IsOneDayOccurrence())
    {
        const COleDateTime dtDay((DATE)nDay);
        return GetOccurrencesAwayFromExceptions(pEvents, dtDay, dtDay, pMasterEvent);
    }
    // The sums of ExpandOccurrences for that day.
    const DATE dStart = (DATE)nDay + CUtils::GetTimeOfDay(m_dtStartTime);
    AddOccurrence(pEvents, COleDateTime(dStart), COleDateTime(dStart + (double)m_nDurationMinutes / (24.0 * 60.0)),
                  pMasterEvent, pMasterEvent->GetLastModificationTime());
    return TRUE;
}

void CQKVCalendarRecurrencePattern::PrefetchForOneOccurrence() const
{
    const char* pEnd = reinterpret_cast<const char*>(&m_nDurationMinutes + 1);
    QKVPrefetchBytes(this, (size_t)(pEnd - reinterpret_cast<const char*>(this)));
}

void CQKVCalendarRecurrencePattern::PrefetchForExpansion(int nStep, BOOL bExceptions) const
{
    if (!bExceptions && nStep > 1)
        return;
    switch (nStep)
    {
    case 0:
        QKVPrefetchObject(this);
        break;
    case 1:
        if (bExceptions)
            QKVPrefetchObject(m_pExceptions);
        if (!m_occurrenceDays.arDays.empty())
            __builtin_prefetch(m_occurrenceDays.arDays.data() + std::min(m_occurrenceDays.nHint, m_occurrenceDays.arDays.size() - 1));
        if (m_arOccReminders.GetSize() > 0)
            __builtin_prefetch(m_arOccReminders.GetData());
        break;
    case 2:
        if (m_pExceptions->GetCount() > 0)
            QKVPrefetchBytes(m_pExceptions->GetData(), m_pExceptions->GetCount() * sizeof(CQKVCalendarEvent*));
        break;
    case 3:
        for (int i = 0; i < m_pExceptions->GetCount() && i < 8; i++)
            if (CQKVCalendarEvent* pException = m_pExceptions->GetAt(i, FALSE))
                QKVPrefetchObject(pException);
        break;
    }
}

BOOL CQKVCalendarRecurrencePattern::AddExceptionsInPeriod(CQKVCalendarEvents* pEvents, COleDateTime dtPeriodStart,
                                                          COleDateTime dtPeriodEnd)
{
    if (!pEvents)
        return FALSE;
    COleDateTime dtFirst = CUtils::ResetTime(dtPeriodStart);
    COleDateTime dtLast = CUtils::ResetTime(dtPeriodEnd);
    for (int i = 0; i < m_pExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = m_pExceptions->GetAt(i, FALSE);
        if (!pException || pException->IsRExceptionDeleted())
            continue;
        COleDateTime dtExcFirst = CUtils::ResetTime(pException->GetStartTime());
        COleDateTime dtExcLast = CUtils::ResetTime(pException->GetEndTime());
        if (dtExcFirst <= dtLast && dtFirst <= dtExcLast)
            pEvents->Add(pException, TRUE);
    }
    return TRUE;
}
