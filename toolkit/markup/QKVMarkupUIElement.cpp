#include "markup/QKVMarkupUIElement.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupUIElement::m_pClipToBoundsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUIElement::m_pVisibilityProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUIElement::m_pFocusableProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUIElement::m_pIsEnabledProperty = NULL;

void AFX_CDECL CQKVMarkupUIElement::RegisterMarkupClass()
{
    m_pClipToBoundsProperty =
        CQKVMarkupDependencyProperty::Register(L"ClipToBounds", CQKVMarkupBool::GetMarkupType(), GetMarkupType());
    m_pVisibilityProperty = CQKVMarkupDependencyProperty::Register(
        L"Visibility", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertVisibility, qkvMarkupPropertyAffectsMeasure));
    m_pFocusableProperty =
        CQKVMarkupDependencyProperty::Register(L"Focusable", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue()));
    m_pIsEnabledProperty =
        CQKVMarkupDependencyProperty::Register(L"IsEnabled", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(QKVMarkupTrueValue()));
}
