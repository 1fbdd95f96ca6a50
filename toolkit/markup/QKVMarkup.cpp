/*
 * Thin entry points that pass work on to the markup context, the element and short-lived drawing
 * contexts. Text parsed through a context yields an element, which can then be measured, or
 * arranged and rendered. The same functions also sit in one constant table, which a static object
 * publishes at start-up and context creation publishes again if another table is in place.
 */
#include "markup/QKVMarkup.h"

#include "common/QKVMarkupServices.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupScrollViewer.h"
#include "markup/QKVMarkupUIElement.h"

namespace
{
// Filled by position, so the order here must match the members of QKV_MARKUP_SERVICES.
const QKV_MARKUP_SERVICES g_services = {
    &QKVMarkupCreateContext,    &QKVMarkupReleaseContext,  &QKVMarkupParseText,
    &QKVMarkupReleaseElement,   &QKVMarkupGetElementContext, &QKVMarkupSetDefaultFont,
    &QKVMarkupRelayMessage,     &QKVMarkupMeasureElement, &QKVMarkupRenderElement,
    &CalcThumbTrackRect,
};

// Fills the table when the program starts, in every program that links these functions.
struct CServicesRegistration
{
    CServicesRegistration() { QKVMarkupRegisterServices(); }
} g_registration;
} // namespace

void QKVMarkupRegisterServices()
{
    if (QKVGetMarkupServices() != &g_services)
        QKVSetMarkupServices(&g_services);
}

CQKVMarkupContext* QKVMarkupCreateContext(HWND hwndOwner)
{
    // A static object in another source file may create a context before g_registration is
    // constructed, so the table is filled here too.
    QKVMarkupRegisterServices();
    return new CQKVMarkupContext(hwndOwner);
}

void QKVMarkupReleaseContext(CQKVMarkupContext** ppContext)
{
    if (ppContext == NULL || *ppContext == NULL)
        return;
    (*ppContext)->Release();
    *ppContext = NULL;
}

CQKVMarkupUIElement* QKVMarkupParseText(CQKVMarkupContext* pContext, LPCSTR lpszText)
{
    return pContext ? pContext->Parse(lpszText) : NULL;
}

DWORD QKVMarkupReleaseElement(CQKVMarkupUIElement** ppElement)
{
    if (ppElement == NULL || *ppElement == NULL)
        return 0;
    // The caller's pointer is cleared whatever the count says: its reference is gone even if
    // others keep the element alive.
    DWORD dwRef = (*ppElement)->Release();
    *ppElement = NULL;
    return dwRef;
}

CQKVMarkupContext* QKVMarkupGetElementContext(CQKVMarkupUIElement* pElement)
{
    return pElement ? pElement->GetMarkupContext() : NULL;
}

void QKVMarkupSetDefaultFont(CQKVMarkupContext* pContext, HFONT hFont, COLORREF clrText)
{
    if (pContext == NULL)
        return;
    if (hFont)
        pContext->SetDefaultFont(hFont);
    // Zero is black, a valid colour, so -1 has to mean "keep the current colour".
    if (clrText != (COLORREF)-1)
        pContext->SetDefaultTextColor(clrText);
}

BOOL QKVMarkupRelayMessage(CQKVMarkupUIElement* pElement, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* pResult)
{
    CQKVMarkupContext* pContext = pElement ? pElement->GetMarkupContext() : NULL;
    return pContext ? pContext->OnWndMsg(pElement, message, wParam, lParam, pResult) : FALSE;
}

SIZE QKVMarkupMeasureElement(CQKVMarkupUIElement* pElement, int cxAvail, int cyAvail)
{
    SIZE sz = {0, 0};
    if (pElement == NULL)
        return sz;
    CQKVMarkupDrawingContext dc;
    pElement->Measure(&dc, cxAvail, cyAvail);
    return pElement->GetDesiredSize();
}

void QKVMarkupRenderElement(CQKVMarkupUIElement* pElement, HDC hDC, LPCRECT lpRect)
{
    if (pElement == NULL || hDC == NULL || lpRect == NULL)
        return;
    CQKVMarkupDrawingContext dc(hDC);
    // Arranging on each call lets one element be drawn in different rectangles; Measure is not
    // called here.
    pElement->Arrange(*lpRect);
    pElement->Render(&dc);
}
