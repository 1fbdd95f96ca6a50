// A cell of the week view: a date line over one group holding the day's events of every resource, one
// row each. Unlike the month view, the pieces of a multi-day event are never joined into one bar: each
// day shows its own piece. Rows past the cell's bottom are hidden and make the day show its expand
// sign, whose click switches to the day view.
#pragma once

#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarCellViewGroup.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarViewGroup.h"

class CFont;
class CQKVCalendarWeekView;
class CQKVCalendarWeekViewDay;
class CQKVCalendarWeekViewGroup;

class CQKVCalendarWeekViewEvent : public CQKVCalendarViewEventT<CQKVCalendarWeekViewGroup, QKV_CALENDAR_HITTESTINFO_WEEK_VIEW>
{
public:
    CQKVCalendarWeekViewEvent(CQKVCalendarEvent* pEvent, CQKVCalendarWeekViewGroup* pGroup);

    using CQKVCalendarViewEventT::HitTestEx;
    // Zones: the resize edges of a first (0x600) or last piece (0xA00) and of an all-day bar, the
    // text (0x020); elsewhere on a timed single-day event its move zone (0x010).
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_WEEK_VIEW* pHitTest) override;
    // The subject editor over a bar, the icons centred on the row, and a tooltip when the text is cut.
    void OnPostAdjustLayout() override;
    // Inside the day's events area.
    BOOL IsVisible() override;
    // One row per event: the start time (and the end time with the end date shown) when there is room
    // or the options ask for them, the icons, then the text.
    void AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber) override;
    void AdjustLayout2(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber) override;
    void Draw(CDC* pDC) override;
    // The icons two pixels higher than in the other views.
    int CalcIconsRect(CRect rc) override;
    CFont* GetSubjectEditorFont() override;
    virtual BOOL IsShowEndDate();
    virtual BOOL IsShowTimeAsClocks();

protected:
    CQKVCalendarWeekViewDay* GetWeekDay() const;
    CQKVCalendarWeekView* GetWeekView() const;
};

class CQKVCalendarWeekViewGroup
    : public CQKVCalendarCellViewGroupT<CQKVCalendarWeekViewDay, CQKVCalendarWeekViewEvent,
                                        QKV_CALENDAR_HITTESTINFO_WEEK_VIEW, CQKVCalendarWeekViewGroup>
{
public:
    explicit CQKVCalendarWeekViewGroup(CQKVCalendarWeekViewDay* pViewDay);

    CQKVCalendarWeekViewGroup* GetThisGroup() override { return this; }
    using CQKVCalendarViewGroupT::HitTestEx;
};

class CQKVCalendarWeekViewDay
    : public CQKVCalendarViewDayT<CQKVCalendarWeekView, CQKVCalendarWeekViewGroup,
                                  QKV_CALENDAR_HITTESTINFO_WEEK_VIEW, CQKVCalendarWeekViewDay>
{
public:
    explicit CQKVCalendarWeekViewDay(CQKVCalendarWeekView* pView);

    // A click on the expand sign switches to the day view unless a receiver cancels; under a theme
    // its day part takes the click first.
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    // The theme's day part tracks its hot header and expand glyph, then the groups get the move.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // One group of the day's resources.
    void Populate(COleDateTime dtDayDate) override;
    // The date line at the top, the events area below it. The expand sign stays where the last
    // drawing put it until the next one.
    void AdjustLayout(CDC* pDC, const CRect& rcDay) override;
    // The visible events and, when some are hidden, the expand sign; the view's part draws the line.
    void Draw(CDC* pDC) override;
    using CQKVCalendarViewDayT::HitTestEx;
    // The theme's expand glyph first.
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_WEEK_VIEW* pHitTest) override;
    void FillHitTestEx(QKV_CALENDAR_HITTESTINFO_WEEK_VIEW* pHitTest) override;
    CQKVCalendarWeekViewDay* GetThisDay() override { return this; }
    // Theme layout: the day part places the header and the events.
    virtual void AdjustLayout2(CDC* pDC, const CRect& rcDay);
    // The date in the view's day-header picture; the long automatic pictures get the week-day name.
    virtual CString GetHeaderText();

    // The theme's part for the view's days; NULL without a theme.
    CQKVCalendarTheme::CTOWeekViewDay* GetThemeDayPart();
    // Below the date line and above the room of a theme's expand glyph: what an event must fit in.
    CRect GetEventsRect();

protected:
    // The cell's bottom-right corner, in the look's event font.
    BOOL GetHiddenEventsCountPlace(CFont*& pFont, CRect& rcArea) override;
};
