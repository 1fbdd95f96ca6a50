// Controls, actions and the controls collection without windows: texts, states, command binding, keyboard
// order, type changes, menu loading and the recent-file list, copies and the saved form with its custom icon.
#include <gtest/gtest.h>

#include <framework/Archive.h>
#include <framework/File.h>
#include <framework/Gdi.h>
#include <framework/Menu.h>

#include "common/QKVImageManager.h"
#include "common/QKVPropExchangeArchive.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControlStock.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/test_resource.h"

namespace
{
// A bar object without a window and with command bars that keep actions.
struct ControlsFixture : ::testing::Test
{
    // Both objects are made anew for each test and are reference counted, so the fixture holds one
    // reference to each and gives it back in its destructor.
    CQKVCommandBars* pCommandBars = new CQKVCommandBars();
    CQKVToolBar* pBar = new CQKVToolBar();

    // The bar is tied to the command bars before any test adds a control, so that Add can reach
    // their actions.
    ControlsFixture() { pBar->SetCommandBars(pCommandBars); }
    ~ControlsFixture()
    {
        // The bar goes first, while the command bars it was given are still there.
        pBar->InternalRelease();
        pCommandBars->InternalRelease();
    }
    CQKVControls* Controls() { return pBar->GetControls(); }
};
} // namespace

TEST(ControlActions, FindRefusesIdsOutsideTheRangeAndKeepsTheListSorted)
{
    CQKVCommandBars* pCommandBars = new CQKVCommandBars();
    CQKVControlActions* pActions = pCommandBars->GetActions();
    // The order is chosen so that entries land at the front, in the middle and at the end: 30,
    // then 10 30, then 10 20 30, then 10 20 30 40, then 5 10 20 30 40.
    for (int nId : {30, 10, 20, 40, 5})
        pActions->Add(nId);
    // This stops the test on a wrong count, since the loop below walks the list by index and uses
    // each entry unchecked.
    ASSERT_EQ(5, pActions->GetCount());
    for (int i = 1; i < pActions->GetCount(); i++)
        EXPECT_LT(pActions->GetAt(i - 1)->GetId(), pActions->GetAt(i)->GetId());
    for (int nId : {5, 10, 20, 30, 40})
        ASSERT_NE(nullptr, pActions->FindAction(nId)) << nId;
    // The three misses cover a gap and both ends: 15 falls between 10 and 20, 0 lies below the
    // smallest id and 0xFFFFFFF above the largest. A search that settles for the nearest neighbour
    // would fail here.
    EXPECT_EQ(nullptr, pActions->FindAction(15));
    EXPECT_EQ(nullptr, pActions->FindAction(0));
    EXPECT_EQ(nullptr, pActions->FindAction(0xFFFFFFF));
    // Adding an existing id hands back the same action.
    EXPECT_EQ(pActions->FindAction(20), pActions->Add(20));
    // Still 5 after the repeated Add of 20: a duplicate id makes no second entry.
    EXPECT_EQ(5, pActions->GetCount());
    // A new action takes its id's prompt string.
    CQKVControlAction* pNew = pActions->Add(ID_TEST_NEW);
    EXPECT_STREQ(_T("Create a new document"), pNew->GetDescription());
    EXPECT_STREQ(_T("New"), pNew->GetTooltip());
    EXPECT_STREQ(_T("New"), pNew->GetCaption()) << "an action without caption shows its tooltip";
    pCommandBars->InternalRelease();
}

TEST_F(ControlsFixture, AControlShowsItsActionsTextsUntilItHasItsOwn)
{
    // Actions are turned on before the control is added, because the control is bound to its
    // action during Add; the next assertion relies on it.
    pCommandBars->EnableActions(TRUE);
    CQKVControl* pControl = Controls()->Add(qkvControlTypeButton, ID_TEST_OPEN);
    ASSERT_NE(nullptr, pControl->GetAction());
    // The part after the tab is the shortcut, so the control's caption is expected to end before
    // it.
    pControl->GetAction()->SetCaption(_T("Open File\tCtrl+O"));
    EXPECT_STREQ(_T("Open File"), pControl->GetCaption());
    pControl->SetCaption(_T("Mine"));
    EXPECT_STREQ(_T("Mine"), pControl->GetCaption());
    // An empty caption counts as having none of its own, so the action's text shows again instead
    // of a blank.
    pControl->SetCaption(_T(""));
    EXPECT_STREQ(_T("Open File"), pControl->GetCaption());
    // State comes from the action while the control's own is -1.
    pControl->GetAction()->SetEnabled(FALSE);
    EXPECT_FALSE(pControl->GetEnabled());
    pCommandBars->SetCustomizeMode(TRUE);
    EXPECT_TRUE(pControl->GetEnabled()) << "actions report enabled in customise mode";
    // Back to normal mode before the remaining checks, as customise mode would cover up the
    // action's disabled state.
    pCommandBars->SetCustomizeMode(FALSE);
    // A hidden action hides its controls whatever their own flags say.
    pControl->GetAction()->SetVisible(FALSE);
    EXPECT_FALSE(pControl->IsVisible());
    // Detaching gives the control its own defaults back.
    pControl->SetAction(NULL);
    EXPECT_TRUE(pControl->GetEnabled());
    EXPECT_TRUE(pControl->IsVisible());
}

// Checks the edges of the reserved ids: 0, both ends of 9100 to 9299 and both ends of 35000 to
// 35003. The first id after each range, 9300 and 35004, gets an action again.
TEST_F(ControlsFixture, ReservedIdsNeverGetActions)
{
    pCommandBars->EnableActions(TRUE);
    // Add's result is used unchecked, so it has to make a control for each of these ids, also for
    // 35003, which gives a recent-file list instead of a button.
    for (int nId : {0, 9100, 9299, 35000, 35003})
        EXPECT_EQ(nullptr, Controls()->Add(qkvControlTypeButton, nId)->GetAction()) << nId;
    EXPECT_NE(nullptr, Controls()->Add(qkvControlTypeButton, 9300)->GetAction());
    EXPECT_NE(nullptr, Controls()->Add(qkvControlTypeButton, 35004)->GetAction());
}

TEST_F(ControlsFixture, CaptionPromptAndIdTexts)
{
    // Id 0 brings neither a prompt string nor an action, so the texts read below come from the
    // setters alone.
    CQKVControl* pControl = Controls()->Add(qkvControlTypeButton, 0);
    pControl->SetCaption(_T("Open\tCtrl+O"));
    EXPECT_STREQ(_T("Open"), pControl->GetCaption());
    EXPECT_STREQ(_T("Ctrl+O"), pControl->GetShortcutText());
    pControl->SetShortcutText(_T("F3"));
    EXPECT_STREQ(_T("F3"), pControl->GetShortcutText()) << "an explicit shortcut wins";

    CQKVControl* pPrompted = Controls()->Add(qkvControlTypeButton, 0);
    // A prompt is split at its line breaks into description, tooltip, caption and keyboard tip, in
    // that order. With only two parts there is no caption, and GetCaption falls back on the
    // tooltip.
    pPrompted->SetPrompt(_T("Opens a document\nOpen"));
    EXPECT_STREQ(_T("Opens a document"), pPrompted->GetDescription());
    EXPECT_STREQ(_T("Open"), pPrompted->GetTooltip());
    EXPECT_STREQ(_T("Open"), pPrompted->GetCaption());
    pPrompted->SetPrompt(_T(""));
    EXPECT_STREQ(_T("Opens a document"), pPrompted->GetDescription()) << "an empty prompt changes nothing";

    CQKVControl* pFull = Controls()->Add(qkvControlTypeButton, 0);
    // All four parts are given here, so the caption is "Cap" and no longer the tooltip "Tip".
    pFull->SetPrompt(_T("Desc\nTip\nCap\nK"));
    EXPECT_STREQ(_T("Cap"), pFull->GetCaption());
    EXPECT_STREQ(_T("K"), pFull->GetKeyboardTip());

    // SetID applies the id's prompt string; a missing one leaves the texts alone.
    CQKVControl* pById = Controls()->Add(qkvControlTypeButton, 0);
    pById->SetID(ID_TEST_SAVE);
    EXPECT_STREQ(_T("Save the document"), pById->GetDescription());
    pById->SetID(4242);
    // The id changes although it has no string; the description is still the one that ID_TEST_SAVE
    // brought.
    EXPECT_EQ(4242, pById->GetID());
    EXPECT_STREQ(_T("Save the document"), pById->GetDescription());
}

// Each step sets the next stronger source and leaves the weaker ones in place, so a value read
// back shows which source wins. For icons the order runs from the action's id over the action's
// icon 77 and the control's icon 88 to the custom icon 99.
TEST_F(ControlsFixture, IconIdAndStylePrecedence)
{
    pCommandBars->EnableActions(TRUE);
    CQKVControl* pControl = Controls()->Add(qkvControlTypeButton, ID_TEST_NEW);
    EXPECT_EQ(ID_TEST_NEW, pControl->GetIconId()) << "the action's id";
    pControl->GetAction()->SetIconId(77);
    EXPECT_EQ(77, pControl->GetIconId()) << "the action's icon";
    pControl->SetIconId(88);
    EXPECT_EQ(88, pControl->GetIconId());
    pControl->SetCustomIconId(99);
    EXPECT_EQ(99, pControl->GetIconId());

    // The default is set after the control was added, so it must also reach controls that are
    // already on the bar. Ribbon style, own style and custom style then override it in turn.
    pBar->SetDefaultButtonStyle(qkvStyleIconCaption);
    EXPECT_EQ(qkvStyleIconCaption, pControl->GetStyle()) << "the bar's default";
    pControl->SetRibbonStyle(qkvStyleIconAboveCaption);
    EXPECT_EQ(qkvStyleIconAboveCaption, pControl->GetStyle());
    pControl->SetStyle(qkvStyleCaptionOnly);
    EXPECT_EQ(qkvStyleCaptionOnly, pControl->GetStyle());
    pControl->SetCustomStyle(qkvStyleIconOnly);
    EXPECT_EQ(qkvStyleIconOnly, pControl->GetStyle());
}

TEST_F(ControlsFixture, CaptionVisibilityByStyleAndType)
{
    struct Case
    {
        int nType;
        int nStyle;
        BOOL bVisible;
    } cases[] = {
        {qkvControlTypeButton, qkvStyleCaptionOnly, TRUE},   {qkvControlTypeButton, qkvStyleIconOnly, FALSE},
        {qkvControlTypeButton, qkvStyleAutomatic, TRUE},     // no icon for id 0
        {qkvControlTypePopup, qkvStyleAutomatic, TRUE},      {qkvControlTypeLabel, qkvStyleAutomatic, TRUE},
        {qkvControlTypeCheckBox, qkvStyleAutomatic, TRUE},   {qkvControlTypeRadioButton, qkvStyleAutomatic, TRUE},
        {qkvControlTypeButtonPopup, qkvStyleIconCaption, TRUE},
    };
    // The controls of all rows pile up on the same bar; that does no harm, because each one is
    // asked only about itself.
    for (const Case& c : cases)
    {
        CQKVControl* pControl = Controls()->Add(c.nType, 0);
        pControl->SetCaption(_T("Text"));
        pControl->SetStyle(c.nStyle);
        EXPECT_EQ(c.bVisible, pControl->IsCaptionVisible()) << c.nType << "/" << c.nStyle;
    }
    // The same type showed its caption in the table above; here only the text is missing.
    CQKVControl* pEmpty = Controls()->Add(qkvControlTypePopup, 0);
    EXPECT_FALSE(pEmpty->IsCaptionVisible()) << "an empty caption";

    // On a popup bar every caption shows.
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    CQKVControl* pIconOnly = pPopup->GetControls()->Add(qkvControlTypeButton, 0);
    pIconOnly->SetStyle(qkvStyleIconOnly);
    // The tool bar hid the caption of an icon-only button in the table above. This button has no
    // caption text either, so on a popup bar neither the style nor an empty text turns the answer
    // to FALSE.
    EXPECT_TRUE(pIconOnly->IsCaptionVisible());
    pPopup->InternalRelease();
}

TEST_F(ControlsFixture, AddMakesEachKnownTypeAndRefusesOthers)
{
    // A dynamic_cast of NULL gives NULL, so this check fails both when Add refuses and when it
    // makes the wrong class.
    EXPECT_NE(nullptr, dynamic_cast<CQKVControlButton*>(Controls()->Add(qkvControlTypeButton, 1)));
    // The three popup types share one class and differ only in the type they report, which is why
    // GetType is checked as well as the cast.
    for (int nType : {qkvControlTypePopup, qkvControlTypeButtonPopup, qkvControlTypeSplitPopup})
    {
        CQKVControlPopup* pPopup = dynamic_cast<CQKVControlPopup*>(Controls()->Add(nType, 0));
        ASSERT_NE(nullptr, pPopup);
        EXPECT_EQ(nType, pPopup->GetType());
        // The popup bar exists right after Add, even with id 0 and no menu to fill it.
        EXPECT_NE(nullptr, dynamic_cast<CQKVPopupBar*>(pPopup->GetCommandBar()));
    }
    EXPECT_NE(nullptr, dynamic_cast<CQKVControlLabel*>(Controls()->Add(qkvControlTypeLabel, 0)));
    EXPECT_NE(nullptr, dynamic_cast<CQKVControlCheckBox*>(Controls()->Add(qkvControlTypeCheckBox, 0)));
    EXPECT_NE(nullptr, dynamic_cast<CQKVControlRadioButton*>(Controls()->Add(qkvControlTypeRadioButton, 0)));
    // The count is taken just before the refused calls, so that additions to the checks above need
    // no change here. A refused type must give NULL and leave the collection as it was.
    int nCount = Controls()->GetCount();
    EXPECT_EQ(nullptr, Controls()->Add(0, 1));
    EXPECT_EQ(nullptr, Controls()->Add(12, 1));
    EXPECT_EQ(nCount, Controls()->GetCount());
    // A popup with a menu resource takes the caption of the menu's first item and its submenu.
    CQKVControlPopup* pMenuPopup = (CQKVControlPopup*)Controls()->Add(qkvControlTypePopup, IDR_TEST_MENU);
    EXPECT_STREQ(_T("&File"), pMenuPopup->GetCaption());
    // Separators are not counted, since they become a flag on the control that follows them.
    EXPECT_EQ(3, pMenuPopup->GetCommandBar()->GetControlCount());
    // Indexes, collection and parent are kept current.
    for (int i = 0; i < Controls()->GetCount(); i++)
    {
        EXPECT_EQ(i, Controls()->GetAt(i)->GetIndex());
        EXPECT_EQ(pBar, Controls()->GetAt(i)->GetParent());
    }
}

TEST_F(ControlsFixture, NextSelectableControlWrapsOnce)
{
    // With the settings below, 0 is passed over for focus, 2 is invisible and 3 is hidden as
    // unused. An ordinary search can therefore stop at 1, 3 and 4 only.
    CQKVControls* pControls = Controls();
    for (int i = 0; i < 5; i++)
        pControls->Add(qkvControlTypeButton, 100 + i);
    pControls->GetAt(0)->SetFlags(qkvControlFlagSkipFocus);
    pControls->GetAt(2)->SetVisible(FALSE);
    pControls->GetAt(3)->SetHideFlags(qkvHideExpand);   // hidden as unused still counts

    // A start of -1 means no current control: going forward the search begins at 0, skips it and
    // stops at 1, while going backward it begins at the last control, 4.
    EXPECT_EQ(1, pControls->GetNext(-1, +1));
    // From 1 the search passes the invisible 2 and accepts 3.
    EXPECT_EQ(3, pControls->GetNext(1, +1));
    EXPECT_EQ(1, pControls->GetNext(4, +1)) << "wraps past the skipped first control";
    EXPECT_EQ(4, pControls->GetNext(-1, -1));
    // Going back from 1 it skips 0, goes on at the end and stops at 4.
    EXPECT_EQ(4, pControls->GetNext(1, -1)) << "wraps below 0";
    EXPECT_EQ(0, pControls->GetNext(-1, +1, FALSE)) << "without skipping focus-less controls";
    // The strict search passes over 3 as well as 2, so it arrives at 4.
    EXPECT_EQ(4, pControls->GetNext(1, +1, TRUE, FALSE, TRUE)) << "strict: hidden as unused is hidden";

    // One selectable control gives itself again.
    for (int i : {1, 3})
        pControls->GetAt(i)->SetVisible(FALSE);
    // Only 4 is left, so the search goes once round through 0 to 3 and comes back to its start.
    EXPECT_EQ(4, pControls->GetNext(4, +1));
    pControls->GetAt(4)->SetVisible(FALSE);
    // With nothing left to select, the search must end after one round with -1 and not run for
    // ever.
    EXPECT_EQ(-1, pControls->GetNext(-1, +1));
}

TEST_F(ControlsFixture, ChangingTypeKeepsOrReplacesTheControl)
{
    CQKVControl* pPopup = Controls()->Add(qkvControlTypePopup, 0);
    // Popup types share a class, so the type changes in place and the same pointer comes back.
    EXPECT_EQ(pPopup, Controls()->SetControlType(pPopup, qkvControlTypeSplitPopup));
    EXPECT_EQ(qkvControlTypeSplitPopup, pPopup->GetType());

    CQKVControl* pButton = Controls()->Add(qkvControlTypeButton, ID_TEST_OPEN);
    pButton->SetCaption(_T("Opener"));
    pButton->SetDescription(_T("Opens things"));
    // The index is kept beforehand because the button leaves the collection in the next call.
    // After that only pCheck may be used.
    int nIndex = pButton->GetIndex();
    // A check box needs an object of another class, so a new control takes the button's place and
    // its id and texts are carried over.
    CQKVControl* pCheck = Controls()->SetControlType(pButton, qkvControlTypeCheckBox);
    ASSERT_NE(nullptr, dynamic_cast<CQKVControlCheckBox*>(pCheck));
    EXPECT_EQ(nIndex, pCheck->GetIndex());
    EXPECT_EQ(ID_TEST_OPEN, pCheck->GetID());
    EXPECT_STREQ(_T("Opener"), pCheck->GetCaption());
    EXPECT_STREQ(_T("Opens things"), pCheck->GetDescription());
    // The popup and the check box: the replaced button has not stayed behind.
    EXPECT_EQ(2, Controls()->GetCount());
}

TEST_F(ControlsFixture, RemoveIgnoresForeignControls)
{
    // A collection without a bar, owned by the test alone and released at its end.
    CQKVControls* pOther = new CQKVControls();
    CQKVControl* pForeign = pOther->Add(qkvControlTypeButton, 5);
    Controls()->Add(qkvControlTypeButton, 6);
    // Both controls have index 0 in their own collections. Removing by the control's index without
    // checking where it belongs would drop the control with id 6.
    Controls()->Remove(pForeign);
    EXPECT_EQ(1, pOther->GetCount());
    EXPECT_EQ(1, Controls()->GetCount());
    pOther->InternalRelease();
}

TEST_F(ControlsFixture, LoadingAMenuReadsItemsSeparatorsStatesAndPopupIds)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    ASSERT_TRUE(pBar->LoadMenu(&menu));
    // Four top-level items; the indexes used below depend on this count.
    ASSERT_EQ(4, pBar->GetControlCount());
    CQKVControlPopup* pFile = dynamic_cast<CQKVControlPopup*>(pBar->GetControl(0));
    ASSERT_NE(nullptr, pFile);
    EXPECT_STREQ(_T("&File"), pFile->GetCaption());
    CQKVCommandBar* pFileBar = pFile->GetCommandBar();
    ASSERT_EQ(3, pFileBar->GetControlCount());
    EXPECT_STREQ(_T("&New"), pFileBar->GetControl(0)->GetCaption());
    EXPECT_STREQ(_T("Ctrl+N"), pFileBar->GetControl(0)->GetShortcutText());
    EXPECT_EQ(ID_TEST_NEW, pFileBar->GetControl(0)->GetID());
    // The second item has no separator before it, so the flag must stay off here. The separator
    // itself yields no control, which is why the bar has three.
    EXPECT_FALSE(pFileBar->GetControl(1)->GetBeginGroup());
    EXPECT_TRUE(pFileBar->GetControl(2)->GetBeginGroup()) << "the separator starts a group";

    CQKVCommandBar* pEditBar = pBar->GetControl(1)->GetCommandBar();
    ASSERT_EQ(4, pEditBar->GetControlCount());
    EXPECT_FALSE(pEditBar->GetControl(0)->GetEnabled()) << "GRAYED";
    EXPECT_TRUE(pEditBar->GetControl(1)->GetChecked()) << "CHECKED";
    CQKVControl* pRecent = pEditBar->GetControl(2);
    // For a command the text after the tab is a shortcut, as with Ctrl+N above. For a submenu it
    // is read as a number, so "Recent" followed by a tab and 120 gives the caption "Recent" and
    // the id 120.
    EXPECT_EQ(120, pRecent->GetID()) << "the number after the tab is the popup's id";
    EXPECT_STREQ(_T("Recent"), pRecent->GetCaption());
    CQKVControl* pFind = pEditBar->GetControl(3);
    EXPECT_TRUE(pFind->GetFlags() & qkvControlFlagNewRow);
    EXPECT_TRUE(pFind->GetBeginGroup()) << "MENUBARBREAK starts a group";
    EXPECT_FALSE(pBar->LoadMenu(NULL));
}

TEST_F(ControlsFixture, CopiesCompareEqualAndOriginalsDetectChanges)
{
    CQKVControl* pButton = Controls()->Add(qkvControlTypeButton, 10);
    pButton->SetCaption(_T("Ten"));
    Controls()->Add(qkvControlTypeButton, 11)->SetBeginGroup(TRUE);
    Controls()->Add(qkvControlTypeButton, 12, NULL, -1, TRUE);   // temporary: not kept
    Controls()->CreateOriginalControls();
    // Three controls were added but only two are kept as originals.
    EXPECT_EQ(2, Controls()->GetOriginalControls()->GetCount());
    // The bar still has three controls against two originals, so the comparison has to leave the
    // temporary one out.
    EXPECT_FALSE(Controls()->IsChanged());
    pButton->SetCaption(_T("Changed"));
    EXPECT_TRUE(Controls()->IsChanged());

    // A clone belongs to no collection; the caller holds its reference and has to release it.
    CQKVControl* pClone = pButton->Clone();
    EXPECT_TRUE(pClone->Compare(pButton));
    pClone->SetWidth(40);
    EXPECT_FALSE(pClone->Compare(pButton));
    pClone->InternalRelease();

    // A popup copied without recursion shares its bar; with recursion it gets its own.
    CQKVControlPopup* pPopup = (CQKVControlPopup*)Controls()->Add(qkvControlTypePopup, 0);
    pPopup->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 1);
    // Changing the bar of this copy would change the original popup too, since both point to the
    // same object.
    CQKVControlPopup* pShared = (CQKVControlPopup*)pPopup->Clone(FALSE);
    CQKVControlPopup* pDeep = (CQKVControlPopup*)pPopup->Clone(TRUE);
    EXPECT_EQ(pPopup->GetCommandBar(), pShared->GetCommandBar());
    EXPECT_NE(pPopup->GetCommandBar(), pDeep->GetCommandBar());
    EXPECT_EQ(1, pDeep->GetCommandBar()->GetControlCount());
    // The two popups have different bars with equal content, so Compare judges a submenu by what
    // it contains, not by its pointer.
    EXPECT_TRUE(pDeep->Compare(pPopup));
    pShared->InternalRelease();
    pDeep->InternalRelease();
}

TEST_F(ControlsFixture, SavedFormRoundTripsAndReadsOldSchemas)
{
    CQKVControl* pControl = Controls()->Add(qkvControlTypeButton, 321);
    pControl->SetCaption(_T("Saved"));
    pControl->SetShortcutText(_T("F9"));
    pControl->SetTooltip(_T("Tip"));
    pControl->SetCategory(_T("Cat"));
    pControl->SetStyle(qkvStyleIconCaption);
    pControl->SetCustomStyle(qkvStyleIconOnly);
    pControl->SetWidth(55);
    pControl->SetBeginGroup(TRUE);
    pControl->SetFlags(qkvControlFlagRightAlign);
    pControl->SetHelpId(5);
    pControl->SetIconSize(CSize(24, 24));
    pControl->GetDocTemplatesAssigned().SetAt(7, TRUE);
    pControl->SetCloseSubMenuOnClick(FALSE);

    CMemFile file;
    {
        // The archive buffers what is written and flushes it when it is destroyed. The block
        // therefore has to end before the file is rewound, or the data could be incomplete.
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        // The schema is set by hand on both sides and has to match, because a control's
        // DoPropExchange is called here directly.
        px.SetSchema(QKV_PROPEXCHANGE_CURRENT_SCHEMA);
        pControl->DoPropExchange(&px);
    }
    file.SeekToBegin();
    CQKVControl* pLoaded = new CQKVControlButton();
    {
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        px.SetSchema(QKV_PROPEXCHANGE_CURRENT_SCHEMA);
        // The same method saves and loads; the direction comes from the mode in which the archive
        // was opened.
        pLoaded->DoPropExchange(&px);
    }
    EXPECT_TRUE(pLoaded->Compare(pControl));
    // Several fields are also read one by one, so that the test does not depend on which of them
    // Compare looks at.
    EXPECT_STREQ(_T("F9"), pLoaded->GetShortcutText());
    EXPECT_STREQ(_T("Cat"), pLoaded->GetCategory());
    EXPECT_EQ(5, pLoaded->GetHelpId());
    EXPECT_EQ(CSize(24, 24), pLoaded->GetOwnIconSize());
    EXPECT_TRUE(pLoaded->GetDocTemplatesAssigned().Contains(7));
    EXPECT_FALSE(pLoaded->GetCloseSubMenuOnClick());
    pLoaded->InternalRelease();

    // Before schema 18 a stored custom style of 0 meant "none".
    CQKVControl* pOld = Controls()->Add(qkvControlTypeButton, 1);
    // This stores a real 0, which schema 10 cannot tell from "none". Loading under that schema
    // therefore has to turn it into -1, the value for no custom style.
    pOld->SetCustomStyle(0);
    CMemFile fileOld;
    {
        CArchive ar(&fileOld, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        px.SetSchema(10);
        pOld->DoPropExchange(&px);
    }
    fileOld.SeekToBegin();
    CQKVControl* pLoadedOld = new CQKVControlButton();
    {
        CArchive ar(&fileOld, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        px.SetSchema(10);
        pLoadedOld->DoPropExchange(&px);
    }
    EXPECT_EQ(-1, pLoadedOld->GetCustomStyle());
    pLoadedOld->InternalRelease();
}

// A custom icon travels with its control through the image manager of the command bars being saved or
// loaded, also before the loaded control has a bar of its own.
TEST_F(ControlsFixture, ACustomIconGoesThroughTheCommandBarsOwnImageManager)
{
    const UINT nIcon = 5000;
    // Gives command bars an image manager of their own. The test keeps the pointer only to ask for
    // images and does not release it.
    auto ownImages = [](CQKVCommandBars* pBars) {
        CQKVImageManager* pImages = new CQKVImageManager();
        pBars->SetImageManager(pImages);
        return pImages;
    };
    CQKVImageManager* pImages = ownImages(pCommandBars);
    CClientDC dcScreen(NULL);
    CBitmap bmp;
    // Nothing is drawn into the bitmap, because the test asks only whether an image exists, not
    // how it looks. Attach makes bmp the owner of the handle, so it is deleted with it.
    bmp.Attach(::CreateCompatibleBitmap(dcScreen.GetSafeHdc(), 16, 16));
    // A copy that is not const, since the icon ids are passed by address as an array, here of one
    // entry.
    UINT nId = nIcon;
    ASSERT_TRUE(pImages->SetIconsFromBitmap(bmp, &nId, 1, 16, 16, qkvImageNormal, FALSE));
    pBar->SetBarID(77);
    Controls()->Add(qkvControlTypeButton, 1)->SetCustomIconId((int)nIcon);

    CMemFile file;
    {
        // The list is declared before the archive, so it is destroyed after it: the bars are still
        // held while the archive flushes into the file.
        CQKVCommandBarList list(pCommandBars);
        // The list gives back a reference to each bar when it goes. Without this extra one the
        // fixture would release a bar that is already gone.
        pBar->InternalAddRef();
        list.Add(pBar);
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, pCommandBars};   // as a stream of bars carries it
        // Only the address is handed over, so layoutParams has to live until the save is done.
        px.SetContextData(&layoutParams);
        ASSERT_TRUE(pCommandBars->SaveCommandBarList(&px, &list));
    }
    file.SeekToBegin();
    CQKVCommandBars* pFresh = new CQKVCommandBars();
    CQKVImageManager* pFreshImages = ownImages(pFresh);
    {
        // The block ends before pFresh is released, so the loaded bars go before the command bars
        // they belong to.
        CQKVCommandBarList list(pFresh);
        ASSERT_TRUE(pFresh->LoadCommandBarsFromArchive(&file, &list, TRUE));
        ASSERT_EQ(1, list.GetCount());
        EXPECT_EQ((int)nIcon, list.GetAt(0)->GetControl(0)->GetCustomIconId());
    }
    EXPECT_TRUE(pFreshImages->HasImage(nIcon, 16)) << "the loading command bars' own manager";
    // This holds only while no other test in the same process puts icon 5000 in this size into the
    // shared manager.
    EXPECT_FALSE(QKVGetImageManager()->HasImage(nIcon, 16)) << "not the process-wide one";
    pFresh->InternalRelease();
}

// A controls collection makes the recent-file list for its own id 35003, a menu for the framework's
// first recent-file command; the other id is a plain button either way.
TEST_F(ControlsFixture, TheRecentFileListComesFromItsOwnIdOrTheMenusFileCommand)
{
    struct Case
    {
        BOOL bFromMenu;
        UINT nId;
        BOOL bRecentFiles;
    } cases[] = {
        {FALSE, QKV_ID_FILE_MRU, TRUE},
        {FALSE, ID_FILE_MRU_FILE1, FALSE},
        {TRUE, QKV_ID_FILE_MRU, FALSE},
        {TRUE, ID_FILE_MRU_FILE1, TRUE},
    };
    for (const Case& c : cases)
    {
        // Empties the bar so that each case finds its control at index 0 and the count of 1 is its
        // own.
        Controls()->RemoveAll();
        if (c.bFromMenu)
        {
            CMenu menu;
            ASSERT_TRUE(menu.CreatePopupMenu());
            ASSERT_TRUE(menu.AppendMenu(MF_STRING, c.nId, _T("Recent")));
            ASSERT_TRUE(pBar->LoadMenu(&menu));
        }
        else
        {
            Controls()->Add(qkvControlTypeButton, (int)c.nId);
        }
        ASSERT_EQ(1, Controls()->GetCount()) << c.bFromMenu << " " << c.nId;
        CQKVControl* pControl = Controls()->GetAt(0);
        EXPECT_EQ(c.bRecentFiles, pControl->IsKindOf(RUNTIME_CLASS(CQKVControlRecentFileList)))
            << (c.bFromMenu ? "menu " : "Add ") << c.nId;
        // The exact class is compared here, as IsKindOf would also accept any class derived from
        // the button.
        EXPECT_EQ(!c.bRecentFiles, pControl->GetRuntimeClass() == RUNTIME_CLASS(CQKVControlButton))
            << (c.bFromMenu ? "menu " : "Add ") << c.nId;
    }
}

TEST(Mnemonics, MarkerAndAcceleratorKey)
{
    struct Case
    {
        LPCTSTR lpszText;
        int nMarker;
        TCHAR chMnemonic;
    } cases[] = {
        {_T("&File"), 0, _T('F')}, {_T("Save &As"), 5, _T('A')}, {_T("Fish && &Chips"), 8, _T('C')},
        {_T("A && B"), -1, 0},     {_T("End&"), 3, 0},            {_T(""), -1, 0},
    };
    // In "Fish && &Chips" the doubled sign at 5 and 6 is a literal one and is passed over, so the
    // marker is at 8 and the key is C. "End&" has a marker at 3 but nothing after it, hence the
    // character 0.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nMarker, CQKVShortcutManager::FindMnemonicMarker(c.lpszText)) << c.lpszText;
        EXPECT_EQ(c.chMnemonic, CQKVShortcutManager::GetMnemonicChar(c.lpszText)) << c.lpszText;
    }
    // The first argument is a character and the second a virtual key code. The code of a letter
    // key is its capital letter, so the small f has to match regardless of case.
    EXPECT_TRUE(CQKVShortcutManager::CompareAccelKey(_T('f'), 'F'));
    EXPECT_TRUE(CQKVShortcutManager::CompareAccelKey(_T('F'), 'F'));
    EXPECT_FALSE(CQKVShortcutManager::CompareAccelKey(_T('g'), 'F'));
    // The keypad's 3 has another key code than the character 3, so it matches only once the key is
    // translated into what it types.
    EXPECT_TRUE(CQKVShortcutManager::CompareAccelKey(_T('3'), VK_NUMPAD3));
    EXPECT_FALSE(CQKVShortcutManager::CompareAccelKey(_T('4'), VK_NUMPAD3));
    // VK_F1 has the value 0x70, which is also the character code of a small p. Comparing the raw
    // numbers would take F1 for the letter.
    EXPECT_FALSE(CQKVShortcutManager::CompareAccelKey(_T('p'), VK_F1)) << "a key that types nothing";
}
