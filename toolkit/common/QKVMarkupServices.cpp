/*
 * Routes markup calls through a replaceable table of functions that starts with neutral ones, so
 * callers need no test for a missing engine. Drawing parses a text into an element, renders it and
 * releases it, all through one table. Two helpers prepare wide-character text: escaping is for
 * single pieces before they go into markup, encoding for the finished text.
 */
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
// FALSE leaves *pResult unwritten, so a caller may read it only after TRUE.
BOOL NeutralRelayMessage(CQKVMarkupUIElement*, UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
SIZE NeutralMeasureElement(CQKVMarkupUIElement*, int, int) { return SIZE{0, 0}; }
void NeutralRenderElement(CQKVMarkupUIElement*, HDC, LPCRECT) {}
RECT NeutralCalcThumbTrackRect(const RECT& rcBar, BOOL) { return rcBar; }

// Filled by position: the order must follow the fields of QKV_MARKUP_SERVICES.
const QKV_MARKUP_SERVICES g_neutralServices = {
    NeutralCreateContext, NeutralReleaseContext, NeutralParseText, NeutralReleaseElement,
    NeutralGetElementContext, NeutralSetDefaultFont, NeutralRelayMessage, NeutralMeasureElement,
    NeutralRenderElement, NeutralCalcThumbTrackRect,
};

const QKV_MARKUP_SERVICES* g_pServices = &g_neutralServices;

} // namespace

const QKV_MARKUP_SERVICES* QKVGetMarkupServices() { return g_pServices; }

void QKVSetMarkupServices(const QKV_MARKUP_SERVICES* pServices)
{
    // Only the pointer is kept, so an installed table must outlive its use.
    g_pServices = pServices ? pServices : &g_neutralServices;
}

void QKVRenderMarkup(CQKVMarkupContext* pContext, HDC hDC, const RECT& rc, LPCSTR lpszMarkup)
{
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    CQKVMarkupUIElement* pElement = pServices->pfnParseText(pContext, lpszMarkup);
    if (!pElement)
        return;
    pServices->pfnRenderElement(pElement, hDC, &rc);
    pServices->pfnReleaseElement(&pElement);
}

CStringA QKVMarkupEncodeText(LPCWSTR lpszText)
{
    CStringA strText;
    int nLength = lpszText ? (int)wcslen(lpszText) : 0;
    int cb = nLength ? ::WideCharToMultiByte(CP_UTF8, 0, lpszText, nLength, NULL, 0, NULL, NULL) : 0;
    if (cb <= 0)
        return strText;
    static const char c_szDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // A character beyond ASCII takes more UTF-8 bytes than UTF-16 units: "aé" has 2 units but 3
    // bytes, so the 38-byte declaration goes in front and 41 bytes result. "ab" gives 2 and 2, and
    // no declaration.
    const int cbDeclaration = cb > nLength ? (int)sizeof(c_szDeclaration) - 1 : 0;   // ASCII is the same in both
    LPSTR psz = strText.GetBuffer(cbDeclaration + cb);
    memcpy(psz, c_szDeclaration, cbDeclaration);
    ::WideCharToMultiByte(CP_UTF8, 0, lpszText, nLength, psz + cbDeclaration, cb, NULL, NULL);
    // The conversion was given a length and writes no terminator, so the length is stated here.
    strText.ReleaseBuffer(cbDeclaration + cb);
    return strText;
}

CString QKVMarkupEscapeText(LPCWSTR lpszText)
{
    CString strText;
    for (LPCWSTR p = lpszText; p && *p; p++)
    {
        switch (*p)
        {
        // Each source character is seen once, so text escaped twice changes: "&lt;" becomes
        // "&amp;lt;".
        case '&': strText += L"&amp;"; break;
        case '<': strText += L"&lt;"; break;
        case '>': strText += L"&gt;"; break;
        case '\'': strText += L"&apos;"; break;
        case '"': strText += L"&quot;"; break;
        default: strText += *p; break;
        }
    }
    return strText;
}
