// The process-wide colour manager.
//
// Toolkit painting asks QKVGetColorManager() for its colours. Any colour argument is either a real
// COLORREF or one of the 63 colour indices: 0 black, 1-29 the Windows system colours by their
// GetSysColor numbers, 30-61 colours derived from them (blends pushed apart so that they stay
// distinguishable), 62 unused. Each index may carry an application override that survives
// RefreshColors. The manager also recognises the Windows visual style in use (classic, Luna blue,
// olive, silver, Royale, Aero) and fills ten gradients to match it.
#pragma once

#include <framework/CmdTarget.h>
#include "common/QKVPaintManagerColor.h"

enum QKVWinTheme
{
    qkvWinThemeClassic = 0,    // classic, no visual style, or a style not recognised
    qkvWinThemeLunaBlue = 1,
    qkvWinThemeLunaOlive = 2,
    qkvWinThemeLunaSilver = 3,
    qkvWinThemeRoyale = 4,
    qkvWinThemeAero = 5,
    qkvWinThemeDetected = 6,   // not a theme: report the detected one
    qkvWinThemeSystem = 7      // not a theme: report the detected one
};

#define QKV_COLOR_COUNT 63

class CQKVColorManager : public CCmdTarget
{
public:
    // Stands in for GetSysColor for indices 1-29.
    typedef COLORREF(AFX_CDECL* PFNGETSYSCOLOR)(int nIndex);

    CQKVColorManager();
    virtual ~CQKVColorManager();

    // For 0-62: the override when set, else the computed entry; any other value is a colour and is
    // returned unchanged.
    COLORREF GetColor(DWORD nIndex) const
    {
        if (nIndex >= QKV_COLOR_COUNT)
            return (COLORREF)nIndex;
        COLORREF clr = m_arrCustomColor[nIndex];
        return clr != (COLORREF)-1 ? clr : m_arrStandardColor[nIndex];
    }
    // The computed entry without the override; -1 for an index outside 0-62.
    COLORREF GetStandardColor(int nIndex) const;
    // The Luna entry (-1 when the theme has none or the index is outside 0-62).
    COLORREF GetLunaColor(int nIndex) const;

    // Overrides one index (-1 removes the override) or several at once.
    void SetColor(int nIndex, COLORREF clr);
    void SetColors(int cElements, const int* pIndices, const COLORREF* pColors);
    // Removes every override.
    void ResetCustomColors();

    // Recomputes the system, derived and Luna colours and the seven theme gradients.
    void RefreshColors();

    // The theme selection, or the detected theme when the selection is 6 or 7.
    int GetCurrentSystemTheme() const;
    // The theme found by the last RefreshColors.
    int GetWinThemeWrapperTheme() const { return m_winThemeWrapperTheme; }
    // Chooses the theme to report (qkvWinThemeDetected to follow the system again); takes effect on
    // the colours at the next RefreshColors.
    void SetCurrentSystemTheme(int nTheme) { m_systemTheme = nTheme; }

    BOOL IsLunaColorsDisabled() const { return m_bLunaColorsDisabled; }
    void SetLunaColorsDisabled(BOOL bDisabled) { m_bLunaColorsDisabled = bDisabled; }
    void EnableRoyaleDetection(BOOL bEnable) { m_bDetectRoyaleTheme = bEnable; }
    void EnableAeroDetection(BOOL bEnable) { m_bDetectAeroTheme = bEnable; }
    void SetGetSysColorPtr(PFNGETSYSCOLOR pfn) { m_pfnGetSysColor = pfn; }
    PFNGETSYSCOLOR GetGetSysColorPtr() const { return m_pfnGetSysColor; }

    // The theme that a visual-style file and colour-scheme name stand for, under the current
    // detection switches (names compared without regard to case).
    int GetThemeFromNames(LPCWSTR lpszThemeFile, LPCWSTR lpszColorScheme) const;

public:
    // Per channel (A * p + B * (d - p) + d / 2) / d, with d = 100 for p below 100, else 1000.
    static COLORREF AFX_CDECL BlendColors(COLORREF clrA, COLORREF clrB, int nWeight);
    // TRUE when hDC (or, without one, the desktop) has 1 to 8 bits per pixel.
    static BOOL AFX_CDECL IsLowResolution(HDC hDC = NULL);
    // For tests: the answer IsLowResolution gives (TRUE/FALSE), with a DC or without, or -1 to ask the
    // device.
    static void AFX_CDECL SetLowResolutionOverride(int nOverride);

    // Contrast arithmetic in the weighted colour space (R * 195/255, G * 390/255, B * 65/255).
    static float AFX_CDECL ColorDistance(COLORREF clrA, COLORREF clrB);
    static BOOL AFX_CDECL IsColorDistanceGreater(COLORREF clrA, COLORREF clrB, BOOL bRelative, double dTolerance);
    // clrB along its own direction, made darker or lighter until it lies the (scaled) tolerance away from clrA.
    static COLORREF AFX_CDECL MoveColorAway(COLORREF clrA, COLORREF clrB, double dTolerance);
    // The point on the line from clrB to clrA that lies exactly the (scaled) tolerance away from clrA.
    static COLORREF AFX_CDECL MoveColorTowards(COLORREF clrA, COLORREF clrB, double dTolerance);

protected:
    int DetectWinTheme(BOOL bLowResolution) const;
    void RefreshLunaColors();
    void RefreshGradientColors(BOOL bLowResolution);

public:
    CQKVPaintManagerColorGradient grcGradient1;
    CQKVPaintManagerColorGradient grcGradient2;
    CQKVPaintManagerColorGradient grcGradient3;
    CQKVPaintManagerColorGradient grcGradient4;
    CQKVPaintManagerColorGradient grcGradient5;
    CQKVPaintManagerColorGradient grcGradient6;
    CQKVPaintManagerColorGradient grcGradient7;
    CQKVPaintManagerColorGradient grcHighlightChecked;
    CQKVPaintManagerColorGradient grcHighlightPushed;
    CQKVPaintManagerColorGradient grcHighlightHot;

protected:
    BOOL m_bDetectRoyaleTheme;
    BOOL m_bDetectAeroTheme;
    BOOL m_bLunaColorsDisabled;
    COLORREF m_arrStandardColor[QKV_COLOR_COUNT];
    COLORREF m_arrCustomColor[QKV_COLOR_COUNT];
    COLORREF m_arrLunaColor[QKV_COLOR_COUNT];
    PFNGETSYSCOLOR m_pfnGetSysColor;
    int m_systemTheme;
    int m_winThemeWrapperTheme;
};

// The process-wide manager, created (and its colours computed) on first use.
CQKVColorManager* AFXAPI QKVGetColorManager();
// RefreshColors on the process-wide manager (metric refreshes, WM_SYSCOLORCHANGE).
void AFXAPI QKVRefreshColors();
