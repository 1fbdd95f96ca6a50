/*
 * Lays out, paints and stores the day view of a calendar theme. Layout runs downwards: the view
 * part fixes the row height and the header and all-day bands, the day part splits its width among
 * its groups, and the group part places its areas and events. Painting goes down the same levels
 * and uses the rectangles that layout left in the view objects, so layout has to come first. One
 * part draws many days, groups or events, so whatever a before-draw notification changes in a part
 * is put back before the next object. The colours travel through a property exchange or an
 * archive, and timed events find their busy-status brushes in a map keyed by status.
 */
#include "calendar/themes/QKVCalendarThemeDayView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarDayViewDay.h"
#include "calendar/views/QKVCalendarDayViewTimeScale.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarViewPart.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"
#include "QKVCalendarResource.h"

#include <algorithm>
#include <new>

// Looks the view up afresh on each call, so a changed control takes effect at once. The result is
// NULL without a theme or control, or when the control's day view is of another class; callers
// have to test it.
CQKVCalendarDayView* CQKVCalendarTheme::CTODayView::GetView()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    return pControl ? DYNAMIC_DOWNCAST(CQKVCalendarDayView, pControl->GetDayView()) : NULL;
}

// The row must hold the tallest of the main scale's labels, the second scale's labels and a cell:
// with 23, 0 and 19 the result is 23. A hidden second scale does not count. Without a DC, view or
// theme the answer is a fixed 19, and with no parts to ask it is 0, which AdjustLayout guards
// against when it divides.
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
        nCell = pGroupPart->GetCellPart()->CalcMinCellHeight(pDC);
    return std::max(nMain, std::max(nSecond, nCell));
}

// Lays out the themed day view: headers as tall as their text needs at the days' width, the all-day
// area kept to at most half of what is below the headers, rows stretched while the whole day fits but
// never below the height their labels and cells need, the two time scales at the left (the second one
// outside), and the days sharing the rest by their number of groups. Multi-day pieces are joined last.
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
    // Only an estimate of a day's text width: the real scale widths depend on the row height,
    // which in turn depends on the header heights computed from this width. With 1000 pixels, 5
    // days and one scale it is 200 - 42 = 158.
    int nTextWidth = std::max(0, rcView.Width() / std::max(nDays, 1) - (bScale2 ? 84 : 42));
    BOOL bGroupHeaders = pView->IsGroupHeaderVisible();
    int nMinRowHeight = CalcMinRowHeight(pDC, pView);

    QKV_DAYVIEW_LAYOUT& layout = pView->GetLayout();
    int nAllDayEventHeight = pAllDayEventPart->CalcMinEventHeight(pDC);
    layout.m_nAllDayEventHeight = nAllDayEventHeight;
    // The day header is measured before the rows because its height is taken off the space they
    // share. The group header below uses the first day's group count for the whole view, so all
    // days get the same header height.
    int nDayHeader = pDayPart->GetHeaderPart() ? pDayPart->GetHeaderPart()->CalcHeight(pDC, nTextWidth) : 0;
    int nGroupHeader = bGroupHeaders && pGroupPart->GetHeaderPart()
                           ? pGroupPart->GetHeaderPart()->CalcHeight(pDC, nTextWidth / nFirstGroups)
                           : 0;

    int nRows = layout.m_nRowCount;
    int nBelowHeaders = rcView.Height() - nGroupHeader - nDayHeader;
    // Room for the fullest all-day stack, counted as at least one event, plus a third of an event
    // as a gap. Two events of 21 pixels reserve 42 + 7 = 49. The cap below keeps a long stack from
    // pushing the rows out: with 580 pixels below the headers it never reserves more than 290.
    int nReserved = std::max(layout.m_nAllDayEventsCountMax, 1) * nAllDayEventHeight + nAllDayEventHeight / 3;
    if (nReserved >= nBelowHeaders / 2)
        nReserved = nBelowHeaders / 2;

    // Rows stretch while the whole day fits.
    int nRest = nBelowHeaders - nReserved;
    // Continuing with 580 pixels and 49 reserved, 531 remain; 48 rows would be 11 pixels each, so
    // a minimum of 19 wins and the day has to scroll. With 24 rows the result is 22 and the whole
    // day fits.
    int nRowHeight = nRest / std::max(nRows, 1);
    if (nRowHeight < nMinRowHeight)
        nRowHeight = nMinRowHeight;
    pView->GetRowHeightRef() = nRowHeight;

    // Only whole rows count: 531 / 19 gives 27 rows, 513 pixels, and the all-day area then gets
    // 580 - 513 = 67 rather than the 49 reserved. In a view too low for its headers the quotient
    // is zero or negative, so no row is visible and the all-day height ends at 0.
    int nVisible = std::min(std::max(nRest / std::max(nRowHeight, 1), 0), std::max(nRows, 0));
    layout.m_nVisibleRowCount = nVisible;
    pView->ClampTopRow(nRows, nVisible);
    // The all-day area takes what the whole rows leave.
    int nAllDayHeight = std::max(nBelowHeaders - nRowHeight * nVisible, 0);

    CTODayViewTimeScale* pScalePart = GetTimeScalePart();
    CQKVCalendarDayViewTimeScale* pScale1 = pView->GetTimeScale(1);
    CQKVCalendarDayViewTimeScale* pScale2 = bScale2 ? pView->GetTimeScale(2) : NULL;
    // The scale widths are asked for only now because they depend on the final row height. A
    // missing or hidden scale has width 0, so the days start further left.
    int w1 = pScalePart && pScale1 ? pScalePart->CalcWidth(pDC, pScale1, nRowHeight) : 0;
    int w2 = pScalePart && pScale2 ? pScalePart->CalcWidth(pDC, pScale2, nRowHeight) : 0;

    int x0 = rcView.left + w1 + w2;
    int yAllDay = rcView.top + nDayHeader + nGroupHeader;
    // Both bands are stored before the days are laid out, since the day and group parts read the
    // header band and the all-day band back from the view.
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
        // The share is worked out again from what is left for each day, so rounding losses do not
        // pile up. For 900 pixels and days of 2, 1 and 1 groups: 2 * (900 / 4) = 450, then 1 *
        // (450 / 2) = 225, and the last day takes the remaining 225. The test for groups left
        // prevents a division by zero, and the last day takes the remainder even if it has no
        // groups.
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
    // Has to follow the loop: a piece can be joined with its neighbour in another day only when
    // both days have their rectangles.
    pView->AdjustMultiDayEvents();
}

void CQKVCalendarTheme::CTODayView::Draw(CDC* pDC)
{
    CQKVCalendarDayView* pView = GetView();
    if (!pDC || !pView)
        return;
    // Text drawn over the filled backgrounds must not paint a box of its own. The mode stays set
    // on the DC when this method returns.
    pDC->SetBkMode(TRANSPARENT);

    if (CTODayViewDay* pDayPart = GetDayPart())
    {
        CQKVPropsStateContext context(pDayPart, 16, TRUE);
        // Days are painted from last to first, so whatever a day paints beyond its right edge lies
        // over the day after it. The time scales follow once all days are done.
        for (int i = pView->GetViewDayCount() - 1; i >= 0; i--)
        {
            CQKVCalendarDayViewDay* pDay = pView->GetViewDay(i);
            if (!pDay)
                continue;
            // The notification comes before the draw so that a receiver can restyle the part for
            // this one day; RestoreState then undoes the change. Leaving it out would carry one
            // day's colours into the next.
            context.SendBeforeDrawThemeObject((LPARAM)pDay);
            pDayPart->Draw(pDay, pDC);
            context.RestoreState();
        }
        context.Discard();
    }

    if (CTODayViewTimeScale* pScalePart = GetTimeScalePart())
    {
        if (pView->IsScale2Visible() && pView->GetTimeScale(2))
            pScalePart->Draw(pView->GetTimeScale(2), pDC);
        if (pView->GetTimeScale(1))
            pScalePart->Draw(pView->GetTimeScale(1), pDC);
    }
}

// ------------------------------------------------------------------------------------------------
// Day

void CQKVCalendarTheme::CTODayViewDay::AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcDay)
{
    // Parts receive the view object as a general pointer. One of the wrong type gives NULL here
    // and leaves the layout untouched.
    CQKVCalendarDayViewDay* pDay = dynamic_cast<CQKVCalendarDayViewDay*>(pObject);
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!pView || !GetTheme())
        return;
    CRect rcBand = pView->GetDayHeaderRect();
    // Left and right come from the day, top and bottom from the view's band, which keeps the
    // headers of all days on one line.
    CRect rcHeader(rcDay.left, rcBand.top, rcDay.right, rcBand.bottom);
    pDay->SetHeaderRect(rcHeader);
    if (CTOHeader* pHeader = GetHeaderPart())
        pHeader->AdjustLayout(pDay, pDC, rcHeader);

    CRect rcGroups = GetGroupsRect(pDay, CRect(rcDay.left, rcHeader.bottom, rcDay.right, rcDay.bottom));
    int nCount = pDay->GetViewGroupsCount();
    // Integer division loses up to nCount - 1 pixels, which the last group takes: 100 pixels for 3
    // groups give 0 to 33, 33 to 66 and 66 to 100. With no groups the divisor is 1 and the loop
    // does not run.
    int nWidth = rcGroups.Width() / std::max(nCount, 1);
    for (int i = 0; i < nCount; i++)
    {
        int nLeft = rcGroups.left + i * nWidth;
        int nRight = i == nCount - 1 ? rcGroups.right : nLeft + nWidth;
        if (CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroup(i))
            pGroup->AdjustLayout2(pDC, CRect(nLeft, rcGroups.top, nRight, rcGroups.bottom));
    }
}

void CQKVCalendarTheme::CTODayViewDay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarDayViewDay* pDay = dynamic_cast<CQKVCalendarDayViewDay*>(pObject);
    if (!pDay || !pDay->GetView() || !pDC)
        return;
    DrawDayBorders(pDay, pDC);

    CTODayViewDayGroup* pGroupPart = GetGroupPart();
    CTODayViewDayGroupAllDayEvents* pAllDayPart = pGroupPart ? pGroupPart->GetAllDayEventsPart() : NULL;
    {
        // Dynamic colours and a receiver's changes last for one group only.
        CQKVPropsStateContext contextGroup(pGroupPart, 32);
        CQKVPropsStateContext contextAllDay(pAllDayPart, 0);
        for (int i = 0; i < pDay->GetViewGroupsCount(); i++)
        {
            CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroup(i);
            if (!pGroup)
                continue;
            // The dynamic background is applied before the notification, so a receiver sees it and
            // has the last word. Both contexts are restored after the group, the all-day part
            // first because it lies inside the group part.
            if (pAllDayPart)
                pAllDayPart->ApplyDynamicBackground(pGroup);
            contextGroup.SendBeforeDrawThemeObject((LPARAM)pGroup);
            if (pGroupPart)
                pGroupPart->Draw(pGroup, pDC);
            contextAllDay.RestoreState();
            contextGroup.RestoreState();
        }
        contextGroup.Discard();
        contextAllDay.Discard();
    }
    // The day header is painted after the groups, so it covers anything they draw into its band.
    if (CTOHeader* pHeader = GetHeaderPart())
        pHeader->Draw(pDay, pDC);
}

// ------------------------------------------------------------------------------------------------
// Group

void CQKVCalendarTheme::CTODayViewDayGroup::AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rcGroup)
{
    CQKVCalendarDayViewGroup* pGroup = dynamic_cast<CQKVCalendarDayViewGroup*>(pObject);
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!pView || !GetTheme())
        return;
    CRect rcBand = pView->GetAllDayEventsRect();
    BOOL bHeader = pView->IsGroupHeaderVisible();
    pGroup->SetHeaderShown(bHeader);
    CRect& rcHeader = pGroup->GetHeaderRectRef();
    // The header ends where the view's all-day band begins. The group's all-day area hangs from
    // the header's bottom edge and the timed area takes the rest of the column, so the three meet
    // without a gap.
    if (bHeader)
        rcHeader.bottom = rcBand.top;
    CRect& rcAllDay = pGroup->GetAllDayEventsRectRef();
    rcAllDay.SetRect(rcGroup.left, rcHeader.bottom, rcGroup.right, rcHeader.bottom + rcBand.Height());
    pGroup->GetTimedEventsRectRef().SetRect(rcGroup.left, rcAllDay.bottom, rcGroup.right, rcGroup.bottom);

    // Places count multi-day events only: in the order timed, multi-day, timed, multi-day the two
    // multi-day events get places 0 and 1. Counting the timed ones as well would leave empty lines
    // in the all-day area.
    int nPlace = 0;
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        if (pViewEvent && pViewEvent->IsMultidayEvent())
            pViewEvent->AdjustLayout2(pDC, rcAllDay, nPlace++);
    }
    // Timed events are arranged last, once the timed area of the group has been set above.
    AdjustDayEvents(pGroup, pDC);
}

void CQKVCalendarTheme::CTODayViewDayGroup::AdjustDayEvents(CQKVCalendarDayViewGroup* pGroup, CDC* pDC)
{
    if (pGroup)
        pGroup->AdjustDayEvents(pDC);
}

// Returns which expand arrow lies under the point, or 0. A NULL point means the current cursor
// position, whose x is INT_MIN when there is no control window. An arrow counts only while the
// group shows it, and the upper one is tested first, so it wins if the two overlap in a very low
// group.
int CQKVCalendarTheme::CTODayViewDayGroup::HitTestExpandArrow(CQKVCalendarDayViewGroup* pGroup, const CPoint* pPoint)
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pGroup || !pControl)
        return 0;
    CPoint point = pPoint ? *pPoint : pTheme->GetCursorPoint();
    if (point.x == INT_MIN)
        return 0;
    if (pGroup->IsExpandUp() && pTheme->HitTestExpandGlyph(point, GetExpandArrowRect(pGroup, QKV_DAYVIEW_EXPAND_UP), TRUE))
        return QKV_DAYVIEW_EXPAND_UP;
    if (pGroup->IsExpandDown() &&
        pTheme->HitTestExpandGlyph(point, GetExpandArrowRect(pGroup, QKV_DAYVIEW_EXPAND_DOWN), FALSE))
        return QKV_DAYVIEW_EXPAND_DOWN;
    return 0;
}

// Draws one group column of the themed day view in layers: the visible cells, then all shadows of the
// timed events before any event (so no shadow falls on a neighbour), the unselected events and the
// selected ones on top, the all-day area with its events, the line to the group before, and the header.
// Each cell and event may be restyled by the application's before-draw notification.
void CQKVCalendarTheme::CTODayViewDayGroup::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarDayViewGroup* pGroup = dynamic_cast<CQKVCalendarDayViewGroup*>(pObject);
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!pDC || !pView || pGroup->GetRowHeight() < 1)
        return;

    if (CTODayViewDayGroupCell* pCellPart = GetCellPart())
    {
        // Cells show as selected only while the selection is a time range: a selected event or an
        // all-day selection turns the highlight off for the whole column.
        BOOL bAllDaySelection = FALSE;
        pView->GetSelection(NULL, NULL, &bAllDaySelection);
        BOOL bEventSelected = pView->HasSelectedViewEvent();
        int nGroupIndex = pGroup->GetGroupIndex();
        CQKVPropsStateContext context(pCellPart, 64);
        for (int i = 0; i < pGroup->GetVisibleRowCount(); i++)
        {
            int nRow = pGroup->GetTopRow() + i;
            // The time tested lies one second inside the row, so a row starting at 9:30 is probed
            // at 9:30:01. A start time rounded slightly down in the floating-point date can then
            // not count as part of the row before, and the minute is still that of the row's
            // start.
            COleDateTime dtBegin = pGroup->GetCellDateTime(nRow) + COleDateTimeSpan(QKV_CALENDAR_ONE_SECOND);
            QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS params;
            params.nIndex = nRow;
            params.dtBeginTime = (DATE)dtBegin;
            params.bSelected = !bAllDaySelection && !bEventSelected && pView->IsDateTimeSelected(dtBegin, nGroupIndex);
            params.bWorkCell = pGroup->IsWorkDateTime(dtBegin);
            params.pViewGroup = pGroup;
            pCellPart->DrawCell(pDC, pGroup->GetCellRect(nRow), &params, &context);
        }
        context.Discard();
    }

    // DrawShadow is called on the single-day part type, hence the cast. If the theme supplies
    // another kind of part, this whole block is skipped and no timed events are drawn.
    CTODayViewEvent_SingleDay* pSinglePart = dynamic_cast<CTODayViewEvent_SingleDay*>(GetSingleDayEventPart());
    if (pSinglePart)
    {
        CQKVPropsStateContext context(pSinglePart, 128, TRUE);
        for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
        {
            CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
            // Shadows are drawn before any notification is sent, so what a receiver changes for
            // one event does not reach its shadow.
            if (pViewEvent && !pViewEvent->IsMultidayEvent())
                pSinglePart->DrawShadow(pDC, pViewEvent);
        }
        // Selected events last, so that they lie on top.
        for (int nPass = 0; nPass < 2; nPass++)
        {
            for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
            {
                CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
                // IsSelected returns a BOOL that may hold any non-zero value, so it is turned into
                // a true bool before the comparison. Pass 0 skips the selected events and pass 1
                // the others, so each timed event is drawn exactly once.
                if (!pViewEvent || pViewEvent->IsMultidayEvent() || (pViewEvent->IsSelected() != FALSE) != (nPass == 1))
                    continue;
                context.SendBeforeDrawThemeObject((LPARAM)pViewEvent);
                pSinglePart->Draw(pViewEvent, pDC);
                context.RestoreState();
            }
        }
        context.Discard();
    }

    // Painted after the timed events, so its fill hides whatever of them reaches up into the
    // all-day area. The multi-day events have to wait until this fill is done.
    if (CTODayViewDayGroupAllDayEvents* pAllDayPart = GetAllDayEventsPart())
        pAllDayPart->Draw(pGroup, pDC);

    // The line comes after the all-day fill, which would otherwise erase its upper part, and
    // before the multi-day events, which may run across it. The group with index 0 gets no line
    // because it has no group before it.
    if (pGroup->GetGroupIndex() > 0)
    {
        CRect rcGroup = pGroup->GetRect();
        pDC->FillSolidRect(rcGroup.left, rcGroup.top, 1, rcGroup.Height(), m_clrBorderLeft.GetColor());
    }

    if (CTOEvent* pMultiPart = GetMultiDayEventPart())
    {
        CQKVPropsStateContext context(pMultiPart, 128, TRUE);
        for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
        {
            CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
            if (!pViewEvent || !pViewEvent->IsMultidayEvent())
                continue;
            context.SendBeforeDrawThemeObject((LPARAM)pViewEvent);
            pMultiPart->Draw(pViewEvent, pDC);
            context.RestoreState();
        }
        context.Discard();
    }

    if (pGroup->IsHeaderShown())
    {
        if (CTOHeader* pHeader = GetHeaderPart())
            pHeader->Draw(pGroup, pDC);
    }
}

void CQKVCalendarTheme::CTODayViewDayGroup::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secGroup(pPX->GetSection(_T("DayViewDayGroup")));
    if (!secGroup.GetExchange())
        return;
    // Emptied before anything is written, so entries of an earlier save do not survive next to the
    // new ones. When loading, the section must stay as it is.
    if (secGroup->IsStoring())
        secGroup->EmptySection();
    QKVExchangeColor(secGroup, _T("BorderLeftColor"), &m_clrBorderLeft);
    // The base is given this part's own section rather than pPX, so what it exchanges is nested
    // under DayViewDayGroup.
    CQKVCalendarThemePart::DoPropExchange(secGroup);
}

// The archive holds values without names, so this order is the format: reading and writing run
// through the same calls, and moving one makes stored themes unreadable.
void CQKVCalendarTheme::CTODayViewDayGroup::Serialize(CArchive& ar)
{
    m_clrBorderLeft.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

// ------------------------------------------------------------------------------------------------
// Cells

void CQKVCalendarTheme::CTODayViewDayGroupCell::QKV_GROUP_CELL_COLOR_SET::Serialize(CArchive& ar)
{
    clrBackground.Serialize(ar);
    clrBorderBottomInHour.Serialize(ar);
    clrBorderBottomHour.Serialize(ar);
    clrSelected.Serialize(ar);
}

// The same four colours are stored once for work cells and once for the others, told apart only by
// the section name. pPX must not be NULL here; the caller has already checked it.
void CQKVCalendarTheme::CTODayViewDayGroupCell::QKV_GROUP_CELL_COLOR_SET::DoPropExchange(CQKVPropExchange* pPX,
                                                                                         LPCTSTR pcszSection)
{
    CQKVPropExchangeSection secSet(pPX->GetSection(pcszSection));
    if (!secSet.GetExchange())
        return;
    if (secSet->IsStoring())
        secSet->EmptySection();
    QKVExchangeColor(secSet, _T("BackgroundColor"), &clrBackground);
    QKVExchangeColor(secSet, _T("BorderBottomInHourColor"), &clrBorderBottomInHour);
    QKVExchangeColor(secSet, _T("BorderBottomHourColor"), &clrBorderBottomHour);
    QKVExchangeColor(secSet, _T("SelectedColor"), &clrSelected);
}

void CQKVCalendarTheme::CTODayViewDayGroupCell::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secCell(pPX->GetSection(_T("DayViewDayGroupCell")));
    if (!secCell.GetExchange())
        return;
    if (secCell->IsStoring())
        secCell->EmptySection();
    m_clrsetWorkCell.DoPropExchange(secCell, _T("WorkCell"));
    m_clrsetNonWorkCell.DoPropExchange(secCell, _T("NonWorkCell"));
    CQKVCalendarThemePart::DoPropExchange(secCell);
}

void CQKVCalendarTheme::CTODayViewDayGroupCell::Serialize(CArchive& ar)
{
    m_clrsetWorkCell.Serialize(ar);
    m_clrsetNonWorkCell.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

// The work flag picks the colour set and the selection flag picks the colour within it, so a
// selected cell can look different inside and outside working hours. pParams must not be NULL;
// DrawCell makes sure of that.
COLORREF CQKVCalendarTheme::CTODayViewDayGroupCell::GetCellBackground(QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS* pParams)
{
    QKV_GROUP_CELL_COLOR_SET& set = pParams->bWorkCell ? m_clrsetWorkCell : m_clrsetNonWorkCell;
    return pParams->bSelected ? set.clrSelected.GetColor() : set.clrBackground.GetColor();
}

void CQKVCalendarTheme::CTODayViewDayGroupCell::DrawCellBackground(CDC* pDC, const CRect& rcCell,
                                                                   QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS* pParams)
{
    QKV_GROUP_CELL_COLOR_SET& set = pParams->bWorkCell ? m_clrsetWorkCell : m_clrsetNonWorkCell;
    COLORREF clrBk = GetCellBackground(pParams);
    COleDateTime dtBegin(pParams->dtBeginTime);
    // The separator is painted as the top pixel line of a cell, although its colours are named for
    // the bottom border. Minute 0 gets the hour colour: a cell beginning at 9:00 has the hour line
    // above it, one beginning at 9:30 the in-hour line.
    COLORREF clrLine = dtBegin.GetMinute() != 0 ? set.clrBorderBottomInHour.GetColor() : set.clrBorderBottomHour.GetColor();
    CQKVCalendarDayViewGroup* pGroup = pParams->pViewGroup;
    // The first visible row, whatever its index after scrolling, has no separator, as the all-day
    // area above ends in a border line of its own.
    if (pParams->nIndex == pGroup->GetTopRow())
    {
        pDC->FillSolidRect(rcCell, clrBk);
        return;
    }
    pDC->FillSolidRect(rcCell.left, rcCell.top + 1, rcCell.Width(), rcCell.Height() - 1, clrBk);
    pDC->FillSolidRect(rcCell.left, rcCell.top, rcCell.Width(), 1, clrLine);
}

void CQKVCalendarTheme::CTODayViewDayGroupCell::DrawCell(CDC* pDC, const CRect& rcCell,
                                                         QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS* pParams,
                                                         CQKVPropsStateContext* pContext)
{
    CQKVCalendarDayViewGroup* pGroup = pParams ? pParams->pViewGroup : NULL;
    if (!pDC || !pGroup || !pGroup->GetViewDay() || !pGroup->GetViewDay()->GetView())
        return;
    // The receiver gets a pointer to the parameters themselves, so changes to the selected or work
    // flag affect the drawing below. The structure lives on the caller's stack and must not be
    // kept. Without a context the cell is drawn with no notification.
    if (pContext)
        pContext->SendBeforeDrawThemeObject((LPARAM)pParams, 64);
    DrawCellBackground(pDC, rcCell, pParams);
    if (pContext)
        pContext->RestoreState();
}

// ------------------------------------------------------------------------------------------------
// All-day area

void CQKVCalendarTheme::CTODayViewDayGroupAllDayEvents::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarDayViewGroup* pGroup = dynamic_cast<CQKVCalendarDayViewGroup*>(pObject);
    if (!pDC || !pGroup || !pGroup->GetViewDay())
        return;
    CRect rc = pGroup->GetAllDayEventsRect();
    if (rc.IsRectEmpty())
        return;
    // The selection is asked from the parent group part; without such a parent the area is drawn
    // as not selected.
    CTODayViewDayGroup* pGroupPart = dynamic_cast<CTODayViewDayGroup*>(GetParentPart());
    BOOL bSelected = pGroupPart && pGroupPart->IsDaySelected(pGroup);
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), rc.Height() - 1,
                       bSelected ? m_clrBackgroundSelected.GetColor() : m_clrBackground.GetColor());
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, m_clrBottomBorder.GetColor());
}

void CQKVCalendarTheme::CTODayViewDayGroupAllDayEvents::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secAllDay(pPX->GetSection(_T("DayViewDayGroupAllDayEvents")));
    if (!secAllDay.GetExchange())
        return;
    if (secAllDay->IsStoring())
        secAllDay->EmptySection();
    QKVExchangeColor(secAllDay, _T("BackgroundColor"), &m_clrBackground);
    QKVExchangeColor(secAllDay, _T("BackgroundSelectedColor"), &m_clrBackgroundSelected);
    QKVExchangeColor(secAllDay, _T("BottomBorderColor"), &m_clrBottomBorder);
    CQKVCalendarThemePart::DoPropExchange(secAllDay);
}

void CQKVCalendarTheme::CTODayViewDayGroupAllDayEvents::Serialize(CArchive& ar)
{
    m_clrBackground.Serialize(ar);
    m_clrBackgroundSelected.Serialize(ar);
    m_clrBottomBorder.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

// ------------------------------------------------------------------------------------------------
// Busy-status brushes of timed events

CQKVCalendarTheme::CTODayViewEvent_SingleDay::CTODayViewEvent_SingleDay() {}

CQKVCalendarTheme::CTODayViewEvent_SingleDay::~CTODayViewEvent_SingleDay()
{
    m_mapBusyStatusBrushes.RemoveAll();
}

// With bCreate FALSE this is a pure lookup and leaves the map unchanged. With TRUE a missing entry
// is added without a brush, which the caller then sets. NULL comes back as well when memory runs
// out, and nothing is added then.
CQKVCalendarViewPartBrushValue* CQKVCalendarTheme::CTODayViewEvent_SingleDay::GetBusyStatusBrushValue(int nBusyStatus,
                                                                                                     BOOL bCreate)
{
    CQKVCalendarViewPartBrushValue* pValue = NULL;
    if (m_mapBusyStatusBrushes.Lookup(nBusyStatus, pValue))
        return pValue;
    if (!bCreate)
        return NULL;
    pValue = new (std::nothrow) CQKVCalendarViewPartBrushValue();
    if (pValue)
        m_mapBusyStatusBrushes.SetAt(nBusyStatus, pValue);
    return pValue;
}

CBrush* CQKVCalendarTheme::CTODayViewEvent_SingleDay::GetBusyStatusBrush(int nBusyStatus)
{
    CQKVCalendarViewPartBrushValue* pValue = GetBusyStatusBrushValue(nBusyStatus, FALSE);
    CBrush* pBrush = pValue ? pValue->GetValue() : NULL;
    // A brush object without a GDI handle, such as the tentative one after its bitmap failed to
    // load, is reported as NULL, so a caller never selects an empty brush.
    return pBrush && pBrush->GetSafeHandle() ? pBrush : NULL;
}

void CQKVCalendarTheme::CTODayViewEvent_SingleDay::SetBusyStatusBrush(int nBusyStatus, CBrush* pBrush,
                                                                      BOOL bAutoDelete)
{
    // Negative statuses are ignored. Any other value is accepted as a key, including ones without
    // a default brush.
    if (nBusyStatus < 0)
        return;
    if (!pBrush)
    {
        // The map owns its values: removing an entry deletes it, and with it the brushes it owns.
        CQKVCalendarViewPartBrushValue* pValue = NULL;
        if (m_mapBusyStatusBrushes.Lookup(nBusyStatus, pValue))
        {
            m_mapBusyStatusBrushes.RemoveKey(nBusyStatus);
            delete pValue;
        }
        return;
    }
    if (CQKVCalendarViewPartBrushValue* pValue = GetBusyStatusBrushValue(nBusyStatus, TRUE))
        pValue->SetCustomValue(pBrush, bAutoDelete);
}

void CQKVCalendarTheme::CTODayViewEvent_SingleDay::LoadTentativePattern(UINT nBitmapID)
{
    // The brush goes before the bitmap it was made from, and both have to be empty before new
    // handles can be attached. If loading fails the brush stays empty and GetBusyStatusBrush
    // returns NULL for it.
    m_brushTentative.DeleteObject();
    m_bmpTentativePattern.DeleteObject();
    if (QKVGetResourceManager()->LoadBitmap(&m_bmpTentativePattern, nBitmapID))
        m_brushTentative.CreatePatternBrush(&m_bmpTentativePattern);
}

void CQKVCalendarTheme::CTODayViewEvent_SingleDay::InitBusyStatusDefaultBrushes()
{
    LoadTentativePattern(QKV_IDB_CALENDAR_TENTATIVEPATTERN);
    const struct
    {
        int nStatus;
        COLORREF clr;
    } arSolid[] = {{0, RGB(255, 255, 255)}, {2, RGB(0, 0, 255)}, {3, RGB(132, 0, 132)}};
    for (const auto& solid : arSolid)
    {
        CBrush* pBrush = new (std::nothrow) CBrush();
        CQKVCalendarViewPartBrushValue* pValue = pBrush ? GetBusyStatusBrushValue(solid.nStatus, TRUE) : NULL;
        // Reached when either allocation failed. The brush has not been handed to a value yet, so
        // it is deleted here; deleting NULL does nothing.
        if (!pValue)
        {
            delete pBrush;
            continue;
        }
        pBrush->CreateSolidBrush(solid.clr);
        // TRUE hands the heap brush over to the value. These are standard values, kept apart from
        // the custom ones that SetBusyStatusBrush sets.
        pValue->SetStandardValue(pBrush, TRUE);
    }
    if (CQKVCalendarViewPartBrushValue* pValue = GetBusyStatusBrushValue(1, TRUE))
        pValue->SetStandardValue(&m_brushTentative, FALSE);
}
