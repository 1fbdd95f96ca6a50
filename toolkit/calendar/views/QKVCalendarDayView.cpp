// The day view: its days, layout, scrolling, making things visible, hit test, drawing and minute
// timer. Selection by mouse and keys and the auto-scroll are in QKVCalendarDayViewInput.cpp.
#include "calendar/views/QKVCalendarDayView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/themes/QKVCalendarThemeDayView.h"
#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"
#include "calendar/views/QKVCalendarPieceFinder.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"

#include <framework/Clock.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CQKVCalendarDayView, CQKVCalendarView)

namespace
{
namespace U = CQKVCalendarUtils;
typedef CQKVCalendarControl::CUpdateContext CUpdateContext;
typedef CQKVCalendarControl::CViewChangedContext CViewChangedContext;

const COleDateTimeSpan ONE_DAY(1, 0, 0, 0);
// On each tick OnTimer compares the clock's minute with that of the last draw, so the current-time
// marker lags a new minute by about one period at most.
const int MINUTE_TIMER_ELAPSE = 2000;

BOOL IsValid(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

// The day of the date-time (rounded by half a second) at 23:59:59.
COleDateTime GetEndOfDay(const COleDateTime& dt)
{
    return U::ResetTime(dt) + COleDateTimeSpan(0, 23, 59, 59);
}
} // namespace

// The scale limits are fractions of a day, so 0.0 to 1.0 covers midnight to midnight. A minimum
// column width of -1 selects the automatic width worked out in GetEffectiveMinColumnWidth.
CQKVCalendarDayView::CQKVCalendarDayView(CQKVCalendarControl* pControl)
    : CQKVCalendarViewT(pControl, qkvCalendarDayView), m_dtScaleMinTime(0.0), m_dtScaleMaxTime(1.0),
      m_nKeepAllDayEventsMaxCount(0), m_dtSelectionStart(0.0), m_nTimerID_ScrollV(0), m_nTimerID_ScrollH(0),
      m_bMouseOutOfDragArea(FALSE), m_ptLastMousePos(0, 0), m_ptLBtnDownMousePos(0, 0), m_nTimerID_MinuteRefresh(0),
      m_nScrollOffsetX(0), m_nMinColumnWidth(-1)
{
    m_LayoutX.m_nVisibleRowCount = 0;
    // Stays 0 until a layout has counted the rows; SetTopRow tests for that before it clamps.
    m_LayoutX.m_nRowCount = 0;
    m_LayoutX.m_nTopRow = 0;
    m_LayoutX.m_nAllDayEventsCountMax = 0;
    m_LayoutX.m_nAllDayEventHeight = 0;
    m_pTimeScaleHeader = new CQKVCalendarDayViewTimeScale(this, TRUE, TRUE);
    m_pTimeScaleHeader2 = new CQKVCalendarDayViewTimeScale(this, FALSE, FALSE);
    m_dtDraggingStartPoint.SetStatus(COleDateTime::invalid);
    m_dtLastRedrawTime = U::GetCurrentDateTime();
    // Today is the one day shown at first. It is not populated here, unlike the days that
    // AppendViewDay adds.
    m_arDays.Add(new CQKVCalendarDayViewDay(this, U::ResetTime(m_dtLastRedrawTime)), FALSE);
}

CQKVCalendarDayView::~CQKVCalendarDayView()
{
    m_pTimeScaleHeader->InternalRelease();
    m_pTimeScaleHeader2->InternalRelease();
    m_arDays.RemoveAll();
    // The spare list owns one reference to each event in it, taken over in AddSpareViewEvent and
    // given up here. It is emptied after the days are removed, so that an event handed in while a
    // day goes is released as well.
    for (CQKVCalendarDayViewEvent* pViewEvent : m_arSpareViewEvents)
        pViewEvent->InternalRelease();
}

// All days give up their view events before the base class populates, so an event retired from one
// day can be refilled for another. An open subject edit is ended first, while the event it edits
// is still in its day.
void CQKVCalendarDayView::Populate()
{
    EndEditSubject(1, TRUE);
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        if (CQKVCalendarDayViewDay* pDay = GetViewDay(i))
            pDay->RetireEvents();
    }
    CQKVCalendarViewT::Populate();
}

void CQKVCalendarDayView::AddSpareViewEvent(CQKVCalendarDayViewEvent* pViewEvent)
{
    // No reference is added: the caller's own passes to the list.
    if (pViewEvent)
        m_arSpareViewEvents.push_back(pViewEvent);
}

// Passes the list's reference on to the caller. NULL means that there is no spare and the caller
// has to make a view event itself.
CQKVCalendarDayViewEvent* CQKVCalendarDayView::TakeSpareViewEvent()
{
    if (m_arSpareViewEvents.empty())
        return NULL;
    CQKVCalendarDayViewEvent* pViewEvent = m_arSpareViewEvents.back();
    m_arSpareViewEvents.pop_back();
    return pViewEvent;
}

// ------------------------------------------------------------------------------------------------
// Days and view kind

int CQKVCalendarDayView::GetViewType()
{
    // Bit n of the mask stands for day of week n + 1, with Sunday as 1. The default 62 is binary
    // 0111110, which sets bits 1 to 5: Monday to Friday.
    int nMask = m_pControl ? m_pControl->GetWorkWeekMask() : 62;
    int nCount = GetViewDayCount();
    // Neither a work week nor a full week can have this many days, so the days themselves need no
    // look.
    if (nCount != CountWeekDaysInMask(nMask) && nCount != 7)
        return qkvCalendarDayView;

    int nType = qkvCalendarWorkWeekView;
    int nExpected = m_pControl ? m_pControl->GetFirstDayOfWeek() : 2;
    BOOL bConsecutive = TRUE;
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarDayViewDay* pDay = GetViewDay(i);
        COleDateTime dtDay = pDay ? pDay->GetDayDate() : COleDateTime();
        int nDayOfWeek = pDay && IsValid(dtDay) ? dtDay.GetDayOfWeek() : -1;
        // A missing or invalid day comes here as -1; testing that first keeps the shift count from
        // going negative. One day outside the mask is enough to rule out the work week.
        if (nDayOfWeek < 1 || !(nMask & (1 << (nDayOfWeek - 1))))
            nType = qkvCalendarDayView;
        if (nDayOfWeek != nExpected)
            bConsecutive = FALSE;
        // Steps through 1 to 7 and wraps: after 6 comes 6 % 7 + 1 = 7, after 7 comes 7 % 7 + 1 =
        // 1.
        nExpected = nExpected % 7 + 1;
    }
    // Tested before nType is used, because a full week normally contains days outside the
    // work-week mask: with mask 62 its Sunday has already turned nType into the day view. The
    // seven days must run in order from the first day of the week; a work week is judged by its
    // count and mask alone.
    if (nCount == 7 && bConsecutive)
        return qkvCalendarFullWeekView;
    return nType;
}

// Opens no view-changed context of its own, since AddDay does. The selection is made after that,
// when the new day is in the list.
void CQKVCalendarDayView::ShowDay(const COleDateTime& dtDay, BOOL bSelect)
{
    CUpdateContext updateContext(m_pControl, 1 | 4);
    ClearDays();
    AddDay(dtDay);
    if (bSelect && GetViewDay(0))
        OnShowDaySelect(GetViewDay(0));
}

void CQKVCalendarDayView::ShowDays(COleDateTime dtBegin, COleDateTime dtEnd)
{
    CUpdateContext updateContext(m_pControl, 1 | 4);
    CViewChangedContext viewChanged(m_pControl);
    ClearDays();
    COleDateTime dtFirst = U::ResetTime(dtBegin);
    // Both ends are shown, hence the one added: the 3rd to the 5th is a span of 2 days and gives
    // 3. An end before the begin falls back to the begin day alone.
    int nDays = U::GetSpanTotalDays(U::ResetTime(dtEnd) - dtFirst) + 1;
    if (nDays < 1)
        nDays = 1;
    for (int i = 0; i < nDays; i++)
        AppendViewDay(dtFirst + COleDateTimeSpan(i, 0, 0, 0));
}

void CQKVCalendarDayView::ShowWorkingDays(COleDateTime dtDay)
{
    CUpdateContext updateContext(m_pControl, 1 | 4);
    CViewChangedContext viewChanged(m_pControl);
    int nFirstDayOfWeek = m_pControl ? m_pControl->GetFirstDayOfWeek() : 2;
    COleDateTime dtWeek = U::ResetTime(dtDay);
    // Walks back to the start of the week: from a Wednesday (4) with Monday (2) as first day it
    // takes two steps. The bound of 7 ends the loop even when the control reports a first day that
    // no weekday matches.
    for (int i = 0; i < 7 && dtWeek.GetDayOfWeek() != nFirstDayOfWeek; i++)
        dtWeek -= ONE_DAY;
    ClearDays();
    int nMask = m_pControl ? m_pControl->GetWorkWeekMask() : 62;
    BOOL bAny = FALSE;
    for (int i = 0; i < 7; i++)
    {
        COleDateTime dt = dtWeek + COleDateTimeSpan(i, 0, 0, 0);
        if (nMask & (1 << (dt.GetDayOfWeek() - 1)))
        {
            AppendViewDay(dt);
            bAny = TRUE;
        }
    }
    // An empty mask would leave the view without days, so today is shown, whatever day was asked
    // for.
    if (!bAny)
        AppendViewDay(U::ResetTime(U::GetCurrentDateTime()));
}

void CQKVCalendarDayView::AddDay(COleDateTime dtDay)
{
    // AppendViewDay does the same work without this context, so that ShowDays and ShowWorkingDays
    // can append in a loop under the single one they open themselves.
    CViewChangedContext viewChanged(m_pControl);
    AppendViewDay(dtDay);
}

void CQKVCalendarDayView::AppendViewDay(COleDateTime dtDay)
{
    CUpdateContext updateContext(m_pControl, 1 | 4);
    CQKVCalendarDayViewDay* pDay = new CQKVCalendarDayViewDay(this, dtDay);
    m_arDays.Add(pDay, FALSE);
    pDay->Populate(dtDay);
}

void CQKVCalendarDayView::ClearDays()
{
    m_arDays.RemoveAll();
}

// Slides the shown days along by one per step: a day leaves at one end and a new one enters at the
// other, so the count stays the same and the days that remain are not populated again. The new day
// is the calendar neighbour of the outermost day, whatever the work-week mask says: Monday to
// Friday moved forward by one becomes Tuesday to Saturday.
void CQKVCalendarDayView::ScrollDays(int nDays, BOOL bBack)
{
    nDays = std::min(std::max(nDays, 1), 14);
    if (GetViewDayCount() == 0)
        return;
    CUpdateContext updateContext(m_pControl, 1 | 4);
    CViewChangedContext viewChanged(m_pControl);
    for (int i = 0; i < nDays; i++)
    {
        int nCount = GetViewDayCount();
        // The date is worked out before a day is removed, because with a single day shown the list
        // is empty in between.
        COleDateTime dtDay = bBack ? GetViewDayDate(0) - ONE_DAY : GetViewDayDate(nCount - 1) + ONE_DAY;
        CQKVCalendarDayViewDay* pDay = new CQKVCalendarDayViewDay(this, dtDay);
        if (bBack)
        {
            m_arDays.RemoveAt(nCount - 1);
            m_arDays.InsertAt(0, pDay);
        }
        else
        {
            m_arDays.RemoveAt(0);
            m_arDays.Add(pDay, FALSE);
        }
        pDay->Populate(dtDay);
    }
}

// An index without a day gives today, so callers get a valid date even from a view that has no
// days.
COleDateTime CQKVCalendarDayView::GetViewDayDate(int nIndex)
{
    CQKVCalendarDayViewDay* pDay = GetViewDay(nIndex);
    return pDay ? pDay->GetDayDate() : U::ResetTime(U::GetCurrentDateTime());
}

CQKVCalendarDayViewDay* CQKVCalendarDayView::FindViewDay(COleDateTime dtDay)
{
    COleDateTime dtFind = U::ResetTime(dtDay);
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        CQKVCalendarDayViewDay* pDay = GetViewDay(i);
        if (pDay && U::IsEqualDateTime(pDay->GetDayDate(), dtFind))
            return pDay;
    }
    return NULL;
}

// The header is hidden in one case: a single resource with no schedules set. Without a resource
// collection it counts as visible. AdjustLayout reserves a second header row by this answer.
BOOL CQKVCalendarDayView::IsGroupHeaderVisible()
{
    CQKVCalendarResources* pResources = GetResources();
    if (pResources && pResources->GetCount() == 1)
    {
        CQKVCalendarResource* pResource = pResources->GetAt(0);
        if (pResource && pResource->IsSchedulesSetEmpty())
            return FALSE;
    }
    return TRUE;
}

int CQKVCalendarDayView::GetTotalGroupsCount()
{
    int nCount = 0;
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        if (CQKVCalendarDayViewDay* pDay = GetViewDay(i))
            nCount += pDay->GetViewGroupsCount();
    }
    return nCount;
}

int CQKVCalendarDayView::GetAllDayEventsMaxCount()
{
    int nMax = 0;
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        CQKVCalendarDayViewDay* pDay = GetViewDay(i);
        for (int g = 0; pDay && g < pDay->GetViewGroupsCount(); g++)
        {
            if (CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroup(g))
                nMax = std::max(nMax, (int)pGroup->GetEventKinds()->arMultiDay.size());
        }
    }
    return nMax;
}

BOOL CQKVCalendarDayView::IsExpandUp()
{
    return AnyGroup([](CQKVCalendarDayViewGroup* pGroup) { return pGroup->IsExpandUp(); });
}

BOOL CQKVCalendarDayView::IsExpandDown()
{
    return AnyGroup([](CQKVCalendarDayViewGroup* pGroup) { return pGroup->IsExpandDown(); });
}

// Takes a plain function pointer, so the lambdas passed to it cannot capture anything. The search
// stops at the first group that passes the test.
BOOL CQKVCalendarDayView::AnyGroup(BOOL (*pfnTest)(CQKVCalendarDayViewGroup* pGroup))
{
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        CQKVCalendarDayViewDay* pDay = GetViewDay(i);
        for (int g = 0; pDay && g < pDay->GetViewGroupsCount(); g++)
        {
            if (pDay->GetViewGroup(g) && pfnTest(pDay->GetViewGroup(g)))
                return TRUE;
        }
    }
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Time scale values

void CQKVCalendarDayView::SetScaleMinTime(const COleDateTime& dtTime)
{
    SetScaleTime(m_dtScaleMinTime, dtTime);
}

void CQKVCalendarDayView::SetScaleMaxTime(const COleDateTime& dtTime)
{
    SetScaleTime(m_dtScaleMaxTime, dtTime);
}

void CQKVCalendarDayView::SetScaleTime(COleDateTime& dtScaleTime, const COleDateTime& dtTime)
{
    if (!IsValid(dtTime))
        return;
    // Drops the date part, so that the limits can be subtracted from each other and from times of
    // day.
    dtScaleTime = COleDateTime(U::GetTimeOfDay(dtTime));
    if (m_pControl)
    {
        m_pControl->LockRedraw();
        m_pControl->UnlockRedrawAndInvalidate();
    }
}

COleDateTimeSpan CQKVCalendarDayView::GetScaleInterval()
{
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    if (!pOptions)
        return COleDateTimeSpan(0, 0, 30, 0);
    return U::MinutesToSpan(pOptions->m_nDayView_ScaleInterval);
}

// The interval is kept in the control's options in whole minutes, not in the view. A span that
// comes to no positive number of minutes is refused, and so is a call without options to store it
// in.
BOOL CQKVCalendarDayView::SetScaleInterval(const COleDateTimeSpan& spInterval)
{
    int nMinutes = U::GetSpanTotalMinutes(spInterval);
    if (nMinutes <= 0)
        return FALSE;
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    if (!pOptions)
        return FALSE;
    // Setting the interval already in force succeeds without a redraw or notices.
    if (pOptions->m_nDayView_ScaleInterval == nMinutes)
        return TRUE;
    pOptions->m_nDayView_ScaleInterval = nMinutes;
    CUpdateContext updateContext(m_pControl, 1 | 2 | 4 | 8);
    SendNotification(QKV_NC_CALENDAR_OPTIONS_CHANGED, 0, 0);
    SendNotification(QKV_NC_CALENDAR_DAYVIEW_TIMESCALE_CHANGED, 0, 0);
    return TRUE;
}

COleDateTimeSpan CQKVCalendarDayView::GetTimeScaleInterval()
{
    return m_pTimeScaleHeader ? m_pTimeScaleHeader->GetScaleInterval() : COleDateTimeSpan(0.0);
}

// The time at which a row starts, counted from the scale's minimum. With a minimum of midnight and
// 30-minute rows (1/48 of a day), row 17 gives 17/48, which is 08:30. The row is not checked
// against the row count; a result beyond the limit below is marked invalid for callers that test
// the status.
COleDateTime CQKVCalendarDayView::GetCellTime(int nRow)
{
    COleDateTime dtTime((DATE)m_dtScaleMinTime + nRow * GetTimeScaleInterval().GetTotalDays());
    if (fabs((DATE)dtTime) > 3615897.0)
        dtTime.SetStatus(COleDateTime::invalid);
    return dtTime;
}

// The row that holds a time of day. The half-second bias absorbs rounding in the date arithmetic
// and decides who owns a boundary: with 30-minute rows from midnight, 09:00 as a start is row 18,
// while 09:00 as an end falls just short of 18 and is row 17. The cast truncates towards zero, so
// a time less than one row before the scale's minimum also gives row 0.
int CQKVCalendarDayView::GetCellNumber(COleDateTime dtTime, BOOL bEndTime)
{
    double dInterval = GetTimeScaleInterval().GetTotalDays();
    // An interval too small to divide by is replaced with half an hour.
    if (dInterval <= QKV_CALENDAR_HALF_SECOND)
        dInterval = 1.0 / 48;
    double dBias = bEndTime ? -QKV_CALENDAR_HALF_SECOND : QKV_CALENDAR_HALF_SECOND;
    return (int)((U::GetTimeOfDay(dtTime) - (DATE)m_dtScaleMinTime + dBias) / dInterval);
}

int CQKVCalendarDayView::GetCellNumberForTime(int nHour, int nMinute, int nSecond, BOOL bEndTime)
{
    // 30 December 1899 is day zero of the OLE date format, so the value holds nothing but the time
    // of day.
    return GetCellNumber(COleDateTime(1899, 12, 30, nHour, nMinute, nSecond), bEndTime);
}

BOOL CQKVCalendarDayView::IsScale2Visible()
{
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    return pOptions ? pOptions->m_bDayView_Scale2Visible : FALSE;
}

const TIME_ZONE_INFORMATION* CQKVCalendarDayView::GetScale2TimeZone()
{
    // Static, so that the address returned without options stays valid; UpdateScale2Offset
    // dereferences the result without a test.
    static const TIME_ZONE_INFORMATION s_tziEmpty = {};
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    return pOptions ? &pOptions->m_tziDayView_Scale2TimeZone : &s_tziEmpty;
}

CString CQKVCalendarDayView::GetScaleLabel()
{
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    return pOptions ? pOptions->m_strDayView_ScaleLabel : CString();
}

CString CQKVCalendarDayView::GetScale2Label()
{
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    return pOptions ? pOptions->m_strDayView_Scale2Label : CString();
}

CQKVCalendarDayViewTimeScale* CQKVCalendarDayView::GetTimeScale(int nIndex)
{
    return nIndex <= 1 ? m_pTimeScaleHeader : m_pTimeScaleHeader2;
}

namespace
{
// The second zone's lead over the current one, in minutes, at a local time of the current zone.
BOOL Scale2OffsetAt(const TIME_ZONE_INFORMATION& tziCurrent, const TIME_ZONE_INFORMATION& tziScale2,
                    const COleDateTime& dtLocal, int& nOffset)
{
    // Goes from local time to UTC and from there to both zones. The current zone's time is
    // converted back instead of taken from dtLocal, so that both clocks are read at the same
    // instant even where dtLocal is an hour that a clock change skips. With the current zone at
    // UTC+1 and the second at UTC+9, 09:00 is 08:00 UTC and 17:00 there: 480 minutes. A zone that
    // lies behind gives a negative number.
    SYSTEMTIME stLocal, stUtc, stCurrent, stScale2;
    if (!dtLocal.GetAsSystemTime(stLocal) ||
        !::TzSpecificLocalTimeToSystemTime(const_cast<TIME_ZONE_INFORMATION*>(&tziCurrent), &stLocal, &stUtc) ||
        !U::SystemTimeToTzLocalTime(&tziCurrent, &stUtc, &stCurrent) ||
        !U::SystemTimeToTzLocalTime(&tziScale2, &stUtc, &stScale2))
        return FALSE;
    nOffset = U::GetSpanTotalMinutes(COleDateTime(stScale2) - COleDateTime(stCurrent));
    return TRUE;
}
} // namespace

// The offset of the first day shown, at its start and, when either zone changes its clock during that day, from
// the minute of the change on: today's offset at midnight would shift every label of a day on the other side of
// a daylight-saving change, and the change day's rows after it.
int CQKVCalendarDayView::UpdateScale2Offset()
{
    // When the current zone cannot be read or a time cannot be converted, the function returns
    // before it touches the second scale, which then keeps the offset it had.
    TIME_ZONE_INFORMATION tziCurrent;
    if (::GetTimeZoneInformation(&tziCurrent) == TIME_ZONE_ID_INVALID)
        return -1;
    TIME_ZONE_INFORMATION tziScale2 = *GetScale2TimeZone();

    COleDateTime dtDay = U::ResetTime(GetViewDayCount() > 0 ? GetViewDayDate(0) : U::GetCurrentDateTime());
    auto offsetAt = [&](int nMinute, int& nOffset) {
        return Scale2OffsetAt(tziCurrent, tziScale2, dtDay + U::MinutesToSpan(nMinute), nOffset);
    };
    int nOffset = 0, nLast = 0;
    // Compares the first and the last minute of the day, 0 and 1439. Equal offsets are taken to
    // mean that no clock changes in between.
    if (!offsetAt(0, nOffset) || !offsetAt(24 * 60 - 1, nLast))
        return 0;
    m_pTimeScaleHeader2->SetTimeOffset(nOffset);
    if (nLast != nOffset)
    {
        // The first minute with the later offset.
        int nBefore = 0, nAfter = 24 * 60 - 1;
        // Halves the range while nBefore still has the first offset and nAfter does not. It takes
        // about eleven steps to narrow 1439 minutes to two neighbours, and nAfter is then the
        // minute of the change: 120 for a clock that changes at 02:00. A time that cannot be
        // converted is counted as lying after the change.
        while (nAfter - nBefore > 1)
        {
            int nMiddle = (nBefore + nAfter) / 2, nAt = 0;
            if (offsetAt(nMiddle, nAt) && nAt == nOffset)
                nBefore = nMiddle;
            else
                nAfter = nMiddle;
        }
        m_pTimeScaleHeader2->SetTimeOffsetChange(nAfter, nLast);
    }
    return nOffset;
}

// ------------------------------------------------------------------------------------------------
// Layout

int CQKVCalendarDayView::GetTotalRowsFor(const COleDateTimeSpan& spInterval)
{
    double dInterval = spInterval.GetTotalDays();
    // Keeps a zero or negative interval from reaching the division.
    if (dInterval <= QKV_CALENDAR_ONE_SECOND)
        dInterval = QKV_CALENDAR_ONE_SECOND;
    // A part row at the end of the scale is dropped: 24 hours in rows of 50 minutes make 28.8 and
    // so 28 rows. The small addend keeps a quotient that rounding has left just below a whole
    // number from losing a row.
    return (int)(((DATE)m_dtScaleMaxTime - (DATE)m_dtScaleMinTime) / dInterval + QKV_CALENDAR_HALF_SECOND);
}

int CQKVCalendarDayView::CalcDayHeaderHeight(CDC* pDC, int nDayWidth)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVCalendarPaintManager::CDayViewHeaderPart* pPart = pPaintManager ? pPaintManager->m_pDayViewHeaderPart : NULL;
    if (!pPart || !pDC)
        return 19;
    // The date format has to be settled for this width first, because the captions measured below
    // are written with it.
    CalcDayHeaderFormat(pDC, nDayWidth, pPart->GetTextFont());
    CString strCaptions;
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        if (CQKVCalendarDayViewDay* pDay = GetViewDay(i))
            strCaptions += pDay->GetCaption();
    }
    CQKVFontDC fontDC(pDC, pPart->GetTextFont());
    CSize szText = pDC->GetTextExtent(strCaptions);
    // The captions are measured as one string, since just the height matters. Text gets 6 pixels
    // of room, and 19 is the least height as well as the answer when there is nothing to measure
    // with.
    return std::max((int)szText.cy + 6, 19);
}

// The part that both layouts share. It has to run before any placing, since the row count and the
// number of all-day rows found here decide how the height is divided.
void CQKVCalendarDayView::PrepareLayout()
{
    m_pTimeScaleHeader->SetCaption(GetScaleLabel());
    m_pTimeScaleHeader2->SetCaption(GetScale2Label());
    m_pTimeScaleHeader2->SetVisible(IsScale2Visible());
    m_LayoutX.m_nRowCount = GetTotalRowsFor(GetTimeScaleInterval());

    // During a drag the all-day area never shrinks.
    int nAllDayRows = std::max(GetAllDayEventsMaxCount(), 1);
    if (m_eDraggingMode >= 1 && m_eDraggingMode <= 4)
    {
        // The largest count met during the drag is carried from layout to layout: if dragging an
        // event away takes the busiest day from 5 rows to 3, the area keeps 5 and the cells under
        // the mouse do not jump.
        nAllDayRows = std::max(nAllDayRows, m_nKeepAllDayEventsMaxCount);
        m_nKeepAllDayEventsMaxCount = nAllDayRows;
    }
    m_LayoutX.m_nAllDayEventsCountMax = nAllDayRows;
}

// Lays out the classic day view in rcView: the time scales at the left, then the day headers, the
// all-day area (as many rows as its most crowded day needs) and the timed rows, whose height is the
// view's height shared among all of them, with at least half the rows that fit kept for times. Days are
// as wide as their groups. Multi-day pieces are joined across days last, since that needs every day
// placed. The themed views lay out in AdjustLayout2.
void CQKVCalendarDayView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    if (!pDC)
        return;
    CPassScope pass(this);
    PrepareLayout();
    // The base class is told not to make the post-layout call, because the days are not placed
    // yet; it is made once at the end.
    CQKVCalendarView::AdjustLayout(pDC, rcView, FALSE);
    int nTotalRows = m_LayoutX.m_nRowCount;

    int x = rcView.left;
    if (IsScale2Visible())
    {
        int nWidth = m_pTimeScaleHeader2->CalcWidth(pDC);
        m_pTimeScaleHeader2->GetRect().SetRect(x, rcView.top, x + nWidth, rcView.bottom);
        UpdateScale2Offset();
        x += nWidth;
    }
    int nWidth = m_pTimeScaleHeader->CalcWidth(pDC);
    m_pTimeScaleHeader->GetRect().SetRect(x, rcView.top, x + nWidth, rcView.bottom);
    x += nWidth;

    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    int nDays = GetViewDayCount();
    // Without a header part or days there is nothing more to place, so just the time scales have
    // been given their rectangles and the post-layout call is left out.
    if (!pPaintManager || !pPaintManager->m_pDayViewHeaderPart || nDays == 0)
        return;

    int nGroups = GetTotalGroupsCount();
    int nHeaderHeight = CalcDayHeaderHeight(pDC, (rcView.right - x) / nDays);

    int nAllDayRows = m_LayoutX.m_nAllDayEventsCountMax;
    int nHeaderRows = IsGroupHeaderVisible() ? 2 : 1;
    int nHeight = rcView.Height();
    // The height is shared among the header, all-day and timed rows, but a row is at least as high
    // as a day header. A height of 600 with one header row, one all-day row and 48 timed rows
    // gives 600 / 50 = 12, which a 19-pixel header raises to 19.
    int nRowHeight = std::max(nHeaderHeight, nHeight / std::max(nHeaderRows + nAllDayRows + nTotalRows, 1));
    m_Layout.nRowHeight = nRowHeight;

    // The part row that fits counts towards the all-day area's share; at least half of the whole rows
    // that fit stay visible, whatever the all-day area asks.
    int nRowsFit = nHeight / std::max(nRowHeight, 1);
    // Continues the example of 600 pixels and 19-pixel rows: 31.58 rows fit, less 1.2 for the
    // all-day area and 1 for the header leaves 29 visible. With 25 all-day rows the same sum
    // leaves 5, and the next line raises that to half of 31, so 15; the all-day area then gets
    // less height than its rows ask for.
    int nVisible = (int)((double)nHeight / std::max(nRowHeight, 1) - (nAllDayRows + 0.2) - nHeaderRows);
    nVisible = std::max(nVisible, nRowsFit / 2);
    nVisible = std::max(nVisible, 0);
    nVisible = std::min(nVisible, nTotalRows);
    m_LayoutX.m_nVisibleRowCount = nVisible;
    // Needs the final visible count, since the lowest allowed top row is the total less the
    // visible rows.
    ClampTopRow(nTotalRows, nVisible);

    // The all-day area takes what whole timed rows leave over, odd pixels included: 600 - 29 * 19
    // - 19 = 30.
    int nAllDayHeight = std::max((int)rcView.bottom - nVisible * nRowHeight - nHeaderRows * nHeaderHeight - (int)rcView.top, 0);
    m_LayoutX.m_rcDayHeader.SetRect(x, rcView.top, rcView.right, rcView.top + nHeaderHeight);
    int nAllDayTop = rcView.top + nHeaderRows * nHeaderHeight;
    m_LayoutX.m_rcAllDayEvents.SetRect(x, nAllDayTop, rcView.right, nAllDayTop + nAllDayHeight);

    // Each day is as wide as its groups; days without groups get nothing but the last, which takes
    // what is left.
    int nLeft = x, nPlaced = 0;
    for (int i = 0; i < nDays; i++)
    {
        CQKVCalendarDayViewDay* pDay = GetViewDay(i);
        int nDayGroups = pDay ? pDay->GetViewGroupsCount() : 0;
        int nWidthDay;
        // Each width is worked out from the space and groups still left, which spreads the
        // rounding: three days of one group in 1000 pixels get 333, 333 and 334. Giving the last
        // day the rest makes the columns end exactly at the right edge.
        if (i == nDays - 1)
            nWidthDay = rcView.right - nLeft;
        else
            nWidthDay = nGroups - nPlaced > 0 ? nDayGroups * ((rcView.right - nLeft) / (nGroups - nPlaced)) : 0;
        if (pDay)
            pDay->AdjustLayout(pDC, CRect(nLeft, rcView.top, nLeft + nWidthDay, rcView.bottom));
        nLeft += nWidthDay;
        nPlaced += nDayGroups;
    }

    CQKVCalendarDayViewDay* pFirstDay = GetViewDay(0);
    if (pFirstDay && pFirstDay->GetViewGroupsCount() > 0)
    {
        // The first group has placed its all-day area by now, and the view takes over that top and
        // bottom in place of its own estimate.
        CRect rcFirst = pFirstDay->GetViewGroup(0)->GetAllDayEventsRect();
        m_LayoutX.m_rcAllDayEvents.top = rcFirst.top;
        m_LayoutX.m_rcAllDayEvents.bottom = rcFirst.bottom;
    }

    if (AdjustMultiDayEvents())
    {
        // Joining moves pieces between rows: those that came into sight still need their text's size.
        for (int i = 0; i < nDays; i++)
        {
            CQKVCalendarDayViewDay* pDay = GetViewDay(i);
            for (int g = 0; pDay && g < pDay->GetViewGroupsCount(); g++)
            {
                CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroup(g);
                for (int e = 0; pGroup && e < pGroup->GetViewEventsCount(); e++)
                    pGroup->GetViewEvent(e)->MeasureMultiDayText(pDC);
            }
        }
    }
    m_pTimeScaleHeader->AdjustLayout(pDC);
    m_pTimeScaleHeader2->AdjustLayout(pDC);

    // Runs after the rows are settled, because a selection made from nothing is placed by the top
    // row and the visible row count.
    ClampSelectionToShownDays();
    if (bCallPostAdjustLayout)
        OnPostAdjustLayout();
}

void CQKVCalendarDayView::AdjustLayout2(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    if (!pDC)
        return;
    CPassScope pass(this);
    PrepareLayout();
    CQKVCalendarView::AdjustLayout2(pDC, rcView, bCallPostAdjustLayout);
    // The second scale is measured with the offset of its zone as it is now.
    if (IsScale2Visible())
        UpdateScale2Offset();
    // The rest of the layout belongs to the theme's day-view part.
    if (CQKVCalendarTheme::CTODayView* pPart = GetThemeDayViewPart())
        pPart->AdjustLayout(pDC, rcView);
    ClampSelectionToShownDays();
    if (bCallPostAdjustLayout)
        OnPostAdjustLayout();
}

// Keeps the selection within the shown days, moving its begin or end onto the first or last shown day;
// when there is no selection, it makes one of a cell a little below the top row of the first day. Sends the
// selection-changed notice only when something moved.
void CQKVCalendarDayView::ClampSelectionToShownDays()
{
    int nDays = GetViewDayCount();
    if (nDays == 0)
        return;
    COleDateTime dtFirst = U::ResetTime(GetViewDayDate(0));
    COleDateTime dtLast = U::ResetTime(GetViewDayDate(nDays - 1));
    BOOL bChanged = FALSE;
    if (!IsValid(m_dtSelectionBegin) || !IsValid(m_dtSelectionEnd))
    {
        // Takes the third visible row, or a higher one when fewer than three rows fit. With the
        // top row at 16 and 30-minute rows from midnight that is row 18, so 09:00 to 09:30.
        m_dtSelectionBegin = U::UpdateTimePart(
            dtFirst, GetCellTime(std::min(m_LayoutX.m_nVisibleRowCount, 2) + m_LayoutX.m_nTopRow));
        m_dtSelectionEnd = m_dtSelectionBegin + GetTimeScaleInterval();
        m_bSelectionAllDay = FALSE;
        m_nSelectionGroupIndex = 0;
        bChanged = TRUE;
    }
    COleDateTime dtA = U::ResetTime(m_dtSelectionBegin);
    // The end is exclusive, so its day is that of its last second: a selection that ends on the
    // 6th at 00:00 belongs to the 5th.
    COleDateTime dtB = U::ResetTime(m_dtSelectionEnd - COleDateTimeSpan(QKV_CALENDAR_ONE_SECOND));
    // The tests below use the days found above, not the values they change, so moving the begin
    // does not affect how the end is judged. Just the date is replaced: 09:00 to 10:00 on the 3rd
    // becomes 09:00 to 10:00 on the 10th when the 10th is the first day shown.
    if (dtA < dtFirst)
    {
        m_dtSelectionBegin = U::UpdateDatePart(m_dtSelectionBegin, dtFirst);
        bChanged = TRUE;
    }
    if (dtB < dtFirst)
    {
        m_dtSelectionEnd = U::UpdateDatePart(m_dtSelectionEnd, dtFirst);
        bChanged = TRUE;
    }
    if (dtB > dtLast)
    {
        m_dtSelectionEnd = U::UpdateDatePart(m_dtSelectionEnd, dtLast);
        bChanged = TRUE;
    }
    if (dtA > dtLast)
    {
        m_dtSelectionBegin = U::UpdateDatePart(m_dtSelectionBegin, dtLast);
        bChanged = TRUE;
    }
    if (bChanged)
    {
        CSelectionChangedContext selChanged(this, 1);
    }
}

// Joins the pieces of each multi-day event shown on consecutive days into one bar: the first piece becomes
// the master and the following days' pieces its slaves, all in the master's row. Only with a single
// resource, where every day has one group; returns whether any pieces were joined.
BOOL CQKVCalendarDayView::AdjustMultiDayEvents()
{
    CQKVCalendarResources* pResources = GetResources();
    if (pResources && pResources->GetCount() > 1)
        return FALSE;
    BOOL bJoined = FALSE;
    const DWORD dwPieces = qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle | qkvCalendarMultiDayLast;
    const DWORD dwJoined = qkvCalendarMultiDayMaster | qkvCalendarMultiDaySlave;
    CQKVCalendarPieceFinder finder;
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        CQKVCalendarDayViewDay* pDay = GetViewDay(i);
        for (int g = 0; pDay && g < pDay->GetViewGroupsCount(); g++)
        {
            CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroup(g);
            for (int e = 0; pGroup && e < pGroup->GetViewEventsCount(); e++)
            {
                CQKVCalendarDayViewEvent* pMaster = pGroup->GetViewEvent(e);
                DWORD dwFlags = pMaster ? pMaster->GetMultiDayEventFlags() : 0;
                // Passes over a piece that an earlier day has already joined. A middle or last
                // piece that nobody has joined, such as that of an event begun before the first
                // shown day, goes on and becomes the master of what can be seen of the event.
                if (!(dwFlags & dwPieces) || (dwFlags & dwJoined))
                    continue;
                pMaster->SetMultiDayMasterSlave(TRUE, NULL);
                // Nothing follows the last piece, so it stays a master without slaves.
                if (dwFlags & qkvCalendarMultiDayLast)
                    continue;
                int nPlace = pMaster->GetEventPlaceNumber();
                for (int j = i + 1; j < GetViewDayCount(); j++)
                {
                    CQKVCalendarDayViewDay* pNext = GetViewDay(j);
                    if (!pNext || pNext->GetViewGroupsCount() != 1)
                        break;
                    CQKVCalendarViewEvent* pPiece = finder.Find(pNext->GetViewGroup(0), pMaster->PeekEvent());
                    // The bar ends at the first shown day without a piece of the event; it does
                    // not skip over a gap.
                    if (!pPiece)
                        break;
                    pMaster->AddMultiDaySlave(pPiece, nPlace);
                    bJoined = TRUE;
                }
            }
        }
    }
    return bJoined;
}

int CQKVCalendarDayView::GetTimeScalesWidth()
{
    int nWidth = m_pTimeScaleHeader->GetRect().Width();
    if (IsScale2Visible())
        nWidth += m_pTimeScaleHeader2->GetRect().Width();
    return nWidth;
}

CRect CQKVCalendarDayView::GetDaysRect()
{
    CRect rc(0, 0, 0, 0);
    if (m_pControl && m_pControl->GetSafeHwnd())
        rc = CQKVClientRect(m_pControl);
    // In a window narrower than the time scales the left edge stops at the right one, so the width
    // becomes 0 and not negative.
    rc.left = std::min<LONG>(rc.left + GetTimeScalesWidth(), rc.right);
    return rc;
}

int CQKVCalendarDayView::GetBottomEdge()
{
    return m_pControl && m_pControl->GetSafeHwnd() ? CQKVClientRect(m_pControl).Height() : 0;
}

// ------------------------------------------------------------------------------------------------
// Scrolling and visibility

void CQKVCalendarDayView::SetTopRow(int nRow)
{
    // The row asked for is what the layouts clamp from, not the row this layout clamps it to: asked while the
    // view shows more rows (a taller window, fewer all-day rows), the work-day start would otherwise stay
    // pulled up for good. Before the first layout has counted the rows, the row is kept as it is.
    m_nTopRowWanted = nRow;
    m_bTopAtWorkDayStart = FALSE;
    // With 48 rows and 20 visible, asking for row 40 shows row 28, the last that fills the view,
    // while 40 stays remembered as the row asked for.
    if (m_LayoutX.m_nRowCount > 0 && nRow + m_LayoutX.m_nVisibleRowCount >= m_LayoutX.m_nRowCount)
        nRow = m_LayoutX.m_nRowCount - m_LayoutX.m_nVisibleRowCount;
    // Setting both to the same value marks the row as placed by the view. ClampTopRow and
    // GetTopRowState read a difference between them as a scroll made since.
    m_LayoutX.m_nTopRow = m_nTopRowClamped = nRow;
}

int CQKVCalendarDayView::ClampTopRow(int nRows, int nVisible)
{
    // Anything but a layout that moved the top row (scrolling, a call) asked for that row.
    if (m_LayoutX.m_nTopRow != m_nTopRowClamped)
    {
        m_nTopRowWanted = m_LayoutX.m_nTopRow;
        m_bTopAtWorkDayStart = FALSE;
    }
    // The work-day start stays the row asked for in rows of another length: a calendar put in place by New or
    // Open asks for it before it takes the scale the program shows.
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    // Worked out anew at every layout because the row depends on the interval: 08:00 is row 16
    // with 30-minute rows from midnight, but row 32 with 15-minute ones.
    if (m_bTopAtWorkDayStart && pOptions)
        m_nTopRowWanted = GetCellNumber(pOptions->m_dtWorkDayStartTime, FALSE);
    // Starts from the row asked for, not from the last clamped one, so the view moves back to it
    // as soon as enough rows allow.
    int nTop = m_nTopRowWanted;
    if (nTop + nVisible >= nRows)
        nTop = nRows - nVisible;
    m_LayoutX.m_nTopRow = m_nTopRowClamped = nTop;
    return nTop;
}

CQKVCalendarDayView::TOP_ROW_STATE CQKVCalendarDayView::GetTopRowState() const
{
    // A top row moved since the last layout (scrolling) is the row asked for, as the next layout would take it.
    if (m_LayoutX.m_nTopRow != m_nTopRowClamped)
        return {m_LayoutX.m_nTopRow, FALSE};
    return {m_nTopRowWanted, m_bTopAtWorkDayStart};
}

void CQKVCalendarDayView::SetTopRowState(const TOP_ROW_STATE& state)
{
    SetTopRow(state.nRowWanted);
    // Has to follow SetTopRow, which clears the flag.
    m_bTopAtWorkDayStart = state.bAtWorkDayStart;
}

void CQKVCalendarDayView::ScrollV(int nPos, int /*nPosRequested*/)
{
    if (!m_bScrollV_Disabled)
        SetTopRow(nPos);
}

BOOL CQKVCalendarDayView::GetScrollBarInfoV(SCROLLINFO* pSI)
{
    if (!pSI || m_bScrollV_Disabled)
        return FALSE;
    pSI->nPos = m_LayoutX.m_nTopRow;
    // A Windows scroll bar stops at nMax - nPage + 1. For 48 rows with 20 visible that is 47 - 20
    // + 1 = 28, the same row at which SetTopRow stops.
    pSI->nMax = m_LayoutX.m_nRowCount - 1;
    pSI->nPage = m_LayoutX.m_nVisibleRowCount;
    // When all rows fit there is nothing to scroll and no bar is wanted.
    return m_LayoutX.m_nVisibleRowCount != m_LayoutX.m_nRowCount;
}

// Turns the stored setting into pixels. Zero or more is taken as it stands, and 0 switches
// sideways scrolling off because GetScrollBarInfoH wants a positive width. A negative setting
// applies unless there is at most one resource: -1 means an eighth of the full-screen width, so
// 240 on a screen 1920 wide, and another value such as -150 means 150.
int CQKVCalendarDayView::GetEffectiveMinColumnWidth()
{
    if (m_nMinColumnWidth >= 0)
        return m_nMinColumnWidth;
    CQKVCalendarResources* pResources = GetResources();
    if (pResources && pResources->GetCount() <= 1)
        return -1;
    if (m_nMinColumnWidth == -1)
        return ::GetSystemMetrics(SM_CXFULLSCREEN) / 8;
    return -m_nMinColumnWidth;
}

BOOL CQKVCalendarDayView::GetScrollBarInfoH(SCROLLINFO* pSI, int* /*pnScrollStep*/)
{
    int nMinWidth = GetEffectiveMinColumnWidth();
    if (!pSI || nMinWidth <= 0)
        return FALSE;
    // Every group in every day needs the minimum width: 10 groups of 240 need 2400, so a days area
    // of 1500 gets a scroll bar with a page of 1500.
    int nNeeded = nMinWidth * GetTotalGroupsCount();
    int nAvailable = GetDaysRect().Width();
    if (nAvailable >= nNeeded)
        return FALSE;
    pSI->nMin = 0;
    pSI->nMax = nNeeded;
    pSI->nPage = nAvailable;
    pSI->nPos = std::min(m_nScrollOffsetX, nNeeded);
    return TRUE;
}

// Serves two kinds of scrolling. Where the columns have a minimum width it moves the offset and
// redraws; otherwise a request past either end changes the shown days by one.
void CQKVCalendarDayView::ScrollH(int nPos, int nPosRequested)
{
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    int nMaxPos = 0;
    // Once the columns fit, an offset left from a narrower window is dropped, or they would stay
    // shifted with no bar to bring them back.
    if (!GetScrollBarInfoH(&si))
        m_nScrollOffsetX = 0;
    else
    {
        // The farthest position of a Windows scroll bar: 2400 needed with a page of 1500 gives
        // 901.
        nMaxPos = si.nMax - (int)si.nPage + 1;
        m_nScrollOffsetX = std::max(si.nMin, std::min(nPos, nMaxPos));
    }
    if (m_bScrollH_Disabled)
        return;
    if (GetEffectiveMinColumnWidth() > 0)
    {
        if (m_pControl)
            m_pControl->RedrawControl();
    }
    else if (nPosRequested < 0)
        ScrollDaysBack(1);
    else if (nPosRequested > nMaxPos)
        ScrollDaysForward(1);
}

void CQKVCalendarDayView::AfterScroll()
{
    if (!m_pControl)
        return;
    // Scrolling into view has changed just the top row or the offset, so the rectangles have to be
    // laid out again before the view is updated.
    m_pControl->AdjustLayout();
    m_pControl->BeginUpdate(2);
    m_pControl->EndUpdate(2);
}

int CQKVCalendarDayView::CalcHScrollPosFor(CRect rcObject, BOOL bAllDayMaster, CRect rcGroup)
{
    CRect rcArea = GetDaysRect();
    if (bAllDayMaster)
    {
        rcObject.right = std::min(rcObject.right, rcArea.right);
        rcGroup.right = rcGroup.left + rcArea.Width();
        rcObject.left = std::max(rcObject.left, rcArea.left);
    }
    // The rectangles are window coordinates that already contain the current offset, so the new
    // one is the old plus the distance to move. With offset 200 and an area from 60 to 860, a
    // group whose left edge is at -40 gives 200 - 40 - 60 = 100. One whose right edge is at 1000
    // gives 200 + 1000 - 860 + 1 = 341. The group's edges are used, so that the whole column comes
    // into view with the object.
    if (rcObject.left < rcArea.left)
        return m_nScrollOffsetX + rcGroup.left - rcArea.left;
    if (rcObject.right > rcArea.right)
        return m_nScrollOffsetX + rcGroup.right - rcArea.right + 1;
    return m_nScrollOffsetX;
}

// Moves the offset and reports whether it moved, but leaves the new layout to the caller, so that
// EnsureVisible can scroll both ways and lay out once.
BOOL CQKVCalendarDayView::EnsureEventVisibleHImpl(CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarViewGroup* pGroup = pViewEvent ? pViewEvent->GetViewGroup_() : NULL;
    SCROLLINFO si;
    if (!pGroup || !GetScrollBarInfoH(&si))
        return FALSE;
    BOOL bAllDayMaster = pViewEvent->IsMultidayEvent() &&
                         (pViewEvent->GetMultiDayEventFlags() & qkvCalendarMultiDayMaster);
    int nPos = CalcHScrollPosFor(pViewEvent->GetEventRect(), bAllDayMaster, pGroup->GetRect());
    if (nPos == m_nScrollOffsetX)
        return FALSE;
    ScrollH(nPos, nPos);
    return TRUE;
}

BOOL CQKVCalendarDayView::EnsureEventVisibleV(CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarViewGroup* pGroup = pViewEvent ? pViewEvent->GetViewGroup_() : NULL;
    CQKVCalendarViewDay* pDay = pGroup ? pGroup->GetViewDay_() : NULL;
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->GetEvent() : NULL;
    // Multi-day events lie in the all-day area, which the timed rows do not scroll.
    if (!pDay || !pEvent || !m_pControl || pViewEvent->IsMultidayEvent())
        return FALSE;
    COleDateTime dtDay = U::ResetTime(pDay->GetDayDate());
    COleDateTime dtStart = pEvent->GetStartTime();
    COleDateTime dtEnd = pEvent->GetEndTime();
    // An end at midnight is the last second of the day it closes.
    if (U::IsZeroTime(dtEnd) && dtEnd > dtStart)
        dtEnd = GetEndOfDay(dtEnd - COleDateTimeSpan(QKV_CALENDAR_ONE_SECOND));

    int nTotal = m_LayoutX.m_nRowCount, nVisible = m_LayoutX.m_nVisibleRowCount;
    // A day inside a longer event is covered from its first row to its last: a start on another
    // day counts as row 0 and an end on another day as the final row.
    int nFirstRow = U::IsEqualDateTime(U::ResetTime(dtStart), dtDay) ? GetCellNumber(dtStart, FALSE) : 0;
    int nLastRow = U::IsEqualDateTime(U::ResetTime(dtEnd), dtDay) ? GetCellNumber(dtEnd, TRUE) : nTotal - 1;
    int nTop = m_LayoutX.m_nTopRow;
    int nNewTop = nTop;
    // Scrolling up leaves one row of context above the event, where there is one.
    if (nFirstRow < nTop)
        nNewTop = std::min(std::max(nFirstRow - 1, 0), std::max(nTotal - 1, 0));
    else if (nLastRow >= nTop + nVisible)
    {
        // Scrolling down puts the last row at the bottom, unless that would push the start out of
        // sight. With 20 rows visible from 0, an event in rows 30 to 35 gives a top row of 16. One
        // in rows 10 to 40 would give 21, which the next line lowers to 9, so that its beginning
        // shows.
        nNewTop = std::min(std::max(nLastRow - nVisible + 1, 0), std::max(nTotal - 1, 0));
        nNewTop = std::min(nNewTop, std::max(nFirstRow - 1, 0));
    }
    m_LayoutX.m_nTopRow = nNewTop;
    return nNewTop != nTop;
}

BOOL CQKVCalendarDayView::EnsureVisible(CQKVCalendarViewEvent* pViewEvent)
{
    if (!pViewEvent)
        return FALSE;
    // Both results are stored before they are tested, since calling the two within the condition
    // would skip the vertical scroll after a horizontal one. The return value says that there was
    // an event, not that anything moved.
    BOOL bScrolledH = EnsureEventVisibleHImpl(pViewEvent);
    BOOL bScrolledV = EnsureEventVisibleV(pViewEvent);
    if (bScrolledH || bScrolledV)
        AfterScroll();
    return TRUE;
}

CQKVCalendarViewEvent* CQKVCalendarDayView::FindNextEvent(COleDateTime dtDate, BOOL bBack,
                                                          CQKVCalendarEvent* pAfterEvent)
{
    CQKVCalendarViewEvent* pFound = CQKVCalendarView::FindNextEvent(dtDate, bBack, pAfterEvent);
    if (pFound)
        EnsureVisible(pFound);
    return pFound;
}

BOOL CQKVCalendarDayView::EnsureEventVisibleH(CQKVCalendarViewEvent* pViewEvent)
{
    if (!pViewEvent)
        return FALSE;
    if (EnsureEventVisibleHImpl(pViewEvent))
        AfterScroll();
    return TRUE;
}

// Accepts an event, a group or a day; another kind of object gives FALSE. Unlike
// EnsureEventVisibleH it returns TRUE just when it scrolled.
BOOL CQKVCalendarDayView::EnsureVisibleH(CQKVCalendarWMHandler* pViewObject)
{
    CRect rcObject;
    if (CQKVCalendarViewEvent* pEvent = dynamic_cast<CQKVCalendarViewEvent*>(pViewObject))
        rcObject = pEvent->GetEventRect();
    else if (CQKVCalendarViewGroup* pGroup = dynamic_cast<CQKVCalendarViewGroup*>(pViewObject))
        rcObject = pGroup->GetRect();
    else if (CQKVCalendarViewDay* pDay = dynamic_cast<CQKVCalendarViewDay*>(pViewObject))
        rcObject = pDay->GetDayRect();
    else
        return FALSE;
    SCROLLINFO si;
    if (!GetScrollBarInfoH(&si))
        return FALSE;
    // The object's rectangle also stands for its group, so the object itself is brought to the
    // edge, not the column around it.
    int nPos = CalcHScrollPosFor(rcObject, FALSE, rcObject);
    if (nPos == m_nScrollOffsetX)
        return FALSE;
    ScrollH(nPos, nPos);
    AfterScroll();
    return TRUE;
}

// Brings the column of the selection's first day and group into view. It does not lay out the view
// again as EnsureVisibleH does, so a caller that goes on to use the rectangles has to see to that.
BOOL CQKVCalendarDayView::EnsureSelectionVisibleH()
{
    SCROLLINFO si;
    if (!IsValid(m_dtSelectionBegin) || !IsValid(m_dtSelectionEnd) || m_nSelectionGroupIndex < 0 ||
        !GetScrollBarInfoH(&si))
        return FALSE;
    CQKVCalendarDayViewDay* pDay = FindViewDay(m_dtSelectionBegin);
    CQKVCalendarDayViewGroup* pGroup = pDay ? pDay->GetViewGroup(m_nSelectionGroupIndex) : NULL;
    if (!pGroup)
        return FALSE;
    CRect rcGroup = pGroup->GetRect();
    CRect rcArea = GetDaysRect();
    // A column hidden by two pixels or less is left as it is.
    if (rcGroup.left < rcArea.left && rcArea.left - rcGroup.left <= 2)
        return FALSE;
    int nPos = CalcHScrollPosFor(rcGroup, FALSE, rcGroup);
    if (nPos == m_nScrollOffsetX)
        return FALSE;
    ScrollH(nPos, nPos);
    return TRUE;
}

void CQKVCalendarDayView::ScrollToWorkDayStart()
{
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    if (!pOptions)
        return;
    COleDateTime dtBegin = U::UpdateTimePart(GetViewDayDate(0), pOptions->m_dtWorkDayStartTime);
    // Selects the first cell of the working day on the first day shown, through the base class's
    // own SetSelection.
    CQKVCalendarView::SetSelection(dtBegin, dtBegin + GetTimeScaleInterval(), FALSE, 0);
    SetTopRow(GetCellNumber(pOptions->m_dtWorkDayStartTime, FALSE));
    // Set after SetTopRow, which clears it. From here on ClampTopRow works the row out again from
    // the option until another row is asked for.
    m_bTopAtWorkDayStart = TRUE;
}

// ------------------------------------------------------------------------------------------------
// Hit test and drawing

BOOL CQKVCalendarDayView::HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest)
{
    if (!pHitTest)
        return FALSE;
    pHitTest->pt = point;
    // The order decides who gets the point: the time scales first, then the buttons, then the
    // cells beneath.
    if (IsScale2Visible() && m_pTimeScaleHeader2->HitTest(pHitTest))
        return TRUE;
    if (m_pTimeScaleHeader->HitTest(pHitTest))
        return TRUE;
    // The previous/next appointment buttons lie over the cells; a click on one is no click on a cell.
    if (CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons* pButtons = QKVGetPrevNextEventButtonsPart(GetTheme()))
    {
        if (int nHit = pButtons->HitTest(&point))
        {
            // Filled in a fresh structure, so that no day, group or event left in the caller's one
            // is reported along with the button.
            QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitButton;
            hitButton.uHitCode = nHit;
            hitButton.pt = point;
            *pHitTest = hitButton;
            return TRUE;
        }
    }
    return CQKVCalendarViewT::HitTestEx(point, pHitTest);
}

void CQKVCalendarDayView::OnDraw(CDC* pDC)
{
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    // Printing, or columns that all fit, needs no shifting and is drawn straight to the DC.
    if (!pDC || pDC->IsPrinting() || !GetScrollBarInfoH(&si) || !m_pControl)
    {
        CQKVCalendarView::OnDraw(pDC);
        return;
    }
    // The columns are drawn shifted into a bitmap as wide as all of them, with the time scales moved
    // back to the left edge; the visible part goes to the DC.
    CRect rcView = m_rcView;
    m_pTimeScaleHeader->MoveBy(m_nScrollOffsetX);
    if (IsScale2Visible())
        m_pTimeScaleHeader2->MoveBy(m_nScrollOffsetX);
    CDC memDC;
    CBitmap bmp;
    if (!memDC.CreateCompatibleDC(pDC) || !bmp.CreateCompatibleBitmap(pDC, rcView.Width(), rcView.Height()))
    {
        // Too wide for one bitmap: the same picture drawn straight, only with a flicker.
        CQKVCalendarView::OnDraw(pDC);
        return;
    }
    {
        // The inner scope lets the guard go before the bitmap and the memory DC that it works on
        // are destroyed.
        CQKVBitmapDC bitmapDC(&memDC, &bmp);
        // Logical x 0 now lies at bitmap column m_nScrollOffsetX: at an offset of 200, what is
        // laid out at x = -200 lands in column 0. The BitBlt below gives its source in the same
        // logical units, so it copies from column 200 on.
        memDC.SetViewportOrg(m_nScrollOffsetX, 0);
        CQKVCalendarView::OnDraw(&memDC);
        CRect rcClient = CQKVClientRect(m_pControl);
        pDC->BitBlt(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(), &memDC, 0, 0, SRCCOPY);
    }
}

void CQKVCalendarDayView::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    CPassScope pass(this);
    pDC->SetBkMode(TRANSPARENT);
    // Days are drawn from last to first, so that an earlier day lies on top: a multi-day bar
    // starts in its master's day and reaches over the following ones, which would otherwise paint
    // over it. The time scales come last and cover whatever reaches into them from the days.
    for (int i = GetViewDayCount() - 1; i >= 0; i--)
    {
        if (CQKVCalendarDayViewDay* pDay = GetViewDay(i))
            pDay->Draw(pDC);
    }
    if (IsScale2Visible())
        m_pTimeScaleHeader2->Draw(pDC);
    m_pTimeScaleHeader->Draw(pDC);
    // OnTimer compares this with the clock to see whether a new minute has begun since the picture
    // was made.
    m_dtLastRedrawTime = U::GetCurrentDateTime();
}

// NULL when there is no theme or its part is of another kind. The getters for the day and group
// parts below pass that NULL on, so a caller has to test just the part it asked for.
CQKVCalendarTheme::CTODayView* CQKVCalendarDayView::GetThemeDayViewPart()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    return pTheme ? dynamic_cast<CQKVCalendarTheme::CTODayView*>(pTheme->GetDayViewPart()) : NULL;
}

BOOL CQKVCalendarDayView::IsSnapDragToCells()
{
    CQKVCalendarTheme::CTODayView* pPart = GetThemeDayViewPart();
    return pPart && pPart->IsCellAlignedDragOffset();
}

CQKVCalendarTheme::CTODayViewDay* CQKVCalendarDayView::GetThemeDayPart()
{
    CQKVCalendarTheme::CTODayView* pPart = GetThemeDayViewPart();
    return pPart ? pPart->GetDayPart() : NULL;
}

CQKVCalendarTheme::CTODayViewDayGroup* CQKVCalendarDayView::GetThemeGroupPart()
{
    CQKVCalendarTheme::CTODayViewDay* pPart = GetThemeDayPart();
    return pPart ? pPart->GetGroupPart() : NULL;
}

void CQKVCalendarDayView::Draw2(CDC* pDC)
{
    // The theme's day-view part draws the whole view.
    CPassScope pass(this);
    if (CQKVCalendarTheme::CTODayView* pPart = GetThemeDayViewPart())
        pPart->Draw(pDC);
    // Noted even when the theme has no day-view part; otherwise OnTimer would ask for a redraw on
    // every tick once the minute had changed.
    m_dtLastRedrawTime = U::GetCurrentDateTime();
}

void CQKVCalendarDayView::OnActivateView(BOOL bActivate, CQKVCalendarView* pActivateView,
                                         CQKVCalendarView* pInactiveView)
{
    CQKVCalendarView::OnActivateView(bActivate, pActivateView, pInactiveView);
    if (bActivate)
    {
        // A view activated twice keeps the timer it has; a second one would overwrite the stored
        // ID, and the first could no longer be stopped.
        if (!m_nTimerID_MinuteRefresh)
            m_nTimerID_MinuteRefresh = SetTimer(MINUTE_TIMER_ELAPSE);
        return;
    }
    if (m_nTimerID_MinuteRefresh)
    {
        KillTimer(m_nTimerID_MinuteRefresh);
        m_nTimerID_MinuteRefresh = 0;
    }
    // An auto-scroll must not go on in a view that is no longer active.
    StopVScrollTimer();
}

BOOL CQKVCalendarDayView::OnTimer(UINT_PTR nIDEvent)
{
    // The ID is tested for 0 first, since 0 here means that no timer is running.
    if (m_nTimerID_MinuteRefresh && nIDEvent == m_nTimerID_MinuteRefresh)
    {
        // The current-time marker moves once a minute.
        if (U::GetCurrentDateTime().GetMinute() != m_dtLastRedrawTime.GetMinute())
        {
            // The context does its work as it is made and destroyed, so the otherwise empty block
            // is the whole redraw request.
            CUpdateContext redraw(m_pControl, 4);
        }
        return TRUE;
    }
    if (m_nTimerID_ScrollV && nIDEvent == m_nTimerID_ScrollV)
    {
        // Repeats the last mouse move with the left button down, so that a drag held still outside
        // the cells keeps scrolling and extending.
        OnMouseMove(MK_LBUTTON, m_ptLastMousePos);
        return TRUE;
    }
    return CQKVCalendarView::OnTimer(nIDEvent);
}
