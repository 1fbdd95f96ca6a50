// CQKVMarkupInputElement: the base of everything that takes part in mouse routing and styling (UI
// elements and text elements). Routing, styles and the context link come with their own code; this
// declares the class and its properties.
#pragma once

#include "markup/QKVMarkupDependencyProperty.h"

class CQKVMarkupInputElement : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupInputElement)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pCursorProperty;
    static CQKVMarkupDependencyProperty* m_pIsMouseOverProperty;
    static CQKVMarkupDependencyProperty* m_pStyleProperty;
    static CQKVMarkupDependencyProperty* m_pIsKeyboardFocusedProperty;
    static CQKVMarkupDependencyProperty* m_pIsFocusableProperty;
    static CQKVMarkupDependencyProperty* m_pToolTipProperty;
    static CQKVMarkupDependencyProperty* m_pResourcesProperty;
};
