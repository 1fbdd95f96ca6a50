// Floating frames: floating a pane and a group, titles, the close item and button, closing with a veto,
// themed borders and hit codes, opacity, collapsing to the caption and rolling back with vetoes, the
// animation's step count.
#include "dockingpane_test_support.h"

#include "common/QKVMonitorHelper.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"

#include "../../support/golden_image.h"

#include "common/QKVPropExchangeXMLNode.h"

#include <framework/FrameworkRes.h>

#include <gtest/gtest.h>

#include <set>

using namespace docktest;

namespace
{
class FloatingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateHost());
        p1 = M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
        p1->SetTitle(_T("First pane\nFirst"));
        p2 = M().CreatePane(2, CRect(0, 0, 200, 100), qkvDockRightOf);
        p2->SetTitle(_T("Second pane\nSecond"));
        m_frame.RecalcLayout();
    }
    void TearDown() override
    {
        CQKVDockingPaneMiniWnd::s_nAnimationInterval = 16;
        Pump();
    }
    static void Pump() { PumpMessages(); }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    CQKVDockingPaneMiniWnd* Float(CQKVDockingPaneBase* pNode, CRect rc = CRect(100, 100, 400, 300))
    {
        CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(M().FloatPane(pNode, rc));
        Pump();   // the deferred layout
        return pFrame;
    }
    static CString Title(CWnd* pWnd)
    {
        CString s;
        pWnd->GetWindowText(s);
        return s;
    }
    static UINT CloseItemState(CWnd* pWnd)
    {
        return ::GetMenuState(::GetSystemMenu(pWnd->GetSafeHwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND);
    }
    void Veto(int nAction)
    {
        m_frame.m_owner.Answer = [nAction](WPARAM nCode, LPARAM lParam) -> LRESULT {
            if (nCode == QKV_DPN_ACTION && ((QKV_DOCKINGPANE_ACTION*)lParam)->action == nAction)
                ((QKV_DOCKINGPANE_ACTION*)lParam)->bCancel = TRUE;
            return 0;
        };
    }

    CHostFrame m_frame;
    CQKVDockingPane* p1 = NULL;
    CQKVDockingPane* p2 = NULL;
};
}

TEST_F(FloatingTest, FloatingAPaneMakesAToolFrameOwnedByTheSite)
{
    CQKVDockingPaneMiniWnd* pFrame = Float(p1);
    ASSERT_TRUE(pFrame && pFrame->GetSafeHwnd());
    EXPECT_TRUE(p1->IsFloating());
    EXPECT_FALSE(p2->IsFloating());
    TCHAR szClass[64];
    ::GetClassName(pFrame->GetSafeHwnd(), szClass, 64);
    EXPECT_STREQ(szClass, _T("QKVDockingPaneMiniWnd"));
    EXPECT_EQ(::GetWindow(pFrame->GetSafeHwnd(), GW_OWNER), m_frame.GetSafeHwnd());
    DWORD dwStyle = pFrame->GetStyle();
    EXPECT_EQ(dwStyle & (WS_POPUP | WS_THICKFRAME | MFS_SYNCACTIVE | MFS_BLOCKSYSMENU),
              (DWORD)(WS_POPUP | WS_THICKFRAME | MFS_SYNCACTIVE | MFS_BLOCKSYSMENU));
    EXPECT_TRUE(pFrame->IsWindowVisible()) << "shown without activation by the idle layout";
    EXPECT_NE(::GetActiveWindow(), pFrame->GetSafeHwnd());
    CRect rc;
    pFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(100, 100, 400, 300));

    // One tab group: its pane's title is the frame's, the group hides its caption; the pane fills the client.
    EXPECT_EQ(Title(pFrame), CString(_T("First pane")));
    CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    EXPECT_FALSE(pGroup->IsCaptionVisible());
    EXPECT_EQ(::GetParent(pGroup->GetSafeHwnd()), pFrame->GetSafeHwnd());
    CRect rcClient, rcGroup;
    pFrame->GetClientRect(&rcClient);
    ::GetWindowRect(pGroup->GetSafeHwnd(), &rcGroup);
    pFrame->ScreenToClient(&rcGroup);
    EXPECT_EQ(rcGroup, rcClient);

    // The system menu: no minimize, maximize or restore; the close item reads "&Hide".
    HMENU hSys = ::GetSystemMenu(pFrame->GetSafeHwnd(), FALSE);
    EXPECT_EQ(::GetMenuState(hSys, SC_MINIMIZE, MF_BYCOMMAND), (UINT)-1);
    EXPECT_EQ(::GetMenuState(hSys, SC_MAXIMIZE, MF_BYCOMMAND), (UINT)-1);
    EXPECT_EQ(::GetMenuState(hSys, SC_RESTORE, MF_BYCOMMAND), (UINT)-1);
    TCHAR szText[32] = {};
    ::GetMenuString(hSys, SC_CLOSE, szText, 32, MF_BYCOMMAND);
    EXPECT_STREQ(szText, _T("&Hide"));
    EXPECT_EQ(CloseItemState(pFrame) & (MF_GRAYED | MF_DISABLED), 0u);

    // A second pane attached to the floating group joins the frame; the frame follows the selected title.
    M().AttachPane(p2, p1->GetContainer());
    Pump();
    EXPECT_TRUE(p2->IsFloating());
    EXPECT_EQ(Title(pFrame), CString(_T("Second pane")));
}

TEST_F(FloatingTest, SeveralGroupsShowCaptionsAndTheManagersTitle)
{
    // Two docked groups one above the other float together as a copy of their splitter.
    M().DockPane(p2, qkvDockBottomOf, p1->GetContainer());
    m_frame.RecalcLayout();
    M().SetFloatingFrameCaption(_T("Tools"));
    CQKVDockingPaneMiniWnd* pFrame = Float(p1->GetContainer()->GetContainer());
    ASSERT_TRUE(pFrame);
    ASSERT_TRUE(p1->IsFloating());
    ASSERT_TRUE(p2->IsFloating());
    EXPECT_NE(p1->GetContainer(), p2->GetContainer());
    EXPECT_EQ(Title(pFrame), CString(_T("Tools")));
    EXPECT_TRUE(CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer())->IsCaptionVisible());
    EXPECT_TRUE(CQKVDockingPaneTabbedContainer::FromNode(p2->GetContainer())->IsCaptionVisible());

    // Floating a whole docked group: the group comes with all its panes.
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockTopOf);
    CQKVDockingPane* p4 = M().CreatePane(4, CRect(0, 0, 200, 100), qkvDockTopOf);
    M().AttachPane(p4, p3);
    m_frame.RecalcLayout();
    CQKVDockingPaneMiniWnd* pFrame2 = Float(p3->GetContainer());
    ASSERT_TRUE(pFrame2);
    EXPECT_NE(pFrame2, pFrame);
    EXPECT_TRUE(p3->IsFloating());
    EXPECT_TRUE(p4->IsFloating());
    EXPECT_EQ(p3->GetContainer(), p4->GetContainer());
}

TEST_F(FloatingTest, CloseFollowsThePanesThatMayClose)
{
    p1->SetOptions(qkvPaneNoClose);
    CQKVDockingPaneMiniWnd* pFrame = Float(p1);
    ASSERT_TRUE(pFrame);
    EXPECT_FALSE(pFrame->IsCloseEnabled());
    EXPECT_EQ(CloseItemState(pFrame) & (MF_GRAYED | MF_DISABLED), (UINT)(MF_GRAYED | MF_DISABLED));
    EXPECT_FALSE(pFrame->FindCaptionButton(9457)->IsVisible());

    // One closable pane among them keeps both; closing then closes only that pane.
    M().AttachPane(p2, p1->GetContainer());
    Pump();
    EXPECT_TRUE(pFrame->IsCloseEnabled());
    EXPECT_EQ(CloseItemState(pFrame) & (MF_GRAYED | MF_DISABLED), 0u);
    EXPECT_TRUE(pFrame->FindCaptionButton(9457)->IsVisible());

    // A veto keeps the pane.
    Veto(qkvDockActionClosing);
    pFrame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(p2->IsClosed());
    m_frame.m_owner.Answer = nullptr;
    m_frame.m_owner.log.clear();
    pFrame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_TRUE(p2->IsClosed());
    EXPECT_FALSE(p1->IsClosed());
    EXPECT_EQ(m_frame.m_owner.Actions(), std::vector<int>({qkvDockActionClosing, qkvDockActionClosed}));
    EXPECT_FALSE(pFrame->IsCloseEnabled());
}

TEST_F(FloatingTest, TheLastPaneLeavingDestroysTheWindow)
{
    CQKVDockingPaneMiniWnd* pFrame = Float(p1);
    ASSERT_TRUE(pFrame);
    HWND hWnd = pFrame->GetSafeHwnd();
    p1->Close();
    Pump();
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST_F(FloatingTest, ThemedFramesDrawTheirOwnBorderAndCaption)
{
    M().SetThemedFloatingFrames(TRUE);
    CQKVDockingPaneMiniWnd* pFrame = Float(p1);
    ASSERT_TRUE(pFrame);
    EXPECT_EQ(pFrame->GetStyle() & (WS_BORDER | WS_THICKFRAME), 0u);
    int nCaption = M().GetPaintManager()->GetCaptionHeight();
    CRect rcWindow, rcClient;
    pFrame->GetWindowRect(&rcWindow);
    pFrame->GetClientRect(&rcClient);
    pFrame->ClientToScreen(&rcClient);
    EXPECT_EQ(rcClient, CRect(rcWindow.left + 3, rcWindow.top + 3 + nCaption + 2, rcWindow.right - 3,
                              rcWindow.bottom - 3));

    // Hit codes: the 3-pixel border sizes, the caption band drags, the client is the client.
    struct Case
    {
        int dx, dy;   // from the top-left (negative: from the bottom-right)
        LRESULT code;
    } cases[] = {
        {0, 0, HTTOPLEFT},         {1, 50, HTLEFT},       {0, -1, HTBOTTOMLEFT}, {-1, 0, HTTOPRIGHT},
        {-2, 50, HTRIGHT},         {-1, -1, HTBOTTOMRIGHT}, {50, 1, HTTOP},      {50, -3, HTBOTTOM},
        {50, 3 + nCaption / 2, HTCAPTION}, {50, 3 + nCaption + 10, HTCLIENT},
    };
    for (const Case& c : cases)
    {
        CPoint pt(c.dx >= 0 ? rcWindow.left + c.dx : rcWindow.right + c.dx,
                  c.dy >= 0 ? rcWindow.top + c.dy : rcWindow.bottom + c.dy);
        EXPECT_EQ(pFrame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), c.code) << c.dx << "," << c.dy;
    }

    // The drawn frame: black outer bottom-right, button face inside, a caption strip with the title.
    CDib dib(rcWindow.Width(), rcWindow.Height());
    M().GetPaintManager()->DrawFloatingFrame(dib.DC(), pFrame, CRect(0, 0, rcWindow.Width(), rcWindow.Height()));
    EXPECT_EQ(dib.Pixel(rcWindow.Width() - 1, 40), RGB(0, 0, 0));
    EXPECT_EQ(dib.Pixel(0, 40), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(dib.Pixel(1, 40), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(dib.Pixel(rcWindow.Width() - 2, 40), ::GetSysColor(COLOR_BTNSHADOW));
    COLORREF clrCaption = ::GetSysColor(pFrame->IsActive() ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    CRect rcStrip(3, 5, rcWindow.Width() - 3, 3 + nCaption);
    EXPECT_GT(dib.Count(clrCaption, rcStrip), rcStrip.Width() * rcStrip.Height() / 2);
    COLORREF clrText = ::GetSysColor(pFrame->IsActive() ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    EXPECT_GT(dib.Count(clrText, CRect(3, 5, 80, 3 + nCaption)), 5) << "the title";

    // The whole frame as a user sees it: border, caption with its buttons, the tab group inside.
    M().AttachPane(p2, p1->GetContainer());
    Pump();
    pFrame->GetWindowRect(&rcWindow);
    CDib shot(rcWindow.Width(), rcWindow.Height());
    M().GetPaintManager()->DrawFloatingFrame(shot.DC(), pFrame, CRect(0, 0, rcWindow.Width(), rcWindow.Height()));
    pFrame->GetClientRect(&rcClient);
    pFrame->ClientToScreen(&rcClient);
    rcClient.OffsetRect(-rcWindow.TopLeft());
    CDib inside(rcClient.Width(), rcClient.Height());
    PrintChildren(pFrame->GetSafeHwnd(), pFrame->GetSafeHwnd(), inside);
    ::BitBlt(shot.GetSafeHdc(), rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(),
             inside.GetSafeHdc(), 0, 0, SRCCOPY);
    dm_test::GoldenTolerance tolerance;
    tolerance.arTextAreas.push_back(CRect(0, 0, rcWindow.Width(), 3 + nCaption + 3));
    tolerance.arTextAreas.push_back(CRect(0, rcWindow.Height() - 30, rcWindow.Width(), rcWindow.Height()));
    EXPECT_TRUE(dm_test::MatchesGolden(shot.Bits(), rcWindow.Width(), rcWindow.Height(),
                                       "toolkit/dockingpane/golden/floating_frame_default", tolerance));

    // The caption buttons' tips, asked with client points (the caption lies above the client).
    CQKVDockingPaneCaptionButton* pClose = pFrame->FindCaptionButton(9457);
    CPoint ptClose = pClose->GetRect().CenterPoint() - CSize(3, 3 + nCaption + 2);
    TOOLINFO ti = {sizeof(TOOLINFO)};
    EXPECT_EQ(static_cast<const CWnd*>(pFrame)->OnToolHitTest(ptClose, &ti), 9457);
    EXPECT_STREQ(ti.lpszText, _T("Close"));
    free(ti.lpszText);
    TOOLINFO tiNone = {sizeof(TOOLINFO)};
    EXPECT_EQ(static_cast<const CWnd*>(pFrame)->OnToolHitTest(CPoint(20, 20), &tiNone), -1);

    // Leaving the themed look brings the system frame back.
    M().SetThemedFloatingFrames(FALSE);
    EXPECT_EQ(pFrame->GetStyle() & WS_THICKFRAME, (DWORD)WS_THICKFRAME);
}

TEST_F(FloatingTest, InactiveFramesTakeTheManagersOpacity)
{
    CQKVDockingPaneMiniWnd* pFrame = Float(p1);
    ASSERT_TRUE(pFrame);
    EXPECT_EQ(pFrame->GetExStyle() & WS_EX_LAYERED, 0u) << "opaque by default";
    M().SetFloatingFramesOpacity(100);
    ASSERT_FALSE(pFrame->IsActive());
    EXPECT_EQ(pFrame->GetExStyle() & WS_EX_LAYERED, (DWORD)WS_EX_LAYERED);
    BYTE bAlpha = 0;
    DWORD dwFlags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(pFrame->GetSafeHwnd(), NULL, &bAlpha, &dwFlags));
    EXPECT_EQ(bAlpha, 100);
    EXPECT_EQ(dwFlags, (DWORD)LWA_ALPHA);
    M().SetFloatingFramesOpacity(255);
    EXPECT_EQ(pFrame->GetExStyle() & WS_EX_LAYERED, 0u);
}

TEST_F(FloatingTest, CollapsedFramesRollUpAndDownWithVetoes)
{
    M().SetThemedFloatingFrames(TRUE);
    // Far from the cursor, so that the mouse is "outside".
    CQKVDockingPaneMiniWnd* pFrame = Float(p1, CRect(500, 300, 700, 500));
    ASSERT_TRUE(pFrame);
    ::SetCursorPos(5, 5);
    int nCaption = M().GetPaintManager()->GetCaptionHeight();

    // The pin button toggles; a veto of hiding keeps the frame as it is.
    Veto(qkvDockActionHiding);
    pFrame->OnCaptionButtonClick(pFrame->FindCaptionButton(9456));
    EXPECT_FALSE(pFrame->IsCollapsed());
    m_frame.m_owner.Answer = nullptr;
    pFrame->OnCaptionButtonClick(pFrame->FindCaptionButton(9456));
    ASSERT_TRUE(pFrame->IsCollapsed());
    EXPECT_EQ(pFrame->FindCaptionButton(9456)->IsVisible() ? pFrame->FindCaptionButton(9456)->GetState() : 9u, 2u);
    EXPECT_EQ(pFrame->GetSteps(), 8);
    EXPECT_EQ(pFrame->GetExpandedHeight(), 200);

    // Six ticks outside: a vetoed roll-up restarts the countdown.
    Veto(qkvDockActionCollapsing);
    for (int i = 0; i < 6; i++)
        pFrame->OnCollapseTick();
    EXPECT_FALSE(pFrame->IsRollingUp());
    EXPECT_EQ(pFrame->GetCollapseCountdown(), 6);
    m_frame.m_owner.Answer = nullptr;
    for (int i = 0; i < 5; i++)
        pFrame->OnCollapseTick();
    EXPECT_FALSE(pFrame->IsRollingUp());
    pFrame->OnCollapseTick();
    ASSERT_TRUE(pFrame->IsRollingUp());

    // Eight steps down to caption height + 8, then one more ends the roll.
    std::vector<int> heights;
    for (int i = 0; i < 8; i++)
    {
        pFrame->OnAnimationTick();
        CRect rc;
        pFrame->GetWindowRect(&rc);
        heights.push_back(rc.Height());
    }
    EXPECT_EQ(heights.front(), 175);
    EXPECT_EQ(heights.back(), nCaption + 8);
    for (size_t i = 1; i < heights.size(); i++)
        EXPECT_LE(heights[i], heights[i - 1]);
    m_frame.m_owner.log.clear();
    pFrame->OnAnimationTick();
    EXPECT_FALSE(pFrame->IsRollingUp());
    EXPECT_FALSE(pFrame->IsExpanded());
    EXPECT_EQ(m_frame.m_owner.Actions(), std::vector<int>({qkvDockActionCollapsed}));

    // Touching the caption rolls it down at once, unless vetoed.
    Veto(qkvDockActionExpanding);
    pFrame->Expand();
    CRect rc;
    pFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), nCaption + 8);
    m_frame.m_owner.Answer = nullptr;
    pFrame->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(rc.left + 20, rc.top + 4));
    pFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), 200);
    EXPECT_TRUE(pFrame->IsExpanded());
    EXPECT_EQ(pFrame->GetCollapseCountdown(), 8);

    // Rolled up again, showing a pane of the frame rolls it down too.
    auto rollUp = [&] {
        for (int i = 0; i < 8; i++)
            pFrame->OnCollapseTick();
        for (int i = 0; i < 9; i++)
            pFrame->OnAnimationTick();
        pFrame->GetWindowRect(&rc);
    };
    rollUp();
    ASSERT_EQ(rc.Height(), nCaption + 8);
    M().ShowPane(p1, FALSE);
    pFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), 200);
    // And so does showing its group.
    rollUp();
    ASSERT_EQ(rc.Height(), nCaption + 8);
    CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer())->Show();
    pFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), 200);

    // Leaving the mode (caption double-click) restores the full height and stops watching.
    pFrame->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(rc.left + 20, rc.top + 4));
    EXPECT_FALSE(pFrame->IsCollapsed());
    pFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), 200);
}

TEST_F(FloatingTest, AnIntervalOfZeroGivesOneStep)
{
    // The application may set the interval to 0: no division by zero, the roll takes one step.
    struct Case
    {
        int nInterval, nSteps;
    } cases[] = {{16, 8}, {0, 1}, {-5, 1}, {500, 1}};
    for (const Case& c : cases)
    {
        CQKVDockingPaneMiniWnd::s_nAnimationInterval = c.nInterval;
        EXPECT_EQ(CQKVDockingPaneMiniWnd::GetAnimationSteps(), c.nSteps) << c.nInterval;
    }
    M().SetThemedFloatingFrames(TRUE);
    CQKVDockingPaneMiniWnd* pFrame = Float(p1, CRect(500, 300, 700, 500));
    ASSERT_TRUE(pFrame);
    ::SetCursorPos(5, 5);
    CQKVDockingPaneMiniWnd::s_nAnimationInterval = 0;
    pFrame->ToggleCollapse();
    for (int i = 0; i < 6; i++)
        pFrame->OnCollapseTick();
    ASSERT_TRUE(pFrame->IsRollingUp());
    pFrame->OnAnimationTick();
    CRect rc;
    pFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), M().GetPaintManager()->GetCaptionHeight() + 8);
}

TEST_F(FloatingTest, WithoutAFrameClassNothingFloats)
{
    CQKVDockingPaneManager::RegisterNodeClass(qkvPaneTypeMiniWnd, NULL);
    CQKVDockingPaneBase* pGroup = p2->GetContainer();
    EXPECT_EQ(M().FloatPane(p2, CRect(0, 0, 100, 100)), (CQKVDockingPaneBase*)NULL);
    EXPECT_EQ(p2->GetContainer(), pGroup);
    CQKVDockingPaneManager::RegisterNodeClass(
        qkvPaneTypeMiniWnd, [](CQKVDockingPaneLayout* pLayout) -> CQKVDockingPaneBase* {
            return new CQKVDockingPaneMiniWnd(pLayout);
        });
    EXPECT_NE(M().FloatPane(p2, CRect(0, 0, 100, 100)), (CQKVDockingPaneBase*)NULL);
}


TEST_F(FloatingTest, AFloatingFrameIsSavedAndLoadedWithItsPlaceAndCollapse)
{
    M().SetThemedFloatingFrames(TRUE);
    CQKVDockingPaneMiniWnd* pFrame = Float(p1, CRect(300, 200, 560, 420));
    ASSERT_TRUE(pFrame);
    pFrame->ToggleCollapse();
    CQKVPropExchangeXMLNode pxSave(FALSE, NULL, _T("Layout"));
    ASSERT_TRUE(M().SaveState(&pxSave));
    CString strXml = pxSave.GetXML(FALSE);
    EXPECT_NE(strXml.Find(_T("WindowRectTopPos=\"200\" WindowRectBottomPos=\"420\" WindowRectLeftPos=\"300\" "
                             "WindowRectRightPos=\"560\" Collapsed=\"1\" ExpandedHeight=\"220\"")),
              -1)
        << (LPCTSTR)strXml;

    // Back to docked, then the saved layout: the pane floats again in a new frame at the same place,
    // rolled up to its caption until the mouse touches it.
    M().ToggleDocking(p1);
    Pump();
    ASSERT_FALSE(p1->IsFloating());
    CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Layout"));
    ASSERT_TRUE(pxLoad.LoadFromString(strXml));
    ASSERT_TRUE(M().LoadState(&pxLoad));
    Pump();
    CQKVDockingPane* pLoaded = M().FindPane(1);
    ASSERT_TRUE(pLoaded && pLoaded->IsFloating());
    POSITION pos = M().GetNodeList().GetHeadPosition();
    CQKVDockingPaneMiniWnd* pLoadedFrame = NULL;
    while (pos)
        if (CQKVDockingPaneMiniWnd* p = CQKVDockingPaneMiniWnd::FromNode(M().GetNodeList().GetNext(pos)))
            pLoadedFrame = p;
    ASSERT_TRUE(pLoadedFrame && pLoadedFrame->GetSafeHwnd());
    EXPECT_TRUE(pLoadedFrame->IsWindowVisible());
    EXPECT_EQ(::GetParent(pLoaded->GetContainer()->GetPaneHwnd()), pLoadedFrame->GetSafeHwnd());
    CRect rc;
    pLoadedFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(300, 200));
    EXPECT_TRUE(pLoadedFrame->IsCollapsed());
    EXPECT_EQ(pLoadedFrame->GetExpandedHeight(), 220);
    pLoadedFrame->Expand();
    pLoadedFrame->GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(300, 200, 560, 420));
}

TEST_F(FloatingTest, ALoadedFrameMustHoldASplitterOfItsOwn)
{
    // A frame naming its tab group (not a splitter) as its top container spoils the load; the old layout stays.
    CString strBad = _T("<Layout CompactMode=\"1\" Schema=\"11\"><Summary Panes=\"5\" TopContainer=\"2\" ")
                     _T("Client=\"4\"/>")
                     _T("<Pane-1 Type=\"0\" ID=\"7\" Title=\"Seven\"/>")
                     _T("<Pane-2 Type=\"2\" Horiz=\"1\" Panes=\"1\" Pane-1=\"4\"/>")
                     _T("<Pane-3 Type=\"1\" Panes=\"1\" Selected=\"1\" Pane-1=\"1\"/>")
                     _T("<Pane-4 Type=\"4\"/>")
                     _T("<Pane-5 Type=\"3\" WindowRectTopPos=\"0\" WindowRectBottomPos=\"100\" ")
                     _T("WindowRectLeftPos=\"0\" WindowRectRightPos=\"100\" TopContaner=\"3\"/></Layout>");
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Layout"));
    ASSERT_TRUE(px.LoadFromString(strBad));
    CQKVDockingPaneLayout* pOld = M().GetCurrentLayout();
    EXPECT_FALSE(M().LoadState(&px));
    EXPECT_EQ(M().GetCurrentLayout(), pOld);
    EXPECT_EQ(M().FindPane(1), p1);

    // The same layout with a splitter around the group loads.
    strBad.Replace(_T("Panes=\"5\""), _T("Panes=\"6\""));
    strBad.Replace(_T("TopContaner=\"3\"/>"), _T("TopContaner=\"6\"/><Pane-6 Type=\"2\" Horiz=\"1\" Panes=\"1\" Pane-1=\"3\"/>"));
    CQKVPropExchangeXMLNode pxGood(TRUE, NULL, _T("Layout"));
    ASSERT_TRUE(pxGood.LoadFromString(strBad));
    ASSERT_TRUE(M().LoadState(&pxGood)) << (LPCTSTR)strBad;
    Pump();
    ASSERT_TRUE(M().FindPane(7));
    EXPECT_TRUE(M().FindPane(7)->IsFloating());
}

TEST_F(FloatingTest, TheMenuButtonServesTheSingleGroupsSelectedPane)
{
    M().SetThemedFloatingFrames(TRUE);
    p1->SetOptions(qkvPaneMenuButton);
    CQKVDockingPaneMiniWnd* pFrame = Float(p1);
    ASSERT_TRUE(pFrame);
    CQKVDockingPaneCaptionButton* pMenu = pFrame->FindCaptionButton(9460);
    EXPECT_TRUE(pMenu->IsVisible());
    EXPECT_EQ(CQKVDockingPaneCaptionButton::GetSelectedPane(pFrame), p1);

    CQKVDockingPane* pReported = NULL;
    m_frame.m_owner.Answer = [&pReported](WPARAM nCode, LPARAM lParam) -> LRESULT {
        if (nCode == QKV_DPN_CONTEXT_MENU)
            pReported = ((QKV_DOCKINGPANE_CLICK*)lParam)->pPane;
        return 0;
    };
    EXPECT_TRUE(pFrame->OnCaptionButtonDown(pMenu));
    EXPECT_EQ(pReported, p1);
    EXPECT_FALSE(pMenu->IsPressed());
    EXPECT_FALSE(pFrame->OnCaptionButtonDown(pFrame->FindCaptionButton(9457))) << "only the menu button acts on a press";

    // The selected pane without the option hides the button.
    M().AttachPane(p2, p1->GetContainer());
    Pump();
    EXPECT_EQ(CQKVDockingPaneCaptionButton::GetSelectedPane(pFrame), p2);
    EXPECT_FALSE(pMenu->IsVisible());
}

namespace
{
// Closes an open menu from a thread timer and tells that one was open.
BOOL s_bMenuSeen = FALSE;
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR nID, DWORD)
{
    HWND hwndMenu = ::FindWindow(_T("#32768"), NULL);
    if (hwndMenu && ::IsWindowVisible(hwndMenu))
    {
        s_bMenuSeen = TRUE;
        ::EndMenu();
        ::KillTimer(NULL, nID);
    }
}
} // namespace

// The frame's focus goes to its single group's selected pane; its context menu reports that pane (or, with
// several groups, the active group's), focused, to the owner, and falls back to the system menu.
TEST_F(FloatingTest, FocusAndTheContextMenuGoToTheSelectedPane)
{
    CWnd arWnd[3];
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockRightOf);
    CQKVDockingPane* arPanes[3] = {p1, p2, p3};
    for (int i = 0; i < 3; i++)
    {
        ASSERT_TRUE(arWnd[i].CreateEx(0, AfxRegisterWndClass(0), _T(""), WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50),
                                      &m_frame, 100 + i));
        arPanes[i]->Attach(&arWnd[i]);
    }
    M().AttachPane(p2, p1->GetContainer());
    Pump();
    CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());
    ASSERT_TRUE(pGroup);
    pGroup->SelectPane(p1, FALSE, FALSE);
    CQKVDockingPaneMiniWnd* pFrame = Float(pGroup);
    ASSERT_TRUE(pFrame);
    pGroup = CQKVDockingPaneTabbedContainer::FromNode(p1->GetContainer());   // the group floats as a copy
    pFrame->ShowWindow(SW_SHOWNOACTIVATE);
    Pump();

    // Focus given to the frame: the selected pane's window takes it.
    m_frame.m_wndView.SetFocus();
    pFrame->SetFocus();
    EXPECT_EQ(::GetFocus(), arWnd[0].GetSafeHwnd());

    // A context menu the owner handles.
    QKV_DOCKINGPANE_CLICK reported = {};
    LRESULT lAnswer = 1;
    m_frame.m_owner.Answer = [&](WPARAM nCode, LPARAM lParam) -> LRESULT {
        if (nCode != QKV_DPN_CONTEXT_MENU)
            return 0;
        reported = *(QKV_DOCKINGPANE_CLICK*)lParam;
        return lAnswer;
    };
    m_frame.m_wndView.SetFocus();
    CRect rcFrame;
    pFrame->GetWindowRect(&rcFrame);
    CPoint ptCaption(rcFrame.CenterPoint().x, rcFrame.top + ::GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2);
    pFrame->SendMessage(WM_CONTEXTMENU, (WPARAM)pFrame->GetSafeHwnd(), MAKELPARAM(ptCaption.x, ptCaption.y));
    EXPECT_EQ(reported.pPane, p1);
    EXPECT_EQ(reported.pContainer, static_cast<CQKVDockingPaneBase*>(pFrame));
    EXPECT_EQ(CPoint(reported.pt), ptCaption);
    EXPECT_TRUE(CRect(reported.rcExclude).IsRectEmpty());
    EXPECT_EQ(::GetFocus(), arWnd[0].GetSafeHwnd());

    // Not handled: the system menu opens (closed again here).
    lAnswer = 0;
    s_bMenuSeen = FALSE;
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 20, CloseMenu);
    pFrame->SendMessage(WM_CONTEXTMENU, (WPARAM)pFrame->GetSafeHwnd(), MAKELPARAM(ptCaption.x, ptCaption.y));
    PumpUntil(30000, [] { return s_bMenuSeen != FALSE; });
    ::KillTimer(NULL, nTimer);
    EXPECT_TRUE(s_bMenuSeen);

    // A pane docked below the frame's group (a new splitter across the frame's) joins the frame, which keeps
    // its window and its panes' windows.
    HWND hFrame = pFrame->GetSafeHwnd();
    M().DockPane(p3, qkvDockBottomOf, pGroup);
    Pump();
    ASSERT_EQ(pFrame->GetSafeHwnd(), hFrame);
    EXPECT_TRUE(::IsChild(hFrame, arWnd[0].GetSafeHwnd()));
    EXPECT_TRUE(::IsChild(hFrame, arWnd[2].GetSafeHwnd()));
    ASSERT_EQ(p3->GetDockingSite(), static_cast<CWnd*>(pFrame));

    // Two groups: the focus stays with the frame, and the context menu reports the active group's pane.
    lAnswer = 1;
    CQKVDockingPaneTabbedContainer* pSecond = CQKVDockingPaneTabbedContainer::FromNode(p3->GetContainer());
    ASSERT_TRUE(pSecond && pSecond != pGroup);
    static_cast<CQKVDockingPaneBase*>(pFrame)->RecalcLayout(TRUE);
    Pump();
    p3->SetFocus();
    ASSERT_EQ(::GetFocus(), arWnd[2].GetSafeHwnd());
    pSecond->OnFocusChanged();
    pGroup->OnFocusChanged();
    ASSERT_TRUE(pSecond->IsActive());
    reported = {};
    pFrame->SendMessage(WM_CONTEXTMENU, (WPARAM)pFrame->GetSafeHwnd(), MAKELPARAM(ptCaption.x, ptCaption.y));
    EXPECT_EQ(reported.pPane, p3);
    m_frame.m_wndView.SetFocus();
    pFrame->SetFocus();
    EXPECT_EQ(::GetFocus(), pFrame->GetSafeHwnd());
    m_frame.m_owner.Answer = nullptr;
    for (CQKVDockingPane* p : arPanes)
        p->Detach();
}

TEST_F(FloatingTest, AnEmptiedFrameLeavesTheSavedLayoutLoadable)
{
    // Whichever way its panes leave it, an emptied frame is not kept: what is saved afterwards loads again.
    struct Case
    {
        const char* pszName;
        std::function<void()> empty;
    } cases[] = {
        {"refloated", [&] {
             Float(p1);
             M().ToggleDocking(p1);
             Pump();
             Float(p1);
         }},
        {"groups floated out", [&] {
             M().DockPane(p2, qkvDockBottomOf, p1->GetContainer());
             m_frame.RecalcLayout();
             Float(p1->GetContainer()->GetContainer());
             Float(p1->GetContainer(), CRect(500, 100, 700, 300));
             Float(p2->GetContainer(), CRect(500, 400, 700, 600));
         }},
    };
    auto framesWithoutTop = [&] {
        int nCount = 0;
        POSITION pos = M().GetNodeList().GetHeadPosition();
        while (pos)
            if (CQKVDockingPaneMiniWnd* p = CQKVDockingPaneMiniWnd::FromNode(M().GetNodeList().GetNext(pos)))
                nCount += p->GetTopContainer() == NULL;
        return nCount;
    };
    for (const Case& c : cases)
    {
        M().SetLayout(M().CreateLayout());
        p1 = M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
        p2 = M().CreatePane(2, CRect(0, 0, 200, 100), qkvDockRightOf);
        m_frame.RecalcLayout();
        c.empty();
        Pump();
        ASSERT_TRUE(p1->IsFloating()) << c.pszName;
        EXPECT_EQ(0, framesWithoutTop()) << c.pszName;
        CQKVPropExchangeXMLNode pxSave(FALSE, NULL, _T("Layout"));
        ASSERT_TRUE(M().SaveState(&pxSave)) << c.pszName;
        CString strXml = pxSave.GetXML(FALSE);

        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Layout"));
        ASSERT_TRUE(pxLoad.LoadFromString(strXml));
        ASSERT_TRUE(M().LoadState(&pxLoad)) << c.pszName << "\n" << CStringA(strXml).GetString();
        Pump();
        EXPECT_EQ(0, framesWithoutTop()) << c.pszName;
        ASSERT_TRUE(M().FindPane(1) && M().FindPane(1)->IsFloating()) << c.pszName;
        ASSERT_TRUE(M().FindPane(2)) << c.pszName;
        p1 = M().FindPane(1);
        p2 = M().FindPane(2);
    }
}

namespace
{
// A pane window that counts the initial updates it is sent.
class CUpdateCounter : public CWnd
{
public:
    int m_nUpdates = 0;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITIALUPDATE)
            m_nUpdates++;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST_F(FloatingTest, TheInitialUpdateReachesFloatingPanesWhileForwarded)
{
    EXPECT_TRUE(M().IsForwardInitialUpdate()) << "on by default";
    for (BOOL bForward : {TRUE, FALSE})
    {
        CUpdateCounter wnd;
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), _T(""), WS_CHILD, CRect(0, 0, 50, 50), &m_frame, 100));
        p1->Attach(&wnd);
        ASSERT_TRUE(Float(p1));
        ASSERT_TRUE(::IsChild(CQKVDockingPaneMiniWnd::FromNode(p1->GetContainer()->GetContainer()->GetContainer())
                                  ->GetSafeHwnd(),
                              wnd.GetSafeHwnd()));
        M().SetForwardInitialUpdate(bForward);
        M().SendMessage(WM_INITIALUPDATE);
        EXPECT_EQ(bForward ? 1 : 0, wnd.m_nUpdates) << bForward;
        p1->Detach();
        wnd.DestroyWindow();
    }
}

TEST_F(FloatingTest, ThemedFramesFollowTheCaptionHeightOfANewTheme)
{
    M().SetThemedFloatingFrames(TRUE);
    CQKVDockingPaneMiniWnd* pOpen = Float(p1, CRect(100, 100, 400, 300));
    CQKVDockingPaneMiniWnd* pCollapsed = Float(p2, CRect(500, 300, 700, 500));
    ASSERT_TRUE(pOpen && pCollapsed);
    ::SetCursorPos(5, 5);
    pCollapsed->ToggleCollapse();
    ASSERT_TRUE(pCollapsed->IsCollapsed());
    // Rolled up to its caption: the countdown outside, then the animation to its end.
    for (int i = 0; i < 6; i++)
        pCollapsed->OnCollapseTick();
    for (int i = 0; i < 9; i++)
        pCollapsed->OnAnimationTick();
    std::set<int> heights;
    for (int nTheme : {0, 3, 10, 0})
    {
        M().SetTheme((QKVDockingPaneTheme)nTheme);
        Pump();
        int nCaption = M().GetPaintManager()->GetCaptionHeight();
        heights.insert(nCaption);
        CRect rcWindow, rcClient;
        pOpen->GetWindowRect(&rcWindow);
        pOpen->GetClientRect(&rcClient);
        pOpen->ClientToScreen(&rcClient);
        EXPECT_EQ(rcWindow.top + 3 + nCaption + 2, rcClient.top) << nTheme;
        pCollapsed->GetWindowRect(&rcWindow);
        EXPECT_EQ(nCaption + 8, rcWindow.Height()) << nTheme;
    }
    EXPECT_GE(heights.size(), 2u) << "the themes differ in their caption height";
}

namespace
{
// Two monitors side by side: the primary one, and a second right of it whose work area leaves out a
// band of 40 pixels at its top.
struct TwoMonitors
{
    static HMONITOR WINAPI FromRect(LPCRECT prc, DWORD)
    {
        CRect rcCommon;
        if (rcCommon.IntersectRect(prc, CRect(1600, 0, 3200, 1000)))
            return (HMONITOR)2;
        return rcCommon.IntersectRect(prc, CRect(0, 0, 1600, 1000)) ? (HMONITOR)1 : NULL;
    }
    static BOOL WINAPI Info(HMONITOR hMonitor, LPMONITORINFO pInfo)
    {
        pInfo->rcMonitor = hMonitor == (HMONITOR)2 ? CRect(1600, 0, 3200, 1000) : CRect(0, 0, 1600, 1000);
        pInfo->rcWork = hMonitor == (HMONITOR)2 ? CRect(1600, 40, 3200, 1000) : CRect(0, 0, 1600, 960);
        return TRUE;
    }
    CQKVMonitorHelper* pHelper = QKVGetMonitorHelper();
    CQKVMonitorHelper::PFNMONITORFROMRECT pfnFromRect = pHelper->m_pfnMonitorFromRect;
    CQKVMonitorHelper::PFNGETMONITORINFO pfnInfo = pHelper->m_pfnGetMonitorInfo;
    TwoMonitors()
    {
        pHelper->m_pfnMonitorFromRect = &FromRect;
        pHelper->m_pfnGetMonitorInfo = &Info;
    }
    ~TwoMonitors()
    {
        pHelper->m_pfnMonitorFromRect = pfnFromRect;
        pHelper->m_pfnGetMonitorInfo = pfnInfo;
    }
};
} // namespace

TEST_F(FloatingTest, NewFramesStayInsideTheWorkAreaOfTheirOwnMonitor)
{
    TwoMonitors monitors;
    struct Case
    {
        CRect rcWanted, rcFrame;
    } cases[] = {
        // Wholly on the second monitor: where it was asked.
        {CRect(2000, 100, 2300, 300), CRect(2000, 100, 2300, 300)},
        // Above that monitor's work area: moved down into it.
        {CRect(2000, 10, 2300, 210), CRect(2000, 40, 2300, 240)},
        // Past its right edge: 10 pixels stay inside.
        {CRect(3195, 100, 3495, 300), CRect(3190, 100, 3490, 300)},
    };
    for (const Case& c : cases)
    {
        CQKVDockingPaneMiniWnd* pFrame = Float(p1, c.rcWanted);
        ASSERT_TRUE(pFrame);
        CRect rc;
        pFrame->GetWindowRect(&rc);
        EXPECT_EQ(c.rcFrame, rc) << c.rcWanted.left << "," << c.rcWanted.top;
        M().ToggleDocking(p1);
        Pump();
    }
}
