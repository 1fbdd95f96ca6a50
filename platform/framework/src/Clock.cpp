// The replaceable wall clock and tick count.
#include <framework/Clock.h>

namespace
{
SRWLOCK g_clockLock = SRWLOCK_INIT;
bool g_bClockOverride = false;
SYSTEMTIME g_stLocalOverride;
bool g_bTickOverride = false;
ULONGLONG g_nTickOverride = 0;

// The fixed local time, if one is set.
bool ReadLocalOverride(SYSTEMTIME& stLocal)
{
    AcquireSRWLockShared(&g_clockLock);
    bool bOverride = g_bClockOverride;
    stLocal = g_stLocalOverride;
    ReleaseSRWLockShared(&g_clockLock);
    return bOverride;
}
} // namespace

void AfxGetCurrentSystemTime(SYSTEMTIME* pst)
{
    if (pst == NULL)
        return;
    SYSTEMTIME stLocal;
    if (!ReadLocalOverride(stLocal))
    {
        ::GetSystemTime(pst);
        return;
    }
    // The fixed time is local; UTC follows from the time zone in force at that date.
    if (!::TzSpecificLocalTimeToSystemTime(NULL, &stLocal, pst))
        *pst = stLocal;
}

// The local time now, or the fixed time when one is set (tests set one to get the same dates every run).
void AfxGetCurrentLocalTime(SYSTEMTIME* pst)
{
    if (pst == NULL)
        return;
    SYSTEMTIME stLocal;
    if (ReadLocalOverride(stLocal))
    {
        *pst = stLocal;
        return;
    }

    // Every new calendar event asks for the time, so the conversion to local time is made once a
    // second: the zone's offset only changes on whole seconds, so within one second of system time
    // the local time is that second's, with the same milliseconds.
    struct CLastSecond
    {
        ULONGLONG nSecond;
        SYSTEMTIME stLocal;
    };
    static thread_local CLastSecond s_last = {~0ULL, {}};
    const ULONGLONG kUnitsPerSecond = 10000000ULL;   // FILETIME units

    FILETIME ftNow;
    ::GetSystemTimeAsFileTime(&ftNow);
    const ULONGLONG nNow = ((ULONGLONG)ftNow.dwHighDateTime << 32) | ftNow.dwLowDateTime;
    const ULONGLONG nSecond = nNow / kUnitsPerSecond;
    if (s_last.nSecond != nSecond)
    {
        const ULONGLONG nStart = nSecond * kUnitsPerSecond;
        FILETIME ftStart = {(DWORD)nStart, (DWORD)(nStart >> 32)}, ftLocal;
        if (!::FileTimeToLocalFileTime(&ftStart, &ftLocal) || !::FileTimeToSystemTime(&ftLocal, &stLocal))
        {
            ::GetLocalTime(pst);
            return;
        }
        s_last.nSecond = nSecond;
        s_last.stLocal = stLocal;
    }
    *pst = s_last.stLocal;
    pst->wMilliseconds = (WORD)(nNow / 10000 % 1000);
}

DWORD AfxGetTickCount()
{
    return (DWORD)AfxGetTickCount64();
}

ULONGLONG AfxGetTickCount64()
{
    AcquireSRWLockShared(&g_clockLock);
    bool bOverride = g_bTickOverride;
    ULONGLONG nTicks = g_nTickOverride;
    ReleaseSRWLockShared(&g_clockLock);
    return bOverride ? nTicks : ::GetTickCount64();
}

void AfxSetClockOverride(const SYSTEMTIME* pLocalNow)
{
    AcquireSRWLockExclusive(&g_clockLock);
    g_bClockOverride = pLocalNow != NULL;
    if (pLocalNow != NULL)
        g_stLocalOverride = *pLocalNow;
    ReleaseSRWLockExclusive(&g_clockLock);
}

void AfxSetTickCountOverride(const ULONGLONG* pTicks)
{
    AcquireSRWLockExclusive(&g_clockLock);
    g_bTickOverride = pTicks != NULL;
    g_nTickOverride = pTicks != NULL ? *pTicks : 0;
    ReleaseSRWLockExclusive(&g_clockLock);
}
