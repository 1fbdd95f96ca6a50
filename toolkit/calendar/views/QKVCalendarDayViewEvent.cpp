#include "calendar/views/QKVCalendarDayViewEvent.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/themes/QKVCalendarThemeDayView.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarDayViewDay.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
namespace U = CQKVCalendarUtils;
const int EDGE = 5;   // the resize strips at the ends, the gap right of every column
} // namespace

CQKVCalendarDayViewEvent::CQKVCalendarDayViewEvent(CQKVCalendarEvent* pEvent, CQKVCalendarDayViewGroup* pGroup)
    : CQKVCalendarViewEventT(pEvent, pGroup)
{
}

CQKVCalendarDayViewEvent::~CQKVCalendarDayViewEvent()
{
}

void CQKVCalendarDayViewEvent::Recycle(CQKVCalendarEvent* pEvent, CQKVCalendarDayViewGroup* pGroup)
{
    CQKVCalendarViewEvent::Recycle(pEvent);
    m_pViewGroup = pGroup;
    m_multiday = CMultidayAnswer();
    m_bTextMeasured = FALSE;
    m_nOverlappingMark = 0;
}

CQKVCalendarEvent* CQKVCalendarDayViewEvent::GetEvent()
{
    CQKVCalendarEvent* pShown = m_pEvent;
    CQKVCalendarEvent* pEvent = CQKVCalendarViewEventT::GetEvent();
    if (pEvent != pShown && m_pViewGroup)
        m_pViewGroup->DropEventKinds();
    return pEvent;
}

BOOL CQKVCalendarDayViewEvent::IsMultidayEvent()
{
    if (!m_pEvent)
        return FALSE;
    CMultidayAnswer& answer = m_multiday;
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    UINT nPass = pView ? pView->GetPassNumber() : 0;
    // A provider's stored event never changes (a change replaces it): its answer holds for good.
    if (answer.pEvent == m_pEvent && (answer.bStored || (nPass && answer.nPass == nPass)))
        return answer.bMultiday;
    answer.nPass = nPass;
    answer.bStored = m_pEvent->IsStoredObject();
    COleDateTime dtStart = m_pEvent->GetStartTime(), dtEnd = m_pEvent->GetEndTime();
    BOOL bAllDay = m_pEvent->IsAllDayEvent();
    if (answer.pEvent != m_pEvent || answer.bAllDay != bAllDay || (DATE)answer.dtStart != (DATE)dtStart ||
        answer.dtStart.GetStatus() != dtStart.GetStatus() || (DATE)answer.dtEnd != (DATE)dtEnd ||
        answer.dtEnd.GetStatus() != dtEnd.GetStatus())
    {
        answer.pEvent = m_pEvent;
        answer.dtStart = dtStart;
        answer.dtEnd = dtEnd;
        answer.bAllDay = bAllDay;
        answer.bMultiday = bAllDay || m_pEvent->GetDurationMinutes() / 60 > 23;
    }
    return answer.bMultiday;
}

BOOL CQKVCalendarDayViewEvent::IsMultidayEvent(COleDateTime& rdtStart, COleDateTime& rdtEnd)
{
    BOOL bMultiday = IsMultidayEvent();
    if (m_pEvent && m_multiday.pEvent == m_pEvent)
    {
        rdtStart = m_multiday.dtStart;
        rdtEnd = m_multiday.dtEnd;
    }
    else if (m_pEvent)
    {
        rdtStart = m_pEvent->GetStartTime();
        rdtEnd = m_pEvent->GetEndTime();
    }
    return bMultiday;
}

CRect CQKVCalendarDayViewEvent::GetEventsAreaRect()
{
    if (!m_pViewGroup || !m_pViewGroup->GetViewDay())
        return CRect(0, 0, 0, 0);
    return IsMultidayEvent() ? m_pViewGroup->GetAllDayEventsRect() : m_pViewGroup->GetTimedEventsRect();
}

// ------------------------------------------------------------------------------------------------
// Layout

void CQKVCalendarDayViewEvent::AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber)
{
    CQKVCalendarViewEvent::AdjustLayout(pDC, rcEventMax, nEventPlaceNumber);
    m_bHideTime = TRUE;
    if (IsMultidayEvent())
    {
        m_nMultiDayEventFlags = 0;
        AdjustMultiDayLayout(pDC, rcEventMax, nEventPlaceNumber);
    }
    else
    {
        m_nMultiDayEventFlags = qkvCalendarMultiDayNoMultiDay;
        AdjustTimedLayout(pDC, nEventPlaceNumber);
    }
}

// Places a timed event in its column of the group: across the rows from its start to its end (an end
// at midnight in the day's last row, an event crossing midnight cut at the day's edge), with the text,
// editor and time-frame bar inside; the bar marks the exact part of the rows the event covers. The
// time text is hidden when the event fills its rows exactly, or while it is dragged elsewhere. A column
// too narrow to see gets no rectangle. An event outside the visible rows asks for the group's arrows.
void CQKVCalendarDayViewEvent::AdjustTimedLayout(CDC* pDC, int nEventPlaceNumber)
{
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!m_pEvent || !pDC || !pView)
        return;

    int nColumns = (int)QKV_DAYVIEW_PLACE_COLUMNS(nEventPlaceNumber);
    if (nColumns == 0)
        nColumns = 1;
    int nColumn = QKV_DAYVIEW_PLACE_COLUMN(nEventPlaceNumber);

    const CRect rcTimed = m_pViewGroup->GetTimedEventsRect();
    int nWidth = rcTimed.Width();
    int w = nWidth / nColumns;
    if (w <= EDGE)
    {
        // As many columns as stay wider than the edge (at least one): a crowded cluster has hundreds.
        nColumns = std::max(1, std::min(nColumns, nWidth / (EDGE + 1)));
        w = nWidth / nColumns;
        if (nColumn >= nColumns)
        {
            // No column wide enough is left for it: neither drawn nor hit.
            m_rcEvent.SetRectEmpty();
            m_rcEventMax.SetRectEmpty();
            return;
        }
    }
    m_rcEvent.left = rcTimed.left + w * nColumn;
    m_rcEvent.right = m_rcEvent.left + w;

    // An end exactly at midnight is drawn in the day's last row.
    COleDateTime dtStart = m_pEvent->GetStartTime();
    COleDateTime dtEnd = m_pEvent->GetEndTime();
    COleDateTime dtEndRow = dtEnd;
    if (U::IsZeroTime(dtEnd) && !U::IsEqualDateTime(dtStart, dtEnd))
        dtEndRow = dtEnd - COleDateTimeSpan(QKV_CALENDAR_ONE_SECOND);
    int nFirstRow = m_pViewGroup->GetCellNumber(dtStart, FALSE);
    int nLastRow = m_pViewGroup->GetCellNumber(dtEndRow, TRUE);

    COleDateTimeSpan spInterval = pView->GetScaleInterval();
    double dFirstCell = (DATE)pView->GetCellTime(nFirstRow);
    double dLastCellEnd = (DATE)pView->GetCellTime(nLastRow) + spInterval.GetTotalDays();
    m_bHideTime = fabs(U::GetTimeOfDay(dtStart) - dFirstCell) <= QKV_CALENDAR_HALF_SECOND &&
                  fabs(U::GetTimeOfDay(dtEndRow) + ((DATE)dtEnd - (DATE)dtEndRow) - dLastCellEnd) <=
                      QKV_CALENDAR_ONE_SECOND;
    CQKVCalendarEvent* pDragged = pView->GetDraggingEventOrig();
    if (pDragged && pDragged->IsEqualIDs(m_pEvent) && !pDragged->IsEqualStartEnd(m_pEvent))
        m_bHideTime = TRUE;

    if (nLastRow < nFirstRow)
    {
        // Crosses midnight: shorter than a day it stays in its first row; otherwise it runs from the
        // day's first row or to its last.
        if (m_pEvent->GetEventPeriodDays() <= 1)
            nLastRow = nFirstRow;
        else if (dtEnd.GetDay() == pDay->GetDayDate().GetDay())
            nFirstRow = 0;
        else
            nLastRow = m_pViewGroup->GetRowCount() - 1;
    }

    CRect rcFirst = m_pViewGroup->GetCellRect(nFirstRow);
    CRect rcLast = m_pViewGroup->GetCellRect(nLastRow);
    m_rcEvent.right -= EDGE;
    m_rcEvent.top = rcFirst.top - 1;
    m_rcEvent.bottom = rcLast.bottom - 2;

    m_rcEventMax.SetRect(rcTimed.left, std::max(m_rcEvent.top - EDGE, rcTimed.top), rcTimed.right,
                         std::min(m_rcEvent.bottom + EDGE, rcTimed.bottom));

    m_rcText = m_rcEvent;
    m_rcText.left += 10;
    m_rcText.left += CalcIconsRect(m_rcText) + 4;

    m_rcSubjectEditor.SetRect(m_rcEvent.left + 8, m_rcEvent.top + 1, m_rcEvent.right - 1, m_rcEvent.bottom);

    // The bar marks the part of its rows the event covers. Seconds per pixel are fractional when a row
    // is taller than its interval has seconds; with no interval there is no bar.
    double dSecondsPerPixel = GetSpanTotalSeconds(spInterval) / (double)std::max(1, pView->GetRowHeight());
    m_rcTimeFrame.left = m_rcEvent.left + 1;
    m_rcTimeFrame.right = m_rcTimeFrame.left + 4;
    if (U::IsEqualDateTime(dtStart, dtEnd) || dSecondsPerPixel <= 0)
        m_rcTimeFrame.top = m_rcTimeFrame.bottom = INT_MAX;
    else
    {
        COleDateTime dtFirstRow = m_pViewGroup->GetCellDateTime(nFirstRow);
        COleDateTime dtLastRowEnd = m_pViewGroup->GetCellDateTime(nLastRow) + spInterval;
        int nAbove = std::max(0, GetSpanTotalSeconds(dtStart - dtFirstRow));
        int nBelow = std::max(0, GetSpanTotalSeconds(dtLastRowEnd - dtEnd));
        m_rcTimeFrame.top = m_rcEvent.top + (int)(nAbove / dSecondsPerPixel);
        m_rcTimeFrame.bottom = m_rcEvent.bottom - (int)std::min(nBelow / dSecondsPerPixel, (double)m_rcEvent.Height());
    }

    if (m_rcEvent.top >= rcTimed.bottom - 10)
        m_pViewGroup->SetExpandDown(TRUE);
    if (m_rcEvent.bottom <= rcTimed.top + 10)
        m_pViewGroup->SetExpandUp(TRUE);
}

void CQKVCalendarDayViewEvent::AdjustMultiDayLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber)
{
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!m_pEvent || !pDC || !pView)
        return;
    AdjustMultiDayEvent(rcEventMax, nEventPlaceNumber);
    // Only the rows the all-day area has room for show: a crowded week has hundreds of others.
    m_szText = CSize(0, 0);
    m_bTextMeasured = FALSE;
    MeasureMultiDayText(pDC);
    CQKVCalendarPaintManager* pPaintManager = pView->GetPaintManager();

    // An event that ends on this day but not at its closing midnight shows its end time in a clock.
    m_rcEndTime.SetRect(m_rcEvent.right, m_rcEvent.top, m_rcEvent.right, m_rcEvent.top);
    if (!m_pEvent->IsAllDayEvent() && (m_nMultiDayEventFlags & qkvCalendarMultiDayLast) &&
        !U::IsEqualDateTime(m_pEvent->GetEndTime() - COleDateTimeSpan(1, 0, 0, 0), pDay->GetDayDate()))
    {
        int nClockWidth = pPaintManager ? pPaintManager->GetClockSize().cx : 0;
        m_rcEndTime = m_rcEvent;
        m_rcEndTime.OffsetRect(0, -1);
        m_rcEndTime.left = m_rcEvent.right - nClockWidth;
        m_rcText.right = m_rcEndTime.left;
    }
}

void CQKVCalendarDayViewEvent::SetEventPlaceNumber(int nPlace)
{
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    CQKVCalendarTheme::CTODayViewDayGroup* pGroupPart = pView ? pView->GetThemeGroupPart() : NULL;
    auto* pPart = pGroupPart ? dynamic_cast<CQKVCalendarTheme::CTODayViewEvent_MultiDay*>(
                                   pGroupPart->GetMultiDayEventPart())
                             : NULL;
    if (!pPart)
    {
        CQKVCalendarViewEventT::SetEventPlaceNumber(nPlace);
        return;
    }
    CRect rcRow(m_rcEvent);
    pPart->CalcEventRowRect(&rcRow, nPlace);
    ChangeEventPlace(nPlace, m_rcEvent.top, rcRow.top);
}

void CQKVCalendarDayViewEvent::MeasureMultiDayText(CDC* pDC)
{
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    if (m_bTextMeasured || !pDC || !pPaintManager || !pPaintManager->m_pDayViewEventPart || !IsMultidayEvent() ||
        !IsVisible())
        return;
    CString strText = GetItemTextSubject();
    CString strLocation = GetItemTextLocation();
    if (!strLocation.IsEmpty())
        strText += _T(" (") + strLocation + _T(")");
    m_szText = pView->GetTextSizeCache().GetTextExtent(pDC, pPaintManager->m_pDayViewEventPart, strText,
                                                        pView->GetPassNumber(), pPaintManager->GetMetricsGeneration());
    m_bTextMeasured = TRUE;
}

void CQKVCalendarDayViewEvent::AdjustLayout2(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber)
{
    CQKVCalendarViewEvent::AdjustLayout(pDC, rcEventMax, nEventPlaceNumber);
    m_nMultiDayEventFlags = 0;
    m_bHideTime = TRUE;
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!m_pEvent || !pDC || !pView || !pView->GetTheme())
        return;
    CQKVCalendarTheme::CTODayViewDayGroup* pGroupPart = pView->GetThemeGroupPart();
    if (IsMultidayEvent())
    {
        AdjustMultiDayEvent(rcEventMax, nEventPlaceNumber);
        if (CQKVCalendarTheme::CTOEvent* pPart = pGroupPart ? pGroupPart->GetMultiDayEventPart() : NULL)
            pPart->AdjustLayout(this, pDC, rcEventMax, nEventPlaceNumber);
    }
    else if (CQKVCalendarTheme::CTOEvent* pPart = pGroupPart ? pGroupPart->GetSingleDayEventPart() : NULL)
        pPart->AdjustLayout(this, pDC, rcEventMax, nEventPlaceNumber);
}

void CQKVCalendarDayViewEvent::OnPostAdjustLayout()
{
    CQKVCalendarViewEvent::OnPostAdjustLayout();
    CRect rcArea = GetEventsAreaRect();
    if (m_rcToolTip.top < rcArea.top)
    {
        m_rcToolTip.top = rcArea.top;
        if (m_rcToolTip.Height() <= 0)
            m_rcToolTip.bottom = m_rcToolTip.top + 10;
    }
}

// ------------------------------------------------------------------------------------------------
// Visibility, drawing, hit test

BOOL CQKVCalendarDayViewEvent::IsVisibleEx(BOOL bTop, BOOL bBottom, BOOL bStrict)
{
    if (!m_pViewGroup || !m_pViewGroup->GetViewDay())
        return FALSE;
    if (IsMultidayEvent())
        return m_rcEvent.bottom <= m_pViewGroup->GetAllDayEventsRect().bottom;

    CRect rcTimed = m_pViewGroup->GetTimedEventsRect();
    int T = rcTimed.top - 2, B = rcTimed.bottom;
    BOOL bTopIn = T <= m_rcEvent.top && m_rcEvent.top <= B;
    BOOL bBottomIn = T <= m_rcEvent.bottom && m_rcEvent.bottom <= B;
    if (bStrict)
        return (bTopIn || !bTop) && (bBottomIn || !bBottom);
    return bTopIn || bBottomIn || !(m_rcEvent.bottom < T || m_rcEvent.top > B);
}

void CQKVCalendarDayViewEvent::Draw(CDC* pDC)
{
    if (m_nMultiDayEventFlags & qkvCalendarMultiDaySlave)
        return;
    if (IsMultidayEvent() && !IsVisible())
        return;
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    if (pPaintManager && pPaintManager->m_pDayViewEventPart)
        pPaintManager->m_pDayViewEventPart->OnDraw(pDC, this);
}

// Hit test of an event in the day view: says whether the point moves the event, resizes one of its ends or
// falls on its text. A selected event has wider grips (EDGE beyond its rectangle); a multi-day event resizes
// only at the ends of its first and last piece.
BOOL CQKVCalendarDayViewEvent::HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest)
{
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    if (!pHitTest || !pDay)
        return FALSE;
    BOOL bMultiDay = IsMultidayEvent();
    BOOL bSelected = IsSelected();
    CRect rcHit = m_rcEventMax;
    if (bSelected && !bMultiDay)
        rcHit.InflateRect(0, EDGE);
    if (!rcHit.PtInRect(point) || !GetEventsAreaRect().PtInRect(point) || !IsVisible())
        return FALSE;

    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
    hitTest.pt = point;
    m_pViewGroup->FillHitTestEx(&hitTest);
    hitTest.pViewEvent = this;
    hitTest.uHitCode = 0;
    if (!m_pViewGroup->HitTestDateTime(&hitTest))
    {
        hitTest.dt = pDay->GetDayDate();
        hitTest.bTimePartValid = FALSE;
    }

    const CRect& E = m_rcEvent;
    if (bMultiDay)
    {
        const CRect& M = m_rcEventMax;
        CRect rcBegin(M.left, M.top, std::min<LONG>(E.left + EDGE, E.right), M.bottom);
        CRect rcEnd(std::max<LONG>(E.right - EDGE, E.left), M.top, M.right, M.bottom);
        if ((m_nMultiDayEventFlags & qkvCalendarMultiDayFirst) && rcBegin.PtInRect(point))
            hitTest.uHitCode |= qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeBegin;
        else if ((m_nMultiDayEventFlags & qkvCalendarMultiDayLast) && rcEnd.PtInRect(point))
            hitTest.uHitCode |= qkvCalendarHitTestEventResizeArea | qkvCalendarHitTestEventResizeEnd;
        else if (E.PtInRect(point))
            hitTest.uHitCode |= qkvCalendarHitTestEventTextArea;
        else
            return FALSE;
    }
    else
    {
        // The strip left of the text (over the time-frame bar) moves; the ends resize.
        const CRect& F = m_rcTimeFrame;
        CRect rcMove(E.left, E.top, F.right + 1, E.bottom);
        CRect rcText(F.right + 1, E.top, E.right, E.bottom);
        CRect rcTop(E.left, E.top, E.right, std::min<LONG>(E.top + EDGE, E.bottom));
        CRect rcBottom(E.left, std::max<LONG>(E.bottom - EDGE, E.top), E.right, E.bottom);
        if (bSelected)
        {
            rcTop.top -= EDGE;
            rcBottom.bottom += EDGE;
        }
        if (rcMove.PtInRect(point))
            hitTest.uHitCode |= qkvCalendarHitTestEventDragArea;
        else if (rcTop.PtInRect(point))
            hitTest.uHitCode |= qkvCalendarHitEventResizeVertical | qkvCalendarHitTestEventResizeBegin;
        else if (rcBottom.PtInRect(point))
            hitTest.uHitCode |= qkvCalendarHitEventResizeVertical | qkvCalendarHitTestEventResizeEnd;
        else if (rcText.PtInRect(point))
            hitTest.uHitCode |= qkvCalendarHitTestEventTextArea;
        else
            return FALSE;
    }
    *pHitTest = hitTest;
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// In-place subject editor

DWORD CQKVCalendarDayViewEvent::GetSubjectEditorStyles()
{
    return IsMultidayEvent() ? (ES_AUTOHSCROLL | ES_NOHIDESEL) : (ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE);
}

CFont* CQKVCalendarDayViewEvent::GetSubjectEditorFont()
{
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    return pPaintManager && pPaintManager->m_pDayViewEventPart ? pPaintManager->m_pDayViewEventPart->GetTextFont()
                                                                : NULL;
}

CQKVCalendarViewEvent* CQKVCalendarDayViewEvent::StartEditSubject()
{
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    if (CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL)
        pView->EnsureEventVisibleH(this);
    CQKVCalendarViewEvent* pResult = CQKVCalendarViewEvent::StartEditSubject();
    UpdateSubjectEditor(FALSE);
    return pResult;
}

void CQKVCalendarDayViewEvent::UpdateSubjectEditor(BOOL bUpdateText)
{
    CWnd* pEditor = GetSubjectEditor();
    CQKVCalendarDayViewDay* pDay = m_pViewGroup ? m_pViewGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!IsEditingSubject() || !pEditor || !pEditor->GetSafeHwnd() || !pView)
        return;
    pEditor->SetWindowPos(NULL, m_rcSubjectEditor.left, m_rcSubjectEditor.top, m_rcSubjectEditor.Width(),
                          m_rcSubjectEditor.Height(), SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    if (IsMultidayEvent())
        return;
    CRect rcTimed = m_pViewGroup->GetTimedEventsRect();
    if (m_rcSubjectEditor.top >= rcTimed.top && m_rcSubjectEditor.top < rcTimed.bottom)
    {
        pEditor->ShowWindow(SW_SHOW);
        pEditor->SetFocus();
        return;
    }
    // Scrolled out of the rows: the view keeps what was typed (line breaks as blanks), the editor goes
    // out of sight and the control keeps the keyboard.
    if (bUpdateText && pView->IsEditingSubject())
        pView->OnUpdateEditingSubject(GetEditingSubjectFromEditor());
    if (CQKVCalendarControl* pControl = pView->GetCalendarControl())
    {
        if (pControl->GetSafeHwnd())
            pControl->SetFocus();
    }
    pEditor->ShowWindow(SW_HIDE);
}
