// Edit fields on a tool bar: the edit window over the field, text and hint, focus and keys, spinning
// (steps, the held-button phases, the owner's veto), the context menu and its commands, saved properties,
// the shell's suggestion window, and the field's drawing (on glass too).
#include <gtest/gtest.h>

#include <framework/Archive.h>
#include <framework/Clock.h>
#include <framework/File.h>

#include "common/QKVImageManager.h"
#include "common/QKVPropExchangeArchive.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/commandbars_test_support.h"

using cbtest::CTestSite;

namespace
{
// The action in the hint test is registered under this id too, so that it belongs to the field.
const int kEditId = 3100;

// Every test starts with one tool bar in the top dock bar, holding a plain button at index 0 and
// the edit field after it. The site's message hook writes what the field reports into events, and
// the tests read that list afterwards, mostly through Count.
struct EditFixture : ::testing::Test
{
    CTestSite site;
    CQKVToolBar* pBar = NULL;
    CQKVControlEdit* pEdit = NULL;
    // Kept in order of arrival and only for pEdit. The delta is 0 for every code but the two spin
    // codes.
    std::vector<std::pair<UINT, int>> events;   // notification code, spin delta
    // The site's answer to a spin notification: 0 lets the step go ahead, any other value vetoes
    // it.
    LRESULT spinAnswer = 0;

    void SetUp() override
    {
        // The colour checks compare with plain system colours, so theme 0 is set before the site
        // and its bar are made.
        CQKVPaintManager::SetTheme(0);
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 420)));
        pBar = site.m_pCommandBars->AddToolBar(_T("Fields"), qkvBarTop);
        pBar->GetControls()->Add(qkvControlTypeButton, 3000);
        // A result of another class becomes null here, and the assertion ends SetUp before the
        // pointer is used.
        pEdit = dynamic_cast<CQKVControlEdit*>(pBar->GetControls()->Add(qkvControlTypeEdit, kEditId));
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetWidth(120);
        // The hook returns TRUE only when it has a non-zero answer to give, which happens for a
        // spin notification with spinAnswer set. Everything else is recorded at most and goes on
        // as if unseen.
        site.m_onMessage = [this](UINT nMessage, WPARAM, LPARAM lParam, LRESULT& lResult) -> BOOL {
            if (nMessage != QKVWM_CONTROLEVENT)
                return FALSE;
            NMQKVCONTROL* pNM = (NMQKVCONTROL*)lParam;
            // The button shares the bar and its notifications arrive here too; they must not enter
            // the counts.
            if (pNM->pControl != pEdit)
                return FALSE;
            UINT nCode = pNM->hdr.code;
            // Only the two spin codes come with the larger NMQKVEDITSPIN structure, so the code is
            // tested before the cast and iDelta is never read from a plain notification.
            int nDelta = (nCode == QKV_EN_SPINUP || nCode == QKV_EN_SPINDOWN) ? ((NMQKVEDITSPIN*)pNM)->iDelta : 0;
            events.push_back({nCode, nDelta});
            lResult = (nCode == QKV_EN_SPINUP || nCode == QKV_EN_SPINDOWN) ? spinAnswer : 0;
            return lResult != 0;
        };
        site.Layout();
    }
    void TearDown() override
    {
        // Drops a clock set by the held-button test, so that the next test does not run on a
        // frozen time.
        AfxSetTickCountOverride(nullptr);
        // The site outlives the events: what the field reports while the site goes is not recorded.
        site.m_onMessage = nullptr;
    }

    // Asked anew on each call because the window comes and goes with the field's parent; NULL
    // while there is none.
    HWND EditWindow() const { return pEdit->GetEditCtrl() ? pEdit->GetEditCtrl()->GetSafeHwnd() : NULL; }
    int Count(UINT nCode) const
    {
        int n = 0;
        for (auto& e : events)
            n += e.first == nCode ? 1 : 0;
        return n;
    }
    // Reads the focus back instead of relying on SetFocus, since the system may refuse it. Call it
    // only when the edit window exists: without one both sides of the comparison can be NULL.
    BOOL Focus()
    {
        ::SetFocus(EditWindow());
        return ::GetFocus() == EditWindow();
    }
};

// A window whose posted messages move the test clock while a loop of the control runs.
class CClockWindow : public CWnd
{
public:
    // The window is never shown; it exists only to receive messages from the thread's queue.
    CClockWindow() { CreateEx(0, _T("STATIC"), _T(""), WS_POPUP, CRect(0, 0, 1, 1), NULL, 0); }
    // Destroyed here, while the object is still a CClockWindow, and not left to the base
    // destructor.
    ~CClockWindow() { DestroyWindow(); }
    // Posted and not sent: the clock must change when the control's loop reaches this message, in
    // order with the mouse and timer messages posted around it. The time travels in the LPARAM, so
    // on a 32-bit build it has to fit in 32 bits, as the values near 100000 here do.
    void PostSetTick(ULONGLONG nTicks) { PostMessage(WM_APP, 0, (LPARAM)nTicks); }

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP)
        {
            ULONGLONG nTicks = (ULONGLONG)lParam;
            AfxSetTickCountOverride(&nTicks);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

// Follows the window through its life: made by the layout, placed inside the field, hidden and
// shown with the control, and destroyed when the control loses its parent.
TEST_F(EditFixture, WindowLiesOverTheFieldAndKeepsTheTextWhenItGoes)
{
    HWND hEdit = EditWindow();
    ASSERT_NE((HWND)NULL, hEdit) << "made at the first layout";
    EXPECT_EQ(pBar->GetSafeHwnd(), ::GetParent(hEdit));
    TCHAR szClass[64] = {0};
    ::GetClassName(hEdit, szClass, 64);
    EXPECT_STREQ(_T("RichEdit20W"), szClass) << "the wide rich edit of the version-2 library";
    EXPECT_TRUE(::IsWindowVisible(hEdit));

    CRect rcControl = pEdit->GetRect(), rcEdit;
    ::GetWindowRect(hEdit, &rcEdit);
    // GetRect is in the bar's client coordinates, so the window's screen rectangle is converted
    // before the two are compared.
    pBar->ScreenToClient(&rcEdit);
    EXPECT_EQ(rcControl.left + pEdit->GetLabelWidth() + 4, rcEdit.left);
    EXPECT_EQ(rcControl.top + 3, rcEdit.top);
    EXPECT_EQ(rcControl.right - 3, rcEdit.right);
    EXPECT_EQ(rcControl.bottom - 3, rcEdit.bottom);

    // With spin buttons the right margin grows from 3 to 20 pixels. The buttons span right - 18 to
    // right - 1, which leaves 2 pixels between them and the window.
    pEdit->SetShowSpinButtons(TRUE);
    site.Layout();
    pBar->OnRecalcLayout();
    ::GetWindowRect(hEdit, &rcEdit);
    pBar->ScreenToClient(&rcEdit);
    EXPECT_EQ(pEdit->GetRect().right - 20, rcEdit.right) << "room for the spin buttons";
    CRect rcSpin = pEdit->GetSpinButtonsRect();
    EXPECT_EQ(CRect(pEdit->GetRect().right - 18, pEdit->GetRect().top + 1, pEdit->GetRect().right - 1,
                    pEdit->GetRect().bottom - 1),
              rcSpin);

    // An edit icon the bar's images hold takes its width and 2 pixels from the left of the window; an id
    // without an image takes nothing.
    const int nIconId = 3190;
    // The bitmap is made from a window's DC to get the display's colour format; a fresh memory DC
    // would give a monochrome one.
    CClientDC dc(pBar);
    CBitmap bmp;
    bmp.Attach(::CreateCompatibleBitmap(dc.GetSafeHdc(), 14, 14));
    UINT nId = nIconId;
    ASSERT_TRUE(pBar->GetImageManager()->SetIconsFromBitmap(bmp, &nId, 1, 14, 14, qkvImageNormal, FALSE));
    // The id without an image comes first and must leave the left edge at the usual 4 pixels after
    // the label; the second pass then has to move it by 14 + 2 = 16 more.
    for (int nIcon : {nIconId + 1, nIconId})
    {
        pEdit->SetEditIconId(nIcon);
        // One pixel wider on each pass, so the field gets a changed rectangle and places its
        // window with the new icon id in effect.
        pEdit->SetRect(CRect(pEdit->GetRect().left, pEdit->GetRect().top, pEdit->GetRect().right + 1,
                             pEdit->GetRect().bottom));
        ::GetWindowRect(hEdit, &rcEdit);
        pBar->ScreenToClient(&rcEdit);
        EXPECT_EQ(pEdit->GetRect().left + pEdit->GetLabelWidth() + 4 + (nIcon == nIconId ? 14 + 2 : 0), rcEdit.left)
            << nIcon;
    }
    pEdit->SetEditIconId(0);
    site.Layout();
    pBar->OnRecalcLayout();

    pEdit->SetEditText(_T("kept"));
    TCHAR szText[32] = {0};
    ::GetWindowText(hEdit, szText, 32);
    EXPECT_STREQ(_T("kept"), szText);
    pEdit->SetVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hEdit)) << "a hidden control hides its window";
    pEdit->SetVisible(TRUE);
    EXPECT_TRUE(::IsWindowVisible(hEdit));

    // Typed text reaches the control; it survives the window.
    ::SetWindowText(hEdit, _T("typed"));
    // Taking the parent away destroys the window. The word "typed" was only ever written to the
    // window, so reading it back afterwards shows that the control holds its own copy.
    pEdit->SetParent(NULL);
    EXPECT_FALSE(::IsWindow(hEdit));
    EXPECT_EQ(CString(_T("typed")), pEdit->GetEditText());
}

// The hint is real text inside the edit window, so GetWindowText returns it while GetEditText must
// still answer with an empty string. The character format tells the two states apart by colour.
TEST_F(EditFixture, HintShowsGreyWhileEmptyAndUnfocused)
{
    pEdit->SetEditHint(_T("Search"));
    HWND hEdit = EditWindow();
    TCHAR szText[32] = {0};
    ::GetWindowText(hEdit, szText, 32);
    EXPECT_STREQ(_T("Search"), szText);
    EXPECT_EQ(CString(), pEdit->GetEditText()) << "the hint is never the text";
    CHARFORMAT2W cf;
    pEdit->GetCharFormat(cf);
    EXPECT_EQ(::GetSysColor(COLOR_GRAYTEXT), cf.crTextColor);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), cf.crBackColor);

    pEdit->SetEditText(_T("x"));
    pEdit->GetCharFormat(cf);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), cf.crTextColor);
    pEdit->SetEnabled(FALSE);
    pEdit->GetCharFormat(cf);
    EXPECT_EQ(::GetSysColor(COLOR_GRAYTEXT), cf.crTextColor);
    EXPECT_EQ(::GetSysColor(COLOR_3DFACE), cf.crBackColor) << "a disabled field has the face colour";
    pEdit->SetEnabled(TRUE);

    // Focusing empties the shown hint; leaving the field empty shows it again.
    pEdit->SetEditText(_T(""));
    // The focus handlers are called directly, so this test does not depend on the display granting
    // real keyboard focus.
    pEdit->OnSetFocus(NULL);
    ::GetWindowText(hEdit, szText, 32);
    EXPECT_STREQ(_T(""), szText);
    EXPECT_TRUE(pEdit->IsFocused());
    EXPECT_EQ(1, Count(EN_SETFOCUS));
    pEdit->OnKillFocus();
    ::GetWindowText(hEdit, szText, 32);
    EXPECT_STREQ(_T("Search"), szText);
    EXPECT_FALSE(pEdit->IsFocused());
    EXPECT_EQ(1, Count(EN_KILLFOCUS));

    // A new hint replaces a shown one; the action's hint stands in for an empty own hint.
    pEdit->SetEditHint(_T("Find"));
    ::GetWindowText(hEdit, szText, 32);
    EXPECT_STREQ(_T("Find"), szText);
    // The field's own hint has to be empty first, because it takes precedence over the action's.
    pEdit->SetEditHint(_T(""));
    site.m_pCommandBars->EnableActions(TRUE);
    CQKVControlAction* pAction = site.m_pCommandBars->GetActions()->Add(kEditId);
    pEdit->SetAction(pAction);
    // Set after the action is attached: the window shows the new hint with no further call on the
    // field, so a change of the action reaches its control.
    pAction->SetEditHint(_T("Type here"));
    ::GetWindowText(hEdit, szText, 32);
    EXPECT_STREQ(_T("Type here"), szText);
    EXPECT_EQ(CString(_T("Type here")), pEdit->GetEditHint());
}

TEST_F(EditFixture, RealFocusTracksTheBarAndEscapeRestoresTheText)
{
    // This is the text at the moment of focusing, the one Escape has to bring back.
    pEdit->SetEditText(_T("before"));
    if (!Focus())
        GTEST_SKIP() << "this display gives no keyboard focus to an inactive window";
    EXPECT_TRUE(pEdit->IsFocused());
    EXPECT_TRUE(pBar->IsTrackingMode()) << "the bar takes the keys while the field is focused";
    EXPECT_EQ(pEdit, pBar->GetSelected());
    EXPECT_TRUE(QKVGetThreadMouseManager()->IsMouseLocked()) << "no hover tracking meanwhile";

    ::SetWindowText(EditWindow(), _T("after"));
    // At least one and no exact number, as a single SetWindowText may raise more than one change
    // notification.
    EXPECT_GE(Count(EN_CHANGE), 1);
    EXPECT_EQ(CString(_T("after")), pEdit->GetEditText());
    // The 0 only says that the key is passed on. By then the field has already restored its text
    // and given up the focus, as the next checks show.
    EXPECT_EQ(0, pEdit->OnHookKeyDown(VK_ESCAPE, 0)) << "a tool bar leaves Escape to the bar";
    EXPECT_EQ(CString(_T("before")), pEdit->GetEditText());
    EXPECT_FALSE(pEdit->IsFocused());
    EXPECT_NE(EditWindow(), ::GetFocus()) << "the focus goes back";
    EXPECT_FALSE(QKVGetThreadMouseManager()->IsMouseLocked());
    EXPECT_EQ(0, pEdit->OnHookKeyDown('A', 0)) << "keys of an unfocused field are the bar's";
}

// A spin adds the signed step and then moves on, in the same direction, to a multiple of the step.
// From -7 with step 5 upwards that is -2 and then 0; a step of 1 never needs the second part.
TEST_F(EditFixture, SpinStepsReachTheNextMultiple)
{
    struct Case
    {
        LPCTSTR text;
        int nStep;
        int nDirection;
        LPCTSTR expected;
        // The same number is expected of QKV_CBN_EXECUTE, since each accepted spin executes the
        // control once.
        int nNotifications;   // spin notifications sent
    } cases[] = {
        {_T("12"), 5, +1, _T("20"), 1},    // 17, then up to a multiple of 5
        {_T("12"), 5, -1, _T("5"), 1},     // 7, then down
        {_T("12"), 1, +1, _T("13"), 1},
        {_T("-7"), 5, -1, _T("-15"), 1},   // -12, then down to -15
        {_T("-7"), 5, +1, _T("0"), 1},
        {_T("abc"), 1, +1, _T("1"), 1},    // not a number: from 0
        {_T("12"), 0, +1, _T("13"), 1},    // a step below 1 counts as 1
        {_T("12"), -3, -1, _T("11"), 1},
        {_T("12"), 5, 0, _T("12"), 0},     // no direction: nothing happens
    };
    for (const Case& c : cases)
    {
        events.clear();
        pEdit->SetEditText(c.text);
        pEdit->OnSpin(c.nStep, c.nDirection);
        EXPECT_EQ(CString(c.expected), pEdit->GetEditText()) << c.text << " step " << c.nStep << " dir " << c.nDirection;
        EXPECT_EQ(c.nNotifications, Count(QKV_EN_SPINUP) + Count(QKV_EN_SPINDOWN)) << c.text;
        EXPECT_EQ(c.nNotifications, Count(QKV_CBN_EXECUTE)) << c.text;
    }

    events.clear();
    pEdit->SetEditText(_T("3"));
    pEdit->OnSpin(5, -1);
    // Exactly two entries, the spin and then the execution: neither SetEditText nor the spin's own
    // change of the text is reported to the owner as EN_CHANGE.
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ((UINT)QKV_EN_SPINDOWN, events[0].first);
    // The delta is the bare signed step, not the change of the text, which goes from 3 by way of
    // -2 to -5.
    EXPECT_EQ(-5, events[0].second) << "the delta travels with the notification";

    // An owner that answers stops the counting and the execution.
    spinAnswer = 1;
    events.clear();
    pEdit->SetEditText(_T("3"));
    pEdit->OnSpin(1, +1);
    EXPECT_EQ(CString(_T("3")), pEdit->GetEditText());
    EXPECT_EQ(1, Count(QKV_EN_SPINUP));
    EXPECT_EQ(0, Count(QKV_CBN_EXECUTE));
}

// OnHookKeyDown answers with three values here: 1 for the arrow keys whether they spin or not, 2
// for a character key of the focused field, and 0 for Tab and Return, which are left to the bar.
TEST_F(EditFixture, ArrowKeysSpinOnlyAWritableFieldWithButtons)
{
    pEdit->SetEditText(_T("4"));
    pEdit->OnSetFocus(NULL);
    EXPECT_EQ(1, pEdit->OnHookKeyDown(VK_UP, 0)) << "without spin buttons the window moves its caret";
    EXPECT_EQ(CString(_T("4")), pEdit->GetEditText());
    EXPECT_EQ(2, pEdit->OnHookKeyDown('A', 0)) << "a character key goes on to the focused window";
    pEdit->SetShowSpinButtons(TRUE);
    EXPECT_EQ(1, pEdit->OnHookKeyDown(VK_UP, 0));
    EXPECT_EQ(CString(_T("5")), pEdit->GetEditText());
    EXPECT_EQ(1, pEdit->OnHookKeyDown(VK_DOWN, 0));
    EXPECT_EQ(1, pEdit->OnHookKeyDown(VK_DOWN, 0));
    // One step up made it 5, the two steps down make it 3.
    EXPECT_EQ(CString(_T("3")), pEdit->GetEditText());
    pEdit->SetReadOnly(TRUE);
    pEdit->OnHookKeyDown(VK_UP, 0);
    EXPECT_EQ(CString(_T("3")), pEdit->GetEditText()) << "a read-only field does not spin";
    EXPECT_TRUE(pEdit->GetEditCtrl()->GetStyle() & ES_READONLY);
    EXPECT_EQ(0, pEdit->OnHookKeyDown(VK_TAB, 0));
    EXPECT_EQ(0, pEdit->OnHookKeyDown(VK_RETURN, 0));
    // Ends the focus that the direct OnSetFocus call began, before the fixture takes the site
    // down.
    pEdit->OnKillFocus();
}

// OnClick runs a message loop of its own until the button is released, so the whole press is
// posted beforehand and played back inside that call. The text goes 0, 1 on the press, then 2, 10,
// 40 and 41 with the ticks.
TEST_F(EditFixture, HeldSpinButtonSpeedsUpAndRestartsWhenLeft)
{
    pEdit->SetShowSpinButtons(TRUE);
    site.Layout();
    pBar->OnRecalcLayout();
    pEdit->SetEditText(_T("0"));
    CRect rcSpin = pEdit->GetSpinButtonsRect();
    // Two pixels below the top of the spin rectangle lies in the upper button; ptOutside has the
    // same height but lies 30 pixels left of both buttons.
    CPoint ptUp(rcSpin.CenterPoint().x, rcSpin.top + 2);
    CPoint ptOutside(rcSpin.left - 30, rcSpin.top + 2);
    HWND hBar = pBar->GetSafeHwnd();
    // The clock message goes first, so that the new time is in force when the timer message is
    // handled. A WM_TIMER posted by hand is an ordinary queued message and keeps its place among
    // the mouse messages, unlike one the system generates when the queue is otherwise empty.
    auto tick = [&](ULONGLONG n, CClockWindow& clock) {
        clock.PostSetTick(n);
        ::PostMessage(hBar, WM_TIMER, QKV_TID_SPIN, 0);
    };

    CClockWindow clock;
    ULONGLONG nStart = 100000;
    // Set before the click, so the press itself is timed at 100000 and the offsets below are the
    // times held.
    AfxSetTickCountOverride(&nStart);
    tick(nStart + 600, clock);     // +1
    tick(nStart + 2100, clock);    // +5: 6, then up to 10
    tick(nStart + 5200, clock);    // +20: 30, then up to 40
    ::PostMessage(hBar, WM_MOUSEMOVE, 0, MAKELPARAM(ptOutside.x, ptOutside.y));
    tick(nStart + 5300, clock);    // off the button: no step
    ::PostMessage(hBar, WM_MOUSEMOVE, 0, MAKELPARAM(ptUp.x, ptUp.y));   // back: the phases start again
    // Counted from the press, 5400 ms would give a step of 20 again; a step of 1 shows that the
    // time now runs from the return to the button.
    tick(nStart + 5400, clock);    // +1
    ::PostMessage(hBar, WM_LBUTTONUP, 0, MAKELPARAM(ptUp.x, ptUp.y));
    // Nothing posted above has been handled yet, so this drops only what the set-up reported.
    events.clear();
    pEdit->OnClick(FALSE, ptUp);

    EXPECT_EQ(CString(_T("41")), pEdit->GetEditText()) << "1 at once, then 1, 5 and 20 by the time held, then 1";
    std::vector<int> deltas;
    for (auto& e : events)
        if (e.first == QKV_EN_SPINUP)
            deltas.push_back(e.second);
    // The first 1 comes from the press and the others from the ticks. The tick at 5300 has no
    // entry because the cursor was off the button.
    EXPECT_EQ((std::vector<int>{1, 1, 5, 20, 1}), deltas);
    EXPECT_EQ(0, pEdit->GetPressed());
    EXPECT_NE(hBar, ::GetCapture());
    EXPECT_FALSE(pBar->IsTrackingMode()) << "a tool bar leaves tracking after the press";

    // A disabled field does not spin.
    pEdit->SetEnabled(FALSE);
    events.clear();
    // No button release is queued for this click: a disabled field has to return without entering
    // the loop, which would otherwise wait for one.
    pEdit->OnClick(FALSE, ptUp);
    EXPECT_EQ(0, Count(QKV_EN_SPINUP));
}

// Goes through the three ways a command reaches the edit window: the query IsCommandEnabled, the
// command itself through OnCommand, and the framework's update through OnCmdMsg. In the last two,
// FALSE leaves a foreign command to others.
TEST_F(EditFixture, ContextMenuCommandsFollowSelectionAndState)
{
    CQKVCommandBarEditCtrl* pWnd = pEdit->GetEditCtrl();
    pEdit->SetEditText(_T("hello"));
    pWnd->SetSel(0, 0);
    EXPECT_FALSE(pWnd->IsCommandEnabled(ID_EDIT_COPY));
    EXPECT_FALSE(pWnd->IsCommandEnabled(ID_EDIT_CUT));
    // The end position is exclusive, so 0 to 3 selects "hel" and, further down, 3 to 5 selects
    // "lo".
    pWnd->SetSel(0, 3);
    EXPECT_TRUE(pWnd->IsCommandEnabled(ID_EDIT_COPY));
    EXPECT_TRUE(pWnd->IsCommandEnabled(ID_EDIT_CUT));
    EXPECT_TRUE(pWnd->IsCommandEnabled(ID_FILE_NEW)) << "other commands are never disabled here";

    // Copy puts the selection on the clipboard, Cut takes it out of the text too.
    ASSERT_TRUE(pWnd->OnCommand(ID_EDIT_COPY, 0));
    EXPECT_EQ(CString(_T("hel")), cbtest::ClipboardText());
    EXPECT_TRUE(pWnd->IsCommandEnabled(ID_EDIT_PASTE)) << "text on the clipboard";
    pWnd->SetSel(3, 5);
    ASSERT_TRUE(pWnd->OnCommand(ID_EDIT_CUT, 0));
    EXPECT_EQ(CString(_T("lo")), cbtest::ClipboardText());
    EXPECT_EQ(CString(_T("hel")), pWnd->GetText());
    EXPECT_TRUE(pWnd->OnCommand(ID_EDIT_PASTE, 0));
    EXPECT_FALSE(pWnd->OnCommand(ID_FILE_NEW, 0));

    // Replaces Enable so that the answer to an update request is kept here, with no menu or button
    // behind it.
    struct CRecordUI : CCmdUI
    {
        // Starts at -1, so the first EXPECT_FALSE passes only if the handler has really called
        // Enable.
        BOOL bEnabled = -1;
        virtual void Enable(BOOL bOn = TRUE) override { bEnabled = bOn; }
    } ui;
    pEdit->SetReadOnly(TRUE);
    pWnd->SetSel(0, 2);
    ASSERT_TRUE(pWnd->OnCmdMsg(ID_EDIT_CUT, (int)CN_UPDATE_COMMAND_UI, &ui, NULL));
    EXPECT_FALSE(ui.bEnabled) << "a read-only field cannot be cut";
    ASSERT_TRUE(pWnd->OnCmdMsg(ID_EDIT_COPY, (int)CN_UPDATE_COMMAND_UI, &ui, NULL));
    EXPECT_TRUE(ui.bEnabled);
    // The clipboard still holds the "lo" cut before, so it is the read-only state that disables
    // Paste.
    ASSERT_TRUE(pWnd->OnCmdMsg(ID_EDIT_PASTE, (int)CN_UPDATE_COMMAND_UI, &ui, NULL));
    EXPECT_FALSE(ui.bEnabled);
    EXPECT_FALSE(pWnd->OnCmdMsg(ID_FILE_NEW, (int)CN_UPDATE_COMMAND_UI, &ui, NULL));
}

// The field's context menu: Cut, Copy and Paste in this order, enabled by the selection, the read-only
// state and the clipboard; a select-all the focusing click still has pending comes first, and the chosen
// command runs on the field.
TEST_F(EditFixture, TheContextMenuOffersCutCopyAndPasteAndRunsTheChoice)
{
    CQKVCommandBarEditCtrl* pWnd = pEdit->GetEditCtrl();
    HWND hWnd = EditWindow();
    pEdit->SetEditText(_T("hello"));
    // The cases run on one field and one clipboard, each starting from what the one before left:
    // Cut empties the field and Paste then fills it again from the clipboard. Their order matters,
    // and the first needs an empty clipboard.
    cbtest::ClearClipboard();
    struct Case
    {
        const char* name;
        BOOL bPendingSelectAll, bReadOnly;
        UINT nRun;
        BOOL bCut, bCopy, bPaste;
        LPCTSTR textAfter, clipboardAfter;
    } cases[] = {
        {"nothing selected", FALSE, FALSE, 0, FALSE, FALSE, FALSE, _T("hello"), _T("")},
        {"select-all pending, Copy", TRUE, FALSE, ID_EDIT_COPY, TRUE, TRUE, FALSE, _T("hello"), _T("hello")},
        {"read-only", TRUE, TRUE, 0, FALSE, TRUE, FALSE, _T("hello"), _T("hello")},
        {"select-all pending, Cut", TRUE, FALSE, ID_EDIT_CUT, TRUE, TRUE, TRUE, _T(""), _T("hello")},
        {"Paste", FALSE, FALSE, ID_EDIT_PASTE, FALSE, FALSE, TRUE, _T("hello"), _T("hello")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pEdit->SetReadOnly(c.bReadOnly);
        // Removes the selection the previous case left, so only a pending select-all can enable
        // Cut or Copy.
        pWnd->SetSel(0, 0);
        // Posted, so it is still waiting in the queue when the menu is asked for. ShowContextMenu
        // has to let it through before it works out which commands are enabled.
        if (c.bPendingSelectAll)
            ::PostMessage(hWnd, EM_SETSEL, 0, -1);
        // Has to exist before the menu is opened: it takes the menu's place, records the items and
        // their state and answers with the case's command.
        cbtest::CTrackedPopupProbe probe(c.nRun);
        EXPECT_TRUE(pWnd->ShowContextMenu(pEdit, CPoint(2, 2)));
        const std::vector<std::pair<UINT, BOOL>> menu = {
            {ID_EDIT_CUT, c.bCut}, {ID_EDIT_COPY, c.bCopy}, {ID_EDIT_PASTE, c.bPaste}};
        EXPECT_EQ(menu, probe.m_items);
        EXPECT_EQ(CString(c.textAfter), pWnd->GetText());
        EXPECT_EQ(CString(c.clipboardAfter), cbtest::ClipboardText());
    }
    pEdit->SetReadOnly(FALSE);
}

TEST_F(EditFixture, PropertiesRoundTripAndCopy)
{
    pEdit->SetShowLabel(TRUE);
    pEdit->SetReadOnly(TRUE);
    pEdit->SetEditHint(_T("Hint"));
    pEdit->SetEditStyle(ES_NUMBER);
    pEdit->SetShowSpinButtons(TRUE);
    CMemFile file;
    {
        // CArchive buffers its output. The block ends its life, which flushes the data into the
        // file before it is rewound and read.
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        pEdit->DoPropExchange(&px);
    }
    file.SeekToBegin();
    // Made without a bar, so no parent owns it; the test gives up its reference with
    // InternalRelease, as it does for the clone.
    CQKVControlEdit* pLoaded = (CQKVControlEdit*)RUNTIME_CLASS(CQKVControlEdit)->CreateObject();
    {
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        pLoaded->DoPropExchange(&px);
    }
    // Type, id and width were set by the fixture, the other properties above, so none of the
    // values checked here is just the default of a new object.
    EXPECT_EQ(qkvControlTypeEdit, pLoaded->GetType());
    EXPECT_EQ(kEditId, pLoaded->GetID());
    EXPECT_EQ(120, pLoaded->GetWidth());
    EXPECT_TRUE(pLoaded->GetShowLabel());
    EXPECT_TRUE(pLoaded->GetReadOnly());
    EXPECT_EQ(CString(_T("Hint")), pLoaded->GetEditHint());
    EXPECT_EQ((DWORD)ES_NUMBER, pLoaded->GetEditStyle());
    EXPECT_TRUE(pLoaded->GetShowSpinButtons());
    pLoaded->InternalRelease();

    pEdit->SetEditText(_T("copied"));
    CQKVControlEdit* pClone = dynamic_cast<CQKVControlEdit*>(pEdit->Clone());
    ASSERT_NE(nullptr, pClone);
    EXPECT_EQ(CString(_T("copied")), pClone->GetEditText());
    EXPECT_TRUE(pClone->GetReadOnly());
    EXPECT_TRUE(pClone->Compare(pEdit));
    EXPECT_FALSE(pClone->Compare(pBar->GetControl(0))) << "a button is no edit field";
    pClone->InternalRelease();
}

// One hook serves the thread's companions. The first to ask becomes its owner, and a later one
// neither takes it over nor ends it.
TEST_F(EditFixture, SuggestionWindowIsWatchedByTheFirstCompanionOnly)
{
    CQKVControlComboBoxAutoCompleteWnd first, second;
    HWND hEdit = EditWindow();
    first.Init(hEdit, 0x1);
    first.SetHook(TRUE);
    second.SetHook(TRUE);
    EXPECT_EQ(&first, CQKVControlComboBoxAutoCompleteWnd::GetHookOwner());

    // No system library here makes the suggestion window: a window of its class stands in.
    HWND hSuggest = ::CreateWindowEx(WS_EX_TOOLWINDOW, _T("STATIC"), _T(""), WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL,
                                     NULL);
    // Only the class name matters to the companion, so the default window procedure is enough.
    WNDCLASS wc = {};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = ::GetModuleHandle(NULL);
    wc.lpszClassName = _T("Auto-Suggest Dropdown");
    ::RegisterClass(&wc);
    // Created without WS_VISIBLE, so the SetWindowPos call further down is what shows it, and that
    // is the moment the hook has to notice.
    HWND hDrop = ::CreateWindowEx(WS_EX_TOOLWINDOW, _T("Auto-Suggest Dropdown"), _T(""), WS_POPUP, 0, 0, 50, 50, NULL,
                                  NULL, wc.hInstance, NULL);
    ::SetWindowPos(hSuggest, NULL, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ((HWND)NULL, first.GetDropDownWindow()) << "another class is not the suggestion list";
    ::SetWindowPos(hDrop, NULL, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(hDrop, first.GetDropDownWindow());
    EXPECT_EQ((HWND)NULL, second.GetDropDownWindow());
    EXPECT_TRUE(QKVGetThreadMouseManager()->IsTrustedWindow(hDrop)) << "clicks there keep the popups open";
    MSG msg;
    // The filter admits just this message for the window given to Init, so the check fails if the
    // notice was posted elsewhere; PM_REMOVE takes it off the queue.
    EXPECT_TRUE(::PeekMessage(&msg, hEdit, QKVWM_AUTOCOMPLETE_SHOWN, QKVWM_AUTOCOMPLETE_SHOWN, PM_REMOVE));
    WPARAM wp = 0;
    LPARAM lp = 0;
    LRESULT lr = 0;
    EXPECT_EQ(2, first.OnHookMessage(NULL, WM_MOUSEWHEEL, wp, lp, lr)) << "the wheel goes on to the list";

    ::SetWindowPos(hDrop, NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ((HWND)NULL, first.GetDropDownWindow());
    EXPECT_FALSE(QKVGetThreadMouseManager()->IsTrustedWindow(hDrop));
    // The same wheel message that got 2 while the list was showing is now left alone with 0.
    EXPECT_EQ(0, first.OnHookMessage(NULL, WM_MOUSEWHEEL, wp, lp, lr));

    second.SetHook(FALSE);
    EXPECT_EQ(&first, CQKVControlComboBoxAutoCompleteWnd::GetHookOwner()) << "only the owner removes the hook";
    // The owner lets go before the windows are destroyed, so the hook does not see them end.
    first.SetHook(FALSE);
    EXPECT_EQ(nullptr, CQKVControlComboBoxAutoCompleteWnd::GetHookOwner());
    ::DestroyWindow(hDrop);
    ::DestroyWindow(hSuggest);
    ::UnregisterClass(_T("Auto-Suggest Dropdown"), wc.hInstance);
}

TEST_F(EditFixture, ClassicFieldIsWhiteInsideItsFrameWithSpinArrows)
{
    pEdit->SetShowSpinButtons(TRUE);
    // The sunken frame is checked for the selected state, so the field is selected before the
    // picture is taken.
    pEdit->SetSelected(TRUE);
    site.Layout();
    pBar->OnRecalcLayout();
    // The edit window is hidden for the picture: what the bar draws under it shows.
    pEdit->GetEditCtrl()->ShowWindow(SW_HIDE);
    cbtest::BarPicture pic(pBar);
    CRect rc = pEdit->GetRect();
    // The label, if there is one, lies left of the field and is no part of the frame, so its width
    // is taken off.
    CRect rcField(rc.left + pEdit->GetLabelWidth(), rc.top, rc.right, rc.bottom);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), pic.Pixel(rcField.left + 6, rcField.CenterPoint().y));
    EXPECT_EQ(::GetSysColor(COLOR_3DSHADOW), pic.Pixel(rcField.left, rcField.CenterPoint().y))
        << "the selected field's sunken frame";
    CRect rcSpin = pEdit->GetSpinButtonsRect();
    // Only pixels in the button text colour count as arrow. The lower bound leaves the exact shape
    // of the triangles open.
    int nArrow = pic.Count(rcSpin.left, rcSpin.top, rcSpin.right, rcSpin.bottom,
                           [](COLORREF c) { return c == ::GetSysColor(COLOR_BTNTEXT); });
    EXPECT_GE(nArrow, 8) << "two small triangles";
    // Three pixels in from the corner there is no arrow yet, just the button's face.
    EXPECT_EQ(::GetSysColor(COLOR_3DFACE), pic.Pixel(rcSpin.left + 3, rcSpin.top + 3));
}

// A field placed in a caption drawn on glass paints itself opaque, elsewhere not.
TEST_F(EditFixture, TheFieldPaintsOpaqueOnGlassOnly)
{
    cbtest::CControlsOnGlassScope glass;
    for (BOOL bGlass : {TRUE, FALSE})
    {
        glass.Set(bGlass);
        CRect rc = pEdit->GetRect();
        // Two pixels right and then back again: both passes give the field a changed rectangle, so
        // its window is placed anew and takes up the current glass setting.
        rc.OffsetRect(bGlass ? 2 : -2, 0);
        pEdit->SetRect(rc);
        ASSERT_NE(nullptr, pEdit->GetEditCtrl());
        EXPECT_EQ(bGlass, pEdit->GetEditCtrl()->IsOpaquePaint()) << bGlass;
    }
}
