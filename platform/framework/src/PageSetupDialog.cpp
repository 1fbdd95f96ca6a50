// CPageSetupDialog: the page setup dialog.
#include <framework/PageSetupDialog.h>
#include <framework/FrameworkRes.h>
#include <framework/ModuleState.h>
#include <framework/Print.h>
#include <framework/WinApp.h>

IMPLEMENT_DYNAMIC(CPageSetupDialog, CCommonDialog)

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    memset(&m_psd, 0, sizeof(m_psd));
    m_psd.lStructSize = sizeof(m_psd);
    m_psd.Flags = dwFlags | PSD_ENABLEPAGESETUPHOOK;
    m_psd.lpfnPageSetupHook = reinterpret_cast<LPPAGESETUPHOOK>(&AfxCommDlgProc);
}

CPageSetupDialog::~CPageSetupDialog()
{
}

INT_PTR CPageSetupDialog::DoModal()
{
    // The system dialog needs a printer to show (and stops on a message of its own without one): the default
    // printer's handles when none were given, and no dialog at all without a printer.
    if (m_psd.hDevNames == NULL)
    {
        CPrintDialog pd(TRUE);
        if (!pd.GetDefaults())
        {
            AfxMessageBox(AFX_IDP_NO_PRINTER);
            return IDCANCEL;
        }
        m_psd.hDevNames = pd.m_pd.hDevNames;
        m_psd.hDevMode = pd.m_pd.hDevMode;
    }
    m_psd.hInstance = AfxGetResourceHandle();
    m_psd.hwndOwner = BeginSystemModal();
    BOOL bResult = ::PageSetupDlg(&m_psd);
    EndSystemModal();
    return bResult ? IDOK : IDCANCEL;
}

LPDEVMODE CPageSetupDialog::GetDevMode() const
{
    return m_psd.hDevMode != NULL ? static_cast<LPDEVMODE>(::GlobalLock(m_psd.hDevMode)) : NULL;
}


CString CPageSetupDialog::GetDriverName() const
{
    return AfxGetDevNamesField(m_psd.hDevNames, &DEVNAMES::wDriverOffset);
}

CString CPageSetupDialog::GetDeviceName() const
{
    return AfxGetDevNamesField(m_psd.hDevNames, &DEVNAMES::wDeviceOffset);
}

CString CPageSetupDialog::GetPortName() const
{
    return AfxGetDevNamesField(m_psd.hDevNames, &DEVNAMES::wOutputOffset);
}

void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const
{
    if (lpRectMargins != NULL)
        *lpRectMargins = m_psd.rtMargin;
    if (lpRectMinMargins != NULL)
        *lpRectMinMargins = m_psd.rtMinMargin;
}

HDC CPageSetupDialog::CreatePrinterDC()
{
    return AfxCreateDC(m_psd.hDevNames, m_psd.hDevMode);
}
