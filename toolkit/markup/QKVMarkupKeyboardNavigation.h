// CQKVMarkupKeyboardNavigation: the keyboard-navigation vocabulary ("KeyboardNavigation.IsTabStop",
// ".TabNavigation", ".TabIndex", attached to any element) and the object every context offers its
// keyboard and focus messages to. Focus does not move between markup elements: the properties are
// stored and readable, and every message is left to the window.
#pragma once

#include "markup/QKVMarkupDependencyProperty.h"

class CQKVMarkupContext;
class CQKVMarkupInputElement;

class CQKVMarkupKeyboardNavigation : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupKeyboardNavigation)
public:
    // Made by a context for itself (not a counted reference), or with none from markup.
    explicit CQKVMarkupKeyboardNavigation(CQKVMarkupContext* pContext = NULL);

    CQKVMarkupContext* GetMarkupContext() const { return m_pContext; }

    // WM_KEYDOWN, WM_SETFOCUS, WM_KILLFOCUS: FALSE (not handled), *pResult untouched.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // An element asking for the keyboard focus: nothing moves.
    void Focus(CQKVMarkupInputElement* pElement);

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pIsTabStopProperty;
    static CQKVMarkupDependencyProperty* m_pTabNavigationProperty;
    static CQKVMarkupDependencyProperty* m_pTabIndexProperty;

protected:
    virtual ~CQKVMarkupKeyboardNavigation();

    CQKVMarkupContext* m_pContext;
    CQKVMarkupObject* m_pFocusedElement;
    CQKVMarkupObject* m_pFocusScope;
};
