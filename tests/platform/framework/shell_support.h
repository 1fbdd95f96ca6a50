// Pieces the document/view tests share: an application object whose message boxes are answered by the test,
// a document, view and SDI frame that log what runs when. The frames show themselves without activation and
// off the screen: without a window manager, a captioned window shown on the screen takes seconds to go.
#pragma once

#include <framework/ControlBar.h>
#include <framework/DialogBar.h>
#include <framework/DocTemplate.h>
#include <framework/Document.h>
#include <framework/Frame.h>
#include <framework/Gdi.h>
#include <framework/Print.h>
#include <framework/View.h>
#include <framework/WinApp.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework_test_res.h"

namespace shelltest
{
// What ran, in order ("doc:new", "view:create" ...).
std::vector<std::string>& Events();
bool HasEvent(const std::string& strEvent);
// The position of the first event that starts with strPrefix, -1 when none.
int EventIndex(const std::string& strPrefix);

class CTestApp : public CWinApp
{
public:
    CTestApp();
    virtual ~CTestApp();   // removes the registry key the tests wrote under

    int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override { m_helpRequests.push_back(dwData); (void)nCmd; }
    // The first idle passes of the loop (command updates of the main window's tree, frames' idle work).
    void RunIdle();
    // Closes the main window as the user would and swallows the quit message it posts.
    void CloseMainWindow();

    std::vector<CString> m_messages;   // message boxes asked for
    std::vector<DWORD_PTR> m_helpRequests;
    int m_nAnswer;                     // what they answer
    int m_nAppCommands;

    afx_msg void OnAppCommand() { m_nAppCommands++; }
    DECLARE_MESSAGE_MAP()
};

// A print (or print-setup) dialog that ends itself from its own message map once it is up, never shown on the
// screen. After OK it can hand out a DC of the test's instead of the printer's.
class CAutoPrintDialog : public CPrintDialog
{
public:
    CAutoPrintDialog(BOOL bSetupOnly, UINT nCloseWith,
                     DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                     PD_NOSELECTION);
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    UINT m_nCloseWith;
    int m_nInitDialog;
    BOOL m_bControlsFilled;   // the printer list held the test printer in OnInitDialog
    BOOL m_bMapSawMessage;
    HDC m_hReplacementDC;     // given out after OK in place of the printer's DC

protected:
    afx_msg LRESULT OnApp(WPARAM, LPARAM);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pPos);
    DECLARE_MESSAGE_MAP()
};

class CTestDoc : public CDocument
{
    DECLARE_DYNCREATE(CTestDoc)
public:
    CTestDoc();
    virtual ~CTestDoc();
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    void Serialize(CArchive& ar) override;

    CString m_strData;
    static BOOL s_bFailOpen;   // the next opens fail (and report nothing)
};

// Draws what a test can find on the page: a red block at the top left of page 1, a blue one further in on
// page 2, each a fixed size in 1/96 inch (the mapping of printed calendar pages).
class CTestView : public CView
{
    DECLARE_DYNCREATE(CTestView)
public:
    CTestView();
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    int m_nViewCommands;
    int m_nBarCommands;
    UINT m_nPages;           // the pages the document prints
    int m_nBeginPrinting;
    int m_nEndPrinting;
    std::vector<UINT> m_printedPages;
    CRect m_rectLastDraw;    // m_rectDraw of the last page
    BOOL m_bCancelOnFirstPage;   // presses Cancel of the status dialog while page 1 prints
    UINT m_nPrintDialogAnswer;   // 0: the framework's print dialog; IDOK, IDCANCEL: an automatic one
    HDC m_hPrintDCReplacement;   // with IDOK: the DC the automatic dialog hands out instead of the printer's
    // Posted to the frame once, while page 1 prints (what earlier clicks or another program leave queued);
    // WM_QUIT is posted to the thread, with the second as its exit code.
    std::vector<std::pair<UINT, WPARAM>> m_frameMessagesOnFirstPage;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnViewCommand() { m_nViewCommands++; }
    afx_msg void OnBarCommand() { m_nBarCommands++; }
    DECLARE_MESSAGE_MAP()
};

// A bar that takes a fixed height at the bottom and keeps the status text (the window with the status bar's id).
class CTestStatusBar : public CControlBar
{
public:
    BOOL Create(CWnd* pParent);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    CString GetText() const;
};

// The SDI frame: a status bar, a dialog bar along the left and one along the top (made in this order).
class CTestFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CTestFrame)
public:
    CTestFrame();
    void ActivateFrame(int nCmdShow = -1) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    CTestStatusBar m_wndStatusBar;
    CDialogBar m_wndLeftBar;
    CDialogBar m_wndTopBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()
};

// Places a frame off the screen, at a fixed size (for PreCreateWindow of the tests' frames).
void PlaceOffScreen(CREATESTRUCT& cs);
// The template the SDI tests use (added to the application, which deletes it).
CSingleDocTemplate* AddTestTemplate(CWinApp& app);
// The client size of a frame set exactly (the window grown by its non-client parts).
void SetClientSize(CWnd* pWnd, int cx, int cy);
// A window's rectangle in its parent's client coordinates.
CRect RectInParent(const CWnd* pWnd);
// Sends the messages posted to this thread's windows (not WM_QUIT).
void PumpPosted();

// An SDI application with its first document open: the frame, its view and the document.
class SdiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddTestTemplate(m_app);
        m_app.OnFileNew();
        m_pFrame = DYNAMIC_DOWNCAST(CTestFrame, m_app.m_pMainWnd);
        ASSERT_NE(m_pFrame, nullptr);
        m_pView = DYNAMIC_DOWNCAST(CTestView, m_pFrame->GetActiveView());
        ASSERT_NE(m_pView, nullptr);
        m_pDoc = DYNAMIC_DOWNCAST(CTestDoc, m_pView->GetDocument());
        ASSERT_NE(m_pDoc, nullptr);
    }

    CTestApp m_app;
    CTestFrame* m_pFrame = nullptr;
    CTestView* m_pView = nullptr;
    CTestDoc* m_pDoc = nullptr;
};
} // namespace shelltest
