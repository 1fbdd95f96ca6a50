// CWnd: window-API helpers, command update of child controls, the modal loop, framework tooltips, pre-translation
// and window-class registration.
#include <framework/Wnd.h>
#include <framework/Exceptions.h>
#include <framework/Gdi.h>
#include <framework/Menu.h>
#include <framework/ModuleState.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include <shellapi.h>
#include <windowsx.h>
#undef SubclassWindow

// ---------------------------------------------------------------------------------------------------------------
// Text, styles, relatives

void CWnd::GetWindowText(CString& rString) const
{
    int nLen = ::GetWindowTextLength(m_hWnd);
    ::GetWindowText(m_hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    HWND hWnd = ::GetDlgItem(m_hWnd, nID);
    if (hWnd != NULL)
    {
        int nLen = ::GetWindowTextLength(hWnd);
        ::GetWindowText(hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
        rString.ReleaseBuffer();
    }
    return rString.GetLength();
}

static BOOL ModifyStyleImpl(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD dwStyle = (DWORD)::GetWindowLongPtr(hWnd, nStyleOffset);
    DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongPtr(hWnd, nStyleOffset, (LONG_PTR)dwNewStyle);
    if (nFlags != 0)
        ::SetWindowPos(hWnd, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleImpl(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleImpl(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

CWnd* CWnd::GetOwner() const
{
    if (m_hWndOwner != NULL)
        return FromHandle(m_hWndOwner);
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    return FromHandle(hWndOwner != NULL ? hWndOwner : ::GetParent(m_hWnd));
}

HWND AFXAPI AfxGetParentOwner(HWND hWnd)
{
    // Owned popups count their owner as parent; child windows their parent.
    if (::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD)
        return ::GetParent(hWnd);
    return ::GetWindow(hWnd, GW_OWNER);
}

HWND AFXAPI AfxGetShownLastActivePopup(HWND hWnd)
{
    const HWND hWndPopup = ::GetLastActivePopup(hWnd);
    return ::IsWindowVisible(hWndPopup) && ::IsWindowEnabled(hWndPopup) ? hWndPopup : hWnd;
}

CWnd* CWnd::GetParentOwner() const
{
    HWND hWndParent = m_hWnd;
    HWND hWndT;
    while ((::GetWindowLong(hWndParent, GWL_STYLE) & WS_CHILD) && (hWndT = ::GetParent(hWndParent)) != NULL)
        hWndParent = hWndT;
    return FromHandle(hWndParent);
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (this == nullptr || m_hWnd == NULL)
        return NULL;
    HWND hWndParent = m_hWnd;
    HWND hWndT;
    while ((hWndT = AfxGetParentOwner(hWndParent)) != NULL)
        hWndParent = hWndT;
    return FromHandle(hWndParent);
}

CWnd* CWnd::GetTopLevelOwner() const
{
    if (this == nullptr || m_hWnd == NULL)
        return NULL;
    HWND hWndOwner = m_hWnd;
    HWND hWndT;
    while ((hWndT = ::GetWindow(hWndOwner, GW_OWNER)) != NULL)
        hWndOwner = hWndT;
    return FromHandle(hWndOwner);
}

BOOL CWnd::IsFrameWnd() const
{
    return FALSE;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    if (this == nullptr || m_hWnd == NULL)
        return NULL;
    for (CWnd* pParent = GetParent(); pParent != NULL; pParent = pParent->GetParent())
    {
        if (pParent->IsFrameWnd())
            return reinterpret_cast<CFrameWnd*>(pParent);   // frames derive from CWnd alone
    }
    return NULL;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    if (this == nullptr || m_hWnd == NULL)
        return NULL;
    const CWnd* pFrame = IsFrameWnd() ? this : reinterpret_cast<const CWnd*>(GetParentFrame());
    while (pFrame != NULL)
    {
        const CWnd* pNext = reinterpret_cast<const CWnd*>(pFrame->GetParentFrame());
        if (pNext == NULL)
            break;
        pFrame = pNext;
    }
    return const_cast<CFrameWnd*>(reinterpret_cast<const CFrameWnd*>(pFrame));
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(hWndChild) == nID)
        {
            if (!bOnlyPerm)
                return FromHandle(hWndChild);
            CWnd* pWnd = FromHandlePermanent(hWndChild);
            if (pWnd != NULL)
                return pWnd;
        }
        CWnd wndChild(hWndChild);   // unattached stand-in for the recursion
        CWnd* pFound = wndChild.GetDescendantWindow(nID, bOnlyPerm);
        wndChild.m_hWnd = NULL;
        if (pFound != NULL)
            return pFound;
    }
    return NULL;
}

// The window a modal box should be owned by: the given parent's top-level window, or with none the
// routing frame's (else the main window's) last active popup. With pWndTop, the top-level window is
// disabled and returned, for the caller to enable again when the box closes.
HWND PASCAL CWnd::GetSafeOwner_(HWND hParent, HWND* pWndTop)
{
    HWND hWnd = hParent;
    if (hWnd == NULL)
    {
        CFrameWnd* pFrame = AfxGetThreadState()->m_pRoutingFrame;
        hWnd = pFrame != NULL ? reinterpret_cast<CWnd*>(pFrame)->GetSafeHwnd() : AfxGetMainWnd()->GetSafeHwnd();
    }
    // A popup cannot be owned by a child window.
    while (hWnd != NULL && (::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);

    HWND hWndTop = hWnd;
    for (HWND hWndTemp = hWnd; hWndTemp != NULL; hWndTemp = ::GetParent(hWndTemp))
        hWndTop = hWndTemp;

    if (hParent == NULL && hWnd != NULL)
        hWnd = AfxGetShownLastActivePopup(hWnd);

    if (pWndTop != NULL)
    {
        if (hWndTop != NULL && ::IsWindowEnabled(hWndTop) && hWndTop != hWnd)
        {
            *pWndTop = hWndTop;
            ::EnableWindow(hWndTop, FALSE);
        }
        else
        {
            *pWndTop = NULL;
        }
    }
    return hWnd;
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    return FromHandle(GetSafeOwner_(pParent->GetSafeHwnd(), pWndTop));
}

BOOL CWnd::IsTopParentActive() const
{
    CWnd* pTop = GetTopLevelParent();
    return pTop != NULL && ::GetForegroundWindow() == ::GetLastActivePopup(pTop->m_hWnd);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    if (lpszCaption == NULL)
    {
        lpszCaption = AfxGetAppName();
        if (lpszCaption == NULL)
            lpszCaption = _T("");
    }
    return ::MessageBox(GetSafeHwnd(), lpszText, lpszCaption, nType);
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

int CWnd::GetUpdateRgn(CRgn* pRgn, BOOL bErase)
{
    return ::GetUpdateRgn(m_hWnd, (HRGN)pRgn->GetSafeHandle(), bErase);
}

BOOL AFXAPI AfxIsDescendant(HWND hWndParent, HWND hWndChild)
{
    for (HWND hWnd = hWndChild; hWnd != NULL; hWnd = AfxGetParentOwner(hWnd))
    {
        if (hWnd == hWndParent)
            return TRUE;
    }
    return FALSE;
}

void AFXAPI AfxSetWindowText(HWND hWndCtrl, LPCTSTR lpszNew)
{
    if (lpszNew == NULL)
        lpszNew = _T("");
    int nNewLen = lstrlen(lpszNew);
    TCHAR szOld[256];
    // Only compare short strings; longer ones are simply set.
    if (nNewLen > (int)_countof(szOld) - 1 || ::GetWindowText(hWndCtrl, szOld, _countof(szOld)) != nNewLen ||
        lstrcmp(szOld, lpszNew) != 0)
        ::SetWindowText(hWndCtrl, lpszNew);
}

// ---------------------------------------------------------------------------------------------------------------
// Geometry

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
    if (GetExStyle() & WS_EX_LAYOUTRTL)
    {
        LONG t = lpRect->left;
        lpRect->left = lpRect->right;
        lpRect->right = t;
    }
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
    if (GetExStyle() & WS_EX_LAYOUTRTL)
    {
        LONG t = lpRect->left;
        lpRect->left = lpRect->right;
        lpRect->right = t;
    }
}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    DWORD dwExStyle = GetExStyle();
    if (nAdjustType == adjustBorder)
        dwExStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, dwExStyle);
}

// Centres the window on its owner (or parent, or the window the owner names), or on the work area when
// there is none or it is hidden or minimised, then keeps the window wholly on that area.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    DWORD dwStyle = GetStyle();
    HWND hWndCenter = pAlternateOwner->GetSafeHwnd();
    if (pAlternateOwner == NULL)
    {
        hWndCenter = (dwStyle & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
        if (hWndCenter != NULL)
        {
            // The owner may name another window to centre on.
            HWND hWndTemp = (HWND)::SendMessage(hWndCenter, WM_QUERYCENTERWND, 0, 0);
            if (hWndTemp != NULL)
                hWndCenter = hWndTemp;
        }
    }

    CRect rcDlg;
    GetWindowRect(&rcDlg);
    CRect rcArea;
    CRect rcCenter;
    if (!(dwStyle & WS_CHILD))
    {
        // Never centre on an invisible or minimised window.
        if (hWndCenter != NULL)
        {
            DWORD dwCenterStyle = (DWORD)::GetWindowLong(hWndCenter, GWL_STYLE);
            if (!(dwCenterStyle & WS_VISIBLE) || (dwCenterStyle & WS_MINIMIZE))
                hWndCenter = NULL;
        }
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        if (hWndCenter == NULL)
        {
            HWND hWndDefault = AfxGetMainWnd()->GetSafeHwnd();
            ::GetMonitorInfo(::MonitorFromWindow(hWndDefault, MONITOR_DEFAULTTOPRIMARY), &mi);
            rcCenter = mi.rcWork;
            rcArea = mi.rcWork;
        }
        else
        {
            ::GetWindowRect(hWndCenter, &rcCenter);
            ::GetMonitorInfo(::MonitorFromWindow(hWndCenter, MONITOR_DEFAULTTONEAREST), &mi);
            rcArea = mi.rcWork;
        }
    }
    else
    {
        HWND hWndParent = ::GetParent(m_hWnd);
        if (hWndCenter == NULL)
            hWndCenter = hWndParent;
        ::GetClientRect(hWndParent, &rcArea);
        ::GetClientRect(hWndCenter, &rcCenter);
        ::MapWindowPoints(hWndCenter, hWndParent, reinterpret_cast<POINT*>(&rcCenter), 2);
    }

    int xLeft = (rcCenter.left + rcCenter.right) / 2 - rcDlg.Width() / 2;
    int yTop = (rcCenter.top + rcCenter.bottom) / 2 - rcDlg.Height() / 2;
    if (xLeft + rcDlg.Width() > rcArea.right)
        xLeft = rcArea.right - rcDlg.Width();
    if (xLeft < rcArea.left)
        xLeft = rcArea.left;
    if (yTop + rcDlg.Height() > rcArea.bottom)
        yTop = rcArea.bottom - rcDlg.Height();
    if (yTop < rcArea.top)
        yTop = rcArea.top;
    ::SetWindowPos(m_hWnd, NULL, xLeft, yTop, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------------------------------------------
// Painting, GDI wrappers

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, (HRGN)pRgn->GetSafeHandle(), bErase);
}

void CWnd::ValidateRgn(CRgn* pRgn)
{
    ::ValidateRgn(m_hWnd, (HRGN)pRgn->GetSafeHandle());
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, (HRGN)prgnUpdate->GetSafeHandle(), flags);
}

CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags)
{
    return CDC::FromHandle(::GetDCEx(m_hWnd, (HRGN)prgnClip->GetSafeHandle(), flags));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    if (pDC == NULL)
        return 0;
    return ::ReleaseDC(m_hWnd, pDC->m_hDC);
}

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}

void CWnd::Print(CDC* pDC, DWORD dwFlags) const
{
    ::SendMessage(m_hWnd, WM_PRINT, (WPARAM)pDC->GetSafeHdc(), (LPARAM)dwFlags);
}

void CWnd::PrintClient(CDC* pDC, DWORD dwFlags) const
{
    ::SendMessage(m_hWnd, WM_PRINTCLIENT, (WPARAM)pDC->GetSafeHdc(), (LPARAM)dwFlags);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)pFont->GetSafeHandle(), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT hFont = (HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0);
    return hFont != NULL ? CFont::FromHandle(hFont) : NULL;
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu());
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int nID = nIDFirstButton; nID <= nIDLastButton; nID++)
    {
        if (::IsDlgButtonChecked(m_hWnd, nID))
            return nID;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Scrolling

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    return NULL;
}

// The window that owns the scroll bar nBar: a sibling scroll-bar control when GetScrollBarCtrl names one.
static HWND ScrollTarget(const CWnd* pWnd, int& nBar)
{
    if (nBar == SB_HORZ || nBar == SB_VERT)
    {
        CScrollBar* pBar = pWnd->GetScrollBarCtrl(nBar);
        if (pBar != NULL)
        {
            nBar = SB_CTL;
            return reinterpret_cast<CWnd*>(pBar)->m_hWnd;   // scroll-bar controls derive from CWnd alone
        }
    }
    return pWnd->m_hWnd;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    HWND hWnd = ScrollTarget(this, nBar);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(hWnd, nBar, lpScrollInfo);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    HWND hWnd = ScrollTarget(this, nBar);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}

int CWnd::GetScrollLimit(int nBar)
{
    int nMin = 0, nMax = 0;
    int nBarT = nBar;
    HWND hWnd = ScrollTarget(this, nBarT);
    ::GetScrollRange(hWnd, nBarT, &nMin, &nMax);
    SCROLLINFO info = {};
    if (GetScrollInfo(nBar, &info, SIF_PAGE))
        nMax -= ((int)info.nPage - 1 > 0 ? (int)info.nPage - 1 : 0);
    return nMax;
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip, (HRGN)prgnUpdate->GetSafeHandle(),
                            lpRectUpdate, flags);
}

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable)
{
    if (nBar == SB_BOTH)
    {
        EnableScrollBarCtrl(SB_HORZ, bEnable);
        EnableScrollBarCtrl(SB_VERT, bEnable);
        return;
    }
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    if (pBar != NULL)
        ::EnableWindow(reinterpret_cast<CWnd*>(pBar)->m_hWnd, bEnable);
    else
        ::ShowScrollBar(m_hWnd, nBar, bEnable);
}

// ---------------------------------------------------------------------------------------------------------------
// Dialog-init resources (combo and list box strings stored with a dialog)

#define AFX_WIN16_LB_ADDSTRING 0x0401
#define AFX_WIN16_CB_ADDSTRING 0x0403
#define AFX_CB_ADDSTRING       0x1234

BOOL CWnd::ExecuteDlgInit(LPCTSTR lpszResourceName)
{
    if (lpszResourceName == NULL)
        return TRUE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(240));
    HRSRC hResource = ::FindResource(hInst, lpszResourceName, MAKEINTRESOURCE(240));
    if (hResource == NULL)
        return TRUE;   // nothing to initialise
    HGLOBAL hGlobal = ::LoadResource(hInst, hResource);
    if (hGlobal == NULL)
        return FALSE;
    return ExecuteDlgInit(::LockResource(hGlobal));
}

// Carries out a DLGINIT resource: the list and combo box strings the resource editor stored with the
// dialog (narrow, in the ANSI code page) are added to their controls; other entries are skipped. FALSE
// when a control refuses a string.
BOOL CWnd::ExecuteDlgInit(LPVOID lpResource)
{
    if (lpResource == NULL)
        return TRUE;
    const BYTE* p = static_cast<const BYTE*>(lpResource);
    for (;;)
    {
        WORD nIDC = *reinterpret_cast<const WORD*>(p);
        if (nIDC == 0)
            break;
        WORD nMsg = *reinterpret_cast<const WORD*>(p + 2);
        DWORD dwLen = *reinterpret_cast<const DWORD*>(p + 4);
        const char* pData = reinterpret_cast<const char*>(p + 8);
        UINT nMsgSend = nMsg;
        if (nMsg == AFX_WIN16_LB_ADDSTRING)
            nMsgSend = LB_ADDSTRING;
        else if (nMsg == AFX_WIN16_CB_ADDSTRING || nMsg == AFX_CB_ADDSTRING)
            nMsgSend = CB_ADDSTRING;
        if (nMsgSend == LB_ADDSTRING || nMsgSend == CB_ADDSTRING)
        {
            // The strings are stored narrow.
            int nWide = ::MultiByteToWideChar(CP_ACP, 0, pData, -1, NULL, 0);
            LPWSTR psz = new WCHAR[nWide > 0 ? nWide : 1];
            psz[0] = 0;
            ::MultiByteToWideChar(CP_ACP, 0, pData, -1, psz, nWide);
            LRESULT lResult = ::SendDlgItemMessage(m_hWnd, nIDC, nMsgSend, 0, (LPARAM)psz);
            delete[] psz;
            if (lResult == LB_ERR || lResult == LB_ERRSPACE)
                return FALSE;
        }
        p += 8 + dwLen;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages to the window tree

void PASCAL CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                           BOOL bOnlyPerm)
{
    for (HWND hWndChild = ::GetTopWindow(hWnd); hWndChild != NULL; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        if (bOnlyPerm)
        {
            CWnd* pWnd = FromHandlePermanent(hWndChild);
            if (pWnd != NULL)
                AfxCallWndProc(pWnd, pWnd->m_hWnd, message, wParam, lParam);
        }
        else
        {
            ::SendMessage(hWndChild, message, wParam, lParam);
        }
        if (bDeep && ::GetTopWindow(hWndChild) != NULL)
            SendMessageToDescendants(hWndChild, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

// Runs the update-command-UI handlers for every child control, as menus and tool bars get: a control's own
// reflected handler first, then this window's, then pTarget's. A push button without any handler can be
// disabled; check boxes, radio buttons and group boxes never are, since they work on their own.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CCmdUI state;
    CWnd wndTemp;   // stands for controls without an object of their own
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        wndTemp.m_hWnd = hWndChild;
        state.m_pOther = &wndTemp;
        state.m_nID = (UINT)(WORD)::GetDlgCtrlID(hWndChild);

        // The control's own reflected update handler first (no further routing).
        CWnd* pWnd = FromHandlePermanent(hWndChild);
        if (pWnd != NULL &&
            pWnd->CCmdTarget::OnCmdMsg(0, MAKELONG(0xFFFF, WM_COMMAND + WM_REFLECT_BASE), &state, NULL))
            continue;

        // Then this window's handlers.
        if (CCmdTarget::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, NULL))
            continue;

        // Only push buttons are disabled for lack of a handler: check boxes, radio buttons (automatic
        // or not) and group boxes work without one.
        BOOL bDisableTemp = bDisableIfNoHndler;
        if (bDisableTemp)
        {
            if ((::SendMessage(hWndChild, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) == 0)
            {
                bDisableTemp = FALSE;
            }
            else
            {
                UINT nStyle = (UINT)(::GetWindowLong(hWndChild, GWL_STYLE) & BS_TYPEMASK);
                if (nStyle == (UINT)BS_CHECKBOX || nStyle == (UINT)BS_AUTOCHECKBOX || nStyle == (UINT)BS_3STATE ||
                    nStyle == (UINT)BS_AUTO3STATE || nStyle == (UINT)BS_GROUPBOX ||
                    nStyle == (UINT)BS_RADIOBUTTON || nStyle == (UINT)BS_AUTORADIOBUTTON)
                    bDisableTemp = FALSE;
            }
        }
        state.DoUpdate(pTarget, bDisableTemp);
    }
    wndTemp.m_hWnd = NULL;
}

// ---------------------------------------------------------------------------------------------------------------
// Frame layout

void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    if (lpLayout != NULL && lpLayout->hDWP == NULL)
        return;   // only measuring
    HWND hWndParent = ::GetParent(hWnd);
    RECT rectOld;
    ::GetWindowRect(hWnd, &rectOld);
    ::MapWindowPoints(NULL, hWndParent, reinterpret_cast<POINT*>(&rectOld), 2);
    if (::EqualRect(&rectOld, lpRect))
        return;
    int cx = lpRect->right - lpRect->left;
    int cy = lpRect->bottom - lpRect->top;
    if (lpLayout != NULL)
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, NULL, lpRect->left, lpRect->top, cx, cy,
                                          SWP_NOACTIVATE | SWP_NOZORDER);
    else
        ::SetWindowPos(hWnd, NULL, lpRect->left, lpRect->top, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

// Asks each child bar in the id range for its share of the client area (WM_SIZEPARENT), then gives the
// rest to the left-over window. Query modes only measure; other modes move the windows in one deferred batch.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    UINT nMode = nFlags & ~(UINT)reposNoPosLeftOver;
    AFX_SIZEPARENTPARAMS layout = {};
    layout.bStretch = bStretch;
    if (lpRectClient != NULL)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    layout.hDWP = nMode != reposQuery ? ::BeginDeferWindowPos(8) : NULL;

    HWND hWndLeftOver = NULL;
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        UINT nIDC = (UINT)(WORD)::GetDlgCtrlID(hWndChild);
        if (nIDC == nIDLeftOver)
            hWndLeftOver = hWndChild;
        else if (nIDC >= nIDFirst && nIDC <= nIDLast && FromHandlePermanent(hWndChild) != NULL)
            ::SendMessage(hWndChild, WM_SIZEPARENT, 0, (LPARAM)&layout);
    }

    if (nMode == reposQuery)
    {
        if (lpRectParam != NULL)
        {
            if (bStretch)
            {
                *lpRectParam = layout.rect;
            }
            else
            {
                lpRectParam->left = lpRectParam->top = 0;
                lpRectParam->right = layout.sizeTotal.cx;
                lpRectParam->bottom = layout.sizeTotal.cy;
            }
        }
        return;
    }

    if (nIDLeftOver != 0 && hWndLeftOver != NULL)
    {
        if (nMode == reposExtra && lpRectParam != NULL)
        {
            layout.rect.left += lpRectParam->left;
            layout.rect.top += lpRectParam->top;
            layout.rect.right -= lpRectParam->right;
            layout.rect.bottom -= lpRectParam->bottom;
        }
        if (!(nFlags & reposNoPosLeftOver))
        {
            FromHandle(hWndLeftOver)->CalcWindowRect(&layout.rect);
            AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
        }
    }
    if (layout.hDWP != NULL && !::EndDeferWindowPos(layout.hDWP))
        TRACE(L"RepositionBars: deferred positioning failed\n");
}

// ---------------------------------------------------------------------------------------------------------------
// Pre-translation

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd))
    {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != NULL && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    if (m_nFlags & (WF_TOOLTIPS | WF_TRACKINGTOOLTIPS))
        FilterToolTipMessage(pMsg);
    return FALSE;
}

BOOL CWnd::PreTranslateInput(LPMSG lpMsg)
{
    if ((lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) &&
        (lpMsg->message < WM_MOUSEFIRST || lpMsg->message > WM_MOUSELAST))
        return FALSE;
    return ::IsDialogMessage(m_hWnd, lpMsg);
}

// ---------------------------------------------------------------------------------------------------------------
// Modal loop

// The modal message loop: while the queue is empty it shows the window (when asked) and runs idle work,
// then pumps messages until EndModalLoop clears WF_CONTINUEMODAL or the window is gone.
int CWnd::RunModalLoop(DWORD dwFlags)
{
    ASSERT(!(m_nFlags & WF_MODALLOOP));
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
    MSG* pMsg = &AfxGetThreadState()->m_msgCur;
    HWND hWndSelf = m_hWnd;

    for (;;)
    {
        // Idle phase: show the window and kick idle work while the queue is empty.
        while (bIdle && !::PeekMessage(pMsg, NULL, 0, 0, PM_NOREMOVE))
        {
            if (bShowIdle)
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent != NULL && lIdleCount == 0)
                ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)m_hWnd);
            if ((dwFlags & MLF_NOKICKIDLE) || !::SendMessage(m_hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
                bIdle = FALSE;
        }

        // Pump phase.
        do
        {
            if (!AfxInternalPumpMessage())
            {
                // WM_QUIT ends the modal loop and is passed on to the outer loop.
                AfxPostQuitMessage((int)pMsg->wParam);
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return -1;
            }
            if (bShowIdle && (pMsg->message == 0x0118 /* WM_SYSTIMER */ || pMsg->message == WM_SYSKEYDOWN))
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            if (!::IsWindow(hWndSelf) || !ContinueModal())
                goto ExitModal;
            if (AfxInternalIsIdleMessage(pMsg))
            {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessage(pMsg, NULL, 0, 0, PM_NOREMOVE));
    }

ExitModal:
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL)
    {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(WM_NULL);   // wake the loop so it sees the flag
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Framework tooltips: one tooltip control per thread, relayed from PreTranslateMessage of the nearest window
// with tooltips enabled; OnToolHitTest names the tool under the mouse.

// The thread's tooltip window, or NULL when it is gone (it dies with its owner; the handle may be reused).
static HWND LiveToolTip(_AFX_THREAD_STATE* pState)
{
    HWND hWndTip = pState->m_hWndToolTip;
    if (hWndTip == NULL)
        return NULL;
    TCHAR szClass[32];
    if (!::IsWindow(hWndTip) || !::GetClassName(hWndTip, szClass, _countof(szClass)) ||
        ::lstrcmpi(szClass, TOOLTIPS_CLASS) != 0) {
        pState->m_hWndToolTip = NULL;
        pState->m_pLastHit = NULL;
        pState->m_nLastHit = -1;
        pState->m_bHaveLastInfo = FALSE;
        return NULL;
    }
    return hWndTip;
}

BOOL CWnd::EnableToolTipFlag(UINT nFlag, BOOL bEnable)
{
    if (!bEnable)
    {
        if (!(m_nFlags & nFlag))
            return TRUE;
        CancelToolTips();
        RemoveToolTipsFor();
        m_nFlags &= ~nFlag;
        return TRUE;
    }
    m_nFlags |= nFlag;
    return TRUE;
}

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    return EnableToolTipFlag(WF_TOOLTIPS, bEnable);
}

BOOL CWnd::EnableTrackingToolTips(BOOL bEnable)
{
    return EnableToolTipFlag(WF_TRACKINGTOOLTIPS, bEnable);
}

void CWnd::RemoveToolTipsFor()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    HWND hWndTip = LiveToolTip(pState);
    if (hWndTip != NULL)
    {
        TOOLINFO ti = {};
        ti.cbSize = sizeof(TOOLINFO);
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = m_hWnd;
        ti.uId = (UINT_PTR)m_hWnd;
        ::SendMessage(hWndTip, TTM_DELTOOL, 0, (LPARAM)&ti);
        if (pState->m_pLastHit == this && pState->m_bHaveLastInfo)
            ::SendMessage(hWndTip, TTM_DELTOOL, 0, (LPARAM)&pState->m_lastInfo);
    }
    if (pState->m_pLastHit == this)
    {
        pState->m_pLastHit = NULL;
        pState->m_nLastHit = -1;
        pState->m_bHaveLastInfo = FALSE;
    }
}

void PASCAL CWnd::CancelToolTips(BOOL)
{
    HWND hWndTip = LiveToolTip(AfxGetThreadState());
    if (hWndTip != NULL)
        ::SendMessage(hWndTip, TTM_ACTIVATE, FALSE, 0);
}

// The default tool hit test for tips: the visible child control under the point (disabled ones too, so
// they still show their tips), identified by its window and asking for its text by callback. Answers the
// control's id, or -1 over no control.
INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // The visible child control under the point (disabled ones too, unlike WindowFromPoint).
    POINT ptScreen = point;
    ::ClientToScreen(m_hWnd, &ptScreen);
    HWND hWndHit = NULL;
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        if ((WORD)::GetDlgCtrlID(hWndChild) == (WORD)-1 || !(::GetWindowLong(hWndChild, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT rect;
        ::GetWindowRect(hWndChild, &rect);
        if (::PtInRect(&rect, ptScreen))
        {
            hWndHit = hWndChild;
            break;
        }
    }
    if (hWndHit == NULL)
        return -1;

    INT_PTR nHit = ::GetDlgCtrlID(hWndHit);
    if (pTI != NULL && pTI->cbSize >= TTTOOLINFO_V1_SIZE)
    {
        pTI->hwnd = m_hWnd;
        pTI->uId = (UINT_PTR)hWndHit;
        pTI->uFlags |= TTF_IDISHWND;
        pTI->lpszText = LPSTR_TEXTCALLBACK;
        if (!(::SendMessage(hWndHit, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
            pTI->uFlags |= TTF_NOTBUTTON | TTF_CENTERTIP;
    }
    return nHit;
}

static void RelayToolTipMessage(HWND hWndTip, const MSG* pMsg)
{
    // The tooltip wants the message addressed to the window under the point, in its client coordinates.
    MSG msg = *pMsg;
    msg.hwnd = (HWND)::SendMessage(hWndTip, TTM_WINDOWFROMPOINT, 0, (LPARAM)&msg.pt);
    POINT pt = pMsg->pt;
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.hwnd != NULL)
        ::ScreenToClient(msg.hwnd, &pt);
    msg.lParam = MAKELPARAM(pt.x, pt.y);
    ::SendMessage(hWndTip, TTM_RELAYEVENT, 0, (LPARAM)&msg);
}

// Drives the thread's one tooltip from the message loop: on a mouse move with no button down, the nearest
// window with tooltips finds the tool under the cursor and shows, moves or hides the tip (recreating it
// when the top-level owner changed); a key or a click cancels it unless the tip is a tracking one.
void CWnd::FilterToolTipMessage(MSG* pMsg)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    UINT message = pMsg->message;
    BOOL bMouseMove = message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_LBUTTONUP ||
                      message == WM_RBUTTONUP || message == WM_MBUTTONUP;
    BOOL bNoButtons = ::GetKeyState(VK_LBUTTON) >= 0 && ::GetKeyState(VK_RBUTTON) >= 0 &&
                      ::GetKeyState(VK_MBUTTON) >= 0;

    if (bMouseMove && bNoButtons)
    {
        // Only the nearest window with tooltips enabled handles the message.
        CWnd* pWnd = FromHandle(pMsg->hwnd);
        while (pWnd != NULL && !(pWnd->m_nFlags & (WF_TOOLTIPS | WF_TRACKINGTOOLTIPS)))
            pWnd = pWnd->GetParent();
        if (pWnd != this)
            return;

        // One tooltip per owner: recreate it when the top-level owner changes.
        CWnd* pOwner = GetParentOwner();
        HWND hWndTip = LiveToolTip(pState);
        if (hWndTip != NULL && ::GetWindow(hWndTip, GW_OWNER) != pOwner->GetSafeHwnd())
        {
            ::DestroyWindow(hWndTip);
            pState->m_hWndToolTip = hWndTip = NULL;
            pState->m_pLastHit = NULL;
            pState->m_nLastHit = -1;
            pState->m_bHaveLastInfo = FALSE;
        }
        if (hWndTip == NULL)
        {
            hWndTip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, pOwner->GetSafeHwnd(), NULL,
                                       AfxGetInstanceHandle(), NULL);
            if (hWndTip == NULL)
                return;
            ::SendMessage(hWndTip, TTM_ACTIVATE, FALSE, 0);
            pState->m_hWndToolTip = hWndTip;
        }

        // A "dead area" tool covering the whole window keeps the tip from popping between tools.
        TOOLINFO ti = {};
        ti.cbSize = sizeof(TOOLINFO);
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = m_hWnd;
        ti.uId = (UINT_PTR)m_hWnd;
        if (!::SendMessage(hWndTip, TTM_GETTOOLINFO, 0, (LPARAM)&ti))
        {
            ti.cbSize = sizeof(TOOLINFO);
            ti.uFlags = TTF_IDISHWND;
            ti.hwnd = m_hWnd;
            ti.uId = (UINT_PTR)m_hWnd;
            ti.lpszText = (LPTSTR)_T("");
            ::SendMessage(hWndTip, TTM_ADDTOOL, 0, (LPARAM)&ti);
        }

        CPoint point = pMsg->pt;
        ::ScreenToClient(m_hWnd, &point);
        TOOLINFO tiHit = {};
        tiHit.cbSize = sizeof(TOOLINFO);
        INT_PTR nHit = OnToolHitTest(point, &tiHit);

        CWnd* pHitWnd = nHit == -1 ? NULL : this;
        if (pState->m_nLastHit != nHit || pState->m_pLastHit != pHitWnd)
        {
            if (nHit != -1)
            {
                ti = tiHit;
                ti.uFlags &= ~(TTF_NOTBUTTON | TTF_ALWAYSTIP);
                if (m_nFlags & WF_TRACKINGTOOLTIPS)
                    ti.uFlags |= TTF_TRACK;
                // A tool that is the window itself takes the dead-area tool's place: the tooltip finds the
                // first tool of a window, and the dead area's has no text.
                if ((ti.uFlags & TTF_IDISHWND) && ti.hwnd == m_hWnd && ti.uId == (UINT_PTR)m_hWnd)
                {
                    TOOLINFO tiDead = {};
                    tiDead.cbSize = sizeof(TOOLINFO);
                    tiDead.hwnd = m_hWnd;
                    tiDead.uId = (UINT_PTR)m_hWnd;
                    ::SendMessage(hWndTip, TTM_DELTOOL, 0, (LPARAM)&tiDead);
                }
                ::SendMessage(hWndTip, TTM_ADDTOOL, 0, (LPARAM)&ti);
                if ((tiHit.uFlags & TTF_ALWAYSTIP) || IsTopParentActive())
                {
                    ::SendMessage(hWndTip, TTM_ACTIVATE, TRUE, 0);
                    if (m_nFlags & WF_TRACKINGTOOLTIPS)
                        ::SendMessage(hWndTip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
                    ::SetWindowPos(hWndTip, HWND_TOP, 0, 0, 0, 0,
                                   SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
                }
            }
            else
            {
                ::SendMessage(hWndTip, TTM_ACTIVATE, FALSE, 0);
            }

            // Relay before removing the old tool so the tooltip sees the mouse leave it.
            RelayToolTipMessage(hWndTip, pMsg);
            if (pState->m_bHaveLastInfo)
                ::SendMessage(hWndTip, TTM_DELTOOL, 0, (LPARAM)&pState->m_lastInfo);

            pState->m_pLastHit = pHitWnd;
            pState->m_nLastHit = nHit;
            pState->m_lastInfo = tiHit;
            pState->m_lastInfo.lpszText = NULL;   // the text is freed below
            pState->m_bHaveLastInfo = nHit != -1;
        }
        else if (m_nFlags & WF_TRACKINGTOOLTIPS)
        {
            POINT pt;
            ::GetCursorPos(&pt);
            ::SendMessage(hWndTip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y));
        }
        else if (nHit != -1)
        {
            RelayToolTipMessage(hWndTip, pMsg);
        }

        // Hit tests hand over their text allocated with malloc (unless it is a callback or a resource id).
        if (tiHit.lpszText != LPSTR_TEXTCALLBACK && tiHit.hinst == NULL && tiHit.lpszText != NULL &&
            !IS_INTRESOURCE(tiHit.lpszText))
            free(tiHit.lpszText);
    }
    else if (m_nFlags & (WF_TOOLTIPS | WF_TRACKINGTOOLTIPS))
    {
        CWnd* pWnd = FromHandle(pMsg->hwnd);
        while (pWnd != NULL && pWnd != this && !(pWnd->m_nFlags & (WF_TOOLTIPS | WF_TRACKINGTOOLTIPS)))
            pWnd = pWnd->GetParent();
        if (pWnd != this)
            return;

        // Keys and button presses hide the tip.
        BOOL bKeys = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                     (message >= WM_SYSKEYDOWN && message <= WM_SYSDEADCHAR);
        BOOL bButtons = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
                        message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK ||
                        message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK ||
                        message == WM_NCRBUTTONDOWN || message == WM_NCRBUTTONDBLCLK ||
                        message == WM_NCMBUTTONDOWN || message == WM_NCMBUTTONDBLCLK;
        if (!(m_nFlags & WF_TRACKINGTOOLTIPS) && (bKeys || bButtons))
            CancelToolTips(bKeys);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Window classes

static std::mutex g_classNameLock;
static std::set<std::wstring>* g_pClassNames;

// Names live for the whole program so the pointers handed out stay valid.
static LPCTSTR KeepClassName(const std::wstring& strName)
{
    std::lock_guard<std::mutex> lock(g_classNameLock);
    if (g_pClassNames == NULL)
        g_pClassNames = new std::set<std::wstring>;
    return g_pClassNames->insert(strName).first->c_str();
}

BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass)
{
    WNDCLASS wndcls;
    if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &wndcls))
        return TRUE;   // already registered
    if (::RegisterClass(lpWndClass) != 0)
        return TRUE;
    // Another thread may have registered it in between.
    return ::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &wndcls);
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    WCHAR szName[128];
    if (hCursor == NULL && hbrBackground == NULL && hIcon == NULL)
        swprintf(szName, _countof(szName), L"Afx:%p:%x", (void*)hInst, nClassStyle);
    else
        swprintf(szName, _countof(szName), L"Afx:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor,
                 (void*)hbrBackground, (void*)hIcon);
    LPCTSTR lpszName = KeepClassName(szName);

    WNDCLASS wndcls = {};
    if (::GetClassInfo(hInst, lpszName, &wndcls))
        return lpszName;
    wndcls.style = nClassStyle;
    wndcls.lpfnWndProc = ::DefWindowProc;
    wndcls.hInstance = hInst;
    wndcls.hIcon = hIcon;
    wndcls.hCursor = hCursor;
    wndcls.hbrBackground = hbrBackground;
    wndcls.lpszClassName = lpszName;
    if (!AfxRegisterClass(&wndcls))
        AfxThrowResourceException();
    return lpszName;
}

LPCTSTR AFXAPI AfxGetDefaultWndClass()
{
    static const TCHAR szAfxWnd[] = _T("AfxWnd");
    WNDCLASS wndcls = {};
    wndcls.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wndcls.lpfnWndProc = ::DefWindowProc;
    wndcls.hInstance = AfxGetInstanceHandle();
    wndcls.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    wndcls.lpszClassName = szAfxWnd;
    AfxRegisterClass(&wndcls);
    return szAfxWnd;
}
