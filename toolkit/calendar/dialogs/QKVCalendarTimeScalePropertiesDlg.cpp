/*
 * Lets the user edit a second time scale while the machine's own zone is displayed greyed out
 * beside it. Opening loads the system's zone list, fills the second combo box and preselects the
 * stored zone; the two change handlers then keep the enabled state of the second scale's controls
 * in step with its check box and zone. The result reaches the public members only through the data
 * exchange and the OK handler, which writes the zone back when the second scale is shown.
 */
#include "calendar/dialogs/QKVCalendarTimeScalePropertiesDlg.h"

#include "common/QKVResourceManager.h"

#include "QKVCalendarResource.h"

namespace
{
BOOL ObservesDaylightSaving(const TIME_ZONE_INFORMATION& tzi)
{
    // Windows marks a zone without clock changes by a transition month of 0.
    return tzi.StandardDate.wMonth != 0 || tzi.DaylightDate.wMonth != 0;
}

BOOL HasBias(const TIME_ZONE_INFORMATION& tzi)
{
    // OnOK clears both biases when the adjustment is switched off, so a stored zone with nonzero
    // biases means the switch was on.
    return tzi.StandardBias != 0 || tzi.DaylightBias != 0;
}
} // namespace

BEGIN_MESSAGE_MAP(CQKVCalendarTimeScalePropertiesDlg, CDialog)
    ON_BN_CLICKED(QKV_IDC_CALENDAR_SHOW_SCALE2, OnShowScale2Changed)
    ON_CBN_SELCHANGE(QKV_IDC_CALENDAR_SCALE2_TIMEZONE, OnScale2ZoneChanged)
END_MESSAGE_MAP()

CQKVCalendarTimeScalePropertiesDlg::CQKVCalendarTimeScalePropertiesDlg(CWnd* pParent, UINT nIDTemplate)
    : m_bShowScale2(FALSE), m_bScale2AdjustDst(FALSE)
{
    InitModalIndirect(QKVGetResourceManager()->LoadDialogTemplate(nIDTemplate), pParent);
    ZeroMemory(&m_tziScale2, sizeof(m_tziScale2));
    ::GetTimeZoneInformation(&m_tziScale2);
}

CQKVCalendarTimeScalePropertiesDlg::~CQKVCalendarTimeScalePropertiesDlg()
{
}

void CQKVCalendarTimeScalePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, QKV_IDC_CALENDAR_SCALE_LABEL, m_strScaleLabel);
    DDX_Text(pDX, QKV_IDC_CALENDAR_SCALE2_LABEL, m_strScale2Label);
    DDX_Check(pDX, QKV_IDC_CALENDAR_SHOW_SCALE2, m_bShowScale2);
    DDX_Check(pDX, QKV_IDC_CALENDAR_SCALE2_ADJUST_DST, m_bScale2AdjustDst);
    DDX_Control(pDX, QKV_IDC_CALENDAR_SCALE_LABEL, m_edtScaleLabel);
    DDX_Control(pDX, QKV_IDC_CALENDAR_SCALE2_LABEL, m_edtScale2Label);
    DDX_Control(pDX, QKV_IDC_CALENDAR_SCALE_TIMEZONE, m_cmbScaleTimeZone);
    DDX_Control(pDX, QKV_IDC_CALENDAR_SCALE2_TIMEZONE, m_cmbScale2TimeZone);
    DDX_Control(pDX, QKV_IDC_CALENDAR_SCALE_ADJUST_DST, m_btnScaleAdjustDst);
    DDX_Control(pDX, QKV_IDC_CALENDAR_SCALE2_ADJUST_DST, m_btnScale2AdjustDst);
}

BOOL CQKVCalendarTimeScalePropertiesDlg::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the control members to their
    // windows; they cannot be used before it.
    CDialog::OnInitDialog();
    // Without the system's list both zone boxes stay empty.
    if (!m_tzList.InitFromRegistry())
        return TRUE;

    TIME_ZONE_INFORMATION tziCurrent;
    if (::GetTimeZoneInformation(&tziCurrent) != TIME_ZONE_ID_INVALID)
    {
        if (CQKVCalendarTimeZone* pZone = m_tzList.Find(&tziCurrent))
            m_cmbScaleTimeZone.SetWindowText(pZone->GetDisplayString());
        m_btnScaleAdjustDst.SetCheck(HasBias(tziCurrent) ? BST_CHECKED : BST_UNCHECKED);
        m_cmbScaleTimeZone.EnableWindow(FALSE);
        m_btnScaleAdjustDst.EnableWindow(FALSE);
    }

    // The second zone is found by its standard name; one the list lacks selects the first item.
    int nSelect = -1;
    for (int i = 0; i < m_tzList.GetCount(); i++)
    {
        CQKVCalendarTimeZone* pZone = m_tzList.GetAt(i);
        int nItem = m_cmbScale2TimeZone.AddString(pZone->GetDisplayString());
        m_cmbScale2TimeZone.SetItemDataPtr(nItem, pZone);
        if (nSelect < 0 && pZone->IsEqual(&m_tziScale2))
            nSelect = nItem;
    }
    if (nSelect < 0)
        nSelect = 0;
    m_cmbScale2TimeZone.SetCurSel(nSelect);

    // The flag must reach the check box before OnShowScale2Changed, which starts by reading the
    // controls back and would otherwise overwrite it with the unticked state.
    m_bScale2AdjustDst = HasBias(m_tziScale2);
    UpdateData(FALSE);
    OnShowScale2Changed();
    return TRUE;
}

CQKVCalendarTimeZone* CQKVCalendarTimeScalePropertiesDlg::GetSelectedScale2Zone()
{
    int nItem = m_cmbScale2TimeZone.GetCurSel();
    if (nItem < 0)
        return NULL;
    return static_cast<CQKVCalendarTimeZone*>(m_cmbScale2TimeZone.GetItemDataPtr(nItem));
}

void CQKVCalendarTimeScalePropertiesDlg::OnShowScale2Changed()
{
    UpdateData(TRUE);
    m_edtScale2Label.EnableWindow(m_bShowScale2);
    m_cmbScale2TimeZone.EnableWindow(m_bShowScale2);
    m_btnScale2AdjustDst.EnableWindow(m_bShowScale2);
    // This comes after the enabling above because the zone may disable the daylight-saving box
    // again.
    if (m_bShowScale2)
        OnScale2ZoneChanged();
}

void CQKVCalendarTimeScalePropertiesDlg::OnScale2ZoneChanged()
{
    CQKVCalendarTimeZone* pZone = GetSelectedScale2Zone();
    if (!pZone)
        return;
    // A zone without daylight-saving rules has nothing to adjust.
    if (ObservesDaylightSaving(pZone->GetTimeZoneInfo()))
        m_btnScale2AdjustDst.EnableWindow(TRUE);
    else
    {
        m_btnScale2AdjustDst.EnableWindow(FALSE);
        // The tick is not restored when the user moves on to a zone that has daylight saving.
        m_btnScale2AdjustDst.SetCheck(BST_UNCHECKED);
    }
}

void CQKVCalendarTimeScalePropertiesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // With the second scale hidden, m_tziScale2 keeps the value the caller gave it.
    if (m_bShowScale2)
    {
        if (CQKVCalendarTimeZone* pZone = GetSelectedScale2Zone())
            m_tziScale2 = pZone->GetTimeZoneInfo();
        // A zone with a DaylightBias of -60 is stored with 0, and the next opening shows the box
        // unticked.
        if (!m_bScale2AdjustDst)
            m_tziScale2.StandardBias = m_tziScale2.DaylightBias = 0;
    }
    CDialog::OnOK();
}
