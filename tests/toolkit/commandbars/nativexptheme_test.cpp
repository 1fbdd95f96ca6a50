// The native look: the visual style's tool-bar button states, and the default look whenever visual
// styles are off.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/QKVWinThemeWrapper.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/themes/QKVNativeXPTheme.h"
#include "commandbars/commandbars_test_support.h"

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
