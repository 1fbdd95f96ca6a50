// Times the reminders window with many due reminders: a full refresh of its list from the manager
// and one tick of its row-by-row "Due In" refresh, and checks that every reminder got its row.
//
// The calendar is a memory provider with the given number of events (default 1,000), all due at the
// fixed clock of 2024-03-05 09:00. The window stays hidden (auto popup off).
//
//   reminders_window_bench [events]

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/control/QKVCalendarRemindersManager.h"
#include "calendar/dialogs/QKVCalendarRemindersDialog.h"
#include "calendar/model/QKVCalendarEvent.h"

#include <framework/Clock.h>

#include "../BenchTiming.h"

namespace
{
void SetClock(const COleDateTime& dt)
{
    SYSTEMTIME st;
    dt.GetAsSystemTime(st);
    AfxSetClockOverride(&st);
}
} // namespace

int main(int argc, char** argv)
{
    const int nEvents = argc > 1 ? atoi(argv[1]) : 1000;
    CoInitialize(NULL);
    const COleDateTime dtNow(2024, 3, 5, 9, 0, 0);
    SetClock(dtNow);

    CWnd host;
    host.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), _T("bench"), WS_POPUP, 0, 0, 400,
                  300, NULL, NULL);
    CQKVCalendarControl control;
    control.Create(WS_CHILD, CRect(0, 0, 400, 300), &host, 1);
    CQKVCalendarData* pProvider = control.GetDataProvider();
    for (int i = 0; i < nEvents; i++)
    {
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        COleDateTime dtStart = dtNow + COleDateTimeSpan(0, 0, i % 15 - 60, 0);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 1, 0, 0));
        CString strSubject;
        strSubject.Format(_T("Event %d"), i);
        ptrEvent->SetSubject(strSubject);
        ptrEvent->SetReminder(TRUE);
        ptrEvent->SetReminderMinutesBeforeStart(15);
        pProvider->AddEvent(ptrEvent);
    }
    control.EnableReminders(TRUE);
    control.GetRemindersManager()->SendMessage(WM_TIMER, CQKVCalendarRemindersManager::TIMERID_UPDATE, 0);

    CQKVCalendarRemindersDialog dlg;
    dlg.SetAutoPopup(FALSE);
    dlg.Create(NULL);
    dlg.SetCalendar(&control);

    const int nRounds = 5;
    double dTotal = 0;
    for (int i = 0; i < nRounds; i++)
    {
        double t = Now();
        dlg.UpdateFromManager();
        dTotal += Now() - t;
    }
    const int nRows = (int)dlg.SendDlgItemMessage(QKV_IDC_RMD_LIST, LVM_GETITEMCOUNT);
    const bool bRight = nRows == nEvents && dlg.GetReminders()->GetCount() == nEvents;
    printf("reminders %d, rows %d%s\n", nEvents, nRows, bRight ? "" : "  WRONG");
    printf("full refresh                %8.1f ms   target 200 ms    %s\n", dTotal / nRounds * 1000,
           Verdict(dTotal / nRounds, 0.2));

    // A minute later, the row-by-row refresh over every row.
    SetClock(dtNow + COleDateTimeSpan(0, 0, 1, 0));
    dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_MINUTE);
    double dMax = 0;
    dTotal = 0;
    for (int i = 0; i < nEvents; i++)
    {
        double t = Now();
        dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_ROW);
        double d = Now() - t;
        dTotal += d;
        dMax = d > dMax ? d : dMax;
    }
    printf("row refresh tick            %8.3f ms   target 5 ms      %s (max %.3f ms)\n", dTotal / nEvents * 1000,
           Verdict(dMax, 0.005), dMax * 1000);

    dlg.DestroyWindow();
    control.EnableReminders(FALSE);
    control.DestroyWindow();
    host.DestroyWindow();
    AfxSetClockOverride(NULL);
    CoUninitialize();
    return BenchExitStatus(bRight ? 0 : 1);
}
