// The control's batching (update batches, redraw locks, view-changed scopes), layout and scroll bars,
// timers, its notification channel and its reaction to its providers' notifications and to system
// time, time-zone and colour changes.
#include "calendar/control/QKVCalendarControl.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"

#include <framework/Controls.h>
#include <framework/Gdi.h>

#include <memory>

namespace
{
const UINT REQUEST_DELAY = 200;   // populate and redraw requests wait this long for more changes
const UINT REFRESH_DELAY = 250;
} // namespace

// ------------------------------------------------------------------------------------------------
// Scope objects

CQKVCalendarControl::CUpdateContext::CUpdateContext(CQKVCalendarControl* pControl, int nFlags)
    : m_pControl(pControl), m_nFlags(nFlags)
{
    if (!m_pControl)
        return;
    if (m_nFlags & 3)
        m_pControl->BeginUpdate(m_nFlags & 2);
    if (m_nFlags & 4)
        m_pControl->LockRedraw();
    if (m_nFlags & 0x10)
        m_pControl->LockRedraw();
}

CQKVCalendarControl::CUpdateContext::~CUpdateContext()
{
    if (!m_pControl)
        return;
    if (m_nFlags & 3)
        m_pControl->EndUpdate(m_nFlags & 2);
    if (m_nFlags & 4)
        m_pControl->UnlockRedrawAndInvalidate();
    if (m_nFlags & 0x10)
        m_pControl->UnlockRedraw();
}

CQKVCalendarControl::CViewChangedContext::CViewChangedContext(CQKVCalendarControl* pControl, int nType)
{
    Init(pControl, nType);
}

CQKVCalendarControl::CViewChangedContext::CViewChangedContext(CQKVCalendarView* pView, int nType)
{
    Init(pView ? pView->GetCalendarControl() : NULL, nType);
}

void CQKVCalendarControl::CViewChangedContext::Init(CQKVCalendarControl* pControl, int nType)
{
    m_pControl = pControl;
    m_nType = nType;
    if (!m_pControl)
        return;
    m_pControl->m_nViewChanged_Counter++;
    if (m_nType == 1)
        m_pControl->m_bViewChanged_Flag = TRUE;
}

CQKVCalendarControl::CViewChangedContext::~CViewChangedContext()
{
    if (!m_pControl || --m_pControl->m_nViewChanged_Counter > 0)
        return;
    if (m_pControl->m_bViewChanged_Flag)
    {
        m_pControl->m_bViewChanged_Flag = FALSE;
        m_pControl->SendNotification(QKV_NC_CALENDAR_VIEW_CHANGED, 0, 0);
    }
}

// ------------------------------------------------------------------------------------------------
// Batching and redraw

void CQKVCalendarControl::UnlockRedraw()
{
    if (--m_nLockRedraw == 0 && m_bChanged)
        RedrawControl(FALSE);
}

void CQKVCalendarControl::UnlockRedrawAndInvalidate()
{
    m_bChanged = TRUE;
    if (--m_nLockRedraw == 0)
        RedrawControl(FALSE);
}

void CQKVCalendarControl::BeginUpdate(int nFlags)
{
    if (m_nLockUpdateCount == 0)
        m_nLockUpdateFlags = 0;
    m_nLockUpdateCount++;
    m_nLockUpdateFlags |= nFlags;
}

void CQKVCalendarControl::EndUpdate(int nFlags)
{
    m_nLockUpdateCount--;
    m_nLockUpdateFlags |= nFlags;
    m_bChanged = TRUE;
    if (m_nLockUpdateCount > 0)
        return;
    AdjustLayout();
    if (m_nLockUpdateFlags)
    {
        // The scroll bars need the layout just made; they lay the view out again only when they
        // move it or change the client area.
        m_bLayoutFresh = TRUE;
        AdjustScrollBars(-1);
        m_bLayoutFresh = FALSE;
    }
    m_nLockUpdateFlags = 0;
}

void CQKVCalendarControl::RedrawControl(BOOL bUpdateNow)
{
    m_bChanged = TRUE;
    if (!GetSafeHwnd())
        return;
    if (!bUpdateNow && m_nLockRedraw > 0)
        return;
    InvalidateRect(NULL, FALSE);
    if (bUpdateNow)
        UpdateWindow();
}

void CQKVCalendarControl::AdjustLayout()
{
    if (!GetSafeHwnd())
        return;
    LCID lcid = CQKVCalendarUtils::GetActiveLocaleId();
    if (lcid != m_lcidActiveLocale)
    {
        m_lcidActiveLocale = lcid;
        if (m_pPaintManager)
            m_pPaintManager->RefreshMetrics();
        if (m_pTheme)
            m_pTheme->RefreshAllMetrics();
    }
    CClientDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // A day view scrolled by pixels is laid out over its whole scroll range.
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, m_pActiveView);
    if (pDayView && pDayView->GetScrollBarInfoH(&si))
    {
        rc.left -= si.nPos;
        rc.right = rc.left + pDayView->GetTimeScalesWidth() + si.nMax + 1;
    }
    AdjustLayout(&dc, rc);
}

void CQKVCalendarControl::AdjustLayout(CDC* pDC, const CRect& rcView)
{
    if (!m_pActiveView || rcView.IsRectEmpty())
        return;
    // Paper is laid out as it is drawn, without the selection (a selected event's text sits elsewhere).
    std::unique_ptr<CQKVCalendarView::CSelectionAside> ptrSelectionAside;
    if (pDC && pDC->IsPrinting())
        ptrSelectionAside.reset(new CQKVCalendarView::CSelectionAside(m_pActiveView));
    if (!m_pTheme || m_bTimelineMode)
        m_pActiveView->AdjustLayout(pDC, rcView, TRUE);
    else
        m_pActiveView->AdjustLayout2(pDC, rcView, TRUE);
    // Paper's counts of hidden events take their room from the entries beside them.
    if (pDC && pDC->IsPrinting())
    {
        for (int i = 0; i < m_pActiveView->GetViewDayCount(); i++)
        {
            if (CQKVCalendarViewDay* pDay = m_pActiveView->GetViewDay_(i))
                pDay->MakeRoomForHiddenEventsCount(pDC);
        }
    }
}

CQKVCalendarControl::LAYOUT_STATE CQKVCalendarControl::GetLayoutState()
{
    LAYOUT_STATE state;
    GetClientRect(&state.rcClient);
    state.pView = m_pActiveView;
    if (m_pActiveView)
    {
        SCROLLINFO si;
        ZeroMemory(&si, sizeof(si));
        if (m_pActiveView->GetScrollBarInfoV(&si))
            state.nPosV = si.nPos;
        ZeroMemory(&si, sizeof(si));
        if (m_pActiveView->GetScrollBarInfoH(&si))
            state.nPosH = si.nPos;
    }
    return state;
}

void CQKVCalendarControl::AdjustScrollBars(int nBar)
{
    if (!GetSafeHwnd() || !m_pActiveView)
        return;
    LockRedraw();
    BOOL bLayoutFresh = m_bLayoutFresh;
    m_bLayoutFresh = FALSE;
    LAYOUT_STATE before = GetLayoutState();
    if (nBar == SB_VERT || nBar == -1)
        AdjustScrollBar(SB_VERT);
    if (nBar == SB_HORZ || nBar == -1)
        AdjustScrollBar(SB_HORZ);
    if (!bLayoutFresh || GetLayoutState() != before)
        AdjustLayout();
    UnlockRedrawAndInvalidate();
}

namespace
{
// Whether scroll bar nBar of pWnd (or the bar lent for it) already holds the range, page and position of si.
BOOL HoldsScrollInfo(CWnd* pWnd, int nBar, const SCROLLINFO& si)
{
    SCROLLINFO siNow;
    ZeroMemory(&siNow, sizeof(siNow));
    if (!pWnd->GetScrollInfo(nBar, &siNow, SIF_RANGE | SIF_PAGE | SIF_POS))
        return FALSE;
    return siNow.nMin == si.nMin && siNow.nMax == si.nMax && siNow.nPage == si.nPage && siNow.nPos == si.nPos;
}

// Whether the scroll-bar control hBar already has both arrows as nArrows (ESB_ENABLE_BOTH or
// ESB_DISABLE_BOTH) sets them: both usable on an enabled bar, or both unavailable on a disabled one.
BOOL HasArrowsState(HWND hBar, UINT nArrows)
{
    SCROLLBARINFO sbi;
    ZeroMemory(&sbi, sizeof(sbi));
    sbi.cbSize = sizeof(sbi);
    if (!hBar || !::GetScrollBarInfo(hBar, OBJID_CLIENT, &sbi))
        return FALSE;
    const BOOL bEnabled = ::IsWindowEnabled(hBar);
    const BOOL bUpOff = (sbi.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) != 0;
    const BOOL bDownOff = (sbi.rgstate[5] & STATE_SYSTEM_UNAVAILABLE) != 0;
    if (nArrows == ESB_ENABLE_BOTH)
        return bEnabled && !bUpOff && !bDownOff;
    return nArrows == ESB_DISABLE_BOTH && !bEnabled && bUpOff && bDownOff;
}
} // namespace

// Sets one scroll bar from the active view's scroll info, first bringing the view back when its position
// lies beyond the new end. A bar lent by the hosting view is used instead of the window's own, which stays
// hidden; the arrows are disabled when no scrolling is needed or the control is disabled.
void CQKVCalendarControl::AdjustScrollBar(int nBar)
{
    if (!m_pActiveView || (nBar != SB_VERT && nBar != SB_HORZ))
        return;
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = 1;
    si.nPage = 1;
    si.nPos = 0;
    BOOL bNeeded = nBar == SB_VERT ? m_pActiveView->GetScrollBarInfoV(&si) : m_pActiveView->GetScrollBarInfoH(&si);

    int nMaxPos = si.nMax - (int)si.nPage + 1;
    if (si.nPos > nMaxPos)
    {
        int nOldPos = si.nPos;
        si.nPos = nMaxPos;
        if (nBar == SB_VERT)
            m_pActiveView->ScrollV(si.nPos, nOldPos);
        else
            m_pActiveView->ScrollH(si.nPos, nOldPos);
    }
    if (!GetSafeHwnd())
        return;
    // A scroll-bar control draws itself anew, at once, for every range or arrow state it is given, even
    // the one it has; every fill and layout comes here, so a bar is told only what changes.
    if (bNeeded && !HoldsScrollInfo(this, nBar, si))
        SetScrollInfo(nBar, &si, TRUE);
    // A bar the hosting view lends stands for the window's own, which then stays hidden: shown as well,
    // it would be a second, dead bar beside the view's.
    CScrollBar* pLent = GetScrollBarCtrl(nBar);
    ShowScrollBar(nBar, bNeeded && !pLent);
    UINT nArrows = bNeeded && IsWindowEnabled() ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    if (pLent)
    {
        if (!HasArrowsState(pLent->GetSafeHwnd(), nArrows))
            ::EnableScrollBar(pLent->GetSafeHwnd(), SB_CTL, nArrows);
    }
    else
        EnableScrollBar(nBar, nArrows);
}

void CQKVCalendarControl::Populate()
{
    if (IsToolTipVisible())
        HideToolTip();
    if (!m_pActiveView)
        return;
    if (!GetSafeHwnd())
    {
        m_pActiveView->Populate();
        return;
    }
    CUpdateContext redrawLock(this, 0x10);
    CViewChangedContext viewChanged(this, 2);
    CUpdateContext updateContext(this, 15);
    m_pActiveView->Populate();
}

// ------------------------------------------------------------------------------------------------
// Timers

UINT CQKVCalendarControl::SetTimer(UINT uTimeOut)
{
    if (!GetSafeHwnd())
        return 0;
    UINT uID = m_uNextTimerID;
    // A refused timer uses up no id.
    if (!SetSystemTimer(uID, uTimeOut))
        return 0;
    // Ids below 10 are the control's own: after the largest id the count starts again at 10.
    if (++m_uNextTimerID < FIRST_TIMER_ID)
        m_uNextTimerID = FIRST_TIMER_ID;
    return uID;
}

void CQKVCalendarControl::OnTimer(UINT_PTR nIDEvent)
{
    CHoldReference hold(this);
    if (m_uPopulateRequest_TimerID && nIDEvent == m_uPopulateRequest_TimerID)
    {
        KillTimer(m_uPopulateRequest_TimerID);
        m_uPopulateRequest_TimerID = 0;
        Populate();
    }
    else if (m_uRedrawRequest_TimerID && nIDEvent == m_uRedrawRequest_TimerID)
    {
        KillTimer(m_uRedrawRequest_TimerID);
        m_uRedrawRequest_TimerID = 0;
        LockRedraw();
        UnlockRedrawAndInvalidate();
    }
    else if (nIDEvent == TIMERID_REFRESH)
    {
        KillTimer(TIMERID_REFRESH);
        CUpdateContext updateContext(this, 15);
        if (m_pTheme)
            m_pTheme->RefreshAllMetrics();
        else if (m_pPaintManager)
            m_pPaintManager->RefreshMetrics();
    }
    else if (m_pTheme && m_pTheme->OnTimer(nIDEvent))
        return;
    else if (m_pActiveView)
        m_pActiveView->OnTimer(nIDEvent);
}

void CQKVCalendarControl::OnOptionsChanged(int nViewType)
{
    SendNotification(QKV_NC_CALENDAR_OPTIONS_CHANGED, (WPARAM)nViewType, 0);
    if (GetSafeHwnd())
    {
        KillTimer(TIMERID_REFRESH);
        CWnd::SetTimer(TIMERID_REFRESH, REFRESH_DELAY, NULL);
    }
}

// ------------------------------------------------------------------------------------------------
// Notifications

CQKVNotifyConnection* CQKVCalendarControl::GetConnection() const
{
    const CQKVCalendarControl* pThis = this;
    return pThis ? m_pConnect : NULL;
}

LRESULT CQKVCalendarControl::SendNotification(UINT uCode, WPARAM wParam, LPARAM lParam)
{
    if (!m_pConnect || !m_bEnableSendNotifications)
        return 0;
    return m_pConnect->SendEvent(uCode, wParam, lParam, 0);
}

LRESULT CQKVCalendarControl::SendNotificationAlways(UINT uCode, WPARAM wParam, LPARAM lParam)
{
    return m_pConnect ? m_pConnect->SendEvent(uCode, wParam, lParam, 0) : 0;
}

void CQKVCalendarControl::AdviseToDataProvider()
{
    m_Sink_DP.UnadviseAll();
    m_dwRemindersConnectionID = 0;
    CQKVNotifyConnection* pConnection = m_pResourcesNf ? m_pResourcesNf->GetConnection() : NULL;
    if (pConnection)
    {
        m_Sink_DP.Advise(pConnection, QKV_NC_CALENDAR_OPTIONS_CHANGED, &CQKVCalendarControl::OnDataProviderNotification);
        for (UINT uCode = QKV_NC_CALENDAR_EVENT_ADDED; uCode <= QKV_NC_CALENDAR_PATTERN_CHANGED; uCode++)
            m_Sink_DP.Advise(pConnection, uCode, &CQKVCalendarControl::OnDataProviderNotification);
        // The custom provider's storage requests, answered by the application.
        for (UINT uCode = 10647; uCode <= 10658; uCode++)
            m_Sink_DP.Advise(pConnection, uCode, &CQKVCalendarControl::OnDataProviderNotification);
        m_pResourcesNf->RebuildNotifications();
    }
    AdviseToRemindersManager();
    SendNotification(QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED, 0, 0);
}

void CQKVCalendarControl::OnDataProviderNotification(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam)
{
    CHoldReference hold(this);
    SendNotification(dwCode, wParam, lParam);

    if (dwCode == QKV_NC_CALENDAR_OPTIONS_CHANGED && GetSafeHwnd())
    {
        // One refresh for any number of option changes in a quarter second.
        KillTimer(TIMERID_REFRESH);
        CWnd::SetTimer(TIMERID_REFRESH, REFRESH_DELAY, NULL);
    }
    if (!m_bReactOnDataChanges || !m_pActiveView)
        return;
    if (dwCode != QKV_NC_CALENDAR_EVENT_ADDED && dwCode != QKV_NC_CALENDAR_EVENT_DELETED &&
        dwCode != QKV_NC_CALENDAR_EVENT_CHANGED)
        return;

    int nAnswer = m_pActiveView->OnEventChanged(dwCode, (CQKVCalendarEvent*)lParam);
    if (nAnswer == 2)
    {
        if (m_pActiveView->IsEditingSubject())
            m_pActiveView->EndEditSubject(2, TRUE);
        if (m_pActiveView->GetDraggingEventNew())
            m_pActiveView->ClearDraggingEvent();
        if (m_uPopulateRequest_TimerID)
            KillTimer(m_uPopulateRequest_TimerID);
        m_uPopulateRequest_TimerID = SetTimer(REQUEST_DELAY);
    }
    else if (nAnswer == 1)
    {
        if (m_uRedrawRequest_TimerID)
            KillTimer(m_uRedrawRequest_TimerID);
        m_uRedrawRequest_TimerID = SetTimer(REQUEST_DELAY);
    }
}

// ------------------------------------------------------------------------------------------------
// System changes

void CQKVCalendarControl::OnTimeChange()
{
    // The current date may have moved: the batch's end lays out, adjusts the scroll bars and repaints.
    CUpdateContext updateContext(this, 15);
    Default();
}

LRESULT CQKVCalendarControl::OnTimeZoneChanged(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CHoldReference hold(this);
    BOOL bReloaded = FALSE;
    CQKVCalendarResources* pResources = GetResources();
    for (int i = 0; pResources && i < pResources->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = pResources->GetAt(i);
        CQKVCalendarData* pProvider = pResource ? pResource->GetDataProvider() : NULL;
        if (pProvider && pProvider->ReloadAllEvents())
            bReloaded = TRUE;
    }
    if (!bReloaded)
        return 0;
    CUpdateContext updateContext(this, 15);
    AdviseToDataProvider();
    Populate();
    return 0;
}

void CQKVCalendarControl::OnSysColorChange()
{
    LockRedraw();
    if (m_pPaintManager)
        m_pPaintManager->RefreshMetrics();
    if (m_pTheme)
        m_pTheme->RefreshAllMetrics();
    AdjustLayout();
    UnlockRedrawAndInvalidate();
    CWnd::OnSysColorChange();
}
