// Brushes and their values: the abstract brush, the solid-colour and linear-gradient brushes, gradient
// stops and their collection, and points. Devices read a brush through GetColor wherever GDI needs a
// single colour (pens, text, a gradient used as a stroke); only rectangle fills tell the kinds apart.
#pragma once

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupDependencyProperty.h"

class CQKVMarkupColor;

class CQKVMarkupBrush : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupBrush)
public:
    // The brush's representative colour as a COLORREF without alpha; 0 for the abstract brush.
    virtual COLORREF GetColor() const;
    // A colour text ("#RRGGBB", "#AARRGGBB", a colour name) becomes a new solid-colour brush.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;
};

class CQKVMarkupSolidColorBrush : public CQKVMarkupBrush
{
    DECLARE_MARKUPCLASS(CQKVMarkupSolidColorBrush)
public:
    CQKVMarkupSolidColorBrush();
    // An opaque colour.
    explicit CQKVMarkupSolidColorBrush(COLORREF clr);
    CQKVMarkupSolidColorBrush(BYTE bAlpha, COLORREF clr);

    // The "Color" without alpha; 0 when unset.
    virtual COLORREF GetColor() const override;
    // The "Color" value with its alpha (borrowed), or NULL.
    CQKVMarkupColor* GetColorValue() const;
    // Another solid brush of the same RGB: alpha is not compared.
    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pColorProperty;
};

class CQKVMarkupGradientStop : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupGradientStop)
public:
    // The colour with alpha (0xAABBGGRR), 0 when unset.
    DWORD GetColor() const;
    // 0.0 when unset.
    double GetOffset() const;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pColorProperty;
    static CQKVMarkupDependencyProperty* m_pOffsetProperty;
};

class CQKVMarkupGradientStops : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupGradientStops)
public:
    CQKVMarkupGradientStops();
    // NULL outside the items.
    CQKVMarkupGradientStop* GetItem(int nIndex) const
    {
        return static_cast<CQKVMarkupGradientStop*>(CQKVMarkupCollection::GetItem(nIndex));
    }
};

// A point of two doubles.
class CQKVMarkupPoint : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupPoint)
public:
    CQKVMarkupPoint(double dX = 0, double dY = 0) : x(dX), y(dY) {}
    // "x,y": two numbers separated by a comma, each optionally after spaces and a sign.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

    double x;
    double y;
};

class CQKVMarkupLinearGradientBrush : public CQKVMarkupBrush
{
    DECLARE_MARKUPCLASS(CQKVMarkupLinearGradientBrush)
public:
    // With an empty stop collection as its "GradientStops", so stops written as content land there.
    CQKVMarkupLinearGradientBrush();

    // The RGB of the first stop, 0 without stops.
    virtual COLORREF GetColor() const override;
    // Gradient stops given as content go to the stop collection.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;

    CQKVMarkupGradientStops* GetGradientStops() const;
    // Borrowed; NULL when unset.
    CQKVMarkupPoint* GetStartPoint() const;
    CQKVMarkupPoint* GetEndPoint() const;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pStartPointProperty;
    static CQKVMarkupDependencyProperty* m_pEndPointProperty;
    static CQKVMarkupDependencyProperty* m_pGradientStopsProperty;
};
