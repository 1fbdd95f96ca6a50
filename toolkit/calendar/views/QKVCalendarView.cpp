/*
 * Base behaviour shared by the calendar's views: input, the selection of days and events, layout
 * basics and the questions put to the program before an edit. A hit test sends a click to the day
 * or event selection, which changes the view's dates and its list of selected view events.
 * Selection changes are made inside CSelectionChangedContext objects, whose destructors send the
 * notices, so that an outer context can gather several changes. Most services pass through to the
 * control and answer NULL, 0 or FALSE when there is none.
 */
#include "calendar/views/QKVCalendarView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"

#include <climits>

// Windows gives the same number for the same string in every process of the session, so the string
// is what sender and receiver must share.
const UINT QKV_WM_CALENDAR_SWITCHVIEW = ::RegisterWindowMessage(_T("QKVCalendarSwitchView"));
const UINT QKV_WM_CALENDAR_USERACTION = ::RegisterWindowMessage(_T("QKVCalendarUserAction"));
// The first day an OLE date can hold; the last is 31 December 9999, here at its midnight.
const COleDateTime QKV_CALENDAR_MIN_DATE(100, 1, 1, 0, 0, 0);
const COleDateTime QKV_CALENDAR_MAX_DATE(9999, 12, 31, 0, 0, 0);

typedef CQKVCalendarControl::CUpdateContext CUpdateContext;

IMPLEMENT_DYNAMIC(CQKVCalendarView, CCmdTarget)

CQKVCalendarView::CQKVCalendarView(CQKVCalendarControl* pControl)
    : m_pControl(pControl), m_pResources(NULL), m_bSelectionAllDay(FALSE), m_nSelectionGroupIndex(-1),
      m_pSelectedEvents(new CQKVCalendarViewEvents()), m_nGeneralSelectionContexts(0), m_nDaySelectionContexts(0),
      m_nEventSelectionContexts(0), m_bDaySelectionPending(FALSE), m_bEventSelectionPending(FALSE),
      m_bMouseButtonDown(FALSE), m_bStartNewUndoGroup(FALSE), m_eUndoMode(0), m_ptLBtnDown(INT_MAX, INT_MAX), m_eDraggingMode(0),
      m_nTimerID_StartEditSubject(0), m_bClickOnSelectedEvent(FALSE), m_nTimerID_DraggingCtrl(0), m_bScrollV_Disabled(FALSE), m_bScrollH_Disabled(FALSE), m_nTimerID_ShowToolTip(0)
{
    m_strMonthDayHeaderFormatLong = _T("d MMMM");
    m_strMonthDayHeaderFormatShort = _T("d");
    m_Layout.nRowHeight = 18;
    m_Layout.tf.b24Hour = FALSE;
    // Null dates and the group index -1 both mean no selection, so GetSelection answers FALSE
    // until a day is selected.
    m_dtSelectionBegin.SetStatus(COleDateTime::null);
    m_dtSelectionEnd.SetStatus(COleDateTime::null);
    m_spDraggingStartOffset.SetStatus(COleDateTimeSpan::null);
    RefreshTimeFormat();
}

CQKVCalendarView::~CQKVCalendarView()
{
    if (m_pSelectedEvents)
        m_pSelectedEvents->InternalRelease();
    // Set only when SetResources made a list of the view's own; the control's list is never stored
    // here and so not released.
    if (m_pResources)
        m_pResources->InternalRelease();
}

CQKVCalendarControl* CQKVCalendarView::GetCalendarControl() const
{
    // Callers may ask through a view pointer they never checked.
    const CQKVCalendarView* pThis = this;
    return pThis ? m_pControl : NULL;
}

CQKVCalendarWMHandler* CQKVCalendarView::GetChildHandlerAt(int nIndex)
{
    return GetViewDay_(nIndex);
}

// ------------------------------------------------------------------------------------------------
// Selection-changed batching

CQKVCalendarView::CSelectionChangedContext::CSelectionChangedContext(CQKVCalendarView* pView, int nKind)
    : m_pView(pView), m_nKind(nKind)
{
    // A NULL view makes the whole context do nothing, in the destructor as well.
    if (!m_pView)
        return;
    if (m_nKind == 1)
        m_pView->m_nDaySelectionContexts++;
    else if (m_nKind == 2)
        m_pView->m_nEventSelectionContexts++;
    else
        m_pView->m_nGeneralSelectionContexts++;
}

// The outermost context of a kind marks its notice as pending, and a general context holds back
// the sending. In OnLButtonDown the general count is 1: a SelectDay inside takes the day count
// from 1 to 0 and marks the notice, but SendSelectionChanged returns. When the general context
// ends, its count is 0 and one notice goes out, however many day changes were made. Nothing
// compares the old and the new selection, so a context that changed nothing sends its notice too.
CQKVCalendarView::CSelectionChangedContext::~CSelectionChangedContext()
{
    if (!m_pView)
        return;
    if (m_nKind == 1)
    {
        if (--m_pView->m_nDaySelectionContexts == 0)
            m_pView->m_bDaySelectionPending = TRUE;
    }
    else if (m_nKind == 2)
    {
        if (--m_pView->m_nEventSelectionContexts == 0)
            m_pView->m_bEventSelectionPending = TRUE;
    }
    else
        m_pView->m_nGeneralSelectionContexts--;
    m_pView->SendSelectionChanged();
}

// Sends the pending day notice (1) and then the event notice (2), unless a general context is
// still open. Contexts of the other kind do not hold a notice back.
void CQKVCalendarView::SendSelectionChanged()
{
    if (m_nGeneralSelectionContexts > 0)
        return;
    if (m_bDaySelectionPending)
    {
        // Cleared before the call: a handler may change the selection again, and its new mark must
        // not be wiped afterwards.
        m_bDaySelectionPending = FALSE;
        SendNotification(QKV_NC_CALENDAR_SELECTION_CHANGED, 1, 0);
    }
    if (m_bEventSelectionPending)
    {
        m_bEventSelectionPending = FALSE;
        SendNotification(QKV_NC_CALENDAR_SELECTION_CHANGED, 2, 0);
    }
}

// ------------------------------------------------------------------------------------------------
// Mouse, keys and timers

// Left button down in a view: a click on a day selects it and a click on an event selects the event and
// remembers the press for a drag. A click outside the subject editor ends the edit; only a click that did
// not end an in-place creation starts a new undo step. Then the theme's previous/next buttons get the click.
BOOL CQKVCalendarView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Locals are destroyed in reverse order, so the selection notices go out while this update
    // context is still open.
    CUpdateContext updateRedraw(m_pControl, 0x10);
    CSelectionChangedContext selChanged(this);
    m_bMouseButtonDown = TRUE;
    m_bClickOnSelectedEvent = FALSE;

    CQKVCalendarWMHandler::OnLButtonDown(nFlags, point);
    CancelPendingEditSubject();

    QKV_CALENDAR_HITTESTINFO hitInfo;
    if (HitTestEx(point, &hitInfo))
    {
        if (hitInfo.uHitCode & qkvCalendarHitDayAreaMask)
        {
            CUpdateContext updateContext(m_pControl, 4);
            OnSelectionClick(&hitInfo, nFlags);
        }
        else if (hitInfo.uHitCode & qkvCalendarHitEventAreaMask)
        {
            // Has to be read before ProcessEventSelection, which may select the event and so hide
            // whether it was selected before the click.
            m_bClickOnSelectedEvent = hitInfo.pViewEvent && hitInfo.pViewEvent->IsSelected();
            CUpdateContext updateContext(m_pControl, 4);
            ProcessEventSelection(&hitInfo, nFlags);
            m_ptLBtnDown = point;
        }
    }

    BOOL bEndedEditing = FALSE;
    if (IsEditingSubject() && m_ptrEditingViewEvent && !m_ptrEditingViewEvent->GetSubjectEditorRect().PtInRect(point))
    {
        // Read before EndEditSubject, so that it tells about the edit as it stood at the click.
        bEndedEditing = m_eDraggingMode == 5;
        EndEditSubject(1, TRUE);
    }
    m_bStartNewUndoGroup = !bEndedEditing;

    if (CQKVCalendarThemePart* pButtons = QKVGetPrevNextEventButtonsPart(GetTheme()))
        pButtons->OnLButtonDown(this, nFlags, point);
    return TRUE;
}

BOOL CQKVCalendarView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CancelPendingEditSubject();
    return CQKVCalendarWMHandler::OnLButtonDblClk(nFlags, point);
}

BOOL CQKVCalendarView::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CUpdateContext updateRedraw(m_pControl, 0x10);
    CSelectionChangedContext selChanged(this);
    CQKVCalendarWMHandler::OnSysKeyDown(nChar, nRepCnt, nFlags);
    // The base class has seen the key already and its answer is not used: the result tells only
    // whether the key was Alt+Backspace.
    if (nChar != VK_BACK || !(nFlags & KF_ALTDOWN))
        return FALSE;
    // Alt+Backspace is the one undo key for both directions, like the Edit menu's entry; it is taken
    // whether or not there is something to undo.
    if (CanUndo())
        Undo();
    else if (CanRedo())
        Redo();
    return TRUE;
}

void CQKVCalendarView::OnBeforeDestroy()
{
    EndEditSubject(1, TRUE);
    // A drag under way when the window goes is dropped where it is.
    if (m_ptrDraggingEventNew)
        CommitDraggingEvent();
    ShowToolTip(FALSE);
    // Emptied directly, without the notice that UnselectAllEvents would send.
    if (m_pSelectedEvents)
        m_pSelectedEvents->RemoveAll();
    CQKVCalendarWMHandler::OnBeforeDestroy();
}

// ------------------------------------------------------------------------------------------------
// Days, population, layout and drawing

COleDateTime CQKVCalendarView::GetViewDayDate(int nIndex)
{
    CQKVCalendarViewDay* pDay = GetViewDay_(nIndex);
    if (pDay)
        return pDay->GetDayDate();
    // A default COleDateTime is a valid 30 December 1899, so the status has to be set to tell
    // callers that there is no such day.
    COleDateTime dtNull;
    dtNull.SetStatus(COleDateTime::null);
    return dtNull;
}

// Takes the days between the first shown day and the date as the index, which needs the view's
// days to follow one another without gaps. The index is held within the view: in a 7-day view from
// 3 May, 5 May gives index 2, while 12 May gives 9 and so the last day, 6. A caller that needs the
// exact date must compare it with the day returned.
CQKVCalendarViewDay* CQKVCalendarView::GetViewDayByDate(COleDateTime dt)
{
    int nCount = GetViewDayCount();
    if (nCount <= 0)
        return NULL;
    COleDateTimeSpan spDays = CQKVCalendarUtils::ResetTime(dt) - CQKVCalendarUtils::ResetTime(GetViewDayDate(0));
    int nIndex = CQKVCalendarUtils::GetSpanTotalDays(spDays);
    nIndex = nIndex < 0 ? 0 : nIndex >= nCount ? nCount - 1 : nIndex;
    return GetViewDay_(nIndex);
}

// Ends a subject edit before the days are filled again. The selected list refers to view events
// from before, so ReSelectEvents then looks the same events up among those shown now; an event no
// longer shown drops out of the selection.
void CQKVCalendarView::Populate()
{
    EndEditSubject(1, TRUE);
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        if (CQKVCalendarViewDay* pDay = GetViewDay_(i))
            pDay->Populate(GetViewDayDate(i));
    }
    ReSelectEvents();
}

// Collects the values the layout of the cells depends on, so that two equal keys mean the layout
// can be used again. FALSE, with the key left empty, means it must not be: when printing, while a
// subject is edited, or when the program supplies item texts, which may differ each time.
BOOL CQKVCalendarView::GetCellsLayoutKey(CDC* pDC, CQKVCalendarTextSizeCache& sizes, std::vector<long long>& arKey)
{
    arKey.clear();
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!m_pControl || !pDC || pDC->IsPrinting() || !pPaintManager || IsEditingSubject() || m_pControl->GetAskItemTextFlags())
        return FALSE;
    const UINT nContext = sizes.GetEventTextContext(pDC, pPaintManager);
    if (!nContext)
        return FALSE;
    const CSize szClock = pPaintManager->GetClockSize();
    const CSize szSign = pPaintManager->GetExpandSignSize();
    // The control, paint manager and theme enter by address, so exchanging one of them changes the
    // key. The view's position is part of it too, not just its size.
    arKey = {(long long)(INT_PTR)m_pControl, (long long)(INT_PTR)pPaintManager, (long long)(INT_PTR)GetTheme(),
             pPaintManager->GetMetricsGeneration(), nContext, m_rcView.left, m_rcView.top, m_rcView.right,
             m_rcView.bottom, GetRowHeight(), szClock.cx, szClock.cy, szSign.cx, szSign.cy};
    return TRUE;
}

void CQKVCalendarView::AdjustLayout(CDC* /*pDC*/, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    m_rcView = rcView;
    RefreshTimeFormat();
    if (bCallPostAdjustLayout)
        OnPostAdjustLayout();
}

// Takes over the rectangle alone: the time format is not refreshed and OnPostAdjustLayout is not
// called, whatever the flag says.
void CQKVCalendarView::AdjustLayout2(CDC* /*pDC*/, const CRect& rcView, BOOL /*bCallPostAdjustLayout*/)
{
    m_rcView = rcView;
}

void CQKVCalendarView::RedrawControl()
{
    if (m_pControl)
        m_pControl->RedrawControl(FALSE);
}

void CQKVCalendarView::OnDraw(CDC* pDC)
{
    if (GetTheme())
        Draw2(pDC);
    else
        Draw(pDC);
}

CQKVCalendarPaintManager* CQKVCalendarView::GetPaintManager()
{
    return m_pControl ? m_pControl->GetPaintManager() : NULL;
}

CQKVCalendarTheme* CQKVCalendarView::GetTheme()
{
    return m_pControl ? m_pControl->GetTheme() : NULL;
}

// The view's own list, once set, hides the control's.
CQKVCalendarResources* CQKVCalendarView::GetResources()
{
    if (m_pResources)
        return m_pResources;
    return m_pControl ? m_pControl->GetResources() : NULL;
}

// Fills a list of the view's own from the one given and does not store the caller's object. NULL
// gives up the own list, so GetResources answers the control's again. The notice is sent in both
// cases, even if NULL came when there was no own list.
void CQKVCalendarView::SetResources(CQKVCalendarResources* pResources)
{
    if (pResources)
    {
        if (!m_pResources)
            m_pResources = new CQKVCalendarResources();
        m_pResources->ReplaceWith(pResources);
    }
    else if (m_pResources)
    {
        m_pResources->InternalRelease();
        m_pResources = NULL;
    }
    SendNotification(QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED, 1, (LPARAM)this);
}

// ------------------------------------------------------------------------------------------------
// Selection

void CQKVCalendarView::UnselectAllEvents()
{
    if (!m_pSelectedEvents || !m_pControl)
        return;
    // Read before the list is emptied, so that clearing an empty selection sends no notice.
    BOOL bWasSelected = m_pSelectedEvents->GetCount() > 0;
    m_pSelectedEvents->RemoveAll();
    if (bWasSelected)
    {
        CUpdateContext updateContext(m_pControl, 4);
        // Made only for its destructor, which marks and sends the event notice; the update context
        // around it ends after that.
        CSelectionChangedContext selChanged(this, 2);
    }
}

BOOL CQKVCalendarView::SelectViewEvent(CQKVCalendarViewEvent* pViewEvent, BOOL bSelect)
{
    if (!m_pSelectedEvents || !pViewEvent || !pViewEvent->GetEvent())
        return FALSE;
    CSelectionChangedContext selChanged(this, 2);
    // Done when selecting as well, so that an event selected twice is not listed twice.
    m_pSelectedEvents->Remove(pViewEvent->GetEvent());
    if (bSelect)
        m_pSelectedEvents->Add(pViewEvent, TRUE);
    return TRUE;
}

// Selects or unselects the event wherever the view shows it. Ids and times must both agree, so a
// shown event with the same ids but another start or end is left alone. Every match opens a
// context of its own: an event shown on three days sends three notices, unless the caller holds a
// general or event context around the call.
void CQKVCalendarView::SelectEvent(CQKVCalendarEvent* pEvent, BOOL bSelect)
{
    if (!pEvent)
        return;
    ForEachViewEvent([&](CQKVCalendarViewDay*, CQKVCalendarViewEvent* pViewEvent) {
        CQKVCalendarEvent* pShown = pViewEvent->PeekEvent();
        if (pShown && pEvent->IsEqualIDs(pShown) && pEvent->IsEqualStartEnd(pShown))
        {
            CUpdateContext updateContext(m_pControl, 4);
            SelectViewEvent(pViewEvent, bSelect);
        }
        // Keeps the walk going, as the same event may be shown on further days.
        return FALSE;
    });
}

// Goes through the days, their groups and each group's events in index order; a TRUE from fn ends
// the whole walk, not just the current group. Missing days, groups and events are passed over. The
// counts are read again at each step, so a function that adds or removes view events shifts what
// comes next.
void CQKVCalendarView::ForEachViewEvent(const std::function<BOOL(CQKVCalendarViewDay*, CQKVCalendarViewEvent*)>& fn)
{
    for (int d = 0; d < GetViewDayCount(); d++)
    {
        CQKVCalendarViewDay* pDay = GetViewDay_(d);
        for (int g = 0; pDay && g < pDay->GetViewGroupsCount(); g++)
        {
            CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(g);
            for (int e = 0; pGroup && e < pGroup->GetViewEventsCount(); e++)
            {
                CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(e);
                if (pViewEvent && fn(pDay, pViewEvent))
                    return;
            }
        }
    }
}

void CQKVCalendarView::SelectDay(COleDateTime dtSelDay, int nGroupIndex)
{
    CUpdateContext updateContext(m_pControl, 4);
    CSelectionChangedContext selChanged(this, 1);
    // One day is stored as equal begin and end; GetSelection turns 10 May into 10 May 0:00 up to
    // 11 May 0:00.
    m_dtSelectionBegin = m_dtSelectionEnd = dtSelDay;
    m_nSelectionGroupIndex = nGroupIndex;
}

void CQKVCalendarView::SelectViewDay(CQKVCalendarViewDay* pDay, int nGroupIndex)
{
    if (pDay)
        SelectDay(pDay->GetDayDate(), nGroupIndex);
}

// Builds a new list holding one view event for each selected event, the first one found, though
// the view's own list may hold several for an event shown on more than one day. Callers can change
// the selection while they walk the result, as ReSelectEvents does.
CQKVSmartPtrInternalT<CQKVCalendarViewEvents> CQKVCalendarView::GetSelectedEvents()
{
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrResult(new CQKVCalendarViewEvents());
    if (!m_pSelectedEvents)
        return ptrResult;
    for (int i = 0; i < m_pSelectedEvents->GetCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = m_pSelectedEvents->GetAt(i);
        if (pViewEvent && pViewEvent->GetEvent() && ptrResult->Find(pViewEvent->GetEvent()) < 0)
            ptrResult->Add(pViewEvent, TRUE);
    }
    return ptrResult;
}

BOOL CQKVCalendarView::HasSelectedViewEvent()
{
    return m_pSelectedEvents && m_pSelectedEvents->GetCount() > 0;
}

CQKVCalendarViewEvent* CQKVCalendarView::GetLastSelectedViewEvent()
{
    int nCount = m_pSelectedEvents ? m_pSelectedEvents->GetCount() : 0;
    return nCount ? m_pSelectedEvents->GetAt(nCount - 1) : NULL;
}

// Several entries still count as one event when their ids equal those of the first. Times are not
// compared here, unlike in SelectEvent.
BOOL CQKVCalendarView::IsOneEventSelected()
{
    int nCount = m_pSelectedEvents ? m_pSelectedEvents->GetCount() : 0;
    if (nCount == 0)
        return FALSE;
    CQKVCalendarEvent* pFirst = m_pSelectedEvents->GetAt(0)->GetEvent();
    for (int i = 1; i < nCount; i++)
    {
        CQKVCalendarEvent* pEvent = m_pSelectedEvents->GetAt(i)->GetEvent();
        if (!pFirst || !pEvent || !pFirst->IsEqualIDs(pEvent))
            return FALSE;
    }
    return TRUE;
}

void CQKVCalendarView::ReSelectEvents()
{
    // Copied before the list is emptied, or nothing would be left to select again.
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrSelected = GetSelectedEvents();
    if (m_pSelectedEvents)
        m_pSelectedEvents->RemoveAll();
    for (int i = 0; i < ptrSelected->GetCount(); i++)
        SelectEvent(ptrSelected->GetAt(i)->GetEvent(), TRUE);
}

// Begin and end are stored in the order they were chosen and sorted here: a selection begun on 12
// May and extended back to 10 May gives 10 May 0:00 to 13 May 0:00. The end is the first moment
// after the selection. Each pointer may be NULL, and on FALSE none of them is written.
BOOL CQKVCalendarView::GetSelection(COleDateTime* pBegin, COleDateTime* pEnd, BOOL* pbAllDay, int* pnGroupIndex,
                                    COleDateTimeSpan* pspSelectionResolution)
{
    if (m_dtSelectionBegin.GetStatus() != COleDateTime::valid || m_dtSelectionEnd.GetStatus() != COleDateTime::valid ||
        m_nSelectionGroupIndex < 0)
        return FALSE;
    // The base view selects whole days.
    BOOL bForward = m_dtSelectionBegin <= m_dtSelectionEnd;
    COleDateTime dtFirst = CQKVCalendarUtils::ResetTime(bForward ? m_dtSelectionBegin : m_dtSelectionEnd);
    COleDateTime dtLast = CQKVCalendarUtils::ResetTime(bForward ? m_dtSelectionEnd : m_dtSelectionBegin);
    if (pBegin)
        *pBegin = dtFirst;
    if (pEnd)
        *pEnd = CQKVCalendarUtils::AddDaysWithinRange(dtLast, 1);
    if (pbAllDay)
        *pbAllDay = TRUE;
    if (pnGroupIndex)
        *pnGroupIndex = m_nSelectionGroupIndex;
    if (pspSelectionResolution)
        *pspSelectionResolution = COleDateTimeSpan(1, 0, 0, 0);
    return TRUE;
}

void CQKVCalendarView::SetSelection(const COleDateTime& dtBegin, const COleDateTime& dtEnd, BOOL bAllDay, int nGroupIndex)
{
    CSelectionChangedContext selChanged(this, 1);
    m_dtSelectionBegin = dtBegin;
    m_dtSelectionEnd = dtEnd;
    m_bSelectionAllDay = bAllDay;
    m_nSelectionGroupIndex = nGroupIndex;
}

// Clears the day selection only; selected events stay selected.
void CQKVCalendarView::ResetSelection()
{
    CSelectionChangedContext selChanged(this, 1);
    m_dtSelectionBegin.SetStatus(COleDateTime::null);
    m_dtSelectionEnd.SetStatus(COleDateTime::null);
    m_bSelectionAllDay = FALSE;
    m_nSelectionGroupIndex = -1;
}

// Leaves the begin where the selection was started, so the end may lie before it; GetSelection
// puts them in order.
void CQKVCalendarView::SetSelectionEnd(const COleDateTime& dtEnd)
{
    CUpdateContext updateContext(m_pControl, 4);
    CSelectionChangedContext selChanged(this, 1);
    m_dtSelectionEnd = dtEnd;
}

// A group index below 0 asks for any group. The all-day flag is handed out even when the answer is
// FALSE.
BOOL CQKVCalendarView::IsDateTimeSelected(COleDateTime dt, int nGroupIndex, BOOL* pbAllDay)
{
    if (pbAllDay)
        *pbAllDay = m_bSelectionAllDay;
    COleDateTime dtBegin, dtEnd;
    int nSelGroup = -1;
    if (!GetSelection(&dtBegin, &dtEnd, NULL, &nSelGroup))
        return FALSE;
    if (nGroupIndex >= 0 && nGroupIndex != nSelGroup)
        return FALSE;
    // The end from GetSelection no longer belongs to the selection, so a small span is taken off:
    // with 10 May selected, 11 May 0:00 is outside.
    return dt >= dtBegin && dt <= dtEnd - COleDateTimeSpan(QKV_CALENDAR_HALF_SECOND);
}

void CQKVCalendarView::OnSelectionClick(QKV_CALENDAR_HITTESTINFO* pHitTest, UINT nFlags)
{
    if (!pHitTest)
    {
        UnselectAllEvents();
        return;
    }
    if (nFlags & MK_SHIFT)
    {
        // Extends the day selection and leaves selected events alone. A day index the view does
        // not have gives a null date, after which GetSelection answers FALSE.
        SetSelectionEnd(GetViewDayDate(pHitTest->nDay));
        return;
    }
    UnselectAllEvents();
    if (pHitTest->pViewDay)
        pHitTest->pViewDay->SetSelected();
}

// A plain click replaces the event selection, Shift adds to it, and Ctrl switches the clicked
// event on or off. The clicked day becomes selected in all three cases.
void CQKVCalendarView::ProcessEventSelection(QKV_CALENDAR_HITTESTINFO* pHitTest, UINT nFlags)
{
    if (!pHitTest)
        return;
    if (!(nFlags & (MK_SHIFT | MK_CONTROL)))
        UnselectAllEvents();
    if (pHitTest->pViewDay)
        pHitTest->pViewDay->SetSelected();
    CQKVCalendarViewEvent* pViewEvent = pHitTest->pViewEvent;
    if (pViewEvent && pViewEvent->GetEvent())
    {
        // With Ctrl nothing was unselected above, so IsSelected still tells the state before the
        // click.
        BOOL bSelect = (nFlags & MK_CONTROL) ? !pViewEvent->IsSelected() : TRUE;
        SelectEvent(pViewEvent->GetEvent(), bSelect);
    }
}

COleDateTime CQKVCalendarView::GetActiveDate()
{
    if (m_dtSelectionEnd.GetStatus() == COleDateTime::valid)
        return CQKVCalendarUtils::ResetTime(m_dtSelectionEnd);
    // Without a valid selection the middle day stands in: index 3 of 7 days, 21 of 42. A view
    // without days gives a null date.
    return GetViewDayDate(GetViewDayCount() / 2);
}

// Keeps the marked days free of duplicates; FALSE means the day was marked already.
BOOL CQKVCalendarView::AddMarkedDay(UINT uDayNumber)
{
    if (IsDayInSelectedDays(uDayNumber))
        return FALSE;
    m_arSelectedDays.Add(uDayNumber);
    return TRUE;
}

// Makes the view look as if nothing were selected for as long as this object lives. The view's
// list of selected events moves here with its reference, and the view gets an empty one to work
// with. The selection dates stay in place, since the group index alone is enough to hide them. No
// notices are sent, so the program does not learn of it.
CQKVCalendarView::CSelectionAside::CSelectionAside(CQKVCalendarView* pView)
    : m_pView(pView), m_nSelectionGroupIndex(pView->m_nSelectionGroupIndex), m_pSelectedEvents(pView->m_pSelectedEvents)
{
    // A group index below 0 is "no selection" to every GetSelection.
    pView->m_nSelectionGroupIndex = -1;
    m_arSelectedDays.Copy(pView->m_arSelectedDays);
    pView->m_arSelectedDays.RemoveAll();
    pView->m_pSelectedEvents = new CQKVCalendarViewEvents();
}

// The view must still exist. The list it holds now is the temporary one and is released; events
// selected and days marked in the meantime are lost with it.
CQKVCalendarView::CSelectionAside::~CSelectionAside()
{
    m_pView->m_pSelectedEvents->InternalRelease();
    m_pView->m_pSelectedEvents = m_pSelectedEvents;
    m_pView->m_arSelectedDays.Copy(m_arSelectedDays);
    m_pView->m_nSelectionGroupIndex = m_nSelectionGroupIndex;
}

BOOL CQKVCalendarView::IsDayInSelectedDays(UINT uDayNumber) const
{
    for (INT_PTR i = 0; i < m_arSelectedDays.GetSize(); i++)
    {
        if (m_arSelectedDays[i] == uDayNumber)
            return TRUE;
    }
    return FALSE;
}

COleDateTime CQKVCalendarView::GetSelectedDay(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSelectedDaysCount())
        return COleDateTime(0.0);
    // Day numbers count from 30 December 1899, so 45000 is 15 March 2023. The step through int
    // brings back days before that date, stored as large unsigned numbers: 4294967295 becomes -1,
    // which is 29 December 1899.
    return COleDateTime((double)(int)m_arSelectedDays[nIndex]);
}

// ------------------------------------------------------------------------------------------------
// Other services

BOOL CQKVCalendarView::IsTodayVisible()
{
    COleDateTime dtToday = CQKVCalendarUtils::ResetTime(CQKVCalendarUtils::GetCurrentDateTime());
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        if (CQKVCalendarUtils::IsEqualDateTime(GetViewDayDate(i), dtToday))
            return TRUE;
    }
    return FALSE;
}

UINT CQKVCalendarView::SetTimer(UINT uElapse)
{
    return m_pControl ? m_pControl->SetTimer(uElapse) : 0;
}

void CQKVCalendarView::KillTimer(UINT uTimerID)
{
    // Called only while the control has a window: Windows removes a window's timers along with it.
    if (m_pControl && m_pControl->GetSafeHwnd())
        ::KillTimer(m_pControl->GetSafeHwnd(), uTimerID);
}

void CQKVCalendarView::OnActivateView(BOOL bActivate, CQKVCalendarView* /*pActivateView*/,
                                      CQKVCalendarView* /*pInactiveView*/)
{
    if (!bActivate && IsEditingSubject())
        EndEditSubject(1, FALSE);
}

LRESULT CQKVCalendarView::SendNotification(UINT uCode, WPARAM wParam, LPARAM lParam)
{
    return m_pControl ? m_pControl->SendNotification(uCode, wParam, lParam) : 0;
}

// Answers 2 when the change may concern the days shown, otherwise 0. An added or deleted event
// counts if its days overlap the view's: with 10 to 16 May shown, an event from 16 to 18 May gives
// 2 and one on 17 May gives 0.
int CQKVCalendarView::OnEventChanged(UINT uCode, CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return 0;
    // No range test here: the event carries only its new times, and it may have just been moved
    // out of the days shown.
    if (uCode == QKV_NC_CALENDAR_EVENT_CHANGED)
        return 2;
    if (uCode != QKV_NC_CALENDAR_EVENT_ADDED && uCode != QKV_NC_CALENDAR_EVENT_DELETED)
        return 0;
    int nCount = GetViewDayCount();
    COleDateTime dtFirst = nCount ? CQKVCalendarUtils::ResetTime(GetViewDayDate(0)) : COleDateTime(0.0);
    COleDateTime dtLast = nCount ? CQKVCalendarUtils::ResetTime(GetViewDayDate(nCount - 1)) : COleDateTime(0.0);
    COleDateTime dtStart = CQKVCalendarUtils::ResetTime(pEvent->GetStartTime());
    COleDateTime dtEnd = CQKVCalendarUtils::ResetTime(pEvent->GetEndTime());
    return (dtStart <= dtLast && dtEnd >= dtFirst) ? 2 : 0;
}

CString CQKVCalendarView::GetMaxTimeText()
{
    // Both the 12-hour and the 24-hour form of this time have two-digit hours, which makes the
    // text a long one. The date is day zero of OLE dates, so the value is a time alone.
    CString strText = FormatEventTime(COleDateTime(1899, 12, 30, 23, 59, 59));
    if (m_pControl && (m_pControl->GetAskItemTextFlags() & (qkvCalendarItemTextStartTime | qkvCalendarItemTextEndTime)))
    {
        // The program may put its own text into strText through the pointer. The item is named as
        // a start time even if only end times were asked for.
        QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {qkvCalendarItemTextStartTime, &strText, NULL, NULL, 0};
        m_pControl->SendNotificationAlways(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
    }
    return strText;
}

// A single view event is wrapped in a list of its own and takes the place of pViewEvents. The list
// is held until the notification returns, because the parameters carry just a pointer to it. The
// receiver writes its answer through lParam; if nobody does, the result stays FALSE.
BOOL CQKVCalendarView::SendEditOperationNotification(UINT uCode, int eOperation, CQKVCalendarViewEvent* pViewEvent,
                                                     CQKVCalendarViewEvents* pViewEvents)
{
    if (!m_pControl)
        return FALSE;
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrList;
    if (pViewEvent)
    {
        ptrList = new CQKVCalendarViewEvents();
        ptrList->Add(pViewEvent, TRUE);
        pViewEvents = ptrList;
    }
    QKV_EDIT_OPERATION_PARAMS params = {eOperation, pViewEvents};
    BOOL bResult = FALSE;
    m_pControl->SendNotification(uCode, (WPARAM)&params, (LPARAM)&bResult);
    return bResult;
}

BOOL CQKVCalendarView::IsEditOperationDisabled(int eOperation, CQKVCalendarViewEvent* pViewEvent)
{
    return SendEditOperationNotification(QKV_NC_CALENDAR_IS_EDIT_OPERATION_DISABLED, eOperation, pViewEvent);
}

// Asks twice, and TRUE means the operation must not go on: first whether it is disabled at all,
// then, only if it is not, whether the program wants to stop or handle this one. Without a control
// the answer is FALSE and the operation goes ahead.
BOOL CQKVCalendarView::AskBeforeEditOperation(QKV_EDIT_OPERATION_PARAMS* pParams)
{
    if (!m_pControl)
        return FALSE;
    BOOL bResult = FALSE;
    m_pControl->SendNotification(QKV_NC_CALENDAR_IS_EDIT_OPERATION_DISABLED, (WPARAM)pParams, (LPARAM)&bResult);
    if (bResult)
        return TRUE;
    m_pControl->SendNotification(QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION, (WPARAM)pParams, (LPARAM)&bResult);
    return bResult;
}

BOOL CQKVCalendarView::OnBeforePasteEvent(CQKVCalendarEvent* pEvent, BOOL bChangesOccurrence)
{
    QKV_EDIT_OPERATION_PARAMS_PASTE params;
    params.eOperation = qkvCalendarEO_Paste;
    // No view event is passed; the event itself travels in pEvent. AskBeforeEditOperation sees
    // only the base structure, so eOperation is what tells a receiver which further fields follow.
    params.pEventViews = NULL;
    params.pEvent = pEvent;
    params.bPasteWillChangeExistingEvent = bChangesOccurrence;
    return AskBeforeEditOperation(&params);
}

BOOL CQKVCalendarView::OnBeforeInPlaceCreateEvent(LPCTSTR pcszText)
{
    QKV_EDIT_OPERATION_PARAMS_IN_PLACE_CREATE params;
    params.eOperation = qkvCalendarEO_InPlaceCreateEvent;
    params.pEventViews = NULL;
    // Only the pointer is passed on, so the text has to stay valid until the call returns.
    params.pcszInitialSubject = pcszText;
    return AskBeforeEditOperation(&params);
}
