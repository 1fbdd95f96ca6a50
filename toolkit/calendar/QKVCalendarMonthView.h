// The month view: a block of whole weeks, one row per week and one column per day of the week, under
// a header row of week-day names. Each cell is a month day whose single group stacks the day's events
// in rows; days are made on first access. The view scrolls by weeks around the week of the first of
// the current month, moves the selection with the keys and picks the day-header pictures from the
// locale for the column width.
#pragma once

#include "calendar/QKVCalendarMonthViewDay.h"
#include "calendar/QKVCalendarMonthViewGrid.h"
#include "calendar/QKVCalendarView.h"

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
        // Rows and columns below the header row, every day in its rectangle, then the week bars.
        void AdjustLayout(CDC* pDC);
        // Joins the pieces of a multi-day event within each week: the first piece becomes the master
        // stretched over the following ones (never across a week, nor from Saturday into Sunday).
        void AdjustMultiDayEvents(CDC* pDC);
        // Clamps to 1..64 and resizes the view's days, as one view change.
        void SetWeeksCount(int nWeeks);

    protected:
        CQKVCalendarMonthView* m_pMonthView;
    };

    // Five weeks from the week holding the first of the current month.
    explicit CQKVCalendarMonthView(CQKVCalendarControl* pControl);
    virtual ~CQKVCalendarMonthView();

    void Populate() override;
    void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE) override;
    void ShowDay(const COleDateTime& dtDay, BOOL bSelect = TRUE) override;
    void ScrollV(int nPos, int nPosRequested) override;
    BOOL GetScrollBarInfoV(SCROLLINFO* pSI) override;
    COleDateTime GetViewDayDate(int nIndex) override;
    // Made on first access; NULL past the weeks.
    CQKVCalendarMonthViewDay* GetViewDay(int nIndex) override;

    CMonthViewGrid* GetGrid() const { return m_pGrid; }
    // 1 no times, 2 start time, 3 start and end time.
    virtual int GetEventTimeMode() { return m_nEventTimeMode; }
    virtual int GetEventTimeWidth() { return m_nEventTimeWidth; }

    // --- day-header pictures ------------------------------------------------------------------------
    // The locale's day-and-month pictures into the base view's four automatic formats.
    void BuildLocaleDayHeaderFormats();
    // The long and short day-and-month pictures derived from a long-date picture.
    static void DeriveDayHeaderPictures(const CString& strLongDate, CString& strLong, CString& strShort);
    // The long picture for the first of a month (or when asked), else the short one; month and day
    // as "3-7" when the picture gives nothing.
    CString GetDayHeaderText(COleDateTime dtDay, BOOL bLong);
    // The locale's pictures, long and short taken as formats 0 and 3.
    void CalcDayHeaderFormats(CDC* pDC);

protected:
    friend class CMonthViewGrid;
    // Resizes the days to the grid's weeks (new days empty, removed ones released).
    void ResizeDays();

    int m_nEventTimeMode;
    int m_nEventTimeWidth;
    CMonthViewGrid* m_pGrid;
};
