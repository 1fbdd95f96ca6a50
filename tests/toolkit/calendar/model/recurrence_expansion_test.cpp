// Expansion of recurrence patterns into dates: the rules of each kind, the ends, and a randomised
// comparison with an independent day-by-day walk of the series from its start.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calendar/model/QKVCalendarRecurrencePattern.h"

namespace
{
// Counted pointer used throughout for patterns; the helpers take the raw pointer from
// GetInterface(), so the CPatternPtr must stay in scope while they run.
typedef CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> CPatternPtr;

COleDateTime Date(int y, int m, int d)
{
    return COleDateTime(y, m, d, 0, 0, 0);
}

// Formats the date part alone, as in 2009-03-02, so that a failure reads as a date. The time of
// day is dropped here, which is why tests that care about it compare the DATE value separately.
std::string Text(const COleDateTime& dt)
{
    char sz[32];
    snprintf(sz, sizeof(sz), "%04d-%02d-%02d", dt.GetYear(), dt.GetMonth(), dt.GetDay());
    return sz;
}

// Sets the rule and the start date but no end. A caller that wants an end date or a count sets it
// on the returned pattern; the others rely on a new pattern running on without an end.
CPatternPtr MakePattern(int nType, int nData1, int nData2, int nData3, const COleDateTime& dtStart)
{
    CPatternPtr ptr(new CQKVCalendarRecurrencePattern(NULL));
    QKV_CALENDAR_PATTERN_OPTIONS opt = {nType, nData1, nData2, nData3};
    ptr->SetRecurrenceOptions(opt);
    ptr->SetPatternStartDate(dtStart);
    return ptr;
}

// Expands the period and turns the result into text in the order the pattern delivered it. Nothing
// is sorted, so comparing two lists also checks the order.
std::vector<std::string> Dates(CQKVCalendarRecurrencePattern* pPattern, const COleDateTime& dtFrom,
                               const COleDateTime& dtTo)
{
    CQKVCalendarDatesArray ar;
    pPattern->GetOccurrencesDates(ar, dtFrom, dtTo);
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < ar.GetSize(); i++)
    {
        // The cast cuts off the fraction, so the difference is 0.0 exactly when the date carries
        // no time of day.
        EXPECT_EQ(0.0, (DATE)ar[i] - (long long)(DATE)ar[i]) << "dates are whole days";
        v.push_back(Text(ar[i]));
    }
    return v;
}

typedef std::vector<std::string> Strings;

// --- the rules of each kind -------------------------------------------------------------------------

struct ExpansionCase
{
    const char* pszName;
    // The meaning of the three data fields depends on nType. In masks bit 0 is Sunday and bit 6
    // Saturday, so 0x03 is Sunday and Monday, 0x20 Friday and 0x3E Monday to Friday.
    int nType, nData1, nData2, nData3;
    COleDateTime dtStart;
    int nEndMethod;     // 0 date, 1 count, 2 none, other: invalid
    // Counts only with end method 0; nCount below counts only with end method 1. Rows with another
    // method leave them empty or 0.
    COleDateTime dtEnd;
    int nCount;
    // Both bounds belong to the period: every 2 days from 2 March, asked for 5 to 8 March, gives
    // the 6th and also the 8th.
    COleDateTime dtFrom, dtTo;
    Strings expected;
};

TEST(RecurrenceExpansion, RulesOfEachKind)
{
    // Weeks begin on Monday. With 0x03 every 2 weeks from Wednesday 4 March 2009, the first week
    // is 2 to 8 March: its Monday lies before the start, its Sunday the 8th counts. The next week
    // in turn begins on the 16th, which gives the 16th and the 22nd. For n-th rules the value 5
    // means the last match, and a day of month beyond the month's length falls on its last day.
    const ExpansionCase cases[] = {
        {"daily every 2 days", 1, 0, 2, 0, Date(2009, 3, 2), 2, COleDateTime(), 0, Date(2009, 3, 5), Date(2009, 3, 8),
         {"2009-03-06", "2009-03-08"}},
        {"daily every weekday, six occurrences", 1, 1, 5, 0, Date(2009, 3, 1), 1, COleDateTime(), 6, Date(2009, 3, 1),
         Date(2009, 3, 31),
         {"2009-03-02", "2009-03-03", "2009-03-04", "2009-03-05", "2009-03-06", "2009-03-09"}},
        {"daily every weekday, last of six queried alone", 1, 1, 1, 0, Date(2009, 3, 1), 1, COleDateTime(), 6,
         Date(2009, 3, 9), Date(2009, 3, 9), {"2009-03-09"}},
        {"daily every weekday, day after the last of six", 1, 1, 1, 0, Date(2009, 3, 1), 1, COleDateTime(), 6,
         Date(2009, 3, 10), Date(2009, 3, 10), {}},
        {"daily, interval 0 counts as 1", 1, 0, 0, 0, Date(2009, 3, 30), 2, COleDateTime(), 0, Date(2009, 3, 30),
         Date(2009, 4, 1), {"2009-03-30", "2009-03-31", "2009-04-01"}},
        {"weekly every 2 weeks on Monday and Sunday from a Wednesday", 2, 2, 0x03, 0, Date(2009, 3, 4), 2,
         COleDateTime(), 0, Date(2009, 3, 1), Date(2009, 4, 6),
         {"2009-03-08", "2009-03-16", "2009-03-22", "2009-03-30", "2009-04-05"}},
        {"weekly every 2 weeks from a Sunday: its week began the Monday before", 2, 2, 0x03, 0, Date(2009, 3, 8), 2,
         COleDateTime(), 0, Date(2009, 3, 1), Date(2009, 3, 31), {"2009-03-08", "2009-03-16", "2009-03-22", "2009-03-30"}},
        {"weekly every 2 weeks from a Monday", 2, 2, 0x03, 0, Date(2009, 3, 9), 2, COleDateTime(), 0, Date(2009, 3, 1),
         Date(2009, 3, 31), {"2009-03-09", "2009-03-15", "2009-03-23", "2009-03-29"}},
        {"weekly every 3 weeks, period years later", 2, 3, 0x20, 0, Date(2001, 1, 5), 2, COleDateTime(), 0,
         Date(2009, 3, 1), Date(2009, 4, 15), {"2009-03-06", "2009-03-27"}},
        {"weekly, empty mask", 2, 1, 0, 0, Date(2009, 3, 4), 2, COleDateTime(), 0, Date(2009, 3, 1), Date(2009, 4, 6),
         {}},
        {"monthly on the 31st", 3, 1, 31, 0, Date(2009, 1, 31), 2, COleDateTime(), 0, Date(2009, 1, 1),
         Date(2009, 5, 31), {"2009-01-31", "2009-02-28", "2009-03-31", "2009-04-30", "2009-05-31"}},
        {"monthly on the 30th in a leap February", 3, 1, 30, 0, Date(2008, 1, 30), 2, COleDateTime(), 0,
         Date(2008, 2, 1), Date(2008, 3, 31), {"2008-02-29", "2008-03-30"}},
        {"monthly every 5 months, day before the start skipped", 3, 5, 10, 0, Date(2009, 1, 20), 2, COleDateTime(), 0,
         Date(2009, 1, 1), Date(2010, 12, 31), {"2009-06-10", "2009-11-10", "2010-04-10", "2010-09-10"}},
        {"monthly n-th: last Friday", 4, 1, 5, 0x20, Date(2009, 1, 1), 2, COleDateTime(), 0, Date(2009, 1, 1),
         Date(2009, 4, 30), {"2009-01-30", "2009-02-27", "2009-03-27", "2009-04-24"}},
        {"monthly n-th: second Tuesday every 2 months", 4, 2, 2, 0x04, Date(2009, 1, 1), 2, COleDateTime(), 0,
         Date(2009, 1, 1), Date(2009, 7, 31), {"2009-01-13", "2009-03-10", "2009-05-12", "2009-07-14"}},
        {"monthly n-th: fourth weekday", 4, 1, 4, 0x3E, Date(2009, 2, 1), 2, COleDateTime(), 0, Date(2009, 2, 1),
         Date(2009, 3, 31), {"2009-02-05", "2009-03-05"}},
        {"monthly n-th: last weekend day", 4, 1, 5, 0x41, Date(2009, 1, 1), 2, COleDateTime(), 0, Date(2009, 1, 1),
         Date(2009, 2, 28), {"2009-01-31", "2009-02-28"}},
        {"yearly on February 29", 5, 2, 29, 0, Date(2008, 2, 29), 2, COleDateTime(), 0, Date(2008, 1, 1),
         Date(2012, 12, 31), {"2008-02-29", "2009-02-28", "2010-02-28", "2011-02-28", "2012-02-29"}},
        {"yearly, this year's date already past", 5, 3, 15, 0, Date(2009, 6, 1), 2, COleDateTime(), 0,
         Date(2009, 1, 1), Date(2011, 12, 31), {"2010-03-15", "2011-03-15"}},
        {"yearly n-th: last Monday of May", 6, 5, 0x02, 5, Date(2009, 1, 1), 2, COleDateTime(), 0, Date(2009, 1, 1),
         Date(2011, 12, 31), {"2009-05-25", "2010-05-31", "2011-05-30"}},
        {"yearly n-th: period begins after the month", 6, 2, 0x04, 3, Date(2009, 1, 1), 2, COleDateTime(), 0,
         Date(2010, 5, 1), Date(2011, 12, 31), {"2011-03-08"}},
        {"end date inside the period", 1, 0, 1, 0, Date(2009, 3, 1), 0, Date(2009, 3, 3), 0, Date(2009, 3, 1),
         Date(2009, 3, 10), {"2009-03-01", "2009-03-02", "2009-03-03"}},
        {"end date before the period", 1, 0, 1, 0, Date(2009, 3, 1), 0, Date(2009, 3, 3), 0, Date(2009, 3, 5),
         Date(2009, 3, 10), {}},
        {"unknown end method", 1, 0, 1, 0, Date(2009, 3, 1), 3, COleDateTime(), 0, Date(2009, 3, 1), Date(2009, 3, 10),
         {}},
        {"no recurrence", 0, 0, 1, 0, Date(2009, 3, 1), 2, COleDateTime(), 0, Date(2009, 3, 1), Date(2009, 3, 10), {}},
        {"unknown kind", 7, 1, 1, 1, Date(2009, 3, 1), 2, COleDateTime(), 0, Date(2009, 3, 1), Date(2009, 3, 10), {}},
        {"period before the start", 1, 0, 1, 0, Date(2009, 3, 1), 2, COleDateTime(), 0, Date(2009, 2, 1),
         Date(2009, 2, 28), {}},
        {"period times are ignored", 1, 0, 1, 0, Date(2009, 3, 1), 2, COleDateTime(), 0,
         COleDateTime(2009, 3, 2, 23, 59, 0), COleDateTime(2009, 3, 3, 0, 0, 1), {"2009-03-02", "2009-03-03"}},
    };

    for (const ExpansionCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CPatternPtr ptr = MakePattern(c.nType, c.nData1, c.nData2, c.nData3, c.dtStart);
        // The end is handed over as a whole structure, which lets a row pass the unknown end
        // method 3; the separate setters used further down each stand for one known method.
        QKV_CALENDAR_PATTERN_END end;
        end.m_nUseEnd = c.nEndMethod;
        end.m_dtPatternEndDate = c.dtEnd;
        end.m_nEndAfterOccurrences = c.nCount;
        ptr->SetPatternEnd(end);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(c.expected, Dates(ptr.GetInterface(), c.dtFrom, c.dtTo));
    }
}

// A series that ends after a number of occurrences ends there whichever period is asked: the count
// runs from the series' first occurrence, not from the period.
TEST(RecurrenceExpansion, CountedEndHoldsForLaterPeriods)
{
    struct CountCase
    {
        const char* pszName;
        int nType, nData1, nData2, nData3;
        COleDateTime dtStart;
        int nCount;
        COleDateTime dtLastOccurrence;
    };
    // Several series start after their rule's day has passed, and that day must not use up the
    // count. Yearly on 15 June from 20 June 2009 with a count of 3 gives 2010, 2011 and 2012, so
    // the last one is 2012-06-15.
    const CountCase cases[] = {
        {"daily every 3 days", 1, 0, 3, 0, Date(2009, 3, 2), 4, Date(2009, 3, 11)},
        {"daily every weekday", 1, 1, 1, 0, Date(2009, 3, 1), 6, Date(2009, 3, 9)},
        {"weekly every 2 weeks", 2, 2, 0x03, 0, Date(2009, 3, 4), 5, Date(2009, 4, 5)},
        {"monthly on the 31st", 3, 1, 31, 0, Date(2009, 1, 31), 4, Date(2009, 4, 30)},
        {"monthly n-th, the first month's day before the start", 4, 1, 5, 0x20, Date(2009, 1, 31), 3, Date(2009, 4, 24)},
        {"yearly", 5, 6, 15, 0, Date(2009, 6, 20), 3, Date(2012, 6, 15)},
        {"yearly n-th", 6, 1, 0x02, 9, Date(2009, 9, 8), 2, Date(2011, 9, 5)},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CPatternPtr ptr = MakePattern(c.nType, c.nData1, c.nData2, c.nData3, c.dtStart);
        ptr->SetEndAfterOccurrences(c.nCount);

        // The period reaches many years past each last occurrence, so it is the count that ends
        // the list and not the period.
        Strings all = Dates(ptr.GetInterface(), c.dtStart, Date(2030, 12, 31));
        // Must be an ASSERT: all.back() below is undefined on an empty vector, and a matching size
        // rules that out because each count is above zero.
        ASSERT_EQ((size_t)c.nCount, all.size());
        EXPECT_EQ(Text(c.dtLastOccurrence), all.back());

        // The last occurrence queried on its own day, and nothing in the years after it.
        EXPECT_EQ(Strings{all.back()}, Dates(ptr.GetInterface(), c.dtLastOccurrence, c.dtLastOccurrence));
        EXPECT_EQ(Strings(), Dates(ptr.GetInterface(), c.dtLastOccurrence + COleDateTimeSpan(1.0), Date(2030, 12, 31)));
    }
}

// Pins down the two year shifts: ShiftDateYears lands on the first of the month, while
// ShiftDateYearsToDay lands on a given day cut to the month's length.
TEST(RecurrenceExpansion, ShiftDateYears)
{
    COleDateTime dt = COleDateTime(2008, 2, 29, 13, 0, 0);
    ASSERT_TRUE(CQKVCalendarRecurrencePattern::ShiftDateYears(dt, 1));
    // Both the day and the time go: 29 February 2008, 13:00, plus one year is 1 February 2009 at
    // midnight. The next check covers the midnight, which Text does not show.
    EXPECT_EQ("2009-02-01", Text(dt));
    EXPECT_EQ(0.0, (DATE)dt - (long long)(DATE)dt);

    dt = Date(2008, 2, 29);
    // Day 31 is cut to 29 because February 2012 is in a leap year.
    ASSERT_TRUE(CQKVCalendarRecurrencePattern::ShiftDateYearsToDay(dt, 4, 31));
    EXPECT_EQ("2012-02-29", Text(dt));
    // Goes on from the 2012-02-29 left by the call before; one year back, day 29 is cut to 28.
    ASSERT_TRUE(CQKVCalendarRecurrencePattern::ShiftDateYearsToDay(dt, -1, 29));
    EXPECT_EQ("2011-02-28", Text(dt));

    // Beyond the last representable year, or from an invalid date: FALSE and the date untouched.
    dt = Date(9999, 5, 5);
    EXPECT_FALSE(CQKVCalendarRecurrencePattern::ShiftDateYears(dt, 1));
    EXPECT_EQ("9999-05-05", Text(dt));
    COleDateTime dtInvalid;
    // A default COleDateTime is a valid date, so the status has to be set by hand to get an
    // invalid one.
    dtInvalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(CQKVCalendarRecurrencePattern::ShiftDateYearsToDay(dtInvalid, 1, 1));
    EXPECT_EQ(COleDateTime::invalid, dtInvalid.GetStatus());
}

// The walk stops quietly at the end of the representable range instead of running on.
TEST(RecurrenceExpansion, EndsAtTheLastRepresentableYear)
{
    // No end is set here, so what stops the series is the year 9999, the last that COleDateTime
    // can hold.
    CPatternPtr ptrYearly = MakePattern(5, 12, 31, 0, Date(9997, 1, 1));
    EXPECT_EQ((Strings{"9997-12-31", "9998-12-31", "9999-12-31"}),
              Dates(ptrYearly.GetInterface(), Date(9990, 1, 1), Date(9999, 12, 31)));
    // Every 7 months from January 9999 gives January and August; the next step would be March
    // 10000, which cannot be represented.
    CPatternPtr ptrMonthly = MakePattern(3, 7, 1, 0, Date(9999, 1, 1));
    EXPECT_EQ((Strings{"9999-01-01", "9999-08-01"}), Dates(ptrMonthly.GetInterface(), Date(9999, 1, 1), Date(9999, 12, 31)));
}

// --- randomised comparison with an independent walk -----------------------------------------------

// Plain day arithmetic of our own: day 0 is 1899-12-30 (the OLE date origin), so a whole day's
// number equals its DATE value.
long long DaysFromCivil(long long y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before. That puts
    // the leap day at the very end of a year, where it does not shift the other months.
    y -= m <= 2;
    // An era is 400 years, always 146097 days. Taking off 399 first makes the division round down
    // for negative years too.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // Days since 1 March: the month index is 0 for March up to 11 for February, and the 153/5 term
    // yields the mixed 30 and 31 day lengths in whole numbers.
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Moves the origin from 1 March of year 0 to 1970-01-01 and then to 1899-12-30. For 2009-03-02
    // the era is 5 and doe is 3288, so 730485 + 3288 - 719468 + 25569 = 39874.
    return era * 146097 + doe - 719468 + 25569;
}

// The inverse of DaysFromCivil, undoing its steps in reverse. Day 39874 gives era 5, doe 3288, yoe
// 9 and doy 1, and so 2009-03-02 again.
void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z -= 25569;
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing by 365; without this the later days of
    // an era would slip into the following year.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    // Needs m already set: January and February were counted with the year before and get their
    // calendar year back here.
    y = (int)(yoe + era * 400 + (m <= 2));
}

int DayOfWeek(long long z)   // 1 = Sunday .. 7 = Saturday; day 0 was a Saturday
{
    // Adding 7 keeps the remainder from going negative for days before 1899-12-30. Day 0 gives 6 +
    // 1 = 7, Saturday, and day -1 gives 6, Friday.
    return (int)(((z % 7) + 7 + 6) % 7) + 1;
}

int DaysInMonth(int y, int m)
{
    static const int s_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The century rule matters here because the tests span the years 100 to 9999: 1900 is no leap
    // year, 2000 is one.
    bool bLeap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && bLeap ? 29 : s_days[m - 1];
}

// For 1 to 4 the matching days are counted from the first of the month; for 5 the month is
// searched from its end and the first match wins. The last Friday of March 2009 is found by going
// 31, 30, 29, 28, 27. An empty mask gives 0, which equals no day of a month.
int NthDay(int y, int m, int nWhich, int nMask)   // day of month, or 0 for none
{
    int nDays = DaysInMonth(y, m), nFound = 0;
    for (int i = 0; i < nDays; i++)
    {
        int d = nWhich == 5 ? nDays - i : i + 1;
        if (nMask & (1 << (DayOfWeek(DaysFromCivil(y, m, d)) - 1)))
            if (++nFound == (nWhich == 5 ? 1 : nWhich))
                return d;
    }
    return 0;
}

// Days are whole day numbers. Data by type: 1 weekday flag, interval in days; 2 interval in weeks,
// mask; 3 interval in months, day; 4 interval in months, which, mask; 5 month, day; 6 which, mask,
// month. nEnd is the last day allowed and is read for end method 0, nCount for end method 1.
struct RandomPattern
{
    int nType, nData1, nData2, nData3;
    long long nStart;
    int nEndMethod;
    long long nEnd;
    int nCount;
};

// Judges one day on its own from the rule and the start, without stepping from occurrence to
// occurrence. The end of the series is not looked at here; WalkFromStart applies it.
bool IsOccurrenceDay(const RandomPattern& p, long long z)
{
    if (z < p.nStart)
        return false;
    int y, m, d, ys, ms, ds;
    CivilFromDays(z, y, m, d);
    CivilFromDays(p.nStart, ys, ms, ds);
    // Calendar months between the two dates, ignoring the day; not negative, since days before the
    // start have already been turned away.
    int nMonths = (y * 12 + m) - (ys * 12 + ms);
    switch (p.nType)
    {
    case 1:
        // Weekday rules ignore the interval in nData2.
        if (p.nData1)
            return DayOfWeek(z) != 1 && DayOfWeek(z) != 7;
        // An interval of 0 counts as 1, which also keeps the remainder from dividing by zero.
        return (z - p.nStart) % std::max(1, p.nData2) == 0;
    case 2:
    {
        // Steps back to the Monday of the day's week: Monday gives (2 + 5) % 7 = 0 days back,
        // Sunday (1 + 5) % 7 = 6. Comparing Mondays instead of the days themselves keeps a start
        // in midweek from shifting the week boundaries.
        auto monday = [](long long x) { return x - (DayOfWeek(x) + 5) % 7; };
        long long nWeeks = (monday(z) - monday(p.nStart)) / 7;
        return nWeeks % std::max(1, p.nData1) == 0 && (p.nData2 & (1 << (DayOfWeek(z) - 1)));
    }
    case 3:
        // The cut to the month's length makes day 31 fall on 28 February rather than skip the
        // month.
        return nMonths % std::max(1, p.nData1) == 0 && d == std::min(p.nData2, DaysInMonth(y, m));
    case 4:
        return nMonths % std::max(1, p.nData1) == 0 && d == NthDay(y, m, p.nData2, p.nData3);
    case 5:
        return m == p.nData1 && d == std::min(p.nData2, DaysInMonth(y, m));
    case 6:
        return m == p.nData3 && d == NthDay(y, m, p.nData1, p.nData2);
    }
    return false;
}

// Walks the series day by day from its start and keeps the days of [nFrom, nTo].
std::vector<long long> WalkFromStart(const RandomPattern& p, long long nFrom, long long nTo)
{
    std::vector<long long> v;
    int nCount = 0;
    for (long long z = p.nStart; z <= nTo; z++)
    {
        if (p.nEndMethod == 0 && z > p.nEnd)
            break;
        if (p.nEndMethod == 1 && nCount >= p.nCount)
            break;
        if (!IsOccurrenceDay(p, z))
            continue;
        // Counted before the test against nFrom, so occurrences ahead of the period use up the
        // count as well. Six weekdays from 1 March 2009 end on the 9th, even if only the 10th is
        // asked for.
        nCount++;
        if (z >= nFrom)
            v.push_back(z);
    }
    return v;
}

// Returns the expansion as day numbers, to be compared with WalkFromStart. Days before nKeepFrom
// are dropped; LLONG_MIN keeps them all.
std::vector<long long> Expand(CQKVCalendarRecurrencePattern* pPattern, const COleDateTime& dtFrom,
                              const COleDateTime& dtTo, long long nKeepFrom)
{
    CQKVCalendarDatesArray ar;
    pPattern->GetOccurrencesDates(ar, dtFrom, dtTo);
    std::vector<long long> v;
    for (INT_PTR i = 0; i < ar.GetSize(); i++)
        if ((long long)(DATE)ar[i] >= nKeepFrom)
            v.push_back((long long)(DATE)ar[i]);
    return v;
}

// Each drawn pattern is asked for three periods, and each answer is compared with the plain walk.
// A period beginning after the start is also cut out of an expansion from the start, so jumping
// ahead and stepping along must agree.
TEST(RecurrenceExpansion, PeriodExpandedDirectlyEqualsWalkFromStart)
{
    // Fixed points for the test's own arithmetic, checked first because the expected values below
    // rest on it.
    ASSERT_EQ(0, DaysFromCivil(1899, 12, 30));
    ASSERT_EQ(39874, DaysFromCivil(2009, 3, 2));
    ASSERT_EQ(2, DayOfWeek(DaysFromCivil(2009, 3, 2)));   // a Monday

    // The fixed seed repeats the same draws from run to run with the same standard library.
    std::mt19937 rng(20090302u);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    int nChecked = 0, nNonEmpty = 0, nCounted = 0;
    for (int iPattern = 0; iPattern < 600; iPattern++)
    {
        RandomPattern p = {};
        p.nType = rnd(1, 6);
        switch (p.nType)
        {
        case 1: p.nData1 = rnd(0, 3) == 0; p.nData2 = rnd(1, 10); break;
        case 2: p.nData1 = rnd(1, 4); p.nData2 = rnd(1, 127); break;
        // Intervals above 12 make the step cross a year boundary each time.
        case 3: p.nData1 = rnd(1, 14); p.nData2 = rnd(1, 31); break;
        case 4: p.nData1 = rnd(1, 14); p.nData2 = rnd(1, 5); p.nData3 = rnd(1, 127); break;
        case 5: p.nData1 = rnd(1, 12); p.nData2 = rnd(1, 31); break;
        case 6: p.nData1 = rnd(1, 5); p.nData2 = rnd(1, 127); p.nData3 = rnd(1, 12); break;
        }
        // Day 28 exists in every month, and the extra 0 to 3 days then reach month ends or the
        // next month without an invalid date. Years before 1900 bring in negative day numbers.
        p.nStart = DaysFromCivil(rnd(1890, 2040), rnd(1, 12), rnd(1, 28)) + rnd(0, 3);
        p.nEndMethod = rnd(0, 2);
        p.nEnd = p.nStart + rnd(0, 4000);
        p.nCount = rnd(1, 60);

        CPatternPtr ptr = MakePattern(p.nType, p.nData1, p.nData2, p.nData3, COleDateTime((DATE)p.nStart));
        if (p.nEndMethod == 0)
            ptr->SetPatternEndDate(COleDateTime((DATE)p.nEnd));
        else if (p.nEndMethod == 1)
            ptr->SetEndAfterOccurrences(p.nCount);

        for (int iPeriod = 0; iPeriod < 3; iPeriod++)
        {
            // Periods begin from 400 days before the start to 6000 after it, which is beyond the
            // latest end date of 4000 days, so early, inner and late periods all can occur.
            long long nFrom = p.nStart + rnd(-400, 6000);
            // About a third of the periods are a single day.
            long long nTo = nFrom + (rnd(0, 2) == 0 ? 0 : rnd(0, 400));
            // Times of day in the period's bounds must not matter.
            // (Before 1899-12-30 the OLE value of a time is the negative day plus a positive fraction,
            // so the times are added as spans.)
            COleDateTime dtFrom = COleDateTime((DATE)nFrom) + COleDateTimeSpan(rnd(0, 95) / 96.0);
            // At most 95/96 of a day, 23:45, so the added time does not carry the bound into the
            // next day.
            COleDateTime dtTo = COleDateTime((DATE)nTo) + COleDateTimeSpan(rnd(0, 95) / 96.0);

            std::vector<long long> expected = WalkFromStart(p, nFrom, nTo);
            SCOPED_TRACE(testing::Message() << "pattern " << iPattern << " type " << p.nType << " data " << p.nData1
                                            << "/" << p.nData2 << "/" << p.nData3 << " start " << p.nStart << " end method "
                                            << p.nEndMethod << " end " << p.nEnd << " count " << p.nCount << ", period "
                                            << nFrom << ".." << nTo);
            // ASSERT leaves the test at the first mismatch; the trace above holds the numbers
            // needed to rebuild that pattern and period.
            ASSERT_EQ(expected, Expand(ptr.GetInterface(), dtFrom, dtTo, LLONG_MIN));
            // The same pattern walked from its own start and cut to the period.
            if (nFrom > p.nStart)
            {
                ASSERT_EQ(expected, Expand(ptr.GetInterface(), COleDateTime((DATE)p.nStart), dtTo, nFrom));
            }

            nChecked++;
            nNonEmpty += !expected.empty();
            // Counts the cases where occurrences before the period may have used up part of the
            // count.
            nCounted += p.nEndMethod == 1 && nFrom > p.nStart;
        }
    }
    // The draw must exercise the interesting paths, not only empty periods.
    EXPECT_GT(nNonEmpty, nChecked / 5);
    // 600 patterns with 3 periods make 1800 checks, so more than 360 must be of this kind.
    EXPECT_GT(nCounted, nChecked / 5);
}

// Short periods are answered from days kept around the periods asked for before. Walking day by day
// (forwards, then back again) and changing the rule in every way on the way must give exactly the
// days of the rule in force.
TEST(RecurrenceExpansion, DayByDayAnswersFollowTheRuleInForce)
{
    std::mt19937 rng(20251214u);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Draws a new rule but leaves start and end alone, so a change of rule can be tried by itself.
    auto randomRule = [&rnd](RandomPattern& p) {
        p.nType = rnd(1, 6);
        // p is used again for later rules, and most types do not set nData3; a mask from an
        // earlier rule would otherwise be passed on.
        p.nData3 = 0;
        switch (p.nType)
        {
        case 1: p.nData1 = rnd(0, 3) == 0; p.nData2 = p.nData1 ? 1 : rnd(1, 10); break;
        case 2: p.nData1 = rnd(1, 4); p.nData2 = rnd(1, 127); break;
        case 3: p.nData1 = rnd(1, 14); p.nData2 = rnd(1, 31); break;
        case 4: p.nData1 = rnd(1, 14); p.nData2 = rnd(1, 5); p.nData3 = rnd(1, 127); break;
        case 5: p.nData1 = rnd(1, 12); p.nData2 = rnd(1, 31); break;
        case 6: p.nData1 = rnd(1, 5); p.nData2 = rnd(1, 127); p.nData3 = rnd(1, 12); break;
        }
    };
    // Sets rule, start and end each time, including an explicit SetNoEndDate: the pattern may
    // still hold an end from the rule before.
    auto apply = [](CQKVCalendarRecurrencePattern* pPattern, const RandomPattern& p) {
        QKV_CALENDAR_PATTERN_OPTIONS opt = {p.nType, p.nData1, p.nData2, p.nData3};
        pPattern->SetRecurrenceOptions(opt);
        pPattern->SetPatternStartDate(COleDateTime((DATE)p.nStart));
        if (p.nEndMethod == 0)
            pPattern->SetPatternEndDate(COleDateTime((DATE)p.nEnd));
        else if (p.nEndMethod == 1)
            pPattern->SetEndAfterOccurrences(p.nCount);
        else
            pPattern->SetNoEndDate();
    };

    const long long nFirstDay = DaysFromCivil(2024, 1, 1), nLastDay = DaysFromCivil(2025, 12, 31);
    int nChecked = 0, nFound = 0;
    for (int iPattern = 0; iPattern < 40; iPattern++)
    {
        RandomPattern p = {};
        randomRule(p);
        p.nStart = nFirstDay + rnd(-800, 400);
        p.nEndMethod = rnd(0, 2);
        p.nEnd = p.nStart + rnd(0, 900);
        p.nCount = rnd(1, 120);
        CPatternPtr ptr(new CQKVCalendarRecurrencePattern(NULL));
        apply(ptr.GetInterface(), p);
        // The expected days are worked out once for each rule. The 10 spare days on both sides
        // more than cover the queries, which reach at most 2 days before the walked day.
        std::vector<long long> days = WalkFromStart(p, nFirstDay - 10, nLastDay + 10);

        // Forwards over the two years, then backwards in jumps; a change every so often.
        std::vector<long long> walk;
        for (long long z = nFirstDay; z <= nLastDay; z++)
            walk.push_back(z);
        // Jumps of 1 to 40 days, so some backward queries land close to the previous one and
        // others far from it.
        for (long long z = nLastDay; z >= nFirstDay; z -= rnd(1, 40))
            walk.push_back(z);
        for (size_t i = 0; i < walk.size(); i++)
        {
            // The first change comes at step 96, then at 193, 290 and so on, with many queries
            // under the old rule in between.
            if (i % 97 == 96)
            {
                switch (rnd(0, 4))
                {
                case 0: randomRule(p); break;
                // May push the start past the end date; the walk then yields no days and the
                // pattern must do the same.
                case 1: p.nStart += rnd(-60, 60); break;
                // Puts the end within 30 days of the day now being asked, where answers just given
                // are most likely to change, but not before the start.
                case 2: p.nEndMethod = 0; p.nEnd = std::max(p.nStart, walk[i] + rnd(-30, 30)); break;
                case 3: p.nEndMethod = 1; p.nCount = rnd(1, 120); break;
                case 4: p.nEndMethod = 2; break;
                }
                // Half the changes arrive through the setters, half as a copy of another pattern.
                if (rnd(0, 1))
                {
                    apply(ptr.GetInterface(), p);
                }
                else
                {
                    // The copy has to replace rule, start and end together; days remembered under
                    // the old rule must not show up afterwards.
                    CPatternPtr ptrOther(new CQKVCalendarRecurrencePattern(NULL));
                    apply(ptrOther.GetInterface(), p);
                    ASSERT_TRUE(ptr->CopyFrom(ptrOther));
                }
                // Has to follow each change, or the queries would be measured against the old
                // rule.
                days = WalkFromStart(p, nFirstDay - 10, nLastDay + 10);
            }
            long long z = walk[i];
            int nSpan = (int)(i % 3);   // one, two or three days
            std::vector<long long> expected;
            for (long long d : days)
                if (d >= z - nSpan && d <= z)
                    expected.push_back(d);
            SCOPED_TRACE(testing::Message() << "pattern " << iPattern << " type " << p.nType << " data " << p.nData1
                                            << "/" << p.nData2 << "/" << p.nData3 << " start " << p.nStart
                                            << " end method " << p.nEndMethod << " end " << p.nEnd << " count "
                                            << p.nCount << ", days " << z - nSpan << ".." << z);
            // The same object answers the whole walk, so a stale day left from an earlier query or
            // rule shows up here.
            ASSERT_EQ(expected, Expand(ptr.GetInterface(), COleDateTime((DATE)(z - nSpan)), COleDateTime((DATE)z), LLONG_MIN));
            nChecked++;
            nFound += !expected.empty();
        }
    }
    EXPECT_GT(nFound, nChecked / 20);
}

// A series that began in the first representable year is answered for the last one, exactly.
TEST(RecurrenceExpansion, OldestSeriesInTheLastYear)
{
    long long nFrom = DaysFromCivil(9999, 12, 1), nTo = DaysFromCivil(9999, 12, 31);
    // Weekly from this day there are 516553 occurrences before 1 December 9999: the distance of
    // 3615869 days divided by 7, rounded up by the + 6. Two more make the count 516555, so the
    // series ends on 10 December.
    long long nStart = DaysFromCivil(100, 1, 1);
    // The count runs out after the second occurrence of that December.
    RandomPattern p = {1, 0, 7, 0, nStart, 1, 0, (int)((nFrom - nStart + 6) / 7 + 2)};
    CPatternPtr ptr = MakePattern(1, 0, 7, 0, Date(100, 1, 1));
    ptr->SetEndAfterOccurrences(p.nCount);
    std::vector<long long> expected = WalkFromStart(p, nFrom, nTo);
    // 3 and 10 December. Without the count there would be five days, so this confirms that the
    // count cuts the month short before the pattern is compared.
    ASSERT_EQ(2u, expected.size());
    EXPECT_EQ(expected, Expand(ptr.GetInterface(), Date(9999, 12, 1), Date(9999, 12, 31), LLONG_MIN));
}
} // namespace
