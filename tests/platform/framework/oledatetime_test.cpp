// COleDateTime and COleDateTimeSpan: the DATE encoding on both sides of 1899-12-30, rounding to
// the second, the valid range, arithmetic and ordering through the linear form, text forms, parsing,
// archive bytes and the clock seam.
#include <framework/OleDateTime.h>
#include <framework/OleVariant.h>
#include <framework/Archive.h>
#include <framework/Collections.h>
#include <framework/Clock.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include "archive_bytes.h"

#include <limits>

#include <string.h>
#include <functional>
#include <vector>

// Runs dates and spans from tables of known values through building, reading, arithmetic, text and
// archives, and compares them with literal results. A DATE keeps its day in the whole part and the
// time of day in the size of the fraction, so MakeDate builds the encoded inputs, while
// DateToLinear gives the evenly increasing form that distance checks need. ExpectParts and
// ExpectAllGettersError check the getters as a set, and StatusAndDouble gives the bytes that Store
// must produce and Load must accept. The tests share no state except the framework clock, which
// ClockOverride resets.
typedef std::vector<BYTE> Bytes;

namespace
{

// DATE values and spans count in days, so 59.5 * kSecond is a span of 59.5 seconds.
const double kSecond = 1.0 / 86400.0;

// DATE of a day number and a time of day in seconds, encoded the OLE way (negative days keep a
// positive time fraction).
DATE MakeDate(long day, double seconds)
{
    // The fraction is subtracted on negative days so that its size still means the time of day:
    // day -1 at 21600 s gives -1 - 0.25 = -1.25. Adding it would give -0.75, which reads as 18:00
    // on day 0.
    return day >= 0 ? day + seconds / 86400.0 : day - seconds / 86400.0;
}

struct Parts
{
    // The tables fill this by position, so the order year, month, day, hour, minute, second must
    // stay.
    int y, mo, d, h, mi, s;
};

void ExpectParts(const COleDateTime& dt, const Parts& p, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(p.y, dt.GetYear());
    EXPECT_EQ(p.mo, dt.GetMonth());
    EXPECT_EQ(p.d, dt.GetDay());
    EXPECT_EQ(p.h, dt.GetHour());
    EXPECT_EQ(p.mi, dt.GetMinute());
    EXPECT_EQ(p.s, dt.GetSecond());
}

// A date that cannot be read has to fail in every getter alike; a mix of real fields and error
// values would let a caller use half a date.
void ExpectAllGettersError(const COleDateTime& dt)
{
    EXPECT_EQ(AFX_OLE_DATETIME_ERROR, dt.GetYear());
    EXPECT_EQ(AFX_OLE_DATETIME_ERROR, dt.GetMonth());
    EXPECT_EQ(AFX_OLE_DATETIME_ERROR, dt.GetDay());
    EXPECT_EQ(AFX_OLE_DATETIME_ERROR, dt.GetHour());
    EXPECT_EQ(AFX_OLE_DATETIME_ERROR, dt.GetMinute());
    EXPECT_EQ(AFX_OLE_DATETIME_ERROR, dt.GetSecond());
    EXPECT_EQ(AFX_OLE_DATETIME_ERROR, dt.GetDayOfWeek());
    EXPECT_EQ(AFX_OLE_DATETIME_ERROR, dt.GetDayOfYear());
    SYSTEMTIME st = {};
    EXPECT_FALSE(dt.GetAsSystemTime(st));
}

using dm_test::Load;
using dm_test::Store;

// Builds the 12 bytes by hand, 4 for the status and 8 for the value. Copying a struct of the two
// could bring in padding between them. In these tests status 0 is valid, 1 invalid and 2 null.
Bytes StatusAndDouble(LONG status, double value)
{
    Bytes b(12);
    memcpy(b.data(), &status, 4);
    memcpy(b.data() + 4, &value, 8);
    return b;
}

struct ClockOverride
{
    explicit ClockOverride(const SYSTEMTIME& st) { AfxSetClockOverride(&st); }
    // Clears the override on scope exit, also when a failed assertion returns early, so a fixed
    // time cannot leak into later tests.
    ~ClockOverride() { AfxSetClockOverride(nullptr); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Encoding

TEST(COleDateTime, PartsAndDateAgreeOnKnownDates)
{
    // Day numbers and weekdays computed independently (proleptic Gregorian calendar).
    struct Case
    {
        Parts p;
        // Days from 1899-12-30, which is day 0; seconds below is the time of day and stays
        // positive on negative days too.
        long day;
        double seconds;
        // Weekdays run from 1 for Sunday to 7 for Saturday, and days of the year start at 1.
        int dayOfWeek, dayOfYear;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0, 0, 7, 364},
        {{1899, 12, 29, 6, 0, 0}, -1, 21600, 6, 363},       // stored as -1.25
        {{1899, 12, 28, 18, 0, 0}, -2, 64800, 5, 362},      // stored as -2.75
        {{1900, 1, 1, 0, 0, 0}, 2, 0, 2, 1},
        {{1900, 3, 1, 12, 0, 0}, 61, 43200, 5, 60},         // 1900 is not a leap year
        {{2000, 2, 29, 12, 0, 0}, 36585, 43200, 3, 60},     // 2000 is
        {{1600, 2, 29, 8, 30, 15}, -109512, 30615, 3, 60},
        {{1752, 9, 14, 0, 0, 0}, -53797, 0, 5, 258},
        {{100, 1, 1, 0, 0, 0}, -657434, 0, 6, 1},
        {{100, 3, 1, 1, 2, 3}, -657375, 3723, 2, 60},
        {{2024, 12, 31, 23, 59, 59}, 45657, 86399, 3, 366},
        {{9999, 12, 31, 23, 59, 59}, 2958465, 86399, 6, 365},
    };
    // Checks the helper itself first, since the expected values below are built with it.
    EXPECT_DOUBLE_EQ(-1.25, MakeDate(-1, 21600));
    for (const Case& c : cases)
    {
        char what[64];
        sprintf(what, "%04d-%02d-%02d %02d:%02d:%02d", c.p.y, c.p.mo, c.p.d, c.p.h, c.p.mi, c.p.s);
        SCOPED_TRACE(what);
        COleDateTime built;
        EXPECT_EQ(COleDateTime::valid, built.SetDateTime(c.p.y, c.p.mo, c.p.d, c.p.h, c.p.mi, c.p.s));
        // The tolerance of 1e-9 day is about 0.09 ms, far below the one second the fields resolve.
        EXPECT_NEAR(MakeDate(c.day, c.seconds), built.m_dt, 1e-9);

        // Reads from a DATE built without SetDateTime, so matching errors in building and reading
        // cannot cancel out.
        COleDateTime read(MakeDate(c.day, c.seconds));
        ExpectParts(read, c.p, "from DATE");
        EXPECT_EQ(c.dayOfWeek, read.GetDayOfWeek());
        EXPECT_EQ(c.dayOfYear, read.GetDayOfYear());

        SYSTEMTIME st = {};
        ASSERT_TRUE(read.GetAsSystemTime(st));
        // SYSTEMTIME counts weekdays from 0 for Sunday, one less than GetDayOfWeek.
        EXPECT_EQ(c.dayOfWeek - 1, st.wDayOfWeek);
        EXPECT_EQ(c.p.d, st.wDay);
        UDATE ud = {};
        ASSERT_TRUE(read.GetAsUDATE(ud));
        EXPECT_EQ(c.dayOfYear, ud.wDayOfYear);
    }
}

TEST(COleDateTime, RoundTripOverTheWholeRange)
{
    // Walk the range in steps that hit every day of the week, month and leap situation; each date
    // must read back as built, lie exactly its day count after the previous one and keep the
    // weekday sequence.
    COleDateTime prev;
    long prevDay = 0;
    int prevDow = 0;
    int checked = 0;
    // A step of 97 days is 13 weeks and 6 days, so the weekday moves back by one each time and
    // runs through all seven. The range gives 37278 steps.
    for (long day = -657434; day <= 2958465; day += 97)
    {
        COleDateTime dt(MakeDate(day, 0));
        SYSTEMTIME st;
        ASSERT_TRUE(dt.GetAsSystemTime(st)) << day;
        // Derives a varying time of day from the day number. The remainder of a negative day is
        // negative, so 86400 is added before the second remainder: day -657434 gives -52634, then
        // 33766, which is 09:22:46.
        const int secs = (int)(day % 86400 + 86400) % 86400;
        COleDateTime built(st.wYear, st.wMonth, st.wDay, secs / 3600, secs / 60 % 60, secs % 60);
        ASSERT_EQ(COleDateTime::valid, built.GetStatus()) << day;
        ASSERT_EQ(st.wYear, built.GetYear());
        ASSERT_EQ(st.wMonth, built.GetMonth());
        ASSERT_EQ(st.wDay, built.GetDay());
        ASSERT_EQ(secs / 3600, built.GetHour());
        ASSERT_EQ(secs / 60 % 60, built.GetMinute());
        ASSERT_EQ(secs % 60, built.GetSecond());
        // In the linear form the time is added to the day whatever its sign, so the expected value
        // is a plain sum; the encoded m_dt would need the subtraction for negative days.
        ASSERT_NEAR(day + secs / 86400.0, COleDateTime::DateToLinear(built.m_dt), 1e-6) << day;
        if (checked > 0)
        {
            // Shifts the weekday to 0..6 for the remainder and back to 1..7. From a Saturday, (7 -
            // 1 + 97) % 7 + 1 = 6, a Friday.
            ASSERT_EQ((prevDow - 1 + (day - prevDay)) % 7 + 1, dt.GetDayOfWeek()) << day;
            ASSERT_NEAR((double)(day - prevDay), (dt - prev).m_span, 1e-9);
        }
        prev = dt;
        prevDay = day;
        prevDow = dt.GetDayOfWeek();
        ++checked;
    }
    // Guards against a loop that ends early and so passes without having checked the range.
    EXPECT_GT(checked, 37000);
}

TEST(COleDateTime, DayNumbersAndCalendarFieldsAgreeWithDates)
{
    // Every day of the range: the fields of a day number build that same day, as a date does.
    for (long long day = -657434; day <= 2958465; day++)
    {
        int y = 0, m = 0, d = 0;
        AfxCivilFromDayNumber(day, y, m, d);
        ASSERT_EQ(day, AfxDayNumberFromCivil(y, m, d)) << day;
        // The two day-number functions are checked for every day, the date class on a sample of
        // about one day in a thousand to keep the run short.
        if (day % 1013 == 0)
        {
            COleDateTime dt(y, m, d, 0, 0, 0);
            ASSERT_EQ(COleDateTime::valid, dt.GetStatus()) << day;
            ASSERT_NEAR((double)day, COleDateTime::DateToLinear(dt.m_dt), 1e-9) << day;
        }
    }
    // The round trip above would also pass if both functions were off by the same amount, so these
    // fixed points tie day numbers to real dates. Day 25569 is the Unix epoch.
    struct
    {
        long long day;
        int y, m, d;
    } known[] = {{-657434, 100, 1, 1}, {0, 1899, 12, 30}, {2, 1900, 1, 1}, {61, 1900, 3, 1},
                 {25569, 1970, 1, 1}, {36585, 2000, 2, 29}, {2958465, 9999, 12, 31}};
    for (const auto& k : known)
    {
        int y = 0, m = 0, d = 0;
        AfxCivilFromDayNumber(k.day, y, m, d);
        EXPECT_EQ(k.y, y) << k.day;
        EXPECT_EQ(k.m, m) << k.day;
        EXPECT_EQ(k.d, d) << k.day;
    }
}

TEST(COleDateTime, GettersRoundToTheNearestSecond)
{
    // Rounding works on the whole moment, not on the seconds field alone, so the carry can reach
    // the year: 86399.5 s on day 39813 becomes 86400 s, which is midnight of day 39814,
    // 2009-01-01. Day -657435 lies one day before the range and is readable only because rounding
    // lifts it to -657434.
    struct Case
    {
        const char* what;
        DATE dt;
        Parts expected;
    } cases[] = {
        {"59.5 s rolls into the next year", MakeDate(39813, 86399.5), {2009, 1, 1, 0, 0, 0}},
        {"59.5 s rolls into the next minute", MakeDate(39522, 39599.5), {2008, 3, 15, 11, 0, 0}},
        {"59.49 s stays", MakeDate(39522, 39599.49), {2008, 3, 15, 10, 59, 59}},
        {"59.5 s before the epoch rolls into 1899-12-30", MakeDate(-1, 86399.5), {1899, 12, 30, 0, 0, 0}},
        {"half a second before the epoch day", MakeDate(-1, 21600.5), {1899, 12, 29, 6, 0, 1}},
        {"rounding brings 99-12-31 into year 100", MakeDate(-657435, 86399.5), {100, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectParts(COleDateTime(c.dt), c.expected, c.what);

    // 9999-12-31 23:59:59.5 rounds to year 10000: out of range.
    COleDateTime beyond(MakeDate(2958465, 86399.5));
    // Building from a DATE does not look at the range here, so the status stays valid and it is
    // the getters that refuse the date.
    EXPECT_EQ(COleDateTime::valid, beyond.GetStatus());
    ExpectAllGettersError(beyond);
}

TEST(COleDateTime, ImpossibleDatesAreInvalid)
{
    // Covers each field just outside its limits, February 29 in years without one, including 1900,
    // and the moments on either side of the years 100 to 9999.
    const Parts cases[] = {
        {2023, 13, 1, 0, 0, 0}, {2023, 0, 1, 0, 0, 0},   {2023, 2, 30, 0, 0, 0}, {2023, 2, 29, 0, 0, 0},
        {1900, 2, 29, 0, 0, 0}, {2023, 4, 31, 0, 0, 0},  {2023, 1, 0, 0, 0, 0},  {99, 12, 31, 23, 59, 59},
        {10000, 1, 1, 0, 0, 0}, {2023, 1, 1, 24, 0, 0},  {2023, 1, 1, 0, 60, 0}, {2023, 1, 1, 0, 0, 60},
        {2023, 1, 1, -1, 0, 0},
    };
    for (const Parts& p : cases)
    {
        SCOPED_TRACE(testing::Message() << p.y << "-" << p.mo << "-" << p.d << " " << p.h << ":" << p.mi << ":" << p.s);
        COleDateTime dt(p.y, p.mo, p.d, p.h, p.mi, p.s);
        EXPECT_EQ(COleDateTime::invalid, dt.GetStatus());
        ExpectAllGettersError(dt);

        // A failed set keeps the value and only marks it invalid.
        COleDateTime kept(2020, 5, 6, 7, 8, 9);
        // Compared exactly below, with no tolerance, because a refused set must not touch the
        // value at all.
        const DATE before = kept.m_dt;
        EXPECT_EQ(COleDateTime::invalid, kept.SetDateTime(p.y, p.mo, p.d, p.h, p.mi, p.s));
        EXPECT_EQ(before, kept.m_dt);
        EXPECT_EQ(COleDateTime::invalid, kept.GetStatus());
    }

    COleDateTime nullDate(40000.0);
    // The value itself is readable; the null status alone has to stop the getters.
    nullDate.SetStatus(COleDateTime::null);
    ExpectAllGettersError(nullDate);
    ExpectAllGettersError(COleDateTime(3e6));     // valid status, but past 9999
    ExpectAllGettersError(COleDateTime(-7e5));    // before year 100
    // error is a second name for the same status value, so code testing either one behaves alike.
    EXPECT_EQ(COleDateTime::invalid, COleDateTime::error);
}

TEST(COleDateTime, SetDateAndSetTime)
{
    COleDateTime dt;
    EXPECT_EQ(COleDateTime::valid, dt.SetDate(1899, 12, 29));
    EXPECT_DOUBLE_EQ(-1.0, dt.m_dt);
    // SetTime replaces the whole value instead of keeping the date set before: 18 hours give 0.75
    // on day 0, not -1.75 on the previous day.
    EXPECT_EQ(COleDateTime::valid, dt.SetTime(18, 0, 0));  // time of day on the zero date
    EXPECT_DOUBLE_EQ(0.75, dt.m_dt);
    EXPECT_EQ(COleDateTime::invalid, dt.SetTime(25, 0, 0));
}

TEST(COleDateTime, OtherSources)
{
    // SYSTEMTIME: milliseconds are dropped.
    SYSTEMTIME st = {};
    st.wYear = 2010;
    st.wMonth = 6;
    st.wDay = 15;
    st.wHour = 13;
    st.wMinute = 45;
    st.wSecond = 30;
    st.wMilliseconds = 900;
    ExpectParts(COleDateTime(st), {2010, 6, 15, 13, 45, 30}, "SYSTEMTIME");
    st.wMonth = 13;
    EXPECT_EQ(COleDateTime::invalid, COleDateTime(st).GetStatus());

    UDATE ud = {};
    ud.st.wYear = 1899;
    ud.st.wMonth = 12;
    ud.st.wDay = 29;
    ud.st.wHour = 6;
    // The day-of-year field was left at 0 and does not matter: the date comes from year, month and
    // day.
    EXPECT_DOUBLE_EQ(-1.25, COleDateTime(ud).m_dt);

    // MS-DOS date and time: 2020-02-29 13:14:16 (seconds are stored halved).
    const WORD dosDate = (WORD)(((2020 - 1980) << 9) | (2 << 5) | 29);
    const WORD dosTime = (WORD)((13 << 11) | (14 << 5) | 8);
    ExpectParts(COleDateTime(dosDate, dosTime), {2020, 2, 29, 13, 14, 16}, "DOS");
    // The packed form can express February 29 of any year; 2021 has none, so the date must be
    // refused.
    EXPECT_EQ(COleDateTime::invalid, COleDateTime((WORD)(((2021 - 1980) << 9) | (2 << 5) | 29), dosTime).GetStatus());

    // FILETIME and time_t are UTC and land in local time; their distances survive whatever the zone.
    FILETIME ft1, ft2;
    ULARGE_INTEGER li;
    li.QuadPart = 130000000000000000ULL;  // January 2012
    ft1.dwLowDateTime = li.LowPart;
    ft1.dwHighDateTime = li.HighPart;
    // FILETIME counts steps of 100 ns, ten million to the second. The shift is 90061 s, one day,
    // one hour, one minute and one second, so an error in any unit changes the distance.
    li.QuadPart += (ULONGLONG)(86400 + 3600 + 61) * 10000000ULL;
    ft2.dwLowDateTime = li.LowPart;
    ft2.dwHighDateTime = li.HighPart;
    COleDateTime f1(ft1), f2(ft2);
    ASSERT_EQ(COleDateTime::valid, f1.GetStatus());
    EXPECT_NEAR((86400 + 3600 + 61) * kSecond, (f2 - f1).m_span, 1e-9);
    // The moment lies well over a day from both ends of the year, so no time zone can move it out
    // of 2012.
    EXPECT_EQ(2012, f1.GetYear());

    const __time64_t t1 = 1326000000;  // 2012-01-08 UTC
    COleDateTime d1(t1), d2((__time64_t)(t1 + 90061));
    ASSERT_EQ(COleDateTime::valid, d1.GetStatus());
    EXPECT_NEAR(90061 * kSecond, (d2 - d1).m_span, 1e-9);
    // -1 is what the C time functions return on failure, so it must not turn into a date.
    EXPECT_EQ(COleDateTime::invalid, COleDateTime((__time64_t)-1).GetStatus());

    // VARIANT: a date as it is, numbers converted, nonsense invalid.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DATE;
    v.date = -1.25;
    EXPECT_DOUBLE_EQ(-1.25, COleDateTime(v).m_dt);
    v.vt = VT_R8;
    v.dblVal = 2.5;
    COleDateTime fromR8(v);
    EXPECT_EQ(COleDateTime::valid, fromR8.GetStatus());
    EXPECT_DOUBLE_EQ(2.5, fromR8.m_dt);
    COleVariant text(L"no date at all");
    // Starts as a valid, non-zero date, so the invalid status and the 0.0 below can come only from
    // the failed conversion. Unlike a refused SetDateTime, this clears the value.
    COleDateTime fromText(2.0);
    fromText = static_cast<const VARIANT&>(text);
    EXPECT_EQ(COleDateTime::invalid, fromText.GetStatus());
    EXPECT_EQ(0.0, fromText.m_dt);
}

TEST(COleDateTime, GetCurrentTimeReadsTheFrameworkClock)
{
    SYSTEMTIME st = {};
    st.wYear = 1999;
    st.wMonth = 12;
    st.wDay = 31;
    st.wHour = 23;
    st.wMinute = 59;
    st.wSecond = 58;
    // Rounding these milliseconds would give 23:59:59; the expected 58 shows that they are
    // dropped.
    st.wMilliseconds = 999;
    {
        ClockOverride fixed(st);
        COleDateTime now = COleDateTime::GetCurrentTime();
        EXPECT_EQ(COleDateTime::valid, now.GetStatus());
        ExpectParts(now, {1999, 12, 31, 23, 59, 58}, "fixed clock");
        // A second override replaces the first while the guard is alive, and its destructor still
        // clears it. The year 1850 makes the clock deliver a negative DATE.
        st.wYear = 1850;
        AfxSetClockOverride(&st);
        EXPECT_EQ(1850, COleDateTime::GetCurrentTime().GetYear());
    }
    // Outside the scope the real clock is back.
    EXPECT_GE(COleDateTime::GetCurrentTime().GetYear(), 2024);
}

// ---------------------------------------------------------------------------------------------
// Arithmetic and ordering

TEST(COleDateTime, ArithmeticRunsThroughTheLinearForm)
{
    // Adding spans to the encoded value directly would go wrong before day 0: -1.25 means -1 +
    // 0.25 = -0.75 in linear form, plus 1.0 gives 0.25, whereas -1.25 + 1.0 would give -0.25.
    // Encoding goes the other way: 36585.5 - 36587.75 = -2.25 linear is day -3 plus 0.75, stored
    // as -3.75.
    struct Case
    {
        DATE start;
        double spanDays;
        DATE expected;
    } cases[] = {
        {-1.25, 1.0, 0.25},    // 1899-12-29 06:00 + 1 day = 1899-12-30 06:00
        {-1.25, 0.5, -1.75},   // + 12 h = 1899-12-29 18:00
        {-1.75, 0.5, 0.25},    // 18:00 + 12 h crosses into the epoch day
        {0.25, -0.5, -1.75},   // back across it
        {-2.75, 1.5, 0.25},    // 1899-12-28 18:00 + 36 h
        {36585.5, -36587.75, -3.75},  // 2000-02-29 12:00 back to 1899-12-27 18:00
        {2.0, -3.0, -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.spanDays);
        COleDateTime start(c.start);
        COleDateTimeSpan span(c.spanDays);
        EXPECT_NEAR(c.expected, (start + span).m_dt, 1e-9);
        // Subtracting the negated span must land on the same moment, which checks the unary minus
        // together with the date's subtraction.
        EXPECT_NEAR(c.expected, (start - (-span)).m_dt, 1e-9);
        COleDateTime moved = start;
        moved += span;
        EXPECT_NEAR(c.expected, moved.m_dt, 1e-9);
        moved -= span;
        EXPECT_NEAR(c.start, moved.m_dt, 1e-9);
        // And the difference of the two dates is the span again.
        COleDateTimeSpan diff = COleDateTime(c.expected) - start;
        EXPECT_EQ(COleDateTimeSpan::valid, diff.GetStatus());
        EXPECT_NEAR(c.spanDays, diff.m_span, 1e-9);
    }
}

TEST(COleDateTime, ArithmeticStatusAndRange)
{
    // All three dates hold the same good value, so the results below depend on the statuses alone.
    COleDateTime valid(40000.0), invalidDate(40000.0), nullDate(40000.0);
    invalidDate.SetStatus(COleDateTime::invalid);
    nullDate.SetStatus(COleDateTime::null);
    COleDateTimeSpan oneDay(1.0), invalidSpan(1.0), nullSpan(1.0);
    invalidSpan.SetStatus(COleDateTimeSpan::invalid);
    nullSpan.SetStatus(COleDateTimeSpan::null);

    EXPECT_EQ(COleDateTime::valid, (valid + oneDay).GetStatus());
    EXPECT_EQ(COleDateTime::null, (nullDate + oneDay).GetStatus());
    EXPECT_EQ(COleDateTime::null, (valid + nullSpan).GetStatus());
    EXPECT_EQ(COleDateTime::null, (invalidDate + nullSpan).GetStatus());  // null wins over invalid
    EXPECT_EQ(COleDateTime::invalid, (invalidDate + oneDay).GetStatus());
    EXPECT_EQ(COleDateTime::invalid, (valid - invalidSpan).GetStatus());
    // The difference of two dates is a span, so the date's status has to be carried over into the
    // span's own status.
    EXPECT_EQ(COleDateTimeSpan::null, (valid - nullDate).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, (invalidDate - valid).GetStatus());

    // Leaving the years 100 .. 9999 makes the result invalid.
    EXPECT_EQ(COleDateTime::invalid, (COleDateTime(9999, 12, 31, 12, 0, 0) + oneDay).GetStatus());
    EXPECT_EQ(COleDateTime::invalid, (COleDateTime(100, 1, 1, 12, 0, 0) - oneDay).GetStatus());
    // The result, 12:00 on 100-01-01, is still inside the range, so the limit is not drawn a day
    // too early.
    EXPECT_EQ(COleDateTime::valid, (COleDateTime(100, 1, 2, 12, 0, 0) - oneDay).GetStatus());
    // The distance between the extremes exceeds the largest span.
    EXPECT_EQ(COleDateTimeSpan::invalid,
              (COleDateTime(9999, 12, 31, 0, 0, 0) - COleDateTime(100, 1, 1, 0, 0, 0)).GetStatus());
}

TEST(COleDateTime, ComparisonsFollowTimeOrder)
{
    // {a, b, sign of a - b in time}
    struct Case
    {
        DATE a, b;
        int order;
    } cases[] = {
        {-1.25, -1.5, -1},   // 06:00 before 12:00 on 1899-12-29, though -1.25 > -1.5 as numbers
        {-1.75, -1.25, 1},
        {-1.99, -1.0, 1},    // late on 12-29 is after its midnight
        {-1.25, 0.0, -1},
        {-0.25, 0.25, 0},    // both are 1899-12-30 06:00
        {-2.0, -1.9, -1},
        {0.5, 0.25, 1},
        {36585.5, 36585.5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        COleDateTime a(c.a), b(c.b);
        // All six operators are tested on each pair, so none can fall back to comparing the raw
        // numbers unnoticed.
        EXPECT_EQ(c.order == 0, a == b);
        EXPECT_EQ(c.order != 0, a != b);
        EXPECT_EQ(c.order < 0, a < b);
        EXPECT_EQ(c.order > 0, a > b);
        EXPECT_EQ(c.order <= 0, a <= b);
        EXPECT_EQ(c.order >= 0, a >= b);
    }
    COleDateTime a(5.0), b(5.0);
    b.SetStatus(COleDateTime::null);
    // Equal values are not enough: the statuses must match as well.
    EXPECT_FALSE(a == b);
}

// ---------------------------------------------------------------------------------------------
// Spans

TEST(COleDateTimeSpan, ComponentsRoundToTheSecondWithTheSpanSign)
{
    // The span is rounded to whole seconds before it is split, and the parts then take its sign.
    // That is why 59.5 s gives 1 minute and 0 seconds, not 60 seconds, and why a span 0.4 s short
    // of minus one day reads as -1 day with no other part.
    struct Case
    {
        double span;
        long d, h, m, s;
    } cases[] = {
        {1.5, 1, 12, 0, 0},
        {-1.5, -1, -12, 0, 0},
        {59.5 * kSecond, 0, 0, 1, 0},
        {-59.5 * kSecond, 0, 0, -1, 0},
        {59.49 * kSecond, 0, 0, 0, 59},
        {-(86400 - 0.4) * kSecond, -1, 0, 0, 0},
        {(2 * 86400 + 3 * 3600 + 4 * 60 + 5) * kSecond, 2, 3, 4, 5},
        {-(2 * 86400 + 3 * 3600 + 4 * 60 + 5) * kSecond, -2, -3, -4, -5},
        {0.4 * kSecond, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.span);
        COleDateTimeSpan span(c.span);
        EXPECT_EQ(c.d, span.GetDays());
        EXPECT_EQ(c.h, span.GetHours());
        EXPECT_EQ(c.m, span.GetMinutes());
        EXPECT_EQ(c.s, span.GetSeconds());
    }

    COleDateTimeSpan parts(-1, 6, 0, 0);  // -1 day + 6 h = -18 h
    EXPECT_DOUBLE_EQ(-0.75, parts.m_span);
    // The parts are normalised after the sum, so the given -1 day disappears: -0.75 holds no whole
    // day, and the 18 hours carry the sign.
    EXPECT_EQ(0, parts.GetDays());
    EXPECT_EQ(-18, parts.GetHours());
    EXPECT_DOUBLE_EQ(-18.0, parts.GetTotalHours());
    EXPECT_DOUBLE_EQ(-1080.0, parts.GetTotalMinutes());
    EXPECT_DOUBLE_EQ(-64800.0, parts.GetTotalSeconds());
    // A part may exceed its usual limit; 90 minutes are 1.5 hours, or 1/16 day. The set replaces
    // the old span instead of adding to it.
    parts.SetDateTimeSpan(0, 0, 90, 0);
    EXPECT_DOUBLE_EQ(1.0 / 16, parts.GetTotalDays());
}

TEST(COleDateTimeSpan, RangeStatusAndArithmetic)
{
    // The limit itself is allowed in both directions. The first and last dates of the range are
    // 3615899 days apart, so their difference falls outside it.
    EXPECT_EQ(COleDateTimeSpan::valid, COleDateTimeSpan(3615897.0).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::valid, COleDateTimeSpan(-3615897.0).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, COleDateTimeSpan(3615897.5).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, COleDateTimeSpan(-3615898.0).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, COleDateTimeSpan(3615898, 0, 0, 0).GetStatus());
    COleDateTimeSpan assigned;
    // Assigning a number goes through the same range check as the constructor.
    assigned = 4e6;
    EXPECT_EQ(COleDateTimeSpan::invalid, assigned.GetStatus());
    // Both operands are valid; it is the sum of 4e6 days that leaves the range, so results must be
    // checked too.
    EXPECT_EQ(COleDateTimeSpan::invalid, (COleDateTimeSpan(3e6) + COleDateTimeSpan(1e6)).GetStatus());

    // These values are exact in binary, so the sums show no rounding.
    COleDateTimeSpan a(1.25), b(0.5);
    EXPECT_DOUBLE_EQ(1.75, (a + b).m_span);
    EXPECT_DOUBLE_EQ(0.75, (a - b).m_span);
    EXPECT_DOUBLE_EQ(-1.25, (-a).m_span);
    a += b;
    EXPECT_DOUBLE_EQ(1.75, a.m_span);
    a -= b;
    a -= b;
    EXPECT_DOUBLE_EQ(0.75, a.m_span);
    EXPECT_TRUE(COleDateTimeSpan(-1.0) < COleDateTimeSpan(0.5));
    EXPECT_TRUE(COleDateTimeSpan(0.5) >= COleDateTimeSpan(0.5));
    EXPECT_TRUE(COleDateTimeSpan(0.5) == COleDateTimeSpan(0, 12, 0, 0));

    COleDateTimeSpan nullSpan, invalidSpan;
    nullSpan.SetStatus(COleDateTimeSpan::null);
    invalidSpan.SetStatus(COleDateTimeSpan::invalid);
    EXPECT_EQ(COleDateTimeSpan::null, (b + nullSpan).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::null, (invalidSpan - nullSpan).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, (invalidSpan + b).GetStatus());
    // Negation keeps the status and does not make a valid span out of a null one.
    EXPECT_EQ(COleDateTimeSpan::null, (-nullSpan).GetStatus());
    EXPECT_FALSE(nullSpan == COleDateTimeSpan(0.0));
}

TEST(COleDateTimeSpan, Format)
{
    // The minus sign appears once, at the front, even if the picture has no %D: half a day back
    // with only %H gives -12. The value is rounded first, so 59.5 s prints as 01:00.
    struct Case
    {
        double span;
        const wchar_t* format;
        const wchar_t* expected;
    } cases[] = {
        {(86400 + 2 * 3600 + 3 * 60 + 4) * kSecond, L"%D %H:%M:%S", L"1 02:03:04"},
        {-1.5, L"%D %H:%M:%S", L"-1 12:00:00"},
        {-0.5, L"%H h", L"-12 h"},
        {59.5 * kSecond, L"%M:%S 100%%", L"01:00 100%"},
        {10.0, L"%D days", L"10 days"},
        // A negative span that rounds to no seconds has no sign; unknown codes and a last % stay.
        {-0.2 * kSecond, L"%S", L"00"},
        {kSecond, L"%Q %S %", L"%Q 01 %"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, COleDateTimeSpan(c.span).Format(c.format).GetString()) << c.span;

    COleDateTimeSpan span(1.0);
    span.SetStatus(COleDateTimeSpan::null);
    // A null span prints as nothing, an invalid one as a fixed text, whatever the picture asks
    // for.
    EXPECT_STREQ(L"", span.Format(L"%D").GetString());
    span.SetStatus(COleDateTimeSpan::invalid);
    EXPECT_STREQ(L"Invalid DateTimeSpan", span.Format(L"%D").GetString());
}

// ---------------------------------------------------------------------------------------------
// Text

TEST(COleDateTime, FormatPictures)
{
    // The C runtime's own formatting may not handle years this early, so the pictures have to work
    // for them too.
    const COleDateTime independence(1776, 7, 4, 9, 5, 3);  // a Thursday, before 1900
    const COleDateTime evening(2008, 12, 25, 21, 30, 0);
    const COleDateTime midnight(2021, 1, 3, 0, 0, 0);  // a Sunday
    // The # flag drops leading zeros, and with %x it selects the long date. %U counts weeks from
    // Sunday and %W from Monday: 2021-01-03 is the year's first Sunday, so it opens week 01 for %U
    // but is still in week 00 for %W. Hour 0 prints as 12 AM, and an unknown code stays as
    // written.
    struct Case
    {
        const COleDateTime* dt;
        const wchar_t* format;
        const wchar_t* expected;
    } cases[] = {
        {&independence, L"%Y-%m-%d %H:%M:%S", L"1776-07-04 09:05:03"},
        {&independence, L"%#d/%#m/%y %#H:%#M", L"4/7/76 9:5"},
        {&independence, L"%A %a %B %b", L"Thursday Thu July Jul"},
        {&independence, L"%j %w %U %W", L"186 4 26 27"},
        {&independence, L"%I %p", L"09 AM"},
        {&independence, L"%c|%x|%X", L"07/04/76 09:05:03|07/04/76|09:05:03"},
        {&independence, L"%#x", L"Thursday, July 4, 1776"},
        {&evening, L"%I:%M %p", L"09:30 PM"},
        {&evening, L"%Y-%d-%mT%H:%M:%S", L"2008-25-12T21:30:00"},
        {&midnight, L"%I %p %U %W %j %#j", L"12 AM 01 00 003 3"},
        {&midnight, L"100%% %q", L"100% %q"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, c.dt->Format(c.format).GetString()) << (const char*)CStringA(c.format);

    EXPECT_STREQ(L"1899-12-29 06:00", COleDateTime(-1.25).Format(L"%Y-%m-%d %H:%M").GetString());
    // %Y pads the year to four digits, %#Y does not, and %y keeps the last two, which are 00 for
    // the year 100.
    EXPECT_STREQ(L"0100 100 00", COleDateTime(100, 1, 1, 0, 0, 0).Format(L"%Y %#Y %y").GetString());

    COleDateTime dt(1.0);
    dt.SetStatus(COleDateTime::null);
    EXPECT_STREQ(L"", dt.Format(L"%Y").GetString());
    EXPECT_STREQ(L"", dt.Format((DWORD)0, 0x0409).GetString());
    dt.SetStatus(COleDateTime::invalid);
    EXPECT_STREQ(L"Invalid DateTime", dt.Format(L"%Y").GetString());
    // The value is past 9999, so it prints like an invalid date without anyone having set that
    // status.
    EXPECT_STREQ(L"Invalid DateTime", COleDateTime(5e6).Format(L"%Y").GetString());
}

TEST(COleDateTime, LocaleFormatAndParse)
{
    // Pins the text to US English, month first with AM and PM, so the expected strings do not
    // depend on the machine's default locale.
    const LCID us = 0x0409;
    const COleDateTime christmas(2008, 12, 25, 14, 30, 0);
    EXPECT_STREQ(L"12/25/2008 2:30:00 PM", christmas.Format(0, us).GetString());
    EXPECT_STREQ(L"12/25/2008", christmas.Format(VAR_DATEVALUEONLY, us).GetString());
    EXPECT_STREQ(L"2:30:00 PM", christmas.Format(VAR_TIMEVALUEONLY, us).GetString());

    COleDateTime parsed;
    ASSERT_TRUE(parsed.ParseDateTime(L"12/25/2008 2:30:00 PM", 0, us));
    EXPECT_EQ(COleDateTime::valid, parsed.GetStatus());
    ExpectParts(parsed, {2008, 12, 25, 14, 30, 0}, "parsed");
    EXPECT_NEAR(christmas.m_dt, parsed.m_dt, 1e-9);

    ASSERT_TRUE(parsed.ParseDateTime(L"12/29/1899 6:00:00 AM", 0, us));
    // The parsed date is before day 0 and has to arrive in the encoded form, not as the linear
    // -0.75.
    EXPECT_DOUBLE_EQ(-1.25, parsed.m_dt);

    ASSERT_TRUE(parsed.ParseDateTime(L"2:30 PM", VAR_TIMEVALUEONLY, us));
    // With the time alone, the day part is 0, and 14:30 is 14.5 of 24 hours.
    EXPECT_NEAR(14.5 / 24, parsed.m_dt, 1e-9);

    // Text from Format parses back to the same moment.
    const DATE samples[] = {MakeDate(-693, 3600), MakeDate(40000, 45296), MakeDate(2958465, 86399)};
    for (DATE d : samples)
    {
        COleDateTime back;
        ASSERT_TRUE(back.ParseDateTime(COleDateTime(d).Format(0, us), 0, us)) << d;
        EXPECT_NEAR(d, back.m_dt, 1e-9);
    }

    const wchar_t* rejected[] = {L"not a date", L"", L"13/45/2008"};
    for (const wchar_t* text : rejected)
    {
        // Begins valid and non-zero, so both the status and the 0.0 checked below must come from
        // the refused parse.
        COleDateTime bad(12345.5);
        EXPECT_FALSE(bad.ParseDateTime(text, 0, us)) << (const char*)CStringA(text);
        EXPECT_EQ(COleDateTime::invalid, bad.GetStatus());
        EXPECT_EQ(0.0, bad.m_dt);
    }
}

// ---------------------------------------------------------------------------------------------
// Archive forms

TEST(COleDateTime, ArchiveFormIsStatusThenDouble)
{
    COleDateTime nullDate(3.5);
    nullDate.SetStatus(COleDateTime::null);
    COleDateTimeSpan span(-0.75);
    COleDateTimeSpan invalidSpan(2.0);
    invalidSpan.SetStatus(COleDateTimeSpan::invalid);

    Bytes expected = StatusAndDouble(0, -1.25);
    // The value is written even under a null status, so reading gives back 3.5 along with it.
    Bytes more = StatusAndDouble(2, 3.5);
    expected.insert(expected.end(), more.begin(), more.end());
    more = StatusAndDouble(0, -0.75);
    expected.insert(expected.end(), more.begin(), more.end());
    more = StatusAndDouble(1, 2.0);
    expected.insert(expected.end(), more.begin(), more.end());

    Bytes stored = Store([&](CArchive& ar) { ar << COleDateTime(-1.25) << nullDate << span << invalidSpan; });
    // Dates and spans share one layout, so the four objects make 48 bytes with nothing between
    // them.
    EXPECT_EQ(expected, stored);
    // Minus zero is stored as the zero it equals.
    EXPECT_EQ(StatusAndDouble(0, 0.0), Store([&](CArchive& ar) { ar << COleDateTime(-0.0); }));

    COleDateTime d1, d2;
    COleDateTimeSpan s1, s2;
    Load(stored, [&](CArchive& ar) { ar >> d1 >> d2 >> s1 >> s2; });
    EXPECT_TRUE(d1 == COleDateTime(-1.25));
    EXPECT_EQ(COleDateTime::null, d2.GetStatus());
    EXPECT_EQ(3.5, d2.m_dt);
    EXPECT_TRUE(s1 == span);
    EXPECT_EQ(COleDateTimeSpan::invalid, s2.GetStatus());

    // A stored status that is none of the three reads as invalid; short data is an archive error.
    Load(StatusAndDouble(7, 1.0), [&](CArchive& ar) { ar >> d1; });
    EXPECT_EQ(COleDateTime::invalid, d1.GetStatus());
    Load(StatusAndDouble(7, 1.0), [&](CArchive& ar) { ar >> s1; });
    EXPECT_EQ(COleDateTimeSpan::invalid, s1.GetStatus());
    // So does a value stored as valid that no valid date or span can have: beyond the year 9999 or
    // the largest span, or not a number.
    for (double dValue : {2958466.0, -657435.0, 1.96e14, std::numeric_limits<double>::quiet_NaN()})
    {
        // 2958466 is the day after 9999-12-31 and -657435 the day before 100-01-01. The NaN needs
        // care in a range check: every ordered comparison with it is false, so a test for being
        // outside would let it pass.
        Load(StatusAndDouble(0, dValue), [&](CArchive& ar) { ar >> d1; });
        EXPECT_EQ(COleDateTime::invalid, d1.GetStatus()) << dValue;
    }
    for (double dValue : {3615898.0, -1e300, std::numeric_limits<double>::infinity()})
    {
        Load(StatusAndDouble(0, dValue), [&](CArchive& ar) { ar >> s1; });
        EXPECT_EQ(COleDateTimeSpan::invalid, s1.GetStatus()) << dValue;
    }
    Bytes truncated = StatusAndDouble(0, 1.0);
    // Nine bytes hold the whole status but only five of the eight value bytes, so the read fails
    // in the middle of the object.
    truncated.resize(9);
    // Stays -1 if nothing is thrown, which makes the final check fail.
    int cause = -1;
    try
    {
        Load(truncated, [&](CArchive& ar) { ar >> d1; });
    }
    catch (CArchiveException* e)
    {
        cause = e->m_cause;
        // The exception is thrown as a pointer, so the catcher has to free it, and the cause must
        // be copied out before that.
        e->Delete();
    }
    EXPECT_EQ(CArchiveException::endOfFile, cause);
}

TEST(COleDateTime, CollectionsStoreTwelveBytesPerDate)
{
    CArray<COleDateTime, const COleDateTime&> arr;
    arr.Add(COleDateTime(-1.25));
    arr.Add(COleDateTime(2.5));
    Bytes stored = Store([&](CArchive& ar) { arr.Serialize(ar); });
    // The array writes its element count first, here 2 as a 16-bit word with the low byte in
    // front. Two elements of 12 bytes follow, 26 bytes in all, so the elements must go through
    // their own archive form and not as raw memory, which may hold padding.
    Bytes expected = {0x02, 0x00};
    for (double d : {-1.25, 2.5})
    {
        Bytes one = StatusAndDouble(0, d);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    EXPECT_EQ(expected, stored);

    CArray<COleDateTime, const COleDateTime&> back;
    Load(stored, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(2, back.GetSize());
    EXPECT_TRUE(back[0] == COleDateTime(-1.25));
    EXPECT_TRUE(back[1] == COleDateTime(2.5));
}
