// The About command: the about box, and with Shift and Ctrl held the internal options of the calendar's
// provider (the day cache of a database; a memory provider's is not to be changed). The advanced options
// with themes on and off, and their colour list.
#include "app_harness.h"

using namespace dm_app;

namespace
{
const UINT idAbout = 0xE140;
enum
{
    idAdvanced = 1024, idThemes = 1063, idTheme2007 = 1046, idTheme2003 = 1045, idColorLabel = 1145, idColors = 1144,
    idMarkup = 1065, idDynamicText = 1066, idReminders = 1062, idShowMinutes = 1064,
};

std::wstring ThemeState(AppRun& app)
{
    LRESULT nResult = app.Query(qCalendarThemeState);
    return nResult < 0 ? L"<error>" : FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
}

bool Checked(HWND hDlg, int nID)
{
    DWORD_PTR dwCheck = 0;
    SendMessageTimeoutW(GetDlgItem(hDlg, nID), BM_GETCHECK, 0, 0, SMTO_NORMAL, 5000, &dwCheck);
    return dwCheck == BST_CHECKED;
}

void SetCheck(HWND hDlg, int nID, bool bChecked)
{
    SendMessageTimeoutW(GetDlgItem(hDlg, nID), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0, SMTO_NORMAL,
                        5000, NULL);
    SendMessageTimeoutW(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, nID), SMTO_NORMAL,
                        5000, NULL);
}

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
    ASSERT_TRUE(app.StartEmpty());

    // The about box: its texts, links that open nothing here, and the themed OK button.
    app.PostCommand(idAbout);
    HWND hAbout = app.WaitForBox(L"About Quorvane Calendar Sample");
    ASSERT_TRUE(hAbout) << app.ListBoxes();
    EXPECT_TRUE(ClippedTexts(hAbout).empty()) << Joined(ClippedTexts(hAbout));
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

    // Advanced options: the Office 2007 theme the program started with, its standard base colour first in a
    // list of fifteen kept in their order; Office 2003 can never be chosen.
    EXPECT_EQ(L"0xC98C5D|0|0|0", ThemeState(app));
    app.PostCommand(idAdvanced);
    HWND hAdvanced = app.WaitForBox(L"Advanced Calendar Control options");
    ASSERT_TRUE(hAdvanced) << app.ListBoxes();
    std::vector<std::wstring> clipped = ClippedTexts(hAdvanced);
    EXPECT_TRUE(clipped.empty()) << Joined(clipped);
    HWND hColors = GetDlgItem(hAdvanced, idColors);
    const COLORREF kColors[] = {RGB(93, 140, 201), RGB(114, 164, 90), RGB(190, 104, 134), RGB(90, 164, 164),
                                RGB(113, 113, 205), RGB(92, 166, 116), RGB(93, 105, 105), RGB(157, 157, 87),
                                RGB(140, 110, 200), RGB(169, 143, 93), RGB(90, 164, 140), RGB(97, 151, 177),
                                RGB(139, 139, 139), RGB(255, 209, 81), RGB(145, 153, 164)};
    ASSERT_EQ(15, SendMessageW(hColors, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(kColors[i], (COLORREF)SendMessageW(hColors, CB_GETITEMDATA, i, 0)) << i;
    EXPECT_EQ(0, SendMessageW(hColors, CB_GETCURSEL, 0, 0));
    EXPECT_TRUE(Checked(hAdvanced, idThemes));
    EXPECT_TRUE(Checked(hAdvanced, idTheme2007));
    EXPECT_FALSE(Checked(hAdvanced, idTheme2003));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hAdvanced, idTheme2003)));
    EXPECT_FALSE(Checked(hAdvanced, idMarkup));
    EXPECT_FALSE(Checked(hAdvanced, idShowMinutes));
    // OK with themes: a new theme of the chosen colour, with markup, dynamic texts and the event glyphs.
    SendMessageTimeoutW(hColors, CB_SETCURSEL, 13, 0, SMTO_NORMAL, 5000, NULL);
    SetCheck(hAdvanced, idMarkup, true);
    SetCheck(hAdvanced, idDynamicText, true);
    SetCheck(hAdvanced, idShowMinutes, true);
    AppRun::Answer(hAdvanced, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAdvanced); }));
    EXPECT_EQ(L"0x51D1FF|-1|1|1", ThemeState(app));
    // Again: the colour of the theme is found in the list; themes off disables their controls at once and
    // OK returns the calendar to the classic drawing, leaving markup as it was.
    app.PostCommand(idAdvanced);
    hAdvanced = app.WaitForBox(L"Advanced Calendar Control options");
    ASSERT_TRUE(hAdvanced);
    EXPECT_EQ(13, SendMessageW(GetDlgItem(hAdvanced, idColors), CB_GETCURSEL, 0, 0));
    EXPECT_TRUE(Checked(hAdvanced, idDynamicText));
    EXPECT_TRUE(Checked(hAdvanced, idShowMinutes));
    SetCheck(hAdvanced, idThemes, false);
    for (int nID : {idTheme2007, idTheme2003, idColorLabel, idColors, idMarkup, idDynamicText})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hAdvanced, nID))) << nID;
    AppRun::Answer(hAdvanced, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAdvanced); }));
    EXPECT_EQ(L"none", ThemeState(app));
    // Cancel changes nothing.
    app.PostCommand(idAdvanced);
    hAdvanced = app.WaitForBox(L"Advanced Calendar Control options");
    ASSERT_TRUE(hAdvanced);
    EXPECT_FALSE(Checked(hAdvanced, idThemes));
    EXPECT_TRUE(Checked(hAdvanced, idMarkup));
    SetCheck(hAdvanced, idThemes, true);
    AppRun::Answer(hAdvanced, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAdvanced); }));
    EXPECT_EQ(L"none", ThemeState(app));
    EXPECT_TRUE(app.Close());
}

// Each check box of the advanced options, flipped alone and confirmed with OK, changes its own setting of the
// calendar and no other; the dialog then shows the new state.
TEST(AppDialogs, AdvancedOptionsEachReachTheirSetting)
{
    const struct
    {
        int nID;
        const wchar_t* lpszSetting;   // as the program's switches query names it
    } checks[] = {
        {1056, L"EnableInPlaceEditEventSubject_ByF2"},
        {1057, L"EnableInPlaceEditEventSubject_ByMouseClick"},
        {1058, L"EnableInPlaceEditEventSubject_ByTab"},
        {1059, L"EnableInPlaceEditEventSubject_AfterEventResize"},
        {1060, L"EnableInPlaceCreateEvent"},
        {1061, L"UseOutlookFontGlyphs"},
        {idReminders, L"RemindersEnabled"},
        {idShowMinutes, L"DayView_TimeScaleShowMinutes"},
    };
    AppRun app(L"advanced");
    ASSERT_TRUE(app.StartWithSampleEvents());
    auto switches = [&] {
        return app.Query(qCalendarSwitches) < 0 ? L"<none>" : FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
    };
    for (const auto& check : checks)
    {
        SCOPED_TRACE(check.nID);
        const std::wstring strBefore = switches();
        const size_t nLine = strBefore.find(L"\n" + std::wstring(check.lpszSetting) + L"|");
        ASSERT_NE(std::wstring::npos, nLine) << Joined({strBefore});
        const size_t nValue = nLine + wcslen(check.lpszSetting) + 2;
        const bool bWas = strBefore[nValue] == L'1';

        app.PostCommand(idAdvanced);
        HWND hAdvanced = app.WaitForBox(L"Advanced Calendar Control options");
        ASSERT_TRUE(hAdvanced) << app.ListBoxes();
        EXPECT_EQ(bWas, Checked(hAdvanced, check.nID));
        SetCheck(hAdvanced, check.nID, !bWas);
        AppRun::Answer(hAdvanced, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAdvanced); }));

        std::wstring strExpected = strBefore;
        strExpected[nValue] = bWas ? L'0' : L'1';
        EXPECT_EQ(strExpected, switches());
    }
    EXPECT_TRUE(app.Close());
}

// The data-provider dialog presets the kind the settings name in any letter case; narrowed to one kind it
// chooses that kind whatever the settings name and offers no other; a file name that ends in the kind's
// extension in capitals is taken as typed, without the question about adding the extension.
TEST(AppDialogs, ProviderChoiceNarrowedAndNamesInCapitals)
{
    const struct
    {
        int nAllowed;
        const wchar_t* lpszPreset;
        bool bMemoryEnabled, bDatabaseEnabled, bMapiEnabled;
        int nRadio, nEdit, nOtherEdit;
        const wchar_t* lpszFile;
        const wchar_t* lpszUseDP;
        const wchar_t* lpszFileValue;
    } cases[] = {
        {2, L"Mem", true, true, true, 1045, 1028, 1029, L"CAPS.QKV_CAL", L"Mem", L"DP_Mem_File"},
        {1, L"Mem", false, true, false, 1052, 1029, 1028, L"events.MDB", L"DB", L"DP_DB_File"},
        {2, L"db", true, true, true, 1052, 1029, 1028, L"other.Mdb", L"DB", L"DP_DB_File"},
    };
    AppRun app(L"providerdlg");
    ASSERT_TRUE(app.StartEmpty());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lpszFile);
        SetRegString(kDPSection, L"UseDP", c.lpszPreset);
        app.PostQuery(qProviderDialog, c.nAllowed);
        HWND hDlg = app.WaitForBox(L"Select data provider and data file");
        ASSERT_TRUE(hDlg) << app.ListBoxes();
        EXPECT_EQ(c.bMemoryEnabled, !!IsWindowEnabled(GetDlgItem(hDlg, 1045)));
        EXPECT_EQ(c.bDatabaseEnabled, !!IsWindowEnabled(GetDlgItem(hDlg, 1052)));
        EXPECT_EQ(c.bMapiEnabled, !!IsWindowEnabled(GetDlgItem(hDlg, 1053)));
        EXPECT_EQ(BST_CHECKED, SendMessageW(GetDlgItem(hDlg, c.nRadio), BM_GETCHECK, 0, 0));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, c.nEdit)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, c.nOtherEdit)));
        AppRun::SetItemText(hDlg, c.nEdit, app.Path(c.lpszFile));
        AppRun::Answer(hDlg, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }, 5000)) << app.ListBoxes();
        EXPECT_EQ(c.lpszUseDP, GetRegString(kDPSection, L"UseDP"));
        EXPECT_EQ(app.Path(c.lpszFile), GetRegString(kDPSection, c.lpszFileValue));
    }
    EXPECT_TRUE(app.Close());
}
