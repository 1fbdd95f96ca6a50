// The month view: a block of whole weeks, one row per week and one column per day of the week, under
// a header row of week-day names. Each cell is a month day whose single group stacks the day's events
// in rows; days are made on first access. The view scrolls by weeks around the week of the first of
// the current month, moves the selection with the keys and picks the day-header pictures from the
// locale for the column width.
#pragma once

#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarCellMemo.h"
#include "calendar/views/QKVCalendarMonthViewDay.h"
#include "calendar/views/QKVCalendarMonthViewGrid.h"
#include "calendar/views/QKVCalendarSpareViewEvents.h"
#include "calendar/views/QKVCalendarTextSizeCache.h"
#include "calendar/views/QKVCalendarView.h"

class CQKVCalendarMonthView
    : public CQKVCalendarViewT<CQKVCalendarMonthViewDay, QKV_CALENDAR_HITTESTINFO_MONTH_VIEW>
{
    DECLARE_DYNAMIC(CQKVCalendarMonthView)

public:
    // The grid, reached through the view as the view's own.
    class CMonthViewGrid : public CQKVCalendarMonthViewGrid
    {
    public:
        explicit CMonthViewGrid(CQKVCalendarMonthView* pView);

        CQKVCalendarMonthViewDay* GetViewDay(int nWeek, int nDay);
        // The week-day names and the header row's height (also the view's row height), rows and
        // columns below it, every day in its rectangle, then the week bars.
        void AdjustLayout(CDC* pDC);
        // The two steps of AdjustLayout: the header row, rows and columns; then the days and the bars.
        void AdjustFrame(CDC* pDC);
        void AdjustDays(CDC* pDC);
        // What the days' layout takes from the grid, as numbers (CQKVCalendarLayoutMemo).
        void AppendLayoutKey(std::vector<long long>& arKey);
        // The row of week-day names, then the grid lines and cells.
        void DrawHeaders(CDC* pDC);
        // Joins the pieces of a multi-day event within each week: the first piece becomes the master
        // stretched over the following ones (never across a week, nor from Saturday into Sunday).
        void AdjustMultiDayEvents(CDC* pDC);
        // Clamps to 1..64 and resizes the view's days, as one view change.
        void SetWeeksCount(int nWeeks);
        // The pass of AdjustLayout under way, from the days' layouts to the joining of the bars
        // (nonzero, and another every time); 0 outside it.
        UINT GetLayoutPass() const { return m_nLayoutPass; }

    protected:
        // Full names when the widest one fits a column with room for "Ww" on either side, else the
        // abbreviated ones; the compressed weekend column reads "Sat/Sun" abbreviated.
        void AdjustHeaders(CDC* pDC);

        CQKVCalendarMonthView* m_pMonthView;
        UINT m_nLayoutPass = 0;
    };

    // Five weeks from the week holding the first of the current month.
    explicit CQKVCalendarMonthView(CQKVCalendarControl* pControl);
    virtual ~CQKVCalendarMonthView();

    // The theme's month-view part hears the press first; what it takes goes no further.
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    // The theme's month-view part hears the move, then the view does.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // Moves the selection by a day, a week or the shown weeks, scrolling the new day's week to the
    // first row when it leaves the grid; Shift extends the selection.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void Populate() override;
    void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE) override;
    void AdjustLayout2(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE) override;
    // A theme without a part for this view leaves it to the paint manager.
    CQKVCalendarTheme* GetTheme() override;
    void ShowDay(const COleDateTime& dtDay, BOOL bSelect = TRUE) override;
    void ScrollV(int nPos, int nPosRequested) override;
    BOOL GetScrollBarInfoV(SCROLLINFO* pSI) override;
    void Draw(CDC* pDC) override;
    // The theme's month-view part draws the whole view.
    void Draw2(CDC* pDC) override;
    // The theme's part for this view; NULL without one.
    CQKVCalendarTheme::CTOMonthView* GetThemeMonthViewPart();
    COleDateTime GetViewDayDate(int nIndex) override;
    // Made on first access; NULL past the weeks.
    CQKVCalendarMonthViewDay* GetViewDay(int nIndex) override;

    CMonthViewGrid* GetGrid() const { return m_pGrid; }
    // 1 no times, 2 start time, 3 start and end time.
    virtual int GetEventTimeMode() { return m_nEventTimeMode; }
    virtual int GetEventTimeWidth() { return m_nEventTimeWidth; }
    // The widest event time in the event font, measured once per layout (-1 before the first).
    int GetTimeTextWidth() const { return m_nTimeTextWidth; }
    // The sizes of the events' texts last measured.
    CQKVCalendarTextSizeCache& GetTextSizeCache() { return m_textSizeCache; }
    // A number that moves with every layout that places the cells' events anew.
    UINT GetCellsLayoutsCount() const { return m_cellsLayout.GetLayoutsCount(); }
    // The view events its days let go of while they populate, kept to be refilled.
    CQKVCalendarSpareViewEventsT<CQKVCalendarMonthViewEvent>& GetSpareViewEvents() { return m_spareViewEvents; }

    // --- day-header pictures ------------------------------------------------------------------------
    // The locale's day-and-month pictures into the base view's four automatic formats.
    void BuildLocaleDayHeaderFormats();
    // The long and short day-and-month pictures derived from a long-date picture.
    static void DeriveDayHeaderPictures(const CString& strLongDate, CString& strLong, CString& strShort);
    // The long picture for the first of a month (or when asked), else the short one; month and day
    // as "3-7" when the picture gives nothing.
    CString GetDayHeaderText(COleDateTime dtDay, BOOL bLong);
    // The locale's pictures: the short one is format 3, the long one the longest of formats 0..2
    // that fits a column with its margin.
    void CalcDayHeaderFormats(CDC* pDC);
    // Which times single-day events show and the room for one: both times when the end date is shown
    // and they fit half a column, else the start time, else none; the options' flags override.
    void CalcEventTimeLayout(CDC* pDC);
    // Lets receivers of 10663 change a week-day name (when they asked for them).
    virtual void GetItemTextWeekDayHeader(CString* pText, int nWeekDay);

protected:
    friend class CMonthViewGrid;
    // The numbers the layout of the cells hangs on; FALSE when it is not to be kept.
    BOOL GetMonthLayoutKey(CDC* pDC, std::vector<long long>& arKey);
    // Resizes the days to the grid's weeks (new days empty, removed ones released).
    void ResizeDays();

    int m_nEventTimeMode;
    int m_nEventTimeWidth;
    int m_nTimeTextWidth;
    CMonthViewGrid* m_pGrid;
    CQKVCalendarTextSizeCache m_textSizeCache{1 << 17};   // a crowded view measures every event, shown or not
    CQKVCalendarSpareViewEventsT<CQKVCalendarMonthViewEvent> m_spareViewEvents;
    CQKVCalendarLayoutMemo m_cellsLayout;   // what the cells were last laid out with
};
