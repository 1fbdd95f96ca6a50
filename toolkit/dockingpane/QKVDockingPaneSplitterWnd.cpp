/*
 * Puts a bar window between two neighbouring children of a splitter container and turns a drag of
 * it into new docking sizes for the two. A press reaches Track through WindowProc; Track takes the
 * allowed range from GetTrackRect, then either lets a tracker choose one final position or follows
 * the mouse in TrackLive. Both ways go through ApplyPosition, which changes only the stored
 * docking sizes, so a frame layout has to follow before the windows move. A bar created from the
 * manager alone has no container or neighbours: it is drawn but cannot be dragged.
 */
#include "dockingpane/QKVDockingPaneSplitterWnd.h"

#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"

#include "QKVDockingPaneResource.h"

#include <algorithm>

CQKVDockingPaneSplitterWnd::CQKVDockingPaneSplitterWnd()
    : m_pContainer(NULL), m_pFirst(NULL), m_pSecond(NULL), m_pManager(NULL), m_hCursor(NULL), m_bHorizSplitter(FALSE)
{
}

CQKVDockingPaneSplitterWnd::~CQKVDockingPaneSplitterWnd()
{
    // Destroyed here, while this class's part of the object still exists; by the time the base
    // destructor runs, messages would no longer reach this WindowProc.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CQKVDockingPaneSplitterWnd::Create(CQKVDockingPaneSplitterContainer* pContainer, CQKVDockingPaneBase* pFirst,
                                        CQKVDockingPaneBase* pSecond)
{
    m_pContainer = pContainer;
    m_pFirst = pFirst;
    m_pSecond = pSecond;
    m_pManager = pContainer->GetDockingPaneManager();
    // Children side by side are parted by an upright bar, so the bar is horizontal exactly when
    // its container is not.
    m_bHorizSplitter = !pContainer->IsHoriz();
    m_hCursor = QKVGetResourceManager()->LoadCursor(m_bHorizSplitter ? QKV_IDC_HSPLITBAR : QKV_IDC_VSPLITBAR);
    CWnd* pSite = pContainer->GetDockingSite();
    if (pSite == NULL || pSite->GetSafeHwnd() == NULL)
        return FALSE;
    // A bar of the layout that was current before a load, when one is waiting.
    if (HWND hWnd = m_pManager ? m_pManager->TakeSplitterWindow() : NULL)
    {
        // The window taken over already exists, so it may still hang under another parent and is
        // moved to the site below.
        Attach(hWnd);
        if (::GetParent(hWnd) != pSite->GetSafeHwnd())
            ::SetParent(hWnd, pSite->GetSafeHwnd());
        return TRUE;
    }
    return CreateEx(0, _T("QKVDockingPaneSplitter"), _T("Splitter"),
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, pSite->GetSafeHwnd(), NULL);
}

// Leaves the container, the neighbours and the cursor NULL, so GetTrackRect is empty, CanMove is
// FALSE and a press falls through to the default handler.
BOOL CQKVDockingPaneSplitterWnd::Create(CQKVDockingPaneManager* pManager, BOOL bHorizSplitter)
{
    m_pManager = pManager;
    m_bHorizSplitter = bHorizSplitter;
    CWnd* pSite = pManager->GetSite();
    if (pSite == NULL || pSite->GetSafeHwnd() == NULL)
        return FALSE;
    return CreateEx(0, _T("QKVDockingPaneSplitter"), _T("Splitter"),
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, pSite->GetSafeHwnd(), NULL);
}

// Example for neighbours side by side from 0 to 604 with a gap of 4, a general minimum of 20 and
// own minimums of 100 and 50: the near edge may go from 100 to 604 - max(20, 4 + 50) = 550, where
// the second pane keeps 604 - 554 = 50.
CRect CQKVDockingPaneSplitterWnd::GetTrackRect() const
{
    if (m_pContainer == NULL || m_pFirst == NULL || m_pSecond == NULL || m_pManager == NULL)
        return CRect(0, 0, 0, 0);
    CRect rcFirst = m_pFirst->GetWindowRect(), rcSecond = m_pSecond->GetWindowRect();
    CRect rcUnion;
    rcUnion.UnionRect(&rcFirst, &rcSecond);
    MINMAXINFO mmiFirst, mmiSecond;
    m_pFirst->GetMinMaxInfo(&mmiFirst);
    m_pSecond->GetMinMaxInfo(&mmiSecond);
    int nGap = m_pManager->GetPaintManager()->GetSplitterSize();
    int nMinTrack = m_pManager->GetMinTrackSize();

    BOOL bAlongX = !m_bHorizSplitter;
    int nStart = bAlongX ? rcUnion.left : rcUnion.top;
    int nEnd = bAlongX ? rcUnion.right : rcUnion.bottom;
    int nLength = nEnd - nStart;
    int nMinFirst = bAlongX ? mmiFirst.ptMinTrackSize.x : mmiFirst.ptMinTrackSize.y;
    int nMinSecond = bAlongX ? mmiSecond.ptMinTrackSize.x : mmiSecond.ptMinTrackSize.y;
    int nMaxFirst = bAlongX ? mmiFirst.ptMaxTrackSize.x : mmiFirst.ptMaxTrackSize.y;
    int nMaxSecond = bAlongX ? mmiSecond.ptMaxTrackSize.x : mmiSecond.ptMaxTrackSize.y;

    int nFrom = nStart + std::max(nMinTrack, nMinFirst);
    int nTo = nEnd - std::max(nMinTrack, nGap + nMinSecond);
    // A maximum counts only when it is shorter than the span, which also keeps a huge "no limit"
    // value out of the sums. In the example a first pane of at most 300 lowers nTo to 300, and a
    // second of at most 200 raises nFrom to 604 - 200 - 4 = 400.
    if (nMaxFirst < nLength)
        nTo = std::min(nTo, nStart + nMaxFirst);
    if (nMaxSecond < nLength)
        nFrom = std::max(nFrom, nEnd - nMaxSecond - nGap);
    // Limits that contradict each other or leave a single position give the empty rectangle, which
    // CanMove reads as a bar that stays put.
    if (nFrom >= nTo)
        return CRect(0, 0, 0, 0);
    return bAlongX ? CRect(nFrom, rcUnion.top, nTo, rcUnion.bottom) : CRect(rcUnion.left, nFrom, rcUnion.right, nTo);
}

BOOL CQKVDockingPaneSplitterWnd::CanMove() const
{
    return m_pContainer && m_pManager && !m_pManager->IsSplittersLocked() && !GetTrackRect().IsRectEmpty();
}

// Needs both neighbours and the manager, which CanMove has established for Track. The docking
// sizes may differ from the pixels on screen, so their sum is shared out by ratio. Example: span
// 604 from 0, gap 4, no extension, sizes 200 and 400. Position 302 gives the ratio 0.5, a first
// size of 302 and a second of 604 - 302 - 4 = 298.
void CQKVDockingPaneSplitterWnd::ApplyPosition(int nPos)
{
    BOOL bAlongX = !m_bHorizSplitter;
    CRect rcFirst = m_pFirst->GetWindowRect(), rcSecond = m_pSecond->GetWindowRect();
    CRect rcUnion;
    rcUnion.UnionRect(&rcFirst, &rcSecond);
    int nStart = bAlongX ? rcUnion.left : rcUnion.top;
    int nLength = bAlongX ? rcUnion.Width() : rcUnion.Height();
    if (nLength <= 0)
        return;
    int nGap = m_pManager->GetPaintManager()->GetSplitterSize();
    int nExtension = m_pManager->GetPaintManager()->GetSplitterExtension();
    double dRatio = (double)(nPos - nStart + nExtension) / nLength;

    CSize szFirst = m_pFirst->GetDockingSize(), szSecond = m_pSecond->GetDockingSize();
    // References into the two sizes: only the dimension along the drag changes, the other is
    // written back as it was.
    LONG& nFirst = bAlongX ? szFirst.cx : szFirst.cy;
    LONG& nSecond = bAlongX ? szSecond.cx : szSecond.cy;
    LONG nTotal = nFirst + nSecond + nGap;
    nFirst = (LONG)(nTotal * dRatio);
    CWnd* pSite = m_pManager->GetSite();
    // On a mirrored site the first child stands on the right, so the share measured from the left
    // belongs to the second. A computed 200 of 604 becomes 604 - 200 - 4 = 400 for the first.
    if (bAlongX && pSite && pSite->GetSafeHwnd() && (pSite->GetExStyle() & WS_EX_LAYOUTRTL))
        nFirst = nTotal - nFirst - nGap;
    // The second takes the remainder, so the sum stays the same and rounding cannot build up over
    // the many steps of a live drag.
    nSecond = nTotal - nFirst - nGap;
    m_pFirst->SetDockingSize(szFirst);
    m_pSecond->SetDockingSize(szSecond);
}

void CQKVDockingPaneSplitterWnd::Track(CPoint point)
{
    // A nonzero answer from the container's panes vetoes the drag before anything has changed.
    if (!CanMove() || m_pContainer->NotifyActionForPanes(qkvDockActionSplitterResizing))
        return;
    CRect rcAvail = GetTrackRect();
    // ApplyPosition shares out the docking sizes, so they are stored before the first step.
    m_pContainer->StoreChildSizes();
    BOOL bAlongX = !m_bHorizSplitter;

    if (m_pManager->IsSplitterTrackerUsed())
    {
        CRect rcBar;
        CWnd::GetWindowRect(&rcBar);
        CQKVSplitterTracker tracker;
        // The tracker limits the pointer: the bar's near edge stays inside the range.
        if (tracker.Track(this, rcAvail, rcBar, point, bAlongX))
        {
            ApplyPosition(bAlongX ? rcBar.left : rcBar.top);
            m_pManager->RecalcFrameLayout(m_pContainer, TRUE);
        }
    }
    else
    {
        TrackLive(point, rcAvail);
    }
    m_pContainer->NotifyActionForPanes(qkvDockActionSplitterResized);
}

// Drags a splitter with the panes resizing live: each mouse move applies the new position within
// rcAvail, with pending paints dispatched first so the panes redraw between steps.
void CQKVDockingPaneSplitterWnd::TrackLive(CPoint point, const CRect& rcAvail)
{
    BOOL bAlongX = !m_bHorizSplitter;
    CRect rcBar;
    CWnd::GetWindowRect(&rcBar);
    // Keeps the grabbed spot of the bar under the pointer: a press at 305 on a bar starting at 302
    // gives -3, so a pointer at 340 puts the edge at 337.
    int nOffset = bAlongX ? rcBar.left - point.x : rcBar.top - point.y;
    int nNear = bAlongX ? rcBar.left : rcBar.top;
    HWND hWnd = m_hWnd;
    ::SetCapture(hWnd);
    // The loop lasts as long as this window holds the capture, so it also ends when another window
    // takes it.
    while (::GetCapture() == hWnd)
    {
        MSG msg;
        // Pending paints first, so that the panes redraw between steps.
        while (::PeekMessage(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE))
            ::DispatchMessage(&msg);
        // Zero means WM_QUIT, which is posted again so that the outer message loop sees it too.
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_MOUSEMOVE)
        {
            // Signed, as coordinates left of or above the window are negative during a capture.
            CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
            ::ClientToScreen(msg.hwnd, &pt);
            int nPos = (bAlongX ? pt.x : pt.y) + nOffset;
            nPos = std::max((int)(bAlongX ? rcAvail.left : rcAvail.top), std::min(nPos, (int)(bAlongX ? rcAvail.right : rcAvail.bottom)));
            // Moves that leave the clamped position as it was cost no layout.
            if (nPos != nNear)
            {
                nNear = nPos;
                ApplyPosition(nPos);
                m_pManager->RecalcFrameLayout(m_pContainer, FALSE);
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

// The splitter between docked panes: the paint manager draws it all (no background or frame of its own),
// it shows the resize cursor only when it can move, and a press starts tracking it.
LRESULT CQKVDockingPaneSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_NCPAINT:
        // Borderless: nothing to draw, and the default handler's window DC costs round trips to the server.
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
    {
        PAINTSTRUCT ps;
        // WM_PRINTCLIENT brings its device context in wParam; BeginPaint and EndPaint belong to
        // WM_PAINT alone.
        HDC hDC = message == WM_PAINT ? ::BeginPaint(m_hWnd, &ps) : (HDC)wParam;
        if (m_pManager)
            m_pManager->GetPaintManager()->DrawSplitter(CDC::FromHandle(hDC), this);
        if (message == WM_PAINT)
            ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        if (CanMove() && m_hCursor)
        {
            ::SetCursor(m_hCursor);
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        if (m_pContainer)
        {
            CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
            // Track and the ranges it uses work in screen coordinates.
            ClientToScreen(&pt);
            Track(pt);
            return 0;
        }
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
