// The vertical time ruler at the left of the day view. The view owns two: the main scale, which labels
// the rows in the current time zone and may carry the current-time marker, and the optional second
// scale left of it, which labels the same rows shifted to another zone. A scale formats its labels in
// the calendar's locale, measures its width, answers hit tests on its rows (both scales answer the
// same row times) and draws itself through the paint manager's time-scale parts.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Geometry.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

class CDC;
class CQKVCalendarDayView;
struct QKV_CALENDAR_HITTESTINFO_DAY_VIEW;

// What a layout leaves in a time scale: the whole column, the part beside the time rows (below the
// all-day area) and the column's left edge when it was laid out.
struct QKV_DAYVIEW_TIMESCALE_LAYOUT
{
    CRect m_rcTimeZone;
    CRect m_rcHeader;
    int m_nXPosition;
};

class CQKVCalendarDayViewTimeScale : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarDayViewTimeScale)

public:
    CQKVCalendarDayViewTimeScale(CQKVCalendarDayView* pView, BOOL bVisible = TRUE, BOOL bDrawNowLine = TRUE);
    virtual ~CQKVCalendarDayViewTimeScale();

    // Rows rectangle and the current-time marker decision; nothing without a view or DC.
    virtual void AdjustLayout(CDC* pDC);
    // The label of a time: "8 am" style (hour and the lower-case designator) in the 12-hour form for a
    // whole hour when asked or at 12 o'clock, else hour, the locale's separator and minutes.
    virtual CString FormatTime(COleDateTime dtTime, BOOL bShowDesignator, CString& strHour, CString& strMin);
    virtual BOOL IsCurrentTimeMarkerAllowed() { return m_bDrawNowLineDyn; }
    virtual CRect& GetRect() { return m_Layout.m_rcTimeZone; }

    void SetCaption(LPCTSTR pcszCaption) { m_strCaption = pcszCaption; }
    CString GetCaption() const { return m_strCaption; }
    // The view's interval; one minute without a view.
    COleDateTimeSpan GetScaleInterval();
    // The widest of the 00:00 and 12:00 labels as the paint manager measures them; the last width
    // when it cannot measure.
    int CalcWidth(CDC* pDC);
    int GetWidth() const { return m_nWidth; }
    // Moves the column by a horizontal scroll position from where the layout put it.
    void MoveBy(int nXPosition);
    // A row of the time rows: its time of day (on 1899-12-30) with code 0x1000 in the record.
    BOOL HitTest(QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest);
    void Draw(CDC* pDC);

    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL bVisible) { m_bVisible = bVisible; }
    // Minutes added to the labels (0 for the main scale): the offset at the start of the day shown, and the one in
    // force at a time of that day, which differs from a change of offset on (a daylight-saving change).
    int GetTimeOffset() const { return m_nTimeOffsetMinutes; }
    int GetTimeOffsetAt(const COleDateTime& dtTimeOfDay) const;
    // The time a row's label shows: the row's time and the offset in force then.
    COleDateTime GetLabelTime(const COleDateTime& dtTimeOfDay) const;
    void SetTimeOffset(int nMinutes)
    {
        m_nTimeOffsetMinutes = nMinutes;
        m_nOffsetChangeMinute = -1;
    }
    // From that minute of the day shown on, the offset is the one given.
    void SetTimeOffsetChange(int nFromMinute, int nMinutesAfter)
    {
        m_nOffsetChangeMinute = nFromMinute;
        m_nTimeOffsetAfter = nMinutesAfter;
    }
    BOOL IsDrawCurrentTimeMarker() const { return m_bDrawNowLine; }
    QKV_DAYVIEW_TIMESCALE_LAYOUT& GetLayout() { return m_Layout; }
    CQKVCalendarDayView* GetView() const { return m_pView; }

protected:
    BOOL m_bDrawNowLineDyn;   // the scale may draw the marker
    QKV_DAYVIEW_TIMESCALE_LAYOUT m_Layout;
    CQKVCalendarDayView* m_pView;
    CString m_strCaption;
    int m_nTimeOffsetMinutes;
    int m_nOffsetChangeMinute;   // -1: the offset holds all day
    int m_nTimeOffsetAfter;
    BOOL m_bVisible;
    int m_nWidth;
    BOOL m_bDrawNowLine;   // decided by the last layout
};

// Whole seconds of a span, rounded by half a second and kept in the int range.
int AFXAPI GetSpanTotalSeconds(const COleDateTimeSpan& span);
// Whole hours of a span, rounded by half a second.
int AFXAPI GetSpanTotalHours(const COleDateTimeSpan& span);
