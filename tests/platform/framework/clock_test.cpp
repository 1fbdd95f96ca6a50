// The replaceable clock and tick count.
#include <framework/Clock.h>

#include <gtest/gtest.h>

namespace
{
ULONGLONG ToFileTime(const SYSTEMTIME& st)
{
    FILETIME ft;
    EXPECT_TRUE(::SystemTimeToFileTime(&st, &ft));
    return ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

const ULONGLONG kSecond = 10000000ULL;  // FILETIME units

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return ToFileTime(a) == ToFileTime(b);
}

struct ClockReset
{
    ~ClockReset()
    {
        AfxSetClockOverride(nullptr);
        AfxSetTickCountOverride(nullptr);
    }
};
} // namespace

TEST(Clock, OverrideFixesLocalTimeAndDerivesUtc)
{
    ClockReset reset;
    // A winter and a summer date, so a zone with daylight saving shows both offsets.
    const SYSTEMTIME rgLocal[] = {
        {2024, 1, 1, 15, 9, 30, 15, 250},
        {2024, 7, 2, 16, 23, 59, 59, 0},
    };
    for (const SYSTEMTIME& stLocal : rgLocal)
    {
        AfxSetClockOverride(&stLocal);
        SYSTEMTIME stGot, stUtc, stBack;
        AfxGetCurrentLocalTime(&stGot);
        EXPECT_TRUE(SameTime(stLocal, stGot));
        EXPECT_EQ(stLocal.wDayOfWeek, stGot.wDayOfWeek);

        AfxGetCurrentSystemTime(&stUtc);
        // Converting the UTC back through the time zone gives the fixed local time again...
        ASSERT_TRUE(::SystemTimeToTzSpecificLocalTime(NULL, &stUtc, &stBack));
        EXPECT_TRUE(SameTime(stLocal, stBack));
        // ...and the two differ by no more than a day.
        ULONGLONG a = ToFileTime(stLocal), b = ToFileTime(stUtc);
        EXPECT_LE(a > b ? a - b : b - a, 24 * 3600 * kSecond);
        // Asking twice gives the same instant: the override does not run on.
        SYSTEMTIME stAgain;
        AfxGetCurrentSystemTime(&stAgain);
        EXPECT_TRUE(SameTime(stUtc, stAgain));
    }
}

TEST(Clock, ClearingTheOverrideGivesTheRealClockBack)
{
    ClockReset reset;
    SYSTEMTIME stFixed = {2001, 2, 0, 3, 4, 5, 6, 0};
    AfxSetClockOverride(&stFixed);
    AfxSetClockOverride(nullptr);

    SYSTEMTIME stReal, stOurs;
    ::GetSystemTime(&stReal);
    AfxGetCurrentSystemTime(&stOurs);
    ULONGLONG a = ToFileTime(stReal), b = ToFileTime(stOurs);
    EXPECT_LE(b - a, 5 * kSecond);
    ::GetLocalTime(&stReal);
    AfxGetCurrentLocalTime(&stOurs);
    a = ToFileTime(stReal);
    b = ToFileTime(stOurs);
    EXPECT_LE(b - a, 5 * kSecond);
}

TEST(Clock, LocalTimeIsTheSystemsToTheMillisecond)
{
    ClockReset reset;
    // Sampled until the second changes, so that a second's local time is seen made anew.
    SYSTEMTIME stFirst;
    ::GetLocalTime(&stFirst);
    BOOL bCrossed = FALSE;
    for (int i = 0; i < 120 && !bCrossed; i++)
    {
        SYSTEMTIME stBefore, stOurs, stAfter;
        ::GetLocalTime(&stBefore);
        AfxGetCurrentLocalTime(&stOurs);
        ::GetLocalTime(&stAfter);
        EXPECT_LE(ToFileTime(stBefore), ToFileTime(stOurs)) << i;
        EXPECT_LE(ToFileTime(stOurs), ToFileTime(stAfter)) << i;
        EXPECT_EQ(stBefore.wDayOfWeek, stOurs.wDayOfWeek) << i;
        bCrossed = stBefore.wSecond != stFirst.wSecond;
        ::Sleep(10);
    }
}

TEST(Clock, TickCountOverride)
{
    ClockReset reset;
    const ULONGLONG nTicks = 0x100000005ULL;
    AfxSetTickCountOverride(&nTicks);
    EXPECT_EQ(nTicks, AfxGetTickCount64());
    EXPECT_EQ(5u, AfxGetTickCount());  // the 32-bit count wraps
    ::Sleep(20);
    EXPECT_EQ(nTicks, AfxGetTickCount64());

    AfxSetTickCountOverride(nullptr);
    ULONGLONG nReal = ::GetTickCount64();
    ULONGLONG nOurs = AfxGetTickCount64();
    EXPECT_GE(nOurs, nReal);
    EXPECT_LE(nOurs - nReal, 5000u);
}
