/*
 * Registers three attached properties that describe tab order and holds the context's focus state,
 * which starts empty and is not changed by the key or focus entry points here. RegisterMarkupClass
 * has to run before the static property pointers are used, as they are NULL until then.
 */
#include "markup/QKVMarkupKeyboardNavigation.h"

#include <climits>

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupKeyboardNavigation::m_pIsTabStopProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupKeyboardNavigation::m_pTabNavigationProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupKeyboardNavigation::m_pTabIndexProperty = NULL;

CQKVMarkupKeyboardNavigation::CQKVMarkupKeyboardNavigation(CQKVMarkupContext* pContext)
    : m_pContext(pContext), m_pFocusedElement(NULL), m_pFocusScope(NULL)
{
}

CQKVMarkupKeyboardNavigation::~CQKVMarkupKeyboardNavigation()
{
    // Each non-NULL pointer stands for one reference owned here, so code that sets either member
    // must AddRef it first.
    if (m_pFocusedElement)
        m_pFocusedElement->Release();
    if (m_pFocusScope)
        m_pFocusScope->Release();
}

BOOL CQKVMarkupKeyboardNavigation::OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*)
{
    // Focus does not move between markup elements: the window handles every key and focus message.
    return FALSE;
}

void CQKVMarkupKeyboardNavigation::Focus(CQKVMarkupInputElement*)
{
}

void AFX_CDECL CQKVMarkupKeyboardNavigation::RegisterMarkupClass()
{
    m_pIsTabStopProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"IsTabStop", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                                       new CQKVMarkupPropertyMetadata(QKVMarkupTrueValue()));
    // No default object is given, so a reader must cope with NULL; the converter is supplied
    // alongside.
    m_pTabNavigationProperty = CQKVMarkupDependencyProperty::RegisterAttached(
        L"TabNavigation", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertTabNavigation));
    // INT_MAX puts unnumbered elements last in ascending order: 5 sorts before an unset index.
    m_pTabIndexProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"TabIndex", CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
                                                       new CQKVMarkupPropertyMetadata(new CQKVMarkupInt(INT_MAX)));
}
