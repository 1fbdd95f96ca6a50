// The modeless "Reminders" window: lists the reminders of a calendar control that have fallen due,
// follows the control's reminders manager through its notification, pops up when reminders fall due
// and hides when none are left. The user dismisses one or all, snoozes one, or opens its event. The
// "Due In" column is refreshed every minute, one row per 70-ms tick so a long list never stalls.
// Row i of the list always shows reminder i of the collection (reminders whose event is gone are
// left out of both), so the buttons act on the reminder the user sees.
#pragma once

#include <framework/Controls.h>
#include <framework/CtrlCommon.h>
#include <framework/Dialog.h>

#include "calendar/control/QKVCalendarRemindersManager.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVSmartPtr.h"

#include "QKVResource.h"

class CQKVCalendarControl;

class CQKVCalendarRemindersDialog : public CDialog
{
public:
    enum { TIMERID_MINUTE = 1, TIMERID_ROW = 2 };
    enum { MINUTE_INTERVAL = 60000, ROW_INTERVAL = 70 };

    explicit CQKVCalendarRemindersDialog(CWnd* pParent = NULL, UINT nIDTemplate = QKV_IDD_CALENDAR_REMINDERS);
    virtual ~CQKVCalendarRemindersDialog();

    // The hidden modeless window, from the template the resource manager gives (the template-name
    // forms of the base are hidden: the template is fixed at construction).
    virtual BOOL Create(CWnd* pParent = NULL);
    // Follows the control's reminders (NULL: none).
    virtual void SetCalendar(CQKVCalendarControl* pControl);
    // The list rebuilt from the manager's active reminders (with a manager and a window only).
    virtual void UpdateFromManager();
    virtual void ReleaseCalendar() { SetCalendar(NULL); }

    virtual BOOL IsShowInTaskBar() const { return m_bShowInTaskBar; }
    virtual void SetShowInTaskBar(BOOL bShow);
    virtual BOOL IsAutoPopup() const { return m_bAutoPopup; }
    virtual void SetAutoPopup(BOOL bPopup) { m_bAutoPopup = bPopup; }

    // The reminders shown; row i is reminder i.
    CQKVCalendarReminders* GetReminders() { return &m_reminders; }
    // The "Due In" text for an event starting at dtStart, seen at dtNow.
    static CString FormatDueIn(const COleDateTime& dtStart, const COleDateTime& dtNow);

protected:
    // The manager's notification: wParam is the action, lParam the reminder for snooze and dismiss.
    virtual void OnReminders(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void InitSnoozeComboBox();
    virtual void UpdateControls();
    virtual void SelectItem(int nItem);
    virtual void UpdateTitle();
    // Takes the reminder's row and entry away; FALSE when it is not shown.
    virtual BOOL RemoveReminder(CQKVCalendarReminder* pReminder);

    // The reminder of the selected row, or NULL.
    CQKVCalendarReminder* GetSelectedReminder();
    int GetSelectedRow() const;
    void StopTimers();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnSnooze();
    afx_msg void OnDismiss();
    afx_msg void OnDismissAll();
    afx_msg void OnOpenItem();
    afx_msg void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    CQKVSmartPtrInternalT<CQKVCalendarRemindersManager> m_ptrManager;
    CQKVCalendarReminders m_reminders;
    CQKVSmartPtrInternalT<CQKVCalendarControl> m_ptrControl;
    int m_nRefreshRow;   // the next row the row-by-row refresh updates; -1 when none runs
    QKV_DECLARE_NOTIFY_SINK(CQKVCalendarRemindersDialog, m_Sink);

    CListCtrl m_ctrlList;
    CStatic m_ctrlDescription;
    CComboBox m_ctrlSnoozeCombo;
    CButton m_btnSnooze;
    CButton m_btnDismiss;
    CButton m_btnDismissAll;
    CButton m_btnOpenItem;

    BOOL m_bShowInTaskBar;
    BOOL m_bAutoPopup;
    UINT m_nIDTemplate;
};
