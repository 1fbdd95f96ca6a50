// The four layout panels: stack, wrap, dock and uniform grid.
#pragma once

#include "markup/QKVMarkupPanel.h"

class CQKVMarkupStackPanel : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupStackPanel)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pOrientationProperty;
};

class CQKVMarkupWrapPanel : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupWrapPanel)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pOrientationProperty;
    static CQKVMarkupDependencyProperty* m_pItemHeightProperty;
    static CQKVMarkupDependencyProperty* m_pItemWidthProperty;
};

class CQKVMarkupDockPanel : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupDockPanel)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pLastChildFillProperty;
    static CQKVMarkupDependencyProperty* m_pDockProperty;
};

class CQKVMarkupUniformGrid : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupUniformGrid)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pFirstColumnProperty;
    static CQKVMarkupDependencyProperty* m_pColumnsProperty;
    static CQKVMarkupDependencyProperty* m_pRowsProperty;
};
