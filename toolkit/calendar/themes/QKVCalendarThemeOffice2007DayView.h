// The Office 2007 day-view parts: the view part with its header, event and time-scale settings
// sources and the day part; the day with its borders, header and group; the group with its header,
// all-day area, cells, multi-day and timed event parts, expand arrows and the Office 2007 placing of
// timed events. Each part copies its settings from the one above it in the chain (theme, view part,
// day part) when the metrics are refreshed, so changing the theme's header or event part reaches
// every day-view header or event.
#pragma once

#include "calendar/themes/QKVCalendarThemeDayView.h"
#include "calendar/themes/QKVCalendarThemeDayViewPlaceBuilder.h"
#include "calendar/themes/QKVCalendarThemeOffice2007.h"

// Each channel c becomes c + trunc(factor * c^exponent), kept to 0..255.
COLORREF AdjustColorPow(COLORREF clr, double dFactor, double dExponent);

class CQKVCalendarThemeOffice2007::CTODayViewHeader : public CQKVCalendarThemeOffice2007::CTOHeader
{
public:
    // Only a settings source: it draws nothing.
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void Draw(CDC*, CRect, int, LPCTSTR, LPCTSTR, LPCTSTR) override {}
    using CQKVCalendarThemePart::Draw;
};

class CQKVCalendarThemeOffice2007::CTODayViewDayHeader : public CQKVCalendarThemeOffice2007::CTOHeader,
                                                         public virtual CQKVCalendarTheme::CTODayViewDayHeader
{
public:
    // How much of the weekday name the headers show.
    enum { qkvWeekDayNone = 0, qkvWeekDayAbbreviated = 1, qkvWeekDayFull = 2 };

    CTODayViewDayHeader() : m_nWeekDayFormat(qkvWeekDayNone) {}

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;
    // Chooses the weekday form once, from the first day's width.
    void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcRect) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemeOffice2007::CTOHeader::Draw;
    CTOFormula_MulDivC* GetHeightFormula() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetHeightFormula(); }
    CQKVCalendarThemePart* GetSubPart0() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetSubPart0(); }

    int GetWeekDayFormat() const { return m_nWeekDayFormat; }

    CQKVCalendarThemeBOOLValue m_bUseOffice2003HeaderFormat;

protected:
    int m_nWeekDayFormat;
};

class CQKVCalendarThemeOffice2007::CTODayViewDayGroupHeader : public CQKVCalendarThemeOffice2007::CTOHeader,
                                                              public virtual CQKVCalendarTheme::CTODayViewDayGroupHeader
{
public:
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemeOffice2007::CTOHeader::Draw;
    CTOFormula_MulDivC* GetHeightFormula() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetHeightFormula(); }
    CQKVCalendarThemePart* GetSubPart0() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetSubPart0(); }
};

// The settings source of the day view's event parts, with the icons and the height they share.
class CQKVCalendarThemeOffice2007::CTODayViewEvent : public CQKVCalendarThemeOffice2007::CTOViewEvent,
                                                     public virtual CQKVCalendarTheme::CTODayViewEvent
{
public:
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    CTOEventIconsToDraw* GetEventIconsToDraw() override { return m_pEventIconsToDraw; }
    CTOFormula_MulDivC* GetHeightFormula() override { return m_pHeightFormula; }
    int CalcMinEventHeight(CDC* pDC) override { return CQKVCalendarThemeOffice2007::CTOEvent::CalcMinEventHeight(pDC); }
    void Serialize(CArchive& ar) override { CQKVCalendarThemeOffice2007::CTOEvent::Serialize(ar); }
    void DoPropExchange(CQKVPropExchange* pPX) override { CQKVCalendarThemeOffice2007::CTOEvent::DoPropExchange(pPX); }

protected:
    // The view part's "Event", the source of the single-day and multi-day parts; NULL without one.
    CTODayViewEvent* GetViewEventPart();
};

class CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay : public CQKVCalendarThemeOffice2007::CTODayViewEvent,
                                                               public virtual CQKVCalendarTheme::CTODayViewEvent_SingleDay
{
public:
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    // Column and vertical extent from the place the place builder gave the event.
    void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcEventMax, int nPlaceNumber) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    void DrawShadow(CDC* pDC, CQKVCalendarDayViewEvent* pViewEvent) override;
    // Busy events get no strip; tentative ones the Office 2007 hatch.
    void InitBusyStatusDefaultBrushes() override;
    using CQKVCalendarThemePart::Draw;

    // While a group lays its timed events out one after another, the rows they are measured against
    // are read once (the group does not change meanwhile).
    class CGroupRowsScope
    {
    public:
        CGroupRowsScope(CTODayViewEvent_SingleDay* pPart, CQKVCalendarDayViewGroup* pGroup);
        ~CGroupRowsScope();

    private:
        CTODayViewEvent_SingleDay* m_pPart;
    };

protected:
    // Wholly outside the group's visible rows, shadow included.
    BOOL IsOutOfSight(CQKVCalendarDayViewEvent* pViewEvent, const CRect& rcEvent);

    // What AdjustLayout reads of the group's rows and the view's scale.
    struct SGroupRows
    {
        CQKVCalendarDayViewGroup* pGroup;
        CRect rcTopCell, rcFirst, rcLast;
        DATE dtTop;
        double dInterval;
    };
    // The rows of pGroup: the scope's when one is open for it, else read now into *pRows.
    const SGroupRows& GetGroupRows(CQKVCalendarDayViewGroup* pGroup, CQKVCalendarDayView* pView, SGroupRows* pRows);
    SGroupRows m_rows = {};
};

class CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay : public CQKVCalendarThemeOffice2007::CTODayViewEvent,
                                                              public virtual CQKVCalendarTheme::CTODayViewEvent_MultiDay
{
public:
    // Draws the date beside the arrow when the bar is wide enough; *pRect gets where it went.
    virtual BOOL DrawFromText(CDC* pDC, CQKVCalendarViewEvent* pViewEvent, CThemeFontColorSetValue* pSet, CRect* pRect,
                              int x);
    virtual BOOL DrawToText(CDC* pDC, CQKVCalendarViewEvent* pViewEvent, CThemeFontColorSetValue* pSet, CRect* pRect,
                            int x);
    // 1 the start ("From"), 2 the end ("To"), formatted with the part's pictures.
    virtual CString FormatFromToText(CQKVCalendarViewEvent* pViewEvent, int nWhich);

    void CalcEventRowRect(CRect* pRect, int nPlace) override;
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;
    void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcEventMax, int nPlaceNumber) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemePart::Draw;

    CQKVCalendarThemeStringValue m_strDateFormatFrom;
    CQKVCalendarThemeStringValue m_strDateFormatTo;
    // Lets the dates show on bars three (not six) date widths wide.
    CQKVCalendarThemeBOOLValue m_bAllowNarrowFromToDates;

protected:
    BOOL DrawFromToText(CDC* pDC, CQKVCalendarViewEvent* pViewEvent, CThemeFontColorSetValue* pSet, CRect* pRect,
                        int x, BOOL bFrom);
};

class CQKVCalendarThemeOffice2007::CTODayViewDayGroupCell : public virtual CQKVCalendarTheme::CTODayViewDayGroupCell
{
public:
    CTODayViewDayGroupCell() : m_clrHatch((COLORREF)-1) {}

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    // Tinted by the busy status of the timed multi-day event that covers the cell; tentative time is
    // hatched.
    void DrawCell(CDC* pDC, const CRect& rcCell, QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS* pParams,
                  CQKVPropsStateContext* pContext) override;
    int CalcMinCellHeight(CDC* /*pDC*/) override { return 23; }

protected:
    COLORREF m_clrHatch;
};

class CQKVCalendarThemeOffice2007::CTODayViewDayGroupAllDayEvents
    : public virtual CQKVCalendarTheme::CTODayViewDayGroupAllDayEvents
{
public:
    CTODayViewDayGroupAllDayEvents() : m_nDynBusyStatus(-1), m_clrHatch(0) {}

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void ApplyDynamicBackground(CQKVCalendarDayViewGroup* pGroup) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemePart::Draw;

protected:
    int m_nDynBusyStatus;
    COLORREF m_clrHatch;
};

class CQKVCalendarThemeOffice2007::CTODayViewDayGroup : public virtual CQKVCalendarTheme::CTODayViewDayGroup
{
public:
    CTODayViewDayGroup()
        : m_pHeaderPart(NULL), m_pAllDayEventsPart(NULL), m_pCellPart(NULL), m_pMultiDayEventPart(NULL),
          m_pSingleDayEventPart(NULL)
    {
    }

    virtual CTODayViewDayGroupHeader* GetHeaderPartX() { return m_pHeaderPart; }
    virtual void SetHeaderPart(CTODayViewDayGroupHeader* pPart);
    virtual CTODayViewDayGroupAllDayEvents* GetAllDayEventsPartX() { return m_pAllDayEventsPart; }
    virtual void SetAllDayEventsPart(CTODayViewDayGroupAllDayEvents* pPart);
    virtual CTODayViewDayGroupCell* GetCellPartX() { return m_pCellPart; }
    virtual void SetCellPart(CTODayViewDayGroupCell* pPart);
    virtual CTODayViewEvent_MultiDay* GetMultiDayEventPartX() { return m_pMultiDayEventPart; }
    virtual void SetMultiDayEventPart(CTODayViewEvent_MultiDay* pPart);
    virtual CTODayViewEvent_SingleDay* GetSingleDayEventPartX() { return m_pSingleDayEventPart; }
    virtual void SetSingleDayEventPart(CTODayViewEvent_SingleDay* pPart);

    CQKVCalendarTheme::CTOHeader* GetHeaderPart() override;
    CQKVCalendarTheme::CTODayViewDayGroupAllDayEvents* GetAllDayEventsPart() override;
    CQKVCalendarTheme::CTODayViewDayGroupCell* GetCellPart() override;
    CQKVCalendarTheme::CTOEvent* GetMultiDayEventPart() override;
    CQKVCalendarTheme::CTOEvent* GetSingleDayEventPart() override;
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    CQKVCalendarThemePart* GetSubPart2() override;
    CQKVCalendarThemePart* GetSubPart3() override;
    CQKVCalendarThemePart* GetSubPart4() override;

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    // The base drawing, then the expand arrows (not when printing).
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    void OnMouseMove(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    // A click on an expand arrow posts "QKVCalendarUserAction" to the control.
    BOOL OnLButtonDown(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    BOOL IsDaySelected(CQKVCalendarDayViewGroup* pGroup) override;
    CRect GetExpandArrowRect(CQKVCalendarDayViewGroup* pGroup, int nArrow) override;
    // Places the timed events with the place builder, then lays each out in its place.
    void AdjustDayEvents(CQKVCalendarDayViewGroup* pGroup, CDC* pDC) override;
    using CQKVCalendarThemePart::Draw;

protected:
    CTODayViewDayGroupHeader* m_pHeaderPart;
    CTODayViewDayGroupAllDayEvents* m_pAllDayEventsPart;
    CTODayViewDayGroupCell* m_pCellPart;
    CTODayViewEvent_MultiDay* m_pMultiDayEventPart;
    CTODayViewEvent_SingleDay* m_pSingleDayEventPart;
    // Kept, so that it remembers its answers from one layout to the next.
    CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder m_placeBuilder;
};

class CQKVCalendarThemeOffice2007::CTODayViewDay : public virtual CQKVCalendarTheme::CTODayViewDay
{
public:
    CTODayViewDay() : m_pHeaderPart(NULL), m_pGroupPart(NULL) {}

    virtual CTODayViewDayHeader* GetHeaderPartX() { return m_pHeaderPart; }
    virtual void SetHeaderPart(CTODayViewDayHeader* pPart);
    virtual CTODayViewDayGroup* GetGroupPartX() { return m_pGroupPart; }
    virtual void SetGroupPart(CTODayViewDayGroup* pPart);

    CQKVCalendarTheme::CTOHeader* GetHeaderPart() override;
    CQKVCalendarTheme::CTODayViewDayGroup* GetGroupPart() override;
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    // Room for a border of 2 pixels (today) or 1 at the sides and 1 at the bottom.
    CRect GetGroupsRect(CQKVCalendarDayViewDay* pDay, CRect rc) override;
    void DrawDayBorders(CQKVCalendarDayViewDay* pDay, CDC* pDC) override;

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    void OnMouseMove(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    using CQKVCalendarThemePart::Draw;

    BOOL IsToday(CQKVCalendarDayViewDay* pDay);
    COLORREF GetBorderColor(CQKVCalendarDayViewDay* pDay);

    CQKVPaintManagerColor m_clrBorder;
    CQKVPaintManagerColor m_clrTodayBorder;

protected:
    CTODayViewDayHeader* m_pHeaderPart;
    CTODayViewDayGroup* m_pGroupPart;
};

class CQKVCalendarThemeOffice2007::CTODayView : public virtual CQKVCalendarTheme::CTODayView
{
public:
    CTODayView() : m_pHeaderPart(NULL), m_pEventPart(NULL), m_pTimeScalePart(NULL), m_pDayPart(NULL) {}

    virtual CTODayViewHeader* GetHeaderPartX() { return m_pHeaderPart; }
    virtual void SetHeaderPart(CTODayViewHeader* pPart);
    virtual CTODayViewEvent* GetEventPartX() { return m_pEventPart; }
    virtual void SetEventPart(CTODayViewEvent* pPart);
    virtual CTODayViewTimeScale* GetTimeScalePartX() { return m_pTimeScalePart; }
    virtual void SetTimeScalePart(CTODayViewTimeScale* pPart);
    virtual CTODayViewDay* GetDayPartX() { return m_pDayPart; }
    virtual void SetDayPart(CTODayViewDay* pPart);

    CQKVCalendarTheme::CTOHeader* GetHeaderPart() override;
    CQKVCalendarTheme::CTOEvent* GetEventPart() override;
    CQKVCalendarTheme::CTODayViewTimeScale* GetTimeScalePart() override;
    CQKVCalendarTheme::CTODayViewDay* GetDayPart() override;
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    CQKVCalendarThemePart* GetSubPart2() override;
    CQKVCalendarThemePart* GetSubPart3() override;
    BOOL IsCellAlignedDragOffset() override { return TRUE; }
    // The base forms, then the theme's previous/next event buttons.
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void AdjustLayout(CDC* pDC, const CRect& rcView) override;
    void Draw(CDC* pDC) override;
    using CQKVCalendarTheme::CTODayView::Draw;

protected:
    CTODayViewHeader* m_pHeaderPart;
    CTODayViewEvent* m_pEventPart;
    CTODayViewTimeScale* m_pTimeScalePart;
    CTODayViewDay* m_pDayPart;
};
