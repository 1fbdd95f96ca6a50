// Date arithmetic, tolerant comparison, locale texts and the formatting and parsing of dates, times and
// durations for the calendar.
#include "calendar/model/QKVCalendarUtils.h"

#include <framework/Clock.h>
#include <framework/Exceptions.h>

#include "calendar/model/QKVCalendarEvent.h"
#include "common/QKVOsVersionInfo.h"
#include "common/QKVResourceManager.h"
#include "QKVCalendarResource.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>

namespace
{
// The rounding every date part goes through: half a second towards the sign, then towards zero.
double RoundedDays(double dDays)
{
    return dDays >= 0 ? dDays + QKV_CALENDAR_HALF_SECOND : dDays - QKV_CALENDAR_HALF_SECOND;
}

double TruncDays(double dDays)
{
    return std::trunc(dDays);
}

BOOL IsValid(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

// The day number (days since 1899-12-30) of a valid whole day from then to 9999-12-31, else -1. The
// recurrence walks move such days by months many times over: counting the calendar fields directly is
// much cheaper than taking the date apart and putting it together again each time.
long long WholeDayNumber(const COleDateTime& dt)
{
    DATE d = (DATE)dt;
    if (!IsValid(dt) || d < 0 || d > 2958465.0 || d != (DATE)(long long)d)
        return -1;
    return (long long)d;
}

// Letters that GetDateFormat gives a meaning to.
bool IsPictureLetter(TCHAR ch)
{
    switch (ch)
    {
    case _T('d'): case _T('g'): case _T('m'): case _T('y'):
    case _T('D'): case _T('M'): case _T('Y'):
        return true;
    default:
        return false;
    }
}

LCID g_lcidActive = LOCALE_USER_DEFAULT;

// Whether the text begins with the word, ignoring case. An empty word matches nothing.
bool StartsWithNoCase(const CString& strText, const CString& strWord)
{
    int nLen = strWord.GetLength();
    if (nLen == 0 || strText.GetLength() < nLen)
        return false;
    return strText.Left(nLen).CompareNoCase(strWord) == 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Date arithmetic

COleDateTime GetCurrentDateTime()
{
    SYSTEMTIME st = {};
    AfxGetCurrentLocalTime(&st);
    return COleDateTime(st);
}

COleDateTime ResetTime(const COleDateTime& dt)
{
    // The day of any value from the years 100 to 9999 is a date, whatever the status; a value
    // outside them (damaged data) stays invalid: the walks over days would never reach its end.
    const double dDay = TruncDays(RoundedDays((DATE)dt));
    COleDateTime dtResult(dDay);
    if (!(dDay >= -657434.0 && dDay <= 2958465.0))
        dtResult.SetStatus(COleDateTime::invalid);
    return dtResult;
}

COleDateTime UpdateDatePart(const COleDateTime& dtTime, const COleDateTime& dtDate)
{
    return ResetTime(dtDate) + COleDateTimeSpan(GetTimeOfDay(dtTime));
}

COleDateTime UpdateTimePart(const COleDateTime& dtDate, const COleDateTime& dtTime)
{
    return UpdateDatePart(dtTime, dtDate);
}

double GetTimeOfDay(const COleDateTime& dt)
{
    double x = (DATE)dt;
    double dDay = TruncDays(RoundedDays(x));
    double dTime = std::fabs(x - dDay);
    if (TruncDays(x) == dDay)
        return dTime;
    // Within half a second before midnight: the value already belongs to the next day.
    return dTime + QKV_CALENDAR_HALF_SECOND;
}

BOOL IsZeroTime(const COleDateTime& dt)
{
    return std::fabs(GetTimeOfDay(dt)) < QKV_CALENDAR_HALF_SECOND;
}

BOOL IsEqualDateTime(const COleDateTime& a, const COleDateTime& b, BOOL bOneSecond)
{
    double dDiff = std::fabs((DATE)a - (DATE)b);
    return dDiff <= (bOneSecond ? QKV_CALENDAR_ONE_SECOND : QKV_CALENDAR_HALF_SECOND);
}

int CompareDateTime(const COleDateTime& a, const COleDateTime& b)
{
    if ((DATE)a > (DATE)b)
        return 1;
    if ((DATE)b > (DATE)a)
        return -1;
    return 0;
}

int GetSpanTotalMinutes(const COleDateTimeSpan& span)
{
    double dMinutes = RoundedDays(span.GetTotalDays()) * 24.0 * 60.0;
    if (dMinutes >= 2147483647.0)
        return INT_MAX;
    if (dMinutes <= -2147483648.0)
        return INT_MIN;
    return (int)dMinutes;
}

int GetSpanTotalDays(const COleDateTimeSpan& span)
{
    double dDays = RoundedDays(span.GetTotalDays());
    if (dDays >= 2147483647.0)
        return INT_MAX;
    if (dDays <= -2147483648.0)
        return INT_MIN;
    return (int)dDays;
}

COleDateTimeSpan MinutesToSpan(int nMinutes)
{
    double dDays = (double)nMinutes / (24.0 * 60.0);
    COleDateTimeSpan span(dDays);
    if (std::fabs(dDays) > 3615897.0)
        span.SetStatus(COleDateTimeSpan::invalid);
    return span;
}

int GetDaysInMonth(int nYear, int nMonth)
{
    switch (nMonth)
    {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        if (nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0))
            return 29;
        return 28;
    default:
        return 0;
    }
}

int GetDaysInMonth(const COleDateTime& dt)
{
    if (!IsValid(dt))
        return 0;
    return GetDaysInMonth(dt.GetYear(), dt.GetMonth());
}

// The date becomes that day of its month at 00:00; a day the month does not have leaves it invalid.
BOOL SetMonthDay(COleDateTime& dt, int nDay)
{
    const long long nDayNumber = WholeDayNumber(dt);
    int nYear = -1, nMonth = -1, nOldDay = 0;
    if (nDayNumber >= 0)
    {
        AfxCivilFromDayNumber(nDayNumber, nYear, nMonth, nOldDay);
    }
    else if (IsValid(dt))
    {
        nYear = dt.GetYear();
        nMonth = dt.GetMonth();
    }
    if (nDay > 28)
    {
        const int nDays = GetDaysInMonth(nYear, nMonth);
        if (nDays == 0)
            return FALSE;
        nDay = std::min(nDay, nDays);
    }
    if (nDayNumber >= 0 && nDay >= 1)
    {
        dt = COleDateTime((DATE)AfxDayNumberFromCivil(nYear, nMonth, nDay));
        return TRUE;
    }
    dt.SetDate(nYear, nMonth, nDay);
    return IsValid(dt);
}

BOOL ShiftDateMonths(COleDateTime& dt, int nMonths)
{
    if (!IsValid(dt))
        return FALSE;
    long long nDayNumber = WholeDayNumber(dt);
    int nYear, nMonth, nDay;
    if (nDayNumber >= 0)
    {
        AfxCivilFromDayNumber(nDayNumber, nYear, nMonth, nDay);
    }
    else
    {
        nYear = dt.GetYear();
        nMonth = dt.GetMonth();
    }

    long long k = (long long)nMonth - 1 + nMonths;
    long long nYearShift = k >= 0 ? k / 12 : -((-k + 11) / 12);   // floor(k / 12)
    long long nNewMonth = k - nYearShift * 12 + 1;
    long long nNewYear = nYear + nYearShift;
    if (nNewYear < 100 || nNewYear > 9999)
        return FALSE;

    if (nDayNumber >= 0)
    {
        dt = COleDateTime((DATE)AfxDayNumberFromCivil((int)nNewYear, (int)nNewMonth, 1));
        return TRUE;
    }
    COleDateTime dtNew;
    dtNew.SetDate((int)nNewYear, (int)nNewMonth, 1);
    if (!IsValid(dtNew))
        return FALSE;
    dt = dtNew;
    return TRUE;
}

BOOL ShiftDateMonthsToDay(COleDateTime& dt, int nMonths, int nDay)
{
    COleDateTime dtNew = dt;
    if (!ShiftDateMonths(dtNew, nMonths))
        return FALSE;
    if (!SetMonthDay(dtNew, nDay))
        return FALSE;
    dt = dtNew;
    return TRUE;
}

COleDateTime GetWeekBeginDate(const COleDateTime& dt, int nFirstDayOfWeek)
{
    COleDateTime dtDay = ResetTime(dt);
    int nDayOfWeek = dtDay.GetDayOfWeek();
    int nBack = ((nDayOfWeek - nFirstDayOfWeek) % 7 + 7) % 7;
    return dtDay - COleDateTimeSpan((double)nBack);
}

int GetWeekNumber(const COleDateTime& dtLastDayOfWeek, int nFirstWeekOfYearDays)
{
    COleDateTime dt = dtLastDayOfWeek - COleDateTimeSpan(nFirstWeekOfYearDays - 1, 0, 0, 0);
    return (dt.GetDayOfYear() - 1) / 7 + 1;
}

COleDateTime GetEventLastDay(const CQKVCalendarEvent* pEvent)
{
    if (pEvent == NULL)
        return COleDateTime((DATE)0.0);
    return GetEventLastDay(pEvent->GetStartTime(), pEvent->GetEndTime());
}

COleDateTime GetEventLastDay(const COleDateTime& dtStart, const COleDateTime& dtEnd)
{
    COleDateTime dtStartDay = ResetTime(dtStart);
    COleDateTime dtEndDay = ResetTime(dtEnd);
    if (IsZeroTime(dtEnd) && dtStartDay < dtEndDay)
        return dtEndDay - COleDateTimeSpan(1.0);
    return dtEndDay;
}

COleDateTime AddWithinRange(const COleDateTime& dt, const COleDateTimeSpan& span)
{
    COleDateTime dtResult = dt + span;
    if (span.GetStatus() == COleDateTimeSpan::valid && span.GetTotalDays() > 0 && IsValid(dt) && !IsValid(dtResult))
        dtResult.SetDateTime(9999, 12, 31, 23, 59, 59);
    return dtResult;
}

COleDateTime AddDaysWithinRange(const COleDateTime& dt, int nDays)
{
    return AddWithinRange(dt, COleDateTimeSpan(nDays, 0, 0, 0));
}

// Moves dt to the nth day of its month that matches the day mask (1 to 4), or the last such day (5, counted
// back from the month's end). Whole days within the calendar's range are counted as plain day numbers,
// which is much cheaper than breaking each day into its calendar fields; other dates take the slow walk.
BOOL FindNthWeekdayOfMonth(COleDateTime& dt, int nWhichDay, int nWhichDayMask)
{
    if (nWhichDay < 1 || nWhichDay > 5 || !IsValid(dt))
        return FALSE;

    COleDateTime dtDay;
    int nStep = 1;
    if (nWhichDay == 5)
    {
        dtDay = dt;
        if (!ShiftDateMonths(dtDay, 1))
            return FALSE;
        dtDay -= COleDateTimeSpan(1.0);
        nStep = -1;
    }
    else
    {
        dtDay.SetDate(dt.GetYear(), dt.GetMonth(), 1);
        if (!IsValid(dtDay))
            return FALSE;
    }

    int nFound = 0;
    int nWanted = nWhichDay == 5 ? 1 : nWhichDay;
    // A whole day well inside the calendar: the days of the week follow each other, so they are
    // counted on from the first instead of each being broken down into its calendar fields.
    DATE dFirst = (DATE)dtDay;
    if (IsValid(dtDay) && dFirst >= 31 && dFirst <= 2958400 && dFirst == (DATE)(long long)dFirst)
    {
        long long nDay = (long long)dFirst;
        for (int i = 0; i < 31; i++, nDay += nStep)
        {
            int nDayOfWeek = (int)((nDay + 6) % 7) + 1;   // day 0, 1899-12-30, was a Saturday
            if ((nWhichDayMask & (1 << (nDayOfWeek - 1))) && ++nFound == nWanted)
            {
                dt = ResetTime(COleDateTime((DATE)nDay));
                return TRUE;
            }
        }
        return FALSE;
    }
    for (int i = 0; i < 31; i++)
    {
        int nDayOfWeek = dtDay.GetDayOfWeek();
        if (nDayOfWeek >= 1 && (nWhichDayMask & (1 << (nDayOfWeek - 1))))
        {
            if (++nFound == nWanted)
            {
                dt = ResetTime(dtDay);
                return TRUE;
            }
        }
        dtDay += COleDateTimeSpan((double)nStep);
    }
    return FALSE;
}

namespace
{
// A transition of the zone's yearly rule (n-th weekday of a month at a time of day) in the given year.
BOOL GetTransition(const SYSTEMTIME& stRule, int nYear, COleDateTime& dtResult)
{
    COleDateTime dt;
    dt.SetDate(nYear, stRule.wMonth, 1);
    if (dt.GetStatus() != COleDateTime::valid || stRule.wDayOfWeek > 6)
        return FALSE;
    if (!FindNthWeekdayOfMonth(dt, stRule.wDay, 1 << stRule.wDayOfWeek))
        return FALSE;
    dtResult = dt + COleDateTimeSpan(0, stRule.wHour, stRule.wMinute, stRule.wSecond);
    return TRUE;
}
} // namespace

BOOL IsDaylightPeriod(const TIME_ZONE_INFORMATION& tzi, const COleDateTime& dtStandardTime)
{
    if (tzi.StandardDate.wMonth == 0 || tzi.DaylightDate.wMonth == 0 || tzi.DaylightBias == 0)
        return FALSE;
    if (!IsValid(dtStandardTime))
        return FALSE;

    int nYear = dtStandardTime.GetYear();
    COleDateTime dtStandard, dtDaylight;
    if (!GetTransition(tzi.StandardDate, nYear, dtStandard) || !GetTransition(tzi.DaylightDate, nYear, dtDaylight))
        return FALSE;

    if (dtStandard < dtDaylight)   // southern hemisphere: daylight time spans the turn of the year
        return dtStandardTime >= dtDaylight || dtStandardTime < dtStandard;
    return dtDaylight <= dtStandardTime && dtStandardTime < dtStandard;
}

BOOL IsWin9xSystem()
{
    return QKVGetOsVersionInfo()->IsWin9x();
}

BOOL SystemTimeToTzLocalTime(const TIME_ZONE_INFORMATION* pTzi, const SYSTEMTIME* pUtc,
                                                SYSTEMTIME* pLocal)
{
    if (pTzi == NULL || pUtc == NULL || pLocal == NULL)
        return FALSE;
    if (IsWin9xSystem())
        return SystemTimeToTzLocalTimeByRules(pTzi, pUtc, pLocal);
    return ::SystemTimeToTzSpecificLocalTime(const_cast<TIME_ZONE_INFORMATION*>(pTzi),
                                             const_cast<SYSTEMTIME*>(pUtc), pLocal);
}

BOOL SystemTimeToTzLocalTimeByRules(const TIME_ZONE_INFORMATION* pTzi, const SYSTEMTIME* pUtc,
                                                       SYSTEMTIME* pLocal)
{
    if (pTzi == NULL || pUtc == NULL || pLocal == NULL)
        return FALSE;

    COleDateTime dtUtc(*pUtc);
    if (!IsValid(dtUtc))
        return FALSE;

    int nBias = pTzi->Bias;
    if (pTzi->StandardDate.wMonth != 0)
        nBias += pTzi->StandardBias;
    COleDateTime dtLocal = dtUtc - MinutesToSpan(nBias);

    if (pTzi->DaylightDate.wMonth != 0 && pTzi->DaylightBias != 0 && IsDaylightPeriod(*pTzi, dtLocal))
        dtLocal -= MinutesToSpan(pTzi->DaylightBias - pTzi->StandardBias);

    if (!IsValid(dtLocal))
        return FALSE;
    return dtLocal.GetAsSystemTime(*pLocal) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------------
// Locale and formatting

LCID GetActiveLocaleId()
{
    return g_lcidActive;
}

LCID SetActiveLocaleId(LCID lcid)
{
    LCID lcidOld = g_lcidActive;
    g_lcidActive = lcid;
    return lcidOld;
}

int GetLocaleNumber(LCTYPE lcType)
{
    TCHAR szValue[4] = {};
    if (!::GetLocaleInfo(GetActiveLocaleId(), lcType, szValue, 4))
        return 0;
    return _wtoi(szValue);
}

// A value that does not fit the length (its terminator included) gives nothing, as GetLocaleInfo does.
CString GetLocaleString(LCTYPE lcType, int nMaxLength)
{
    if (nMaxLength <= 0)
        AfxThrowInvalidArgException();
    CString strValue;
    LPTSTR pBuffer = strValue.GetBuffer(nMaxLength);
    if (!::GetLocaleInfo(GetActiveLocaleId(), lcType, pBuffer, nMaxLength))
        pBuffer[0] = 0;
    strValue.ReleaseBuffer();
    return strValue;
}

CString LoadResourceString(UINT nID)
{
    return QKVGetResourceManager()->LoadString(nID);
}

CString FormatSystemDate(const SYSTEMTIME& st, LPCTSTR pcszFormat)
{
    TCHAR szText[256] = {};
    if (!::GetDateFormat(GetActiveLocaleId(), 0, &st, pcszFormat, szText, 255))
        szText[0] = 0;
    return CString(szText);
}

namespace
{
// GetDateFormat/GetTimeFormat know no years before 1601: such a date is formatted 2000 years later (the
// same weekday, since 2000 years are whole weeks) and the shifted year is put back in the text.
CString ReplaceShiftedYear(CString strText, int nYear)
{
    CString strShifted, strReal;
    strShifted.Format(_T("%d"), nYear + 2000);
    strReal.Format(_T("%d"), nYear);
    strText.Replace(strShifted, strReal);
    return strText;
}
} // namespace

CString FormatDate(const COleDateTime& dt, LPCTSTR pcszFormat)
{
    SYSTEMTIME st = {};
    if (!IsValid(dt) || !dt.GetAsSystemTime(st))
        return CString();
    if (st.wYear > 1601)
        return FormatSystemDate(st, pcszFormat);

    int nYear = st.wYear;
    st.wYear = (WORD)(nYear + 2000);
    return ReplaceShiftedYear(FormatSystemDate(st, pcszFormat), nYear);
}

CString FormatSystemTime(const SYSTEMTIME& st, LPCTSTR pcszFormat)
{
    TCHAR szText[256] = {};
    if (::GetTimeFormat(GetActiveLocaleId(), 0, &st, pcszFormat, szText, 255) && szText[0] != 0)
        return CString(szText);

    SYSTEMTIME stShifted = st;
    stShifted.wYear = (WORD)(st.wYear + 2000);
    szText[0] = 0;
    if (!::GetTimeFormat(GetActiveLocaleId(), 0, &stShifted, pcszFormat, szText, 255))
        szText[0] = 0;
    return ReplaceShiftedYear(CString(szText), st.wYear);
}

CString FormatTime(const COleDateTime& dt, LPCTSTR pcszFormat)
{
    SYSTEMTIME st = {};
    if (!IsValid(dt) || !dt.GetAsSystemTime(st))
        ZeroMemory(&st, sizeof(st));
    return FormatSystemTime(st, pcszFormat);
}

CString FormatTimeOfDay(int nHour, int nMinute, LPCTSTR pcszFormat)
{
    SYSTEMTIME st = {};
    st.wHour = (WORD)nHour;
    st.wMinute = (WORD)nMinute;
    return FormatSystemTime(st, pcszFormat);
}

CString GetLocaleShortTimeFormat()
{
    CString strSeparator = GetLocaleString(LOCALE_STIME, 16);
    BOOL b24Hours = GetLocaleNumber(LOCALE_ITIME) == 1;
    BOOL bLeadingZero = GetLocaleNumber(LOCALE_ITLZERO) == 1;
    BOOL bMarkFirst = GetLocaleNumber(0x1005 /* LOCALE_ITIMEMARKPOSN */) == 1;

    CString strFormat;
    if (b24Hours)
        strFormat = bLeadingZero ? _T("HH") : _T("H");
    else
        strFormat = bLeadingZero ? _T("hh") : _T("h");
    strFormat += strSeparator;
    strFormat += _T("mm");

    if (!b24Hours)
    {
        if (bMarkFirst)
            strFormat = _T("tt ") + strFormat;
        else
            strFormat += _T(" tt");
    }
    return strFormat;
}

// Removes a picture run (such as the year of a date format) together with the separators that only served
// it: those back to the previous picture letter, and those up to the next one when the run was at either
// end of the format. Quoted literals are skipped over as units.
void RemoveFormatPart(CString& strFormat, int nPos, int nLength)
{
    int nTextLen = strFormat.GetLength();
    if (nPos < 0 || nPos > nTextLen || nLength < 0)
        AfxThrowInvalidArgException();

    // (1) the run itself
    strFormat.Delete(nPos, nLength);

    // (2) back to the previous picture letter; what lies between it and the run only served the run
    int nPrev = -1;
    for (int i = nPos - 1; i >= 0; i--)
    {
        TCHAR ch = strFormat[i];
        if (ch == _T('\''))
        {
            // skip the quoted literal back to its opening quote
            i--;
            while (i >= 0 && strFormat[i] != _T('\''))
                i--;
            continue;
        }
        if (IsPictureLetter(ch))
        {
            nPrev = i;
            break;
        }
    }
    int nFrom = nPrev + 1;
    strFormat.Delete(nFrom, nPos - nFrom);

    // (3) forward to the next picture letter; the separators there go too when the run was at an end
    int nLen = strFormat.GetLength();
    int nNext = nFrom;
    bool bLetterAfter = false;
    while (nNext < nLen)
    {
        TCHAR ch = strFormat[nNext];
        if (ch == _T('\''))
        {
            nNext++;
            while (nNext < nLen && strFormat[nNext] != _T('\''))
                nNext++;
            if (nNext < nLen)
                nNext++;
            continue;
        }
        if (IsPictureLetter(ch))
        {
            bLetterAfter = true;
            break;
        }
        nNext++;
    }
    if (nPrev < 0 || !bLetterAfter)
        strFormat.Delete(nFrom, nNext - nFrom);
}

CString RemoveFormatToken(const CString& strFormat, LPCTSTR pcszToken)
{
    CString strResult = strFormat;
    int nTokenLen = pcszToken ? (int)wcslen(pcszToken) : 0;
    if (nTokenLen == 0)
        return strResult;

    int nLen = strResult.GetLength();
    int nStart = 0;
    while (nStart < nLen)
    {
        int nFound = strResult.Find(pcszToken, nStart);
        if (nFound < 0)
            break;
        int nAfter = nFound + nTokenLen;
        if (nAfter < nLen && IsPictureLetter(strResult[nAfter]))
        {
            // part of a longer run ("dd" inside "dddd"): skip the run and the character after it
            while (nAfter < nLen && IsPictureLetter(strResult[nAfter]))
                nAfter++;
            nStart = nAfter + 1;
            continue;
        }
        RemoveFormatPart(strResult, nFound, nTokenLen);
        break;
    }
    return strResult;
}

CString RemoveFormatCharRun(const CString& strFormat, TCHAR chLetter)
{
    CString strResult = strFormat;
    int nFound = strResult.Find(chLetter);
    if (nFound < 0)
        return strResult;
    int nEnd = nFound;
    while (nEnd < strResult.GetLength() && strResult[nEnd] == chLetter)
        nEnd++;
    RemoveFormatPart(strResult, nFound, nEnd - nFound);
    return strResult;
}

namespace
{
// Ready-made duration texts by count, per unit: built once, freed at exit.
struct CDurationTexts
{
    std::map<int, UINT> mapMinutes, mapHours, mapDays, mapWeeks;

    CDurationTexts()
    {
        mapMinutes = {{0, QKV_IDS_CALENDAR_MINUTES_0}, {1, QKV_IDS_CALENDAR_MINUTES_1},
                      {5, QKV_IDS_CALENDAR_MINUTES_5}, {10, QKV_IDS_CALENDAR_MINUTES_10},
                      {15, QKV_IDS_CALENDAR_MINUTES_15}, {30, QKV_IDS_CALENDAR_MINUTES_30}};
        for (int i = 1; i <= 11; i++)
            mapHours[i] = QKV_IDS_CALENDAR_HOURS_1 + (i - 1);
        mapHours[12] = QKV_IDS_CALENDAR_DAYS_0_5;
        mapHours[18] = QKV_IDS_CALENDAR_HOURS_18;
        mapDays = {{1, QKV_IDS_CALENDAR_DAYS_1}, {2, QKV_IDS_CALENDAR_DAYS_2}, {3, QKV_IDS_CALENDAR_DAYS_3}};
        mapWeeks = {{1, QKV_IDS_CALENDAR_WEEKS_1}, {2, QKV_IDS_CALENDAR_WEEKS_2}};
    }
};

const CDurationTexts& GetDurationTexts()
{
    static const CDurationTexts s_texts;
    return s_texts;
}
} // namespace

// Formats a number of minutes in the largest unit that divides it (weeks, days, hours, minutes), or that
// fits when bApproximate; counts with a text of their own (such as "1 week") take it from the resources.
CString FormatDuration(int nMinutes, BOOL bApproximate)
{
    const CDurationTexts& texts = GetDurationTexts();
    const std::map<int, UINT>* pMap;
    UINT nUnitWordID;
    int nCount;

    if ((bApproximate || nMinutes % 10080 == 0) && nMinutes / 10080 != 0)
    {
        pMap = &texts.mapWeeks;
        nUnitWordID = QKV_IDS_CALENDAR_WEEKS;
        nCount = nMinutes / 10080;
    }
    else if (nMinutes / 1440 != 0 && (bApproximate || nMinutes % 1440 == 0))
    {
        pMap = &texts.mapDays;
        nUnitWordID = QKV_IDS_CALENDAR_DAYS;
        nCount = nMinutes / 1440;
    }
    else if (nMinutes / 60 != 0 && (bApproximate || nMinutes % 60 == 0))
    {
        pMap = &texts.mapHours;
        nUnitWordID = QKV_IDS_CALENDAR_HOURS;
        nCount = nMinutes / 60;
    }
    else
    {
        pMap = &texts.mapMinutes;
        nUnitWordID = QKV_IDS_CALENDAR_MINUTES;
        nCount = nMinutes;
    }

    auto it = pMap->find(nCount);
    if (it != pMap->end())
        return LoadResourceString(it->second);

    CString strText;
    strText.Format(_T("%d %s"), nCount, (LPCTSTR)LoadResourceString(nUnitWordID));
    return strText;
}

// Reads a duration typed by the user ("15 min", "1,5 h", "2d") as minutes. The unit words are tried in the
// user interface's language and as fixed short forms; a number without a unit counts minutes. Text without
// digits gives QKV_CALENDAR_NO_DURATION; the result is kept within the int range.
int ParseDuration(LPCTSTR pcszText)
{
    CString strText = pcszText ? pcszText : _T("");
    strText.Trim();

    static const TCHAR szNumberChars[] = _T("-+0123456789,.");
    int nNumberLen = 0;
    bool bDigit = false;
    while (nNumberLen < strText.GetLength() && wcschr(szNumberChars, strText[nNumberLen]) != NULL)
    {
        if (strText[nNumberLen] >= _T('0') && strText[nNumberLen] <= _T('9'))
            bDigit = true;
        nNumberLen++;
    }
    // A sign or a point alone is no number either.
    if (nNumberLen == 0 || !bDigit)
        return QKV_CALENDAR_NO_DURATION;

    CString strNumber = strText.Left(nNumberLen);
    strNumber.Replace(_T(','), _T('.'));
    double dNumber = wcstod(strNumber, NULL);

    CString strUnit = strText.Mid(nNumberLen);
    strUnit.TrimLeft();

    struct UNIT { UINT nWordID; LPCTSTR pcszFixed; int nMultiplier; };
    static const UNIT units[] = {
        {QKV_IDS_CALENDAR_MINUTES_SHORT, _T("min"), 1},
        {QKV_IDS_CALENDAR_HOURS_SHORT, _T("h"), 60},
        {QKV_IDS_CALENDAR_DAYS_SHORT, _T("d"), 1440},
        {QKV_IDS_CALENDAR_WEEKS_SHORT, _T("w"), 10080},
    };
    int nMultiplier = 1;
    for (const UNIT& unit : units)
    {
        if (StartsWithNoCase(strUnit, LoadResourceString(unit.nWordID)) || StartsWithNoCase(strUnit, unit.pcszFixed))
        {
            nMultiplier = unit.nMultiplier;
            break;
        }
    }

    double dMinutes = std::trunc(dNumber * nMultiplier);
    // Keep clear of the "no number" answer and of the int range.
    if (dMinutes >= 2147483647.0)
        return INT_MAX;
    if (dMinutes <= -2147483647.0)
        return -INT_MAX;
    return (int)dMinutes;
}

// Reads "h:mm" with an optional AM/PM designator. In a 12-hour text the hour 12 is the start of its half
// of the day: 12:xx AM is just after midnight and 12:xx PM just after noon.
int ParseTimeOfDay(LPCTSTR pcszText)
{
    CString strText = pcszText ? pcszText : _T("");
    strText.Trim();
    strText.MakeLower();

    CString strPM = GetLocaleString(LOCALE_S2359, 20);
    CString strAM = GetLocaleString(LOCALE_S1159, 20);
    strPM.MakeLower();
    strAM.MakeLower();
    bool bPM = !strPM.IsEmpty() && strText.Find(strPM) >= 0;
    bool bAM = !bPM && !strAM.IsEmpty() && strText.Find(strAM) >= 0;

    int nLen = strText.GetLength();
    int i = 0;
    while (i < nLen && !(strText[i] >= _T('0') && strText[i] <= _T('9')))
        i++;

    int nHours = 0;
    int nHourDigits = 0;
    for (; i < nLen && strText[i] >= _T('0') && strText[i] <= _T('9'); i++, nHourDigits++)
    {
        if (nHours < 100000)   // long digit runs only grow; stop before the int overflows
            nHours = nHours * 10 + (strText[i] - _T('0'));
    }
    if (nHourDigits == 0 || i >= nLen)
        return -1;

    CString strSeparator = GetLocaleString(LOCALE_STIME, 16);
    TCHAR chSep = strText[i];
    if (chSep != _T(':') && (strSeparator.IsEmpty() || chSep != strSeparator[0]))
        return -1;
    i++;

    int nMinutes = 0;
    for (; i < nLen && strText[i] >= _T('0') && strText[i] <= _T('9'); i++)
    {
        if (nMinutes < 100000)
            nMinutes = nMinutes * 10 + (strText[i] - _T('0'));
    }

    if (nHours == 12 && (bAM || bPM))
        nHours = bPM ? 12 : 0;

    int nValue = nHours * 60 + nMinutes;
    if (bPM && nValue < 720)
        nValue += 720;
    if (nValue > 1440)
        nValue %= 1440;
    return nValue;
}

void ReplaceNewLinesWithSpaces(CString& str)
{
    str.Replace(_T('\n'), _T(' '));
}

BOOL StartMouseTracking(DWORD dwFlags, HWND hWnd, DWORD dwHoverTime)
{
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = dwFlags;
    tme.hwndTrack = hWnd;
    tme.dwHoverTime = dwHoverTime;
    return ::TrackMouseEvent(&tme);
}
