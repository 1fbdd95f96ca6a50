// Pieces shared by CTime/CTimeSpan (Time.cpp) and COleDateTime/COleDateTimeSpan (OleDateTime.cpp);
// internal to the framework library.
#pragma once

#include <framework/String.h>

#include <time.h>

// ---------------------------------------------------------------------------------------------
// The proleptic Gregorian calendar

constexpr int kAfxDaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

constexpr bool AfxIsLeapYear(long long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days of year y before the first of month m (1 to 13: 13 gives the length of the year).
constexpr int AfxDaysBeforeMonth(long long y, int m)
{
    return kAfxDaysBeforeMonth[m - 1] + ((m > 2 && AfxIsLeapYear(y)) ? 1 : 0);
}

constexpr int AfxDaysInMonth(long long y, int m)
{
    return AfxDaysBeforeMonth(y, m + 1) - AfxDaysBeforeMonth(y, m);
}

// ---------------------------------------------------------------------------------------------
// Conversions (defined in Time.cpp)

// A time_t (seconds since 1970, UTC) as a FILETIME; false outside 0 .. the last second a
// FILETIME can carry.
bool AfxTimeToFileTime(__time64_t t, FILETIME& ft);

// ---------------------------------------------------------------------------------------------
// Text forms (defined in OleDateTime.cpp)

// strftime-style pictures over a broken-down time (any year).
CString AfxFormatTimePicture(const struct tm& t, LPCTSTR pFormat);

// Span pictures: %D days, %H hours, %M minutes and %S seconds of totalSeconds, %% a percent sign;
// a negative span gets its minus sign before the first number.
CString AfxFormatSpanPicture(unsigned long long totalSeconds, bool negative, LPCTSTR pFormat);
