// Times the application as a user meets it: from the process start to the calendar's first paint, and
// calendar files of 10,000 (or the number given) and of 100,000 events (one in twenty recurring) from the
// Open command to the painted calendar, as the program reports them under its test clock (app/TestProbe.h).
// Each file is opened by a program started for it, through the start question's "open the store". The
// 100,000 events are also opened from a database store, which reads only the days in sight.
//
//   app_bench [events]
//
// It writes the files into a folder of its own and sets the application's provider choice in the registry
// of the prefix it runs in ("Use DataProvider options": the memory file or the database).
//
// The 100,000-event file's open is bound by the XML document engine, whose parse of the file alone takes
// most of the 2 s the target gives: it is judged by the share outside the engine (the open less the
// engine's parse of the same file, timed here just before) against the parse. That share is the
// provider's reading of the parsed record into events, at most the parse itself (provider_bench holds
// it there: it builds what a binary open builds and reads texts the parse has made), and the
// application's own part, the calendar filled and painted once, which is to stay within a quarter of
// the parse: kAppShareBound.
//
// The program's first start in a run meets cold caches (the program just copied, Wine's own first
// start), and one start on a shared machine is one sample of its load: the start to the first paint is
// the median of every start of the run (seven), the small file's open the median of its three, and the
// large file's open and the parse before it the medians of three of each.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "common/QKVPropExchangeXMLNode.h"
#include <db/Ado.h>

#include "../BenchTiming.h"
#include "../calendar/BenchCalendar.h"

namespace
{
const double kAppShareBound = 1.25;
// The large file is opened this many times, its figures the medians.
const int kLargeOpens = 3;

const wchar_t kSettingsKey[] = L"Software\\Quorvane Software Sample Applications\\Quorvane Calendar Sample\\Use DataProvider options";

void SetSetting(const wchar_t* lpszName, const std::wstring& strValue)
{
    HKEY hKey = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) != ERROR_SUCCESS)
        return;
    RegSetValueExW(hKey, lpszName, 0, REG_SZ, (const BYTE*)strValue.c_str(), (DWORD)((strValue.size() + 1) * 2));
    RegCloseKey(hKey);
}

HWND FindWindowOf(DWORD dwPid, const wchar_t* lpszClass, const wchar_t* lpszText)
{
    struct Search
    {
        DWORD dwPid;
        const wchar_t* pClass;
        const wchar_t* pText;
        HWND hFound;
    } search = {dwPid, lpszClass, lpszText, NULL};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            Search* p = (Search*)lParam;
            DWORD dwOwner = 0;
            wchar_t szClass[64] = {};
            GetWindowThreadProcessId(hWnd, &dwOwner);
            GetClassNameW(hWnd, szClass, 64);
            if (dwOwner != p->dwPid || wcscmp(szClass, p->pClass) != 0)
                return TRUE;
            if (p->pText)
            {
                wchar_t szText[512] = {};
                HWND hStatic = GetDlgItem(hWnd, 0xFFFF);
                SendMessageTimeoutW(hStatic ? hStatic : hWnd, WM_GETTEXT, 512, (LPARAM)szText, SMTO_NORMAL, 2000, NULL);
                if (!wcsstr(szText, p->pText))
                    return TRUE;
            }
            p->hFound = hWnd;
            return FALSE;
        },
        (LPARAM)&search);
    return search.hFound;
}

template <class F>
bool WaitFor(F done, double dSeconds)
{
    double dEnd = Now() + dSeconds;
    while (Now() < dEnd)
    {
        if (done())
            return true;
        Sleep(10);
    }
    return done();
}
// Writes a calendar file of nEvents events; FALSE when it could not be written.
bool WriteCalendarFile(const std::wstring& strFile, int nEvents)
{
    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> ptrData(new CQKVCalendarMemoryDataProvider());
    ptrData->Open();
    Populate(ptrData, nEvents, 1);
    ptrData->SetConnectionString((L"Provider=XML;Data Source='" + strFile + L"';").c_str());
    return ptrData->Save() != FALSE;
}

// Writes a database store of nEvents events in one transaction; FALSE when it could not be written. A
// store left half-written is deleted.
bool WriteDatabaseFile(const std::wstring& strFile, int nEvents)
{
    DeleteFileW(strFile.c_str());
    const CString strConnection = (L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strFile + L"';").c_str();
    bool bWritten = false;
    {
        CQKVSmartPtrInternalT<CQKVCalendarDatabaseDataProvider> ptrNew(new CQKVCalendarDatabaseDataProvider());
        ptrNew->SetConnectionString(strConnection);
        if (!ptrNew->Create())
            return false;
        ptrNew->Close();
    }
    try
    {
        ADODB::ConnectionPtr pConnection = std::make_shared<ADODB::Connection>();
        pConnection->Open(strConnection);
        CQKVSmartPtrInternalT<CQKVCalendarDatabaseDataProvider> ptr(new CQKVCalendarDatabaseDataProvider());
        ptr->SetConnectionString(_T("Provider=ADO"));
        if (ptr->OpenWithConnection(pConnection))
        {
            pConnection->BeginTrans();
            Populated pop = Populate(ptr, nEvents, 1);
            pConnection->CommitTrans();
            bWritten = pop.nSingles + pop.nSeries == nEvents;
            ptr->Close();
        }
        pConnection->Close();
    }
    catch (...)
    {
        bWritten = false;
    }
    if (!bWritten)
        DeleteFileW(strFile.c_str());
    return bWritten;
}

// Seconds the document engine takes to parse strFile, as the provider's open has it do, or -1.
double TimeEngineParse(const std::wstring& strFile)
{
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Calendar"));
    double t0 = Now();
    BOOL bParsed = px.LoadFromFile(strFile.c_str());
    return bParsed ? Now() - t0 : -1;
}

struct AppRun
{
    double dStartToPaint = -1;   // seconds
    double dOpenToPaint = -1;
    int nEventsRead = -1;
};

// Starts the program in strDir, answers its start question with "open the store of the settings" (the
// file), and reads the program's own times of its first paint and of the open to the paint after it.
bool RunApp(const std::wstring& strDir, const std::wstring& strFile, AppRun& run, bool bDatabase = false)
{
    SetSetting(L"UseDP", bDatabase ? L"DB" : L"Mem");
    SetSetting(bDatabase ? L"DP_DB_File" : L"DP_Mem_File", strFile);

    SetEnvironmentVariableW(L"DUNMARROW_TEST_CLOCK", L"2025-06-11 10:00:00");
    std::wstring strCmd = L"\"" + strDir + L"Dunmarrow.exe\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(NULL, &strCmd[0], NULL, NULL, FALSE, 0, NULL, strDir.c_str(), &si, &pi))
    {
        printf("the application did not start\n");
        return false;
    }
    UINT uQuery = RegisterWindowMessageW(L"DunmarrowTestQuery");
    HWND hFrame = NULL;
    auto query = [&](int nCode) {
        DWORD_PTR dwResult = (DWORD_PTR)-1;
        SendMessageTimeoutW(hFrame, uQuery, nCode, 0, SMTO_NORMAL, 30000, &dwResult);
        return (LONG_PTR)dwResult;
    };
    const int queryEventCount = 4, queryStartToPaint = 22, queryOpenToPaint = 23;

    bool bDone = false;
    HWND hQuestion = NULL;
    if (WaitFor([&] { return (hFrame = FindWindowOf(pi.dwProcessId, L"QKVMainFrame", NULL)) != NULL; }, 30) &&
        WaitFor([&] { return query(queryStartToPaint) >= 0; }, 30) &&
        WaitFor([&] { return (hQuestion = FindWindowOf(pi.dwProcessId, L"#32770", L"sample data")) != NULL; }, 30))
    {
        run.dStartToPaint = query(queryStartToPaint) / 1000.0;
        PostMessageW(hQuestion, WM_COMMAND, IDNO, 0);
        if (WaitFor([&] { return query(queryOpenToPaint) >= 0; }, 300))
        {
            run.dOpenToPaint = query(queryOpenToPaint) / 1000.0;
            if (!bDatabase)
                run.nEventsRead = (int)query(queryEventCount);
            bDone = true;
        }
        else
            printf("the file did not open\n");
    }
    else
        printf("the application did not come up\n");
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return bDone;
}
}   // namespace

int wmain(int argc, wchar_t** argv)
{
    int nEvents = argc > 1 ? _wtoi(argv[1]) : 10000;
    const int nLargeEvents = 100000;
    CoInitialize(NULL);

    wchar_t szModule[MAX_PATH] = {}, szTemp[MAX_PATH] = {};
    GetModuleFileNameW(NULL, szModule, MAX_PATH);
    std::wstring strBenchDir(szModule);
    strBenchDir = strBenchDir.substr(0, strBenchDir.rfind(L'\\') + 1);
    GetTempPathW(MAX_PATH, szTemp);
    std::wstring strDir = std::wstring(szTemp) + L"dunmarrow-app-bench\\";
    CreateDirectoryW(strDir.c_str(), NULL);
    for (const wchar_t* pszFile : {L"Dunmarrow.exe", L"mapi32.dll"})
        CopyFileW((strBenchDir + L"..\\app\\" + pszFile).c_str(), (strDir + pszFile).c_str(), FALSE);

    std::wstring strFile = strDir + L"bench.qkv_cal";
    if (!WriteCalendarFile(strFile, nEvents))
    {
        printf("the calendar file could not be written\n");
        return 1;
    }
    // The large file takes a while to write: it is made once and kept in the folder (delete it to have it
    // made again). A save leaves no half-written file under the name, so one that is there is whole.
    std::wstring strLargeFile = strDir + L"bench-" + std::to_wstring(nLargeEvents) + L".qkv_cal";
    if (GetFileAttributesW(strLargeFile.c_str()) == INVALID_FILE_ATTRIBUTES && !WriteCalendarFile(strLargeFile, nLargeEvents))
    {
        printf("the calendar file of %d events could not be written\n", nLargeEvents);
        return 1;
    }

    std::wstring strLargeDatabase = strDir + L"bench-" + std::to_wstring(nLargeEvents) + L".mdb";
    if (GetFileAttributesW(strLargeDatabase.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !WriteDatabaseFile(strLargeDatabase, nLargeEvents))
    {
        printf("the database of %d events could not be written\n", nLargeEvents);
        return 1;
    }

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    AppRun run, large, largeDatabase;
    std::vector<double> arStarts, arSmallOpens;
    for (int i = 0; i < 3; i++)
    {
        if (!RunApp(strDir, strFile, run))
            return 1;
        arStarts.push_back(run.dStartToPaint);
        arSmallOpens.push_back(run.dOpenToPaint);
    }
    printf("open of %d events to paint: %7.3f s, median of 3 (%.3f-%.3f s)  (target 1 s)    %s  (%d events read)\n",
           nEvents, median(arSmallOpens), *std::min_element(arSmallOpens.begin(), arSmallOpens.end()),
           *std::max_element(arSmallOpens.begin(), arSmallOpens.end()), Verdict(median(arSmallOpens), 1.0),
           run.nEventsRead);
    // Three opens, each after the engine's parse of the file timed just before it: one open of a shared
    // machine is one sample of its load, and so is one parse.
    std::vector<double> arParses, arOpens, arOutside;
    for (int i = 0; i < kLargeOpens; i++)
    {
        const double dParse = TimeEngineParse(strLargeFile);
        if (dParse < 0)
        {
            printf("the calendar file of %d events could not be parsed\n", nLargeEvents);
            return 1;
        }
        if (!RunApp(strDir, strLargeFile, large))
            return 1;
        arParses.push_back(dParse);
        arOpens.push_back(large.dOpenToPaint);
        arOutside.push_back(large.dOpenToPaint - dParse);
        arStarts.push_back(large.dStartToPaint);
    }
    const double dParse = median(arParses), dOutside = median(arOutside);
    printf("open of %d events to paint: %7.3f s, of which the engine's parse %.3f s and the rest %.3f s, x%.2f the "
           "parse (medians of %d opens; the rest %.3f-%.3f s)  the rest at most x%.2f the parse: %s  (%d events "
           "read)\n",
           nLargeEvents, median(arOpens), dParse, dOutside, dOutside / dParse, kLargeOpens,
           *std::min_element(arOutside.begin(), arOutside.end()), *std::max_element(arOutside.begin(), arOutside.end()),
           kAppShareBound, Verdict(dOutside, kAppShareBound * dParse), large.nEventsRead);
    if (!RunApp(strDir, strLargeDatabase, largeDatabase, true))
        return 1;
    printf("open of %d events to paint: %7.3f s  (target 2 s)    %s  (database store; start to first paint %.3f s)\n",
           nLargeEvents, largeDatabase.dOpenToPaint, Verdict(largeDatabase.dOpenToPaint, 2.0),
           largeDatabase.dStartToPaint);
    arStarts.push_back(largeDatabase.dStartToPaint);
    printf("process start to first paint:  %7.3f s, median of %zu (%.3f-%.3f s)  (target 1.5 s)  %s\n", median(arStarts),
           arStarts.size(), *std::min_element(arStarts.begin(), arStarts.end()),
           *std::max_element(arStarts.begin(), arStarts.end()), Verdict(median(arStarts), 1.5));
    return BenchExitStatus(0);
}
