// Times the database provider with a large calendar: inserting it through the provider in one
// transaction on the application's connection, opening the file, reading every event back, and
// retrieving every day of 2025 on a cold day cache.
//
//   database_bench [events ...] [--seed N]

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "calendar/QKVCalendarDatabaseDataProvider.h"
#include "calendar/QKVCalendarCustomProperties.h"
#include "calendar/QKVCalendarEvents.h"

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

int RunOne(int nEvents, unsigned nSeed)
{
    WCHAR szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    CString strFile;
    strFile.Format(L"%sdatabase_bench_%lu_%d.mdb", szTemp, GetCurrentProcessId(), nEvents);
    DeleteFileW(strFile);
    CString strConnection = L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strFile + L"';";
    printf("=== %d events (seed %u) ===\n", nEvents, nSeed);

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
        double dSec = Now() - t0;
        double dRate = nEvents / dSec;
        printf("insert       %9.3f s  (%d single, %d series, %d changed and %d deleted occurrences)  %.0f events/s  "
               "target 50000 events/s: %s\n",
               dSec, pop.nSingles, pop.nSeries, pop.nChanged, pop.nDeleted, dRate, dRate >= 50000 ? "ok" : "MISSED");
        ptr->Close();
        pConnection->Close();
    }
    WIN32_FILE_ATTRIBUTE_DATA fad;
    if (GetFileAttributesExW(strFile, GetFileExInfoStandard, &fad))
        printf("file         %9.1f MB\n", fad.nFileSizeLow / 1048576.0);

    CProviderPtr ptr = NewProvider(strConnection);
    double t0 = Now();
    BOOL bOpen = ptr->Open();
    printf("open         %9.3f s%s\n", Now() - t0, bOpen ? "" : "  FAILED");
    if (!bOpen)
        return 1;

    t0 = Now();
    CQKVCalendarEventsPtr ptrAll = ptr->GetAllEvents();
    printf("all events   %9.3f s  (%d normal and master events read back)\n", Now() - t0, ptrAll ? ptrAll->GetCount() : -1);
    ptrAll = CQKVCalendarEventsPtr();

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
        if (ptrDay)
            nFound += ptrDay->GetCount();
    }
    double dAvgMs = (Now() - tAll) * 1e3 / nDays;
    printf("day          %9.3f ms per day on average (slowest %.1f ms, %.1f events per day)  target 1 ms: %s\n", dAvgMs,
           dMax * 1e3, (double)nFound / nDays, Verdict(dAvgMs, 1.0));

    // What the day query itself returns, asked day by day without the cache.
    long long nRows = 0, nMasters = 0;
    double tQuery = Now();
    for (int d = 0; d < nDays; d += 7)
    {
        CQKVCalendarEventsPtr ptrRows = ptr->DoRetrieveDayEvents(dtYear + COleDateTimeSpan((double)d));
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
    printf("day query    %9.3f ms per day uncached (%.1f rows per day, %.1f of them master rows)\n",
           (Now() - tQuery) * 1e3 / nSampled, (double)nRows / nSampled, (double)nMasters / nSampled);

    ptr->Close();
    ptr = CProviderPtr();
    DeleteFileW(strFile);
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    std::vector<int> sizes;
    unsigned nSeed = 20251214u;
    for (int i = 1; i < argc; i++)
    {
        if (!strcmp(argv[i], "--seed") && i + 1 < argc)
            nSeed = (unsigned)strtoul(argv[++i], NULL, 10);
        else if (atoi(argv[i]) > 0)
            sizes.push_back(atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {10000, 100000};
    if (FAILED(CoInitialize(NULL)))
        return 1;
    int nResult = 0;
    for (int n : sizes)
        nResult |= RunOne(n, nSeed);
    CoUninitialize();
    return nResult;
}
