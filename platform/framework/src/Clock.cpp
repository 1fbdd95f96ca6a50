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

void AfxGetCurrentLocalTime(SYSTEMTIME* pst)
{
    if (pst == NULL)
        return;
    SYSTEMTIME stLocal;
    if (ReadLocalOverride(stLocal))
        *pst = stLocal;
    else
        ::GetLocalTime(pst);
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
