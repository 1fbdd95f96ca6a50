/*
 * Lays out, draws and hit-tests one cell of the month view together with the rows of events inside
 * it. Populate fixes the date and fills the groups; a layout pass then sets the header and the
 * events area, and the group gives each view event its index as its row. Drawing, visibility and
 * hit tests only read the rectangles and multi-day flags that this pass stored, so they need a
 * layout first. There are two layout paths: AdjustLayout computes the classic look here, while
 * AdjustLayout2 leaves the placing to the theme's parts.
 */
#include "calendar/views/QKVCalendarMonthViewDay.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/paint/QKVCalendarPaintManagerMonthView.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/themes/QKVCalendarThemeMonthView.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "common/QKVDCGuards.h"

#include "QKVCalendarResource.h"

#include <algorithm>

namespace
{
// The text font of the classic day-view event part, which measures the month events' texts.
CFont* GetEventTextFont(CQKVCalendarView* pView)
{
    // A missing view, paint manager or event part gives NULL instead of a font, so callers must
    // expect it.
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    return pPaintManager && pPaintManager->m_pDayViewEventPart ? pPaintManager->m_pDayViewEventPart->GetTextFont() : NULL;
}

// The font the month events are drawn in, which sizes their times.
CFont* GetMonthEventFont(CQKVCalendarView* pView)
{
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    return pPaintManager && pPaintManager->m_pMonthViewEventPart ? pPaintManager->m_pMonthViewEventPart->GetTextFont()
                                                                 : NULL;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Day

CQKVCalendarMonthViewDay::CQKVCalendarMonthViewDay(CQKVCalendarMonthView* pView, int nWeekIndex, int nWeekDayIndex)
    : m_nWeekIndex(nWeekIndex), m_nWeekDayIndex(nWeekDayIndex), m_rcEvents(0, 0, 0, 0)
{
    m_pView = pView;
}

void CQKVCalendarMonthViewDay::Populate(COleDateTime dtDayDate)
{
    // Kept as a whole day because Draw compares it with the current date, which is cut to a whole
    // day as well.
    m_dtDate = CQKVCalendarUtils::ResetTime(dtDayDate);
    CQKVCalendarMonthViewGroup::PopulateDay(this, m_arViewGroups, m_dtDate, m_pView ? &m_pView->GetSpareViewEvents() : NULL);
}

void CQKVCalendarMonthViewDay::AdjustLayout(CDC* pDC, const CRect& rcDay)
{
    // The groups are laid out over the events area below, not over the whole day.
    CQKVCalendarViewDay::AdjustLayout(pDC, rcDay);
    // The header is one row high but never taller than the cell less its top pixel, and the later
    // max turns a negative result into 0. A cell 10 pixels high with rows of 18 gets a header of
    // 9; without a view the height is 0.
    int nHeaderHeight = m_pView ? std::min<int>(m_pView->GetRowHeight(), rcDay.bottom - (rcDay.top + 1)) : 0;
    m_rcHeader.SetRect(rcDay.left + 1, rcDay.top + 1, rcDay.right, rcDay.top + 1 + std::max<int>(nHeaderHeight, 0));

    // The classic expand sign overlaps the last row; only a theme's glyph would keep a band for itself.
    int nTop = std::min<int>(rcDay.top + std::max<int>(nHeaderHeight, 0), rcDay.bottom);
    // The area starts one pixel above the header's bottom, and AdjustLayout of an event adds that
    // pixel back, so row 0 begins exactly where the header ends.
    SetEventsRect(nTop, 0);
    // The events measure their texts in this font: selected once for all of them.
    CQKVFontDC fontDC(pDC, GetEventTextFont(m_pView));
    for (int i = 0; i < m_arViewGroups.GetCount(); i++)
    {
        if (CQKVCalendarMonthViewGroup* pGroup = m_arViewGroups.GetAt(i))
            pGroup->AdjustLayout(pDC, m_rcEvents);
    }
}

void CQKVCalendarMonthViewDay::SetEventsRect(int nTop, int nGlyphHeight)
{
    // Two pixels stay free at the bottom besides the glyph, and the min keeps the area from
    // turning inside out. With the day's bottom at 100 and nTop at 18, no glyph gives 98 and a
    // glyph of 10 gives 88; with nTop at 95 the same glyph gives 95, an empty area in which no
    // event is visible.
    int nBottom = m_rcDay.bottom - std::min<int>(nGlyphHeight + 2, m_rcDay.bottom - nTop);
    m_rcEvents.SetRect(m_rcDay.left, nTop, m_rcDay.right, nBottom);
}

CQKVCalendarTheme::CTOMonthViewDay* CQKVCalendarMonthViewDay::GetThemeDayPart()
{
    CQKVCalendarTheme::CTOMonthView* pPart = m_pView ? m_pView->GetThemeMonthViewPart() : NULL;
    return pPart ? pPart->GetDayPart() : NULL;
}

void CQKVCalendarMonthViewDay::AdjustLayout2(CDC* pDC, const CRect& rcDay)
{
    {
        // As in the classic layout: the events measure their texts in a font selected once per day.
        CQKVFontDC fontDC(pDC, GetEventTextFont(m_pView));
        // The inner block limits the font selection to the groups' layout; the theme's part below
        // runs outside it.
        CQKVCalendarViewDayT::AdjustLayout(pDC, rcDay);
    }
    CQKVCalendarTheme::CTOMonthViewDay* pPart = GetThemeDayPart();
    if (!pPart)
        return;
    // The part has to run before SetEventsRect, which starts the events area at the header bottom
    // the part has placed. A part exists only when there is a view, so m_pView needs no further
    // check here.
    pPart->AdjustLayout(this, pDC, rcDay);
    CQKVCalendarTheme* pTheme = m_pView->GetTheme();
    SetEventsRect(m_rcHeader.bottom, pTheme ? pTheme->GetExpandGlyphSize().cy : 0);
}

BOOL CQKVCalendarMonthViewDay::HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_MONTH_VIEW* pHitTest)
{
    if (!pHitTest)
        return FALSE;
    CQKVCalendarTheme::CTOMonthViewDay* pPart = GetThemeDayPart();
    if (pPart && m_rcExpandSign.PtInRect(point) && pPart->HitTestExpandButton(this, &point))
    {
        // Filled first, because FillHitTestEx sets the hit code to 0 and would wipe the expand
        // code if it came second.
        FillHitTestEx(pHitTest);
        pHitTest->uHitCode = qkvCalendarHitTestDayExpandButton;
        return TRUE;
    }
    return CQKVCalendarViewDayT::HitTestEx(point, pHitTest);
}

void CQKVCalendarMonthViewDay::OnMouseMove(UINT nFlags, CPoint point)
{
    if (CQKVCalendarTheme::CTOMonthViewDay* pPart = GetThemeDayPart())
        pPart->OnMouseMove(this, nFlags, point);
    CQKVCalendarViewDayT::OnMouseMove(nFlags, point);
}

BOOL CQKVCalendarMonthViewDay::GetHiddenEventsCountPlace(CFont*& pFont, CRect& rcArea)
{
    return GetCellHiddenEventsCountPlace(GetMonthEventFont(m_pView), pFont, rcArea);
}

void CQKVCalendarMonthViewDay::Draw(CDC* pDC)
{
    CQKVCalendarPaintManager* pPaintManager = m_pView ? m_pView->GetPaintManager() : NULL;
    if (!pPaintManager)
        return;
    CString strHeader = m_pView->GetDayHeaderText(m_dtDate, m_nWeekIndex == 0 && m_nWeekDayIndex == 0);
    BOOL bToday = CQKVCalendarUtils::IsEqualDateTime(
        CQKVCalendarUtils::ResetTime(CQKVCalendarUtils::GetCurrentDateTime()), m_dtDate);
    CQKVCalendarControl* pControl = GetCalendarControl();
    // The header text goes to the receiver by address, so whatever it writes there is what
    // DrawDayHeader paints. The message is sent only when the control's flags ask for this kind of
    // text, which spares one notification per cell otherwise. The string is local to this call, so
    // a receiver must not keep the pointer.
    if (pControl && (pControl->GetAskItemTextFlags() & qkvCalendarItemTextMonthViewDayHeader))
    {
        QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {qkvCalendarItemTextMonthViewDayHeader, &strHeader, NULL, this, 0};
        pControl->SendNotificationAlways(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
    }
    if (pPaintManager->m_pMonthViewEventPart)
        pPaintManager->m_pMonthViewEventPart->DrawDayHeader(pDC, m_rcHeader, bToday, IsSelected(), strHeader);
    if (CQKVCalendarMonthViewGroup* pGroup = GetViewGroup(0))
        pGroup->Draw(pDC);
    // The sign gets its rectangle here, during drawing, and OnLButtonDown later tests clicks
    // against that same rectangle. It is drawn after the events because it overlaps the last row.
    if (!AdjustExpandSignRect())
        return;
    // On paper there is nothing to click, so the number of hidden events takes the place of the
    // sign.
    if (pDC->IsPrinting())
        DrawHiddenEventsCount(pDC);
    else
        pPaintManager->DrawBitmap(QKV_IDB_CALENDAR_EXPANDSIGNDOWN, pDC, m_rcExpandSign);
}

void CQKVCalendarMonthViewDay::FillHitTestEx(QKV_CALENDAR_HITTESTINFO_MONTH_VIEW* pHitTest)
{
    if (!pHitTest)
        return;
    pHitTest->dt = m_dtDate;
    pHitTest->nWeekIndex = m_nWeekIndex;
    pHitTest->nWeekDayIndex = m_nWeekDayIndex;
    // Counts the days through the whole grid, seven to a week even when the weekend shares a
    // column: week 2, day 3 gives 17.
    pHitTest->nDay = m_nWeekIndex * 7 + m_nWeekDayIndex;
    pHitTest->nEvent = -1;
    pHitTest->pViewDay = this;
    pHitTest->pViewEvent = NULL;
    pHitTest->uHitCode = 0;
}

BOOL CQKVCalendarMonthViewDay::OnLButtonDown(UINT nFlags, CPoint point)
{
    CQKVCalendarControl* pControl = GetCalendarControl();
    if (!m_pView || !pControl)
        return FALSE;
    // With a theme part the classic sign is not tested at all; a click the part declines goes on
    // to the base class and so to the events.
    if (CQKVCalendarTheme::CTOMonthViewDay* pPart = GetThemeDayPart())
    {
        if (pPart->OnLButtonDown(this, nFlags, point))
            return TRUE;
    }
    else if (m_rcExpandSign.PtInRect(point))
    {
        // A nonzero answer cancels the switch to the day view. The click counts as handled either
        // way, so the event row under the sign doesn't receive it.
        if (!OnUserActionExpandDay(1))
            pControl->QueueDayViewSwitch(m_dtDate);
        return TRUE;
    }
    return CQKVCalendarViewDayT::OnLButtonDown(nFlags, point);
}

// ------------------------------------------------------------------------------------------------
// Group

CQKVCalendarMonthViewGroup::CQKVCalendarMonthViewGroup(CQKVCalendarMonthViewDay* pViewDay)
{
    m_pViewDay = pViewDay;
}

CRect CQKVCalendarMonthViewGroup::GetTooltipRect(CPoint /*point*/, const QKV_CALENDAR_HITTESTINFO& /*hitTest*/)
{
    CRect rc(m_rcGroup.left + 1, m_rcGroup.top + 1, m_rcGroup.right, m_rcGroup.bottom);
    CQKVCalendarMonthView* pView = m_pViewDay ? m_pViewDay->GetView() : NULL;
    // Measured up from the bottom: a group ending at 100 with rows of 18 gives 82 to 100. Without
    // a view the rectangle has no height.
    rc.top = pView ? rc.bottom - pView->GetRowHeight() : rc.bottom;
    return rc;
}

void CQKVCalendarMonthViewGroup::AdjustLayout(CDC* pDC, const CRect& rcGroup)
{
    CQKVCalendarMonthView* pView = m_pViewDay ? m_pViewDay->GetView() : NULL;
    const UINT nPass = pView && pView->GetGrid() ? pView->GetGrid()->GetLayoutPass() : 0;
    m_rcGroup = rcGroup;
    // The old positions are dropped and the pass number cleared before any event is laid out, so
    // GetSpanningEvents returns NULL while the list is being rebuilt.
    m_arSpanning.clear();
    m_nSpanningPass = 0;
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        CQKVCalendarMonthViewEvent* pViewEvent = GetViewEvent(i);
        if (!pViewEvent)
            continue;
        // The index doubles as the row number, so the order of the view events in the group is
        // their order from top to bottom.
        pViewEvent->AdjustLayout(pDC, rcGroup, i);
        // What the view event knows of its event: read just now by its layout.
        if (nPass && pViewEvent->IsMultidayEvent())
            m_arSpanning.push_back(i);
    }
    // Set only once the list is complete. The number ties the list to this pass: a caller asking
    // with another number gets NULL, and 0, used when there is no grid, never matches.
    m_nSpanningPass = nPass;
}

// ------------------------------------------------------------------------------------------------
// Event

CQKVCalendarMonthViewEvent::CQKVCalendarMonthViewEvent(CQKVCalendarEvent* pEvent, CQKVCalendarMonthViewGroup* pGroup)
    : CQKVCalendarViewEventT(pEvent, pGroup)
{
}

CQKVCalendarMonthViewDay* CQKVCalendarMonthViewEvent::GetMonthDay() const
{
    return m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
}

CQKVCalendarMonthView* CQKVCalendarMonthViewEvent::GetMonthView() const
{
    CQKVCalendarMonthViewDay* pDay = GetMonthDay();
    return pDay ? pDay->GetView() : NULL;
}

BOOL CQKVCalendarMonthViewEvent::IsShowTimeAsClocks()
{
    CQKVCalendarControl* pControl = GetCalendarControl();
    return pControl ? pControl->IsMonthViewShowTimeAsClocks() : FALSE;
}

BOOL CQKVCalendarMonthViewEvent::IsVisible()
{
    CQKVCalendarMonthViewDay* pDay = GetMonthDay();
    // The whole row has to fit; a partly cut one counts as hidden. In a day from 0 to 100 with
    // rows of 18 the events area is 18 to 98: row 3 ends at 89 and shows, row 4 ends at 107 and
    // does not. The answer depends on m_rcEvent, so it holds only after the event has its row.
    return pDay && pDay->GetEventsRect().bottom >= m_rcEvent.bottom;
}

// Lays out an event of the month view. Single-day events take the row of their place in the day cell, with
// room for the start (and end) time before the text, as text or clocks after the view's time mode; the time
// width is the same for every event so that the subjects line up.
void CQKVCalendarMonthViewEvent::AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber)
{
    CQKVCalendarMonthView* pView = GetMonthView();
    CQKVCalendarViewEvent::AdjustLayout(pDC, rcEventMax, nEventPlaceNumber);
    // Cleared before the early return, so an event that can't be laid out keeps no flags from its
    // previous layout.
    m_nMultiDayEventFlags = 0;
    if (!m_pEvent || !pDC || !pView || !pView->GetCalendarControl())
        return;

    CQKVCalendarTextSizeCache& sizes = pView->GetTextSizeCache();
    if (IsMultidayEvent())
    {
        // A bar is measured at once, with FALSE where a single-day event passes its own
        // visibility.
        MeasureText(pDC, sizes, pView->GetPaintManager(), FALSE);
        AdjustMultiDayEvent(rcEventMax, nEventPlaceNumber);
        return;
    }
    m_nMultiDayEventFlags |= qkvCalendarMultiDayNoMultiDay;
    // Its icons are placed as it is drawn: until then it has none, whatever it showed before.
    m_rcReminderIcon = m_rcRecurrenceIcon = m_rcMeetingIcon = m_rcPrivateIcon = CRect();
    // Each row leaves two pixels between neighbours. With rows of 18, an area of 0 to 100 across
    // starting at 18, place 2 spans 6 to 93 across and 55 to 71 down, and place 3 starts at 73.
    // IsVisible, used for the measuring below, needs these values already set.
    int nRowHeight = pView->GetRowHeight();
    m_rcEvent.left = rcEventMax.left + 6;
    m_rcEvent.right = rcEventMax.right - 7;
    m_rcEvent.top = rcEventMax.top + nEventPlaceNumber * nRowHeight + 1;
    m_rcEvent.bottom = m_rcEvent.top + nRowHeight - 2;
    // A crowded day holds many more events than it shows: the hidden ones measure only when asked.
    MeasureText(pDC, sizes, pView->GetPaintManager(), !IsVisible());
    // Only the top and bottom shrink to the row. The sides stay as the base layout left them, and
    // HitTestEx uses them as the outer bounds of the event.
    m_rcEventMax.top = m_rcEvent.top;
    m_rcEventMax.bottom = m_rcEvent.bottom;
    m_rcText = m_rcEvent;

    // Modes 2 and 3 reserve room for the start time, and mode 3 for the end time too; in other
    // modes the text keeps the whole row. For a time width of 32 and a row from 6 to 93, the first
    // time takes 6 to 38. In mode 2 the text starts at 44; in mode 3 the second time takes 39 to
    // 71 and the text starts at 77.
    int nMode = pView->GetEventTimeMode();
    if (nMode == 2 || nMode == 3)
    {
        int nTimeWidth;
        CQKVCalendarPaintManager* pPaintManager = pView->GetPaintManager();
        if (IsShowTimeAsClocks() && pPaintManager)
            nTimeWidth = pPaintManager->GetClockSize().cx + 2;
        else if (pView->GetTimeTextWidth() >= 0)
            nTimeWidth = pView->GetTimeTextWidth() + 2;   // the same for every event: measured by the view
        else
        {
            // Reached when the view holds no measured width (a negative value). The day has the
            // font for the subjects selected, while times are drawn in the month font, so that one
            // is selected for this measurement.
            CQKVFontDC fontDC(pDC, GetMonthEventFont(pView));
            nTimeWidth = pDC->GetTextExtent(pView->GetMaxTimeText()).cx + 2;
        }
        m_rcFirstClock = m_rcEvent;
        m_rcFirstClock.right = std::min<int>(m_rcEvent.left + nTimeWidth, m_rcEvent.right);
        m_rcText.left = std::min<int>(m_rcFirstClock.right + 1, m_rcEvent.right);
        if (nMode == 3)
        {
            m_rcLastClock = m_rcFirstClock;
            m_rcLastClock.OffsetRect(nTimeWidth + 1, 0);
            // Both edges stop at the row's right end, so in a narrow cell the second time and the
            // text shrink to nothing instead of running past it. With the row ending at 60, the
            // example above gives 39 to 60 for the second time and an empty text at 60.
            m_rcLastClock.left = std::min<int>(m_rcLastClock.left, m_rcEvent.right);
            m_rcLastClock.right = std::min<int>(m_rcLastClock.right, m_rcEvent.right);
            m_rcText.left = std::min<int>(m_rcLastClock.right + 1, m_rcEvent.right);
        }
        m_rcText.left = std::min<int>(m_rcText.left + 5, m_rcEvent.right);
    }

    // The in-place editor starts where the text does but reaches to the event's outer right bound,
    // giving more room to type than the drawn text has.
    m_rcSubjectEditor = m_rcText;
    m_rcSubjectEditor.right = m_rcEventMax.right;
    m_rcSubjectEditor.left += 1;
    m_rcSubjectEditor.bottom -= 1;
}

void CQKVCalendarMonthViewEvent::AdjustLayout2(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber)
{
    CQKVCalendarViewEvent::AdjustLayout(pDC, rcEventMax, nEventPlaceNumber);
    m_nMultiDayEventFlags = 0;
    CQKVCalendarMonthViewDay* pDay = GetMonthDay();
    CQKVCalendarTheme::CTOMonthViewDay* pPart = pDay ? pDay->GetThemeDayPart() : NULL;
    if (!m_pEvent || !pDC || !pPart)
        return;
    CQKVCalendarTheme::CTOEvent* pEventPart;
    // Either branch settles the multi-day state before the theme's part runs, since that part is
    // called last and receives this event to place.
    if (IsMultidayEvent())
    {
        AdjustMultiDayEvent(rcEventMax, nEventPlaceNumber);
        pEventPart = pPart->GetMultiDayEventPart();
    }
    else
    {
        m_nMultiDayEventFlags |= qkvCalendarMultiDayNoMultiDay;
        pEventPart = pPart->GetSingleDayEventPart();
    }
    if (pEventPart)
        pEventPart->AdjustLayout(this, pDC, rcEventMax, nEventPlaceNumber);
}

void CQKVCalendarMonthViewEvent::Draw(CDC* pDC)
{
    if (m_nMultiDayEventFlags & qkvCalendarMultiDaySlave)
        return;
    CQKVCalendarPaintManager* pPaintManager = GetMonthView() ? GetMonthView()->GetPaintManager() : NULL;
    if (pPaintManager && pPaintManager->m_pMonthViewEventPart)
        pPaintManager->m_pMonthViewEventPart->OnDraw(pDC, this);
}

void CQKVCalendarMonthViewEvent::OnPostAdjustLayout()
{
    CQKVCalendarViewEvent::OnPostAdjustLayout();
    // Runs after the layout, since it relies on final flags and a final text width. The other
    // pieces of a bar show no text of their own, so their tooltip is switched off.
    BOOL bOwnText = (m_nMultiDayEventFlags & (qkvCalendarMultiDayNoMultiDay | qkvCalendarMultiDayMaster)) != 0;
    if (bOwnText)
        EnableToolTipForTextWiderThan(m_rcText.Width());
    else
        EnableToolTip(FALSE);
}

CFont* CQKVCalendarMonthViewEvent::GetSubjectEditorFont()
{
    return GetMonthView() ? GetMonthEventFont(GetMonthView()) : NULL;
}

// Hit test of an event in the month view: the first and last pieces of a bar resize at their ends, the time
// before a single-day event's text moves it, and the text itself is a click on the event. Pieces that go on
// into the next or previous cell take the whole cell width to that side.
BOOL CQKVCalendarMonthViewEvent::HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_MONTH_VIEW* pHitTest)
{
    CQKVCalendarMonthViewDay* pDay = GetMonthDay();
    CQKVCalendarMonthView* pView = GetMonthView();
    if (!pHitTest || !pDay || !pView || !m_rcEventMax.PtInRect(point) || !IsVisible())
        return FALSE;

    // Collected in a local and copied out only on a hit, so the caller's structure is untouched
    // when this returns FALSE.
    QKV_CALENDAR_HITTESTINFO_MONTH_VIEW hitTest;
    hitTest.dt = pDay->GetDayDate();
    hitTest.nWeekIndex = pDay->GetWeekIndex();
    hitTest.nWeekDayIndex = pDay->GetWeekDayIndex();
    hitTest.pViewDay = pDay;
    hitTest.pViewGroup = m_pViewGroup;
    hitTest.pViewEvent = this;
    hitTest.uHitCode = 0;

    const int L = m_rcEvent.left, R = m_rcEvent.right;
    DWORD dwFlags = m_nMultiDayEventFlags;
    CRect rcBegin(0, 0, 0, 0), rcEnd(0, 0, 0, 0), rcTime(0, 0, 0, 0);
    // The resize zones reach from the outer bound to five pixels inside the bar, so the margin
    // beside the bar resizes too. With the outer left at 0 and the bar at 6, the zone is 0 to 11.
    // A bar within a single cell can have both zones.
    BOOL bBegin = (dwFlags & qkvCalendarMultiDayFirst) != 0;
    BOOL bEnd = (dwFlags & qkvCalendarMultiDayLast) != 0;
    if (bBegin)
        rcBegin.SetRect(m_rcEventMax.left, m_rcEventMax.top, std::min<int>(L + 5, R), m_rcEventMax.bottom);
    if (bEnd)
        rcEnd.SetRect(std::max<int>(R - 5, L), m_rcEventMax.top, m_rcEventMax.right, m_rcEventMax.bottom);
    // A bar that goes on into the next cell, or comes from the previous one, fills the cell to that side.
    BOOL bPiece = (dwFlags & (qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle | qkvCalendarMultiDayLast)) != 0;
    // The text zone starts after the resize zone on a first piece, at the outer bound on a piece
    // that comes from the previous cell, and at the row's own left edge for a single-day event.
    int nTextLeft = bBegin ? rcBegin.right : bPiece ? m_rcEventMax.left : L;
    BOOL bTime = !bPiece && pView->GetEventTimeWidth() != 0;
    if (bTime)
    {
        int nLeft = std::min<int>(nTextLeft, R);
        // The zone is four pixels narrower than the view's time width and never negative: a width
        // of 34 on a row from 6 to 93 gives 6 to 36, and the text zone follows from 36.
        int nRight = std::min<int>(nLeft + std::max<int>(pView->GetEventTimeWidth() - 4, 0), R);
        rcTime.SetRect(nLeft, m_rcEventMax.top, nRight, m_rcEventMax.bottom);
        nTextLeft = rcTime.right;
    }
    int nTextRight = bEnd ? rcEnd.left : bPiece ? m_rcEventMax.right : R;
    CRect rcText(nTextLeft, m_rcEventMax.top, std::max<int>(nTextLeft, nTextRight), m_rcEventMax.bottom);

    // The order settles overlaps. On a bar narrower than ten pixels the two resize zones meet and
    // the beginning wins. For a single-day event the margins outside its row match no zone, so a
    // point there is a miss although it passed the first check.
    if (bBegin && rcBegin.PtInRect(point))
        hitTest.uHitCode = qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeBegin;
    else if (bEnd && rcEnd.PtInRect(point))
        hitTest.uHitCode = qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeEnd;
    else if (bTime && rcTime.PtInRect(point))
        hitTest.uHitCode = qkvCalendarHitTestEventDragArea;
    else if (rcText.PtInRect(point))
        hitTest.uHitCode = qkvCalendarHitTestEventTextArea;
    else
        return FALSE;
    *pHitTest = hitTest;
    return TRUE;
}
