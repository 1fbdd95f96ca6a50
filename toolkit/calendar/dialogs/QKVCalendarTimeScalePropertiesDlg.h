// The "Time Zone" dialog of the day view's time scales: the main scale's caption beside the system's
// current zone (shown, not changed), and the second scale with its caption, its zone from the
// system's list and whether that zone shifts for daylight saving.
//
// The dialog edits its public members only; the caller fills them from the calendar options and
// copies them back after OK.
#pragma once

#include "calendar/model/QKVCalendarTimeZone.h"

#include <framework/Controls.h>
#include <framework/Dialog.h>

class CQKVCalendarTimeScalePropertiesDlg : public CDialog
{
public:
    // The template comes from the toolkit's resources; the second zone starts as the system's.
    explicit CQKVCalendarTimeScalePropertiesDlg(CWnd* pParent = NULL, UINT nIDTemplate = 9084);
    virtual ~CQKVCalendarTimeScalePropertiesDlg();

    CString m_strScaleLabel;
    BOOL m_bShowScale2;
    CString m_strScale2Label;
    // With the daylight-saving switch off, OK stores the zone with both biases 0.
    TIME_ZONE_INFORMATION m_tziScale2;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnShowScale2Changed();
    afx_msg void OnScale2ZoneChanged();
    DECLARE_MESSAGE_MAP()

    // The zone of the second combo box's selection; NULL without one.
    CQKVCalendarTimeZone* GetSelectedScale2Zone();

    CEdit m_edtScaleLabel;
    CComboBox m_cmbScaleTimeZone;
    CButton m_btnScaleAdjustDst;
    CEdit m_edtScale2Label;
    CComboBox m_cmbScale2TimeZone;
    CButton m_btnScale2AdjustDst;
    BOOL m_bScale2AdjustDst;
    CQKVCalendarTimeZones m_tzList;
};
