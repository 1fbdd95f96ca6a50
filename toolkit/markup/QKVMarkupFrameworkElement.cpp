#include "markup/QKVMarkupFrameworkElement.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMarginProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pHorizontalAlignmentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pVerticalAlignmentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMinWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMinHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMaxWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMaxHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pTagProperty = NULL;

void AFX_CDECL CQKVMarkupFrameworkElement::RegisterMarkupClass()
{
    m_pMarginProperty = CQKVMarkupDependencyProperty::Register(
        L"Margin", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsMeasure));
    m_pHorizontalAlignmentProperty = CQKVMarkupDependencyProperty::Register(
        L"HorizontalAlignment", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertHorizontalAlignment, qkvMarkupPropertyAffectsArrange));
    m_pVerticalAlignmentProperty = CQKVMarkupDependencyProperty::Register(
        L"VerticalAlignment", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertVerticalAlignment, qkvMarkupPropertyAffectsArrange));

    struct
    {
        LPCWSTR lpszName;
        CQKVMarkupDependencyProperty** ppProperty;
    } sizes[] = {{L"Width", &m_pWidthProperty},       {L"Height", &m_pHeightProperty},
                 {L"MinWidth", &m_pMinWidthProperty}, {L"MinHeight", &m_pMinHeightProperty},
                 {L"MaxWidth", &m_pMaxWidthProperty}, {L"MaxHeight", &m_pMaxHeightProperty}};
    for (const auto& size : sizes)
    {
        *size.ppProperty = CQKVMarkupDependencyProperty::Register(
            size.lpszName, CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
            new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertSize, qkvMarkupPropertyAffectsMeasure));
    }
    m_pTagProperty = CQKVMarkupDependencyProperty::Register(L"Tag", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
}
