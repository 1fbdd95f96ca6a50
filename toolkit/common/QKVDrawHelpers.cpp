/*
 * Draws gradients, patterns and triangles, does colour arithmetic, and wraps the window, layout,
 * font, text and printer queries that painting needs. Gradient requests narrow down to
 * GradientFill, which chooses a flat fill, the system's gradient call or bands mixed by
 * BlendColors. Pattern fills go straight to the DC except on printers, where awkward brushes are
 * first tiled into a picture. Entry points from msimg32 and GDI32 are looked up at run time and
 * kept for later calls, so a missing one leads to a fallback. A modal splitter drag and two bitmap
 * readers close the file.
 */
#include "common/QKVDrawHelpers.h"

#include "common/QKVColorManager.h"
#include "common/QKVOsVersionInfo.h"
#include "common/QKVPaintManagerColor.h"
#include "common/QKVResourceManager.h"

#include <framework/ModuleState.h>
#include <framework/WinApp.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------------------------------------------
// CQKVDrawHelpers

CQKVDrawHelpers::CQKVDrawHelpers()
    : m_pfnAlphaBlend(NULL), m_pfnTransparentBlt(NULL), m_pfnFastGradientFill(NULL), m_hMsImgDll(NULL)
{
    // Loaded once and never freed: the entry points are handed out to callers for the whole run.
    m_hMsImgDll = ::LoadLibraryW(L"msimg32.dll");
    // Without the library, or without one of its exports, the matching pointer is null.
    // GradientFill tests for that and falls back to drawing bands.
    if (m_hMsImgDll != NULL)
    {
        m_pfnFastGradientFill = reinterpret_cast<PFNGRADIENTFILL>(::GetProcAddress(m_hMsImgDll, "GradientFill"));
        m_pfnAlphaBlend = reinterpret_cast<PFNALPHABLEND>(::GetProcAddress(m_hMsImgDll, "AlphaBlend"));
        m_pfnTransparentBlt = reinterpret_cast<PFNTRANSPARENTBLT>(::GetProcAddress(m_hMsImgDll, "TransparentBlt"));
    }
}

CQKVDrawHelpers::~CQKVDrawHelpers()
{
}

CQKVDrawHelpers* AFXAPI QKVGetDrawHelpers()
{
    // Built on the first call, which is also when msimg32 gets loaded. The object is static, so
    // callers must not delete it.
    static CQKVDrawHelpers s_drawHelpers;
    return &s_drawHelpers;
}

BOOL CQKVDrawHelpers::CallGradientFill(HDC hDC, PTRIVERTEX pVertices, ULONG nVertices, PVOID pMesh,
                                       ULONG nMeshElements, ULONG dwMode)
{
    // FALSE can mean either that the entry point is missing or that the system call itself failed.
    if (m_pfnFastGradientFill == NULL)
        return FALSE;
    return m_pfnFastGradientFill(hDC, pVertices, nVertices, pMesh, nMeshElements, dwMode);
}

void CQKVDrawHelpers::GradientFill(CDC* pDC, const RECT* lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz)
{
    if (lpRect == NULL || ::IsRectEmpty(lpRect) || pDC == NULL || pDC->GetSafeHdc() == NULL)
        return;

    // A device with few colours gets crFrom alone, and crTo is ignored there.
    if (IsLowResolutionDC(pDC->GetSafeHdc()) || crFrom == crTo)
    {
        pDC->FillSolidRect(lpRect, crFrom);
        return;
    }

    // A printer's driver makes a broken picture of a gradient: it gets solid bands instead.
    if (m_pfnFastGradientFill == NULL || (IsContextRTL(pDC) && QKVGetOsVersionInfo()->IsWin9x()) ||
        IsPrinterDC(pDC->GetSafeHdc()))
        GradientFillSlow(pDC, lpRect, crFrom, crTo, bHorz);
    else
        GradientFillFast(pDC, lpRect, crFrom, crTo, bHorz);
}

void CQKVDrawHelpers::GradientFillFast(CDC* pDC, const RECT* lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz)
{
    TRIVERTEX vert[2];
    vert[0].x = lpRect->left;
    vert[0].y = lpRect->top;
    // TRIVERTEX channels are 16 bits wide with the 8-bit value in the high byte, so 0x80 becomes
    // 0x8000 and 0xFF becomes 0xFF00.
    vert[0].Red = (COLOR16)(GetRValue(crFrom) << 8);
    vert[0].Green = (COLOR16)(GetGValue(crFrom) << 8);
    vert[0].Blue = (COLOR16)(GetBValue(crFrom) << 8);
    vert[0].Alpha = 0;

    vert[1].x = lpRect->right;
    vert[1].y = lpRect->bottom;
    vert[1].Red = (COLOR16)(GetRValue(crTo) << 8);
    vert[1].Green = (COLOR16)(GetGValue(crTo) << 8);
    vert[1].Blue = (COLOR16)(GetBValue(crTo) << 8);
    vert[1].Alpha = 0;

    // One mesh rectangle whose corners are vertex 0 (upper left) and vertex 1 (lower right). The
    // mode decides whether the colour runs across or down between them.
    GRADIENT_RECT gRect = {0, 1};
    CallGradientFill(pDC->GetSafeHdc(), vert, 2, &gRect, 1, bHorz ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void CQKVDrawHelpers::GradientFillSlow(CDC* pDC, const RECT* lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz)
{
    // The sizes are divisors below, so they are kept at 1 or more.
    int nWidth = std::max<int>(1, lpRect->right - lpRect->left);
    int nHeight = std::max<int>(1, lpRect->bottom - lpRect->top);

    // Only the visible part is drawn: a line per pixel is the slow part.
    CRect rcClip;
    pDC->GetClipBox(&rcClip);
    CRect rcVisible(lpRect);
    // An empty clip box is not taken as "nothing visible": in that case the whole rectangle is
    // drawn.
    if (!rcClip.IsRectEmpty())
        rcVisible.IntersectRect(&rcClip, lpRect);
    if (rcVisible.IsRectEmpty())
        return;

    if (bHorz)
    {
        for (int x = rcVisible.left; x < rcVisible.right; x++)
        {
            // The position is measured from the full rectangle's left edge, not the visible
            // part's, so a partial repaint gets the same colours. In a width of 100, the column 25
            // from the left gets 0.75 of crFrom, and the last column still holds 0.01 of it.
            double fFactor = 1.0 - (double)(x - lpRect->left) / nWidth;
            pDC->FillSolidRect(x, rcVisible.top, 1, rcVisible.Height(), BlendColors(crFrom, crTo, fFactor));
        }
    }
    else
    {
        for (int y = rcVisible.top; y < rcVisible.bottom; y++)
        {
            double fFactor = 1.0 - (double)(y - lpRect->top) / nHeight;
            pDC->FillSolidRect(rcVisible.left, y, rcVisible.Width(), 1, BlendColors(crFrom, crTo, fFactor));
        }
    }
}

// Fills the part of a gradient that lies in the clip rectangle, with the colours the full gradient has at
// the clip's edges, so a partial repaint matches the whole.
void CQKVDrawHelpers::GradientFillClipped(CDC* pDC, const RECT* lpRect, COLORREF crFrom, COLORREF crTo,
                                          BOOL bHorz, const RECT* lpRectClip)
{
    if (lpRectClip == NULL)
    {
        GradientFill(pDC, lpRect, crFrom, crTo, bHorz);
        return;
    }
    if (lpRect == NULL)
        return;

    const CRect rcFull(lpRect);
    const CRect rcClip(lpRectClip);
    CRect rc(rcFull);
    COLORREF clrFrom = crFrom, clrTo = crTo;

    // The edge colours of the piece are those the full gradient has there.
    if (bHorz)
    {
        // Across the direction of the gradient the colour doesn't change, so plain clipping is
        // enough. If nothing is left, GradientFill turns the empty rectangle away.
        rc.top = std::max(rc.top, rcClip.top);
        rc.bottom = std::min(rc.bottom, rcClip.bottom);
        // Leaving when the two don't overlap also keeps a zero width out of the divisions below:
        // with left equal to right, a clip edge that would reach a division has already returned
        // here.
        if (rcClip.right <= rcFull.left || rcClip.left >= rcFull.right)
            return;
        int nWidth = rcFull.Width();
        if (rcClip.left > rcFull.left)
        {
            rc.left = rcClip.left;
            // The factor is crFrom's share, which is the distance still to go to the right edge.
            // For a full span of 0 to 200 clipped to 50 to 150, the left edge gets 150/200 = 0.75
            // and the right edge 50/200 = 0.25.
            clrFrom = BlendColors(crFrom, crTo, (double)(rcFull.right - rcClip.left) / nWidth);
        }
        if (rcClip.right < rcFull.right)
        {
            rc.right = rcClip.right;
            clrTo = BlendColors(crFrom, crTo, (double)(rcFull.right - rcClip.right) / nWidth);
        }
    }
    else
    {
        rc.left = std::max(rc.left, rcClip.left);
        rc.right = std::min(rc.right, rcClip.right);
        if (rcClip.bottom <= rcFull.top || rcClip.top >= rcFull.bottom)
            return;
        int nHeight = rcFull.Height();
        if (rcClip.top > rcFull.top)
        {
            rc.top = rcClip.top;
            // Same reckoning downwards: the share of crFrom is the distance left to the bottom
            // edge over the full height.
            clrFrom = BlendColors(crFrom, crTo, (double)(rcFull.bottom - rcClip.top) / nHeight);
        }
        if (rcClip.bottom < rcFull.bottom)
        {
            rc.bottom = rcClip.bottom;
            clrTo = BlendColors(crFrom, crTo, (double)(rcFull.bottom - rcClip.bottom) / nHeight);
        }
    }

    GradientFill(pDC, &rc, clrFrom, clrTo, bHorz);
}

void CQKVDrawHelpers::GradientFillColorGradient(CDC* pDC, const RECT* lpRect,
                                                const CQKVPaintManagerColorGradient& grc, BOOL bHorz,
                                                const RECT* lpRectClip)
{
    if (lpRect == NULL)
        return;
    COLORREF clrLight = grc.clrLight.GetColor();
    COLORREF clrDark = grc.clrDark.GetColor();

    // At one half the middle colour lies on the straight line between the two ends, so a single
    // gradient does the work of two.
    if (grc.fGradientFactor == 0.5f)
    {
        GradientFillClipped(pDC, lpRect, clrLight, clrDark, bHorz, lpRectClip);
        return;
    }

    // The factor is the light colour's share at the centre: 0.75 puts a mostly light colour there,
    // so the first half changes slowly and the second half quickly.
    COLORREF clrMiddle = BlendColors(clrLight, clrDark, grc.fGradientFactor);
    CRect rc(lpRect);
    CRect rcFirst(rc), rcSecond(rc);
    if (bHorz)
    {
        // An odd pixel goes to the first half: a width of 101 splits into 51 and 50. The second
        // half starts exactly where the first ends, so there is neither gap nor overlap.
        rcFirst.right = rc.right - rc.Width() / 2;
        rcSecond.left = rcFirst.right;
    }
    else
    {
        rcFirst.bottom = rc.bottom - rc.Height() / 2;
        rcSecond.top = rcFirst.bottom;
    }
    // Both halves get the same clip rectangle, and a half lying wholly outside it is dropped by
    // GradientFillClipped.
    GradientFillClipped(pDC, &rcFirst, clrLight, clrMiddle, bHorz, lpRectClip);
    GradientFillClipped(pDC, &rcSecond, clrMiddle, clrDark, bHorz, lpRectClip);
}

// Takes the four corner pixels out of the clip region, so that later drawing leaves them as they
// are. The clip stays changed on return; a caller that needs the old one must save and restore the
// DC.
void CQKVDrawHelpers::ExcludeCorners(CDC* pDC, CRect rc)
{
    if (pDC == NULL || pDC->GetSafeHdc() == NULL)
        return;
    pDC->ExcludeClipRect(rc.left, rc.top, rc.left + 1, rc.top + 1);
    pDC->ExcludeClipRect(rc.right - 1, rc.top, rc.right, rc.top + 1);
    pDC->ExcludeClipRect(rc.left, rc.bottom - 1, rc.left + 1, rc.bottom);
    pDC->ExcludeClipRect(rc.right - 1, rc.bottom - 1, rc.right, rc.bottom);
}

// The array alternates a position and an offset from it: {10, 5}, {0, 1} mixes pixel (10, 5) with
// (10, 6) and writes the result to (10, 5). Pixels are written as the loop goes, so a later pair
// that reads the same spot sees the averaged colour.
void CQKVDrawHelpers::AveragePixelPairs(CDC* pDC, const POINT* lpPoints, int nCount)
{
    if (pDC == NULL || pDC->GetSafeHdc() == NULL || lpPoints == NULL || nCount <= 0)
        return;
    // Only whole pairs: an odd last point has no offset to read.
    for (int i = 0; i + 1 < nCount; i += 2)
    {
        POINT pt = lpPoints[i];
        POINT off = lpPoints[i + 1];
        COLORREF clr1 = pDC->GetPixel(pt.x, pt.y);
        COLORREF clr2 = pDC->GetPixel(pt.x + off.x, pt.y + off.y);
        pDC->SetPixel(pt.x, pt.y,
                      RGB((GetRValue(clr1) + GetRValue(clr2)) / 2, (GetGValue(clr1) + GetGValue(clr2)) / 2,
                          (GetBValue(clr1) + GetBValue(clr2)) / 2));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Rectangles and points

CQKVWindowRect::CQKVWindowRect(HWND hWnd) : CRect(0, 0, 0, 0)
{
    // A null or already destroyed window leaves the rectangle all zeros.
    if (hWnd != NULL && ::IsWindow(hWnd))
        ::GetWindowRect(hWnd, this);
}

CQKVWindowRect::CQKVWindowRect(const CWnd* pWnd) : CRect(0, 0, 0, 0)
{
    HWND hWnd = pWnd->GetSafeHwnd();
    if (hWnd != NULL && ::IsWindow(hWnd))
        ::GetWindowRect(hWnd, this);
}

CQKVClientRect::CQKVClientRect(HWND hWnd) : CRect(0, 0, 0, 0)
{
    // The client rectangle starts at (0, 0), so right and bottom are the client width and height.
    if (hWnd != NULL && ::IsWindow(hWnd))
        ::GetClientRect(hWnd, this);
}

CQKVClientRect::CQKVClientRect(const CWnd* pWnd) : CRect(0, 0, 0, 0)
{
    HWND hWnd = pWnd->GetSafeHwnd();
    if (hWnd != NULL && ::IsWindow(hWnd))
        ::GetClientRect(hWnd, this);
}

CQKVClientCursorPos::CQKVClientCursorPos(const CWnd* pWnd) : CPoint(0, 0)
{
    ::GetCursorPos(this);
    // With no window handle the point stays in screen coordinates.
    HWND hWnd = pWnd->GetSafeHwnd();
    if (hWnd != NULL)
        ::ScreenToClient(hWnd, this);
}

// ---------------------------------------------------------------------------------------------------------------
// Colour arithmetic

namespace
{
// Cuts the fraction off instead of rounding, so 127.9 becomes 127. The limits matter because a
// blend factor outside 0 to 1 can push a channel past either end.
inline BYTE ClampChannel(double d)
{
    if (d <= 0)
        return 0;
    if (d >= 255)
        return 255;
    return (BYTE)(int)d;
}
} // namespace

// fFactor is the share of crA: 1 returns crA and 0 returns crB. Channels 200 and 100 at 0.25 give
// 50 + 75 = 125. A factor above 1 moves away from crB, up to the channel limits.
COLORREF BlendColors(COLORREF crA, COLORREF crB, double fFactor)
{
    return RGB(ClampChannel(GetRValue(crA) * fFactor + GetRValue(crB) * (1 - fFactor)),
               ClampChannel(GetGValue(crA) * fFactor + GetGValue(crB) * (1 - fFactor)),
               ClampChannel(GetBValue(crA) * fFactor + GetBValue(crB) * (1 - fFactor)));
}

COLORREF DarkenColor(long lScale, COLORREF lColor)
{
    // lScale runs from 0 (unchanged) to 255 (black). With 51 the remaining scale is 204, and a
    // channel of 200 becomes 200 * 204 / 255 = 160.
    int nScale = 255 - (int)lScale;
    return RGB(::MulDiv(GetRValue(lColor), nScale, 255), ::MulDiv(GetGValue(lColor), nScale, 255),
               ::MulDiv(GetBValue(lColor), nScale, 255));
}

COLORREF LightenColor(long lScale, COLORREF lColor)
{
    // Here lScale is the part of the distance to white that gets added: 0 changes nothing and 255
    // gives white. With 51, a channel of 100 gains 155 * 51 / 255 = 31 and becomes 131.
    int r = GetRValue(lColor), g = GetGValue(lColor), b = GetBValue(lColor);
    return RGB(r + ::MulDiv(255 - r, (int)lScale, 255), g + ::MulDiv(255 - g, (int)lScale, 255),
               b + ::MulDiv(255 - b, (int)lScale, 255));
}

// A colour as hue, saturation and luminance in the system colour dialog's scales (0-239, 0-240, 0-240),
// packed like a COLORREF (hue in the low byte). A grey gets the hue 239 by convention with saturation 0.
DWORD RGBtoHSL(COLORREF rgb)
{
    int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    int nMax = std::max(r, std::max(g, b));
    int nMin = std::min(r, std::min(g, b));
    int nSum = nMax + nMin;
    int l0 = (nSum + 1) / 2;
    int h0, s0;

    if (nMax == nMin)
    {
        h0 = 255;
        s0 = 0;
    }
    else
    {
        int d = nMax - nMin;
        // The spread between the channels is set against the largest spread possible at this
        // luminance, which shrinks towards both black and white. Neither divisor can be zero,
        // since the channels differ here. Pure red has l0 = 128 and d = 255, so s0 = 65280 / 257 =
        // 254.
        s0 = l0 < 127 ? (d + 1) * 256 / nSum : d * 256 / (512 - nSum);
        int h;
        // The hue circle has 1536 steps, six sectors of 256, with red at 0, green at 512 and blue
        // at 1024. Dividing by 6 brings it to 0-255.
        if (r == nMax)
            h = (g - b) * 256 / d;
        else if (g == nMax)
            h = (b - r) * 256 / d + 512;
        else
            h = (r - g) * 256 / d + 1024;
        h0 = h / 6;
        // Reds that lean towards blue come out negative and wrap round: (255, 0, 128) gives h =
        // -128, then -21, then 235.
        if (h0 < 0)
            h0 += 256;
    }

    // Scaling to the dialog's ranges, with upper limits because s0 can pass 255: a largest channel
    // of 100 and a smallest of 0 give 101 * 256 / 100 = 258, which would scale to 242. Pure red
    // ends up as hue 0, saturation 239, luminance 120.
    DWORD hue = (DWORD)std::min(239, h0 * 239 / 255);
    DWORD sat = (DWORD)std::min(240, s0 * 240 / 255);
    DWORD lum = (DWORD)std::min(240, l0 * 240 / 255);
    return hue | (sat << 8) | (lum << 16);
}

// Gives one channel for a hue on a circle of 255 steps, where m1 and m2 are the lowest and highest
// channel values times 255. The channel climbs from m1 to m2 over the first sixth, stays at m2
// until the half, falls back by two thirds (170) and stays at m1 for the rest.
int HueToRGB(int m1, int m2, int h)
{
    if (h < 0)
        h += 255;
    else if (h > 255)
        h -= 255;
    int k = (m2 - m1) / 255;
    if (6 * h < 255)
        return (m1 + 6 * k * h) / 255;
    if (2 * h < 255)
        return m2 / 255;
    if (3 * h < 510)
        return (m1 + 6 * k * (170 - h)) / 255;
    return m1 / 255;
}

COLORREF HSLtoRGB(DWORD hsl)
{
    // Stretches the three packed fields back to 0-255, using integer division that drops the
    // remainder.
    int h = (int)(hsl & 0xFF) * 255 / 239;
    int s = (int)((hsl >> 8) & 0xFF) * 255 / 240;
    int l = (int)((hsl >> 16) & 0xFF) * 255 / 240;

    int r, g, b;
    if (s == 0)
    {
        r = g = b = l;
    }
    else
    {
        // m1 and m2 are chosen so that their mean is the luminance times 255. Red packed as (0,
        // 239, 120) gives s = 253, l = 127, m2 = 64516 and m1 = 254, and comes back as (253, 0,
        // 0): a round trip can lose a step or two.
        int m2 = l <= 127 ? l * (s + 255) : (l + s - l * s / 255) * 255;
        int m1 = l * 510 - m2;
        // Red, green and blue read the same curve a third of a circle (85 steps) apart; HueToRGB
        // wraps the values that leave the circle.
        r = HueToRGB(m1, m2, h + 85);
        g = HueToRGB(m1, m2, h);
        b = HueToRGB(m1, m2, h - 85);
    }
    return RGB(std::min(255, std::max(0, r)), std::min(255, std::max(0, g)), std::min(255, std::max(0, b)));
}

BOOL IsLowResolutionDC(HDC hDC)
{
    return CQKVColorManager::IsLowResolution(hDC);
}

BOOL IsPrinterDC(HDC hDC)
{
    if (hDC == NULL)
        return FALSE;
    // Plotters count as printers here, whereas displays and metafiles do not.
    int nTechnology = ::GetDeviceCaps(hDC, TECHNOLOGY);
    return nTechnology == DT_RASPRINTER || nTechnology == DT_PLOTTER;
}

// The caller owns the returned bitmap and must delete it, and the bits are valid only as long as
// the bitmap lives. *ppBits is cleared before the size check, so a refused size leaves it null.
HBITMAP CreateOpaqueDIBSection(HDC hDC, int cx, int cy, void** ppBits)
{
    if (ppBits)
        *ppBits = NULL;
    if (cx <= 0 || cy <= 0)
        return NULL;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A negative height makes the rows run top-down, so the bits begin with the top line. At 24
    // bits a pixel takes 3 bytes and rows are padded to 4: a width of 5 needs 15 bytes and
    // occupies 16.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = NULL;
    HBITMAP hbm = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    if (hbm && !pBits)
    {
        ::DeleteObject(hbm);
        return NULL;
    }
    if (ppBits)
        *ppBits = pBits;
    return hbm;
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

namespace
{
typedef DWORD(WINAPI* PFNGETLAYOUT)(HDC);
typedef DWORD(WINAPI* PFNSETLAYOUT)(HDC, DWORD);

// -1 until resolved, null when the system has none.
PFNGETLAYOUT g_pfnGetLayout = (PFNGETLAYOUT)(INT_PTR)-1;
PFNSETLAYOUT g_pfnSetLayout = (PFNSETLAYOUT)(INT_PTR)-1;

FARPROC GetGdiProc(LPCSTR lpszName)
{
    // GetModuleHandle adds no reference, so there is nothing to free; it finds the library only if
    // the process has already loaded it.
    HMODULE hGdi = ::GetModuleHandleW(L"GDI32.DLL");
    return hGdi != NULL ? ::GetProcAddress(hGdi, lpszName) : NULL;
}
} // namespace

DWORD GetDCLayout(HDC hDC)
{
    // Resolved on the first call. A failed lookup is stored as null, which differs from -1, so it
    // isn't repeated.
    if (g_pfnGetLayout == (PFNGETLAYOUT)(INT_PTR)-1)
        g_pfnGetLayout = reinterpret_cast<PFNGETLAYOUT>(GetGdiProc("GetLayout"));
    if (g_pfnGetLayout == NULL || hDC == NULL)
        return 0;
    DWORD dwLayout = g_pfnGetLayout(hDC);
    // An error is reported as 0, which callers read as plain left-to-right.
    return dwLayout == GDI_ERROR ? 0 : dwLayout;
}

void SetDCLayout(HDC hDC, DWORD dwLayout)
{
    if (g_pfnSetLayout == (PFNSETLAYOUT)(INT_PTR)-1)
        g_pfnSetLayout = reinterpret_cast<PFNSETLAYOUT>(GetGdiProc("SetLayout"));
    if (g_pfnSetLayout == NULL || hDC == NULL)
        return;
    g_pfnSetLayout(hDC, dwLayout);
}

BOOL IsContextRTL(CDC* pDC)
{
    return pDC != NULL && GetDCLayout(pDC->m_hDC) != 0;
}

void SetContextLayout(CDC* pDC, DWORD dwLayout)
{
    if (pDC != NULL)
        SetDCLayout(pDC->m_hDC, dwLayout);
}

namespace
{
BOOL IsWindowRTL(HWND hWnd)
{
    // This reads the window's style, whereas IsContextRTL asks the DC for its layout.
    return hWnd != NULL && ::IsWindow(hWnd) && (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}
} // namespace

void AdjustArrowKeyForLayout(CWnd* pWnd, UINT& nChar)
{
    if (!IsWindowRTL(pWnd->GetSafeHwnd()))
        return;
    // Swapping the arrows lets key handling written for left-to-right windows move the right way
    // in a mirrored one. Other keys pass unchanged.
    if (nChar == VK_LEFT)
        nChar = VK_RIGHT;
    else if (nChar == VK_RIGHT)
        nChar = VK_LEFT;
}

void ScreenToWindow(CWnd* pWnd, LPPOINT lpPoint)
{
    HWND hWnd = pWnd->GetSafeHwnd();
    if (lpPoint == NULL || hWnd == NULL)
        return;
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    lpPoint->y -= rc.top;
    // In a mirrored window x counts from the right edge: for a window from 100 to 500, screen x
    // 480 becomes 20.
    if (IsWindowRTL(hWnd))
        lpPoint->x = rc.right - lpPoint->x;
    else
        lpPoint->x -= rc.left;
}

BOOL IsTopParentActive(HWND hWnd)
{
    if (hWnd == NULL || !::IsWindow(hWnd))
        return FALSE;
    // Climbs through parents and owners to the outermost window.
    HWND hWndTop = hWnd, hWndNext;
    while ((hWndNext = AfxGetParentOwner(hWndTop)) != NULL)
        hWndTop = hWndNext;
    // Comparing with the last active popup lets a window count as active while a dialog owned by
    // its top window is in front.
    return ::GetForegroundWindow() == ::GetLastActivePopup(hWndTop);
}

BOOL GetIconLogFont(LOGFONT* pLogFont)
{
    ::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(LOGFONT), pLogFont, 0);
    // The font is the system's icon title font, but its character set comes from the resource
    // manager. pLogFont must not be null.
    pLogFont->lfCharSet = QKVGetResourceManager()->GetFontCharset();
    return TRUE;
}

void DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2)
{
    if (pDC == NULL || pDC->GetSafeHdc() == NULL)
        return;
    // Polygon closes the shape itself, outlining with the DC's current pen and filling with its
    // current brush.
    POINT pts[3] = {pt0, pt1, pt2};
    pDC->Polygon(pts, 3);
}

void DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr)
{
    if (pDC == NULL || pDC->GetSafeHdc() == NULL)
        return;
    // Both guards must be named locals so that they last through the drawing call. Pen and brush
    // share one colour, so the outline doesn't stand out from the fill.
    CQKVPenDC pen(pDC->GetSafeHdc(), clr);
    CQKVBrushDC brush(pDC->GetSafeHdc(), clr);
    DrawTriangle(pDC, pt0, pt1, pt2);
}

BOOL RegisterWindowClass(HINSTANCE hInstance, LPCTSTR lpszClassName, UINT style, HICON hIcon, HBRUSH hbrBackground)
{
    WNDCLASS wndcls;
    ZeroMemory(&wndcls, sizeof(wndcls));
    wndcls.style = style;
    // Windows of this class have default behaviour until someone subclasses them or replaces the
    // procedure.
    wndcls.lpfnWndProc = ::DefWindowProc;
    wndcls.hInstance = hInstance != NULL ? hInstance : AfxGetInstanceHandle();
    wndcls.hIcon = hIcon;
    wndcls.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    wndcls.hbrBackground = hbrBackground;
    wndcls.lpszClassName = lpszClassName;
    return AfxRegisterClass(&wndcls);
}

BOOL GetDefaultPrinterHandles(HGLOBAL& hDevMode, HGLOBAL& hDevNames)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return FALSE;
    // The application's own printer setup (the system default until the user picks another printer), so that
    // page setup and printing agree; the caller borrows the handles and never frees them.
    PRINTDLG pd;
    ZeroMemory(&pd, sizeof(pd));
    pd.lStructSize = sizeof(pd);
    // A null hDevNames means no printer is named. On a FALSE return the caller's two handles are
    // left untouched.
    if (!pApp->GetPrinterDeviceDefaults(&pd) || pd.hDevNames == NULL)
        return FALSE;
    hDevMode = pd.hDevMode;
    hDevNames = pd.hDevNames;
    return TRUE;
}

void GetWindowTextString(HWND hWnd, CString& strText)
{
    // Emptied first, so that each early return hands back an empty string and no stale text.
    strText.Empty();
    if (hWnd == NULL || !::IsWindow(hWnd))
        return;
    int nLen = ::GetWindowTextLengthW(hWnd);
    if (nLen <= 0)
        return;
    LPTSTR lpsz = strText.GetBuffer(nLen + 1);
    int nGot = ::GetWindowTextW(hWnd, lpsz, nLen + 1);
    // The text may have changed since its length was asked for, so the end is set from what was
    // really copied, kept within the buffer. A failed copy gives 0 and thus an empty string.
    lpsz[std::max(0, std::min(nGot, nLen))] = 0;
    strText.ReleaseBuffer();   // cut at the first zero
}

CString GetTopLevelWindowTitle(CWnd* pWnd)
{
    CString strTitle;
    if (pWnd == NULL)
        return strTitle;
    GetWindowTextString(pWnd->GetSafeHwnd(), strTitle);
    if (!strTitle.IsEmpty() && pWnd->IsFrameWnd())
        return strTitle;

    // Frames derive from CWnd alone.
    CWnd* pFrame = reinterpret_cast<CWnd*>(pWnd->GetParentFrame());
    // A parent frame's title replaces the text read above, even with an empty one. Without a
    // parent frame, the window's own text stays and is returned if it isn't empty.
    if (pFrame != NULL)
        GetWindowTextString(pFrame->GetSafeHwnd(), strTitle);
    // The owner is the last resort, asked when neither the window nor its frame supplied text.
    if (strTitle.IsEmpty())
    {
        CWnd* pOwner = pWnd->GetParentOwner();
        if (pOwner != NULL)
            GetWindowTextString(pOwner->GetSafeHwnd(), strTitle);
    }
    return strTitle;
}

namespace
{
// Removes every '&' not followed by another '&'; returns the new length.
int StripMnemonicsBuffer(LPTSTR lpsz)
{
    // Source and destination share the buffer, which works because the destination can't overtake
    // the source. "&File" becomes "File", and "Save && Exit" becomes "Save & Exit": the first '&'
    // is kept for the one behind it, and the second is dropped.
    LPTSTR lpszDst = lpsz;
    for (LPCTSTR lpszSrc = lpsz; *lpszSrc != 0; lpszSrc++)
    {
        if (*lpszSrc == _T('&') && lpszSrc[1] != _T('&'))
            continue;
        *lpszDst++ = *lpszSrc;
    }
    *lpszDst = 0;
    return (int)(lpszDst - lpsz);
}
} // namespace

void StripMnemonics(CString& strText)
{
    if (strText.Find(_T('&')) < 0)
        return;
    int nLen = strText.GetLength();
    // The text can only get shorter, so a buffer of its present length is enough.
    LPTSTR lpsz = strText.GetBuffer(nLen);
    int nNewLen = StripMnemonicsBuffer(lpsz);
    strText.ReleaseBuffer(nNewLen);
}

void StripMnemonicsInPlace(LPTSTR lpszText)
{
    // LPSTR_TEXTCALLBACK is a marker that common controls use in place of a text pointer, and
    // reading through it would fault. Any other text must be writable, as it is changed in place.
    if (lpszText == NULL || lpszText == LPSTR_TEXTCALLBACK)
        return;
    StripMnemonicsBuffer(lpszText);
}

namespace
{
// Carries the wanted name into the enumeration callback and the answer back out, by way of its
// LPARAM.
struct FONT_SEARCH
{
    LPCTSTR lpszFaceName;
    BOOL bFound;
};

int CALLBACK FontExistsProc(const LOGFONT* lplf, const TEXTMETRIC*, DWORD, LPARAM lParam)
{
    FONT_SEARCH* pSearch = (FONT_SEARCH*)lParam;
    if (_tcsicmp(lplf->lfFaceName, pSearch->lpszFaceName) == 0)
    {
        pSearch->bFound = TRUE;
        return 0;   // stop
    }
    return 1;
}
} // namespace

BOOL FontExists(LPCTSTR lpszFaceName)
{
    if (lpszFaceName == NULL || *lpszFaceName == 0)
        return FALSE;
    FONT_SEARCH search = {lpszFaceName, FALSE};
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    // With this character set and an empty face name the enumeration covers the installed faces,
    // and FontExistsProc does the comparing, without regard to case.
    lf.lfCharSet = DEFAULT_CHARSET;
    HDC hDC = ::GetDC(NULL);
    if (hDC == NULL)
        return FALSE;
    ::EnumFontFamiliesExW(hDC, &lf, (FONTENUMPROCW)FontExistsProc, (LPARAM)&search, 0);
    ::ReleaseDC(NULL, hDC);
    return search.bFound;
}

CString GetDefaultFontFace(BOOL bUseTahoma)
{
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);

    // A non-Western GUI font knows the script; "MS Shell Dlg" is only an alias, never a face to keep.
    BOOL bUseSystemFont = lf.lfCharSet > SYMBOL_CHARSET && QKVGetOsVersionInfo()->IsWin2KOrGreater() &&
                          _tcsicmp(lf.lfFaceName, _T("MS Shell Dlg")) != 0;

    CString strFace(_T("Arial"));
    // The GUI font's face wins if it has a non-Western character set, such as SHIFTJIS_CHARSET
    // (128), or if Arial is missing. Otherwise Tahoma is used when asked for and installed, and
    // Arial when not.
    if (bUseSystemFont || !FontExists(strFace))
        strFace = lf.lfFaceName;
    else if (bUseTahoma && FontExists(_T("Tahoma")))
        strFace = _T("Tahoma");
    return strFace;
}

namespace
{
// A pattern brush that a printer's driver cannot repeat as it is: in colours, or not 8 by 8 (the driver keeps
// one colour pair and whole multiples of 8 rows).
BOOL NeedsComposedPattern(CBrush* pBrush)
{
    LOGBRUSH lb = {};
    if (!pBrush || !pBrush->GetSafeHandle() || !::GetObject(pBrush->GetSafeHandle(), sizeof(lb), &lb))
        return FALSE;
    // DIB patterns can hold colours, so they are composed without looking at their bitmap.
    if (lb.lbStyle == BS_DIBPATTERN || lb.lbStyle == BS_DIBPATTERNPT || lb.lbStyle == BS_DIBPATTERN8X8)
        return TRUE;
    if (lb.lbStyle != BS_PATTERN && lb.lbStyle != BS_PATTERN8X8)
        return FALSE;
    BITMAP bm = {};
    // If the pattern's bitmap can't be read, composing is chosen.
    if (!::GetObject((HBITMAP)lb.lbHatch, sizeof(bm), &bm))
        return TRUE;
    return bm.bmBitsPixel * bm.bmPlanes != 1 || bm.bmWidth != 8 || bm.bmHeight != 8;
}

// Tiles the brush over rc (logical units) in a 24-bit picture one pixel per unit, lined up with the logical
// origin as the screen lines it up with its pixels, and stretches that onto the DC.
void FillComposed(CDC* pDC, const CRect& rc, CBrush* pBrush)
{
    int cx = rc.Width(), cy = rc.Height();
    if (cx <= 0 || cy <= 0)
        return;
    HBITMAP hbm = CreateOpaqueDIBSection(pDC->GetSafeHdc(), cx, cy);
    HDC hdcMem = ::CreateCompatibleDC(pDC->GetSafeHdc());
    if (hbm && hdcMem)
    {
        // The picture's pixel 0 stands for rc.left, so the brush origin is shifted to keep the
        // pattern in step with the logical origin. For rc.left = 13, -13 % 8 is -5, and adding 8
        // gives 3: logical x 16, where a tile starts, falls on picture x 3. The second remainder
        // turns an 8 back into 0.
        HGDIOBJ hOld = ::SelectObject(hdcMem, hbm);
        // A one-colour pattern takes the DC's colours.
        ::SetTextColor(hdcMem, pDC->GetTextColor());
        ::SetBkColor(hdcMem, pDC->GetBkColor());
        ::SetBrushOrgEx(hdcMem, ((-rc.left) % 8 + 8) % 8, ((-rc.top) % 8 + 8) % 8, NULL);
        RECT rcAll = {0, 0, cx, cy};
        ::FillRect(hdcMem, &rcAll, (HBRUSH)pBrush->GetSafeHandle());
        // COLORONCOLOR drops or repeats pixels without combining their colours. The DC's previous
        // mode is put back after the copy.
        int nOldMode = ::SetStretchBltMode(pDC->GetSafeHdc(), COLORONCOLOR);
        ::StretchBlt(pDC->GetSafeHdc(), rc.left, rc.top, cx, cy, hdcMem, 0, 0, cx, cy, SRCCOPY);
        ::SetStretchBltMode(pDC->GetSafeHdc(), nOldMode);
        ::SelectObject(hdcMem, hOld);
    }
    // Either of the two may have failed alone, so each is released by its own test.
    if (hdcMem)
        ::DeleteDC(hdcMem);
    if (hbm)
        ::DeleteObject(hbm);
}
} // namespace

void FillRectForDevice(CDC* pDC, const RECT& rc, CBrush* pBrush)
{
    if (!pDC || !pDC->GetSafeHdc() || !pBrush)
        return;
    // Composing is kept for printers with a brush that needs it; other fills go directly to the
    // DC.
    if (IsPrinterDC(pDC->GetSafeHdc()) && NeedsComposedPattern(pBrush))
        FillComposed(pDC, CRect(rc), pBrush);
    else
        pDC->FillRect(&rc, pBrush);
}

void FillRgnForDevice(CDC* pDC, CRgn* pRgn, CBrush* pBrush)
{
    if (!pDC || !pDC->GetSafeHdc() || !pRgn || !pRgn->GetSafeHandle() || !pBrush)
        return;
    if (!IsPrinterDC(pDC->GetSafeHdc()) || !NeedsComposedPattern(pBrush))
    {
        pDC->FillRgn(pRgn, pBrush);
        return;
    }
    // The region is in logical units, a clip in the device's: it is carried over by the DC's mapping.
    CRect rcBox;
    if (pRgn->GetRgnBox(&rcBox) == NULLREGION || rcBox.IsRectEmpty())
        return;
    CRect rcDevice = rcBox;
    pDC->LPtoDP(&rcDevice);
    // Holds the scale and offset that carry the logical box onto the device box. For a box from 10
    // to 110 landing on 260 to 860, eM11 is 6 and eDx is 260 - 10 * 6 = 200, so x = 10 maps back
    // to 260.
    XFORM xf = {};
    xf.eM11 = (FLOAT)rcDevice.Width() / rcBox.Width();
    xf.eM22 = (FLOAT)rcDevice.Height() / rcBox.Height();
    xf.eDx = rcDevice.left - rcBox.left * xf.eM11;
    xf.eDy = rcDevice.top - rcBox.top * xf.eM22;
    // The first call asks for the size in bytes and the second fills the buffer.
    DWORD cbData = ::GetRegionData((HRGN)pRgn->GetSafeHandle(), 0, NULL);
    std::vector<BYTE> data(cbData);
    if (!cbData || !::GetRegionData((HRGN)pRgn->GetSafeHandle(), cbData, (RGNDATA*)data.data()))
        return;
    HRGN hrgnDevice = ::ExtCreateRegion(&xf, cbData, (const RGNDATA*)data.data());
    if (!hrgnDevice)
        return;
    // RGN_AND narrows the caller's clip instead of replacing it, and restoring the DC brings that
    // clip back. The DC keeps its own copy of the region, so the handle can be deleted afterwards.
    int nSaved = pDC->SaveDC();
    ::ExtSelectClipRgn(pDC->GetSafeHdc(), hrgnDevice, RGN_AND);
    FillComposed(pDC, rcBox, pBrush);
    pDC->RestoreDC(nSaved);
    ::DeleteObject(hrgnDevice);
}

void FillHalftoneRect(CDC* pDC, const RECT* lpRect)
{
    if (pDC == NULL || pDC->GetSafeHdc() == NULL || lpRect == NULL)
        return;
    // Rows of a monochrome bitmap are padded to 16 bits, hence WORDs for 8 pixels. The bits
    // 01010101 and 10101010 alternate by row and make a checkerboard.
    WORD arrPattern[8];
    for (int i = 0; i < 8; i++)
        arrPattern[i] = (WORD)((i % 2) == 0 ? 0x55 : 0xAA);

    CBitmap bitmap;
    if (!bitmap.CreateBitmap(8, 8, 1, 1, arrPattern))
        return;
    CBrush brush;
    if (!brush.CreatePatternBrush(&bitmap))
        return;

    HDC hDC = pDC->GetSafeHdc();
    HGDIOBJ hOldBrush = ::SelectObject(hDC, brush.GetSafeHandle());
    // A monochrome pattern paints its 1 bits in the background colour and its 0 bits in the text
    // colour, so both are set for the fill and put back afterwards.
    COLORREF clrOldBk = ::SetBkColor(hDC, QKVGetColorManager()->GetColor(COLOR_BTNFACE));
    COLORREF clrOldText = ::SetTextColor(hDC, QKVGetColorManager()->GetColor(COLOR_BTNHIGHLIGHT));
    ::PatBlt(hDC, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, PATCOPY);
    ::SetTextColor(hDC, clrOldText);
    ::SetBkColor(hDC, clrOldBk);
    ::SelectObject(hDC, hOldBrush);
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVSplitterTracker

CQKVSplitterTracker::CQKVSplitterTracker(BOOL bSolid) : m_pDC(NULL), m_bSolid(bSolid), m_rcBoundRect(0, 0, 0, 0)
{
}

void CQKVSplitterTracker::DrawTrackerRect(CRect rc)
{
    // m_pDC is set while Track runs and is null otherwise, so calls outside a drag draw nothing.
    if (m_pDC == NULL || m_pDC->GetSafeHdc() == NULL)
        return;
    // Both forms are their own inverse: drawing twice erases.
    if (m_bSolid)
    {
        m_pDC->InvertRect(&rc);
        return;
    }
    // The halftone brush is the framework's shared one, so it is deselected afterwards but not
    // deleted.
    CBrush* pBrush = CDC::GetHalftoneBrush();
    HGDIOBJ hOldBrush = ::SelectObject(m_pDC->GetSafeHdc(), pBrush->GetSafeHandle());
    m_pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATINVERT);
    ::SelectObject(m_pDC->GetSafeHdc(), hOldBrush);
}

// Runs a modal drag of a splitter bar: draws the inverted tracker on the desktop, follows the mouse within
// rcAvail and returns TRUE with the new rectangle when the button is released, FALSE on Escape or when
// the capture is lost. The tracker is erased and the desktop unlocked on every way out.
BOOL CQKVSplitterTracker::Track(CWnd* pTrackWnd, CRect rcAvail, CRect& rectTracker, CPoint point, BOOL bHoriz)
{
    HWND hWndTrack = pTrackWnd->GetSafeHwnd();
    if (hWndTrack == NULL)
        return FALSE;

    ::SetCapture(hWndTrack);
    HWND hWndDesktop = ::GetDesktopWindow();
    // The lock stops windows from painting under the inverted tracker, which would leave remains
    // when it is drawn again to erase it. DCX_LOCKWINDOWUPDATE lets this one DC draw in spite of
    // the lock.
    BOOL bLocked = ::LockWindowUpdate(hWndDesktop);
    HDC hDCDesktop = ::GetDCEx(hWndDesktop, NULL, DCX_WINDOW | DCX_CACHE | (bLocked ? DCX_LOCKWINDOWUPDATE : 0));
    CDC dcDesktop;
    if (hDCDesktop != NULL)
    {
        dcDesktop.Attach(hDCDesktop);
        m_pDC = &dcDesktop;
    }

    // Keeps the bar at the same distance from the mouse as when it was grabbed: with the bar at
    // 300 and the click at 303 the offset is -3, so a mouse at 350 puts the bar at 347. The point
    // must be in screen coordinates, as mouse moves are converted to those below.
    CPoint ptOffset = bHoriz ? CPoint(rectTracker.left - point.x, 0) : CPoint(0, rectTracker.top - point.y);

    DrawTrackerRect(rectTracker);
    if (!m_rcBoundRect.IsRectEmpty())
        DrawTrackerRect(m_rcBoundRect);

    BOOL bAccept = FALSE;
    BOOL bDone = FALSE;
    // Losing the capture ends the loop with bAccept still FALSE, so it counts as a cancel.
    while (!bDone && ::GetCapture() == hWndTrack)
    {
        MSG msg;
        if (!::GetMessageW(&msg, NULL, 0, 0))
        {
            // Keep the quit request for the outer loop.
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        switch (msg.message)
        {
        case WM_MOUSEMOVE:
        {
            // Captured mouse positions can be negative, left of or above the window, so the words
            // are read as signed.
            CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
            ::ClientToScreen(hWndTrack, &pt);
            pt += ptOffset;
            // The limits apply to the bar's left or top edge, so at the far limit its thickness
            // reaches beyond rcAvail.
            pt.x = std::max(rcAvail.left, std::min(pt.x, rcAvail.right));
            pt.y = std::max(rcAvail.top, std::min(pt.y, rcAvail.bottom));
            if (bHoriz)
            {
                if (rectTracker.left != pt.x)
                {
                    // The old bar must be erased at exactly the place where it was drawn, so the
                    // rectangle moves between the two calls. Skipping unchanged positions avoids
                    // needless flicker.
                    DrawTrackerRect(rectTracker);
                    rectTracker.OffsetRect(pt.x - rectTracker.left, 0);
                    DrawTrackerRect(rectTracker);
                }
            }
            else
            {
                if (rectTracker.top != pt.y)
                {
                    DrawTrackerRect(rectTracker);
                    rectTracker.OffsetRect(0, pt.y - rectTracker.top);
                    DrawTrackerRect(rectTracker);
                }
            }
            break;
        }
        case WM_KEYDOWN:
            // Escape ends the drag and isn't passed on; other keys are dispatched as usual.
            if (msg.wParam == VK_ESCAPE)
            {
                bDone = TRUE;
                break;
            }
            ::DispatchMessageW(&msg);
            break;
        case WM_LBUTTONUP:
            // The position accepted is that of the last mouse move, since the release message's
            // own coordinates aren't read.
            bAccept = TRUE;
            bDone = TRUE;
            break;
        default:
            ::DispatchMessageW(&msg);
            break;
        }
    }

    // Drawing both shapes once more erases them. This has to come before the desktop is unlocked
    // and m_pDC is cleared.
    if (!m_rcBoundRect.IsRectEmpty())
        DrawTrackerRect(m_rcBoundRect);
    DrawTrackerRect(rectTracker);

    if (::GetCapture() == hWndTrack)
        ::ReleaseCapture();
    if (bLocked)
        ::LockWindowUpdate(NULL);
    m_pDC = NULL;
    // Detach takes the handle back from dcDesktop, so that its destructor doesn't delete a DC that
    // must be given back with ReleaseDC.
    if (hDCDesktop != NULL)
        ::ReleaseDC(hWndDesktop, dcDesktop.Detach());
    // rectTracker has followed the mouse even when the result is FALSE, so callers should use it
    // only on TRUE.
    return bAccept;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVBitmapHandle

COLORREF CQKVBitmapHandle::GetTopLeftPixel() const
{
    // Returns -1 for a null handle or one that isn't a bitmap.
    if (m_hBitmap == NULL || ::GetObjectType(m_hBitmap) != OBJ_BITMAP)
        return (COLORREF)-1;
    // The bitmap must not be selected in another DC at this time, or it can't be selected here.
    CQKVCompatibleDC dc(NULL, m_hBitmap);
    return dc.GetPixel(0, 0);
}

HICON CQKVBitmapHandle::CreateIcon() const
{
    BITMAP bm;
    // The image list below needs real dimensions, so a bitmap that can't be read or has a zero
    // size yields no icon.
    if (m_hBitmap == NULL || ::GetObjectType(m_hBitmap) != OBJ_BITMAP ||
        ::GetObjectW(m_hBitmap, sizeof(bm), &bm) == 0 || bm.bmWidth == 0 || bm.bmHeight == 0)
        return NULL;

    HIMAGELIST hImageList = ::ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1);
    if (hImageList == NULL)
        return NULL;
    HICON hIcon = NULL;
    // Pixels of the top left pixel's colour become transparent. GetTopLeftPixel has released the
    // bitmap from its memory DC by the time the image list takes it. The icon outlives the list,
    // and the caller must destroy it.
    if (::ImageList_AddMasked(hImageList, m_hBitmap, GetTopLeftPixel()) >= 0)
        hIcon = ::ImageList_GetIcon(hImageList, 0, ILD_NORMAL);
    ::ImageList_Destroy(hImageList);
    return hIcon;
}
