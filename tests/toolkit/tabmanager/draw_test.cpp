// Tab drawing, checked in the pixels of a 32-bit DIB: every appearance at the top and at a side,
// captions, navigate-button glyphs in their states, the focus rectangle, the dither of the classic
// state button, turned icons, the themed Windows XP path and middle ellipses.
#include "tabmanager_test_support.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/imagemanager_test_support.h"
#include "common/window_test_support.h"

#include <gtest/gtest.h>

#include <vssym32.h>

#include <algorithm>
#include <climits>
#include <map>

using tabtest::COwner;
using wndtest::Dib;

namespace
{
typedef CQKVTabPaintManager PM;

const COLORREF kHeader = RGB(0, 200, 0);
const COLORREF kSelected = RGB(220, 0, 0);
const COLORREF kTab = RGB(0, 0, 220);
const COLORREF kControl = RGB(200, 200, 0);

// The colour family of a pixel, so that gradients of one colour still read as that colour.
char Family(COLORREF clr)
{
    int r = GetRValue(clr), g = GetGValue(clr), b = GetBValue(clr);
    if (r > g + 40 && r > b + 40)
        return 'r';
    if (g > r + 40 && g > b + 40)
        return 'g';
    if (b > r + 40 && b > g + 40)
        return 'b';
    if (r > 150 && g > 150 && b < 100)
        return 'y';
    return '?';
}

// Pixels in a rectangle of the DIB for which the test holds.
int CountIn(const Dib& dib, const CRect& rc, const std::function<bool(COLORREF)>& test)
{
    return dib.Count(std::max(0, (int)rc.left), std::max(0, (int)rc.top), std::min(dib.cx, (int)rc.right),
                     std::min(dib.cy, (int)rc.bottom), test);
}

class TabDrawTest : public ::testing::Test
{
protected:
    COwner owner;
    PM* pPaintManager = owner.GetPaintManager();

    void SetUp() override
    {
        tabtest::UseFixedMetrics(pPaintManager);
        owner.m_nMinHeight = 24;
    }
    void TearDown() override
    {
        QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeDetected);
        QKVRefreshColors();
    }
    // The colours the appearance checks look for, as custom values of the current colour set.
    void UseTestColours()
    {
        PM::CColorSet* pColors = pPaintManager->GetColorSet();
        pColors->m_clrHeaderFill.SetCustomValue(kHeader, kHeader);
        pColors->m_clrSelectedTabFill.SetCustomValue(kSelected);
        pColors->m_clrTabFill.SetCustomValue(kTab);
        pColors->m_clrControlFill.SetCustomValue(kControl);
        pColors->m_clrStateFill.SetCustomValue(kSelected, kSelected);
    }
    void Draw(Dib& dib)
    {
        owner.Layout(CRect(0, 0, dib.cx, dib.cy));
        owner.Paint(&dib.dc);
    }
    CPoint Centre(int nItem) const { return owner.GetItem(nItem)->GetRect().CenterPoint(); }
    // Five tabs too many for a strip 120 wide, drawn: the arrows show; answers the right arrow.
    CQKVTabManagerNavigateButton* DrawScrollingRow(Dib& dib)
    {
        for (int i = 0; i < 5; i++)
            owner.Add(_T(""), 30);
        Draw(dib);
        return owner.FindNavigateButton(qkvTabNavigateButtonRight);
    }
    // Three tabs without captions, of the fixed length, one of them selected.
    void AddPlainTabs(int nSelected)
    {
        pPaintManager->SetLayout(qkvTabLayoutFixed);
        for (int i = 0; i < 3; i++)
            owner.Add(_T(""));
        owner.SetCurSel(nSelected);
    }
};

struct AppearanceCase
{
    int nAppearance;
    // Families at the header past the tabs, the selected tab, an unselected tab and the client.
    const char* pszFamilies;
};
} // namespace

TEST_F(TabDrawTest, EveryAppearanceFillsHeaderTabsAndClientInItsOwnWay)
{
    const AppearanceCase cases[] = {
        {qkvTabAppearancePropertyPage, "grbr"},     {qkvTabAppearancePropertyPageSelected, "grgr"},
        {qkvTabAppearancePropertyPageFlat, "grbr"}, {qkvTabAppearancePropertyPage2003, "grbr"},
        {qkvTabAppearanceStateButtons, "yryy"},     {qkvTabAppearanceVisualStudio, "grgr"},
        {qkvTabAppearanceFlat, "grbr"},             {qkvTabAppearanceExcel, "grbr"},
        {qkvTabAppearanceVisualStudio2005, "grbr"},
        // Without the visual-style images the 2007 sets draw nothing at all.
        {qkvTabAppearancePropertyPage2007, "yyyy"}, {qkvTabAppearancePropertyPageAccess2007, "yyyy"},
    };
    tabtest::CStyleScope noStyle(NULL);
    pPaintManager->m_nFixedTabLength = 50;
    AddPlainTabs(1);

    for (int nPosition : {qkvTabPositionTop, qkvTabPositionLeft})
    {
        pPaintManager->SetPosition(nPosition);
        for (const AppearanceCase& c : cases)
        {
            pPaintManager->SetAppearance(c.nAppearance);
            UseTestColours();
            Dib dib(300, 200, RGB(255, 255, 255));
            Draw(dib);

            CPoint ptHeader = nPosition == qkvTabPositionTop ? CPoint(290, 15) : CPoint(15, 190);
            CPoint ptClient = nPosition == qkvTabPositionTop ? CPoint(150, 120) : CPoint(170, 100);
            CPoint pts[4] = {ptHeader, Centre(1), Centre(0), ptClient};
            for (int i = 0; i < 4; i++)
            {
                COLORREF clr = dib.Pixel(pts[i].x, pts[i].y);
                EXPECT_EQ(Family(clr), c.pszFamilies[i])
                    << "appearance " << c.nAppearance << " at position " << nPosition << ", sample " << i << " ("
                    << pts[i].x << ", " << pts[i].y << ") = " << std::hex << clr;
            }
        }
    }
}

TEST_F(TabDrawTest, VisioDrawsFullWidthTabsAroundAnUnfilledClient)
{
    pPaintManager->SetAppearance(qkvTabAppearanceVisio);
    UseTestColours();
    for (int i = 0; i < 4; i++)
        owner.Add(_T(""));
    owner.SetCurSel(1);
    Dib dib(200, 300, RGB(255, 255, 255));
    Draw(dib);

    EXPECT_EQ(Family(dib.Pixel(100, Centre(1).y)), 'r');
    EXPECT_EQ(Family(dib.Pixel(100, Centre(3).y)), 'b');
    EXPECT_EQ(Family(dib.Pixel(100, 150)), 'y');
    // At the right a tab's border is the frame's line: the pixel before it is the tab's face, not a second line.
    EXPECT_EQ(Family(dib.Pixel(198, Centre(3).y)), 'b');
    EXPECT_EQ(dib.Pixel(199, Centre(3).y), pPaintManager->GetColorSet()->m_clrFrameBorder.GetColor());
    // The gripper lines at the end of each tab, one every other row.
    CRect rcTab = owner.GetItem(0)->GetRect();
    COLORREF clrGripper = QKVGetColorManager()->GetColor(38);
    EXPECT_EQ(dib.Pixel(rcTab.right - 6, rcTab.top + 4), clrGripper);
    EXPECT_NE(dib.Pixel(rcTab.right - 6, rcTab.top + 5), clrGripper);
}

TEST_F(TabDrawTest, VisioCaptionsShowWholeAndCentredBeforeTheGripper)
{
    pPaintManager->SetAppearance(qkvTabAppearanceVisio);
    pPaintManager->m_rcContentSpacing.SetRect(6, 0, 6, 0);
    pPaintManager->m_bBoldSelectedTab = FALSE;   // every caption in the one font
    for (LPCTSTR lpsz : {_T("Properties"), _T("Output")})
        owner.Add(lpsz);
    owner.SetCurSel(1);
    Dib dib(200, 300, RGB(255, 255, 255));
    Draw(dib);
    // The columns of dark ink in a rectangle of a picture.
    auto Ink = [](const Dib& d, CRect rc) {
        CRect rcInk(INT_MAX, 0, INT_MIN, 0);
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
                if (GetRValue(d.Pixel(x, y)) < 100)
                    rcInk.left = std::min((int)rcInk.left, x), rcInk.right = std::max((int)rcInk.right, x + 1);
        return rcInk;
    };
    for (int i = 0; i < 2; i++)
    {
        CQKVTabManagerItem* pItem = owner.GetItem(i);
        SCOPED_TRACE((LPCSTR)CStringA(pItem->GetCaption()));
        // The caption alone, in the tab's font.
        Dib alone(200, 30, RGB(255, 255, 255));
        {
            CQKVFontDC font(&alone.dc, pPaintManager->GetFont());
            alone.dc.SetBkMode(TRANSPARENT);
            alone.dc.TextOut(10, 5, pItem->GetCaption());
        }
        CRect rcWhole = Ink(alone, CRect(0, 0, 200, 30));
        // Drawn in the tab, left of the gripper.
        CRect rcTab = pItem->GetRect();
        CRect rcInk = Ink(dib, CRect(rcTab.left + 2, rcTab.top + 2, rcTab.right - 8, rcTab.bottom - 2));
        ASSERT_LT(rcInk.left, rcInk.right);
        EXPECT_EQ(rcInk.Width(), rcWhole.Width()) << "cut short";
        EXPECT_NEAR((rcInk.left + rcInk.right) / 2, (rcTab.left + rcTab.right - 7) / 2, 3);
    }
}

TEST_F(TabDrawTest, CaptionsAreDrawnInTheColourOfTheirState)
{
    PM::CColorSet* pColors = pPaintManager->GetColorSet();
    pColors->m_clrTabText.SetCustomValue(RGB(0, 0, 255));
    pColors->m_clrSelectedTabText.SetCustomValue(RGB(255, 0, 0));
    pColors->m_clrDisabledTabText.SetCustomValue(RGB(0, 160, 0));
    pPaintManager->m_rcContentSpacing.SetRect(6, 0, 6, 0);
    for (LPCTSTR psz : {_T("Alpha"), _T("Beta"), _T("Gamma")})
        owner.Add(psz);
    owner.SetCurSel(1);
    owner.GetItem(2)->SetEnabled(FALSE);

    for (int nPosition : {qkvTabPositionTop, qkvTabPositionRight})
    {
        pPaintManager->SetPosition(nPosition);
        Dib dib(300, 200, RGB(255, 255, 255));
        Draw(dib);
        const COLORREF arrText[3] = {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 160, 0)};
        for (int i = 0; i < 3; i++)
        {
            CRect rc = owner.GetItem(i)->GetRect();
            for (int j = 0; j < 3; j++)
            {
                int n = CountIn(dib, rc, [&](COLORREF clr) { return clr == arrText[j]; });
                if (i == j)
                    EXPECT_GT(n, 10) << "item " << i << " at position " << nPosition;
                else
                    EXPECT_EQ(n, 0) << "item " << i << " in the colour of " << j << " at position " << nPosition;
            }
        }
    }
}

TEST_F(TabDrawTest, TabFacesFromItemsUseTheItemColoursAndTheClientTheSelectedOne)
{
    pPaintManager->m_bTabFacesFromItems = TRUE;
    AddPlainTabs(2);
    Dib dib(300, 200, RGB(255, 255, 255));
    Draw(dib);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(dib.Pixel(Centre(i).x, Centre(i).y), owner.GetItem(i)->GetColor()) << "item " << i;
    EXPECT_EQ(dib.Pixel(150, 120), owner.GetItem(2)->GetColor());
}

/////////////////////////////////////////////////////////////////////////////
// Navigate buttons

namespace
{
// The glyph's pixels (in the glyph colour) inside a button.
std::vector<CPoint> GlyphPixels(const Dib& dib, const CRect& rc, COLORREF clrGlyph)
{
    std::vector<CPoint> arr;
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            if (dib.Pixel(x, y) == clrGlyph)
                arr.push_back(CPoint(x, y));
    return arr;
}

CRect Bounds(const std::vector<CPoint>& arr)
{
    CRect rc(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (CPoint pt : arr)
        rc.UnionRect(rc, CRect(pt.x, pt.y, pt.x + 1, pt.y + 1));
    return rc;
}

// The x (or y) of the glyph's longest column (or row): where an arrow's base lies.
int BaseOf(const std::vector<CPoint>& arr, BOOL bColumns)
{
    std::map<int, int> counts;
    for (CPoint pt : arr)
        counts[bColumns ? pt.x : pt.y]++;
    int nBest = 0, nAt = 0;
    for (auto& kv : counts)
        if (kv.second > nBest)
            nBest = kv.second, nAt = kv.first;
    return nAt;
}
} // namespace

TEST_F(TabDrawTest, ArrowsPointTheirWayAndAreOutlinedWhenDisabled)
{
    COLORREF clrGlyph = QKVGetColorManager()->GetColor(COLOR_BTNTEXT);
    for (int i = 0; i < 5; i++)
        owner.Add(_T(""), 30);
    owner.FindNavigateButton(qkvTabNavigateButtonClose)->SetFlags(qkvTabNavigateButtonAlways);
    owner.SetCurSel(0);
    CQKVTabManagerNavigateButton* pLeft = owner.FindNavigateButton(qkvTabNavigateButtonLeft);
    CQKVTabManagerNavigateButton* pRight = owner.FindNavigateButton(qkvTabNavigateButtonRight);
    CQKVTabManagerNavigateButton* pClose = owner.FindNavigateButton(qkvTabNavigateButtonClose);

    for (int nPosition : {qkvTabPositionTop, qkvTabPositionLeft})
    {
        pPaintManager->SetPosition(nPosition);
        BOOL bHorizontal = nPosition == qkvTabPositionTop;
        Dib dib(bHorizontal ? 120 : 300, bHorizontal ? 200 : 120, RGB(255, 255, 255));
        owner.SetHeaderOffset(0);
        Draw(dib);
        ASSERT_FALSE(pLeft->IsEnabled());
        ASSERT_TRUE(pRight->IsEnabled());
        std::vector<CPoint> arrDisabled = GlyphPixels(dib, pLeft->GetRect(), clrGlyph);
        std::vector<CPoint> arrEnabled = GlyphPixels(dib, pRight->GetRect(), clrGlyph);
        // An outline has fewer pixels than the filled glyph of the same size.
        EXPECT_GT(arrDisabled.size(), 6u);
        EXPECT_GT(arrEnabled.size(), arrDisabled.size() + 4);

        // The base of a right (down) arrow is at its start, of a left (up) arrow at its end.
        CRect rcEnabled = Bounds(arrEnabled);
        EXPECT_EQ(BaseOf(arrEnabled, bHorizontal), bHorizontal ? rcEnabled.left : rcEnabled.top) << nPosition;
        owner.SetHeaderOffset(-20);
        Draw(dib);
        ASSERT_TRUE(pLeft->IsEnabled());
        std::vector<CPoint> arrLeft = GlyphPixels(dib, pLeft->GetRect(), clrGlyph);
        EXPECT_EQ(BaseOf(arrLeft, bHorizontal), bHorizontal ? Bounds(arrLeft).right - 1 : Bounds(arrLeft).bottom - 1)
            << nPosition;

        // The close glyph is an X: both diagonals through the centre.
        std::vector<CPoint> arrClose = GlyphPixels(dib, pClose->GetRect(), clrGlyph);
        CPoint c = pClose->GetRect().CenterPoint();
        auto Has = [&](int x, int y) { return std::find(arrClose.begin(), arrClose.end(), CPoint(x, y)) != arrClose.end(); };
        EXPECT_TRUE(Has(c.x - 3, c.y - 2) && Has(c.x + 2, c.y + 3) && Has(c.x - 3, c.y + 2) && Has(c.x + 2, c.y - 3))
            << nPosition;
        EXPECT_FALSE(Has(c.x, c.y - 4));
    }
}

TEST_F(TabDrawTest, APressedButtonIsSunkenWithItsGlyphMovedAndAHotOneRaised)
{
    COLORREF clrShadow = QKVGetColorManager()->GetColor(COLOR_BTNSHADOW);
    COLORREF clrLight = QKVGetColorManager()->GetColor(COLOR_BTNHIGHLIGHT);
    COLORREF clrGlyph = QKVGetColorManager()->GetColor(COLOR_BTNTEXT);
    ASSERT_TRUE(owner.CreateOwnerWindow(CRect(200, 200, 320, 400)));
    Dib dib(120, 200, RGB(255, 255, 255));
    CQKVTabManagerNavigateButton* pRight = DrawScrollingRow(dib);
    CRect rc = pRight->GetRect();
    CRect rcNormal = Bounds(GlyphPixels(dib, rc, clrGlyph));
    EXPECT_NE(dib.Pixel(rc.left, rc.top), clrShadow);

    // Hot: raised.
    owner.SetHotButton(pRight);
    owner.Paint(&dib.dc);
    EXPECT_EQ(dib.Pixel(rc.left, rc.top), clrLight);
    EXPECT_EQ(dib.Pixel(rc.right - 1, rc.bottom - 1), clrShadow);

    // Pressed (drawn from inside the press loop): sunken, the glyph one pixel right and down.
    CRect rcPressed;
    owner.m_onApp = [&] {
        owner.Paint(&dib.dc);
        rcPressed = Bounds(GlyphPixels(dib, rc, clrGlyph));
    };
    ::SetCursorPos(0, 0);
    owner.PostMessage(WM_APP);
    owner.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    pRight->PerformClick(&owner, rc.CenterPoint());
    EXPECT_EQ(dib.Pixel(rc.left, rc.top), clrShadow);
    EXPECT_EQ(dib.Pixel(rc.right - 1, rc.bottom - 1), clrLight);
    EXPECT_EQ(rcPressed, rcNormal + CPoint(1, 1));
    owner.SetHotButton(NULL);
}

TEST_F(TabDrawTest, Office2003ButtonsGlowWhenHotWithTheSchemeFrame)
{
    QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeLunaBlue);
    pPaintManager->SetAppearance(qkvTabAppearancePropertyPage2003);
    Dib dib(120, 200, RGB(255, 255, 255));
    CQKVTabManagerNavigateButton* pRight = DrawScrollingRow(dib);
    CRect rc = pRight->GetRect();
    owner.SetHotButton(pRight);
    owner.Paint(&dib.dc);
    EXPECT_EQ(dib.Pixel(rc.left, rc.top), RGB(0, 0, 128));
    // The orange gradient from (255, 242, 200) at the top to (255, 212, 151) at the bottom.
    COLORREF clrTop = dib.Pixel(rc.left + 3, rc.top + 1), clrBottom = dib.Pixel(rc.left + 3, rc.bottom - 2);
    EXPECT_EQ(GetRValue(clrTop), 255);
    EXPECT_GT(GetGValue(clrTop), GetGValue(clrBottom));
    owner.SetHotButton(NULL);
}

/////////////////////////////////////////////////////////////////////////////
// Focus, dither, icons, themes and ellipses

TEST_F(TabDrawTest, AFocusedManagerDrawsTheFocusRectangleInsideTheSelectedTab)
{
    AddPlainTabs(1);
    auto Alternations = [&](BOOL bFocused, BOOL bShow) {
        owner.m_bFocused = bFocused;
        pPaintManager->m_bShowFocusRect = bShow;
        Dib dib(300, 200, RGB(255, 255, 255));
        Draw(dib);
        // The selected property-page tab grows 2 pixels outward: its focus line lies 1 below the item's top.
        CRect rc = owner.GetItem(1)->GetRect();
        int y = rc.top + 1, n = 0;
        for (int x = rc.left + 6; x < rc.right - 6; x++)
            n += dib.Pixel(x, y) != dib.Pixel(x + 1, y) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(Alternations(FALSE, TRUE), 0);
    EXPECT_GT(Alternations(TRUE, TRUE), 20);   // dotted
    EXPECT_EQ(Alternations(TRUE, FALSE), 0);
}

TEST_F(TabDrawTest, AmpersandsShowLiterallyOrAsMnemonicsUnderlinedOnlyWhileKeyboardCuesShow)
{
    struct Case
    {
        LPCTSTR pszMnemonic, pszPlain;
        BOOL bLiteral, bRemove, bMiddleEllipsis, bHideCues;
        BOOL bDiffers;   // the '&' shows, as itself or as an underline
    };
    const Case cases[] = {
        {_T("&Home"), _T("Home"), FALSE, FALSE, FALSE, FALSE, TRUE},
        {_T("&Home"), _T("Home"), FALSE, FALSE, FALSE, TRUE, FALSE},
        {_T("&Home"), _T("Home"), FALSE, FALSE, TRUE, FALSE, TRUE},
        {_T("&Home"), _T("Home"), FALSE, FALSE, TRUE, TRUE, FALSE},
        {_T("C:\\&Dir"), _T("C:\\Dir"), FALSE, FALSE, TRUE, FALSE, TRUE},
        {_T("C:\\&Dir"), _T("C:\\Dir"), FALSE, FALSE, TRUE, TRUE, FALSE},
        {_T("&Home"), _T("Home"), FALSE, TRUE, FALSE, FALSE, FALSE},
        {_T("&Home"), _T("Home"), TRUE, FALSE, FALSE, TRUE, TRUE},
        {_T("&Home"), _T("Home"), TRUE, TRUE, FALSE, FALSE, FALSE},
    };
    // The caption drawn with its '&' and without, in tabs of one length whatever the caption measures.
    pPaintManager->SetLayout(qkvTabLayoutFixed);
    auto Drawn = [&](LPCTSTR pszCaption, std::vector<DWORD>& pixels) {
        owner.DeleteAllItems();
        owner.Add(pszCaption);
        Dib dib(300, 60, RGB(255, 255, 255));
        Draw(dib);
        pixels.assign(dib.pBits, dib.pBits + dib.cx * dib.cy);
    };
    for (const Case& c : cases)
    {
        pPaintManager->m_bLiteralAmpersand = c.bLiteral;
        pPaintManager->m_bRemoveAmpersands = c.bRemove;
        pPaintManager->m_bMiddleEllipsis = c.bMiddleEllipsis;
        pPaintManager->m_bHideKeyboardCues = c.bHideCues;
        std::vector<DWORD> mnemonic, plain;
        Drawn(c.pszMnemonic, mnemonic);
        Drawn(c.pszPlain, plain);
        EXPECT_EQ(c.bDiffers, mnemonic != plain) << CStringA(c.pszMnemonic).GetString() << " literal " << c.bLiteral
                                                  << " removed " << c.bRemove << " middle " << c.bMiddleEllipsis
                                                  << " hidden " << c.bHideCues;
    }
}

TEST_F(TabDrawTest, TheClassicStateButtonIsADitherWithASunkenFrame)
{
    pPaintManager->SetAppearance(qkvTabAppearanceStateButtons);
    pPaintManager->SetColor(qkvTabColorDefault);
    AddPlainTabs(0);
    Dib dib(300, 200, RGB(255, 255, 255));
    Draw(dib);

    COLORREF clrFace = QKVGetColorManager()->GetColor(COLOR_BTNFACE);
    COLORREF clrLight = QKVGetColorManager()->GetColor(COLOR_BTNHIGHLIGHT);
    CRect rc = owner.GetItem(0)->GetRect();
    CPoint c = rc.CenterPoint();
    for (int dx = 0; dx < 4; dx++)
    {
        COLORREF clr = dib.Pixel(c.x + dx, c.y);
        EXPECT_TRUE(clr == clrFace || clr == clrLight);
        EXPECT_NE(clr, dib.Pixel(c.x + dx + 1, c.y));
        EXPECT_EQ(clr, dib.Pixel(c.x + dx + 1, c.y + 1));
    }
    EXPECT_EQ(dib.Pixel(rc.left, c.y), QKVGetColorManager()->GetColor(COLOR_BTNSHADOW));
    EXPECT_EQ(dib.Pixel(rc.right - 1, c.y), clrLight);
    // Unselected buttons are separated by an etched line after them.
    CRect rcNext = owner.GetItem(1)->GetRect();
    EXPECT_EQ(dib.Pixel(rcNext.right, c.y), QKVGetColorManager()->GetColor(COLOR_BTNSHADOW));
    EXPECT_EQ(dib.Pixel(rcNext.right + 1, c.y), clrLight);
}

namespace
{
// An owner whose icons come from an image-manager icon: red on its upper half, blue below.
class CIconOwner : public COwner
{
public:
    CIconOwner() : m_icon(1, 16, 16)
    {
        HICON hIcon = imgtest::MakeMaskedIcon(
            16, 16, [](int, int) { return true; },
            [](int, int y) { return y < 8 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
        m_icon.SetIcon(CQKVImageManagerIconHandle(hIcon));
        ::DestroyIcon(hIcon);
    }
    BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const override
    {
        if (pItem == NULL)
            return FALSE;
        szIcon = CSize(16, 16);
        if (bDraw)
            pItem->DrawImage(pDC, CRect(pt, szIcon), const_cast<CQKVImageManagerIcon*>(&m_icon));
        return TRUE;
    }
    CQKVImageManagerIcon m_icon;
};
} // namespace

TEST(TabIconTest, IconsOfSideTabsAreTurnedAQuarterClockwiseWhenAsked)
{
    CIconOwner owner;
    tabtest::UseFixedMetrics(owner.GetPaintManager());
    owner.GetPaintManager()->m_rcContentSpacing.SetRect(6, 0, 6, 0);   // an icon is drawn only where it fits
    owner.m_nMinHeight = 24;
    owner.Add(_T(""));
    owner.GetPaintManager()->SetPosition(qkvTabPositionLeft);

    // Where the red half of the icon lies, as a share of the icon's left and top halves.
    auto RedHalf = [&](BOOL bTurn) {
        owner.GetPaintManager()->m_bTurnVerticalIcons = bTurn;
        Dib dib(300, 200, RGB(255, 255, 255));
        owner.Layout(CRect(0, 0, 300, 200));
        owner.Paint(&dib.dc);
        CRect rcIcon = Bounds(GlyphPixels(dib, owner.GetItem(0)->GetRect(), RGB(255, 0, 0)));
        CRect rcBlue = Bounds(GlyphPixels(dib, owner.GetItem(0)->GetRect(), RGB(0, 0, 255)));
        EXPECT_EQ(rcIcon.Width() * rcIcon.Height() + rcBlue.Width() * rcBlue.Height(), 256);
        return std::make_pair(rcIcon, rcBlue);
    };
    auto upright = RedHalf(FALSE);
    EXPECT_EQ(upright.first.bottom, upright.second.top);   // red above blue
    auto turned = RedHalf(TRUE);
    EXPECT_EQ(turned.first.left, turned.second.right);     // red right of blue
    EXPECT_EQ(turned.first.Height(), 16);
}

TEST(TabIconTest, TheIconShowsTheStateOfItsTab)
{
    CIconOwner owner;
    const COLORREF kHot = RGB(0, 255, 0), kChecked = RGB(255, 255, 0);
    for (COLORREF clr : {kHot, kChecked})
    {
        HICON hIcon = imgtest::MakeMaskedIcon(16, 16, [](int, int) { return true; }, [clr](int, int) { return clr; });
        if (clr == kHot)
            owner.m_icon.SetHotIcon(CQKVImageManagerIconHandle(hIcon));
        else
            owner.m_icon.SetCheckedIcon(CQKVImageManagerIconHandle(hIcon));
        ::DestroyIcon(hIcon);
    }
    tabtest::UseFixedMetrics(owner.GetPaintManager());
    owner.GetPaintManager()->m_rcContentSpacing.SetRect(6, 0, 6, 0);
    owner.m_nMinHeight = 24;
    for (int i = 0; i < 4; i++)
        owner.Add(_T(""));
    owner.SetCurSel(1);
    owner.GetItem(3)->SetEnabled(FALSE);

    // Which of the icon's pictures each tab shows: n normal (red and blue), h hot, c checked, d none of these.
    auto Shown = [&](CQKVTabManagerItem* pHot) {
        owner.SetHighlight(pHot);
        Dib dib(300, 200, RGB(255, 255, 255));
        owner.Layout(CRect(0, 0, 300, 200));
        owner.Paint(&dib.dc);
        std::string str;
        for (int i = 0; i < owner.GetItemCount(); i++)
        {
            auto Has = [&](COLORREF clr) {
                return CountIn(dib, owner.GetItem(i)->GetRect(), [clr](COLORREF c) { return c == clr; }) > 0;
            };
            str += Has(RGB(255, 0, 0)) && Has(RGB(0, 0, 255)) ? 'n' : Has(kHot) ? 'h' : Has(kChecked) ? 'c' : 'd';
        }
        return str;
    };
    EXPECT_EQ(Shown(NULL), "ncnd");
    // The hot picture goes before the checked one; a disabled tab keeps its disabled picture.
    EXPECT_EQ(Shown(owner.GetItem(1)), "nhnd");
    EXPECT_EQ(Shown(owner.GetItem(2)), "nchd");
    EXPECT_EQ(Shown(owner.GetItem(3)), "ncnd");
}

TEST_F(TabDrawTest, TheWindowsXPSetDrawsTheSystemTabPaneAndTabs)
{
    PM::CColorSetWinXP* pColors = dynamic_cast<PM::CColorSetWinXP*>(pPaintManager->SetColor(qkvTabColorWinXP));
    ASSERT_TRUE(pColors->IsAppThemed()) << "the prefix's visual style is expected to be active";
    EXPECT_EQ(pColors->m_clrHighlight3D.GetColor(), (COLORREF)-1);
    EXPECT_EQ(pColors->m_clrHotTabText.GetColor(), pColors->m_clrTabText.GetColor());
    AddPlainTabs(1);
    Dib dib(300, 200, RGB(255, 255, 255));
    Draw(dib);

    // The client pane and the selected tab as the system draws them.
    CQKVWinThemeWrapper theme;
    ASSERT_NE(theme.OpenThemeData(NULL, L"TAB"), (HTHEME)NULL);
    CRect rcPane = pPaintManager->GetAppearanceSet()->GetClientRect(CRect(0, 0, 300, 200), &owner);
    Dib pane(300, 200, RGB(255, 255, 255));
    theme.DrawThemeBackground(pane.dc, TABP_PANE, 0, rcPane, NULL);
    for (CPoint pt : {rcPane.CenterPoint(), CPoint(rcPane.left + 3, rcPane.bottom - 3), CPoint(rcPane.right - 2, 100)})
        EXPECT_EQ(dib.Pixel(pt.x, pt.y), pane.Pixel(pt.x, pt.y)) << pt.x << ", " << pt.y;

    CRect rcTab = owner.GetItem(1)->GetRect();
    rcTab.InflateRect(3, 3, 3, 0);   // grown toward the client and widened, as the set draws it
    Dib tab(300, 200, RGB(255, 255, 255));
    theme.DrawThemeBackground(tab.dc, TABP_TOPTABITEM, TIS_SELECTED, rcTab, NULL);
    CPoint ptTab = owner.GetItem(1)->GetRect().CenterPoint();
    EXPECT_EQ(dib.Pixel(ptTab.x, ptTab.y - 5), tab.Pixel(ptTab.x, ptTab.y - 5));

    // Unthemed, the same tab is the plain face.
    pPaintManager->SetColor(qkvTabColorDefault);
    Draw(dib);
    EXPECT_EQ(dib.Pixel(ptTab.x, ptTab.y - 5), QKVGetColorManager()->GetColor(COLOR_BTNFACE));
}

TEST(TabEllipsisTest, MiddleEllipsisKeepsBothEndsAndPathsUseTheSystemEllipsis)
{
    Dib dib(300, 40, RGB(255, 255, 255)), expected(300, 40, RGB(255, 255, 255));
    // A fixed-pitch font, by whatever name the system has one.
    CFont font;
    for (LPCTSTR pszFace : {_T("Courier New"), _T("DejaVu Sans Mono"), _T("Liberation Mono"), _T("Noto Sans Mono")})
    {
        font.DeleteObject();
        font.CreatePointFont(90, pszFace);
        HGDIOBJ hOld = dib.dc.SelectObject(font.GetSafeHandle());
        BOOL bFixed = dib.dc.GetTextExtent(_T("i"), 1).cx == dib.dc.GetTextExtent(_T("m"), 1).cx;
        dib.dc.SelectObject(hOld);
        if (bFixed)
            break;
    }
    auto Render = [&](Dib& d, std::function<void(CDC*)> draw) {
        d.dc.FillSolidRect(0, 0, d.cx, d.cy, RGB(255, 255, 255));
        HGDIOBJ hOld = d.dc.SelectObject(font.GetSafeHandle());
        draw(&d.dc);
        d.dc.SelectObject(hOld);
    };
    auto Same = [&]() { return memcmp(dib.pBits, expected.pBits, 300 * 40 * 4) == 0; };

    // Room for 13 of 26 equal characters: ten are kept, five from each end.
    Render(dib, [](CDC*) {});
    HGDIOBJ hOld = dib.dc.SelectObject(font.GetSafeHandle());
    int cx = dib.dc.GetTextExtent(_T("m"), 1).cx;
    ASSERT_EQ(dib.dc.GetTextExtent(_T("i"), 1).cx, cx) << "a fixed-pitch font is needed";
    ASSERT_EQ(dib.dc.GetTextExtent(_T("."), 1).cx, cx);
    dib.dc.SelectObject(hOld);
    CRect rc(0, 0, 13 * cx, 20);
    Render(dib, [&](CDC* pDC) { PM::DrawTextPathEllipsis(pDC, _T("abcdefghijklmnopqrstuvwxyz"), rc, DT_SINGLELINE); });
    Render(expected, [&](CDC* pDC) { pDC->DrawText(_T("abcde...vwxyz"), rc, DT_SINGLELINE | DT_NOPREFIX); });
    EXPECT_TRUE(Same());

    // A text that fits is drawn whole; too little room for anything but the dots draws them alone.
    Render(dib, [&](CDC* pDC) { PM::DrawTextPathEllipsis(pDC, _T("short"), rc, DT_SINGLELINE); });
    Render(expected, [&](CDC* pDC) { pDC->DrawText(_T("short"), rc, DT_SINGLELINE | DT_NOPREFIX); });
    EXPECT_TRUE(Same());
    CRect rcTiny(0, 0, 2 * cx, 20);
    Render(dib, [&](CDC* pDC) { PM::DrawTextPathEllipsis(pDC, _T("abcdefghijklmnopqrstuvwxyz"), rcTiny, DT_SINGLELINE); });
    Render(expected, [&](CDC* pDC) { pDC->DrawText(_T("..."), rcTiny, DT_SINGLELINE | DT_NOPREFIX); });
    EXPECT_TRUE(Same());

    // A path is left to the system's path ellipsis.
    LPCTSTR pszPath = _T("C:\\Documents\\Projects\\Calendar\\Schedule.qkv_cal");
    Render(dib, [&](CDC* pDC) { PM::DrawTextPathEllipsis(pDC, pszPath, rc, DT_SINGLELINE); });
    Render(expected, [&](CDC* pDC) { pDC->DrawText(pszPath, -1, rc, DT_SINGLELINE | DT_PATH_ELLIPSIS); });
    EXPECT_TRUE(Same());
}

TEST(TabEllipsisTest, ACutWhosePartsFillTheRoomExactlyKeepsThem)
{
    // Narrow ends and a wide middle: the first guess from the average width falls short, so the cut grows.
    CFont font;
    font.CreatePointFont(90, _T("Tahoma"));
    Dib dib(300, 40, RGB(255, 255, 255)), expected(300, 40, RGB(255, 255, 255));
    HGDIOBJ hOld = dib.dc.SelectObject(font.GetSafeHandle());
    const int cxDots = dib.dc.GetTextExtent(_T("..."), 3).cx;
    const int cxEnds = dib.dc.GetTextExtent(_T("iiiii"), 5).cx;   // five kept from each end
    ASSERT_LT(2 * dib.dc.GetTextExtent(_T("i"), 1).cx, dib.dc.GetTextExtent(_T("W"), 1).cx);
    dib.dc.SelectObject(hOld);
    const struct
    {
        int nLess;
        LPCTSTR pszKept;
    } cases[] = {
        {0, _T("iiiii...iiiii")},   // the ten characters fill room - d exactly
        {1, _T("iiiii...iiii")},    // one pixel less keeps nine, five of them first
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nLess);
        CRect rc(0, 0, cxDots + 2 * cxEnds - c.nLess, 20);
        for (Dib* pDib : {&dib, &expected})
        {
            pDib->dc.FillSolidRect(0, 0, pDib->cx, pDib->cy, RGB(255, 255, 255));
            HGDIOBJ hFont = pDib->dc.SelectObject(font.GetSafeHandle());
            if (pDib == &dib)
                PM::DrawTextPathEllipsis(&pDib->dc, _T("iiiiiWWWWWWWWWWWWWWWWiiiii"), rc, DT_SINGLELINE);
            else
                pDib->dc.DrawText(c.pszKept, rc, DT_SINGLELINE | DT_NOPREFIX);
            pDib->dc.SelectObject(hFont);
        }
        EXPECT_EQ(memcmp(dib.pBits, expected.pBits, 300 * 40 * 4), 0);
    }
}

/////////////////////////////////////////////////////////////////////////////
// The Office 2007 sets with the built-in visual style

namespace
{
// A style image as the sets draw it: a state of a stacked image stretched over a rectangle.
void DrawStyleImage(Dib& dib, LPCTSTR lpszImage, int nState, int nStates, const CRect& rc, const CRect& rcSizing)
{
    CQKVOffice2007Image* pImage = QKVGetOffice2007Images()->GetImage(lpszImage);
    ASSERT_NE(pImage, (CQKVOffice2007Image*)NULL) << CStringA(lpszImage).GetString();
    pImage->DrawImageTransparent(&dib.dc, rc, pImage->GetSourceRect(nState, nStates), rcSizing, RGB(255, 0, 255));
}

// Pixels of rc in one DIB that differ from their place in another, after the turn of a position
// (left transposed, bottom flipped, right a quarter turn clockwise) from the top rectangle rcTop.
int Mismatches(const Dib& dibTop, const CRect& rcTop, const Dib& dib, const CRect& rc, int nPosition)
{
    int n = 0;
    for (int y = 0; y < rcTop.Height(); y++)
        for (int x = 0; x < rcTop.Width(); x++)
        {
            CPoint pt = nPosition == qkvTabPositionLeft     ? CPoint(rc.left + y, rc.top + x)
                        : nPosition == qkvTabPositionBottom ? CPoint(rc.left + x, rc.bottom - 1 - y)
                        : nPosition == qkvTabPositionRight  ? CPoint(rc.right - 1 - y, rc.top + x)
                                                            : CPoint(rc.left + x, rc.top + y);
            n += dibTop.Pixel(rcTop.left + x, rcTop.top + y) != dib.Pixel(pt.x, pt.y) ? 1 : 0;
        }
    return n;
}
} // namespace

TEST_F(TabDrawTest, The2007SetsDrawTheStyleImagesTurnedToEachPosition)
{
    ASSERT_TRUE(QKVGetOffice2007Images()->IsValid()) << "the built-in style is expected in the test program";
    AddPlainTabs(1);
    owner.SetHighlight(owner.GetItem(2));

    for (int nAppearance : {qkvTabAppearancePropertyPage2007, qkvTabAppearancePropertyPageAccess2007})
    {
        pPaintManager->SetPosition(qkvTabPositionTop);
        pPaintManager->SetAppearance(nAppearance);
        COLORREF clrHeader = pPaintManager->GetColorSet()->m_clrHeaderFill.clrLight;
        Dib top(300, 200, RGB(255, 255, 255));
        Draw(top);
        CRect rcTabs[3];
        for (int i = 0; i < 3; i++)
            rcTabs[i] = owner.GetItem(i)->GetRect();
        EXPECT_EQ(top.Pixel(290, owner.GetHeaderRect().CenterPoint().y), clrHeader) << nAppearance;

        // Each tab as the style image of its state would draw it over the header.
        Dib expected(300, 200, clrHeader);
        if (nAppearance == qkvTabAppearancePropertyPage2007)
        {
            // Only the selected (3) and the hot (1) tab have a background.
            DrawStyleImage(expected, _T("RIBBONTAB"), 3, 6, rcTabs[1], CRect(5, 5, 5, 5));
            DrawStyleImage(expected, _T("RIBBONTAB"), 1, 6, rcTabs[2], CRect(5, 5, 5, 5));
        }
        else
        {
            // Every tab, reaching under its right neighbour; tab 0 keeps its own rectangle.
            CRect rc = rcTabs[0];
            rc.right += rc.Height() / 2 - 1;
            DrawStyleImage(expected, _T("ACCESSTAB"), 0, 4, rc, CRect(5, 10, 22, 10));
            rcTabs[0].right = rcTabs[1].left;
        }
        // (The last row of a tab is the client's first, where the client frame shows through.)
        for (int i = 0; i < (nAppearance == qkvTabAppearancePropertyPage2007 ? 3 : 1); i++)
        {
            CRect rc = rcTabs[i];
            rc.bottom -= 1;
            EXPECT_EQ(Mismatches(expected, rc, top, rc, qkvTabPositionTop), 0) << "appearance " << nAppearance << ", tab " << i;
        }

        // The other positions show the same pictures turned.
        int nItem = nAppearance == qkvTabAppearancePropertyPage2007 ? 1 : 0;
        for (int nPosition : {qkvTabPositionLeft, qkvTabPositionBottom, qkvTabPositionRight})
        {
            pPaintManager->SetPosition(nPosition);
            Dib dib(300, 300, RGB(255, 255, 255));
            Draw(dib);
            CRect rc = owner.GetItem(nItem)->GetRect();
            if (nAppearance == qkvTabAppearancePropertyPageAccess2007)
                (nPosition == qkvTabPositionBottom ? rc.right : rc.bottom) = (nPosition == qkvTabPositionBottom ? owner.GetItem(1)->GetRect().left : owner.GetItem(1)->GetRect().top);
            EXPECT_EQ(Mismatches(top, rcTabs[nItem], dib, rc, nPosition), 0)
                << "appearance " << nAppearance << " at position " << nPosition;
        }
    }

    // The client of the 2007 property pages is the groups image.
    pPaintManager->SetPosition(qkvTabPositionTop);
    pPaintManager->SetAppearance(qkvTabAppearancePropertyPage2007);
    Dib dib(300, 200, RGB(255, 255, 255));
    Draw(dib);
    CRect rcClient = pPaintManager->GetAppearanceSet()->GetClientRect(CRect(0, 0, 300, 200), &owner);
    Dib expected(300, 200, pPaintManager->GetColorSet()->m_clrControlFill);
    DrawStyleImage(expected, _T("RIBBONGROUPS"), 0, 1, rcClient, CRect(8, 8, 8, 8));
    rcClient.top = owner.GetHeaderRect().bottom;   // below the tabs
    EXPECT_EQ(Mismatches(expected, rcClient, dib, rcClient, qkvTabPositionTop), 0);
}

TEST_F(TabDrawTest, Office2007ButtonsTakeTheToolbarImageWhenHot)
{
    ASSERT_TRUE(QKVGetOffice2007Images()->IsValid());
    pPaintManager->SetAppearance(qkvTabAppearancePropertyPage2007);
    PM::CColorSetOffice2007* pColors = dynamic_cast<PM::CColorSetOffice2007*>(pPaintManager->GetColorSet());
    ASSERT_NE(pColors, (PM::CColorSetOffice2007*)NULL);
    pColors->m_clrHeaderButtonText.SetCustomValue(RGB(0, 0, 200));
    Dib dib(120, 200, RGB(255, 255, 255));
    CQKVTabManagerNavigateButton* pRight = DrawScrollingRow(dib);
    CRect rc = pRight->GetRect();
    EXPECT_GT(GlyphPixels(dib, rc, RGB(0, 0, 200)).size(), 10u);

    owner.SetHotButton(pRight);
    owner.Paint(&dib.dc);
    EXPECT_TRUE(GlyphPixels(dib, rc, RGB(0, 0, 200)).empty());
    EXPECT_GT(GlyphPixels(dib, rc, RGB(0, 0, 0)).size(), 10u);
    Dib expected(120, 200, pColors->m_clrHeaderFill.clrLight);
    DrawStyleImage(expected, _T("TOOLBARBUTTONS22"), 0, 4, rc, CRect(8, 8, 8, 8));
    EXPECT_EQ(dib.Pixel(rc.left + 1, rc.top + 1), expected.Pixel(rc.left + 1, rc.top + 1));
    owner.SetHotButton(NULL);
}
