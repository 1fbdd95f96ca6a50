// Module handles and the temporary-map cleanup registry.
#include <framework/ModuleState.h>

namespace
{
// NULL means not set. The getters then fall back: the resource handle to the instance handle, and
// that to the module of the running executable.
HINSTANCE volatile g_hInstance = NULL;
HINSTANCE volatile g_hResource = NULL;

// Guards both the table and its count.
SRWLOCK g_cleanupLock = SRWLOCK_INIT;
const int kMaxCleanups = 32;
void (*g_rgpfnCleanup[kMaxCleanups])() = {};
int g_nCleanups = 0;
} // namespace

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    HINSTANCE h = g_hInstance;
    return h != NULL ? h : (HINSTANCE)::GetModuleHandle(NULL);
}

void AFXAPI AfxSetInstanceHandle(HINSTANCE hInstance)
{
    g_hInstance = hInstance;
}

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    HINSTANCE h = g_hResource;
    return h != NULL ? h : AfxGetInstanceHandle();
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}

// Looks in the resource module first, then in the instance module if it is a different one. When
// neither has the resource, the resource module is returned, not NULL, so the failure shows up
// when the caller loads it.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType)
{
    HINSTANCE hResource = AfxGetResourceHandle();
    if (lpszName == NULL || lpszType == NULL)
        return hResource;
    if (::FindResource(hResource, lpszName, lpszType) != NULL)
        return hResource;
    HINSTANCE hInstance = AfxGetInstanceHandle();
    if (hInstance != hResource && ::FindResource(hInstance, lpszName, lpszType) != NULL)
        return hInstance;
    return hResource;
}

void AFXAPI AfxRegisterTempMapCleanup(void (*pfnCleanup)())
{
    if (pfnCleanup == NULL)
        return;
    // Exclusive from the search to the store, so two threads cannot both add the same routine.
    AcquireSRWLockExclusive(&g_cleanupLock);
    bool bKnown = false;
    for (int i = 0; i < g_nCleanups; ++i)
        if (g_rgpfnCleanup[i] == pfnCleanup)
            bKnown = true;
    if (!bKnown && g_nCleanups < kMaxCleanups)
        g_rgpfnCleanup[g_nCleanups++] = pfnCleanup;
    ReleaseSRWLockExclusive(&g_cleanupLock);
}

void AFXAPI AfxDeleteTempMaps()
{
    // Copy first: a cleanup routine may itself register another.
    void (*rgpfn[kMaxCleanups])();
    AcquireSRWLockShared(&g_cleanupLock);
    int n = g_nCleanups;
    for (int i = 0; i < n; ++i)
        rgpfn[i] = g_rgpfnCleanup[i];
    // Released before the calls because an SRW lock is not recursive: a routine registering
    // another would hang. One added during this pass runs at the next call.
    ReleaseSRWLockShared(&g_cleanupLock);
    for (int i = 0; i < n; ++i)
        (*rgpfn[i])();
}
