// Times the MAPI provider over our local store: opening a calendar folder of many appointments (the
// logon, the folder's contents and every appointment read into the mirror), reading it again, and the
// day requests the mirror answers afterwards. The calendar is the one the provider benchmarks fill
// (one event in twenty a series with changed or deleted occurrences); it is written once per size and
// kept under the temporary folder for later runs.
//
//   mapi_bench [appointments] [--fresh]

#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarMAPIDataProvider.h"

#include "../calendar/BenchCalendar.h"

#include <mapi/LocalStore.h>

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMAPIDataProvider> CProviderPtr;

size_t WorkingSetMB()
{
    PROCESS_MEMORY_COUNTERS mc = {};
    mc.cb = sizeof(mc);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &mc, sizeof(mc));
    return mc.WorkingSetSize / (1024 * 1024);
}

void EmptyFolder(const std::wstring& strDir)
{
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do
        DeleteFileW((strDir + L"\\" + fd.cFileName).c_str());
    while (FindNextFileW(hFind, &fd));
    FindClose(hFind);
}

// The processor time of this process so far, in seconds: what the work costs whatever else the machine
// runs at the time.
double ProcessorSeconds()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    GetProcessTimes(GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    auto seconds = [](const FILETIME& ft) { return (((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime) / 1e7; };
    return seconds(ftKernel) + seconds(ftUser);
}

CProviderPtr OpenProvider()
{
    CProviderPtr ptrProvider(new CQKVCalendarMAPIDataProvider());
    ptrProvider->SetConnectionString(_T("Provider=MAPI;"));
    return ptrProvider->Open() ? ptrProvider : CProviderPtr();
}
} // namespace

int main(int argc, char* argv[])
{
    int nCount = 10000;
    bool bFresh = false;
    for (int i = 1; i < argc; i++)
    {
        if (strcmp(argv[i], "--fresh") == 0)
            bFresh = true;
        else if (atoi(argv[i]) > 0)
            nCount = atoi(argv[i]);
    }
    CoInitialize(NULL);

    wchar_t szTemp[MAX_PATH], szDir[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    swprintf(szDir, MAX_PATH, L"%lsdm-mapi-bench-%d", szTemp, nCount);
    std::wstring strDir(szDir), strReady = strDir + L"\\ready";
    CreateDirectoryW(szDir, NULL);
    SetEnvironmentVariableW(DUNMARROW_MAPI_DIR_VARIABLE, szDir);

    printf("MAPI provider over the local store, %d appointments\n", nCount);
    if (bFresh || GetFileAttributesW(strReady.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        EmptyFolder(strDir);
        CProviderPtr ptrFill = OpenProvider();
        if (!ptrFill)
        {
            printf("  could not open the store\n");
            return 1;
        }
        double dStart = Now();
        Populated pop = Populate(ptrFill, nCount, 20240101u);
        double dWrite = Now() - dStart;
        ptrFill->Close();
        printf("  writing them through the provider: %.2f s, %.0f us each (%d single, %d series, %d changed and %d "
               "deleted occurrences)\n",
               dWrite, dWrite * 1e6 / nCount, pop.nSingles, pop.nSeries, pop.nChanged, pop.nDeleted);
        CloseHandle(CreateFileW(strReady.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    }

    size_t nMemBefore = WorkingSetMB();
    double dCpuStart = ProcessorSeconds();
    double dStart = Now();
    CProviderPtr ptrProvider = OpenProvider();
    double dOpen = Now() - dStart;
    double dOpenCpu = ProcessorSeconds() - dCpuStart;
    if (!ptrProvider)
    {
        printf("  could not open the store\n");
        return 1;
    }
    int nRead = ptrProvider->GetAllEvents()->GetCount();
    double dTarget = 2.0 * nRead / 10000;
    printf("  opening (logon, folder, every appointment into the mirror): %.3f s for %d, %.0f us each (%.3f s of processor "
           "time); target %.2f s (10,000 within 2 s): %s\n",
           dOpen, nRead, dOpen * 1e6 / (nRead ? nRead : 1), dOpenCpu, dTarget, Verdict(dOpen, dTarget));
    printf("  memory of the open provider: about %d MB\n", (int)(WorkingSetMB() - nMemBefore));

    dStart = Now();
    ptrProvider->ReloadAllEvents();
    printf("  reading the folder again in the same process: %.3f s\n", Now() - dStart);

    dStart = Now();
    long long nShown = 0;
    const COleDateTime dtYear(2025, 1, 1, 0, 0, 0);
    for (int d = 0; d < 365; d++)
        nShown += ptrProvider->RetrieveDayEvents(dtYear + COleDateTimeSpan((double)d))->GetCount();
    double dDays = Now() - dStart;
    printf("  every day of 2025 from the mirror: %.1f ms, %.3f ms a day, %lld events shown\n", dDays * 1000,
           dDays * 1000 / 365, nShown);
    ptrProvider->Close();
    CoUninitialize();
    return BenchExitStatus(0);
}
