// The classic paint manager's parts of the day and work-week views: the time-scale column (caption,
// hour and row labels, current-time marker, expand signs), the time cells of the groups (working and
// non-working hours), the day and group headers, the all-day area and the events.
//
// The day view and its days, groups and events compute every rectangle and text; the parts only
// paint. Every operation does nothing without a DC, a paint manager or the model object it needs.
#pragma once

#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/paint/QKVCalendarPaintManager.h"

class CQKVCalendarView;
class CQKVCalendarViewDay;
class CQKVCalendarViewGroup;
class CQKVCalendarViewEvent;

class CQKVCalendarPaintManager::CDayViewTimeScaleHeaderPart : public CQKVCalendarViewPart
{
public:
    explicit CDayViewTimeScaleHeaderPart(CQKVCalendarViewPart* pParentPart = NULL) : CQKVCalendarViewPart(pParentPart) {}

    // The scale's caption, left-aligned at the bottom.
    virtual void OnDraw(CDC* pDC, CQKVCalendarView* pView, CRect rc, CString strText);
    // The current-time line at y, or with bDrawBand the today band above it (only while a Windows
    // visual style gives the Office 2003 colours).
    virtual void DrawNowLine(CDC* pDC, CQKVCalendarView* pView, CRect rc, int y, BOOL bDrawBand);
    // The arrows for events hidden above and below the visible rows.
    virtual void DrawExpandSigns(CDC* pDC, CQKVCalendarView* pView, const CRect& rcTSHours);
};

class CQKVCalendarPaintManager::CDayViewTimeScaleCellPart : public CQKVCalendarPaintManager::CDayViewTimeScaleHeaderPart
{
public:
    explicit CDayViewTimeScaleCellPart(CQKVCalendarViewPart* pParentPart = NULL)
        : CDayViewTimeScaleHeaderPart(pParentPart), m_nHourWidth(0), m_nMinWidth(0)
    {
    }

    void RefreshMetrics() override;

    // The caption width plus the hour width in a font fitted to one hour (at least "88") plus 17;
    // at least 42. Keeps both widths for drawing.
    int CalcWidth(CDC* pDC, const CString& strHour, const CString& strMin, int nHourHeight, int& nWidth);
    // Scales the hour font so that "88" fits the rectangle less 6 by 13 pixels.
    void AdjustHourFont(CDC* pDC, CRect rcCell);
    // One row with one label.
    virtual void DrawCell(CDC* pDC, CRect rc, CString strText, BOOL bFillBackground = TRUE);
    // One hour of nRowPerHour rows: the large hour, the minutes and the inner row lines.
    virtual void DrawHourCell(CDC* pDC, CRect rc, CString strHour, CString strMin, int nRowPerHour,
                              BOOL bFillBackground = TRUE);

    CQKVCalendarViewPartFontValue m_fntTimeScaleHour;
    int m_nHourWidth;
    int m_nMinWidth;
};

class CQKVCalendarPaintManager::CDayViewCellPart : public CQKVCalendarViewPart
{
public:
    explicit CDayViewCellPart(CQKVCalendarViewPart* pParentPart = NULL) : CQKVCalendarViewPart(pParentPart) {}

    // The background of the cell: the highlight when selected, else this part's background.
    virtual void GetParams(CQKVCalendarViewGroup* pViewGroup, QKV_CALENDAR_DAYVIEWCELL_PARAMS* pCellParams);
    virtual void OnDraw(CDC* pDC, CQKVCalendarViewGroup* pViewGroup, CRect rc,
                        const QKV_CALENDAR_DAYVIEWCELL_PARAMS& cellParams);

    CQKVPaintManagerColor m_clrPattern;
    CQKVPaintManagerColor m_clrRowLine;
    CQKVPaintManagerColor m_clrHourLine;

protected:
    // The 50 % pattern, made once: its colours come from the DC at each fill.
    CBrush m_brPattern;
};

class CQKVCalendarPaintManager::CDayViewWorkCellPart : public CQKVCalendarPaintManager::CDayViewCellPart
{
public:
    explicit CDayViewWorkCellPart(CQKVCalendarViewPart* pParentPart = NULL) : CDayViewCellPart(pParentPart) {}
    void RefreshMetrics() override;
};

class CQKVCalendarPaintManager::CDayViewNonworkCellPart : public CQKVCalendarPaintManager::CDayViewCellPart
{
public:
    explicit CDayViewNonworkCellPart(CQKVCalendarViewPart* pParentPart = NULL) : CDayViewCellPart(pParentPart) {}
    void RefreshMetrics() override;
};

class CQKVCalendarPaintManager::CDayMonthViewHeaderPart : public CQKVCalendarViewPart
{
public:
    explicit CDayMonthViewHeaderPart(CQKVCalendarViewPart* pParentPart = NULL) : CQKVCalendarViewPart(pParentPart) {}

    void RefreshMetrics() override;
    // Centred on one line when the text fits, else left-aligned (right-aligned when asked).
    void DrawHeaderText(CDC* pDC, const CString& strText, CRect rc, UINT nFormat);

    CQKVPaintManagerColor m_clrLightLine;

protected:
    // The edges of a header: a light top line, a light left and a shadowed right edge, full height at
    // the ends of a row and shortened between headers.
    void DrawHeaderLines(CDC* pDC, const CRect& rc, BOOL bFirst, BOOL bLast);
};

class CQKVCalendarPaintManager::CDayViewHeaderPart : public CQKVCalendarPaintManager::CDayMonthViewHeaderPart
{
public:
    explicit CDayViewHeaderPart(CQKVCalendarViewPart* pParentPart = NULL) : CDayMonthViewHeaderPart(pParentPart) {}

    virtual void OnDraw(CDC* pDC, CQKVCalendarViewDay* pViewDay, CRect rc, CString strHeader);
};

class CQKVCalendarPaintManager::CDayViewGroupHeaderPart : public CQKVCalendarPaintManager::CDayMonthViewHeaderPart
{
public:
    explicit CDayViewGroupHeaderPart(CQKVCalendarViewPart* pParentPart = NULL) : CDayMonthViewHeaderPart(pParentPart) {}

    virtual void OnDraw(CDC* pDC, CQKVCalendarViewGroup* pViewGroup, CRect rc, CString strHeader);
};

class CQKVCalendarPaintManager::CDayViewAllDayEventsPart : public CQKVCalendarViewPart
{
public:
    explicit CDayViewAllDayEventsPart(CQKVCalendarViewPart* pParentPart = NULL) : CQKVCalendarViewPart(pParentPart) {}

    void RefreshMetrics() override;
    virtual void OnDraw(CDC* pDC, CQKVCalendarViewGroup* pViewGroup, CRect rc, BOOL bSelected);
};

class CQKVCalendarPaintManager::CDayViewEventPart : public CQKVCalendarViewPart
{
public:
    explicit CDayViewEventPart(CQKVCalendarViewPart* pParentPart = NULL) : CQKVCalendarViewPart(pParentPart) {}

    void RefreshMetrics() override;
    // A timed event in the time grid, or a piece of a multi-day event in the all-day area.
    virtual void OnDraw(CDC* pDC, CQKVCalendarViewEvent* pViewEvent);

protected:
    // The box, strip and bar frame of a timed event rc whose bar is rcFrame, with fewer fills; FALSE,
    // with nothing drawn, for a shape that they would not draw exactly.
    BOOL DrawTimedEventBox(CDC* pDC, const CRect& rc, const CRect& rcFrame, COLORREF clrBackground, COLORREF clrLine,
                           COLORREF clrStrip);

private:
    // The steps of OnDraw, in order, and what they share.
    struct CEventDraw;
    BOOL BeginEventDraw(CDC* pDC, CQKVCalendarViewEvent* pViewEvent, CEventDraw& d);
    void MakeEventTexts(CEventDraw& d);
    void DrawEventBox(CDC* pDC, CEventDraw& d);
    void DrawMultiDayEnds(CDC* pDC, CEventDraw& d);
    void PlaceMultiDayText(CDC* pDC, CEventDraw& d);
    void DrawBusyStrip(CDC* pDC, CEventDraw& d);
    void DrawSelectionOrShadow(CDC* pDC, CEventDraw& d);
    void PlaceTimedText(CDC* pDC, CEventDraw& d);
    void DrawEventTexts(CDC* pDC, CEventDraw& d);
};
