/*
 * Shows content through a viewport with optional scroll bars, and draws and tracks those bars. The
 * viewer owns the two offsets; its arrange writes them with the content size into each bar, which
 * turns them into pixel geometry in m_posInfo that hit testing, drawing and tracking share. A
 * press on a bar runs a modal message loop, whose commands go back to the viewer's Scroll; that
 * stores an offset and asks for a new arrange. Bars and gripper are created and dropped while
 * measuring, so measure must come before arrange, and arrange before the geometry is used.
 */
#include "markup/QKVMarkupScrollViewer.h"

#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <climits>

// NULL until RegisterMarkupClass fills them, which has to happen before GetVisibility looks a
// value up.
CQKVMarkupDependencyProperty* CQKVMarkupScrollViewer::m_pVerticalScrollBarVisibilityProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupScrollViewer::m_pHorizontalScrollBarVisibilityProperty = NULL;

// Both properties affect the measure, because MeasureOverride is where the bars are created or
// dropped.
void AFX_CDECL CQKVMarkupScrollViewer::RegisterMarkupClass()
{
    m_pVerticalScrollBarVisibilityProperty = CQKVMarkupDependencyProperty::Register(
        L"VerticalScrollBarVisibility", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertScrollBarVisibility, qkvMarkupPropertyAffectsMeasure));
    m_pHorizontalScrollBarVisibilityProperty = CQKVMarkupDependencyProperty::Register(
        L"HorizontalScrollBarVisibility", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertScrollBarVisibility, qkvMarkupPropertyAffectsMeasure));
}

// The area the mouse may stray into while dragging the thumb; outside it OnThumbMessage puts the
// thumb back where the drag began. InflateRect grows both sides, so a vertical bar 17 wide reaches
// 136 pixels further left and right, and two thumb heights beyond its ends.
RECT AFX_CDECL CalcThumbTrackRect(const RECT& rcBar, BOOL bVertical)
{
    RECT rc = rcBar;
    if (bVertical)
    {
        int cxBar = rc.right - rc.left, cyThumb = ::GetSystemMetrics(SM_CYVTHUMB);
        ::InflateRect(&rc, 8 * cxBar, 2 * cyThumb);
    }
    else
    {
        int cyBar = rc.bottom - rc.top, cxThumb = ::GetSystemMetrics(SM_CXHTHUMB);
        ::InflateRect(&rc, 2 * cxThumb, 8 * cyBar);
    }
    return rc;
}

// ---------------------------------------------------------------------------------------------
// Scroll bar: geometry

CQKVMarkupScrollBar::CQKVMarkupScrollBar() : m_nOrientation(1), m_pTracking(NULL), m_theme(TRUE)
{
    // The zeroed geometry has an empty bar rectangle, so HitTest answers none until the first
    // arrange.
    ZeroMemory(&m_posInfo, sizeof(m_posInfo));
    ZeroMemory(&m_scrollInfo, sizeof(m_scrollInfo));
    m_scrollInfo.cbSize = sizeof(m_scrollInfo);
    m_posInfo.bVertical = TRUE;
    m_ptLastMouse.x = m_ptLastMouse.y = 0;
}

CQKVMarkupScrollBar::~CQKVMarkupScrollBar()
{
    delete m_pTracking;
}

// An unchanged maximum, page and position leave the bar as it is. The minimum is not compared; the
// viewer passes 0 for it.
void CQKVMarkupScrollBar::SetScrollInfo(const SCROLLINFO& si)
{
    if (si.nMax == m_scrollInfo.nMax && si.nPage == m_scrollInfo.nPage && si.nPos == m_scrollInfo.nPos)
        return;
    m_scrollInfo = si;
    m_bArrangeDirty = TRUE;
}

// With a maximum of 99, a page of 100 gives -1 and nothing to scroll, while a page of 99 gives 0
// and one step. The upper bound keeps n + 1, the divisor CalcScrollBarInfo passes to MulDiv,
// within an int; the sum is made in 64 bits so that it cannot overflow first.
BOOL CQKVMarkupScrollBar::IsScrollable() const
{
    long long n = (long long)m_posInfo.nMax - m_posInfo.nPage - m_posInfo.nMin;
    return n >= 0 && n <= 2147483646;
}

// Works out the bar's geometry in rc along its axis: the arrows (system size, at most half the bar each),
// a thumb proportional to the page (never under half an arrow) and its place for the position, as the
// system scroll bar lays them out.
void CQKVMarkupScrollBar::CalcScrollBarInfo(const RECT& rc)
{
    QKV_MARKUP_SCROLLBARPOSINFO& info = m_posInfo;
    BOOL bVertical = IsVertical();
    info.rcBar = rc;
    info.bVertical = bVertical;
    info.nMin = m_scrollInfo.nMin;
    info.nMax = m_scrollInfo.nMax;
    info.nPage = (int)m_scrollInfo.nPage;
    info.nPos = m_scrollInfo.nPos;
    info.nAlongStart = bVertical ? rc.top : rc.left;
    info.nAlongEnd = bVertical ? rc.bottom : rc.right;
    info.nAcrossStart = bVertical ? rc.left : rc.top;
    info.nAcrossEnd = bVertical ? rc.right : rc.bottom;
    info.nReserved = 0;

    int nLength = info.nAlongEnd - info.nAlongStart;
    int nMetric = ::GetSystemMetrics(bVertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    // On a short bar the arrows share the length: 20 pixels give two arrows of 10 and no track
    // between them.
    int a = std::min(nMetric, nLength / 2);
    info.nArrow1End = info.nAlongStart + a;
    info.nArrow2Start = info.nAlongEnd - a;
    info.nThumbSize = nMetric;
    long long nRange = (long long)info.nMax - info.nMin + 1;
    // The thumb takes the page's share of the track. With length 200, arrows of 17, range 400 and
    // page 200, it is 166 * 200 / 400 = 83. Without a page it keeps the size of a system arrow.
    if (info.nPage != 0 && nRange != 0)
        info.nThumbSize = std::max(::MulDiv(nLength - 2 * a, info.nPage, (int)nRange), nMetric / 2);
    info.nTrackStart = info.nAlongStart + a;
    // The distance the thumb can travel, 166 - 83 = 83 in the same example. It is zero or less
    // when the thumb does not fit, and Track then refuses to drag.
    info.nFreeTrack = nLength - 2 * a - info.nThumbSize;
    int nPage = info.nPage == 0 ? 1 : info.nPage;
    // A page equal to the range leaves no positions to spread, and the division below would be by
    // zero. Otherwise the last position, 200 in the example, puts the thumb at 17 + 83 = 100, so
    // it ends at 183, where the second arrow starts.
    if (nRange == nPage)
        info.nThumbStart = info.nTrackStart;
    else
        info.nThumbStart = info.nTrackStart + ::MulDiv(info.nPos - info.nMin, info.nFreeTrack, (int)(nRange - nPage));
    info.nThumbEnd = info.nThumbStart + info.nThumbSize;
}

// Takes a point in the bar's own coordinates. The tests run from the start of the bar to its end,
// each relying on the ones before, so their order matters. A bar that cannot scroll has no parts
// to hit, which also stops highlighting and presses on it.
int CQKVMarkupScrollBar::HitTest(int x, int y) const
{
    POINT pt = {x, y};
    if (!IsScrollable() || !::PtInRect(&m_posInfo.rcBar, pt))
        return qkvMarkupHitNone;
    int c = m_posInfo.bVertical ? y : x;
    if (c < m_posInfo.nArrow1End)
        return qkvMarkupHitArrow1;
    if (c >= m_posInfo.nArrow2Start)
        return qkvMarkupHitArrow2;
    if (c < m_posInfo.nThumbStart)
        return qkvMarkupHitPageBefore;
    if (c < m_posInfo.nThumbEnd)
        return qkvMarkupHitThumb;
    return qkvMarkupHitPageAfter;
}

// The reverse of the thumb placement in CalcScrollBarInfo: thumb pixels back to a scroll position,
// rounded to the nearest.
int CQKVMarkupScrollBar::GetPosFromThumb(int nThumb) const
{
    const QKV_MARKUP_SCROLLBARPOSINFO& info = m_posInfo;
    if (nThumb < info.nTrackStart)
        return info.nMin;
    if (nThumb < info.nTrackStart + info.nFreeTrack)
    {
        if (info.nFreeTrack == 0)
            return info.nMin - 1;
        // The span stops a page short of the range. With minimum 0, maximum 399, page 200, track
        // start 17 and free track 83, a thumb at 58 gives 200 * 41 / 83, rounded to 99.
        int nSpan = info.nMax - info.nMin - (info.nPage ? info.nPage - 1 : 0);
        return info.nMin + ::MulDiv(nSpan, nThumb - info.nTrackStart, info.nFreeTrack);
    }
    // At the end of the track the last position is returned directly: 399 - 200 + 1 = 200 in the
    // same example.
    return info.nPage ? info.nMax - info.nPage + 1 : info.nMax;
}

// The page areas run between an arrow and the thumb's present place, so their rectangles go stale
// once the thumb moves. A value that names no part gives the whole bar.
RECT CQKVMarkupScrollBar::GetPartRect(int nHit) const
{
    const QKV_MARKUP_SCROLLBARPOSINFO& info = m_posInfo;
    int nFrom = info.nAlongStart, nTo = info.nAlongEnd;
    switch (nHit)
    {
    case qkvMarkupHitArrow1:
        nTo = info.nArrow1End;
        break;
    case qkvMarkupHitArrow2:
        nFrom = info.nArrow2Start;
        break;
    case qkvMarkupHitPageBefore:
        nFrom = info.nArrow1End;
        nTo = info.nThumbStart;
        break;
    case qkvMarkupHitThumb:
        nFrom = info.nThumbStart;
        nTo = info.nThumbEnd;
        break;
    case qkvMarkupHitPageAfter:
        nFrom = info.nThumbEnd;
        nTo = info.nArrow2Start;
        break;
    }
    RECT rc;
    if (info.bVertical)
        ::SetRect(&rc, info.nAcrossStart, nFrom, info.nAcrossEnd, nTo);
    else
        ::SetRect(&rc, nFrom, info.nAcrossStart, nTo, info.nAcrossEnd);
    return rc;
}

// Asks for the thickness alone; the length stays 0 because the viewer decides it when arranging.
SIZE CQKVMarkupScrollBar::MeasureOverride(CQKVMarkupDrawingContext*, int, int)
{
    SIZE sz = {0, 0};
    if (IsVertical())
        sz.cx = ::GetSystemMetrics(SM_CXVSCROLL);
    else
        sz.cy = ::GetSystemMetrics(SM_CYHSCROLL);
    return sz;
}

SIZE CQKVMarkupScrollBar::ArrangeOverride(int cxFinal, int cyFinal)
{
    // What a drag in progress keeps across the re-arranges its own commands cause.
    int nThumbStartAtDrag = m_posInfo.nThumbStartAtDrag, nHighlighted = m_posInfo.nHighlighted;
    RECT rc = {0, 0, cxFinal, cyFinal};
    CalcScrollBarInfo(rc);
    m_posInfo.nThumbStartAtDrag = nThumbStartAtDrag;
    m_posInfo.nHighlighted = nHighlighted;
    // While the thumb is dragged it stays where the mouse put it. The place calculated from the
    // rounded position could be some pixels off, and the thumb would jump at each arrange.
    if (m_pTracking && m_pTracking->bThumbTracking)
    {
        m_posInfo.nThumbStart = m_pTracking->nLastThumb;
        m_posInfo.nThumbEnd = m_posInfo.nThumbStart + m_posInfo.nThumbSize;
    }
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

// The viewer is found through the logical parent that EnsurePart sets. Once the viewer has dropped
// the bar the parent is NULL, and commands from a press still in progress go nowhere.
void CQKVMarkupScrollBar::Scroll(int nCommand, int nPosition)
{
    CQKVMarkupScrollViewer* pViewer = QKVMarkupDynamicCastT<CQKVMarkupScrollViewer>(GetLogicalParent());
    if (pViewer)
        pViewer->Scroll(m_nOrientation, nCommand, nPosition);
}

// ---------------------------------------------------------------------------------------------
// Scroll bar: mouse

POINT CQKVMarkupScrollBar::ClientToBar(POINT pt) const
{
    // An argument object carrying just the coordinates borrows GetPosition's conversion from the
    // window's client area to this bar.
    CQKVMarkupMouseEventArgs args(NULL, NULL, NULL, pt.x, pt.y);
    return args.GetPosition(const_cast<CQKVMarkupScrollBar*>(this));
}

void CQKVMarkupScrollBar::OnMouseMove(CQKVMarkupMouseEventArgs* pArgs)
{
    POINT pt = pArgs->GetPosition(this);
    int nHit = HitTest(pt.x, pt.y);
    // Repaints when the mouse passes from one part to another, not on each move.
    if (nHit != m_posInfo.nHighlighted)
    {
        m_posInfo.nHighlighted = nHit;
        InvalidateVisual();
    }
    pArgs->m_bHandled = TRUE;
}

void CQKVMarkupScrollBar::OnMouseLeave(CQKVMarkupMouseEventArgs* pArgs)
{
    if (m_posInfo.nHighlighted)
    {
        m_posInfo.nHighlighted = qkvMarkupHitNone;
        InvalidateVisual();
    }
    CQKVMarkupControl::OnMouseLeave(pArgs);
}

void CQKVMarkupScrollBar::OnMouseLeftButtonDown(CQKVMarkupMouseButtonEventArgs* pArgs)
{
    pArgs->m_bHandled = TRUE;
    // An existing m_pTracking means a loop for this bar is already running further up the stack; a
    // second one must not replace its data.
    if (!IsScrollable() || m_pTracking)
        return;
    // Kept in window coordinates, not the bar's, because the timer and the end of the loop convert
    // the point again later.
    m_ptLastMouse.x = pArgs->m_x;
    m_ptLastMouse.y = pArgs->m_y;
    // Does not return until the press is over, as Track runs the message loop itself.
    Track(pArgs->m_hwnd, pArgs->GetPosition(this), ::GetKeyState(VK_SHIFT) < 0);
}

// Empty because the tracking loop takes the button release itself.
void CQKVMarkupScrollBar::OnMouseLeftButtonUp(CQKVMarkupMouseButtonEventArgs*)
{
}

// Starts tracking a press on a scroll bar part: the thumb (or, with Shift, a page area) drags the thumb,
// other parts repeat their line or page command; then runs the tracking loop.
void CQKVMarkupScrollBar::Track(HWND hwnd, POINT pt, BOOL bShift)
{
    int nHit = HitTest(pt.x, pt.y);
    if (nHit == qkvMarkupHitNone || hwnd == NULL)
        return;
    QKV_MARKUP_SCROLLBARTRACKING* pTracking = new QKV_MARKUP_SCROLLBARTRACKING;
    ZeroMemory(pTracking, sizeof(*pTracking));
    pTracking->nCommand = -1;
    pTracking->hwnd = hwnd;
    pTracking->pInfo = &m_posInfo;
    pTracking->rcTrack = GetPartRect(nHit);
    // Indexed by the distance from qkvMarkupHitArrow1, so the order here must follow the hit
    // values; the thumb has no repeat command. Windows gives the left and right commands the same
    // values as up and down, so one table serves both directions.
    static const int c_nCommands[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, -1};
    pTracking->nCommand = c_nCommands[nHit - qkvMarkupHitArrow1];
    m_posInfo.nHighlighted = nHit;

    BOOL bPage = nHit == qkvMarkupHitPageBefore || nHit == qkvMarkupHitPageAfter;
    if (nHit == qkvMarkupHitThumb || (bShift && bPage))
    {
        // A thumb that fills the track has nowhere to go. m_pTracking is not set yet, so deleting
        // the local object is enough.
        if (m_posInfo.nThumbSize >= m_posInfo.nArrow2Start - m_posInfo.nArrow1End)
        {
            delete pTracking;
            return;
        }
        m_pTracking = pTracking;
        pTracking->nCommand = SB_THUMBPOSITION;
        pTracking->rcTrack = CalcThumbTrackRect(m_posInfo.rcBar, m_posInfo.bVertical);
        // The place the thumb returns to when the mouse strays too far from the bar.
        m_posInfo.nThumbStartAtDrag = m_posInfo.nThumbStart;
        pTracking->nLastThumb = m_posInfo.nThumbStart;
        pTracking->nCurrentPos = pTracking->nNewPos = m_scrollInfo.nPos;
        // Without Shift the offset keeps the grabbed spot under the mouse: thumb at 50 and press
        // at 60 give -10, so a move to 75 puts the thumb at 65.
        int nAlong = m_posInfo.bVertical ? pt.y : pt.x;
        // With Shift the thumb centres on the mouse, whether the press was on the thumb or a page area.
        pTracking->nGrabOffset = bShift ? -m_posInfo.nThumbSize / 2 : m_posInfo.nThumbStart - nAlong;
        pTracking->bThumbTracking = TRUE;
        CaptureMouse();
        Scroll(SB_THUMBTRACK, pTracking->nCurrentPos);
        OnThumbMessage(WM_LBUTTONDOWN, pt);
    }
    else
    {
        m_pTracking = pTracking;
        // The capture must be taken before the loop, which runs for as long as this bar holds it.
        // The first message then scrolls once without waiting for the timer.
        CaptureMouse();
        OnPartMessage(WM_LBUTTONDOWN, pt);
    }
    // Also does the clean-up, so it is called even if the press has already ended; the loop
    // condition then fails at once and the tracking data is freed.
    RunTrackingLoop();
}

// The modal loop while a scroll bar part is pressed: repeats the part's command on its timer and follows the
// thumb with the mouse, until the capture is released or the window goes. The bar and its tree are held,
// since the owner's handlers may drop the tree while the loop pumps messages.
void CQKVMarkupScrollBar::RunTrackingLoop()
{
    // An owner's handlers may drop or parse trees while the loop pumps: keep this bar and its tree.
    CQKVMarkupVisual* pRoot = this;
    while (pRoot->GetVisualParent())
        pRoot = pRoot->GetVisualParent();
    AddRef();
    pRoot->AddRef();
    // Copied, because the window is still needed after m_pTracking is deleted below.
    HWND hwnd = m_pTracking->hwnd;
    CQKVMarkupContext* pContext = GetMarkupContext();
    // EndTracking stops the loop by releasing the capture. Losing the capture to another element
    // or losing the window ends it too.
    while (pContext && pContext->GetCapturedElement() == this && ::IsWindow(hwnd))
    {
        // Paints first; a filtered peek hands out WM_QUIT too.
        MSG msg;
        // Windows holds WM_PAINT back while posted messages and input are waiting, so it is
        // fetched first to let the bar and content redraw between mouse moves.
        BOOL bGot = ::PeekMessageW(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE);
        if (bGot && msg.message == WM_PAINT)
        {
            ::DispatchMessageW(&msg);
            continue;
        }
        // Waits here when there is nothing to paint. GetMessageW returns 0 for WM_QUIT, which the
        // next test then handles.
        if (!bGot && !::GetMessageW(&msg, NULL, 0, 0))
            msg.message = WM_QUIT;
        // Posted again so that the outer message loop sees it too; taking it here would otherwise
        // swallow the request to quit.
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == QKV_MARKUP_SCROLLBAR_TIMER)
        {
            OnTrackTimer();
            continue;
        }
        // Mouse messages are used up here and not dispatched, so the window does not see them
        // during the press. The casts to short keep coordinates negative when the captured mouse
        // is left of or above the window.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSEWHEEL)
        {
            // The point the message carries (the wheel's is on the screen): with the capture every
            // move comes here, so the last one is where the cursor is.
            POINT pt = {(short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)};
            if (msg.message == WM_MOUSEWHEEL)
                ::ScreenToClient(hwnd, &pt);
            // Stored before the conversion, so that later uses work out the bar's coordinates
            // afresh, wherever the bar then is.
            m_ptLastMouse = pt;
            pt = ClientToBar(pt);
            if (m_pTracking->bThumbTracking)
                OnThumbMessage(msg.message, pt);
            else
                OnPartMessage(msg.message, pt);
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::KillTimer(hwnd, QKV_MARKUP_SCROLLBAR_TIMER);
    // Ended from outside (WM_QUIT, the window gone): the capture is not the bar's any more.
    if (pContext && pContext->GetCapturedElement() == this)
        ReleaseMouseCapture();
    // Clearing the pointer lets the next press start, and makes OnRender show the part under the
    // mouse as hot instead of pressed.
    delete m_pTracking;
    m_pTracking = NULL;
    if (::IsWindow(hwnd))
    {
        // The loop kept the mouse moves to itself, so the highlight is brought up to date with
        // where the mouse ended.
        POINT pt = ClientToBar(m_ptLastMouse);
        m_posInfo.nHighlighted = HitTest(pt.x, pt.y);
        InvalidateVisual();
    }
    // Last of all, since either call may give up the final reference; no member may be used after
    // them.
    pRoot->Release();
    Release();
}

// Mouse input while an arrow or page area is held: the part scrolls once on entering it and then repeats
// by timer, the first delay longer than the rest as with a key held down. A page area ends at the thumb,
// so paging stops when the thumb reaches the mouse.
void CQKVMarkupScrollBar::OnPartMessage(UINT message, POINT pt)
{
    QKV_MARKUP_SCROLLBARTRACKING* pTracking = m_pTracking;
    // The page areas end where the thumb now is.
    LONG& nTrackStart = m_posInfo.bVertical ? pTracking->rcTrack.top : pTracking->rcTrack.left;
    LONG& nTrackEnd = m_posInfo.bVertical ? pTracking->rcTrack.bottom : pTracking->rcTrack.right;
    // Paging moves the thumb towards the mouse, so the held area shrinks. Once the thumb covers
    // the point, bInside turns FALSE and the repeats stop.
    if (pTracking->nCommand == SB_PAGEUP)
        nTrackEnd = m_posInfo.nThumbStart;
    else if (pTracking->nCommand == SB_PAGEDOWN)
        nTrackStart = m_posInfo.nThumbEnd;

    BOOL bInside = ::PtInRect(&pTracking->rcTrack, pt);
    BOOL bWasInside = pTracking->bInside;
    // The pressed look depends on bInside, so entering or leaving the part needs a repaint.
    if (bInside != bWasInside)
    {
        pTracking->bInside = bInside;
        InvalidateVisual();
    }
    UINT nDelay;
    // With a double-click time of 500 ms, the press waits 400 ms before repeating, while coming
    // back into the part waits 50 ms. Other messages, including the timer's 0, have done their
    // work once bInside is up to date.
    switch (message)
    {
    case WM_LBUTTONDOWN:
        nDelay = ::GetDoubleClickTime() * 4 / 5;
        break;
    case WM_MOUSEMOVE:
        nDelay = ::GetDoubleClickTime() / 10;
        break;
    case WM_LBUTTONUP:
        EndTracking();
        return;
    default:
        return;
    }
    // Just the entry scrolls here; while the mouse stays inside, OnTrackTimer does the repeating.
    // Leaving does not stop the timer, its ticks simply find bInside FALSE.
    if (bInside && !bWasInside)
    {
        pTracking->nRepeatDelay = nDelay;
        ::SetTimer(pTracking->hwnd, QKV_MARKUP_SCROLLBAR_TIMER, nDelay, NULL);
        Scroll(pTracking->nCommand, 0);
    }
}

void CQKVMarkupScrollBar::OnTrackTimer()
{
    if (m_pTracking == NULL || m_pTracking->bThumbTracking)
        return;
    // Message 0 neither scrolls nor ends the press; it tests the last mouse point again, because
    // the thumb may have moved under a mouse that stands still.
    OnPartMessage(0, ClientToBar(m_ptLastMouse));
    if (m_pTracking->bInside)
    {
        // Replaces the longer first delay by the repeat rate, 50 ms for a double-click time of 500
        // ms.
        m_pTracking->nRepeatDelay = ::GetDoubleClickTime() / 10;
        ::SetTimer(m_pTracking->hwnd, QKV_MARKUP_SCROLLBAR_TIMER, m_pTracking->nRepeatDelay, NULL);
        Scroll(m_pTracking->nCommand, 0);
    }
}

void CQKVMarkupScrollBar::OnThumbMessage(UINT message, POINT pt)
{
    QKV_MARKUP_SCROLLBARTRACKING* pTracking = m_pTracking;
    // The starting place is the default, so straying outside rcTrack undoes the drag, and coming
    // back resumes it.
    int nThumb = m_posInfo.nThumbStartAtDrag;
    if (::PtInRect(&pTracking->rcTrack, pt))
    {
        nThumb = (m_posInfo.bVertical ? pt.y : pt.x) + pTracking->nGrabOffset;
        // Keeps the thumb between the arrows: with track start 17 and free track 83 it stays
        // within 17 and 100.
        nThumb = std::max(m_posInfo.nTrackStart, std::min(nThumb, m_posInfo.nTrackStart + m_posInfo.nFreeTrack));
    }
    // Moved before a possible EndTracking, so that the final position sent there includes this
    // last mouse point.
    MoveThumb(nThumb);
    // The key state also ends the drag when the button is up but its release message did not reach
    // the loop.
    if (message == WM_LBUTTONUP || ::GetKeyState(VK_LBUTTON) >= 0)
        EndTracking();
}

void CQKVMarkupScrollBar::MoveThumb(int nThumb)
{
    QKV_MARKUP_SCROLLBARTRACKING* pTracking = m_pTracking;
    if (nThumb == pTracking->nLastThumb)
        return;
    // Stored before Scroll, because an arrange during the drag puts the thumb at nLastThumb.
    pTracking->nLastThumb = nThumb;
    int nPos = GetPosFromThumb(nThumb);
    // On a short range several thumb places share one position. The thumb still follows the mouse
    // pixel by pixel, but the viewer hears of real changes alone.
    if (nPos != pTracking->nCurrentPos)
    {
        pTracking->nCurrentPos = nPos;
        Scroll(SB_THUMBTRACK, nPos);
    }
    m_posInfo.nThumbStart = nThumb;
    m_posInfo.nThumbEnd = nThumb + m_posInfo.nThumbSize;
    InvalidateVisual();
}

void CQKVMarkupScrollBar::EndTracking()
{
    QKV_MARKUP_SCROLLBARTRACKING* pTracking = m_pTracking;
    // The mark -2 makes a second call do nothing, so the closing commands are sent once per press.
    if (pTracking == NULL || pTracking->nCommand == -2)
        return;
    pTracking->nCommand = -2;   // ended; the loop stops with the capture
    ReleaseMouseCapture();
    if (pTracking->bThumbTracking)
    {
        Scroll(SB_THUMBPOSITION, pTracking->nCurrentPos);
        InvalidateVisual();
    }
    else
        ::KillTimer(pTracking->hwnd, QKV_MARKUP_SCROLLBAR_TIMER);
    Scroll(SB_ENDSCROLL, 0);
}

// ---------------------------------------------------------------------------------------------
// Scroll bar: drawing

namespace
{
// Parts of the "SCROLLBAR" visual-style class.
const int c_nPartArrow = 1, c_nPartThumbHorz = 2, c_nPartThumbVert = 3, c_nPartLowerTrackHorz = 4,
          c_nPartUpperTrackHorz = 5, c_nPartLowerTrackVert = 6, c_nPartUpperTrackVert = 7, c_nPartGripperHorz = 8,
          c_nPartGripperVert = 9;
} // namespace

// Draws the scroll bar like the system's own: with the visual style's parts and states (pressed only while
// the mouse is still over the held part, hot otherwise) when themes are on, else the classic arrows, the
// desktop's scroll bar brush for the track and a raised thumb. No thumb when it would not fit or the bar
// cannot scroll.
void CQKVMarkupScrollBar::OnRender(CQKVMarkupDrawingContext* pDC)
{
    const QKV_MARKUP_SCROLLBARPOSINFO& info = m_posInfo;
    if (info.nAcrossEnd <= info.nAcrossStart)
        return;
    // A part is either pressed or hot, not both. While a press is tracked nothing is hot, and an
    // arrow or page area the mouse has left is drawn in its normal state.
    int nPressed = qkvMarkupHitNone, nHot = qkvMarkupHitNone;
    if (m_pTracking)
    {
        if (m_pTracking->bInside || m_pTracking->bThumbTracking)
            nPressed = info.nHighlighted;
    }
    else
        nHot = info.nHighlighted;
    BOOL bDisabled = !IsScrollable();
    BOOL bThumb = !bDisabled && info.nThumbEnd <= info.nArrow2Start;
    BOOL bVertical = info.bVertical;

    RECT rcArrow1 = GetPartRect(qkvMarkupHitArrow1), rcArrow2 = GetPartRect(qkvMarkupHitArrow2);
    RECT rcTrack = GetPartRect(qkvMarkupHitArrow1);
    if (bVertical)
        ::SetRect(&rcTrack, info.nAcrossStart, info.nArrow1End, info.nAcrossEnd, info.nArrow2Start);
    else
        ::SetRect(&rcTrack, info.nArrow1End, info.nAcrossStart, info.nArrow2Start, info.nAcrossEnd);
    // Without a thumb, the thumb is an empty place at its start (kept on the track): the page areas meet there.
    RECT rcBefore = rcTrack, rcThumb = rcTrack, rcAfter = rcTrack;
    int nThumbStart = bThumb ? info.nThumbStart : std::min(std::max(info.nThumbStart, info.nArrow1End), info.nArrow2Start);
    int nThumbEnd = bThumb ? info.nThumbEnd : nThumbStart;
    (bVertical ? rcThumb.top : rcThumb.left) = nThumbStart;
    (bVertical ? rcThumb.bottom : rcThumb.right) = nThumbEnd;
    (bVertical ? rcBefore.bottom : rcBefore.right) = nThumbStart;
    (bVertical ? rcAfter.top : rcAfter.left) = nThumbEnd;

    HDC hDC = pDC->GetDC();
    m_theme.OpenThemeData(NULL, L"SCROLLBAR");
    if (m_theme.IsAppThemed())
    {
        // Each arrow direction has four states in a row: normal, hot, pressed, disabled. Up starts
        // at 1, down at 5, left at 9 and right at 13, so a pressed down arrow is 5 + 2 = 7.
        auto arrowState = [&](int nHit, int nFirst) {
            return nFirst + (bDisabled ? 3 : nPressed == nHit ? 2 : nHot == nHit ? 1 : 0);
        };
        m_theme.DrawThemeBackground(hDC, c_nPartArrow, arrowState(qkvMarkupHitArrow1, bVertical ? 1 : 9), &rcArrow1, NULL);
        m_theme.DrawThemeBackground(hDC, c_nPartArrow, arrowState(qkvMarkupHitArrow2, bVertical ? 5 : 13), &rcArrow2, NULL);
        if (!::IsRectEmpty(&rcTrack))
        {
            // Track and thumb parts count from 1: normal, hot, pressed, disabled.
            auto partState = [&](int nHit) { return bDisabled ? 4 : nPressed == nHit ? 3 : nHot == nHit ? 2 : 1; };
            if (!::IsRectEmpty(&rcBefore))
                m_theme.DrawThemeBackground(hDC, bVertical ? c_nPartLowerTrackVert : c_nPartLowerTrackHorz,
                                            partState(qkvMarkupHitPageBefore), &rcBefore, NULL);
            if (!::IsRectEmpty(&rcAfter))
                m_theme.DrawThemeBackground(hDC, bVertical ? c_nPartUpperTrackVert : c_nPartUpperTrackHorz,
                                            partState(qkvMarkupHitPageAfter), &rcAfter, NULL);
            if (!::IsRectEmpty(&rcThumb))
            {
                int nState = partState(qkvMarkupHitThumb);
                m_theme.DrawThemeBackground(hDC, bVertical ? c_nPartThumbVert : c_nPartThumbHorz, nState, &rcThumb, NULL);
                // The grip marks are left off a thumb of 13 pixels or less.
                if (info.nThumbSize > 13)
                    m_theme.DrawThemeBackground(hDC, bVertical ? c_nPartGripperVert : c_nPartGripperHorz, nState, &rcThumb,
                                                NULL);
            }
        }
    }
    else
    {
        UINT nInactive = bDisabled ? DFCS_INACTIVE : 0;
        ::DrawFrameControl(hDC, &rcArrow1, DFC_SCROLL,
                           (bVertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | nInactive |
                               (nPressed == qkvMarkupHitArrow1 ? DFCS_PUSHED : 0));
        ::DrawFrameControl(hDC, &rcArrow2, DFC_SCROLL,
                           (bVertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | nInactive |
                               (nPressed == qkvMarkupHitArrow2 ? DFCS_PUSHED : 0));
        // The old colours are kept and put back after the track is filled, so the device context
        // goes on unchanged to what is drawn next.
        COLORREF clrBack = ::SetBkColor(hDC, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        COLORREF clrText = ::SetTextColor(hDC, ::GetSysColor(COLOR_BTNFACE));
        // The brush the desktop gives scroll bars, asked of its window procedure in this process.
        HWND hwndDesktop = ::GetDesktopWindow();
        HBRUSH hBrush = (HBRUSH)::DefWindowProcW(hwndDesktop, WM_CTLCOLORSCROLLBAR, (WPARAM)hDC, (LPARAM)hwndDesktop);
        if (hBrush == NULL)
            hBrush = ::GetSysColorBrush(COLOR_SCROLLBAR);   // Wine's desktop answers none
        ::FillRect(hDC, &rcTrack, hBrush);
        ::SetBkColor(hDC, clrBack);
        ::SetTextColor(hDC, clrText);
        // Inverted after the track is filled, or the fill would cover it.
        if (nPressed == qkvMarkupHitPageBefore || nPressed == qkvMarkupHitPageAfter)
        {
            RECT rcPressed = nPressed == qkvMarkupHitPageBefore ? rcBefore : rcAfter;
            ::InvertRect(hDC, &rcPressed);
        }
        if (!::IsRectEmpty(&rcTrack) && !::IsRectEmpty(&rcThumb))
        {
            HBRUSH hFace = ::GetSysColorBrush(COLOR_BTNFACE);
            ::FillRect(hDC, &rcThumb, hFace);
            ::DrawEdge(hDC, &rcThumb, EDGE_RAISED, BF_RECT | BF_ADJUST);
        }
    }
    // Pairs with GetDC above; a return added between the two would leave the context unreleased.
    pDC->ReleaseDC(hDC);
}

// ---------------------------------------------------------------------------------------------
// Gripper

void CQKVMarkupScrollBarGripper::OnRender(CQKVMarkupDrawingContext* pDC)
{
    pDC->FillSolidRect(0, 0, m_szRenderSize.cx, m_szRenderSize.cy, ::GetSysColor(COLOR_BTNFACE));
}

SIZE CQKVMarkupScrollBarGripper::ArrangeCore(const RECT& rcFinal)
{
    // Takes its place from the corner of the rectangle, as OnRender fills from (0, 0) in its own
    // coordinates.
    m_ptVisualOffset.x = rcFinal.left;
    m_ptVisualOffset.y = rcFinal.top;
    return CQKVMarkupUIElement::ArrangeCore(rcFinal);
}

// ---------------------------------------------------------------------------------------------
// Viewer

CQKVMarkupScrollViewer::CQKVMarkupScrollViewer()
    : m_pVerticalBar(NULL), m_pHorizontalBar(NULL), m_pGripper(NULL), m_nHorizontalOffset(0), m_nVerticalOffset(0)
{
    // Scrolled content is arranged partly outside the viewer, so without clipping it would be
    // drawn over its surroundings.
    SetInitialValue(m_pClipToBoundsProperty, QKVMarkupTrueValue());
}

CQKVMarkupScrollViewer::~CQKVMarkupScrollViewer()
{
    // Dropped through EnsurePart so that the parts lose their parent pointer too. A bar kept alive
    // by its tracking loop would otherwise still point at the deleted viewer.
    EnsurePart(m_pVerticalBar, FALSE);
    EnsurePart(m_pHorizontalBar, FALSE);
    EnsurePart(m_pGripper, FALSE);
}

// Creates the part when it is wanted and missing, drops it when it is there and not wanted, and
// otherwise does nothing, so each measure can call it. The viewer holds one reference to a part,
// given up here.
template <class T>
void CQKVMarkupScrollViewer::EnsurePart(T*& pPart, BOOL bWanted)
{
    if (bWanted && pPart == NULL)
    {
        CQKVMarkupContext* pContext = GetMarkupContext();
        pPart = static_cast<T*>(pContext ? pContext->CreateMarkupObject(T::GetMarkupType()) : T::CreateMarkupObject());
        pPart->SetLogicalParent(this);
    }
    else if (!bWanted && pPart)
    {
        // The member is cleared first, so that while the part is detached and released the viewer
        // no longer counts it among its children.
        T* pOld = pPart;
        pPart = NULL;
        pOld->SetLogicalParent(NULL);
        pOld->Release();
    }
}

// An unset property gives the caller's default: visible for the vertical bar and disabled for the
// horizontal one in MeasureOverride.
int CQKVMarkupScrollViewer::GetVisibility(CQKVMarkupDependencyProperty* pProperty, int nDefault) const
{
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(GetValue(pProperty));
    return pValue ? pValue->GetValue() : nDefault;
}

// Has to count the same parts as GetVisualChild lists, or walking the children would meet a NULL
// or miss one.
int CQKVMarkupScrollViewer::GetVisualChildrenCount() const
{
    return (GetContent() != NULL) + (m_pVerticalBar != NULL) + (m_pHorizontalBar != NULL) + (m_pGripper != NULL);
}

CQKVMarkupVisual* CQKVMarkupScrollViewer::GetVisualChild(int nIndex) const
{
    CQKVMarkupVisual* parts[4] = {GetContent(), m_pVerticalBar, m_pHorizontalBar, m_pGripper};
    for (CQKVMarkupVisual* pPart : parts)
    {
        // The index goes down for present parts alone, so missing ones leave no gap: without a
        // vertical bar, index 1 is the horizontal bar.
        if (pPart && nIndex-- == 0)
            return pPart;
    }
    return NULL;
}

// Measures the content and decides which scroll bars show: an automatic vertical bar shows only when the
// content is taller than the room, and the content is measured again for the width that leaves.
SIZE CQKVMarkupScrollViewer::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    SIZE sz = {0, 0};
    CQKVMarkupUIElement* pContent = GetContent();
    if (pContent == NULL)
        return sz;
    int nVertical = GetVisibility(m_pVerticalScrollBarVisibilityProperty, scrollVisible);
    int nHorizontal = GetVisibility(m_pHorizontalScrollBarVisibilityProperty, scrollDisabled);
    // INT_MAX stands for unlimited room. With horizontal scrolling disabled the content has to fit
    // the width available.
    int cw = nHorizontal != scrollDisabled ? INT_MAX : cxAvailable;
    int ch = INT_MAX;

    if (nVertical == scrollAuto)
    {
        pContent->Measure(pDC, cw, INT_MAX);
        if (cyAvailable < pContent->GetDesiredSize().cy)
            nVertical = scrollVisible;
    }
    int f = 0;
    if (nVertical == scrollVisible)
    {
        EnsurePart(m_pVerticalBar, TRUE);
        m_pVerticalBar->SetOrientation(1);
        m_pVerticalBar->Measure(pDC, cxAvailable, cyAvailable);
        f = m_pVerticalBar->GetDesiredSize().cx;
        // An unlimited width must stay INT_MAX; a real one loses the bar's, so 200 with a bar of
        // 17 leaves 183.
        if (cw != INT_MAX)
            cw = std::max(0, cw - f);
    }
    else
    {
        EnsurePart(m_pVerticalBar, FALSE);
        // Without a bar there would be no way to scroll back, so the offset returns to 0.
        m_nVerticalOffset = 0;
        // Disabled limits the content to the height available, while the other settings let it
        // take the height it wants.
        ch = nVertical == scrollDisabled ? cyAvailable : INT_MAX;
    }

    if (nHorizontal == scrollAuto)
    {
        pContent->Measure(pDC, cw, ch);
        // Compared with the width left beside the vertical bar, in 64 bits because cxAvailable may
        // be very large or the difference negative.
        if ((long long)cxAvailable - f < pContent->GetDesiredSize().cx)
            nHorizontal = scrollVisible;
    }
    int h = 0;
    if (nHorizontal == scrollVisible)
    {
        EnsurePart(m_pHorizontalBar, TRUE);
        m_pHorizontalBar->SetOrientation(0);
        m_pHorizontalBar->Measure(pDC, cxAvailable, cyAvailable);
        h = m_pHorizontalBar->GetDesiredSize().cy;
        if (ch != INT_MAX)
            ch = std::max(0, ch - h);
    }
    else
    {
        EnsurePart(m_pHorizontalBar, FALSE);
        m_nHorizontalOffset = 0;
    }
    // The corner needs filling only where both bars meet.
    EnsurePart(m_pGripper, m_pVerticalBar && m_pHorizontalBar);

    // Measured again with the final limits, since the trial passes may have used others and
    // ArrangeOverride reads the size from this last one.
    pContent->Measure(pDC, cw, ch);
    SIZE szContent = pContent->GetDesiredSize();
    // Asks for the content plus the bar, but not more than is offered: content 300 and bar 17 in a
    // room of 200 give 200. The 64-bit sum cannot overflow.
    sz.cx = (int)std::min<long long>(cxAvailable, (long long)f + szContent.cx);
    sz.cy = (int)std::min<long long>(cyAvailable, (long long)h + szContent.cy);
    return sz;
}

// Places the content at the scroll offsets and the bars beside it, and updates the bars' ranges. A viewport
// that grew pulls scrolled content back, so no empty space shows below or right of it.
SIZE CQKVMarkupScrollViewer::ArrangeOverride(int cxFinal, int cyFinal)
{
    SIZE szFinal = {cxFinal, cyFinal};
    CQKVMarkupUIElement* pContent = GetContent();
    if (pContent == NULL)
        return szFinal;
    int cxBar = m_pVerticalBar ? m_pVerticalBar->GetDesiredSize().cx : 0;
    int cyBar = m_pHorizontalBar ? m_pHorizontalBar->GetDesiredSize().cy : 0;
    int vw = cxFinal - cxBar, vh = cyFinal - cyBar;
    SIZE szContent = pContent->GetDesiredSize();
    SCROLLINFO si = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (m_pVerticalBar)
    {
        // A grown viewport pulls a scrolled-down content back, so its bottom meets the viewport's.
        if (m_nVerticalOffset > 0 && szContent.cy < (long long)vh + m_nVerticalOffset)
            m_nVerticalOffset = std::max(0, (int)szContent.cy - vh);
        // The maximum is the last pixel, not the size: content 500 in a viewport of 200 gives
        // maximum 499 and page 200, hence a limit of 499 - 199 = 300.
        si.nMax = szContent.cy - 1;
        si.nPage = (UINT)std::max(0, vh);
        si.nPos = m_nVerticalOffset;
        m_pVerticalBar->SetScrollInfo(si);
        // The bar ends at vh, above the horizontal bar, which leaves the corner free for the
        // gripper.
        RECT rc = {cxFinal - cxBar, 0, cxFinal, vh};
        m_pVerticalBar->Arrange(rc);
    }
    if (m_pHorizontalBar)
    {
        // Content 500 wide at offset 300 in a viewport grown to 250 would end at 200, so the
        // offset drops to 500 - 250 = 250.
        if (m_nHorizontalOffset > 0 && szContent.cx < (long long)vw + m_nHorizontalOffset)
            m_nHorizontalOffset = std::max(0, (int)szContent.cx - vw);
        si.nMax = szContent.cx - 1;
        si.nPage = (UINT)std::max(0, vw);
        si.nPos = m_nHorizontalOffset;
        m_pHorizontalBar->SetScrollInfo(si);
        RECT rc = {0, cyFinal - cyBar, vw, cyFinal};
        m_pHorizontalBar->Arrange(rc);
    }
    if (m_pGripper)
    {
        RECT rc = {cxFinal - cxBar, cyFinal - cyBar, cxFinal, cyFinal};
        m_pGripper->Arrange(rc);
    }
    // Content smaller than the viewport is given the whole of it; larger content keeps its own
    // size and is shifted by the offsets.
    RECT rc = {0, 0, std::max(vw, (int)szContent.cx), std::max(vh, (int)szContent.cy)};
    ::OffsetRect(&rc, -m_nHorizontalOffset, -m_nVerticalOffset);
    pContent->Arrange(rc);
    return szFinal;
}

// Works from the range set at the last arrange. Without a bar on the axis the limit is 0.
int CQKVMarkupScrollViewer::GetScrollLimit(int nOrientation) const
{
    CQKVMarkupScrollBar* pBar = GetScrollBar(nOrientation);
    if (pBar == NULL)
        return 0;
    const SCROLLINFO& si = pBar->GetScrollInfo();
    int nLimit = si.nPage >= 2 ? si.nMax - ((int)si.nPage - 1) : si.nMax;
    return std::max(0, nLimit);
}

void CQKVMarkupScrollViewer::SetOffset(int nOrientation, int nOffset)
{
    // While an arrange is pending the bar's range may be out of date, so the upper limit is not
    // applied here; ArrangeOverride pulls an offset that is too large back to the new range.
    if (!m_bArrangeDirty && !m_bNeverArranged)
        nOffset = std::min(nOffset, GetScrollLimit(nOrientation));
    nOffset = std::max(0, nOffset);
    int& nStored = nOrientation == 1 ? m_nVerticalOffset : m_nHorizontalOffset;
    // An unchanged offset stops here, which spares a needless arrange when scrolling against
    // either end.
    if (nStored == nOffset)
        return;
    nStored = nOffset;
    InvalidateArrange();
}

// Carries out a scroll bar command on one axis: a line is nLineSize pixels and a page the visible part,
// always within 0 and the scroll limit; a thumb position is taken as given. The new offset takes effect
// at the next arrange.
void CQKVMarkupScrollViewer::Scroll(int nOrientation, int nCommand, int nPosition)
{
    CQKVMarkupScrollBar* pBar = GetScrollBar(nOrientation);
    if (pBar == NULL)
        return;
    const SCROLLINFO& si = pBar->GetScrollInfo();
    int p = si.nPos, P = (int)si.nPage, L = GetScrollLimit(nOrientation);
    int nNew = p;
    switch (nCommand)
    {
    case SB_LINEUP:
        nNew = std::max(0, p - nLineSize);
        break;
    case SB_LINEDOWN:
        nNew = std::min(L, p + nLineSize);
        break;
    case SB_PAGEUP:
        nNew = std::max(0, p - P);
        break;
    case SB_PAGEDOWN:
        // Added in 64 bits, so a large page cannot overflow before the limit cuts it down.
        nNew = (int)std::min<long long>(L, (long long)p + P);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        nNew = nPosition;
        break;
    case SB_TOP:
        nNew = 0;
        break;
    case SB_BOTTOM:
        nNew = L;
        break;
    }
    SetOffset(nOrientation, nNew);
}

// Moves the vertical axis by a fixed step per message, whatever the size of the delta; turning the
// wheel down gives a negative delta and a larger offset. The event counts as handled even when the
// offset is already at its end.
void CQKVMarkupScrollViewer::OnMouseWheel(CQKVMarkupMouseWheelEventArgs* pArgs)
{
    SetOffset(1, m_nVerticalOffset + (pArgs->m_nDelta < 0 ? nWheelSize : -nWheelSize));
    pArgs->m_bHandled = TRUE;
}
