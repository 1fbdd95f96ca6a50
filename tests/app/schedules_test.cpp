// The multiple-schedules samples, each run twice: the simple one (two people of one memory file, the
// second eight hours ahead) and the extended one (a resources manager with four schedules shown as three
// resources), and what a second run keeps; then the configuration dialog on that manager: its edge cases,
// Cancel putting back what it changed, and OK installing the enabled resources.
#include "app_harness.h"

#include <algorithm>
#include <utility>

using namespace dm_app;

namespace
{
enum
{
    idExtended = 32800, idSimple = 32801, idConfig = 32802,
    // the configuration dialog
    idProviders = 1132, idAddProvider = 1133, idChangeProvider = 1134, idRemoveProvider = 1135, idResources = 1136,
    idAddResource = 1137, idRemoveResource = 1138, idUp = 1143, idDown = 1145, idName = 1028, idProvider = 1139, idShowAll = 1056,
    idSchedules = 1140, idScheduleName = 1029, idAddSchedule = 1141, idRemoveSchedule = 1142,
    idChangeSchedule = 1144,
    // the data-provider dialog
    idUseMemory = 1045, idMemoryFile = 1028,
};

// The dialog's lists and fields as the program reports them.
std::wstring DialogState(AppRun& app)
{
    if (app.Query(qResourcesDialog) < 0)
        return L"<no dialog>";
    return FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
}

// The part of the state from the line that starts with strFrom up to the next line that starts with strTo.
std::wstring Part(const std::wstring& strState, const std::wstring& strFrom, const std::wstring& strTo)
{
    size_t nStart = strState.find(L"\n" + strFrom);
    nStart = nStart == std::wstring::npos ? (strState.rfind(strFrom, 0) == 0 ? 0 : std::wstring::npos) : nStart + 1;
    if (nStart == std::wstring::npos)
        return L"<missing " + strFrom + L">";
    size_t nEnd = strTo.empty() ? std::wstring::npos : strState.find(L"\n" + strTo, nStart);
    return strState.substr(nStart, nEnd == std::wstring::npos ? std::wstring::npos : nEnd + 1 - nStart);
}

void SelectListItem(HWND hDlg, int nID, int nIndex, UINT nNotify)
{
    HWND hList = GetDlgItem(hDlg, nID);
    SendMessageTimeoutW(hList, LB_SETCURSEL, nIndex, 0, SMTO_NORMAL, 5000, NULL);
    SendMessageTimeoutW(hDlg, WM_COMMAND, MAKEWPARAM(nID, nNotify), (LPARAM)hList, SMTO_NORMAL, 5000, NULL);
}

// A click on the check box of a check list's item.
void ClickCheck(HWND hDlg, int nID, int nIndex)
{
    HWND hList = GetDlgItem(hDlg, nID);
    DWORD_PTR dwHeight = 0;
    SendMessageTimeoutW(hList, LB_GETITEMHEIGHT, 0, 0, SMTO_NORMAL, 5000, &dwHeight);
    LPARAM pt = MAKELPARAM(7, (int)dwHeight * nIndex + (int)dwHeight / 2);
    SendMessageTimeoutW(hList, WM_LBUTTONDOWN, MK_LBUTTON, pt, SMTO_NORMAL, 5000, NULL);
    SendMessageTimeoutW(hList, WM_LBUTTONUP, 0, pt, SMTO_NORMAL, 5000, NULL);
}

void SetCheckBox(HWND hDlg, int nID, bool bChecked)
{
    SendMessageTimeoutW(GetDlgItem(hDlg, nID), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0, SMTO_NORMAL,
                        5000, NULL);
    SendMessageTimeoutW(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, nID), SMTO_NORMAL,
                        5000, NULL);
}

void Press(HWND hDlg, int nID)
{
    SendMessageTimeoutW(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, nID), SMTO_NORMAL,
                        5000, NULL);
}

void SelectComboItem(HWND hDlg, int nID, int nIndex)
{
    HWND hCombo = GetDlgItem(hDlg, nID);
    SendMessageTimeoutW(hCombo, CB_SETCURSEL, nIndex, 0, SMTO_NORMAL, 5000, NULL);
    SendMessageTimeoutW(hDlg, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), (LPARAM)hCombo, SMTO_NORMAL, 5000, NULL);
}

// Focuses the first or the last provider, as the keys would.
void FocusProvider(HWND hDlg, bool bLast)
{
    SendMessageTimeoutW(GetDlgItem(hDlg, idProviders), WM_KEYDOWN, bLast ? VK_END : VK_HOME, 0, SMTO_NORMAL, 5000,
                        NULL);
}

// A dialog button that opens the data-provider dialog (posted: it runs modally), which is pointed at a
// memory file and answered.
bool ChooseMemoryFile(AppRun& app, HWND hDlg, int nButton, const std::wstring& strFile, int nAnswer)
{
    AppRun::Answer(hDlg, nButton);
    HWND hOptions = app.WaitForBox(L"Select data provider and data file");
    EXPECT_TRUE(hOptions) << app.ListBoxes();
    if (!hOptions)
        return false;
    AppRun::Click(hOptions, idUseMemory);
    AppRun::SetItemText(hOptions, idMemoryFile, strFile);
    AppRun::Answer(hOptions, nAnswer);
    return WaitUntil([&] { return !IsWindow(hOptions); });
}

bool FileHolds(const std::wstring& strPath, const std::string& strText)
{
    return dm_test::ReadWholeFile(strPath).find(strText) != std::string::npos;
}

std::wstring Resources(AppRun& app)
{
    if (app.Query(qResources) < 0)
        return L"<none>";
    return FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
}
}   // namespace

TEST(AppSchedules, SimpleAndExtendedSamplesTwice)
{
    AppRun app(L"schedules");
    ASSERT_TRUE(app.StartEmpty());
    EXPECT_EQ(-1, app.Query(qManagerCounts));

    // Simple: the file beside the program gets two schedules and the sample set for each.
    app.PostCommand(idSimple);
    ASSERT_TRUE(app.AnswerBox(L"Would You like to add default test events set?", IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 16; })) << app.ListBoxes();
    EXPECT_EQ(L"Multiple Schedules sample N1 - Quorvane Calendar Sample", app.Title());
    EXPECT_EQ(L"Harriet|1\nOswin (TimeZone: +8)|2\n", Resources(app));
    EXPECT_TRUE(FileExists(app.Path(L"CalendarMultipleSchedulesSample.qkv_cal")));
    // The second person's events are eight hours later, the lunch series' time of day too.
    bool bShifted = false, bLunchShifted = false;
    for (const std::wstring& strLine : app.DumpEvents())
    {
        bShifted = bShifted || strLine.rfind(L"Event &Now [Tentative]|New Location|2026-03-11 18:00|", 0) == 0;
        bLunchShifted = bLunchShifted || (strLine.rfind(L"Recurrence event - lunch|", 0) == 0 &&
                                          strLine.find(L"|1899-12-30 21:08|90|") != std::wstring::npos);
    }
    EXPECT_TRUE(bShifted);
    EXPECT_TRUE(bLunchShifted);

    // Again: the schedules are found in the file; the file's events go only after a second Yes.
    app.PostCommand(idSimple);
    ASSERT_TRUE(app.AnswerBox(L"Would You like to add default test events set?", IDYES));
    ASSERT_TRUE(app.AnswerBox(L"Would You like to replace them", IDNO));
    EXPECT_EQ(L"Harriet|1\nOswin (TimeZone: +8)|2\n", Resources(app));
    EXPECT_EQ(16, app.Query(qEventCount));

    // Extended, twice: one provider and three resources, "Rooms" showing two schedules.
    for (int nRun = 0; nRun < 2; nRun++)
    {
        app.Command(idExtended);
        EXPECT_EQ(103, app.Query(qManagerCounts)) << nRun;
        EXPECT_EQ(L"Harriet|1\nMaelle|2\nRooms|3,4\n", Resources(app)) << nRun;
        EXPECT_EQ(L"Multiple Schedules sample N2 - Quorvane Calendar Sample", app.Title());
    }
    EXPECT_TRUE(FileExists(app.Path(L"CalendarMultipleSchedulesSample.xml")));

    // The configuration works on the manager the sample made; nothing selected: the fields are disabled.
    const std::wstring strExt = app.Path(L"CalendarMultipleSchedulesExt.qkv_cal");
    app.PostCommand(idConfig);
    HWND hDlg = app.WaitForBox(L"Calendar data resources");
    ASSERT_TRUE(hDlg) << app.ListBoxes();
    EXPECT_EQ(L"providers\n0|XML/Bin|" + strExt + L"|0\nresources\nHarriet|1|0\nMaelle|1|0\nRooms|1|0\n"
              L"name||0\nauto|0|0\nprovider|-1\nshowall|0\nschedules\n",
              DialogState(app));
    // The first resource: named after its one schedule, the name not editable.
    SelectListItem(hDlg, idResources, 0, LBN_SELCHANGE);
    EXPECT_EQ(L"name|Harriet|0\nauto|1|1\nprovider|0\nshowall|0\nschedules\nHarriet|1|1\nMaelle|0|2\n"
              L"Conference Room N1|0|3\nConference Room N2|0|4\n",
              Part(DialogState(app), L"name|", L""));
    // A second schedule: no automatic name, the last name stays and can be edited.
    ClickCheck(hDlg, idSchedules, 1);
    EXPECT_EQ(L"name|Harriet|1\nauto|0|0\n", Part(DialogState(app), L"name|", L"provider|"));
    // Back to one schedule (the other one): the name was automatic, so it follows again.
    ClickCheck(hDlg, idSchedules, 0);
    std::wstring strState = DialogState(app);
    EXPECT_EQ(L"resources\nMaelle|1|1\nMaelle|1|0\nRooms|1|0\nname|Maelle|0\nauto|1|1\n",
              Part(strState, L"resources", L"provider|"));
    EXPECT_EQ(L"schedules\nHarriet|0|1\nMaelle|1|2\nConference Room N1|0|3\nConference Room N2|0|4\n",
              Part(strState, L"schedules", L""));
    // "Show All" clears every schedule and keeps them clear.
    SetCheckBox(hDlg, idShowAll, true);
    ClickCheck(hDlg, idSchedules, 2);
    EXPECT_EQ(L"auto|0|0\nprovider|0\nshowall|1\nschedules\nHarriet|0|1\nMaelle|0|2\nConference Room N1|0|3\n"
              L"Conference Room N2|0|4\n",
              Part(DialogState(app), L"auto|", L""));
    // A typed name stays when one schedule is chosen afterwards.
    SetCheckBox(hDlg, idShowAll, false);
    AppRun::SetItemText(hDlg, idName, L"Guests");
    ClickCheck(hDlg, idSchedules, 3);
    EXPECT_EQ(L"resources\nGuests|1|1\nMaelle|1|0\nRooms|1|0\nname|Guests|1\nauto|0|1\n",
              Part(DialogState(app), L"resources", L"provider|"));
    // Up on the first and down on the last do nothing; up on the last moves it.
    Press(hDlg, idUp);
    SelectListItem(hDlg, idResources, 2, LBN_SELCHANGE);
    Press(hDlg, idDown);
    EXPECT_EQ(L"resources\nGuests|1|0\nMaelle|1|0\nRooms|1|1\n", Part(DialogState(app), L"resources", L"name|"));
    Press(hDlg, idUp);
    EXPECT_EQ(L"resources\nGuests|1|0\nRooms|1|1\nMaelle|1|0\n", Part(DialogState(app), L"resources", L"name|"));
    // A new schedule in the provider, selected and named in the field.
    AppRun::SetItemText(hDlg, idScheduleName, L"Visitors");
    Press(hDlg, idAddSchedule);
    EXPECT_EQ(L"Conference Room N2|1|4\nVisitors|0|5\n", Part(DialogState(app), L"Conference Room N2|", L""));
    EXPECT_EQ(L"Visitors", WindowText(GetDlgItem(hDlg, idScheduleName)));
    // Cancel puts the schedules, names, order and bindings back, and the calendar shows them again.
    AppRun::Answer(hDlg, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
    EXPECT_EQ(103, app.Query(qManagerCounts));
    EXPECT_EQ(L"Harriet|1\nMaelle|2\nRooms|3,4\n", Resources(app));

    // Removing a provider writes its edits first; the resource then has no provider chosen. Cancel brings
    // the provider back, and its file loses the schedule the dialog added.
    app.PostCommand(idConfig);
    hDlg = app.WaitForBox(L"Calendar data resources");
    ASSERT_TRUE(hDlg);
    SelectListItem(hDlg, idResources, 0, LBN_SELCHANGE);
    EXPECT_EQ(L"Conference Room N2|0|4\n", Part(DialogState(app), L"Conference Room N2|", L""));
    AppRun::SetItemText(hDlg, idScheduleName, L"Visitors");
    Press(hDlg, idAddSchedule);
    SendMessageTimeoutW(GetDlgItem(hDlg, idProviders), WM_KEYDOWN, VK_HOME, 0, SMTO_NORMAL, 5000, NULL);
    EXPECT_EQ(L"providers\n0|XML/Bin|" + strExt + L"|1\nresources\n",
              Part(DialogState(app), L"providers", L"Harriet|"));
    Press(hDlg, idRemoveProvider);
    EXPECT_TRUE(FileHolds(strExt, "Visitors"));
    SelectListItem(hDlg, idResources, 1, LBN_SELCHANGE);
    EXPECT_EQ(L"providers\nresources\nHarriet|1|0\nMaelle|1|1\nRooms|1|0\nname|Maelle|0\nauto|1|1\nprovider|-1\n",
              Part(DialogState(app), L"providers", L"showall|"));
    AppRun::Answer(hDlg, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
    EXPECT_EQ(103, app.Query(qManagerCounts));
    EXPECT_FALSE(FileHolds(strExt, "Visitors"));
    EXPECT_EQ(L"Harriet|1\nMaelle|2\nRooms|3,4\n", Resources(app));

    // OK: the enabled resources only, the configuration written, the title naming its file.
    app.PostCommand(idConfig);
    hDlg = app.WaitForBox(L"Calendar data resources");
    ASSERT_TRUE(hDlg);
    ClickCheck(hDlg, idResources, 1);
    EXPECT_EQ(L"resources\nHarriet|1|0\nMaelle|0|1\nRooms|1|0\n", Part(DialogState(app), L"resources", L"name|"));
    AppRun::Answer(hDlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
    EXPECT_EQ(L"Harriet|1\nRooms|3,4\n", Resources(app));
    const std::wstring strConfig = app.Path(L"CalendarMultiResourcesConfigCustom.xml");
    EXPECT_TRUE(FileExists(strConfig));
    EXPECT_EQ(L"Multiple Schedules configuration: " + strConfig + L" - Quorvane Calendar Sample", app.Title());
    EXPECT_TRUE(app.Close());
    EXPECT_TRUE(FileExists(app.Path(L"CalendarMultipleSchedulesExt.qkv_cal")));
}

// Providers added and changed through the data-provider dialog, schedules renamed and removed: Cancel takes
// each back (a file a new provider made included), OK keeps it, and what the providers hold is saved.
TEST(AppSchedules, ConfigurationProvidersAndSchedules)
{
    AppRun app(L"schedules-edit");
    ASSERT_TRUE(app.StartEmpty());
    app.Command(idExtended);
    ASSERT_EQ(103, app.Query(qManagerCounts));
    const std::wstring strExt = app.Path(L"CalendarMultipleSchedulesExt.qkv_cal");
    const std::wstring strAdded = app.Path(L"added.qkv_cal"), strChanged = app.Path(L"changed.qkv_cal");
    const std::wstring strExtLine = L"0|XML/Bin|" + strExt + L"|";
    auto openDialog = [&]() {
        app.PostCommand(idConfig);
        HWND hDlg = app.WaitForBox(L"Calendar data resources");
        EXPECT_TRUE(hDlg) << app.ListBoxes();
        return hDlg;
    };
    auto endDialog = [&](HWND hDlg, int nID) {
        AppRun::Answer(hDlg, nID);
        return WaitUntil([&] { return !IsWindow(hDlg); });
    };
    auto providers = [&]() { return Part(DialogState(app), L"providers", L"resources"); };

    // Add: Cancel in the provider dialog adds nothing; OK adds a provider on a new file; Cancel in the
    // configuration takes both away.
    HWND hDlg = openDialog();
    ASSERT_TRUE(hDlg);
    ASSERT_TRUE(ChooseMemoryFile(app, hDlg, idAddProvider, strAdded, IDCANCEL));
    EXPECT_EQ(L"providers\n" + strExtLine + L"0\n", providers());
    EXPECT_FALSE(FileExists(strAdded));
    // The data-provider dialog leaves the program's settings alone here.
    SetRegString(kDPSection, L"UseDP", L"DB");
    ASSERT_TRUE(ChooseMemoryFile(app, hDlg, idAddProvider, strAdded, IDOK));
    EXPECT_EQ(L"providers\n" + strExtLine + L"0\n1|XML/Bin|" + strAdded + L"|0\n", providers());
    EXPECT_TRUE(FileExists(strAdded));
    EXPECT_EQ(L"DB", GetRegString(kDPSection, L"UseDP"));
    EXPECT_EQ(L"<missing>", GetRegString(kDPSection, L"DP_Mem_File"));
    ASSERT_TRUE(endDialog(hDlg, IDCANCEL));
    EXPECT_EQ(103, app.Query(qManagerCounts));
    EXPECT_FALSE(FileExists(strAdded));

    // Add with OK: a new resource on the new provider (showing all its schedules at first) shows a schedule
    // made there.
    hDlg = openDialog();
    ASSERT_TRUE(hDlg);
    ASSERT_TRUE(ChooseMemoryFile(app, hDlg, idAddProvider, strAdded, IDOK));
    Press(hDlg, idAddResource);
    SelectComboItem(hDlg, idProvider, 1);
    EXPECT_EQ(L"provider|1\nshowall|1\nschedules\n", Part(DialogState(app), L"provider|", L""));
    AppRun::SetItemText(hDlg, idScheduleName, L"Lodgers");
    Press(hDlg, idAddSchedule);
    SetCheckBox(hDlg, idShowAll, false);
    ClickCheck(hDlg, idSchedules, 0);
    EXPECT_EQ(L"new resource|1|1\nname|new resource|1\nauto|0|1\nprovider|1\nshowall|0\nschedules\nLodgers|1|1\n",
              Part(DialogState(app), L"new resource|", L""));
    ASSERT_TRUE(endDialog(hDlg, IDOK));
    EXPECT_EQ(204, app.Query(qManagerCounts));
    EXPECT_EQ(L"Harriet|1\nMaelle|2\nRooms|3,4\nnew resource|1\n", Resources(app));

    // Change, then Cancel: the resource followed the changed provider, and both come back; the file the
    // changed provider made goes.
    hDlg = openDialog();
    ASSERT_TRUE(hDlg);
    FocusProvider(hDlg, true);
    ASSERT_TRUE(ChooseMemoryFile(app, hDlg, idChangeProvider, strChanged, IDOK));
    EXPECT_EQ(L"providers\n" + strExtLine + L"0\n1|XML/Bin|" + strChanged + L"|1\n", providers());
    EXPECT_TRUE(FileHolds(strAdded, "Lodgers")) << "the replaced provider writes its edits";
    SelectListItem(hDlg, idResources, 3, LBN_SELCHANGE);
    EXPECT_EQ(L"provider|1\nshowall|0\nschedules\n", Part(DialogState(app), L"provider|", L""));
    ASSERT_TRUE(endDialog(hDlg, IDCANCEL));
    EXPECT_FALSE(FileExists(strChanged));
    hDlg = openDialog();
    ASSERT_TRUE(hDlg);
    EXPECT_EQ(L"providers\n" + strExtLine + L"0\n1|XML/Bin|" + strAdded + L"|0\n", providers());
    SelectListItem(hDlg, idResources, 3, LBN_SELCHANGE);
    EXPECT_EQ(L"provider|1\nshowall|0\nschedules\nLodgers|1|1\n", Part(DialogState(app), L"provider|", L""));

    // Change with OK: a schedule made in the changed provider (its first, so the resource's choice of id 1
    // takes it) is saved at exit like the others'.
    FocusProvider(hDlg, true);
    ASSERT_TRUE(ChooseMemoryFile(app, hDlg, idChangeProvider, strChanged, IDOK));
    AppRun::SetItemText(hDlg, idScheduleName, L"Tenants");
    Press(hDlg, idAddSchedule);
    EXPECT_EQ(L"provider|1\nshowall|0\nschedules\nTenants|1|1\n", Part(DialogState(app), L"provider|", L""));
    ASSERT_TRUE(endDialog(hDlg, IDOK));
    EXPECT_EQ(204, app.Query(qManagerCounts));

    // Schedules: a renamed one renames the resource named after it; a removed one goes from the list.
    // Cancel puts both back, OK keeps them.
    for (int nAnswer : {IDCANCEL, IDOK})
    {
        hDlg = openDialog();
        ASSERT_TRUE(hDlg);
        SelectListItem(hDlg, idResources, 0, LBN_SELCHANGE);
        SelectListItem(hDlg, idSchedules, 0, LBN_SELCHANGE);
        AppRun::SetItemText(hDlg, idScheduleName, L"Henrietta");
        Press(hDlg, idChangeSchedule);
        SelectListItem(hDlg, idSchedules, 3, LBN_SELCHANGE);
        Press(hDlg, idRemoveSchedule);
        std::wstring strState = DialogState(app);
        EXPECT_EQ(L"Henrietta|1|1\nMaelle|1|0\n", Part(strState, L"Henrietta|", L"Rooms|"));
        EXPECT_EQ(L"schedules\nHenrietta|1|1\nMaelle|0|2\nConference Room N1|0|3\n", Part(strState, L"schedules", L""));
        ASSERT_TRUE(endDialog(hDlg, nAnswer));
        if (nAnswer == IDCANCEL)
        {
            EXPECT_EQ(L"Harriet|1\nMaelle|2\nRooms|3,4\nnew resource|1\n", Resources(app));
            hDlg = openDialog();
            ASSERT_TRUE(hDlg);
            SelectListItem(hDlg, idResources, 0, LBN_SELCHANGE);
            EXPECT_EQ(L"schedules\nHarriet|1|1\nMaelle|0|2\nConference Room N1|0|3\nConference Room N2|0|4\n",
                      Part(DialogState(app), L"schedules", L""));
            ASSERT_TRUE(endDialog(hDlg, IDCANCEL));
        }
    }
    EXPECT_EQ(L"Henrietta|1\nMaelle|2\nRooms|3,4\nnew resource|1\n", Resources(app));

    // Remove: the selected resource goes from the list and, after OK, from the calendar; its provider stays.
    hDlg = openDialog();
    ASSERT_TRUE(hDlg);
    SelectListItem(hDlg, idResources, 3, LBN_SELCHANGE);
    Press(hDlg, idRemoveResource);
    EXPECT_EQ(L"resources\nHenrietta|1|0\nMaelle|1|0\nRooms|1|1\n", Part(DialogState(app), L"resources", L"name|"));
    ASSERT_TRUE(endDialog(hDlg, IDOK));
    EXPECT_EQ(203, app.Query(qManagerCounts));
    EXPECT_EQ(L"Henrietta|1\nMaelle|2\nRooms|3,4\n", Resources(app));

    EXPECT_TRUE(app.Close());
    EXPECT_TRUE(FileHolds(strChanged, "Tenants"));
    EXPECT_TRUE(FileHolds(strExt, "Henrietta"));
    EXPECT_FALSE(FileHolds(strExt, "Conference Room N2"));
}

// "Show All" rebuilds the resource's schedules and its automatic name, and leaves a name typed for a
// schedule where it is. "Change" keeps the state of the template, also while the schedule controls are off.
TEST(AppSchedules, ShowAllKeepsATypedScheduleNameAndChangeStaysEnabled)
{
    AppRun app(L"schedules-showall");
    ASSERT_TRUE(app.StartEmpty());
    app.Command(idExtended);
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qManagerCounts) == 103; }));
    app.PostCommand(idConfig);
    HWND hDlg = app.WaitForBox(L"Calendar data resources");
    ASSERT_TRUE(hDlg) << app.ListBoxes();
    SelectListItem(hDlg, idResources, 0, LBN_SELCHANGE);
    SelectListItem(hDlg, idSchedules, 0, LBN_SELCHANGE);
    AppRun::SetItemText(hDlg, idScheduleName, L"Lodgers");
    SetCheckBox(hDlg, idShowAll, true);
    EXPECT_EQ(L"Lodgers", WindowText(GetDlgItem(hDlg, idScheduleName)));
    EXPECT_EQ(L"showall|1\nschedules\nHarriet|0|1\n", Part(DialogState(app), L"showall|", L"Maelle|"));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, idChangeSchedule)));

    // A resource without a provider has no schedules to work on.
    Press(hDlg, idAddResource);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, idAddSchedule)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, idScheduleName)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, idChangeSchedule)));
    AppRun::Answer(hDlg, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
    EXPECT_EQ(103, app.Query(qManagerCounts));
    EXPECT_TRUE(app.Close());
}

// A sample file that cannot be made (a folder stands where its save is written) is named to the user with
// the reason, and the calendar stays as it was: nothing is shown that could never be saved, and the
// program closes without a word.
TEST(AppSchedules, ASampleFileThatCannotBeMadeIsReportedAndTheProgramCloses)
{
    for (const auto& sample : {std::make_pair(idSimple, L"CalendarMultipleSchedulesSample.qkv_cal"),
                               std::make_pair(idExtended, L"CalendarMultipleSchedulesExt.qkv_cal")})
    {
        SCOPED_TRACE(sample.first);
        AppRun app(L"schedules-unmade");
        const std::wstring strFile = app.Path(sample.second);
        ASSERT_TRUE(CreateDirectoryW((strFile + L".saving").c_str(), NULL));
        ASSERT_TRUE(app.StartWithSampleEvents());
        app.PostCommand(sample.first);
        HWND hBox = app.WaitForBox(L"The sample file could not be created");
        ASSERT_TRUE(hBox) << app.ListBoxes();
        EXPECT_NE(std::wstring::npos, AppRun::BoxText(hBox).find(strFile));
        AppRun::Answer(hBox, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hBox); }));
        EXPECT_EQ(8, app.Query(qEventCount));
        EXPECT_EQ(ProviderTitle(L"Memory Data Provider", L""), app.Title());
        EXPECT_EQ(sample.first == idExtended ? 0 : -1, app.Query(qManagerCounts));
        EXPECT_TRUE(app.Close()) << app.ListBoxes();
        EXPECT_FALSE(FileExists(strFile));
    }
}

// A calendar that does not open stays in the configuration, closed, as the manager keeps it: a file in a
// folder that is not there, or a damaged one, is named with the reason and listed, and a change of one to
// another that does not open puts that one in its place. Nothing is written over the damaged file, and the
// missing one is not made. A calendar added there whose folder went since cannot be saved; the user may
// remove it without saving.
TEST(AppSchedules, ConfigurationKeepsCalendarsThatDoNotOpenClosed)
{
    AppRun app(L"schedules-unopened");
    ASSERT_TRUE(app.StartEmpty());
    app.Command(idExtended);
    ASSERT_EQ(103, app.Query(qManagerCounts));
    const std::wstring strExt = app.Path(L"CalendarMultipleSchedulesExt.qkv_cal");
    const std::wstring strDamaged = app.Path(L"damaged.qkv_cal"), strNowhere = app.Path(L"nofolder\\cal.qkv_cal");
    const std::string strGarbage = "no calendar\x01\x02";
    ASSERT_TRUE(dm_test::WriteWholeFile(strDamaged, strGarbage));
    const std::wstring strExtOnly = L"providers\n0|XML/Bin|" + strExt + L"|";

    app.PostCommand(idConfig);
    HWND hDlg = app.WaitForBox(L"Calendar data resources");
    ASSERT_TRUE(hDlg) << app.ListBoxes();
    auto providers = [&]() { return Part(DialogState(app), L"providers", L"resources"); };
    auto providerCount = [&]() {
        const std::wstring strList = providers();
        return std::count(strList.begin(), strList.end(), L'\n') - 1;
    };
    const struct
    {
        int nButton;
        bool bLast;
        std::wstring strFile;
        const wchar_t* lpszLine;   // its line in the list, once the box is answered
        int nCount;                // calendars listed then
    } attempts[] = {
        {idAddProvider, false, strNowhere, L"1|XML/Bin|", 2},
        {idAddProvider, false, strDamaged, L"2|XML/Bin|", 3},
        {idChangeProvider, true, strNowhere, L"2|XML/Bin|", 3},   // in the damaged one's place
    };
    for (const auto& attempt : attempts)
    {
        SCOPED_TRACE(std::string(attempt.strFile.begin(), attempt.strFile.end()));
        FocusProvider(hDlg, attempt.bLast);
        ASSERT_TRUE(ChooseMemoryFile(app, hDlg, attempt.nButton, attempt.strFile, IDOK));
        HWND hBox = app.WaitForBox(L"could not be opened or created");
        ASSERT_TRUE(hBox) << app.ListBoxes();
        const std::wstring strText = AppRun::BoxText(hBox);
        EXPECT_NE(std::wstring::npos, strText.find(attempt.strFile)) << app.ListBoxes();
        EXPECT_NE(std::wstring::npos, strText.find(L"It is kept in the list, closed")) << app.ListBoxes();
        AppRun::Answer(hBox, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hBox); }));
        EXPECT_EQ(0u, providers().rfind(strExtOnly, 0)) << providers();
        EXPECT_NE(std::wstring::npos, providers().find(attempt.lpszLine + attempt.strFile + L"|")) << providers();
        EXPECT_EQ(attempt.nCount, providerCount());
    }
    EXPECT_EQ(strGarbage, dm_test::ReadWholeFile(strDamaged));
    EXPECT_FALSE(FileExists(strNowhere));

    // A calendar added in a folder, given a schedule, and the folder removed: it cannot be saved, and
    // Remove asks; No keeps it listed, Yes lets it go unsaved.
    const std::wstring strFolder = app.Path(L"sub"), strAdded = strFolder + L"\\added.qkv_cal";
    ASSERT_TRUE(CreateDirectoryW(strFolder.c_str(), NULL));
    ASSERT_TRUE(ChooseMemoryFile(app, hDlg, idAddProvider, strAdded, IDOK));
    Press(hDlg, idAddResource);
    SelectComboItem(hDlg, idProvider, 3);
    AppRun::SetItemText(hDlg, idScheduleName, L"Lodgers");
    Press(hDlg, idAddSchedule);
    ASSERT_TRUE(DeleteFileW(strAdded.c_str()) && RemoveDirectoryW(strFolder.c_str()));
    for (int nAnswer : {IDNO, IDYES})
    {
        FocusProvider(hDlg, true);
        AppRun::Answer(hDlg, idRemoveProvider);
        HWND hBox = app.WaitForBox(L"Remove it without saving?");
        ASSERT_TRUE(hBox) << app.ListBoxes();
        EXPECT_NE(std::wstring::npos, AppRun::BoxText(hBox).find(strAdded));
        AppRun::Answer(hBox, nAnswer);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hBox); }));
        EXPECT_EQ(nAnswer == IDNO ? 4 : 3, providerCount()) << providers();
    }
    AppRun::Answer(hDlg, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
    EXPECT_EQ(103, app.Query(qManagerCounts));
    EXPECT_EQ(L"Harriet|1\nMaelle|2\nRooms|3,4\n", Resources(app));
    EXPECT_TRUE(app.Close()) << app.ListBoxes();
    EXPECT_FALSE(FileExists(strAdded));
}

// While the calendar's file cannot be written, Cancel in the configuration and Cancel at the question that
// follows its OK still put back what was there, the calendar's unsaved event included, and say which file
// could not be written back. At exit the user may stay, or close without saving it.
TEST(AppSchedules, CancelPutsBackWhatWasThereWhenACalendarCannotBeSaved)
{
    AppRun app(L"schedules-held");
    ASSERT_TRUE(app.StartEmpty());
    app.Command(idExtended);
    ASSERT_EQ(103, app.Query(qManagerCounts));
    ASSERT_TRUE(app.AddEvent(L"Room booking"));
    const std::wstring strExt = app.Path(L"CalendarMultipleSchedulesExt.qkv_cal");
    const std::wstring strAdded = app.Path(L"added.qkv_cal");
    const std::string before = dm_test::ReadWholeFile(strExt);
    HANDLE hHeld = HoldFile(strExt);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);

    for (bool bAtQuestion : {false, true})
    {
        SCOPED_TRACE(bAtQuestion ? "Cancel at the question after OK" : "Cancel in the dialog");
        app.PostCommand(idConfig);
        HWND hDlg = app.WaitForBox(L"Calendar data resources");
        ASSERT_TRUE(hDlg) << app.ListBoxes();
        ASSERT_TRUE(ChooseMemoryFile(app, hDlg, idAddProvider, strAdded, IDOK));
        EXPECT_TRUE(WaitUntil([&] { return FileExists(strAdded); }));
        SelectListItem(hDlg, idResources, 0, LBN_SELCHANGE);
        AppRun::SetItemText(hDlg, idScheduleName, L"Visitors");
        Press(hDlg, idAddSchedule);
        AppRun::SetItemText(hDlg, idName, L"Guests");
        AppRun::Answer(hDlg, bAtQuestion ? IDOK : IDCANCEL);
        if (bAtQuestion)
        {
            ASSERT_TRUE(app.AnswerBox(L"Memory Data Provider cannot save document", IDCANCEL));
        }
        HWND hBox = app.WaitForBox(L"Not every calendar could be put back");
        ASSERT_TRUE(hBox) << app.ListBoxes();
        EXPECT_NE(std::wstring::npos, AppRun::BoxText(hBox).find(strExt));
        AppRun::Answer(hBox, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg) && !IsWindow(hBox); }));
        EXPECT_EQ(103, app.Query(qManagerCounts));
        EXPECT_EQ(L"Harriet|1\nMaelle|2\nRooms|3,4\n", Resources(app));
        EXPECT_FALSE(FileExists(strAdded));
        EXPECT_TRUE(app.HasSubject(L"Room booking"));
    }

    // Exit: the file is named; Cancel stays, Continue closes without saving it.
    PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    HWND hFailed = app.WaitForBox(L"Memory Data Provider cannot save document");
    ASSERT_TRUE(hFailed) << app.ListBoxes();
    const std::wstring strText = AppRun::BoxText(hFailed);
    EXPECT_NE(std::wstring::npos, strText.find(strExt));
    EXPECT_NE(std::wstring::npos, strText.find(L"Continue to close without saving it"));
    AppRun::Answer(hFailed, IDCANCEL);
    // The close has ended, and the program stays.
    EXPECT_TRUE(app.WaitUntilReady()) << app.BusyText();
    PostMessageW(app.Frame(), WM_CLOSE, 0, 0);
    hFailed = app.WaitForBox(L"Memory Data Provider cannot save document");
    ASSERT_TRUE(hFailed) << app.ListBoxes();
    AppRun::Answer(hFailed, IDCONTINUE);
    EXPECT_TRUE(app.WaitForExit()) << app.ListBoxes();
    CloseHandle(hHeld);
    EXPECT_EQ(before, dm_test::ReadWholeFile(strExt));
}
