// The twelve Extended MAPI functions the MAPI provider needs, without linking the MAPI library:
// "mapi32.dll" is loaded when the wrapper is made, each entry point is looked up the first time it is
// called (again on later calls while it is missing), and a missing library or entry point gives a
// fixed failure result. The provider derives from this class, so it calls these as its own members.
//
// Some entry points are looked up by their 32-bit decorated names ("UlRelease@4"), which 64-bit
// libraries do not have: when the decorated name is missing, the plain one is taken.
#pragma once

#include <framework/Core.h>

#include <mapix.h>
#include <mapiutil.h>

class CQKVCalendarMAPIWrapper
{
public:
    CQKVCalendarMAPIWrapper();
    virtual ~CQKVCalendarMAPIWrapper();

    HRESULT MAPIInitialize(LPVOID lpMapiInit);                       // E_FAIL when missing
    void MAPIUninitialize();
    HRESULT MAPILogonEx(ULONG_PTR ulUIParam, LPTSTR lpszProfileName, LPTSTR lpszPassword, ULONG ulFlags,
                        LPMAPISESSION* lppSession);                  // E_FAIL
    ULONG MAPIFreeBuffer(LPVOID lpBuffer);                           // 1
    ULONG UlRelease(LPVOID lpUnknown);                               // 1
    void FreeProws(LPSRowSet lpRows);
    HRESULT HrQueryAllRows(LPMAPITABLE lpTable, LPSPropTagArray lpPropTags, LPSRestriction lpRestriction,
                           LPSSortOrderSet lpSortOrderSet, LONG crowsMax, LPSRowSet* lppRows);   // E_FAIL
    HRESULT HrGetOneProp(LPMAPIPROP lpMapiProp, ULONG ulPropTag, LPSPropValue* lppProp);         // E_FAIL
    HRESULT HrSetOneProp(LPMAPIPROP lpMapiProp, LPSPropValue lpProp);                           // E_FAIL
    SCODE MAPIAllocateBuffer(ULONG cbSize, LPVOID* lppBuffer);                                  // E_FAIL
    HRESULT HrThisThreadAdviseSink(LPMAPIADVISESINK lpAdviseSink, LPMAPIADVISESINK* lppAdviseSink);   // E_FAIL
    HRESULT HrAllocAdviseSink(LPNOTIFCALLBACK lpfnCallback, LPVOID lpvContext, LPMAPIADVISESINK* lppAdviseSink);   // E_FAIL

    HMODULE GetMAPIModule() const { return m_hMapi; }

    // The library new wrappers load; tests name one that does not exist. NULL gives "mapi32.dll" back.
    static void AFX_CDECL SetLibraryName(LPCSTR pszLibrary);
    // The export of that name, or for a decorated name ("name@size") that is missing, the plain one.
    static FARPROC AFX_CDECL GetMAPIProcAddress(HMODULE hModule, LPCSTR pszName);

private:
    typedef HRESULT(WINAPI* PFNMAPIINITIALIZE)(LPVOID);
    typedef void(WINAPI* PFNMAPIUNINITIALIZE)();
    typedef HRESULT(WINAPI* PFNMAPILOGONEX)(ULONG_PTR, LPTSTR, LPTSTR, ULONG, LPMAPISESSION*);
    typedef ULONG(WINAPI* PFNMAPIFREEBUFFER)(LPVOID);
    typedef ULONG(WINAPI* PFNULRELEASE)(LPVOID);
    typedef void(WINAPI* PFNFREEPROWS)(LPSRowSet);
    typedef HRESULT(WINAPI* PFNHRQUERYALLROWS)(LPMAPITABLE, LPSPropTagArray, LPSRestriction, LPSSortOrderSet, LONG,
                                               LPSRowSet*);
    typedef HRESULT(WINAPI* PFNHRGETONEPROP)(LPMAPIPROP, ULONG, LPSPropValue*);
    typedef HRESULT(WINAPI* PFNHRSETONEPROP)(LPMAPIPROP, LPSPropValue);
    typedef SCODE(WINAPI* PFNMAPIALLOCATEBUFFER)(ULONG, LPVOID*);
    typedef HRESULT(WINAPI* PFNHRTHISTHREADADVISESINK)(LPMAPIADVISESINK, LPMAPIADVISESINK*);
    typedef HRESULT(WINAPI* PFNHRALLOCADVISESINK)(LPNOTIFCALLBACK, LPVOID, LPMAPIADVISESINK*);

    // The cached entry point, looked up while it is missing.
    template <class TFunction>
    TFunction Bind(TFunction& rpfn, LPCSTR pszName);

    PFNMAPIINITIALIZE m_pfnMAPIInitialize;
    PFNMAPIUNINITIALIZE m_pfnMAPIUninitialize;
    PFNMAPILOGONEX m_pfnMAPILogonEx;
    PFNMAPIFREEBUFFER m_pfnMAPIFreeBuffer;
    PFNULRELEASE m_pfnUlRelease;
    PFNFREEPROWS m_pfnFreeProws;
    PFNHRQUERYALLROWS m_pfnHrQueryAllRows;
    PFNHRGETONEPROP m_pfnHrGetOneProp;
    PFNHRSETONEPROP m_pfnHrSetOneProp;
    PFNMAPIALLOCATEBUFFER m_pfnMAPIAllocateBuffer;
    PFNHRTHISTHREADADVISESINK m_pfnHrThisThreadAdviseSink;
    PFNHRALLOCADVISESINK m_pfnHrAllocAdviseSink;
    HMODULE m_hMapi;

    CQKVCalendarMAPIWrapper(const CQKVCalendarMAPIWrapper&) = delete;
    CQKVCalendarMAPIWrapper& operator=(const CQKVCalendarMAPIWrapper&) = delete;
};
