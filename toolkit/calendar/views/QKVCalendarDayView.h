// The day view, which also serves the work-week and full-week views: a run of consecutive (or chosen)
// days side by side, each a column holding one group per resource, with the timed events laid out
// against a vertical time scale and an all-day area above them. A main time scale, and optionally a
// second one for another time zone, run down the left edge.
//
// The view keeps the layout record (rows, header, all-day area), scrolls vertically by time-scale
// rows and horizontally by pixels (when the group columns would fall under their minimum width) or by
// whole days, selects cells with the mouse and the keys, redraws on a minute timer while it is active
// and scrolls automatically while a selection is held at the top or bottom edge.
// Split over QKVCalendarDayView.cpp and QKVCalendarDayView{Drag,Input}.cpp.
#pragma once

#include <vector>

#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarDayViewDay.h"
#include "calendar/views/QKVCalendarDayViewPlaceCache.h"
#include "calendar/views/QKVCalendarTextSizeCache.h"
#include "calendar/views/QKVCalendarDayViewTimeScale.h"
#include "calendar/views/QKVCalendarView.h"

class CQKVCalendarData;

// The day view's layout, valid after the last layout.
struct QKV_DAYVIEW_LAYOUT
{
    int m_nVisibleRowCount;      // whole rows shown below the all-day area
    CRect m_rcDayHeader;         // the date header across all day columns
    CRect m_rcAllDayEvents;      // the all-day area across all day columns
    int m_nRowCount;             // rows of the whole scale
    int m_nTopRow;               // first row shown
    int m_nAllDayEventsCountMax; // event rows the all-day area is sized for
    int m_nAllDayEventHeight;    // one all-day row (set by a theme's layout)
};

class CQKVCalendarDayView : public CQKVCalendarViewT<CQKVCalendarDayViewDay, QKV_CALENDAR_HITTESTINFO_DAY_VIEW>
{
    DECLARE_DYNAMIC(CQKVCalendarDayView)

public:
    // Auto-scroll directions.
    enum { qkvScrollUp = 0, qkvScrollDown = 1, qkvScrollNone = 2, qkvScrollLeft = 3, qkvScrollRight = 4 };

    // Starts with one day, today, not populated.
    explicit CQKVCalendarDayView(CQKVCalendarControl* pControl);
    virtual ~CQKVCalendarDayView();

    // --- input ---------------------------------------------------------------------------------------
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnTimer(UINT_PTR nIDEvent) override;

    // --- days and view kind -------------------------------------------------------------------------
    // 0 day, 1 work week (the working days of one week in order), 4 seven days from the first day of
    // the week.
    int GetViewType() override;
    void ShowDay(const COleDateTime& dtDay, BOOL bSelect = TRUE) override;
    // The days from begin to end (at least one day).
    virtual void ShowDays(COleDateTime dtBegin, COleDateTime dtEnd);
    // The working days of the week holding the date (today when the mask has none).
    virtual void ShowWorkingDays(COleDateTime dtDay);
    virtual void AddDay(COleDateTime dtDay);
    virtual void ClearDays();
    // Shifts the shown days by 1..14 days.
    virtual void ScrollDays(int nDays, BOOL bBack);
    virtual void ScrollDaysBack(int nDays) { ScrollDays(nDays, TRUE); }
    virtual void ScrollDaysForward(int nDays) { ScrollDays(nDays, FALSE); }
    // Today's date when there is no such day.
    COleDateTime GetViewDayDate(int nIndex) override;
    virtual CQKVCalendarDayViewDay* FindViewDay(COleDateTime dtDay);
    virtual BOOL IsGroupHeaderVisible();
    virtual int GetTotalGroupsCount();
    virtual int GetAllDayEventsMaxCount();
    BOOL IsExpandUp() override;
    BOOL IsExpandDown() override;
    // A hook for a selection when ShowDay asks; nothing here.
    virtual void OnShowDaySelect(CQKVCalendarDayViewDay* /*pDay*/) {}
    // No provider is found by connection string in the day view.
    virtual CQKVCalendarData* FindDataProvider(LPCTSTR /*pcszConnectionString*/, BOOL /*bNoCase*/) { return NULL; }

    // --- time scale ---------------------------------------------------------------------------------
    COleDateTime GetScaleMinTime() const { return m_dtScaleMinTime; }
    COleDateTime GetScaleMaxTime() const { return m_dtScaleMaxTime; }
    // Invalid values are ignored; the time of day is kept.
    void SetScaleMinTime(const COleDateTime& dtTime);
    void SetScaleMaxTime(const COleDateTime& dtTime);
    // The options' interval; 30 minutes without options.
    COleDateTimeSpan GetScaleInterval();
    // FALSE for an interval under a minute.
    BOOL SetScaleInterval(const COleDateTimeSpan& spInterval);
    COleDateTimeSpan GetTimeScaleInterval();
    COleDateTimeSpan GetCellDuration() override { return GetTimeScaleInterval(); }
    // Scale start + row x interval.
    COleDateTime GetCellTime(int nRow);
    // The row of a time of day, biased by half a second (down for an end time).
    int GetCellNumber(COleDateTime dtTime, BOOL bEndTime);
    int GetCellNumberForTime(int nHour, int nMinute, int nSecond, BOOL bEndTime);
    BOOL IsScale2Visible();
    const TIME_ZONE_INFORMATION* GetScale2TimeZone();
    CString GetScaleLabel();
    CString GetScale2Label();
    // The main scale for 1 or less, the second one for 2 or more.
    virtual CQKVCalendarDayViewTimeScale* GetTimeScale(int nIndex = 1);
    // The theme's day-view part, which lays out and draws the view while a theme is installed.
    CQKVCalendarTheme::CTODayView* GetThemeDayViewPart();
    // Its day part and that part's group part; NULL on any missing link.
    CQKVCalendarTheme::CTODayViewDay* GetThemeDayPart();
    CQKVCalendarTheme::CTODayViewDayGroup* GetThemeGroupPart();
    // Minutes from the local zone to the second zone today, stored in the second scale; -1 when the
    // system has no zone, 0 when a conversion fails.
    virtual int UpdateScale2Offset();

    // --- layout -------------------------------------------------------------------------------------
    void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE) override;
    void AdjustLayout2(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE) override;
    // Joins the pieces of a multi-day event across days (with at most one resource); TRUE when it
    // joined any (pieces may have changed rows).
    virtual BOOL AdjustMultiDayEvents();
    // The header's height for the day width: the joined captions' text height + 6, at least 19.
    int CalcDayHeaderHeight(CDC* pDC, int nDayWidth);
    virtual CRect GetDayHeaderRect() { return m_LayoutX.m_rcDayHeader; }
    virtual CRect GetAllDayEventsRect() { return m_LayoutX.m_rcAllDayEvents; }
    virtual QKV_DAYVIEW_LAYOUT& GetLayout() { return m_LayoutX; }
    int GetRowCount() const { return m_LayoutX.m_nRowCount; }
    int GetVisibleRowCount() const { return m_LayoutX.m_nVisibleRowCount; }
    int GetTopRow() const { return m_LayoutX.m_nTopRow; }
    int& GetRowHeightRef() { return m_Layout.nRowHeight; }
    int GetTimeScalesWidth();
    // The client rectangle right of the time scales.
    CRect GetDaysRect();
    // Where the shown rows end for the mouse, in client coordinates: the client area's height (a
    // sideways scroll bar lies below it); 0 without a window.
    int GetBottomEdge();

    // --- scrolling and visibility -------------------------------------------------------------------
    // Keeps the last row at the bottom.
    virtual void SetTopRow(int nRow);
    // The top row for a layout of nVisible of nRows rows: the row last scrolled to, moved up as far as the
    // last row must stay at the bottom. A look that shows more rows does not lose it for the next look.
    int ClampTopRow(int nRows, int nVisible);
    // The row the layouts clamp from, and whether it follows the work-day start: what a layout for another
    // surface (a printed page) sets aside and gives back, so that the screen's next look starts from it.
    struct TOP_ROW_STATE
    {
        int nRowWanted;
        BOOL bAtWorkDayStart;
    };
    TOP_ROW_STATE GetTopRowState() const;
    void SetTopRowState(const TOP_ROW_STATE& state);
    void ScrollV(int nPos, int nPosRequested) override;
    void ScrollH(int nPos, int nPosRequested) override;
    BOOL GetScrollBarInfoV(SCROLLINFO* pSI) override;
    BOOL GetScrollBarInfoH(SCROLLINFO* pSI, int* pnScrollStep = NULL) override;
    virtual int GetMinColumnWidth() { return m_nMinColumnWidth; }
    virtual void SetMinColumnWidth(int nWidth) { m_nMinColumnWidth = nWidth; }
    // The stored width; automatic (-1): none with at most one resource, else an eighth of the screen.
    virtual int GetEffectiveMinColumnWidth();
    int GetScrollPosH() const { return m_nScrollOffsetX; }
    virtual BOOL EnsureVisible(CQKVCalendarViewEvent* pViewEvent);
    virtual BOOL EnsureEventVisibleH(CQKVCalendarViewEvent* pViewEvent);
    virtual BOOL EnsureVisibleH(CQKVCalendarWMHandler* pViewObject);
    // Both directions, re-laid out and redrawn when it scrolled.
    virtual BOOL EnsureEventVisible(CQKVCalendarViewEvent* pViewEvent) { return EnsureVisible(pViewEvent); }
    // Selects the first cell of the working day and scrolls to it.
    virtual void ScrollToWorkDayStart();
    // The base search; the event found is scrolled into view, so Tab reaches events outside the rows.
    CQKVCalendarViewEvent* FindNextEvent(COleDateTime dtDate, BOOL bBack, CQKVCalendarEvent* pAfterEvent) override;

    // --- selection, keys and auto-scroll ------------------------------------------------------------
    // Upward selections are turned into one range that keeps the cell they started in.
    BOOL GetSelection(COleDateTime* pBegin = NULL, COleDateTime* pEnd = NULL, BOOL* pbAllDay = NULL,
                      int* pnGroupIndex = NULL, COleDateTimeSpan* pspSelectionResolution = NULL) override;
    virtual COleDateTime GetFocusDate();
    virtual void SetFocusDate(COleDateTime dtDate, BOOL bBack, BOOL bForce);
    void OnSelectionClick(QKV_CALENDAR_HITTESTINFO* pHitTest, UINT nFlags) override;
    // Moves (or with bExtend extends) the selection to the end, shifting the days and the rows to it.
    virtual void MoveSelection(COleDateTime dtEnd, BOOL bExtend, BOOL bAllDay, int nGroupIndex);
    virtual int GetDragScrollDirection(int x, int y);
    virtual BOOL ScrollVStep(BOOL bUp);
    virtual BOOL ScrollHPage(BOOL bLeft);
    virtual void StopVScrollTimer();
    virtual void StopHScrollTimer();
    UINT GetVScrollTimerID() const { return m_nTimerID_ScrollV; }

    // --- dragging events ----------------------------------------------------------------------------
    void OnStartDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) override;
    // Carries the event between the timed and the all-day area, into the pointed group's schedule and
    // provider, scrolling at the edges; outside the drop area the event waits at its start.
    BOOL OnDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) override;
    BOOL OnEndDragging(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) override;
    // Over the day header, beside the day columns or at the client area's bottom edge.
    virtual BOOL IsOutsideDropArea(int x, int y, QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest);
    // Outside: the no-entry cursor; back inside: the drag's own cursor again.
    virtual void SetDragOutside(BOOL bOutside);
    BOOL IsDragOutside() const { return m_bMouseOutOfDragArea; }
    // Whether a drag snaps the grab offset to whole cells: the theme's day-view part says; FALSE
    // without one.
    virtual BOOL IsSnapDragToCells();
    UINT GetMinuteTimerID() const { return m_nTimerID_MinuteRefresh; }

    // --- hit test and drawing -----------------------------------------------------------------------
    using CQKVCalendarViewT::HitTestEx;
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest) override;
    void OnDraw(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    void Draw2(CDC* pDC) override;
    void OnActivateView(BOOL bActivate, CQKVCalendarView* pActivateView, CQKVCalendarView* pInactiveView) override;

    // Every day hands its events to the spares before any day refills, so that pieces of one event in
    // several days are refilled like the rest.
    void Populate() override;
    // The view events the last populate dropped, kept to be refilled by the next one: a populate
    // showing as many events as the last frees and allocates none. A spare holds no data event.
    void AddSpareViewEvent(CQKVCalendarDayViewEvent* pViewEvent);   // takes the caller's reference
    CQKVCalendarDayViewEvent* TakeSpareViewEvent();                 // the caller's reference; NULL when none
    // The spare the take nAhead takes from now gives (0: the next); NULL when there is none.
    CQKVCalendarDayViewEvent* PeekSpareViewEvent(int nAhead) const
    {
        return nAhead >= 0 && (size_t)nAhead < m_arSpareViewEvents.size()
                   ? m_arSpareViewEvents[m_arSpareViewEvents.size() - 1 - nAhead]
                   : NULL;
    }

    // Nonzero while the view lays itself out or draws, a new number for each such pass: the events
    // do not change within a pass, so what an event works out from its data event once (which the
    // memory fetches from all over the store) holds for the rest of the pass.
    UINT GetPassNumber() const { return m_nPass; }
    // The classic groups' last placing of their timed events, per day and group.
    CQKVCalendarDayViewPlaceCache& GetPlaceCache() { return m_placeCache; }
    // The sizes of the all-day pieces' texts last measured.
    CQKVCalendarTextSizeCache& GetTextSizeCache() { return m_textSizeCache; }

protected:
    // What both layouts take from the options and the events: captions, the second scale's switch,
    // the rows of the scale and the all-day rows.
    void PrepareLayout();
    // Creates, appends and populates a day.
    void AppendViewDay(COleDateTime dtDay);
    // Whether the test holds for some group of some day.
    BOOL AnyGroup(BOOL (*pfnTest)(CQKVCalendarDayViewGroup* pGroup));
    // Stores the time of day; the control repaints.
    void SetScaleTime(COleDateTime& dtScaleTime, const COleDateTime& dtTime);
    // Pulls an invalid or off-screen selection onto the shown days.
    void ClampSelectionToShownDays();
    // The new horizontal position that shows the rectangle; the current one when nothing is hidden.
    int CalcHScrollPosFor(CRect rcObject, BOOL bAllDayMaster, CRect rcGroup);
    BOOL EnsureEventVisibleHImpl(CQKVCalendarViewEvent* pViewEvent);
    BOOL EnsureEventVisibleV(CQKVCalendarViewEvent* pViewEvent);
    BOOL EnsureSelectionVisibleH();
    // Lays out again and refreshes the scroll bars after a scroll step.
    void AfterScroll();
    int GetTotalRowsFor(const COleDateTimeSpan& spInterval);

    // Numbers a layout or drawing pass (nested ones too) for its lifetime.
    class CPassScope
    {
    public:
        explicit CPassScope(CQKVCalendarDayView* pView) : m_pView(pView), m_nOuter(pView->m_nPass)
        {
            static UINT s_nLastPass = 0;
            if (++s_nLastPass == 0)
                ++s_nLastPass;
            m_pView->m_nPass = s_nLastPass;
        }
        ~CPassScope() { m_pView->m_nPass = m_nOuter; }

    private:
        CQKVCalendarDayView* m_pView;
        UINT m_nOuter;
    };

    QKV_DAYVIEW_LAYOUT m_LayoutX;
    int m_nTopRowWanted = 0;     // the row last scrolled to
    int m_nTopRowClamped = -1;   // the top row the last layout gave
    BOOL m_bTopAtWorkDayStart = FALSE;   // the work-day start was asked for, and nothing moved the rows since
    COleDateTime m_dtScaleMinTime;
    COleDateTime m_dtScaleMaxTime;
    CQKVCalendarDayViewTimeScale* m_pTimeScaleHeader;    // one reference
    CQKVCalendarDayViewTimeScale* m_pTimeScaleHeader2;   // one reference
    int m_nKeepAllDayEventsMaxCount;
    COleDateTimeSpan m_spDraggingStartOffset_Time;
    COleDateTime m_dtSelectionStart;   // the timed begin while the selection runs through the all-day area
    UINT m_nTimerID_ScrollV;
    UINT m_nTimerID_ScrollH;
    BOOL m_bMouseOutOfDragArea;
    COleDateTime m_dtDraggingStartPoint;
    CPoint m_ptLastMousePos;
    CPoint m_ptLBtnDownMousePos;
    UINT m_nTimerID_MinuteRefresh;
    COleDateTime m_dtLastRedrawTime;
    int m_nScrollOffsetX;
    int m_nMinColumnWidth;
    std::vector<CQKVCalendarDayViewEvent*> m_arSpareViewEvents;   // one reference each
    UINT m_nPass = 0;
    CQKVCalendarDayViewPlaceCache m_placeCache;
    CQKVCalendarTextSizeCache m_textSizeCache;
};
