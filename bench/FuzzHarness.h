// What every fuzz program (of any subsystem) needs around its reader: inputs that end right before a
// page the process may not touch (a read past the end is a crash), a crash filter and a one-second
// watchdog that write the input at fault to the failure file and stop the program.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>

class CFuzzHarness
{
public:
    // Sets up the guarded area for inputs of up to nMaxInput bytes, the crash filter and the watchdog;
    // false when the area cannot be had.
    static bool Start(size_t nMaxInput, const char* pszFailureFile)
    {
        State().pszFailureFile = pszFailureFile;
        SYSTEM_INFO si;
        ::GetSystemInfo(&si);
        size_t nArea = (nMaxInput + si.dwPageSize - 1) / si.dwPageSize * si.dwPageSize;
        BYTE* pArea = (BYTE*)::VirtualAlloc(NULL, nArea + si.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD dwOld = 0;
        if (!pArea || !::VirtualProtect(pArea + nArea, si.dwPageSize, PAGE_NOACCESS, &dwOld))
            return false;
        State().pGuard = pArea + nArea;
        State().nMaxInput = nArea;
        ::SetUnhandledExceptionFilter(OnCrash);
        ::CreateThread(NULL, 0, Watchdog, NULL, 0, NULL);
        return true;
    }

    // Copies input number nIndex to end at the guard page and starts its clock; returns the copy.
    static const BYTE* Begin(long long nIndex, const void* pData, size_t nSize)
    {
        if (nSize > State().nMaxInput)
            nSize = State().nMaxInput;
        BYTE* pInput = State().pGuard - nSize;
        memcpy(pInput, pData, nSize);
        State().pInput = pInput;
        State().nInput = nSize;
        State().nIndex = nIndex;
        State().nStartTick = ::GetTickCount64();
        return pInput;
    }

    // Stops the clock; returns the milliseconds the input took.
    static ULONGLONG End()
    {
        ULONGLONG nTook = ::GetTickCount64() - State().nStartTick;
        State().nStartTick = 0;
        return nTook;
    }

    static void Fail(const char* pszWhy)
    {
        FILE* pFile = fopen(State().pszFailureFile, "wb");
        if (pFile)
        {
            fwrite(State().pInput, 1, State().nInput, pFile);
            fclose(pFile);
        }
        fprintf(stderr, "FAILURE (%s) at input %lld of %zu bytes; written to %s\n", pszWhy, State().nIndex,
                State().nInput, State().pszFailureFile);
        fflush(stderr);
    }

private:
    struct CState
    {
        BYTE* pGuard = NULL;
        size_t nMaxInput = 0;
        const BYTE* pInput = NULL;
        size_t nInput = 0;
        volatile ULONGLONG nStartTick = 0;   // 0 between inputs
        volatile long long nIndex = -1;
        const char* pszFailureFile = "fuzz_failure.bin";
    };

    static CState& State()
    {
        static CState s_state;
        return s_state;
    }

    static LONG WINAPI OnCrash(EXCEPTION_POINTERS* pInfo)
    {
        char szWhy[64];
        sprintf(szWhy, "crash, exception 0x%08lX", pInfo->ExceptionRecord->ExceptionCode);
        Fail(szWhy);
        ::ExitProcess(2);
    }

    static DWORD WINAPI Watchdog(LPVOID)
    {
        for (;;)
        {
            ::Sleep(100);
            ULONGLONG nStart = State().nStartTick;
            if (nStart != 0 && ::GetTickCount64() - nStart > 1000)
            {
                Fail("hang: more than one second");
                ::ExitProcess(3);
            }
        }
    }
};
