// One event of a day-view group: either a multi-day event stacked in a row of the group's all-day
// area, or a timed event drawn in the time grid from the row of its start to the row of its end.
//
// A timed event's place number holds its column in the low 16 bits (0xFFFF: not yet placed) and the
// column count of its overlap cluster in the high 16 bits (the group's AdjustDayEvents writes it); a
// multi-day event's place number is its row in the all-day area. The layout also computes the
// time-frame bar (the part of its rows the event really covers) and whether drawing leaves its times
// out, the move and resize zones of the hit test and the in-place editor's rectangle.
#pragma once

#include "calendar/control/QKVCalendarHitTest.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "common/QKVPrefetch.h"
#include "common/QKVRecycledBlocks.h"

class CQKVCalendarDayViewGroup;

// Place numbers of timed day-view events.
#define QKV_DAYVIEW_PLACE_COLUMN(nPlace) ((nPlace) & 0xFFFF)
#define QKV_DAYVIEW_PLACE_COLUMNS(nPlace) (((UINT)(nPlace) >> 16) & 0xFFFF)
#define QKV_DAYVIEW_PLACE(nColumn, nColumns) ((int)(((UINT)(nColumns) << 16) | ((UINT)(nColumn) & 0xFFFF)))
#define QKV_DAYVIEW_PLACE_UNPLACED 0xFFFF

class CQKVCalendarDayViewEvent : public CQKVCalendarViewEventT<CQKVCalendarDayViewGroup, QKV_CALENDAR_HITTESTINFO_DAY_VIEW>
{
public:
    CQKVCalendarDayViewEvent(CQKVCalendarEvent* pEvent, CQKVCalendarDayViewGroup* pGroup);
    virtual ~CQKVCalendarDayViewEvent();
    // Each population drops the week's view events and makes them anew: the memory of dropped ones
    // is kept for the next ones.
    static void* operator new(size_t nSize) { return CQKVRecycledBlocks<CQKVCalendarDayViewEvent, 4096>::Allocate(nSize); }
    static void operator delete(void* p, size_t nSize)
    {
        CQKVRecycledBlocks<CQKVCalendarDayViewEvent, 4096>::Free(p, nSize);
    }

    // A recyclable view event made a new one of pEvent in pGroup (both NULL while it waits for reuse).
    void Recycle(CQKVCalendarEvent* pEvent, CQKVCalendarDayViewGroup* pGroup);

    // The copy taken of a stored event may change: its group sorts its events again.
    CQKVCalendarEvent* GetEvent() override;
    void OnPostAdjustLayout() override;
    // A theme's all-day rows lie its own distance apart: the theme places the row; the classic look
    // steps by the view's row height.
    void SetEventPlaceNumber(int nPlace) override;
    BOOL IsVisible() override { return IsVisibleEx(TRUE, TRUE, FALSE); }
    // All-day, or 24 hours or more.
    BOOL IsMultidayEvent() override;
    // IsMultidayEvent, with the data event's times as it read them (from the data event itself
    // when the answer comes from elsewhere).
    BOOL IsMultidayEvent(COleDateTime& rdtStart, COleDateTime& rdtEnd);
    CQKVCalendarViewEvent* StartEditSubject() override;
    void AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber) override;
    void AdjustLayout2(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber) override;
    void Draw(CDC* pDC) override;
    void AdjustSubjectEditor() override { UpdateSubjectEditor(TRUE); }
    DWORD GetSubjectEditorStyles() override;
    CFont* GetSubjectEditorFont() override;

    using CQKVCalendarViewEventT::HitTestEx;
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest) override;

    // Visible in its band: with bStrict the asked edges must lie inside, else any overlap counts.
    virtual BOOL IsVisibleEx(BOOL bTop, BOOL bBottom, BOOL bStrict);
    // Places the open editor on its rectangle; an editor scrolled out of the rows gives its text back
    // (with bUpdateText) and is hidden.
    virtual void UpdateSubjectEditor(BOOL bUpdateText);

    // The group's all-day area for a multi-day event, its time grid otherwise.
    CRect GetEventsAreaRect();
    // Asks the memory for the whole view event, to be written soon: a crowded week's passes go
    // through thousands of them, spread over the heap, one after another.
    void Prefetch() const { QKVPrefetchObject(this, true); }

    // The size of a multi-day event's text, which places its icons: measured by the layout for the
    // rows the all-day area shows, and by this for a piece moved into sight afterwards.
    void MeasureMultiDayText(CDC* pDC);

protected:
    friend class CQKVCalendarDayViewGroup;   // places the timed events in their columns

    void AdjustTimedLayout(CDC* pDC, int nEventPlaceNumber);
    void AdjustMultiDayLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber);

private:
    // IsMultidayEvent's last answer and what it was worked out from: the view asks for every event
    // many times a frame. Within the view's pass it was given in, and for good for a stored event, it
    // is not checked again.
    struct CMultidayAnswer
    {
        UINT nPass = 0;
        BOOL bStored = FALSE;
        CQKVCalendarEvent* pEvent = NULL;
        COleDateTime dtStart;
        COleDateTime dtEnd;
        BOOL bAllDay = FALSE;
        BOOL bMultiday = FALSE;
    };
    CMultidayAnswer m_multiday;
    BOOL m_bTextMeasured = FALSE;   // m_szText is the text's size
    UINT m_nOverlappingMark = 0;   // of the group's set of overlapping events it was last put in
};
