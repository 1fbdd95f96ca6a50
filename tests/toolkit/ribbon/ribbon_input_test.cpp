// The ribbon's input: caption hit tests of a skinned frame, tab clicks and double clicks, Alt, digits and
// mnemonics, the keys of the focused tab row (right-to-left too), two-dimensional navigation among the
// group controls, the first level of keyboard tips and the context menu.
#include "ribbon_test_support.h"

#include <functional>

#include "common/QKVToolTipContext.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "ribbon/QKVRibbonKeyboardTips.h"
#include "ribbon/QKVRibbonPopups.h"

using namespace ribbontest;

namespace
{
const DWORD kCommit = QKV_LM_HORZ | QKV_LM_HORZDOCK | QKV_LM_COMMIT;

LRESULT Click(CWnd* pWnd, UINT nMessage, CPoint pt)
{
    return pWnd->SendMessage(nMessage, 0, MAKELPARAM(pt.x, pt.y));
}

// Holds keys down for GetKeyState on this thread.
class CKeyState
{
public:
    explicit CKeyState(int nKey)
    {
        ::GetKeyboardState(m_arSaved);
        BYTE arState[256];
        memcpy(arState, m_arSaved, sizeof(arState));
        arState[nKey] |= 0x80;
        ::SetKeyboardState(arState);
    }
    ~CKeyState() { ::SetKeyboardState(m_arSaved); }

private:
    BYTE m_arSaved[256];
};
} // namespace

TEST(RibbonInput, CaptionOfASkinnedFrameIsItsCaptionAndTopBorder)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900);
    CQKVOffice2007FrameHook hook;
    pRibbon->SetFrameHook(&hook);
    site.ModifyStyle(0, WS_THICKFRAME);
    Layout(site);

    CRect rcCaption = pRibbon->GetCaptionRect();
    ASSERT_FALSE(rcCaption.IsRectEmpty());
    CPoint ptFree(600, rcCaption.CenterPoint().y);
    EXPECT_EQ(HTCAPTION, pRibbon->HitTestCaption(ptFree));
    EXPECT_EQ(HTTOP, pRibbon->HitTestCaption(CPoint(600, rcCaption.top + 4)));
    EXPECT_EQ(HTCAPTION, pRibbon->HitTestCaption(CPoint(600, rcCaption.top + 5)));
    // Over a quick access control or a context header it is no caption; outside the caption neither.
    CQKVControl* pQuick = pRibbon->GetQuickAccessControls()->GetAt(0);
    EXPECT_EQ(0, pRibbon->HitTestCaption(pQuick->GetRect().CenterPoint()));
    ASSERT_EQ(1, pRibbon->GetContextHeaderCount());
    EXPECT_EQ(0, pRibbon->HitTestCaption(pRibbon->GetContextHeader(0)->m_rcHeader.CenterPoint()));
    EXPECT_EQ(0, pRibbon->HitTestCaption(CPoint(600, rcCaption.bottom + 2)));
    // A frame without sizing border has no top edge to size by.
    site.ModifyStyle(WS_THICKFRAME, 0);
    EXPECT_EQ(HTCAPTION, pRibbon->HitTestCaption(CPoint(600, rcCaption.top + 4)));

    // A right click on the caption asks the frame for its system menu.
    Click(pRibbon, WM_RBUTTONUP, ptFree);
    EXPECT_EQ(1, site.Count(0x313));
    // A click on the context header selects its first tab.
    Click(pRibbon, WM_LBUTTONDOWN, pRibbon->GetContextHeader(0)->m_rcHeader.CenterPoint());
    EXPECT_EQ(pRibbon->GetTab(2), pRibbon->GetSelectedTab());

    // Without the skin there is no caption to hit.
    pRibbon->SetFrameHook(NULL);
    Layout(site);
    EXPECT_EQ(0, pRibbon->HitTestCaption(ptFree));
}

TEST(RibbonInput, DoubleClickOnTheSelectedTabMinimises)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    Layout(site);
    CPoint ptInsert = pRibbon->GetTab(1)->GetRect().CenterPoint();

    // The first double click selects the tab without minimising.
    Click(pRibbon, WM_LBUTTONDOWN, ptInsert);
    Click(pRibbon, WM_LBUTTONUP, ptInsert);
    EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab());
    Click(pRibbon, WM_LBUTTONDBLCLK, ptInsert);
    Click(pRibbon, WM_LBUTTONUP, ptInsert);
    EXPECT_FALSE(pRibbon->IsRibbonMinimized());
    // The second one, on the now selected tab, minimises.
    Click(pRibbon, WM_LBUTTONDOWN, ptInsert);
    Click(pRibbon, WM_LBUTTONUP, ptInsert);
    Click(pRibbon, WM_LBUTTONDBLCLK, ptInsert);
    Click(pRibbon, WM_LBUTTONUP, ptInsert);
    EXPECT_TRUE(pRibbon->IsRibbonMinimized());
    Layout(site);
    // And one more restores it.
    ptInsert = pRibbon->GetTab(1)->GetRect().CenterPoint();
    Click(pRibbon, WM_LBUTTONDBLCLK, ptInsert);
    EXPECT_FALSE(pRibbon->IsRibbonMinimized());

    // Not when minimising is not allowed.
    Layout(site);
    pRibbon->AllowMinimize(FALSE);
    Click(pRibbon, WM_LBUTTONDOWN, ptInsert);
    Click(pRibbon, WM_LBUTTONDBLCLK, ptInsert);
    EXPECT_FALSE(pRibbon->IsRibbonMinimized());
}

TEST(RibbonInput, AltDigitsAndMnemonics)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    // Kept enabled: the test site has no update handlers.
    for (int nId : {900, 901})
        pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, nId)->SetFlags(qkvControlFlagManualUpdate);
    Layout(site);
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;

    // Alt: the tab row takes the keyboard, tips of the first level.
    EXPECT_TRUE(pRibbon->PreviewSysKey(VK_MENU));
    EXPECT_TRUE(pRibbon->IsTrackingMode());
    EXPECT_EQ(1, pCommandBars->GetKeyboardTipsLevel());
    EXPECT_EQ((CQKVControl*)pRibbon->GetControlTab(), pRibbon->GetSelected());
    EXPECT_TRUE(pRibbon->GetControlTab()->IsControlFocused());
    EXPECT_TRUE(pRibbon->GetControlTab()->IsTabRowFocused());
    pRibbon->SetTrackingMode(FALSE);

    // A tab mnemonic selects that tab and goes on to the second level.
    EXPECT_TRUE(pRibbon->PreviewSysKey('O'));
    EXPECT_EQ(pRibbon->GetTab(2), pRibbon->GetSelectedTab());
    EXPECT_EQ(2, pCommandBars->GetKeyboardTipsLevel());
    pRibbon->SetTrackingMode(FALSE);
    EXPECT_FALSE(pRibbon->PreviewSysKey('Z'));

    // A digit runs the quick access control at that place.
    site.m_commands.clear();
    EXPECT_TRUE(pRibbon->PreviewSysKey('2'));
    pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(50);
    EXPECT_EQ(1, site.CommandCount(901));
    EXPECT_FALSE(pRibbon->PreviewSysKey('3'));

    // Nothing while Ctrl is down.
    CKeyState ctrl(VK_CONTROL);
    EXPECT_FALSE(pRibbon->PreviewSysKey(VK_MENU));
    EXPECT_FALSE(pRibbon->PreviewSysKey('I'));
}

TEST(RibbonInput, FocusedTabRowKeysFollowTheLayoutDirection)
{
    ThemeScope theme(6);
    for (BOOL bRTL : {FALSE, TRUE})
    {
        CRibbonSite site(800, 400);
        CQKVRibbonBar* pRibbon = site.m_pRibbon;
        BuildRibbon(pRibbon);
        if (bRTL)
            pRibbon->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        Layout(site);
        CQKVRibbonControlTab* pTabs = pRibbon->GetControlTab();
        UINT nForward = bRTL ? VK_LEFT : VK_RIGHT, nBack = bRTL ? VK_RIGHT : VK_LEFT;

        // Unfocused the row takes no keys.
        EXPECT_FALSE(pTabs->OnHookKeyDown(nForward, 0));
        pTabs->SetFocused(TRUE);
        EXPECT_TRUE(pTabs->OnHookKeyDown(nForward, 0)) << bRTL;
        EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab()) << bRTL;
        EXPECT_TRUE(pTabs->OnHookKeyDown(nForward, 0));
        EXPECT_EQ(pRibbon->GetTab(2), pRibbon->GetSelectedTab());
        // Past the last tab the key is not consumed.
        EXPECT_FALSE(pTabs->OnHookKeyDown(nForward, 0)) << bRTL;
        EXPECT_TRUE(pTabs->OnHookKeyDown(nBack, 0));
        EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab());
        // Return is consumed and does nothing on a ribbon that is not minimised; Up is not consumed.
        EXPECT_TRUE(pTabs->OnHookKeyDown(VK_RETURN, 0));
        EXPECT_FALSE(pTabs->OnHookKeyDown(VK_UP, 0));
        EXPECT_FALSE(pTabs->OnHookKeyDown(VK_SPACE, 0));
        // Down goes to the first group control of the selected tab.
        EXPECT_TRUE(pTabs->OnHookKeyDown(VK_DOWN, 0));
        ASSERT_NE(nullptr, pRibbon->GetSelected());
        EXPECT_EQ(pRibbon->GetTab(1)->GetGroups()->GetAt(0)->GetAt(0), pRibbon->GetSelected());
    }
}

TEST(RibbonInput, ArrowKeysMoveByPlaceAndWrapAlongARow)
{
    ThemeScope theme(6);
    CRibbonSite site(900, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    Layout(site);
    CQKVRibbonGroups* pGroups = pRibbon->GetTab(0)->GetGroups();
    CQKVControl* pTop = pGroups->GetAt(0)->GetAt(0);       // 1000, left column, top
    CQKVControl* pBelow = pGroups->GetAt(0)->GetAt(1);     // 1001
    CQKVControl* pNext = pGroups->GetAt(1)->GetAt(0);      // 1100, next group, top
    CQKVControl* pRightmost = pGroups->GetAt(3)->GetAt(0); // 1300
    CQKVControl* pBottom = pGroups->GetAt(0)->GetAt(2);    // 1002

    pRibbon->SetTrackingMode(TRUE, FALSE, TRUE);
    pRibbon->SetSelected(pTop->GetIndex(), 2);
    struct Step
    {
        int nKey;
        CQKVControl* pExpected;
    } steps[] = {{3, pBelow}, {2, pTop}, {9, pNext}, {8, pTop}};
    for (const Step& s : steps)
    {
        EXPECT_TRUE(pRibbon->ProcessSpecialKey(s.nKey));
        EXPECT_EQ(s.pExpected, pRibbon->GetSelected()) << s.nKey;
    }
    // Right on the rightmost control of a row wraps to the leftmost control overlapping it.
    pRibbon->SetSelected(pRightmost->GetIndex(), 2);
    EXPECT_TRUE(pRibbon->ProcessSpecialKey(9));
    ASSERT_NE(nullptr, pRibbon->GetSelected());
    EXPECT_LT(pRibbon->GetSelected()->GetRect().left, pTop->GetRect().left + 1);
    // Down at the bottom row finds nothing but is consumed.
    pRibbon->SetSelected(pBottom->GetIndex(), 2);
    EXPECT_TRUE(pRibbon->ProcessSpecialKey(3));
    EXPECT_EQ(pBottom, pRibbon->GetSelected());
    // Up from the top row reaches the tab row.
    pRibbon->SetSelected(pTop->GetIndex(), 2);
    EXPECT_TRUE(pRibbon->ProcessSpecialKey(2));
    EXPECT_EQ((CQKVControl*)pRibbon->GetControlTab(), pRibbon->GetSelected());
    pRibbon->SetTrackingMode(FALSE);
}

TEST(RibbonInput, FirstLevelTipsNumberTheQuickAccessControls)
{
    ThemeScope theme(6);
    CRibbonSite site(1600, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->ShowQuickAccessBelowRibbon(TRUE);
    for (int i = 0; i < 20; i++)
        pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900 + i);
    pRibbon->GetTab(2)->SetKeyboardTip(_T("JP"));
    Layout(site);

    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    pCommandBars->SetKeyboardTipsLevel(1);
    pRibbon->CreateKeyboardTips();
    CQKVKeyboardTipArray& arTips = pCommandBars->GetKeyboardTips();
    ASSERT_EQ(18 + 3, arTips.GetSize());
    EXPECT_EQ(_T("1"), arTips[0]->m_strTip);
    EXPECT_EQ(_T("9"), arTips[8]->m_strTip);
    EXPECT_EQ(_T("01"), arTips[9]->m_strTip);
    EXPECT_EQ(_T("09"), arTips[17]->m_strTip);
    CRect rc = pRibbon->GetQuickAccessControls()->GetAt(9)->GetRect();
    EXPECT_EQ(CPoint(rc.CenterPoint().x, rc.bottom - 11), arTips[9]->m_pt);
    EXPECT_EQ(_T("&Home"), arTips[18]->m_strCaption);
    EXPECT_EQ(_T("JP"), arTips[20]->m_strTip);
    CRect rcTab = pRibbon->GetTab(0)->GetRect();
    EXPECT_EQ(CPoint(rcTab.CenterPoint().x, rcTab.bottom - 9), arTips[18]->m_pt);
    pCommandBars->HideKeyboardTips();
}

TEST(RibbonInput, ContextMenuOffersWhatTheControlAllows)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    CQKVControl* pQuick = pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900);
    Layout(site);
    CQKVControl* pButton = pRibbon->GetTab(0)->GetGroups()->GetAt(0)->GetAt(0);

    auto visible = [](CQKVPopupBar* pPopup, int nId) {
        CQKVControl* p = pPopup->GetControls()->FindControlById(nId);
        return p && p->IsVisible();
    };
    EXPECT_EQ(nullptr, pRibbon->ShowContextMenu(NULL));
    CQKVPopupBar* pMenu = pRibbon->ShowContextMenu(pButton);
    ASSERT_NE(nullptr, pMenu);
    EXPECT_TRUE(visible(pMenu, 9606));
    EXPECT_FALSE(visible(pMenu, 9605));
    EXPECT_TRUE(visible(pMenu, 9608));
    EXPECT_FALSE(visible(pMenu, 9610));
    EXPECT_TRUE(visible(pMenu, 9612));
    EXPECT_EQ(_T("&Add to Quick Access Toolbar"), pMenu->GetControls()->FindControlById(9606)->GetCaption());
    pMenu->InternalRelease();

    pMenu = pRibbon->ShowContextMenu(pQuick);
    EXPECT_TRUE(visible(pMenu, 9605));
    EXPECT_FALSE(visible(pMenu, 9606));
    pMenu->InternalRelease();

    // The quick access menu renumbers its items onto the ribbon's commands.
    pRibbon->ShowQuickAccessBelowRibbon(TRUE);
    pMenu = pRibbon->ShowContextMenu(pRibbon->GetControlQuickAccess());
    EXPECT_NE(nullptr, pMenu->GetControls()->FindControlById(9607));
    EXPECT_EQ(nullptr, pMenu->GetControls()->FindControlById(9616));
    EXPECT_FALSE(visible(pMenu, 9608));
    EXPECT_TRUE(visible(pMenu, 9610));
    EXPECT_EQ(_T("&Show Above the Ribbon"), pMenu->GetControls()->FindControlById(9610)->GetCaption());
    pMenu->InternalRelease();

    // The menu's commands: add, remove, minimise.
    NMQKVCONTROL nm = {};
    CQKVControlButton item;
    item.SetTag((DWORD_PTR)pButton);
    nm.hdr.code = QKV_CBN_EXECUTE;
    nm.pControl = &item;
    pRibbon->SendMessage(QKVWM_CONTROLEVENT, 9606, (LPARAM)&nm);
    ASSERT_EQ(2, pRibbon->GetQuickAccessControls()->GetCount());
    EXPECT_EQ(1000, pRibbon->GetQuickAccessControls()->GetAt(1)->GetID());
    EXPECT_FALSE(pRibbon->IsAllowQuickAccessControl(pButton));
    item.SetTag((DWORD_PTR)pQuick);
    pRibbon->SendMessage(QKVWM_CONTROLEVENT, 9605, (LPARAM)&nm);
    EXPECT_EQ(1, pRibbon->GetQuickAccessControls()->GetCount());
    pRibbon->SendMessage(QKVWM_CONTROLEVENT, 9612, (LPARAM)&nm);
    EXPECT_TRUE(pRibbon->IsRibbonMinimized());
    pRibbon->SendMessage(WM_COMMAND, 9610);
    EXPECT_FALSE(pRibbon->IsQuickAccessBelowRibbon());
}

// The quick access menu lists the default quick access commands, each checked while an equal control is in
// the toolbar (one hidden only for lack of room counts, one hidden by customising does not); choosing one
// adds or removes it.
TEST(RibbonInput, QuickAccessMenuListsTheDefaultCommands)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    CQKVRibbonQuickAccessControls* pQuick = pRibbon->GetQuickAccessControls();
    LPCTSTR captions[] = {_T("Save"), _T("Undo"), _T("Redo")};
    for (int i = 0; i < 3; i++)
        pQuick->Add(qkvControlTypeButton, 900 + i)->SetCaption(captions[i]);
    typedef CQKVRibbonBar::CControlQuickAccessCommand CCommand;
    auto commands = [&](CQKVPopupBar* pMenu) {
        std::vector<CCommand*> items;
        for (int i = 0; i < pMenu->GetControls()->GetCount(); i++)
            if (CCommand* p = dynamic_cast<CCommand*>(pMenu->GetControls()->GetAt(i)))
                items.push_back(p);
        return items;
    };

    // Without default commands the list stays empty and its caption hidden.
    CQKVPopupBar* pMenu = pRibbon->ShowContextMenu(pRibbon->GetControlQuickAccess());
    ASSERT_NE(nullptr, pMenu);
    EXPECT_TRUE(commands(pMenu).empty());
    EXPECT_FALSE(pMenu->GetControls()->FindControlById(9614)->IsVisible());
    pMenu->InternalRelease();

    pQuick->CreateOriginalControls();
    pQuick->GetAt(0)->SetHideFlags(qkvHideCustomize);
    pQuick->Remove(pQuick->GetAt(1));
    pQuick->GetAt(1)->SetHideFlags(qkvHideWrap);
    CQKVControl* pRedo = pQuick->GetAt(1);
    pMenu = pRibbon->ShowContextMenu(pRibbon->GetControlQuickAccess());
    std::vector<CCommand*> items = commands(pMenu);
    ASSERT_EQ(3u, items.size());
    EXPECT_TRUE(pMenu->GetControls()->FindControlById(9614)->IsVisible());
    CQKVControl* pPlaceholder = pMenu->GetControls()->FindControlById(9613);
    EXPECT_EQ(items[2]->GetIndex() + 1, pPlaceholder->GetIndex()) << "the list stands before its placeholder";
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(CString(captions[i]), items[i]->GetCaption());
        EXPECT_TRUE(items[i]->IsTemporary());
        EXPECT_EQ(i == 2, items[i]->GetChecked() != 0) << i;
    }
    EXPECT_EQ(pRedo, items[2]->GetQuickAccessControl());

    // Choosing Undo appends a shown copy of it; choosing Redo takes it out.
    items[1]->OnExecute();
    ASSERT_EQ(3, pQuick->GetCount());
    EXPECT_EQ(901, pQuick->GetAt(2)->GetID());
    EXPECT_EQ(0u, pQuick->GetAt(2)->GetHideFlags() & qkvHideCustomize);
    EXPECT_TRUE(pRibbon->IsQuickAccessControl(pQuick->GetAt(2)));
    items[2]->OnExecute();
    ASSERT_EQ(2, pQuick->GetCount());
    EXPECT_EQ(nullptr, pQuick->FindDuplicate(pRedo));
    EXPECT_FALSE(items[2]->GetChecked());
    pMenu->InternalRelease();

    // A quick access toolbar that may not be customised lists nothing.
    pRibbon->AllowQuickAccessCustomization(FALSE);
    pMenu = pRibbon->ShowContextMenu(pRibbon->GetControlQuickAccess());
    EXPECT_TRUE(commands(pMenu).empty());
    pMenu->InternalRelease();
}

TEST(RibbonInput, MinimisedTabOpensItsGroupsInAPopup)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->SetRibbonMinimized(TRUE);
    Layout(site);
    CQKVRibbonControlTab* pTabs = pRibbon->GetControlTab();
    // Not minimised, or without a selected tab, nothing opens.
    CPoint ptInsert = pRibbon->GetTab(1)->GetRect().CenterPoint();
    Click(pRibbon, WM_LBUTTONDOWN, ptInsert);
    EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab());
    ASSERT_TRUE(pTabs->IsPopupBarTracking());

    CQKVRibbonTabPopupToolBar* pPopup = dynamic_cast<CQKVRibbonTabPopupToolBar*>(pTabs->GetCommandBar());
    ASSERT_NE(nullptr, pPopup);
    CRect rcPopup, rcRibbon, rcTab = pRibbon->GetTab(1)->GetRect();
    pPopup->GetWindowRect(&rcPopup);
    pRibbon->GetWindowRect(&rcRibbon);
    pRibbon->ClientToScreen(&rcTab);
    EXPECT_EQ(rcTab.bottom, rcPopup.top);
    EXPECT_EQ(rcRibbon.left, rcPopup.left);
    EXPECT_EQ(rcRibbon.Width(), rcPopup.Width());
    EXPECT_EQ(pRibbon->GetGroupsHeight(), rcPopup.Height());
    // The popup shows a copy of the tab whose controls live in the popup.
    CQKVRibbonTab* pCopy = pPopup->GetTabCopy();
    ASSERT_EQ(1, pCopy->GetGroups()->GetCount());
    CQKVRibbonGroup* pGroup = pCopy->GetGroups()->GetAt(0);
    ASSERT_EQ(2, pGroup->GetCount());
    EXPECT_EQ((CQKVCommandBar*)pPopup, pGroup->GetAt(0)->GetParent());
    EXPECT_EQ(pGroup, pPopup->HitTestGroup(pGroup->GetRect().CenterPoint()));
    EXPECT_EQ(nullptr, pPopup->HitTestGroup(CPoint(rcPopup.Width() - 5, 5)));
    // The selected tab of the minimised ribbon is drawn selected while its popup is open.
    EXPECT_TRUE(pRibbon->GetTab(1)->IsSelected());
    pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(20);
    EXPECT_FALSE(pTabs->IsPopupBarTracking());

    // Near the bottom of the work area the popup opens above the tab; past its right edge it ends 4 pixels
    // inside it.
    CRect rcWork;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
    site.SetWindowPos(NULL, rcWork.right - 500, rcWork.bottom - 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Click(pRibbon, WM_LBUTTONDOWN, ptInsert);
    ASSERT_TRUE(pTabs->IsPopupBarTracking());
    pPopup = dynamic_cast<CQKVRibbonTabPopupToolBar*>(pTabs->GetCommandBar());
    ASSERT_NE(nullptr, pPopup);
    pPopup->GetWindowRect(&rcPopup);
    pRibbon->GetWindowRect(&rcRibbon);
    rcTab = pRibbon->GetTab(1)->GetRect();
    pRibbon->ClientToScreen(&rcTab);
    EXPECT_EQ(rcTab.top, rcPopup.bottom);
    EXPECT_EQ(pRibbon->GetGroupsHeight(), rcPopup.Height());
    EXPECT_EQ(rcRibbon.left, rcPopup.left);
    EXPECT_EQ(rcWork.right - 4, rcPopup.right);
    pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(20);

    // A ribbon that ends just inside the work area keeps its whole width.
    CRect rcSite;
    site.GetWindowRect(&rcSite);
    site.SetWindowPos(NULL, rcWork.right - 2 - (rcRibbon.right - rcSite.left), rcWork.top, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Click(pRibbon, WM_LBUTTONDOWN, ptInsert);
    ASSERT_TRUE(pTabs->IsPopupBarTracking());
    pPopup = dynamic_cast<CQKVRibbonTabPopupToolBar*>(pTabs->GetCommandBar());
    ASSERT_NE(nullptr, pPopup);
    pPopup->GetWindowRect(&rcPopup);
    pRibbon->GetWindowRect(&rcRibbon);
    ASSERT_EQ(rcWork.right - 2, rcRibbon.right);
    EXPECT_EQ(rcRibbon.left, rcPopup.left);
    EXPECT_EQ(rcRibbon.right, rcPopup.right);
    pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(20);
}

TEST(RibbonInput, CollapsedGroupOpensItsControlsInAPopup)
{
    CNarrowRibbon narrow;
    CQKVRibbonBar* pRibbon = narrow.m_pRibbon;
    CQKVRibbonGroup* pEditing = narrow.m_pEditing;
    ASSERT_TRUE(pEditing->IsReduced());
    CQKVRibbonGroupControlPopup* pButton = pEditing->GetControlGroupPopup();
    ASSERT_TRUE(pButton->IsVisible());

    pRibbon->SetTrackingMode(TRUE, FALSE, FALSE);
    ASSERT_TRUE(pRibbon->SetPopuped(pButton->GetIndex()));
    CQKVRibbonGroupPopupToolBar* pPopup = dynamic_cast<CQKVRibbonGroupPopupToolBar*>(pButton->GetCommandBar());
    ASSERT_NE(nullptr, pPopup);
    CQKVRibbonGroup* pCopy = pPopup->GetGroupCopy();
    EXPECT_EQ(pEditing, pPopup->GetSourceGroup());
    ASSERT_EQ(3, pCopy->GetCount());
    EXPECT_FALSE(pCopy->IsReduced());
    EXPECT_EQ(1300, pCopy->GetAt(0)->GetID());
    EXPECT_TRUE(pCopy->GetAt(0)->IsVisible());
    CRect rcPopup;
    pPopup->GetWindowRect(&rcPopup);
    EXPECT_EQ(pRibbon->GetGroupsHeight() - 7, rcPopup.Height());
    EXPECT_EQ(pCopy->GetRect().Width() - 5 + 2 + 3, rcPopup.Width());
    pRibbon->SetTrackingMode(FALSE);
}

TEST(RibbonInput, RightClickInARibbonPopupShowsTheContextMenuOfWhatIsThere)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->SetRibbonMinimized(TRUE);
    Layout(site);
    // The menu built for the click is kept and emptied, so that nothing is tracked.
    std::vector<CQKVControl*> arrFor;
    auto onControlEvent = site.m_onMessage;
    site.m_onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& lResult) -> BOOL {
        if (message == QKVWM_BARLISTMENU && lParam)
        {
            CQKVPopupBar* pMenu = (CQKVPopupBar*)lParam;
            CQKVControl* pAdd = pMenu->GetControls()->FindControlById(9606);
            arrFor.push_back(pAdd ? (CQKVControl*)pAdd->GetTag() : NULL);
            pMenu->GetControls()->RemoveAll();
            return FALSE;
        }
        return onControlEvent(message, wParam, lParam, lResult);
    };

    Click(pRibbon, WM_LBUTTONDOWN, pRibbon->GetTab(0)->GetRect().CenterPoint());
    CQKVRibbonTabPopupToolBar* pPopup =
        dynamic_cast<CQKVRibbonTabPopupToolBar*>(pRibbon->GetControlTab()->GetCommandBar());
    ASSERT_NE(nullptr, pPopup);
    CQKVRibbonGroup* pGroup = pPopup->GetTabCopy()->GetGroups()->GetAt(1);
    CQKVControl* pButton = pGroup->GetAt(0);
    struct
    {
        CPoint pt;
        CQKVControl* pExpected;
    } cases[] = {
        {pButton->GetRect().CenterPoint(), pButton},
        {pGroup->GetCaptionRect().CenterPoint(), (CQKVControl*)pGroup->GetControlGroupPopup()},
    };
    for (const auto& c : cases)
    {
        arrFor.clear();
        Click(pPopup, WM_RBUTTONUP, c.pt);
        ASSERT_EQ(1u, arrFor.size());
        EXPECT_EQ(c.pExpected, arrFor[0]);
    }
    // Without the quick access toolbar the popups offer no menu of their own.
    pRibbon->ShowQuickAccess(FALSE);
    arrFor.clear();
    Click(pPopup, WM_RBUTTONUP, pButton->GetRect().CenterPoint());
    EXPECT_TRUE(arrFor.empty());
    pRibbon->ShowQuickAccess(TRUE);
    pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(20);
}

namespace
{
// A tooltip hit test with an extended record, as the tooltip context asks it: the tool id and where the tip
// is to be placed (empty: at the cursor).
struct TipHit
{
    INT_PTR nHit;
    CRect rcExclude;
};

TipHit HitTip(CWnd* pBar, CPoint pt)
{
    QKV_TOOLTIP_EXTENSION ext;
    ZeroMemory(&ext, sizeof(ext));
    TOOLINFO ti;
    ZeroMemory(&ti, sizeof(ti));
    ti.cbSize = TTTOOLINFO_V2_SIZE;
    ti.lParam = (LPARAM)&ext;
    TipHit hit = {pBar->OnToolHitTest(pt, &ti), CRect(ext.rcExclude)};
    free(ti.lpszText);
    free(ext.lpszTitle);
    free(ext.lpszDescription);
    return hit;
}
} // namespace

TEST(RibbonInput, TipsOfGroupControlsOpenBelowTheGroupsWhenTheContextPlacesThemSo)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    CQKVControl* pQuick = pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900);
    pQuick->SetTooltip(_T("Save"));
    CQKVControl* pBold = pRibbon->FindGroup(101)->GetAt(0);
    pBold->SetTooltip(_T("Bold"));
    Layout(site);
    CQKVToolTipContext* pContext = pRibbon->GetToolTipContext();
    ASSERT_NE(nullptr, pContext);
    const CRect rcNone(0, 0, 0, 0);
    struct Case
    {
        BOOL bPlace;
        CQKVControl* pControl;
        CRect rcExpected;
    } cases[] = {
        {FALSE, pBold, rcNone},
        {TRUE, pBold, pRibbon->GetGroupsRect()},
        {TRUE, pQuick, rcNone},   // not in a group: at the cursor
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        pContext->SetPlaceBelowHostArea(c.bPlace);
        TipHit hit = HitTip(pRibbon, c.pControl->GetRect().CenterPoint());
        EXPECT_EQ((INT_PTR)c.pControl->GetID(), hit.nHit);
        EXPECT_EQ(c.rcExpected, hit.rcExclude);
    }

    // In the popup of a minimised ribbon's tab, below the popup's groups.
    pRibbon->SetRibbonMinimized(TRUE);
    Layout(site);
    Click(pRibbon, WM_LBUTTONDOWN, pRibbon->GetTab(0)->GetRect().CenterPoint());
    CQKVRibbonTabPopupToolBar* pPopup =
        dynamic_cast<CQKVRibbonTabPopupToolBar*>(pRibbon->GetControlTab()->GetCommandBar());
    ASSERT_NE(nullptr, pPopup);
    CQKVControl* pBoldCopy = pPopup->GetTabCopy()->GetGroups()->GetAt(1)->GetAt(0);
    ASSERT_EQ(pBold->GetID(), pBoldCopy->GetID());
    TipHit hit = HitTip(pPopup, pBoldCopy->GetRect().CenterPoint());
    EXPECT_EQ((INT_PTR)pBold->GetID(), hit.nHit);
    EXPECT_FALSE(pPopup->GetGroupsRect().IsRectEmpty());
    EXPECT_EQ(pPopup->GetGroupsRect(), hit.rcExclude);
    pContext->SetPlaceBelowHostArea(FALSE);
    EXPECT_EQ(rcNone, HitTip(pPopup, pBoldCopy->GetRect().CenterPoint()).rcExclude);
    pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(20);
}

namespace
{
// Makes pWnd the active window (FALSE when the system does not let it).
bool Activate(CWnd* pWnd)
{
    pWnd->SetForegroundWindow();
    cbtest::Pump(10000, [&] { return ::GetActiveWindow() == pWnd->m_hWnd; });
    return ::GetActiveWindow() == pWnd->m_hWnd;
}
} // namespace

// The popups of a minimised ribbon's tab and of a collapsed group light the group under the mouse only in the
// active frame, and put it out when the mouse leaves and when they leave tracking.
TEST(RibbonInput, RibbonPopupsLightTheirGroupsInTheActiveFrameOnly)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->SetRibbonMinimized(TRUE);
    Layout(site);
    CNarrowRibbon narrow;
    CWnd wndOther;
    ASSERT_TRUE(wndOther.CreateEx(0, AfxRegisterWndClass(0), _T("Other"), WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10),
                                  NULL, 0));

    // Each popup is opened with the frame inactive, looked at, then with the frame active.
    auto openTabPopup = [&]() -> std::pair<CQKVCommandBar*, CQKVRibbonGroup*> {
        Click(pRibbon, WM_LBUTTONDOWN, pRibbon->GetTab(0)->GetRect().CenterPoint());
        CQKVRibbonTabPopupToolBar* pPopup =
            dynamic_cast<CQKVRibbonTabPopupToolBar*>(pRibbon->GetControlTab()->GetCommandBar());
        return {pPopup, pPopup ? pPopup->GetTabCopy()->GetGroups()->GetAt(1) : NULL};
    };
    auto openGroupPopup = [&]() -> std::pair<CQKVCommandBar*, CQKVRibbonGroup*> {
        CQKVRibbonGroupControlPopup* pButton = narrow.m_pEditing->GetControlGroupPopup();
        narrow.m_pRibbon->SetTrackingMode(TRUE, FALSE, FALSE);
        narrow.m_pRibbon->SetPopuped(pButton->GetIndex());
        CQKVRibbonGroupPopupToolBar* pPopup = dynamic_cast<CQKVRibbonGroupPopupToolBar*>(pButton->GetCommandBar());
        return {pPopup, pPopup ? pPopup->GetGroupCopy() : NULL};
    };
    struct Case
    {
        const char* pszName;
        CWnd* pFrame;
        std::function<std::pair<CQKVCommandBar*, CQKVRibbonGroup*>()> open;
    } cases[] = {{"tab popup", &site, openTabPopup}, {"group popup", &narrow.m_site, openGroupPopup}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(Activate(&wndOther));
        auto opened = c.open();
        CQKVCommandBar* pPopup = opened.first;
        ASSERT_TRUE(pPopup && opened.second);
        CQKVRibbonScrollableBar* pScrollable = dynamic_cast<CQKVRibbonScrollableBar*>(pPopup);
        pPopup->InternalAddRef();
        CPoint ptGroup = opened.second->GetRect().CenterPoint();
        Click(pPopup, WM_MOUSEMOVE, ptGroup);
        EXPECT_EQ(nullptr, pScrollable->GetHighlightedGroup()) << "an inactive frame";
        pPopup->SetTrackingMode(FALSE);
        pPopup->InternalRelease();

        ASSERT_TRUE(Activate(c.pFrame));
        opened = c.open();
        pPopup = opened.first;
        ASSERT_TRUE(pPopup && opened.second);
        pScrollable = dynamic_cast<CQKVRibbonScrollableBar*>(pPopup);
        pPopup->InternalAddRef();
        Click(pPopup, WM_MOUSEMOVE, ptGroup);
        EXPECT_EQ(opened.second, pScrollable->GetHighlightedGroup());
        pPopup->SendMessage(WM_MOUSELEAVE);
        EXPECT_EQ(nullptr, pScrollable->GetHighlightedGroup()) << "the mouse left";
        Click(pPopup, WM_MOUSEMOVE, ptGroup);
        EXPECT_EQ(opened.second, pScrollable->GetHighlightedGroup());
        pPopup->SetTrackingMode(FALSE);
        EXPECT_EQ(nullptr, pScrollable->GetHighlightedGroup()) << "tracking ended";
        pPopup->InternalRelease();
        cbtest::Pump(20);
    }
    wndOther.DestroyWindow();
}

// The group under the mouse lights up while the frame is the active window and no popup is tracked; moving
// off the groups puts it out, and an inactive frame shows no hot group.
TEST(RibbonInput, MouseLightsTheGroupUnderItInTheActiveFrameOnly)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    Layout(site);
    CQKVRibbonGroup* pFont = pRibbon->FindGroup(101);
    CPoint ptFont = pFont->GetRect().CenterPoint();
    CPoint ptTabs = pRibbon->GetTabControlRect().CenterPoint();

    CWnd wndOther;
    ASSERT_TRUE(wndOther.CreateEx(0, AfxRegisterWndClass(0), _T("Other"), WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10),
                                  NULL, 0));
    wndOther.SetForegroundWindow();
    cbtest::Pump(10000, [&] { return ::GetActiveWindow() == wndOther.m_hWnd; });
    ASSERT_NE(::GetActiveWindow(), site.m_hWnd);
    Click(pRibbon, WM_MOUSEMOVE, ptFont);
    EXPECT_EQ(nullptr, pRibbon->GetHighlightedGroup()) << "an inactive frame";

    site.SetForegroundWindow();
    cbtest::Pump(10000, [&] { return ::GetActiveWindow() == site.m_hWnd; });
    ASSERT_EQ(::GetActiveWindow(), site.m_hWnd);
    Click(pRibbon, WM_MOUSEMOVE, ptFont);
    EXPECT_EQ(pFont, pRibbon->GetHighlightedGroup());
    Click(pRibbon, WM_MOUSEMOVE, ptTabs);
    EXPECT_EQ(nullptr, pRibbon->GetHighlightedGroup());
    wndOther.DestroyWindow();
}
