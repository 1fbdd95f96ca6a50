#include "dockingpane/QKVDockingPaneContext.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVMonitorHelper.h"
#include "tabmanager/QKVTabPaintManager.h"

#include <framework/Frame.h>
#include <framework/WinApp.h>

#include <algorithm>
#include <cmath>

namespace
{
// Moves closer than this (in x or in y) to the press point do not start the drag.
const int kDragThreshold = 4;
const int kKeyboardStep = 10;
// The sides of a floating rectangle that stay on the work area.
const int kStayOnScreen = 10;
const int kSideDockDistance = 9;

CRect ScreenRectOf(CWnd* pWnd)
{
    CRect rc(0, 0, 0, 0);
    if (pWnd && pWnd->GetSafeHwnd())
        ::GetWindowRect(pWnd->GetSafeHwnd(), &rc);
    return rc;
}

BOOL IsWindowShown(HWND hWnd) { return hWnd && ::IsWindowVisible(hWnd); }

template <class T>
void DeleteAll(CMap<UINT, UINT, T*, T*>& map)
{
    POSITION pos = map.GetStartPosition();
    while (pos)
    {
        UINT nKey;
        T* p;
        map.GetNextAssoc(pos, nKey, p);
        delete p;
    }
    map.RemoveAll();
}
}

void CQKVDockingPaneContext::ShowWindowAt(CWnd& wnd, CRect rc, UINT nFlags)
{
    if (wnd.IsWindowVisible())
    {
        wnd.SetWindowPos(NULL, rc.left, rc.top, rc.Width(), rc.Height(), nFlags);
        return;
    }
    // A hidden window uncovers nothing and has no frame to draw: shown without the system's redrawing (a
    // frame paint and an erase, each a round trip to the display), it only asks for its own paint.
    wnd.SetWindowPos(NULL, rc.left, rc.top, rc.Width(), rc.Height(), nFlags | SWP_NOREDRAW);
    wnd.Invalidate(FALSE);
}

void CQKVDockingPaneContext::HideWindow(CWnd& wnd)
{
    if (wnd.GetSafeHwnd())
        wnd.SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

LRESULT CQKVDockingPaneContextAlphaWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(rc, ::GetSysColor(COLOR_HIGHLIGHT));
        return 0;
    }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CQKVDockingPaneContext::CQKVDockingPaneContext()
    : m_pfnSetLayeredWindowAttributes(NULL), m_bUseStickers(FALSE), m_bUseAlpha(FALSE), m_rcPreviewBody(0, 0, 0, 0),
      m_rcPreviewTab(0, 0, 0, 0), m_rcSticker(0, 0, 0, 0), m_pStickerTarget(NULL), m_pLastStickerTarget(NULL),
      m_pStickerWnd(NULL), m_ptLast(0, 0), m_ptStart(0, 0), m_bMoved(FALSE), m_rcDrag(0, 0, 0, 0),
      m_rcRaw(0, 0, 0, 0), m_pManager(NULL), m_pNode(NULL),
      m_bKeyboardMode(FALSE), m_bLiveMode(FALSE), m_pTarget(NULL), m_rcDock(0, 0, 0, 0), m_bLastAttach(FALSE),
      m_bAttach(FALSE), m_bSideDock(FALSE), m_bCanFloat(TRUE), m_bCanDock(TRUE), m_rcLastFeedback(0, 0, 0, 0),
      m_mapRegions(10), m_nDirection(-1), m_pDC(NULL), m_bDesktopLocked(FALSE),
      m_rcPrimaryWork(0, 0, 0, 0)
{
    if (HMODULE hUser32 = ::GetModuleHandleA("USER32"))
        m_pfnSetLayeredWindowAttributes =
            reinterpret_cast<PFNSETLAYEREDWINDOWATTRIBUTES>(::GetProcAddress(hUser32, "SetLayeredWindowAttributes"));
}

CQKVDockingPaneContext::~CQKVDockingPaneContext()
{
    DeleteStickerCaches();
    DestroyStickers();
    DestroyPreview();
}

CQKVDockingPaneMiniWnd* CQKVDockingPaneContext::GetFloatingFrame(CQKVDockingPaneBase* pNode) const
{
    return pNode ? dynamic_cast<CQKVDockingPaneMiniWnd*>(pNode->GetDockingSite()) : NULL;
}

// Starts dragging a pane, tab group or floating frame from the point (x, y). A docked pane or group is
// dragged at the size it would float at, so the outline shows what dropping it in the open will give.
void CQKVDockingPaneContext::Drag(CQKVDockingPaneBase* pNode, int x, int y)
{
    if (pNode == NULL || m_pManager == NULL)
        return;
    CRect rc = pNode->GetWindowRect();
    int nType = pNode->GetType();
    if ((nType == qkvPaneTypeDockingPane || nType == qkvPaneTypeTabbedContainer) && pNode->GetDockingSite() &&
        GetFloatingFrame(pNode) == NULL)
    {
        // A docked node floats at the size it had floating last time, else at its docking size.
        CQKVDockingPane* pPane = nType == qkvPaneTypeDockingPane
                                     ? CQKVDockingPane::FromNode(pNode)
                                     : CQKVDockingPaneTabbedContainer::FromNode(pNode)->GetSelected();
        if (pPane)
        {
            CQKVDockingPaneBase* pHolder = m_pManager->FindPaneHolder(pPane, TRUE);
            if (pHolder == NULL)
            {
                CSize sz = pPane->GetDockingSize();
                rc = CRect(rc.TopLeft(), sz);
            }
            else if (CQKVDockingPaneMiniWnd* pFrame = GetFloatingFrame(pHolder))
            {
                CRect rcFrame = ScreenRectOf(pFrame);
                if (pFrame->GetSafeHwnd() == NULL)
                    rcFrame = pFrame->CQKVDockingPaneBase::GetPaneWindowRect();
                rc = CRect(rc.TopLeft(), rcFrame.Size());
            }
        }
    }
    BeginDrag(pNode, CPoint(x, y), rc);
}

// Prepares a docking drag of a node from a point and rectangle (from the keyboard, the cursor is put on the
// rectangle's caption), keeping the rectangle under the cursor and reading what the node's panes allow:
// floating, docking, attaching. Returns FALSE when a drag cannot start now.
BOOL CQKVDockingPaneContext::InitDrag(CQKVDockingPaneBase* pNode, CPoint pt, CRect rc)
{
    if (pNode == NULL || m_pManager == NULL)
        return FALSE;
    m_bKeyboardMode = pt.x == -1 && pt.y == -1;
    if (m_bKeyboardMode)
    {
        pt = CPoint((rc.left + rc.right) / 2, rc.top + 15);
        ::SetCursorPos(pt.x, pt.y);
    }
    m_ptStart = m_ptLast = pt;
    m_bMoved = FALSE;
    // The rectangle stays under the cursor.
    if (pt.x < rc.left || pt.x > rc.right)
        rc.OffsetRect(pt.x < rc.left ? pt.x - rc.left - 6 : pt.x - rc.right + 6, 0);
    if (pt.y < rc.top || pt.y > rc.bottom)
        rc.OffsetRect(0, pt.y < rc.top ? pt.y - rc.top - 6 : pt.y - rc.bottom + 6);
    m_rcDrag = m_rcRaw = rc;
    m_pNode = pNode;
    ReadMonitors();
    m_pTarget = m_pStickerTarget = NULL;
    m_bAttach = m_bSideDock = FALSE;
    m_bCanFloat = m_bCanDock = TRUE;
    m_nDirection = -1;
    m_rcDock.SetRectEmpty();
    m_bUseAlpha = m_pManager->IsAlphaDockingContext() && m_pfnSetLayeredWindowAttributes != NULL;
    m_bUseStickers = m_pManager->IsShowDockingContextStickers() && m_bUseAlpha;

    CQKVDockingPaneBaseList lst;
    pNode->FindPane(qkvPaneTypeDockingPane, &lst);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = CQKVDockingPane::FromNode(lst.GetNext(pos));
        DWORD dwOptions = pPane->GetOptions();
        if (m_pManager->NotifyAction(qkvDockActionFloating, pPane) || (dwOptions & qkvPaneNoFloat))
            m_bCanFloat = FALSE;
        if (dwOptions & qkvPaneNoDock)
            m_bCanDock = FALSE;
    }
    if (m_pManager->IsShowMoveCursor())
        ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
    return ::GetCapture() == NULL && m_pManager->GetSite() && m_pManager->GetSite()->GetSafeHwnd();
}

void CQKVDockingPaneContext::BeginDrag(CQKVDockingPaneBase* pNode, CPoint pt, CRect rc)
{
    if (!InitDrag(pNode, pt, rc))
    {
        m_pNode = NULL;
        return;
    }
    InitLoop();
    Track();
}

BOOL CQKVDockingPaneContext::DispatchPendingPaint()
{
    // Windows stay drawn while the desktop is locked; a window that never validates cannot hold the loop.
    MSG msg;
    for (int i = 0; i < 1000 && ::PeekMessage(&msg, NULL, WM_PAINT, WM_PAINT, PM_NOREMOVE); i++)
    {
        if (!::GetMessage(&msg, NULL, WM_PAINT, WM_PAINT))
        {
            AfxPostQuitMessage((int)msg.wParam);
            return FALSE;
        }
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

void CQKVDockingPaneContext::LockDesktop()
{
    CWnd* pDesktop = CWnd::GetDesktopWindow();
    m_bDesktopLocked = ::LockWindowUpdate(pDesktop->GetSafeHwnd());
    HDC hDC = ::GetDCEx(pDesktop->GetSafeHwnd(), NULL,
                        DCX_WINDOW | DCX_CACHE | (m_bDesktopLocked ? DCX_LOCKWINDOWUPDATE : 0));
    m_pDC = hDC ? CDC::FromHandle(hDC) : NULL;
}

void CQKVDockingPaneContext::UnlockDesktop()
{
    if (m_bDesktopLocked)
        ::LockWindowUpdate(NULL);
    m_bDesktopLocked = FALSE;
    if (m_pDC)
        ::ReleaseDC(::GetDesktopWindow(), m_pDC->GetSafeHdc());
    m_pDC = NULL;
}

void CQKVDockingPaneContext::InitLoop()
{
    m_rcLastFeedback.SetRectEmpty();
    m_bLastAttach = FALSE;
    m_rcSticker.SetRectEmpty();
    m_pStickerTarget = m_pLastStickerTarget = NULL;
    m_bLiveMode = FALSE;
    if (m_bUseAlpha)
        return;
    if (!DispatchPendingPaint())
        return;
    LockDesktop();
}

// The modal loop of a docking drag: pumps messages while the site holds the capture and follows the
// mouse; the arrow keys move the cursor in steps and Ctrl re-judges the target at once. A release drops,
// Escape or losing the capture cancels.
void CQKVDockingPaneContext::Track()
{
    CWnd* pSite = m_pManager->GetSite();
    HWND hwndSite = pSite->GetSafeHwnd();
    ::SetCapture(hwndSite);
    BOOL bCommit = FALSE;
    while (::GetCapture() == hwndSite)
    {
        if (!DispatchPendingPaint())
            break;
        MSG msg;
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            AfxPostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_LBUTTONUP)
        {
            bCommit = TRUE;
            break;
        }
        if (msg.message == WM_MOUSEMOVE)
        {
            if (m_bMoved || abs(msg.pt.x - m_ptStart.x) > kDragThreshold || abs(msg.pt.y - m_ptStart.y) > kDragThreshold)
            {
                Move(msg.pt.x, msg.pt.y);
                m_ptStart = CPoint(0, 0);
            }
            continue;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
        {
            if (m_bKeyboardMode && msg.message == WM_KEYDOWN)
            {
                if (msg.wParam == VK_RETURN)
                {
                    bCommit = TRUE;
                    break;
                }
                if (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT || msg.wParam == VK_UP || msg.wParam == VK_DOWN)
                {
                    CPoint pt = m_ptLast;
                    pt.x += msg.wParam == VK_LEFT ? -kKeyboardStep : msg.wParam == VK_RIGHT ? kKeyboardStep : 0;
                    pt.y += msg.wParam == VK_UP ? -kKeyboardStep : msg.wParam == VK_DOWN ? kKeyboardStep : 0;
                    CRect rcWork = CQKVMonitorHelper().GetWorkAreaFromPoint(pt);
                    pt.x = std::max((int)rcWork.left, std::min((int)pt.x, (int)rcWork.right - 1));
                    pt.y = std::max((int)rcWork.top, std::min((int)pt.y, (int)rcWork.bottom - 1));
                    ::SetCursorPos(pt.x, pt.y);
                    Move(pt.x, pt.y);
                    m_ptStart = CPoint(0, 0);
                }
            }
            if (msg.wParam == VK_CONTROL)
            {
                Move(m_ptLast.x, m_ptLast.y);
                m_ptStart = CPoint(0, 0);
            }
            else if (msg.wParam == VK_ESCAPE)
            {
                break;
            }
            continue;
        }
        ::DispatchMessage(&msg);
    }
    EndDrag(bCommit);
}

// Ends a docking drag: on a committed drag that moved, the node joins the target group, docks beside the
// target or the client area, or floats at the drag rectangle; then every pane it held is told the action.
void CQKVDockingPaneContext::EndDrag(BOOL bCommit)
{
    CancelLoop();
    CQKVDockingPaneBase* pNode = m_pNode;
    m_pNode = NULL;
    if (!bCommit || !m_bMoved || pNode == NULL)
        return;

    CQKVDockingPaneBaseList lst;
    pNode->FindPane(qkvPaneTypeDockingPane, &lst);
    int nAction;
    int direction = m_nDirection;
    if (m_bAttach && m_pTarget)
    {
        m_pManager->AttachPane(pNode, m_pTarget);
        nAction = qkvDockActionAttached;
    }
    else if (m_bSideDock && m_pTarget && m_pTarget == m_pManager->GetClientPane())
    {
        CRect rc(m_rcDock);
        CRect rcClient = m_pTarget->GetWindowRect();
        rc.OffsetRect(-rcClient.left, -rcClient.top);
        CQKVDockingPaneSidePanelHolder* pPanel =
            pNode->GetContainer() ? dynamic_cast<CQKVDockingPaneSidePanelHolder*>(pNode->GetContainer()) : NULL;
        if (pPanel)
            pPanel->MoveTo(direction, rc);
        else
            m_pManager->DockSidePanel(pNode, direction, rc);
        nAction = qkvDockActionDocked;
    }
    else if (m_pTarget)
    {
        direction = m_pManager->MirrorDirection(direction);
        m_pManager->DockPane(pNode, direction, m_pTarget);
        m_pManager->EnsureVisible(m_pTarget);
        nAction = qkvDockActionDocked;
    }
    else
    {
        if (!m_bCanFloat)
            return;
        CRect rc(m_rcDrag);
        CRect rcWork = CQKVMonitorHelper().GetWorkAreaFromRect(rc);
        if (rc.top < rcWork.top)
            rc.OffsetRect(0, rcWork.top - rc.top);
        CQKVDockingPaneMiniWnd* pFrame = GetFloatingFrame(pNode);
        if (pFrame && pFrame->GetTopContainer() == CQKVDockingPaneSplitterContainer::FromNode(pNode))
            pFrame->MoveWindow(rc, TRUE);
        else
            m_pManager->FloatPane(pNode, rc);
        nAction = qkvDockActionFloated;
    }
    POSITION pos = lst.GetHeadPosition();
    while (pos)
        m_pManager->NotifyAction(nAction, CQKVDockingPane::FromNode(lst.GetNext(pos)), m_pTarget, direction);
}

void CQKVDockingPaneContext::CancelLoop()
{
    if (::GetCapture() && m_pManager->GetSite() && ::GetCapture() == m_pManager->GetSite()->GetSafeHwnd())
        ::ReleaseCapture();
    if (m_bUseAlpha)
    {
        DestroyPreview();
        DestroyStickers();
    }
    else
    {
        if (m_pDC)
            UpdateDragFeedback(TRUE);
        UnlockDesktop();
    }
    DeleteStickerCaches();
    m_bLiveMode = FALSE;
}

void CQKVDockingPaneContext::KeepRectOnScreen(CRect& rc, const CRect& rcWork)
{
    if (rcWork.bottom - rc.top < kStayOnScreen)
        rc.OffsetRect(0, rcWork.bottom - kStayOnScreen - rc.top);
    if (rc.bottom - rcWork.top < kStayOnScreen)
        rc.OffsetRect(0, rcWork.top + kStayOnScreen - rc.bottom);
    if (rcWork.right - rc.left < kStayOnScreen)
        rc.OffsetRect(rcWork.right - kStayOnScreen - rc.left, 0);
    if (rc.right - rcWork.left < kStayOnScreen)
        rc.OffsetRect(rcWork.left + kStayOnScreen - rc.right, 0);
}

void CQKVDockingPaneContext::DeleteStickerCaches()
{
    DeleteAll(m_mapRegions);
    DeleteAll(m_mapPictures);
}

// Follows the mouse during a docking drag: moves the drag rectangle but keeps part of it on a work area,
// finds the new dock target and sticker, and updates the feedback. Once anything moved, a release
// carries the drop out.
void CQKVDockingPaneContext::Move(int x, int y)
{
    m_rcRaw.OffsetRect(x - m_ptLast.x, y - m_ptLast.y);
    CRect rcWork = GetWorkAreaOf(m_rcDrag);
    CRect rcTest;
    if (rcTest.IntersectRect(m_rcRaw, rcWork))
        m_rcDrag = m_rcRaw;

    KeepRectOnScreen(m_rcDrag, GetWorkAreaOf(m_rcDrag));

    if (!m_rcDrag.IsRectEmpty() && m_pManager->IsStickyFloatingFrames())
        AdjustMovingRect(m_rcDrag);

    m_pTarget = NULL;
    m_bAttach = FALSE;
    m_rcSticker.SetRectEmpty();
    m_pStickerTarget = NULL;
    m_bSideDock = FALSE;

    if (::GetKeyState(VK_CONTROL) >= 0 && m_bCanDock)
        FindDockTarget(x, y);
    m_ptLast = CPoint(x, y);
    // Something moved: a release from here on carries the drop out.
    m_bMoved = TRUE;

    if (m_bUseStickers)
    {
        // The preview is made before the sticker window, so that the stickers (top-most too) lie over it.
        if (m_pStickerWnd == NULL)
            CreateAlphaWnd(m_wndPreview);
        UpdateStickers();
        UINT nHit = AreStickersShown() ? m_pStickerWnd->HitTest(CPoint(x, y)) : 0;
        BOOL bAllowed = FALSE;
        if (nHit)
        {
            UINT nPart = nHit & ~qkvStickerCross;
            CQKVDockingPaneBase* pTarget;
            if (nHit & qkvStickerCross)
            {
                pTarget = m_pStickerTarget;
                m_rcDock = m_rcSticker;
            }
            else
            {
                pTarget = m_pManager->GetTopContainer();
                m_rcDock = pTarget ? pTarget->GetWindowRect() : CRect(0, 0, 0, 0);
            }
            m_pTarget = pTarget;
            m_bAttach = FALSE;
            m_bSideDock = FALSE;
            if (nPart == qkvStickerCenter)
            {
                m_bAttach = TRUE;
                if (pTarget == NULL || !CanAttach(pTarget))
                {
                    m_pTarget = NULL;
                    m_bAttach = FALSE;
                }
            }
            else
            {
                m_nDirection = nPart == qkvStickerLeft    ? 0
                               : nPart == qkvStickerRight ? 1
                               : nPart == qkvStickerTop   ? 2
                                                          : 3;
                if (pTarget && CanDock(pTarget, m_nDirection))
                    m_rcDock = m_pManager->GetDockingRect(m_pNode, m_nDirection, pTarget);
                else
                    m_pTarget = NULL;
            }
            bAllowed = m_pTarget != NULL;
        }
        UINT nHighlight = bAllowed ? nHit : 0;
        if (m_pStickerWnd && m_pStickerWnd->m_nHighlighted != nHighlight)
        {
            m_pStickerWnd->InvalidatePart(m_pStickerWnd->m_nHighlighted);
            m_pStickerWnd->m_nHighlighted = nHighlight;
            m_pStickerWnd->InvalidatePart(nHighlight);
        }
        if (m_pStickerWnd)
            m_pStickerWnd->DrawChanges();
    }
    UpdateDragFeedback(FALSE);
}

// Finds where a dragged pane would dock for the cursor: over a floating frame it joins that frame; else
// over a docked group its sides or centre, then the edges of the client area and of the whole site.
// The result is kept in the drag's target, direction and rectangle.
void CQKVDockingPaneContext::FindDockTarget(int x, int y)
{
    CPoint pt(x, y);
    CQKVDockingPaneLayout* pLayout = m_pManager->GetCurrentLayout();
    if (pLayout == NULL || m_pNode == NULL)
        return;
    CQKVDockingPaneInfoList& lstPanes = m_pManager->GetPaneList();

    // Floating frames first: nothing over a floating frame docks beside the frame itself.
    CQKVDockingPaneBase* pFloating = NULL;
    POSITION pos = lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = lstPanes.GetNext(pos).pPane;
        CQKVDockingPaneBase* pContainer = pPane ? pPane->GetContainer() : NULL;
        if (pContainer == NULL || pContainer->GetType() != qkvPaneTypeTabbedContainer ||
            pContainer->GetContainer() == NULL ||
            pContainer->GetContainer()->GetType() != qkvPaneTypeSplitterContainer ||
            !IsWindowShown(pContainer->GetPaneHwnd()) || m_pNode->ContainsPane(pContainer) ||
            !pContainer->GetWindowRect().PtInRect(pt) || !pPane->IsFloating())
            continue;
        if (pFloating == NULL || IsPreferredTarget(pFloating, pContainer))
            pFloating = pContainer;
    }

    pos = lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = lstPanes.GetNext(pos).pPane;
        if (pPane == NULL || (pPane->GetOptions() & qkvPaneNoDock))
            continue;
        CQKVDockingPaneTabbedContainer* pContainer =
            pPane->GetContainer() ? CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer()) : NULL;
        if (pContainer == NULL || (pFloating && pContainer != pFloating))
            continue;
        CQKVDockingPaneBase* pParent = pContainer->GetContainer();
        if (pParent == NULL ||
            (pParent->GetType() != qkvPaneTypeSplitterContainer && pParent->GetType() != qkvPaneTypeSidePanel))
            continue;
        if (!IsWindowShown(pContainer->GetSafeHwnd()) || m_pNode->ContainsPane(pContainer))
            continue;
        CRect rc = pContainer->CQKVDockingPaneBase::GetWindowRect();
        m_rcDock = rc;
        if (pContainer->IsDockingHitArea(rc, pt) && CanAttach(pContainer))
        {
            m_pTarget = pContainer;
            m_bAttach = TRUE;
            m_pStickerTarget = NULL;
            m_rcSticker.SetRectEmpty();
            return;
        }
        if (pParent->GetType() == qkvPaneTypeSidePanel)
            continue;
        if (m_bUseStickers)
        {
            if (rc.PtInRect(pt) && (m_pStickerTarget == NULL || IsPreferredTarget(m_pStickerTarget, pContainer)))
            {
                m_pStickerTarget = pContainer;
                m_rcSticker = rc;
            }
        }
        else if (FindEdgeTarget(rc, pt, pContainer, TRUE))
        {
            return;
        }
    }
    if (pFloating)
        return;

    CQKVDockingPaneBase* pClient = m_pManager->GetClientPane();
    CQKVDockingPaneBase* pTop = m_pManager->GetTopContainer();
    if (m_pManager->IsSidePanelDocking() && pClient && FindSideDockTarget(pClient, m_rcDrag))
    {
        m_bSideDock = TRUE;
        return;
    }
    CRect rcClient = pClient ? pClient->GetWindowRect() : CRect(0, 0, 0, 0);
    CRect rcTop = pTop ? pTop->GetWindowRect() : CRect(0, 0, 0, 0);
    if (m_bUseStickers)
    {
        if (m_pStickerTarget || !m_rcSticker.IsRectEmpty())
            return;
        if (rcClient.PtInRect(pt))
        {
            m_rcSticker = rcClient;
            m_pStickerTarget = pClient;
        }
        else if (rcTop.PtInRect(pt))
        {
            m_rcSticker = rcTop;
        }
        return;
    }
    m_rcDock = rcClient;
    if (pClient && FindEdgeTarget(rcClient, pt, pClient, TRUE))
        return;
    m_rcDock = rcTop;
    if (pTop)
        FindEdgeTarget(rcTop, pt, pTop, FALSE);
}

BOOL CQKVDockingPaneContext::IsPreferredTarget(CQKVDockingPaneBase* pCurrent, CQKVDockingPaneBase* pCandidate) const
{
    CQKVDockingPaneMiniWnd* pCurrentFrame = GetFloatingFrame(pCurrent);
    if (pCurrentFrame == NULL)
        return TRUE;
    CQKVDockingPaneMiniWnd* pCandidateFrame = GetFloatingFrame(pCandidate);
    if (pCandidateFrame == NULL)
        return FALSE;
    // The candidate wins unless its frame lies below the current one.
    for (HWND h = ::GetWindow(pCurrentFrame->GetSafeHwnd(), GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (h == pCandidateFrame->GetSafeHwnd())
            return FALSE;
    return TRUE;
}

// Tests whether the point lies near one edge of rc (inside it, or within 20 pixels outside), and if the
// node may dock there makes it the drop target. A pane that may not float docks at the nearest edge
// wherever the point is inside.
BOOL CQKVDockingPaneContext::FindEdgeTarget(CRect rc, CPoint pt, CQKVDockingPaneBase* pNode, BOOL bInside)
{
    double dThreshold = 20.0, dFactor = 1.0;
    if (bInside && !m_bCanFloat)
    {
        // A pane that may not float docks at the nearest edge, judged in proportion to the shape.
        dThreshold = 32000.0;
        if (rc.Width() > 1 && rc.Height() > 1)
            dFactor = (double)rc.Height() / rc.Width();
    }
    if (rc.IsRectEmpty())
        return FALSE;
    CRect rcHit(rc);
    if (!bInside)
        rcHit.InflateRect(20, 20);
    if (!rcHit.PtInRect(pt))
        return FALSE;

    double dBest = dThreshold;
    int direction = -1;
    struct Edge
    {
        double dDistance;
        BOOL bSide;
        int direction;
    } edges[4] = {
        {(double)abs(pt.y - rc.top), bInside ? pt.y >= rc.top : pt.y <= rc.top, qkvDockTopOf},
        {(double)abs(rc.bottom - pt.y), bInside ? pt.y <= rc.bottom : pt.y >= rc.bottom, qkvDockBottomOf},
        {abs(pt.x - rc.left) * dFactor, bInside ? pt.x >= rc.left : pt.x <= rc.left, qkvDockLeftOf},
        {abs(rc.right - pt.x) * dFactor, bInside ? pt.x <= rc.right : pt.x >= rc.right, qkvDockRightOf},
    };
    for (const Edge& edge : edges)
    {
        if (edge.bSide && edge.dDistance < dBest)
        {
            dBest = edge.dDistance;
            direction = edge.direction;
        }
    }
    if (direction == -1 || !CanDock(pNode, direction))
        return FALSE;
    m_nDirection = direction;
    m_rcDock = m_pManager->GetDockingRect(m_pNode, direction, pNode);
    m_pTarget = pNode;
    return TRUE;
}

// Side-panel docking: a drag whose edge comes within kSideDockDistance of the same edge of the client
// area (inside the side-panel margins) docks to that side, the nearest edge winning. The dock rectangle
// is the dragged one moved flush against that edge.
BOOL CQKVDockingPaneContext::FindSideDockTarget(CQKVDockingPaneBase* pClient, CRect rcDrag)
{
    CRect rcClient = pClient->GetWindowRect();
    CRect rcMargins = m_pManager->GetSidePanelMargins();
    rcClient.DeflateRect(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom);
    CRect rcTest;
    if (rcClient.IsRectEmpty() || rcDrag.IsRectEmpty() || !rcTest.IntersectRect(rcClient, rcDrag))
        return FALSE;
    int nBest = kSideDockDistance + 1;
    int direction = -1;
    CSize szOffset(0, 0);
    struct Edge
    {
        int nDistance;
        int direction;
        CSize szOffset;
    } edges[4] = {
        {abs(rcDrag.top - rcClient.top), qkvDockTopOf, CSize(0, rcClient.top - rcDrag.top)},
        {abs(rcDrag.bottom - rcClient.bottom), qkvDockBottomOf, CSize(0, rcClient.bottom - rcDrag.bottom)},
        {abs(rcDrag.left - rcClient.left), qkvDockLeftOf, CSize(rcClient.left - rcDrag.left, 0)},
        {abs(rcDrag.right - rcClient.right), qkvDockRightOf, CSize(rcClient.right - rcDrag.right, 0)},
    };
    for (const Edge& edge : edges)
    {
        if (edge.nDistance < nBest)
        {
            nBest = edge.nDistance;
            direction = edge.direction;
            szOffset = edge.szOffset;
        }
    }
    if (direction == -1)
        return FALSE;
    m_nDirection = direction;
    m_rcDock = rcDrag;
    m_rcDock.OffsetRect(szOffset);
    if (!CanDock(pClient, direction))
        return FALSE;
    m_pTarget = pClient;
    return TRUE;
}

BOOL CQKVDockingPaneContext::CanDock(CQKVDockingPaneBase* pTarget, int direction)
{
    CQKVDockingPaneBaseList lst;
    m_pNode->FindPane(qkvPaneTypeDockingPane, &lst);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
        if (m_pManager->NotifyAction(qkvDockActionDocking, CQKVDockingPane::FromNode(lst.GetNext(pos)), pTarget,
                                     direction))
            return FALSE;
    return TRUE;
}

BOOL CQKVDockingPaneContext::CanAttach(CQKVDockingPaneBase* pTarget)
{
    CQKVDockingPaneBaseList lst;
    m_pNode->FindPane(qkvPaneTypeDockingPane, &lst);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
        if (m_pManager->NotifyAction(qkvDockActionAttaching, CQKVDockingPane::FromNode(lst.GetNext(pos)), pTarget, 0))
            return FALSE;
    return TRUE;
}

void CQKVDockingPaneContext::ReadMonitors()
{
    m_arMonitors.clear();
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &m_rcPrimaryWork, 0);
    auto AddMonitor = [](HMONITOR hMonitor, HDC, LPRECT, LPARAM lParam) -> BOOL {
        MONITORINFO info = {};
        info.cbSize = sizeof(MONITORINFO);
        if (::GetMonitorInfo(hMonitor, &info))
            ((std::vector<MonitorAreas>*)lParam)->push_back({CRect(info.rcMonitor), CRect(info.rcWork)});
        return TRUE;
    };
    ::EnumDisplayMonitors(NULL, NULL, AddMonitor, (LPARAM)&m_arMonitors);
}

CRect CQKVDockingPaneContext::GetWorkAreaOf(const CRect& rc) const
{
    if (m_arMonitors.empty() || rc.IsRectEmpty())
        return CQKVMonitorHelper().GetWorkAreaFromRect(rc);
    const MonitorAreas* pBest = NULL;
    LONGLONG nBest = 0;
    for (const MonitorAreas& m : m_arMonitors)
    {
        CRect rcCommon;
        if (!rcCommon.IntersectRect(rc, m.rcMonitor))
            continue;
        LONGLONG nArea = (LONGLONG)rcCommon.Width() * rcCommon.Height();
        if (nArea > nBest)
        {
            nBest = nArea;
            pBest = &m;
        }
    }
    return pBest ? pBest->rcWork : m_rcPrimaryWork;
}

void CQKVDockingPaneContext::AdjustMovingRect(CRect& rc)
{
    int d = m_pManager->GetSnapDistance();
    CRect rcWork = GetWorkAreaOf(rc);
    if (abs(rcWork.top - rc.top) < d)
        rc.OffsetRect(0, rcWork.top - rc.top);
    if (abs(rcWork.bottom - rc.bottom) < d)
        rc.OffsetRect(0, rcWork.bottom - rc.bottom);
    if (abs(rcWork.right - rc.right) < d)
        rc.OffsetRect(rcWork.right - rc.right, 0);
    if (abs(rcWork.left - rc.left) < d)
        rc.OffsetRect(rcWork.left - rc.left, 0);

    CWnd* pSite = m_pManager->GetSite();
    if (pSite && pSite->GetSafeHwnd() && !pSite->IsIconic() && !pSite->IsZoomed())
        SnapRectToWindow(rc, pSite);
    CQKVDockingPaneMiniWnd* pOwn = GetFloatingFrame(m_pNode);
    POSITION pos = m_pManager->GetNodeList().GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(m_pManager->GetNodeList().GetNext(pos));
        if (pFrame && pFrame != pOwn && IsWindowShown(pFrame->GetSafeHwnd()))
            SnapRectToWindow(rc, pFrame);
    }
}

void CQKVDockingPaneContext::SnapRectToWindow(CRect& rc, CWnd* pWnd) const
{
    int d = m_pManager->GetSnapDistance();
    CRect w = ScreenRectOf(pWnd);
    if (rc.bottom < w.top - d || w.bottom + d < rc.top || rc.right < w.left - d || w.right + d < rc.left)
        return;
    if (abs(rc.top - w.bottom) < d)
        rc.OffsetRect(0, w.bottom - rc.top);
    if (abs(rc.bottom - w.top) < d)
        rc.OffsetRect(0, w.top - rc.bottom);
    if (abs(rc.right - w.left) < d)
        rc.OffsetRect(w.left - rc.right, 0);
    if (abs(rc.left - w.right) < d)
        rc.OffsetRect(w.right - rc.left, 0);
    if (abs(rc.left - w.left) < d)
        rc.OffsetRect(w.left - rc.left, 0);
    if (abs(rc.right - w.right) < d)
        rc.OffsetRect(w.right - rc.right, 0);
    if (abs(rc.bottom - w.bottom) < d)
        rc.OffsetRect(0, w.bottom - rc.bottom);
    if (abs(rc.top - w.top) < d)
        rc.OffsetRect(0, w.top - rc.top);
}

void CQKVDockingPaneContext::AdjustSizingRect(CQKVDockingPaneMiniWnd* pFrame, int nSide, LPRECT lpRect)
{
    if (m_pManager == NULL || !m_pManager->IsStickyFloatingFrames() || lpRect == NULL)
        return;
    CRect rc(lpRect);
    CWnd* pSite = m_pManager->GetSite();
    if (pSite && pSite->GetSafeHwnd() && !pSite->IsIconic() && !pSite->IsZoomed())
        SnapSizingRectToWindow(nSide, rc, pSite);
    if (m_pManager->GetCurrentLayout())
    {
        POSITION pos = m_pManager->GetNodeList().GetHeadPosition();
        while (pos)
        {
            CQKVDockingPaneMiniWnd* pOther = CQKVDockingPaneMiniWnd::FromNode(m_pManager->GetNodeList().GetNext(pos));
            if (pOther && pOther != pFrame && IsWindowShown(pOther->GetSafeHwnd()))
                SnapSizingRectToWindow(nSide, rc, pOther);
        }
    }
    *lpRect = rc;
}

void CQKVDockingPaneContext::SnapSizingRectToWindow(int nSide, CRect& rc, CWnd* pWnd) const
{
    int d = m_pManager->GetSnapDistance();
    CRect w = ScreenRectOf(pWnd);
    if (rc.bottom < w.top - d || w.bottom + d < rc.top || rc.right < w.left - d || w.right + d < rc.left)
        return;
    if ((nSide == WMSZ_TOP || nSide == WMSZ_TOPLEFT || nSide == WMSZ_TOPRIGHT) && abs(rc.top - w.bottom) < d)
        rc.top = w.bottom;
    if ((nSide == WMSZ_BOTTOM || nSide == WMSZ_BOTTOMLEFT || nSide == WMSZ_BOTTOMRIGHT) && abs(rc.bottom - w.top) < d)
        rc.bottom = w.top;
    if (nSide == WMSZ_LEFT || nSide == WMSZ_TOPLEFT || nSide == WMSZ_BOTTOMLEFT)
    {
        if (abs(rc.left - w.left) < d)
            rc.left = w.left;
        if (abs(rc.left - w.right) < d)
            rc.left = w.right;
    }
    if (nSide == WMSZ_RIGHT || nSide == WMSZ_TOPRIGHT || nSide == WMSZ_BOTTOMRIGHT)
    {
        if (abs(rc.right - w.left) < d)
            rc.right = w.left;
        if (abs(rc.right - w.right) < d)
            rc.right = w.right;
    }
}

BOOL CQKVDockingPaneContext::CreateAlphaWnd(CQKVDockingPaneContextAlphaWnd& wnd)
{
    if (wnd.GetSafeHwnd())
        return TRUE;
    CWnd* pSite = m_pManager->GetSite();
    if (!wnd.CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                      AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW)), NULL, WS_POPUP, 0, 0, 0, 0,
                      pSite ? pSite->GetSafeHwnd() : NULL, NULL))
        return FALSE;
    if (m_pfnSetLayeredWindowAttributes)
        m_pfnSetLayeredWindowAttributes(wnd.GetSafeHwnd(), 0, 100, LWA_ALPHA);
    return TRUE;
}

void CQKVDockingPaneContext::CreateFrameRegion(CRgn& rgn, CRect rc)
{
    CRect rcInner(rc);
    rcInner.DeflateRect(4, 4);
    rgn.CreateRectRgnIndirect(rc);
    CRgn rgnInner;
    rgnInner.CreateRectRgnIndirect(rcInner.IsRectEmpty() ? CRect(0, 0, 0, 0) : rcInner);
    rgn.CombineRgn(&rgn, &rgnInner, RGN_DIFF);
}

void CQKVDockingPaneContext::CreateDragRegion(CRgn& rgn, CRect rc, BOOL bAttach, BOOL bEmpty)
{
    if (bEmpty || rc.IsRectEmpty())
    {
        rgn.CreateRectRgn(0, 0, 0, 0);
        return;
    }
    if (!bAttach)
    {
        CreateFrameRegion(rgn, rc);
        return;
    }
    // A tab-shaped frame: the body, the tab under its left part, and the tab opened into the body.
    int h = std::min((int)(rc.bottom - rc.top) / 2, 20);
    CRect rcBody(rc.left, rc.top, rc.right, rc.bottom - h);
    CRect rcTab(rc.left + 5, rcBody.bottom - 4, std::min((int)rc.left + 55, (int)rc.right), rc.bottom);
    CRgn rgnBody, rgnTab, rgnOverlap;
    CreateFrameRegion(rgnBody, rcBody);
    CreateFrameRegion(rgnTab, rcTab);
    rgn.CreateRectRgn(0, 0, 0, 0);
    rgn.CombineRgn(&rgnBody, &rgnTab, RGN_OR);
    CRect rcOverlap;
    rcOverlap.IntersectRect(rcBody, rcTab);
    rcOverlap.DeflateRect(4, 0);
    rgnOverlap.CreateRectRgnIndirect(rcOverlap.IsRectEmpty() ? CRect(0, 0, 0, 0) : rcOverlap);
    rgn.CombineRgn(&rgn, &rgnOverlap, RGN_XOR);
}

void CQKVDockingPaneContext::DrawOutline(CRect rc, BOOL bAttach, BOOL bRemove)
{
    if (m_pDC == NULL)
        return;
    CRgn rgnNew, rgnOld, rgnXor;
    CreateDragRegion(rgnNew, rc, bAttach, bRemove);
    CreateDragRegion(rgnOld, m_rcLastFeedback, m_bLastAttach, FALSE);
    rgnXor.CreateRectRgn(0, 0, 0, 0);
    rgnXor.CombineRgn(&rgnNew, &rgnOld, RGN_XOR);
    // Old and new outlines toggle in one pass, so where they overlap nothing flickers.
    m_pDC->SelectClipRgn(&rgnXor);
    CRect rcClip;
    m_pDC->GetClipBox(&rcClip);
    CBrush* pOldBrush = m_pDC->SelectObject(CDC::GetHalftoneBrush());
    m_pDC->PatBlt(rcClip.left, rcClip.top, rcClip.Width(), rcClip.Height(), PATINVERT);
    m_pDC->SelectObject(pOldBrush);
    m_pDC->SelectClipRgn(NULL);
    m_rcLastFeedback = bRemove ? CRect(0, 0, 0, 0) : rc;
    m_bLastAttach = bAttach;
}

// Shows what a drop would do now: with contents shown while dragging and no target, the pane floats and
// its frame follows the mouse; otherwise a preview of the docked place (with a tab shape when it would
// join a group), or the outline of the floating rectangle.
void CQKVDockingPaneContext::UpdateDragFeedback(BOOL bRemove)
{
    if (m_pManager->IsShowContentsWhileDragging() && m_pTarget == NULL && m_bCanFloat && !m_bAttach &&
        !m_rcDrag.IsRectEmpty())
    {
        DestroyPreview();
        if (!m_bUseAlpha && !m_bLiveMode)
        {
            DrawOutline(CRect(0, 0, 0, 0), FALSE, TRUE);
            UnlockDesktop();
            m_bLiveMode = TRUE;
        }
        CQKVDockingPaneMiniWnd* pFrame = GetFloatingFrame(m_pNode);
        if (pFrame && pFrame->GetTopContainer() == CQKVDockingPaneSplitterContainer::FromNode(m_pNode))
        {
            if (m_rcDrag != m_rcLastFeedback)
                pFrame->MoveWindow(m_rcDrag, TRUE);
        }
        else if (!bRemove)
        {
            // The pane floats now and its frame follows the mouse from here on.
            CRect rc(m_rcDrag);
            if (rc.top < 0)
                rc.OffsetRect(0, -rc.top);
            CQKVDockingPaneBaseList lst;
            m_pNode->FindPane(qkvPaneTypeDockingPane, &lst);
            CQKVDockingPaneMiniWnd* pNew = CQKVDockingPaneMiniWnd::FromNode(m_pManager->FloatPane(m_pNode, rc));
            if (pNew)
            {
                m_pManager->RecalcFrameLayout(NULL, FALSE);
                pNew->RecalcFrameLayout(TRUE);
                m_pNode = pNew->GetTopContainer();
                POSITION pos = lst.GetHeadPosition();
                while (pos)
                    m_pManager->NotifyAction(qkvDockActionFloated, CQKVDockingPane::FromNode(lst.GetNext(pos)));
                if (CWinThread* pThread = AfxGetThread())
                {
                    pThread->PumpMessage();
                    pThread->OnIdle(0);
                }
                else
                {
                    AfxInternalPumpMessage();
                }
            }
        }
        m_rcLastFeedback = m_rcDrag;
        m_bLastAttach = FALSE;
        return;
    }

    if (m_bLiveMode)
    {
        if (!DispatchPendingPaint())
            return;
        if (!m_bUseAlpha)
            LockDesktop();
        m_bLiveMode = FALSE;
        m_rcLastFeedback.SetRectEmpty();
    }
    CRect rc = m_pTarget ? m_rcDock : m_rcDrag;
    if (!m_bCanFloat && m_pTarget == NULL)
        rc.SetRectEmpty();

    if (!m_bUseAlpha)
    {
        DrawOutline(rc, m_bAttach, bRemove);
        return;
    }

    m_rcLastFeedback = rc;
    m_bLastAttach = m_bAttach;
    CRect rcBody(rc), rcTab(0, 0, 0, 0);
    if (m_bAttach && !rc.IsRectEmpty())
    {
        int h = std::min((int)rc.Height() / 2, 20);
        CRect rcRow;
        CQKVDockingPanePaintManager* pPaint = m_pManager->GetPaintManager();
        CQKVDockingPaneTabbedContainer* pGroup =
            m_pTarget ? CQKVDockingPaneTabbedContainer::FromNode(m_pTarget) : NULL;
        if (pPaint->GetTabPaintManager()->GetPosition() == 0 && pGroup)
        {
            int t = pGroup->IsCaptionVisible() ? rc.top + pPaint->GetCaptionHeight() + 3 : rc.top;
            rcRow = CRect(rc.left, t, rc.right, t + h);
            rcBody.top = t + h;
        }
        else
        {
            rcRow = CRect(rc.left, rc.bottom - h, rc.right, rc.bottom);
            rcBody.bottom = rc.bottom - h;
        }
        rcTab = CRect(CPoint(rc.left + 5, rcRow.top), CSize(std::min((int)rc.Width() - 5, 50), rcRow.Height()));
    }
    CRect rcNone(0, 0, 0, 0);
    ShowPreview(rcBody.IsRectEmpty() ? rcNone : rcBody, rcTab.IsRectEmpty() ? rcNone : rcTab);
}

// Shows the translucent preview of where a pane would dock (its body and, when joining a group, its tab).
// A new place within the window only changes its region and repaints where it grew, since moving or
// sizing a layered window makes the display rebuild it.
void CQKVDockingPaneContext::ShowPreview(CRect rcBody, CRect rcTab)
{
    if (rcBody.IsRectEmpty() && rcTab.IsRectEmpty())
    {
        HideWindow(m_wndPreview);
        m_rcPreviewBody.SetRectEmpty();
        m_rcPreviewTab.SetRectEmpty();
        return;
    }
    BOOL bShown = m_wndPreview.GetSafeHwnd() && m_wndPreview.IsWindowVisible();
    if (bShown && rcBody == m_rcPreviewBody && rcTab == m_rcPreviewTab)
        return;
    if (!CreateAlphaWnd(m_wndPreview))
        return;
    // The window's region is what it shows: a new place or size within the window is a new region, where moving
    // or sizing a layered top-level window would make the display build it a new surface (most of a move's
    // cost). The window moves only when what it shows leaves it; it keeps the pixels it had and paints only
    // where its region grows.
    // Only what lies on a monitor is seen: a floating rectangle half off the screen's edge does not move it.
    CRect rcWanted, rcWindow;
    rcWanted.UnionRect(rcBody, rcTab);
    BOOL bPlace = GetFeedbackWindowPlace(&m_wndPreview, rcWanted, rcWindow);
    auto MakeRegion = [&rcWindow](CRgn& rgn, CRect rc1, CRect rc2) {
        rc1.OffsetRect(-rcWindow.left, -rcWindow.top);
        rc2.OffsetRect(-rcWindow.left, -rcWindow.top);
        rgn.CreateRectRgnIndirect(rc1.IsRectEmpty() ? CRect(0, 0, 0, 0) : rc1);
        if (!rc2.IsRectEmpty())
        {
            CRgn rgn2;
            rgn2.CreateRectRgnIndirect(rc2);
            rgn.CombineRgn(&rgn, &rgn2, RGN_OR);
        }
    };
    CRgn rgnNew;
    MakeRegion(rgnNew, rcBody, rcTab);
    CRgn rgnGrown;
    if (!bPlace)
    {
        CRgn rgnOld;
        MakeRegion(rgnOld, m_rcPreviewBody, m_rcPreviewTab);
        rgnGrown.CreateRectRgn(0, 0, 0, 0);
        rgnGrown.CombineRgn(&rgnNew, &rgnOld, RGN_DIFF);
    }
    m_rcPreviewBody = rcBody;
    m_rcPreviewTab = rcTab;
    ::SetWindowRgn(m_wndPreview.GetSafeHwnd(), (HRGN)rgnNew.Detach(), FALSE);
    if (bPlace)
    {
        ShowWindowAt(m_wndPreview, rcWindow, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_wndPreview.Invalidate(FALSE);
        return;
    }
    // Drawn at once where it grew: a paint message would cost the display several round trips more.
    CRect rcGrown;
    if (rgnGrown.GetRgnBox(&rcGrown) == NULLREGION)
        return;
    HDC hDC = ::GetDC(m_wndPreview.GetSafeHwnd());
    if (hDC == NULL)
    {
        m_wndPreview.InvalidateRgn(&rgnGrown, FALSE);
        return;
    }
    HBRUSH hBrush = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
    ::FillRgn(hDC, (HRGN)rgnGrown.GetSafeHandle(), hBrush);
    ::DeleteObject(hBrush);
    ::ReleaseDC(m_wndPreview.GetSafeHwnd(), hDC);
}

BOOL CQKVDockingPaneContext::GetFeedbackWindowPlace(CWnd* pWnd, CRect rcWanted, CRect& rcWindow) const
{
    rcWanted = GetSeenPart(rcWanted);
    BOOL bShown = pWnd && IsWindowShown(pWnd->GetSafeHwnd());
    rcWindow = bShown ? ScreenRectOf(pWnd) : CRect(0, 0, 0, 0);
    CRect rcCommon;
    if (bShown && rcCommon.IntersectRect(rcWindow, rcWanted) && rcCommon == rcWanted)
        return FALSE;
    rcWindow = GetFeedbackWindowRect(rcWanted, rcWindow);
    return TRUE;
}

// Where to put the drag feedback window: as large as possible (the monitor's work area around the site
// and the wanted rectangle), so that it rarely has to move during a drag, and only the shown region
// changes. Smaller unions are tried in turn until one does not cover a whole work area.
CRect CQKVDockingPaneContext::GetFeedbackWindowRect(CRect rcWanted, CRect rcOld) const
{
    // Never over a whole work area (see CoversWorkArea).
    CRect rcClient(0, 0, 0, 0);
    CWnd* pSite = m_pManager->GetSite();
    if (pSite && pSite->GetSafeHwnd())
    {
        pSite->GetClientRect(&rcClient);
        pSite->ClientToScreen(&rcClient);
    }
    // The work area of the monitor with the site's client area (where every docked target lies) and what is
    // wanted, short of one pixel at an edge of the work area that neither reaches: a whole drag on that monitor
    // leaves it where it is.
    CRect rcKeep = rcClient.IsRectEmpty() ? rcWanted : (rcWanted | rcClient);
    CRect rcWork = GetWorkAreaOf(rcWanted);
    CRect rcAll = rcWork | rcKeep;
    if (rcKeep.left > rcWork.left)
        rcAll.left = rcWork.left + 1;
    else if (rcKeep.top > rcWork.top)
        rcAll.top = rcWork.top + 1;
    else if (rcKeep.right < rcWork.right)
        rcAll.right = rcWork.right - 1;
    else if (rcKeep.bottom < rcWork.bottom)
        rcAll.bottom = rcWork.bottom - 1;
    if (!CoversWorkArea(rcAll))
        return rcAll;
    // Else the client area and the place the window had, with a margin around what is wanted.
    CRect rcMore(rcWanted);
    rcMore.InflateRect(200, 200);
    const CRect rcNone(0, 0, 0, 0);
    const CRect rcTries[][2] = {{rcMore, rcOld}, {rcWanted, rcOld}, {rcWanted, rcNone}};
    for (const auto& t : rcTries)
    {
        CRect rc;
        rc.UnionRect(t[0], rcClient);
        rc.UnionRect(rc, t[1]);
        if (!CoversWorkArea(rc))
            return rc;
    }
    return rcWanted;
}

CRect CQKVDockingPaneContext::GetSeenPart(const CRect& rc) const
{
    CRect rcSeen(0, 0, 0, 0);
    for (const MonitorAreas& m : m_arMonitors)
    {
        CRect rcOn;
        if (rcOn.IntersectRect(rc, m.rcMonitor))
            rcSeen = rcSeen.IsRectEmpty() ? rcOn : (rcSeen | rcOn);
    }
    return rcSeen.IsRectEmpty() ? rc : rcSeen;
}

BOOL CQKVDockingPaneContext::CoversWorkArea(const CRect& rc) const
{
    auto Covers = [&rc](const CRect& rcWork) {
        return !rcWork.IsRectEmpty() && rc.left <= rcWork.left && rc.top <= rcWork.top && rc.right >= rcWork.right &&
               rc.bottom >= rcWork.bottom;
    };
    if (Covers(m_rcPrimaryWork))
        return TRUE;
    for (const MonitorAreas& m : m_arMonitors)
        if (Covers(m.rcWork))
            return TRUE;
    return FALSE;
}

void CQKVDockingPaneContext::DestroyPreview()
{
    if (m_wndPreview.GetSafeHwnd())
        m_wndPreview.DestroyWindow();
    m_rcPreviewBody.SetRectEmpty();
    m_rcPreviewTab.SetRectEmpty();
}
