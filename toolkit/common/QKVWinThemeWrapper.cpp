/*
 * Calls the Windows theme and desktop-composition functions through pointers looked up at run
 * time, so a missing DLL or function gives a failure result instead of a program that cannot
 * start. A theme wrapper holds at most one theme handle and takes its pointers from a table that
 * is private, overridden or shared by the process. Its theme calls pass through CallOrFail, which
 * turns C++ exceptions and processor faults into the given failure value. The composition wrapper
 * keeps a single table of its own and calls its functions directly.
 */
#include "common/QKVWinThemeWrapper.h"

#include "common/QKVModuleHandle.h"

namespace
{
// Indexed by the slot numbers of CSharedData, so the order must match them exactly. A name in the
// wrong place would make a method call another function through a pointer type that does not fit
// it.
const LPCSTR g_rgszProcNames[CQKVWinThemeWrapper::CSharedData::slotCount] = {
    "OpenThemeData",
    "CloseThemeData",
    "DrawThemeBackground",
    "DrawThemeText",
    "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent",
    "GetThemePartSize",
    "GetThemeTextExtent",
    "GetThemeTextMetrics",
    "GetThemeBackgroundRegion",
    "HitTestThemeBackground",
    "DrawThemeEdge",
    "DrawThemeIcon",
    "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent",
    "GetThemeColor",
    "GetThemeMetric",
    "GetThemeString",
    "GetThemeBool",
    "GetThemeInt",
    "GetThemeEnumValue",
    "GetThemePosition",
    "GetThemeFont",
    "GetThemeRect",
    "GetThemeMargins",
    "GetThemeIntList",
    "GetThemePropertyOrigin",
    "SetWindowTheme",
    "GetThemeFilename",
    "GetThemeSysColor",
    "GetThemeSysColorBrush",
    "GetThemeSysBool",
    "GetThemeSysSize",
    "GetThemeSysFont",
    "GetThemeSysString",
    "GetThemeSysInt",
    "IsThemeActive",
    "IsAppThemed",
    "GetWindowTheme",
    "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled",
    "GetThemeAppProperties",
    "SetThemeAppProperties",
    "GetCurrentThemeName",
    "GetThemeDocumentationProperty",
    "DrawThemeParentBackground",
    "EnableTheming",
    "DrawThemeTextEx",
    "BeginBufferedPaint",
    "EndBufferedPaint",
    "BufferedPaintInit",
    "BufferedPaintUnInit",
};
// Checks the number of slots but not the order of the names, which has to be kept by hand.
static_assert(CQKVWinThemeWrapper::CSharedData::slotCount == 52, "one slot per forwarded function");

// While set, it replaces both shared tables for each wrapper that has no private one.
CQKVWinThemeWrapper::CSharedData* g_pSharedDataOverride = NULL;

// ProcAs casts without any check, so parameters, result and calling convention in these types must
// agree with the real functions.
typedef HTHEME(WINAPI* PFNOPENTHEMEDATA)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* PFNCLOSETHEMEDATA)(HTHEME);
typedef HRESULT(WINAPI* PFNDRAWTHEMEBACKGROUND)(HTHEME, HDC, int, int, const RECT*, const RECT*);
typedef HRESULT(WINAPI* PFNDRAWTHEMETEXTEX)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPRECT, const DTTOPTS*);
typedef HRESULT(WINAPI* PFNGETTHEMECOLOR)(HTHEME, int, int, int, COLORREF*);
typedef HRESULT(WINAPI* PFNGETTHEMEINT)(HTHEME, int, int, int, int*);
typedef HRESULT(WINAPI* PFNGETTHEMEPARTSIZE)(HTHEME, HDC, int, int, RECT*, THEMESIZE, SIZE*);
typedef BOOL(WINAPI* PFNGETTHEMESYSBOOL)(HTHEME, int);
typedef HRESULT(WINAPI* PFNGETCURRENTTHEMENAME)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
typedef BOOL(WINAPI* PFNISAPPTHEMED)();
typedef BOOL(WINAPI* PFNISTHEMEACTIVE)();
typedef HPAINTBUFFER(WINAPI* PFNBEGINBUFFEREDPAINT)(HDC, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC*);
typedef HRESULT(WINAPI* PFNENDBUFFEREDPAINT)(HPAINTBUFFER, BOOL);

// Entry points come back as FARPROC; going through the generic function type keeps the cast quiet.
template <class TPfn>
TPfn ProcAs(FARPROC pfn)
{
    return reinterpret_cast<TPfn>(reinterpret_cast<void (*)()>(pfn));
}

// ---------------------------------------------------------------------------------------------------------------
// Faults inside the theme library
//
// This compiler has no structured exception handling, and catch (...) sees only C++ exceptions. A fault
// inside a theme call (an access violation, say) is caught by a vectored handler instead: while a call
// runs, its thread has a recovery point, and the handler resumes there, abandoning the call's frames
// (library frames, which hold nothing of ours).

struct CRecoveryPoint
{
    void* rgJump[5];   // __builtin_setjmp's buffer
    // Guarded calls can nest on one thread, for instance when a theme call sends a message whose
    // handler draws with the theme again. The link leads back to the surrounding call's point.
    CRecoveryPoint* pOuter;
};
// One chain per thread, as a jump must stay on the stack of the thread that faulted. NULL means
// that no guarded call is running there.
thread_local CRecoveryPoint* t_pRecoveryPoint = NULL;

// Other codes must go on to their usual handlers. A vectored handler sees an exception before any
// frame does, so a C++ throw caught here would never reach its catch block. Stack overflow is not
// in the list either.
bool IsProcessorFault(DWORD dwCode)
{
    switch (dwCode)
    {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return true;
    }
    return false;
}

// Runs on the faulting thread, so the thread-local pointer is that thread's own innermost point.
// Without a point, or for another kind of exception, the search for a handler goes on as if this
// one were absent.
LONG CALLBACK ResumeAtRecoveryPoint(EXCEPTION_POINTERS* pInfo)
{
    CRecoveryPoint* pPoint = t_pRecoveryPoint;
    if (pPoint == NULL || !IsProcessorFault(pInfo->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    // Has to happen before the jump: the current point is used up and lies in a frame about to
    // return, so a later fault must find the outer one.
    t_pRecoveryPoint = pPoint->pOuter;
    __builtin_longjmp(pPoint->rgJump, 1);
}

// Runs pfn(pv); FALSE when a processor fault ended it. Kept apart and never inlined: a function that
// receives a non-local jump saves every register its callers keep, and the jump lands here.
__attribute__((noinline)) BOOL RunGuarded(void (*pfn)(void*), void* pv)
{
    // Registered once per process, on the first guarded call, and placed at the front of the
    // handler list. If that fails, calls still run, but a fault in them is not caught.
    static const PVOID s_hHandler = ::AddVectoredExceptionHandler(1, ResumeAtRecoveryPoint);
    if (s_hHandler == NULL)
    {
        pfn(pv);
        return TRUE;
    }
    CRecoveryPoint point;
    point.pOuter = t_pRecoveryPoint;
    // Returns 0 when the point is set and 1 when the handler jumps back, so the FALSE branch is
    // taken after a fault and not on the way in.
    if (__builtin_setjmp(point.rgJump))
        return FALSE;   // the handler has put the outer point back
    // Published after the buffer is filled; earlier, a fault would send the handler through an
    // empty one.
    t_pRecoveryPoint = &point;
    try
    {
        pfn(pv);
    }
    catch (...)
    {
        // A C++ exception leaves without the handler's help, so the point is unlinked here.
        // Otherwise the thread would keep a pointer into a frame that no longer exists.
        t_pRecoveryPoint = point.pOuter;
        throw;
    }
    t_pRecoveryPoint = point.pOuter;
    return TRUE;
}

// fn's answer, or rFailed when it threw or faulted.
template <class R, class F>
R CallOrFail(R rFailed, F fn)
{
    // RunGuarded takes a plain function and one pointer, so the callable and the place for its
    // answer travel together in this structure.
    struct CCall
    {
        F& fn;
        R r;
        static void Run(void* pv)
        {
            CCall* pCall = static_cast<CCall*>(pv);
            pCall->r = pCall->fn();
        }
    } call = {fn, rFailed};
    try
    {
        // call.r is read after a completed run. When RunGuarded reports a fault, or an exception
        // arrives, control falls through to rFailed.
        if (RunGuarded(&CCall::Run, &call))
            return call.r;
    }
    catch (...)
    {
    }
    return rFailed;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CQKVWinThemeWrapper::CSharedData

CQKVWinThemeWrapper::CSharedData::CSharedData()
{
    Reset();
    m_hThemeDll = ::LoadLibraryW(L"UXTHEME.DLL");
    m_dwComCtlVersion = QKVGetComCtlVersion();
}

// Uses the given module and version as they are and loads nothing, which lets a caller supply its
// own function table.
CQKVWinThemeWrapper::CSharedData::CSharedData(HMODULE hThemeDll, DWORD dwComCtlVersion)
{
    Reset();
    m_hThemeDll = hThemeDll;
    m_dwComCtlVersion = dwComCtlVersion;
}

void CQKVWinThemeWrapper::CSharedData::Reset()
{
    // Clears the cached pointers but not the module, so the next GetProc for a slot looks its
    // function up again.
    for (int i = 0; i < slotCount; i++)
        m_rgpfn[i] = NULL;
}

LPCSTR CQKVWinThemeWrapper::CSharedData::GetProcName(int nSlot)
{
    return nSlot >= 0 && nSlot < slotCount ? g_rgszProcNames[nSlot] : NULL;
}

FARPROC CQKVWinThemeWrapper::CSharedData::GetProc(int nSlot)
{
    if (nSlot < 0 || nSlot >= slotCount)
        return NULL;
    // Looked up on first use and then kept. A function the DLL does not export stays NULL and is
    // tried again on the next call; the methods take NULL as their failure case.
    if (m_rgpfn[nSlot] == NULL && m_hThemeDll != NULL)
        m_rgpfn[nSlot] = ::GetProcAddress(m_hThemeDll, g_rgszProcNames[nSlot]);
    return m_rgpfn[nSlot];
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVWinThemeWrapper

CQKVWinThemeWrapper::CQKVWinThemeWrapper(BOOL bUseSharedDataB)
    : m_hTheme(NULL), m_bUseSharedDataB(bUseSharedDataB), m_pSharedData(NULL)
{
}

CQKVWinThemeWrapper::~CQKVWinThemeWrapper()
{
    // The handle must be closed before the table is deleted, since closing fetches its function
    // from that same table.
    CloseThemeData();
    delete m_pSharedData;
}

CQKVWinThemeWrapper::CSharedData& CQKVWinThemeWrapper::GetSharedDataA()
{
    static CSharedData s_data;
    return s_data;
}

CQKVWinThemeWrapper::CSharedData& CQKVWinThemeWrapper::GetSharedDataB()
{
    static CSharedData s_data;
    return s_data;
}

// Hands back the previous override so that the caller can restore it afterwards. Ownership does
// not change: nothing here deletes either table.
CQKVWinThemeWrapper::CSharedData* CQKVWinThemeWrapper::SetSharedDataOverride(CSharedData* pData)
{
    CSharedData* pOld = g_pSharedDataOverride;
    g_pSharedDataOverride = pData;
    return pOld;
}

// A private table comes first, then the override, then the shared table chosen in the constructor.
// The choice is made anew on each call, so setting an override also affects wrappers that already
// exist.
CQKVWinThemeWrapper::CSharedData& CQKVWinThemeWrapper::GetSharedData() const
{
    if (m_pSharedData != NULL)
        return *m_pSharedData;
    if (g_pSharedDataOverride != NULL)
        return *g_pSharedDataOverride;
    return m_bUseSharedDataB ? GetSharedDataB() : GetSharedDataA();
}

void CQKVWinThemeWrapper::SetSharedData(CSharedData* pData)
{
    // The wrapper owns pData from here on and deletes it when it is replaced or in the destructor,
    // so it must come from new. Passing the current table again must do nothing, or it would be
    // deleted while still in use. NULL returns the wrapper to the shared tables.
    if (pData == m_pSharedData)
        return;
    delete m_pSharedData;
    m_pSharedData = pData;
}

void CQKVWinThemeWrapper::ReloadLibrary()
{
    // Only the shared table B follows the DLL around; private and test tables are left alone.
    if (!m_bUseSharedDataB || m_pSharedData != NULL || g_pSharedDataOverride != NULL)
        return;
    CSharedData& data = GetSharedDataB();
    HMODULE hThemeDll = ::GetModuleHandleW(L"UXTHEME.DLL");
    // GetModuleHandleW adds no reference and gives NULL when the DLL is not loaded. Pointers found
    // in another module are worthless then, so the cache is cleared together with the change; with
    // a NULL module, each lookup gives NULL.
    if (hThemeDll != data.m_hThemeDll)
    {
        data.m_hThemeDll = hThemeDll;
        data.Reset();
    }
}

FARPROC CQKVWinThemeWrapper::GetProc(int nSlot)
{
    return GetSharedData().GetProc(nSlot);
}

HTHEME CQKVWinThemeWrapper::OpenThemeData(HWND hWnd, LPCWSTR pszClassList)
{
    // Closing first keeps the wrapper at one handle and happens before ReloadLibrary can swap the
    // table, so the old handle is closed through the table as it stood. If the open fails, the
    // wrapper has no handle left.
    CloseThemeData();
    m_hTheme = CallOrFail<HTHEME>(NULL, [&]() -> HTHEME {
        ReloadLibrary();
        PFNOPENTHEMEDATA pfn = ProcAs<PFNOPENTHEMEDATA>(GetProc(CSharedData::slotOpenThemeData));
        return pfn != NULL && pszClassList != NULL ? pfn(hWnd, pszClassList) : NULL;
    });
    return m_hTheme;
}

void CQKVWinThemeWrapper::CloseThemeData()
{
    if (m_hTheme != NULL)
    {
        CallOrFail<HRESULT>(E_FAIL, [&]() -> HRESULT {
            PFNCLOSETHEMEDATA pfn = ProcAs<PFNCLOSETHEMEDATA>(GetProc(CSharedData::slotCloseThemeData));
            return pfn != NULL ? pfn(m_hTheme) : E_FAIL;
        });
    }
    // Cleared even when the close failed or faulted, so the same handle is not closed a second
    // time.
    m_hTheme = NULL;
}

HRESULT CQKVWinThemeWrapper::DrawThemeBackground(HDC hDC, int iPartId, int iStateId, const RECT* pRect,
                                                 const RECT* pClipRect)
{
    return CallOrFail<HRESULT>(E_FAIL, [&]() -> HRESULT {
        PFNDRAWTHEMEBACKGROUND pfn = ProcAs<PFNDRAWTHEMEBACKGROUND>(GetProc(CSharedData::slotDrawThemeBackground));
        // E_FAIL tells the caller that nothing was drawn by the theme and that it may draw in
        // another way. pClipRect is not tested because the system function accepts NULL for it.
        if (pfn != NULL && m_hTheme != NULL && pRect != NULL)
            return pfn(m_hTheme, hDC, iPartId, iStateId, pRect, pClipRect);
        return E_FAIL;
    });
}

HRESULT CQKVWinThemeWrapper::DrawThemeTextEx(HDC hDC, int iPartId, int iStateId, LPCWSTR pszText, int cchText,
                                             DWORD dwTextFlags, LPRECT pRect, const DTTOPTS* pOptions)
{
    return CallOrFail<HRESULT>(E_FAIL, [&]() -> HRESULT {
        PFNDRAWTHEMETEXTEX pfn = ProcAs<PFNDRAWTHEMETEXTEX>(GetProc(CSharedData::slotDrawThemeTextEx));
        // pOptions is passed on even when NULL, as it is optional. The function is absent from
        // older theme DLLs, and the call then ends in E_FAIL like one without a theme.
        if (pfn != NULL && m_hTheme != NULL && pszText != NULL && pRect != NULL)
            return pfn(m_hTheme, hDC, iPartId, iStateId, pszText, cchText, dwTextFlags, pRect, pOptions);
        return E_FAIL;
    });
}

HRESULT CQKVWinThemeWrapper::GetThemeColor(int iPartId, int iStateId, int iPropId, COLORREF* pColor)
{
    return CallOrFail<HRESULT>(E_FAIL, [&]() -> HRESULT {
        PFNGETTHEMECOLOR pfn = ProcAs<PFNGETTHEMECOLOR>(GetProc(CSharedData::slotGetThemeColor));
        if (pfn != NULL && m_hTheme != NULL && pColor != NULL)
            return pfn(m_hTheme, iPartId, iStateId, iPropId, pColor);
        return E_FAIL;
    });
}

HRESULT CQKVWinThemeWrapper::GetThemeInt(int iPartId, int iStateId, int iPropId, int* piVal)
{
    return CallOrFail<HRESULT>(E_FAIL, [&]() -> HRESULT {
        PFNGETTHEMEINT pfn = ProcAs<PFNGETTHEMEINT>(GetProc(CSharedData::slotGetThemeInt));
        if (pfn != NULL && m_hTheme != NULL && piVal != NULL)
            return pfn(m_hTheme, iPartId, iStateId, iPropId, piVal);
        return E_FAIL;
    });
}

HRESULT CQKVWinThemeWrapper::GetThemePartSize(HDC hDC, int iPartId, int iStateId, RECT* pRect, THEMESIZE eSize,
                                              SIZE* psz)
{
    return CallOrFail<HRESULT>(E_FAIL, [&]() -> HRESULT {
        PFNGETTHEMEPARTSIZE pfn = ProcAs<PFNGETTHEMEPARTSIZE>(GetProc(CSharedData::slotGetThemePartSize));
        // pRect is optional and goes through unchecked; the output psz is not.
        if (pfn != NULL && m_hTheme != NULL && psz != NULL)
            return pfn(m_hTheme, hDC, iPartId, iStateId, pRect, eSize, psz);
        return E_FAIL;
    });
}

BOOL CQKVWinThemeWrapper::GetThemeSysBool(int iBoolId)
{
    // FALSE can mean that the setting is off or that it could not be read. The handle is not
    // tested, so a wrapper without an open theme asks as well.
    return CallOrFail<BOOL>(FALSE, [&]() -> BOOL {
        PFNGETTHEMESYSBOOL pfn = ProcAs<PFNGETTHEMESYSBOOL>(GetProc(CSharedData::slotGetThemeSysBool));
        return pfn != NULL ? pfn(m_hTheme, iBoolId) : FALSE;
    });
}

HRESULT CQKVWinThemeWrapper::GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars, LPWSTR pszColorBuff,
                                                 int cchMaxColorChars, LPWSTR pszSizeBuff, int cchMaxSizeChars)
{
    return CallOrFail<HRESULT>(E_FAIL, [&]() -> HRESULT {
        // This query needs no theme handle, so it can be the first call on a wrapper and has to
        // bring the shared table up to date itself.
        ReloadLibrary();
        PFNGETCURRENTTHEMENAME pfn = ProcAs<PFNGETCURRENTTHEMENAME>(GetProc(CSharedData::slotGetCurrentThemeName));
        if (pfn != NULL)
            return pfn(pszThemeFileName, cchMaxNameChars, pszColorBuff, cchMaxColorChars, pszSizeBuff,
                       cchMaxSizeChars);
        return E_FAIL;
    });
}

BOOL CQKVWinThemeWrapper::IsAppThemed()
{
    // Without a handle of its own the wrapper cannot draw themed, whatever the application says.
    if (m_hTheme == NULL)
        return FALSE;
    return CallOrFail<BOOL>(FALSE, [&]() -> BOOL {
        PFNISAPPTHEMED pfn = ProcAs<PFNISAPPTHEMED>(GetProc(CSharedData::slotIsAppThemed));
        return pfn != NULL ? pfn() : FALSE;
    });
}

BOOL CQKVWinThemeWrapper::IsThemeActive()
{
    return CallOrFail<BOOL>(FALSE, [&]() -> BOOL {
        // Without an open theme the table may be out of date and is refreshed. With one, it is
        // left as it is, so that the handle and the functions used with it stay together.
        if (m_hTheme == NULL)
            ReloadLibrary();
        PFNISTHEMEACTIVE pfn = ProcAs<PFNISTHEMEACTIVE>(GetProc(CSharedData::slotIsThemeActive));
        return pfn != NULL ? pfn() : FALSE;
    });
}

HPAINTBUFFER CQKVWinThemeWrapper::BeginBufferedPaint(HDC hdcTarget, const RECT* prcTarget, BP_BUFFERFORMAT dwFormat,
                                                     BP_PAINTPARAMS* pPaintParams, HDC* phdc)
{
    // NULL means that no buffer was started, and the caller then has to paint straight to its own
    // device context.
    return CallOrFail<HPAINTBUFFER>(NULL, [&]() -> HPAINTBUFFER {
        PFNBEGINBUFFEREDPAINT pfn = ProcAs<PFNBEGINBUFFEREDPAINT>(GetProc(CSharedData::slotBeginBufferedPaint));
        if (pfn != NULL && prcTarget != NULL && phdc != NULL)
            return pfn(hdcTarget, prcTarget, dwFormat, pPaintParams, phdc);
        return NULL;
    });
}

void CQKVWinThemeWrapper::EndBufferedPaint(HPAINTBUFFER hBufferedPaint, BOOL fUpdateTarget)
{
    CallOrFail<BOOL>(FALSE, [&]() -> BOOL {
        PFNENDBUFFEREDPAINT pfn = ProcAs<PFNENDBUFFEREDPAINT>(GetProc(CSharedData::slotEndBufferedPaint));
        // A NULL buffer is ignored, so the result of a failed BeginBufferedPaint can be passed
        // without a test. What the system function answers is dropped.
        if (pfn == NULL || hBufferedPaint == NULL)
            return FALSE;
        pfn(hBufferedPaint, fUpdateTarget);
        return TRUE;
    });
}

BOOL CQKVWinThemeWrapper::IsAppThemeReady()
{
    if (!IsThemeActive())
        return FALSE;
    // The major version is in the high word: 0x00060000 gives 6 and passes, 0x00050052 gives 5 and
    // does not.
    return HIWORD(GetSharedData().m_dwComCtlVersion) > 5;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVWinDwmWrapper

CQKVWinDwmWrapper::CSharedData::CSharedData()
    : m_pfnDwmIsCompositionEnabled(NULL), m_pfnDwmDefWindowProc(NULL), m_pfnDwmExtendFrameIntoClientArea(NULL),
      m_hDwmApiDll(::LoadLibraryW(L"dwmapi.dll"))
{
}

// The one table is built on first use, which is also when dwmapi.dll is loaded. If loading fails,
// the methods that use the table report failure or FALSE.
CQKVWinDwmWrapper::CSharedData& CQKVWinDwmWrapper::GetSharedData()
{
    static CSharedData s_data;
    return s_data;
}

BOOL CQKVWinDwmWrapper::IsCompositionEnabled()
{
    CSharedData& data = GetSharedData();
    if (data.m_pfnDwmIsCompositionEnabled == NULL && data.m_hDwmApiDll != NULL)
        data.m_pfnDwmIsCompositionEnabled =
            ProcAs<PFNDWMISCOMPOSITIONENABLED>(::GetProcAddress(data.m_hDwmApiDll, "DwmIsCompositionEnabled"));
    if (data.m_pfnDwmIsCompositionEnabled == NULL)
        return FALSE;
    BOOL bEnabled = FALSE;
    // An error from the system counts as composition being off, so callers have a single case to
    // handle.
    if (FAILED(data.m_pfnDwmIsCompositionEnabled(&bEnabled)))
        return FALSE;
    return bEnabled;
}

HRESULT CQKVWinDwmWrapper::DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    CSharedData& data = GetSharedData();
    if (data.m_pfnDwmDefWindowProc == NULL && data.m_hDwmApiDll != NULL)
        data.m_pfnDwmDefWindowProc = ProcAs<PFNDWMDEFWINDOWPROC>(::GetProcAddress(data.m_hDwmApiDll, "DwmDefWindowProc"));
    // E_FAIL says that the message never reached the system function, S_FALSE that it was not
    // handled. Both mean that the caller's own processing goes on, but S_FALSE passes a SUCCEEDED
    // test, so callers must compare with S_OK.
    if (data.m_pfnDwmDefWindowProc == NULL || plResult == NULL)
        return E_FAIL;
    // DwmDefWindowProc answers a BOOL; as an HRESULT it would read "handled" as S_FALSE, so map it.
    return data.m_pfnDwmDefWindowProc(hWnd, msg, wParam, lParam, plResult) ? S_OK : S_FALSE;
}

HRESULT CQKVWinDwmWrapper::ExtendFrameIntoClientArea(HWND hWnd, int cxLeftWidth, int cyTopHeight, int cxRightWidth,
                                                     int cyBottomHeight)
{
    CSharedData& data = GetSharedData();
    if (data.m_pfnDwmExtendFrameIntoClientArea == NULL && data.m_hDwmApiDll != NULL)
        data.m_pfnDwmExtendFrameIntoClientArea = ProcAs<PFNDWMEXTENDFRAMEINTOCLIENTAREA>(
            ::GetProcAddress(data.m_hDwmApiDll, "DwmExtendFrameIntoClientArea"));
    if (data.m_pfnDwmExtendFrameIntoClientArea == NULL)
        return E_FAIL;
    // MARGINS lists left, right, top, bottom, while the parameters run left, top, right, bottom.
    // Filling the fields by name keeps the two orders from being mixed up.
    MARGINS margins;
    margins.cxLeftWidth = cxLeftWidth;
    margins.cxRightWidth = cxRightWidth;
    margins.cyTopHeight = cyTopHeight;
    margins.cyBottomHeight = cyBottomHeight;
    return data.m_pfnDwmExtendFrameIntoClientArea(hWnd, &margins);
}

// Takes effect properly when called before the process creates its first window. Windows versions
// without the function are left unchanged, and the caller is not told of a failure.
void CQKVWinDwmWrapper::SetProcessDPIAware()
{
    typedef BOOL(WINAPI * PFNSETPROCESSDPIAWARE)();
    HMODULE hUser32 = ::GetModuleHandleW(L"user32.dll");
    if (hUser32 == NULL)
        return;
    PFNSETPROCESSDPIAWARE pfn = ProcAs<PFNSETPROCESSDPIAWARE>(::GetProcAddress(hUser32, "SetProcessDPIAware"));
    if (pfn != NULL)
        pfn();
}
