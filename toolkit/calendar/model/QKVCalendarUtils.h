// Date arithmetic, tolerant comparison, locale texts, date/time/duration formatting and parsing shared by
// every calendar component.
//
// A family of free functions that keep no date of their own. Two date-times count as the same when they lie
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

// --- Date arithmetic ------------------------------------------------------------------------------

// Local wall-clock now (through the framework's clock seam); invalid only when the conversion fails.
COleDateTime GetCurrentDateTime();

// The date of dt at 00:00 (rounded by half a second first); always marked valid.
COleDateTime ResetTime(const COleDateTime& dt);

// Time of day of dtTime on the date of dtDate.
COleDateTime UpdateDatePart(const COleDateTime& dtTime, const COleDateTime& dtDate);
// Date of dtDate with the time of day of dtTime.
COleDateTime UpdateTimePart(const COleDateTime& dtDate, const COleDateTime& dtTime);

// Fraction of a day since the value's own (rounded) midnight; never negative.
double GetTimeOfDay(const COleDateTime& dt);
// TRUE within half a second after midnight.
BOOL IsZeroTime(const COleDateTime& dt);

// |a - b| <= half a second, or <= one second when bOneSecond.
BOOL IsEqualDateTime(const COleDateTime& a, const COleDateTime& b, BOOL bOneSecond = FALSE);
// Exact comparison: 1 when a > b, -1 when a < b, else 0.
int CompareDateTime(const COleDateTime& a, const COleDateTime& b);

// Whole minutes/days of a span, rounded by half a second; minutes clamped to the int range.
int GetSpanTotalMinutes(const COleDateTimeSpan& span);
int GetSpanTotalDays(const COleDateTimeSpan& span);
// A span of nMinutes; invalid beyond the framework's span range.
COleDateTimeSpan MinutesToSpan(int nMinutes);

// Days of the date's month (February 29 in Gregorian leap years); 0 for an invalid date.
int GetDaysInMonth(const COleDateTime& dt);
int GetDaysInMonth(int nYear, int nMonth);

// Moves dt to day nDay of its month at 00:00; days above 28 are limited to the month's length.
BOOL SetMonthDay(COleDateTime& dt, int nDay);
// Moves dt to the first day, 00:00, of the month nMonths away (signed).
BOOL ShiftDateMonths(COleDateTime& dt, int nMonths);
// ShiftDateMonths, then SetMonthDay.
BOOL ShiftDateMonthsToDay(COleDateTime& dt, int nMonths, int nDay);

// The date itself or the latest earlier date that falls on nFirstDayOfWeek (1 = Sunday .. 7).
COleDateTime GetWeekBeginDate(const COleDateTime& dt, int nFirstDayOfWeek);
// The number of the week that ends on that day, counted in the year of the day that lies
// nFirstWeekOfYearDays - 1 days before it: a week reaching into January is week 1.
int GetWeekNumber(const COleDateTime& dtLastDayOfWeek, int nFirstWeekOfYearDays = 1);

// The last calendar day an event touches: an end at midnight after the start day belongs to the day
// before. A zero date for no event.
COleDateTime GetEventLastDay(const CQKVCalendarEvent* pEvent);
COleDateTime GetEventLastDay(const COleDateTime& dtStart, const COleDateTime& dtEnd);
// dt moved later by the span or by nDays; a result past the last representable second (the midnight
// after 31 December 9999 ends an all-day event there) is that last second, so that an event's end
// stays a real date.
COleDateTime AddWithinRange(const COleDateTime& dt, const COleDateTimeSpan& span);
COleDateTime AddDaysWithinRange(const COleDateTime& dt, int nDays);

// Moves dt to the n-th (1..4) or last (5) day of its month whose day of week is in the mask
// (bit w-1 for day of week w, 1 = Sunday). FALSE and dt unchanged when none is found.
BOOL FindNthWeekdayOfMonth(COleDateTime& dt, int nWhichDay, int nWhichDayMask);

// Whether a local standard-time value lies in the zone's daylight period of its year.
BOOL IsDaylightPeriod(const TIME_ZONE_INFORMATION& tzi, const COleDateTime& dtStandardTime);

// UTC to the zone's local time. FALSE when a pointer is null or the conversion fails.
BOOL SystemTimeToTzLocalTime(const TIME_ZONE_INFORMATION* pTzi, const SYSTEMTIME* pUtc,
                                    SYSTEMTIME* pLocal);
// The same conversion computed from the zone's rules alone (the path taken where the system offers
// no conversion of its own).
BOOL SystemTimeToTzLocalTimeByRules(const TIME_ZONE_INFORMATION* pTzi, const SYSTEMTIME* pUtc,
                                           SYSTEMTIME* pLocal);

// Whether the system is of the Windows 95/98/Me family.
BOOL IsWin9xSystem();

// --- Locale and formatting ------------------------------------------------------------------------

// The LCID of every locale call of the calendar: LOCALE_USER_DEFAULT unless changed.
LCID GetActiveLocaleId();
// Replaces the active locale (an application's language choice, or a test pinning its locale);
// returns the previous one.
LCID SetActiveLocaleId(LCID lcid);

// A numeric locale value (at most three digits).
int GetLocaleNumber(LCTYPE lcType);
// A locale text of at most nMaxLength characters (terminator included).
CString GetLocaleString(LCTYPE lcType, int nMaxLength);

// A string of the toolkit's string table.
CString LoadResourceString(UINT nID);

// GetDateFormat/GetTimeFormat texts in the active locale (pictures may be NULL for the locale's own).
CString FormatSystemDate(const SYSTEMTIME& st, LPCTSTR pcszFormat);
CString FormatDate(const COleDateTime& dt, LPCTSTR pcszFormat);
CString FormatSystemTime(const SYSTEMTIME& st, LPCTSTR pcszFormat);
CString FormatTime(const COleDateTime& dt, LPCTSTR pcszFormat);
CString FormatTimeOfDay(int nHour, int nMinute, LPCTSTR pcszFormat);

// Hours and minutes only, in the locale's separator, clock and AM/PM position.
CString GetLocaleShortTimeFormat();

// Date-picture editing: removes a token (e.g. "dddd") or the first run of one letter (e.g. all of
// "yyyy") together with the separators that only served it.
CString RemoveFormatToken(const CString& strFormat, LPCTSTR pcszToken);
CString RemoveFormatCharRun(const CString& strFormat, TCHAR chLetter);
void RemoveFormatPart(CString& strFormat, int nPos, int nLength);

// A duration as text ("1 day", "25 hour(s)"); bApproximate picks the largest unit with a count.
CString FormatDuration(int nMinutes, BOOL bApproximate);
// Minutes of a typed duration ("2 h", "1,5 d", "45"); QKV_CALENDAR_NO_DURATION without a number.
int ParseDuration(LPCTSTR pcszText);
// Minutes since midnight of a typed time ("9:30", "9:30 PM", "12:15 AM"); -1 when unreadable.
int ParseTimeOfDay(LPCTSTR pcszText);

void ReplaceNewLinesWithSpaces(CString& str);

// TrackMouseEvent for hWnd.
BOOL StartMouseTracking(DWORD dwFlags, HWND hWnd, DWORD dwHoverTime = HOVER_DEFAULT);


// The same family under the class-like name older callers qualify it with (CQKVCalendarUtils::ResetTime).
namespace CQKVCalendarUtils
{
using ::GetCurrentDateTime;
using ::ResetTime;
using ::UpdateDatePart;
using ::UpdateTimePart;
using ::GetTimeOfDay;
using ::IsZeroTime;
using ::IsEqualDateTime;
using ::CompareDateTime;
using ::GetSpanTotalMinutes;
using ::GetSpanTotalDays;
using ::MinutesToSpan;
using ::GetDaysInMonth;
using ::SetMonthDay;
using ::ShiftDateMonths;
using ::ShiftDateMonthsToDay;
using ::GetWeekBeginDate;
using ::GetWeekNumber;
using ::GetEventLastDay;
using ::AddWithinRange;
using ::AddDaysWithinRange;
using ::FindNthWeekdayOfMonth;
using ::IsDaylightPeriod;
using ::SystemTimeToTzLocalTime;
using ::SystemTimeToTzLocalTimeByRules;
using ::IsWin9xSystem;
using ::GetActiveLocaleId;
using ::SetActiveLocaleId;
using ::GetLocaleNumber;
using ::GetLocaleString;
using ::LoadResourceString;
using ::FormatSystemDate;
using ::FormatDate;
using ::FormatSystemTime;
using ::FormatTime;
using ::FormatTimeOfDay;
using ::GetLocaleShortTimeFormat;
using ::RemoveFormatToken;
using ::RemoveFormatCharRun;
using ::RemoveFormatPart;
using ::FormatDuration;
using ::ParseDuration;
using ::ParseTimeOfDay;
using ::ReplaceNewLinesWithSpaces;
using ::StartMouseTracking;
} // namespace CQKVCalendarUtils
