/*
 * Turns text into brushes and points, and keeps the colours, offsets and gradient geometry of
 * brushes as dependency properties. The RegisterMarkupClass methods fill the static property
 * pointers that the constructors and getters pass on, so a class must be registered before its
 * objects are used. Getters cast the stored value to the type its property was registered with and
 * fall back to 0 or NULL when there is none. GetColor reduces a brush of either kind to one RGB
 * value.
 */
#include "markup/QKVMarkupBrush.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupType.h"
#include "markup/QKVMarkupValues.h"

#include <framework/String.h>

#include <cwchar>

CQKVMarkupDependencyProperty* CQKVMarkupSolidColorBrush::m_pColorProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGradientStop::m_pColorProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGradientStop::m_pOffsetProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLinearGradientBrush::m_pStartPointProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLinearGradientBrush::m_pEndPointProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLinearGradientBrush::m_pGradientStopsProperty = NULL;

// ---------------------------------------------------------------------------------------------
// The abstract brush

COLORREF CQKVMarkupBrush::GetColor() const
{
    return 0;
}

// The builder's ConvertValue calls this on a temporary object of the property's type and takes
// NULL as "cannot convert", which ends in its error. The gradient brush inherits it, so a colour
// text yields a solid brush there too.
CQKVMarkupObject* CQKVMarkupBrush::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    DWORD clr = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pObject);
    if (lpsz == NULL || !QKVMarkupParseColor(lpsz, &clr))
        return NULL;
    // The parsed value holds alpha in its top byte and a COLORREF below: 0x800000FF splits into
    // alpha 0x80 and 0x0000FF, which is red.
    return new CQKVMarkupSolidColorBrush((BYTE)(clr >> 24), clr & 0xFFFFFF);
}

// ---------------------------------------------------------------------------------------------
// Solid colour

// Brush properties carry no metadata: an unset one reads as NULL.
void AFX_CDECL CQKVMarkupSolidColorBrush::RegisterMarkupClass()
{
    m_pColorProperty =
        CQKVMarkupDependencyProperty::Register(L"Color", CQKVMarkupColor::GetMarkupType(), GetMarkupType());
}

CQKVMarkupSolidColorBrush::CQKVMarkupSolidColorBrush()
{
}

CQKVMarkupSolidColorBrush::CQKVMarkupSolidColorBrush(COLORREF clr)
{
    SetInitialValue(m_pColorProperty, new CQKVMarkupColor(clr));
}

CQKVMarkupSolidColorBrush::CQKVMarkupSolidColorBrush(BYTE bAlpha, COLORREF clr)
{
    SetInitialValue(m_pColorProperty, new CQKVMarkupColor(bAlpha, clr));
}

CQKVMarkupColor* CQKVMarkupSolidColorBrush::GetColorValue() const
{
    return static_cast<CQKVMarkupColor*>(GetValue(m_pColorProperty));
}

COLORREF CQKVMarkupSolidColorBrush::GetColor() const
{
    CQKVMarkupColor* pColor = GetColorValue();
    // An unset colour and black both give 0; GetColorValue tells them apart.
    return pColor ? pColor->GetRGB() : 0;
}

BOOL CQKVMarkupSolidColorBrush::IsEqual(const CQKVMarkupObject* pObject) const
{
    // The kind test must come first, as it makes the cast valid. A brush without a colour equals a
    // black one, since both read as 0.
    return pObject && pObject->IsKindOf(GetMarkupType()) &&
           static_cast<const CQKVMarkupSolidColorBrush*>(pObject)->GetColor() == GetColor();
}

// ---------------------------------------------------------------------------------------------
// Gradient stops

void AFX_CDECL CQKVMarkupGradientStop::RegisterMarkupClass()
{
    // The solid brush registers the name "Color" as well; the owner type in the last argument
    // keeps the two apart, because FindProperty searches by type and name.
    m_pColorProperty =
        CQKVMarkupDependencyProperty::Register(L"Color", CQKVMarkupColor::GetMarkupType(), GetMarkupType());
    m_pOffsetProperty =
        CQKVMarkupDependencyProperty::Register(L"Offset", CQKVMarkupDouble::GetMarkupType(), GetMarkupType());
}

DWORD CQKVMarkupGradientStop::GetColor() const
{
    CQKVMarkupColor* pColor = static_cast<CQKVMarkupColor*>(GetValue(m_pColorProperty));
    // Alpha stays in the top byte, unlike in the brushes' GetColor, so code that needs a COLORREF
    // must mask it off.
    return pColor ? pColor->GetValue() : 0;
}

double CQKVMarkupGradientStop::GetOffset() const
{
    CQKVMarkupDouble* pOffset = static_cast<CQKVMarkupDouble*>(GetValue(m_pOffsetProperty));
    return pOffset ? pOffset->GetValue() : 0.0;
}

// The base receives the stop type as its item type; the static_cast in GetItem relies on the items
// being gradient stops.
CQKVMarkupGradientStops::CQKVMarkupGradientStops() : CQKVMarkupCollection(CQKVMarkupGradientStop::GetMarkupType())
{
}

// ---------------------------------------------------------------------------------------------
// Points

CQKVMarkupObject* CQKVMarkupPoint::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    LPCWSTR lpsz = QKVMarkupGetString(pObject);
    LPCWSTR lpszComma = lpsz ? wcschr(lpsz, ',') : NULL;
    if (lpszComma == NULL)
        return NULL;
    // The x part is copied because it ends at the comma, not at a NUL; the y part runs to the end
    // of the text and needs no copy. "0.5,1" splits into "0.5" and "1", giving x = 0.5 and y = 1.
    CString strX(lpsz, (int)(lpszComma - lpsz));
    double dX = 0, dY = 0;
    if (!QKVMarkupParseNumber(strX, &dX) || !QKVMarkupParseNumber(lpszComma + 1, &dY))
        return NULL;
    return new CQKVMarkupPoint(dX, dY);
}

// ---------------------------------------------------------------------------------------------
// Linear gradient

void AFX_CDECL CQKVMarkupLinearGradientBrush::RegisterMarkupClass()
{
    // The registered type decides how attribute text is read: ConvertValue creates a
    // CQKVMarkupPoint and lets its ConvertFrom split the "x,y" text.
    m_pStartPointProperty =
        CQKVMarkupDependencyProperty::Register(L"StartPoint", CQKVMarkupPoint::GetMarkupType(), GetMarkupType());
    m_pEndPointProperty =
        CQKVMarkupDependencyProperty::Register(L"EndPoint", CQKVMarkupPoint::GetMarkupType(), GetMarkupType());
    m_pGradientStopsProperty = CQKVMarkupDependencyProperty::Register(
        L"GradientStops", CQKVMarkupGradientStops::GetMarkupType(), GetMarkupType());
}

CQKVMarkupLinearGradientBrush::CQKVMarkupLinearGradientBrush()
{
    // Made per brush, so that stops added to one gradient do not show up in another.
    SetInitialValue(m_pGradientStopsProperty, new CQKVMarkupGradientStops());
}

CQKVMarkupGradientStops* CQKVMarkupLinearGradientBrush::GetGradientStops() const
{
    return static_cast<CQKVMarkupGradientStops*>(GetValue(m_pGradientStopsProperty));
}

CQKVMarkupPoint* CQKVMarkupLinearGradientBrush::GetStartPoint() const
{
    return static_cast<CQKVMarkupPoint*>(GetValue(m_pStartPointProperty));
}

CQKVMarkupPoint* CQKVMarkupLinearGradientBrush::GetEndPoint() const
{
    return static_cast<CQKVMarkupPoint*>(GetValue(m_pEndPointProperty));
}

COLORREF CQKVMarkupLinearGradientBrush::GetColor() const
{
    CQKVMarkupGradientStops* pStops = GetGradientStops();
    CQKVMarkupGradientStop* pFirst = pStops ? pStops->GetItem(0) : NULL;
    // First means first in the collection, not lowest offset: with stops at offsets 1 and 0 in
    // that order, the one at 1 is used. The mask drops alpha, so 0x80112233 becomes 0x112233.
    return pFirst ? pFirst->GetColor() & 0xFFFFFF : 0;
}

// The builder calls this on the open brush when a child element closes. Stops inside a
// GradientStops property element take another way: the property holder gathers them in a
// collection of its own and hands that over as the property's value.
void CQKVMarkupLinearGradientBrush::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    CQKVMarkupGradientStops* pStops = GetGradientStops();
    if (pStops == NULL)
    {
        CQKVMarkupBrush::SetContentObject(pBuilder, pContent);
        return;
    }
    pStops->SetContentObject(pBuilder, pContent);
}
