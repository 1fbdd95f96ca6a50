/*
 * Drives the status bar control through real windows: a test builds a parent, creates a bar on it,
 * adds panes, and then checks rectangles, styles, painted pixels or the commands and notifications
 * the parent receives. Painting is checked by sending WM_PRINTCLIENT into an off-screen bitmap and
 * sampling its pixels, so nothing depends on what the screen shows. Mouse clicks need their
 * follow-up messages posted before the button-down is sent, because the press is tracked until
 * release inside that call. Small scope objects put back process-wide state (the markup engine,
 * the current application with its profile, the theme) so that one test does not change the next.
 */
#include <gtest/gtest.h>
#include <framework/Archive.h>
#include <framework/File.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>
#include "common/QKVMarkupServices.h"
#include "common/QKVPropExchangeArchive.h"
#include "markup/QKVMarkup.h"
#include "commandbars/bars/QKVStatusBar.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"

namespace
{
// One pane as a row of a test table. The rows are brace-initialised by position, so the order of
// these fields is part of every table below and cannot change alone.
struct PaneSetup
{
    int nWidth;        // fixed width
    UINT nStyle;
    BOOL bBeginGroup;
    BOOL bVisible;
};

class StatusBarFixture : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can use the bar
    // without checking its window again.
    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(0, 0, 400, 200), FALSE));
        ASSERT_TRUE(bar.Create(&site, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
    }
    // The default height of 22 explains the 2 to 22 vertical range in the expected rectangles: the
    // top border takes the first two rows.
    void Place(int cx, int cy = 22) { bar.MoveWindow(0, 0, cx, cy); }
    // Pane i gets the id 2000 + i, which later tests use to count commands and to read saved
    // state. Numbering starts again at 2000 on each call, so a second call needs RemoveAll first
    // to keep the ids unique.
    void AddPanes(const std::vector<PaneSetup>& setups)
    {
        for (size_t i = 0; i < setups.size(); i++)
        {
            CQKVStatusBarPane* pPane = bar.AddIndicator((UINT)(2000 + i));
            pPane->SetWidth(setups[i].nWidth);
            pPane->SetStyle(setups[i].nStyle);
            pPane->SetBeginGroup(setups[i].bBeginGroup);
            pPane->SetVisible(setups[i].bVisible);
        }
    }
    // The rectangle is in the bar's client coordinates. GetPane gives NULL for a bad index, so the
    // index must be that of an existing pane.
    CRect Rect(int nIndex) const { return bar.GetPane(nIndex)->GetRect(); }

    // Members are destroyed in reverse order, so the bar goes before the parent window it was
    // created on.
    cbtest::CTestSite site;
    CQKVStatusBar bar;
};
} // namespace

TEST_F(StatusBarFixture, FirstZeroIdStretchesOverWhatTheIndicatorsLeave)
{
    // The leading zero is what makes the first pane the stretching one; the same zero in a later
    // place gives a plain pane, as the next test shows.
    const UINT ids[] = {0, ID_TEST_PANE_CAPS, ID_TEST_PANE_NUM, ID_TEST_PANE_SCROLL};
    Place(400);
    ASSERT_TRUE(bar.SetIndicators(ids, 4));
    ASSERT_EQ(4, bar.GetPaneCount());
    EXPECT_STREQ(_T("NUM"), bar.GetPaneText(2));
    EXPECT_EQ((UINT)(SBPS_NOBORDERS | SBPS_STRETCH), bar.GetPaneStyle(0));

    CRect rcClient;
    bar.GetClientRect(&rcClient);
    EXPECT_EQ(0, Rect(0).left);
    EXPECT_EQ(rcClient.right, Rect(3).right) << "the stretch pane takes every spare pixel";
    for (int i = 1; i < 4; i++)
    {
        CQKVStatusBarPane* pPane = bar.GetPane(i);
        EXPECT_EQ(Rect(i - 1).right + 2, Rect(i).left) << "group gap before pane " << i;
        // The width is the measured text plus one pixel for each of the two side edges, because
        // these panes have borders.
        EXPECT_EQ(pPane->BestFit() + 2, Rect(i).Width()) << "best fit plus the edges of pane " << i;
        EXPECT_GT(pPane->BestFit(), 6) << "text wider than the padding";
    }
    EXPECT_EQ(2, Rect(1).top) << "the top border";

    // Removing the indicators leaves an empty row; a bad index is ignored.
    EXPECT_EQ(NULL, bar.GetPane(4));
    EXPECT_EQ(NULL, bar.GetPane(-1));
    // Zero is also the style of an existing plain pane, so a result of 0 does not tell whether the
    // index was good.
    EXPECT_EQ(0u, bar.GetPaneStyle(9));
    EXPECT_FALSE(bar.SetPaneText(9, _T("x")));
    EXPECT_EQ(2, bar.CommandToIndex(ID_TEST_PANE_NUM));
    EXPECT_EQ(-1, bar.CommandToIndex(4242));
}

TEST_F(StatusBarFixture, MissingStringStopsTheIndicators)
{
    // The id without a string stands in the middle, so the test can see both what is kept before
    // it and what is dropped after it.
    const UINT ids[] = {ID_TEST_PANE_CAPS, ID_TEST_PANE_NOSTRING, ID_TEST_PANE_NUM};
    Place(400);
    EXPECT_FALSE(bar.SetIndicators(ids, 3));
    // The two are the CAPS pane and the pane of the id whose string is missing: that pane is
    // already in the row when the call gives up.
    EXPECT_EQ(2, bar.GetPaneCount()) << "the panes made so far stay";
    EXPECT_EQ(-1, bar.CommandToIndex(ID_TEST_PANE_NUM)) << "nothing after the missing string";
    EXPECT_STREQ(_T("CAP"), bar.GetPaneText(0));
    // A zero id after the first place is a plain pane.
    const UINT ids2[] = {ID_TEST_PANE_CAPS, 0};
    // Two panes are left over from the failed call. Index 1 is the pane of the zero id because a
    // new set replaces the old row instead of extending it.
    EXPECT_TRUE(bar.SetIndicators(ids2, 2));
    EXPECT_EQ(0u, bar.GetPaneStyle(1));
}

// Compares whole pane rows with rectangles worked out by hand. Widths add up from the left: the
// pane's own width, 2 more if it has borders, and 2 before it if it begins a group.
TEST_F(StatusBarFixture, LayoutCases)
{
    const UINT NB = SBPS_NOBORDERS, ST = SBPS_NOBORDERS | SBPS_STRETCH;
    // Worked numbers: in a bar of 27, two stretch panes of 10 leave 7 spare; the first gets 3 and
    // ends at 13, the last takes the remaining 4 and ends at 27. In the bar of 150, the 200 wide
    // pane fails after the first 50, and the third stays hidden although 20 more would have
    // fitted.
    struct Case
    {
        const char* name;
        int cxBar;
        std::vector<PaneSetup> panes;
        std::vector<CRect> expected;   // empty rectangle: not shown
        // Tells the two reasons for an empty rectangle apart: TRUE for a pane that found no room,
        // FALSE for one whose own visible flag is off. It needs one entry for each expected
        // rectangle.
        std::vector<BOOL> noFit;
    } cases[] = {
        {"two stretch panes share 7 spare pixels 3 and 4", 27,
         {{10, ST, FALSE, TRUE}, {10, ST, FALSE, TRUE}},
         {CRect(0, 2, 13, 22), CRect(13, 2, 27, 22)},
         {FALSE, FALSE}},
        {"a pane that does not fit hides all after it", 150,
         {{50, NB, FALSE, TRUE}, {200, NB, FALSE, TRUE}, {20, NB, FALSE, TRUE}},
         {CRect(0, 2, 50, 22), CRect(), CRect()},
         {FALSE, TRUE, TRUE}},
        {"a hidden pane carries its group gap to the next", 200,
         {{10, NB, FALSE, TRUE}, {10, NB, TRUE, FALSE}, {10, NB, FALSE, TRUE}},
         {CRect(0, 2, 10, 22), CRect(), CRect(12, 2, 22, 22)},
         {FALSE, FALSE, FALSE}},
        {"no group, no gap; borders add 2", 200,
         {{10, NB, FALSE, TRUE}, {10, NB, FALSE, FALSE}, {10, 0, FALSE, TRUE}},
         {CRect(0, 2, 10, 22), CRect(), CRect(10, 2, 22, 22)},
         {FALSE, FALSE, FALSE}},
        {"a stretch pane wider than the bar is cut at the edge", 30,
         {{40, ST, FALSE, TRUE}},
         {CRect(0, 2, 30, 22)},
         {FALSE}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the panes of the previous case would stay in front and shift both the
        // indexes and the positions.
        bar.RemoveAll();
        Place(c.cxBar);
        AddPanes(c.panes);
        for (size_t i = 0; i < c.expected.size(); i++)
        {
            EXPECT_EQ(c.expected[i], Rect((int)i)) << "pane " << i;
            // The masked state bit is turned into 0 or 1 before the comparison, since the table
            // holds TRUE and FALSE and the bit itself may have another value.
            EXPECT_EQ(c.noFit[i], (bar.GetPane((int)i)->GetState() & CQKVStatusBarPane::stateNoFit) != 0)
                << "pane " << i;
        }
    }
    // A pane that did not fit comes back when the bar grows.
    bar.RemoveAll();
    // The two panes need 50 + 20 = 70 pixels, so the second fails at 60 and fits at 80.
    Place(60);
    AddPanes({{50, NB, FALSE, TRUE}, {20, NB, FALSE, TRUE}});
    // IsVisible gives the outcome of the layout. The pane's own flag has been TRUE since AddPanes,
    // which is why a resize alone is enough to bring it back.
    EXPECT_FALSE(bar.GetPane(1)->IsVisible());
    Place(80);
    EXPECT_TRUE(bar.GetPane(1)->IsVisible());
    EXPECT_EQ(CRect(50, 2, 70, 22), Rect(1));
}

TEST_F(StatusBarFixture, TextMessagesWorkOnThePaneWithIdZero)
{
    Place(300);
    // A bar without a pane of id 0 has no place to keep its window text, so the message fails with
    // -1 and the length below is 0.
    EXPECT_EQ(-1, bar.SendMessage(WM_SETTEXT, 0, (LPARAM)_T("Ready"))) << "no pane with id 0";
    EXPECT_EQ(0, bar.SendMessage(WM_GETTEXTLENGTH));
    const UINT ids[] = {0, ID_TEST_PANE_CAPS};
    ASSERT_TRUE(bar.SetIndicators(ids, 2));
    EXPECT_EQ(0, bar.SendMessage(WM_SETTEXT, 0, (LPARAM)_T("Ready")));
    EXPECT_STREQ(_T("Ready"), bar.GetPaneText(0));
    EXPECT_EQ(5, bar.SendMessage(WM_GETTEXTLENGTH));

    // The buffer size includes the terminator: 5 leaves room for four characters, "Read", and 1
    // for the terminator alone. With 0 nothing may be written, so the filler characters must
    // survive.
    struct Case
    {
        int nBuffer;
        LRESULT nResult;
        const TCHAR* pszText;
    } cases[] = {{32, 5, _T("Ready")}, {5, 4, _T("Read")}, {1, 0, _T("")}, {0, 0, _T("#####")}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nBuffer);
        TCHAR sz[32];
        for (TCHAR& ch : sz)
            ch = _T('#');
        // Ends the filler after five characters, so that a buffer left untouched compares equal to
        // "#####" in the last case.
        sz[5] = 0;
        EXPECT_EQ(c.nResult, bar.SendMessage(WM_GETTEXT, c.nBuffer, (LPARAM)sz)) << "the characters copied";
        EXPECT_STREQ(c.pszText, sz);
    }
}

TEST_F(StatusBarFixture, TextChangeMovesTheRowOnlyWhenTheWidthChanges)
{
    Place(300);
    CQKVStatusBarPane* pFirst = bar.AddIndicator(0);
    // Without borders the first pane is exactly as wide as its content, which leaves the group gap
    // as the one extra amount in the sums below.
    pFirst->SetStyle(SBPS_NOBORDERS);
    pFirst->SetText(_T("ab"));
    CQKVStatusBarPane* pSecond = bar.AddIndicator(1);
    pSecond->SetText(_T("x"));
    // The starting point for the comparison: the second pane can move right just because the first
    // one grows with its text.
    int nLeft = pSecond->GetRect().left;
    pFirst->SetText(_T("a much longer text"));
    EXPECT_GT(pSecond->GetRect().left, nLeft);
    pFirst->SetWidth(40);
    // The first pane ends at 40 and the 2 is the group gap before the second. A set width replaces
    // the measured one, so the long text no longer counts.
    EXPECT_EQ(40 + 2, pSecond->GetRect().left);
    pFirst->SetText(_T("short"));
    EXPECT_EQ(40 + 2, pSecond->GetRect().left) << "a fixed width stays";
}

TEST_F(StatusBarFixture, HeightAndInsideRect)
{
    CSize sz = bar.CalcFixedLayout(TRUE, TRUE);
    // The usual answer of a horizontal control bar that takes whatever width its frame offers; the
    // height is the part that carries information.
    EXPECT_EQ(32767, sz.cx);
    EXPECT_GE(sz.cy, 20);
    bar.SendMessage(0x0408, 40);
    EXPECT_EQ(40, bar.CalcFixedLayout(TRUE, TRUE).cy) << "SB_SETMINHEIGHT raises the height";

    // A resizable parent gives the bar a size gripper, which keeps its column free of panes.
    cbtest::CTestSite sizable;
    ASSERT_TRUE(sizable.CreateSite(CRect(0, 0, 300, 200), FALSE));
    // The border style is set before the bar is created, so the bar meets a resizable parent from
    // the start.
    sizable.ModifyStyle(0, WS_THICKFRAME);
    CQKVStatusBar gripBar;
    ASSERT_TRUE(gripBar.Create(&sizable));
    EXPECT_TRUE(gripBar.IsSizeGripperEnabled());
    EXPECT_FALSE(bar.IsSizeGripperEnabled());
    gripBar.MoveWindow(0, 0, 300, 22);
    CQKVStatusBarPane* pPane = gripBar.AddIndicator(0);
    pPane->SetStyle(SBPS_NOBORDERS | SBPS_STRETCH);
    // The reserved column is two border widths plus the width of a vertical scroll bar. With a
    // border of 1 and a scroll bar of 17 that is 19, so the stretch pane would end at 281.
    int cxGripper = 2 * ::GetSystemMetrics(SM_CXBORDER) + ::GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(300 - cxGripper, pPane->GetRect().right);
    // The gripper is drawn in its own column, inside the client area.
    CRect rcGripClient;
    gripBar.GetClientRect(&rcGripClient);
    // The client area keeps its full width: the column is taken from the pane row and not from the
    // window, so the bar has to paint the gripper itself.
    EXPECT_EQ(300, rcGripClient.Width());
    wndtest::Dib dib(300, 22);
    gripBar.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    COLORREF clrShadow = ::GetSysColor(COLOR_3DSHADOW);
    EXPECT_GT(dib.Count(300 - cxGripper, 0, 300, rcGripClient.Height(), [=](COLORREF c) { return c == clrShadow; }),
              5);

    CRect rcWindow;
    gripBar.GetWindowRect(&rcWindow);
    // Hit testing takes screen coordinates, hence the window rectangle. Two pixels from the right
    // edge lies within the gripper's column.
    EXPECT_EQ(HTBOTTOMRIGHT, gripBar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rcWindow.right - 2, rcWindow.top + 5)));
    EXPECT_EQ(HTCLIENT, gripBar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rcWindow.left + 5, rcWindow.top + 5)));
    // The same kind of point put to the fixture's bar, which has no gripper, must not offer
    // sizing.
    EXPECT_EQ(HTCLIENT, bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rcWindow.right - 2, rcWindow.top + 5)));
}

TEST_F(StatusBarFixture, PaintsPanesBordersAndColours)
{
    Place(200);
    // The second pane starts at 30 + 2 = 32 and is 30 + 2 wide, so it covers 32 to 64. The third
    // is hidden but has a colour of its own, which would show up if it were drawn.
    AddPanes({{30, SBPS_NOBORDERS, FALSE, TRUE}, {30, 0, TRUE, TRUE}, {30, 0, TRUE, FALSE}, {30, 0, TRUE, TRUE}});
    bar.GetPane(1)->SetBackgroundColor(RGB(255, 0, 0));
    bar.GetPane(2)->SetBackgroundColor(RGB(0, 0, 255));
    bar.GetPane(3)->SetText(_T("WWWW"));

    // Green is used by no pane, so any pixel that is still green after painting was missed by the
    // bar.
    wndtest::Dib dib(200, 22, RGB(0, 255, 0));
    bar.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    // These rectangles are used for the second paint as well. That works because the widths are
    // fixed and the later style change leaves the borders on.
    CRect rc1 = Rect(1), rc3 = Rect(3);
    EXPECT_EQ(0, dib.Count(0, 0, 200, 22, [](COLORREF c) { return c == RGB(0, 255, 0); })) << "the bar is filled";
    EXPECT_EQ(0, dib.Count(0, 0, 200, 22, [](COLORREF c) { return c == RGB(0, 0, 255); })) << "a hidden pane";
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(rc1.CenterPoint().x, rc1.CenterPoint().y));
    EXPECT_EQ(::GetSysColor(COLOR_3DSHADOW), dib.Pixel(rc1.left, rc1.CenterPoint().y)) << "sunken edge";
    EXPECT_EQ(::GetSysColor(COLOR_3DHIGHLIGHT), dib.Pixel(rc1.right - 1, rc1.CenterPoint().y));
    // One pixel is taken off each side so that the border cannot be counted as text.
    EXPECT_GT(dib.Count(rc3.left + 1, rc3.top + 1, rc3.right - 1, rc3.bottom - 1, wndtest::IsDark), 10) << "text";

    // A pop-out button pane shows the checked face (dithered, sunken); a disabled pane loses its text when
    // the bar says so.
    bar.GetPane(1)->SetButton(TRUE);
    bar.GetPane(1)->SetStyle(SBPS_POPOUT);
    bar.GetPane(3)->SetEnabled(FALSE);
    bar.SetDrawDisabledText(FALSE);
    // The bitmap is not cleared in between, so the old "WWWW" disappears just because the bar
    // repaints its whole background.
    bar.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    CPoint c1 = rc1.CenterPoint();
    EXPECT_EQ(::GetSysColor(COLOR_3DSHADOW), dib.Pixel(rc1.left, c1.y));
    // A dithered face is a checkerboard: horizontal neighbours differ and diagonal neighbours
    // match. Together the two checks rule out a plain fill.
    EXPECT_NE(dib.Pixel(c1.x, c1.y), dib.Pixel(c1.x + 1, c1.y));
    EXPECT_EQ(dib.Pixel(c1.x, c1.y), dib.Pixel(c1.x + 1, c1.y + 1));
    EXPECT_EQ(0, dib.Count(rc3.left + 1, rc3.top + 1, rc3.right - 1, rc3.bottom - 1, wndtest::IsDark));
}

namespace
{
// The markup engine's table for the test's length (whether or not another test left it in place).
struct CMarkupEngineScope
{
    // The member initialiser runs before the constructor body, so this holds the table as it was
    // before the registration below replaced it.
    const QKV_MARKUP_SERVICES* pSaved = QKVGetMarkupServices();
    CMarkupEngineScope() { QKVMarkupRegisterServices(); }
    ~CMarkupEngineScope() { QKVSetMarkupServices(pSaved); }
};

// The limits allow for small differences in shade but reject text edges blended into a light
// background: RGB(255, 128, 128) fails on its green part.
bool IsRed(COLORREF c)
{
    return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
}
} // namespace

// Takes one bar from plain text to markup and back, comparing widths and pixels on the way. Line
// by line it relies on the state left by the steps before it, so steps cannot be moved freely.
TEST_F(StatusBarFixture, MarkupPanesMeasureDrawAndTakeTheMouse)
{
    CMarkupEngineScope engine;
    Place(300);
    AddPanes({{0, 0, FALSE, TRUE}, {0, 0, TRUE, TRUE}, {90, 0, TRUE, TRUE}});
    const CString strMarkup = _T("<TextBlock><Run Foreground='Red'>WW</Run>W</TextBlock>");
    bar.GetPane(0)->SetText(strMarkup);
    bar.GetPane(1)->SetText(_T("WWW"));
    // Measured while the tags still count as letters. The value serves twice: markup has to come
    // out narrower, and switching markup off has to bring back exactly this width.
    int nPlainWidth = bar.GetPane(0)->BestFit();
    EXPECT_EQ(nullptr, bar.GetPane(0)->GetMarkupUIElement()) << "plain until the bar says markup";

    bar.EnableMarkup();
    ASSERT_NE(nullptr, bar.GetMarkupContext());
    ASSERT_NE(nullptr, bar.GetPane(0)->GetMarkupUIElement()) << "texts set before are parsed";
    EXPECT_LT(bar.GetPane(0)->BestFit(), nPlainWidth) << "the tags take no room";
    // The reference is a plain "WWW". The small tolerance allows for the two text paths rounding
    // their widths differently.
    EXPECT_NEAR(bar.GetPane(1)->BestFit(), bar.GetPane(0)->BestFit(), 2) << "the same three letters";
    // The tag is left unclosed on purpose. The pane must fall back to plain text and not keep an
    // element from an earlier parse.
    bar.GetPane(1)->SetText(_T("<TextBlock>W<Bold"));
    EXPECT_EQ(nullptr, bar.GetPane(1)->GetMarkupUIElement()) << "a text that does not parse stays plain";

    // Right-aligned markup moves by its measured width; the unstyled run takes the pane's text colour.
    CQKVStatusBarPane* pWide = bar.GetPane(2);
    pWide->SetText(strMarkup);
    pWide->SetTextAlignment(2);
    pWide->SetTextColor(RGB(0, 0, 255));
    wndtest::Dib dib(300, 22, RGB(0, 255, 0));
    bar.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    CRect rc0 = Rect(0), rc2 = Rect(2);
    EXPECT_GT(dib.Count(rc0.left, rc0.top, rc0.right, rc0.bottom, IsRed), 10) << "the red run";
    auto IsBlue = [](COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80; };
    EXPECT_GT(dib.Count(rc2.left, rc2.top, rc2.right, rc2.bottom, IsBlue), 5) << "the pane's colour";
    // The pane is 90 + 2 = 92 wide and three letters take much less than half of that, so
    // right-aligned text leaves the left half free of red.
    int nRed = dib.Count(rc2.left, rc2.top, rc2.CenterPoint().x, rc2.bottom, IsRed);
    EXPECT_EQ(0, nRed) << "right-aligned: nothing in the left half";
    EXPECT_GT(dib.Count(rc2.CenterPoint().x, rc2.top, rc2.right, rc2.bottom, IsRed), 10);

    // Mouse messages reach a hyperlink in a pane: it turns red under the mouse.
    bar.GetPane(1)->SetText(_T("<TextBlock><Hyperlink>WWW</Hyperlink></TextBlock>"));
    // This paint gives the count before the mouse arrives and also lays out the new text, which
    // the hit test on the link needs.
    bar.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    CRect rc1 = Rect(1);
    EXPECT_EQ(0, dib.Count(rc1.left, rc1.top, rc1.right, rc1.bottom, IsRed));
    // Client coordinates. Eight pixels in from the left gets past the edge and the padding and
    // onto the link's letters.
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rc1.left + 8, rc1.CenterPoint().y));
    bar.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    EXPECT_GT(dib.Count(rc1.left, rc1.top, rc1.right, rc1.bottom, IsRed), 10);

    bar.EnableMarkup(FALSE);
    EXPECT_EQ(nullptr, bar.GetPane(0)->GetMarkupUIElement());
    EXPECT_EQ(nPlainWidth, bar.GetPane(0)->BestFit());

    // Markup switched on before the window exists works the same once it does.
    CQKVStatusBar early;
    // There is no window yet, so the setting has to be remembered and take effect once Create has
    // run.
    early.EnableMarkup();
    ASSERT_TRUE(early.Create(&site, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
    early.MoveWindow(0, 30, 300, 22);
    CQKVStatusBarPane* pLink = early.AddIndicator(2100);
    pLink->SetText(_T("<TextBlock><Hyperlink>WWW</Hyperlink></TextBlock>"));
    // Relative to the early bar's own client area, which is also the origin of the bitmap, so the
    // bar's offset of 30 in the parent does not matter.
    CRect rcLink = pLink->GetRect();
    early.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);   // laid out, as a paint would
    early.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rcLink.left + 8, rcLink.CenterPoint().y));
    early.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    EXPECT_GT(dib.Count(rcLink.left, rcLink.top, rcLink.right, rcLink.bottom, IsRed), 10);
}

// A markup text is laid out in the whole padded pane, not centred in a band of its own height: in a tall bar a
// text block with a background starts right below the top padding and reaches far beyond a line of text.
TEST_F(StatusBarFixture, MarkupTakesTheWholePaddedPane)
{
    CMarkupEngineScope engine;
    // A bar of 48 gives a pane from 2 to 48, far taller than one line of text, so a centred band
    // and a filled pane give clearly different results.
    Place(300, 48);
    AddPanes({{120, 0, FALSE, TRUE}});
    bar.EnableMarkup();
    CQKVStatusBarPane* pPane = bar.GetPane(0);
    pPane->SetText(_T("<TextBlock Background='Red'>W</TextBlock>"));
    ASSERT_NE(nullptr, pPane->GetMarkupUIElement());
    wndtest::Dib dib(300, 48, RGB(0, 255, 0));
    bar.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    CRect rc = Rect(0), rcPadding = pPane->GetPadding();
    // One pixel column just inside the left padding is enough, since the block's background should
    // cover it from top to bottom.
    int x = rc.left + rcPadding.left + 2;
    // The -1 stands for no red row found yet. If none turns up, the check on the first row fails
    // instead of passing by chance.
    int yFirst = -1, nRedRows = 0;
    for (int y = rc.top; y < rc.bottom; y++)
        if (IsRed(dib.Pixel(x, y)))
        {
            nRedRows++;
            if (yFirst < 0)
                yFirst = y;
        }
    EXPECT_EQ(rc.top + rcPadding.top, yFirst);
    EXPECT_GT(nRedRows, (rc.Height() - rcPadding.top - rcPadding.bottom) / 2) << "more than a line of text";
}

// Plays whole mouse gestures against a pressed button pane and counts the commands that reach the
// parent.
TEST_F(StatusBarFixture, ButtonPaneClicksOnlyWhenReleasedInside)
{
    Place(200);
    AddPanes({{40, 0, FALSE, TRUE}});
    CQKVStatusBarPane* pPane = bar.GetPane(0);
    pPane->SetButton(TRUE);
    // The pane covers 0 to 42 across and 2 to 22 down, so this point is (21, 12), and the x of 150
    // used below is well outside.
    CPoint ptIn = Rect(0).CenterPoint();
    struct Case
    {
        const char* name;
        // Has to end with a message that finishes the tracking, a button release or Escape. The
        // releases at (0, 0) lie outside the pane, yet the third case still clicks: the last mouse
        // move decides and not the point of the release.
        std::vector<MSG> queued;
        int nClicks;
    } cases[] = {
        {"released inside", {{bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(ptIn.x, ptIn.y)}}, 1},
        {"dragged away", {{bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 5)}, {bar.m_hWnd, WM_LBUTTONUP, 0, 0}}, 0},
        {"dragged away and back",
         {{bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 5)},
          {bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(ptIn.x, ptIn.y)},
          {bar.m_hWnd, WM_LBUTTONUP, 0, 0}},
         1},
        {"escape", {{bar.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The site collects commands across the passes, so each count has to start from an empty
        // list.
        site.m_commands.clear();
        for (const MSG& msg : c.queued)
            ::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        // Handles the queued messages itself and returns when the gesture is over. The command has
        // therefore already arrived when the next line counts it.
        pPane->OnLButtonDown(ptIn);
        EXPECT_EQ(c.nClicks, site.CommandCount(2000));
        EXPECT_FALSE(pPane->IsPressed());
        EXPECT_EQ(NULL, ::GetCapture());
    }
    // A plain pane is no button.
    pPane->SetButton(FALSE);
    ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(ptIn.x, ptIn.y));
    pPane->OnLButtonDown(ptIn);
    // A plain pane does not track the press, so the posted release is still in the queue. Pumping
    // removes it and gives a stray command the chance to show up.
    wndtest::Pump(20);
    EXPECT_EQ(0, site.CommandCount(2000));
}

namespace
{
// A short-lived application whose profile is a registry key of its own, or an INI file of its own.
class CScopedRegistryApp
{
public:
    // The previous thread object is read before the new application is built, so the destructor
    // can put it back. Constructing the application is what makes it the one whose profile the bar
    // uses.
    explicit CScopedRegistryApp(BOOL bIni = FALSE)
        : m_pState(AfxGetThreadState()), m_pSaved(m_pState->m_pCurrentWinThread), m_pApp(new CWinApp(_T("Sb")))
    {
        if (bIni)
        {
            TCHAR szDir[MAX_PATH];
            ::GetTempPath(MAX_PATH, szDir);
            // The process id keeps test processes that run at the same time from sharing a file.
            m_strIni.Format(_T("%sQKVSbTest-%lu.ini"), szDir, ::GetCurrentProcessId());
            ::DeleteFile(m_strIni);
            // The application owns this string on the C heap and frees it on destruction, so the
            // replacement has to come from the same heap.
            free((void*)m_pApp->m_pszProfileName);
            m_pApp->m_pszProfileName = _tcsdup(m_strIni);
            return;
        }
        m_strCompany.Format(_T("QKVSbTest-%lu"), ::GetCurrentProcessId());
        m_pApp->SetRegistryKey(m_strCompany);
    }
    ~CScopedRegistryApp()
    {
        delete m_pApp;
        // Done after the delete, so that the saved pointer is the final value whatever the
        // application's destructor does to it.
        m_pState->m_pCurrentWinThread = m_pSaved;
        // A filled file name marks the INI variant; in that case no registry key was made and
        // there is none to remove.
        if (!m_strIni.IsEmpty())
        {
            ::DeleteFile(m_strIni);
            return;
        }
        CString strKey = _T("Software\\") + m_strCompany;
        ::RegDeleteTree(HKEY_CURRENT_USER, strKey);
        ::RegDeleteKey(HKEY_CURRENT_USER, strKey);
    }
    // The default text lets a test tell a missing entry from one that was saved empty.
    CString Raw(LPCTSTR lpszEntry) const { return m_pApp->GetProfileString(_T("Layout"), lpszEntry, _T("<none>")); }
    // A missing entry reads as -1, which cannot be confused with the 0 written for a hidden bar.
    int RawInt(LPCTSTR lpszEntry) const { return (int)m_pApp->GetProfileInt(_T("Layout"), lpszEntry, -1); }

private:
    // These three members must stay in this order. Members are initialised as declared, and the
    // saved thread is read through the state and has to be read before the application is created.
    _AFX_THREAD_STATE* m_pState;
    CWinThread* m_pSaved;
    CWinApp* m_pApp;
    CString m_strCompany;
    CString m_strIni;
};
} // namespace

TEST_F(StatusBarFixture, SavedStateKeepsHiddenBarAndPanes)
{
    // Has to exist before the first SaveState, since it supplies the profile that the bar writes
    // to and reads from.
    CScopedRegistryApp app;
    Place(300);
    AddPanes({{10, 0, TRUE, TRUE}, {10, 0, TRUE, FALSE}, {10, 0, TRUE, TRUE}});

    bar.SaveState(_T("Layout"));
    EXPECT_EQ(-1, app.RawInt(_T("StatusBar"))) << "a shown bar writes nothing";
    EXPECT_EQ(CString(_T("<none>")), app.Raw(_T("StatusBarPanes"))) << "only a customisable bar saves panes";

    bar.EnableCustomization();
    bar.ShowWindow(SW_HIDE);
    bar.SaveState(_T("Layout"));
    EXPECT_EQ(0, app.RawInt(_T("StatusBar")));
    // One line for each pane, its id and its own visible flag. Being hidden along with the bar
    // does not count: panes 2000 and 2002 are saved as 1 although the whole bar is hidden.
    EXPECT_EQ(CString(_T("2000=1\n2001=0\n2002=1")), app.Raw(_T("StatusBarPanes")));

    // Loading hides the bar and restores each pane's own visibility.
    bar.ShowWindow(SW_SHOW);
    // Two panes are set to the opposite of what was saved, one in each direction, so that loading
    // has something to change.
    bar.GetPane(1)->SetVisible(TRUE);
    bar.GetPane(2)->SetVisible(FALSE);
    bar.LoadState(_T("Layout"));
    // Tests the window's own style bit, which does not depend on whether the parent is shown.
    EXPECT_FALSE(bar.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(bar.GetPane(0)->GetVisible());
    EXPECT_FALSE(bar.GetPane(1)->GetVisible());
    EXPECT_TRUE(bar.GetPane(2)->GetVisible());

    bar.ShowWindow(SW_SHOW);
    bar.EnableCustomization(FALSE);
    // Saving also has to clean up: both entries exist from the earlier save and would otherwise be
    // applied at the next load.
    bar.SaveState(_T("Layout"));
    EXPECT_EQ(-1, app.RawInt(_T("StatusBar"))) << "removed when the bar is shown";
    EXPECT_EQ(CString(_T("<none>")), app.Raw(_T("StatusBarPanes"))) << "removed for a bar that is not customisable";
}

TEST_F(StatusBarFixture, SavedPanesRoundTripThroughAnIniProfile)
{
    CScopedRegistryApp app(TRUE);
    Place(300);
    AddPanes({{10, 0, TRUE, TRUE}, {10, 0, TRUE, FALSE}, {10, 0, TRUE, TRUE}});
    bar.EnableCustomization();
    bar.SaveState(_T("Layout"));
    // A line break would end the value in an INI file, so the entries are joined with semicolons
    // here and with line breaks in the registry.
    EXPECT_EQ(CString(_T("2000=1;2001=0;2002=1")), app.Raw(_T("StatusBarPanes"))) << "one INI line holds every pane";

    // All three flags are reversed, so a load that stops after the first entry is noticed.
    bar.GetPane(0)->SetVisible(FALSE);
    bar.GetPane(1)->SetVisible(TRUE);
    bar.GetPane(2)->SetVisible(FALSE);
    bar.LoadState(_T("Layout"));
    EXPECT_TRUE(bar.GetPane(0)->GetVisible());
    EXPECT_FALSE(bar.GetPane(1)->GetVisible());
    EXPECT_TRUE(bar.GetPane(2)->GetVisible()) << "panes after the first line come back too";
}

TEST_F(StatusBarFixture, PropertyExchangeRoundTrip)
{
    Place(300);
    AddPanes({{10, 0, TRUE, TRUE}, {10, 0, TRUE, FALSE}});
    bar.EnableCustomization();
    bar.ShowWindow(SW_HIDE);
    CMemFile file;
    {
        // The block ends the archive before the file is rewound: its destructor writes out what is
        // still buffered, and without that the reader could meet a short file.
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        bar.DoPropExchange(&px);
    }
    bar.ShowWindow(SW_SHOW);
    bar.GetPane(1)->SetVisible(TRUE);
    bar.GetPane(0)->SetVisible(FALSE);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        // The same call stores and loads; the direction comes from the mode of the archive behind
        // the exchange object.
        bar.DoPropExchange(&px);
    }
    EXPECT_FALSE(bar.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(bar.GetPane(0)->GetVisible());
    EXPECT_FALSE(bar.GetPane(1)->GetVisible());
}

TEST_F(StatusBarFixture, ChildWindowFollowsItsPane)
{
    Place(200);
    AddPanes({{50, 0, FALSE, TRUE}, {60, 0, TRUE, TRUE}});
    CWnd* pChild = new CWnd();
    // Created hidden and one pixel in size, so the position and visibility checked below must come
    // from the pane.
    ASSERT_TRUE(pChild->Create(_T("STATIC"), _T(""), WS_CHILD, CRect(0, 0, 1, 1), &bar, 77));
    bar.GetPane(1)->SetChild(pChild, TRUE);
    CRect rcChild;
    pChild->GetWindowRect(&rcChild);
    bar.ScreenToClient(&rcChild);
    CRect rcExpected = Rect(1);
    // The pane starts at 52 + 2 = 54 and is 62 wide, so it ends at 116. With an edge of 2 the
    // child is expected from 56 to 114 across and from 4 to 20 down.
    rcExpected.DeflateRect(::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CXEDGE));
    EXPECT_EQ(rcExpected, rcChild);
    EXPECT_TRUE(pChild->GetStyle() & WS_VISIBLE);
    bar.GetPane(1)->SetVisible(FALSE);
    EXPECT_FALSE(pChild->GetStyle() & WS_VISIBLE) << "hidden with its pane";
    // The handle is kept apart because the window object may go away with the pane; after the
    // removal the test no longer touches pChild.
    HWND hChild = pChild->m_hWnd;
    bar.RemoveIndicator(2001);
    EXPECT_FALSE(::IsWindow(hChild)) << "destroyed with its pane";
}

TEST_F(StatusBarFixture, CustomizePopupListsPanesAndTogglesThem)
{
    const UINT ids[] = {0, ID_TEST_PANE_CAPS, ID_TEST_PANE_NUM, ID_TEST_PANE_SCROLL};
    Place(300);
    ASSERT_TRUE(bar.SetIndicators(ids, 4));
    bar.EnableCustomization();
    CQKVStatusBarPane* pCaps = bar.GetPane(1);
    pCaps->SetCaption(_T("Caps Lock"));
    pCaps->SetValue(_T("On"));
    CQKVStatusBarPane* pNum = bar.GetPane(2);
    pNum->SetVisible(FALSE);
    pNum->SetBeginGroup(FALSE);
    bar.GetPane(3)->SetCustomizationVisible(FALSE);

    CQKVPopupBar* pPopup = bar.CreateCustomizePopup();
    CQKVControls* pControls = pPopup->GetControls();
    // Of the four panes, the one with id 0 and the one barred from customisation drop out; the
    // remaining two and the label make three.
    ASSERT_EQ(3, pControls->GetCount()) << "the label, then the panes with an id that may be customised";
    CQKVControl* pLabel = pControls->GetAt(0);
    EXPECT_EQ(qkvControlTypeLabel, pLabel->GetType());
    EXPECT_EQ(9186, pLabel->GetID());
    EXPECT_STREQ(_T("Customize Status Bar"), pLabel->GetCaption());
    EXPECT_TRUE(pLabel->IsDefaultItem());

    // The second row belongs to a pane that was given neither caption nor value: its entry shows
    // "NUM", the same as the pane's text, and an empty shortcut.
    struct Expected
    {
        const TCHAR* pszCaption;
        const TCHAR* pszShortcut;
        int nChecked;
        BOOL bBeginGroup;
    } expected[] = {{_T("Caps Lock"), _T("On"), 1, TRUE}, {_T("NUM"), _T(""), 0, FALSE}};
    for (int i = 0; i < 2; i++)
    {
        SCOPED_TRACE(i);
        CQKVControl* pEntry = pControls->GetAt(i + 1);
        EXPECT_STREQ(expected[i].pszCaption, pEntry->GetCaption());
        EXPECT_STREQ(expected[i].pszShortcut, pEntry->GetShortcutText());
        EXPECT_EQ(expected[i].nChecked, pEntry->GetChecked());
        EXPECT_EQ(expected[i].bBeginGroup, pEntry->GetBeginGroup());
    }

    // Executing an entry toggles its pane and its own check, twice back again.
    CQKVControl* pNumEntry = pControls->GetAt(2);
    pNumEntry->OnExecute();
    EXPECT_TRUE(pNum->GetVisible());
    EXPECT_EQ(1, pNumEntry->GetChecked());
    pNumEntry->OnExecute();
    EXPECT_FALSE(pNum->GetVisible());
    EXPECT_EQ(0, pNumEntry->GetChecked());
    // The popup was handed out with a reference for the caller, which has to be released here.
    pPopup->InternalRelease();

    // The pane outlives a popup entry that still holds it.
    CQKVPopupBar* pSecond = bar.CreateCustomizePopup();
    bar.RemoveAll();
    // There is no result to compare: the point is that the entry can still work on its pane after
    // the bar has dropped it, which needs the entry to hold its own reference.
    pSecond->GetControls()->GetAt(1)->OnExecute();
    pSecond->InternalRelease();
}

TEST(StatusBarCommandUpdate, PanesFollowTheHandlersAndStayEnabledWithout)
{
    // The frame is made on the heap because a frame window deletes itself when its window is
    // destroyed. The bar does not, so it is deleted by hand at the end, after its window has gone
    // with the frame.
    CFrameWnd* pFrame = new CFrameWnd();
    ASSERT_TRUE(pFrame->Create(NULL, _T("frame"), WS_OVERLAPPEDWINDOW));
    CQKVStatusBar* pBar = new CQKVStatusBar();
    ASSERT_TRUE(pBar->Create(pFrame));
    const UINT ids[] = {0, ID_TEST_PANE_CAPS};
    ASSERT_TRUE(pBar->SetIndicators(ids, 2));
    pBar->ShowWindow(SW_SHOW);
    // The TRUE asks for items without a handler to be disabled. Panes are an exception, since
    // greying them would make mere information unreadable.
    pBar->OnUpdateCmdUI(pFrame, TRUE);
    EXPECT_EQ(0u, pBar->GetPaneStyle(1) & SBPS_DISABLED) << "a pane without handler is not disabled";

    // Filled in by hand as the bar's update loop would do: the bar, the pane's index and the
    // number of panes. The calls then act on that one pane.
    CQKVStatusBar::CStatusCmdUI state;
    state.m_pOther = pBar;
    state.m_nIndex = 1;
    state.m_nIndexMax = 2;
    state.Enable(FALSE);
    state.SetCheck(1);
    state.SetText(_T("caps"));
    // Disabled and checked are separate bits in the pane's style, so both can be set at once and
    // each is cleared by its own call.
    EXPECT_EQ((UINT)(SBPS_DISABLED | SBPS_POPOUT), pBar->GetPaneStyle(1));
    EXPECT_STREQ(_T("caps"), pBar->GetPaneText(1));
    state.Enable(TRUE);
    state.SetCheck(0);
    EXPECT_EQ(0u, pBar->GetPaneStyle(1));
    state.m_nIndex = 7;   // a bad index is ignored
    state.Enable(FALSE);
    pFrame->DestroyWindow();
    delete pBar;
}

TEST_F(StatusBarFixture, SwitchPaneSendsTheClickedSwitch)
{
    Place(300);
    // The stretch pane takes the free space, which pushes the switch pane to the right end of the
    // bar.
    AddPanes({{0, SBPS_NOBORDERS | SBPS_STRETCH, FALSE, TRUE}});
    CQKVStatusBarSwitchPane* pSwitches = new CQKVStatusBarSwitchPane();
    bar.AddIndicator(pSwitches, 3000);
    for (UINT nID : {ID_TEST_NEW, ID_TEST_OPEN, ID_TEST_SAVE})
        pSwitches->AddSwitch(nID);
    pSwitches->SetChecked(ID_TEST_OPEN);
    ASSERT_EQ(3, pSwitches->GetSwitchCount());
    // That is 56 pixels, so in a bar of 300 the pane runs from 244 to 300 and the third switch
    // from 281 to 299.
    EXPECT_EQ(3 * 18 + 2, pSwitches->GetRect().Width()) << "18 pixels a switch, and the edges";
    EXPECT_TRUE(pSwitches->GetSwitch(1)->bChecked);
    EXPECT_FALSE(pSwitches->GetSwitch(0)->bChecked);
    // The two values next to the valid range of 0 to 2.
    for (int nBad : {-1, 3})
    {
        BOOL bThrown = FALSE;
        try
        {
            pSwitches->GetSwitch(nBad);
        }
        catch (CInvalidArgException* e)
        {
            bThrown = TRUE;
            // The framework throws its exceptions as pointers, so whoever catches one has to
            // delete it.
            e->Delete();
        }
        EXPECT_TRUE(bThrown) << nBad;
    }

    // The mouse over the third switch highlights it; a click there sends its id.
    CRect rcThird = pSwitches->GetSwitchRect(2);
    EXPECT_EQ(pSwitches->GetRect().right - 1, rcThird.right);
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rcThird.CenterPoint().x, rcThird.CenterPoint().y));
    EXPECT_EQ(pSwitches, bar.GetHotPane());
    EXPECT_TRUE(pSwitches->GetSwitch(2)->bHighlighted);
    EXPECT_FALSE(pSwitches->GetSwitch(0)->bHighlighted);
    ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, 0);
    // The release is already in the queue when this is sent, so the press is tracked and finished
    // before the call returns.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rcThird.CenterPoint().x, rcThird.CenterPoint().y));
    EXPECT_EQ(1, site.CommandCount(ID_TEST_SAVE));
    EXPECT_EQ(0, site.CommandCount(3000)) << "the pane itself is no command";
    EXPECT_FALSE(pSwitches->GetSwitch(2)->bPressed);

    // A disabled switch neither lights up nor clicks.
    pSwitches->GetSwitch(0)->bEnabled = FALSE;
    CPoint ptFirst = pSwitches->GetSwitchRect(0).CenterPoint();
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptFirst.x, ptFirst.y));
    EXPECT_FALSE(pSwitches->GetSwitch(0)->bHighlighted);
    ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, 0);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptFirst.x, ptFirst.y));
    // The disabled switch does not take the press, so the release is left in the queue and has to
    // be cleared here.
    wndtest::Pump(20);
    EXPECT_EQ(0, site.CommandCount(ID_TEST_NEW));

    // Leaving the bar drops the hot pane.
    bar.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(NULL, bar.GetHotPane());
}

namespace
{
// Records the bar's NM_DBLCLK notifications and answers them with nAnswer.
class CNotifySite : public cbtest::CTestSite
{
public:
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_NOTIFY && ((NMHDR*)lParam)->code == NM_DBLCLK)
        {
            // The structure is copied because the sender's data need only last for the length of
            // the message.
            m_notes.push_back(*(NMMOUSE*)lParam);
            *pResult = m_nAnswer;
            // TRUE marks the message as handled, which makes the answer above the result the bar
            // gets. Everything else goes to the base class, which still records the commands.
            return TRUE;
        }
        return cbtest::CTestSite::OnWndMsg(message, wParam, lParam, pResult);
    }
    std::vector<NMMOUSE> m_notes;
    LRESULT m_nAnswer = 0;
};
} // namespace

TEST(StatusBarMouse, DoubleClickNotifiesAndRepeatsTheButtonUnlessAnswered)
{
    CNotifySite site;
    ASSERT_TRUE(site.CreateSite(CRect(0, 0, 300, 100), FALSE));
    CQKVStatusBar bar;
    ASSERT_TRUE(bar.Create(&site, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE801));
    bar.MoveWindow(0, 0, 300, 22);
    CQKVStatusBarPane* pPlain = bar.AddIndicator(4001);
    pPlain->SetWidth(40);
    pPlain->SetTooltip(_T("Plain pane"));
    CQKVStatusBarPane* pButton = bar.AddIndicator(4002);
    pButton->SetWidth(40);
    pButton->SetButton(TRUE);
    CPoint ptButton = pButton->GetRect().CenterPoint();

    // With the answer 0 the double click counts as another press of the button and sends its
    // command; with 1 the parent has dealt with it and no command may follow.
    for (LRESULT nAnswer : {0, 1})
    {
        SCOPED_TRACE(nAnswer);
        site.m_notes.clear();
        site.m_commands.clear();
        site.m_nAnswer = nAnswer;
        // The double click reports the hot pane, so the mouse has to be moved over the button
        // first.
        bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptButton.x, ptButton.y));
        ASSERT_EQ(pButton, bar.GetHotPane());
        ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, 0);
        bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ptButton.x, ptButton.y));
        // In the answered round the press is not repeated, so the posted release has to be cleared
        // from the queue.
        wndtest::Pump(20);
        ASSERT_EQ(1u, site.m_notes.size());
        EXPECT_EQ(bar.m_hWnd, site.m_notes[0].hdr.hwndFrom);
        EXPECT_EQ(0xE801u, site.m_notes[0].hdr.idFrom);
        EXPECT_EQ(1, (int)site.m_notes[0].dwItemSpec) << "the hot pane's index";
        EXPECT_EQ(ptButton, CPoint(site.m_notes[0].pt));
        EXPECT_EQ(nAnswer ? 0 : 1, site.CommandCount(4002));
    }
    // Over a plain pane there is no hot pane.
    CPoint ptPlain = pPlain->GetRect().CenterPoint();
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptPlain.x, ptPlain.y));
    site.m_notes.clear();
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ptPlain.x, ptPlain.y));
    ASSERT_EQ(1u, site.m_notes.size());
    // The field is unsigned, so -1 for no pane shows up after the casts to a signed type.
    EXPECT_EQ(-1, (int)(INT_PTR)site.m_notes[0].dwItemSpec);

    // Tooltips: the pane's own text and rectangle; none for a pane without a tooltip.
    TOOLINFO ti = {};
    ti.cbSize = sizeof(ti);
    EXPECT_EQ(4001, bar.OnToolHitTest(ptPlain, &ti));
    EXPECT_EQ(pPlain->GetRect(), CRect(ti.rect));
    EXPECT_STREQ(_T("Plain pane"), ti.lpszText);
    // By the framework's convention the text is a heap copy that belongs to the caller.
    free(ti.lpszText);
    EXPECT_EQ(-1, bar.OnToolHitTest(ptButton, NULL));
}

namespace
{
// A resizable top-level frame; a thread hook counts how often its frame is recalculated (a frame skin answers
// that message itself, before the window sees it).
class CSkinnedFrame : public CWnd
{
public:
    // The hook sees messages sent to windows of this thread before their window procedures do, so
    // it also counts those that a skin answers itself.
    CSkinnedFrame() { s_hHook = ::SetWindowsHookEx(WH_CALLWNDPROC, &Watch, NULL, ::GetCurrentThreadId()); }
    ~CSkinnedFrame()
    {
        ::UnhookWindowsHookEx(s_hHook);
        // The window is destroyed here, while the derived object is still whole, and after the
        // hook is gone.
        if (m_hWnd)
            DestroyWindow();
    }
    static LRESULT CALLBACK Watch(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const CWPSTRUCT* pMsg = (const CWPSTRUCT*)lParam;
        // A hook procedure gets no pointer of its own, which is why the watched frame is held in a
        // static. The test for NULL covers messages that arrive before a frame is set or after it
        // is cleared.
        if (nCode == HC_ACTION && pMsg->message == WM_NCCALCSIZE && s_pWatched && pMsg->hwnd == s_pWatched->m_hWnd)
            s_pWatched->m_nFrameChanges++;
        return ::CallNextHookEx(NULL, nCode, wParam, lParam);
    }
    int m_nFrameChanges = 0;
    static HHOOK s_hHook;
    static CSkinnedFrame* s_pWatched;
};
HHOOK CSkinnedFrame::s_hHook = NULL;
CSkinnedFrame* CSkinnedFrame::s_pWatched = NULL;

// The theme is shared by the whole process. Resetting it in a destructor also covers an early
// return from a failed assertion.
struct DefaultThemeAfter
{
    ~DefaultThemeAfter() { CQKVPaintManager::SetTheme(0); }
};
} // namespace

TEST(StatusBarInASkinnedFrame, TheRibbonLooksBarBottomSizesTheFrameAndItsShowingRedoesTheFrame)
{
    DefaultThemeAfter themeAfter;
    // The sizing edge needs both conditions: theme 5 with a skin and theme 6 without one each
    // leave the bottom of the bar as ordinary client area.
    struct Case
    {
        int nTheme;
        BOOL bSkin;
        BOOL bFrameBottom;   // the bar's lowest pixels size the frame, and showing the bar redoes its frame
    } cases[] = {{6, TRUE, TRUE}, {5, TRUE, FALSE}, {6, FALSE, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "theme " << c.nTheme << (c.bSkin ? " with" : " without") << " skin");
        CQKVPaintManager::SetTheme(c.nTheme);
        CSkinnedFrame frame;
        CSkinnedFrame::s_pWatched = &frame;
        // Placed far off the screen and not activated, so the test does not flash a window or take
        // the focus.
        ASSERT_TRUE(frame.CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("Frame"), WS_OVERLAPPEDWINDOW, -3000,
                                   -3000, 400, 300, NULL, NULL));
        frame.SetWindowPos(NULL, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        CQKVOffice2007FrameHook skin;
        if (c.bSkin)
            skin.EnableOffice2007Frame(&frame, NULL);
        CQKVStatusBar bar;
        ASSERT_TRUE(bar.Create(&frame));
        CRect rcClient;
        frame.GetClientRect(&rcClient);
        bar.MoveWindow(0, rcClient.bottom - 22, rcClient.Width(), 22);
        CRect rc;
        bar.GetWindowRect(&rc);
        auto hit = [&](int x, int y) { return bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
        // The sizing strip is three pixels high, from bottom - 3 to bottom - 1. Both of its ends
        // are tested here and the row above it next.
        EXPECT_EQ(c.bFrameBottom ? HTBOTTOM : HTCLIENT, hit(rc.left + 50, rc.bottom - 3));
        EXPECT_EQ(c.bFrameBottom ? HTBOTTOM : HTCLIENT, hit(rc.left + 50, rc.bottom - 1));
        EXPECT_EQ(HTCLIENT, hit(rc.left + 50, rc.bottom - 4)) << "above the lowest three pixels";
        EXPECT_EQ(HTBOTTOMRIGHT, hit(rc.right - 2, rc.top + 2)) << "the size gripper";

        // Creating, showing and skinning the frame also recalculate it, so counting starts after
        // all that.
        frame.m_nFrameChanges = 0;
        bar.ShowWindow(SW_HIDE);
        bar.ShowWindow(SW_SHOWNA);
        // This depends on the theme alone: theme 6 without a skin also expects a frame change for
        // hiding and one for showing.
        if (c.nTheme == 6)
            EXPECT_GE(frame.m_nFrameChanges, 2) << "at least one frame change each way";
        else
            EXPECT_EQ(0, frame.m_nFrameChanges);
        // Detaches the skin while the frame still exists.
        skin.EnableOffice2007Frame((CWnd*)NULL, NULL);
        // The frame is local to this pass, so the static pointer must not outlive it.
        CSkinnedFrame::s_pWatched = NULL;
    }
}
