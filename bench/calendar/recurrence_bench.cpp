// Times the expansion of recurring series the way the views use it: one day at a time.
//
// 1,000 random series (every kind, every way of ending) are expanded for each day of one year, once
// for series that began within the year before and once for the same rules begun centuries earlier.
// The two figures should be alike: the expansion of a day may not depend on the age of the series.
//
//   recurrence_bench [series] [seed]

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "calendar/model/QKVCalendarRecurrencePattern.h"

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> CPatternPtr;

struct SeriesRule
{
    QKV_CALENDAR_PATTERN_OPTIONS opt;
    int nStartOffset;   // days before the measured year
    int nEndMethod;
    int nEndDays;       // end date: days after the start
    int nCount;
};

std::vector<SeriesRule> MakeRules(int nSeries, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<SeriesRule> rules;
    for (int i = 0; i < nSeries; i++)
    {
        SeriesRule r = {};
        r.opt.m_nRecurrenceType = rnd(1, 6);
        switch (r.opt.m_nRecurrenceType)
        {
        case 1: r.opt.m_nData1 = rnd(0, 3) == 0; r.opt.m_nData2 = rnd(1, 10); break;
        case 2: r.opt.m_nData1 = rnd(1, 4); r.opt.m_nData2 = rnd(1, 127); break;
        case 3: r.opt.m_nData1 = rnd(1, 12); r.opt.m_nData2 = rnd(1, 31); break;
        case 4: r.opt.m_nData1 = rnd(1, 12); r.opt.m_nData2 = rnd(1, 5); r.opt.m_nData3 = rnd(1, 127); break;
        case 5: r.opt.m_nData1 = rnd(1, 12); r.opt.m_nData2 = rnd(1, 31); break;
        case 6: r.opt.m_nData1 = rnd(1, 5); r.opt.m_nData2 = rnd(1, 127); r.opt.m_nData3 = rnd(1, 12); break;
        }
        r.nStartOffset = rnd(0, 365);
        r.nEndMethod = rnd(0, 2);
        r.nEndDays = rnd(30, 3000);
        r.nCount = rnd(1, 3000);
        rules.push_back(r);
    }
    return rules;
}

// Series of the rules starting nExtraDays further back than their own offset. Series ending by date
// keep their end relative to the measured year; old series ending by count have run out before it,
// yet their count still has to be worked out for every day asked.
std::vector<CPatternPtr> MakeSeries(const std::vector<SeriesRule>& rules, const COleDateTime& dtYear, int nExtraDays)
{
    std::vector<CPatternPtr> series;
    for (const SeriesRule& r : rules)
    {
        CPatternPtr ptr(new CQKVCalendarRecurrencePattern(NULL));
        ptr->SetRecurrenceOptions(r.opt);
        ptr->SetStartTime(COleDateTime(1899, 12, 30, 9, 30, 0));
        ptr->SetDurationMinutes(60);
        COleDateTime dtStart = dtYear - COleDateTimeSpan((double)(r.nStartOffset + nExtraDays));
        ptr->SetPatternStartDate(dtStart);
        if (r.nEndMethod == 0)
            ptr->SetPatternEndDate(dtYear - COleDateTimeSpan((double)r.nStartOffset) + COleDateTimeSpan((double)r.nEndDays));
        else if (r.nEndMethod == 1)
            ptr->SetEndAfterOccurrences(r.nCount);
        series.push_back(ptr);
    }
    return series;
}

struct Result
{
    double dMsTotal;
    long long nDates;
};

Result ExpandYearByDay(const std::vector<CPatternPtr>& series, const COleDateTime& dtYear, int nDays)
{
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    long long nDates = 0;
    CQKVCalendarDatesArray arDates;
    QueryPerformanceCounter(&t0);
    for (int d = 0; d < nDays; d++)
    {
        COleDateTime dtDay = dtYear + COleDateTimeSpan((double)d);
        for (const CPatternPtr& ptr : series)
        {
            arDates.RemoveAll();
            ptr->GetOccurrencesDates(arDates, dtDay, dtDay);
            nDates += arDates.GetSize();
        }
    }
    QueryPerformanceCounter(&t1);
    Result r;
    r.dMsTotal = (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)freq.QuadPart;
    r.nDates = nDates;
    return r;
}
} // namespace

int main(int argc, char* argv[])
{
    int nSeries = argc > 1 ? atoi(argv[1]) : 1000;
    unsigned nSeed = argc > 2 ? (unsigned)strtoul(argv[2], NULL, 10) : 20090302u;
    if (nSeries <= 0)
        nSeries = 1000;

    const COleDateTime dtYear(2009, 1, 1, 0, 0, 0);
    const int nDays = 365;
    std::vector<SeriesRule> rules = MakeRules(nSeries, nSeed);

    printf("%d series, each expanded for every day of %d (%d days), seed %u\n", nSeries, dtYear.GetYear(), nDays, nSeed);
    struct Age
    {
        const char* pszName;
        int nExtraDays;
    };
    const Age ages[] = {{"begun within the year before", 0}, {"begun ~100 years earlier", 36524},
                        {"begun ~1000 years earlier", 365242}};
    double dFirst = 0;
    for (const Age& age : ages)
    {
        std::vector<CPatternPtr> series = MakeSeries(rules, dtYear, age.nExtraDays);
        ExpandYearByDay(series, dtYear, 7);   // warm-up
        Result r = ExpandYearByDay(series, dtYear, nDays);
        double dPerDay = r.dMsTotal / nDays;
        if (dFirst == 0)
            dFirst = dPerDay;
        printf("  %-30s %9.1f ms total, %7.3f ms per day (all series), %6.2f us per series-day, %lld dates, x%.2f\n",
               age.pszName, r.dMsTotal, dPerDay, dPerDay * 1000.0 / nSeries, r.nDates, dPerDay / dFirst);
    }
    return 0;
}
