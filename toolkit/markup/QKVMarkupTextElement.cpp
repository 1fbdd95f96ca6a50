#include "markup/QKVMarkupTextElement.h"

#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupFrameworkElement.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupFrameworkContentElement::m_pTagProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pForegroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontSizeProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontWeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontFamilyProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontStyleProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pTextDecorationsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextElement::m_pFontQualityProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInline::m_pBaselineAlignmentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRun::m_pTextProperty = NULL;

void AFX_CDECL CQKVMarkupFrameworkContentElement::RegisterMarkupClass()
{
    CQKVMarkupFrameworkElement::GetMarkupType()->EnsureStaticInit();
    m_pTagProperty = CQKVMarkupFrameworkElement::m_pTagProperty->AddOwner(GetMarkupType());
}

void AFX_CDECL CQKVMarkupTextElement::RegisterMarkupClass()
{
    // Attached and inheriting, so that they may be set on any element and reach every run below it.
    const int nMeasure = qkvMarkupPropertyInherits | qkvMarkupPropertyAffectsMeasure;
    const int nRender = qkvMarkupPropertyInherits | qkvMarkupPropertyAffectsRender;
    m_pBackgroundProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"Background", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(), new CQKVMarkupPropertyMetadata(NULL, nRender));
    m_pForegroundProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"Foreground", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(), new CQKVMarkupPropertyMetadata(NULL, nRender));
    m_pFontSizeProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontSize", CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertSize, nMeasure));
    m_pFontWeightProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontWeight", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertFontWeight, nMeasure));
    m_pFontFamilyProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontFamily", CQKVMarkupString::GetMarkupType(), GetMarkupType(), new CQKVMarkupPropertyMetadata(NULL, nMeasure));
    m_pFontStyleProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontStyle", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertFontStyle, nMeasure));
    m_pTextDecorationsProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"TextDecorations", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTextDecorations, nRender));
    m_pFontQualityProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"FontQuality", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertFontQuality, nRender));
}

void AFX_CDECL CQKVMarkupInline::RegisterMarkupClass()
{
    m_pBaselineAlignmentProperty = CQKVMarkupDependencyProperty::Register(
        L"BaselineAlignment", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertBaselineAlignment, qkvMarkupPropertyAffectsArrange));
}

CQKVMarkupInlineCollection::CQKVMarkupInlineCollection() : CQKVMarkupCollection(CQKVMarkupInline::GetMarkupType())
{
}

void CQKVMarkupInlineCollection::OnItemAdded(CQKVMarkupObject* pItem, int nIndex)
{
    static_cast<CQKVMarkupInline*>(pItem)->SetIndex(nIndex);
}

void AFX_CDECL CQKVMarkupRun::RegisterMarkupClass()
{
    m_pTextProperty =
        CQKVMarkupDependencyProperty::Register(L"Text", CQKVMarkupString::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsMeasure));
}
