// What a theme's month and week views are made of: the view parts lay out the whole grid (the month
// view its header row and its weeks, the week view its two columns of cells) and hand each cell to the
// day part, which places the cell's header and its event rows. The base forms lay out only; a theme's
// own forms draw. The header and event kinds below only name what a theme draws for them.
#pragma once

#include "calendar/themes/QKVCalendarThemeParts.h"

class CQKVCalendarMonthView;
class CQKVCalendarMonthViewDay;
class CQKVCalendarWeekView;
class CQKVCalendarWeekViewDay;
class CQKVCalendarViewDay;

class CQKVCalendarTheme::CTOMonthViewWeekDayHeader : public virtual CQKVCalendarTheme::CTOHeader
{
};

class CQKVCalendarTheme::CTOMonthViewDayHeader : public virtual CQKVCalendarTheme::CTOHeader
{
};

class CQKVCalendarTheme::CTOWeekViewDayHeader : public virtual CQKVCalendarTheme::CTOHeader
{
};

class CQKVCalendarTheme::CTOMonthViewEvent : public virtual CQKVCalendarTheme::CTOEvent
{
};

class CQKVCalendarTheme::CTOMonthViewEvent_SingleDay : public virtual CQKVCalendarTheme::CTOMonthViewEvent
{
};

class CQKVCalendarTheme::CTOMonthViewEvent_MultiDay : public virtual CQKVCalendarTheme::CTOMonthViewEvent
{
};

class CQKVCalendarTheme::CTOWeekViewEvent : public virtual CQKVCalendarTheme::CTOEvent
{
};

class CQKVCalendarTheme::CTOWeekViewEvent_SingleDay : public virtual CQKVCalendarTheme::CTOWeekViewEvent
{
};

class CQKVCalendarTheme::CTOWeekViewEvent_MultiDay : public virtual CQKVCalendarTheme::CTOWeekViewEvent
{
};

// A cell of the month or week view and its expand button (shown while events are hidden).
class CQKVCalendarTheme::CTODay : public virtual CQKVCalendarThemePart
{
public:
    // The width of the theme's expand glyph; 0 without a theme.
    virtual int GetExpandButtonWidth();
    // qkvCalendarHitTestDayExpandButton (4) when the point (the cursor for NULL) is on the day's expand
    // glyph, placed in the day rectangle; 0 otherwise and for a day without hidden events.
    virtual int HitTestExpandButton(CQKVCalendarViewDay* pViewDay, const CPoint* pPoint = NULL);
    virtual int HitTestExpandButton(CQKVCalendarViewDay* pViewDay, const CRect& rcGlyph, const CPoint* pPoint);
};

class CQKVCalendarTheme::CTOMonthViewDay : public virtual CQKVCalendarTheme::CTODay
{
public:
    // The header at the top, the events in the rows below it.
    virtual void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcDay);
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTOEvent* GetMultiDayEventPart() { return NULL; }
    virtual CTOEvent* GetSingleDayEventPart() { return NULL; }
};

class CQKVCalendarTheme::CTOWeekViewDay : public virtual CQKVCalendarTheme::CTODay
{
public:
    // As the month day's, and the header lays itself out too.
    virtual void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcDay);
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTOEvent* GetMultiDayEventPart() { return NULL; }
    virtual CTOEvent* GetSingleDayEventPart() { return NULL; }
    // Whether the day's middle lies right of the view's middle.
    virtual BOOL IsRightColumnDay(CQKVCalendarViewDay* pViewDay);
    // Lets the busy status of the day tint its background for one drawing; nothing here.
    virtual void UpdateDynamicColors(CQKVCalendarViewDay* /*pViewDay*/) {}
};

class CQKVCalendarTheme::CTOMonthView : public virtual CQKVCalendarThemePart
{
public:
    // The header row, the grid below it, each day in its cell, then the week bars.
    virtual void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bFlag);
    // The header row, then the days from the last to the first, so a bar is drawn over the days it
    // stretches across.
    virtual void Draw(CDC* pDC);
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTOMonthViewEvent* GetEventPart() { return NULL; }
    virtual CTOMonthViewWeekDayHeader* GetWeekDayHeaderPart() { return NULL; }
    virtual CTOMonthViewDay* GetDayPart() { return NULL; }

    using CQKVCalendarThemePart::Draw;

protected:
    // The control's month view with its grid; NULL on any missing link.
    CQKVCalendarMonthView* GetView();
};

class CQKVCalendarTheme::CTOWeekView : public virtual CQKVCalendarThemePart
{
public:
    // Two columns of three rows; the last cell of the right column holds two days, one above the other.
    virtual void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bFlag);
    // The days from the first to the last.
    virtual void Draw(CDC* pDC);
    virtual CTOWeekViewEvent* GetEventPart() { return NULL; }
    virtual CTOWeekViewDay* GetDayPart() { return NULL; }
    // The view, as Draw (DC) draws it.
    void Draw(CCmdTarget* /*pObject*/, CDC* pDC) override { Draw(pDC); }

protected:
    CQKVCalendarWeekView* GetView();
};

// The row height both kinds of event of a day part need.
int QKVCalcEventRowHeight(CDC* pDC, CQKVCalendarTheme::CTOEvent* pSingleDay, CQKVCalendarTheme::CTOEvent* pMultiDay);
