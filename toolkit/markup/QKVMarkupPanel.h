// Panels and borders: the panel base, the canvas with its attached position properties, and the border.
#pragma once

#include "markup/QKVMarkupPage.h"

class CQKVMarkupPanel : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupPanel)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
};

class CQKVMarkupCanvas : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupCanvas)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pTopProperty;
    static CQKVMarkupDependencyProperty* m_pRightProperty;
    static CQKVMarkupDependencyProperty* m_pLeftProperty;
    static CQKVMarkupDependencyProperty* m_pBottomProperty;
};

class CQKVMarkupBorder : public CQKVMarkupDecorator
{
    DECLARE_MARKUPCLASS(CQKVMarkupBorder)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
    static CQKVMarkupDependencyProperty* m_pBorderBrushProperty;
    static CQKVMarkupDependencyProperty* m_pPaddingProperty;
    static CQKVMarkupDependencyProperty* m_pBorderThicknessProperty;
    static CQKVMarkupDependencyProperty* m_pCornerRadiusProperty;
};
