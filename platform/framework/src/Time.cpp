// CTime and CTimeSpan. Local time goes through the system's time-zone conversions (which apply the
// daylight rules of the date itself), never through the C run-time's TZ handling.
#include <framework/Time.h>
#include <framework/Archive.h>
#include <framework/Clock.h>
#include <framework/Exceptions.h>

#include <string.h>

#include "TimeCommon.h"

namespace
{

const LONGLONG kUnixEpochInFileTimeSeconds = 11644473600LL;  // 1601-01-01 to 1970-01-01
const LONGLONG kTicksPerSecond = 10000000LL;
const int kMaxCTimeYear = 3000;

__time64_t FileTimeToTime(const FILETIME& ft)
{
    ULARGE_INTEGER li;
    li.LowPart = ft.dwLowDateTime;
    li.HighPart = ft.dwHighDateTime;
    // The division drops the fraction of a second. 116444736000000000 ticks give 11644473600
    // seconds, which becomes 0 here; moments before 1970 come out negative.
    return (__time64_t)(li.QuadPart / (ULONGLONG)kTicksPerSecond) - kUnixEpochInFileTimeSeconds;
}

void SystemTimeToTm(const SYSTEMTIME& st, int isdst, struct tm& t)
{
    memset(&t, 0, sizeof(t));
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    t.tm_wday = st.wDayOfWeek;
    // tm_yday counts from 0, hence the - 1: 1 March 2024 gives 60 + 1 - 1 = 60.
    t.tm_yday = AfxDaysBeforeMonth(st.wYear, st.wMonth) + st.wDay - 1;
    t.tm_isdst = isdst;
}

bool GetUtcSystemTime(__time64_t t, SYSTEMTIME& st)
{
    FILETIME ft;
    return AfxTimeToFileTime(t, ft) && FileTimeToSystemTime(&ft, &st);
}

// Local time of t, and whether daylight time applies then (from the offset actually used).
bool GetLocalSystemTime(__time64_t t, SYSTEMTIME& stLocal, int* pIsDst)
{
    SYSTEMTIME stUtc;
    if (!GetUtcSystemTime(t, stUtc) || !SystemTimeToTzSpecificLocalTime(NULL, &stUtc, &stLocal))
        return false;
    if (pIsDst != NULL)
    {
        *pIsDst = 0;
        TIME_ZONE_INFORMATION tzi;
        FILETIME ftLocal;
        // A zero month means that the zone has no daylight rule; then, or if the zone cannot be
        // read, the flag stays 0.
        if (GetTimeZoneInformation(&tzi) != TIME_ZONE_ID_INVALID && tzi.DaylightDate.wMonth != 0 &&
            tzi.DaylightBias != tzi.StandardBias && SystemTimeToFileTime(&stLocal, &ftLocal))
        {
            // UTC minus local time in minutes, which has the same sign as Bias. With Bias 300 and
            // DaylightBias -60, a difference of 240 means daylight time and 300 standard time.
            const LONGLONG biasMinutes = (t - FileTimeToTime(ftLocal)) / 60;
            *pIsDst = biasMinutes == (LONGLONG)tzi.Bias + tzi.DaylightBias ? 1 : 0;
        }
    }
    return true;
}

// Local fields to UTC seconds; throws CInvalidArgException when they are out of range.
__time64_t LocalPartsToTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    // The month is tested before AfxDaysInMonth uses it to index its table, so the order of these
    // tests matters. A second of 60 is refused.
    if (nYear < 1900 || nYear > kMaxCTimeYear || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > AfxDaysInMonth(nYear, nMonth) || nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 ||
        nSec > 59)
        AfxThrowInvalidArgException();
    SYSTEMTIME stLocal = {};
    stLocal.wYear = (WORD)nYear;
    stLocal.wMonth = (WORD)nMonth;
    stLocal.wDay = (WORD)nDay;
    stLocal.wHour = (WORD)nHour;
    stLocal.wMinute = (WORD)nMin;
    stLocal.wSecond = (WORD)nSec;
    __time64_t result;
    if (nDST < 0)
    {
        SYSTEMTIME stUtc;
        FILETIME ft;
        if (!TzSpecificLocalTimeToSystemTime(NULL, &stLocal, &stUtc) || !SystemTimeToFileTime(&stUtc, &ft))
            AfxThrowInvalidArgException();
        result = FileTimeToTime(ft);
    }
    else
    {
        TIME_ZONE_INFORMATION tzi;
        FILETIME ft;
        if (GetTimeZoneInformation(&tzi) == TIME_ZONE_ID_INVALID || !SystemTimeToFileTime(&stLocal, &ft))
            AfxThrowInvalidArgException();
        // Here the caller decides about daylight time: the fields are converted as if they were
        // UTC and the bias is added afterwards. With Bias 300 and DaylightBias -60, nDST 1 adds
        // 240 minutes, or 14400 seconds.
        const LONG bias = tzi.Bias + (nDST > 0 ? tzi.DaylightBias : tzi.StandardBias);
        result = FileTimeToTime(ft) + (__time64_t)bias * 60;
    }
    // Years from 1900 pass the field check, but the result must not lie before 1970 in UTC.
    // Midnight on 1 January 1970 therefore throws in a zone ahead of UTC.
    if (result < 0)
        AfxThrowInvalidArgException();
    return result;
}

}  // namespace

bool AfxTimeToFileTime(__time64_t t, FILETIME& ft)
{
    // The limit is the largest signed 64-bit tick count in whole seconds, 922337203685, less the
    // 11644473600 between the epochs. Testing it first also keeps the multiplication below from
    // overflowing.
    if (t < 0 || t > 910692730085LL)
        return false;
    ULARGE_INTEGER li;
    li.QuadPart = (ULONGLONG)(t + kUnixEpochInFileTimeSeconds) * (ULONGLONG)kTicksPerSecond;
    ft.dwLowDateTime = li.LowPart;
    ft.dwHighDateTime = li.HighPart;
    return true;
}

// ---------------------------------------------------------------------------------------------
// CTimeSpan

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(((__time64_t)lDays * 24 + nHours) * 3600 + (__time64_t)nMins * 60 + nSecs)
{
}

CString CTimeSpan::Format(LPCTSTR pFormat) const
{
    const bool negative = m_timeSpan < 0;
    // Subtracting from an unsigned zero gives the magnitude even of the most negative value, which
    // a signed negation would overflow: -90 becomes 90.
    const unsigned long long total =
        negative ? 0ULL - (unsigned long long)m_timeSpan : (unsigned long long)m_timeSpan;
    return AfxFormatSpanPicture(total, negative, pFormat);
}

CString CTimeSpan::Format(UINT nID) const
{
    CString strFormat;
    VERIFY(strFormat.LoadString(nID));
    return Format((LPCTSTR)strFormat);
}

// ---------------------------------------------------------------------------------------------
// CTime

CTime WINAPI CTime::GetCurrentTime()
{
    SYSTEMTIME st;
    FILETIME ft;
    AfxGetCurrentSystemTime(&st);
    // The fields are taken as UTC, without any time-zone step. If they make no valid date, the
    // caller gets a default CTime instead of an exception.
    if (!SystemTimeToFileTime(&st, &ft))
        return CTime();
    return CTime(FileTimeToTime(ft));
}

BOOL WINAPI CTime::IsValidFILETIME(const FILETIME& ft)
{
    SYSTEMTIME st;
    // The conversion refuses tick counts with the top bit set, and the sign test refuses moments
    // before 1970.
    return FileTimeToSystemTime(&ft, &st) && FileTimeToTime(ft) >= 0;
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
    : m_time(LocalPartsToTime(nYear, nMonth, nDay, nHour, nMin, nSec, nDST))
{
}

// The date word holds the years since 1980 in 7 bits, the month in 4 and the day in 5; the time
// word counts seconds in steps of 2. 0x5821 is 1 January 2024 and 0x6000 is 12:00:00. A date word
// of 0 has month 0, so it throws.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : m_time(LocalPartsToTime(1980 + (wDosDate >> 9), (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11,
                              (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST))
{
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : m_time(LocalPartsToTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST))
{
}

CTime::CTime(const FILETIME& ft, int nDST) : m_time(0)
{
    // A FILETIME is already UTC: converting it through local time (and back) could only lose an
    // hour at the daylight-saving changes.
    (void)nDST;
    if (!IsValidFILETIME(ft))
        AfxThrowInvalidArgException();
    m_time = FileTimeToTime(ft);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    SYSTEMTIME st;
    if (ptm == NULL || !GetUtcSystemTime(m_time, st))
        return NULL;
    SystemTimeToTm(st, 0, *ptm);
    return ptm;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    SYSTEMTIME st;
    int isdst = 0;
    // On failure the caller's structure is left untouched. On success the pointer returned is ptm
    // itself, so no static buffer is involved.
    if (ptm == NULL || !GetLocalSystemTime(m_time, st, &isdst))
        return NULL;
    SystemTimeToTm(st, isdst, *ptm);
    return ptm;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    SYSTEMTIME stLocal;
    if (!GetLocalSystemTime(m_time, stLocal, NULL))
        return false;
    stLocal.wMilliseconds = 0;
    st = stLocal;
    return true;
}

// Each getter repeats the local conversion and answers -1 when the time cannot be converted. The
// expression refers to the st declared in the macro body. GetDayOfWeek adds 1 because SYSTEMTIME
// counts Sunday as 0, which makes Sunday 1.
#define CTIME_GETTER(name, expr)                               \
    int CTime::name() const                                    \
    {                                                          \
        SYSTEMTIME st;                                         \
        return GetLocalSystemTime(m_time, st, NULL) ? (expr) : -1; \
    }

CTIME_GETTER(GetYear, st.wYear)
CTIME_GETTER(GetMonth, st.wMonth)
CTIME_GETTER(GetDay, st.wDay)
CTIME_GETTER(GetHour, st.wHour)
CTIME_GETTER(GetMinute, st.wMinute)
CTIME_GETTER(GetSecond, st.wSecond)
CTIME_GETTER(GetDayOfWeek, st.wDayOfWeek + 1)

#undef CTIME_GETTER

CString CTime::Format(LPCTSTR pFormat) const
{
    struct tm t;
    return GetLocalTm(&t) != NULL ? AfxFormatTimePicture(t, pFormat) : CString();
}

CString CTime::FormatGmt(LPCTSTR pFormat) const
{
    struct tm t;
    return GetGmtTm(&t) != NULL ? AfxFormatTimePicture(t, pFormat) : CString();
}

CString CTime::Format(UINT nFormatID) const
{
    CString strFormat;
    VERIFY(strFormat.LoadString(nFormatID));
    return Format((LPCTSTR)strFormat);
}

CString CTime::FormatGmt(UINT nFormatID) const
{
    CString strFormat;
    VERIFY(strFormat.LoadString(nFormatID));
    return FormatGmt((LPCTSTR)strFormat);
}

// ---------------------------------------------------------------------------------------------
// Archive forms

CArchive& AFXAPI operator<<(CArchive& ar, CTime time)
{
    // The cast fixes the stored form at 64 bits, which the extraction reads back into a LONGLONG.
    return ar << (LONGLONG)time.GetTime();
}

CArchive& AFXAPI operator>>(CArchive& ar, CTime& rtime)
{
    LONGLONG t;
    ar >> t;
    rtime = CTime((__time64_t)t);
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan timeSpan)
{
    return ar << (LONGLONG)timeSpan.GetTimeSpan();
}

CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& rtimeSpan)
{
    LONGLONG t;
    ar >> t;
    rtimeSpan = CTimeSpan((__time64_t)t);
    return ar;
}
