// The modal capture loops of the tab manager: the click loop, the drag-to-reorder loop and the press
// loop of a navigate button. Each pumps and dispatches other messages itself, so anything may happen
// to the items meanwhile: the loops hold a reference on their item and check that it (or the button)
// still belongs to the manager before they act on it.
#include "tabmanager/QKVTabManager.h"

#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include <framework/Clock.h>

#include <vector>

namespace
{
enum CaptureMessage
{
    captureEnd,      // the capture went or the application quits: leave the loop
    captureMessage   // a message for the loop to look at
};

// The next message of a capture loop, taken while hWnd holds the mouse capture. A message that
// arrives after the capture went is dispatched and ends the loop.
CaptureMessage GetCaptureMessage(HWND hWnd, MSG& msg)
{
    if (::GetCapture() != hWnd)
        return captureEnd;
    if (!::GetMessage(&msg, NULL, 0, 0))
    {
        ::PostQuitMessage((int)msg.wParam);
        return captureEnd;
    }
    if (::GetCapture() != hWnd)
    {
        ::DispatchMessage(&msg);
        return captureEnd;
    }
    return captureMessage;
}

enum CaptureAction
{
    actionNone,      // swallowed (keys) or dispatched
    actionMove,      // the mouse moved: the point is updated
    actionRelease,   // the left button went up
    actionCancel     // cancel mode, the right button or Escape
};

// What a capture loop makes of a message; other messages are dispatched here.
CaptureAction TakeCaptureMessage(const MSG& msg, CPoint& pt)
{
    switch (msg.message)
    {
    case WM_CANCELMODE:
    case WM_RBUTTONDOWN:
        return actionCancel;
    case WM_KEYDOWN:
        return msg.wParam == VK_ESCAPE ? actionCancel : actionNone;
    case WM_MOUSEMOVE:
        pt = CPoint((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
        return actionMove;
    case WM_LBUTTONUP:
        return actionRelease;
    }
    ::DispatchMessage(&msg);
    return actionNone;
}

void EndCapture(HWND hWnd)
{
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
}
} // namespace

// Tracks a press on a tab until release: the tab shows pressed while the mouse is over it and is clicked
// only when released over it, and only if it still exists then.
void CQKVTabManager::TrackClick(CWnd* pWnd, CPoint point, CQKVTabManagerItem* pItem)
{
    HWND hWnd = pWnd->GetSafeHwnd();
    BOOL bHotTracking = GetPaintManager()->m_bHighlightHotTab;
    pItem->InternalAddRef();

    m_pPressed = pItem;
    if (bHotTracking)
        m_pHighlighted = pItem;
    Reposition();
    pWnd->SetCapture();

    BOOL bClicked = FALSE, bInside = TRUE;
    CPoint ptLast = point;
    MSG msg;
    while (GetCaptureMessage(hWnd, msg) == captureMessage)
    {
        CaptureAction action = TakeCaptureMessage(msg, ptLast);
        if (action == actionCancel)
            break;
        if (action == actionRelease)
        {
            bClicked = TRUE;
            break;
        }
        if (action == actionMove)
        {
            bInside = HasItem(pItem) && pItem->GetRect().PtInRect(ptLast);
            if (bHotTracking && (bInside ? pItem : NULL) != m_pHighlighted)
            {
                m_pHighlighted = bInside ? pItem : NULL;
                RedrawControl(pItem->GetRect(), TRUE);
            }
        }
    }

    EndCapture(hWnd);
    m_pPressed = NULL;
    PerformMouseMove(pWnd, ptLast);
    RedrawControl(NULL, FALSE);
    if (bClicked && bInside && HasItem(pItem))
        OnItemClick(pItem);
    pItem->InternalRelease();
}

BOOL CQKVTabManager::SwapWithItemAt(CQKVTabManagerItem* pItem, const std::vector<CRect>& arrTargets, CPoint pt)
{
    for (int j = 0; j < (int)arrTargets.size() && j < GetItemCount(); j++)
    {
        int nIndex = pItem->GetIndex();
        if (j == nIndex || !arrTargets[j].PtInRect(pt))
            continue;
        CQKVTabManagerItem* pOther = m_arrItems[j];
        m_arrItems[j] = pItem;
        m_arrItems[nIndex] = pOther;
        OnItemsChanged();
        OnItemsSwapped(pItem, pOther);
        return TRUE;
    }
    return FALSE;
}

// Drags a tab along its row to reorder it: while the mouse is captured the tab swaps places with the one
// whose place (as the tabs lay when the drag began, so swaps do not flicker back) it is over. On release
// the dragged tab is clicked, i.e. selected; the item is held in case the owner removes it meanwhile.
void CQKVTabManager::TrackItemReorder(CWnd* pWnd, CPoint point, CQKVTabManagerItem* pItem)
{
    HWND hWnd = pWnd->GetSafeHwnd();
    pItem->InternalAddRef();

    CQKVTabManagerItem* pSelected = m_pSelected;
    m_pSelected = pItem;
    if (GetPaintManager()->m_bHighlightHotTab)
        m_pHighlighted = pItem;
    Reposition();

    // The drop targets stay where the items lay when the drag began.
    std::vector<CRect> arrTargets;
    for (int i = 0; i < GetItemCount(); i++)
        arrTargets.push_back(m_arrItems[i]->GetRect());

    pWnd->SetCapture();
    CPoint ptLast = point;
    MSG msg;
    while (GetCaptureMessage(hWnd, msg) == captureMessage)
    {
        CaptureAction action = TakeCaptureMessage(msg, ptLast);
        if (action == actionCancel || action == actionRelease)
            break;
        if (action == actionMove && HasItem(pItem))
            SwapWithItemAt(pItem, arrTargets, ptLast);
    }

    EndCapture(hWnd);
    PerformMouseMove(pWnd, ptLast);
    m_pSelected = HasItem(pSelected) ? pSelected : NULL;
    if (HasItem(pItem))
        OnItemClick(pItem);
    pItem->InternalRelease();
}

/////////////////////////////////////////////////////////////////////////////
// The press loop of a navigate button

// Tracks a press on a navigation button until release: while held, the button's repeating action runs
// about every 20 ms, and when released over it the click runs once. The click runs last because closing
// a tab may delete the button; the tab is held so its presence can be checked meanwhile.
void CQKVTabManagerNavigateButton::PerformClick(CWnd* pWnd, CPoint pt)
{
    if (::GetCapture() != NULL || !m_bEnabled)
        return;

    HWND hWnd = pWnd->GetSafeHwnd();
    CQKVTabManager* pManager = m_pManager;
    // A tab's close button goes with its tab; the reference keeps the tab, and the button's presence
    // in it is checked by address only.
    CQKVTabManagerItem* pItem = m_pItem;
    if (pItem)
        pItem->InternalAddRef();
    auto IsAlive = [&]() {
        if (pItem == NULL)
            return TRUE;
        for (int i = 0; i < pItem->GetNavigateButtonCount(); i++)
        {
            if (pItem->GetNavigateButton(i) == this)
                return TRUE;
        }
        return FALSE;
    };

    pWnd->SetCapture();
    DWORD dwTick = AfxGetTickCount();
    BOOL bClicked = FALSE, bAlive = TRUE;
    CPoint ptLast = pt;
    while (::GetCapture() == hWnd && (bAlive = IsAlive()))
    {
        if (m_bEnabled && AfxGetTickCount() - dwTick > 20)
        {
            dwTick = AfxGetTickCount();
            OnExecute(TRUE);
        }
        BOOL bPressed = m_rcButton.PtInRect(ptLast);
        if (bPressed != m_bPressed)
        {
            m_bPressed = bPressed;
            pManager->RedrawControl(m_rcButton, TRUE);
        }

        // Wait for input rather than spin; the wait bounds the auto-repeat period.
        MSG msg;
        if (!::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE))
        {
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
            continue;
        }
        if (GetCaptureMessage(hWnd, msg) == captureEnd)
            break;
        CaptureAction action = TakeCaptureMessage(msg, ptLast);
        if (action == actionCancel)
            break;
        if (action == actionRelease)
        {
            bClicked = m_bPressed;
            break;
        }
    }

    EndCapture(hWnd);
    bAlive = bAlive && IsAlive();
    if (bAlive)
        m_bPressed = FALSE;
    pManager->PerformMouseMove(pWnd, ptLast);
    pManager->RedrawControl(NULL, FALSE);
    // Last: closing a tab may delete this button.
    if (bAlive && bClicked)
        OnExecute(FALSE);
    if (pItem)
        pItem->InternalRelease();
}
