// CWinApp: the application's printer (device handles) and the print-setup command.
#include <framework/WinApp.h>
#include <framework/Gdi.h>
#include <framework/Print.h>

void CWinApp::UpdatePrinterSelection(BOOL bForceDefaults)
{
    if (!bForceDefaults && m_hDevNames != NULL)
        return;
    CPrintDialog pd(TRUE);
    if (!pd.GetDefaults())
        return;   // no printer: the handles stay as they were
    SelectPrinter(pd.m_pd.hDevNames, pd.m_pd.hDevMode);
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg)
{
    UpdatePrinterSelection(FALSE);
    if (m_hDevNames == NULL)
        return FALSE;
    pPrintDlg->hDevNames = m_hDevNames;
    pPrintDlg->hDevMode = m_hDevMode;
    return TRUE;
}

void CWinApp::SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld)
{
    if (bFreeOld)
    {
        if (m_hDevNames != NULL && m_hDevNames != hDevNames)
            ::GlobalFree(m_hDevNames);
        if (m_hDevMode != NULL && m_hDevMode != hDevMode)
            ::GlobalFree(m_hDevMode);
    }
    m_hDevNames = static_cast<HGLOBAL>(hDevNames);
    m_hDevMode = static_cast<HGLOBAL>(hDevMode);
}

BOOL CWinApp::CreatePrinterDC(CDC& dc)
{
    HDC hDC = AfxCreateDC(m_hDevNames, m_hDevMode);
    if (hDC == NULL)
        return FALSE;
    dc.DeleteDC();
    dc.Attach(hDC);
    return TRUE;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD)
{
    UpdatePrinterSelection(FALSE);
    pPD->m_pd.hDevMode = m_hDevMode;
    pPD->m_pd.hDevNames = m_hDevNames;
    INT_PTR nResponse = pPD->DoModal();
    // Handles the application lent that name a printer that went: drop them and try once more with the
    // default printer.
    DWORD dwError = nResponse == IDOK ? 0 : ::CommDlgExtendedError();
    if (dwError == PDERR_PRINTERNOTFOUND || dwError == PDERR_DNDMMISMATCH)
    {
        if (pPD->m_pd.hDevNames != NULL && pPD->m_pd.hDevNames != m_hDevNames)
            ::GlobalFree(pPD->m_pd.hDevNames);
        if (pPD->m_pd.hDevMode != NULL && pPD->m_pd.hDevMode != m_hDevMode)
            ::GlobalFree(pPD->m_pd.hDevMode);
        SelectPrinter(NULL, NULL);
        pPD->m_pd.hDevMode = NULL;
        pPD->m_pd.hDevNames = NULL;
        UpdatePrinterSelection(TRUE);
        pPD->m_pd.hDevMode = m_hDevMode;
        pPD->m_pd.hDevNames = m_hDevNames;
        nResponse = pPD->DoModal();
    }
    // The system may have made new handles: they are the application's now (the old ones went with them).
    m_hDevMode = pPD->m_pd.hDevMode;
    m_hDevNames = pPD->m_pd.hDevNames;
    return nResponse;
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog pd(TRUE);
    DoPrintDialog(&pd);
}
