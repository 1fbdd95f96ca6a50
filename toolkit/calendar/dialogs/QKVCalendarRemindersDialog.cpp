/*
 * Shows a calendar's active reminders in a modeless window where they can be snoozed, dismissed or
 * opened. SetCalendar subscribes to the control and takes its manager; UpdateFromManager copies
 * the active reminders into m_reminders and the list, where row i must stay reminder i. The snooze
 * and dismiss buttons only call the reminder or the manager; the rows change when the notification
 * arrives in OnReminders. Two timers keep the due texts current. The calendar may be set before
 * the window is created, hence the many tests for a window.
 */
#include "calendar/dialogs/QKVCalendarRemindersDialog.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/dialogs/QKVCalendarEventPropertiesDlg.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVResourceManager.h"

#include <framework/WaitCursor.h>

#include <cmath>

BEGIN_MESSAGE_MAP(CQKVCalendarRemindersDialog, CDialog)
    ON_BN_CLICKED(QKV_IDC_RMD_SNOOZE, OnSnooze)
    ON_BN_CLICKED(QKV_IDC_RMD_DISMISS, OnDismiss)
    ON_BN_CLICKED(QKV_IDC_RMD_DISMISS_ALL, OnDismissAll)
    ON_BN_CLICKED(QKV_IDC_RMD_OPEN_ITEM, OnOpenItem)
    ON_NOTIFY(LVN_ITEMCHANGED, QKV_IDC_RMD_LIST, OnListItemChanged)
    ON_NOTIFY(NM_DBLCLK, QKV_IDC_RMD_LIST, OnListDblClick)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CQKVCalendarRemindersDialog::CQKVCalendarRemindersDialog(CWnd* pParent, UINT nIDTemplate)
    : m_nRefreshRow(-1), m_bShowInTaskBar(TRUE), m_bAutoPopup(TRUE), m_nIDTemplate(nIDTemplate)
{
    m_pParentWnd = pParent;
}

CQKVCalendarRemindersDialog::~CQKVCalendarRemindersDialog()
{
    // The window goes first, while the members its handlers use still exist. Then the subscription
    // ends, so no notification arrives while the references are released.
    if (GetSafeHwnd())
        DestroyWindow();
    m_Sink.UnadviseAll();
    m_reminders.RemoveAll();
    m_ptrManager = NULL;
    m_ptrControl = NULL;
}

BOOL CQKVCalendarRemindersDialog::Create(CWnd* pParent)
{
    LPCDLGTEMPLATE lpTemplate = QKVGetResourceManager()->LoadDialogTemplate(m_nIDTemplate);
    // OnInitDialog runs inside CreateIndirect, so a calendar set earlier already fills the list
    // here.
    if (!lpTemplate || !CreateIndirect(lpTemplate, pParent))
        return FALSE;
    // WS_EX_APPWINDOW gives even an owned window its own taskbar button.
    if (m_bShowInTaskBar)
        ModifyStyleEx(0, WS_EX_APPWINDOW);
    return TRUE;
}

void CQKVCalendarRemindersDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, QKV_IDC_RMD_SNOOZE_TIME, m_ctrlSnoozeCombo);
    DDX_Control(pDX, QKV_IDC_RMD_SNOOZE, m_btnSnooze);
    DDX_Control(pDX, QKV_IDC_RMD_LIST, m_ctrlList);
    DDX_Control(pDX, QKV_IDC_RMD_DISMISS_ALL, m_btnDismissAll);
    DDX_Control(pDX, QKV_IDC_RMD_DISMISS, m_btnDismiss);
    DDX_Control(pDX, QKV_IDC_RMD_OPEN_ITEM, m_btnOpenItem);
    DDX_Control(pDX, QKV_IDC_RMD_DESCRIPTION, m_ctrlDescription);
}

BOOL CQKVCalendarRemindersDialog::OnInitDialog()
{
    CDialog::OnInitDialog();

    CRect rcList;
    m_ctrlList.GetClientRect(&rcList);
    // The columns take 60 and 30 percent: a list 400 pixels wide gets 240 and 120 and keeps 40
    // free.
    m_ctrlList.InsertColumn(0, CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_SUBJECT), LVCFMT_LEFT,
                            rcList.Width() * 60 / 100);
    m_ctrlList.InsertColumn(1, CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_DUEIN), LVCFMT_LEFT,
                            rcList.Width() * 30 / 100);
    m_ctrlList.SetExtendedStyle(m_ctrlList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    InitSnoozeComboBox();
    UpdateFromManager();
    // UpdateFromManager returns at once without a manager, so this call is what sets the
    // description and disables the buttons in that case.
    UpdateControls();
    return TRUE;
}

// The entries carry no item data. OnSnooze parses the combo's text, so each string has to be one
// that ParseDuration understands, in translations too.
void CQKVCalendarRemindersDialog::InitSnoozeComboBox()
{
    static const UINT arTimes[] = {
        QKV_IDS_CALENDAR_MINUTES_1, QKV_IDS_CALENDAR_MINUTES_5, QKV_IDS_CALENDAR_MINUTES_10,
        QKV_IDS_CALENDAR_MINUTES_15, QKV_IDS_CALENDAR_HOURS_1,  QKV_IDS_CALENDAR_HOURS_2,
        QKV_IDS_CALENDAR_HOURS_4,   QKV_IDS_CALENDAR_HOURS_8,   QKV_IDS_CALENDAR_DAYS_0_5,
        QKV_IDS_CALENDAR_DAYS_1,    QKV_IDS_CALENDAR_DAYS_2,    QKV_IDS_CALENDAR_DAYS_3,
        QKV_IDS_CALENDAR_WEEKS_1,   QKV_IDS_CALENDAR_WEEKS_2};
    m_ctrlSnoozeCombo.ResetContent();
    for (UINT nID : arTimes)
        m_ctrlSnoozeCombo.AddString(CQKVCalendarUtils::LoadResourceString(nID));
}

void CQKVCalendarRemindersDialog::SetCalendar(CQKVCalendarControl* pControl)
{
    // The old subscription, rows and reminders go before the new control is taken over, so nothing
    // of the previous calendar mixes with the new one. NULL detaches the dialog and leaves it
    // empty with its timers stopped.
    m_Sink.UnadviseAll();
    if (m_ctrlList.GetSafeHwnd())
        m_ctrlList.DeleteAllItems();
    m_reminders.RemoveAll();

    m_ptrControl = CQKVSmartPtrInternalT<CQKVCalendarControl>(pControl, TRUE);
    m_ptrManager = NULL;
    if (!pControl)
    {
        StopTimers();
        if (GetSafeHwnd())
        {
            UpdateControls();
            UpdateTitle();
        }
        return;
    }
    m_Sink.Advise(pControl->GetConnection(), QKV_NC_CALENDAR_REMINDERS, &CQKVCalendarRemindersDialog::OnReminders);
    // May be called before Create: UpdateFromManager then does nothing, and OnInitDialog repeats
    // it once the list exists.
    m_ptrManager = CQKVSmartPtrInternalT<CQKVCalendarRemindersManager>(pControl->GetRemindersManager(), TRUE);
    UpdateFromManager();
}

CString CQKVCalendarRemindersDialog::FormatDueIn(const COleDateTime& dtStart, const COleDateTime& dtNow)
{
    // Whole minutes, counted from the nearest second so that exact hours do not fall a minute short.
    long long nSeconds = llround(((DATE)dtStart - (DATE)dtNow) * 24.0 * 60.0 * 60.0);
    // The division drops the fraction toward zero. 90 seconds ahead gives 1 minute, 90 seconds
    // late gives -1 and is shown as one minute overdue, and 30 seconds late gives 0 and isn't
    // marked overdue yet.
    int nMinutes = (int)(nSeconds / 60);
    CString strText = CQKVCalendarUtils::FormatDuration(std::abs(nMinutes), TRUE);
    if (nMinutes < 0)
        strText += _T(" ") + CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_OVERDUE);
    return strText;
}

// Refills the reminders list from the manager: subject and due time per row, dropping reminders whose
// event is gone, keeping the selected row, and restarting the once-a-minute refresh of the due times.
void CQKVCalendarRemindersDialog::UpdateFromManager()
{
    if (!m_ptrManager || !m_ctrlList.GetSafeHwnd())
        return;
    CWaitCursor wait;

    m_ptrManager->GetActiveReminders(&m_reminders);
    COleDateTime dtNow = COleDateTime::GetCurrentTime();

    // Read before the rows are deleted. It is a position, not a reminder, so after a change the
    // same place is selected again, whichever reminder is there.
    int nSelected = GetSelectedRow();
    // Drawn once at the end, not after every row.
    m_ctrlList.SetRedraw(FALSE);
    m_ctrlList.DeleteAllItems();
    // Only reserves room for the rows; they are added by the loop.
    m_ctrlList.SetItemCount(m_reminders.GetCount());

    // A reminder whose event is gone leaves the collection too, so rows and reminders stay in step.
    for (int i = 0; i < m_reminders.GetCount();)
    {
        CQKVCalendarEventPtr ptrEvent = m_reminders.GetAt(i)->GetEvent();
        if (!ptrEvent)
        {
            // i stays as it is, because the next reminder has just moved into this slot.
            m_reminders.RemoveAt(i);
            continue;
        }
        int nRow = m_ctrlList.InsertItem(i, ptrEvent->GetSubject());
        m_ctrlList.SetItemText(nRow, 1, FormatDueIn(ptrEvent->GetStartTime(), dtNow));
        i++;
    }
    m_ctrlList.SetRedraw(TRUE);
    m_ctrlList.Invalidate();

    SelectItem(nSelected);
    UpdateControls();
    UpdateTitle();

    // A row-by-row pass in progress is dropped: its index belongs to the old list, and the new
    // rows have fresh texts. Setting the minute timer again restarts its interval.
    KillTimer(TIMERID_ROW);
    m_nRefreshRow = -1;
    SetTimer(TIMERID_MINUTE, MINUTE_INTERVAL, NULL);
}

// Each minute tick starts a pass that updates one row per tick of the faster timer, spreading the
// work over a long list. With three reminders the ticks update rows 0, 1 and 2, and the fourth
// finds index 3 past the end and stops the pass. A minute tick during a pass changes nothing.
void CQKVCalendarRemindersDialog::OnTimer(UINT_PTR nIDEvent)
{
    CDialog::OnTimer(nIDEvent);

    if (nIDEvent == TIMERID_MINUTE)
    {
        if (m_nRefreshRow < 0)
        {
            m_nRefreshRow = 0;
            SetTimer(TIMERID_ROW, ROW_INTERVAL, NULL);
        }
        return;
    }
    if (nIDEvent != TIMERID_ROW || !m_ptrManager || !m_ctrlList.GetSafeHwnd())
        return;

    if (m_nRefreshRow >= 0 && m_nRefreshRow < m_reminders.GetCount())
    {
        // The row's own reminder, so the text never lands on another's row; an event gone meanwhile
        // has the list rebuilt.
        CQKVCalendarEventPtr ptrEvent = m_reminders.GetAt(m_nRefreshRow)->GetEvent();
        if (!ptrEvent)
        {
            // This also resets m_nRefreshRow and stops the row timer, so the pass must not
            // continue afterwards.
            UpdateFromManager();
            return;
        }
        m_ctrlList.SetItemText(m_nRefreshRow, 1, FormatDueIn(ptrEvent->GetStartTime(), COleDateTime::GetCurrentTime()));
        m_nRefreshRow++;
        return;
    }
    m_nRefreshRow = -1;
    KillTimer(TIMERID_ROW);
}

void CQKVCalendarRemindersDialog::StopTimers()
{
    if (GetSafeHwnd())
    {
        KillTimer(TIMERID_MINUTE);
        KillTimer(TIMERID_ROW);
    }
    // -1 means that no pass is running; any other value would keep the next minute tick from
    // starting one.
    m_nRefreshRow = -1;
}

int CQKVCalendarRemindersDialog::GetSelectedRow() const
{
    if (!m_ctrlList.GetSafeHwnd())
        return -1;
    // The row must have both focus and selection, which is why SelectItem sets both.
    return m_ctrlList.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
}

CQKVCalendarReminder* CQKVCalendarRemindersDialog::GetSelectedReminder()
{
    int nRow = GetSelectedRow();
    // The range is checked because list and collection are changed one after the other, and a list
    // notification in between can meet a row without a reminder.
    return nRow >= 0 && nRow < m_reminders.GetCount() ? m_reminders.GetAt(nRow) : NULL;
}

void CQKVCalendarRemindersDialog::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    // There are three cases: nothing selected gives a hint that depends on whether the list has
    // rows, a reminder with an event gives subject and start, and a reminder whose event is gone
    // gives an empty description and disabled buttons.
    CQKVCalendarReminder* pReminder = GetSelectedReminder();
    CQKVCalendarEventPtr ptrEvent = pReminder ? pReminder->GetEvent() : CQKVCalendarEventPtr();

    CString strDescription;
    if (!pReminder)
    {
        strDescription = CQKVCalendarUtils::LoadResourceString(m_ctrlList.GetItemCount() > 0
                                                                   ? QKV_IDS_CALENDAR_SEL_0_RMD
                                                                   : QKV_IDS_CALENDAR_NO_REMINDERS);
    }
    else if (ptrEvent)
    {
        SYSTEMTIME st = {};
        ptrEvent->GetStartTime().GetAsSystemTime(st);
        CString strDate = CQKVCalendarUtils::FormatSystemDate(st, CQKVCalendarUtils::GetLocaleString(LOCALE_SLONGDATE, 81));
        CString strTime = CQKVCalendarUtils::FormatSystemTime(st, CQKVCalendarUtils::GetLocaleShortTimeFormat());
        strDescription.Format(_T("%s \n\n%s: %s %s"), (LPCTSTR)ptrEvent->GetSubject(),
                              (LPCTSTR)CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_START_TIME),
                              (LPCTSTR)strDate, (LPCTSTR)strTime);
    }
    m_ctrlDescription.SetWindowText(strDescription);
    // Sets the snooze time back to 15 minutes, so a typed time lasts only until the selection or
    // the list changes again.
    m_ctrlSnoozeCombo.SetWindowText(CQKVCalendarUtils::FormatDuration(15, FALSE));

    BOOL bReminder = ptrEvent != NULL;
    m_ctrlSnoozeCombo.EnableWindow(bReminder);
    m_btnSnooze.EnableWindow(bReminder);
    m_btnDismiss.EnableWindow(bReminder);
    // Needs rows but no selection, unlike the other buttons.
    m_btnDismissAll.EnableWindow(m_ctrlList.GetItemCount() > 0);
    m_btnOpenItem.EnableWindow(bReminder && m_ptrControl);
}

void CQKVCalendarRemindersDialog::SelectItem(int nItem)
{
    int nCount = m_ctrlList.GetItemCount();
    if (nItem < 0 || nCount == 0)
        return;
    // After the last of five rows is removed, index 4 is limited to 3, so the new last row is
    // selected. A negative index, meaning no selection before, leaves none.
    nItem = std::min(nItem, nCount - 1);
    m_ctrlList.SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_ctrlList.EnsureVisible(nItem, FALSE);
}

void CQKVCalendarRemindersDialog::UpdateTitle()
{
    CString strTitle;
    // The resource string is a format that takes the number of rows. There is no window test here,
    // so callers make sure that the dialog exists.
    strTitle.Format(CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_REMINDERS), m_ctrlList.GetItemCount());
    SetWindowText(strTitle);
}

BOOL CQKVCalendarRemindersDialog::RemoveReminder(CQKVCalendarReminder* pReminder)
{
    int nIndex = m_reminders.Find(pReminder);
    // FALSE tells OnReminders that the row could not be removed singly, and it then refills the
    // whole list.
    if (nIndex < 0 || nIndex >= m_ctrlList.GetItemCount())
        return FALSE;
    m_ctrlList.DeleteItem(nIndex);
    m_reminders.RemoveAt(nIndex);
    // Needed besides SelectItem: when the last reminder has gone, SelectItem returns at once and
    // no list notification would update the controls.
    UpdateControls();
    SelectItem(nIndex);
    UpdateTitle();
    return TRUE;
}

// Follows the reminders manager: monitoring started or stopped fills or empties the dialog, fired
// reminders refresh it and bring it to the top without taking the focus, snoozed or dismissed ones leave
// it. The dialog hides when no reminder is left.
void CQKVCalendarRemindersDialog::OnReminders(QKV_NOTIFY_CODE, WPARAM wParam, LPARAM lParam)
{
    switch (wParam)
    {
    case qkvCalendarRemindersMonitoringStarted:
        // The manager is fetched again because the stop case below releases it.
        m_ptrManager = CQKVSmartPtrInternalT<CQKVCalendarRemindersManager>(
            m_ptrControl ? m_ptrControl->GetRemindersManager() : NULL, TRUE);
        UpdateFromManager();
        break;
    case qkvCalendarRemindersMonitoringStopped:
        if (m_ctrlList.GetSafeHwnd())
            m_ctrlList.DeleteAllItems();
        m_reminders.RemoveAll();
        UpdateControls();
        if (GetSafeHwnd())
            UpdateTitle();
        StopTimers();
        m_ptrManager = NULL;
        break;
    case qkvCalendarRemindersFire:
    case qkvCalendarReminderDismissedAll:
        UpdateFromManager();
        // Shown above the program's other windows, not activated: a plain show keeps the place in the
        // z-order that the hidden window had, often behind the frame or another window.
        if (m_bAutoPopup && m_ptrManager && m_ptrManager->GetActiveRemindersCount() > 0 && GetSafeHwnd() &&
            m_reminders.GetCount() > 0)
            SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        break;
    case qkvCalendarReminderSnoozed:
    case qkvCalendarReminderDismissed:
        // Normally only one row is taken out, which keeps the others and a running refresh pass.
        if (!RemoveReminder((CQKVCalendarReminder*)lParam))
            UpdateFromManager();
        break;
    }
    // Checked after every notification, so the window also disappears when monitoring stops.
    if (GetSafeHwnd() && m_reminders.GetCount() == 0)
        ShowWindow(SW_HIDE);
}

void CQKVCalendarRemindersDialog::OnOK()
{
    // IDOK snoozes instead of closing; the base OnOK isn't called, so the window stays open for
    // the remaining reminders.
    OnSnooze();
}

void CQKVCalendarRemindersDialog::OnSnooze()
{
    CQKVCalendarReminder* pReminder = GetSelectedReminder();
    if (!pReminder)
        return;
    CString strText;
    m_ctrlSnoozeCombo.GetWindowText(strText);
    int nMinutes = CQKVCalendarUtils::ParseDuration(strText);
    // Text that is no duration is refused, and so are zero and negative values; one minute is the
    // shortest snooze. The dialog keeps the reminder selected for another try.
    if (nMinutes == QKV_CALENDAR_NO_DURATION || nMinutes < 1)
    {
        m_ctrlSnoozeCombo.SetFocus();
        QKVGetResourceManager()->ShowMessageBoxById(QKV_IDS_CALENDAR_WRONG_VALUE, MB_OK);
        return;
    }
    // Snoozing can come back through OnReminders, which takes the reminder out of m_reminders, so
    // this local pointer holds it until the call has returned.
    CQKVSmartPtrInternalT<CQKVCalendarReminder> hold(pReminder, TRUE);
    pReminder->Snooze(nMinutes);
}

void CQKVCalendarRemindersDialog::OnDismiss()
{
    CQKVCalendarReminder* pReminder = GetSelectedReminder();
    if (!pReminder)
        return;
    CQKVSmartPtrInternalT<CQKVCalendarReminder> hold(pReminder, TRUE);
    pReminder->Dismiss();
}

void CQKVCalendarRemindersDialog::OnDismissAll()
{
    if (!m_ptrManager)
        return;
    CWaitCursor wait;
    // No row is touched here; the list is refilled when the notification for all dismissed
    // reminders arrives.
    m_ptrManager->DismissAll();
}

void CQKVCalendarRemindersDialog::OnOpenItem()
{
    CQKVCalendarReminder* pReminder = GetSelectedReminder();
    if (!m_ptrControl || !pReminder)
        return;
    // The event has its own smart pointer because timers and notifications go on during the modal
    // dialog and can change m_reminders. The reminder itself isn't used after this line.
    CQKVCalendarEventPtr ptrEvent = pReminder->GetEvent();
    if (!ptrEvent)
        return;
    CQKVCalendarEventPropertiesDlg dlg(m_ptrControl, FALSE, this, ptrEvent, QKV_IDD_CALENDAR_EVENT_PROPERTIES,
                                       COleDateTime::GetCurrentTime());
    dlg.DoModal();
}

void CQKVCalendarRemindersDialog::OnListItemChanged(NMHDR*, LRESULT* pResult)
{
    // One click can send several of these, for the row losing the selection and the row gaining
    // it, so UpdateControls has to bear repeated calls.
    UpdateControls();
    *pResult = 0;
}

void CQKVCalendarRemindersDialog::OnListDblClick(NMHDR*, LRESULT* pResult)
{
    if (m_ptrControl)
        OnOpenItem();
    *pResult = 0;
}

void CQKVCalendarRemindersDialog::SetShowInTaskBar(BOOL bShow)
{
    // The negations reduce both values to 0 or 1, so two different nonzero values don't count as a
    // change.
    BOOL bChanged = !m_bShowInTaskBar != !bShow;
    m_bShowInTaskBar = bShow;
    // Without a window only the wish is stored, and Create applies it.
    if (!GetSafeHwnd())
        return;
    // The taskbar notices the style only while the window is hidden.
    BOOL bVisible = IsWindowVisible();
    if (bChanged)
        ShowWindow(SW_HIDE);
    ModifyStyleEx(bShow ? 0 : WS_EX_APPWINDOW, bShow ? WS_EX_APPWINDOW : 0);
    // Shown again only if it was visible before, so changing the setting never pops up a hidden
    // dialog.
    if (bChanged && bVisible)
        ShowWindow(SW_SHOWNORMAL);
}
