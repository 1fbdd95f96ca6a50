// CWinThread and CWinApp: the message loop's idle processing, thread messages, profile settings in the registry
// and in an INI file, AfxWinMain's call order, message boxes through the application, and the wait cursor.
#include <framework/ThreadState.h>
#include <framework/WinApp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

void DrainQueue()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}

const UINT WM_TEST_THREAD = WM_APP + 30;

class CIdleThread : public CWinThread
{
public:
    std::vector<LONG> m_counts;
    std::vector<WPARAM> m_threadMessages;
    int m_nRounds = 0;

    BOOL OnIdle(LONG lCount) override
    {
        m_counts.push_back(lCount);
        if (lCount == 2) {
            // End of an idle run: first a message that restarts idle processing, then quit.
            if (++m_nRounds == 1)
                ::PostThreadMessage(::GetCurrentThreadId(), WM_TEST_THREAD, 5, 0);
            else
                ::PostQuitMessage(7);
        }
        return lCount < 3;
    }
    int ExitInstance() override { return CWinThread::ExitInstance() + 100; }

protected:
    afx_msg void OnTestThread(WPARAM wParam, LPARAM) { m_threadMessages.push_back(wParam); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleThread, CWinThread)
    ON_THREAD_MESSAGE(WM_TEST_THREAD, OnTestThread)
END_MESSAGE_MAP()

TEST(WinThreadLoop, IdleCountsRiseAndRestartAfterAMessage)
{
    DrainQueue();
    CIdleThread thread;
    EXPECT_EQ(107, thread.Run());   // WM_QUIT's code through ExitInstance
    EXPECT_EQ((std::vector<LONG>{0, 1, 2, 0, 1, 2}), thread.m_counts);
    EXPECT_EQ((std::vector<WPARAM>{5}), thread.m_threadMessages);   // dispatched through the map
    EXPECT_EQ(NULL, AfxGetThread());   // the loop's owner is gone again
}

class CIdleUpdateWnd : public CWnd
{
public:
    int m_nUpdates = 0;

protected:
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM)
    {
        ++m_nUpdates;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleUpdateWnd, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

TEST(WinThreadLoop, FirstIdlePassUpdatesTheVisibleMainWindowTree)
{
    CIdleUpdateWnd main, child;
    ASSERT_TRUE(main.CreateEx(0, NULL, NULL, WS_POPUP, -3000, -3000, 50, 50, NULL, NULL));
    ASSERT_TRUE(child.Create(NULL, NULL, WS_VISIBLE, CRect(0, 0, 10, 10), &main, 1));
    CWinThread thread;
    thread.m_pMainWnd = &main;

    thread.OnIdle(0);
    EXPECT_EQ(0, main.m_nUpdates);   // hidden main window: nothing to update
    main.ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(thread.OnIdle(0));
    EXPECT_EQ(1, main.m_nUpdates);
    EXPECT_EQ(1, child.m_nUpdates);
    EXPECT_FALSE(thread.OnIdle(1));  // the cleanup pass does not update
    EXPECT_EQ(1, main.m_nUpdates);
    thread.m_pMainWnd = NULL;
}

TEST(WinThreadLoop, IdleMessageClassification)
{
    struct Case {
        UINT message;
        POINT pt;
        BOOL bIdle;
    } cases[] = {
        {WM_PAINT, {0, 0}, FALSE},
        {0x0118, {0, 0}, FALSE},   // caret blink
        {WM_KEYDOWN, {0, 0}, TRUE},
        {WM_MOUSEMOVE, {10, 10}, TRUE},
        {WM_MOUSEMOVE, {10, 10}, FALSE},   // no movement since the last one
        {WM_MOUSEMOVE, {11, 10}, TRUE},
        {WM_NCMOUSEMOVE, {11, 10}, TRUE},  // other message: counts
        {WM_USER, {0, 0}, TRUE},
    };
    CWinThread thread;
    for (const Case& c : cases) {
        MSG msg = {};
        msg.message = c.message;
        msg.pt = c.pt;
        EXPECT_EQ(c.bIdle, thread.IsIdleMessage(&msg)) << std::hex << c.message;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Profile settings

class CTestApp : public CWinApp
{
public:
    CTestApp() : CWinApp(_T("FrameworkTestApp")) {}
    std::vector<std::string> m_calls;
    BOOL m_bInitOk = TRUE;
    CString m_strLastPrompt;
    UINT m_nLastType = 0;

    BOOL InitApplication() override
    {
        m_calls.push_back("InitApplication");
        return CWinApp::InitApplication();
    }
    BOOL InitInstance() override
    {
        m_calls.push_back("InitInstance");
        if (!m_bInitOk)
            return FALSE;
        CWnd* pWnd = new CFrameLikeWnd;
        pWnd->CreateEx(0, NULL, _T("main"), WS_POPUP, -3000, -3000, 100, 100, NULL, NULL);
        m_pMainWnd = pWnd;
        pWnd->PostMessage(WM_CLOSE);   // the default closes and destroys it; that ends Run
        return TRUE;
    }
    int Run() override
    {
        m_calls.push_back("Run");
        return CWinApp::Run();
    }
    int ExitInstance() override
    {
        m_calls.push_back("ExitInstance");
        CWinApp::ExitInstance();
        return 33;
    }
    int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) override
    {
        m_strLastPrompt = lpszPrompt;
        m_nLastType = nType;
        return IDRETRY;
    }

    // Deletes itself after destruction, as main windows do.
    class CFrameLikeWnd : public CWnd
    {
    public:
        void PostNcDestroy() override { delete this; }
    };
};

const TCHAR szTestCompany[] = _T("DunmarrowFrameworkTest");

struct RegistryProfile : public ::testing::Test {
    void TearDown() override { ::SHDeleteKey(HKEY_CURRENT_USER, _T("Software\\DunmarrowFrameworkTest")); }
};

TEST_F(RegistryProfile, ValuesRoundTripUnderTheAppKey)
{
    CTestApp app;
    EXPECT_EQ(&app, AfxGetApp());
    EXPECT_STREQ(_T("FrameworkTestApp"), AfxGetAppName());
    app.SetRegistryKey(szTestCompany);
    EXPECT_STREQ(szTestCompany, app.m_pszRegistryKey);
    EXPECT_STREQ(_T("FrameworkTestApp"), app.m_pszProfileName);

    EXPECT_EQ(17u, app.GetProfileInt(_T("Options"), _T("Width"), 17));
    EXPECT_STREQ(_T("dflt"), app.GetProfileString(_T("Options"), _T("Name"), _T("dflt")));
    EXPECT_TRUE(app.WriteProfileInt(_T("Options"), _T("Width"), -4));
    EXPECT_TRUE(app.WriteProfileString(_T("Options"), _T("Name"), _T("Kalender \x00e9t\x00e9")));
    BYTE data[] = {0x00, 0x7F, 0xFF, 0x10};
    EXPECT_TRUE(app.WriteProfileBinary(_T("Layout"), _T("State"), data, sizeof(data)));

    EXPECT_EQ((UINT)-4, app.GetProfileInt(_T("Options"), _T("Width"), 17));
    EXPECT_STREQ(_T("Kalender \x00e9t\x00e9"), app.GetProfileString(_T("Options"), _T("Name")));
    LPBYTE pData = NULL;
    UINT nBytes = 0;
    ASSERT_TRUE(app.GetProfileBinary(_T("Layout"), _T("State"), &pData, &nBytes));
    ASSERT_EQ(sizeof(data), (size_t)nBytes);
    EXPECT_EQ(0, memcmp(data, pData, nBytes));
    delete[] pData;

    // Stored where other programs expect it.
    DWORD dwValue = 0, cb = sizeof(dwValue);
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValue(HKEY_CURRENT_USER,
                                           _T("Software\\DunmarrowFrameworkTest\\FrameworkTestApp\\Options"),
                                           _T("Width"), RRF_RT_REG_DWORD, NULL, &dwValue, &cb));
    EXPECT_EQ((DWORD)-4, dwValue);

    // A string read as a number gives the default; a NULL value deletes the entry; a NULL entry the section.
    EXPECT_EQ(9u, app.GetProfileInt(_T("Options"), _T("Name"), 9));
    EXPECT_TRUE(app.WriteProfileString(_T("Options"), _T("Name"), NULL));
    EXPECT_STREQ(_T("gone"), app.GetProfileString(_T("Options"), _T("Name"), _T("gone")));
    EXPECT_EQ((UINT)-4, app.GetProfileInt(_T("Options"), _T("Width"), 17));
    EXPECT_TRUE(app.WriteProfileString(_T("Options"), NULL, NULL));
    EXPECT_EQ(17u, app.GetProfileInt(_T("Options"), _T("Width"), 17));
    EXPECT_FALSE(app.GetProfileBinary(_T("Layout"), _T("Missing"), &pData, &nBytes));
    EXPECT_EQ(NULL, pData);
}

TEST(IniProfile, ValuesRoundTripInTheIniFile)
{
    TCHAR szDir[MAX_PATH], szIni[MAX_PATH];
    ::GetTempPath(MAX_PATH, szDir);
    ::GetTempFileName(szDir, _T("ini"), 0, szIni);

    {
        CTestApp app;
        app.m_pszProfileName = _tcsdup(szIni);
        EXPECT_TRUE(app.WriteProfileInt(_T("Main"), _T("Count"), 12));
        EXPECT_TRUE(app.WriteProfileString(_T("Main"), _T("Title"), _T("week view")));
        BYTE data[] = {0x01, 0xA2};
        EXPECT_TRUE(app.WriteProfileBinary(_T("Main"), _T("Blob"), data, sizeof(data)));

        EXPECT_EQ(12u, app.GetProfileInt(_T("Main"), _T("Count"), 0));
        EXPECT_STREQ(_T("week view"), app.GetProfileString(_T("Main"), _T("Title")));
        // Two letters per byte, low nibble first.
        EXPECT_STREQ(_T("BACK"), app.GetProfileString(_T("Main"), _T("Blob")));
        LPBYTE pData = NULL;
        UINT nBytes = 0;
        ASSERT_TRUE(app.GetProfileBinary(_T("Main"), _T("Blob"), &pData, &nBytes));
        ASSERT_EQ(2u, nBytes);
        EXPECT_EQ(0x01, pData[0]);
        EXPECT_EQ(0xA2, pData[1]);
        delete[] pData;

        EXPECT_TRUE(app.WriteProfileString(_T("Main"), _T("Title"), NULL));
        EXPECT_STREQ(_T("none"), app.GetProfileString(_T("Main"), _T("Title"), _T("none")));
        EXPECT_TRUE(app.WriteProfileString(_T("Main"), NULL, NULL));
        EXPECT_EQ(3u, app.GetProfileInt(_T("Main"), _T("Count"), 3));
    }
    EXPECT_EQ(NULL, AfxGetApp());
    ::DeleteFile(szIni);
}

// ---------------------------------------------------------------------------------------------------------------

TEST(WinAppMain, RunsInitThenRunOrExitInstance)
{
    DrainQueue();
    {
        CTestApp app;
        EXPECT_EQ(33, AfxWinMain(::GetModuleHandle(NULL), NULL, (LPTSTR)_T("-x"), SW_HIDE));
        EXPECT_EQ((std::vector<std::string>{"InitApplication", "InitInstance", "Run", "ExitInstance"}), app.m_calls);
        EXPECT_EQ(NULL, app.m_pMainWnd);   // cleared when the main window was destroyed
        EXPECT_STREQ(_T("-x"), app.m_lpCmdLine);
        EXPECT_EQ(SW_HIDE, app.m_nCmdShow);
        EXPECT_EQ(::GetModuleHandle(NULL), app.m_hInstance);
        EXPECT_TRUE(app.m_pszExeName != NULL);
    }
    DrainQueue();
    {
        CTestApp app;
        app.m_bInitOk = FALSE;
        EXPECT_EQ(33, AfxWinMain(::GetModuleHandle(NULL), NULL, (LPTSTR)_T(""), SW_HIDE));
        EXPECT_EQ((std::vector<std::string>{"InitApplication", "InitInstance", "ExitInstance"}), app.m_calls);
    }
    EXPECT_EQ(NULL, AfxGetApp());
    EXPECT_EQ(NULL, AfxGetMainWnd());
}

// An application that does its work in InitInstance and returns FALSE (a command line that prints): its
// exit code is a quit's code only when a WM_QUIT was the last message it got, never what another message
// pumped on the way carried.
class CWorkAtStartApp : public CWinApp
{
public:
    CWorkAtStartApp(UINT nMessage, WPARAM wParam) : CWinApp(_T("FrameworkTestApp")), m_nMessage(nMessage), m_wParam(wParam) {}
    BOOL InitInstance() override
    {
        if (m_nMessage == WM_QUIT)
            ::PostQuitMessage((int)m_wParam);
        else
            ::PostThreadMessage(::GetCurrentThreadId(), m_nMessage, m_wParam, 0);
        PumpMessage();
        return FALSE;
    }

private:
    UINT m_nMessage;
    WPARAM m_wParam;
};

TEST(WinAppMain, AnApplicationEndedByItsInitInstanceExitsWithAQuitsCodeOrZero)
{
    const struct
    {
        UINT nMessage;
        WPARAM wParam;
        int nExitCode;
    } cases[] = {{WM_APP + 31, 9, 0}, {WM_QUIT, 5, 5}};
    for (const auto& c : cases)
    {
        DrainQueue();
        CWorkAtStartApp app(c.nMessage, c.wParam);
        EXPECT_EQ(c.nExitCode, AfxWinMain(::GetModuleHandle(NULL), NULL, (LPTSTR)_T(""), SW_HIDE)) << c.nMessage;
    }
    EXPECT_EQ(NULL, AfxGetApp());
}

class CPreLogWnd : public CWnd
{
public:
    std::vector<std::string>* m_pLog = NULL;
    std::string m_strName;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            m_pLog->push_back(m_strName);
        return FALSE;
    }
};

TEST(WinAppPreTranslate, ModelessWindowsGetTheMainWindowsTurn)
{
    DrainQueue();
    CTestApp app;
    std::vector<std::string> log;
    CPreLogWnd main, modeless;
    main.m_pLog = modeless.m_pLog = &log;
    main.m_strName = "main";
    modeless.m_strName = "modeless";
    ASSERT_TRUE(main.CreateEx(0, NULL, NULL, WS_POPUP, -3000, -3000, 50, 50, NULL, NULL));
    ASSERT_TRUE(modeless.CreateEx(0, NULL, NULL, WS_POPUP, -3000, -3000, 50, 50, NULL, NULL));
    app.m_pMainWnd = &main;
    EXPECT_EQ(&main, AfxGetMainWnd());

    modeless.PostMessage(WM_KEYDOWN, 'A', 1);
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE))
        ASSERT_TRUE(app.PumpMessage());
    EXPECT_EQ((std::vector<std::string>{"modeless", "main"}), log);
    app.m_pMainWnd = NULL;
}

TEST(WinAppResources, StandardAndMissingCursorsAndIcons)
{
    CTestApp app;
    EXPECT_EQ(::LoadCursor(NULL, IDC_ARROW), app.LoadStandardCursor(IDC_ARROW));
    EXPECT_EQ(::LoadCursor(NULL, IDC_IBEAM), app.LoadOEMCursor(32513));
    EXPECT_EQ(::LoadIcon(NULL, IDI_WARNING), app.LoadStandardIcon(IDI_WARNING));
    EXPECT_TRUE(app.LoadStandardCursor(IDC_SIZEALL) != NULL);
    EXPECT_EQ(NULL, app.LoadCursor(54321));   // this program has no such resource
    EXPECT_EQ(NULL, app.LoadIcon(_T("NoSuchIcon")));
}

TEST(WinAppMessageBox, GoesThroughTheApplication)
{
    CTestApp app;
    EXPECT_EQ(IDRETRY, AfxMessageBox(_T("disk full"), MB_RETRYCANCEL));
    EXPECT_STREQ(_T("disk full"), app.m_strLastPrompt);
    EXPECT_EQ((UINT)MB_RETRYCANCEL, app.m_nLastType);
}

// Records the owner of each message box as it is made, and cancels the box.
struct CBoxOwnerHook
{
    static HWND s_hOwner, s_hWatched;
    static BOOL s_bWatchedEnabled;   // s_hWatched was enabled while the box was made
    HHOOK hHook;
    explicit CBoxOwnerHook(HWND hWatched) : hHook(::SetWindowsHookEx(WH_CBT, Hook, NULL, ::GetCurrentThreadId()))
    {
        s_hOwner = NULL;
        s_hWatched = hWatched;
        s_bWatchedEnabled = -1;
    }
    ~CBoxOwnerHook() { ::UnhookWindowsHookEx(hHook); }
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        if (nCode == HCBT_CREATEWND)
        {
            LPCREATESTRUCT lpcs = ((CBT_CREATEWND*)lParam)->lpcs;
            const BOOL bDialog = IS_INTRESOURCE(lpcs->lpszClass) ? (ULONG_PTR)lpcs->lpszClass == 32770
                                                                 : lstrcmp(lpcs->lpszClass, _T("#32770")) == 0;
            if (bDialog && !(lpcs->style & WS_CHILD))
            {
                s_hOwner = lpcs->hwndParent;
                s_bWatchedEnabled = ::IsWindowEnabled(s_hWatched);
                lpcs->x = lpcs->y = -30000;
                ::PostMessage((HWND)wParam, WM_COMMAND, IDCANCEL, 0);
            }
        }
        return ::CallNextHookEx(NULL, nCode, wParam, lParam);
    }
};
HWND CBoxOwnerHook::s_hOwner = NULL;
HWND CBoxOwnerHook::s_hWatched = NULL;
BOOL CBoxOwnerHook::s_bWatchedEnabled = -1;

// A message box is modal to the window the user sees: the main window's last active popup while it is shown
// and enabled, the main window itself once that popup was put away (hidden: the box would hold a hidden
// window and leave the main one free to take commands under the question). Under a popup's box the main
// window is disabled as well, and enabled again after.
TEST(WinAppMessageBox, BelongsToTheMainWindowOrItsShownPopup)
{
    CWinApp app(_T("FrameworkBoxOwner"));
    CWnd main, popup;
    ASSERT_TRUE(main.CreateEx(0, NULL, _T("main"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, -3000, -3000, 200, 100, NULL, NULL));
    ASSERT_TRUE(popup.CreateEx(0, NULL, _T("popup"), WS_POPUP | WS_CAPTION | WS_VISIBLE, -3000, -2800, 100, 50,
                               main.m_hWnd, NULL));
    app.m_pMainWnd = &main;
    ::SetActiveWindow(popup.m_hWnd);
    ASSERT_EQ(popup.m_hWnd, ::GetLastActivePopup(main.m_hWnd));
    {
        CBoxOwnerHook hook(main.m_hWnd);
        EXPECT_EQ(IDCANCEL, AfxMessageBox(_T("shown popup"), MB_OKCANCEL));
        EXPECT_EQ(popup.m_hWnd, CBoxOwnerHook::s_hOwner);
        EXPECT_EQ(FALSE, CBoxOwnerHook::s_bWatchedEnabled) << "the main window took input under the box";
        EXPECT_TRUE(main.IsWindowEnabled());
    }
    // Hidden without handing the activation on, as a window put away while it is not the active one.
    popup.SetWindowPos(NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_EQ(popup.m_hWnd, ::GetLastActivePopup(main.m_hWnd));
    {
        CBoxOwnerHook hook(main.m_hWnd);
        EXPECT_EQ(IDCANCEL, AfxMessageBox(_T("hidden popup"), MB_OKCANCEL));
        EXPECT_EQ(main.m_hWnd, CBoxOwnerHook::s_hOwner);
    }
    app.m_pMainWnd = NULL;
    popup.DestroyWindow();
    main.DestroyWindow();
}

TEST(WinAppWaitCursor, NestsAndRestores)
{
    HCURSOR hArrow = ::LoadCursor(NULL, IDC_ARROW);
    HCURSOR hWait = ::LoadCursor(NULL, IDC_WAIT);
    ::SetCursor(hArrow);
    CCmdTarget target;
    target.BeginWaitCursor();
    target.BeginWaitCursor();
    EXPECT_EQ(2, AfxGetThreadState()->m_nWaitCursorCount);
    EXPECT_EQ(hWait, ::GetCursor());
    target.EndWaitCursor();
    EXPECT_EQ(hWait, ::GetCursor());
    target.EndWaitCursor();
    EXPECT_EQ(0, AfxGetThreadState()->m_nWaitCursorCount);
    EXPECT_EQ(hArrow, ::GetCursor());
    target.EndWaitCursor();   // unbalanced: stays at zero
    EXPECT_EQ(0, AfxGetThreadState()->m_nWaitCursorCount);
}

} // namespace
