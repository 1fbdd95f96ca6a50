// CFrameWnd: creation from a resource id, views, layout, command routing, menus, status text, titles,
// accelerators, help mode and closing.
#include <framework/Frame.h>
#include <framework/ControlBar.h>
#include <framework/DocTemplate.h>
#include <framework/Menu.h>
#include <framework/ModuleState.h>
#include <framework/Preview.h>
#include <framework/ThreadState.h>
#include <framework/View.h>
#include <framework/WinApp.h>

#include <shellapi.h>

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

// right - left and bottom - top both come out as CW_USEDEFAULT.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_NCACTIVATE()
    ON_WM_ENABLE()
    ON_WM_SHOWWINDOW()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_ENTERIDLE()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_MESSAGE(WM_HELPPROMPTADDR, OnHelpPromptAddr)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_REBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_REBAR, OnBarCheck)
    ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_HELP, OnUpdateContextHelp)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CFrameWnd* AFXAPI AfxGetFirstFrameWnd()
{
    return AfxGetThreadState()->m_pFirstFrameWnd;
}

CPrintPreviewState::CPrintPreviewState()
    : nIDMainPane(AFX_IDW_PANE_FIRST), hMenu(NULL), dwStates(0), pViewActiveOld(NULL),
      lpfnCloseProc(&AfxPreviewCloseProc), hAccelTable(NULL)
{
}

CFrameWnd::CFrameWnd()
    : m_nIdleFlags(0), m_bHelpMode(FALSE), m_bAutoMenuEnable(TRUE), m_nWindow(-1), m_hMenuDefault(NULL),
      m_hAccelTable(NULL), m_dwPromptContext(0), m_nIDHelp(0), m_nIDTracking(0), m_nIDLastMessage(0),
      m_pViewActive(NULL), m_nShowDelay(-1), m_pFloatingFrameClass(NULL), m_rectBorder(0, 0, 0, 0),
      m_bInRecalcLayout(FALSE), m_hMenuAlt(NULL), m_lpfnCloseProc(NULL), m_pNextFrameWnd(NULL)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    m_pNextFrameWnd = pState->m_pFirstFrameWnd;
    pState->m_pFirstFrameWnd = this;
}

CFrameWnd::~CFrameWnd()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    for (CFrameWnd** ppFrame = &pState->m_pFirstFrameWnd; *ppFrame != NULL; ppFrame = &(*ppFrame)->m_pNextFrameWnd)
    {
        if (*ppFrame == this)
        {
            *ppFrame = m_pNextFrameWnd;
            break;
        }
    }
    if (pState->m_pRoutingFrame == this)
        pState->m_pRoutingFrame = NULL;
    if (m_hWnd != NULL)
        DestroyWindow();
}

void CFrameWnd::PostNcDestroy()
{
    delete this;
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

static LPCTSTR FrameWndClass(HICON hIcon)
{
    return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1), hIcon);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == NULL)
        cs.lpszClass = FrameWndClass(NULL);
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    // A menu the resources lack is left out (the frame then has none).
    HMENU hMenu = NULL;
    if (lpszMenuName != NULL)
    {
        HINSTANCE hInst = AfxFindResourceHandle(lpszMenuName, RT_MENU);
        hMenu = ::LoadMenu(hInst, lpszMenuName);
    }
    m_strTitle = lpszWindowName != NULL ? lpszWindowName : _T("");
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), hMenu, (LPVOID)pContext)) {
        if (hMenu != NULL)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    // The title is the first field of the resource string.
    CString strFullString;
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, strFullString, 0);

    LPCTSTR lpszName = MAKEINTRESOURCE(nIDResource);
    HICON hIcon = ::LoadIcon(AfxFindResourceHandle(lpszName, RT_GROUP_ICON), lpszName);
    LPCTSTR lpszClass = FrameWndClass(hIcon);
    CString strTitle = m_strTitle;
    if (!Create(lpszClass, strTitle, dwDefaultStyle, rectDefault, pParentWnd, lpszName, 0L, pContext))
        return FALSE;   // the frame has deleted itself

    m_hMenuDefault = ::GetMenu(m_hWnd);
    LoadAccelTable(lpszName);
    if (pContext == NULL)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    if (m_hAccelTable != NULL)
        return FALSE;   // already loaded
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR);
    m_hAccelTable = ::LoadAccelerators(hInst, lpszResourceName);
    return m_hAccelTable != NULL;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams));
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    // The status bar shows the idle text once the frame is up.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext != NULL && pContext->m_pNewViewClass != NULL)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != NULL;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CWnd* pView = DYNAMIC_DOWNCAST(CWnd, pContext->m_pNewViewClass->CreateObject());
    if (pView == NULL)
        return NULL;
    // A view that fails has deleted itself (PostNcDestroy).
    if (!pView->Create(NULL, NULL, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
        return NULL;
    // A view with an edge of its own: the frame drops its own.
    if (pView->GetExStyle() & WS_EX_CLIENTEDGE)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    return pView;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* pView = NULL;
    if (GetActiveView() == NULL)
    {
        pView = DYNAMIC_DOWNCAST(CView, GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
        if (pView != NULL)
            SetActiveView(pView, FALSE);
    }
    if (bMakeVisible)
    {
        // Every view (and bar) of the frame gets its first update.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (pView != NULL)
            pView->OnActivateFrame(WA_INACTIVE, this);
        ActivateFrame();
        if (pView != NULL)
            pView->OnActivateView(TRUE, pView, pView);
    }
    if (pDoc != NULL)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
    {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
    {
        ShowWindow(nCmdShow);
        if (nCmdShow != SW_HIDE && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA &&
            nCmdShow != SW_SHOWMINNOACTIVE && !(GetStyle() & WS_CHILD))
            BringWindowToTop();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Views and documents

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = NULL;
    if (pViewOld != NULL)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    // The old view may have made another view active meanwhile: that one wins.
    if (m_pViewActive != NULL)
        return;
    m_pViewActive = pViewNew;
    if (pViewNew != NULL && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* pView = GetActiveView();
    return pView != NULL ? pView->GetDocument() : NULL;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

void CFrameWnd::RecalcLayout(BOOL bNotify)
{
    (void)bNotify;
    if (m_bInRecalcLayout || m_hWnd == NULL)
        return;
    m_bInRecalcLayout = TRUE;
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    if (GetStyle() & FWS_SNAPTOBARS)
    {
        // The frame takes the size its bars need.
        CRect rect(0, 0, 32767, 32767);
        RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rect, &rect, FALSE);
        CRect rectClient = rect;
        RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder, &rectClient, TRUE);
        CalcWindowRect(&rect);
        SetWindowPos(NULL, 0, 0, rect.Width(), rect.Height(), SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER);
    }
    else
    {
        CRect rectBorder = m_rectBorder;
        RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &rectBorder);
    }
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify)
{
    m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (m_nIdleFlags & idleMenu)
    {
        m_nIdleFlags &= ~idleMenu;
        OnUpdateFrameMenu(m_hMenuAlt);
    }
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idlePalettes)
        RaiseFloatingWindows();
    KeepOwnedWindowsAbove();
    if (m_nIdleFlags & idleLayout)
    {
        RecalcLayout((m_nIdleFlags & idleNotify) != 0);
        UpdateWindow();
    }
    if (m_nIDTracking != m_nIDLastMessage)
        SetMessageText(m_nIDTracking);
    m_nIdleFlags = 0;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Titles, menus, accelerators

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    m_nIdleFlags &= ~idleTitle;
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument != NULL)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(NULL);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    CString strDoc;
    if (lpszDocName != NULL)
    {
        strDoc = lpszDocName;
        if (m_nWindow > 0)
        {
            CString strNumber;
            strNumber.Format(_T(":%d"), m_nWindow);
            strDoc += strNumber;
        }
    }
    CString strText;
    if (GetStyle() & FWS_PREFIXTITLE)
        strText = lpszDocName != NULL ? strDoc + _T(" - ") + m_strTitle : m_strTitle;
    else
        strText = lpszDocName != NULL ? m_strTitle + _T(" - ") + strDoc : m_strTitle;
    AfxSetWindowText(m_hWnd, strText);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    if (hMenuAlt == NULL)
    {
        CDocument* pDoc = GetActiveDocument();
        if (pDoc != NULL)
            hMenuAlt = pDoc->GetDefaultMenu();
        if (hMenuAlt == NULL)
            hMenuAlt = m_hMenuDefault;
    }
    ::SetMenu(m_hWnd, hMenuAlt);
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    HACCEL hAccelTable = m_hAccelTable;
    CDocument* pDoc = GetActiveDocument();
    if (pDoc != NULL)
    {
        HACCEL hAccelAlt = pDoc->GetDefaultAccelerator();
        if (hAccelAlt != NULL)
            hAccelTable = hAccelAlt;
    }
    return hAccelTable;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
    {
        HACCEL hAccel = GetDefaultAccelerator();
        return hAccel != NULL && ::TranslateAccelerator(m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

// Runs the update-command-UI handlers for the items of a menu about to open, so that they show enabled,
// checked and text states of the moment. With auto menu enable, an item without a handler is disabled
// (system commands excepted); the walk copes with handlers that add or remove items.
void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++)
    {
        state.m_nID = pMenu->GetMenuItemID(state.m_nIndex);
        if (state.m_nID == 0)
            continue;   // a separator
        if (state.m_nID == (UINT)-1)
        {
            // A popup: updated through its first item, and never disabled for want of a handler.
            state.m_pSubMenu = pMenu->GetSubMenu(state.m_nIndex);
            if (state.m_pSubMenu == NULL || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
                state.m_nID == (UINT)-1)
                continue;
            state.DoUpdate(this, FALSE);
        }
        else
        {
            state.m_pSubMenu = NULL;
            state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // A handler may have added or removed items (the recent-file list does).
        UINT nCount = pMenu->GetMenuItemCount();
        if (nCount < state.m_nIndexMax)
        {
            state.m_nIndex -= (state.m_nIndexMax - nCount);
            while (state.m_nIndex < nCount && pMenu->GetMenuItemID(state.m_nIndex) == state.m_nID)
                state.m_nIndex++;
        }
        state.m_nIndexMax = nCount;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

namespace
{
// The frame (and no view yet) routing a command, for the dialogs and message boxes it may open.
class CPushRoutingFrame
{
public:
    explicit CPushRoutingFrame(CFrameWnd* pNewFrame) : m_pState(AfxGetThreadState())
    {
        m_pOldFrame = m_pState->m_pRoutingFrame;
        m_pState->m_pRoutingFrame = pNewFrame;
    }
    ~CPushRoutingFrame() { m_pState->m_pRoutingFrame = m_pOldFrame; }

private:
    _AFX_THREAD_STATE* m_pState;
    CFrameWnd* m_pOldFrame;
};
} // namespace

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    CPushRoutingFrame push(this);
    // The active view (and through it the document) first, then the frame, then the application.
    CView* pView = GetActiveView();
    if (pView != NULL && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != NULL && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND hWndCtrl = (HWND)lParam;
    UINT nID = LOWORD(wParam);
    CFrameWnd* pFrameWnd = GetTopLevelFrame();
    if (pFrameWnd != NULL && pFrameWnd->m_bHelpMode && hWndCtrl == NULL && nID != ID_HELP &&
        nID != ID_DEFAULT_HELP && nID != ID_CONTEXT_HELP) {
        // In help mode a command asks for its help instead of running.
        if (!SendMessage(WM_COMMANDHELP, 0, HID_BASE_COMMAND + nID))
            SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------------------
// Status text and tooltips

CWnd* CFrameWnd::GetMessageBar()
{
    return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage.Empty();
    CString strFull;
    if (nID != 0 && strFull.LoadString(nID))
        AfxExtractSubString(rMessage, strFull, 0);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)lpszText);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SendMessage(WM_SETMESSAGESTRING, (WPARAM)nID);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT nIDLast = m_nIDLastMessage;
    m_nFlags &= ~WF_NOPOPMSG;
    CWnd* pMessageBar = GetMessageBar();
    if (pMessageBar != NULL)
    {
        CString strMessage;
        LPCTSTR lpsz = NULL;
        if (lParam != 0)
        {
            lpsz = reinterpret_cast<LPCTSTR>(lParam);   // an explicit text
        }
        else if (wParam != 0)
        {
            GetMessageString((UINT)wParam, strMessage);
            lpsz = strMessage;
        }
        pMessageBar->SetWindowText(lpsz != NULL ? lpsz : _T(""));
        // The frame the bar belongs to knows what it shows.
        CFrameWnd* pFrameWnd = pMessageBar->GetParentFrame();
        if (pFrameWnd != NULL && pFrameWnd != this)
        {
            pFrameWnd->m_nIDLastMessage = (UINT)wParam;
            pFrameWnd->m_nIDTracking = (UINT)wParam;
        }
    }
    m_nIDLastMessage = (UINT)wParam;
    m_nIDTracking = (UINT)wParam;
    return nIDLast;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam)
{
    if (m_nFlags & WF_NOPOPMSG)
        return 0;
    return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    (void)hSysMenu;
    CFrameWnd* pFrameWnd = GetTopLevelFrame();
    if (pFrameWnd == NULL)
        pFrameWnd = this;
    if (nFlags == 0xFFFF)
    {
        // The menu closed: back to the idle (or help-mode) text at once.
        m_nFlags &= ~WF_NOPOPMSG;
        m_nIDTracking = pFrameWnd->m_bHelpMode ? AFX_IDS_HELPMODEMESSAGE : AFX_IDS_IDLEMESSAGE;
        SendMessage(WM_SETMESSAGESTRING, (WPARAM)m_nIDTracking);
        CWnd* pWnd = GetMessageBar();
        if (pWnd != NULL)
            pWnd->UpdateWindow();
        return;
    }
    if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP)))
        m_nIDTracking = 0;   // nothing to tell
    else if (nItemID >= AFX_IDM_FIRST_MDICHILD)
        m_nIDTracking = 0;   // the Window menu's children
    else
        m_nIDTracking = nItemID;
    pFrameWnd->m_nFlags |= WF_NOPOPMSG;
    if (m_nIDTracking != m_nIDLastMessage)
        SetMessageText(m_nIDTracking);
}

void CFrameWnd::OnEnterIdle(UINT nWhy, CWnd* pWho)
{
    CWnd::OnEnterIdle(nWhy, pWho);
    if (nWhy == MSGF_MENU && m_nIDTracking != m_nIDLastMessage)
        SetMessageText(m_nIDTracking);
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    TOOLTIPTEXTW* pTTT = reinterpret_cast<TOOLTIPTEXTW*>(pNMHDR);
    UINT_PTR nID = pNMHDR->idFrom;
    if (pTTT->uFlags & TTF_IDISHWND)
        nID = (UINT_PTR)::GetDlgCtrlID(reinterpret_cast<HWND>(nID));
    // The tip is the part of the command's string after the "\n".
    CString strTipText;
    CString strFull;
    if (nID != 0 && strFull.LoadString((UINT)nID))
        AfxExtractSubString(strTipText, strFull, 1);
    lstrcpyn(pTTT->szText, strTipText, _countof(pTTT->szText));
    pTTT->lpszText = pTTT->szText;
    *pResult = 0;
    // Above other popups.
    ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOP, 0, 0, 0, 0,
                   SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Help mode

BOOL CFrameWnd::CanEnterHelpMode()
{
    return AfxGetApp() != NULL;
}

void CFrameWnd::ExitHelpMode()
{
    if (!m_bHelpMode)
        return;
    m_bHelpMode = FALSE;
    PostMessage(WM_KICKIDLE);
}

void CFrameWnd::OnUpdateContextHelp(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bHelpMode);
}

// Shift+F1 help mode: the cursor becomes the help cursor and the next click names the window whose help
// opens; Escape or losing the capture ends the mode without help.
void CFrameWnd::OnContextHelp()
{
    if (m_bHelpMode || !CanEnterHelpMode())
        return;
    CancelToolTips();
    m_bHelpMode = TRUE;
    SetMessageText(AFX_IDS_HELPMODEMESSAGE);
    HCURSOR hcurHelp = ::LoadCursor(NULL, IDC_HELP);
    HCURSOR hcurOld = ::SetCursor(hcurHelp);
    SetCapture();

    // The next click names a window (its help), Escape or losing the capture ends; a command chosen meanwhile
    // routes as help (OnCommand).
    DWORD_PTR dwContext = 0;
    HWND hWndSelf = m_hWnd;
    MSG msg;
    while (m_bHelpMode && ::IsWindow(hWndSelf) && ::GetMessage(&msg, NULL, 0, 0))
    {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN)
        {
            POINT pt = msg.pt;
            HWND hWndHit = ::WindowFromPoint(pt);
            // The innermost window that knows its help context answers.
            for (HWND hWnd = hWndHit; hWnd != NULL && dwContext == 0; hWnd = ::GetParent(hWnd))
            {
                POINT ptClient = pt;
                ::ScreenToClient(hWnd, &ptClient);
                dwContext = (DWORD_PTR)::SendMessage(hWnd, WM_HELPHITTEST, 0, MAKELPARAM(ptClient.x, ptClient.y));
                if (hWnd == hWndSelf)
                    break;
            }
            break;
        }
        if (msg.message == WM_QUIT)
        {
            AfxPostQuitMessage((int)msg.wParam);
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        if (::GetCapture() != hWndSelf && m_bHelpMode)
            break;
        ::SetCursor(hcurHelp);
    }
    if (::IsWindow(hWndSelf))
    {
        ::ReleaseCapture();
        ::SetCursor(hcurOld);
        ExitHelpMode();
        SetMessageText(AFX_IDS_IDLEMESSAGE);
        if (dwContext != 0)
        {
            CWinApp* pApp = AfxGetApp();
            if (pApp != NULL)
                pApp->WinHelp(dwContext);
        }
    }
}

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam)
{
    if (lParam == 0)
    {
        if (m_nIDTracking > AFX_IDS_IDLEMESSAGE && m_nIDTracking != AFX_IDS_HELPMODEMESSAGE)
            lParam = HID_BASE_COMMAND + m_nIDTracking;
        else
            lParam = HID_BASE_RESOURCE + m_nIDHelp;
    }
    CWinApp* pApp = AfxGetApp();
    if (lParam == 0 || pApp == NULL)
        return FALSE;
    pApp->WinHelp((DWORD_PTR)lParam);
    return TRUE;
}

LRESULT CFrameWnd::OnHelpHitTest(WPARAM, LPARAM)
{
    return m_nIDHelp != 0 ? (LRESULT)(HID_BASE_RESOURCE + m_nIDHelp) : 0;
}

LRESULT CFrameWnd::OnHelpPromptAddr(WPARAM, LPARAM)
{
    return (LRESULT)&m_dwPromptContext;
}

// ---------------------------------------------------------------------------------------------------------------
// Activation, focus, closing

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pViewActive != NULL && m_pViewActive->m_hWnd != NULL)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

// TRUE when hWnd is this frame or a window it owns (its palettes and dialogs).
static BOOL IsInFrameGroup(HWND hWndFrame, HWND hWnd)
{
    for (; hWnd != NULL; hWnd = ::GetWindow(hWnd, GW_OWNER))
    {
        if (hWnd == hWndFrame)
            return TRUE;
    }
    return FALSE;
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    // Palettes follow the frame, unless the activation only moves within the frame's own windows.
    if (!(GetStyle() & WS_CHILD) && !IsInFrameGroup(m_hWnd, pWndOther->GetSafeHwnd()))
        NotifyFloatingWindows(nState == WA_INACTIVE ? FS_DEACTIVATE : FS_ACTIVATE);
    // The activated frame comes to the top; its palettes go above it again once the activation is done.
    if (nState != WA_INACTIVE && !(GetStyle() & WS_CHILD))
        m_nIdleFlags |= idlePalettes;

    CView* pActiveView = GetActiveView();
    if (pActiveView == NULL)
    {
        CFrameWnd* pActiveFrame = GetActiveFrame();
        if (pActiveFrame != NULL && pActiveFrame != this)
            pActiveView = pActiveFrame->GetActiveView();
    }
    if (pActiveView != NULL)
    {
        if (nState != WA_INACTIVE && !bMinimized)
            pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
        pActiveView->OnActivateFrame(nState, this);
    }
}

BOOL CFrameWnd::OnNcActivate(BOOL bActive)
{
    // The caption stays active while one of the frame's palettes is.
    if (m_nFlags & WF_STAYACTIVE)
        bActive = TRUE;
    if (!IsWindowEnabled())
        bActive = FALSE;
    return (BOOL)DefWindowProc(WM_NCACTIVATE, bActive, 0L);
}

void CFrameWnd::OnEnable(BOOL bEnable)
{
    CWnd::OnEnable(bEnable);
    NotifyFloatingWindows(bEnable ? FS_ENABLE : FS_DISABLE);
}

void CFrameWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CWnd::OnShowWindow(bShow, nStatus);
    if (nStatus == 0)
        NotifyFloatingWindows(bShow ? FS_SHOW : FS_HIDE);
}

namespace
{
struct FLOATSTATUS_PARAMS
{
    HWND hWndOwner;
    DWORD dwFlags;
};

BOOL CALLBACK SendFloatStatus(HWND hWnd, LPARAM lParam)
{
    const FLOATSTATUS_PARAMS* pParams = reinterpret_cast<const FLOATSTATUS_PARAMS*>(lParam);
    if (::GetWindow(hWnd, GW_OWNER) == pParams->hWndOwner && (::GetWindowLong(hWnd, GWL_STYLE) & MFS_SYNCACTIVE))
        ::SendMessage(hWnd, WM_FLOATSTATUS, pParams->dwFlags, 0);
    return TRUE;
}
} // namespace

void CFrameWnd::RaiseFloatingWindows()
{
    // Without a window manager the display can raise the frame over its palettes while the system's order
    // still has them on top, where a move to the top changes nothing: each goes just below the frame first,
    // so that both moves reach the display.
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            if (::GetWindow(hWnd, GW_OWNER) == (HWND)lParam && ::IsWindowVisible(hWnd) &&
                (::GetWindowLong(hWnd, GWL_STYLE) & MFS_SYNCACTIVE)) {
                const UINT nFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
                ::SetWindowPos(hWnd, (HWND)lParam, 0, 0, 0, 0, nFlags | SWP_NOREDRAW);
                ::SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, nFlags);
            }
            return TRUE;
        },
        (LPARAM)m_hWnd);
}

void CFrameWnd::KeepOwnedWindowsAbove()
{
    // The system keeps owned windows above their owner. Without a window manager Wine takes the display's order
    // back into the system's, and the display has put the frame over them on its own (a subject editor's input
    // context coming up in the frame): the floating options bar then lay under the main window.
    if (GetStyle() & WS_CHILD)
        return;
    struct OWNED
    {
        HWND hWndFrame;
        std::vector<HWND> windows;
    } owned = {m_hWnd, {}};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            OWNED* p = reinterpret_cast<OWNED*>(lParam);
            if (::GetWindow(hWnd, GW_OWNER) == p->hWndFrame && ::IsWindowVisible(hWnd))
                p->windows.push_back(hWnd);
            return TRUE;
        },
        (LPARAM)&owned);
    if (owned.windows.empty())
        return;
    // Usually only the frame's own windows, or none, lie above it.
    for (HWND hWnd = ::GetWindow(m_hWnd, GW_HWNDPREV); hWnd != NULL && !owned.windows.empty();
         hWnd = ::GetWindow(hWnd, GW_HWNDPREV))
        owned.windows.erase(std::remove(owned.windows.begin(), owned.windows.end(), hWnd), owned.windows.end());
    if (owned.windows.empty())
        return;
    // From the highest down, each goes just above the frame, so their order among themselves stays; when a
    // topmost window lies just above the frame, they go to the top of the windows that are not.
    std::vector<HWND> below;
    for (HWND hWnd = ::GetWindow(m_hWnd, GW_HWNDNEXT); hWnd != NULL; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        if (std::find(owned.windows.begin(), owned.windows.end(), hWnd) != owned.windows.end())
            below.push_back(hWnd);
    for (HWND hWnd : below)
    {
        HWND hWndAfter = ::GetWindow(m_hWnd, GW_HWNDPREV);
        if (hWndAfter != NULL && (::GetWindowLong(hWndAfter, GWL_EXSTYLE) & WS_EX_TOPMOST))
            hWndAfter = NULL;
        ::SetWindowPos(hWnd, hWndAfter != NULL ? hWndAfter : HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags)
{
    if (m_hWnd == NULL)
        return;
    FLOATSTATUS_PARAMS params = {m_hWnd, dwFlags};
    ::EnumThreadWindows(::GetCurrentThreadId(), &SendFloatStatus, reinterpret_cast<LPARAM>(&params));
}

// Closing a frame: the preview's close procedure or the document may refuse. Closing the main window offers
// every modified document for saving and closes them all first; a document's last frame closes the document.
void CFrameWnd::OnClose()
{
    // During a print preview, closing the frame closes the preview.
    if (m_lpfnCloseProc != NULL && !(*m_lpfnCloseProc)(this))
        return;

    CDocument* pDocument = GetActiveDocument();
    if (pDocument != NULL && !pDocument->CanCloseFrame(this))
        return;

    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL && pApp->m_pMainWnd == this)
    {
        // The main window: every document is offered for saving, then all close (while their views exist).
        if (pDocument == NULL && !pApp->SaveAllModified())
            return;
        pApp->CloseAllDocuments(FALSE);
        // Closing the documents may have destroyed this window.
        if (pApp->m_pMainWnd == NULL)
        {
            AfxPostQuitMessage(0);
            return;
        }
    }

    // The last frame of a document closes the document (which destroys the frame).
    if (pDocument != NULL && pDocument->m_bAutoDelete)
    {
        BOOL bOtherFrame = FALSE;
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos != NULL)
        {
            CView* pView = pDocument->GetNextView(pos);
            if (pView->GetParentFrame() != this)
            {
                bOtherFrame = TRUE;
                break;
            }
        }
        if (!bOtherFrame)
        {
            pDocument->OnCloseDocument();
            return;
        }
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // The default menu dies with the window; another (a document's shared menu) must not.
    HMENU hMenuCurrent = ::GetMenu(m_hWnd);
    if (hMenuCurrent != NULL && hMenuCurrent != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    CWnd::OnDestroy();
}

BOOL CFrameWnd::OnQueryEndSession()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL && pApp->m_pMainWnd == this)
        return pApp->SaveAllModified();
    return TRUE;
}

void CFrameWnd::OnEndSession(BOOL bEnding)
{
    if (!bEnding)
        return;
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL && pApp->m_pMainWnd == this)
    {
        pApp->CloseAllDocuments(TRUE);
        pApp->ExitInstance();
    }
}

void CFrameWnd::OnDropFiles(HDROP hDropInfo)
{
    SetActiveWindow();
    CWinApp* pApp = AfxGetApp();
    UINT nFiles = ::DragQueryFile(hDropInfo, (UINT)-1, NULL, 0);
    for (UINT iFile = 0; pApp != NULL && iFile < nFiles; iFile++)
    {
        TCHAR szFileName[MAX_PATH];
        if (::DragQueryFile(hDropInfo, iFile, szFileName, MAX_PATH))
            pApp->OpenDocumentFile(szFileName);
    }
    ::DragFinish(hDropInfo);
}
