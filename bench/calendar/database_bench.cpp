// Times the database provider with a large calendar: inserting it through the provider in one
// transaction on the application's connection, opening the file, reading every event back, and
// retrieving every day of 2025 on a cold day cache and again from the warm one. After the sizes, how
// each figure grew with the size. A size whose run is estimated (from the size before) to take longer
// than the cap is skipped, and up to 100,000 events its targets count as missed (VerdictOfSkipped). A
// step that fails, an exception of any kind, or a crash ends the program with a message and a non-zero
// status; the output is not buffered, so nothing printed is lost when it stops.
//
//   database_bench [events ...] [--seed N] [--cap seconds] [--keep] [--days]
//                                         (default 10000 100000 1000000, cap 120 s)
// --keep keeps the database file of each size and seed in the temporary folder and, when a run finds it
// there, reads it instead of inserting again (a quicker loop over the reading steps at 1,000,000
// events); --days reads only the days (not every event, nor the day query alone).
// The targets are set for 100,000 events; a larger size is judged by each figure's growth from that
// size's in the same run (VerdictAtSize): the insert rate per event, the day by the events it lists.

#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"
#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvents.h"

#include <db/Ado.h>
#include <framework/Exceptions.h>

#include "BenchCalendar.h"

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarDatabaseDataProvider> CProviderPtr;

CProviderPtr NewProvider(const CString& strConnection)
{
    CProviderPtr ptr(new CQKVCalendarDatabaseDataProvider());
    ptr->SetConnectionString(strConnection);
    return ptr;
}

// The process's largest working set so far, in megabytes.
double PeakMegabytes()
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    return GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc)) ? pmc.PeakWorkingSetSize / 1048576.0 : -1;
}

// A crash (an access violation, a stack overflow, memory exhausted inside the runtime) says so and ends
// with its code, never silently.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pInfo)
{
    printf("database_bench: FAILED, exception 0x%08lX (peak memory %.0f MB)\n",
           (unsigned long)pInfo->ExceptionRecord->ExceptionCode, PeakMegabytes());
    fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

// What one size gave (times in seconds, the day figures in milliseconds).
struct Figures
{
    int nEvents = 0;
    double dInsert = 0, dOpen = 0, dAll = 0, dDayMs = 0, dQueryMs = 0, dRun = 0;
};

struct Options
{
    unsigned nSeed = 20251214u;
    double dCap = 120;
    bool bKeep = false;
    bool bDaysOnly = false;
};

// atTarget: the figures of the size the targets are set for, when it has run.
int RunOne(int nEvents, const Options& opt, const Figures& atTarget, Figures& f)
{
    const unsigned nSeed = opt.nSeed;
    const double tRun = Now();
    f.nEvents = nEvents;
    WCHAR szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    CString strFile, strKept;
    strFile.Format(L"%sdatabase_bench_%lu_%d.mdb", szTemp, GetCurrentProcessId(), nEvents);
    strKept.Format(L"%sdatabase_bench_kept_%d_%u.mdb", szTemp, nEvents, nSeed);
    // A kept file is only ever one whose inserting ended: it is made under the run's own name first.
    const bool bReuse = opt.bKeep && GetFileAttributesW(strKept) != INVALID_FILE_ATTRIBUTES;
    if (bReuse)
        strFile = strKept;
    else
        DeleteFileW(strFile);
    CString strConnection = L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strFile + L"';";
    printf("=== %d events (seed %u) ===\n", nEvents, nSeed);

    if (bReuse)
        printf("insert       skipped: the kept file is read\n");
    else
    {
        CProviderPtr ptrNew = NewProvider(strConnection);
        if (!ptrNew->Create())
        {
            printf("create failed\n");
            return 1;
        }
        ptrNew->Close();
    }

    // Inserting, in one transaction of the application's connection.
    int nStored = -1;
    if (!bReuse)
    {
        ADODB::ConnectionPtr pConnection = std::make_shared<ADODB::Connection>();
        pConnection->Open(strConnection);
        CProviderPtr ptr = NewProvider(L"Provider=ADO");
        if (!ptr->OpenWithConnection(pConnection))
        {
            printf("open with connection failed\n");
            return 1;
        }
        double t0 = Now();
        pConnection->BeginTrans();
        Populated pop = Populate(ptr, nEvents, nSeed);
        pConnection->CommitTrans();
        nStored = pop.nSingles + pop.nSeries;
        double dSec = f.dInsert = Now() - t0;
        double dRate = nEvents / dSec;
        printf("insert       %9.3f s  (%d single, %d series, %d changed and %d deleted occurrences)  %.0f events/s  %s\n",
               dSec, pop.nSingles, pop.nSeries, pop.nChanged, pop.nDeleted, dRate,
               VerdictAtSize(dRate, 50000, "50000 events/s", nEvents,
                             atTarget.dInsert > 0 ? atTarget.nEvents / atTarget.dInsert : 0, false, true)
                   .c_str());
        ptr->Close();
        pConnection->Close();
        if (opt.bKeep && MoveFileExW(strFile, strKept, MOVEFILE_REPLACE_EXISTING))
        {
            strFile = strKept;
            strConnection = L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strFile + L"';";
        }
    }
    WIN32_FILE_ATTRIBUTE_DATA fad;
    if (GetFileAttributesExW(strFile, GetFileExInfoStandard, &fad))
        printf("file         %9.1f MB\n", fad.nFileSizeLow / 1048576.0);

    CProviderPtr ptr = NewProvider(strConnection);
    double t0 = Now();
    BOOL bOpen = ptr->Open();
    f.dOpen = Now() - t0;
    printf("open         %9.3f s%s\n", f.dOpen, bOpen ? "" : "  FAILED");
    if (!bOpen)
        return 1;

    if (!opt.bDaysOnly)
    {
        t0 = Now();
        CQKVCalendarEventsPtr ptrAll = ptr->GetAllEvents();
        f.dAll = Now() - t0;
        printf("all events   %9.3f s  (%d normal and master events read back)\n", f.dAll,
               ptrAll ? ptrAll->GetCount() : -1);
        // The provider reports a failure as no list or a short one, never by throwing.
        if (!ptrAll || (nStored >= 0 && ptrAll->GetCount() != nStored))
        {
            printf("all events FAILED: %d stored\n", nStored);
            return 1;
        }
    }

    // Every day of 2025 on a cold cache, one after another as a view asks.
    ptr->ClearCache();
    const COleDateTime dtYear(2025, 1, 1, 0, 0, 0);
    const int nDays = 365;
    long long nFound = 0;
    double dMax = 0;
    double tAll = Now();
    for (int d = 0; d < nDays; d++)
    {
        double tDay = Now();
        CQKVCalendarEventsPtr ptrDay = ptr->RetrieveDayEvents(dtYear + COleDateTimeSpan((double)d));
        double dDay = Now() - tDay;
        if (dDay > dMax)
            dMax = dDay;
        if (!ptrDay)
        {
            printf("day %d FAILED\n", d);
            return 1;
        }
        nFound += ptrDay->GetCount();
    }
    double dAvgMs = f.dDayMs = (Now() - tAll) * 1e3 / nDays;
    printf("day          %9.3f ms per day on average (slowest %.1f ms, %.1f events per day)  %s\n", dAvgMs, dMax * 1e3,
           (double)nFound / nDays, VerdictAtSize(dAvgMs, 0.5, "0.5 ms", nEvents, atTarget.dDayMs).c_str());

    // The same days again, all in the cache now: what a day costs once the store has been read, so that
    // the store's own share is the difference.
    double tWarm = Now();
    for (int d = 0; d < nDays; d++)
    {
        if (!ptr->RetrieveDayEvents(dtYear + COleDateTimeSpan((double)d)))
        {
            printf("cached day %d FAILED\n", d);
            return 1;
        }
    }
    double dWarmMs = (Now() - tWarm) * 1e3 / nDays;
    printf("day cached   %9.3f ms per day on average (the store's share of a cold day: %.3f ms)\n", dWarmMs,
           dAvgMs - dWarmMs);

    if (!opt.bDaysOnly)
    {
        // What the day query itself returns, asked day by day without the cache.
        long long nRows = 0, nMasters = 0;
        double tQuery = Now();
        for (int d = 0; d < nDays; d += 7)
        {
            CQKVCalendarEventsPtr ptrRows = ptr->DoRetrieveDayEvents(dtYear + COleDateTimeSpan((double)d));
            if (!ptrRows)
            {
                printf("day query %d FAILED\n", d);
                return 1;
            }
            for (int i = 0; ptrRows && i < ptrRows->GetCount(); i++)
            {
                nRows++;
                COleVariant varState;
                CQKVCalendarEvent* pRow = ptrRows->GetAt(i);
                if (pRow->HasCustomProperties() && pRow->GetCustomProperties()->GetProperty(L"process_RecurrenceState", varState) &&
                    varState.vt == VT_I4 && varState.lVal == qkvCalendarRecurrenceMaster)
                    nMasters++;
            }
        }
        int nSampled = (nDays + 6) / 7;
        f.dQueryMs = (Now() - tQuery) * 1e3 / nSampled;
        printf("day query    %9.3f ms per day uncached (%.1f rows per day, %.1f of them master rows)\n", f.dQueryMs,
               (double)nRows / nSampled, (double)nMasters / nSampled);
    }

    ptr->Close();
    ptr = CProviderPtr();
    if (strFile != strKept)
        DeleteFileW(strFile);
    f.dRun = Now() - tRun;
    printf("run          %9.3f s  (peak memory %.0f MB)\n", f.dRun, PeakMegabytes());
    return 0;
}

// RunOne with every exception reported as a failure of the size.
int RunOneReported(int nEvents, const Options& opt, const Figures& atTarget, Figures& f)
{
    const char* pszWhat = "an exception of unknown type";
    char szWhat[512];
    try
    {
        return RunOne(nEvents, opt, atTarget, f);
    }
    catch (const ADODB::Exception& e)
    {
        snprintf(szWhat, sizeof(szWhat), "database error 0x%08lX: %ls", (unsigned long)e.Error(), (LPCWSTR)e.Description());
        pszWhat = szWhat;
    }
    catch (CException* pException)
    {
        WCHAR szMessage[256] = L"";
        pException->GetErrorMessage(szMessage, _countof(szMessage));
        pException->Delete();
        snprintf(szWhat, sizeof(szWhat), "framework exception: %ls", szMessage);
        pszWhat = szWhat;
    }
    catch (const std::exception& e)
    {
        snprintf(szWhat, sizeof(szWhat), "%s", e.what());
        pszWhat = szWhat;
    }
    catch (...)
    {
    }
    printf("=== %d events FAILED: %s (peak memory %.0f MB)\n", nEvents, pszWhat, PeakMegabytes());
    return 1;
}

// Each figure of the larger size over the same figure of the smaller: per event for the whole-file
// steps (1.0 is linear growth), as it is for the day figures (1.0 is a day as fast at either size).
void PrintGrowth(const Figures& a, const Figures& b)
{
    double dEvents = (double)b.nEvents / a.nEvents;
    printf("growth %d -> %d (x%.0f events), per event: insert x%.2f, open x%.2f, all events x%.2f; per day: day x%.2f, "
           "day query x%.2f\n",
           a.nEvents, b.nEvents, dEvents, b.dInsert / a.dInsert / dEvents, b.dOpen / a.dOpen / dEvents,
           b.dAll / a.dAll / dEvents, b.dDayMs / a.dDayMs, b.dQueryMs / a.dQueryMs);
}
} // namespace

int main(int argc, char* argv[])
{
    std::vector<int> sizes;
    Options opt;
    for (int i = 1; i < argc; i++)
    {
        if (!strcmp(argv[i], "--seed") && i + 1 < argc)
            opt.nSeed = (unsigned)strtoul(argv[++i], NULL, 10);
        else if (!strcmp(argv[i], "--cap") && i + 1 < argc)
            opt.dCap = atof(argv[++i]);
        else if (!strcmp(argv[i], "--keep"))
            opt.bKeep = true;
        else if (!strcmp(argv[i], "--days"))
            opt.bDaysOnly = true;
        else if (atoi(argv[i]) > 0)
            sizes.push_back(atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};
    setvbuf(stdout, NULL, _IONBF, 0);
    SetUnhandledExceptionFilter(ReportCrash);
    if (FAILED(CoInitialize(NULL)))
        return 1;
    int nResult = 0;
    std::vector<Figures> runs;
    Figures atTarget;
    for (int n : sizes)
    {
        if (!runs.empty() && opt.dCap > 0)
        {
            double dEstimate = runs.back().dRun * n / runs.back().nEvents;
            if (dEstimate > opt.dCap)
            {
                printf("=== %d events: SKIPPED, estimated %.0f s from the size before, over the cap of %.0f s (targets: %s)\n",
                       n, dEstimate, opt.dCap, VerdictOfSkipped(n));
                continue;
            }
        }
        Figures f;
        nResult |= RunOneReported(n, opt, atTarget, f);
        if (f.dRun > 0)
            runs.push_back(f);
        if (n == kBenchTargetEvents && f.dRun > 0)
            atTarget = f;
    }
    for (size_t i = 1; i < runs.size(); i++)
        PrintGrowth(runs[i - 1], runs[i]);
    CoUninitialize();
    return BenchExitStatus(nResult);
}
