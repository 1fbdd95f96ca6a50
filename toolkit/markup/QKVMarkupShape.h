// Shapes: the shape base with its fill and stroke, and the rectangle, ellipse, line, polyline, polygon
// and path, with the point collection polylines and polygons are made of.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"

class CQKVMarkupPointCollection : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupPointCollection)
};

class CQKVMarkupShape : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupShape)
public:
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
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPointsProperty;
};

class CQKVMarkupPolyline : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupPolyline)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPointsProperty;
};

class CQKVMarkupRectangle : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupRectangle)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pRadiusXProperty;
    static CQKVMarkupDependencyProperty* m_pRadiusYProperty;
};

class CQKVMarkupEllipse : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupEllipse)
};

class CQKVMarkupLine : public CQKVMarkupShape
{
    DECLARE_MARKUPCLASS(CQKVMarkupLine)
public:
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
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pDataProperty;
};
