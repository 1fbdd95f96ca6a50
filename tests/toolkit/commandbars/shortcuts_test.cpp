// The shortcut manager: shortcut text and its parsing, the text shown for a command, key messages
// translated into commands on a real frame (modifiers, AltGr, chords, a minimised or disabled frame), the
// accelerator resource, the saved forms in the profile and through property exchange, and the shortcut texts
// the bars write into their controls.
#include <gtest/gtest.h>

#include <framework/Archive.h>
#include <framework/File.h>
#include <framework/ModuleState.h>

#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeIniFile.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"

using cbtest::CScopedProfile;
using wndtest::CKeyStateScope;

namespace
{
// Marks a keystroke as a virtual-key code; an entry without it holds a character code and is
// matched against character messages instead of key-downs.
const BYTE V = FVIRTKEY;

// Builds a single-key entry when the last two arguments are left out: a zero second keystroke
// means no chord. Only the command, flags and keys are set here; whatever else the record holds
// keeps its value from construction, and SameEntry compares that too.
CQKVShortcutManagerAccel Accel(DWORD nCmd, BYTE fVirt, WORD nKey, BYTE fVirt2 = 0, WORD nKey2 = 0)
{
    CQKVShortcutManagerAccel accel;
    accel.cmd = nCmd;
    accel.key[0].fVirt = fVirt;
    accel.key[0].key = nKey;
    accel.key[1].fVirt = fVirt2;
    accel.key[1].key = nKey2;
    return accel;
}

// A frame with command bars that records its commands and status-line texts.
class CShortcutFrame : public CQKVFrameWnd
{
public:
    // Must be set before LoadFrame, because WM_CREATE reads it during that call. 0 leaves the
    // shortcut manager without a resource table.
    UINT m_nAccelId = 0;
    // Grows over the whole life of the frame, so the tests compare the accumulated list and not
    // just the latest command.
    std::vector<UINT> m_commands;
    std::vector<CString> m_status;

protected:
    // The extended styles keep the test frame above other windows without letting it take the
    // activation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.dwExStyle |= WS_EX_NOACTIVATE | WS_EX_TOPMOST;
        return CQKVFrameWnd::PreCreateWindow(cs);
    }
    // Records messages on their way to the base class, which still handles them as usual.
    // WM_CREATE is the exception: the command bars are set up first, and a failure there ends the
    // handling.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_CREATE)
        {
            // A result of -1 for WM_CREATE makes Windows abandon the creation, so LoadFrame fails
            // and the assertion in Create reports it.
            if (!InitCommandBars())
            {
                *pResult = -1;
                return TRUE;
            }
            if (m_nAccelId)
                m_pCommandBars->GetShortcutManager()->SetAccelerators(m_nAccelId);
        }
        // A zero lParam means the command came from a menu or an accelerator; control
        // notifications carry the control's window handle and are left out.
        if (message == WM_COMMAND && lParam == 0)
            m_commands.push_back(LOWORD(wParam));
        // With wParam 0 the text itself is in lParam; otherwise wParam is a string resource ID.
        // Neither text nor ID is noted as "<reset>", so a test can see when a prompt was taken
        // away.
        if (message == WM_SETMESSAGESTRING && wParam == 0)
            m_status.push_back(lParam ? CString((LPCTSTR)lParam) : CString(_T("<reset>")));
        return CQKVFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// Gives each test a visible frame of its own. pShortcuts is obtained from that frame's command
// bars, so it must not be used after the frame is destroyed.
struct ShortcutFixture : ::testing::Test
{
    CShortcutFrame* pFrame = NULL;
    CQKVShortcutManager* pShortcuts = NULL;

    // The assertion leaves only this function, not its caller, so after a failed LoadFrame
    // pShortcuts is not updated. Called from SetUp, such a failure keeps the test body from
    // running.
    void Create(UINT nAccelId = 0)
    {
        pFrame = new CShortcutFrame();
        pFrame->m_nAccelId = nAccelId;
        ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST_MENU, WS_POPUP | WS_CLIPCHILDREN));
        pFrame->SetWindowPos(&CWnd::wndTopMost, 40, 40, 400, 300, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        pShortcuts = pFrame->GetCommandBars()->GetShortcutManager();
    }
    void SetUp() override { Create(); }
    // Does not clear pFrame. A test that calls this itself has to call Create next, or the second
    // call at the end of the test would use the destroyed frame.
    void TearDown() override
    {
        if (pFrame)
            pFrame->DestroyWindow();
    }
    // Replaces the working table only, keeping the order given; the default table that Reset goes
    // back to is untouched. An empty list leaves an empty table.
    void SetTable(std::initializer_list<CQKVShortcutManagerAccel> entries)
    {
        pShortcuts->GetAccelerators()->RemoveAll();
        for (const CQKVShortcutManagerAccel& accel : entries)
            pShortcuts->GetAccelerators()->Add(accel);
    }
    // Hands the message straight to the shortcut manager without queueing it. It does not press
    // any key: modifiers have to come from a CKeyStateScope around the call. TRUE means the key
    // was consumed, which does not prove that a command ran.
    BOOL Key(UINT nMessage, WPARAM nKey)
    {
        MSG msg = {pFrame->m_hWnd, nMessage, nKey, 0, 0, {0, 0}};
        return pShortcuts->TranslateAccelerator(&msg);
    }
    // Copies the entries, so the result stays valid when the table is emptied or loaded again.
    std::vector<CQKVShortcutManagerAccel> Table() const
    {
        std::vector<CQKVShortcutManagerAccel> v;
        for (int i = 0; i < pShortcuts->GetAccelerators()->GetCount(); i++)
            v.push_back(*pShortcuts->GetAccelerators()->GetAt(i));
        return v;
    }
};

bool SameEntry(const CQKVShortcutManagerAccel& a, const CQKVShortcutManagerAccel& b)
{
    // Compares the whole record, including the command and the second keystroke, so a single-key
    // entry matches only if its unused second keystroke is zero as well.
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// Shared by the whole test program, so a test sets it to 0 before counting.
int g_nBeeps = 0;
// Has the signature of ::MessageBeep so that it can stand in for it through s_pfnMessageBeep.
BOOL WINAPI CountBeep(UINT)
{
    g_nBeeps++;
    return TRUE;
}
} // namespace

// Formats each entry and, for the rows that allow it, parses the text back and compares complete
// records. The other rows still go through the parser, but its answer is not checked.
TEST_F(ShortcutFixture, FormatsAndParsesShortcutText)
{
    static const struct
    {
        CQKVShortcutManagerAccel accel;
        LPCTSTR lpszText;
        bool bParses;   // the text parses back into the same entry
    } cases[] = {
        {Accel(1, V | FCONTROL | FSHIFT, 'A'), _T("Ctrl+Shift+A"), true},
        {Accel(1, V, VK_F5), _T("F5"), true},
        {Accel(1, V | FALT, VK_ADD), _T("Alt+Num +"), true},
        {Accel(1, V | FCONTROL | FALT | FSHIFT, VK_DELETE), _T("Ctrl+Shift+Alt+Del"), true},
        {Accel(1, V | FCONTROL, 'K', V | FCONTROL, 'C'), _T("Ctrl+K, Ctrl+C"), true},
        {Accel(1, V | FCONTROL, 'K', V, VK_NUMPAD7), _T("Ctrl+K, Num 7"), true},
        {Accel(1, V | FCONTROL, VK_CANCEL), _T("Ctrl+Break"), true},    // the name carries the modifier
        {Accel(1, V | QKV_FWIN, 'E'), _T("Win+E"), false},
        {Accel(1, V, VK_LWIN), _T("Win"), true},                        // both Windows keys: the table's first
        {Accel(1, V | FSHIFT, VK_NUMPAD5), _T("Shift+Num 5"), true},
        {Accel(1, 0, 'a'), _T("a"), false},                            // a character entry
        {Accel(1, FNOINVERT, 3), _T("Ctrl+C"), false},                 // a control character
        {Accel(1, 0, 27), _T(""), false},                              // Esc as a character shows nothing
        {Accel(1, V | FCONTROL, 0), _T("Ctrl"), false},
    };
    for (const auto& c : cases)
    {
        int nPriority = 0;
        EXPECT_STREQ(c.lpszText, (LPCTSTR)pShortcuts->Format(&c.accel, &nPriority));
        // Starts with command 1, as in the table rows, because parsing fills in the keystrokes and
        // leaves the command alone. Further down a fresh record is compared with command 0 for the
        // same reason.
        CQKVShortcutManagerAccel parsed = Accel(1, 0, 0);
        BOOL bParsed = pShortcuts->ParseShortcut(c.lpszText, &parsed);
        if (c.bParses)
        {
            EXPECT_TRUE(bParsed) << c.lpszText;
            EXPECT_TRUE(SameEntry(c.accel, parsed)) << c.lpszText;
        }
    }
    // Text with a hexadecimal key, names in any case; unknown names and key 0 fail.
    CQKVShortcutManagerAccel parsed;
    // 0x7b is 123, the code of VK_F12, so the number gives the same entry as the name would.
    EXPECT_TRUE(pShortcuts->ParseShortcut(_T("Alt+0x7b"), &parsed));
    EXPECT_TRUE(SameEntry(Accel(0, V | FALT, VK_F12), parsed));
    EXPECT_TRUE(pShortcuts->ParseShortcut(_T("Ctrl+page down"), &parsed));
    EXPECT_EQ(VK_NEXT, parsed.key[0].key);
    EXPECT_TRUE(pShortcuts->ParseShortcut(_T("ctrl+BREAK"), &parsed));
    EXPECT_TRUE(SameEntry(Accel(0, V | FCONTROL, VK_CANCEL), parsed));
    // Covers an unknown name, a missing key after a modifier, empty text, key 0, a hexadecimal
    // prefix without digits, and chords whose second half is empty or unknown.
    for (LPCTSTR lpszBad : {_T("Ctrl+Bogus"), _T("Ctrl+"), _T(""), _T("0x0"), _T("0x"), _T("Ctrl+K, "), _T("Ctrl+K, Nope")})
        EXPECT_FALSE(pShortcuts->ParseShortcut(lpszBad, &parsed)) << lpszBad;
    EXPECT_FALSE(pShortcuts->ParseShortcut(_T(", A"), &parsed)) << "a leading comma is no chord";

    // Priorities: a plain key ranks first, then Ctrl, Alt, Shift.
    int nPriority = 0;
    // The strongest modifier decides: Ctrl+Alt ranks 3 like Ctrl, and Alt+Shift ranks 2 like Alt.
    // The casts are needed because combining flags yields an int, and all pairs in the list must
    // have one type.
    for (auto p : {std::make_pair(V, 4), std::make_pair((BYTE)(V | FCONTROL | FALT), 3),
                   std::make_pair((BYTE)(V | FALT | FSHIFT), 2), std::make_pair((BYTE)(V | FSHIFT), 1)})
    {
        CQKVShortcutManagerAccel accel = Accel(1, p.first, 'X');
        pShortcuts->Format(&accel, &nPriority);
        EXPECT_EQ(p.second, nPriority) << (int)p.first;
    }

    // Plain Esc is refused as a shortcut unless allowed; with a modifier it is fine.
    CQKVShortcutManagerAccel::KEYSTROKE esc = {V, 0, VK_ESCAPE}, ctrlEsc = {V | FCONTROL, 0, VK_ESCAPE};
    EXPECT_FALSE(pShortcuts->IsShortcutAllowed(esc));
    EXPECT_TRUE(pShortcuts->IsShortcutAllowed(ctrlEsc));
    pShortcuts->AllowEscapeShortcut(TRUE);
    EXPECT_TRUE(pShortcuts->IsShortcutAllowed(esc));
}

TEST_F(ShortcutFixture, ShowsTheShortcutOfHighestPriority)
{
    // Without a table of its own the frame's accelerators give the text.
    HACCEL hAccel = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_TEST_ACCEL));
    ASSERT_NE((HACCEL)NULL, hAccel);
    // The fixture created the frame without an accelerator resource, so the manager has no table
    // yet and has to look here.
    pFrame->m_hAccelTable = hAccel;
    EXPECT_STREQ(_T("F5"), (LPCTSTR)pShortcuts->FindShortcutText(ID_TEST_PRINT));
    EXPECT_STREQ(_T("Ctrl+N"), (LPCTSTR)pShortcuts->FindShortcutText(ID_TEST_NEW));
    // Detached before the table is destroyed, so the frame never holds a dead handle.
    pFrame->m_hAccelTable = NULL;
    ::DestroyAcceleratorTable(hAccel);

    pShortcuts->SetAccelerators(IDR_TEST_ACCEL);
    // The weaker shortcut of each command comes first, so taking the first match would fail: F5
    // (4) must beat Ctrl+F5 (3), and Alt+S (2) must beat Shift+S (1).
    SetTable({Accel(ID_TEST_PRINT, V | FCONTROL, VK_F5), Accel(ID_TEST_PRINT, V, VK_F5),
              Accel(ID_TEST_SAVE, V | FSHIFT, 'S'), Accel(ID_TEST_SAVE, V | FALT, 'S')});
    CString strText;
    EXPECT_TRUE(pShortcuts->FindDefaultAccelerator(ID_TEST_PRINT, strText));
    EXPECT_STREQ(_T("F5"), (LPCTSTR)strText);
    // The string is input as well as output: the text passed in is kept if it names one of the
    // command's shortcuts, even one of lower priority.
    strText = _T("Ctrl+F5");
    EXPECT_TRUE(pShortcuts->FindDefaultAccelerator(ID_TEST_PRINT, strText));
    EXPECT_STREQ(_T("Ctrl+F5"), (LPCTSTR)strText) << "a text that is one of the command's shortcuts stays";
    // Ctrl+Q does not belong to this command, so it gives way to the shortcut of highest priority.
    strText = _T("Ctrl+Q");
    EXPECT_TRUE(pShortcuts->FindDefaultAccelerator(ID_TEST_SAVE, strText));
    EXPECT_STREQ(_T("Alt+S"), (LPCTSTR)strText);
    // The command has no entry in the table, so the call fails and must also clear the old text.
    strText = _T("stale");
    EXPECT_FALSE(pShortcuts->FindDefaultAccelerator(ID_TEST_OPEN, strText));
    EXPECT_TRUE(strText.IsEmpty());
    // An emptied working table shows nothing.
    SetTable({});
    EXPECT_TRUE(pShortcuts->FindShortcutText(ID_TEST_PRINT).IsEmpty());
}

// The bars write each command's shortcut into its control, except on context menus while their shortcuts
// are off (what stood there goes), and not at all while the automatic shortcut texts are off.
TEST_F(ShortcutFixture, BarsWriteTheShortcutsExceptOnContextMenusThatShowNone)
{
    pShortcuts->SetAccelerators(IDR_TEST_ACCEL);
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    CQKVToolBar* pToolBar = pCommandBars->AddToolBar(_T("Tools"), qkvBarTop);
    CQKVPopupBar* pContext = CQKVPopupBar::CreatePopupBar(pCommandBars);
    // The rows with bAutomatic off expect "old" even on a context menu with its shortcuts off:
    // that switch stops the update before anything could be cleared.
    struct Case
    {
        BOOL bContextMenu;
        BOOL bContextShortcuts;
        BOOL bAutomatic;
        LPCTSTR text;
    } cases[] = {
        {TRUE, FALSE, TRUE, _T("")},
        {TRUE, TRUE, TRUE, _T("F5")},
        {FALSE, FALSE, TRUE, _T("F5")},
        {TRUE, FALSE, FALSE, _T("old")},
        {FALSE, FALSE, FALSE, _T("old")},
    };
    for (const Case& c : cases)
    {
        CQKVCommandBar* pBar = c.bContextMenu ? (CQKVCommandBar*)pContext : pToolBar;
        // A new control for each row, so that no text written by the previous row can pass for the
        // expected one.
        pBar->GetControls()->RemoveAll();
        CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, ID_TEST_PRINT);
        pControl->SetShortcutTextAuto(_T("old"));
        pOptions->bShowContextMenuAccelerators = c.bContextShortcuts;
        pOptions->bAutoUpdateShortcuts = c.bAutomatic;
        pBar->UpdateShortcuts();
        EXPECT_STREQ(c.text, pControl->GetShortcutTextAuto())
            << c.bContextMenu << c.bContextShortcuts << c.bAutomatic;
    }
    pOptions->bAutoUpdateShortcuts = TRUE;
    // Gives up the reference obtained from CreatePopupBar while the frame and its command bars
    // still exist.
    pContext->InternalRelease();
}

TEST_F(ShortcutFixture, AcceleratorResourceFillsBothTablesAndReplacesTheFramesTable)
{
    // SetUp made a frame without accelerators. It is replaced because the resource has to be
    // handed over during WM_CREATE, the path tested here.
    TearDown();
    Create(IDR_TEST_ACCEL);
    EXPECT_EQ((HACCEL)NULL, pFrame->m_hAccelTable) << "only the shortcut manager translates";
    ASSERT_EQ(4, pShortcuts->GetAccelerators()->GetCount());
    EXPECT_TRUE(SameEntry(Accel(ID_TEST_FIND, V | FCONTROL | FSHIFT, 'A'), *pShortcuts->GetAccelerators()->GetAt(3)));

    // Removes an entry from the working table only; Reset then has to bring back all 4 from the
    // default table.
    pShortcuts->GetAccelerators()->RemoveAt(0);
    pShortcuts->Reset();
    EXPECT_EQ(4, pShortcuts->GetAccelerators()->GetCount()) << "reset restores the default table";

    // A failed load empties the default table too: Reset afterwards gives 0 entries and not the
    // earlier 4, although the manager still reports that it has a default table.
    pShortcuts->SetAccelerators(9999);   // no such resource
    EXPECT_EQ(0, pShortcuts->GetAccelerators()->GetCount());
    EXPECT_TRUE(pShortcuts->HasDefaultAccelerators());
    pShortcuts->Reset();
    EXPECT_EQ(0, pShortcuts->GetAccelerators()->GetCount());
}

TEST_F(ShortcutFixture, TranslatesKeysWithTheirModifiers)
{
    // Holds two virtual-key entries with several modifiers, a character entry with Alt, and an
    // entry with command 0, which consumes its key without sending anything.
    SetTable({Accel(ID_TEST_FIND, V | FCONTROL | FSHIFT, 'A'), Accel(ID_TEST_NEW, V | FCONTROL | FALT, 'N'),
              Accel(ID_TEST_OPEN, FALT, 'o'), Accel(0, V, VK_F2)});
    {
        // Both the general and the left or right key code are listed, since telling AltGr from
        // Ctrl+Alt depends on which side is down.
        CKeyStateScope keys({VK_CONTROL, VK_LCONTROL});
        EXPECT_FALSE(Key(WM_KEYDOWN, 'A')) << "Ctrl alone is another shortcut";
    }
    {
        CKeyStateScope keys({VK_CONTROL, VK_LCONTROL, VK_SHIFT});
        EXPECT_FALSE(Key(WM_CHAR, 'A')) << "a virtual-key entry matches key-downs only";
        EXPECT_TRUE(Key(WM_KEYDOWN, 'A'));
    }
    EXPECT_EQ(std::vector<UINT>({ID_TEST_FIND}), pFrame->m_commands);
    {
        // AltGr: right Alt also reports left Ctrl; it is no Ctrl+Alt.
        CKeyStateScope keys({VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU});
        EXPECT_FALSE(Key(WM_KEYDOWN, 'N'));
    }
    {
        CKeyStateScope keys({VK_CONTROL, VK_LCONTROL, VK_MENU, VK_LMENU});
        EXPECT_TRUE(Key(WM_SYSKEYDOWN, 'N'));
    }
    {
        CKeyStateScope keys({VK_MENU, VK_LMENU});
        EXPECT_FALSE(Key(WM_SYSKEYDOWN, 'o')) << "a character entry matches characters only";
        EXPECT_TRUE(Key(WM_SYSCHAR, 'o'));
    }
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_F2)) << "an entry without a command is consumed";
    EXPECT_FALSE(Key(WM_KEYUP, VK_F2));
    // No 0 appears in the list, so the F2 entry was consumed without a WM_COMMAND.
    EXPECT_EQ(std::vector<UINT>({ID_TEST_FIND, ID_TEST_NEW, ID_TEST_OPEN}), pFrame->m_commands);

    // A disabled or minimised frame, the print preview and the customise mode execute nothing.
    CKeyStateScope keys({VK_CONTROL, VK_LCONTROL, VK_SHIFT});
    // The return values differ by state: a disabled or minimised frame swallows the key, while
    // print preview and customise mode let it pass on to others.
    pFrame->EnableWindow(FALSE);
    EXPECT_TRUE(Key(WM_KEYDOWN, 'A'));
    pFrame->EnableWindow(TRUE);
    pFrame->GetCommandBars()->SetPreviewMode(TRUE);
    EXPECT_FALSE(Key(WM_KEYDOWN, 'A'));
    pFrame->GetCommandBars()->SetPreviewMode(FALSE);
    pFrame->GetCommandBars()->SetCustomizeMode(TRUE);
    EXPECT_FALSE(Key(WM_KEYDOWN, 'A'));
    pFrame->GetCommandBars()->SetCustomizeMode(FALSE);
    pFrame->ShowWindow(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(pFrame->IsIconic());
    EXPECT_TRUE(Key(WM_KEYDOWN, 'A')) << "consumed on a minimised frame";
    pFrame->ShowWindow(SW_SHOWNOACTIVATE);
    // Still the 3 commands from before, so none of the blocked presses ran. The same key then
    // works again and makes 4.
    EXPECT_EQ(3u, pFrame->m_commands.size());
    EXPECT_TRUE(Key(WM_KEYDOWN, 'A'));
    EXPECT_EQ(4u, pFrame->m_commands.size());
}

// The first key of a chord makes TranslateAccelerator wait inside the call and fetch further
// messages itself. The messages that are to end the wait must therefore be posted before Key is
// called, or the call would not return.
TEST_F(ShortcutFixture, ChordWaitsForItsSecondKey)
{
    SetTable({Accel(ID_TEST_COPY, V | FCONTROL, 'K', V | FCONTROL, 'C'),
              Accel(ID_TEST_PASTE, V | FCONTROL, 'K', V | FCONTROL, 'V'), Accel(ID_TEST_NEW, V | FCONTROL, 'N')});
    g_nBeeps = 0;
    CQKVShortcutManager::s_pfnMessageBeep = &CountBeep;
    CKeyStateScope keys({VK_CONTROL, VK_LCONTROL});

    // Shift, Ctrl and Alt key-downs keep the wait; the next key completes the chord.
    pFrame->PostMessage(WM_KEYDOWN, VK_SHIFT, 0);
    pFrame->PostMessage(WM_KEYDOWN, VK_CONTROL, 0);
    pFrame->PostMessage(WM_KEYDOWN, 'V', 0);
    // Ctrl+K starts the wait, the posted Shift and Ctrl are passed over, and V completes Ctrl+K,
    // Ctrl+V. Posting Shift does not change the key state, so V still counts as Ctrl+V.
    EXPECT_TRUE(Key(WM_KEYDOWN, 'K'));
    EXPECT_EQ(std::vector<UINT>({ID_TEST_PASTE}), pFrame->m_commands);
    ASSERT_EQ(2u, pFrame->m_status.size());
    EXPECT_STREQ(_T("(Ctrl+K) was pressed. Waiting for second key of chord..."), (LPCTSTR)pFrame->m_status[0]);
    EXPECT_STREQ(_T("<reset>"), (LPCTSTR)pFrame->m_status[1]);
    // The mouse capture and the disabled state must both be gone once the wait is over, or the
    // frame would stay blocked.
    EXPECT_EQ((HWND)NULL, ::GetCapture());
    EXPECT_FALSE(pShortcuts->IsDisabled());

    // A key no chord continues with beeps and runs nothing; a click ends the wait without a command.
    pFrame->PostMessage(WM_KEYDOWN, 'X', 0);
    // The key is consumed even though the chord fails; the beep is the only sign of it.
    EXPECT_TRUE(Key(WM_KEYDOWN, 'K'));
    EXPECT_EQ(1, g_nBeeps);
    pFrame->PostMessage(WM_KEYDOWN, VK_SHIFT, 0);
    pFrame->PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    pFrame->PostMessage(WM_KEYDOWN, 'C', 0);
    // The click ends the wait before the posted C is read, so C stays in the queue and the command
    // count remains 1.
    EXPECT_TRUE(Key(WM_KEYDOWN, 'K'));
    EXPECT_EQ(1u, pFrame->m_commands.size());
    EXPECT_EQ((HWND)NULL, ::GetCapture());
    // The key after the cancelled wait is an ordinary key again.
    MSG msg;
    // Fetches the C left behind by the cancelled wait; finding it shows that the wait did not
    // swallow it. Ctrl+C alone is no entry of the table, so it is not translated.
    ASSERT_TRUE(::PeekMessage(&msg, pFrame->m_hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_FALSE(pShortcuts->TranslateAccelerator(&msg));
    EXPECT_TRUE(Key(WM_KEYDOWN, 'N'));
    EXPECT_EQ(std::vector<UINT>({ID_TEST_PASTE, ID_TEST_NEW}), pFrame->m_commands);
    // The pointer is static and outlives the test, so the system function has to be put back for
    // later tests.
    CQKVShortcutManager::s_pfnMessageBeep = &::MessageBeep;
}

TEST_F(ShortcutFixture, ShortcutsRoundTripThroughTheProfile)
{
    pShortcuts->SetAccelerators(IDR_TEST_ACCEL);
    const std::vector<CQKVShortcutManagerAccel> custom = {Accel(ID_TEST_COPY, V | FCONTROL, 'K', V | FSHIFT, 'C'),
                                                          Accel(ID_TEST_NEW, V | FALT, VK_F9)};
    // The same steps run against both kinds of profile, with a new scoped profile each time.
    for (BOOL bRegistry : {FALSE, TRUE})
    {
        CScopedProfile profile(bRegistry);
        SCOPED_TRACE(profile.Name());
        SetTable({custom[0], custom[1]});
        ASSERT_TRUE(pShortcuts->SaveShortcuts(_T("Keys")));
        EXPECT_EQ(1u, profile->GetProfileInt(_T("Keys"), _T("AcceleratorsVersion"), 0));
        // Emptied so that the entries found after loading can only come from the profile.
        SetTable({});
        ASSERT_TRUE(pShortcuts->LoadShortcuts(_T("Keys")));
        std::vector<CQKVShortcutManagerAccel> loaded = Table();
        ASSERT_EQ(2u, loaded.size());
        EXPECT_TRUE(SameEntry(custom[0], loaded[0]) && SameEntry(custom[1], loaded[1]));

        // The older layout: 6-byte records (flags, key, command) without a version.
        BYTE old[12] = {V | FCONTROL, 0, 'Q', 0, ID_TEST_EXIT & 0xFF, ID_TEST_EXIT >> 8,
                        V, 0, VK_F1, 0, ID_TEST_HELP & 0xFF, ID_TEST_HELP >> 8};
        // No version is stored in this section yet, so the 12 bytes are read as two records of 6.
        // Key and command are 16-bit values with the low byte first.
        profile->WriteProfileBinary(_T("Old"), _T("Accelerators"), old, sizeof(old));
        ASSERT_TRUE(pShortcuts->LoadShortcuts(_T("Old")));
        loaded = Table();
        ASSERT_EQ(2u, loaded.size());
        EXPECT_TRUE(SameEntry(Accel(ID_TEST_EXIT, V | FCONTROL, 'Q'), loaded[0]));
        EXPECT_TRUE(SameEntry(Accel(ID_TEST_HELP, V, VK_F1), loaded[1]));

        // Unknown versions and blocks of broken records are ignored: the table stays.
        profile->WriteProfileInt(_T("Old"), _T("AcceleratorsVersion"), 2);
        EXPECT_FALSE(pShortcuts->LoadShortcuts(_T("Old")));
        profile->WriteProfileInt(_T("Old"), _T("AcceleratorsVersion"), 1);
        // With version 1 a record takes 12 bytes, so the same data that gave two entries before
        // now gives one.
        EXPECT_TRUE(pShortcuts->LoadShortcuts(_T("Old")));   // 12 bytes: one whole record
        EXPECT_EQ(1u, Table().size());
        // 11 bytes hold no whole 12-byte record, so the single entry from the previous load stays
        // in the table.
        profile->WriteProfileBinary(_T("Old"), _T("Accelerators"), old, 11);
        pShortcuts->LoadShortcuts(_T("Old"));
        EXPECT_EQ(1u, Table().size()) << "11 bytes are no whole record";
        EXPECT_FALSE(pShortcuts->LoadShortcuts(_T("Missing")));
    }
}

TEST_F(ShortcutFixture, ShortcutsRoundTripThroughPropertyExchange)
{
    const std::vector<CQKVShortcutManagerAccel> custom = {Accel(ID_TEST_COPY, V | FCONTROL, 'K', V | FSHIFT, 'C'),
                                                          Accel(ID_TEST_NEW, V | FALT, VK_F9),
                                                          Accel(ID_TEST_OPEN, V | FCONTROL | FSHIFT, 'A')};
    // The archive keeps the 12-byte block.
    CMemFile file;
    {
        // The inner block matters: the archive writes its buffer to the file when it is destroyed,
        // which must happen before the file is rewound and read.
        SetTable({custom[0], custom[1], custom[2]});
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        pShortcuts->DoPropExchange(&px);
    }
    file.SeekToBegin();
    {
        SetTable({});
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        pShortcuts->DoPropExchange(&px);
    }
    std::vector<CQKVShortcutManagerAccel> loaded = Table();
    ASSERT_EQ(3u, loaded.size());
    for (size_t i = 0; i < 3; i++)
        EXPECT_TRUE(SameEntry(custom[i], loaded[i])) << i;

    // An INI file keeps the shortcut texts; an unparsable text is skipped.
    TCHAR szDir[MAX_PATH], szFile[MAX_PATH];
    ::GetTempPath(MAX_PATH, szDir);
    ::GetTempFileName(szDir, _T("cbs"), 0, szFile);
    {
        // FALSE stores and TRUE loads. The file has to be assigned before the exchange starts.
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("Shortcuts"));
        px.AssignFile(szFile);
        SetTable({custom[0], custom[1], custom[2]});
        pShortcuts->DoPropExchange(&px);
    }
    // The "Key" values of every section of the file.
    std::vector<std::pair<CString, CString>> keys;
    TCHAR szNames[4096] = {0};
    ::GetPrivateProfileSectionNames(szNames, 4096, szFile);
    // The names follow one another, each ending in a zero, with an empty name closing the list;
    // adding the length plus 1 reaches the next.
    for (LPCTSTR p = szNames; *p; p += lstrlen(p) + 1)
    {
        TCHAR szKey[64] = {0};
        // Returns the number of characters copied, so sections without a "Key" value give 0 and
        // are left out.
        if (::GetPrivateProfileString(p, _T("Key"), _T(""), szKey, 64, szFile))
            keys.emplace_back(p, szKey);
    }
    ASSERT_EQ(3u, keys.size());
    EXPECT_STREQ(_T("Ctrl+K, Shift+C"), (LPCTSTR)keys[0].second);
    EXPECT_STREQ(_T("Alt+F9"), (LPCTSTR)keys[1].second);
    ::WritePrivateProfileString(keys[1].first, _T("Key"), _T("Alt+Nothing"), szFile);
    {
        CQKVPropExchangeIniFile px(TRUE, NULL, _T("Shortcuts"));
        px.AssignFile(szFile);
        pShortcuts->DoPropExchange(&px);
    }
    ::DeleteFile(szFile);
    // The table still held all three entries before loading. Getting exactly the first and third
    // shows that loading replaces the table and drops only the entry with the unknown key name.
    loaded = Table();
    ASSERT_EQ(2u, loaded.size());
    EXPECT_TRUE(SameEntry(custom[0], loaded[0]));
    EXPECT_TRUE(SameEntry(custom[2], loaded[1]));
}

TEST_F(ShortcutFixture, OlderAndDamagedExchangeBlocks)
{
    // Schema 32: a count and 6-byte records. A count the block does not hold is damage: nothing loads.
    struct Block
    {
        // nCount is the number of records claimed and nBytes what is really written. Schema 32
        // with 3 records needs 18 bytes but has 12, so nothing loads; schema 34 uses 12-byte
        // records, so 2 need 24 and fail as well. The huge count must be refused in the same way.
        long nSchema;
        DWORD nCount;
        UINT nBytes;
        size_t nExpected;
    } blocks[] = {{32, 2, 12, 2}, {32, 3, 12, 0}, {34, 1, 12, 1}, {34, 2, 12, 0}, {34, 1, 11, 0}, {34, 0xFFFFFF, 12, 0}};
    const BYTE data[12] = {V | FCONTROL, 0, 'Q', 0, ID_TEST_EXIT & 0xFF, ID_TEST_EXIT >> 8,
                           V, 0, VK_F1, 0, ID_TEST_HELP & 0xFF, ID_TEST_HELP >> 8};
    for (const Block& b : blocks)
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // Schema, count and records have to be written in the order in which DoPropExchange
            // reads them.
            ar << b.nSchema;   // "Schema"
            ar.WriteCount(b.nCount);
            ar.Write(data, b.nBytes);
        }
        file.SeekToBegin();
        // An entry that is in none of the blocks. Where 0 is expected it must be gone too: a
        // damaged block leaves an empty table here, whereas a failed load from the profile keeps
        // the old one.
        SetTable({Accel(1, V, 'Z')});
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        pShortcuts->DoPropExchange(&px);
        EXPECT_EQ(b.nExpected, Table().size()) << b.nSchema << " " << b.nCount << " " << b.nBytes;
        if (b.nExpected == 2)
        {
            EXPECT_TRUE(SameEntry(Accel(ID_TEST_EXIT, V | FCONTROL, 'Q'), Table()[0]));
        }
    }
}
