// A column of the day view (one shown date) and its groups, one per resource of the view, side by
// side. A group has three bands from the top: its header (the resource caption), the all-day area
// (all-day events and events of a day or more, stacked in rows) and the time grid of equal rows that
// scroll vertically together for the whole view.
//
// The group maps rows to times and back, tells working from non-working cells, places its timed
// events side by side (overlap clusters share the width in columns), draws through the paint manager
// and hit-tests into events, cells and the all-day area.
#pragma once

#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/views/QKVCalendarDayViewEvent.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"

#include <memory>
#include <utility>
#include <vector>

class CQKVCalendarDayView;
class CQKVCalendarDayViewGroup;

class CQKVCalendarDayViewDay
    : public CQKVCalendarViewDayT<CQKVCalendarDayView, CQKVCalendarDayViewGroup, QKV_CALENDAR_HITTESTINFO_DAY_VIEW,
                                  CQKVCalendarDayViewDay>
{
public:
    // The date is kept as given (value and status).
    CQKVCalendarDayViewDay(CQKVCalendarDayView* pView, COleDateTime dtDate);
    virtual ~CQKVCalendarDayViewDay();

    // One group per resource of the day's resources, in order; none without resources.
    void Populate(COleDateTime dtDayDate) override;
    // Hands the events of the groups only this day holds to the view for refilling.
    void RetireEvents();
    void AdjustLayout(CDC* pDC, const CRect& rcDay) override;
    void Draw(CDC* pDC) override;
    void FillHitTestEx(QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest) override;
    CQKVCalendarDayViewDay* GetThisDay() override { return this; }
    // Each group's counts on paper take their room from the events beside them.
    void MakeRoomForHiddenEventsCount(CDC* pDC) override;

    virtual void AdjustLayout2(CDC* pDC, const CRect& rcDay);
    // The date in the view's day-header format (the application may replace it through 10663).
    virtual CString GetCaption();
};

class CQKVCalendarDayViewGroup
    : public CQKVCalendarViewGroupT<CQKVCalendarDayViewDay, CQKVCalendarDayViewEvent, QKV_CALENDAR_HITTESTINFO_DAY_VIEW,
                                    CQKVCalendarDayViewGroup>
{
public:
    explicit CQKVCalendarDayViewGroup(CQKVCalendarDayViewDay* pViewDay);
    virtual ~CQKVCalendarDayViewGroup();

    // The day's events of the group's resources, sorted, without same-provider duplicates, as the
    // application leaves them; events ending at the day's midnight belong to the day before.
    void Populate(COleDateTime dtDayDate) override;
    // Drops the group's events, handing those nothing else holds to the view for refilling.
    void RetireEvents();
    void AdjustLayout(CDC* pDC, const CRect& rcGroup) override;
    void AdjustLayout2(CDC* pDC, const CRect& rcGroup) override;
    // Each event's own finish of the layout, in order.
    void OnPostAdjustLayout() override;
    void Draw(CDC* pDC) override;
    // While the cells draw, only the multi-day events are looked at (the rest never count).
    int GetBusyStatus(COleDateTime dtTime) override;
    // The row under the hit.
    CRect GetTooltipRect(CPoint point, const QKV_CALENDAR_HITTESTINFO& hitTest) override;
    using CQKVCalendarViewGroupT::HitTestEx;
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest) override;
    void FillHitTestEx(QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest) override;
    CQKVCalendarDayViewGroup* GetThisGroup() override { return this; }
    // The theme's group part takes a press on its expand arrows first; otherwise the group's events get it.
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;

    virtual CRect GetAllDayEventsRect() { return m_rcAllDayEvents; }

    // A timed event with its times as the view event read them.
    struct TIMED_EVENT
    {
        CQKVCalendarDayViewEvent* pViewEvent;
        COleDateTime dtStart;
        COleDateTime dtEnd;
    };
    // The group's multi-day events and its timed events, each in the group's order.
    struct CEventKinds
    {
        std::vector<CQKVCalendarDayViewEvent*> arMultiDay;
        std::vector<TIMED_EVENT> arTimed;
    };
    // Sorted once for a pass of the view, and for good while every event shows a provider's stored
    // event (which a change replaces): the layout and the drawing of a crowded week would otherwise
    // walk its events again and again. A caller keeps the answer it holds even if the events are
    // sorted again meanwhile.
    std::shared_ptr<const CEventKinds> GetEventKinds();
    // Sorts the events again when next asked: the data event of one of them was replaced.
    void DropEventKinds() { m_ptrKinds.reset(); }
    // Gives every timed event its column and column count, cluster by cluster.
    virtual void AdjustDayEvents(CDC* pDC);
    // The paint manager's work or non-work cell part for the time.
    virtual CQKVCalendarPaintManager::CDayViewCellPart* GetCellPart(COleDateTime dtTime);
    // The timed events overlapping row nRow, and the earliest start and latest end among the row and
    // those events.
    virtual void GetRowEvents(int nRow, CQKVCalendarPtrCollectionT<CQKVCalendarDayViewEvent>* pEvents,
                              COleDateTime* pdtMinStart, COleDateTime* pdtMaxEnd);
    // Adds code 0x2000 and the row's date and time for a point on a row, or 0x4000 and the date for
    // the all-day area and the headers.
    virtual BOOL HitTestDateTime(QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest);
    virtual CRect& GetAllDayEventsRectRef() { return m_rcAllDayEvents; }

    // Row mapping, through the view (the defaults hold without a day or view).
    COleDateTime GetCellDateTime(int nRow);
    int GetCellNumber(COleDateTime dtTime, BOOL bEndTime);
    int GetRowHeight();
    int GetRowCount();
    int GetVisibleRowCount();
    int GetTopRow();
    CRect GetCellRect(int nRow);
    // Inside the working week and hours: start - 0.5 s <= time <= end - 1 s.
    BOOL IsWorkDateTime(COleDateTime dtTime);
    void AddOverlappingEvent(CQKVCalendarDayViewEvent* pViewEvent);
    void AdjustOverlappingEvents(CDC* pDC, int nColumns);
    // The earliest- and latest-starting timed events (ties keep the earlier one); NULL for none.
    void FindFirstAndLastEvents(CQKVCalendarDayViewEvent** ppFirst, CQKVCalendarDayViewEvent** ppLast);
    // Sends 10664 for a scroll arrow; the receivers' cancel flag.
    BOOL OnUserActionScrollButton(int nButton);
    // Paper cannot scroll to what the expand arrows point at: counts the timed events above and below
    // the shown rows (as the arrows decide it) and the all-day events the area has no row for, and
    // draws each count in its corner (the timed area's top and bottom, the all-day area's bottom).
    void DrawHiddenEventsCounts(CDC* pDC);
    // The counts take their own room on paper: an event under one of their boxes ends its texts before it,
    // and the boxes are kept for the drawing of the event's icons (GetRightEdgeClearOfCounts). Called once
    // the paper's layout is done.
    void MakeRoomForHiddenEventsCounts(CDC* pDC);
    // Where the texts and icons of an event at rcEvent end on paper so that the counts' boxes of the last
    // paper layout stay clear; INT_MAX when no box lies over it.
    int GetRightEdgeClearOfCounts(const CRect& rcEvent) const;

    CRect GetTimedEventsRect() const { return m_rcDayEvents; }
    BOOL IsHeaderShown() const { return m_bShowHeader; }
    BOOL IsExpandUp() const { return m_bExpandUP; }
    BOOL IsExpandDown() const { return m_bExpandDOWN; }
    void SetExpandUp(BOOL bExpand) { m_bExpandUP = bExpand; }
    void SetExpandDown(BOOL bExpand) { m_bExpandDOWN = bExpand; }

    // What a theme's group part writes while it lays the group out and draws it.
    CRect& GetTimedEventsRectRef() { return m_rcDayEvents; }
    void SetHeaderShown(BOOL bShow) { m_bShowHeader = bShow; }
    // Bit 0 the header is hot, QKV_DAYVIEW_EXPAND_UP / _DOWN an expand arrow is.
    DWORD GetHotFlags() const { return m_dwHotFlags; }
    void SetHotFlags(DWORD dwFlags) { m_dwHotFlags = dwFlags; }

protected:
    CQKVCalendarDayView* GetDayView() const;
    // The counts and the boxes DrawHiddenEventsCounts draws in pFont, empty where nothing is left out: above
    // the shown rows, below them and in the all-day area.
    void GetHiddenEventsCountBoxes(CDC* pDC, CFont* pFont, int arCounts[3], CRect arBoxes[3]);
    // The font the look draws the counts in.
    CFont* GetHiddenEventsCountsFont();

    CRect m_rcAllDayEvents;
    CRect m_rcDayEvents;
    std::vector<CRect> m_arCountBoxes;   // the counts' boxes of the last paper layout
    BOOL m_bShowHeader;
    BOOL m_bExpandUP;
    BOOL m_bExpandDOWN;
    DWORD m_dwHotFlags = 0;
    // The set lives only while the group places its events, which the group holds: no references.
    std::vector<CQKVCalendarDayViewEvent*> m_arOverlappingEvents;
    // The mark that the events of m_arOverlappingEvents carry, to answer "already in the set" without
    // a walk or a lookup (a busy day holds hundreds); a new set takes a new mark.
    UINT m_nOverlappingMark = 0;
    void ClearOverlappingEvents();
    // While the events are placed anew: each one laid out and its place, in that order.
    std::vector<std::pair<CQKVCalendarDayViewEvent*, int>>* m_pPlacesLaidOut = NULL;
    // While the events are placed: what the rows are asked from (the events' times read once, the
    // rows' bounds and the events that may reach each row).
    struct CRowsAsked;
    const CRowsAsked* m_pRowsAsked = NULL;
    // The multi-day events, gathered once for all the cells while they draw.
    std::vector<CQKVCalendarDayViewEvent*> m_arCellBusyEvents;
    BOOL m_bDrawingCells = FALSE;

private:
    std::shared_ptr<const CEventKinds> m_ptrKinds;
    BOOL m_bKindsForGood = FALSE;   // every event answered from a stored event
    UINT m_nKindsPass = 0;          // the pass they were sorted in, otherwise
    // The timed events (indexes into the kinds' list, in order) that the last placing gave a
    // rectangle, and the kinds they index: a crowded day's other events draw nothing.
    std::vector<int> m_arPlacedTimed;
    std::shared_ptr<const CEventKinds> m_ptrPlacedKinds;
    void KeepPlacedTimed(const std::shared_ptr<const CEventKinds>& ptrKinds, std::vector<int>&& arPlaced);
    // Adds the event to its kind (its multi-day answer now asked); FALSE when the answer holds for
    // this pass only.
    static BOOL AddToKinds(CEventKinds& kinds, CQKVCalendarDayViewEvent* pViewEvent);
};
