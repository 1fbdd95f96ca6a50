// The reminders window on a real (hidden, never activated) window over a control whose reminders
// manager runs on a test clock: popping up (above the windows shown meanwhile) and hiding with the
// manager's notifications, the row texts and title, the buttons, snooze checks, the minute refresh one
// row a tick, opening the event, and rows kept in step with the reminders when an event can no longer
// be found.
#include "calendar_view_support.h"
#include "dialog_support.h"

#include "calendar/control/QKVCalendarRemindersManager.h"
#include "calendar/dialogs/QKVCalendarEventPropertiesDlg.h"
#include "calendar/dialogs/QKVCalendarRemindersDialog.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include <vector>

using namespace calendar_test;

namespace
{
typedef CDialogDriver D;

// Moves the clock that the manager and the dialog work by. The override stays in force until the
// fixture's destructor passes NULL, so a test may move the time as often as it likes and need not
// put it back.
void SetNow(const COleDateTime& dt)
{
    SYSTEMTIME st;
    dt.GetAsSystemTime(st);
    AfxSetClockOverride(&st);
}

// A calendar in memory that can lose sight of one event without telling anyone.
class CHidingProvider : public CQKVCalendarMemoryDataProvider
{
public:
    // Answers with an empty pointer for the hidden event but neither deletes it nor sends a
    // notification. The manager therefore keeps its reminder while a lookup of the event fails,
    // which is the mismatch the RowsStayInStep test needs.
    CQKVCalendarEventPtr GetEvent(DWORD dwEventID) override
    {
        return dwEventID == m_dwHidden ? CQKVCalendarEventPtr() : CQKVCalendarMemoryDataProvider::GetEvent(dwEventID);
    }
    // 0 hides no event of a test; setting it back to 0 makes the hidden event visible again,
    // unchanged.
    DWORD m_dwHidden = 0;
};

// Opens the notification handler so that a test can replay a notification without the manager's
// list changing, and lets it watch the minute refresh.
class CTestRemindersDialog : public CQKVCalendarRemindersDialog
{
public:
    using CQKVCalendarRemindersDialog::OnReminders;
    // -1 while no refresh is running, 0 as soon as the minute timer has started one.
    int GetRefreshRow() const { return m_nRefreshRow; }
};

// Tuesday 2024-03-05, 09:00.
class RemindersDialog : public ::testing::Test
{
protected:
    // One host window serves the whole suite; each test creates its own control as a child of it.
    static void SetUpTestSuite() { s_pHost = new CHostWindow(400, 300, FALSE); }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }

    RemindersDialog()
    {
        // The clock is set before the control and its manager exist, so that nothing in them
        // starts from the real time.
        SetNow(DT(2024, 3, 5, 9, 0));
        m_pProvider = new CHidingProvider();
        m_pProvider->Open();
        m_control.Create(WS_CHILD, CRect(0, 0, 400, 300), s_pHost, 1);
        m_control.SetDataProvider(m_pProvider, TRUE);
        // The control holds the provider from here on, so the fixture gives up its own reference.
        // m_pProvider stays usable as a plain pointer only as long as the control keeps the
        // provider.
        m_pProvider->InternalRelease();
        m_control.EnableReminders(TRUE);
        // Wine activates a window shown without activation, and a window that was active or mapped is
        // slow to go: never activated, and off the screen.
        m_hHook = ::SetWindowsHookEx(WH_CBT, RefuseActivation, NULL, ::GetCurrentThreadId());
        EXPECT_TRUE(m_dlg.Create(NULL));
        // The handle is known only after Create, so the hook, installed earlier, starts refusing
        // activation of this window from here on.
        s_hDlg = m_dlg.m_hWnd;
        m_dlg.SetWindowPos(NULL, -30000, -30000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Connected last, when the manager is already running and the window is off the screen: a
        // notification may show the window from now on.
        m_dlg.SetCalendar(&m_control);
    }
    ~RemindersDialog() override
    {
        // The dialog goes first, while the control and manager it is connected to still exist and
        // the hook still guards it. The clock is given back last, after the manager has been
        // stopped.
        m_dlg.DestroyWindow();
        ::UnhookWindowsHookEx(m_hHook);
        m_control.EnableReminders(FALSE);
        AfxSetClockOverride(NULL);
    }

    // An event with a reminder 15 minutes before its start.
    CQKVCalendarEventPtr AddReminded(const COleDateTime& dtStart, LPCTSTR pszSubject)
    {
        // The event lasts one hour. With a start at 10:00 the reminder falls due at 9:45; the
        // tests then call Tick to have the manager notice it.
        CQKVCalendarEventPtr ptrEvent = m_pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 1, 0, 0));
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetReminder(TRUE);
        ptrEvent->SetReminderMinutesBeforeStart(15);
        EXPECT_TRUE(m_pProvider->AddEvent(ptrEvent));
        return ptrEvent;
    }
    // The manager's 3-second tick at that time.
    void Tick(const COleDateTime& dtNow)
    {
        // The clock must move before the message, as the manager compares its reminders with the
        // current time. SendMessage returns only when the tick has been handled, so the rows and
        // the window's visibility can be checked right after it, with no waiting for a real timer.
        SetNow(dtNow);
        m_control.GetRemindersManager()->SendMessage(WM_TIMER, CQKVCalendarRemindersManager::TIMERID_UPDATE, 0);
    }

    // Fetched anew on each use, as GetDlgItem may return a temporary MFC object that must not be
    // kept.
    CListCtrl* List() { return (CListCtrl*)m_dlg.GetDlgItem(QKV_IDC_RMD_LIST); }
    // The rows as "subject | due in", joined by "; ".
    CString Rows()
    {
        // An empty list gives an empty string, which the tests use to check that no row is left.
        CString str;
        for (int i = 0; i < List()->GetItemCount(); i++)
            str += (i ? _T("; ") : _T("")) + List()->GetItemText(i, 0) + _T(" | ") + List()->GetItemText(i, 1);
        return str;
    }
    void Select(int nRow)
    {
        // The list view tells its parent of the state change itself, as it would after a click, so
        // the dialog can update the description and buttons before this returns.
        List()->SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    void Press(int nID)
    {
        // Sends the button's notification straight to the dialog, so it arrives even when the
        // button is disabled and a real click would do nothing. The OpenItem test uses this to
        // press with no row selected.
        m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)::GetDlgItem(m_dlg.m_hWnd, nID));
    }
    CString Title()
    {
        CString str;
        m_dlg.GetWindowText(str);
        return str;
    }
    BOOL Enabled(int nID) { return m_dlg.GetDlgItem(nID)->IsWindowEnabled(); }
    // Snooze, Dismiss, Dismiss All, Open Item.
    std::vector<BOOL> Buttons()
    {
        return {Enabled(QKV_IDC_RMD_SNOOZE), Enabled(QKV_IDC_RMD_DISMISS), Enabled(QKV_IDC_RMD_DISMISS_ALL),
                Enabled(QKV_IDC_RMD_OPEN_ITEM)};
    }

    static LRESULT CALLBACK RefuseActivation(int nCode, WPARAM wParam, LPARAM lParam)
    {
        // A nonzero result for HCBT_ACTIVATE stops the activation. Other windows are let through.
        // A hook procedure has no object to work on, which is why the handle it compares with is
        // static.
        if (nCode == HCBT_ACTIVATE && (HWND)wParam == s_hDlg)
            return 1;
        return ::CallNextHookEx(NULL, nCode, wParam, lParam);
    }

    static CHostWindow* s_pHost;
    static inline HWND s_hDlg = NULL;
    HHOOK m_hHook = NULL;
    // Collects the texts of message boxes in m_arPrompts instead of leaving a test waiting for an
    // answer.
    CMessageBoxApp m_app;
    CTestControl m_control;
    // Not owned: the reference from new is released in the constructor.
    CHidingProvider* m_pProvider;
    // Declared after the control, so it is destroyed before it.
    CTestRemindersDialog m_dlg;
};
CHostWindow* RemindersDialog::s_pHost = NULL;
} // namespace

TEST(RemindersDialogTexts, DueInIsTheLargestWholeUnitAndOverdueInThePast)
{
    const COleDateTime dtNow = DT(2024, 3, 5, 9, 0);
    // The span is always a positive length; bPast tells which side of dtNow the start lies on.
    // What is left below the largest unit is dropped: 1 hour 30 minutes gives "1 hour", and 2 days
    // 3 hours in the past gives "2 days overdue".
    struct CASE
    {
        COleDateTimeSpan spFromNow;
        bool bPast;
        LPCTSTR pszExpected;
    } arCases[] = {
        {COleDateTimeSpan(0, 1, 30, 0), false, _T("1 hour")},
        {COleDateTimeSpan(2, 3, 0, 0), true, _T("2 days overdue")},
        {COleDateTimeSpan(0, 1, 0, 0), false, _T("1 hour")},   // not 59 minutes for a rounding error
        {COleDateTimeSpan(0, 0, 1, 0), true, _T("1 minute overdue")},
        {COleDateTimeSpan(0, 0, 14, 59), false, _T("14 minute(s)")},   // the counts the lists offer have their own words
        {COleDateTimeSpan(8, 0, 0, 0), false, _T("1 week")},
    };
    for (const CASE& c : arCases)
    {
        // COleDateTime keeps days in a double, so adding one hour and subtracting again can come
        // out a little under an hour. The one-hour case would then read 59 minutes if the
        // difference were simply cut off.
        COleDateTime dtStart = c.bPast ? dtNow - c.spFromNow : dtNow + c.spFromNow;
        EXPECT_STREQ(c.pszExpected, CQKVCalendarRemindersDialog::FormatDueIn(dtStart, dtNow));
    }
}

TEST_F(RemindersDialog, StartsHiddenAndEmptyWithTheSnoozeChoicesInOrder)
{
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    EXPECT_TRUE(m_dlg.GetExStyle() & WS_EX_APPWINDOW);
    EXPECT_STREQ(_T("0 Reminders"), Title());
    EXPECT_STREQ(_T("There are no reminders to show."), D::Text(&m_dlg, QKV_IDC_RMD_DESCRIPTION));
    EXPECT_EQ(std::vector<BOOL>({FALSE, FALSE, FALSE, FALSE}), Buttons());
    // LVCF_TEXT makes GetColumn copy the heading into the buffer given in the structure, hence the
    // array and its size.
    EXPECT_STREQ(_T("Subject"), [&] {
        TCHAR sz[32] = {};
        LVCOLUMN col = {LVCF_TEXT};
        col.pszText = sz;
        col.cchTextMax = 32;
        List()->GetColumn(0, &col);
        return CString(sz);
    }());

    CComboBox* pCombo = (CComboBox*)m_dlg.GetDlgItem(QKV_IDC_RMD_SNOOZE_TIME);
    std::vector<CString> arItems;
    for (int i = 0; i < pCombo->GetCount(); i++)
    {
        CString str;
        pCombo->GetLBText(i, str);
        arItems.push_back(str);
    }
    // The choices run from shortest to longest, so "0.5 days" comes after "8 hours" and before "1
    // day".
    EXPECT_EQ(std::vector<CString>({_T("1 minute"), _T("5 minutes"), _T("10 minutes"), _T("15 minutes"), _T("1 hour"),
                                    _T("2 hours"), _T("4 hours"), _T("8 hours"), _T("0.5 days"), _T("1 day"),
                                    _T("2 days"), _T("3 days"), _T("1 week"), _T("2 weeks")}),
              arItems);
    EXPECT_STREQ(_T("15 minutes"), D::Text(&m_dlg, QKV_IDC_RMD_SNOOZE_TIME));

    m_dlg.SetShowInTaskBar(FALSE);
    EXPECT_FALSE(m_dlg.GetExStyle() & WS_EX_APPWINDOW);
    EXPECT_FALSE(m_dlg.IsWindowVisible()) << "a hidden window stays hidden";
}

TEST_F(RemindersDialog, PopsUpWhenRemindersFallDueAndHidesWhenTheLastIsDismissed)
{
    // Due at 9:45, and the next one at 9:35, so the tick at 9:20 is too early for both. The later
    // event is added first to show that the rows are not in the order of adding.
    AddReminded(DT(2024, 3, 5, 10, 0), _T("Review"));
    AddReminded(DT(2024, 3, 5, 9, 50), _T("Call"));
    Tick(DT(2024, 3, 5, 9, 20));
    EXPECT_FALSE(m_dlg.IsWindowVisible()) << "nothing due yet";

    Tick(DT(2024, 3, 5, 9, 45));
    ASSERT_TRUE(m_dlg.IsWindowVisible());
    // Counted from 9:45 to the start of each event: 9:50 is 5 minutes away, 10:00 is 15.
    EXPECT_STREQ(_T("Call | 5 minutes; Review | 15 minutes"), Rows());
    EXPECT_STREQ(_T("2 Reminders"), Title());
    EXPECT_STREQ(_T("0 reminders are selected"), D::Text(&m_dlg, QKV_IDC_RMD_DESCRIPTION));
    // With no row selected only Dismiss All has something to work on.
    EXPECT_EQ(std::vector<BOOL>({FALSE, FALSE, TRUE, FALSE}), Buttons());

    // Changed away from the default first; otherwise the reset on selection could not be seen.
    m_dlg.SetDlgItemText(QKV_IDC_RMD_SNOOZE_TIME, _T("2 hours"));
    Select(1);
    EXPECT_STREQ(_T("Review \n\nStart time: Tuesday, March 5, 2024 10:00 AM"),
                 D::Text(&m_dlg, QKV_IDC_RMD_DESCRIPTION));
    EXPECT_STREQ(_T("15 minutes"), D::Text(&m_dlg, QKV_IDC_RMD_SNOOZE_TIME)) << "a new selection resets it";
    EXPECT_EQ(std::vector<BOOL>({TRUE, TRUE, TRUE, TRUE}), Buttons());

    // Dismissed in the store; the row goes on the manager's word, and the selection stays on the last row.
    Press(QKV_IDC_RMD_DISMISS);
    EXPECT_STREQ(_T("Call | 5 minutes"), Rows());
    EXPECT_STREQ(_T("1 Reminders"), Title()) << "no singular form";
    // Row 1 is gone, so the selection has moved to row 0. The next press relies on this, as it
    // selects nothing itself.
    EXPECT_EQ(0, List()->GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED));
    EXPECT_EQ(1, m_control.GetRemindersManager()->GetActiveRemindersCount());
    EXPECT_TRUE(m_dlg.IsWindowVisible());

    Press(QKV_IDC_RMD_DISMISS);
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    EXPECT_STREQ(_T("0 Reminders"), Title());
    EXPECT_EQ(0, m_control.GetRemindersManager()->GetActiveRemindersCount());

    // The next one to fall due shows it again, unless popping up is off.
    AddReminded(DT(2024, 3, 5, 10, 10), _T("Lunch"));
    // Lunch is due at 9:55, one minute before this tick.
    Tick(DT(2024, 3, 5, 9, 56));
    EXPECT_TRUE(m_dlg.IsWindowVisible());
    Press(QKV_IDC_RMD_DISMISS_ALL);
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    m_dlg.SetAutoPopup(FALSE);
    AddReminded(DT(2024, 3, 5, 10, 20), _T("Walk"));
    // Walk is due at 10:05. The row is still added, 14 minutes before the start at 10:20; only the
    // showing of the window is left out.
    Tick(DT(2024, 3, 5, 10, 6));
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    EXPECT_STREQ(_T("Walk | 14 minute(s)"), Rows());
}

// A window shown while the reminders window was hidden (the frame, a message box's owner) lies above it in
// the z-order; a reminder that falls due must not pop up behind it.
TEST_F(RemindersDialog, PopsUpAboveTheWindowsShownWhileItWasHidden)
{
    HWND hOther = ::CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, _T("Static"), _T(""), WS_POPUP, -30000, -29000,
                                   50, 50, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(hOther);
    ::SetWindowPos(hOther, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Walks the top-level windows from the top of the z-order down; whichever of the two is met
    // first is the upper one. If neither is found the answer is false.
    auto isAbove = [](HWND hUpper, HWND hLower) {
        for (HWND h = ::GetTopWindow(NULL); h; h = ::GetWindow(h, GW_HWNDNEXT))
            if (h == hUpper || h == hLower)
                return h == hUpper;
        return false;
    };
    // Makes sure the dialog starts out below, as the check after the tick would otherwise pass
    // without the dialog having moved.
    ASSERT_TRUE(isAbove(hOther, m_dlg.m_hWnd));

    AddReminded(DT(2024, 3, 5, 9, 50), _T("Call"));
    Tick(DT(2024, 3, 5, 9, 40));
    ASSERT_TRUE(m_dlg.IsWindowVisible());
    EXPECT_TRUE(isAbove(m_dlg.m_hWnd, hOther));
    ::DestroyWindow(hOther);
}

TEST_F(RemindersDialog, SnoozeRefusesAnUnreadableOrTooShortTime)
{
    CQKVCalendarEventPtr ptrEvent = AddReminded(DT(2024, 3, 5, 10, 0), _T("Review"));
    Tick(DT(2024, 3, 5, 9, 45));
    Select(0);
    CQKVCalendarRemindersManager* pManager = m_control.GetRemindersManager();

    CDialogDriver driver;   // only for the focus requests
    // A zero, a text without a number and a negative number must all be refused alike: one prompt,
    // the focus asked back to the field, and the reminder still active.
    for (LPCTSTR pszText : {_T("0 minutes"), _T("soon"), _T("-5")})
    {
        m_dlg.SetDlgItemText(QKV_IDC_RMD_SNOOZE_TIME, pszText);
        // Cleared on each pass, so that the comparison proves exactly one prompt for this text.
        m_app.m_arPrompts.clear();
        m_dlg.SendMessage(WM_COMMAND, IDOK);   // Enter snoozes too
        EXPECT_EQ(std::vector<CString>({_T("Wrong value!")}), m_app.m_arPrompts) << (LPCSTR)CStringA(pszText);
        EXPECT_TRUE(driver.IsFocusOn(&m_dlg, QKV_IDC_RMD_SNOOZE_TIME));
        EXPECT_EQ(1, pManager->GetActiveRemindersCount());
    }

    m_dlg.SetDlgItemText(QKV_IDC_RMD_SNOOZE_TIME, _T("10 minutes"));
    Press(QKV_IDC_RMD_SNOOZE);
    EXPECT_EQ(0, pManager->GetActiveRemindersCount());
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    // Snoozed at 9:45 for 10 minutes, the reminder is due again at 9:55: this tick is a minute
    // early, the one at 9:56 a minute late. The row then counts to the start of the event at
    // 10:00, giving 4 minutes, not to the snooze time.
    Tick(DT(2024, 3, 5, 9, 54));
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    Tick(DT(2024, 3, 5, 9, 56));
    EXPECT_TRUE(m_dlg.IsWindowVisible()) << "due again ten minutes later";
    EXPECT_STREQ(_T("Review | 4 minute(s)"), Rows());
}

TEST_F(RemindersDialog, TheMinuteRefreshUpdatesOneRowATickAndStopsWithTheManager)
{
    // Due at 9:10, and B at 9:15, so the one tick at 9:15 brings up both.
    AddReminded(DT(2024, 3, 5, 9, 25), _T("A"));
    AddReminded(DT(2024, 3, 5, 9, 30), _T("B"));
    Tick(DT(2024, 3, 5, 9, 15));
    ASSERT_STREQ(_T("A | 10 minutes; B | 15 minutes"), Rows());
    EXPECT_EQ(-1, m_dlg.GetRefreshRow());

    // Only the clock moves, without a manager tick, so any change in the rows comes from the
    // dialog's own refresh. At 11:00 A is 95 minutes past and B 90, both "1 hour overdue".
    SetNow(DT(2024, 3, 5, 11, 0));
    m_dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_MINUTE);
    EXPECT_EQ(0, m_dlg.GetRefreshRow());
    EXPECT_STREQ(_T("A | 10 minutes; B | 15 minutes"), Rows()) << "not before the row ticks";
    m_dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_MINUTE);
    EXPECT_EQ(0, m_dlg.GetRefreshRow()) << "one refresh at a time";

    m_dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_ROW);
    EXPECT_STREQ(_T("A | 1 hour overdue; B | 15 minutes"), Rows());
    m_dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_ROW);
    EXPECT_STREQ(_T("A | 1 hour overdue; B | 1 hour overdue"), Rows());
    // Both rows are done; this third tick finds none left and ends the refresh.
    m_dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_ROW);
    EXPECT_EQ(-1, m_dlg.GetRefreshRow());

    // The manager stopping empties the window.
    m_dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_MINUTE);
    // Stopped while a refresh has just begun, so the checks below also show that the refresh is
    // dropped along with the rows it would have visited.
    m_control.EnableReminders(FALSE);
    EXPECT_STREQ(_T(""), Rows());
    EXPECT_EQ(0, m_dlg.GetReminders()->GetCount());
    EXPECT_EQ(-1, m_dlg.GetRefreshRow());
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    EXPECT_STREQ(_T("There are no reminders to show."), D::Text(&m_dlg, QKV_IDC_RMD_DESCRIPTION));
}

TEST_F(RemindersDialog, RowsStayInStepWithTheRemindersWhenAnEventCannotBeFound)
{
    // Due at 8:55, and Kept at 9:05, so both are active at 9:06.
    CQKVCalendarEventPtr ptrGone = AddReminded(DT(2024, 3, 5, 9, 10), _T("Gone"));
    CQKVCalendarEventPtr ptrKept = AddReminded(DT(2024, 3, 5, 9, 20), _T("Kept"));
    Tick(DT(2024, 3, 5, 9, 6));
    ASSERT_EQ(2, List()->GetItemCount());

    m_pProvider->m_dwHidden = ptrGone->GetEventID();
    // The manager still has both reminders, but Gone can't be looked up. It must leave the
    // dialog's reminders as well as the list, since a row left out of only one of them would make
    // row 0 stand for the wrong event.
    m_dlg.OnReminders(QKV_NC_CALENDAR_REMINDERS, qkvCalendarRemindersFire, 0);
    EXPECT_STREQ(_T("Kept | 14 minute(s)"), Rows());
    ASSERT_EQ(1, m_dlg.GetReminders()->GetCount());
    EXPECT_EQ(ptrKept->GetEventID(), m_dlg.GetReminders()->GetAt(0)->GetEventID());

    // The row shown is the one dismissed.
    Select(0);
    Press(QKV_IDC_RMD_DISMISS);
    // Made visible again before the checks: GetEvent would otherwise return an empty pointer for
    // Gone, and calling IsReminder through it would fail.
    m_pProvider->m_dwHidden = 0;
    EXPECT_FALSE(m_pProvider->GetEvent(ptrKept->GetEventID())->IsReminder());
    EXPECT_TRUE(m_pProvider->GetEvent(ptrGone->GetEventID())->IsReminder());

    // An event lost during the minute refresh has the list rebuilt rather than a row written wrongly.
    m_dlg.OnReminders(QKV_NC_CALENDAR_REMINDERS, qkvCalendarRemindersFire, 0);
    ASSERT_STREQ(_T("Gone | 4 minute(s)"), Rows());
    m_pProvider->m_dwHidden = ptrGone->GetEventID();
    m_dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_MINUTE);
    // The row tick looks for the hidden event, fails, and the rebuild leaves neither a row nor a
    // reminder.
    m_dlg.SendMessage(WM_TIMER, CQKVCalendarRemindersDialog::TIMERID_ROW);
    EXPECT_STREQ(_T(""), Rows());
    EXPECT_EQ(0, m_dlg.GetReminders()->GetCount());
}

TEST_F(RemindersDialog, OpenItemShowsTheEventOfTheSelectedRow)
{
    AddReminded(DT(2024, 3, 5, 9, 10), _T("First"));
    AddReminded(DT(2024, 3, 5, 9, 20), _T("Second"));
    Tick(DT(2024, 3, 5, 9, 6));

    Press(QKV_IDC_RMD_OPEN_ITEM);   // nothing selected: nothing opens
    Select(1);
    CDialogDriver driver;
    CString strSubject;
    // Set up before the double-click is sent, because the properties window opens and closes while
    // that message is being handled. The step notes the subject and cancels, so the event stays as
    // it was.
    driver.Script({[&](CWnd* p) {
        strSubject = D::Text(p, QKV_IDC_EVENT_SUBJECT);
        D::Click(p, IDCANCEL);
    }});
    // Built by hand as the list would send it, so a double-click is seen to open the selected
    // row's event just as the button does.
    NMHDR nm = {List()->m_hWnd, QKV_IDC_RMD_LIST, NM_DBLCLK};
    m_dlg.SendMessage(WM_NOTIFY, QKV_IDC_RMD_LIST, (LPARAM)&nm);
    EXPECT_EQ(1, driver.Created());
    EXPECT_STREQ(_T("Second"), strSubject);

    // Taking the calendar away must clear the rows and the selection, leaving nothing for Open
    // Item to act on.
    m_dlg.SetCalendar(NULL);
    EXPECT_STREQ(_T(""), Rows());
    EXPECT_FALSE(Enabled(QKV_IDC_RMD_OPEN_ITEM));
}
