// The tab manager's capture loops, driven by messages posted before the loop starts (the loops take
// them from the queue as they would take the user's), and hot tracking.
#include "tabmanager_test_support.h"

#include "common/QKVDrawHelpers.h"

#include <gtest/gtest.h>

using tabtest::COwner;

namespace
{
class TabLoopTest : public ::testing::Test
{
protected:
    COwner owner;
    ULONGLONG m_nTicks = 1000;

    void SetUp() override
    {
        // The real cursor stays away from the window, so that it adds no mouse messages of its own.
        ::SetCursorPos(0, 0);
        ASSERT_TRUE(owner.CreateOwnerWindow(CRect(200, 200, 500, 400)));
        tabtest::UseFixedMetrics(owner.GetPaintManager());
        owner.m_nMinHeight = 24;
        for (LPCTSTR psz : {_T("A"), _T("B"), _T("C"), _T("D"), _T("E")})
            owner.Add(psz, 30);
        owner.Layout(CRect(0, 0, 300, 200));
    }
    void TearDown() override
    {
        AfxSetTickCountOverride(NULL);
        Flush();
    }

    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { owner.PostMessage(message, wParam, lParam); }
    void PostMouse(UINT message, CPoint pt) { Post(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
    // What a loop left in the queue (dispatched: a waiting WM_PAINT leaves only when handled).
    void Flush()
    {
        owner.m_onApp = nullptr;
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
            ::DispatchMessage(&msg);
    }
    CPoint Centre(int nItem) const { return owner.GetItem(nItem)->GetRect().CenterPoint(); }
    // Each WM_APP the loop dispatches moves the tick count on by 25 ms.
    void AdvanceTicksOnApp()
    {
        AfxSetTickCountOverride(&m_nTicks);
        owner.m_onApp = [this] {
            m_nTicks += 25;
            AfxSetTickCountOverride(&m_nTicks);
        };
    }
};
} // namespace

TEST_F(TabLoopTest, DraggingOverATabThreePlacesAwayExchangesOnlyThoseTwo)
{
    // Rectangles stay where they were when the drag began: the second move lands on the old place of
    // the fourth tab, where the dragged tab itself now stands, and changes nothing.
    CPoint ptFourth = Centre(3);
    Post(WM_KEYDOWN, 'X');   // swallowed
    PostMouse(WM_MOUSEMOVE, ptFourth);
    PostMouse(WM_MOUSEMOVE, ptFourth);
    PostMouse(WM_LBUTTONUP, ptFourth);
    ASSERT_TRUE(owner.PerformClick(&owner, Centre(0)));

    EXPECT_EQ(owner.Order(), CString(_T("D B C A E")));
    ASSERT_EQ(owner.m_arrSwaps.size(), 1u);
    EXPECT_EQ(owner.m_arrSwaps[0], std::make_pair(3, 0));
    EXPECT_EQ(owner.GetSelectedItem()->GetCaption(), CString(_T("A")));
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
}

TEST_F(TabLoopTest, EscapeEndsTheDragKeepingTheOrderReachedAndSelectingTheDraggedTab)
{
    owner.SetCurSel(4);
    PostMouse(WM_MOUSEMOVE, Centre(1));
    Post(WM_KEYDOWN, VK_ESCAPE);
    PostMouse(WM_MOUSEMOVE, Centre(3));   // after the loop: never looked at
    ASSERT_TRUE(owner.PerformClick(&owner, Centre(0)));

    EXPECT_EQ(owner.Order(), CString(_T("B A C D E")));
    EXPECT_EQ(owner.GetSelectedItem()->GetCaption(), CString(_T("A")));
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
}

TEST_F(TabLoopTest, WithoutReorderingAPressSelectsAtOnceOrRunsTheClickLoop)
{
    owner.SetAllowReorder(FALSE);
    ASSERT_TRUE(owner.PerformClick(&owner, Centre(2)));
    EXPECT_EQ(owner.GetCurSel(), 2);

    CQKVTabPaintManager* pPaintManager = owner.GetPaintManager();
    pPaintManager->m_bSelectOnPress = FALSE;
    pPaintManager->m_bHighlightHotTab = TRUE;
    struct
    {
        const char* pszWhat;
        std::function<void()> post;
        int nExpected;
    } cases[] = {
        {"released where pressed", [&] { PostMouse(WM_LBUTTONUP, Centre(1)); }, 1},
        {"moved off and released", [&] { PostMouse(WM_MOUSEMOVE, CPoint(250, 150)); PostMouse(WM_LBUTTONUP, CPoint(250, 150)); }, 2},
        {"moved off and back", [&] { PostMouse(WM_MOUSEMOVE, CPoint(250, 150)); PostMouse(WM_MOUSEMOVE, Centre(1)); PostMouse(WM_LBUTTONUP, Centre(1)); }, 1},
        {"escape", [&] { Post(WM_KEYDOWN, VK_ESCAPE); PostMouse(WM_LBUTTONUP, Centre(1)); }, 2},
        {"right button", [&] { PostMouse(WM_RBUTTONDOWN, Centre(1)); }, 2},
        {"cancel mode", [&] { Post(WM_CANCELMODE); }, 2},
        {"capture taken away", [&] { owner.m_onApp = [] { ::ReleaseCapture(); }; Post(WM_APP); PostMouse(WM_LBUTTONUP, Centre(1)); }, 2},
    };
    for (const auto& c : cases)
    {
        owner.SetCurSel(2);
        owner.m_onApp = nullptr;
        c.post();
        ASSERT_TRUE(owner.PerformClick(&owner, Centre(1))) << c.pszWhat;
        EXPECT_EQ(owner.GetCurSel(), c.nExpected) << c.pszWhat;
        EXPECT_EQ(owner.GetPressedItem(), (CQKVTabManagerItem*)NULL) << c.pszWhat;
        EXPECT_EQ(::GetCapture(), (HWND)NULL) << c.pszWhat;
        Flush();
    }

    // Inside the loop the tab is pressed and, with hot tracking, highlighted; leaving it unhighlights.
    CQKVTabManagerItem *pPressed = NULL, *pHot = NULL, *pHotOutside = owner.GetItem(0);
    owner.m_onApp = [&] {
        if (pPressed == NULL)
        {
            pPressed = owner.GetPressedItem();
            pHot = owner.GetHighlightedItem();
        }
        else
        {
            pHotOutside = owner.GetHighlightedItem();
        }
    };
    Post(WM_APP);
    PostMouse(WM_MOUSEMOVE, CPoint(250, 150));
    Post(WM_APP);
    PostMouse(WM_LBUTTONUP, CPoint(250, 150));
    owner.PerformClick(&owner, Centre(1));
    EXPECT_EQ(pPressed, owner.GetItem(1));
    EXPECT_EQ(pHot, owner.GetItem(1));
    EXPECT_EQ(pHotOutside, (CQKVTabManagerItem*)NULL);
}

TEST_F(TabLoopTest, AHeldArrowScrollsOneStepPerTickUntilReleased)
{
    owner.Layout(CRect(0, 0, 100, 200));
    CQKVTabManagerNavigateButton* pRight = owner.FindNavigateButton(qkvTabNavigateButtonRight);
    ASSERT_TRUE(pRight->IsEnabled());

    AdvanceTicksOnApp();
    BOOL bPressedInLoop = FALSE;
    auto onTick = owner.m_onApp;
    owner.m_onApp = [&] {
        bPressedInLoop = pRight->IsPressed();
        onTick();
    };
    Post(WM_APP);
    Post(WM_APP);
    PostMouse(WM_LBUTTONUP, pRight->GetRect().CenterPoint());
    ASSERT_TRUE(owner.PerformClick(&owner, pRight->GetRect().CenterPoint()));

    EXPECT_EQ(owner.GetHeaderOffset(), -2 * owner.GetHeaderScrollStep());
    EXPECT_TRUE(bPressedInLoop);
    EXPECT_FALSE(pRight->IsPressed());
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
    ASSERT_FALSE(owner.m_arrRedraws.empty());
    EXPECT_TRUE(owner.m_arrRedraws.back().bAll);

    // Back by one tick with the left arrow, now enabled.
    owner.m_onApp = onTick;
    CQKVTabManagerNavigateButton* pLeft = owner.FindNavigateButton(qkvTabNavigateButtonLeft);
    ASSERT_TRUE(pLeft->IsEnabled());
    Post(WM_APP);
    PostMouse(WM_LBUTTONUP, pLeft->GetRect().CenterPoint());
    pLeft->PerformClick(&owner, pLeft->GetRect().CenterPoint());
    EXPECT_EQ(owner.GetHeaderOffset(), -owner.GetHeaderScrollStep());
}

TEST_F(TabLoopTest, ACloseButtonActsOnlyWhenReleasedOnIt)
{
    owner.FindNavigateButton(qkvTabNavigateButtonClose)->SetFlags(qkvTabNavigateButtonAlways);
    owner.SetCurSel(0);
    CQKVTabManagerNavigateButton* pClose = owner.FindNavigateButton(qkvTabNavigateButtonClose);
    ASSERT_FALSE(pClose->GetRect().IsRectEmpty());
    CPoint pt = pClose->GetRect().CenterPoint();

    PostMouse(WM_MOUSEMOVE, CPoint(pt.x - 40, pt.y));
    PostMouse(WM_LBUTTONUP, CPoint(pt.x - 40, pt.y));
    ASSERT_TRUE(owner.PerformClick(&owner, pt));
    EXPECT_TRUE(owner.m_arrClicked.empty());

    PostMouse(WM_LBUTTONUP, pt);
    ASSERT_TRUE(owner.PerformClick(&owner, pt));
    EXPECT_EQ(owner.m_arrClicked, std::vector<int>({qkvTabNavigateButtonClose}));

    // A press while another window holds the capture does nothing.
    owner.SetCapture();
    pClose->PerformClick(&owner, pt);
    ::ReleaseCapture();
    EXPECT_EQ(owner.m_arrClicked.size(), 1u);
}

TEST_F(TabLoopTest, ATabsOwnCloseButtonMayDeleteItsTab)
{
    owner.DeleteAllItems();
    owner.SetTabCloseMode(qkvTabNavigateButtonAlways);
    for (LPCTSTR psz : {_T("A"), _T("B"), _T("C")})
        owner.Add(psz);
    owner.Layout(CRect(0, 0, 300, 200));
    owner.m_onButton = [&](CQKVTabManagerNavigateButton* pButton) { pButton->GetItem()->Remove(); };

    // Buttons are placed when the tabs are drawn.
    CDC dc;
    dc.Attach(::GetDC(owner.GetSafeHwnd()));
    owner.Paint(&dc);
    ::ReleaseDC(owner.GetSafeHwnd(), dc.Detach());
    CQKVTabManagerNavigateButton* pButton = owner.GetItem(1)->GetNavigateButton(0);
    ASSERT_FALSE(pButton->GetRect().IsRectEmpty());
    ASSERT_TRUE(owner.GetItem(1)->GetRect().PtInRect(pButton->GetRect().CenterPoint()));

    PostMouse(WM_LBUTTONUP, pButton->GetRect().CenterPoint());
    ASSERT_TRUE(owner.PerformClick(&owner, pButton->GetRect().CenterPoint()));
    EXPECT_EQ(owner.Order(), CString(_T("A C")));
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
}

// Hot tracking asks for the active window: this test activates one, once for the whole program,
// and leaves it to the end of the process (destroying an activated window is slow here).
TEST(TabHotTrackingTest, TheTabAndButtonUnderTheMouseAreHighlightedInTheActiveWindowOnly)
{
    COwner* pActive = new COwner();
    ASSERT_TRUE(pActive->CreateEx(0, AfxRegisterWndClass(0), _T("active"), WS_POPUP | WS_VISIBLE, 600, 100, 300, 200,
                                  NULL, NULL));
    ::SetForegroundWindow(pActive->GetSafeHwnd());
    ::SetActiveWindow(pActive->GetSafeHwnd());
    ASSERT_TRUE(IsTopParentActive(pActive->GetSafeHwnd()));

    COwner& owner = *pActive;
    tabtest::UseFixedMetrics(owner.GetPaintManager());
    owner.m_nMinHeight = 24;
    owner.GetPaintManager()->m_bHighlightHotTab = TRUE;
    for (int i = 0; i < 5; i++)
        owner.Add(_T(""), 30);
    owner.Layout(CRect(0, 0, 100, 200));
    CQKVTabPaintManager::CAppearanceSet* pSet = owner.GetPaintManager()->GetAppearanceSet();

    owner.PerformMouseMove(&owner, owner.GetItem(1)->GetRect().CenterPoint());
    EXPECT_EQ(owner.GetHighlightedItem(), owner.GetItem(1));
    ASSERT_EQ(owner.m_arrRedraws.size(), 1u);
    EXPECT_EQ(owner.m_arrRedraws[0].rc, pSet->GetButtonDrawRect(owner.GetItem(1)));
    EXPECT_FALSE(owner.m_arrRedraws[0].bAnimate);

    // Moving on: the old tab fades (animated), the new one lights up.
    owner.m_arrRedraws.clear();
    owner.PerformMouseMove(&owner, owner.GetItem(0)->GetRect().CenterPoint());
    EXPECT_EQ(owner.GetHighlightedItem(), owner.GetItem(0));
    ASSERT_EQ(owner.m_arrRedraws.size(), 2u);
    EXPECT_EQ(owner.m_arrRedraws[0].rc, pSet->GetButtonDrawRect(owner.GetItem(1)));
    EXPECT_TRUE(owner.m_arrRedraws[0].bAnimate);

    CQKVTabManagerNavigateButton* pRight = owner.FindNavigateButton(qkvTabNavigateButtonRight);
    owner.PerformMouseMove(&owner, pRight->GetRect().CenterPoint());
    EXPECT_EQ(owner.GetHighlightedButton(), pRight);
    EXPECT_TRUE(pRight->IsHighlighted());
    EXPECT_EQ(owner.GetHighlightedItem(), (CQKVTabManagerItem*)NULL);

    // A locked mouse takes the highlight away.
    owner.PerformMouseMove(&owner, owner.GetItem(1)->GetRect().CenterPoint());
    owner.m_bMouseLocked = TRUE;
    owner.PerformMouseMove(&owner, owner.GetItem(1)->GetRect().CenterPoint());
    EXPECT_EQ(owner.GetHighlightedItem(), (CQKVTabManagerItem*)NULL);
    owner.m_bMouseLocked = FALSE;

    // A window that is not active highlights nothing.
    COwner inactive;
    ASSERT_TRUE(inactive.CreateOwnerWindow());
    inactive.GetPaintManager()->m_bHighlightHotTab = TRUE;
    inactive.Add(_T("A"), 30);
    inactive.PerformMouseMove(&inactive, inactive.GetItem(0)->GetRect().CenterPoint());
    EXPECT_EQ(inactive.GetHighlightedItem(), (CQKVTabManagerItem*)NULL);
}
