// A single-document application under test: template, document, frame with a status bar and two dialog bars,
// view. What is made in which order, commands from menus, accelerators and bars reaching their handlers, the
// layout of the bars at two sizes, delayed hiding at idle time, status prompts and tooltips, New and Open
// reusing the document, and closing.
#include "shell_support.h"

#include <framework/Menu.h>

#include <gtest/gtest.h>

using namespace shelltest;

namespace
{
class SdiTest : public ::testing::Test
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
} // namespace
