/*
 * Draws markup shapes, gradients, borders and text with GDI on an output device context, taking
 * text measurements from an attribute context when there is one. Rectangles end in a solid fill or
 * a per-pixel gradient bitmap, and rounded ones become a path geometry that is replayed as a GDI
 * path. Pens and brushes for shapes live only for one call, in a scoped selection that restores
 * the old objects. Text is placed directly when one device serves both roles, otherwise its
 * advances are recomputed so that the layout measured on one device holds on the other. The object
 * carries the two handles, the scale read at construction and the font to put back, so callers
 * must pair a font change with a NULL font and a saved clip region with its restore.
 */
#include "markup/QKVMarkupDeviceContext.h"

#include "common/QKVImageManager.h"
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupPathGeometry.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Corner radii

CQKVMarkupCornerRadius::CQKVMarkupCornerRadius()
{
    for (double& d : m_dRadii)
        d = 0;
}

// Each corner takes two neighbouring slots because the outline meets it on two edges: slots 0, 3,
// 4 and 7 are distances along the vertical edges, slots 1, 2, 5 and 6 along the horizontal ones.
// CreateRoundRectGeometry relies on this order.
CQKVMarkupCornerRadius::CQKVMarkupCornerRadius(double dTopLeft, double dTopRight, double dBottomRight,
                                               double dBottomLeft)
{
    m_dRadii[0] = m_dRadii[1] = dTopLeft;
    m_dRadii[2] = m_dRadii[3] = dTopRight;
    m_dRadii[4] = m_dRadii[5] = dBottomRight;
    m_dRadii[6] = m_dRadii[7] = dBottomLeft;
}

// Shrinks each radius by d but stops at zero: reducing by 3 turns 5 into 2, and 2 into 0.
void CQKVMarkupCornerRadius::Reduce(double d)
{
    for (double& dRadius : m_dRadii)
        dRadius = dRadius > d ? dRadius - d : 0;
}

// An exact comparison is enough for corners that were set to zero or clamped to it by Reduce; a
// tiny remainder counts as rounded.
BOOL CQKVMarkupCornerRadius::IsZero() const
{
    for (double d : m_dRadii)
    {
        if (d != 0)
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// GDI objects for one call

namespace
{
// Selects a pen and a brush made for one drawing call (or the null stock objects) and puts the old
// ones back, deleting its own, when it goes.
class CGdiSelection
{
public:
    CGdiSelection(HDC hDC, BOOL bPen, int nThickness, CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
        : m_hDC(hDC), m_hPen(NULL), m_hBrush(NULL)
    {
        // GDI draws a pen of width 0 one pixel wide, so a caller that wants no outline at
        // thickness 0 must pass bPen as FALSE.
        if (bPen && pStroke)
            m_hPen = ::CreatePen(PS_SOLID, nThickness, pStroke->GetColor());
        if (pFill)
            m_hBrush = ::CreateSolidBrush(pFill->GetColor());
        // With no pen or brush of its own the selection falls back to the null stock objects;
        // otherwise the shape would be drawn with whatever the DC happened to hold. Stock objects
        // need no deletion.
        m_hOldPen = ::SelectObject(hDC, m_hPen ? (HGDIOBJ)m_hPen : ::GetStockObject(NULL_PEN));
        m_hOldBrush = ::SelectObject(hDC, m_hBrush ? (HGDIOBJ)m_hBrush : ::GetStockObject(NULL_BRUSH));
    }
    // The old objects go back first, because a pen or brush must not be deleted while it is
    // selected into a DC.
    ~CGdiSelection()
    {
        ::SelectObject(m_hDC, m_hOldPen);
        ::SelectObject(m_hDC, m_hOldBrush);
        if (m_hPen)
            ::DeleteObject(m_hPen);
        if (m_hBrush)
            ::DeleteObject(m_hBrush);
    }
    // TRUE only when a pen was really created, so a failed creation counts as no stroke. DrawPath
    // picks its GDI call by this.
    BOOL HasPen() const { return m_hPen != NULL; }
    BOOL HasBrush() const { return m_hBrush != NULL; }

private:
    HDC m_hDC;
    HPEN m_hPen;
    HBRUSH m_hBrush;
    HGDIOBJ m_hOldPen;
    HGDIOBJ m_hOldBrush;
};

typedef CQKVMarkupDeviceContext::CGradientEntry CGradientEntry;

// Swaps red and blue, since a COLORREF keeps red in the low byte and a 32-bit DIB pixel keeps blue
// there: 0x0000FF becomes 0xFF0000. The top byte is dropped.
DWORD PixelOf(DWORD clr)
{
    return ((clr & 0xFF) << 16) | (clr & 0xFF00) | ((clr >> 16) & 0xFF);
}

// Blends channel by channel, f being the share of dw1: 200 and 100 at f = 0.25 give 50 + 75 = 125.
// f must lie in 0 to 1, or a channel would spill into its neighbour.
DWORD Mix(DWORD dw1, DWORD dw2, double f)
{
    DWORD dwResult = 0;
    for (int nShift = 0; nShift <= 16; nShift += 8)
    {
        double d = f * ((dw1 >> nShift) & 0xFF) + (1 - f) * ((dw2 >> nShift) & 0xFF);
        dwResult |= (DWORD)floor(d + 0.5) << nShift;
    }
    return dwResult;
}

// The colour at position p along the gradient. The entries must be sorted, not empty, and have
// their deltas filled in; positions outside the stops take the nearest end colour.
DWORD GradientPixel(const std::vector<CGradientEntry>& entries, double p)
{
    if (p <= entries.front().dOffset)
        return entries.front().dwColor;
    if (p >= entries.back().dOffset)
        return entries.back().dwColor;
    for (size_t k = 1; k < entries.size(); k++)
    {
        // The zero check prevents a division by zero for two stops at one offset. Such a pair
        // makes a hard edge: with stops at 0, 0.5, 0.5 and 1, p = 0.5 passes over both middle
        // stops, and the last interval gives f = 1, the colour of the second of them.
        if (p < entries[k].dOffset && entries[k].dDelta != 0)
        {
            // f is the distance left to the upper stop, hence the weight of the lower one: between
            // 0 and 1, p = 0.25 gives 0.75 of the lower colour.
            double f = (entries[k].dOffset - p) / entries[k].dDelta;
            return Mix(entries[k - 1].dwColor, entries[k].dwColor, f);
        }
    }
    return entries.back().dwColor;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CQKVMarkupDeviceContext::CQKVMarkupDeviceContext(HDC hdcOutput, HDC hdcAttribute)
    : m_hdcOutput(hdcOutput), m_hdcAttribute(hdcAttribute), m_hSavedFont(NULL)
{
    // A 1:1 scale stands when there is no output DC or its extents can't be read, which also keeps
    // OffsetViewportOrg from dividing by zero.
    m_szWindowExt.cx = m_szWindowExt.cy = 1;
    m_szViewportExt.cx = m_szViewportExt.cy = 1;
    SIZE szWindow = {0, 0}, szViewport = {0, 0};
    if (hdcOutput && ::GetWindowExtEx(hdcOutput, &szWindow) && ::GetViewportExtEx(hdcOutput, &szViewport) &&
        szWindow.cx != 0 && szWindow.cy != 0)
    {
        // Only the magnitudes are kept, and they are read just once, so a mapping mode set on the
        // DC later does not change the scale used here.
        m_szWindowExt.cx = labs(szWindow.cx);
        m_szWindowExt.cy = labs(szWindow.cy);
        m_szViewportExt.cx = labs(szViewport.cx);
        m_szViewportExt.cy = labs(szViewport.cy);
    }
}

// Neither DC is deleted, and a font still selected by SetTextFont is not put back here;
// SetTextFont(NULL) has to come first.
CQKVMarkupDeviceContext::~CQKVMarkupDeviceContext()
{
}

// ---------------------------------------------------------------------------------------------
// Simple operations

void CQKVMarkupDeviceContext::OffsetViewportOrg(POINT pt)
{
    // Turns logical units into the device units the viewport origin is counted in: with a window
    // extent of 100 and a viewport extent of 200, an offset of 10 becomes 20. The product is
    // 64-bit so that large extents don't overflow it.
    int dx = (int)((long long)m_szViewportExt.cx * pt.x / m_szWindowExt.cx);
    int dy = (int)((long long)m_szViewportExt.cy * pt.y / m_szWindowExt.cy);
    ::OffsetViewportOrgEx(m_hdcOutput, dx, dy, NULL);
}

SIZE CQKVMarkupDeviceContext::MeasureString(LPCWSTR lpszText, int nCount)
{
    SIZE sz = {0, 0};
    ::GetTextExtentPoint32W(m_hdcAttribute ? m_hdcAttribute : m_hdcOutput, lpszText, nCount, &sz);
    return sz;
}

// Fills pnExtents with the running width up to and including each character, so it needs room for
// nCount values. The maximum width of 0 has no effect because no fit count is asked for. FALSE for
// an empty string, with nothing written.
BOOL CQKVMarkupDeviceContext::MeasureStringExtents(LPCWSTR lpszText, int nCount, int* pnExtents)
{
    SIZE sz = {0, 0};
    return nCount > 0 && ::GetTextExtentExPointW(m_hdcAttribute ? m_hdcAttribute : m_hdcOutput, lpszText, nCount, 0,
                                                 NULL, pnExtents, &sz);
}

void CQKVMarkupDeviceContext::SetTextColor(CQKVMarkupBrush* pBrush)
{
    ::SetTextColor(m_hdcOutput, pBrush ? pBrush->GetColor() : RGB(0, 0, 0));
}

// Keeps both devices on the same font, so that measuring and drawing agree, and returns the font
// the attribute DC held before. When both handles are the same DC it selects just once; a second
// selection would return hFont itself as the old font.
HGDIOBJ CQKVMarkupDeviceContext::SelectFontHandle(HFONT hFont)
{
    HDC hdcAttribute = m_hdcAttribute ? m_hdcAttribute : m_hdcOutput;
    if (m_hdcOutput != hdcAttribute)
        ::SelectObject(m_hdcOutput, hFont);
    return ::SelectObject(hdcAttribute, hFont);
}

void CQKVMarkupDeviceContext::SetTextFont(CQKVMarkupFont* pFont)
{
    if (pFont)
    {
        HGDIOBJ hOld = SelectFontHandle(pFont->GetHandle());
        // Only the first font set saves the old one: after font A, font B and then NULL, the DC is
        // back at what it held before A.
        if (m_hSavedFont == NULL)
            m_hSavedFont = hOld;
    }
    else if (m_hSavedFont)
    {
        // The one saved handle goes to both DCs, and clearing it lets the next font set save
        // afresh.
        SelectFontHandle((HFONT)m_hSavedFont);
        m_hSavedFont = NULL;
    }
}

void CQKVMarkupDeviceContext::IntersectClipRect(LPCRECT lpRect)
{
    ::IntersectClipRect(m_hdcOutput, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

void CQKVMarkupDeviceContext::GetClipBox(LPRECT lpRect)
{
    // An empty rectangle on failure makes callers such as FillLinearGradient see nothing visible
    // and stop, instead of reading an unset one.
    if (::GetClipBox(m_hdcOutput, lpRect) == ERROR)
        ::SetRectEmpty(lpRect);
}

// Returns one of three things for RestoreClipRegion: a region the caller now owns, a marker for no
// clipping, or NULL when no region could be made.
HRGN CQKVMarkupDeviceContext::SaveClipRegion()
{
    // GetClipRgn copies into an existing region and does not create one, so a dummy is needed
    // first.
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    if (hRgn == NULL)
        return NULL;
    if (::GetClipRgn(m_hdcOutput, hRgn) == 1)
        return hRgn;
    ::DeleteObject(hRgn);
    return QKV_MARKUP_NO_CLIP_REGION;
}

// Uses up the handle: a real region is deleted here, so each saved one may be restored only once.
// NULL leaves the current clipping alone, while the marker removes clipping and must never reach
// DeleteObject.
void CQKVMarkupDeviceContext::RestoreClipRegion(HRGN hRgn)
{
    if (hRgn == NULL)
        return;
    if (hRgn == QKV_MARKUP_NO_CLIP_REGION)
    {
        ::ExtSelectClipRgn(m_hdcOutput, NULL, RGN_COPY);
        return;
    }
    ::ExtSelectClipRgn(m_hdcOutput, hRgn, RGN_COPY);
    ::DeleteObject(hRgn);
}

// The handle is only lent, which is why ReleaseDC has nothing to do.
HDC CQKVMarkupDeviceContext::GetDC()
{
    return m_hdcOutput;
}

void CQKVMarkupDeviceContext::ReleaseDC(HDC)
{
}

// ---------------------------------------------------------------------------------------------
// Shapes

void CQKVMarkupDeviceContext::DrawEllipse(int nLeft, int nTop, int nRight, int nBottom, int nThickness,
                                          CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
{
    CGdiSelection selection(m_hdcOutput, nThickness > 0, nThickness, pStroke, pFill);
    ::Ellipse(m_hdcOutput, nLeft, nTop, nRight, nBottom);
}

void CQKVMarkupDeviceContext::DrawLine(int x1, int y1, int x2, int y2, int nThickness, CQKVMarkupBrush* pStroke)
{
    // The pen is asked for regardless of thickness, so unlike the other shapes a line of thickness
    // 0 still shows, one pixel wide.
    CGdiSelection selection(m_hdcOutput, TRUE, nThickness, pStroke, NULL);
    ::MoveToEx(m_hdcOutput, x1, y1, NULL);
    ::LineTo(m_hdcOutput, x2, y2);
}

void CQKVMarkupDeviceContext::Polyline(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke)
{
    if (pPoints == NULL || nCount <= 0)
        return;
    CGdiSelection selection(m_hdcOutput, nThickness > 0, nThickness, pStroke, NULL);
    ::Polyline(m_hdcOutput, pPoints, nCount);
}

void CQKVMarkupDeviceContext::Polygon(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke,
                                      CQKVMarkupBrush* pFill)
{
    if (pPoints == NULL || nCount <= 0)
        return;
    CGdiSelection selection(m_hdcOutput, nThickness > 0, nThickness, pStroke, pFill);
    ::Polygon(m_hdcOutput, pPoints, nCount);
}

// Draws a path with plain GDI: builds the figure from the geometry's lines and curves, then strokes, fills
// or both with the brushes given.
void CQKVMarkupDeviceContext::DrawPath(const CQKVMarkupPathGeometry* pGeometry, int nThickness,
                                       CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
{
    // Leaves before BeginPath, so that an empty geometry never opens a path on the DC.
    if (pGeometry == NULL || pGeometry->GetPointCount() == 0)
        return;
    const MARKUP_POINTF* pPoints = pGeometry->GetPoints();
    const BYTE* pTypes = pGeometry->GetTypes();
    int nCount = pGeometry->GetPointCount();

    ::BeginPath(m_hdcOutput);
    for (int i = 0; i < nCount; i++)
    {
        // The index of the last point this segment uses; the close flag is read from that point,
        // not from the first.
        int nLast = i;
        switch (pTypes[i] & qkvMarkupPathTypeMask)
        {
        case qkvMarkupPathStart:
            ::MoveToEx(m_hdcOutput, (int)pPoints[i].x, (int)pPoints[i].y, NULL);
            break;
        case qkvMarkupPathLine:
            ::LineTo(m_hdcOutput, (int)pPoints[i].x, (int)pPoints[i].y);
            break;
        case qkvMarkupPathBezier:
            // A curve takes three points, two controls and an end: one starting at point 4 uses 4,
            // 5 and 6, and the loop goes on at 7. Without three points left nothing is drawn for
            // it. Coordinates lose their fraction in the cast.
            if (i + 2 < nCount)
            {
                POINT pts[3];
                for (int k = 0; k < 3; k++)
                {
                    pts[k].x = (int)pPoints[i + k].x;
                    pts[k].y = (int)pPoints[i + k].y;
                }
                ::PolyBezierTo(m_hdcOutput, pts, 3);
                nLast = i + 2;
            }
            break;
        default:
            break;
        }
        i = nLast;
        if (pTypes[i] & qkvMarkupPathCloseFigure)
            ::CloseFigure(m_hdcOutput);
    }
    ::EndPath(m_hdcOutput);

    // The pen and brush can be selected after the path is closed, since GDI applies them when the
    // path is stroked or filled.
    CGdiSelection selection(m_hdcOutput, nThickness > 0, nThickness, pStroke, pFill);
    // Stroking or filling uses up the path, so doing both takes the combined call. With neither
    // pen nor brush the path is discarded, or it would stay behind in the DC.
    if (selection.HasBrush() && selection.HasPen())
        ::StrokeAndFillPath(m_hdcOutput);
    else if (selection.HasBrush())
        ::FillPath(m_hdcOutput);
    else if (selection.HasPen())
        ::StrokePath(m_hdcOutput);
    else
        ::AbortPath(m_hdcOutput);
}

// ---------------------------------------------------------------------------------------------
// Rectangles

void CQKVMarkupDeviceContext::FillSolid(int nLeft, int nTop, int nRight, int nBottom, COLORREF clr)
{
    // Opaque text output of zero characters paints the rectangle in the background colour, so no
    // brush has to be made. The mask clears the top byte, which GDI would read as a kind of colour
    // reference, not as colour.
    RECT rc = {nLeft, nTop, nRight, nBottom};
    COLORREF clrOld = ::SetBkColor(m_hdcOutput, clr & 0xFFFFFF);
    ::ExtTextOutW(m_hdcOutput, 0, 0, ETO_OPAQUE, &rc, NULL, 0, NULL);
    ::SetBkColor(m_hdcOutput, clrOld);
}

// Dispatches on the brush's runtime type, which makes the casts valid. A NULL brush, a solid brush
// without a colour or another kind of brush paints nothing.
void CQKVMarkupDeviceContext::FillRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush)
{
    if (pBrush == NULL)
        return;
    if (pBrush->IsKindOf(CQKVMarkupSolidColorBrush::GetMarkupType()))
    {
        CQKVMarkupColor* pColor = static_cast<CQKVMarkupSolidColorBrush*>(pBrush)->GetColorValue();
        if (pColor)
            FillSolid(nLeft, nTop, nRight, nBottom, pColor->GetRGB());
    }
    else if (pBrush->IsKindOf(CQKVMarkupLinearGradientBrush::GetMarkupType()))
        FillLinearGradient(nLeft, nTop, nRight, nBottom, pBrush);
}

// Equal offsets fall back to the declared order, because std::sort may otherwise swap them and
// turn a hard edge the wrong way round.
bool CQKVMarkupDeviceContext::CompareGradientStops(const CGradientEntry& a, const CGradientEntry& b)
{
    return a.dOffset != b.dOffset ? a.dOffset < b.dOffset : a.nIndex < b.nIndex;
}

// Fills a rectangle with a linear gradient of any number of stops along any direction, computed per pixel
// into a bitmap of the visible part only and copied out in one blit. A single stop fills solid.
void CQKVMarkupDeviceContext::FillLinearGradient(int nLeft, int nTop, int nRight, int nBottom,
                                                 CQKVMarkupBrush* pBrush)
{
    CQKVMarkupLinearGradientBrush* pGradient = static_cast<CQKVMarkupLinearGradientBrush*>(pBrush);
    CQKVMarkupGradientStops* pStops = pGradient->GetGradientStops();
    int nStops = pStops ? pStops->GetCount() : 0;
    int w = nRight - nLeft, h = nBottom - nTop;
    if (nStops == 0 || w < 1 || h < 1)
        return;
    if (nStops == 1)
    {
        FillSolid(nLeft, nTop, nRight, nBottom, pStops->GetItem(0)->GetColor());
        return;
    }

    CQKVMarkupPoint* pStart = pGradient->GetStartPoint();
    CQKVMarkupPoint* pEnd = pGradient->GetEndPoint();
    // The points are fractions of the rectangle, by default running from its top left to its
    // bottom right corner. For 200 by 100, (0,0) to (1,0) becomes (0,0) to (200,0), a horizontal
    // gradient.
    double sx = (pStart ? pStart->x : 0.0) * w, sy = (pStart ? pStart->y : 0.0) * h;
    double ex = (pEnd ? pEnd->x : 1.0) * w, ey = (pEnd ? pEnd->y : 1.0) * h;
    // Without a length there is no direction, and the parameter below would divide by zero.
    if (sx == ex && sy == ey)
        return;

    // Only the visible part is computed and copied.
    RECT rcVisible;
    // Brings the clip box into the rectangle's own coordinates and cuts it to size: for a
    // rectangle from 100 to 200 and a clip from 150 to 300, the range is 50 to 100, so the bitmap
    // is 50 wide.
    GetClipBox(&rcVisible);
    ::OffsetRect(&rcVisible, -nLeft, -nTop);
    RECT rcAll = {0, 0, w, h};
    if (!::IntersectRect(&rcVisible, &rcVisible, &rcAll))
        return;
    int cx = rcVisible.right - rcVisible.left, cy = rcVisible.bottom - rcVisible.top;
    LPBYTE pBits = NULL;
    HBITMAP hBitmap = Create32BitDIBSection(m_hdcOutput, cx, cy, &pBits);
    if (hBitmap == NULL || pBits == NULL)
    {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        return;
    }

    std::vector<CGradientEntry> entries((size_t)nStops);
    for (int i = 0; i < nStops; i++)
    {
        CQKVMarkupGradientStop* pStop = pStops->GetItem(i);
        entries[i] = {PixelOf(pStop->GetColor()), pStop->GetOffset(), i, 0};
    }
    std::sort(entries.begin(), entries.end(), CompareGradientStops);
    // The first entry's delta stays 0; GradientPixel starts at the second, so it is never used.
    for (size_t k = 1; k < entries.size(); k++)
        entries[k].dDelta = entries[k].dOffset - entries[k - 1].dOffset;

    // Projects a pixel onto the line from start to end, giving 0 at the start and 1 at the end.
    // With a line from (0,0) to (200,0), x = 50 gives 50 * 200 / 40000 = 0.25. Straight down a
    // height of 100, the top row gives 0.01 and the last gives 1.
    double dx = ex - sx, dy = ey - sy;
    double dLength2 = dx * dx + dy * dy;
    // The row parameter counts rows from one: the top row is y = 1.
    auto Parameter = [&](int x, int nRow) { return ((x - sx) * dx + (nRow + 1 - sy) * dy) / dLength2; };
    DWORD* pPixels = (DWORD*)pBits;
    // The bitmap's first row in memory is the lowest on screen: with 10 rows, row 0 lies at index
    // 9. At four bytes a pixel the rows have no padding, so cx is the full stride.
    auto Row = [&](int j) { return pPixels + (size_t)(cy - 1 - j) * cx; };   // bottom-up

    // With a vertical axis the x term is zero, so one colour serves a whole row.
    if (sx == ex)
    {
        for (int j = 0; j < cy; j++)
        {
            DWORD dw = GradientPixel(entries, Parameter(0, rcVisible.top + j));
            std::fill(Row(j), Row(j) + cx, dw);
        }
    }
    else if (sy == ey)
    {
        // With a horizontal axis the row has no influence, so the top row is computed once and
        // copied to the others.
        DWORD* pFirst = Row(0);
        for (int i = 0; i < cx; i++)
            pFirst[i] = GradientPixel(entries, Parameter(rcVisible.left + i, 0));
        for (int j = 1; j < cy; j++)
            memcpy(Row(j), pFirst, (size_t)cx * 4);
    }
    else
    {
        for (int j = 0; j < cy; j++)
        {
            DWORD* pRow = Row(j);
            for (int i = 0; i < cx; i++)
                pRow[i] = GradientPixel(entries, Parameter(rcVisible.left + i, rcVisible.top + j));
        }
    }

    HDC hdcMem = ::CreateCompatibleDC(m_hdcOutput);
    if (hdcMem)
    {
        // The bitmap has to leave the memory DC before it can be deleted. If no memory DC could be
        // made, nothing is drawn but the bitmap is still freed below.
        HGDIOBJ hOld = ::SelectObject(hdcMem, hBitmap);
        ::BitBlt(m_hdcOutput, nLeft + rcVisible.left, nTop + rcVisible.top, cx, cy, hdcMem, 0, 0, SRCCOPY);
        ::SelectObject(hdcMem, hOld);
        ::DeleteDC(hdcMem);
    }
    ::DeleteObject(hBitmap);
}

// Paints the border as up to four strips lying inside the rectangle. The strips overlap at the
// corners, top and bottom being painted last, and each is a separate fill, so a gradient brush
// runs anew across every strip.
void CQKVMarkupDeviceContext::DrawRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                                            const CQKVMarkupThickness* pThickness)
{
    if (pThickness == NULL)
        return;
    if (pThickness->left > 0)
        FillRectangle(nLeft, nTop, nLeft + pThickness->left, nBottom, pBrush);
    if (pThickness->right > 0)
        FillRectangle(nRight - pThickness->right, nTop, nRight, nBottom, pBrush);
    if (pThickness->top > 0)
        FillRectangle(nLeft, nTop, nRight, nTop + pThickness->top, pBrush);
    if (pThickness->bottom > 0)
        FillRectangle(nLeft, nBottom - pThickness->bottom, nRight, nBottom, pBrush);
}

// Walks clockwise from the left edge below the top left corner, giving each curve the corner point
// and its end. With l = t = 0 and radius 5 it starts at (0,5) and curves by (0,0) to (5,0). Radii
// are taken as given, so they should fit the sides: on a width of 40, radii of 30 make the top
// line run back from 30 to 10. The caller releases the result.
CQKVMarkupPathGeometry* CQKVMarkupDeviceContext::CreateRoundRectGeometry(float l, float t, float r, float b,
                                                                        const CQKVMarkupCornerRadius* pRadius)
{
    const double* d = pRadius->m_dRadii;
    CQKVMarkupPathBuilder builder;
    builder.BeginFigure(l, t + (float)d[0]);
    builder.AddCurveTo(l, t, l + (float)d[1], t);
    builder.AddLine(r - (float)d[2], t);
    builder.AddCurveTo(r, t, r, t + (float)d[3]);
    builder.AddLine(r, b - (float)d[4]);
    builder.AddCurveTo(r, b, r - (float)d[5], b);
    builder.AddLine(l + (float)d[6], b);
    builder.AddCurveTo(l, b, l, b - (float)d[7]);
    builder.CloseFigure();
    CQKVMarkupPathGeometry* pGeometry = builder.CreateGeometry();
    pGeometry->SetDrawingHint(CQKVMarkupPathGeometry::qkvMarkupHintRoundRect);
    return pGeometry;
}

// The rounded fill goes through DrawPath, which takes one colour from the brush; only the branch
// without radii can paint a gradient.
void CQKVMarkupDeviceContext::FillRoundRectangle(int nLeft, int nTop, int nRight, int nBottom,
                                                 CQKVMarkupBrush* pBrush, const CQKVMarkupCornerRadius* pRadius)
{
    if (pRadius == NULL)
    {
        FillRectangle(nLeft, nTop, nRight, nBottom, pBrush);
        return;
    }
    CQKVMarkupPathGeometry* pGeometry =
        CreateRoundRectGeometry((float)nLeft, (float)nTop, (float)nRight, (float)nBottom, pRadius);
    DrawPath(pGeometry, 0, NULL, pBrush);
    pGeometry->Release();
}

void CQKVMarkupDeviceContext::DrawRoundRectangle(int nLeft, int nTop, int nRight, int nBottom,
                                                 CQKVMarkupBrush* pBrush, const CQKVMarkupThickness* pThickness,
                                                 const CQKVMarkupCornerRadius* pRadius)
{
    if (pRadius == NULL)
    {
        DrawRectangle(nLeft, nTop, nRight, nBottom, pBrush, pThickness);
        return;
    }
    if (pThickness == NULL)
        return;
    // The outline is a single pen stroke, so the left thickness stands for all four sides.
    int nThickness = pThickness->left;
    // A pen is centred on its path, so the path moves in by half the width to keep the stroke
    // inside: a left edge of 10 with thickness 4 puts the path at 12 and the ink from 10 to 14.
    float fHalf = (float)nThickness / 2;
    CQKVMarkupPathGeometry* pGeometry = CreateRoundRectGeometry(
        (float)nLeft + fHalf, (float)nTop + fHalf, (float)nRight - fHalf, (float)nBottom - fHalf, pRadius);
    DrawPath(pGeometry, nThickness, pBrush, NULL);
    pGeometry->Release();
}

// ---------------------------------------------------------------------------------------------
// Text

void CQKVMarkupDeviceContext::DrawString(LPCWSTR lpszText, int nCount, LPCRECT lpRect, const int* pnDx)
{
    // With a single device the caller's advances are used as they are. With two, pnDx is ignored
    // and ComputeDeltas works out new ones.
    if (m_hdcAttribute == NULL || m_hdcOutput == m_hdcAttribute)
    {
        ::ExtTextOutW(m_hdcOutput, lpRect->left, lpRect->top, 0, lpRect, lpszText, nCount, pnDx);
        return;
    }
    if (nCount <= 0)
        return;
    // nCount elements are enough for both buffers, since each input character yields at most one
    // output character; blanks become extra advance instead.
    std::vector<WCHAR> output((size_t)nCount);
    std::vector<int> dx((size_t)nCount);
    int x = lpRect->left;
    int nOutput = ComputeDeltas(&x, lpszText, nCount, FALSE, 0, NULL, 0, output.data(), dx.data());
    ::ExtTextOutW(m_hdcOutput, x, lpRect->top, 0, lpRect, output.data(), nOutput, dx.data());
}

// Returns the first listed stop strictly beyond x, so text standing on a stop moves to the next:
// with stops 50 and 100 and origin 0, x = 50 gives 100. The list must ascend. Past its end,
// multiples of nTabWidth take over: x = 120 with width 40 gives 160.
int CQKVMarkupDeviceContext::ComputeNextTab(int x, int nTabStops, const int* pnTabStops, int nTabOrigin,
                                            int nTabWidth) const
{
    x -= nTabOrigin;
    for (int i = 0; i < nTabStops && pnTabStops; i++)
    {
        if (pnTabStops[i] > x)
            return pnTabStops[i] + nTabOrigin;
    }
    if (nTabWidth <= 0)
        nTabWidth = 1;
    return (x / nTabWidth + 1) * nTabWidth + nTabOrigin;
}

// Computes the character advances to draw text on the output device so that it lands where it was measured
// on the attribute device (printing and preview measure on one and draw on another). Tabs are expanded to
// their stops when asked, and the current position is kept for TA_UPDATECP.
int CQKVMarkupDeviceContext::ComputeDeltas(int* pnX, LPCWSTR lpszText, int nCount, BOOL bExpandTabs, int nTabStops,
                                           const int* pnTabStops, int nTabOrigin, LPWSTR lpszOutput, int* pnDx)
{
    HDC hdcAttribute = m_hdcAttribute ? m_hdcAttribute : m_hdcOutput;
    TEXTMETRICW tmAttribute, tmOutput;
    if (!::GetTextMetricsW(hdcAttribute, &tmAttribute))
        ZeroMemory(&tmAttribute, sizeof(tmAttribute));
    if (!::GetTextMetricsW(m_hdcOutput, &tmOutput))
        ZeroMemory(&tmOutput, sizeof(tmOutput));
    // Under TA_UPDATECP GDI draws from the current position and ignores the coordinates passed, so
    // that position replaces the caller's x.
    UINT nAlign = ::GetTextAlign(hdcAttribute);
    if (nAlign & TA_UPDATECP)
    {
        POINT pt = {0, 0};
        ::GetCurrentPositionEx(m_hdcOutput, &pt);
        *pnX = pt.x;
    }

    int x = 0;                  // the attribute DC's position reached so far, from the start
    int nSegmentStart = 0;      // the first character of the current segment
    int nSegmentX = 0;          // the position where it started
    int nLeading = 0;           // blank width before the first character written
    int nOutput = 0;
    int nTabWidth = tmAttribute.tmAveCharWidth * 8;
    for (int i = 0; i < nCount; i++)
    {
        WCHAR ch = lpszText[i];
        BOOL bTab = bExpandTabs && ch == '\t';
        if (ch == tmAttribute.tmBreakChar || bTab)
        {
            int nNewX;
            if (bTab)
                nNewX = ComputeNextTab(x, nTabStops, pnTabStops, nTabOrigin, nTabWidth);
            else
            {
                // Measures the whole segment with its blank in one call, which corrects any drift
                // from adding up single character widths. If three letters brought x to 18 and the
                // segment measures 22, with no overhang, the remaining 4 become the blank's space.
                SIZE sz = {0, 0};
                ::GetTextExtentPoint32W(hdcAttribute, lpszText + nSegmentStart, i - nSegmentStart + 1, &sz);
                nNewX = nSegmentX + sz.cx - tmAttribute.tmOverhang;
            }
            // The blank itself is not output; its width widens the advance of the last character
            // written, or, if there is none yet, collects as leading space.
            if (nOutput > 0)
                pnDx[nOutput - 1] += nNewX - x;
            else
                nLeading += nNewX - x;
            x = nNewX;
            nSegmentStart = i + 1;
            nSegmentX = x;
            continue;
        }

        INT nWidth = 0;
        int nAttribute = ::GetCharWidth32W(hdcAttribute, ch, ch, &nWidth) ? nWidth - tmAttribute.tmOverhang
                                                                           : tmAttribute.tmAveCharWidth;
        int nOutputWidth = ::GetCharWidth32W(m_hdcOutput, ch, ch, &nWidth) ? nWidth - tmOutput.tmOverhang
                                                                           : tmOutput.tmAveCharWidth;
        // The first character has no predecessor whose advance could shift it, so it stays at the
        // start and takes its full attribute width.
        if (nOutput == 0)
            pnDx[0] = nAttribute;
        else
        {
            // Centres the glyph in the cell measured for it: at 10 wide on the attribute device
            // and 6 on the output, the previous advance grows by 2 and this one is 8, which still
            // adds up to 10.
            int nHalf = (nAttribute - nOutputWidth) / 2;
            pnDx[nOutput - 1] += nHalf;
            pnDx[nOutput] = nAttribute - nHalf;
        }
        lpszOutput[nOutput++] = ch;
        x += nAttribute;
    }

    // TA_CENTER includes the bit of TA_RIGHT, so the masked value has to be compared as a whole.
    // Skipped leading space shifts left-aligned text by all of it, centred text by half and
    // right-aligned text not at all.
    if ((nAlign & TA_CENTER) == TA_CENTER)
        *pnX += nLeading / 2;
    else if ((nAlign & TA_CENTER) != TA_RIGHT)
        *pnX += nLeading;
    // The shifted start has to go into the DC as well, since the drawing call that follows reads
    // it from there; y stays as it was.
    if (nAlign & TA_UPDATECP)
    {
        POINT pt = {0, 0};
        ::GetCurrentPositionEx(m_hdcOutput, &pt);
        ::MoveToEx(m_hdcOutput, *pnX, pt.y, NULL);
    }
    return nOutput;
}
