// Shapes: the shape base with its fill and stroke, and the rectangle, ellipse, line, polyline, polygon
// and path, with the point collection polylines and polygons are made of.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"

class CQKVMarkupBrush;

// Integer points and their bounds (all 0 without points).
class CQKVMarkupPointCollection : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupPointCollection)
public:
    CQKVMarkupPointCollection();
    CQKVMarkupPointCollection(const POINT* pPoints, int nCount);

    int GetCount() const { return (int)m_arrPoints.GetSize(); }
    const POINT* GetPoints() const { return m_arrPoints.GetData(); }
    const RECT& GetBounds() const { return m_rcBounds; }
    // The points moved into (0, 0, cx, cy) by the bounds; an axis without extent keeps its values.
    // Computed in 64 bits and saturated, so large coordinates do not wrap.
    void GetScaledPoints(CArray<POINT, const POINT&>& arrPoints, int cx, int cy) const;

    // Integer pairs: "0,0 10,5 0,10" or "0 0 10 5 0 10"; an optional '-', digits, and a space or a
    // comma after each number. Anything else (a '+', a '.', a space before a comma) converts to nothing.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

protected:
    CArray<POINT, const POINT&> m_arrPoints;
    RECT m_rcBounds;
};

class CQKVMarkupShape : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupShape)
public:
    CQKVMarkupBrush* GetFill() const;
    CQKVMarkupBrush* GetStroke() const;
    // "StrokeThickness", 1 when unset.
    int GetStrokeThickness() const;
    // The thickness drawn: the stroke thickness with a stroke, 0 without.
    int GetDrawnThickness() const { return GetStroke() ? GetStrokeThickness() : 0; }
    // Any value but None scales the figure to the render size, each axis on its own.
    BOOL IsStretched() const;

    // The size of the figure before stretching.
    virtual SIZE MeasureShape() { SIZE sz = {0, 0}; return sz; }
    // The figure's size, or with stretching the available size where it is bounded.
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pFillProperty;
    static CQKVMarkupDependencyProperty* m_pStrokeProperty;
    static CQKVMarkupDependencyProperty* m_pStrokeThicknessProperty;
    static CQKVMarkupDependencyProperty* m_pStretchProperty;
};

class CQKVMarkupPolygon : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupPolygon)
public:
    virtual SIZE MeasureShape() override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPointsProperty;
};

class CQKVMarkupPolyline : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupPolyline)
public:
    virtual SIZE MeasureShape() override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPointsProperty;
};

class CQKVMarkupRectangle : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupRectangle)
public:
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pRadiusXProperty;
    static CQKVMarkupDependencyProperty* m_pRadiusYProperty;
};

class CQKVMarkupEllipse : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupEllipse)
public:
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    // Inside the ellipse only; an element without extent is hit anywhere.
    virtual CQKVMarkupInputElement* InputHitTestOverride(int x, int y) override;
};

class CQKVMarkupLine : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupLine)
public:
    // The end points in render coordinates (stretched when the line is).
    void GetLinePoints(int& x1, int& y1, int& x2, int& y2) const;
    virtual SIZE MeasureShape() override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    // Within half the stroke thickness of the line.
    virtual CQKVMarkupInputElement* InputHitTestOverride(int x, int y) override;
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pX1Property;
    static CQKVMarkupDependencyProperty* m_pY1Property;
    static CQKVMarkupDependencyProperty* m_pX2Property;
    static CQKVMarkupDependencyProperty* m_pY2Property;
};

class CQKVMarkupPath : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupPath)
public:
    virtual SIZE MeasureShape() override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pDataProperty;
};
