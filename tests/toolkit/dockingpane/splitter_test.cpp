// Splitters: sharing a rectangle among children by their wishes, limits and the client area, at odd sizes;
// the bar windows between children, their track range, and dragging them with the tracker or live.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterWnd.h"

#include "common/QKVResourceManager.h"

#include "QKVDockingPaneResource.h"

#include <gtest/gtest.h>

#include <thread>

using namespace docktest;

namespace
{
// Each test gets a fresh frame whose client area is 1000 by 400. Expected places are in that
// client area's coordinates, so every number below follows from 1000, 400, the docking sizes asked
// for and the 4 pixels of a bar.
class SplitterTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a frame that was
    // not created.
    void SetUp() override { ASSERT_TRUE(m_frame.CreateHost(CRect(0, 0, 1000, 400))); }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    // Gives the place of the tab group that holds the pane, not of the pane itself. The pane must
    // exist and lie in a group, as nothing is checked here.
    CRect Rect(int nID) { return M().FindPane(nID)->GetContainer()->GetPaneWindowRect(); }
    // Sets the client size, then lays out explicitly, so the places read afterwards belong to the
    // new size.
    void Resize(int cx, int cy)
    {
        m_frame.SetClientSize(cx, cy);
        m_frame.RecalcLayout();
    }

    CHostFrame m_frame;
};

// Tab groups of a layout with set docking widths and limits, for the distribution alone.
struct Groups
{
    // Must stay declared ahead of pLayout: members are initialised in declaration order, and the
    // constructor calls manager.CreateLayout() to set pLayout.
    CQKVDockingPaneManager manager;
    CQKVDockingPaneLayout* pLayout;
    CQKVDockingPaneBaseList lst;

    // Each pair is the docking width a group asks for, then the minimum width of its pane. One
    // group with one pane is made for each pair, and the list keeps the order of the pairs.
    Groups(std::initializer_list<std::pair<int, int>> wishesAndMins) : pLayout(manager.CreateLayout())
    {
        int nID = 1;
        for (const auto& w : wishesAndMins)
        {
            CQKVDockingPane* pPane =
                CQKVDockingPane::FromNode(manager.OnCreatePane(qkvPaneTypeDockingPane, pLayout));
            pPane->SetID(nID++);
            pPane->SetMinTrackSize(CSize(w.second, 0));
            CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(
                manager.OnCreatePane(qkvPaneTypeTabbedContainer, pLayout));
            pGroup->AttachPane(pPane, FALSE);
            // Only the width matters to the sharing tests, which split horizontally and check left
            // and right; the height of 100 is filler.
            pGroup->SetDockingSize(CSize(w.first, 100));
            lst.AddTail(pGroup);
        }
    }
    // Runs before the manager member is destroyed, so the layout is released while its manager
    // still exists.
    ~Groups() { pLayout->InternalRelease(); }
    // Asks for each child's rectangle in a separate call over the same full list. The places fit
    // together only if every call arrives at the same distribution, which is what the callers
    // check.
    std::vector<CRect> Share(int nWidth)
    {
        std::vector<CRect> v;
        POSITION pos = lst.GetHeadPosition();
        while (pos)
            v.push_back(CQKVDockingPaneSplitterContainer::CalcChildRect(&manager, TRUE, lst, CRect(0, 0, nWidth, 50),
                                                                        lst.GetNext(pos)));
        return v;
    }
};
}

TEST_F(SplitterTest, TheClientTakesWhatThePanesLeaveAndKeepsIt)
{
    M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    M().CreatePane(2, CRect(0, 0, 100, 100), qkvDockRightOf);
    m_frame.RecalcLayout();
    EXPECT_EQ(Rect(1), CRect(0, 0, 200, 400));
    // The client gets 1000 - 200 - 100 - 2 * 4 = 692 pixels and starts after the first bar, at
    // 204.
    EXPECT_EQ(M().GetClientPane()->GetPaneWindowRect(), CRect(204, 0, 896, 400));
    EXPECT_EQ(Rect(2), CRect(900, 0, 1000, 400));
    // The width given to the client is also stored as its docking size, without anyone having set
    // it: 896 - 204 = 692.
    EXPECT_EQ(M().GetClientPane()->GetDockingSize().cx, 692);
    EXPECT_EQ(m_frame.ViewRect(), CRect(204, 0, 896, 400));
}

TEST_F(SplitterTest, AChildIsBeforeAPositionOnlyWhenListedAheadOfIt)
{
    M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    M().CreatePane(2, CRect(0, 0, 100, 100), qkvDockRightOf);
    CQKVDockingPaneSplitterContainer* pTop = CQKVDockingPaneSplitterContainer::FromNode(M().GetTopContainer());
    ASSERT_TRUE(pTop);
    // Panes docked at opposite sides of the client share one horizontal container: left group,
    // client, right group.
    ASSERT_EQ(pTop->GetCount(), 3);
    CQKVDockingPaneBase* pLeft = M().FindPane(1)->GetContainer();
    CQKVDockingPaneBase* pRight = M().FindPane(2)->GetContainer();
    POSITION posClient = pTop->GetChildren().Find(M().GetClientPane());
    ASSERT_TRUE(posClient);
    EXPECT_TRUE(pTop->IsChildBefore(pLeft, posClient));
    // The position itself does not count as before: the child standing at it gives FALSE.
    EXPECT_FALSE(pTop->IsChildBefore(M().GetClientPane(), posClient));
    EXPECT_FALSE(pTop->IsChildBefore(pRight, posClient));
    // The end of the list: every child comes before it, a node of another container does not.
    EXPECT_TRUE(pTop->IsChildBefore(pRight, NULL));
    // The pane lies inside the left tab group, so it is a grandchild of pTop. Even the end
    // position, which accepts every direct child, must refuse it.
    EXPECT_FALSE(pTop->IsChildBefore(M().FindPane(1), NULL));
}

TEST_F(SplitterTest, OddSizesNeverGiveNegativeOrOverlappingPlaces)
{
    M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    M().CreatePane(2, CRect(0, 0, 100, 100), qkvDockRightOf);
    CQKVDockingPaneBase* pClient = M().GetClientPane();
    // The two bars need 8 pixels, so 0, 1 and 5 cannot even hold the bars, 8 leaves nothing for
    // the children and 9 leaves one pixel. 10000 comes last, to show that the squeezed layouts
    // before it did no lasting harm.
    for (int cxWanted : {0, 1, 5, 8, 9, 120, 692, 10000})
    {
        Resize(cxWanted, 300);
        // The system may keep a tiny window a few pixels wider than asked.
        CRect rcFrame;
        m_frame.GetClientRect(&rcFrame);
        // All checks use the width the frame really has, so they hold even where the system
        // refused the tiny size.
        int cx = rcFrame.Width();
        if (cxWanted >= 120)
        {
            ASSERT_EQ(cx, cxWanted);
        }
        CRect rc1 = Rect(1), rcClient = pClient->GetPaneWindowRect(), rc2 = Rect(2);
        CRect arRects[] = {rc1, rcClient, rc2};
        int nPrevRight = 0;
        for (const CRect& rc : arRects)
        {
            EXPECT_LE(rc.left, rc.right) << cx;
            // Not an equality, because a bar normally lies between two neighbours; only an overlap
            // is an error.
            EXPECT_GE(rc.left, nPrevRight) << cx;
            EXPECT_LE(rc.right, cx) << cx;
            nPrevRight = rc.right;
        }
        EXPECT_EQ(rc2.right, cx) << "the last child reaches the far edge at " << cx;
        if (cx == 10000)
        {
            // 308 is both panes and both bars: 200 + 100 + 2 * 4. The client takes all the extra
            // room.
            EXPECT_EQ(rcClient.Width(), 10000 - 308);
            // The pane is back at the 200 it asked for, although earlier rounds squeezed it: a
            // layout at a small size must not overwrite the wish.
            EXPECT_EQ(rc1.Width(), 200);
        }
    }
}

// Needs no frame window: Groups builds just a manager, a layout and the list, and the rectangles
// are calculated from them.
TEST(SplitterShareTest, SharesScaleAndChildrenBelowTheirMinimumAreFixed)
{
    struct Case
    {
        // Pairs of wish and minimum, as Groups takes them. In the first case 608 less two gaps of
        // 4 leaves 600, so three equal wishes of 300 get 200 each.
        std::initializer_list<std::pair<int, int>> groups;
        // In the second case an equal share of 200 is below the first child's minimum of 250. It
        // is fixed at 250, and the remaining 350 gives the others 175 each: 254 to 429 and 433 to
        // 608.
        int width;
        // In the third case the wish of 10 is raised to 100, equal to its neighbour's, so the 400
        // left after the gap splits into 200 and 200. Unraised, the first child would get far
        // less.
        std::vector<int> lefts, rights;
    } cases[] = {
        // Room for every wish: each gets its share of the scaled total, the last one the rest.
        {{{300, 0}, {300, 0}, {300, 0}}, 608, {0, 204, 408}, {200, 404, 608}},
        // Too little room: the first is fixed at its minimum and the others share the rest.
        {{{300, 250}, {300, 0}, {300, 0}}, 608, {0, 254, 433}, {250, 429, 608}},
        // A wish below a minimum counts as the minimum.
        {{{10, 100}, {100, 0}}, 404, {0, 204}, {200, 404}},
        // Exactly the gaps: every child is empty.
        {{{100, 0}, {100, 0}}, 4, {0, 4}, {0, 4}},
    };
    for (const Case& c : cases)
    {
        Groups groups(c.groups);
        std::vector<CRect> rects = groups.Share(c.width);
        // Stops here on a wrong count, since the loop below indexes lefts and rights by the number
        // of rectangles.
        ASSERT_EQ(rects.size(), c.lefts.size());
        for (size_t i = 0; i < rects.size(); i++)
        {
            EXPECT_EQ(rects[i].left, c.lefts[i]) << c.width << " child " << i;
            EXPECT_EQ(rects[i].right, c.rights[i]) << c.width << " child " << i;
        }
    }
}

TEST(SplitterLimitsTest, LimitsAddUpAlongTheSplitAndTheTightestHoldsAcrossIt)
{
    CQKVDockingPaneManager manager;
    CQKVDockingPaneLayout* pLayout = manager.CreateLayout();
    // Makes a tab group with one pane that has the given limits. An ID of 0 leaves the group
    // without a pane, and the two sizes are then ignored.
    auto Group = [&](int nID, CSize szMin, CSize szMax) {
        CQKVDockingPaneTabbedContainer* pGroup =
            CQKVDockingPaneTabbedContainer::FromNode(manager.OnCreatePane(qkvPaneTypeTabbedContainer, pLayout));
        if (nID)
        {
            CQKVDockingPane* pPane = CQKVDockingPane::FromNode(manager.OnCreatePane(qkvPaneTypeDockingPane, pLayout));
            pPane->SetID(nID);
            pPane->SetMinTrackSize(szMin);
            pPane->SetMaxTrackSize(szMax);
            pGroup->AttachPane(pPane, FALSE);
        }
        return pGroup;
    };
    const int g = manager.GetPaintManager()->GetSplitterSize();
    for (BOOL bHoriz : {TRUE, FALSE})
    {
        SCOPED_TRACE(bHoriz ? "side by side" : "one above the other");
        CQKVDockingPaneTabbedContainer* pFirst = Group(1, CSize(30, 10), CSize(300, 200));
        CQKVDockingPaneTabbedContainer* pSecond = Group(2, CSize(50, 20), CSize(400, 150));
        MINMAXINFO a, b, mmi;
        // The expected values start from what the groups themselves report, not from the sizes
        // given to the panes, so the test does not depend on what a group adds around its pane.
        pFirst->GetMinMaxInfo(&a);
        pSecond->GetMinMaxInfo(&b);
        CQKVDockingPaneSplitterContainer* pSplitter = CQKVDockingPaneSplitterContainer::FromNode(
            manager.OnCreatePane(qkvPaneTypeSplitterContainer, pLayout));
        pSplitter->Init(pFirst, bHoriz, NULL);
        pSplitter->InsertChild(pSecond, NULL, TRUE);
        pSplitter->InsertChild(Group(0, CSize(), CSize()), NULL, TRUE);   // an empty group counts for nothing
        pSplitter->GetMinMaxInfo(&mmi);
        if (bHoriz)
        {
            // One bar only, although the container has three children: the empty group brings
            // neither a limit nor a bar of its own.
            EXPECT_EQ(mmi.ptMinTrackSize.x, a.ptMinTrackSize.x + b.ptMinTrackSize.x + g);
            EXPECT_EQ(mmi.ptMaxTrackSize.x, a.ptMaxTrackSize.x + b.ptMaxTrackSize.x + g);
            // Across the split both groups share one height, so it must satisfy the more demanding
            // minimum and the stricter maximum. The second group has both here, with 20 against 10
            // and 150 against 200.
            EXPECT_EQ(mmi.ptMinTrackSize.y, std::max(a.ptMinTrackSize.y, b.ptMinTrackSize.y));
            EXPECT_EQ(mmi.ptMaxTrackSize.y, std::min(a.ptMaxTrackSize.y, b.ptMaxTrackSize.y));
        }
        else
        {
            EXPECT_EQ(mmi.ptMinTrackSize.y, a.ptMinTrackSize.y + b.ptMinTrackSize.y + g);
            EXPECT_EQ(mmi.ptMaxTrackSize.y, a.ptMaxTrackSize.y + b.ptMaxTrackSize.y + g);
            EXPECT_EQ(mmi.ptMinTrackSize.x, std::max(a.ptMinTrackSize.x, b.ptMinTrackSize.x));
            EXPECT_EQ(mmi.ptMaxTrackSize.x, std::min(a.ptMaxTrackSize.x, b.ptMaxTrackSize.x));
        }
        // The two groups differ in every limit, so the largest and the smallest above are told apart.
        EXPECT_NE(a.ptMinTrackSize.x, b.ptMinTrackSize.x);
        EXPECT_NE(a.ptMinTrackSize.y, b.ptMinTrackSize.y);
        EXPECT_NE(a.ptMaxTrackSize.x, b.ptMaxTrackSize.x);
        EXPECT_NE(a.ptMaxTrackSize.y, b.ptMaxTrackSize.y);
    }
    // One release after both rounds, because both build their groups in the same layout. It must
    // come before the local manager goes out of scope.
    pLayout->InternalRelease();
}

TEST_F(SplitterTest, BarsLieBetweenVisibleChildren)
{
    M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    M().CreatePane(2, CRect(0, 0, 100, 100), qkvDockRightOf);
    m_frame.RecalcLayout();
    CQKVDockingPaneSplitterContainer* pTop = M().GetCurrentLayout()->GetTopContainer();
    // Three visible children, the client among them, have two gaps and so two bars.
    ASSERT_EQ(pTop->GetSplitters().GetCount(), 2);
    // The first bar in the list is the one between pane 1 and the client, hence 200 to 204 below.
    CQKVDockingPaneSplitterWnd* pBar = pTop->GetSplitters().GetHead();
    CRect rcBar;
    pBar->GetWindowRect(&rcBar);
    m_frame.ScreenToClient(&rcBar);
    EXPECT_EQ(rcBar, CRect(200, 0, 204, 400));
    TCHAR szClass[64];
    ::GetClassName(pBar->GetSafeHwnd(), szClass, 64);
    EXPECT_STREQ(szClass, _T("QKVDockingPaneSplitter"));
    // The children lie side by side, so the bar moves horizontally and shows the cursor for a
    // vertical split bar.
    EXPECT_EQ(pBar->GetCursor(), QKVGetResourceManager()->LoadCursor(QKV_IDC_VSPLITBAR));
    EXPECT_NE(pBar->GetCursor(), (HCURSOR)NULL);

    // The bar is drawn in the splitter colour.
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = rcClient.Width();
    // A negative height makes the bitmap top-down, so element 0 of the pixels is the top left
    // corner and the last element the bottom right one.
    bmi.bmiHeader.biHeight = -rcClient.Height();
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = NULL;
    HBITMAP hbm = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    HDC hdc = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hdc, hbm);
    // Starts from black, so that a pixel the bar leaves undrawn differs from the expected face
    // colour.
    memset(pBits, 0, rcClient.Width() * rcClient.Height() * 4);
    pBar->SendMessage(WM_PRINTCLIENT, (WPARAM)hdc, PRF_CLIENT);
    COLORREF clr = ::GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in its lowest byte, while a 32-bit DIB pixel keeps blue there, so the
    // channels are swapped before comparing. The fourth byte is masked off below.
    DWORD dwExpected = (GetRValue(clr) << 16) | (GetGValue(clr) << 8) | GetBValue(clr);
    EXPECT_EQ(((DWORD*)pBits)[0] & 0xFFFFFF, dwExpected);
    EXPECT_EQ(((DWORD*)pBits)[rcClient.Width() * rcClient.Height() - 1] & 0xFFFFFF, dwExpected);
    ::SelectObject(hdc, hOld);
    ::DeleteDC(hdc);
    ::DeleteObject(hbm);

    // One visible child: no bar.
    M().ClosePane(M().FindPane(1));
    M().ClosePane(M().FindPane(2));
    // Only the client is left visible. The bars must be gone as soon as the panes are closed, as
    // no layout is requested in between.
    EXPECT_EQ(pTop->GetSplitters().GetCount(), 0);
}

TEST_F(SplitterTest, TheTrackRangeKeepsMinimumsAndMaximums)
{
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    m_frame.RecalcLayout();
    CQKVDockingPaneSplitterWnd* pBar = M().GetCurrentLayout()->GetTopContainer()->GetSplitters().GetHead();
    // The track range is in screen coordinates; subtracting the client origin gives numbers
    // comparable with the layout.
    CPoint ptOrigin(0, 0);
    m_frame.ClientToScreen(&ptOrigin);
    // The union is [0, 1000): the bar may move from 22 to 1000 - max(22, 4 + 60).
    CRect rc = pBar->GetTrackRect();
    EXPECT_EQ(rc.left - ptOrigin.x, 22);
    EXPECT_EQ(rc.right - ptOrigin.x, 1000 - 64);
    EXPECT_TRUE(pBar->CanMove());

    // No layout follows the new limits: GetTrackRect has to read them at the time of the call.
    p1->SetMinTrackSize(CSize(50, 0));
    p1->SetMaxTrackSize(CSize(300, 32000));
    rc = pBar->GetTrackRect();
    EXPECT_EQ(rc.left - ptOrigin.x, 50);
    // The pane's maximum of 300 is now tighter than the 936 that the client's side allows, so it
    // decides the right end.
    EXPECT_EQ(rc.right - ptOrigin.x, 300);

    // Over a bar that can move the cursor is the bar's own; over a locked bar it is not.
    LPARAM lOverClient = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    EXPECT_TRUE(pBar->SendMessage(WM_SETCURSOR, (WPARAM)pBar->GetSafeHwnd(), lOverClient));
    EXPECT_EQ(::GetCursor(), pBar->GetCursor());
    M().LockSplitters(TRUE);
    EXPECT_FALSE(pBar->CanMove());
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    // The arrow was set just before, so the bar's cursor left over from the unlocked check cannot
    // be mistaken for one set now.
    pBar->SendMessage(WM_SETCURSOR, (WPARAM)pBar->GetSafeHwnd(), lOverClient);
    EXPECT_NE(::GetCursor(), pBar->GetCursor());
    m_frame.m_owner.log.clear();
    // Nothing is queued to end a drag here, so the call returns promptly only because a locked bar
    // starts no modal loop.
    pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_TRUE(m_frame.m_owner.log.empty()) << "a locked bar does not even ask";
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
}

TEST_F(SplitterTest, ApplyingABarPositionSplitsTheTwoLengths)
{
    M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    // Docked to the right of pane 1, not of the client, so the order is pane 1, pane 2, client,
    // and the first bar has a pane on both sides.
    M().CreatePane(2, CRect(0, 0, 300, 100), qkvDockRightOf, M().FindPane(1));
    m_frame.RecalcLayout();
    CQKVDockingPaneSplitterWnd* pBar = M().GetCurrentLayout()->GetTopContainer()->GetSplitters().GetHead();
    ASSERT_EQ(pBar->GetFirst(), M().FindPane(1)->GetContainer());
    CPoint ptOrigin(0, 0);
    m_frame.ClientToScreen(&ptOrigin);
    // Union [0, 504), T = 504; the bar at 126 gives 126 and 374.
    pBar->ApplyPosition(ptOrigin.x + 126);
    // ApplyPosition takes a screen x and stores new docking sizes at once; the windows follow at
    // the next layout. The second length is what remains behind the bar: 504 - 126 - 4 = 374.
    EXPECT_EQ(M().FindPane(1)->GetContainer()->GetDockingSize().cx, 126);
    EXPECT_EQ(M().FindPane(2)->GetContainer()->GetDockingSize().cx, 374);
    m_frame.RecalcLayout();
    EXPECT_EQ(Rect(1), CRect(0, 0, 126, 400));
    // The right end stays at 504, so moving this bar takes nothing from the client beyond it.
    EXPECT_EQ(Rect(2), CRect(130, 0, 504, 400));
}

namespace
{
// Input for a modal drag loop, posted from another thread once the loop holds the capture.
void SendWhenCaptured(HWND hWnd, std::function<void()> fnInput)
{
    // Must be read here, on the thread that will run the drag loop; inside the lambda it would be
    // the helper thread's ID.
    DWORD dwThread = ::GetCurrentThreadId();
    std::thread([hWnd, dwThread, fnInput] {
        // Waits about three seconds at most. After that the input is sent anyway, so a loop that
        // runs without the expected capture still gets its ending message.
        for (int i = 0; i < 300; i++)
        {
            // GetCapture sees only the calling thread's own capture, so the helper has to ask for
            // the state of the test thread.
            GUITHREADINFO gti = {sizeof(gti)};
            if (::GetGUIThreadInfo(dwThread, &gti) && gti.hwndCapture == hWnd)
                break;
            ::Sleep(10);
        }
        // The thread is detached and may outlive the caller's scope, so the function passed in
        // must hold its data by value.
        fnInput();
    }).detach();
}

// A window of the test thread that takes the mouse capture when asked.
class CCaptureTaker : public CWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A thread can give the capture only to its own windows, so the helper posts this message
        // and the window takes the capture itself on the test thread.
        if (message == WM_APP + 7)
        {
            ::SetCapture(m_hWnd);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
}

TEST_F(SplitterTest, DragsApplyAtReleaseOrLiveAndEscapeKeepsTheSizesReached)
{
    M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    m_frame.RecalcLayout();
    CQKVDockingPaneSplitterWnd* pBar = M().GetCurrentLayout()->GetTopContainer()->GetSplitters().GetHead();
    HWND hBar = pBar->GetSafeHwnd();

    struct Case
    {
        BOOL bTracker;
        int nMoveTo;        // client x of the bar (bar coordinates: offset from the bar's left)
        UINT endMessage;    // WM_LBUTTONUP or WM_KEYDOWN (Escape)
        // The cases run on one frame, and each starts from the width the one before left: 200 +
        // 100 = 300, then unchanged, then 300 - 100 = 200, then far left to the minimum of 22.
        // Reordering them changes the expected widths.
        int expectedWidth;
    } cases[] = {
        {TRUE, 100, WM_LBUTTONUP, 300},    // tracker: applied at release
        {TRUE, -50, WM_KEYDOWN, 300},      // tracker, Escape: nothing changes
        {FALSE, -100, WM_KEYDOWN, 200},    // live: Escape keeps the sizes reached
        {FALSE, -5000, WM_LBUTTONUP, 22},  // live, beyond the range: held at the minimum
    };
    for (const Case& c : cases)
    {
        M().UseSplitterTracker(c.bTracker);
        m_frame.m_owner.log.clear();
        // Capturing by value copies the case and the window handle, which the helper thread uses
        // later.
        SendWhenCaptured(hBar, [=] {
            ::PostMessage(hBar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.nMoveTo, 1));
            if (c.endMessage == WM_KEYDOWN)
                ::PostMessage(hBar, WM_KEYDOWN, VK_ESCAPE, 0);
            else
                ::PostMessage(hBar, WM_LBUTTONUP, 0, MAKELPARAM(c.nMoveTo, 1));
        });
        // Runs the whole drag: the call returns only when the posted release or Escape has ended
        // the modal loop. The helper must therefore be started first.
        pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 1));
        m_frame.RecalcLayout();
        EXPECT_EQ(Rect(1).Width(), c.expectedWidth) << c.bTracker << " " << c.nMoveTo;
        // The owner hears of both the start and the end in each case, even when Escape ended the
        // drag.
        std::vector<int> expected = {qkvDockActionSplitterResizing, qkvDockActionSplitterResized};
        EXPECT_EQ(m_frame.m_owner.Actions(), expected);
        EXPECT_EQ(::GetCapture(), (HWND)NULL);
        // Fetched again for the next round, so the test does not rely on the same bar window
        // surviving a layout.
        pBar = M().GetCurrentLayout()->GetTopContainer()->GetSplitters().GetHead();
        hBar = pBar->GetSafeHwnd();
    }
}

TEST_F(SplitterTest, LosingTheCaptureEndsALiveDrag)
{
    M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    m_frame.RecalcLayout();
    // In live mode each move resizes at once, so there is something to keep when the capture goes.
    // The tracker would apply its position only at release.
    M().UseSplitterTracker(FALSE);
    CCaptureTaker taker;
    ASSERT_TRUE(taker.CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("taker"), WS_POPUP, 0, 0, 5, 5, NULL, NULL));
    CQKVDockingPaneSplitterWnd* pBar = M().GetCurrentLayout()->GetTopContainer()->GetSplitters().GetHead();
    HWND hBar = pBar->GetSafeHwnd(), hTaker = taker.GetSafeHwnd();
    // Posted messages are taken in order: the move by 50 is applied, then the other window takes
    // the capture. Neither a release nor Escape is sent, so only the loss of the capture can end
    // the loop.
    SendWhenCaptured(hBar, [hBar, hTaker] {
        ::PostMessage(hBar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 1));
        ::PostMessage(hTaker, WM_APP + 7, 0, 0);
        // Never reached by the ended loop: no further move applies.
        ::PostMessage(hBar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 1));
    });
    pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 1));
    // The ending loop must leave the capture with its new holder and not release it.
    EXPECT_EQ(::GetCapture(), hTaker);
    ::ReleaseCapture();
    MSG msg;
    // Removes the move by 150 if it is still queued, so that it cannot reach the bar later.
    while (::PeekMessage(&msg, hBar, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
        ;
    m_frame.RecalcLayout();
    // 200 + 50 = 250; had the last move been applied too, the width would be 350.
    EXPECT_EQ(Rect(1).Width(), 250) << "the move before the capture went stays";
}

TEST_F(SplitterTest, AClientMarginFramesTheDockingAreaWithInertBars)
{
    M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
    M().SetClientMargin(6);
    m_frame.RecalcLayout();
    CQKVDockingPaneLayout* pLayout = M().GetCurrentLayout();
    // Index order is left, right, top, bottom. The side strips take the full height and the other
    // two fit between them, from 6 to 994, so the corners are not covered twice.
    CRect arExpected[4] = {CRect(0, 0, 6, 400), CRect(994, 0, 1000, 400), CRect(6, 0, 994, 6),
                           CRect(6, 394, 994, 400)};
    for (int i = 0; i < 4; i++)
    {
        CQKVDockingPaneSplitterWnd* pMargin = pLayout->GetMarginWindow(i);
        ASSERT_NE(pMargin, (CQKVDockingPaneSplitterWnd*)NULL) << i;
        CRect rc;
        pMargin->GetWindowRect(&rc);
        m_frame.ScreenToClient(&rc);
        EXPECT_EQ(rc, arExpected[i]) << i;
        // Margin strips are the same window class as the bars but have nothing to resize, so they
        // must refuse to move.
        EXPECT_FALSE(pMargin->CanMove()) << i;
    }
    // The pane keeps its width of 200 and only shifts by the margin; the view then starts after
    // the bar, at 206 + 4 = 210, and ends at 1000 - 6.
    EXPECT_EQ(Rect(1), CRect(6, 6, 206, 394));
    EXPECT_EQ(m_frame.ViewRect(), CRect(210, 6, 994, 394));

    M().SetClientMargin(0);
    m_frame.RecalcLayout();
    // With a margin of 0 the strips do not just shrink to nothing: the layout no longer has a
    // window for them.
    EXPECT_EQ(pLayout->GetMarginWindow(0), (CQKVDockingPaneSplitterWnd*)NULL);
    EXPECT_EQ(Rect(1), CRect(0, 0, 200, 400));
}
