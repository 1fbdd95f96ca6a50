// CMDIFrameWnd and CMDIChildWnd: frames over the system's MDI client.
#include <framework/MDI.h>
#include <framework/DocTemplate.h>
#include <framework/Menu.h>
#include <framework/ModuleState.h>
#include <framework/ThreadState.h>
#include <framework/View.h>
#include <framework/WinApp.h>

// ---------------------------------------------------------------------------------------------------------------
// CMDIFrameWnd

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_WM_MENUCHAR()
    ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() : m_hWndMDIClient(NULL)
{
}

CMDIFrameWnd::~CMDIFrameWnd()
{
}

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

// Finds the popup to which the system adds the list of open children. Only the direct items of
// each top-level popup are searched, and the first popup with an ID in the window range wins.
// Without one, a bar of File, Edit, View and Help (four items) gives index 2, View. A bar with
// fewer than two items gives NULL.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
    if (hMenuBar == NULL)
        return NULL;
    int nCount = ::GetMenuItemCount(hMenuBar);
    // The popup that holds the Window commands.
    for (int iItem = 0; iItem < nCount; iItem++)
    {
        HMENU hMenuPop = ::GetSubMenu(hMenuBar, iItem);
        if (hMenuPop == NULL)
            continue;
        int nItems = ::GetMenuItemCount(hMenuPop);
        for (int i = 0; i < nItems; i++)
        {
            // A nested popup has no ID and yields 0xFFFFFFFF here, which lies above the range and
            // is passed over.
            UINT nID = ::GetMenuItemID(hMenuPop, i);
            if (nID >= AFX_IDM_WINDOW_FIRST && nID <= AFX_IDM_WINDOW_LAST)
                return hMenuPop;
        }
    }
    // Else the second popup from the right (the one before Help).
    return nCount >= 2 ? ::GetSubMenu(hMenuBar, nCount - 2) : NULL;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
    // The frame's default menu is preferred over the one on the window now, since the latter may
    // have been replaced.
    HMENU hMenu = m_hMenuDefault != NULL ? m_hMenuDefault : ::GetMenu(m_hWnd);
    return CreateClient(lpcs, CMenu::FromHandle(GetWindowMenuPopup(hMenu)));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu)
{
    CLIENTCREATESTRUCT ccs;
    ccs.hWindowMenu = pWindowMenu->GetSafeHmenu();
    // The system numbers the children upward from this ID and uses the numbers for their entries
    // in the Window menu, so command IDs must stay clear of them.
    ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
    DWORD dwStyle = WS_VISIBLE | WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL |
                    MDIS_ALLCHILDSTYLES;
    DWORD dwExStyle = 0;
    // The client takes the frame's sunken edge.
    if (GetExStyle() & WS_EX_CLIENTEDGE)
    {
        // The edge moves from the frame to the client, and the plain border goes, so that only one
        // edge is drawn around the client area.
        dwStyle &= ~WS_BORDER;
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
        dwExStyle |= WS_EX_CLIENTEDGE;
    }
    // The client starts at zero size; OnSize leads to RecalcLayout, which lays out the frame. The
    // handle is kept because the MDI requests of the frame and its children are sent to it.
    m_hWndMDIClient = ::CreateWindowEx(dwExStyle, _T("MDICLIENT"), NULL, dwStyle, 0, 0, 0, 0, m_hWnd,
                                       (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, AfxGetInstanceHandle(), &ccs);
    return m_hWndMDIClient != NULL;
}

// An MDI frame must end in DefFrameProc instead of the plain default: it needs the client's handle
// to serve the Window menu's child entries.
LRESULT CMDIFrameWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return ::DefFrameProc(m_hWnd, m_hWndMDIClient, nMsg, wParam, lParam);
}

// Returns NULL when there is no client, no active child, or an active window that is not a
// CMDIChildWnd of this thread. In each case a flag passed in is set to FALSE, so callers may read
// it without testing the result.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    if (m_hWndMDIClient == NULL)
    {
        if (pbMaximized != NULL)
            *pbMaximized = FALSE;
        return NULL;
    }
    HWND hWnd = (HWND)::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, (LPARAM)pbMaximized);
    // The permanent lookup avoids a temporary CWnd wrapper, which could not be cast to
    // CMDIChildWnd anyway.
    CMDIChildWnd* pWnd = DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(hWnd));
    if (pWnd == NULL && pbMaximized != NULL)
        *pbMaximized = FALSE;
    return pWnd;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)pWndActivate->GetSafeHwnd(), 0);
}

void CMDIFrameWnd::MDINext()
{
    ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

// The same message as MDINext: a nonzero LPARAM reverses the direction, and the zero WPARAM means
// to start from the active child.
void CMDIFrameWnd::MDIPrev()
{
    ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 1);
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, (WPARAM)pWnd->GetSafeHwnd(), 0);
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, (WPARAM)pWnd->GetSafeHwnd(), 0);
}

void CMDIFrameWnd::MDICascade(int nType)
{
    ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, nType, 0);
}

void CMDIFrameWnd::MDITile(int nType)
{
    ::SendMessage(m_hWndMDIClient, WM_MDITILE, nType, 0);
}

void CMDIFrameWnd::MDIIconArrange()
{
    ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}

// Returns the frame menu that was replaced, possibly in a temporary wrapper. The menu bar is not
// redrawn here, so the caller has to call DrawMenuBar.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu)
{
    return CMenu::FromHandle((HMENU)::SendMessage(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)pFrameMenu->GetSafeHmenu(),
                                                  (LPARAM)pWindowMenu->GetSafeHmenu()));
}

// Falls back to the frame itself when no child is active, so the result is not NULL.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* pActiveChild = MDIGetActive();
    return pActiveChild != NULL ? static_cast<CFrameWnd*>(pActiveChild) : this;
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    CMDIChildWnd* pActiveWnd = MDIGetActive();
    if (pActiveWnd != NULL)
    {
        // The child chooses between the given menu, its document's and its own shared one. TRUE
        // and the child itself tell it that it counts as being activated.
        pActiveWnd->OnUpdateFrameMenu(TRUE, pActiveWnd, hMenuAlt);
        return;
    }
    if (hMenuAlt == NULL)
        hMenuAlt = m_hMenuDefault;
    ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)hMenuAlt, (LPARAM)GetWindowMenuPopup(hMenuAlt));
    // WM_MDISETMENU changes the menu without repainting the bar.
    DrawMenuBar();
}

// Only notes the menu and raises the idle flag. Of several calls before the next idle pass, the
// last menu counts.
void CMDIFrameWnd::DelayUpdateFrameMenu(HMENU hMenuAlt)
{
    m_hMenuAlt = hMenuAlt;
    m_nIdleFlags |= idleMenu;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Cleared before the early return, so a frame that doesn't show titles has no request left
    // pending.
    m_nIdleFlags &= ~idleTitle;
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    // The active child's document, unless the child is maximised (the system then adds its title itself).
    CMDIChildWnd* pActiveChild = bAddToTitle ? MDIGetActive() : NULL;
    // A document of the frame's own active view comes first; the child's document is only asked
    // for when there is none.
    CDocument* pDocument = GetActiveDocument();
    if (pActiveChild != NULL && !(pActiveChild->GetStyle() & WS_MAXIMIZE) &&
        (pDocument != NULL || (pDocument = pActiveChild->GetActiveDocument()) != NULL)) {
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    }
    else
    {
        // Reached when there is no document to name. A child that is not maximised lends its own
        // title; otherwise the empty string becomes NULL, meaning no document part in the title.
        CString strTitle;
        if (pActiveChild != NULL && !(pActiveChild->GetStyle() & WS_MAXIMIZE))
            strTitle = pActiveChild->GetTitle();
        UpdateFrameTitleForDocument(strTitle.IsEmpty() ? NULL : (LPCTSTR)strTitle);
    }
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active child (its view and document) first.
    CMDIChildWnd* pActiveChild = MDIGetActive();
    if (pActiveChild != NULL)
    {
        _AFX_THREAD_STATE* pState = AfxGetThreadState();
        CFrameWnd* pOldFrame = pState->m_pRoutingFrame;
        // The frame records itself as the routing frame for the time of the child's handling. The
        // former value is restored, not cleared, because routing can nest.
        pState->m_pRoutingFrame = this;
        BOOL bHandled = pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        pState->m_pRoutingFrame = pOldFrame;
        if (bHandled)
            return TRUE;
    }
    // Only commands that the child and its view and document left unhandled reach the frame's own
    // handlers.
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The active child sees the command first (its own OnCommand, e.g. help mode).
    CMDIChildWnd* pActiveChild = MDIGetActive();
    // The message goes through the child's window procedure, not just OnCmdMsg, so that its
    // OnCommand can intercept it. A nonzero answer ends the routing.
    if (pActiveChild != NULL && AfxCallWndProc(pActiveChild, pActiveChild->m_hWnd, WM_COMMAND, wParam, lParam) != 0)
        return TRUE;
    if (CFrameWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The Window menu's entries of the children belong to the system.
    if (lParam == 0 && (LOWORD(wParam) & 0xF000) == 0xF000)
    {
        // A zero LPARAM rules out notifications from controls. The mask keeps the top four bits:
        // 0xFF01 gives 0xF000 and goes to the system, while 0xE101 gives 0xE000 and is reported as
        // unhandled.
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

// The order sets the precedence of keys: the base class, then the active child's accelerators,
// then the frame's, and last the system's MDI keys. A key defined in both tables therefore runs
// the child's command.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    CMDIChildWnd* pActiveChild = MDIGetActive();
    if (pActiveChild != NULL && pActiveChild->PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
    {
        if (m_hAccelTable != NULL && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
            return TRUE;
        // The MDI keys (Ctrl+F6, Ctrl+F4 ...), unless a view of the frame's own is active (print preview).
        if (GetActiveView() == NULL && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
            ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
            return TRUE;
    }
    return FALSE;
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify)
{
    CFrameWnd::RecalcLayout(bNotify);
}

// A minimised frame has no room to share out, so its layout stays as it was until the next real
// size.
void CMDIFrameWnd::OnSize(UINT nType, int, int)
{
    // Not the default: it would size the client over the bars.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

// A set m_lpfnCloseProc marks the preview. Returning 0 makes the system discard the character;
// other characters take the default path.
LRESULT CMDIFrameWnd::OnMenuChar(UINT nChar, UINT, CMenu*)
{
    // No child system menu (Alt+-) during a print preview.
    if (m_lpfnCloseProc != NULL && nChar == (UINT)'-')
        return 0;
    return Default();
}

// Turns a Window command into the matching message to the client. TRUE ends the command there;
// FALSE for an unknown ID lets the routing go on to other handlers.
BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    UINT nMsg;
    WPARAM wParam = 0;
    switch (nID)
    {
    case ID_WINDOW_ARRANGE:
        nMsg = WM_MDIICONARRANGE;
        break;
    case ID_WINDOW_CASCADE:
        nMsg = WM_MDICASCADE;
        break;
    case ID_WINDOW_TILE_HORZ:
        wParam = MDITILE_HORIZONTAL;
        nMsg = WM_MDITILE;
        break;
    case ID_WINDOW_TILE_VERT:
        wParam = MDITILE_VERTICAL;
        nMsg = WM_MDITILE;
        break;
    default:
        return FALSE;
    }
    ::SendMessage(m_hWndMDIClient, nMsg, wParam, 0);
    return TRUE;
}

// The Window commands, including New Window, are greyed while no child is open.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MDIGetActive() != NULL);
}

void CMDIFrameWnd::OnWindowNew()
{
    // Another window on the active child's document.
    CMDIChildWnd* pActiveChild = MDIGetActive();
    CDocument* pDocument = pActiveChild != NULL ? pActiveChild->GetActiveDocument() : NULL;
    CDocTemplate* pTemplate = pDocument != NULL ? pDocument->GetDocTemplate() : NULL;
    // No child, no document or no template all end here, since a new window needs the template to
    // build its frame.
    if (pTemplate == NULL)
    {
        ::MessageBeep(0);
        return;
    }
    // The active child is passed along as the frame on which the new one is modelled.
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, pActiveChild);
    if (pFrame == NULL)
        return;
    // The views exist only once the frame has been created, so their first update comes as a
    // separate step.
    pTemplate->InitialUpdateFrame(pFrame, pDocument);
}

// ---------------------------------------------------------------------------------------------------------------
// CMDIChildWnd

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_MDIACTIVATE, HandleMDIActivate)
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() : m_hMenuShared(NULL)
{
}

CMDIChildWnd::~CMDIChildWnd()
{
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Forced after the base class has had its say, because the MDI client can only hold child
    // windows.
    cs.style |= WS_CHILD;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

// Creates an MDI child through the MDI client, which makes the window itself. A visible child is then
// shown in the state its style asks (minimised, maximised or normal), activated, and the window menu
// refreshed.
BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    // Without a parent the application's main window is tried; the cast gives NULL if that is not
    // an MDI frame.
    if (pParentWnd == NULL)
        pParentWnd = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
    if (pParentWnd == NULL || pParentWnd->m_hWndMDIClient == NULL)
    {
        // No window was made, so no WM_NCDESTROY will arrive to trigger the object's clean-up. It
        // is done by hand, and since it may delete the object, the caller must not use the child
        // after FALSE.
        PostNcDestroy();
        return FALSE;
    }
    m_strTitle = lpszWindowName != NULL ? lpszWindowName : _T("");

    CREATESTRUCT cs = {};
    cs.style = (LONG)(dwStyle & ~WS_EX_CLIENTEDGE);
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    // Only PreCreateWindow sees the frame as parent. The record sent to the client has no such
    // field, and the client itself becomes the parent.
    cs.hwndParent = pParentWnd->m_hWnd;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return FALSE;
    }

    // The MDI client makes the window; it is always made hidden and shown below.
    MDICREATESTRUCT mcs;
    // Filled from cs, not from the arguments, so that changes made by a PreCreateWindow override
    // take effect.
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName;
    mcs.hOwner = cs.hInstance;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    // cs.style keeps both bits, and they decide further down whether and how the child is shown.
    mcs.style = (DWORD)cs.style & ~(WS_MAXIMIZE | WS_VISIBLE);
    mcs.lParam = reinterpret_cast<LPARAM>(cs.lpCreateParams);
    // The client creates the window inside WM_MDICREATE, so the hook must be set before the
    // message for the new handle to be tied to this object from its first messages on.
    AfxHookWindowCreate(this);
    HWND hWnd = (HWND)::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, (LPARAM)&mcs);
    // FALSE means that the hook was not used up: no window ever belonged to this object, and the
    // clean-up falls to this method.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    if (hWnd == NULL)
        return FALSE;

    if (cs.style & WS_VISIBLE)
    {
        ::BringWindowToTop(hWnd);
        if (cs.style & WS_MINIMIZE)
            ShowWindow(SW_SHOWMINIMIZED);
        else if (cs.style & WS_MAXIMIZE)
            ShowWindow(SW_SHOWMAXIMIZED);
        else
            ShowWindow(SW_SHOWNORMAL);
        pParentWnd->MDIActivate(this);
        ::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString strFullString, strTitle;
    // The title is the part of the string resource before the first newline: "Plan\nDoc" gives
    // "Plan". If the string is missing, the title stays empty.
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(strTitle, strFullString, 0);
    LPCTSTR lpszName = MAKEINTRESOURCE(nIDResource);
    HICON hIcon = ::LoadIcon(AfxFindResourceHandle(lpszName, RT_GROUP_ICON), lpszName);
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1),
                                            hIcon);
    // A parent that is not an MDI frame becomes NULL in the cast, and Create then tries the main
    // window.
    return Create(lpszClass, strTitle, dwDefaultStyle, rectDefault, DYNAMIC_DOWNCAST(CMDIFrameWnd, pParentWnd),
                  pContext);
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // The MDI client passes the creation context inside its own record.
    MDICREATESTRUCT* lpmcs = static_cast<MDICREATESTRUCT*>(lpcs->lpCreateParams);
    CCreateContext* pContext = lpmcs != NULL ? reinterpret_cast<CCreateContext*>(lpmcs->lParam) : NULL;
    // The document template's shared menu and accelerators are the child's.
    CMultiDocTemplate* pTemplate =
        pContext != NULL ? DYNAMIC_DOWNCAST(CMultiDocTemplate, pContext->m_pNewDocTemplate) : NULL;
    // Set before OnCreateHelper, so the handles are in place while the child's contents are
    // created.
    if (pTemplate != NULL)
        SetHandles(pTemplate->m_hMenuShared, pTemplate->m_hAccelTable);
    return OnCreateHelper(lpcs, pContext);
}

// Only stores the handles. They are shared with the template's other children, and this class does
// not destroy them.
void CMDIChildWnd::SetHandles(HMENU hMenu, HACCEL hAccel)
{
    m_hMenuShared = hMenu;
    m_hAccelTable = hAccel;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return ::DefMDIChildProc(m_hWnd, nMsg, wParam, lParam);
}

// The direct parent is the MDI client and the frame is one level above it. The result is NULL if
// that window has no CMDIFrameWnd on this thread, so callers test it.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    HWND hWndMDIClient = ::GetParent(m_hWnd);
    return DYNAMIC_DOWNCAST(CMDIFrameWnd, CWnd::FromHandlePermanent(::GetParent(hWndMDIClient)));
}

// The client must do the destroying, because it also keeps the list of children and picks the next
// one to activate.
void CMDIChildWnd::MDIDestroy()
{
    ::SendMessage(::GetParent(m_hWnd), WM_MDIDESTROY, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIActivate()
{
    ::SendMessage(::GetParent(m_hWnd), WM_MDIACTIVATE, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIMaximize()
{
    ::SendMessage(::GetParent(m_hWnd), WM_MDIMAXIMIZE, (WPARAM)m_hWnd, 0);
}

void CMDIChildWnd::MDIRestore()
{
    ::SendMessage(::GetParent(m_hWnd), WM_MDIRESTORE, (WPARAM)m_hWnd, 0);
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (m_hWnd == NULL)
        return FALSE;
    // The frame's title must not flicker through the child's going: it is set once afterwards.
    CMDIFrameWnd* pFrameWnd = GetMDIFrame();
    // The handle is copied now, as no member of this object may be read after MDIDestroy.
    HWND hWndFrame = pFrameWnd != NULL ? pFrameWnd->m_hWnd : NULL;
    // Receives the frame's whole former style, which SetWindowLongPtr returns when it sets the new
    // one. With FWS_ADDTOTITLE off, the frame's OnUpdateFrameTitle returns early during the
    // destruction.
    LONG_PTR dwStyle = 0;
    if (hWndFrame != NULL)
        dwStyle = ::SetWindowLongPtr(hWndFrame, GWL_STYLE, ::GetWindowLongPtr(hWndFrame, GWL_STYLE) & ~FWS_ADDTOTITLE);
    MDIDestroy();   // this object is gone after this
    // The frame may have gone too while the child was being destroyed, so its handle is tested
    // before the style is put back.
    if (hWndFrame != NULL && ::IsWindow(hWndFrame))
    {
        ::SetWindowLongPtr(hWndFrame, GWL_STYLE, dwStyle);
        pFrameWnd->OnUpdateFrameTitle(TRUE);
    }
    return TRUE;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    // Read before the base class shows the window, since afterwards it would be visible in any
    // case.
    BOOL bVisibleThen = (GetStyle() & WS_VISIBLE) != 0;
    CMDIFrameWnd* pFrameWnd = GetMDIFrame();
    // -1 means that the caller leaves the show state open. An explicit state is passed on
    // unchanged, and so is -1 for a normal child beside normal ones.
    if (nCmdShow == -1 && pFrameWnd != NULL)
    {
        // A maximised child makes the next one maximised too.
        BOOL bMaximized = FALSE;
        pFrameWnd->MDIGetActive(&bMaximized);
        DWORD dwStyle = GetStyle();
        if (bMaximized || (dwStyle & WS_MAXIMIZE))
            nCmdShow = SW_SHOWMAXIMIZED;
        else if (dwStyle & WS_MINIMIZE)
            nCmdShow = SW_SHOWMINIMIZED;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
    if (pFrameWnd != NULL)
    {
        // A child that was hidden is activated even if the client already names it as active,
        // because it could hold that place without having been shown.
        if (!bVisibleThen || pFrameWnd->MDIGetActive() != this)
            MDIActivate();
        ::SendMessage(pFrameWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
}

// The client sends this to both children in a change, with the one losing activation in WPARAM and
// the one gaining it in LPARAM. Comparing LPARAM with the own handle tells which side this child
// is on.
LRESULT CMDIChildWnd::HandleMDIActivate(WPARAM wParam, LPARAM lParam)
{
    CWnd* pActivateWnd = CWnd::FromHandle((HWND)lParam);
    CWnd* pDeactivateWnd = CWnd::FromHandle((HWND)wParam);
    OnMDIActivate((HWND)lParam == m_hWnd, pActivateWnd, pDeactivateWnd);
    return Default();
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    // Fetched once for both steps: the view is deactivated before title and menu change, and
    // activated after the title is set.
    CView* pActiveView = GetActiveView();
    if (!bActivate && pActiveView != NULL)
        pActiveView->OnActivateView(FALSE, pActiveView, pActiveView);
    // The frame's title follows (no document name once the last child goes).
    OnUpdateFrameTitle(bActivate || pActivateWnd != NULL);
    CMDIFrameWnd* pFrame = GetMDIFrame();
    // The view is only activated when the frame is the active window, so a change of child in a
    // background frame doesn't do so.
    if (bActivate && pActiveView != NULL && pFrame != NULL && pFrame->m_hWnd == ::GetActiveWindow())
        pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
    OnUpdateFrameMenu(bActivate, pActivateWnd, NULL);
    if (pFrame != NULL)
        pFrame->DrawMenuBar();
}

// Going from child A to B, A comes here with FALSE and B as the activated window and only
// refreshes the Window menu; B comes with TRUE and installs its menu. When the last child closes,
// no window is activated and the frame's default menu returns.
void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame == NULL)
        return;
    // A menu passed in wins, then the document's default menu, then the child's shared one. The
    // document is not asked on deactivation, as no menu of this child is installed then.
    if (hMenuAlt == NULL && bActivate)
    {
        CDocument* pDoc = GetActiveDocument();
        if (pDoc != NULL)
            hMenuAlt = pDoc->GetDefaultMenu();
    }
    if (hMenuAlt == NULL)
        hMenuAlt = m_hMenuShared;
    if (hMenuAlt != NULL && bActivate)
    {
        // This child's menu becomes the frame's.
        ::SendMessage(pFrame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)hMenuAlt,
                      (LPARAM)pFrame->GetWindowMenuPopup(hMenuAlt));
    }
    else if (!bActivate && pActivateWnd == NULL)
    {
        // The last child goes: the frame's own menu comes back.
        ::SendMessage(pFrame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)pFrame->m_hMenuDefault,
                      (LPARAM)pFrame->GetWindowMenuPopup(pFrame->m_hMenuDefault));
    }
    else
    {
        ::SendMessage(pFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The frame's title is updated first and regardless of the child's own style, which only
    // governs the child's caption below.
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame != NULL)
        pFrame->OnUpdateFrameTitle(bAddToTitle);
    m_nIdleFlags &= ~idleTitle;
    if (!(GetStyle() & FWS_ADDTOTITLE) || !bAddToTitle)
        return;
    CDocument* pDocument = GetActiveDocument();
    CString strText = pDocument != NULL ? pDocument->GetTitle() : m_strTitle;
    // Numbers tell several windows on one document apart: the title "Plan" with m_nWindow 2
    // becomes "Plan:2". Zero or less adds nothing.
    if (m_nWindow > 0)
    {
        CString strNumber;
        strNumber.Format(_T(":%d"), m_nWindow);
        strText += strNumber;
    }
    AfxSetWindowText(m_hWnd, strText);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // A child's accelerators work in its MDI frame (the child has no menu of its own).
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
    {
        HACCEL hAccel = GetDefaultAccelerator();
        CMDIFrameWnd* pFrame = GetMDIFrame();
        // Translating against the frame's window sends the command to the frame, whose OnCommand
        // offers it to the active child first.
        return hAccel != NULL && pFrame != NULL && ::TranslateAccelerator(pFrame->m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg)
{
    int nResult = CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, nMsg);
    // The base class has refused activation, so the active child must stay as it is.
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    CMDIFrameWnd* pFrame = GetMDIFrame();
    // A click in an inactive child brings it forward; the test avoids activating the active one
    // again on each click.
    if (pFrame != NULL && pFrame->MDIGetActive() != this)
        MDIActivate();
    return nResult;
}
