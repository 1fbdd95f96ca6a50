// The options bar: the calendar options a user most often changes, applied at once to the calendar
// control of the main frame's active view, and kept in step with it through its notifications.
#pragma once

#include <framework/Controls.h>
#include <framework/DialogBar.h>

#include "common/QKVNotifyConnection.h"

class CQKVCalendarControl;

class COptionsDialogBar : public CDialogBar
{
public:
    COptionsDialogBar();
    ~COptionsDialogBar() override;

    // Subscribes to the shown control's view and scale changes and reads the control into the bar.
    void AdviseToCalendar();
    void UnadviseCalendar();
    // Reads the control into the bar; sends nothing back.
    void UpdateControls();
    // After the application switched views: the bar's week (2) or month (3) settings go to that view.
    void ApplyViewOptions(int nViewType);

    // The calendar control of the main frame's active view, or NULL.
    static CQKVCalendarControl* AFX_CDECL GetCalendarCtrl();

protected:
    afx_msg LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnWorkWeekDay();
    afx_msg void OnFirstDayOfWeekChanged();
    afx_msg void OnStartTimeChanged();
    afx_msg void OnEndTimeChanged();
    afx_msg void OnTimeScaleChanged();
    afx_msg void OnScaleTimeChanged();
    afx_msg void OnWeekShowTimeAsClocks();
    afx_msg void OnWeekShowEndTime();
    afx_msg void OnMonthShowTimeAsClocks();
    afx_msg void OnMonthShowEndTime();
    afx_msg void OnCompressWeekendDays();
    afx_msg void OnWeeksCountChanged();
    afx_msg void OnToolTipsChanged();
    afx_msg void OnCompactEvents();
    DECLARE_MESSAGE_MAP()

    void OnScaleIntervalChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    void OnCalendarViewChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);

private:
    void Populate();
    // Fills the calendar's view again, or, while ApplyViewOptions applies several settings, once after them.
    void PopulateCalendar(CQKVCalendarControl* pControl);
    void ApplyViewSettings(int nViewType);
    void RefreshWorkWeek();
    // Places the work-week boxes from their measured texts.
    void LayOutWorkDays();
    // Selects the entry whose item data is dwData; FALSE when there is none.
    static BOOL SelectByData(CComboBox& wndCombo, DWORD_PTR dwData);
    static int HalfHourIndex(int nHour, int nMinute) { return nHour * 2 + (nMinute != 0 ? 1 : 0); }
    // The entry of a scale time; the end of the day (24:00) is the last entry.
    static int HalfHourIndex(const COleDateTime& dtTime);

    CButton m_btnWorkDays[7];   // Sunday first
    CComboBox m_cmbFirstDay, m_cmbStartTime, m_cmbEndTime, m_cmbTimeScale, m_cmbMinScale, m_cmbMaxScale,
        m_cmbWeeksCount, m_cmbToolTips;
    CButton m_chkWeekClocks, m_chkWeekEndTime, m_chkMonthClocks, m_chkMonthEndTime, m_chkCompress, m_chkCompact;
    BOOL m_bBound;
    // A weeks count was chosen while no month view showed: it is the month view's when one comes.
    BOOL m_bWeeksCountPending;
    BOOL m_bApplyingViewOptions;
    BOOL m_bPopulateWanted;
    QKV_DECLARE_NOTIFY_SINK(COptionsDialogBar, m_Sink);
};
