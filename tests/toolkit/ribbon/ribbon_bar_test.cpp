// The ribbon bar: its parts, state, tab selection with its notifications, minimising, copying and the
// run-time classes it registers.
#include "ribbon_test_support.h"

#include "ribbon/QKVRibbonPopups.h"

using namespace ribbontest;

// The parts exist as soon as the ribbon is constructed, before it belongs to a frame. Their
// positions matter, since other controls are inserted relative to them.
TEST(RibbonBar, ConstructorAddsItsPartsInOrder)
{
    // The ribbon is reference counted, so it lives on the heap and is given up with
    // InternalRelease, not with delete.
    CQKVRibbonBar* pRibbon = new CQKVRibbonBar();
    EXPECT_EQ(0x440u, pRibbon->GetFlags());
    EXPECT_FALSE(pRibbon->IsCustomizable());
    EXPECT_FALSE(pRibbon->IsShowGripper());
    EXPECT_TRUE(pRibbon->IsRibbonBar());
    CQKVControls* pControls = pRibbon->GetControls();
    // Positions 0 to 4 are read below, so a wrong count ends the test first.
    ASSERT_EQ(5, pControls->GetCount());
    // The two scroll buttons are checked by address, the remaining three parts by id. The ids are
    // not in ascending order: 9611 stands between 9603 and 9604.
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

// FromName finds a class only if it is registered under exactly this string, so renaming a class
// breaks the lookup without any compile error.
TEST(RibbonBar, RunTimeClassesAreRegistered)
{
    LPCSTR names[] = {"CQKVRibbonBar", "CQKVRibbonBarControlQuickAccessPopup", "CQKVRibbonTab", "CQKVRibbonGroup",
                      "CQKVRibbonGroupOption", "CQKVRibbonGroupControlPopup", "CQKVRibbonGroupPopupToolBar",
                      "CQKVRibbonControlTab", "CQKVRibbonControlSystemButton", "CQKVRibbonSystemPopupBar",
                      "CQKVRibbonSystemPopupBarPage", "CQKVRibbonControlSystemPopupBarButton",
                      "CQKVRibbonControlSystemPopupBarListItem", "CQKVRibbonControlSystemPopupBarListCaption",
                      "CQKVRibbonControlSystemRecentFileList"};
    for (LPCSTR name : names)
    {
        CRuntimeClass* pClass = CRuntimeClass::FromName(name);
        ASSERT_NE(nullptr, pClass) << name;
        // Each is made by name, as loading saved state does.
        CObject* pObject = pClass->CreateObject();
        ASSERT_NE(nullptr, pObject) << name;
        // A class without a run-time class declaration of its own would report its base class
        // here, even though an object was created.
        EXPECT_EQ(pClass, pObject->GetRuntimeClass()) << name;
        // Objects derived from CCmdTarget are reference counted and must be released; the others
        // are plain CObjects, deleted through the virtual destructor.
        if (CCmdTarget* pTarget = dynamic_cast<CCmdTarget*>(pObject))
            pTarget->InternalRelease();
        else
            delete pObject;
    }
}

// Checks the measured layout in numbers first and the drawn picture last, so a wrong height is
// reported as a number and not just as a differing image.
TEST(RibbonBar, ShowsInAFrameWithTabsAndGroups)
{
    // The heights and the picture depend on the theme. It is declared before the site and so
    // outlives it, because locals are destroyed in reverse order.
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    ASSERT_NE(nullptr, site.m_pRibbon);
    BuildRibbon(site.m_pRibbon);
    Layout(site);
    // Caption 23 (quick access raised to the tab height - 2... at least 20), tabs 23, groups 93.
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    EXPECT_EQ(23, pRibbon->GetTabsHeight());
    EXPECT_EQ(93, pRibbon->GetGroupsHeight());
    // The bar is the sum of its three rows. With a caption of 23 that makes 23 + 23 + 93 = 139.
    EXPECT_EQ(pRibbon->GetCaptionHeight() + 23 + 93, BarHeight(pRibbon));
    EXPECT_EQ(pRibbon->GetTab(0), pRibbon->GetSelectedTab());
    CQKVRibbonGroups* pGroups = pRibbon->GetTab(0)->GetGroups();
    ASSERT_EQ(4, pGroups->GetCount());
    // Starts at 1 because each group is compared with the one before it. Neighbours are 2 pixels
    // apart: a group ending at 100 is followed by one starting at 102.
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(pGroups->GetAt(i - 1)->GetRect().right + 2, pGroups->GetAt(i)->GetRect().left) << i;

    EXPECT_TRUE(MatchesGolden(pRibbon, "home"));
}

// Covers the three outcomes of selecting a tab: a change, a repeated selection, and a change that
// the site refuses.
TEST(RibbonBar, TabChangeAsksTheSiteThenTellsIt)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    Layout(site);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVRibbonTab* pInsert = pRibbon->GetTab(1);

    // Building and laying out the ribbon may already have been recorded, so both lists are emptied
    // to leave only what SetCurSel causes.
    site.m_arrCodes.clear();
    site.m_arrTabs.clear();
    pRibbon->SetCurSel(1);
    EXPECT_EQ(pInsert, pRibbon->GetSelectedTab());
    // The order is part of the check. -552 comes first, while the change can still be refused, and
    // -551 follows once it has been made.
    EXPECT_EQ((std::vector<int>{-552, -551, 100}), site.m_arrCodes);
    // Both notifications carry the tab being selected, not the one being left.
    EXPECT_EQ(pInsert, site.m_arrTabs[0]);
    EXPECT_EQ(pInsert, site.m_arrTabs[1]);
    // Only the selected tab's group controls are shown.
    CQKVControl* pHomeButton = pRibbon->GetTab(0)->GetGroups()->GetAt(0)->GetAt(0);
    CQKVControl* pInsertButton = pInsert->GetGroups()->GetAt(0)->GetAt(0);
    // Tests a single bit, because a control can have several reasons to be hidden at once.
    EXPECT_TRUE(pHomeButton->GetHideFlags() & qkvHideRibbon);
    EXPECT_FALSE(pInsertButton->GetHideFlags() & qkvHideRibbon);

    // Selecting the selected tab again says nothing.
    site.m_arrCodes.clear();
    pRibbon->SetCurSel(1);
    EXPECT_TRUE(site.m_arrCodes.empty());

    // A veto keeps the old tab and nothing follows it.
    site.m_nVetoCode = -552;
    site.m_arrCodes.clear();
    pRibbon->SetCurSel(0);
    EXPECT_EQ(pInsert, pRibbon->GetSelectedTab());
    // Only the question was sent. -551 and 100 are missing because the change never took place.
    EXPECT_EQ((std::vector<int>{-552}), site.m_arrCodes);
    // The refusal must come before any control is hidden, or the old tab would stay selected with
    // its controls gone.
    EXPECT_FALSE(pInsertButton->GetHideFlags() & qkvHideRibbon);
}

// Goes from full to minimised and back, comparing heights with the one measured at the start and
// counting the messages sent to the site.
TEST(RibbonBar, MinimisingHidesTheGroupsAndTellsTheSite)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    Layout(site);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    int nHeight = BarHeight(pRibbon);

    pRibbon->SetRibbonMinimized(TRUE);
    Layout(site);
    EXPECT_EQ(1, site.Count(QKVWM_RIBBONMINIMIZED));
    EXPECT_EQ((WPARAM)pRibbon, site.Last(QKVWM_RIBBONMINIMIZED)->wParam);
    EXPECT_FALSE(pRibbon->IsGroupsVisible());
    EXPECT_EQ(0, pRibbon->GetVisibleGroupsHeight());
    // The 93 pixels of the groups go and 2 are added below the tabs: a bar of 139 would shrink to
    // 48.
    EXPECT_EQ(nHeight - 93 + 2, BarHeight(pRibbon));
    // The selection stays; every group control is hidden in the bar itself.
    EXPECT_EQ(pRibbon->GetTab(0), pRibbon->GetSelectedTab());
    // Walks all controls of the bar, since the groups keep theirs there, and skips those that
    // belong to no group.
    for (int i = 0; i < pRibbon->GetControlCount(); i++)
    {
        if (pRibbon->GetControl(i)->GetRibbonGroup())
        {
            EXPECT_TRUE(pRibbon->GetControl(i)->GetHideFlags() & qkvHideRibbon) << i;
        }
    }
    // Unchanged: nothing more is sent.
    pRibbon->SetRibbonMinimized(TRUE);
    EXPECT_EQ(1, site.Count(QKVWM_RIBBONMINIMIZED));

    // Restoring with no tab selected selects the first visible, enabled one.
    pRibbon->GetTab(0)->SetEnabled(FALSE);
    // The qualified name calls the tab manager's own version directly, without virtual dispatch.
    // It brings about the state with no selection that the restore has to deal with; tab 0 is
    // disabled, so tab 1 is the first candidate.
    pRibbon->GetControlTab()->CQKVTabManager::SetSelectedItem(NULL);
    pRibbon->SetRibbonMinimized(FALSE);
    Layout(site);
    EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab());
    // One message for minimising and one for restoring; the repeated call in between added none.
    EXPECT_EQ(2, site.Count(QKVWM_RIBBONMINIMIZED));
    EXPECT_EQ(nHeight, BarHeight(pRibbon));
}

// No layout follows the call, so SetVisible itself has to move the selection.
TEST(RibbonBar, HidingTheSelectedTabSelectsTheNextOne)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    pRibbon->GetTab(0)->SetVisible(FALSE);
    EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab());
}

// BuildRibbon is left out on purpose, so the ribbon has only the parts from its constructor.
TEST(RibbonBar, WithoutTabsThereAreNoGroups)
{
    ThemeScope theme(6);
    CRibbonSite site;
    Layout(site);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    EXPECT_EQ(0, pRibbon->GetVisibleGroupsHeight());
    // The tab row keeps its 23 pixels even when empty, and the same 2 pixels stand below it as in
    // a minimised ribbon.
    EXPECT_EQ(pRibbon->GetCaptionHeight() + 23 + 2, BarHeight(pRibbon));
    // With no tabs, the Alt key is not taken by the ribbon and the keyboard tips stay at level 0.
    EXPECT_FALSE(pRibbon->PreviewSysKey(VK_MENU));
    EXPECT_EQ(0, site.m_pCommandBars->GetKeyboardTipsLevel());
}

// Quick access controls live in two collections at once, their own and that of the bar. The test
// checks positions, the rule for duplicates, and removal from either side.
TEST(RibbonBar, QuickAccessControlsMirrorIntoTheRibbon)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVControl* pSystem = pRibbon->AddSystemButton(500);
    // The system button takes index 0, so the quick access controls start at 1.
    EXPECT_EQ(pSystem, pRibbon->GetControl(0));
    CQKVRibbonQuickAccessControls* pQuickAccess = pRibbon->GetQuickAccessControls();
    CQKVControl* pFirst = pQuickAccess->Add(qkvControlTypeButton, 900);
    CQKVControl* pSecond = pQuickAccess->Add(qkvControlTypeButton, 901);
    EXPECT_EQ(pFirst, pRibbon->GetControl(1));
    EXPECT_EQ(pSecond, pRibbon->GetControl(2));
    EXPECT_TRUE(pRibbon->IsQuickAccessControl(pSecond));

    // A second copy of a command is refused unless duplicates are allowed; one hidden for lack of
    // room still counts.
    CQKVControl* pButton = pRibbon->GetTab(0)->GetGroups()->GetAt(0)->GetAt(0);
    EXPECT_TRUE(pRibbon->IsAllowQuickAccessControl(pButton));
    CQKVControl* pCopy = pQuickAccess->InsertCopy(pButton);
    pCopy->SetHideFlag(qkvHideWrap, TRUE);
    EXPECT_FALSE(pRibbon->IsAllowQuickAccessControl(pButton));
    pRibbon->AllowQuickAccessDuplicates(TRUE);
    EXPECT_TRUE(pRibbon->IsAllowQuickAccessControl(pButton));
    // Group buttons need an id.
    CQKVRibbonGroup* pGroup = pRibbon->GetTab(0)->GetGroups()->GetAt(0);
    EXPECT_TRUE(pRibbon->IsAllowQuickAccessControl(pGroup->GetControlGroupPopup()));
    pGroup->GetControlGroupPopup()->SetID(0);
    EXPECT_FALSE(pRibbon->IsAllowQuickAccessControl(pGroup->GetControlGroupPopup()));
    EXPECT_FALSE(pRibbon->IsAllowQuickAccessControl(NULL));

    // Removing from either collection removes from both.
    pRibbon->GetControls()->Remove(pFirst);
    // There were three: 900, 901 and the copy. Removing 900 through the bar leaves two, and
    // removing 901 through the quick access list leaves the copy alone.
    EXPECT_EQ(2, pQuickAccess->GetCount());
    pQuickAccess->Remove(pSecond);
    EXPECT_EQ(1, pQuickAccess->GetCount());
    // The removed control may already be destroyed, so its pointer is only compared and never
    // dereferenced.
    for (int i = 0; i < pRibbon->GetControlCount(); i++)
        EXPECT_NE(pSecond, pRibbon->GetControl(i));
}

// A group's controls are a contiguous run in the bar's own list, ending just before the group's
// option button. Inserting and removing must keep that run unbroken.
TEST(RibbonBar, GroupControlsSitBeforeTheirOptionButton)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonGroup* pGroup = site.m_pRibbon->GetTab(0)->GetGroups()->GetAt(1);
    CQKVControl* pMiddle = pGroup->Add(qkvControlTypeButton, 1150, _T("Inserted"), 2);
    ASSERT_EQ(7, pGroup->GetCount());
    int nOption = pGroup->GetControlGroupOption()->GetIndex();
    for (int i = 0; i < pGroup->GetCount(); i++)
    {
        // With the option button at index 20 and 7 controls, the first must be at 13 and the last
        // at 19.
        EXPECT_EQ(nOption - pGroup->GetCount() + i, pGroup->GetAt(i)->GetIndex()) << i;
        EXPECT_EQ(i, pGroup->IndexOf(pGroup->GetAt(i)));
    }
    EXPECT_EQ(pMiddle, pGroup->GetAt(2));
    EXPECT_EQ(-1, pGroup->IndexOf(site.m_pRibbon->GetTab(0)->GetGroups()->GetAt(0)->GetAt(0)));
    // Out of range inserts append; removing a stranger changes nothing.
    EXPECT_EQ(pGroup->GetAt(7), nullptr);
    // Position 99 is beyond the end, so the control lands at index 7, where the read above still
    // found nothing.
    CQKVControl* pLast = pGroup->Add(qkvControlTypeButton, 1151, NULL, 99);
    EXPECT_EQ(pLast, pGroup->GetAt(7));
    // The control belongs to another group. The returned 8 is the unchanged number of controls.
    EXPECT_EQ(8, pGroup->Remove(site.m_pRibbon->GetTab(0)->GetGroups()->GetAt(0)->GetAt(0)));
    int nBarCount = site.m_pRibbon->GetControlCount();
    pGroup->Remove(pMiddle);
    EXPECT_EQ(7, pGroup->GetCount());
    // Leaving the group also takes the control out of the bar, so the bar's count drops by exactly
    // one.
    EXPECT_EQ(nBarCount - 1, site.m_pRibbon->GetControlCount());
    EXPECT_EQ(-1, pGroup->IndexOf(NULL));
}

// Works on a group outside any ribbon. Two different bits hide the option button: one when it is
// switched off, the other when there is no room.
TEST(RibbonBar, CollapsedGroupHidesItsOptionButtonWithTheRoomBit)
{
    CQKVRibbonGroup* pGroup = new CQKVRibbonGroup();
    pGroup->ShowOptionButton(TRUE);
    pGroup->SetRect(CRect(0, 0, 100, 86));
    CQKVControl* pOption = pGroup->GetControlGroupOption();
    EXPECT_EQ(0u, pOption->GetHideFlags() & (qkvHideGeneric | qkvHideWrap));
    // The result is (82, 69, 97, 83), a button 15 wide and 14 high, placed 3 pixels from the
    // group's right and bottom edges.
    EXPECT_EQ(CRect(100 - 17 - 1, 86 - 17, 97, 83), pOption->GetRect());
    // While the group is shown in full, the button that would open it as a popup is held back with
    // the wrap bit.
    EXPECT_TRUE(pGroup->GetControlGroupPopup()->GetHideFlags() & qkvHideWrap);
    pGroup->ShowOptionButton(FALSE);
    pGroup->SetRect(CRect(0, 0, 100, 86));
    EXPECT_TRUE(pOption->GetHideFlags() & qkvHideGeneric);
    pGroup->InternalRelease();
}

// Clones a filled ribbon, checks that the clone has objects of its own, then copies a minimised
// source over that same clone.
TEST(RibbonBar, CopyAndCloneKeepTabsGroupsAndQuickAccess)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->EnableCustomization(TRUE);
    pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900);
    pRibbon->ShowQuickAccessBelowRibbon(TRUE);

    CQKVRibbonBar* pClone = dynamic_cast<CQKVRibbonBar*>(pRibbon->Clone(TRUE));
    ASSERT_NE(nullptr, pClone);
    ASSERT_EQ(3, pClone->GetTabCount());
    EXPECT_TRUE(pClone->IsQuickAccessBelowRibbon());
    EXPECT_EQ(_T("&Insert"), pClone->GetTab(1)->GetCaption());
    EXPECT_EQ(1, pClone->GetTab(2)->GetContextColor());
    ASSERT_EQ(4, pClone->GetTab(0)->GetGroups()->GetCount());
    CQKVRibbonGroup* pFont = pClone->GetTab(0)->GetGroups()->GetAt(1);
    EXPECT_EQ(_T("Font"), pFont->GetCaption());
    ASSERT_EQ(6, pFont->GetCount());
    EXPECT_EQ(1105, pFont->GetAt(5)->GetID());
    // A copied control must belong to the clone. A parent still pointing at the source would tie
    // it to the wrong bar.
    EXPECT_EQ((CQKVCommandBar*)pClone, pFont->GetAt(5)->GetParent());
    // The lookup by id must lead to the clone's group, not to the source's group with the same id.
    EXPECT_EQ(pFont, pClone->FindGroup(101));
    ASSERT_EQ(1, pClone->GetQuickAccessControls()->GetCount());
    EXPECT_EQ(900, pClone->GetQuickAccessControls()->GetAt(0)->GetID());
    EXPECT_EQ(pClone->GetTab(0), pClone->GetSelectedTab());

    // A minimised source leaves the copy without a selected tab.
    pRibbon->SetRibbonMinimized(TRUE);
    pClone->Copy(pRibbon);
    EXPECT_TRUE(pClone->IsRibbonMinimized());
    // The clone had its first tab selected before, so Copy has to clear an existing selection as
    // well.
    EXPECT_EQ(nullptr, pClone->GetSelectedTab());
    pClone->InternalRelease();
}

// A group button copied to the quick access list must open a group of the ribbon that holds the
// copy. The link is found by the group's id, so it does not depend on which copy of the group the
// button came from.
TEST(RibbonBar, CopiesOfAGroupButtonOpenTheGroupOfTheirOwnRibbon)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    CQKVRibbonQuickAccessControls* pQuickAccess = pRibbon->GetQuickAccessControls();
    CQKVRibbonGroup* pFont = pRibbon->FindGroup(101);
    // Only for copies of group buttons: for another kind of control the cast gives NULL, and
    // GetGroup would be called on it.
    auto groupOf = [](CQKVControl* pControl) { return dynamic_cast<CQKVRibbonGroupControlPopup*>(pControl)->GetGroup(); };

    // Added from the ribbon, or from the copy of its tab that a minimised ribbon shows in a popup: either way
    // the button opens the ribbon's own group, which outlives the popup.
    CQKVRibbonTabPopupToolBar* pTabPopup = new CQKVRibbonTabPopupToolBar(pRibbon->GetTab(0));
    CQKVRibbonGroup* pPopupCopy = pTabPopup->GetTabCopy()->GetGroups()->GetAt(1);
    // If the popup shared the ribbon's group, the check on pFromPopup below would prove nothing.
    ASSERT_NE(pFont, pPopupCopy);
    CQKVControl* pFromRibbon = pQuickAccess->InsertCopy(pFont->GetControlGroupPopup(), -1, TRUE);
    CQKVControl* pFromPopup = pQuickAccess->InsertCopy(pPopupCopy->GetControlGroupPopup(), -1, TRUE);
    // The popup goes before the links are read, and its copy of the tab with it. A link into that
    // copy would now be dangling.
    pTabPopup->InternalRelease();
    EXPECT_EQ(pFont, groupOf(pFromRibbon));
    EXPECT_EQ(pFont, groupOf(pFromPopup));

    // A ribbon without a group of that id links the copy to none.
    CQKVRibbonBar* pOther = dynamic_cast<CQKVRibbonBar*>(RUNTIME_CLASS(CQKVRibbonBar)->CreateObject());
    // This ribbon gets command bars but no tabs, so it has no group with id 101 to link to.
    pOther->SetCommandBars(site.m_pCommandBars);
    EXPECT_EQ(nullptr, groupOf(pOther->GetQuickAccessControls()->InsertCopy(pFont->GetControlGroupPopup(), -1, TRUE)));
    pOther->InternalRelease();

    // A group that goes takes the links of its copies with it.
    CQKVRibbonGroup* pTables = pRibbon->FindGroup(200);
    CQKVControl* pTablesCopy = pQuickAccess->InsertCopy(pTables->GetControlGroupPopup(), -1, TRUE);
    ASSERT_EQ(pTables, groupOf(pTablesCopy));
    // The groups go while the copy in the quick access list stays. Its link must be cleared, and
    // pTables must not be used after this line.
    pRibbon->GetTab(1)->GetGroups()->RemoveAll();
    EXPECT_EQ(nullptr, groupOf(pTablesCopy));
    // Only links to the removed groups are cleared; the button for the group on the first tab
    // keeps its own.
    EXPECT_EQ(pFont, groupOf(pFromRibbon));
}
