/*
 * Resolves and forwards calls to the MAPI library at run time. The constructor loads whichever
 * library name is set at that moment; each forwarding method then passes its own cached pointer
 * and export name to Bind, which consults GetMAPIProcAddress only while the pointer is still NULL.
 * A missing export and a thrown exception end alike, so callers see one failure result and cannot
 * tell the two apart.
 */
#include "calendar/providers/QKVCalendarMAPIWrapper.h"

#include <cstring>
#include <string>

namespace
{
LPCSTR s_pszLibrary = "mapi32.dll";
}

// Keeps the pointer, not a copy, so the string must stay valid as long as wrappers may be
// constructed. Wrappers that already exist keep the library they loaded.
void AFX_CDECL CQKVCalendarMAPIWrapper::SetLibraryName(LPCSTR pszLibrary)
{
    s_pszLibrary = pszLibrary ? pszLibrary : "mapi32.dll";
}

FARPROC AFX_CDECL CQKVCalendarMAPIWrapper::GetMAPIProcAddress(HMODULE hModule, LPCSTR pszName)
{
    if (!hModule || !pszName)
        return NULL;
    FARPROC pfn = ::GetProcAddress(hModule, pszName);
    // The exact name is tried first. For "FreeProws@4" the '@' is at index 9, so the second lookup
    // asks for the nine characters before it, "FreeProws".
    const char* pszAt = strchr(pszName, '@');
    if (!pfn && pszAt)
        pfn = ::GetProcAddress(hModule, std::string(pszName, pszAt).c_str());
    return pfn;
}

// The pointers must start as NULL, because Bind takes any other value as already resolved. A
// failed load leaves m_hMapi NULL and construction still succeeds; the calls then give their
// fallbacks.
CQKVCalendarMAPIWrapper::CQKVCalendarMAPIWrapper()
    : m_pfnMAPIInitialize(NULL), m_pfnMAPIUninitialize(NULL), m_pfnMAPILogonEx(NULL), m_pfnMAPIFreeBuffer(NULL),
      m_pfnUlRelease(NULL), m_pfnFreeProws(NULL), m_pfnHrQueryAllRows(NULL), m_pfnHrGetOneProp(NULL),
      m_pfnHrSetOneProp(NULL), m_pfnMAPIAllocateBuffer(NULL), m_pfnHrThisThreadAdviseSink(NULL),
      m_pfnHrAllocAdviseSink(NULL), m_hMapi(::LoadLibraryA(s_pszLibrary))
{
}

// Does not call MAPIUninitialize: whoever initialized MAPI must end it, and release objects whose
// code lives in the library, before the wrapper goes.
CQKVCalendarMAPIWrapper::~CQKVCalendarMAPIWrapper()
{
    if (m_hMapi)
        ::FreeLibrary(m_hMapi);
}

// The cast is unchecked, so the pointer type must match the named export's parameters and calling
// convention.
template <class TFunction>
TFunction CQKVCalendarMAPIWrapper::Bind(TFunction& rpfn, LPCSTR pszName)
{
    if (m_hMapi && !rpfn)
        rpfn = reinterpret_cast<TFunction>(GetMAPIProcAddress(m_hMapi, pszName));
    return rpfn;
}

// The library is not ours to trust: an exception thrown through it ends in the fallback result. (A
// fault inside it is not an exception here; the library must not fault.)
#define QKV_MAPI_CALL(pfn, name, call, fallback) \
    try                                          \
    {                                            \
        if (Bind(pfn, name))                     \
            return call;                         \
    }                                            \
    catch (...)                                  \
    {                                            \
    }                                            \
    return fallback;

HRESULT CQKVCalendarMAPIWrapper::MAPIInitialize(LPVOID lpMapiInit)
{
    QKV_MAPI_CALL(m_pfnMAPIInitialize, "MAPIInitialize", m_pfnMAPIInitialize(lpMapiInit), E_FAIL)
}

void CQKVCalendarMAPIWrapper::MAPIUninitialize()
{
    // Written out without the macro, since there is no result to fall back to.
    try
    {
        if (Bind(m_pfnMAPIUninitialize, "MAPIUninitialize"))
            m_pfnMAPIUninitialize();
    }
    catch (...)
    {
    }
}

HRESULT CQKVCalendarMAPIWrapper::MAPILogonEx(ULONG_PTR ulUIParam, LPTSTR lpszProfileName, LPTSTR lpszPassword,
                                             ULONG ulFlags, LPMAPISESSION* lppSession)
{
    QKV_MAPI_CALL(m_pfnMAPILogonEx, "MAPILogonEx",
                  m_pfnMAPILogonEx(ulUIParam, lpszProfileName, lpszPassword, ulFlags, lppSession), E_FAIL)
}

ULONG CQKVCalendarMAPIWrapper::MAPIFreeBuffer(LPVOID lpBuffer)
{
    QKV_MAPI_CALL(m_pfnMAPIFreeBuffer, "MAPIFreeBuffer", m_pfnMAPIFreeBuffer(lpBuffer), 1)
}

ULONG CQKVCalendarMAPIWrapper::UlRelease(LPVOID lpUnknown)
{
    QKV_MAPI_CALL(m_pfnUlRelease, "UlRelease@4", m_pfnUlRelease(lpUnknown), 1)
}

void CQKVCalendarMAPIWrapper::FreeProws(LPSRowSet lpRows)
{
    try
    {
        if (Bind(m_pfnFreeProws, "FreeProws@4"))
            m_pfnFreeProws(lpRows);
    }
    catch (...)
    {
    }
}

// On the fallback path lppRows is not written, so callers should preset it to NULL, as
// SyncWithFolder does before testing it for FreeProws.
HRESULT CQKVCalendarMAPIWrapper::HrQueryAllRows(LPMAPITABLE lpTable, LPSPropTagArray lpPropTags,
                                                LPSRestriction lpRestriction, LPSSortOrderSet lpSortOrderSet,
                                                LONG crowsMax, LPSRowSet* lppRows)
{
    // The suffix counts argument bytes in a 32-bit build: six parameters of 4 bytes give 24.
    QKV_MAPI_CALL(m_pfnHrQueryAllRows, "HrQueryAllRows@24",
                  m_pfnHrQueryAllRows(lpTable, lpPropTags, lpRestriction, lpSortOrderSet, crowsMax, lppRows), E_FAIL)
}

HRESULT CQKVCalendarMAPIWrapper::HrGetOneProp(LPMAPIPROP lpMapiProp, ULONG ulPropTag, LPSPropValue* lppProp)
{
    QKV_MAPI_CALL(m_pfnHrGetOneProp, "HrGetOneProp@12", m_pfnHrGetOneProp(lpMapiProp, ulPropTag, lppProp), E_FAIL)
}

HRESULT CQKVCalendarMAPIWrapper::HrSetOneProp(LPMAPIPROP lpMapiProp, LPSPropValue lpProp)
{
    QKV_MAPI_CALL(m_pfnHrSetOneProp, "HrSetOneProp@8", m_pfnHrSetOneProp(lpMapiProp, lpProp), E_FAIL)
}

SCODE CQKVCalendarMAPIWrapper::MAPIAllocateBuffer(ULONG cbSize, LPVOID* lppBuffer)
{
    QKV_MAPI_CALL(m_pfnMAPIAllocateBuffer, "MAPIAllocateBuffer", m_pfnMAPIAllocateBuffer(cbSize, lppBuffer), E_FAIL)
}

HRESULT CQKVCalendarMAPIWrapper::HrThisThreadAdviseSink(LPMAPIADVISESINK lpAdviseSink, LPMAPIADVISESINK* lppAdviseSink)
{
    QKV_MAPI_CALL(m_pfnHrThisThreadAdviseSink, "HrThisThreadAdviseSink@8",
                  m_pfnHrThisThreadAdviseSink(lpAdviseSink, lppAdviseSink), E_FAIL)
}

// The context reaches the callback unchanged. OnMAPINotification casts it to the provider, so that
// object must outlive any notification.
HRESULT CQKVCalendarMAPIWrapper::HrAllocAdviseSink(LPNOTIFCALLBACK lpfnCallback, LPVOID lpvContext,
                                                   LPMAPIADVISESINK* lppAdviseSink)
{
    QKV_MAPI_CALL(m_pfnHrAllocAdviseSink, "HrAllocAdviseSink@12",
                  m_pfnHrAllocAdviseSink(lpfnCallback, lpvContext, lppAdviseSink), E_FAIL)
}
