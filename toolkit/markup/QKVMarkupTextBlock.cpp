#include "markup/QKVMarkupTextBlock.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pForegroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontSizeProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontWeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontFamilyProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontStyleProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextDecorationsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pFontQualityProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextWrappingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextTrimmingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextAlignmentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pPaddingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTextBlock::m_pTextProperty = NULL;

CQKVMarkupTextBlock::CQKVMarkupTextBlock() : m_pInlines(new CQKVMarkupInlineCollection())
{
    m_pInlines->SetLogicalParent(this);
}

CQKVMarkupTextBlock::~CQKVMarkupTextBlock()
{
    m_pInlines->SetLogicalParent(NULL);
    m_pInlines->Release();
}

void AFX_CDECL CQKVMarkupTextBlock::RegisterMarkupClass()
{
    // The same property objects as the text element's, so values set here are inherited by the inlines.
    CQKVMarkupTextElement::GetMarkupType()->EnsureStaticInit();
    m_pBackgroundProperty = CQKVMarkupTextElement::m_pBackgroundProperty->AddOwner(GetMarkupType());
    m_pForegroundProperty = CQKVMarkupTextElement::m_pForegroundProperty->AddOwner(GetMarkupType());
    m_pFontSizeProperty = CQKVMarkupTextElement::m_pFontSizeProperty->AddOwner(GetMarkupType());
    m_pFontWeightProperty = CQKVMarkupTextElement::m_pFontWeightProperty->AddOwner(GetMarkupType());
    m_pFontFamilyProperty = CQKVMarkupTextElement::m_pFontFamilyProperty->AddOwner(GetMarkupType());
    m_pFontStyleProperty = CQKVMarkupTextElement::m_pFontStyleProperty->AddOwner(GetMarkupType());
    m_pTextDecorationsProperty = CQKVMarkupTextElement::m_pTextDecorationsProperty->AddOwner(GetMarkupType());
    m_pFontQualityProperty = CQKVMarkupTextElement::m_pFontQualityProperty->AddOwner(GetMarkupType());

    m_pTextWrappingProperty = CQKVMarkupDependencyProperty::Register(
        L"TextWrapping", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTextWrapping, qkvMarkupPropertyAffectsMeasure));
    m_pTextTrimmingProperty = CQKVMarkupDependencyProperty::Register(
        L"TextTrimming", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTextTrimming, qkvMarkupPropertyAffectsMeasure));
    m_pTextAlignmentProperty = CQKVMarkupDependencyProperty::Register(
        L"TextAlignment", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTextAlignment, qkvMarkupPropertyAffectsArrange));
    m_pPaddingProperty = CQKVMarkupDependencyProperty::Register(
        L"Padding", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsMeasure));
    m_pTextProperty =
        CQKVMarkupDependencyProperty::Register(L"Text", CQKVMarkupString::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsMeasure));
}
