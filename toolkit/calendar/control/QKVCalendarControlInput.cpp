// The control's own share of the mouse, the wheel, the scroll bars, the context menu, the user
// actions of the themes' buttons and the deletion of events. Everything view-specific goes on to the
// active view.
#include "calendar/control/QKVCalendarControl.h"

#include "calendar/dialogs/QKVCalendarOccurSeriesChooseDlg.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"

#include <algorithm>
#include <cstdlib>

// ------------------------------------------------------------------------------------------------
// Buttons

void CQKVCalendarControl::OnLButtonDown(UINT nFlags, CPoint point)
{
    CHoldReference hold(this);
    CUpdateContext redrawLock(this, 0x10);

    // A click on the hint that offers a new appointment starts one.
    BOOL bStartNewEvent = FALSE;
    if (IsToolTipVisible())
    {
        CRect rcTip;
        m_wndTip.GetWindowRect(&rcTip);
        ScreenToClient(&rcTip);
        bStartNewEvent = m_wndTip.IsAdvancedMode() && rcTip.PtInRect(point);
        HideToolTip();
    }
    SetCapture();
    SetFocus();
    if (m_pActiveView)
    {
        m_pActiveView->OnLButtonDown(nFlags, point);
        if (bStartNewEvent)
            m_pActiveView->StartEditNewEvent(_T(""));
    }
    CWnd::OnLButtonDown(nFlags, point);
    SendNotification(QKV_NC_CALENDAR_LBUTTON_DOWN, MAKEWPARAM(point.x, point.y), 0);
}

void CQKVCalendarControl::OnLButtonUp(UINT nFlags, CPoint point)
{
    CHoldReference hold(this);
    CUpdateContext redrawLock(this, 0x10);
    if (::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
    if (m_pActiveView)
        m_pActiveView->OnLButtonUp(nFlags, point);
    CWnd::OnLButtonUp(nFlags, point);
    SendNotification(QKV_NC_CALENDAR_LBUTTON_UP, MAKEWPARAM(point.x, point.y), 0);
}

void CQKVCalendarControl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CHoldReference hold(this);
    CUpdateContext redrawLock(this, 0x10);
    if (m_pActiveView)
        m_pActiveView->OnLButtonDblClk(nFlags, point);
    CWnd::OnLButtonDblClk(nFlags, point);
    SendNotification(QKV_NC_CALENDAR_LBUTTON_DBLCLICK, MAKEWPARAM(point.x, point.y), 0);
}

void CQKVCalendarControl::OnRButtonDown(UINT nFlags, CPoint point)
{
    CHoldReference hold(this);
    CUpdateContext redrawLock(this, 0x10);
    CWnd::OnRButtonDown(nFlags, point);
    SendNotification(QKV_NC_CALENDAR_RBUTTON_DOWN, MAKEWPARAM(point.x, point.y), 0);
}

void CQKVCalendarControl::OnRButtonUp(UINT nFlags, CPoint point)
{
    CHoldReference hold(this);
    CUpdateContext redrawLock(this, 0x10);
    SendNotification(QKV_NC_CALENDAR_RBUTTON_UP, MAKEWPARAM(point.x, point.y), 0);
    CWnd::OnRButtonUp(nFlags, point);
}

void CQKVCalendarControl::OnContextMenu(CWnd* /*pWnd*/, CPoint point)
{
    // No menu in the middle of a drag.
    if (m_nMouseMode != qkvCursorDefault)
        return;
    if (point.x == -1 && point.y == -1)
    {
        // The menu key: the bottom-left corner of the day last hit.
        CQKVCalendarViewDay* pDay = m_pActiveView ? m_pActiveView->GetLastHitInfo().pViewDay : NULL;
        if (pDay)
        {
            CRect rcDay = pDay->GetDayRect();
            point = CPoint(rcDay.left, rcDay.bottom);
            ClientToScreen(&point);
        }
    }
    ScreenToClient(&point);
    SendNotification(QKV_NC_CALENDAR_CONTEXT_MENU, MAKEWPARAM(point.x, point.y), 0);
}

BOOL CQKVCalendarControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd* pEditor = m_pActiveView ? m_pActiveView->GetSubjectEditor() : NULL;
    if (HIWORD(wParam) == EN_CHANGE && pEditor && pEditor->GetSafeHwnd() == (HWND)lParam)
    {
        CString strText;
        pEditor->GetWindowText(strText);
        m_pActiveView->OnUpdateEditingSubject(strText);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// ------------------------------------------------------------------------------------------------
// Wheel and scroll bars

// Mouse wheel: scrolls by lines or (step -1) by pages through posted scroll messages. The day views keep
// the wheel while they can still scroll that way and pass it to the parent at their ends; the timeline
// scrolls sideways unless the middle button is held.
BOOL CQKVCalendarControl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    int nStep = m_nWheelStep;
    int nNotches;
    UINT nCode;
    if (nStep == -1)
    {
        nNotches = zDelta / WHEEL_DELTA;
        nCode = nNotches > 0 ? SB_PAGEUP : SB_PAGEDOWN;
    }
    else
    {
        nNotches = nStep * zDelta / WHEEL_DELTA;
        nCode = nNotches > 0 ? SB_LINEUP : SB_LINEDOWN;
    }
    for (int i = 0; i < std::abs(nNotches); i++)
        PostMessage(WM_VSCROLL, MAKEWPARAM(nCode, 0), 0);

    if (m_pActiveView)
    {
        SCROLLINFO si;
        ZeroMemory(&si, sizeof(si));
        si.cbSize = sizeof(si);
        BOOL bHasBar = m_bTimelineMode ? m_pActiveView->GetScrollBarInfoH(&si) : m_pActiveView->GetScrollBarInfoV(&si);
        if (bHasBar)
        {
            int nType = m_pActiveView->GetViewType();
            if (nType != qkvCalendarDayView && nType != qkvCalendarWorkWeekView)
            {
                if (m_bTimelineMode)
                    PostMessage((nFlags & MK_MBUTTON) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(nCode, 0), 0);
                return TRUE;
            }
            // The day views keep the wheel while they can scroll that way; at their ends it goes on
            // to the parent.
            int nLimit = GetScrollLimit(SB_VERT);
            if ((zDelta > 0 && si.nPos > si.nMin) || (zDelta < 0 && si.nPos < nLimit))
                return TRUE;
        }
    }
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

namespace
{
int Clamp(int nPos, int nLimit)
{
    return std::max(0, std::min(nPos, nLimit));
}
} // namespace

void CQKVCalendarControl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CHoldReference hold(this);
    CViewChangedContext viewChanged(this, 2);
    if (pScrollBar || !m_pActiveView)
    {
        CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    si.cbSize = sizeof(si);
    if (!m_pActiveView->GetScrollBarInfoV(&si))
        return;
    int nLimit = GetScrollLimit(SB_VERT);
    int nCur = si.nPos, nNew = nCur, nRequested = nCur;
    int nPage = (int)si.nPage;
    switch (nSBCode)
    {
    case SB_LINEUP: nNew = Clamp(nCur - 1, nLimit); nRequested = nCur - 1; break;
    case SB_LINEDOWN: nNew = std::min(nCur + 1, nLimit); nRequested = nCur + 1; break;
    case SB_PAGEUP: nNew = Clamp(nCur - nPage, nLimit); nRequested = nCur - nPage; break;
    case SB_PAGEDOWN: nNew = std::min(nCur + nPage, nLimit); nRequested = nCur + nPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nNew = nRequested = (int)nPos; break;
    case SB_TOP: nNew = nRequested = 0; break;
    case SB_BOTTOM: nNew = nRequested = nLimit; break;
    case SB_ENDSCROLL: m_pActiveView->OnScrollEnd(NULL); return;
    }
    m_pActiveView->ScrollV(nNew, nRequested);
    SetScrollPos(SB_VERT, nNew, FALSE);
    AdjustScrollBars(-1);
}

// Horizontal scrolling of the control's own scroll bar: the timeline steps by its view's step, the other
// views by 5. The view gets the position clamped to the limit and, in the timeline, the one asked for.
void CQKVCalendarControl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CHoldReference hold(this);
    CViewChangedContext viewChanged(this, 2);
    if (pScrollBar || !m_pActiveView)
    {
        CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    si.cbSize = sizeof(si);
    int nStep = 1;
    if (!m_pActiveView->GetScrollBarInfoH(&si, &nStep))
        return;
    int nLimit = GetScrollLimit(SB_HORZ);
    int nCur = si.nPos, nNew = nCur, nRequested = nCur;
    int nPage = (int)si.nPage;
    switch (nSBCode)
    {
    case SB_LINELEFT:
        nNew = Clamp(nCur - (m_bTimelineMode ? nStep : 5), nLimit);
        nRequested = m_bTimelineMode ? nCur - 1 : nCur;
        break;
    case SB_LINERIGHT:
        nNew = std::min(nCur + (m_bTimelineMode ? nStep : 5), nLimit);
        nRequested = m_bTimelineMode ? nCur + 1 : nCur;
        break;
    case SB_PAGELEFT:
        nNew = Clamp(nCur - nPage, nLimit);
        nRequested = m_bTimelineMode ? nCur - nPage : nCur;
        break;
    case SB_PAGERIGHT:
        nNew = std::min(nCur + nPage, nLimit);
        nRequested = m_bTimelineMode ? nCur + nPage : nCur;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nNew = nRequested = (int)nPos; break;
    case SB_LEFT: nNew = nRequested = 0; break;
    case SB_RIGHT: nNew = nRequested = nLimit; break;
    case SB_ENDSCROLL: m_pActiveView->OnScrollEnd(NULL); return;
    }
    m_pActiveView->ScrollH(nNew, nRequested);
    SetScrollPos(SB_HORZ, nNew, FALSE);
    AdjustScrollBars(-1);
}

// ------------------------------------------------------------------------------------------------
// The themes' buttons

// Actions posted by the views' glyphs: a day view group's scroll arrows (the group scrolls, else the first
// or last event is brought into view) and the expand button of a day in the month or week view, which opens
// that day alone in the day view with a fresh selection.
LRESULT CQKVCalendarControl::OnUserAction(WPARAM wParam, LPARAM lParam)
{
    CHoldReference hold(this);
    if ((wParam & 0x40000000) && (wParam & (0x10000 | 0x20000)))
    {
        CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, m_pDayView);
        CQKVCalendarDayViewDay* pDay = pDayView ? pDayView->GetViewDay(HIWORD(lParam)) : NULL;
        CQKVCalendarDayViewGroup* pGroup = pDay ? pDay->GetViewGroup(LOWORD(lParam)) : NULL;
        if (!pGroup)
            return 0;
        BOOL bPrev = (wParam & 0x10000) != 0;
        if (pGroup->OnUserActionScrollButton(bPrev ? 0x10000 : 0x20000))
            return 0;
        // The upper arrow goes to the group's first event, the lower one to its last.
        CQKVCalendarDayViewEvent *pFirst = NULL, *pLast = NULL;
        pGroup->FindFirstAndLastEvents(&pFirst, &pLast);
        if (CQKVCalendarDayViewEvent* pTarget = bPrev ? pFirst : pLast)
            pDayView->EnsureEventVisible(pTarget);
        return 0;
    }
    if (wParam & 0x80000000)
    {
        COleDateTime dtDay((double)(int)lParam);
        CQKVCalendarViewDay* pDay = NULL;
        for (int i = 0; m_pActiveView && i < m_pActiveView->GetViewDayCount(); i++)
        {
            CQKVCalendarViewDay* pCandidate = m_pActiveView->GetViewDay_(i);
            if (pCandidate && CQKVCalendarUtils::IsEqualDateTime(CQKVCalendarUtils::ResetTime(pCandidate->GetDayDate()), dtDay))
            {
                pDay = pCandidate;
                break;
            }
        }
        if (!pDay || pDay->OnUserActionExpandDay((int)(wParam & 3)))
            return 0;
        SwitchActiveView(qkvCalendarDayView);
        if (CQKVCalendarView* pDayView = GetDayView())
        {
            pDayView->ResetSelection();
            pDayView->ShowDay(dtDay, TRUE);
            // The events selected before stay selected where the expanded day shows them; the others
            // would be deleted or copied unseen.
            pDayView->ReSelectEvents();
        }
    }
    return 0;
}

// ------------------------------------------------------------------------------------------------
// Deleting events

CQKVCalendarView* CQKVCalendarControl::GetViewOfEvent(CQKVCalendarViewEvent* pViewEvent)
{
    if (m_pActiveView && m_pActiveView->GetViewType() == qkvCalendarTimeLineView)
        return m_pActiveView;
    CQKVCalendarViewGroup* pGroup = pViewEvent ? pViewEvent->GetViewGroup_() : NULL;
    CQKVCalendarViewDay* pDay = pGroup ? pGroup->GetViewDay_() : NULL;
    return pDay ? pDay->GetView_() : NULL;
}

BOOL CQKVCalendarControl::DeleteSelectedEvents(CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarView* pView = GetViewOfEvent(pViewEvent);
    if (!pView)
        return FALSE;
    pView->EndEditSubject(1, FALSE);
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrSelected = pView->GetSelectedEvents();
    if (ptrSelected->GetCount() == 0)
        return DeleteEvent(pViewEvent);
    if (m_pActiveView && m_pActiveView->IsEditOperationDisabledNotifyEvents(qkvCalendarEO_DeleteSelectedEvents, ptrSelected))
        return TRUE;
    for (int i = 0; i < ptrSelected->GetCount(); i++)
    {
        if (!DeleteEvent(ptrSelected->GetAt(i)))
            return FALSE;
    }
    return TRUE;
}

// Deletes the event shown by a view event, after ending any subject edit. An event already gone is done
// with quietly, and the application may veto the deletion; for a series the user chooses between the
// occurrence and the whole series (deleting the master). Data notices start no re-populate meanwhile.
BOOL CQKVCalendarControl::DeleteEvent(CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarView* pView = GetViewOfEvent(pViewEvent);
    if (!pView || !pViewEvent)
        return FALSE;
    CQKVSmartPtrInternalT<CQKVCalendarEvent> ptrEvent(pViewEvent->GetEvent(), TRUE);
    CQKVCalendarData* pProvider = ptrEvent ? ptrEvent->GetDataProvider() : NULL;
    if (!pProvider)
        return FALSE;
    // The view event may go with the edit's commit; the data event is held.
    CQKVSmartPtrInternalT<CQKVCalendarViewEvent> ptrHold(pViewEvent, TRUE);
    pView->EndEditSubject(1, FALSE);

    // Someone else removed it already: nothing to do, nothing to ask.
    BOOL bRecurring = ptrEvent->GetRecurrenceState() != qkvCalendarRecurrenceNotRecurring;
    BOOL bExists = bRecurring ? pProvider->GetRecurrencePattern(ptrEvent->GetRecurrencePatternID()) != NULL
                              : pProvider->GetEvent(ptrEvent->GetEventID()) != NULL;
    if (!bExists)
        return TRUE;
    if (m_pActiveView && m_pActiveView->IsEditOperationDisabledNotify(qkvCalendarEO_DeleteEvent, pViewEvent))
        return TRUE;

    // The provider's notifications of this deletion are forwarded but start no re-populate.
    struct CReactOff
    {
        CQKVCalendarControl* pControl;
        BOOL bOld;
        ~CReactOff() { pControl->SetReactOnDataChanges(bOld); }
    } reactOff{this, m_bReactOnDataChanges};
    m_bReactOnDataChanges = FALSE;
    if (bRecurring)
    {
        CQKVCalendarOccurSeriesChooseDlg dlg(this, QKV_IDS_CALENDAR_OCURR_SERIES_DELETE, MAKEINTRESOURCE(32515),
                                             QKV_IDD_CALENDAR_OCCURSERIES_CHOOSE);
        dlg.SetEvent(ptrEvent);
        if (dlg.DoModal() != IDOK)
            return TRUE;
        if (!dlg.m_bOccur)
        {
            CQKVCalendarRecurrencePatternPtr ptrPattern = pProvider->GetRecurrencePattern(ptrEvent->GetRecurrencePatternID());
            CQKVCalendarEventPtr ptrMaster = ptrPattern ? ptrPattern->GetMasterEvent() : CQKVCalendarEventPtr();
            if (!ptrMaster)
                return FALSE;
            return pProvider->DeleteEvent(ptrMaster);
        }
    }
    return pProvider->DeleteEvent(ptrEvent);
}
