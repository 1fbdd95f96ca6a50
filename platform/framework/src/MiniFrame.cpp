// CMiniFrameWnd (small-caption frames that follow their owner) and CMiniDockFrameWnd (floating control bars).
#include <framework/MiniFrame.h>
#include <framework/ControlBar.h>
#include <framework/Menu.h>

#include <windowsx.h>
#undef SubclassWindow

namespace
{
LPCTSTR MiniFrameClass()
{
    // CS_DBLCLKS is needed for the window to get double-click messages. A system colour stands in
    // for a brush when it is passed as its index plus one.
    return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
}
} // namespace

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_NCACTIVATE()
    ON_WM_NCHITTEST()
    ON_WM_GETMINMAXINFO()
    ON_WM_SYSCOMMAND()
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

CMiniFrameWnd::CMiniFrameWnd() : m_bActive(FALSE)
{
}

CMiniFrameWnd::~CMiniFrameWnd()
{
}

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    m_strTitle = lpWindowName != NULL ? lpWindowName : _T("");
    // The MFS_ flags mean nothing to Windows; WS_THICKFRAME is what gives the window a sizing
    // border. OnNcHitTest later reads the MFS_ flags to decide what that border does.
    if (dwStyle & (MFS_THICKFRAME | MFS_4THICKFRAME))
        dwStyle |= WS_THICKFRAME;
    if (dwStyle & MFS_BLOCKSYSMENU)
        dwStyle &= ~WS_SYSMENU;
    // A child's id goes where a popup's menu would.
    HMENU hMenuOrId = (dwStyle & WS_CHILD) ? (HMENU)(UINT_PTR)nID : NULL;
    // Win32 wants a width and height, not the far corner: left 10 and right 110 become x 10 and
    // width 100.
    return CWnd::CreateEx(dwExStyle, lpClassName, lpWindowName, dwStyle, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), hMenuOrId);
}

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == NULL)
        cs.lpszClass = MiniFrameClass();
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Done after the base call, so that nothing it sets can undo these two. WS_EX_TOOLWINDOW gives
    // the small caption and keeps the frame off the taskbar.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.dwExStyle |= WS_EX_TOOLWINDOW;
    return TRUE;
}

int CMiniFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (GetStyle() & MFS_BLOCKSYSMENU)
    {
        // What the system menu cannot do the caption cannot either.
        CMenu* pSysMenu = GetSystemMenu(FALSE);
        // GetSystemMenu(FALSE) gives this window its own copy of the menu, so the deletions do not
        // reach other windows.
        if (pSysMenu != NULL)
        {
            pSysMenu->DeleteMenu(SC_MINIMIZE, MF_BYCOMMAND);
            pSysMenu->DeleteMenu(SC_MAXIMIZE, MF_BYCOMMAND);
            pSysMenu->DeleteMenu(SC_RESTORE, MF_BYCOMMAND);
        }
    }
    return 0;
}

void CMiniFrameWnd::CalcWindowRect(LPRECT lpClientRect, UINT)
{
    ::AdjustWindowRectEx(lpClientRect, GetStyle() & ~(MFS_SYNCACTIVE | MFS_4THICKFRAME | MFS_THICKFRAME |
                                                      MFS_MOVEFRAME | MFS_BLOCKSYSMENU | FWS_SNAPTOBARS),
                         FALSE, GetExStyle());
}

BOOL CMiniFrameWnd::OnNcActivate(BOOL bActive)
{
    // A palette that follows its owner shows the owner's state, whoever has the focus.
    if (GetStyle() & MFS_SYNCACTIVE)
        bActive = m_bActive;
    else
        m_bActive = bActive;
    // The default handling draws the caption in the state passed here. With MFS_SYNCACTIVE that
    // state changes only in OnFloatStatus: a palette losing the focus gets FALSE, yet is still
    // drawn active while m_bActive is TRUE.
    return (BOOL)DefWindowProc(WM_NCACTIVATE, bActive, 0L);
}

// wParam is a set of flags, and one message may carry several, so each pair is tested on its own.
// If both flags of a pair are set, the show, enable or activate one wins.
LRESULT CMiniFrameWnd::OnFloatStatus(WPARAM wParam, LPARAM)
{
    // SWP_NOACTIVATE keeps the focus where it is while the palette appears or goes.
    if (wParam & (FS_SHOW | FS_HIDE))
        SetWindowPos(NULL, 0, 0, 0, 0,
                     ((wParam & FS_SHOW) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOZORDER | SWP_NOMOVE |
                         SWP_NOSIZE | SWP_NOACTIVATE);
    if (wParam & (FS_ENABLE | FS_DISABLE))
        EnableWindow((wParam & FS_ENABLE) != 0);
    if ((wParam & (FS_ACTIVATE | FS_DEACTIVATE)) && (GetStyle() & MFS_SYNCACTIVE))
    {
        BOOL bActive = (wParam & FS_ACTIVATE) != 0;
        // The caption is redrawn only on a real change, so repeated messages do not make it
        // flicker.
        if (m_bActive != bActive)
        {
            m_bActive = bActive;
            DefWindowProc(WM_NCACTIVATE, bActive, 0L);
        }
    }
    return TRUE;
}

LRESULT CMiniFrameWnd::OnNcHitTest(CPoint point)
{
    LRESULT nHit = CFrameWnd::OnNcHitTest(point);
    DWORD dwStyle = GetStyle();
    // The range covers the eight border codes, edges and corners. Reported as caption, they make
    // Windows start a move instead of a resize. This returns before the MFS_4THICKFRAME test, so
    // that flag has no effect on the border while MFS_MOVEFRAME is set.
    if ((dwStyle & MFS_MOVEFRAME) && nHit >= HTSIZEFIRST && nHit <= HTSIZELAST)
        return HTCAPTION;   // the edges move the palette
    if (dwStyle & MFS_4THICKFRAME)
    {
        // Corners size along one edge only.
        switch (nHit)
        {
        case HTTOPLEFT:
        case HTTOPRIGHT:
            return HTTOP;
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            return HTBOTTOM;
        default:
            break;
        }
    }
    return nHit;
}

void CMiniFrameWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CFrameWnd::OnGetMinMaxInfo(lpMMI);
    // As small as the caption allows.
    lpMMI->ptMinTrackSize.x = ::GetSystemMetrics(SM_CXSMSIZE) * 2;
    lpMMI->ptMinTrackSize.y = ::GetSystemMetrics(SM_CYSMCAPTION);
}

void CMiniFrameWnd::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of the command itself, so they are masked off before
    // comparing: 0xF093 becomes 0xF090, which is SC_MOUSEMENU.
    UINT nCommand = nID & 0xFFF0;
    // Only opening the menu by key or mouse is stopped. SC_CLOSE passes through, so the close box
    // goes on working.
    if ((GetStyle() & MFS_BLOCKSYSMENU) && (nCommand == SC_KEYMENU || nCommand == SC_MOUSEMENU))
        return;
    // Gets the unmasked nID, since the low bits tell the default handling which edge a sizing
    // command started from.
    CFrameWnd::OnSysCommand(nID, lParam);
}

// ---------------------------------------------------------------------------------------------------------------
// CMiniDockFrameWnd

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
    ON_WM_CLOSE()
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_pFloatingBar(NULL)
{
}

CMiniDockFrameWnd::~CMiniDockFrameWnd()
{
}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    // Creating the windows can ask for a layout before the dock bar is ready; RecalcLayout returns
    // at once while this is set. Each way out of this method must clear it, or the frame would
    // never be laid out.
    m_bInRecalcLayout = TRUE;
    DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_MOVEFRAME | MFS_4THICKFRAME | MFS_SYNCACTIVE |
                    MFS_BLOCKSYSMENU | FWS_SNAPTOBARS;
    // A bar that can change its shape needs edges that resize. Without MFS_MOVEFRAME, OnNcHitTest
    // reaches its MFS_4THICKFRAME part, where a top left corner counts as the top edge.
    if (dwBarStyle & CBRS_SIZE_DYNAMIC)
        dwStyle &= ~MFS_MOVEFRAME;
    if (!CMiniFrameWnd::CreateEx(0, NULL, _T(""), dwStyle, rectDefault, pParent))
    {
        m_bInRecalcLayout = FALSE;
        return FALSE;
    }
    // The floating bars lie along the top, or down the left for vertical bars.
    DWORD dwDockStyle = (dwBarStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
    dwDockStyle |= dwBarStyle & CBRS_FLOAT_MULTI;
    m_pFloatingBar = new CDockBar(TRUE);
    m_pFloatingBar->m_bAutoDelete = TRUE;
    if (!m_pFloatingBar->Create(this, WS_CHILD | WS_VISIBLE | dwDockStyle, AFX_IDW_DOCKBAR_FLOAT))
    {
        // The members are settled before DestroyWindow: messages sent during destruction may reach
        // handlers that test m_pFloatingBar, and a frame may delete itself once its window is
        // gone.
        delete m_pFloatingBar;
        m_pFloatingBar = NULL;
        m_bInRecalcLayout = FALSE;
        DestroyWindow();
        return FALSE;
    }
    // The system menu stays blocked, but the caption keeps its close box: closing hides the bars (OnClose).
    ModifyStyle(0, WS_SYSMENU, SWP_FRAMECHANGED);
    m_bInRecalcLayout = FALSE;
    return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL bNotify)
{
    if (m_bInRecalcLayout || m_hWnd == NULL)
        return;
    // The caption shows the bar's text (the first bar's).
    if (m_pFloatingBar != NULL)
    {
        // The array may hold NULL entries, which are skipped. For NULL, A, B the caption becomes
        // A's text, and the loop stops there.
        for (INT_PTR i = 0; i < m_pFloatingBar->m_arrBars.GetSize(); i++)
        {
            CControlBar* pBar = static_cast<CControlBar*>(m_pFloatingBar->m_arrBars[i]);
            if (pBar != NULL)
            {
                CString strTitle;
                pBar->GetWindowText(strTitle);
                AfxSetWindowText(m_hWnd, strTitle);
                break;
            }
        }
    }
    CMiniFrameWnd::RecalcLayout(bNotify);   // FWS_SNAPTOBARS: the frame takes the bars' size
    // A show that was put off until the layout was done, so the frame appears at its final size;
    // -1 means none is waiting. The field is reset before ShowWindow, so a layout started by the
    // showing does not show the frame again.
    if (m_nShowDelay != -1)
    {
        int nShow = m_nShowDelay;
        m_nShowDelay = -1;
        ShowWindow(nShow);
    }
}

LRESULT CMiniDockFrameWnd::OnFloatStatus(WPARAM wParam, LPARAM lParam)
{
    // The owner showing itself brings back palettes, but not one whose bars are all hidden: it stays an
    // empty frame until a bar of it is shown.
    if ((wParam & FS_SHOW) && m_pFloatingBar != NULL && m_pFloatingBar->GetDockedVisibleCount() == 0)
        wParam &= ~(WPARAM)FS_SHOW;
    // Only the show flag was removed. Hide, enable and activate flags in the same message still
    // take effect, so the caption keeps in step with the owner.
    return CMiniFrameWnd::OnFloatStatus(wParam, lParam);
}

void CMiniDockFrameWnd::OnClose()
{
    // Closing a palette hides its bars rather than destroying them.
    if (m_pFloatingBar == NULL)
    {
        CMiniFrameWnd::OnClose();
        return;
    }
    // With no bars left there is nothing to bring back later, so the frame itself goes.
    if (m_pFloatingBar->GetDockedCount() == 0)
    {
        DestroyWindow();
        return;
    }
    // The frame is not destroyed here, so its bars can be shown again. The size is read on each
    // pass, and NULL entries or bars without a dock site are passed over.
    for (INT_PTR i = 0; i < m_pFloatingBar->m_arrBars.GetSize(); i++)
    {
        CControlBar* pBar = static_cast<CControlBar*>(m_pFloatingBar->m_arrBars[i]);
        if (pBar != NULL && pBar->m_pDockSite != NULL)
            pBar->m_pDockSite->ShowControlBar(pBar, FALSE, FALSE);
    }
}
