// The day view's cell selection: the mouse, the arrow and page keys, the auto-scroll near the edges,
// and how the selection reads out.
//
// The selection begin is where it was started (the anchor) and the end follows the mouse or the
// keys. A selection made downward ends at the exclusive end of its last cell; one made upward ends at
// the start of its topmost cell with the anchor cell still selected. In the all-day area the same
// holds with whole days, and the timed begin it came from is remembered to be restored when the
// mouse returns to the cells.
#include "calendar/views/QKVCalendarDayView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/themes/QKVCalendarThemeDayView.h"
#include "common/QKVDrawHelpers.h"

#include <algorithm>

namespace
{
namespace U = CQKVCalendarUtils;
typedef CQKVCalendarControl::CUpdateContext CUpdateContext;

const COleDateTimeSpan ONE_DAY(1, 0, 0, 0);
const COleDateTimeSpan ONE_SECOND(QKV_CALENDAR_ONE_SECOND);
const int SCROLL_BAND_V = 20;   // pixels below the all-day area and above the bottom
const int SCROLL_BAND_H = 80;   // pixels at the left and right of the day columns
const int SCROLL_MOVE = 2;      // the mouse must have moved more than this toward the edge
const UINT SCROLL_TIMER_ELAPSE = 30;

BOOL IsValid(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

// A control update with scroll bars, as one step.
void UpdateWithScrollBars(CQKVCalendarControl* pControl)
{
    if (!pControl)
        return;
    pControl->BeginUpdate(2);
    pControl->EndUpdate(2);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Reading and moving the selection

// The day view's selection as a begin/end range in time order: a selection made upward runs from the top
// cell to the end of the cell it started in, an all-day selection covers whole days. The resolution is a
// day when the range is whole days, else the time scale's interval.
BOOL CQKVCalendarDayView::GetSelection(COleDateTime* pBegin, COleDateTime* pEnd, BOOL* pbAllDay, int* pnGroupIndex,
                                       COleDateTimeSpan* pspSelectionResolution)
{
    if (!IsValid(m_dtSelectionBegin) || !IsValid(m_dtSelectionEnd) || m_nSelectionGroupIndex < 0)
        return FALSE;
    COleDateTime dtBegin = m_dtSelectionBegin, dtEnd = m_dtSelectionEnd;
    COleDateTimeSpan spResolution;
    if (m_bSelectionAllDay)
    {
        if (dtBegin > dtEnd)
        {
            COleDateTime dtOldBegin = dtBegin;
            dtBegin = dtEnd;
            dtEnd = U::AddDaysWithinRange(dtOldBegin, 1);
        }
        dtBegin = U::ResetTime(dtBegin);
        // The last day there is ends at its last second, not at a midnight that cannot be written.
        if (U::GetTimeOfDay(dtEnd) >= QKV_CALENDAR_HALF_SECOND)
            dtEnd = U::AddDaysWithinRange(U::ResetTime(dtEnd), 1);
        else
            dtEnd = U::ResetTime(dtEnd);
        spResolution = ONE_DAY;
    }
    else
    {
        // Upward: the range runs from the topmost cell to the end of the anchor cell.
        if (dtBegin >= dtEnd)
        {
            COleDateTime dtOldBegin = dtBegin;
            dtBegin = dtEnd;
            dtEnd = dtOldBegin + GetTimeScaleInterval();
        }
        BOOL bWholeDays = U::GetTimeOfDay(dtBegin) < QKV_CALENDAR_HALF_SECOND && U::IsZeroTime(dtEnd);
        spResolution = bWholeDays ? ONE_DAY : GetTimeScaleInterval();
    }
    if (pBegin)
        *pBegin = dtBegin;
    if (pEnd)
        *pEnd = dtEnd;
    if (pbAllDay)
        *pbAllDay = m_bSelectionAllDay;
    if (pnGroupIndex)
        *pnGroupIndex = m_nSelectionGroupIndex;
    if (pspSelectionResolution)
        *pspSelectionResolution = spResolution;
    return TRUE;
}

COleDateTime CQKVCalendarDayView::GetFocusDate()
{
    int nDays = GetViewDayCount();
    if (nDays > 0 && IsValid(m_dtSelectionBegin) && IsValid(m_dtSelectionEnd))
    {
        COleDateTime dtFirst = U::ResetTime(GetViewDayDate(0)), dtLast = U::ResetTime(GetViewDayDate(nDays - 1));
        COleDateTime dtEarlier = std::min(m_dtSelectionBegin, m_dtSelectionEnd);
        COleDateTime dtLater = std::max(m_dtSelectionBegin, m_dtSelectionEnd);
        for (const COleDateTime& dt : {dtEarlier, dtLater})
        {
            COleDateTime dtDay = U::ResetTime(dt);
            if (dtDay >= dtFirst && dtDay <= dtLast)
                return dt;
        }
    }
    if (IsValid(m_dtSelectionEnd))
        return U::ResetTime(m_dtSelectionEnd);
    return GetViewDayDate(0);
}

void CQKVCalendarDayView::SetFocusDate(COleDateTime dtDate, BOOL bBack, BOOL bForce)
{
    COleDateTime dtFocus = GetFocusDate();
    m_dtSelectionBegin = m_dtSelectionEnd = m_dtSelectionStart = dtFocus;
    COleDateTime dtDay = U::ResetTime(dtDate);
    if (U::IsEqualDateTime(dtDay, U::ResetTime(dtFocus)) && !bForce)
        return;
    m_dtSelectionBegin = m_dtSelectionEnd = m_dtSelectionStart = dtDay;
    int nDays = GetViewDayCount();
    COleDateTime dtEdge = U::ResetTime(GetViewDayDate(bBack ? nDays - 1 : 0));
    if (!U::IsEqualDateTime(dtDay, dtEdge) && !bForce)
        return;
    COleDateTimeSpan spInterval = GetTimeScaleInterval();
    if (bBack)
    {
        m_dtSelectionBegin = dtDay + ONE_DAY - spInterval;
        m_dtSelectionEnd = dtDay + ONE_DAY;
    }
    else
    {
        m_dtSelectionBegin = dtDay;
        m_dtSelectionEnd = dtDay + spInterval;
    }
    MoveSelection(m_dtSelectionEnd, FALSE, FALSE, 0);
}

void CQKVCalendarDayView::OnSelectionClick(QKV_CALENDAR_HITTESTINFO* /*pHitTest*/, UINT /*nFlags*/)
{
    // The cells are selected by this view's own button and mouse handlers.
    UnselectAllEvents();
}

// Moves the selection's moving end to dtEnd (with bExtend the anchor stays, else one cell or day is
// selected there), then keeps it in sight: the days scroll by one where the view may scroll, and the
// rows scroll to the end's row. A selection that would reach a day not shown shrinks to one unit. An
// empty selection starts from a row near the top first, so the keys have somewhere to move from.
void CQKVCalendarDayView::MoveSelection(COleDateTime dtEnd, BOOL bExtend, BOOL bAllDay, int nGroupIndex)
{
    int nDays = GetViewDayCount();
    if (nDays == 0)
        return;
    CUpdateContext redraw(m_pControl, 4);
    COleDateTimeSpan spInterval = GetTimeScaleInterval();
    COleDateTimeSpan spUnit = bAllDay ? ONE_DAY : spInterval;
    COleDateTime dtOldBegin = m_dtSelectionBegin, dtOldEnd = m_dtSelectionEnd;
    COleDateTime dtFirst = U::ResetTime(GetViewDayDate(0));

    if (U::IsEqualDateTime(m_dtSelectionEnd, m_dtSelectionBegin))
    {
        m_dtSelectionBegin = m_dtSelectionStart = U::UpdateTimePart(
            dtFirst, GetCellTime(m_LayoutX.m_nTopRow + std::min(m_LayoutX.m_nVisibleRowCount, 2)));
        m_dtSelectionEnd = m_dtSelectionBegin + spInterval;
    }
    m_dtSelectionEnd = dtEnd;
    if (!bExtend)
        m_dtSelectionBegin = m_dtSelectionStart = dtEnd - spUnit;
    else if (U::IsEqualDateTime(m_dtSelectionEnd, m_dtSelectionBegin) ||
             (!bAllDay && m_dtSelectionEnd < m_dtSelectionBegin && dtOldEnd > dtOldBegin))
    {
        // Turning from downward to upward: the anchor cell stays selected.
        m_dtSelectionEnd -= spUnit;
    }
    m_bSelectionAllDay = bAllDay;
    m_nSelectionGroupIndex = nGroupIndex;

    BOOL bBeginIsLow = m_dtSelectionBegin <= m_dtSelectionEnd;
    COleDateTime& dtLo = bBeginIsLow ? m_dtSelectionBegin : m_dtSelectionEnd;
    COleDateTime& dtHi = bBeginIsLow ? m_dtSelectionEnd : m_dtSelectionBegin;
    COleDateTime dtLoDay = U::ResetTime(dtLo);
    COleDateTime dtHiDay = U::ResetTime(dtHi - ONE_SECOND);

    COleDateTime dtLast = U::ResetTime(GetViewDayDate(nDays - 1));
    if (!m_bScrollH_Disabled)
    {
        if (dtLoDay < dtFirst)
            ScrollDaysBack(1);
        else if (dtHiDay > dtLast)
            ScrollDaysForward(1);
        dtFirst = U::ResetTime(GetViewDayDate(0));
        dtLast = U::ResetTime(GetViewDayDate(GetViewDayCount() - 1));
    }
    // What cannot reach a day outside the shown days shrinks to one unit at its early end.
    if (dtLoDay < dtFirst && bExtend)
    {
        dtLo = U::UpdateTimePart(dtFirst, dtLo);
        dtHi = dtLo + spUnit;
    }
    if (dtHiDay > dtLast)
        dtHi = dtLo + spUnit;

    BOOL bForward = m_dtSelectionEnd > m_dtSelectionBegin;
    int nRow = GetCellNumber(bForward ? m_dtSelectionEnd - ONE_SECOND : m_dtSelectionEnd, bForward);
    if (!bAllDay && !m_bScrollV_Disabled)
    {
        int nMaxRow = std::max(m_LayoutX.m_nRowCount - 1, 0);
        int nTop = m_LayoutX.m_nTopRow;
        if (nRow < nTop)
            nTop = std::min(std::max(nRow, 0), nMaxRow);
        else if (nRow >= nTop + m_LayoutX.m_nVisibleRowCount)
            nTop = std::min(std::max(nRow - m_LayoutX.m_nVisibleRowCount + 1, 0), nMaxRow);
        if (nTop != m_LayoutX.m_nTopRow)
        {
            m_LayoutX.m_nTopRow = nTop;
            UpdateWithScrollBars(m_pControl);
        }
    }
    if (EnsureSelectionVisibleH() && m_pControl)
    {
        m_pControl->AdjustLayout();
        UpdateWithScrollBars(m_pControl);
    }
    CSelectionChangedContext selChanged(this, 1);
}

// ------------------------------------------------------------------------------------------------
// Mouse

// Left click in the day view, after the view base's (which offers it to the groups, and so to the theme's
// expand arrows): a click on an event puts the time selection at the clicked time, a click on a cell, the
// all-day area or the time scale moves the selection there or, with Shift, extends it.
BOOL CQKVCalendarDayView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CSelectionChangedContext selChanged(this);
    CQKVCalendarView::OnLButtonDown(nFlags, point);
    m_ptLBtnDownMousePos = point;
    if (m_eDraggingMode != 0)
        return FALSE;

    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
    if (!HitTestEx(point, &hitTest) || !IsValid(hitTest.dt))
        return FALSE;

    if (hitTest.uHitCode & qkvCalendarHitEventAreaMask)
    {
        CUpdateContext redraw(m_pControl, 4);
        m_dtSelectionBegin = m_dtSelectionEnd = m_dtSelectionStart = hitTest.dt;
        m_bSelectionAllDay = FALSE;
        m_nSelectionGroupIndex = hitTest.nGroup;
        CSelectionChangedContext daySelChanged(this, 1);
        return TRUE;
    }

    BOOL bExtend = (nFlags & MK_SHIFT) != 0;
    BOOL bAllDay = (hitTest.uHitCode & qkvCalendarHitTestDayViewAllDayEvent) != 0;
    COleDateTime dtEnd;
    int nGroup;
    if (hitTest.uHitCode & qkvCalendarHitTestDayViewTimeScale)
    {
        // The pointed row on the day and in the group of the current selection.
        dtEnd = U::UpdateTimePart(m_dtSelectionEnd, hitTest.dt + GetTimeScaleInterval());
        nGroup = std::max(m_nSelectionGroupIndex, 0);
    }
    else if (hitTest.uHitCode & qkvCalendarHitTestDayViewCell)
    {
        dtEnd = hitTest.dt + GetTimeScaleInterval();
        nGroup = hitTest.nGroup;
    }
    else if (bAllDay)
    {
        dtEnd = hitTest.dt + ONE_DAY;
        nGroup = hitTest.nGroup;
    }
    else
        return TRUE;
    MoveSelection(dtEnd, bExtend, bAllDay, nGroup);
    return TRUE;
}

BOOL CQKVCalendarDayView::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_ptLBtnDownMousePos = CPoint(0, 0);
    return CQKVCalendarView::OnLButtonUp(nFlags, point);
}

// Tracks the mouse over the day view: the theme's parts repaint what turns hot, and with the button
// held (and no event being dragged) the cell selection follows the mouse, scrolling at the edges, and
// turns into an all-day selection over the all-day area and back (keeping where it began in time). The
// view is redrawn and the change announced only when the selection really moved.
void CQKVCalendarDayView::OnMouseMove(UINT nFlags, CPoint point)
{
    CUpdateContext redrawLock(m_pControl, 0x10);
    CSelectionChangedContext selChanged(this);
    m_ptLastMousePos = point;
    // A theme's day and group parts repaint what turns hot or cold.
    CQKVCalendarTheme::CTODayViewDay* pDayPart = GetThemeDayPart();
    CQKVCalendarTheme::CTODayViewDayGroup* pGroupPart = pDayPart ? pDayPart->GetGroupPart() : NULL;
    for (int i = 0; pDayPart && i < GetViewDayCount(); i++)
    {
        CQKVCalendarDayViewDay* pDay = GetViewDay(i);
        if (!pDay)
            continue;
        pDayPart->OnMouseMove(pDay, nFlags, point);
        for (int j = 0; pGroupPart && j < pDay->GetViewGroupsCount(); j++)
        {
            if (CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroup(j))
                pGroupPart->OnMouseMove(pGroup, nFlags, point);
        }
    }
    CQKVCalendarView::OnMouseMove(nFlags, point);
    if (m_eDraggingMode != 0 || !(nFlags & MK_LBUTTON) || !m_bMouseButtonDown)
        return;

    int nDirection = GetDragScrollDirection(point.x, point.y);
    if (nDirection == qkvScrollLeft || nDirection == qkvScrollRight)
    {
        ScrollHPage(nDirection == qkvScrollLeft);
        return;
    }

    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
    if (!HitTestEx(point, &hitTest))
        return;
    COleDateTime dtOldEnd = m_dtSelectionEnd;
    BOOL bOldAllDay = m_bSelectionAllDay;
    COleDateTimeSpan spInterval = GetTimeScaleInterval();

    BOOL bStepped = FALSE;
    if (IsValid(hitTest.dt) && nDirection == qkvScrollUp)
    {
        bStepped = ScrollVStep(TRUE);
        hitTest.dt -= spInterval;
    }
    else if (IsValid(hitTest.dt) && nDirection == qkvScrollDown)
    {
        bStepped = ScrollVStep(FALSE);
        hitTest.dt += spInterval;
    }
    if (!bStepped)
        StopVScrollTimer();

    // The group stays the one where the selection began.
    if (hitTest.uHitCode & (qkvCalendarHitTestDayViewTimeScale | qkvCalendarHitTestDayViewCell))
    {
        if (m_bSelectionAllDay)
            m_dtSelectionBegin = m_dtSelectionStart;
        m_bSelectionAllDay = FALSE;
        if (hitTest.uHitCode & qkvCalendarHitTestDayViewTimeScale)
            m_dtSelectionEnd = U::UpdateTimePart(m_dtSelectionEnd, hitTest.dt);
        else
            m_dtSelectionEnd = hitTest.dt;
        if (m_dtSelectionEnd >= m_dtSelectionBegin)
            m_dtSelectionEnd += spInterval;
    }
    else if (hitTest.uHitCode & qkvCalendarHitTestDayViewAllDayEvent)
    {
        if (!m_bSelectionAllDay)
        {
            m_dtSelectionStart = m_dtSelectionBegin;
            m_dtSelectionBegin = U::ResetTime(m_dtSelectionBegin);
        }
        m_dtSelectionEnd = hitTest.dt;
        if (m_dtSelectionEnd >= m_dtSelectionBegin)
            m_dtSelectionEnd += ONE_DAY;
        m_bSelectionAllDay = TRUE;
    }

    if (m_dtSelectionEnd != dtOldEnd || m_bSelectionAllDay != bOldAllDay)
    {
        CUpdateContext redraw(m_pControl, 4);
        CSelectionChangedContext daySelChanged(this, 1);
    }
}

// ------------------------------------------------------------------------------------------------
// Auto-scroll

int CQKVCalendarDayView::GetDragScrollDirection(int x, int y)
{
    if (!m_pControl || !m_pControl->GetSafeHwnd())
        return qkvScrollNone;
    // The mouse's y is a client coordinate: the bands are measured from the client area's bottom, above
    // a sideways scroll bar when one is shown.
    int nHeight = GetBottomEdge();
    CRect rcAllDay = GetAllDayEventsRect();
    CRect rcDays = GetDaysRect();
    SCROLLINFO siV, siH;
    ZeroMemory(&siV, sizeof(siV));
    ZeroMemory(&siH, sizeof(siH));
    GetScrollBarInfoV(&siV);
    GetScrollBarInfoH(&siH);
    int nLimitV = m_pControl->GetScrollLimit(SB_VERT);
    int nLimitH = m_pControl->GetScrollLimit(SB_HORZ);

    if (x < rcDays.left || x > rcDays.right)
        return qkvScrollNone;
    if (m_ptLBtnDownMousePos.y - y > SCROLL_MOVE && y >= rcAllDay.bottom && y <= rcAllDay.bottom + SCROLL_BAND_V &&
        siV.nPos > 0)
        return qkvScrollUp;
    if (y - m_ptLBtnDownMousePos.y > SCROLL_MOVE && nHeight - SCROLL_BAND_V <= y + 3 && y + 3 < nHeight &&
        siV.nPos < nLimitV)
        return qkvScrollDown;
    CQKVCalendarResources* pResources = GetResources();
    if (!pResources || pResources->GetCount() <= 1)
        return qkvScrollNone;
    if (m_ptLBtnDownMousePos.x - x > SCROLL_MOVE && rcDays.left < x && x <= rcDays.left + SCROLL_BAND_H && siH.nPos > 0)
        return qkvScrollLeft;
    if (x - m_ptLBtnDownMousePos.x > SCROLL_MOVE && rcDays.right - SCROLL_BAND_H <= x + 3 && x + 3 < rcDays.right &&
        siH.nPos < nLimitH)
        return qkvScrollRight;
    return qkvScrollNone;
}

BOOL CQKVCalendarDayView::ScrollVStep(BOOL bUp)
{
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    if (!m_pControl || !m_pControl->GetSafeHwnd() || !GetScrollBarInfoV(&si))
        return FALSE;
    int nPos = si.nPos;
    int nLimit = m_pControl->GetScrollLimit(SB_VERT);
    int nNewPos;
    if (bUp)
    {
        if (nPos <= 0)
        {
            StopVScrollTimer();
            return FALSE;
        }
        nNewPos = nPos - 1;
    }
    else
    {
        if (nPos >= nLimit)
        {
            StopVScrollTimer();
            return FALSE;
        }
        nNewPos = std::min(nPos + 1, nLimit);
    }
    ScrollV(nNewPos, bUp ? nPos - 1 : nPos + 1);
    m_pControl->SetScrollPos(SB_VERT, nNewPos, FALSE);
    m_pControl->AdjustScrollBars(-1);
    if (!m_nTimerID_ScrollV)
        m_nTimerID_ScrollV = SetTimer(SCROLL_TIMER_ELAPSE);
    return TRUE;
}

BOOL CQKVCalendarDayView::ScrollHPage(BOOL bLeft)
{
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    if (!m_pControl || !m_pControl->GetSafeHwnd() || !GetScrollBarInfoH(&si))
        return FALSE;
    int nPage = (int)si.nPage, nPos = si.nPos;
    int nLimit = m_pControl->GetScrollLimit(SB_HORZ);
    int nRequested, nNewPos;
    if (bLeft)
    {
        if (nPos <= 0)
            return FALSE;
        nRequested = nPos - nPage;
        nNewPos = std::max(nRequested, 0);
    }
    else
    {
        if (nPos >= nLimit)
            return FALSE;
        nRequested = nPos + nPage;
        nNewPos = std::min(nRequested, nLimit);
    }
    ScrollH(nNewPos, nRequested);
    m_pControl->SetScrollPos(SB_HORZ, nNewPos, FALSE);
    m_pControl->AdjustScrollBars(-1);
    return TRUE;
}

void CQKVCalendarDayView::StopVScrollTimer()
{
    if (!m_nTimerID_ScrollV)
        return;
    KillTimer(m_nTimerID_ScrollV);
    m_nTimerID_ScrollV = 0;
}

void CQKVCalendarDayView::StopHScrollTimer()
{
    if (!m_nTimerID_ScrollH)
        return;
    KillTimer(m_nTimerID_ScrollH);
    m_nTimerID_ScrollH = 0;
}

// ------------------------------------------------------------------------------------------------
// Keys

// Moves the cell selection with the arrow and page keys (Shift extends it): left and right step through
// the groups and then the days, up and down through the rows, the page keys a screen of rows at a time,
// scrolling along. Arrows follow a right-to-left layout. A view that may not scroll keeps the selection
// within what it shows. Event selection is dropped, since the keys now select time.
void CQKVCalendarDayView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CSelectionChangedContext selChanged(this);
    CQKVCalendarView::OnKeyDown(nChar, nRepCnt, nFlags);
    if (nChar != VK_LEFT && nChar != VK_RIGHT && nChar != VK_UP && nChar != VK_DOWN && nChar != VK_PRIOR &&
        nChar != VK_NEXT)
        return;
    int nDays = GetViewDayCount();
    if (nDays == 0)
        return;
    CUpdateContext redraw(m_pControl, 4);
    UnselectAllEvents();

    BOOL bExtend = ::GetKeyState(VK_SHIFT) < 0;
    COleDateTime dtEnd = m_dtSelectionEnd;
    BOOL bEndExclusive = m_dtSelectionEnd > m_dtSelectionBegin || !bExtend;
    int nRow = GetCellNumber(bEndExclusive ? dtEnd - ONE_SECOND : dtEnd, bEndExclusive);
    COleDateTime dtFirst = U::ResetTime(GetViewDayDate(0));
    COleDateTime dtLast = U::ResetTime(GetViewDayDate(nDays - 1));
    if (m_pControl)
        AdjustArrowKeyForLayout(m_pControl, nChar);

    int nTop = m_LayoutX.m_nTopRow, nVisible = m_LayoutX.m_nVisibleRowCount, nTotal = m_LayoutX.m_nRowCount;
    COleDateTimeSpan spInterval = GetTimeScaleInterval();
    switch (nChar)
    {
    case VK_LEFT:
        if (m_bScrollH_Disabled && U::ResetTime(dtEnd) <= dtFirst)
            break;
        if (!bExtend && m_nSelectionGroupIndex > 0)
            m_nSelectionGroupIndex--;
        else
        {
            dtEnd -= ONE_DAY;
            CQKVCalendarDayViewDay* pDay = bExtend ? NULL : FindViewDay(dtEnd);
            if (pDay)
                m_nSelectionGroupIndex = pDay->GetViewGroupsCount() - 1;
        }
        break;
    case VK_RIGHT:
    {
        if (m_bScrollH_Disabled && U::ResetTime(dtEnd) >= dtLast)
            break;
        CQKVCalendarDayViewDay* pDay = bExtend ? NULL : FindViewDay(dtEnd);
        if (pDay && m_nSelectionGroupIndex < pDay->GetViewGroupsCount() - 1)
            m_nSelectionGroupIndex++;
        else
        {
            dtEnd += ONE_DAY;
            m_nSelectionGroupIndex = 0;
        }
        break;
    }
    case VK_UP:
        if (nRow > 0 && (!m_bScrollV_Disabled || nRow > nTop))
            dtEnd = U::UpdateTimePart(dtEnd, GetCellTime(nRow));
        if (m_bSelectionAllDay)
        {
            m_bSelectionAllDay = FALSE;
            dtEnd -= ONE_DAY;
        }
        break;
    case VK_DOWN:
        if (nRow + 1 < nTotal && (!m_bScrollV_Disabled || nRow < nTop + nVisible - 1))
        {
            dtEnd = U::UpdateTimePart(dtEnd, GetCellTime(nRow + 1)) + spInterval;
            // The end of the last row stays on its own day.
            if (nRow + 1 == nTotal - 1)
                dtEnd -= ONE_SECOND;
        }
        break;
    case VK_PRIOR:
        if (m_bScrollV_Disabled)
            break;
        m_LayoutX.m_nTopRow = std::max(nTop - nVisible, 0);
        dtEnd = U::UpdateTimePart(dtEnd, GetCellTime(std::max(nRow - nVisible + 1, 1)));
        UpdateWithScrollBars(m_pControl);
        break;
    case VK_NEXT:
    {
        if (m_bScrollV_Disabled)
            break;
        int nNewRow = std::min(nRow + nVisible, std::max(nTotal - 1, 0));
        m_LayoutX.m_nTopRow = nTop + nVisible;   // the next layout pulls it back into range
        dtEnd = U::UpdateTimePart(dtEnd, GetCellTime(nNewRow)) + spInterval;
        if (nNewRow == nTotal - 1)
            dtEnd -= ONE_SECOND;
        UpdateWithScrollBars(m_pControl);
        break;
    }
    }
    MoveSelection(dtEnd, bExtend, m_bSelectionAllDay, m_nSelectionGroupIndex);
}
