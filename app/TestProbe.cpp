#include "TestProbe.h"

#include "DunmarrowView.h"
#include "MainFrm.h"

#include "calendar/QKVCalendarData.h"
#include "calendar/QKVCalendarDayView.h"
#include "calendar/QKVCalendarEvents.h"
#include "calendar/QKVCalendarMonthView.h"
#include "calendar/QKVCalendarMonthViewGrid.h"
#include "calendar/QKVCalendarOptions.h"
#include "calendar/QKVCalendarRecurrencePattern.h"
#include "calendar/QKVCalendarView.h"

#include <framework/Clock.h>

#include <cstdio>
#include <string>

namespace
{
BOOL g_bActive = FALSE;
UINT g_uQueryMessage = 0;
LONGLONG g_llStartToPaint = -1;
LONGLONG g_llOpenStarted = -1;
LONGLONG g_llOpenToPaint = -1;

// Real elapsed time in milliseconds since the process started (not the fixed clock).
LONGLONG MillisecondsSinceStart()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser, ftNow;
    if (!GetProcessTimes(GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser))
        return -1;
    GetSystemTimeAsFileTime(&ftNow);
    ULARGE_INTEGER start, now;
    start.LowPart = ftCreation.dwLowDateTime;
    start.HighPart = ftCreation.dwHighDateTime;
    now.LowPart = ftNow.dwLowDateTime;
    now.HighPart = ftNow.dwHighDateTime;
    return (LONGLONG)(now.QuadPart - start.QuadPart) / 10000;
}

class CStateCmdUI : public CCmdUI
{
public:
    BOOL m_bEnabled = TRUE;
    BOOL m_bChecked = FALSE;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override { m_bChecked = nCheck != 0; }
    void SetRadio(BOOL bOn) override { m_bChecked = bOn; }
    void SetText(LPCTSTR) override {}
};

CString FormatTime(const COleDateTime& dt)
{
    CString str;
    str.Format(_T("%04d-%02d-%02d %02d:%02d"), dt.GetYear(), dt.GetMonth(), dt.GetDay(), dt.GetHour(), dt.GetMinute());
    return str;
}

// One line per stored event: subject|location|start|end|busy|label|all-day|private|meeting|reminder
// minutes (-1 without a reminder)|recurrence state, and for a series its pattern.
LRESULT DumpEvents(CQKVCalendarData* pData)
{
    TCHAR szPath[MAX_PATH] = {};
    if (!pData || !GetEnvironmentVariable(_T("DUNMARROW_TEST_DUMP"), szPath, MAX_PATH))
        return -1;
    CQKVCalendarEventsPtr ptrEvents = pData->GetAllEvents();
    CString strOut;
    int nCount = ptrEvents ? ptrEvents->GetCount() : 0;
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarEvent* pEvent = ptrEvents->GetAt(i);
        CString strLine;
        strLine.Format(_T("%s|%s|%s|%s|%d|%d|%d|%d|%d|%d|%d"), (LPCTSTR)pEvent->GetSubject(),
                       (LPCTSTR)pEvent->GetLocation(), (LPCTSTR)FormatTime(pEvent->GetStartTime()),
                       (LPCTSTR)FormatTime(pEvent->GetEndTime()), pEvent->GetBusyStatus(), pEvent->GetLabelID(),
                       pEvent->IsAllDayEvent() ? 1 : 0, pEvent->IsPrivate() ? 1 : 0, pEvent->IsMeeting() ? 1 : 0,
                       pEvent->IsReminder() ? pEvent->GetReminderMinutesBeforeStart() : -1,
                       pEvent->GetRecurrenceState());
        if (CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern())
        {
            QKV_CALENDAR_PATTERN_OPTIONS options = pPattern->GetRecurrenceOptions();
            strLine.AppendFormat(_T("|%s|%d|%s|%s|%d,%d,%d,%d"), (LPCTSTR)FormatTime(pPattern->GetStartTime()),
                                 pPattern->GetDurationMinutes(), (LPCTSTR)FormatTime(pPattern->GetPatternStartDate()),
                                 (LPCTSTR)FormatTime(pPattern->GetPatternEndDate()), options.m_nRecurrenceType,
                                 options.m_nData1, options.m_nData2, options.m_nData3);
        }
        strOut += strLine + _T("\n");
    }
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, strOut, strOut.GetLength(), NULL, 0, NULL, NULL);
    std::string strUtf8(nBytes, '\0');
    if (nBytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, strOut, strOut.GetLength(), &strUtf8[0], nBytes, NULL, NULL);
    HANDLE hFile = CreateFile(szPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return -1;
    DWORD dwWritten = 0;
    WriteFile(hFile, strUtf8.data(), (DWORD)strUtf8.size(), &dwWritten, NULL);
    CloseHandle(hFile);
    return nCount;
}

LRESULT OptionsControlQuery(CMainFrame* pFrame, UINT nCode, UINT nID)
{
    CWnd* pControl = pFrame->GetOptionsBar().GetDlgItem(nID);
    if (!pControl)
        return -2;
    if (nCode == DunmarrowTestProbe::queryOptionsCombo)
        return ::SendMessage(pControl->GetSafeHwnd(), CB_GETCURSEL, 0, 0);
    if (nCode == DunmarrowTestProbe::queryOptionsEnabled)
        return pControl->IsWindowEnabled();
    return ::SendMessage(pControl->GetSafeHwnd(), BM_GETCHECK, 0, 0);
}

LRESULT Query(CMainFrame* pFrame, UINT nCode, LPARAM lParam)
{
    using namespace DunmarrowTestProbe;
    CDunmarrowView* pView = DYNAMIC_DOWNCAST(CDunmarrowView, pFrame->GetActiveView());
    CQKVCalendarControl_Custom* pControl = pView ? &pView->GetCustomCalendar() : NULL;
    CQKVCalendarData* pData = pControl ? pControl->GetDataProvider() : NULL;
    CQKVCalendarView* pActive = pControl ? pControl->GetActiveView() : NULL;

    switch (nCode)
    {
    case queryViewType:
        return pActive ? pActive->GetViewType() : -1;
    case queryProviderType:
        return pData ? pData->GetType() : 0;
    case queryProviderOpen:
        return pData && pData->IsOpen();
    case queryEventCount:
    {
        CQKVCalendarEventsPtr ptrEvents = pData ? pData->GetAllEvents() : CQKVCalendarEventsPtr();
        return ptrEvents ? ptrEvents->GetCount() : -1;
    }
    case queryRemindersEnabled:
        return pControl && pControl->IsRemindersEnabled();
    case queryTimelineMode:
        return pControl && pControl->m_bTimelineMode;
    case queryYearMode:
        return pView && pView->IsYearMode();
    case queryDayViewScale:
    {
        CQKVCalendarDayView* pDayView = pControl ? dynamic_cast<CQKVCalendarDayView*>(pControl->GetDayView()) : NULL;
        return pDayView ? (LRESULT)(pDayView->GetScaleInterval().GetTotalSeconds() / 60.0 + 0.5) : -1;
    }
    case queryTheme:
        return pFrame->GetTheme();
    case queryThemeData:
        return pFrame->GetThemeData();
    case queryCalendarPaintTheme:
        return pControl ? pControl->GetPaintTheme() : -2;
    case queryCommandState:
    {
        CStateCmdUI state;
        state.m_nID = (UINT)lParam;
        BOOL bHandled = pFrame->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, NULL);
        if (!bHandled)
        {
            // Without an update handler a command is enabled when something handles it.
            AFX_CMDHANDLERINFO info = {};
            state.m_bEnabled = pFrame->OnCmdMsg(state.m_nID, CN_COMMAND, NULL, &info);
        }
        return (state.m_bEnabled ? 1 : 0) | (state.m_bChecked ? 2 : 0) | (bHandled ? 4 : 0);
    }
    case queryBarVisible:
    {
        CControlBar* pBar = pFrame->GetControlBar((UINT)lParam);
        return pBar && pBar->IsWindowVisible();
    }
    case queryBarFloating:
    {
        CControlBar* pBar = pFrame->GetControlBar((UINT)lParam);
        return pBar && pBar->IsFloating();
    }
    case queryWorkWeekMask:
        return pControl ? pControl->GetWorkWeekMask() : -1;
    case queryFirstDayOfWeek:
        return pControl ? pControl->GetFirstDayOfWeek() : -1;
    case queryWorkDayStart:
    case queryWorkDayEnd:
    {
        if (!pControl)
            return -1;
        int nHour = 0, nMin = 0, nSec = 0;
        if (nCode == queryWorkDayStart)
            pControl->GetWorkDayStartTime(nHour, nMin, nSec);
        else
            pControl->GetWorkDayEndTime(nHour, nMin, nSec);
        return nHour * 60 + nMin;
    }
    case queryMonthWeeks:
    {
        CQKVCalendarMonthView* pMonth = pControl ? dynamic_cast<CQKVCalendarMonthView*>(pControl->GetMonthView()) : NULL;
        return pMonth && pMonth->GetGrid() ? pMonth->GetGrid()->GetWeeksCount() : -1;
    }
    case queryOptionsCombo:
    case queryOptionsCheck:
    case queryOptionsEnabled:
        return OptionsControlQuery(pFrame, nCode, (UINT)lParam);
    case queryTooltipMode:
        return pControl ? pControl->m_nTooltipMode : -1;
    case queryStartToPaint:
        return (LRESULT)g_llStartToPaint;
    case queryOpenToPaint:
        return (LRESULT)g_llOpenToPaint;
    case queryDumpEvents:
        return DumpEvents(pData);
    case queryThemeItemCount:
    {
        CMainFrame::THEMEITEM items[6];
        return CMainFrame::GetThemeItems(items);
    }
    case queryOptionScaleInterval:
        return pControl && pControl->GetCalendarOptions() ? pControl->GetCalendarOptions()->m_nDayView_ScaleInterval : -1;
    case queryFrameSkin:
        return pFrame->IsFrameHooked();
    case queryOptionsBarWindow:
        return (LRESULT)pFrame->GetOptionsBar().GetSafeHwnd();
    case queryRememberedTimelineScale:
        return pControl ? pControl->m_nTimelineScale : -1;
    }
    return -2;
}
}   // namespace

namespace DunmarrowTestProbe
{
void Init()
{
    TCHAR szClock[64] = {};
    if (!GetEnvironmentVariable(_T("DUNMARROW_TEST_CLOCK"), szClock, _countof(szClock)))
        return;
    SYSTEMTIME st = {};
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    if (swscanf(szClock, L"%d-%d-%d %d:%d:%d", &nYear, &nMonth, &nDay, &nHour, &nMinute, &nSecond) < 5)
        return;
    COleDateTime dt(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    if (dt.GetStatus() != COleDateTime::valid || !dt.GetAsSystemTime(st))
        return;
    AfxSetClockOverride(&st);
    g_bActive = TRUE;
    g_uQueryMessage = RegisterWindowMessage(_T("DunmarrowTestQuery"));
}

BOOL IsActive() { return g_bActive; }

void NoteCalendarPainted()
{
    if (!g_bActive)
        return;
    if (g_llStartToPaint < 0)
        g_llStartToPaint = MillisecondsSinceStart();
    if (g_llOpenStarted >= 0)
    {
        g_llOpenToPaint = MillisecondsSinceStart() - g_llOpenStarted;
        g_llOpenStarted = -1;
    }
}

void NoteOpenStarted()
{
    if (g_bActive)
        g_llOpenStarted = MillisecondsSinceStart();
}

BOOL Answer(CMainFrame* pFrame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!g_bActive || message != g_uQueryMessage)
        return FALSE;
    *pResult = Query(pFrame, (UINT)wParam, lParam);
    return TRUE;
}
}   // namespace DunmarrowTestProbe
