// The month view's grid: the first shown date, the number of week rows, the week-day header texts and
// the pixel edges of rows and columns. It maps a (week, day) pair to a date, a cell and a day
// rectangle. On Monday-first calendars the weekend may share one column (Saturday on top, Sunday
// below), so a column index differs from the day index there.
//
// The grid reaches its view through the base class only (the control, the editing state and the
// view rectangle), so the month view owns it as CMonthViewGrid and hands it the work that needs the
// days (their collection, their layout and drawing).
#pragma once

#include <framework/CollClasses.h>
#include <framework/Geometry.h>
#include <framework/OleDateTime.h>

class CQKVCalendarView;

class CQKVCalendarMonthViewGrid
{
public:
    explicit CQKVCalendarMonthViewGrid(CQKVCalendarView* pView);
    virtual ~CQKVCalendarMonthViewGrid() {}

    // 6 when the control compresses the weekend (Monday first only), else 7.
    int GetColumnsCount();
    // Days of the week are 1 = Sunday .. 7 = Saturday.
    int GetWeekDayColumn(int nDayOfWeek);
    int GetColumnWeekDay(int nColumn);
    COleDateTime GetDayDate(int nWeek, int nDay);
    CRect GetCellRect(int nWeek, int nColumn, BOOL bWithBorder);
    // The cell of the day; the upper (Saturday) or lower (Sunday) half of a compressed weekend cell.
    CRect GetDayRect(int nWeek, int nDay, BOOL bWithBorder);

    int GetWeeksCount() const { return m_nWeeksCount; }
    // Clamps to 1..64; ends an in-place edit when the count changes. TRUE when the count changed.
    BOOL SetWeeksCount(int nWeeks);
    COleDateTime GetBeginDate() const { return m_dtBeginDate; }
    // Stores the date aligned to the first day of its week, as one view change.
    void SetBeginDate(COleDateTime dtDate);
    // The whole day on or before the date that falls on the first day of the week.
    COleDateTime AlignToWeekStart(COleDateTime dtDate);
    // The week holding the first of the current month: scroll position 49.
    COleDateTime GetScrollBaseDate();
    int GetScrollPos();
    void SetScrollPos(int nPos);
    int GetFirstDayOfWeek() const { return m_nFirstDayOfWeek; }
    // Takes the control's first day (2 without one), keeping the shown rows.
    void UpdateFirstDayOfWeek();

    // Splits the rectangle into rows and columns by successive division, so the remainder pixels go
    // to the last rows and columns.
    void CalcGridLayout(const CRect& rcGrid);
    int GetWeekDayHeaderHeight() const { return m_nWeekDayHeaderHeight; }
    void SetWeekDayHeaderHeight(int nHeight) { m_nWeekDayHeaderHeight = nHeight; }
    CStringArray& GetWeekDayHeaderTexts() { return m_arWeekDayHeaders; }
    const CUIntArray& GetColumnEdges() const { return m_arColumnEdges; }
    const CUIntArray& GetRowEdges() const { return m_arRowEdges; }

protected:
    BOOL IsCompressWeekendDays();

    COleDateTime m_dtBeginDate;
    int m_nWeeksCount;
    int m_nWeekDayHeaderHeight;
    CStringArray m_arWeekDayHeaders;
    CUIntArray m_arColumnEdges;
    CUIntArray m_arRowEdges;
    int m_nFirstDayOfWeek;
    CQKVCalendarView* m_pView;
};
