// The memory an XML calendar leaves behind as a user works with it: the process's resident size over
// rounds of
//   - saves of one open calendar, an event changed before each (the application saves at every Ctrl+S);
//   - opens of the file in a new provider, an event changed, the file saved and the provider closed;
//   - opens in a new provider let go of without a Close (as the fuzz programs do).
// Each kind is judged by its growth over its rounds, counted from after a few rounds of warm-up (the
// heaps take their working size then): at most kGrowthBoundMB. A document that something still holds
// stays whole, some megabytes a round at 5,000 events.
//
// The document engine's memory is not in the private bytes Wine's counters give the program; the
// resident size (the working set, which Wine reads from the host's VmRSS of the process) holds it.
//
//   xml_memory_bench [events] [rounds]   (default 5000 100)

#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>

#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "../BenchVerdict.h"
#include "BenchCalendar.h"

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> CProviderPtr;

const double kGrowthBoundMB = 50;
const int kWarmUpRounds = 5;

// The process's resident size in MB; -1 when it cannot be read.
double ResidentMB()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return -1;
    return counters.WorkingSetSize / (1024.0 * 1024.0);
}

// Documents let go of are freed on a thread of their own: their memory is counted once that is done.
double SettledResidentMB()
{
    Sleep(300);
    return ResidentMB();
}

CString XmlConnection(const CString& strFile)
{
    CString str;
    str.Format(_T("Provider=XML;Data Source='%s';"), (LPCTSTR)strFile);
    return str;
}

// Gives the event of that id a new subject, so that the next save has something to write.
bool ChangeOneEvent(CQKVCalendarData* pProvider, DWORD dwEventID, int nRound)
{
    CQKVCalendarEventPtr ptrEvent = pProvider->GetEvent(dwEventID);
    if (!ptrEvent)
        return false;
    CString strSubject;
    strSubject.Format(_T("Changed in round %d"), nRound);
    ptrEvent->SetSubject(strSubject);
    return pProvider->ChangeEvent(ptrEvent) != FALSE;
}

DWORD AnyEventID(CQKVCalendarData* pProvider)
{
    CQKVCalendarEventsPtr ptrAll = pProvider->GetAllEvents();
    return ptrAll && ptrAll->GetCount() > 0 ? ptrAll->GetAt(0)->GetEventID() : 0;
}

// Runs nRounds rounds of one kind (after the warm-up) and judges the resident size's growth over them.
template <class TRound> void Measure(const char* pszKind, int nRounds, TRound round)
{
    bool bOk = true;
    for (int i = 0; i < kWarmUpRounds && bOk; i++)
        bOk = round(i);
    const double dBefore = SettledResidentMB();
    const double t0 = Now();
    for (int i = 0; i < nRounds && bOk; i++)
        bOk = round(kWarmUpRounds + i);
    const double dSec = Now() - t0;
    const double dAfter = SettledResidentMB();
    if (!bOk || dBefore < 0 || dAfter < 0)
    {
        printf("%-28s  FAILED (%s)\n", pszKind, bOk ? "the resident size could not be read" : "a round failed");
        VerdictOf(false);
        return;
    }
    const double dGrowth = dAfter - dBefore;
    printf("%-28s  %4d rounds in %6.1f s  resident %7.1f -> %7.1f MB, growth %6.1f MB (%.2f MB a round)  "
           "target < %.0f MB: %s\n",
           pszKind, nRounds, dSec, dBefore, dAfter, dGrowth, dGrowth / nRounds, kGrowthBoundMB,
           Verdict(dGrowth, kGrowthBoundMB));
    fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    const int nEvents = argc > 1 ? atoi(argv[1]) : 5000;
    const int nRounds = argc > 2 ? atoi(argv[2]) : 100;
    if (nEvents <= 0 || nRounds <= 0)
    {
        fprintf(stderr, "usage: xml_memory_bench [events] [rounds]\n");
        return 1;
    }
    if (ResidentMB() < 0)
    {
        printf("the resident size of this process cannot be read\n");
        return 1;
    }
    CoInitialize(NULL);

    TCHAR szTemp[MAX_PATH] = {0};
    GetTempPath(MAX_PATH, szTemp);
    CString strFile;
    strFile.Format(_T("%sxml_memory_bench_%lu.xml"), szTemp, GetCurrentProcessId());
    const CString strConnection = XmlConnection(strFile);

    printf("XML calendar of %d events, %d rounds of each kind after %d of warm-up\n", nEvents, nRounds,
           kWarmUpRounds);
    printf("resident at the start: %.1f MB\n", ResidentMB());
    {
        CProviderPtr ptrProvider(new CQKVCalendarMemoryDataProvider());
        ptrProvider->SetConnectionString(strConnection);
        if (!ptrProvider->Create() || (Populate(ptrProvider, nEvents, 1), !ptrProvider->Save()))
        {
            printf("the calendar could not be saved: %ls\n", (LPCWSTR)ptrProvider->GetLastErrorText());
            return 1;
        }
        const DWORD dwEventID = AnyEventID(ptrProvider);
        printf("resident with the calendar open: %.1f MB\n", ResidentMB());
        fflush(stdout);

        Measure("saves of the open calendar", nRounds, [&](int nRound) {
            return ChangeOneEvent(ptrProvider, dwEventID, nRound) && ptrProvider->Save();
        });
        ptrProvider->Close();
    }

    Measure("open, change, save, close", nRounds, [&](int nRound) {
        CProviderPtr ptrProvider(new CQKVCalendarMemoryDataProvider());
        ptrProvider->SetConnectionString(strConnection);
        if (!ptrProvider->Open() || ptrProvider->GetStoredEventCount() != nEvents)
            return false;
        const bool bSaved = ChangeOneEvent(ptrProvider, AnyEventID(ptrProvider), nRound) && ptrProvider->Save();
        ptrProvider->Close();
        return bSaved;
    });

    Measure("opened, let go without Close", nRounds, [&](int) {
        CProviderPtr ptrProvider(new CQKVCalendarMemoryDataProvider());
        ptrProvider->SetConnectionString(strConnection);
        return ptrProvider->Open() && ptrProvider->GetStoredEventCount() == nEvents;
    });

    DeleteFile(strFile);
    DeleteFile(strFile + _T(".bak"));
    CoUninitialize();
    return BenchExitStatus(0);
}
