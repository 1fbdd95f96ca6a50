// The recurrence rule of one recurring event: the time and length of the occurrences, the kind of
// repetition (daily, weekly, monthly, yearly, each with its options) and the range (first date and
// end). The dialog edits a copy of the master's pattern and hands it to the event on OK; it never talks
// to the data provider. "Remove recurrence" turns the series back into one event (result 103).
//
// Start, end and duration stay consistent through one-shot 100 ms timers: 1 after the start changed,
// 2 after the end, 4 after the duration.
#pragma once

#include <framework/Controls.h>
#include <framework/Dialog.h>
#include <framework/OleDateTime.h>

#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "common/QKVSmartPtr.h"

#include "QKVResource.h"

class CQKVCalendarEvent;

// DoModal's answer after the recurrence was removed from the event.
#define QKV_CALENDAR_RECURRENCE_REMOVED 103

class CQKVCalendarEventRecurrenceDlg : public CDialog
{
public:
    enum
    {
        TIMERID_START_CHANGED = 1,
        TIMERID_END_CHANGED = 2,
        TIMERID_DURATION_CHANGED = 4,
        CHANGE_TIMEOUT = 100,
    };

    // The event must be a recurring master.
    CQKVCalendarEventRecurrenceDlg(CQKVCalendarEvent* pMasterEvent, CWnd* pParent = NULL,
                                   UINT nIDTemplate = QKV_IDD_CALENDAR_RECURRENCE_PROPERTIES);
    virtual ~CQKVCalendarEventRecurrenceDlg();

    // The working copy of the pattern.
    CQKVCalendarRecurrencePattern* GetPattern() const { return m_ptrPattern; }

    // The pictures the event dialogs show times and dates in, so that both show them alike: the locale's
    // short pictures with hours, months and days in two digits. The date-time picker draws a one-digit field
    // as wide as two digits, a blank beside the digit ("8 :30 AM", "2 / 1 /2027").
    static CString GetTimePicture();
    static CString GetDatePicture();

    // Set by the opener when the pattern was made just now: "Remove recurrence" stays disabled.
    BOOL m_bDisableRemove;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    virtual void InitStartEndTimeCombos();
    virtual void InitDurationCombo();
    virtual void InitDayOfWeekCombo(CComboBox* pCombo);
    virtual void InitMonthCombo(CComboBox* pCombo);
    virtual void InitWhichDayCombo(CComboBox* pCombo);
    virtual void ShowWrongValue(CWnd* pWnd);
    virtual void ShowRangeError(int nID, int nMin, int nMax);
    virtual void MoveControls();
    virtual void AddStringResourceItem(CComboBox* pCombo, UINT nStringID, DWORD_PTR dwData);
    virtual void AddLocaleItem(CComboBox* pCombo, LCTYPE lcItem, DWORD_PTR dwData);
    virtual void SetStartChangedTimer();
    virtual void OnStartChanged();
    virtual void SetEndChangedTimer();
    virtual void OnEndChanged();
    virtual void SetDurationChangedTimer();
    virtual void OnDurationChanged();
    // Minutes since midnight of the combo's text; -1 when it is not a time.
    virtual int GetTimeFromCombo(CComboBox* pCombo);
    // Minutes of the duration text; QKV_CALENDAR_NO_DURATION when it holds no number.
    virtual int GetDurationFromCombo();
    virtual void ShowItem(int nID, BOOL bShow);
    virtual void MoveItem(int nID, int nOffset);
    // The item's screen rectangle; empty when there is no such item.
    virtual CRect GetItemRect(int nID);

    afx_msg void OnPatternType(UINT nID);
    afx_msg void OnRemoveRecurrence();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnStartComboChanged();
    afx_msg void OnStartComboEdited();
    afx_msg void OnEndComboChanged();
    afx_msg void OnEndComboEdited();
    afx_msg void OnDurationComboChanged();
    afx_msg void OnDurationComboEdited();
    DECLARE_MESSAGE_MAP()

    // Selects the first item whose data equals nData (bAnyBit: shares a bit with it); nothing when none.
    static void SelectItemByData(CComboBox& combo, DWORD_PTR nData, BOOL bAnyBit);
    // The options record of the checked kind; FALSE (after the message) when a value is out of range.
    BOOL ReadOptions(QKV_CALENDAR_PATTERN_OPTIONS& options);
    // Writes the time of day into the end combo's text.
    void ShowEndTime();
    static COleDateTime TimeOfDayValue(int nMinutes);

    CQKVSmartPtrInternalT<CQKVCalendarEvent> m_ptrEvent;
    CQKVCalendarRecurrencePatternPtr m_ptrPattern;

    COleDateTime m_dtStart;
    COleDateTime m_dtEnd;
    COleDateTime m_dtPatternStartDate;
    COleDateTime m_dtEndByDate;

    CComboBox m_wndStartCombo;
    CComboBox m_wndEndCombo;
    CComboBox m_wndDurationCombo;

    int m_nOccurNum;
    int m_nDayInterval;
    int m_nWeeklyInterval;
    int m_bMonday;
    int m_bTuesday;
    int m_bWednesday;
    int m_bThursday;
    int m_bFriday;
    int m_bSaturday;
    int m_bSunday;
    int m_nMonthDate;
    int m_nMonthInterval;
    int m_nMonthNthInterval;
    CComboBox m_wndMonthNthWeekday;
    CComboBox m_wndMonthNthWhich;
    int m_nYearDate;
    CComboBox m_wndYearMonth;
    CComboBox m_wndYearNthMonth;
    CComboBox m_wndYearNthWhich;
    CComboBox m_wndYearNthWeekday;
};
