// The ribbon's tab row as accessibility clients see it: one child per tab, its name, role, state, place and
// actions, and the focus event that a tab change raises.
#include "ribbon_test_support.h"

#include <oleacc.h>

using namespace ribbontest;

namespace
{
VARIANT Child(long nChild)
{
    VARIANT var;
    ::VariantInit(&var);
    var.vt = VT_I4;
    var.lVal = nChild;
    return var;
}

struct FocusEvent
{
    HWND hWnd;
    LONG idObject, idChild;
};
std::vector<FocusEvent> g_focusEvents;

void CALLBACK OnFocusEvent(HWINEVENTHOOK, DWORD, HWND hWnd, LONG idObject, LONG idChild, DWORD, DWORD)
{
    g_focusEvents.push_back({hWnd, idObject, idChild});
}

// Records the focus events of this process while it lives; Pump delivers them.
struct FocusEvents
{
    FocusEvents()
    {
        g_focusEvents.clear();
        hHook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, NULL, OnFocusEvent,
                                  ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~FocusEvents() { ::UnhookWinEvent(hHook); }
    void Pump() const { cbtest::Pump(50); }
    HWINEVENTHOOK hHook;
};
} // namespace

TEST(RibbonTabStrip, EachTabIsAnAccessibleChild)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    pRibbon->GetTab(2)->SetVisible(FALSE);
    Layout(site);
    CQKVRibbonControlTab* pTabs = pRibbon->GetControlTab();

    long nCount = 0;
    EXPECT_EQ(S_OK, pTabs->GetAccessibleChildCount(&nCount));
    EXPECT_EQ(3, nCount);
    EXPECT_EQ(E_INVALIDARG, pTabs->GetAccessibleChildCount(NULL));

    const long F = STATE_SYSTEM_FOCUSABLE, S = STATE_SYSTEM_SELECTABLE;
    struct
    {
        long nChild;
        LPCWSTR pszName;   // NULL: the name is refused
        long nRole;
        long nState;       // -1: the state is refused
    } cases[] = {
        {0, NULL, ROLE_SYSTEM_PAGETABLIST, F},
        {1, L"Home", ROLE_SYSTEM_PAGETAB, F | S | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED},
        {2, L"Insert", ROLE_SYSTEM_PAGETAB, F | S},
        {3, L"Format", ROLE_SYSTEM_PAGETAB, F | S | STATE_SYSTEM_INVISIBLE},
        // Past the last tab: a tab's role and action, but no name, state or place.
        {4, NULL, ROLE_SYSTEM_PAGETAB, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nChild);
        VARIANT var;
        EXPECT_EQ(S_OK, pTabs->GetAccessibleRole(Child(c.nChild), &var));
        EXPECT_EQ(c.nRole, var.lVal);
        HRESULT hr = pTabs->GetAccessibleState(Child(c.nChild), &var);
        EXPECT_EQ(c.nState == -1 ? E_INVALIDARG : S_OK, hr);
        if (c.nState != -1)
        {
            EXPECT_EQ(c.nState, var.lVal);
        }
        if (c.nChild == 0)
            continue;
        BSTR bstr = NULL;
        hr = pTabs->GetAccessibleName(Child(c.nChild), &bstr);
        EXPECT_EQ(c.pszName ? S_OK : E_INVALIDARG, hr);
        if (c.pszName)
        {
            EXPECT_STREQ(c.pszName, bstr);
        }
        ::SysFreeString(bstr);
        bstr = NULL;
        EXPECT_EQ(S_OK, pTabs->GetAccessibleDefaultAction(Child(c.nChild), &bstr));
        EXPECT_STREQ(L"Switch", bstr);
        ::SysFreeString(bstr);
        long x = -1, y = -1, cx = -1, cy = -1;
        EXPECT_EQ(c.pszName ? S_OK : E_INVALIDARG, pTabs->AccessibleLocation(&x, &y, &cx, &cy, Child(c.nChild)));
    }

    // The place of a tab and the hit test are in screen coordinates.
    CRect rcInsert = pRibbon->GetTab(1)->GetRect();
    pRibbon->ClientToScreen(&rcInsert);
    long x = 0, y = 0, cx = 0, cy = 0;
    ASSERT_EQ(S_OK, pTabs->AccessibleLocation(&x, &y, &cx, &cy, Child(2)));
    EXPECT_EQ(rcInsert, CRect(x, y, x + cx, y + cy));
    VARIANT var;
    EXPECT_EQ(S_OK, pTabs->AccessibleHitTest(rcInsert.CenterPoint().x, rcInsert.CenterPoint().y, &var));
    EXPECT_EQ(VT_I4, var.vt);
    EXPECT_EQ(2, var.lVal);
    CRect rcBar;
    pRibbon->GetWindowRect(&rcBar);
    CRect rcGroups = pRibbon->GetGroupsRect();
    pRibbon->ClientToScreen(&rcGroups);
    EXPECT_EQ(S_FALSE, pTabs->AccessibleHitTest(rcBar.right + 5, rcInsert.CenterPoint().y, &var)) << "outside the bar";
    EXPECT_EQ(S_FALSE, pTabs->AccessibleHitTest(rcGroups.CenterPoint().x, rcGroups.CenterPoint().y, &var))
        << "inside the bar, outside the tab row";
    EXPECT_EQ(E_INVALIDARG, pTabs->AccessibleHitTest(rcInsert.left, rcInsert.top, NULL));
}

TEST(RibbonTabStrip, AccessibleActionsSelectTabsAndRaiseTheFocusEvent)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    Layout(site);
    CQKVRibbonControlTab* pTabs = pRibbon->GetControlTab();

    // The default action of a tab is a click on it: the site hears of the change, clients get the focus event.
    FocusEvents events;
    site.m_arrCodes.clear();
    EXPECT_EQ(S_OK, pTabs->AccessibleDoDefaultAction(Child(2)));
    events.Pump();
    EXPECT_EQ(pRibbon->GetTab(1), pRibbon->GetSelectedTab());
    EXPECT_EQ((std::vector<int>{-552, -551, 100}), site.m_arrCodes);
    ASSERT_EQ(1u, g_focusEvents.size());
    EXPECT_EQ(pRibbon->m_hWnd, g_focusEvents[0].hWnd);
    EXPECT_EQ(9604, g_focusEvents[0].idObject);
    EXPECT_EQ(2, g_focusEvents[0].idChild);
    EXPECT_EQ(E_INVALIDARG, pTabs->AccessibleDoDefaultAction(Child(9)));

    // Select takes a tab by its child id, clamped to the last tab.
    EXPECT_EQ(S_OK, pTabs->AccessibleSelect(SELFLAG_TAKESELECTION, Child(1)));
    EXPECT_EQ(pRibbon->GetTab(0), pRibbon->GetSelectedTab());
    EXPECT_EQ(S_OK, pTabs->AccessibleSelect(SELFLAG_TAKESELECTION, Child(9)));
    EXPECT_EQ(pRibbon->GetTab(2), pRibbon->GetSelectedTab());
}

TEST(RibbonTabStrip, TabMnemonicsAreUnderlinedOnlyWhileKeyboardCuesShow)
{
    ThemeScope theme(6);
    CRibbonSite site;
    BuildRibbon(site.m_pRibbon);
    Layout(site);
    CRect rcHome = site.m_pRibbon->GetTab(0)->GetRect();
    // Dark pixels of the "Home" tab, where its caption and any underline are.
    auto darkInHome = [&](BOOL bCues) {
        site.m_pCommandBars->GetCommandBarsOptions()->ShowKeyboardCues(bCues ? 0 : 1);
        EXPECT_EQ(bCues, site.m_pRibbon->IsKeyboardCuesVisible());
        cbtest::BarPicture pic(site.m_pRibbon);
        return pic.Count(rcHome.left, rcHome.top, rcHome.right, rcHome.bottom, wndtest::IsDark);
    };
    int nHidden = darkInHome(FALSE);
    int nShown = darkInHome(TRUE);
    EXPECT_GT(nHidden, 10) << "the caption shows";
    // The underline under the "H": a few more dark pixels, no more than a letter's width.
    EXPECT_GT(nShown, nHidden + 2);
    EXPECT_LT(nShown, nHidden + 20);
    EXPECT_EQ(nHidden, darkInHome(FALSE)) << "and it goes again";
}

// A tab change takes down the key tips of a tab's groups (the second level) but leaves those of the tabs; a tab
// without a tooltip of its own tips its caption.
TEST(RibbonTabStrip, TabChangesDropGroupTipsAndTabsTipTheirCaption)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    Layout(site);
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    CQKVRibbonControlTab* pTabs = pRibbon->GetControlTab();
    pTabs->SetFocused(TRUE);
    for (int nLevel : {1, 2})
    {
        pCommandBars->SetKeyboardTipsLevel(nLevel);
        pRibbon->SetCurSel(pRibbon->GetSelectedTab() == pRibbon->GetTab(0) ? 1 : 0);
        EXPECT_EQ(nLevel == 1 ? 1 : 0, pCommandBars->GetKeyboardTipsLevel()) << nLevel;
    }
    pCommandBars->HideKeyboardTips();

    CQKVRibbonTab* pHome = pRibbon->GetTab(0);
    EXPECT_EQ(_T("&Home"), pTabs->GetItemTooltip(pHome));
    pHome->SetTooltip(_T("Common commands"));
    EXPECT_EQ(_T("Common commands"), pTabs->GetItemTooltip(pHome));
}
