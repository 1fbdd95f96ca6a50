// The markup engine's entry points, as the foundation reaches them.
//
// The foundation sits below the markup engine and may not include it, yet its tooltip windows show
// markup text. The engine fills this table when it is linked into a program (toolkit/markup); until
// then, and in programs without it, every call answers like the engine does for a NULL argument:
// no context, no element, a size of (0, 0), nothing drawn. Callers must therefore always keep a
// plain-text path.
#pragma once

#include <windows.h>

#include <framework/String.h>

class CQKVMarkupContext;
class CQKVMarkupUIElement;

struct QKV_MARKUP_SERVICES
{
    CQKVMarkupContext* (*pfnCreateContext)(HWND hwndOwner);
    void (*pfnReleaseContext)(CQKVMarkupContext** ppContext);
    CQKVMarkupUIElement* (*pfnParseText)(CQKVMarkupContext* pContext, LPCSTR lpszText);
    DWORD (*pfnReleaseElement)(CQKVMarkupUIElement** ppElement);
    CQKVMarkupContext* (*pfnGetElementContext)(CQKVMarkupUIElement* pElement);
    void (*pfnSetDefaultFont)(CQKVMarkupContext* pContext, HFONT hFont, COLORREF clrText);
    BOOL (*pfnRelayMessage)(CQKVMarkupUIElement* pElement, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT* pResult);
    SIZE (*pfnMeasureElement)(CQKVMarkupUIElement* pElement, int cxAvail, int cyAvail);
    void (*pfnRenderElement)(CQKVMarkupUIElement* pElement, HDC hDC, LPCRECT lpRect);
    // Where dragging a scroll-bar thumb keeps tracking: the bar widened and lengthened (the bar itself in
    // the neutral table).
    RECT (*pfnCalcThumbTrackRect)(const RECT& rcBar, BOOL bVertical);
};

// The table in use; never NULL. Entries the engine has not filled answer neutrally.
const QKV_MARKUP_SERVICES* QKVGetMarkupServices();
// Installs the engine's table (NULL restores the neutral one). Called by the markup library.
void QKVSetMarkupServices(const QKV_MARKUP_SERVICES* pServices);

// Parses a markup text in a context and draws it into the rectangle; nothing when it does not parse (or
// without the engine).
void QKVRenderMarkup(CQKVMarkupContext* pContext, HDC hDC, const RECT& rc, LPCSTR lpszMarkup);

// The bytes to hand the engine for a text of wide characters. The engine reads the ANSI code page
// unless the text opens with a declaration of encoding="utf-8", so a text with characters beyond ASCII
// is written as UTF-8 behind such a declaration, and every character survives; an ASCII text is passed
// as it is. Empty for an empty or NULL text.
CStringA QKVMarkupEncodeText(LPCWSTR lpszText);

// A text to stand in a markup element's content or a quoted attribute value as exactly these characters:
// & < > ' and " become entities. Whatever comes from calendar data or a user goes through this before it
// is put into markup, so that it can neither break the text nor add elements or attributes.
CString QKVMarkupEscapeText(LPCWSTR lpszText);
