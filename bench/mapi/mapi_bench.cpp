// Times the MAPI provider over our local store: opening a calendar folder of many appointments (the
// logon, the folder's contents and every appointment read into the mirror), reading it again, and
// the day requests the mirror answers afterwards.
//
// One appointment in twenty is a recurring series with a changed and a deleted occurrence, one in
// fifty has custom properties; the others are single appointments spread over 2024 and 2025. The
// store is written once per size and kept under the temporary folder for later runs.
//
//   mapi_bench [appointments] [--fresh]

#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "calendar/QKVCalendarCustomProperties.h"
#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarEvents.h"
#include "calendar/QKVCalendarMAPIDataProvider.h"
#include "calendar/QKVCalendarRecurrencePattern.h"

#include <mapi/LocalStore.h>

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMAPIDataProvider> CProviderPtr;

double Now()
{
    static LARGE_INTEGER freq = {};
    if (!freq.QuadPart)
        QueryPerformanceFrequency(&freq);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)freq.QuadPart;
}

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

bool Fill(int nCount, unsigned nSeed)
{
    CProviderPtr ptrProvider(new CQKVCalendarMAPIDataProvider());
    ptrProvider->SetConnectionString(_T("Provider=MAPI;"));
    if (!ptrProvider->Open())
        return false;
    std::mt19937 rng(nSeed);
    const COleDateTime dtFirst(2024, 1, 1, 0, 0, 0);
    bool bDone = true;
    for (int i = 0; i < nCount && bDone; i++)
    {
        CQKVCalendarEventPtr ptrEvent = ptrProvider->CreateNewEvent();
        CString strSubject;
        strSubject.Format(_T("Appointment %d"), i);
        ptrEvent->SetSubject(strSubject);
        ptrEvent->SetLocation(_T("Room 4"));
        ptrEvent->SetBody(_T("Notes for the meeting, a line or two of them."));
        COleDateTime dtStart = dtFirst + COleDateTimeSpan((int)(rng() % 730), 8 + (int)(rng() % 9), 15 * (int)(rng() % 4), 0);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 0, 30 + 30 * (int)(rng() % 4), 0));
        ptrEvent->SetReminder(rng() % 2 == 0);
        if (i % 50 == 7)
            ptrEvent->GetCustomProperties()->SetProperty(_T("Project"), COleVariant(_T("Dunmarrow")));
        if (i % 20 == 3)
        {
            ptrEvent->MakeEventAsRecurrence();
            CQKVCalendarRecurrencePattern* pPattern = ptrEvent->GetRecurrencePattern();
            pPattern->SetStartTime(COleDateTime(1899, 12, 30, 9, 0, 0));
            pPattern->SetDurationMinutes(45);
            QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceWeekly, 1, 0x02 << (rng() % 5), 0};
            pPattern->SetRecurrenceOptions(options);
            pPattern->SetPatternStartDate(dtStart);
            pPattern->SetEndAfterOccurrences(40);
            ptrEvent->UpdateStartEndFromPattern();
            CQKVCalendarDatesArray arDates;
            pPattern->GetOccurrencesDates(arDates, dtStart, dtStart + COleDateTimeSpan(60.0));
            for (int j = 0; j < 2 && j < arDates.GetSize(); j++)
            {
                COleDateTime dtOcc = arDates[j] + COleDateTimeSpan(0, 9, 0, 0);
                CQKVCalendarEventPtr ptrException = ptrEvent->CloneForOccurrence(dtOcc, dtOcc + COleDateTimeSpan(0, 0, 45, 0));
                ptrException->MakeAsRException();
                if (j == 0)
                    ptrException->SetRExceptionDeleted(TRUE);
                else
                    ptrException->SetSubject(_T("Moved this once"));
                pPattern->SetException(ptrException);
            }
        }
        bDone = ptrProvider->AddEvent(ptrEvent) != FALSE;
    }
    ptrProvider->Close();
    return bDone;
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

    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    wchar_t szDir[MAX_PATH];
    swprintf(szDir, MAX_PATH, L"%lsdm-mapi-bench-%d", szTemp, nCount);
    std::wstring strDir(szDir), strReady = strDir + L"\\ready";
    CreateDirectoryW(szDir, NULL);
    SetEnvironmentVariableW(DUNMARROW_MAPI_DIR_VARIABLE, szDir);

    printf("MAPI provider over the local store, %d appointments\n", nCount);
    if (bFresh || GetFileAttributesW(strReady.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        EmptyFolder(strDir);
        double dStart = Now();
        if (!Fill(nCount, 20240101u))
        {
            printf("  could not write the appointments\n");
            return 1;
        }
        double dWrite = Now() - dStart;
        printf("  writing them through the provider: %.2f s (%.0f us each)\n", dWrite, dWrite * 1e6 / nCount);
        CloseHandle(CreateFileW(strReady.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    }

    size_t nMemBefore = WorkingSetMB();
    CProviderPtr ptrProvider(new CQKVCalendarMAPIDataProvider());
    ptrProvider->SetConnectionString(_T("Provider=MAPI;"));
    double dStart = Now();
    BOOL bOpened = ptrProvider->Open();
    double dOpen = Now() - dStart;
    if (!bOpened)
    {
        printf("  could not open the store\n");
        return 1;
    }
    int nRead = ptrProvider->GetAllEvents()->GetCount();
    printf("  opening (logon, folder, every appointment into the mirror): %.3f s for %d, %.0f us each   "
           "[target: 10,000 within 2 s]\n",
           dOpen, nRead, dOpen * 1e6 / (nRead ? nRead : 1));
    printf("  memory of the open provider: about %d MB\n", (int)(WorkingSetMB() - nMemBefore));

    dStart = Now();
    ptrProvider->ReloadAllEvents();
    printf("  reading the folder again: %.3f s\n", Now() - dStart);

    dStart = Now();
    long long nShown = 0;
    const COleDateTime dtYear(2024, 1, 1, 0, 0, 0);
    for (int d = 0; d < 366; d++)
        nShown += ptrProvider->RetrieveDayEvents(dtYear + COleDateTimeSpan((double)d))->GetCount();
    double dDays = Now() - dStart;
    printf("  every day of 2024 from the mirror: %.1f ms, %.3f ms a day, %lld events shown\n", dDays * 1000, dDays * 1000 / 366,
           nShown);
    ptrProvider->Close();
    CoUninitialize();
    return nRead == nCount ? 0 : 1;
}
