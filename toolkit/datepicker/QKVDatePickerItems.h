// The month and day items of a date picker's grid.
//
// A month item holds the rectangles of its parts (title with the two scroll arrows, week-day names,
// week numbers, days) and always 42 day items, six weeks from the first day of week on or before its
// first day, so that hit tests and drawing are bounded loops over a fixed array. It lays itself out in
// the cell the control gives it (the fixed layout: rows of 18 pixels, or the metric layout: the paint
// manager's sizes), answers the presses and moves that start or extend a selection, and draws through
// the paint manager.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/OleDateTime.h>

class CDC;
class CQKVDatePickerControl;
class CQKVDatePickerItemMonth;

class CQKVDatePickerItemDay : public CCmdTarget
{
public:
    CQKVDatePickerItemDay(CQKVDatePickerControl* pControl, CQKVDatePickerItemMonth* pMonth, COleDateTime dtDay);
    virtual ~CQKVDatePickerItemDay() {}

    // Paints the cell through the paint manager; remembers whether anything was drawn.
    virtual void Draw(CDC* pDC);

    // The same year, month and day as the control's today.
    BOOL IsToday(const COleDateTime& dt) const;

    COleDateTime GetDate() const { return m_dtDay; }
    CRect GetRect() const { return m_rcDay; }
    void SetRect(const CRect& rc) { m_rcDay = rc; }
    BOOL IsVisible() const { return m_bVisible; }
    CQKVDatePickerItemMonth* GetMonth() const { return m_pMonth; }
    CQKVDatePickerControl* GetDatePickerControl() const { return m_pControl; }

protected:
    CQKVDatePickerControl* m_pControl;
    CQKVDatePickerItemMonth* m_pMonth;
    COleDateTime m_dtDay;
    CRect m_rcDay;
    BOOL m_bVisible;   // the last Draw painted the cell
};

class CQKVDatePickerItemMonth : public CCmdTarget
{
public:
    enum { DAY_COUNT = 42, FIXED_ROW = 18, YEAR_ZONE = 9 };

    CQKVDatePickerItemMonth(CQKVDatePickerControl* pControl, COleDateTime dtMonth, int nRow, int nCol);
    virtual ~CQKVDatePickerItemMonth();

    virtual void Draw(CDC* pDC);

    int GetDayCount() const { return (int)m_arrDays.GetSize(); }
    CQKVDatePickerItemDay* GetDay(int nIndex) const;
    // The first day whose cell holds the point (only a drawn one with bDrawnOnly), else NULL.
    CQKVDatePickerItemDay* HitTestDay(CPoint point, BOOL bDrawnOnly = TRUE) const;
    // The fixed layout (rows of 18 pixels) or the paint manager's metric layout.
    void AdjustLayout(CRect rcClient, BOOL bFixed);

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT /*nFlags*/, CPoint /*point*/) {}
    void OnMouseMove(UINT nFlags, CPoint point);
    // Sets the hand cursor over the title; FALSE elsewhere.
    BOOL OnSetCursor(CPoint point);

    COleDateTime GetMonth() const { return m_dtMonth; }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    CQKVDatePickerControl* GetDatePickerControl() const { return m_pControl; }

public:
    BOOL m_bShowDaysBefore;
    BOOL m_bShowDaysAfter;
    BOOL m_bShowLeftScroll;
    BOOL m_bShowRightScroll;
    CRect m_rcMonth;
    CRect m_rcHeader;
    CRect m_rcDaysOfWeek;
    CRect m_rcWeekNumbers;
    CRect m_rcDaysArea;
    CRect m_rcLeftScroll;
    CRect m_rcRightScroll;

protected:
    void PopulateDays();
    void LayoutDays(int nLeft, int nTop, int nWidth, int nHeight);
    // The cell under the point among all 42 (on a week number: the first cell of that row); NULL when none.
    CQKVDatePickerItemDay* FindCell(CPoint point, BOOL bWeekNumber) const;
    // The first and last day of the row that holds the day.
    int GetRowOf(CQKVDatePickerItemDay* pDay) const;

    CQKVDatePickerControl* m_pControl;
    int m_nRow;
    int m_nColumn;
    COleDateTime m_dtMonth;
    CArray<CQKVDatePickerItemDay*, CQKVDatePickerItemDay*> m_arrDays;   // one reference each
};
