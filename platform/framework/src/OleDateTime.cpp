// COleDateTime and COleDateTimeSpan: calendar arithmetic on OLE DATE values, done here rather than
// through the system's variant-time functions so that the rounding, the range and the handling of
// dates before 1899-12-30 are exactly ours.
#include <framework/OleDateTime.h>
#include <framework/OleVariant.h>
#include <framework/Archive.h>
#include <framework/Clock.h>
#include <framework/Exceptions.h>

#include "ArchiveElements.h"

#include <math.h>
#include <limits.h>
#include <string>

#include "TimeCommon.h"

namespace
{

// Converts OLE DATE doubles to calendar fields and text and back, and does arithmetic on dates and
// spans. Reading goes through DateToDaySeconds, which rounds the value to seconds and checks the
// range, and then CivilFromDay; building from fields goes through PartsToDate. A DATE below zero
// counts its time of day away from zero, so comparisons and sums are done on the linear value from
// DateToLinear, and sums come back through LinearToDate. A status travels beside the value, and in
// sums and differences null wins over invalid. Text uses fixed English names unless locale flags
// are given.
const long long kSecondsPerDay = 86400;
const int kMinYear = 100;
const int kMaxYear = 9999;

// Days from 0001-01-01 (day 0) in the proleptic Gregorian calendar.
constexpr long long SerialFromCivil(long long y, int m, int d)
{
    // Division truncates toward zero, so the leap day count needs y to be at least 1; PartsToDate
    // lets in no year below 100. For 1899-12-30, py is 1898: 692770 + 474 - 18 + 4, plus 334 days
    // before December and 29 more, makes 693593.
    const long long py = y - 1;
    return py * 365 + py / 4 - py / 100 + py / 400 + AfxDaysBeforeMonth(y, m) + d - 1;
}

constexpr long long kEpochSerial = SerialFromCivil(1899, 12, 30);
constexpr long long kMinDay = SerialFromCivil(kMinYear, 1, 1) - kEpochSerial;      // -657434
constexpr long long kMaxDay = SerialFromCivil(kMaxYear, 12, 31) - kEpochSerial;    // 2958465
static_assert(kMinDay == -657434 && kMaxDay == 2958465, "OLE date range");

struct DateParts
{
    int year, month, day, hour, minute, second;
    int dayOfWeek;  // 1 = Sunday
    int dayOfYear;  // 1-based
};

// Plain division truncates toward zero and would put a moment just before day 0 on day 0 itself.
// FloorDiv(-21600, 86400) is -1, which leaves 64800 seconds, 18:00 of the day before.
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Rounds seconds to the nearest whole second, half a second upwards. The slack absorbs the error of
// a DATE that was meant to lie exactly on a half second (a DATE carries about 16 digits, so near
// year 9999 it is good to some 1e-5 s only).
long long RoundSeconds(double s)
{
    // floor sends halves upward below zero too: -1.5 gives -1, 1.5 gives 2. The cast needs a value
    // that fits long long, so both callers limit it first.
    const double slack = fabs(s) * 1e-15 + 1e-9;
    return (long long)floor(s + 0.5 + slack);
}

// Whole days since the epoch (may be negative) to a calendar date.
void CivilFromDay(long long dayNumber, DateParts& p)
{
    // The weekday sum adds 7 because % keeps the sign of a negative day: day -1 gives (-1 + 13) %
    // 7 = 5, stored as 6, a Friday.
    AfxCivilFromDayNumber(dayNumber, p.year, p.month, p.day);
    p.dayOfYear = AfxDaysBeforeMonth(p.year, p.month) + p.day;
    // Day 0 (1899-12-30) was a Saturday.
    p.dayOfWeek = (int)(((dayNumber % 7) + 7 + 6) % 7) + 1;
}

// The value rounded to whole seconds, split into whole days and seconds of the day; false outside
// the years 100 to 9999.
bool DateToDaySeconds(DATE dt, long long& rDay, long long& rSecs)
{
    // A NaN compares false with both limits below and would reach the cast to long long, where the
    // result is undefined.
    if (!isfinite(dt))
        return false;
    const double lin = COleDateTime::DateToLinear(dt);
    // A coarse test that keeps the cast in range; the exact one follows on rDay, because rounding
    // can move a value across either end. Half a day's last fraction of a second on 9999-12-31 may
    // round up to day 2958466 and is then refused.
    if (lin < (double)kMinDay - 1.0 || lin > (double)kMaxDay + 2.0)
        return false;
    const long long total = RoundSeconds(lin * (double)kSecondsPerDay);
    // DATE -1.25 is linear -0.75, so total is -64800, rDay is -1 and rSecs is 21600: 1899-12-29
    // 06:00. rSecs stays within 0 to 86399 on both sides of day 0.
    rDay = FloorDiv(total, kSecondsPerDay);
    if (rDay < kMinDay || rDay > kMaxDay)
        return false;
    rSecs = total - rDay * kSecondsPerDay;
    return true;
}

bool DateToParts(DATE dt, DateParts& p)
{
    long long day = 0, secs = 0;
    if (!DateToDaySeconds(dt, day, secs))
        return false;
    CivilFromDay(day, p);
    p.hour = (int)(secs / 3600);
    p.minute = (int)(secs / 60 % 60);
    p.second = (int)(secs % 60);
    return true;
}

bool PartsToDate(int y, int mo, int d, int h, int mi, int s, DATE& dtOut)
{
    // The month is tested before AfxDaysInMonth uses it. Hour 24 and second 60 are refused, not
    // carried over, and dtOut is left unwritten on failure.
    if (y < kMinYear || y > kMaxYear || mo < 1 || mo > 12 || d < 1 || d > AfxDaysInMonth(y, mo) || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    const long long day = SerialFromCivil(y, mo, d) - kEpochSerial;
    // For 1899-12-29 06:00, day is -1 and frac is 0.25, which makes -1.25 and not -0.75;
    // DateToLinear undoes exactly this.
    const double frac = (double)(h * 3600 + mi * 60 + s) / (double)kSecondsPerDay;
    // Before the epoch the whole part is negative and the time still counts forward.
    dtOut = day >= 0 ? (double)day + frac : (double)day - frac;
    return true;
}

// Every date arithmetic result is checked: the calendar fields are not needed for that.
bool IsDateInRange(DATE dt)
{
    long long day = 0, secs = 0;
    return DateToDaySeconds(dt, day, secs);
}

void PartsToTm(const DateParts& p, struct tm& t)
{
    memset(&t, 0, sizeof(t));
    t.tm_year = p.year - 1900;
    t.tm_mon = p.month - 1;
    t.tm_mday = p.day;
    t.tm_hour = p.hour;
    t.tm_min = p.minute;
    t.tm_sec = p.second;
    t.tm_wday = p.dayOfWeek - 1;
    t.tm_yday = p.dayOfYear - 1;
    // A DATE does not record daylight time; -1 stands for unknown and makes %Z choose the standard
    // name.
    t.tm_isdst = -1;
}

const wchar_t* const kDayShort[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
const wchar_t* const kDayLong[7] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday",
                                    L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonthShort[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                        L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
const wchar_t* const kMonthLong[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                       L"July",    L"August",   L"September", L"October", L"November", L"December"};

void AppendNumber(std::wstring& out, long long value, int digits, bool noPad)
{
    wchar_t buf[32];
    if (noPad)
        swprintf(buf, 32, L"%lld", value);
    else
        swprintf(buf, 32, L"%0*lld", digits, value);
    out += buf;
}

// Declared ahead because FormatOne expands %c, %x and %X through it. Those pictures hold simple
// fields only, so the recursion ends after one level.
void FormatPicture(std::wstring& out, const struct tm& t, LPCTSTR pFormat);

// Formats one strftime field in the fixed English forms; "#" drops leading zeros and chooses the long
// date forms. Unknown fields are written back as they stood.
void FormatOne(std::wstring& out, const struct tm& t, wchar_t c, bool alt)
{
    // A tm handed to AfxFormatTimePicture may hold anything, so the weekday and month are wrapped
    // to stay inside the name tables: -1 becomes 6, Saturday.
    const int wday = (t.tm_wday % 7 + 7) % 7;
    const int mon = (t.tm_mon % 12 + 12) % 12;
    const long long year = (long long)t.tm_year + 1900;
    switch (c)
    {
    case L'a': out += kDayShort[wday]; break;
    case L'A': out += kDayLong[wday]; break;
    case L'b': out += kMonthShort[mon]; break;
    case L'B': out += kMonthLong[mon]; break;
    case L'c':
        FormatPicture(out, t, alt ? L"%A, %B %#d, %Y, %H:%M:%S" : L"%m/%d/%y %H:%M:%S");
        break;
    case L'x': FormatPicture(out, t, alt ? L"%A, %B %#d, %Y" : L"%m/%d/%y"); break;
    case L'X': FormatPicture(out, t, L"%H:%M:%S"); break;
    case L'd': AppendNumber(out, t.tm_mday, 2, alt); break;
    case L'H': AppendNumber(out, t.tm_hour, 2, alt); break;
    case L'I': AppendNumber(out, (t.tm_hour % 12) == 0 ? 12 : t.tm_hour % 12, 2, alt); break;
    case L'j': AppendNumber(out, t.tm_yday + 1, 3, alt); break;
    case L'm': AppendNumber(out, mon + 1, 2, alt); break;
    case L'M': AppendNumber(out, t.tm_min, 2, alt); break;
    case L'p': out += t.tm_hour < 12 ? L"AM" : L"PM"; break;
    case L'S': AppendNumber(out, t.tm_sec, 2, alt); break;
    // Weeks start on Sunday and the days before the first Sunday are week 0. If January 1 is a
    // Sunday, (0 + 7 - 0) / 7 is 1; if it is a Monday, (0 + 7 - 1) / 7 is 0.
    case L'U': AppendNumber(out, (t.tm_yday + 7 - wday) / 7, 2, alt); break;
    // The same count with Monday first: (wday + 6) % 7 turns Monday into 0 and Sunday into 6.
    case L'W': AppendNumber(out, (t.tm_yday + 7 - (wday + 6) % 7) / 7, 2, alt); break;
    case L'w': AppendNumber(out, wday, 1, alt); break;
    case L'y': AppendNumber(out, ((year % 100) + 100) % 100, 2, alt); break;
    case L'Y': AppendNumber(out, year, 4, alt); break;
    case L'z':
    case L'Z':
    {
        // The name comes from the machine's present zone, not from the date; if the call fails,
        // nothing is written.
        TIME_ZONE_INFORMATION tzi;
        if (GetTimeZoneInformation(&tzi) != TIME_ZONE_ID_INVALID)
            out += t.tm_isdst > 0 ? tzi.DaylightName : tzi.StandardName;
        break;
    }
    case L'%': out += L'%'; break;
    default:
        // Not a picture: keep the text as written.
        out += L'%';
        if (alt)
            out += L'#';
        out += c;
        break;
    }
}

void FormatPicture(std::wstring& out, const struct tm& t, LPCTSTR pFormat)
{
    for (const wchar_t* p = pFormat; *p; ++p)
    {
        if (*p != L'%')
        {
            out += *p;
            continue;
        }
        ++p;
        bool alt = false;
        if (*p == L'#')
        {
            alt = true;
            ++p;
        }
        // The text ended after the percent sign. The loop has to stop here, since its own ++p
        // would step past the terminator.
        if (*p == 0)
        {
            out += L'%';
            if (alt)
                out += L'#';
            break;
        }
        FormatOne(out, t, *p, alt);
    }
}

const wchar_t kInvalidDateTime[] = L"Invalid DateTime";
const wchar_t kInvalidDateTimeSpan[] = L"Invalid DateTimeSpan";

}  // namespace

// Closed-form conversion over 400-year eras (146097 days each), counted from 0000-03-01 so that the
// leap day ends a year; day 0 here is 1899-12-30, day 25569 is 1970-01-01.
void AFXAPI AfxCivilFromDayNumber(long long nDay, int& rnYear, int& rnMonth, int& rnDay)
{
    // Day 0 worked through: z is 693899, era 4, doe 109511, yoe 299, doy 304 and mp 9, which gives
    // day 30, month 12 and year 299 + 1600 = 1899.
    const long long z = nDay - 25569 + 719468;
    // Subtracting 146096 first makes the truncating division round down for negative z, so doe
    // stays within 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the era's final day
    // alone, which would otherwise count as year 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and each five of them from March on span 153 days, so one
    // linear formula gives the month and, reversed, its first day.
    const long long mp = (5 * doy + 2) / 153;
    rnDay = (int)(doy - (153 * mp + 2) / 5 + 1);
    rnMonth = (int)(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    rnYear = (int)(yoe + era * 400 + (rnMonth <= 2 ? 1 : 0));
}

// The inverse of AfxCivilFromDayNumber, with the same March-based year. Nothing is range checked,
// and nDay is simply added, so day 0 of a month gives the last day of the month before.
long long AFXAPI AfxDayNumberFromCivil(int nYear, int nMonth, int nDay)
{
    const long long y = nYear - (nMonth <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (nMonth > 2 ? nMonth - 3 : nMonth + 9) + 2) / 5 + nDay - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;
}

CString AfxFormatTimePicture(const struct tm& t, LPCTSTR pFormat)
{
    std::wstring out;
    if (pFormat != NULL)
        FormatPicture(out, t, pFormat);
    return CString(out.c_str(), (int)out.size());
}

// Formats a time span: %D whole days, %H, %M and %S two-digit hours, minutes and seconds within the day,
// %% a percent sign; anything else is copied. A negative span gets its minus sign before the first
// number, not at the start of the text.
CString AfxFormatSpanPicture(unsigned long long totalSeconds, bool negative, LPCTSTR pFormat)
{
    // The sign waits for the first number: minus one and a half days with "Span %D d %H h" gives
    // "Span -1 d 12 h". A span of minus half a day shows %D as "-0".
    bool signPending = negative;
    std::wstring out;
    wchar_t buf[32];
    for (const wchar_t* p = pFormat != NULL ? pFormat : L""; *p; ++p)
    {
        if (*p != L'%' || p[1] == 0)
        {
            out += *p;
            continue;
        }
        ++p;
        switch (*p)
        {
        case L'D': swprintf(buf, 32, L"%llu", totalSeconds / kSecondsPerDay); break;
        case L'H': swprintf(buf, 32, L"%02llu", totalSeconds / 3600 % 24); break;
        case L'M': swprintf(buf, 32, L"%02llu", totalSeconds / 60 % 60); break;
        case L'S': swprintf(buf, 32, L"%02llu", totalSeconds % 60); break;
        // continue goes on with the for loop, so literal text skips the sign and the append of buf
        // below.
        case L'%': out += L'%'; continue;
        default:
            out += L'%';
            out += *p;
            continue;
        }
        if (signPending)
        {
            out += L'-';
            signPending = false;
        }
        out += buf;
    }
    return CString(out.c_str(), (int)out.size());
}

// ---------------------------------------------------------------------------------------------
// COleDateTime

double WINAPI COleDateTime::DateToLinear(DATE dt)
{
    // The fraction of a negative DATE is turned round so that values grow with time: -1.25 becomes
    // -1 + 0.25 = -0.75. Values between -1 and 0 fold onto day 0, so -0.25 is the same moment as
    // 0.25.
    if (dt >= 0.0)
        return dt;
    const double whole = ceil(dt);  // toward zero
    return whole + (whole - dt);
}

DATE WINAPI COleDateTime::LinearToDate(double dbl)
{
    if (dbl >= 0.0)
        return dbl;
    // Rounding down finds the day, and the time is then counted away from zero: -0.75 has whole -1
    // and frac 0.25, giving -1.25.
    const double whole = floor(dbl);
    const double frac = dbl - whole;
    return frac == 0.0 ? whole : whole - frac;
}

COleDateTime WINAPI COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st;
    AfxGetCurrentLocalTime(&st);
    return COleDateTime(st);
}

COleDateTime::COleDateTime(const VARIANT& varSrc) : m_dt(0.0), m_status(valid)
{
    *this = varSrc;
}

COleDateTime::COleDateTime(__time64_t timeSrc) : m_dt(0.0), m_status(valid)
{
    *this = timeSrc;
}

COleDateTime::COleDateTime(const SYSTEMTIME& systimeSrc) : m_dt(0.0), m_status(valid)
{
    *this = systimeSrc;
}

COleDateTime::COleDateTime(const FILETIME& filetimeSrc) : m_dt(0.0), m_status(valid)
{
    *this = filetimeSrc;
}

COleDateTime::COleDateTime(const UDATE& udate) : m_dt(0.0), m_status(valid)
{
    *this = udate;
}

// SetDateTime leaves m_dt alone when it refuses the fields, so the 0.0 set here is what an invalid
// new object holds.
COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
    : m_dt(0.0), m_status(valid)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

// For example, 0x5A21 unpacks to 2025-01-01. A zero wDosDate has month 0 and day 0 and so gives an
// invalid date, as do stored seconds of 30 or 31, which double to 60 and 62.
COleDateTime::COleDateTime(WORD wDosDate, WORD wDosTime) : m_dt(0.0), m_status(valid)
{
    // MS-DOS packing: day 5 bits, month 4, year - 1980 7; seconds / 2 5 bits, minute 6, hour 5.
    SetDateTime(1980 + (wDosDate >> 9), (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11,
                (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2);
}

COleDateTime& COleDateTime::operator=(const VARIANT& varSrc)
{
    if (varSrc.vt == VT_DATE)
    {
        m_dt = varSrc.date;
        m_status = valid;
        return *this;
    }
    // The target must be initialised before VariantChangeType and cleared afterwards on both
    // paths. A source that does not convert gives invalid, not null.
    VARIANT varTemp;
    VariantInit(&varTemp);
    if (SUCCEEDED(VariantChangeType(&varTemp, const_cast<VARIANT*>(&varSrc), 0, VT_DATE)))
    {
        m_dt = varTemp.date;
        m_status = valid;
    }
    else
    {
        m_dt = 0.0;
        m_status = invalid;
    }
    VariantClear(&varTemp);
    return *this;
}

// The value is taken without a range check, so a valid status alone does not prove the range; the
// field getters test it again through DateToParts.
COleDateTime& COleDateTime::operator=(DATE dtSrc)
{
    m_dt = dtSrc;
    m_status = valid;
    return *this;
}

COleDateTime& COleDateTime::operator=(const __time64_t& timeSrc)
{
    // A time_t is UTC; the date holds local time (with the daylight rules of that date).
    SYSTEMTIME stUtc, stLocal;
    FILETIME ft;
    // The steps run left to right and stop at the first failure, so stLocal is read only once it
    // is filled. Any failure ends in an invalid date of 0.0.
    if (!AfxTimeToFileTime(timeSrc, ft) || !FileTimeToSystemTime(&ft, &stUtc) ||
        !SystemTimeToTzSpecificLocalTime(NULL, &stUtc, &stLocal) || !SetFromSystemTime(stLocal))
    {
        m_dt = 0.0;
        m_status = invalid;
    }
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& systimeSrc)
{
    if (!SetFromSystemTime(systimeSrc))
        m_dt = 0.0;
    return *this;
}

COleDateTime& COleDateTime::operator=(const FILETIME& filetimeSrc)
{
    // A FILETIME is UTC; like the classic framework, convert with the present zone bias.
    FILETIME ftLocal;
    // Because of the present bias, a winter moment converted in summer can come out an hour away
    // from what the __time64_t assignment gives for it.
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&filetimeSrc, &ftLocal) || !FileTimeToSystemTime(&ftLocal, &st) ||
        !SetFromSystemTime(st))
    {
        m_dt = 0.0;
        m_status = invalid;
    }
    return *this;
}

COleDateTime& COleDateTime::operator=(const UDATE& udate)
{
    return *this = udate.st;
}

bool COleDateTime::SetFromSystemTime(const SYSTEMTIME& st)
{
    // Milliseconds are dropped, as the classic conversion does.
    DATE dt;
    // On refusal m_dt keeps its old value; the assignment operators that call this reset it to 0.0
    // themselves. The weekday in st is not looked at.
    if (!PartsToDate(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dt))
    {
        m_status = invalid;
        return false;
    }
    m_dt = dt;
    m_status = valid;
    return true;
}

// Turns valid into invalid and changes nothing else: null stays null, and m_dt keeps the value
// that was out of range.
void COleDateTime::CheckRange()
{
    if (m_status == valid && !IsDateInRange(m_dt))
        m_status = invalid;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& sysTime) const
{
    DateParts p;
    if (m_status != valid || !DateToParts(m_dt, p))
        return false;
    sysTime.wYear = (WORD)p.year;
    sysTime.wMonth = (WORD)p.month;
    sysTime.wDay = (WORD)p.day;
    sysTime.wHour = (WORD)p.hour;
    sysTime.wMinute = (WORD)p.minute;
    sysTime.wSecond = (WORD)p.second;
    sysTime.wMilliseconds = 0;
    // SYSTEMTIME counts Sunday as 0, DateParts as 1.
    sysTime.wDayOfWeek = (WORD)(p.dayOfWeek - 1);
    return true;
}

bool COleDateTime::GetAsUDATE(UDATE& udate) const
{
    DateParts p;
    if (m_status != valid || !DateToParts(m_dt, p))
        return false;
    // The result can be ignored, as the same two tests have just passed on the same value.
    GetAsSystemTime(udate.st);
    udate.wDayOfYear = (USHORT)p.dayOfYear;
    return true;
}

// Each getter converts the whole value and returns one field. Rounding happens before the split,
// so separate calls agree: 23:59:59.7 reads as 0 hours, 0 minutes, 0 seconds of the next day from
// all of them.
#define OLEDT_GETTER(name, field)                   \
    int COleDateTime::name() const                  \
    {                                               \
        DateParts p;                                \
        if (m_status != valid || !DateToParts(m_dt, p)) \
            return AFX_OLE_DATETIME_ERROR;          \
        return p.field;                             \
    }

OLEDT_GETTER(GetYear, year)
OLEDT_GETTER(GetMonth, month)
OLEDT_GETTER(GetDay, day)
OLEDT_GETTER(GetHour, hour)
OLEDT_GETTER(GetMinute, minute)
OLEDT_GETTER(GetSecond, second)
OLEDT_GETTER(GetDayOfWeek, dayOfWeek)
OLEDT_GETTER(GetDayOfYear, dayOfYear)

#undef OLEDT_GETTER

bool COleDateTime::operator==(const COleDateTime& date) const
{
    // The status counts too, so a valid and an invalid date with the same value differ. The values
    // are not rounded: two dates that show the same second may still be unequal.
    return m_status == date.m_status && DateToLinear(m_dt) == DateToLinear(date.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& date) const
{
    // Raw DATEs would order wrongly before day 0: -1.25 (06:00) comes before -1.75 (18:00), and
    // the linear values -0.75 and -0.25 say so. The status plays no part in the four ordering
    // operators.
    return DateToLinear(m_dt) < DateToLinear(date.m_dt);
}

bool COleDateTime::operator>(const COleDateTime& date) const
{
    return DateToLinear(m_dt) > DateToLinear(date.m_dt);
}

bool COleDateTime::operator<=(const COleDateTime& date) const
{
    return DateToLinear(m_dt) <= DateToLinear(date.m_dt);
}

bool COleDateTime::operator>=(const COleDateTime& date) const
{
    return DateToLinear(m_dt) >= DateToLinear(date.m_dt);
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& dateSpan) const
{
    COleDateTime result;
    if (m_status == null || dateSpan.GetStatus() == COleDateTimeSpan::null)
    {
        result.m_status = null;
        return result;
    }
    if (m_status == invalid || dateSpan.GetStatus() == COleDateTimeSpan::invalid)
    {
        result.m_status = invalid;
        return result;
    }
    // Adding half a day to -1.25 gives linear -0.25 and so DATE -1.75, 18:00 of the same day.
    // Adding to the raw value would give -0.75, which reads as 18:00 a day later.
    result.m_dt = LinearToDate(DateToLinear(m_dt) + dateSpan.m_span);
    result.CheckRange();
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& dateSpan) const
{
    COleDateTimeSpan negated(dateSpan);
    // The copy keeps its status, so operator+ handles null, invalid and the range for subtraction
    // as well.
    negated.m_span = -negated.m_span;
    return *this + negated;
}

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& dateSpan)
{
    return *this = *this + dateSpan;
}

COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan& dateSpan)
{
    return *this = *this - dateSpan;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const
{
    COleDateTimeSpan result;
    if (m_status == null || date.m_status == null)
    {
        result.SetStatus(COleDateTimeSpan::null);
        return result;
    }
    if (m_status == invalid || date.m_status == invalid)
    {
        result.SetStatus(COleDateTimeSpan::invalid);
        return result;
    }
    // From DATE -1.25 to 0.25 is 0.25 - (-0.75) = 1 day; the raw values differ by 1.5.
    result = COleDateTimeSpan(DateToLinear(m_dt) - DateToLinear(date.m_dt));
    return result;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    DATE dt;
    if (PartsToDate(nYear, nMonth, nDay, nHour, nMin, nSec, dt))
    {
        m_dt = dt;
        m_status = valid;
    }
    else
    {
        // m_dt keeps its former value here; the returned status tells the caller.
        m_status = invalid;
    }
    return m_status;
}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay)
{
    return SetDateTime(nYear, nMonth, nDay, 0, 0, 0);
}

int COleDateTime::SetTime(int nHour, int nMin, int nSec)
{
    // Day 0 adds nothing, so the DATE is the bare fraction of a day: 12:00 gives 0.5.
    return SetDateTime(1899, 12, 30, nHour, nMin, nSec);
}

bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID lcid)
{
    BSTR bstr = SysAllocString(lpszDate != NULL ? lpszDate : L"");
    if (bstr == NULL)
        AfxThrowMemoryException();
    DATE dt = 0.0;
    HRESULT hr = VarDateFromStr(bstr, lcid, dwFlags, &dt);
    // Freed before the tests below, because one of them throws.
    SysFreeString(bstr);
    if (hr == E_OUTOFMEMORY)
        AfxThrowMemoryException();
    if (FAILED(hr) || !IsDateInRange(dt))
    {
        m_dt = 0.0;
        m_status = invalid;
        return false;
    }
    m_dt = dt;
    m_status = valid;
    return true;
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const
{
    if (m_status == null)
        return CString();
    if (m_status != valid)
        return CString(kInvalidDateTime);
    BSTR bstr = NULL;
    // A failed conversion leaves by exception; on success the string belongs to this method and is
    // freed once copied.
    AfxCheckError(VarBstrFromDate(m_dt, lcid, dwFlags, &bstr));
    CString str(bstr, (int)SysStringLen(bstr));
    SysFreeString(bstr);
    return str;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const
{
    if (m_status == null)
        return CString();
    DateParts p;
    if (m_status != valid || !DateToParts(m_dt, p))
        return CString(kInvalidDateTime);
    struct tm t;
    PartsToTm(p, t);
    return AfxFormatTimePicture(t, lpszFormat);
}

CString COleDateTime::Format(UINT nFormatID) const
{
    CString strFormat;
    VERIFY(strFormat.LoadString(nFormatID));
    return Format((LPCTSTR)strFormat);
}

// ---------------------------------------------------------------------------------------------
// COleDateTimeSpan

namespace
{

// The span as whole seconds, half a second away from zero; the sign separately.
long long SpanSeconds(double span, int& sign)
{
    sign = span < 0.0 ? -1 : 1;
    const double maxSeconds = 2.0 * AFX_OLE_DATETIMESPAN_MAX_DAYS * (double)kSecondsPerDay;
    double s = fabs(span) * (double)kSecondsPerDay;
    // The limit keeps the cast in RoundSeconds defined for any span, since the getters call this
    // without looking at the status. Written as a negation, it catches NaN, which fails each
    // comparison.
    if (!(s <= maxSeconds))  // also NaN
        s = maxSeconds;
    return RoundSeconds(s);
}

}  // namespace

COleDateTimeSpan::COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc), m_status(valid)
{
    CheckRange();
}

COleDateTimeSpan::COleDateTimeSpan(long lDays, int nHours, int nMins, int nSecs)
{
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::CheckRange()
{
    // The negated form makes NaN invalid too.
    if (!(m_span >= -AFX_OLE_DATETIMESPAN_MAX_DAYS && m_span <= AFX_OLE_DATETIMESPAN_MAX_DAYS))
        m_status = invalid;
}

// The parts need not be normalised: 25 hours and -60 minutes make 86400 seconds, one day. The
// casts keep the products out of int, where 600000 hours, 2160000000 seconds, would not fit.
void COleDateTimeSpan::SetDateTimeSpan(long lDays, int nHours, int nMins, int nSecs)
{
    // One division of the whole second count keeps whole seconds exact.
    const long long seconds = (long long)lDays * kSecondsPerDay + (long long)nHours * 3600 + (long long)nMins * 60 + nSecs;
    m_span = (double)seconds / (double)kSecondsPerDay;
    m_status = valid;
    CheckRange();
}

COleDateTimeSpan& COleDateTimeSpan::operator=(double dblSpanSrc)
{
    m_span = dblSpanSrc;
    m_status = valid;
    CheckRange();
    return *this;
}

// The four getters split one rounded total, so the parts fit together: 59.6 seconds counts as 1
// minute and 0 seconds, not as 60 seconds.
long COleDateTimeSpan::GetDays() const
{
    int sign;
    return sign * (long)(SpanSeconds(m_span, sign) / kSecondsPerDay);
}

long COleDateTimeSpan::GetHours() const
{
    int sign;
    return sign * (long)(SpanSeconds(m_span, sign) / 3600 % 24);
}

long COleDateTimeSpan::GetMinutes() const
{
    int sign;
    return sign * (long)(SpanSeconds(m_span, sign) / 60 % 60);
}

long COleDateTimeSpan::GetSeconds() const
{
    int sign;
    return sign * (long)(SpanSeconds(m_span, sign) % 60);
}

bool COleDateTimeSpan::operator==(const COleDateTimeSpan& dateSpan) const
{
    return m_status == dateSpan.m_status && m_span == dateSpan.m_span;
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& dateSpan) const
{
    COleDateTimeSpan result;
    if (m_status == null || dateSpan.m_status == null)
    {
        result.m_status = null;
        return result;
    }
    if (m_status == invalid || dateSpan.m_status == invalid)
    {
        result.m_status = invalid;
        return result;
    }
    // The constructor checks the range again, so two valid spans can add up to an invalid one.
    return COleDateTimeSpan(m_span + dateSpan.m_span);
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& dateSpan) const
{
    return *this + (-dateSpan);
}

COleDateTimeSpan& COleDateTimeSpan::operator+=(const COleDateTimeSpan& dateSpan)
{
    return *this = *this + dateSpan;
}

COleDateTimeSpan& COleDateTimeSpan::operator-=(const COleDateTimeSpan& dateSpan)
{
    return *this = *this - dateSpan;
}

COleDateTimeSpan COleDateTimeSpan::operator-() const
{
    COleDateTimeSpan result(*this);
    // The limits are symmetric, so the negated span needs no new check and keeps its status.
    result.m_span = -m_span;
    return result;
}

CString COleDateTimeSpan::Format(LPCTSTR pFormat) const
{
    if (m_status == null)
        return CString();
    if (m_status != valid)
        return CString(kInvalidDateTimeSpan);
    int sign;
    const long long total = SpanSeconds(m_span, sign);
    // A tiny negative span that rounds to zero seconds is shown without a minus sign.
    return AfxFormatSpanPicture((unsigned long long)total, sign < 0 && total != 0, pFormat);
}

CString COleDateTimeSpan::Format(UINT nID) const
{
    CString strFormat;
    VERIFY(strFormat.LoadString(nID));
    return Format((LPCTSTR)strFormat);
}

// ---------------------------------------------------------------------------------------------
// Archive forms

CArchive& AFXAPI operator<<(CArchive& ar, COleDateTime dateSrc)
{
    // Status first, then value: operator>> reads them in this order and with these widths.
    ar << (LONG)dateSrc.m_status;
    // Minus zero is the same moment as zero (date arithmetic on a damaged value can give it): it is
    // written as zero, so that equal dates are stored alike.
    return ar << (double)(dateSrc.m_dt == 0.0 ? 0.0 : dateSrc.m_dt);
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc)
{
    LONG status;
    double dt;
    // Both values are read into locals first, so an exception from the archive leaves dateSrc
    // unchanged.
    ar >> status;
    ar >> dt;
    dateSrc.m_status = AfxStatusFromStored<COleDateTime::DateTimeStatus>(status);
    dateSrc.m_dt = dt;
    // A stored value outside the years 100 to 9999 (or not a number) is no valid date, whatever its
    // stored status says: everything that calculates with dates relies on that.
    dateSrc.CheckRange();
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, COleDateTimeSpan dateSpanSrc)
{
    ar << (LONG)dateSpanSrc.m_status;
    return ar << dateSpanSrc.m_span;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& dateSpanSrc)
{
    LONG status;
    double span;
    ar >> status;
    ar >> span;
    dateSpanSrc.m_status = AfxStatusFromStored<COleDateTimeSpan::DateTimeSpanStatus>(status);
    dateSpanSrc.m_span = span;
    // As with dates, the stored status does not decide alone: a span beyond the limits, or not a
    // number, becomes invalid.
    dateSpanSrc.CheckRange();
    return ar;
}

template <>
void AFXAPI SerializeElements<COleDateTime>(CArchive& ar, COleDateTime* pElements, INT_PTR nCount)
{
    AfxSerializeElementsThroughArchive(ar, pElements, nCount);
}

template <>
void AFXAPI SerializeElements<COleDateTimeSpan>(CArchive& ar, COleDateTimeSpan* pElements, INT_PTR nCount)
{
    AfxSerializeElementsThroughArchive(ar, pElements, nCount);
}
