/*
 * Keeps, per thread, the list of command bars being tracked, and ends that tracking when the user
 * clicks elsewhere, presses Alt or leaves the application. The mouse hook passes events to
 * ProcessMouseMessage, which deals with those over tracked bars, ignores those over trusted and
 * IME windows and hands the rest to DeliverMouseMessage. The keyboard hook offers key presses to
 * the registered hook-ables, the latest first. Tracked bars stand in the order they were added, so
 * the last is the top one. A bar may leave the list from inside a callback, so the loops that call
 * into bars allow for that.
 */
#include "commandbars/bars/QKVMouseManager.h"

#include <framework/Exceptions.h>
#include <framework/Wnd.h>

#include "common/QKVDrawHelpers.h"
#include "commandbars/bars/QKVCommandBar.h"

namespace
{
THREAD_LOCAL(CQKVMouseManager, _qkvMouseManager)
THREAD_LOCAL(CQKVKeyboardManager, _qkvKeyboardManager)

BOOL IsImeWindow(HWND hWnd)
{
    // An IME's windows carry the CS_IME class style. Clicks in them belong to typing, so they must
    // not end tracking.
    return hWnd && (::GetClassLongPtr(hWnd, GCL_STYLE) & CS_IME) != 0;
}
} // namespace

// The last mouse position a hook saw. It is static, while the managers are per thread.
POINT CQKVMouseManager::s_ptLast = {-1, -1};

CQKVMouseManager* AFXAPI QKVGetThreadMouseManager()
{
    // GetData creates the thread's manager on first use, and its constructor installs the mouse
    // hook. Callers get a pointer or an exception, never NULL.
    CQKVMouseManager* pManager = _qkvMouseManager.GetData();
    if (!pManager)
        AfxThrowResourceException();
    return pManager;
}

CQKVKeyboardManager* AFXAPI QKVGetThreadKeyboardManager()
{
    CQKVKeyboardManager* pManager = _qkvKeyboardManager.GetData();
    if (!pManager)
        AfxThrowResourceException();
    return pManager;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVMouseManager

CQKVMouseManager::CQKVMouseManager()
    : m_nLock(0), m_hHookMouse(NULL), m_pSelected(NULL), m_hwndLeave(NULL), m_bForceExpanded(FALSE),
      m_bIgnoreLButtonUp(FALSE)
{
    m_hHookMouse = ::SetWindowsHookEx(WH_MOUSE, &QKVMouseHookProc, NULL, ::GetCurrentThreadId());
}

CQKVMouseManager::~CQKVMouseManager()
{
    if (m_hHookMouse)
        ::UnhookWindowsHookEx(m_hHookMouse);
}

void CQKVMouseManager::AddTrackedBar(CQKVCommandBar* pTrackedBar)
{
    // Only the first bar of a tracking session clears the selection another bar still shows; bars
    // added later leave it alone.
    if (m_arrTracked.GetSize() == 0 && m_pSelected && m_pSelected != pTrackedBar)
        m_pSelected->ClearSelection();
    if (!IsTrackedBar(pTrackedBar))
        m_arrTracked.Add(pTrackedBar);
}

void CQKVMouseManager::RemoveTrackedBar(CQKVCommandBar* pTrackedBar)
{
    for (int i = 0; i < m_arrTracked.GetSize(); i++)
    {
        if (m_arrTracked[i] == pTrackedBar)
        {
            m_arrTracked.RemoveAt(i);
            if (m_arrTracked.GetSize() == 0)
            {
                // With the old position forgotten, the hook does not take the move caused below
                // for a repeat if a bar is tracked again by then.
                s_ptLast.x = s_ptLast.y = -1;
                // A fresh mouse move lets the windows under the cursor react again.
                POINT pt;
                if (::GetCursorPos(&pt))
                    ::SetCursorPos(pt.x, pt.y);
            }
            break;
        }
    }
    m_bIgnoreLButtonUp = FALSE;
}

BOOL CQKVMouseManager::IsTrackedBar(CQKVCommandBar* pBar) const
{
    for (int i = 0; i < m_arrTracked.GetSize(); i++)
        if (m_arrTracked[i] == pBar)
            return TRUE;
    return FALSE;
}

CQKVCommandBar* CQKVMouseManager::GetTopTracked() const
{
    INT_PTR nCount = m_arrTracked.GetSize();
    return nCount > 0 ? m_arrTracked[nCount - 1] : NULL;
}

void CQKVMouseManager::SendTrackLost()
{
    while (m_arrTracked.GetSize() > 0)
    {
        CQKVCommandBar* pBar = m_arrTracked[0];
        pBar->OnTrackLost();
        // OnTrackLost may already have taken the bar out, perhaps with others. A bar that is still
        // first is removed here, or the loop would call it again without end.
        if (m_arrTracked.GetSize() > 0 && m_arrTracked[0] == pBar)
            RemoveTrackedBar(pBar);
    }
}

// Ends tracking for the unlocked bars, last one first, but only while the first tracked bar is
// locked. With A locked and B and C not, C goes first; if its OnTrackLost takes B out too, the
// size drops to 1, index 1 is skipped and A stays.
void CQKVMouseManager::CloseUnlockedBars()
{
    if (m_arrTracked.GetSize() == 0 || m_arrTracked[0]->GetLockCount() <= 0)
        return;
    for (INT_PTR i = m_arrTracked.GetSize() - 1; i >= 0; i--)
    {
        if (i >= m_arrTracked.GetSize())
            continue;
        CQKVCommandBar* pBar = m_arrTracked[i];
        if (pBar->GetLockCount() == 0)
            pBar->OnTrackLost();
    }
}

void CQKVMouseManager::LockTrackedBars(BOOL bLock)
{
    // Locks are counted, so two locking calls need two unlocking ones before a bar is free again.
    for (int i = 0; i < m_arrTracked.GetSize(); i++)
        m_arrTracked[i]->SetLockCount(m_arrTracked[i]->GetLockCount() + (bLock ? 1 : -1));
}

BOOL CQKVMouseManager::IsTrackedLock(const CQKVCommandBar* pBar) const
{
    if (m_arrTracked.GetSize() == 0)
        return FALSE;
    // While anything is tracked, NULL, a locked bar and a bar outside the list all give TRUE; an
    // unlocked tracked bar gives FALSE.
    if (pBar == NULL || pBar->GetLockCount() > 0)
        return TRUE;
    return !IsTrackedBar(const_cast<CQKVCommandBar*>(pBar));
}

void CQKVMouseManager::AddTrustedWindow(HWND hWnd)
{
    if (!IsTrustedWindow(hWnd))
        m_arrTrusted.Add(hWnd);
}

void CQKVMouseManager::RemoveTrustedWindow(HWND hWnd)
{
    for (int i = 0; i < m_arrTrusted.GetSize(); i++)
    {
        if (m_arrTrusted[i] == hWnd)
        {
            m_arrTrusted.RemoveAt(i);
            return;
        }
    }
}

BOOL CQKVMouseManager::IsTrustedWindow(HWND hWnd) const
{
    for (int i = 0; i < m_arrTrusted.GetSize(); i++)
        if (m_arrTrusted[i] == hWnd)
            return TRUE;
    return FALSE;
}

BOOL CQKVMouseManager::IsTopParentActive(HWND hWnd)
{
    return ::IsTopParentActive(hWnd);
}

// ---------------------------------------------------------------------------------------------------------------
// Hit tests

static BOOL QKVBarContains(CQKVCommandBar* pBar, POINT pt, HWND hWndUnder)
{
    if (!pBar->GetSafeHwnd())
        return FALSE;
    // -2: the point is not the bar's even over one of its child windows (a dialog bar's hosted window).
    int nInBar = pBar->IsPointInBar(pt);
    if (nInBar == 1)
        return TRUE;
    // Any answer other than 1 and -2 leaves the decision to the window under the cursor, so a
    // point over a child window still counts as in the bar.
    return nInBar != -2 && hWndUnder && ::IsChild(pBar->GetSafeHwnd(), hWndUnder);
}

CQKVCommandBar* CQKVMouseManager::HitTestTrackedBar(POINT pt) const
{
    HWND hWndUnder = ::WindowFromPoint(pt);
    // Searched from the last added down, so where bars overlap the most recently tracked one wins.
    for (INT_PTR i = m_arrTracked.GetSize() - 1; i >= 0; i--)
    {
        if (QKVBarContains(m_arrTracked[i], pt, hWndUnder))
            return m_arrTracked[i];
    }
    return NULL;
}

BOOL CQKVMouseManager::IsClickOutside(CQKVCommandBar* pBar, const MSG* pMsg) const
{
    switch (pMsg->message)
    {
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        break;
    default:
        return FALSE;
    }
    POINT pt;
    ::GetCursorPos(&pt);
    CQKVCommandBar* pHit = HitTestTrackedBar(pt);
    // A hit on a locked bar is still outside for NULL or an unlocked pBar. With A locked and B
    // open above it, a click on A is outside B but not outside A.
    if (pHit)
        return pHit->GetLockCount() > 0 && (!pBar || pBar->GetLockCount() <= 0);
    if (m_arrTracked.GetSize() == 0)
        return TRUE;
    HWND hWndUnder = ::WindowFromPoint(pt);
    // Climbing the parents makes a click in a child of a trusted window count as well. A trusted
    // window that is hidden does not count.
    for (HWND hWnd = hWndUnder; hWnd; hWnd = ::GetParent(hWnd))
    {
        if (IsTrustedWindow(hWnd) && ::IsWindowVisible(hWnd))
            return FALSE;
    }
    if (IsImeWindow(hWndUnder))
        return FALSE;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// The mouse hook

void CQKVMouseManager::ProcessMouseMessage(UINT nMessage, POINT pt)
{
    HWND hWndUnder = ::WindowFromPoint(pt);
    for (INT_PTR i = m_arrTracked.GetSize() - 1; i >= 0; i--)
    {
        CQKVCommandBar* pBar = m_arrTracked[i];
        if (!QKVBarContains(pBar, pt, hWndUnder))
            continue;
        BOOL bMove = nMessage == WM_MOUSEMOVE || nMessage == WM_NCMOUSEMOVE;
        // A button event on a locked bar closes the unlocked bars; moves do not, nor does anything
        // while a button release is waiting to be ignored.
        if (pBar->GetLockCount() > 0 && !bMove && !m_bIgnoreLButtonUp)
        {
            CloseUnlockedBars();
            // The hook has already stored this event's position. Overwriting it lets the next move
            // at the same spot through instead of dropping it as a repeat.
            s_ptLast.x = s_ptLast.y = 0;
        }
        return;
    }
    for (HWND hWnd = hWndUnder; hWnd; hWnd = ::GetParent(hWnd))
    {
        if (IsTrustedWindow(hWnd) && ::IsWindowVisible(hWnd))
            return;
    }
    if (IsImeWindow(hWndUnder))
        return;
    DeliverMouseMessage(nMessage, pt);
}

void CQKVMouseManager::DeliverMouseMessage(UINT nMessage, POINT pt)
{
    switch (nMessage)
    {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    {
        CTrackArray arrBars;
        // OnMouseMove may change the list, so a copy is walked. IsTrackedBar has to come first in
        // the test below, because a bar that has left the list may no longer exist.
        arrBars.Copy(m_arrTracked);
        for (int i = 0; i < arrBars.GetSize(); i++)
        {
            CQKVCommandBar* pBar = arrBars[i];
            if (!IsTrackedBar(pBar) || pBar->GetLockCount() > 0 || !pBar->GetSafeHwnd())
                continue;
            CPoint ptClient = pt;
            pBar->ScreenToClient(&ptClient);
            pBar->OnMouseMove(0, ptClient);
        }
        break;
    }
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        // A release outside the bars ends tracking only while the manager is not locked; a press,
        // below, ends it regardless.
        if (m_nLock <= 0)
            SendTrackLost();
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SendTrackLost();
        break;
    }
}

LRESULT CALLBACK QKVMouseHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    // GetDataNA does not create a manager, so a hook call on a thread without one is just passed
    // on.
    CQKVMouseManager* pManager = _qkvMouseManager.GetDataNA();
    HHOOK hHook = pManager ? pManager->m_hHookMouse : NULL;
    if (nCode != HC_ACTION || !pManager)
        return ::CallNextHookEx(hHook, nCode, wParam, lParam);

    MOUSEHOOKSTRUCT* pInfo = (MOUSEHOOKSTRUCT*)lParam;
    UINT nMessage = (UINT)wParam;
    if (nMessage == WM_LBUTTONDOWN || nMessage == WM_RBUTTONDOWN)
        pManager->m_bIgnoreLButtonUp = FALSE;
    // Swallows one release only: the flag is cleared here, or by the next client-area press of the
    // left or right button.
    if ((nMessage == WM_LBUTTONUP || nMessage == WM_NCLBUTTONUP) && pManager->m_bIgnoreLButtonUp)
    {
        pManager->m_bIgnoreLButtonUp = FALSE;
        return 1;
    }
    BOOL bTracked = pManager->m_arrTracked.GetSize() > 0;
    POINT& ptLast = CQKVMouseManager::s_ptLast;
    // Windows can send a move although the cursor has not moved, for instance when a window
    // appears beneath it. While bars are tracked such repeats are swallowed, so they cannot
    // disturb the selection.
    if (bTracked && (nMessage == WM_MOUSEMOVE || nMessage == WM_NCMOUSEMOVE) && pInfo->pt.x == ptLast.x &&
        pInfo->pt.y == ptLast.y)
        return 1;
    ptLast = pInfo->pt;
    if (bTracked)
        pManager->ProcessMouseMessage(nMessage, pInfo->pt);
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse-leave emulation

void CQKVMouseManager::TrackMouseLeave(HWND hWnd)
{
    if (hWnd == m_hwndLeave)
        return;
    HWND hWndPrevious = m_hwndLeave;
    // Stored before the old window gets its message, so a nested call from that window's handler
    // already compares with the new one.
    m_hwndLeave = hWnd;
    if (hWndPrevious && ::IsWindow(hWndPrevious))
    {
        ::KillTimer(hWndPrevious, QKV_TID_MOUSELEAVE);
        ::SendMessage(hWndPrevious, WM_MOUSELEAVE, 0, 0);
    }
    if (hWnd)
        ::SetTimer(hWnd, QKV_TID_MOUSELEAVE, 50, &QKVMouseLeaveTimerProc);
}

void CALLBACK QKVMouseLeaveTimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime)
{
    (void)uMsg;
    (void)dwTime;
    CQKVMouseManager* pManager = _qkvMouseManager.GetDataNA();
    if (!::IsWindow(hWnd))
    {
        ::KillTimer(hWnd, idEvent);
        if (pManager && pManager->m_hwndLeave == hWnd)
            pManager->m_hwndLeave = NULL;
        return;
    }
    POINT pt;
    ::GetCursorPos(&pt);
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    DWORD dwStyle = (DWORD)::GetWindowLongPtr(hWnd, GWL_STYLE);
    BOOL bTopLevel = (dwStyle & WS_CHILD) == 0;
    // Inside its rectangle a top-level or popup window stays hovered, but a plain child only while
    // its top parent is active. Otherwise the child gets WM_MOUSELEAVE with the cursor still over
    // it.
    if (::PtInRect(&rc, pt) && (bTopLevel || (dwStyle & WS_POPUP) || ::IsTopParentActive(hWnd)))
        return;
    ::KillTimer(hWnd, idEvent);
    // Without this, TrackMouseLeave would take the window for one still being watched and start no
    // new timer.
    if (pManager && pManager->m_hwndLeave == hWnd)
        pManager->m_hwndLeave = NULL;
    ::PostMessage(hWnd, WM_MOUSELEAVE, 0, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVKeyboardManager

CQKVKeyboardManager::CQKVKeyboardManager()
    : m_hHookKeyboard(NULL), m_hHookCallWndProc(NULL), m_lstHooks(10), m_nKeyHookDepth(0)
{
}

CQKVKeyboardManager::~CQKVKeyboardManager()
{
    SetupHooks(FALSE);
    m_lstHooks.RemoveAll();
}

void CQKVKeyboardManager::SetupHooks(BOOL bSet)
{
    if (bSet)
    {
        HINSTANCE hInstance = ::GetModuleHandle(NULL);
        DWORD dwThread = ::GetCurrentThreadId();
        if (!m_hHookKeyboard)
            m_hHookKeyboard = ::SetWindowsHookEx(WH_KEYBOARD, &QKVKeyboardHookProc, hInstance, dwThread);
        if (!m_hHookCallWndProc)
            m_hHookCallWndProc = ::SetWindowsHookEx(WH_CALLWNDPROC, &QKVCallWndProcHookProc, hInstance, dwThread);
    }
    else
    {
        if (m_hHookKeyboard)
            ::UnhookWindowsHookEx(m_hHookKeyboard);
        if (m_hHookCallWndProc)
            ::UnhookWindowsHookEx(m_hHookCallWndProc);
        m_hHookKeyboard = NULL;
        m_hHookCallWndProc = NULL;
    }
}

void CQKVKeyboardManager::HookKeyboard(CQKVHookManagerHookAble* pHook)
{
    // Both hooks are installed with the first hook-able and go with the last, so loss of
    // activation is also watched only in between.
    SetupHooks(TRUE);
    if (!m_lstHooks.Find(pHook))
        m_lstHooks.AddTail(pHook);
}

void CQKVKeyboardManager::UnhookKeyboard(CQKVHookManagerHookAble* pHook)
{
    POSITION pos = m_lstHooks.Find(pHook);
    if (pos)
        m_lstHooks.RemoveAt(pos);
    if (m_lstHooks.GetCount() == 0)
        SetupHooks(FALSE);
}

BOOL CQKVKeyboardManager::ProcessKeyboardHooks(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // A hook-able may leave the list while it answers (a bar that stops tracking): walk a copy.
    CArray<CQKVHookManagerHookAble*, CQKVHookManagerHookAble*> arrHooks;
    POSITION pos = m_lstHooks.GetTailPosition();
    while (pos)
        arrHooks.Add(m_lstHooks.GetPrev(pos));
    for (int i = 0; i < arrHooks.GetSize(); i++)
    {
        CQKVHookManagerHookAble* pHook = arrHooks[i];
        if (!m_lstHooks.Find(pHook))
            continue;
        // OnHookMessage takes these by reference; fresh copies keep one hook-able's changes from
        // reaching the next.
        WPARAM wp = wParam;
        LPARAM lp = lParam;
        LRESULT lResult = 0;
        int nResult = pHook->OnHookMessage(NULL, nMessage, wp, lp, lResult);
        // An answer of 0 passes the key to the next hook-able. With 2 the walk stops and the key
        // goes on to the application; another nonzero answer stops it and the key is swallowed.
        if (nResult != 0)
            return nResult != 2;
    }
    return TRUE;
}

LRESULT CALLBACK QKVKeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    CQKVKeyboardManager* pManager = _qkvKeyboardManager.GetDataNA();
    HHOOK hHook = pManager ? pManager->m_hHookKeyboard : NULL;
    // Bit 31 of lParam marks a key being released; only presses reach the hook-ables.
    if (nCode != HC_ACTION || !pManager || pManager->m_lstHooks.GetCount() == 0 || (lParam & 0x80000000))
        return ::CallNextHookEx(hHook, nCode, wParam, lParam);

    // Bit 29 means Alt is down. Alt itself ends tracking, unless the mouse manager is locked. Its
    // first press is swallowed, while auto-repeats, which have bit 30 set, are passed on.
    if ((lParam & 0x20000000) && wParam == VK_MENU)
    {
        CQKVMouseManager* pMouseManager = _qkvMouseManager.GetData();
        if (pMouseManager && pMouseManager->GetLockCount() <= 0)
        {
            pMouseManager->SendTrackLost();
            if (!(lParam & 0x40000000))
                return 1;
            return ::CallNextHookEx(hHook, nCode, wParam, lParam);
        }
    }
    // Above zero while a hook-able is answering; a count rather than a flag, as a handler that
    // pumps messages can bring the hook in again.
    pManager->m_nKeyHookDepth++;
    const BOOL bUsed = pManager->ProcessKeyboardHooks(WM_KEYDOWN, wParam, lParam);
    pManager->m_nKeyHookDepth--;
    if (bUsed)
        return 1;
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

LRESULT CALLBACK QKVCallWndProcHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    CQKVKeyboardManager* pManager = _qkvKeyboardManager.GetDataNA();
    HHOOK hHook = pManager ? pManager->m_hHookCallWndProc : NULL;
    if (nCode == HC_ACTION)
    {
        CWPSTRUCT* pInfo = (CWPSTRUCT*)lParam;
        // A wParam of 0 means the application is being deactivated, so no bar may stay tracked
        // behind another program.
        if (pInfo->message == WM_ACTIVATEAPP && pInfo->wParam == 0)
        {
            CQKVMouseManager* pMouseManager = _qkvMouseManager.GetDataNA();
            if (pMouseManager)
                pMouseManager->SendTrackLost();
        }
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

BOOL AFXAPI QKVGetCaptureLoopMessage(MSG* pMsg, HWND hWndCapture)
{
    // WM_PAINT is retrieved only when nothing else is queued, so a steady run of mouse messages
    // would hold back repainting during a drag. Pending paints therefore go first.
    while (::PeekMessage(pMsg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE))
        ::DispatchMessage(pMsg);
    // Tested after the painting, since a dispatched handler may have taken the capture away; FALSE
    // tells the caller to end its loop.
    if (::GetCapture() != hWndCapture)
        return FALSE;
    // WM_QUIT is posted again so that the outer message loop sees it too.
    if (!::GetMessage(pMsg, NULL, 0, 0))
    {
        ::PostQuitMessage((int)pMsg->wParam);
        return FALSE;
    }
    return TRUE;
}
