// Key tips of the command bars: their letters, their windows and where they stand, narrowing and choosing
// them by typed letters, the levels of nested bars, and when they go away.
#include <gtest/gtest.h>

#include "common/QKVDCGuards.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"

using cbtest::CTestSite;

namespace
{
// Counts the beeps of the test that is running. SetUp sets it back to 0, so the tests can compare
// absolute numbers.
int g_nBeeps = 0;
// Takes the place of MessageBeep through CQKVShortcutManager::s_pfnMessageBeep. It must keep that
// function's signature, and it returns TRUE as a beep that succeeded would.
BOOL WINAPI CountBeep(UINT)
{
    g_nBeeps++;
    return TRUE;
}

// Gives each test a fresh site window with key tips switched on and the beep replaced by a
// counter. Tests either call ShowKeyboardTips directly, after which the tips can be read at once,
// or go through ActivateBar, after which Settle must run first.
struct KeyTipsFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;
    cbtest::LetterKeysScope keys;

    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(30, 30, 630, 330)));
        pCommandBars = site.m_pCommandBars;
        pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
        // The pointer is static and outlives the fixture, so TearDown has to put the real
        // MessageBeep back, or later tests in the process would go on counting silently.
        CQKVShortcutManager::s_pfnMessageBeep = &CountBeep;
        g_nBeeps = 0;
    }
    void TearDown() override
    {
        // Runs while the site is still alive: the fixture's members are destroyed only after
        // TearDown returns.
        pCommandBars->ClosePopups();
        CQKVShortcutManager::s_pfnMessageBeep = &::MessageBeep;
    }

    CQKVToolBar* AddBar(LPCTSTR lpszTitle, const std::vector<LPCTSTR>& captions)
    {
        return site.AddCaptionBar(lpszTitle, qkvBarTop, captions);
    }

    // Reads the tips in the order the command bars hold them, so a comparison with the result
    // checks the order as well as the letters.
    std::vector<CString> TipTexts() const
    {
        std::vector<CString> texts;
        for (int i = 0; i < pCommandBars->GetKeyboardTipCount(); i++)
            texts.push_back(pCommandBars->GetKeyboardTip(i)->m_strTip);
        return texts;
    }
    // Returns the first tip whose text matches exactly, including case, or NULL. The command bars
    // own the tip, so the pointer must not be kept across a key or a call that narrows or hides
    // the tips.
    CQKVCommandBarKeyboardTip* FindTip(LPCTSTR lpszText) const
    {
        for (int i = 0; i < pCommandBars->GetKeyboardTipCount(); i++)
            if (pCommandBars->GetKeyboardTip(i)->m_strTip == lpszText)
                return pCommandBars->GetKeyboardTip(i);
        return NULL;
    }
    // Lets the posted key-tip timers arrive.
    void Settle() { cbtest::Pump(50); }
};

// Turns the tip texts into one string such as "PA,PR,S", which gtest prints readably on a
// mismatch. The cast to char is enough because the expected letters and digits are plain ASCII; no
// tips give an empty string.
std::string Joined(const std::vector<CString>& texts)
{
    std::string s;
    for (const CString& t : texts)
    {
        if (!s.empty())
            s += ",";
        for (int i = 0; i < t.GetLength(); i++)
            s += (char)t[i];
    }
    return s;
}

} // namespace

// A bar whose tips stand at one client point with the alignments a ribbon uses.
class CAlignedTipsBar : public CQKVToolBar
{
    // AddToolBar is handed the runtime class and makes the bar from it, which needs the dynamic
    // creation these macros provide.
    DECLARE_DYNCREATE(CAlignedTipsBar)

public:
    // One tip is made per entry, in this order, so index i here is also the index of the tip. It
    // has to be filled before ShowKeyboardTips.
    std::vector<DWORD> m_aligns;
    // Replaces the bar's own making of tips. All tips share one control and one client point, so a
    // difference in their window positions can come only from the alignment.
    virtual void CreateKeyboardTips() override
    {
        for (DWORD dwAlign : m_aligns)
        {
            // Control 0 is the target, so the bar needs at least one control before its tips are
            // shown.
            CQKVCommandBarKeyboardTip* pTip =
                new CQKVCommandBarKeyboardTip(GetCommandBars(), GetControl(0), _T("Tip"), CPoint(100, 30), dwAlign, TRUE);
            // The same text gives the tips the same size, which lets the test measure the first
            // one and work out the places of the others from it.
            pTip->m_strTip = _T("WW");
            pTip->m_bExplicit = TRUE;
            GetCommandBars()->AddKeyboardTip(pTip);
        }
    }
};
IMPLEMENT_DYNCREATE(CAlignedTipsBar, CQKVToolBar)

TEST_F(KeyTipsFixture, LettersComeFromMnemonicsFirstLettersAndSecondLettersOfTheCaption)
{
    // The captions show the rules one by one. Paste, Print and Page Setup share P and get PA, PR
    // and PS. The marked letter wins in Rec&ord, giving O. Two controls named A have no second
    // letter and become A1 and A2, while of three named Ab the first gets AB and the others fall
    // back to A1 and A2. "&Save As" takes SA, so Save moves on to SV.
    struct Case
    {
        std::vector<LPCTSTR> captions;
        // May be shorter than the captions: only the leading controls are then set. {"PX"} sets
        // the first control and leaves the other two to get PR and PA.
        std::vector<LPCTSTR> explicitTips;   // "" for none
        const char* szExpected;
    } cases[] = {
        {{_T("Paste"), _T("Print"), _T("Page Setup")}, {}, "PA,PR,PS"},
        {{_T("Rec&ord"), _T("Save")}, {}, "O,S"},
        {{_T("Paste"), _T("Print"), _T("Page")}, {_T("PX")}, "PX,PR,PA"},
        {{_T("A"), _T("A")}, {}, "A1,A2"},
        {{_T("Ab"), _T("Ab"), _T("Ab")}, {}, "AB,A1,A2"},
        {{_T("&Save As"), _T("Save")}, {}, "SA,SV"},
        {{_T("new"), _T("Next")}, {_T(""), _T("Q")}, "N,Q"},
    };
    for (const Case& c : cases)
    {
        // The case number is the distance of c from the start of the array, which works only
        // because c is a reference into it and not a copy.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        CQKVToolBar* pBar = AddBar(_T(""), c.captions);
        // The explicit tips must be in place before the tips are shown. An empty one counts as
        // none, so "new" still gets N, in upper case, while Next shows its Q and no longer
        // competes for N.
        for (size_t i = 0; i < c.explicitTips.size(); i++)
            pBar->GetControl((int)i)->SetKeyboardTip(c.explicitTips[i]);
        pCommandBars->ShowKeyboardTips(pBar, 1);
        EXPECT_EQ(c.szExpected, Joined(TipTexts()));
        EXPECT_EQ(pBar, pCommandBars->GetKeyboardTipsBar());
        EXPECT_EQ(1, pBar->GetKeyboardTipsLevel());
        pCommandBars->HideKeyboardTips();
        // Takes the bar out again so that it does not stand beside the bar of the next case.
        pCommandBars->Remove(pBar);
    }
}

TEST_F(KeyTipsFixture, ControlsWithoutATipAndOtherBars)
{
    // The controls are Cut 0, the empty caption 1, Skip 2, Hidden 3 and Copy 4. Only Cut and Copy
    // end up with tips; since both begin with C they need two letters, CU and CO.
    CQKVToolBar* pBar = AddBar(_T("Standard"), {_T("Cut"), _T(""), _T("Skip"), _T("Hidden"), _T("Copy")});
    pBar->GetControl(2)->SetFlags(qkvControlFlagSkipFocus);
    pBar->GetControl(3)->SetVisible(FALSE);
    // A gallery gets no tip of its own even though it has a caption; the expected list below has
    // no G.
    CQKVControl* pGallery = pBar->GetControls()->Add(qkvControlTypeGallery, 0);
    pGallery->SetCaption(_T("Gallery"));
    CQKVToolBar* pFormat = AddBar(_T("Format"), {_T("Bold")});
    CQKVToolBar* pUntitled = AddBar(_T(""), {_T("Italic")});
    (void)pUntitled;
    pCommandBars->ShowKeyboardTips(pBar, 1);
    EXPECT_EQ("CU,CO,F", Joined(TipTexts())) << "a bar without a title gets no tip";
    CQKVCommandBarKeyboardTip* pFormatTip = FindTip(_T("F"));
    ASSERT_NE(nullptr, pFormatTip);
    // A tip that stands for another bar has the bar itself as its target, not one of that bar's
    // controls.
    EXPECT_EQ(pFormat, pFormatTip->m_pTarget);
    CRect rcFormat, rcTip;
    pFormat->GetWindowRect(&rcFormat);
    pFormatTip->GetWindowRect(&rcTip);
    EXPECT_EQ(rcFormat.TopLeft(), rcTip.TopLeft()) << "a bar's tip stands at its top-left corner";

    // A popup bar offers no tips for the other bars.
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pPopup->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("One"));
    // The popup has to be up before its tips are asked for, because a bar without a window shows
    // none, as the part further down checks.
    ASSERT_TRUE(pPopup->PopupAt(100, 100));
    pCommandBars->ShowKeyboardTips(pPopup, 1);
    EXPECT_EQ("O", Joined(TipTexts()));
    // Tracking ends before the test gives up the reference it got from CreatePopupBar.
    pPopup->SetTrackingMode(FALSE);
    pPopup->InternalRelease();

    // Nothing without the option, without a window, or without a tip.
    pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = FALSE;
    pCommandBars->ShowKeyboardTips(pBar, 1);
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    EXPECT_EQ(NULL, pCommandBars->GetKeyboardTipsBar());
    pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    // This bar is told its command bars but never gets a window. The test holds the only reference
    // it made with new and drops it with InternalRelease.
    CQKVToolBar* pNoWindow = new CQKVToolBar();
    pNoWindow->SetCommandBars(pCommandBars);
    pCommandBars->ShowKeyboardTips(pNoWindow, 1);
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    pNoWindow->InternalRelease();
    // Both titled bars are hidden before the last check, since a visible one would offer its own
    // tip on the empty bar and the count would not be 0.
    pFormat->SetVisible(FALSE);
    CQKVToolBar* pEmpty = AddBar(_T(""), {});
    pBar->SetVisible(FALSE);
    pCommandBars->ShowKeyboardTips(pEmpty, 1);
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    EXPECT_EQ(NULL, pCommandBars->GetKeyboardTipsBar()) << "a bar without tips is not recorded";
}

TEST_F(KeyTipsFixture, TipWindowsStandBesideTheirControls)
{
    CQKVToolBar* pBar = AddBar(_T(""), {_T("Wide"), _T("Off")});
    CQKVControl* pOff = pBar->GetControl(1);
    // The second control is the disabled one, which is why the loop expects a translucent tip
    // exactly at index 1.
    pOff->SetEnabled(FALSE);
    pCommandBars->ShowKeyboardTips(pBar, 1);
    ASSERT_EQ(2, pCommandBars->GetKeyboardTipCount());
    for (int i = 0; i < 2; i++)
    {
        CQKVCommandBarKeyboardTip* pTip = pCommandBars->GetKeyboardTip(i);
        SCOPED_TRACE(i);
        ASSERT_TRUE(pTip->GetSafeHwnd());
        EXPECT_TRUE(pTip->IsWindowVisible());
        // A tip that became the active window would take the keyboard away from the frame whose
        // keys choose the tips.
        EXPECT_NE(pTip->m_hWnd, ::GetActiveWindow());
        DWORD dwExStyle = pTip->GetExStyle();
        EXPECT_TRUE(dwExStyle & WS_EX_TOOLWINDOW);
        EXPECT_TRUE(dwExStyle & WS_EX_TOPMOST);
        // As an owned window the tip stays above the site's window, and Windows destroys it
        // together with its owner.
        EXPECT_EQ(site.m_hWnd, ::GetWindow(pTip->m_hWnd, GW_OWNER));
        // HTTRANSPARENT lets the mouse reach the window of the same thread that lies under the
        // tip.
        EXPECT_EQ(HTTRANSPARENT, pTip->SendMessage(WM_NCHITTEST, 0, 0));

        // The anchor lies 12 pixels right of the control's left edge and 11 above its bottom. For
        // a control with left 0 and bottom 22 that is the client point (12, 11), which is then
        // turned into screen coordinates.
        CRect rcControl = pBar->GetControl(i)->GetRect();
        CPoint ptAnchor(rcControl.left + 12, rcControl.bottom - 11);
        pBar->ClientToScreen(&ptAnchor);
        CRect rcTip;
        pTip->GetWindowRect(&rcTip);
        EXPECT_EQ(ptAnchor, rcTip.TopLeft());
        CClientDC dc(pBar);
        // The status font has to be selected while the text is measured, or the extent would
        // belong to the DC's default font. A text of 20 by 13 gives a tip of 26 by 15; a narrow
        // one is held at the minimum width of 16.
        CQKVFontDC font(&dc, pCommandBars->GetPaintManager()->GetStatusFont());
        CSize szText = dc.GetTextExtent(pTip->m_strTip);
        EXPECT_EQ(std::max(16, (int)szText.cx + 6), rcTip.Width());
        EXPECT_EQ(std::max(15, (int)szText.cy + 2), rcTip.Height());

        // A disabled tip is translucent.
        BYTE nAlpha = 0;
        DWORD dwFlags = 0;
        BOOL bLayered = (dwExStyle & WS_EX_LAYERED) != 0;
        EXPECT_EQ(i == 1, bLayered);
        // Only a layered window has attributes to read, so the alpha is checked for the disabled
        // tip alone.
        if (bLayered)
        {
            ASSERT_TRUE(::GetLayeredWindowAttributes(pTip->m_hWnd, NULL, &nAlpha, &dwFlags));
            EXPECT_EQ(150, nAlpha);
            EXPECT_EQ((DWORD)LWA_ALPHA, dwFlags & LWA_ALPHA);
        }
    }

    // In a right-to-left frame a control's tip ends at its anchor.
    pCommandBars->HideKeyboardTips();
    // The tips were hidden first, so the ones shown now are placed with the new style. The bar's
    // own window already exists and is not mirrored by the change, so the anchor is worked out as
    // before.
    site.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    pCommandBars->ShowKeyboardTips(pBar, 1);
    CRect rcControl = pBar->GetControl(0)->GetRect();
    CPoint ptAnchor(rcControl.left + 12, rcControl.bottom - 11);
    pBar->ClientToScreen(&ptAnchor);
    CRect rcTip;
    pCommandBars->GetKeyboardTip(0)->GetWindowRect(&rcTip);
    // The tip now extends to the left of the anchor: with the anchor at x 100, a tip 16 wide
    // covers 84 to 100.
    EXPECT_EQ(ptAnchor.x, rcTip.right);
    EXPECT_EQ(ptAnchor.y, rcTip.top);
    site.ModifyStyleEx(WS_EX_LAYOUTRTL, 0);

    // Hiding destroys the windows.
    HWND hTip = pCommandBars->GetKeyboardTip(0)->m_hWnd;
    // The window handle was copied beforehand, because the tip object can no longer be asked once
    // the tips are hidden.
    pCommandBars->HideKeyboardTips();
    EXPECT_FALSE(::IsWindow(hTip));
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipsLevel());
    EXPECT_EQ(0, pBar->GetKeyboardTipsLevel());
}

TEST_F(KeyTipsFixture, AlignmentBitsPlaceTheTipAroundItsAnchor)
{
    CAlignedTipsBar* pBar = dynamic_cast<CAlignedTipsBar*>(
        pCommandBars->AddToolBar(_T("Aligned"), qkvBarTop, RUNTIME_CLASS(CAlignedTipsBar)));
    ASSERT_NE(nullptr, pBar);
    pBar->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("X"));
    // Bit 1 moves the tip left by half its width and 2 by all of it; 4 moves it up by half its
    // height and 8 by all of it; 0 leaves the top-left corner on the anchor. The last two entries
    // combine a horizontal with a vertical bit.
    pBar->m_aligns = {0, 1, 2, 4, 8, 1 | 4, 2 | 8};
    site.Layout();
    pCommandBars->ShowKeyboardTips(pBar, 1);
    ASSERT_EQ(7, pCommandBars->GetKeyboardTipCount());
    CPoint pt(100, 30);
    pBar->ClientToScreen(&pt);
    CRect rc0;
    pCommandBars->GetKeyboardTip(0)->GetWindowRect(&rc0);
    int w = rc0.Width(), h = rc0.Height();
    // In the order of m_aligns. With the anchor at (100, 30) and a tip of 20 by 15, the
    // combination 1 | 4 gives (90, 23), as half of 15 rounds down to 7.
    CPoint expected[] = {
        {pt.x, pt.y},         {pt.x - w / 2, pt.y},         {pt.x - w, pt.y},    {pt.x, pt.y - h / 2},
        {pt.x, pt.y - h},     {pt.x - w / 2, pt.y - h / 2}, {pt.x - w, pt.y - h},
    };
    for (int i = 0; i < 7; i++)
    {
        CRect rc;
        pCommandBars->GetKeyboardTip(i)->GetWindowRect(&rc);
        EXPECT_EQ(expected[i], rc.TopLeft()) << "alignment " << pBar->m_aligns[i];
    }
}

TEST_F(KeyTipsFixture, TypedLettersNarrowTheTipsAndChooseOne)
{
    CQKVToolBar* pBar = AddBar(_T(""), {_T("Paste"), _T("Print"), _T("Save"), _T("Page Setup")});
    // The IDs run from 6000 for Paste to 6003 for Page Setup, and the site counts the commands it
    // receives under them.
    for (int i = 0; i < 4; i++)
        pBar->GetControl(i)->SetID(6000 + i);
    pBar->GetControl(3)->SetEnabled(FALSE);
    pCommandBars->GetCommandBarsOptions()->bDisableCommandIfNoHandler = FALSE;   // the site has no handlers
    pCommandBars->ActivateBar(pBar);
    Settle();
    ASSERT_EQ(pBar, pCommandBars->GetKeyboardTipsBar()) << "a bar activated from the keyboard shows its tips";
    // The disabled Page Setup keeps its tip: typing it is answered with a beep, not treated as an
    // unknown letter.
    EXPECT_EQ("PA,PR,S,PS", Joined(TipTexts()));

    // A key no tip begins with beeps and changes nothing; Shift and Ctrl alone never beep.
    EXPECT_EQ(1, pBar->OnHookKeyDown('Z', 0));
    EXPECT_EQ(1, g_nBeeps);
    pBar->OnKeyboardTipChar(VK_SHIFT);
    pBar->OnKeyboardTipChar(VK_CONTROL);
    EXPECT_EQ(1, g_nBeeps);
    EXPECT_EQ(4, pCommandBars->GetKeyboardTipCount());

    // P keeps the three P tips; S then finds the disabled Page Setup: a beep, nothing run.
    HWND hSave = FindTip(_T("S"))->m_hWnd;
    EXPECT_EQ(1, pBar->OnHookKeyDown('P', 0));
    EXPECT_EQ("PA,PR,PS", Joined(TipTexts()));
    EXPECT_FALSE(::IsWindow(hSave)) << "the tip left out is destroyed";
    // The count is 1 although two letters were pressed: the refused Z was not added to what has
    // been typed.
    EXPECT_EQ(1, pCommandBars->GetKeyboardTipsTyped());
    // With P already typed this completes PS. The one-letter tip of Save was dropped by the P and
    // no longer competes for the key.
    pBar->OnHookKeyDown('S', 0);
    EXPECT_EQ(2, g_nBeeps);
    EXPECT_EQ(0, site.CommandCount(6003));
    EXPECT_TRUE(pBar->IsTrackingMode());

    // R completes Print: it runs, and the tips go with the tracking.
    pBar->OnHookKeyDown('R', 0);
    // R completes PR only because the refused S left the typed P standing. The command has run by
    // the time the key call returns.
    EXPECT_EQ(1, site.CommandCount(6001));
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    EXPECT_FALSE(pBar->IsTrackingMode());

    // A one-letter tip is chosen at once.
    pCommandBars->ActivateBar(pBar);
    Settle();
    // All four tips are back, so nothing typed in the previous round narrows the new one.
    EXPECT_EQ("PA,PR,S,PS", Joined(TipTexts()));
    EXPECT_TRUE(pBar->IsTrackingMode());
    pBar->OnHookKeyDown('S', 0);
    EXPECT_EQ(1, site.CommandCount(6002));
}

TEST_F(KeyTipsFixture, NestedBarsShowTheirTipsAndEscapeGoesBack)
{
    CQKVMenuBar* pMenuBar = pCommandBars->SetMenu(_T("Menu"), IDR_TEST_MENU);
    CQKVToolBar* pTools = AddBar(_T("Tools"), {_T("Run")});
    site.Layout();
    ASSERT_TRUE(pCommandBars->ActivateBar(pMenuBar));
    Settle();
    ASSERT_EQ(pMenuBar, pCommandBars->GetKeyboardTipsBar());
    EXPECT_EQ("F,E,O,H,T", Joined(TipTexts())) << "the menu's titles, then the other bar";

    // E opens the Edit menu, which shows its own tips; the menu bar's are gone.
    pMenuBar->OnHookKeyDown('E', 0);
    // Control 1 is the Edit title; the bar of its popup is the menu that the key has opened.
    CQKVPopupBar* pEdit = dynamic_cast<CQKVPopupBar*>(pMenuBar->GetControl(1)->GetCommandBar());
    ASSERT_NE(nullptr, pEdit);
    ASSERT_TRUE(pEdit->IsTrackingMode());
    Settle();
    EXPECT_EQ(pEdit, pCommandBars->GetKeyboardTipsBar());
    EXPECT_EQ("C,P,R,F", Joined(TipTexts()));
    EXPECT_FALSE(FindTip(_T("C"))->m_bEnabled) << "Copy is greyed";

    // A popup that grows puts its tips beside the new places.
    pEdit->GetControls()->Add(qkvControlTypeButton, 0)->SetCaption(_T("Zoom"));
    // The new layout takes the old tips away at once and brings them back by the posted timer,
    // hence a count of 0 here and the full list only after Settle.
    pEdit->OnRecalcLayout();
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    Settle();
    EXPECT_EQ("C,P,R,F,Z", Joined(TipTexts()));

    // Escape closes the menu and brings the menu bar's tips back.
    pEdit->OnHookKeyDown(VK_ESCAPE, 0);
    EXPECT_FALSE(pEdit->IsTrackingMode());
    Settle();
    EXPECT_EQ(pMenuBar, pCommandBars->GetKeyboardTipsBar());
    EXPECT_EQ(5, pCommandBars->GetKeyboardTipCount());

    // Escape at a level above 1 shows the level below and keeps tracking.
    pCommandBars->ShowKeyboardTips(pMenuBar, 2);
    // From level 2 this steps down to level 1 and the bar stays in tracking, unlike the Escape in
    // the Edit menu above, which ended that menu's tracking.
    pMenuBar->OnHookKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(1, pMenuBar->GetKeyboardTipsLevel());
    EXPECT_TRUE(pMenuBar->IsTrackingMode());

    // An arrow key moves on without tips; a bar's tip hands the keyboard to that bar.
    pMenuBar->OnHookKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    // The arrow key has removed the tips, so they are shown again by hand to have a T to choose.
    pCommandBars->ShowKeyboardTips(pMenuBar, 1);
    pMenuBar->OnHookKeyDown('T', 0);
    EXPECT_FALSE(pMenuBar->IsTrackingMode());
    EXPECT_TRUE(pTools->IsTrackingMode());
    Settle();
    EXPECT_EQ(pTools, pCommandBars->GetKeyboardTipsBar());

    // Leaving tracking (a click elsewhere, the frame losing the focus) takes the tips away.
    pCommandBars->ClosePopups();
    // Waiting matters here: a tip timer still under way could otherwise bring tips up after the
    // check.
    Settle();
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    EXPECT_EQ(NULL, pCommandBars->GetKeyboardTipsBar());

    // The mouse entering tracking shows none.
    pMenuBar->SetTrackingMode(TRUE, FALSE, FALSE);
    // Without the wait the count of 0 would prove nothing, because tips of a tracked bar arrive
    // only with the timer.
    Settle();
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    pMenuBar->SetTrackingMode(FALSE);
}

// Uses its own site instead of the fixture, because it releases the command bars itself and the
// fixture's TearDown would still call them.
TEST(KeyTipsLifetime, TheCommandBarsTakeTheirTipsWithThem)
{
    CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(30, 30, 430, 230)));
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Bar"), qkvBarTop);
    pBar->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("One"));
    site.Layout();
    pCommandBars->ShowKeyboardTips(pBar, 1);
    ASSERT_EQ(1, pCommandBars->GetKeyboardTipCount());
    HWND hTip = pCommandBars->GetKeyboardTip(0)->m_hWnd;
    ASSERT_TRUE(::IsWindow(hTip));

    // Removing the bar that shows them hides them.
    pCommandBars->Remove(pBar);
    EXPECT_FALSE(::IsWindow(hTip));
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());

    CQKVToolBar* pOther = pCommandBars->AddToolBar(_T("Other"), qkvBarTop);
    pOther->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("Two"));
    site.Layout();
    pCommandBars->ShowKeyboardTips(pOther, 1);
    hTip = pCommandBars->GetKeyboardTip(0)->m_hWnd;
    // The site's pointer is cleared before the release so that the site is not left holding
    // command bars that are gone. The tip must then vanish without a call to HideKeyboardTips.
    site.m_pCommandBars = NULL;
    pCommandBars->InternalRelease();
    EXPECT_FALSE(::IsWindow(hTip));
}
