// CView printing: preparing the print dialog and the printer DC, and the print loop with its status dialog.
#include <framework/View.h>
#include <framework/Clock.h>
#include <framework/CommandLineInfo.h>
#include <framework/Dialog.h>
#include <framework/Document.h>
#include <framework/FileDialog.h>
#include <framework/Frame.h>
#include <framework/Gdi.h>
#include <framework/ModuleState.h>
#include <framework/Print.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>

#include <algorithm>
#include <vector>

namespace
{
BOOL g_bUserAbort = FALSE;   // set by the status dialog's Cancel; the abort procedure reads it
HWND g_hWndPrintStatus = NULL;
ULONGLONG g_nPrintStart = 0;
const ULONGLONG PRINT_STATUS_DELAY = 500;   // ms: a job done sooner never shows its status dialog

// The job pumps messages, and its application's windows are only disabled: posted commands and closes still
// arrive. Run then, they could close or replace the view, document or frame being printed, or start a second
// job inside this one; they are held back and posted again, in their order, once the job is over.
HWND g_arrJobRoots[2] = {NULL, NULL};   // the main window and the view's top-level window
std::vector<MSG> g_heldMessages;
BOOL g_bQuitDuringJob = FALSE;   // a quit ends the job and is passed on after it
int g_nQuitCode = 0;

BOOL IsHeldDuringJob(const MSG& msg)
{
    if (msg.message != WM_COMMAND && msg.message != WM_SYSCOMMAND && msg.message != WM_CLOSE)
        return FALSE;
    HWND hWndRoot = msg.hwnd != NULL ? ::GetAncestor(msg.hwnd, GA_ROOT) : NULL;
    return hWndRoot != NULL && (hWndRoot == g_arrJobRoots[0] || hWndRoot == g_arrJobRoots[1]);
}

// The status dialog comes up once the job has taken a while (a quick job does not flash it).
void ShowPrintStatusWhenDue()
{
    if (g_hWndPrintStatus != NULL && !::IsWindowVisible(g_hWndPrintStatus) &&
        AfxGetTickCount64() - g_nPrintStart >= PRINT_STATUS_DELAY) {
        ::ShowWindow(g_hWndPrintStatus, SW_SHOWNA);
        ::UpdateWindow(g_hWndPrintStatus);
    }
}

// The modeless "Printing" dialog of a running job.
class CPrintingDialog : public CDialog
{
public:
    CPrintingDialog() {}
    void OnCancel() override
    {
        g_bUserAbort = TRUE;
        CWnd* pMainWnd = AfxGetMainWnd();
        if (pMainWnd != NULL)
            pMainWnd->EnableWindow(TRUE);   // the job ends; the application comes back
        DestroyWindow();
    }
};

// Called by the printer driver between bands and by the loop after each page: keeps the application's windows
// painting and the Cancel button working.
BOOL CALLBACK PrintAbortProc(HDC, int)
{
    ShowPrintStatusWhenDue();
    MSG msg;
    while (!g_bUserAbort && ::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE))
    {
        if (IsHeldDuringJob(msg))
        {
            // The first message of the queue with this window and number is the one just seen.
            ::PeekMessage(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            g_heldMessages.push_back(msg);
            continue;
        }
        if (!AfxInternalPumpMessage())
        {
            g_bQuitDuringJob = TRUE;
            g_nQuitCode = (int)AfxGetThreadState()->m_msgCur.wParam;
            return FALSE;
        }
    }
    return !g_bUserAbort;
}

BOOL AnyPrinterInstalled()
{
    DWORD cbNeeded = 0, nCount = 0;
    ::EnumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, NULL, 0, &cbNeeded, &nCount);
    return cbNeeded > 0;
}

// The print dialog through the application; a system without printers is told so. TRUE for OK.
BOOL RunPrintDialog(CWinApp* pApp, CPrintDialog* pPD)
{
    // Without a printer the system's dialog shows a message of its own and fails: the user is told once.
    if (!AnyPrinterInstalled())
    {
        AfxMessageBox(AFX_IDP_NO_PRINTER);
        return FALSE;
    }
    if (pApp->DoPrintDialog(pPD) == IDOK)
        return TRUE;
    DWORD dwError = ::CommDlgExtendedError();
    if (dwError == PDERR_NODEFAULTPRN || dwError == PDERR_NODEVICES)
        AfxMessageBox(AFX_IDP_NO_PRINTER);
    return FALSE;
}

// The name of the document as the print job and the status dialog show it.
CString PrintTitle(CView* pView)
{
    CString strTitle;
    CDocument* pDoc = pView->GetDocument();
    if (pDoc != NULL)
        strTitle = pDoc->GetTitle();
    else if (CFrameWnd* pFrame = pView->GetParentFrame())
        pFrame->GetWindowText(strTitle);
    else
        pView->GetWindowText(strTitle);   // a view hosted outside any frame
    if (strTitle.GetLength() > 31)
        strTitle.ReleaseBuffer(31);   // what spoolers show of a job's name
    return strTitle;
}
} // namespace

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*)
{
}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*)
{
}

// Gets a printer DC for a print job. Preview and direct printing ask nobody when they can: the printer
// named by a print-to command line, else the default printer, the dialog only when there is none. The
// Print command shows the dialog with the document's pages as the range.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CWinApp* pApp = AfxGetApp();
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    if (pd.nMinPage > pd.nMaxPage)
        pd.nMaxPage = pd.nMinPage;

    if (pInfo->m_bPreview || pInfo->m_bDirect)
    {
        if (pd.hDC == NULL)
        {
            // The printer the command line names, else the application's printer, without asking.
            CCommandLineInfo* pCmdInfo = pApp != NULL ? pApp->m_pCmdInfo : NULL;
            if (pInfo->m_bDirect && pCmdInfo != NULL && pCmdInfo->m_nShellCommand == CCommandLineInfo::FilePrintTo)
            {
                pd.hDC = ::CreateDC(pCmdInfo->m_strDriverName, pCmdInfo->m_strPrinterName,
                                    pCmdInfo->m_strPortName, NULL);
                if (pd.hDC == NULL)
                    return FALSE;
            }
            else if (pApp == NULL || !pApp->GetPrinterDeviceDefaults(&pd))
            {
                // No default printer: the user may choose one.
                if (pApp == NULL || !RunPrintDialog(pApp, pInfo->m_pPD))
                    return FALSE;
            }
            if (pd.hDC == NULL && pInfo->m_pPD->CreatePrinterDC() == NULL)
                return FALSE;
        }
        pd.nFromPage = (WORD)pInfo->GetMinPage();
        pd.nToPage = (WORD)pInfo->GetMaxPage();
        return TRUE;
    }

    // The print dialog, its range preset to the document's pages.
    pd.nFromPage = (WORD)pInfo->GetMinPage();
    pd.nToPage = (WORD)pInfo->GetMaxPage();
    if (pApp == NULL || !RunPrintDialog(pApp, pInfo->m_pPD))
        return FALSE;
    return pd.hDC != NULL || pInfo->m_pPD->CreatePrinterDC() != NULL;
}

// The Print command: asks for the printer (and for a file when printing to one), then prints page by page
// with a status dialog (shown once the job takes a while) and an abort procedure so the user can stop.
// Failure to start and failure while printing are told apart in the message shown; a cancel shows none.
void CView::OnFilePrint()
{
    CPrintInfo printInfo;
    const MSG* pMsg = GetCurrentMessage();
    if (pMsg != NULL && pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT)
        printInfo.m_bDirect = TRUE;
    if (!OnPreparePrinting(&printInfo))
        return;   // cancelled, or no printer
    ASSERT(printInfo.m_pPD->m_pd.hDC != NULL);

    // Printing to a file asks for the file first.
    CString strOutput;
    if (printInfo.m_pPD->PrintToFile() && !printInfo.m_bDirect)
    {
        CString strDef, strFilter, strCaption, strExt;
        strDef.LoadString(AFX_IDS_PRINTDEFAULT);
        strExt.LoadString(AFX_IDS_PRINTDEFAULTEXT);
        strFilter.LoadString(AFX_IDS_PRINTFILTER);
        strCaption.LoadString(AFX_IDS_PRINTCAPTION);
        CFileDialog dlg(FALSE, strExt, strDef, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, strFilter, this);
        dlg.m_ofn.lpstrTitle = strCaption;
        if (dlg.DoModal() != IDOK)
            return;
        strOutput = dlg.GetPathName();
    }

    CString strTitle = PrintTitle(this);
    DOCINFO docInfo = {};
    docInfo.cbSize = sizeof(DOCINFO);
    docInfo.lpszDocName = strTitle;
    docInfo.lpszOutput = strOutput.IsEmpty() ? NULL : (LPCTSTR)strOutput;

    // The printer DC is the job's from here on.
    CDC dcPrint;
    dcPrint.Attach(printInfo.m_pPD->m_pd.hDC);
    printInfo.m_pPD->m_pd.hDC = NULL;
    dcPrint.m_bPrinting = TRUE;

    OnBeginPrinting(&dcPrint, &printInfo);

    // The application waits behind the status dialog, whose Cancel stops the job.
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pMainWnd != NULL)
        pMainWnd->EnableWindow(FALSE);
    g_bUserAbort = FALSE;
    g_arrJobRoots[0] = pMainWnd != NULL ? pMainWnd->m_hWnd : NULL;
    g_arrJobRoots[1] = ::GetAncestor(m_hWnd, GA_ROOT);
    g_heldMessages.clear();
    g_bQuitDuringJob = FALSE;
    CPrintingDialog* pStatus = new CPrintingDialog;
    if (pStatus->Create(AFX_IDD_PRINTDLG, pMainWnd))
    {
        pStatus->SetDlgItemText(AFX_IDC_PRINT_DOCNAME, strTitle);
        pStatus->SetDlgItemText(AFX_IDC_PRINT_PRINTERNAME, printInfo.m_pPD->GetDeviceName());
        CString strPort;
        AfxFormatString1(strPort, AFX_IDS_PRINTONPORT, printInfo.m_pPD->GetPortName());
        pStatus->SetDlgItemText(AFX_IDC_PRINT_PORTNAME, strPort);
        g_hWndPrintStatus = pStatus->m_hWnd;
        g_nPrintStart = AfxGetTickCount64();
    }
    dcPrint.SetAbortProc(&PrintAbortProc);

    // StartDoc answers a job number; zero or less is a failure (SP_ERROR among others).
    printInfo.m_nJobNumber = dcPrint.StartDoc(&docInfo);
    BOOL bStarted = printInfo.m_nJobNumber > 0;
    BOOL bError = !bStarted;
    if (bStarted)
    {
        UINT nStartPage = printInfo.GetFromPage();
        UINT nEndPage = printInfo.GetToPage();
        nStartPage = std::max(printInfo.GetMinPage(), std::min(nStartPage, printInfo.GetMaxPage()));
        nEndPage = std::max(printInfo.GetMinPage(), std::min(nEndPage, printInfo.GetMaxPage()));
        int nStep = nEndPage >= nStartPage ? 1 : -1;
        for (printInfo.m_nCurPage = nStartPage;; printInfo.m_nCurPage += nStep)
        {
            OnPrepareDC(&dcPrint, &printInfo);
            if (!printInfo.m_bContinuePrinting || g_bUserAbort)
                break;
            if (::IsWindow(g_hWndPrintStatus))
            {
                CString strText;
                strText.Format(AFX_IDS_PRINTPAGENUM, printInfo.m_nCurPage);
                ::SetDlgItemText(g_hWndPrintStatus, AFX_IDC_PRINT_PAGENUM, strText);
            }
            if (dcPrint.StartPage() < 0)
            {
                bError = TRUE;
                break;
            }
            // A new page starts from a fresh DC on many drivers: the view prepares it again.
            OnPrepareDC(&dcPrint, &printInfo);
            printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
            dcPrint.DPtoLP(&printInfo.m_rectDraw);
            OnPrint(&dcPrint, &printInfo);
            if (dcPrint.EndPage() < 0 || !PrintAbortProc(dcPrint.m_hDC, 0))
            {
                bError = TRUE;
                break;
            }
            if (printInfo.m_nCurPage == nEndPage)
                break;
        }
        if (!bError && !g_bUserAbort)
            bError = dcPrint.EndDoc() <= 0;   // the job could not be written out
        else
            dcPrint.AbortDoc();
    }
    BOOL bUserAbort = g_bUserAbort;

    if (pMainWnd != NULL && ::IsWindow(pMainWnd->m_hWnd))
        pMainWnd->EnableWindow(TRUE);
    // Whatever happened after OnBeginPrinting, the view cleans up.
    OnEndPrinting(&dcPrint, &printInfo);
    if (::IsWindow(g_hWndPrintStatus))
        pStatus->DestroyWindow();
    g_hWndPrintStatus = NULL;
    delete pStatus;
    dcPrint.DeleteDC();
    g_bUserAbort = FALSE;

    // Held messages stay held through the message box (its loop would run them while this view is in use).
    std::vector<MSG> held;
    held.swap(g_heldMessages);
    g_arrJobRoots[0] = g_arrJobRoots[1] = NULL;
    BOOL bQuit = g_bQuitDuringJob;
    g_bQuitDuringJob = FALSE;

    if (!bStarted)
        AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
    else if (bError && !bUserAbort)
        AfxMessageBox(AFX_IDP_FAILED_TO_PRINT);

    // Nothing of this view is used from here on: what was held may now close it.
    for (const MSG& msg : held)
        ::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (bQuit)
        AfxPostQuitMessage(g_nQuitCode);
}
