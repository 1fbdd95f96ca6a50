// The Office 2007 and ribbon looks: colours read from the built-in blue style, text-colour tables, the
// ribbon font rules, which style image and state each control state draws, split-button states, the
// popup region and the expand button.
#include <gtest/gtest.h>

#include "common/QKVOffice2007Images.h"
#include "common/QKVShadowManager.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/themes/QKVRibbonTheme.h"
#include "commandbars/commandbars_test_support.h"

namespace
{
// Owns one reference to a theme: makes it, loads its metrics and releases it at the end of the
// scope, also when an assertion leaves the test early. Don't copy a Holder, as both copies would
// release the same theme.
template <class TTheme>
struct Holder
{
    TTheme* pTheme = new TTheme();
    Holder() { pTheme->RefreshMetrics(); }
    ~Holder() { pTheme->InternalRelease(); }
    TTheme* operator->() const { return pTheme; }
};

// The colour the pictures start with. A pixel that still has it counts as not drawn.
const COLORREF kBack = RGB(1, 2, 3);

// True when the picture of rc equals state nState of nCount of the image drawn the same way.
bool ShowsState(wndtest::Dib& dib, CRect rc, LPCTSTR lpszImage, int nState, int nCount, CRect rcMargins,
                BOOL bTransparent)
{
    // A missing image reads as a mismatch, so a misspelt name can't pass.
    CQKVOffice2007Image* pImage = QKVGetOffice2007Images()->GetImage(lpszImage);
    if (!pImage)
        return false;
    // The reference starts from the same background as the picture, so parts the image leaves open
    // compare equal.
    wndtest::Dib ref(dib.cx, dib.cy, kBack);
    pImage->DrawImageTransparent(&ref.dc, rc, pImage->GetSourceRect(nState, nCount), rcMargins,
                                 bTransparent ? RGB(255, 0, 255) : (COLORREF)-1);
    ::GdiFlush();
    // Unlike a check of a few corners, this compares the whole rectangle, so a wrong margin or a
    // stretched edge is noticed as well. rc has to lie inside the picture.
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            if (ref.Pixel(x, y) != dib.Pixel(x, y))
                return false;
    return true;
}
} // namespace

TEST(Office2007Theme, ColoursComeFromTheStyle)
{
    Holder<CQKVOffice2007Theme> theme;
    // Pairs of a colour index and the value the blue style gives it. The index is printed on
    // failure, since the values alone repeat: 43 and 54 share one colour.
    struct Case
    {
        int nIndex;
        COLORREF clr;
    } cases[] = {{43, RGB(101, 147, 207)}, {38, RGB(111, 157, 217)}, {54, RGB(101, 147, 207)},
                 {61, RGB(55, 100, 160)},  {12, RGB(164, 195, 235)}, {51, RGB(191, 219, 255)},
                 {52, RGB(111, 157, 217)}, {30, RGB(191, 219, 255)}, {39, RGB(154, 198, 255)},
                 {31, RGB(255, 231, 162)}, {32, RGB(255, 189, 105)}, {33, RGB(255, 171, 63)},
                 {50, RGB(251, 140, 60)},  {36, RGB(255, 189, 105)}, {37, RGB(255, 171, 63)},
                 {41, RGB(246, 246, 246)}, {44, RGB(0, 0, 0)},       {60, RGB(141, 141, 141)},
                 {56, RGB(221, 231, 238)}, {53, RGB(171, 193, 222)}};
    for (const Case& c : cases)
        EXPECT_EQ(c.clr, theme->GetColor(c.nIndex)) << c.nIndex;
    EXPECT_EQ(RGB(9, 32, 97), theme->m_clrStatusTextColor);
    EXPECT_EQ(RGB(227, 239, 255), theme->m_grcToolBar.clrLight.GetColor());
    EXPECT_FLOAT_EQ(0.75f, theme->m_grcToolBar.fGradientFactor);
    EXPECT_EQ(RGB(191, 219, 255), theme->m_grcDockBar.clrDark.GetColor());
    // The glyph's colour is compared with the open popup's and not with a number, because the rule
    // is that the two agree.
    EXPECT_EQ(theme->m_grcPopupOpen.clrDark.GetColor(), theme->m_grcExpandGlyph.clrDark.GetColor());
    EXPECT_EQ(RGB(21, 74, 147), theme->m_clrMessageBarText);
    EXPECT_EQ(RGB(55, 100, 160), theme->m_clrFloatingGripper.GetColor());
    EXPECT_EQ(5, theme->GetCurrentTheme());
    EXPECT_TRUE(theme->m_bThemedStatusBar);
    EXPECT_TRUE(theme->m_bTightCaptionSpacing);
    EXPECT_EQ(12, theme->GetProgressPaintManager()->m_cxChunk);
    EXPECT_EQ(21, theme->GetGalleryPaintManager()->m_cyPopupUp);
    EXPECT_EQ(RGB(236, 243, 251), theme->GetGalleryPaintManager()->m_clrItemSelected);

    // A frame paint manager is made once.
    CQKVFramePaintManager* pFrame = theme->CreateFramePaintManager();
    // The second call has to hand back the first object; a new one would lose whatever was set on
    // the first.
    EXPECT_EQ(pFrame, theme->CreateFramePaintManager());
    EXPECT_EQ(RGB(59, 90, 130), pFrame->m_clrFrameBorderActive[0]);
    // The plain theme leaves this off, while the ribbon theme made from the same style turns it
    // on.
    EXPECT_FALSE(pFrame->m_bFrameStatusBar);
}

TEST(Office2007Theme, TextColoursOfThemes5And6)
{
    // Both themes load the same style, so a difference between the two expected columns comes from
    // the themes' own rules.
    Holder<CQKVOffice2007Theme> office2007;
    Holder<CQKVRibbonTheme> ribbon;
    // The fields stand in the order of GetRectangleTextColor's arguments. A hot tool bar entry is
    // not listed; the hot rows are for menu bars and popups, where theme 5 stays black and theme 6
    // changes to its own blue shades.
    struct Case
    {
        int nSelected, nPressed, nEnabled, nChecked, nPopuped, nType;
        COLORREF clr5, clr6;
    } cases[] = {
        {0, 0, 1, 0, 0, qkvBarTypeMenuBar, RGB(0, 0, 0), RGB(0, 0, 0)},                   // idle menu bar item
        {1, 0, 1, 0, 0, qkvBarTypeMenuBar, RGB(0, 0, 0), RGB(21, 66, 139)},               // hot menu bar item
        {0, 0, 0, 0, 0, qkvBarTypeNormal, RGB(141, 141, 141), RGB(141, 141, 141)},        // disabled
        {0, 0, 1, 0, 0, qkvBarTypeNormal, RGB(0, 0, 0), RGB(21, 66, 139)},                // idle tool bar
        {0, 0, 1, 0, 0, qkvBarTypePopup, RGB(0, 0, 0), RGB(0, 21, 110)},                  // menu item
        {1, 0, 1, 0, 0, qkvBarTypePopup, RGB(0, 0, 0), RGB(0, 21, 110)},                  // selected item
        {0, 0, 0, 0, 0, qkvBarTypePopup, RGB(141, 141, 141), RGB(167, 167, 167)},         // disabled item
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.clr5, office2007->GetRectangleTextColor(c.nSelected, c.nPressed, c.nEnabled, c.nChecked,
                                                             c.nPopuped, c.nType, qkvBarTop))
            << "theme 5, case " << (&c - cases);
        EXPECT_EQ(c.clr6, ribbon->GetRectangleTextColor(c.nSelected, c.nPressed, c.nEnabled, c.nChecked, c.nPopuped,
                                                        c.nType, qkvBarTop))
            << "theme 6, case " << (&c - cases);
    }
}

TEST(RibbonTheme, StartUpLookAndStyleColours)
{
    Holder<CQKVRibbonTheme> theme;
    CQKVFramePaintManager* pFrame = theme->GetFramePaintManager();
    // GetFramePaintManager hands out what exists, so a null here would mean the theme had not made
    // it during start-up. The assertion stops before the pointer is used.
    ASSERT_NE(nullptr, pFrame) << "made with the theme";
    EXPECT_TRUE(pFrame->m_bFrameStatusBar);
    EXPECT_EQ(pFrame, theme->CreateFramePaintManager());
    EXPECT_EQ(RGB(141, 141, 141), theme->m_clrRibbonGrayText) << "the style has no grey-text key";
    EXPECT_EQ(RGB(21, 66, 139), theme->m_clrRibbonText);
    EXPECT_EQ(RGB(234, 242, 251), theme->m_clrEditTextNormal);
    EXPECT_EQ(RGB(21, 66, 139), theme->GetColor(46));
    EXPECT_EQ(RGB(0, 21, 110), theme->GetColor(45));
    EXPECT_EQ(RGB(134, 134, 134), theme->GetColor(43));
    EXPECT_EQ(RGB(250, 250, 250), theme->GetColor(41));
    EXPECT_EQ(RGB(233, 238, 238), theme->m_grcMenuGripper.clrDark.GetColor());
    EXPECT_EQ(6, theme->GetCurrentTheme());
    EXPECT_EQ(22, theme->m_nStatusBarMinHeight);
    EXPECT_EQ(26, theme->m_nSplitButtonPopupWidth);
    EXPECT_EQ(CRect(0, 0, 0, 1), theme->m_rcStatusBarBorder);
    EXPECT_FALSE(theme->m_bShowLabelIconColumn);
    EXPECT_EQ(1, theme->GetShadowManager()->GetShadowOptions());
    // A control without a bar is enough, as the back colour depends on the control's own state:
    // the style's edit colour while enabled, the face colour once disabled.
    CQKVControl control;
    EXPECT_EQ(RGB(234, 242, 251), theme->GetControlEditBackColor(&control));
    control.SetEnabled(FALSE);
    EXPECT_EQ(theme->GetColor(COLOR_3DFACE), theme->GetControlEditBackColor(&control));
}

TEST(RibbonTheme, FontSizesFollowTheMenuFont)
{
    // Static, because the function below is stored as a plain function pointer. A lambda converts
    // to one only without captures, and a static can be used without capturing it.
    static LONG s_nMenuHeight;
    // Stands between the theme and the system: the real call fills the metrics and then the menu
    // font's height alone is replaced, so the rest stays as the system reports it.
    QKVSystemParametersInfo = [](UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) -> BOOL {
        // A failed call returns before pvParam is read, as its contents would not be filled in.
        if (!::SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni))
            return FALSE;
        if (uiAction == SPI_GETNONCLIENTMETRICS)
            ((NONCLIENTMETRICS*)pvParam)->lfMenuFont.lfHeight = s_nMenuHeight;
        return TRUE;
    };
    // nFontHeight 0 follows the menu font, and another value replaces it: menu -12 with setting 16
    // gives the same 20 as menu -16. The small menu font -8 gives the same sizes as -12, so the
    // font doesn't shrink below 13. Text height, edit height and split width move along with it.
    struct Case
    {
        LONG nMenu;
        int nFontHeight;
        LONG lfHeight;
        int nText, nEdit, nSplit;
    } cases[] = {{-12, 0, 13, 22, 22, 12}, {-16, 0, 20, 30, 32, 15}, {-12, 16, 20, 30, 32, 15}, {-8, 0, 13, 22, 22, 12}};
    for (const Case& c : cases)
    {
        s_nMenuHeight = c.nMenu;
        // Made by hand and not through Holder, which would load the metrics before the font
        // setting is in place.
        CQKVRibbonTheme* pTheme = new CQKVRibbonTheme();
        pTheme->m_nFontHeight = c.nFontHeight;
        pTheme->RefreshMetrics();
        LOGFONT lf;
        pTheme->GetRegularFont()->GetLogFont(&lf);
        SCOPED_TRACE(::testing::Message() << "menu font " << c.nMenu << ", setting " << c.nFontHeight);
        EXPECT_EQ(c.lfHeight, lf.lfHeight);
        EXPECT_EQ(FW_NORMAL, lf.lfWeight);
        EXPECT_EQ(c.nText, pTheme->GetTextHeight());
        EXPECT_EQ(c.nEdit, pTheme->m_nEditHeight);
        EXPECT_EQ(c.nSplit, pTheme->m_nSplitButtonDropDownWidth);
        pTheme->InternalRelease();
    }
    // The hook is shared by the whole program, so the system function goes back for the themes
    // made in later tests.
    QKVSystemParametersInfo = &::SystemParametersInfoW;
}

TEST(RibbonTheme, ButtonStatesPickTheImageAndItsState)
{
    Holder<CQKVRibbonTheme> theme;
    // The image holds four states: 0 hot, 1 pushed, 2 checked or popup open, 3 checked and hot.
    // Pushed wins over checked. Height decides between the two images: 32 still takes the 22 one
    // and 33 takes the 50 one. A selection of 2 comes from the keyboard and shows even on a
    // disabled entry, where 1, the mouse, shows nothing.
    struct Case
    {
        int nSelected, nPressed, nEnabled, nChecked, nPopuped, nHeight;
        LPCTSTR lpszImage;   // NULL: nothing drawn
        int nState;
    } cases[] = {
        {1, 0, 1, 0, 0, 22, _T("TOOLBARBUTTONS22"), 0},    // hot
        {1, 0, 1, 0, 0, 32, _T("TOOLBARBUTTONS22"), 0},
        {1, 0, 1, 0, 0, 33, _T("TOOLBARBUTTONS50"), 0},
        {1, 1, 1, 0, 0, 22, _T("TOOLBARBUTTONS22"), 1},    // pushed
        {0, 2, 1, 0, 0, 22, _T("TOOLBARBUTTONS22"), 1},    // pushed through the keyboard
        {0, 0, 1, 0, 1, 22, _T("TOOLBARBUTTONS22"), 2},    // popup open
        {0, 0, 1, 1, 0, 22, _T("TOOLBARBUTTONS22"), 2},    // checked
        {1, 0, 1, 1, 0, 22, _T("TOOLBARBUTTONS22"), 3},    // checked and hot
        {1, 1, 1, 1, 0, 22, _T("TOOLBARBUTTONS22"), 1},    // checked and pushed
        {2, 0, 0, 0, 0, 22, _T("TOOLBARBUTTONS22"), 0},    // disabled, keyboard-selected
        {1, 0, 0, 0, 0, 22, NULL, 0},                      // disabled, hot by the mouse
        {0, 0, 1, 0, 0, 22, NULL, 0},                      // idle
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        CRect rc(0, 0, 40, c.nHeight);
        // Higher than the tallest case, so that one size serves all heights and leaves background
        // below the button.
        wndtest::Dib dib(40, 60, kBack);
        theme->DrawRectangle(&dib.dc, rc, c.nSelected, c.nPressed, c.nEnabled, c.nChecked, c.nPopuped,
                             qkvBarTypeNormal, qkvBarTop);
        ::GdiFlush();
        // With nothing to draw there is no image to compare with, so the middle pixel has to keep
        // the background.
        if (!c.lpszImage)
            EXPECT_EQ(kBack, dib.Pixel(20, c.nHeight / 2));
        else
            EXPECT_TRUE(ShowsState(dib, rc, c.lpszImage, c.nState, 4, CRect(8, 8, 8, 8), FALSE));
    }

    // Menu items.
    struct MenuCase
    {
        int nSelected, nEnabled, nChecked, nHeight;
        LPCTSTR lpszImage;
        int nState, nCount;
    } items[] = {
        {1, 1, 0, 22, _T("MENUSELECTEDITEM22"), 0, 1},
        {1, 1, 0, 33, _T("MENUSELECTEDITEM54"), 0, 1},
        {2, 0, 0, 22, _T("MENUSELECTEDDISABLEDITEM22"), 0, 1},
        {1, 0, 0, 22, NULL, 0, 1},
        {0, 1, 1, 22, _T("MENUCHECKEDITEM"), 0, 2},
        {0, 0, 1, 22, _T("MENUCHECKEDITEM"), 1, 2},
    };
    for (const MenuCase& c : items)
    {
        SCOPED_TRACE(::testing::Message() << "menu case " << (&c - items));
        CRect rc(0, 0, 60, c.nHeight);
        wndtest::Dib dib(60, 60, kBack);
        // The popup bar type is what sends the same call to the menu item images.
        theme->DrawRectangle(&dib.dc, rc, c.nSelected, FALSE, c.nEnabled, c.nChecked, FALSE, qkvBarTypePopup,
                             qkvBarPopup);
        ::GdiFlush();
        if (!c.lpszImage)
            EXPECT_EQ(kBack, dib.Pixel(30, c.nHeight / 2));
        else
            EXPECT_TRUE(ShowsState(dib, rc, c.lpszImage, c.nState, c.nCount, CRect(4, 4, 4, 4), TRUE));
    }
}

TEST(RibbonTheme, SplitButtonStateTables)
{
    // Five inputs and two results: r is expected from GetSplitCommandState and w from
    // GetSplitDropDownState. A result of -1 goes with the idle row and with a disabled button
    // under the mouse. Otherwise both halves get a state even if the mouse is over one of them:
    // selection 4 gives 0 and 4, selection 5 gives 5 and 0.
    struct Case
    {
        int S, P, E, C;
        BOOL U;
        int r, w;
    } cases[] = {
        {0, 0, 1, 0, 0, -1, -1},   // idle
        {1, 0, 1, 0, 0, 5, 4},     // hot
        {4, 0, 1, 0, 0, 0, 4},     // hot over the command part
        {5, 0, 1, 0, 0, 5, 0},     // hot over the drop-down part
        {1, 1, 1, 0, 0, 1, 0},     // pushed
        {0, 2, 1, 0, 0, 1, 0},     // pushed through the keyboard
        {0, 1, 1, 0, 0, 5, 4},     // pressed, mouse elsewhere
        {1, 0, 1, 0, 1, 5, 2},     // popup open
        {0, 0, 1, 1, 0, 2, 2},     // checked
        {1, 0, 1, 1, 0, 3, 4},     // checked and hot
        {2, 0, 0, 0, 0, 5, 4},     // disabled, keyboard-selected
        {1, 0, 0, 0, 0, -1, -1},   // disabled, hot by the mouse
        {1, 0, 5, 0, 0, 4, 4},     // only the drop-down part enabled
        {1, 0, 4, 0, 0, 5, 3},     // only the command part enabled
    };
    for (const Case& c : cases)
    {
        // Both functions are static and work from their arguments alone, so no theme is made here.
        EXPECT_EQ(c.r, CQKVRibbonTheme::GetSplitCommandState(c.S, c.P, c.E, c.C, c.U)) << "case " << (&c - cases);
        EXPECT_EQ(c.w, CQKVRibbonTheme::GetSplitDropDownState(c.S, c.P, c.E, c.C, c.U)) << "case " << (&c - cases);
    }
}

TEST(RibbonTheme, MarksSeparatorsAndTheExpandButton)
{
    Holder<CQKVRibbonTheme> theme;
    {
        // A checked, hot check box: state 1 + 4 of 12.
        wndtest::Dib dib(13, 13, kBack);
        EXPECT_EQ(CSize(13, 13), theme->DrawControlCheckBoxMark(&dib.dc, CRect(0, 0, 13, 13), TRUE, TRUE, FALSE, 1, TRUE));
        ::GdiFlush();
        CQKVOffice2007Image* pImage = QKVGetOffice2007Images()->GetImage(_T("TOOLBARBUTTONCHECKBOX"));
        ASSERT_NE(nullptr, pImage);
        // Drawn directly from the image in state 5, which is 1 for hot plus 4 for checked. Two
        // pixels are compared, the middle and one halfway to the left edge.
        wndtest::Dib ref(13, 13, kBack);
        pImage->DrawImageNoMargins(&ref.dc, CRect(0, 0, 13, 13), pImage->GetSourceRect(5, 12));
        ::GdiFlush();
        EXPECT_EQ(ref.Pixel(6, 6), dib.Pixel(6, 6));
        EXPECT_EQ(ref.Pixel(3, 6), dib.Pixel(3, 6));
    }
    // Popup separators: two lines after the icon column and the text gap.
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    CQKVControl* pItem = pPopup->GetControls()->Add(qkvControlTypeButton, 1);
    // The separator belongs to the space above the item. With the item's top at 20, its two lines
    // fall on rows 18 and 19.
    pItem->SetRect(CRect(2, 20, 150, 42));
    // With FALSE for drawing the call just measures, so it needs no device context. The same call
    // with TRUE draws into the picture below.
    EXPECT_EQ(CSize(2, 2), theme->DrawCommandBarSeparator(NULL, pPopup, pItem, FALSE));
    wndtest::Dib dib(160, 50, kBack);
    theme->DrawCommandBarSeparator(&dib.dc, pPopup, pItem, TRUE);
    ::GdiFlush();
    // The first column of the line: the icon column, the text padding and the item's left edge of
    // 2, less one. The column before it and column 150, the item's exclusive right edge, have to
    // stay background.
    int x = theme->GetPopupBarGripperWidth(pPopup) + theme->m_nPopupBarTextPadding + 2 - 1;
    EXPECT_EQ(RGB(197, 197, 197), dib.Pixel(x, 18));
    EXPECT_EQ(RGB(245, 245, 245), dib.Pixel(x, 19));
    EXPECT_EQ(kBack, dib.Pixel(x - 1, 18));
    EXPECT_EQ(kBack, dib.Pixel(150, 18));

    // The expand button takes the bar's last 12 pixels.
    CQKVToolBar* pToolBar = new CQKVToolBar();
    CQKVControl* pButton = pToolBar->GetControls()->Add(qkvControlTypeButton, 1);
    // The size is passed by pointer and stands for the whole bar. No drawing is asked for, so the
    // call places the button: 100 - 12 = 88 is its left edge, and it takes the full height of 26.
    CSize szBar(100, 26);
    pToolBar->SetBarPosition(qkvBarTop);
    theme->DrawSpecialControl(NULL, 0, pButton, pToolBar, FALSE, &szBar);
    EXPECT_EQ(CRect(88, 0, 100, 26), pButton->GetRect());
    pToolBar->InternalRelease();
    pPopup->InternalRelease();
}

TEST(RibbonTheme, PopupResizeGripsSitOnTheBottomEdge)
{
    Holder<CQKVRibbonTheme> theme;
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    CQKVOffice2007Image* pFace = pImages->GetImage(_T("POPUPBARRESIZEGRIPPERFACE"));
    ASSERT_NE(nullptr, pFace);
    // The strip at the foot of a resizable popup, 60 wide and 11 high. Its face fills it, and the
    // grip is laid on top.
    const CRect rcGripper(0, 0, 60, 11);
    // The places follow from the grips' sizes. The height grip is 18 by 5 and lands at (21, 6);
    // the width grip is 10 by 9 and lands at (50, 2).
    struct Case
    {
        int nKind;
        LPCTSTR lpszGrip;
        CPoint ptGrip;   // where the grip's top-left corner belongs
    } cases[] = {
        {2, _T("POPUPBARRESIZEGRIPPERHEIGHT"), CPoint(30 - 18 / 2, 11 - 5)},   // centred, on the bottom
        {1, _T("POPUPBARRESIZEGRIPPERWIDTH"), CPoint(60 - 10, 11 - 9)},        // the bottom-right corner
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.nKind);
        CQKVOffice2007Image* pGrip = pImages->GetImage(c.lpszGrip);
        ASSERT_NE(nullptr, pGrip);
        wndtest::Dib dib(60, 11, kBack);
        theme->DrawPopupResizeGripper(&dib.dc, rcGripper, c.nKind);
        // Built by hand in the theme's order, face first and grip second, since the grip would
        // vanish under the face the other way round.
        wndtest::Dib ref(60, 11, kBack);
        pFace->DrawImageTransparent(&ref.dc, rcGripper, pFace->GetSourceRect(0, 1), CRect(1, 1, 1, 1),
                                    RGB(255, 0, 255));
        pGrip->DrawImageTransparent(&ref.dc, CRect(c.ptGrip, pGrip->GetExtent()), pGrip->GetSourceRect(0, 1),
                                    CRect(0, 0, 0, 0), RGB(255, 0, 255));
        ::GdiFlush();
        // Differing pixels are counted and not tested one by one, so a failure gives one message
        // with the extent of the damage.
        int nDiffer = 0;
        for (int y = 0; y < 11; y++)
            for (int x = 0; x < 60; x++)
                nDiffer += ref.Pixel(x, y) != dib.Pixel(x, y);
        EXPECT_EQ(0, nDiffer);
    }
}

namespace
{
// A combo box whose list is open or shut as the test says.
class CListedCombo : public CQKVControlComboBox
{
public:
    // The open state is set directly, so the test needs neither a window nor a real list.
    BOOL m_bOpen = FALSE;
    virtual BOOL IsPopupOpen() const override { return m_bOpen; }
};
} // namespace

TEST(RibbonTheme, ComboFieldsFillAndPickTheirButtonByState)
{
    Holder<CQKVRibbonTheme> theme;
    CQKVOffice2007Image* pButton = QKVGetOffice2007Images()->GetImage(_T("TOOLBARBUTTONSCOMBODROPDOWN"));
    ASSERT_NE(nullptr, pButton);
    CListedCombo* pCombo = new CListedCombo();
    pCombo->SetRect(CRect(0, 0, 100, 22));
    // With a right edge of 100, a thumb of 15 pixels puts the button at columns 85 to 99.
    pCombo->SetThumbWidth(15);
    const CRect rcButton(85, 0, 100, 22);
    // An open list counts on its own: with no selection the field still gets the window colour,
    // and the button gets state 3 in place of the idle 0. The colours are read from the theme
    // where they depend on the system.
    struct Case
    {
        BOOL bEnabled;
        int nSelected;
        BOOL bOpen;
        COLORREF clrFill;
        int nButtonState;
    } cases[] = {
        {TRUE, 0, FALSE, RGB(234, 242, 251), 0},                 // idle: the style's edit colour
        {TRUE, 1, FALSE, theme->GetColor(COLOR_WINDOW), 2},      // hot
        {TRUE, 0, TRUE, theme->GetColor(COLOR_WINDOW), 3},       // list open, the mouse elsewhere
        {FALSE, 0, FALSE, theme->GetColor(COLOR_3DFACE), 4},     // disabled
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        pCombo->SetEnabled(c.bEnabled);
        pCombo->SetSelected(c.nSelected);
        pCombo->m_bOpen = c.bOpen;
        wndtest::Dib dib(100, 22, kBack);
        theme->DrawControlComboBox(&dib.dc, pCombo, TRUE);
        wndtest::Dib ref(100, 22, kBack);
        pButton->DrawImageTransparent(&ref.dc, rcButton, pButton->GetSourceRect(c.nButtonState, 5), CRect(2, 2, 2, 2),
                                      RGB(255, 0, 255));
        ::GdiFlush();
        // Column 60 is left of the button and row 3 is below the frame, so this pixel shows the
        // plain fill. Row 0 of the same column shows the frame.
        EXPECT_EQ(c.clrFill, dib.Pixel(60, 3)) << std::hex << dib.Pixel(60, 3);
        EXPECT_EQ(RGB(171, 193, 222), dib.Pixel(60, 0)) << "the frame in colour 53";
        // The reference has kBack and not the field's fill under the image, so a single pixel
        // inside the button is compared and not the whole rectangle.
        EXPECT_EQ(ref.Pixel(rcButton.left + 3, 3), dib.Pixel(rcButton.left + 3, 3));
    }
    pCombo->InternalRelease();
}

TEST(RibbonTheme, PopupWindowsLoseOnePixelAtEachCorner)
{
    // Set before the site is created, so that the popup window and the region below come from
    // theme 6.
    CQKVPaintManager::SetTheme(6);
    cbtest::CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(40, 40, 340, 240)));
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    pPopup->GetControls()->Add(qkvControlTypeButton, 100)->SetCaption(_T("One"));
    ASSERT_TRUE(pPopup->PopupAt(60, 60));
    // Asked for directly, so the test doesn't depend on the moment at which the popup sets its
    // region itself.
    CQKVPaintManager::GetGlobal()->SetCommandBarRegion(pPopup);
    CRect rc;
    pPopup->GetWindowRect(&rc);
    // GetWindowRgn copies into a region that must already exist, hence the empty one. It returns
    // ERROR for a window without a region.
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(pPopup->m_hWnd, hRgn));
    // A window region counts from the window's own top-left corner, so the screen position drops
    // out and the last column is W - 1.
    int W = rc.Width(), H = rc.Height();
    EXPECT_FALSE(::PtInRegion(hRgn, 0, 0));
    EXPECT_FALSE(::PtInRegion(hRgn, W - 1, 0));
    EXPECT_FALSE(::PtInRegion(hRgn, 0, H - 1));
    EXPECT_FALSE(::PtInRegion(hRgn, W - 1, H - 1));
    // The neighbours of the cut corners have to be inside; without these checks a larger rounding
    // would pass as well.
    EXPECT_TRUE(::PtInRegion(hRgn, 1, 0));
    EXPECT_TRUE(::PtInRegion(hRgn, 0, 1));
    EXPECT_TRUE(::PtInRegion(hRgn, W - 1, H - 2));
    ::DeleteObject(hRgn);
    // Tracking ends before the reference is given up, so the popup isn't released while it still
    // follows the mouse and keyboard.
    pPopup->SetTrackingMode(FALSE);
    pPopup->InternalRelease();
    site.m_pCommandBars->ClosePopups();
    CQKVPaintManager::SetTheme(0);
}

namespace
{
// A ribbon paint manager as the ribbon registers one: it records its kind and draws grouped controls.
class CFakeRibbonPaintManager : public CQKVRibbonPaintManagerBase
{
public:
    // Keeps the kind the theme passed to the creator, so the test can read it back.
    explicit CFakeRibbonPaintManager(int nKind) : m_nKind(nKind) {}
    virtual void RefreshMetrics() override { m_nRefreshed++; }
    // Fills the control's rectangle with a colour used for nothing else here, which makes the
    // route of the call visible in the picture. TRUE reports the control as drawn.
    virtual BOOL DrawGroupedControlEntry(CDC* pDC, CQKVControl* pControl) override
    {
        pDC->FillSolidRect(pControl->GetRect(), RGB(10, 20, 30));
        return TRUE;
    }
    int m_nKind;
    int m_nRefreshed = 0;
};

// Has the signature the creator hook asks for. The owning theme isn't needed, so that parameter
// has no name.
CQKVRibbonPaintManagerBase* AFX_CDECL CreateFakeRibbon(CQKVPaintManager*, int nKind)
{
    return new CFakeRibbonPaintManager(nKind);
}
} // namespace

TEST(RibbonPaintManagerSeam, ThemesAskTheirKindAndGroupedControlsGoToTheRibbon)
{
    // The hook is process-wide and has to be in place before a theme asks for its ribbon paint
    // manager. It is cleared at the end so that later tests don't get the fake.
    CQKVPaintManager::SetRibbonPaintManagerCreator(&CreateFakeRibbon);
    // Themes 5 and 6 ask for kind 1, the others in the table for kind 0.
    struct Case
    {
        int nTheme, nKind;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 0}};
    for (const Case& c : cases)
    {
        CQKVPaintManager* pTheme = CQKVPaintManager::CreateTheme(c.nTheme);
        pTheme->RefreshMetrics();
        CFakeRibbonPaintManager* pRibbon = dynamic_cast<CFakeRibbonPaintManager*>(pTheme->CreateRibbonPaintManager());
        ASSERT_NE(nullptr, pRibbon) << c.nTheme;
        EXPECT_EQ(c.nKind, pRibbon->m_nKind) << c.nTheme;
        EXPECT_EQ(pRibbon, pTheme->CreateRibbonPaintManager()) << "made once";
        // The count is read just before the second refresh, so refreshes done while the manager
        // was made don't matter and exactly one more is expected.
        int nRefreshed = pRibbon->m_nRefreshed;
        pTheme->RefreshMetrics();
        EXPECT_EQ(nRefreshed + 1, pRibbon->m_nRefreshed) << "refreshed with its owner";

        // A control of a ribbon group is drawn by the ribbon's paint manager, any other by the theme.
        CQKVToolBar* pBar = new CQKVToolBar();
        CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, 1);
        pControl->SetRect(CRect(0, 0, 20, 20));
        pControl->SetSelected(TRUE);
        // The group is just an address here: a pointer that isn't null marks the control as
        // grouped. The variable has to live until SetRibbonGroup(NULL) below.
        int nGroup = 0;
        pControl->SetRibbonGroup(&nGroup);
        wndtest::Dib dib(20, 20, kBack);
        pTheme->DrawControlEntry(&dib.dc, pControl);
        ::GdiFlush();
        EXPECT_EQ(RGB(10, 20, 30), dib.Pixel(10, 10)) << c.nTheme;
        pControl->SetRibbonGroup(NULL);
        // A new picture, because the first is already filled with the ribbon's colour and would
        // hide what the theme draws.
        wndtest::Dib dibPlain(20, 20, kBack);
        pTheme->DrawControlEntry(&dibPlain.dc, pControl);
        ::GdiFlush();
        EXPECT_NE(RGB(10, 20, 30), dibPlain.Pixel(10, 10)) << c.nTheme;
        pBar->InternalRelease();
        pTheme->InternalRelease();
    }
    CQKVPaintManager::SetRibbonPaintManagerCreator(NULL);
}

// ---------------------------------------------------------------------------------------------------------------
// Captions on glass

namespace
{
// A visual style that records the composited text drawn through it.
struct GlassStyle
{
    // Static, since the functions below are called through plain pointers and have no object to
    // write to. One GlassStyle at a time can therefore be in use.
    static int s_nTexts, s_nEnds;
    static DWORD s_dwOptions;
    static COLORREF s_crText;
    static std::wstring s_strText;

    // A handle that isn't null is enough to count as an open theme; the functions here don't look
    // into it.
    static HTHEME WINAPI Open(HWND, LPCWSTR) { return (HTHEME)1; }
    static HRESULT WINAPI Close(HTHEME) { return S_OK; }
    static BOOL WINAPI Themed() { return TRUE; }
    // Handing the target back as the buffer lets text drawn into it appear in the picture at once,
    // and End has nothing to copy.
    static HPAINTBUFFER WINAPI Begin(HDC hdc, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC* phdc)
    {
        *phdc = hdc;   // the buffer is the target itself
        return (HPAINTBUFFER)hdc;
    }
    static HRESULT WINAPI End(HPAINTBUFFER, BOOL)
    {
        s_nEnds++;
        return S_OK;
    }
    // Records the call and then draws the text with GDI, so a test can check both the options and
    // the pixels. A negative cch means a text that ends in a zero, and its length is measured.
    static HRESULT WINAPI TextEx(HTHEME, HDC hdc, int, int, LPCWSTR psz, int cch, DWORD dwFlags, LPRECT prc,
                                 const DTTOPTS* pOptions)
    {
        s_nTexts++;
        s_strText.assign(psz, cch < 0 ? wcslen(psz) : (size_t)cch);
        s_dwOptions = pOptions ? pOptions->dwFlags : 0;
        s_crText = pOptions ? pOptions->crText : CLR_INVALID;
        ::DrawTextW(hdc, psz, cch, prc, dwFlags);
        return S_OK;
    }

    CQKVWinThemeWrapper::CSharedData data{NULL, MAKELONG(0, 6)};
    CQKVWinThemeWrapper::CSharedData* pOld;
    GlassStyle()
    {
        typedef CQKVWinThemeWrapper::CSharedData D;
        // The functions sit in a table by slot. These six cover opening and closing a theme,
        // asking whether theming is on, the paint buffer and composited text.
        data.m_rgpfn[D::slotOpenThemeData] = (FARPROC)&Open;
        data.m_rgpfn[D::slotCloseThemeData] = (FARPROC)&Close;
        data.m_rgpfn[D::slotIsAppThemed] = (FARPROC)&Themed;
        data.m_rgpfn[D::slotBeginBufferedPaint] = (FARPROC)&Begin;
        data.m_rgpfn[D::slotEndBufferedPaint] = (FARPROC)&End;
        data.m_rgpfn[D::slotDrawThemeTextEx] = (FARPROC)&TextEx;
        // Installed last, when the table is filled. The wrapper is given a pointer to this
        // object's member, so the destructor has to put the former table back before the member
        // goes.
        pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&data);
        s_nTexts = s_nEnds = 0;
    }
    ~GlassStyle() { CQKVWinThemeWrapper::SetSharedDataOverride(pOld); }
};
int GlassStyle::s_nTexts, GlassStyle::s_nEnds;
DWORD GlassStyle::s_dwOptions;
COLORREF GlassStyle::s_crText;
std::wstring GlassStyle::s_strText;

// The control the glass test answers for. It is a global because the test is a plain function
// pointer and can't capture a local.
CQKVControl* g_pOnGlass = NULL;
} // namespace

TEST(CaptionOnGlass, ControlsInAGlassCaptionDrawTheirTextComposited)
{
    // Declared before the theme is made, so the theme finds these functions from the start.
    GlassStyle style;
    CQKVPaintManager* pTheme = CQKVPaintManager::CreateTheme(0);
    pTheme->RefreshMetrics();
    CQKVToolBar* pBar = new CQKVToolBar();
    CQKVControl* pOnGlass = pBar->GetControls()->Add(qkvControlTypeButton, 1);
    CQKVControl* pPlain = pBar->GetControls()->Add(qkvControlTypeButton, 2);
    // Two controls alike in caption, style and place, so the glass test's answer is the one thing
    // that can make their drawing differ.
    for (CQKVControl* pControl : {pOnGlass, pPlain})
    {
        pControl->SetCaption(_T("Glass"));
        pControl->SetStyle(qkvStyleCaptionOnly);
        pControl->SetRect(CRect(0, 0, 60, 22));
    }
    g_pOnGlass = pOnGlass;
    CQKVPaintManager::SetControlOnGlassTest([](const CQKVControl* pControl) -> BOOL { return pControl == g_pOnGlass; });

    struct Case
    {
        CQKVControl* pControl;
        int nComposited;
    } cases[] = {{pOnGlass, 1}, {pPlain, 0}};
    for (const Case& c : cases)
    {
        // Counted anew for each control; otherwise the plain control would inherit the first one's
        // call.
        GlassStyle::s_nTexts = GlassStyle::s_nEnds = 0;
        wndtest::Dib dib(60, 22, RGB(255, 255, 255));
        pTheme->DrawControl(&dib.dc, c.pControl);
        ::GdiFlush();
        // Checked for both, as zero composited texts would also come from a caption that wasn't
        // drawn at all.
        EXPECT_GT(dib.Count(0, 0, 60, 22, wndtest::IsDark), 10) << "the caption shows either way";
        EXPECT_EQ(c.nComposited, GlassStyle::s_nTexts);
        EXPECT_EQ(c.nComposited, GlassStyle::s_nEnds) << "the buffer goes back to the caption";
        if (c.nComposited)
        {
            EXPECT_EQ(L"Glass", GlassStyle::s_strText);
            // Composited text ignores the device context's text colour unless the options carry
            // one, so both flags have to be there.
            EXPECT_EQ((DWORD)(DTT_COMPOSITED | DTT_TEXTCOLOR), GlassStyle::s_dwOptions);
            EXPECT_EQ(pTheme->GetControlTextColor(c.pControl), GlassStyle::s_crText);
        }
    }
    // Without the ribbon nothing lies on glass.
    CQKVPaintManager::SetControlOnGlassTest(NULL);
    GlassStyle::s_nTexts = 0;
    wndtest::Dib dib(60, 22);
    pTheme->DrawControl(&dib.dc, pOnGlass);
    EXPECT_EQ(0, GlassStyle::s_nTexts);
    g_pOnGlass = NULL;
    pBar->InternalRelease();
    pTheme->InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// Ribbon theme: quick access controls on glass, edit labels on popup bars

namespace
{
// A DIB whose every pixel has alpha 0, and the alpha of what drawing changed.
struct AlphaDib : wndtest::Dib
{
    // Alpha 0 over an unusual colour. Plain GDI drawing leaves alpha 0 too, and the colour part is
    // what tells such a pixel from an untouched one.
    static const DWORD kClear = 0x00010203;
    AlphaDib(int nWidth, int nHeight) : Dib(nWidth, nHeight)
    {
        ::GdiFlush();
        // Written straight into the bits, since GDI can't set the alpha byte this way. The flush
        // before it keeps pending GDI output from landing on top.
        for (int i = 0; i < cx * cy; i++)
            pBits[i] = kClear;
    }
    // The pixels of rc that were drawn, the drawn ones whose alpha is not 0, and the opaque ones.
    struct Counts
    {
        // Each later count is a part of the one before. 0xFF0A141E counts in all three, 0x800A141E
        // in the first two and 0x000A141E in nDrawn alone, which is the GDI case the tests look
        // for.
        int nDrawn = 0, nAlpha = 0, nOpaque = 0;
    };
    Counts Drawn(CRect rc) const
    {
        ::GdiFlush();
        Counts counts;
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
            {
                // One 32-bit value for each pixel, row after row, with alpha in the top byte.
                DWORD v = pBits[y * cx + x];
                if (v == kClear)
                    continue;
                counts.nDrawn++;
                counts.nAlpha += (v >> 24) != 0;
                counts.nOpaque += (v >> 24) == 0xFF;
            }
        return counts;
    }
};
} // namespace

TEST(CaptionOnGlass, RibbonArrowsSplitFramesAndCombosKeepTheirAlphaOnGlass)
{
    Holder<CQKVRibbonTheme> theme;
    CQKVToolBar* pBar = new CQKVToolBar();
    CQKVControl* pSplit = pBar->GetControls()->Add(qkvControlTypeSplitPopup, 1);
    pSplit->SetRect(CRect(0, 0, 40, 22));
    // An idle split button has no frame to draw, so it is made hot.
    pSplit->SetSelected(1);
    CQKVControl* pCombo = pBar->GetControls()->Add(qkvControlTypeComboBox, 2);
    pCombo->SetRect(CRect(0, 0, 80, 22));
    CQKVControl* pArrow = pBar->GetControls()->Add(qkvControlTypePopup, 3);
    pArrow->SetRect(CRect(0, 0, 20, 20));
    // Images are drawn with their own alpha; the combo, drawn with GDI, is made opaque afterwards.
    struct Case
    {
        const char* pszName;
        CQKVControl* pControl;
        std::function<void(CDC*)> draw;
        CRect rc;
        bool bOpaque;
    } cases[] = {
        {"arrow", pArrow, [&](CDC* pDC) { theme->DrawPopupArrow(pDC, pArrow, 10, 10, FALSE, FALSE, TRUE, FALSE); },
         CRect(8, 8, 13, 12), false},
        {"split", pSplit, [&](CDC* pDC) { theme->DrawSplitButtonFrame(pDC, pSplit, pSplit->GetRect()); },
         CRect(0, 0, 40, 22), false},
        {"combo", pCombo, [&](CDC* pDC) { theme->DrawControl(pDC, pCombo); }, CRect(0, 0, 80, 22), true},
    };
    CQKVPaintManager::SetControlOnGlassTest([](const CQKVControl* pControl) -> BOOL { return pControl == g_pOnGlass; });
    for (const Case& c : cases)
    {
        g_pOnGlass = c.pControl;
        // Wide and high enough for the largest of the three rectangles, the combo's 80 by 22.
        AlphaDib dib(80, 22);
        c.draw(&dib.dc);
        AlphaDib::Counts counts = dib.Drawn(c.rc);
        // Without this a control that draws nothing would pass, as 0 equals 0 in the next check.
        EXPECT_GT(counts.nDrawn, 5) << c.pszName;
        EXPECT_EQ(counts.nDrawn, counts.nAlpha) << c.pszName << ": every drawn pixel carries alpha";
        if (c.bOpaque)
        {
            EXPECT_EQ(counts.nDrawn, counts.nOpaque) << c.pszName;
        }
    }
    // The pointer and the test are cleared before the bar goes, so nothing refers to its controls
    // afterwards.
    g_pOnGlass = NULL;
    CQKVPaintManager::SetControlOnGlassTest(NULL);
    pBar->InternalRelease();
}

TEST(RibbonTheme, EditLabelsOnPopupBarsTakeTheirStateColours)
{
    Holder<CQKVRibbonTheme> theme;
    const COLORREF clrEnabled = RGB(0, 0, 255), clrSelected = RGB(255, 0, 0), clrDisabled = RGB(0, 160, 0);
    // In the order of the colours below: 44 for an enabled entry on a popup bar, 45 for a selected
    // one and 35 for a disabled one. Three strong colours that differ from each other keep a
    // mix-up visible.
    int arrIndex[] = {44, 45, 35};
    COLORREF arrColor[] = {clrEnabled, clrSelected, clrDisabled};
    // Set after Holder has loaded the metrics, on top of the style's own colours.
    theme->SetColors(3, arrIndex, arrColor);
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    CQKVControl* pEdit = pPopup->GetControls()->Add(qkvControlTypeEdit, 1, _T("WWWW"));
    pEdit->SetCaption(_T("WWWW"));
    // A field of 200 pixels with a label of 120 leaves the caption room to show beside the edit
    // part.
    pEdit->SetRect(CRect(0, 0, 200, 22));
    // The label left of the field.
    dynamic_cast<CQKVControlEdit*>(pEdit)->SetLabelWidth(120);
    struct Case
    {
        int nSelected;
        BOOL bEnabled;
        COLORREF clr;
    } cases[] = {{0, TRUE, clrEnabled}, {1, TRUE, clrSelected}, {0, FALSE, clrDisabled}};
    for (const Case& c : cases)
    {
        pEdit->SetSelected(c.nSelected);
        pEdit->SetEnabled(c.bEnabled);
        wndtest::Dib dib(200, 22, RGB(255, 255, 255));
        theme->DrawControl(&dib.dc, pEdit);
        ::GdiFlush();
        // Smoothed letters reach the exact colour in few pixels, so more than three are enough.
        // The wide strokes of the W help to get them.
        EXPECT_GT(dib.Count(0, 0, 200, 22, [&](COLORREF clr) { return clr == c.clr; }), 3)
            << c.nSelected << c.bEnabled;
        // Asked outside the drawing, the edit's text colour is the base's: the popup bar's colours by state.
        EXPECT_EQ(c.bEnabled ? clrEnabled : clrDisabled, theme->GetControlTextColor(pEdit)) << c.nSelected;
    }
    pPopup->InternalRelease();
}

namespace
{
// The process-wide visual style for a scope: one of the test program's own INI files.
struct StyleScope
{
    // Initialised before the constructor's body runs, so it holds the former handle and not the
    // one set there.
    HMODULE hOld = QKVGetOffice2007Images()->GetHandle();
    explicit StyleScope(LPCTSTR lpszIni) { QKVGetOffice2007Images()->SetHandle(::GetModuleHandle(NULL), lpszIni); }
    // The images are shared by the whole program, so the former style has to return even if an
    // assertion ends the test early.
    ~StyleScope() { QKVGetOffice2007Images()->SetHandle(hOld); }
};
} // namespace

// A style that lacks the drop-down glyph shows no arrow, and one that lacks the key-tip colours and frame draws
// the tip in the colours it has (none), not in the built-in style's.
TEST(RibbonTheme, WhatTheStyleLacksIsNotMadeUp)
{
    // Has to come before the theme, which reads its colours from the style when Holder loads the
    // metrics. It is also destroyed after the theme.
    StyleScope style(_T("CBTEST_BARE_INI"));
    // If the INI hadn't loaded, missing arrows and colours would prove nothing about a style that
    // lacks them.
    ASSERT_TRUE(QKVGetOffice2007Images()->IsValid());
    Holder<CQKVRibbonTheme> theme;
    CQKVToolBar* pBar = new CQKVToolBar();
    CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypePopup, 1);
    // The two directions expect opposite results: no pixel drawn for FALSE and at least one for
    // TRUE.
    for (BOOL bVert : {FALSE, TRUE})
    {
        wndtest::Dib dib(20, 20, kBack);
        theme->DrawPopupArrow(&dib.dc, pControl, 10, 10, FALSE, FALSE, TRUE, bVert);
        ::GdiFlush();
        // A vertical arrow is always the base's.
        EXPECT_EQ(bVert, dib.Count(0, 0, 20, 20, [](COLORREF c) { return c != kBack; }) > 0) << bVert;
    }
    pBar->InternalRelease();

    CQKVCommandBarKeyboardTip tip(NULL, NULL, _T("&Home"), CPoint(0, 0), 0, TRUE);
    tip.m_strTip = _T("H");
    // Created off the screen, as the tip is drawn into a picture below and its window isn't shown.
    ASSERT_TRUE(tip.CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T(""), WS_POPUP, -200,
                             -200, 24, 17, NULL, NULL));
    // The same 24 by 17 as the tip's window, so the frame would run along the picture's edge.
    wndtest::Dib dib(24, 17, kBack);
    theme->DrawKeyboardTip(&dib.dc, &tip, FALSE);
    ::GdiFlush();
    // Below the letters the built-in style's gradient would be light blue; its frame would be grey 118.
    EXPECT_EQ(0, dib.Count(1, 15, 23, 16, [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 10; }));
    // The whole picture is searched, since the frame's colour must not turn up on any side.
    EXPECT_EQ(0, dib.Count(0, 0, 24, 17, [](COLORREF c) { return c == RGB(118, 118, 118); }));
    // The tip lives on the stack, so its window is destroyed here, before the object goes out of
    // scope.
    tip.DestroyWindow();
}
