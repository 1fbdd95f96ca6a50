// The paint manager base: the global instance and the theme factory, colours, fonts, metrics, control sizes
// and the shared drawing helpers.
#include <gtest/gtest.h>

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "commandbars/themes/QKVDefaultTheme.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"

#include <functional>

namespace
{
// The system's non-client metrics as a test sets them: the menu font's height, or a refusal.
LONG s_nMenuFontHeight = -12;
// Tells the fake to fail the call. The FakeMetrics destructor clears it, so a refusal set in one
// test can't reach the next.
BOOL s_bRefuseMetrics = FALSE;

// Stands in for the system call. Every action but SPI_GETNONCLIENTMETRICS goes straight through.
// For that one the real call runs first, so the rest of the record is genuine and only the menu
// font's height is replaced.
BOOL WINAPI FakeSystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
    if (uiAction != SPI_GETNONCLIENTMETRICS)
        return ::SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni);
    if (s_bRefuseMetrics)
        return FALSE;
    if (!::SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni))
        return FALSE;
    ((NONCLIENTMETRICS*)pvParam)->lfMenuFont.lfHeight = s_nMenuFontHeight;
    return TRUE;
}

// Redirects the toolkit's function pointer for the life of the object. The destructor puts the
// real system function back, not whatever was there before, so two of these must not be nested.
struct FakeMetrics
{
    FakeMetrics() { QKVSystemParametersInfo = &FakeSystemParametersInfo; }
    ~FakeMetrics()
    {
        QKVSystemParametersInfo = &::SystemParametersInfoW;
        s_bRefuseMetrics = FALSE;
    }
};

// Reads the height back from the GDI font itself. The sign matters: a negative lfHeight is a
// character height, a positive one a cell height.
LONG RegularFontHeight(CQKVPaintManager* pPaintManager)
{
    LOGFONT lf;
    pPaintManager->GetRegularFont()->GetLogFont(&lf);
    return lf.lfHeight;
}

int s_nCreated = 0;
// The calling convention has to match the pointer SetThemeCreator takes. The new manager's
// reference passes to whoever calls CreateTheme, who must release it.
CQKVPaintManager* AFX_CDECL CreateCountedTheme()
{
    s_nCreated++;
    return new CQKVDefaultTheme();
}
} // namespace

TEST(PaintManager, ColourIndexesAboveTheTableAreColoursAndCustomValuesSurviveRefresh)
{
    CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
    pTheme->RefreshMetrics();
    // 63 is the first value taken as a colour in its own right and comes back unchanged. 62 is
    // still looked up, and gives -1 because nothing filled that entry.
    EXPECT_EQ((COLORREF)63, pTheme->GetColor(63));
    EXPECT_EQ((COLORREF)-1, pTheme->GetColor(62)) << "a colour no theme set";
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), pTheme->GetColor(COLOR_BTNFACE));
    // The entry holds a system colour at this point. The custom value has to win over it even
    // after the refresh below reads the system colours again.
    pTheme->GetColorEntry(COLOR_BTNFACE).SetCustomValue(RGB(1, 2, 3));
    pTheme->RefreshMetrics();
    EXPECT_EQ(RGB(1, 2, 3), pTheme->GetColor(COLOR_BTNFACE));
    const int nIndex = 40;
    const COLORREF clr = RGB(9, 8, 7);
    // Takes a count and two parallel arrays, indexes and colours, so a single pair is passed by
    // address.
    pTheme->SetColors(1, &nIndex, &clr);
    EXPECT_EQ(clr, pTheme->GetColor(40));
    pTheme->InternalRelease();
}

TEST(PaintManager, ThemeFactoryNumbersAndTheGlobalInstance)
{
    // GetTheme gives back the number asked for, while GetCurrentTheme tells which look was built:
    // number 9 yields the default theme, whose look is 0.
    CQKVPaintManager::SetTheme(9);
    CQKVPaintManager* pGlobal = CQKVPaintManager::GetGlobalRaw();
    ASSERT_NE(nullptr, dynamic_cast<CQKVDefaultTheme*>(pGlobal));
    EXPECT_EQ(9, pGlobal->GetTheme());
    EXPECT_EQ(0, pGlobal->GetCurrentTheme());
    EXPECT_GT(pGlobal->GetTextHeight(), 6) << "installing refreshes the metrics";

    CQKVDefaultTheme* pCustom = new CQKVDefaultTheme();
    // The global slot takes over the reference that came with new, so the test doesn't release
    // pCustom for it. A manager installed this way reports number 8.
    CQKVPaintManager::SetCustomTheme(pCustom);
    EXPECT_EQ(pCustom, CQKVPaintManager::GetGlobalRaw());
    EXPECT_EQ(8, pCustom->GetTheme());
    // Installing the installed manager again must leave it alive and installed.
    pCustom->InternalAddRef();
    CQKVPaintManager::SetCustomTheme(pCustom);
    // One reference is the global slot's and one is the test's. If reinstalling released the old
    // manager first, the count would fall to 1, and without the test's own reference the object
    // would be destroyed while being installed.
    EXPECT_EQ(2, (int)pCustom->m_dwRef);
    EXPECT_EQ(pCustom, CQKVPaintManager::GetGlobalRaw());
    pCustom->InternalRelease();

    // A registered creator takes a number's place; without it the factory makes its own look.
    CQKVPaintManager::SetThemeCreator(3, &CreateCountedTheme);
    // CreateTheme only builds a manager and leaves the global one alone, so the caller owns the
    // result. The creator never sets a number, so the 3 reported below is put there by the
    // factory.
    CQKVPaintManager* pThree = CQKVPaintManager::CreateTheme(3);
    EXPECT_EQ(1, s_nCreated);
    EXPECT_EQ(3, pThree->GetTheme());
    pThree->InternalRelease();
    // NULL takes the creator out again, which also keeps it from serving later tests in the same
    // process.
    CQKVPaintManager::SetThemeCreator(3, NULL);
    CQKVPaintManager* pThreeAgain = CQKVPaintManager::CreateTheme(3);
    EXPECT_EQ(3, pThreeAgain->GetCurrentTheme()) << "the native look";
    EXPECT_EQ(3, pThreeAgain->GetTheme());
    pThreeAgain->InternalRelease();

    // Done empties the global slot. GetGlobalRaw only reads the slot, while GetGlobal fills it
    // when empty, so the null check has to come before the first GetGlobal.
    CQKVPaintManager::Done();
    EXPECT_EQ(nullptr, CQKVPaintManager::GetGlobalRaw());
    EXPECT_NE(nullptr, CQKVPaintManager::GetGlobal()) << "the first asker makes theme 0";
    EXPECT_EQ(0, CQKVPaintManager::GetGlobal()->GetTheme());
}

TEST(PaintManager, MenuFontHeightRulesAndARefusedMetricsRecord)
{
    // Must be in place before any RefreshMetrics below, since that is where the menu font's height
    // is read.
    FakeMetrics fake;
    struct Case
    {
        // Negative heights smaller than 11 are raised to 11: -8, -1 and -10 all become -11. -12 is
        // large enough and stays, and a positive height such as 14 passes unchanged.
        LONG nMenu;
        LONG nExpected;
    } cases[] = {{-8, -11}, {-1, -11}, {-10, -11}, {-12, -12}, {14, 14}};
    for (const Case& c : cases)
    {
        s_nMenuFontHeight = c.nMenu;
        // A fresh theme for each height, so that no font from the previous case can be mistaken
        // for the result.
        CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
        pTheme->RefreshMetrics();
        EXPECT_EQ(c.nExpected, RegularFontHeight(pTheme)) << c.nMenu;
        pTheme->InternalRelease();
    }
    // A system that refuses the record: the stock GUI font serves.
    s_bRefuseMetrics = TRUE;
    CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
    pTheme->RefreshMetrics();
    LOGFONT lfStock;
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lfStock), &lfStock);
    LOGFONT lf;
    pTheme->GetRegularFont()->GetLogFont(&lf);
    // Only the face name is compared with the stock font. The height is checked indirectly,
    // through a text height that is still usable.
    EXPECT_STREQ(lfStock.lfFaceName, lf.lfFaceName);
    EXPECT_GT(pTheme->GetTextHeight(), 6);
    pTheme->InternalRelease();
}

TEST(PaintManager, StandardFontsAreRebuiltAndCustomFontsKept)
{
    CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
    pTheme->RefreshMetrics();
    LOGFONT lf = {};
    lf.lfHeight = -30;
    lstrcpy(lf.lfFaceName, _T("Courier New"));
    pTheme->m_fontStatus.SetCustomFont(&lf);
    // The raw handle is kept because an equal handle after the refresh shows that the font object
    // itself survived, not merely that a similar one was made.
    HGDIOBJ hCustom = pTheme->m_fontStatus.GetSafeHandle();
    pTheme->RefreshMetrics();
    EXPECT_EQ(hCustom, pTheme->m_fontStatus.GetSafeHandle());

    // Setting the bar font drops the bold icon font; the next refresh makes it again.
    LOGFONT lfBar = {};
    lfBar.lfHeight = -13;
    lstrcpy(lfBar.lfFaceName, _T("Arial"));
    // The bold icon font is derived from the bar font, so it would be out of date after this call.
    // Its handle stays null until UpdateFonts runs, and code that draws with it needs that call
    // first.
    pTheme->SetCommandBarsFontIndirect(&lfBar, FALSE);
    EXPECT_EQ(nullptr, pTheme->m_fontIconBold.GetSafeHandle());
    pTheme->UpdateFonts();
    EXPECT_NE(nullptr, pTheme->m_fontIconBold.GetSafeHandle());
    pTheme->InternalRelease();
}

TEST(PaintManager, MetricsFromTheTextHeight)
{
    CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
    pTheme->RefreshMetrics();
    pTheme->m_bAutoResizeIcons = TRUE;
    // Written after RefreshMetrics on purpose: the refresh measures the text height and would
    // overwrite a value set earlier.
    pTheme->m_nTextHeight = 13;
    EXPECT_EQ(CSize(16, 16), pTheme->GetAutoIconSize(FALSE));
    EXPECT_EQ(CSize(32, 32), pTheme->GetAutoIconSize(TRUE));
    // Taller text moves the small icon from 16 to 24, and the large one is twice that, 48. With
    // automatic resizing off the same height of 30 gives 16 again.
    pTheme->m_nTextHeight = 30;
    EXPECT_EQ(CSize(24, 24), pTheme->GetAutoIconSize(FALSE));
    EXPECT_EQ(CSize(48, 48), pTheme->GetAutoIconSize(TRUE));
    pTheme->m_bAutoResizeIcons = FALSE;
    EXPECT_EQ(CSize(16, 16), pTheme->GetAutoIconSize(FALSE));

    struct Case
    {
        int nTextHeight;
        int nEditHeight;
        // With no edit height the text decides, but not below a floor: 13 and 19 both give 27, and
        // 25 gives 39. An edit height changes the answer for the same text: 19 gives 21 once the
        // edit height is 20.
        int nExpected;
    } cases[] = {{13, 0, 27}, {19, 0, 27}, {25, 0, 39}, {19, 20, 21}};
    for (const Case& c : cases)
    {
        pTheme->m_nTextHeight = c.nTextHeight;
        pTheme->m_nEditHeight = c.nEditHeight;
        EXPECT_EQ(c.nExpected, pTheme->GetSplitDropDownHeight()) << c.nTextHeight << "/" << c.nEditHeight;
    }
    // The loop's last case left an edit height of 20 behind, which has to go before the button
    // sizes are asked for.
    pTheme->m_nEditHeight = 0;
    pTheme->m_nTextHeight = 19;
    // The qualified name skips the virtual call, so the base class's rule is measured on a default
    // theme object. The plain call below reaches the theme's own override.
    EXPECT_EQ(CSize(23, 22), pTheme->CQKVPaintManager::GetIconButtonSize(NULL));
    EXPECT_EQ(CSize(20, 20), pTheme->GetIconButtonSize(NULL)) << "the default theme's own rule";
    pTheme->InternalRelease();
}

TEST(PaintManager, ControlSizesByTypeStyleAndBar)
{
    cbtest::CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 420)));
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    CQKVMenuBar* pMenuBar = pCommandBars->SetMenu(_T("Menu Bar"), IDR_TEST_MENU);
    CQKVToolBar* pTop = pCommandBars->AddToolBar(_T("Top"), qkvBarTop);
    CQKVToolBar* pLeft = pCommandBars->AddToolBar(_T("Left"), qkvBarLeft);
    ASSERT_TRUE(pMenuBar && pTop && pLeft && pTop->LoadToolBar(IDR_TEST_TOOLBAR));
    // Controls are measured only after the bars have been laid out in the site.
    site.Layout();
    CQKVPaintManager* pPM = pCommandBars->GetPaintManager();
    wndtest::Dib dib(300, 100);
    // The extent depends on the font selected into the DC. The guard object selects it for this
    // one measurement and puts the old one back when the lambda returns.
    auto text = [&](CFont* pFont, LPCTSTR lpsz) {
        CQKVFontDC font(&dib.dc, pFont);
        return dib.dc.GetTextExtent(lpsz);
    };
    // An id for which no image is expected, so that the sizes below contain no icon.
    const UINT kNoImage = 5000;
    // A large button is at least 42 wide: a control height of 22 gives 2 * 22 - 3 = 41, which is
    // raised to 42, while 23 gives 43.
    const int nLargeWidth = QKVMax(2 * pPM->GetControlHeight() - 3, 42);
    const int nLargeHeight = pTop->GetLargeIconSize(TRUE).cy + pPM->GetSplitDropDownHeight() + 7;
    typedef std::function<CSize(CQKVControl*)> Expected;
    struct Case
    {
        const char* pszName;
        CQKVCommandBar* pBar;
        int nType, nStyle;
        UINT nId;
        LPCTSTR lpszCaption;
        // A function and not a plain size, because several answers depend on the finished control:
        // its font, its width or its button size. It is called only after style and caption are
        // set.
        Expected expected;
    } cases[] = {
        {"menu-bar popup: its arrow counted", pMenuBar, qkvControlTypePopup, qkvStyleAutomatic, kNoImage, _T("&File"),
         [&](CQKVControl* p) { return text(pPM->GetControlFont(p), _T("File")) + CSize(10 + 6, 6); }},
        {"icon-only popup", pTop, qkvControlTypePopup, qkvStyleIconOnly, ID_TEST_NEW, _T("New"),
         [&](CQKVControl* p) { return CSize(p->GetButtonSize().cy + 7, p->GetButtonSize().cy); }},
        {"split popup without image", pTop, qkvControlTypeSplitPopup, qkvStyleIconOnly, kNoImage, _T(""),
         [&](CQKVControl*) { return CSize(22 + 11, 22); }},
        {"large button, short caption", pTop, qkvControlTypeButton, qkvStyleIconAboveCaption, ID_TEST_PASTE,
         _T("Paste"), [&](CQKVControl*) { return CSize(nLargeWidth, nLargeHeight); }},
        {"large button, two words on two lines", pTop, qkvControlTypeButton, qkvStyleIconAboveCaption, ID_TEST_PASTE,
         _T("Formatting Options"),
         [&](CQKVControl* p) {
             CFont* pFont = pPM->GetControlFont(p);
             // The caption breaks at its space, so the wider of the two words sets the width, 5
             // pixels are added, and the result never falls below the large button's minimum.
             int cx = QKVMax(text(pFont, _T("Formatting")).cx, text(pFont, _T("Options")).cx);
             return CSize(QKVMax(cx + 5, nLargeWidth), nLargeHeight);
         }},
        {"large button, one word on one line", pTop, qkvControlTypeButton, qkvStyleIconAboveCaption, ID_TEST_PASTE,
         _T("FormattingOptions"),
         [&](CQKVControl* p) {
             // Without a space there is nowhere to break, so the whole word counts towards the
             // width. The height stays that of a two-line button.
             return CSize(QKVMax(text(pPM->GetControlFont(p), _T("FormattingOptions")).cx + 5, nLargeWidth),
                          nLargeHeight);
         }},
        {"large button on a vertical bar", pLeft, qkvControlTypeButton, qkvStyleIconAboveCaption, ID_TEST_PASTE,
         _T("Paste"), [&](CQKVControl*) { return CSize(nLargeHeight, nLargeWidth); }},
        {"check box", pTop, qkvControlTypeCheckBox, qkvStyleAutomatic, kNoImage, _T("Show grid"),
         [&](CQKVControl* p) { return text(pPM->GetControlFont(p), _T("Show grid")) + CSize(13 + 5, 0); }},
        {"radio button", pTop, qkvControlTypeRadioButton, qkvStyleAutomatic, kNoImage, _T("Show grid"),
         [&](CQKVControl* p) { return text(pPM->GetControlFont(p), _T("Show grid")) + CSize(13 + 5, 0); }},
        {"check box on a vertical bar", pLeft, qkvControlTypeCheckBox, qkvStyleAutomatic, kNoImage, _T("Grid"),
         [&](CQKVControl* p) {
             // On a vertical bar the caption runs downwards: the text's height becomes the width,
             // and the 13 + 5 for the mark is added to the length.
             CSize sz = text(pPM->GetControlFont(p), _T("Grid"));
             return CSize(sz.cy, sz.cx + 13 + 5);
         }},
        {"edit", pTop, qkvControlTypeEdit, qkvStyleAutomatic, kNoImage, _T(""),
         [&](CQKVControl* p) { return CSize(p->GetWidth(), text(pPM->GetIconFont(), _T(" ")).cy + 7); }},
        {"edit with a label", pTop, qkvControlTypeEdit, qkvStyleCaptionOnly, kNoImage, _T("Find:"),
         [&](CQKVControl* p) {
             // The label and the field use different fonts, so the taller of the two decides the
             // height. The width is the control's own, whatever the label's length.
             return CSize(p->GetWidth(), QKVMax(text(pPM->GetIconFont(), _T(" ")).cy,
                                                text(pPM->GetRegularFont(), _T(" ")).cy) + 7);
         }},
        {"combo box", pTop, qkvControlTypeComboBox, qkvStyleAutomatic, kNoImage, _T(""),
         [&](CQKVControl* p) {
             // Text lower than 13 gives a fixed 20. From 13 on the height grows with the text: 13
             // gives 20 and 14 gives 21, so there is no jump at the limit.
             int cy = text(pPM->GetIconFont(), _T(" ")).cy;
             return CSize(p->GetWidth(), cy < 13 ? 20 : cy + 7);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CQKVControl* pControl = c.pBar->GetControls()->Add(c.nType, c.nId);
        pControl->SetStyle(c.nStyle);
        pControl->SetCaption(c.lpszCaption);
        // With FALSE as the last argument DrawControl only measures and returns the size. The DC
        // is needed for its fonts.
        EXPECT_EQ(c.expected(pControl), pPM->DrawControl(&dib.dc, pControl, FALSE));
        // Removed again so that each case meets the bar as the one before it found it.
        c.pBar->GetControls()->Remove(pControl);
    }

    // A caption-and-description menu item with a short description is measured with its shortcut, since
    // drawing narrows its caption by it: with and without, the widths differ by the shortcut's. The bar
    // measures in its regular font.
    {
        CQKVPopupBar* pPopupBar = CQKVPopupBar::CreatePopupBar(pCommandBars);
        CQKVFontDC fontBar(&dib.dc, pPM->GetRegularFont());
        LPCTSTR lpszShortcut = _T("Ctrl+Shift+F");
        CSize szItem[2];
        // The first pass measures without a shortcut, the second with it. Everything else about
        // the item is the same, so any difference in size comes from the shortcut.
        for (int i = 0; i < 2; i++)
        {
            CQKVControl* pItem = pPopupBar->GetControls()->Add(qkvControlTypeButton, kNoImage);
            pItem->SetStyle(qkvStyleCaptionDescription);
            pItem->SetCaption(_T("Find in files"));
            pItem->SetDescription(_T("x"));
            pItem->SetShortcutText(i ? lpszShortcut : _T(""));
            szItem[i] = pPM->DrawControl(&dib.dc, pItem, FALSE);
            pPopupBar->GetControls()->Remove(pItem);
        }
        EXPECT_EQ(text(pPM->GetRegularFont(), lpszShortcut).cx, szItem[1].cx - szItem[0].cx);
        EXPECT_EQ(szItem[0].cy, szItem[1].cy);
        pPopupBar->InternalRelease();
    }

    // The menu-bar popup is drawn without the arrow it was measured with, its caption centred; a tool-bar
    // popup shows the arrow in the same place.
    for (CQKVCommandBar* pBar : {(CQKVCommandBar*)pMenuBar, (CQKVCommandBar*)pTop})
    {
        CQKVControl* pPopup = pBar->GetControls()->Add(qkvControlTypePopup, kNoImage);
        pPopup->SetStyle(qkvStyleCaptionOnly);
        pPopup->SetCaption(_T("&File"));
        CSize sz = pPM->DrawControl(&dib.dc, pPopup, FALSE);
        // Drawing takes its place from the control's rectangle, so the measured size has to be
        // stored before the second DrawControl.
        pPopup->SetRect(CRect(CPoint(0, 0), sz));
        wndtest::Dib pic(sz.cx, sz.cy, RGB(1, 2, 3));
        pPM->DrawControl(&pic.dc, pPopup, TRUE);
        ::GdiFlush();
        int cxText = text(pPM->GetControlFont(pPopup), _T("File")).cx;
        COLORREF clrText = pPM->GetControlTextColor(pPopup);
        // The table above gives a menu-bar popup 16 pixels more than its text, so a centred
        // caption leaves 8 on either side. Text-coloured pixels left of 8 or beyond the caption's
        // end would mean an arrow or a caption out of place.
        int nRight = pic.Count(8 + cxText + 2, 0, sz.cx, sz.cy, [&](COLORREF clr) { return clr == clrText; });
        int nLeft = pic.Count(0, 0, 8, sz.cy, [&](COLORREF clr) { return clr == clrText; });
        if (pBar == pMenuBar)
            EXPECT_EQ(0, nLeft + nRight) << "no arrow, the caption in the middle";
        else
            EXPECT_GT(nRight, 0) << "the arrow after the caption";
        pBar->GetControls()->Remove(pPopup);
    }
}

TEST(PaintManager, SplitStringAtTheSpaceNearestTheMiddle)
{
    struct Case
    {
        // The space at the break belongs to neither half, and a leading space is no place to
        // break. "A very long caption" has 19 characters and spaces at 1, 6 and 11; 11 lies
        // nearest the middle, so the first line is "A very long".
        LPCTSTR lpszText;
        LPCTSTR lpszFirst;
        LPCTSTR lpszSecond;
    } cases[] = {
        {_T("Print Preview"), _T("Print"), _T("Preview")},
        {_T("Paste"), _T("Paste"), _T("")},
        {_T(" Leading"), _T(" Leading"), _T("")},
        {_T("A very long caption"), _T("A very long"), _T("caption")},
        {_T("One two three"), _T("One two"), _T("three")},
    };
    for (const Case& c : cases)
    {
        CString strFirst, strSecond;
        CQKVPaintManager::SplitString(c.lpszText, strFirst, strSecond);
        EXPECT_STREQ(c.lpszFirst, strFirst) << c.lpszText;
        EXPECT_STREQ(c.lpszSecond, strSecond) << c.lpszText;
    }
}

TEST(PaintManager, DropDownArrowAndAlphaBlendArithmetic)
{
    CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
    pTheme->RefreshMetrics();
    for (int nWidth : {10, 14})
    {
        // The bitmap is exactly as wide as the rectangle, so the arrow's size follows from nWidth
        // alone.
        wndtest::Dib dib(nWidth, 20);
        pTheme->DrawDropDownArrow(&dib.dc, CRect(0, 0, nWidth, 20), RGB(0, 0, 0));
        ::GdiFlush();
        // The widest row of the triangle spans 2 * half + 1 pixels.
        int nWidest = 0;
        for (int y = 0; y < 20; y++)
            nWidest = std::max(nWidest, dib.Count(0, y, nWidth, y + 1, [](COLORREF c) { return c == RGB(0, 0, 0); }));
        // Half the width less 4, but at least 2: a width of 10 gives 1, raised to 2, so 5 pixels;
        // a width of 14 gives 3, so 7 pixels.
        int nHalf = std::max(nWidth / 2 - 4, 2);
        EXPECT_EQ(2 * nHalf + 1, nWidest) << nWidth;
    }
    BYTE first[4] = {0, 100, 200, 255};
    BYTE second[4] = {255, 0, 100, 255};
    BYTE out[4] = {};
    // One pixel of four bytes. The second picture weighs 128 and the first 127, and the sum is
    // divided by 256 with the fraction dropped: the bytes come to 127, 49 and 149. The fourth byte
    // isn't checked.
    CQKVPaintManager::AlphaBlendBits(out, first, 1, 1, second, 128);
    EXPECT_EQ((255 * 128 + 0 * 127) / 256, out[0]);
    EXPECT_EQ((0 * 128 + 100 * 127) / 256, out[1]);
    EXPECT_EQ((100 * 128 + 200 * 127) / 256, out[2]);
    pTheme->InternalRelease();
}

TEST(PaintManager, PopupAnimationsRunTheirStepsAndNoneWithoutSteps)
{
    CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
    pTheme->m_nAnimationTime = 10;
    wndtest::Dib source(20, 20, RGB(255, 0, 0));
    // Kinds 2, 3 and 4 draw when given 4 steps. No steps, a single step for kind 4, or the unknown
    // kind 7 must leave the target untouched.
    struct Case
    {
        int nKind;
        int nSteps;
        BOOL bChanged;
    } cases[] = {{2, 4, TRUE}, {3, 4, TRUE}, {4, 4, TRUE}, {2, 0, FALSE}, {4, 1, FALSE}, {7, 4, FALSE}};
    for (const Case& c : cases)
    {
        pTheme->m_nAnimationSteps = c.nSteps;
        // A new blue target for each case, so that red left by an earlier animation can't count as
        // a change.
        wndtest::Dib dest(20, 20, RGB(0, 0, 255));
        pTheme->AnimatePopupBar(&dest.dc, &source.dc, CRect(0, 0, 20, 20), c.nKind);
        ::GdiFlush();
        BOOL bChanged = dest.Count(0, 0, 20, 20, [](COLORREF clr) { return clr != RGB(0, 0, 255); }) > 0;
        EXPECT_EQ(c.bChanged, bChanged) << c.nKind << "/" << c.nSteps;
    }
    pTheme->InternalRelease();
}

// A disabled caption on a popup bar gets a light copy one pixel right and down, unless the item is selected or
// the emboss option is off. Check boxes on tool bars draw no button face; a keyboard selection frames their
// caption with a focus rectangle.
TEST(PaintManager, EmbossedDisabledCaptionsAndKeyboardFocusOfCheckBoxes)
{
    CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
    pTheme->RefreshMetrics();
    const COLORREF kBack = RGB(1, 2, 3);
    // Read after RefreshMetrics, which fills the colour table. The pixel counts below compare with
    // exactly this colour.
    const COLORREF clrLight = pTheme->GetColor(COLOR_3DHIGHLIGHT);
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    CQKVControl* pItem = pPopup->GetControls()->Add(qkvControlTypeButton, 5000);
    pItem->SetCaption(_T("WWWW"));
    pItem->SetRect(CRect(0, 0, 200, 22));
    struct EmbossCase
    {
        // The copy appears only when all three conditions hold: disabled, not selected, emboss on.
        // The other rows each break one of them.
        BOOL bEnabled, bSelected, bEmboss;
        bool bCopy;
    } emboss[] = {{FALSE, FALSE, TRUE, true}, {FALSE, TRUE, TRUE, false}, {FALSE, FALSE, FALSE, false},
                  {TRUE, FALSE, TRUE, false}};
    for (const EmbossCase& c : emboss)
    {
        pItem->SetEnabled(c.bEnabled);
        pItem->SetSelected(c.bSelected);
        pTheme->m_bEmbossedDisabledText = c.bEmboss;
        wndtest::Dib dib(200, 22, kBack);
        dib.dc.SetTextColor(RGB(0, 0, 0));
        dib.dc.SetBkMode(TRANSPARENT);
        // Called by its qualified name so that the base class's drawing runs whatever the theme
        // overrides. The text colour and transparent mode set above are in the DC it draws with.
        pTheme->CQKVPaintManager::DrawControlPopupParent(&dib.dc, pItem, TRUE);
        ::GdiFlush();
        int nLight = dib.Count(0, 0, 200, 22, [&](COLORREF clr) { return clr == clrLight; });
        EXPECT_EQ(c.bCopy, nLight > 5) << c.bEnabled << c.bSelected << c.bEmboss;
    }
    pPopup->InternalRelease();

    CQKVToolBar* pBar = new CQKVToolBar();
    CQKVControl* pCheck = pBar->GetControls()->Add(qkvControlTypeCheckBox, 5001);
    pCheck->SetCaption(_T("Grid"));
    pCheck->SetRect(CRect(0, 0, 80, 22));
    // 2 is the keyboard selection, the only value for which the frame is expected; 1 is selected
    // as well, but must show no frame.
    for (int nSelected : {0, 1, 2})
    {
        pCheck->SetSelected(nSelected);
        wndtest::Dib dib(80, 22, kBack);
        pTheme->DrawControl(&dib.dc, pCheck);
        ::GdiFlush();
        auto changed = [&](COLORREF clr) { return clr != kBack; };
        EXPECT_EQ(0, dib.Count(0, 0, 1, 22, changed)) << "no button face, " << nSelected;
        // The top row right of the mark: the focus rectangle's edge.
        EXPECT_EQ(nSelected == 2, dib.Count(3 + 13 + 5, 0, 80, 1, changed) > 0) << nSelected;
    }
    pBar->InternalRelease();
    pTheme->InternalRelease();
}
