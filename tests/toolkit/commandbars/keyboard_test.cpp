// Keyboard behaviour of tracking bars and of the command bars: the key table by orientation and reading
// order, Escape and Return, row moves in popup tool bars, mnemonics in a bar and across the bars, keyboard
// activation and keyboard cues.
#include <gtest/gtest.h>

#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/test_resource.h"

using cbtest::CTestSite;
using cbtest::LetterKeysScope;

namespace
{
// Every test gets a fresh site with its own command bars, and sends keys by calling the bars'
// handlers directly, so results do not depend on real key presses.
struct KeyboardFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;

    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(30, 30, 530, 330)));
        pCommandBars = site.m_pCommandBars;
    }
    // Runs before the members are destroyed, so a popup left open by an ASSERT that ended a test
    // early closes while the site still exists.
    void TearDown() override { pCommandBars->ClosePopups(); }

    // All these bars carry the same title, so tests tell them apart by pointer. Without the expand
    // button the control indexes match the caption indexes.
    CQKVToolBar* AddBar(int nPosition, const std::vector<LPCTSTR>& captions, BOOL bExpandButton = FALSE)
    {
        return site.AddCaptionBar(_T("Bar"), nPosition, captions, bExpandButton);
    }
};
} // namespace

// Each row builds a bar of its own and removes it again, so a selection or an open popup cannot
// pass from one key to the next.
TEST_F(KeyboardFixture, ArrowKeysFollowOrientationAndReadingOrder)
{
    // Three popup controls, the middle one selected; Back closes an open popup (and, on a bar of its own,
    // opens a closed one), Popup leaves an open popup to its owner, so both show in the popup's state.
    struct Case
    {
        int nPosition;
        // Mirroring exchanges Left and Right only. On a top bar Left then moves from 1 to 2, and
        // on a left bar Left points into the popup while Right closes it; Up and Down give the
        // same results as without mirroring.
        BOOL bRTL;
        UINT nKey;
        BOOL bOpenFirst;   // the middle control's popup is open before the key
        int nExpected;     // selection after the key
        BOOL bOpenAfter;   // and the popup's state
        // 0 occurs only where the popup is already open and the key points into it: the selection
        // stays at 1, the popup stays open and the key is left to it. The other rows answer 1,
        // handled here.
        int nResult;       // what OnHookKeyDown answers
    } cases[] = {
        {qkvBarTop, FALSE, VK_LEFT, FALSE, 0, FALSE, 1},   {qkvBarTop, FALSE, VK_RIGHT, FALSE, 2, FALSE, 1},
        {qkvBarTop, FALSE, VK_HOME, FALSE, 0, FALSE, 1},   {qkvBarTop, FALSE, VK_END, FALSE, 2, FALSE, 1},
        {qkvBarTop, FALSE, VK_UP, TRUE, 1, FALSE, 1},      {qkvBarTop, FALSE, VK_DOWN, TRUE, 1, TRUE, 0},
        {qkvBarTop, FALSE, VK_UP, FALSE, 1, TRUE, 1},      {qkvBarTop, FALSE, VK_DOWN, FALSE, 1, TRUE, 1},
        {qkvBarTop, TRUE, VK_LEFT, FALSE, 2, FALSE, 1},    {qkvBarTop, TRUE, VK_RIGHT, FALSE, 0, FALSE, 1},
        {qkvBarTop, TRUE, VK_UP, TRUE, 1, FALSE, 1},       {qkvBarTop, TRUE, VK_DOWN, TRUE, 1, TRUE, 0},
        {qkvBarLeft, FALSE, VK_UP, FALSE, 0, FALSE, 1},    {qkvBarLeft, FALSE, VK_DOWN, FALSE, 2, FALSE, 1},
        {qkvBarLeft, FALSE, VK_LEFT, TRUE, 1, FALSE, 1},   {qkvBarLeft, FALSE, VK_RIGHT, TRUE, 1, TRUE, 0},
        {qkvBarLeft, FALSE, VK_RIGHT, FALSE, 1, TRUE, 1},  {qkvBarLeft, TRUE, VK_DOWN, FALSE, 2, FALSE, 1},
        {qkvBarLeft, TRUE, VK_UP, FALSE, 0, FALSE, 1},     {qkvBarLeft, TRUE, VK_LEFT, TRUE, 1, TRUE, 0},
        {qkvBarLeft, TRUE, VK_RIGHT, TRUE, 1, FALSE, 1},   {qkvBarLeft, TRUE, VK_LEFT, FALSE, 1, TRUE, 1},
    };
    for (const Case& c : cases)
    {
        // The index comes from the element's address, so the loop variable has to stay a reference
        // into the array; a copy would give a meaningless number.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Bar"), c.nPosition);
        // An expand button counts as a control after the others, as the last part of this test
        // shows, and End would then reach it instead of index 2.
        pBar->ShowExpandButton(FALSE);
        for (LPCTSTR lpszCaption : {_T("One"), _T("Two"), _T("Three")})
        {
            CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypePopup, 0);
            pControl->SetCaption(lpszCaption);
            pControl->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("Inner"));
        }
        site.Layout();
        if (c.bRTL)
            pBar->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        // The second argument is select-first. It is FALSE here because the test selects the
        // middle control itself, which leaves a neighbour on both sides for the key to move to.
        pBar->SetTrackingMode(TRUE, FALSE, TRUE);
        pBar->SetSelected(1, TRUE);
        // Held from before the key, because the key may move the selection while the popup in
        // question is still that of control 1.
        CQKVControl* pMiddle = pBar->GetControl(1);
        if (c.bOpenFirst)
        {
            ASSERT_TRUE(pBar->SetPopuped(1, TRUE));
        }
        EXPECT_EQ(c.nResult, pBar->OnHookKeyDown(c.nKey, 0));
        EXPECT_EQ(c.nExpected, pBar->GetSelectedIndex());
        EXPECT_EQ(c.bOpenAfter, pMiddle->IsPopupOpen());
        // Popups close and tracking ends before the bar is removed, so the bar is no longer in use
        // when it goes and the next row starts with nothing tracked.
        pCommandBars->ClosePopups();
        pBar->SetTrackingMode(FALSE);
        pCommandBars->Remove(pBar);
    }
    // Next wraps; the ends come back round.
    CQKVToolBar* pBar = AddBar(qkvBarTop, {_T("One"), _T("Two")});
    pBar->SetTrackingMode(TRUE, TRUE, TRUE);
    EXPECT_EQ(0, pBar->GetSelectedIndex()) << "select-first picks the first control";
    EXPECT_EQ(2, pBar->GetControl(0)->GetSelected()) << "selected from the keyboard";
    // With two controls both ends are one step apart: Left from 0 wraps to 1, and Right from 1
    // wraps back to 0.
    pBar->OnHookKeyDown(VK_LEFT, 0);
    EXPECT_EQ(1, pBar->GetSelectedIndex());
    pBar->OnHookKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(0, pBar->GetSelectedIndex());

    // The expand button, made while the bar was still empty, stays after the bar's controls.
    pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = TRUE;
    CQKVToolBar* pExpanding = AddBar(qkvBarTop, {_T("One"), _T("Two")}, TRUE);
    ASSERT_EQ(3, pExpanding->GetControlCount());
    EXPECT_EQ(QKV_ID_TOOLBAR_EXPAND, pExpanding->GetControl(2)->GetID());
    pExpanding->SetTrackingMode(TRUE, TRUE, TRUE);
    // Two captions and the button give indexes 0 to 2. End lands on the button and Left steps from
    // it to 1, so the button takes part in keyboard selection like any other control.
    pExpanding->OnHookKeyDown(VK_END, 0);
    EXPECT_EQ(2, pExpanding->GetSelectedIndex());
    pExpanding->OnHookKeyDown(VK_LEFT, 0);
    EXPECT_EQ(1, pExpanding->GetSelectedIndex());
}

// The steps build on each other: every key starts from the tracking mode and selection that the
// one before it left, so they cannot be reordered freely.
TEST_F(KeyboardFixture, MenuBarUpOpensEscapeGoesBackReturnExecutes)
{
    CQKVMenuBar* pMenuBar = pCommandBars->SetMenu(_T("Menu"), IDR_TEST_MENU);
    site.Layout();
    ASSERT_TRUE(pCommandBars->ActivateBar(pMenuBar));
    // The mode tells how deep the keyboard is: 1 while the bar is tracked with no menu open, 2
    // while one of its menus is open, 0 when it is not tracked. The checks below follow it through
    // 1, 2, 1 and 0.
    EXPECT_EQ(1, pMenuBar->GetTrackingMode());
    EXPECT_EQ(0, pMenuBar->GetSelectedIndex());
    EXPECT_EQ(1, site.Count(QKVWM_BARENTERSTRACKING));
    pMenuBar->OnHookKeyDown(VK_UP, 0);
    // This pointer is used again after Escape has closed the menu and Down has reopened it, so the
    // test relies on the control keeping the same popup bar between openings.
    CQKVPopupBar* pFile = dynamic_cast<CQKVPopupBar*>(pMenuBar->GetControl(0)->GetCommandBar());
    ASSERT_NE(nullptr, pFile);
    EXPECT_TRUE(pFile->IsTrackingMode()) << "Up on a menu bar opens the menu";
    EXPECT_EQ(0, pFile->GetSelectedIndex()) << "opened from the keyboard: the first item selected";
    EXPECT_EQ(2, pMenuBar->GetTrackingMode());

    // Down moves in the popup; Escape closes it and the menu bar keeps tracking.
    pFile->OnHookKeyDown(VK_DOWN, 0);
    EXPECT_EQ(1, pFile->GetSelectedIndex());
    // Sent to the popup, Escape takes back one level only: the popup stops tracking and the menu
    // bar falls from mode 2 to 1.
    pFile->OnHookKeyDown(VK_ESCAPE, 0);
    EXPECT_FALSE(pFile->IsTrackingMode());
    EXPECT_EQ(1, pMenuBar->GetTrackingMode());

    // Return on an enabled item executes it.
    pMenuBar->OnHookKeyDown(VK_DOWN, 0);
    ASSERT_TRUE(pFile->IsTrackingMode());
    pFile->GetControl(2)->SetEnabled(TRUE);
    // Return acts on the selected item, so the third one is selected first; the command count
    // below shows that it carries ID_TEST_EXIT.
    pFile->SetSelected(2, TRUE);
    pFile->OnHookKeyDown(VK_RETURN, 0);
    EXPECT_EQ(1, site.CommandCount(ID_TEST_EXIT));
    // The mouse manager belongs to the thread, so a count of 0 covers the popup and the menu bar
    // alike.
    EXPECT_EQ(0, QKVGetThreadMouseManager()->GetTrackedCount()) << "executing closes the menus";

    // Escape at the top leaves tracking.
    ASSERT_TRUE(pCommandBars->ActivateBar(pMenuBar));
    pMenuBar->OnHookKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(0, pMenuBar->GetTrackingMode());
}

// Six controls with a row break at index 3 make two rows, 0 to 2 and 3 to 5. The expected indexes
// rest on that grid.
TEST_F(KeyboardFixture, PopupToolBarRowsAndOpenPopups)
{
    // The test holds this popup itself and has to give it back with InternalRelease at the end.
    CQKVPopupToolBar* pPopup = CQKVPopupToolBar::CreatePopupToolBar(pCommandBars);
    for (int i = 0; i < 6; i++)
    {
        CQKVControl* pControl = pPopup->GetControls()->Add(qkvControlTypeButton, 0);
        // The same caption and style for all six keep the columns of both rows aligned, so that
        // the control below index 1 is clearly index 4.
        pControl->SetCaption(_T("X"));
        pControl->SetStyle(qkvStyleCaptionOnly);
        if (i == 3)
            pControl->SetFlags(qkvControlFlagNewRow);
    }
    ASSERT_TRUE(pPopup->PopupAt(200, 200));
    // Checks the grid before any key is sent: 0 and 2 share a row and 3 starts a lower one. If
    // this failed, the row moves below would mean nothing.
    ASSERT_EQ(pPopup->GetControl(0)->GetRect().top, pPopup->GetControl(2)->GetRect().top);
    ASSERT_GT(pPopup->GetControl(3)->GetRect().top, pPopup->GetControl(2)->GetRect().top);
    pPopup->SetSelected(1, TRUE);
    pPopup->OnHookKeyDown(VK_DOWN, 0);
    EXPECT_EQ(4, pPopup->GetSelectedIndex()) << "the row below at the same column";
    pPopup->OnHookKeyDown(VK_DOWN, 0);
    EXPECT_EQ(1, pPopup->GetSelectedIndex()) << "from the last row back to the first";
    pPopup->OnHookKeyDown(VK_UP, 0);
    EXPECT_EQ(4, pPopup->GetSelectedIndex());
    pPopup->OnHookKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(5, pPopup->GetSelectedIndex());
    // With nothing selected either row key selects from the keyboard (flag 2).
    for (UINT nKey : {VK_UP, VK_DOWN})
    {
        // Cleared on each pass, because the first key leaves a selection behind and the second
        // would then be an ordinary row move.
        pPopup->SetSelected(-1);
        pPopup->OnHookKeyDown(nKey, 0);
        ASSERT_NE(nullptr, pPopup->GetControl(pPopup->GetSelectedIndex())) << nKey;
        EXPECT_EQ(2, pPopup->GetControl(pPopup->GetSelectedIndex())->GetSelected()) << nKey;
    }

    // With an open popup under the selection, Next is not handled here.
    CQKVControl* pOpener = pPopup->GetControls()->Add(qkvControlTypeButtonPopup, 0);
    pOpener->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("Inner"));
    // The opener was added while the popup was already on the screen, so the popup is laid out
    // again before the opener's own popup is opened.
    pPopup->OnRecalcLayout();
    ASSERT_TRUE(pPopup->SetPopuped(pOpener->GetIndex()));
    EXPECT_FALSE(pPopup->ProcessSpecialKey(SpecialKeyNext));
    // Tracking ends before the reference is released, so the popup is not given up while it is
    // still being tracked.
    pPopup->SetTrackingMode(FALSE);
    pPopup->InternalRelease();
}

TEST_F(KeyboardFixture, MnemonicsInATrackingBar)
{
    LetterKeysScope keys;
    CQKVToolBar* pBar = AddBar(qkvBarTop, {_T("&Alpha"), _T("&Bravo"), _T("Be&ta"), _T("Charlie")});
    // Numbers the controls 5000 to 5003, so that the commands counted below show which control
    // ran: A is 5000 and Bravo is 5001.
    for (int i = 0; i < 4; i++)
        pBar->GetControl(i)->SetID(5000 + i);
    BOOL bAmbiguous = FALSE;
    EXPECT_EQ(0, pBar->FindMnemonic('A', bAmbiguous));
    EXPECT_FALSE(bAmbiguous);
    EXPECT_EQ(1, pBar->FindMnemonic('B', bAmbiguous));
    EXPECT_FALSE(bAmbiguous) << "one real mnemonic B, Beta's marker is T";
    EXPECT_EQ(3, pBar->FindMnemonic('C', bAmbiguous)) << "the first letter as a fallback";
    EXPECT_EQ(-1, pBar->FindMnemonic('Z', bAmbiguous));

    // B now belongs to both index 1 and index 3. The search still returns the first of them, and
    // only the flag says that there is another.
    pBar->GetControl(3)->SetCaption(_T("&Bonus"));
    // Tracking starts without a selection, so the first B finds index 1. The second B continues
    // after that selection and reaches 3.
    pBar->SetTrackingMode(TRUE, FALSE, TRUE);
    EXPECT_EQ(1, pBar->FindMnemonic('B', bAmbiguous));
    EXPECT_TRUE(bAmbiguous);
    // A shared mnemonic selects without executing; a unique one executes.
    pBar->OnHookKeyDown('B', 0);
    EXPECT_EQ(1, pBar->GetSelectedIndex());
    EXPECT_EQ(0, site.CommandCount(5001));
    pBar->OnHookKeyDown('B', 0);
    EXPECT_EQ(3, pBar->GetSelectedIndex()) << "the next one after the selection";
    // Tracking is started anew before each part, so that it does not depend on the selection or
    // mode the previous key left.
    pBar->SetTrackingMode(TRUE, FALSE, TRUE);
    pBar->OnHookKeyDown('A', 0);
    EXPECT_EQ(1, site.CommandCount(5000));

    // A key while an edit box inside the bar has the focus goes to the edit box (the site takes activation
    // for this, so that the focus lands).
    pBar->SetTrackingMode(TRUE, FALSE, TRUE);
    HWND hEdit = ::CreateWindowEx(0, _T("EDIT"), _T(""), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, pBar->m_hWnd, NULL, NULL,
                                  NULL);
    site.ModifyStyleEx(WS_EX_NOACTIVATE, 0);
    site.SetForegroundWindow();
    // The change of the foreground window may not be complete when the call returns, so messages
    // are pumped until it is, with a limit on the wait.
    cbtest::Pump(10000, [&] { return ::GetForegroundWindow() == site.m_hWnd; });
    ::SetFocus(hEdit);
    // Without the focus in the edit box the next key would simply run Alpha's mnemonic, so the
    // test stops here if the focus did not arrive.
    ASSERT_EQ(hEdit, ::GetFocus());
    // Alpha has already run once in this test, so the count is compared with the value before the
    // key and not with zero.
    int nCommands = site.CommandCount(5000);
    // 2 is a third answer besides 1 for handled and 0 for left to an open popup: the key belongs
    // to the edit box.
    EXPECT_EQ(2, pBar->OnHookKeyDown('A', 0));
    EXPECT_EQ(nCommands, site.CommandCount(5000)) << "the mnemonic does not run";
    ::DestroyWindow(hEdit);
}

namespace
{
int s_nBeeps = 0;
// Takes the place of MessageBeep and so needs exactly its signature. A plain function pointer
// carries no state, which is why the count is a variable at file level.
BOOL WINAPI CountBeeps(UINT)
{
    s_nBeeps++;
    return TRUE;
}
} // namespace

// Space on the menu bar opens the frame's system menu, the menus closing first; on a tool bar it is a key
// like any other, and a character key that no control takes beeps (Shift alone does not).
TEST_F(KeyboardFixture, SpaceOpensTheSystemMenuFromTheMenuBarAndAKeyNothingTakesBeeps)
{
    LetterKeysScope keys;
    // The beep function is a static pointer that outlives the test. The destructor puts
    // MessageBeep back on every way out, including the early return of a failed ASSERT.
    struct BeepAfter
    {
        ~BeepAfter() { CQKVShortcutManager::s_pfnMessageBeep = &::MessageBeep; }
    } beepAfter;
    CQKVShortcutManager::s_pfnMessageBeep = &CountBeeps;
    s_nBeeps = 0;
    // Both ends of the filter are WM_SYSCOMMAND, so only that message is taken. Removing it from
    // the queue also keeps it from being dispatched, which would open the real system menu and
    // wait there for input.
    auto TakeSysCommand = [&](MSG* pMsg) {
        return ::PeekMessage(pMsg, site.m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE) != FALSE;
    };

    CQKVMenuBar* pMenuBar = pCommandBars->SetMenu(_T("Menu"), IDR_TEST_MENU);
    site.Layout();
    ASSERT_TRUE(pCommandBars->ActivateBar(pMenuBar));
    // A menu is opened first so that its closing by the Space key can be seen.
    ASSERT_TRUE(pMenuBar->SetPopuped(0));
    EXPECT_EQ(1, pMenuBar->OnHookKeyDown(VK_SPACE, 0));
    EXPECT_FALSE(pMenuBar->GetControl(0)->IsPopupOpen()) << "the menus close first";
    MSG msg;
    ASSERT_TRUE(TakeSysCommand(&msg)) << "the system menu is asked for";
    // SC_KEYMENU with a space in lParam is the same request that Alt+Space makes of a window.
    EXPECT_EQ((WPARAM)SC_KEYMENU, msg.wParam);
    EXPECT_EQ((LPARAM)' ', msg.lParam);
    EXPECT_EQ(0, s_nBeeps);
    pCommandBars->ClosePopups();
    pMenuBar->SetTrackingMode(FALSE);

    CQKVToolBar* pBar = AddBar(qkvBarTop, {_T("&One"), _T("&Two")});
    pBar->SetTrackingMode(TRUE, TRUE, TRUE);
    // No control takes Space or Q, so each beeps once. T is the mnemonic of Two and is taken;
    // Shift is not a character key.
    const struct
    {
        UINT nKey;
        int nBeeps;
    } cases[] = {{VK_SPACE, 1}, {'Q', 1}, {VK_SHIFT, 0}, {'T', 0}};
    for (const auto& c : cases)
    {
        s_nBeeps = 0;
        pBar->SetTrackingMode(TRUE, TRUE, TRUE);
        // The answer is 1 even when the bar beeps, so a key that nothing takes is still swallowed
        // while the bar is tracked.
        EXPECT_EQ(1, pBar->OnHookKeyDown(c.nKey, 0)) << c.nKey;
        EXPECT_EQ(c.nBeeps, s_nBeeps) << c.nKey;
        EXPECT_FALSE(TakeSysCommand(&msg)) << c.nKey;
    }
    pBar->SetTrackingMode(FALSE);
}

// OnSysKey searches the bars without one being tracked first. Whether it opens the control it
// finds or only selects it depends on how many controls match the letter.
TEST_F(KeyboardFixture, MnemonicActivationAcrossTheBars)
{
    LetterKeysScope keys;
    CQKVMenuBar* pMenuBar = pCommandBars->SetMenu(_T("Menu"), IDR_TEST_MENU);
    site.Layout();
    // "&File", "&Edit", "F&ormat", "&Help": F is File's real mnemonic and Format's first letter.
    EXPECT_TRUE(pCommandBars->OnSysKey('F'));
    EXPECT_EQ(0, pMenuBar->GetSelectedIndex());
    EXPECT_TRUE(pMenuBar->GetControl(0)->IsPopupOpen()) << "one real mnemonic and one first letter: activated";
    pCommandBars->ClosePopups();

    struct Case
    {
        std::vector<LPCTSTR> captions;
        long nCuesUse;
        int nSelected;   // -1: nothing found
        // TRUE if the match was unique enough to open the popup; an ambiguous letter only selects
        // the first match.
        BOOL bOpened;
    } cases[] = {
        {{_T("&File"), _T("&Find"), _T("Edit")}, 1, 0, FALSE},                 // two real mnemonics: ambiguous
        {{_T("&File"), _T("Format"), _T("Find")}, 1, 0, FALSE},                // two first letters: ambiguous
        {{_T("&File"), _T("Format"), _T("Edit")}, 1, 0, TRUE},                 // one of each: activated
        {{_T("Format"), _T("Edit")}, 1, 0, TRUE},                              // first letter only
        {{_T("Format"), _T("Edit")}, 4, -1, FALSE},                            // explicit mnemonics only
        {{_T("&File"), _T("Edit")}, 2, -1, FALSE},                             // activation off
    };
    // First letters are counted apart from real mnemonics. In the second row File has the only
    // real F, yet Format and Find both begin with F, so File is merely selected. In the third row
    // Format is the only such rival and File opens.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        pMenuBar->GetControls()->RemoveAll();
        for (LPCTSTR lpszCaption : c.captions)
        {
            CQKVControl* pPopup = pMenuBar->GetControls()->Add(qkvControlTypePopup, 0);
            pPopup->SetCaption(lpszCaption);
            pPopup->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 7)->SetCaption(_T("Item"));
        }
        site.Layout();
        pCommandBars->GetCommandBarsOptions()->keyboardCuesUse = c.nCuesUse;
        BOOL bFound = pCommandBars->OnSysKey('F');
        EXPECT_EQ(c.nSelected != -1, bFound);
        // -1 is no control index, so rows that find nothing are checked by the answer alone.
        if (c.nSelected != -1)
        {
            EXPECT_EQ(c.nSelected, pMenuBar->GetSelectedIndex());
            EXPECT_EQ(c.bOpened, pMenuBar->GetControl(c.nSelected)->IsPopupOpen());
        }
        // Otherwise a popup or selection left from this row could pass for the result of the next
        // one.
        pCommandBars->ClosePopups();
        pMenuBar->SetTrackingMode(FALSE);
    }
}

TEST_F(KeyboardFixture, KeyboardCuesFollowTheSystemSettingAndAlt)
{
    // Static because the member function of a local class cannot use the automatic variables of
    // the function around it.
    static BOOL s_bCues;
    struct Fake
    {
        static BOOL WINAPI Spi(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
        {
            // Only the question about keyboard cues is answered from the variable. Every other
            // query goes on to the system, so that the rest of the toolkit sees real settings.
            if (uiAction == SPI_GETKEYBOARDCUES)
            {
                *(BOOL*)pvParam = s_bCues;
                return TRUE;
            }
            return ::SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni);
        }
    };
    QKVSystemParametersInfo = &Fake::Spi;
    s_bCues = FALSE;
    // Mode 2 takes its starting state from the system setting at this call, hence the assignment
    // before it. FALSE hides the cues and lets Alt show them; the same call further down, with
    // TRUE, shows them.
    pCommandBars->GetCommandBarsOptions()->ShowKeyboardCues(2);
    EXPECT_FALSE(pCommandBars->IsKeyboardCuesVisible());
    EXPECT_TRUE(pCommandBars->IsKeyboardCuesFollowAlt());
    pCommandBars->ShowKeyboardCues(TRUE);   // what Alt does
    EXPECT_TRUE(pCommandBars->IsKeyboardCuesVisible());
    // Stands for releasing Alt. The message is handed straight to the command bars and is used a
    // second time below with a popup open.
    MSG msg = {site.m_hWnd, WM_SYSKEYUP, VK_MENU, 0};
    pCommandBars->PreTranslateFrameMessage(&msg);
    EXPECT_FALSE(pCommandBars->IsKeyboardCuesVisible()) << "releasing the key hides them again";

    // With a popup open they stay.
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pPopup->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("One"));
    pCommandBars->ShowKeyboardCues(TRUE);
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    pCommandBars->PreTranslateFrameMessage(&msg);
    EXPECT_TRUE(pCommandBars->IsKeyboardCuesVisible());
    // The release of Alt did not hide the cues while the popup was open; the end of its tracking
    // does.
    pPopup->SetTrackingMode(FALSE);
    EXPECT_FALSE(pCommandBars->IsKeyboardCuesVisible()) << "hidden once no popup is tracked";
    pPopup->InternalRelease();

    s_bCues = TRUE;
    pCommandBars->GetCommandBarsOptions()->ShowKeyboardCues(2);
    EXPECT_TRUE(pCommandBars->IsKeyboardCuesVisible());
    // Mode 1 hides the cues although the system setting is still TRUE, so it does not ask the
    // system.
    pCommandBars->GetCommandBarsOptions()->ShowKeyboardCues(1);
    EXPECT_FALSE(pCommandBars->IsKeyboardCuesVisible());
    pCommandBars->GetCommandBarsOptions()->ShowKeyboardCues(0);
    EXPECT_TRUE(pCommandBars->IsKeyboardCuesVisible());
    // The pointer is global, so the real function has to be back before other tests run.
    QKVSystemParametersInfo = &::SystemParametersInfoW;

    // Deactivating the application closes the popups.
    CQKVPopupBar* pOther = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pOther->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("One"));
    ASSERT_TRUE(pOther->PopupAt(100, 100));
    LRESULT lResult = 0;
    // A wParam of 0 means that the application is being deactivated. The FALSE answer shows that
    // closing the popups does not use up the message.
    EXPECT_FALSE(pCommandBars->OnFrameWndMsg(WM_ACTIVATEAPP, 0, 0, &lResult));
    EXPECT_FALSE(pOther->IsTrackingMode());
    pOther->InternalRelease();
}

TEST_F(KeyboardFixture, ActivatingTheNextBarWithCtrlTab)
{
    CQKVToolBar* pFirst = AddBar(qkvBarTop, {_T("One"), _T("Two")});
    CQKVToolBar* pSecond = AddBar(qkvBarTop, {_T("Three")});
    CQKVToolBar* pHidden = AddBar(qkvBarTop, {_T("Four")});
    pHidden->SetVisible(FALSE);
    // The arguments are a starting index and a direction. The bars have indexes 0, 1 and 2, with 2
    // hidden: forward from 1 passes 2 and wraps to 0, and backward from the end passes 2 and stops
    // at 1.
    EXPECT_EQ(1, pCommandBars->FindNextBar(0, +1));
    EXPECT_EQ(0, pCommandBars->FindNextBar(1, +1)) << "the hidden bar is passed over and the walk wraps";
    EXPECT_EQ(1, pCommandBars->FindNextBar(-1, -1)) << "from the end backwards";
    // With a direction the given bar is only the starting point: it is the next visible bar that
    // starts tracking, with its first control selected.
    ASSERT_TRUE(pCommandBars->ActivateBar(pFirst, +1));
    EXPECT_TRUE(pSecond->IsTrackingMode());
    EXPECT_EQ(0, pSecond->GetSelectedIndex());
    // Fails only if the call succeeds while the first bar is tracked; a refused activation passes
    // as well.
    EXPECT_FALSE(pCommandBars->ActivateBar(pSecond, 0) && pFirst->IsTrackingMode());
}
