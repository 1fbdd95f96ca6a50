/*
 * Runs a calendar window that shows one of several views at a time, makes each view when it is
 * first asked for, and passes drawing, mouse and keys on to the active one. A switch reads the
 * selection from the old view, activates and positions the new one, fills it and then selects the
 * same events again. Painting goes through a cached bitmap, which is drawn anew only after a
 * change or a new size. Views, theme, options and managers are reference counted and released in
 * the destructor. Scope objects opened at the top of many handlers end their locks on every way
 * out.
 */
#include "calendar/control/QKVCalendarControl.h"
#include "calendar/control/QKVCalendarControlView.h"

#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/control/QKVCalendarRemindersManager.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/themes/QKVCalendarThemeOffice2007.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarView.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVResourceManager.h"
#include "common/QKVTopLevelWndMsgNotifier.h"
#include "markup/QKVMarkup.h"

#include <framework/Controls.h>
#include <new>
#include <framework/View.h>

IMPLEMENT_DYNAMIC(CQKVCalendarControl, CWnd)

namespace
{
// The number of a registered message is known only at run time, and the message map stores the
// address of this variable rather than its value, so it has to live as long as the program.
const UINT s_uTimeZoneChangedMessage = CQKVTopLevelWndMsgNotifier::GetTimeZoneChangedMessage();

// A modal dialog or message box disables the window it was opened over, the control's among them.
BOOL IsUnderModalDialog(HWND hWnd)
{
    // A modal dialog disables the top-level window, not the children in it, so the control's own
    // enabled state would not show it. GA_ROOT climbs to that top-level window.
    HWND hRoot = ::GetAncestor(hWnd, GA_ROOT);
    return hRoot && !::IsWindowEnabled(hRoot);
}
} // namespace

BEGIN_MESSAGE_MAP(CQKVCalendarControl, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_ENABLE()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_TIMECHANGE()
    ON_WM_TIMER()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_CONTEXTMENU()
    ON_WM_MOUSEWHEEL()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_REGISTERED_MESSAGE(QKV_WM_CALENDAR_USERACTION, OnUserAction)
    ON_WM_MOUSELEAVE()
    ON_WM_SETCURSOR()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SYSKEYDOWN()
    ON_REGISTERED_MESSAGE(s_uTimeZoneChangedMessage, OnTimeZoneChanged)
    ON_REGISTERED_MESSAGE(QKV_WM_CALENDAR_SWITCHVIEW, OnSwitchView)
    ON_COMMAND(ID_EDIT_UNDO, Undo)
    ON_COMMAND(ID_EDIT_CUT, Cut)
    ON_COMMAND(ID_EDIT_COPY, Copy)
    ON_COMMAND(ID_EDIT_PASTE, Paste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateEditCommand)
END_MESSAGE_MAP()

CQKVCalendarControl::CQKVCalendarControl()
    : m_nViewChanged_Counter(0), m_bViewChanged_Flag(FALSE), m_bReactOnDataChanges(TRUE),
      m_pMarkupContext(NULL), m_bChanged(TRUE), m_nLockRedraw(0), m_nLockUpdateCount(0), m_nLockUpdateFlags(0),
      m_pActiveView(NULL), m_pDayView(NULL), m_pMonthView(NULL), m_pWeekView(NULL), m_pTimeLineView(NULL),
      m_pResourcesNf(NULL), m_pTheme(NULL), m_pPaintManager(NULL), m_pConnect(NULL), m_pOptions(NULL),
      m_uNextTimerID(FIRST_TIMER_ID), m_bEnableToolTips(TRUE), m_bEnableSendNotifications(TRUE),
      m_uPopulateRequest_TimerID(0), m_uRedrawRequest_TimerID(0), m_lcidActiveLocale(0), m_nMouseMode(0), m_nWheelStep(1),
      m_nViewType(qkvCalendarDayView), m_bWeekViewAsDays(FALSE), m_pRemindersManager(NULL),
      m_dwRemindersConnectionID(0), m_spRemindersUpdatePeriod(0, 2, 0, 0), m_bTimelineMode(FALSE), m_nTimelineScale(1),
      m_nTimelineReturnType(qkvCalendarDayView), m_bHideCaptionBarInTimeline(FALSE)
{
    m_strUndoCaption = _T("&Undo\tAlt+BackSpace, Ctrl+Z");
    m_strRedoCaption = _T("&Redo\tAlt+BackSpace, Ctrl+Z");
    // The class must be registered before Create can use its name.
    RegisterWindowClass(NULL);
    m_pConnect = new CQKVNotifyConnection();
    m_lcidActiveLocale = CQKVCalendarUtils::GetActiveLocaleId();
    m_pPaintManager = new CQKVCalendarPaintManager();
    m_pPaintManager->SetControl(this);
    m_pOptions = new CQKVCalendarOptions();
    m_pResourcesNf = new CQKVCalendarResourcesNf();
    // Called once the connection, options and resources objects exist; the initializer list leaves
    // those pointers NULL until the lines above.
    SetDataProviderByType(qkvCalendarDataProviderMemory, NULL);

    // A child window hears of time and time-zone changes only through the top-level notifier.
    QKVGetTopLevelWndMsgNotifier()->Advise(this, WM_TIMECHANGE);
    QKVGetTopLevelWndMsgNotifier()->Advise(this, s_uTimeZoneChangedMessage);
}

// Releases everything the control holds, views first (detached so that they no longer call back into a
// control being destroyed), then the paint manager, theme, connection, reminders and options; the window
// goes last, after the tooltip.
CQKVCalendarControl::~CQKVCalendarControl()
{
    // The registrations made in the constructor end first, so that no notification reaches a
    // control that is partly taken down.
    QKVGetTopLevelWndMsgNotifier()->Unadvise(this, 0);
    m_Sink_DP.UnadviseAll();
    m_dwRemindersConnectionID = 0;
    if (m_pResourcesNf)
        m_pResourcesNf->InternalRelease();
    m_pResourcesNf = NULL;

    // The active view holds a reference of its own, taken in SetActiveView, besides the one its
    // member below holds. Both have to be given back.
    if (m_pActiveView)
        m_pActiveView->InternalRelease();
    m_pActiveView = NULL;
    // The array holds the addresses of the members, so the loop can set each pointer to NULL as
    // well as release its view.
    CQKVCalendarView** arViews[] = {&m_pDayView, &m_pWeekView, &m_pMonthView, &m_pTimeLineView};
    for (CQKVCalendarView** ppView : arViews)
    {
        if (*ppView)
        {
            (*ppView)->DetachCalendarControl();
            (*ppView)->InternalRelease();
            *ppView = NULL;
        }
    }
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = NULL;
    if (m_pTheme)
    {
        // Someone else may still hold a reference to the theme, so its pointer back to the control
        // is cleared before this reference goes.
        m_pTheme->SetControl(NULL);
        m_pTheme->InternalRelease();
    }
    m_pTheme = NULL;
    if (m_pConnect)
        m_pConnect->InternalRelease();
    m_pConnect = NULL;
    if (m_pRemindersManager)
        m_pRemindersManager->InternalRelease();
    m_pRemindersManager = NULL;
    if (m_pOptions)
    {
        m_pOptions->SetDataProvider(NULL);
        m_pOptions->InternalRelease();
    }
    m_pOptions = NULL;
    QKVMarkupReleaseContext(&m_pMarkupContext);

    if (m_wndTip.GetSafeHwnd())
        m_wndTip.DestroyWindow();
    // Destroying the window still runs OnDestroy. The view pointers are NULL by now, so
    // OnBeforeDestroy finds nothing to call.
    if (GetSafeHwnd())
        DestroyWindow();
}

// ------------------------------------------------------------------------------------------------
// Window

BOOL CQKVCalendarControl::RegisterWindowClass(HINSTANCE hInstance)
{
    // CS_DBLCLKS is what makes Windows send the double-click messages the map handles; the two
    // redraw styles invalidate the whole window whenever its size changes.
    return ::RegisterWindowClass(hInstance, QKV_CALENDAR_CONTROL_CLASSNAME, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

BOOL CQKVCalendarControl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(QKV_CALENDAR_CONTROL_CLASSNAME, NULL, dwStyle, rect, pParentWnd, nID);
}

void CQKVCalendarControl::PreSubclassWindow()
{
    // MFC calls this both when the window is created and when an existing one, such as a dialog
    // item, is subclassed, so in both cases the control starts with a view.
    ShowDayViewToday();
}

void CQKVCalendarControl::OnFinalRelease()
{
    // The window's default: the window goes; the object belongs to whoever made it.
    if (GetSafeHwnd())
        DestroyWindow();
    else
        PostNcDestroy();
}

CScrollBar* CQKVCalendarControl::GetScrollBarCtrl(int nBar) const
{
    // A hosting view may lend its own scroll bars.
    CWnd* pParent = GetSafeHwnd() ? GetParent() : NULL;
    if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CView)))
        return pParent->GetScrollBarCtrl(nBar);
    // With NULL the MFC scroll functions work on the window's own scroll bars.
    return NULL;
}

UINT CQKVCalendarControl::OnGetDlgCode()
{
    // Without this a dialog would keep Tab, the arrows, Enter and Escape for moving between its
    // controls, and the views would never see them.
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

BOOL CQKVCalendarControl::OnEraseBkgnd(CDC* /*pDC*/)
{
    // OnPaint covers the whole client area from its bitmap, so erasing first would only flicker.
    return TRUE;
}

void CQKVCalendarControl::OnEnable(BOOL /*bEnable*/)
{
    // The greyed look is not made here: OnPaint tests IsWindowEnabled while it draws the bitmap.
    AdjustScrollBars(-1);
}

void CQKVCalendarControl::OnSetFocus(CWnd* pOldWnd)
{
    CHoldReference hold(this);
    CWnd::OnSetFocus(pOldWnd);
}

void CQKVCalendarControl::OnKillFocus(CWnd* pNewWnd)
{
    CHoldReference hold(this);
    // A dialog opened from the keyboard (Enter, a shortcut) leaves the mouse where it was: without this
    // the tip would stay over the dialog until the mouse moved.
    HideToolTip();
    CWnd::OnKillFocus(pNewWnd);
}

void CQKVCalendarControl::OnDestroy()
{
    // The views are told before the base handler runs, while the window handle is still valid and
    // they can still use it.
    OnBeforeDestroy();
    CWnd::OnDestroy();
}

void CQKVCalendarControl::OnBeforeDestroy()
{
    // The active view is normally one of the four below too and is then called twice, so a view's
    // OnBeforeDestroy has to stand a second call.
    if (m_pActiveView)
        m_pActiveView->OnBeforeDestroy();
    CQKVCalendarView* arViews[] = {m_pDayView, m_pWeekView, m_pMonthView, m_pTimeLineView};
    for (CQKVCalendarView* pView : arViews)
    {
        if (pView)
            pView->OnBeforeDestroy();
    }
}

// ------------------------------------------------------------------------------------------------
// Views

void CQKVCalendarControl::SetActiveView(CQKVCalendarView* pView)
{
    CViewChangedContext viewChanged(this);
    // The new view is referenced before the old one is released, so setting the view that is
    // already active cannot drop its last reference. NULL is allowed and leaves no active view.
    if (pView)
        pView->InternalAddRef();
    CQKVCalendarView* pOldView = m_pActiveView;
    // The old view is told while it is still the active one, the new view after it has become so.
    // The old reference goes last because both calls are handed the old view.
    if (pOldView)
        pOldView->OnActivateView(FALSE, pView, pOldView);
    m_pActiveView = pView;
    if (pView)
        pView->OnActivateView(TRUE, pView, pOldView);
    if (pOldView)
        pOldView->InternalRelease();
}

// Made on first use. The reference from new belongs to the member and is released in the
// destructor, so callers get a borrowed pointer and must not release it.
CQKVCalendarView* CQKVCalendarControl::GetDayView()
{
    if (!m_pDayView)
        m_pDayView = new CQKVCalendarDayView(this);
    return m_pDayView;
}

CQKVCalendarView* CQKVCalendarControl::GetWeekView()
{
    if (!m_pWeekView)
        m_pWeekView = new CQKVCalendarWeekView(this);
    return m_pWeekView;
}

CQKVCalendarView* CQKVCalendarControl::GetTimeLineView()
{
    if (!m_pTimeLineView)
        m_pTimeLineView = new CQKVCalendarTimeLineView(this);
    return m_pTimeLineView;
}

CQKVCalendarView* CQKVCalendarControl::GetMonthView()
{
    if (!m_pMonthView)
        m_pMonthView = new CQKVCalendarMonthView(this);
    return m_pMonthView;
}

void CQKVCalendarControl::ShowDayViewToday()
{
    CQKVCalendarView* pDayView = GetDayView();
    if (!pDayView)
        return;
    SetActiveView(pDayView);
    pDayView->ResetSelection();
    pDayView->ShowDay(CQKVCalendarUtils::GetCurrentDateTime(), TRUE);
    // The scroll to the start of work exists only in CQKVCalendarDayView, so another kind of view
    // is left where ShowDay put it.
    if (CQKVCalendarDayView* pView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, pDayView))
        pView->ScrollToWorkDayStart();
}

// Posts the change instead of making it at once, so the code that asks, possibly inside the view
// about to be replaced, finishes first. Only the whole day travels: 45000.75 becomes 45000. A DATE
// before day 0 counts its time away from zero, so -5.25 correctly gives day -5. Nothing happens
// without a window.
void CQKVCalendarControl::QueueDayViewSwitch(COleDateTime dtDate)
{
    if (GetSafeHwnd())
        PostMessage(QKV_WM_CALENDAR_SWITCHVIEW, (WPARAM)(INT_PTR)(int)(double)dtDate, 0);
}

LRESULT CQKVCalendarControl::OnSwitchView(WPARAM wParam, LPARAM /*lParam*/)
{
    CHoldReference hold(this);
    // Any program can post this message: the day number is signed (days before 1899-12-30 are
    // negative) and only the calendar's own date range is taken.
    int nDay = (int)(INT_PTR)wParam;
    COleDateTime dtDay((double)nDay);
    if (dtDay < QKV_CALENDAR_MIN_DATE || dtDay > QKV_CALENDAR_MAX_DATE)
        return 0;
    SwitchActiveView(qkvCalendarDayView);
    CQKVCalendarView* pView = GetActiveView();
    // SwitchActiveView can return without changing the view, so the type is checked again. ShowDay
    // then replaces the day that the switch took over from the old view.
    if (pView && pView->GetViewType() == qkvCalendarDayView)
    {
        pView->ResetSelection();
        pView->ShowDay(dtDay, TRUE);
    }
    return 0;
}

// Makes another kind of view active and shows in it what the user was looking at: the earliest
// selected event, else the selected days (kept as a number of days in the week and month views), else
// today. The day views select the first cell of the work day; the week as seven day columns is the day
// view when the control is set so. Selected events stay selected in the new view. Does nothing when the
// view asked for is missing.
void CQKVCalendarControl::SwitchActiveView(int eViewType)
{
    // The full week is not kept as a type of its own here: it becomes the week, and
    // m_bWeekViewAsDays alone decides whether that is shown as seven day columns.
    if (eViewType == qkvCalendarFullWeekView)
        eViewType = qkvCalendarWeekView;
    m_nViewType = eViewType;

    // These end in reverse order, the redraw lock last, also on the early returns below. The steps
    // of the switch are thus finished before drawing is let go.
    CUpdateContext redrawLock(this, 0x10);
    CViewChangedContext viewChanged(this, 2);
    CUpdateContext updateContext(this, 5);

    COleDateTime dtSelBegin, dtSelEnd;
    BOOL bAllDay = FALSE;
    BOOL bSelection = FALSE;
    int nSelectedDays = 0;
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrSelectedEvents;
    if (CQKVCalendarView* pOldView = GetActiveView())
    {
        bSelection = pOldView->GetSelection(&dtSelBegin, &dtSelEnd, &bAllDay);
        if (bSelection)
        {
            nSelectedDays = CQKVCalendarUtils::GetSpanTotalDays(CQKVCalendarUtils::ResetTime(dtSelEnd) -
                                                                CQKVCalendarUtils::ResetTime(dtSelBegin));
            // An all-day selection ends at midnight after its last day. From 3 May to 6 May is 3
            // days and becomes 2, so that the start plus 2 names the last selected day, 5 May. A
            // timed selection within one day gives 0.
            if (bAllDay && nSelectedDays >= 1)
                nSelectedDays--;
        }
        // Fetched before the switch and held by the smart pointer, because the events are selected
        // again at the very end.
        ptrSelectedEvents = pOldView->GetSelectedEvents();
    }

    COleDateTime dtShow;
    if (ptrSelectedEvents && ptrSelectedEvents->GetCount() > 0)
    {
        for (int i = 0; i < ptrSelectedEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = ptrSelectedEvents->GetAt(i)->GetEvent();
            COleDateTime dtStart = pEvent ? pEvent->GetStartTime() : COleDateTime(0.0);
            // The first event only seeds dtShow, which has no meaningful value before; later ones
            // replace it when they start earlier.
            if (i == 0 || dtStart < dtShow)
                dtShow = dtStart;
        }
    }
    else if (bSelection)
        dtShow = dtSelBegin;
    else
        dtShow = CQKVCalendarUtils::GetCurrentDateTime();

    COleDateTime dtWorkDayStart(0.0);
    if (m_pOptions)
        dtWorkDayStart = m_pOptions->m_dtWorkDayStartTime;

    // The day view also shows the work week, and the week as seven columns when asked.
    CQKVCalendarView* pNewView = NULL;
    CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, GetDayView());
    // eViewType keeps saying week while the switch below takes the full-week case; the test inside
    // that case relies on this to tell it from the work week.
    BOOL bWeekAsDays = eViewType == qkvCalendarWeekView && m_bWeekViewAsDays;
    switch (bWeekAsDays ? qkvCalendarFullWeekView : eViewType)
    {
    case qkvCalendarDayView:
        pNewView = GetDayView();
        if (!pNewView || (!pDayView && pNewView->GetViewType() != qkvCalendarDayView))
            return;
        SetActiveView(pNewView);
        pNewView->ResetSelection();
        pNewView->ShowDay(dtShow, TRUE);
        {
            // The day of dtShow with the time at which work starts. With a start at 8:00 and cells
            // of 30 minutes, 8:00 to 8:30 is selected. Without options the time is midnight.
            COleDateTime dtBegin = UpdateTimePart(dtShow, dtWorkDayStart);
            pNewView->SetSelection(dtBegin, dtBegin + pNewView->GetCellDuration(), FALSE);
        }
        break;
    case qkvCalendarWorkWeekView:
    case qkvCalendarFullWeekView:
        if (!pDayView)
            return;
        pNewView = pDayView;
        SetActiveView(pDayView);
        if (eViewType == qkvCalendarWorkWeekView)
            pDayView->ShowWorkingDays(dtShow);
        else
        {
            COleDateTime dtFirst = CQKVCalendarUtils::ResetTime(dtShow);
            // Steps back to the first day of the week: from a Wednesday, with weeks starting on
            // Monday, two steps. The limit of 7 ends the loop even if no day ever matches. The
            // range shown then ends 6 days after the first.
            for (int i = 0; i < 7 && dtFirst.GetDayOfWeek() != GetFirstDayOfWeek(); i++)
                dtFirst -= COleDateTimeSpan(1, 0, 0, 0);
            pDayView->ShowDays(dtFirst, dtFirst + COleDateTimeSpan(6, 0, 0, 0));
        }
        pDayView->ResetSelection();
        {
            // The first day the view really shows, which need not be the day of dtShow.
            COleDateTime dtBegin = UpdateTimePart(pDayView->GetViewDayDate(0), dtWorkDayStart);
            pDayView->SetSelection(dtBegin, dtBegin + pDayView->GetCellDuration(), FALSE);
        }
        break;
    case qkvCalendarWeekView:
        pNewView = GetWeekView();
        if (!pNewView || pNewView->GetViewType() != qkvCalendarWeekView)
            return;
        SetActiveView(pNewView);
        pNewView->ResetSelection();
        pNewView->ShowDay(dtShow, TRUE);
        {
            COleDateTime dtDay = CQKVCalendarUtils::ResetTime(dtShow);
            pNewView->SetSelection(dtDay, dtDay + COleDateTimeSpan(nSelectedDays, 0, 0, 0), TRUE);
        }
        break;
    case qkvCalendarTimeLineView:
        pNewView = GetTimeLineView();
        if (!pNewView || pNewView->GetViewType() != qkvCalendarTimeLineView)
            return;
        SetActiveView(pNewView);
        pNewView->ResetSelection();
        pNewView->ShowDay(dtShow, TRUE);
        break;
    case qkvCalendarMonthView:
    {
        pNewView = GetMonthView();
        CQKVCalendarMonthView* pMonthView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, pNewView);
        // The steps below work on the grid, so a month view of another kind or one without a grid
        // ends the switch before it is activated.
        if (!pMonthView || !pMonthView->GetGrid())
            return;
        SetActiveView(pMonthView);
        pMonthView->ResetSelection();
        // The month is shown from its first day. An invalid date has no usable year and month to
        // build that day from, so it is skipped.
        if (dtShow.GetStatus() == COleDateTime::valid)
            pMonthView->ShowDay(COleDateTime(dtShow.GetYear(), dtShow.GetMonth(), 1, 0, 0, 0), FALSE);
        // A grid that was reduced to fewer weeks is brought back to five, so that it covers most
        // of a month again.
        if (pMonthView->GetGrid()->GetWeeksCount() < 5)
            pMonthView->GetGrid()->SetWeeksCount(5);
        COleDateTime dtDay = CQKVCalendarUtils::ResetTime(dtShow);
        // Five weeks hold 35 days, but a month of 31 days that begins on the last weekday needs 6
        // + 31 = 37 cells. A day past the end of the grid cannot be selected, so the first day
        // shown is taken instead.
        if (dtDay > pMonthView->GetViewDayDate(pMonthView->GetViewDayCount() - 1))
            dtDay = pMonthView->GetViewDayDate(0);
        pMonthView->SetSelection(dtDay, dtDay + COleDateTimeSpan(nSelectedDays, 0, 0, 0), TRUE);
        break;
    }
    default:
        return;
    }

    // The view may still hold a selection from the last time it was shown. Populate follows before
    // SelectEvent, so the old view's events are selected only once the new view has been filled.
    pNewView->UnselectAllEvents();
    Populate();
    if (GetSafeHwnd() && IsWindowVisible())
        AdjustScrollBars(-1);
    for (int i = 0; ptrSelectedEvents && i < ptrSelectedEvents->GetCount(); i++)
        pNewView->SelectEvent(ptrSelectedEvents->GetAt(i)->GetEvent(), TRUE);
}

// Switches the timeline on or off. On, its scale follows the view it replaces (day, work week, week, month)
// and it starts a little before now; off, the view it replaced comes back, or the view of its current scale
// when the timeline was the view before. The caption bar is hidden only if so configured and always returns.
void CQKVCalendarControl::ToggleTimelineMode()
{
    m_bTimelineMode = !m_bTimelineMode;
    CQKVCalendarView* pView = GetActiveView();
    // With no active view the type last asked for stands in.
    int nType = pView ? pView->GetViewType() : m_nViewType;
    // NULL when the control does not sit in a CQKVCalendarControlView; then there is no caption
    // bar to hide or show.
    CQKVCalendarControlView* pHostView = GetSafeHwnd() ? DYNAMIC_DOWNCAST(CQKVCalendarControlView, GetParent()) : NULL;
    if (m_bTimelineMode)
    {
        if (pHostView && m_bHideCaptionBarInTimeline)
            pHostView->ShowCaptionBar(FALSE);
        // Each view's scale, and how far back from now the timeline starts.
        COleDateTime dtStart = CQKVCalendarUtils::GetCurrentDateTime();
        m_nTimelineReturnType = nType;
        // When the timeline is already the active view no case applies: the scale keeps its value
        // and the timeline starts at the present time.
        switch (nType)
        {
        case qkvCalendarDayView:
            m_nTimelineScale = 1;
            dtStart -= COleDateTimeSpan(1, 3, 0, 0);
            break;
        case qkvCalendarWorkWeekView:
            m_nTimelineScale = 4;
            dtStart -= COleDateTimeSpan(5, 0, 0, 0);
            break;
        case qkvCalendarWeekView:
        case qkvCalendarFullWeekView:
            m_nTimelineScale = 2;
            dtStart -= COleDateTimeSpan(7, 0, 0, 0);
            break;
        case qkvCalendarMonthView:
            m_nTimelineScale = 3;
            dtStart -= COleDateTimeSpan(11, 0, 0, 0);
            break;
        }
        SwitchActiveView(qkvCalendarTimeLineView);
        if (CQKVCalendarTimeLineView* pTimeLine = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, GetActiveView()))
        {
            // Only the day scale keeps the hour; the others begin at midnight. At 15:00 on 14 May,
            // coming from the day view gives 12:00 on 13 May, coming from the month view gives
            // 0:00 on 3 May.
            pTimeLine->SetStartViewDate(m_nTimelineScale == 1 ? dtStart : CQKVCalendarUtils::ResetTime(dtStart));
            pTimeLine->SetTimeScaleID(m_nTimelineScale);
            pTimeLine->OnScrollEnd(NULL);
        }
        return;
    }
    int nReturn = m_nTimelineReturnType;
    // True when the mode was switched on with the timeline already active, so there is no earlier
    // view to go back to. A scale not listed here leaves the timeline in place.
    if (nReturn == qkvCalendarTimeLineView)
    {
        switch (m_nTimelineScale)
        {
        case 1: nReturn = qkvCalendarDayView; break;
        case 4: nReturn = qkvCalendarWorkWeekView; break;
        case 2: nReturn = qkvCalendarWeekView; break;
        case 3: nReturn = qkvCalendarMonthView; break;
        }
    }
    SwitchActiveView(nReturn);
    // Whoever hid the bar, it comes back with the ordinary views.
    if (pHostView)
        pHostView->ShowCaptionBar(TRUE);
}

int CQKVCalendarControl::GetTimelineScale()
{
    // Looks at the member rather than GetTimeLineView, so that asking for the scale does not
    // create the view. The answer is -1 as long as there is none.
    if (CQKVCalendarTimeLineView* pTimeLine = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, m_pTimeLineView))
        return pTimeLine->GetTimeScaleID();
    // A timeline of a derived control's own kind: the scale it was asked for.
    return m_pTimeLineView ? m_nTimelineScale : -1;
}

// ------------------------------------------------------------------------------------------------
// Drawing

void CQKVCalendarControl::OnDraw(CDC* pDC)
{
    if (!m_pActiveView || !pDC)
        return;
    if (!pDC->IsPrinting())
    {
        m_pActiveView->OnDraw(pDC);
        return;
    }
    // Stays in effect until the method returns, so it covers the whole drawing on paper; the flag
    // is up only around the call itself.
    CQKVCalendarView::CSelectionAside selectionAside(m_pActiveView);
    m_bDrawingForPaper = TRUE;
    m_pActiveView->OnDraw(pDC);
    m_bDrawingForPaper = FALSE;
}

void CQKVCalendarControl::OnPaint()
{
    // Constructed before any return, because it is BeginPaint in this object that validates the
    // window; without it Windows would keep sending WM_PAINT, even for an empty client area.
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty())
        return;
    // When nothing has changed, as when another window moves away, the last picture is copied and
    // the view is not asked to draw.
    if (!m_bChanged && m_bmpCache.GetSafeHandle())
    {
        CQKVCompatibleDC memDC(&dc, &m_bmpCache);
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), &memDC, 0, 0, SRCCOPY);
        return;
    }

    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    // Made compatible with the window's DC, not with memDC: a new memory DC holds a monochrome
    // bitmap, and one made to match it would have no colours.
    if (!m_bmpCache.GetSafeHandle())
        m_bmpCache.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
    CBitmap* pOldBitmap = memDC.SelectObject(&m_bmpCache);
    // Whatever a view fails to draw shows up plainly.
    memDC.FillSolidRect(rc, RGB(255, 0, 0));
    OnDraw(&memDC);
    // The disabled look is worked into the cached bitmap, so later copies show it without doing
    // this again.
    if (!IsWindowEnabled())
        CQKVImageManager::ApplyDisabledEffect(memDC.GetSafeHdc(), rc, RGB(0xFA, 0xFA, 0xFA), RGB(0x80, 0x80, 0x80));
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &memDC, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, and a selected one cannot be deleted.
    // It has to leave memDC before the next paint selects it or OnSize deletes it.
    memDC.SelectObject(pOldBitmap);
    m_bChanged = FALSE;
}

LRESULT CQKVCalendarControl::OnPrintClient(WPARAM wParam, LPARAM /*lParam*/)
{
    // The wrapper is temporary and does not own the handle, so it must not be kept beyond this
    // message.
    CDC* pDC = CDC::FromHandle((HDC)wParam);
    // The last painted picture is copied if there is one; only a control that has none cached
    // draws itself straight into the caller's DC.
    if (m_bmpCache.GetSafeHandle())
    {
        CRect rc;
        GetClientRect(&rc);
        CQKVCompatibleDC memDC(pDC, &m_bmpCache);
        pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &memDC, 0, 0, SRCCOPY);
    }
    else
        OnDraw(pDC);
    return 1;
}

void CQKVCalendarControl::OnSize(UINT nType, int cx, int cy)
{
    // The bitmap has the old client size, so it is dropped before anything else and OnPaint makes
    // a new one. A minimized window reports 0 x 0 and skips the layout.
    m_bmpCache.DeleteObject();
    CWnd::OnSize(nType, cx, cy);
    if (GetSafeHwnd() && cx > 0 && cy > 0)
    {
        AdjustLayout();
        AdjustScrollBars(-1);
    }
}

int CQKVCalendarControl::GetPaintTheme()
{
    // A theme object, when set, decides over the paint manager; -1 means there is neither.
    if (m_pTheme)
        return m_pTheme->GetPaintTheme();
    return m_pPaintManager ? m_pPaintManager->GetPaintTheme() : -1;
}

void CQKVCalendarControl::SetPaintTheme(int nPaintTheme)
{
    if (nPaintTheme == GetPaintTheme())
        return;
    // Only paint theme 3 has a theme object; the others are drawn from the paint manager. It gets
    // the new value before SetTheme(NULL), because that call refreshes its metrics.
    if (nPaintTheme != 3)
    {
        if (m_pPaintManager)
            m_pPaintManager->SetPaintTheme(nPaintTheme);
        SetTheme(NULL);
    }
    else if (m_pTheme)
        SendNotification(QKV_NC_CALENDAR_THEME_CHANGED, 0, 0);
    else
    {
        CQKVCalendarThemeOffice2007* pTheme = new (std::nothrow) CQKVCalendarThemeOffice2007();
        if (!pTheme)
            return;
        SetTheme(pTheme);
    }

    if (GetSafeHwnd())
    {
        // The update ends while redrawing is still locked, so the last call is the one that lets
        // the window repaint.
        BeginUpdate(2);
        LockRedraw();
        EndUpdate(2);
        UnlockRedrawAndInvalidate();
    }
}

// Takes over the caller's reference: nothing is added here, and the next call or the destructor
// releases it. The present theme is released before the new one is used, so the two must be
// different objects. NULL goes back to the paint manager.
void CQKVCalendarControl::SetTheme(CQKVCalendarTheme* pTheme)
{
    if (m_pTheme)
    {
        m_pTheme->SetControl(NULL);
        m_pTheme->InternalRelease();
    }
    m_pTheme = pTheme;
    if (m_pTheme)
    {
        // The theme has to know its control before its metrics are refreshed, and listeners are
        // told only when that is done.
        m_pTheme->SetControl(this);
        m_pTheme->RefreshAllMetrics();
    }
    else if (m_pPaintManager)
        m_pPaintManager->RefreshMetrics();
    SendNotification(QKV_NC_CALENDAR_THEME_CHANGED, 0, 0);
}

int CQKVCalendarControl::GetAskItemTextFlags() const
{
    const CQKVCalendarControl* pThis = this;
    if (!pThis)
        return 0;
    if (m_pTheme)
        return m_pTheme->GetDynamicTextFlags();
    return m_pPaintManager ? m_pPaintManager->GetDynamicTextFlags() : 0;
}

// ------------------------------------------------------------------------------------------------
// Markup and tooltip

void CQKVCalendarControl::EnableMarkup(BOOL bEnable)
{
    // Does nothing if markup is already in the state asked for; the comparison with FALSE lets any
    // nonzero value count as on.
    if ((m_pMarkupContext != NULL) == (bEnable != FALSE))
        return;
    if (bEnable)
        m_pMarkupContext = QKVMarkupCreateContext(GetSafeHwnd());
    else
    {
        // No view event may keep markup parsed in the context that goes.
        CQKVMarkupContext* pOldContext = m_pMarkupContext;
        // The member is cleared before Populate, so the views are filled again with no context to
        // parse in, and the old context is released only after that.
        m_pMarkupContext = NULL;
        Populate();
        QKVMarkupReleaseContext(&pOldContext);
    }
    RedrawControl(FALSE);
}

// Shows the control's tooltip window at rcToolTip (beside it and sized to the text unless bAdvanced, kept
// on the desktop), and tracks the mouse leaving the control so that it goes again. Never while a modal
// dialog is over the control, as the tip window would cover the dialog.
void CQKVCalendarControl::ShowToolTip(const CString& strText, const CRect& rcToolTip, CFont* pFont, BOOL bAdvanced)
{
    if (!m_bEnableToolTips || !GetSafeHwnd())
        return;
    // The tip is a window of its own above the control's: shown now, by a hover timer or a mouse move that
    // reached the control, it would cover the dialog.
    if (IsUnderModalDialog(GetSafeHwnd()))
    {
        HideToolTip();
        return;
    }
    // The tip window is made at the first tip and then kept; HideToolTip only deactivates it.
    if (!m_wndTip.GetSafeHwnd() && !m_wndTip.Create(this))
        return;
    m_wndTip.SetTheme(m_pTheme);
    m_wndTip.SetFont(pFont);
    m_wndTip.SetTooltipText(strText);

    CRect rc(rcToolTip);
    // A plain tip starts 7 pixels to the right of the given rectangle and takes the size of its
    // text. An advanced tip keeps the given rectangle, less 7 pixels on the right, except in
    // timeline mode.
    if (!bAdvanced || m_bTimelineMode)
    {
        rc.OffsetRect(7, 0);
        CSize szTip = m_wndTip.CalcTipSize(TRUE);
        rc.right = rc.left + szTip.cx;
        rc.bottom = rc.top + szTip.cy;
    }
    else
        rc.right -= 7;

    ClientToScreen(&rc);
    CRect rcDesktop;
    ::GetWindowRect(::GetDesktopWindow(), &rcDesktop);
    // A tip that would pass the right edge is turned over to the left of its starting point. On a
    // desktop 1920 wide, a tip from 1900 to 2100 moves to 1700 to 1900.
    if (rc.right > rcDesktop.right)
    {
        int nWidth = rc.Width();
        rc.right = rc.left;
        rc.left = rc.right - nWidth;
    }

    m_wndTip.SetHoverRect(rc);
    // SWP_NOACTIVATE leaves the keyboard focus where it is while the tip appears.
    m_wndTip.SetWindowPos(NULL, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // An empty text shows nothing, and takes away a tip that is shown.
    m_wndTip.Activate(!strText.IsEmpty(), bAdvanced);
    // Windows sends WM_MOUSELEAVE once for each request, so it has to be asked for again each
    // time.
    CQKVCalendarUtils::StartMouseTracking(TME_LEAVE, GetSafeHwnd());
}

void CQKVCalendarControl::HideToolTip()
{
    if (m_wndTip.GetSafeHwnd())
        m_wndTip.Activate(FALSE);
}

BOOL CQKVCalendarControl::IsToolTipVisible()
{
    return m_wndTip.GetSafeHwnd() && m_wndTip.IsWindowVisible();
}

BOOL CQKVCalendarControl::IsUnderPointer() const
{
    // A window of the program that came up over the calendar under a resting pointer (the reminders window)
    // would have the tip over it, and a click there would be lost.
    CPoint pt;
    if (!GetSafeHwnd() || !::GetCursorPos(&pt))
        return FALSE;
    HWND hWnd = ::WindowFromPoint(pt);
    // Asks which window really is topmost at the pointer, so a position inside the control's
    // rectangle does not count when another window covers it.
    return hWnd && (hWnd == m_hWnd || ::IsChild(m_hWnd, hWnd));
}

// ------------------------------------------------------------------------------------------------
// Input the control shares with every view

void CQKVCalendarControl::OnMouseMove(UINT nFlags, CPoint point)
{
    CHoldReference hold(this);
    CUpdateContext redrawLock(this, 0x10);
    // Set back at every move; the active view then chooses a mode for what lies under the mouse,
    // and UpdateMouseCursor turns it into a cursor. Without the reset a resize cursor would
    // outlast the edge that called for it.
    m_nMouseMode = qkvCursorDefault;
    if (m_pActiveView)
        m_pActiveView->OnMouseMove(nFlags, point);
    CWnd::OnMouseMove(nFlags, point);
    // The coordinates are packed into 16 bits each, and they can be negative while the mouse is
    // captured, so a receiver has to read them back as signed.
    SendNotification(QKV_NC_CALENDAR_MOUSE_MOVE, MAKEWPARAM(point.x, point.y), 0);
    CQKVCalendarUtils::StartMouseTracking(TME_LEAVE, GetSafeHwnd());
}

void CQKVCalendarControl::OnMouseLeave()
{
    HideToolTip();
    RedrawControl(FALSE);
}

BOOL CQKVCalendarControl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Outside the client area, or in the default mode, the base class picks the cursor.
    if (nHitTest == HTCLIENT && UpdateMouseCursor())
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CQKVCalendarControl::UpdateMouseCursor()
{
    HCURSOR hCursor = NULL;
    switch (m_nMouseMode)
    {
    case qkvCursorResizeV:
    case 4: hCursor = ::LoadCursor(NULL, IDC_SIZENS); break;
    case qkvCursorResizeH:
    case 5: hCursor = ::LoadCursor(NULL, IDC_SIZEWE); break;
    case qkvCursorMove: hCursor = ::LoadCursor(NULL, IDC_SIZEALL); break;
    case qkvCursorCopyDrag: hCursor = QKVGetResourceManager()->LoadCursor(9010); break;
    case qkvCursorMoveDrag: hCursor = QKVGetResourceManager()->LoadCursor(9009); break;
    case qkvCursorNoDrop: hCursor = ::LoadCursor(NULL, IDC_NO); break;
    default: return FALSE;
    }
    // A cursor that could not be loaded is reported as not handled, so OnSetCursor falls back to
    // the base class and the pointer does not vanish.
    if (!hCursor)
        return FALSE;
    ::SetCursor(hCursor);
    return TRUE;
}

void CQKVCalendarControl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CHoldReference hold(this);
    CUpdateContext redrawLock(this, 0x10);
    CViewChangedContext viewChanged(this, 2);
    if (nChar == 0)
        return;
    SendNotification(QKV_NC_CALENDAR_KEY_DOWN, nChar, 0);
    // The pointer is read after the notification, because a listener may have switched to another
    // view, which then receives the key.
    if (m_pActiveView)
        m_pActiveView->OnKeyDown(nChar, nRepCnt, nFlags);
}

void CQKVCalendarControl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CHoldReference hold(this);
    CViewChangedContext viewChanged(this, 2);
    if (m_pActiveView)
        m_pActiveView->OnChar(nChar, nRepCnt, nFlags);
}

void CQKVCalendarControl::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CHoldReference hold(this);
    // A key the view does not take goes on to the base class, which keeps system combinations such
    // as Alt+F4 and the menu keys working.
    if (nChar != 0 && m_pActiveView && m_pActiveView->OnSysKeyDown(nChar, nRepCnt, nFlags))
        return;
    CWnd::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CQKVCalendarControl::OnSubjectEditorMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* /*pResult*/)
{
    if (!m_pActiveView)
        return FALSE;
    // Enter and Escape typed in the subject editor are handled as the control's own keys, Tab only
    // in dragging mode 5. TRUE tells the caller that the key has been dealt with.
    if (message == WM_KEYDOWN &&
        (wParam == VK_RETURN || wParam == VK_ESCAPE || (wParam == VK_TAB && m_pActiveView->GetDraggingMode() == 5)))
    {
        OnKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    }
    if (message == WM_MOUSEMOVE && m_pActiveView->IsEditingSubject())
    {
        m_nMouseMode = qkvCursorDefault;
        // The casts to short keep the sign, as coordinates left of or above the window are
        // negative. FALSE is returned afterwards, so the move is not reported as used up.
        m_pActiveView->OnMouseMove((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
    }
    return FALSE;
}
