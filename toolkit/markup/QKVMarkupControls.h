// Controls: the control base, the content control, and the push, toggle, check-box and radio buttons.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"
#include "markup/QKVMarkupInputElement.h"

class CQKVMarkupControl : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupControl)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPaddingProperty;
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
    static CQKVMarkupDependencyProperty* m_pForegroundProperty;
};

class CQKVMarkupContentControl : public CQKVMarkupControl
{
    DECLARE_MARKUPCLASS(CQKVMarkupContentControl)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pContentProperty;
};

class CQKVMarkupButtonBase : public CQKVMarkupContentControl
{
    DECLARE_MARKUPCLASS(CQKVMarkupButtonBase)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pIsPressedProperty;
    static CQKVMarkupRoutedEvent* m_pClickEvent;
};

class CQKVMarkupButton : public CQKVMarkupButtonBase
{
    DECLARE_MARKUPCLASS(CQKVMarkupButton)
};

class CQKVMarkupToggleButton : public CQKVMarkupButtonBase
{
    DECLARE_MARKUPCLASS(CQKVMarkupToggleButton)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pIsCheckedProperty;
    static CQKVMarkupDependencyProperty* m_pIsThreeStateProperty;
    static CQKVMarkupRoutedEvent* m_pCheckedEvent;
    static CQKVMarkupRoutedEvent* m_pUncheckedEvent;
    static CQKVMarkupRoutedEvent* m_pIndeterminateEvent;
};

class CQKVMarkupCheckBox : public CQKVMarkupToggleButton
{
    DECLARE_MARKUPCLASS(CQKVMarkupCheckBox)
};

class CQKVMarkupRadioButton : public CQKVMarkupToggleButton
{
    DECLARE_MARKUPCLASS(CQKVMarkupRadioButton)
};
