// The HTML tooltip: the tip hosts the system's web browser itself (client site, in-place site and UI
// handler), without a control container.
#include "common/QKVToolTipContextToolTip.h"

#include "common/QKVDrawHelpers.h"

#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>

#include <cstdio>

namespace
{
const UINT IDW_BROWSER = 0xE900;
// Waiting for the browser's first page: this many rounds of at most 10 ms each.
const DWORD READY_WAIT_ROUNDS = 100;
} // namespace

typedef CQKVToolTipContext::CHTMLToolTip CHTMLTip;

// Both COM parts ask here, so the browser can start at the client site and query it for the UI
// handler. IUnknown gives the same IOleClientSite pointer whichever part is asked, since COM
// compares that pointer to tell whether two interfaces belong to one object. The pointers lead to
// members of the tip.
HRESULT CHTMLTip::QueryPartInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    // XOleClientSite carries two interfaces with separate vtables, so each cast must name the one
    // asked for. IOleWindow is the base of IOleInPlaceSite and shares its pointer.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
        *ppv = static_cast<IOleClientSite*>(&m_xOleClientSite);
    else if (IsEqualIID(riid, IID_IOleInPlaceSite) || IsEqualIID(riid, IID_IOleWindow))
        *ppv = static_cast<IOleInPlaceSite*>(&m_xOleClientSite);
    else if (IsEqualIID(riid, IID_IDocHostUIHandler))
        *ppv = static_cast<IDocHostUIHandler*>(&m_xDocHostUIHandler);
    else
    {
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    return S_OK;
}

// ------------------------------------------------------------------------------------------------
// XOleClientSite

STDMETHODIMP CHTMLTip::XOleClientSite::QueryInterface(REFIID riid, void** ppv)
{
    return m_pOwner->QueryPartInterface(riid, ppv);
}

STDMETHODIMP CHTMLTip::XOleClientSite::GetContainer(IOleContainer** ppContainer)
{
    *ppContainer = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP CHTMLTip::XOleClientSite::GetWindow(HWND* phwnd)
{
    *phwnd = m_pOwner->m_wndBrowser.GetSafeHwnd();
    return S_OK;
}

STDMETHODIMP CHTMLTip::XOleClientSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                        LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                        LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    CWnd& wndBrowser = m_pOwner->m_wndBrowser;
    *ppFrame = NULL;
    *ppDoc = NULL;
    // Position and clip rectangle are both the whole client area, so the control fills its host
    // window.
    wndBrowser.GetClientRect(lprcPosRect);
    wndBrowser.GetClientRect(lprcClipRect);
    if (lpFrameInfo != NULL)
    {
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = wndBrowser.GetSafeHwnd();
        lpFrameInfo->haccel = NULL;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

// ------------------------------------------------------------------------------------------------
// XDocHostUIHandler

STDMETHODIMP CHTMLTip::XDocHostUIHandler::QueryInterface(REFIID riid, void** ppv)
{
    return m_pOwner->QueryPartInterface(riid, ppv);
}

STDMETHODIMP CHTMLTip::XDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* pInfo)
{
    if (pInfo == NULL)
        return E_POINTER;
    // Without scroll bars the client width is not reduced by one, which matters to MeasureBrowser:
    // it compares that width with the scroll width.
    pInfo->dwFlags = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_THEME;
    pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

STDMETHODIMP CHTMLTip::XDocHostUIHandler::GetExternal(IDispatch** ppDispatch)
{
    *ppDispatch = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP CHTMLTip::XDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut)
{
    *ppchURLOut = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP CHTMLTip::XDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject** ppDORet)
{
    *ppDORet = NULL;
    return E_NOTIMPL;
}

// ------------------------------------------------------------------------------------------------
// The tip

BEGIN_MESSAGE_MAP(CQKVToolTipContext::CHTMLToolTip, CQKVToolTipContextToolTip)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CQKVToolTipContext::CHTMLToolTip::CHTMLToolTip(CQKVToolTipContext* pContext)
    : CQKVToolTipContextToolTip(pContext), m_pBrowser(NULL), m_xOleClientSite(this), m_xDocHostUIHandler(this),
      m_bBrowserFailed(FALSE)
{
}

CQKVToolTipContext::CHTMLToolTip::~CHTMLToolTip()
{
    DestroyBrowser();
}

// 100 rounds of 10 ms give 1000 ms. The figure is nominal: arriving messages end a round early,
// and time spent in their handlers is not counted.
DWORD AFX_CDECL CQKVToolTipContext::CHTMLToolTip::GetReadyTimeout()
{
    return READY_WAIT_ROUNDS * 10;
}

// WM_DESTROY reaches the tip before its child windows are destroyed, so the control is closed
// while its host window still exists.
void CQKVToolTipContext::CHTMLToolTip::OnDestroy()
{
    DestroyBrowser();
    CQKVToolTipContextToolTip::OnDestroy();
}

// May run at any stage and more than once: OnDestroy, the destructor and the failure paths of
// CreateBrowser all come here. The null and IsWindow tests let it take down a half-made browser,
// such as a host window without a control.
void CQKVToolTipContext::CHTMLToolTip::DestroyBrowser()
{
    if (m_pBrowser != NULL)
    {
        IOleObject* pObject = NULL;
        if (SUCCEEDED(m_pBrowser->QueryInterface(IID_IOleObject, (void**)&pObject)))
        {
            // The control has to close and give up the site before it is released, because the
            // site is a member of the tip and must not be called after the tip is gone.
            pObject->Close(OLECLOSE_NOSAVE);
            pObject->SetClientSite(NULL);
            pObject->Release();
        }
        m_pBrowser->Release();
        m_pBrowser = NULL;
    }
    if (::IsWindow(m_wndBrowser.m_hWnd))
        m_wndBrowser.DestroyWindow();
}

// Embeds a web browser control in the tooltip to render markup tips, and waits for its blank page to
// finish loading. Any failure destroys the half-made browser: the tip then shows nothing.
BOOL CQKVToolTipContext::CHTMLToolTip::CreateBrowser()
{
    if (m_hWnd == NULL)
        return FALSE;
    CRect rcBrowser(0, 0, 200, 200);
    if (!m_wndBrowser.CreateEx(0, AfxRegisterWndClass(0), NULL, WS_CHILD | WS_VISIBLE, rcBrowser, this, IDW_BROWSER))
        return FALSE;

    IOleObject* pObject = NULL;
    HRESULT hr = ::CoCreateInstance(CLSID_WebBrowser, NULL, CLSCTX_INPROC_SERVER, IID_IOleObject, (void**)&pObject);
    if (SUCCEEDED(hr))
    {
        // The site must be set before the activation, since the control asks it for its window and
        // rectangles while going in-place active.
        pObject->SetClientSite(&m_xOleClientSite);
        hr = pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, NULL, &m_xOleClientSite, 0, m_wndBrowser.m_hWnd, &rcBrowser);
        if (SUCCEEDED(hr))
            hr = pObject->QueryInterface(IID_IWebBrowser2, (void**)&m_pBrowser);
        pObject->Release();
    }
    if (FAILED(hr) || m_pBrowser == NULL)
    {
        DestroyBrowser();
        return FALSE;
    }

    // An empty page in the tip's font and colours.
    LOGFONT lf;
    CString strFace = _T("Arial");
    int nHeight = 11;
    if (m_pContext->GetFont()->GetLogFont(&lf))
    {
        strFace = lf.lfFaceName;
        // lfHeight is negative when it gives the character height, so -13 becomes a font size of
        // 13.
        nHeight = abs(lf.lfHeight);
    }
    COLORREF clrBack = m_pContext->GetTipBkColor();
    CString strColor;
    // COLORREF keeps red in the low byte while HTML wants it first, so the parts are written one
    // by one: RGB(255, 255, 225) becomes #ffffe1. The precision keeps leading zeros, 5 becoming
    // 05.
    strColor.Format(_T("#%0.2x%0.2x%0.2x"), GetRValue(clrBack), GetGValue(clrBack), GetBValue(clrBack));
    CString strPage;
    // An about: address carries the markup itself, so no page is fetched. The table rule repeats
    // the font because tables do not inherit the body's font size in a page without a doctype.
    strPage.Format(_T("about:<head><style> body {font-family:%s; font-size:%i;}table {font-family:%s; ")
                   _T("font-size:%i;}</style></head><body topmargin=0 leftmargin=0 bottommargin=0 rightmargin=0 ")
                   _T("bgColor=%s></body>"),
                   (LPCTSTR)strFace, nHeight, (LPCTSTR)strFace, nHeight, (LPCTSTR)strColor);
    BSTR bstrPage = ::SysAllocString(strPage);
    VARIANT varEmpty;
    ::VariantInit(&varEmpty);
    hr = m_pBrowser->Navigate(bstrPage, &varEmpty, &varEmpty, &varEmpty, &varEmpty);
    ::SysFreeString(bstrPage);

    // Without an HTML engine the page never completes: the wait is bounded.
    READYSTATE nState = READYSTATE_UNINITIALIZED;
    // Loading proceeds through messages to this thread, so they must be dispatched during the
    // wait. Handlers of the thread's other windows can therefore run inside this call.
    for (DWORD nRound = 0; SUCCEEDED(hr) && nRound < READY_WAIT_ROUNDS; nRound++)
    {
        if (SUCCEEDED(m_pBrowser->get_ReadyState(&nState)) && nState == READYSTATE_COMPLETE)
            break;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        {
            // WM_QUIT is meant for the application's own message loop, so it is posted again. The
            // break leaves just the inner loop; raising nRound to the limit ends the outer one.
            if (msg.message == WM_QUIT)
            {
                ::PostQuitMessage((int)msg.wParam);
                nRound = READY_WAIT_ROUNDS;
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    if (FAILED(hr) || nState != READYSTATE_COMPLETE || m_pBrowser == NULL)
    {
        DestroyBrowser();
        return FALSE;
    }
    return TRUE;
}

// Goes from browser to document to body and releases the steps between. The caller owns the
// returned reference; a failure on the way gives NULL.
IHTMLElement* CQKVToolTipContext::CHTMLToolTip::GetBody()
{
    if (m_pBrowser == NULL)
        return NULL;
    IDispatch* pDispatch = NULL;
    IHTMLDocument2* pDocument = NULL;
    IHTMLElement* pBody = NULL;
    if (SUCCEEDED(m_pBrowser->get_Document(&pDispatch)) && pDispatch != NULL)
    {
        if (SUCCEEDED(pDispatch->QueryInterface(IID_IHTMLDocument2, (void**)&pDocument)) && pDocument != NULL)
        {
            pDocument->get_body(&pBody);
            pDocument->Release();
        }
        pDispatch->Release();
    }
    return pBody;
}

// Measures a markup tip: renders it in the browser and looks for the narrowest width at which it neither
// scrolls sideways nor grows taller, within the tip's maximum width.
CSize CQKVToolTipContext::CHTMLToolTip::MeasureBrowser(const CString& strText)
{
    IHTMLElement* pBody = GetBody();
    if (pBody == NULL)
        return CSize(0, 0);
    IHTMLElement2* pBody2 = NULL;
    CSize szResult(0, 0);
    BSTR bstrText = ::SysAllocString(strText);
    if (SUCCEEDED(pBody->put_innerHTML(bstrText)) &&
        SUCCEEDED(pBody->QueryInterface(IID_IHTMLElement2, (void**)&pBody2)) && pBody2 != NULL)
    {
        // The height at a width of 650 is the yardstick: a narrower width that wraps the text into
        // more lines gives a larger height and is rejected below.
        m_wndBrowser.MoveWindow(0, 0, 650, 200, FALSE);
        m_pBrowser->put_Width(650);
        m_pBrowser->put_Height(200);
        long nScrollHeight = 0;
        pBody2->get_scrollHeight(&nScrollHeight);

        // The narrowest width at which the text neither scrolls sideways nor grows taller.
        int nMaxWidth = m_pContext->GetMaxTipWidth();
        if (nMaxWidth == -1)
            nMaxWidth = ::GetSystemMetrics(SM_CXSCREEN);
        int nLow = 0, nHigh = 2 * nMaxWidth;
        // Halves the range until both ends meet. With a maximum of 400 the range is 0 to 800 and
        // the first try 400: if the text fits, nHigh becomes 400 and the next try is 200; if not,
        // nLow becomes 401 and the next try is 600.
        while (nLow < nHigh)
        {
            int nWidth = (nLow + nHigh) / 2;
            m_pBrowser->put_Width(nWidth);
            long nScrollWidth = 0, nClientWidth = 0, nHeight = 0;
            pBody2->get_scrollWidth(&nScrollWidth);
            pBody2->get_clientWidth(&nClientWidth);
            pBody2->get_scrollHeight(&nHeight);
            if (nScrollWidth > nClientWidth || nHeight > nScrollHeight)
                nLow = nWidth + 1;
            else
                nHigh = nWidth;
        }
        CPoint ptOrigin = GetContentRect(CRect(0, 0, 0, 0)).TopLeft();
        // The last width tried need not be the one found, so the final size is set on both the
        // host window and the control.
        m_wndBrowser.MoveWindow(ptOrigin.x, ptOrigin.y, nHigh, (int)nScrollHeight, FALSE);
        m_pBrowser->put_Width(nHigh);
        m_pBrowser->put_Height(nScrollHeight);
        szResult = CSize(nHigh, (int)nScrollHeight) + GetMarginSize();
        pBody2->Release();
    }
    ::SysFreeString(bstrText);
    pBody->Release();
    return szResult;
}

CSize CQKVToolTipContext::CHTMLToolTip::CalcToolSize(TOOLITEM* pItem)
{
    // The browser is made when a size is first needed. A failure is remembered, so later calls do
    // not go through the creation and its wait again.
    if (m_pBrowser == NULL && !m_bBrowserFailed)
        m_bBrowserFailed = !CreateBrowser();

    CString strText = GetToolText(pItem);
    CSize sz(0, 0);
    if (m_pBrowser != NULL && !strText.IsEmpty())
        sz = MeasureBrowser(strText);
    // Without a browser, page or body there is no tip: its markup is never shown as plain text.
    if (sz.cx <= 0 || sz.cy <= 0)
        sz = CSize(0, 0);
    // SW_SHOWNA shows the child without activating it. With no size it is hidden, so an earlier
    // tip's content does not stay visible.
    if (::IsWindow(m_wndBrowser.m_hWnd))
        m_wndBrowser.ShowWindow(sz.cx > 0 ? SW_SHOWNA : SW_HIDE);
    return sz;
}

void CQKVToolTipContext::CHTMLToolTip::DrawToolEntry(CDC* /*pDC*/, TOOLITEM* /*pItem*/, CRect /*rc*/)
{
    // The browser child draws a measured text itself.
}
