// The timeline view: one horizontal time axis across the top and, below it, the events of the first
// data provider laid out along it, from a start date on for as long as the view is wide. Scrolling
// sideways moves the start date; the horizontal bar is an endless slider whose thumb goes back into a
// band when a scroll ends.
#pragma once

#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/views/QKVCalendarTimeLineViewDays.h"
#include "calendar/views/QKVCalendarTimeLineViewGroup.h"
#include "calendar/views/QKVCalendarTimeLineViewRows.h"
#include "calendar/views/QKVCalendarTimeLineViewSizes.h"
#include "calendar/views/QKVCalendarTimeLineViewTimeScale.h"
#include "calendar/views/QKVCalendarView.h"

class CQKVCalendarTimeLineView;

// Runs a date picker as a popup for a click on the time scale: the click at ptScreen, the scale's
// bottom at nScaleBottom (both in screen coordinates), dtDate the date under the click. TRUE with the
// picked day. The date-picker library supplies it (this library cannot link that one).
typedef BOOL(AFX_CDECL* QKV_TIMELINE_DATEPICKER_POPUP)(CQKVCalendarTimeLineView* pView, const COleDateTime& dtDate,
                                                        CPoint ptScreen, int nScaleBottom, COleDateTime& dtPicked);

class CQKVCalendarTimeLineView : public CQKVCalendarView
{
    DECLARE_DYNAMIC(CQKVCalendarTimeLineView)

public:
    explicit CQKVCalendarTimeLineView(CQKVCalendarControl* pControl);
    virtual ~CQKVCalendarTimeLineView();

    int GetViewType() override { return qkvCalendarTimeLineView; }
    // The events of the first provider from 45 days before the start to 45 days after the view's
    // end (RetrieveEvents), sorted by start, in one group. Asked from outside it reads every day
    // again; a new start or rectangle reads only the days that come into the range, while the
    // provider reports no change.
    void Populate() override;
    // The time scale on top, the group below it; a new rectangle fetches the events again.
    void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE) override;
    void ShowDay(const COleDateTime& dtDay, BOOL bSelect = TRUE) override;
    void ScrollV(int nPos, int nPosRequested) override;
    // Moves the start by 4 pixels' worth of time per step.
    void ScrollH(int nPos, int nPosRequested) override;
    // With no DC (the end of a scroll): the thumb back between one page from the left and two from
    // the right.
    void OnScrollEnd(CDC* pDC) override;
    BOOL GetScrollBarInfoV(SCROLLINFO* pSI) override;
    BOOL GetScrollBarInfoH(SCROLLINFO* pSI, int* pnScrollStep = NULL) override;
    void Draw(CDC* pDC) override;
    // The same with a theme.
    void Draw2(CDC* pDC) override { Draw(pDC); }
    int GetViewDayCount() override { return 0; }
    COleDateTime GetViewDayDate(int nIndex) override;
    CQKVCalendarViewDay* GetViewDay_(int /*nIndex*/) override { return NULL; }
    // The time scale (0x400000) or an event, with the date-time under x.
    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) override;
    // The event's rectangle moved to start at the point.
    CRect GetTooltipRect(CPoint point, const QKV_CALENDAR_HITTESTINFO& hitTest) override;

    // Also offers the release to the time scale's date picker.
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    // A release on the time scale above its lowest 31 pixels opens the date picker there and starts
    // the view on the picked day. The release of the click that closed the picker opens none.
    virtual void OnTimeScaleClick(COleDateTime dtDate, CPoint point);
    static void AFX_CDECL SetDatePickerPopup(QKV_TIMELINE_DATEPICKER_POPUP pfnPopup);
    static QKV_TIMELINE_DATEPICKER_POPUP AFX_CDECL GetDatePickerPopup();
    // One flag for the process: set while a picker opened by a click may still see its release.
    static BOOL& AFX_CDECL DatePickerSuppressed();

    virtual COleDateTime GetStartViewDate();
    // Keeps the time of day; populates again.
    virtual void SetStartViewDate(COleDateTime dt);
    // 1 day, 2 week, 3 month; 0 without parameters.
    virtual int GetTimeScaleID();
    // 4 (work week) gives the week scale.
    virtual void SetTimeScaleID(int nScaleID);
    virtual CQKVCalendarTimeLineViewTimeScale* GetTimeScale() { return m_pTimeScale; }
    // The first provider's events of the days from..to, each once, in a new list of the caller's;
    // NULL without a provider.
    virtual CQKVSmartPtrInternalT<CQKVCalendarEvents> RetrieveEvents(COleDateTime dtFrom, COleDateTime dtTo);

    int GetGroupsCount() const { return m_arGroups.GetCount(); }
    CQKVCalendarTimeLineViewGroup* GetGroup(int nIndex) const;
    // The widest event text for a scale: 200 for the day, 100 for the week, 50 for the others.
    int GetMaxEventTextWidth(int nScaleID) const;
    // 1 the day scale, 2 the week scale, any other the remaining scales.
    void SetMaxEventTextWidth(int nScaleID, int nWidth);
    COLORREF GetBackgroundColor() const { return m_clrBackground; }
    void SetBackgroundColor(COLORREF clr) { m_clrBackground = clr; }
    // Kept for the application's settings; the classic parts draw no group separator.
    COLORREF GetGroupSeparatorColor() const { return m_clrGroupSeparator; }
    void SetGroupSeparatorColor(COLORREF clr) { m_clrGroupSeparator = clr; }
    int GetHScrollPos() const { return m_nHScrollPos; }
    int GetVScrollPos() const { return m_nVScrollPos; }

    // The bars' sizes and rows kept from one layout to the next.
    CQKVCalendarTimeLineViewSizes& GetBarSizes() { return m_sizes; }
    CQKVCalendarTimeLineViewRows& GetBarRows() { return m_rows; }
    // The first day fetched: the bars are packed into rows by their places counted from there, so
    // that a step that keeps the fetched days keeps the rows.
    COleDateTime GetFetchedFrom() const { return m_dtFetchedFrom; }

protected:
    // Populate with the days already read kept.
    void PopulateKeepingDays();

    CQKVCalendarTimeLineViewTimeScale* m_pTimeScale;   // one reference
    CQKVCalendarTimeLineViewDays m_days;
    CQKVCalendarTimeLineViewSizes m_sizes;
    CQKVCalendarTimeLineViewRows m_rows;
    COleDateTime m_dtFetchedFrom;
    int m_nHScrollPos;
    int m_nVScrollPos;
    CRect m_rcLastPopulate;
    CQKVCalendarTimeLineViewGroups m_arGroups;
    int m_nMaxTextWidthDay;
    int m_nMaxTextWidthWeek;
    int m_nMaxTextWidthOther;
    COLORREF m_clrBackground;
    COLORREF m_clrGroupSeparator;
    BOOL m_bKeepDays;   // set while the start or the rectangle populates
};
