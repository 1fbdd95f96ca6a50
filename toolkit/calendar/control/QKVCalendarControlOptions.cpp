// The control's accessors of its calendar options. A setter that changes something tells the control
// (OnOptionsChanged) which view type the option belongs to, -1 for all.
#include "calendar/control/QKVCalendarControl.h"

#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/views/QKVCalendarView.h"

// Reads and writes the calendar options in m_pOptions, which may be NULL: getters then give a
// fixed default or leave the caller's variables alone, and setters do nothing. An option setter
// that accepts its value stores it first and then calls OnOptionsChanged, which notifies the
// application and restarts a 250 ms timer, so several calls in a row end in one refresh. The two
// day header formats bypass the options and go straight to the month view.
int CQKVCalendarControl::GetWorkWeekMask() const
{
    // The default 62 is 2 + 4 + 8 + 16 + 32, five bits set.
    return m_pOptions ? m_pOptions->m_nWorkWeekMask : 62;
}

void CQKVCalendarControl::SetWorkWeekMask(int nMask)
{
    // A zero mask is refused without a notification; any other value is stored as given.
    if (!m_pOptions || nMask == 0)
        return;
    m_pOptions->m_nWorkWeekMask = nMask;
    OnOptionsChanged(-1);
}

int CQKVCalendarControl::GetFirstDayOfWeek() const
{
    if (!m_pOptions)
        return 1;
    int nDay = m_pOptions->m_nFirstDayOfTheWeek;
    // The field itself may hold any number, so it is brought into 1 to 7 on reading: 0 gives 1 and
    // 9 gives 7.
    return nDay < 1 ? 1 : nDay > 7 ? 7 : nDay;
}

void CQKVCalendarControl::SetFirstDayOfWeek(int nFirstDayOfWeek)
{
    // A day out of range is refused here, not clamped as in the getter: 8 keeps the old day and
    // sends no notification.
    if (!m_pOptions || nFirstDayOfWeek < 1 || nFirstDayOfWeek > 7)
        return;
    m_pOptions->m_nFirstDayOfTheWeek = nFirstDayOfWeek;
    OnOptionsChanged(-1);
}

void CQKVCalendarControl::GetWorkDayStartTime(COleDateTime& dtTime) const
{
    // Without options dtTime keeps what the caller put in it, so it needs a value beforehand.
    if (m_pOptions)
        dtTime = m_pOptions->m_dtWorkDayStartTime;
}

void CQKVCalendarControl::GetWorkDayEndTime(COleDateTime& dtTime) const
{
    if (m_pOptions)
        dtTime = m_pOptions->m_dtWorkDayEndTime;
}

void CQKVCalendarControl::GetWorkDayStartTime(int& nHour, int& nMin, int& nSec) const
{
    if (!m_pOptions)
        return;
    // Each part is -1 when the stored time is not valid.
    nHour = m_pOptions->m_dtWorkDayStartTime.GetHour();
    nMin = m_pOptions->m_dtWorkDayStartTime.GetMinute();
    nSec = m_pOptions->m_dtWorkDayStartTime.GetSecond();
}

void CQKVCalendarControl::GetWorkDayEndTime(int& nHour, int& nMin, int& nSec) const
{
    if (!m_pOptions)
        return;
    nHour = m_pOptions->m_dtWorkDayEndTime.GetHour();
    nMin = m_pOptions->m_dtWorkDayEndTime.GetMinute();
    nSec = m_pOptions->m_dtWorkDayEndTime.GetSecond();
}

void CQKVCalendarControl::SetWorkDayStartTime(int nHour, int nMin, int nSec)
{
    if (!m_pOptions)
        return;
    // 30 December 1899 is day zero of OLE dates, so only the time of day counts: 6:00:00 is stored
    // as 0.25. An hour such as 24 makes the stored time invalid.
    m_pOptions->m_dtWorkDayStartTime.SetDateTime(1899, 12, 30, nHour, nMin, nSec);
    OnOptionsChanged(qkvCalendarDayView);
}

void CQKVCalendarControl::SetWorkDayEndTime(int nHour, int nMin, int nSec)
{
    if (!m_pOptions)
        return;
    m_pOptions->m_dtWorkDayEndTime.SetDateTime(1899, 12, 30, nHour, nMin, nSec);
    OnOptionsChanged(qkvCalendarDayView);
}

BOOL CQKVCalendarControl::GetDayViewAutoResetBusyFlag() const
{
    // With no options this flag counts as set, unlike the month and week view flags below, which
    // count as clear.
    return m_pOptions ? m_pOptions->m_bDayView_AutoResetBusyFlag : TRUE;
}

BOOL CQKVCalendarControl::IsMonthViewCompressWeekendDays() const
{
    // Saturday and Sunday share a cell only when they are the last two days of the week.
    return m_pOptions && GetFirstDayOfWeek() == 2 && m_pOptions->m_bMonthView_CompressWeekendDays;
}

void CQKVCalendarControl::SetMonthViewCompressWeekendDays(BOOL bCompress)
{
    if (!m_pOptions)
        return;
    // Stored whatever the first day of the week is; IsMonthViewCompressWeekendDays still answers
    // FALSE unless that day is 2.
    m_pOptions->m_bMonthView_CompressWeekendDays = bCompress;
    OnOptionsChanged(qkvCalendarMonthView);
}

BOOL CQKVCalendarControl::IsMonthViewShowEndDate() const
{
    return m_pOptions ? m_pOptions->m_bMonthView_ShowEndDate : FALSE;
}

void CQKVCalendarControl::SetMonthViewShowEndDate(BOOL bShow)
{
    if (!m_pOptions)
        return;
    m_pOptions->m_bMonthView_ShowEndDate = bShow;
    OnOptionsChanged(qkvCalendarMonthView);
}

BOOL CQKVCalendarControl::IsMonthViewShowTimeAsClocks() const
{
    return m_pOptions ? m_pOptions->m_bMonthView_ShowTimeAsClocks : FALSE;
}

void CQKVCalendarControl::SetMonthViewShowTimeAsClocks(BOOL bShow)
{
    if (!m_pOptions)
        return;
    m_pOptions->m_bMonthView_ShowTimeAsClocks = bShow;
    OnOptionsChanged(qkvCalendarMonthView);
}

BOOL CQKVCalendarControl::IsWeekViewShowEndDate() const
{
    return m_pOptions ? m_pOptions->m_bWeekView_ShowEndDate : FALSE;
}

void CQKVCalendarControl::SetWeekViewShowEndDate(BOOL bShow)
{
    if (!m_pOptions)
        return;
    m_pOptions->m_bWeekView_ShowEndDate = bShow;
    OnOptionsChanged(qkvCalendarWeekView);
}

BOOL CQKVCalendarControl::IsWeekViewShowTimeAsClocks() const
{
    return m_pOptions ? m_pOptions->m_bWeekView_ShowTimeAsClocks : FALSE;
}

void CQKVCalendarControl::SetWeekViewShowTimeAsClocks(BOOL bShow)
{
    if (!m_pOptions)
        return;
    m_pOptions->m_bWeekView_ShowTimeAsClocks = bShow;
    OnOptionsChanged(qkvCalendarWeekView);
}

void CQKVCalendarControl::SetMonthViewDayHeaderFormatLong(LPCTSTR pcszFormat)
{
    // Without a month view the format is dropped, since no option keeps it for later.
    if (CQKVCalendarView* pMonthView = GetMonthView())
        pMonthView->m_strMonthDayHeaderFormatLong = pcszFormat ? pcszFormat : _T("");
}

void CQKVCalendarControl::SetMonthViewDayHeaderFormatShort(LPCTSTR pcszFormat)
{
    if (CQKVCalendarView* pMonthView = GetMonthView())
        pMonthView->m_strMonthDayHeaderFormatShort = pcszFormat ? pcszFormat : _T("");
}
