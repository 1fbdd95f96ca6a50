/*
 * Places and draws the day cells of a theme's month and week views. A view part reaches its view
 * through the theme's control, stores the measured event row height in the view's layout, then
 * gives the days their rectangles; the day parts split such a rectangle into a header strip and an
 * event area. Drawing takes no rectangle and relies on the stored layout, so AdjustLayout has to
 * run first.
 */
#include "calendar/themes/QKVCalendarThemeMonthView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarMonthViewDay.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "calendar/views/QKVCalendarWeekViewDay.h"

#include <algorithm>

// Single-day and multi-day events share the same rows, so the taller kind decides: 16 and 19 give
// 19. A missing part counts as 0, and with neither the result is 0.
int QKVCalcEventRowHeight(CDC* pDC, CQKVCalendarTheme::CTOEvent* pSingleDay, CQKVCalendarTheme::CTOEvent* pMultiDay)
{
    int nSingle = pSingleDay ? pSingleDay->CalcMinEventHeight(pDC) : 0;
    int nMulti = pMultiDay ? pMultiDay->CalcMinEventHeight(pDC) : 0;
    return std::max(nSingle, nMulti);
}

// ------------------------------------------------------------------------------------------------
// Day cells

int CQKVCalendarTheme::CTODay::GetExpandButtonWidth()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    return pTheme ? pTheme->GetExpandGlyphSize().cx : 0;
}

int CQKVCalendarTheme::CTODay::HitTestExpandButton(CQKVCalendarViewDay* pViewDay, const CPoint* pPoint)
{
    // The null test has to come before GetDayRect; the other checks are left to the overload,
    // which gets the whole day rectangle as the glyph's.
    return pViewDay ? HitTestExpandButton(pViewDay, pViewDay->GetDayRect(), pPoint) : 0;
}

int CQKVCalendarTheme::CTODay::HitTestExpandButton(CQKVCalendarViewDay* pViewDay, const CRect& rcGlyph,
                                                   const CPoint* pPoint)
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pViewDay || !pControl || !pViewDay->HasHiddenEvents())
        return 0;
    CPoint point = pPoint ? *pPoint : pTheme->GetCursorPoint();
    return pTheme->HitTestExpandGlyph(point, rcGlyph, FALSE) ? qkvCalendarHitTestDayExpandButton : 0;
}

void CQKVCalendarTheme::CTOMonthViewDay::AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcDay)
{
    CQKVCalendarMonthViewDay* pDay = dynamic_cast<CQKVCalendarMonthViewDay*>(pObject);
    if (!pDC || !pDay)
        return;
    int nHeader = GetHeaderPart() ? GetHeaderPart()->CalcHeight(pDC, rcDay.Width()) : 0;
    pDay->SetDayRect(rcDay);
    // Capped at the cell's bottom, so a header taller than the cell cannot reach into the cell
    // below.
    pDay->SetHeaderRect(CRect(rcDay.left, rcDay.top, rcDay.right, std::min<int>(rcDay.top + nHeader, rcDay.bottom)));
    // Starts where the header ends and leaves two pixels free at the bottom. A cell from 100 to
    // 180 with a 20-pixel header gives a header of 100 to 120 and events from 120 to 178.
    CRect rcEvents(rcDay.left, pDay->GetHeaderRect().bottom, rcDay.right, rcDay.bottom - 2);
    if (CQKVCalendarMonthViewGroup* pGroup = pDay->GetViewGroup(0))
        pGroup->AdjustLayout2(pDC, rcEvents);
}

void CQKVCalendarTheme::CTOWeekViewDay::AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcDay)
{
    CQKVCalendarWeekViewDay* pDay = dynamic_cast<CQKVCalendarWeekViewDay*>(pObject);
    if (!pDC || !pDay)
        return;
    int nHeader = GetHeaderPart() ? GetHeaderPart()->CalcHeight(pDC, rcDay.Width()) : 0;
    pDay->SetDayRect(rcDay);
    pDay->SetHeaderRect(CRect(rcDay.left, rcDay.top, rcDay.right, std::min<int>(rcDay.top + nHeader, rcDay.bottom)));
    // The header rectangle must be stored first, because it is read back here as the area the
    // header part works in.
    if (GetHeaderPart())
        GetHeaderPart()->AdjustLayout(pDay, pDC, pDay->GetHeaderRect());
    CRect rcEvents(rcDay.left, pDay->GetHeaderRect().bottom, rcDay.right, rcDay.bottom - 2);
    if (CQKVCalendarWeekViewGroup* pGroup = pDay->GetViewGroup(0))
        pGroup->AdjustLayout2(pDC, rcEvents);
}

BOOL CQKVCalendarTheme::CTOWeekViewDay::IsRightColumnDay(CQKVCalendarViewDay* pViewDay)
{
    CQKVCalendarView* pView = pViewDay ? pViewDay->GetView_() : NULL;
    if (!pView)
        return FALSE;
    CRect rcDay = pViewDay->GetDayRect(), rcView = pView->GetViewRect();
    // With a view from 0 to 200, a day from 100 to 200 has its middle at 150, beyond 100, and is a
    // right one. Equal middles, as with a single column, count as not right.
    return (rcDay.left + rcDay.right) / 2 > (rcView.left + rcView.right) / 2;
}

// ------------------------------------------------------------------------------------------------
// Month view

CQKVCalendarMonthView* CQKVCalendarTheme::CTOMonthView::GetView()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    CQKVCalendarMonthView* pView = pControl ? DYNAMIC_DOWNCAST(CQKVCalendarMonthView, pControl->GetMonthView()) : NULL;
    // A view without a grid is refused too, so the callers can use GetGrid() without testing it.
    return pView && pView->GetGrid() ? pView : NULL;
}

void CQKVCalendarTheme::CTOMonthView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL /*bFlag*/)
{
    CQKVCalendarMonthView* pView = GetView();
    if (!pDC || !pView)
        return;
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = pView->GetGrid();
    if (GetWeekDayHeaderPart())
        GetWeekDayHeaderPart()->AdjustLayout(pView, pDC, rcView);
    CRect rcGrid(rcView);
    rcGrid.top = std::min<int>(rcGrid.top + pGrid->GetWeekDayHeaderHeight(), rcGrid.bottom);
    pGrid->CalcGridLayout(rcGrid);

    CTOMonthViewDay* pDayPart = GetDayPart();
    // Stored before the days are laid out below, so their event rows can use it; without a day
    // part the earlier value stays.
    if (pDayPart)
        pView->GetLayout().nRowHeight =
            QKVCalcEventRowHeight(pDC, pDayPart->GetSingleDayEventPart(), pDayPart->GetMultiDayEventPart());
    for (int nWeek = 0; nWeek < pGrid->GetWeeksCount(); nWeek++)
    {
        for (int nDay = 0; nDay < 7; nDay++)
        {
            if (CQKVCalendarMonthViewDay* pDay = pGrid->GetViewDay(nWeek, nDay))
                pDay->AdjustLayout2(pDC, pGrid->GetDayRect(nWeek, nDay, TRUE));
        }
    }
    // Multi-day events stretch across cells, so they wait until the days have their rectangles.
    pGrid->AdjustMultiDayEvents(pDC);
}

void CQKVCalendarTheme::CTOMonthView::Draw(CDC* pDC)
{
    CQKVCalendarMonthView* pView = GetView();
    if (!pDC || !pView)
        return;
    pDC->SetBkMode(TRANSPARENT);
    if (GetWeekDayHeaderPart())
        GetWeekDayHeaderPart()->Draw(pView, pDC);
    CTOMonthViewDay* pDayPart = GetDayPart();
    for (int i = pView->GetViewDayCount() - 1; pDayPart && i >= 0; i--)
    {
        if (CQKVCalendarMonthViewDay* pDay = pView->GetViewDay(i))
            pDayPart->Draw(pDay, pDC);
    }
}

// ------------------------------------------------------------------------------------------------
// Week view

CQKVCalendarWeekView* CQKVCalendarTheme::CTOWeekView::GetView()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    return pControl ? DYNAMIC_DOWNCAST(CQKVCalendarWeekView, pControl->GetWeekView()) : NULL;
}

// Lays out the themed week view: the days in nColumns columns of rows, the sixth and seventh days sharing the
// last cell one above the other; the remainder of the height goes to the lowest rows. The header and row
// heights are measured with the theme's own parts.
void CQKVCalendarTheme::CTOWeekView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL /*bFlag*/)
{
    CQKVCalendarWeekView* pView = GetView();
    if (!pDC || !pView)
        return;
    CQKVCalendarWeekView::WEEK_VIEW_LAYOUT& layout = pView->GetLayout();
    // At least one column, since it divides below. Two columns give three rows, six cells for
    // seven days; more than six columns would give 0 rows and are raised to one.
    int nColumns = std::max(layout.nColumns, 1);
    int nRows = std::max(6 / nColumns, 1);
    layout.nCellWidth = rcView.Width() / nColumns;
    layout.nCellHeight = rcView.Height() / nRows;
    CTOWeekViewDay* pDayPart = GetDayPart();
    CTOHeader* pHeaderPart = pDayPart ? pDayPart->GetHeaderPart() : NULL;
    layout.nDayHeaderHeight = pHeaderPart ? pHeaderPart->CalcHeight(pDC, layout.nCellWidth) : 0;
    // The week view's own GetLayout returns a different structure, so the cast picks the base
    // view's layout, where the row height lives.
    if (pDayPart)
        static_cast<CQKVCalendarView*>(pView)->GetLayout().nRowHeight =
            QKVCalcEventRowHeight(pDC, pDayPart->GetSingleDayEventPart(), pDayPart->GetMultiDayEventPart());

    int k = 0;
    for (int i = 0; i < nColumns; i++)
    {
        // Each row takes an equal share of what is left: a height of 100 in three rows gives 33,
        // 33 and 34.
        int y = rcView.top;
        for (int j = 0; j < nRows; j++)
        {
            // The remainder of the height goes to the lowest rows.
            int h = (rcView.bottom - y) / (nRows - j);
            CQKVCalendarWeekViewDay* pDay = pView->GetViewDay(k);
            if (!pDay)
            {
                y += h;
                continue;
            }
            int nLeft = layout.nCellWidth * i + rcView.left;
            // The last column runs to the view's edge to take up the width lost in the division:
            // 301 in two columns gives 150 and 151.
            int nRight = i == nColumns - 1 ? rcView.right : layout.nCellWidth * (i + 1) + rcView.left;
            CRect rcCell(nLeft, y, nRight, y + h);
            y = rcCell.bottom;
            // The sixth day shares its cell with the seventh. A cell from 200 to 301 splits at
            // 250, and k moves on twice, once for each day.
            if (k == 5)
            {
                int yMiddle = rcCell.top + rcCell.Height() / 2;
                pDay->AdjustLayout2(pDC, CRect(rcCell.left, rcCell.top, rcCell.right, yMiddle));
                k++;
                if (CQKVCalendarWeekViewDay* pNext = pView->GetViewDay(k))
                    pNext->AdjustLayout2(pDC, CRect(rcCell.left, yMiddle, rcCell.right, rcCell.bottom));
            }
            else
                pDay->AdjustLayout2(pDC, rcCell);
            k++;
        }
    }
}

void CQKVCalendarTheme::CTOWeekView::Draw(CDC* pDC)
{
    CQKVCalendarWeekView* pView = GetView();
    CTOWeekViewDay* pDayPart = GetDayPart();
    if (!pDC || !pView || !pDayPart)
        return;
    pDC->SetBkMode(TRANSPARENT);
    CQKVPropsStateContext context(pDayPart, 0, TRUE);
    for (int i = 0; i < pView->GetViewDayCount(); i++)
    {
        CQKVCalendarWeekViewDay* pDay = pView->GetViewDay(i);
        if (!pDay)
            continue;
        // The tint is set before the notification goes out, so a handler works on the colours of
        // this day; RestoreState then undoes the changes before the next one.
        pDayPart->UpdateDynamicColors(pDay);
        context.SendBeforeDrawThemeObject((LPARAM)pDay, 0x100000);
        pDayPart->Draw(pDay, pDC);
        context.RestoreState();
    }
    context.Discard();
}
