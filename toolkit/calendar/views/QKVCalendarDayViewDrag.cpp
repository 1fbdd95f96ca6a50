// The day view's own step of an event drag: the event crosses between the timed cells and the
// all-day area (one interval or one day long there), takes the schedule and the data provider of the
// group it is over, scrolls the rows and columns at the edges and waits at its start, under the
// no-entry cursor, while the mouse is outside the drop area.
#include "calendar/views/QKVCalendarDayView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"

#include <algorithm>

namespace
{
namespace U = CQKVCalendarUtils;
typedef CQKVCalendarControl::CUpdateContext CUpdateContext;
typedef CQKVSmartPtrInternalT<CQKVCalendarEvent> CEventPtr;

const COleDateTimeSpan ONE_DAY(1, 0, 0, 0);
const int MINUTES_PER_DAY = 1440;

// Shown in the all-day area: all-day events and events longer than a day.
BOOL IsAllDayLike(CQKVCalendarEvent* pEvent)
{
    return pEvent && (pEvent->IsAllDayEvent() || pEvent->GetDurationMinutes() > MINUTES_PER_DAY);
}
} // namespace

void CQKVCalendarDayView::OnStartDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest)
{
    if (!pHitTest || !m_pControl)
        return;
    m_dtDraggingStartPoint = pHitTest->dt;
    m_spDraggingStartOffset_Time = COleDateTimeSpan(0.0);
    m_nKeepAllDayEventsMaxCount = std::max(GetAllDayEventsMaxCount(), 1);

    CUpdateContext redraw(m_pControl, 4);
    CQKVCalendarView::OnStartDragging(point, pHitTest);
    CQKVCalendarEvent* pSource = m_ptrDraggingEventOrig;
    if (m_spDraggingStartOffset.GetStatus() == COleDateTimeSpan::valid && (double)m_spDraggingStartOffset != 0 &&
        pSource && IsSnapDragToCells())
    {
        COleDateTimeSpan spOffset = pHitTest->dt - pSource->GetStartTime();
        COleDateTime dtCell = GetCellTime(GetCellNumber(COleDateTime((double)spOffset), FALSE));
        m_spDraggingStartOffset = COleDateTimeSpan(U::GetTimeOfDay(dtCell));
    }
    m_dtSelectionEnd = m_dtSelectionBegin;
    m_bSelectionAllDay = FALSE;
    m_nSelectionGroupIndex = pHitTest->nGroup;
    CSelectionChangedContext selChanged(this, 1);
}

// Follows the mouse while an event is dragged or resized in the day view: scrolls at the edges, stops
// over places nothing can be dropped, and turns the dragged copy into an all-day event or back when it
// crosses between the all-day area and the timed cells (with a sensible length and busy status, and the
// grab offset of the area the drag began in). Over another group the copy takes that group's schedule,
// and over another provider's group it becomes an event of that provider, so the drop lands where it
// is shown. TRUE when the copy changed and the view must be redrawn.
BOOL CQKVCalendarDayView::OnDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest)
{
    if (!pHitTest || !m_ptrDraggingEventNew || m_eDraggingMode == 5 || !m_pControl)
        return FALSE;
    QKV_CALENDAR_HITTESTINFO hitA(*pHitTest);
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitB;
    if (!HitTestEx(point, &hitB))
        return FALSE;

    // Scrolling at the edges.
    int nDirection = GetDragScrollDirection(point.x, point.y);
    BOOL bStepped = FALSE;
    if (nDirection == qkvScrollUp || nDirection == qkvScrollDown)
    {
        bStepped = ScrollVStep(nDirection == qkvScrollUp);
        SetDragOutside(FALSE);
        QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitAgain;
        if (bStepped && HitTestEx(point, &hitAgain))
        {
            hitB = hitAgain;
            hitA.dt = hitB.dt;
        }
    }
    else if (nDirection == qkvScrollLeft || nDirection == qkvScrollRight)
        bStepped = ScrollHPage(nDirection == qkvScrollLeft);

    if (IsOutsideDropArea(point.x, point.y, &hitB))
    {
        SetDragOutside(TRUE);
        StopVScrollTimer();
        return TRUE;
    }
    if (!bStepped)
    {
        SetDragOutside(FALSE);
        StopVScrollTimer();
    }

    BOOL bMoveOrCopy = m_eDraggingMode == 1 || m_eDraggingMode == 2;
    CQKVCalendarDayViewTimeScale* pScale2 = GetTimeScale(2);
    CQKVCalendarDayViewTimeScale* pScale = GetTimeScale(1);
    if (bMoveOrCopy && ((pScale2 && pScale2->HitTest(&hitB)) || (pScale && pScale->HitTest(&hitB))))
    {
        m_ptrDraggingEventNew->MoveEvent(U::UpdateTimePart(m_dtDraggingStartPoint, hitA.dt));
        return TRUE;
    }
    CQKVCalendarEvent* pSource = m_ptrDraggingEventOrig;
    if (!pSource)
        return FALSE;

    // Crossing between the timed cells and the all-day area.
    CQKVCalendarEvent* pCopy = m_ptrDraggingEventNew;
    COleDateTimeSpan spInterval = GetTimeScaleInterval();
    BOOL bTargetAllDay = (hitB.uHitCode & qkvCalendarHitTestDayViewAllDayEvent) != 0;
    BOOL bCopyAllDay = IsAllDayLike(pCopy);
    BOOL bSourceAllDay = IsAllDayLike(pSource);
    BOOL bCopyFlag = pCopy->IsAllDayEvent();
    BOOL bChanged = bTargetAllDay != bCopyAllDay;
    if (bChanged)
    {
        if (!bTargetAllDay)
        {
            if (bMoveOrCopy && bSourceAllDay)
                pCopy->SetDuration(spInterval, TRUE);
            else
            {
                pCopy->SetStartTime(pSource->GetStartTime());
                pCopy->SetEndTime(pSource->GetEndTime());
            }
        }
        else if (bMoveOrCopy && !bSourceAllDay)
        {
            COleDateTime dtDay = U::ResetTime(pSource->GetStartTime());
            pCopy->SetStartTime(dtDay);
            pCopy->SetEndTime(U::AddDaysWithinRange(dtDay, 1));
        }
        else
        {
            pCopy->SetStartTime(pSource->GetStartTime());
            pCopy->SetEndTime(pSource->GetEndTime());
        }
        if (bMoveOrCopy)
        {
            // The grab offset only applies in the area the drag began in.
            BOOL bBackHome = bTargetAllDay == bSourceAllDay;
            if (bBackHome)
            {
                m_spDraggingStartOffset = m_spDraggingStartOffset_Time;
                m_spDraggingStartOffset_Time = COleDateTimeSpan(0.0);
            }
            else
            {
                m_spDraggingStartOffset_Time = m_spDraggingStartOffset;
                m_spDraggingStartOffset = COleDateTimeSpan(0.0);
            }
            if (m_pControl->GetDayViewAutoResetBusyFlag())
            {
                if (bTargetAllDay && !bCopyFlag && pCopy->GetBusyStatus() == 2 &&
                    (!bSourceAllDay || pSource->GetBusyStatus() != 2))
                    pCopy->SetBusyStatus(0);
                else if (!bTargetAllDay && bCopyAllDay && pCopy->GetBusyStatus() == 0 &&
                         (bSourceAllDay || pSource->GetBusyStatus() != 0))
                    pCopy->SetBusyStatus(2);
            }
        }
    }

    // The end goes to the end of the pointed cell (the last cell there is ends at its last second).
    if (m_eDraggingMode == 4 && hitA.bTimePartValid)
        hitA.dt = U::AddWithinRange(hitA.dt, spInterval);
    BOOL bBaseChanged = CQKVCalendarView::OnDragging(point, &hitA);

    if (bMoveOrCopy)
    {
        CQKVCalendarViewGroup* pGroup = hitA.pViewGroup;
        UINT uSchedule = pGroup ? pGroup->GetScheduleID() : 0;
        pCopy = m_ptrDraggingEventNew;
        if (uSchedule != pCopy->GetScheduleID())
        {
            if (uSchedule)
            {
                pCopy->SetScheduleID(uSchedule);
                bChanged = TRUE;
            }
            else if (pSource->GetScheduleID() != pCopy->GetScheduleID())
            {
                pCopy->SetScheduleID(pSource->GetScheduleID());
                bChanged = TRUE;
            }
        }
        CQKVCalendarData* pGroupProvider = pGroup ? pGroup->GetDataProvider() : NULL;
        if (pGroupProvider && pGroupProvider != pCopy->GetDataProvider())
        {
            // Over another provider's group the copy becomes an event of that provider.
            CEventPtr ptrNew = pGroupProvider->CreateNewEvent(0);
            if (ptrNew && pCopy->CopyEventTo(ptrNew))
            {
                m_ptrDraggingEventNew = ptrNew;
                bChanged = TRUE;
            }
        }
    }

    pCopy = m_ptrDraggingEventNew;
    if (bTargetAllDay)
    {
        if ((m_eDraggingMode == 3 || m_eDraggingMode == 4) &&
            U::IsEqualDateTime(pCopy->GetStartTime(), pCopy->GetEndTime()))
            pCopy->SetAllDayEvent(FALSE);
        else if (pSource->IsAllDayEvent() || pSource->GetDurationMinutes() <= MINUTES_PER_DAY)
            pCopy->SetAllDayEvent(TRUE);
    }
    else
        pCopy->SetAllDayEvent(FALSE);
    return bChanged || bBaseChanged;
}

// Ends a drag in the day view: stops the auto-scroll (one more step when released at the bottom edge),
// moves the selection onto the cells the moved event now covers, then lets the common code commit the drag
// within one update.
BOOL CQKVCalendarDayView::OnEndDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest)
{
    if (!m_pControl || !pHitTest)
        return FALSE;
    if (m_nTimerID_ScrollV)
    {
        // Released at or under the bottom edge while scrolling: one more step at the start.
        if (point.y + 3 >= GetBottomEdge())
            pHitTest->dt = m_dtDraggingStartPoint;
        OnDragging(point, pHitTest);
    }
    StopVScrollTimer();
    m_dtDraggingStartPoint.SetStatus(COleDateTime::invalid);

    CQKVCalendarEvent* pSource = m_ptrDraggingEventOrig;
    CQKVCalendarEvent* pCopy = m_ptrDraggingEventNew;
    if ((m_eDraggingMode == 1 || m_eDraggingMode == 2) && pSource && pCopy && !pCopy->IsEqualStartEnd(pSource))
    {
        // The selection goes onto the cells the event now covers.
        COleDateTime dtStart = pCopy->GetStartTime(), dtEnd = pCopy->GetEndTime();
        BOOL bEnd = !U::IsEqualDateTime(U::UpdateDatePart(dtStart, dtEnd), dtEnd);
        m_dtSelectionBegin = U::UpdateTimePart(dtStart, GetCellTime(GetCellNumber(dtStart, FALSE)));
        m_dtSelectionEnd = U::UpdateTimePart(dtEnd, GetCellTime(GetCellNumber(dtEnd, bEnd)) + GetTimeScaleInterval());
        if (IsAllDayLike(pCopy))
            m_bSelectionAllDay = TRUE;
        m_nSelectionGroupIndex = pHitTest->nGroup;
        CSelectionChangedContext selChanged(this, 1);
    }
    m_nKeepAllDayEventsMaxCount = 0;

    m_pControl->BeginUpdate(2);
    BOOL bResult = CQKVCalendarView::OnEndDragging(point, pHitTest);
    m_pControl->EndUpdate(2);
    return bResult;
}

BOOL CQKVCalendarDayView::IsOutsideDropArea(int x, int y, QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest)
{
    if (!m_pControl || !pHitTest)
        return FALSE;
    CQKVCalendarDayViewTimeScale* pScale2 = GetTimeScale(2);
    CQKVCalendarDayViewTimeScale* pScale = GetTimeScale(1);
    if ((pScale2 && pScale2->HitTest(pHitTest)) || (pScale && pScale->HitTest(pHitTest)))
        return FALSE;
    CRect rcAllDay = GetAllDayEventsRect();
    if (y + 3 < GetBottomEdge() && y >= rcAllDay.top && x >= rcAllDay.left && x <= rcAllDay.right)
        return (pHitTest->uHitCode & qkvCalendarHitTestDayViewTimeScale) != 0;
    return TRUE;
}

void CQKVCalendarDayView::SetDragOutside(BOOL bOutside)
{
    BOOL bWasOutside = m_bMouseOutOfDragArea;
    m_bMouseOutOfDragArea = bOutside;
    if (!m_pControl)
        return;
    if (bOutside)
    {
        if (m_ptrDraggingEventNew)
            m_ptrDraggingEventNew->MoveEvent(m_dtDraggingStartPoint);
        if (m_pControl->GetMouseMode() != CQKVCalendarControl::qkvCursorNoDrop)
        {
            m_pControl->SetMouseMode(CQKVCalendarControl::qkvCursorNoDrop);
            m_pControl->UpdateMouseCursor();
        }
    }
    else if (bWasOutside)
    {
        int nMode = m_eDraggingMode == 1   ? CQKVCalendarControl::qkvCursorCopyDrag
                    : m_eDraggingMode == 2 ? CQKVCalendarControl::qkvCursorMoveDrag
                    : (m_eDraggingMode == 3 || m_eDraggingMode == 4) ? 4
                                                                     : CQKVCalendarControl::qkvCursorDefault;
        m_pControl->SetMouseMode(nMode);
        m_pControl->UpdateMouseCursor();
    }
}
