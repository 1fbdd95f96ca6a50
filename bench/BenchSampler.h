// Where a thread's time goes, by sampling it: a thread of the sampler's own stops it every millisecond or
// so, reads where it stands and lets it go on. A sample in the program's own image (our code, the
// toolkit and framework linked into it) is the program's. A sample in the C runtime, the heap or the
// system calls under them (ntdll, kernelbase, kernel32, msvcrt, ucrtbase, oleaut32, combase) goes to
// whoever asked: its stack is walked up to the first frame outside those, and when that frame is the
// program's, the sample is the runtime working for the program. Every other sample is the system's own,
// counted by the module that asked (Wine's XML engine, its window and drawing libraries, which wait in
// ntdll for Wine's server and the display). Stopping a thread under Wine is itself a call to its server,
// so a figure is timed in rounds of its own and the sampler runs in others.
//
// While the thread stands still the sampler takes no lock it might hold (the heap's, the loader's): the
// modules and their function tables are listed before sampling starts, a module loaded later counts as
// outside the modules, and the counts live in a fixed table.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
class CBenchSampler
{
public:
    // Starts sampling the calling thread.
    CBenchSampler()
    {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_hTarget,
                        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0);
        ListModules();
        m_arCounts.assign(m_arModules.size() + 1, 0);
        m_hStop = CreateEventW(NULL, TRUE, FALSE, NULL);
        m_hThread = CreateThread(NULL, 0, &CBenchSampler::Run, this, 0, NULL);
    }
    ~CBenchSampler()
    {
        Stop();
        CloseHandle(m_hStop);
        CloseHandle(m_hTarget);
    }
    CBenchSampler(const CBenchSampler&) = delete;
    CBenchSampler& operator=(const CBenchSampler&) = delete;

    void Stop()
    {
        if (!m_hThread)
            return;
        SetEvent(m_hStop);
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = NULL;
    }
    // Samples are taken only while active (from the start): a caller leaves out what it does between the
    // steps it wants to know about.
    void SetActive(bool bActive) { m_bActive = bActive; }

    int GetSamples() const { return m_nSamples; }
    // The share of the samples in the program's own image, and of those in the runtime working for it, 0 to 1.
    double GetOwnShare() const { return m_nSamples ? (double)m_nOwn / m_nSamples : 0.0; }
    double GetRuntimeForOwnShare() const { return m_nSamples ? (double)m_nRuntimeForOwn / m_nSamples : 0.0; }

    // After Stop: "the program's own code 12 %, the runtime and heap working for it 20 %, the system's own
    // 68 % (win32u.dll 40 %, msxml3.dll 21 %, user32.dll 7 %; 900 samples)", with the nTop modules that
    // asked for most of the system's own samples.
    std::string Describe(int nTop = 3) const
    {
        if (!m_nSamples)
            return "no samples";
        std::vector<std::pair<int, std::string>> arModules;
        for (size_t i = 0; i < m_arCounts.size(); i++)
        {
            if (m_arCounts[i])
                arModules.push_back({m_arCounts[i], i < m_arModules.size() ? m_arModules[i].strName
                                                                           : std::string("outside the modules")});
        }
        std::sort(arModules.rbegin(), arModules.rend());
        char sz[512];
        const double dSystem = 1.0 - GetOwnShare() - GetRuntimeForOwnShare();
        int n = snprintf(sz, sizeof(sz),
                         "the program's own code %.0f %%, the runtime and heap working for it %.0f %%, the system's own "
                         "%.0f %% (",
                         100.0 * GetOwnShare(), 100.0 * GetRuntimeForOwnShare(), 100.0 * dSystem);
        for (int i = 0; i < nTop && i < (int)arModules.size() && n < (int)sizeof(sz); i++)
            n += snprintf(sz + n, sizeof(sz) - n, "%s%s %.0f %%", i ? ", " : "", arModules[i].second.c_str(),
                          100.0 * arModules[i].first / m_nSamples);
        if (n < (int)sizeof(sz))
            snprintf(sz + n, sizeof(sz) - n, "; %d samples)", m_nSamples);
        return sz;
    }

private:
    struct MODULE
    {
        DWORD64 nBase, nEnd;
        const RUNTIME_FUNCTION* pFunctions;   // its function table, sorted by start
        DWORD nFunctions;
        bool bRuntime, bOwn;
        std::string strName;
    };

    void ListModules()
    {
        HMODULE ahModules[512];
        DWORD cbNeeded = 0;
        if (!EnumProcessModules(GetCurrentProcess(), ahModules, sizeof(ahModules), &cbNeeded))
            return;
        static const char* const s_apszRuntime[] = {"ntdll.dll",   "kernelbase.dll", "kernel32.dll", "msvcrt.dll",
                                                    "ucrtbase.dll", "oleaut32.dll",   "combase.dll"};
        const HMODULE hOwn = GetModuleHandleW(NULL);
        for (DWORD i = 0; i < std::min<DWORD>(cbNeeded / sizeof(HMODULE), 512); i++)
        {
            MODULEINFO info = {};
            if (!GetModuleInformation(GetCurrentProcess(), ahModules[i], &info, sizeof(info)))
                continue;
            MODULE module;
            module.nBase = (DWORD64)info.lpBaseOfDll;
            module.nEnd = module.nBase + info.SizeOfImage;
            module.pFunctions = NULL;
            module.nFunctions = 0;
            const BYTE* pBase = (const BYTE*)info.lpBaseOfDll;
            const IMAGE_DOS_HEADER* pDos = (const IMAGE_DOS_HEADER*)pBase;
            const IMAGE_NT_HEADERS64* pNt = (const IMAGE_NT_HEADERS64*)(pBase + pDos->e_lfanew);
            const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
            if (dir.VirtualAddress && dir.Size)
            {
                module.pFunctions = (const RUNTIME_FUNCTION*)(pBase + dir.VirtualAddress);
                module.nFunctions = dir.Size / sizeof(RUNTIME_FUNCTION);
            }
            char szPath[MAX_PATH] = {};
            GetModuleFileNameA(ahModules[i], szPath, MAX_PATH);
            const char* pszName = strrchr(szPath, '\\');
            module.strName = pszName ? pszName + 1 : szPath;
            module.bOwn = ahModules[i] == hOwn;
            module.bRuntime = false;
            for (const char* pszRuntime : s_apszRuntime)
                module.bRuntime = module.bRuntime || _stricmp(module.strName.c_str(), pszRuntime) == 0;
            m_arModules.push_back(module);
        }
    }
    // The index of the module holding the address; m_arModules.size() for none.
    size_t ModuleOf(DWORD64 nAddress) const
    {
        for (size_t i = 0; i < m_arModules.size(); i++)
        {
            if (nAddress >= m_arModules[i].nBase && nAddress < m_arModules[i].nEnd)
                return i;
        }
        return m_arModules.size();
    }
    static const RUNTIME_FUNCTION* FunctionOf(const MODULE& module, DWORD64 nAddress)
    {
        const DWORD nOffset = (DWORD)(nAddress - module.nBase);
        DWORD lo = 0, hi = module.nFunctions;
        while (lo < hi)
        {
            const DWORD mid = (lo + hi) / 2;
            const RUNTIME_FUNCTION& f = module.pFunctions[mid];
            if (nOffset < f.BeginAddress)
                hi = mid;
            else if (nOffset >= f.EndAddress)
                lo = mid + 1;
            else
                return &f;
        }
        return NULL;
    }

    static DWORD WINAPI Run(LPVOID pv)
    {
        CBenchSampler* p = (CBenchSampler*)pv;
        while (WaitForSingleObject(p->m_hStop, 1) == WAIT_TIMEOUT)
            p->Sample();
        return 0;
    }
    void Sample()
    {
        if (!m_bActive || SuspendThread(m_hTarget) == (DWORD)-1)
            return;
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_FULL;
        const BOOL bRead = GetThreadContext(m_hTarget, &context);
        const size_t nNone = m_arModules.size();
        const size_t nModule = bRead ? ModuleOf(context.Rip) : nNone;
        // Who asked: the stack walked up from the runtime (no lock taken: see above).
        size_t nAsker = nModule;
        for (int nFrame = 0; bRead && nAsker < nNone && m_arModules[nAsker].bRuntime && nFrame < 32; nFrame++)
        {
            const MODULE& module = m_arModules[nAsker];
            const RUNTIME_FUNCTION* pFunction = module.pFunctions ? FunctionOf(module, context.Rip) : NULL;
            if (!pFunction)
                break;
            void* pHandlerData = NULL;
            DWORD64 nEstablisher = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, module.nBase, context.Rip, (PRUNTIME_FUNCTION)pFunction, &context,
                             &pHandlerData, &nEstablisher, NULL);
            nAsker = ModuleOf(context.Rip);
        }
        ResumeThread(m_hTarget);
        if (!bRead)
            return;
        m_nSamples++;
        if (nModule < nNone && m_arModules[nModule].bOwn)
            m_nOwn++;
        else if (nModule < nNone && m_arModules[nModule].bRuntime && nAsker < nNone && m_arModules[nAsker].bOwn)
            m_nRuntimeForOwn++;
        else
            m_arCounts[nAsker < nNone && !m_arModules[nAsker].bRuntime ? nAsker : nModule]++;
    }

    HANDLE m_hTarget = NULL;
    HANDLE m_hThread = NULL;
    HANDLE m_hStop = NULL;
    volatile bool m_bActive = true;
    std::vector<MODULE> m_arModules;
    std::vector<int> m_arCounts;   // the system's own samples, by the module that asked (the last: none)
    int m_nSamples = 0;
    int m_nOwn = 0;
    int m_nRuntimeForOwn = 0;
};
} // namespace
