// The week view: one week as seven cells in two columns of three rows. The first three days fill the
// left column, the fourth and fifth the right column's first two rows, and its last cell holds the
// sixth day over the seventh (Saturday over Sunday when Monday is first). It scrolls by whole weeks,
// with a scroll bar that is never re-centred, and moves the selection between the cells with the keys.
#pragma once

#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarCellMemo.h"
#include "calendar/views/QKVCalendarSpareViewEvents.h"
#include "calendar/views/QKVCalendarTextSizeCache.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarWeekViewDay.h"

class CQKVCalendarWeekView : public CQKVCalendarViewT<CQKVCalendarWeekViewDay, QKV_CALENDAR_HITTESTINFO_WEEK_VIEW>
{
    DECLARE_DYNAMIC(CQKVCalendarWeekView)

public:
    // The cell geometry.
    struct WEEK_VIEW_LAYOUT
    {
        int nColumns;
        int nDayHeaderHeight;
        int nCellWidth;
        int nCellHeight;
    };

    // The week holding today.
    explicit CQKVCalendarWeekView(CQKVCalendarControl* pControl);
    virtual ~CQKVCalendarWeekView();

    // Left and right go to the same row of the other column, up and down to the previous and next
    // day, page up and down by a week; leaving the week scrolls a week. Shift extends the selection.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void Populate() override;
    void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE) override;
    // The theme's week-view part lays the view out; the flag is handed to it.
    void AdjustLayout2(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout = TRUE) override;
    // A theme without a part for this view leaves it to the paint manager.
    CQKVCalendarTheme* GetTheme() override;
    void ShowDay(const COleDateTime& dtDay, BOOL bSelect = TRUE) override;
    // Moves by the weeks between the requested (unclamped) position and the current one.
    void ScrollV(int nPos, int nPosRequested) override;
    BOOL GetScrollBarInfoV(SCROLLINFO* pSI) override;
    void Draw(CDC* pDC) override;
    // The theme's week-view part draws the whole view.
    void Draw2(CDC* pDC) override;
    // The theme's part for this view; NULL without one.
    CQKVCalendarTheme::CTOWeekView* GetThemeWeekViewPart();
    COleDateTime GetViewDayDate(int nIndex) override;

    // Takes the control's first day of the week, keeping the shown week.
    virtual void UpdateFirstDayOfWeek();
    virtual WEEK_VIEW_LAYOUT& GetLayout() { return m_WeekLayout; }
    // Goes back to the first day of the week; the time stays.
    COleDateTime AlignToWeekStart(COleDateTime dtDate);
    // Stores the whole day, aligned to the first day of its week.
    void SetBeginDate(COleDateTime dtDate);
    COleDateTime GetBeginDate() const { return m_dtBeginDate; }
    int GetScrollPos() const { return m_nScrollPos; }
    // The widest event time in the event font, measured once per layout.
    int GetTimeTextWidth() const { return m_nTimeTextWidth; }
    // The sizes of the events' texts last measured.
    CQKVCalendarTextSizeCache& GetTextSizeCache() { return m_textSizeCache; }
    // A number that moves with every layout that places the cells' events anew.
    UINT GetCellsLayoutsCount() const { return m_cellsLayout.GetLayoutsCount(); }
    // The view events its days let go of while they populate, kept to be refilled.
    CQKVCalendarSpareViewEventsT<CQKVCalendarWeekViewEvent>& GetSpareViewEvents() { return m_spareViewEvents; }

protected:
    // The numbers the layout of the cells hangs on; FALSE when it is not to be kept.
    BOOL GetWeekLayoutKey(CDC* pDC, std::vector<long long>& arKey);

    WEEK_VIEW_LAYOUT m_WeekLayout;
    int m_nScrollPos;
    COleDateTime m_dtBeginDate;
    int m_nFirstDayOfWeek;
    int m_nTimeTextWidth;
    CQKVCalendarTextSizeCache m_textSizeCache{1 << 17};   // a crowded view measures every event, shown or not
    CQKVCalendarSpareViewEventsT<CQKVCalendarWeekViewEvent> m_spareViewEvents;
    CQKVCalendarLayoutMemo m_cellsLayout;   // what the cells were last laid out with
};
