// CQKVMarkupDrawingContext: what elements draw and measure through, for one pass. It owns one device
// (CQKVMarkupDeviceContext), remembers the markup font selected last, and caches the device's clip box
// so that the tree walk can cull subtrees without asking the device. Built without a DC it makes its
// own memory DC compatible with the screen, so text can be measured before anything is shown.
#pragma once

#include <windows.h>

class CQKVMarkupBrush;
class CQKVMarkupCornerRadius;
class CQKVMarkupDeviceContext;
class CQKVMarkupFont;
class CQKVMarkupPathGeometry;
class CQKVMarkupThickness;

class CQKVMarkupDrawingContext
{
public:
    // Draws on hdcOutput; text is measured on hdcAttribute (hdcOutput when NULL). The DCs stay the
    // caller's.
    explicit CQKVMarkupDrawingContext(HDC hdcOutput, HDC hdcAttribute = NULL);
    // A measuring context over a memory DC of its own.
    CQKVMarkupDrawingContext();
    virtual ~CQKVMarkupDrawingContext();

    // FALSE here: measures and line layouts may be served from the caches.
    virtual BOOL IsLayoutCacheDisabled() const;
    // pnDx: as for CQKVMarkupDeviceContext::DrawString.
    virtual void DrawTextLine(LPCWSTR lpszText, int nCount, LPCRECT lpRect, const int* pnDx = NULL);

    // With radii, a rounded fill.
    void FillRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                       const CQKVMarkupCornerRadius* pRadius = NULL);
    // Nothing without a brush or a thickness.
    void DrawRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                       const CQKVMarkupThickness* pThickness, const CQKVMarkupCornerRadius* pRadius = NULL);
    // A one-pixel outline.
    void DrawFrame(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush);
    // An opaque fill of the colour.
    void FillSolidRect(int nLeft, int nTop, int nRight, int nBottom, COLORREF clr);
    // Nothing without a brush or below a thickness of 1.
    void DrawLine(int x1, int y1, int x2, int y2, int nThickness, CQKVMarkupBrush* pStroke);
    void Polyline(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke);
    void Polygon(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill);
    void DrawEllipse(int nLeft, int nTop, int nRight, int nBottom, int nThickness, CQKVMarkupBrush* pStroke,
                     CQKVMarkupBrush* pFill);
    void DrawPath(const CQKVMarkupPathGeometry* pGeometry, int nThickness, CQKVMarkupBrush* pStroke,
                  CQKVMarkupBrush* pFill);
    SIZE GetTextExtent(LPCWSTR lpszText, int nCount);
    // The widths of every prefix of the text at once (see CQKVMarkupDeviceContext::MeasureStringExtents).
    BOOL GetTextExtents(LPCWSTR lpszText, int nCount, int* pnExtents);

    // Nothing without an output DC or when the font is already selected; keeps a reference to it.
    void SetFont(CQKVMarkupFont* pFont);
    CQKVMarkupFont* GetFont() const { return m_pFont; }
    // The brush's colour; NULL gives black.
    void SetTextColor(CQKVMarkupBrush* pBrush);

    // Moves the drawing origin by the point (logical units) and refreshes the clip box.
    void OffsetViewport(POINT pt);
    void IntersectClipRect(LPCRECT lpRect);
    // See CQKVMarkupDeviceContext::SaveClipRegion; RestoreClipRegion(NULL) does nothing.
    HRGN SaveClipRegion();
    void RestoreClipRegion(HRGN hRgn);
    // The clip box as of the last clip or origin change.
    const RECT& GetClipBox() const { return m_rcClipBox; }

    // The output DC, for direct GDI drawing; ReleaseDC does nothing.
    HDC GetDC();
    void ReleaseDC(HDC hDC);
    CQKVMarkupDeviceContext* GetDeviceContext() const { return m_pDeviceContext; }

protected:
    void Init();
    void UpdateClipBox();

    HDC m_hdcOutput;
    HDC m_hdcAttribute;
    CQKVMarkupFont* m_pFont;
    RECT m_rcClipBox;
    BOOL m_bOwnsDC;
    CQKVMarkupDeviceContext* m_pDeviceContext;
    int m_nOldBkMode;

private:
    CQKVMarkupDrawingContext(const CQKVMarkupDrawingContext&) = delete;
    CQKVMarkupDrawingContext& operator=(const CQKVMarkupDrawingContext&) = delete;
};
