// The calendar window. It owns the views and knows which one is active, the resources through which
// the views reach their data providers, the calendar options, the drawing strategy (the classic paint
// manager, or a theme object that replaces it), its notification connection, its tooltip window and,
// when switched on, a markup context.
//
// It paints from a cached bitmap that is redrawn only when flagged dirty, batches layout and redraw
// requests (update batches, redraw locks, view-changed scopes), re-populates and repaints on 200 ms
// one-shot timers after its providers' notifications, which it forwards to the application, and tells
// the application what happens through numbered notifications (QKVCalendarNotifications.h). Every
// handler that may reach the application holds a reference on the control while it runs, so that a
// receiver may release the control without the handler losing its object.
// Split over QKVCalendarControl.cpp and QKVCalendarControl{DataProvider,Edit,Input,Options,Reminders,Update}.cpp.
#pragma once

#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/control/QKVCalendarTip.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarDataProviderFactory.h"
#include "common/QKVNotifyConnection.h"

#include <framework/Gdi.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>
#include <framework/Wnd.h>

#include <climits>

class CQKVCalendarData;
class CQKVCalendarOptions;
class CQKVCalendarPaintManager;
class CQKVCalendarRemindersManager;
class CQKVCalendarResources;
class CQKVCalendarResourcesNf;
class CQKVCalendarTheme;
class CQKVCalendarView;
class CQKVCalendarViewEvent;
class CQKVMarkupContext;

// The window class of the control.
#define QKV_CALENDAR_CONTROL_CLASSNAME _T("QKVCalendar")

class CQKVCalendarControl : public CWnd
{
    DECLARE_DYNAMIC(CQKVCalendarControl)

public:
    // Batches the control's updates for the life of the scope: flags 1 or 2 begin an update (2 asks
    // for the scroll bars at the end), 4 locks redrawing and repaints at the end, 0x10 locks redrawing
    // and repaints at the end only what was flagged dirty. Nothing for a NULL control.
    class CUpdateContext
    {
    public:
        CUpdateContext(CQKVCalendarControl* pControl, int nFlags = 15);
        ~CUpdateContext();

    protected:
        CQKVCalendarControl* m_pControl;
        int m_nFlags;

    private:
        CUpdateContext(const CUpdateContext&) = delete;
        CUpdateContext& operator=(const CUpdateContext&) = delete;
    };

    // Collapses view-changed notifications: the outermost scope sends 10631 once when any scope of
    // type 1 was open. Inert for a NULL control (or a view without one).
    class CViewChangedContext
    {
    public:
        CViewChangedContext(CQKVCalendarControl* pControl, int nType = 1);
        CViewChangedContext(CQKVCalendarView* pView, int nType = 1);
        virtual ~CViewChangedContext();

    protected:
        void Init(CQKVCalendarControl* pControl, int nType);

        CQKVCalendarControl* m_pControl;
        int m_nType;

    private:
        CViewChangedContext(const CViewChangedContext&) = delete;
        CViewChangedContext& operator=(const CViewChangedContext&) = delete;
    };

    // Mouse modes, which choose the cursor.
    enum
    {
        qkvCursorDefault = 0,
        qkvCursorResizeV = 1,
        qkvCursorResizeH = 2,
        qkvCursorMove = 3,
        qkvCursorCopyDrag = 6,
        qkvCursorMoveDrag = 7,
        qkvCursorNoDrop = 8,
    };

    // The timer that refreshes the metrics a quarter second after options change.
    enum { TIMERID_REFRESH = 1, FIRST_TIMER_ID = 10 };

    CQKVCalendarControl();
    virtual ~CQKVCalendarControl();

    // --- window ------------------------------------------------------------------------------------
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL RegisterWindowClass(HINSTANCE hInstance = NULL);
    CScrollBar* GetScrollBarCtrl(int nBar) const override;

    // --- views ---------------------------------------------------------------------------------------
    virtual void Populate();
    virtual CQKVCalendarView* GetActiveView() { return m_pActiveView; }
    // The views of each kind, made on first use (the views that exist in this build).
    virtual CQKVCalendarView* GetDayView();
    virtual CQKVCalendarView* GetWeekView();
    // Made on first use.
    virtual CQKVCalendarView* GetMonthView();
    virtual CQKVCalendarView* GetTimeLineView();
    virtual void SwitchActiveView(int eViewType);
    // Activates the view inside a view-changed scope (the control holds one reference to it).
    virtual void SetActiveView(CQKVCalendarView* pView);
    virtual void ShowDayViewToday();
    // Posts "QKVCalendarSwitchView" with the date's day number.
    virtual void QueueDayViewSwitch(COleDateTime dtDate);
    int GetViewType() const { return m_nViewType; }
    // The week view type shown as seven columns of the day view, from the first day of the week.
    void SetWeekViewAsDays(BOOL bAsDays) { m_bWeekViewAsDays = bAsDays; }
    BOOL IsWeekViewAsDays() const { return m_bWeekViewAsDays; }
    // Flips the timeline flag. On: the timeline view at the scale of the current view; off: back to the
    // view of the scale the timeline showed (a caller that flipped the flag itself re-applies it).
    virtual void ToggleTimelineMode();
    // The timeline's scale (1 day, 2 week, 3 month, 4 work week); -1 while no timeline view was made.
    virtual int GetTimelineScale();

    // --- drawing -------------------------------------------------------------------------------------
    virtual int GetPaintTheme();
    virtual void SetPaintTheme(int nPaintTheme);
    // Takes over the caller's reference; NULL goes back to the paint manager.
    virtual void SetTheme(CQKVCalendarTheme* pTheme);
    CQKVCalendarTheme* GetTheme() const { return m_pTheme; }
    CQKVCalendarPaintManager* GetPaintManager() const { return m_pPaintManager; }
    // A printing DC gets the active view as paper shows it: no selection and nothing under the mouse
    // (AdjustLayout lays paper out without the selection too).
    virtual void OnDraw(CDC* pDC);
    // TRUE while the active view draws on a printing DC.
    BOOL IsDrawingForPaper() const { return m_bDrawingForPaper; }
    // 0 for a NULL control; the theme's dynamic-text flags, else the paint manager's.
    int GetAskItemTextFlags() const;
    int GetDynamicTextFlags() const { return GetAskItemTextFlags(); }

    // --- batching and redraw -------------------------------------------------------------------------
    void LockRedraw() { m_nLockRedraw++; }
    void UnlockRedraw();
    void UnlockRedrawAndInvalidate();
    void BeginUpdate(int nFlags = 0);
    void EndUpdate(int nFlags = 0);
    BOOL IsRedrawLocked() const { return m_nLockRedraw > 0; }
    BOOL IsImageDirty() const { return m_bChanged; }
    virtual void RedrawControl(BOOL bUpdateNow = FALSE);
    virtual void AdjustLayout();
    virtual void AdjustLayout(CDC* pDC, const CRect& rcView);
    virtual void AdjustScrollBars(int nBar = -1);
    virtual void AdjustScrollBar(int nBar);
    virtual BOOL UpdateMouseCursor();
    int GetMouseMode() const { return m_nMouseMode; }
    void SetMouseMode(int nMode) { m_nMouseMode = nMode; }

    // --- edit commands -------------------------------------------------------------------------------
    // The active view undoes when it can, else redoes: one command serves both directions.
    virtual void Undo();
    virtual void Cut();
    virtual void Copy();
    // Once into each Alt-marked day of the view (each alone selected), else once.
    virtual void Paste();
    // Each ignores another command id and does nothing without an active view.
    virtual void OnUpdateUndo(CCmdUI* pCmdUI);
    virtual void OnUpdateCut(CCmdUI* pCmdUI);
    virtual void OnUpdateCopy(CCmdUI* pCmdUI);
    virtual void OnUpdatePaste(CCmdUI* pCmdUI);
    // Dispatch by id, so that a hosting window can route its edit commands here.
    virtual void OnEditCommand(UINT nID);
    virtual void OnUpdateEditCommand(CCmdUI* pCmdUI);
    CString m_strUndoCaption;
    CString m_strRedoCaption;

    // --- timers --------------------------------------------------------------------------------------
    // A timer of the window with the next id (10, 11, ...; ids 1-9 are never given out); 0 without a
    // window or when the system refuses.
    virtual UINT SetTimer(UINT uTimeOut);
    void SetNextTimerID(UINT uNextID) { m_uNextTimerID = uNextID; }

    // --- notifications -------------------------------------------------------------------------------
    // NULL for a NULL control.
    CQKVNotifyConnection* GetConnection() const;
    // Only while notifications are enabled.
    virtual LRESULT SendNotification(UINT uCode, WPARAM wParam, LPARAM lParam);
    virtual LRESULT SendNotificationAlways(UINT uCode, WPARAM wParam, LPARAM lParam);
    virtual void EnableSendNotifications(BOOL bEnable = TRUE) { m_bEnableSendNotifications = bEnable; }
    BOOL IsSendNotificationsEnabled() const { return m_bEnableSendNotifications; }
    virtual void AdviseToDataProvider();
    // Forwards the providers' notifications and re-populates or repaints 200 ms after the last one.
    virtual void OnDataProviderNotification(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void OnOptionsChanged(int nViewType);
    // While FALSE the providers' event notifications are forwarded but start no refresh.
    void SetReactOnDataChanges(BOOL bReact) { m_bReactOnDataChanges = bReact; }
    BOOL IsReactOnDataChanges() const { return m_bReactOnDataChanges; }
    UINT GetPopulateTimerID() const { return m_uPopulateRequest_TimerID; }
    UINT GetRedrawTimerID() const { return m_uRedrawRequest_TimerID; }

    // --- data providers and resources ---------------------------------------------------------------
    virtual void SetDataProvider(CQKVCalendarData* pDataProvider, BOOL bCloseDataProviderWhenDestroy = TRUE);
    virtual void SetDataProviderByType(int eDataProviderType, LPCTSTR pcszConnectionString = NULL);
    virtual void SetDataProviderByConnectionString(LPCTSTR pcszConnectionString);
    virtual void SetResources(CQKVCalendarResources* pResources, CQKVCalendarData* pOptionsDataProvider = NULL);
    // The first resource's provider; NULL for a NULL control or on any missing link.
    static CQKVCalendarData* AFX_CDECL GetDataProvider(const CQKVCalendarControl* pControl);
    CQKVCalendarData* GetDataProvider() const { return GetDataProvider(this); }
    // NULL for a NULL control.
    CQKVCalendarResources* GetResources() const;

    // --- options -------------------------------------------------------------------------------------
    virtual CQKVCalendarOptions* GetCalendarOptions() const { return m_pOptions; }
    int GetWorkWeekMask() const;
    void SetWorkWeekMask(int nMask);
    int GetFirstDayOfWeek() const;
    void SetFirstDayOfWeek(int nFirstDayOfWeek);
    void GetWorkDayStartTime(COleDateTime& dtTime) const;
    void GetWorkDayEndTime(COleDateTime& dtTime) const;
    void GetWorkDayStartTime(int& nHour, int& nMin, int& nSec) const;
    void GetWorkDayEndTime(int& nHour, int& nMin, int& nSec) const;
    void SetWorkDayStartTime(int nHour, int nMin, int nSec);
    void SetWorkDayEndTime(int nHour, int nMin, int nSec);
    BOOL GetDayViewAutoResetBusyFlag() const;
    BOOL IsMonthViewCompressWeekendDays() const;
    void SetMonthViewCompressWeekendDays(BOOL bCompress);
    BOOL IsMonthViewShowEndDate() const;
    void SetMonthViewShowEndDate(BOOL bShow);
    BOOL IsMonthViewShowTimeAsClocks() const;
    void SetMonthViewShowTimeAsClocks(BOOL bShow);
    BOOL IsWeekViewShowEndDate() const;
    void SetWeekViewShowEndDate(BOOL bShow);
    BOOL IsWeekViewShowTimeAsClocks() const;
    void SetWeekViewShowTimeAsClocks(BOOL bShow);
    // The month view's own day-header formats for the first day of a month and the other days.
    void SetMonthViewDayHeaderFormatLong(LPCTSTR pcszFormat);
    void SetMonthViewDayHeaderFormatShort(LPCTSTR pcszFormat);

    // --- markup and tooltip --------------------------------------------------------------------------
    void EnableMarkup(BOOL bEnable = TRUE);
    CQKVMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }
    virtual void ShowToolTip(const CString& strText, const CRect& rcToolTip, CFont* pFont, BOOL bAdvanced);
    virtual void HideToolTip();
    virtual BOOL IsToolTipVisible();
    // Whether the pointer lies over the control with no other window over it there: the tips a resting
    // pointer brings are shown only then.
    BOOL IsUnderPointer() const;
    void EnableToolTips(BOOL bEnable) { m_bEnableToolTips = bEnable; }
    CQKVCalendarTip* GetToolTipWindow() { return &m_wndTip; }

    // --- reminders -----------------------------------------------------------------------------------
    // On: a reminders manager watches the resources (two hours ahead) and its notification 10646 is
    // forwarded through the control's connection. Off: the manager is stopped and released.
    void EnableReminders(BOOL bEnable = TRUE);
    BOOL IsRemindersEnabled() const { return GetRemindersManager() != NULL; }
    // NULL when off or for a NULL control.
    CQKVCalendarRemindersManager* GetRemindersManager() const;
    // Subscribes to the manager and starts it over the resources.
    virtual void AdviseToRemindersManager();
    virtual void OnRemindersNotification(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);

    // --- editing -------------------------------------------------------------------------------------
    // Every message of the in-place subject editor comes here first; TRUE when the control took it.
    virtual BOOL OnSubjectEditorMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Deletes the view's selected events (or this one when none is selected); the first failure ends
    // it. TRUE when the application took the operation over.
    virtual BOOL DeleteSelectedEvents(CQKVCalendarViewEvent* pViewEvent);
    // Deletes the event, asking occurrence or series for a recurring one. TRUE when there was nothing
    // to do (already gone, taken over by the application, cancelled); FALSE when something was
    // missing or the provider failed.
    virtual BOOL DeleteEvent(CQKVCalendarViewEvent* pViewEvent);
    // 1 a line per wheel notch (n lines for n), -1 a page per notch.
    void SetMouseWheelStep(int nStep) { m_nWheelStep = nStep; }
    int GetMouseWheelStep() const { return m_nWheelStep; }

    virtual void OnBeforeDestroy();

protected:
    // The system timer behind SetTimer; 0 when the system refuses it.
    virtual UINT_PTR SetSystemTimer(UINT_PTR uID, UINT uTimeOut)
    {
        return ::SetTimer(GetSafeHwnd(), uID, uTimeOut, NULL);
    }
    void PreSubclassWindow() override;
    // The in-place editor's changes go to the view as they are typed.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFinalRelease() override;
    // Every view's undo history goes with the calendar it was made in.
    void ForgetUndoHistory();

    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSysColorChange();
    afx_msg void OnTimeChange();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnUserAction(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnTimeZoneChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSwitchView(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Holds a reference on the control for a handler's life.
    class CHoldReference
    {
    public:
        explicit CHoldReference(CCmdTarget* pTarget) : m_pTarget(pTarget) { m_pTarget->InternalAddRef(); }
        ~CHoldReference() { m_pTarget->InternalRelease(); }

    private:
        CCmdTarget* m_pTarget;
    };

    friend class CViewChangedContext;

    // The active view for the timeline, else the view showing the event; NULL without one.
    CQKVCalendarView* GetViewOfEvent(CQKVCalendarViewEvent* pViewEvent);

    QKV_DECLARE_NOTIFY_SINK(CQKVCalendarControl, m_Sink_DP);
    int m_nViewChanged_Counter;
    BOOL m_bViewChanged_Flag;
    BOOL m_bReactOnDataChanges;
    CQKVMarkupContext* m_pMarkupContext;   // one reference, or NULL
    BOOL m_bChanged;                       // the cached image must be redrawn
    int m_nLockRedraw;
    BOOL m_bDrawingForPaper = FALSE;
    int m_nLockUpdateCount;
    int m_nLockUpdateFlags;
    BOOL m_bLayoutFresh = FALSE;   // the layout was made just before the scroll bars are adjusted
    // What a layout depends on that adjusting the scroll bars may change.
    struct LAYOUT_STATE
    {
        CRect rcClient;
        CQKVCalendarView* pView = NULL;
        int nPosV = INT_MIN;
        int nPosH = INT_MIN;
        bool operator!=(const LAYOUT_STATE& other) const
        {
            return rcClient != other.rcClient || pView != other.pView || nPosV != other.nPosV || nPosH != other.nPosH;
        }
    };
    LAYOUT_STATE GetLayoutState();
    CQKVCalendarView* m_pActiveView;       // one reference, or NULL
    CQKVCalendarView* m_pDayView;
    CQKVCalendarView* m_pMonthView;
    CQKVCalendarView* m_pWeekView;
    CQKVCalendarView* m_pTimeLineView;
    CQKVCalendarResourcesNf* m_pResourcesNf;     // one reference
    CQKVCalendarTheme* m_pTheme;                 // one reference, or NULL
    CQKVCalendarPaintManager* m_pPaintManager;   // one reference
    CQKVNotifyConnection* m_pConnect;            // one reference
    CQKVCalendarOptions* m_pOptions;             // one reference
    CBitmap m_bmpCache;
    CQKVCalendarTip m_wndTip;
    UINT m_uNextTimerID;
    BOOL m_bEnableToolTips;
    BOOL m_bEnableSendNotifications;
    UINT m_uPopulateRequest_TimerID;
    UINT m_uRedrawRequest_TimerID;
    LCID m_lcidActiveLocale;
    int m_nMouseMode;
    int m_nWheelStep;
    int m_nViewType;
    BOOL m_bWeekViewAsDays;   // the caption bar's multi-column flag
    CQKVCalendarRemindersManager* m_pRemindersManager;   // one reference, or NULL
    DWORD m_dwRemindersConnectionID;                     // the subscription to it, 0 when none
    COleDateTimeSpan m_spRemindersUpdatePeriod;

public:
    BOOL m_bTimelineMode;         // the timeline view is in front
    int m_nTimelineScale;         // the scale chosen when timeline mode was entered
    int m_nTimelineReturnType;    // the view type shown before timeline mode
    // Timeline mode hides the caption bar of a hosting calendar control view, and leaving it shows
    // the bar again; FALSE leaves the bar alone.
    BOOL m_bHideCaptionBarInTimeline;
};
