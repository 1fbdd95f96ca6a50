// The document/view tests' shared application, document, view and frame.
#include "shell_support.h"

#include <framework/Archive.h>

namespace shelltest
{
// The log is a function-local static, so it exists from its first use on. The application,
// document, view and frame all write to it, and the returned reference lets a test clear it before
// the step it checks.
std::vector<std::string>& Events()
{
    static std::vector<std::string> s_events;
    return s_events;
}

// Compares whole entries: "doc:open" does not match "doc:open views=1".
bool HasEvent(const std::string& strEvent)
{
    for (const std::string& str : Events()) {
        if (str == strEvent)
            return true;
    }
    return false;
}

// Matches by prefix and returns the first hit, or -1 for none. With the start-up order frame,
// view, bars, "doc:new" finds "doc:new views=1" at index 4.
int EventIndex(const std::string& strPrefix)
{
    for (size_t i = 0; i < Events().size(); i++) {
        if (Events()[i].compare(0, strPrefix.size(), strPrefix) == 0)
            return (int)i;
    }
    return -1;
}

static void Log(const char* pszFormat, ...)
{
    char szText[256];
    va_list args;
    va_start(args, pszFormat);
    // Cuts an entry at 255 characters and still terminates it.
    vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    Events().push_back(szText);
}

// ---------------------------------------------------------------------------------------------------------------

static const TCHAR s_szRegistryKey[] = _T("DunmarrowFrameworkTests");

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
    ON_COMMAND(ID_TEST_APPCMD, OnAppCommand)
END_MESSAGE_MAP()

CTestApp::CTestApp() : CWinApp(_T("ShellTests")), m_nAnswer(IDOK), m_nAppCommands(0)
{
    SetRegistryKey(s_szRegistryKey);
    // The log outlives each application object, so entries of the previous test have to go here.
    Events().clear();
}

CTestApp::~CTestApp()
{
    // Destroying the window directly skips WM_CLOSE, so a modified document cannot hold up the
    // teardown with its question.
    if (m_pMainWnd != NULL && m_pMainWnd->m_hWnd != NULL)
        m_pMainWnd->DestroyWindow();
    // Messages left in the thread's queue, WM_QUIT included, would otherwise reach the next test.
    PumpPosted();
    HKEY hSoftware = NULL;
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, _T("Software"), 0, KEY_ALL_ACCESS, &hSoftware) == ERROR_SUCCESS) {
        ::SHDeleteKey(hSoftware, s_szRegistryKey);
        ::RegCloseKey(hSoftware);
    }
}

// Stands in for the modal box, which would block the test: the prompt is kept for checking and
// m_nAnswer is returned at once. It starts as IDOK, so a test wanting Cancel or No sets it first.
int CTestApp::DoMessageBox(LPCTSTR lpszPrompt, UINT, UINT)
{
    m_messages.push_back(lpszPrompt);
    return m_nAnswer;
}

void CTestApp::RunIdle()
{
    OnIdle(0);
    OnIdle(1);
}

void CTestApp::CloseMainWindow()
{
    // Sent, not posted, so the closing, or its refusal, is complete on return.
    if (m_pMainWnd != NULL)
        m_pMainWnd->SendMessage(WM_CLOSE);
    MSG msg;
    // Takes out only WM_QUIT, which would end a later message loop; other messages stay queued.
    // After a cancelled close there is normally nothing to remove.
    while (::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// ---------------------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoPrintDialog, CPrintDialog)
    ON_MESSAGE(WM_APP, OnApp)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CAutoPrintDialog::CAutoPrintDialog(BOOL bSetupOnly, UINT nCloseWith, DWORD dwFlags)
    : CPrintDialog(bSetupOnly, dwFlags), m_nCloseWith(nCloseWith), m_nInitDialog(0), m_bControlsFilled(FALSE),
      m_bMapSawMessage(FALSE), m_hReplacementDC(NULL)
{
}

INT_PTR CAutoPrintDialog::DoModal()
{
    INT_PTR nResult = CPrintDialog::DoModal();
    if (nResult == IDOK && m_hReplacementDC != NULL) {
        // The handle in m_pd is about to be overwritten, so its DC must be deleted first or it
        // would leak. Results other than IDOK leave m_pd.hDC as it was.
        if (m_pd.hDC != NULL)
            ::DeleteDC(m_pd.hDC);
        m_pd.hDC = m_hReplacementDC;
    }
    return nResult;
}

BOOL CAutoPrintDialog::OnInitDialog()
{
    ++m_nInitDialog;
    CPrintDialog::OnInitDialog();
    // The printer combo box of the print and of the print-setup template.
    HWND hCombo = ::GetDlgItem(m_hWnd, (m_pd.Flags & PD_PRINTSETUP) ? cmb1 : cmb4);
    // Looked up after the base class has initialized the dialog; -1 makes the search cover the
    // whole list.
    m_bControlsFilled = hCombo != NULL && ::SendMessage(hCombo, CB_FINDSTRINGEXACT, (WPARAM)-1,
                                                        (LPARAM)L"Dunmarrow Test Printer") != CB_ERR;
    // Posted, so it arrives only after initialization has returned. OnApp then closes the dialog
    // through a posted command, as a button press would.
    PostMessage(WM_APP);
    return TRUE;
}

LRESULT CAutoPrintDialog::OnApp(WPARAM, LPARAM)
{
    // Set only if the message map really delivers the dialog's messages to this class.
    m_bMapSawMessage = TRUE;
    PostMessage(WM_COMMAND, m_nCloseWith, 0);
    return 0;
}

void CAutoPrintDialog::OnWindowPosChanging(WINDOWPOS* pPos)
{
    // Windows applies the flags as this handler leaves them, so the dialog runs its modal loop
    // without being shown by this call or taking the activation.
    pPos->flags &= ~SWP_SHOWWINDOW;
    pPos->flags |= SWP_NOACTIVATE;
    CPrintDialog::OnWindowPosChanging(pPos);
}

// ---------------------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

BOOL CTestDoc::s_bFailOpen = FALSE;

CTestDoc::CTestDoc()
{
    Log("doc:construct");
}

CTestDoc::~CTestDoc()
{
    Log("doc:destruct");
}

BOOL CTestDoc::OnNewDocument()
{
    Log("doc:new views=%d", (int)m_viewList.GetCount());
    if (!CDocument::OnNewDocument())
        return FALSE;
    // A reused document still holds its old text here. If the base class refuses, the text stays.
    m_strData.Empty();
    return TRUE;
}

BOOL CTestDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    // Tested before the base class runs, so a forced failure touches nothing in the document. The
    // flag is static and has to be reset by the test.
    if (s_bFailOpen) {
        Log("doc:open failed");
        return FALSE;
    }
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    Log("doc:open views=%d", (int)m_viewList.GetCount());
    return TRUE;
}

void CTestDoc::OnCloseDocument()
{
    // Logged first because the base call can delete this document, after which its view list must
    // not be read.
    Log("doc:close views=%d", (int)m_viewList.GetCount());
    CDocument::OnCloseDocument();
}

void CTestDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strData;
    else
        ar >> m_strData;
}

// ---------------------------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTestView, CView)

BEGIN_MESSAGE_MAP(CTestView, CView)
    ON_WM_CREATE()
    ON_COMMAND(ID_TEST_VIEWCMD, OnViewCommand)
    ON_BN_CLICKED(IDC_BAR_COMMAND, OnBarCommand)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CTestView::CTestView()
    : m_nViewCommands(0), m_nBarCommands(0), m_nPages(1), m_nBeginPrinting(0), m_nEndPrinting(0),
      m_bCancelOnFirstPage(FALSE), m_nPrintDialogAnswer(0), m_hPrintDCReplacement(NULL)
{
}

int CTestView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // Reached only when the base creation succeeded; the entry shows whether the document was
    // already attached by then.
    Log("view:create doc=%s", GetDocument() != NULL ? "yes" : "no");
    return 0;
}

void CTestView::OnInitialUpdate()
{
    Log("view:initial");
    CView::OnInitialUpdate();
}

void CTestView::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, RGB(255, 255, 255));
}

void CTestView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    if (pDC->IsPrinting()) {
        // 1/96 inch, whatever the printer's resolution.
        pDC->SetMapMode(MM_ANISOTROPIC);
        // Maps 96 logical units to one inch: at 600 dpi a width of 96 becomes 600 device pixels.
        // The extents count only because the mapping mode was set before them.
        pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
        pDC->SetWindowExt(96, 96);
        pDC->SetWindowOrg(0, 0);
    }
}

BOOL CTestView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // Zero keeps the dialog that the info came with.
    if (m_nPrintDialogAnswer != 0) {
        // The job's own dialog, answered without showing (the info deletes it).
        CAutoPrintDialog* pDialog = new CAutoPrintDialog(FALSE, m_nPrintDialogAnswer, pInfo->m_pPD->m_pd.Flags);
        pDialog->m_pd.Flags = pInfo->m_pPD->m_pd.Flags;
        pDialog->m_hReplacementDC = m_hPrintDCReplacement;
        // The old dialog can go only now, since its flags were read just above.
        delete pInfo->m_pPD;
        pInfo->m_pPD = pDialog;
    }
    pInfo->SetMaxPage(m_nPages);
    // Five pages give a two-page preview, a single page gives one. Both values are set before
    // DoPreparePrinting receives the info.
    pInfo->m_nNumPreviewPages = m_nPages >= 2 ? 2 : 1;
    return DoPreparePrinting(pInfo);
}

void CTestView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    m_nBeginPrinting++;
    Log(pInfo != NULL && pInfo->m_bPreview ? "view:begin preview" : "view:begin printing");
    CView::OnBeginPrinting(pDC, pInfo);
}

namespace
{
// Recognizes the printing status window by its two controls. FALSE ends the enumeration at the
// first match; without a match the caller's handle stays NULL.
BOOL CALLBACK FindPrintStatus(HWND hWnd, LPARAM lParam)
{
    if (::GetDlgItem(hWnd, AFX_IDC_PRINT_PAGENUM) != NULL && ::GetDlgItem(hWnd, IDCANCEL) != NULL) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}
} // namespace

void CTestView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    m_printedPages.push_back(pInfo->m_nCurPage);
    m_rectLastDraw = pInfo->m_rectDraw;
    // Page 1 gets a red block, later pages a blue one elsewhere, so the output tells them apart.
    // In OnPrepareDC's units each is one inch by half an inch.
    if (pInfo->m_nCurPage == 1)
        pDC->FillSolidRect(10, 10, 96, 48, RGB(255, 0, 0));
    else
        pDC->FillSolidRect(50, 50, 96, 48, RGB(0, 0, 255));
    if (m_bCancelOnFirstPage && pInfo->m_nCurPage == 1) {
        HWND hWndStatus = NULL;
        ::EnumThreadWindows(::GetCurrentThreadId(), &FindPrintStatus, reinterpret_cast<LPARAM>(&hWndStatus));
        // Sent, so the cancel is handled before this page's OnPrint returns.
        if (hWndStatus != NULL)
            ::SendMessage(hWndStatus, WM_COMMAND, IDCANCEL, 0);
    }
    if (pInfo->m_nCurPage == 1) {
        for (const auto& message : m_frameMessagesOnFirstPage) {
            // WM_QUIT belongs to the thread's queue, not to a window, so it needs PostQuitMessage,
            // with the second value as exit code.
            if (message.first == WM_QUIT)
                ::PostQuitMessage((int)message.second);
            else
                GetParentFrame()->PostMessage(message.first, message.second);
        }
        // Emptied so that printing page 1 again does not post the messages twice.
        m_frameMessagesOnFirstPage.clear();
    }
}

void CTestView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    m_nEndPrinting++;
    Log(pInfo != NULL && pInfo->m_bPreview ? "view:end preview" : "view:end printing");
    CView::OnEndPrinting(pDC, pInfo);
}

// ---------------------------------------------------------------------------------------------------------------

BOOL CTestStatusBar::Create(CWnd* pParent)
{
    m_dwStyle = CBRS_BOTTOM;
    // The empty rectangle is enough, as the frame's layout gives the bar its place from the style
    // and CalcFixedLayout.
    return CWnd::Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pParent, AFX_IDW_STATUS_BAR);
}

CSize CTestStatusBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    // 32767 means as wide as there is room. With a client height of 383 the bar lies from 361 to
    // 383.
    return CSize(bStretch ? 32767 : 100, 22);
}

CString CTestStatusBar::GetText() const
{
    CString str;
    GetWindowText(str);
    return str;
}

IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND_EX(ID_VIEW_LEFTBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_LEFTBAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

CTestFrame::CTestFrame()
{
}

int CTestFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    Log("frame:create");
    // The view is created inside this call, which is why its event falls between "frame:create"
    // and "frame:bars".
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    // The order decides the layout: the status bar takes the full width, the left bar the height
    // that remains, the top bar the rest of the width. The first failure stops the chain and the
    // frame's creation.
    if (!m_wndStatusBar.Create(this) ||
        !m_wndLeftBar.Create(this, IDD_TEST_LEFTBAR, CBRS_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | WS_VISIBLE,
                             ID_VIEW_LEFTBAR) ||
        !m_wndTopBar.Create(this, IDD_TEST_TOPBAR, CBRS_TOP | WS_VISIBLE, ID_VIEW_TOPBAR))
        return -1;
    Log("frame:bars");
    return 0;
}

void CTestFrame::ActivateFrame(int)
{
    // Ignores the requested show command, so the frame becomes visible without taking the
    // activation from other windows.
    CFrameWnd::ActivateFrame(SW_SHOWNOACTIVATE);
}

BOOL CTestFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    PlaceOffScreen(cs);
    return CFrameWnd::PreCreateWindow(cs);
}

void PlaceOffScreen(CREATESTRUCT& cs)
{
    // The right edge falls at -3360, left of the primary screen, yet the window still counts as
    // visible.
    cs.x = -4000;
    cs.y = 0;
    cs.cx = 640;
    cs.cy = 480;
}

// ---------------------------------------------------------------------------------------------------------------

CSingleDocTemplate* AddTestTemplate(CWinApp& app)
{
    // The three objects are made from their runtime classes, so each class needs its
    // IMPLEMENT_DYNCREATE.
    CSingleDocTemplate* pTemplate = new CSingleDocTemplate(IDR_TEST_DOC, RUNTIME_CLASS(CTestDoc),
                                                           RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView));
    app.AddDocTemplate(pTemplate);
    return pTemplate;
}

void SetClientSize(CWnd* pWnd, int cx, int cy)
{
    // Repeated because a new width can wrap the menu bar differently and change the client height.
    // Once the size fits, a further pass changes nothing.
    for (int i = 0; i < 3; i++) {
        CRect rectWindow, rectClient;
        pWnd->GetWindowRect(&rectWindow);
        pWnd->GetClientRect(&rectClient);
        // Window minus client is the border: 640 outside and 624 inside, with 517 wanted, gives
        // 533.
        int nWidth = rectWindow.Width() + cx - rectClient.Width();
        int nHeight = rectWindow.Height() + cy - rectClient.Height();
        pWnd->SetWindowPos(NULL, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

CRect RectInParent(const CWnd* pWnd)
{
    CRect rect;
    // Screen coordinates, converted below by treating the rectangle as its two corner points.
    pWnd->GetWindowRect(&rect);
    ::MapWindowPoints(NULL, ::GetParent(pWnd->m_hWnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void PumpPosted()
{
    MSG msg;
    // Returns once the queue is empty instead of waiting. PreTranslateMessage is not called, so
    // accelerators are not translated here.
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
        // Dropped, so a quit left by a closed window does not end a later loop.
        if (msg.message == WM_QUIT)
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}
} // namespace shelltest
