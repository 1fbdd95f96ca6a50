// The fuzzing loop: seeds, mutations, the watchdog, the memory checks and the report.
#include "FuzzHarness.h"
#include "FuzzAlloc.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>

namespace
{
// An input running longer than this is named and saved; one running longer than the hang limit ends
// the run.
const DWORD kSlowMilliseconds = 1000;
const DWORD kHangMilliseconds = 60000;
// An input whose runs all take longer than a second is slow when the reader's own thread spent that
// second working, or when it took this long even so (a reader that waits instead of working).
const DWORD kSlowWaitMilliseconds = 10000;
// Private bytes may grow this far above what the process used before the first input.
const ULONGLONG kPrivateBytesAllowance = 512ull << 20;

// ------------------------------------------------------------------------------------------------
// Random numbers: each input comes from its seed number and index alone, so any input of a run can be
// made again.

class CRandom
{
public:
    explicit CRandom(ULONGLONG nSeed) : m_n(nSeed) {}
    ULONGLONG Next()
    {
        // splitmix64
        ULONGLONG z = (m_n += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n ? (size_t)(Next() % n) : 0; }

private:
    ULONGLONG m_n;
};

// One mutation of the bytes at a random place.
void MutateOnce(CFuzzBytes& data, CRandom& rnd)
{
    static const BYTE s_abBytes[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
    static const WORD s_awWords[] = {0x0000, 0xFFFF, 0x7FFF, 0x8000, 0xFFFE};
    static const DWORD s_adwWords[] = {0x00000000, 0xFFFFFFFF, 0x0000007F, 0x80000000, 0x7FFFFFFF};

    const size_t nSize = data.size();
    switch (rnd.Below(nSize ? 10 : 1) + (nSize ? 0 : 8))
    {
    case 0: // flip a bit
        data[rnd.Below(nSize)] ^= (BYTE)(1u << rnd.Below(8));
        break;
    case 1: // a byte set to a boundary value
        data[rnd.Below(nSize)] = s_abBytes[rnd.Below(_countof(s_abBytes))];
        break;
    case 2: // a 16-bit word set to a boundary value
        if (nSize >= 2)
        {
            WORD w = s_awWords[rnd.Below(_countof(s_awWords))];
            memcpy(&data[rnd.Below(nSize - 1)], &w, 2);
        }
        break;
    case 3: // a 32-bit word set to a boundary value
        if (nSize >= 4)
        {
            DWORD dw = s_adwWords[rnd.Below(_countof(s_adwWords))];
            memcpy(&data[rnd.Below(nSize - 3)], &dw, 4);
        }
        break;
    case 4: // a byte made a little larger or smaller (counts, lengths, digits)
        data[rnd.Below(nSize)] += (BYTE)(rnd.Below(2) ? 1 + rnd.Below(4) : 256 - 1 - rnd.Below(4));
        break;
    case 5: // a byte set to anything
        data[rnd.Below(nSize)] = (BYTE)rnd.Next();
        break;
    case 6: // cut off
        data.resize(rnd.Below(nSize));
        break;
    case 7: // a range duplicated somewhere else
    {
        size_t nFrom = rnd.Below(nSize);
        size_t nLength = 1 + rnd.Below(std::min<size_t>(nSize - nFrom, 64));
        CFuzzBytes range(data.begin() + nFrom, data.begin() + nFrom + nLength);
        data.insert(data.begin() + rnd.Below(nSize + 1), range.begin(), range.end());
        break;
    }
    default: // random bytes inserted
    {
        size_t nLength = 1 + rnd.Below(16);
        CFuzzBytes range(nLength);
        for (BYTE& b : range)
            b = (BYTE)rnd.Next();
        data.insert(data.begin() + rnd.Below(nSize + 1), range.begin(), range.end());
        break;
    }
    }
}

// With --structure every input of a target with a structure editor is a structure edit.
bool g_bStructureOnly = false;

// Input nIndex of seed nSeed, made from seeds[rnSeed]; rbCountOnly is set when a structure edit only
// added a count to it, so that it must read as that seed. rbStructure tells a structure edit. A sweep's
// input past its last one is empty, and rbPastTheEnd set.
CFuzzBytes MakeInput(const CFuzzTarget& target, const std::vector<CFuzzBytes>& seeds, ULONGLONG nSeed,
                     ULONGLONG nIndex, size_t& rnSeed, bool& rbStructure, bool& rbCountOnly, bool& rbPastTheEnd)
{
    rbStructure = rbCountOnly = rbPastTheEnd = false;
    if (target.pfnSweep)
    {
        // The seed number plays no part: a sweep is one fixed list of inputs.
        rnSeed = 0;
        CFuzzBytes data;
        rbPastTheEnd = !target.pfnSweep(seeds, nIndex, data);
        return data;
    }
    CRandom rnd(nSeed * 0x100000001B3ull ^ (nIndex + 1) * 0xD6E8FEB86659FD93ull);
    rnSeed = rnd.Below(seeds.size());
    CFuzzBytes data = seeds[rnSeed];
    if (target.pfnEditStructure && (g_bStructureOnly || rnd.Below(4) == 0))
    {
        rbStructure = true;
        CFuzzByteRandom edits(data.data(), data.size(), rnd.Next());
        rbCountOnly = target.pfnEditStructure(data, edits);
        // Now and then a byte mutation on top.
        if (rnd.Below(4) == 0)
        {
            rbCountOnly = false;
            MutateOnce(data, rnd);
            if (target.pfnFixup && rnd.Below(4) != 0)
                target.pfnFixup(data);
        }
        return data;
    }
    // Mostly a few changes; now and then many.
    size_t nChanges = 1 + rnd.Below(4);
    if (rnd.Below(8) == 0)
        nChanges += rnd.Below(16);
    for (size_t i = 0; i < nChanges; i++)
        MutateOnce(data, rnd);
    if (target.pfnFixup && rnd.Below(4) != 0)
        target.pfnFixup(data);
    return data;
}

// ------------------------------------------------------------------------------------------------
// The input being run, for the watchdog and the crash handler.

struct CRunState
{
    std::string strTarget;
    std::wstring strOutDir;
    ULONGLONG nSeed = 0;
    std::atomic<ULONGLONG> nIndex{0};
    std::atomic<const CFuzzBytes*> pInput{NULL};
    std::atomic<DWORD> dwStart{0};
    std::atomic<bool> bRunning{false};
    std::atomic<bool> bSlowSaved{false};
    std::atomic<bool> bStop{false};
};
CRunState g_run;

std::wstring Widen(const std::string& str)
{
    return std::wstring(str.begin(), str.end());
}

// Saves the input being run as <target>-<kind>-<seed>-<index>.bin in the output folder.
std::wstring SaveInput(const char* pszKind)
{
    const CFuzzBytes* pInput = g_run.pInput.load();
    if (!pInput)
        return std::wstring();
    wchar_t szName[512];
    _snwprintf(szName, _countof(szName), L"%ls\\%ls-%hs-%llu-%llu.bin", g_run.strOutDir.c_str(),
               Widen(g_run.strTarget).c_str(), pszKind, g_run.nSeed, g_run.nIndex.load());
    szName[_countof(szName) - 1] = 0;
    FuzzWriteFile(szName, *pInput);
    return szName;
}

void ReportAndSave(const char* pszKind, const char* pszWhat)
{
    std::wstring strFile = SaveInput(pszKind);
    fprintf(stderr, "%s: %s at input %llu (seed %llu), saved as %ls\n", pszKind, pszWhat, g_run.nIndex.load(),
            g_run.nSeed, strFile.c_str());
    fflush(stderr);
}

void RemoveTempFiles();

// Ends the process at once, on a finding or when the harness cannot go on: no exit handler runs then,
// so the temporary files are removed here, as far as they can be (a reader still holding one open
// keeps it).
void EndProcess(UINT nExitCode)
{
    RemoveTempFiles();
    TerminateProcess(GetCurrentProcess(), nExitCode);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* pInfo)
{
    char szWhat[64];
    snprintf(szWhat, sizeof(szWhat), "exception 0x%08lX", pInfo->ExceptionRecord->ExceptionCode);
    ReportAndSave("crash", szWhat);
    EndProcess(2);
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnAbort(int)
{
    ReportAndSave("crash", "abort");
    EndProcess(2);
}

void OnTerminate()
{
    ReportAndSave("crash", "uncaught exception");
    EndProcess(2);
}

// A reader that ends the process (exit, abort through exit) in the middle of an input is a crash too:
// without this the run would end quietly, with exit code 0 and no summary.
void OnExitDuringInput()
{
    if (!g_run.bRunning.load())
        return;
    ReportAndSave("crash", "the process exited");
    EndProcess(2);
}

// The time the calling thread has spent running, in its own code and in the system's, in milliseconds.
// A machine loaded past its cores stretches the clock on the wall, not this.
ULONGLONG ThreadCpuMilliseconds()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    if (!GetThreadTimes(GetCurrentThread(), &ftCreation, &ftExit, &ftKernel, &ftUser))
        return ~0ull;   // unknown: the clock on the wall alone decides
    const ULONGLONG nKernel = ((ULONGLONG)ftKernel.dwHighDateTime << 32) | ftKernel.dwLowDateTime;
    const ULONGLONG nUser = ((ULONGLONG)ftUser.dwHighDateTime << 32) | ftUser.dwLowDateTime;
    return (nKernel + nUser) / 10000;
}

ULONGLONG PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX pmc;
    memset(&pmc, 0, sizeof(pmc));
    pmc.cb = sizeof(pmc);
    K32GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS*)&pmc, sizeof(pmc));
    return pmc.PrivateUsage;
}

DWORD WINAPI Watchdog(LPVOID)
{
    while (!g_run.bStop.load())
    {
        Sleep(50);
        if (!g_run.bRunning.load())
            continue;
        // The start is read before the clock: read after, it may belong to an input begun since,
        // and the difference would wrap round to some 49 days.
        const DWORD dwStart = g_run.dwStart.load();
        const DWORD dwNow = GetTickCount();
        const DWORD dwElapsed = (LONG)(dwNow - dwStart) > 0 ? dwNow - dwStart : 0;
        if (dwElapsed > kSlowMilliseconds && !g_run.bSlowSaved.exchange(true))
            ReportAndSave("slow", "an input ran over a second");
        if (dwElapsed > kHangMilliseconds)
        {
            ReportAndSave("hang", "an input ran over a minute");
            EndProcess(3);
        }
    }
    return 0;
}

// ------------------------------------------------------------------------------------------------
// One input

struct CCounts
{
    ULONGLONG nInputs = 0, nOpened = 0, nRefused = 0;
    ULONGLONG nSlow = 0, nCapHits = 0, nLeftBehind = 0, nRoundTrip = 0, nExceptions = 0, nWrong = 0;
    ULONGLONG nEmptied = 0;   // only a count added, and read otherwise than the seed
    ULONGLONG nStalls = 0;   // slow once, fast when run again: the machine paused, not the reader
    ULONGLONG nStructure = 0, nCountOnly = 0;   // structure edits, and those that only added a count
    DWORD dwMaxMilliseconds = 0;

    ULONGLONG Failures() const
    {
        return nSlow + nCapHits + nLeftBehind + nRoundTrip + nExceptions + nWrong + nEmptied;
    }
};

// The loader, with whatever escapes it caught and counted as an exception.
bool CallLoad(const CFuzzTarget& target, const CFuzzBytes& input, CFuzzBytes& saved, FuzzLoad& rResult)
{
    try
    {
        rResult = target.pfnLoad(input, saved);
        return true;
    }
    catch (CException* e)
    {
        TCHAR szText[256] = {0};
        e->GetErrorMessage(szText, _countof(szText));
        e->Delete();
        fprintf(stderr, "escaped framework exception: %ls\n", szText);
    }
    catch (std::exception& e)
    {
        fprintf(stderr, "escaped exception: %s\n", e.what());
    }
    catch (...)
    {
        fprintf(stderr, "escaped exception\n");
    }
    return false;
}

enum RunResult
{
    runOpened,
    runRefused,
    runFailed,
};

// Runs one input. With pSeedSaved (an input that only gained a count) an input that opens must save
// as that; pSavedOut takes the saved form of an input that opened.
RunResult RunInput(const CFuzzTarget& target, const CFuzzBytes& input, CCounts& counts, bool bVerbose,
                   const CFuzzBytes* pSeedSaved = NULL, CFuzzBytes* pSavedOut = NULL)
{
    g_run.pInput = &input;
    g_run.bSlowSaved = false;
    g_run.dwStart = GetTickCount();
    g_run.bRunning = true;
    FuzzResetOversize();
    const DWORD dwStart = GetTickCount();

    RunResult result = runRefused;
    CFuzzBytes saved;
    FuzzLoad load = fuzzRefused;
    if (!CallLoad(target, input, saved, load))
    {
        counts.nExceptions++;
        ReportAndSave("exception", "an exception escaped the loader");
        result = runFailed;
    }
    else if (load == fuzzLeftBehind)
    {
        counts.nLeftBehind++;
        ReportAndSave("leftbehind", "a refused input left something behind");
        result = runFailed;
    }
    else if (load == fuzzWrong)
    {
        counts.nWrong++;
        ReportAndSave("wrong", "the reader answered something that cannot be right");
        result = runFailed;
    }
    else if (load == fuzzNotSaved)
    {
        counts.nRoundTrip++;
        ReportAndSave("notsaved", "an input that opened could not be saved");
        result = runFailed;
    }
    else if (load == fuzzOpened)
    {
        // What was opened saves, and the saved form opens and saves to the same bytes. The program's
        // hash maps list the items of one bucket in the reverse of the order they were read, so two
        // consecutive saves may swap such items; the save after next must then give the first again.
        CFuzzBytes again, third;
        FuzzLoad reload = fuzzRefused;
        bool bSame = CallLoad(target, saved, again, reload) && reload == fuzzOpened;
        if (bSame && again != saved)
            bSame = CallLoad(target, again, third, reload) && reload == fuzzOpened && third == saved;
        if (!bSame)
        {
            counts.nRoundTrip++;
            ReportAndSave("roundtrip", reload == fuzzOpened ? "the saved form saved differently"
                                                            : "the saved form did not open");
            if (bVerbose)
            {
                std::wstring strBase = g_run.strOutDir + L"\\" + Widen(target.pszName);
                FuzzWriteFile(strBase + L"-saved1.bin", saved);
                FuzzWriteFile(strBase + L"-saved2.bin", again);
                FuzzWriteFile(strBase + L"-saved3.bin", third);
                fprintf(stderr, "saved forms: %ls-saved1.bin, -saved2.bin and -saved3.bin\n", strBase.c_str());
            }
            result = runFailed;
        }
        else if (pSeedSaved && saved != *pSeedSaved)
        {
            counts.nEmptied++;
            ReportAndSave("emptied", "an input that only gained a count read otherwise than its seed");
            result = runFailed;
        }
        else
        {
            result = runOpened;
            if (pSavedOut)
                *pSavedOut = saved;
        }
    }

    const size_t nOversize = FuzzOversizeRequests();
    if (nOversize > 0)
    {
        counts.nCapHits++;
        char szWhat[96];
        snprintf(szWhat, sizeof(szWhat), "a single request for %zu bytes", FuzzLargestOversizeRequest());
        ReportAndSave("cap", szWhat);
        result = runFailed;
    }

    g_run.bRunning = false;
    DWORD dwElapsed = GetTickCount() - dwStart;
    if (dwElapsed > kSlowMilliseconds)
    {
        // Saved here even when the watchdog saved it: on a paused machine the watchdog may look only
        // after the next input has begun, and save that one.
        g_run.bSlowSaved = true;
        SaveInput("slow");
        // The machine is shared, and a busy or paused machine makes any input slow now and then; a
        // slow reader is slow every time. The input runs up to three times more; it counts as slow only
        // when every run is, and when even its fastest run kept this thread working past the limit (or
        // took ten times the limit): a machine loaded far past its cores stretches every run, but not
        // the work the reader does. Otherwise its fastest run is its time.
        const DWORD dwFirst = dwElapsed;
        ULONGLONG nBestCpu = ~0ull;
        for (int nAgain = 0; nAgain < 3 && dwElapsed > kSlowMilliseconds; nAgain++)
        {
            g_run.dwStart = GetTickCount();
            g_run.bRunning = true;
            const DWORD dwAgainStart = GetTickCount();
            const ULONGLONG nCpuStart = ThreadCpuMilliseconds();
            CFuzzBytes savedAgain;
            FuzzLoad loadAgain = fuzzRefused;
            CallLoad(target, input, savedAgain, loadAgain);
            const ULONGLONG nCpuEnd = ThreadCpuMilliseconds();
            g_run.bRunning = false;
            dwElapsed = std::min(dwElapsed, GetTickCount() - dwAgainStart);
            if (nCpuStart != ~0ull && nCpuEnd != ~0ull)
                nBestCpu = std::min(nBestCpu, nCpuEnd - nCpuStart);
        }
        if (dwElapsed > kSlowMilliseconds && (nBestCpu > kSlowMilliseconds || dwElapsed > kSlowWaitMilliseconds))
        {
            counts.nSlow++;
            result = runFailed;
            fprintf(stderr, "slow: input %llu (seed %llu) took %lu ms, and at best %lu ms in three runs more\n",
                    g_run.nIndex.load(), g_run.nSeed, dwFirst, dwElapsed);
        }
        else
        {
            counts.nStalls++;
            if (dwElapsed > kSlowMilliseconds)
                fprintf(stderr, "stall: input %llu (seed %llu) took %lu ms, and at best %lu ms in three runs more, "
                                "of which its thread ran %llu ms\n",
                        g_run.nIndex.load(), g_run.nSeed, dwFirst, dwElapsed, nBestCpu);
            else
                fprintf(stderr, "stall: input %llu (seed %llu) took %lu ms, then %lu ms when run again\n",
                        g_run.nIndex.load(), g_run.nSeed, dwFirst, dwElapsed);
        }
    }
    if (dwElapsed > counts.dwMaxMilliseconds)
        counts.dwMaxMilliseconds = dwElapsed;
    counts.nInputs++;
    if (result == runOpened)
        counts.nOpened++;
    else if (result == runRefused)
        counts.nRefused++;
    g_run.pInput = NULL;
    return result;
}

const CFuzzTarget* FindTarget(const char* pszName, const CFuzzTarget* pTargets, size_t nTargets)
{
    for (size_t i = 0; i < nTargets; i++)
    {
        if (strcmp(pTargets[i].pszName, pszName) == 0)
            return &pTargets[i];
    }
    return NULL;
}

int Usage(const CFuzzTarget* pTargets, size_t nTargets)
{
    fprintf(stderr, "usage: PROGRAM list\n"
                    "       PROGRAM TARGET SEED COUNT [--out FOLDER] [--temp FOLDER] [--structure]\n"
                    "                                                  run COUNT inputs made from SEED\n"
                    "                                                  (--structure: structure edits only)\n"
                    "       PROGRAM TARGET --replay FILE               run one saved input\n"
                    "       PROGRAM TARGET --seeds FOLDER              write the seeds\n"
                    "       PROGRAM TARGET SEED --input INDEX          write input INDEX of SEED, to replay it\n"
                    "targets:");
    for (size_t i = 0; i < nTargets; i++)
        fprintf(stderr, " %s", pTargets[i].pszName);
    fprintf(stderr, "\n");
    return 64;
}

std::string Narrow(const wchar_t* psz)
{
    std::string str;
    for (; *psz; psz++)
        str += (char)*psz;
    return str;
}

std::vector<std::wstring>& TempFiles()
{
    static std::vector<std::wstring> s_files;
    return s_files;
}

// The folder of the temporary files: the system's, or the one --temp names (a folder in memory
// makes file-based targets several times faster).
std::wstring& TempFolder()
{
    static std::wstring s_strFolder;
    if (s_strFolder.empty())
    {
        wchar_t szDir[MAX_PATH];
        DWORD n = GetTempPathW(MAX_PATH, szDir);
        s_strFolder.assign(szDir, n && szDir[n - 1] == L'\\' ? n - 1 : n);
    }
    return s_strFolder;
}

// A folder of this process's own below the temporary folder. Process ids do not name it: programs in
// other Wine prefixes (each with its own server and ids) share the host's folders, and two of them
// with the same id would write over each other's files.
const std::wstring& OwnTempFolder()
{
    static std::wstring s_strFolder;
    if (s_strFolder.empty())
    {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        for (ULONGLONG nToken = (ULONGLONG)counter.QuadPart ^ ((ULONGLONG)GetCurrentProcessId() << 48);; nToken++)
        {
            wchar_t szPath[MAX_PATH];
            _snwprintf(szPath, MAX_PATH, L"%ls\\dmfuzz-%llx", TempFolder().c_str(), nToken);
            szPath[MAX_PATH - 1] = 0;
            if (CreateDirectoryW(szPath, NULL))
            {
                s_strFolder = szPath;
                break;
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS)
            {
                s_strFolder = TempFolder();   // no folder can be made: the files go beside it
                break;
            }
        }
    }
    return s_strFolder;
}

// The folder with everything in it, read-only or not.
void RemoveFolderTree(const std::wstring& strDir)
{
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*").c_str(), &fd);
    for (BOOL bMore = hFind != INVALID_HANDLE_VALUE; bMore; bMore = FindNextFileW(hFind, &fd))
    {
        const std::wstring strName = fd.cFileName;
        if (strName == L"." || strName == L"..")
            continue;
        const std::wstring strPath = strDir + L"\\" + strName;
        SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveFolderTree(strPath);
        else
            DeleteFileW(strPath.c_str());
    }
    if (hFind != INVALID_HANDLE_VALUE)
        FindClose(hFind);
    RemoveDirectoryW(strDir.c_str());
}

// The process's folder goes whole: the targets' readers and writers make files beside the ones asked
// for (backups, journals, a message store's folder). Without a folder of its own only the files asked for
// go.
void RemoveTempFiles()
{
    if (OwnTempFolder() != TempFolder())
    {
        RemoveFolderTree(OwnTempFolder());
        return;
    }
    for (const std::wstring& strPath : TempFiles())
        DeleteFileW(strPath.c_str());
}
} // namespace

// ------------------------------------------------------------------------------------------------

namespace
{
bool g_bVerbose = false;
}

bool FuzzVerbose()
{
    return g_bVerbose;
}

const std::wstring& FuzzTempPath(int nSlot, const wchar_t* pszExtension)
{
    static std::map<std::pair<int, std::wstring>, std::wstring> s_paths;
    auto key = std::make_pair(nSlot, std::wstring(pszExtension));
    auto it = s_paths.find(key);
    if (it != s_paths.end())
        return it->second;
    wchar_t szPath[MAX_PATH];
    _snwprintf(szPath, MAX_PATH, L"%ls\\%d%ls", OwnTempFolder().c_str(), nSlot, pszExtension);
    szPath[MAX_PATH - 1] = 0;
    TempFiles().push_back(szPath);
    return s_paths[key] = szPath;
}

bool FuzzWriteFile(const std::wstring& strPath, const CFuzzBytes& bytes)
{
    HANDLE h = CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    bool bOk = bytes.empty() || (WriteFile(h, bytes.data(), (DWORD)bytes.size(), &dwWritten, NULL) &&
                                 dwWritten == bytes.size());
    CloseHandle(h);
    return bOk;
}

bool FuzzReadFile(const std::wstring& strPath, CFuzzBytes& rBytes)
{
    rBytes.clear();
    HANDLE h = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool bOk = GetFileSizeEx(h, &size) && size.QuadPart < (1ll << 30);
    if (bOk)
    {
        rBytes.resize((size_t)size.QuadPart);
        DWORD dwRead = 0;
        bOk = rBytes.empty() || (ReadFile(h, rBytes.data(), (DWORD)rBytes.size(), &dwRead, NULL) &&
                                 dwRead == rBytes.size());
    }
    CloseHandle(h);
    return bOk;
}

const BYTE* FuzzGuarded(const CFuzzBytes& input)
{
    // One area, grown when an input does not fit: its pages, then the page no one may touch.
    static BYTE* s_pArea = NULL;
    static size_t s_nArea = 0;
    static size_t s_nPage = 0;
    if (!s_nPage)
    {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        s_nPage = si.dwPageSize;
    }
    if (input.size() > s_nArea || !s_pArea)
    {
        if (s_pArea)
            VirtualFree(s_pArea, 0, MEM_RELEASE);
        s_nArea = std::max<size_t>(64 * 1024, (input.size() + s_nPage - 1) / s_nPage * s_nPage);
        s_pArea = (BYTE*)VirtualAlloc(NULL, s_nArea + s_nPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD dwOld = 0;
        if (!s_pArea || !VirtualProtect(s_pArea + s_nArea, s_nPage, PAGE_NOACCESS, &dwOld))
        {
            fprintf(stderr, "cannot set up the guarded input area\n");
            EndProcess(1);
        }
    }
    BYTE* pCopy = s_pArea + s_nArea - input.size();
    if (!input.empty())
        memcpy(pCopy, input.data(), input.size());
    return pCopy;
}

CFuzzBytes FuzzMemFileBytes(CMemFile& file)
{
    CFuzzBytes bytes((size_t)file.GetLength());
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

CFuzzBytes FuzzStored(const std::function<void(CArchive&)>& fnWrite)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fnWrite(ar);
        ar.Close();
    }
    return FuzzMemFileBytes(file);
}

int FuzzMain(int argc, wchar_t** argv, const CFuzzTarget* pTargets, size_t nTargets)
{
    if (argc >= 2 && wcscmp(argv[1], L"list") == 0)
    {
        for (size_t i = 0; i < nTargets; i++)
            printf("%s\n", pTargets[i].pszName);
        return 0;
    }
    if (argc < 4)
        return Usage(pTargets, nTargets);
    const CFuzzTarget* pTarget = FindTarget(Narrow(argv[1]).c_str(), pTargets, nTargets);
    if (!pTarget)
        return Usage(pTargets, nTargets);

    g_run.strTarget = pTarget->pszName;
    wchar_t szCurrent[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, szCurrent);
    g_run.strOutDir = szCurrent;
    for (int i = 4; i < argc; i++)
    {
        if (wcscmp(argv[i], L"--structure") == 0)
            g_bStructureOnly = true;
        else if (i + 1 >= argc)
            break;
        else if (wcscmp(argv[i], L"--out") == 0)
            g_run.strOutDir = argv[++i];
        else if (wcscmp(argv[i], L"--temp") == 0)
            TempFolder() = argv[++i];
    }
    if (g_bStructureOnly && !pTarget->pfnEditStructure)
    {
        fprintf(stderr, "%s: no structure edits\n", pTarget->pszName);
        return 64;
    }
    CreateDirectoryW(g_run.strOutDir.c_str(), NULL);

    SetUnhandledExceptionFilter(OnCrash);
    signal(SIGABRT, OnAbort);
    std::set_terminate(OnTerminate);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // Made before the removal is registered: objects made after it are destroyed before it runs.
    TempFiles();
    OwnTempFolder();
    atexit(RemoveTempFiles);
    atexit(OnExitDuringInput);

    std::vector<CFuzzBytes> seeds;
    pTarget->pfnSeeds(seeds);
    if (seeds.empty())
    {
        fprintf(stderr, "%s: no seeds\n", pTarget->pszName);
        return 1;
    }

    if (argc >= 5 && wcscmp(argv[3], L"--input") == 0)
    {
        // An input that ended the process without a word can be found by halving the count, then
        // written and replayed.
        g_run.nSeed = _wcstoui64(argv[2], NULL, 10);
        g_run.nIndex = _wcstoui64(argv[4], NULL, 10);
        size_t nFromSeed = 0;
        bool bStructure = false, bCountOnly = false, bPastTheEnd = false;
        const CFuzzBytes input =
            MakeInput(*pTarget, seeds, g_run.nSeed, g_run.nIndex, nFromSeed, bStructure, bCountOnly, bPastTheEnd);
        if (bPastTheEnd)
        {
            fprintf(stderr, "%s: the sweep has no input %llu\n", pTarget->pszName, g_run.nIndex.load());
            return 1;
        }
        g_run.pInput = &input;
        printf("written as %ls\n", SaveInput("input").c_str());
        g_run.pInput = NULL;
        return 0;
    }
    if (wcscmp(argv[2], L"--seeds") == 0)
    {
        CreateDirectoryW(argv[3], NULL);
        for (size_t i = 0; i < seeds.size(); i++)
        {
            wchar_t szName[MAX_PATH];
            _snwprintf(szName, MAX_PATH, L"%ls\\%hs-seed-%zu.bin", argv[3], pTarget->pszName, i);
            szName[MAX_PATH - 1] = 0;
            FuzzWriteFile(szName, seeds[i]);
        }
        printf("%zu seeds written\n", seeds.size());
        return 0;
    }

    HANDLE hWatchdog = CreateThread(NULL, 0, Watchdog, NULL, 0, NULL);
    CCounts counts;
    int nExit = 0;

    if (wcscmp(argv[2], L"--replay") == 0)
    {
        g_bVerbose = true;
        CFuzzBytes input;
        if (!FuzzReadFile(argv[3], input))
        {
            fprintf(stderr, "cannot read %ls\n", argv[3]);
            return 1;
        }
        RunResult result = RunInput(*pTarget, input, counts, true);
        printf("%s: %s in %lu ms\n", pTarget->pszName,
               result == runOpened ? "opened and saved the same" : result == runRefused ? "refused" : "FAILED",
               counts.dwMaxMilliseconds);
        nExit = result == runFailed ? 1 : 0;
    }
    else
    {
        g_run.nSeed = _wcstoui64(argv[2], NULL, 10);
        const ULONGLONG nCount = _wcstoui64(argv[3], NULL, 10);

        // Each seed must open and round-trip, or the target is broken before any mutation.
        std::vector<CFuzzBytes> seedsSaved(seeds.size());
        for (size_t i = 0; i < seeds.size(); i++)
        {
            CCounts seedCounts;
            if (RunInput(*pTarget, seeds[i], seedCounts, true, NULL, &seedsSaved[i]) != runOpened)
            {
                fprintf(stderr, "%s: seed %zu does not open and round-trip\n", pTarget->pszName, i);
                return 1;
            }
        }

        const ULONGLONG nPrivateLimit = PrivateBytes() + kPrivateBytesAllowance;
        const DWORD dwStart = GetTickCount();
        DWORD dwLastReport = dwStart;
        for (ULONGLONG i = 0; i < nCount; i++)
        {
            g_run.nIndex = i;
            size_t nFromSeed = 0;
            bool bStructure = false, bCountOnly = false, bPastTheEnd = false;
            CFuzzBytes input =
                MakeInput(*pTarget, seeds, g_run.nSeed, i, nFromSeed, bStructure, bCountOnly, bPastTheEnd);
            if (bPastTheEnd)
                break;
            counts.nStructure += bStructure ? 1 : 0;
            counts.nCountOnly += bCountOnly ? 1 : 0;
            RunInput(*pTarget, input, counts, false, bCountOnly ? &seedsSaved[nFromSeed] : NULL);
            if ((i & 63) == 0 && PrivateBytes() > nPrivateLimit)
            {
                g_run.pInput = &input;
                ReportAndSave("memory", "private bytes past the limit");
                g_run.pInput = NULL;
                counts.nCapHits++;
                break;
            }
            const DWORD dwNow = GetTickCount();
            if (dwNow - dwLastReport > 60000)
            {
                dwLastReport = dwNow;
                fprintf(stderr, "%s: %llu inputs, %llu opened, %lu s\n", pTarget->pszName, counts.nInputs,
                        counts.nOpened, (dwNow - dwStart) / 1000);
            }
        }
        const double dSeconds = (GetTickCount() - dwStart) / 1000.0;
        printf("target=%s seed=%llu inputs=%llu opened=%llu refused=%llu seconds=%.1f max_ms=%lu crashes=0 "
               "slow=%llu cap_hits=%llu left_behind=%llu round_trip=%llu exceptions=%llu stalls=%llu wrong=%llu "
               "emptied=%llu structure=%llu count_only=%llu\n",
               pTarget->pszName, g_run.nSeed, counts.nInputs, counts.nOpened, counts.nRefused, dSeconds,
               counts.dwMaxMilliseconds, counts.nSlow, counts.nCapHits, counts.nLeftBehind, counts.nRoundTrip,
               counts.nExceptions, counts.nStalls, counts.nWrong, counts.nEmptied, counts.nStructure,
               counts.nCountOnly);
        nExit = counts.Failures() ? 1 : 0;
    }

    g_run.bStop = true;
    WaitForSingleObject(hWatchdog, 1000);
    CloseHandle(hWatchdog);
    fflush(stdout);
    return nExit;
}
