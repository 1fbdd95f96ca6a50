// The commands that put another calendar in place of the one shown (Open, New, the samples, the
// configuration, exit): what the calendar holds is saved where it has a place to go, or the user is asked;
// Cancel leaves calendar, files and settings as they were; no file is made over one the user did not choose.
#include "app_harness.h"

using namespace dm_app;

namespace
{
enum
{
    idNew = 0xE100, idOpen = 0xE101, idRecentFile1 = 0xE110, idExtended = 32800, idSimple = 32801, idConfig = 32802,
    // the data-provider dialog
    idUseMemory = 1045, idUseMapi = 1053, idMemoryFile = 1028,
    // the configuration dialog
    idAddResource = 1137,
};
const wchar_t kSampleQuestion[] = L"Would You like to add default test events set?";
const wchar_t kCannotSave[] = L"Memory Data Provider cannot save document";
const wchar_t kSimpleFile[] = L"CalendarMultipleSchedulesSample.qkv_cal";
const wchar_t kExtendedFile[] = L"CalendarMultipleSchedulesExt.qkv_cal";

// "Open file" pointed at a memory file (an empty name: at MAPI), then the box that names the choice: the
// file in words, the message store by its connection string.
bool ChooseInOpen(AppRun& app, const std::wstring& strFile)
{
    app.PostCommand(idOpen);
    HWND hOpen = app.WaitForBox(L"Open file");
    EXPECT_TRUE(hOpen) << app.ListBoxes();
    if (!hOpen)
        return false;
    AppRun::Click(hOpen, strFile.empty() ? idUseMapi : idUseMemory);
    if (!strFile.empty())
        AppRun::SetItemText(hOpen, idMemoryFile, strFile);
    AppRun::Answer(hOpen, IDOK);
    if (!strFile.empty())
        return app.AnswerBox(L"Opening the calendar ", IDOK);
    HWND hChoice = app.WaitForBox(L"Provider=MAPI;");
    EXPECT_TRUE(hChoice) << app.ListBoxes();
    if (!hChoice)
        return false;
    EXPECT_EQ(L"Provider=MAPI;", AppRun::BoxText(hChoice));
    AppRun::Answer(hChoice, IDOK);
    return WaitUntil([&] { return !IsWindow(hChoice) || !IsWindowVisible(hChoice); }) && app.WaitUntilSettled();
}

// A data-provider dialog with that caption answered with a memory file.
bool AnswerWithFile(AppRun& app, const std::wstring& strCaption, const std::wstring& strFile)
{
    HWND hDlg = app.WaitForBox(strCaption);
    EXPECT_TRUE(hDlg) << app.ListBoxes();
    if (!hDlg)
        return false;
    AppRun::SetItemText(hDlg, idMemoryFile, strFile);
    AppRun::Answer(hDlg, IDOK);
    return WaitUntil([&] { return !IsWindow(hDlg); }) && app.WaitUntilSettled();
}

bool FileHolds(const std::wstring& strPath, const std::string& strText)
{
    return dm_test::ReadWholeFile(strPath).find(strText) != std::string::npos;
}

bool TitleStartsWith(AppRun& app, const std::wstring& strStart)
{
    return WaitUntil([&] { return app.Title().rfind(strStart, 0) == 0; });
}

// Another program holds the file: nobody can write it while this lives.
class HeldFile
{
public:
    explicit HeldFile(const std::wstring& strPath) : m_hFile(HoldFile(strPath)) {}
    ~HeldFile() { Release(); }
    bool IsHeld() const { return m_hFile != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (IsHeld())
            CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_hFile;
};
// What the screen shows of the date picker along the frame's left edge, once it has stopped changing (the picker
// turns the days with events bold a few at a time, redrawing at most twice a second).
std::vector<DWORD> SettledPicker(AppRun& app)
{
    HWND hPicker = NULL;
    EnumChildWindows(
        app.Frame(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            wchar_t szClass[32] = {};
            GetClassNameW(hWnd, szClass, 32);
            if (wcscmp(szClass, L"QKVDatePicker") != 0 || !IsWindowVisible(hWnd))
                return TRUE;
            *(HWND*)lParam = hWnd;
            return FALSE;
        },
        (LPARAM)&hPicker);
    return hPicker ? SettledScreenPixels(hPicker, 700) : std::vector<DWORD>();
}
}   // namespace

// The date picker shows the calendar on screen while a question about a new calendar is up (Open of an empty file
// or of one that is no calendar, New, the simple sample), its days with events bold as before, and the calendar in
// place after the answer: the one before when it stays, the new one with the same sample events when it is made.
TEST(AppReplace, TheDatePickerShowsTheCalendarOnScreenWhileANewOneIsAskedAbout)
{
    AppRun app(L"picker-questions");
    const std::wstring strGood = app.Path(L"good.qkv_cal"), strEmpty = app.Path(L"empty.qkv_cal"),
                       strNotes = app.Path(L"notes.qkv_cal");
    ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strGood));
    ASSERT_TRUE(dm_test::WriteWholeFile(strEmpty, ""));
    ASSERT_TRUE(dm_test::WriteWholeFile(strNotes, "Shopping: bread, milk\r\n"));
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    // The picker has found the days with events (a few at each tick of its own).
    LRESULT lBold = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const LRESULT lNow = app.Query(qPickerBoldDays);
            const bool bFound = lNow > 0 && lNow == lBold;
            lBold = lNow;
            if (!bFound)
                Sleep(500);
            return bFound;
        },
        30000))
        << lBold;
    const std::vector<DWORD> before = SettledPicker(app);
    ASSERT_FALSE(before.empty());
    const struct
    {
        const char* pszName;
        std::function<void()> fnCommand;
        const wchar_t* lpszQuestion;
        int nAnswer;
        bool bSameAfter;   // the picker shows the same bold days after the answer
    } cases[] = {
        {"Open of an empty file", [&] { ASSERT_TRUE(ChooseInOpen(app, strEmpty)); },
         L"The events data file is empty or corrupted", IDNO, true},
        {"Open of a file that is no calendar", [&] { ASSERT_TRUE(ChooseInOpen(app, strNotes)); },
         L"The events data file is corrupted or is not a calendar file", IDOK, true},
        {"New", [&] { app.PostCommand(idNew); ASSERT_TRUE(AnswerWithFile(app, L"Create new file", app.Path(L"new.qkv_cal"))); },
         kSampleQuestion, IDYES, true},
        {"simple sample", [&] { app.PostCommand(idSimple); }, kSampleQuestion, IDYES, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        c.fnCommand();
        HWND hQuestion = app.WaitForBox(c.lpszQuestion);
        ASSERT_TRUE(hQuestion) << app.ListBoxes();
        EXPECT_EQ(lBold, app.Query(qPickerBoldDays)) << "while the question is up";
        EXPECT_TRUE(SettledPicker(app) == before) << "the picker lost the calendar on screen";
        AppRun::Answer(hQuestion, c.nAnswer);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hQuestion); }));
        if (!c.bSameAfter)
            continue;
        EXPECT_TRUE(WaitUntil([&] { return app.Query(qPickerBoldDays) == lBold; })) << app.Query(qPickerBoldDays);
        EXPECT_TRUE(SettledPicker(app) == before) << "the picker lost the calendar after the answer";
    }
    ASSERT_TRUE(app.Close());
}

// Open with changes kept only in memory (DS-2): the save question comes before the choice is acted on, and
// the file saved there is kept, whether the choice was MAPI or a file to create. Cancel there changes
// nothing, and New afterwards still asks for its store.
TEST(AppReplace, OpenSavesBeforeItActsOnTheChoice)
{
    struct Case
    {
        const wchar_t* lpszRun;
        bool bMapi;    // MAPI chosen, else a memory file that does not exist
        int nAnswer;   // to the save question
    };
    const Case cases[] = {
        {L"open-mapi", true, IDYES}, {L"open-create", false, IDYES}, {L"open-cancel", true, IDCANCEL}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Joined({c.lpszRun}));
        AppRun app(c.lpszRun);
        const std::wstring strSaved = app.Path(L"saved.qkv_cal"), strNew = app.Path(L"new.qkv_cal");
        ASSERT_TRUE(app.StartWithSampleEvents());
        ASSERT_TRUE(app.AddEvent(L"Unsaved edit"));
        ASSERT_TRUE(ChooseInOpen(app, c.bMapi ? L"" : strNew));
        ASSERT_TRUE(app.AnswerBox(kSaveChangesQuestion, c.nAnswer));
        if (c.nAnswer == IDCANCEL)
        {
            EXPECT_FALSE(app.WaitForBox(L"Save calendar data as:", 1500)) << app.ListBoxes();
            EXPECT_EQ(1, app.Query(qProviderType));
            EXPECT_EQ(9, app.Query(qEventCount));
            EXPECT_EQ(L"<missing>", GetRegString(kDPSection, L"UseDP"));
            // New asks again and then for its store, as it always does.
            app.PostCommand(idNew);
            ASSERT_TRUE(app.AnswerBox(kSaveChangesQuestion, IDNO));
            EXPECT_TRUE(app.AnswerBox(L"Create new file", IDCANCEL));
            EXPECT_EQ(1, app.Query(qProviderType));
            continue;
        }
        ASSERT_TRUE(AnswerWithFile(app, L"Save calendar data as:", strSaved));
        if (c.bMapi)
        {
            EXPECT_TRUE(WaitUntil([&] { return app.Query(qProviderType) == 3 && app.Query(qProviderOpen) == 1; }))
                << app.ListBoxes();
        }
        else
        {
            ASSERT_TRUE(app.AnswerBox(L"The events data file is not exist.", IDYES));
            ASSERT_TRUE(app.AnswerBox(kSampleQuestion, IDNO));
            EXPECT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strNew); }))
                << app.Title();
            EXPECT_EQ(strNew, GetRegString(kDPSection, L"DP_Mem_File"));
        }
        EXPECT_EQ(c.bMapi ? L"MAPI" : L"Mem", GetRegString(kDPSection, L"UseDP"));
        EXPECT_TRUE(FileHolds(strSaved, "Unsaved edit"));
        EXPECT_TRUE(app.Close());
        EXPECT_TRUE(FileHolds(strSaved, "Unsaved edit"));
    }
}

// Each sample and OK in the configuration save the opened file they replace (DS-3); a file that cannot be
// written offers Retry and Cancel, and Cancel keeps the calendar. The simple sample run again keeps an edit
// of its own file.
TEST(AppReplace, SamplesSaveTheCalendarTheyReplace)
{
    const struct
    {
        const wchar_t* lpszRun;
        UINT nCommand;
        const wchar_t* lpszWritten;   // the file the command writes once it goes ahead
    } cases[] = {{L"leave-simple", idSimple, kSimpleFile},
                 {L"leave-extended", idExtended, kExtendedFile},
                 {L"leave-config", idConfig, L"CalendarMultiResourcesConfigCustom.xml"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Joined({c.lpszRun}));
        AppRun app(c.lpszRun);
        const std::wstring strFile = app.Path(L"mine.qkv_cal");
        ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strFile));
        ASSERT_TRUE(app.AddEvent(L"Edit of mine"));
        // The command up to the calendar's saving; with bGoOn its question after it.
        auto run = [&](bool bGoOn) {
            app.PostCommand(c.nCommand);
            if (c.nCommand == idConfig && !app.AnswerBox(L"Calendar data resources", IDOK))
                return false;
            return !bGoOn || c.nCommand != idSimple || app.AnswerBox(kSampleQuestion, IDNO);
        };

        HeldFile held(strFile);
        ASSERT_TRUE(held.IsHeld());
        ASSERT_TRUE(run(false));
        ASSERT_TRUE(app.AnswerBox(kCannotSave, IDCANCEL));
        EXPECT_FALSE(app.WaitForBox(kSampleQuestion, 1500));
        EXPECT_EQ(ProviderTitle(L"Memory Data Provider", strFile), app.Title());
        EXPECT_TRUE(app.HasSubject(L"Edit of mine"));
        EXPECT_FALSE(FileExists(app.Path(c.lpszWritten)));
        held.Release();

        ASSERT_TRUE(run(true));
        EXPECT_TRUE(TitleStartsWith(app, L"Multiple Schedules")) << app.Title();
        EXPECT_TRUE(FileHolds(strFile, "Edit of mine"));
        if (c.nCommand == idSimple)
        {
            ASSERT_TRUE(app.AddEvent(L"Edit of the sample"));
            ASSERT_TRUE(run(true));
            EXPECT_TRUE(WaitUntil([&] { return app.HasSubject(L"Edit of the sample"); }));
            EXPECT_TRUE(FileHolds(app.Path(kSimpleFile), "Edit of the sample"));
        }
        EXPECT_TRUE(app.Close());
    }
}

// Cancel at the save question ends the configuration command with nothing changed (DS-29): its file keeps
// its bytes, the manager what it had, the calendar its events. Yes saves and the command goes ahead.
TEST(AppReplace, ConfigurationCancelledAtTheSaveQuestion)
{
    AppRun app(L"config-cancel");
    const std::wstring strConfig = app.Path(L"CalendarMultiResourcesConfigCustom.xml");
    const std::string strBefore = "<?xml version=\"1.0\"?><Unrelated/>";
    ASSERT_TRUE(dm_test::WriteWholeFile(strConfig, strBefore));
    ASSERT_TRUE(app.StartWithSampleEvents());
    ASSERT_TRUE(app.AddEvent(L"Unsaved edit"));
    for (int nAnswer : {IDCANCEL, IDYES})
    {
        app.PostCommand(idConfig);
        HWND hDlg = app.WaitForBox(L"Calendar data resources");
        ASSERT_TRUE(hDlg) << app.ListBoxes();
        SendMessageTimeoutW(hDlg, WM_COMMAND, MAKEWPARAM(idAddResource, BN_CLICKED),
                            (LPARAM)GetDlgItem(hDlg, idAddResource), SMTO_NORMAL, 5000, NULL);
        ASSERT_EQ(1, app.Query(qManagerCounts));
        AppRun::Answer(hDlg, IDOK);
        ASSERT_TRUE(app.AnswerBox(kSaveChangesQuestion, nAnswer));
        if (nAnswer == IDCANCEL)
        {
            EXPECT_FALSE(app.WaitForBox(L"Save calendar data as:", 1500)) << app.ListBoxes();
            EXPECT_EQ(strBefore, dm_test::ReadWholeFile(strConfig));
            EXPECT_EQ(0, app.Query(qManagerCounts));
            EXPECT_EQ(9, app.Query(qEventCount));
            EXPECT_EQ(ProviderTitle(L"Memory Data Provider", L""), app.Title());
            continue;
        }
        ASSERT_TRUE(AnswerWithFile(app, L"Save calendar data as:", app.Path(L"saved.qkv_cal")));
        EXPECT_TRUE(TitleStartsWith(app, L"Multiple Schedules configuration: ")) << app.Title();
        EXPECT_TRUE(FileHolds(strConfig, "new resource"));
        EXPECT_TRUE(FileHolds(app.Path(L"saved.qkv_cal"), "Unsaved edit"));
    }
    EXPECT_TRUE(app.Close());
}

// New after the extended sample saves the manager's provider but leaves it open for the manager (DS-23): the
// sample shows its events again and takes new ones.
TEST(AppReplace, NewLeavesTheManagersProviderOpen)
{
    AppRun app(L"manager-open");
    ASSERT_TRUE(app.StartEmpty());
    app.Command(idExtended);
    ASSERT_TRUE(app.AddEvent(L"Room booking"));

    const std::wstring strNew = app.Path(L"new.qkv_cal");
    app.PostCommand(idNew);
    ASSERT_TRUE(AnswerWithFile(app, L"Create new file", strNew));
    ASSERT_TRUE(app.AnswerBox(kSampleQuestion, IDNO));
    ASSERT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strNew); }));
    EXPECT_TRUE(FileHolds(app.Path(kExtendedFile), "Room booking"));

    app.Command(idExtended);
    EXPECT_EQ(1, app.Query(qProviderOpen));
    EXPECT_TRUE(app.HasSubject(L"Room booking"));
    EXPECT_TRUE(app.AddEvent(L"Second booking"));
    EXPECT_TRUE(app.Close());
    EXPECT_TRUE(FileHolds(app.Path(kExtendedFile), "Second booking"));
}

// Exit saves the resources manager's providers while the user can still be told (DS-4): one that holds a
// change and cannot be written offers Try Again, Continue and Cancel; Cancel keeps the program running. One the
// calendar no longer shows was saved as the calendar left it: with nothing changed since, exit writes nothing
// and asks nothing, even while its file cannot be written.
TEST(AppReplace, ExitSavesTheManagersProvidersOrStays)
{
    AppRun app(L"exit-manager");
    ASSERT_TRUE(app.StartEmpty());
    app.Command(idExtended);
    ASSERT_TRUE(app.AddEvent(L"Room booking"));

    const std::wstring strExtended = app.Path(kExtendedFile);
    HeldFile held(strExtended);
    ASSERT_TRUE(held.IsHeld());
    PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    HWND hFailed = app.WaitForBox(kCannotSave);
    ASSERT_TRUE(hFailed) << app.ListBoxes();
    EXPECT_NE(std::wstring::npos, AppRun::BoxText(hFailed).find(strExtended));
    AppRun::Answer(hFailed, IDCANCEL);
    // The close has ended, and the program stays.
    EXPECT_TRUE(app.WaitUntilReady()) << app.BusyText();
    EXPECT_TRUE(app.IsRunning());
    held.Release();

    app.PostCommand(idSimple);
    ASSERT_TRUE(app.AnswerBox(kSampleQuestion, IDNO));
    ASSERT_TRUE(TitleStartsWith(app, L"Multiple Schedules sample N1"));
    const std::string strSaved = dm_test::ReadWholeFile(strExtended);
    EXPECT_NE(std::string::npos, strSaved.find("Room booking"));
    HeldFile heldAgain(strExtended);
    ASSERT_TRUE(heldAgain.IsHeld());
    PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(app.WaitForExit()) << app.ListBoxes();
    heldAgain.Release();
    EXPECT_EQ(strSaved, dm_test::ReadWholeFile(strExtended));
}

// A sample file that exists but cannot be read is reported and left as it is, and the calendar stays
// (DS-1); a missing one is made (see the schedules tests).
TEST(AppReplace, UnreadableSampleFilesAreKept)
{
    AppRun app(L"sample-damaged");
    const std::string strGarbage = "no calendar\x01\x02";
    for (const wchar_t* lpszFile : {kSimpleFile, kExtendedFile})
        ASSERT_TRUE(dm_test::WriteWholeFile(app.Path(lpszFile), strGarbage));
    ASSERT_TRUE(app.StartWithSampleEvents());
    for (UINT nCommand : {idSimple, idExtended})
    {
        SCOPED_TRACE(nCommand);
        app.PostCommand(nCommand);
        ASSERT_TRUE(app.AnswerBox(L"The events data file is empty or corrupted", IDOK));
        EXPECT_EQ(8, app.Query(qEventCount));
        EXPECT_EQ(ProviderTitle(L"Memory Data Provider", L""), app.Title());
    }
    EXPECT_TRUE(app.Close());
    for (const wchar_t* lpszFile : {kSimpleFile, kExtendedFile})
        EXPECT_EQ(strGarbage, dm_test::ReadWholeFile(app.Path(lpszFile))) << Joined({lpszFile});
}

// A damaged file refused leaves the calendar shown, its file named; the document names no file while the
// calendar shows another (DS-24): after a sample, the file shown before opens again through the recent-file
// list, and through "Open file" it is read again, with what was saved of it.
TEST(AppReplace, TheFileShownBeforeOpensAgain)
{
    AppRun app(L"reopen");
    const std::wstring strFile = app.Path(L"mine.qkv_cal"), strDamaged = app.Path(L"damaged.qkv_cal");
    ASSERT_TRUE(dm_test::WriteWholeFile(strDamaged, "no calendar"));
    ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strFile));
    ASSERT_TRUE(app.AddEvent(L"Edit of mine"));
    const std::wstring strTitle = ProviderTitle(L"Memory Data Provider", strFile);

    ASSERT_TRUE(ChooseInOpen(app, strDamaged));
    ASSERT_TRUE(app.AnswerBox(L"The events data file is corrupted or is not a calendar file", IDOK));
    EXPECT_TRUE(WaitUntil([&] { return app.Title() == strTitle && app.Query(qEventCount) == 9; })) << app.Title();
    ASSERT_TRUE(ChooseInOpen(app, strFile));
    EXPECT_TRUE(WaitUntil([&] { return app.Title() == strTitle && app.Query(qEventCount) == 9; })) << app.Title();

    app.PostCommand(idSimple);
    ASSERT_TRUE(app.AnswerBox(kSampleQuestion, IDNO));
    ASSERT_TRUE(TitleStartsWith(app, L"Multiple Schedules sample N1"));
    app.PostCommand(idRecentFile1);
    EXPECT_TRUE(WaitUntil([&] { return app.Title() == strTitle && app.Query(qEventCount) == 9; })) << app.Title();
    EXPECT_TRUE(app.HasSubject(L"Edit of mine"));
    EXPECT_TRUE(app.Close());
}

// The calendar that New or Open puts in place is drawn in the theme the user chose, as the frame and the
// bars are (the view's first update must not bring back the Office 2007 look).
TEST(AppReplace, NewAndOpenKeepTheChosenTheme)
{
    AppRun app(L"keep-theme");
    const std::wstring strNew = app.Path(L"new.qkv_cal"), strOpened = app.Path(L"opened.qkv_cal");
    ASSERT_TRUE(app.StartEmpty());
    ASSERT_TRUE(app.ChooseTheme(0));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qTheme) == 0; }));
    ASSERT_EQ(0, app.Query(qCalendarPaintTheme));
    auto expectOffice2000 = [&](const char* lpszAfter) {
        SCOPED_TRACE(lpszAfter);
        EXPECT_EQ(0, app.Query(qTheme));
        EXPECT_EQ(0, app.Query(qCalendarPaintTheme));
        EXPECT_EQ(0, app.Query(qFrameSkin));
        EXPECT_EQ(2, app.Query(qScrollBar));   // the flat bar of the Office 2000 command bars
    };

    app.PostCommand(idNew);
    ASSERT_TRUE(AnswerWithFile(app, L"Create new file", strNew));
    ASSERT_TRUE(app.AnswerBox(kSampleQuestion, IDNO));
    ASSERT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strNew); }));
    expectOffice2000("New");

    ASSERT_TRUE(ChooseInOpen(app, strOpened));
    ASSERT_TRUE(app.AnswerBox(L"The events data file is not exist.", IDYES));
    ASSERT_TRUE(app.AnswerBox(kSampleQuestion, IDNO));
    ASSERT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strOpened); }));
    expectOffice2000("Open");
    EXPECT_TRUE(app.Close());
}

// The undo history goes with the calendar it was made in. An event typed and then undone leaves Redo on
// the Edit menu; once a sample, a recent file, New or a damaged file refused (an empty calendar) takes the
// calendar's place, Undo is greyed and, sent all the same, changes nothing.
TEST(AppReplace, ReplacedCalendarTakesItsUndoWithIt)
{
    enum { idUndo = 0xE12B };
    AppRun app(L"undo-history");
    const std::wstring strFile = app.Path(L"mine.qkv_cal"), strNew = app.Path(L"new.qkv_cal"),
                       strDamaged = app.Path(L"damaged.qkv_cal");
    ASSERT_TRUE(dm_test::WriteWholeFile(strDamaged, "no calendar"));
    ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strFile));

    const struct
    {
        const char* lpszBy;
        std::function<bool()> replace;
    } replacements[] = {
        {"the simple sample", [&] {
             app.PostCommand(idSimple);
             return app.AnswerBox(kSampleQuestion, IDNO) && TitleStartsWith(app, L"Multiple Schedules sample N1");
         }},
        {"the recent file", [&] {
             app.PostCommand(idRecentFile1);
             return TitleStartsWith(app, ProviderTitle(L"Memory Data Provider", strFile));
         }},
        {"New", [&] {
             app.PostCommand(idNew);
             return AnswerWithFile(app, L"Create new file", strNew) && app.AnswerBox(kSampleQuestion, IDNO) &&
                    TitleStartsWith(app, ProviderTitle(L"Memory Data Provider", strNew));
         }},
        {"a damaged file refused, the calendar staying", [&] {
             return ChooseInOpen(app, strDamaged) &&
                    app.AnswerBox(L"The events data file is corrupted or is not a calendar file", IDOK) &&
                    TitleStartsWith(app, ProviderTitle(L"Memory Data Provider", strNew));
         }},
    };
    for (const auto& r : replacements)
    {
        SCOPED_TRACE(r.lpszBy);
        // An event typed on a free place, then undone: Edit offers Redo.
        const LRESULT nBefore = app.Query(qEventCount);
        POINT ptFree;
        ASSERT_TRUE(FindFreePoint(app, &ptFree));
        HWND hEditor = StartTypingAt(app, ptFree, L'U');
        ASSERT_TRUE(hEditor);
        PostMessageW(hEditor, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == nBefore + 1; })) << app.ListBoxes();
        ASSERT_TRUE(app.CommandState(idUndo) & cmdEnabled);
        app.Command(idUndo);
        ASSERT_EQ(nBefore, app.Query(qEventCount));
        ASSERT_TRUE(app.CommandState(idUndo) & cmdEnabled) << "redo";

        ASSERT_TRUE(r.replace()) << app.Title() << " " << app.ListBoxes();
        const LRESULT nShown = app.Query(qEventCount);
        EXPECT_EQ(0, app.CommandState(idUndo) & cmdEnabled);
        app.Command(idUndo);
        EXPECT_EQ(nShown, app.Query(qEventCount));
    }
    EXPECT_TRUE(app.Close());
}

// Every calendar opens at today's weeks: at the start, after an open through the recent-file list that lets
// go of changes kept only in memory, after a damaged file was refused, and through "Open file". Neither the
// days shown before nor an event just typed lead the way, and a work week that begins in the month before
// does not either.
TEST(AppReplace, CalendarsOpenAtTodaysWeeks)
{
    const std::wstring strClock = L"2026-12-02 10:00:00";   // a Wednesday; its work week begins on 30 November
    std::wstring strFile, strDamaged;
    {
        AppRun maker(L"around-today");
        strFile = maker.Path(L"kept.qkv_cal");
        strDamaged = maker.Path(L"damaged.qkv_cal");
        ASSERT_TRUE(dm_test::WriteWholeFile(strDamaged, "no calendar"));
        SetRegString(kDPSection, L"UseDP", L"Mem");
        SetRegString(kDPSection, L"DP_Mem_File", strFile);
        ASSERT_TRUE(maker.Start(L"", strClock) && maker.AnswerStartQuestion(IDNO) &&
                    maker.AnswerBox(L"The events data file is not exist.", IDYES) &&
                    maker.AnswerBox(kSampleQuestion, IDYES));
        ASSERT_TRUE(WaitUntil([&] { return maker.Query(qEventCount) == 8; }));
        ASSERT_TRUE(maker.Close());
    }
    // The same settings: the file is the recent-file list's first entry.
    AppRun app(L"around-today", true);
    ASSERT_TRUE(app.Start(L"", strClock) && app.AnswerStartQuestion(IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 8; }));
    // The sample's due reminders come up at the reminders' first tick: their window is put away, so that it
    // takes the keyboard from no typing that follows (the file's, the same events, come again once it opens).
    ASSERT_TRUE(app.AnswerBox(L"2 Reminders", IDCANCEL));
    // The picker selects the days the month view shows: the weeks of December, from the one of its first.
    auto expectDecember = [&](const char* lpszAfter) {
        const LRESULT nDays = app.Query(qPickerSelection);
        const std::wstring strShown = FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
        const std::wstring strFirst = strShown.substr(0, 10), strLast = strShown.substr(strShown.find(L'|') + 1);
        EXPECT_TRUE(nDays > 0 && strFirst > L"2026-11-24" && strFirst <= L"2026-12-01" && strLast >= L"2026-12-31")
            << lpszAfter << ": " << Joined({strShown});
    };
    // An event typed on 3 December, which stays selected.
    auto typeOnTheThird = [&] {
        const LRESULT nBefore = app.Query(qEventCount);
        HWND hControl = (HWND)app.Query(qCalendarWindow);
        RECT rc;
        GetClientRect(hControl, &rc);
        POINT pt = {-1, -1};
        for (int y = rc.top + 2; y < rc.bottom && pt.x < 0; y += 6)
            for (int x = rc.left + 2; x < rc.right && pt.x < 0; x += 12)
                if (app.Query(qHitTest, MAKELPARAM(x, y)) == 1 &&
                    dm_test::ReadWholeFile(app.DumpPath()).rfind("2026-12-03", 0) == 0)
                    pt = {x, y};
        ASSERT_GE(pt.x, 0) << "3 December is not shown";
        HWND hEditor = StartTypingAt(app, pt, L'M');
        ASSERT_TRUE(hEditor);
        PostMessageW(hEditor, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == nBefore + 1; }));
    };
    const std::wstring strTitle = ProviderTitle(L"Memory Data Provider", strFile);
    expectDecember("the start");

    typeOnTheThird();
    app.PostCommand(idRecentFile1);
    ASSERT_TRUE(app.AnswerBox(kSaveChangesQuestion, IDNO));
    ASSERT_TRUE(TitleStartsWith(app, strTitle)) << app.Title();
    ASSERT_TRUE(app.AnswerBox(L"2 Reminders", IDCANCEL));
    expectDecember("the recent file");

    // A damaged file refused leaves the calendar where it was; then "Open file" reads the file again.
    ASSERT_TRUE(ChooseInOpen(app, strDamaged));
    ASSERT_TRUE(app.AnswerBox(L"The events data file is corrupted or is not a calendar file", IDOK));
    ASSERT_TRUE(TitleStartsWith(app, strTitle)) << app.Title();
    expectDecember("the refused file");
    typeOnTheThird();
    ASSERT_TRUE(ChooseInOpen(app, strFile));
    ASSERT_TRUE(TitleStartsWith(app, strTitle)) << app.Title();
    expectDecember("Open file");
    EXPECT_TRUE(app.Close());
}

// A subject still being typed in place belongs to the calendar the user sees: whatever replaces or closes the
// calendar takes it in first, so a calendar kept only in memory asks about it and a file keeps it.
TEST(AppReplace, ASubjectStillBeingTypedGoesWithTheCalendar)
{
    // Types the subject on a free place and leaves its editor open.
    auto typeWithoutEnter = [](AppRun& app, const wchar_t* lpszSubject) {
        POINT ptFree;
        HWND hEditor = FindFreePoint(app, &ptFree) ? StartTypingAt(app, ptFree, lpszSubject[0]) : NULL;
        if (!hEditor)
            return false;
        for (const wchar_t* p = lpszSubject + 1; *p; p++)
            PostMessageW(hEditor, WM_CHAR, *p, 0);
        return WaitUntil([&] { return WindowText(hEditor) == lpszSubject; });
    };

    {
        // In memory only: New asks about the typed event, and Cancel keeps it in the calendar.
        AppRun app(L"typing-memory");
        ASSERT_TRUE(app.StartWithSampleEvents());
        const LRESULT nBefore = app.Query(qEventCount);
        ASSERT_TRUE(typeWithoutEnter(app, L"Typed in memory"));
        app.PostCommand(idNew);
        ASSERT_TRUE(app.AnswerBox(kSaveChangesQuestion, IDCANCEL)) << app.ListBoxes();
        EXPECT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == nBefore + 1; }));
        EXPECT_EQ(1, app.Query(qProviderType));
        app.PostCommand(idNew);
        ASSERT_TRUE(app.AnswerBox(kSaveChangesQuestion, IDNO));
        EXPECT_TRUE(app.AnswerBox(L"Create new file", IDCANCEL));
        EXPECT_TRUE(app.Close());
    }
    {
        // A file: closing the program saves the typed event into it.
        AppRun app(L"typing-file");
        const std::wstring strFile = app.Path(L"typed.qkv_cal");
        ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strFile));
        ASSERT_TRUE(typeWithoutEnter(app, L"Typed into a file"));
        EXPECT_TRUE(app.Close()) << app.ListBoxes();
        EXPECT_TRUE(FileHolds(strFile, "Typed into a file"));
    }
}

namespace
{
// The second command of a pair: a menu command, or these two, which are no command ids.
enum
{
    kClose = 0,       // WM_CLOSE of the frame
    kEndSession = 1,  // the system asking whether the session may end, then ending it
};

// The box the second command would show first; empty for one that shows none.
std::wstring FirstBoxOf(UINT nCommand)
{
    switch (nCommand)
    {
    case idNew:
        return L"Create new file";
    case idOpen:
        return L"Open file";
    case idSimple:
        return kSampleQuestion;
    case idConfig:
        return L"Calendar data resources";
    }
    return L"";
}

// Posts the message to the frame while a box of the program is up, and waits until the box's loop has taken
// it: a query posted after it writes the dump.
void PostWhileAsking(AppRun& app, UINT message, WPARAM wParam)
{
    DeleteFileW(app.DumpPath().c_str());
    PostMessageW(app.Frame(), message, wParam, 0);
    app.PostQuery(qStatusPaneText, 0);
    EXPECT_TRUE(WaitUntil([&] { return FileExists(app.DumpPath()); })) << "the box's loop took nothing";
}
}   // namespace

// A command that replaces or closes the calendar, arriving while another such command is still asking its
// question (a command posted to the frame, or a close from outside), does not run inside that question, where
// it would free the calendar the question's command goes on with: another replacement is refused, a close
// comes once the running command has ended (and still asks about changes kept only in memory), a second close
// during a close is the same request, and the session may not end meanwhile. A dialog that goes on with the
// calendar (an event's, Save As) holds them back the same way. The program lives on with the calendar the first
// command left, and exits with 0. (A suite of its own: its pairs take as long as the rest of the file, and run
// in shares beside it, half the pairs each.)
static void RunCommandPairs(const std::function<bool(const std::wstring& strCase)>& takes)
{
    const std::wstring strNewName = L"new.qkv_cal";
    auto newFile = [&](AppRun& app) { return app.Path(strNewName); };
    // The first commands, each started and stopped at a question.
    auto newAsksForSamples = [&](AppRun& app, bool bFromStore) -> HWND {
        if (!(bFromStore ? app.StartWithSampleStore(L"Mem", app.Path(L"mine.qkv_cal")) : app.StartWithSampleEvents()))
            return NULL;
        app.PostCommand(idNew);
        return AnswerWithFile(app, L"Create new file", newFile(app)) ? app.WaitForBox(kSampleQuestion) : NULL;
    };
    auto fromSampleEvents = [&](AppRun& app) { return newAsksForSamples(app, false); };
    auto fromStore = [&](AppRun& app) { return newAsksForSamples(app, true); };
    auto openAsksToCreate = [&](AppRun& app) -> HWND {
        if (!app.StartWithSampleEvents() || !ChooseInOpen(app, newFile(app)))
            return NULL;
        return app.WaitForBox(L"The events data file is not exist.");
    };
    auto openAsksForTheStore = [&](AppRun& app) -> HWND {
        if (!app.StartWithSampleEvents() || !app.AddEvent(L"Unsaved edit"))
            return NULL;
        app.PostCommand(idOpen);
        return app.WaitForBox(L"Open file");
    };
    auto sampleAsksForSamples = [&](AppRun& app) -> HWND {
        if (!app.StartWithSampleEvents())
            return NULL;
        app.PostCommand(idSimple);
        return app.WaitForBox(kSampleQuestion);
    };
    auto configurationShown = [&](AppRun& app) -> HWND {
        if (!app.StartWithSampleEvents())
            return NULL;
        app.PostCommand(idConfig);
        return app.WaitForBox(L"Calendar data resources");
    };
    auto startAsks = [&](AppRun& app) -> HWND {
        return app.Start() ? app.WaitForBox(L"Would you like to populate the calendar with sample data?") : NULL;
    };
    auto closeAsksToSave = [&](AppRun& app) -> HWND {
        if (!app.StartWithSampleEvents() || !app.AddEvent(L"Unsaved edit"))
            return NULL;
        PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
        return app.WaitForBox(kSaveChangesQuestion);
    };
    // Not a command that replaces the calendar, but a dialog that goes on with it.
    auto eventDialogShown = [&](AppRun& app) -> HWND {
        if (!app.StartWithSampleEvents())
            return NULL;
        app.PostCommand(32798);
        return app.WaitForBox(L"Appointment and Event Details");
    };
    auto saveAsShown = [&](AppRun& app) -> HWND {
        if (!app.StartWithSampleEvents())
            return NULL;
        app.PostCommand(0xE104);
        return app.WaitForBox(L"Save calendar data as:");
    };
    // How the first commands end.
    auto answer = [](int nID) {
        return [nID](AppRun&, HWND hBox) {
            AppRun::Answer(hBox, nID);
            return WaitUntil([&] { return !IsWindow(hBox) || !IsWindowVisible(hBox); });
        };
    };
    auto createWithoutSamples = [&](AppRun& app, HWND hBox) {
        AppRun::Answer(hBox, IDYES);
        return app.AnswerBox(kSampleQuestion, IDNO);
    };
    auto addTheEvent = [](AppRun& app, HWND hBox) {
        AppRun::SetItemText(hBox, 100, L"Typed meanwhile");
        AppRun::Answer(hBox, IDOK);
        return WaitUntil([&] { return app.HasSubject(L"Typed meanwhile"); });
    };
    // The titles once the first command has ended: the new file's, or the memory calendar's the program began with.
    auto onNew = [&](AppRun& app) { return ProviderTitle(L"Memory Data Provider", newFile(app)); };
    auto asBefore = [](AppRun&) { return ProviderTitle(L"Memory Data Provider", L""); };
    auto onSample = [](AppRun&) { return std::wstring(L"Multiple Schedules sample N1"); };

    const struct
    {
        const wchar_t* lpszCase;
        std::function<HWND(AppRun&)> first;   // starts the program and the first command, up to its box
        UINT nSecond;
        std::function<bool(AppRun&, HWND)> finish;   // the rest of the first command's answers
        bool bAsksToSave;   // a close that follows asks about changes kept in memory
        const wchar_t* lpszKeeps;   // a file that holds the sample events once the program has closed
        std::function<std::wstring(AppRun&)> title;   // once the first command has ended, with the program alive
        LRESULT nEvents, nResources;
    } cases[] = {
        {L"pair-new-open", fromSampleEvents, idOpen, answer(IDYES), false, nullptr, onNew, 8, 1},
        {L"pair-new-simple", fromSampleEvents, idSimple, answer(IDNO), false, nullptr, onNew, 0, 1},
        {L"pair-new-recent", fromStore, idRecentFile1, answer(IDNO), false, nullptr, onNew, 0, 1},
        {L"pair-new-close", fromSampleEvents, kClose, answer(IDYES), false, strNewName.c_str(), nullptr, 0, 1},
        {L"pair-new-session", fromSampleEvents, kEndSession, answer(IDYES), false, nullptr, onNew, 8, 1},
        {L"pair-open-new", openAsksToCreate, idNew, createWithoutSamples, false, nullptr, onNew, 0, 1},
        {L"pair-open-close", openAsksForTheStore, kClose, answer(IDCANCEL), true, nullptr, nullptr, 0, 1},
        {L"pair-simple-extended", sampleAsksForSamples, idExtended, answer(IDNO), false, nullptr, onSample, 0, 2},
        {L"pair-simple-close", sampleAsksForSamples, kClose, answer(IDYES), false, kSimpleFile, nullptr, 0, 1},
        {L"pair-config-open", configurationShown, idOpen, answer(IDCANCEL), false, nullptr, asBefore, 8, 1},
        {L"pair-start-close", startAsks, kClose, answer(IDYES), false, nullptr, nullptr, 0, 1},
        {L"pair-close-new", closeAsksToSave, idNew, answer(IDCANCEL), false, nullptr, asBefore, 9, 1},
        {L"pair-event-close", eventDialogShown, kClose, addTheEvent, true, nullptr, nullptr, 0, 1},
        {L"pair-saveas-open", saveAsShown, idOpen, answer(IDCANCEL), false, nullptr, asBefore, 8, 1},
        {L"pair-close-close", closeAsksToSave, kClose, answer(IDCANCEL), false, nullptr, asBefore, 9, 1},
    };
    for (const auto& c : cases)
    {
        if (!takes(c.lpszCase))
            continue;
        SCOPED_TRACE(Joined({c.lpszCase}));
        // One folder for all (each holds a copy of the program).
        AppRun app(L"command-pairs");
        HWND hBox = c.first(app);
        ASSERT_TRUE(hBox) << app.ListBoxes();
        if (c.nSecond == kEndSession)
        {
            DWORD_PTR dwMayEnd = TRUE;
            ASSERT_TRUE(SendMessageTimeoutW(app.Frame(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 10000, &dwMayEnd));
            EXPECT_FALSE(dwMayEnd);
            // Ended all the same, as a forced end would: nothing is freed under the question.
            SendMessageTimeoutW(app.Frame(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, NULL);
        }
        else
        {
            const LRESULT nRefused = app.RefusedCommands();
            PostWhileAsking(app, c.nSecond == kClose ? WM_CLOSE : WM_COMMAND, c.nSecond);
            // A replacement is refused there and then; a close waits for its turn.
            EXPECT_EQ(nRefused + (c.nSecond == kClose ? 0 : 1), app.RefusedCommands());
        }
        EXPECT_TRUE(app.IsRunning());
        ASSERT_TRUE(IsWindowVisible(hBox)) << "the first command's box went: " << app.ListBoxes();
        EXPECT_TRUE(IsWindowEnabled(hBox)) << "a box came over the first command's: " << app.ListBoxes();
        ASSERT_TRUE(c.finish(app, hBox)) << app.ListBoxes();

        if (!c.title)
        {
            // The close comes now.
            if (c.bAsksToSave)
            {
                EXPECT_TRUE(app.AnswerBox(kSaveChangesQuestion, IDNO));
            }
            ASSERT_TRUE(app.WaitForExit()) << app.ListBoxes();   // and with exit code 0
            if (c.lpszKeeps)
            {
                EXPECT_TRUE(FileHolds(app.Path(c.lpszKeeps), "Event Now + 15 min"));
            }
            continue;
        }
        // Nothing of the second command comes once the first has ended, and the calendar is the one the first
        // left.
        ASSERT_TRUE(app.WaitUntilReady()) << app.BusyText();
        const std::wstring strSecondsBox = FirstBoxOf(c.nSecond);
        if (!strSecondsBox.empty())
        {
            EXPECT_FALSE(app.FindBox(strSecondsBox)) << app.ListBoxes();
        }
        if (c.nSecond == kClose)
        {
            EXPECT_FALSE(app.FindBox(kSaveChangesQuestion)) << "asked again";
        }
        ASSERT_TRUE(app.IsRunning());
        EXPECT_TRUE(TitleStartsWith(app, c.title(app))) << app.Title();
        EXPECT_EQ(1, app.Query(qProviderOpen));
        EXPECT_EQ(c.nEvents, app.Query(qEventCount));
        EXPECT_EQ(c.nResources, app.Query(qResources));
        EXPECT_TRUE(app.AddEvent(L"Afterwards"));
        EXPECT_TRUE(app.Close()) << app.ListBoxes();
    }
}

// The pairs whose first command is New or Open.
static bool IsNewOrOpenPair(const std::wstring& strCase)
{
    return strCase.rfind(L"pair-new-", 0) == 0 || strCase.rfind(L"pair-open-", 0) == 0;
}

TEST(AppCommandPairs, ACommandArrivingDuringANewOrAnOpensQuestionWaits)
{
    RunCommandPairs(IsNewOrOpenPair);
}

TEST(AppCommandPairs, ACommandArrivingDuringASamplesACloseOrADialogsQuestionWaits)
{
    RunCommandPairs([](const std::wstring& strCase) { return !IsNewOrOpenPair(strCase); });
}
