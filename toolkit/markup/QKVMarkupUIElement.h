// CQKVMarkupVisual and CQKVMarkupUIElement: the elements that occupy a rectangle of their own.
// Layout, rendering and hit testing come with their own code; this declares the classes and properties.
#pragma once

#include "markup/QKVMarkupInputElement.h"

class CQKVMarkupVisual : public CQKVMarkupInputElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupVisual)
};

class CQKVMarkupUIElement : public CQKVMarkupVisual
{
    DECLARE_MARKUPCLASS(CQKVMarkupUIElement)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pClipToBoundsProperty;
    static CQKVMarkupDependencyProperty* m_pVisibilityProperty;
    static CQKVMarkupDependencyProperty* m_pFocusableProperty;
    static CQKVMarkupDependencyProperty* m_pIsEnabledProperty;
};
