/*
 * Fills, lays out, draws and hit-tests one day cell of the week view and the event rows inside it.
 * Populate comes first, then a layout, and drawing and mouse handling work from the rectangles and
 * flags that layout left behind. There are two layout paths: AdjustLayout for the classic look and
 * AdjustLayout2, which hands the placing over to the theme's parts. An event reaches its view
 * through its group and its day, and a missing link gives NULL, which the callers test. The cells
 * share the view's row height, time text width, text size cache and store of spare view events.
 */
#include "calendar/views/QKVCalendarWeekViewDay.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/paint/QKVCalendarPaintManagerWeekView.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/themes/QKVCalendarThemeMonthView.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "common/QKVDCGuards.h"

#include "QKVCalendarResource.h"

#include <algorithm>

namespace
{
namespace U = CQKVCalendarUtils;

// Matches a piece of a multi-day bar. qkvCalendarMultiDayNoMultiDay is left out on purpose, so a
// one-day event with that flag set still tests as no piece.
const DWORD MULTIDAY_PIECE = qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle | qkvCalendarMultiDayLast;

// The text font of the classic day-view event part, which measures the week events' texts.
CFont* GetEventTextFont(CQKVCalendarView* pView)
{
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    return pPaintManager && pPaintManager->m_pDayViewEventPart ? pPaintManager->m_pDayViewEventPart->GetTextFont() : NULL;
}

// The font the week events are drawn in.
CFont* GetWeekEventFont(CQKVCalendarView* pView)
{
    // Taken from the week-view part, not the day-view part used for measuring above, so the two
    // fonts may differ.
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    return pPaintManager && pPaintManager->m_pWeekViewEventPart ? pPaintManager->m_pWeekViewEventPart->GetTextFont()
                                                                : NULL;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Day

CQKVCalendarWeekViewDay::CQKVCalendarWeekViewDay(CQKVCalendarWeekView* pView)
{
    m_pView = pView;
}

// Drops the time first, because the day date is later compared with event end times as a midnight.
// The view's spare events go along so that view events let go here can be refilled; without a view
// there is no store to draw on.
void CQKVCalendarWeekViewDay::Populate(COleDateTime dtDayDate)
{
    m_dtDate = U::ResetTime(dtDayDate);
    CQKVCalendarWeekViewGroup::PopulateDay(this, m_arViewGroups, m_dtDate, m_pView ? &m_pView->GetSpareViewEvents() : NULL);
}

// Splits the cell into date line and events area, then lets the groups place their rows. With a
// cell of (0,0)-(200,100) and a header height of 18, the header is (1,1)-(199,18) and the events
// get (1,18)-(199,99), which leaves a one-pixel border. Without a view or a DC the old rectangles
// stay.
void CQKVCalendarWeekViewDay::AdjustLayout(CDC* pDC, const CRect& rcDay)
{
    if (!m_pView || !pDC)
        return;
    int nHeader = m_pView->GetLayout().nDayHeaderHeight;
    m_rcDay = rcDay;
    m_rcHeader.SetRect(rcDay.left + 1, rcDay.top + 1, rcDay.right - 1, rcDay.top + nHeader);
    CRect rcEvents(rcDay.left + 1, rcDay.top + nHeader, rcDay.right - 1, rcDay.bottom - 1);
    // The events measure their texts in the day-view event font: selected once for all of them.
    CQKVFontDC fontDC(pDC, GetEventTextFont(m_pView));
    for (int i = 0; i < m_arViewGroups.GetCount(); i++)
    {
        if (CQKVCalendarWeekViewGroup* pGroup = m_arViewGroups.GetAt(i))
            pGroup->AdjustLayout(pDC, rcEvents);
    }
}

// IsVisible holds event rows against the bottom of this rectangle. In a cell from 0 to 100 with
// rows of 18 and no theme it runs from 18 to 98, as two pixels are kept off even with a glyph
// width of 0. Both cuts are limited to the height that is left, so a cell lower than one row gives
// an empty rectangle and not an inverted one.
CRect CQKVCalendarWeekViewDay::GetEventsRect()
{
    CRect rc(m_rcDay);
    int nRowHeight = m_pView ? m_pView->GetRowHeight() : 0;
    rc.top += std::min<int>(nRowHeight, m_rcDay.Height());
    // A theme's expand glyph keeps a band of its own; the classic sign overlaps the last row.
    CQKVCalendarTheme::CTOWeekViewDay* pPart = GetThemeDayPart();
    int nGlyph = pPart ? pPart->GetExpandButtonWidth() : 0;
    rc.bottom -= std::max(std::min<int>(nGlyph + 2, rc.bottom - rc.top), 0);
    return rc;
}

BOOL CQKVCalendarWeekViewDay::GetHiddenEventsCountPlace(CFont*& pFont, CRect& rcArea)
{
    return GetCellHiddenEventsCountPlace(GetWeekEventFont(m_pView), pFont, rcArea);
}

// The group draws before the sign, since the sign may lie over the last row and would otherwise be
// painted over. On a printer, where a sign cannot be clicked, the number of hidden events is
// written instead.
void CQKVCalendarWeekViewDay::Draw(CDC* pDC)
{
    if (CQKVCalendarWeekViewGroup* pGroup = GetViewGroup(0))
        pGroup->Draw(pDC);
    CQKVCalendarPaintManager* pPaintManager = m_pView ? m_pView->GetPaintManager() : NULL;
    if (!AdjustExpandSignRect() || !pPaintManager)
        return;
    if (pDC->IsPrinting())
        DrawHiddenEventsCount(pDC);
    else
        pPaintManager->DrawBitmap(QKV_IDB_CALENDAR_EXPANDSIGNDOWN, pDC, m_rcExpandSign);
}

CString CQKVCalendarWeekViewDay::GetHeaderText()
{
    CQKVCalendarControl* pControl = GetCalendarControl();
    if (!m_pView || !pControl)
        return CString();
    // Only these two exact pictures are widened; another format is used as it stands. With "d
    // MMMM", the fifth of March gets the week-day name and a two-digit day, as in "Tuesday 05
    // March".
    CString strFormat = m_pView->GetDayHeaderFormat();
    if (strFormat == _T("MMMM d"))
        strFormat = _T("dddd MMMM dd");
    else if (strFormat == _T("d MMMM"))
        strFormat = _T("dddd dd MMMM");
    SYSTEMTIME st;
    ZeroMemory(&st, sizeof(st));
    // An invalid date or a failed conversion leaves the structure zeroed, so the formatter does
    // not get half-filled fields.
    if (m_dtDate.GetStatus() != COleDateTime::valid || !m_dtDate.GetAsSystemTime(st))
        ZeroMemory(&st, sizeof(st));
    CString strText = U::FormatSystemDate(st, strFormat);
    if (pControl->GetAskItemTextFlags() & qkvCalendarItemTextWeekViewDayHeader)
    {
        // The receiver gets a pointer to the local string and can replace the text before the call
        // returns, so the string must outlive the notification. The flag test spares the call when
        // nobody asked for this text.
        QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {qkvCalendarItemTextWeekViewDayHeader, &strText, NULL, this, 0};
        pControl->SendNotificationAlways(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
    }
    return strText;
}

CQKVCalendarTheme::CTOWeekViewDay* CQKVCalendarWeekViewDay::GetThemeDayPart()
{
    CQKVCalendarTheme::CTOWeekView* pPart = m_pView ? m_pView->GetThemeWeekViewPart() : NULL;
    return pPart ? pPart->GetDayPart() : NULL;
}

// The inner block ends the font selection before the theme's part runs. The part comes after the
// common layout, so what it places has the last word.
void CQKVCalendarWeekViewDay::AdjustLayout2(CDC* pDC, const CRect& rcDay)
{
    {
        // As in the classic layout: the events measure their texts in a font selected once per day.
        CQKVFontDC fontDC(pDC, GetEventTextFont(m_pView));
        CQKVCalendarViewDayT::AdjustLayout(pDC, rcDay);
    }
    if (CQKVCalendarTheme::CTOWeekViewDay* pPart = GetThemeDayPart())
        pPart->AdjustLayout(this, pDC, rcDay);
}

// The glyph is hit only when the point lies in the sign's rectangle and the theme's part agrees.
// It is tested before the base class, which could otherwise report what lies beneath it.
BOOL CQKVCalendarWeekViewDay::HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_WEEK_VIEW* pHitTest)
{
    if (!pHitTest)
        return FALSE;
    CQKVCalendarTheme::CTOWeekViewDay* pPart = GetThemeDayPart();
    if (pPart && m_rcExpandSign.PtInRect(point) && pPart->HitTestExpandButton(this, &point))
    {
        FillHitTestEx(pHitTest);
        pHitTest->uHitCode = qkvCalendarHitTestDayExpandButton;
        return TRUE;
    }
    return CQKVCalendarViewDayT::HitTestEx(point, pHitTest);
}

void CQKVCalendarWeekViewDay::OnMouseMove(UINT nFlags, CPoint point)
{
    if (CQKVCalendarTheme::CTOWeekViewDay* pPart = GetThemeDayPart())
        pPart->OnMouseMove(this, nFlags, point);
    CQKVCalendarViewDayT::OnMouseMove(nFlags, point);
}

// Sets the date and the day only; the hit code is left to the caller.
void CQKVCalendarWeekViewDay::FillHitTestEx(QKV_CALENDAR_HITTESTINFO_WEEK_VIEW* pHitTest)
{
    if (!pHitTest)
        return;
    pHitTest->dt = m_dtDate;
    pHitTest->pViewDay = this;
}

BOOL CQKVCalendarWeekViewDay::OnLButtonDown(UINT nFlags, CPoint point)
{
    CQKVCalendarControl* pControl = GetCalendarControl();
    if (!m_pView || !pControl)
        return FALSE;
    // Under a theme the sign's rectangle is not tested here: the part decides, and a click it
    // refuses goes on to the base class. The classic sign takes the click even when a receiver
    // cancels the switch, so it does not reach an event under the sign.
    if (CQKVCalendarTheme::CTOWeekViewDay* pPart = GetThemeDayPart())
    {
        if (pPart->OnLButtonDown(this, nFlags, point))
            return TRUE;
    }
    else if (m_rcExpandSign.PtInRect(point))
    {
        if (!OnUserActionExpandDay(2))
            pControl->QueueDayViewSwitch(m_dtDate);
        return TRUE;
    }
    return CQKVCalendarViewDayT::OnLButtonDown(nFlags, point);
}

// ------------------------------------------------------------------------------------------------
// Group

CQKVCalendarWeekViewGroup::CQKVCalendarWeekViewGroup(CQKVCalendarWeekViewDay* pViewDay)
{
    m_pViewDay = pViewDay;
}

// ------------------------------------------------------------------------------------------------
// Event

CQKVCalendarWeekViewEvent::CQKVCalendarWeekViewEvent(CQKVCalendarEvent* pEvent, CQKVCalendarWeekViewGroup* pGroup)
    : CQKVCalendarViewEventT(pEvent, pGroup)
{
}

CQKVCalendarWeekViewDay* CQKVCalendarWeekViewEvent::GetWeekDay() const
{
    return m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
}

CQKVCalendarWeekView* CQKVCalendarWeekViewEvent::GetWeekView() const
{
    CQKVCalendarWeekViewDay* pDay = GetWeekDay();
    return pDay ? pDay->GetView() : NULL;
}

BOOL CQKVCalendarWeekViewEvent::IsShowEndDate()
{
    CQKVCalendarControl* pControl = GetCalendarControl();
    return pControl ? pControl->IsWeekViewShowEndDate() : FALSE;
}

BOOL CQKVCalendarWeekViewEvent::IsShowTimeAsClocks()
{
    CQKVCalendarControl* pControl = GetCalendarControl();
    return pControl ? pControl->IsWeekViewShowTimeAsClocks() : FALSE;
}

// The whole row must fit, and touching the limit still counts: with an events area ending at 98, a
// row ending at 98 shows and one ending at 99 is hidden. It reads m_rcEvent, so the answer holds
// only once the row has been placed.
BOOL CQKVCalendarWeekViewEvent::IsVisible()
{
    CQKVCalendarWeekViewDay* pDay = GetWeekDay();
    return pDay && pDay->GetEventsRect().bottom >= m_rcEvent.bottom;
}

// The rectangle is a copy, so the shift moves the icons but not the caller's rectangle.
int CQKVCalendarWeekViewEvent::CalcIconsRect(CRect rc)
{
    rc.OffsetRect(0, -2);
    return CQKVCalendarViewEvent::CalcIconsRect(rc);
}

CFont* CQKVCalendarWeekViewEvent::GetSubjectEditorFont()
{
    return GetWeekEventFont(GetWeekView());
}

// Lays out an event of the classic week view. A multi-day piece is a bar across its days, with an end
// clock on its last day when it does not end at midnight. A one-day event takes its row of the day
// box: its start time (and end time where the view shows it) as text or clocks, but only while the
// subject still gets some room or the options insist on the times, then the icons and the subject.
// The subject's size is measured here, in the event font, for the tooltip and the centring.
void CQKVCalendarWeekViewEvent::AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber)
{
    CQKVCalendarWeekView* pView = GetWeekView();
    // View events are refilled and laid out again, so flags and time rectangles of an earlier
    // layout are cleared before the early returns below.
    CQKVCalendarViewEvent::AdjustLayout(pDC, rcEventMax, nEventPlaceNumber);
    m_nMultiDayEventFlags = 0;
    m_rcStartTime.SetRectEmpty();
    m_rcEndTime.SetRectEmpty();
    if (!m_pEvent || !pDC || !pView)
        return;
    CQKVCalendarPaintManager* pPaintManager = pView->GetPaintManager();

    CQKVCalendarTextSizeCache& sizes = pView->GetTextSizeCache();
    if (IsMultidayEvent())
    {
        // A bar is measured at once, whether it will be visible or not; its row is placed only by
        // the next call, which also sets the piece flags tested below.
        MeasureText(pDC, sizes, pPaintManager, FALSE);
        AdjustMultiDayEvent(rcEventMax, nEventPlaceNumber);
        // The day date is a midnight, so the test below matches only an end at the midnight
        // closing this day. An end on the 12th at 00:00 less one day equals the 11th, and no clock
        // is shown; an end on the 12th at 15:00 gives the 11th at 15:00, which differs from the
        // 12th, and the clock appears.
        CQKVCalendarWeekViewDay* pDay = GetWeekDay();
        // A timed event that does not end at a midnight shows its end clock on its last day.
        if (pDay && pPaintManager && !m_pEvent->IsAllDayEvent() && (m_nMultiDayEventFlags & qkvCalendarMultiDayLast) &&
            !U::IsEqualDateTime(pDay->GetDayDate(), m_pEvent->GetEndTime() - COleDateTimeSpan(1, 0, 0, 0)))
        {
            m_rcEndTime.SetRect(m_rcEvent.right + 1 - pPaintManager->GetClockSize().cx, m_rcEvent.top - 1,
                                m_rcEvent.right + 1, m_rcEvent.bottom - 1);
            m_rcText.right = m_rcEndTime.left;
        }
        return;
    }

    m_nMultiDayEventFlags |= qkvCalendarMultiDayNoMultiDay;
    int h = pView->GetRowHeight();
    // Rows are h apart but h - 2 high. With h = 18 and an area starting at 18, event number 2 runs
    // from 55 to 71, and the next row starts at 73.
    m_rcEvent.SetRect(rcEventMax.left + 4, rcEventMax.top + nEventPlaceNumber * h + 1, rcEventMax.right - 4, 0);
    m_rcEvent.bottom = m_rcEvent.top + h - 2;
    // The hit test takes m_rcEventMax as the event's area, so it is cut down to this row;
    // otherwise one event would answer for its neighbours' rows too.
    m_rcEventMax.top = m_rcEvent.top;
    m_rcEventMax.bottom = m_rcEvent.bottom;
    m_rcEventMax.left += 1;
    m_rcText = m_rcEvent;
    // A crowded day holds many more events than it shows: the hidden ones measure only when asked.
    MeasureText(pDC, sizes, pPaintManager, !IsVisible());

    int n;
    if (IsShowTimeAsClocks())
        n = (pPaintManager ? pPaintManager->GetClockSize().cx : 0) + 2;
    else
        n = pView->GetTimeTextWidth() + 2;   // measured by the view's layout
    CQKVCalendarControl* pControl = pView->GetCalendarControl();
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    DWORD f = pOptions ? pOptions->m_dwAdditionalOptions : 0;

    // The room needed besides the subject: icons, one time column and a gap of 5. In a row 120
    // wide with n = 42 and no icons, o is 47. The start time leaves 73, so it is shown from 0 to
    // 42; the remaining 78 less 47 is 31, so the end time fits too, from 43 to 85, and the text
    // starts at 90. Option bits 0x4 and 0x8 both force the start time, but only 0x8 forces the end
    // time.
    int o = CalcIconsRect(m_rcText) + n + 5;
    if (m_rcText.Width() - o > 1 || (f & 0xC))
    {
        m_rcFirstClock = m_rcEvent;
        m_rcFirstClock.right = std::min<int>(m_rcEvent.left + n, m_rcEvent.right);
        m_rcText.left = m_rcFirstClock.right;
        if (IsShowEndDate() && (m_rcText.Width() - o > 1 || (f & 0x8)))
        {
            m_rcLastClock = m_rcFirstClock;
            m_rcLastClock.OffsetRect(m_rcFirstClock.Width() + 1, 0);
            m_rcLastClock.right = std::min<int>(m_rcLastClock.right, m_rcEvent.right);
            m_rcText.left = m_rcLastClock.right;
        }
        m_rcText.left = std::min<int>(m_rcText.left + 5, m_rcText.right);
    }

    // The earlier CalcIconsRect call was needed for its width; this one puts the icons at their
    // final place, after the times. In a row 16 high they move down by (16 - 11) / 2 - 1 = 1. The
    // text follows 3 pixels after them, but not beyond the row's right edge.
    CRect rcIcons(m_rcText);
    rcIcons.OffsetRect(0, (rcIcons.Height() - 11) / 2 - 1);
    int w = CalcIconsRect(rcIcons);
    m_rcText.left = m_rcText.left + w + 3 < m_rcEvent.right ? m_rcText.left + w + 3 : m_rcEvent.right;

    m_rcSubjectEditor = m_rcText;
    // The editor starts where the times end, not where the text does, so it covers the icons while
    // the subject is edited.
    m_rcSubjectEditor.left = std::max(m_rcFirstClock.right, m_rcLastClock.right);
    m_rcSubjectEditor.top += 1;
    m_rcSubjectEditor.bottom -= 1;
    m_rcSubjectEditor.right = m_rcEventMax.right;
}

// The piece flags are set before the theme's event part runs, because OnPostAdjustLayout and the
// hit test read them under a theme as well. Without a day part only the base layout is done.
void CQKVCalendarWeekViewEvent::AdjustLayout2(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber)
{
    CQKVCalendarViewEvent::AdjustLayout(pDC, rcEventMax, nEventPlaceNumber);
    m_nMultiDayEventFlags = 0;
    CQKVCalendarWeekViewDay* pDay = GetWeekDay();
    CQKVCalendarTheme::CTOWeekViewDay* pPart = pDay ? pDay->GetThemeDayPart() : NULL;
    if (!m_pEvent || !pDC || !pPart)
        return;
    CQKVCalendarTheme::CTOEvent* pEventPart;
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

void CQKVCalendarWeekViewEvent::OnPostAdjustLayout()
{
    CQKVCalendarViewEvent::OnPostAdjustLayout();
    BOOL bFirst = (m_nMultiDayEventFlags & qkvCalendarMultiDayFirst) != 0;
    BOOL bAllDay = m_pEvent && GetEventFacts().bAllDay;
    // Timed one-day events are left out, as the row layout has already placed their editor and
    // centred their icons. For the others the editor covers the bar, moved in by a pixel where the
    // bar begins.
    if ((m_nMultiDayEventFlags & MULTIDAY_PIECE) || bAllDay)
    {
        m_rcSubjectEditor = m_rcEvent;
        if (bFirst || bAllDay)
            m_rcSubjectEditor.left += 1;
        int dy = (m_rcText.Height() - 11) / 2 - 1;
        m_rcReminderIcon.OffsetRect(0, dy);
        m_rcRecurrenceIcon.OffsetRect(0, dy);
        m_rcMeetingIcon.OffsetRect(0, dy);
        m_rcPrivateIcon.OffsetRect(0, dy);
    }
    // Comes last and for both kinds of event, since it needs the final text width.
    EnableToolTipForTextWiderThan(m_rcText.Width());
}

void CQKVCalendarWeekViewEvent::Draw(CDC* pDC)
{
    CQKVCalendarWeekView* pView = GetWeekView();
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    if (GetWeekDay() && pPaintManager && pPaintManager->m_pWeekViewEventPart)
        pPaintManager->m_pWeekViewEventPart->OnDraw(pDC, this);
}

// Hit test of an event in the week view. A timed single-day event moves from its time part and is clicked
// on its text; a bar's ends resize only where the event really begins or ends (an all-day event at both).
// Any other point inside the event still hits it, with no particular part.
BOOL CQKVCalendarWeekViewEvent::HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_WEEK_VIEW* pHitTest)
{
    CQKVCalendarWeekViewDay* pDay = GetWeekDay();
    // Rows below the cell's visible area keep their rectangles, so without the IsVisible test
    // hidden events could be hit.
    if (!pHitTest || !pDay || !m_pViewGroup || !m_pEvent || !m_rcEventMax.PtInRect(point) || !IsVisible())
        return FALSE;
    pHitTest->dt = pDay->GetDayDate();
    pHitTest->pViewDay = pDay;
    pHitTest->pViewGroup = m_pViewGroup;
    pHitTest->pViewEvent = this;

    DWORD dwFlags = m_nMultiDayEventFlags;
    BOOL bAllDay = m_pEvent->IsAllDayEvent();
    BOOL bSingle = !(dwFlags & MULTIDAY_PIECE);
    pHitTest->uHitCode = bSingle && !bAllDay ? qkvCalendarHitTestEventDragArea : 0;

    const int L = m_rcEvent.left, R = m_rcEvent.right;
    BOOL bFirst = (dwFlags & qkvCalendarMultiDayFirst) != 0;
    BOOL bLast = (dwFlags & qkvCalendarMultiDayLast) != 0;
    if (bFirst || bLast)
    {
        // Each zone reaches 5 pixels into the bar: from 10 to 110, the begin zone ends at 15 and
        // the end zone starts at 105. A zone that does not apply is emptied, and an empty
        // rectangle contains no point. A timed bar that is both first and last piece gets neither
        // zone. On a very narrow all-day bar the zones overlap, and the begin zone wins because it
        // is tested first.
        CRect rcBegin(m_rcEventMax.left, m_rcEventMax.top, std::min(L + 5, R), m_rcEventMax.bottom);
        CRect rcEnd(std::max(R - 5, L), m_rcEventMax.top, m_rcEventMax.right, m_rcEventMax.bottom);
        if (!(bAllDay || (bFirst && !bLast)))
            rcBegin.SetRectEmpty();
        if (!(bAllDay || (bLast && !bFirst)))
            rcEnd.SetRectEmpty();
        if (rcBegin.PtInRect(point))
        {
            pHitTest->uHitCode = qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeBegin;
            return TRUE;
        }
        if (rcEnd.PtInRect(point))
        {
            pHitTest->uHitCode = qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeEnd;
            return TRUE;
        }
    }
    // On a timed row the text zone starts after the time columns and the gap, so it takes in the
    // icons. Points to its left keep the drag code set above.
    CRect rcText(m_rcEvent);
    if (bSingle && !bAllDay)
        rcText.left += m_rcFirstClock.Width() + m_rcLastClock.Width() + 5;
    if (rcText.PtInRect(point))
        pHitTest->uHitCode = qkvCalendarHitTestEventTextArea;
    return TRUE;
}
