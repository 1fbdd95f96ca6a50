#include "datepicker/QKVDatePickerItems.h"

#include "calendar/model/QKVCalendarUtils.h"
#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerDaysCollection.h"
#include "datepicker/QKVDatePickerPaintManager.h"

#include <framework/Gdi.h>

#include <algorithm>

// ------------------------------------------------------------------------------------------------
// Day

CQKVDatePickerItemDay::CQKVDatePickerItemDay(CQKVDatePickerControl* pControl, CQKVDatePickerItemMonth* pMonth,
                                             COleDateTime dtDay)
    : m_pControl(pControl), m_pMonth(pMonth), m_dtDay(dtDay), m_rcDay(0, 0, 0, 0), m_bVisible(FALSE)
{
}

void CQKVDatePickerItemDay::Draw(CDC* pDC)
{
    m_bVisible = FALSE;
    if (m_rcDay.IsRectEmpty() || !m_pControl || !m_pControl->GetPaintManager())
        return;
    m_bVisible = m_pControl->GetPaintManager()->DrawDay(pDC, this);
}

BOOL CQKVDatePickerItemDay::IsToday(const COleDateTime& dt) const
{
    COleDateTime dtToday;
    if (!m_pControl || !m_pControl->GetToday(dtToday))
        return FALSE;
    return dt.GetYear() == dtToday.GetYear() && dt.GetMonth() == dtToday.GetMonth() && dt.GetDay() == dtToday.GetDay();
}

// ------------------------------------------------------------------------------------------------
// Month

CQKVDatePickerItemMonth::CQKVDatePickerItemMonth(CQKVDatePickerControl* pControl, COleDateTime dtMonth, int nRow,
                                                 int nCol)
    : m_bShowDaysBefore(FALSE), m_bShowDaysAfter(FALSE), m_bShowLeftScroll(FALSE), m_bShowRightScroll(FALSE),
      m_rcMonth(0, 0, 0, 0), m_rcHeader(0, 0, 0, 0), m_rcDaysOfWeek(0, 0, 0, 0), m_rcWeekNumbers(0, 0, 0, 0),
      m_rcDaysArea(0, 0, 0, 0), m_rcLeftScroll(0, 0, 0, 0), m_rcRightScroll(0, 0, 0, 0), m_pControl(pControl),
      m_nRow(nRow), m_nColumn(nCol), m_dtMonth(dtMonth)
{
    PopulateDays();
}

CQKVDatePickerItemMonth::~CQKVDatePickerItemMonth()
{
    for (int i = 0; i < m_arrDays.GetSize(); i++)
        m_arrDays[i]->InternalRelease();
    m_arrDays.RemoveAll();
}

void CQKVDatePickerItemMonth::PopulateDays()
{
    // The earliest month that can show the week before it.
    if (m_dtMonth.GetYear() == 100 && m_dtMonth.GetMonth() <= 2)
        m_dtMonth.SetDate(100, 2, 1);
    if (m_dtMonth.GetYear() < 0)
        m_dtMonth = CQKVCalendarUtils::ResetTime(CQKVCalendarUtils::GetCurrentDateTime());

    COleDateTime dtDay;
    dtDay.SetDate(m_dtMonth.GetYear(), m_dtMonth.GetMonth(), 1);
    int nFirstDayOfWeek = m_pControl ? m_pControl->GetFirstDayOfWeek() : 1;
    while (dtDay.GetDayOfWeek() != nFirstDayOfWeek)
        dtDay -= COleDateTimeSpan(1, 0, 0, 0);

    m_arrDays.SetSize(0, DAY_COUNT);
    for (int i = 0; i < DAY_COUNT; i++)
    {
        m_arrDays.Add(new CQKVDatePickerItemDay(m_pControl, this, dtDay));
        dtDay += COleDateTimeSpan(1, 0, 0, 0);
    }
}

CQKVDatePickerItemDay* CQKVDatePickerItemMonth::GetDay(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetDayCount() ? m_arrDays[nIndex] : NULL;
}

CQKVDatePickerItemDay* CQKVDatePickerItemMonth::HitTestDay(CPoint point, BOOL bDrawnOnly) const
{
    for (int i = 0; i < GetDayCount(); i++)
    {
        CQKVDatePickerItemDay* pDay = m_arrDays[i];
        if (pDay->GetRect().PtInRect(point) && (!bDrawnOnly || pDay->IsVisible()))
            return pDay;
    }
    return NULL;
}

void CQKVDatePickerItemMonth::LayoutDays(int nLeft, int nTop, int nWidth, int nHeight)
{
    for (int i = 0; i < GetDayCount(); i++)
    {
        int x = nLeft + (i % 7) * nWidth, y = nTop + (i / 7) * nHeight;
        m_arrDays[i]->SetRect(CRect(x, y, x + nWidth, y + nHeight));
    }
}

// Lays out one month in rcClient: title with its scroll arrows, day-name row, week numbers and the six
// rows of days. A fixed grid (not auto-sized) divides the cell evenly; otherwise the paint manager's
// measured sizes are used, leaving the week-number width free on both sides.
void CQKVDatePickerItemMonth::AdjustLayout(CRect rcClient, BOOL bFixed)
{
    m_rcMonth = rcClient;
    int l = rcClient.left, t = rcClient.top, r = rcClient.right, b = rcClient.bottom;
    if (bFixed)
    {
        int nArrow = std::min((r - l) / 8, (int)FIXED_ROW);
        m_rcDaysOfWeek = CRect(l, t + FIXED_ROW, r, t + 2 * FIXED_ROW);
        m_rcLeftScroll = CRect(l, t, l + nArrow, t + FIXED_ROW);
        m_rcRightScroll = CRect(r - nArrow, t, r, t + FIXED_ROW);
        m_rcHeader = CRect(l + nArrow, t, r - nArrow, t + FIXED_ROW);
        m_rcWeekNumbers = CRect(l, t + 2 * FIXED_ROW, l + FIXED_ROW, b);
        m_rcDaysArea = CRect(l + FIXED_ROW, t + 2 * FIXED_ROW, r - FIXED_ROW, b);
        LayoutDays(m_rcDaysArea.left + 1, m_rcDaysArea.top, (r - l - 2 * FIXED_ROW) / 7, (b - t - 2 * FIXED_ROW) / 6);
        return;
    }

    CQKVDatePickerPaintManager* pPaintManager = m_pControl ? m_pControl->GetPaintManager() : NULL;
    if (!pPaintManager)
        return;
    CWindowDC dc(NULL);
    CSize szDay = pPaintManager->CalcDayRect(&dc);
    CSize szHeader = pPaintManager->CalcMonthHeaderRect(&dc);
    CSize szDaysOfWeek = pPaintManager->CalcDayOfWeekRect(&dc);
    CSize szWeekNumbers = pPaintManager->CalcWeekNumbersRect(&dc);

    // The week-number width stays free on both sides, shown or not; the arrows lie inside the title.
    m_rcHeader = CRect(l, t, r, t + szHeader.cy);
    m_rcDaysOfWeek = CRect(l, m_rcHeader.bottom, r, m_rcHeader.bottom + szDaysOfWeek.cy);
    m_rcWeekNumbers = CRect(l, m_rcDaysOfWeek.bottom, l + szWeekNumbers.cx, b);
    m_rcLeftScroll = CRect(l, t, l + szWeekNumbers.cx + 3, m_rcHeader.bottom);
    m_rcRightScroll = CRect(r - szWeekNumbers.cx - 3, t, r, m_rcHeader.bottom);
    m_rcDaysArea = CRect(l + szWeekNumbers.cx, m_rcDaysOfWeek.bottom, r - szWeekNumbers.cx, b);
    LayoutDays(m_rcDaysArea.left + 1, m_rcDaysArea.top, szDay.cx, szDay.cy);
}

CQKVDatePickerItemDay* CQKVDatePickerItemMonth::FindCell(CPoint point, BOOL bWeekNumber) const
{
    if (bWeekNumber)
        point.x = m_rcWeekNumbers.right + 3;
    return HitTestDay(point, FALSE);
}

int CQKVDatePickerItemMonth::GetRowOf(CQKVDatePickerItemDay* pDay) const
{
    for (int i = 0; i < GetDayCount(); i++)
    {
        if (m_arrDays[i] == pDay)
            return i / 7;
    }
    return -1;
}

// A press in one month of the date picker: the scroll arrows move by months (or by years in their
// year zone, where the picker shows them) and keep moving on a timer while held; the title opens the
// month list; a day or a week number starts a selection that the mouse then drags. Ctrl (or the
// multi-selection mode) adds days or takes them away where separate runs are allowed; Shift extends
// from the anchor, which starts as the current selection's edge when there is none.
void CQKVDatePickerItemMonth::OnLButtonDown(UINT nFlags, CPoint point)
{
    CQKVDatePickerControl* pControl = m_pControl;
    if (!pControl)
        return;
    BOOL bMulti = (nFlags & MK_CONTROL) || pControl->m_bMultiSelectionMode;
    int nDelta = pControl->GetMonthDelta();

    if (m_bShowLeftScroll && !m_rcLeftScroll.IsRectEmpty() && m_rcLeftScroll.PtInRect(point))
    {
        pControl->m_nMouseMode = CQKVDatePickerControl::mouseScrollingLeft;
        pControl->m_nTimerID = pControl->SetTimer(CQKVDatePickerControl::TIMERID_SCROLL,
                                                  CQKVDatePickerControl::SCROLL_TIMEOUT, NULL);
        // The months are rebuilt by scrolling: nothing of this item is touched afterwards.
        if (!pControl->m_bYearsTriangle || point.x < m_rcLeftScroll.left + YEAR_ZONE)
            pControl->ScrollLeft(nDelta);
        else if (point.x >= m_rcLeftScroll.right - YEAR_ZONE && m_dtMonth.GetYear() > 100)
            pControl->ScrollLeft(12 * nDelta);
        return;
    }
    if (m_bShowRightScroll && !m_rcRightScroll.IsRectEmpty() && m_rcRightScroll.PtInRect(point))
    {
        pControl->m_nMouseMode = CQKVDatePickerControl::mouseScrollingRight;
        pControl->m_nTimerID = pControl->SetTimer(CQKVDatePickerControl::TIMERID_SCROLL,
                                                  CQKVDatePickerControl::SCROLL_TIMEOUT, NULL);
        if (!pControl->m_bYearsTriangle)
            pControl->ScrollRight(nDelta);
        else if (point.x < m_rcRightScroll.left + YEAR_ZONE)
            pControl->ScrollRight(12 * nDelta);
        else if (point.x >= m_rcRightScroll.right - YEAR_ZONE)
            pControl->ScrollRight(nDelta);
        return;
    }
    CRect rcTitle = m_rcHeader;
    rcTitle.DeflateRect(20, 0);
    if (rcTitle.PtInRect(point))
    {
        pControl->ShowListHeader(m_rcHeader, m_dtMonth);
        return;
    }

    BOOL bWeek = m_rcWeekNumbers.PtInRect(point);
    CQKVDatePickerItemDay* pDay = FindCell(point, bWeek);
    if (!pDay)
        return;
    pControl->m_bSelectWeek = bWeek;
    pControl->ClearFocus();
    COleDateTime dtDay = pDay->GetDate();
    BOOL bSelected = TRUE;
    for (int i = 0; i < (bWeek ? 7 : 1); i++)
        bSelected = bSelected && pControl->IsSelected(dtDay + COleDateTimeSpan(i, 0, 0, 0));
    BOOL bToggle = bMulti && pControl->m_bAllowNoncontinuousSelection;
    pControl->m_nMouseMode = bSelected && bToggle ? CQKVDatePickerControl::mouseDeselecting
                                                  : CQKVDatePickerControl::mouseSelecting;
    if (!bToggle)
        pControl->m_pSelectedDays->Clear();

    COleDateTime& dtAnchor = pControl->m_dtFirstClicked;
    COleDateTime& dtEnd = pControl->m_dtLastClicked;
    if (nFlags & MK_SHIFT)
    {
        COleDateTime dtMin, dtMax;
        if (!CQKVDatePickerControl::IsNullDate(dtAnchor))
            dtEnd = dtDay;
        else if (!CQKVDatePickerControl::IsNullDate(dtEnd))
        {
            dtAnchor = dtEnd;
            dtEnd = dtDay;
        }
        else if (pControl->GetSelRange(dtMin, dtMax))
        {
            dtAnchor = dtMin;
            dtEnd = dtMax;
            if (dtAnchor < dtDay)
                dtEnd = dtDay;
            else
                dtAnchor = dtDay;
        }
        else
            dtAnchor = dtEnd = dtDay;
    }
    else
    {
        dtAnchor = dtDay;
        dtEnd = bWeek ? dtDay + COleDateTimeSpan(6, 0, 0, 0) : dtDay;
    }
    pControl->InvalidateControl(FALSE);
}

// Extends (or shrinks) the selection being dragged to the day under the mouse, only redrawing when the
// range really changed. In week-selection mode the range takes whole rows (weeks).
void CQKVDatePickerItemMonth::OnMouseMove(UINT /*nFlags*/, CPoint point)
{
    CQKVDatePickerControl* pControl = m_pControl;
    if (!pControl || (pControl->m_nMouseMode != CQKVDatePickerControl::mouseSelecting &&
                      pControl->m_nMouseMode != CQKVDatePickerControl::mouseDeselecting))
        return;
    BOOL bWeekNumber = m_rcWeekNumbers.PtInRect(point);
    if (!bWeekNumber && !m_rcDaysArea.PtInRect(point))
        return;
    CQKVDatePickerItemDay* pDay = FindCell(point, bWeekNumber);
    if (!pDay)
        return;

    COleDateTime& dtAnchor = pControl->m_dtFirstClicked;
    COleDateTime& dtEnd = pControl->m_dtLastClicked;
    COleDateTime dtOldAnchor = dtAnchor, dtOldEnd = dtEnd;
    COleDateTime dtDay = pDay->GetDate();
    if (!pControl->m_bSelectWeek)
        dtEnd = dtDay;
    else
    {
        // Whole rows: the anchor sits at the start of its row when dragging on, at its end when dragging back.
        int nRow = GetRowOf(pDay);
        COleDateTime dtRowFirst = m_arrDays[nRow * 7]->GetDate();
        COleDateTime dtRowLast = m_arrDays[nRow * 7 + 6]->GetDate();
        const COleDateTimeSpan six(6, 0, 0, 0);
        if (dtDay + six >= dtAnchor)
        {
            if (dtAnchor.GetDayOfWeek() != dtRowFirst.GetDayOfWeek())
                dtAnchor -= six;
            dtEnd = dtRowLast;
        }
        else
        {
            if (dtAnchor.GetDayOfWeek() == dtRowFirst.GetDayOfWeek())
                dtAnchor += six;
            dtEnd = dtRowFirst;
        }
    }
    if (dtOldAnchor != dtAnchor || dtOldEnd != dtEnd)
        pControl->RedrawControl();
}

BOOL CQKVDatePickerItemMonth::OnSetCursor(CPoint point)
{
    CQKVDatePickerPaintManager* pPaintManager = m_pControl ? m_pControl->GetPaintManager() : NULL;
    if (m_rcHeader.IsRectEmpty() || !m_rcHeader.PtInRect(point) || !pPaintManager)
        return FALSE;
    ::SetCursor(pPaintManager->GetCursor());
    return TRUE;
}

void CQKVDatePickerItemMonth::Draw(CDC* pDC)
{
    CQKVDatePickerPaintManager* pPaintManager = m_pControl ? m_pControl->GetPaintManager() : NULL;
    if (!pPaintManager)
        return;
    pPaintManager->DrawMonthHeader(pDC, this);
    pPaintManager->DrawDaysOfWeek(pDC, this);
    // The days' numbers are drawn together once every cell is filled, font by font.
    pPaintManager->BeginDayTexts();
    for (int i = 0; i < GetDayCount(); i++)
        m_arrDays[i]->Draw(pDC);
    pPaintManager->EndDayTexts(pDC);
    pPaintManager->DrawWeekNumbers(pDC, this);
}
