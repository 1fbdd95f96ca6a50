#include "dockingpane/QKVDockingPaneAutoHideWnd.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneAutoHidePanel.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "QKVDockingPaneResource.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"

#include <algorithm>

#include <windowsx.h>

double CQKVDockingPaneAutoHideWnd::s_dAnimationSpeed = -1.0;
BOOL CQKVDockingPaneAutoHideWnd::s_bCloseAutoHideWhenLeft = TRUE;
int CQKVDockingPaneAutoHideWnd::s_nHoverTime = -1;
int CQKVDockingPaneAutoHideWnd::s_nCloseWatchInterval = 100;

namespace
{
const int kCloseTicks = 6;
}

// Makes the window a hidden group slides out in: sized from the selected pane's docking size within its
// limits along the side, with the group moved into it while it is out, and starts the slide-out
// animation when animation is on.
CQKVDockingPaneAutoHideWnd::CQKVDockingPaneAutoHideWnd(CQKVDockingPaneAutoHidePanel* pPanel,
                                                       CQKVDockingPaneTabbedContainer* pContainer)
    : m_pContainer(pContainer), m_pPanel(pPanel), m_direction(pPanel->GetDirection()),
      m_bHoriz(m_direction == qkvDockTopOf || m_direction == qkvDockBottomOf), m_nStepsCount(0), m_nSteps(1),
      m_bSlideIn(FALSE), m_rcWindow(0, 0, 0, 0), m_nDeactivationCount(kCloseTicks), m_bTracking(FALSE)
{
    CQKVDockingPaneManager* pManager = GetManager();
    CQKVDockingPaneBase* pTop = pManager ? pManager->GetTopContainer() : NULL;
    CWnd* pSite = pManager ? pManager->GetSite() : NULL;
    if (pTop == NULL || pSite == NULL || pSite->GetSafeHwnd() == NULL)
        return;

    // Full size: the selected pane's docking size (plus the splitter) within its limits, along the docking area.
    CRect rc = pTop->GetWindowRect();
    CQKVDockingPane* pSelected = pContainer->GetSelected();
    MINMAXINFO mmi;
    if (pSelected)
        pSelected->GetMinMaxInfo(&mmi);
    else
        pContainer->CQKVDockingPaneBase::GetMinMaxInfo(&mmi);
    pContainer->AdjustMinMaxInfo(&mmi, TRUE);
    CSize szDocking = pSelected ? pSelected->GetDockingSize() : pContainer->GetDockingSize();
    int nWidth, nHeight;
    if (m_bHoriz)
    {
        mmi.ptMinTrackSize.y += kSplitterSize;
        mmi.ptMaxTrackSize.y += kSplitterSize;
    }
    else
    {
        mmi.ptMinTrackSize.x += kSplitterSize;
        mmi.ptMaxTrackSize.x += kSplitterSize;
    }
    nWidth = std::max((int)mmi.ptMinTrackSize.x, std::min((int)mmi.ptMaxTrackSize.x, (int)szDocking.cx + kSplitterSize));
    nHeight = std::max((int)mmi.ptMinTrackSize.y, std::min((int)mmi.ptMaxTrackSize.y, (int)szDocking.cy + kSplitterSize));
    rc = QKVDockingPaneEdgeStrip(rc, pManager->MirrorDirection(m_direction), m_bHoriz ? nHeight : nWidth);
    pSite->ScreenToClient(&rc);
    m_rcWindow = rc;

    int nMin, nMax;
    HCURSOR hCursor = ::LoadCursor(NULL, IDC_ARROW);
    if (GetSplitterLimits(nMin, nMax) && !pManager->IsSplittersLocked())
        if (HCURSOR hSplit = QKVGetResourceManager()->LoadCursor(m_bHoriz ? QKV_IDC_HSPLITBAR : QKV_IDC_VSPLITBAR))
            hCursor = hSplit;
    DWORD dwExStyle = (pSite->GetExStyle() & WS_EX_LAYOUTRTL) ? WS_EX_LAYOUTRTL : 0;
    if (!CreateEx(dwExStyle, AfxRegisterWndClass(0, hCursor), _T(""), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  m_rcWindow, pSite, 0))
        return;

    // The group moves into this window while it is out.
    pContainer->SetDockingSite(this);
    RecalcLayout();

    int nInterval = CQKVDockingPaneMiniWnd::s_nAnimationInterval;
    if (s_dAnimationSpeed == 0 || nInterval <= 0)
        m_nSteps = 1;
    else if (s_dAnimationSpeed > 0)
        m_nSteps = (int)(s_dAnimationSpeed * (m_bHoriz ? m_rcWindow.Width() : m_rcWindow.Height()) * 50.0 / nInterval);
    else
        m_nSteps = CQKVDockingPaneMiniWnd::s_nAnimationDuration / nInterval;
    m_nSteps = std::max(1, m_nSteps);
    m_nStepsCount = 0;
    if (m_nSteps > 1)
        SetTimer(kTimerSlideOut, nInterval, NULL);

    SetSlideRect();
    if (pContainer->GetPaneHwnd())
        ::ShowWindow(pContainer->GetPaneHwnd(), SW_SHOWNOACTIVATE);
    SetTimer(kTimerCloseWatch, s_nCloseWatchInterval, NULL);
    m_nDeactivationCount = kCloseTicks;
}

CQKVDockingPaneManager* CQKVDockingPaneAutoHideWnd::GetManager() const
{
    return m_pPanel ? m_pPanel->GetDockingPaneManager() : NULL;
}

void CQKVDockingPaneAutoHideWnd::SetSlideRect()
{
    if (m_hWnd == NULL)
        return;
    CRect rc(m_rcWindow);
    int nExtent = m_bHoriz ? rc.Height() : rc.Width();
    int nPart = nExtent * (m_nStepsCount + 1) / std::max(1, m_nSteps);
    CQKVDockingPaneManager* pManager = GetManager();
    rc = QKVDockingPaneEdgeStrip(rc, pManager ? pManager->MirrorDirection(m_direction) : m_direction, nPart);
    SetWindowPos(&CWnd::wndTop, rc.left, rc.top, rc.Width(), rc.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    Invalidate(FALSE);
}

void CQKVDockingPaneAutoHideWnd::RecalcLayout(BOOL /*bNotify*/)
{
    if (m_hWnd == NULL || m_pContainer == NULL)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    // The group keeps its full size and moves out with the sliding edge; the splitter strip is on the inner side.
    CRect rc;
    int cx = m_rcWindow.Width(), cy = m_rcWindow.Height();
    switch (m_direction)
    {
    case qkvDockLeftOf:
        rc = CRect(rcClient.right - cx, 0, rcClient.right - kSplitterSize, rcClient.bottom);
        break;
    case qkvDockTopOf:
        rc = CRect(0, rcClient.bottom - cy, rcClient.right, rcClient.bottom - kSplitterSize);
        break;
    case qkvDockRightOf:
        rc = CRect(kSplitterSize, 0, cx, rcClient.bottom);
        break;
    default:
        rc = CRect(0, kSplitterSize, rcClient.right, cy);
        break;
    }
    AFX_SIZEPARENTPARAMS layout = {};
    layout.hDWP = ::BeginDeferWindowPos(8);
    layout.rect = rcClient;
    m_pContainer->OnSizeParent(this, rc, &layout);
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

void CQKVDockingPaneAutoHideWnd::CloseNow()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    CQKVDockingPaneManager* pManager = GetManager();
    if (m_pContainer && m_hWnd && m_pContainer->GetPaneHwnd() &&
        ::GetParent(m_pContainer->GetPaneHwnd()) == m_hWnd)
    {
        ::ShowWindow(m_pContainer->GetPaneHwnd(), SW_HIDE);
        m_pContainer->SetDockingSite(pManager ? pManager->GetSite() : NULL);
    }
    m_pContainer = NULL;
    if (m_pPanel && m_pPanel->GetShownWindow() == this)
        m_pPanel->SetShownWindow(NULL);
    m_pPanel = NULL;
    if (m_hWnd)
        PostMessage(WM_CLOSE);
}

void CQKVDockingPaneAutoHideWnd::PostNcDestroy()
{
    if (m_pPanel && m_pPanel->GetShownWindow() == this)
        m_pPanel->SetShownWindow(NULL);
    delete this;
}

// Timers.

// Watches a slid-out group on a timer: once the mouse has stayed away from it and its panel for a few ticks
// and the group is not active, it slides back in, unless the owner vetoes or closing on leave is off.
// The mouse coming back during the slide sends it out again.
void CQKVDockingPaneAutoHideWnd::OnCloseWatchTick()
{
    if (m_bTracking || m_pContainer == NULL || m_pPanel == NULL || m_pPanel->GetShownWindow() != this)
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect rcWindow, rcPanel(0, 0, 0, 0);
    GetWindowRect(&rcWindow);
    if (m_pPanel->GetSafeHwnd())
        m_pPanel->GetWindowRect(&rcPanel);
    CQKVDockingPaneManager* pManager = GetManager();
    if (!m_pContainer->IsActive() && !rcWindow.PtInRect(pt) && !rcPanel.PtInRect(pt))
    {
        if (m_bSlideIn)
            return;
        if (--m_nDeactivationCount > 0)
            return;
        if (!s_bCloseAutoHideWhenLeft)
        {
            m_nDeactivationCount = kCloseTicks;
            return;
        }
        CQKVDockingPane* pSelected = m_pContainer->GetSelected();
        if (pSelected && pManager && pManager->NotifyAction(qkvDockActionCollapsing, pSelected))
        {
            m_nDeactivationCount = kCloseTicks;
            return;
        }
        m_bSlideIn = TRUE;
        int nInterval = CQKVDockingPaneMiniWnd::s_nAnimationInterval;
        SetTimer(kTimerSlideIn, nInterval > 0 ? nInterval : 1, NULL);
        return;
    }
    m_nDeactivationCount = kCloseTicks;
    if (m_bSlideIn)
    {
        // The mouse came back: slide out again from where the window is.
        m_bSlideIn = FALSE;
        KillTimer(kTimerSlideIn);
        int nInterval = CQKVDockingPaneMiniWnd::s_nAnimationInterval;
        SetTimer(kTimerSlideOut, nInterval > 0 ? nInterval : 1, NULL);
    }
}

void CQKVDockingPaneAutoHideWnd::OnSlideOutTick()
{
    if (m_bSlideIn)
        return;
    m_nStepsCount++;
    if (m_nStepsCount >= m_nSteps - 1)
    {
        m_nStepsCount = m_nSteps - 1;
        KillTimer(kTimerSlideOut);
        SetSlideRect();
        CQKVDockingPaneManager* pManager = GetManager();
        if (m_pContainer && m_pContainer->GetSelected() && pManager)
            pManager->NotifyAction(qkvDockActionExpanded, m_pContainer->GetSelected());
        return;
    }
    SetSlideRect();
}

void CQKVDockingPaneAutoHideWnd::OnSlideInTick()
{
    m_nStepsCount--;
    if (m_nStepsCount < 0)
    {
        KillTimer(kTimerSlideIn);
        CQKVDockingPaneManager* pManager = GetManager();
        if (m_pContainer && m_pContainer->GetSelected() && pManager)
            pManager->NotifyAction(qkvDockActionCollapsed, m_pContainer->GetSelected());
        CloseNow();
        return;
    }
    SetSlideRect();
}

// The splitter.

// The screen range the splitter of a slid-out pane may be dragged over: the selected pane's own min and
// max track sizes, measured from the docking area's edge it slides from, and always leaving the minimum
// track size of the docking area free. FALSE when no position fits.
BOOL CQKVDockingPaneAutoHideWnd::GetSplitterLimits(int& nMin, int& nMax) const
{
    CQKVDockingPaneManager* pManager = GetManager();
    CQKVDockingPaneBase* pTop = pManager ? pManager->GetTopContainer() : NULL;
    if (pTop == NULL || m_pContainer == NULL)
        return FALSE;
    CRect rcDock = pTop->GetWindowRect();
    int m = pManager->GetMinTrackSize() + kSplitterSize;
    MINMAXINFO mmi;
    if (CQKVDockingPane* pSelected = m_pContainer->GetSelected())
        pSelected->GetMinMaxInfo(&mmi);
    else
        m_pContainer->CQKVDockingPaneBase::GetMinMaxInfo(&mmi);
    m_pContainer->AdjustMinMaxInfo(&mmi, TRUE);
    int direction = pManager->MirrorDirection(m_direction);
    // The splitter counts on the travel axis for right and bottom panels only.
    if (direction == qkvDockRightOf)
        mmi.ptMinTrackSize.x += kSplitterSize, mmi.ptMaxTrackSize.x += kSplitterSize;
    if (direction == qkvDockBottomOf)
        mmi.ptMinTrackSize.y += kSplitterSize, mmi.ptMaxTrackSize.y += kSplitterSize;
    switch (direction)
    {
    case qkvDockLeftOf:
        nMin = rcDock.left + std::max(m, (int)mmi.ptMinTrackSize.x);
        nMax = std::min((int)rcDock.right - m, (int)rcDock.left + (int)mmi.ptMaxTrackSize.x);
        break;
    case qkvDockRightOf:
        nMin = std::max((int)rcDock.left + m, (int)rcDock.right - (int)mmi.ptMaxTrackSize.x);
        nMax = rcDock.right - std::max(m, (int)mmi.ptMinTrackSize.x);
        break;
    case qkvDockTopOf:
        nMin = rcDock.top + std::max(m, (int)mmi.ptMinTrackSize.y);
        nMax = std::min((int)rcDock.bottom - m, (int)rcDock.top + (int)mmi.ptMaxTrackSize.y);
        break;
    default:
        nMin = std::max((int)rcDock.top + m, (int)rcDock.bottom - (int)mmi.ptMaxTrackSize.y);
        nMax = rcDock.bottom - std::max(m, (int)mmi.ptMinTrackSize.y);
        break;
    }
    return nMin <= nMax;
}

CRect CQKVDockingPaneAutoHideWnd::GetSplitterRect() const
{
    CRect rc;
    ::GetWindowRect(m_hWnd, &rc);
    CQKVDockingPaneManager* pManager = GetManager();
    switch (pManager ? pManager->MirrorDirection(m_direction) : m_direction)
    {
    case qkvDockLeftOf:
        rc.left = rc.right - kSplitterSize;
        break;
    case qkvDockRightOf:
        rc.right = rc.left + kSplitterSize;
        break;
    case qkvDockTopOf:
        rc.top = rc.bottom - kSplitterSize;
        break;
    default:
        rc.bottom = rc.top + kSplitterSize;
        break;
    }
    return rc;
}

// Moves the slid-out window's free edge to nEdge (kept within the splitter's limits) and records the new
// size as the selected pane's docking size, so that the pane slides out at that size next time too.
void CQKVDockingPaneAutoHideWnd::ApplySplitterPosition(int nEdge)
{
    CQKVDockingPaneManager* pManager = GetManager();
    CQKVDockingPaneBase* pTop = pManager ? pManager->GetTopContainer() : NULL;
    int nMin, nMax;
    if (pTop == NULL || m_hWnd == NULL || !GetSplitterLimits(nMin, nMax))
        return;
    nEdge = std::max(nMin, std::min(nEdge, nMax));
    CRect rcDock = pTop->GetWindowRect();
    CRect rc;
    GetWindowRect(&rc);
    switch (pManager->MirrorDirection(m_direction))
    {
    case qkvDockLeftOf:
        rc.left = rcDock.left, rc.right = nEdge;
        break;
    case qkvDockRightOf:
        rc.left = nEdge, rc.right = rcDock.right;
        break;
    case qkvDockTopOf:
        rc.top = rcDock.top, rc.bottom = nEdge;
        break;
    default:
        rc.top = nEdge, rc.bottom = rcDock.bottom;
        break;
    }
    // The docking size is the group's, without the splitter (the next slide adds it again).
    if (CQKVDockingPane* pSelected = m_pContainer ? m_pContainer->GetSelected() : NULL)
    {
        CSize sz = pSelected->GetDockingSize();
        if (m_bHoriz)
            sz.cy = rc.Height() - kSplitterSize;
        else
            sz.cx = rc.Width() - kSplitterSize;
        pSelected->SetDockingSize(sz);
    }
    GetParent()->ScreenToClient(&rc);
    m_rcWindow = rc;
    MoveWindow(rc, TRUE);
    RecalcLayout();
}

// Drags the splitter of a slid-out pane: tracks it within the pane's limits, then applies the new size.
// The panes are told before and after and may refuse the resize; locked splitters do not move.
void CQKVDockingPaneAutoHideWnd::OnSplitterLButtonDown(CPoint point)
{
    CQKVDockingPaneManager* pManager = GetManager();
    int nMin, nMax;
    if (pManager == NULL || pManager->IsSplittersLocked() || m_pContainer == NULL || !GetSplitterLimits(nMin, nMax))
        return;
    if (m_pContainer->NotifyActionForPanes(qkvDockActionSplitterResizing))
        return;
    m_bTracking = TRUE;
    int direction = pManager->MirrorDirection(m_direction);
    // Positions below are the inner edge of the window; the strip lies inside it for left and top panels.
    int nStripOffset = (direction == qkvDockLeftOf || direction == qkvDockTopOf) ? kSplitterSize : 0;
    CRect rcStrip = GetSplitterRect();
    ClientToScreen(&point);
    if (!pManager->IsSplitterTrackerUsed())
    {
        HWND hWnd = m_hWnd;
        int nOffset = (m_bHoriz ? rcStrip.top - point.y : rcStrip.left - point.x) + nStripOffset;
        int nEdge = (m_bHoriz ? rcStrip.top : rcStrip.left) + nStripOffset;
        ::SetCapture(hWnd);
        while (::GetCapture() == hWnd)
        {
            MSG msg;
            while (::PeekMessage(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE))
                ::DispatchMessage(&msg);
            if (!::GetMessage(&msg, NULL, 0, 0))
            {
                ::PostQuitMessage((int)msg.wParam);
                break;
            }
            if (msg.message == WM_MOUSEMOVE)
            {
                CPoint pt;
                ::GetCursorPos(&pt);
                int nPos = std::max(nMin, std::min((int)(m_bHoriz ? pt.y : pt.x) + nOffset, nMax));
                if (nPos != nEdge)
                {
                    nEdge = nPos;
                    ApplySplitterPosition(nPos);
                }
            }
            else if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            {
                break;
            }
            else
            {
                ::DispatchMessage(&msg);
            }
        }
        if (::GetCapture() == hWnd)
            ::ReleaseCapture();
    }
    else
    {
        CQKVSplitterTracker tracker;
        CRect rcAvail = m_bHoriz ? CRect(rcStrip.left, nMin - nStripOffset, rcStrip.right, nMax - nStripOffset)
                                 : CRect(nMin - nStripOffset, rcStrip.top, nMax - nStripOffset, rcStrip.bottom);
        CPoint ptPress = point;
        if (GetExStyle() & WS_EX_LAYOUTRTL)
            ptPress = rcStrip.TopLeft();
        if (tracker.Track(this, rcAvail, rcStrip, ptPress, !m_bHoriz))
            ApplySplitterPosition((m_bHoriz ? rcStrip.top : rcStrip.left) + nStripOffset);
    }
    m_bTracking = FALSE;
    if (m_pContainer)
        m_pContainer->NotifyActionForPanes(qkvDockActionSplitterResized);
}

// Messages.

void CQKVDockingPaneAutoHideWnd::OnPaintWindow(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    CQKVDockingPaneManager* pManager = GetManager();
    if (pManager == NULL)
        return;
    CQKVDockingPanePaintManager* pPaint = pManager->GetPaintManager();
    pDC->FillSolidRect(rc, pPaint->GetColor(51));
    switch (m_direction)
    {
    case qkvDockLeftOf:
        pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), pPaint->GetColor(COLOR_BTNTEXT));
        pDC->FillSolidRect(rc.right - 2, rc.top, 1, rc.Height(), pPaint->GetColor(COLOR_BTNSHADOW));
        break;
    case qkvDockRightOf:
        pDC->FillSolidRect(rc.left + 1, rc.top, 1, rc.Height(), pPaint->GetColor(COLOR_BTNHIGHLIGHT));
        break;
    case qkvDockTopOf:
        pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, pPaint->GetColor(COLOR_BTNTEXT));
        pDC->FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, pPaint->GetColor(COLOR_BTNSHADOW));
        break;
    default:
        pDC->FillSolidRect(rc.left, rc.top + 1, rc.Width(), 1, pPaint->GetColor(COLOR_BTNHIGHLIGHT));
        break;
    }
}

// The slid-out window's messages: the timers of its slide animations and of watching for the mouse to
// leave, its splitter's cursor and drag, painting, and closing.
LRESULT CQKVDockingPaneAutoHideWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        switch (wParam)
        {
        case kTimerCloseWatch:
            OnCloseWatchTick();
            return 0;
        case kTimerSlideOut:
            OnSlideOutTick();
            return 0;
        case kTimerSlideIn:
            OnSlideInTick();
            return 0;
        case kTimerClose:
            KillTimer(kTimerClose);
            CloseNow();
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_bSlideIn)
            OnCloseWatchTick();
        return 0;
    case WM_LBUTTONDOWN:
        OnSplitterLButtonDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_PAINT:
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        CQKVBufferDC buffer(dc.GetSafeHdc(), rc);
        OnPaintWindow(&buffer);
        return 0;
    }
    case WM_PRINTCLIENT:
        OnPaintWindow(CDC::FromHandle((HDC)wParam));
        return TRUE;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SIZE:
        RecalcLayout();
        return 0;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}
