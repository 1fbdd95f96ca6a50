/*
 * Routes the owner window's messages into a tree of markup elements and keeps what those elements
 * share: fonts, delegates, mouse state, tooltip and keyboard navigation. OnWndMsg is the entry: it
 * first brings the element under the mouse up to date, then passes the message to a helper, which
 * builds a counted chain of the target and its input-element ancestors and mostly hands it to
 * RouteAlongChain. The mouse-over element, captured element and active root are uncounted
 * pointers, so RemoveInputElement must clear them when an element goes. CreateMarkupObject takes
 * one context reference per input element and RemoveInputElement gives it back.
 */
#include "markup/QKVMarkupContext.h"

#include "markup/QKVMarkupGdiPlusDeviceContext.h"

#include "common/QKVImageManager.h"
#include "common/QKVResourceManager.h"
#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupFrameworkElement.h"
#include "markup/QKVMarkupKeyboardNavigation.h"
#include "markup/QKVMarkupParser.h"
#include "markup/QKVMarkupTextElement.h"
#include "markup/QKVMarkupType.h"
#include "markup/QKVMarkupUIElement.h"
#include "markup/QKVMarkupValues.h"

#include <cstring>
#include <cwchar>

namespace
{
// Every registered type is initialised once, by the first context of the process.
BOOL g_bTypesInitialized = FALSE;
} // namespace

// ---------------------------------------------------------------------------------------------
// Fonts

CQKVMarkupFont::CQKVMarkupFont(CQKVMarkupContext* pContext, const LOGFONTW& lf)
    : m_hFont(::CreateFontIndirectW(&lf)), m_lf(lf), m_pNextFont(NULL), m_pContext(pContext)
{
}

CQKVMarkupFont::~CQKVMarkupFont()
{
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

// Unlinks the font from the singly linked cache by walking it with a trailing pointer. With A, B,
// C cached, releasing B links A to C; releasing C makes B the last font. Deleting without this
// step would leave GetFont walking over freed memory.
void CQKVMarkupFont::OnFinalRelease()
{
    // NULL when the context has died before the font, or when GetFont gave up on a font without a
    // handle; there is no list to leave then.
    if (m_pContext)
    {
        CQKVMarkupFont* pPrevious = NULL;
        for (CQKVMarkupFont* p = m_pContext->m_pFirstFont; p; pPrevious = p, p = p->m_pNextFont)
        {
            if (p != this)
                continue;
            if (pPrevious)
                pPrevious->m_pNextFont = m_pNextFont;
            else
                m_pContext->m_pFirstFont = m_pNextFont;
            // pPrevious is NULL when the only font leaves, so first and last both become NULL and
            // GetFont starts a new list.
            if (m_pContext->m_pLastFont == this)
                m_pContext->m_pLastFont = pPrevious;
            break;
        }
    }
    delete this;
}

// ---------------------------------------------------------------------------------------------
// Working lists and the tooltip

CQKVMarkupContext::CInputElementCollection::CInputElementCollection(CQKVMarkupInputElement* pElement)
    : CQKVMarkupCollection(CQKVMarkupInputElement::GetMarkupType(), FALSE)
{
    // Index 0 is the innermost element and the last index the outermost. Parents that are not
    // input elements are left out, but the walk goes on through them.
    for (CQKVMarkupObject* p = pElement; p; p = p->GetLogicalParent())
    {
        if (p->IsKindOf(CQKVMarkupInputElement::GetMarkupType()))
        {
            // Add takes over the caller's reference, so one is made for it here; the list then
            // keeps the element alive while handlers run.
            p->AddRef();
            Add(p);
        }
    }
}

CQKVMarkupContext::CTooltipContext::CTooltipContext(CQKVMarkupContext* pContext) : m_pMarkupContext(pContext)
{
}

INT_PTR CQKVMarkupContext::CTooltipContext::OnToolHitTest(CWnd*, CPoint, TOOLINFO* pTI)
{
    // The window and the point are not used: the answer comes from the mouse-over element, which
    // OnWndMsg updates before it feeds the message to the tooltip.
    return m_pMarkupContext->ToolHitTest(pTI);
}

// ---------------------------------------------------------------------------------------------
// Life

CQKVMarkupContext::CQKVMarkupContext(HWND hwndOwner)
    : m_pImageManager(NULL), m_hwndOwner(hwndOwner), m_clrDefaultText(0), m_pMouseOverElement(NULL), m_pCapturedElement(NULL),
      m_pActiveRoot(NULL), m_pFirstFont(NULL), m_pLastFont(NULL), m_pContextHandlers(NULL), m_pDelegates(NULL),
      m_pKeyboardNavigation(NULL), m_pToolTipContext(NULL), m_dwRef(1)
{
    NONCLIENTMETRICSW ncm;
    ZeroMemory(&ncm, sizeof(ncm));
    // Windows checks this size and fails the call when it is wrong.
    ncm.cbSize = sizeof(ncm);
    // The message font comes first, then the stock GUI font; if neither can be read, the
    // description is zeroed so that no field stays uninitialised.
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
        m_lfDefault = ncm.lfMessageFont;
    else if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_lfDefault), &m_lfDefault) == 0)
        ZeroMemory(&m_lfDefault, sizeof(m_lfDefault));
    // Set after either source has filled the structure, since both would overwrite the character
    // set.
    m_lfDefault.lfCharSet = QKVGetResourceManager()->GetFontCharset();

    m_pKeyboardNavigation = new CQKVMarkupKeyboardNavigation(this);
    m_pToolTipContext = new CTooltipContext(this);
    m_pToolTipContext->SetStyle(qkvToolTipMarkup);

    if (!g_bTypesInitialized)
    {
        // Set before the call, so a context created during the initialisation does not start it
        // again.
        g_bTypesInitialized = TRUE;
        CQKVMarkupType::EnsureStaticInitAll();
    }
    // GDI+ stays loaded while any context lives.
    QKVGetMarkupGdiPlusLoader()->Reference(TRUE);
}

CQKVMarkupContext::~CQKVMarkupContext()
{
    m_pMouseOverElement = NULL;
    if (m_pKeyboardNavigation)
        m_pKeyboardNavigation->Release();
    delete m_pContextHandlers;
    if (m_pDelegates)
    {
        // The map holds bare pointers and releases nothing itself, so the reference
        // RegisterDelegate took for each name is given back here, before the map goes.
        POSITION pos = m_pDelegates->GetStartPosition();
        while (pos)
        {
            CString strName;
            void* pDelegate = NULL;
            m_pDelegates->GetNextAssoc(pos, strName, pDelegate);
            static_cast<CQKVMarkupDelegate*>(pDelegate)->Release();
        }
        delete m_pDelegates;
    }
    // Fonts still held elsewhere outlive the cache: they must not reach back into it.
    for (CQKVMarkupFont* pFont = m_pFirstFont; pFont; pFont = pFont->m_pNextFont)
        pFont->m_pContext = NULL;
    delete m_pToolTipContext;
    // Gives back the reference to the manager, if one was set.
    SetImageManager(NULL);
    QKVGetMarkupGdiPlusLoader()->Reference(FALSE);
}

void CQKVMarkupContext::SetImageManager(CQKVImageManager* pImageManager)
{
    // The new manager gains its reference before the old one loses its own; setting the same
    // manager again therefore cannot drop it to zero in between.
    if (pImageManager)
        pImageManager->InternalAddRef();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = pImageManager;
}

DWORD CQKVMarkupContext::AddRef()
{
    return (DWORD)::InterlockedIncrement(&m_dwRef);
}

DWORD CQKVMarkupContext::Release()
{
    if (m_dwRef == 0)
        return 0;
    LONG nRef = ::InterlockedDecrement(&m_dwRef);
    if (nRef == 0)
        delete this;
    // Returns the local copy, because m_dwRef no longer exists once the context has deleted
    // itself.
    return (DWORD)nRef;
}

// ---------------------------------------------------------------------------------------------
// Parsing, objects, fonts

void CQKVMarkupContext::ForgetMouseState()
{
    // The pointers are dropped without a MouseLeave, so elements of the earlier tree do not hear
    // that the mouse is gone.
    m_pMouseOverElement = NULL;
    m_pActiveRoot = NULL;
    if (m_pCapturedElement)
    {
        m_pCapturedElement = NULL;
        ReleaseWindowCapture();
    }
}

CQKVMarkupUIElement* CQKVMarkupContext::Parse(LPCSTR lpszText)
{
    // Runs before the NULL test, so even a call without text clears the mouse state.
    ForgetMouseState();
    if (lpszText == NULL)
        return NULL;
    CQKVMarkupParser parser;
    parser.SetInput(lpszText);
    CQKVMarkupBuilder builder(this);
    return builder.Parse(&parser);
}

void CQKVMarkupContext::SetDefaultFont(HFONT hFont)
{
    LOGFONTW lf;
    // GetObjectW returns the number of bytes it stored. Reading into a local and comparing the
    // size keeps the present default when the handle is not a readable font.
    if (hFont && ::GetObjectW(hFont, sizeof(lf), &lf) == sizeof(lf))
        m_lfDefault = lf;
}

CQKVMarkupObject* CQKVMarkupContext::CreateMarkupObject(CQKVMarkupType* pType)
{
    CQKVMarkupObject* pObject = pType ? pType->CreateObject() : NULL;
    if (pObject && pObject->IsKindOf(CQKVMarkupInputElement::GetMarkupType()))
    {
        static_cast<CQKVMarkupInputElement*>(pObject)->SetMarkupContext(this);
        // Pairs with the Release in RemoveInputElement. Objects that are not input elements take
        // no reference and do not keep the context alive.
        AddRef();
    }
    return pObject;
}

CQKVMarkupFont* CQKVMarkupContext::GetFont(const LOGFONTW* pLogFont)
{
    if (pLogFont == NULL)
        return NULL;
    for (CQKVMarkupFont* pFont = m_pFirstFont; pFont; pFont = pFont->m_pNextFont)
    {
        const LOGFONTW& lf = pFont->m_lf;
        // These five fields are the whole cache key; a further field that must tell fonts apart
        // has to be compared here too.
        if (lf.lfHeight == pLogFont->lfHeight && lf.lfWeight == pLogFont->lfWeight &&
            lf.lfItalic == pLogFont->lfItalic && lf.lfQuality == pLogFont->lfQuality &&
            wcsncmp(lf.lfFaceName, pLogFont->lfFaceName, LF_FACESIZE) == 0)
        {
            // The cache itself holds no reference, so each caller needs one of its own and must
            // release it.
            pFont->AddRef();
            return pFont;
        }
    }
    CQKVMarkupFont* pFont = new CQKVMarkupFont(this, *pLogFont);
    if (pFont->m_hFont == NULL)
    {
        // This font was not linked into the list; without a context, its final release skips the
        // search and just deletes it.
        pFont->m_pContext = NULL;
        pFont->Release();
        return NULL;
    }
    // Appends at the end. In an empty cache the font becomes both the first and the last.
    if (m_pLastFont)
        m_pLastFont->m_pNextFont = pFont;
    else
        m_pFirstFont = pFont;
    m_pLastFont = pFont;
    return pFont;
}

void CQKVMarkupContext::RemoveInputElement(CQKVMarkupInputElement* pElement)
{
    if (m_pMouseOverElement == pElement)
        m_pMouseOverElement = NULL;
    // The root and the element have different static types, so they are compared as their common
    // base.
    if (m_pActiveRoot == (CQKVMarkupObject*)pElement)
        m_pActiveRoot = NULL;
    if (m_pCapturedElement == pElement)
    {
        // Cleared before the window capture is released, because Windows sends WM_CAPTURECHANGED
        // during that call and OnCaptureChanged must not raise an event on an element in its last
        // release.
        m_pCapturedElement = NULL;
        ReleaseWindowCapture();
    }
    pElement->SetMarkupContext(NULL);
    // Must stay the last statement: this may be the final reference, and the context is then
    // destroyed.
    Release();
}

// ---------------------------------------------------------------------------------------------
// Capture, delegates, context handlers

void CQKVMarkupContext::ReleaseWindowCapture()
{
    // The capture is left alone when another window has it, as ::ReleaseCapture would end that one
    // as well.
    if (m_hwndOwner && ::GetCapture() == m_hwndOwner)
        ::ReleaseCapture();
}

void CQKVMarkupContext::SetCapture(CQKVMarkupInputElement* pElement)
{
    // NULL does not end a capture; ReleaseCapture does.
    if (pElement == NULL || m_pCapturedElement == pElement)
        return;
    if (m_hwndOwner)
        ::SetCapture(m_hwndOwner);
    // Stored after the window call, so a capture-changed message arriving during that call
    // concerns the earlier element and not the new one.
    m_pCapturedElement = pElement;
}

void CQKVMarkupContext::ReleaseCapture()
{
    // Forgotten first, so the capture-changed message that follows finds no element to tell.
    m_pCapturedElement = NULL;
    ReleaseWindowCapture();
}

void CQKVMarkupContext::RegisterDelegate(LPCWSTR lpszName, CQKVMarkupDelegate* pDelegate)
{
    if (lpszName == NULL || pDelegate == NULL)
        return;
    // The map is made on the first registration, which is why FindDelegate and the destructor test
    // for NULL.
    if (m_pDelegates == NULL)
        m_pDelegates = new CMapStringToPtr();
    void* pOld = NULL;
    if (m_pDelegates->Lookup(lpszName, pOld))
        static_cast<CQKVMarkupDelegate*>(pOld)->Release();
    pDelegate->AddRef();
    m_pDelegates->SetAt(lpszName, pDelegate);
}

CQKVMarkupDelegate* CQKVMarkupContext::FindDelegate(LPCWSTR lpszName) const
{
    void* pDelegate = NULL;
    if (m_pDelegates == NULL || lpszName == NULL || !m_pDelegates->Lookup(lpszName, pDelegate))
        return NULL;
    // Borrowed: no reference is added, so a caller that keeps the delegate must add its own.
    return static_cast<CQKVMarkupDelegate*>(pDelegate);
}

void CQKVMarkupContext::AddHandler(CQKVMarkupRoutedEvent* pEvent, CQKVMarkupDelegate* pDelegate)
{
    if (pEvent == NULL || pDelegate == NULL)
        return;
    if (m_pContextHandlers == NULL)
        m_pContextHandlers = new CQKVMarkupHandlerTable();
    m_pContextHandlers->Add(pEvent, pDelegate);
}

void CQKVMarkupContext::RaiseContextHandlers(CQKVMarkupInputElement* pSource, CQKVMarkupRoutedEventArgs* pArgs)
{
    if (m_pContextHandlers)
        m_pContextHandlers->Invoke(pSource, pArgs);
}

// ---------------------------------------------------------------------------------------------
// Invalidation

RECT CQKVMarkupContext::GetClientBoundingRect(CQKVMarkupObject* pElement) const
{
    RECT rc = {0, 0, 0, 0};
    // Stays NULL for an object that is neither a visual nor a content element; the offset loop
    // then does nothing and the rectangle stays empty.
    CQKVMarkupVisual* pVisual = NULL;
    if (pElement && pElement->IsKindOf(CQKVMarkupVisual::GetMarkupType()))
    {
        pVisual = static_cast<CQKVMarkupVisual*>(pElement);
        rc = pVisual->GetBounds();
    }
    else if (pElement && pElement->IsKindOf(CQKVMarkupFrameworkContentElement::GetMarkupType()))
    {
        CQKVMarkupFrameworkContentElement* pContent = static_cast<CQKVMarkupFrameworkContentElement*>(pElement);
        // A content element is not a visual itself, so the offsets are taken from the framework
        // element that hosts it.
        pVisual = pContent->GetFrameworkElement();
        rc = pContent->GetBoundRect();
    }
    // Adds the offset of the visual and of each visual ancestor. Bounds of (0, 0, 50, 20) with an
    // offset of (10, 5) in a parent at (100, 30) give (110, 35, 160, 55).
    for (CQKVMarkupVisual* p = pVisual; p; p = p->GetVisualParent())
        ::OffsetRect(&rc, p->GetVisualOffset().x, p->GetVisualOffset().y);
    return rc;
}

void CQKVMarkupContext::InvalidateElement(CQKVMarkupObject* pElement)
{
    if (m_hwndOwner == NULL)
        return;
    // An empty rectangle invalidates nothing, but the owner window still gets the message.
    RECT rc = GetClientBoundingRect(pElement);
    ::InvalidateRect(m_hwndOwner, &rc, FALSE);
    ::SendMessageW(m_hwndOwner, QKV_WM_MARKUP_INVALIDATED, 0, 0);
}

void CQKVMarkupContext::OnLayoutChanged()
{
    if (m_hwndOwner == NULL)
        return;
    ::InvalidateRect(m_hwndOwner, NULL, FALSE);
    ::SendMessageW(m_hwndOwner, QKV_WM_MARKUP_INVALIDATED, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Routing

template <class ARGS>
BOOL CQKVMarkupContext::RouteAlongChain(CInputElementCollection& chain, ARGS* pArgs,
                                        void (CQKVMarkupInputElement::*pfnVirtual)(ARGS*))
{
    // Handled is tested after both calls, so a handler can also suppress its own element's
    // virtual. In a chain of three, a handler at index 1 that marks the event handled leaves the
    // virtual of index 1 and all of index 2 uncalled.
    for (int i = 0; i < chain.GetCount(); i++)
    {
        CQKVMarkupInputElement* pElement = chain.GetElement(i);
        pElement->RaiseEvent(pArgs);
        if (pArgs->m_bHandled)
            break;
        (pElement->*pfnVirtual)(pArgs);
        if (pArgs->m_bHandled)
            break;
    }
    return pArgs->m_bHandled;
}

// Routes a host window's message into the element tree: mouse moves and clicks, the cursor, keys and focus.
// The tree is held for the call, since its handlers may release it.
BOOL CQKVMarkupContext::OnWndMsg(CQKVMarkupUIElement* pRoot, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* pResult)
{
    if (m_hwndOwner == NULL)
        return FALSE;
    if (pRoot == NULL)
    {
        // Without a root the mouse is over no markup. The elements entered earlier get their
        // MouseLeave once; that clears m_pActiveRoot, so further messages without a root do
        // nothing here.
        if (m_pActiveRoot)
            ChangeMouseOver(NULL, -1, -1);
        return FALSE;
    }
    // The tree must outlive what its handlers do to it.
    pRoot->AddRef();
    BOOL bHandled = FALSE;
    // Mouse-over state has to change before the tooltip sees the message, because its hit test
    // starts from the mouse-over element. These cases leave bHandled FALSE, so the caller can go
    // on processing the message.
    switch (message)
    {
    case WM_MOUSEMOVE:
        // The cast to short keeps the sign: with the capture the mouse can be left of or above the
        // window, and a low word of 0xFFFB then means -5.
        OnMouseMove(pRoot, (short)LOWORD(lParam), (short)HIWORD(lParam));
        break;
    case WM_DESTROY:
    case WM_MOUSELEAVE:
        ChangeMouseOver(NULL, -1, -1);
        break;
    }
    // WM_MOUSELEAVE lies outside the range of mouse messages and has to be named separately.
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSEWHEEL) || message == WM_MOUSELEAVE)
        m_pToolTipContext->FilterToolTipMessage(CWnd::FromHandle(m_hwndOwner), message, wParam, lParam);

    switch (message)
    {
    case WM_SETCURSOR:
        if (UpdateCursor())
        {
            if (pResult)
                *pResult = 1;
            bHandled = TRUE;
        }
        break;
    case WM_MOUSEWHEEL:
        // The delta is signed: one notch forward is 120, one notch back arrives as 0xFF88, which
        // is -120.
        if (OnMouseWheel((short)HIWORD(wParam)))
        {
            if (pResult)
                *pResult = 1;
            bHandled = TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        bHandled = OnMouseButton(message, lParam);
        break;
    case WM_CAPTURECHANGED:
        OnCaptureChanged();
        break;
    case WM_KEYDOWN:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        bHandled = m_pKeyboardNavigation->OnWndMsg(message, wParam, lParam, pResult);
        break;
    }
    // This may free the tree, so nothing but the local result is used after it.
    pRoot->Release();
    return bHandled;
}

// Mouse movement over markup: finds the element under the mouse (while one has the capture, only it or
// nothing), moves mouse-over state and the cursor when that changed, asks for WM_MOUSELEAVE, and routes
// MouseMove along the element's chain.
void CQKVMarkupContext::OnMouseMove(CQKVMarkupUIElement* pRoot, int x, int y)
{
    CQKVMarkupInputElement* pHit = pRoot->InputHitTest(x, y);
    if (m_pCapturedElement)
    {
        BOOL bInside = FALSE;
        // Climbs from the hit element to see whether it lies in the captured one. With a button
        // captured, a hit on text inside it counts as the button; a hit on its neighbour counts as
        // nothing, and the button gets a MouseLeave.
        for (CQKVMarkupObject* p = pHit; p && !bInside; p = p->GetLogicalParent())
            bInside = p == m_pCapturedElement;
        pHit = bInside ? m_pCapturedElement : NULL;
    }
    if (pHit != m_pMouseOverElement)
    {
        ChangeMouseOver(pHit, x, y);
        // Reads the member and not pHit, because the enter and leave handlers may have changed it.
        if (m_pMouseOverElement)
        {
            TRACKMOUSEEVENT tme;
            ZeroMemory(&tme, sizeof(tme));
            tme.cbSize = sizeof(tme);
            // Windows sends WM_MOUSELEAVE just once per request. That message resets the
            // mouse-over element to NULL, so the next move onto an element is a change again and
            // renews the request.
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = m_hwndOwner;
            ::TrackMouseEvent(&tme);
        }
        // Without this the cursor of the element just left would stay when the new one supplies
        // none.
        if (!UpdateCursor())
            ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    }
    m_pActiveRoot = m_pMouseOverElement ? pRoot : NULL;
    if (m_pMouseOverElement == NULL)
        return;

    CInputElementCollection chain(m_pMouseOverElement);
    CQKVMarkupMouseEventArgs* pArgs =
        new CQKVMarkupMouseEventArgs(CQKVMarkupInputElement::m_pMouseMoveEvent, m_pMouseOverElement, m_hwndOwner, x, y);
    RouteAlongChain(chain, pArgs, &CQKVMarkupInputElement::OnMouseMove);
    pArgs->Release();
}

void CQKVMarkupContext::ChangeMouseOver(CQKVMarkupInputElement* pElement, int x, int y)
{
    if (pElement == m_pMouseOverElement)
        return;
    if (pElement == NULL)
        m_pActiveRoot = NULL;

    // Both chains are built before any handler runs; their references keep old and new elements
    // valid however the handlers change the tree.
    CInputElementCollection oldChain(m_pMouseOverElement);
    CInputElementCollection newChain(pElement);
    // Shared ancestors get neither event.
    while (oldChain.GetCount() > 0 && newChain.GetCount() > 0 &&
           oldChain.GetItem(oldChain.GetCount() - 1) == newChain.GetItem(newChain.GetCount() - 1))
    {
        // The outermost elements sit at the end, so common ancestors are stripped from there. Old
        // chain text, button, panel and new chain image, panel become text, button and image: the
        // panel hears nothing.
        oldChain.RemoveAt(oldChain.GetCount() - 1);
        newChain.RemoveAt(newChain.GetCount() - 1);
    }
    CQKVMarkupMouseEventArgs* pLeave = new CQKVMarkupMouseEventArgs(CQKVMarkupInputElement::m_pMouseLeaveEvent,
                                                                    m_pMouseOverElement, m_hwndOwner, x, y);
    CQKVMarkupMouseEventArgs* pEnter =
        new CQKVMarkupMouseEventArgs(CQKVMarkupInputElement::m_pMouseEnterEvent, pElement, m_hwndOwner, x, y);
    // Set before the routing, so handlers that ask the context already see the new element. The
    // leave route then runs before the enter route.
    m_pMouseOverElement = pElement;
    RouteAlongChain(oldChain, pLeave, &CQKVMarkupInputElement::OnMouseLeave);
    RouteAlongChain(newChain, pEnter, &CQKVMarkupInputElement::OnMouseEnter);
    pLeave->Release();
    pEnter->Release();
}

BOOL CQKVMarkupContext::OnMouseWheel(int nDelta)
{
    // The wheel goes to the element under the mouse even while another has the capture. The event
    // carries 0, 0 as its position.
    if (m_pMouseOverElement == NULL)
        return FALSE;
    CInputElementCollection chain(m_pMouseOverElement);
    CQKVMarkupMouseWheelEventArgs* pArgs =
        new CQKVMarkupMouseWheelEventArgs(m_pMouseOverElement, m_hwndOwner, 0, 0, nDelta);
    BOOL bHandled = RouteAlongChain(chain, pArgs, &CQKVMarkupInputElement::OnMouseWheel);
    pArgs->Release();
    return bHandled;
}

// Routes a mouse button message as its markup event to the element with the capture, else to the one
// under the mouse, along its chain of parents. TRUE when an element handled it.
BOOL CQKVMarkupContext::OnMouseButton(UINT message, LPARAM lParam)
{
    // The capture comes first, so an element that captured the mouse on the press also gets the
    // release when the mouse has moved off it.
    CQKVMarkupInputElement* pTarget = m_pCapturedElement ? m_pCapturedElement : m_pMouseOverElement;
    if (pTarget == NULL)
        return FALSE;
    CQKVMarkupRoutedEvent* pEvent = NULL;
    // A pointer to a virtual member: the call in RouteAlongChain still reaches each element's own
    // override.
    void (CQKVMarkupInputElement::*pfnVirtual)(CQKVMarkupMouseButtonEventArgs*) = NULL;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:   // a double click is a second press
        pEvent = CQKVMarkupInputElement::m_pMouseLeftButtonDownEvent;
        pfnVirtual = &CQKVMarkupInputElement::OnMouseLeftButtonDown;
        break;
    case WM_LBUTTONUP:
        pEvent = CQKVMarkupInputElement::m_pMouseLeftButtonUpEvent;
        pfnVirtual = &CQKVMarkupInputElement::OnMouseLeftButtonUp;
        break;
    case WM_RBUTTONDOWN:
        pEvent = CQKVMarkupInputElement::m_pMouseRightButtonDownEvent;
        pfnVirtual = &CQKVMarkupInputElement::OnMouseRightButtonDown;
        break;
    // WM_RBUTTONUP is what remains of the five messages OnWndMsg passes on; a button message added
    // there needs its own case here.
    default:
        pEvent = CQKVMarkupInputElement::m_pMouseRightButtonUpEvent;
        pfnVirtual = &CQKVMarkupInputElement::OnMouseRightButtonUp;
        break;
    }
    CInputElementCollection chain(pTarget);
    CQKVMarkupMouseButtonEventArgs* pArgs = new CQKVMarkupMouseButtonEventArgs(
        pEvent, pTarget, m_hwndOwner, (short)LOWORD(lParam), (short)HIWORD(lParam));
    BOOL bHandled = RouteAlongChain(chain, pArgs, pfnVirtual);
    pArgs->Release();
    return bHandled;
}

void CQKVMarkupContext::OnCaptureChanged()
{
    CQKVMarkupInputElement* pCaptured = m_pCapturedElement;
    if (pCaptured == NULL)
        return;
    // The context does not count its captured element, and a handler may release it; this
    // reference holds it until the end of the method.
    pCaptured->AddRef();
    CQKVMarkupMouseEventArgs* pArgs = new CQKVMarkupMouseEventArgs(CQKVMarkupInputElement::m_pLostMouseCaptureEvent,
                                                                   pCaptured, m_hwndOwner, 0, 0);
    // Goes to the captured element alone, not along its chain. During the handlers
    // GetCapturedElement still returns it.
    pCaptured->RaiseEvent(pArgs);
    if (!pArgs->m_bHandled)
        pCaptured->OnLostMouseCapture(pArgs);
    pArgs->Release();
    // A handler may have captured the mouse for another element, and that new capture must not be
    // wiped out.
    if (m_pCapturedElement == pCaptured)
        m_pCapturedElement = NULL;
    pCaptured->Release();
}

BOOL CQKVMarkupContext::UpdateCursor()
{
    if (m_pMouseOverElement == NULL)
        return FALSE;
    CInputElementCollection chain(m_pMouseOverElement);
    CQKVMarkupQueryCursorEventArgs* pArgs =
        new CQKVMarkupQueryCursorEventArgs(m_pMouseOverElement, m_hwndOwner, 0, 0);
    BOOL bSet = FALSE;
    for (int i = 0; i < chain.GetCount(); i++)
    {
        // Only the virtual is asked; handlers of an event are not raised for the cursor.
        chain.GetElement(i)->OnQueryCursor(pArgs);
        if (pArgs->m_bHandled)
        {
            // An element that marks the query handled without a cursor ends the search. The result
            // is then FALSE, and OnWndMsg leaves WM_SETCURSOR unhandled.
            if (pArgs->m_hCursor)
            {
                ::SetCursor(pArgs->m_hCursor);
                bSet = TRUE;
            }
            break;
        }
    }
    pArgs->Release();
    return bSet;
}

INT_PTR CQKVMarkupContext::ToolHitTest(TOOLINFO* pTI)
{
    if (m_pMouseOverElement == NULL)
        return -1;
    CInputElementCollection chain(m_pMouseOverElement);
    for (int i = 0; i < chain.GetCount(); i++)
    {
        CQKVMarkupInputElement* pElement = chain.GetElement(i);
        LPCWSTR lpszTip = QKVMarkupGetString(pElement->GetValue(CQKVMarkupInputElement::m_pToolTipProperty));
        if (lpszTip == NULL)
            continue;   // a tip that is not a string is skipped
        // The element's address serves as the tool identifier, and its rectangle as the tool's
        // area. A tip found on an ancestor thus covers that ancestor and keeps one identifier
        // while the mouse moves among children without tips.
        CQKVToolTipContext::InitToolInfo(pTI, m_hwndOwner, CRect(GetClientBoundingRect(pElement)),
                                         (UINT_PTR)pElement, CString(lpszTip));
        return (INT_PTR)pElement;
    }
    return -1;
}
