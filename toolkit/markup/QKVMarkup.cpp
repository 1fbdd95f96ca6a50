// The entry points before the engine behind them exists: each answers as for a NULL argument, which
// every caller already handles by showing plain text. The engine replaces these bodies and fills the
// foundation's table (common/QKVMarkupServices.h) with the same functions.
#include "markup/QKVMarkup.h"

CQKVMarkupContext* QKVMarkupCreateContext(HWND) { return NULL; }

void QKVMarkupReleaseContext(CQKVMarkupContext*& pContext) { pContext = NULL; }

CQKVMarkupUIElement* QKVMarkupParseText(CQKVMarkupContext*, LPCSTR) { return NULL; }

DWORD QKVMarkupReleaseElement(CQKVMarkupUIElement*& pElement)
{
    pElement = NULL;
    return 0;
}

CQKVMarkupContext* QKVMarkupGetElementContext(CQKVMarkupUIElement*) { return NULL; }

void QKVMarkupSetDefaultFont(CQKVMarkupContext*, HFONT, COLORREF) {}

BOOL QKVMarkupRelayMessage(CQKVMarkupUIElement*, UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

SIZE QKVMarkupMeasureElement(CQKVMarkupUIElement*, int, int) { return SIZE{0, 0}; }

void QKVMarkupRenderElement(CQKVMarkupUIElement*, HDC, LPCRECT) {}
