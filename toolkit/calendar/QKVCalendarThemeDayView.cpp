/*
 * Splits a view rectangle into header bands, an all-day band, rows, scale strips and day columns,
 * and paints the days and scales. AdjustLayout settles the heights first, because the scale widths
 * depend on the row height, and the day columns share the width the scales leave. Results go into
 * the view's shared layout structure; the row count and the largest all-day count are read from
 * it, so both must be set before the call.
 */
#include "calendar/QKVCalendarThemeDayView.h"

#include "calendar/QKVCalendarControl.h"
#include "calendar/QKVCalendarDayView.h"
#include "calendar/QKVCalendarDayViewDay.h"
#include "calendar/QKVCalendarDayViewTimeScale.h"

#include <algorithm>

// Looks the view up afresh on each call, so no pointer is kept here. The downcast gives NULL when
// the control's object is of another class.
CQKVCalendarDayView* CQKVCalendarTheme::CTODayView::GetView()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    return pControl ? DYNAMIC_DOWNCAST(CQKVCalendarDayView, pControl->GetDayView()) : NULL;
}

// Takes the largest need among the main scale, the second scale if shown, and the cells: 17, 0 and
// 19 give 19. A missing part counts as 0.
int CQKVCalendarTheme::CTODayView::CalcMinRowHeight(CDC* pDC, CQKVCalendarDayView* pView)
{
    if (!pDC || !pView || !GetTheme())
        return 19;
    CTODayViewTimeScale* pScalePart = GetTimeScalePart();
    int nMain = 0, nSecond = 0, nCell = 0;
    if (pScalePart && pView->GetTimeScale(1))
        nMain = pScalePart->CalcMinRowHeight(pDC, pView->GetTimeScale(1));
    if (pScalePart && pView->IsScale2Visible() && pView->GetTimeScale(2))
        nSecond = pScalePart->CalcMinRowHeight(pDC, pView->GetTimeScale(2));
    CTODayViewDayGroup* pGroupPart = GetDayPart() ? GetDayPart()->GetGroupPart() : NULL;
    if (pGroupPart && pGroupPart->GetCellPart())
        nCell = pGroupPart->GetCellPart()->CalcMinCellHeight();
    return std::max(nMain, std::max(nSecond, nCell));
}

// The checks come before the first write, so an early return leaves the previous layout as it was.
void CQKVCalendarTheme::CTODayView::AdjustLayout(CDC* pDC, const CRect& rcView)
{
    CQKVCalendarDayView* pView = GetView();
    if (!pDC || !pView || !GetTheme())
        return;
    int nDays = pView->GetViewDayCount();
    if (nDays <= 0)
        return;
    CTODayViewDay* pDayPart = GetDayPart();
    CTODayViewDayGroup* pGroupPart = pDayPart ? pDayPart->GetGroupPart() : NULL;
    CTOEvent* pAllDayEventPart = pGroupPart ? pGroupPart->GetMultiDayEventPart() : NULL;
    if (!pDayPart || !pGroupPart || !pAllDayEventPart)
        return;

    CQKVCalendarDayViewDay* pFirstDay = pView->GetViewDay(0);
    int nFirstGroups = pFirstDay ? std::max(pFirstDay->GetViewGroupsCount(), 1) : 1;
    BOOL bScale2 = pView->IsScale2Visible();
    // The real scale widths are not known yet, so 42 pixels per visible scale are taken off a
    // day's share: 700 pixels, 5 days and one scale give 140 - 42 = 98.
    int nTextWidth = std::max(0, rcView.Width() / std::max(nDays, 1) - (bScale2 ? 84 : 42));
    BOOL bGroupHeaders = pView->IsGroupHeaderVisible();
    int nMinRowHeight = CalcMinRowHeight(pDC, pView);

    QKV_DAYVIEW_LAYOUT& layout = pView->GetLayout();
    int nAllDayEventHeight = pAllDayEventPart->CalcMinEventHeight(pDC);
    layout.m_nAllDayEventHeight = nAllDayEventHeight;
    int nDayHeader = pDayPart->GetHeaderPart() ? pDayPart->GetHeaderPart()->CalcHeight(pDC, nTextWidth) : 0;
    int nGroupHeader = bGroupHeaders && pGroupPart->GetHeaderPart()
                           ? pGroupPart->GetHeaderPart()->CalcHeight(pDC, nTextWidth / nFirstGroups)
                           : 0;

    int nRows = layout.m_nRowCount;
    int nBelowHeaders = rcView.Height() - nGroupHeader - nDayHeader;
    // Reserves at least one all-day line plus a third of a line, up to half the height. Two lines
    // of 18 take 36 + 6 = 42; ten would take 186, so with 300 pixels they get 150.
    int nReserved = std::max(layout.m_nAllDayEventsCountMax, 1) * nAllDayEventHeight + nAllDayEventHeight / 3;
    if (nReserved >= nBelowHeaders / 2)
        nReserved = nBelowHeaders / 2;

    // Rows stretch while the whole day fits.
    int nRest = nBelowHeaders - nReserved;
    // With 458 pixels and 24 rows a row gets 19. A minimum of 23 raises it to 23, so 19 whole rows
    // fit and the others are reached through m_nTopRow.
    int nRowHeight = nRest / std::max(nRows, 1);
    if (nRowHeight < nMinRowHeight)
        nRowHeight = nMinRowHeight;
    pView->GetRowHeightRef() = nRowHeight;

    int nVisible = std::min(std::max(nRest / std::max(nRowHeight, 1), 0), std::max(nRows, 0));
    layout.m_nVisibleRowCount = nVisible;
    // Keeps the last row at the bottom edge instead of leaving a gap: with 24 rows and 19 visible,
    // a top row of 8 becomes 5.
    if (layout.m_nTopRow + nVisible >= nRows)
        layout.m_nTopRow = nRows - nVisible;
    // The all-day area takes what the whole rows leave.
    int nAllDayHeight = std::max(nBelowHeaders - nRowHeight * nVisible, 0);

    CTODayViewTimeScale* pScalePart = GetTimeScalePart();
    CQKVCalendarDayViewTimeScale* pScale1 = pView->GetTimeScale(1);
    CQKVCalendarDayViewTimeScale* pScale2 = bScale2 ? pView->GetTimeScale(2) : NULL;
    int w1 = pScalePart && pScale1 ? pScalePart->CalcWidth(pDC, pScale1, nRowHeight) : 0;
    int w2 = pScalePart && pScale2 ? pScalePart->CalcWidth(pDC, pScale2, nRowHeight) : 0;

    int x0 = rcView.left + w1 + w2;
    int yAllDay = rcView.top + nDayHeader + nGroupHeader;
    layout.m_rcDayHeader.SetRect(x0, rcView.top, rcView.right, rcView.top + nDayHeader);
    layout.m_rcAllDayEvents.SetRect(x0, yAllDay, rcView.right, yAllDay + nAllDayHeight);

    // The second scale stands left of the main one.
    if (pScalePart && pScale2)
        pScalePart->AdjustLayout(pScale2, pDC, CRect(rcView.left, rcView.top, rcView.left + w2, rcView.bottom));
    if (pScalePart && pScale1)
        pScalePart->AdjustLayout(pScale1, pDC,
                                 CRect(rcView.left + w2, rcView.top, rcView.left + w2 + w1, rcView.bottom));

    // Every group column gets an equal share of what is left; the last day takes the remainder. Days
    // without groups (a view without resources) get no width.
    int nTotalGroups = pView->GetTotalGroupsCount();
    int nGroupsBefore = 0;
    int x = x0;
    for (int i = 0; i < nDays; i++)
    {
        CQKVCalendarDayViewDay* pDay = pView->GetViewDay(i);
        if (!pDay)
            continue;
        int nGroups = pDay->GetViewGroupsCount();
        // The share is worked out again from what is left, which spreads the rounding: 100 pixels
        // for three one-group days give 33, 67 / 2 = 33 and 34.
        int nGroupsLeft = nTotalGroups - nGroupsBefore;
        int nWidth;
        if (i == nDays - 1)
            nWidth = rcView.right - x;
        else
            nWidth = nGroupsLeft > 0 ? nGroups * ((rcView.right - x) / nGroupsLeft) : 0;
        pDay->AdjustLayout2(pDC, CRect(x, rcView.top, x + nWidth, rcView.bottom));
        nGroupsBefore += nGroups;
        x += nWidth;
    }
    // Must stay last, after the all-day band and the day columns have their new places.
    pView->AdjustMultiDayEvents();
}

void CQKVCalendarTheme::CTODayView::Draw(CDC* pDC)
{
    CQKVCalendarDayView* pView = GetView();
    if (!pDC || !pView)
        return;
    pDC->SetBkMode(TRANSPARENT);

    if (CTODayViewDay* pDayPart = GetDayPart())
    {
        // The state is restored after each day, so that a change made for one day does not carry
        // over to the next.
        CQKVPropsStateContext context(pDayPart, 16, TRUE);
        for (int i = pView->GetViewDayCount() - 1; i >= 0; i--)
        {
            CQKVCalendarDayViewDay* pDay = pView->GetViewDay(i);
            if (!pDay)
                continue;
            context.SendBeforeDrawThemeObject((LPARAM)pDay);
            pDayPart->Draw(pDay, pDC);
            context.RestoreState();
        }
        context.Discard();
    }

    // The scales are painted after the days, so they end up on top where the two meet.
    if (CTODayViewTimeScale* pScalePart = GetTimeScalePart())
    {
        if (pView->IsScale2Visible() && pView->GetTimeScale(2))
            pScalePart->Draw(pView->GetTimeScale(2), pDC);
        if (pView->GetTimeScale(1))
            pScalePart->Draw(pView->GetTimeScale(1), pDC);
    }
}
