// An MDI frame with two children made by a multiple-document template: numbered titles, the active child's
// document in the frame's title and its shared menu as the frame's, commands reaching the active child's view,
// switching children, and closing them one after the other back to the frame's own menu.
#include "shell_support.h"

#include <framework/MDI.h>
#include <framework/Menu.h>

#include <gtest/gtest.h>

using namespace shelltest;

// Frame classes are made by name through their run-time class, so they live outside the anonymous namespace.
class CTestMDIFrame : public CMDIFrameWnd
{
    DECLARE_DYNCREATE(CTestMDIFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        PlaceOffScreen(cs);
        return CMDIFrameWnd::PreCreateWindow(cs);
    }
};
IMPLEMENT_DYNCREATE(CTestMDIFrame, CMDIFrameWnd)

class CTestMDIChild : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CTestMDIChild)
};
IMPLEMENT_DYNCREATE(CTestMDIChild, CMDIChildWnd)

namespace
{
class MdiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pTemplate = new CMultiDocTemplate(IDR_TEST_MDIDOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestMDIChild),
                                            RUNTIME_CLASS(CTestView));
        m_app.AddDocTemplate(m_pTemplate);
        m_pFrame = new CTestMDIFrame;
        ASSERT_TRUE(m_pFrame->LoadFrame(IDR_TEST_DOC));
        m_app.m_pMainWnd = m_pFrame;
        m_pFrame->ShowWindow(SW_SHOWNOACTIVATE);
        m_hFrameMenu = ::GetMenu(m_pFrame->m_hWnd);
        ASSERT_NE(m_hFrameMenu, nullptr);
        ASSERT_NE(m_pFrame->m_hWndMDIClient, nullptr);
    }

    CTestView* ViewOf(CMDIChildWnd* pChild) { return DYNAMIC_DOWNCAST(CTestView, pChild->GetActiveView()); }
    CString Title(CWnd* pWnd)
    {
        CString str;
        pWnd->GetWindowText(str);
        return str;
    }

    CTestApp m_app;
    CMultiDocTemplate* m_pTemplate = nullptr;
    CTestMDIFrame* m_pFrame = nullptr;
    HMENU m_hFrameMenu = NULL;
};

TEST_F(MdiTest, TwoChildrenTheActiveOneDecides)
{
    m_app.OnFileNew();
    CMDIChildWnd* pFirst = m_pFrame->MDIGetActive();
    ASSERT_NE(pFirst, nullptr);
    m_app.OnFileNew();
    CMDIChildWnd* pSecond = m_pFrame->MDIGetActive();
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pFirst, pSecond);
    EXPECT_EQ(m_app.GetOpenDocumentCount(), 2);

    // Numbered titles; the frame shows the active child's document and the template's shared menu.
    EXPECT_STREQ(Title(pFirst), _T("Sheet1"));
    EXPECT_STREQ(Title(pSecond), _T("Sheet2"));
    EXPECT_STREQ(Title(m_pFrame), _T("Sheet2 - Framework Test"));
    EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), m_pTemplate->m_hMenuShared);
    EXPECT_EQ(m_pFrame->GetActiveFrame(), pSecond);
    // The system lists the children in the Window menu.
    HMENU hWindow = m_pFrame->GetWindowMenuPopup(m_pTemplate->m_hMenuShared);
    ASSERT_NE(hWindow, nullptr);
    EXPECT_NE(::GetMenuState(hWindow, AFX_IDM_FIRST_MDICHILD + 1, MF_BYCOMMAND), (UINT)-1);

    // Commands reach the active child's view, then the other one after switching.
    CTestView* pView1 = ViewOf(pFirst);
    CTestView* pView2 = ViewOf(pSecond);
    ASSERT_NE(pView1, nullptr);
    ASSERT_NE(pView2, nullptr);
    m_pFrame->SendMessage(WM_COMMAND, ID_TEST_VIEWCMD);
    EXPECT_EQ(pView2->m_nViewCommands, 1);
    EXPECT_EQ(pView1->m_nViewCommands, 0);
    m_pFrame->MDIActivate(pFirst);
    EXPECT_EQ(m_pFrame->MDIGetActive(), pFirst);
    EXPECT_STREQ(Title(m_pFrame), _T("Sheet1 - Framework Test"));
    m_pFrame->SendMessage(WM_COMMAND, ID_TEST_VIEWCMD);
    EXPECT_EQ(pView1->m_nViewCommands, 1);
    m_pFrame->MDINext();
    EXPECT_EQ(m_pFrame->MDIGetActive(), pSecond);
    // Window commands are enabled while there are children.
    CCmdUI state;
    state.m_nID = ID_WINDOW_CASCADE;
    EXPECT_TRUE(state.DoUpdate(m_pFrame, TRUE));
    m_pFrame->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);

    // Closing: the active child's document through its own command, then the other by its frame.
    Events().clear();
    m_pFrame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    EXPECT_TRUE(HasEvent("doc:close views=1"));
    EXPECT_EQ(m_app.GetOpenDocumentCount(), 1);
    EXPECT_EQ(m_pFrame->MDIGetActive(), pFirst);
    EXPECT_STREQ(Title(m_pFrame), _T("Sheet1 - Framework Test"));
    pFirst->SendMessage(WM_CLOSE);
    EXPECT_EQ(m_app.GetOpenDocumentCount(), 0);
    EXPECT_EQ(m_pFrame->MDIGetActive(), nullptr);
    EXPECT_STREQ(Title(m_pFrame), _T("Framework Test"));
    EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), m_hFrameMenu);
}

TEST_F(MdiTest, ClosingTheFrameClosesEveryDocument)
{
    m_app.OnFileNew();
    m_app.OnFileNew();
    Events().clear();
    m_app.CloseMainWindow();
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(m_app.GetOpenDocumentCount(), 0);
    int nClosed = 0;
    for (const std::string& strEvent : Events())
        nClosed += strEvent == "doc:close views=1";
    EXPECT_EQ(nClosed, 2);
}
} // namespace
