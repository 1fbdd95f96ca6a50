// Galleries in ribbon groups: spare room goes to the rightmost resizable gallery in whole items, up to
// all its items; a narrowing ribbon shows a gallery as a button before it collapses its group.
#include "ribbon_test_support.h"

#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"

using namespace ribbontest;

namespace
{
const DWORD kCommit = QKV_LM_HORZ | QKV_LM_HORZDOCK | QKV_LM_COMMIT;
const int kItemWidth = 40;

// A gallery of nItems items 40 x 20 in the group, nWidth wide and as high as three buttons, no scroll bar.
CQKVControlGallery* AddGallery(CQKVRibbonGroup* pGroup, CQKVCommandBars* pCommandBars, int nId, int nItems,
                               int nWidth, BOOL bResizable)
{
    CQKVControlGalleryItems* pItems = CQKVControlGalleryItems::CreateItems(pCommandBars, nId);
    pItems->SetItemSize(CSize(kItemWidth, 20));
    for (int i = 0; i < nItems; i++)
        pItems->AddItem(nId * 1000 + i, _T("Item"));
    CQKVControlGallery* pGallery = dynamic_cast<CQKVControlGallery*>(pGroup->Add(qkvControlTypeGallery, nId));
    if (!pGallery)
        return NULL;
    pGallery->ShowScrollBar(FALSE);
    pGallery->SetWidth(nWidth);
    pGallery->SetHeight(60);
    pGallery->SetResizable(bResizable);
    return pGallery;
}

// The width the visible groups take in a row: the right edge of the last one less the left margin and
// its frame.
int RowWidth(CQKVRibbonTab* pTab)
{
    CQKVRibbonGroups* pGroups = pTab->GetGroups();
    return pGroups->GetAt(pGroups->GetCount() - 1)->GetRect().right - 5 - 4;
}
} // namespace

TEST(RibbonGallery, RightmostResizableGalleryTakesTheRoomInWholeItems)
{
    ThemeScope theme(6);
    CRibbonSite site(1000, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVRibbonTab* pTab = pRibbon->AddTab(_T("&Home"), 1);
    CQKVRibbonGroup* pStyles = pTab->AddGroup(_T("Styles"), 10);
    CQKVControlGallery* pLeft = AddGallery(pStyles, site.m_pCommandBars, 700, 100, 120, TRUE);
    CQKVRibbonGroup* pThemes = pTab->AddGroup(_T("Themes"), 11);
    CQKVControlGallery* pRight = AddGallery(pThemes, site.m_pCommandBars, 701, 100, 120, TRUE);
    ASSERT_NE(nullptr, pLeft);
    ASSERT_NE(nullptr, pRight);

    for (int nWidth : {1000, 700, 900})
    {
        pRibbon->CalcDockingLayout(nWidth, kCommit);
        int nAvailable = nWidth - 10;
        EXPECT_EQ(120, pLeft->GetRect().Width()) << nWidth;
        int nGrown = pRight->GetRect().Width() - 120;
        EXPECT_GT(nGrown, 0) << nWidth;
        EXPECT_EQ(0, nGrown % kItemWidth) << nWidth;
        int nRow = RowWidth(pTab);
        EXPECT_LE(nRow, nAvailable) << nWidth;
        EXPECT_LT(nAvailable - nRow, kItemWidth) << nWidth;
        // The room is the layout's: the gallery keeps the width it was given.
        EXPECT_EQ(120, pRight->GetWidth());
    }

    // Never wider than all its items, and a gallery at its full width leaves the room to the one before.
    pRibbon->CalcDockingLayout(1000, kCommit);
    CQKVControlGallery* pSmall = AddGallery(pThemes, site.m_pCommandBars, 702, 4, 80, TRUE);
    pRibbon->CalcDockingLayout(1000, kCommit);
    EXPECT_EQ(4 * kItemWidth, pSmall->GetRect().Width());
    EXPECT_EQ(120, pRight->GetRect().Width());
    pThemes->Remove(pSmall);
    pThemes->Remove(pRight);
    pRibbon->CalcDockingLayout(1000, kCommit);
    EXPECT_GT(pLeft->GetRect().Width(), 120);
    EXPECT_EQ(0, (pLeft->GetRect().Width() - 120) % kItemWidth);

    // A gallery that cannot be resized takes no room.
    pLeft->SetResizable(FALSE);
    pRibbon->CalcDockingLayout(1000, kCommit);
    EXPECT_EQ(120, pLeft->GetRect().Width());
}

TEST(RibbonGallery, NarrowingRibbonShowsTheGalleryAsAButtonBeforeCollapsing)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVRibbonTab* pTab = pRibbon->AddTab(_T("&Home"), 1);
    AddGroup(pTab, _T("Clipboard"), 100, 3, 1000);
    CQKVRibbonGroup* pStyles = pTab->AddGroup(_T("Styles"), 10);
    CQKVControlGallery* pGallery = AddGallery(pStyles, site.m_pCommandBars, 700, 30, 242, FALSE);
    pStyles->Add(qkvControlTypeButton, 1500, _T("Change"));
    ASSERT_NE(nullptr, pGallery);

    pRibbon->CalcDockingLayout(900, kCommit);
    ASSERT_FALSE(pGallery->IsShowAsButton());
    EXPECT_EQ(242, pGallery->GetRect().Width());
    // Narrow step by step until the gallery turns into a button; its group is not collapsed yet.
    int nWidth = 900;
    while (nWidth > 250 && !pGallery->IsShowAsButton())
    {
        nWidth -= 10;
        pRibbon->CalcDockingLayout(nWidth, kCommit);
    }
    ASSERT_TRUE(pGallery->IsShowAsButton()) << nWidth;
    EXPECT_FALSE(pStyles->IsReduced());
    EXPECT_EQ(qkvStyleIconAboveCaption, pGallery->GetStyle());
    EXPECT_LT(pGallery->GetRect().Width(), 242);
    // Wide again, the gallery is back in place at its width.
    pRibbon->CalcDockingLayout(900, kCommit);
    EXPECT_FALSE(pStyles->IsReduced());
    EXPECT_FALSE(pGallery->IsShowAsButton());
    EXPECT_EQ(242, pGallery->GetRect().Width());
}
