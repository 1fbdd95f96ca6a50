// Calendar date-time utilities: tolerant rounding and comparison, month and week arithmetic, time zones
// by rule, locale formatting, picture editing and the duration and time-of-day texts.
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/model/QKVCalendarEvent.h"

#include <framework/Clock.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace U = CQKVCalendarUtils;

// COleDateTime counts in days, so one second is 1/86400.
const double kSecond = 1.0 / 86400.0;

COleDateTime Dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, mo, d, h, mi, s);
}

// Adds on the raw day number so that fractions of a second survive, which the constructor with
// whole parts cannot express. This holds from 1899-12-30 on; with a negative day number the
// fraction still counts forward from midnight, and a plain sum would shift the time the wrong way.
COleDateTime Plus(const COleDateTime& dt, double dSeconds)
{
    return COleDateTime((DATE)dt + dSeconds * kSecond);
}

// An invalid date becomes the word "invalid", so the tables can hold failures and dates in the
// same column. Only whole seconds are printed, so a leftover fraction does not show in this text.
std::string Text(const COleDateTime& dt)
{
    if (dt.GetStatus() != COleDateTime::valid)
        return "invalid";
    char sz[64];
    snprintf(sz, sizeof(sz), "%04d-%02d-%02d %02d:%02d:%02d", dt.GetYear(), dt.GetMonth(), dt.GetDay(),
             dt.GetHour(), dt.GetMinute(), dt.GetSecond());
    return sz;
}

// Turns the text into a type that compares by content and that gtest can print when a check fails.
std::wstring W(const CString& str)
{
    return std::wstring((LPCTSTR)str);
}

// Pins the calendar's locale for one test.
class CLocaleScope
{
public:
    // SetActiveLocaleId returns the locale it replaces, so a single call both sets the new one and
    // saves the old.
    explicit CLocaleScope(LCID lcid) : m_lcidOld(U::SetActiveLocaleId(lcid)) {}
    // Runs even when an ASSERT leaves the test early, so a failed test does not pass its locale on
    // to the next.
    ~CLocaleScope() { U::SetActiveLocaleId(m_lcidOld); }

private:
    LCID m_lcidOld;
};

const LCID kEnglishUS = 0x0409;

// ---------------------------------------------------------------------------------------------------
// Tolerance

TEST(CalendarUtilsTolerance, ResetTimeRoundsByHalfASecond)
{
    struct { COleDateTime dt; const char* pszExpected; } cases[] = {
        {Dt(2009, 3, 2, 10, 0, 0), "2009-03-02 00:00:00"},
        {Plus(Dt(2009, 3, 3), -0.3), "2009-03-03 00:00:00"},   // within half a second of midnight
        {Plus(Dt(2009, 3, 3), -0.7), "2009-03-02 00:00:00"},
        {Plus(Dt(2009, 3, 3), 0.3), "2009-03-03 00:00:00"},
        {Dt(2008, 12, 31, 23, 59, 59), "2008-12-31 00:00:00"},
    };
    for (const auto& c : cases)
    {
        // A time 0.3 seconds before midnight is 23:59:59.7 and rounds up to the new day, while 0.7
        // seconds before is 23:59:59.3 and stays on the old one. A full second before midnight
        // stays as well.
        COleDateTime dt = U::ResetTime(c.dt);
        EXPECT_EQ(Text(dt), c.pszExpected);
        // The text hides fractions, so the raw value is checked too: a day without its time must
        // be a whole number.
        EXPECT_DOUBLE_EQ((DATE)dt, std::trunc((DATE)dt)) << c.pszExpected;
    }

    COleDateTime dtInvalid = Dt(2009, 3, 2, 10, 0, 0);
    dtInvalid.SetStatus(COleDateTime::invalid);
    // The date still holds a usable number and only its status flag is bad. ResetTime goes by the
    // number and returns a valid day; FormatDate, tested below, does look at the flag.
    EXPECT_EQ(U::ResetTime(dtInvalid).GetStatus(), COleDateTime::valid);
}

// Damaged data may hold any number: only values from the years 100 to 9999 have a day.
TEST(CalendarUtilsTolerance, ValuesOutsideTheYearsHaveNoDay)
{
    const double nan = std::nan("");
    // 0100-01-01 is day -657434 and 9999-12-31 is day 2958465, so the last two values fall just
    // outside the range. NaN needs its own case, because every ordered comparison with it is false
    // and a test for "too small or too large" would let it through.
    for (double d : {-1e308, 1e308, nan, -657436.0, 2958466.5})
    {
        SCOPED_TRACE(d);
        EXPECT_EQ(U::ResetTime(COleDateTime(d)).GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(U::UpdateDatePart(Dt(2009, 3, 2, 10), COleDateTime(d)).GetStatus(), COleDateTime::invalid);
    }
    // The first and last days themselves must still work, including a time of day on the first
    // one.
    EXPECT_EQ(Text(U::ResetTime(Dt(100, 1, 1, 12))), "0100-01-01 00:00:00");
    EXPECT_EQ(Text(U::UpdateDatePart(Dt(2009, 3, 2, 23, 59, 59), Dt(9999, 12, 31))), "9999-12-31 23:59:59");
}

TEST(CalendarUtilsTolerance, ZeroTimeAndTimeOfDayAtMidnight)
{
    COleDateTime dtMidnight = Dt(2009, 3, 3);
    EXPECT_TRUE(U::IsZeroTime(dtMidnight));
    // The tolerance reaches forward only: 0.4 seconds after midnight still counts as midnight and
    // 0.6 does not. ResetTime differs, as it also rounds up from just before.
    EXPECT_TRUE(U::IsZeroTime(Plus(dtMidnight, 0.4)));
    EXPECT_FALSE(U::IsZeroTime(Plus(dtMidnight, 0.6)));
    EXPECT_FALSE(U::IsZeroTime(Plus(dtMidnight, -0.3)));   // just before midnight is not midnight
    EXPECT_FALSE(U::IsZeroTime(Dt(2009, 3, 3, 12, 0, 0)));

    EXPECT_NEAR(U::GetTimeOfDay(Dt(2009, 3, 3, 18, 0, 0)), 0.75, 1e-9);
    EXPECT_NEAR(U::GetTimeOfDay(Plus(dtMidnight, -0.3)), 0.8 * kSecond, 1e-9);
    EXPECT_GE(U::GetTimeOfDay(COleDateTime(-1.25)), 0.0);   // before 1899-12-30: still a positive fraction
    // In a negative day number the fraction still runs forward from midnight, so -1.25 is 06:00 on
    // 1899-12-29 and its time of day is 0.25, not 0.75.
    EXPECT_NEAR(U::GetTimeOfDay(COleDateTime(-1.25)), 0.25, 1e-9);
}

TEST(CalendarUtilsTolerance, EqualWithinHalfASecondOrOneSecondForIdentity)
{
    COleDateTime a = Dt(2009, 3, 2, 10, 0, 0);
    // The third argument widens the tolerance from half a second to a whole one: times 0.7 seconds
    // apart differ by default and match with TRUE. No row sits exactly on a limit, since a
    // fraction of a day cannot hold such a value precisely.
    struct { double dSeconds; BOOL bHalf; BOOL bOne; } cases[] = {
        {0.0, TRUE, TRUE}, {0.4, TRUE, TRUE}, {-0.4, TRUE, TRUE},
        {0.7, FALSE, TRUE}, {-0.7, FALSE, TRUE}, {0.99, FALSE, TRUE}, {1.2, FALSE, FALSE},
    };
    for (const auto& c : cases)
    {
        COleDateTime b = Plus(a, c.dSeconds);
        EXPECT_EQ(U::IsEqualDateTime(a, b), c.bHalf) << c.dSeconds;
        EXPECT_EQ(U::IsEqualDateTime(a, b, TRUE), c.bOne) << c.dSeconds;
    }

    // Comparison itself is exact.
    EXPECT_EQ(U::CompareDateTime(a, Plus(a, 0.001)), -1);
    EXPECT_EQ(U::CompareDateTime(Plus(a, 0.001), a), 1);
    EXPECT_EQ(U::CompareDateTime(a, a), 0);
}

TEST(CalendarUtilsTolerance, SpanTotalsRoundAndClamp)
{
    // Both totals allow half a second before they cut: 59.8 seconds make a minute and 59.3 make
    // none, with the same distance from zero for negative spans. Ten million days are 14.4 billion
    // minutes, more than an int holds, so the minutes stop at INT_MAX or INT_MIN while the day
    // count still fits.
    struct { double dDays; int nMinutes; int nDays; } cases[] = {
        {(60 - 0.2) * kSecond, 1, 0},
        {(60 - 0.7) * kSecond, 0, 0},
        {-(60 - 0.2) * kSecond, -1, 0},
        {1.0 - 0.3 * kSecond, 1440, 1},
        {-2.0 + 0.3 * kSecond, -2880, -2},
        {1e7, INT_MAX, 10000000},
        {-1e7, INT_MIN, -10000000},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(U::GetSpanTotalMinutes(COleDateTimeSpan(c.dDays)), c.nMinutes) << c.dDays;
        EXPECT_EQ(U::GetSpanTotalDays(COleDateTimeSpan(c.dDays)), c.nDays) << c.dDays;
    }
}

TEST(CalendarUtilsTolerance, MinutesToSpanRange)
{
    EXPECT_DOUBLE_EQ(U::MinutesToSpan(90).GetTotalDays(), 90.0 / 1440.0);
    EXPECT_DOUBLE_EQ(U::MinutesToSpan(-1440).GetTotalDays(), -1.0);
    // INT_MAX minutes lie inside the span range; the limit is crossed only by the day count.
    EXPECT_EQ(U::MinutesToSpan(INT_MAX).GetStatus(), COleDateTimeSpan::valid);
    // 123456 minutes are 85.7333... days, which a double cannot hold exactly. The rounding in
    // GetSpanTotalMinutes is what brings back the same number; plain truncation could lose a
    // minute.
    EXPECT_EQ(U::GetSpanTotalMinutes(U::MinutesToSpan(123456)), 123456);
    EXPECT_EQ(U::GetSpanTotalMinutes(U::MinutesToSpan(-123456)), -123456);
}

TEST(CalendarUtilsTolerance, DatePartAndTimePartCombine)
{
    COleDateTime dtDate = Dt(2009, 3, 2, 23, 0, 0);
    COleDateTime dtTime = Dt(2001, 7, 9, 14, 35, 10);
    // The first argument is the value to be changed and the second supplies the part named by the
    // function. The arguments swap places between these two calls, and the result is the same.
    EXPECT_EQ(Text(U::UpdateTimePart(dtDate, dtTime)), "2009-03-02 14:35:10");
    EXPECT_EQ(Text(U::UpdateDatePart(dtTime, dtDate)), "2009-03-02 14:35:10");
    // A date a moment before midnight counts as the next day.
    EXPECT_EQ(Text(U::UpdateTimePart(Plus(Dt(2009, 3, 3), -0.2), dtTime)), "2009-03-03 14:35:10");
}

TEST(CalendarUtilsTolerance, CurrentDateTimeFollowsTheClock)
{
    // The third field of SYSTEMTIME is the weekday, not the day. It is left at 0 although 15 June
    // 2010 is a Tuesday, and the result does not depend on it.
    SYSTEMTIME st = {2010, 6, 0, 15, 8, 45, 30, 0};
    AfxSetClockOverride(&st);
    COleDateTime dtNow = U::GetCurrentDateTime();
    // Dropped before the check, because an override left in place would reach the tests that
    // follow.
    AfxSetClockOverride(nullptr);
    EXPECT_EQ(Text(dtNow), "2010-06-15 08:45:30");
}

// ---------------------------------------------------------------------------------------------------
// Month and week arithmetic

TEST(CalendarUtilsMonths, DaysInMonthFollowsTheGregorianLeapRule)
{
    // A year divisible by 4 has a leap day unless it is a full century, and a century has one only
    // when divisible by 400. So 2008 and 2000 give 29, while 1900 and 2100 give 28.
    struct { int y, m, n; } cases[] = {
        {2009, 1, 31}, {2009, 2, 28}, {2008, 2, 29}, {2000, 2, 29}, {1900, 2, 28}, {2100, 2, 28},
        {2009, 4, 30}, {2009, 6, 30}, {2009, 9, 30}, {2009, 11, 30}, {2009, 12, 31}, {2009, 7, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U::GetDaysInMonth(Dt(c.y, c.m, 10, 15, 0, 0)), c.n) << c.y << "-" << c.m;

    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    // Zero is no possible month length, so callers can tell an invalid date from a real answer.
    EXPECT_EQ(U::GetDaysInMonth(dtInvalid), 0);
}

TEST(CalendarUtilsMonths, SetMonthDayLimitsToTheMonth)
{
    // A day past the end of the month is pulled back to the last one, but a day below 1 is refused
    // and leaves the date invalid. The time of day is dropped even when the day already fits.
    struct { COleDateTime dt; int nDay; BOOL bOk; const char* pszExpected; } cases[] = {
        {Dt(2009, 4, 10, 9, 30, 0), 31, TRUE, "2009-04-30 00:00:00"},
        {Dt(2008, 2, 1), 31, TRUE, "2008-02-29 00:00:00"},
        {Dt(2009, 2, 1), 30, TRUE, "2009-02-28 00:00:00"},
        {Dt(2009, 1, 5, 12, 0, 0), 31, TRUE, "2009-01-31 00:00:00"},
        {Dt(2009, 4, 10, 9, 30, 0), 15, TRUE, "2009-04-15 00:00:00"},
        {Dt(2009, 4, 10, 9, 30, 0), 0, FALSE, "invalid"},   // the month has no such day
        {Dt(2009, 4, 10), -3, FALSE, "invalid"},
    };
    // Taken by value because the function rewrites the date it is given, and the table entry has
    // to stay as it was. The month and weekday tests below copy their rows for the same reason.
    for (auto c : cases)
    {
        EXPECT_EQ(U::SetMonthDay(c.dt, c.nDay), c.bOk) << c.pszExpected;
        EXPECT_EQ(Text(c.dt), c.pszExpected);
    }
}

TEST(CalendarUtilsMonths, ShiftMonthsAcrossYearEnds)
{
    // The result is the first of the target month, whatever day went in. That is why 31 January
    // plus one month is 1 February and cannot spill into March. Thirteen months back from January
    // 2009 cross two year ends and land in December 2007.
    struct { COleDateTime dt; int nMonths; const char* pszExpected; } cases[] = {
        {Dt(2009, 12, 15, 10, 0, 0), 1, "2010-01-01 00:00:00"},
        {Dt(2009, 12, 15), -12, "2008-12-01 00:00:00"},
        {Dt(2009, 12, 15), 13, "2011-01-01 00:00:00"},
        {Dt(2009, 1, 31), -1, "2008-12-01 00:00:00"},
        {Dt(2009, 1, 31), -13, "2007-12-01 00:00:00"},
        {Dt(2009, 1, 31), -24, "2007-01-01 00:00:00"},
        {Dt(2009, 5, 31, 23, 59, 0), 0, "2009-05-01 00:00:00"},
        {Dt(2009, 1, 31), 1, "2009-02-01 00:00:00"},
    };
    for (auto c : cases)
    {
        EXPECT_TRUE(U::ShiftDateMonths(c.dt, c.nMonths)) << c.pszExpected;
        EXPECT_EQ(Text(c.dt), c.pszExpected);
    }

    COleDateTime dt = Dt(9999, 12, 1);
    // January 10000 is past the last year a date can hold. The call fails and leaves the date as
    // it was.
    EXPECT_FALSE(U::ShiftDateMonths(dt, 1));
    EXPECT_EQ(Text(dt), "9999-12-01 00:00:00");
}

TEST(CalendarUtilsMonths, ShiftMonthsToDayKeepsMonthEndsAndLeapDays)
{
    // The wanted day is passed apart from the date so that a monthly step does not lose it. From
    // 31 August with day 31, one month gives 30 September and two give 31 October. A 29 February
    // likewise becomes the 28th after 12 months and the 29th again after 48.
    struct { COleDateTime dt; int nMonths, nDay; const char* pszExpected; } cases[] = {
        {Dt(2008, 1, 31), 1, 31, "2008-02-29 00:00:00"},
        {Dt(2009, 1, 31), 1, 31, "2009-02-28 00:00:00"},
        {Dt(2008, 2, 29), 12, 29, "2009-02-28 00:00:00"},
        {Dt(2008, 2, 29), 48, 29, "2012-02-29 00:00:00"},
        {Dt(2009, 3, 31), -1, 31, "2009-02-28 00:00:00"},
        {Dt(2009, 8, 31), 1, 31, "2009-09-30 00:00:00"},
        {Dt(2009, 8, 31), 2, 31, "2009-10-31 00:00:00"},
    };
    for (auto c : cases)
    {
        EXPECT_TRUE(U::ShiftDateMonthsToDay(c.dt, c.nMonths, c.nDay)) << c.pszExpected;
        EXPECT_EQ(Text(c.dt), c.pszExpected);
    }

    COleDateTime dt = Dt(2009, 8, 31, 10, 0, 0);
    // Day 0 is refused before anything is written: the date keeps even its 10:00. SetMonthDay
    // behaves differently and marks the date invalid in this case.
    EXPECT_FALSE(U::ShiftDateMonthsToDay(dt, 1, 0));
    EXPECT_EQ(Text(dt), "2009-08-31 10:00:00");
}

TEST(CalendarUtilsWeeks, WeekBeginForEveryFirstDayOfTheWeek)
{
    // Every day of a week spanning a month and year end, against every first day of the week.
    COleDateTime dtFirst = Dt(2008, 12, 28, 17, 20, 0);   // a Sunday
    for (int nDay = 0; nDay < 7; nDay++)
    {
        COleDateTime dt = dtFirst + COleDateTimeSpan((double)nDay);
        COleDateTime dtDate = U::ResetTime(dt);
        // First days are numbered as GetDayOfWeek does it, from 1 for Sunday to 7 for Saturday.
        for (int nFirst = 1; nFirst <= 7; nFirst++)
        {
            COleDateTime dtBegin = U::GetWeekBeginDate(dt, nFirst);
            EXPECT_EQ(dtBegin.GetDayOfWeek(), nFirst) << Text(dt) << " first " << nFirst;
            EXPECT_TRUE(U::IsZeroTime(dtBegin));
            // The seven days that end with the given one hold each weekday once. A result with the
            // right weekday that lies 0 to 6 days back is therefore the only correct answer.
            double dBack = (DATE)dtDate - (DATE)dtBegin;
            EXPECT_GE(dBack, 0.0);
            EXPECT_LE(dBack, 6.0);
            // The first day itself begins its week.
            if (dt.GetDayOfWeek() == nFirst)
            {
                EXPECT_EQ(Text(dtBegin), Text(dtDate));
            }
        }
    }
    // A Wednesday with Monday first gives the Monday two days earlier; a Monday itself stays.
    EXPECT_EQ(Text(U::GetWeekBeginDate(Dt(2009, 3, 4, 10, 0, 0), 2)), "2009-03-02 00:00:00");
    EXPECT_EQ(Text(U::GetWeekBeginDate(Dt(2009, 3, 2, 10, 0, 0), 2)), "2009-03-02 00:00:00");
    // 1 January 2009 is a Thursday, so a week that begins on Saturday started five days earlier,
    // in the old year.
    EXPECT_EQ(Text(U::GetWeekBeginDate(Dt(2009, 1, 1), 7)), "2008-12-27 00:00:00");
}

TEST(CalendarUtilsWeeks, NthAndLastWeekdayOfMonth)
{
    // One bit for each weekday, with bit 0 for Sunday and bit 6 for Saturday.
    const int kSunday = 1 << 0, kMonday = 1 << 1, kFriday = 1 << 5, kSaturday = 1 << 6;
    // Bits 1 to 5, Monday to Friday.
    const int kWorkDays = 0x3E;
    // The numbers 1 to 4 count the days that match any bit of the mask, and 5 means the last one,
    // however many there are. February 2009 has only four Saturdays, and 5 gives the 28th. For
    // work days in May 2009 the fifth match would be the 7th, but 5 gives the 29th.
    struct { COleDateTime dt; int n, mask; const char* pszExpected; } cases[] = {
        {Dt(2009, 3, 15, 10, 0, 0), 5, kSunday, "2009-03-29 00:00:00"},
        {Dt(2009, 3, 15), 1, kSunday, "2009-03-01 00:00:00"},
        {Dt(2009, 3, 15), 1, kMonday, "2009-03-02 00:00:00"},
        {Dt(2009, 2, 1), 4, kFriday, "2009-02-27 00:00:00"},
        {Dt(2009, 2, 1), 5, kSaturday, "2009-02-28 00:00:00"},
        {Dt(2008, 2, 1), 5, kFriday, "2008-02-29 00:00:00"},     // leap day
        {Dt(2009, 3, 1), 1, kWorkDays, "2009-03-02 00:00:00"},
        {Dt(2009, 3, 1), 3, kWorkDays, "2009-03-04 00:00:00"},
        {Dt(2009, 5, 1), 5, kWorkDays, "2009-05-29 00:00:00"},  // May 31 is a Sunday
        {Dt(2009, 12, 24), 5, kSunday | kSaturday, "2009-12-27 00:00:00"},
    };
    for (auto c : cases)
    {
        EXPECT_TRUE(U::FindNthWeekdayOfMonth(c.dt, c.n, c.mask)) << c.pszExpected;
        EXPECT_EQ(Text(c.dt), c.pszExpected);
    }

    // An empty mask matches no day, and a number outside 1 to 5 has no meaning. In both cases the
    // call fails and the date keeps its day and its time.
    struct { int n, mask; } failures[] = {{1, 0}, {5, 0}, {0, kSunday}, {6, kSunday}};
    for (const auto& f : failures)
    {
        COleDateTime dt = Dt(2009, 3, 15, 10, 0, 0);
        EXPECT_FALSE(U::FindNthWeekdayOfMonth(dt, f.n, f.mask)) << f.n << " " << f.mask;
        EXPECT_EQ(Text(dt), "2009-03-15 10:00:00");
    }
}

TEST(CalendarUtilsWeeks, EventLastDayBeforeAMidnightEnd)
{
    // An end at midnight belongs to the day before, so 2 March to 4 March 00:00 lasts until the
    // 3rd. An event without length stays on its own day instead of slipping to the one before.
    // Midnight has the usual tolerance: 0.3 seconds past still counts as midnight, 0.8 does not.
    struct { COleDateTime dtStart, dtEnd; const char* pszExpected; } cases[] = {
        {Dt(2009, 3, 2, 10, 0, 0), Dt(2009, 3, 3), "2009-03-02 00:00:00"},
        {Dt(2009, 3, 2), Dt(2009, 3, 2), "2009-03-02 00:00:00"},
        {Dt(2009, 3, 2), Dt(2009, 3, 4), "2009-03-03 00:00:00"},
        {Dt(2009, 3, 2, 22, 0, 0), Dt(2009, 3, 3, 1, 0, 0), "2009-03-03 00:00:00"},
        {Dt(2009, 3, 2, 10, 0, 0), Plus(Dt(2009, 3, 3), 0.3), "2009-03-02 00:00:00"},
        {Dt(2009, 3, 2, 10, 0, 0), Plus(Dt(2009, 3, 3), 0.8), "2009-03-03 00:00:00"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Text(U::GetEventLastDay(c.dtStart, c.dtEnd)), c.pszExpected);

        CQKVSmartPtrInternalT<CQKVCalendarEvent> event(new CQKVCalendarEvent(NULL));
        event->SetStartTime(c.dtStart);
        event->SetEndTime(c.dtEnd);
        // The overload for an event must give the same day as the one for two dates, so both run
        // on the same rows.
        EXPECT_EQ(Text(U::GetEventLastDay(event)), c.pszExpected);
    }
    // The cast selects the overload for an event. A null event gives day number zero instead of a
    // crash.
    EXPECT_EQ((DATE)U::GetEventLastDay((const CQKVCalendarEvent*)NULL), 0.0);
}

// ---------------------------------------------------------------------------------------------------
// Time zones by rule

TIME_ZONE_INFORMATION MakeZone(LONG nBias, SYSTEMTIME stStandard, SYSTEMTIME stDaylight, LONG nDaylightBias = -60)
{
    // Biases are minutes to add to local time to reach UTC, so zones west of Greenwich are
    // positive: 300 is UTC-5, and -60 during daylight time makes it UTC-4. In the two dates a year
    // of 0 marks a yearly rule, and the day field then tells which occurrence of the weekday is
    // meant: {0, 11, 0, 1, 2, ...} is the first Sunday of November at 02:00. Zeroing the structure
    // leaves StandardBias at 0.
    TIME_ZONE_INFORMATION tzi = {};
    tzi.Bias = nBias;
    tzi.StandardDate = stStandard;
    tzi.DaylightDate = stDaylight;
    tzi.DaylightBias = nDaylightBias;
    return tzi;
}

// US Eastern: daylight from the second Sunday of March 02:00 to the first Sunday of November 02:00.
const TIME_ZONE_INFORMATION kEastern = MakeZone(300, {0, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0});
// Sydney: daylight from the first Sunday of October to the first Sunday of April (southern hemisphere).
const TIME_ZONE_INFORMATION kSydney = MakeZone(-600, {0, 4, 0, 1, 3, 0, 0, 0}, {0, 10, 0, 1, 2, 0, 0, 0});
// A zone without daylight saving.
const TIME_ZONE_INFORMATION kTokyo = MakeZone(-540, {}, {}, 0);

TEST(CalendarUtilsTimeZone, DaylightPeriodInBothHemispheres)
{
    // Each switch is read in the local time that applies just before it, so Sydney is still on
    // daylight time at 02:59 on 5 April and leaves it at 03:00. There the period starts later in
    // the year than it ends and so includes January; testing only for a time between start and end
    // would fail. Tokyo has no switch dates at all.
    struct { const TIME_ZONE_INFORMATION* pTzi; COleDateTime dt; BOOL bDaylight; } cases[] = {
        {&kEastern, Dt(2009, 3, 8, 1, 59, 59), FALSE},
        {&kEastern, Dt(2009, 3, 8, 2, 0, 0), TRUE},
        {&kEastern, Dt(2009, 7, 1), TRUE},
        {&kEastern, Dt(2009, 10, 31, 23, 0, 0), TRUE},
        {&kEastern, Dt(2009, 11, 1, 2, 0, 0), FALSE},
        {&kEastern, Dt(2009, 12, 25), FALSE},
        {&kSydney, Dt(2009, 1, 15), TRUE},
        {&kSydney, Dt(2009, 4, 5, 2, 59, 0), TRUE},
        {&kSydney, Dt(2009, 4, 5, 3, 0, 0), FALSE},
        {&kSydney, Dt(2009, 7, 1), FALSE},
        {&kSydney, Dt(2009, 10, 4, 2, 0, 0), TRUE},
        {&kTokyo, Dt(2009, 7, 1), FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U::IsDaylightPeriod(*c.pTzi, c.dt), c.bDaylight) << c.pTzi->Bias << " " << Text(c.dt);

    TIME_ZONE_INFORMATION tziNoBias = kEastern;
    // The switch dates are kept, but a bias of 0 would not move the clock, so no time counts as
    // daylight time.
    tziNoBias.DaylightBias = 0;
    EXPECT_FALSE(U::IsDaylightPeriod(tziNoBias, Dt(2009, 7, 1)));
}

TEST(CalendarUtilsTimeZone, ConversionBySystemAndByRulesAgree)
{
    // For Eastern in July the offset is 300 - 60 = 240 minutes, so 12:00 UTC is 08:00. In January
    // it is 300, and 03:00 UTC is 22:00 on the day before. Sydney adds 11 hours in January and 10
    // in July, which carries 20:00 UTC into the next morning.
    struct { const TIME_ZONE_INFORMATION* pTzi; SYSTEMTIME stUtc; int nHour, nDay; } cases[] = {
        {&kEastern, {2009, 7, 0, 1, 12, 0, 0, 0}, 8, 1},
        {&kEastern, {2009, 1, 0, 15, 12, 0, 0, 0}, 7, 15},
        {&kEastern, {2009, 1, 0, 15, 3, 0, 0, 0}, 22, 14},
        {&kSydney, {2009, 1, 0, 15, 12, 0, 0, 0}, 23, 15},
        {&kSydney, {2009, 7, 0, 1, 12, 0, 0, 0}, 22, 1},
        {&kSydney, {2009, 7, 0, 1, 20, 0, 0, 0}, 6, 2},
        {&kTokyo, {2009, 7, 0, 1, 12, 0, 0, 0}, 21, 1},
    };
    for (const auto& c : cases)
    {
        // Both outputs start at zero, so a conversion that reports success without writing
        // anything fails on the day, which is never 0.
        SYSTEMTIME stSystem = {}, stRules = {};
        ASSERT_TRUE(U::SystemTimeToTzLocalTime(c.pTzi, &c.stUtc, &stSystem));
        ASSERT_TRUE(U::SystemTimeToTzLocalTimeByRules(c.pTzi, &c.stUtc, &stRules));
        EXPECT_EQ(stSystem.wHour, c.nHour) << c.pTzi->Bias;
        EXPECT_EQ(stSystem.wDay, c.nDay) << c.pTzi->Bias;
        // The two conversions are compared with each other as well, since they must be
        // interchangeable for zones given by such rules.
        EXPECT_EQ(stRules.wHour, stSystem.wHour) << c.pTzi->Bias;
        EXPECT_EQ(stRules.wDay, stSystem.wDay) << c.pTzi->Bias;
    }

    SYSTEMTIME stUtc = {2009, 7, 0, 1, 12, 0, 0, 0}, stOut = {};
    EXPECT_FALSE(U::SystemTimeToTzLocalTime(NULL, &stUtc, &stOut));
    EXPECT_FALSE(U::SystemTimeToTzLocalTime(&kEastern, NULL, &stOut));
    EXPECT_FALSE(U::SystemTimeToTzLocalTime(&kEastern, &stUtc, NULL));
    EXPECT_FALSE(U::SystemTimeToTzLocalTimeByRules(&kEastern, &stUtc, NULL));
}

// ---------------------------------------------------------------------------------------------------
// Locale texts and formatting

TEST(CalendarUtilsLocale, ActiveLocaleDefaultsToTheUser)
{
    // Holds only while no other test leaves its locale set, which is what CLocaleScope sees to.
    EXPECT_EQ(U::GetActiveLocaleId(), (LCID)LOCALE_USER_DEFAULT);
    CLocaleScope locale(0x0407);
    EXPECT_EQ(U::GetActiveLocaleId(), (LCID)0x0407);
    // The system numbers this from 0 for Monday, while GetWeekBeginDate takes 1 for Sunday and 2
    // for Monday. The value has to be converted before it is passed on.
    EXPECT_EQ(U::GetLocaleNumber(LOCALE_IFIRSTDAYOFWEEK), 0);   // German weeks start on Monday
    EXPECT_EQ(W(U::GetLocaleString(LOCALE_SDAYNAME1, 100)), L"Montag");
    EXPECT_EQ(W(U::GetLocaleString(LOCALE_SDAYNAME1, 7)), L"Montag");   // the terminator fits
    EXPECT_EQ(W(U::GetLocaleString(LOCALE_SDAYNAME1, 6)), L"");         // a value too long gives nothing
}

TEST(CalendarUtilsLocale, FormatsDatesAndTimes)
{
    CLocaleScope locale(kEnglishUS);
    COleDateTime dt = Dt(2009, 3, 2, 13, 5, 0);
    EXPECT_EQ(W(U::FormatDate(dt, _T("dddd, MMMM dd, yyyy"))), L"Monday, March 02, 2009");
    EXPECT_EQ(W(U::FormatDate(dt, _T("d/M/yy"))), L"2/3/09");
    EXPECT_EQ(W(U::FormatTime(dt, _T("HH:mm"))), L"13:05");
    EXPECT_EQ(W(U::FormatTime(dt, _T("h:mm tt"))), L"1:05 PM");
    // Takes an hour and a minute in place of a date, with the hour on the 24-hour clock whatever
    // the picture says.
    EXPECT_EQ(W(U::FormatTimeOfDay(9, 5, _T("h:mm tt"))), L"9:05 AM");
    EXPECT_EQ(W(U::FormatTimeOfDay(0, 0, _T("HH:mm"))), L"00:00");

    SYSTEMTIME st = {2010, 12, 0, 24, 0, 0, 0, 0};
    EXPECT_EQ(W(U::FormatSystemDate(st, _T("yyyy-MM-dd"))), L"2010-12-24");

    COleDateTime dtInvalid = dt;
    dtInvalid.SetStatus(COleDateTime::invalid);
    // The date underneath is good and only the status says otherwise, so the empty text shows that
    // the flag is looked at.
    EXPECT_EQ(W(U::FormatDate(dtInvalid, _T("yyyy"))), L"");
}

TEST(CalendarUtilsLocale, FormatsYearsBeforeTheSystemCalendar)
{
    CLocaleScope locale(kEnglishUS);
    // The system's date formatting starts at the year 1601, so earlier years cannot be passed to
    // it directly.
    COleDateTime dt = Dt(1500, 3, 2);
    EXPECT_EQ(W(U::FormatDate(dt, _T("yyyy-MM-dd"))), L"1500-03-02");

    // The weekday stays the real one: 2000 years are whole weeks.
    static const LCTYPE dayNames[] = {LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2, LOCALE_SDAYNAME3,
                                      LOCALE_SDAYNAME4, LOCALE_SDAYNAME5, LOCALE_SDAYNAME6};
    // GetDayOfWeek starts at 1 for Sunday, while the system's day names start with Monday and have
    // Sunday as number 7. The table therefore begins with name 7. The weekday is kept because 400
    // Gregorian years are 146097 days, exactly 20871 weeks.
    CString strDay = U::GetLocaleString(dayNames[dt.GetDayOfWeek() - 1], 100);
    EXPECT_EQ(W(U::FormatDate(dt, _T("dddd yyyy"))), W(strDay + _T(" 1500")));
    // The first year the system can format and the one after it, where an error by one in the
    // limit would show.
    EXPECT_EQ(W(U::FormatDate(Dt(1601, 1, 1), _T("yyyy"))), L"1601");
    EXPECT_EQ(W(U::FormatDate(Dt(1602, 1, 1), _T("yyyy"))), L"1602");
}

TEST(CalendarUtilsLocale, ShortTimePictureFollowsTheLocale)
{
    struct { LCID lcid; const wchar_t* pszExpected; } cases[] = {
        {0x0409, L"h:mm tt"},   // 12-hour clock, designator after the time
        {0x0412, L"tt h:mm"},   // Korean puts the designator first
        {0x0407, L"HH:mm"},     // 24-hour clock with a leading zero
        {0x040B, L"H.mm"},      // Finnish separator, no leading zero
    };
    for (const auto& c : cases)
    {
        // Lives for one pass of the loop, so each locale is put back before the next is set.
        CLocaleScope locale(c.lcid);
        EXPECT_EQ(W(U::GetLocaleShortTimeFormat()), c.pszExpected) << c.lcid;
    }
}

TEST(CalendarUtilsLocale, RemovesPictureTokensWithTheirSeparators)
{
    // A token matches only a whole run of its letter outside quotes: "ddd" is not found in "dddd",
    // and "d" leaves the one in 'de' alone. At the start of the picture the separator after the
    // token goes with it, elsewhere the one before it. A token that does not occur leaves the
    // picture unchanged.
    struct { const wchar_t* pszPicture; const wchar_t* pszToken; const wchar_t* pszExpected; } tokens[] = {
        {L"dddd, MMMM dd, yyyy", L"dddd", L"MMMM dd, yyyy"},
        {L"dddd, MMMM dd, yyyy", L"yyyy", L"dddd, MMMM dd"},
        {L"dddd, MMMM dd, yyyy", L"dd", L"dddd, MMMM, yyyy"},   // "dd" inside "dddd" is skipped
        {L"dddd, MMMM dd, yyyy", L"ddd", L"dddd, MMMM dd, yyyy"},
        {L"d 'de' MMMM 'de' yyyy", L"yyyy", L"d 'de' MMMM"},     // a quoted literal goes with its token
        {L"d 'de' MMMM 'de' yyyy", L"d", L"MMMM 'de' yyyy"},
        {L"yyyy", L"yyyy", L""},
        {L"MMMM yyyy", L"gg", L"MMMM yyyy"},
    };
    for (const auto& c : tokens)
        EXPECT_EQ(W(U::RemoveFormatToken(c.pszPicture, c.pszToken)), c.pszExpected) << c.pszPicture << " - " << c.pszToken;

    // Here a single letter stands for its whole run, whatever the length, so the caller need not
    // know whether the locale writes M or MM. One neighbouring separator goes too, and none is
    // left at either end.
    struct { const wchar_t* pszPicture; wchar_t ch; const wchar_t* pszExpected; } runs[] = {
        {L"M/d/yyyy", L'y', L"M/d"},
        {L"M/d/yyyy", L'M', L"d/yyyy"},
        {L"dd.MM.yyyy", L'M', L"dd.yyyy"},
        {L"yyyy-MM-dd", L'y', L"MM-dd"},
        {L"M/d/yyyy", L'g', L"M/d/yyyy"},
    };
    for (const auto& c : runs)
        EXPECT_EQ(W(U::RemoveFormatCharRun(c.pszPicture, c.ch)), c.pszExpected) << c.pszPicture << " - " << c.ch;
}

// ---------------------------------------------------------------------------------------------------
// Durations and typed times

TEST(CalendarUtilsDuration, FormatsWithReadyTextsOrUnitWords)
{
    // Lengths with a ready text read "2 hours"; others are put together as a number and a unit
    // word, such as "4 day(s)". An exact text uses the largest unit that divides the minutes: 1500
    // is 25 hours, but 1510 stays in minutes. With the flag set the remainder is dropped, so 1500
    // becomes 1 day and 30300 becomes 3 weeks.
    struct { int nMinutes; BOOL bApproximate; const wchar_t* pszExpected; } cases[] = {
        {0, FALSE, L"0 minutes"},
        {1, FALSE, L"1 minute"},
        {15, FALSE, L"15 minutes"},
        {45, FALSE, L"45 minute(s)"},
        {61, FALSE, L"61 minute(s)"},
        {61, TRUE, L"1 hour"},
        {120, FALSE, L"2 hours"},
        {660, FALSE, L"11 hours"},
        {720, FALSE, L"0.5 days"},
        {1080, FALSE, L"18 hours"},
        {1440, FALSE, L"1 day"},
        {1500, FALSE, L"25 hour(s)"},
        {1500, TRUE, L"1 day"},
        {1510, FALSE, L"1510 minute(s)"},
        {4320, FALSE, L"3 days"},
        {5760, FALSE, L"4 day(s)"},
        {10080, FALSE, L"1 week"},
        {20160, FALSE, L"2 weeks"},
        {30240, FALSE, L"3 week(s)"},
        {30300, TRUE, L"3 week(s)"},
        {-60, FALSE, L"-1 hour(s)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W(U::FormatDuration(c.nMinutes, c.bApproximate)), c.pszExpected) << c.nMinutes;
}

TEST(CalendarUtilsDuration, ParsesNumbersWithUnitWords)
{
    // Comma and point both work as the decimal sign, whatever the locale: "1,5 d" is 1.5 * 1440 =
    // 2160. Without a unit the number is minutes, and the fraction is cut off. Negative lengths
    // are allowed, so INT_MIN and not -1 reports a text without a number, while a value too large
    // for an int stops at INT_MAX.
    struct { const wchar_t* pszText; int nMinutes; } cases[] = {
        {L"45", 45},
        {L"  45  ", 45},
        {L"-15", -15},
        {L"2 h", 120},
        {L"2h", 120},
        {L"2 hours", 120},
        {L"1,5 d", 2160},
        {L"0.5 days", 720},
        {L"3 w", 30240},
        {L"2 weeks", 20160},
        {L"2 WEEKS", 20160},
        {L"10 min", 10},
        {L"10 minutes", 10},
        {L"2 months", 2},     // no unit word matches: minutes
        {L"1.5", 1},
        {L"-1,5 h", -90},
        {L"", INT_MIN},
        {L"   ", INT_MIN},
        {L"days", INT_MIN},
        {L"-", INT_MIN},
        {L"., h", INT_MIN},
        {L"99999999999 w", INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U::ParseDuration(c.pszText), c.nMinutes) << c.pszText;
    EXPECT_EQ(U::ParseDuration(NULL), INT_MIN);

    // Whatever the duration texts say, they read back as the minutes they were made from.
    for (int nMinutes : {0, 1, 5, 61, 90, 120, 1080, 1500, 2880, 10080, 30240})
        EXPECT_EQ(U::ParseDuration(U::FormatDuration(nMinutes, FALSE)), nMinutes) << nMinutes;
}

TEST(CalendarUtilsDuration, ParsesTimesOfDayWithTheHourTwelveRight)
{
    CLocaleScope locale(kEnglishUS);
    // PM adds 720 minutes only to a value below noon: 9:30 gives 570 + 720 = 1290, but 12:30 is
    // 750 already and stays. AM takes the twelve hours off hour 12. Values above 1440 wrap, so
    // 25:30 is 1530 - 1440 = 90, while 24:00 stays 1440 and can stand for the end of a day.
    // Minutes may be missing after the separator, but there must be a digit before it.
    struct { const wchar_t* pszText; int nMinutes; } cases[] = {
        {L"9:30", 570},
        {L"  9:30  ", 570},
        {L"09:05", 545},
        {L"9:30 PM", 1290},
        {L"9:30pm", 1290},
        {L"9:30 AM", 570},
        {L"12:00 PM", 720},    // noon
        {L"12:30 PM", 750},
        {L"12:00 AM", 0},      // midnight, the start of the day
        {L"12:15 am", 15},
        {L"11:75 PM", 735},    // the value is past noon already
        {L"12:00", 720},       // a 24-hour text
        {L"0:45", 45},
        {L"23:59", 1439},
        {L"24:00", 1440},
        {L"25:30", 90},
        {L"9:", 540},
        {L"at 7:05 and more", 425},
        {L"9", -1},
        {L"9.30", -1},
        {L"", -1},
        {L"PM", -1},
        {L":30", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U::ParseTimeOfDay(c.pszText), c.nMinutes) << c.pszText;
    // A time of day is never negative, so -1 is free to mean failure here, unlike in
    // ParseDuration.
    EXPECT_EQ(U::ParseTimeOfDay(NULL), -1);
}

TEST(CalendarUtilsDuration, TimeOfDayTakesTheLocaleSeparator)
{
    CLocaleScope locale(0x040B);   // Finnish writes 9.30
    // The separator comes from the locale data and not from a literal, so the test follows
    // whatever the system holds for Finnish.
    CString strSeparator = U::GetLocaleString(LOCALE_STIME, 16);
    // With an empty separator the text would be "930", and the next check would fail for a reason
    // that has nothing to do with parsing.
    ASSERT_FALSE(strSeparator.IsEmpty());
    CString strText = _T("9") + strSeparator + _T("30");
    EXPECT_EQ(U::ParseTimeOfDay(strText), 570);
    EXPECT_EQ(U::ParseTimeOfDay(_T("9:30")), 570);   // ':' is always understood
    // Only the locale's separator and the colon are accepted; another sign between the digits
    // makes the text no time at all.
    EXPECT_EQ(U::ParseTimeOfDay(_T("9;30")), -1);
}

// ---------------------------------------------------------------------------------------------------
// Text helpers

TEST(CalendarUtilsHelpers, ReplacesLineFeeds)
{
    // Only the line feed is replaced, one space for each. The carriage return of a Windows line
    // end stays in the text, and a line feed at the very end becomes a trailing space, so the
    // length does not change.
    CString str = _T("Line one\nLine two\r\nthree\n");
    U::ReplaceNewLinesWithSpaces(str);
    EXPECT_EQ(W(str), L"Line one Line two\r three ");
}
} // namespace
