// The markup engine's entry points: parse a XAML-like text once, then measure and render it anywhere.
//
// These free functions are the whole contract the calendar, tooltips, tab captions and status-bar
// panes rely on. Every one of them answers neutrally for NULL arguments (no context, no element,
// a size of (0, 0), nothing drawn), so callers always keep a plain-text path.
//
// The foundation's tooltips reach the engine through the table of common/QKVMarkupServices.h, which the
// foundation cannot fill itself. This library fills it with the functions below in three ways, so that
// every program that links the library and uses it gets the table: when the program starts (a static
// object beside these functions, linked in whenever a program calls any of them), when a context is
// created, and through QKVMarkupRegisterServices, which an application that shows markup only through
// the foundation's tooltips calls at start-up.
#pragma once

#include <windows.h>

class CQKVMarkupContext;
class CQKVMarkupUIElement;

// A new context (one reference) whose owner window is hwndOwner; NULL when none can be made.
CQKVMarkupContext* QKVMarkupCreateContext(HWND hwndOwner = NULL);
// Releases the context *ppContext once and sets *ppContext to NULL; nothing when it holds NULL.
void QKVMarkupReleaseContext(CQKVMarkupContext** ppContext);
// The root element of the parsed text (one reference, the caller's), or NULL when the context is
// NULL or the text does not parse. The text is NUL-terminated bytes in the ANSI code page, or UTF-8
// after a declaration that says encoding="utf-8" in lower case.
CQKVMarkupUIElement* QKVMarkupParseText(CQKVMarkupContext* pContext, LPCSTR lpszText);
// Releases the element *ppElement once, sets *ppElement to NULL and answers the remaining count; 0 when it
// holds NULL.
DWORD QKVMarkupReleaseElement(CQKVMarkupUIElement** ppElement);
// The context the element was parsed in; NULL for a NULL element.
CQKVMarkupContext* QKVMarkupGetElementContext(CQKVMarkupUIElement* pElement);
// The default font (when hFont is not NULL) and text colour (when not -1) of the context.
void QKVMarkupSetDefaultFont(CQKVMarkupContext* pContext, HFONT hFont, COLORREF clrText);
// Passes a window message to the element's context, with the element as the root under the mouse;
// FALSE for a NULL element or one without context, or when the message was not handled.
BOOL QKVMarkupRelayMessage(CQKVMarkupUIElement* pElement, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* pResult);
// The element's desired size for the available size (2147483647 for unbounded), measured on a
// memory DC; (0, 0) for a NULL element.
SIZE QKVMarkupMeasureElement(CQKVMarkupUIElement* pElement, int cxAvail, int cyAvail);
// Arranges the element to the rectangle and renders it; nothing for a NULL element, DC or rectangle.
void QKVMarkupRenderElement(CQKVMarkupUIElement* pElement, HDC hDC, LPCRECT lpRect);

// Fills the foundation's table with the functions above (see the top of this file).
void QKVMarkupRegisterServices();
