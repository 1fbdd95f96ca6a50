/*
 * Answers questions about the running program that arrive as a registered window message, so that
 * a test can check what the program holds and shows. Init switches this on only when an
 * environment variable holds a valid clock time; before that, Answer refuses every message and the
 * Note functions record nothing. Answer passes a query to Query, which gathers the frame, view,
 * control and provider and finds the handler in a table of groups. Numbers return as the message
 * result, while longer text goes into the file that DUNMARROW_TEST_DUMP names. The globals hold
 * what was noted between queries.
 */
#include "TestProbe.h"

#include "AboutDlg.h"
#include "CalendarResourcesDlg.h"
#include "DataProvidersOptions.h"
#include "DunmarrowApp.h"
#include "DunmarrowDoc.h"
#include "DunmarrowView.h"
#include "MainFrm.h"
#include "resource.h"

#include "calendar/captionbar/QKVCalendarCaptionBarControl.h"
#include "calendar/captionbar/QKVCalendarCaptionBarTheme.h"
#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarMonthViewGrid.h"
#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/providers/QKVCalendarResourcesManager.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Images.h"
#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerPaintManager.h"

#include <framework/Clock.h>
#include <framework/Menu.h>
#include <framework/ThreadState.h>

#include <cstdio>
#include <string>

namespace
{
// Set once, at the end of a successful Init, and not cleared again.
BOOL g_bActive = FALSE;
// Zero until Init registers the message. Answer looks at g_bActive first, so a WM_NULL, which is
// also 0, is not taken for a query.
UINT g_uQueryMessage = 0;
// -1 until the calendar's first paint; later paints leave it as it is.
LONGLONG g_llStartToPaint = -1;
// -1 while no open is being timed. NoteOpenStarted sets it and the next paint uses it up.
LONGLONG g_llOpenStarted = -1;
LONGLONG g_llOpenToPaint = -1;
// Populates since the count was last read; reading it sets it back to 0.
int g_nPopulates = 0;
int g_nRefusedCommands = 0;
// Good for one menu: queryArmPopup sets it and TakePopupChoice clears it when it hands out the
// command.
BOOL g_bPopupArmed = FALSE;
UINT g_nPopupCommand = 0;
CString g_strLastPopup;
// -1 from arming until a menu has been listed, so a test can tell "no menu yet" from a menu
// without entries.
int g_nLastPopupCount = -1;

// Real elapsed time in milliseconds since the process started (not the fixed clock).
LONGLONG MillisecondsSinceStart()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser, ftNow;
    if (!GetProcessTimes(GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser))
        return -1;
    GetSystemTimeAsFileTime(&ftNow);
    // A FILETIME need not be aligned as a 64-bit number, so its halves are copied into a
    // ULARGE_INTEGER before the subtraction.
    ULARGE_INTEGER start, now;
    start.LowPart = ftCreation.dwLowDateTime;
    start.HighPart = ftCreation.dwHighDateTime;
    now.LowPart = ftNow.dwLowDateTime;
    now.HighPart = ftNow.dwHighDateTime;
    // FILETIME counts in units of 100 nanoseconds, so 10000 of them are a millisecond: a
    // difference of 25,000,000 gives 2500.
    return (LONGLONG)(now.QuadPart - start.QuadPart) / 10000;
}

// Stands in for a menu item or button while an update handler runs, and records what the handler
// decides without touching a window. Until the handler says otherwise the command counts as
// enabled and not checked.
class CStateCmdUI : public CCmdUI
{
public:
    BOOL m_bEnabled = TRUE;
    BOOL m_bChecked = FALSE;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        // The override replaces the base class's bookkeeping, so it has to note here that a
        // handler decided the enabled state.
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

// Writes the text, UTF-8, to the file DUNMARROW_TEST_DUMP names.
BOOL WriteDump(const CString& strText)
{
    TCHAR szPath[MAX_PATH] = {};
    // The result is 0 when the variable isn't set: no file is written, and a caller that looks at
    // the result can report the failure.
    if (!GetEnvironmentVariable(_T("DUNMARROW_TEST_DUMP"), szPath, MAX_PATH))
        return FALSE;
    // This first call only counts the bytes. The length is passed explicitly, so no terminator is
    // counted or written. An empty text gives 0 bytes and still leaves an empty file.
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, strText, strText.GetLength(), NULL, 0, NULL, NULL);
    std::string strUtf8(nBytes, '\0');
    if (nBytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, strText, strText.GetLength(), &strUtf8[0], nBytes, NULL, NULL);
    // CREATE_ALWAYS empties an existing file, so a dump has to be read before the next query
    // writes its own.
    HANDLE hFile = CreateFile(szPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD dwWritten = 0;
    WriteFile(hFile, strUtf8.data(), (DWORD)strUtf8.size(), &dwWritten, NULL);
    CloseHandle(hFile);
    return TRUE;
}

LRESULT ThemeComboQuery(CMainFrame* pFrame)
{
    CQKVControlComboBox* pCombo = pFrame->GetThemeCombo();
    HWND hList = pCombo ? pCombo->GetListBoxWindow() : NULL;
    if (!hList || !pCombo->GetParent())
        return -1;
    CRect rc = pCombo->GetRect();
    CString strOut;
    // The first line gives the parent window, the combo's rectangle and the list window; the lines
    // after it are the entries, each with its item data.
    strOut.Format(_T("%llu|%d|%d|%d|%d|%llu\n"), (unsigned long long)(UINT_PTR)pCombo->GetParent()->GetSafeHwnd(),
                  rc.left, rc.top, rc.right, rc.bottom, (unsigned long long)(UINT_PTR)hList);
    int nCount = (int)::SendMessage(hList, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < nCount; i++)
    {
        TCHAR szText[128] = {};
        // LB_GETTEXT takes no buffer size, so the length is asked for first. It leaves out the
        // terminator: 127 characters still fit, while a longer text is reported as empty.
        if (::SendMessage(hList, LB_GETTEXTLEN, i, 0) < (LRESULT)_countof(szText))
            ::SendMessage(hList, LB_GETTEXT, i, (LPARAM)szText);
        strOut.AppendFormat(_T("%s|%d\n"), szText, (int)::SendMessage(hList, LB_GETITEMDATA, i, 0));
    }
    // A failed dump gives -2, apart from the -1 for a missing combo, list or parent.
    return WriteDump(strOut) ? pCombo->GetCurSel() : -2;
}

// "providers" then "index|type|data" lines, "resources" then "name|check|selected" lines, the fields
// "name|text|enabled", "auto|check|enabled", "provider|selection", "showall|check", then "schedules" and
// "name|check|id" lines.
LRESULT ResourcesDialogQuery()
{
    CCalendarResourcesDlg* pDlg = CCalendarResourcesDlg::GetOpen();
    if (!pDlg || !pDlg->GetSafeHwnd())
        return -1;
    CString strOut(_T("providers\n"));
    for (int i = 0; i < pDlg->m_wndProviders.GetItemCount(); i++)
    {
        // Written as a fourth field, 1 for the row that has the keyboard focus, which a list view
        // keeps apart from the selection.
        BOOL bFocused = (pDlg->m_wndProviders.GetItemState(i, LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
        strOut.AppendFormat(_T("%s|%s|%s|%d\n"), (LPCTSTR)pDlg->m_wndProviders.GetItemText(i, 0),
                            (LPCTSTR)pDlg->m_wndProviders.GetItemText(i, 1),
                            (LPCTSTR)pDlg->m_wndProviders.GetItemText(i, 2), bFocused ? 1 : 0);
    }
    strOut += _T("resources\n");
    for (int i = 0; i < pDlg->m_wndResources.GetCount(); i++)
    {
        CString strText;
        pDlg->m_wndResources.GetText(i, strText);
        strOut.AppendFormat(_T("%s|%d|%d\n"), (LPCTSTR)strText, pDlg->m_wndResources.GetCheck(i),
                            pDlg->m_wndResources.GetCurSel() == i ? 1 : 0);
    }
    CString strName;
    pDlg->GetDlgItemText(IDC_RES_NAME, strName);
    strOut.AppendFormat(_T("name|%s|%d\n"), (LPCTSTR)strName, pDlg->GetDlgItem(IDC_RES_NAME)->IsWindowEnabled() ? 1 : 0);
    strOut.AppendFormat(_T("auto|%d|%d\n"), pDlg->IsDlgButtonChecked(IDC_RES_AUTO),
                        pDlg->GetDlgItem(IDC_RES_AUTO)->IsWindowEnabled() ? 1 : 0);
    strOut.AppendFormat(_T("provider|%d\n"), pDlg->m_wndProviderCombo.GetCurSel());
    strOut.AppendFormat(_T("showall|%d\n"), pDlg->IsDlgButtonChecked(IDC_RES_SHOW_ALL));
    strOut += _T("schedules\n");
    for (int i = 0; i < pDlg->m_wndSchedules.GetCount(); i++)
    {
        CString strText;
        pDlg->m_wndSchedules.GetText(i, strText);
        // Item data is as wide as a pointer, so it is cut to the 32 bits that %u reads.
        strOut.AppendFormat(_T("%s|%d|%u\n"), (LPCTSTR)strText, pDlg->m_wndSchedules.GetCheck(i),
                            (UINT)pDlg->m_wndSchedules.GetItemData(i));
    }
    return WriteDump(strOut) ? 1 : -1;
}

// The frame and its children are drawn into the frame's window surface; a copy of it is the picture a
// user sees, whatever part of the screen the frame's X window covers.
LRESULT CaptureQuery(CMainFrame* pFrame)
{
    HWND hWnd = pFrame->GetSafeHwnd();
    // The bars show the command states the next idle time would give them, and the date picker the busy
    // days its controller would look up over the next seconds, a few at a time.
    AfxGetApp()->OnIdle(0);
    if (CDunmarrowView* pView = DYNAMIC_DOWNCAST(CDunmarrowView, pFrame->GetActiveView()))
    {
        CQKVCalendarController::CQKVDayInfoCache* pCache = pView->GetController().GetDayInfoCache();
        // Calls the timer handler directly instead of waiting for its ticks. The limit of 10000
        // ends the loop even if the queue never empties.
        for (int nTick = 0; nTick < 10000 && pCache->GetQueuedCount() > 0; nTick++)
            pCache->OnTimer();
    }
    ::RedrawWindow(hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    const int cx = rc.Width(), cy = rc.Height();
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    // A negative height makes the bitmap top-down, so the pixels start with the top row and can be
    // written to the file as they lie.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel no row needs padding, so the picture is exactly cx * cy * 4 bytes: 800
    // by 600 gives 1,920,000.
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = NULL;
    HBITMAP hBitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    if (!hBitmap)
        return -1;
    // The window DC includes the caption and borders, which matches the size taken from the window
    // rectangle; a client DC would start further in.
    HDC hdcWindow = ::GetWindowDC(hWnd);
    HDC hdcMem = ::CreateCompatibleDC(hdcWindow);
    HGDIOBJ hOld = ::SelectObject(hdcMem, hBitmap);
    ::BitBlt(hdcMem, 0, 0, cx, cy, hdcWindow, 0, 0, SRCCOPY);
    ::GdiFlush();
    ::SelectObject(hdcMem, hOld);
    ::DeleteDC(hdcMem);
    ::ReleaseDC(hWnd, hdcWindow);

    // The pixels at pBits belong to the bitmap, so it is deleted only after the file has been
    // written.
    LRESULT lResult = -1;
    TCHAR szPath[MAX_PATH] = {};
    if (GetEnvironmentVariable(_T("DUNMARROW_TEST_DUMP"), szPath, MAX_PATH))
    {
        HANDLE hFile = CreateFile(szPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            // The file begins with the width and height as two 32-bit integers, followed directly
            // by the pixels.
            const INT32 size[2] = {cx, cy};
            DWORD dwWritten = 0;
            BOOL bOK = WriteFile(hFile, size, sizeof(size), &dwWritten, NULL) &&
                       WriteFile(hFile, pBits, (DWORD)cx * cy * 4, &dwWritten, NULL);
            CloseHandle(hFile);
            // The width is in the low word and the height in the high word: 800 by 600 gives 600 *
            // 65536 + 800 = 39,322,400.
            lResult = bOK ? MAKELONG(cx, cy) : -1;
        }
    }
    ::DeleteObject(hBitmap);
    return lResult;
}

LRESULT ToolBarButtonQuery(CMainFrame* pFrame, int nID)
{
    CQKVControl* pControl = pFrame->GetToolBarControl(nID);
    CWnd* pBar = pControl ? pControl->GetParent() : NULL;
    // A control that is hidden, or whose bar has no window, offers no point to click and gives -1.
    if (!pBar || !pBar->GetSafeHwnd() || !pControl->IsVisible())
        return -1;
    CString strOut;
    strOut.Format(_T("%llu"), (unsigned long long)(UINT_PTR)pBar->GetSafeHwnd());
    CPoint ptCentre = pControl->GetRect().CenterPoint();
    // The dump names the bar's window and the result holds the centre, x in the low word and y in
    // the high word: (40, 12) gives 786,472.
    return WriteDump(strOut) ? MAKELPARAM(ptCentre.x, ptCentre.y) : -1;
}

LRESULT CaptionPartQuery(CDunmarrowView* pView, int nPartID)
{
    // Each step yields NULL when the one before it did, so the single test of pPart covers a
    // missing view, theme or part.
    CQKVCalendarCaptionBarControl* pBar = pView ? &pView->GetCalendarCaptionBarCtrl() : NULL;
    CQKVCalendarCaptionBarTheme* pTheme = pBar ? pBar->GetTheme() : NULL;
    CQKVCalendarCaptionBarThemePart* pPart = pTheme ? pTheme->GetPart(nPartID) : NULL;
    if (!pPart)
        return -1;
    CString strOut;
    // A hidden part is still reported, with 0 in the second field, unlike a hidden tool bar
    // button, which gives -1.
    strOut.Format(_T("%llu|%d|%d|%s"), (unsigned long long)(UINT_PTR)pBar->GetSafeHwnd(), pPart->IsVisible() ? 1 : 0,
                  pPart->IsChecked() ? 1 : 0, (LPCTSTR)pPart->GetText());
    CPoint ptCentre = pPart->GetRect().CenterPoint();
    return WriteDump(strOut) ? MAKELPARAM(ptCentre.x, ptCentre.y) : -1;
}

LRESULT PickerSelectionQuery(CQKVDatePickerControl& wndPicker)
{
    COleDateTime dtFirst, dtLast;
    // Having no selection is a regular answer: it empties the dump file and gives 0 days. Only a
    // failed write gives -1.
    if (!wndPicker.GetSafeHwnd() || !wndPicker.GetSelRange(dtFirst, dtLast))
        return WriteDump(CString()) ? 0 : -1;
    CString strOut;
    strOut.Format(_T("%04d-%02d-%02d|%04d-%02d-%02d"), dtFirst.GetYear(), dtFirst.GetMonth(), dtFirst.GetDay(),
                  dtLast.GetYear(), dtLast.GetMonth(), dtLast.GetDay());
    int nDays = 0;
    // Asks about each day from first to last, both included, because the range alone does not show
    // gaps: from the 3rd to the 9th, a result of 5 means two of the seven days are not selected.
    for (COleDateTime dt = dtFirst; dt <= dtLast; dt += COleDateTimeSpan(1, 0, 0, 0))
        nDays += wndPicker.IsSelected(dt) ? 1 : 0;
    return WriteDump(strOut) ? nDays : -1;
}

// Asks the picker about each shown day as its paint does, and counts those it would draw in its bold font.
LRESULT PickerBoldDaysQuery(CQKVDatePickerControl& wndPicker)
{
    COleDateTime dtFirst, dtLast;
    CQKVDatePickerPaintManager* pPaintManager = wndPicker.GetPaintManager();
    if (!wndPicker.GetSafeHwnd() || !pPaintManager || !wndPicker.GetVisibleRange(dtFirst, dtLast))
        return -1;
    int nBold = 0;
    for (COleDateTime dt = dtFirst; dt <= dtLast; dt += COleDateTimeSpan(1, 0, 0, 0))
    {
        // A fresh object for each day, so one day's font can't carry over to the next. It is given
        // up through its reference count, not with delete.
        QKV_DAYITEM_METRICS* pMetrics = new QKV_DAYITEM_METRICS();
        wndPicker.GetDayMetrics(dt, pMetrics);
        // Compares the font object and not its weight, so a day counts only when it was given the
        // paint manager's own bold font.
        nBold += pMetrics->GetFont() == pPaintManager->GetDayTextFontBold() ? 1 : 0;
        pMetrics->InternalRelease();
    }
    return nBold;
}

// One line per stored event: subject|location|start|end|busy|label|all-day|private|meeting|reminder
// minutes (-1 without a reminder)|recurrence state, for a series its pattern, and for an event with a
// markup template of its own "markup=" and the template.
LRESULT DumpEvents(CQKVCalendarData* pData)
{
    if (!pData)
        return -1;
    CQKVCalendarEventsPtr ptrEvents = pData->GetAllEvents();
    CString strOut;
    // A missing list counts as an empty one: the dump is emptied and the result is 0.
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
        // The pattern fields follow only on events that have a pattern, so lines differ in length
        // and a reader has to allow for both forms.
        if (CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern())
        {
            QKV_CALENDAR_PATTERN_OPTIONS options = pPattern->GetRecurrenceOptions();
            strLine.AppendFormat(_T("|%s|%d|%s|%s|%d,%d,%d,%d"), (LPCTSTR)FormatTime(pPattern->GetStartTime()),
                                 pPattern->GetDurationMinutes(), (LPCTSTR)FormatTime(pPattern->GetPatternStartDate()),
                                 (LPCTSTR)FormatTime(pPattern->GetPatternEndDate()), options.m_nRecurrenceType,
                                 options.m_nData1, options.m_nData2, options.m_nData3);
        }
        COleVariant varMarkup;
        // A custom property can hold any variant type; only a string is read through bstrVal.
        if (pEvent->GetCustomProperties()->GetProperty(_T("qkvMarkupTemplate"), varMarkup) && varMarkup.vt == VT_BSTR)
            strLine += _T("|markup=") + CString(varMarkup.bstrVal);
        strOut += strLine + _T("\n");
    }
    return WriteDump(strOut) ? nCount : -1;
}

// The nth view event of the active view, counting the events of every day and group in order.
CQKVCalendarViewEvent* FindViewEvent(CQKVCalendarView* pView, int nIndex)
{
    if (!pView || nIndex < 0)
        return NULL;
    CArray<CQKVCalendarViewGroup*, CQKVCalendarViewGroup*> groups;
    // A timeline view keeps groups of its own, so these are collected before the groups found
    // under the days. For other views the cast gives NULL and the loop is skipped.
    if (CQKVCalendarTimeLineView* pTimeline = dynamic_cast<CQKVCalendarTimeLineView*>(pView))
        for (int g = 0; g < pTimeline->GetGroupsCount(); g++)
            groups.Add(pTimeline->GetGroup(g));
    for (int d = 0; d < pView->GetViewDayCount(); d++)
        if (CQKVCalendarViewDay* pDay = pView->GetViewDay_(d))
            for (int g = 0; g < pDay->GetViewGroupsCount(); g++)
                groups.Add(pDay->GetViewGroup_(g));
    for (INT_PTR g = 0; g < groups.GetSize(); g++)
    {
        CQKVCalendarViewGroup* pGroup = groups[g];
        int nCount = pGroup ? pGroup->GetViewEventsCount() : 0;
        if (nIndex < nCount)
            return pGroup->GetViewEvent_(nIndex);
        // Turns the index into one relative to the next group. With groups of 2, 0 and 3 events,
        // index 4 becomes 2 after the first group, stays 2 after the second and finds entry 2 of
        // the third.
        nIndex -= nCount;
    }
    return NULL;
}

LRESULT ViewEventQuery(CQKVCalendarView* pView, int nIndex)
{
    CQKVCalendarViewEvent* pViewEvent = FindViewEvent(pView, nIndex);
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->GetEvent() : NULL;
    if (!pEvent)
        return -1;
    // The separator is written even when the event has no icon ids, so a reader can split the line
    // the same way in both cases.
    CString strLine = pEvent->GetSubject() + _T("|");
    if (CQKVCalendarIconIDs* pIDs = pEvent->GetIconIDs())
        strLine += pIDs->SaveToString();
    WriteDump(strLine);
    CPoint ptCentre = pViewEvent->GetEventRect().CenterPoint();
    return MAKELONG(ptCentre.x, ptCentre.y);
}

// The dump file's text, as WriteDump writes it.
CString ReadDump()
{
    TCHAR szPath[MAX_PATH] = {};
    if (!GetEnvironmentVariable(_T("DUNMARROW_TEST_DUMP"), szPath, MAX_PATH))
        return CString();
    HANDLE hFile = CreateFile(szPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return CString();
    std::string strUtf8(GetFileSize(hFile, NULL), '\0');
    DWORD dwRead = 0;
    if (!strUtf8.empty())
        ReadFile(hFile, &strUtf8[0], (DWORD)strUtf8.size(), &dwRead, NULL);
    CloseHandle(hFile);
    // Converts the bytes that were really read, so a short or failed read doesn't bring in the
    // zeros the string was filled with.
    int nChars = MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), (int)dwRead, NULL, 0);
    CString strText;
    if (nChars > 0)
    {
        MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), (int)dwRead, strText.GetBuffer(nChars), nChars);
        // With an explicit byte count the conversion writes no terminator, so the length has to be
        // passed here for the string to end in the right place.
        strText.ReleaseBuffer(nChars);
    }
    return strText;
}

LRESULT HitTestQuery(CQKVCalendarControl_Custom* pControl, LPARAM lParam)
{
    CQKVCalendarView* pView = pControl ? pControl->GetActiveView() : NULL;
    QKV_CALENDAR_HITTESTINFO hitTest;
    // The casts to short keep the sign of a coordinate: the word 0xFFFB is -5 and not 65531, so
    // points left of or above the origin can be asked about.
    if (!pView || !pView->HitTestEx(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)), &hitTest))
        return -1;
    WriteDump(hitTest.dt.Format(_T("%Y-%m-%d %H:%M")));
    // 1 for a hit on the view alone, 3 when an event lies under the point; a miss gave -1 above.
    return 1 | (hitTest.pViewEvent ? 2 : 0);
}

// The tools that the framework's tooltip filter gave the thread's tooltip, as the mouse moved.
LRESULT ToolTipQuery()
{
    HWND hWndTip = AfxGetThreadState()->m_hWndToolTip;
    if (!::IsWindow(hWndTip))
        return -1;
    const int nCount = (int)::SendMessage(hWndTip, TTM_GETTOOLCOUNT, 0, 0);
    CString strOut;
    for (int i = 0; i < nCount; i++)
    {
        // The control copies a tool's text through lpszText, so each pass needs a buffer set up
        // beforehand; starting it empty keeps one tool's text out of the next line.
        TCHAR szText[1024] = {};
        TOOLINFO ti = {sizeof(ti)};
        ti.lpszText = szText;
        if (::SendMessage(hWndTip, TTM_ENUMTOOLS, i, (LPARAM)&ti))
            strOut.AppendFormat(_T("%s\n"), szText);
    }
    TCHAR szShown[1024] = {};
    TOOLINFO ti = {sizeof(ti)};
    ti.lpszText = szShown;
    // The "shown" line appears only while the tip is on screen, which separates a tool that is
    // merely registered from one the user sees.
    if (::IsWindowVisible(hWndTip) && ::SendMessage(hWndTip, TTM_GETCURRENTTOOL, 0, (LPARAM)&ti))
        strOut.AppendFormat(_T("shown|%s\n"), szShown);
    return WriteDump(strOut) ? nCount : -1;
}

// The control's yes/no settings that the options bar and the advanced options set, "name|0 or 1" each.
LRESULT CalendarSwitchesQuery(CQKVCalendarControl_Custom* pControl)
{
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    if (!pOptions)
        return -1;
    const struct
    {
        LPCTSTR lpszName;
        BOOL bValue;
    } switches[] = {
        {_T("WeekViewShowTimeAsClocks"), pControl->IsWeekViewShowTimeAsClocks()},
        {_T("WeekViewShowEndDate"), pControl->IsWeekViewShowEndDate()},
        {_T("MonthViewShowTimeAsClocks"), pControl->IsMonthViewShowTimeAsClocks()},
        {_T("MonthViewShowEndDate"), pControl->IsMonthViewShowEndDate()},
        {_T("MonthViewCompressWeekendDays"), pControl->IsMonthViewCompressWeekendDays()},
        {_T("TimelineCompactEvents"), pOptions->m_bTimelineCompactEvents},
        {_T("EnableInPlaceEditEventSubject_ByMouseClick"), pOptions->m_bEnableInPlaceEditEventSubject_ByMouseClick},
        {_T("EnableInPlaceEditEventSubject_AfterEventResize"),
         pOptions->m_bEnableInPlaceEditEventSubject_AfterEventResize},
        {_T("EnableInPlaceEditEventSubject_ByF2"), pOptions->m_bEnableInPlaceEditEventSubject_ByF2},
        {_T("EnableInPlaceEditEventSubject_ByTab"), pOptions->m_bEnableInPlaceEditEventSubject_ByTab},
        {_T("EnableInPlaceCreateEvent"), pOptions->m_bEnableInPlaceCreateEvent},
        {_T("UseOutlookFontGlyphs"), pOptions->m_bUseOutlookFontGlyphs},
        {_T("DayView_TimeScaleShowMinutes"), pOptions->m_bDayView_TimeScaleShowMinutes},
        {_T("RemindersEnabled"), pControl->IsRemindersEnabled()},
    };
    CString strOut;
    for (const auto& entry : switches)
        strOut.AppendFormat(_T("%s|%d\n"), entry.lpszName, entry.bValue ? 1 : 0);
    // The result is the number of entries, 14 with the table as it stands, so a new switch changes
    // the answer as well as the dump.
    return WriteDump(strOut) ? (LRESULT)_countof(switches) : -1;
}

LRESULT OptionsControlQuery(CMainFrame* pFrame, UINT nCode, UINT nID)
{
    CWnd* pControl = pFrame->GetOptionsBar().GetDlgItem(nID);
    // -2 stands for a missing control because CB_GETCURSEL itself gives -1 when nothing is
    // selected.
    if (!pControl)
        return -2;
    if (nCode == DunmarrowTestProbe::queryOptionsCombo)
        return ::SendMessage(pControl->GetSafeHwnd(), CB_GETCURSEL, 0, 0);
    if (nCode == DunmarrowTestProbe::queryOptionsEnabled)
        return pControl->IsWindowEnabled();
    return ::SendMessage(pControl->GetSafeHwnd(), BM_GETCHECK, 0, 0);
}

// The control's day view; NULL without the control or the view.
CQKVCalendarDayView* DayViewOf(CQKVCalendarControl_Custom* pControl)
{
    return pControl ? dynamic_cast<CQKVCalendarDayView*>(pControl->GetDayView()) : NULL;
}

// The answers below are too long for a line of their handler's switch.
LRESULT ResourcesQuery(CQKVCalendarControl_Custom* pControl)
{
    CQKVCalendarResources* pResources = pControl ? pControl->GetResources() : NULL;
    if (!pResources)
        return -1;
    CString strOut;
    for (int i = 0; i < pResources->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = pResources->GetAt(i);
        CString strIDs;
        // The comma goes before each id but the first, so ids 1, 4 and 7 give "1,4,7", and a
        // resource without ids ends at the bar.
        for (INT_PTR j = 0; j < pResource->GetScheduleIDs()->GetSize(); j++)
            strIDs.AppendFormat(j ? _T(",%u") : _T("%u"), pResource->GetScheduleIDs()->GetAt(j));
        strOut.AppendFormat(_T("%s|%s\n"), (LPCTSTR)pResource->GetName(), (LPCTSTR)strIDs);
    }
    return WriteDump(strOut) ? pResources->GetCount() : -1;
}

LRESULT ScrollBarQuery(CDunmarrowView* pView)
{
    CQKVCommandBarScrollBarCtrl* pBar = pView ? &pView->GetScrollBar() : NULL;
    // Checks how the bar is wired up and not just that it exists: it has to be vertical, have the
    // id 100, be a direct child of the view and be the one the view returns for SB_VERT. Any
    // mismatch gives -1.
    if (!pBar || !pBar->GetSafeHwnd() || pBar->GetDlgCtrlID() != 100 || !(pBar->GetStyle() & SBS_VERT) ||
        ::GetParent(pBar->GetSafeHwnd()) != pView->GetSafeHwnd() || pView->GetScrollBarCtrl(SB_VERT) != pBar)
        return -1;
    return pBar->GetScrollBarStyle();
}

LRESULT CommandStateQuery(CMainFrame* pFrame, UINT nID)
{
    CStateCmdUI state;
    state.m_nID = nID;
    // Takes the route a menu item or button takes when it is updated, so the answer comes from the
    // program's own update handlers.
    BOOL bHandled = pFrame->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, NULL);
    if (!bHandled)
    {
        // Without an update handler a command is enabled when something handles it.
        AFX_CMDHANDLERINFO info = {};
        // With an info structure passed, OnCmdMsg only looks for a handler and does not run it, so
        // asking about a command doesn't carry it out.
        state.m_bEnabled = pFrame->OnCmdMsg(state.m_nID, CN_COMMAND, NULL, &info);
    }
    // Bit 1 is enabled, 2 is checked and 4 is "has an update handler". An enabled, checked command
    // with such a handler gives 7; one with only a command handler gives 1.
    return (state.m_bEnabled ? 1 : 0) | (state.m_bChecked ? 2 : 0) | (bHandled ? 4 : 0);
}

LRESULT CalendarThemeStateQuery(CQKVCalendarControl_Custom* pControl)
{
    CQKVCalendarTheme* pTheme = pControl ? pControl->GetTheme() : NULL;
    CString strOut(_T("none"));
    if (pTheme)
    {
        CQKVImageManager* pImages = pTheme->GetImageManager();
        strOut.Format(_T("0x%06X|%d|%d|%d"), (UINT)pTheme->m_clrBase.GetColor(), pTheme->GetDynamicTextFlags(),
                      pControl->GetMarkupContext() ? 1 : 0, pImages && pImages->GetImage((UINT)-1, 16) ? 1 : 0);
    }
    // 1 with a theme and 0 without one, where the dump reads "none"; -1 is left for a failed
    // write.
    return WriteDump(strOut) ? (pTheme ? 1 : 0) : -1;
}

LRESULT AboutBoxQuery()
{
    CAboutDlg* pAbout = CAboutDlg::GetOpen();
    if (!pAbout)
        return -1;
    CString strOut;
    // Three lines: each link's target with its underline state, then the OK button's extended
    // style in hexadecimal.
    strOut.Format(_T("%s|%d\n%s|%d\n0x%X\n"), (LPCTSTR)pAbout->m_wndWebSite.GetTarget(),
                  pAbout->m_wndWebSite.IsUnderlined() ? 1 : 0, (LPCTSTR)pAbout->m_wndMail.GetTarget(),
                  pAbout->m_wndMail.IsUnderlined() ? 1 : 0, pAbout->m_btnOK.GetExtendedStyle());
    return WriteDump(strOut) ? 1 : -1;
}

using namespace DunmarrowTestProbe;

// What a query is asked about: the frame, its calendar view, that view's control, the control's
// provider and active view (each NULL without the one before it), and the query with its argument.
struct CProbeQuery
{
    // The pointers are borrowed. Query fills them in for one message and they are not kept after
    // the answer, as the active view or provider may be another one by the next query.
    CMainFrame* pFrame;
    CDunmarrowView* pView;
    CQKVCalendarControl_Custom* pControl;
    CQKVCalendarData* pData;
    CQKVCalendarView* pActive;
    UINT nCode;
    LPARAM lParam;
};

// The data provider and the resources manager over the providers.
LRESULT ProviderQuery(const CProbeQuery& q)
{
    switch (q.nCode)
    {
    case queryProviderType:
        return q.pData ? q.pData->GetType() : 0;
    case queryProviderOpen:
        return q.pData && q.pData->IsOpen();
    case queryEventCount:
    {
        // The smart pointer holds the event list while its count is read. No provider or no list
        // gives -1, while an empty store gives 0.
        CQKVCalendarEventsPtr ptrEvents = q.pData ? q.pData->GetAllEvents() : CQKVCalendarEventsPtr();
        return ptrEvents ? ptrEvents->GetCount() : -1;
    }
    case queryDumpEvents:
        return DumpEvents(q.pData);
    case queryCacheMode:
        return q.pData ? q.pData->GetCacheMode() : -1;
    case queryManagerCounts:
    {
        CQKVCalendarResourcesManager* pManager = GetDunmarrowApp()->m_pResourcesManager;
        // Packs two counts into one number: 2 providers and 5 resources give 205. The two can be
        // told apart only while there are fewer than 100 resources.
        return pManager ? pManager->GetDataProvidersCount() * 100 + pManager->GetResourcesCount() : -1;
    }
    }
    return -2;
}

// The calendar control's settings, options and resources.
LRESULT CalendarSettingsQuery(const CProbeQuery& q)
{
    CQKVCalendarControl_Custom* pControl = q.pControl;
    switch (q.nCode)
    {
    case queryRemindersEnabled:
        // Without a control the yes/no queries answer 0, the same as "off"; the queries for a
        // number use -1 instead.
        return pControl && pControl->IsRemindersEnabled();
    case queryTimelineMode:
        return pControl && pControl->m_bTimelineMode;
    case queryYearMode:
        return q.pView && q.pView->IsYearMode();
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
        if (q.nCode == queryWorkDayStart)
            pControl->GetWorkDayStartTime(nHour, nMin, nSec);
        else
            pControl->GetWorkDayEndTime(nHour, nMin, nSec);
        // Minutes since midnight, with the seconds left out: 08:30 gives 510.
        return nHour * 60 + nMin;
    }
    case queryTooltipMode:
        return pControl ? pControl->m_nTooltipMode : -1;
    case queryOptionScaleInterval:
        return pControl && pControl->GetCalendarOptions() ? pControl->GetCalendarOptions()->m_nDayView_ScaleInterval : -1;
    case queryRememberedTimelineScale:
        return pControl ? pControl->m_nTimelineScale : -1;
    case queryCalendarSwitches:
        return CalendarSwitchesQuery(pControl);
    case queryResources:
        return ResourcesQuery(pControl);
    }
    return -2;
}

// The calendar's views: the active one, the day and month views, their events and the control's
// windows.
LRESULT CalendarViewQuery(const CProbeQuery& q)
{
    CQKVCalendarControl_Custom* pControl = q.pControl;
    switch (q.nCode)
    {
    case queryViewType:
        return q.pActive ? q.pActive->GetViewType() : -1;
    case queryDayViewScale:
    {
        CQKVCalendarDayView* pDayView = DayViewOf(pControl);
        // The half added before the cast rounds to the nearest minute; a span that comes out as
        // 29.9999 minutes would otherwise be cut to 29.
        return pDayView ? (LRESULT)(pDayView->GetScaleInterval().GetTotalSeconds() / 60.0 + 0.5) : -1;
    }
    case queryDayViewScaleTimes:
    {
        CQKVCalendarDayView* pDayView = DayViewOf(pControl);
        if (!pDayView)
            return -1;
        // As a double the time counts days, so 1440 converts it to minutes: 0.75, or 18:00, gives
        // 1080, and the end of the day, 1.0, gives 1440.
        auto minutes = [](const COleDateTime& dt) { return (int)((double)dt * 1440.0 + 0.5); };
        // The later limit is in the low word and the earlier one in the high word: 08:00 to 18:00
        // gives 480 * 65536 + 1080 = 31,458,360.
        return MAKELONG(minutes(pDayView->GetScaleMaxTime()), minutes(pDayView->GetScaleMinTime()));
    }
    case queryDayViewRows:
    {
        CQKVCalendarDayView* pDayView = DayViewOf(pControl);
        if (!pDayView)
            return -1;
        // Three numbers in one: the top row from bit 0, the visible rows from bit 10 and all rows
        // from bit 20. Top row 16 with 20 of 48 rows visible gives 16 + 20,480 + 50,331,648 =
        // 50,352,144. The first two have to stay below 1024 or they run into the next field.
        return pDayView->GetTopRow() | (pDayView->GetVisibleRowCount() << 10) | (pDayView->GetRowCount() << 20);
    }
    case queryMonthWeeks:
    {
        CQKVCalendarMonthView* pMonth = pControl ? dynamic_cast<CQKVCalendarMonthView*>(pControl->GetMonthView()) : NULL;
        return pMonth && pMonth->GetGrid() ? pMonth->GetGrid()->GetWeeksCount() : -1;
    }
    case queryViewEvent:
        return ViewEventQuery(q.pActive, (int)q.lParam);
    case queryHitTest:
        return HitTestQuery(pControl, q.lParam);
    case queryStruckOutCount:
        if (!q.pView)
            return -1;
        // This first call throws away what earlier paints counted, so the second one returns only
        // what the redraw between them struck out.
        q.pView->TakeStruckOutCount();
        pControl->RedrawControl(TRUE);
        return q.pView->TakeStruckOutCount();
    case queryItemText:
    {
        if (!pControl)
            return -1;
        // Here the dump file is input too: the test puts the proposed text there, the
        // notification's receivers may change it through the pointer in params, and the result
        // replaces it in the file.
        CString strText = ReadDump();
        QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {(int)q.lParam, &strText, NULL, NULL, 0};
        pControl->SendNotification(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
        return WriteDump(strText) ? strText.GetLength() : -1;
    }
    case queryCalendarWindow:
        return (LRESULT)(pControl ? pControl->GetSafeHwnd() : NULL);
    case queryCalendarTip:
        return (LRESULT)(pControl ? pControl->GetToolTipWindow()->GetSafeHwnd() : NULL);
    case queryScrollBar:
        return ScrollBarQuery(q.pView);
    }
    return -2;
}

// A message box of this thread is up, whatever window owns it.
BOOL HasMessageBox()
{
    BOOL bFound = FALSE;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            // A longer class name is cut to 15 characters and then can't equal the short name
            // compared below.
            TCHAR szClass[16] = {};
            ::GetClassName(hWnd, szClass, _countof(szClass));
            // Every standard dialog has the class #32770, so the program's own dialogs have it as
            // well. The control id 0xFFFF, which a message box gives its text, is what narrows the
            // search down.
            if (::IsWindowVisible(hWnd) && lstrcmp(szClass, _T("#32770")) == 0 && ::GetDlgItem(hWnd, 0xFFFF))
            {
                *(BOOL*)lParam = TRUE;
                // Returning FALSE ends the enumeration at the first match; TRUE goes on to the
                // next window.
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&bFound);
    return bFound;
}

// The frame's commands and bars: the options bar, the status bar, the tool bar's buttons, the caption bar,
// the date pickers, and the frame as drawn.
LRESULT FrameQuery(const CProbeQuery& q)
{
    CMainFrame* pFrame = q.pFrame;
    switch (q.nCode)
    {
    case queryCommandState:
        return CommandStateQuery(pFrame, (UINT)q.lParam);
    case queryBarVisible:
    {
        // An unknown bar id answers 0, just as a hidden bar does.
        CControlBar* pBar = pFrame->GetControlBar((UINT)q.lParam);
        return pBar && pBar->IsWindowVisible();
    }
    case queryBarFloating:
    {
        CControlBar* pBar = pFrame->GetControlBar((UINT)q.lParam);
        return pBar && pBar->IsFloating();
    }
    case queryOptionsCombo:
    case queryOptionsCheck:
    case queryOptionsEnabled:
        return OptionsControlQuery(pFrame, q.nCode, (UINT)q.lParam);
    case queryOptionsBarWindow:
        return (LRESULT)pFrame->GetOptionsBar().GetSafeHwnd();
    case queryStatusPaneText:
    {
        // The check keeps an index out of range, -1, apart from a pane whose text is empty, which
        // gives a length of 0.
        if (q.lParam < 0 || q.lParam >= pFrame->GetStatusBar().GetPaneCount())
            return -1;
        CString strText = pFrame->GetStatusBar().GetPaneText((int)q.lParam);
        return WriteDump(strText) ? strText.GetLength() : -1;
    }
    case queryCaptionPart:
        return CaptionPartQuery(q.pView, (int)q.lParam);
    case queryToolBarButton:
        return ToolBarButtonQuery(pFrame, (int)q.lParam);
    case queryCaptionBarOneLine:
    {
        CQKVCalendarCaptionBarControl* pBar = q.pView ? &q.pView->GetCalendarCaptionBarCtrl() : NULL;
        return pBar && pBar->GetSafeHwnd() ? (pBar->IsOneLineMode() ? 1 : 0) : -1;
    }
    case queryPickerSelection:
        // Only the argument 1 picks the year bar's date picker; every other value means the
        // ordinary one.
        return PickerSelectionQuery(q.lParam == 1 ? pFrame->GetYearDatePickerBar().m_wndDatePicker
                                                  : pFrame->GetDatePickerBar().m_wndDatePicker);
    case queryPickerBoldDays:
        return PickerBoldDaysQuery(pFrame->GetDatePickerBar().m_wndDatePicker);
    case queryBusy:
    {
        // The reasons are bits, so they add up: a running command with posted messages waiting
        // gives 5. 0 means none of the three was found, which is what a test waits for before it
        // goes on.
        LRESULT nBusy = 0;
        if (GetDunmarrowApp()->IsCalendarCommandRunning())
            nBusy |= 1;
        // A modal dialog disables its owner, so a disabled frame shows that one is up. A message
        // box may have another owner and is looked for separately.
        if (!pFrame->IsWindowEnabled() || HasMessageBox())
            nBusy |= 2;
        // The high word tells which kinds of message are in the queue now; the low word would tell
        // only what arrived since the last call.
        if (HIWORD(::GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE)
            nBusy |= 4;
        return nBusy;
    }
    case queryRefusedCommands:
        return g_nRefusedCommands;
    case queryCapture:
        return CaptureQuery(pFrame);
    }
    return -2;
}

// The frame's and the calendar's themes, the frame skin and the visual style.
LRESULT ThemeQuery(const CProbeQuery& q)
{
    switch (q.nCode)
    {
    case queryTheme:
        return q.pFrame->GetTheme();
    case queryThemeData:
        return q.pFrame->GetThemeData();
    case queryCalendarPaintTheme:
        return q.pControl ? q.pControl->GetPaintTheme() : -2;
    case queryThemeItemCount:
    {
        CQKVControlComboBox* pCombo = q.pFrame->GetThemeCombo();
        return pCombo && pCombo->GetListBoxWindow() ? ::SendMessage(pCombo->GetListBoxWindow(), LB_GETCOUNT, 0, 0) : -1;
    }
    case queryThemeCombo:
        return ThemeComboQuery(q.pFrame);
    case queryCalendarThemeState:
        return CalendarThemeStateQuery(q.pControl);
    case queryFrameSkin:
        return q.pFrame->IsFrameHooked();
    case queryStyleColor:
        return QKVGetOffice2007Images()->GetImageColor(_T("Window"), _T("ButtonFace"));
    }
    return -2;
}

// What the probe noted while the program ran: paint timings, populates, context menus; and the
// thread's tooltip.
LRESULT NotedQuery(const CProbeQuery& q)
{
    switch (q.nCode)
    {
    case queryStartToPaint:
        return (LRESULT)g_llStartToPaint;
    case queryOpenToPaint:
        return (LRESULT)g_llOpenToPaint;
    case queryPopulateCount:
    {
        // Copied before the reset, so each answer covers the populates since the previous one.
        const int nPopulates = g_nPopulates;
        g_nPopulates = 0;
        return nPopulates;
    }
    case queryArmPopup:
        // Arms the next context menu to answer with the command in lParam. The count goes to -1 so
        // that a later queryLastPopup shows whether a menu has come up since.
        g_bPopupArmed = TRUE;
        g_nPopupCommand = (UINT)q.lParam;
        g_nLastPopupCount = -1;
        return 0;
    case queryLastPopup:
        return WriteDump(g_strLastPopup) ? g_nLastPopupCount : -1;
    case queryToolTip:
        return ToolTipQuery();
    }
    return -2;
}

// The dialogs: the open about box and configuration dialog, and the data-provider dialog, which this
// runs.
LRESULT DialogQuery(const CProbeQuery& q)
{
    switch (q.nCode)
    {
    case queryResourcesDialog:
        return ResourcesDialogQuery();
    case queryAboutBox:
        return AboutBoxQuery();
    case queryProviderDialog:
    {
        CDataProvidersOptions dlg(q.pFrame);
        dlg.m_nAllowedProviders = (int)q.lParam;
        // DoModal runs its own message loop, so this query is answered only when the dialog
        // closes. Other queries can be answered from that loop in the meantime.
        return dlg.DoModal();
    }
    case queryOpenDocument:
    {
        CDocument* pDoc = q.pView ? q.pView->GetDocument() : NULL;
        // Calls the document directly, not through the framework's open command, and reports its
        // success as 1.
        return pDoc && pDoc->OnOpenDocument(NULL) ? 1 : 0;
    }
    }
    return -2;
}

// Which handler answers which queries: every code in TestProbe.h is in one line here, so the list of
// codes and what reads them stay easy to check against each other.
struct CQueryGroup
{
    LRESULT (*pfnAnswer)(const CProbeQuery& q);
    // Entries left out of an initializer are zero. Query walks through all 16, so a group may fill
    // the array completely.
    UINT anCodes[16];   // ended by 0, which is no code
};

// A code has to stand both here and in its handler's switch. Missing here, it never reaches the
// handler; missing there, it gets the handler's closing -2. FrameQuery has two lines, and Query
// treats them as separate groups with the same function.
const CQueryGroup kQueryGroups[] = {
    {FrameQuery, {queryPickerBoldDays, queryBusy, queryRefusedCommands}},
    {ProviderQuery, {queryProviderType, queryProviderOpen, queryEventCount, queryDumpEvents, queryCacheMode,
                     queryManagerCounts}},
    {CalendarSettingsQuery, {queryRemindersEnabled, queryTimelineMode, queryYearMode, queryWorkWeekMask,
                             queryFirstDayOfWeek, queryWorkDayStart, queryWorkDayEnd, queryTooltipMode,
                             queryOptionScaleInterval, queryRememberedTimelineScale, queryCalendarSwitches,
                             queryResources}},
    {CalendarViewQuery, {queryViewType, queryDayViewScale, queryDayViewScaleTimes, queryDayViewRows, queryMonthWeeks,
                         queryViewEvent, queryHitTest, queryStruckOutCount, queryItemText, queryCalendarWindow,
                         queryCalendarTip, queryScrollBar}},
    {FrameQuery, {queryCommandState, queryBarVisible, queryBarFloating, queryOptionsCombo, queryOptionsCheck,
                  queryOptionsEnabled, queryOptionsBarWindow, queryStatusPaneText, queryCaptionPart,
                  queryPickerSelection, queryCapture, queryToolBarButton, queryCaptionBarOneLine}},
    {ThemeQuery, {queryTheme, queryThemeData, queryCalendarPaintTheme, queryThemeItemCount, queryThemeCombo,
                  queryCalendarThemeState, queryFrameSkin, queryStyleColor}},
    {NotedQuery, {queryStartToPaint, queryOpenToPaint, queryPopulateCount, queryArmPopup, queryLastPopup,
                  queryToolTip}},
    {DialogQuery, {queryResourcesDialog, queryAboutBox, queryProviderDialog, queryOpenDocument}},
};

// Answers one test query about the running program: the active view, the provider, the frame's bars,
// themes, options and dialogs. Only reads, never changes state, but for the data-provider dialog, which
// the user's choices in it change. A code no handler answers gets -2.
LRESULT Query(CMainFrame* pFrame, UINT nCode, LPARAM lParam)
{
    // Gathered anew for each message. Each pointer below depends on the one before it, so without
    // a calendar view the control, provider and active view are all NULL, and the handlers test
    // for that.
    CProbeQuery q = {pFrame, DYNAMIC_DOWNCAST(CDunmarrowView, pFrame->GetActiveView()), NULL, NULL, NULL, nCode, lParam};
    q.pControl = q.pView ? &q.pView->GetCustomCalendar() : NULL;
    q.pData = q.pControl ? q.pControl->GetDataProvider() : NULL;
    q.pActive = q.pControl ? q.pControl->GetActiveView() : NULL;
    // The first group that lists the code answers. Code 0 has to be turned away explicitly,
    // because it would match the zeros that fill up the groups.
    for (const CQueryGroup& group : kQueryGroups)
        for (UINT nGroupCode : group.anCodes)
            if (nGroupCode == nCode && nCode != 0)
                return group.pfnAnswer(q);
    return -2;
}
}   // namespace

namespace DunmarrowTestProbe
{
void Init()
{
    TCHAR szClock[64] = {};
    // The clock variable is the probe's switch: without it, or with a value that isn't accepted
    // below, the program runs as usual.
    if (!GetEnvironmentVariable(_T("DUNMARROW_TEST_CLOCK"), szClock, _countof(szClock)))
        return;
    SYSTEMTIME st = {};
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    // Five fields are enough, so the seconds may be left out: "2008-06-15 09:30" is read as
    // 09:30:00.
    if (swscanf(szClock, L"%d-%d-%d %d:%d:%d", &nYear, &nMonth, &nDay, &nHour, &nMinute, &nSecond) < 5)
        return;
    COleDateTime dt(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    // The scan accepts any numbers, so a month 13 or an hour 30 is turned away only here.
    if (dt.GetStatus() != COleDateTime::valid || !dt.GetAsSystemTime(st))
        return;
    // Nothing before this point changes the program's state, so a value that was refused leaves
    // the clock alone and the probe off.
    AfxSetClockOverride(&st);
    g_bActive = TRUE;
    // Windows gives every process that registers this string the same number, so a sender finds
    // the message by its name.
    g_uQueryMessage = RegisterWindowMessage(_T("DunmarrowTestQuery"));
}

BOOL IsActive() { return g_bActive; }

void NoteCalendarPainted()
{
    if (!g_bActive)
        return;
    // Only the first paint counts as the end of starting up.
    if (g_llStartToPaint < 0)
        g_llStartToPaint = MillisecondsSinceStart();
    if (g_llOpenStarted >= 0)
    {
        // An open noted at 3000 ms and painted at 3450 ms gives 450. The start is then cleared, so
        // later paints don't stretch the figure.
        g_llOpenToPaint = MillisecondsSinceStart() - g_llOpenStarted;
        g_llOpenStarted = -1;
    }
}

// Lists the menu for queryLastPopup and, when armed, makes the choice in the user's place. TRUE
// comes with the command in *pnCommand; on FALSE nothing was chosen and *pnCommand is left
// untouched.
BOOL TakePopupChoice(CMenu* pPopup, UINT* pnCommand)
{
    if (!g_bActive || !pPopup)
        return FALSE;
    // The list is made whether or not a choice is armed, and replaces the one from the menu
    // before.
    g_strLastPopup.Empty();
    g_nLastPopupCount = 0;
    for (int i = 0; i < (int)pPopup->GetMenuItemCount(); i++)
    {
        UINT nID = pPopup->GetMenuItemID(i);
        // A separator has the id 0 and is neither listed nor counted. An entry that opens a
        // submenu has the id -1, which %u writes as 4294967295.
        if (nID == 0)
            continue;
        CString strText;
        pPopup->GetMenuString(i, strText, MF_BYPOSITION);
        BOOL bChecked = (pPopup->GetMenuState(i, MF_BYPOSITION) & MF_CHECKED) != 0;
        g_strLastPopup.AppendFormat(_T("%u|%s|%d\n"), nID, (LPCTSTR)strText, bChecked ? 1 : 0);
        g_nLastPopupCount++;
    }
    if (!g_bPopupArmed)
        return FALSE;
    // Cleared before returning, so the next menu is left to the user again unless the test arms
    // another choice.
    g_bPopupArmed = FALSE;
    *pnCommand = g_nPopupCommand;
    return TRUE;
}

void NotePopulate()
{
    if (g_bActive)
        g_nPopulates++;
}

void NoteCommandRefused()
{
    // A running total that reading does not reset, unlike the populate count, so a test compares
    // two readings.
    if (g_bActive)
        g_nRefusedCommands++;
}

void NoteOpenStarted()
{
    // A second open before the calendar has painted starts the measurement again.
    if (g_bActive)
        g_llOpenStarted = MillisecondsSinceStart();
}

BOOL Answer(CMainFrame* pFrame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // FALSE means the message is not a query, and *pResult is left as it was. For a query, wParam
    // carries the code and lParam its argument.
    if (!g_bActive || message != g_uQueryMessage)
        return FALSE;
    *pResult = Query(pFrame, (UINT)wParam, lParam);
    return TRUE;
}
}   // namespace DunmarrowTestProbe
