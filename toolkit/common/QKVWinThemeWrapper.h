// Guarded access to the Windows visual styles (uxtheme) and desktop composition (dwmapi).
//
// The toolkit must run where UXTHEME.DLL or dwmapi.dll are missing, so nothing here is linked
// against them: every entry point is looked up by name on first use, and a missing library, a
// missing function or an exception inside a call gives a fixed "unavailable" result instead of an
// error. A CQKVWinThemeWrapper holds one theme handle; the entry-point tables are process-wide.
#pragma once

#include <framework/Core.h>
#include <uxtheme.h>

class CQKVWinThemeWrapper
{
public:
    // One entry-point table: a slot per uxtheme function the wrapper can forward, the module they
    // come from and the common-controls version. Slots are filled lazily, without locking.
    class CSharedData
    {
    public:
        enum
        {
            slotOpenThemeData,
            slotCloseThemeData,
            slotDrawThemeBackground,
            slotDrawThemeText,
            slotGetThemeBackgroundContentRect,
            slotGetThemeBackgroundExtent,
            slotGetThemePartSize,
            slotGetThemeTextExtent,
            slotGetThemeTextMetrics,
            slotGetThemeBackgroundRegion,
            slotHitTestThemeBackground,
            slotDrawThemeEdge,
            slotDrawThemeIcon,
            slotIsThemePartDefined,
            slotIsThemeBackgroundPartiallyTransparent,
            slotGetThemeColor,
            slotGetThemeMetric,
            slotGetThemeString,
            slotGetThemeBool,
            slotGetThemeInt,
            slotGetThemeEnumValue,
            slotGetThemePosition,
            slotGetThemeFont,
            slotGetThemeRect,
            slotGetThemeMargins,
            slotGetThemeIntList,
            slotGetThemePropertyOrigin,
            slotSetWindowTheme,
            slotGetThemeFilename,
            slotGetThemeSysColor,
            slotGetThemeSysColorBrush,
            slotGetThemeSysBool,
            slotGetThemeSysSize,
            slotGetThemeSysFont,
            slotGetThemeSysString,
            slotGetThemeSysInt,
            slotIsThemeActive,
            slotIsAppThemed,
            slotGetWindowTheme,
            slotEnableThemeDialogTexture,
            slotIsThemeDialogTextureEnabled,
            slotGetThemeAppProperties,
            slotSetThemeAppProperties,
            slotGetCurrentThemeName,
            slotGetThemeDocumentationProperty,
            slotDrawThemeParentBackground,
            slotEnableTheming,
            slotDrawThemeTextEx,
            slotBeginBufferedPaint,
            slotEndBufferedPaint,
            slotBufferedPaintInit,
            slotBufferedPaintUnInit,
            slotCount
        };

        // Loads UXTHEME.DLL (NULL when missing) and reads the common-controls version.
        CSharedData();
        // A table over a module of the caller's choice (NULL: no uxtheme) and a given
        // common-controls version; used where a table must not depend on the running system.
        CSharedData(HMODULE hThemeDll, DWORD dwComCtlVersion);

        // The entry point of a slot, looked up by name when still empty and the module is loaded.
        FARPROC GetProc(int nSlot);
        // Empties every slot.
        void Reset();
        // The exported name of a slot's function.
        static LPCSTR AFX_CDECL GetProcName(int nSlot);

        FARPROC m_rgpfn[slotCount];
        HMODULE m_hThemeDll;
        DWORD m_dwComCtlVersion;  // major version in the high word
    };

public:
    explicit CQKVWinThemeWrapper(BOOL bUseSharedDataB = FALSE);
    virtual ~CQKVWinThemeWrapper();

    HTHEME OpenThemeData(HWND hWnd, LPCWSTR pszClassList);
    void CloseThemeData();
    HRESULT DrawThemeBackground(HDC hDC, int iPartId, int iStateId, const RECT* pRect, const RECT* pClipRect);
    HRESULT DrawThemeTextEx(HDC hDC, int iPartId, int iStateId, LPCWSTR pszText, int cchText, DWORD dwTextFlags,
                            LPRECT pRect, const DTTOPTS* pOptions);
    HRESULT GetThemeColor(int iPartId, int iStateId, int iPropId, COLORREF* pColor);
    HRESULT GetThemeInt(int iPartId, int iStateId, int iPropId, int* piVal);
    HRESULT GetThemePartSize(HDC hDC, int iPartId, int iStateId, RECT* pRect, THEMESIZE eSize, SIZE* psz);
    BOOL GetThemeSysBool(int iBoolId);
    HRESULT GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars, LPWSTR pszColorBuff,
                                int cchMaxColorChars, LPWSTR pszSizeBuff, int cchMaxSizeChars);
    // FALSE whenever no theme handle is held, whatever the application's state.
    BOOL IsAppThemed();
    BOOL IsThemeActive();
    HPAINTBUFFER BeginBufferedPaint(HDC hdcTarget, const RECT* prcTarget, BP_BUFFERFORMAT dwFormat,
                                    BP_PAINTPARAMS* pPaintParams, HDC* phdc);
    void EndBufferedPaint(HPAINTBUFFER hBufferedPaint, BOOL fUpdateTarget);

    BOOL HasThemeData() const { return m_hTheme != NULL; }
    HTHEME GetThemeHandle() const { return m_hTheme; }
    // Visual styles are active and the common controls are version 6 or later.
    BOOL IsAppThemeReady();

    // The private table when one is set, else the process-wide override, else table A or B.
    CSharedData& GetSharedData() const;
    // Table B only: when UXTHEME.DLL now sits at another address, take the new module and empty
    // the slots so fresh entry points are looked up.
    void ReloadLibrary();

    // Gives the wrapper its own table (owned, deleted with the wrapper); NULL returns to the shared ones.
    void SetSharedData(CSharedData* pData);

    // Makes every wrapper without a private table use pData (not owned) instead of tables A and B;
    // NULL restores them. Returns the previous override. Lets tests stand in for the visual styles.
    static CSharedData* AFX_CDECL SetSharedDataOverride(CSharedData* pData);

    // The two process-wide tables, created on first use.
    static CSharedData& AFX_CDECL GetSharedDataA();
    static CSharedData& AFX_CDECL GetSharedDataB();

protected:
    FARPROC GetProc(int nSlot);

protected:
    HTHEME m_hTheme;
    BOOL m_bUseSharedDataB;
    CSharedData* m_pSharedData;

private:
    CQKVWinThemeWrapper(const CQKVWinThemeWrapper&) = delete;
    CQKVWinThemeWrapper& operator=(const CQKVWinThemeWrapper&) = delete;
};

// Desktop composition, for the frame skin; no instance state.
class CQKVWinDwmWrapper
{
public:
    typedef HRESULT(WINAPI* PFNDWMISCOMPOSITIONENABLED)(BOOL* pfEnabled);
    typedef BOOL(WINAPI* PFNDWMDEFWINDOWPROC)(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
    typedef HRESULT(WINAPI* PFNDWMEXTENDFRAMEINTOCLIENTAREA)(HWND hWnd, const MARGINS* pMarInset);

    // The process-wide table: dwmapi.dll (NULL when missing) and its three entry points, looked up
    // on first use when still NULL.
    class CSharedData
    {
    public:
        CSharedData();

        PFNDWMISCOMPOSITIONENABLED m_pfnDwmIsCompositionEnabled;
        PFNDWMDEFWINDOWPROC m_pfnDwmDefWindowProc;
        PFNDWMEXTENDFRAMEINTOCLIENTAREA m_pfnDwmExtendFrameIntoClientArea;
        HMODULE m_hDwmApiDll;
    };

    CQKVWinDwmWrapper() {}

    // FALSE when dwmapi is unavailable or the query fails.
    BOOL IsCompositionEnabled();
    // S_OK when the composition manager handled the message (*plResult holds its answer), S_FALSE
    // when it did not, E_FAIL when dwmapi is unavailable.
    HRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
    HRESULT ExtendFrameIntoClientArea(HWND hWnd, int cxLeftWidth, int cyTopHeight, int cxRightWidth,
                                      int cyBottomHeight);
    // Called once by the application at start-up, before its windows exist.
    void SetProcessDPIAware();

    static CSharedData& AFX_CDECL GetSharedData();
};
