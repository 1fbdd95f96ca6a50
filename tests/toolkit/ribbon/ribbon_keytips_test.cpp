// Key tips of the ribbon: their letters, where the tips of group controls stand, and the tips driven by
// real keys in an active frame.
#include "ribbon_test_support.h"

#include <framework/Frame.h>

#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "ribbon/QKVRibbonKeyboardTips.h"
#include "ribbon/QKVRibbonPopups.h"
#include "ribbon/QKVRibbonSystemButton.h"

#include <set>
#include <vector>

using namespace ribbontest;

namespace
{
struct TipInput
{
    LPCTSTR lpszCaption;
    LPCTSTR lpszGiven;    // explicit tip text, or NULL
    LPCTSTR lpszPrefix;   // or NULL
};

// The tip texts of the tips shown by the command bars, in order.
std::vector<CString> TipTexts(CQKVCommandBars* pCommandBars)
{
    std::vector<CString> texts;
    CQKVKeyboardTipArray& arrTips = pCommandBars->GetKeyboardTips();
    for (INT_PTR i = 0; i < arrTips.GetSize(); i++)
        texts.push_back(arrTips[i]->m_strTip);
    return texts;
}

CQKVCommandBarKeyboardTip* FindTip(CQKVCommandBars* pCommandBars, CCmdTarget* pTarget)
{
    CQKVKeyboardTipArray& arrTips = pCommandBars->GetKeyboardTips();
    for (INT_PTR i = 0; i < arrTips.GetSize(); i++)
        if (arrTips[i]->m_pTarget == pTarget)
            return arrTips[i];
    return NULL;
}
} // namespace

TEST(RibbonKeyTips, LettersComeFromMnemonicsAndSharedFirstLettersGetASecond)
{
    struct Case
    {
        std::vector<TipInput> tips;
        std::vector<CString> expected;
    } cases[] = {
        {{{_T("&Home"), NULL, NULL}, {_T("&Insert"), NULL, NULL}, {_T("F&ormat"), NULL, NULL}}, {_T("H"), _T("I"), _T("O")}},
        // The letter after a space first, then one of the caption, then a digit.
        {{{_T("Font Color"), NULL, NULL}, {_T("Font Size"), NULL, NULL}}, {_T("FC"), _T("FS")}},
        {{{_T("Paste"), NULL, NULL}, {_T("Print"), NULL, NULL}, {_T("Preview"), NULL, NULL}}, {_T("PA"), _T("PR"), _T("PE")}},
        {{{_T("A"), NULL, NULL}, {_T("A"), NULL, NULL}, {_T("&a"), NULL, NULL}}, {_T("A1"), _T("A2"), _T("A3")}},
        // A given two-letter text keeps its letters and takes its second one out of use.
        {{{_T("Page"), _T("PA"), NULL}, {_T("Paste"), NULL, NULL}}, {_T("PA"), _T("PS")}},
        // Popup buttons of groups: the prefix, then a letter of the group's caption.
        {{{_T("Clipboard"), NULL, _T("Z")}, {_T("Font"), NULL, _T("Z")}, {_T("Zoom"), NULL, NULL}}, {_T("ZC"), _T("ZF"), _T("ZO")}},
        // A tip without a caption goes, a given one stays.
        {{{_T(""), NULL, NULL}, {_T(""), _T("1"), NULL}, {_T("Cut"), NULL, NULL}}, {_T("1"), _T("C")}},
        // A space is never a tip letter.
        {{{_T("B B"), NULL, NULL}, {_T("B"), NULL, NULL}}, {_T("BB"), _T("B1")}},
    };
    for (const Case& c : cases)
    {
        CQKVKeyboardTipArray arrTips;
        for (const TipInput& s : c.tips)
        {
            CQKVCommandBarKeyboardTip* pTip =
                new CQKVCommandBarKeyboardTip(NULL, NULL, s.lpszCaption, CPoint(0, 0), 0, TRUE);
            if (s.lpszGiven)
            {
                pTip->m_strTip = s.lpszGiven;
                pTip->m_bExplicit = TRUE;
            }
            if (s.lpszPrefix)
                pTip->m_strPrefix = s.lpszPrefix;
            arrTips.Add(pTip);
        }
        CQKVRibbonKeyboardTips::AssignTexts(arrTips);
        std::vector<CString> texts;
        for (INT_PTR i = 0; i < arrTips.GetSize(); i++)
        {
            texts.push_back(arrTips[i]->m_strTip);
            delete arrTips[i];
        }
        EXPECT_EQ(c.expected, texts) << CStringA(c.tips[0].lpszCaption).GetString();
    }
}

TEST(RibbonKeyTips, GroupTipsStandByTheirControls)
{
    ThemeScope theme(6);
    CRibbonSite site(1000, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    CQKVRibbonTab* pHome = pRibbon->AddTab(_T("&Home"), 1);
    CQKVRibbonGroup* pClipboard = pHome->AddGroup(_T("Clipboard"), 100);
    CQKVControl* pPaste = pClipboard->Add(qkvControlTypeButton, 1000, _T("Paste"));
    pPaste->SetStyle(qkvStyleIconAboveCaption);
    CQKVControl* arrSmall[3];
    for (int i = 0; i < 3; i++)
        arrSmall[i] = pClipboard->Add(qkvControlTypeButton, 1001 + i, i == 0 ? _T("Cut") : i == 1 ? _T("Copy") : _T("Format"));
    CQKVControl* pCheck = pClipboard->Add(qkvControlTypeCheckBox, 1004, _T("Ruler"));
    CQKVControl* pSkipped = pClipboard->Add(qkvControlTypeButton, 1005, _T("Skipped"));
    pSkipped->SetFlags(qkvControlFlagSkipFocus);
    pClipboard->ShowOptionButton(TRUE);
    // Without a caption or tip text of its own a control gets no tip.
    pClipboard->GetControlGroupOption()->SetCaption(_T("Clipboard Options"));
    Layout(site);
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    pCommandBars->SetKeyboardTipsLevel(2);
    pRibbon->CreateKeyboardTips();

    CRect rcGroup = pClipboard->GetRect();
    CRect rcStrip = pClipboard->GetCaptionRect();
    rcStrip.top += 2;
    struct Case
    {
        CQKVControl* pControl;
        CPoint pt;
        DWORD dwAlign;
    } cases[] = {
        // A large button: centred above the caption strip.
        {pPaste, CPoint(pPaste->GetRect().CenterPoint().x, rcStrip.top - 2), 5},
        // Small buttons by the third of the group they are in.
        {arrSmall[0], CPoint(arrSmall[0]->GetRect().left + 11, rcGroup.top + 2), 4},
        {arrSmall[1], CPoint(arrSmall[1]->GetRect().left + 11, rcGroup.CenterPoint().y - 1), 4},
        {arrSmall[2], CPoint(arrSmall[2]->GetRect().left + 11, rcStrip.top - 2), 4},
        // The option button in the caption strip: at the bottom of the groups.
        {pClipboard->GetControlGroupOption(),
         CPoint(pClipboard->GetControlGroupOption()->GetRect().CenterPoint().x, pRibbon->GetGroupsRect().bottom - 6), 1},
    };
    for (const Case& c : cases)
    {
        CQKVCommandBarKeyboardTip* pTip = FindTip(pCommandBars, c.pControl);
        ASSERT_NE(nullptr, pTip) << CStringA(c.pControl->GetCaption()).GetString();
        EXPECT_EQ(c.pt, pTip->m_pt) << CStringA(c.pControl->GetCaption()).GetString();
        EXPECT_EQ(c.dwAlign, pTip->m_dwAlign) << CStringA(c.pControl->GetCaption()).GetString();
        EXPECT_TRUE(pTip->m_bVisible);
    }
    CQKVCommandBarKeyboardTip* pCheckTip = FindTip(pCommandBars, pCheck);
    ASSERT_NE(nullptr, pCheckTip);
    EXPECT_EQ(pCheck->GetRect().left + 6, pCheckTip->m_pt.x);
    EXPECT_EQ(nullptr, FindTip(pCommandBars, pSkipped));
    // The popup button of the group stands for it when it is collapsed: hidden now, with the prefix "Z".
    CQKVCommandBarKeyboardTip* pPopupTip = FindTip(pCommandBars, pClipboard->GetControlGroupPopup());
    ASSERT_NE(nullptr, pPopupTip);
    EXPECT_EQ(_T("Z"), pPopupTip->m_strPrefix);
    EXPECT_FALSE(pPopupTip->m_bVisible);
    pCommandBars->HideKeyboardTips();
    EXPECT_EQ(0, pCommandBars->GetKeyboardTips().GetSize());
}

TEST(RibbonKeyTips, AControlOfACollapsedGroupIsReachedThroughItsGroupPopup)
{
    ThemeScope theme(6);
    CRibbonSite site(260, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    CQKVRibbonGroup* pEditing = pRibbon->GetTab(0)->GetGroups()->GetAt(3);
    CQKVControl* pHidden = pEditing->GetAt(1);
    pHidden->SetFlags(qkvControlFlagManualUpdate);
    pHidden->SetKeyboardTip(_T("EX"));
    Layout(site);
    ASSERT_TRUE(pEditing->IsReduced());
    ASSERT_EQ((DWORD)qkvHideWrap, pHidden->GetHideFlags());
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;

    pRibbon->SetTrackingMode(TRUE, FALSE, TRUE);
    ASSERT_TRUE(CQKVRibbonKeyboardTips::Show(pRibbon, 2));
    CQKVCommandBarKeyboardTip* pTip = FindTip(pCommandBars, pHidden);
    ASSERT_NE(nullptr, pTip);
    EXPECT_FALSE(pTip->m_bVisible);
    EXPECT_FALSE(pTip->GetSafeHwnd());
    CQKVCommandBarKeyboardTip* pPopupTip = FindTip(pCommandBars, pEditing->GetControlGroupPopup());
    ASSERT_NE(nullptr, pPopupTip);
    EXPECT_TRUE(pPopupTip->m_bVisible);
    EXPECT_EQ(_T('Z'), pPopupTip->m_strTip[0]);

    // Typing the hidden control's tip opens its group's popup and runs the control there.
    site.m_commands.clear();
    CQKVRibbonKeyboardTips::OnTipChar(pRibbon, 'E');
    CQKVRibbonKeyboardTips::OnTipChar(pRibbon, 'X');
    CQKVRibbonGroupControlPopup* pButton = pEditing->GetControlGroupPopup();
    CQKVRibbonGroupPopupToolBar* pPopup = dynamic_cast<CQKVRibbonGroupPopupToolBar*>(pButton->GetCommandBar());
    ASSERT_NE(nullptr, pPopup);
    cbtest::Pump(50);
    EXPECT_EQ(1, site.CommandCount(pHidden->GetID()));
    pCommandBars->ClosePopups();
    pRibbon->SetTrackingMode(FALSE);
    EXPECT_EQ(0, pCommandBars->GetKeyboardTips().GetSize());
}

// ---------------------------------------------------------------------------------------------------------------
// Real keys

namespace
{
// A frame whose command bars hold a ribbon; it records the commands it receives.
class CKeyTipFrame : public CQKVFrameWnd
{
public:
    CQKVRibbonBar* m_pRibbon = NULL;
    std::vector<UINT> m_commands;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CQKVFrameWnd::OnCreate(lpcs) == -1 || !InitCommandBars())
            return -1;
        m_pRibbon = dynamic_cast<CQKVRibbonBar*>(
            GetCommandBars()->AddToolBar(_T("Ribbon"), qkvBarTop, RUNTIME_CLASS(CQKVRibbonBar)));
        return m_pRibbon ? 0 : -1;
    }
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam == 0 && LOWORD(wParam) >= 900 && LOWORD(wParam) < 3000)
        {
            m_commands.push_back(LOWORD(wParam));
            return TRUE;
        }
        return CQKVFrameWnd::OnCommand(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeyTipFrame, CQKVFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

void SendKey(WORD vk)
{
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = vk;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

using cbtest::PumpFrame;

CQKVControl* AddButton(CQKVRibbonGroup* pGroup, int nId, LPCTSTR lpszCaption)
{
    CQKVControl* pControl = pGroup->Add(qkvControlTypeButton, nId, lpszCaption);
    // The frame has no update handlers that would enable them.
    pControl->SetFlags(qkvControlFlagManualUpdate);
    return pControl;
}

std::set<CString> Texts(CQKVCommandBars* pCommandBars)
{
    std::vector<CString> texts = TipTexts(pCommandBars);
    return std::set<CString>(texts.begin(), texts.end());
}
// The frame the tests with real keys drive, shown and activated (real keys reach only the active window):
// a File system button, Home (Clipboard: Paste, Cut, Copy; Font: Bold, Italic), Insert (Tables: Table) and
// two quick access buttons. NULL when it could not be made active.
CKeyTipFrame* OpenKeyTipFrame()
{
    CKeyTipFrame* pFrame = new CKeyTipFrame();
    if (!pFrame->Create(NULL, _T("Key tips"), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CRect(40, 40, 840, 440)))
        return NULL;
    CQKVRibbonBar* pRibbon = pFrame->m_pRibbon;
    pRibbon->AddSystemButton()->SetCaption(_T("&File"));
    CQKVRibbonTab* pHome = pRibbon->AddTab(_T("&Home"), 1);
    CQKVRibbonGroup* pClipboard = pHome->AddGroup(_T("Clipboard"), 100);
    AddButton(pClipboard, 1000, _T("Paste"))->SetStyle(qkvStyleIconAboveCaption);
    AddButton(pClipboard, 1001, _T("Cut"));
    AddButton(pClipboard, 1002, _T("Copy"));
    CQKVRibbonGroup* pFont = pHome->AddGroup(_T("Font"), 101);
    AddButton(pFont, 1100, _T("Bold"));
    AddButton(pFont, 1101, _T("Italic"));
    AddButton(pRibbon->AddTab(_T("&Insert"), 2)->AddGroup(_T("Tables"), 200), 2000, _T("Table"));
    for (int nId : {900, 901})
        pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, nId)->SetFlags(qkvControlFlagManualUpdate);
    pFrame->ShowWindow(SW_SHOW);
    pFrame->RecalcLayout();
    pFrame->SetForegroundWindow();
    PumpFrame(pFrame, 10000, [&] { return ::GetForegroundWindow() == pFrame->m_hWnd; });
    if (::GetForegroundWindow() == pFrame->m_hWnd)
        return pFrame;
    pFrame->DestroyWindow();
    return NULL;
}

// Presses a key while Alt is held.
void SendAltKey(WORD vk)
{
    INPUT inputs[4] = {};
    for (INPUT& input : inputs)
        input.type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[3].ki.wVk = VK_MENU;
    inputs[1].ki.wVk = inputs[2].ki.wVk = vk;
    inputs[2].ki.dwFlags = inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(4, inputs, sizeof(INPUT));
}
} // namespace

TEST(RibbonKeyTipsActiveFrame, KeysChooseTipsAndEscapeGoesBackALevel)
{
    ThemeScope theme(6);
    CKeyTipFrame* pFrame = OpenKeyTipFrame();
    ASSERT_NE(nullptr, pFrame);
    CQKVRibbonBar* pRibbon = pFrame->m_pRibbon;
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    CQKVRibbonTab* pHome = pRibbon->GetTab(0);

    auto tipsShown = [&](int nLevel) {
        return [=] { return pCommandBars->GetKeyboardTipsBar() == pRibbon && pCommandBars->GetKeyboardTipsLevel() == nLevel; };
    };
    // Alt: quick access by number, tabs and system button by letter, each in a window of its own on screen.
    SendKey(VK_MENU);
    PumpFrame(pFrame, 10000, tipsShown(1));
    ASSERT_EQ(pRibbon, pCommandBars->GetKeyboardTipsBar());
    EXPECT_EQ((std::set<CString>{_T("1"), _T("2"), _T("H"), _T("I"), _T("F")}), Texts(pCommandBars));
    CQKVKeyboardTipArray& arrTips = pCommandBars->GetKeyboardTips();
    for (INT_PTR i = 0; i < arrTips.GetSize(); i++)
        EXPECT_TRUE(arrTips[i]->GetSafeHwnd() && arrTips[i]->IsWindowVisible()) << CStringA(arrTips[i]->m_strTip).GetString();
    CQKVCommandBarKeyboardTip* pHomeTip = FindTip(pCommandBars, pHome);
    ASSERT_NE(nullptr, pHomeTip);
    CRect rcTip, rcTab = pHome->GetRect();
    pHomeTip->GetWindowRect(&rcTip);
    pRibbon->ClientToScreen(&rcTab);
    EXPECT_EQ(rcTab.CenterPoint().x, rcTip.CenterPoint().x);
    EXPECT_EQ(rcTab.bottom - 9, rcTip.top);

    // H: the tab's groups; C narrows to Cut and Copy; O runs Copy and the tips go.
    SendKey('H');
    PumpFrame(pFrame, 10000, tipsShown(2));
    EXPECT_EQ((std::set<CString>{_T("P"), _T("CU"), _T("CO"), _T("B"), _T("I"), _T("ZC"), _T("ZF")}), Texts(pCommandBars));
    SendKey('C');
    PumpFrame(pFrame, 10000, [&] { return pCommandBars->GetKeyboardTips().GetSize() == 2; });
    EXPECT_EQ((std::set<CString>{_T("CU"), _T("CO")}), Texts(pCommandBars));
    SendKey('O');
    PumpFrame(pFrame, 10000, [&] { return !pFrame->m_commands.empty(); });
    EXPECT_EQ(std::vector<UINT>{1002}, pFrame->m_commands);
    EXPECT_EQ(0, pCommandBars->GetKeyboardTips().GetSize());
    EXPECT_FALSE(pRibbon->IsTrackingMode());

    // Escape goes back a level, then out.
    SendKey(VK_MENU);
    SendKey('H');
    PumpFrame(pFrame, 10000, tipsShown(2));
    SendKey(VK_ESCAPE);
    PumpFrame(pFrame, 10000, tipsShown(1));
    EXPECT_EQ(1, pCommandBars->GetKeyboardTipsLevel());
    EXPECT_TRUE(Texts(pCommandBars).count(_T("H")));
    SendKey(VK_ESCAPE);
    PumpFrame(pFrame, 10000, [&] { return !pRibbon->IsTrackingMode(); });
    EXPECT_EQ(NULL, pCommandBars->GetKeyboardTipsBar());
    EXPECT_EQ(0, pCommandBars->GetKeyboardTips().GetSize());

    // A digit runs its quick access control; a letter no tip has keeps the tips.
    SendKey(VK_MENU);
    PumpFrame(pFrame, 10000, tipsShown(1));
    SendKey('Q');
    PumpFrame(pFrame, 100, [] { return false; });
    EXPECT_EQ(5, pCommandBars->GetKeyboardTips().GetSize());
    SendKey('2');
    PumpFrame(pFrame, 10000, [&] { return pFrame->m_commands.size() == 2; });
    EXPECT_EQ((std::vector<UINT>{1002, 901}), pFrame->m_commands);

    // I: the Insert tab is selected with its own tips.
    SendKey(VK_MENU);
    SendKey('I');
    PumpFrame(pFrame, 10000, tipsShown(2));
    EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab());
    // One group: its popup button is "Z" alone.
    EXPECT_EQ((std::set<CString>{_T("T"), _T("Z")}), Texts(pCommandBars));
    SendKey(VK_ESCAPE);
    SendKey(VK_ESCAPE);
    PumpFrame(pFrame, 10000, [&] { return !pRibbon->IsTrackingMode(); });
    pFrame->DestroyWindow();
}

// Escape in the popups that show groups: the popup of a minimised ribbon's tab goes back to the tabs only when
// the tab was chosen by its letter, else everything closes; the popup of a collapsed group goes back a level.
TEST(RibbonKeyTipsActiveFrame, EscapeInTheGroupPopupsClosesAllOrGoesBackALevel)
{
    ThemeScope theme(6);
    CKeyTipFrame* pFrame = OpenKeyTipFrame();
    ASSERT_NE(nullptr, pFrame);
    CQKVRibbonBar* pRibbon = pFrame->m_pRibbon;
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    pRibbon->SetRibbonMinimized(TRUE);
    pFrame->RecalcLayout();
    PumpFrame(pFrame, 50);

    auto tabPopup = [&] { return dynamic_cast<CQKVRibbonTabPopupToolBar*>(pRibbon->GetControlTab()->GetCommandBar()); };
    auto tabPopupOpen = [&] { return tabPopup() && tabPopup()->IsTrackingMode(); };
    auto ribbonTips = [&] {
        return pCommandBars->GetKeyboardTipsBar() == pRibbon && pCommandBars->GetKeyboardTipsLevel() == 1;
    };
    auto leftTracking = [&] { return !pRibbon->IsTrackingMode() && !tabPopupOpen(); };
    auto escapeLeaves = [&] {
        SendKey(VK_ESCAPE);
        PumpFrame(pFrame, 10000, leftTracking);
        return leftTracking();
    };

    // Chosen by its tip (Alt, then I) or by its mnemonic (Alt+H): the tab's groups open with their tips, and
    // Escape goes back to the tabs, then out.
    struct
    {
        int nTab;
        bool bHeld;
        std::set<CString> tips;
    } byLetter[] = {{1, false, {_T("T"), _T("Z")}}, {0, true, {_T("P"), _T("CU"), _T("CO"), _T("B"), _T("I"), _T("ZC"), _T("ZF")}}};
    for (const auto& c : byLetter)
    {
        SCOPED_TRACE(c.nTab);
        if (c.bHeld)
            SendAltKey('H');
        else
        {
            SendKey(VK_MENU);
            PumpFrame(pFrame, 10000, ribbonTips);
            SendKey('I');
        }
        PumpFrame(pFrame, 10000, [&] { return tabPopupOpen() && pCommandBars->GetKeyboardTipsBar() == tabPopup(); });
        ASSERT_TRUE(tabPopupOpen());
        EXPECT_TRUE(pRibbon->IsEnteredByTabMnemonic());
        EXPECT_EQ(pRibbon->GetTab(c.nTab), pRibbon->GetSelectedTab());
        EXPECT_EQ(pRibbon->GetTab(c.nTab)->GetCaption(), tabPopup()->GetTabCopy()->GetCaption());
        EXPECT_EQ(c.tips, Texts(pCommandBars));

        SendKey(VK_ESCAPE);
        PumpFrame(pFrame, 10000, [&] { return !tabPopupOpen() && ribbonTips(); });
        EXPECT_FALSE(tabPopupOpen());
        EXPECT_TRUE(pRibbon->IsTrackingMode());
        EXPECT_TRUE(ribbonTips());
        EXPECT_TRUE(Texts(pCommandBars).count(_T("H")));
        EXPECT_TRUE(escapeLeaves());
        EXPECT_FALSE(pRibbon->IsEnteredByTabMnemonic());
    }

    // Moved to with Alt and opened with Enter, or opened by a click: Escape closes everything at once.
    SendKey(VK_MENU);
    PumpFrame(pFrame, 10000, ribbonTips);
    SendKey(VK_RETURN);
    PumpFrame(pFrame, 10000, tabPopupOpen);
    ASSERT_TRUE(tabPopupOpen());
    EXPECT_FALSE(pRibbon->IsEnteredByTabMnemonic());
    EXPECT_TRUE(escapeLeaves());
    EXPECT_EQ(NULL, pCommandBars->GetKeyboardTipsBar());

    CPoint ptInsert = pRibbon->GetTab(1)->GetRect().CenterPoint();
    pRibbon->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptInsert.x, ptInsert.y));
    pRibbon->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptInsert.x, ptInsert.y));
    PumpFrame(pFrame, 10000, tabPopupOpen);
    ASSERT_TRUE(tabPopupOpen());
    EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab());
    EXPECT_TRUE(escapeLeaves());

    // A collapsed group's popup, opened by its "Z" tip: Escape closes it alone.
    pRibbon->SetRibbonMinimized(FALSE);
    pRibbon->SetCurSel(0);
    CQKVRibbonGroup* pStyles = pRibbon->GetTab(0)->AddGroup(_T("Styles"), 102);
    for (int i = 0; i < 6; i++)
        AddButton(pStyles, 1200 + i, _T("Style"))->SetStyle(qkvStyleIconAboveCaption);
    pFrame->SetWindowPos(NULL, 0, 0, 300, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->RecalcLayout();
    PumpFrame(pFrame, 50);
    CQKVRibbonGroup* pCollapsed = NULL;
    for (int i = 0; i < pRibbon->GetTab(0)->GetGroups()->GetCount() && !pCollapsed; i++)
        if (pRibbon->GetTab(0)->GetGroups()->GetAt(i)->IsReduced())
            pCollapsed = pRibbon->GetTab(0)->GetGroups()->GetAt(i);
    ASSERT_NE(nullptr, pCollapsed);
    CQKVRibbonGroupControlPopup* pGroupButton = pCollapsed->GetControlGroupPopup();
    auto groupPopupOpen = [&] { return pGroupButton->GetCommandBar() && pGroupButton->GetCommandBar()->IsTrackingMode(); };

    SendKey(VK_MENU);
    PumpFrame(pFrame, 10000, ribbonTips);
    SendKey('H');
    PumpFrame(pFrame, 10000, [&] { return pCommandBars->GetKeyboardTipsLevel() == 2; });
    CQKVCommandBarKeyboardTip* pTip = FindTip(pCommandBars, pGroupButton);
    ASSERT_NE(nullptr, pTip);
    CString strTip = pTip->m_strTip;
    for (int i = 0; i < strTip.GetLength(); i++)
        SendKey((WORD)strTip[i]);
    PumpFrame(pFrame, 10000, groupPopupOpen);
    ASSERT_TRUE(groupPopupOpen());
    SendKey(VK_ESCAPE);
    PumpFrame(pFrame, 10000, [&] { return !groupPopupOpen(); });
    EXPECT_FALSE(groupPopupOpen());
    EXPECT_TRUE(pRibbon->IsTrackingMode());
    EXPECT_EQ(pGroupButton, pRibbon->GetSelected());
    SendKey(VK_ESCAPE);
    EXPECT_TRUE(escapeLeaves());
    pFrame->DestroyWindow();
}
