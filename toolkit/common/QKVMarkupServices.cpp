#include "common/QKVMarkupServices.h"

namespace {

CQKVMarkupContext* NeutralCreateContext(HWND) { return NULL; }
void NeutralReleaseContext(CQKVMarkupContext** ppContext)
{
    if (ppContext)
        *ppContext = NULL;
}
CQKVMarkupUIElement* NeutralParseText(CQKVMarkupContext*, LPCSTR) { return NULL; }
DWORD NeutralReleaseElement(CQKVMarkupUIElement** ppElement)
{
    if (ppElement)
        *ppElement = NULL;
    return 0;
}
CQKVMarkupContext* NeutralGetElementContext(CQKVMarkupUIElement*) { return NULL; }
void NeutralSetDefaultFont(CQKVMarkupContext*, HFONT, COLORREF) {}
BOOL NeutralRelayMessage(CQKVMarkupUIElement*, UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
SIZE NeutralMeasureElement(CQKVMarkupUIElement*, int, int) { return SIZE{0, 0}; }
void NeutralRenderElement(CQKVMarkupUIElement*, HDC, LPCRECT) {}

const QKV_MARKUP_SERVICES g_neutralServices = {
    NeutralCreateContext, NeutralReleaseContext, NeutralParseText, NeutralReleaseElement,
    NeutralGetElementContext, NeutralSetDefaultFont, NeutralRelayMessage, NeutralMeasureElement,
    NeutralRenderElement,
};

const QKV_MARKUP_SERVICES* g_pServices = &g_neutralServices;

} // namespace

const QKV_MARKUP_SERVICES* QKVGetMarkupServices() { return g_pServices; }

void QKVSetMarkupServices(const QKV_MARKUP_SERVICES* pServices)
{
    g_pServices = pServices ? pServices : &g_neutralServices;
}
