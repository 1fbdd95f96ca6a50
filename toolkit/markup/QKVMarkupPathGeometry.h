// Path geometry: a figure of straight and cubic Bezier segments, kept as a flat list of float points
// with one type byte per point, in the encoding GDI path drawing and GDI+ paths both accept, so the
// device contexts replay it directly. The builder makes geometries (rounded rectangles of the device
// contexts; path data text converts through it too).
#pragma once

#include <framework/Collections.h>

#include "markup/QKVMarkupObject.h"

struct MARKUP_POINTF
{
    float x;
    float y;
};

// Point types: the low three bits say what the point is; the high bit closes the figure after it.
enum QKVMarkupPathPointType
{
    qkvMarkupPathStart = 0,
    qkvMarkupPathLine = 1,
    qkvMarkupPathBezier = 3,
    qkvMarkupPathTypeMask = 0x07,
    qkvMarkupPathCloseFigure = 0x80,
};

class CQKVMarkupPathGeometry : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupPathGeometry)
public:
    // No points, empty bounds.
    CQKVMarkupPathGeometry();

    int GetPointCount() const { return m_nCount; }
    const MARKUP_POINTF* GetPoints() const { return m_pPoints; }
    const BYTE* GetTypes() const { return m_pTypes; }
    const RECT& GetBounds() const { return m_rcBounds; }

    // Copied into scaled copies; 0 for geometries from path data.
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int nFlags) { m_nFlags = nFlags; }
    // Read by the device contexts: their own rounded rectangles set it to qkvMarkupHintRoundRect.
    int GetDrawingHint() const { return m_nDrawingHint; }
    void SetDrawingHint(int nHint) { m_nDrawingHint = nHint; }
    enum { qkvMarkupHintRoundRect = 4 };

    // Takes copies of nCount points and types, then computes the bounds.
    void SetData(const MARKUP_POINTF* pPoints, const BYTE* pTypes, int nCount);
    // Empty without points; otherwise the floor of the smallest and the ceiling of the largest
    // coordinates.
    void ComputeBounds();
    // A new geometry (one reference) with every point moved into (0, 0, cx, cy) by the bounds; an axis
    // without extent keeps its values.
    CQKVMarkupPathGeometry* GetScaledCopy(int cx, int cy) const;

protected:
    virtual ~CQKVMarkupPathGeometry();

    int m_nCount;
    MARKUP_POINTF* m_pPoints;
    BYTE* m_pTypes;
    RECT m_rcBounds;
    int m_nFlags;
    int m_nDrawingHint;
};

// The growing point and type arrays of a geometry under construction.
class CQKVMarkupPathBuilder
{
public:
    CQKVMarkupPathBuilder();
    virtual ~CQKVMarkupPathBuilder();

    void BeginFigure(float x, float y);
    void AddLine(float x, float y);
    void AddBezier(float x1, float y1, float x2, float y2, float x3, float y3);
    // A Bezier whose second control point is its end point.
    void AddCurveTo(float x1, float y1, float x2, float y2) { AddBezier(x1, y1, x2, y2, x2, y2); }
    // Marks the last point as closing its figure; nothing without points.
    void CloseFigure();
    // A new geometry (one reference) holding copies of the points, with its bounds computed.
    CQKVMarkupPathGeometry* CreateGeometry() const;

    int GetPointCount() const { return (int)m_arrPoints.GetSize(); }
    void Clear();

protected:
    void AddPoint(float x, float y, BYTE bType);

    CArray<MARKUP_POINTF, const MARKUP_POINTF&> m_arrPoints;
    CArray<BYTE, BYTE> m_arrTypes;
};
