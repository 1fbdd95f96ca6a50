// The dialog in which one event is created or edited: subject, location, start and end, all-day,
// reminder, schedule, label or categories, busy status, private and meeting flags, body, and (through
// its own dialog) the recurrence. On OK the fields go into the event, which its data provider adds or
// changes, and the calendar control shows its view again. Nothing reaches the provider before OK; a
// provider that refuses the event leaves the dialog open with the entry still in it.
#pragma once

#include <framework/Controls.h>
#include <framework/Dialog.h>
#include <framework/OleDateTime.h>

#include "calendar/dialogs/QKVCalendarEventCheckBox.h"
#include "calendar/dialogs/QKVCalendarEventComboBoxes.h"
#include "common/QKVSmartPtr.h"

#include "QKVResource.h"

class CQKVCalendarControl;
class CQKVCalendarEvent;

class CQKVCalendarEventPropertiesDlg : public CDialog
{
public:
    // An existing event is edited in place (bAddEvent FALSE); with no event and bAddEvent TRUE the
    // dialog makes a new one through the control's provider, from the view's selection or, without
    // one, at dtInitialStart (now, when that lies within 30 seconds of now) for one hour.
    CQKVCalendarEventPropertiesDlg(CQKVCalendarControl* pControl, BOOL bAddEvent, CWnd* pParent = NULL,
                                   CQKVCalendarEvent* pEditingEvent = NULL,
                                   UINT nIDTemplate = QKV_IDD_CALENDAR_EVENT_PROPERTIES,
                                   COleDateTime dtInitialStart = COleDateTime::GetCurrentTime());
    virtual ~CQKVCalendarEventPropertiesDlg();

    // The event the dialog writes into (a copy of the series' master once the series was chosen, or
    // the event the recurrence dialog returned).
    CQKVCalendarEvent* GetEditingEvent() const { return m_ptrEditingEvent; }

    // TRUE while start and end can be edited here (not the whole series). Before DoModal: the preset
    // answer of the occurrence-or-series question (TRUE this occurrence).
    BOOL m_bOccurrence;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    virtual void UpdateControlsFromEvent();
    virtual void UpdateControlsState();
    virtual void InitReminderComboBox();
    virtual void InitBusyStatusCombo();
    virtual CString LoadString(UINT nID);

public:
    // Moves dtEnd to its own date plus nDays; a negative count never moves it before dtStart's date.
    virtual void AddEndDate(const COleDateTime& dtStart, COleDateTime& dtEnd, int nDays);

protected:
    // While a series hides the start and end rows, the all-day box takes the start row's left end and
    // everything below the end row moves up by a row, the dialog shrinking with it; back when shown again.
    virtual void LayoutTimeRows(BOOL bShown);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnAllDayEventClick();
    afx_msg void OnReminderClick();
    afx_msg void OnRecurrenceClick();
    afx_msg void OnStartDateChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnStartTimeChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndDateChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndTimeChange(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    // One date-time change: nothing when the picker shows the member's value (the date alone for the
    // date pickers), else the rule for the control keeps the start no later than the end.
    void OnDateTimeChange(int nIDCtrl, NMHDR* pNMHDR, LRESULT* pResult);

    CQKVSmartPtrInternalT<CQKVCalendarEvent> m_ptrEditingEvent;
    CQKVCalendarControl* m_pControl;
    BOOL m_bAddEvent;

    CString m_strSubject;
    CString m_strLocation;
    CString m_strBody;
    COleDateTime m_dtStartDate;
    COleDateTime m_dtStartTime;
    COleDateTime m_dtEndDate;
    COleDateTime m_dtEndTime;
    int m_nBusyStatus;
    int m_bAllDayEvent;
    int m_bPrivate;
    int m_bMeeting;
    int m_bReminder;
    // -1: the all-day flag comes from the event; 0 or 1: from the selection a new event was made of.
    int m_nAllDayEventSet;
    BOOL m_bCategoriesEnabled;

    CQKVCalendarEventCategoryComboBox m_ctrlCategories;
    CQKVCalendarEventLabelComboBox m_ctrlLabelCombo;
    CComboBox m_ctrlReminderCombo;
    CComboBox m_ctrlBusyStatusCombo;
    CComboBox m_ctrlScheduleCombo;
    CStatic m_ctrlScheduleLabel;
    CQKVCalendarEventCheckBox m_ctrlAllDay;
    // The rows as the template lays them out; a series closes the gap they leave.
    BOOL m_bTimeRowsShown;
    CRect m_rcAllDayShown;
};
