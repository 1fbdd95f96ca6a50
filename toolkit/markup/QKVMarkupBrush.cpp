#include "markup/QKVMarkupBrush.h"

#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupSolidColorBrush::m_pColorProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGradientStop::m_pColorProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGradientStop::m_pOffsetProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLinearGradientBrush::m_pStartPointProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLinearGradientBrush::m_pEndPointProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLinearGradientBrush::m_pGradientStopsProperty = NULL;

// Brush properties carry no metadata: an unset one reads as NULL.
void AFX_CDECL CQKVMarkupSolidColorBrush::RegisterMarkupClass()
{
    m_pColorProperty =
        CQKVMarkupDependencyProperty::Register(L"Color", CQKVMarkupColor::GetMarkupType(), GetMarkupType());
}

void AFX_CDECL CQKVMarkupGradientStop::RegisterMarkupClass()
{
    m_pColorProperty =
        CQKVMarkupDependencyProperty::Register(L"Color", CQKVMarkupColor::GetMarkupType(), GetMarkupType());
    m_pOffsetProperty =
        CQKVMarkupDependencyProperty::Register(L"Offset", CQKVMarkupDouble::GetMarkupType(), GetMarkupType());
}

CQKVMarkupGradientStops::CQKVMarkupGradientStops() : CQKVMarkupCollection(CQKVMarkupGradientStop::GetMarkupType())
{
}

void AFX_CDECL CQKVMarkupLinearGradientBrush::RegisterMarkupClass()
{
    m_pStartPointProperty =
        CQKVMarkupDependencyProperty::Register(L"StartPoint", CQKVMarkupPoint::GetMarkupType(), GetMarkupType());
    m_pEndPointProperty =
        CQKVMarkupDependencyProperty::Register(L"EndPoint", CQKVMarkupPoint::GetMarkupType(), GetMarkupType());
    m_pGradientStopsProperty = CQKVMarkupDependencyProperty::Register(
        L"GradientStops", CQKVMarkupGradientStops::GetMarkupType(), GetMarkupType());
}
