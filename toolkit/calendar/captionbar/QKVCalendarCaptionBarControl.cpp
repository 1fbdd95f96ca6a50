/*
 * Hosts a caption bar theme in a window and turns window messages into theme calls. SetTheme
 * installs the theme, and sizing or AdjustLayout passes it the client rectangle that painting and
 * mouse input then rely on. The border widths in m_rcBorders are shared by the size calculation,
 * the non-client layout and the border drawing, so these three have to agree. Most handlers do
 * nothing without a theme.
 */
#include "calendar/captionbar/QKVCalendarCaptionBarControl.h"

#include "calendar/captionbar/QKVCalendarCaptionBarTheme.h"
#include "calendar/control/QKVCalendarControlView.h"
#include "common/QKVDrawHelpers.h"

#include <framework/Gdi.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CQKVCalendarCaptionBarControl, CWnd)

BEGIN_MESSAGE_MAP(CQKVCalendarCaptionBarControl, CWnd)
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_KILLFOCUS()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CQKVCalendarCaptionBarControl::CQKVCalendarCaptionBarControl() : m_pTheme(NULL), m_rcBorders(0, 1, 0, 0)
{
    // The class has to be registered before Create can name it. SetTheme releases an earlier
    // theme, so m_pTheme must already be NULL when it is called here.
    RegisterWindowClass(NULL);
    SetTheme(new CQKVCalendarCaptionBarTheme());
}

CQKVCalendarCaptionBarControl::~CQKVCalendarCaptionBarControl()
{
    if (m_pTheme)
        m_pTheme->InternalRelease();
    m_pTheme = NULL;
}

BOOL CQKVCalendarCaptionBarControl::RegisterWindowClass(HINSTANCE hInstance)
{
    // The leading :: picks the global helper, which the member of the same name hides. The two
    // redraw styles repaint the whole client area on a size change, as the parts may move.
    return ::RegisterWindowClass(hInstance, QKV_CALENDAR_CAPTIONBAR_CLASSNAME, CS_HREDRAW | CS_VREDRAW);
}

BOOL CQKVCalendarCaptionBarControl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::Create(QKV_CALENDAR_CAPTIONBAR_CLASSNAME, NULL, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // Gives the theme a layout for the client area as created, whatever size messages came before.
    AdjustLayout(NULL, NULL);
    return TRUE;
}

void CQKVCalendarCaptionBarControl::SetTheme(CQKVCalendarCaptionBarTheme* pTheme)
{
    if (!pTheme)
        return;
    if (m_pTheme)
        m_pTheme->InternalRelease();
    m_pTheme = pTheme;
    // The owner is set before the metrics are refreshed, so the theme can already reach its
    // control. No layout is requested here; call AdjustLayout after changing the theme of a live
    // window.
    m_pTheme->SetOwner(this);
    m_pTheme->RefreshMetrics();
}

CRect CQKVCalendarCaptionBarControl::CalcMinRect(BOOL bCompact)
{
    if (!m_pTheme)
        return CRect(0, 0, 0, 0);
    CRect rc = m_pTheme->CalcMinRect(NULL, bCompact);
    // An empty bar stays at height 0 instead of showing a lone border line. With the default
    // borders a theme minimum of 200 by 24 becomes 200 by 25.
    if (rc.Height() > 0)
    {
        rc.right += m_rcBorders.left + m_rcBorders.right;
        rc.bottom += m_rcBorders.top + m_rcBorders.bottom;
    }
    return rc;
}

void CQKVCalendarCaptionBarControl::AdjustLayout(CDC* pDC, const CRect* pRect)
{
    if (!m_pTheme)
        return;
    CRect rc = pRect ? *pRect : CQKVClientRect(this);
    m_pTheme->AdjustLayout(pDC, rc);
}

void CQKVCalendarCaptionBarControl::SetBorders(int nLeft, int nTop, int nRight, int nBottom)
{
    // The rectangle holds four widths, not coordinates, so its Width and Height mean nothing.
    m_rcBorders = CRect(nLeft, nTop, nRight, nBottom);
    ApplyBorders();
}

void CQKVCalendarCaptionBarControl::ApplyBorders()
{
    // Before the window exists the widths are just stored; the first WM_NCCALCSIZE picks them up.
    if (!GetSafeHwnd())
        return;
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although the size stays the same. Without
    // it new widths would wait for the next resize.
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    Invalidate(FALSE);
}

void CQKVCalendarCaptionBarControl::ShowTimelineButton(BOOL bShow)
{
    if (m_pTheme)
        m_pTheme->m_bShowTimelineButton = bShow;
}

BOOL CQKVCalendarCaptionBarControl::IsOneLineMode() const
{
    return m_pTheme ? m_pTheme->IsOneLineMode() : FALSE;
}

void CQKVCalendarCaptionBarControl::SetOneLineMode(BOOL bOneLine)
{
    if (!m_pTheme)
        return;
    m_pTheme->SetOneLineMode(bOneLine);
    // The bar's height changes with the mode: a hosting calendar view places it and the control again.
    CQKVCalendarControlView* pView =
        GetSafeHwnd() ? DYNAMIC_DOWNCAST(CQKVCalendarControlView, GetParent()) : NULL;
    if (pView)
        pView->AdjustLayout();
}

void CQKVCalendarCaptionBarControl::SetButtonText(int nIndex, CString strText)
{
    // The order is the public index of SetButtonText, so a new entry belongs at the end. Index 4,
    // for example, reaches the work-week part; an index outside the table is ignored.
    static const int arParts[] = {qkvCalendarCaptionBar_DayButton,    qkvCalendarCaptionBar_WeekButton,
                                  qkvCalendarCaptionBar_MonthButton,  qkvCalendarCaptionBar_TimelineButton,
                                  qkvCalendarCaptionBar_ShowWorkWeek, qkvCalendarCaptionBar_ShowFullWeek,
                                  qkvCalendarCaptionBar_MultiColumnsButton};
    if (!m_pTheme || nIndex < 0 || nIndex >= (int)(sizeof(arParts) / sizeof(arParts[0])))
        return;
    if (CQKVCalendarCaptionBarThemePart* pPart = m_pTheme->GetPart(arParts[nIndex]))
        pPart->SetText(strText);
}

// ------------------------------------------------------------------------------------------------
// Non-client borders and painting

void CQKVCalendarCaptionBarControl::OnNcCalcSize(BOOL /*bCalcValidRects*/, NCCALCSIZE_PARAMS* lpncsp)
{
    if (!m_pTheme || !lpncsp)
        return;
    // The client area never gets a negative size.
    RECT& rc = lpncsp->rgrc[0];
    // The first rectangle comes in as the window and goes out as the client area, whichever form
    // the message has. A window of height 0 with a top border of 1 gets top 1 and bottom 1, so a
    // height of 0 and not -1.
    rc.left += m_rcBorders.left;
    rc.top += m_rcBorders.top;
    rc.right = std::max(rc.left, rc.right - m_rcBorders.right);
    rc.bottom = std::max(rc.top, rc.bottom - m_rcBorders.bottom);
}

void CQKVCalendarCaptionBarControl::OnNcPaint()
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // A window DC has its origin at the window's corner, while GetWindowRect gives screen
    // coordinates.
    rcWindow.OffsetRect(-rcWindow.TopLeft());
    CWindowDC dc(this);
    if (m_pTheme)
        m_pTheme->DrawBorders(&dc, rcWindow, m_rcBorders);
}

void CQKVCalendarCaptionBarControl::OnPaint()
{
    CRect rcClient = CQKVClientRect(this);
    if (rcClient.IsRectEmpty())
    {
        // No paint DC is created on this path, so the update region is cleared by hand; otherwise
        // Windows would keep sending WM_PAINT.
        ValidateRect(NULL);
        return;
    }
    CPaintDC dc(this);
    // Declared after dc and therefore destroyed before it, so the buffer finishes while its target
    // is still valid.
    CQKVBufferDC memDC(dc.GetSafeHdc(), rcClient);
    if (m_pTheme)
        m_pTheme->Draw(&memDC);
}

BOOL CQKVCalendarCaptionBarControl::OnEraseBkgnd(CDC* /*pDC*/)
{
    // Reports the background as erased, since OnPaint covers the client area from its buffer and a
    // separate erase would flicker.
    return TRUE;
}

void CQKVCalendarCaptionBarControl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (GetSafeHwnd() && m_pTheme)
        m_pTheme->AdjustLayout(NULL, CRect(0, 0, cx, cy));
}

// ------------------------------------------------------------------------------------------------
// Input, forwarded to the theme

void CQKVCalendarCaptionBarControl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_pTheme)
        return;
    // The theme runs first and the window is used afterwards, so the theme's handler must not
    // destroy the control.
    m_pTheme->OnLButtonDown(nFlags, point);
    // The theme sees the release even when the mouse left the bar.
    if (GetCapture() != this)
        SetCapture();
}

void CQKVCalendarCaptionBarControl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_pTheme)
        return;
    m_pTheme->OnLButtonUp(nFlags, point);
    // Releases just its own capture; if the theme's handler gave it to another window, that one
    // keeps it.
    if (GetCapture() == this)
        ReleaseCapture();
}

void CQKVCalendarCaptionBarControl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pTheme)
        m_pTheme->OnMouseMove(nFlags, point);
}

void CQKVCalendarCaptionBarControl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTheme)
        m_pTheme->OnKeyDown(nChar, nRepCnt, nFlags);
}

void CQKVCalendarCaptionBarControl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTheme)
        m_pTheme->OnKeyUp(nChar, nRepCnt, nFlags);
}

void CQKVCalendarCaptionBarControl::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    if (m_pTheme)
        m_pTheme->OnKillFocus(pNewWnd);
}

void CQKVCalendarCaptionBarControl::OnTimer(UINT_PTR nIDEvent)
{
    // The timer id is passed on unchecked, so telling timers apart is up to the theme.
    if (m_pTheme)
        m_pTheme->OnTimer(nIDEvent);
}

void CQKVCalendarCaptionBarControl::OnDestroy()
{
    // The theme is told while the window handle still exists, so it can end what depends on it.
    // The reference itself is kept until the destructor, because messages can still arrive after
    // this one.
    if (m_pTheme)
        m_pTheme->OnBeforeDestroy();
    CWnd::OnDestroy();
}

void CQKVCalendarCaptionBarControl::OnEnable(BOOL bEnable)
{
    CWnd::OnEnable(bEnable);
}
