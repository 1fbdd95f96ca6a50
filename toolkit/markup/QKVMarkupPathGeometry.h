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

    // Path data text ("M 0,0 L 10,0 10,10 Z") becomes a new geometry. A syntax error raises the
    // builder's "Unexpected token encountered at position '%i'"; without a builder it raises the memory
    // exception (CMemoryException). A value that is not a string converts to nothing.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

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

// Reads path data into the builder's arrays: move, line, horizontal, vertical, cubic and smooth cubic
// commands, absolute (upper case) or relative (lower case), closing, and a fill rule before the first move.
class CQKVMarkupPathDataParser : public CQKVMarkupPathBuilder
{
public:
    // pBuilder receives the syntax errors; may be NULL.
    CQKVMarkupPathDataParser(CQKVMarkupBuilder* pBuilder, LPCWSTR lpszText, int nLength);

    // Reads the whole text; a syntax error raises the builder's error, or the memory exception without
    // a builder.
    void Parse();
    // '0' or '1' as read from "F", 0 when none was given.
    WCHAR GetFillRule() const { return m_chFillRule; }

protected:
    [[noreturn]] void ThrowSyntaxError();
    BOOL IsSeparator(WCHAR ch) const { return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r'; }
    void SkipSeparators();
    // After separators and at most one comma, TRUE when a number starts; a comma not followed by one
    // is an error.
    BOOL NumberFollows();
    float ReadNumber(BOOL bAllowComma);
    MARKUP_POINTF ReadPoint(BOOL bRelative, MARKUP_POINTF ptBase, BOOL bFirst);
    void EnsureFigure();

    CQKVMarkupBuilder* m_pBuilder;
    LPCWSTR m_lpszText;
    int m_nLength;
    int m_nIndex;
    WCHAR m_chLastCommand;
    WCHAR m_chFillRule;
    BOOL m_bFigureOpen;
    MARKUP_POINTF m_ptCurrent;
    MARKUP_POINTF m_ptFigureStart;
    MARKUP_POINTF m_ptLastControl;
};
