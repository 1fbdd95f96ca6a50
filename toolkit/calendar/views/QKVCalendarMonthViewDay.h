// A cell of the month view, its one group holding the day's events of every resource, and the month
// form of a view event: one row per event under the day's header. Rows past the cell's bottom are
// hidden and make the day show its expand sign, whose click switches to the day view.
#pragma once

#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarCellViewGroup.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarViewGroup.h"

#include <vector>

class CFont;
class CQKVCalendarMonthView;
class CQKVCalendarMonthViewDay;
class CQKVCalendarMonthViewGroup;

class CQKVCalendarMonthViewEvent : public CQKVCalendarViewEventT<CQKVCalendarMonthViewGroup, QKV_CALENDAR_HITTESTINFO_MONTH_VIEW>
{
public:
    CQKVCalendarMonthViewEvent(CQKVCalendarEvent* pEvent, CQKVCalendarMonthViewGroup* pGroup);

    using CQKVCalendarViewEventT::HitTestEx;
    // Zones: the left resize edge of a first piece (0x600), the right one of a last piece (0xA00),
    // the time of a single-day event (0x010), else the text (0x020).
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_MONTH_VIEW* pHitTest) override;
    // Inside the day's events area.
    BOOL IsVisible() override;
    void AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber) override;
    void AdjustLayout2(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber) override;
    // Through the classic month-view event part; a slave is drawn by its master's bar.
    void Draw(CDC* pDC) override;
    // A tooltip when the text is cut short, for a single-day event or a bar's master.
    void OnPostAdjustLayout() override;
    CFont* GetSubjectEditorFont() override;
    virtual BOOL IsShowTimeAsClocks();

protected:
    CQKVCalendarMonthViewDay* GetMonthDay() const;
    CQKVCalendarMonthView* GetMonthView() const;
};

class CQKVCalendarMonthViewGroup
    : public CQKVCalendarCellViewGroupT<CQKVCalendarMonthViewDay, CQKVCalendarMonthViewEvent,
                                        QKV_CALENDAR_HITTESTINFO_MONTH_VIEW, CQKVCalendarMonthViewGroup>
{
public:
    explicit CQKVCalendarMonthViewGroup(CQKVCalendarMonthViewDay* pViewDay);

    // The group's last row.
    CRect GetTooltipRect(CPoint point, const QKV_CALENDAR_HITTESTINFO& hitTest) override;
    CQKVCalendarMonthViewGroup* GetThisGroup() override { return this; }
    using CQKVCalendarViewGroupT::HitTestEx;
    // Lays each view event out as the base does, noting within a pass of the grid's layout the
    // positions of those that span days.
    void AdjustLayout(CDC* pDC, const CRect& rcGroup) override;
    // The positions, in order, of the view events that span days, as its layout noted them in the grid's
    // layout pass nPass (CMonthViewGrid::GetLayoutPass); NULL when it did not lay out in that pass.
    const std::vector<int>* GetSpanningEvents(UINT nPass) const
    {
        return nPass && nPass == m_nSpanningPass ? &m_arSpanning : NULL;
    }

private:
    // A crowded day's pieces are a few among thousands of view events: the joining of the bars and the
    // look-ups of the pieces go through these instead of every view event of the day.
    std::vector<int> m_arSpanning;
    UINT m_nSpanningPass = 0;
};

class CQKVCalendarMonthViewDay
    : public CQKVCalendarViewDayT<CQKVCalendarMonthView, CQKVCalendarMonthViewGroup,
                                  QKV_CALENDAR_HITTESTINFO_MONTH_VIEW, CQKVCalendarMonthViewDay>
{
public:
    CQKVCalendarMonthViewDay(CQKVCalendarMonthView* pView, int nWeekIndex, int nWeekDayIndex);

    // A click on the expand sign switches to the day view unless a receiver cancels; under a theme
    // its day part takes the click first.
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    // The theme's day part tracks its hot header and expand glyph, then the groups get the move.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // One group of the day's resources.
    void Populate(COleDateTime dtDayDate) override;
    // Header row at the top, the events area below it. The expand sign is placed by the drawing.
    void AdjustLayout(CDC* pDC, const CRect& rcDay) override;
    // The date line (long for the grid's first cell and every first of a month), the visible events
    // and, when some are hidden, the expand sign.
    void Draw(CDC* pDC) override;
    using CQKVCalendarViewDayT::HitTestEx;
    // The theme's expand glyph first.
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_MONTH_VIEW* pHitTest) override;
    void FillHitTestEx(QKV_CALENDAR_HITTESTINFO_MONTH_VIEW* pHitTest) override;
    CQKVCalendarMonthViewDay* GetThisDay() override { return this; }
    // Theme layout: the day part places the header and the events, above the expand glyph's band.
    virtual void AdjustLayout2(CDC* pDC, const CRect& rcDay);
    // The theme's part for the view's days; NULL without a theme.
    CQKVCalendarTheme::CTOMonthViewDay* GetThemeDayPart();

    int GetWeekIndex() const { return m_nWeekIndex; }
    int GetWeekDayIndex() const { return m_nWeekDayIndex; }
    CRect GetEventsRect() const { return m_rcEvents; }

protected:
    // Below the header and above the room of an expand glyph.
    void SetEventsRect(int nTop, int nGlyphHeight);
    // The cell's bottom-right corner, in the look's event font.
    BOOL GetHiddenEventsCountPlace(CFont*& pFont, CRect& rcArea) override;

    int m_nWeekIndex;
    int m_nWeekDayIndex;
    CRect m_rcEvents;
};
