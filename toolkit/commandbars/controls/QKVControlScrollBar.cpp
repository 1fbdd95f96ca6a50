/*
 * Computes, tracks and reports scrolling for a scroll bar drawn by a paint manager, and wraps this
 * in a window control. RecalcScrollBarInfo turns range, page and position into pixel places in
 * m_spi, which hit testing, part rectangles and dragging all read. A press enters
 * PerformTrackInit, whose own message loop feeds TrackBox for arrows and track or TrackThumb for
 * the thumb until EndScroll gives up the mouse capture. m_pSBTrack exists only during such a
 * press. The window class supplies rectangle, scroll data and repainting, and sends the results to
 * its parent.
 */
#include "commandbars/controls/QKVControlScrollBar.h"

#include <framework/Gdi.h>

#include "common/QKVMarkupServices.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"

#include <windowsx.h>

#include <algorithm>

// ---------------------------------------------------------------------------------------------------------------
// Geometry

CQKVScrollBase::CQKVScrollBase()
    : m_pSBTrack(NULL), m_scrollBarStyle(0), m_bAnimation(FALSE), m_nRepeatInterval(0), m_pTicks(NULL)
{
    // The zeroed rectangle is empty, so HitTest finds no part until the geometry has been worked
    // out.
    ZeroMemory(&m_spi, sizeof(m_spi));
    m_spi.fVert = TRUE;
}

CQKVScrollBase::~CQKVScrollBase()
{
    delete m_pSBTrack;
    SetTicks(NULL, 0);
}

void CQKVScrollBase::SetTicks(const double* pTicks, int nCount)
{
    // The old ticks are freed before the new ones are copied, so pTicks must not point into the
    // array held here. NULL or a count of 0 or less just clears them.
    if (m_pTicks)
    {
        delete[] m_pTicks->pValues;
        delete m_pTicks;
        m_pTicks = NULL;
    }
    if (!pTicks || nCount <= 0)
        return;
    m_pTicks = new QKV_SCROLLBAR_TICKS;
    m_pTicks->pValues = new double[nCount];
    m_pTicks->nCount = nCount;
    std::copy(pTicks, pTicks + nCount, m_pTicks->pValues);
}

int CQKVScrollBase::GetScrollBarStyle() const
{
    // A style of 0 means "choose by theme": theme 0, or no paint manager, gives 2, themes 5 and 6
    // give 5, and the others give 3.
    if (m_scrollBarStyle != 0)
        return m_scrollBarStyle;
    CQKVScrollBarPaintManager* pPaintManager = GetScrollBarPaintManager();
    int nTheme = pPaintManager && pPaintManager->GetPaintManager() ? pPaintManager->GetPaintManager()->GetCurrentTheme() : 0;
    if (nTheme == 0)
        return 2;
    return nTheme == 5 || nTheme == 6 ? 5 : 3;
}

void CQKVScrollBase::RecalcScrollBarInfo()
{
    CRect rc;
    GetScrollBarRect(rc);
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(&si);
    CalcScrollBarInfo(&rc, &m_spi, &si);
}

// Works out a scroll bar's geometry along its axis as the system's scroll bars do: arrow buttons (each
// half the bar when it is too short for both), a thumb sized by the page but never under half an arrow
// (or the look's fixed length), and the thumb's place from the position.
void CQKVScrollBase::CalcScrollBarInfo(LPRECT lprc, QKV_SCROLLBAR_POSINFO* pSBInfo, SCROLLINFO* pSI)
{
    BOOL fVert = pSBInfo->fVert;
    pSBInfo->rc = *lprc;
    // pxTop and pxBottom run along the scrolling axis, pxLeft and pxRight across it. For a
    // horizontal bar they hold x and y swapped, so that the code below needs no second version.
    pSBInfo->pxTop = fVert ? lprc->top : lprc->left;
    pSBInfo->pxBottom = fVert ? lprc->bottom : lprc->right;
    pSBInfo->pxLeft = fVert ? lprc->left : lprc->top;
    pSBInfo->pxRight = fVert ? lprc->right : lprc->bottom;

    CQKVScrollBarPaintManager* pPaintManager = GetScrollBarPaintManager();
    int cpxArrow;
    if (pPaintManager)
        cpxArrow = fVert ? pPaintManager->GetMetrics().cyVScroll : pPaintManager->GetMetrics().cxHScroll;
    else
        cpxArrow = ::GetSystemMetrics(fVert ? SM_CYVSCROLL : SM_CXHSCROLL);
    // This length stays if there is no page size or no range.
    pSBInfo->cpxThumb = cpxArrow;
    pSBInfo->pxPopup = 0;
    pSBInfo->posMin = pSI->nMin;
    pSBInfo->posMax = pSI->nMax;
    pSBInfo->page = (int)pSI->nPage;
    pSBInfo->pos = pSI->nPos;

    // A bar shorter than two arrows gives each half of it.
    int cpxArrowUsed = std::min(cpxArrow, (pSBInfo->pxBottom - pSBInfo->pxTop) / 2);
    pSBInfo->pxUpArrow = pSBInfo->pxTop + cpxArrowUsed;
    pSBInfo->pxDownArrow = pSBInfo->pxBottom - cpxArrowUsed;

    // Both ends of the range count. Example with a bar from 0 to 200, arrows of 17, range 0 to 99,
    // page 20 and position 20: the range is 100, the thumb 166 * 20 / 100 = 33, its free travel
    // 200 - 34 - 33 = 133, and its top 20 * 133 / 80 + 17 = 50.
    int nRange = pSBInfo->posMax + 1 - pSBInfo->posMin;
    if (pSBInfo->page != 0 && nRange != 0)
    {
        pSBInfo->cpxThumb = ::MulDiv(pSBInfo->pxBottom - pSBInfo->pxTop - 2 * cpxArrowUsed, pSBInfo->page, nRange);
        pSBInfo->cpxThumb = std::max(pSBInfo->cpxThumb, cpxArrow / 2);
    }
    // A fixed length overrides the proportional one, so it must be set before the free travel is
    // derived from it.
    if (pPaintManager && pPaintManager->GetFixedThumbLength() > 0)
        pSBInfo->cpxThumb = pPaintManager->GetFixedThumbLength();

    pSBInfo->pxMin = pSBInfo->pxTop + cpxArrowUsed;
    pSBInfo->cpx = pSBInfo->pxBottom - cpxArrowUsed - pSBInfo->pxMin - pSBInfo->cpxThumb;

    // No page counts as a page of 1, so that nRange - nPage is the number of steps between the
    // first and the last position.
    int nPage = std::max(pSBInfo->page, 1);
    if (nRange == nPage)
        pSBInfo->pxThumbTop = pSBInfo->pxMin - 1;   // nothing to scroll
    else
        pSBInfo->pxThumbTop = ::MulDiv(pSBInfo->pos - pSBInfo->posMin, pSBInfo->cpx, nRange - nPage) + pSBInfo->pxMin;
    pSBInfo->pxThumbBottom = pSBInfo->pxThumbTop + pSBInfo->cpxThumb;
}

void CQKVScrollBase::GetPartStates(int& nPressed, int& nHot) const
{
    if (m_pSBTrack)
    {
        // During a press on an arrow or the track, the part looks pressed only while the mouse is
        // on it; a dragged thumb stays pressed wherever the mouse goes. No part is hot meanwhile.
        nPressed = m_pSBTrack->fHitOld || m_pSBTrack->bTrackThumb ? m_spi.ht : qkvScrollBarHitNone;
        nHot = qkvScrollBarHitNone;
    }
    else
    {
        nPressed = qkvScrollBarHitNone;
        nHot = m_spi.ht;
    }
}

int CQKVScrollBase::HitTest(POINT pt) const
{
    if (!::PtInRect(&m_spi.rc, pt))
        return qkvScrollBarHitNone;
    int px = m_spi.fVert ? pt.y : pt.x;
    // The tests go along the axis, each relying on the ones before it, and each part excludes its
    // end pixel. The popup part lies behind the down arrow and so must be tested first.
    if (px < m_spi.pxUpArrow)
        return qkvScrollBarHitUpArrow;
    if (m_spi.pxPopup > 0 && px >= m_spi.pxPopup)
        return qkvScrollBarHitPopup;
    if (px >= m_spi.pxDownArrow)
        return qkvScrollBarHitDownArrow;
    if (px < m_spi.pxThumbTop)
        return qkvScrollBarHitTrackUp;
    if (px < m_spi.pxThumbBottom)
        return qkvScrollBarHitThumb;
    return qkvScrollBarHitTrackDown;
}

int CQKVScrollBase::PosFromThumb(int px) const
{
    if (px < m_spi.pxMin)
        return m_spi.posMin;
    // The last position leaves a full page in view: range 0 to 99 with page 20 ends at 80.
    if (px >= m_spi.pxMin + m_spi.cpx)
        return m_spi.page ? m_spi.posMax - m_spi.page + 1 : m_spi.posMax;
    if (m_spi.cpx == 0)
        return -1;
    // The inverse of the thumb placement in CalcScrollBarInfo: with a thumb top of 50, an origin
    // of 17 and a travel of 133, 80 * 33 / 133 rounds to position 20.
    return m_spi.posMin + ::MulDiv(m_spi.posMax - m_spi.posMin - std::max(m_spi.page - 1, 0), px - m_spi.pxMin, m_spi.cpx);
}

CRect CQKVScrollBase::GetPartRect(int ht) const
{
    // A part without a case below, such as the thumb, gets the whole bar.
    int pxStart = m_spi.pxTop, pxEnd = m_spi.pxBottom;
    switch (ht)
    {
    case qkvScrollBarHitUpArrow:
        pxEnd = m_spi.pxUpArrow;
        break;
    case qkvScrollBarHitTrackUp:
        pxStart = m_spi.pxUpArrow;
        pxEnd = m_spi.pxThumbTop;
        break;
    case qkvScrollBarHitTrackDown:
        pxStart = m_spi.pxThumbBottom;
        pxEnd = m_spi.pxDownArrow;
        break;
    case qkvScrollBarHitDownArrow:
        pxStart = m_spi.pxDownArrow;
        if (m_spi.pxPopup > 0)
            pxEnd = m_spi.pxPopup;
        break;
    }
    return m_spi.fVert ? CRect(m_spi.pxLeft, pxStart, m_spi.pxRight, pxEnd)
                       : CRect(pxStart, m_spi.pxLeft, pxEnd, m_spi.pxRight);
}

// ---------------------------------------------------------------------------------------------------------------
// Tracking

void CQKVScrollBase::SetHotScrollBarPart(int ht)
{
    if (m_spi.ht == ht)
        return;
    m_spi.ht = ht;
    RedrawScrollBar();
}

void CQKVScrollBase::DoTrackScroll(int cmd, int pos)
{
    DoScroll(cmd, pos);
}

// Starts and runs a press on the scroll bar at point until the button is released: an arrow or the
// track scrolls by line or page (repeating on a timer), the thumb (or, with bDirect, the track) is
// dragged; with bDirect the thumb's centre first jumps under the mouse. The loop runs here with its own
// capture and message pump, as the system scroll bar's does, so the caller sees one call per press; a
// scroll animation still running afterwards is finished before returning.
void CQKVScrollBase::PerformTrackInit(HWND hWnd, CPoint point, BOOL bDirect)
{
    // A press arriving while another is being tracked is ignored.
    if (m_pSBTrack)
        return;
    int px = m_spi.fVert ? point.y : point.x;
    int ht;
    if (px < m_spi.pxUpArrow)
        ht = qkvScrollBarHitUpArrow;
    else if (px < m_spi.pxThumbTop)
        ht = qkvScrollBarHitTrackUp;
    else if (px < m_spi.pxThumbBottom)
        ht = qkvScrollBarHitThumb;
    else if (px < m_spi.pxDownArrow)
        ht = qkvScrollBarHitTrackDown;
    else
        ht = qkvScrollBarHitDownArrow;

    QKV_SCROLLBAR_TRACKINFO* pSBTrack = new QKV_SCROLLBAR_TRACKINFO;
    ZeroMemory(pSBTrack, sizeof(*pSBTrack));
    pSBTrack->hWnd = hWnd;
    pSBTrack->pSBInfo = &m_spi;
    pSBTrack->rcTrack = GetPartRect(ht);
    static const int c_nCommands[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION};
    // The table needs the hit codes to be consecutive in this order: up arrow, down arrow, track
    // up, track down, thumb.
    pSBTrack->cmdSB = c_nCommands[ht - qkvScrollBarHitUpArrow];

    BOOL bTrackPart = ht == qkvScrollBarHitTrackUp || ht == qkvScrollBarHitTrackDown;
    if (ht == qkvScrollBarHitThumb || (bDirect && bTrackPart))
    {
        // A thumb that fills the space between the arrows cannot move.
        if (m_spi.cpxThumb >= m_spi.pxDownArrow - m_spi.pxUpArrow)
        {
            delete pSBTrack;
            return;
        }
        ht = qkvScrollBarHitThumb;
        pSBTrack->cmdSB = SB_THUMBPOSITION;
        pSBTrack->bTrackThumb = TRUE;
        const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
        // While the mouse is inside this rectangle the thumb follows it; TrackThumb sends the
        // thumb back to its start outside.
        pSBTrack->rcTrack = pServices->pfnCalcThumbTrackRect ? pServices->pfnCalcThumbTrackRect(m_spi.rc, m_spi.fVert)
                                                             : m_spi.rc;
        // Pixel place and position at the start are kept for a return to them. The offset below
        // keeps the thumb under the same point of the mouse: grabbed at 60 with its top at 50 it
        // is -10, so a move to 75 puts the top at 65.
        m_spi.pxStart = m_spi.pxThumbTop;
        pSBTrack->pxOld = m_spi.pxThumbTop;
        pSBTrack->posOld = pSBTrack->posNew = m_spi.pos;
        // With Shift the thumb's centre jumps under the mouse, from the track or from the thumb itself.
        pSBTrack->dpxThumb = bDirect ? -m_spi.cpxThumb / 2 : m_spi.pxThumbTop - px;
    }
    // Must be stored before the first TrackThumb or TrackBox call, as both read it.
    m_pSBTrack = pSBTrack;
    m_spi.ht = ht;
    m_ptTrackLast = point;

    ::SetCapture(hWnd);
    if (pSBTrack->bTrackThumb)
    {
        DoTrackScroll(SB_THUMBTRACK, pSBTrack->posNew);
        TrackThumb(WM_LBUTTONDOWN, point);
    }
    else
    {
        TrackBox(WM_LBUTTONDOWN, point);
    }

    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    // Locked for the whole loop and unlocked behind it on each way out.
    pMouseManager->LockMouseMove();
    // Ends when EndScroll releases the capture, when another window takes it, or when the window
    // is destroyed by a scroll handler.
    while (m_pSBTrack && ::GetCapture() == hWnd && ::IsWindow(hWnd))
    {
        MSG msg;
        // GetMessage returns 0 for WM_QUIT; posting it again lets the outer message loop see it
        // too.
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == QKV_SCROLLBAR_TIMER_REPEAT)
        {
            // The loop handles its two timers itself, without dispatching them to the window.
            ContScroll();
            continue;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == QKV_SCROLLBAR_TIMER_ANIMATION)
        {
            OnAnimationTimer();
            continue;
        }
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSEWHEEL)
        {
            CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            // Wheel messages carry screen coordinates, other mouse messages those of the window
            // they were sent to; both are turned into coordinates of hWnd.
            if (msg.message == WM_MOUSEWHEEL)
                ::ScreenToClient(hWnd, &pt);
            else if (msg.hwnd != hWnd && msg.hwnd)
                ::MapWindowPoints(msg.hwnd, hWnd, &pt, 1);
            m_ptTrackLast = pt;
            if (m_pSBTrack->bTrackThumb)
            {
                // A move without the left button ends the drag as a release would.
                UINT message = msg.message;
                if (message == WM_MOUSEMOVE && !(msg.wParam & MK_LBUTTON))
                    message = WM_LBUTTONUP;
                TrackThumb(message, pt);
            }
            else
            {
                TrackBox(msg.message, pt);
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    pMouseManager->UnlockMouseMove();
    ::KillTimer(hWnd, QKV_SCROLLBAR_TIMER_REPEAT);
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    // Freed here and not in EndScroll, because EndScroll is called from inside TrackBox and
    // TrackThumb, which belong to the press still running.
    delete m_pSBTrack;
    m_pSBTrack = NULL;

    if (::IsWindow(hWnd))
    {
        POINT ptCursor;
        ::GetCursorPos(&ptCursor);
        ::ScreenToClient(hWnd, &ptCursor);
        // The loop kept mouse moves from the window, so the hot part is found anew from the real
        // cursor place.
        m_spi.ht = HitTest(ptCursor);
        RedrawScrollBar();
    }
    // A running scroll animation is finished here, with the loop's own timer.
    while (m_bAnimation && ::IsWindow(hWnd))
    {
        MSG msg;
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == QKV_SCROLLBAR_TIMER_ANIMATION)
        {
            OnAnimationTimer();
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

void CQKVScrollBase::EndScroll(BOOL fCancel)
{
    QKV_SCROLLBAR_TRACKINFO* pSBTrack = m_pSBTrack;
    if (!pSBTrack)
        return;
    HWND hWnd = pSBTrack->hWnd;
    // Releasing the capture is what makes the loop in PerformTrackInit stop.
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    ::KillTimer(hWnd, QKV_SCROLLBAR_TIMER_REPEAT);
    if (pSBTrack->bTrackThumb && !fCancel)
    {
        // The final position is reported before SB_ENDSCROLL, so the receiver can settle on it
        // first. A cancelled drag skips it.
        DoTrackScroll(SB_THUMBPOSITION, pSBTrack->posNew);
        RedrawScrollBar();
    }
    if (m_pSBTrack)
        DoTrackScroll(SB_ENDSCROLL, 0);
}

void CQKVScrollBase::TrackBox(UINT message, CPoint pt)
{
    QKV_SCROLLBAR_TRACKINFO* pSBTrack = m_pSBTrack;
    // The track parts end where the thumb now is.
    LONG& nStart = m_spi.fVert ? pSBTrack->rcTrack.top : pSBTrack->rcTrack.left;
    LONG& nEnd = m_spi.fVert ? pSBTrack->rcTrack.bottom : pSBTrack->rcTrack.right;
    // The thumb moves closer with each page, so the area is cut at its present edge. Once the
    // thumb is under the mouse, the point no longer hits and paging stops.
    if (pSBTrack->cmdSB == SB_PAGEUP)
        nEnd = m_spi.pxThumbTop;
    else if (pSBTrack->cmdSB == SB_PAGEDOWN)
        nStart = m_spi.pxThumbBottom;

    BOOL fHit = ::PtInRect(&pSBTrack->rcTrack, pt);
    BOOL fHitChanged = fHit != pSBTrack->fHitOld;
    if (fHitChanged)
    {
        pSBTrack->fHitOld = fHit;
        RedrawScrollBar();
    }

    int nInterval;
    switch (message)
    {
    case WM_LBUTTONDOWN:
        // The first repeat waits longer than the later ones: with a double-click time of 500 ms it
        // comes after 400 ms, then every 50 ms.
        nInterval = (int)::GetDoubleClickTime() * 4 / 5;
        break;
    case WM_MOUSEMOVE:
        nInterval = (int)::GetDoubleClickTime() / 10;
        break;
    case WM_LBUTTONUP:
        EndScroll(FALSE);
        return;
    // ContScroll passes message 0 to get here: the hit state above is renewed without starting a
    // timer or scrolling.
    default:
        return;
    }
    // Scrolls only when the mouse has just come onto the part; further moves on it leave the
    // repeating to the timer.
    if (fHit && fHitChanged)
    {
        m_nRepeatInterval = nInterval;
        pSBTrack->hTimerSB = ::SetTimer(pSBTrack->hWnd, QKV_SCROLLBAR_TIMER_REPEAT, (UINT)nInterval, NULL);
        DoTrackScroll(pSBTrack->cmdSB, 0);
    }
}

void CQKVScrollBase::ContScroll()
{
    if (!m_pSBTrack || m_pSBTrack->bTrackThumb)
        return;
    // Tests the last mouse place again, since the thumb may have moved under a resting mouse.
    TrackBox(0, m_ptTrackLast);
    if (!m_pSBTrack || !m_pSBTrack->fHitOld)
        return;
    m_nRepeatInterval = (int)::GetDoubleClickTime() / 10;
    // Setting the same timer id replaces the running timer, which changes the long first delay to
    // the short one.
    m_pSBTrack->hTimerSB = ::SetTimer(m_pSBTrack->hWnd, QKV_SCROLLBAR_TIMER_REPEAT, (UINT)m_nRepeatInterval, NULL);
    DoTrackScroll(m_pSBTrack->cmdSB, 0);
}

void CQKVScrollBase::TrackThumb(UINT message, CPoint pt)
{
    QKV_SCROLLBAR_TRACKINFO* pSBTrack = m_pSBTrack;
    if (message < WM_MOUSEFIRST || message > WM_MOUSELAST)
        return;
    int px;
    CQKVScrollBarPaintManager* pPaintManager = GetScrollBarPaintManager();
    // A thumb of fixed length works as a slider: it follows the mouse even outside the track
    // rectangle.
    BOOL bSlider = pPaintManager && pPaintManager->GetFixedThumbLength() > 0;
    if (bSlider || ::PtInRect(&pSBTrack->rcTrack, pt))
    {
        px = (m_spi.fVert ? pt.y : pt.x) + pSBTrack->dpxThumb;
        // Keeps the thumb top within its travel, 17 to 150 for an origin of 17 and a travel of
        // 133.
        px = std::max(m_spi.pxMin, std::min(px, m_spi.pxMin + m_spi.cpx));
    }
    else
    {
        px = m_spi.pxStart;   // dragged away: back where the drag began
    }
    MoveThumb(px);
    // The release first moves the thumb to its last place, so EndScroll reports the position
    // belonging to it.
    if (message == WM_LBUTTONUP)
        EndScroll(FALSE);
}

void CQKVScrollBase::MoveThumb(int px)
{
    QKV_SCROLLBAR_TRACKINFO* pSBTrack = m_pSBTrack;
    if (px == pSBTrack->pxOld)
        return;
    pSBTrack->pxOld = px;
    // Back at the start the position is the one from before the drag, whatever the rounding says.
    int pos = px == m_spi.pxStart ? pSBTrack->posOld : PosFromThumb(px);
    // Several pixels can stand for one position, so the receiver hears of a change only when the
    // position differs, while the thumb still moves by pixels.
    if (pos != pSBTrack->posNew)
    {
        pSBTrack->posNew = pos;
        DoTrackScroll(SB_THUMBTRACK, pos);
    }
    // The scroll handler runs foreign code that may have ended the tracking.
    if (!m_pSBTrack)
        return;
    m_spi.pxThumbTop = px;
    m_spi.pxThumbBottom = px + m_spi.cpxThumb;
    RedrawScrollBar();
}

// ---------------------------------------------------------------------------------------------------------------
// The scroll-bar window

IMPLEMENT_DYNAMIC(CQKVCommandBarScrollBarCtrl, CScrollBar)

BEGIN_MESSAGE_MAP(CQKVCommandBarScrollBarCtrl, CScrollBar)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_MESSAGE(WM_ENABLE, OnEnable)
    ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
    ON_MESSAGE(WM_SETFOCUS, OnSetFocus)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDown)
    ON_MESSAGE(SBM_SETSCROLLINFO, OnSetScrollInfo)
    ON_MESSAGE(SBM_GETSCROLLINFO, OnGetScrollInfo)
END_MESSAGE_MAP()

CQKVCommandBarScrollBarCtrl::CQKVCommandBarScrollBarCtrl() : m_pCommandBars(NULL)
{
}

CQKVCommandBarScrollBarCtrl::~CQKVCommandBarScrollBarCtrl()
{
}

CQKVPaintManager* CQKVCommandBarScrollBarCtrl::GetPaintManager() const
{
    // Without command bars of its own the control uses the global paint manager.
    if (m_pCommandBars)
        return m_pCommandBars->GetPaintManager();
    return CQKVPaintManager::GetGlobal();
}

BOOL CQKVCommandBarScrollBarCtrl::IsScrollBarEnabled() const
{
    return m_hWnd && ::IsWindowEnabled(m_hWnd);
}

CWnd* CQKVCommandBarScrollBarCtrl::GetParentWindow() const
{
    return GetParent();
}

void CQKVCommandBarScrollBarCtrl::GetScrollBarRect(CRect& rc)
{
    // The orientation follows the window style and is set here because CalcScrollBarInfo reads it
    // right after this call.
    m_spi.fVert = (GetStyle() & SBS_VERT) != 0;
    GetClientRect(&rc);
}

void CQKVCommandBarScrollBarCtrl::GetScrollInfo(SCROLLINFO* psi)
{
    psi->cbSize = sizeof(SCROLLINFO);
    psi->fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    ::GetScrollInfo(m_hWnd, SB_CTL, psi);
}

void CQKVCommandBarScrollBarCtrl::DoScroll(int cmd, int pos)
{
    CWnd* pParent = GetParent();
    // MAKEWPARAM keeps 16 bits of the position. A parent that needs the full value during a drag
    // can ask for SIF_TRACKPOS, which OnGetScrollInfo answers.
    if (pParent)
        pParent->SendMessage(m_spi.fVert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(cmd, pos), (LPARAM)m_hWnd);
}

void CQKVCommandBarScrollBarCtrl::RedrawScrollBar()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

CQKVScrollBarPaintManager* CQKVCommandBarScrollBarCtrl::GetScrollBarPaintManager() const
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    // The gallery paint manager also serves as the one that draws scroll bars.
    return pPaintManager ? pPaintManager->GetGalleryPaintManager() : NULL;
}

void CQKVCommandBarScrollBarCtrl::OnDraw(CDC* pDC)
{
    DefWindowProc(WM_PRINTCLIENT, (WPARAM)pDC->GetSafeHdc(), PRF_CLIENT);
    m_spi.fVert = (GetStyle() & SBS_VERT) != 0;
    // During a drag MoveThumb sets the thumb's pixels itself; working them out again from the
    // position would make the thumb jump between whole positions.
    if (!m_pSBTrack || !m_pSBTrack->bTrackThumb)
        RecalcScrollBarInfo();
    CQKVScrollBarPaintManager* pPaintManager = GetScrollBarPaintManager();
    if (pPaintManager)
        pPaintManager->DrawScrollBar(pDC, this);
}

void CQKVCommandBarScrollBarCtrl::OnPaint()
{
    CPaintDC dcPaint(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty())
        return;
    // Everything is drawn into a bitmap and copied in one step, which avoids flicker.
    CDC dc;
    dc.CreateCompatibleDC(&dcPaint);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dcPaint, rc.Width(), rc.Height());
    CBitmap* pOld = dc.SelectObject(&bmp);
    OnDraw(&dc);
    dcPaint.BitBlt(0, 0, rc.Width(), rc.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap must be deselected before its destructor runs, which is ahead of that of dc.
    dc.SelectObject(pOld);
}

LRESULT CQKVCommandBarScrollBarCtrl::OnPrintClient(WPARAM wParam, LPARAM)
{
    CDC* pDC = CDC::FromHandle((HDC)wParam);
    if (pDC)
        OnDraw(pDC);
    return 1;
}

LRESULT CQKVCommandBarScrollBarCtrl::OnEnable(WPARAM, LPARAM)
{
    Invalidate(FALSE);
    return 0;
}

LRESULT CQKVCommandBarScrollBarCtrl::OnContextMenu(WPARAM, LPARAM)
{
    // The default handling may change the scroll position through its menu, so the bar is
    // repainted afterwards.
    LRESULT lResult = Default();
    if (m_hWnd)
        Invalidate(FALSE);
    return lResult;
}

LRESULT CQKVCommandBarScrollBarCtrl::OnSetFocus(WPARAM, LPARAM)
{
    return 0;   // the bar never shows a focus
}

LRESULT CQKVCommandBarScrollBarCtrl::OnMouseMove(WPARAM, LPARAM lParam)
{
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    int ht = HitTest(pt);
    if (ht != m_spi.ht)
    {
        m_spi.ht = ht;
        Invalidate(FALSE);
    }
    if (ht != qkvScrollBarHitNone)
    {
        // Windows sends one WM_MOUSELEAVE per request, so it is asked for again on each move over
        // the bar.
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&tme);
    }
    return 0;
}

LRESULT CQKVCommandBarScrollBarCtrl::OnMouseLeave(WPARAM, LPARAM)
{
    // The point (-1, -1) lies outside the client area, so the move handler finds no part and
    // clears the hot one.
    return OnMouseMove(0, MAKELPARAM(-1, -1));
}

LRESULT CQKVCommandBarScrollBarCtrl::OnLButtonDown(WPARAM, LPARAM lParam)
{
    // Double clicks arrive here too, so that fast clicking scrolls once for each press.
    if (m_pSBTrack)
        return 0;
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // The range may have changed since the last paint, and the press is judged by this geometry.
    RecalcScrollBarInfo();
    // Shift asks for the direct mode, where the thumb jumps to the mouse.
    PerformTrackInit(m_hWnd, pt, ::GetKeyState(VK_SHIFT) < 0);
    return 0;
}

LRESULT CQKVCommandBarScrollBarCtrl::OnSetScrollInfo(WPARAM wParam, LPARAM lParam)
{
    // FALSE stops the system control from drawing its own look; a wanted repaint is done below
    // with the paint manager.
    LRESULT lResult = DefWindowProc(SBM_SETSCROLLINFO, FALSE, lParam);
    if (wParam)
    {
        Invalidate(FALSE);
        UpdateWindow();
    }
    return lResult;
}

LRESULT CQKVCommandBarScrollBarCtrl::OnGetScrollInfo(WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = DefWindowProc(SBM_GETSCROLLINFO, wParam, lParam);
    SCROLLINFO* psi = (SCROLLINFO*)lParam;
    // The drag is run by this class and not by the system, so the tracking position has to be
    // filled in from m_pSBTrack.
    if (psi && (psi->fMask & SIF_TRACKPOS) && m_pSBTrack)
        psi->nTrackPos = m_pSBTrack->posNew;
    return lResult;
}
