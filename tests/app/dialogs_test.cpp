// The About command: the about box, and with Shift and Ctrl held the internal options of the calendar's
// provider (the day cache of a database; a memory provider's is not to be changed).
#include "app_harness.h"

using namespace dm_app;

namespace
{
const UINT idAbout = 0xE140;

// Shift+Ctrl+About: the internal options dialog. The keys are held in the key state that this thread
// shares with the program's while attached to it.
HWND OpenInternalOptions(AppRun& app)
{
    DWORD dwAppThread = GetWindowThreadProcessId(app.Frame(), NULL);
    if (!AttachThreadInput(GetCurrentThreadId(), dwAppThread, TRUE))
        return NULL;
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE held[256];
    memcpy(held, keys, sizeof(held));
    held[VK_SHIFT] = held[VK_CONTROL] = 0x80;
    SetKeyboardState(held);
    app.PostCommand(idAbout);
    HWND hDlg = app.WaitForBox(L"Internal options");
    SetKeyboardState(keys);
    AttachThreadInput(GetCurrentThreadId(), dwAppThread, FALSE);
    return hDlg;
}
}   // namespace

TEST(AppDialogs, AboutBoxAndInternalOptions)
{
    AppRun app(L"dialogs");
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qProviderOpen) == 1; }));

    // The about box: its texts, links that open nothing here, and the themed OK button.
    app.PostCommand(idAbout);
    HWND hAbout = app.WaitForBox(L"About Quorvane Calendar Sample");
    ASSERT_TRUE(hAbout) << app.ListBoxes();
    EXPECT_EQ(L"Quorvane Calendar Sample Application", WindowText(GetDlgItem(hAbout, 1004)));
    EXPECT_EQ(L"Vantorkit v13.0.0", WindowText(GetDlgItem(hAbout, 1003)));
    EXPECT_NE(std::wstring::npos, WindowText(GetDlgItem(hAbout, 1002)).find(L"Quorvane Software"));
    ASSERT_EQ(1, app.Query(qAboutBox));
    EXPECT_EQ(L"https://www.quorvane.example/|0\nmailto:support@quorvane.example|0\n0x1022\n",
              FromUtf8(dm_test::ReadWholeFile(app.DumpPath())));
    AppRun::Answer(hAbout, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAbout); }));

    // A memory provider: the mode shows, only Cancel closes.
    HWND hDlg = OpenInternalOptions(app);
    ASSERT_TRUE(hDlg) << app.ListBoxes();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, 1021)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, 1022)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
    EXPECT_EQ(L"Is not supported. Switch to DB Data provider", WindowText(GetDlgItem(hDlg, 1024)));
    AppRun::Answer(hDlg, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));

    // A database: "OFF" drops its day cache.
    app.PostCommand(0xE100);
    HWND hNew = app.WaitForBox(L"Create new file");
    ASSERT_TRUE(hNew);
    AppRun::Click(hNew, 1052);
    AppRun::SetItemText(hNew, 1029, app.Path(L"cache.mdb"));
    AppRun::Answer(hNew, IDOK);
    ASSERT_TRUE(app.AnswerBox(L"Would You like to add default test events set?", IDNO));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qProviderType) == 2; }));
    const LRESULT nMode = app.Query(qCacheMode);
    EXPECT_NE(0, nMode);
    hDlg = OpenInternalOptions(app);
    ASSERT_TRUE(hDlg) << app.ListBoxes();
    HWND hCombo = GetDlgItem(hDlg, 1021);
    EXPECT_TRUE(IsWindowEnabled(hCombo));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
    EXPECT_EQ(3, SendMessageW(hCombo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(nMode, SendMessageW(hCombo, CB_GETCURSEL, 0, 0));
    SendMessageTimeoutW(hCombo, CB_SETCURSEL, 0, 0, SMTO_NORMAL, 5000, NULL);
    AppRun::Answer(hDlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
    EXPECT_EQ(0, app.Query(qCacheMode));
    EXPECT_TRUE(app.Close());
}
