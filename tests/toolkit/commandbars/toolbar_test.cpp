// Tool bars and the menu bar in a site window: loading, placing in the dock bars, what does not fit, the
// expand popup (for every bar of a dock row), showing and hiding, drawing through WM_PRINTCLIENT, resetting,
// the tips, the messages the bars send their site, and a bar without dock context in a dialog.
#include <gtest/gtest.h>

#include <framework/Controls.h>

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/customize/QKVCustomizeDropSource.h"
#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"

using cbtest::CTestSite;

namespace
{
// Gives each test its own site window with command bars. A fatal failure in SetUp keeps the test
// body from running, so the tests use pCommandBars without checking it. The pointer is borrowed
// from the site, and no test releases it.
struct ToolBarFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;

    void SetUp() override
    {
        // The window is 600 pixels wide and 400 high (620 - 20 and 420 - 20); the width of 600
        // comes back as the width expected of the top dock bar.
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 420)));
        pCommandBars = site.m_pCommandBars;
    }
    // Uses EXPECT instead of ASSERT because googletest allows the ASSERT macros only in functions
    // that return void. The layout runs before the bar is returned, so callers can read control
    // rectangles and window positions at once.
    CQKVToolBar* AddStandard()
    {
        CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Standard"), qkvBarTop);
        EXPECT_NE(nullptr, pBar);
        EXPECT_TRUE(pBar->LoadToolBar(IDR_TEST_TOOLBAR));
        site.Layout();
        return pBar;
    }
    // GetWindowRect answers in screen coordinates, and ScreenToClient with a rectangle converts
    // both corners. The result is where pWnd sits inside pIn, independent of where the site is on
    // the screen.
    CRect ClientRectIn(CWnd* pWnd, CWnd* pIn)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        pIn->ScreenToClient(&rc);
        return rc;
    }
};
} // namespace

TEST_F(ToolBarFixture, LoadsButtonsAndIconsAndDocksAtTheTop)
{
    CQKVToolBar* pBar = AddStandard();
    EXPECT_EQ(IDR_TEST_TOOLBAR, (int)pBar->GetBarID());
    ASSERT_GE(pBar->GetControlCount(), 4);
    EXPECT_EQ(ID_TEST_NEW, pBar->GetControl(0)->GetID());
    // The separator of the resource is not a control with an index of its own. It survives as the
    // begin-group flag of the button after it, so index 2 is the third button.
    EXPECT_TRUE(pBar->GetControl(2)->GetBeginGroup()) << "the separator starts a group";
    EXPECT_STREQ(_T("New"), pBar->GetControl(0)->GetTooltip()) << "prompts come with the ids";
    // Images are looked up by command id and size together, so the id must be the one the button
    // carries.
    EXPECT_TRUE(pBar->GetImageManager()->HasImage(ID_TEST_PRINT, 16));
    EXPECT_EQ(CSize(0, 0), pBar->GetOwnIconSize()) << "16-pixel images keep the bar's icon size unset";
    EXPECT_NE(nullptr, pBar->GetControls()->GetOriginalControls());

    CQKVDockBar* pTop = pCommandBars->GetDockBar(qkvBarTop);
    EXPECT_EQ(pTop, pBar->GetDockBar());
    EXPECT_EQ(pTop->m_hWnd, ::GetParent(pBar->m_hWnd));
    CRect rcTop = ClientRectIn(pTop, &site);
    EXPECT_EQ(0, rcTop.top);
    EXPECT_EQ(600, rcTop.Width());
    CRect rcBar = ClientRectIn(pBar, pTop);
    EXPECT_EQ(CPoint(0, 0), rcBar.TopLeft());
    EXPECT_EQ(26, rcBar.Height()) << "a 22-pixel button inside 2-pixel borders";
    EXPECT_EQ(rcBar.Height(), rcTop.Height());
    // Buttons in a row after the gripper, the separator between the groups.
    CRect rc0 = pBar->GetControl(0)->GetRect(), rc1 = pBar->GetControl(1)->GetRect();
    CRect rc2 = pBar->GetControl(2)->GetRect();
    // The whole row follows from these numbers: the first button covers 8 to 30, the second 30 to
    // 52, then come 6 pixels of separator, and the third covers 58 to 80. Later tests that narrow
    // the bar or read pixels depend on the same positions.
    EXPECT_EQ(8, rc0.left) << "border 2 and gripper 6";
    EXPECT_EQ(CSize(22, 22), rc0.Size());
    EXPECT_EQ(rc0.right, rc1.left);
    EXPECT_EQ(rc1.right + 6, rc2.left) << "the separator's width";
    CQKVToolBar::CControlButtonExpand* pExpand = pBar->GetExpandButton();
    ASSERT_NE(nullptr, pExpand);
    EXPECT_TRUE(pExpand->IsVisible()) << "the expand button shows always by default";
    EXPECT_FALSE(pExpand->HasHiddenControls());
}

TEST_F(ToolBarFixture, LoadingFailuresAndLargerImages)
{
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Big"), qkvBarTop);
    // A control is put on the bar first so that the count of 0 after the failed load proves
    // something: the load has emptied the bar although it found no resource.
    pBar->GetControls()->Add(qkvControlTypeButton, 5);
    EXPECT_FALSE(pBar->LoadToolBar(4711));
    EXPECT_EQ(0, pBar->GetControlCount()) << "the controls go before the resource is looked for";
    EXPECT_FALSE(pBar->LoadToolBar(0));
    ASSERT_TRUE(pBar->LoadToolBar(IDR_TEST_TOOLBAR24));
    EXPECT_EQ(CSize(24, 24), pBar->GetOwnIconSize());
    // A button is its icon plus 6 pixels in both directions: 24 + 6 = 30 here, as 16 + 6 = 22 for
    // the standard bar.
    EXPECT_EQ(CSize(30, 30), pBar->GetButtonSize());
}

TEST_F(ToolBarFixture, TheSiteMayMakeTheButtonsControls)
{
    // The test keeps only a plain pointer and does not delete the control; it is handed over
    // through the request and then sits on the bar like the others.
    CQKVControlCheckBox* pMine = new CQKVControlCheckBox();
    int nMade = 0;
    // Installed before the bar is loaded, because the requests arrive while LoadToolBar creates
    // the buttons. To supply a control the site has to do three things: fill pControl, set the
    // result to 1 and return TRUE.
    site.m_onMessage = [&](UINT nMessage, WPARAM, LPARAM lParam, LRESULT& lResult) {
        QKV_MAKECONTROL_REQUEST* pRequest = (QKV_MAKECONTROL_REQUEST*)lParam;
        // The message is compared before pRequest is read. The cast above is done for whatever
        // message arrives, and for others lParam need not point to such a request; the
        // short-circuit keeps it from being dereferenced.
        if (nMessage == QKVWM_MAKECONTROL && pRequest->nID == ID_TEST_OPEN)
        {
            pRequest->pControl = pMine;
            lResult = 1;
            return TRUE;
        }
        if (nMessage == QKVWM_CONTROLMADE)
            nMade++;
        return FALSE;
    };
    CQKVToolBar* pBar = AddStandard();
    EXPECT_EQ(pMine, pBar->GetControl(1));
    EXPECT_EQ(ID_TEST_OPEN, pMine->GetID());
    EXPECT_NE(nullptr, dynamic_cast<CQKVControlButton*>(pBar->GetControl(0))) << "no answer: a plain button";
    // The notice of a finished control also comes for the one the site supplied: three plain
    // buttons and the check box make 4.
    EXPECT_EQ(4, nMade);
}

TEST_F(ToolBarFixture, WhatDoesNotFitIsHiddenAndOfferedInTheExpandPopup)
{
    CQKVToolBar* pBar = AddStandard();
    // At a width of 80 the four buttons cannot all stay. Unhindered they would cover 8 to 30, 30
    // to 52, 58 to 80 and 80 to 102, so the last is certain to go and the first has room. How many
    // go in between is left open, which is why they are counted below.
    site.SetWindowPos(NULL, 0, 0, 80, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    site.Layout();
    int nHidden = 0;
    for (int i = 0; i < 4; i++)
        nHidden += pBar->GetControl(i)->GetHideFlags() == qkvHideWrap ? 1 : 0;
    EXPECT_GE(nHidden, 1);
    EXPECT_EQ(qkvHideWrap, pBar->GetControl(3)->GetHideFlags()) << "the last ones go first";
    EXPECT_EQ(0u, pBar->GetControl(0)->GetHideFlags());
    CQKVToolBar::CControlButtonExpand* pExpand = pBar->GetExpandButton();
    ASSERT_NE(nullptr, pExpand);
    EXPECT_TRUE(pExpand->HasHiddenControls());
    CRect rcBar;
    pBar->GetClientRect(&rcBar);
    // The expand button ends at the bar's 2-pixel border, so it stays at the far end however many
    // buttons were hidden.
    EXPECT_EQ(rcBar.right - 2, pExpand->GetRect().right);

    // The expand popup lists the hidden buttons first, then "Add or Remove Buttons".
    ASSERT_TRUE(pBar->SetPopuped(pExpand->GetIndex()));
    CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(pExpand->GetCommandBar());
    ASSERT_NE(nullptr, pPopup);
    EXPECT_TRUE(pPopup->IsWindowVisible());
    ASSERT_EQ(nHidden + 1, pPopup->GetControlCount());
    // The hidden buttons keep their order in the popup, so the bar's last button is the last of
    // them. With two hidden, Print is at index 1 and the add-or-remove entry at index 2.
    EXPECT_EQ(ID_TEST_PRINT, pPopup->GetControl(nHidden - 1)->GetID());
    CQKVControl* pAddRemove = pPopup->GetControl(nHidden);
    EXPECT_EQ(QKV_ID_ADDORREMOVE, pAddRemove->GetID());
    EXPECT_STREQ(_T("Add or Remove Buttons"), pAddRemove->GetCaption());
    pCommandBars->ClosePopups();
    // Closing takes the popup's window away, but the object is still called here: the control's
    // popup bar has to outlive its window.
    EXPECT_FALSE(pPopup->GetSafeHwnd());
    EXPECT_EQ(0, pBar->GetTrackingMode());

    // Widening brings everything back.
    site.SetWindowPos(NULL, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    site.Layout();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(0u, pBar->GetControl(i)->GetHideFlags()) << i;
}

// The expand popup of a bar that shares its dock row offers what did not fit of every bar of the row, in
// the row's order, and one add-or-remove entry per bar of the row; a bar of another row has no part in it.
TEST_F(ToolBarFixture, TheExpandPopupCoversEveryBarOfItsDockRow)
{
    CQKVToolBar* pFirst = AddStandard();
    // The ampersand in the title is deliberate test data: it shows further down whether titles are
    // escaped when they become menu captions.
    CQKVToolBar* pSecond = site.AddCaptionBar(_T("R&D"), qkvBarTop, {_T("One"), _T("Two"), _T("Three")});
    CQKVToolBar* pOther = site.AddCaptionBar(_T("Other"), qkvBarTop, {_T("Four")});
    CRect rcFirst, rc;
    pFirst->GetWindowRect(&rcFirst);
    pSecond->GetWindowRect(&rc);
    // Moves the second bar's rectangle, in screen coordinates, to start 10 pixels right of the
    // first bar and 2 pixels below its top. Docking has to pull it into the first bar's row in
    // spite of the 2 pixels; the assertion after the layout makes sure of it before anything else
    // is tested.
    rc.OffsetRect(rcFirst.right + 10 - rc.left, rcFirst.top + 2 - rc.top);
    ASSERT_TRUE(pCommandBars->DockCommandBar(pSecond, rc, pCommandBars->GetDockBar(qkvBarTop)));
    site.Layout();
    ASSERT_EQ(ClientRectIn(pFirst, &site).top, ClientRectIn(pSecond, &site).top) << "one dock row";
    ASSERT_NE(ClientRectIn(pFirst, &site).top, ClientRectIn(pOther, &site).top) << "a row of its own";

    // What did not fit, as a layout marks it; a button the user took off is not offered.
    pFirst->GetControl(3)->SetHideFlags(qkvHideWrap);
    // Carries both flags: it did not fit, but the user has also removed it. The customise flag
    // must win, so this button is missing from the lists below.
    pFirst->GetControl(1)->SetHideFlags(qkvHideWrap | qkvHideCustomize);
    pSecond->GetControl(2)->SetHideFlags(qkvHideWrap);
    // The group flag is set on the original so that the check on the popup's entry shows that it
    // was dropped there along with the hide flags.
    pSecond->GetControl(2)->SetBeginGroup(TRUE);
    pOther->GetControl(0)->SetHideFlags(qkvHideWrap);
    // The question is asked from both bars of the row and the answer must be the same: Print of
    // the first bar, then Three of the second. Of the four controls flagged above, the removed one
    // and the one in the other row stay out.
    for (CQKVToolBar* pAsker : {pFirst, pSecond})
    {
        SCOPED_TRACE(pAsker->GetTitle());
        CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
        pCommandBars->AddHiddenControls(pAsker, pPopup);
        ASSERT_EQ(2, pPopup->GetControlCount());
        EXPECT_EQ(ID_TEST_PRINT, pPopup->GetControl(0)->GetID());
        EXPECT_STREQ(_T("Three"), pPopup->GetControl(1)->GetCaption());
        for (int i = 0; i < 2; i++)
        {
            EXPECT_EQ(0u, pPopup->GetControl(i)->GetHideFlags()) << i;
            EXPECT_FALSE(pPopup->GetControl(i)->GetBeginGroup()) << i;
        }
        // CreatePopupBar hands the test a reference, so each popup made in these loops has to be
        // given back with one InternalRelease.
        pPopup->InternalRelease();
    }

    // Without customising there are two entries, one per bar of the row, and both are disabled.
    // With it they are enabled and a Customize entry follows in a group of its own, which makes
    // three.
    for (BOOL bCustomize : {FALSE, TRUE})
    {
        SCOPED_TRACE(bCustomize ? "customising" : "no customising");
        pCommandBars->SetCustomizeAvail(bCustomize);
        CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
        pCommandBars->FillAddOrRemovePopup(pSecond, pPopup);
        ASSERT_EQ(bCustomize ? 3 : 2, pPopup->GetControlCount());
        // In a menu caption a single ampersand marks the next letter as the access key. Doubling
        // it makes the caption show the title's own ampersand.
        const LPCTSTR titles[] = {_T("Standard"), _T("R&&D")};
        for (int i = 0; i < 2; i++)
        {
            CQKVControlPopup* pEntry = dynamic_cast<CQKVControlPopup*>(pPopup->GetControl(i));
            ASSERT_NE(nullptr, pEntry) << i;
            EXPECT_STREQ(titles[i], pEntry->GetCaption()) << i;
            EXPECT_EQ(bCustomize, pEntry->GetEnabled()) << i;
            ASSERT_NE(nullptr, pEntry->GetCommandBar());
            EXPECT_GT(pEntry->GetCommandBar()->GetControlCount(), 0) << "the bar's button list";
        }
        if (bCustomize)
        {
            EXPECT_EQ(QKV_ID_CUSTOMIZE, pPopup->GetControl(2)->GetID());
            EXPECT_TRUE(pPopup->GetControl(2)->GetBeginGroup());
        }
        pPopup->InternalRelease();
    }
}

TEST_F(ToolBarFixture, AddOrRemoveListTogglesButtonsAndResetAsks)
{
    CQKVToolBar* pBar = AddStandard();
    pCommandBars->SetCustomizeAvail(TRUE);
    CQKVPopupBar* pList = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pBar->FillAddOrRemoveButtons(pList);
    ASSERT_EQ(5, pList->GetControlCount()) << "four buttons and Reset Toolbar";
    // The list follows the order of the bar, so entry 1 stands for the bar's control 1, the button
    // examined after the entry has been executed.
    CQKVToolBar::CControlButtonCustomize* pEntry = dynamic_cast<CQKVToolBar::CControlButtonCustomize*>(pList->GetControl(1));
    ASSERT_NE(nullptr, pEntry);
    EXPECT_TRUE(pEntry->GetChecked());
    EXPECT_TRUE(pEntry->GetEnabled());
    CRect rcBefore;
    pBar->GetWindowRect(&rcBefore);
    // Executing the entry toggles its button. The check mark means the button is on the bar, so it
    // goes off as the customise flag is set, and the bar counts as customised from then on.
    pEntry->OnExecute();
    EXPECT_TRUE(pBar->GetControl(1)->GetHideFlags() & qkvHideCustomize);
    EXPECT_FALSE(pEntry->GetChecked());
    EXPECT_TRUE(pBar->IsCustomized());
    CRect rcAfter;
    pBar->GetWindowRect(&rcAfter);
    // The width changes without a layout call from the test: the entry itself has to make the bar
    // lay out again. The loss is exactly one 22-pixel button.
    EXPECT_EQ(rcBefore.Width() - 22, rcAfter.Width()) << "the bar shrinks by the button";
    CQKVControl* pReset = pList->GetControl(4);
    EXPECT_EQ(QKV_ID_RESETTOOLBAR, pReset->GetID());
    EXPECT_STREQ(_T("Reset Toolbar"), pReset->GetCaption());
    EXPECT_TRUE(pReset->GetBeginGroup());

    // Reset without asking brings the original buttons back and tells the site.
    pBar->Reset(FALSE);
    EXPECT_EQ(0u, pBar->GetControl(1)->GetHideFlags());
    EXPECT_FALSE(pBar->IsCustomized());
    EXPECT_EQ(1, site.Count(QKVWM_BARRESET));
    pList->InternalRelease();
}

TEST_F(ToolBarFixture, HidingAndShowingTellsTheSiteAndRelaysTheFrame)
{
    CQKVToolBar* pBar = AddStandard();
    CQKVDockBar* pTop = pCommandBars->GetDockBar(qkvBarTop);
    // No layout is called in this test after the bar has been hidden or shown. The dock bar
    // heights below, 0 and then 26, can only be right if the visibility change lays out the frame
    // by itself.
    pBar->SetVisible(FALSE);
    EXPECT_FALSE(pBar->IsWindowVisible());
    const cbtest::SiteMessage* pShown = site.Last(QKVWM_BARSHOWNORHIDDEN);
    ASSERT_NE(nullptr, pShown);
    EXPECT_EQ((WPARAM)pBar, pShown->wParam);
    // The notice carries the bar in wParam and its new state in lParam, 0 standing for hidden.
    EXPECT_EQ(0, (int)pShown->lParam);
    EXPECT_TRUE(pCommandBars->GetCommandBarsOptions()->bDirtyState);
    EXPECT_EQ(0, ClientRectIn(pTop, &site).Height()) << "the empty dock bar takes no room";
    pCommandBars->ToggleVisible(0);
    EXPECT_TRUE(pBar->IsWindowVisible());
    EXPECT_EQ(26, ClientRectIn(pTop, &site).Height());
}

TEST_F(ToolBarFixture, DrawnThroughPrintClientWithTheDefaultLook)
{
    CQKVToolBar* pBar = AddStandard();
    cbtest::BarPicture picture(pBar);
    COLORREF clrFace = cbtest::PmColor(COLOR_3DFACE);
    // The raised bar edge and the face.
    EXPECT_EQ(cbtest::PmColor(COLOR_3DHIGHLIGHT), picture.Pixel(0, 10));
    EXPECT_EQ(cbtest::PmColor(COLOR_3DSHADOW), picture.Pixel(picture.cx - 1, 10));
    EXPECT_EQ(clrFace, picture.Pixel(1, 1));
    // The gripper ridge at x 3..5.
    EXPECT_EQ(cbtest::PmColor(COLOR_3DHIGHLIGHT), picture.Pixel(3, 10));
    EXPECT_EQ(cbtest::PmColor(COLOR_3DSHADOW), picture.Pixel(5, 10));
    // Each button shows its own image, centred.
    const COLORREF colors[4] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200), RGB(200, 160, 0)};
    for (int i = 0; i < 4; i++)
    {
        // The centre is 11 pixels into the 22-pixel button. A centred 16-pixel image covers the
        // offsets 3 to 18, so this point falls on the image, which identifies the button by its
        // colour.
        CPoint c = pBar->GetControl(i)->GetRect().CenterPoint();
        EXPECT_EQ(colors[i], picture.Pixel(c.x, c.y)) << i;
        EXPECT_EQ(clrFace, picture.Pixel(pBar->GetControl(i)->GetRect().left + 1, c.y)) << "the key colour is left out";
    }
    // The etched separator before the third button.
    int xGroove = pBar->GetControl(2)->GetRect().left - 4;
    EXPECT_EQ(cbtest::PmColor(COLOR_3DSHADOW), picture.Pixel(xGroove, 10));
    EXPECT_EQ(cbtest::PmColor(COLOR_3DHIGHLIGHT), picture.Pixel(xGroove + 1, 10));

    // A hot button is raised.
    CQKVControl* pHot = pBar->GetControl(1);
    pHot->SetSelected(1);
    // The bar is drawn into a new picture, as the one above shows it before the selection.
    cbtest::BarPicture hot(pBar);
    CRect rcHot = pHot->GetRect();
    EXPECT_EQ(cbtest::PmColor(COLOR_3DHIGHLIGHT), hot.Pixel(rcHot.left, rcHot.top + 5));
    // The right side of a rectangle is exclusive, so the button's last column is right - 1. Five
    // pixels down keeps the sample clear of the corners, where two edges meet.
    EXPECT_EQ(cbtest::PmColor(COLOR_3DSHADOW), hot.Pixel(rcHot.right - 1, rcHot.top + 5));
}

TEST_F(ToolBarFixture, MenuBarTakesTheSiteMenuAndGivesItBack)
{
    // The window gets a different menu from the one the bar loads. Only so can the handle checks
    // below tell the saved frame menu from the bar's own menu.
    HMENU hMenu = ::LoadMenu(::GetModuleHandle(NULL), MAKEINTRESOURCE(IDR_TEST_MENU_SECOND));
    ::SetMenu(site.m_hWnd, hMenu);
    CQKVMenuBar* pMenuBar = pCommandBars->SetMenu(_T("Menu Bar"), IDR_TEST_MENU);
    ASSERT_NE(nullptr, pMenuBar);
    EXPECT_EQ(pMenuBar, pCommandBars->GetMenuBar());
    EXPECT_EQ(1u, pMenuBar->GetBarID());
    EXPECT_EQ((DWORD)0x5F, pMenuBar->GetFlags());
    EXPECT_EQ(qkvBarTypeMenuBar, pMenuBar->GetType());
    // Taking over means that the window loses its menu, or it would show the old menu above the
    // bar; the handle is kept in the bar to be put back later.
    EXPECT_EQ(NULL, ::GetMenu(site.m_hWnd));
    EXPECT_EQ(hMenu, pMenuBar->GetSavedFrameMenu());
    EXPECT_EQ((UINT)IDR_TEST_MENU, pCommandBars->GetDefaultMenuId());
    EXPECT_NE(nullptr, pMenuBar->GetControls()->GetOriginalControls());
    EXPECT_EQ(4, pMenuBar->GetControlCount());
    EXPECT_EQ(nullptr, pMenuBar->GetExpandButton()) << "the menu bar has no expand button";
    EXPECT_TRUE(pMenuBar->GetImageManager()->HasImage(SC_CLOSE, 16)) << "the MDI button icons";
    // A menu resource that cannot be found gives a null result and leaves the existing menu bar in
    // place: the checks that follow go on using pMenuBar.
    EXPECT_EQ(nullptr, pCommandBars->SetMenu(_T("Bad"), 4711));

    // The menu captions on the bar: centred, measured with room for an arrow they do not draw.
    site.Layout();
    CQKVControl* pFile = pMenuBar->GetControl(0);
    EXPECT_TRUE(pFile->IsCaptionVisible());
    // The expected height is asked of the paint manager instead of being written as a number,
    // because it follows the font in use.
    EXPECT_EQ(pMenuBar->GetPaintManager()->GetTextHeight(), pFile->GetRect().Height()) << "caption height + 6";
    // Removing the bar ends its life, so pMenuBar must not be used after this; the remaining
    // checks go through the window and the command bars.
    pCommandBars->Remove(pMenuBar);
    EXPECT_EQ(hMenu, ::GetMenu(site.m_hWnd)) << "destroying the bar gives the menu back";
    EXPECT_EQ(nullptr, pCommandBars->GetMenuBar());
}

TEST_F(ToolBarFixture, FloatingBarsHaveACaptionWithCloseAndExpandButtons)
{
    CQKVToolBar* pBar = AddStandard();
    // Floating turns the bar from a child of a dock bar into a popup window of its own, which is
    // why the dock bar is null and the window style changes.
    ASSERT_TRUE(pBar->SetPosition(qkvBarFloating));
    EXPECT_EQ(qkvBarFloating, pBar->GetPosition());
    EXPECT_EQ(nullptr, pBar->GetDockBar());
    EXPECT_TRUE(pBar->GetStyle() & WS_POPUP);
    // Lays the floating bar out at once. The caption buttons are fetched and measured afterwards,
    // so they reflect the floating state and not the docked one.
    pBar->OnRecalcLayout();
    CQKVToolBar::CControlButtonHide* pHide = pBar->GetHideButton();
    CQKVToolBar::CControlButtonExpand* pExpand = pBar->GetExpandButton();
    ASSERT_NE(nullptr, pHide);
    ASSERT_NE(nullptr, pExpand);
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    // A floating bar has a border of 3 pixels where a docked one has 2, which gives both the 3 at
    // the right and the 3 at the top.
    EXPECT_EQ(rcClient.right - 3, pHide->GetRect().right) << "the close button at the right of the caption";
    EXPECT_EQ(pHide->GetRect().left, pExpand->GetRect().right) << "the expand button left of it";
    EXPECT_EQ(3, pHide->GetRect().top);
    EXPECT_GT(pBar->GetControl(0)->GetRect().top, pHide->GetRect().bottom) << "buttons below the caption";
    cbtest::BarPicture picture(pBar);
    // The point is past the 3-pixel border on both axes and far from the two buttons at the right
    // end.
    EXPECT_EQ(cbtest::PmColor(COLOR_ACTIVECAPTION), picture.Pixel(10, 5)) << "the caption strip";
    // The caption's close button hides the bar and does not destroy it; the same object is docked
    // again below.
    pHide->OnExecute();
    EXPECT_FALSE(pBar->IsVisible());
    EXPECT_FALSE(pBar->IsWindowVisible());
    // Docking again makes it a child window of a dock bar.
    ASSERT_TRUE(pBar->SetPosition(qkvBarLeft));
    EXPECT_TRUE(pBar->GetStyle() & WS_CHILD);
    EXPECT_EQ(pCommandBars->GetDockBar(qkvBarLeft), pBar->GetDockBar());
}

namespace
{
// The tip a bar gives for a point: the result and the text.
struct Tip
{
    INT_PTR nHit;
    CString strText;
};
// Asks the bar for the tip at the centre of a control, in the bar's client coordinates. The hit
// test returns the tool's id or -1 and may leave an allocated text, which the caller has to free.
// LPSTR_TEXTCALLBACK is a marker value and not a string, so it must be neither copied nor freed.
Tip TipAt(CQKVCommandBar* pBar, CQKVControl* pControl)
{
    TOOLINFO ti = {};
    ti.cbSize = sizeof(ti);
    Tip tip = {pBar->OnToolHitTest(pControl->GetRect().CenterPoint(), &ti), CString()};
    if (ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACK)
    {
        tip.strText = ti.lpszText;
        free(ti.lpszText);
    }
    return tip;
}
} // namespace

TEST_F(ToolBarFixture, TipsCarryTheShortcutAndAreWithheldWhileTheBarsAreBusy)
{
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    pCommandBars->GetShortcutManager()->SetAccelerators(IDR_TEST_ACCEL);
    // The text is asked of the shortcut manager and used to build the expected tip, so the test
    // does not depend on how the key combination is spelled. Were it empty, the case with the
    // shortcut would prove nothing.
    const CString strCtrlN = pCommandBars->GetShortcutManager()->FindShortcutText(ID_TEST_NEW);
    ASSERT_FALSE(strCtrlN.IsEmpty());
    CQKVToolBar* pBar = site.AddCaptionBar(_T("Tips"), qkvBarTop, {_T("New"), _T("Blank"), _T("Menu")});
    CQKVControl* pNew = pBar->GetControl(0);
    pNew->SetID(ID_TEST_NEW);
    pNew->SetTooltip(_T("New file"));
    pBar->GetControl(1)->SetTooltip(_T("No command"));   // id 0: no tool
    // One row per reason for a tip to change or to be withheld. A control's own shortcut text is
    // preferred to the accelerator's, giving \"New file (Alt+Q)\". A text with markup is passed on
    // without a shortcut. A withheld tip means a hit of -1 and no text.
    struct Case
    {
        const char* name;
        BOOL bScreenTips, bAccelTips;
        LPCTSTR lpszTip, lpszShortcut;
        BOOL bLocked;
        INT_PTR nHit;
        LPCTSTR lpszText;   // NULL: the tip and strCtrlN
    } cases[] = {
        {"plain", TRUE, FALSE, _T("New file"), _T(""), FALSE, ID_TEST_NEW, _T("New file")},
        {"with the shortcut", TRUE, TRUE, _T("New file"), _T(""), FALSE, ID_TEST_NEW, NULL},
        {"own shortcut text", TRUE, TRUE, _T("New file"), _T("Alt+Q"), FALSE, ID_TEST_NEW, _T("New file (Alt+Q)")},
        {"markup", TRUE, TRUE, _T("<b>New</b>"), _T(""), FALSE, ID_TEST_NEW, _T("<b>New</b>")},
        {"no tip text", TRUE, TRUE, _T(""), _T(""), FALSE, -1, _T("")},
        {"screen tips off", FALSE, TRUE, _T("New file"), _T(""), FALSE, -1, _T("")},
        {"mouse locked", TRUE, TRUE, _T("New file"), _T(""), TRUE, -1, _T("")},
    };
    for (const Case& c : cases)
    {
        pOptions->bToolBarScreenTips = c.bScreenTips;
        pOptions->bToolBarAccelTips = c.bAccelTips;
        pNew->SetTooltip(c.lpszTip);
        pNew->SetShortcutText(c.lpszShortcut);
        // The lock is held just for the one hit test and undone right after it, before the checks,
        // so the next row starts with the mouse free.
        if (c.bLocked)
            QKVGetThreadMouseManager()->LockMouseMove();
        Tip tip = TipAt(pBar, pNew);
        if (c.bLocked)
            QKVGetThreadMouseManager()->UnlockMouseMove();
        EXPECT_EQ(c.nHit, tip.nHit) << c.name;
        // The null text in the table stands for a string known only at run time: the tip, an
        // opening bracket, strCtrlN and a closing bracket. Wrapping the literal in CString gives
        // both branches of the conditional the same type.
        EXPECT_EQ(c.lpszText ? CString(c.lpszText) : _T("New file (") + strCtrlN + _T(")"), tip.strText) << c.name;
    }
    pNew->SetTooltip(_T("New file"));
    pNew->SetShortcutText(_T(""));
    EXPECT_EQ(-1, TipAt(pBar, pBar->GetControl(1)).nHit) << "a control without an id has no tool";

    // While a popup of the bar is open, no tips.
    CQKVControl* pMenu = pBar->GetControls()->Add(qkvControlTypePopup, ID_TEST_OPEN);
    pMenu->SetTooltip(_T("Open"));
    pMenu->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, ID_TEST_SAVE)->SetCaption(_T("Save"));
    site.Layout();
    // Proves first that this control does give a tip while its popup is closed. Without that, the
    // -1 after opening could have some other cause.
    ASSERT_EQ(ID_TEST_OPEN, TipAt(pBar, pMenu).nHit);
    pBar->SetTrackingMode(TRUE, FALSE, TRUE);
    ASSERT_TRUE(pBar->SetPopuped(pMenu->GetIndex()));
    EXPECT_EQ(-1, TipAt(pBar, pMenu).nHit);
    pCommandBars->ClosePopups();

    // In a popup a control shows a tip only with the option or its own flag.
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    CQKVControl* pItem = pPopup->GetControls()->Add(qkvControlTypeButton, ID_TEST_PRINT);
    pItem->SetCaption(_T("Print"));
    pItem->SetTooltip(_T("Print it"));
    ASSERT_TRUE(pPopup->PopupAt(300, 200));
    // Either the option or the control's flag is enough by itself; with neither the popup stays
    // silent. SetFlags replaces the flags, so passing 0 also removes the flag of an earlier row.
    struct PopupCase
    {
        BOOL bOption, bFlag;
        INT_PTR nHit;
    } popupCases[] = {{FALSE, FALSE, -1}, {TRUE, FALSE, ID_TEST_PRINT}, {FALSE, TRUE, ID_TEST_PRINT}};
    for (const PopupCase& c : popupCases)
    {
        pOptions->bShowPopupBarToolTips = c.bOption;
        pItem->SetFlags(c.bFlag ? qkvControlFlagShowTipOnPopup : 0);
        EXPECT_EQ(c.nHit, TipAt(pPopup, pItem).nHit) << c.bOption << c.bFlag;
    }
    // Puts the option back to the value the first row used.
    pOptions->bShowPopupBarToolTips = FALSE;
    pCommandBars->ClosePopups();
    pPopup->InternalRelease();
}

TEST_F(ToolBarFixture, TheSelectedControlGivesTheStatusTextAndTheHelpId)
{
    // Must come before the controls are added: from here on they get an action, and the lines
    // below call GetAction() without checking for null.
    pCommandBars->EnableActions(TRUE);
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Help"), qkvBarTop);
    CQKVControls* pControls = pBar->GetControls();
    CQKVControl* pOwnHelp = pControls->Add(qkvControlTypeButton, ID_TEST_NEW);
    // The four controls walk through the order in which a help id is chosen. The control's own id
    // wins (77 over the action's 66), then the action's help id (88), then the action's command id
    // (4242, although the control's id is ID_TEST_SAVE), and without an action the control's id
    // (4300).
    pOwnHelp->SetHelpId(77);
    pOwnHelp->GetAction()->SetHelpId(66);
    pOwnHelp->SetDescription(_T("Makes a new one"));
    CQKVControl* pActionHelp = pControls->Add(qkvControlTypeButton, ID_TEST_OPEN);
    pActionHelp->GetAction()->SetHelpId(88);
    CQKVControl* pActionId = pControls->Add(qkvControlTypeButton, ID_TEST_SAVE);
    pActionId->SetAction(pCommandBars->GetActions()->Add(4242));
    CQKVControl* pNoAction = pControls->Add(qkvControlTypeButton, 4300);
    pNoAction->SetAction(NULL);
    // The captions give the buttons something to show and measure before the layout; their centres
    // are used as hit points below.
    for (int i = 0; i < pBar->GetControlCount(); i++)
        pBar->GetControl(i)->SetCaption(_T("Item"));
    site.Layout();

    struct Case
    {
        CQKVControl* pControl;
        int nHelpId;
        LPCTSTR lpszStatus;   // NULL: the idle prompt
    } cases[] = {{pOwnHelp, 77, _T("Makes a new one")}, {pActionHelp, 88, NULL}, {pActionId, 4242, NULL},
                 {pNoAction, 4300, NULL}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nHelpId);
        // For the rows without status text the description is emptied on the control and on its
        // action, so that neither can supply one.
        c.pControl->SetDescription(c.lpszStatus ? c.lpszStatus : _T(""));
        if (!c.lpszStatus && c.pControl->GetAction())
            c.pControl->GetAction()->SetDescription(_T(""));
        // The old selection is ended before the record is cleared, so its messages are not counted
        // with those of the selection under test.
        pBar->SetSelected(-1);
        site.m_messages.clear();
        pBar->SetSelected(c.pControl->GetIndex());
        EXPECT_EQ(c.nHelpId, pCommandBars->GetHelpId());
        CPoint pt = c.pControl->GetRect().CenterPoint();
        // 0x10000 is the base MFC adds to command ids to form help contexts. The first control
        // therefore answers 0x10000 + 77 = 0x1004D.
        EXPECT_EQ(0x10000 + c.nHelpId, pBar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
        if (c.lpszStatus)
        {
            ASSERT_EQ(1, site.Count(WM_SETMESSAGESTRING));
            EXPECT_EQ(CString(c.lpszStatus), site.Last(WM_SETMESSAGESTRING)->strText);
        }
        else
        {
            EXPECT_EQ(0, site.Count(WM_SETMESSAGESTRING));
            ASSERT_EQ(1, site.Count(WM_POPMESSAGESTRING)) << "the old text goes, the idle prompt comes back";
            EXPECT_EQ((WPARAM)0xE001, site.Last(WM_POPMESSAGESTRING)->wParam);
        }
    }
    // Deselecting pops the prompt and forgets the help id; with the option off nothing is said.
    site.m_messages.clear();
    pBar->SetSelected(-1);
    EXPECT_EQ(0, pCommandBars->GetHelpId());
    EXPECT_EQ(1, site.Count(WM_POPMESSAGESTRING));
    pCommandBars->GetCommandBarsOptions()->bUseStatusText = FALSE;
    pBar->SetSelected(pOwnHelp->GetIndex());
    pBar->SetSelected(-1);
    EXPECT_EQ(0, site.Count(WM_SETMESSAGESTRING));
    // The record has not been cleared since the option was turned off, so this is still the one
    // message from the deselection before. Selecting and deselecting with the option off have
    // added none.
    EXPECT_EQ(1, site.Count(WM_POPMESSAGESTRING));
    pCommandBars->GetCommandBarsOptions()->bUseStatusText = TRUE;

    // Off every control the help hit test names the bar's dialog id, or nothing.
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    // Two pixels in from the right end is past the last control. The assertion after it makes sure
    // that the point really misses them, since the checks below are about empty ground.
    CPoint ptEmpty(rcClient.right - 2, rcClient.CenterPoint().y);
    ASSERT_EQ(nullptr, pControls->HitTest(ptEmpty));
    pBar->SetDlgCtrlID(0xE81A);
    // 0x50000 is the MFC base for help on controls and windows, so the answer is 0x5E81A. With a
    // dialog id of 0 the base is not added either and the answer is plain 0.
    EXPECT_EQ(0x50000 + 0xE81A, pBar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(ptEmpty.x, ptEmpty.y)));
    pBar->SetDlgCtrlID(0);
    EXPECT_EQ(0, pBar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(ptEmpty.x, ptEmpty.y)));
}

namespace
{
// A message-only window that runs a check when the loop under test dispatches WM_APP to it.
std::function<void()> s_onProbe;
// The press loop runs inside a SendMessage call, so the test cannot look at the button itself
// meanwhile. A WM_APP posted to this window is dispatched by that loop in its turn and runs the
// check in the middle of the script. With no check installed the message gets the default
// handling.
LRESULT CALLBACK ProbeProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_APP && s_onProbe)
    {
        s_onProbe();
        return 0;
    }
    return ::DefWindowProc(hWnd, nMessage, wParam, lParam);
}
} // namespace

TEST_F(ToolBarFixture, PressingAButtonExecutesOnAReleaseOverItAndRepeatsWhileHeld)
{
    CQKVToolBar* pBar = site.AddCaptionBar(_T("Press"), qkvBarTop, {_T("Press me")});
    CQKVControl* pButton = pBar->GetControl(0);
    pButton->SetID(ID_TEST_NEW);
    pButton->SetFlags(qkvControlFlagManualUpdate);   // the site has no handler that would keep it enabled
    HWND hProbe = ::CreateWindowEx(0, _T("STATIC"), _T(""), 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    ASSERT_NE(nullptr, hProbe);
    ::SetWindowLongPtr(hProbe, GWLP_WNDPROC, (LONG_PTR)&ProbeProc);
    std::string strSelected;   // the button's selection at each probe
    // Each probe adds one digit, so the string records the selection in the order of the script:
    // \"01\" means off at the first probe and on at the second.
    s_onProbe = [&] { strSelected += pButton->GetSelected() ? '1' : '0'; };
    std::vector<int> pressedAtExecute;
    site.m_onMessage = [&](UINT nMessage, WPARAM, LPARAM, LRESULT&) {
        // The pressed state is sampled while the command's event is under way, because it is back
        // to 0 by the time the press returns.
        if (nMessage == QKVWM_CONTROLEVENT)
            pressedAtExecute.push_back(pButton->GetPressed());
        return FALSE;
    };

    // The script runs inside the press loop: i/o a mouse move onto / off the button, t a repeat tick,
    // p a probe of the selection, u the release.
    struct Case
    {
        const char* script;
        int nInterval;
        int nExecuted;
        const char* selected;
    } cases[] = {
        {"ipu", 0, 1, "1"}, {"opu", 0, 0, "0"}, {"opipu", 0, 1, "01"}, {"ttu", 200, 3, ""}, {"otpitpu", 200, 2, "01"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        pButton->SetExecuteOnPressInterval(c.nInterval);
        CRect rc = pButton->GetRect();
        CPoint ptIn = rc.CenterPoint(), ptOut(rc.right + 30, rc.bottom + 30);
        CPoint ptScreen = ptIn;
        // The real cursor is put over the button too, and the messages this causes are handled
        // before the script is posted. Otherwise a genuine mouse move could mix with the scripted
        // ones and change the selection.
        pBar->ClientToScreen(&ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        cbtest::Pump(50);
        // The whole script is queued before the button goes down, so the loop finds its messages
        // waiting, and the ticks need not wait for the 200 milliseconds.
        for (const char* p = c.script; *p; p++)
        {
            // Only 'o' uses the outside point; the release carries the inside one in every script.
            // That \"opu\" still runs nothing shows that the last move decides, not the
            // coordinates of the release.
            CPoint pt = *p == 'o' ? ptOut : ptIn;
            switch (*p)
            {
            case 'i':
            case 'o': pBar->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); break;
            case 't': pBar->PostMessage(WM_TIMER, QKV_TID_EXECUTEONPRESS, 0); break;
            case 'p': ::PostMessage(hProbe, WM_APP, 0, 0); break;
            case 'u': pBar->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)); break;
            }
        }
        int nBefore = site.CommandCount(ID_TEST_NEW);
        strSelected.clear();
        pressedAtExecute.clear();
        // Sent, not posted: the call returns when the press loop has ended, so the results can be
        // checked directly after it.
        pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptIn.x, ptIn.y));
        EXPECT_EQ(c.nExecuted, site.CommandCount(ID_TEST_NEW) - nBefore);
        EXPECT_EQ(c.selected, strSelected);
        if (c.nInterval == 0 && c.nExecuted)
        {
            EXPECT_EQ(std::vector<int>{2}, pressedAtExecute) << "the button shows pressed while its command runs";
        }
        // However the press ended, the button has to be left neither pressed nor selected, and the
        // mouse capture has to be released.
        EXPECT_EQ(0, pButton->GetPressed());
        EXPECT_EQ(0, pButton->GetSelected());
        EXPECT_EQ(nullptr, ::GetCapture());
    }
    // The check captures this test's locals by reference while s_onProbe is static, so it has to
    // be emptied before they go out of scope.
    s_onProbe = nullptr;
    ::DestroyWindow(hProbe);
}

TEST_F(ToolBarFixture, ResizingAControlInCustomiseModeKeepsItsMinimumAndEscapeKeepsItsWidth)
{
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Resize"), qkvBarTop);
    CQKVControl* pEdit = pBar->GetControls()->Add(qkvControlTypeEdit, 3300);
    pEdit->SetWidth(120);
    site.Layout();
    // The minimum must lie clearly under the starting width of 120, or the row that drags below it
    // could not be told from the one that leaves the width alone.
    const int nMin = pEdit->GetCustomizeMinWidth();
    ASSERT_LT(nMin, 100);
    // The starting width is 120 in each row: 120 + 30 = 150, 120 - 300 = -180 which is raised to
    // the minimum, and after Escape the 120 again despite the 30 pixels moved.
    struct Case
    {
        const char* name;
        int dx;
        UINT nEndMessage;
        WPARAM wEnd;
        int nWidth;   // -1: the minimum
    } cases[] = {
        {"wider", 30, WM_LBUTTONUP, 0, 150},
        {"below the minimum", -300, WM_LBUTTONUP, 0, -1},
        {"escape", 30, WM_KEYDOWN, VK_ESCAPE, 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pEdit->SetWidth(120);
        pBar->OnRecalcLayout();
        CRect rc = pEdit->GetRect();
        ASSERT_EQ(120, rc.Width());
        // The last column inside the control, since the right side is exclusive. A press here
        // counts as the edge, while the one at the centre is refused and starts no resizing.
        CPoint ptPress(rc.right - 1, rc.CenterPoint().y);
        EXPECT_FALSE(pEdit->CustomizeStartResize(CPoint(rc.CenterPoint()))) << "only at an edge";
        CPoint ptTo(ptPress.x + c.dx, ptPress.y);
        pBar->ClientToScreen(&ptTo);
        ::SetCursorPos(ptTo.x, ptTo.y);
        pBar->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, 0);
        // Queued ahead because CustomizeStartResize does not return before the drag is over; the
        // release or the Escape key must already be waiting to end it.
        pBar->PostMessage(c.nEndMessage, c.wEnd, 0);
        EXPECT_TRUE(pEdit->CustomizeStartResize(ptPress));
        EXPECT_EQ(c.nWidth == -1 ? nMin : c.nWidth, pEdit->GetWidth());
        EXPECT_EQ(nullptr, ::GetCapture());
    }
}

namespace
{
// Lays a bar's controls out through the collection, committing the rectangles.
CSize LayOut(CQKVCommandBar* pBar, int nLength, DWORD dwMode)
{
    CClientDC dc(pBar);
    CQKVFontDC font(&dc, pBar->GetPaintManager()->GetCommandBarFont(pBar));
    return pBar->GetControls()->CalcDynamicSize(&dc, nLength, dwMode | QKV_LM_COMMIT, CRect(2, 3, 2, 3));
}
} // namespace

TEST_F(ToolBarFixture, TheLayoutWrapsAtTheOverflowingGroupAndSharesTheFreeLength)
{
    // Nothing to show: the room of one empty button inside the borders.
    CQKVToolBar* pEmpty = site.AddCaptionBar(_T("Empty"), qkvBarTop, {});
    EXPECT_EQ(CSize(2 + 23 + 2, 3 + 22 + 3), LayOut(pEmpty, 600, QKV_LM_HORZDOCK));

    CQKVToolBar* pBar = site.AddCaptionBar(_T("Layout"), qkvBarTop, {_T("One"), _T("Two"), _T("Three"), _T("Four")});
    CQKVControl* pControls[4];
    for (int i = 0; i < 4; i++)
        pControls[i] = pBar->GetControl(i);
    pControls[2]->SetBeginGroup(TRUE);
    // A length of 2000 is far more than four short captions need, so this gives the undisturbed
    // positions from which the tight lengths below are worked out.
    LayOut(pBar, 2000, QKV_LM_HORZDOCK);
    const CRect rcOne = pControls[0]->GetRect(), rcFour = pControls[3]->GetRect();
    ASSERT_EQ(rcOne.top, rcFour.top) << "all on one row";

    // Four overflows by a pixel: the row breaks where its group (Three, Four) starts.
    LayOut(pBar, rcFour.right + 2 - 1, QKV_LM_HORZDOCK);
    EXPECT_EQ(rcOne.top, pControls[1]->GetRect().top);
    // A left side of 2 is the border alone, so Three is the first control of the new row.
    EXPECT_EQ(2, pControls[2]->GetRect().left);
    EXPECT_GT(pControls[2]->GetRect().top, rcOne.top);
    EXPECT_EQ(pControls[2]->GetRect().top, pControls[3]->GetRect().top);

    // Hiding instead of wrapping: everything from the overflow on is hidden, up to a control that starts a
    // row of its own.
    LayOut(pBar, rcFour.right + 2 - 1, QKV_LM_HORZDOCK | QKV_LM_HIDEWRAP);
    EXPECT_EQ(0u, pControls[2]->GetHideFlags() & qkvHideWrap) << "Three still fits";
    EXPECT_NE(0u, pControls[3]->GetHideFlags() & qkvHideWrap);
    pControls[3]->SetFlags(qkvControlFlagNewRow);
    // Now the length is a pixel short of what Two needs, so the overflow begins earlier and takes
    // Three along. Four stays visible because its flag starts a new row with room of its own.
    LayOut(pBar, pControls[1]->GetRect().right + 2 - 1, QKV_LM_HORZDOCK | QKV_LM_HIDEWRAP);
    EXPECT_NE(0u, pControls[2]->GetHideFlags() & qkvHideWrap);
    EXPECT_EQ(0u, pControls[3]->GetHideFlags() & qkvHideWrap) << "starts the next row";
    pControls[3]->SetFlags(0);
    LayOut(pBar, 2000, QKV_LM_HORZDOCK);

    // On a bar stretched to 600, right-aligned controls sit against its end and stretched ones share what is
    // free.
    struct Case
    {
        DWORD dwFlags[4];
    } cases[] = {{{0, 0, 0, qkvControlFlagRightAlign}},
                 {{0, 0, qkvControlFlagRightAlign, qkvControlFlagRightAlign}},
                 {{0, qkvControlFlagStretched, 0, qkvControlFlagStretched}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.dwFlags[1] << " " << c.dwFlags[2] << " " << c.dwFlags[3]);
        for (int i = 0; i < 4; i++)
            pControls[i]->SetFlags(c.dwFlags[i]);
        pControls[2]->SetBeginGroup(FALSE);
        CSize szNatural[4];
        // The natural widths are taken with the row's flags already set but without stretching, so
        // the growth worked out below is due to stretching alone.
        LayOut(pBar, 2000, QKV_LM_HORZDOCK);
        for (int i = 0; i < 4; i++)
            szNatural[i] = pControls[i]->GetRect().Size();
        CSize sz = LayOut(pBar, 600, QKV_LM_HORZDOCK | QKV_LM_STRETCH);
        EXPECT_EQ(600, sz.cx);
        // 598 is the stretched length of 600 less the right border.
        EXPECT_EQ(600 - 2, pControls[3]->GetRect().right) << "the last control reaches the far end";
        EXPECT_EQ(rcOne, pControls[0]->GetRect());
        for (int i = 1; i < 4; i++)
        {
            int nGrowth = pControls[i]->GetRect().Width() - szNatural[i].cx;
            if (c.dwFlags[i] & qkvControlFlagStretched)
                EXPECT_GT(nGrowth, 0) << i;
            else
                EXPECT_EQ(0, nGrowth) << i;
            // The last control has no neighbour to be packed against; its position at the far end
            // is checked above.
            if ((c.dwFlags[i] & qkvControlFlagRightAlign) && i < 3)
            {
                EXPECT_EQ(pControls[i + 1]->GetRect().left, pControls[i]->GetRect().right) << "packed against the next";
            }
        }
        if ((c.dwFlags[1] & qkvControlFlagStretched) && (c.dwFlags[3] & qkvControlFlagStretched))
        {
            // The free length may be odd, so the two shares may differ by one pixel.
            EXPECT_LE(std::abs((pControls[1]->GetRect().Width() - szNatural[1].cx) -
                               (pControls[3]->GetRect().Width() - szNatural[3].cx)),
                      1)
                << "shared evenly";
        }
    }
}

TEST_F(ToolBarFixture, AFloatingPopupLayoutSeeksANearSquareBlockAndPopupColumnsStartAtTheirFlag)
{
    std::vector<LPCTSTR> captions(12, _T("Item"));
    CQKVToolBar* pBar = site.AddCaptionBar(_T("Square"), qkvBarTop, captions);
    pBar->SetWidth(0);   // no width of its own: one item a row, far taller than wide, before the search
    // The length of 0 sets no limit, which leaves it to the layout to find the shape of the block.
    CSize sz = LayOut(pBar, 0, QKV_LM_POPUP);
    int nRows = 0, nColumns = 0;
    for (int i = 0; i < pBar->GetControlCount(); i++)
    {
        // A control at the left border (2) begins a row, and one at the top border (3) heads a
        // column. A block of four rows with three items each would give nRows 4 and nColumns 3.
        nRows += pBar->GetControl(i)->GetRect().left == 2 ? 1 : 0;
        nColumns += pBar->GetControl(i)->GetRect().top == 3 ? 1 : 0;
    }
    EXPECT_GT(nRows, 1);
    EXPECT_GT(nColumns, 1);
    // Near square is taken loosely: the longer side must stay under three times the shorter, so a
    // different font does not upset the test.
    EXPECT_LT(std::max(sz.cx, sz.cy), 3 * std::min(sz.cx, sz.cy)) << sz.cx << "x" << sz.cy;

    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    for (int i = 0; i < 4; i++)
        pPopup->GetControls()->Add(qkvControlTypeButton, 3400 + i)->SetCaption(_T("Entry"));
    // In a popup the new-row flag begins a column instead: the first two entries stand one above
    // the other, and the third starts again at the top, to the right of them, with the fourth
    // below it.
    pPopup->GetControl(2)->SetFlags(qkvControlFlagNewRow);
    ASSERT_TRUE(pPopup->PopupAt(300, 200));
    CRect rc[4];
    for (int i = 0; i < 4; i++)
        rc[i] = pPopup->GetControl(i)->GetRect();
    EXPECT_EQ(rc[0].left, rc[1].left);
    EXPECT_GT(rc[1].top, rc[0].top);
    EXPECT_EQ(rc[0].top, rc[2].top) << "a second column";
    // The second column may not overlap the first; whether there is a gap between them is left
    // open.
    EXPECT_GE(rc[2].left, rc[0].right);
    EXPECT_EQ(rc[2].left, rc[3].left);
    pCommandBars->ClosePopups();
    pPopup->InternalRelease();
}

TEST_F(ToolBarFixture, AGroupedLargeIconLayoutShrinksLargeItemsToSmallThenToIconsOnly)
{
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Grouped"), qkvBarTop);
    // Without the expand button the six commands are alone on the bar, so the widths at which they
    // change are not disturbed by it.
    pBar->ShowExpandButton(FALSE);
    pBar->SetFlags(qkvFlagSmartLayout);
    const UINT ids[] = {4001, 4002, 4003, 4004, 4005, 4006};
    for (UINT nID : ids)
        pBar->GetControls()->Add(qkvControlTypeButton, nID)->SetCaption(_T("Command"));
    const CSize szLarge = pBar->GetLargeIconSize(TRUE);
    CBitmap bmp;
    {
        CClientDC dc(&site);
        // One strip with six large images side by side, in the order of ids. What they show does
        // not matter here; their size is what allows the buttons to be shown large.
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, szLarge.cx * 6, szLarge.cy));
    }
    ASSERT_TRUE(pBar->GetImageManager()->SetIconsFromBitmap(bmp, ids, 6, szLarge.cx, szLarge.cy, qkvImageNormal, FALSE));
    site.Layout();

    // Writes the state of the bar as one digit per command: 4 for a large item, 3 for a small one,
    // 2 for an icon alone. \"444333\" means that the last three have been made small.
    auto styles = [&] {
        std::string s;
        for (UINT nID : ids)
            s += char('0' + pBar->GetControls()->FindControlById(nID)->GetRibbonStyle());
        return s;
    };
    std::vector<std::string> seen;
    // Narrows the bar in steps of 4 pixels, from 2000 down to 24, and notes a state only when it
    // differs from the one before. The result is the sequence of changes without the widths at
    // which they happen, which depend on the font.
    for (int nLength = 2000; nLength > 20; nLength -= 4)
    {
        LayOut(pBar, nLength, QKV_LM_HORZDOCK);
        // The test for an empty list comes first, since back() may not be called on an empty
        // vector.
        if (seen.empty() || seen.back() != styles())
            seen.push_back(styles());
    }
    // Large items become small three at a time from the end, then small ones become icons the same way.
    EXPECT_EQ((std::vector<std::string>{"444444", "444333", "333333", "333222", "222222"}), seen);
}

TEST_F(ToolBarFixture, TheBarsTellTheSiteOfSelectionsRightClicksAndKeysAndAskItForBars)
{
    CQKVToolBar* pBar = AddStandard();
    CQKVControl* pFirst = pBar->GetControl(0);
    ASSERT_NE(nullptr, pFirst);

    // A selection names its control, its end names none.
    site.m_messages.clear();
    pBar->SetSelected(0);
    pBar->SetSelected(-1);
    ASSERT_EQ(2, site.Count(QKVWM_HOTCONTROLCHANGED));
    EXPECT_EQ((WPARAM)pFirst, site.m_messages[0].wParam);
    EXPECT_EQ(0u, site.Last(QKVWM_HOTCONTROLCHANGED)->wParam);

    // The customise pick goes to the site, or to the customise dialog while one is open.
    struct CPickWatcher : CWnd
    {
        int nPicks = 0;
        virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
        {
            nPicks += message == QKVWM_CUSTOMIZEPICKCHANGED ? 1 : 0;
            return CWnd::OnWndMsg(message, wParam, lParam, pResult);
        }
    } sheet;
    ASSERT_TRUE(sheet.CreateEx(0, AfxRegisterWndClass(0), _T("Sheet"), WS_POPUP, CRect(0, 0, 10, 10), NULL, 0));
    site.m_messages.clear();
    pCommandBars->SetDragControl(pFirst);
    EXPECT_EQ(1, site.Count(QKVWM_CUSTOMIZEPICKCHANGED));
    pCommandBars->GetDropSource()->SetSheet(&sheet);
    // Dropping the pick is a change as well and is announced, this time to the sheet alone. The
    // same call repeated afterwards changes nothing and so sends nothing.
    pCommandBars->SetDragControl(NULL);
    EXPECT_EQ(1, site.Count(QKVWM_CUSTOMIZEPICKCHANGED)) << "not to the site";
    EXPECT_EQ(1, sheet.nPicks);
    pCommandBars->SetDragControl(NULL);
    EXPECT_EQ(1, sheet.nPicks) << "nothing changed";
    // The sheet is a local of this test, so the drop source must let go of it before it is
    // destroyed.
    pCommandBars->GetDropSource()->SetSheet(NULL);

    // A right-button release over an item of a menu tracked with the right button runs it, unless the site
    // takes the click (answer 1), which receives the point and the control.
    const int ID_ITEM = 4700;
    LRESULT lRightClickAnswer = 0;
    CPoint ptSent;
    // The hook returns TRUE for both answers; it is the result value that decides. A result of 1
    // keeps the item from running, and 0 lets the menu run it.
    site.m_onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT& lResult) -> BOOL {
        if (message != QKVWM_CONTROLRIGHTCLICK)
            return FALSE;
        // wParam is a pointer to the point, so the value is copied while the message is being
        // handled.
        ptSent = *(const POINT*)wParam;
        lResult = lRightClickAnswer;
        return TRUE;
    };
    for (LRESULT lAnswer : {(LRESULT)1, (LRESULT)0})
    {
        SCOPED_TRACE(lAnswer);
        lRightClickAnswer = lAnswer;
        CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(pCommandBars);
        CQKVControl* pItem = pMenu->GetControls()->Add(qkvControlTypeButton, ID_ITEM);
        pItem->SetCaption(_T("Item"));
        pItem->SetFlags(qkvControlFlagManualUpdate);   // no handler anywhere, enabled all the same
        pMenu->SetExecOnRButton(TRUE);
        ASSERT_TRUE(pMenu->PopupAt(200, 200));
        // The point is in the menu's client coordinates, and the site must receive it unchanged,
        // not converted to the screen.
        CPoint pt = pMenu->GetControl(0)->GetRect().CenterPoint();
        int nBefore = site.CommandCount(ID_ITEM);
        pMenu->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        EXPECT_EQ(pt, ptSent);
        EXPECT_EQ((LPARAM)pMenu->GetControl(0), site.Last(QKVWM_CONTROLRIGHTCLICK)->lParam);
        EXPECT_EQ(lAnswer ? 0 : 1, site.CommandCount(ID_ITEM) - nBefore);
        pCommandBars->ClosePopups();
        pMenu->InternalRelease();
    }

    // A key while a bar tracks goes to the site first with the key pair; a site that lets the bar go meanwhile
    // has the key counted as handled.
    CQKVPopupBar* pTracked = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pTracked->GetControls()->Add(qkvControlTypeButton, ID_ITEM)->SetCaption(_T("Item"));
    ASSERT_TRUE(pTracked->PopupAt(200, 200));
    // Mirrors the pair the message points to, so the order and types of the two fields must match
    // what the bar sends.
    struct KeyPair
    {
        WPARAM wParam;
        LPARAM lParam;
    } keys = {};
    BOOL bLetGo = FALSE;
    site.m_onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) -> BOOL {
        if (message != QKVWM_TRACKINGKEYDOWN)
            return FALSE;
        keys = *(const KeyPair*)wParam;
        EXPECT_EQ((LPARAM)pTracked, lParam);
        // Gives up the test's only reference from inside the key handling, which has to cope with
        // the bar vanishing. pTracked must therefore be neither used nor released after the second
        // key.
        if (bLetGo)
        {
            pTracked->SetTrackingMode(FALSE);
            pTracked->InternalRelease();
        }
        return FALSE;
    };
    EXPECT_EQ(1, pTracked->OnHookKeyDown(VK_DOWN, 0x500001));
    EXPECT_EQ((WPARAM)VK_DOWN, keys.wParam);
    EXPECT_EQ((LPARAM)0x500001, keys.lParam);
    // With nothing selected before, the down key selects the first item. The selection moving
    // shows that the bar goes on to handle the key after the site has looked at it.
    EXPECT_EQ(0, pTracked->GetSelectedIndex()) << "the key moved the selection";
    bLetGo = TRUE;
    EXPECT_EQ(1, pTracked->OnHookKeyDown(VK_DOWN, 0x500001)) << "the bar went during the site's look";

    // Bars are asked of the site: the popup of a new submenu control, a custom tool bar and an expand popup.
    std::vector<QKV_MAKEBAR_REQUEST> requests;
    CQKVPopupBar* pSupplied = NULL;
    site.m_onMessage = [&](UINT message, WPARAM, LPARAM lParam, LRESULT& lResult) -> BOOL {
        if (message != QKVWM_MAKEBAR)
            return FALSE;
        QKV_MAKEBAR_REQUEST* pRequest = (QKV_MAKEBAR_REQUEST*)lParam;
        // The request is copied before an answer is written into it, so the records show what the
        // sender had filled in.
        requests.push_back(*pRequest);
        if (pRequest->bPopup && pSupplied)
        {
            pRequest->pCommandBar = pSupplied;
            lResult = 1;
            return TRUE;
        }
        return FALSE;
    };
    // Creating the popup directly does not ask the site: the count of 1 after the next line
    // belongs to the submenu control alone.
    pSupplied = CQKVPopupBar::CreatePopupBar(pCommandBars);
    CQKVControl* pSubmenu = pBar->GetControls()->Add(qkvControlTypePopup, 4800);
    ASSERT_EQ(1u, requests.size());
    EXPECT_TRUE(requests[0].bPopup);
    EXPECT_EQ(4800u, requests[0].nID);
    EXPECT_EQ((CQKVCommandBar*)pSupplied, pSubmenu->GetCommandBar()) << "the site's bar";
    // With nothing left to supply, the hook records the next request but leaves it unanswered.
    pSupplied = NULL;
    CQKVControl* pOwnSubmenu = pBar->GetControls()->Add(qkvControlTypePopup, 4801);
    ASSERT_EQ(2u, requests.size());
    ASSERT_NE(nullptr, pOwnSubmenu->GetCommandBar()) << "without an answer the command bars make one";
    EXPECT_TRUE(pOwnSubmenu->GetCommandBar()->IsPopupBar());

    requests.clear();
    CQKVToolBar* pCustom = pCommandBars->AddCustomBar(_T("Mine"), 4900, FALSE);
    ASSERT_NE(nullptr, pCustom);
    ASSERT_EQ(1u, requests.size());
    EXPECT_TRUE(requests[0].bCustomBar && !requests[0].bPopup && !requests[0].bTearOffBar);
    // For a custom bar the request already carries the new bar, so the site can see it, unlike a
    // request that waits for one.
    EXPECT_EQ((CQKVCommandBar*)pCustom, requests[0].pCommandBar);
    EXPECT_EQ(4900u, requests[0].nID);
    EXPECT_STREQ(_T("Mine"), requests[0].lpcstrCaption);

    requests.clear();
    pBar->ShowExpandButton(TRUE);
    site.Layout();
    CQKVToolBar::CControlButtonExpand* pExpand = pBar->GetExpandButton();
    ASSERT_NE(nullptr, pExpand);
    ASSERT_TRUE(pBar->SetPopuped(pExpand->GetIndex()));
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests[0].bExpandBar && !requests[0].bPopup) << "asked first, before its entries' submenus";
    pCommandBars->ClosePopups();
    // The hook captures locals of this test by reference, so it is taken out before they go.
    site.m_onMessage = nullptr;
}

TEST_F(ToolBarFixture, ABarWithoutDockContextTakesTheKeyboardWithTheFocusAndTabsOnInItsDialog)
{
    CWnd dialog;
    // WS_EX_CONTROLPARENT marks the window as one whose children take part in Tab navigation,
    // which the plain window needs to act as a dialog here.
    ASSERT_TRUE(dialog.CreateEx(WS_EX_CONTROLPARENT, AfxRegisterWndClass(0), _T("Dialog"), WS_POPUP | WS_VISIBLE,
                                CRect(100, 100, 400, 300), NULL, 0));
    // The bar is made through its runtime class and not by AddToolBar, so it belongs to this test
    // and is released at the end. The command bars are set before the dock context is removed and
    // before the window is created.
    CQKVToolBar* pBar = (CQKVToolBar*)RUNTIME_CLASS(CQKVToolBar)->CreateObject();
    pBar->SetCommandBars(pCommandBars);
    pBar->SetDockContext(NULL);
    for (LPCTSTR lpszCaption : {_T("One"), _T("Two")})
    {
        CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, 0);
        pControl->SetCaption(lpszCaption);
        pControl->SetStyle(qkvStyleCaptionOnly);
    }
    ASSERT_TRUE(pBar->Create(&dialog, FALSE));
    // Makes the bar itself a Tab stop; the edit box below is the other one, the place for Tab to
    // go.
    pBar->ModifyStyle(0, WS_TABSTOP);
    // Computes the size for a length of up to 200 and commits the control rectangles. No dock bar
    // arranges this bar, so the test has to give the window that size itself.
    CSize sz = pBar->CalcDockingLayout(200, QKV_LM_HORZ | QKV_LM_HORZDOCK | QKV_LM_COMMIT);
    pBar->SetWindowPos(NULL, 5, 5, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 60, 150, 80), &dialog, 2));

    dialog.SetForegroundWindow();
    pBar->SetFocus();
    // The focus depends on the window being activated and may arrive late, so messages are pumped
    // until it is there, for at most 10000 milliseconds.
    cbtest::Pump(10000, [&] { return ::GetFocus() == pBar->m_hWnd; });
    ASSERT_EQ(pBar->m_hWnd, ::GetFocus());
    EXPECT_TRUE(pBar->IsTrackingMode()) << "the focus gives the bar the keyboard";
    EXPECT_EQ(0, pBar->GetSelectedIndex()) << "with its first control selected";
    // Tab is reported as handled, yet it does not move on to the second button: it leaves the bar,
    // which also ends its tracking.
    EXPECT_EQ(1, pBar->OnHookKeyDown(VK_TAB, 0));
    EXPECT_EQ(edit.m_hWnd, ::GetFocus()) << "Tab goes on to the dialog's next item";
    EXPECT_FALSE(pBar->IsTrackingMode());

    edit.DestroyWindow();
    // The bar goes before the dialog that is its parent window is destroyed.
    pBar->InternalRelease();
    dialog.DestroyWindow();
}

namespace
{
// A button that answers its tip itself, for the window it is told.
class CSelfTippedButton : public CQKVControlButton
{
public:
    HWND m_hWndTool = NULL;
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override
    {
        (void)point;
        CQKVToolTipContext::InitToolInfo(pTI, m_hWndTool, GetRect(), 77, _T("Own tip"));
        return 77;
    }
};
} // namespace

// The extended tip record names the control under the point, whether the bar fills the record or the
// control does it itself for the bar's window; a control that fills it for another window is not named.
TEST_F(ToolBarFixture, TheExtendedTipRecordNamesTheControlUnderThePoint)
{
    CQKVToolBar* pBar = site.AddCaptionBar(_T("Tips"), qkvBarTop, {_T("New"), _T("Open")});
    pBar->GetControl(0)->SetID(ID_TEST_NEW);
    pBar->GetControl(0)->SetTooltip(_T("New file"));
    pBar->GetControl(1)->SetID(ID_TEST_OPEN);
    pBar->GetControl(1)->SetTooltip(_T("Open file"));
    CSelfTippedButton* pOwn = new CSelfTippedButton;
    CSelfTippedButton* pForeign = new CSelfTippedButton;
    for (CSelfTippedButton* pButton : {pOwn, pForeign})
    {
        // Both buttons get the same command id on purpose. The hit is still 77, so the control's
        // own answer takes precedence over the id the bar would report. They are not deleted here,
        // since the bar holds them from now on.
        pBar->GetControls()->AddControl(pButton, ID_TEST_SAVE);
        pButton->SetCaption(_T("Self"));
        pButton->SetStyle(qkvStyleCaptionOnly);
    }
    site.Layout();
    pOwn->m_hWndTool = pBar->m_hWnd;
    pForeign->m_hWndTool = site.m_hWnd;
    struct Case
    {
        CQKVControl* pControl;
        INT_PTR nHit;
        CQKVControl* pNamed;
    } cases[] = {
        {pBar->GetControl(0), ID_TEST_NEW, pBar->GetControl(0)},
        {pBar->GetControl(1), ID_TEST_OPEN, pBar->GetControl(1)},
        {pOwn, 77, pOwn},
        {pForeign, 77, NULL},
    };
    for (const Case& c : cases)
    {
        // Zeroed for each control, so a null pControl afterwards means that the bar did not name
        // one, and texts that were not filled in can be freed without a check.
        QKV_TOOLTIP_EXTENSION ext = {};
        TOOLINFO ti = {};
        // This size covers the structure up to and including lParam, which carries the pointer to
        // the extended record.
        ti.cbSize = TTTOOLINFO_V2_SIZE;
        ti.lParam = (LPARAM)&ext;
        ASSERT_FALSE(c.pControl->GetRect().IsRectEmpty());
        EXPECT_EQ(c.nHit, pBar->OnToolHitTest(c.pControl->GetRect().CenterPoint(), &ti)) << c.pControl->GetIndex();
        EXPECT_EQ(c.pNamed, ext.pControl) << c.pControl->GetIndex();
        // The strings are allocated by the hit test and belong to the caller, both the one in the
        // tool record and those in the extension.
        free(ti.lpszText);
        free(ext.lpszDescription);
        free(ext.lpszTitle);
    }
}
