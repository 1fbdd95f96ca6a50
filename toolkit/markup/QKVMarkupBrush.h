// Brushes and their values: the abstract brush, the solid-colour and linear-gradient brushes, gradient
// stops and their collection, and points. Drawing with them comes with the drawing context.
#pragma once

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupDependencyProperty.h"

class CQKVMarkupBrush : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupBrush)
};

class CQKVMarkupSolidColorBrush : public CQKVMarkupBrush
{
    DECLARE_MARKUPCLASS(CQKVMarkupSolidColorBrush)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pColorProperty;
};

class CQKVMarkupGradientStop : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupGradientStop)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pColorProperty;
    static CQKVMarkupDependencyProperty* m_pOffsetProperty;
};

class CQKVMarkupGradientStops : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupGradientStops)
public:
    CQKVMarkupGradientStops();
};

class CQKVMarkupLinearGradientBrush : public CQKVMarkupBrush
{
    DECLARE_MARKUPCLASS(CQKVMarkupLinearGradientBrush)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pStartPointProperty;
    static CQKVMarkupDependencyProperty* m_pEndPointProperty;
    static CQKVMarkupDependencyProperty* m_pGradientStopsProperty;
};

// A point of two doubles.
class CQKVMarkupPoint : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupPoint)
public:
    CQKVMarkupPoint(double dX = 0, double dY = 0) : x(dX), y(dY) {}
    double x;
    double y;
};
