// Printing: CPrintDialog (the system's print and print-setup dialogs, the default printer, printer DCs) and
// CPrintInfo (what one print job or print preview knows: its page range, the page being printed, the drawing
// rectangle and the print dialog it asks). AfxCreateDC makes a DC from a pair of device handles.
//
// Device handles (m_pd.hDevMode, m_pd.hDevNames) belong to whoever put them there or asked for them: the
// application usually lends its own, and the dialog never frees them. The printer DC in m_pd.hDC belongs to
// the dialog until a caller takes it (and sets m_pd.hDC to NULL).
#pragma once

#include <framework/Core.h>
#include <framework/CommonDialog.h>
#include <framework/Geometry.h>
#include <framework/String.h>

#include <commdlg.h>

// A DC for the device that a DEVNAMES handle names, with the DEVMODE handle's settings (when given).
// NULL when the names are missing or the device refuses.
HDC AFXAPI AfxCreateDC(HGLOBAL hDevNames, HGLOBAL hDevMode);
// One of the names a DEVNAMES handle holds (&DEVNAMES::wDriverOffset, wDeviceOffset or wOutputOffset); empty
// without a handle.
CString AFXAPI AfxGetDevNamesField(HGLOBAL hDevNames, WORD DEVNAMES::*pOffset);

class CPrintDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CPrintDialog)
public:
    PRINTDLG m_pd;

    // bPrintSetupOnly: the print-setup dialog (printer, paper, orientation) instead of the print dialog, which
    // also returns a printer DC.
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = NULL);
    virtual ~CPrintDialog();   // deletes the printer DC it still holds

    // Runs the system dialog; IDOK or IDCANCEL (also when the system fails: CommDlgExtendedError tells).
    virtual INT_PTR DoModal() override;
    // The default printer's device handles (and a DC when PD_RETURNDC is set) without showing anything. FALSE
    // when there is no default printer or the dialog already holds device handles (the system refuses).
    BOOL GetDefaults();

    // A new DC for the printer the device handles name; it replaces (and deletes) the DC the dialog held.
    HDC CreatePrinterDC();
    HDC GetPrinterDC() const { return m_pd.hDC; }

    // The choices made in the dialog.
    int GetCopies() const;
    BOOL PrintCollate() const;
    BOOL PrintSelection() const;
    BOOL PrintAll() const;
    BOOL PrintRange() const;
    BOOL PrintToFile() const;
    int GetFromPage() const;   // -1 unless a page range was chosen
    int GetToPage() const;
    // The device mode, locked (it stays locked while the handle lives); NULL without one.
    LPDEVMODE GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
};

class CPrintInfo
{
public:
    CPrintInfo();
    ~CPrintInfo();

    CPrintDialog* m_pPD;          // the print dialog of this job (owned)
    BOOL m_bDirect;               // print without asking (the dialog only supplies the default printer)
    BOOL m_bPreview;              // a print preview, not a print job
    BOOL m_bContinuePrinting;     // cleared by a view to end the job after the current page
    UINT m_nCurPage;              // the page being printed or shown, from 1
    UINT m_nNumPreviewPages;      // pages side by side in the preview (1 or 2)
    CString m_strPageDesc;        // preview page text: "Page %u\nPages %u-%u\n"
    LPVOID m_lpUserData;          // for the view
    CRect m_rectDraw;             // the page's printable area in logical units, set before each OnPrint
    int m_nJobNumber;             // StartDoc's answer (SP_ERROR before)

    // The document's pages: SetMaxPage(0xFFFF) (the default) means the count is not known.
    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    // The range to print: the dialog's choice, or every page.
    UINT GetFromPage() const;
    UINT GetToPage() const;

private:
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;
};
