// Date arithmetic, tolerant comparison, locale texts, date/time/duration formatting and parsing shared by
// every calendar component.
//
// All members are static and keep no date of their own. Two date-times count as the same when they lie
// at most half a second apart (one second for event identity); date parts are taken by adding half a
// second (subtracting it for negative values) and truncating, so that a value a few milliseconds before
// midnight belongs to the next day. Every locale call goes through GetActiveLocaleId(), and every unit
// word comes from the string table so that it can be translated.
#pragma once

#include <framework/Core.h>
#include <framework/String.h>
#include <framework/OleDateTime.h>
#include <framework/Collections.h>

class CQKVCalendarEvent;

// Tolerances in days.
constexpr double QKV_CALENDAR_HALF_SECOND = 0.5 / (24.0 * 60.0 * 60.0);
constexpr double QKV_CALENDAR_ONE_SECOND = 1.0 / (24.0 * 60.0 * 60.0);

// Answer of ParseDuration for a text without a number.
constexpr int QKV_CALENDAR_NO_DURATION = INT_MIN;

class CQKVCalendarUtils
{
public:
    // --- Date arithmetic ------------------------------------------------------------------------------

    // Local wall-clock now (through the framework's clock seam); invalid only when the conversion fails.
    static COleDateTime GetCurrentDateTime();

    // The date of dt at 00:00 (rounded by half a second first); always marked valid.
    static COleDateTime ResetTime(const COleDateTime& dt);

    // Time of day of dtTime on the date of dtDate.
    static COleDateTime UpdateDatePart(const COleDateTime& dtTime, const COleDateTime& dtDate);
    // Date of dtDate with the time of day of dtTime.
    static COleDateTime UpdateTimePart(const COleDateTime& dtDate, const COleDateTime& dtTime);

    // Fraction of a day since the value's own (rounded) midnight; never negative.
    static double GetTimeOfDay(const COleDateTime& dt);
    // TRUE within half a second after midnight.
    static BOOL IsZeroTime(const COleDateTime& dt);

    // |a - b| <= half a second, or <= one second when bOneSecond.
    static BOOL IsEqualDateTime(const COleDateTime& a, const COleDateTime& b, BOOL bOneSecond = FALSE);
    // Exact comparison: 1 when a > b, -1 when a < b, else 0.
    static int CompareDateTime(const COleDateTime& a, const COleDateTime& b);

    // Whole minutes/days of a span, rounded by half a second; minutes clamped to the int range.
    static int GetSpanTotalMinutes(const COleDateTimeSpan& span);
    static int GetSpanTotalDays(const COleDateTimeSpan& span);
    // A span of nMinutes; invalid beyond the framework's span range.
    static COleDateTimeSpan MinutesToSpan(int nMinutes);

    // Days of the date's month (February 29 in Gregorian leap years); 0 for an invalid date.
    static int GetDaysInMonth(const COleDateTime& dt);
    static int GetDaysInMonth(int nYear, int nMonth);

    // Moves dt to day nDay of its month at 00:00; days above 28 are limited to the month's length.
    static BOOL SetMonthDay(COleDateTime& dt, int nDay);
    // Moves dt to the first day, 00:00, of the month nMonths away (signed).
    static BOOL ShiftDateMonths(COleDateTime& dt, int nMonths);
    // ShiftDateMonths, then SetMonthDay.
    static BOOL ShiftDateMonthsToDay(COleDateTime& dt, int nMonths, int nDay);

    // The date itself or the latest earlier date that falls on nFirstDayOfWeek (1 = Sunday .. 7).
    static COleDateTime GetWeekBeginDate(const COleDateTime& dt, int nFirstDayOfWeek);
    // The number of the week that ends on that day, counted in the year of the day that lies
    // nFirstWeekOfYearDays - 1 days before it: a week reaching into January is week 1.
    static int GetWeekNumber(const COleDateTime& dtLastDayOfWeek, int nFirstWeekOfYearDays = 1);

    // The last calendar day an event touches: an end at midnight after the start day belongs to the day
    // before. A zero date for no event.
    static COleDateTime GetEventLastDay(const CQKVCalendarEvent* pEvent);
    static COleDateTime GetEventLastDay(const COleDateTime& dtStart, const COleDateTime& dtEnd);
    // dt moved later by the span or by nDays; a result past the last representable second (the midnight
    // after 31 December 9999 ends an all-day event there) is that last second, so that an event's end
    // stays a real date.
    static COleDateTime AddWithinRange(const COleDateTime& dt, const COleDateTimeSpan& span);
    static COleDateTime AddDaysWithinRange(const COleDateTime& dt, int nDays);

    // Moves dt to the n-th (1..4) or last (5) day of its month whose day of week is in the mask
    // (bit w-1 for day of week w, 1 = Sunday). FALSE and dt unchanged when none is found.
    static BOOL FindNthWeekdayOfMonth(COleDateTime& dt, int nWhichDay, int nWhichDayMask);

    // Whether a local standard-time value lies in the zone's daylight period of its year.
    static BOOL IsDaylightPeriod(const TIME_ZONE_INFORMATION& tzi, const COleDateTime& dtStandardTime);

    // UTC to the zone's local time. FALSE when a pointer is null or the conversion fails.
    static BOOL SystemTimeToTzLocalTime(const TIME_ZONE_INFORMATION* pTzi, const SYSTEMTIME* pUtc,
                                        SYSTEMTIME* pLocal);
    // The same conversion computed from the zone's rules alone (the path taken where the system offers
    // no conversion of its own).
    static BOOL SystemTimeToTzLocalTimeByRules(const TIME_ZONE_INFORMATION* pTzi, const SYSTEMTIME* pUtc,
                                               SYSTEMTIME* pLocal);

    // Whether the system is of the Windows 95/98/Me family.
    static BOOL IsWin9xSystem();

    // --- Locale and formatting ------------------------------------------------------------------------

    // The LCID of every locale call of the calendar: LOCALE_USER_DEFAULT unless changed.
    static LCID GetActiveLocaleId();
    // Replaces the active locale (an application's language choice, or a test pinning its locale);
    // returns the previous one.
    static LCID SetActiveLocaleId(LCID lcid);

    // A numeric locale value (at most three digits).
    static int GetLocaleNumber(LCTYPE lcType);
    // A locale text of at most nMaxLength characters (terminator included).
    static CString GetLocaleString(LCTYPE lcType, int nMaxLength);

    // A string of the toolkit's string table.
    static CString LoadResourceString(UINT nID);

    // GetDateFormat/GetTimeFormat texts in the active locale (pictures may be NULL for the locale's own).
    static CString FormatSystemDate(const SYSTEMTIME& st, LPCTSTR pcszFormat);
    static CString FormatDate(const COleDateTime& dt, LPCTSTR pcszFormat);
    static CString FormatSystemTime(const SYSTEMTIME& st, LPCTSTR pcszFormat);
    static CString FormatTime(const COleDateTime& dt, LPCTSTR pcszFormat);
    static CString FormatTimeOfDay(int nHour, int nMinute, LPCTSTR pcszFormat);

    // Hours and minutes only, in the locale's separator, clock and AM/PM position.
    static CString GetLocaleShortTimeFormat();

    // Date-picture editing: removes a token (e.g. "dddd") or the first run of one letter (e.g. all of
    // "yyyy") together with the separators that only served it.
    static CString RemoveFormatToken(const CString& strFormat, LPCTSTR pcszToken);
    static CString RemoveFormatCharRun(const CString& strFormat, TCHAR chLetter);
    static void RemoveFormatPart(CString& strFormat, int nPos, int nLength);

    // A duration as text ("1 day", "25 hour(s)"); bApproximate picks the largest unit with a count.
    static CString FormatDuration(int nMinutes, BOOL bApproximate);
    // Minutes of a typed duration ("2 h", "1,5 d", "45"); QKV_CALENDAR_NO_DURATION without a number.
    static int ParseDuration(LPCTSTR pcszText);
    // Minutes since midnight of a typed time ("9:30", "9:30 PM", "12:15 AM"); -1 when unreadable.
    static int ParseTimeOfDay(LPCTSTR pcszText);

    static void ReplaceNewLinesWithSpaces(CString& str);

    // TrackMouseEvent for hWnd.
    static BOOL StartMouseTracking(DWORD dwFlags, HWND hWnd, DWORD dwHoverTime = HOVER_DEFAULT);

private:
    CQKVCalendarUtils() = delete;
};

// The two comparisons as free functions, as the drawing code and the views call them.
inline int CompareDateTime(const COleDateTime& a, const COleDateTime& b)
{
    return CQKVCalendarUtils::CompareDateTime(a, b);
}
inline BOOL IsEqualDateTime(const COleDateTime& a, const COleDateTime& b, BOOL bOneSecond = FALSE)
{
    return CQKVCalendarUtils::IsEqualDateTime(a, b, bOneSecond);
}
