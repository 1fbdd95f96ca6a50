#include "markup/QKVMarkupControls.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupPanel.h"
#include "markup/QKVMarkupTextElement.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupControl::m_pPaddingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupControl::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupControl::m_pForegroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupContentControl::m_pContentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupButtonBase::m_pIsPressedProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupToggleButton::m_pIsCheckedProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupToggleButton::m_pIsThreeStateProperty = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupButtonBase::m_pClickEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupToggleButton::m_pCheckedEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupToggleButton::m_pUncheckedEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupToggleButton::m_pIndeterminateEvent = NULL;

void AFX_CDECL CQKVMarkupControl::RegisterMarkupClass()
{
    CQKVMarkupBorder::GetMarkupType()->EnsureStaticInit();
    CQKVMarkupPanel::GetMarkupType()->EnsureStaticInit();
    CQKVMarkupTextElement::GetMarkupType()->EnsureStaticInit();
    m_pPaddingProperty = CQKVMarkupBorder::m_pPaddingProperty->AddOwner(GetMarkupType());
    m_pBackgroundProperty = CQKVMarkupPanel::m_pBackgroundProperty->AddOwner(GetMarkupType());
    m_pForegroundProperty = CQKVMarkupTextElement::m_pForegroundProperty->AddOwner(GetMarkupType());
}

void AFX_CDECL CQKVMarkupContentControl::RegisterMarkupClass()
{
    m_pContentProperty = CQKVMarkupDependencyProperty::Register(
        L"Content", CQKVMarkupUIElement::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertContent, qkvMarkupPropertyAffectsMeasure));
}

void AFX_CDECL CQKVMarkupButtonBase::RegisterMarkupClass()
{
    m_pIsPressedProperty = CQKVMarkupDependencyProperty::Register(
        L"IsPressed", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue(), qkvMarkupPropertyAffectsArrange));
    m_pClickEvent = CQKVMarkupRoutedEvent::RegisterRoutedEvent(L"Click", qkvMarkupRoutingBubble, GetMarkupType());
}

void AFX_CDECL CQKVMarkupToggleButton::RegisterMarkupClass()
{
    m_pIsCheckedProperty = CQKVMarkupDependencyProperty::Register(
        L"IsChecked", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupCreateEnumValue(0), &QKVMarkupConvertIsChecked,
                                       qkvMarkupPropertyAffectsRender));
    m_pIsThreeStateProperty = CQKVMarkupDependencyProperty::Register(
        L"IsThreeState", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue(), qkvMarkupPropertyAffectsRender));
    m_pCheckedEvent = CQKVMarkupRoutedEvent::RegisterRoutedEvent(L"Checked", qkvMarkupRoutingBubble, GetMarkupType());
    m_pUncheckedEvent =
        CQKVMarkupRoutedEvent::RegisterRoutedEvent(L"Unchecked", qkvMarkupRoutingBubble, GetMarkupType());
    m_pIndeterminateEvent =
        CQKVMarkupRoutedEvent::RegisterRoutedEvent(L"Indeterminate", qkvMarkupRoutingBubble, GetMarkupType());
}
