// The native look: the visual style's tool-bar button states, and the default look whenever visual
// styles are off.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/QKVDCGuards.h"
#include "common/QKVWinThemeWrapper.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/themes/QKVNativeXPTheme.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/test_resource.h"

namespace
{
const COLORREF kBack = RGB(1, 2, 3);

bool SamePicture(wndtest::Dib& a, wndtest::Dib& b)
{
    for (int i = 0; i < a.cx * a.cy; i++)
        if (a.pBits[i] != b.pBits[i])
            return false;
    return true;
}

// The pixels of a and b that differ, outside rcSkip and inside it.
std::pair<int, int> DifferentPixels(const wndtest::Dib& a, const wndtest::Dib& b, CRect rcSkip)
{
    std::pair<int, int> n(0, 0);
    for (int y = 0; y < a.cy; y++)
        for (int x = 0; x < a.cx; x++)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                (rcSkip.PtInRect(CPoint(x, y)) ? n.second : n.first)++;
    return n;
}
} // namespace

TEST(NativeXPTheme, WithoutVisualStylesEveryDrawingIsTheDefaultLook)
{
    CQKVWinThemeWrapper::CSharedData noStyles(NULL, MAKELONG(0, 5));
    CQKVWinThemeWrapper::CSharedData* pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&noStyles);
    CQKVNativeXPTheme* pNative = new CQKVNativeXPTheme();
    pNative->RefreshMetrics();
    CQKVDefaultTheme* pDefault = new CQKVDefaultTheme();
    pDefault->m_nPopupTextColor = COLOR_MENUTEXT;
    pDefault->m_bFullRowPopupHighlight = TRUE;
    pDefault->RefreshMetrics();
    EXPECT_FALSE(pNative->IsThemed());
    EXPECT_EQ(3, pNative->GetCurrentTheme());
    struct Case
    {
        int nSelected, nPressed, nEnabled, nChecked, nPopuped, nType, nPosition;
    } cases[] = {{1, 0, 1, 0, 0, qkvBarTypeNormal, qkvBarTop}, {1, 1, 1, 0, 0, qkvBarTypeNormal, qkvBarTop},
                 {0, 0, 1, 1, 0, qkvBarTypeNormal, qkvBarTop}, {1, 0, 1, 0, 0, qkvBarTypePopup, qkvBarPopup},
                 {0, 0, 0, 1, 0, qkvBarTypeNormal, qkvBarLeft}};
    for (const Case& c : cases)
    {
        wndtest::Dib native(24, 24, kBack), classic(24, 24, kBack);
        pNative->DrawRectangle(&native.dc, CRect(0, 0, 24, 24), c.nSelected, c.nPressed, c.nEnabled, c.nChecked,
                               c.nPopuped, c.nType, c.nPosition);
        pDefault->DrawRectangle(&classic.dc, CRect(0, 0, 24, 24), c.nSelected, c.nPressed, c.nEnabled, c.nChecked,
                                c.nPopuped, c.nType, c.nPosition);
        ::GdiFlush();
        EXPECT_TRUE(SamePicture(native, classic)) << "case " << (&c - cases);
    }
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    EXPECT_EQ(pDefault->GetPopupBarGripperWidth(pPopup), pNative->GetPopupBarGripperWidth(pPopup));
    pPopup->InternalRelease();
    pDefault->InternalRelease();
    pNative->InternalRelease();
    CQKVWinThemeWrapper::SetSharedDataOverride(pOld);
}

// The style's classes are opened for the main window: refreshed without one the look is the default one, even
// with visual styles on, and a refresh after the main window has gone closes them again.
TEST(NativeXPTheme, StyleClassesBelongToTheMainWindow)
{
    CQKVNativeXPTheme* pNative = new CQKVNativeXPTheme();
    CQKVDefaultTheme* pDefault = new CQKVDefaultTheme();
    pDefault->RefreshMetrics();
    const struct
    {
        bool bMainWnd;
        BOOL bThemed;
    } cases[] = {{false, FALSE}, {true, TRUE}, {false, FALSE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bMainWnd ? "with a main window" : "without a main window");
        std::unique_ptr<cbtest::CScopedMainWnd> pMain(c.bMainWnd ? new cbtest::CScopedMainWnd() : nullptr);
        pNative->RefreshMetrics();
        EXPECT_EQ(c.bThemed, pNative->IsThemed());
        // A hot tool-bar button.
        wndtest::Dib native(24, 24, kBack), classic(24, 24, kBack);
        pNative->DrawRectangle(&native.dc, CRect(0, 0, 24, 24), 1, 0, 1, 0, 0, qkvBarTypeNormal, qkvBarTop);
        pDefault->DrawRectangle(&classic.dc, CRect(0, 0, 24, 24), 1, 0, 1, 0, 0, qkvBarTypeNormal, qkvBarTop);
        ::GdiFlush();
        EXPECT_EQ(!c.bThemed, SamePicture(native, classic));
    }
    pDefault->InternalRelease();
    pNative->InternalRelease();
}

TEST(NativeXPTheme, ToolBarButtonStatesOfTheVisualStyle)
{
    // The prefix's visual style is active, with a tool-bar and a rebar class.
    cbtest::CScopedMainWnd main;
    CQKVNativeXPTheme* pTheme = new CQKVNativeXPTheme();
    pTheme->RefreshMetrics();
    ASSERT_TRUE(pTheme->IsThemed());
    struct Case
    {
        int nSelected, nPressed, nEnabled, nChecked, nPopuped;
        int nState;   // of the style's tool-bar button
    } cases[] = {
        {0, 0, 1, 0, 0, 1}, {1, 0, 1, 0, 0, 2}, {1, 1, 1, 0, 0, 3}, {0, 2, 1, 0, 0, 3}, {0, 0, 1, 0, 1, 3},
        {0, 0, 1, 1, 0, 5}, {1, 0, 1, 1, 0, 6}, {0, 0, 1, 2, 0, 1}, {0, 0, 0, 0, 0, 4}, {0, 0, 0, 1, 0, 3},
    };
    for (const Case& c : cases)
    {
        wndtest::Dib drawn(24, 24, kBack), style(24, 24, kBack);
        pTheme->DrawRectangle(&drawn.dc, CRect(0, 0, 24, 24), c.nSelected, c.nPressed, c.nEnabled, c.nChecked,
                              c.nPopuped, qkvBarTypeNormal, qkvBarTop);
        pTheme->m_themeToolbar.DrawThemeBackground(style.dc.GetSafeHdc(), 1, c.nState, CRect(0, 0, 24, 24), NULL);
        ::GdiFlush();
        EXPECT_TRUE(SamePicture(drawn, style)) << "case " << (&c - cases);
    }
    // The style's menus are themed: the icon column is 3 pixels wider than the default look's.
    ASSERT_TRUE(pTheme->IsMenuThemed());
    CQKVDefaultTheme* pDefault = new CQKVDefaultTheme();
    pDefault->RefreshMetrics();
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    EXPECT_EQ(pDefault->GetPopupBarGripperWidth(pPopup) + 3, pTheme->GetPopupBarGripperWidth(pPopup));
    pPopup->InternalRelease();
    pDefault->InternalRelease();

    // A flat menu bar's popup button is highlighted while hot.
    CQKVMenuBar* pMenuBar = new CQKVMenuBar();
    pTheme->m_bFlatMenuBar = TRUE;
    CQKVControl* pFile = pMenuBar->GetControls()->Add(qkvControlTypePopup, 0);
    pFile->SetRect(CRect(2, 2, 40, 20));
    EXPECT_EQ(pTheme->GetColor(COLOR_BTNTEXT), pTheme->GetControlTextColor(pFile));
    pFile->SetSelected(TRUE);
    EXPECT_EQ(pTheme->GetColor(COLOR_HIGHLIGHTTEXT), pTheme->GetControlTextColor(pFile));
    wndtest::Dib dib(50, 30, kBack);
    pTheme->DrawControlEntry(&dib.dc, pFile);
    ::GdiFlush();
    EXPECT_EQ(pTheme->GetColor(COLOR_HIGHLIGHT), dib.Pixel(20, 10));
    pMenuBar->InternalRelease();
    pTheme->InternalRelease();
}

TEST(NativeXPTheme, SpinEditAndComboPartsComeFromTheirStyleClasses)
{
    cbtest::CScopedMainWnd main;
    CQKVNativeXPTheme* pTheme = new CQKVNativeXPTheme();
    pTheme->RefreshMetrics();
    ASSERT_TRUE(pTheme->IsThemed());
    ASSERT_TRUE(pTheme->m_themeSpin.IsAppThemed() && pTheme->m_themeComboBox.IsAppThemed());
    CQKVToolBar* pBar = new CQKVToolBar();
    CQKVControlEdit* pEdit = dynamic_cast<CQKVControlEdit*>(pBar->GetControls()->Add(qkvControlTypeEdit, 1));
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetShowSpinButtons(TRUE);
    pEdit->SetRect(CRect(0, 0, 60, 22));
    CRect rcSpin = pEdit->GetSpinButtonsRect();
    CRect rcUp(rcSpin.left, rcSpin.top, rcSpin.right, rcSpin.CenterPoint().y);
    CRect rcDown(rcSpin.left, rcUp.bottom, rcSpin.right, rcSpin.bottom);
    const CRect rcField(0, 0, 60, 22), rcButton(44, 0, 60, 22);
    HDC hRef = NULL;
    auto spin = [&](int nUp, int nDown) {
        pTheme->m_themeSpin.DrawThemeBackground(hRef, 1, nUp, rcUp, NULL);
        pTheme->m_themeSpin.DrawThemeBackground(hRef, 2, nDown, rcDown, NULL);
    };
    auto frame = [&](int nState) {
        COLORREF clr;
        ASSERT_TRUE(SUCCEEDED(pTheme->m_themeComboBox.GetThemeColor(1, nState, 3801, &clr)));
        CDC::FromHandle(hRef)->Draw3dRect(rcField, clr, clr);
    };
    auto button = [&](int nState) {
        pTheme->m_themeComboBox.DrawThemeBackground(hRef, 1, nState, CRect(42, 1, 59, 21), NULL);
    };
    struct Case
    {
        const char* pszName;
        int nEnabled, nSelected, nPressed;
        std::function<void(CDC*)> draw;   // the theme's drawing with the control in those states
        std::function<void()> style;      // the style's parts it must match
    } cases[] = {
        {"spin idle", 1, 0, 0, [&](CDC* pDC) { pTheme->DrawControlEditSpin(pDC, pEdit); }, [&] { spin(1, 1); }},
        {"spin selected", 1, 1, 0, [&](CDC* pDC) { pTheme->DrawControlEditSpin(pDC, pEdit); }, [&] { spin(1, 1); }},
        {"spin up hot", 1, 4, 0, [&](CDC* pDC) { pTheme->DrawControlEditSpin(pDC, pEdit); }, [&] { spin(2, 1); }},
        {"spin down hot", 1, 5, 0, [&](CDC* pDC) { pTheme->DrawControlEditSpin(pDC, pEdit); }, [&] { spin(1, 2); }},
        {"spin up pressed", 1, 4, 4, [&](CDC* pDC) { pTheme->DrawControlEditSpin(pDC, pEdit); }, [&] { spin(3, 1); }},
        {"spin down pressed", 1, 5, 5, [&](CDC* pDC) { pTheme->DrawControlEditSpin(pDC, pEdit); }, [&] { spin(1, 3); }},
        {"spin pressed, mouse away", 1, 0, 4, [&](CDC* pDC) { pTheme->DrawControlEditSpin(pDC, pEdit); },
         [&] { spin(1, 1); }},
        {"spin disabled", 0, 4, 0, [&](CDC* pDC) { pTheme->DrawControlEditSpin(pDC, pEdit); }, [&] { spin(4, 4); }},
        {"edit frame", 1, 0, 0, [&](CDC* pDC) { pTheme->DrawControlEditFrame(pDC, rcField, TRUE, FALSE); },
         [&] { frame(1); }},
        {"edit frame disabled", 0, 0, 0, [&](CDC* pDC) { pTheme->DrawControlEditFrame(pDC, rcField, FALSE, TRUE); },
         [&] { frame(4); }},
        {"combo button", 1, 0, 0,
         [&](CDC* pDC) { pTheme->DrawControlComboButton(pDC, rcButton, TRUE, FALSE, FALSE); }, [&] { button(1); }},
        {"combo button hot", 1, 1, 0,
         [&](CDC* pDC) { pTheme->DrawControlComboButton(pDC, rcButton, TRUE, TRUE, FALSE); }, [&] { button(2); }},
        {"combo button dropped", 1, 1, 0,
         [&](CDC* pDC) { pTheme->DrawControlComboButton(pDC, rcButton, TRUE, TRUE, TRUE); }, [&] { button(3); }},
        {"combo button disabled", 0, 0, 0,
         [&](CDC* pDC) { pTheme->DrawControlComboButton(pDC, rcButton, FALSE, FALSE, FALSE); }, [&] { button(4); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        pEdit->SetEnabled(c.nEnabled);
        pEdit->SetSelected(c.nSelected);
        pEdit->SetPressed(c.nPressed);
        wndtest::Dib drawn(60, 22, kBack), style(60, 22, kBack);
        c.draw(&drawn.dc);
        hRef = style.dc.GetSafeHdc();
        c.style();
        ::GdiFlush();
        EXPECT_TRUE(SamePicture(drawn, style));
    }
    // The states are told apart by the style: the rows above could not pass with one picture for all.
    wndtest::Dib idle(60, 22, kBack), hot(60, 22, kBack), pressed(60, 22, kBack);
    hRef = idle.dc.GetSafeHdc();
    spin(1, 1);
    hRef = hot.dc.GetSafeHdc();
    spin(2, 1);
    hRef = pressed.dc.GetSafeHdc();
    spin(3, 1);
    ::GdiFlush();
    EXPECT_FALSE(SamePicture(idle, hot));
    EXPECT_FALSE(SamePicture(hot, pressed));
    pBar->InternalRelease();
    pTheme->InternalRelease();
}

// With the style on, bars are the style's parts: a popup its menu borders and background, its icon gutter and
// separator; a docked bar a rebar band, at the top over the rebar picture of its dock bar; a floating bar the
// tool bar's background inside the small frame's edges, under the small caption with its title; a tool bar's
// separator the tool bar's separator part.
TEST(NativeXPTheme, BarsGrippersAndSeparatorsAreTheStylesParts)
{
    cbtest::CScopedMainWnd main;
    CQKVPaintManager::SetTheme(3);
    CQKVNativeXPTheme* pTheme = dynamic_cast<CQKVNativeXPTheme*>(CQKVPaintManager::GetGlobal());
    ASSERT_TRUE(pTheme && pTheme->IsThemed() && pTheme->IsMenuThemed());
    cbtest::CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 420)));
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    CQKVMenuBar* pMenuBar = pCommandBars->SetMenu(_T("Menu Bar"), IDR_TEST_MENU);
    CQKVToolBar* pTop = pCommandBars->AddToolBar(_T("Top"), qkvBarTop);
    CQKVToolBar* pLeft = pCommandBars->AddToolBar(_T("Left"), qkvBarLeft);
    CQKVToolBar* pFloat = pCommandBars->AddToolBar(_T("Floating"), qkvBarTop);
    ASSERT_TRUE(pMenuBar && pTop && pLeft && pFloat);
    for (CQKVToolBar* pBar : {pTop, pLeft, pFloat})
        ASSERT_TRUE(pBar->LoadToolBar(IDR_TEST_TOOLBAR));
    site.Layout();
    pCommandBars->FloatCommandBar(pFloat);
    pFloat->OnRecalcLayout();
    ASSERT_EQ(qkvBarFloating, pFloat->GetPosition());
    pMenuBar->SetTrackingMode(TRUE, FALSE, TRUE);
    pMenuBar->SetPopuped(0, TRUE);
    CQKVControlPopup* pFile = dynamic_cast<CQKVControlPopup*>(pMenuBar->GetControl(0));
    CQKVPopupBar* pPopup = pFile ? dynamic_cast<CQKVPopupBar*>(pFile->GetCommandBar()) : NULL;
    ASSERT_TRUE(pPopup && pPopup->GetSafeHwnd());

    auto client = [](CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetClientRect(&rc);
        return rc;
    };
    const int G = pTheme->GetPopupBarGripperWidth(pPopup);
    CQKVControl* pExit = pPopup->GetControls()->GetAt(2); // begins a group
    CQKVControl* pOpen = pTop->GetControls()->GetAt(1);
    ASSERT_TRUE(pExit && pOpen && !pExit->GetWrap() && !pOpen->GetWrap());
    const CRect rcExit = pExit->GetRect(), rcOpen = pOpen->GetRect(), rcRow = pOpen->GetRowRect();
    int c;
    {
        wndtest::Dib dib(4, 4);
        CQKVFontDC font(&dib.dc, pTheme->GetSmCaptionFont());
        c = QKVMax((int)dib.dc.GetTextExtent(_T(" "), 1).cy, 15);
    }
    const CRect rcFloat = client(pFloat);
    const CRect rcTitle(5, 3, rcFloat.right - 2 * (c + 3) + 3, c + 3);

    CDC* pRef = NULL;
    HDC hRef = NULL;
    auto band = [&](CQKVCommandBar* pBar)
    {
        CRect rc = client(pBar);
        pTheme->m_themeRebar.DrawThemeBackground(hRef, 3, 0, rc, NULL);
        if (!pTheme->IsFlatToolBar(pBar))
            pRef->Draw3dRect(rc, pTheme->m_clrEdgeHighLightColor, pTheme->m_clrEdgeShadowColor);
    };
    struct Case
    {
        const char* pszName;
        CQKVCommandBar* pBar; // of the picture's size
        std::function<void(CDC*)> draw;
        std::function<void()> style;
        CRect rcText; // where a title is written over the parts
    } cases[] = {
        {"popup", pPopup, [&](CDC* pDC) { pTheme->FillCommandBarEntry(pDC, pPopup); },
         [&]
         {
             CRect rc = client(pPopup);
             pTheme->m_themeMenu.DrawThemeBackground(hRef, 10, 0, rc, NULL);
             rc.DeflateRect(3, 3);
             pTheme->m_themeMenu.DrawThemeBackground(hRef, 9, 0, rc, NULL);
         }},
        {"popup gutter", pPopup,
         [&](CDC* pDC) { EXPECT_EQ(CSize(0, 0), pTheme->DrawCommandBarGripper(pDC, pPopup, TRUE)); },
         [&]
         {
             CRect rc = client(pPopup);
             rc.DeflateRect(3, 3);
             rc.right = rc.left + G;
             pTheme->m_themeMenu.DrawThemeBackground(hRef, 13, 0, rc, NULL);
         }},
        {"popup separator", pPopup, [&](CDC* pDC) { pTheme->DrawCommandBarSeparator(pDC, pPopup, pExit, TRUE); },
         [&]
         {
             CRect rc(G + rcExit.left, rcExit.top - 8, rcExit.right, rcExit.top - 2);
             pTheme->m_themeMenu.DrawThemeBackground(hRef, 15, 0, rc, NULL);
         }},
        {"docked at the left", pLeft, [&](CDC* pDC) { pTheme->FillCommandBarEntry(pDC, pLeft); },
         [&]
         {
             pRef->FillSolidRect(client(pLeft), pTheme->GetColor(COLOR_3DFACE));
             band(pLeft);
         }},
        {"docked at the top", pTop, [&](CDC* pDC) { pTheme->FillCommandBarEntry(pDC, pTop); },
         [&]
         {
             CRect rcDock;
             pTop->GetParent()->GetWindowRect(&rcDock);
             pTop->ScreenToClient(&rcDock);
             CRect rc = client(pTop);
             pTheme->m_themeRebar.DrawThemeBackground(hRef, 0, 0, rcDock, rc);
             band(pTop);
         }},
        {"tool-bar separator", pTop, [&](CDC* pDC) { pTheme->DrawCommandBarSeparator(pDC, pTop, pOpen, TRUE); },
         [&]
         {
             CRect rc(rcOpen.left - 6, rcRow.top, rcOpen.left, rcRow.bottom);
             pTheme->m_themeToolbar.DrawThemeBackground(hRef, 5, 0, rc, NULL);
         }},
        {"floating", pFloat, [&](CDC* pDC) { pTheme->FillCommandBarEntry(pDC, pFloat); },
         [&]
         {
             const CRect& rc = rcFloat;
             pRef->FillSolidRect(rc, pTheme->GetColor(COLOR_3DFACE));
             pTheme->m_themeToolbar.DrawThemeBackground(hRef, 0, 0, rc, NULL);
             pTheme->m_themeWindow.DrawThemeBackground(hRef, 10, 1, CRect(0, 0, 3, rc.bottom), NULL);
             pTheme->m_themeWindow.DrawThemeBackground(hRef, 11, 1, CRect(rc.right - 3, 0, rc.right, rc.bottom), NULL);
             pTheme->m_themeWindow.DrawThemeBackground(hRef, 12, 1, CRect(0, rc.bottom - 3, rc.right, rc.bottom), NULL);
         }},
        {"floating caption", pFloat,
         [&](CDC* pDC) { EXPECT_EQ(CSize(rcFloat.Width(), c), pTheme->DrawCommandBarGripper(pDC, pFloat, TRUE)); },
         [&] { pTheme->m_themeWindow.DrawThemeBackground(hRef, 2, 1, CRect(0, 0, rcFloat.right, c + 3), NULL); },
         rcTitle},
    };
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.pszName);
        CRect rc = client(cs.pBar);
        wndtest::Dib drawn(rc.Width(), rc.Height(), kBack), style(rc.Width(), rc.Height(), kBack);
        cs.draw(&drawn.dc);
        pRef = &style.dc;
        hRef = style.dc.GetSafeHdc();
        cs.style();
        ::GdiFlush();
        std::pair<int, int> nDifferent = DifferentPixels(drawn, style, cs.rcText);
        EXPECT_EQ(0, nDifferent.first);
        if (!cs.rcText.IsRectEmpty())
        {
            EXPECT_GT(nDifferent.second, 10) << "the title";
        }
        EXPECT_GT(drawn.Count(0, 0, rc.Width(), rc.Height(), [](COLORREF clr) { return clr != kBack; }), 0)
            << "something of the style is drawn";
    }
    pCommandBars->ClosePopups();
    CQKVPaintManager::SetTheme(0);
}
