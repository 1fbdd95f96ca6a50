/*
 * Lets a command bar control be dragged with the mouse in a private modal loop. Bars register as
 * targets beforehand; DoDragDrop then sets the drag state, takes the capture and runs RunLoop,
 * which hands each real mouse move to UpdateTargets. That method keeps m_pTarget on the bar that
 * accepted the control and tells bars about enter, over and leave, while UpdateCursor shows the
 * result a release would give. The state lives in members, so one object serves one drag at a
 * time.
 */
#include "commandbars/customize/QKVCustomizeDropSource.h"

#include <framework/Wnd.h>

#include "common/QKVResourceManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "QKVCommandBarsResource.h"

CQKVCustomizeDropSource::CQKVCustomizeDropSource(CQKVCommandBars* pCommandBars)
    : m_hwndCapture(NULL), m_pControl(NULL), m_bMove(FALSE), m_bCopyOnly(FALSE), m_pTarget(NULL), m_pSheet(NULL),
      m_pSheetContextMenu(NULL), m_ptStart(0, 0), m_hcurNoDrop(NULL), m_hcurMove(NULL), m_hcurCopy(NULL),
      m_pCommandBars(pCommandBars)
{
    CQKVResourceManager* pResources = QKVGetResourceManager();
    m_hcurNoDrop = pResources->LoadCursor(QKV_IDC_COMMANDBARS_DRAGNONE);
    m_hcurMove = pResources->LoadCursor(QKV_IDC_COMMANDBARS_DRAGMOVE);
    m_hcurCopy = pResources->LoadCursor(QKV_IDC_COMMANDBARS_DRAGCOPY);
}

CQKVCustomizeDropSource::~CQKVCustomizeDropSource()
{
}

void CQKVCustomizeDropSource::AddTarget(CQKVCommandBar* pCommandBar)
{
    // A bar is held once at most, which lets RemoveTarget stop at its first match. The list holds
    // plain pointers and owns nothing, so a bar must be removed before it is destroyed.
    if (!IsRegistered(pCommandBar))
        m_arrTargets.Add(pCommandBar);
}

void CQKVCustomizeDropSource::RemoveTarget(CQKVCommandBar* pCommandBar)
{
    // Forgotten without a leave call, so a bar that goes away during a drag is not called again
    // through m_pTarget.
    if (pCommandBar == m_pTarget)
        m_pTarget = NULL;
    for (int i = 0; i < m_arrTargets.GetSize(); i++)
    {
        if (m_arrTargets[i] == pCommandBar)
        {
            m_arrTargets.RemoveAt(i);
            return;
        }
    }
}

BOOL CQKVCustomizeDropSource::IsRegistered(CQKVCommandBar* pCommandBar) const
{
    for (int i = 0; i < m_arrTargets.GetSize(); i++)
        if (m_arrTargets[i] == pCommandBar)
            return TRUE;
    return FALSE;
}

int CQKVCustomizeDropSource::DoDragDrop(CQKVControl* pControl, BOOL bCopyOnly)
{
    // An attached sheet takes the capture in preference to the command bars' site window.
    CWnd* pCapture = m_pSheet ? m_pSheet : (m_pCommandBars ? m_pCommandBars->GetSite() : NULL);
    if (!m_pCommandBars || !pControl || !pCapture || !pCapture->GetSafeHwnd())
        return qkvDragNothing;

    m_hwndCapture = pCapture->GetSafeHwnd();
    m_pControl = pControl;
    m_bMove = FALSE;
    m_bCopyOnly = bCopyOnly;
    m_pTarget = NULL;
    ::GetCursorPos(&m_ptStart);
    // This reference keeps the control alive while the loop dispatches messages and the drop runs;
    // it is released only after the last use.
    pControl->InternalAddRef();
    ::SetCapture(m_hwndCapture);

    int nResult = RunLoop();

    // Covers the cancelled drags. After a drop m_pTarget is already NULL, so the bar gets no leave
    // call on top of its drop.
    LeaveTarget();
    // Another window may have taken the capture meanwhile, and it must not lose it here.
    if (::GetCapture() == m_hwndCapture)
        ::ReleaseCapture();
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    m_pControl = NULL;
    m_hwndCapture = NULL;
    pControl->InternalRelease();
    return nResult;
}

// The drag loop of a control dragged in customise mode: the bar under the mouse shows where the control
// would go, Ctrl switches between moving and copying, Escape, a right click or a lost capture cancel.
// Released over a bar, the control is dropped there and the answer says whether it was moved or
// copied; released over nothing after moving, the answer is "deleted", since dragging a control off
// its bar is how a user removes it.
int CQKVCustomizeDropSource::RunLoop()
{
    int nResult = qkvDragNothing;
    BOOL bMoved = FALSE, bReleased = FALSE;
    CPoint ptLast = m_ptStart;
    while (::GetCapture() == m_hwndCapture)
    {
        MSG msg;
        if (!QKVGetCaptureLoopMessage(&msg, m_hwndCapture))
            return qkvDragNothing;
        switch (msg.message)
        {
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                return qkvDragNothing;
            if (msg.wParam == VK_CONTROL)
            {
                m_bMove = FALSE;
                UpdateCursor();
            }
            continue;
        case WM_KEYUP:
            if (msg.wParam == VK_CONTROL)
            {
                m_bMove = TRUE;
                UpdateCursor();
            }
            continue;
        case WM_MOUSEMOVE:
        {
            // The casts keep the sign: left of the capture window, 0xFFF6 must read as -10, not
            // 65526.
            CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
            ::ClientToScreen(msg.hwnd, &pt);
            // Taking the capture, and the system, send moves that go nowhere: only a real move counts.
            if (pt == ptLast)
                continue;
            ptLast = pt;
            if (!bMoved)
            {
                bMoved = TRUE;
                CQKVCommandBar* pBar = m_pControl->GetParent();
                // On the first real move the control's own bar gets one drag-over call, before
                // UpdateTargets looks for a target.
                if (pBar && pBar->GetSafeHwnd())
                {
                    CPoint ptBar = pt;
                    pBar->ScreenToClient(&ptBar);
                    m_pControl->OnCustomizeDragOver(m_pControl, ptBar);
                }
            }
            // Read afresh from each move, so a Ctrl change whose key message never arrived is
            // still picked up.
            m_bMove = (msg.wParam & MK_CONTROL) == 0;
            UpdateTargets(pt);
            // A move without the left button means the release was missed, so it ends the drag
            // too.
            bReleased = (msg.wParam & MK_LBUTTON) == 0;
            // Provisional: it stands unless a target is found below. A click without movement
            // never gets here and yields qkvDragNothing.
            nResult = qkvDragDeleted;
            break;
        }
        case WM_LBUTTONUP:
            bReleased = TRUE;
            break;
        case WM_RBUTTONDOWN:
            return qkvDragNothing;
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
            continue;
        }
        // The breaks above leave only the switch; this one leaves the loop.
        if (bReleased)
            break;
    }
    if (!bReleased)
        return qkvDragNothing;   // the capture went elsewhere

    if (m_pTarget)
    {
        CQKVCommandBar* pTarget = m_pTarget;
        // Copy-only overrides the key state: with m_bMove TRUE and m_bCopyOnly TRUE the result is
        // qkvDragCopied.
        nResult = m_bMove && !m_bCopyOnly ? qkvDragMoved : qkvDragCopied;
        CPoint pt, ptStart = m_ptStart;
        ::GetCursorPos(&pt);
        pTarget->ScreenToClient(&pt);
        pTarget->ScreenToClient(&ptStart);
        // Cleared before the call so that the LeaveTarget in DoDragDrop finds nothing to leave.
        m_pTarget = NULL;
        pTarget->OnCustomizeDrop(m_pControl, nResult, pt, ptStart);
    }
    return nResult;
}

void CQKVCustomizeDropSource::LeaveTarget()
{
    CQKVCommandBar* pTarget = m_pTarget;
    m_pTarget = NULL;
    if (pTarget)
        pTarget->OnCustomizeDragLeave();
}

void CQKVCustomizeDropSource::UpdateTargets(CPoint ptScreen)
{
    HWND hwndUnder = ::WindowFromPoint(ptScreen);
    CQKVCommandBar* pFound = NULL;
    // Searched from the end, so the bar added last wins if several match.
    for (int i = (int)m_arrTargets.GetSize() - 1; i >= 0 && !pFound; i--)
    {
        CQKVCommandBar* pBar = m_arrTargets[i];
        HWND hWnd = pBar->GetSafeHwnd();
        if (!hWnd || !pBar->IsVisible())
            continue;
        CRect rc;
        ::GetWindowRect(hWnd, &rc);
        // The rectangle alone is not enough: a bar covered by another window at this point must
        // not match, hence the check on the window under the mouse.
        if (rc.PtInRect(ptScreen) && (hwndUnder == hWnd || ::IsChild(hWnd, hwndUnder)))
            pFound = pBar;
    }
    if (pFound && pFound == m_pTarget)
    {
        CPoint pt = ptScreen;
        pFound->ScreenToClient(&pt);
        pFound->OnCustomizeDragOver(m_pControl, pt);
    }
    else
    {
        LeaveTarget();
        if (pFound)
        {
            CPoint pt = ptScreen;
            pFound->ScreenToClient(&pt);
            // A bar that refuses does not become the target. It gets no leave call and is asked
            // again on the next move.
            if (pFound->OnCustomizeDragEnter(m_pControl, pt))
                m_pTarget = pFound;
        }
    }
    UpdateCursor();
}

void CQKVCustomizeDropSource::UpdateCursor()
{
    if (!m_pTarget)
        ::SetCursor(m_hcurNoDrop);
    else if (m_bMove && !m_bCopyOnly)
        ::SetCursor(m_hcurMove);
    else
        ::SetCursor(m_hcurCopy);
}
