/*
 * Shows a popup list of consecutive months and works out which one the cursor is on. The whole
 * state hangs on the middle month: scrolling moves and clamps it, and drawing derives the rows
 * from it. Painting is also the hit test, since Draw stores the month under the cursor that
 * GetSelMonthDelta later measures from the opening month. A selection is therefore only as fresh
 * as the last paint, which is why Create and OnTimer repaint at once. Create must succeed before
 * OnTimer has any effect, as it sets the item height.
 */
#include "datepicker/QKVDatePickerList.h"

#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerPaintManager.h"

#include <framework/Gdi.h>

#include <algorithm>

BEGIN_MESSAGE_MAP(CQKVDatePickerList, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CQKVDatePickerList::CQKVDatePickerList(CQKVDatePickerControl* pControl, COleDateTime dtStartMonth)
    : m_pControl(pControl), m_dtStartMonth(dtStartMonth), m_dtMiddleMonth(dtStartMonth), m_dtSelMonth(dtStartMonth),
      m_nItemsAbove(3), m_nItemsBelow(3), m_rcListControl(0, 0, 0, 0), m_nItemHeight(0)
{
}

CQKVDatePickerList::~CQKVDatePickerList()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

// Opens the month list that a press on a month's title shows: a borderless-looking popup centred on the
// title, wide enough for the longest "<month> 0000" and tall enough for the months above and below.
BOOL CQKVDatePickerList::Create(CRect rcHeader)
{
    if (!m_pControl || !m_pControl->GetSafeHwnd())
        return FALSE;
    m_pControl->ClientToScreen(&rcHeader);

    LPCTSTR pcszClass = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW));
    // Created empty and without WS_VISIBLE, because the size is known only after the text has been
    // measured; SetWindowPos below places and shows it.
    if (!CreateEx(0, pcszClass, NULL, WS_POPUP | WS_BORDER, CRect(0, 0, 0, 0), m_pControl, 0))
        return FALSE;

    // As wide as the widest "<month> 0000", seven items high.
    CClientDC dc(m_pControl);
    CQKVFontDC fontDC(&dc, m_pControl->GetPaintManager() ? m_pControl->GetPaintManager()->GetListFont() : NULL);
    // Text 13 pixels high gives items of 16, and seven of them plus 2 for the border make a window
    // 114 high.
    m_nItemHeight = dc.GetTextExtent(_T(" ")).cy + 3;
    int nWidth = 0;
    for (int i = 1; i <= 12; i++)
    {
        CString strItem;
        strItem.Format(_T("%s 0000"), (LPCTSTR)m_pControl->GetMonthName(i));
        nWidth = std::max(nWidth, (int)dc.GetTextExtent(strItem).cx);
    }
    nWidth += 20;
    int nHeight = (m_nItemsAbove + m_nItemsBelow + 1) * m_nItemHeight + 2;

    CPoint ptCenter = rcHeader.CenterPoint();
    // With a height of 114 the top lies 56 above the title's centre, so the fourth row covers the
    // title.
    m_rcListControl = CRect(ptCenter.x - nWidth / 2 - 1, ptCenter.y - nHeight / 2 + 1, 0, 0);
    m_rcListControl.right = m_rcListControl.left + nWidth;
    m_rcListControl.bottom = m_rcListControl.top + nHeight;
    SetWindowPos(NULL, m_rcListControl.left, m_rcListControl.top, nWidth, nHeight,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    // A count of zero moves nothing but clamps the opening position to both ends of the control's
    // range.
    ScrollDown(0);
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    return TRUE;
}

int CQKVDatePickerList::GetSelMonthDelta() const
{
    if (CQKVDatePickerControl::IsNullDate(m_dtSelMonth))
        return 0;
    return CQKVDatePickerControl::MonthsBetween(m_dtSelMonth, m_dtStartMonth);
}

void CQKVDatePickerList::ScrollUp(int nCount)
{
    // The shift is tried on a copy; the member changes only if the result is still a valid date.
    COleDateTime dtMiddle = m_dtMiddleMonth;
    CQKVCalendarUtils::ShiftDateMonths(dtMiddle, -nCount);
    COleDateTime dtMin;
    if (m_pControl && (m_pControl->GetRange(&dtMin, NULL) & 1))
    {
        COleDateTime dtTop = dtMiddle;
        // The limit applies to the top row, not the middle. With a minimum of March and a middle
        // of May, the top would be February, so the middle becomes June.
        if (!CQKVCalendarUtils::ShiftDateMonths(dtTop, -m_nItemsAbove) ||
            CQKVDatePickerControl::MonthsBetween(dtTop, dtMin) < 0)
        {
            dtMiddle = dtMin;
            CQKVCalendarUtils::ShiftDateMonths(dtMiddle, m_nItemsAbove);
        }
    }
    if (dtMiddle.GetYear() > 0)
        m_dtMiddleMonth.SetDate(dtMiddle.GetYear(), dtMiddle.GetMonth(), 1);
}

void CQKVDatePickerList::ScrollDown(int nCount)
{
    COleDateTime dtMiddle = m_dtMiddleMonth;
    CQKVCalendarUtils::ShiftDateMonths(dtMiddle, nCount);
    COleDateTime dtMax;
    if (m_pControl && (m_pControl->GetRange(NULL, &dtMax) & 2))
    {
        COleDateTime dtBottom = dtMiddle;
        if (!CQKVCalendarUtils::ShiftDateMonths(dtBottom, m_nItemsBelow) ||
            CQKVDatePickerControl::MonthsBetween(dtBottom, dtMax) > 0)
        {
            dtMiddle = dtMax;
            CQKVCalendarUtils::ShiftDateMonths(dtMiddle, -m_nItemsBelow);
        }
    }
    if (dtMiddle.GetYear() > 0)
        m_dtMiddleMonth.SetDate(dtMiddle.GetYear(), dtMiddle.GetMonth(), 1);
    // The lower limit is applied last, so it wins when the range is shorter than the list.
    ScrollUp(0);
}

void CQKVDatePickerList::OnTimer()
{
    if (!GetSafeHwnd() || m_nItemHeight <= 0)
        return;
    DWORD dwPos = ::GetMessagePos();
    // The casts to short keep the sign, as screen coordinates are negative on a monitor left of or
    // above the primary one.
    CPoint point((short)LOWORD(dwPos), (short)HIWORD(dwPos));
    CRect rcClient;
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    // With items 16 high, a cursor 40 pixels above the list scrolls 40 / 16 + 1 = 3 months per
    // tick, and one just outside scrolls a single month.
    if (point.y < rcClient.top)
        ScrollUp((rcClient.top - point.y) / m_nItemHeight + 1);
    else if (point.y >= rcClient.bottom)
        ScrollDown((point.y - rcClient.bottom) / m_nItemHeight + 1);
    else
        return;
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
}

COleDateTime CQKVDatePickerList::GetFirstItemMonth() const
{
    // In the year 100 the list never starts before February.
    int nBack = m_nItemsAbove;
    // With April 100 in the middle, nBack is min(3, 4 - 2) = 2, so the middle month is then drawn
    // in the third row.
    if (m_dtMiddleMonth.GetYear() <= 100)
        nBack = std::min(nBack, std::max(0, m_dtMiddleMonth.GetMonth() - 2));
    COleDateTime dtMonth = m_dtMiddleMonth;
    CQKVCalendarUtils::ShiftDateMonths(dtMonth, -nBack);
    return dtMonth;
}

BOOL CQKVDatePickerList::OnEraseBkgnd(CDC* /*pDC*/)
{
    // Draw fills the whole client area, so erasing first would only cause flicker.
    return TRUE;
}

void CQKVDatePickerList::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    // Declared after dc and so destroyed before it, while the target DC is still valid.
    CQKVBufferDC memDC(dc.GetSafeHdc(), rcClient);
    Draw(&memDC, rcClient);
}

void CQKVDatePickerList::Draw(CDC* pDC, const CRect& rcClient)
{
    // Cleared before the early return, so a failed or missed hit never leaves an old month
    // selected.
    m_dtSelMonth.SetStatus(COleDateTime::null);
    CQKVDatePickerPaintManager* pPaintManager = m_pControl ? m_pControl->GetPaintManager() : NULL;
    if (!pPaintManager)
        return;
    pDC->FillSolidRect(rcClient, pPaintManager->GetListControlBackColor());
    CQKVFontDC fontDC(pDC, pPaintManager->GetListFont(), pPaintManager->GetListControlTextColor());
    pDC->SetBkMode(TRANSPARENT);

    DWORD dwPos = ::GetMessagePos();
    CPoint ptCursor((short)LOWORD(dwPos), (short)HIWORD(dwPos));
    ScreenToClient(&ptCursor);
    BOOL bCursorInside = rcClient.PtInRect(ptCursor);

    COleDateTime dtMonth = GetFirstItemMonth();
    int y = 0;
    for (int i = 0; i < m_nItemsAbove + m_nItemsBelow + 1; i++)
    {
        CRect rcItem(0, y, rcClient.Width(), y + m_nItemHeight);
        pDC->DrawText(m_pControl->FormatMonthTitle(dtMonth), rcItem, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        // The bottom edge belongs to the next row, so a cursor on a boundary picks exactly one
        // item.
        if (bCursorInside && ptCursor.y >= rcItem.top && ptCursor.y < rcItem.bottom)
        {
            pDC->InvertRect(rcItem);
            m_dtSelMonth = dtMonth;
        }
        CQKVCalendarUtils::ShiftDateMonths(dtMonth, 1);
        y += m_nItemHeight;
    }
}
