// CTime and CTimeSpan: UTC seconds against local parts (checked in ways that hold in any time
// zone), rejected inputs, span components, text forms, the clock seam and the 8-byte archive form.
#include <framework/Time.h>
#include <framework/Archive.h>
#include <framework/Clock.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include "archive_bytes.h"

#include <string.h>
#include <functional>
#include <vector>

// Checks time points kept as UTC seconds and the signed spans between them. Local checks build a
// CTime from parts and read the same parts back, so no zone offset enters an expected value, while
// known UTC instants are read through the GMT forms. The rejection cases turn a thrown exception
// into a bool, and the archive case stores to a byte vector and loads from it again. The one state
// shared between tests is the framework clock override, which must be cleared after use.
typedef std::vector<BYTE> Bytes;

namespace
{

using dm_test::Load;
using dm_test::Store;

// The exception is caught by pointer, so Delete() has to release it before returning. Any other
// exception type passes through and fails the calling test.
bool ThrowsInvalidArg(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (CInvalidArgException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}

FILETIME FileTimeOf(__time64_t t)
{
    ULARGE_INTEGER li;
    // FILETIME counts 100 ns units from 1601, so the seconds are shifted to that epoch before
    // scaling: t = 0 gives 116444736000000000.
    li.QuadPart = (ULONGLONG)(t + 11644473600LL) * 10000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = li.LowPart;
    ft.dwHighDateTime = li.HighPart;
    return ft;
}

}  // namespace

TEST(CTime, LocalPartsRoundTrip)
{
    struct Case
    {
        // dow counts from 1 for Sunday: 2012-01-08 is a Sunday, hence 1.
        int y, mo, d, h, mi, s, dow;
    } cases[] = {
        {2024, 2, 29, 23, 59, 59, 5}, {1999, 12, 31, 0, 0, 0, 6}, {2012, 1, 8, 5, 20, 0, 1},
        {2038, 1, 19, 3, 14, 8, 3},   {2999, 12, 31, 12, 0, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(c.y, t.GetYear());
        EXPECT_EQ(c.mo, t.GetMonth());
        EXPECT_EQ(c.d, t.GetDay());
        EXPECT_EQ(c.h, t.GetHour());
        EXPECT_EQ(c.mi, t.GetMinute());
        EXPECT_EQ(c.s, t.GetSecond());
        EXPECT_EQ(c.dow, t.GetDayOfWeek());

        SYSTEMTIME st = {};
        ASSERT_TRUE(t.GetAsSystemTime(st));
        EXPECT_EQ(c.h, st.wHour);
        // The SYSTEMTIME carries local parts, so building from it must give the same instant.
        EXPECT_TRUE(CTime(st) == t);
        struct tm local;
        ASSERT_TRUE(t.GetLocalTm(&local) != NULL);
        // struct tm counts years from 1900 and months and weekdays from 0, unlike the CTime
        // getters.
        EXPECT_EQ(c.y - 1900, local.tm_year);
        EXPECT_EQ(c.mo - 1, local.tm_mon);
        EXPECT_EQ(c.dow - 1, local.tm_wday);
    }

    // Whole days apart in local time are whole days apart in seconds (January: no zone switches).
    EXPECT_EQ(CTimeSpan(1, 1, 0, 0), CTime(2024, 1, 15, 10, 0, 0) - CTime(2024, 1, 14, 9, 0, 0));

    const WORD dosDate = (WORD)(((2020 - 1980) << 9) | (2 << 5) | 29);
    // DOS time stores seconds halved, so the 8 here reads back as 16.
    const WORD dosTime = (WORD)((13 << 11) | (14 << 5) | 8);
    EXPECT_TRUE(CTime(dosDate, dosTime) == CTime(2020, 2, 29, 13, 14, 16));
}

TEST(CTime, UtcFormsDoNotDependOnTheZone)
{
    const __time64_t t = 1326000000;  // 2012-01-08 05:20:00 UTC, a Sunday
    CTime fromFileTime(FileTimeOf(t));
    EXPECT_EQ(t, fromFileTime.GetTime());
    EXPECT_STREQ(L"2012-01-08 05:20:00 Sunday 008", fromFileTime.FormatGmt(L"%Y-%m-%d %H:%M:%S %A %j").GetString());
    EXPECT_STREQ(L"1970-01-01 00:00:00", CTime((__time64_t)0).FormatGmt(L"%Y-%m-%d %H:%M:%S").GetString());

    struct tm gmt;
    ASSERT_TRUE(CTime((__time64_t)1709251199).GetGmtTm(&gmt) != NULL);  // 2024-02-29 23:59:59 UTC
    EXPECT_EQ(124, gmt.tm_year);
    EXPECT_EQ(1, gmt.tm_mon);
    EXPECT_EQ(29, gmt.tm_mday);
    EXPECT_EQ(23, gmt.tm_hour);
    // tm_yday is zero-based: 31 days of January plus 28 of February put the 29th at 59.
    EXPECT_EQ(59, gmt.tm_yday);
    EXPECT_EQ(4, gmt.tm_wday);

    // The local text is the local parts' text.
    CTime local(2012, 1, 8, 5, 20, 0);
    EXPECT_STREQ(L"08.01.2012 05:20", local.Format(L"%d.%m.%Y %H:%M").GetString());
}

TEST(CTime, RejectsWhatItCannotHold)
{
    EXPECT_TRUE(ThrowsInvalidArg([] { CTime(2024, 13, 1, 0, 0, 0); }));
    EXPECT_TRUE(ThrowsInvalidArg([] { CTime(2023, 2, 29, 0, 0, 0); }));
    EXPECT_TRUE(ThrowsInvalidArg([] { CTime(2023, 1, 1, 24, 0, 0); }));
    EXPECT_TRUE(ThrowsInvalidArg([] { CTime(1900, 6, 1, 0, 0, 0); }));  // before 1970 UTC
    EXPECT_TRUE(ThrowsInvalidArg([] { CTime(3001, 1, 1, 0, 0, 0); }));
    FILETIME early = {0, 0};
    // The variable needs its own name: CTime(early); would declare a new CTime called early
    // instead of converting the FILETIME, whose zero value lies in 1601.
    EXPECT_TRUE(ThrowsInvalidArg([&] { CTime t(early); }));
    EXPECT_FALSE(ThrowsInvalidArg([] { CTime(2000, 1, 1, 0, 0, 0); }));
    // Raw seconds are not checked on construction; a negative value shows up only as -1 from the
    // getter.
    EXPECT_EQ(-1, CTime((__time64_t)-5).GetYear());
}

TEST(CTime, GetCurrentTimeReadsTheFrameworkClock)
{
    SYSTEMTIME st = {};
    st.wYear = 2010;
    st.wMonth = 6;
    st.wDay = 15;
    st.wHour = 13;
    st.wMinute = 45;
    st.wSecond = 30;
    AfxSetClockOverride(&st);
    CTime now = CTime::GetCurrentTime();
    // Cleared before the checks, so the last one reads the real clock and a failure leaves no
    // override for later tests.
    AfxSetClockOverride(nullptr);
    EXPECT_TRUE(now == CTime(2010, 6, 15, 13, 45, 30));
    EXPECT_EQ(13, now.GetHour());
    EXPECT_GE(CTime::GetCurrentTime().GetYear(), 2024);
}

TEST(CTimeSpan, ComponentsArithmeticAndText)
{
    struct Case
    {
        // 90061 is 86400 + 3600 + 60 + 1. Negated, each component turns negative, but the text
        // shows the sign once, on the days.
        __time64_t seconds;
        LONGLONG days;
        LONG h, m, s;
        LONGLONG totalHours;
        const wchar_t* text;
    } cases[] = {
        {90061, 1, 1, 1, 1, 25, L"1 01:01:01"},
        {-90061, -1, -1, -1, -1, -25, L"-1 01:01:01"},
        {59, 0, 0, 0, 59, 0, L"0 00:00:59"},
        {86400 * 400LL, 400, 0, 0, 0, 9600, L"400 00:00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        CTimeSpan span(c.seconds);
        EXPECT_EQ(c.days, span.GetDays());
        EXPECT_EQ(c.h, span.GetHours());
        EXPECT_EQ(c.m, span.GetMinutes());
        EXPECT_EQ(c.s, span.GetSeconds());
        EXPECT_EQ(c.totalHours, span.GetTotalHours());
        EXPECT_STREQ(c.text, span.Format(L"%D %H:%M:%S").GetString());
    }
    EXPECT_EQ(90061, CTimeSpan(1, 1, 1, 1).GetTotalSeconds());
    EXPECT_EQ(-3600, CTimeSpan(0, -1, 0, 0).GetTimeSpan());
    EXPECT_STREQ(L"100%", CTimeSpan(5).Format(L"100%%").GetString());
    // An unknown code and a lone trailing percent sign are kept as text. Without a days field, the
    // seconds carry the sign.
    EXPECT_STREQ(L"%Q -05 %", CTimeSpan(-5).Format(L"%Q %S %").GetString());

    CTime t((__time64_t)1000000);
    CTimeSpan hour(0, 1, 0, 0);
    EXPECT_EQ(1003600, (t + hour).GetTime());
    EXPECT_EQ(996400, (t - hour).GetTime());
    t += hour;
    t -= CTimeSpan(2 * 3600);
    // 1000000 + 3600 - 7200 = 996400.
    EXPECT_EQ(996400, t.GetTime());
    EXPECT_TRUE(hour + hour == CTimeSpan(7200));
    EXPECT_TRUE(-hour < CTimeSpan(0));
    EXPECT_TRUE(CTime((__time64_t)5) < CTime((__time64_t)6));
}

TEST(CTime, ArchiveFormIsEightBytes)
{
    // Five significant bytes, so a 4-byte form would lose the leading 01. The expected bytes are
    // little-endian, and -2 is sign-extended to all eight.
    const CTime t((__time64_t)0x0102030405LL);
    const CTimeSpan span(-2);
    Bytes stored = Store([&](CArchive& ar) { ar << t << span; });
    const Bytes expected = {0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(expected, stored);
    CTime t2;
    CTimeSpan s2;
    Load(stored, [&](CArchive& ar) { ar >> t2 >> s2; });
    EXPECT_TRUE(t2 == t);
    EXPECT_TRUE(s2 == span);
}
