// The Office 2007 frame skin and its frame paint managers on real top-level windows: region, caption
// buttons and their hit codes, client geometry, border and caption colours, the button loop, system menu,
// minimum size, activation of disabled and stay-active windows, the paint skipped after a size change,
// resizing, the hover watch under a capture, composition through the dwm entry table, the WinEvent hook's
// references, theme switches, the merged status bar, the caption text, the caption buttons' images and markup
// templates, and golden pictures of skinned captions.
#include <gtest/gtest.h>

#include <framework/Frame.h>
#include <framework/FrameworkRes.h>

#include "common/QKVDCGuards.h"
#include "common/QKVMarkupServices.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVWinThemeWrapper.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"
#include "commandbars/themes/QKVOffice2007Theme.h"
#include "commandbars/frame/QKVRibbonSystemFrameTheme.h"
#include "commandbars/commandbars_test_support.h"
#include "markup/QKVMarkup.h"
#include "golden_image.h"
#include "sys_colors_scope.h"

#include <shellapi.h>

#include <algorithm>
#include <map>
#include <memory>

namespace
{
const UINT kWmPopupSystemMenu = 0x0313;

// A top-level window with a caption that records the commands and the system-menu request the skin sends
// instead of acting on them.
class CSkinSite : public CWnd
{
public:
    ~CSkinSite()
    {
        if (m_hWnd)
            DestroyWindow();
    }
    BOOL Create(DWORD dwStyle = WS_OVERLAPPEDWINDOW, DWORD dwExStyle = 0, CSize sz = CSize(320, 200))
    {
        if (!CreateEx(dwExStyle | WS_EX_NOACTIVATE, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW)),
                      _T("Skinned"), dwStyle, -3000, -3000, sz.cx, sz.cy, NULL, NULL))
            return FALSE;
        SetWindowPos(NULL, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_SYSCOMMAND)
        {
            m_commands.push_back((UINT)(wParam & 0xFFF0));
            *pResult = 0;
            return TRUE;
        }
        if (message == WM_SIZE)
            m_nSizes++;
        if (message == kWmPopupSystemMenu)
        {
            m_systemMenus.push_back(lParam);
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    CRect WindowRect() const
    {
        CRect rc;
        GetWindowRect(&rc);
        return rc;
    }
    // The client rectangle in window coordinates.
    CRect ClientInWindow() const
    {
        CRect rc;
        GetClientRect(&rc);
        ClientToScreen(&rc);
        rc.OffsetRect(-WindowRect().TopLeft());
        return rc;
    }
    // A window point as the screen position of a mouse message.
    LPARAM ScreenPoint(CPoint ptWindow) const
    {
        CRect rc = WindowRect();
        return MAKELPARAM(rc.left + ptWindow.x, rc.top + ptWindow.y);
    }

    std::vector<UINT> m_commands;
    std::vector<LPARAM> m_systemMenus;
    int m_nSizes = 0;
};

// The frame drawn through WM_PRINT into a DIB of the window's size.
struct FramePicture : wndtest::Dib
{
    explicit FramePicture(CSkinSite& site, COLORREF clrBack = RGB(1, 2, 3))
        : Dib(site.WindowRect().Width(), site.WindowRect().Height(), clrBack)
    {
        site.SendMessage(WM_PRINT, (WPARAM)dc.GetSafeHdc(), PRF_NONCLIENT);
        ::GdiFlush();
    }
};

struct FrameSkinFixture : ::testing::Test
{
    CSkinSite site;
    CQKVOffice2007FrameHook skin;

    void SetUp() override { CQKVPaintManager::SetTheme(5); }
    void TearDown() override
    {
        skin.EnableOffice2007Frame((CWnd*)NULL, NULL);
        CQKVPaintManager::SetTheme(0);
    }
    void Attach(DWORD dwStyle = WS_OVERLAPPEDWINDOW, DWORD dwExStyle = 0)
    {
        ASSERT_TRUE(site.Create(dwStyle, dwExStyle));
        skin.EnableOffice2007Frame(&site, NULL);
        ASSERT_TRUE(skin.IsFrameHooked());
    }
    CQKVControl* Button(int nId) { return skin.GetCaptionButton(nId); }
    CPoint Centre(int nId) { return Button(nId)->GetRect().CenterPoint(); }
    LRESULT HitTest(CPoint ptWindow) { return site.SendMessage(WM_NCHITTEST, 0, site.ScreenPoint(ptWindow)); }
};

BOOL InRegion(HWND hWnd, int x, int y)
{
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    int nType = ::GetWindowRgn(hWnd, hRgn);
    BOOL bIn = nType != ERROR && ::PtInRegion(hRgn, x, y);
    ::DeleteObject(hRgn);
    return bIn;
}

BOOL HasRegion(HWND hWnd)
{
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    int nType = ::GetWindowRgn(hWnd, hRgn);
    ::DeleteObject(hRgn);
    return nType != ERROR;
}

// The built-in blue style's border colours, outermost first.
const COLORREF kActiveBorder[4] = {RGB(59, 90, 130), RGB(177, 198, 225), RGB(194, 217, 247), RGB(176, 203, 239)};
const COLORREF kInactiveBorder[4] = {RGB(192, 198, 206), RGB(204, 214, 226), RGB(212, 222, 236), RGB(204, 216, 232)};
} // namespace

TEST_F(FrameSkinFixture, RegionCaptionButtonsHitCodesAndClientGeometry)
{
    Attach();
    CRect rcWindow = site.WindowRect();
    int W = rcWindow.Width(), H = rcWindow.Height();
    int F = skin.GetFrameBorder();
    ASSERT_GT(F, 1);
    int C = skin.GetCaptionHeight();
    EXPECT_EQ(F + QKVMax(::GetSystemMetrics(SM_CYCAPTION), 17), C);

    // Rounded top corners, square bottom ones.
    struct Case
    {
        int x, y;
        BOOL bIn;
    } corners[] = {{0, 0, FALSE}, {3, 0, FALSE}, {4, 0, TRUE}, {1, 1, FALSE}, {2, 1, TRUE}, {0, 3, FALSE},
                   {1, 3, TRUE},  {0, 4, TRUE},  {W - 1, 0, FALSE}, {W - 5, 0, TRUE}, {W - 1, 4, TRUE},
                   {0, H - 1, TRUE}, {W - 1, H - 1, TRUE}};
    for (const Case& c : corners)
        EXPECT_EQ(c.bIn, InRegion(site.m_hWnd, c.x, c.y)) << c.x << "," << c.y;

    // Close, maximise, minimise from the right: squares in the caption; restore hidden.
    int nSide = C - 3 - F;
    EXPECT_EQ(CRect(W - 4 - nSide, F, W - 4, C - 3), Button(SC_CLOSE)->GetRect());
    EXPECT_EQ(CRect(W - 4 - 2 * nSide, F, W - 4 - nSide, C - 3), Button(SC_MAXIMIZE)->GetRect());
    EXPECT_EQ(CRect(W - 4 - 3 * nSide, F, W - 4 - 2 * nSide, C - 3), Button(SC_MINIMIZE)->GetRect());
    EXPECT_FALSE(Button(SC_RESTORE)->IsVisible());
    EXPECT_EQ(HTCLOSE, HitTest(Centre(SC_CLOSE)));
    EXPECT_EQ(HTMAXBUTTON, HitTest(Centre(SC_MAXIMIZE)));
    EXPECT_EQ(HTMINBUTTON, HitTest(Centre(SC_MINIMIZE)));
    EXPECT_EQ(HTCAPTION, HitTest(CPoint(W / 2, F + 3)));
    EXPECT_EQ(HTSYSMENU, HitTest(CPoint(10, F + 3)));
    EXPECT_EQ(HTCLIENT, HitTest(CPoint(W / 2, H / 2)));

    // The client area lies inside the border, below the caption.
    EXPECT_EQ(CRect(F, C, W - F, H - F), site.ClientInWindow());

    skin.EnableOffice2007Frame((CWnd*)NULL, NULL);
    EXPECT_FALSE(HasRegion(site.m_hWnd)) << "detaching removes the region";
    EXPECT_EQ(nullptr, CQKVOffice2007FrameHook::FromWindow(site.m_hWnd));
}

TEST_F(FrameSkinFixture, QueryStateDelayedLayoutAndARightToLeftWindow)
{
    Attach();
    EXPECT_EQ(1, site.SendMessage(::RegisterWindowMessage(_T("WM_Velmora_QUERYSTATE"))));
    EXPECT_EQ(&skin, (CQKVOffice2007FrameHook*)site.SendMessage(CQKVOffice2007FrameHook::GetFrameHookMessage()));

    // A delayed layout runs once, at the next idle update.
    int nSizes = site.m_nSizes;
    skin.DelayRecalcFrameLayout();
    EXPECT_EQ(nSizes, site.m_nSizes);
    cbtest::Pump(0);
    EXPECT_GT(site.m_nSizes, nSizes);
    nSizes = site.m_nSizes;
    site.SendMessage(0x0363, 0, 0);
    EXPECT_EQ(nSizes, site.m_nSizes) << "nothing pending";

    // A right-to-left window: its close button lies at the left of the screen.
    CSkinSite rtl;
    ASSERT_TRUE(rtl.Create(WS_OVERLAPPEDWINDOW, WS_EX_LAYOUTRTL));
    CQKVOffice2007FrameHook hook;
    hook.EnableOffice2007Frame(&rtl, NULL);
    CPoint ptClose = hook.GetCaptionButton(SC_CLOSE)->GetRect().CenterPoint();
    CRect rc = rtl.WindowRect();
    EXPECT_EQ(HTCLOSE, rtl.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.right - ptClose.x, rc.top + ptClose.y)));
    EXPECT_NE(HTCLOSE, rtl.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.left + ptClose.x, rc.top + ptClose.y)));
    hook.EnableOffice2007Frame((CWnd*)NULL, NULL);
}

TEST_F(FrameSkinFixture, CaptionButtonsFollowTheWindowStyle)
{
    struct Case
    {
        DWORD dwStyle, dwExStyle;
        BOOL bClose, bMaximize, bRestore, bMinimize;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, TRUE, TRUE, FALSE, TRUE},
        {WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, TRUE, FALSE, FALSE, FALSE},
        {WS_CAPTION | WS_THICKFRAME, 0, FALSE, FALSE, FALSE, FALSE},
        {WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, TRUE, FALSE, TRUE, TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        CSkinSite window;
        ASSERT_TRUE(window.Create(c.dwStyle & ~WS_MAXIMIZE, c.dwExStyle));
        CQKVOffice2007FrameHook hook;
        hook.EnableOffice2007Frame(&window, NULL);
        if (c.dwStyle & WS_MAXIMIZE)
            ::SetWindowLong(window.m_hWnd, GWL_STYLE, window.GetStyle() | WS_MAXIMIZE);
        hook.UpdateCaptionButtons();
        EXPECT_EQ(c.bClose, hook.GetCaptionButton(SC_CLOSE)->IsVisible());
        EXPECT_EQ(c.bMaximize, hook.GetCaptionButton(SC_MAXIMIZE)->IsVisible());
        EXPECT_EQ(c.bRestore, hook.GetCaptionButton(SC_RESTORE)->IsVisible());
        EXPECT_EQ(c.bMinimize, hook.GetCaptionButton(SC_MINIMIZE)->IsVisible());
        if (c.dwStyle & WS_MAXIMIZE)
        {
            // A maximised window: a plain rectangle inside the border.
            int d = hook.GetFrameBorder();
            CRect rc = window.WindowRect();
            EXPECT_FALSE(InRegion(window.m_hWnd, d - 1, d));
            EXPECT_TRUE(InRegion(window.m_hWnd, d, d));
            EXPECT_FALSE(InRegion(window.m_hWnd, rc.Width() - d, rc.Height() / 2));
        }
        hook.EnableOffice2007Frame((CWnd*)NULL, NULL);
    }
}

TEST_F(FrameSkinFixture, BorderAndCaptionColoursActiveAndInactive)
{
    Attach();
    int C = skin.GetCaptionHeight();
    int L = site.ClientInWindow().left;
    ASSERT_GE(L, 4);
    CRect rcWindow = site.WindowRect();
    int W = rcWindow.Width(), H = rcWindow.Height();
    COLORREF clrCaptionActive;
    {
        FramePicture pic(site);
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(kActiveBorder[i], pic.Pixel(i, C + 20)) << i;
            EXPECT_EQ(kActiveBorder[i], pic.Pixel(W - 1 - i, C + 20)) << i;
        }
        EXPECT_EQ(kActiveBorder[3], pic.Pixel(L - 1, C + 20));
        EXPECT_EQ(kActiveBorder[0], pic.Pixel(W / 2, H - 1));
        clrCaptionActive = pic.Pixel(W / 2, 2);
        EXPECT_NE(RGB(1, 2, 3), clrCaptionActive) << "the caption strip is drawn";
    }
    site.SendMessage(WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(skin.IsActive());
    {
        FramePicture pic(site);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(kInactiveBorder[i], pic.Pixel(i, C + 20)) << i;
        EXPECT_EQ(kInactiveBorder[0], pic.Pixel(W / 2, H - 1));
        EXPECT_NE(clrCaptionActive, pic.Pixel(W / 2, 2)) << "the inactive state of the caption images";
    }
    site.SendMessage(WM_NCACTIVATE, TRUE, 0);
    EXPECT_TRUE(skin.IsActive());
}

TEST_F(FrameSkinFixture, PressLeaveReenterReleaseSendsTheCommandAndReleaseOutsideNothing)
{
    Attach();
    CPoint ptClose = Centre(SC_CLOSE);
    CPoint ptClient(20, 20);   // far from the button, in client coordinates
    CPoint ptCloseClient = ptClose;
    {
        CPoint pt(site.WindowRect().left + ptClose.x, site.WindowRect().top + ptClose.y);
        site.ScreenToClient(&pt);
        ptCloseClient = pt;
    }
    std::vector<BOOL> pressedSeen;
    // Leave, re-enter, release: the command goes out.
    site.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptClient.x, ptClient.y));
    site.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptCloseClient.x, ptCloseClient.y));
    site.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptCloseClient.x, ptCloseClient.y));
    site.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, site.ScreenPoint(ptClose));
    ASSERT_EQ(1u, site.m_commands.size());
    EXPECT_EQ((UINT)SC_CLOSE, site.m_commands[0]);
    EXPECT_EQ(nullptr, skin.GetHotButton());
    EXPECT_FALSE(skin.IsButtonPressed());
    EXPECT_EQ(NULL, ::GetCapture());

    // Leave and release outside: nothing.
    site.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptClient.x, ptClient.y));
    site.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptClient.x, ptClient.y));
    site.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, site.ScreenPoint(ptClose));
    EXPECT_EQ(1u, site.m_commands.size());

    // A disabled close item: the button is disabled and a press does nothing.
    ::EnableMenuItem(::GetSystemMenu(site.m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    skin.UpdateCaptionButtons();
    EXPECT_FALSE(Button(SC_CLOSE)->GetEnabled());
    site.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptCloseClient.x, ptCloseClient.y));
    site.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, site.ScreenPoint(ptClose));
    cbtest::Pump(0);
    EXPECT_EQ(1u, site.m_commands.size());
}

TEST_F(FrameSkinFixture, HoverRightClickMinimumSizeAndTheAutoHideGap)
{
    Attach();
    // Hovering a button makes it hot and starts the hover watch.
    site.SendMessage(WM_NCMOUSEMOVE, HTMAXBUTTON, site.ScreenPoint(Centre(SC_MAXIMIZE)));
    EXPECT_EQ(Button(SC_MAXIMIZE), skin.GetHotButton());
    EXPECT_TRUE(Button(SC_MAXIMIZE)->GetSelected());
    // The watch clears it once the cursor is elsewhere.
    site.SendMessage(WM_TIMER, CQKVOffice2007FrameHook::TID_HOVER, 0);
    EXPECT_EQ(nullptr, skin.GetHotButton());

    // A right click on the caption asks the window for its system menu at the click.
    LPARAM lClick = site.ScreenPoint(CPoint(100, 8));
    site.SendMessage(WM_NCRBUTTONUP, HTCAPTION, lClick);
    ASSERT_EQ(1u, site.m_systemMenus.size());
    EXPECT_EQ(lClick, site.m_systemMenus[0]);

    MINMAXINFO mmi;
    ZeroMemory(&mmi, sizeof(mmi));
    site.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    int nCaption = skin.GetCaptionHeight() + skin.GetFrameBorder();
    EXPECT_GE(mmi.ptMinTrackSize.x, 3 * nCaption + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CYSIZE));
    EXPECT_GE(mmi.ptMinTrackSize.y, nCaption);

    // A maximised window leaves a row for an auto-hidden task bar.
    APPBARDATA abd = {sizeof(abd)};
    BOOL bAutoHide = (::SHAppBarMessage(ABM_GETSTATE, &abd) & ABS_AUTOHIDE) != 0;
    RECT rc = {0, 0, 400, 300};
    site.SendMessage(WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
    EXPECT_EQ(300 - skin.GetFrameBorder(), rc.bottom);
    ::SetWindowLong(site.m_hWnd, GWL_STYLE, site.GetStyle() | WS_MAXIMIZE);
    RECT rcMax = {0, 0, 400, 300};
    site.SendMessage(WM_NCCALCSIZE, FALSE, (LPARAM)&rcMax);
    EXPECT_EQ(300 - skin.GetFrameBorder() - (bAutoHide ? 1 : 0), rcMax.bottom);
}

TEST_F(FrameSkinFixture, ActivationOfDisabledAndStayActiveWindows)
{
    Attach();
    struct Case
    {
        BOOL bDisabled, bStayActive;
        WPARAM wParam;
        BOOL bActive;
    } cases[] = {{FALSE, FALSE, FALSE, FALSE}, {FALSE, FALSE, TRUE, TRUE}, {TRUE, FALSE, TRUE, FALSE},
                 {TRUE, TRUE, TRUE, FALSE},    {FALSE, TRUE, FALSE, TRUE}, {FALSE, TRUE, TRUE, TRUE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        site.SendMessage(WM_NCACTIVATE, !c.bActive, 0);   // from the other state
        site.EnableWindow(!c.bDisabled);
        site.m_nFlags = c.bStayActive ? (site.m_nFlags | WF_STAYACTIVE) : (site.m_nFlags & ~WF_STAYACTIVE);
        site.SendMessage(WM_NCACTIVATE, c.wParam, 0);
        EXPECT_EQ(c.bActive, skin.IsActive());
        site.EnableWindow(TRUE);
        site.m_nFlags &= ~WF_STAYACTIVE;
    }
}

TEST_F(FrameSkinFixture, ASizeChangeSkipsOnePaintAndAResizeMovesRegionAndButtons)
{
    Attach();
    // A paint updates the caption buttons: a close item greyed meanwhile shows as a disabled button.
    auto closeGreyed = [&](BOOL bGreyed) {
        ::EnableMenuItem(::GetSystemMenu(site.m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | (bGreyed ? MF_GRAYED : MF_ENABLED));
    };
    CRect rc = site.WindowRect();
    struct Case
    {
        const char* pszName;
        UINT nFlags;
        CSize sz;
        BOOL bSkips;
    } cases[] = {{"a new size", SWP_NOMOVE, CSize(rc.Width() + 40, rc.Height()), TRUE},
                 {"no size", SWP_NOMOVE | SWP_NOSIZE, CSize(0, 0), FALSE},
                 {"the same size", SWP_NOMOVE, rc.Size(), FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        site.SendMessage(WM_NCPAINT, 1, 0);   // a skip left over from the window's own moves is used up
        WINDOWPOS wp = {site.m_hWnd, NULL, rc.left, rc.top, c.sz.cx, c.sz.cy, c.nFlags};
        site.SendMessage(WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
        closeGreyed(TRUE);
        site.SendMessage(WM_NCPAINT, 1, 0);
        EXPECT_EQ(c.bSkips, Button(SC_CLOSE)->GetEnabled()) << "the first paint";
        site.SendMessage(WM_NCPAINT, 1, 0);
        EXPECT_FALSE(Button(SC_CLOSE)->GetEnabled()) << "the next paint";
        closeGreyed(FALSE);
        site.SendMessage(WM_NCPAINT, 1, 0);
        ASSERT_TRUE(Button(SC_CLOSE)->GetEnabled());
    }

    // A resize rebuilds the rounded region and moves the buttons along the new right edge.
    int W = rc.Width() + 60, H = rc.Height() + 30;
    site.SetWindowPos(NULL, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(CSize(W, H), site.WindowRect().Size());
    EXPECT_EQ(W - 4, Button(SC_CLOSE)->GetRect().right);
    EXPECT_FALSE(InRegion(site.m_hWnd, W - 1, 0));
    EXPECT_TRUE(InRegion(site.m_hWnd, W - 5, 0));
    EXPECT_TRUE(InRegion(site.m_hWnd, W - 1, H - 1));
    EXPECT_FALSE(InRegion(site.m_hWnd, W, H / 2));
}

TEST_F(FrameSkinFixture, TheHoverWatchWaitsWhileTheMouseIsCaptured)
{
    Attach();
    site.SendMessage(WM_NCMOUSEMOVE, HTCLOSE, site.ScreenPoint(Centre(SC_CLOSE)));
    ASSERT_EQ(Button(SC_CLOSE), skin.GetHotButton());
    // The cursor is elsewhere; while a window holds the capture the watch leaves the button hot.
    site.SetCapture();
    ASSERT_EQ(site.m_hWnd, ::GetCapture());
    site.SendMessage(WM_TIMER, CQKVOffice2007FrameHook::TID_HOVER, 0);
    EXPECT_EQ(Button(SC_CLOSE), skin.GetHotButton());
    ::ReleaseCapture();
    site.SendMessage(WM_TIMER, CQKVOffice2007FrameHook::TID_HOVER, 0);
    EXPECT_EQ(nullptr, skin.GetHotButton());
}

TEST_F(FrameSkinFixture, AMergedStatusBarRoundsTheBottomAndReachesIntoTheBorder)
{
    Attach();
    CQKVFramePaintManager* pFrame = skin.GetFramePaintManager();
    CWnd status;
    ASSERT_TRUE(status.Create(AfxRegisterWndClass(0), _T(""), WS_CHILD | WS_VISIBLE, CRect(0, 100, 200, 122), &site,
                              0xE801));
    EXPECT_FALSE(skin.HasFrameStatusBar()) << "the option is off";
    pFrame->m_bFrameStatusBar = TRUE;
    int nHeight = 0;
    EXPECT_TRUE(skin.HasFrameStatusBar(&nHeight));
    EXPECT_EQ(22, nHeight);
    skin.RefreshFrameRegion();
    CRect rc = site.WindowRect();
    int W = rc.Width(), H = rc.Height();
    EXPECT_FALSE(InRegion(site.m_hWnd, 0, H - 1));
    EXPECT_FALSE(InRegion(site.m_hWnd, W - 1, H - 1));
    EXPECT_TRUE(InRegion(site.m_hWnd, 4, H - 1));
    RECT rcCalc = {0, 0, 400, 300};
    site.SendMessage(WM_NCCALCSIZE, FALSE, (LPARAM)&rcCalc);
    EXPECT_EQ(300 - QKVMax(skin.GetFrameBorder() - 3, 1), rcCalc.bottom);
    // The status bar's side pieces take the border beside it.
    site.SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    FramePicture pic(site);
    int L = site.ClientInWindow().left;
    EXPECT_NE(kActiveBorder[3], pic.Pixel(L - 1, H - 10));
    pFrame->m_bFrameStatusBar = FALSE;
    status.DestroyWindow();
}

// A frame of three-pixel borders (no sizing frame) with the merged status bar: the border shows its three outer
// lines only, the bottom keeps square corners (no corner images, no rounded region).
TEST_F(FrameSkinFixture, AThreePixelBorderDrawsThreeLinesAndNoBottomCorners)
{
    Attach(WS_CAPTION | WS_SYSMENU);
    CQKVFramePaintManager* pFrame = skin.GetFramePaintManager();
    CWnd status;
    ASSERT_TRUE(
        status.Create(AfxRegisterWndClass(0), _T(""), WS_CHILD | WS_VISIBLE, CRect(0, 100, 200, 122), &site, 0xE801));
    pFrame->m_bFrameStatusBar = TRUE;
    site.SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ASSERT_TRUE(skin.HasFrameStatusBar());
    ASSERT_EQ(3, skin.GetFrameBorder());
    CRect rcClient = site.ClientInWindow();
    ASSERT_EQ(3, rcClient.left);
    CRect rc = site.WindowRect();
    int W = rc.Width(), H = rc.Height(), C = skin.GetCaptionHeight();
    EXPECT_TRUE(InRegion(site.m_hWnd, 0, H - 1)) << "square bottom corners";
    EXPECT_TRUE(InRegion(site.m_hWnd, W - 1, H - 1));
    const COLORREF kBack = RGB(1, 2, 3);
    FramePicture pic(site, kBack);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(kActiveBorder[i], pic.Pixel(i, C + 20)) << i;
        EXPECT_EQ(kActiveBorder[i], pic.Pixel(W - 1 - i, C + 20)) << i;
    }
    EXPECT_EQ(kBack, pic.Pixel(3, C + 20)) << "the client area begins";
    EXPECT_EQ(kBack, pic.Pixel(W - 4, C + 20));
    // Inside the corners' 5 x 5 squares only the border is drawn.
    for (int y = H - 5; y < rcClient.bottom; y++)
        for (int x : {3, 4, W - 5, W - 4})
            EXPECT_EQ(kBack, pic.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(kActiveBorder[0], pic.Pixel(0, H - 2));
    EXPECT_EQ(kActiveBorder[0], pic.Pixel(W / 2, H - 1));
    pFrame->m_bFrameStatusBar = FALSE;
    status.DestroyWindow();
}

TEST_F(FrameSkinFixture, CompositionLeavesTheFrameToTheSystem)
{
    CQKVWinDwmWrapper::CSharedData& dwm = CQKVWinDwmWrapper::GetSharedData();
    CQKVWinDwmWrapper::CSharedData saved = dwm;
    static int s_nExtended = 0;
    static MARGINS s_margins;
    dwm.m_pfnDwmIsCompositionEnabled = [](BOOL* pf) -> HRESULT {
        *pf = TRUE;
        return S_OK;
    };
    dwm.m_pfnDwmExtendFrameIntoClientArea = [](HWND, const MARGINS* p) -> HRESULT {
        s_nExtended++;
        s_margins = *p;
        return S_OK;
    };
    ASSERT_TRUE(site.Create());
    CRect rcSystem = site.ClientInWindow();
    skin.EnableOffice2007Frame(&site, NULL);
    EXPECT_TRUE(skin.IsDwmEnabled());
    EXPECT_FALSE(HasRegion(site.m_hWnd));
    EXPECT_EQ(rcSystem, site.ClientInWindow()) << "the system's frame";
    EXPECT_GT(s_nExtended, 0);
    EXPECT_EQ(0, s_margins.cyTopHeight) << "the skin's caption is no glass";
    s_nExtended = 0;
    skin.EnableOffice2007Frame((CWnd*)NULL, NULL);
    EXPECT_EQ(1, s_nExtended) << "the glass is reset";
    EXPECT_EQ(0, s_margins.cyTopHeight);

    // Composition going off hands the frame back to the skin.
    skin.EnableOffice2007Frame(&site, NULL);
    dwm.m_pfnDwmIsCompositionEnabled = [](BOOL* pf) -> HRESULT {
        *pf = FALSE;
        return S_OK;
    };
    site.SendMessage(0x031E, 0, 0);
    EXPECT_FALSE(skin.IsDwmEnabled());
    EXPECT_TRUE(HasRegion(site.m_hWnd));
    EXPECT_EQ(skin.GetCaptionHeight(), site.ClientInWindow().top);
    skin.EnableOffice2007Frame((CWnd*)NULL, NULL);
    dwm = saved;
}

namespace
{
// A menu bar that draws the frame's caption row itself, as the ribbon does.
class CCaptionOwnerBar : public CQKVMenuBar, public IQKVFrameCaptionOwner
{
public:
    BOOL IsFrameCaptionOwner() const override { return TRUE; }
    int GetFrameCaptionHeight() const override { return 40; }
    void OnFrameCaptionChanged() override {}
};

class CCaptionOwnerBars : public CQKVCommandBars
{
public:
    CCaptionOwnerBar* m_pOwner = new CCaptionOwnerBar();
    ~CCaptionOwnerBars() { m_pOwner->InternalRelease(); }
    CQKVMenuBar* GetMenuBar() const override { return m_pOwner; }
};
} // namespace

TEST_F(FrameSkinFixture, ARibbonCaptionLiesOnGlassAndTheClientAreaReachesTheTop)
{
    CQKVWinDwmWrapper::CSharedData& dwm = CQKVWinDwmWrapper::GetSharedData();
    CQKVWinDwmWrapper::CSharedData saved = dwm;
    static BOOL s_bComposition;
    static MARGINS s_margins;
    static int s_nAsked;
    s_bComposition = FALSE;
    s_nAsked = 0;
    dwm.m_pfnDwmIsCompositionEnabled = [](BOOL* pf) -> HRESULT {
        *pf = s_bComposition;
        return S_OK;
    };
    dwm.m_pfnDwmExtendFrameIntoClientArea = [](HWND, const MARGINS* p) -> HRESULT {
        s_margins = *p;
        return S_OK;
    };
    // The composition manager owns the caption buttons it draws on the glass.
    dwm.m_pfnDwmDefWindowProc = [](HWND, UINT, WPARAM, LPARAM, LRESULT* pl) -> BOOL {
        s_nAsked++;
        *pl = HTCLOSE;
        return TRUE;
    };
    ASSERT_TRUE(site.Create());
    CCaptionOwnerBars* pBars = new CCaptionOwnerBars();
    pBars->SetSite(&site);

    // Without glass the skin keeps the border and leaves the caption row to the bar, in the client area.
    skin.EnableOffice2007Frame(pBars);
    int F = skin.GetFrameBorder();
    EXPECT_FALSE(skin.IsCaptionVisible());
    EXPECT_EQ(F + 40, skin.GetCaptionHeight());
    EXPECT_EQ(F, site.ClientInWindow().top);
    EXPECT_TRUE(HasRegion(site.m_hWnd));
    // A new title lays the frame out again, so that the bar's caption row follows it.
    int nSizes = site.m_nSizes;
    site.SetWindowText(_T("New title"));
    EXPECT_GT(site.m_nSizes, nSizes);
    skin.EnableOffice2007Frame((CQKVCommandBars*)NULL);

    // With glass the region goes, the glass covers the caption row and the client area starts at the top.
    s_bComposition = TRUE;
    skin.EnableOffice2007Frame(pBars);
    EXPECT_TRUE(skin.IsDwmEnabled());
    EXPECT_FALSE(HasRegion(site.m_hWnd));
    EXPECT_EQ(4, skin.GetFrameBorder());
    EXPECT_EQ(4 + 40, s_margins.cyTopHeight);
    EXPECT_EQ(0, s_margins.cxLeftWidth + s_margins.cxRightWidth + s_margins.cyBottomHeight);
    EXPECT_EQ(0, site.ClientInWindow().top);
    int W = site.WindowRect().Width();
    EXPECT_EQ(HTCLOSE, HitTest(CPoint(W - 20, 10))) << "above the caption height the composition manager answers";
    EXPECT_EQ(1, s_nAsked);
    EXPECT_EQ(HTCLIENT, HitTest(CPoint(W / 2, 80)));
    EXPECT_EQ(1, s_nAsked) << "not below it";

    skin.EnableOffice2007Frame((CQKVCommandBars*)NULL);
    EXPECT_EQ(0, s_margins.cyTopHeight) << "the glass is reset";
    pBars->InternalRelease();
    dwm = saved;
}

namespace
{
// Command bars whose menu bar is a caption owner or a plain menu bar, as the test switches it.
class CSwitchingBars : public CQKVCommandBars
{
public:
    CCaptionOwnerBar* m_pOwner = new CCaptionOwnerBar();
    CQKVMenuBar* m_pPlain = new CQKVMenuBar();
    BOOL m_bOwner = FALSE;
    ~CSwitchingBars()
    {
        m_pOwner->InternalRelease();
        m_pPlain->InternalRelease();
    }
    CQKVMenuBar* GetMenuBar() const override { return m_bOwner ? (CQKVMenuBar*)m_pOwner : m_pPlain; }
};
} // namespace

// The skin takes the ribbon that is the menu bar when it attaches, and leaves the caption row to it only while
// that ribbon is still the menu bar.
TEST_F(FrameSkinFixture, TheSkinKeepsTheRibbonItFoundWhenAttached)
{
    ASSERT_TRUE(site.Create());
    CSwitchingBars* pBars = new CSwitchingBars();
    pBars->SetSite(&site);
    skin.EnableOffice2007Frame(pBars);
    const int C = skin.GetCaptionHeight();
    pBars->m_bOwner = TRUE;
    EXPECT_TRUE(skin.IsCaptionVisible()) << "a ribbon put in after attaching is not the skin's";
    EXPECT_EQ(C, skin.GetCaptionHeight());
    skin.EnableOffice2007Frame((CQKVCommandBars*)NULL);

    skin.EnableOffice2007Frame(pBars);
    EXPECT_FALSE(skin.IsCaptionVisible());
    EXPECT_EQ(skin.GetFrameBorder() + 40, skin.GetCaptionHeight());
    pBars->m_bOwner = FALSE;
    EXPECT_TRUE(skin.IsCaptionVisible()) << "once replaced, the ribbon draws no caption";
    EXPECT_EQ(C, skin.GetCaptionHeight());
    skin.EnableOffice2007Frame((CQKVCommandBars*)NULL);
    pBars->InternalRelease();
}

TEST_F(FrameSkinFixture, TheWinEventHookCountsOnlyTheReferencesSkinsTook)
{
    int nBase = CQKVOffice2007FrameHook::GetWinEventHookReferences();
    Attach(WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    EXPECT_EQ(nBase + 1, CQKVOffice2007FrameHook::GetWinEventHookReferences());

    // Command bars without a site: attaching takes no reference, detaching must not drop one.
    CQKVCommandBars* pBars = new CQKVCommandBars();
    {
        CQKVOffice2007FrameHook siteless;
        siteless.EnableOffice2007Frame(pBars);
        EXPECT_TRUE(siteless.IsFrameHooked());
        siteless.EnableOffice2007Frame((CQKVCommandBars*)NULL);
        EXPECT_EQ(nBase + 1, CQKVOffice2007FrameHook::GetWinEventHookReferences());
    }
    pBars->InternalRelease();

    // A reorder of the skinned window schedules the frame-style refresh.
    CQKVOffice2007FrameHook::OnWinEvent(NULL, EVENT_OBJECT_REORDER, site.m_hWnd, OBJID_WINDOW, 0, 0, 0);
    EXPECT_TRUE(::KillTimer(site.m_hWnd, CQKVOffice2007FrameHook::TID_REFRESHFRAME));
    CQKVOffice2007FrameHook::OnWinEvent(NULL, EVENT_OBJECT_REORDER, site.m_hWnd, OBJID_CLIENT, 0, 0, 0);
    EXPECT_FALSE(::KillTimer(site.m_hWnd, CQKVOffice2007FrameHook::TID_REFRESHFRAME));
    site.SendMessage(WM_TIMER, CQKVOffice2007FrameHook::TID_REFRESHFRAME, 0);
    EXPECT_TRUE(site.GetStyle() & WS_VSCROLL) << "the style comes back whole";

    skin.EnableOffice2007Frame((CWnd*)NULL, NULL);
    EXPECT_EQ(nBase, CQKVOffice2007FrameHook::GetWinEventHookReferences());
}

TEST_F(FrameSkinFixture, ThemeSwitchesTakeTheNewThemesFramePaintManager)
{
    ASSERT_TRUE(site.Create());
    CQKVCommandBars* pBars = new CQKVCommandBars();
    pBars->SetSite(&site);
    skin.EnableOffice2007Frame(pBars);
    int C = skin.GetCaptionHeight();
    CQKVColorManager* pColors = QKVGetColorManager();
    struct Case
    {
        int nTheme;
        BOOL bSystem;
        COLORREF clrOuter;
    } cases[] = {{6, FALSE, kActiveBorder[0]},
                 {0, TRUE, pColors->GetColor(COLOR_ACTIVECAPTION)},
                 {6, FALSE, kActiveBorder[0]},
                 {5, FALSE, kActiveBorder[0]}};
    for (const Case& c : cases)
    {
        CQKVPaintManager::SetTheme(c.nTheme);
        CQKVFramePaintManager* pFrame = skin.GetFramePaintManager();
        EXPECT_EQ(c.bSystem, dynamic_cast<CQKVRibbonSystemFrameTheme*>(pFrame) != nullptr) << c.nTheme;
        FramePicture pic(site);
        EXPECT_EQ(c.clrOuter, pic.Pixel(0, C + 20)) << c.nTheme;
    }
    skin.EnableOffice2007Frame((CQKVCommandBars*)NULL);
    pBars->InternalRelease();
}

// The application's title follows the document's part as one line of text would put it, one space on: Wine
// draws the captions' 11-pixel Tahoma narrower than it measures it, so a title placed by the measured width of
// the part before it would stand a dozen pixels off.
TEST(FramePaintManager, CaptionTextPutsTheApplicationTitleInItsOwnColour)
{
    CQKVPaintManager::SetTheme(5);
    CQKVFramePaintManager* pFrame = CQKVPaintManager::GetGlobal()->CreateFramePaintManager();
    ASSERT_EQ(pFrame, CQKVPaintManager::GetGlobal()->CreateFramePaintManager()) << "made once";
    class CPrefixFrame : public CFrameWnd
    {
    public:
        virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override
        {
            cs.dwExStyle |= WS_EX_NOACTIVATE;
            cs.style |= FWS_PREFIXTITLE;
            return CFrameWnd::PreCreateWindow(cs);
        }
    };
    CPrefixFrame* pSite = new CPrefixFrame();
    ASSERT_TRUE(pSite->Create(NULL, _T("Dunmarrow"), WS_OVERLAPPEDWINDOW | FWS_PREFIXTITLE, CRect(-3000, -3000, -2600, -2800)));
    pSite->SetTitle(_T("Quorvane Calendar Sample"));
    pSite->SetWindowText(_T("Memory Data Provider [] - Quorvane Calendar Sample"));
    auto count = [](wndtest::Dib& dib, COLORREF clr, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < dib.cy; y++)
            for (int x = x0; x < x1; x++)
                n += dib.Pixel(x, y) == clr ? 1 : 0;
        return n;
    };
    const COLORREF clrText = RGB(105, 112, 121), clrTitle = RGB(62, 106, 170), clrBack = RGB(255, 255, 255);
    {
        wndtest::Dib dib(400, 20, clrBack);
        pFrame->DrawCaptionText(&dib.dc, CRect(0, 0, 400, 20), pSite, TRUE);
        ::GdiFlush();
        int nLastText = -1, nFirstTitle = -1;
        for (int x = 0; x < dib.cx; x++)
        {
            if (count(dib, clrText, x, x + 1))
                nLastText = x;
            if (nFirstTitle < 0 && count(dib, clrTitle, x, x + 1))
                nFirstTitle = x;
        }
        int cxSpace = 0;
        {
            CQKVFontDC font(&dib.dc, pFrame->GetCaptionFont());
            cxSpace = dib.dc.GetTextExtent(CString(_T(" "))).cx;
        }
        EXPECT_GT(count(dib, clrText, 0, nLastText + 1), 10) << "the document's name";
        EXPECT_GT(count(dib, clrTitle, nFirstTitle, 400), 10) << "the application's title";
        EXPECT_LT(nLastText, nFirstTitle) << "the document's part, then the title";
        EXPECT_LE(nFirstTitle - nLastText - 1, cxSpace + 3) << "one space between them";
    }
    {
        // Without room for the title after the document's part, only that part shows.
        wndtest::Dib dib(120, 20, clrBack);
        pFrame->DrawCaptionText(&dib.dc, CRect(0, 0, 120, 20), pSite, TRUE);
        ::GdiFlush();
        EXPECT_EQ(0, count(dib, clrTitle, 0, 120));
        EXPECT_GT(count(dib, clrText, 0, 120), 20);
    }
    {
        // Right to left: one colour.
        pSite->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        wndtest::Dib dib(300, 20, clrBack);
        pFrame->DrawCaptionText(&dib.dc, CRect(0, 0, 300, 20), pSite, TRUE);
        ::GdiFlush();
        EXPECT_EQ(0, count(dib, clrTitle, 0, 300));
        EXPECT_GT(count(dib, clrText, 0, 300), 20);
    }
    {
        wndtest::Dib dib(300, 20, clrBack);
        pFrame->DrawCaptionText(&dib.dc, CRect(0, 0, 300, 20), pSite, FALSE);
        ::GdiFlush();
        EXPECT_GT(count(dib, RGB(160, 160, 160), 0, 300), 20) << "inactive";
    }
    pSite->DestroyWindow();
    CQKVPaintManager::SetTheme(0);
}

// A frame with neither a small icon nor a class icon shows its drag icon, asked anew at every call: a changed
// drag icon shows, and two such frames each show their own.
TEST(FramePaintManager, SmallIconOfAFrameWithoutOneIsItsCurrentDragIcon)
{
    class CDragIconSite : public CSkinSite
    {
    public:
        HICON m_hDragIcon = NULL;
        virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
        {
            if (message == WM_QUERYDRAGICON)
            {
                *pResult = (LRESULT)m_hDragIcon;
                return TRUE;
            }
            return CSkinSite::OnWndMsg(message, wParam, lParam, pResult);
        }
    };
    CDragIconSite first, second;
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    ASSERT_EQ(NULL, (HICON)::GetClassLongPtr(first.m_hWnd, GCLP_HICONSM));
    const HICON hA = ::LoadIcon(NULL, IDI_QUESTION), hB = ::LoadIcon(NULL, IDI_WARNING),
                hC = ::LoadIcon(NULL, IDI_ERROR);
    first.m_hDragIcon = hA;
    second.m_hDragIcon = hC;
    EXPECT_EQ(hA, CQKVFramePaintManager::GetFrameSmallIcon(&first));
    first.m_hDragIcon = hB;
    EXPECT_EQ(hB, CQKVFramePaintManager::GetFrameSmallIcon(&first)) << "the drag icon changed";
    EXPECT_EQ(hC, CQKVFramePaintManager::GetFrameSmallIcon(&second));
    EXPECT_EQ(hB, CQKVFramePaintManager::GetFrameSmallIcon(&first));
    first.m_hDragIcon = NULL;
    EXPECT_EQ(::LoadIcon(NULL, IDI_WINLOGO), CQKVFramePaintManager::GetFrameSmallIcon(&first)) << "no drag icon";
}

TEST(FramePaintManager, SystemFrameThemeTakesTheCaptionColoursAndGlyphSizes)
{
    CQKVPaintManager::SetTheme(0);
    CQKVRibbonSystemFrameTheme* pFrame =
        dynamic_cast<CQKVRibbonSystemFrameTheme*>(CQKVPaintManager::GetGlobal()->CreateFramePaintManager());
    ASSERT_NE(nullptr, pFrame);
    CQKVColorManager* pColors = QKVGetColorManager();
    EXPECT_EQ(pColors->GetColor(COLOR_ACTIVECAPTION), pFrame->m_clrFrameBorderActive[0]);
    EXPECT_EQ(pColors->GetColor(COLOR_GRADIENTACTIVECAPTION), pFrame->m_clrFrameBorderActive[3]);
    EXPECT_EQ(pColors->GetColor(COLOR_INACTIVECAPTION), pFrame->m_clrFrameBorderInactive[0]);
    EXPECT_EQ(pColors->GetColor(COLOR_CAPTIONTEXT), pFrame->m_clrFrameCaptionTextActiveTitle);
    EXPECT_EQ(pColors->GetColor(COLOR_INACTIVECAPTIONTEXT), pFrame->m_clrFrameCaptionTextInActive);
    EXPECT_NE(nullptr, strstr(CQKVRibbonSystemFrameTheme::GetGlyphMarkup(SC_CLOSE, 9), "X2='9'"));
    EXPECT_NE(nullptr, strstr(CQKVRibbonSystemFrameTheme::GetGlyphMarkup(SC_CLOSE, 11), "X2='11'"));
    EXPECT_EQ(nullptr, CQKVRibbonSystemFrameTheme::GetGlyphMarkup(SC_CONTEXTHELP, 9));
}

namespace
{
// The markup engine's table for the test's length (whether or not another test left it in place).
struct CMarkupEngineScope
{
    const QKV_MARKUP_SERVICES* pSaved = QKVGetMarkupServices();
    CMarkupEngineScope() { QKVMarkupRegisterServices(); }
    ~CMarkupEngineScope() { QKVSetMarkupServices(pSaved); }
};

// A command-bar theme for a test's length; theme 0 again after it.
struct ThemeScopeForFrame
{
    explicit ThemeScopeForFrame(int nTheme) { CQKVPaintManager::SetTheme(nTheme); }
    ~ThemeScopeForFrame() { CQKVPaintManager::SetTheme(0); }
};

// The box around the pixels that differ from the picture's fill; empty when none do.
CRect DrawnBox(const wndtest::Dib& dib, COLORREF clrFill)
{
    CRect rc(dib.cx, dib.cy, 0, 0);
    for (int y = 0; y < dib.cy; y++)
        for (int x = 0; x < dib.cx; x++)
            if (dib.Pixel(x, y) != clrFill)
                rc = CRect(std::min<int>(rc.left, x), std::min<int>(rc.top, y), std::max<int>(rc.right, x + 1),
                           std::max<int>(rc.bottom, y + 1));
    return rc.IsRectEmpty() ? CRect() : rc;
}
} // namespace

// The system frame theme's templates as the markup engine draws them: the glyph size by the button width,
// the background by the button state (none, hot, pressed), no glyph for other commands, and the caption's
// gradient in both activation states.
TEST_F(FrameSkinFixture, SystemFrameThemeDrawsItsTemplatesThroughTheMarkupEngine)
{
    CMarkupEngineScope engine;
    CQKVPaintManager::SetTheme(0);
    CQKVRibbonSystemFrameTheme* pFrame =
        dynamic_cast<CQKVRibbonSystemFrameTheme*>(CQKVPaintManager::GetGlobal()->CreateFramePaintManager());
    ASSERT_NE(nullptr, pFrame);
    const COLORREF clrBack = RGB(128, 128, 128);
    const int nHeight = 22;
    auto button = [&](int nWidth, int nId, BOOL bSelected, BOOL bPressed) {
        std::unique_ptr<wndtest::Dib> pDib(new wndtest::Dib(nWidth, nHeight, clrBack));
        pFrame->DrawFrameCaptionButton(&pDib->dc, CRect(0, 0, nWidth, nHeight), nId, bSelected, bPressed, TRUE);
        ::GdiFlush();
        return pDib;
    };

    // The glyph alone (no state draws no background), centred; its 2-pixel strokes reach a pixel past each end.
    struct
    {
        int nWidth, nGlyph;
    } sizes[] = {{20, 9}, {21, 11}};
    for (const auto& c : sizes)
    {
        CRect rc = DrawnBox(*button(c.nWidth, SC_CLOSE, FALSE, FALSE), clrBack);
        EXPECT_EQ(c.nGlyph + 2, rc.Width()) << c.nWidth;
        EXPECT_NEAR(c.nWidth / 2, rc.CenterPoint().x, 1) << c.nWidth;
        EXPECT_NEAR(nHeight / 2, rc.CenterPoint().y, 1) << c.nWidth;
    }

    // Backgrounds: an id without a glyph shows the background alone. The hot one fades out into what lies
    // below at its far corner; the pressed one darkens there.
    enum Kind { none, hot, pressed };
    struct
    {
        BOOL bSelected, bPressed;
        Kind kind;
    } states[] = {{FALSE, FALSE, none}, {TRUE, FALSE, hot}, {FALSE, TRUE, hot}, {TRUE, TRUE, pressed}};
    for (const auto& c : states)
    {
        std::unique_ptr<wndtest::Dib> pBack = button(20, SC_CONTEXTHELP, c.bSelected, c.bPressed);
        CRect rc = DrawnBox(*pBack, clrBack);
        Kind kind = rc.IsRectEmpty() ? none : pBack->Pixel(20 - 4, nHeight - 4) == clrBack ? hot : pressed;
        EXPECT_EQ(c.kind, kind) << c.bSelected << c.bPressed;
        if (c.kind != none)
            EXPECT_GT(rc.Width() * rc.Height(), 17 * 19) << "the background covers the button";
        // The close glyph adds to the same background.
        std::unique_ptr<wndtest::Dib> pClose = button(20, SC_CLOSE, c.bSelected, c.bPressed);
        EXPECT_NE(pBack->Pixel(10, 11), pClose->Pixel(10, 11)) << c.bSelected << c.bPressed;
    }

    // The caption: the template's gradient from the gradient colour at the top to the caption colour a fifth
    // down and back, over the frame's own fill (taken when its metrics were refreshed), active and inactive.
    Attach();
    site.SetWindowText(_T(""));
    const int C = skin.GetCaptionHeight();
    const int x = site.WindowRect().Width() / 2;
    struct
    {
        BOOL bActive;
        COLORREF clrCaption, clrGradient;
    } captions[] = {{TRUE, RGB(200, 0, 0), RGB(0, 0, 200)}, {FALSE, RGB(0, 200, 0), RGB(200, 200, 0)}};
    dm_test::CSysColorsScope colors({{COLOR_ACTIVECAPTION, captions[0].clrCaption},
                                     {COLOR_GRADIENTACTIVECAPTION, captions[0].clrGradient},
                                     {COLOR_INACTIVECAPTION, captions[1].clrCaption},
                                     {COLOR_GRADIENTINACTIVECAPTION, captions[1].clrGradient}});
    ASSERT_TRUE(colors.IsActive());
    auto distance = [](COLORREF a, COLORREF b) {
        return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b));
    };
    for (const auto& c : captions)
    {
        site.SendMessage(WM_NCACTIVATE, c.bActive, 0);
        ASSERT_EQ(c.bActive, skin.IsActive());
        FramePicture pic(site);
        COLORREF clrFlat = c.bActive ? pFrame->m_clrFrameBorderActive[1] : pFrame->m_clrFrameBorderInactive[1];
        int nFlat = 0;
        for (int y = 1; y < C - 1; y++)
            nFlat += pic.Pixel(x, y) == clrFlat ? 1 : 0;
        EXPECT_EQ(0, nFlat) << c.bActive;
        // Below the outline along the top: the row nearest the caption colour lies a fifth down, and towards the
        // bottom the colour is on its way back to the gradient colour.
        int yNearest = 2;
        for (int y = 2; y < C - 1; y++)
            if (distance(pic.Pixel(x, y), c.clrCaption) < distance(pic.Pixel(x, yNearest), c.clrCaption))
                yNearest = y;
        EXPECT_NEAR(C / 5, yNearest, 2) << c.bActive;
        EXPECT_LT(distance(pic.Pixel(x, yNearest), c.clrCaption), 60) << c.bActive;
        COLORREF clrLow = pic.Pixel(x, C - 2);
        EXPECT_LT(distance(clrLow, c.clrGradient), distance(pic.Pixel(x, yNearest), c.clrGradient) - 100)
            << c.bActive;
    }
}

// The image-drawn caption buttons: the glyph image by the button width (13 up to 14 pixels, 17 up to 26,
// 23 above), and background and glyph state by the button state and the frame's activation.
TEST(FramePaintManager, CaptionButtonImagesFollowWidthAndState)
{
    ThemeScopeForFrame theme(5);
    CQKVFramePaintManager* pFrame = CQKVPaintManager::GetGlobal()->CreateFramePaintManager();
    ASSERT_NE(nullptr, pFrame);
    const COLORREF clrBack = RGB(1, 2, 3);
    auto button = [&](int nWidth, BOOL bSelected, BOOL bPressed, BOOL bActive) {
        std::unique_ptr<wndtest::Dib> pDib(new wndtest::Dib(nWidth, 30, clrBack));
        pFrame->DrawFrameCaptionButton(&pDib->dc, CRect(0, 0, nWidth, 30), SC_CLOSE, bSelected, bPressed, bActive);
        ::GdiFlush();
        return pDib;
    };
    auto same = [](const wndtest::Dib& a, const wndtest::Dib& b) {
        return memcmp(a.pBits, b.pBits, sizeof(DWORD) * a.cx * a.cy) == 0;
    };

    // The glyph alone: one size from 15 to 26 pixels, a smaller one below and a larger one above.
    CSize sz14 = DrawnBox(*button(14, FALSE, FALSE, TRUE), clrBack).Size();
    CSize sz15 = DrawnBox(*button(15, FALSE, FALSE, TRUE), clrBack).Size();
    CSize sz26 = DrawnBox(*button(26, FALSE, FALSE, TRUE), clrBack).Size();
    CSize sz27 = DrawnBox(*button(27, FALSE, FALSE, TRUE), clrBack).Size();
    EXPECT_GT(sz14.cx, 0);
    EXPECT_LT(sz14.cx, sz15.cx);
    EXPECT_EQ(sz15, sz26);
    EXPECT_LT(sz26.cx, sz27.cx);

    // States, at 20 pixels: no background without a state; hot for either alone (the same picture); pressed
    // for both; the inactive glyph; a hot button of an inactive frame still gets its background.
    std::unique_ptr<wndtest::Dib> pNone = button(20, FALSE, FALSE, TRUE);
    std::unique_ptr<wndtest::Dib> pSelected = button(20, TRUE, FALSE, TRUE);
    std::unique_ptr<wndtest::Dib> pPressedOnly = button(20, FALSE, TRUE, TRUE);
    std::unique_ptr<wndtest::Dib> pPressed = button(20, TRUE, TRUE, TRUE);
    std::unique_ptr<wndtest::Dib> pInactive = button(20, FALSE, FALSE, FALSE);
    std::unique_ptr<wndtest::Dib> pInactiveHot = button(20, TRUE, FALSE, FALSE);
    EXPECT_LT(DrawnBox(*pNone, clrBack).Width(), 20 - 2);
    EXPECT_GE(DrawnBox(*pSelected, clrBack).Width(), 20 - 2);
    EXPECT_TRUE(same(*pSelected, *pPressedOnly));
    EXPECT_FALSE(same(*pSelected, *pPressed));
    auto brightness = [](const wndtest::Dib& dib) {
        int n = 0;
        for (int y = 4; y < 26; y++)
            for (int x : {3, 4, 15, 16})
                n += GetRValue(dib.Pixel(x, y)) + GetGValue(dib.Pixel(x, y)) + GetBValue(dib.Pixel(x, y));
        return n;
    };
    EXPECT_LT(brightness(*pPressed), brightness(*pSelected)) << "the pressed background is the darker one";
    EXPECT_FALSE(same(*pNone, *pInactive));
    EXPECT_GE(DrawnBox(*pInactiveHot, clrBack).Width(), 20 - 2);
    EXPECT_FALSE(same(*pInactiveHot, *pSelected)) << "the inactive glyph on the hot background";
}

TEST(FramePaintManager, CaptionFontIsNeverBelowElevenPixels)
{
    static LONG s_nCaptionHeight;
    QKVSystemParametersInfo = [](UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) -> BOOL {
        if (!::SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni))
            return FALSE;
        if (uiAction == SPI_GETNONCLIENTMETRICS)
            ((NONCLIENTMETRICS*)pvParam)->lfCaptionFont.lfHeight = s_nCaptionHeight;
        return TRUE;
    };
    struct Case
    {
        LONG nSystem, nExpected;
    } cases[] = {{-9, -11}, {-13, -13}};
    for (const Case& c : cases)
    {
        s_nCaptionHeight = c.nSystem;
        CQKVFramePaintManager frame(NULL);
        frame.RefreshMetrics();
        LOGFONT lf;
        frame.GetCaptionFont()->GetLogFont(&lf);
        EXPECT_EQ(c.nExpected, lf.lfHeight);
        EXPECT_EQ(FW_NORMAL, lf.lfWeight);
    }
    QKVSystemParametersInfo = &::SystemParametersInfoW;
}

// ---------------------------------------------------------------------------------------------------------------
// Golden pictures of skinned captions

namespace
{
// The pictures are of the skin without the markup engine, whether or not this program links it. The
// themes that draw their frame from markup templates (all but the Office 2007 ones) then draw none of
// them: their caption is the plain fill beneath the template and their caption buttons show neither
// background nor glyph. The templates as the engine draws them are tested above.
class SkinGolden : public FrameSkinFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        m_pSavedServices = QKVGetMarkupServices();
        QKVSetMarkupServices(NULL);
        FrameSkinFixture::SetUp();
    }
    void TearDown() override
    {
        FrameSkinFixture::TearDown();
        QKVSetMarkupServices(m_pSavedServices);
    }
    const QKV_MARKUP_SERVICES* m_pSavedServices = NULL;
};
} // namespace

TEST_P(SkinGolden, SkinnedCaption)
{
    int nTheme = GetParam();
    CQKVPaintManager::SetTheme(nTheme);
    Attach();
    site.SetWindowText(_T("Calendar - Dunmarrow"));
    site.SendMessage(WM_NCMOUSEMOVE, HTMINBUTTON, site.ScreenPoint(Centre(SC_MINIMIZE)));
    FramePicture pic(site);
    // Only the frame: the client area stays the background.
    CRect rcClient = site.ClientInWindow();
    for (int y = rcClient.top; y < rcClient.bottom; y++)
        for (int x = rcClient.left; x < rcClient.right; x++)
            pic.pBits[y * pic.cx + x] = 0x010203;
    dm_test::GoldenTolerance tolerance;
    tolerance.arTextAreas.push_back(CRect(0, 0, Button(SC_MINIMIZE)->GetRect().left, skin.GetCaptionHeight()));
    char szName[80];
    sprintf(szName, "toolkit/commandbars/golden/skin_theme%d", nTheme);
    EXPECT_TRUE(dm_test::MatchesGolden(pic.pBits, pic.cx, pic.cy, szName, tolerance));
}

INSTANTIATE_TEST_SUITE_P(CommandBarThemes, SkinGolden, ::testing::Values(0, 1, 2, 5, 6));
