// Hook manager: the order and answers of hook-ables, unhooking (with the window's text intact in both
// character sets), WM_NCDESTROY and auto-delete, removal while a message is dispatched, and the hand-over
// of the previous procedure between sinks.
#include "common/QKVHookManager.h"

#include <framework/ThreadState.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_log;
const UINT WM_PROBE = WM_USER + 17;

LRESULT CALLBACK RecordingProcW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_PROBE)
    {
        g_log.push_back("window:" + std::to_string(wParam) + ":" + std::to_string(lParam));
        return 5;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

LRESULT CALLBACK RecordingProcA(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcA(hWnd, nMessage, wParam, lParam);
}

HWND CreateTestWindow(BOOL bUnicode = TRUE)
{
    static ATOM s_atomW = 0, s_atomA = 0;
    if (bUnicode)
    {
        if (!s_atomW)
        {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = RecordingProcW;
            wc.hInstance = ::GetModuleHandleW(NULL);
            wc.lpszClassName = L"HookTestW";
            s_atomW = ::RegisterClassW(&wc);
        }
        return ::CreateWindowExW(0, L"HookTestW", L"", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    }
    if (!s_atomA)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingProcA;
        wc.hInstance = ::GetModuleHandleA(NULL);
        wc.lpszClassName = "HookTestA";
        s_atomA = ::RegisterClassA(&wc);
    }
    return ::CreateWindowExA(0, "HookTestA", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
}

WNDPROC CurrentProc(HWND hWnd)
{
    return (WNDPROC)(::IsWindowUnicode(hWnd) ? ::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)
                                             : ::GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
}

class CTestHook : public CQKVHookManagerHookAble
{
public:
    std::string name;
    int nAnswer = 0;
    LRESULT lAnswer = 0;
    bool* pbDeleted = nullptr;
    std::vector<UINT> seen;
    std::function<void(WPARAM&, LPARAM&)> onProbe;

    explicit CTestHook(const char* pszName, int nAnswerProbe = 0) : name(pszName), nAnswer(nAnswerProbe) {}
    ~CTestHook() override
    {
        if (pbDeleted)
            *pbDeleted = true;
    }
    int OnHookMessage(HWND, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override
    {
        seen.push_back(nMessage);
        if (nMessage != WM_PROBE)
            return 0;
        g_log.push_back(name);
        if (onProbe)
            onProbe(wParam, lParam);
        lResult = lAnswer;
        return nAnswer;
    }
};

class HookManagerTest : public ::testing::Test
{
protected:
    CQKVHookManager* manager = QKVGetHookManager();
    HWND hWnd = NULL;
    WNDPROC pfnOriginal = NULL;

    void SetUp() override
    {
        g_log.clear();
        hWnd = CreateTestWindow();
        pfnOriginal = CurrentProc(hWnd);
    }
    void TearDown() override
    {
        if (::IsWindow(hWnd))
            ::DestroyWindow(hWnd);
    }
    std::vector<std::string> Log(std::initializer_list<const char*> entries)
    {
        return std::vector<std::string>(entries.begin(), entries.end());
    }
};
} // namespace

TEST_F(HookManagerTest, TheLastRegisteredAnswersFirst)
{
    struct
    {
        int nAnswer;
        LRESULT lExpected;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 5, {"second", "first", "window:1:2"}},
        {2, 5, {"second", "window:1:2"}},   // the others skipped, the window still called
        {1, 42, {"second"}},                // handled: its answer goes back
    };
    for (const auto& c : cases)
    {
        CTestHook first("first"), second("second", c.nAnswer);
        second.lAnswer = 42;
        manager->SetHook(hWnd, &first);
        manager->SetHook(hWnd, &second);
        g_log.clear();
        EXPECT_EQ(::SendMessageW(hWnd, WM_PROBE, 1, 2), c.lExpected);
        EXPECT_EQ(g_log, c.expected) << c.nAnswer;
        manager->RemoveAllHooks(&first);
        manager->RemoveAllHooks(&second);
        EXPECT_EQ(manager->Lookup(hWnd), nullptr);
    }
}

TEST_F(HookManagerTest, HookAblesMayChangeTheParametersAndCallTheWindowFirst)
{
    CTestHook changer("changer");
    changer.onProbe = [](WPARAM& wParam, LPARAM& lParam) {
        wParam = 7;
        lParam = 8;
    };
    CTestHook caller("caller", 1);
    caller.onProbe = [this](WPARAM&, LPARAM&) {
        EXPECT_EQ(AfxGetThreadState()->m_lastSentMsg.hwnd, hWnd);
        // The window acts first, with other parameters.
        EXPECT_EQ(manager->DefaultWithParams(3, 4), 5);
    };
    manager->SetHook(hWnd, &caller);
    manager->SetHook(hWnd, &changer);
    EXPECT_EQ(::SendMessageW(hWnd, WM_PROBE, 1, 2), 0);
    EXPECT_EQ(g_log, Log({"changer", "caller", "window:3:4"}));
    manager->RemoveAllHooks(&caller);
    manager->RemoveAllHooks(&changer);
    // Outside a hooked window there is nothing to call.
    EXPECT_EQ(manager->Default(), 0);
}

TEST_F(HookManagerTest, RegisteringTwiceKeepsOneEntry)
{
    CTestHook hook("hook");
    manager->SetHook(hWnd, &hook);
    manager->SetHook(hWnd, &hook);
    ASSERT_NE(manager->Lookup(hWnd), nullptr);
    EXPECT_EQ(manager->Lookup(hWnd)->GetSize(), 1);
    ::SendMessageW(hWnd, WM_PROBE, 0, 0);
    EXPECT_EQ(g_log, Log({"hook", "window:0:0"}));
    manager->RemoveHook(hWnd, &hook);
}

TEST_F(HookManagerTest, UnhookingPutsTheProcedureBackAndKeepsTextIntact)
{
    const wchar_t* pszWide = L"Gr\u00FC\u00DFe \u65E5\u672C \u0416";
    const char* pszNarrow = "Caf\xE9 cr\xE8me";   // the system's ANSI code page
    for (BOOL bUnicode : {TRUE, FALSE})
    {
        HWND hWndText = CreateTestWindow(bUnicode);
        WNDPROC pfnOld = CurrentProc(hWndText);
        CTestHook hook("hook");
        manager->SetHook(hWndText, &hook);
        EXPECT_EQ(CurrentProc(hWndText), (WNDPROC)CQKVHookManager::HookWndProc);
        EXPECT_EQ(manager->Lookup(hWndText)->m_bUnicode, bUnicode);

        for (int nRound = 0; nRound < 2; nRound++)
        {
            if (bUnicode)
            {
                ::SetWindowTextW(hWndText, pszWide);
                wchar_t sz[64] = {};
                ::GetWindowTextW(hWndText, sz, 64);
                EXPECT_STREQ(sz, pszWide) << nRound;
            }
            else
            {
                ::SetWindowTextA(hWndText, pszNarrow);
                char sz[64] = {};
                ::GetWindowTextA(hWndText, sz, 64);
                EXPECT_STREQ(sz, pszNarrow) << nRound;
            }
            manager->RemoveHook(hWndText, &hook);   // the second round runs unhooked
        }
        EXPECT_EQ(CurrentProc(hWndText), pfnOld);
        EXPECT_EQ(manager->Lookup(hWndText), nullptr);
        EXPECT_EQ(::IsWindowUnicode(hWndText), bUnicode);
        ::DestroyWindow(hWndText);
    }
}

TEST_F(HookManagerTest, DestroyingTheWindowDropsTheSinkBeforeItsLastMessage)
{
    bool bAutoDeleted = false;
    CTestHook* pAuto = new CTestHook("auto");
    pAuto->m_bAutoDelete = TRUE;
    pAuto->pbDeleted = &bAutoDeleted;
    CTestHook kept("kept");
    manager->SetHook(hWnd, pAuto);
    manager->SetHook(hWnd, &kept);

    ::DestroyWindow(hWnd);
    EXPECT_TRUE(bAutoDeleted);
    EXPECT_EQ(manager->Lookup(hWnd), nullptr);
    EXPECT_NE(std::find(kept.seen.begin(), kept.seen.end(), (UINT)WM_DESTROY), kept.seen.end());
    EXPECT_EQ(std::find(kept.seen.begin(), kept.seen.end(), (UINT)WM_NCDESTROY), kept.seen.end());
}

TEST_F(HookManagerTest, AHookAbleCanLeaveWhileItAnswers)
{
    // The one answering leaves; the one below it still gets the message.
    CTestHook first("first");
    bool bLeaverDeleted = false;
    CTestHook* pLeaver = new CTestHook("leaver");
    pLeaver->m_bAutoDelete = TRUE;
    pLeaver->pbDeleted = &bLeaverDeleted;
    pLeaver->onProbe = [this, pLeaver](WPARAM&, LPARAM&) { manager->RemoveHook(hWnd, pLeaver); };
    manager->SetHook(hWnd, &first);
    manager->SetHook(hWnd, pLeaver);
    ::SendMessageW(hWnd, WM_PROBE, 1, 1);
    EXPECT_EQ(g_log, Log({"leaver", "first", "window:1:1"}));
    EXPECT_TRUE(bLeaverDeleted);
    ASSERT_NE(manager->Lookup(hWnd), nullptr);
    EXPECT_EQ(manager->Lookup(hWnd)->GetSize(), 1);

    // The last one leaves: the sink is emptied while its message is dispatched, and the window still
    // gets that message.
    g_log.clear();
    first.onProbe = [this, &first](WPARAM&, LPARAM&) { manager->RemoveHook(hWnd, &first); };
    EXPECT_EQ(::SendMessageW(hWnd, WM_PROBE, 2, 2), 5);
    EXPECT_EQ(g_log, Log({"first", "window:2:2"}));
    EXPECT_EQ(manager->Lookup(hWnd), nullptr);
    EXPECT_EQ(CurrentProc(hWnd), pfnOriginal);
    g_log.clear();
    ::SendMessageW(hWnd, WM_PROBE, 3, 3);
    EXPECT_EQ(g_log, Log({"window:3:3"}));
}

namespace
{
// A hook-able in storage the test owns, so that the storage can be taken by another object once it is
// freed, as freed memory soon is.
class CStoredHook : public CTestHook
{
public:
    using CTestHook::CTestHook;
    static void* operator new(size_t, void* pStorage) { return pStorage; }
    static void operator delete(void*) {}
};
} // namespace

TEST_F(HookManagerTest, TheWindowCanBeDestroyedWhileAMessageIsDispatched)
{
    // As a frame closed from a message box of one of its own commands: the window goes while a message to
    // it is still being dispatched, and so do the objects that hooked it. What took the freed one's memory
    // must not be taken for it when that message is done with.
    bool bAutoDeleted = false, bReuserDeleted = false;
    CTestHook* pAuto = new CTestHook("auto");
    pAuto->m_bAutoDelete = TRUE;
    pAuto->pbDeleted = &bAutoDeleted;
    alignas(CStoredHook) unsigned char storage[sizeof(CStoredHook)];
    CStoredHook* pFreed = new (storage) CStoredHook("freed");
    CStoredHook* pReuser = nullptr;
    CTestHook destroyer("destroyer");
    destroyer.onProbe = [&](WPARAM&, LPARAM&) {
        ::DestroyWindow(hWnd);
        manager->RemoveAllHooks(pFreed);
        pFreed->~CStoredHook();
        pReuser = new (storage) CStoredHook("reuser");
        pReuser->m_bAutoDelete = TRUE;
        pReuser->pbDeleted = &bReuserDeleted;
    };
    manager->SetHook(hWnd, pAuto);
    manager->SetHook(hWnd, pFreed);
    manager->SetHook(hWnd, &destroyer);
    ::SendMessageW(hWnd, WM_PROBE, 0, 0);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(manager->Lookup(hWnd), nullptr);
    EXPECT_TRUE(bAutoDeleted);
    EXPECT_FALSE(bReuserDeleted);
    // The rest of that message went to none of the window's hook-ables.
    EXPECT_EQ(g_log, Log({"destroyer"}));
    pReuser->~CStoredHook();
}

namespace
{
// A procedure installed after the hook manager that takes over when a sink below it leaves.
WNDPROC g_pfnLaterPrev = NULL;
int g_nLaterCalls = 0;
LRESULT CALLBACK LaterProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == CQKVHookManager::GetSinkRemovedMessage() && (WNDPROC)wParam == g_pfnLaterPrev)
    {
        g_pfnLaterPrev = (WNDPROC)lParam;
        return 1;
    }
    if (nMessage == WM_PROBE)
        g_nLaterCalls++;
    return ::CallWindowProcW(g_pfnLaterPrev, hWnd, nMessage, wParam, lParam);
}

// A procedure installed before the hook manager that stands for another sink.
int g_nEarlierCalls = 0;
WNDPROC g_pfnEarlierPrev = NULL;
LRESULT CALLBACK EarlierProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_PROBE)
        g_nEarlierCalls++;
    return ::CallWindowProcW(g_pfnEarlierPrev, hWnd, nMessage, wParam, lParam);
}
} // namespace

TEST_F(HookManagerTest, ALaterProcedureTakesOverWhenTheSinkLeaves)
{
    CTestHook hook("hook");
    manager->SetHook(hWnd, &hook);
    g_pfnLaterPrev = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)LaterProc);
    ASSERT_EQ(g_pfnLaterPrev, (WNDPROC)CQKVHookManager::HookWndProc);

    manager->RemoveHook(hWnd, &hook);
    // The later procedure keeps its place and now calls the original one directly.
    EXPECT_EQ(CurrentProc(hWnd), (WNDPROC)LaterProc);
    EXPECT_EQ(g_pfnLaterPrev, pfnOriginal);
    g_log.clear();
    g_nLaterCalls = 0;
    EXPECT_EQ(::SendMessageW(hWnd, WM_PROBE, 4, 4), 5);
    EXPECT_EQ(g_nLaterCalls, 1);
    EXPECT_EQ(g_log, Log({"window:4:4"}));
}

TEST_F(HookManagerTest, ASinkTakesOverFromALeavingSinkBelowIt)
{
    g_pfnEarlierPrev = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)EarlierProc);
    CTestHook hook("hook");
    manager->SetHook(hWnd, &hook);
    ASSERT_EQ(manager->Lookup(hWnd)->m_pOldWndProc, (WNDPROC)EarlierProc);

    // The earlier one leaves and hands over what it had.
    EXPECT_EQ(::SendMessageW(hWnd, CQKVHookManager::GetSinkRemovedMessage(), (WPARAM)EarlierProc,
                             (LPARAM)pfnOriginal),
              1);
    EXPECT_EQ(manager->Lookup(hWnd)->m_pOldWndProc, pfnOriginal);
    g_nEarlierCalls = 0;
    g_log.clear();
    ::SendMessageW(hWnd, WM_PROBE, 6, 6);
    EXPECT_EQ(g_nEarlierCalls, 0);
    EXPECT_EQ(g_log, Log({"hook", "window:6:6"}));
    manager->RemoveHook(hWnd, &hook);
    EXPECT_EQ(CurrentProc(hWnd), pfnOriginal);
}

TEST_F(HookManagerTest, RemoveAllHooksUnhooksEveryWindowOfAHookAble)
{
    HWND hWnd2 = CreateTestWindow();
    CTestHook hook("hook");
    manager->SetHook(hWnd, &hook);
    manager->SetHook(hWnd2, &hook);
    manager->RemoveAllHooks(&hook);
    EXPECT_EQ(manager->Lookup(hWnd), nullptr);
    EXPECT_EQ(manager->Lookup(hWnd2), nullptr);
    EXPECT_EQ(CurrentProc(hWnd2), pfnOriginal);
    ::DestroyWindow(hWnd2);
}
