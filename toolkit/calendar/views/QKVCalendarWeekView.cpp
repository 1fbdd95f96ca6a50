/*
 * Shows seven days from m_dtBeginDate, which is kept on the control's first day of the week. A
 * change of date goes through SetBeginDate or a step of whole weeks and is followed by Populate.
 * Layout measures the fonts and places the days in cells, but skips the placing when a key of its
 * inputs matches the last recorded run. AdjustLayout and Draw serve the classic paint manager,
 * while AdjustLayout2 and Draw2 hand over to the theme's week part.
 */
#include "calendar/views/QKVCalendarWeekView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/themes/QKVCalendarThemeMonthView.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/paint/QKVCalendarPaintManagerWeekView.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CQKVCalendarWeekView, CQKVCalendarView)

namespace
{
namespace U = CQKVCalendarUtils;
typedef CQKVCalendarControl::CUpdateContext CUpdateContext;
typedef CQKVCalendarControl::CViewChangedContext CViewChangedContext;

// The position counts weeks from the start and is not tied to a date: 180 of 360 leaves 180 weeks
// each way, and 181 is one week later. ShowDay changes the date and leaves the position.
const int SCROLL_START = 180;
const int SCROLL_MAX = 360;

COleDateTimeSpan Days(int nDays)
{
    return COleDateTimeSpan(nDays, 0, 0, 0);
}
} // namespace

CQKVCalendarWeekView::CQKVCalendarWeekView(CQKVCalendarControl* pControl)
    : CQKVCalendarViewT(pControl, qkvCalendarWeekView), m_nScrollPos(SCROLL_START), m_dtBeginDate(0.0),
      m_nFirstDayOfWeek(0), m_nTimeTextWidth(0)
{
    m_WeekLayout.nColumns = 2;
    m_WeekLayout.nDayHeaderHeight = 18;
    m_WeekLayout.nCellWidth = 1;
    m_WeekLayout.nCellHeight = 1;
    SetBeginDate(U::GetCurrentDateTime());
    UpdateFirstDayOfWeek();
    // The second call is needed: with first day 0 the earlier one aligns to a Saturday, and the
    // shift to Monday (2) then adds two days. If today is a Saturday, that gives the Monday after
    // today; aligning again gives the Monday five days before it.
    SetBeginDate(U::GetCurrentDateTime());
    for (int i = 0; i < 7; i++)
        m_arDays.Add(new CQKVCalendarWeekViewDay(this), FALSE);
}

CQKVCalendarWeekView::~CQKVCalendarWeekView()
{
    m_arDays.RemoveAll();
}

COleDateTime CQKVCalendarWeekView::AlignToWeekStart(COleDateTime dtDate)
{
    if (dtDate.GetStatus() != COleDateTime::valid)
        return dtDate;
    // GetDayOfWeek counts from 1 for Sunday. Adding 7 repairs a negative remainder: Sunday in a
    // week that starts on Monday (2) gives -1, then 6 days back.
    int nBack = ((dtDate.GetDayOfWeek() - m_nFirstDayOfWeek) % 7 + 7) % 7;
    return dtDate - Days(nBack);
}

void CQKVCalendarWeekView::SetBeginDate(COleDateTime dtDate)
{
    m_dtBeginDate = AlignToWeekStart(U::ResetTime(dtDate));
}

void CQKVCalendarWeekView::UpdateFirstDayOfWeek()
{
    if (!m_pControl)
        return;
    int nFirstDay = m_pControl->GetFirstDayOfWeek();
    // The shown week moves by the difference, so the date stays aligned: from Sunday (1) to Monday
    // (2) it begins a day later. An unchanged setting gives a shift of 0, so layout and Populate
    // can call this each time.
    int nShift = nFirstDay - m_nFirstDayOfWeek;
    m_nFirstDayOfWeek = nFirstDay;
    SetBeginDate(m_dtBeginDate + Days(nShift));
}

COleDateTime CQKVCalendarWeekView::GetViewDayDate(int nIndex)
{
    return m_dtBeginDate + Days(nIndex);
}

void CQKVCalendarWeekView::Populate()
{
    UpdateFirstDayOfWeek();
    CQKVCalendarView::Populate();
    // Spares no day took would hold their events until the next populate.
    m_spareViewEvents.Drop();
}

// Lays out the week view: header and row heights from the fonts, then the days in nColumns columns, the
// sixth and seventh days sharing the last cell. The grid starts one pixel outside the client area on every
// side, so that the outer cell borders fall outside it.
void CQKVCalendarWeekView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager || !pPaintManager->m_pWeekViewPart || !pPaintManager->m_pWeekViewEventPart)
        return;
    CQKVCalendarTextSizeCache::CPass pass(m_textSizeCache);
    // FALSE holds back the post-layout call, which has to wait until the cells are placed.
    CQKVCalendarView::AdjustLayout(pDC, rcView, FALSE);
    UpdateFirstDayOfWeek();

    CFont* pHeaderFont = pPaintManager->m_pWeekViewPart->GetTextFont();
    {
        CQKVFontDC fontDC(pDC, pHeaderFont);
        m_WeekLayout.nDayHeaderHeight = pDC->GetTextExtent(CString(_T("A"))).cy + 7;
        fontDC.SetFont(pPaintManager->m_pWeekViewEventPart->GetTextFont());
        m_Layout.nRowHeight = pDC->GetTextExtent(CString(_T("("))).cy + 6;
        m_nTimeTextWidth = pDC->GetTextExtent(GetMaxTimeText()).cx;
    }

    // One pixel outside the client area on every side, so the outer cell borders fall outside it.
    CRect rc(rcView.left - 1, rcView.top - 1, rcView.right + 1, rcView.bottom + 1);
    int nColumns = std::max(m_WeekLayout.nColumns, 1);
    // Two columns give 3 rows, so 6 cells for seven days. In a view of 600 by 400 a cell is 602 /
    // 2 = 301 by 402 / 3 = 134; a remainder of the division stays uncovered at the right and
    // bottom.
    int nRows = std::max(6 / nColumns, 1);
    m_WeekLayout.nCellWidth = (rcView.Width() + 2) / nColumns;
    m_WeekLayout.nCellHeight = (rcView.Height() + 2) / nRows;
    CalcDayHeaderFormat(pDC, m_WeekLayout.nCellWidth, pHeaderFont);
    // Laid out as before, with its post-layout call, the cells stand as this layout would place them.
    std::vector<long long> arKey;
    // Read before the days are laid out. Record also gets the number after the layout, so a change
    // of events in between can be noticed.
    const UINT nGeneration = GetEventsGeneration();
    const BOOL bKeyed = bCallPostAdjustLayout && GetWeekLayoutKey(pDC, arKey);
    if (bKeyed && m_cellsLayout.Holds(arKey, nGeneration))
        return;

    int nDay = 0;
    // Days run down the columns: 0 to 2 on the left, 3 and 4 on the right, then 5 and 6 in the
    // last cell. nDay advances even when GetViewDay returns NULL, so the later days keep their
    // places.
    for (int c = 0; c < nColumns; c++)
    {
        for (int r = 0; r < nRows; r++)
        {
            CRect rcCell(rc.left + c * m_WeekLayout.nCellWidth, rc.top + r * m_WeekLayout.nCellHeight,
                         rc.left + (c + 1) * m_WeekLayout.nCellWidth, rc.top + (r + 1) * m_WeekLayout.nCellHeight);
            if (nDay == 5)
            {
                // The sixth and seventh days share the last cell, one above the other.
                int nMiddle = rcCell.top + rcCell.Height() / 2;
                if (CQKVCalendarWeekViewDay* pDay = GetViewDay(nDay++))
                    pDay->AdjustLayout(pDC, CRect(rcCell.left, rcCell.top, rcCell.right, nMiddle));
                if (CQKVCalendarWeekViewDay* pDay = GetViewDay(nDay++))
                    pDay->AdjustLayout(pDC, CRect(rcCell.left, nMiddle, rcCell.right, rcCell.bottom));
            }
            else if (CQKVCalendarWeekViewDay* pDay = GetViewDay(nDay++))
                pDay->AdjustLayout(pDC, rcCell);
        }
    }
    if (bCallPostAdjustLayout)
        OnPostAdjustLayout();
    m_cellsLayout.Record(bKeyed, arKey, nGeneration, GetEventsGeneration());
}

// Collects what the placing of the cells depends on. A new input of the layout has to be added
// here, or an outdated layout passes for a current one. It relies on AdjustLayout having checked
// the paint manager and its week event part.
BOOL CQKVCalendarWeekView::GetWeekLayoutKey(CDC* pDC, std::vector<long long>& arKey)
{
    if (!GetCellsLayoutKey(pDC, m_textSizeCache, arKey))
        return FALSE;
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CFont* pEventFont = pPaintManager->m_pWeekViewEventPart->GetTextFont();
    CFont* pTextFont = pPaintManager->m_pDayViewEventPart ? pPaintManager->m_pDayViewEventPart->GetTextFont() : NULL;
    CQKVCalendarOptions* pOptions = m_pControl->GetCalendarOptions();
    const DATE dtBegin = (DATE)m_dtBeginDate;
    long long nBegin = 0;
    // The bits of the date are copied, so the comparison is exact; a cast to an integer would drop
    // the fraction.
    memcpy(&nBegin, &dtBegin, sizeof(nBegin));
    arKey.insert(arKey.end(), {m_WeekLayout.nColumns, m_WeekLayout.nDayHeaderHeight, m_WeekLayout.nCellWidth,
                               m_WeekLayout.nCellHeight, m_nTimeTextWidth, m_pControl->IsWeekViewShowTimeAsClocks(),
                               m_pControl->IsWeekViewShowEndDate(), pOptions ? (long long)pOptions->m_dwAdditionalOptions : -1,
                               (long long)(INT_PTR)(pEventFont ? pEventFont->GetSafeHandle() : NULL),
                               (long long)(INT_PTR)(pTextFont ? pTextFont->GetSafeHandle() : NULL),
                               (long long)m_dtBeginDate.GetStatus(), nBegin, GetViewDayCount()});
    return TRUE;
}

BOOL CQKVCalendarWeekView::GetScrollBarInfoV(SCROLLINFO* pSI)
{
    if (!pSI || !IsVScrollEnabled())
        return FALSE;
    pSI->nPos = m_nScrollPos;
    pSI->nMax = SCROLL_MAX;
    pSI->nPage = 1;
    return TRUE;
}

void CQKVCalendarWeekView::ScrollV(int /*nPos*/, int nPosRequested)
{
    if (nPosRequested == m_nScrollPos || !IsVScrollEnabled())
        return;
    // Just the difference counts: from 180 to 178 is -2 * 7, or 14 days back.
    int nDays = (nPosRequested - m_nScrollPos) * 7;
    {
        CViewChangedContext viewChanged(this);
        if (IsEditingSubject())
            EndEditSubject(1, FALSE);
        m_dtBeginDate += Days(nDays);
        m_nScrollPos = nPosRequested;
    }
    // The stored ends move as they are (GetSelection reports an all-day end one day later).
    if (GetSelection())
    {
        CSelectionChangedContext selChanged(this, 1);
        m_dtSelectionBegin += Days(nDays);
        m_dtSelectionEnd += Days(nDays);
    }
    UnselectAllEvents();
    Populate();
}

// The contexts end in reverse order, the 0x10 one last, after the populate and the selection.
// SelectDay follows Populate so that it works on the new week.
void CQKVCalendarWeekView::ShowDay(const COleDateTime& dtDay, BOOL bSelect)
{
    CUpdateContext redrawLock(m_pControl, 0x10);
    CViewChangedContext viewChanged(this);
    CUpdateContext update(m_pControl, 15);
    SetBeginDate(dtDay);
    Populate();
    if (bSelect)
        SelectDay(U::ResetTime(dtDay), 0);
}

// Arrow and page keys of the week view, whose days stand in two columns: up and down step a day, left and
// right jump to the same row of the other column, Page Up/Down a week. Leaving the shown week scrolls by a
// week; Shift extends the selection.
void CQKVCalendarWeekView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CSelectionChangedContext selChanged(this);
    CQKVCalendarView::OnKeyDown(nChar, nRepCnt, nFlags);
    if (nChar != VK_LEFT && nChar != VK_RIGHT && nChar != VK_UP && nChar != VK_DOWN && nChar != VK_PRIOR &&
        nChar != VK_NEXT)
        return;
    CUpdateContext redraw(m_pControl, 4);
    BOOL bExtend = ::GetKeyState(VK_SHIFT) < 0;
    BOOL bFresh = m_dtSelectionEnd.GetStatus() != COleDateTime::valid;
    COleDateTime dtDay = GetActiveDate();

    // Sideways steps land in the same row of the other column: 4 days from the days whose row in the
    // right column is the shared last cell's, else 3.
    int k = ((dtDay.GetDayOfWeek() - m_nFirstDayOfWeek) % 7 + 7) % 7;
    // Day numbers 0 to 2 stand on the left and 3, 4 and 5/6 on the right. Right from day 1 gives 1
    // + 3 = 4; from day 4 it gives 4 + 4 = 8, day 1 of the next week. Left takes 7 - h: from day 6
    // it goes back 4 to day 2.
    int h = k >= 3 && k <= 5 ? 4 : 3;
    if (m_pControl)
        AdjustArrowKeyForLayout(m_pControl, nChar);
    int nStep = 0;
    switch (nChar)
    {
    case VK_PRIOR: nStep = -7; break;
    case VK_NEXT: nStep = 7; break;
    case VK_LEFT: nStep = -(7 - h); break;
    case VK_RIGHT: nStep = h; break;
    case VK_UP: nStep = -1; break;
    case VK_DOWN: nStep = 1; break;
    }
    dtDay += Days(nStep);

    BOOL bBefore = dtDay < GetViewDayDate(0);
    if (bBefore || dtDay > GetViewDayDate(GetViewDayCount() - 1))
    {
        // Without scrolling, a step out of the shown week is dropped and the selection stays.
        if (!IsVScrollEnabled())
            return;
        int nPos = m_nScrollPos + (bBefore ? -1 : 1);
        ScrollV(nPos, nPos);
        CUpdateContext update(m_pControl, 2);
        // ScrollV has already moved an old selection by a week, so the day is selected anew even
        // with Shift held.
        bFresh = TRUE;
    }
    if (!bExtend || bFresh)
        SelectDay(dtDay, 0);
    else
        SetSelectionEnd(dtDay);
}

void CQKVCalendarWeekView::Draw(CDC* pDC)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager)
        return;
    if (pPaintManager->m_pWeekViewPart)
        pPaintManager->m_pWeekViewPart->OnDraw(pDC, this);
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        if (CQKVCalendarWeekViewDay* pDay = GetViewDay(i))
            pDay->Draw(pDC);
    }
}

CQKVCalendarTheme* CQKVCalendarWeekView::GetTheme()
{
    CQKVCalendarTheme* pTheme = CQKVCalendarView::GetTheme();
    // A theme without a week part counts as no theme here. GetThemeWeekViewPart asks the base
    // class instead and also tests the part's type.
    return pTheme && pTheme->GetWeekViewPart() ? pTheme : NULL;
}

void CQKVCalendarWeekView::AdjustLayout2(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    CQKVCalendarTheme::CTOWeekView* pPart = GetThemeWeekViewPart();
    if (!pPart)
    {
        AdjustLayout(pDC, rcView, bCallPostAdjustLayout);
        return;
    }
    if (!pDC)
        return;
    // The theme's part does its own layout, so the recorded one must go: a later AdjustLayout with
    // the same key would otherwise return early and leave the theme's cells in place.
    m_cellsLayout.Forget();
    CQKVCalendarView::AdjustLayout(pDC, rcView, FALSE);
    UpdateFirstDayOfWeek();
    pPart->AdjustLayout(pDC, rcView, bCallPostAdjustLayout);
}

void CQKVCalendarWeekView::Draw2(CDC* pDC)
{
    if (CQKVCalendarTheme::CTOWeekView* pPart = GetThemeWeekViewPart())
        pPart->Draw(this, pDC);
}

CQKVCalendarTheme::CTOWeekView* CQKVCalendarWeekView::GetThemeWeekViewPart()
{
    CQKVCalendarTheme* pTheme = CQKVCalendarView::GetTheme();
    return pTheme ? dynamic_cast<CQKVCalendarTheme::CTOWeekView*>(pTheme->GetWeekViewPart()) : NULL;
}
