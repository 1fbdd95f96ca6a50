// CPageSetupDialog: the system's page setup dialog (paper, source, orientation, margins, printer). A derived
// class may give it a template of its own (by resource or by handle: PSD_ENABLEPAGESETUPTEMPLATE(HANDLE)) with
// more controls: its message map, OnInitDialog and OnOK then run on the system dialog while those controls
// exist, OnOK before the system reads its own controls and closes. The dialog needs a printer: without device
// handles it takes the default printer's, and without any printer it does not open at all.
#pragma once

#include <framework/Core.h>
#include <framework/CommonDialog.h>
#include <framework/Geometry.h>
#include <framework/String.h>

#include <commdlg.h>

class CPageSetupDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CPageSetupDialog)
public:
    explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INWININIINTLMEASURE, CWnd* pParentWnd = NULL);
    virtual ~CPageSetupDialog();

    // IDOK or IDCANCEL (also when the system fails, or when there is no printer: CommDlgExtendedError tells).
    virtual INT_PTR DoModal() override;

    // What the user chose (the device handles belong to the caller, as with CPrintDialog).
    LPDEVMODE GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
    CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
    void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;
    // A DC for the printer chosen (the caller deletes it).
    HDC CreatePrinterDC();

    PAGESETUPDLG m_psd;
};
