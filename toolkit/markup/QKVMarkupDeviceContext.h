// CQKVMarkupDeviceContext: the lowest layer of markup drawing, plain GDI on an output DC, with text
// measured on an attribute DC (the same DC, except when drawing for a printer or its preview: then the
// text is laid out with the attribute DC's widths and placed on the output DC character by character).
//
// GDI objects live for one call. Linear gradients, which GDI cannot fill, are computed in software into
// a 32-bit bitmap covering only the visible part of the rectangle. Rounded outlines are built as path
// geometries and drawn through DrawPath, so a derived device (anti-aliased drawing) can take them over.
#pragma once

#include <windows.h>

class CQKVMarkupBrush;
class CQKVMarkupFont;
class CQKVMarkupPathGeometry;
class CQKVMarkupThickness;

// The radii of a rounded outline, clockwise from the top of the left edge: top-left vertical, top-left
// horizontal, top-right horizontal, top-right vertical, bottom-right vertical, bottom-right horizontal,
// bottom-left horizontal, bottom-left vertical. Lives for one drawing call.
class CQKVMarkupCornerRadius
{
public:
    CQKVMarkupCornerRadius();
    // Four corners (top-left, top-right, bottom-right, bottom-left), each as wide as it is high.
    CQKVMarkupCornerRadius(double dTopLeft, double dTopRight, double dBottomRight, double dBottomLeft);

    // Every radius made smaller by d, never below 0.
    void Reduce(double d);
    BOOL IsZero() const;

    double m_dRadii[8];
};

// What SaveClipRegion answers for a DC without a clip region.
#define QKV_MARKUP_NO_CLIP_REGION ((HRGN)(INT_PTR)-1)

class CQKVMarkupDeviceContext
{
public:
    // The DCs stay the caller's. The output DC's window and viewport extents are read now, made
    // positive, and both taken as (1, 1) when the window extent has no width or height.
    CQKVMarkupDeviceContext(HDC hdcOutput, HDC hdcAttribute);
    virtual ~CQKVMarkupDeviceContext();

    // Moves the output DC's origin by the logical point, scaled to device units by the extents.
    virtual void OffsetViewportOrg(POINT pt);
    virtual void DrawEllipse(int nLeft, int nTop, int nRight, int nBottom, int nThickness, CQKVMarkupBrush* pStroke,
                             CQKVMarkupBrush* pFill);
    // Each side with a width fills its own strip with the brush (left, right, top, bottom, in this order).
    virtual void DrawRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                               const CQKVMarkupThickness* pThickness);
    // A solid brush's colour (drawn opaque), or a linear gradient; nothing for other brushes.
    virtual void FillRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush);
    virtual void DrawLine(int x1, int y1, int x2, int y2, int nThickness, CQKVMarkupBrush* pStroke);
    virtual void Polyline(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke);
    virtual void Polygon(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke,
                         CQKVMarkupBrush* pFill);
    virtual void DrawPath(const CQKVMarkupPathGeometry* pGeometry, int nThickness, CQKVMarkupBrush* pStroke,
                          CQKVMarkupBrush* pFill);
    virtual void FillRoundRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                                    const CQKVMarkupCornerRadius* pRadius);
    // With radii, only the left width of the thickness is used, and the stroke stays inside the rectangle.
    virtual void DrawRoundRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                                    const CQKVMarkupThickness* pThickness, const CQKVMarkupCornerRadius* pRadius);
    // At the rectangle's top-left corner, unclipped and transparent. pnDx, when given, holds the advance
    // of each character as the attribute DC measured it.
    virtual void DrawString(LPCWSTR lpszText, int nCount, LPCRECT lpRect, const int* pnDx = NULL);
    // Measured on the attribute DC.
    virtual SIZE MeasureString(LPCWSTR lpszText, int nCount);
    // The width of every prefix of the text on the attribute DC (pnExtents[i]: the first i + 1
    // characters), in one call; FALSE when the DC cannot tell.
    BOOL MeasureStringExtents(LPCWSTR lpszText, int nCount, int* pnExtents);
    // The brush's colour; black for NULL.
    virtual void SetTextColor(CQKVMarkupBrush* pBrush);
    // Selects the font into both DCs, remembering what the attribute DC had before the first one; NULL
    // selects that remembered font back.
    virtual void SetTextFont(CQKVMarkupFont* pFont);
    virtual void IntersectClipRect(LPCRECT lpRect);
    virtual void GetClipBox(LPRECT lpRect);
    // A copy of the clip region for RestoreClipRegion (which frees it), QKV_MARKUP_NO_CLIP_REGION when
    // the DC has none, NULL when no region can be made.
    virtual HRGN SaveClipRegion();
    virtual void RestoreClipRegion(HRGN hRgn);
    virtual HDC GetDC();
    virtual void ReleaseDC(HDC hDC);

    // Places text on the output DC so that it keeps the width measured on the attribute DC: the
    // attribute DC's break characters are not output and their widths go into the advance of the
    // character before them. lpszOutput and pnDx hold at least nCount entries. *pnX is the start x in
    // and out (moved by the leading blank width as the text alignment says). Answers the number of
    // characters written.
    int ComputeDeltas(int* pnX, LPCWSTR lpszText, int nCount, BOOL bExpandTabs, int nTabStops,
                      const int* pnTabStops, int nTabOrigin, LPWSTR lpszOutput, int* pnDx);

    HDC GetOutputDC() const { return m_hdcOutput; }
    HDC GetAttributeDC() const { return m_hdcAttribute; }

    // One stop of a gradient as the fills read it (this one and the GDI+ one).
    struct CGradientEntry
    {
        DWORD dwColor;   // as the fill wants it: 0x00RRGGBB for a 32-bit DIB, 0xAARRGGBB for GDI+
        double dOffset;
        int nIndex;      // in the brush's stop collection
        double dDelta;   // the offset minus the previous entry's
    };
    // The order of the stop table: offset ascending, equal offsets by index.
    static bool CompareGradientStops(const CGradientEntry& a, const CGradientEntry& b);

protected:
    void FillSolid(int nLeft, int nTop, int nRight, int nBottom, COLORREF clr);
    void FillLinearGradient(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush);
    // The outline of a rounded rectangle (for FillRoundRectangle and DrawRoundRectangle).
    CQKVMarkupPathGeometry* CreateRoundRectGeometry(float fLeft, float fTop, float fRight, float fBottom,
                                                    const CQKVMarkupCornerRadius* pRadius);
    int ComputeNextTab(int x, int nTabStops, const int* pnTabStops, int nTabOrigin, int nTabWidth) const;

    HDC m_hdcOutput;
    HDC m_hdcAttribute;
    SIZE m_szWindowExt;
    SIZE m_szViewportExt;
    HGDIOBJ m_hSavedFont;

private:
    // Selects the font into the output DC, when that is not the attribute DC, and into the attribute DC;
    // answers what the attribute DC had selected before.
    HGDIOBJ SelectFontHandle(HFONT hFont);
};
