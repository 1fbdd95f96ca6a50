// The native look: the visual style's tool-bar button states, and the default look whenever visual
// styles are off.
#include <gtest/gtest.h>

#include "common/QKVWinThemeWrapper.h"
#include "commandbars/QKVNativeXPTheme.h"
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

TEST(NativeXPTheme, ToolBarButtonStatesOfTheVisualStyle)
{
    // The prefix's visual style is active, with a tool-bar and a rebar class.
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
