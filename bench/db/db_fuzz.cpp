// Damaged calendar database files opened through the database provider must fail cleanly: no crash,
// no hang, and a file the provider refused is left exactly as it was. A file that still opens is used
// as the program would (every event read, days retrieved, an event added, saved, closed).
//
//   db_fuzz [cases] [--seed N]
//
// Starts from a calendar the provider writes itself, then damages copies of it: bytes flipped in
// random pages, the header changed, the file cut short, pages zeroed or swapped.

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "calendar/QKVCalendarDatabaseDataProvider.h"
#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarEvents.h"
#include "calendar/QKVCalendarSchedule.h"

#include "../calendar/BenchCalendar.h"

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarDatabaseDataProvider> CProviderPtr;

// Reads the whole file in 64 KB pieces until a read fails or returns no bytes. A file that cannot
// be opened gives an empty string, the same as an empty file. Sharing is for reading only, so the
// open fails while another handle has the file open for writing.
std::string ReadBytes(const CString& strPath)
{
    std::string bytes;
    HANDLE h = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buf[65536];
    DWORD dwRead = 0;
    while (ReadFile(h, buf, sizeof(buf), &dwRead, NULL) && dwRead)
        bytes.append(buf, dwRead);
    CloseHandle(h);
    return bytes;
}

void WriteBytes(const CString& strPath, const std::string& bytes)
{
    HANDLE h = CreateFileW(strPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD dwWritten = 0;
    // An empty string skips the write, and CREATE_ALWAYS alone leaves a file of zero bytes. The
    // "cut" damage can ask for this.
    if (!bytes.empty())
        WriteFile(h, bytes.data(), (DWORD)bytes.size(), &dwWritten, NULL);
    CloseHandle(h);
}

CString Connection(const CString& strPath)
{
    return L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strPath + L"';";
}

// Returns a damaged copy and leaves the good bytes alone, so damage does not pile up from case to
// case. The good file must hold at least two whole pages, or the page ranges drawn below would
// have a lower bound above the upper one.
std::string Damage(const std::string& good, std::mt19937& rng, const char*& rpszKind)
{
    // Both bounds are included. The generator is captured by reference so that each draw moves the
    // caller's sequence on.
    auto rnd = [&rng](size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(rng); };
    const size_t nPage = 4096, nPages = good.size() / nPage;
    std::string bytes = good;
    switch (rnd(0, 5))
    {
    case 0:
        rpszKind = "flips";
        // Each pass flips one bit: with 1 << 3, a byte 0x41 becomes 0x49. The same bit drawn twice
        // is restored.
        for (size_t n = rnd(1, 40); n > 0; n--)
            bytes[rnd(0, bytes.size() - 1)] ^= (char)(1 << rnd(0, 7));
        break;
    case 1:
        rpszKind = "header";
        for (size_t n = rnd(1, 4); n > 0; n--)
            bytes[rnd(0, 99)] = (char)rnd(0, 255);
        break;
    case 2:
        rpszKind = "cut";
        // The new length is at least one byte short of the old one and need not fall on a page
        // boundary.
        bytes.resize(rnd(0, bytes.size() - 1));
        break;
    case 3:
        rpszKind = "zero page";
        memset(&bytes[rnd(0, nPages - 1) * nPage], 0, nPage);
        break;
    case 4:
    {
        rpszKind = "swap pages";
        size_t a = rnd(0, nPages - 1) * nPage, b = rnd(0, nPages - 1) * nPage;
        // The first page is kept aside because the next line overwrites it. Drawing the same page
        // twice leaves the file unchanged.
        std::string tmp = bytes.substr(a, nPage);
        bytes.replace(a, nPage, bytes, b, nPage);
        bytes.replace(b, nPage, tmp);
        break;
    }
    default:
    {
        rpszKind = "page noise";
        // Starts at page 1, so the first page is spared: page 2 with offset 10 gives byte 8202.
        size_t nStart = rnd(1, nPages - 1) * nPage + rnd(0, nPage - 1);
        // The limit is drawn afresh on each pass, so a run is 1 to 64 bytes long and tends to stop
        // early.
        for (size_t i = nStart; i < bytes.size() && i < nStart + rnd(1, 64); i++)
            bytes[i] = (char)rnd(0, 255);
        break;
    }
    }
    return bytes;
}

// Uses an opened file as the program would; the provider must not crash whatever it finds.
void UseCalendar(CQKVCalendarDatabaseDataProvider* pProvider)
{
    CQKVCalendarEventsPtr ptrAll = pProvider->GetAllEvents();
    // Twenty days, three apart, from 1 January to 27 February 2025.
    for (int d = 0; d < 60; d += 3)
        pProvider->RetrieveDayEvents(COleDateTime(2025, 1, 1, 0, 0, 0) + COleDateTimeSpan((double)d));
    pProvider->GetUpcomingEvents(COleDateTime(2025, 3, 1, 0, 0, 0), COleDateTimeSpan(7, 0, 0, 0));
    CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
    ptrEvent->SetStartTime(COleDateTime(2025, 2, 3, 9, 0, 0));
    ptrEvent->SetEndTime(COleDateTime(2025, 2, 3, 10, 0, 0));
    pProvider->AddEvent(ptrEvent);
    pProvider->Save();
}
} // namespace

int main(int argc, char* argv[])
{
    int nCases = 500;
    unsigned nSeed = 20251214u;
    for (int i = 1; i < argc; i++)
    {
        // A "--seed" with no value after it falls through to atoi, which gives 0, and is ignored.
        if (!strcmp(argv[i], "--seed") && i + 1 < argc)
            nSeed = (unsigned)strtoul(argv[++i], NULL, 10);
        else if (atoi(argv[i]) > 0)
            nCases = atoi(argv[i]);
    }
    if (FAILED(CoInitialize(NULL)))
        return 1;
    WCHAR szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    CString strGood, strCase;
    // The process id keeps runs going on at the same time out of each other's files.
    strGood.Format(L"%sdb_fuzz_%lu.mdb", szTemp, GetCurrentProcessId());
    strCase.Format(L"%sdb_fuzz_%lu_case.mdb", szTemp, GetCurrentProcessId());
    DeleteFileW(strGood);

    {
        CProviderPtr ptr(new CQKVCalendarDatabaseDataProvider());
        ptr->SetConnectionString(Connection(strGood));
        if (!ptr->Create())
        {
            printf("could not make the starting calendar\n");
            return 1;
        }
        Populate(ptr, 400, nSeed);
        ptr->GetSchedules()->AddNewSchedule(L"Anna");
        ptr->Save();
        // The calendar is saved and closed before its bytes are read as the pattern for every
        // case.
        ptr->Close();
    }
    std::string good = ReadBytes(strGood);
    printf("database fuzz: %d damaged copies of a %.0f KB calendar (seed %u)\n", nCases, good.size() / 1024.0, nSeed);

    // One generator serves all cases, so a single case is repeated by running from the start with
    // the same seed and the same starting bytes.
    std::mt19937 rng(nSeed);
    int nOpened = 0, nRefused = 0, nTouched = 0;
    double dSlowest = 0, dTotal = 0;
    for (int c = 0; c < nCases; c++)
    {
        const char* pszKind = "";
        std::string bytes = Damage(good, rng, pszKind);
        WriteBytes(strCase, bytes);
        double t0 = Now();
        {
            CProviderPtr ptr(new CQKVCalendarDatabaseDataProvider());
            ptr->SetConnectionString(Connection(strCase));
            if (ptr->Open())
            {
                nOpened++;
                UseCalendar(ptr);
                ptr->Close();
            }
            else
            {
                nRefused++;
                // The provider object still exists here. If it kept the file open for writing,
                // ReadBytes would return nothing and the case would normally count as changed.
                if (ReadBytes(strCase) != bytes)
                {
                    nTouched++;
                    printf("case %d (%s): the refused file was changed\n", c, pszKind);
                }
            }
        }
        // Covers opening, use, closing and release of the provider, and for a refused file the
        // comparison too, but not making and writing the damaged copy.
        double dSec = Now() - t0;
        dTotal += dSec;
        if (dSec > dSlowest)
            dSlowest = dSec;
        // Each case uses the same path, so a journal left by one must not lie beside the next
        // one's file.
        DeleteFileW(strCase + L"-journal");
    }
    printf("opened and used %d, refused %d, refused files changed %d; %.1f ms per case on average, slowest %.0f ms\n",
           nOpened, nRefused, nTouched, dTotal * 1e3 / nCases, dSlowest * 1e3);
    DeleteFileW(strGood);
    DeleteFileW(strCase);
    CoUninitialize();
    // Only a changed refused file makes a finished run fail; the times are just printed.
    return nTouched ? 1 : 0;
}
