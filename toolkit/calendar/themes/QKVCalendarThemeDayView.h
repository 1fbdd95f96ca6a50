// The root of a theme's day-view parts: lays out the whole day and work-week view (header and all-day
// heights, the time-scale rows, the widths of the scales and of the day columns) and draws it, days
// last to first and then the time scales. The parts below it (day, group, cells, events, headers,
// time scale) answer the sizes the layout asks for; a missing part makes the layout and the drawing
// stop quietly.
#pragma once

#include "calendar/themes/QKVCalendarThemeDayViewTimeScale.h"
#include "calendar/themes/QKVCalendarThemeParts.h"
#include "calendar/model/QKVCalendarTypedPtrAutoDelete.h"
#include "calendar/themes/QKVCalendarThemeValues.h"

class CQKVCalendarDayView;
class CQKVCalendarDayViewDay;
class CQKVCalendarDayViewTimeScale;

class CQKVCalendarDayViewEvent;
class CQKVCalendarDayViewGroup;
struct QKV_DAYVIEW_LAYOUT;

// The item of notification 10662 for one cell of a group's time grid.
struct QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS
{
    int nIndex;                              // the row
    DATE dtBeginTime;                        // the cell's date and start plus one second
    BOOL bSelected;                          // in the (not all-day) selection, no event selected
    BOOL bWorkCell;
    CQKVCalendarDayViewGroup* pViewGroup;
};

// A day's layout state: the cursor was over its header when it was last drawn.
#define QKV_DAYVIEW_DAY_HEADER_HOT 0x2

// Expand arrows of a group: the upper and the lower one.
enum { QKV_DAYVIEW_EXPAND_UP = 0x10000, QKV_DAYVIEW_EXPAND_DOWN = 0x20000 };

// One row of a group's time grid.
class CQKVCalendarTheme::CTODayViewDayGroupCell : public virtual CQKVCalendarThemePart
{
public:
    struct QKV_GROUP_CELL_COLOR_SET
    {
        virtual ~QKV_GROUP_CELL_COLOR_SET() {}
        virtual void Serialize(CArchive& ar);
        void DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pcszSection);

        CQKVPaintManagerColor clrBackground;
        CQKVPaintManagerColor clrBorderBottomInHour;
        CQKVPaintManagerColor clrBorderBottomHour;
        CQKVPaintManagerColor clrSelected;
    };

    // The background, and a line above every row but the top one: darker on the hour.
    virtual void DrawCell(CDC* pDC, const CRect& rcCell, QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS* pParams,
                          CQKVPropsStateContext* pContext);
    virtual int CalcMinCellHeight(CDC* /*pDC*/) { return 19; }

    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;

    QKV_GROUP_CELL_COLOR_SET m_clrsetWorkCell;
    QKV_GROUP_CELL_COLOR_SET m_clrsetNonWorkCell;

protected:
    // Steps of the drawing without the notification.
    void DrawCellBackground(CDC* pDC, const CRect& rcCell, QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS* pParams);
    // The colour the cell is filled with.
    COLORREF GetCellBackground(QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS* pParams);
};

// The all-day area of a group.
class CQKVCalendarTheme::CTODayViewDayGroupAllDayEvents : public virtual CQKVCalendarThemePart
{
public:
    // Lets the busy status of the day tint the area for one group; nothing here.
    virtual void ApplyDynamicBackground(CQKVCalendarDayViewGroup* /*pGroup*/) {}

    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;
    using CQKVCalendarThemePart::Draw;

    CQKVPaintManagerColor m_clrBackground;
    CQKVPaintManagerColor m_clrBackgroundSelected;
    CQKVPaintManagerColor m_clrBottomBorder;
};

class CQKVCalendarTheme::CTODayViewDayHeader : public virtual CQKVCalendarTheme::CTOHeader
{
};

class CQKVCalendarTheme::CTODayViewDayGroupHeader : public virtual CQKVCalendarTheme::CTOHeader
{
};

class CQKVCalendarTheme::CTODayViewEvent : public virtual CQKVCalendarTheme::CTOEvent
{
};

// Timed events, with a strip in the colour of their busy status.
class CQKVCalendarTheme::CTODayViewEvent_SingleDay : public virtual CQKVCalendarTheme::CTODayViewEvent
{
public:
    CTODayViewEvent_SingleDay();
    virtual ~CTODayViewEvent_SingleDay();

    virtual CBrush* GetBusyStatusBrush(int nBusyStatus);
    // NULL removes the status's brush: its events get no strip.
    virtual void SetBusyStatusBrush(int nBusyStatus, CBrush* pBrush, BOOL bAutoDelete);
    virtual void DrawShadow(CDC* /*pDC*/, CQKVCalendarDayViewEvent* /*pViewEvent*/) {}
    virtual void InitBusyStatusDefaultBrushes();
    virtual CQKVCalendarViewPartBrushValue* GetBusyStatusBrushValue(int nBusyStatus, BOOL bCreate);

protected:
    // Replaces the tentative pattern with one made from the bitmap resource.
    void LoadTentativePattern(UINT nBitmapID);

    CQKVCalendarTypedPtrAutoDeleteMap<int, CQKVCalendarViewPartBrushValue*> m_mapBusyStatusBrushes;
    CBitmap m_bmpTentativePattern;
    CBrush m_brushTentative;
};

// Events of a day or more in the rows of the all-day area.
class CQKVCalendarTheme::CTODayViewEvent_MultiDay : public virtual CQKVCalendarTheme::CTODayViewEvent
{
public:
    // Moves the rectangle vertically into row nPlace of the all-day area.
    virtual void CalcEventRowRect(CRect* /*pRect*/, int /*nPlace*/) {}
};

// What the day-view layout asks of the parts below it.
class CQKVCalendarTheme::CTODayViewDayGroup : public virtual CQKVCalendarThemePart
{
public:
    virtual void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcGroup);
    virtual BOOL IsDaySelected(CQKVCalendarDayViewGroup* /*pGroup*/) { return FALSE; }
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTODayViewDayGroupAllDayEvents* GetAllDayEventsPart() { return NULL; }
    virtual CTODayViewDayGroupCell* GetCellPart() { return NULL; }
    virtual CTOEvent* GetMultiDayEventPart() { return NULL; }
    virtual CTOEvent* GetSingleDayEventPart() { return NULL; }
    // QKV_DAYVIEW_EXPAND_UP or _DOWN for an arrow under the point (the cursor for NULL), else 0.
    virtual int HitTestExpandArrow(CQKVCalendarDayViewGroup* pGroup, const CPoint* pPoint);
    virtual CRect GetExpandArrowRect(CQKVCalendarDayViewGroup* /*pGroup*/, int /*nArrow*/) { return CRect(0, 0, 0, 0); }
    // The group's own placing of its timed events.
    virtual void AdjustDayEvents(CQKVCalendarDayViewGroup* pGroup, CDC* pDC);

    // Cells, timed events (selected ones on top), the all-day area, the left line, the multi-day
    // events and the header.
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;
    using CQKVCalendarThemePart::Draw;

    CQKVPaintManagerColor m_clrBorderLeft;
};

class CQKVCalendarTheme::CTODayViewDay : public virtual CQKVCalendarThemePart
{
public:
    virtual void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcDay);
    // The part of the day below the header the groups take.
    virtual CRect GetGroupsRect(CQKVCalendarDayViewDay* /*pDay*/, CRect rc) { return rc; }
    virtual void DrawDayBorders(CQKVCalendarDayViewDay* /*pDay*/, CDC* /*pDC*/) {}
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTODayViewDayGroup* GetGroupPart() { return NULL; }

    // The borders, each group with its dynamic colours, then the header.
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemePart::Draw;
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
