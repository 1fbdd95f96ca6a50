/*
 * Holds one module handle together with a state that tells whether a reference must be given back.
 * Both ways of obtaining a module first release the current one, so a failed call leaves the
 * object empty. The version is read on first demand, kept until the module is released, and used
 * to refuse entries of modules that are too old.
 */
#include "common/QKVModuleHandle.h"

IMPLEMENT_DYNAMIC(CQKVModuleHandle, CObject)

CQKVModuleHandle::CQKVModuleHandle() : m_hModule(NULL), m_eModuleState(xModuleNotLoaded)
{
    ZeroMemory(&m_dvi, sizeof(m_dvi));
}

// The default constructor runs first because Init begins by releasing, which reads the handle and
// state. A failure shows only as a NULL handle.
CQKVModuleHandle::CQKVModuleHandle(LPCTSTR lpszModuleName) : CQKVModuleHandle()
{
    Init(lpszModuleName);
}

CQKVModuleHandle::~CQKVModuleHandle()
{
    FreeLibrary();
}

BOOL CQKVModuleHandle::Init(LPCTSTR lpszModuleName)
{
    if (GetModuleHandle(lpszModuleName))
        return TRUE;
    return LoadLibrary(lpszModuleName);
}

BOOL CQKVModuleHandle::GetModuleHandle(LPCTSTR lpszModuleName)
{
    FreeLibrary();
    if (lpszModuleName == NULL || *lpszModuleName == 0)
        return FALSE;
    // This Win32 call adds no reference, so the module stays loaded only as long as its other
    // users keep it.
    HINSTANCE hModule = ::GetModuleHandle(lpszModuleName);
    if (hModule == NULL)
        return FALSE;
    m_hModule = hModule;
    m_eModuleState = xModuleFound;
    m_strModuleName = lpszModuleName;
    return TRUE;
}

BOOL CQKVModuleHandle::LoadLibrary(LPCTSTR lpszModuleName)
{
    FreeLibrary();
    if (lpszModuleName == NULL || *lpszModuleName == 0)
        return FALSE;
    // A successful load adds a reference even if the module was already present; xModuleLoaded
    // makes FreeLibrary give it back.
    HINSTANCE hModule = ::LoadLibrary(lpszModuleName);
    if (hModule == NULL)
        return FALSE;
    m_hModule = hModule;
    m_eModuleState = xModuleLoaded;
    m_strModuleName = lpszModuleName;
    return TRUE;
}

BOOL CQKVModuleHandle::FreeLibrary()
{
    BOOL bResult = TRUE;
    if (m_eModuleState == xModuleLoaded && m_hModule != NULL)
        bResult = ::FreeLibrary(m_hModule);
    m_hModule = NULL;
    m_eModuleState = xModuleNotLoaded;
    m_strModuleName.Empty();
    // The version belongs to the module just released.
    ZeroMemory(&m_dvi, sizeof(m_dvi));
    return bResult;
}

DWORD CQKVModuleHandle::GetDllVersion()
{
    if (m_hModule == NULL)
        return 0;
    if (m_dvi.cbSize == 0)
    {
        // Set the size first: a module without the export is asked only once.
        m_dvi.cbSize = sizeof(DLLVERSIONINFO);
        DLLGETVERSIONPROC pfnDllGetVersion = reinterpret_cast<DLLGETVERSIONPROC>(
            ::GetProcAddress(m_hModule, "DllGetVersion"));
        if (pfnDllGetVersion == NULL || FAILED(pfnDllGetVersion(&m_dvi)))
        {
            // cbSize stays set, so the failure is remembered and later calls return 0 without
            // asking again.
            m_dvi.dwMajorVersion = 0;
            m_dvi.dwMinorVersion = 0;
        }
    }
    // Major goes in the high word: 5.81 becomes 0x00050051.
    return MAKELONG(m_dvi.dwMinorVersion, m_dvi.dwMajorVersion);
}

BOOL CQKVModuleHandle::GetProcAddress(FARPROC* ppFnPtr, LPCSTR lpszProcName, DWORD dwMinVer)
{
    if (ppFnPtr == NULL)
        return FALSE;
    if (m_hModule == NULL)
        return FALSE;
    if (dwMinVer != 0)
    {
        DWORD dwVersion = GetDllVersion();
        // Minor counts only when the majors are equal: with 5.81 required, 6.0 passes and 5.80 is
        // refused. A module without a version reads as 0 and fails any minimum given.
        if (HIWORD(dwVersion) < HIWORD(dwMinVer) ||
            (HIWORD(dwVersion) == HIWORD(dwMinVer) && LOWORD(dwVersion) < LOWORD(dwMinVer)))
        {
            *ppFnPtr = NULL;
            return FALSE;
        }
    }
    *ppFnPtr = ::GetProcAddress(m_hModule, lpszProcName);
    return *ppFnPtr != NULL;
}

DWORD AFXAPI QKVGetComCtlVersion()
{
    static DWORD s_dwVersion = (DWORD)-1;
    if (s_dwVersion == (DWORD)-1)
    {
        CQKVModuleHandle modComCtl(_T("COMCTL32.DLL"));
        DWORD dwVersion = modComCtl.GetDllVersion();
        // The fallback is 0x00040000, not 0, and is cached like a version that was read, so
        // COMCTL32 is not asked again.
        s_dwVersion = dwVersion != 0 ? dwVersion : MAKELONG(0, 4);
    }
    return s_dwVersion;
}
