// A module the toolkit reaches at run time, and the version of the common controls.
//
// CQKVModuleHandle takes a module that is already loaded, or loads it, and releases only what it loaded
// itself. It can ask the module's DllGetVersion and refuse entries of modules older than needed.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>

class CQKVModuleHandle : public CObject
{
    DECLARE_DYNAMIC(CQKVModuleHandle)
public:
    // How the module was obtained.
    enum XModuleState
    {
        xModuleNotLoaded = 0,   // none
        xModuleFound = 1,       // already loaded; not ours to free
        xModuleLoaded = 2,      // loaded by this object; freed with it
    };

    CQKVModuleHandle();
    explicit CQKVModuleHandle(LPCTSTR lpszModuleName);
    virtual ~CQKVModuleHandle();

    // The module if it is loaded, else loads it.
    BOOL Init(LPCTSTR lpszModuleName);
    // Each releases the current module first; FALSE when the new one cannot be obtained.
    BOOL GetModuleHandle(LPCTSTR lpszModuleName);
    BOOL LoadLibrary(LPCTSTR lpszModuleName);
    // Frees the module when this object loaded it, then forgets it; TRUE when nothing had to be freed.
    BOOL FreeLibrary();

    // The module's version as MAKELONG(minor, major); 0 when it has none. Asked only once.
    DWORD GetDllVersion();
    // The entry lpszProcName, refused (NULL, FALSE) when dwMinVer is given and the module is older.
    BOOL GetProcAddress(FARPROC* ppFnPtr, LPCSTR lpszProcName, DWORD dwMinVer = 0);

    HINSTANCE GetHandle() const { return m_hModule; }
    operator HINSTANCE() const { return m_hModule; }
    const CString& GetName() const { return m_strModuleName; }
    XModuleState GetModuleState() const { return m_eModuleState; }

protected:
    CString m_strModuleName;
    HINSTANCE m_hModule;
    XModuleState m_eModuleState;
    DLLVERSIONINFO m_dvi;   // cbSize stays 0 until the version was asked for
};

// The version of the common controls as (major << 16) | minor; 4.0 when it cannot be read.
DWORD AFXAPI QKVGetComCtlVersion();
