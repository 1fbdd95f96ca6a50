/*
 * Paints the month view in the classic style: the grid of days, the row of week-day names, the
 * header of a day and the single-line events. The view, its grid and its events supply the
 * rectangles, dates and texts, and the parts here turn them into fills, one-pixel lines and text
 * on the DC. RefreshMetrics loads the colours that the drawing methods read later, partly by paint
 * theme. A selected day header or event puts a custom value into the part's shared m_clrTextColor
 * while it draws and restores the default at the end, so the colour does not carry over to the
 * next item.
 */
#include "calendar/paint/QKVCalendarPaintManagerMonthView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "common/QKVDCGuards.h"

#include <algorithm>
#include <utility>

namespace
{
namespace U = CQKVCalendarUtils;

const COLORREF CLR_WHITE = RGB(255, 255, 255);
// A piece with any of these flags is drawn as a bar; qkvCalendarMultiDayNoMultiDay is left out
// because it marks the one-day events, which OnDraw tests separately.
const DWORD MULTIDAY_PIECE = qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle | qkvCalendarMultiDayLast;

// Takes a width and a height, not a right and bottom edge. FillSolidRect also leaves the DC's
// background colour set to clr.
void FillLine(CDC* pDC, int x, int y, int cx, int cy, COLORREF clr)
{
    pDC->FillSolidRect(x, y, cx, cy, clr);
}

DWORD AdditionalOptionsOf(CQKVCalendarControl* pControl)
{
    // Without a control or options the result is 0, so both time bits are clear and the event's
    // OnDraw gives the whole time columns to the subject.
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    return pOptions ? pOptions->m_dwAdditionalOptions : 0;
}

// Whether the whole day lies inside the view's selection (whose end is exclusive) or among the
// days marked with Alt+click.
BOOL IsDaySelected(CQKVCalendarView* pView, const COleDateTime& dtDay)
{
    // The integer part of a DATE is its day number, which is the key of the marked days; the time
    // of day is dropped.
    if (pView->IsDayInSelectedDays((UINT)(int)(DATE)dtDay))
        return TRUE;
    COleDateTime dtBegin, dtEnd;
    // Only dtDay itself is compared with the range. A selection from the 10th at 0:00 to the 12th
    // at 0:00 covers the 10th and 11th, not the 12th.
    return pView->GetSelection(&dtBegin, &dtEnd) && dtDay >= dtBegin && dtDay < dtEnd;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Grid

void CQKVCalendarPaintManager::CMonthViewGridPart::RefreshMetrics()
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    // A missing paint manager counts as any theme other than 2 and gives the white and grey pair.
    BOOL bTheme2 = pPaintManager && pPaintManager->GetPaintTheme() == 2;
    m_clrBackground.SetStandardValue(bTheme2 ? RGB(255, 255, 213) : CLR_WHITE);
    m_clrOtherMonth.SetStandardValue(bTheme2 ? RGB(255, 244, 188) : RGB(215, 211, 203));
}

void CQKVCalendarPaintManager::CMonthViewGridPart::OnDraw(CDC* pDC, CQKVCalendarMonthView* pView)
{
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = pView ? pView->GetGrid() : NULL;
    CQKVCalendarControl* pControl = pView ? pView->GetCalendarControl() : NULL;
    if (!pDC || !GetPaintManager() || !pGrid || !pControl)
        return;
    BOOL bCompress = pControl->IsMonthViewCompressWeekendDays();
    COleDateTime dtNow = U::GetCurrentDateTime();
    // Months are told apart by odd and even number, so neighbouring months always differ, December
    // (12) and January (1) included. If today is in March, then March and May get the background
    // colour and April the other one, whichever weeks are scrolled into view.
    int nParity = dtNow.GetMonth() % 2;
    const COLORREF clrLine = RGB(0, 0, 0);
    int nWeeks = pGrid->GetWeeksCount();
    for (int nWeek = 0; nWeek < nWeeks; nWeek++)
    {
        for (int nDay = 0; nDay < 7; nDay++)
        {
            COleDateTime dtDay = pGrid->GetDayDate(nWeek, nDay);
            CRect rc = pGrid->GetDayRect(nWeek, nDay, TRUE);
            // The outer edges of the grid get no line here: the first week has no top line and the
            // last week no bottom line.
            if (nWeek > 0)
                FillLine(pDC, rc.left, rc.top, rc.Width(), 1, clrLine);
            if (nWeek < nWeeks - 1)
                FillLine(pDC, rc.left, rc.bottom, rc.Width(), 1, clrLine);
            // The Sunday half of a compressed weekend has no left line of its own.
            if (nDay > 0 && !(bCompress && nDay == 1 && dtDay.GetDayOfWeek() == 1))
                FillLine(pDC, rc.left, rc.top, 1, rc.Height(), clrLine);

            // The fill uses the rectangle asked for with FALSE, not the one the lines were drawn
            // on, and comes after those lines. Column 0 has no left line, so its fill starts one
            // pixel further left.
            CRect rcFill = pGrid->GetDayRect(nWeek, nDay, FALSE);
            if (nDay == 0)
                rcFill.left -= 1;
            COLORREF clrThisMonth = GetBackgroundColor();
            COLORREF clrOther = m_clrOtherMonth.GetColor();
            // A selected day takes the colour of the opposite month parity, so it stands out in
            // both kinds of month without a colour of its own.
            if (IsDaySelected(pView, dtDay))
                std::swap(clrThisMonth, clrOther);
            pDC->FillSolidRect(rcFill, dtDay.GetMonth() % 2 == nParity ? clrThisMonth : clrOther);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Week-day names

void CQKVCalendarPaintManager::CMonthViewHeaderPart::OnDraw(CDC* pDC, CQKVCalendarMonthView* pView, CRect rc,
                                                            int nColumn, CString strText)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = pView ? pView->GetGrid() : NULL;
    if (!pDC || !pPaintManager || !pGrid)
        return;
    // The ends of the row get full-height edges, while edges between two names start two pixels
    // lower, which leaves a gap at the top. With a height of 20 an outer edge covers rows 0 to 18
    // and an inner one rows 2 to 18.
    BOOL bFirst = nColumn == 0;
    BOOL bLast = nColumn == pGrid->GetColumnsCount() - 1;
    COLORREF clrLight = m_clrLightLine.GetColor();
    COLORREF clrShadow = pPaintManager->m_clr3DShadow.GetColor();

    pDC->FillSolidRect(rc, GetBackgroundColor());
    FillLine(pDC, rc.left, rc.top, rc.Width(), 1, clrLight);
    if (bFirst)
        FillLine(pDC, rc.left, rc.top, 1, rc.Height() - 1, clrLight);
    else
        FillLine(pDC, rc.left, rc.top + 2, 1, rc.Height() - 3, clrLight);
    if (bLast)
        FillLine(pDC, rc.right - 1, rc.top, 1, rc.Height() - 1, clrShadow);
    else
        FillLine(pDC, rc.right - 1, rc.top + 2, 1, rc.Height() - 3, clrShadow);
    // This shadow lies on the row just below rc, not inside it.
    FillLine(pDC, rc.left, rc.bottom, rc.Width(), 1, clrShadow);
    // The inset of two pixels on both sides keeps the name clear of the vertical edges.
    DrawHeaderText(pDC, strText, CRect(rc.left + 2, rc.top, rc.right - 2, rc.bottom), DT_VCENTER);
}

// ------------------------------------------------------------------------------------------------
// Events and day headers

void CQKVCalendarPaintManager::CMonthViewEventPart::RefreshMetrics()
{
    m_clrSelectedText = CLR_WHITE;
    m_clrMultiDayBorder = RGB(0, 0, 0);
    m_clrBackground.SetStandardValue(RGB(255, 255, 213));
    // The gradient starts from the background colour, so the background has to be set first.
    m_grclrDayHeader.SetStandardValue(GetBackgroundColor(), RGB(217, 214, 202), 0.5f);
    m_clrTodayLine = RGB(10, 36, 106);
}

void CQKVCalendarPaintManager::CMonthViewEventPart::DrawHeaderPiece(CDC* pDC, CRect rc, BOOL bSelected, BOOL bToday)
{
    // The paint manager is used without a check here; DrawDayHeader tests it before calling.
    // Without a system theme the part's own gradient and today line are used, otherwise the
    // manager's default colours.
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (pPaintManager->GetCurrentSystemTheme() != 0)
        pPaintManager->DrawHeaderDefaultColors(pDC, rc, bSelected, bToday);
    else
        pPaintManager->DrawHeader(pDC, rc, bSelected, bToday, m_grclrDayHeader, m_clrTodayLine);
}

void CQKVCalendarPaintManager::CMonthViewEventPart::DrawDayHeader(CDC* pDC, CRect rcHeader, BOOL bToday,
                                                                  BOOL bSelected, CString strText)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager)
        return;
    // Leaves a one-pixel margin around the header. Today is marked in theme 2 only; in other
    // themes the flag is dropped, and an unselected today gets just its text.
    rcHeader.DeflateRect(1, 1);
    if (pPaintManager->GetPaintTheme() != 2)
        bToday = FALSE;

    if (bToday && bSelected)
    {
        // A day that is both today and selected is split: today's look on the left, the selection
        // behind the text. With a right edge of 100 and a text 20 wide the split is at 73; the
        // text ends at 95 and so starts at 75, two pixels inside the selected piece.
        int nSplit = rcHeader.right - GetTextExtent(pDC, strText).cx - 7;
        DrawHeaderPiece(pDC, CRect(rcHeader.left, rcHeader.top, nSplit, rcHeader.bottom), FALSE, TRUE);
        DrawHeaderPiece(pDC, CRect(nSplit, rcHeader.top, rcHeader.right, rcHeader.bottom), TRUE, FALSE);
    }
    else if (bSelected || bToday)
        DrawHeaderPiece(pDC, rcHeader, bSelected, bToday);
    if (bSelected)
        m_clrTextColor.SetCustomValue(m_clrSelectedText);

    DrawText(pDC, strText, CRect(rcHeader.left, rcHeader.top, rcHeader.right - 5, rcHeader.bottom),
             DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    m_clrTextColor.SetDefaultValue();
}

// Draws one event of the classic month view on a single line: a multi-day piece as a framed bar in its
// label's colour (clocks at the days it starts and ends), a one-day event as its start and end times
// (text or clocks, as the options and the view ask) then subject, location and icons. A time left out
// gives its room to the text after it. The selection fills the cell's width in the highlight colour.
void CQKVCalendarPaintManager::CMonthViewEventPart::OnDraw(CDC* pDC, CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pDC || !pPaintManager || !pEvent)
        return;
    CQKVCalendarControl* pControl = pViewEvent->GetCalendarControl();
    DWORD dwOptions = AdditionalOptionsOf(pControl);
    CRect rc = pViewEvent->GetEventRect();
    CRect rcText = pViewEvent->GetTextRect();
    DWORD dwFlags = pViewEvent->GetMultiDayEventFlags();
    BOOL bMulti = (dwFlags & MULTIDAY_PIECE) != 0;
    BOOL bSelected = pViewEvent->IsSelected();
    CQKVCalendarEventLabel* pLabel = pEvent->GetLabel();

    COLORREF clrClock;
    if (bSelected)
    {
        // A selected bar grows by one pixel above and below, while a one-day event widens to its
        // cell less two pixels at each side. Only the fill changes; the text and time rectangles
        // stay as the event gave them.
        if (bMulti)
            rc.InflateRect(0, 1);
        else
        {
            CRect rcMax = pViewEvent->GetEventMaxRect();
            rc.left = rcMax.left + 2;
            rc.right = rcMax.right - 2;
        }
        m_clrTextColor.SetCustomValue(m_clrSelectedText);
        clrClock = pPaintManager->m_clrHighlight.GetColor();
        pDC->FillSolidRect(rc, clrClock);
    }
    else
    {
        // The clocks are handed this colour as well, so it is set even when nothing is filled. A
        // one-day event with no label, or with label 0, is not filled and shows the cell behind
        // it.
        clrClock = pLabel ? pLabel->m_clrColor : CLR_WHITE;
        if (bMulti || (pLabel && pLabel->m_nLabelID != 0))
            pDC->FillSolidRect(rc, clrClock);
    }

    CString strText = pViewEvent->GetItemTextSubject();
    CString strLocation = pViewEvent->GetItemTextLocation();
    // Subject and location are joined without a space, as in "Lunch;Room 4".
    if (!strLocation.IsEmpty())
        strText += _T(";") + strLocation;

    UINT nCenter = 0;
    if (bMulti)
    {
        // The thicker border takes up the pixel gained by the inflation: a bar with its top at 10
        // has its line on row 10, and when selected on rows 9 and 10, so the inside keeps its
        // height.
        int t = bSelected ? 2 : 1;
        FillLine(pDC, rc.left, rc.top, rc.Width(), t, m_clrMultiDayBorder);
        FillLine(pDC, rc.left, rc.bottom - t, rc.Width(), t, m_clrMultiDayBorder);
        if (dwFlags & qkvCalendarMultiDayFirst)
            FillLine(pDC, rc.left, rc.top, 1, rc.Height(), m_clrMultiDayBorder);
        if (dwFlags & qkvCalendarMultiDayLast)
            FillLine(pDC, rc.right, rc.top, 1, rc.Height(), m_clrMultiDayBorder);
        rcText.DeflateRect(1, 0);
        // Text too long for the bar stays left-aligned, so that the ellipsis cuts its end. The
        // width is measured before the icons take their share.
        if (!pViewEvent->IsMultiDayTextAlign() && GetTextExtent(pDC, strText).cx <= rcText.Width())
            nCenter = DT_CENTER;
    }

    // Middle pieces have no clocks, and an empty rectangle means no clock at that end.
    if (dwFlags & (qkvCalendarMultiDayFirst | qkvCalendarMultiDayLast))
    {
        CRect rcStart = pViewEvent->GetMultiDayStartRect();
        CRect rcEnd = pViewEvent->GetMultiDayEndRect();
        if (rcStart.Width() > 0)
            pPaintManager->DrawClock(pDC, pEvent->GetStartTime(), rcStart, clrClock, 1);
        if (rcEnd.Width() > 0)
            pPaintManager->DrawClock(pDC, pEvent->GetEndTime(), rcEnd, clrClock, 1);
    }

    if (dwFlags & qkvCalendarMultiDayNoMultiDay)
    {
        CRect rcStart = pViewEvent->GetStartTimeRect();
        CRect rcEnd = pViewEvent->GetEndTimeRect();
        BOOL bClocks = FALSE;
        // An event of another view class has no clock setting and shows its times as text.
        if (CQKVCalendarMonthViewEvent* pMonthEvent = dynamic_cast<CQKVCalendarMonthViewEvent*>(pViewEvent))
            bClocks = pMonthEvent->IsShowTimeAsClocks();
        BOOL bShowEnd = pControl ? pControl->IsMonthViewShowEndDate() : TRUE;
        const UINT nFit = DT_RIGHT | DT_VCENTER, nNoFit = DT_VCENTER;
        // Each time not drawn leaves its room to what follows it.
        if (dwOptions & 0x1)
        {
            if (bClocks)
                pPaintManager->DrawClock(pDC, pEvent->GetStartTime(), rcStart, clrClock, 2);
            else
                DrawTextFit(pDC, pViewEvent->GetItemTextStartTime(), rcStart, nFit, nNoFit);
        }
        else
            rcEnd.left -= rcStart.Width();
        if ((dwOptions & 0x2) && bShowEnd)
        {
            if (bClocks)
                pPaintManager->DrawClock(pDC, pEvent->GetEndTime(), rcEnd, clrClock, 2);
            else
                DrawTextFit(pDC, pViewEvent->GetItemTextEndTime(), rcEnd, nFit, nNoFit);
        }
        else
            rcText.left -= rcEnd.Width();
    }

    // The icons are measured against rcText only now, because the branches above may still move
    // its left edge; the text then starts after them.
    rcText.left += pViewEvent->CalcIconsRect(rcText);
    DrawText(pDC, strText, rcText, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | nCenter);
    pPaintManager->DrawIcons(pDC, pViewEvent);
    m_clrTextColor.SetDefaultValue();
}
