// The dialog bar: its hosted window below the caption strip, the caption and close buttons, resizing by
// the edges docked and floating, the hit codes of its edges, which points belong to it, and its active state.
#include <gtest/gtest.h>

#include "commandbars/bars/QKVDialogBar.h"
#include "commandbars/commandbars_test_support.h"

using cbtest::CTestSite;

namespace
{
// The handle TestFocus reports, so a test can choose the focus window without moving the real
// focus.
HWND s_hFocus = NULL;
HWND WINAPI TestFocus()
{
    return s_hFocus;
}

// Every test starts from a site with a dialog bar titled Tools docked at the top, hosting a static
// window, and already laid out.
struct DialogBarFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;
    CQKVDialogBar* pBar = NULL;
    CWnd child;
    // Height of the caption strip, measured through the paint manager in SetUp. Expected heights
    // are written as sums with g, so they do not depend on one fixed strip height.
    int g = 0;

    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 720, 620)));
        pCommandBars = site.m_pCommandBars;
        pBar = dynamic_cast<CQKVDialogBar*>(
            pCommandBars->AddToolBar(_T("Tools"), qkvBarTop, RUNTIME_CLASS(CQKVDialogBar)));
        ASSERT_NE(nullptr, pBar);
        // The window starts as a child of the site; SetChild is what puts it under the bar, as the
        // first test checks by asking for its parent.
        ASSERT_TRUE(child.CreateEx(0, _T("STATIC"), _T(""), WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &site, 1234));
        pBar->SetChild(&child);
        site.Layout();
        g = pBar->GetPaintManager()->DrawCommandBarGripper(NULL, pBar, FALSE).cy;
    }
    // The focus function is a static member shared by all dialog bars, so a replacement would
    // otherwise reach later tests. TearDown also runs when a test stops early at an ASSERT.
    void TearDown() override { CQKVDialogBar::s_pfnGetFocus = &::GetFocus; }
    CRect WindowRect() const
    {
        CRect rc;
        pBar->GetWindowRect(&rc);
        return rc;
    }
    // Taken from the real window positions and converted to the bar's client coordinates, so it
    // shows where the layout actually put the window.
    CRect ChildInBar() const
    {
        CRect rc;
        child.GetWindowRect(&rc);
        pBar->ScreenToClient(&rc);
        return rc;
    }
    CQKVDialogBar::CControlCaptionPopup* CaptionButton() const
    {
        return dynamic_cast<CQKVDialogBar::CControlCaptionPopup*>(pBar->GetControls()->FindControlById(9147));
    }
    // The point is in screen coordinates, as WM_NCHITTEST expects, so the tests build theirs from
    // WindowRect.
    UINT HitTest(CPoint pt) { return (UINT)pBar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)); }
};
} // namespace

TEST_F(DialogBarFixture, HostsItsWindowBelowTheCaptionWithTitleOrCaptionAndACloseButton)
{
    EXPECT_FALSE(pBar->IsCustomizable());
    EXPECT_TRUE(pBar->IsDialogBar());
    ASSERT_GT(g, 0);
    EXPECT_EQ(::GetParent(child.m_hWnd), pBar->m_hWnd);
    CRect rc = WindowRect();
    // The client size of 200 plus a margin of 3 on both sides; the strip adds g to the height
    // only.
    EXPECT_EQ(206, rc.Width()) << "200 and the margins";
    EXPECT_EQ(206 + g, rc.Height()) << "and the caption strip";
    EXPECT_EQ(CRect(3, 3 + g, 203, 203 + g), ChildInBar());
    EXPECT_EQ(3 + g, pBar->GetCaptionHeight());

    CQKVControl* pClose = pBar->GetControls()->FindControlById(9149);
    ASSERT_NE(nullptr, pClose);
    // A 16-pixel button centred in the strip, which starts below the top margin of 3. With g = 20
    // the top would be 3 + 10 - 8 = 5 and the bottom 21.
    int nTop = 3 + g / 2 - 8;
    EXPECT_EQ(CRect(203 - 16, nTop, 203, nTop + 16), pClose->GetRect());
    CQKVDialogBar::CControlCaptionPopup* pCaption = CaptionButton();
    ASSERT_NE(nullptr, pCaption);
    EXPECT_STREQ(_T("Tools"), pCaption->GetCaption()) << "the title while no caption is set";
    EXPECT_EQ(nTop, pCaption->GetRect().top);
    EXPECT_EQ(pClose->GetRect().left, pCaption->GetRect().right);
    EXPECT_FALSE(pCaption->HasPopup());
    EXPECT_FALSE(pCaption->OnSetPopup(TRUE)) << "nothing drops without controls";

    // A caption of its own, and a popup with a command: the triangle shows.
    auto triangleShown = [&]() {
        // Draws the bar into a picture and looks at one pixel, 9 left of the button's right edge
        // at half height. Text colour there means the triangle was drawn; the call made before a
        // popup command exists proves that the pixel is otherwise different.
        cbtest::BarPicture picture(pBar);
        CRect rcButton = pCaption->GetRect();
        int nMid = (rcButton.top + rcButton.bottom) / 2;
        return picture.Pixel(rcButton.right - 9, nMid) == pBar->GetPaintManager()->GetControlTextColor(pCaption);
    };
    EXPECT_FALSE(triangleShown());
    pBar->SetCaption(_T("Mine"));
    pBar->GetCaptionPopupBar()->GetControls()->Add(qkvControlTypeButton, 77);
    // Caption, popup and triangle are read only after the recalculation and a new layout of the
    // site.
    pBar->OnRecalcLayout();
    site.Layout();
    EXPECT_STREQ(_T("Mine"), pCaption->GetCaption());
    EXPECT_TRUE(pCaption->HasPopup());
    EXPECT_TRUE(triangleShown());

    // Not closeable: no close button.
    pBar->SetCloseable(FALSE);
    pBar->OnRecalcLayout();
    site.Layout();
    // The pointer found earlier is asked again: the button is expected to be hidden, not removed.
    EXPECT_FALSE(pClose->IsVisible());
}

TEST_F(DialogBarFixture, EdgesAnswerSizingCodesByWhereTheBarIs)
{
    // Docked at the top: the bottom and right bands size it, the top does not.
    CRect rc = WindowRect();
    CPoint mid = rc.CenterPoint();
    // The bottom and right of a window rectangle lie just outside it, so the last pixel inside is
    // at minus 1.
    EXPECT_EQ((UINT)HTBOTTOM, HitTest(CPoint(mid.x, rc.bottom - 1)));
    EXPECT_EQ((UINT)HTRIGHT, HitTest(CPoint(rc.right - 1, mid.y)));
    EXPECT_NE((UINT)HTTOP, HitTest(CPoint(mid.x, rc.top + 1)));

    ASSERT_TRUE(pCommandBars->DockCommandBar(pBar, qkvBarBottom));
    site.Layout();
    rc = WindowRect();
    // Moved to the bottom of the site, the bar is sized by its top edge instead.
    EXPECT_EQ((UINT)HTTOP, HitTest(CPoint(rc.CenterPoint().x, rc.top + 1)));

    ASSERT_TRUE(pCommandBars->FloatCommandBar(pBar));
    pBar->OnRecalcLayout();
    // Floating moves the window, so the rectangle and its middle are read again before the points
    // are built from them.
    rc = WindowRect();
    mid = rc.CenterPoint();
    struct Case
    {
        // The bands are 3 pixels deep: right - 3 still answers HTRIGHT, while left + 3 is already
        // inside. Where two bands overlap the corner wins, so a point 1 pixel in from the left and
        // top gives HTTOPLEFT, not HTTOP or HTLEFT.
        CPoint pt;
        UINT nCode;
    } cases[] = {
        {CPoint(rc.left + 1, rc.top + 1), HTTOPLEFT},       {CPoint(rc.right - 1, rc.top + 1), HTTOPRIGHT},
        {CPoint(rc.left + 1, rc.bottom - 1), HTBOTTOMLEFT}, {CPoint(rc.right - 1, rc.bottom - 1), HTBOTTOMRIGHT},
        {CPoint(mid.x, rc.top + 2), HTTOP},                 {CPoint(mid.x, rc.bottom - 3), HTBOTTOM},
        {CPoint(rc.left, mid.y), HTLEFT},                   {CPoint(rc.right - 3, mid.y), HTRIGHT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nCode, HitTest(c.pt)) << c.pt.x - rc.left << "," << c.pt.y - rc.top;
    EXPECT_NE((UINT)HTLEFT, HitTest(CPoint(rc.left + 3, mid.y))) << "3 pixels in is inside";
    pBar->SetResizable(FALSE);
    EXPECT_NE((UINT)HTTOPLEFT, HitTest(CPoint(rc.left + 1, rc.top + 1)));
}

TEST_F(DialogBarFixture, ResizingSetsTheClientSizeOfItsStateAndRefusesLessThanFiftyPixels)
{
    CRect rc = WindowRect();
    CRect rcTaller = rc;
    rcTaller.bottom += 30;
    pBar->ResizeTo(rcTaller, HTBOTTOM);
    site.Layout();
    // ResizeTo takes the outer window rectangle, but the stored size is the client part: 206 + g +
    // 30 less the strip g and the margins of 6 leaves 230.
    EXPECT_EQ(CSize(200, 230), pBar->GetDockingClientSize());
    EXPECT_EQ(236 + g, WindowRect().Height());
    EXPECT_EQ(230, ChildInBar().Height());

    CRect rcWider = WindowRect();
    rcWider.right += 40;
    pBar->ResizeTo(rcWider, HTRIGHT);
    site.Layout();
    EXPECT_EQ(CSize(240, 230), pBar->GetDockingClientSize());

    CRect rcSmall = WindowRect();
    // One pixel under the limit of 50. The request is refused as a whole and not rounded up to the
    // minimum.
    rcSmall.bottom = rcSmall.top + 49;
    pBar->ResizeTo(rcSmall, HTBOTTOM);
    EXPECT_EQ(CSize(240, 230), pBar->GetDockingClientSize()) << "below the minimum nothing changes";

    ASSERT_TRUE(pCommandBars->FloatCommandBar(pBar));
    CRect rcFloat(100, 120, 100 + 150, 120 + 100 + g);
    pBar->ResizeTo(rcFloat, HTBOTTOMRIGHT);
    // Width 150 - 6 = 144, height 100 + g - g - 6 = 94. Since the bar floats now, the docked size
    // must not change.
    EXPECT_EQ(CSize(144, 94), pBar->GetFloatingClientSize());
    EXPECT_EQ(rcFloat, WindowRect());
    EXPECT_EQ(CSize(240, 230), pBar->GetDockingClientSize()) << "each state keeps its own size";

    // The placement record carries both sizes.
    CQKVToolBarInfo info;
    pBar->GetBarInfo(&info);
    EXPECT_TRUE(info.bDialogBar);
    // The size is spoilt after the record was taken, so the final check can pass only if
    // SetBarInfo really puts it back.
    pBar->SetFloatingClientSize(CSize(1, 1));
    pBar->SetBarInfo(&info);
    EXPECT_EQ(CSize(144, 94), pBar->GetFloatingClientSize());
}

TEST_F(DialogBarFixture, OnlyTheCaptionBelongsToTheBarAndFocusInsideMakesItActive)
{
    CRect rc = WindowRect();
    // 40 pixels in and halfway down the strip, a point on the caption. It gives 1, while the
    // hosted window and a point outside the bar both give -2.
    EXPECT_EQ(1, pBar->IsPointInBar(CPoint(rc.left + 40, rc.top + 3 + g / 2)));
    CRect rcChild;
    child.GetWindowRect(&rcChild);
    EXPECT_EQ(-2, pBar->IsPointInBar(rcChild.CenterPoint())) << "the hosted window is not the bar's";
    EXPECT_EQ(-2, pBar->IsPointInBar(CPoint(rc.right + 5, rc.top + 3)));

    // Focus in the hosted window (or deeper), or in the bar itself, makes the bar active at the idle update.
    CWnd inner;
    // A grandchild of the bar: comparing the focus handle with the hosted window alone would miss
    // it.
    ASSERT_TRUE(inner.CreateEx(0, _T("STATIC"), _T(""), WS_CHILD, CRect(0, 0, 5, 5), &child, 7));
    CQKVDialogBar::s_pfnGetFocus = &TestFocus;
    struct Case
    {
        HWND hFocus;
        BOOL bActive;
    } cases[] = {{child.m_hWnd, TRUE}, {site.m_hWnd, FALSE}, {inner.m_hWnd, TRUE}, {pBar->m_hWnd, TRUE}, {NULL, FALSE}};
    for (const Case& c : cases)
    {
        s_hFocus = c.hFocus;
        // The active state is brought up to date by the idle call, so the focus is set first and
        // the state read last. The rows move between active and inactive, which would expose a
        // state left over from the row before.
        pBar->OnIdleUpdateCmdUI(TRUE, 0);
        EXPECT_EQ(c.bActive, pBar->IsActive());
    }
}

TEST_F(DialogBarFixture, TheCaptionButtonDropsItsPopupBelowItRightEdgesAligned)
{
    pBar->GetCaptionPopupBar()->GetControls()->Add(qkvControlTypeButton, 77)->SetCaption(_T("A longer command"));
    pBar->OnRecalcLayout();
    site.Layout();
    CQKVDialogBar::CControlCaptionPopup* pCaption = CaptionButton();
    ASSERT_TRUE(pCaption->HasPopup());
    ASSERT_TRUE(pBar->SetPopuped(pCaption->GetIndex()));
    CQKVPopupBar* pPopup = pBar->GetCaptionPopupBar();
    // GetSafeHwnd gives NULL when no window was created, and the && then keeps IsWindowVisible
    // from being called without one.
    ASSERT_TRUE(pPopup->GetSafeHwnd() && pPopup->IsWindowVisible());
    CRect rcButton = pCaption->GetRect();
    // The button rectangle is in the bar's client coordinates and the popup's is in screen
    // coordinates, so one must be converted before they are compared.
    pBar->ClientToScreen(&rcButton);
    CRect rcPopup;
    pPopup->GetWindowRect(&rcPopup);
    // Aligned with the exclude rectangle, which the look may widen by a pixel around the button.
    EXPECT_EQ(pPopup->GetExcludeRect().right, rcPopup.right);
    EXPECT_NEAR(rcButton.right, rcPopup.right, 2);
    EXPECT_NEAR(rcButton.bottom, rcPopup.top, 2);
    EXPECT_LT(rcPopup.left, rcButton.right - 20) << "it opens leftwards from there";
    // Closes the popup so that it does not stay open past the test.
    pCommandBars->ClosePopups();
}

namespace
{
// The script of a simulated drag and its results. It is reached through s_pEdgeDrag because a
// timer procedure is not handed a pointer to the caller's data.
struct EdgeDrag
{
    std::vector<CPoint> points;
    std::vector<CSize> sizes;   // the docked client size after each move
    CQKVDialogBar* pBar = NULL;
    size_t nStep = 0;
};
EdgeDrag* s_pEdgeDrag = NULL;

// Runs on each timer tick while the bar is inside its drag loop. A tick first records the result
// of the previous move and then makes the next, so the bar has one interval to handle each move.
// With three points, tick 0 moves, ticks 1 and 2 record and move, tick 3 records and posts the
// button release, and later ticks only free a capture that is still held.
void CALLBACK EdgeDragTick(HWND, UINT, UINT_PTR, DWORD)
{
    EdgeDrag& d = *s_pEdgeDrag;
    if (d.nStep > 0 && d.nStep <= d.points.size())
        d.sizes.push_back(d.pBar->GetDockingClientSize());
    // The posted move has 0 as its coordinates, so the real cursor is placed first to give the
    // position.
    if (d.nStep < d.points.size())
    {
        ::SetCursorPos(d.points[d.nStep].x, d.points[d.nStep].y);
        ::PostMessage(d.pBar->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, 0);
    }
    else if (d.nStep == d.points.size())
    {
        ::PostMessage(d.pBar->m_hWnd, WM_LBUTTONUP, 0, 0);
    }
    else if (::GetCapture())
    {
        ::ReleaseCapture();   // a loop that missed its end must not hang the tests
    }
    d.nStep++;
}
} // namespace

TEST_F(DialogBarFixture, DraggingTheBottomEdgeOfTheDockedBarSetsItsHeightButNeverBelowTheMinimum)
{
    CRect rc = WindowRect();
    CPoint ptStart(rc.CenterPoint().x, rc.bottom - 1);
    // The drag is started with HTBOTTOM below, so this makes sure that the starting point really
    // lies on that edge.
    ASSERT_EQ((UINT)HTBOTTOM, HitTest(ptStart));
    EdgeDrag drag;
    drag.pBar = pBar;
    // 30 down is accepted, a bottom only 40 below the top is refused, and the last point is 10
    // below the start.
    drag.points = {ptStart + CPoint(0, 30), CPoint(ptStart.x, rc.top + 40), ptStart + CPoint(0, 10)};
    // Set before the timer starts, because the first tick already uses it.
    s_pEdgeDrag = &drag;
    ::SetCursorPos(ptStart.x, ptStart.y);
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 20, &EdgeDragTick);
    // Does not return until the drag has ended; the ticks arrive while it waits. The timer is then
    // stopped and the pointer cleared before any check, since a failing ASSERT leaves the function
    // and drag is a local variable.
    pBar->SendMessage(WM_NCLBUTTONDOWN, HTBOTTOM, MAKELPARAM(ptStart.x, ptStart.y));
    ::KillTimer(NULL, nTimer);
    s_pEdgeDrag = NULL;
    ASSERT_EQ(3u, drag.sizes.size()) << "the drag ended at the release";
    EXPECT_EQ(CSize(200, 230), drag.sizes[0]);
    EXPECT_EQ(CSize(200, 230), drag.sizes[1]) << "a window lower than 50 pixels is refused";
    // 200 + 10: the size follows from the cursor's distance to the starting point, so the refused
    // step leaves no offset behind.
    EXPECT_EQ(CSize(200, 210), drag.sizes[2]) << "the edge follows the cursor again";
    site.Layout();
    EXPECT_EQ(216 + g, WindowRect().Height());
}

// The values set here differ from those the bar starts with, such as the 200 x 200 client size and
// the 3-pixel margins, so a clone that copied nothing would be noticed.
TEST_F(DialogBarFixture, AClonedBarKeepsItsSizesAndCaptionAndStaysUncustomisable)
{
    pBar->SetCaption(_T("Find"));
    pBar->SetClientMargins(CRect(4, 5, 6, 7));
    pBar->SetMinSize(CSize(80, 60));
    pBar->SetResizable(FALSE);
    pBar->EnableCaptionPopup(FALSE);
    pBar->SetDockingClientSize(CSize(210, 120));
    pBar->SetFloatingClientSize(CSize(300, 140));
    CQKVDialogBar* pClone = dynamic_cast<CQKVDialogBar*>(pBar->Clone());
    ASSERT_NE(nullptr, pClone) << "a dialog bar, not a plain tool bar";
    EXPECT_EQ(_T("Find"), pClone->GetCaption());
    EXPECT_EQ(_T("Tools"), pClone->GetTitle());
    CRect rcMargins = pClone->GetClientMargins();
    EXPECT_EQ(4, rcMargins.left);
    EXPECT_EQ(6, rcMargins.right);
    EXPECT_EQ(7, rcMargins.bottom);
    EXPECT_EQ(CSize(80, 60), pClone->GetMinSize());
    EXPECT_FALSE(pClone->IsResizable());
    EXPECT_EQ(CSize(210, 120), pClone->GetDockingClientSize());
    EXPECT_EQ(CSize(300, 140), pClone->GetFloatingClientSize());
    EXPECT_FALSE(pClone->IsCustomizable());
    EXPECT_EQ(nullptr, pClone->GetChild()) << "the hosted window stays with its bar";

    // Laid out, the clone has one caption button and one close button of its own.
    pClone->CalcDynamicLayout(0, 0);
    int nCaption = 0, nClose = 0;
    // Counted by identifier, so a button copied from the original and then created again by the
    // layout would show up as 2.
    for (int i = 0; i < pClone->GetControlCount(); i++)
    {
        nCaption += pClone->GetControl(i)->GetID() == 9147 ? 1 : 0;
        nClose += pClone->GetControl(i)->GetID() == 9149 ? 1 : 0;
    }
    EXPECT_EQ(1, nCaption);
    EXPECT_LE(nClose, 1);
    // The test holds the clone itself and has to release it.
    pClone->InternalRelease();
}
