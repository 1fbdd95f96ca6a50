/*
 * Fills the about box from the running application's name and a fixed version text, and turns two
 * of its controls into links. The constructor prepares a bold font, which OnInitDialog puts on the
 * version line. A static pointer names the box from OnInitDialog until WM_NCDESTROY.
 */
#include "AboutDlg.h"

#include "resource.h"

#include <framework/WinApp.h>

CAboutDlg* CAboutDlg::s_pOpen = NULL;

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent)
{
    NONCLIENTMETRICS ncm = {sizeof(ncm)};
    // The font is made only if the metrics could be read, so OnInitDialog tests its handle before
    // using it.
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
    {
        ncm.lfMenuFont.lfWeight = FW_BOLD;
        m_fontBold.CreateFontIndirect(&ncm.lfMenuFont);
    }
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    s_pOpen = this;
    CString strName = AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : _T("");

    CString strText;
    strText.Format(_T("%s Application"), (LPCTSTR)strName);
    SetDlgItemText(IDC_ABOUT_SAMPLE, strText);
    strText.Format(_T("%s v%d.%d.%d"), _T("Vantorkit"), 13, 0, 0);
    SetDlgItemText(IDC_ABOUT_VERSION, strText);
    if (m_fontBold.GetSafeHandle())
        SendDlgItemMessage(IDC_ABOUT_VERSION, WM_SETFONT, (WPARAM)m_fontBold.GetSafeHandle(), TRUE);
    strText.Format(_T("About %s"), (LPCTSTR)strName);
    SetWindowText(strText);
    SetDlgItemText(IDC_ABOUT_RIGHTS, _T("Copyright (c) 2008-2026 Quorvane Software. All rights reserved."));

    if (m_wndWebSite.SubclassDlgItem(IDC_ABOUT_WEBSITE, this))
    {
        m_wndWebSite.SetTarget(_T("https://www.quorvane.example/"));
        m_wndWebSite.SetUnderlined(FALSE);
    }
    if (m_wndMail.SubclassDlgItem(IDC_ABOUT_MAIL, this))
    {
        m_wndMail.SetTarget(_T("mailto:support@quorvane.example"));
        m_wndMail.SetUnderlined(FALSE);
    }
    if (m_btnOK.SubclassDlgItem(IDOK, this))
        m_btnOK.SetExtendedStyle(0x1022, TRUE);
    return TRUE;
}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the box that the pointer names clears it, so a box that goes later than a newer one
    // opened leaves the newer entry alone.
    if (message == WM_NCDESTROY && s_pOpen == this)
        s_pOpen = NULL;
    return CDialog::WindowProc(message, wParam, lParam);
}
