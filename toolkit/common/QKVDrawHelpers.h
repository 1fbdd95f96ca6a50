// Drawing primitives shared by every toolkit paint routine.
//
// QKVGetDrawHelpers() gives the process-wide CQKVDrawHelpers, which binds the optional msimg32
// functions (GradientFill, AlphaBlend, TransparentBlt) and fills gradients, falling back to a
// line-by-line fill where msimg32 is missing. Around it: colour arithmetic, right-to-left layout
// (GDI32 GetLayout/SetLayout, bound at run time), rectangles taken from windows, window-class
// registration, font-face choice, mnemonic stripping, a splitter drag tracker, a halftone fill and a
// bitmap-to-icon conversion. The scoped DC guards live in QKVDCGuards.h, included here.
#pragma once

#include <framework/Gdi.h>
#include <framework/String.h>
#include <framework/Wnd.h>

#include "common/QKVDCGuards.h"

/////////////////////////////////////////////////////////////////////////////
// Colour arithmetic (COLORREF is 0x00BBGGRR)

// Per channel A * factor + B * (1 - factor), truncated, capped at 255.
COLORREF BlendColors(COLORREF crA, COLORREF crB, double fFactor);
COLORREF DarkenColor(long lScale, COLORREF lColor);
COLORREF LightenColor(long lScale, COLORREF lColor);
// Packed HSL: hue 0-239 in the lowest byte, saturation 0-240 in the next, luminance 0-240 in the third.
DWORD RGBtoHSL(COLORREF rgb);
COLORREF HSLtoRGB(DWORD hsl);
int HueToRGB(int m1, int m2, int h);
// 8 bits per pixel or fewer (the desktop for a null DC).
BOOL IsLowResolutionDC(HDC hDC);
// A printer's (or plotter's) DC: its driver cannot read back what is on the page, and it turns only plain
// pictures into its own language: no alpha, no gradients, pattern brushes in one colour pair and 8 by 8.
BOOL IsPrinterDC(HDC hDC);
// A top-down 24-bit DIB section, the opaque picture a printer's driver takes as it is; *ppBits (when given)
// receives its pixels. NULL for an empty size or when none can be made.
HBITMAP CreateOpaqueDIBSection(HDC hDC, int cx, int cy, void** ppBits = NULL);

/////////////////////////////////////////////////////////////////////////////
// Layout, windows and fonts

// GDI32 GetLayout/SetLayout when the system has them; otherwise left to right.
DWORD GetDCLayout(HDC hDC);
void SetDCLayout(HDC hDC, DWORD dwLayout);
BOOL IsContextRTL(CDC* pDC);
void SetContextLayout(CDC* pDC, DWORD dwLayout);
// Swaps VK_LEFT and VK_RIGHT for a right-to-left window.
void AdjustArrowKeyForLayout(CWnd* pWnd, UINT& nChar);
// Screen point to window-rectangle coordinates (mirrored for a right-to-left window).
void ScreenToWindow(CWnd* pWnd, LPPOINT lpPoint);
// TRUE when the foreground window is the last active popup of hWnd's top-most owner.
BOOL IsTopParentActive(HWND hWnd);
BOOL GetIconLogFont(LOGFONT* pLogFont);
// Polygon with the DC's current pen and brush, or with a pen and brush of clr.
void DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2);
void DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr);
// Registers a class with DefWindowProc and the arrow cursor; TRUE also when it already exists.
BOOL RegisterWindowClass(HINSTANCE hInstance, LPCTSTR lpszClassName, UINT style, HICON hIcon = 0,
                         HBRUSH hbrBackground = 0);
// The application's default printer setup; FALSE without an application or a printer.
BOOL GetDefaultPrinterHandles(HGLOBAL& hDevMode, HGLOBAL& hDevNames);
void GetWindowTextString(HWND hWnd, CString& strText);
CString GetTopLevelWindowTitle(CWnd* pWnd);
// Removes every '&' that is not followed by another '&'.
void StripMnemonics(CString& strText);
void StripMnemonicsInPlace(LPTSTR lpszText);
BOOL FontExists(LPCTSTR lpszFaceName);
CString GetDefaultFontFace(BOOL bUseTahoma);
// A checker of button face and button highlight.
void FillHalftoneRect(CDC* pDC, const RECT* lpRect);
// FillRect and FillRgn that a printer gets right with any brush: a pattern brush in colours, or of another
// size than 8 by 8, is tiled into an opaque 24-bit picture first and that is printed. Elsewhere the plain calls.
void FillRectForDevice(CDC* pDC, const RECT& rc, CBrush* pBrush);
void FillRgnForDevice(CDC* pDC, CRgn* pRgn, CBrush* pBrush);

class CQKVPaintManagerColorGradient;

class CQKVDrawHelpers
{
public:
    typedef BOOL(WINAPI* PFNALPHABLEND)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    typedef BOOL(WINAPI* PFNTRANSPARENTBLT)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
    typedef BOOL(WINAPI* PFNGRADIENTFILL)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

    CQKVDrawHelpers();
    virtual ~CQKVDrawHelpers();

    // msimg32 GradientFill; FALSE when the system has none.
    BOOL CallGradientFill(HDC hDC, PTRIVERTEX pVertices, ULONG nVertices, PVOID pMesh, ULONG nMeshElements,
                          ULONG dwMode);

    // From-colour at the left (horizontal) or top edge to to-colour at the opposite edge.
    void GradientFill(CDC* pDC, const RECT* lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz);
    // The part of that gradient inside lpRectClip (the whole gradient for null), in the colours
    // the full gradient has there.
    void GradientFillClipped(CDC* pDC, const RECT* lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz,
                             const RECT* lpRectClip);
    // Light to dark; when the factor is not 0.5, two pieces meeting at BlendColors(light, dark, factor).
    void GradientFillColorGradient(CDC* pDC, const RECT* lpRect, const CQKVPaintManagerColorGradient& grc,
                                   BOOL bHorz, const RECT* lpRectClip = NULL);

    // Removes the four corner pixels of rc from the clip region.
    void ExcludeCorners(CDC* pDC, CRect rc);
    // lpPoints holds (pixel, offset) pairs: each pixel becomes the average of itself and the pixel at
    // the offset. A trailing point without its offset is ignored.
    void AveragePixelPairs(CDC* pDC, const POINT* lpPoints, int nCount);

    // The free helpers, also reachable through the class.
    static COLORREF BlendColors(COLORREF crA, COLORREF crB, double fFactor) { return ::BlendColors(crA, crB, fFactor); }
    static COLORREF DarkenColor(long lScale, COLORREF lColor) { return ::DarkenColor(lScale, lColor); }
    static COLORREF LightenColor(long lScale, COLORREF lColor) { return ::LightenColor(lScale, lColor); }
    static DWORD RGBtoHSL(COLORREF rgb) { return ::RGBtoHSL(rgb); }
    static COLORREF HSLtoRGB(DWORD hsl) { return ::HSLtoRGB(hsl); }
    static BOOL IsLowResolutionDC(HDC hDC) { return ::IsLowResolutionDC(hDC); }
    static DWORD GetDCLayout(HDC hDC) { return ::GetDCLayout(hDC); }
    static void SetDCLayout(HDC hDC, DWORD dwLayout) { ::SetDCLayout(hDC, dwLayout); }
    static BOOL IsContextRTL(CDC* pDC) { return ::IsContextRTL(pDC); }
    static void SetContextLayout(CDC* pDC, DWORD dwLayout) { ::SetContextLayout(pDC, dwLayout); }
    static void AdjustArrowKeyForLayout(CWnd* pWnd, UINT& nChar) { ::AdjustArrowKeyForLayout(pWnd, nChar); }
    static void ScreenToWindow(CWnd* pWnd, LPPOINT lpPoint) { ::ScreenToWindow(pWnd, lpPoint); }
    static BOOL IsTopParentActive(HWND hWnd) { return ::IsTopParentActive(hWnd); }
    static BOOL GetIconLogFont(LOGFONT* pLogFont) { return ::GetIconLogFont(pLogFont); }
    static void DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2) { ::DrawTriangle(pDC, pt0, pt1, pt2); }
    static void DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr)
    {
        ::DrawTriangle(pDC, pt0, pt1, pt2, clr);
    }
    static BOOL RegisterWindowClass(HINSTANCE hInstance, LPCTSTR lpszClassName, UINT style, HICON hIcon = 0,
                                    HBRUSH hbrBackground = 0)
    {
        return ::RegisterWindowClass(hInstance, lpszClassName, style, hIcon, hbrBackground);
    }
    static BOOL GetDefaultPrinterHandles(HGLOBAL& hDevMode, HGLOBAL& hDevNames)
    {
        return ::GetDefaultPrinterHandles(hDevMode, hDevNames);
    }
    static CString GetTopLevelWindowTitle(CWnd* pWnd) { return ::GetTopLevelWindowTitle(pWnd); }
    static void StripMnemonics(CString& strText) { ::StripMnemonics(strText); }
    static void StripMnemonicsInPlace(LPTSTR lpszText) { ::StripMnemonicsInPlace(lpszText); }
    static BOOL FontExists(LPCTSTR lpszFaceName) { return ::FontExists(lpszFaceName); }
    static CString GetDefaultFontFace(BOOL bUseTahoma) { return ::GetDefaultFontFace(bUseTahoma); }
    static void FillHalftoneRect(CDC* pDC, const RECT* lpRect) { ::FillHalftoneRect(pDC, lpRect); }

protected:
    void GradientFillSlow(CDC* pDC, const RECT* lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz);
    void GradientFillFast(CDC* pDC, const RECT* lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz);

public:
    // Callers test these for null and call them with the msimg32 argument lists.
    PFNALPHABLEND m_pfnAlphaBlend;
    PFNTRANSPARENTBLT m_pfnTransparentBlt;

protected:
    PFNGRADIENTFILL m_pfnFastGradientFill;
    HMODULE m_hMsImgDll;
};

// The process-wide draw helpers, created on first use.
CQKVDrawHelpers* AFXAPI QKVGetDrawHelpers();

/////////////////////////////////////////////////////////////////////////////
// Rectangles and points taken from windows; empty when there is no window.

class CQKVEmptyRect : public CRect
{
public:
    CQKVEmptyRect() : CRect(0, 0, 0, 0) {}
};

class CQKVWindowRect : public CRect
{
public:
    explicit CQKVWindowRect(HWND hWnd);
    explicit CQKVWindowRect(const CWnd* pWnd);
};

class CQKVClientRect : public CRect
{
public:
    explicit CQKVClientRect(HWND hWnd);
    explicit CQKVClientRect(const CWnd* pWnd);
};

class CQKVClientCursorPos : public CPoint
{
public:
    explicit CQKVClientCursorPos(const CWnd* pWnd);
};

/////////////////////////////////////////////////////////////////////////////

// Drags a splitter bar's rectangle across the desktop until the button is released (TRUE) or
// Escape is pressed or the capture is lost (FALSE).
class CQKVSplitterTracker
{
public:
    explicit CQKVSplitterTracker(BOOL bSolid = FALSE);

    void DrawTrackerRect(CRect rc);
    BOOL Track(CWnd* pTrackWnd, CRect rcAvail, CRect& rectTracker, CPoint point, BOOL bHoriz);
    void SetBoundRect(CRect rcBoundRect) { m_rcBoundRect = rcBoundRect; }

protected:
    CDC* m_pDC;
    BOOL m_bSolid;
    CRect m_rcBoundRect;
};

// Turns a plain bitmap into an icon whose top-left pixel colour is transparent.
class CQKVBitmapHandle
{
public:
    explicit CQKVBitmapHandle(HBITMAP hBitmap) : m_hBitmap(hBitmap) {}

    // -1 when the handle is not a bitmap.
    COLORREF GetTopLeftPixel() const;
    // Null on failure; the caller destroys the icon.
    HICON CreateIcon() const;

protected:
    HBITMAP m_hBitmap;
};
