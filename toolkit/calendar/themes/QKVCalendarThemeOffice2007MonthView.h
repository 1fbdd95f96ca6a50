// The Office 2007 month and week views: the view parts with their header and event settings sources,
// the week-day names row and the week-header column of the month view; the day cells with their
// backgrounds (month parity or work days, selection, busy-status tints and hatches), borders, headers,
// events and expand buttons; the single-day events as rounded boxes with times, subject;location and
// glyphs, and the multi-day events as bars across a week row with continuation ends and arrows.
// Split over QKVCalendarThemeOffice2007MonthView.cpp, QKVCalendarThemeOffice2007MonthViewEvents.cpp.
#pragma once

#include "calendar/themes/QKVCalendarThemeMonthView.h"
#include "calendar/themes/QKVCalendarThemeOffice2007.h"

class CQKVCalendarViewDay;

// The week-day names above the month grid, full or abbreviated as they fit a column.
class CQKVCalendarThemeOffice2007::CTOMonthViewWeekDayHeader : public CQKVCalendarThemeOffice2007::CTOHeader,
                                                               public virtual CQKVCalendarTheme::CTOMonthViewWeekDayHeader
{
public:
    CTOMonthViewWeekDayHeader() : m_bLongDayNamesFit(FALSE), m_bLongWeekendNameFits(FALSE) {}

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    // Sets the grid's header height and whether the full names fit.
    void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcRect) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemeOffice2007::CTOHeader::Draw;
    CTOFormula_MulDivC* GetHeightFormula() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetHeightFormula(); }
    CQKVCalendarThemePart* GetSubPart0() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetSubPart0(); }

    BOOL m_bLongDayNamesFit;
    BOOL m_bLongWeekendNameFits;
    // 0 Sunday .. 6 Saturday, 7 "Saturday/Sunday".
    CStringArray m_arDayNames;
    CStringArray m_arDayNamesAbbr;
};

// The column left of the month grid: each week's dates, turned to run upwards.
class CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader : public CQKVCalendarThemeOffice2007::CTOHeader
{
public:
    CTOMonthViewWeekHeader() : m_rcHeader(0, 0, 0, 0), m_bNumericTexts(FALSE) {}

    // The width of the column: the height of a header with a level caption.
    virtual int CalcWidth(CDC* pDC);
    // which 0 both, 1 the numeric text ("28/6 - 4/7"), 2 with month names ("28 Jun - 4 Jul").
    virtual void FormatWeekTexts(COleDateTime dtWeekStart, CString* pNumeric, CString* pMonthNames, int nWhich);
    // Month first unless the order is 1 (day-month-year); the shared month is given once.
    virtual CString FormatDateRange(const CString& strDay1, const CString& strMonth1, const CString& strDay2,
                                    const CString& strMonth2, const CString& strSeparator, int nDateOrder);

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;
    // Keeps the column and chooses month names while the turned caption fits a week row.
    void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcRect) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemeOffice2007::CTOHeader::Draw;
    // Upwards from the bottom of the text rectangle, centred along it when short; the glyph tops at its left.
    void DrawTextCenter(CDC* pDC, CRect rcRect, int nFlags, LPCTSTR pcszText, int* pnWidth = NULL) override;

    CRect GetColumnRect() const { return m_rcHeader; }
    BOOL IsNumericTexts() const { return m_bNumericTexts; }

    CQKVPaintManagerColor m_clrFreeSpaceBk;

protected:
    CRect m_rcHeader;
    BOOL m_bNumericTexts;
};

class CQKVCalendarThemeOffice2007::CTOMonthViewDayHeader : public CQKVCalendarThemeOffice2007::CTOHeader,
                                                           public virtual CQKVCalendarTheme::CTOMonthViewDayHeader
{
public:
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    // The day number; the first of a month and the first day shown get the view's day-header picture.
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemeOffice2007::CTOHeader::Draw;
    CTOFormula_MulDivC* GetHeightFormula() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetHeightFormula(); }
    CQKVCalendarThemePart* GetSubPart0() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetSubPart0(); }
};

class CQKVCalendarThemeOffice2007::CTOWeekViewDayHeader : public CQKVCalendarThemeOffice2007::CTOHeader,
                                                          public virtual CQKVCalendarTheme::CTOWeekViewDayHeader
{
public:
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;
    // With the older format, the view picks its day-header picture for the first day's width.
    void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcRect) override;
    // The date at the right, in the header format.
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemeOffice2007::CTOHeader::Draw;
    CTOFormula_MulDivC* GetHeightFormula() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetHeightFormula(); }
    CQKVCalendarThemePart* GetSubPart0() override { return CQKVCalendarThemeOffice2007::CTOHeader::GetSubPart0(); }

    CQKVCalendarThemeStringValue m_strHeaderFormat;
    CQKVCalendarThemeBOOLValue m_bUseOffice2003HeaderFormat;
};

// The settings source of a month or week view's event parts; lays an event into its row.
class CQKVCalendarThemeOffice2007::CTOMonthViewEvent : public CQKVCalendarThemeOffice2007::CTOViewEvent,
                                                       public virtual CQKVCalendarTheme::CTOMonthViewEvent
{
public:
    void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcEventMax, int nPlace) override;
    CTOEventIconsToDraw* GetEventIconsToDraw() override { return m_pEventIconsToDraw; }
    CTOFormula_MulDivC* GetHeightFormula() override { return m_pHeightFormula; }
    int CalcMinEventHeight(CDC* pDC) override { return CQKVCalendarThemeOffice2007::CTOEvent::CalcMinEventHeight(pDC); }
    void Serialize(CArchive& ar) override { CQKVCalendarThemeOffice2007::CTOEvent::Serialize(ar); }
    void DoPropExchange(CQKVPropExchange* pPX) override { CQKVCalendarThemeOffice2007::CTOEvent::DoPropExchange(pPX); }
};

class CQKVCalendarThemeOffice2007::CTOWeekViewEvent : public CQKVCalendarThemeOffice2007::CTOViewEvent,
                                                      public virtual CQKVCalendarTheme::CTOWeekViewEvent
{
public:
    void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcEventMax, int nPlace) override;
    CTOEventIconsToDraw* GetEventIconsToDraw() override { return m_pEventIconsToDraw; }
    CTOFormula_MulDivC* GetHeightFormula() override { return m_pHeightFormula; }
    int CalcMinEventHeight(CDC* pDC) override { return CQKVCalendarThemeOffice2007::CTOEvent::CalcMinEventHeight(pDC); }
    void Serialize(CArchive& ar) override { CQKVCalendarThemeOffice2007::CTOEvent::Serialize(ar); }
    void DoPropExchange(CQKVPropExchange* pPX) override { CQKVCalendarThemeOffice2007::CTOEvent::DoPropExchange(pPX); }
};

// Single-day events: a rounded box, the times (text or clocks), subject;location and glyphs.
class CQKVCalendarThemeOffice2007::CTOMonthViewEvent_SingleDay
    : public CQKVCalendarThemeOffice2007::CTOMonthViewEvent,
      public virtual CQKVCalendarTheme::CTOMonthViewEvent_SingleDay
{
public:
    virtual void DrawBackground(CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent);
    // The room the times took; (0, 0) when neither is shown.
    virtual CSize DrawTimes(CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent);
    virtual void DrawTextAndIcons(CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent);

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemePart::Draw;
};

class CQKVCalendarThemeOffice2007::CTOWeekViewEvent_SingleDay
    : public CQKVCalendarThemeOffice2007::CTOWeekViewEvent,
      public virtual CQKVCalendarTheme::CTOWeekViewEvent_SingleDay
{
public:
    virtual void DrawBackground(CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent);
    virtual CSize DrawTimes(CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent);
    virtual void DrawTextAndIcons(CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent);

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemePart::Draw;
};

// Multi-day events: a bar over the days of its piece, squared with an arrow where it goes on.
class CQKVCalendarThemeOffice2007::CTOMonthViewEvent_MultiDay
    : public CQKVCalendarThemeOffice2007::CTOMonthViewEvent,
      public virtual CQKVCalendarTheme::CTOMonthViewEvent_MultiDay
{
public:
    // Start and end times inside the bar of an event of one piece; (0, 0) when none is shown.
    virtual CSize DrawTimes(CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent);

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemePart::Draw;
};

class CQKVCalendarThemeOffice2007::CTOWeekViewEvent_MultiDay
    : public CQKVCalendarThemeOffice2007::CTOWeekViewEvent,
      public virtual CQKVCalendarTheme::CTOWeekViewEvent_MultiDay
{
public:
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarThemePart::Draw;
};

// What the month and week cells share: their colours, the busy-status tint, the drawing of one cell,
// the hot tracking of the header and the expand button, and the click on it.
class CQKVCalendarThemeOffice2007::CTODay : public virtual CQKVCalendarTheme::CTODay
{
public:
    CTODay() : m_clrDynamic(0), m_nDynamicType(-1), m_pHeader(NULL), m_pMultiDayEvent(NULL), m_pSingleDayEvent(NULL) {}

    // Where the expand glyph goes: the day's bottom-right corner, 5 pixels in.
    int HitTestExpandButton(CQKVCalendarViewDay* pViewDay, const CPoint* pPoint = NULL) override;
    using CQKVCalendarTheme::CTODay::HitTestExpandButton;

    // The busy status of the day's dominant event tints the backgrounds (custom values, restored by
    // the view part after the day) or sets a hatch colour.
    virtual void UpdateDynamicColorsImpl(CQKVCalendarViewDay* pViewDay);

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    void OnMouseMove(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    // A click on the expand glyph posts "QKVCalendarUserAction" (expand the day into the day view).
    BOOL OnLButtonDown(CCmdTarget* pObject, UINT nFlags, CPoint point) override;
    using CQKVCalendarThemePart::Draw;

    COLORREF GetDynamicColor() const { return m_clrDynamic; }
    int GetDynamicType() const { return m_nDynamicType; }

    CQKVPaintManagerColor m_clrBorder;
    CQKVPaintManagerColor m_clrTodayBorder;
    CQKVPaintManagerColor m_clrBackgroundLight;
    CQKVPaintManagerColor m_clrBackgroundDark;
    CQKVPaintManagerColor m_clrBackgroundSelected;

protected:
    // What tells the two kinds of cell apart.
    virtual BOOL IsMonthDay() = 0;
    virtual BOOL IsOwnDay(CCmdTarget* pObject) = 0;

    COLORREF m_clrDynamic;
    int m_nDynamicType;
    CTOHeader* m_pHeader;
    CTOEvent* m_pMultiDayEvent;
    CTOEvent* m_pSingleDayEvent;
};

class CQKVCalendarThemeOffice2007::CTOMonthViewDay : public CQKVCalendarThemeOffice2007::CTODay,
                                                     public virtual CQKVCalendarTheme::CTOMonthViewDay
{
public:
    virtual CTOMonthViewDayHeader* GetHeaderPartX() { return m_pHeaderPart; }
    virtual void SetHeaderPart(CTOMonthViewDayHeader* pPart);
    virtual CTOMonthViewEvent_MultiDay* GetMultiDayEventPartX() { return m_pMultiDayEventPart; }
    virtual void SetMultiDayEventPart(CTOMonthViewEvent_MultiDay* pPart);
    virtual CTOMonthViewEvent_SingleDay* GetSingleDayEventPartX() { return m_pSingleDayEventPart; }
    virtual void SetSingleDayEventPart(CTOMonthViewEvent_SingleDay* pPart);
    void UpdateDynamicColors(CQKVCalendarViewDay* pViewDay) { UpdateDynamicColorsImpl(pViewDay); }

    CQKVCalendarTheme::CTOHeader* GetHeaderPart() override;
    CQKVCalendarTheme::CTOEvent* GetMultiDayEventPart() override;
    CQKVCalendarTheme::CTOEvent* GetSingleDayEventPart() override;
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    CQKVCalendarThemePart* GetSubPart2() override;

protected:
    BOOL IsMonthDay() override { return TRUE; }
    BOOL IsOwnDay(CCmdTarget* pObject) override;

    CTOMonthViewDayHeader* m_pHeaderPart = NULL;
    CTOMonthViewEvent_MultiDay* m_pMultiDayEventPart = NULL;
    CTOMonthViewEvent_SingleDay* m_pSingleDayEventPart = NULL;
};

class CQKVCalendarThemeOffice2007::CTOWeekViewDay : public CQKVCalendarThemeOffice2007::CTODay,
                                                    public virtual CQKVCalendarTheme::CTOWeekViewDay
{
public:
    virtual CTOWeekViewDayHeader* GetHeaderPartX() { return m_pHeaderPart; }
    virtual void SetHeaderPart(CTOWeekViewDayHeader* pPart);
    virtual CTOWeekViewEvent_MultiDay* GetMultiDayEventPartX() { return m_pMultiDayEventPart; }
    virtual void SetMultiDayEventPart(CTOWeekViewEvent_MultiDay* pPart);
    virtual CTOWeekViewEvent_SingleDay* GetSingleDayEventPartX() { return m_pSingleDayEventPart; }
    virtual void SetSingleDayEventPart(CTOWeekViewEvent_SingleDay* pPart);

    void UpdateDynamicColors(CQKVCalendarViewDay* pViewDay) override { UpdateDynamicColorsImpl(pViewDay); }
    CQKVCalendarTheme::CTOHeader* GetHeaderPart() override;
    CQKVCalendarTheme::CTOEvent* GetMultiDayEventPart() override;
    CQKVCalendarTheme::CTOEvent* GetSingleDayEventPart() override;
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    CQKVCalendarThemePart* GetSubPart2() override;

protected:
    BOOL IsMonthDay() override { return FALSE; }
    BOOL IsOwnDay(CCmdTarget* pObject) override;

    CTOWeekViewDayHeader* m_pHeaderPart = NULL;
    CTOWeekViewEvent_MultiDay* m_pMultiDayEventPart = NULL;
    CTOWeekViewEvent_SingleDay* m_pSingleDayEventPart = NULL;
};

class CQKVCalendarThemeOffice2007::CTOMonthView : public virtual CQKVCalendarTheme::CTOMonthView
{
public:
    virtual CTOHeader* GetHeaderPartX() { return m_pHeaderPart; }
    virtual void SetHeaderPart(CTOHeader* pPart);
    virtual CTOMonthViewEvent* GetEventPartX() { return m_pEventPart; }
    virtual void SetEventPart(CTOMonthViewEvent* pPart);
    virtual CTOMonthViewWeekDayHeader* GetWeekDayHeaderPartX() { return m_pWeekDayHeaderPart; }
    virtual void SetWeekDayHeaderPart(CTOMonthViewWeekDayHeader* pPart);
    // The week header seen as a header, and as its own class.
    virtual CQKVCalendarTheme::CTOHeader* GetWeekHeaderPart() { return m_pWeekHeaderPart; }
    virtual CTOMonthViewWeekHeader* GetWeekHeaderPartX() { return m_pWeekHeaderPart; }
    virtual void SetWeekHeaderPart(CTOMonthViewWeekHeader* pPart);
    virtual CTOMonthViewDay* GetDayPartX() { return m_pDayPart; }
    virtual void SetDayPart(CTOMonthViewDay* pPart);

    CQKVCalendarTheme::CTOHeader* GetHeaderPart() override;
    CQKVCalendarTheme::CTOMonthViewEvent* GetEventPart() override;
    CQKVCalendarTheme::CTOMonthViewWeekDayHeader* GetWeekDayHeaderPart() override;
    CQKVCalendarTheme::CTOMonthViewDay* GetDayPart() override;
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    CQKVCalendarThemePart* GetSubPart2() override;
    CQKVCalendarThemePart* GetSubPart3() override;
    CQKVCalendarThemePart* GetSubPart4() override;

    // The week-header column off the left, the grid beside it, then the previous/next buttons.
    void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bFlag) override;
    void Draw(CDC* pDC) override;
    using CQKVCalendarTheme::CTOMonthView::Draw;

protected:
    CTOHeader* m_pHeaderPart = NULL;
    CTOMonthViewEvent* m_pEventPart = NULL;
    CTOMonthViewWeekDayHeader* m_pWeekDayHeaderPart = NULL;
    CTOMonthViewWeekHeader* m_pWeekHeaderPart = NULL;
    CTOMonthViewDay* m_pDayPart = NULL;
};

class CQKVCalendarThemeOffice2007::CTOWeekView : public virtual CQKVCalendarTheme::CTOWeekView
{
public:
    virtual CTOWeekViewEvent* GetEventPartX() { return m_pEventPart; }
    virtual void SetEventPart(CTOWeekViewEvent* pPart);
    virtual CTOWeekViewDay* GetDayPartX() { return m_pDayPart; }
    virtual void SetDayPart(CTOWeekViewDay* pPart);

    CQKVCalendarTheme::CTOWeekViewEvent* GetEventPart() override;
    CQKVCalendarTheme::CTOWeekViewDay* GetDayPart() override;
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;

    void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bFlag) override;
    // The days, then the previous/next buttons.
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    using CQKVCalendarTheme::CTOWeekView::Draw;

protected:
    CTOWeekViewEvent* m_pEventPart = NULL;
    CTOWeekViewDay* m_pDayPart = NULL;
};
