// Popup bars: where they open at the edges of the work area, one whose window goes while it is placed,
// scrolling (separators included), submenus, intelligent menus and what an expanding menu shows while it
// opens up, the tracking loop with its chosen command and its flags, executing commands, tearing off, the
// gallery's resize gripper, the shadow of a dropped-down control, the button release swallowed after a popup
// opens, the direction of a popup without command bars, the hover and expand timers, what the mouse and
// window hooks do while menus are open, and hidden commands that come into use.
#include <gtest/gtest.h>

#include <framework/Menu.h>

#include "common/QKVImageManager.h"
#include "common/QKVMonitorHelper.h"
#include "common/QKVShadowManager.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"
#include "commandbars/themes/QKVDefaultTheme.h"
#include "commandbars/themes/QKVPaintManager.h"

#include <algorithm>
#include <memory>
#include <vector>

using cbtest::CTestSite;

namespace
{
struct PopupFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;
    CRect rcWork;

    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(40, 40, 440, 340)));
        pCommandBars = site.m_pCommandBars;
        rcWork = QKVGetMonitorHelper()->GetWorkAreaFromPoint(CPoint(100, 100));
    }
    void TearDown() override { pCommandBars->ClosePopups(); }
    CQKVPopupBar* MakePopup(int nItems, int nFirstId = 2000)
    {
        CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
        for (int i = 0; i < nItems; i++)
        {
            CQKVControl* pControl = pPopup->GetControls()->Add(qkvControlTypeButton, nFirstId + i);
            CString str;
            str.Format(_T("Item %d"), i);
            pControl->SetCaption(str);
        }
        return pPopup;
    }
    static CRect WindowRect(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        return rc;
    }
};

CQKVPopupBar* s_pTracked = NULL;
int s_nExecute = -1;

void CALLBACK ExecuteLater(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(NULL, idEvent);
    if (s_pTracked && s_nExecute >= 0)
        s_pTracked->GetControl(s_nExecute)->OnExecute();
    else if (s_pTracked)
        s_pTracked->SetTrackingMode(FALSE);
}
} // namespace

// A popup whose window goes while it is being placed (outside code may close it) does not open: it takes
// no keyboard or mouse, and its redraw lock is back at 0.
TEST_F(PopupFixture, APopupWhoseWindowGoesWhileItIsPlacedDoesNotTrack)
{
    struct CVanishingPopup : CQKVPopupBar
    {
        virtual void CalcPopupPosition(LPRECT lpRect, int x, int y, int nWidth, int nHeight) override
        {
            CQKVPopupBar::CalcPopupPosition(lpRect, x, y, nWidth, nHeight);
            DestroyWindow();
        }
    };
    CVanishingPopup* pPopup = new CVanishingPopup();
    pPopup->SetCommandBars(pCommandBars);
    pPopup->GetControls()->Add(qkvControlTypeButton, 2000)->SetCaption(_T("Item"));
    EXPECT_FALSE(pPopup->PopupAt(100, 100));
    EXPECT_FALSE(pPopup->IsTrackingMode());
    EXPECT_EQ(0, QKVGetThreadMouseManager()->GetTrackedCount());
    EXPECT_EQ(0, pPopup->GetRedrawLock());
    pPopup->InternalRelease();
}

// A popup with no command bars has nobody to ask for its direction: it opens right-to-left when the icons are
// drawn mirrored always, or when its site is laid out right-to-left.
TEST(PopupWithoutCommandBars, OpensRightToLeftWhenTheIconsAreAlwaysMirroredOrTheSiteIs)
{
    CQKVImageManager* pImages = QKVGetImageManager();
    struct Restore
    {
        CQKVImageManager* p;
        int n;
        ~Restore() { p->SetDrawReverted(n); }
    } restore = {pImages, pImages->GetDrawReverted()};
    CTestSite site, rtlSite;
    ASSERT_TRUE(site.CreateSite(CRect(40, 40, 240, 140), FALSE));
    ASSERT_TRUE(rtlSite.CreateSite(CRect(260, 40, 460, 140), FALSE));
    rtlSite.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    struct Case
    {
        int nDrawReverted;
        BOOL bRightToLeftSite;
        BOOL bRightToLeft;
    } cases[] = {{2, FALSE, FALSE}, {0, FALSE, FALSE}, {1, FALSE, TRUE}, {2, TRUE, TRUE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "drawing direction " << c.nDrawReverted << ", site " << c.bRightToLeftSite);
        pImages->SetDrawReverted(c.nDrawReverted);
        CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(NULL);
        pPopup->SetOwner(c.bRightToLeftSite ? (CWnd*)&rtlSite : (CWnd*)&site);
        pPopup->GetControls()->Add(qkvControlTypeButton, 2000)->SetCaption(_T("Item"));
        ASSERT_TRUE(pPopup->PopupAt(100, 200));
        EXPECT_EQ(c.bRightToLeft, (pPopup->GetExStyle() & WS_EX_LAYOUTRTL) != 0);
        pPopup->SetTrackingMode(FALSE);
        pPopup->InternalRelease();
    }
}

TEST_F(PopupFixture, OpensInsideTheWorkAreaAtEveryEdge)
{
    CRect W = rcWork;
    W.bottom -= 5;
    CQKVPopupBar* pProbe = MakePopup(3);
    ASSERT_TRUE(pProbe->PopupAt(100, 100));
    CSize sz = WindowRect(pProbe).Size();
    pProbe->SetTrackingMode(FALSE);
    pProbe->InternalRelease();
    ASSERT_GT(sz.cx, 24);

    struct Case
    {
        CPoint pt;
        DWORD dwFlags;
        CRect rcExpected;
    } cases[] = {
        {CPoint(100, 100), 0, CRect(CPoint(100, 100), sz)},
        {CPoint(W.right - 5, 100), 0, CRect(CPoint(W.right - sz.cx, 100), sz)},            // right edge
        {CPoint(100, W.bottom - 10), 0, CRect(CPoint(100, W.bottom - 10 - sz.cy), sz)},    // bottom: above
        {CPoint(W.right - 5, W.bottom - 10), 0, CRect(CPoint(W.right - sz.cx, W.bottom - 10 - sz.cy), sz)},
        {CPoint(W.left, W.top), 0, CRect(CPoint(W.left, W.top), sz)},                      // top-left
        {CPoint(300, 200), 0x1, CRect(CPoint(300 - sz.cx, 200), sz)},                      // right-aligned
        {CPoint(300, 400), 0x4, CRect(CPoint(300, 400 - sz.cy), sz)},                      // bottom-aligned
        {CPoint(W.left + 5, 200), 0x1, CRect(CPoint(W.left, 200), sz)},                    // left edge
    };
    for (const Case& c : cases)
    {
        CQKVPopupBar* pPopup = MakePopup(3);
        pPopup->SetDirectionFlags(c.dwFlags);
        ASSERT_TRUE(pPopup->PopupAt(c.pt.x, c.pt.y));
        EXPECT_EQ(c.rcExpected, WindowRect(pPopup)) << "case " << (&c - cases);
        EXPECT_TRUE(pPopup->IsWindowVisible());
        pPopup->SetTrackingMode(FALSE);
        EXPECT_EQ(nullptr, pPopup->GetSafeHwnd()) << "leaving tracking destroys the window";
        pPopup->InternalRelease();
    }
}

TEST_F(PopupFixture, ATallPopupScrollsOneControlPerTick)
{
    CQKVPopupBar* pPopup = MakePopup(80);
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    EXPECT_TRUE(pPopup->IsScrolling());
    CRect rc = WindowRect(pPopup);
    EXPECT_EQ(rcWork.top, rc.top);
    EXPECT_EQ(rcWork.bottom - 5, rc.bottom);
    int nEnd = pPopup->GetEndShown();
    EXPECT_GT(nEnd, 10);
    EXPECT_LT(nEnd, 80);
    EXPECT_TRUE(pPopup->GetControl(nEnd)->GetHideFlags() & qkvHideScroll);
    EXPECT_FALSE(pPopup->GetControl(0)->GetHideFlags() & qkvHideScroll);
    EXPECT_TRUE(pPopup->GetScrollArrow(FALSE).rc.IsRectEmpty()) << "no up arrow at the start";
    EXPECT_FALSE(pPopup->GetScrollArrow(TRUE).rc.IsRectEmpty());

    pPopup->SendMessage(WM_TIMER, QKV_TID_SCROLLDOWN);
    EXPECT_EQ(nEnd + 1, pPopup->GetEndShown());
    EXPECT_EQ(1, pPopup->GetFirstShown());
    EXPECT_FALSE(pPopup->GetScrollArrow(FALSE).rc.IsRectEmpty());
    pPopup->SendMessage(WM_TIMER, QKV_TID_SCROLLUP);
    EXPECT_EQ(0, pPopup->GetFirstShown());

    // Selecting a scrolled-out control from the keyboard scrolls it into view, at the end.
    pPopup->SetSelected(79, 2);
    EXPECT_EQ(80, pPopup->GetEndShown());
    EXPECT_FALSE(pPopup->GetControl(79)->GetHideFlags() & qkvHideScroll);
    EXPECT_TRUE(pPopup->GetControl(0)->GetHideFlags() & qkvHideScroll);
    CRect rcLast = pPopup->GetControl(79)->GetRect();
    CRect rcClient;
    pPopup->GetClientRect(&rcClient);
    EXPECT_LE(rcLast.bottom, rcClient.bottom);
    pPopup->SetTrackingMode(FALSE);
    pPopup->InternalRelease();
}

// Separators take room in a scrolled menu too: however it was scrolled, the shown commands stay between its
// arrows (or its borders where there is no arrow).
TEST_F(PopupFixture, AScrolledMenuWithSeparatorsKeepsItsCommandsBetweenItsArrows)
{
    CQKVPopupBar* pPopup = MakePopup(80);
    for (int i = 1; i < 80; i += 2)
        pPopup->GetControl(i)->SetBeginGroup(TRUE);
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    ASSERT_TRUE(pPopup->IsScrolling());
    auto check = [&](const char* lpszWhen) {
        SCOPED_TRACE(lpszWhen);
        CRect rcClient, rcBorders = pPopup->GetBorders();
        pPopup->GetClientRect(&rcClient);
        CRect rcUp = pPopup->GetScrollArrow(FALSE).rc, rcDown = pPopup->GetScrollArrow(TRUE).rc;
        int yTop = rcUp.IsRectEmpty() ? rcBorders.top : rcUp.bottom;
        int yBottom = rcDown.IsRectEmpty() ? rcClient.bottom - rcBorders.bottom : rcDown.top;
        for (int i = pPopup->GetFirstShown(); i < pPopup->GetEndShown(); i++)
        {
            CRect rc = pPopup->GetControl(i)->GetRect();
            EXPECT_GE(rc.top, yTop) << "command " << i;
            EXPECT_LE(rc.bottom, yBottom) << "command " << i;
        }
    };
    check("opened");
    for (int nTick = 0; nTick < 5; nTick++)
        pPopup->SendMessage(WM_TIMER, QKV_TID_SCROLLDOWN);
    check("scrolled down");
    pPopup->SetSelected(79, 2);
    check("the last command chosen from the keyboard");
    pPopup->SetTrackingMode(FALSE);
    pPopup->InternalRelease();
}

TEST_F(PopupFixture, MenusOpenAboveAnItemNearTheBottomAndSubmenusToTheLeftAtTheRightEdge)
{
    site.SetWindowPos(NULL, rcWork.right - 200, rcWork.bottom - 60, 200, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    CQKVMenuBar* pMenuBar = pCommandBars->SetMenu(_T("Menu"), IDR_TEST_MENU);
    ASSERT_NE(nullptr, pMenuBar);
    site.Layout();
    CQKVControl* pEdit = pMenuBar->GetControl(1);
    ASSERT_TRUE(pMenuBar->SetPopuped(1));
    CQKVPopupBar* pEditPopup = dynamic_cast<CQKVPopupBar*>(pEdit->GetCommandBar());
    ASSERT_NE(nullptr, pEditPopup);
    CRect rcItem = pEdit->GetRect();
    pMenuBar->ClientToScreen(&rcItem);
    CRect rcPopup = WindowRect(pEditPopup);
    EXPECT_LE(rcPopup.bottom, rcItem.top + 1) << "no room below: above the item";
    EXPECT_EQ(2, pMenuBar->GetTrackingMode());
    EXPECT_EQ(pMenuBar, pEditPopup->GetParentCommandBar());

    // The submenu "Recent" cannot open to the right of the popup: it opens to the left, and says so.
    ASSERT_TRUE(pEditPopup->SetPopuped(2));
    CQKVPopupBar* pRecent = dynamic_cast<CQKVPopupBar*>(pEditPopup->GetControl(2)->GetCommandBar());
    ASSERT_NE(nullptr, pRecent);
    ASSERT_TRUE(pRecent->IsWindowVisible());
    CRect rcRecentItem = pEditPopup->GetControl(2)->GetRect();
    pEditPopup->ClientToScreen(&rcRecentItem);
    EXPECT_LE(WindowRect(pRecent).right, rcRecentItem.left + 1);
    EXPECT_LT(WindowRect(pRecent).left, rcPopup.left);
    EXPECT_TRUE(pRecent->GetDirectionFlags() & 0x1);
    EXPECT_EQ(3, QKVGetThreadMouseManager()->GetTrackedCount());

    // Escape in the submenu goes back one level; leaving tracking closes the whole chain.
    pRecent->ProcessSpecialKey(SpecialKeyEscape);
    EXPECT_EQ(nullptr, pRecent->GetSafeHwnd());
    EXPECT_TRUE(pEditPopup->IsTrackingMode());
    pCommandBars->ClosePopups();
    EXPECT_EQ(0, QKVGetThreadMouseManager()->GetTrackedCount());
    EXPECT_EQ(0, pMenuBar->GetTrackingMode());
    EXPECT_EQ(nullptr, pEditPopup->GetSafeHwnd());
    EXPECT_GE(site.Count(QKVWM_POPUPCLOSING), 2);
    EXPECT_GE(site.Count(QKVWM_POPUPOPENING), 2);
}

// A drop-down that fits neither below nor above its button scrolls, on the side with more room: below a
// button in the upper half of the work area, above one in the lower half.
TEST_F(PopupFixture, ADropDownTallerThanTheScreenScrollsOnTheRoomierSideOfItsButton)
{
    CRect W = rcWork;
    W.bottom -= 5;
    for (BOOL bLowerHalf : {FALSE, TRUE})
    {
        SCOPED_TRACE(bLowerHalf);
        site.SetWindowPos(NULL, W.left + 100, bLowerHalf ? W.bottom - 120 : W.top + 20, 300, 100,
                          SWP_NOZORDER | SWP_NOACTIVATE);
        CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Tall"), qkvBarTop);
        pBar->ShowExpandButton(FALSE);
        CQKVControlPopup* pDrop = static_cast<CQKVControlPopup*>(pBar->GetControls()->Add(qkvControlTypeButtonPopup, 3600));
        pDrop->SetCaption(_T("Drop"));
        for (int i = 0; i < 80; i++)
            pDrop->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 3601 + i)->SetCaption(_T("Entry"));
        site.Layout();
        pBar->SetTrackingMode(TRUE, FALSE, FALSE);
        ASSERT_TRUE(pBar->SetPopuped(pDrop->GetIndex()));
        CQKVPopupBar* pPopup = static_cast<CQKVPopupBar*>(pDrop->GetCommandBar());
        EXPECT_TRUE(pPopup->IsScrolling());
        CRect rcControl = pDrop->GetRect(), rcPopup = WindowRect(pPopup);
        pBar->ClientToScreen(&rcControl);
        if (bLowerHalf)
        {
            EXPECT_EQ(W.top, rcPopup.top);
            EXPECT_NEAR(rcControl.top, rcPopup.bottom, 2) << "above the button";
        }
        else
        {
            EXPECT_NEAR(rcControl.bottom, rcPopup.top, 2) << "below the button";
            EXPECT_EQ(W.bottom, rcPopup.bottom);
        }
        pCommandBars->ClosePopups();
        pBar->SetTrackingMode(FALSE);
        pCommandBars->Remove(pBar);
        cbtest::Pump(20);
    }
}

TEST_F(PopupFixture, IntelligentMenusHideUnusedCommandsUntilExpanded)
{
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    pOptions->bAlwaysShowFullMenus = FALSE;
    pOptions->m_mapHiddenCommands.SetAt(2001, TRUE);
    pOptions->m_mapHiddenCommands.SetAt(2002, TRUE);
    CQKVPopupBar* pPopup = MakePopup(4);
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    EXPECT_TRUE(pPopup->HasHiddenControls());
    EXPECT_FALSE(pPopup->GetControl(1)->IsVisible());
    EXPECT_EQ((DWORD)qkvHideExpand, pPopup->GetControl(1)->GetHideFlags());
    CQKVControl* pExpand = pPopup->GetControls()->FindControlById(QKV_IDS_EXPAND);
    ASSERT_NE(nullptr, pExpand);
    EXPECT_TRUE(pExpand->IsVisible());
    EXPECT_EQ(12, pExpand->GetRect().Height());
    CRect rcBefore = WindowRect(pPopup);

    ASSERT_TRUE(pPopup->ExpandBar());
    EXPECT_TRUE(pPopup->GetControl(1)->IsVisible());
    EXPECT_GT(WindowRect(pPopup).Height(), rcBefore.Height());
    EXPECT_TRUE(QKVGetThreadMouseManager()->IsForceExpanded());

    // Another popup opened before the menus close opens expanded.
    CQKVControl* pOpener = pPopup->GetControls()->Add(qkvControlTypePopup, 0);
    CQKVPopupBar* pSub = dynamic_cast<CQKVPopupBar*>(pOpener->GetCommandBar());
    pSub->GetControls()->Add(qkvControlTypeButton, 2001)->SetCaption(_T("Hidden one"));
    pSub->GetControls()->Add(qkvControlTypeButton, 2005)->SetCaption(_T("Used one"));
    ASSERT_TRUE(pPopup->SetPopuped(pOpener->GetIndex()));
    EXPECT_TRUE(pSub->IsExpanded());
    EXPECT_TRUE(pSub->GetControl(0)->IsVisible());

    // Using a hidden command makes it count as used.
    pSub->GetControl(0)->OnExecute();
    EXPECT_TRUE(pOptions->m_mapUsedCommands.Contains(2001));
    EXPECT_FALSE(pCommandBars->IsCommandHidden(2001));
    EXPECT_FALSE(QKVGetThreadMouseManager()->IsForceExpanded()) << "cleared when no bar tracks";
    pPopup->InternalRelease();

    // A popup whose every visible command is unused shows them all, without expand button.
    pOptions->m_mapUsedCommands.RemoveAll();
    CQKVPopupBar* pAllHidden = MakePopup(2, 2001);
    ASSERT_TRUE(pAllHidden->PopupAt(100, 100));
    EXPECT_FALSE(pAllHidden->HasHiddenControls());
    EXPECT_TRUE(pAllHidden->GetControl(0)->IsVisible());
    EXPECT_EQ(nullptr, pAllHidden->GetControls()->FindControlById(QKV_IDS_EXPAND));
    pAllHidden->SetTrackingMode(FALSE);
    pAllHidden->InternalRelease();
}

// What expands a menu that hides its unused commands: resting the mouse on the expand button (when the
// option asks for it; a keyboard selection of the button waits for Enter), Ctrl+Down, or Down from the
// last shown command, where the selection would go round to the top.
TEST_F(PopupFixture, AMenuExpandsOnAHoverOfItsButtonOrOnDownPastItsEnd)
{
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    pOptions->bAlwaysShowFullMenus = FALSE;
    pOptions->m_mapHiddenCommands.SetAt(2001, TRUE);
    pOptions->m_mapHiddenCommands.SetAt(2002, TRUE);
    auto KeyDown = [](UINT nKey, BOOL bDown) {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[nKey] = bDown ? 0x80 : 0;
        ::SetKeyboardState(keys);
    };
    enum Action
    {
        HoverButton,
        KeyboardButton,
        DownFromLast,
        DownFromFirst,
        CtrlDownFromFirst
    };
    struct Case
    {
        const char* name;
        Action action;
        BOOL bShowFullAfterDelay;
        BOOL bExpanded;
    } cases[] = {
        {"resting on the button", HoverButton, TRUE, TRUE},
        {"resting, the option off", HoverButton, FALSE, FALSE},
        {"the button chosen from the keyboard", KeyboardButton, TRUE, FALSE},
        {"Down from the last command", DownFromLast, TRUE, TRUE},
        {"Down from the first", DownFromFirst, TRUE, FALSE},
        {"Ctrl+Down from the first", CtrlDownFromFirst, TRUE, TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pOptions->bShowFullAfterDelay = c.bShowFullAfterDelay;
        CQKVPopupBar* pPopup = MakePopup(4);
        ASSERT_TRUE(pPopup->PopupAt(100, 100));
        ASSERT_TRUE(pPopup->HasHiddenControls());
        CQKVControl* pExpand = pPopup->GetControls()->FindControlById(QKV_IDS_EXPAND);
        ASSERT_NE(nullptr, pExpand);
        switch (c.action)
        {
        case HoverButton:
        case KeyboardButton:
            pPopup->SetSelected(pExpand->GetIndex(), c.action == KeyboardButton);
            // The expansion comes 900 ms later, on the popup's timer.
            cbtest::Pump(c.bExpanded ? 3000 : 1200, [&] { return pPopup->IsExpanded() != FALSE; });
            break;
        case DownFromLast:
        case DownFromFirst:
        case CtrlDownFromFirst:
            pPopup->SetSelected(c.action == DownFromLast ? 3 : 0, TRUE);
            KeyDown(VK_CONTROL, c.action == CtrlDownFromFirst);
            pPopup->OnHookKeyDown(VK_DOWN, 0);
            KeyDown(VK_CONTROL, FALSE);
            break;
        }
        EXPECT_EQ(c.bExpanded, pPopup->IsExpanded());
        EXPECT_EQ(c.bExpanded, pPopup->GetControl(1)->IsVisible());
        pCommandBars->ClosePopups();
        pPopup->InternalRelease();
    }
}

// While a personalised menu opens up, the rows it has not revealed yet show what lay behind it, not whatever
// the resized window held; once the animation has run, the window shows the menu's own picture.
TEST_F(PopupFixture, AnExpandingMenuOpensUpOverWhatLayBehindIt)
{
    const COLORREF clrBehind = RGB(255, 0, 255);
    struct CBehind : CWnd
    {
        COLORREF clr = 0;
        virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
        {
            if (message != WM_PAINT)
                return CWnd::OnWndMsg(message, wParam, lParam, pResult);
            PAINTSTRUCT ps;
            CDC* pDC = CDC::FromHandle(::BeginPaint(m_hWnd, &ps));
            pDC->FillSolidRect(&ps.rcPaint, clr);
            ::EndPaint(m_hWnd, &ps);
            *pResult = 0;
            return TRUE;
        }
    } behind;
    behind.clr = clrBehind;
    ASSERT_TRUE(wndtest::CreateShownPopup(&behind, CRect(60, 60, 420, 330)));
    // What the window shows as the expansion starts, and after it.
    struct CWatchingTheme : CQKVDefaultTheme
    {
        std::unique_ptr<wndtest::Dib> pStart, pEnd;
        virtual void AnimateExpandingPopup(CQKVPopupBar* pPopupBar, CDC* pDestDC, CDC* pSrcDC, BOOL bExpandDown) override
        {
            CRect rc;
            pPopupBar->GetClientRect(&rc);
            pStart.reset(new wndtest::Dib(rc.Width(), rc.Height(), RGB(1, 2, 3)));
            pStart->dc.BitBlt(0, 0, rc.Width(), rc.Height(), pDestDC, 0, 0, SRCCOPY);
            CQKVDefaultTheme::AnimateExpandingPopup(pPopupBar, pDestDC, pSrcDC, bExpandDown);
            pEnd.reset(new wndtest::Dib(rc.Width(), rc.Height(), RGB(1, 2, 3)));
            wndtest::CaptureWindow(pPopupBar->m_hWnd, *pEnd);
        }
    };
    CWatchingTheme* pTheme = new CWatchingTheme();
    pTheme->RefreshMetrics();
    pTheme->m_nAnimationSteps = 3;
    pTheme->m_nAnimationTime = 30;
    pCommandBars->SetPaintManager(pTheme);
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    pOptions->bAlwaysShowFullMenus = FALSE;
    pOptions->animationType = 3;
    pOptions->m_mapHiddenCommands.SetAt(2001, TRUE);
    pOptions->m_mapHiddenCommands.SetAt(2002, TRUE);
    CQKVPopupBar* pPopup = MakePopup(4);
    pPopup->SetShowShadow(FALSE);
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    cbtest::Pump(100);
    CRect rcBefore = WindowRect(pPopup);

    ASSERT_TRUE(pPopup->ExpandBar());
    CRect rcAfter = WindowRect(pPopup);
    ASSERT_EQ(rcBefore.top, rcAfter.top);
    ASSERT_GT(rcAfter.bottom, rcBefore.bottom);
    ASSERT_TRUE(pTheme->pStart && pTheme->pEnd) << "the expansion animates";
    EXPECT_TRUE(pPopup->IsWindowVisible());
    // The rows below the old menu show the window behind as the animation starts; when it ends, every
    // command's row shows the menu.
    int yNew = rcBefore.bottom - rcAfter.top, cx = rcAfter.Width(), cy = rcAfter.Height();
    int nNotBehind = pTheme->pStart->Count(0, yNew, cx, cy, [&](COLORREF c) { return c != clrBehind; });
    EXPECT_EQ(0, nNotBehind) << "of " << cx * (cy - yNew) << " pixels";
    cbtest::BarPicture menu(pPopup);
    for (int i = 0; i < 4; i++)
    {
        CRect rc = pPopup->GetControl(i)->GetRect();
        int nNotMenu = 0;
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
                nNotMenu += pTheme->pEnd->Pixel(x, y) != menu.Pixel(x, y) ? 1 : 0;
        EXPECT_EQ(0, nNotMenu) << "command " << i;
    }
    pCommandBars->ClosePopups();
    pPopup->InternalRelease();
}

// How a popup animates as it shows: the option picks the kind, where 0 follows the system's menu
// animation and fade settings and 1 picks one at random; a popup that holds a window never animates.
TEST_F(PopupFixture, TheAnimationKindFollowsTheOptionAndTheSystemsMenuSettings)
{
    static int s_nMenuAnimation, s_nMenuFade;   // -1: the query fails
    struct Fake
    {
        static BOOL WINAPI Spi(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
        {
            int nValue = uiAction == SPI_GETMENUANIMATION ? s_nMenuAnimation : uiAction == SPI_GETMENUFADE ? s_nMenuFade : -2;
            if (nValue == -2)
                return ::SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni);
            if (nValue == -1)
                return FALSE;
            *(BOOL*)pvParam = nValue;
            return TRUE;
        }
    };
    struct SpiAfter
    {
        ~SpiAfter() { QKVSystemParametersInfo = &::SystemParametersInfoW; }
    } spiAfter;
    QKVSystemParametersInfo = &Fake::Spi;
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    struct Case
    {
        long nOption;
        int nAnimation, nFade;
        int nKind;
    } cases[] = {
        {0, 0, 1, 5}, {0, 1, 1, 4}, {0, 1, 0, 3}, {0, 1, -1, 3}, {0, -1, 1, 5}, {2, 0, 0, 2}, {3, 0, 0, 3}, {5, 1, 1, 5},
    };
    CQKVPopupBar* pPopup = MakePopup(2);
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    for (const Case& c : cases)
    {
        pOptions->animationType = c.nOption;
        s_nMenuAnimation = c.nAnimation;
        s_nMenuFade = c.nFade;
        EXPECT_EQ(c.nKind, pPopup->GetAnimationKind()) << c.nOption << " " << c.nAnimation << " " << c.nFade;
    }
    pOptions->animationType = 1;
    std::vector<int> kinds;
    for (int i = 0; i < 60; i++)
        kinds.push_back(pPopup->GetAnimationKind());
    for (int nKind : {2, 3, 4})
        EXPECT_NE(kinds.end(), std::find(kinds.begin(), kinds.end(), nKind)) << "random: " << nKind;
    EXPECT_EQ(0, std::count_if(kinds.begin(), kinds.end(), [](int n) { return n < 2 || n > 4; }));

    HWND hChild = ::CreateWindowEx(0, _T("STATIC"), _T(""), WS_CHILD, 0, 0, 5, 5, pPopup->m_hWnd, NULL, NULL, NULL);
    ASSERT_NE(nullptr, hChild);
    pOptions->animationType = 4;
    EXPECT_EQ(5, pPopup->GetAnimationKind()) << "a popup with a window of its own";
    pOptions->animationType = 0;
    pCommandBars->ClosePopups();
    pPopup->InternalRelease();
}

// A tool bar's menu drops below its button when the bar lies across the frame, opens to the right of it on
// a bar docked at the left, and to the left on a bar docked at the right; a combo box always drops below.
TEST_F(PopupFixture, AMenuOpensBelowOrBesideItsButtonByWhereTheBarIsDocked)
{
    struct Case
    {
        int nPosition;
        int nType;
        DWORD dwDirection;
    } cases[] = {
        {qkvBarTop, qkvControlTypeButtonPopup, 0x2},   {qkvBarBottom, qkvControlTypeButtonPopup, 0x2},
        {qkvBarLeft, qkvControlTypeButtonPopup, 0x0},  {qkvBarRight, qkvControlTypeButtonPopup, 0x1},
        {qkvBarLeft, qkvControlTypeComboBox, 0x2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position " << c.nPosition << ", type " << c.nType);
        CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Dock"), c.nPosition);
        pBar->ShowExpandButton(FALSE);
        CQKVControlPopup* pDrop = static_cast<CQKVControlPopup*>(pBar->GetControls()->Add(c.nType, 3500));
        pDrop->SetCaption(_T("Drop"));
        if (c.nType != qkvControlTypeComboBox)
            pDrop->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 3501)->SetCaption(_T("Inner item"));
        else
            ::SendMessage(((CQKVControlComboBox*)pDrop)->GetListBoxWindow(), LB_ADDSTRING, 0, (LPARAM)_T("Entry"));
        site.Layout();
        pBar->SetTrackingMode(TRUE, FALSE, FALSE);
        ASSERT_TRUE(pBar->SetPopuped(pDrop->GetIndex()));
        CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(pDrop->GetCommandBar());
        ASSERT_NE(nullptr, pPopup);
        EXPECT_EQ(c.dwDirection, pPopup->GetDirectionFlags() & 0x3);
        CRect rcControl = pDrop->GetRect(), rcPopup = WindowRect(pPopup);
        pBar->ClientToScreen(&rcControl);
        if (c.dwDirection & 0x2)
            EXPECT_NEAR(rcControl.bottom, rcPopup.top, 2) << "below";
        else if (c.dwDirection & 0x1)
            EXPECT_NEAR(rcControl.left, rcPopup.right, 2) << "to the left";
        else
            EXPECT_NEAR(rcControl.right, rcPopup.left, 2) << "to the right";
        pCommandBars->ClosePopups();
        pBar->SetTrackingMode(FALSE);
        pCommandBars->Remove(pBar);
        cbtest::Pump(20);
    }
}

TEST_F(PopupFixture, TrackingLoopReturnsTheChosenCommandOrSendsIt)
{
    CQKVPopupBar* pPopup = MakePopup(3);
    s_pTracked = pPopup;
    s_nExecute = 1;
    ::SetTimer(NULL, 0, 30, &ExecuteLater);
    UINT nResult = 0;
    EXPECT_TRUE(CQKVCommandBars::TrackPopupBar(pPopup, QKV_TPM_RETURNCMD, 200, 200, &site, NULL, NULL, &nResult));
    EXPECT_EQ(2001u, nResult);
    EXPECT_EQ(0, site.CommandCount(2001)) << "a returned command is not sent";
    EXPECT_FALSE(pPopup->IsTrackingMode());

    // Without the flag the command goes to the site: a control event first, then WM_COMMAND.
    s_nExecute = 2;
    ::SetTimer(NULL, 0, 30, &ExecuteLater);
    EXPECT_TRUE(CQKVCommandBars::TrackPopupBar(pPopup, 0, 200, 200, &site));
    EXPECT_EQ(1, site.CommandCount(2002));
    const cbtest::SiteMessage* pEvent = site.Last(QKVWM_CONTROLEVENT);
    ASSERT_NE(nullptr, pEvent);
    EXPECT_EQ(2002u, (UINT)pEvent->wParam);

    // Escape-like closing gives 0.
    s_nExecute = -1;
    ::SetTimer(NULL, 0, 30, &ExecuteLater);
    nResult = 99;
    CQKVCommandBars::TrackPopupBar(pPopup, QKV_TPM_RETURNCMD, 200, 200, &site, NULL, NULL, &nResult);
    EXPECT_EQ(0u, nResult);
    s_pTracked = NULL;
    pPopup->InternalRelease();

    // A menu tracked from a menu resource.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    CMenu* pFile = menu.GetSubMenu(0);
    struct Finder
    {
        static void CALLBACK Pick(HWND, UINT, UINT_PTR idEvent, DWORD)
        {
            ::KillTimer(NULL, idEvent);
            CQKVCommandBar* pTop = QKVGetThreadMouseManager()->GetTopTracked();
            if (pTop)
                pTop->GetControl(1)->OnExecute();
        }
    };
    ::SetTimer(NULL, 0, 30, &Finder::Pick);
    EXPECT_EQ((UINT)ID_TEST_OPEN,
              CQKVCommandBars::TrackPopupMenu(pFile, QKV_TPM_RETURNCMD, 150, 150, &site, NULL, NULL, pCommandBars));
}

TEST_F(PopupFixture, ExecutingAsksTheSiteFirstAndSendsTheCommandOnlyWithoutAnswer)
{
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Bar"), qkvBarTop);
    CQKVControl* pButton = pBar->GetControls()->Add(qkvControlTypeButton, 3000);
    BOOL bAnswer = TRUE;
    site.m_onMessage = [&](UINT nMessage, WPARAM, LPARAM lParam, LRESULT& lResult) {
        if (nMessage != QKVWM_CONTROLEVENT)
            return FALSE;
        NMQKVCONTROL* pBlock = (NMQKVCONTROL*)lParam;
        EXPECT_EQ(QKV_CBN_EXECUTE, (int)pBlock->hdr.code);
        EXPECT_EQ(pButton, pBlock->pControl);
        lResult = bAnswer;
        return TRUE;
    };
    pButton->OnExecute();
    EXPECT_EQ(0, site.CommandCount(3000));
    bAnswer = FALSE;
    pButton->OnExecute();
    EXPECT_EQ(1, site.CommandCount(3000));
    EXPECT_EQ(2, site.Count(QKVWM_CONTROLEVENT));
    EXPECT_EQ(0, pButton->GetPressed()) << "the pressed look goes after the command";
}

namespace
{
// A popup that lets the test see its tear-off drag flag.
class CTearOffPopup : public CQKVPopupBar
{
public:
    BOOL IsTearOffDragging() const { return m_bTearOffTracking; }
};

// One step of a scripted tear-off drag: where the cursor goes, and what the test saw after the move.
struct TearOffStep
{
    CPoint pt;
    BOOL bPopupShown;
    BOOL bBarShown;
    BOOL bDragging;
};
std::vector<TearOffStep> s_tearSteps;
size_t s_nTearStep = 0;
CTearOffPopup* s_pTearPopup = NULL;
CQKVCommandBars* s_pTearBars = NULL;
const UINT c_nTornOffId = 700;

BOOL TornOffBarShown()
{
    CQKVToolBar* pBar = s_pTearBars->FindCommandBar(c_nTornOffId);
    return pBar && pBar->GetSafeHwnd() && pBar->IsWindowVisible();
}

void CALLBACK TearOffTick(HWND, UINT, UINT_PTR, DWORD)
{
    // Every tick first records what the previous move left, then makes the next one.
    HWND hPopup = s_pTearPopup->m_hWnd;
    if (s_nTearStep > 0 && s_nTearStep <= s_tearSteps.size())
    {
        s_tearSteps[s_nTearStep - 1].bPopupShown = ::IsWindowVisible(hPopup);
        s_tearSteps[s_nTearStep - 1].bBarShown = TornOffBarShown();
        s_tearSteps[s_nTearStep - 1].bDragging = s_pTearPopup->IsTearOffDragging();
    }
    if (s_nTearStep < s_tearSteps.size())
    {
        ::SetCursorPos(s_tearSteps[s_nTearStep].pt.x, s_tearSteps[s_nTearStep].pt.y);
        ::PostMessage(hPopup, WM_MOUSEMOVE, 0, 0);
    }
    else if (s_nTearStep == s_tearSteps.size())
    {
        ::PostMessage(hPopup, WM_LBUTTONUP, 0, 0);
    }
    else if (::GetCapture())
    {
        ::ReleaseCapture();   // a loop that missed its end must not hang the tests
    }
    s_nTearStep++;
}

// A popup of three commands with a tear-off gripper, open at (200, 200).
CTearOffPopup* OpenTearOffPopup(CQKVCommandBars* pCommandBars)
{
    CTearOffPopup* pPopup = new CTearOffPopup();
    pPopup->SetCommandBars(pCommandBars);
    for (int i = 0; i < 3; i++)
        pPopup->GetControls()->Add(qkvControlTypeButton, 2000 + i)->SetCaption(_T("Item"));
    pPopup->SetTearOffPopup(_T("Torn"), c_nTornOffId, 150);
    if (!pPopup->PopupAt(200, 200))
    {
        pPopup->InternalRelease();
        return NULL;
    }
    return pPopup;
}

// Presses the gripper and moves the cursor through the points (screen coordinates), then lets go; FALSE
// when the drag loop did not end at the release.
BOOL DragTearOffGripper(CTearOffPopup* pPopup, CQKVCommandBars* pCommandBars, const std::vector<CPoint>& points)
{
    s_tearSteps.clear();
    for (CPoint pt : points)
        s_tearSteps.push_back({pt, FALSE, FALSE, FALSE});
    s_nTearStep = 0;
    s_pTearPopup = pPopup;
    s_pTearBars = pCommandBars;
    CRect rcGripper = pPopup->GetTearOffGripperRect();
    CPoint ptPress(rcGripper.CenterPoint().x, rcGripper.top + 1);
    CPoint ptScreen = ptPress;
    pPopup->ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 20, &TearOffTick);
    pPopup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptPress.x, ptPress.y));
    ::KillTimer(NULL, nTimer);
    return s_nTearStep == s_tearSteps.size() + 1;
}
} // namespace

TEST_F(PopupFixture, DraggingTheTearOffGripperMoreThanTenPixelsOutMakesAFloatingCopy)
{
    CTearOffPopup* pPopup = OpenTearOffPopup(pCommandBars);
    ASSERT_NE(nullptr, pPopup);
    CRect rcGripper = pPopup->GetTearOffGripperRect();
    ASSERT_FALSE(rcGripper.IsRectEmpty());
    pPopup->ClientToScreen(&rcGripper);
    int x = rcGripper.CenterPoint().x;
    EXPECT_TRUE(DragTearOffGripper(pPopup, pCommandBars,
                                   {
                                       CPoint(x, rcGripper.top - 10),   // 10 pixels out: still the popup
                                       CPoint(x, rcGripper.top - 11),   // beyond: the floating bar
                                       CPoint(x, rcGripper.top + 1),    // back on the gripper: the popup again
                                       CPoint(rcGripper.right + 11, rcGripper.top),
                                   }))
        << "the loop ended at the button release";

    struct Expected
    {
        BOOL bPopupShown;
        BOOL bBarShown;
    } expected[] = {{TRUE, FALSE}, {FALSE, TRUE}, {TRUE, FALSE}, {FALSE, TRUE}};
    for (size_t i = 0; i < s_tearSteps.size(); i++)
    {
        EXPECT_EQ(expected[i].bPopupShown, s_tearSteps[i].bPopupShown) << "step " << i;
        EXPECT_EQ(expected[i].bBarShown, s_tearSteps[i].bBarShown) << "step " << i;
        EXPECT_TRUE(s_tearSteps[i].bDragging) << "step " << i;
    }
    EXPECT_FALSE(pPopup->IsTearOffDragging()) << "the drag is over";

    CQKVToolBar* pBar = pCommandBars->FindCommandBar(c_nTornOffId);
    ASSERT_NE(nullptr, pBar);
    EXPECT_EQ(qkvBarFloating, pBar->GetPosition());
    EXPECT_STREQ(_T("Torn"), pBar->GetTitle());
    int nCommands = 0;
    for (int i = 0; i < pBar->GetControlCount(); i++)
        nCommands += pBar->GetControl(i)->IsTemporary() ? 0 : 1;
    ASSERT_EQ(3, nCommands) << "copies of the commands, and the bar's own buttons";
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ((UINT)(2000 + i), pBar->GetControl(i)->GetID());
        EXPECT_NE(pPopup->GetControl(i), pBar->GetControl(i));
    }
    const cbtest::SiteMessage* pTear = site.Last(QKVWM_TEAROFF);
    ASSERT_NE(nullptr, pTear);
    EXPECT_EQ((WPARAM)pBar, pTear->wParam);
    EXPECT_EQ((LPARAM)(CQKVPopupBar*)pPopup, pTear->lParam);
    // The bar hangs from the cursor at its top centre.
    CRect rcBar = WindowRect(pBar);
    CPoint ptLast = s_tearSteps.back().pt;
    EXPECT_EQ(ptLast.y - 10, rcBar.top);
    EXPECT_NEAR(ptLast.x, rcBar.CenterPoint().x, 1);
    EXPECT_FALSE(pPopup->IsWindowVisible()) << "a torn-off popup closes";
    EXPECT_EQ(1, site.Count(QKVWM_TEAROFF)) << "the second trip out reuses the bar";
    pPopup->InternalRelease();
}

// Dragged out and back over the menu before the release: the bar was made, so the menus close; the bar
// stays, hidden.
TEST_F(PopupFixture, ATearOffDraggedBackBeforeTheReleaseStillClosesTheMenus)
{
    CTearOffPopup* pPopup = OpenTearOffPopup(pCommandBars);
    ASSERT_NE(nullptr, pPopup);
    CRect rcGripper = pPopup->GetTearOffGripperRect();
    pPopup->ClientToScreen(&rcGripper);
    int x = rcGripper.CenterPoint().x;
    EXPECT_TRUE(DragTearOffGripper(pPopup, pCommandBars, {CPoint(x, rcGripper.top - 30), CPoint(x, rcGripper.top + 1)}));
    ASSERT_EQ(2u, s_tearSteps.size());
    EXPECT_TRUE(s_tearSteps[0].bBarShown);
    EXPECT_TRUE(s_tearSteps[1].bPopupShown);
    EXPECT_FALSE(pPopup->IsTrackingMode()) << "the menus closed";
    EXPECT_FALSE(pPopup->GetSafeHwnd() && pPopup->IsWindowVisible());
    CQKVToolBar* pBar = pCommandBars->FindCommandBar(c_nTornOffId);
    ASSERT_NE(nullptr, pBar);
    EXPECT_FALSE(pBar->GetSafeHwnd() && pBar->IsWindowVisible());
    pPopup->InternalRelease();
}

namespace
{
const int ID_RESIZE_GALLERY = 3100;

// A gallery whose popup lets only its height change.
class CHeightOnlyGallery : public CQKVControlGallery
{
public:
    virtual BOOL IsCustomizeResizeAllow() const override { return CQKVControlGallery::IsCustomizeResizeAllow() ? 2 : FALSE; }
};

// The resize gallery's items of these command bars: twelve of 30 x 20, added the first time; NULL without them.
CQKVControlGalleryItems* ResizeGalleryItems(CQKVCommandBars* pCommandBars)
{
    CQKVControlGalleryItems* pItems = CQKVControlGalleryItems::CreateItems(pCommandBars, ID_RESIZE_GALLERY);
    if (!pItems)
        return NULL;
    pItems->SetItemSize(CSize(30, 20));
    if (pItems->GetItemCount() == 0)
        for (int i = 0; i < 12; i++)
            pItems->AddItem(i + 1, _T("Item"));
    return pItems;
}

// A scripted drag in a capture loop: each tick moves the cursor by the next offset from where the drag began
// and records the gallery's size; after the moves comes the ending message.
struct ResizeDrag
{
    std::vector<CSize> moves;
    UINT nEndMessage;
    WPARAM wEnd;
    CPoint ptStart;
    size_t nStep;
    std::vector<CSize> sizes;
    CQKVControl* pGallery;
    HWND hPopup;
    BOOL bLockedThroughout;
};
ResizeDrag s_drag;

void CALLBACK ResizeTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (s_drag.nStep > 0 && s_drag.nStep <= s_drag.moves.size())
        s_drag.sizes.push_back(CSize(s_drag.pGallery->GetWidth(), s_drag.pGallery->GetHeight()));
    if (s_drag.nStep <= s_drag.moves.size() && !QKVGetThreadMouseManager()->IsMouseLocked())
        s_drag.bLockedThroughout = FALSE;
    if (s_drag.nStep < s_drag.moves.size())
    {
        CSize d = s_drag.moves[s_drag.nStep];
        ::SetCursorPos(s_drag.ptStart.x + d.cx, s_drag.ptStart.y + d.cy);
        ::PostMessage(s_drag.hPopup, WM_MOUSEMOVE, 0, 0);
    }
    else if (s_drag.nStep == s_drag.moves.size())
    {
        ::PostMessage(s_drag.hPopup, s_drag.nEndMessage, s_drag.wEnd, 0);
    }
    else if (::GetCapture())
    {
        ::ReleaseCapture();   // a loop that missed its end must not hang the tests
    }
    s_drag.nStep++;
}
} // namespace

TEST_F(PopupFixture, TheGalleryResizeGripperShowsItsCursorAndResizesWithinTheMinimum)
{
    struct Case
    {
        const char* name;
        BOOL bHeightOnly;
        std::vector<CSize> moves;
        UINT nEndMessage;
        WPARAM wEnd;
        CSize szGrowth;   // of the gallery after the drag; INT_MIN: down to its minimum
    } cases[] = {
        {"corner drag", FALSE, {{20, 10}, {40, 30}}, WM_LBUTTONUP, 0, {40, 30}},
        {"below the minimum", FALSE, {{-400, -400}}, WM_LBUTTONUP, 0, {INT_MIN, INT_MIN}},
        {"escape", FALSE, {{40, 30}}, WM_KEYDOWN, VK_ESCAPE, {0, 0}},
        {"height only", TRUE, {{40, 30}}, WM_LBUTTONUP, 0, {0, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CQKVPopupBar* pPopup = MakePopup(1);
        CQKVControlGalleryItems* pItems = ResizeGalleryItems(pCommandBars);
        ASSERT_NE(nullptr, pItems);
        CQKVControlGallery* pGallery = c.bHeightOnly ? new CHeightOnlyGallery() : new CQKVControlGallery();
        pPopup->GetControls()->AddControl(pGallery, ID_RESIZE_GALLERY, NULL, 0);
        pGallery->SetResizable(TRUE);
        pGallery->SetWidth(150);
        pGallery->SetHeight(80);
        ASSERT_TRUE(pPopup->PopupAt(200, 200));
        ASSERT_EQ(c.bHeightOnly ? 2 : 3, pPopup->GetResizeKind());

        // The handle is the whole strip for the height alone, else the square at its right end.
        CRect rcStrip = pPopup->GetResizeGripperRect(), rcHandle = pPopup->GetResizeHandleRect();
        ASSERT_FALSE(rcStrip.IsRectEmpty());
        EXPECT_EQ(c.bHeightOnly ? rcStrip : CRect(rcStrip.right - rcStrip.Height(), rcStrip.top, rcStrip.right,
                                                  rcStrip.bottom),
                  rcHandle);
        HCURSOR hResize = ::LoadCursor(NULL, c.bHeightOnly ? IDC_SIZENS : IDC_SIZENWSE);
        struct Spot
        {
            CPoint pt;
            BOOL bResizeCursor;
        } spots[] = {{rcHandle.CenterPoint(), TRUE},
                     {CPoint(rcStrip.left + 1, rcStrip.CenterPoint().y), c.bHeightOnly},
                     {CPoint(rcHandle.CenterPoint().x, rcStrip.top - 4), FALSE}};
        for (const Spot& spot : spots)
        {
            CPoint pt = spot.pt;
            pPopup->ClientToScreen(&pt);
            ::SetCursorPos(pt.x, pt.y);
            ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
            pPopup->SendMessage(WM_SETCURSOR, (WPARAM)pPopup->m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            EXPECT_EQ(spot.bResizeCursor, ::GetCursor() == hResize) << spot.pt.x << "," << spot.pt.y;
        }

        CRect rcBefore = WindowRect(pPopup);
        CSize szBefore(pGallery->GetRect().Width(), pGallery->GetRect().Height());
        CSize szMin(pGallery->GetCustomizeMinWidth(), pGallery->GetCustomizeMinHeight());
        ASSERT_LT(szMin.cx, szBefore.cx);
        ASSERT_LT(szMin.cy, szBefore.cy);
        CPoint ptPress = rcHandle.CenterPoint();
        s_drag = ResizeDrag{c.moves, c.nEndMessage, c.wEnd, ptPress, 0, {}, pGallery, pPopup->m_hWnd, TRUE};
        pPopup->ClientToScreen(&s_drag.ptStart);
        ::SetCursorPos(s_drag.ptStart.x, s_drag.ptStart.y);
        UINT_PTR nTimer = ::SetTimer(NULL, 0, 20, &ResizeTick);
        pPopup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptPress.x, ptPress.y));
        ::KillTimer(NULL, nTimer);
        EXPECT_EQ(c.moves.size() + 1, s_drag.nStep) << "the loop ended at its ending message";
        EXPECT_EQ(nullptr, ::GetCapture());
        EXPECT_TRUE(s_drag.bLockedThroughout) << "the mouse manager is locked while dragging";
        EXPECT_EQ(0, QKVGetThreadMouseManager()->GetLockCount()) << "and unlocked afterwards";

        // While dragging, each move sized the gallery from where the drag began.
        ASSERT_EQ(c.moves.size(), s_drag.sizes.size());
        const CSize& dLast = c.moves.back();
        CSize szDragged(c.bHeightOnly ? 150 : std::max<int>(szBefore.cx + dLast.cx, szMin.cx),
                        std::max<int>(szBefore.cy + dLast.cy, szMin.cy));
        EXPECT_EQ(szDragged, s_drag.sizes.back());
        CSize szExpected(c.szGrowth.cx == INT_MIN ? szMin.cx : (c.bHeightOnly ? 150 : szBefore.cx) + c.szGrowth.cx,
                         c.szGrowth.cy == INT_MIN ? szMin.cy : szBefore.cy + c.szGrowth.cy);
        if (c.nEndMessage == WM_KEYDOWN)
            szExpected = CSize(150, 80);
        EXPECT_EQ(szExpected, CSize(pGallery->GetWidth(), pGallery->GetHeight()));

        // The popup was resized in place, by what the gallery grew.
        CRect rcAfter = WindowRect(pPopup);
        EXPECT_EQ(rcBefore.TopLeft(), rcAfter.TopLeft());
        EXPECT_EQ(rcBefore.Width() + pGallery->GetRect().Width() - szBefore.cx, rcAfter.Width());
        EXPECT_EQ(rcBefore.Height() + pGallery->GetRect().Height() - szBefore.cy, rcAfter.Height());
        EXPECT_EQ(-1, pPopup->GetSelectedIndex());
        pCommandBars->ClosePopups();
        pPopup->InternalRelease();
    }
}

// A scrolled menu keeps the parts at its foot (the expand button of hidden commands, a gallery's resize
// gripper) at the foot of its window, below the down arrow.
TEST_F(PopupFixture, AScrolledMenuKeepsItsExpandButtonAndResizeGripperAtItsFoot)
{
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    pOptions->bAlwaysShowFullMenus = FALSE;
    pOptions->m_mapHiddenCommands.SetAt(2001, TRUE);
    for (BOOL bGallery : {FALSE, TRUE})
    {
        SCOPED_TRACE(bGallery ? "resize gripper" : "expand button");
        CQKVPopupBar* pPopup = MakePopup(80);
        if (bGallery)
        {
            CQKVControlGalleryItems* pItems = ResizeGalleryItems(pCommandBars);
            ASSERT_NE(nullptr, pItems);
            CQKVControlGallery* pGallery = new CQKVControlGallery();
            pPopup->GetControls()->AddControl(pGallery, ID_RESIZE_GALLERY, NULL, 0);
            pGallery->SetResizable(TRUE);
            pGallery->SetWidth(150);
            pGallery->SetHeight(80);
        }
        ASSERT_TRUE(pPopup->PopupAt(100, 100));
        ASSERT_TRUE(pPopup->IsScrolling());
        CRect rcClient;
        pPopup->GetClientRect(&rcClient);
        CRect rcDown = pPopup->GetScrollArrow(TRUE).rc;
        ASSERT_FALSE(rcDown.IsRectEmpty());
        CRect rcFoot;
        if (bGallery)
        {
            rcFoot = pPopup->GetResizeGripperRect();
            EXPECT_EQ(rcClient.bottom, rcFoot.bottom);
        }
        else
        {
            ASSERT_TRUE(pPopup->HasHiddenControls());
            rcFoot = pPopup->GetControls()->FindControlById(QKV_IDS_EXPAND)->GetRect();
            EXPECT_LE(rcFoot.bottom, rcClient.bottom);
        }
        EXPECT_GE(rcFoot.top, rcDown.bottom);
        pPopup->SetTrackingMode(FALSE);
        pPopup->InternalRelease();
    }
}

TEST_F(PopupFixture, ASplitButtonsStateDecidesWhichPartWorks)
{
    const int ID_SPLIT = 3200;
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Split"), qkvBarTop);
    pBar->ShowExpandButton(FALSE);
    CQKVControl* pSplit = pBar->GetControls()->Add(qkvControlTypeSplitPopup, ID_SPLIT);
    pSplit->SetCaption(_T("&Split"));
    pSplit->SetFlags(qkvControlFlagManualUpdate);   // keeps the state set here
    pSplit->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, ID_SPLIT + 1)->SetCaption(_T("Inner"));
    site.Layout();
    const CRect rcCommand = pCommandBars->GetPaintManager()->GetSplitButtonCommandRect(pSplit);
    const CRect rc = pSplit->GetRect();
    ASSERT_LT(rcCommand.right, rc.right);
    const CPoint ptCommand = rcCommand.CenterPoint(), ptDropDown(rc.right - 2, rc.CenterPoint().y);

    // State 5: the drop-down alone works; state 4: the command part alone.
    struct Case
    {
        int nState;
        char action;   // k Enter, m the mnemonic, c a click on the command part, d on the drop-down
        int nExecuted;
        BOOL bOpen;
    } cases[] = {
        {TRUE, 'k', 1, FALSE}, {TRUE, 'c', 1, FALSE}, {TRUE, 'd', 0, TRUE},
        {5, 'k', 0, TRUE},     {5, 'm', 0, TRUE},     {5, 'c', 0, FALSE},   {5, 'd', 0, TRUE},
        {4, 'k', 1, FALSE},    {4, 'c', 1, FALSE},    {4, 'd', 0, FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nState << " " << c.action);
        pSplit->SetEnabled(c.nState);
        int nBefore = site.CommandCount(ID_SPLIT);
        switch (c.action)
        {
        case 'k': pSplit->OnClick(TRUE, CPoint()); break;
        case 'm': pSplit->OnUnderlineActivate(); break;
        case 'c':
            pBar->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptCommand.x, ptCommand.y));   // ends a press loop
            pSplit->OnClick(FALSE, ptCommand);
            break;
        case 'd': pSplit->OnClick(FALSE, ptDropDown); break;
        }
        EXPECT_EQ(c.nExecuted, site.CommandCount(ID_SPLIT) - nBefore);
        EXPECT_EQ(c.bOpen, pSplit->IsPopupOpen());
        pCommandBars->ClosePopups();
        pBar->SetTrackingMode(FALSE);
        cbtest::Pump(20);
    }
    pSplit->SetEnabled(4);
    EXPECT_FALSE(((CQKVControlPopup*)pSplit)->OnSetPopup(TRUE));
    EXPECT_FALSE(pSplit->IsPopupOpen());
}

TEST_F(PopupFixture, InAPopupASplitButtonSelectsItsPartsAndASubmenuRunsItsDefaultOnADoubleClick)
{
    CQKVPopupBar* pPopup = MakePopup(1);
    CQKVControl* pSplit = pPopup->GetControls()->Add(qkvControlTypeSplitPopup, 3210);
    pSplit->SetCaption(_T("Split"));
    pSplit->SetFlags(qkvControlFlagManualUpdate);   // no handler disables it
    pSplit->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 3211)->SetCaption(_T("Inner"));
    CQKVControl* pSub = pPopup->GetControls()->Add(qkvControlTypePopup, 0);
    pSub->SetCaption(_T("Sub"));
    CQKVControls* pSubControls = pSub->GetCommandBar()->GetControls();
    pSubControls->Add(qkvControlTypeButton, 3220)->SetCaption(_T("First"));
    pSubControls->Add(qkvControlTypeButton, 3221)->SetCaption(_T("Default"));
    pSubControls->GetAt(1)->SetDefaultItem(TRUE);
    CQKVControl* pNested = pSubControls->Add(qkvControlTypePopup, 0);
    pNested->SetCaption(_T("Nested"));
    pNested->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 3222)->SetCaption(_T("Deep"));
    ASSERT_TRUE(pPopup->PopupAt(200, 150));

    pPopup->SetSelected(pSplit->GetIndex());
    ASSERT_NE(0, pSplit->GetSelected());
    const CRect rcCommand = pCommandBars->GetPaintManager()->GetSplitButtonCommandRect(pSplit);
    const CRect rc = pSplit->GetRect();
    struct Move
    {
        CPoint pt;
        int nSelected;
    } moves[] = {{CPoint(rc.right - 2, rc.CenterPoint().y), 5}, {rcCommand.CenterPoint(), 4},
                 {CPoint(rc.right - 2, rc.CenterPoint().y), 5}};
    for (const Move& m : moves)
    {
        pSplit->OnMouseMove(m.pt);
        EXPECT_EQ(m.nSelected, pSplit->GetSelected()) << m.pt.x;
    }

    // A popup control is never dropped into its own submenu.
    EXPECT_FALSE(pSub->IsCustomizeDragOverAvail(pSub->GetCommandBar()));
    EXPECT_TRUE(pSub->IsCustomizeDragOverAvail(pPopup));
    EXPECT_TRUE(pNested->IsCustomizeDragOverAvail(pSub->GetCommandBar()));

    EXPECT_TRUE(pSub->OnLButtonDblClk(pSub->GetRect().CenterPoint()));
    EXPECT_EQ(1, site.CommandCount(3221));
    EXPECT_EQ(0, site.CommandCount(3220));
    pCommandBars->ClosePopups();
    pPopup->InternalRelease();
}

TEST_F(PopupFixture, TheMouseHookKeepsPopupsOpenOverTrustedWindowsAndClosesOnlyUnlockedBars)
{
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    CWnd trusted;
    ASSERT_TRUE(wndtest::CreateShownPopup(&trusted, CRect(700, 500, 800, 560)));
    const CPoint ptTrusted(750, 530);
    ASSERT_EQ(trusted.m_hWnd, ::WindowFromPoint(ptTrusted));
    for (BOOL bTrusted : {TRUE, FALSE})
    {
        SCOPED_TRACE(bTrusted);
        CQKVPopupBar* pPopup = MakePopup(2);
        ASSERT_TRUE(pPopup->PopupAt(200, 150));
        if (bTrusted)
            pMouseManager->AddTrustedWindow(trusted.m_hWnd);
        ::SetCursorPos(ptTrusted.x, ptTrusted.y);
        pMouseManager->ProcessMouseMessage(WM_LBUTTONDOWN, ptTrusted);
        EXPECT_EQ(bTrusted, pMouseManager->IsTrackedBar(pPopup));
        pMouseManager->RemoveTrustedWindow(trusted.m_hWnd);
        pCommandBars->ClosePopups();
        pPopup->InternalRelease();
    }

    // A press in a locked bar closes the unlocked bars above it and leaves the locked one open.
    CQKVPopupBar* pLocked = MakePopup(2);
    CQKVPopupBar* pAbove = MakePopup(2);
    ASSERT_TRUE(pLocked->PopupAt(200, 150));
    pMouseManager->LockTrackedBars(TRUE);
    ASSERT_TRUE(pAbove->PopupAt(400, 150));
    ASSERT_EQ(2, pMouseManager->GetTrackedCount());
    CPoint ptIn = WindowRect(pLocked).CenterPoint();
    ::SetCursorPos(ptIn.x, ptIn.y);
    pMouseManager->ProcessMouseMessage(WM_LBUTTONDOWN, ptIn);
    EXPECT_TRUE(pMouseManager->IsTrackedBar(pLocked));
    EXPECT_FALSE(pMouseManager->IsTrackedBar(pAbove));
    pMouseManager->LockTrackedBars(FALSE);
    pCommandBars->ClosePopups();
    pLocked->InternalRelease();
    pAbove->InternalRelease();
}

namespace
{
HWND s_hWndLeave = NULL;
int s_nLeaves = 0;
LRESULT CALLBACK CountLeaves(int nCode, WPARAM wParam, LPARAM lParam)
{
    const MSG* pMsg = (const MSG*)lParam;
    if (nCode == HC_ACTION && wParam == PM_REMOVE && pMsg->message == WM_MOUSELEAVE && pMsg->hwnd == s_hWndLeave)
        s_nLeaves++;
    return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}
} // namespace

TEST_F(PopupFixture, LeavingAHotToolBarGivesOneMouseLeaveAndClearsTheHotControl)
{
    CQKVToolBar* pBar = site.AddCaptionBar(_T("Hot"), qkvBarTop, {_T("One"), _T("Two")});
    ::SetCursorPos(5, 900);   // outside the bar
    pBar->SetSelected(1, FALSE);
    ASSERT_EQ(1, pBar->GetSelectedIndex());
    s_hWndLeave = pBar->m_hWnd;
    s_nLeaves = 0;
    HHOOK hHook = ::SetWindowsHookEx(WH_GETMESSAGE, &CountLeaves, NULL, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    QKVGetThreadMouseManager()->TrackMouseLeave(pBar->m_hWnd);
    QKVGetThreadMouseManager()->TrackMouseLeave(pBar->m_hWnd);   // the same window again: still one timer
    cbtest::Pump(30000, [&] { return s_nLeaves > 0; });
    cbtest::Pump(400);   // a second timer would have fired by now as well
    ::UnhookWindowsHookEx(hHook);
    EXPECT_EQ(1, s_nLeaves);
    EXPECT_EQ(-1, pBar->GetSelectedIndex());
    EXPECT_EQ(NULL, QKVGetThreadMouseManager()->GetMouseLeaveWindow());
}

TEST_F(PopupFixture, ADroppedControlCastsAShadowWithItsBar)
{
    // The Office 2003 look draws shadows for rectangles too.
    CQKVPaintManager::SetTheme(2);
    struct DefaultThemeAfter
    {
        ~DefaultThemeAfter() { CQKVPaintManager::SetTheme(0); }
    } themeAfter;
    const int ID_DROP = 3300;
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Drop"), qkvBarTop);
    pBar->ShowExpandButton(FALSE);
    auto* pDrop = static_cast<CQKVControlPopup*>(pBar->GetControls()->Add(qkvControlTypeButtonPopup, ID_DROP));
    pDrop->SetCaption(_T("Drop"));
    pDrop->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, ID_DROP + 1)->SetCaption(_T("Inner"));
    auto* pDropped = static_cast<CQKVPopupBar*>(pDrop->GetCommandBar());
    site.Layout();
    const int a = pCommandBars->GetPaintManager()->GetShadowManager()->GetShadowThickness();

    struct Case
    {
        BOOL bControlShadow, bBarShadow, bCast;
    } cases[] = {{TRUE, TRUE, TRUE}, {FALSE, TRUE, FALSE}, {TRUE, FALSE, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bControlShadow << c.bBarShadow);
        pDrop->SetShowShadow(c.bControlShadow);
        pDropped->SetShowShadow(c.bBarShadow);
        pBar->SetTrackingMode(TRUE, FALSE, FALSE);
        ASSERT_TRUE(pBar->SetPopuped(pDrop->GetIndex()));
        ASSERT_TRUE(pDrop->IsPopupOpen());
        CRect rcControl = pDrop->GetRect();
        pBar->ClientToScreen(&rcControl);
        std::vector<CRect> rects;
        const CQKVShadowManager::CShadowList& shadows = pCommandBars->GetPaintManager()->GetShadowManager()->GetShadows();
        for (POSITION pos = shadows.GetHeadPosition(); pos;)
        {
            CQKVShadowManager::CShadowWnd* pShadow = shadows.GetNext(pos);
            if (pShadow->m_pOwner == pDropped && pShadow->m_bForRect)
                rects.push_back(WindowRect(pShadow));
        }
        if (c.bCast)
        {
            // One shadow under the control and one to its right, as a popup's own.
            ASSERT_EQ(2u, rects.size());
            EXPECT_NE(rects.end(), std::find(rects.begin(), rects.end(),
                                             CRect(rcControl.left + a, rcControl.bottom, rcControl.right + a,
                                                   rcControl.bottom + a)));
            EXPECT_NE(rects.end(), std::find(rects.begin(), rects.end(),
                                             CRect(rcControl.right, rcControl.top + a, rcControl.right + a,
                                                   rcControl.bottom)));
        }
        else
        {
            EXPECT_TRUE(rects.empty());
        }
        pCommandBars->ClosePopups();
        pBar->SetTrackingMode(FALSE);
        cbtest::Pump(20);
    }
}

namespace
{
// What a tracked popup looked like while its loop ran; the popup is closed once it is seen.
struct TrackedLook
{
    CRect rcWindow;
    DWORD dwDirection = 0;
    BOOL bRightButton = FALSE, bNoUpdate = FALSE, bRecursive = FALSE, bFirstEnabled = FALSE;
};
TrackedLook s_look;

void CALLBACK LookAndClose(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(NULL, idEvent);
    CQKVPopupBar* pTop = dynamic_cast<CQKVPopupBar*>(QKVGetThreadMouseManager()->GetTopTracked());
    if (!pTop)
        return;
    pTop->GetWindowRect(&s_look.rcWindow);
    s_look.dwDirection = pTop->GetDirectionFlags();
    s_look.bRightButton = pTop->IsExecOnRButton();
    s_look.bNoUpdate = pTop->IsIgnoreUpdateHandler();
    s_look.bRecursive = pTop->IsRecursive();
    s_look.bFirstEnabled = pTop->GetControl(0)->GetEnabled();
    pTop->SetTrackingMode(FALSE);
}
} // namespace

TEST_F(PopupFixture, TrackingFlagsAlignTheMenuAndChooseItsBehaviour)
{
    const CPoint pt(300, 300);
    struct Case
    {
        const char* name;
        UINT nFlags;
        BOOL bRightToLeftOwner;
        DWORD dwDirection;
        BOOL bRightButton, bNoUpdate, bRecursive;
    } cases[] = {
        {"plain", 0, FALSE, 0, FALSE, FALSE, FALSE},
        {"right-aligned", QKV_TPM_RIGHTALIGN, FALSE, 0x1, FALSE, FALSE, FALSE},
        {"a right-to-left owner aligns right", 0, TRUE, 0x1, FALSE, FALSE, FALSE},
        {"bottom-aligned", QKV_TPM_BOTTOMALIGN, FALSE, 0x4, FALSE, FALSE, FALSE},
        {"bottom wins over right", QKV_TPM_BOTTOMALIGN | QKV_TPM_RIGHTALIGN, FALSE, 0x4, FALSE, FALSE, FALSE},
        {"the right button chooses", QKV_TPM_RIGHTBUTTON, FALSE, 0, TRUE, FALSE, FALSE},
        {"no notifications", QKV_TPM_NONOTIFY, FALSE, 0, FALSE, TRUE, FALSE},
        {"recursive", QKV_TPM_RECURSE, FALSE, 0, FALSE, FALSE, TRUE},
    };
    cbtest::CTestSite rtlOwner;
    ASSERT_TRUE(rtlOwner.CreateSite(CRect(500, 40, 600, 140), FALSE));
    rtlOwner.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An item without a handler: the update disables it unless the menu asks for no notifications.
        CQKVPopupBar* pPopup = MakePopup(2, 4600);
        s_look = TrackedLook();
        ::SetTimer(NULL, 0, 30, &LookAndClose);
        CWnd* pOwner = c.bRightToLeftOwner ? (CWnd*)&rtlOwner : (CWnd*)&site;
        EXPECT_TRUE(CQKVCommandBars::TrackPopupBar(pPopup, c.nFlags, pt.x, pt.y, pOwner));
        EXPECT_EQ(c.dwDirection, s_look.dwDirection);
        EXPECT_EQ(c.bRightButton, s_look.bRightButton);
        EXPECT_EQ(c.bNoUpdate, s_look.bNoUpdate);
        EXPECT_EQ(c.bRecursive, s_look.bRecursive);
        EXPECT_EQ(c.bNoUpdate, s_look.bFirstEnabled) << "the command-state update runs unless told not to";
        // Opening to the left ends at the point; opening upwards ends there too.
        EXPECT_EQ(pt.x, (c.dwDirection & 0x1) ? s_look.rcWindow.right : s_look.rcWindow.left);
        EXPECT_EQ(pt.y, (c.dwDirection & 0x4) ? s_look.rcWindow.bottom : s_look.rcWindow.top);
        pPopup->InternalRelease();
    }
}

TEST_F(PopupFixture, TheButtonReleaseThatFollowsAPopupsOpeningIsSwallowedOnce)
{
    // The release of the click that opened a menu must not close it again: the mouse hook eats the next
    // left-button release once (a press in between gives up on it).
    struct CReleaseCounter : CWnd
    {
        int nReleases = 0;
        virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
        {
            nReleases += message == WM_LBUTTONUP ? 1 : 0;
            return CWnd::OnWndMsg(message, wParam, lParam, pResult);
        }
    } target;
    ASSERT_TRUE(wndtest::CreateShownPopup(&target, CRect(600, 400, 700, 480)));
    ::SetCursorPos(650, 440);
    cbtest::Pump(50);
    ASSERT_EQ(target.m_hWnd, ::WindowFromPoint(CPoint(650, 440)));
    auto send = [](DWORD dwFlags) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = dwFlags;
        ::SendInput(1, &input, sizeof(INPUT));
    };
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    struct Case
    {
        BOOL bPressFirst;
        int nReleasesSeen;
    } cases[] = {{FALSE, 0}, {TRUE, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bPressFirst);
        target.nReleases = 0;
        pMouseManager->IgnoreLButtonUp();
        if (c.bPressFirst)
            send(MOUSEEVENTF_LEFTDOWN);
        send(MOUSEEVENTF_LEFTUP);
        cbtest::Pump(10000, [&] { return !pMouseManager->IsIgnoreLButtonUp() && (!c.bPressFirst || target.nReleases); });
        cbtest::Pump(50);
        EXPECT_FALSE(pMouseManager->IsIgnoreLButtonUp());
        EXPECT_EQ(c.nReleasesSeen, target.nReleases);
        // The flag served once: the next release goes through.
        send(MOUSEEVENTF_LEFTUP);
        cbtest::Pump(10000, [&] { return target.nReleases > c.nReleasesSeen; });
        EXPECT_EQ(c.nReleasesSeen + 1, target.nReleases);
    }
}

// A hidden command that runs counts as used from then on: the personalised menus show it and the layout is
// to be saved again; a command that was not hidden changes nothing.
TEST_F(PopupFixture, AHiddenCommandThatRunsShowsFromThenOn)
{
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    pOptions->bAlwaysShowFullMenus = FALSE;
    pOptions->m_mapHiddenCommands.SetAt(2001, TRUE);
    pOptions->bDirtyState = FALSE;
    pCommandBars->NoteCommandUsed(2000);
    EXPECT_FALSE(pOptions->bDirtyState) << "not hidden: nothing to note";
    EXPECT_FALSE(pOptions->m_mapUsedCommands.Contains(2000));

    CQKVPopupBar* pPopup = MakePopup(3);
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    EXPECT_FALSE(pPopup->GetControl(1)->IsVisible());
    pCommandBars->ClosePopups();
    pCommandBars->NoteCommandUsed(2001);
    EXPECT_TRUE(pOptions->m_mapUsedCommands.Contains(2001));
    EXPECT_TRUE(pOptions->bDirtyState);
    EXPECT_FALSE(pCommandBars->IsCommandHidden(2001));
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    EXPECT_TRUE(pPopup->GetControl(1)->IsVisible()) << "shown from then on";
    EXPECT_FALSE(pPopup->HasHiddenControls());
    pCommandBars->ClosePopups();
    pPopup->InternalRelease();
}

// The mouse hook hands a move on to the open menus once: the same position reported again is dropped.
TEST_F(PopupFixture, TheMouseHookDropsAMoveReportedAgainAtTheSamePlace)
{
    CQKVPopupBar* pPopup = MakePopup(2);
    ASSERT_TRUE(pPopup->PopupAt(200, 150));
    MOUSEHOOKSTRUCT info = {};
    info.pt = CPoint(WindowRect(pPopup).right + 40, WindowRect(pPopup).bottom + 40);
    // A menu item selected with the mouse loses the selection to a move outside every menu.
    pPopup->SetSelected(0, FALSE);
    QKVMouseHookProc(HC_ACTION, WM_MOUSEMOVE, (LPARAM)&info);
    EXPECT_EQ(-1, pPopup->GetSelectedIndex()) << "the first report reaches the menu";
    pPopup->SetSelected(0, FALSE);
    EXPECT_EQ(1, QKVMouseHookProc(HC_ACTION, WM_MOUSEMOVE, (LPARAM)&info)) << "eaten";
    EXPECT_EQ(0, pPopup->GetSelectedIndex()) << "the second does not";
    info.pt.x++;
    QKVMouseHookProc(HC_ACTION, WM_MOUSEMOVE, (LPARAM)&info);
    EXPECT_EQ(-1, pPopup->GetSelectedIndex()) << "a new place does";
    pCommandBars->ClosePopups();
    pPopup->InternalRelease();
}

// The application losing its activation closes the open menus, whichever window of the thread is told.
TEST_F(PopupFixture, TheApplicationLosingActivationClosesTheMenus)
{
    CWnd other;
    ASSERT_TRUE(wndtest::CreateShownPopup(&other, CRect(700, 500, 760, 540)));
    for (BOOL bActive : {TRUE, FALSE})
    {
        CQKVPopupBar* pPopup = MakePopup(2);
        ASSERT_TRUE(pPopup->PopupAt(200, 150));
        other.SendMessage(WM_ACTIVATEAPP, bActive, 0);
        EXPECT_EQ(bActive, QKVGetThreadMouseManager()->IsTrackedBar(pPopup)) << bActive;
        pCommandBars->ClosePopups();
        pPopup->InternalRelease();
    }
}

namespace
{
// A menu of one command and a submenu item whose menu holds a used and an unused command.
struct MenuWithSubmenu
{
    CQKVPopupBar* pMenu;
    CQKVControlPopup* pItem;
    CQKVPopupBar* pSubmenu;

    explicit MenuWithSubmenu(CQKVPopupBar* pPopup) : pMenu(pPopup)
    {
        pItem = dynamic_cast<CQKVControlPopup*>(pMenu->GetControls()->Add(qkvControlTypePopup, 0));
        pItem->SetCaption(_T("More"));
        pSubmenu = dynamic_cast<CQKVPopupBar*>(pItem->GetCommandBar());
        pSubmenu->GetControls()->Add(qkvControlTypeButton, 2100)->SetCaption(_T("Used"));
        pSubmenu->GetControls()->Add(qkvControlTypeButton, 2101)->SetCaption(_T("Unused"));
    }
    ~MenuWithSubmenu() { pMenu->InternalRelease(); }
};
} // namespace

// A control selected with the mouse opens its popup when the mouse rests (timer 112223); selecting it again
// does not start the wait anew, and a selection from the keyboard starts none.
TEST_F(PopupFixture, RestingOnAnItemSelectedWithTheMouseOpensItsSubmenu)
{
    MenuWithSubmenu m(MakePopup(1));
    ASSERT_TRUE(m.pMenu->PopupAt(200, 150));
    HWND hMenu = m.pMenu->m_hWnd;
    auto waiting = [hMenu] { return ::KillTimer(hMenu, QKV_TID_HOVER) != FALSE; };
    int nItem = m.pItem->GetIndex();
    m.pMenu->SetSelected(nItem, FALSE);
    EXPECT_TRUE(waiting()) << "a mouse selection waits";
    m.pMenu->SetSelected(nItem, FALSE);
    EXPECT_FALSE(waiting()) << "the same selection again does not wait anew";
    m.pMenu->SetSelected(-1);
    m.pMenu->SetSelected(nItem, TRUE);
    EXPECT_FALSE(waiting()) << "a keyboard selection never waits";

    m.pMenu->SetSelected(-1);
    m.pMenu->SetSelected(nItem, FALSE);
    EXPECT_FALSE(m.pItem->IsPopupOpen());
    m.pMenu->SendMessage(WM_TIMER, QKV_TID_HOVER);
    EXPECT_TRUE(m.pItem->IsPopupOpen()) << "the rest opens the submenu";
    EXPECT_FALSE(waiting()) << "once";
    pCommandBars->ClosePopups();
}

// An open submenu that hides its unused commands expands when the mouse has rested on its item (timer
// 112224); with the mouse elsewhere it stays as it is.
TEST_F(PopupFixture, AnOpenSubmenuExpandsWhileTheMouseRestsOnItsItem)
{
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    pOptions->bAlwaysShowFullMenus = FALSE;
    pOptions->bShowFullAfterDelay = TRUE;
    pOptions->m_mapHiddenCommands.SetAt(2101, TRUE);
    MenuWithSubmenu m(MakePopup(1));
    ASSERT_TRUE(m.pMenu->PopupAt(200, 150));
    for (BOOL bOver : {FALSE, TRUE})
    {
        SCOPED_TRACE(bOver ? "over the item" : "elsewhere");
        ASSERT_TRUE(m.pMenu->SetPopuped(m.pItem->GetIndex()));
        ASSERT_TRUE(m.pSubmenu->HasHiddenControls());
        EXPECT_TRUE(::KillTimer(m.pMenu->m_hWnd, QKV_TID_EXPAND)) << "opening starts the wait";
        CRect rcItem = m.pItem->GetRect();
        m.pMenu->ClientToScreen(&rcItem);
        CPoint pt = bOver ? rcItem.CenterPoint() : CPoint(rcItem.right + 400, rcItem.bottom + 300);
        ::SetCursorPos(pt.x, pt.y);
        m.pMenu->SendMessage(WM_TIMER, QKV_TID_EXPAND);
        EXPECT_EQ(bOver, m.pSubmenu->IsExpanded());
        EXPECT_EQ(bOver, m.pSubmenu->GetControl(1)->IsVisible());
        m.pMenu->SetPopuped(-1);
    }
    pCommandBars->ClosePopups();
}
