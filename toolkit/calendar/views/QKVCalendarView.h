// The base of every calendar view (day, work week, week, month, timeline).
//
// A view is a tree of message handlers: its children are its days, whose children are groups, whose
// children are the on-screen events. The control hands every mouse, key and timer message of its
// window to the active view, which routes it down the tree, keeps the day selection and the event
// selection, tells the application about selection changes (10644, at most once per kind and
// handler, days first) and asks it before edit operations. The base also gives the presentation
// services every view and drawing part uses: the add-appointment tooltip, event times in the user's
// locale and the day-header formats from which each view picks the longest that fits.
// Split over QKVCalendarView.cpp and QKVCalendarView{Clipboard,Editing,Formats,Undo}.cpp.
#pragma once

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/control/QKVCalendarHitTest.h"
#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/views/QKVCalendarSharedDayFetch.h"
#include "calendar/views/QKVCalendarViewOrderCache.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarWMHandler.h"
#include "common/QKVSmartPtr.h"

#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

#include <functional>
#include <vector>

class CDC;
class CFont;
class CWnd;
class CQKVCalendarControl;
class CQKVCalendarEvent;
class CQKVCalendarEvents;
class CQKVCalendarPaintManager;
class CQKVCalendarResource;
class CQKVCalendarResources;
class CQKVCalendarTheme;
class CQKVCalendarViewDay;
class CQKVCalendarData;
class COleDataObject;
class COleDataSource;

// View types.
enum QKVCalendarViewType
{
    qkvCalendarDayView = 0,
    qkvCalendarWorkWeekView = 1,
    qkvCalendarWeekView = 2,
    qkvCalendarMonthView = 3,
    qkvCalendarFullWeekView = 4,   // shown as the week view type
    qkvCalendarTimeLineView = 5,
};

// The registered messages of the calendar, registered once when the program starts.
extern const UINT QKV_WM_CALENDAR_SWITCHVIEW;   // "QKVCalendarSwitchView"
extern const UINT QKV_WM_CALENDAR_USERACTION;   // "QKVCalendarUserAction"
// The calendar's date limits: 100-01-01 and 9999-12-31, both at midnight.
extern const COleDateTime QKV_CALENDAR_MIN_DATE;
extern const COleDateTime QKV_CALENDAR_MAX_DATE;

class CQKVCalendarView : public CQKVCalendarWMHandler
{
    DECLARE_DYNAMIC(CQKVCalendarView)

public:
    // Nests selection-changed notifications of a view: 0 general, 1 day selection, 2 event selection.
    // When the last context closes, one 10644 of each pending kind is sent, days (wParam 1) first.
    class CSelectionChangedContext
    {
    public:
        CSelectionChangedContext(CQKVCalendarView* pView, int nKind = 0);
        virtual ~CSelectionChangedContext();

    protected:
        CQKVCalendarView* m_pView;
        int m_nKind;

    private:
        CSelectionChangedContext(const CSelectionChangedContext&) = delete;
        CSelectionChangedContext& operator=(const CSelectionChangedContext&) = delete;
    };

    // How the view shows event times, read from the locale.
    struct TIMEFORMAT
    {
        CString strTimeFormat;   // a GetTimeFormat picture
        CString strAM;
        CString strPM;
        BOOL b24Hour;
    };

    // The row height followed by the time format.
    struct VIEW_LAYOUT
    {
        int nRowHeight;
        TIMEFORMAT tf;
    };

    // The successive states of one event between two clearing points: undo restores the state
    // before the first change, redo the state after the last.
    class CUndoBuffer
    {
    public:
        struct SUndoAction
        {
            virtual ~SUndoAction() {}
            CQKVSmartPtrInternalT<CQKVCalendarEvent> ptrPrev;   // NULL when the change created the event
            CQKVSmartPtrInternalT<CQKVCalendarEvent> ptrNew;    // NULL when the change deleted it
        };

        CUndoBuffer() {}
        virtual ~CUndoBuffer() { RemoveAll(); }

        // Appends clones of the two states (NULL stays NULL).
        void AddUndoAction(CQKVCalendarEvent* pPrevEvent, CQKVCalendarEvent* pNewEvent);
        // The previous state of the oldest action, or its new state when it has none.
        CQKVSmartPtrInternalT<CQKVCalendarEvent> GetFirstEvent() const;
        // The previous state of the oldest action about the event (same ids).
        CQKVSmartPtrInternalT<CQKVCalendarEvent> GetFirstUndoEvent(CQKVCalendarEvent* pEvent) const;
        // The new state of the newest action about the event.
        CQKVSmartPtrInternalT<CQKVCalendarEvent> GetLastUndoEvent(CQKVCalendarEvent* pEvent) const;
        BOOL IsInUndoBuffer(CQKVCalendarEvent* pEvent) const;
        // Shares the other's clones.
        void CopyFrom(const CUndoBuffer& other);
        void RemoveAll() { m_arActions.clear(); }
        int GetCount() const { return (int)m_arActions.size(); }

    private:
        static BOOL IsAbout(const SUndoAction& action, CQKVCalendarEvent* pEvent);
        std::vector<SUndoAction> m_arActions;

        CUndoBuffer(const CUndoBuffer&) = delete;
        CUndoBuffer& operator=(const CUndoBuffer&) = delete;
    };

    explicit CQKVCalendarView(CQKVCalendarControl* pControl);
    virtual ~CQKVCalendarView();

    // --- the handler tree ------------------------------------------------------------------------
    int GetChildHandlersCount() override { return GetViewDayCount(); }
    CQKVCalendarWMHandler* GetChildHandlerAt(int nIndex) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // Routes to the days, follows the hit under the pointer and, with no button or key down, starts
    // the tooltip timer when the pointer comes to another tooltip rectangle.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // The days' timers, then the view's tooltip timer.
    BOOL OnTimer(UINT_PTR nIDEvent) override;
    void OnBeforeDestroy() override;

    // --- days ------------------------------------------------------------------------------------
    virtual int GetViewType() = 0;
    virtual int GetViewDayCount() = 0;
    virtual CQKVCalendarViewDay* GetViewDay_(int nIndex) = 0;
    // The date of that day; a null date without one.
    virtual COleDateTime GetViewDayDate(int nIndex);
    // The day whose date is nearest: the index is the whole days from the first day, kept in range.
    virtual CQKVCalendarViewDay* GetViewDayByDate(COleDateTime dt);
    virtual BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) = 0;
    // Shows the day (or the week or month holding it).
    virtual void ShowDay(const COleDateTime& dtDay, BOOL bSelect = TRUE) = 0;

    // --- population, layout and drawing ----------------------------------------------------------
    // Commits an in-place edit, lets every day populate itself for its own date, selects again.
    virtual void Populate();
    // Stores the rectangle and refreshes the time format; then the post-layout call when asked.
    virtual void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE);
    // The theme's layout: only stores the rectangle.
    virtual void AdjustLayout2(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE);
    virtual void RedrawControl();
    // Draw2 while the control has a theme, else Draw.
    virtual void OnDraw(CDC* pDC);
    // Puts the view's selected cells, days and events aside for its lifetime and then back: paper is laid
    // out and drawn with none of them.
    class CSelectionAside
    {
    public:
        explicit CSelectionAside(CQKVCalendarView* pView);
        ~CSelectionAside();
        CSelectionAside(const CSelectionAside&) = delete;
        CSelectionAside& operator=(const CSelectionAside&) = delete;

    private:
        CQKVCalendarView* m_pView;
        int m_nSelectionGroupIndex;
        CDWordArray m_arSelectedDays;
        CQKVCalendarViewEvents* m_pSelectedEvents;
    };
    virtual void Draw(CDC* /*pDC*/) {}
    virtual void Draw2(CDC* /*pDC*/) {}
    virtual CRect GetViewRect() { return m_rcView; }
    virtual BOOL GetScrollBarInfoV(SCROLLINFO* /*pSI*/) { return FALSE; }
    virtual BOOL GetScrollBarInfoH(SCROLLINFO* /*pSI*/, int* /*pnScrollStep*/ = NULL) { return FALSE; }
    virtual void ScrollV(int /*nPos*/, int /*nPosRequested*/) {}
    virtual void ScrollH(int /*nPos*/, int /*nPosRequested*/) {}

    // --- owner, drawing strategy and resources ----------------------------------------------------
    // NULL through a NULL view.
    CQKVCalendarControl* GetCalendarControl() const;
    // The control forgets its views this way when it goes before them.
    void DetachCalendarControl() { m_pControl = NULL; }
    virtual CQKVCalendarPaintManager* GetPaintManager();
    virtual CQKVCalendarTheme* GetTheme();
    // The view's own resources, else the control's.
    virtual CQKVCalendarResources* GetResources();
    virtual void SetResources(CQKVCalendarResources* pResources);
    // The events of one resource for one day; empty without resource or events.
    virtual CQKVSmartPtrInternalT<CQKVCalendarEvents> RetrieveDayEvents(CQKVCalendarResource* pResource,
                                                                         COleDateTime dtDay);
    // Within its scopes, the resources of one provider read a day once (see the class).
    CQKVCalendarSharedDayFetch& GetSharedDayFetch() { return m_sharedDayFetch; }
    // The groups' day orders kept from the last populates.
    CQKVCalendarViewOrderCache& GetViewOrderCache() { return m_viewOrderCache; }
    // Whether a month or week cell may keep the events it read while nothing they came from changed: not
    // while an event is dragged (the cells show its copy), nor while the application takes part in
    // populating (10660, 10665: it may change the lists or the days).
    BOOL CanKeepCellEvents();
    // Whether the application is told before each day populates (10665).
    BOOL IsAskedBeforeEachDay();
    // A number that moves whenever the view events of a cell may have changed since a layout: a cell
    // read again, an event handed out to be changed (CQKVCalendarViewEvent::GetEvent).
    UINT GetEventsGeneration() const { return m_nEventsGeneration; }
    void NoteEventsChanged() { m_nEventsGeneration++; }
    // The numbers a month or week view's layout of its cells hangs on besides the view's own: the
    // control, its drawing and theme, the view's rectangle and the context its events' texts are
    // measured in. FALSE when such a layout is not to be kept: paper, an open editor, texts the
    // application gives, a DC whose measures are not kept.
    BOOL GetCellsLayoutKey(CDC* pDC, CQKVCalendarTextSizeCache& sizes, std::vector<long long>& arKey);

    // --- selection -----------------------------------------------------------------------------
    virtual void UnselectAllEvents();
    virtual void SelectEvent(CQKVCalendarEvent* pEvent, BOOL bSelect = TRUE);
    virtual BOOL SelectViewEvent(CQKVCalendarViewEvent* pViewEvent, BOOL bSelect = TRUE);
    virtual void SelectDay(COleDateTime dtSelDay, int nGroupIndex = 0);
    virtual void SelectViewDay(CQKVCalendarViewDay* pDay, int nGroupIndex = 0);
    virtual CQKVCalendarViewEvents* GetSelectedViewEvents() { return m_pSelectedEvents; }
    // For each distinct selected data event, the first selected view event showing it.
    virtual CQKVSmartPtrInternalT<CQKVCalendarViewEvents> GetSelectedEvents();
    virtual BOOL HasSelectedViewEvent();
    // The selection (end exclusive); FALSE without one. Every pointer may be NULL.
    virtual BOOL GetSelection(COleDateTime* pBegin = NULL, COleDateTime* pEnd = NULL, BOOL* pbAllDay = NULL,
                              int* pnGroupIndex = NULL, COleDateTimeSpan* pspSelectionResolution = NULL);
    virtual void SetSelection(const COleDateTime& dtBegin, const COleDateTime& dtEnd, BOOL bAllDay,
                              int nGroupIndex = 0);
    virtual void ResetSelection();
    virtual void SetSelectionEnd(const COleDateTime& dtEnd);
    virtual BOOL IsDateTimeSelected(COleDateTime dt, int nGroupIndex, BOOL* pbAllDay = NULL);
    virtual void OnSelectionClick(QKV_CALENDAR_HITTESTINFO* pHitTest, UINT nFlags);
    virtual void ProcessEventSelection(QKV_CALENDAR_HITTESTINFO* pHitTest, UINT nFlags);
    CQKVCalendarViewEvent* GetLastSelectedViewEvent();
    BOOL IsOneEventSelected();
    // After a population: the selected view events are found again among the new ones.
    void ReSelectEvents();
    // The selection end's date, else the date of the middle day.
    COleDateTime GetActiveDate();
    // The days marked with Alt+click (day numbers, in order, no repeats).
    BOOL AddMarkedDay(UINT uDayNumber);
    COleDateTime GetSelectedDay(int nIndex);
    int GetSelectedDaysCount() const { return (int)m_arSelectedDays.GetSize(); }
    BOOL IsDayInSelectedDays(UINT uDayNumber) const;
    void ClearSelectedDays() { m_arSelectedDays.RemoveAll(); }

    // --- editing and dragging -----------------------------------------------------------------------
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    virtual int GetDraggingMode() { return m_eDraggingMode; }
    // The drag source and the dragging copy (no reference for the caller).
    virtual CQKVCalendarEvent* GetDraggingEventOrig() { return m_ptrDraggingEventOrig; }
    virtual CQKVCalendarEvent* GetDraggingEventNew() { return m_ptrDraggingEventNew; }
    // 1 copy (Ctrl), 2 move, 3 resize the begin, 4 resize the end; 0 for no event hit or NULL.
    static int GetDraggingModeFromHitTest(const QKV_CALENDAR_HITTESTINFO* pHitTest);
    // The event becomes the drag source and its clone (an occurrence turned into an exception) the
    // dragging copy. FALSE while a drag runs, or for NULL.
    virtual BOOL SetDraggingEvent(CQKVCalendarEvent* pEvent);
    // Writes the dragging copy through the providers with undo; TRUE when the event changed.
    virtual BOOL CommitDraggingEvent();
    // Drops the source and dragging events; drag mode 0, cursor mode 0, no press point.
    virtual void ClearDraggingEvent();
    // Starts a drag of the hit event: mode, grab offset, the Ctrl timer for moves and copies.
    virtual void OnStartDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest);
    // One step of the drag to the hit; TRUE when the dragging copy changed.
    virtual BOOL OnDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest);
    // Ends a drag of modes 1-4 by committing it; FALSE when none runs.
    virtual BOOL OnEndDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest);
    // The view event of the event (same ids and times) on the day, else a visible one near it.
    virtual CQKVCalendarViewEvent* FindViewEvent(CQKVCalendarEvent* pEvent, COleDateTime dtDay);
    // TRUE while an editing view event is set (the editor is open or its start timer runs).
    virtual BOOL IsEditingSubject();
    virtual CWnd* GetSubjectEditor();
    // The editor's rectangle; four INT_MAX without one.
    virtual CRect GetSubjectEditorRect();
    // Opens the in-place editor on the view event, editing the dragging copy (mode 5).
    virtual void StartEditSubject(CQKVCalendarViewEvent* pViewEvent);
    // The editor's text follows into the dragging copy.
    virtual void OnUpdateEditingSubject(CString strText);
    // Ends the in-place edit: 1 commits, 2 cancels. Nothing runs when none does.
    virtual void EndEditSubject(int eAction, BOOL bUpdateControl = TRUE);
    // Cancels a pending start of in-place editing.
    void CancelPendingEditSubject();
    // A new event on the selection, with the editor open on it showing the text (the caret after it).
    // Beeps while a drag or an edit runs.
    virtual void StartEditNewEvent(LPCTSTR pcszInitialSubject);
    // The next view event from the day (backwards with bBack) after pAfterEvent; NULL at the end.
    virtual CQKVCalendarViewEvent* FindNextEvent(COleDateTime dtDate, BOOL bBack, CQKVCalendarEvent* pAfterEvent);
    // The day Tab starts from: the selection end's day, else the first day.
    virtual COleDateTime GetFocusDate();
    virtual void SetFocusDate(COleDateTime dtDate, BOOL bBack, BOOL bForce);
    virtual void OnScrollEnd(CDC* /*pDC*/) {}
    const QKV_CALENDAR_HITTESTINFO& GetLastHitInfo() const { return m_LastHitInfo; }
    UINT GetStartEditTimerID() const { return m_nTimerID_StartEditSubject; }
    UINT GetCtrlTimerID() const { return m_nTimerID_DraggingCtrl; }

    // --- undo ----------------------------------------------------------------------------------------
    virtual BOOL CanUndo();
    virtual BOOL CanRedo();
    virtual BOOL Undo() { return UndoRedo(NULL); }
    virtual BOOL Redo() { return UndoRedo(NULL); }
    // Empties the current step; undo mode 0. The saved step stays.
    virtual void ClearUndoBuffer();
    // Empties the current and the saved step: the events they hold belong to a calendar the control no
    // longer shows.
    void ForgetUndoHistory();
    // Without an event the next undo or redo; with one, rolls that event back to its first recorded
    // state. FALSE when there is nothing to play back or a provider refused (the mode then stays).
    virtual BOOL UndoRedo(CQKVCalendarEvent* pEvent);
    // Records one committed change of pSource to pChanged (pSource NULL: pChanged was created),
    // starting a new step when the event is not in the current one or the user clicked since.
    void RecordUndoAction(CQKVCalendarEvent* pSource, CQKVCalendarEvent* pChanged);
    // Back to the step saved when the current one began.
    void RestoreSavedUndoBuffer() { m_UndoBuffer.CopyFrom(m_PrevUndoBuffer); }
    int GetUndoMode() const { return m_eUndoMode; }
    void StartNewUndoGroup() { m_bStartNewUndoGroup = TRUE; }

    // --- clipboard ----------------------------------------------------------------------------------
    virtual BOOL CanCut();
    virtual BOOL CanCopy();
    virtual BOOL CanPaste();
    virtual BOOL Cut();
    virtual BOOL Copy();
    virtual BOOL Paste();
    // The selected events in the clipboard format; the caller owns the source. NULL without a
    // selected event or when the data cannot be written.
    virtual COleDataSource* CopyToClipboard(DWORD dwCopyFlags);
    // The clipboard bytes of the events in a new global block; NULL when they cannot be written.
    static HGLOBAL WriteClipboardData(CQKVCalendarEvents* pEvents, DWORD dwCopyFlags);
    // The events of "QKVCalendar_CF_Event" data, created through the providers they go to; NULL for
    // missing, foreign-version or damaged data, or when no provider can create them.
    virtual CQKVSmartPtrInternalT<CQKVCalendarEvents> ReadEventsFromClipboard(COleDataObject* pDataObject,
                                                                               DWORD* pdwCopyFlags);
    // The provider (and schedule id) of the selected group; NULL when the selection has none.
    virtual CQKVCalendarData* GetSelectedDataProvider(UINT* pScheduleID = NULL);
    // The provider of a group of the selection's day (the first day without a selection) whose
    // connection string, passwords left out, equals the text.
    virtual CQKVCalendarData* FindDataProvider(LPCTSTR pcszConnectionString, BOOL bCaseInsensitive);
    // Whether a group of that day with the provider shows the schedule.
    virtual BOOL IsScheduleShown(CQKVCalendarData* pDataProvider, UINT nScheduleID);
    // What the in-place editor offers for ID_EDIT_CUT, _COPY, _PASTE and _UNDO: FALSE unless the
    // editor has the focus.
    virtual BOOL IsEditCommandEnabled(UINT nID);
    // The connection string without its password keys: the form that leaves the program.
    static CString RemovePasswordKeys(LPCTSTR pcszConnectionString);
    // The registered format id of "QKVCalendar_CF_Event".
    static CLIPFORMAT GetClipboardFormat();

    // --- delays, scroll switches and formats ----------------------------------------------------
    virtual UINT GetToolTipDelay() { return 1400; }
    virtual UINT GetStartEditSubjectDelay() { return 400; }
    virtual void EnableVScroll(BOOL bEnable = TRUE) { m_bScrollV_Disabled = !bEnable; }
    virtual void EnableHScroll(BOOL bEnable = TRUE) { m_bScrollH_Disabled = !bEnable; }
    virtual BOOL IsHScrollEnabled() { return !m_bScrollH_Disabled; }
    virtual BOOL IsVScrollEnabled() { return !m_bScrollV_Disabled; }
    virtual CString GetDayHeaderFormat() { return m_strDayHeaderFormat; }
    virtual void SetDayHeaderFormatLong(LPCTSTR pcszCustomFormat);
    virtual void SetDayHeaderFormatMiddle(LPCTSTR pcszCustomFormat);
    virtual void SetDayHeaderFormatShort(LPCTSTR pcszCustomFormat);
    virtual void SetDayHeaderFormatShortest(LPCTSTR pcszCustomFormat);
    // The month view's pictures for the first day of a month (long) and the other days (short), which
    // the control sets directly; "d MMMM" and "d" at first. Kept here so the control reaches them
    // through any month view.
    CString m_strMonthDayHeaderFormatLong;
    CString m_strMonthDayHeaderFormatShort;
    // 0 long, 1 middle, 2 short, 3 shortest: the custom format when set, else the locale's.
    CString GetDayHeaderFormatByIndex(int nIndex);
    void InitDayHeaderFormats();
    static void RemoveYearFromFormat(CString& strFormat);
    // Width of the widest text the picture can give; 1 without a DC.
    int CalcFormatTextWidth(CDC* pDC, CString strFormat);
    CString GetLongestFormatPartText(CDC* pDC, LPCTSTR pcszPicture, BOOL bMonth);
    // Picks the longest format whose widest text fits nWidth less its margin (40, 35, 20, 0).
    virtual void CalcDayHeaderFormat(CDC* pDC, int nWidth, CFont* pFont);
    virtual CString FormatEventTime(COleDateTime dtTime);
    virtual void RefreshTimeFormat();
    // The widest event time, 23:59:59, offered to receivers of 10663 when they asked for times.
    virtual CString GetMaxTimeText();
    virtual int GetRowHeight() { return m_Layout.nRowHeight; }
    // A view may have a layout record of its own under the same name.
    VIEW_LAYOUT& GetLayout() { return m_Layout; }

    // --- tooltips -----------------------------------------------------------------------------------
    // The hit group's tooltip rectangle, kept clear of the theme's previous and next buttons.
    virtual CRect GetTooltipRect(CPoint point, const QKV_CALENDAR_HITTESTINFO& hitTest);
    // Shows the add-appointment tooltip (the event's subject in the timeline) or hides it.
    virtual void ShowToolTip(BOOL bShow);

    // --- other services -----------------------------------------------------------------------------
    virtual BOOL IsTodayVisible();
    virtual UINT SetTimer(UINT uElapse);
    virtual void KillTimer(UINT uTimerID);
    virtual void OnActivateView(BOOL bActivate, CQKVCalendarView* pActivateView, CQKVCalendarView* pInactiveView);
    virtual LRESULT SendNotification(UINT uCode, WPARAM wParam, LPARAM lParam);
    // The length of one cell; zero in the base (the day view answers its time-scale step).
    virtual COleDateTimeSpan GetCellDuration() { return COleDateTimeSpan(0.0); }
    // 2 when the days must be rebuilt for the data change, 0 when the change does not show.
    virtual int OnEventChanged(UINT uCode, CQKVCalendarEvent* pEvent);
    // Whether events lie above / below the visible rows (the day view answers).
    virtual BOOL IsExpandUp() { return FALSE; }
    virtual BOOL IsExpandDown() { return FALSE; }

    // Sends 10642 or 10643 with {eOperation, the view event (or pViewEvents)}; the receivers' BOOL.
    BOOL SendEditOperationNotification(UINT uCode, int eOperation, CQKVCalendarViewEvent* pViewEvent,
                                       CQKVCalendarViewEvents* pViewEvents = NULL);
    // 10642 for the operation; TRUE when a receiver disables it.
    BOOL IsEditOperationDisabled(int eOperation, CQKVCalendarViewEvent* pViewEvent);
    // 10642, then 10643 when not disabled; TRUE when a receiver disabled or cancelled it.
    BOOL IsEditOperationDisabledNotify(int eOperation, CQKVCalendarViewEvent* pViewEvent);
    BOOL IsEditOperationDisabledNotifyEvents(int eOperation, CQKVCalendarViewEvents* pViewEvents);
    // 10642, and 10643 when that left the answer FALSE; TRUE when a receiver refused.
    BOOL OnBeforePasteEvent(CQKVCalendarEvent* pEvent, BOOL bChangesOccurrence);
    BOOL OnBeforeInPlaceCreateEvent(LPCTSTR pcszText);

protected:
    // The control stops reacting to provider notifications while the view writes to its providers;
    // the old setting comes back on every way out.
    class CReactOnDataChangesOff
    {
    public:
        explicit CReactOnDataChangesOff(CQKVCalendarControl* pControl);
        ~CReactOnDataChangesOff();

    private:
        CQKVCalendarControl* m_pControl;
        BOOL m_bOld;
    };
    // Calls fn(day, view event) for every view event of every group of every day in index order; a
    // TRUE answer ends the walk.
    void ForEachViewEvent(const std::function<BOOL(CQKVCalendarViewDay*, CQKVCalendarViewEvent*)>& fn);
    // The button-held part of a mouse move: starting a drag past the threshold and stepping it.
    void OnMouseDragStep(UINT nFlags, CPoint point, QKV_CALENDAR_HITTESTINFO& hitInfo);
    // Tab (Shift+Tab with bBack): on to the next visible event from the focus day.
    void OnTabKey(BOOL bBack);
    // Cut (TRUE) or Copy: the selected events onto the clipboard, cut ones deleted once it has them.
    BOOL CopyOrCut(BOOL bCut);

    friend class CSelectionChangedContext;
    void SendSelectionChanged();
    // 10642, then 10643 when that left the answer FALSE; TRUE when a receiver refused.
    BOOL AskBeforeEditOperation(QKV_EDIT_OPERATION_PARAMS* pParams);

    CQKVCalendarControl* m_pControl;
    CRect m_rcView;
    VIEW_LAYOUT m_Layout;
    CQKVCalendarResources* m_pResources;   // own resources: one reference, or NULL

    COleDateTime m_dtSelectionBegin;
    COleDateTime m_dtSelectionEnd;
    BOOL m_bSelectionAllDay;
    int m_nSelectionGroupIndex;
    CQKVCalendarViewEvents* m_pSelectedEvents;   // one reference
    CDWordArray m_arSelectedDays;

    int m_nGeneralSelectionContexts;
    int m_nDaySelectionContexts;
    int m_nEventSelectionContexts;
    BOOL m_bDaySelectionPending;
    BOOL m_bEventSelectionPending;

    BOOL m_bMouseButtonDown;
    BOOL m_bStartNewUndoGroup;
    CUndoBuffer m_UndoBuffer;
    CUndoBuffer m_PrevUndoBuffer;
    int m_eUndoMode;   // 0 nothing, 1 undo next, 2 redo next
    CPoint m_ptLBtnDown;   // INT_MAX, INT_MAX when there is no press point
    int m_eDraggingMode;
    CQKVSmartPtrInternalT<CQKVCalendarEvent> m_ptrDraggingEventOrig;
    CQKVSmartPtrInternalT<CQKVCalendarEvent> m_ptrDraggingEventNew;
    CQKVSmartPtrInternalT<CQKVCalendarViewEvent> m_ptrEditingViewEvent;
    UINT m_nTimerID_StartEditSubject;
    BOOL m_bClickOnSelectedEvent;   // the last press hit an event that was selected already
    COleDateTimeSpan m_spDraggingStartOffset;   // grab point minus the event's start; null when none
    UINT m_nTimerID_DraggingCtrl;

    CString m_strDayHeaderFormat;
    CString m_strDayHeaderFormatLong, m_strDayHeaderFormatMiddle, m_strDayHeaderFormatShort,
        m_strDayHeaderFormatShortest;
    CString m_strDayHeaderFormatDefaultLong, m_strDayHeaderFormatDefaultMiddle, m_strDayHeaderFormatDefaultShort,
        m_strDayHeaderFormatDefaultShortest;
    BOOL m_bScrollV_Disabled;
    BOOL m_bScrollH_Disabled;

    QKV_CALENDAR_HITTESTINFO m_LastHitInfo;
    CRect m_rcToolTip;
    UINT m_nTimerID_ShowToolTip;
    CQKVCalendarSharedDayFetch m_sharedDayFetch;
    CQKVCalendarViewOrderCache m_viewOrderCache;
    UINT m_nEventsGeneration = 0;
};

// The typed layer: the view's days and its own form of the hit-test record.
template <class TDay, class THitTest>
class CQKVCalendarViewT : public CQKVCalendarView
{
public:
    CQKVCalendarViewT(CQKVCalendarControl* pControl, int nViewType) : CQKVCalendarView(pControl), m_nViewType(nViewType) {}
    virtual ~CQKVCalendarViewT() { m_arDays.RemoveAll(); }

    int GetViewType() override { return m_nViewType; }
    int GetViewDayCount() override { return m_arDays.GetCount(); }
    CQKVCalendarViewDay* GetViewDay_(int nIndex) override { return GetViewDay(nIndex); }
    virtual TDay* GetViewDay(int nIndex)
    {
        return nIndex >= 0 && nIndex < m_arDays.GetCount() ? m_arDays.GetAt(nIndex) : NULL;
    }

    using CQKVCalendarView::HitTestEx;
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) override
    {
        THitTest hitTest;
        BOOL bResult = HitTestEx(point, &hitTest);
        if (bResult && pHitTest)
            *pHitTest = (const QKV_CALENDAR_HITTESTINFO&)hitTest;
        return bResult;
    }
    // The first day whose hit test succeeds gives its index and itself.
    virtual BOOL HitTestEx(CPoint point, THitTest* pHitTest)
    {
        if (!pHitTest)
            return FALSE;
        for (int i = 0; i < m_arDays.GetCount(); i++)
        {
            TDay* pDay = m_arDays.GetAt(i);
            if (pDay && pDay->HitTestEx(point, pHitTest))
            {
                pHitTest->nDay = i;
                pHitTest->pViewDay = pDay;
                return TRUE;
            }
        }
        return FALSE;
    }

protected:
    CQKVCalendarPtrCollectionT<TDay> m_arDays;
    int m_nViewType;
};
