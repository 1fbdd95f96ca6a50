#include "common/QKVWinThemeWrapper.h"

#include "common/QKVModuleHandle.h"

namespace
{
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
static_assert(CQKVWinThemeWrapper::CSharedData::slotCount == 52, "one slot per forwarded function");

CQKVWinThemeWrapper::CSharedData* g_pSharedDataOverride = NULL;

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
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CQKVWinThemeWrapper::CSharedData

CQKVWinThemeWrapper::CSharedData::CSharedData()
{
    Reset();
    m_hThemeDll = ::LoadLibraryW(L"UXTHEME.DLL");
    m_dwComCtlVersion = QKVGetComCtlVersion();
}

CQKVWinThemeWrapper::CSharedData::CSharedData(HMODULE hThemeDll, DWORD dwComCtlVersion)
{
    Reset();
    m_hThemeDll = hThemeDll;
    m_dwComCtlVersion = dwComCtlVersion;
}

void CQKVWinThemeWrapper::CSharedData::Reset()
{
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

CQKVWinThemeWrapper::CSharedData* CQKVWinThemeWrapper::SetSharedDataOverride(CSharedData* pData)
{
    CSharedData* pOld = g_pSharedDataOverride;
    g_pSharedDataOverride = pData;
    return pOld;
}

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
    CloseThemeData();
    try
    {
        ReloadLibrary();
        PFNOPENTHEMEDATA pfn = ProcAs<PFNOPENTHEMEDATA>(GetProc(CSharedData::slotOpenThemeData));
        if (pfn != NULL && pszClassList != NULL)
            m_hTheme = pfn(hWnd, pszClassList);
    }
    catch (...)
    {
        m_hTheme = NULL;
    }
    return m_hTheme;
}

void CQKVWinThemeWrapper::CloseThemeData()
{
    if (m_hTheme != NULL)
    {
        try
        {
            PFNCLOSETHEMEDATA pfn = ProcAs<PFNCLOSETHEMEDATA>(GetProc(CSharedData::slotCloseThemeData));
            if (pfn != NULL)
                pfn(m_hTheme);
        }
        catch (...)
        {
        }
    }
    m_hTheme = NULL;
}

HRESULT CQKVWinThemeWrapper::DrawThemeBackground(HDC hDC, int iPartId, int iStateId, const RECT* pRect,
                                                 const RECT* pClipRect)
{
    try
    {
        PFNDRAWTHEMEBACKGROUND pfn = ProcAs<PFNDRAWTHEMEBACKGROUND>(GetProc(CSharedData::slotDrawThemeBackground));
        if (pfn != NULL && m_hTheme != NULL && pRect != NULL)
            return pfn(m_hTheme, hDC, iPartId, iStateId, pRect, pClipRect);
    }
    catch (...)
    {
    }
    return E_FAIL;
}

HRESULT CQKVWinThemeWrapper::DrawThemeTextEx(HDC hDC, int iPartId, int iStateId, LPCWSTR pszText, int cchText,
                                             DWORD dwTextFlags, LPRECT pRect, const DTTOPTS* pOptions)
{
    try
    {
        PFNDRAWTHEMETEXTEX pfn = ProcAs<PFNDRAWTHEMETEXTEX>(GetProc(CSharedData::slotDrawThemeTextEx));
        if (pfn != NULL && m_hTheme != NULL && pszText != NULL && pRect != NULL)
            return pfn(m_hTheme, hDC, iPartId, iStateId, pszText, cchText, dwTextFlags, pRect, pOptions);
    }
    catch (...)
    {
    }
    return E_FAIL;
}

HRESULT CQKVWinThemeWrapper::GetThemeColor(int iPartId, int iStateId, int iPropId, COLORREF* pColor)
{
    try
    {
        PFNGETTHEMECOLOR pfn = ProcAs<PFNGETTHEMECOLOR>(GetProc(CSharedData::slotGetThemeColor));
        if (pfn != NULL && m_hTheme != NULL && pColor != NULL)
            return pfn(m_hTheme, iPartId, iStateId, iPropId, pColor);
    }
    catch (...)
    {
    }
    return E_FAIL;
}

HRESULT CQKVWinThemeWrapper::GetThemeInt(int iPartId, int iStateId, int iPropId, int* piVal)
{
    try
    {
        PFNGETTHEMEINT pfn = ProcAs<PFNGETTHEMEINT>(GetProc(CSharedData::slotGetThemeInt));
        if (pfn != NULL && m_hTheme != NULL && piVal != NULL)
            return pfn(m_hTheme, iPartId, iStateId, iPropId, piVal);
    }
    catch (...)
    {
    }
    return E_FAIL;
}

HRESULT CQKVWinThemeWrapper::GetThemePartSize(HDC hDC, int iPartId, int iStateId, RECT* pRect, THEMESIZE eSize,
                                              SIZE* psz)
{
    try
    {
        PFNGETTHEMEPARTSIZE pfn = ProcAs<PFNGETTHEMEPARTSIZE>(GetProc(CSharedData::slotGetThemePartSize));
        if (pfn != NULL && m_hTheme != NULL && psz != NULL)
            return pfn(m_hTheme, hDC, iPartId, iStateId, pRect, eSize, psz);
    }
    catch (...)
    {
    }
    return E_FAIL;
}

BOOL CQKVWinThemeWrapper::GetThemeSysBool(int iBoolId)
{
    try
    {
        PFNGETTHEMESYSBOOL pfn = ProcAs<PFNGETTHEMESYSBOOL>(GetProc(CSharedData::slotGetThemeSysBool));
        if (pfn != NULL)
            return pfn(m_hTheme, iBoolId);
    }
    catch (...)
    {
    }
    return FALSE;
}

HRESULT CQKVWinThemeWrapper::GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars, LPWSTR pszColorBuff,
                                                 int cchMaxColorChars, LPWSTR pszSizeBuff, int cchMaxSizeChars)
{
    try
    {
        ReloadLibrary();
        PFNGETCURRENTTHEMENAME pfn = ProcAs<PFNGETCURRENTTHEMENAME>(GetProc(CSharedData::slotGetCurrentThemeName));
        if (pfn != NULL)
            return pfn(pszThemeFileName, cchMaxNameChars, pszColorBuff, cchMaxColorChars, pszSizeBuff,
                       cchMaxSizeChars);
    }
    catch (...)
    {
    }
    return E_FAIL;
}

BOOL CQKVWinThemeWrapper::IsAppThemed()
{
    // Without a handle of its own the wrapper cannot draw themed, whatever the application says.
    if (m_hTheme == NULL)
        return FALSE;
    try
    {
        PFNISAPPTHEMED pfn = ProcAs<PFNISAPPTHEMED>(GetProc(CSharedData::slotIsAppThemed));
        if (pfn != NULL)
            return pfn();
    }
    catch (...)
    {
    }
    return FALSE;
}

BOOL CQKVWinThemeWrapper::IsThemeActive()
{
    try
    {
        if (m_hTheme == NULL)
            ReloadLibrary();
        PFNISTHEMEACTIVE pfn = ProcAs<PFNISTHEMEACTIVE>(GetProc(CSharedData::slotIsThemeActive));
        if (pfn != NULL)
            return pfn();
    }
    catch (...)
    {
    }
    return FALSE;
}

HPAINTBUFFER CQKVWinThemeWrapper::BeginBufferedPaint(HDC hdcTarget, const RECT* prcTarget, BP_BUFFERFORMAT dwFormat,
                                                     BP_PAINTPARAMS* pPaintParams, HDC* phdc)
{
    try
    {
        PFNBEGINBUFFEREDPAINT pfn = ProcAs<PFNBEGINBUFFEREDPAINT>(GetProc(CSharedData::slotBeginBufferedPaint));
        if (pfn != NULL && prcTarget != NULL && phdc != NULL)
            return pfn(hdcTarget, prcTarget, dwFormat, pPaintParams, phdc);
    }
    catch (...)
    {
    }
    return NULL;
}

void CQKVWinThemeWrapper::EndBufferedPaint(HPAINTBUFFER hBufferedPaint, BOOL fUpdateTarget)
{
    try
    {
        PFNENDBUFFEREDPAINT pfn = ProcAs<PFNENDBUFFEREDPAINT>(GetProc(CSharedData::slotEndBufferedPaint));
        if (pfn != NULL && hBufferedPaint != NULL)
            pfn(hBufferedPaint, fUpdateTarget);
    }
    catch (...)
    {
    }
}

BOOL CQKVWinThemeWrapper::IsAppThemeReady()
{
    if (!IsThemeActive())
        return FALSE;
    return HIWORD(GetSharedData().m_dwComCtlVersion) > 5;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVWinDwmWrapper

CQKVWinDwmWrapper::CSharedData::CSharedData()
    : m_pfnDwmIsCompositionEnabled(NULL), m_pfnDwmDefWindowProc(NULL), m_pfnDwmExtendFrameIntoClientArea(NULL),
      m_hDwmApiDll(::LoadLibraryW(L"dwmapi.dll"))
{
}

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
    if (FAILED(data.m_pfnDwmIsCompositionEnabled(&bEnabled)))
        return FALSE;
    return bEnabled;
}

HRESULT CQKVWinDwmWrapper::DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    CSharedData& data = GetSharedData();
    if (data.m_pfnDwmDefWindowProc == NULL && data.m_hDwmApiDll != NULL)
        data.m_pfnDwmDefWindowProc = ProcAs<PFNDWMDEFWINDOWPROC>(::GetProcAddress(data.m_hDwmApiDll, "DwmDefWindowProc"));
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
    MARGINS margins;
    margins.cxLeftWidth = cxLeftWidth;
    margins.cxRightWidth = cxRightWidth;
    margins.cyTopHeight = cyTopHeight;
    margins.cyBottomHeight = cyBottomHeight;
    return data.m_pfnDwmExtendFrameIntoClientArea(hWnd, &margins);
}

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
