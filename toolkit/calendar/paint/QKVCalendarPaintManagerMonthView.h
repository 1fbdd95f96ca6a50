// The classic paint manager's parts of the month view: the grid (day cells and grid lines), the row of
// week-day names above it, and the events with each day cell's date line.
//
// The month view, its grid, days and events compute every rectangle, text and state; the parts only
// paint. Every operation does nothing without a DC, a paint manager or the model object it needs.
#pragma once

#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"

class CQKVCalendarMonthView;

class CQKVCalendarPaintManager::CMonthViewGridPart : public CQKVCalendarViewPart
{
public:
    explicit CMonthViewGridPart(CQKVCalendarViewPart* pParentPart = NULL) : CQKVCalendarViewPart(pParentPart) {}

    void RefreshMetrics() override;
    // The day cells, in the background colour for the months of the current month's parity and in
    // the other-month colour for the others (swapped when selected), and the black grid lines.
    virtual void OnDraw(CDC* pDC, CQKVCalendarMonthView* pView);

    CQKVPaintManagerColor m_clrOtherMonth;
};

class CQKVCalendarPaintManager::CMonthViewHeaderPart : public CQKVCalendarPaintManager::CDayMonthViewHeaderPart
{
public:
    explicit CMonthViewHeaderPart(CQKVCalendarViewPart* pParentPart = NULL) : CDayMonthViewHeaderPart(pParentPart) {}

    // One week-day name; the outer edges of the row run its full height.
    virtual void OnDraw(CDC* pDC, CQKVCalendarMonthView* pView, CRect rc, int nColumn, CString strText);
};

class CQKVCalendarPaintManager::CMonthViewEventPart : public CQKVCalendarViewPart
{
public:
    explicit CMonthViewEventPart(CQKVCalendarViewPart* pParentPart = NULL)
        : CQKVCalendarViewPart(pParentPart), m_clrSelectedText(RGB(255, 255, 255)), m_clrMultiDayBorder(RGB(0, 0, 0)),
          m_clrTodayLine(RGB(10, 36, 106))
    {
    }

    void RefreshMetrics() override;
    // A single-day event on its row, or a bar of a multi-day event over the days it joins.
    virtual void OnDraw(CDC* pDC, CQKVCalendarViewEvent* pViewEvent);
    // A day cell's date line; the today look counts only with paint theme 2. Today and selected: the
    // today look, with a highlight piece just wide enough for the date behind it.
    virtual void DrawDayHeader(CDC* pDC, CRect rcHeader, BOOL bToday, BOOL bSelected, CString strText);

    COLORREF m_clrSelectedText;
    COLORREF m_clrMultiDayBorder;
    COLORREF m_clrTodayLine;
    CQKVPaintManagerColorGradient m_grclrDayHeader;

protected:
    void DrawHeaderPiece(CDC* pDC, CRect rc, BOOL bSelected, BOOL bToday);
};
