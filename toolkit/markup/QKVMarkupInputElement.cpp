#include "markup/QKVMarkupInputElement.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupStyle.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pCursorProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pIsMouseOverProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pStyleProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pIsKeyboardFocusedProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pIsFocusableProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pToolTipProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pResourcesProperty = NULL;

void AFX_CDECL CQKVMarkupInputElement::RegisterMarkupClass()
{
    CQKVMarkupStyle::GetMarkupType()->EnsureStaticInit();

    m_pCursorProperty =
        CQKVMarkupDependencyProperty::Register(L"Cursor", CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertCursor));
    m_pIsMouseOverProperty =
        CQKVMarkupDependencyProperty::Register(L"IsMouseOver", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue()));
    m_pStyleProperty =
        CQKVMarkupDependencyProperty::Register(L"Style", CQKVMarkupStyle::GetMarkupType(), GetMarkupType());
    m_pIsKeyboardFocusedProperty = CQKVMarkupDependencyProperty::Register(
        L"IsKeyboardFocused", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue(), qkvMarkupPropertyAffectsRender));
    m_pIsFocusableProperty =
        CQKVMarkupDependencyProperty::Register(L"IsFocusable", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue()));
    m_pToolTipProperty =
        CQKVMarkupDependencyProperty::Register(L"ToolTip", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
    m_pResourcesProperty = CQKVMarkupStyle::m_pResourcesProperty->AddOwner(GetMarkupType());
}
