// CQKVMarkupFrameworkElement: a UI element with margins, alignment and size limits.
#pragma once

#include "markup/QKVMarkupUIElement.h"

class CQKVMarkupFrameworkElement : public CQKVMarkupUIElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupFrameworkElement)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pMarginProperty;
    static CQKVMarkupDependencyProperty* m_pHorizontalAlignmentProperty;
    static CQKVMarkupDependencyProperty* m_pVerticalAlignmentProperty;
    static CQKVMarkupDependencyProperty* m_pWidthProperty;
    static CQKVMarkupDependencyProperty* m_pHeightProperty;
    static CQKVMarkupDependencyProperty* m_pMinWidthProperty;
    static CQKVMarkupDependencyProperty* m_pMinHeightProperty;
    static CQKVMarkupDependencyProperty* m_pMaxWidthProperty;
    static CQKVMarkupDependencyProperty* m_pMaxHeightProperty;
    static CQKVMarkupDependencyProperty* m_pTagProperty;
};
