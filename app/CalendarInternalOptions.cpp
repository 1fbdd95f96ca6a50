/*
 * Lets the user choose the cache mode of one data provider. OnInitDialog lists three modes with
 * their numbers as item data and selects the current one, and OnOK passes the selected number back
 * to the provider. For a provider of type 1 the choice and the OK button are greyed and a message
 * says why.
 */
#include "CalendarInternalOptions.h"

#include "resource.h"

#include "calendar/providers/QKVCalendarData.h"

CCalendarInternalOptions::CCalendarInternalOptions(CQKVCalendarData* pDataProvider, CWnd* pParent)
    : CDialog(IDD_INTERNAL_OPTIONS, pParent), m_pDataProvider(pDataProvider)
{
}

BOOL CCalendarInternalOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_pDataProvider)
        return FALSE;
    m_cmbCacheMode.SubclassDlgItem(IDC_CACHE_MODE, this);
    m_wndMessage.SubclassDlgItem(IDC_CACHE_MESSAGE, this);
    const int nType = m_pDataProvider->GetType();
    const int nMode = m_pDataProvider->GetCacheMode();
    static const struct
    {
        LPCTSTR lpszText;
        int nMode;
    } kModes[] = {{_T("OFF"), 0}, {_T("ON, Repeat manipulations (Default)"), 1}, {_T("ON, Clear after manipulations"), 2}};
    for (const auto& mode : kModes)
    {
        // The index returned by AddString is used rather than a counter, so number and selection
        // stay right even if the box sorts its texts.
        int nItem = m_cmbCacheMode.AddString(mode.lpszText);
        m_cmbCacheMode.SetItemData(nItem, (DWORD_PTR)mode.nMode);
        if (mode.nMode == nMode)
            m_cmbCacheMode.SetCurSel(nItem);
    }
    const BOOL bChangeable = nType != 1;
    m_cmbCacheMode.EnableWindow(bChangeable);
    if (CWnd* pLabel = GetDlgItem(IDC_CACHE_LABEL))
        pLabel->EnableWindow(bChangeable);
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->EnableWindow(bChangeable);
    if (!bChangeable)
        m_wndMessage.SetWindowText(_T("Is not supported. Switch to DB Data provider"));
    return TRUE;
}

void CCalendarInternalOptions::OnOK()
{
    // Without a provider OnInitDialog never attaches the combo box, so its window is tested before
    // it is asked for a selection.
    int nItem = m_cmbCacheMode.GetSafeHwnd() ? m_cmbCacheMode.GetCurSel() : CB_ERR;
    if (m_pDataProvider && nItem != CB_ERR)
        m_pDataProvider->SetCacheMode((int)m_cmbCacheMode.GetItemData(nItem));
    CDialog::OnOK();
}
