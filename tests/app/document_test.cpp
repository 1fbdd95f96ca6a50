// The document and its provider: creating, opening, saving and closing memory files, databases and the MAPI
// store through the Open command, the data-provider dialog and the command line, and the faults it mends
// (never saving a provider that did not open, asking before making a read-only file writable, reading a
// file as what it is, offering to retry a failed save).
#include "app_harness.h"

#include <test_printer.h>

#include <cstdlib>

using namespace dm_app;

namespace
{
const wchar_t kCreateQuestion[] = L"Would You like to add default test events set?";
const wchar_t kSubject[] = L"Planning \u03a9 \u65e5\u672c";   // outside Latin-1

// The encoding named in a saved file's XML declaration.
std::string DeclaredEncoding(const std::wstring& strPath)
{
    const std::string bytes = dm_test::ReadWholeFile(strPath);
    const size_t nKey = bytes.find("encoding=\"");
    const size_t nEnd = nKey == std::string::npos ? nKey : bytes.find('"', nKey + 10);
    return nEnd == std::string::npos ? std::string() : bytes.substr(nKey + 10, nEnd - nKey - 10);
}

bool IsReadOnly(const std::wstring& strPath)
{
    DWORD dw = GetFileAttributesW(strPath.c_str());
    return dw != INVALID_FILE_ATTRIBUTES && (dw & FILE_ATTRIBUTE_READONLY);
}
}   // namespace

// No sample data and no settings: "Create new file" chooses a memory file (the extension added after the
// question), the file is created with the sample set and named in the registry and the title; the second
// Open of the run asks nothing and shows "Open file", whose providers the arrow keys choose; the document
// is saved at close. The next run opens the file as XML, keeps a subject outside Latin-1, asks before making
// the read-only file writable, lets the user stay when saving at close fails, and saves the file with the
// declaration it was created with.
TEST(AppDocument, MemoryFileCreatedOpenedAndSaved)
{
    std::wstring strFile;
    std::string strCreatedEncoding;
    {
        AppRun app(L"memfile");
        // A quote in the name: the connection strings double it.
        strFile = app.Path(L"o'cal.qkv_cal");
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
        HWND hDlg = app.WaitForBox(L"Create new file");
        ASSERT_TRUE(hDlg);
        for (int nID : {1045, 1052, 1053})
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, nID))) << nID;
        EXPECT_EQ(BST_CHECKED, SendMessageW(GetDlgItem(hDlg, 1045), BM_GETCHECK, 0, 0));
        AppRun::SetItemText(hDlg, 1028, app.Path(L"o'cal"));
        AppRun::Answer(hDlg, IDOK);
        HWND hExtension = app.WaitForBox(L"Would you like to add .qkv_cal extension to your file name?");
        ASSERT_TRUE(hExtension);
        AppRun::Answer(hExtension, IDYES);
        ASSERT_TRUE(app.AnswerBox(kCreateQuestion, IDYES));
        ASSERT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strFile); }))
            << app.Title();
        EXPECT_EQ(8, app.Query(qEventCount));
        EXPECT_EQ(L"Mem", GetRegString(kDPSection, L"UseDP"));
        EXPECT_EQ(strFile, GetRegString(kDPSection, L"DP_Mem_File"));
        EXPECT_NE(std::string::npos, dm_test::ReadWholeFile(strFile).find("<Calendar"));
        EXPECT_EQ(1, app.Query(qRemindersEnabled));

        ASSERT_TRUE(app.AddEvent(kSubject));

        // Reminders are on for a created file: the "Reminders" command shows the reminders window.
        EXPECT_EQ(cmdEnabled, app.CommandState(32799) & cmdEnabled);
        app.Command(32799);
        EXPECT_TRUE(app.WaitForBox(L"Reminders"));

        // The second Open of the run: no question, the "Open file" dialog; Cancel changes nothing.
        app.PostCommand(0xE101);
        HWND hOpen = app.WaitForBox(L"Open file");
        ASSERT_TRUE(hOpen);
        EXPECT_FALSE(app.FindBox(L"populate the calendar"));
        EXPECT_EQ(strFile, WindowText(GetDlgItem(hOpen, 1028)));
        // The providers are chosen with the arrow keys too, each with its own fields.
        auto arrow = [&](int nFrom, UINT uKey) {
            PostMessageW(GetDlgItem(hOpen, nFrom), WM_KEYDOWN, uKey, 1);
            PostMessageW(GetDlgItem(hOpen, nFrom), WM_KEYUP, uKey, 0xC0000001);
        };
        auto chosen = [&](int nRadio, int nField) {
            return WaitUntil([&] {
                return SendMessageW(GetDlgItem(hOpen, nRadio), BM_GETCHECK, 0, 0) == BST_CHECKED &&
                       (!nField || IsWindowEnabled(GetDlgItem(hOpen, nField)));
            }, 5000);
        };
        arrow(1045, VK_DOWN);
        EXPECT_TRUE(chosen(1052, 1029)) << "Down from the memory file chooses the database";
        arrow(1052, VK_DOWN);
        EXPECT_TRUE(chosen(1053, 0));
        arrow(1053, VK_UP);
        arrow(1052, VK_UP);
        EXPECT_TRUE(chosen(1045, 1028));
        AppRun::Answer(hOpen, IDCANCEL);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(hOpen); }));
        EXPECT_EQ(9, app.Query(qEventCount));
        ASSERT_TRUE(app.Close());
        strCreatedEncoding = DeclaredEncoding(strFile);
        EXPECT_EQ("UTF-8", strCreatedEncoding);
    }

    // The next run: the file, read-only now, is offered for opening; No leaves the start-up calendar.
    SetFileAttributesW(strFile.c_str(), FILE_ATTRIBUTE_READONLY);
    AppRun app(L"memfile", true);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
    ASSERT_TRUE(app.AnswerBox(L"is read-only", IDNO));
    EXPECT_TRUE(IsReadOnly(strFile));
    EXPECT_EQ(ProviderTitle(L"Memory Data Provider", L""), app.Title());
    EXPECT_EQ(0, app.Query(qEventCount));

    // Through "Open file" the same file; Yes makes it writable and opens it: the subject outside Latin-1
    // comes back whole.
    app.PostCommand(0xE101);
    ASSERT_TRUE(app.AnswerBox(L"Open file", IDOK));
    // The choice is named in words, as information: the open itself has yet to succeed or fail.
    HWND hChoice = app.WaitForBox(L"Opening the calendar file:");
    ASSERT_TRUE(hChoice) << app.ListBoxes();
    EXPECT_EQ(L"Opening the calendar file:\n" + strFile, AppRun::BoxText(hChoice));
    EXPECT_EQ(L"information", BoxIcon(hChoice));
    AppRun::Answer(hChoice, IDOK);
    ASSERT_TRUE(app.AnswerBox(L"is read-only", IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 9; }));
    EXPECT_FALSE(IsReadOnly(strFile));
    EXPECT_TRUE(app.HasSubject(kSubject));
    EXPECT_EQ(ProviderTitle(L"Memory Data Provider", strFile), app.Title());

    // Saving at close fails while another program holds the file: the box names the provider and its file
    // and offers to try again; Cancel stays, Try Again once the file is free saves and closes. (There is a change
    // to save: an unchanged calendar writes nothing.)
    ASSERT_TRUE(app.AddEvent(L"Added in the second run"));
    HANDLE hHeld = HoldFile(strFile);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    HWND hFailed = app.WaitForBox(L"Memory Data Provider cannot save document");
    ASSERT_TRUE(hFailed) << app.ListBoxes();
    EXPECT_NE(std::wstring::npos, AppRun::BoxText(hFailed).find(strFile));
    AppRun::Answer(hFailed, IDCANCEL);
    // The close has ended, and the program stays.
    EXPECT_TRUE(app.WaitUntilReady()) << app.BusyText();
    EXPECT_TRUE(app.IsRunning());
    PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    hFailed = app.WaitForBox(L"Memory Data Provider cannot save document");
    ASSERT_TRUE(hFailed);
    CloseHandle(hHeld);
    AppRun::Answer(hFailed, IDTRYAGAIN);
    EXPECT_TRUE(app.WaitForExit());
    EXPECT_NE(std::string::npos, dm_test::ReadWholeFile(strFile).find("<Calendar"));
    // Opened and saved again, the file declares what it was created with.
    EXPECT_EQ(strCreatedEncoding, DeclaredEncoding(strFile));
}

// Opening a calendar file and leaving it unchanged writes nothing, at the next Open nor at close: the file
// and its backup (the calendar before the last save) stay as they were.
TEST(AppDocument, AnUnchangedFileAndItsBackupAreNotWritten)
{
    std::wstring strFile;
    {
        AppRun app(L"unchanged");
        strFile = app.Path(L"cal.qkv_cal");
        ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strFile));
        ASSERT_TRUE(app.AddEvent(L"Saved at close"));
        ASSERT_TRUE(app.Close());
    }
    const std::string file = dm_test::ReadWholeFile(strFile), backup = dm_test::ReadWholeFile(strFile + L".bak");
    ASSERT_NE(std::string::npos, file.find("Saved at close"));
    ASSERT_EQ(std::string::npos, backup.find("Saved at close"));

    AppRun app(L"unchanged", true);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 9; }));
    app.PostCommand(0xE101);
    ASSERT_TRUE(app.AnswerBox(L"Open file", IDOK));
    ASSERT_TRUE(app.AnswerBox(L"Opening the calendar file:", IDOK));
    ASSERT_TRUE(WaitUntil([&] {
        return app.Query(qEventCount) == 9 && app.Title() == ProviderTitle(L"Memory Data Provider", strFile);
    }));
    EXPECT_EQ(file, dm_test::ReadWholeFile(strFile));
    EXPECT_EQ(backup, dm_test::ReadWholeFile(strFile + L".bak"));
    ASSERT_TRUE(app.Close());
    EXPECT_EQ(file, dm_test::ReadWholeFile(strFile));
    EXPECT_EQ(backup, dm_test::ReadWholeFile(strFile + L".bak"));
}

// A file that holds bytes but is no calendar is refused, never offered for re-creation, and left as it
// was: the start-up calendar in memory stays, with no file. Then "Open file" with a database that does
// not exist: the database is named, the question to create it, and Yes creates the database without
// another dialog; Save is only for memory files.
TEST(AppDocument, DamagedFileIsKeptAndMissingDatabaseIsCreated)
{
    AppRun app(L"damaged");
    const std::wstring strBad = app.Path(L"bad.qkv_cal"), strDB = app.Path(L"events.mdb");
    const std::string strGarbage = "this is no calendar\x01\x02";
    ASSERT_TRUE(dm_test::WriteWholeFile(strBad, strGarbage));
    SetRegString(kDPSection, L"UseDP", L"mem");
    SetRegString(kDPSection, L"DP_Mem_File", strBad);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
    HWND hDamaged = app.WaitForBox(L"The events data file is corrupted or is not a calendar file:");
    ASSERT_TRUE(hDamaged) << app.ListBoxes();
    EXPECT_EQ(std::wstring::npos, AppRun::BoxText(hDamaged).find(L"recreate"));
    EXPECT_EQ(NULL, GetDlgItem(hDamaged, IDYES));
    AppRun::Answer(hDamaged, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDamaged); }));
    EXPECT_EQ(1, app.Query(qProviderOpen));
    EXPECT_EQ(ProviderTitle(L"Memory Data Provider", L""), app.Title());

    app.PostCommand(0xE101);
    HWND hOpen = app.WaitForBox(L"Open file");
    ASSERT_TRUE(hOpen);
    AppRun::Click(hOpen, 1052);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hOpen, 1028)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hOpen, 1029)));
    AppRun::SetItemText(hOpen, 1029, strDB);
    AppRun::Answer(hOpen, IDOK);
    HWND hChoice = app.WaitForBox(L"Opening the calendar database:\n" + strDB);
    ASSERT_TRUE(hChoice) << app.ListBoxes();
    EXPECT_EQ(L"information", BoxIcon(hChoice));
    AppRun::Answer(hChoice, IDOK);
    ASSERT_TRUE(app.AnswerBox(L"The events data file is not exist.\nWould You like to create it?", IDYES));
    ASSERT_TRUE(app.AnswerBox(kCreateQuestion, IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 8; }));
    EXPECT_EQ(2, app.Query(qProviderType));
    EXPECT_EQ(ProviderTitle(L"Database Data Provider", strDB), app.Title());
    EXPECT_EQ(L"DB", GetRegString(kDPSection, L"UseDP"));
    EXPECT_EQ(0, app.CommandState(0xE103) & cmdEnabled);
    EXPECT_EQ(0, app.CommandState(0xE104) & cmdEnabled);
    ASSERT_TRUE(app.Close());
    EXPECT_EQ(strGarbage, dm_test::ReadWholeFile(strBad));
}

// A calendar named with capitals is made, titled and named under that spelling. A file that holds bytes
// but does not open (a text file, a calendar cut short) is refused with the damage named, never offered
// for re-creation, and left as it was; the calendar shown before stays, with its title, its events, the
// settings that name it and the file its Save As offers. An empty file may be made anew, No being the
// default answer; so is No the default of the question before Save As replaces a file.
TEST(AppDocument, AFileThatDoesNotOpenIsRefusedAndTheCalendarShownStays)
{
    AppRun app(L"refused");
    const std::wstring strGood = app.Path(L"Plan Of Year.qkv_cal");
    ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strGood));
    EXPECT_EQ(L"Plan Of Year.qkv_cal", NameOnDisk(strGood));
    const std::wstring strTitle = ProviderTitle(L"Memory Data Provider", strGood);
    EXPECT_TRUE(WaitUntil([&] { return app.Title() == strTitle; })) << app.Title();
    const std::string good = dm_test::ReadWholeFile(strGood);
    ASSERT_GT(good.size(), 1000u);

    const std::wstring strNotes = app.Path(L"Notes.qkv_cal"), strCut = app.Path(L"Cut Short.qkv_cal"),
                       strEmpty = app.Path(L"Empty.qkv_cal");
    ASSERT_TRUE(dm_test::WriteWholeFile(strNotes, "Shopping: bread, milk\r\n"));
    ASSERT_TRUE(dm_test::WriteWholeFile(strCut, good.substr(0, good.size() / 2)));
    ASSERT_TRUE(dm_test::WriteWholeFile(strEmpty, ""));
    auto open = [&](const std::wstring& strFile) {
        app.PostCommand(0xE101);
        HWND hOpen = app.WaitForBox(L"Open file");
        ASSERT_TRUE(hOpen);
        AppRun::SetItemText(hOpen, 1028, strFile);
        AppRun::Answer(hOpen, IDOK);
        ASSERT_TRUE(app.AnswerBox(L"Opening the calendar file:\n" + strFile, IDOK));
    };
    auto expectTheCalendarStays = [&] {
        EXPECT_EQ(1, app.Query(qProviderOpen));
        EXPECT_EQ(8, app.Query(qEventCount));
        EXPECT_EQ(strTitle, app.Title());
        EXPECT_EQ(strGood, GetRegString(kDPSection, L"DP_Mem_File"));
    };
    for (const std::wstring& strFile : {strNotes, strCut})
    {
        SCOPED_TRACE(std::string(strFile.begin(), strFile.end()));
        const std::string before = dm_test::ReadWholeFile(strFile);
        open(strFile);
        HWND hRefused = app.WaitForBox(L"The events data file is corrupted or is not a calendar file:");
        ASSERT_TRUE(hRefused) << app.ListBoxes();
        // Named as it was given, capitals and all.
        EXPECT_NE(std::wstring::npos, AppRun::BoxText(hRefused).find(L"'" + strFile + L"'")) << app.ListBoxes();
        EXPECT_EQ(NULL, GetDlgItem(hRefused, IDYES));
        AppRun::Answer(hRefused, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hRefused); }));
        expectTheCalendarStays();
        EXPECT_EQ(before, dm_test::ReadWholeFile(strFile));
    }
    open(strEmpty);
    HWND hEmpty = app.WaitForBox(L"The events data file is empty or corrupted");
    ASSERT_TRUE(hEmpty) << app.ListBoxes();
    EXPECT_NE(std::wstring::npos, AppRun::BoxText(hEmpty).find(L"Would You like to recreate it"));
    EXPECT_EQ(IDNO, DefaultButton(hEmpty));
    AppRun::Answer(hEmpty, IDNO);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hEmpty); }));
    expectTheCalendarStays();
    EXPECT_EQ("", dm_test::ReadWholeFile(strEmpty));

    // Save As offers the calendar's own file; another that exists is replaced only after a Yes.
    app.PostCommand(0xE104);
    HWND hSaveAs = app.WaitForBox(L"Save calendar data as:");
    ASSERT_TRUE(hSaveAs);
    EXPECT_EQ(strGood, WindowText(GetDlgItem(hSaveAs, 1028)));
    AppRun::SetItemText(hSaveAs, 1028, strCut);
    AppRun::Answer(hSaveAs, IDOK);
    HWND hOverwrite = app.WaitForBox(L"The spesified file is exist.");
    ASSERT_TRUE(hOverwrite) << app.ListBoxes();
    EXPECT_EQ(IDNO, DefaultButton(hOverwrite));
    AppRun::Answer(hOverwrite, IDNO);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hOverwrite); }));
    AppRun::Answer(hSaveAs, IDCANCEL);
    ASSERT_TRUE(app.Close());
    EXPECT_EQ(good.size() / 2, dm_test::ReadWholeFile(strCut).size());
    EXPECT_EQ(good, dm_test::ReadWholeFile(strGood));
}

// A database named on the command line is read as a database although the settings say "Mem"; the
// sample-data question still comes, and Cancel gives an empty memory calendar.
TEST(AppDocument, CommandLineFileIsReadAsWhatItIs)
{
    std::wstring strDB;
    {
        // A database with the sample set, made through the settings and the "create it?" question.
        AppRun app(L"cmdline");
        strDB = app.Path(L"made.mdb");
        ASSERT_TRUE(app.StartWithSampleStore(L"DB", strDB));
        ASSERT_TRUE(app.Close());
    }
    AppRun app(L"cmdline", true);
    SetRegString(kDPSection, L"UseDP", L"Mem");
    ASSERT_TRUE(app.Start(L"\"" + strDB + L"\""));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qProviderType) == 2; })) << app.ListBoxes();
    EXPECT_EQ(8, app.Query(qEventCount));
    // The title follows once the open is through: the provider is there a moment before.
    const std::wstring strTitle = ProviderTitle(L"Database Data Provider", strDB);
    WaitUntil([&] { return app.Title() == strTitle; });
    EXPECT_EQ(strTitle, app.Title());
    ASSERT_TRUE(app.AnswerStartQuestion(IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qProviderType) == 1; }));
    EXPECT_EQ(0, app.Query(qEventCount));
    ASSERT_TRUE(app.Close());
}

// The title names the file as the file system spells it, as the recent-file list does, whatever letters the
// path was given in (a lower-case drive here) and though the provider reports it in lower case.
TEST(AppDocument, TitleSpellsTheFileAsTheFileSystemDoes)
{
    std::wstring strFile;
    {
        AppRun app(L"spelling");
        const std::wstring strMade = app.Path(L"plan.qkv_cal");
        ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strMade));
        ASSERT_TRUE(app.Close());
        // Named here, so its spelling on disk is known.
        strFile = app.Path(L"Plan Of Year.qkv_cal");
        ASSERT_TRUE(MoveFileW(strMade.c_str(), strFile.c_str()));
    }
    const std::wstring strGiven = Lower(strFile);
    ASSERT_NE(strGiven[0], strFile[0]) << "the path starts with an upper-case drive";
    AppRun app(L"spelling", true);
    ASSERT_TRUE(app.Start(L"\"" + strGiven + L"\""));
    const std::wstring strTitle = ProviderTitle(L"Memory Data Provider", strFile);
    EXPECT_TRUE(WaitUntil([&] { return app.Title() == strTitle; })) << app.Title();
    ASSERT_TRUE(app.AnswerStartQuestion(IDCANCEL));
    ASSERT_TRUE(app.Close());
    EXPECT_EQ(strFile, GetRegString(L"Recent File List", L"File1"));
}

// Opening a file fills the calendar for what the view's update shows (the work week it passes through, the
// month view and the options bar's month settings), not once more before that; its reminders come afterwards.
TEST(AppDocument, OpenFillsTheCalendarForTheViewsUpdateAndRemindsAfterwards)
{
    {
        // A file with the sample set, made through the settings and the "create it?" question; the next start
        // opens it.
        AppRun maker(L"openfills");
        ASSERT_TRUE(maker.StartWithSampleStore(L"Mem", maker.Path(L"fills.qkv_cal")));
        ASSERT_TRUE(maker.Close());
    }
    AppRun app(L"openfills", true);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.WaitForBox(L"Would you like to populate the calendar with sample data?"));
    app.Query(qPopulateCount);
    ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qOpenToPaint) >= 0; }));
    EXPECT_EQ(8, app.Query(qEventCount));
    EXPECT_EQ(3, app.Query(qViewType));
    EXPECT_EQ(3, app.Query(qPopulateCount));
    // The file's due reminders come up by themselves, read once the calendar shows.
    EXPECT_EQ(1, app.Query(qRemindersEnabled));
    HWND hReminders = app.WaitForBox(L"Reminder", 10000);
    EXPECT_TRUE(hReminders);
    if (hReminders)
        AppRun::Answer(hReminders, IDCANCEL);
    ASSERT_TRUE(app.Close());
}

// Every calendar the program shows reminds, the sample kept only in memory too: the Reminders command is
// offered and the sample's due reminders come up by themselves.
TEST(AppDocument, TheSampleCalendarReminds)
{
    AppRun app(L"samplereminds");
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 8; }));
    EXPECT_EQ(1, app.Query(qRemindersEnabled));
    EXPECT_EQ(cmdEnabled, app.CommandState(32799) & cmdEnabled);
    // Event 1 (now, ten minutes ahead) and the multi-day event begun two days ago.
    HWND hReminders = app.WaitForBox(L"2 Reminders", 10000);
    ASSERT_TRUE(hReminders) << app.ListBoxes();
    AppRun::Answer(hReminders, IDCANCEL);
    ASSERT_TRUE(app.Close());
}

// The rows of the first-Open table that need a run each.
TEST(AppDocument, FirstOpenTable)
{
    {
        // Another text in "UseDP": nothing further, the start-up calendar stays.
        AppRun app(L"table");
        SetRegString(kDPSection, L"UseDP", L"Paper");
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
        EXPECT_FALSE(app.WaitForBox(L"", 1500));
        EXPECT_EQ(ProviderTitle(L"Memory Data Provider", L""), app.Title());

        // New asks for the store ("Create new file"); an existing file is replaced only after the overwrite
        // question (No keeps the dialog open), and the old file is gone only once the new one exists.
        const std::wstring strOld = app.Path(L"old.qkv_cal");
        ASSERT_TRUE(dm_test::WriteWholeFile(strOld, "old contents"));
        app.PostCommand(0xE100);
        HWND hDlg = app.WaitForBox(L"Create new file");
        ASSERT_TRUE(hDlg);
        AppRun::SetItemText(hDlg, 1028, strOld);
        AppRun::Answer(hDlg, IDOK);
        ASSERT_TRUE(app.AnswerBox(L"The spesified file is exist.\n Wold You like to overwrite it?", IDNO));
        EXPECT_TRUE(IsWindowVisible(hDlg));
        AppRun::Answer(hDlg, IDOK);
        ASSERT_TRUE(app.AnswerBox(L"The spesified file is exist.", IDYES));
        ASSERT_TRUE(app.AnswerBox(kCreateQuestion, IDNO));
        ASSERT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strOld); }));
        EXPECT_NE(std::string::npos, dm_test::ReadWholeFile(strOld).find("<Calendar"));
        WIN32_FIND_DATAW fd;
        HANDLE hFind = FindFirstFileW(app.Path(L"*.old").c_str(), &fd);
        EXPECT_EQ(INVALID_HANDLE_VALUE, hFind) << "a file set aside stayed";
        if (hFind != INVALID_HANDLE_VALUE)
            FindClose(hFind);
        ASSERT_TRUE(app.Close());
    }
    {
        // The file named is a folder: it counts as missing; No to creating it shows "Open file". A "Styles"
        // folder with the silver and black libraries adds their themes; a library that does not load leaves
        // the built-in style, one that loads gives its colours.
        AppRun app(L"table");
        CreateDirectoryW(app.Path(L"folder.qkv_cal").c_str(), NULL);
        app.CopyStyles();
        ASSERT_TRUE(dm_test::WriteWholeFile(app.Path(L"Styles\\Office2007Silver.dll"), "not a library"));
        SetRegString(kDPSection, L"UseDP", L"MEM");
        SetRegString(kDPSection, L"DP_Mem_File", app.Path(L"folder.qkv_cal"));
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
        ASSERT_TRUE(app.AnswerBox(L"The events data file is not exist.", IDNO));
        ASSERT_TRUE(app.AnswerBox(L"Open file", IDCANCEL));
        EXPECT_EQ(6, app.Query(qThemeItemCount));
        const std::vector<std::wstring> items = app.ThemeComboItems();
        ASSERT_EQ(6u, items.size());
        EXPECT_EQ(L"Office 2007 (Silver)|104", items[4]);
        EXPECT_EQ(L"Office 2007 (Black)|105", items[5]);
        const LRESULT clrBlue = app.Query(qStyleColor);
        EXPECT_EQ(RGB(191, 219, 255), clrBlue);
        ASSERT_TRUE(app.ChooseTheme(4));
        EXPECT_TRUE(WaitUntil([&] { return app.Query(qThemeData) == 104; }));
        EXPECT_EQ(3, app.Query(qTheme));
        EXPECT_EQ(clrBlue, app.Query(qStyleColor));
        // Black: the blue face turns a grey no lighter than the blue was, and the frame skin stays.
        ASSERT_TRUE(app.ChooseTheme(5));
        EXPECT_TRUE(WaitUntil([&] { return app.Query(qThemeData) == 105; }));
        const COLORREF clrBlack = (COLORREF)app.Query(qStyleColor);
        EXPECT_LT(std::abs((int)GetRValue(clrBlack) - (int)GetBValue(clrBlack)), 16) << std::hex << clrBlack;
        EXPECT_LT((int)GetBValue(clrBlack), 255);
        EXPECT_EQ(1, app.Query(qFrameSkin));
        // Back to the built-in blue.
        ASSERT_TRUE(app.ChooseTheme(3));
        EXPECT_TRUE(WaitUntil([&] { return app.Query(qThemeData) == 3; }));
        EXPECT_EQ(clrBlue, app.Query(qStyleColor));
        ASSERT_TRUE(app.Close());
    }
    {
        // "MAPI": "Create new file" first (MAPI preset); OK creates the MAPI store without the sample question.
        AppRun app(L"table");
        SetRegString(kDPSection, L"UseDP", L"mapi");
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
        HWND hDlg = app.WaitForBox(L"Create new file");
        ASSERT_TRUE(hDlg);
        EXPECT_EQ(BST_CHECKED, SendMessageW(GetDlgItem(hDlg, 1053), BM_GETCHECK, 0, 0));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, 1028)));
        AppRun::Answer(hDlg, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return app.Query(qProviderType) == 3 && app.Query(qProviderOpen) == 1; }));
        EXPECT_FALSE(app.FindBox(kCreateQuestion));
        EXPECT_EQ(L"MAPI", GetRegString(kDPSection, L"UseDP"));
        // A new store's string names no data source, which is then the whole string; an opened one names
        // its personal-folders file.
        EXPECT_EQ(ProviderTitle(L"MAPI Data Provider", L"Provider=MAPI;"), app.Title());
        app.PostQuery(qOpenDocument);
        const std::wstring strOpened = ProviderTitle(L"MAPI Data Provider", L"\\\\calendar-server\\Shared\\Calendar.pst");
        EXPECT_TRUE(WaitUntil([&] { return app.Title() == strOpened; })) << app.Title() << " " << app.ListBoxes();
        EXPECT_EQ(1, app.Query(qProviderOpen));
        ASSERT_TRUE(app.Close());
    }
}

// Stores that cannot be made: a file that another program holds stays as it was, and a MAPI store without
// the store library; each time the user is told, the calendar falls back to an empty memory provider and
// nothing is written at close.
TEST(AppDocument, FailedCreateKeepsTheOldFileAndFallsBack)
{
    AppRun app(L"failedcreate");
    // Without the store library beside the program no MAPI store opens.
    DeleteFileW(app.Path(L"mapi32.dll").c_str());
    const std::wstring strHeld = app.Path(L"held.qkv_cal");
    const std::string strOld = "<Calendar>old contents</Calendar>";
    ASSERT_TRUE(dm_test::WriteWholeFile(strHeld, strOld));
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 8; }));

    struct Case
    {
        int nRadio;                  // the provider chosen in "Create new file"
        const wchar_t* lpszFile;     // typed into the memory file's box, or none
        const wchar_t* lpszMessage;  // what the user is told
    };
    const Case cases[] = {
        {1045, L"held.qkv_cal", L"Memory Data Provider cannot create file: \n"},
        {1053, NULL, L"Cannot open MAPI provider."},
    };
    HANDLE hHeld = HoldFile(strHeld);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nRadio);
        app.PostCommand(0xE100);
        HWND hDlg = app.WaitForBox(L"Create new file");
        ASSERT_TRUE(hDlg);
        AppRun::Click(hDlg, c.nRadio);
        if (c.lpszFile)
            AppRun::SetItemText(hDlg, 1028, app.Path(c.lpszFile));
        AppRun::Answer(hDlg, IDOK);
        if (c.lpszFile)
        {
            ASSERT_TRUE(app.AnswerBox(L"The spesified file is exist.", IDYES));
        }
        HWND hFailed = app.WaitForBox(c.lpszMessage);
        ASSERT_TRUE(hFailed) << app.ListBoxes();
        if (c.lpszFile)
        {
            EXPECT_NE(std::wstring::npos, AppRun::BoxText(hFailed).find(strHeld));
            EXPECT_NE(std::wstring::npos, AppRun::BoxText(hFailed).find(L"Probably MDAC is not installed."));
        }
        AppRun::Answer(hFailed, IDOK);
        // The failed provider has no events either: wait for the fallback itself.
        ASSERT_TRUE(WaitUntil([&] {
            return app.Query(qProviderType) == 1 && app.Query(qProviderOpen) == 1 && app.Query(qEventCount) == 0;
        })) << app.Query(qProviderType);
        EXPECT_EQ(ProviderTitle(L"Memory Data Provider", L""), app.Title());
    }
    CloseHandle(hHeld);
    EXPECT_TRUE(app.Close());
    EXPECT_EQ(strOld, dm_test::ReadWholeFile(strHeld));
}

// A calendar kept only in memory: untouched, it goes without a question; changed, closing asks whether to save
// it, Cancel stays and Yes saves it through Save As before the program ends.
TEST(AppDocument, ChangesOfAMemoryCalendarAreOfferedForSaving)
{
    AppRun app(L"unsaved");
    ASSERT_TRUE(app.StartWithSampleEvents());
    app.PostCommand(0xE100);   // New: straight to its dialog
    HWND hNew = app.WaitForBox(L"Create new file");
    ASSERT_TRUE(hNew) << app.ListBoxes();
    EXPECT_FALSE(app.FindBox(kSaveChangesQuestion));
    AppRun::Answer(hNew, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hNew) || !IsWindowVisible(hNew); }));

    ASSERT_TRUE(app.AddEvent(L"Kept \u00e9v\u00e9nement"));
    PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.AnswerBox(kSaveChangesQuestion, IDCANCEL));
    EXPECT_TRUE(app.IsRunning());
    EXPECT_EQ(9, app.Query(qEventCount));

    const std::wstring strFile = app.Path(L"kept.qkv_cal");
    PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.AnswerBox(kSaveChangesQuestion, IDYES));
    HWND hSave = app.WaitForBox(L"Save calendar data as:");
    ASSERT_TRUE(hSave) << app.ListBoxes();
    AppRun::SetItemText(hSave, 1028, strFile);
    AppRun::Answer(hSave, IDOK);
    EXPECT_TRUE(app.WaitForExit());
    EXPECT_NE(std::string::npos, dm_test::ReadWholeFile(strFile).find("Kept"));
}

// Save As names the file in the settings only once it is written (DS-28): into a folder that does not exist
// it fails and the settings still name the calendar's file; a new file then holds the events and is named,
// and the file opened before keeps its contents.
TEST(AppDocument, SaveAsRecordsOnlyAWrittenFile)
{
    AppRun app(L"saveas");
    const std::wstring strOld = app.Path(L"old.qkv_cal"), strNew = app.Path(L"new.qkv_cal");
    ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strOld));
    const std::string strOldContents = dm_test::ReadWholeFile(strOld);
    for (const std::wstring& strTarget : {app.Path(L"missing\\new.qkv_cal"), strNew})
    {
        const bool bWritten = strTarget == strNew;
        SCOPED_TRACE(bWritten);
        app.PostCommand(0xE104);
        HWND hSave = app.WaitForBox(L"Save calendar data as:");
        ASSERT_TRUE(hSave) << app.ListBoxes();
        AppRun::SetItemText(hSave, 1028, strTarget);
        AppRun::Answer(hSave, IDOK);
        if (bWritten)
            ASSERT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strNew); }));
        else
            ASSERT_TRUE(app.AnswerBox(L"Memory Data Provider cannot create file", IDOK));
        EXPECT_EQ(bWritten ? strNew : strOld, GetRegString(kDPSection, L"DP_Mem_File"));
    }
    EXPECT_NE(std::string::npos, dm_test::ReadWholeFile(strNew).find("Yesterday Event"));
    ASSERT_TRUE(app.Close());
    EXPECT_EQ(strOldContents, dm_test::ReadWholeFile(strOld));
}

// A file opened from the recent-file list is the store the next start opens, whatever kind it is: a memory
// file made first, then a database through "Open file" (named in words, as information), then the memory file
// again from the list. Reminders switched off there are off again when the next start opens the file.
TEST(AppDocument, RecentFileIsTheStoreOfTheNextStart)
{
    std::wstring strFile, strDB;
    {
        AppRun app(L"recent");
        strFile = app.Path(L"first.qkv_cal");
        strDB = app.Path(L"second.mdb");
        ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strFile));
        app.PostCommand(0xE101);
        HWND hOpen = app.WaitForBox(L"Open file");
        ASSERT_TRUE(hOpen) << app.ListBoxes();
        AppRun::Click(hOpen, 1052);
        AppRun::SetItemText(hOpen, 1029, strDB);
        AppRun::Answer(hOpen, IDOK);
        ASSERT_TRUE(app.AnswerBox(L"Opening the calendar database:\n" + strDB, IDOK));
        ASSERT_TRUE(app.AnswerBox(L"The events data file is not exist.", IDYES));
        ASSERT_TRUE(app.AnswerBox(kCreateQuestion, IDNO));
        ASSERT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Database Data Provider", strDB); }));
        EXPECT_EQ(L"DB", GetRegString(kDPSection, L"UseDP"));

        // The list's second entry is the memory file.
        app.PostCommand(0xE111);
        ASSERT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strFile); }))
            << app.Title() << " " << app.ListBoxes();
        EXPECT_EQ(8, app.Query(qEventCount));
        EXPECT_EQ(L"Mem", GetRegString(kDPSection, L"UseDP"));
        EXPECT_EQ(Lower(strFile), Lower(GetRegString(kDPSection, L"DP_Mem_File")));
        EXPECT_EQ(Lower(strDB), Lower(GetRegString(kDPSection, L"DP_DB_File")));

        // Reminders off through the advanced options (box 1062).
        EXPECT_EQ(1, app.Query(qRemindersEnabled));
        app.PostCommand(1024);
        HWND hAdvanced = app.WaitForBox(L"Advanced Calendar Control options");
        ASSERT_TRUE(hAdvanced) << app.ListBoxes();
        HWND hReminders = GetDlgItem(hAdvanced, 1062);
        SendMessageTimeoutW(hReminders, BM_SETCHECK, BST_UNCHECKED, 0, SMTO_NORMAL, 5000, NULL);
        SendMessageTimeoutW(hAdvanced, WM_COMMAND, MAKEWPARAM(1062, BN_CLICKED), (LPARAM)hReminders, SMTO_NORMAL,
                            5000, NULL);
        AppRun::Answer(hAdvanced, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAdvanced); }));
        EXPECT_EQ(0, app.Query(qRemindersEnabled));
        ASSERT_TRUE(app.Close());
        EXPECT_EQ(0u, GetRegDword(L"Options", L"RemindersEnabled", 7));
    }
    AppRun app(L"recent", true);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
    EXPECT_TRUE(WaitUntil([&] { return app.Title() == ProviderTitle(L"Memory Data Provider", strFile); }))
        << app.Title();
    EXPECT_EQ(0, app.Query(qRemindersEnabled));
    ASSERT_TRUE(app.Close());
}

// A subject still being typed in place, without Enter, is part of the calendar the user sees: File > Save, the
// tool bar's save button and File > Save As store it first, as Enter would, so the file written holds it and
// the editor is closed.
TEST(AppDocument, SaveStoresASubjectStillBeingTyped)
{
    // A new file without the sample events: no reminder comes up to take the focus from the editor.
    AppRun app(L"savetyping");
    SetRegString(kDPSection, L"UseDP", L"Mem");
    SetRegString(kDPSection, L"DP_Mem_File", app.Path(L"typed.qkv_cal"));
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
    ASSERT_TRUE(app.AnswerBox(L"The events data file is not exist.", IDYES));
    ASSERT_TRUE(app.AnswerBox(kCreateQuestion, IDNO));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qProviderOpen) == 1; }));
    app.Command(32771);   // the day view
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qViewType) == 0; }));
    const LRESULT lButton = app.Query(qToolBarButton, 0xE103);
    ASSERT_NE(-1, lButton);
    const std::vector<std::wstring> bar = app.DumpLines();
    ASSERT_FALSE(bar.empty());
    const HWND hBar = (HWND)(UINT_PTR)_wcstoui64(bar[0].c_str(), NULL, 10);

    enum How
    {
        menuSave,
        toolBarSave,
        menuSaveAs
    };
    const struct
    {
        const char* pszWhat;
        How how;
        const wchar_t* lpszSubject;
        const wchar_t* lpszFile;
    } kCases[] = {
        {"File > Save", menuSave, L"Pending subject", L"typed.qkv_cal"},
        {"the tool bar's save button", toolBarSave, L"Pending on the button", L"typed.qkv_cal"},
        {"File > Save As", menuSaveAs, L"Pending in another file", L"other.qkv_cal"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        POINT ptFree;
        ASSERT_TRUE(FindFreePoint(app, &ptFree));
        HWND hEditor = StartTypingAt(app, ptFree, c.lpszSubject[0]);
        ASSERT_TRUE(hEditor);
        for (const wchar_t* p = c.lpszSubject + 1; *p; p++)
            PostMessageW(hEditor, WM_CHAR, *p, 0);
        ASSERT_TRUE(WaitUntil([&] { return WindowText(hEditor) == c.lpszSubject; }));

        const std::wstring strFile = app.Path(c.lpszFile);
        switch (c.how)
        {
        case menuSave:
            app.PostCommand(0xE103);
            break;
        case toolBarSave:
            for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
                PostMessageW(hBar, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, (LPARAM)lButton);
            break;
        case menuSaveAs:
        {
            app.PostCommand(0xE104);
            HWND hSave = app.WaitForBox(L"Save calendar data as:");
            ASSERT_TRUE(hSave) << app.ListBoxes();
            AppRun::SetItemText(hSave, 1028, strFile);
            AppRun::Answer(hSave, IDOK);
            break;
        }
        }
        const std::string strSubject(c.lpszSubject, c.lpszSubject + wcslen(c.lpszSubject));
        EXPECT_TRUE(WaitUntil([&] { return dm_test::ReadWholeFile(strFile).find(strSubject) != std::string::npos; }))
            << app.ListBoxes();
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(hEditor) || !IsWindowVisible(hEditor); }));
        EXPECT_TRUE(app.HasSubject(c.lpszSubject));
    }
    ASSERT_TRUE(app.Close()) << app.ListBoxes();
}
