// The pane selector and the thread's keyboard hook: registration, the items and columns for panes, MDI
// children and a plain frame, the first selection, the keys, drawing, and the whole shortcut run with its
// modal loop (accepting, Escape, a click outside).
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneWindowSelect.h"

#include "../../support/golden_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

using namespace docktest;

namespace
{
// Sets or clears a key in the thread's keyboard state, as held keys read by GetKeyState.
void SetKey(int nVirtKey, BOOL bDown)
{
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[nVirtKey] = bDown ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

// What a timer does inside the selector's modal loop.
std::function<void()> g_onTimer;
void CALLBACK OnTimer(HWND, UINT, UINT_PTR nID, DWORD)
{
    ::KillTimer(NULL, nID);
    if (g_onTimer)
        g_onTimer();
}

class SelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateHost());
        for (int i = 0; i < 3; i++)
        {
            p[i] = M().CreatePane(i + 1, CRect(0, 0, 120, 80), qkvDockLeftOf);
            CString strTitle;
            strTitle.Format(_T("Tool %d"), i + 1);
            p[i]->SetTitle(strTitle);
        }
        m_frame.RecalcLayout();
        m_select.SetManager(&M(), FALSE);
    }
    void TearDown() override
    {
        SetKey(VK_SHIFT, FALSE);
        SetKey(VK_CONTROL, FALSE);
        M().SetKeyboardOptions(0);
        g_onTimer = nullptr;
        PumpMessages();
    }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    // An MDI client in the frame with n visible children, the last created active.
    HWND AddMDIChildren(int n)
    {
        static ATOM atom = 0;
        if (atom == 0)
        {
            WNDCLASS wc = {};
            wc.lpfnWndProc = ::DefMDIChildProc;
            wc.hInstance = ::GetModuleHandle(NULL);
            wc.lpszClassName = _T("SelectorTestChild");
            atom = ::RegisterClass(&wc);
        }
        CLIENTCREATESTRUCT ccs = {NULL, 0xFF00};
        HWND hwndClient = ::CreateWindowEx(0, _T("MDICLIENT"), NULL, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300,
                                           200, m_frame.GetSafeHwnd(), (HMENU)0xCAC, ::GetModuleHandle(NULL), &ccs);
        for (int i = 0; i < n; i++)
        {
            CString strTitle;
            strTitle.Format(_T("Document %d"), i + 1);
            MDICREATESTRUCT mcs = {_T("SelectorTestChild"), strTitle, ::GetModuleHandle(NULL), 0, 0, 200, 100,
                                   WS_VISIBLE, 0};
            m_arChildren.push_back((HWND)::SendMessage(hwndClient, WM_MDICREATE, 0, (LPARAM)&mcs));
        }
        return hwndClient;
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> v;
        for (int i = 0; i < m_select.GetItemCount(); i++)
            v.push_back(m_select.GetItem(i)->nKind);
        return v;
    }
    int Selected() const { return m_select.GetSelected() ? m_select.GetSelected()->nIndex : -1; }

    CHostFrame m_frame;
    CQKVDockingPane* p[3] = {};
    CQKVDockingPaneWindowSelect m_select;
    std::vector<HWND> m_arChildren;
};
}

TEST_F(SelectorTest, TheHookLivesWhileAManagerHasShortcuts)
{
    CQKVDockingPaneKeyboardHook* pHook = CQKVDockingPaneKeyboardHook::GetThreadHook();
    ASSERT_FALSE(pHook->IsHooked());
    M().SetKeyboardOptions(QKV_DOCKINGPANE_KEY_SELECTWINDOWS);
    EXPECT_TRUE(pHook->IsHooked());
    EXPECT_EQ(pHook->GetManagerCount(), 1);

    CHostFrame other;
    ASSERT_TRUE(other.CreateHost());
    other.m_manager.SetKeyboardOptions(QKV_DOCKINGPANE_KEY_NEXTPANE);
    EXPECT_EQ(pHook->GetManagerCount(), 2);
    // A manager's window going away unregisters it; the hook stays for the other.
    other.m_manager.DestroyWindow();
    EXPECT_EQ(pHook->GetManagerCount(), 1);
    EXPECT_TRUE(pHook->IsHooked());
    M().SetKeyboardOptions(0);
    EXPECT_FALSE(pHook->IsHooked());
    EXPECT_EQ(pHook->GetManagerCount(), 0);
    // Without the focus in a registered frame there is no manager, and keys pass.
    EXPECT_EQ(pHook->FindManager(), (CQKVDockingPaneManager*)NULL);
    SetKey(VK_CONTROL, TRUE);
    EXPECT_FALSE(pHook->OnKeyDown(VK_TAB, FALSE));
}

TEST_F(SelectorTest, PanesThenTheFrameWithoutAnMDIClient)
{
    p[1]->SetEnabled(qkvPaneEnableActions);   // its client disabled: not listed
    m_select.BuildItems();
    EXPECT_EQ(Kinds(), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(m_select.GetPaneCount(), 2);
    EXPECT_EQ(m_select.GetItem(2)->GetHwnd(), m_frame.GetSafeHwnd());
    EXPECT_EQ(m_select.GetFirstWindowItem(), 3) << "the frame item is not counted among the windows";
    EXPECT_EQ(Selected(), 2) << "nothing active: the frame";
    ASSERT_EQ(m_select.GetColumnCount(), 2);
    int h = m_select.GetItemHeight();
    EXPECT_GE(h, 16 + 4);
    // Columns 175 apart from x 9, rows of item height + 1 from item height + 13.
    EXPECT_EQ(m_select.GetItem(0)->rc, CRect(9, h + 13, 9 + 163, 2 * h + 13));
    EXPECT_EQ(m_select.GetItem(1)->rc.top, h + 13 + h + 1);
    EXPECT_EQ(m_select.GetItem(2)->rc.left, 9 + 175);
    EXPECT_EQ(m_select.GetWindowSize(), CSize(2 * 175 + 4, h + (h + 1) * 2 + 123));
    EXPECT_EQ(m_select.GetItemCaption(m_select.GetItem(0)), CString(_T("Tool 1")));
    EXPECT_EQ(m_select.GetItemCaption(m_select.GetItem(2)), CString(_T("host")));
}

TEST_F(SelectorTest, PanesFirstSelectsTheOneAfterTheActivePane)
{
    struct Case
    {
        const char* name;
        int active;   // pane index, -1 none
        BOOL bShift;
        int selected;
    } cases[] = {{"no active pane", -1, FALSE, 0},
                 {"no active pane, Shift", -1, TRUE, 2},
                 {"after the active", 1, FALSE, 2},
                 {"after the last: the first", 2, FALSE, 0},
                 {"before the first: the last, Shift", 0, TRUE, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.active >= 0)
            M().OnActivatePane(TRUE, p[c.active]);
        else
            M().OnActivatePane(FALSE, NULL);
        SetKey(VK_SHIFT, c.bShift);
        m_select.SetManager(&M(), TRUE);
        m_select.BuildItems();
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_TRUE(m_select.IsPanesFirst());
    }
}

TEST_F(SelectorTest, MDIChildrenFillColumnsOfFifteen)
{
    AddMDIChildren(17);
    m_select.BuildItems();
    ASSERT_EQ(m_select.GetItemCount(), 3 + 17);
    EXPECT_EQ(m_select.GetFirstWindowItem(), 3);
    // The active child first, then its following siblings; Ctrl+Tab starts at the one after it.
    EXPECT_EQ(m_select.GetItem(3)->GetHwnd(), m_arChildren.back());
    EXPECT_EQ(Selected(), 4);
    EXPECT_EQ(m_select.GetItemCaption(m_select.GetItem(3)), CString(_T("Document 17")));
    ASSERT_EQ(m_select.GetColumnCount(), 3);
    EXPECT_EQ(m_select.GetColumn(1).nFirst, 3);
    EXPECT_EQ(m_select.GetColumn(1).nLast, 3 + 14);
    EXPECT_EQ(m_select.GetColumn(2).nFirst, 3 + 15) << "the 16th child starts a column";
    EXPECT_EQ(m_select.GetItem(3 + 15)->rc.left, 9 + 2 * 175);
    EXPECT_EQ(m_select.GetWindowSize().cx, 3 * 175 + 4);
    // With Shift the last window.
    SetKey(VK_SHIFT, TRUE);
    m_select.BuildItems();
    EXPECT_EQ(Selected(), m_select.GetItemCount() - 1);
}

TEST_F(SelectorTest, HiddenClientSplitsPanesIntoTwoColumnsWithoutWindows)
{
    for (int i = 3; i < 5; i++)
        M().CreatePane(i + 1, CRect(0, 0, 100, 80), qkvDockBottomOf);
    M().HideClient(TRUE);
    AddMDIChildren(2);
    m_select.BuildItems();
    EXPECT_EQ(Kinds(), (std::vector<int>(5, 0))) << "no window items";
    ASSERT_EQ(m_select.GetColumnCount(), 2);
    // Split once the row index passes half of five: three rows, then two.
    EXPECT_EQ(m_select.GetColumn(0).nLast, 2);
    EXPECT_EQ(m_select.GetColumn(1).nFirst, 3);
    EXPECT_EQ(m_select.GetItem(3)->nRow, 0);
}

TEST_F(SelectorTest, KeysMoveWithinPanesWindowsRowsAndColumns)
{
    AddMDIChildren(4);
    m_select.BuildItems();   // panes 0-2, windows 3-6, window 4 selected
    struct Case
    {
        int from;
        UINT key;
        BOOL bShift;
        int to;
    } cases[] = {
        {1, VK_TAB, FALSE, 2},  {2, VK_TAB, FALSE, 0},  {6, VK_TAB, FALSE, 3},  {4, VK_TAB, FALSE, 5},
        {0, VK_TAB, TRUE, 2},   {3, VK_TAB, TRUE, 6},   {5, VK_TAB, TRUE, 4},   {0, VK_UP, FALSE, 6},
        {4, VK_UP, FALSE, 3},   {6, VK_DOWN, FALSE, 0}, {2, VK_DOWN, FALSE, 3}, {1, VK_RIGHT, FALSE, 4},
        {5, VK_LEFT, FALSE, 2}, {6, VK_LEFT, FALSE, 2}, {3, VK_LEFT, FALSE, 0}, {0, VK_LEFT, FALSE, 3},
        {4, VK_SHIFT, FALSE, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key << (c.bShift ? " shift" : ""));
        m_select.SetSelected(c.from);
        SetKey(VK_SHIFT, c.bShift);
        m_select.OnKey(c.key);
        EXPECT_EQ(Selected(), c.to);
    }
    // No selection: Up takes the last, Down the first; an index outside selects nothing.
    m_select.SetSelected(99);
    EXPECT_EQ(Selected(), -1);
    SetKey(VK_SHIFT, FALSE);
    m_select.OnKey(VK_UP);
    EXPECT_EQ(Selected(), 6);
    m_select.SetSelected(-1);
    m_select.OnKey(VK_DOWN);
    EXPECT_EQ(Selected(), 0);
}

TEST_F(SelectorTest, DrawsTitlesItemsAndTheDescriptionBox)
{
    AddMDIChildren(2);
    ASSERT_TRUE(m_select.CreateSelectWindow());
    m_select.BuildItems();
    CSize sz = m_select.GetWindowSize();
    m_select.SetWindowPos(NULL, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(m_select.GetExStyle() & WS_EX_TOOLWINDOW, (DWORD)WS_EX_TOOLWINDOW);
    EXPECT_EQ(::GetWindow(m_select.GetSafeHwnd(), GW_OWNER), m_frame.GetSafeHwnd());
    CDib dib(sz.cx, sz.cy);
    m_select.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    CQKVDockingPanePaintManager* pPM = M().GetPaintManager();
    EXPECT_EQ(dib.Pixel(0, 0), pPM->GetColor(32));
    EXPECT_EQ(dib.Pixel(sz.cx / 2, sz.cy - 11), pPM->GetColor(32)) << "the description box";
    CRect rcSelected = m_select.GetSelected()->rc;
    EXPECT_EQ(dib.Pixel(rcSelected.right - 2, rcSelected.CenterPoint().y), pPM->GetColor(31));
    EXPECT_EQ(dib.Pixel(rcSelected.left, rcSelected.top), pPM->GetColor(32));
    CRect rcOther = m_select.GetItem(0)->rc;
    EXPECT_EQ(dib.Pixel(rcOther.right - 2, rcOther.CenterPoint().y), pPM->GetColor(COLOR_BTNFACE));
    // Both titles are written in the header band.
    int nHeader = m_select.GetItemHeight() + 12;
    EXPECT_GT(dib.Count(pPM->GetColor(COLOR_BTNTEXT), CRect(9, 0, 172, nHeader)), 20);
    EXPECT_GT(dib.Count(pPM->GetColor(COLOR_BTNTEXT), CRect(185, 0, 348, nHeader)), 20);

    dm_test::GoldenTolerance tolerance;
    tolerance.arTextAreas.push_back(CRect(0, 0, sz.cx, sz.cy - 100));
    tolerance.arTextAreas.push_back(CRect(11, sz.cy - 100, sz.cx - 11, sz.cy - 10));
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), sz.cx, sz.cy, "toolkit/dockingpane/golden/selector_default",
                                       tolerance));
}

TEST_F(SelectorTest, ShortcutsRunTheSelectorAndThePaneCycle)
{
    // The frame must hold the focus for its shortcuts: shown and activated once for this test.
    M().SetKeyboardOptions(QKV_DOCKINGPANE_KEY_SELECTWINDOWS | QKV_DOCKINGPANE_KEY_SELECTPANES |
                           QKV_DOCKINGPANE_KEY_NEXTPANE);
    m_frame.ShowWindow(SW_SHOW);
    m_frame.SetActiveWindow();
    m_frame.m_wndView.SetFocus();
    PumpMessages();
    CQKVDockingPaneKeyboardHook* pHook = CQKVDockingPaneKeyboardHook::GetThreadHook();
    ASSERT_EQ(pHook->FindManager(), &M());

    // Ctrl+Tab: the popup lists the panes and the frame; Tab moves to the first pane and releasing Ctrl
    // shows it.
    BOOL bSeen = FALSE;
    g_onTimer = [&]() {
        CQKVDockingPaneWindowSelect* pSelect = pHook->GetActiveSelector();
        if (pSelect == NULL)
            return;
        bSeen = pSelect->IsWindowVisible();
        EXPECT_EQ(pHook->FindManager(), (CQKVDockingPaneManager*)NULL) << "the site rests while it runs";
        pSelect->OnKey(VK_TAB);   // from the frame item: the first window item is past it, so item 0
        SetKey(VK_CONTROL, FALSE);
        pSelect->SendMessage(WM_KEYUP, VK_CONTROL, 0);
    };
    m_frame.m_owner.log.clear();
    SetKey(VK_CONTROL, TRUE);
    ::SetTimer(NULL, 1, 10, OnTimer);
    EXPECT_TRUE(pHook->OnKeyDown(VK_TAB, FALSE));
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(pHook->GetActiveSelector(), (CQKVDockingPaneWindowSelect*)NULL);
    EXPECT_EQ(m_frame.GetStyle() & WS_DISABLED, 0u);
    ASSERT_FALSE(m_frame.m_owner.log.empty());
    EXPECT_EQ(m_frame.m_owner.log.back().code, (WPARAM)QKV_DPN_PANE_SHOWN);
    EXPECT_EQ(m_frame.m_owner.log.back().paneId, 1);

    // Alt+F7 with Escape accepts the pane after the active one; a click outside cancels.
    struct Case
    {
        const char* name;
        std::function<void(CQKVDockingPaneWindowSelect*)> act;
        int shown;   // pane id, 0 for none
    } cases[] = {
        {"Escape", [](CQKVDockingPaneWindowSelect* s) { s->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); }, 2},
        {"click outside", [](CQKVDockingPaneWindowSelect* s) { s->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(-5, -5)); },
         0},
        // Releasing F7 with Alt held (a system key-up) keeps the popup open, so a second F7 steps on; the
        // release of Alt (a plain key-up) accepts.
        {"F7 again with Alt held",
         [pHook](CQKVDockingPaneWindowSelect* s) {
             const LPARAM lAlt = 1 | (1 << 29);
             s->SendMessage(WM_SYSKEYUP, VK_F7, lAlt | 0xC0000000);
             EXPECT_TRUE(s->ContinueModal()) << "released F7 ended the selector";
             if (!s->ContinueModal())
                 return;
             EXPECT_TRUE(pHook->OnKeyDown(VK_F7, TRUE));
             s->SendMessage(WM_KEYUP, VK_MENU, 1 | 0xC0000000);
         },
         3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        M().OnActivatePane(TRUE, p[0]);
        m_frame.m_wndView.SetFocus();
        g_onTimer = [&]() {
            if (CQKVDockingPaneWindowSelect* pSelect = pHook->GetActiveSelector())
                c.act(pSelect);
        };
        m_frame.m_owner.log.clear();
        ::SetTimer(NULL, 1, 10, OnTimer);
        EXPECT_TRUE(pHook->OnKeyDown(VK_F7, TRUE));
        int nShown = 0;
        for (const Notification& n : m_frame.m_owner.log)
            if (n.code == QKV_DPN_PANE_SHOWN)
                nShown = n.paneId;
        EXPECT_EQ(nShown, c.shown);
    }

    // Alt+F6 posts the pane cycle to the manager: the next pane after the active one is shown.
    M().OnActivatePane(TRUE, p[0]);
    m_frame.m_wndView.SetFocus();
    m_frame.m_owner.log.clear();
    EXPECT_TRUE(pHook->OnKeyDown(VK_F6, TRUE));
    PumpMessages();
    int nShown = 0;
    for (const Notification& n : m_frame.m_owner.log)
        if (n.code == QKV_DPN_PANE_SHOWN)
            nShown = n.paneId;
    EXPECT_EQ(nShown, 2);
    // Shortcuts the options leave out pass through.
    EXPECT_FALSE(pHook->OnKeyDown(VK_OEM_MINUS, TRUE));
    m_frame.ShowWindow(SW_HIDE);
}

// Ctrl+Tab among MDI children: releasing Ctrl activates and focuses the child used before; a click outside
// leaves the active child as it was and gives the focus back.
TEST_F(SelectorTest, CtrlTabActivatesTheChildUsedBeforeAndACancelKeepsTheFocus)
{
    HWND hwndClient = AddMDIChildren(2);
    M().SetKeyboardOptions(QKV_DOCKINGPANE_KEY_SELECTWINDOWS);
    m_frame.ShowWindow(SW_SHOW);
    m_frame.SetActiveWindow();
    CQKVDockingPaneKeyboardHook* pHook = CQKVDockingPaneKeyboardHook::GetThreadHook();
    struct Case
    {
        const char* name;
        BOOL bAccept;
        int active;   // the child active and focused afterwards
    } cases[] = {{"Ctrl released", TRUE, 0}, {"click outside", FALSE, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::SendMessage(hwndClient, WM_MDIACTIVATE, (WPARAM)m_arChildren[1], 0);
        ::SetFocus(m_arChildren[1]);
        PumpMessages();
        ASSERT_EQ(pHook->FindManager(), &M());
        g_onTimer = [&]() {
            CQKVDockingPaneWindowSelect* pSelect = pHook->GetActiveSelector();
            if (pSelect == NULL)
                return;
            if (c.bAccept)
            {
                SetKey(VK_CONTROL, FALSE);
                pSelect->SendMessage(WM_KEYUP, VK_CONTROL, 0);
            }
            else
            {
                pSelect->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(-5, -5));
            }
        };
        SetKey(VK_CONTROL, TRUE);
        ::SetTimer(NULL, 1, 10, OnTimer);
        EXPECT_TRUE(pHook->OnKeyDown(VK_TAB, FALSE));
        SetKey(VK_CONTROL, FALSE);
        EXPECT_EQ((HWND)::SendMessage(hwndClient, WM_MDIGETACTIVE, 0, 0), m_arChildren[c.active]);
        EXPECT_EQ(::GetFocus(), m_arChildren[c.active]);
    }
    m_frame.ShowWindow(SW_HIDE);
}

namespace
{
std::function<bool()> g_onTick;   // true: done, the timer stops
void CALLBACK OnTick(HWND, UINT, UINT_PTR nID, DWORD)
{
    if (!g_onTick || g_onTick())
        ::KillTimer(NULL, nID);
}

void Type(std::initializer_list<WORD> keys)
{
    for (WORD vk : keys)
        SendKey(vk, FALSE);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        SendKey(*it, TRUE);
}

// Counts the popups owned by one window that the thread creates (the selector is one).
HWND s_hwndOwner = NULL;
int s_nPopups = 0;
LRESULT CALLBACK CountPopups(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND)
    {
        const CREATESTRUCT* pcs = ((CBT_CREATEWND*)lParam)->lpcs;
        if (pcs->hwndParent == s_hwndOwner && (pcs->style & WS_POPUP) && (pcs->dwExStyle & WS_EX_TOOLWINDOW))
            s_nPopups++;
    }
    return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}
}

// Tests with an active frame: shortcuts typed through the system's input reach the thread's keyboard hook
// (posted key messages never do). Typed all at once, Alt+F7 closes again at once: the release of Alt reaches
// the popup as a plain key-up, and a key released without Ctrl accepts.
TEST_F(SelectorTest, TypedShortcutsReachTheKeyboardHook)
{
    M().SetKeyboardOptions(QKV_DOCKINGPANE_KEY_MOVEMENU | QKV_DOCKINGPANE_KEY_NEXTPANE |
                           QKV_DOCKINGPANE_KEY_SELECTPANES | QKV_DOCKINGPANE_KEY_SELECTWINDOWS);
    ASSERT_TRUE(BringToFront(m_frame));
    m_frame.m_wndView.SetFocus();
    CQKVDockingPaneKeyboardHook* pHook = CQKVDockingPaneKeyboardHook::GetThreadHook();
    auto LastShown = [&] {
        int nShown = 0;
        for (const Notification& n : m_frame.m_owner.log)
            if (n.code == QKV_DPN_PANE_SHOWN)
                nShown = n.paneId;
        return nShown;
    };

    // Ctrl+Tab and Alt+F7 open the selector (owned by the frame); the focus comes back to the view.
    s_hwndOwner = m_frame.GetSafeHwnd();
    s_nPopups = 0;
    HHOOK hCbt = ::SetWindowsHookEx(WH_CBT, CountPopups, NULL, ::GetCurrentThreadId());
    g_onTick = [pHook]() {
        if (CQKVDockingPaneWindowSelect* pSelect = pHook->GetActiveSelector())
            pSelect->SendMessage(WM_KEYDOWN, VK_ESCAPE);   // accepts, if still open
        return false;
    };
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 20, OnTick);
    struct Opening
    {
        const char* name;
        std::initializer_list<WORD> keys;
    } openings[] = {{"Ctrl+Tab", {VK_CONTROL, VK_TAB}}, {"Alt+F7", {VK_MENU, VK_F7}}};
    int nExpected = 0;
    for (const Opening& o : openings)
    {
        SCOPED_TRACE(o.name);
        Type(o.keys);
        nExpected++;
        EXPECT_TRUE(PumpUntil(30000, [&] { return s_nPopups == nExpected && pHook->GetActiveSelector() == NULL; }));
        m_frame.m_wndView.SetFocus();
    }
    ::KillTimer(NULL, nTimer);
    ::UnhookWindowsHookEx(hCbt);

    // Alt+F6 shows the pane after the active one, with Shift the one before it (round the list).
    struct Case
    {
        const char* name;
        std::initializer_list<WORD> keys;
        int shown;
    } cases[] = {{"Alt+F6", {VK_MENU, VK_F6}, 2}, {"Alt+Shift+F6", {VK_MENU, VK_SHIFT, VK_F6}, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        M().OnActivatePane(TRUE, p[0]);
        m_frame.m_wndView.SetFocus();
        m_frame.m_owner.log.clear();
        Type(c.keys);
        EXPECT_TRUE(PumpUntil(30000, [&] { return LastShown() == c.shown; }));
    }

    // Alt+minus opens the active pane's move menu (closed again here).
    M().OnActivatePane(TRUE, p[0]);
    BOOL bMenu = FALSE;
    g_onTick = [&bMenu]() {
        HWND hwndMenu = ::FindWindow(_T("#32768"), NULL);
        if (hwndMenu == NULL || !::IsWindowVisible(hwndMenu))
            return false;
        bMenu = TRUE;
        ::EndMenu();
        return true;
    };
    nTimer = ::SetTimer(NULL, 0, 20, OnTick);
    Type({VK_MENU, VK_OEM_MINUS});
    EXPECT_TRUE(PumpUntil(30000, [&] { return bMenu != FALSE; }));
    ::KillTimer(NULL, nTimer);
    g_onTick = nullptr;
    m_frame.ShowWindow(SW_HIDE);
}


// Typed keys inside the open selector, the frame active: the popup holds the focus and the capture, Ctrl held
// down repeats into it without closing it, Tab goes through the hook, the arrows reach the popup, and
// releasing Ctrl shows the selected pane.
TEST_F(SelectorTest, TypedKeysMoveInTheOpenSelectorUntilCtrlIsReleased)
{
    M().SetKeyboardOptions(QKV_DOCKINGPANE_KEY_SELECTWINDOWS);
    ASSERT_TRUE(BringToFront(m_frame));
    m_frame.m_wndView.SetFocus();
    CQKVDockingPaneKeyboardHook* pHook = CQKVDockingPaneKeyboardHook::GetThreadHook();
    // Items: the three panes in one column, the frame in the other (selected first).
    struct Step
    {
        WORD vk;
        int selected;   // after the key
    } steps[] = {{VK_DOWN, 0}, {VK_TAB, 1}, {VK_RIGHT, 3}, {VK_LEFT, 0}, {VK_DOWN, 1}};
    size_t nNext = 0;
    int nRepeats = 0;
    BOOL bHeld = FALSE, bReleased = FALSE;
    std::vector<int> seen;
    DWORD dwStart = ::GetTickCount();
    g_onTick = [&]() {
        CQKVDockingPaneWindowSelect* pSelect = pHook->GetActiveSelector();
        if (pSelect == NULL || bReleased)
            return false;
        // A selection that never comes must not hold the test in the popup's loop: a click outside cancels.
        if (::GetTickCount() - dwStart > 30000)
        {
            pSelect->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(-5, -5));
            return false;
        }
        if (nRepeats == 0)
            bHeld = ::GetCapture() == pSelect->GetSafeHwnd() && ::GetFocus() == pSelect->GetSafeHwnd();
        // Once the popup has the display's focus, Wine reads the held keys from the display, where a key
        // typed through SendInput is not down: Ctrl repeats here as a held key does, until it counts as down.
        if (nRepeats < 3 || ::GetKeyState(VK_CONTROL) >= 0)
        {
            SendKey(VK_CONTROL, FALSE);
            nRepeats++;
            return false;
        }
        int nSelected = pSelect->GetSelected() ? pSelect->GetSelected()->nIndex : -1;
        if (seen.empty() || (nNext > 0 && nSelected == steps[nNext - 1].selected && seen.size() == nNext))
            seen.push_back(nSelected);
        if (seen.size() != nNext + 1)
            return false;
        if (nNext < std::size(steps))
        {
            SendKey(steps[nNext].vk, FALSE);
            SendKey(steps[nNext].vk, TRUE);
            nNext++;
        }
        else
        {
            SendKey(VK_CONTROL, TRUE);
            bReleased = TRUE;
        }
        return false;
    };
    m_frame.m_owner.log.clear();
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 20, OnTick);
    SendKey(VK_CONTROL, FALSE);
    SendKey(VK_TAB, FALSE);
    SendKey(VK_TAB, TRUE);
    EXPECT_TRUE(PumpUntil(30000, [&] { return bReleased && pHook->GetActiveSelector() == NULL; }));
    ::KillTimer(NULL, nTimer);
    g_onTick = nullptr;
    if (!bReleased)
        SendKey(VK_CONTROL, TRUE);
    PumpMessages();

    EXPECT_TRUE(bHeld);
    // The Tab that opened it moved nothing: the frame item was selected first.
    EXPECT_EQ(seen, std::vector<int>({3, 0, 1, 3, 0, 1}));
    int nShown = 0;
    for (const Notification& n : m_frame.m_owner.log)
        if (n.code == QKV_DPN_PANE_SHOWN)
            nShown = n.paneId;
    EXPECT_EQ(nShown, 2);
    EXPECT_EQ(m_frame.GetStyle() & WS_DISABLED, 0u);
    m_frame.ShowWindow(SW_HIDE);
}
