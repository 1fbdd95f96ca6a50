// A single-document application under test: template, document, frame with a status bar and two dialog bars,
// view. What is made in which order, commands from menus, accelerators and bars reaching their handlers, the
// layout of the bars at two sizes, delayed hiding at idle time, status prompts and tooltips, New and Open
// reusing the document, and closing.
#include "shell_support.h"

#include <framework/Menu.h>
#include <framework/MiniFrame.h>

#include <gtest/gtest.h>

using namespace shelltest;

namespace
{
class SdiTest : public SdiFixture
{
};

TEST_F(SdiTest, DocumentThenFrameThenViewThenNewThenInitialUpdate)
{
    const std::vector<std::string> expected = {"doc:construct", "frame:create", "view:create doc=yes",
                                               "frame:bars", "doc:new views=1", "view:initial"};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(m_app.m_pMainWnd, m_pFrame);
    EXPECT_TRUE(m_pFrame->IsWindowVisible());
    // FWS_ADDTOTITLE with the document's default name first.
    CString strTitle;
    m_pFrame->GetWindowText(strTitle);
    EXPECT_STREQ(strTitle, _T("TestDoc - Framework Test"));
    EXPECT_EQ(m_pFrame->GetActiveDocument(), m_pDoc);
    // The view lies in the pane and the template knows its document.
    EXPECT_EQ(m_pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    CDocTemplate* pTemplate = m_pDoc->GetDocTemplate();
    ASSERT_NE(pTemplate, nullptr);
    POSITION pos = pTemplate->GetFirstDocPosition();
    EXPECT_EQ(pTemplate->GetNextDoc(pos), m_pDoc);
    EXPECT_EQ(pos, nullptr);
    POSITION posTemplate = m_app.GetFirstDocTemplatePosition();
    EXPECT_EQ(m_app.GetNextDocTemplate(posTemplate), pTemplate);
    EXPECT_EQ(posTemplate, nullptr);
}

TEST_F(SdiTest, CommandsReachViewApplicationAndNobody)
{
    // Menu commands: the view first, then the application.
    m_pFrame->SendMessage(WM_COMMAND, ID_TEST_VIEWCMD);
    m_pFrame->SendMessage(WM_COMMAND, ID_TEST_APPCMD);
    EXPECT_EQ(m_pView->m_nViewCommands, 1);
    EXPECT_EQ(m_app.m_nAppCommands, 1);

    // A button of the left bar: the bar does not handle it, its owner (the frame) routes it to the view.
    HWND hWndButton = ::GetDlgItem(m_pFrame->m_wndLeftBar.m_hWnd, IDC_BAR_COMMAND);
    ASSERT_NE(hWndButton, nullptr);
    ::SendMessage(m_pFrame->m_wndLeftBar.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BAR_COMMAND, BN_CLICKED),
                  (LPARAM)hWndButton);
    EXPECT_EQ(m_pView->m_nBarCommands, 1);

    // An accelerator (Ctrl+T) is translated for a key going to the view.
    MSG msg = {m_pView->m_hWnd, WM_KEYDOWN, 'T', 0};
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    BYTE keysCtrl[256];
    memcpy(keysCtrl, keys, sizeof(keys));
    keysCtrl[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keysCtrl);
    BOOL bTranslated = m_pFrame->PreTranslateMessage(&msg);
    ::SetKeyboardState(keys);
    EXPECT_TRUE(bTranslated);
    PumpPosted();
    EXPECT_EQ(m_pView->m_nViewCommands, 2);

    // Update handlers decide the menu items: a command without a handler is disabled, the bar's item checked.
    CMenu* pMenu = CMenu::FromHandle(::GetSubMenu(::GetMenu(m_pFrame->m_hWnd), 1));
    m_pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)pMenu->m_hMenu, 1);
    EXPECT_TRUE(pMenu->GetMenuState(32899, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(pMenu->GetMenuState(ID_VIEW_LEFTBAR, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(pMenu->GetMenuState(ID_TEST_VIEWCMD, MF_BYCOMMAND) & MF_GRAYED);
}
TEST_F(SdiTest, BarsTakeTheirSidesAtTwoOddSizes)
{
    CDialogBar& left = m_pFrame->m_wndLeftBar;
    CDialogBar& top = m_pFrame->m_wndTopBar;
    CTestStatusBar& status = m_pFrame->m_wndStatusBar;
    // A dialog bar is as big as its template.
    EXPECT_GT(left.m_sizeDefault.cx, 0);
    EXPECT_GT(left.m_sizeDefault.cy, 0);
    EXPECT_EQ(left.CalcFixedLayout(FALSE, FALSE), left.m_sizeDefault);
    EXPECT_EQ(left.CalcFixedLayout(TRUE, FALSE), CSize(left.m_sizeDefault.cx, 32767));

    struct
    {
        int cx, cy;
    } sizes[] = {{517, 383}, {603, 291}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        SetClientSize(m_pFrame, size.cx, size.cy);
        CRect rectClient;
        m_pFrame->GetClientRect(&rectClient);
        ASSERT_EQ(rectClient.Size(), CSize(size.cx, size.cy));
        // The bars in the order they were made: the status bar over the whole bottom, the left bar down the
        // rest of the left side, the top bar across what is left at the top; the view gets the remainder.
        int cyStatus = 22;
        EXPECT_EQ(RectInParent(&status), CRect(0, size.cy - cyStatus, size.cx, size.cy));
        EXPECT_EQ(RectInParent(&left), CRect(0, 0, left.m_sizeDefault.cx, size.cy - cyStatus));
        EXPECT_EQ(RectInParent(&top), CRect(left.m_sizeDefault.cx, 0, size.cx, top.m_sizeDefault.cy));
        EXPECT_EQ(RectInParent(m_pView),
                  CRect(left.m_sizeDefault.cx, top.m_sizeDefault.cy, size.cx, size.cy - cyStatus));
    }
}

TEST_F(SdiTest, DelayedHideWaitsForTheIdlePass)
{
    CDialogBar& left = m_pFrame->m_wndLeftBar;
    int cxLeft = RectInParent(&left).Width();
    ASSERT_EQ(RectInParent(m_pView).left, cxLeft);

    m_pFrame->ShowControlBar(&left, FALSE, TRUE);
    // Still on the screen, already counted as hidden.
    EXPECT_TRUE(left.IsWindowVisible());
    EXPECT_FALSE(left.IsVisible());
    EXPECT_EQ(RectInParent(m_pView).left, cxLeft);
    EXPECT_TRUE(m_pFrame->m_nIdleFlags & CFrameWnd::idleLayout);

    m_app.RunIdle();
    EXPECT_FALSE(left.IsWindowVisible());
    EXPECT_EQ(RectInParent(m_pView).left, 0);
    EXPECT_EQ(m_pFrame->m_nIdleFlags, 0u);

    // The View menu's command shows it again at once and its item follows.
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_LEFTBAR);
    EXPECT_TRUE(left.IsWindowVisible());
    EXPECT_EQ(RectInParent(m_pView).left, cxLeft);
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_LEFTBAR);
    EXPECT_FALSE(left.IsWindowVisible());
    CMenu* pMenu = CMenu::FromHandle(::GetSubMenu(::GetMenu(m_pFrame->m_hWnd), 1));
    m_pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)pMenu->m_hMenu, 1);
    EXPECT_FALSE(pMenu->GetMenuState(ID_VIEW_LEFTBAR, MF_BYCOMMAND) & MF_CHECKED);

    // A delayed show (and hide again before the idle pass) comes to nothing.
    m_pFrame->ShowControlBar(&left, TRUE, TRUE);
    EXPECT_TRUE(left.IsVisible());
    m_pFrame->ShowControlBar(&left, FALSE, TRUE);
    m_app.RunIdle();
    EXPECT_FALSE(left.IsWindowVisible());
}

TEST_F(SdiTest, IdlePassUpdatesTheBarsControls)
{
    HWND hWndBar = m_pFrame->m_wndLeftBar.m_hWnd;
    // The first update came with the frame's initial update; the idle pass asks the handlers again.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hWndBar, IDC_BAR_ORPHAN)));
    for (int nID : {IDC_BAR_COMMAND, IDC_BAR_ORPHAN, IDC_BAR_CHECK, IDC_BAR_RADIO})
        ::EnableWindow(::GetDlgItem(hWndBar, nID), nID != IDC_BAR_COMMAND);
    m_app.RunIdle();
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hWndBar, IDC_BAR_COMMAND)));   // the view handles it
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hWndBar, IDC_BAR_ORPHAN)));   // nobody does
    // Check boxes and radio buttons (automatic or not) work without handlers.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hWndBar, IDC_BAR_CHECK)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hWndBar, IDC_BAR_RADIO)));
}

TEST_F(SdiTest, PromptsGoToTheStatusWindowAndTipsFollowTheNewline)
{
    CTestStatusBar& status = m_pFrame->m_wndStatusBar;
    EXPECT_EQ(m_pFrame->GetMessageBar(), &status);
    PumpPosted();   // the frame's first idle text
    EXPECT_STREQ(status.GetText(), _T("Ready"));

    // A menu item's prompt while it is selected, nothing for a popup, the idle text when the menu closes.
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_NEW, MF_STRING), (LPARAM)::GetMenu(m_pFrame->m_hWnd));
    EXPECT_STREQ(status.GetText(), _T("Create a new document"));
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), (LPARAM)::GetMenu(m_pFrame->m_hWnd));
    EXPECT_STREQ(status.GetText(), _T(""));
    m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_STREQ(status.GetText(), _T("Ready"));

    // A bar's fly-by prompt, and back.
    CDialogBar& left = m_pFrame->m_wndLeftBar;
    EXPECT_TRUE(left.SetStatusText(ID_TEST_VIEWCMD));
    EXPECT_STREQ(status.GetText(), _T("Do it in the view"));
    EXPECT_TRUE(left.SetStatusText(-1));
    EXPECT_STREQ(status.GetText(), _T("Ready"));

    // A tooltip asks the frame through its owner: the text after the newline.
    HWND hWndTip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, WS_POPUP, 0, 0, 0, 0, m_pFrame->m_hWnd, NULL, NULL, NULL);
    ASSERT_NE(hWndTip, nullptr);
    TOOLTIPTEXTW ttt = {};
    ttt.hdr.hwndFrom = hWndTip;
    ttt.hdr.idFrom = ID_TEST_VIEWCMD;
    ttt.hdr.code = TTN_NEEDTEXTW;
    left.SendMessage(WM_NOTIFY, 0, (LPARAM)&ttt);
    EXPECT_STREQ(ttt.szText, L"View command");
    ttt.szText[0] = 0;
    ttt.hdr.idFrom = 32899;   // no string: no tip
    left.SendMessage(WM_NOTIFY, 0, (LPARAM)&ttt);
    EXPECT_STREQ(ttt.szText, L"");
    ::DestroyWindow(hWndTip);
}

TEST_F(SdiTest, NewAndOpenReuseTheDocumentAndAFailedOpenKeepsIt)
{
    TCHAR szDir[MAX_PATH];
    ::GetTempPath(MAX_PATH, szDir);
    CString strPath = CString(szDir) + _T("shell-reuse.tdoc");
    {
        m_pDoc->m_strData = _T("kept");
        ASSERT_TRUE(m_pDoc->OnSaveDocument(strPath));
    }
    m_pDoc->m_strData = _T("changed");
    Events().clear();

    CDocument* pOpened = m_app.OpenDocumentFile(strPath);
    EXPECT_EQ(pOpened, m_pDoc);   // the same document, the same frame and view
    EXPECT_EQ(m_app.m_pMainWnd, m_pFrame);
    EXPECT_EQ(m_pFrame->GetActiveView(), m_pView);
    EXPECT_STREQ(m_pDoc->m_strData, _T("kept"));
    EXPECT_STREQ(m_pDoc->GetTitle(), _T("shell-reuse.tdoc"));
    EXPECT_TRUE(HasEvent("doc:open views=1"));
    EXPECT_TRUE(HasEvent("view:initial"));
    EXPECT_FALSE(HasEvent("doc:construct"));

    // A failed open keeps the document as it was, title and path included.
    CString strPathBefore = m_pDoc->GetPathName();
    CTestDoc::s_bFailOpen = TRUE;
    CDocument* pFailed = m_app.OpenDocumentFile(strPath + _T(".other"));
    CTestDoc::s_bFailOpen = FALSE;
    EXPECT_EQ(pFailed, nullptr);
    EXPECT_EQ(m_pFrame->GetActiveDocument(), m_pDoc);
    EXPECT_STREQ(m_pDoc->GetPathName(), strPathBefore);
    EXPECT_STREQ(m_pDoc->m_strData, _T("kept"));
    EXPECT_TRUE(::IsWindow(m_pFrame->m_hWnd));

    // New empties the same document again.
    m_app.OnFileNew();
    EXPECT_EQ(m_pFrame->GetActiveDocument(), m_pDoc);
    EXPECT_TRUE(m_pDoc->m_strData.IsEmpty());
    EXPECT_TRUE(m_pDoc->GetPathName().IsEmpty());
    EXPECT_STREQ(m_pDoc->GetTitle(), _T("TestDoc"));
    ::DeleteFile(strPath);
}

TEST_F(SdiTest, AnUnreadableFileIsReported)
{
    CDocument* pDoc = m_app.OpenDocumentFile(_T("C:\\no\\such\\folder\\missing.tdoc"));
    EXPECT_EQ(pDoc, nullptr);
    ASSERT_EQ(m_app.m_messages.size(), 1u);
    EXPECT_GE(m_app.m_messages[0].Find(_T("missing.tdoc")), 0) << (LPCTSTR)m_app.m_messages[0];
    EXPECT_EQ(m_pFrame->GetActiveDocument(), m_pDoc);
}

TEST_F(SdiTest, ClosingTheFrameClosesTheDocumentWhileItsViewsExist)
{
    Events().clear();
    m_app.CloseMainWindow();
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    const std::vector<std::string> expected = {"doc:close views=1", "doc:destruct"};
    EXPECT_EQ(Events(), expected);
}

TEST_F(SdiTest, AModifiedDocumentAsksBeforeClosing)
{
    m_pDoc->SetModifiedFlag();
    m_app.m_nAnswer = IDCANCEL;
    m_app.CloseMainWindow();
    EXPECT_EQ(m_app.m_pMainWnd, m_pFrame);   // Cancel keeps everything
    ASSERT_EQ(m_app.m_messages.size(), 1u);
    EXPECT_STREQ(m_app.m_messages[0], _T("Save changes to TestDoc?"));
    m_app.m_nAnswer = IDNO;
    m_app.CloseMainWindow();
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
}
TEST_F(SdiTest, ExitClosesTheMainWindowAsItsCloseWould)
{
    m_pDoc->SetModifiedFlag();
    m_app.m_nAnswer = IDCANCEL;
    m_pFrame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    EXPECT_EQ(m_app.m_pMainWnd, m_pFrame);   // the document was offered for saving, and Cancel stays
    ASSERT_EQ(m_app.m_messages.size(), 1u);
    EXPECT_STREQ(m_app.m_messages[0], _T("Save changes to TestDoc?"));
    m_app.m_nAnswer = IDNO;
    m_pFrame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    MSG msg;
    EXPECT_TRUE(::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
}

TEST_F(SdiTest, HelpModeTurnsACommandIntoItsHelp)
{
    // Queued for the help loop: a menu command, then Escape.
    m_pFrame->PostMessage(WM_COMMAND, ID_TEST_VIEWCMD);
    m_pFrame->PostMessage(WM_KEYDOWN, VK_ESCAPE);
    m_pFrame->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
    EXPECT_EQ(m_pView->m_nViewCommands, 0);   // not run
    ASSERT_EQ(m_app.m_helpRequests.size(), 1u);
    EXPECT_EQ(m_app.m_helpRequests[0], (DWORD_PTR)(HID_BASE_COMMAND + ID_TEST_VIEWCMD));
    EXPECT_FALSE(m_pFrame->m_bHelpMode);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_STREQ(m_pFrame->m_wndStatusBar.GetText(), _T("Ready"));
    // Out of help mode commands run again.
    m_pFrame->SendMessage(WM_COMMAND, ID_TEST_VIEWCMD);
    EXPECT_EQ(m_pView->m_nViewCommands, 1);
}

TEST_F(SdiTest, EnableDockingKeepsDockBarsOthersMade)
{
    // A window with the top dock bar's id made first (as the command bars make theirs).
    CWnd wndTopDock;
    ASSERT_TRUE(wndTopDock.Create(NULL, NULL, WS_CHILD, CRect(0, 0, 0, 0), m_pFrame, AFX_IDW_DOCKBAR_TOP));
    m_pFrame->EnableDocking(CBRS_ALIGN_ANY);
    EXPECT_EQ(::GetDlgItem(m_pFrame->m_hWnd, AFX_IDW_DOCKBAR_TOP), wndTopDock.m_hWnd);
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_DOCKBAR_TOP), nullptr);
    for (UINT nID : {AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
        EXPECT_NE(DYNAMIC_DOWNCAST(CDockBar, m_pFrame->GetControlBar(nID)), nullptr) << nID;
    // A second call adds nothing.
    int nChildren = 0;
    for (HWND h = ::GetTopWindow(m_pFrame->m_hWnd); h != NULL; h = ::GetWindow(h, GW_HWNDNEXT))
        nChildren++;
    m_pFrame->EnableDocking(CBRS_ALIGN_ANY);
    int nAfter = 0;
    for (HWND h = ::GetTopWindow(m_pFrame->m_hWnd); h != NULL; h = ::GetWindow(h, GW_HWNDNEXT))
        nAfter++;
    EXPECT_EQ(nAfter, nChildren);
    wndTopDock.DestroyWindow();
}

TEST_F(SdiTest, BarsDockOnASideAndFloatHiddenUntilShown)
{
    CDialogBar& top = m_pFrame->m_wndTopBar;
    m_pFrame->EnableDocking(CBRS_ALIGN_ANY);
    top.EnableDocking(CBRS_ALIGN_BOTTOM);
    // Docked at the bottom: the bar now lies in the bottom dock bar above the status bar.
    m_pFrame->DockControlBar(&top);
    CDockBar* pBottom = DYNAMIC_DOWNCAST(CDockBar, m_pFrame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM));
    ASSERT_NE(pBottom, nullptr);
    EXPECT_EQ(top.m_pDockBar, pBottom);
    EXPECT_EQ(top.GetParent(), pBottom);
    EXPECT_TRUE(top.GetBarStyle() & CBRS_ALIGN_BOTTOM);
    CRect rectStatus = RectInParent(&m_pFrame->m_wndStatusBar);
    CRect rectDock = RectInParent(pBottom);
    EXPECT_EQ(rectDock.bottom, rectStatus.top);
    EXPECT_EQ(rectDock.Height(), top.m_sizeDefault.cy);
    EXPECT_EQ(RectInParent(m_pView).bottom, rectDock.top);

    // Hidden, then floated: it stays hidden in its hidden mini frame; showing it shows the frame.
    m_pFrame->ShowControlBar(&top, FALSE, FALSE);
    m_pFrame->FloatControlBar(&top, CPoint(-3000, 200));
    ASSERT_TRUE(top.IsFloating());
    CFrameWnd* pFloatFrame = top.GetDockingFrame();
    ASSERT_NE(pFloatFrame, nullptr);
    EXPECT_NE(pFloatFrame, m_pFrame);
    EXPECT_TRUE(pFloatFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
    EXPECT_FALSE(pFloatFrame->IsWindowVisible());
    EXPECT_EQ(top.m_pDockSite, m_pFrame);
    EXPECT_EQ(m_pFrame->GetControlBar(ID_VIEW_TOPBAR), &top);
    CRect rectFloat;
    pFloatFrame->GetWindowRect(&rectFloat);
    EXPECT_EQ(rectFloat.TopLeft(), CPoint(-3000, 200));
    EXPECT_EQ(RectInParent(pBottom).Height(), 0);   // the bottom side is empty again
    // The owner showing itself again does not bring back a palette whose bar is hidden.
    m_pFrame->SendMessage(WM_SHOWWINDOW, TRUE, 0);
    EXPECT_FALSE(pFloatFrame->IsWindowVisible());

    m_pFrame->ShowControlBar(&top, TRUE, FALSE);
    EXPECT_TRUE(pFloatFrame->IsWindowVisible());
    // A palette with a visible bar hides and shows with its owner.
    m_pFrame->SendMessage(WM_SHOWWINDOW, FALSE, 0);
    EXPECT_FALSE(pFloatFrame->IsWindowVisible());
    m_pFrame->SendMessage(WM_SHOWWINDOW, TRUE, 0);
    EXPECT_TRUE(pFloatFrame->IsWindowVisible());
    EXPECT_TRUE(top.IsWindowVisible());
    // The palette is as big as the bar.
    CRect rectClient;
    pFloatFrame->GetClientRect(&rectClient);
    EXPECT_EQ(rectClient.Size(), top.m_sizeDefault);
    // Closing the palette hides the bar, not destroys it.
    pFloatFrame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(top.m_hWnd));
    EXPECT_FALSE(top.IsWindowVisible());
    EXPECT_FALSE(pFloatFrame->IsWindowVisible());
}
} // namespace
