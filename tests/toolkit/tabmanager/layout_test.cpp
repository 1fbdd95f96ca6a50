// Tab layout: the layouts at the four positions, header buttons, insets and frames, shrinking to fit,
// multi-row distribution, the scroll offset, button heights, fonts and the installed sets.
//
// The fixture's items have square icons of 30, 40 and 50 pixels and empty captions, no content
// spacing and a button height of 24, so every length below is worked out by hand from the margins of
// the property-page set (row start 2, outer 3, row end 6, client side 0).
#include "tabmanager_test_support.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using tabtest::COwner;

namespace
{
typedef CQKVTabPaintManager PM;

struct LayoutCase
{
    const char* pszName;
    int nPosition;
    int nLayout;
    CRect rcControl;
    std::function<void(CQKVTabPaintManager*)> setup;
    CRect rcItems[3];
    CRect rcHeader;
    CRect rcClient;
    CRect rcLeftArrow;
    CRect rcRightArrow;
};

const CRect kNone(0, 0, 0, 0);
const CRect kArea(0, 0, 300, 200);
const CRect kNarrow(0, 0, 100, 200);
const CRect kShort(0, 0, 300, 100);

// Top, left, bottom and right rows of the three items laid out at their natural lengths.
#define TOP_ROW {CRect(2, 3, 32, 27), CRect(32, 3, 72, 27), CRect(72, 3, 122, 27)}
#define LEFT_ROW {CRect(3, 2, 27, 32), CRect(3, 32, 27, 72), CRect(3, 72, 27, 122)}
#define BOTTOM_ROW {CRect(2, 173, 32, 197), CRect(32, 173, 72, 197), CRect(72, 173, 122, 197)}
#define RIGHT_ROW {CRect(273, 2, 297, 32), CRect(273, 32, 297, 72), CRect(273, 72, 297, 122)}

const LayoutCase kLayoutCases[] = {
    // Automatic, size to fit and multi-row give the natural row when everything fits.
    {"top automatic", 0, 0, kArea, nullptr, TOP_ROW, CRect(0, 0, 299, 27), CRect(2, 28, 298, 198), kNone, kNone},
    {"top size to fit", 0, 1, kArea, nullptr, TOP_ROW, CRect(0, 0, 299, 27), CRect(2, 28, 298, 198), kNone, kNone},
    {"top fixed", 0, 2, kArea, nullptr, {CRect(2, 3, 72, 27), CRect(72, 3, 142, 27), CRect(142, 3, 212, 27)},
     CRect(0, 0, 299, 27), CRect(2, 28, 298, 198), kNone, kNone},
    {"top compressed", 0, 3, kArea, nullptr, {CRect(2, 3, 32, 27), CRect(32, 3, 80, 27), CRect(80, 3, 138, 27)},
     CRect(0, 0, 299, 27), CRect(2, 28, 298, 198), kNone, kNone},
    {"top multi-row", 0, 4, kArea, nullptr, TOP_ROW, CRect(0, 0, 299, 27), CRect(2, 28, 298, 198), kNone, kNone},
    {"top rotated", 0, 5, kArea, nullptr, {CRect(2, 23, 26, 53), CRect(26, 13, 50, 53), CRect(50, 3, 74, 53)},
     CRect(0, 0, 299, 53), CRect(2, 54, 298, 198), kNone, kNone},

    {"left automatic", 1, 0, kArea, nullptr, LEFT_ROW, CRect(0, 0, 27, 199), CRect(28, 2, 298, 198), kNone, kNone},
    {"left size to fit", 1, 1, kArea, nullptr, LEFT_ROW, CRect(0, 0, 27, 199), CRect(28, 2, 298, 198), kNone, kNone},
    // (210 pixels of fixed tabs do not fit 199 down the side: the arrows show.)
    {"left fixed", 1, 2, kArea, nullptr, {CRect(3, 2, 27, 72), CRect(3, 72, 27, 142), CRect(3, 142, 27, 212)},
     CRect(0, 0, 27, 169), CRect(28, 2, 298, 198), CRect(6, 169, 20, 184), CRect(6, 184, 20, 199)},
    {"left compressed", 1, 3, kArea, nullptr, {CRect(3, 2, 27, 32), CRect(3, 32, 27, 80), CRect(3, 80, 27, 138)},
     CRect(0, 0, 27, 199), CRect(28, 2, 298, 198), kNone, kNone},
    {"left multi-row", 1, 4, kArea, nullptr, LEFT_ROW, CRect(0, 0, 27, 199), CRect(28, 2, 298, 198), kNone, kNone},
    {"left rotated", 1, 5, kArea, nullptr, {CRect(23, 2, 53, 26), CRect(13, 26, 53, 50), CRect(3, 50, 53, 74)},
     CRect(0, 0, 53, 199), CRect(54, 2, 298, 198), kNone, kNone},

    {"bottom automatic", 2, 0, kArea, nullptr, BOTTOM_ROW, CRect(0, 173, 299, 200), CRect(2, 2, 298, 172), kNone, kNone},
    {"bottom size to fit", 2, 1, kArea, nullptr, BOTTOM_ROW, CRect(0, 173, 299, 200), CRect(2, 2, 298, 172), kNone,
     kNone},
    {"bottom fixed", 2, 2, kArea, nullptr,
     {CRect(2, 173, 72, 197), CRect(72, 173, 142, 197), CRect(142, 173, 212, 197)}, CRect(0, 173, 299, 200),
     CRect(2, 2, 298, 172), kNone, kNone},
    {"bottom compressed", 2, 3, kArea, nullptr,
     {CRect(2, 173, 32, 197), CRect(32, 173, 80, 197), CRect(80, 173, 138, 197)}, CRect(0, 173, 299, 200),
     CRect(2, 2, 298, 172), kNone, kNone},
    {"bottom multi-row", 2, 4, kArea, nullptr, BOTTOM_ROW, CRect(0, 173, 299, 200), CRect(2, 2, 298, 172), kNone, kNone},
    {"bottom rotated", 2, 5, kArea, nullptr,
     {CRect(2, 147, 26, 177), CRect(26, 147, 50, 187), CRect(50, 147, 74, 197)}, CRect(0, 147, 299, 200),
     CRect(2, 2, 298, 146), kNone, kNone},

    {"right automatic", 3, 0, kArea, nullptr, RIGHT_ROW, CRect(273, 0, 300, 199), CRect(2, 2, 272, 198), kNone, kNone},
    {"right size to fit", 3, 1, kArea, nullptr, RIGHT_ROW, CRect(273, 0, 300, 199), CRect(2, 2, 272, 198), kNone, kNone},
    {"right fixed", 3, 2, kArea, nullptr,
     {CRect(273, 2, 297, 72), CRect(273, 72, 297, 142), CRect(273, 142, 297, 212)}, CRect(273, 0, 300, 169),
     CRect(2, 2, 272, 198), CRect(279, 169, 293, 184), CRect(279, 184, 293, 199)},
    {"right compressed", 3, 3, kArea, nullptr,
     {CRect(273, 2, 297, 32), CRect(273, 32, 297, 80), CRect(273, 80, 297, 138)}, CRect(273, 0, 300, 199),
     CRect(2, 2, 272, 198), kNone, kNone},
    {"right multi-row", 3, 4, kArea, nullptr, RIGHT_ROW, CRect(273, 0, 300, 199), CRect(2, 2, 272, 198), kNone, kNone},
    {"right rotated", 3, 5, kArea, nullptr,
     {CRect(247, 2, 277, 26), CRect(247, 26, 287, 50), CRect(247, 50, 297, 74)}, CRect(247, 0, 300, 199),
     CRect(2, 2, 246, 198), kNone, kNone},

    // Too short a row: the two arrows take the end of the header, centred across it.
    {"top scrolling", 0, 0, kNarrow, nullptr, TOP_ROW, CRect(0, 0, 71, 27), CRect(2, 28, 98, 198),
     CRect(71, 5, 85, 20), CRect(85, 5, 99, 20)},
    {"left scrolling", 1, 0, kShort, nullptr, LEFT_ROW, CRect(0, 0, 27, 69), CRect(28, 2, 298, 98),
     CRect(6, 69, 20, 84), CRect(6, 84, 20, 99)},
    {"bottom scrolling", 2, 0, kNarrow, nullptr, BOTTOM_ROW, CRect(0, 173, 71, 200), CRect(2, 2, 98, 172),
     CRect(71, 178, 85, 193), CRect(85, 178, 99, 193)},
    {"right scrolling", 3, 0, kShort, nullptr, RIGHT_ROW, CRect(273, 0, 300, 69), CRect(2, 2, 272, 98),
     CRect(279, 69, 293, 84), CRect(279, 84, 293, 99)},
    // Multi-row instead wraps (balanced, then stretched to fill each row) and shows no arrows; rows
    // overlap by 2 pixels.
    {"top multi-row wrapping", 0, 4, kNarrow, nullptr, {CRect(2, 25, 93, 49), CRect(2, 3, 42, 27), CRect(42, 3, 93, 27)},
     CRect(0, 0, 99, 49), CRect(2, 50, 98, 198), kNone, kNone},
    // Size to fit shrinks the items instead of scrolling.
    {"top size to fit shrinking", 0, 1, kNarrow, nullptr,
     {CRect(2, 3, 32, 27), CRect(32, 3, 63, 27), CRect(63, 3, 94, 27)}, CRect(0, 0, 99, 27), CRect(2, 28, 98, 198),
     kNone, kNone},

    {"no header", 0, 0, kArea, [](PM* p) { p->m_bHeaderVisible = FALSE; }, {kNone, kNone, kNone}, kNone,
     CRect(2, 2, 298, 198), kNone, kNone},
    {"top insets", 0, 0, kArea,
     [](PM* p) {
         p->m_rcControlInset.SetRect(5, 6, 7, 8);
         p->m_rcClientInset.SetRect(1, 2, 3, 4);
     },
     {CRect(7, 9, 37, 33), CRect(37, 9, 77, 33), CRect(77, 9, 127, 33)}, CRect(5, 6, 292, 33), CRect(8, 36, 288, 186),
     kNone, kNone},
    {"left insets, turned", 1, 0, kArea,
     [](PM* p) {
         p->m_rcControlInset.SetRect(5, 6, 7, 8);
         p->m_rcClientInset.SetRect(1, 2, 3, 4);
     },
     {CRect(9, 7, 33, 37), CRect(9, 37, 33, 77), CRect(9, 77, 33, 127)}, CRect(6, 5, 33, 192), CRect(36, 8, 286, 188),
     kNone, kNone},
    {"static frame", 0, 0, kArea, [](PM* p) { p->m_bStaticFrame = TRUE; },
     {CRect(4, 4, 34, 28), CRect(34, 4, 74, 28), CRect(74, 4, 124, 28)}, CRect(2, 1, 297, 28), CRect(4, 29, 296, 196),
     kNone, kNone},
    {"single-line client border", 0, 0, kArea, [](PM* p) { p->m_nClientBorderStyle = qkvTabFrameSingleLine; }, TOP_ROW,
     CRect(0, 0, 299, 27), CRect(0, 28, 300, 200), kNone, kNone},
};

class TabLayoutTest : public ::testing::Test
{
protected:
    std::unique_ptr<COwner> owner;

    void SetUp() override { owner.reset(NewOwner()); }

    static COwner* NewOwner()
    {
        COwner* pOwner = new COwner();
        tabtest::UseFixedMetrics(pOwner->GetPaintManager());
        pOwner->m_nMinHeight = 24;
        return pOwner;
    }
    void AddItems(std::initializer_list<int> lengths)
    {
        for (int nLength : lengths)
            owner->Add(_T(""), nLength);
    }
    std::vector<int> ButtonLengths() const
    {
        std::vector<int> arr;
        for (int i = 0; i < owner->GetItemCount(); i++)
            arr.push_back(owner->GetItem(i)->GetButtonLength());
        return arr;
    }
};
} // namespace

TEST_F(TabLayoutTest, LayoutsPositionsButtonsInsetsAndFrames)
{
    for (const LayoutCase& c : kLayoutCases)
    {
        std::unique_ptr<COwner> pOwner(NewOwner());
        PM* pPaintManager = pOwner->GetPaintManager();
        pPaintManager->SetPosition(c.nPosition);
        pPaintManager->SetLayout(c.nLayout);
        if (c.setup)
            c.setup(pPaintManager);
        for (int nLength : {30, 40, 50})
            pOwner->Add(_T(""), nLength);
        pOwner->SetCurSel(0);
        pOwner->Layout(c.rcControl);

        for (int i = 0; i < 3; i++)
            EXPECT_EQ(pOwner->GetItem(i)->GetRect(), c.rcItems[i]) << c.pszName << ", item " << i;
        EXPECT_EQ(pOwner->GetHeaderRect(), c.rcHeader) << c.pszName;
        EXPECT_EQ(pOwner->GetClientRect(), c.rcClient) << c.pszName;
        EXPECT_EQ(pOwner->FindNavigateButton(qkvTabNavigateButtonLeft)->GetRect(), c.rcLeftArrow) << c.pszName;
        EXPECT_EQ(pOwner->FindNavigateButton(qkvTabNavigateButtonRight)->GetRect(), c.rcRightArrow) << c.pszName;
        EXPECT_TRUE(pOwner->FindNavigateButton(qkvTabNavigateButtonClose)->GetRect().IsRectEmpty()) << c.pszName;
    }
}

TEST_F(TabLayoutTest, SizeToFitLetsShortItemsKeepTheirLengthAndLongerOnesShareTheRest)
{
    owner->GetPaintManager()->SetLayout(qkvTabLayoutSizeToFit);
    AddItems({30, 60, 90});
    owner->Layout(CRect(0, 0, 128, 200));   // 120 pixels between the margins
    EXPECT_EQ(ButtonLengths(), std::vector<int>({30, 45, 45}));
    EXPECT_EQ(owner->GetItem(2)->GetContentLength(), 90);
    EXPECT_EQ(owner->GetItem(2)->GetRect(), CRect(77, 3, 122, 27));

    // Sorted by length: the order of the items does not matter.
    owner->DeleteAllItems();
    AddItems({90, 30, 60});
    EXPECT_EQ(ButtonLengths(), std::vector<int>({45, 30, 45}));

    owner->DeleteAllItems();
    AddItems({200});
    EXPECT_EQ(ButtonLengths(), std::vector<int>({120}));

    // Header buttons shown always take their room first.
    owner->DeleteAllItems();
    owner->FindNavigateButton(qkvTabNavigateButtonClose)->SetFlags(qkvTabNavigateButtonAlways);
    AddItems({200});
    EXPECT_EQ(ButtonLengths(), std::vector<int>({106}));
}

TEST_F(TabLayoutTest, MultiRowBalancesRowsStretchesThemAndMovesTheSelectedRowNextToTheClient)
{
    PM* pPaintManager = owner->GetPaintManager();
    pPaintManager->SetLayout(qkvTabLayoutMultiRow);
    AddItems({40, 40, 40, 40, 40});
    owner->Layout(CRect(0, 0, 109, 200));   // rows of 100 pixels

    // Three rows, the first holding one item: balanced as 1, 2, 2, each row filling 100 pixels.
    ASSERT_EQ(owner->GetRowCount(), 3);
    const CRect rcBalanced[5] = {CRect(2, 47, 102, 71), CRect(2, 25, 52, 49), CRect(52, 25, 102, 49),
                                 CRect(2, 3, 52, 27), CRect(52, 3, 102, 27)};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(owner->GetItem(i)->GetRect(), rcBalanced[i]) << "item " << i;
    EXPECT_EQ(owner->GetHeaderRect(), CRect(0, 0, 108, 71));

    // The selected item's row comes next to the client; the outermost row takes row 0's place.
    owner->SetCurSel(3);
    EXPECT_EQ(owner->GetItem(3)->GetRect(), CRect(2, 47, 52, 71));
    EXPECT_EQ(owner->GetItem(3)->GetRow(), 0);
    EXPECT_EQ(owner->GetItem(0)->GetRect(), CRect(2, 3, 102, 27));
    EXPECT_EQ(owner->GetItem(1)->GetRect(), rcBalanced[1]);

    pPaintManager->m_bFixedRowOrder = TRUE;
    owner->Reposition();
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(owner->GetItem(i)->GetRect(), rcBalanced[i]) << "fixed order, item " << i;

    // Without balancing the rows fill greedily and keep their lengths.
    pPaintManager->m_bBalancedRows = FALSE;
    owner->Reposition();
    EXPECT_EQ(owner->GetItem(0)->GetRect(), CRect(2, 47, 42, 71));
    EXPECT_EQ(owner->GetItem(1)->GetRect(), CRect(42, 47, 82, 71));
    EXPECT_EQ(owner->GetItem(4)->GetRect(), CRect(2, 3, 42, 27));

    // The state-button rows touch instead of overlapping.
    pPaintManager->SetAppearance(qkvTabAppearanceStateButtons);
    owner->Reposition();
    EXPECT_EQ(owner->GetItem(0)->GetRect().top - owner->GetItem(2)->GetRect().top, 24);
}

TEST_F(TabLayoutTest, SelectingScrollsTheRowAndDeletingScrolledItemsMovesTheOffsetBack)
{
    AddItems({40, 40, 40, 40, 40});
    owner->Layout(CRect(0, 0, 100, 200));
    CRect rcMargin = owner->GetPaintManager()->GetAppearanceSet()->GetHeaderMargin();

    owner->SetCurSel(4);
    EXPECT_LT(owner->GetHeaderOffset(), 0);
    EXPECT_EQ(owner->GetItem(4)->GetRect().right, owner->GetHeaderRect().right - 2);
    EXPECT_TRUE(owner->FindNavigateButton(qkvTabNavigateButtonLeft)->IsEnabled());

    owner->SetCurSel(0);
    EXPECT_EQ(owner->GetHeaderOffset(), 0);

    owner->SetCurSel(4);
    owner->DeleteItem(4);
    owner->DeleteItem(3);
    // The last item now ends where the header's row ends.
    EXPECT_LT(owner->GetHeaderOffset(), 0);
    EXPECT_EQ(owner->GetItem(2)->GetRect().right, owner->GetHeaderRect().right - rcMargin.right);

    owner->DeleteItem(2);
    owner->DeleteItem(1);
    EXPECT_EQ(owner->GetHeaderOffset(), 0);
    EXPECT_EQ(owner->GetItem(0)->GetRect().left, rcMargin.left);
}

TEST_F(TabLayoutTest, TheRightArrowStaysEnabledUntilTheRowHasScrolledToItsEnd)
{
    // 200 pixels of tabs in a row of 99 less the margins (2 and 6) and the two arrows (28): the row
    // scrolls 137 pixels at most, and the right arrow is enabled until it has.
    AddItems({40, 40, 40, 40, 40});
    owner->Layout(CRect(0, 0, 100, 200));
    CQKVTabManagerNavigateButton* pRight = owner->FindNavigateButton(qkvTabNavigateButtonRight);
    struct
    {
        int nSet, nOffset;
        BOOL bEnabled;
    } const cases[] = {{0, 0, TRUE}, {-120, -120, TRUE}, {-136, -136, TRUE}, {-137, -137, FALSE}, {-200, -137, FALSE}};
    for (const auto& c : cases)
    {
        owner->SetHeaderOffset(c.nSet);
        EXPECT_EQ(owner->GetHeaderOffset(), c.nOffset) << c.nSet;
        EXPECT_EQ(pRight->IsEnabled(), c.bEnabled) << c.nSet;
        EXPECT_FALSE(pRight->GetRect().IsRectEmpty()) << c.nSet;
    }
    // Scrolled to the end, the last tab ends where the row does.
    EXPECT_EQ(owner->GetItem(4)->GetRect().right, owner->GetHeaderRect().right - 6);
}

TEST_F(TabLayoutTest, ButtonHeightComesFromTheHeightOfASpace)
{
    PM* pPaintManager = owner->GetPaintManager();
    // The font heights that give these space heights are the font engine's (it skips some): look
    // for them.
    auto UseFontWithSpace = [&](int nSpace) {
        for (int nHeight = -40; nHeight < 40; nHeight++)
        {
            LOGFONT lf = {};
            lf.lfHeight = nHeight;
            lstrcpy(lf.lfFaceName, _T("Arial"));
            pPaintManager->SetFontIndirect(&lf, FALSE);
            CWindowDC dc(NULL);
            HGDIOBJ hOld = dc.SelectObject(pPaintManager->GetFont()->GetSafeHandle());
            int nMeasured = dc.GetTextExtent(_T(" "), 1).cy;
            dc.SelectObject(hOld);
            if (nMeasured == nSpace)
                return TRUE;
        }
        return FALSE;
    };
    struct
    {
        int nSpace, nExpected;
    } cases[] = {{11, 18}, {14, 18}, {15, 18}, {16, 19}, {20, 23}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(UseFontWithSpace(c.nSpace)) << "no font with a space " << c.nSpace << " high";
        pPaintManager->RefreshMetrics();
        EXPECT_EQ(pPaintManager->GetAppearanceSet()->m_nButtonHeight, c.nExpected) << "space " << c.nSpace;
    }

    // The tab's own inset and the icon room add to it.
    pPaintManager->m_rcTabInset.SetRect(0, 3, 0, 4);
    owner->m_nMinHeight = 0;
    EXPECT_EQ(pPaintManager->GetAppearanceSet()->GetButtonHeight(owner.get()), 23 + 7);
    pPaintManager->m_bIconRoom = TRUE;
    pPaintManager->m_szIconExtent = CSize(32, 32);
    EXPECT_EQ(pPaintManager->GetAppearanceSet()->GetButtonHeight(owner.get()), 32 + 4 + 7);
}

TEST_F(TabLayoutTest, TurnedFontsReadDownwardsAndAreNeverSmallerThanElevenPixels)
{
    PM* pPaintManager = owner->GetPaintManager();
    struct
    {
        int nHeight, nVertical;
    } cases[] = {{-1, -11}, {-5, -11}, {-10, -11}, {-11, -11}, {-20, -20}, {12, 12}};
    for (const auto& c : cases)
    {
        LOGFONT lf = {};
        lf.lfHeight = c.nHeight;
        lstrcpy(lf.lfFaceName, _T("Tahoma"));
        pPaintManager->SetFontIndirect(&lf, FALSE);

        LOGFONT lfNormal, lfVertical, lfVerticalBold;
        pPaintManager->GetFont()->GetLogFont(&lfNormal);
        pPaintManager->GetFont(TRUE)->GetLogFont(&lfVertical);
        pPaintManager->GetBoldFont(TRUE)->GetLogFont(&lfVerticalBold);
        EXPECT_EQ(lfNormal.lfHeight, c.nHeight);
        EXPECT_EQ(lfVertical.lfHeight, c.nVertical) << "height " << c.nHeight;
        EXPECT_EQ(lfVertical.lfEscapement, 2700);
        EXPECT_EQ(lfVertical.lfOrientation, 900);
        EXPECT_EQ(lfVertical.lfWeight, FW_NORMAL);
        EXPECT_EQ(lfVerticalBold.lfWeight, FW_BOLD);
        EXPECT_EQ(CString(lfVertical.lfFaceName), GetDefaultFontFace(FALSE));
    }

    pPaintManager->m_bBoldAllTabs = TRUE;
    LOGFONT lf = {};
    lf.lfHeight = -12;
    pPaintManager->SetFontIndirect(&lf, FALSE);
    pPaintManager->GetFont()->GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);

    // An owner's font survives a refresh; the system font comes back when asked for.
    pPaintManager->RefreshMetrics();
    pPaintManager->GetFont()->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -12);
    pPaintManager->m_bSystemFont = TRUE;
    pPaintManager->RefreshMetrics();
    LOGFONT lfIcon;
    GetIconLogFont(&lfIcon);
    pPaintManager->GetFont()->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, lfIcon.lfHeight);
}

TEST_F(TabLayoutTest, SetsAreChosenByIdAndEveryChangeIsToldToTheManagers)
{
    PM* pPaintManager = owner->GetPaintManager();
    struct
    {
        int nAppearance;
        const std::type_info& set;
        int nColor;
    } appearances[] = {
        {0, typeid(PM::CAppearanceSetPropertyPage), 1},
        {1, typeid(PM::CAppearanceSetPropertyPageSelected), 1},
        {2, typeid(PM::CAppearanceSetPropertyPageFlat), 1},
        {3, typeid(PM::CAppearanceSetPropertyPage2003), 4},
        {4, typeid(PM::CAppearanceSetStateButtons), 2},
        {5, typeid(PM::CAppearanceSetVisualStudio), 2},
        {6, typeid(PM::CAppearanceSetFlat), 2},
        {7, typeid(PM::CAppearanceSetExcel), 2},
        {8, typeid(PM::CAppearanceSetVisio), 1},
        {9, typeid(PM::CAppearanceSetVisualStudio2005), 4},
        {10, typeid(PM::CAppearanceSetPropertyPage2007), 32},
        {11, typeid(PM::CAppearanceSetPropertyPageAccess2007), 128},
        {42, typeid(PM::CAppearanceSetPropertyPage), 1},
    };
    for (const auto& c : appearances)
    {
        int nBefore = owner->m_nRepositions;
        pPaintManager->SetAppearance(c.nAppearance);
        EXPECT_EQ(typeid(*pPaintManager->GetAppearanceSet()), c.set) << "appearance " << c.nAppearance;
        EXPECT_EQ(pPaintManager->GetColor(), c.nColor) << "appearance " << c.nAppearance;
        // Once for the colour set, once for the appearance set.
        EXPECT_EQ(owner->m_nRepositions - nBefore, 2) << "appearance " << c.nAppearance;
    }
    pPaintManager->SetAppearance(qkvTabAppearancePropertyPageAccess2007);
    EXPECT_EQ(pPaintManager->GetAppearanceSet()->m_nButtonHeight, 24);   // at least 24 for the Access tabs
    // An unknown id is kept as given, over the property-page set.
    pPaintManager->SetAppearance(42);
    EXPECT_EQ(pPaintManager->GetAppearance(), 42);
    EXPECT_EQ(typeid(*pPaintManager->GetAppearanceSet()), typeid(PM::CAppearanceSetPropertyPage));

    struct
    {
        int nColor;
        const std::type_info& set;
    } colors[] = {
        {1, typeid(PM::CColorSetDefault)},       {2, typeid(PM::CColorSetVisualStudio)},
        {4, typeid(PM::CColorSetOffice2003)},    {8, typeid(PM::CColorSetWinXP)},
        {16, typeid(PM::CColorSetWhidbey)},      {32, typeid(PM::CColorSetOffice2007)},
        {64, typeid(PM::CColorSetVisualStudio2008)}, {128, typeid(PM::CColorSetAccess2007)},
        {3, typeid(PM::CColorSetDefault)},       {0, typeid(PM::CColorSetDefault)},
    };
    for (const auto& c : colors)
    {
        pPaintManager->SetColor(c.nColor);
        EXPECT_EQ(typeid(*pPaintManager->GetColorSet()), c.set) << "colour " << c.nColor;
    }

    // NULL keeps the current sets and only tells the managers.
    PM::CAppearanceSet* pSet = pPaintManager->GetAppearanceSet();
    int nBefore = owner->m_nRepositions;
    EXPECT_EQ(pPaintManager->SetAppearanceSet(NULL), (PM::CAppearanceSet*)NULL);
    EXPECT_EQ(pPaintManager->SetColorSet(NULL), (PM::CColorSet*)NULL);
    EXPECT_EQ(pPaintManager->GetAppearanceSet(), pSet);
    EXPECT_EQ(owner->m_nRepositions - nBefore, 2);

    // A manager that left the list hears nothing more.
    pPaintManager->RemoveManager(owner.get());
    nBefore = owner->m_nRepositions;
    pPaintManager->SetLayout(qkvTabLayoutFixed);
    EXPECT_EQ(owner->m_nRepositions, nBefore);
    pPaintManager->AddManager(owner.get());
}

TEST_F(TabLayoutTest, VisioStacksTheTabsAfterTheSelectedOneAtTheBottom)
{
    PM* pPaintManager = owner->GetPaintManager();
    pPaintManager->SetAppearance(qkvTabAppearanceVisio);
    AddItems({0, 0, 0, 0, 0});
    owner->SetCurSel(0);
    owner->Layout(CRect(0, 0, 200, 300));

    EXPECT_TRUE(owner->GetHeaderRect().IsRectEmpty());
    // Inside the frame on the left; at the right and the bottom a tab's border lies on the frame's line.
    EXPECT_EQ(owner->GetItem(0)->GetRect(), CRect(1, 1, 200, 25));
    for (int i = 1; i < 5; i++)
        EXPECT_EQ(owner->GetItem(i)->GetRect(), CRect(1, 300 - (5 - i) * 24, 200, 300 - (4 - i) * 24)) << i;
    // The client lies between the first tab and the stack, inside the frame.
    EXPECT_EQ(owner->GetClientRect(), CRect(1, 25, 199, 204));
    EXPECT_EQ(owner->HitTest(CPoint(100, 260)), owner->GetItem(3));

    // The last tab selected: all tabs on top, the client below them, one pixel above the frame.
    owner->SetCurSel(4);
    EXPECT_EQ(owner->GetItem(4)->GetRect(), CRect(1, 97, 200, 121));
    EXPECT_EQ(owner->GetClientRect(), CRect(1, 121, 199, 299));
}

TEST_F(TabLayoutTest, ItemLengthsFollowTheMeasuringOptions)
{
    PM* pPaintManager = owner->GetPaintManager();
    pPaintManager->m_rcContentSpacing.SetRect(6, 0, 6, 0);
    CQKVTabManagerItem* pShort = owner->Add(_T("File"));
    CQKVTabManagerItem* pPrefixed = owner->Add(_T("&File"));
    CQKVTabManagerItem* pLong = owner->Add(_T("A much longer caption"));
    CQKVTabManagerItem* pIcon = owner->Add(_T("File"), 20);
    owner->SetCurSel(0);
    int nFile = pShort->GetContentLength();
    ASSERT_GT(nFile, 12);

    // '&' stands as it is by default, and is a mnemonic marker otherwise.
    EXPECT_GT(pPrefixed->GetContentLength(), nFile);
    pPaintManager->m_bLiteralAmpersand = FALSE;
    owner->Reposition();
    EXPECT_EQ(pPrefixed->GetContentLength(), nFile);
    pPaintManager->m_bLiteralAmpersand = TRUE;

    // An icon adds its width; the tab inset and the extra length add to every tab, the extra length
    // to the button length only.
    owner->Reposition();
    EXPECT_EQ(pIcon->GetContentLength(), nFile + 20);
    pPaintManager->m_rcTabInset.SetRect(3, 0, 4, 0);
    pPaintManager->m_nExtraTabLength = 5;
    owner->Reposition();
    EXPECT_EQ(pShort->GetContentLength(), nFile + 7);
    EXPECT_EQ(pShort->GetButtonLength(), nFile + 12);
    pPaintManager->m_rcTabInset.SetRect(0, 0, 0, 0);
    pPaintManager->m_nExtraTabLength = 0;

    // Minimum and maximum lengths clamp.
    pPaintManager->m_nMinTabLength = nFile + 10;
    pPaintManager->m_nMaxTabLength = nFile + 30;
    owner->Reposition();
    EXPECT_EQ(pShort->GetButtonLength(), nFile + 10);
    EXPECT_EQ(pLong->GetButtonLength(), nFile + 30);
    pPaintManager->m_nMinTabLength = pPaintManager->m_nMaxTabLength = 0;

    // The bold font makes the selected tab of an active manager longer.
    pPaintManager->m_bBoldSelectedTab = TRUE;
    owner->Reposition();
    EXPECT_GT(pShort->GetContentLength(), nFile);
    owner->SetActive(FALSE);
    EXPECT_EQ(pShort->GetContentLength(), nFile);
    owner->SetActive(TRUE);
    pPaintManager->m_bBoldSelectedTab = FALSE;

    // Compressed: the selected tab as long as the widest caption needs, the others icon-sized.
    int nLongCaption = pLong->GetContentLength();
    pPaintManager->SetLayout(qkvTabLayoutCompressed);
    EXPECT_EQ(pShort->GetButtonLength(), nLongCaption);
    EXPECT_EQ(pLong->GetButtonLength(), 16 + 8);
    EXPECT_EQ(pIcon->GetButtonLength(), 20 + 8);
}

TEST_F(TabLayoutTest, OwnersDrawTheClientFrameInParts)
{
    PM* pPaintManager = owner->GetPaintManager();
    PM::CAppearanceSet* pSet = pPaintManager->GetAppearanceSet();
    PM::CColorSet* pColors = pPaintManager->GetColorSet();
    pColors->m_clrHeaderFill.SetCustomValue(RGB(0, 200, 0), RGB(0, 100, 0));
    pColors->m_clrFrameBorder.SetCustomValue(RGB(200, 0, 0));
    pColors->m_clrControlFill.SetCustomValue(RGB(0, 0, 200));

    CDC dc;
    dc.Attach(::CreateCompatibleDC(NULL));
    HBITMAP hBitmap = ::CreateCompatibleBitmap(CWindowDC(NULL).GetSafeHdc(), 40, 40);
    HGDIOBJ hOld = dc.SelectObject(hBitmap);

    CRect rc(10, 10, 20, 20);
    pSet->DrawFramePart(&dc, rc, 1);
    EXPECT_EQ(rc, CRect(8, 8, 22, 22));
    rc.SetRect(0, 0, 10, 10);
    pSet->DrawFramePart(&dc, rc, 2);
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 200, 0));

    pPaintManager->m_bOuterFrame = TRUE;
    rc.SetRect(0, 0, 30, 30);
    pSet->DrawFramePart(&dc, rc, 3);
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 200));
    EXPECT_EQ(dc.GetPixel(5, 29), RGB(200, 0, 0));
    pSet->DrawFramePart(&dc, rc, 0);
    EXPECT_EQ(dc.GetPixel(0, 5), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 5), QKVGetColorManager()->GetColor(COLOR_BTNFACE));
    pSet->DrawFramePart(&dc, rc, 1);
    EXPECT_EQ(rc.top, -1);

    dc.SelectObject(hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(dc.Detach());
}
