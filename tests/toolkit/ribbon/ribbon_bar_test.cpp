// The ribbon bar: its parts, state, tab selection with its notifications, minimising, copying and the
// run-time classes it registers.
#include "ribbon_test_support.h"

using namespace ribbontest;

TEST(RibbonBar, ConstructorAddsItsPartsInOrder)
{
    CQKVRibbonBar* pRibbon = new CQKVRibbonBar();
    EXPECT_EQ(0x440u, pRibbon->GetFlags());
    EXPECT_FALSE(pRibbon->IsCustomizable());
    EXPECT_FALSE(pRibbon->IsShowGripper());
    EXPECT_TRUE(pRibbon->IsRibbonBar());
    CQKVControls* pControls = pRibbon->GetControls();
    ASSERT_EQ(5, pControls->GetCount());
    EXPECT_EQ((CQKVControl*)pRibbon->GetScrollButton(TRUE), pControls->GetAt(0));
    EXPECT_EQ((CQKVControl*)pRibbon->GetScrollButton(FALSE), pControls->GetAt(1));
    EXPECT_EQ(9603, pControls->GetAt(2)->GetID());
    EXPECT_EQ(9611, pControls->GetAt(3)->GetID());
    EXPECT_EQ(9604, pControls->GetAt(4)->GetID());
    EXPECT_EQ(_T("Customize Quick Access Toolbar"), pControls->GetAt(2)->GetTooltip());
    EXPECT_EQ(_T("More controls"), pControls->GetAt(3)->GetTooltip());
    // The ribbon's own parts survive RemoveAll.
    pControls->RemoveAll();
    EXPECT_EQ(5, pControls->GetCount());
    pRibbon->InternalRelease();
}

TEST(RibbonBar, RunTimeClassesAreRegistered)
{
    LPCSTR names[] = {"CQKVRibbonBar", "CQKVRibbonBarControlQuickAccessPopup", "CQKVRibbonTab", "CQKVRibbonGroup",
                      "CQKVRibbonGroupOption", "CQKVRibbonGroupControlPopup", "CQKVRibbonControlTab"};
    for (LPCSTR name : names)
        EXPECT_NE(nullptr, CRuntimeClass::FromName(name)) << name;
}

TEST(RibbonBar, ShowsInAFrameWithTabsAndGroups)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    ASSERT_NE(nullptr, site.m_pRibbon);
    BuildRibbon(site.m_pRibbon);
    Layout(site);
    // Caption 23 (quick access raised to the tab height - 2... at least 20), tabs 23, groups 93.
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    EXPECT_EQ(23, pRibbon->GetTabsHeight());
    EXPECT_EQ(93, pRibbon->GetGroupsHeight());
    EXPECT_EQ(pRibbon->GetCaptionHeight() + 23 + 93, BarHeight(pRibbon));
    EXPECT_EQ(pRibbon->GetTab(0), pRibbon->GetSelectedTab());
    CQKVRibbonGroups* pGroups = pRibbon->GetTab(0)->GetGroups();
    ASSERT_EQ(4, pGroups->GetCount());
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(pGroups->GetAt(i - 1)->GetRect().right + 2, pGroups->GetAt(i)->GetRect().left) << i;

    EXPECT_TRUE(MatchesGolden(pRibbon, "home"));
}
