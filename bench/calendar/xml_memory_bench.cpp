// The memory an XML calendar leaves behind as a user works with it: the process's resident size over
// rounds of
//   - saves of one open calendar, an event changed before each (the application saves at every Ctrl+S);
//   - opens of the file in a new provider, an event changed, the file saved and the provider closed;
//   - opens in a new provider let go of without a Close (as the fuzz programs do).
// Each kind is judged by its growth over its rounds, counted from after a few rounds of warm-up (the
// heaps take their working size then): at most kGrowthBoundMB. A document that something still holds
// stays whole, some megabytes a round at 5,000 events.
//
// The document engine's memory is not in the private bytes Wine's counters give the program, so the
// resident size is read from the host: /proc/<pid>/status of this very process, through the drive Wine
// maps to the host's root. The program runs itself again with a token on its command line, by which the
// measuring process finds its own host process.
//
//   xml_memory_bench [events] [rounds]   (default 5000 100)

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "../BenchVerdict.h"
#include "BenchCalendar.h"

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> CProviderPtr;

const double kGrowthBoundMB = 50;
const int kWarmUpRounds = 5;

std::string ReadHostFile(const std::wstring& strPath)
{
    std::string data;
    HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                               0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return data;
    char buffer[4096];
    DWORD nRead = 0;
    while (ReadFile(hFile, buffer, sizeof(buffer), &nRead, NULL) && nRead > 0)
        data.append(buffer, nRead);
    CloseHandle(hFile);
    return data;
}

// The host's status file of this process, found by the token on its command line. Files are opened
// by the wineserver, so /proc/self would be the server's; each process's command line is its own.
std::wstring FindOwnStatusFile(const char* pszToken)
{
    std::wstring strFound;
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW(L"Z:\\proc\\*", &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return strFound;
    do
    {
        if (fd.cFileName[0] < L'0' || fd.cFileName[0] > L'9')
            continue;
        const std::wstring strDir = std::wstring(L"Z:\\proc\\") + fd.cFileName;
        std::string strCommand = ReadHostFile(strDir + L"\\cmdline");
        std::replace(strCommand.begin(), strCommand.end(), '\0', ' ');
        if (strCommand.find(pszToken) != std::string::npos)
            strFound = strDir + L"\\status";
    } while (strFound.empty() && FindNextFileW(hFind, &fd));
    FindClose(hFind);
    return strFound;
}

std::wstring g_strStatusFile;

// VmRSS of the host's status file of this process in MB; -1 when it cannot be read.
double ResidentMB()
{
    const std::string strStatus = ReadHostFile(g_strStatusFile);
    const size_t nAt = strStatus.find("VmRSS:");
    return nAt != std::string::npos ? atof(strStatus.c_str() + nAt + 6) / 1024.0 : -1;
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

// Runs this program again with the token, waiting for it; its exit status is the run's.
int RunMeasuringProcess(int nEvents, int nRounds)
{
    WCHAR szModule[MAX_PATH] = {0};
    GetModuleFileNameW(NULL, szModule, MAX_PATH);
    CString strCommand;
    strCommand.Format(_T("\"%s\" %d %d --token xmlmem%lu_%lu"), szModule, nEvents, nRounds, GetCurrentProcessId(),
                      GetTickCount());
    fflush(stdout);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(NULL, strCommand.GetBuffer(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi))
    {
        fprintf(stderr, "the measuring process could not be started\n");
        return 1;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD dwExit = 1;
    GetExitCodeProcess(pi.hProcess, &dwExit);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return (int)dwExit;
}

int main(int argc, char** argv)
{
    const int nEvents = argc > 1 ? atoi(argv[1]) : 5000;
    const int nRounds = argc > 2 ? atoi(argv[2]) : 100;
    if (nEvents <= 0 || nRounds <= 0)
    {
        fprintf(stderr, "usage: xml_memory_bench [events] [rounds]\n");
        return 1;
    }
    if (argc < 5 || strcmp(argv[3], "--token") != 0)
        return RunMeasuringProcess(nEvents, nRounds);
    g_strStatusFile = FindOwnStatusFile(argv[4]);
    if (g_strStatusFile.empty() || ResidentMB() < 0)
    {
        printf("the host's status file of this process was not found\n");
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
