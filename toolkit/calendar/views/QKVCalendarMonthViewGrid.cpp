/*
 * Keeps the month grid's date arithmetic and its pixel edges. The dates all follow from the begin
 * date, which SetBeginDate moves back to the first day of its week, so day 0 of every row falls on
 * that weekday. The rectangles come from the edges CalcGridLayout stored, so it has to run again
 * after the week count, the column count or the area changes. Scroll positions are week offsets
 * from the current month's first week.
 */
#include "calendar/views/QKVCalendarMonthViewGrid.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarView.h"

#include <cmath>

namespace
{
namespace U = CQKVCalendarUtils;

const int MAX_WEEKS = 64;
// The scroll position of the week holding the first of the current month.
const int SCROLL_BASE_POS = 49;

BOOL IsValid(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

COleDateTimeSpan Days(int nDays)
{
    return COleDateTimeSpan((double)nDays);
}
} // namespace

CQKVCalendarMonthViewGrid::CQKVCalendarMonthViewGrid(CQKVCalendarView* pView)
    : m_nWeeksCount(0), m_nWeekDayHeaderHeight(18), m_nFirstDayOfWeek(2), m_pView(pView)
{
    // Stays null until a date is set; UpdateFirstDayOfWeek checks for this and then changes only
    // the weekday.
    m_dtBeginDate.SetStatus(COleDateTime::null);
    m_arWeekDayHeaders.SetSize(7);
    SetWeeksCount(5);
}

BOOL CQKVCalendarMonthViewGrid::IsCompressWeekendDays()
{
    CQKVCalendarControl* pControl = m_pView ? m_pView->GetCalendarControl() : NULL;
    return pControl && pControl->IsMonthViewCompressWeekendDays();
}

int CQKVCalendarMonthViewGrid::GetColumnsCount()
{
    return IsCompressWeekendDays() ? 6 : 7;
}

int CQKVCalendarMonthViewGrid::GetWeekDayColumn(int nDayOfWeek)
{
    // The second % 7 is needed because C++ gives a negative remainder for a negative operand.
    // Monday first (2), Sunday (1) gives -1, then 6; with a compressed weekend it drops to 5,
    // Saturday's column.
    int nColumn = ((nDayOfWeek - m_nFirstDayOfWeek) % 7 + 7) % 7;
    if (IsCompressWeekendDays() && nColumn > 7 - m_nFirstDayOfWeek)
        nColumn--;
    return nColumn;
}

int CQKVCalendarMonthViewGrid::GetColumnWeekDay(int nColumn)
{
    int nDay = nColumn;
    if (IsCompressWeekendDays())
    {
        // The shared column stands for two days and answers with Saturday (7); Sunday is not
        // returned for it.
        if (nColumn == 7 - m_nFirstDayOfWeek)
            return 7;
        if (nColumn > 7 - m_nFirstDayOfWeek)
            nDay = nColumn + 1;
    }
    return ((m_nFirstDayOfWeek + nDay - 1) % 7 + 7) % 7 + 1;
}

COleDateTime CQKVCalendarMonthViewGrid::GetDayDate(int nWeek, int nDay)
{
    return m_dtBeginDate + Days(nWeek * 7 + nDay);
}

CRect CQKVCalendarMonthViewGrid::GetCellRect(int nWeek, int nColumn, BOOL bWithBorder)
{
    CRect rc(0, 0, 0, 0);
    // A cell needs the edge after it as well, so the last valid index is two below the size.
    // Before the first CalcGridLayout there are no edges and the result is empty.
    if (nColumn < 0 || nColumn + 1 >= m_arColumnEdges.GetSize() || nWeek < 0 || nWeek + 1 >= m_arRowEdges.GetSize())
        return rc;
    rc.SetRect((int)m_arColumnEdges[nColumn], (int)m_arRowEdges[nWeek], (int)m_arColumnEdges[nColumn + 1],
               (int)m_arRowEdges[nWeek + 1]);
    if (!bWithBorder)
    {
        rc.left++;
        rc.top++;
    }
    return rc;
}

CRect CQKVCalendarMonthViewGrid::GetDayRect(int nWeek, int nDay, BOOL bWithBorder)
{
    COleDateTime dtDay = GetDayDate(nWeek, nDay);
    int nDayOfWeek = IsValid(dtDay) ? dtDay.GetDayOfWeek() : -1;
    BOOL bCompress = IsCompressWeekendDays();
    // Days after Saturday move one column left, so Monday first puts day 6, Sunday, into column 5.
    int nColumn = bCompress && nDay > 7 - m_nFirstDayOfWeek ? nDay - 1 : nDay;

    CRect rc = GetCellRect(nWeek, nColumn, TRUE);
    if (bCompress && (nDayOfWeek == 7 || nDayOfWeek == 1))
    {
        // Both halves use the same middle, leaving no gap: a cell from 0 to 41 gives Saturday 0 to
        // 20 and Sunday 20 to 41, the odd pixel going to Sunday.
        int nMiddle = rc.top + rc.Height() / 2;
        if (nDayOfWeek == 7)
            rc.bottom = nMiddle;
        else
            rc.top = nMiddle;
    }
    if (!bWithBorder)
    {
        rc.left++;
        rc.top++;
    }
    return rc;
}

BOOL CQKVCalendarMonthViewGrid::SetWeeksCount(int nWeeks)
{
    if (nWeeks != m_nWeeksCount && m_pView && m_pView->IsEditingSubject())
        m_pView->EndEditSubject(1, FALSE);
    nWeeks = nWeeks < 1 ? 1 : nWeeks > MAX_WEEKS ? MAX_WEEKS : nWeeks;
    BOOL bChanged = nWeeks != m_nWeeksCount;
    m_nWeeksCount = nWeeks;
    return bChanged;
}

void CQKVCalendarMonthViewGrid::SetBeginDate(COleDateTime dtDate)
{
    CQKVCalendarControl::CViewChangedContext context(m_pView);
    m_dtBeginDate = AlignToWeekStart(dtDate);
}

COleDateTime CQKVCalendarMonthViewGrid::AlignToWeekStart(COleDateTime dtDate)
{
    if (!IsValid(dtDate))
        return dtDate;
    COleDateTime dtDay = U::ResetTime(dtDate);
    // Days to step back: with Monday first, a Wednesday (4) goes back 2 and a Sunday (1) goes back
    // 6.
    int nBack = ((dtDay.GetDayOfWeek() - m_nFirstDayOfWeek) % 7 + 7) % 7;
    return dtDay - Days(nBack);
}

COleDateTime CQKVCalendarMonthViewGrid::GetScrollBaseDate()
{
    COleDateTime dtNow = U::GetCurrentDateTime();
    if (!IsValid(dtNow))
        return dtNow;
    return AlignToWeekStart(COleDateTime(dtNow.GetYear(), dtNow.GetMonth(), 1, 0, 0, 0));
}

int CQKVCalendarMonthViewGrid::GetScrollPos()
{
    COleDateTimeSpan spDays = m_dtBeginDate - GetScrollBaseDate();
    // Both dates are whole days; rounding keeps a fraction's error from losing a day.
    int nDays = (int)std::lround(spDays.GetTotalDays());
    // Both dates start a week, so the division is exact: 14 days after the base gives 51.
    return nDays / 7 + SCROLL_BASE_POS;
}

void CQKVCalendarMonthViewGrid::SetScrollPos(int nPos)
{
    // The inverse of GetScrollPos: 51 gives 357 - 343 = 14 days after the base.
    SetBeginDate(GetScrollBaseDate() + Days(nPos * 7 - SCROLL_BASE_POS * 7));
}

void CQKVCalendarMonthViewGrid::UpdateFirstDayOfWeek()
{
    CQKVCalendarControl* pControl = m_pView ? m_pView->GetCalendarControl() : NULL;
    int nFirstDay = pControl ? pControl->GetFirstDayOfWeek() : 2;
    int nShift = nFirstDay - m_nFirstDayOfWeek;
    // Has to precede SetBeginDate, which aligns by this member; with the old value the date would
    // snap back to the old weekday. Going from Monday (2) to Sunday (1) shifts the start by -1
    // day.
    m_nFirstDayOfWeek = nFirstDay;
    if (IsValid(m_dtBeginDate))
        SetBeginDate(m_dtBeginDate + Days(nShift));
}

void CQKVCalendarMonthViewGrid::CalcGridLayout(const CRect& rcGrid)
{
    int nColumns = GetColumnsCount();
    m_arRowEdges.SetSize(m_nWeeksCount + 1);
    m_arColumnEdges.SetSize(nColumns + 1);

    int nTop = rcGrid.top;
    int nHeight = rcGrid.Height();
    for (int i = 0; i < m_nWeeksCount; i++)
    {
        // Each row takes its share of what is left, and the last division is by 1, so the rows end
        // exactly at the bottom. A height of 103 over 5 weeks gives 20, 20, 21, 21, 21. Edges are
        // stored unsigned; GetCellRect casts them back to int.
        m_arRowEdges[i] = (UINT)nTop;
        int nRow = nHeight / (m_nWeeksCount - i);
        nTop += nRow;
        nHeight -= nRow;
    }
    m_arRowEdges[m_nWeeksCount] = (UINT)nTop;

    int nLeft = rcGrid.left;
    int nWidth = rcGrid.Width();
    for (int i = 0; i < nColumns; i++)
    {
        m_arColumnEdges[i] = (UINT)nLeft;
        int nColumn = nWidth / (nColumns - i);
        nLeft += nColumn;
        nWidth -= nColumn;
    }
    m_arColumnEdges[nColumns] = (UINT)nLeft;
}
