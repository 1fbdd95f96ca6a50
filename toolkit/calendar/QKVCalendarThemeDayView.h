// The root of a theme's day-view parts: lays out the whole day and work-week view (header and all-day
// heights, the time-scale rows, the widths of the scales and of the day columns) and draws it, days
// last to first and then the time scales. The parts below it (day, group, cells, events, headers,
// time scale) answer the sizes the layout asks for; a missing part makes the layout and the drawing
// stop quietly.
#pragma once

#include "calendar/QKVCalendarThemeDayViewTimeScale.h"
#include "calendar/QKVCalendarThemeParts.h"

class CQKVCalendarDayView;
class CQKVCalendarDayViewDay;
class CQKVCalendarDayViewTimeScale;

// What the day-view layout asks of the parts below it.
class CQKVCalendarTheme::CTODayViewDayGroupCell : public virtual CQKVCalendarThemePart
{
public:
    virtual int CalcMinCellHeight() { return 19; }
};

class CQKVCalendarTheme::CTODayViewDayGroup : public virtual CQKVCalendarThemePart
{
public:
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTODayViewDayGroupCell* GetCellPart() { return NULL; }
    virtual CTOEvent* GetMultiDayEventPart() { return NULL; }
};

class CQKVCalendarTheme::CTODayViewDay : public virtual CQKVCalendarThemePart
{
public:
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTODayViewDayGroup* GetGroupPart() { return NULL; }
};

class CQKVCalendarTheme::CTODayView : public virtual CQKVCalendarThemePart
{
public:
    virtual void AdjustLayout(CDC* pDC, const CRect& rcView);
    virtual void Draw(CDC* pDC);
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTOEvent* GetEventPart() { return NULL; }
    virtual CTODayViewTimeScale* GetTimeScalePart() { return NULL; }
    virtual CTODayViewDay* GetDayPart() { return NULL; }
    // TRUE: a drag offset inside an event is rounded to whole cells.
    virtual BOOL IsCellAlignedDragOffset() { return FALSE; }
    // The smallest row height the time scales and the cells accept; 19 without a DC, view or theme.
    virtual int CalcMinRowHeight(CDC* pDC, CQKVCalendarDayView* pView);

    using CQKVCalendarThemePart::Draw;

protected:
    // The control's day view; NULL without a theme or a control.
    CQKVCalendarDayView* GetView();
};
