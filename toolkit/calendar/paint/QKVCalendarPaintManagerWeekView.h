// The classic paint manager's parts of the week view: the view part paints the background, the divider
// between the two columns and the seven date lines; the event part paints each event.
//
// The week view, its days and events compute every rectangle, text and state; the parts only paint.
// Every operation does nothing without a DC, a paint manager or the model object it needs.
#pragma once

#include "calendar/paint/QKVCalendarPaintManager.h"

class CQKVCalendarWeekView;

class CQKVCalendarPaintManager::CWeekViewPart : public CQKVCalendarViewPart
{
public:
    explicit CWeekViewPart(CQKVCalendarViewPart* pParentPart = NULL)
        : CQKVCalendarViewPart(pParentPart), m_clrSelectedHeaderText(RGB(255, 255, 255)),
          m_clrHeaderText(RGB(0, 0, 0)), m_clrHeaderLine(RGB(128, 128, 128))
    {
    }

    void RefreshMetrics() override;
    virtual void OnDraw(CDC* pDC, CQKVCalendarWeekView* pView);
    // A day's date line; the today look counts only with paint theme 2. Today and selected: the today
    // look, with a highlight piece just wide enough for the date behind it.
    virtual void DrawDayHeader(CDC* pDC, CRect rcDay, int nHeaderHeight, CString strText, BOOL bToday,
                               BOOL bSelected);

    COLORREF m_clrSelectedHeaderText;
    COLORREF m_clrHeaderText;
    COLORREF m_clrHeaderLine;
};

class CQKVCalendarPaintManager::CWeekViewEventPart : public CQKVCalendarViewPart
{
public:
    explicit CWeekViewEventPart(CQKVCalendarViewPart* pParentPart = NULL)
        : CQKVCalendarViewPart(pParentPart), m_clrSelectedText(RGB(255, 255, 255)), m_clrText(RGB(0, 0, 0))
    {
    }

    void RefreshMetrics() override;
    // The fill (white for bars, the label's colour, the highlight when selected), the frame of a bar,
    // its start or end clock, the times of a timed event, the icons and the subject.
    virtual void OnDraw(CDC* pDC, CQKVCalendarViewEvent* pViewEvent);
    virtual void DrawBorder(CDC* pDC, int nLeft, int nTop, int nRight, int nBottom, CQKVCalendarViewEvent* pViewEvent);
    // The start time (and the end time with the end date shown) as the options ask; 0.
    virtual int DrawTimes(CDC* pDC, CQKVCalendarViewEvent* pViewEvent);
    virtual void DrawSubject(CDC* pDC, CQKVCalendarViewEvent* pViewEvent);

    COLORREF m_clrSelectedText;
    COLORREF m_clrText;
};
