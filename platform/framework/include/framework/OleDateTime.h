// OleDateTime.h: COleDateTime (an OLE DATE with a status) and COleDateTimeSpan (a signed number of
// days with a status), with their arithmetic, text forms and archive forms.
//
// An OLE DATE counts days from 1899-12-30 00:00; the fraction is the time of day. Before that day the
// whole part is negative but the fraction still counts forward from midnight (-1.25 is 1899-12-29
// 06:00), so the value is not monotonic in time. All arithmetic and comparisons therefore work on
// the "linear" form (plain days from the epoch) and convert back. Getters round to the nearest second
// (half a second rounds up) and answer AFX_OLE_DATETIME_ERROR when the value is not a valid date in
// the years 100 to 9999.
#pragma once

#include <framework/Core.h>
#include <framework/String.h>
#include <framework/CollTempl.h>

#include <time.h>

// winbase.h maps GetCurrentTime() to GetTickCount(); the framework uses the name for its own members.
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

#define AFX_OLE_DATETIME_ERROR (-1)
#define AFX_OLE_DATETIME_HALFSECOND (1.0 / (2.0 * (60.0 * 60.0 * 24.0)))

class CArchive;
class COleDateTimeSpan;

class COleDateTime
{
public:
    enum DateTimeStatus
    {
        valid = 0,
        invalid = 1,
        null = 2,
        error = invalid
    };

    // The local date and time now, read through the framework clock (tests can fix it).
    static COleDateTime WINAPI GetCurrentTime();

    COleDateTime() : m_dt(0.0), m_status(valid) {}
    COleDateTime(const COleDateTime& dateSrc) = default;
    COleDateTime(const VARIANT& varSrc);
    COleDateTime(DATE dtSrc) : m_dt(dtSrc), m_status(valid) {}
    COleDateTime(__time64_t timeSrc);
    COleDateTime(const SYSTEMTIME& systimeSrc);
    COleDateTime(const FILETIME& filetimeSrc);
    COleDateTime(const UDATE& udate);
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    COleDateTime(WORD wDosDate, WORD wDosTime);

    COleDateTime& operator=(const COleDateTime& dateSrc) = default;
    COleDateTime& operator=(const VARIANT& varSrc);
    COleDateTime& operator=(DATE dtSrc);
    COleDateTime& operator=(const __time64_t& timeSrc);
    COleDateTime& operator=(const SYSTEMTIME& systimeSrc);
    COleDateTime& operator=(const FILETIME& filetimeSrc);
    COleDateTime& operator=(const UDATE& udate);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    operator DATE() const { return m_dt; }

    // Each answers false (and leaves the output alone) when the value is not a valid date.
    bool GetAsSystemTime(SYSTEMTIME& sysTime) const;
    bool GetAsUDATE(UDATE& udate) const;

    int GetYear() const;
    int GetMonth() const;      // 1 .. 12
    int GetDay() const;        // 1 .. 31
    int GetHour() const;       // 0 .. 23
    int GetMinute() const;     // 0 .. 59
    int GetSecond() const;     // 0 .. 59
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const;  // 1 = 1 January

    // Comparisons follow time order (through the linear form); == also needs equal statuses.
    bool operator==(const COleDateTime& date) const;
    bool operator!=(const COleDateTime& date) const { return !(*this == date); }
    bool operator<(const COleDateTime& date) const;
    bool operator>(const COleDateTime& date) const;
    bool operator<=(const COleDateTime& date) const;
    bool operator>=(const COleDateTime& date) const;

    // A null operand gives a null result, else an invalid operand an invalid one; a result outside
    // the years 100 .. 9999 is invalid.
    COleDateTime operator+(const COleDateTimeSpan& dateSpan) const;
    COleDateTime operator-(const COleDateTimeSpan& dateSpan) const;
    COleDateTime& operator+=(const COleDateTimeSpan& dateSpan);
    COleDateTime& operator-=(const COleDateTimeSpan& dateSpan);
    COleDateTimeSpan operator-(const COleDateTime& date) const;

    // Each returns the new status (0 = valid); an impossible date leaves the value and makes the
    // status invalid.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay);
    int SetTime(int nHour, int nMin, int nSec);

    // Parses text the way the system's variant conversion does (VarDateFromStr). On failure the
    // value becomes 0, the status invalid and the answer false.
    bool ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);

    // The locale's text (VarBstrFromDate; VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY select a part).
    // Throws COleException when the system conversion fails.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    // strftime-style pictures (%Y %m %d %H %M %S %I %p %a %A %b %B %j %w %U %W %c %x %X %y %z %Z %%
    // and the '#' flag), in the "C" locale's words, for every year from 100 to 9999.
    CString Format(LPCTSTR lpszFormat) const;
    CString Format(UINT nFormatID) const;

    DATE m_dt;
    DateTimeStatus m_status;

    // Linear days from the epoch for a DATE and back (exposed for the span and variant code).
    static double WINAPI DateToLinear(DATE dt);
    static DATE WINAPI LinearToDate(double dbl);

private:
    bool SetFromSystemTime(const SYSTEMTIME& st);
    void CheckRange();
    friend CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc);
};

class COleDateTimeSpan
{
public:
    enum DateTimeSpanStatus
    {
        valid = 0,
        invalid = 1,
        null = 2,
        error = invalid
    };

    COleDateTimeSpan() : m_span(0.0), m_status(valid) {}
    COleDateTimeSpan(double dblSpanSrc);
    COleDateTimeSpan(const COleDateTimeSpan& dateSpanSrc) = default;
    COleDateTimeSpan(long lDays, int nHours, int nMins, int nSecs);

    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }

    // The whole span in the unit, not rounded.
    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24.0; }
    double GetTotalMinutes() const { return m_span * 24.0 * 60.0; }
    double GetTotalSeconds() const { return m_span * 24.0 * 60.0 * 60.0; }

    // Components of the span rounded to the nearest second (half a second away from zero); each
    // carries the span's sign: -1.5 days is -1 day and -12 hours.
    long GetDays() const;
    long GetHours() const;
    long GetMinutes() const;
    long GetSeconds() const;

    COleDateTimeSpan& operator=(const COleDateTimeSpan& dateSpanSrc) = default;
    COleDateTimeSpan& operator=(double dblSpanSrc);

    bool operator==(const COleDateTimeSpan& dateSpan) const;
    bool operator!=(const COleDateTimeSpan& dateSpan) const { return !(*this == dateSpan); }
    bool operator<(const COleDateTimeSpan& dateSpan) const { return m_span < dateSpan.m_span; }
    bool operator>(const COleDateTimeSpan& dateSpan) const { return m_span > dateSpan.m_span; }
    bool operator<=(const COleDateTimeSpan& dateSpan) const { return m_span <= dateSpan.m_span; }
    bool operator>=(const COleDateTimeSpan& dateSpan) const { return m_span >= dateSpan.m_span; }

    COleDateTimeSpan operator+(const COleDateTimeSpan& dateSpan) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& dateSpan) const;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& dateSpan);
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& dateSpan);
    COleDateTimeSpan operator-() const;

    operator double() const { return m_span; }

    void SetDateTimeSpan(long lDays, int nHours, int nMins, int nSecs);

    // %D days, %H hours, %M minutes, %S seconds (two digits), %% a percent sign; a negative span
    // gets one leading minus sign.
    CString Format(LPCTSTR pFormat) const;
    CString Format(UINT nID) const;

    double m_span;
    DateTimeSpanStatus m_status;

private:
    void CheckRange();
    friend CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& dateSpanSrc);
};

// Largest span in days either way; beyond it a span is invalid.
#define AFX_OLE_DATETIMESPAN_MAX_DAYS 3615897.0

// The calendar fields (proleptic Gregorian) of a day number, that is whole days since 1899-12-30, and
// back: for callers that move whole days by months many times over and need no date object between.
void AFXAPI AfxCivilFromDayNumber(long long nDay, int& rnYear, int& rnMonth, int& rnDay);
long long AFXAPI AfxDayNumberFromCivil(int nYear, int nMonth, int nDay);

// The archive forms: the status as a 4-byte LONG, then the value as an 8-byte double.
CArchive& AFXAPI operator<<(CArchive& ar, COleDateTime dateSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc);
CArchive& AFXAPI operator<<(CArchive& ar, COleDateTimeSpan dateSpanSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& dateSpanSrc);

// Collections of dates and spans store each element in its archive form (not as raw memory).
template <>
void AFXAPI SerializeElements<COleDateTime>(CArchive& ar, COleDateTime* pElements, INT_PTR nCount);
template <>
void AFXAPI SerializeElements<COleDateTimeSpan>(CArchive& ar, COleDateTimeSpan* pElements, INT_PTR nCount);
