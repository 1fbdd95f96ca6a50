// CFrameWnd: its control bars (docking, floating, showing and hiding, the View menu's bar commands) and the
// print-preview mode that hides them.
#include <framework/Frame.h>
#include <framework/ControlBar.h>
#include <framework/Exceptions.h>
#include <framework/MiniFrame.h>
#include <framework/ModuleState.h>
#include <framework/View.h>

namespace
{
// The sides in the order their dock bars are made and laid out.
struct DOCKBAR_SIDE
{
    DWORD dwAlign;
    UINT nID;
    DWORD dwBarStyle;
};
const DOCKBAR_SIDE s_dockSides[] = {
    {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, CBRS_TOP},
    {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, CBRS_BOTTOM},
    {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, CBRS_LEFT},
    {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, CBRS_RIGHT},
};
} // namespace

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    if (m_listControlBars.Find(pBar) == NULL)
        m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    POSITION pos = m_listControlBars.Find(pBar);
    if (pos != NULL)
        m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    if (nID == 0)
        return NULL;
    POSITION pos = m_listControlBars.GetHeadPosition();
    while (pos != NULL)
    {
        CControlBar* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (pBar->m_hWnd != NULL && (UINT)pBar->GetDlgCtrlID() == nID)
            return pBar;
    }
    return NULL;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    if (m_pFloatingFrameClass == NULL)
        m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
    for (const DOCKBAR_SIDE& side : s_dockSides)
    {
        if (!(dwDockStyle & side.dwAlign))
            continue;
        // A side that already has a window with the dock bar's id (the command bars make their own) keeps it.
        if (::GetDlgItem(m_hWnd, side.nID) != NULL)
            continue;
        CDockBar* pDock = new CDockBar;
        if (!pDock->Create(this, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | side.dwBarStyle,
                           side.nID)) {
            delete pDock;
            AfxThrowResourceException();
        }
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    CDockBar* pDockBar = NULL;
    if (nDockBarID != 0)
        pDockBar = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(nDockBarID));
    for (int i = 0; pDockBar == NULL && i < (int)_countof(s_dockSides); i++)
    {
        if (pBar->m_dwDockStyle & s_dockSides[i].dwAlign)
            pDockBar = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(s_dockSides[i].nID));
    }
    ASSERT(pDockBar != NULL);   // EnableDocking on the frame and on the bar first
    if (pDockBar == NULL)
        return;
    pDockBar->DockControlBar(pBar, lpRect);
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    CRuntimeClass* pClass = m_pFloatingFrameClass != NULL ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
    CMiniDockFrameWnd* pDockFrame = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, pClass->CreateObject());
    if (pDockFrame == NULL)
        AfxThrowResourceException();
    if (!pDockFrame->Create(this, dwStyle))
        AfxThrowResourceException();   // the frame object went with its window
    pDockFrame->SetWindowPos(NULL, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pDockFrame->m_pFloatingBar->DockControlBar(pBar);
    pDockFrame->RecalcLayout(TRUE);
    // A hidden bar floats hidden: its frame shows with it.
    if (pBar->GetStyle() & WS_VISIBLE)
    {
        pDockFrame->ShowWindow(SW_SHOWNA);
        pDockFrame->UpdateWindow();
    }
}

// Shows or hides a bar now or at the next idle layout (bDelay). A floating bar's mini frame follows its
// bars: it is shown with the first visible one and hidden with the last, so no empty frame stays on screen.
void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    CFrameWnd* pParentFrame = pBar->GetDockingFrame();
    if (pParentFrame == NULL)
        pParentFrame = this;
    if (bDelay)
    {
        pBar->DelayShow(bShow);
        pParentFrame->DelayRecalcLayout();
    }
    else
    {
        pBar->SetWindowPos(NULL, 0, 0, 0, 0,
                           SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                               (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        pBar->DelayShow(bShow);   // clears a pending opposite request
        if (bShow || !pBar->IsFloating())
            pParentFrame->RecalcLayout(FALSE);
    }

    // A floating bar's mini frame shows while it holds a visible bar.
    if (pBar->IsFloating())
    {
        int nVisible = pBar->m_pDockBar->GetDockedVisibleCount();
        if (bShow && nVisible == 1)
        {
            pParentFrame->m_nShowDelay = -1;
            if (bDelay)
            {
                pParentFrame->m_nShowDelay = SW_SHOWNA;
                pParentFrame->RecalcLayout(FALSE);
            }
            else
            {
                pParentFrame->ShowWindow(SW_SHOWNA);
            }
        }
        else if (nVisible == 0)
        {
            pParentFrame->m_nShowDelay = -1;
            if (bDelay)
                pParentFrame->m_nShowDelay = SW_HIDE;
            else
                pParentFrame->ShowWindow(SW_HIDE);
        }
        else if (!bDelay)
        {
            pParentFrame->RecalcLayout(FALSE);
        }
    }
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (pBar == NULL)
        return FALSE;   // not ours: the command goes on (the command bars answer the toolbar's)
    ShowControlBar(pBar, !(pBar->GetStyle() & WS_VISIBLE), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (pBar == NULL)
    {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Print preview mode

// Enters or leaves print preview: entering takes away the menu, the accelerators and every visible bar
// (floating ones too), keeping them in pState; leaving puts back exactly what was there before.
void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState)
{
    if (bPreview)
    {
        pState->hMenu = ::GetMenu(m_hWnd);
        ::SetMenu(m_hWnd, NULL);
        m_nIdleFlags &= ~idleMenu;

        pState->hAccelTable = m_hAccelTable;
        LPCTSTR lpszAccel = MAKEINTRESOURCE(AFX_IDR_PREVIEW_ACCEL);
        m_hAccelTable = ::LoadAccelerators(AfxFindResourceHandle(lpszAccel, RT_ACCELERATOR), lpszAccel);
        m_lpfnCloseProc = pState->lpfnCloseProc;

        // The bars go (those showing now come back afterwards), floating ones too.
        pState->listHiddenBars.RemoveAll();
        for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL;
             hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
            UINT nID = (UINT)::GetDlgCtrlID(hWndChild);
            if (nID >= AFX_IDW_CONTROLBAR_FIRST && nID <= AFX_IDW_CONTROLBAR_LAST && ::IsWindowVisible(hWndChild))
                pState->listHiddenBars.AddTail(hWndChild);
        }
        POSITION pos = m_listControlBars.GetHeadPosition();
        while (pos != NULL)
        {
            CControlBar* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
            CFrameWnd* pDockFrame = pBar->IsFloating() ? pBar->GetDockingFrame() : NULL;
            if (pDockFrame != NULL && pDockFrame->IsWindowVisible() &&
                pState->listHiddenBars.Find(pDockFrame->m_hWnd) == NULL)
                pState->listHiddenBars.AddTail(pDockFrame->m_hWnd);
        }
        pos = pState->listHiddenBars.GetHeadPosition();
        while (pos != NULL)
            ::ShowWindow(static_cast<HWND>(pState->listHiddenBars.GetNext(pos)), SW_HIDE);

        // The preview view takes the main pane's place and id.
        HWND hWndPane = ::GetDlgItem(m_hWnd, (int)pState->nIDMainPane);
        if (hWndPane != NULL)
        {
            ::ShowWindow(hWndPane, SW_HIDE);
            ::SetWindowLongPtr(hWndPane, GWLP_ID, AFX_IDW_PANE_LAST);
        }
    }
    else
    {
        HWND hWndPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_LAST);
        if (hWndPane != NULL)
        {
            ::SetWindowLongPtr(hWndPane, GWLP_ID, (LONG_PTR)pState->nIDMainPane);
            ::ShowWindow(hWndPane, SW_SHOW);
        }
        POSITION pos = pState->listHiddenBars.GetHeadPosition();
        while (pos != NULL)
        {
            HWND hWnd = static_cast<HWND>(pState->listHiddenBars.GetNext(pos));
            if (::IsWindow(hWnd))
                ::ShowWindow(hWnd, SW_SHOWNA);
        }
        pState->listHiddenBars.RemoveAll();

        // (Tables loaded from resources are shared and never destroyed.)
        m_hAccelTable = pState->hAccelTable;
        m_lpfnCloseProc = NULL;
        if (pState->hMenu != NULL)
            ::SetMenu(m_hWnd, pState->hMenu);
        RecalcLayout();
    }
}
