// The editing half of the view base: dragging events (move, copy with Ctrl, resize by an edge), the
// in-place subject editor (after a click delay, F2, Tab, a resize, or typing on a selected range),
// Tab walking from event to event, Delete and Escape.
//
// While a drag or an edit runs the view works on a clone of the event (the dragging copy) and leaves
// the stored event (the drag source) alone; the days show the copy in place of the source. The
// commit writes the copy through the providers with undo.
#include "calendar/views/QKVCalendarView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"

#include <framework/Controls.h>

#include <climits>
#include <cstdlib>

typedef CQKVCalendarControl::CUpdateContext CUpdateContext;
typedef CQKVSmartPtrInternalT<CQKVCalendarEvent> CEventPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarViewEvent> CViewEventPtr;
namespace U = CQKVCalendarUtils;

namespace
{
const COleDateTimeSpan ONE_DAY(1, 0, 0, 0);
const UINT CTRL_TIMER_ELAPSE = 50;
const int DRAG_THRESHOLD = 2;     // pixels the pointer must move from the press before a drag starts
const int TAB_SEARCH_LIMIT = 5000;

BOOL IsKeyDown(int nKey)
{
    return ::GetKeyState(nKey) < 0;
}

BOOL IsValid(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Edit-operation questions

BOOL CQKVCalendarView::IsEditOperationDisabledNotify(int eOperation, CQKVCalendarViewEvent* pViewEvent)
{
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrList(new CQKVCalendarViewEvents());
    if (pViewEvent)
        ptrList->Add(pViewEvent, TRUE);
    return IsEditOperationDisabledNotifyEvents(eOperation, pViewEvent ? (CQKVCalendarViewEvents*)ptrList : NULL);
}

BOOL CQKVCalendarView::IsEditOperationDisabledNotifyEvents(int eOperation, CQKVCalendarViewEvents* pViewEvents)
{
    QKV_EDIT_OPERATION_PARAMS params = {eOperation, pViewEvents};
    return AskBeforeEditOperation(&params);
}

// ------------------------------------------------------------------------------------------------
// Starting, stepping and committing a drag

int CQKVCalendarView::GetDraggingModeFromHitTest(const QKV_CALENDAR_HITTESTINFO* pHitTest)
{
    if (!pHitTest || !(pHitTest->uHitCode & qkvCalendarHitEventAreaMask))
        return 0;
    UINT uCode = pHitTest->uHitCode;
    if (uCode & (qkvCalendarHitEventResizeVertical | qkvCalendarHitTestEventResizeArea))
    {
        if (uCode & qkvCalendarHitTestEventResizeBegin)
            return 3;
        if (uCode & qkvCalendarHitTestEventResizeEnd)
            return 4;
        return 0;
    }
    return IsKeyDown(VK_CONTROL) ? 1 : 2;
}

BOOL CQKVCalendarView::SetDraggingEvent(CQKVCalendarEvent* pEvent)
{
    if (!pEvent || m_ptrDraggingEventOrig || m_ptrDraggingEventNew)
        return FALSE;
    m_ptrDraggingEventOrig = CEventPtr(pEvent, TRUE);
    m_ptrDraggingEventNew = pEvent->CloneEvent();
    if (m_ptrDraggingEventNew && m_ptrDraggingEventNew->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
        m_ptrDraggingEventNew->MakeAsRException();
    return TRUE;
}

void CQKVCalendarView::OnStartDragging(CPoint /*point*/, QKV_CALENDAR_HITTESTINFO* pHitTest)
{
    if (!pHitTest || !(pHitTest->uHitCode & qkvCalendarHitEventAreaMask))
        return;
    CViewEventPtr ptrViewEvent(pHitTest->pViewEvent, TRUE);
    if (IsEditingSubject())
        EndEditSubject(1, FALSE);
    m_spDraggingStartOffset.SetStatus(COleDateTimeSpan::null);
    m_eDraggingMode = 0;
    CEventPtr ptrEvent(ptrViewEvent ? ptrViewEvent->GetEvent() : NULL, TRUE);
    if (!ptrEvent)
        return;
    m_eDraggingMode = GetDraggingModeFromHitTest(pHitTest);
    if (m_eDraggingMode == 1 || m_eDraggingMode == 2)
    {
        if (pHitTest->bTimePartValid)
            m_spDraggingStartOffset = pHitTest->dt - ptrEvent->GetStartTime();
        else
            m_spDraggingStartOffset = U::ResetTime(pHitTest->dt) - U::ResetTime(ptrEvent->GetStartTime());
        if (!m_nTimerID_DraggingCtrl)
            m_nTimerID_DraggingCtrl = SetTimer(CTRL_TIMER_ELAPSE);
    }
    SetDraggingEvent(ptrEvent);
}

// Moves the dragged copy to the hit point: a move keeps the offset at which the event was grabbed, a
// resize sets the start or end without crossing the other. Returns whether the copy changed; an event whose
// times both fall at midnight on different days becomes all-day.
BOOL CQKVCalendarView::OnDragging(CPoint /*point*/, QKV_CALENDAR_HITTESTINFO* pHitTest)
{
    CQKVCalendarEvent* pCopy = m_ptrDraggingEventNew;
    if (!pHitTest || !pCopy || m_eDraggingMode == 5 || m_eDraggingMode == 0)
        return FALSE;
    if ((m_eDraggingMode == 3 || m_eDraggingMode == 4) && pHitTest->pViewDay)
        SelectViewDay(pHitTest->pViewDay, pHitTest->nGroup);

    if (m_eDraggingMode == 1 || m_eDraggingMode == 2)
    {
        COleDateTime dtTarget = pHitTest->bTimePartValid ? pHitTest->dt
                                                         : U::UpdateDatePart(pCopy->GetStartTime(), pHitTest->dt);
        if (m_spDraggingStartOffset.GetStatus() == COleDateTimeSpan::valid)
            dtTarget -= m_spDraggingStartOffset;
        if (U::IsEqualDateTime(dtTarget, pCopy->GetStartTime()))
            return FALSE;
        // A move that would carry the end past the last day there is stops where it was.
        if (!IsValid(dtTarget) || !IsValid(dtTarget + (pCopy->GetEndTime() - pCopy->GetStartTime())))
            return FALSE;
        pCopy->MoveEvent(dtTarget);
        return TRUE;
    }
    if (m_eDraggingMode == 3)
    {
        COleDateTime dtTarget = pHitTest->dt;
        if (U::IsEqualDateTime(dtTarget, pCopy->GetStartTime()))
            return FALSE;
        if (dtTarget > pCopy->GetEndTime())
            dtTarget = pCopy->GetEndTime();
        pCopy->SetStartTime(dtTarget);
    }
    else
    {
        COleDateTime dtTarget = pHitTest->dt;
        if (!pHitTest->bTimePartValid)
            dtTarget = U::AddDaysWithinRange(dtTarget, 1);
        if (U::IsEqualDateTime(dtTarget, pCopy->GetEndTime()))
            return FALSE;
        if ((pHitTest->uHitCode & qkvCalendarHitTestDayViewTimeScale) && !pHitTest->pViewDay)
            dtTarget = U::UpdateDatePart(dtTarget, pCopy->GetStartTime());
        if (dtTarget < pCopy->GetStartTime())
            dtTarget = pCopy->GetStartTime();
        pCopy->SetEndTime(dtTarget);
    }
    COleDateTime dtStart = pCopy->GetStartTime(), dtEnd = pCopy->GetEndTime();
    pCopy->SetAllDayEvent(U::IsZeroTime(dtStart) && U::IsZeroTime(dtEnd) && !U::IsEqualDateTime(dtStart, dtEnd));
    return TRUE;
}

// Stores the result of a drag or an in-place creation and records its undo step. A copy is added without
// its recurrence; a move to another provider adds there first and deletes the source only after that
// succeeded; an unchanged move stores nothing.
BOOL CQKVCalendarView::CommitDraggingEvent()
{
    if (!m_pControl)
        return FALSE;
    CReactOnDataChangesOff reactOff(m_pControl);
    if (!m_ptrDraggingEventNew)
        return FALSE;
    CEventPtr ptrNew = m_ptrDraggingEventNew, ptrOrig = m_ptrDraggingEventOrig;
    m_ptrDraggingEventNew = NULL;
    m_ptrDraggingEventOrig = NULL;
    // Never stored: a time that is no date could not be saved or read back.
    if (!IsValid(ptrNew->GetStartTime()) || !IsValid(ptrNew->GetEndTime()))
        return FALSE;
    CQKVCalendarData* pNewProvider = ptrNew->GetDataProvider();

    if (!ptrOrig)
    {
        // Created in place: stored now, undone by deleting it.
        if (pNewProvider && pNewProvider->AddEvent(ptrNew))
            RecordUndoAction(NULL, ptrNew);
        return TRUE;
    }

    CQKVCalendarData* pOldProvider = ptrOrig->GetDataProvider();
    BOOL bProviderChanged = pNewProvider != pOldProvider;
    BOOL bChanged = !ptrNew->IsEqualStartEnd(ptrOrig) || ptrNew->GetSubject() != ptrOrig->GetSubject() ||
                    ptrNew->IsAllDayEvent() != ptrOrig->IsAllDayEvent() ||
                    ptrNew->GetScheduleID() != ptrOrig->GetScheduleID() || bProviderChanged;
    if (!bChanged && m_eDraggingMode != 1)
        return FALSE;

    if (m_eDraggingMode == 1)
    {
        // A copy records nothing; it only ends the current undo step when that was about another event.
        if (!m_UndoBuffer.IsInUndoBuffer(ptrOrig) || m_bStartNewUndoGroup)
        {
            m_PrevUndoBuffer.CopyFrom(m_UndoBuffer);
            ClearUndoBuffer();
        }
        if (ptrNew->GetRecurrenceState() != qkvCalendarRecurrenceNotRecurring)
            ptrNew->RemoveRecurrence();
        if (pNewProvider)
            pNewProvider->AddEvent(ptrNew);
        return bChanged;
    }

    if (bProviderChanged)
    {
        if (ptrNew->GetRecurrenceState() != qkvCalendarRecurrenceNotRecurring)
            ptrNew->RemoveRecurrence();
        // The source goes only once the other provider holds the event: a refused add loses nothing.
        if (!pNewProvider || !pNewProvider->AddEvent(ptrNew))
            return FALSE;
        if (pOldProvider)
            pOldProvider->DeleteEvent(ptrOrig);
        RecordUndoAction(ptrOrig, ptrNew);
        return TRUE;
    }
    ptrNew->SetEventID(ptrOrig->GetEventID());
    RecordUndoAction(ptrOrig, ptrNew);
    if (pNewProvider)
        pNewProvider->ChangeEvent(ptrNew);
    return TRUE;
}

void CQKVCalendarView::ClearDraggingEvent()
{
    m_eDraggingMode = 0;
    if (m_pControl)
    {
        m_pControl->SetMouseMode(CQKVCalendarControl::qkvCursorDefault);
        m_pControl->UpdateMouseCursor();
    }
    m_ptrDraggingEventOrig = NULL;
    m_ptrDraggingEventNew = NULL;
    m_bMouseButtonDown = FALSE;
    m_ptLBtnDown = CPoint(INT_MAX, INT_MAX);
}

BOOL CQKVCalendarView::CanKeepCellEvents()
{
    if (!m_pControl || m_ptrDraggingEventNew || m_ptrDraggingEventOrig || IsAskedBeforeEachDay())
        return FALSE;
    CQKVNotifyConnection* pConnection = m_pControl->GetConnection();
    return !pConnection || !pConnection->HasSubscription(QKV_NC_CALENDAR_PREPOPULATE);
}

BOOL CQKVCalendarView::IsAskedBeforeEachDay()
{
    CQKVNotifyConnection* pConnection = m_pControl ? m_pControl->GetConnection() : NULL;
    return pConnection && pConnection->HasSubscription(QKV_NC_CALENDAR_PREPOPULATE_DAY);
}

CQKVSmartPtrInternalT<CQKVCalendarEvents> CQKVCalendarView::RetrieveDayEvents(CQKVCalendarResource* pResource,
                                                                              COleDateTime dtDay)
{
    if (!pResource)
        return CQKVSmartPtrInternalT<CQKVCalendarEvents>(new CQKVCalendarEvents());
    dtDay = U::ResetTime(dtDay);
    // An application that takes the events before they show may change them: it gets copies.
    CQKVNotifyConnection* pConnection = m_pControl ? m_pControl->GetConnection() : NULL;
    m_sharedDayFetch.SetReadStoredEvents(!pConnection || !pConnection->HasSubscription(QKV_NC_CALENDAR_PREPOPULATE));
    CQKVSmartPtrInternalT<CQKVCalendarEvents> ptrEvents = m_sharedDayFetch.Retrieve(pResource, dtDay);
    CQKVCalendarEvent* pCopy = m_ptrDraggingEventNew;
    if (!pCopy)
        return ptrEvents;

    BOOL bCopyMode = m_eDraggingMode == 1;
    COleDateTime dtCopyStart = U::ResetTime(pCopy->GetStartTime());
    COleDateTime dtCopyEnd = U::ResetTime(pCopy->GetEndTime());
    BOOL bBelongsHere = pCopy->GetDataProvider() == pResource->GetDataProvider() &&
                        pResource->ExistsScheduleID(pCopy->GetScheduleID(), TRUE);
    // A moved event shows at its new place only, a copied one at both.
    CQKVCalendarEvent* pSource = m_ptrDraggingEventOrig;
    if (!bCopyMode && pSource)
    {
        for (int i = ptrEvents->GetCount() - 1; i >= 0; i--)
        {
            CQKVCalendarEvent* pEvent = ptrEvents->GetAt(i);
            if (pEvent && pEvent->GetDataProvider() == pSource->GetDataProvider() &&
                pEvent->GetScheduleID() == pSource->GetScheduleID() && pEvent->IsEqualIDs(pSource))
                ptrEvents->RemoveAt(i);
        }
    }
    if (bBelongsHere && dtDay >= dtCopyStart && dtDay <= dtCopyEnd)
        ptrEvents->Add(pCopy, TRUE);
    return ptrEvents;
}

CQKVCalendarViewEvent* CQKVCalendarView::FindViewEvent(CQKVCalendarEvent* pEvent, COleDateTime dtDay)
{
    if (!pEvent)
        return NULL;
    dtDay = U::ResetTime(dtDay);
    CQKVCalendarViewEvent* pCandidate = NULL;
    CQKVCalendarViewEvent* pResult = NULL;
    BOOL bOnTheDay = FALSE;
    ForEachViewEvent([&](CQKVCalendarViewDay* pDay, CQKVCalendarViewEvent* pViewEvent) {
        CQKVCalendarEvent* pShown = pViewEvent->PeekEvent();
        if (!pShown || !pShown->IsEqualIDs(pEvent) || !pShown->IsEqualStartEnd(pEvent))
            return FALSE;
        if (pViewEvent->IsVisible())
            pCandidate = pViewEvent;
        if (U::IsEqualDateTime(U::ResetTime(pDay->GetDayDate()), dtDay))
            bOnTheDay = TRUE;
        if (pCandidate && bOnTheDay)
            pResult = pCandidate;
        return (BOOL)(pResult != NULL);
    });
    return pResult;
}

// ------------------------------------------------------------------------------------------------
// Mouse

// Mouse move over a view: acts only when the hit changes. With the button held it marks days (Alt) or
// takes a drag step; with no button it restarts the tooltip timer when the tooltip place changed. During
// a move or copy drag the cursor shows which of the two it is.
void CQKVCalendarView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (CQKVCalendarThemePart* pButtons = QKVGetPrevNextEventButtonsPart(GetTheme()))
        pButtons->OnMouseMove(this, nFlags, point);
    CUpdateContext redrawLock(m_pControl, 0x10);
    CSelectionChangedContext selChanged(this);
    CQKVCalendarWMHandler::OnMouseMove(nFlags, point);

    QKV_CALENDAR_HITTESTINFO hitInfo;
    if (!HitTestEx(point, &hitInfo))
        m_LastHitInfo = QKV_CALENDAR_HITTESTINFO();
    else if (hitInfo != m_LastHitInfo)
    {
        m_LastHitInfo = hitInfo;
        BOOL bButtonHeld = (nFlags & MK_LBUTTON) && m_bMouseButtonDown;
        if (IsKeyDown(VK_MENU))
        {
            if (bButtonHeld && IsValid(hitInfo.dt) && (int)hitInfo.dt.m_dt != 0)
                AddMarkedDay((UINT)(int)U::ResetTime(hitInfo.dt).m_dt);
        }
        else if (bButtonHeld)
            OnMouseDragStep(nFlags, point, hitInfo);
        if (nFlags == 0)
        {
            CRect rcToolTip = GetTooltipRect(point, hitInfo);
            if (rcToolTip != m_rcToolTip)
            {
                ShowToolTip(FALSE);
                m_nTimerID_ShowToolTip = SetTimer(GetToolTipDelay());
                m_rcToolTip = rcToolTip;
            }
        }
    }

    if ((m_eDraggingMode == 1 || m_eDraggingMode == 2) && m_pControl &&
        m_pControl->GetMouseMode() != CQKVCalendarControl::qkvCursorNoDrop)
    {
        m_pControl->SetMouseMode(m_eDraggingMode == 1 ? CQKVCalendarControl::qkvCursorCopyDrag
                                                      : CQKVCalendarControl::qkvCursorMoveDrag);
        m_pControl->UpdateMouseCursor();
    }
}

// One mouse move with the button down: past the drag threshold the drag starts from the point pressed, and
// each step is offered to the application, which may veto it (the event stays as before the step while the
// drag goes on). Before a drag, moving extends the selection like a Shift-click.
void CQKVCalendarView::OnMouseDragStep(UINT nFlags, CPoint point, QKV_CALENDAR_HITTESTINFO& hitInfo)
{
    BOOL bHasPress = m_ptLBtnDown.x != INT_MAX || m_ptLBtnDown.y != INT_MAX;
    BOOL bTooClose = bHasPress && std::abs(point.x - m_ptLBtnDown.x) < DRAG_THRESHOLD &&
                     std::abs(point.y - m_ptLBtnDown.y) < DRAG_THRESHOLD;
    if (!bTooClose)
    {
        if (!m_ptrDraggingEventNew && !m_ptrDraggingEventOrig && m_eDraggingMode == 0 && bHasPress)
        {
            QKV_CALENDAR_HITTESTINFO pressHit;
            if (HitTestEx(m_ptLBtnDown, &pressHit) && (pressHit.uHitCode & qkvCalendarHitEventAreaMask) &&
                !IsEditOperationDisabled(GetDraggingModeFromHitTest(&pressHit), pressHit.pViewEvent))
                OnStartDragging(m_ptLBtnDown, &pressHit);
        }
        m_ptLBtnDown = CPoint(INT_MAX, INT_MAX);

        if (m_ptrDraggingEventNew && m_eDraggingMode != 5)
        {
            CEventPtr ptrBefore = m_ptrDraggingEventNew->CloneEvent();
            if (OnDragging(point, &hitInfo))
            {
                QKV_EDIT_OPERATION_PARAMS_DRAG params;
                params.eOperation = m_eDraggingMode;
                params.pEventViews = NULL;
                params.pDraggingEvent = ptrBefore;
                params.pDraggingEventNew = m_ptrDraggingEventNew;
                BOOL bCancel = FALSE;
                if (m_pControl)
                    m_pControl->SendNotification(QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION, (WPARAM)&params,
                                                 (LPARAM)&bCancel);
                // A vetoed step leaves the event as it was before it; the drag goes on.
                if (bCancel)
                    m_ptrDraggingEventNew = ptrBefore;
                if (m_pControl)
                    m_pControl->Populate();
                CUpdateContext updateContext(m_pControl, 1 | 4);
                CQKVCalendarEvent* pCopy = m_ptrDraggingEventNew;
                CQKVCalendarEvent* pSource = m_ptrDraggingEventOrig;
                if (pCopy && !(pSource && pCopy->IsEqualStartEnd(pSource) && pCopy->GetScheduleID() == pSource->GetScheduleID()))
                    SelectEvent(pCopy, TRUE);
            }
        }
    }
    // Before a drag starts, moving over anything but a selected event extends the selection as a
    // Shift-click would.
    if (m_eDraggingMode == 0 && hitInfo.uHitCode != 0 && !(hitInfo.pViewEvent && hitInfo.pViewEvent->IsSelected()))
    {
        CUpdateContext updateContext(m_pControl, 4);
        OnSelectionClick(&hitInfo, nFlags | MK_SHIFT);
    }
}

// Left button released: Alt+click marks a day, otherwise the drag in progress ends (dropped when released
// where the view cannot take it). A second click on the one selected event starts the subject edit after a
// delay, so that a double click can open the event instead; a press that moved (a drag, or a refused one)
// is no such click.
BOOL CQKVCalendarView::OnLButtonUp(UINT nFlags, CPoint point)
{
    CUpdateContext redrawLock(m_pControl, 0x10);
    CSelectionChangedContext selChanged(this);

    QKV_CALENDAR_HITTESTINFO hitInfo;
    BOOL bHit = HitTestEx(point, &hitInfo);
    if (bHit && IsKeyDown(VK_MENU) && nFlags == 0 && m_bMouseButtonDown)
    {
        if (IsValid(hitInfo.dt) && (int)hitInfo.dt.m_dt != 0)
            AddMarkedDay((UINT)(int)U::ResetTime(hitInfo.dt).m_dt);
        return TRUE;
    }
    ClearSelectedDays();

    CQKVCalendarWMHandler::OnLButtonUp(nFlags, point);
    // A press that travelled as far as a drag needs is no click, even where no drag could start.
    BOOL bPlainClick = m_ptLBtnDown.x != INT_MAX && std::abs(point.x - m_ptLBtnDown.x) < DRAG_THRESHOLD &&
                       std::abs(point.y - m_ptLBtnDown.y) < DRAG_THRESHOLD;
    m_ptLBtnDown = CPoint(INT_MAX, INT_MAX);
    hitInfo = QKV_CALENDAR_HITTESTINFO();
    bHit = HitTestEx(point, &hitInfo);

    int eOldMode = m_eDraggingMode;
    BOOL bEnded = OnEndDragging(point, bHit ? &hitInfo : NULL);
    if (!bEnded && eOldMode >= 1 && eOldMode <= 4 && (m_ptrDraggingEventNew || m_ptrDraggingEventOrig))
    {
        // Released where the view cannot take it (outside the days): the drag is dropped, not left
        // hanging for the next click.
        ClearDraggingEvent();
        if (m_pControl)
            m_pControl->Populate();
    }
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    if (!bEnded && bHit &&
        (hitInfo.uHitCode &
         (qkvCalendarHitTestEventDragArea | qkvCalendarHitTestEventTextArea | qkvCalendarHitTestEventResizeArea)) &&
        !IsEditingSubject() && m_bClickOnSelectedEvent && bPlainClick && hitInfo.pViewEvent &&
        hitInfo.pViewEvent->IsSelected() && pOptions && pOptions->m_bEnableInPlaceEditEventSubject_ByMouseClick &&
        IsOneEventSelected() &&
        !IsEditOperationDisabledNotify(qkvCalendarEO_EditSubject_ByMouseClick, hitInfo.pViewEvent))
    {
        m_ptrEditingViewEvent = CViewEventPtr(hitInfo.pViewEvent, TRUE);
        if (!m_nTimerID_StartEditSubject)
            m_nTimerID_StartEditSubject = SetTimer(GetStartEditSubjectDelay());
    }
    if ((eOldMode == 1 || eOldMode == 2) && bHit && hitInfo.pViewDay)
    {
        UnselectAllEvents();
        SelectViewDay(hitInfo.pViewDay, hitInfo.nGroup);
    }
    if (m_pControl)
        m_pControl->SetMouseMode(CQKVCalendarControl::qkvCursorDefault);
    m_bMouseButtonDown = FALSE;
    m_bClickOnSelectedEvent = FALSE;
    OnMouseMove(nFlags, point);
    return TRUE;
}

// Ends a move, copy or resize drag: commits it, re-populates and selects the result. After a resize the
// day of the moved end gets the selection, and the subject editor may open if the options want it; a move
// or copy also closes the undo step, so that the next edit starts a new one.
BOOL CQKVCalendarView::OnEndDragging(CPoint /*point*/, QKV_CALENDAR_HITTESTINFO* /*pHitTest*/)
{
    if (!m_ptrDraggingEventNew || !m_ptrDraggingEventOrig || m_eDraggingMode == 5)
        return FALSE;
    CEventPtr ptrDragging = m_ptrDraggingEventNew;
    int eMode = m_eDraggingMode;
    CommitDraggingEvent();
    m_eDraggingMode = 0;
    // Populated whatever the commit answered: the days still show the copy, and a copy dropped where
    // the event was is a new event that must show too.
    if (m_pControl)
        m_pControl->Populate();
    UnselectAllEvents();
    if (eMode == 1 || eMode == 2)
        ClearUndoBuffer();

    if (eMode == 3 || eMode == 4)
    {
        CUpdateContext updateContext(m_pControl, 4);
        COleDateTime dtDay = ptrDragging->GetStartTime();
        if (eMode == 4)
        {
            dtDay = ptrDragging->GetEndTime();
            if (U::IsZeroTime(dtDay) && dtDay > ptrDragging->GetStartTime())
                dtDay -= ONE_DAY;
        }
        CViewEventPtr ptrViewEvent(FindViewEvent(ptrDragging, dtDay), TRUE);
        if (ptrViewEvent && ptrViewEvent->GetEvent())
        {
            CQKVCalendarViewGroup* pGroup = ptrViewEvent->GetViewGroup_();
            if (pGroup)
                SelectViewDay(pGroup->GetViewDay_(), pGroup->GetGroupIndex());
            CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
            if (pOptions && pOptions->m_bEnableInPlaceEditEventSubject_AfterEventResize &&
                !IsEditOperationDisabledNotify(qkvCalendarEO_EditSubject_AfterEventResize, ptrViewEvent))
            {
                StartEditSubject(ptrViewEvent);
                SelectEvent(ptrDragging, TRUE);
                return TRUE;
            }
            SelectEvent(ptrViewEvent->GetEvent(), TRUE);
        }
    }
    SelectEvent(ptrDragging, TRUE);
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Keys and timers

// Keys of the calendar views: Tab moves between events, Enter and Escape end an in-place subject edit
// (Escape dropping the typed text), Escape drops a drag in progress, Delete removes
// the selected events and F2 starts editing the subject when the options allow it.
void CQKVCalendarView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CUpdateContext redrawLock(m_pControl, 0x10);
    CSelectionChangedContext selChanged(this);
    CQKVCalendarWMHandler::OnKeyDown(nChar, nRepCnt, nFlags);
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;

    if (nChar == VK_TAB)
    {
        if (m_eDraggingMode == 0 || m_eDraggingMode == 5)
            OnTabKey(IsKeyDown(VK_SHIFT));
    }
    else if ((nChar == VK_RETURN || nChar == VK_ESCAPE) && m_eDraggingMode == 5)
    {
        // Escape drops only what the editor and the drag copy hold. Anything stored before the editor
        // opened (the resize it follows, an edit a press committed) stays stored, and its undo step stays.
        EndEditSubject(nChar == VK_RETURN ? 1 : 2, TRUE);
    }
    else if (nChar == VK_ESCAPE && m_ptrDraggingEventNew)
    {
        // A drag has written nothing yet: dropping the copy is the whole cancel.
        ClearDraggingEvent();
        if (m_pControl)
        {
            CUpdateContext updateContext(m_pControl, 1 | 4);
            m_pControl->Populate();
        }
    }
    else if (nChar == VK_DELETE)
    {
        CViewEventPtr ptrLast(GetLastSelectedViewEvent(), TRUE);
        if (m_eDraggingMode == 0 && !m_ptrEditingViewEvent && IsValid(m_dtSelectionEnd) && m_pControl && ptrLast &&
            ptrLast->IsSelected())
        {
            CUpdateContext updateContext(m_pControl, 1 | 4);
            m_pControl->DeleteSelectedEvents(ptrLast);
            m_pControl->Populate();
        }
    }
    else if (nChar == VK_F2)
    {
        CViewEventPtr ptrLast(GetLastSelectedViewEvent(), TRUE);
        if (!IsEditingSubject() && pOptions && pOptions->m_bEnableInPlaceEditEventSubject_ByF2 && m_eDraggingMode == 0 &&
            !m_ptrDraggingEventNew && ptrLast && !IsEditOperationDisabledNotify(qkvCalendarEO_EditSubject_ByF2, ptrLast))
        {
            CUpdateContext updateContext(m_pControl, 4);
            ClearUndoBuffer();
            StartEditSubject(ptrLast);
        }
    }
}

// Tab and Shift+Tab: select (or start editing, if the options say so) the next visible event in view order
// after the last selected one, skipping hidden ones (up to a limit). Without a next event the
// focus goes to the first or last shown day.
void CQKVCalendarView::OnTabKey(BOOL bBack)
{
    CUpdateContext updateContext(m_pControl, 4);
    EndEditSubject(1, TRUE);

    COleDateTime dtStart = GetFocusDate();
    CViewEventPtr ptrLast(GetLastSelectedViewEvent(), TRUE);
    CEventPtr ptrAfter(ptrLast ? ptrLast->GetEvent() : NULL, TRUE);
    CViewEventPtr ptrFound;
    for (int i = 0; i < TAB_SEARCH_LIMIT; i++)
    {
        CQKVCalendarViewEvent* pNext = FindNextEvent(dtStart, bBack, ptrAfter);
        if (!pNext || !pNext->GetEvent())
            break;
        if (pNext->IsVisible())
        {
            ptrFound = CViewEventPtr(pNext, TRUE);
            break;
        }
        ptrAfter = CEventPtr(pNext->GetEvent(), TRUE);
    }
    UnselectAllEvents();
    if (!ptrFound)
    {
        int nDays = GetViewDayCount();
        if (nDays > 0)
            SetFocusDate(GetViewDayDate(bBack ? nDays - 1 : 0), bBack, FALSE);
        return;
    }
    CEventPtr ptrEvent(ptrFound->GetEvent(), TRUE);
    SetFocusDate(ptrEvent->GetStartTime(), bBack, FALSE);
    ClearUndoBuffer();
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    if (pOptions && pOptions->m_bEnableInPlaceEditEventSubject_ByTab &&
        !IsEditOperationDisabledNotify(qkvCalendarEO_EditSubject_ByTab, ptrFound))
        StartEditSubject(ptrFound);
    else
        SelectEvent(ptrEvent, TRUE);
    if (CQKVCalendarViewGroup* pGroup = ptrFound->GetViewGroup_())
        SelectViewDay(pGroup->GetViewDay_(), pGroup->GetGroupIndex());
}

void CQKVCalendarView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CQKVCalendarWMHandler::OnChar(nChar, nRepCnt, nFlags);
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    if (nChar <= 31 || !pOptions || !pOptions->m_bEnableInPlaceCreateEvent)
        return;
    TCHAR szText[2] = {(TCHAR)nChar, 0};
    if (!OnBeforeInPlaceCreateEvent(szText))
        StartEditNewEvent(szText);
}

// The view's timers: the delayed start of a subject edit after a click on a selected event, the Ctrl key
// watch during a drag (pressing or releasing Ctrl switches between copy and move while the mouse stands
// still), and the delayed tooltip.
BOOL CQKVCalendarView::OnTimer(UINT_PTR nIDEvent)
{
    if (CQKVCalendarWMHandler::OnTimer(nIDEvent))
        return TRUE;
    if (m_nTimerID_StartEditSubject && nIDEvent == m_nTimerID_StartEditSubject)
    {
        KillTimer(m_nTimerID_StartEditSubject);
        m_nTimerID_StartEditSubject = 0;
        CViewEventPtr ptrPending = m_ptrEditingViewEvent;
        if (ptrPending)
        {
            ClearUndoBuffer();
            StartEditSubject(ptrPending);
        }
        return TRUE;
    }
    if (m_nTimerID_DraggingCtrl && nIDEvent == m_nTimerID_DraggingCtrl)
    {
        if (m_eDraggingMode != 1 && m_eDraggingMode != 2)
        {
            KillTimer(m_nTimerID_DraggingCtrl);
            m_nTimerID_DraggingCtrl = 0;
            return TRUE;
        }
        int eWanted = IsKeyDown(VK_CONTROL) ? 1 : 2;
        if (eWanted != m_eDraggingMode && m_ptrDraggingEventNew)
        {
            CQKVCalendarViewEvent* pViewEvent = FindViewEvent(m_ptrDraggingEventNew, m_ptrDraggingEventNew->GetStartTime());
            if (!IsEditOperationDisabled(eWanted, pViewEvent))
            {
                m_eDraggingMode = eWanted;
                if (m_pControl)
                {
                    m_pControl->Populate();
                    m_pControl->SetMouseMode(eWanted == 1 ? CQKVCalendarControl::qkvCursorCopyDrag
                                                          : CQKVCalendarControl::qkvCursorMoveDrag);
                    m_pControl->UpdateMouseCursor();
                }
            }
        }
        return TRUE;
    }
    if (m_nTimerID_ShowToolTip && nIDEvent == m_nTimerID_ShowToolTip)
    {
        ShowToolTip(TRUE);
        return TRUE;
    }
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// In-place subject editing

BOOL CQKVCalendarView::IsEditingSubject()
{
    return m_ptrEditingViewEvent != NULL;
}

CWnd* CQKVCalendarView::GetSubjectEditor()
{
    return m_ptrEditingViewEvent ? m_ptrEditingViewEvent->GetSubjectEditor() : NULL;
}

CRect CQKVCalendarView::GetSubjectEditorRect()
{
    if (!m_ptrEditingViewEvent)
        return CRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    return m_ptrEditingViewEvent->GetSubjectEditorRect();
}

void CQKVCalendarView::CancelPendingEditSubject()
{
    if (!m_nTimerID_StartEditSubject)
        return;
    KillTimer(m_nTimerID_StartEditSubject);
    m_nTimerID_StartEditSubject = 0;
    if (m_ptrEditingViewEvent && !m_ptrEditingViewEvent->IsEditingSubject())
        m_ptrEditingViewEvent = NULL;
}

void CQKVCalendarView::StartEditSubject(CQKVCalendarViewEvent* pViewEvent)
{
    if (!pViewEvent)
        return;
    CViewEventPtr ptrHold(pViewEvent, TRUE);
    if (m_nTimerID_StartEditSubject)
    {
        KillTimer(m_nTimerID_StartEditSubject);
        m_nTimerID_StartEditSubject = 0;
    }
    CQKVCalendarViewEvent* pEditing = pViewEvent->StartEditSubject();
    if (!pEditing)
    {
        m_ptrEditingViewEvent = NULL;
        return;
    }
    {
        CUpdateContext updateContext(m_pControl, 4);
        m_ptrEditingViewEvent = CViewEventPtr(pEditing, TRUE);
        m_eDraggingMode = 5;
        if (!m_ptrDraggingEventOrig && !m_ptrDraggingEventNew)
            SetDraggingEvent(pEditing->GetEvent());
    }
    SelectEvent(m_ptrDraggingEventNew, TRUE);
}

void CQKVCalendarView::OnUpdateEditingSubject(CString strText)
{
    if (m_ptrEditingViewEvent && m_ptrDraggingEventNew)
        m_ptrDraggingEventNew->SetSubject(strText);
}

// Ends an in-place subject edit: 1 keeps the typed text, 2 drops it. An edit still waiting for its timer
// is simply cancelled. A subject typed for an event being created or dragged is committed with it (or the
// creation dropped); the focus returns to the calendar when the editor had it.
void CQKVCalendarView::EndEditSubject(int eAction, BOOL bUpdateControl)
{
    if (!m_ptrEditingViewEvent && m_eDraggingMode != 5)
        return;
    m_eDraggingMode = 0;
    if (m_nTimerID_StartEditSubject && (!m_ptrEditingViewEvent || !m_ptrEditingViewEvent->IsEditingSubject()))
    {
        CancelPendingEditSubject();
        m_ptrEditingViewEvent = NULL;
        return;
    }
    CEventPtr ptrDragging = m_ptrDraggingEventNew;
    CString strText;
    BOOL bEditorHadFocus = FALSE;
    if (m_ptrEditingViewEvent)
    {
        CWnd* pEditor = m_ptrEditingViewEvent->GetSubjectEditor();
        bEditorHadFocus = pEditor && pEditor->GetSafeHwnd() && ::GetFocus() == pEditor->GetSafeHwnd();
        strText = m_ptrEditingViewEvent->EndEditSubject();
    }
    m_ptrEditingViewEvent = NULL;
    // The keys go back to the calendar once its editor is gone.
    if (bEditorHadFocus && m_pControl && m_pControl->GetSafeHwnd())
        m_pControl->SetFocus();

    BOOL bChanged = FALSE;
    CEventPtr ptrSelect;
    if (ptrDragging)
    {
        if (eAction == 1)
        {
            ptrDragging->SetSubject(strText);
            bChanged = CommitDraggingEvent();
            ptrSelect = ptrDragging;
        }
        else if (eAction == 2)
        {
            ptrSelect = m_ptrDraggingEventOrig;
            ClearDraggingEvent();
            bChanged = TRUE;
        }
    }
    if (bUpdateControl && bChanged && m_pControl)
    {
        m_pControl->Populate();
        if (ptrSelect)
            SelectEvent(ptrSelect, TRUE);
    }
}

// Starts creating an event in place for the selection (typing on an empty place): a new event of the
// group's provider and schedule, shown as being dragged, with its subject editor open and holding the text
// typed so far. Refused with a beep while another drag or edit is running.
void CQKVCalendarView::StartEditNewEvent(LPCTSTR pcszInitialSubject)
{
    if (m_ptrDraggingEventOrig || m_ptrDraggingEventNew || IsEditingSubject())
    {
        ::MessageBeep(0);
        return;
    }
    COleDateTime dtBegin, dtEnd;
    BOOL bAllDay = FALSE;
    int nGroup = 0;
    if (!m_pControl || !GetSelection(&dtBegin, &dtEnd, &bAllDay, &nGroup))
        return;
    CQKVCalendarViewDay* pDay = GetViewDayByDate(dtBegin);
    if (!pDay)
        return;
    CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(nGroup);
    CQKVCalendarData* pProvider = pGroup ? pGroup->GetDataProvider() : NULL;
    if (!pProvider)
        return;
    m_ptrDraggingEventNew = pProvider->CreateNewEvent(0);
    CQKVCalendarEvent* pNew = m_ptrDraggingEventNew;
    if (!pNew)
        return;
    pNew->SetScheduleID(pGroup->GetScheduleID());
    pNew->SetStartTime(dtBegin);
    pNew->SetEndTime(dtEnd > dtBegin ? dtEnd : dtBegin);
    pNew->SetBusyStatus(bAllDay ? 0 : 2);
    pNew->SetAllDayEvent(bAllDay);

    m_pControl->Populate();
    m_pControl->AdjustLayout();
    CQKVCalendarViewEvent* pViewEvent = FindViewEvent(pNew, dtBegin);
    if (!pViewEvent)
    {
        ClearDraggingEvent();
        return;
    }
    StartEditSubject(pViewEvent);
    CEdit* pEditor = dynamic_cast<CEdit*>(GetSubjectEditor());
    if (pEditor && pEditor->GetSafeHwnd())
    {
        CString strText(pcszInitialSubject ? pcszInitialSubject : _T(""));
        pEditor->SetWindowText(strText);
        pEditor->SetSel(strText.GetLength(), strText.GetLength());
        pEditor->SendMessage(EM_SCROLLCARET, 0, 0);
    }
}

// ------------------------------------------------------------------------------------------------
// Walking from event to event

// Finds the next (or, bBack, the previous) event in view order from dtDate for Tab navigation, walking the
// shown days, their groups and events in that direction. With pAfterEvent the search starts after that
// event, so that events starting at the same time are all visited in turn.
CQKVCalendarViewEvent* CQKVCalendarView::FindNextEvent(COleDateTime dtDate, BOOL bBack, CQKVCalendarEvent* pAfterEvent)
{
    COleDateTime dtDay = U::ResetTime(dtDate);
    COleDateTime dtDayEnd = dtDay + ONE_DAY;
    BOOL bFound = TRUE;
    if (pAfterEvent)
    {
        COleDateTime dtAfterDay = U::ResetTime(pAfterEvent->GetStartTime());
        bFound = bBack ? dtAfterDay > dtDay : dtAfterDay < dtDay;
    }
    int nDays = GetViewDayCount();
    for (int i = 0; i < nDays; i++)
    {
        int d = bBack ? nDays - 1 - i : i;
        CQKVCalendarViewDay* pDay = GetViewDay_(d);
        if (!pDay)
            continue;
        COleDateTime dtViewDay = U::ResetTime(pDay->GetDayDate());
        if (bBack ? dtViewDay > dtDay : dtViewDay < dtDay)
            continue;
        int nGroups = pDay->GetViewGroupsCount();
        for (int j = 0; j < nGroups; j++)
        {
            CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(bBack ? nGroups - 1 - j : j);
            int nEvents = pGroup ? pGroup->GetViewEventsCount() : 0;
            for (int k = 0; k < nEvents; k++)
            {
                CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(bBack ? nEvents - 1 - k : k);
                CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
                if (!pEvent)
                    continue;
                if (pAfterEvent && pEvent->IsEqualIDs(pAfterEvent))
                {
                    bFound = TRUE;
                    continue;
                }
                COleDateTime dtStart = pEvent->GetStartTime();
                BOOL bOnThisDay = U::IsEqualDateTime(U::ResetTime(dtStart), dtViewDay);
                BOOL bCandidate = bBack ? (bOnThisDay && dtStart <= dtDayEnd)
                                        : (bOnThisDay && dtStart >= dtDate - COleDateTimeSpan(QKV_CALENDAR_HALF_SECOND));
                if (bCandidate && bFound)
                    return pViewEvent;
            }
        }
    }
    return NULL;
}

COleDateTime CQKVCalendarView::GetFocusDate()
{
    if (IsValid(m_dtSelectionEnd))
        return U::ResetTime(m_dtSelectionEnd);
    return U::ResetTime(GetViewDayDate(0));
}

void CQKVCalendarView::SetFocusDate(COleDateTime dtDate, BOOL /*bBack*/, BOOL /*bForce*/)
{
    COleDateTime dtDay = U::ResetTime(dtDate);
    if (!U::IsEqualDateTime(dtDay, GetFocusDate()))
        SelectDay(dtDay, 0);
}
