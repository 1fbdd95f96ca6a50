// The date picker's selection, mouse and keyboard input, scrolling, the modal popup and the buttons.
#include "datepicker/QKVDatePickerControl.h"

#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVDrawHelpers.h"
#include "datepicker/QKVDatePickerDaysCollection.h"
#include "datepicker/QKVDatePickerItems.h"
#include "datepicker/QKVDatePickerList.h"

#include <framework/WinApp.h>

#include <algorithm>

namespace
{
COleDateTime FromDayNumber(int nDay)
{
    return COleDateTime((DATE)nDay);
}

// The whole day of a date, rounded by half a second away from zero.
int RoundedDayNumber(const COleDateTime& dt)
{
    // The rounding keeps a date that floating-point arithmetic left just short of midnight on its
    // intended day: 45000.999999 becomes 45001 here, while DayNumber truncates it to 45000.
    double dValue = (DATE)dt;
    return (int)(dValue + (dValue < 0 ? -QKV_CALENDAR_HALF_SECOND : QKV_CALENDAR_HALF_SECOND));
}

BOOL IsKeyDown(int nVirtKey)
{
    // GetKeyState sets the high bit of its SHORT for a held key, which makes the value negative.
    // It reflects the moment of the message being handled, not the live keyboard.
    return ::GetKeyState(nVirtKey) < 0;
}

// The first day of February of the year 100: the earliest month a grid can start with (its first
// week reaches back into January).
const COleDateTime& EarliestMonth()
{
    static const COleDateTime s_dt(100, 2, 1, 0, 0, 0);
    return s_dt;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Selection

BOOL CQKVDatePickerControl::IsSelected(const COleDateTime& dtDay) const
{
    // The stored selection is the base answer. While a drag runs, the range between anchor and end
    // is laid over it, so the drawn days can differ from the collection until EndMouseSelection
    // writes the range into it.
    BOOL bResult = m_pSelectedDays->Contains(dtDay);
    if ((m_nMouseMode != mouseSelecting && m_nMouseMode != mouseDeselecting) || IsNullDate(m_dtFirstClicked) ||
        IsNullDate(m_dtLastClicked))
        return bResult;
    int nDay = DayNumber(dtDay), nAnchor = DayNumber(m_dtFirstClicked), nEnd = DayNumber(m_dtLastClicked);
    if (nDay < std::min(nAnchor, nEnd) || nDay > std::max(nAnchor, nEnd))
        return bResult;
    // Days under a deselecting drag read as unselected although the collection still holds them; a
    // drag that is broken off therefore loses nothing.
    if (m_nMouseMode == mouseDeselecting)
        return FALSE;
    // A running range shows at most as many new days as the maximum allows, counted from the anchor.
    if (m_nMaxSelectionDays == -1 || m_pSelectedDays->GetSelectedDaysCount() + abs(nDay - nAnchor) < m_nMaxSelectionDays)
        return TRUE;
    // Past the maximum the stored state decides. With a maximum of 5, two stored days and the
    // anchor on day 10, the test passes for days 10 to 12 (2 + 2 < 5) and fails from day 13 on.
    return bResult;
}

// Compares rounded day numbers, so a small time error in either date does not move the focus mark
// to a neighbouring day.
BOOL CQKVDatePickerControl::IsFocused(const COleDateTime& dtDay) const
{
    if (IsNullDate(m_dtFocused))
        return FALSE;
    return RoundedDayNumber(m_dtFocused) == RoundedDayNumber(dtDay);
}

// Marks both dates as null by status alone, which is what IsNullDate tests. The next navigation
// key then makes PrepareFocus derive a new focus and anchor.
void CQKVDatePickerControl::ClearFocus()
{
    m_dtFocused.SetStatus(COleDateTime::null);
    m_dtFPrevSelected.SetStatus(COleDateTime::null);
}

// A day beyond the maximum is dropped silently. The focus is cleared even then, and the caller has
// to send the change notifications and request the repaint.
void CQKVDatePickerControl::Select(const COleDateTime& dtDay)
{
    ClearFocus();
    if (m_nMaxSelectionDays == -1 || m_pSelectedDays->GetSelectedDaysCount() < m_nMaxSelectionDays)
        m_pSelectedDays->Add(dtDay);
}

void CQKVDatePickerControl::Deselect(const COleDateTime& dtDay)
{
    ClearFocus();
    m_pSelectedDays->Remove(dtDay);
}

BOOL CQKVDatePickerControl::GetSelRange(COleDateTime& dtMinRange, COleDateTime& dtMaxRange) const
{
    // These are the outer ends of the selection; with separate blocks, days between them may be
    // unselected.
    return m_pSelectedDays->GetMinMax(dtMinRange, dtMaxRange);
}

BOOL CQKVDatePickerControl::SetSelRange(const COleDateTime& dtMinRange, const COleDateTime& dtMaxRange)
{
    ClearFocus();
    m_pSelectedDays->SelectRange(dtMinRange, dtMaxRange);
    // The range also becomes the last mouse range, so PrepareFocus can take its first day as the
    // anchor for a following Shift+arrow.
    m_dtFirstClicked = dtMinRange;
    m_dtLastClicked = dtMaxRange;
    return TRUE;
}

BOOL CQKVDatePickerControl::GetCurSel(COleDateTime& dtDay) const
{
    COleDateTime dtFirst;
    // Yields the last selected day; the first one is fetched and discarded.
    return m_pSelectedDays->GetMinMax(dtFirst, dtDay);
}

void CQKVDatePickerControl::SetMaxSelCount(int nMax)
{
    m_nMaxSelectionDays = nMax;
    // -1 means no limit. A selection that is too large is cleared as a whole instead of being
    // trimmed, and no change notification is sent from here.
    if (nMax != -1 && m_pSelectedDays->GetSelectedDaysCount() > nMax)
    {
        m_pSelectedDays->Clear();
        RedrawControl();
    }
}

void CQKVDatePickerControl::AllowNoncontinuousSelection(BOOL bAllow)
{
    m_bAllowNoncontinuousSelection = bAllow;
    // A selection of several separate blocks cannot be kept in continuous mode, so it is dropped
    // entirely; a single block survives.
    if (!bAllow && m_pSelectedDays->GetSelectedBlocksCount() > 1)
    {
        m_pSelectedDays->Clear();
        RedrawControl();
    }
}

// ------------------------------------------------------------------------------------------------
// Scrolling

void CQKVDatePickerControl::ScrollLeft(int nMonthCount)
{
    // The early exit applies to positive counts alone. A count of 0 has to run through, because
    // ScrollRight uses it to apply the minimum and rebuild the months.
    if (nMonthCount > 0 && MonthsBetween(m_dtFirstMonth, EarliestMonth()) <= 0)
        return;
    COleDateTime dtMonth = m_dtFirstMonth;
    // A shift that fails or lands before the earliest month ends on the earliest month, so a large
    // count still scrolls as far as it can.
    if (!CQKVCalendarUtils::ShiftDateMonths(dtMonth, -nMonthCount) || dtMonth < EarliestMonth())
        dtMonth = EarliestMonth();
    if (!IsNullDate(m_dtMinRange) && MonthsBetween(dtMonth, m_dtMinRange) < 0)
        dtMonth = m_dtMinRange;
    // The day is forced to 1 because dtMonth may now be the minimum itself: with a minimum of 15
    // March, scrolling three months back from May starts the grid on 1 March.
    m_dtFirstMonth.SetDate(dtMonth.GetYear(), dtMonth.GetMonth(), 1);
    Populate();
}

void CQKVDatePickerControl::ScrollRight(int nMonthCount)
{
    // The last month of the grid stays inside the calendar (December 9999) and the maximum's month.
    COleDateTime dtLatest(9999, 12, 1, 0, 0, 0);
    if (!IsNullDate(m_dtMaxRange) && m_dtMaxRange < dtLatest)
        dtLatest.SetDate(m_dtMaxRange.GetYear(), m_dtMaxRange.GetMonth(), 1);
    // Turns the last permitted month into the last permitted first month. A 2 x 3 grid ending in
    // December shifts by 1 - 6 = -5 and may start no later than July.
    CQKVCalendarUtils::ShiftDateMonths(dtLatest, 1 - m_nRows * m_nColumns);

    COleDateTime dtMonth = m_dtFirstMonth;
    if (!CQKVCalendarUtils::ShiftDateMonths(dtMonth, nMonthCount) || MonthsBetween(dtMonth, dtLatest) > 0)
        dtMonth = dtLatest;
    m_dtFirstMonth.SetDate(dtMonth.GetYear(), dtMonth.GetMonth(), 1);
    // Applies the minimum after the maximum and then populates, so the minimum wins when the range
    // is shorter than the grid. With six months shown and a range of October to December, the
    // start goes from July to October.
    ScrollLeft(0);
}

// Visibility is judged by the months of the grid, so a day drawn merely as a neighbour's filler
// does not count as visible. Otherwise the day's month becomes the first of the grid.
void CQKVDatePickerControl::EnsureVisible(const COleDateTime& dtDay)
{
    for (int i = 0; i < GetMonthCount(); i++)
    {
        if (MonthsBetween(m_arMonthArray[i]->GetMonth(), dtDay) == 0)
            return;
    }
    m_dtFirstMonth.SetDate(dtDay.GetYear(), dtDay.GetMonth(), 1);
    Populate();
}

void CQKVDatePickerControl::EnsureVisibleFocus()
{
    if (IsNullDate(m_dtFocused))
        return;
    // Scrolling rebuilds the months, which clears the focus: the keyboard keeps it.
    COleDateTime dtFocused = m_dtFocused, dtAnchor = m_dtFPrevSelected;
    COleDateTime dtFirst, dtLast;
    // Scrolls just far enough to make the focused month the last one: with March and April shown
    // and the focus in June, two months. The floor of 1 covers a focus later in the same month as
    // dtLast.
    if (GetVisibleRange(dtFirst, dtLast) && dtFocused > dtLast)
        ScrollRight(std::max(1, MonthsBetween(dtFocused, dtLast)));
    // The range is read again because the scroll has changed it and may have been stopped by a
    // limit. A focus before the grid is handled here too.
    if (GetVisibleRange(dtFirst, dtLast) && (dtFocused < dtFirst || dtFocused > dtLast))
        EnsureVisible(dtFocused);
    m_dtFocused = dtFocused;
    m_dtFPrevSelected = dtAnchor;
}

void CQKVDatePickerControl::EnsureVisibleSelection()
{
    COleDateTime dtFirst, dtLast, dtSelFirst, dtSelLast;
    if (!GetVisibleRange(dtFirst, dtLast) || !GetSelRange(dtSelFirst, dtSelLast))
        return;
    // Adds the selection's own span so that its end comes into view: for 20 June to 5 July with
    // April shown last, 2 + 1 = 3 months bring July to the last place.
    if (dtSelFirst > dtLast)
        ScrollRight(std::max(1, MonthsBetween(dtSelFirst, dtLast) + MonthsBetween(dtSelLast, dtSelFirst)));
    else if (dtSelLast > dtLast)
        ScrollRight(std::max(1, MonthsBetween(dtSelLast, dtLast)));
    if (GetVisibleRange(dtFirst, dtLast) && (dtSelFirst < dtFirst || dtSelLast > dtLast))
    {
        // The order matters when the selection does not fit the grid: the second call may scroll
        // the last day away again, so the first day is the one left visible.
        EnsureVisible(dtSelLast);
        EnsureVisible(dtSelFirst);
    }
}

void CQKVDatePickerControl::KillScrollTimer()
{
    // Also called when no timer runs or the window is gone, so both are checked; the id is zeroed
    // either way.
    if (m_nTimerID && GetSafeHwnd())
        KillTimer(m_nTimerID);
    m_nTimerID = 0;
}

void CQKVDatePickerControl::DestroyList()
{
    if (!m_pListControl)
        return;
    CQKVDatePickerList* pList = m_pListControl;
    // The member is cleared before the window is destroyed, so a message that re-enters the
    // control meanwhile finds no list and cannot delete it a second time.
    m_pListControl = NULL;
    if (pList->GetSafeHwnd())
        pList->DestroyWindow();
    delete pList;
}

void CQKVDatePickerControl::ShowListHeader(CRect rcHeader, COleDateTime dtMonth)
{
    DestroyList();
    // The button release that picks the month must reach this window even when the pointer is over
    // the list or elsewhere. A modal picker already holds the capture from GoModal.
    if (!m_bModal && GetCapture() != this)
        SetCapture();
    m_pListControl = new CQKVDatePickerList(this, dtMonth);
    m_pListControl->Create(rcHeader);
    // Uses the same timer id as arrow scrolling, so the list's timer replaces a running scroll
    // timer, and KillScrollTimer stops either.
    m_nTimerID = SetTimer(TIMERID_SCROLL, LIST_TIMEOUT, NULL);
    m_nMouseMode = mouseTrackingHeaderList;
}

void CQKVDatePickerControl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMERID_SCROLL)
    {
        // The mouse mode tells what the shared timer is for, so a tick that arrives after the mode
        // was reset does nothing.
        if (m_nMouseMode == mouseScrollingLeft)
            ScrollLeft(GetMonthDelta());
        else if (m_nMouseMode == mouseScrollingRight)
            ScrollRight(GetMonthDelta());
        else if (m_nMouseMode == mouseTrackingHeaderList && m_pListControl)
            m_pListControl->OnTimer();
    }
    CWnd::OnTimer(nIDEvent);
}

// ------------------------------------------------------------------------------------------------
// Mouse

void CQKVDatePickerControl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The capture brings presses outside the popup here too, with coordinates outside the
    // control's rectangle; such a press cancels the popup.
    if (m_bModal && !m_rcControl.PtInRect(point))
    {
        EndModalLoop(IDCANCEL);
        return;
    }
    if (!m_bModal && GetCapture() != this)
        SetCapture();
    SetFocus();
    if (CQKVDatePickerItemMonth* pMonth = HitTestMonth(point))
    {
        // Scrolling rebuilds the months: the pressed one lives until its handler is done.
        pMonth->InternalAddRef();
        pMonth->OnLButtonDown(nFlags, point);
        pMonth->InternalRelease();
    }
    // The captured button must be set before ProcessButtons, which shows it as pressed and keeps
    // the other buttons from lighting up until the release.
    m_pButtonCaptured = m_arrButtons.HitTest(point);
    ProcessButtons(point);
}

// Windows sends this message in place of the second button-down of a quick pair, so it is treated
// as another press; without it, fast repeated clicks on arrows or buttons would lose one.
void CQKVDatePickerControl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (CQKVDatePickerItemMonth* pMonth = HitTestMonth(point))
    {
        pMonth->InternalAddRef();
        pMonth->OnLButtonDown(nFlags, point);
        pMonth->InternalRelease();
    }
    m_pButtonCaptured = m_arrButtons.HitTest(point);
    ProcessButtons(point);
}

void CQKVDatePickerControl::EndMouseSelection()
{
    BOOL bRemove = m_nMouseMode == mouseDeselecting;
    if (!IsNullDate(m_dtFirstClicked) && !IsNullDate(m_dtLastClicked))
    {
        int nAnchor = DayNumber(m_dtFirstClicked), nDay = DayNumber(m_dtLastClicked);
        // Runs from the end back to the anchor because IsSelected counts stored days plus the
        // distance to the anchor. As new days are stored, the count grows while the distance
        // shrinks. With a maximum of 5 and a drag from 10 to 14, the sum stays 4 and five days are
        // stored; starting at the anchor would stop after day 12 (3 + 3 at day 13).
        int nStep = nDay > nAnchor ? -1 : 1;
        for (;; nDay += nStep)
        {
            COleDateTime dtDay = FromDayNumber(nDay);
            if (bRemove)
                m_pSelectedDays->Remove(dtDay);
            else if (IsSelected(dtDay))
                m_pSelectedDays->Add(dtDay);
            // Tested after the day is handled, so the anchor is included and a plain click, where
            // both ends are equal, handles exactly one day.
            if (nDay == nAnchor)
                break;
        }
    }
    // Reset before notifying, so receivers that call IsSelected get the stored selection without
    // the drag range laid over it.
    m_nMouseMode = mouseNothing;
    InvalidateControl(FALSE);
    SendNotification(QKV_NC_DATEPICKER_SELECTION_CHANGED);
    SendMessageToParent(QKV_DPN_SELCHANGED);
    CloseModalIfSingleSelection();
}

void CQKVDatePickerControl::OnLButtonUp(UINT /*nFlags*/, CPoint point)
{
    KillScrollTimer();
    if (m_nMouseMode == mouseTrackingHeaderList)
    {
        // The chosen distance has to be read before the list is destroyed. The scroll follows
        // afterwards, as signed months relative to the present start.
        int nDelta = m_pListControl ? m_pListControl->GetSelMonthDelta() : 0;
        DestroyList();
        m_nMouseMode = mouseNothing;
        if (nDelta < 0)
            ScrollLeft(-nDelta);
        else if (nDelta > 0)
            ScrollRight(nDelta);
    }
    else if (m_nMouseMode == mouseSelecting || m_nMouseMode == mouseDeselecting)
        EndMouseSelection();
    // Releasing the capture calls OnCaptureChanged at once, which resets the mouse mode, so the
    // drag has to be finished above first. A modal picker keeps its capture because losing it ends
    // the loop.
    if (!m_bModal && GetCapture() == this)
        ReleaseCapture();
    // With no captured button, ProcessButtons takes a button that is still pressed as released and
    // fires its click if the pointer is over it.
    m_pButtonCaptured = NULL;
    ProcessButtons(point);
    m_nMouseMode = mouseNothing;
}

void CQKVDatePickerControl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_nMouseMode == mouseTrackingHeaderList)
    {
        // While the list is open the months get no mouse moves; the list is just repainted.
        if (m_pListControl && m_pListControl->GetSafeHwnd())
            m_pListControl->Invalidate(FALSE);
    }
    else if (CQKVDatePickerItemMonth* pMonth = HitTestMonth(point))
        pMonth->OnMouseMove(nFlags, point);
    ProcessButtons(point);
    // Windows drops a leave request once it has delivered WM_MOUSELEAVE, so tracking is requested
    // again with the moves.
    CQKVCalendarUtils::StartMouseTracking(TME_LEAVE, GetSafeHwnd());
    // With the capture held, the point can lie left of or above the client area; receivers must
    // read both halves as signed 16-bit values.
    SendNotification(QKV_NC_DATEPICKER_MOUSEMOVE, MAKELONG((WORD)point.x, (WORD)point.y));
}

void CQKVDatePickerControl::OnMouseLeave()
{
    CQKVCalendarUtils::StartMouseTracking(TME_LEAVE | TME_CANCEL, GetSafeHwnd());
    // A point outside the client area makes the buttons drop their hover highlight; a captured
    // button keeps its highlight but no longer looks pressed.
    ProcessButtons(CPoint(-1, -1));
}

// A drag still in progress is abandoned: the mode is reset without EndMouseSelection, so its range
// is not stored and no selection change is sent.
void CQKVDatePickerControl::OnCaptureChanged(CWnd* pWnd)
{
    KillScrollTimer();
    if (m_nMouseMode == mouseTrackingHeaderList)
        DestroyList();
    m_nMouseMode = mouseNothing;
    m_pButtonCaptured = NULL;
    if (m_bModal)
        EndModalLoop(IDOK);
    CWnd::OnCaptureChanged(pWnd);
}

void CQKVDatePickerControl::OnDestroy()
{
    KillScrollTimer();
    DestroyList();
    // Without this the modal loop would go on for a window that no longer exists. The result 3
    // differs from IDOK, so GoModal returns FALSE.
    if (m_bModal)
        EndModalLoop(3);
    CWnd::OnDestroy();
}

// ------------------------------------------------------------------------------------------------
// Buttons

void CQKVDatePickerControl::ProcessButtons(CPoint point)
{
    for (int i = 0; i < m_arrButtons.GetSize(); i++)
    {
        CQKVDatePickerButton* pButton = m_arrButtons[i];
        if (!pButton->m_bVisible)
            continue;
        BOOL bInside = pButton->m_rcButton.PtInRect(point);
        BOOL bChanged = FALSE;
        // The captured button follows the pointer: it pops up when dragged off and goes down again
        // when the pointer returns, without a click.
        if (pButton == m_pButtonCaptured)
        {
            bChanged = pButton->m_bPressed != bInside;
            pButton->m_bPressed = bInside;
        }
        else if (pButton->m_bPressed)
        {
            // Pressed but no longer captured means the mouse button was released. The flag is
            // cleared before the click runs, so a nested call during the click does not fire it
            // again.
            pButton->m_bPressed = FALSE;
            bChanged = TRUE;
            if (bInside)
                OnButtonClick(pButton->m_nID);
        }
        // During a press the captured button alone is highlighted, even with the pointer
        // elsewhere; otherwise it is the one under the pointer.
        BOOL bHot = pButton == m_pButtonCaptured || (!m_pButtonCaptured && bInside);
        if (pButton->m_bHighlight != bHot)
        {
            pButton->m_bHighlight = bHot;
            bChanged = TRUE;
        }
        if (bChanged)
            InvalidateControl(FALSE);
    }
}

void CQKVDatePickerControl::OnButtonClick(UINT nID)
{
    SendNotification(QKV_NC_DATEPICKER_BUTTON_CLICKED, nID);
    QKV_NM_DATEPICKER_BUTTON nm = {};
    nm.nID = (int)nID;
    // The header is the record's first member, so the receiver can cast the NMHDR pointer back to
    // the whole record and read nID.
    SendMessageToParent(QKV_DPN_BUTTONCLICKED, &nm.hdr);
    // Buttons with other ids have no built-in action; the two notifications above are their whole
    // effect.
    if (nID != QKV_IDS_DATEPICKER_TODAY && nID != QKV_IDS_DATEPICKER_NONE)
        return;
    ClearFocus();
    // Emptying the selection first also makes room for today: with a maximum of 1, Select would
    // otherwise refuse it.
    m_pSelectedDays->Clear();
    if (nID == QKV_IDS_DATEPICKER_TODAY)
    {
        EnsureVisible(m_dtToday);
        Select(m_dtToday);
    }
    InvalidateControl(FALSE);
    SendNotification(QKV_NC_DATEPICKER_SELECTION_CHANGED);
    SendMessageToParent(QKV_DPN_SELCHANGED);
    CloseModalIfSingleSelection();
}

// Returns whether multiple selection is in effect, modal or not. Holding Ctrl keeps the popup open
// so that more days can be picked.
BOOL CQKVDatePickerControl::CloseModalIfSingleSelection()
{
    BOOL bMulti = IsKeyDown(VK_CONTROL) || m_bMultiSelectionMode;
    if (!m_bModal || bMulti)
        return bMulti;
    EndModalLoop(IDOK);
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Keyboard

void CQKVDatePickerControl::PrepareFocus()
{
    if (!IsNullDate(m_dtFocused))
        return;
    COleDateTime dtFirst, dtLast;
    if (GetSelRange(dtFirst, dtLast))
        m_dtFocused = dtFirst;
    else
        m_dtFocused.SetDate(m_dtFirstMonth.GetYear(), m_dtFirstMonth.GetMonth(), 1);
    // Prefers the day where the mouse selection began, if it is still selected. After a drag from
    // 14 back to 10 the focus is 10 and the anchor 14, so Shift+Left extends to 9 to 14.
    if (!IsNullDate(m_dtFirstClicked) && m_pSelectedDays->Contains(m_dtFirstClicked))
        m_dtFPrevSelected = m_dtFirstClicked;
    else
        m_dtFPrevSelected = m_dtFocused;
}

// Moves the focused day by days, weeks, months or years, or to the start or end of its week or month.
// A month or year step keeps the day of the month where it can (31 Jan + 1 month gives the last of Feb);
// a step out of the calendar's range leaves the focus where it was.
void CQKVDatePickerControl::MoveFocus(int nKind, int nStep)
{
    COleDateTime dt = CQKVCalendarUtils::ResetTime(m_dtFocused);
    // The day is remembered before the shift so that ShiftDateMonthsToDay can aim for it in the
    // target month.
    int nDay = dt.GetDay();
    switch (nKind)
    {
    case moveDay:
        dt += COleDateTimeSpan(nStep, 0, 0, 0);
        break;
    case moveWeek:
        dt += COleDateTimeSpan(7 * nStep, 0, 0, 0);
        break;
    case moveMonth:
    case moveYear:
        if (!CQKVCalendarUtils::ShiftDateMonthsToDay(dt, nKind == moveYear ? 12 * nStep : nStep, nDay))
            return;
        break;
    case moveWeekStart:
    case moveWeekEnd:
        dt = CQKVCalendarUtils::GetWeekBeginDate(dt, m_nFirstDayOfWeek);
        if (nKind == moveWeekEnd)
            dt += COleDateTimeSpan(6, 0, 0, 0);
        break;
    case moveMonthStart:
    case moveMonthEnd:
        CQKVCalendarUtils::SetMonthDay(dt, nKind == moveMonthStart ? 1 : 31);
        break;
    }
    // GetYear returns a negative error value for a date that has left the valid range, which is
    // how day and week steps past the calendar's ends are caught.
    if (dt.GetYear() < 0)
        return;   // beyond the calendar: the focus stays
    m_dtFocused = dt;
}

void CQKVDatePickerControl::ApplyMove(int nKind, int nStep, BOOL bShift, BOOL bCtrl)
{
    PrepareFocus();
    MoveFocus(nKind, nStep);
    if (!bShift)
    {
        // With Ctrl the selection stays as it is, but the anchor still follows the focus, so a
        // later Shift+arrow extends from here.
        if (!bCtrl)
            m_pSelectedDays->SelectRange(m_dtFocused, m_dtFocused);
        m_dtFPrevSelected = m_dtFocused;
        return;
    }
    // With Shift the anchor is left alone, so repeated steps grow or shrink one range around the
    // same day.
    int nAnchor = DayNumber(m_dtFPrevSelected), nFocused = DayNumber(m_dtFocused);
    int nFirst = std::min(nAnchor, nFocused), nLast = std::max(nAnchor, nFocused);
    // Clips the selection but not the focus: with a maximum of 7, the anchor on 20 and the focus
    // on 10, days 14 to 20 are selected while the focus stays on 10.
    if (m_nMaxSelectionDays > 0 && nLast - nFirst + 1 > m_nMaxSelectionDays)
    {
        // The anchor's end stays.
        if (nAnchor == nFirst)
            nLast = nFirst + m_nMaxSelectionDays - 1;
        else
            nFirst = nLast - m_nMaxSelectionDays + 1;
    }
    m_pSelectedDays->SelectRange(FromDayNumber(nFirst), FromDayNumber(nLast));
}

void CQKVDatePickerControl::ToggleFocused()
{
    PrepareFocus();
    // Works on the collection directly because Select and Deselect would clear the very focus
    // being toggled. At the maximum, an unselected day stays unselected.
    if (m_pSelectedDays->Contains(m_dtFocused))
        m_pSelectedDays->Remove(m_dtFocused);
    else if (m_nMaxSelectionDays == -1 || m_pSelectedDays->GetSelectedDaysCount() < m_nMaxSelectionDays)
        m_pSelectedDays->Add(m_dtFocused);
}

// Keyboard navigation: arrows move by day or week (Shift extends, Ctrl or multi-selection mode moves the
// focus alone), Page Up/Down by month (Ctrl: year), Home/End to the week's (Ctrl: month's) ends, Ctrl+Space
// toggles the focused day. Enter and Escape close a modal picker; other keys go to the default handling.
void CQKVDatePickerControl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_RETURN || nChar == VK_ESCAPE)
    {
        if (m_bModal)
            EndModalLoop(nChar == VK_RETURN ? IDOK : IDCANCEL);
        else
            CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // Filters the keys first, so that keys without a meaning here leave before the notifications
    // at the end.
    switch (nChar)
    {
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        break;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }

    BOOL bShift = IsKeyDown(VK_SHIFT);
    BOOL bCtrl = IsKeyDown(VK_CONTROL) || m_bMultiSelectionMode;
    AdjustArrowKeyForLayout(this, nChar);
    switch (nChar)
    {
    case VK_LEFT:
    case VK_RIGHT:
        ApplyMove(moveDay, nChar == VK_LEFT ? -1 : 1, bShift, bCtrl);
        break;
    case VK_UP:
    case VK_DOWN:
        ApplyMove(moveWeek, nChar == VK_UP ? -1 : 1, bShift, bCtrl);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        // Ctrl already serves to choose year over month, so neither modifier is passed on: paging,
        // Home and End select the single day they reach and move the anchor there.
        ApplyMove(bCtrl ? moveYear : moveMonth, nChar == VK_PRIOR ? -1 : 1, FALSE, FALSE);
        break;
    case VK_HOME:
        ApplyMove(bCtrl ? moveMonthStart : moveWeekStart, 0, FALSE, FALSE);
        break;
    case VK_END:
        ApplyMove(bCtrl ? moveMonthEnd : moveWeekEnd, 0, FALSE, FALSE);
        break;
    case VK_SPACE:
        if (bCtrl)
            ToggleFocused();
        break;
    }

    // Receivers may set the selection, which clears the focus: the keyboard keeps its own.
    COleDateTime dtFocused = m_dtFocused, dtAnchor = m_dtFPrevSelected;
    // While the lock is held, changes made by receivers mark the picture dirty without
    // invalidating the window; the repaint comes once, at the end.
    m_nLockUpdateCount++;
    // Sent after each handled key, even if just the focus moved, so receivers cannot take it as
    // proof that the selection differs.
    SendNotification(QKV_NC_DATEPICKER_SELECTION_CHANGED);
    SendMessageToParent(QKV_DPN_SELCHANGED);
    m_dtFocused = dtFocused;
    m_dtFPrevSelected = dtAnchor;
    m_nLockUpdateCount--;
    EnsureVisibleFocus();
    RedrawControl();
}

// ------------------------------------------------------------------------------------------------
// Modal popup

// Shows the picker as a drop-down at rect and runs its own message loop until a day is chosen (TRUE) or
// the user cancels. The window is made a top-most popup owned by the parent and destroyed afterwards;
// the focus goes back to the window that had it before.
BOOL CQKVDatePickerControl::GoModal(const RECT& rect, CWnd* pParentWnd)
{
    if (!pParentWnd)
        pParentWnd = AfxGetMainWnd();
    if (!GetSafeHwnd())
    {
        DWORD dwStyle = pParentWnd ? WS_CHILD : WS_POPUP;
        if (!CreateEx(WS_EX_TOOLWINDOW, QKV_DATEPICKER_CLASSNAME, NULL, dwStyle, rect, pParentWnd, 0))
            return FALSE;
    }
    EnableWindow(TRUE);
    // Must be read before SetFocus below, as it is the window that gets the focus back at the end.
    HWND hWndFocus = ::GetFocus();
    if (pParentWnd)
    {
        // A popup owned by the parent, so that it floats above it.
        ModifyStyle(WS_CHILD, WS_POPUP);
        ::SetParent(GetSafeHwnd(), NULL);
        ::SetWindowLongPtr(GetSafeHwnd(), GWLP_HWNDPARENT, (LONG_PTR)pParentWnd->GetSafeHwnd());
        // The window has just been detached from its parent, so the owner is set explicitly to
        // keep the WM_NOTIFY messages going to it.
        SetOwner(pParentWnd);
    }
    CRect rc(rect);
    SetWindowPos(&CWnd::wndTopMost, rc.left, rc.top, rc.Width(), rc.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // The focus only once the popup is shown: Wine takes seconds to destroy a window focused while hidden.
    SetFocus();
    SetCapture();

    // Sent while m_bModal is still FALSE, so a receiver can set up the selection without the close
    // paths calling EndModalLoop before the loop has begun.
    SendNotification(QKV_NC_DATEPICKER_BEFORE_GO_MODAL);
    SendMessageToParent(QKV_NC_DATEPICKER_BEFORE_GO_MODAL);

    m_bModal = TRUE;
    DWORD dwFlags = MLF_SHOWONIDLE | ((GetStyle() & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0);
    int nResult = RunModalLoop(dwFlags);

    // The result is already saved, so the further EndModalLoop calls that the lost capture and the
    // destruction cause through their handlers cannot change it.
    if (GetCapture() == this)
        ReleaseCapture();
    if (GetSafeHwnd())
        DestroyWindow();
    m_bModal = FALSE;
    // The earlier focus window may have been destroyed or hidden while the loop ran.
    if (hWndFocus && ::IsWindow(hWndFocus) && ::IsWindowVisible(hWndFocus))
        ::SetFocus(hWndFocus);
    return nResult == IDOK;
}
