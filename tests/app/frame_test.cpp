// The main frame and the view's commands in one run of the program: view and time-scale commands with their
// update states, timeline and year modes, the bars, the theme switcher, the options bar and the dialogs the
// commands open.
#include "app_harness.h"

#include <algorithm>

using namespace dm_app;

namespace
{
// Ids of the program (app/resource.h).
enum
{
    idDay = 32771, idWorkWeek = 32772, idWeek = 32773, idMonth = 32774,
    idScale60 = 32776, idScale30 = 32777, idScale15 = 32778, idScale5 = 32781,
    idTimeZone = 32782, idAddEvent = 32798, idReminders = 32799, idTimeline = 32815, idJustForTest = 32816,
    idYearMode = 32817, idCaptionBarMode = 32818,
    idOptionsBar = 59400, idDatePickerBar = 59401, idYearBar = 59402,
    idSave = 0xE103, idSaveAs = 0xE104, idExit = 0xE141,
    // options bar
    idSu = 1015, idMo = 1008, idTu = 1010, idWe = 1011, idTh = 1012, idFr = 1013, idSa = 1014,
    idStart = 1009, idEnd = 1023, idScale = 1016, idTimeZoneButton = 1019, idMinScale = 1026, idMaxScale = 1027,
    idWeeks = 1006, idToolTips = 1025, idFirstDay = 1005,
};

// Chooses an entry of a list of the options bar as the user would (selection, then the notification).
void SelectOption(AppRun& app, int nID, int nIndex)
{
    HWND hBar = (HWND)app.Query(qOptionsBarWindow);
    HWND hCombo = GetDlgItem(hBar, nID);
    SendMessageTimeoutW(hCombo, CB_SETCURSEL, nIndex, 0, SMTO_NORMAL, 5000, NULL);
    SendMessageTimeoutW(hBar, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), (LPARAM)hCombo, SMTO_NORMAL, 5000, NULL);
}

// The first child window below hParent, in the order the system walks them, that matches.
HWND FindChild(HWND hParent, const std::function<bool(HWND)>& match)
{
    struct Search
    {
        const std::function<bool(HWND)>* pMatch;
        HWND hFound;
    } search = {&match, NULL};
    EnumChildWindows(
        hParent,
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            Search* p = (Search*)lParam;
            if ((*p->pMatch)(hWnd))
                p->hFound = hWnd;
            return p->hFound == NULL;
        },
        (LPARAM)&search);
    return search.hFound;
}

bool HasClass(HWND hWnd, const wchar_t* lpszClass)
{
    wchar_t szClass[64] = {};
    GetClassNameW(hWnd, szClass, 64);
    return wcscmp(szClass, lpszClass) == 0;
}

// The date picker of a bar fills the bar's client area.
bool PickerFillsBar(HWND hFrame, int nBarID)
{
    HWND hPicker = FindChild(hFrame, [&](HWND hWnd) {
        return HasClass(hWnd, L"QKVDatePicker") && GetDlgCtrlID(GetParent(hWnd)) == nBarID;
    });
    if (!hPicker)
        return false;
    RECT rcBar = {}, rcPicker = {};
    GetClientRect(GetParent(hPicker), &rcBar);
    GetWindowRect(hPicker, &rcPicker);
    MapWindowPoints(NULL, GetParent(hPicker), (POINT*)&rcPicker, 2);
    return !IsRectEmpty(&rcBar) && EqualRect(&rcBar, &rcPicker);
}

void SetOptionCheck(AppRun& app, int nID, bool bChecked)
{
    HWND hBar = (HWND)app.Query(qOptionsBarWindow);
    HWND hButton = GetDlgItem(hBar, nID);
    SendMessageTimeoutW(hButton, BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0, SMTO_NORMAL, 5000, NULL);
    SendMessageTimeoutW(hBar, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)hButton, SMTO_NORMAL, 5000, NULL);
}
}   // namespace

TEST(AppFrame, CommandsUpdateStatesBarsThemesAndOptions)
{
    AppRun app(L"frame");
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 8; }));

    // The first update ends in the month view with the Office 2007 looks; the bars as the frame made them.
    EXPECT_EQ(3, app.Query(qViewType));
    EXPECT_EQ(cmdEnabled | cmdChecked, app.CommandState(idMonth) & 3);
    EXPECT_EQ(cmdEnabled, app.CommandState(idDay) & 3);
    EXPECT_EQ(3, app.Query(qTheme));
    EXPECT_EQ(3, app.Query(qThemeData));
    EXPECT_TRUE(app.Query(qBarVisible, idDatePickerBar));
    EXPECT_FALSE(app.Query(qBarVisible, idYearBar));
    EXPECT_FALSE(app.Query(qBarVisible, idOptionsBar));
    EXPECT_TRUE(app.Query(qBarFloating, idOptionsBar));
    // Its floating frame stays hidden with it, also after the main window showed itself.
    EXPECT_FALSE(IsWindowVisible(GetAncestor((HWND)app.Query(qOptionsBarWindow), GA_ROOT)));
    EXPECT_EQ(L"Quorvane Calendar Sample", app.Title().substr(app.Title().size() - 24));
    // The status bar: the idle message, then the key-state indicators named by the string table.
    EXPECT_EQ(L"Ready", app.StatusPaneText(0));
    EXPECT_EQ(L"CAP", app.StatusPaneText(1));
    EXPECT_EQ(L"NUM", app.StatusPaneText(2));
    EXPECT_EQ(L"SCRL", app.StatusPaneText(3));
    EXPECT_EQ(L"<none>", app.StatusPaneText(4));
    // A memory provider can be saved; "Just for test" is there and does nothing.
    EXPECT_EQ(cmdEnabled, app.CommandState(idSave) & 1);
    EXPECT_EQ(cmdEnabled, app.CommandState(idSaveAs) & 1);
    EXPECT_EQ(cmdEnabled, app.CommandState(idJustForTest) & 1);
    // The sample calendar reminds as a file does: the reminders window is offered.
    EXPECT_EQ(cmdEnabled, app.CommandState(idReminders) & 1);
    app.Command(idJustForTest);
    EXPECT_EQ(3, app.Query(qViewType));

    // Time scales only act on a day view: disabled in the month view, where the bar's choice goes to the
    // options and reaches the day view when it comes.
    EXPECT_EQ(0, app.CommandState(idScale15) & 1);
    SelectOption(app, idScale, 0);
    EXPECT_EQ(60, app.Query(qOptionScaleInterval));
    app.Command(idDay);
    EXPECT_EQ(0, app.Query(qViewType));
    EXPECT_EQ(1, app.Query(qRememberedTimelineScale));
    EXPECT_EQ(60, app.Query(qDayViewScale));
    EXPECT_EQ(cmdEnabled | cmdChecked, app.CommandState(idDay) & 3);
    EXPECT_EQ(cmdEnabled | cmdChecked, app.CommandState(idScale60) & 3);
    EXPECT_EQ(cmdEnabled, app.CommandState(idScale30) & 3);

    // In a day view a time scale changes the view at once, and the options bar follows (entry "15 minutes").
    app.Command(idScale15);
    EXPECT_EQ(15, app.Query(qDayViewScale));
    EXPECT_EQ(cmdEnabled | cmdChecked, app.CommandState(idScale15) & 3);
    EXPECT_EQ(2, app.Query(qOptionsCombo, idScale));
    // ... and the bar's list sets the view's interval the same way.
    SelectOption(app, idScale, 5);
    EXPECT_EQ(5, app.Query(qDayViewScale));

    // The date picker follows the calendar: the day view's one day (today, selected at start-up), then the
    // working days of the week.
    EXPECT_EQ(1, app.Query(qPickerSelection));
    EXPECT_EQ(L"2026-03-11|2026-03-11", app.DumpLines().at(0));

    // In a day view the options bar's work days show the working days of the week of its selection, and its
    // scale times reach the view at once (07:00 to 20:00; a max before the min swaps them).
    SetOptionCheck(app, idTu, false);
    EXPECT_EQ(4, app.Query(qPickerSelection));
    EXPECT_EQ(L"2026-03-09|2026-03-13", app.DumpLines().at(0));
    SetOptionCheck(app, idTu, true);
    EXPECT_EQ(5, app.Query(qPickerSelection));
    app.Command(idDay);
    SelectOption(app, idMinScale, 40);
    SelectOption(app, idMaxScale, 14);
    EXPECT_EQ(MAKELONG(20 * 60, 7 * 60), app.Query(qDayViewScaleTimes));
    EXPECT_EQ(14, app.Query(qOptionsCombo, idMinScale));
    EXPECT_EQ(40, app.Query(qOptionsCombo, idMaxScale));
    app.Command(idWorkWeek);
    EXPECT_EQ(1, app.Query(qViewType));
    EXPECT_EQ(5, app.Query(qPickerSelection));
    EXPECT_EQ(L"2026-03-09|2026-03-13", app.DumpLines().at(0));
    EXPECT_EQ(2, app.Query(qRememberedTimelineScale));
    EXPECT_EQ(cmdEnabled | cmdChecked, app.CommandState(idWorkWeek) & 3);
    EXPECT_EQ(0, app.CommandState(idDay) & 2);
    EXPECT_EQ(5, app.Query(qDayViewScale));

    // Timeline mode: the view commands only choose the timeline's scale (work week 4), remembered as 2.
    EXPECT_EQ(0, app.CommandState(idTimeline) & 2);
    app.Command(idTimeline);
    EXPECT_EQ(1, app.Query(qTimelineMode));
    EXPECT_EQ(cmdChecked, app.CommandState(idTimeline) & 2);
    app.Command(idWeek);
    EXPECT_EQ(2, app.Query(qRememberedTimelineScale));
    // The ticks follow the timeline's scale: Week shows scale 2, which is Work week's tick; Week's own tick
    // ignores the timeline. Work week shows (and remembers) scale 4, a week scale: ticked the same. No time
    // scale in a timeline.
    EXPECT_EQ(cmdChecked, app.CommandState(idWorkWeek) & 2);
    EXPECT_EQ(0, app.CommandState(idWeek) & 2);
    app.Command(idWorkWeek);
    EXPECT_EQ(4, app.Query(qRememberedTimelineScale));
    EXPECT_EQ(cmdChecked, app.CommandState(idWorkWeek) & 2);
    EXPECT_EQ(0, app.CommandState(idWeek) & 2);
    EXPECT_EQ(0, app.CommandState(idScale15) & 1);
    app.Command(idDay);
    EXPECT_EQ(cmdChecked, app.CommandState(idDay) & 2);
    app.Command(idTimeline);
    EXPECT_EQ(0, app.Query(qTimelineMode));

    // CaptionBar Mode alone flips the caption bar's one-line mode, which gives it another height, and back.
    const LRESULT nOneLine = app.Query(qCaptionBarOneLine);
    ASSERT_GE(nOneLine, 0);
    ASSERT_NE(-1, app.Query(qCaptionPart, 1));
    const HWND hCaptionBar = (HWND)(UINT_PTR)_wtoi64(app.DumpLines()[0].c_str());
    auto captionHeight = [&] {
        RECT rc = {};
        GetWindowRect(hCaptionBar, &rc);
        return rc.bottom - rc.top;
    };
    const int nHeight = captionHeight();
    app.Command(idCaptionBarMode);
    EXPECT_EQ(!nOneLine, app.Query(qCaptionBarOneLine));
    EXPECT_NE(nHeight, captionHeight());
    app.Command(idCaptionBarMode);
    EXPECT_EQ(nOneLine, app.Query(qCaptionBarOneLine));
    EXPECT_EQ(nHeight, captionHeight());

    // Year mode swaps the date-picker bars, shows the day view and is ticked, with the caption bar's other
    // mode; off goes back to the month.
    app.Command(idYearMode);
    EXPECT_EQ(1, app.Query(qYearMode));
    EXPECT_EQ(!nOneLine, app.Query(qCaptionBarOneLine));
    EXPECT_EQ(cmdChecked, app.CommandState(idYearMode) & 2);
    EXPECT_TRUE(app.Query(qBarVisible, idYearBar));
    EXPECT_FALSE(app.Query(qBarVisible, idDatePickerBar));
    EXPECT_EQ(0, app.Query(qViewType));
    // ... and the year picker is the one that follows the calendar now.
    EXPECT_EQ(1, app.Query(qPickerSelection, 1));
    app.Command(idYearMode);
    EXPECT_EQ(0, app.Query(qYearMode));
    EXPECT_EQ(nOneLine, app.Query(qCaptionBarOneLine));
    EXPECT_FALSE(app.Query(qBarVisible, idYearBar));
    EXPECT_TRUE(app.Query(qBarVisible, idDatePickerBar));
    EXPECT_EQ(3, app.Query(qViewType));
    // The date picker fills its bar, also once the main window (and with it the bar) changes size.
    EXPECT_TRUE(PickerFillsBar(app.Frame(), idDatePickerBar));
    ShowWindow(app.Frame(), SW_RESTORE);
    SetWindowPos(app.Frame(), NULL, 0, 0, 700, 450, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitUntil([&] { return PickerFillsBar(app.Frame(), idDatePickerBar); }, 5000));
    ShowWindow(app.Frame(), SW_SHOWMAXIMIZED);

    // The options bar: shown by its command, still floating; it can dock nowhere.
    app.Command(idOptionsBar);
    EXPECT_TRUE(app.Query(qBarVisible, idOptionsBar));
    EXPECT_TRUE(app.Query(qBarFloating, idOptionsBar));
    EXPECT_EQ(cmdEnabled | cmdChecked, app.CommandState(idOptionsBar) & 3);
    // Every label and box of it shows its whole text.
    std::vector<std::wstring> clipped = ClippedTexts((HWND)app.Query(qOptionsBarWindow));
    EXPECT_TRUE(clipped.empty()) << Joined(clipped);

    // Work week boxes: the mask follows them; clearing every box leaves Sunday.
    EXPECT_EQ(0x3E, app.Query(qWorkWeekMask));
    SetOptionCheck(app, idMo, false);
    EXPECT_EQ(0x3C, app.Query(qWorkWeekMask));
    for (int nID : {idTu, idWe, idTh, idFr})
        SetOptionCheck(app, nID, false);
    EXPECT_EQ(0x01, app.Query(qWorkWeekMask));
    EXPECT_EQ(BST_CHECKED, app.Query(qOptionsCheck, idSu));

    // Start and end of the working day push each other; the lists hold half hours.
    SelectOption(app, idStart, 40);   // 20:00, after the end (17:00): the end moves along
    EXPECT_EQ(20 * 60, app.Query(qWorkDayStart));
    EXPECT_EQ(40, app.Query(qOptionsCombo, idEnd));
    SelectOption(app, idEnd, 10);     // 05:00, before the start: the start moves along
    EXPECT_EQ(5 * 60, app.Query(qWorkDayEnd));
    EXPECT_EQ(10, app.Query(qOptionsCombo, idStart));

    // First day of the week: Saturday (index 6) is day 7.
    SelectOption(app, idFirstDay, 6);
    EXPECT_EQ(7, app.Query(qFirstDayOfWeek));

    // Weeks count reaches the month view (index 0 is two weeks).
    SelectOption(app, idWeeks, 1);
    EXPECT_EQ(3, app.Query(qMonthWeeks));

    // Min and max scale times are swapped when the max comes before the min (kept in the bar while no day
    // view is shown).
    SelectOption(app, idMinScale, 30);
    EXPECT_EQ(30, app.Query(qOptionsCombo, idMinScale));
    SelectOption(app, idMaxScale, 10);
    EXPECT_EQ(10, app.Query(qOptionsCombo, idMinScale));
    EXPECT_EQ(30, app.Query(qOptionsCombo, idMaxScale));
    EXPECT_EQ(MAKELONG(20 * 60, 7 * 60), app.Query(qDayViewScaleTimes));

    // Tooltip modes.
    SelectOption(app, idToolTips, 2);
    EXPECT_EQ(2, app.Query(qTooltipMode));
    SelectOption(app, idToolTips, 0);
    EXPECT_EQ(0, app.Query(qTooltipMode));

    // The bar's "Time zone ..." button travels through the frame to the view, which opens the dialog.
    HWND hBar = (HWND)app.Query(qOptionsBarWindow);
    EXPECT_TRUE(app.Query(qOptionsEnabled, idTimeZoneButton));
    PostMessageW(hBar, WM_COMMAND, MAKEWPARAM(idTimeZoneButton, BN_CLICKED), (LPARAM)GetDlgItem(hBar, idTimeZoneButton));
    EXPECT_TRUE(app.AnswerBox(L"Time Zone", IDCANCEL));
    app.PostCommand(idTimeZone);
    EXPECT_TRUE(app.AnswerBox(L"Time Zone", IDOK));
    // The second scale's label is taken while that scale is shown; hidden, the stored label stays.
    const int idShowScale2 = 100, idScale2Label = 102;
    auto timeZoneDialog = [&](bool bShowScale2, const wchar_t* lpszLabel, std::wstring* pstrShown) {
        app.PostCommand(idTimeZone);
        HWND hZone = app.WaitForBox(L"Time Zone");
        if (!hZone)
            return false;
        *pstrShown = (SendMessageW(GetDlgItem(hZone, idShowScale2), BM_GETCHECK, 0, 0) == BST_CHECKED ? L"shown|"
                                                                                                       : L"hidden|") +
                     WindowText(GetDlgItem(hZone, idScale2Label));
        SendMessageTimeoutW(GetDlgItem(hZone, idShowScale2), BM_SETCHECK, bShowScale2 ? BST_CHECKED : BST_UNCHECKED, 0,
                            SMTO_NORMAL, 5000, NULL);
        SendMessageTimeoutW(hZone, WM_COMMAND, MAKEWPARAM(idShowScale2, BN_CLICKED),
                            (LPARAM)GetDlgItem(hZone, idShowScale2), SMTO_NORMAL, 5000, NULL);
        AppRun::SetItemText(hZone, idScale2Label, lpszLabel);
        AppRun::Answer(hZone, IDOK);
        return WaitUntil([&] { return !IsWindow(hZone); });
    };
    std::wstring strScale2;
    ASSERT_TRUE(timeZoneDialog(true, L"Harbour", &strScale2));
    ASSERT_TRUE(timeZoneDialog(false, L"Ignored", &strScale2));
    EXPECT_EQ(L"shown|Harbour", strScale2);
    ASSERT_TRUE(timeZoneDialog(false, L"Ignored", &strScale2));
    EXPECT_EQ(L"hidden|Harbour", strScale2);

    // The "Theme:" combo: four items without a "Styles" folder, blue chosen; Office 2000 takes the calendar to
    // paint theme 0 and removes the frame skin; Office 2007 brings both back.
    int nSel = -2;
    const std::vector<std::wstring> items = app.ThemeComboItems(&nSel);
    EXPECT_EQ((std::vector<std::wstring>{L"Office 2000|0", L"Office XP|1", L"Office 2003|2", L"Office 2007 (Blue)|3"}),
              items);
    EXPECT_EQ(3, nSel);
    EXPECT_EQ(1, app.Query(qFrameSkin));
    // The view's scroll bar draws in the Office 2007 look (style 6) only with that theme, else as the
    // command bars' theme says (2 flat, 3 the system's).
    struct
    {
        int nIndex, nTheme, nFrameSkin, nScrollStyle;
    } const themeCases[] = {{0, 0, 0, 2}, {1, 1, 0, 3}, {2, 2, 0, 3}, {3, 3, 1, 6}};
    EXPECT_EQ(6, app.Query(qScrollBar));
    for (const auto& c : themeCases)
    {
        ASSERT_TRUE(app.ChooseTheme(c.nIndex)) << c.nIndex;
        EXPECT_TRUE(WaitUntil([&] { return app.Query(qTheme) == c.nTheme; })) << c.nIndex;
        EXPECT_EQ(c.nTheme, app.Query(qCalendarPaintTheme));
        EXPECT_EQ(c.nFrameSkin, app.Query(qFrameSkin)) << c.nIndex;
        EXPECT_EQ(c.nScrollStyle, app.Query(qScrollBar)) << c.nIndex;
        app.ThemeComboItems(&nSel);
        EXPECT_EQ(c.nIndex, nSel);
    }

    // A new event from the menu: the event dialog, its subject typed, stored by the provider.
    app.PostCommand(idAddEvent);
    HWND hEvent = app.WaitForBox(L"Appointment and Event Details");
    ASSERT_TRUE(hEvent);
    AppRun::SetItemText(hEvent, 100, L"Planning \u03a9 \u65e5\u672c");
    AppRun::Answer(hEvent, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 9; }));
    bool bFound = false;
    for (const std::wstring& strLine : app.DumpEvents())
        bFound = bFound || strLine.rfind(L"Planning \u03a9 \u65e5\u672c|", 0) == 0;
    EXPECT_TRUE(bFound);

    // Without a file, Save is Save As: the dialog allows and chooses the memory provider only, also when the
    // settings last named a database.
    SetRegString(kDPSection, L"UseDP", L"DB");
    app.PostCommand(idSave);
    HWND hSave = app.WaitForBox(L"Save calendar data as:");
    ASSERT_TRUE(hSave);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hSave, 1045)));
    EXPECT_EQ(BST_CHECKED, SendMessageW(GetDlgItem(hSave, 1045), BM_GETCHECK, 0, 0));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hSave, 1028)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hSave, 1052)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hSave, 1053)));
    AppRun::SetItemText(hSave, 1028, app.Path(L"saved.qkv_cal"));
    AppRun::Answer(hSave, IDOK);
    const std::wstring strSaved = ProviderTitle(L"Memory Data Provider", app.Path(L"saved.qkv_cal"));
    EXPECT_TRUE(WaitUntil([&] { return app.Title() == strSaved; })) << app.Title();
    EXPECT_TRUE(FileExists(app.Path(L"saved.qkv_cal")));
    EXPECT_EQ(app.Path(L"saved.qkv_cal"), GetRegString(kDPSection, L"DP_Mem_File"));
    EXPECT_EQ(L"Mem", GetRegString(kDPSection, L"UseDP"));

    // File > Exit ends the program as closing its window does.
    EXPECT_EQ(cmdEnabled, app.CommandState(idExit) & cmdEnabled);
    app.PostCommand(idExit);
    EXPECT_TRUE(app.WaitForExit());
    // The reminder switch the calendar read (on, without a stored one) is kept for the next start.
    EXPECT_EQ(1u, GetRegDword(L"Options", L"RemindersEnabled", 7));
}

// The options bar's check boxes set the calendar's settings (each flipped alone changes its own and no other),
// and what is chosen for the month view while another view shows is the month view's when it comes (the weeks
// count was lost: the view change read the old one back into the bar first).
TEST(AppFrame, OptionsBarSetsTheCalendar)
{
    const struct
    {
        int nID;
        const wchar_t* lpszSetting;   // as the program's switches query names it
    } checks[] = {
        {1017, L"WeekViewShowTimeAsClocks"},    {1018, L"WeekViewShowEndDate"},
        {1020, L"MonthViewShowTimeAsClocks"},   {1021, L"MonthViewShowEndDate"},
        {1022, L"MonthViewCompressWeekendDays"}, {1028, L"TimelineCompactEvents"},
    };
    AppRun app(L"optionsbar");
    ASSERT_TRUE(app.StartWithSampleEvents());
    auto switches = [&] {
        return app.Query(qCalendarSwitches) < 0 ? L"<none>" : FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
    };
    auto value = [](const std::wstring& strSwitches, const wchar_t* lpszSetting) {
        const size_t nLine = strSwitches.find(std::wstring(lpszSetting) + L"|");
        return nLine == std::wstring::npos ? -1 : strSwitches[nLine + wcslen(lpszSetting) + 1] - L'0';
    };
    for (const auto& check : checks)
    {
        SCOPED_TRACE(check.nID);
        const std::wstring strBefore = switches();
        const int nWas = value(strBefore, check.lpszSetting);
        ASSERT_NE(-1, nWas) << Joined({strBefore});
        EXPECT_EQ(nWas ? BST_CHECKED : BST_UNCHECKED, app.Query(qOptionsCheck, check.nID));
        // The box is set and its click sent as two messages: the bar's update at a view change may put the
        // calendar's value back into the box between them, and the click then reads that. A user's click does
        // both in one message, so the pair is sent again when the value did not change.
        std::wstring strAfter;
        bool bTaken = false;
        for (int nTry = 0; nTry < 3 && !bTaken; nTry++)
        {
            SetOptionCheck(app, check.nID, !nWas);
            bTaken = WaitUntil([&] { return value(strAfter = switches(), check.lpszSetting) == !nWas; }, 3000);
        }
        EXPECT_TRUE(bTaken);
        // Nothing else moved.
        std::wstring strExpected = strBefore;
        strExpected[strBefore.find(std::wstring(check.lpszSetting) + L"|") + wcslen(check.lpszSetting) + 1] =
            nWas ? L'0' : L'1';
        EXPECT_EQ(strExpected, strAfter);
    }

    // Chosen in the day view: compress-weekend on (it needs Monday first, so the week first starts on Sunday),
    // the month view's end time flipped, Monday first and four weeks. The month view then has all four.
    SetOptionCheck(app, 1022, false);
    SelectOption(app, idFirstDay, 0);
    app.Command(idDay);
    ASSERT_EQ(0, app.Query(qViewType));
    const int nEnd = value(switches(), L"MonthViewShowEndDate");
    SetOptionCheck(app, 1022, true);
    SetOptionCheck(app, 1021, !nEnd);
    SelectOption(app, idFirstDay, 1);
    SelectOption(app, idWeeks, 2);
    app.Command(idMonth);
    ASSERT_EQ(3, app.Query(qViewType));
    const std::wstring strAfter = switches();
    EXPECT_EQ(1, value(strAfter, L"MonthViewCompressWeekendDays"));
    EXPECT_EQ(!nEnd, value(strAfter, L"MonthViewShowEndDate"));
    EXPECT_EQ(2, app.Query(qFirstDayOfWeek));
    EXPECT_EQ(4, app.Query(qMonthWeeks));
    EXPECT_EQ(2, app.Query(qOptionsCombo, idWeeks));
    EXPECT_TRUE(app.Close());
}

namespace
{
// As on a display without a window manager, where Wine places the program's windows itself: for the program
// started while this lives.
struct PlacedByWine
{
    static constexpr const wchar_t* kDriverKey = L"Software\\Wine\\AppDefaults\\Dunmarrow.exe\\X11 Driver";
    PlacedByWine() : bSet(RegSetKeyValueW(HKEY_CURRENT_USER, kDriverKey, L"Managed", REG_SZ, L"N", 4) == ERROR_SUCCESS) {}
    ~PlacedByWine() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kDriverKey, L"Managed"); }
    const bool bSet;
};

}   // namespace

// The floating options bar as a user meets it: it stays above the main window after clicks in it and then in
// the calendar, its caption has a close box that hides it, and its day boxes are as wide as their check mark
// and text in the bar's own font, side by side without overlapping.
TEST(AppFrame, OptionsBarStaysAboveClosesAndFitsItsDays)
{
    PlacedByWine placed;
    ASSERT_TRUE(placed.bSet);
    AppRun app(L"optionsfloat");
    ASSERT_TRUE(app.StartWithSampleEvents());
    app.Command(idOptionsBar);
    HWND hBar = (HWND)app.Query(qOptionsBarWindow);
    HWND hPalette = GetAncestor(hBar, GA_ROOT);
    ASSERT_NE(hPalette, app.Frame());
    ASSERT_TRUE(IsWindowVisible(hPalette));

    // The day boxes, Sunday first.
    HDC hdc = GetDC(hBar);
    HGDIOBJ hOld = SelectObject(hdc, (HFONT)SendMessageW(hBar, WM_GETFONT, 0, 0));
    RECT rcLast = {};
    for (int nID : {idSu, idMo, idTu, idWe, idTh, idFr, idSa})
    {
        HWND hBox = GetDlgItem(hBar, nID);
        const std::wstring strText = WindowText(hBox);
        SIZE size = {};
        GetTextExtentPoint32W(hdc, strText.c_str(), (int)strText.size(), &size);
        RECT rc = {};
        GetWindowRect(hBox, &rc);
        EXPECT_GE(rc.right - rc.left, GetSystemMetrics(SM_CXMENUCHECK) + 4 + size.cx) << Joined({strText});
        EXPECT_GE(rc.left, rcLast.right) << Joined({strText});
        rcLast = rc;
    }
    SelectObject(hdc, hOld);
    ReleaseDC(hBar, hdc);

    auto click = [](HWND hWnd, POINT pt) {
        ClientToScreen(hWnd, &pt);
        SetCursorPos(pt.x, pt.y);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    };
    // A click on the bar's own background (below the day boxes, left of the lists), then in the calendar.
    RECT rcFirst = {};
    GetWindowRect(GetDlgItem(hBar, idSu), &rcFirst);
    POINT ptBar = {rcFirst.left, rcFirst.bottom + 2};
    ScreenToClient(hBar, &ptBar);
    click(hBar, ptBar);
    const std::vector<DWORD> before = SettledScreenPixels(hPalette);
    HWND hCalendar = (HWND)app.Query(qCalendarWindow);
    RECT rcCalendar = {};
    GetClientRect(hCalendar, &rcCalendar);
    click(hCalendar, {rcCalendar.right - 40, rcCalendar.bottom - 40});
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app.Frame(); }, 5000));
    EXPECT_TRUE(before == SettledScreenPixels(hPalette)) << "the bar went behind the main window";
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    // The close box at the caption's right end; what it sends hides the bar, which its command brings back.
    RECT rcPalette = {};
    GetWindowRect(hPalette, &rcPalette);
    const POINT ptClose = {rcPalette.right - GetSystemMetrics(SM_CXSIZEFRAME) - GetSystemMetrics(SM_CXSMSIZE) / 2,
                           rcPalette.top + GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYSMCAPTION) / 2};
    DWORD_PTR dwHit = 0;
    SendMessageTimeoutW(hPalette, WM_NCHITTEST, 0, MAKELPARAM(ptClose.x, ptClose.y), SMTO_NORMAL, 5000, &dwHit);
    EXPECT_EQ(HTCLOSE, (int)dwHit);
    SendMessageTimeoutW(hPalette, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(ptClose.x, ptClose.y), SMTO_NORMAL, 5000, NULL);
    EXPECT_FALSE(app.Query(qBarVisible, idOptionsBar));
    EXPECT_FALSE(IsWindowVisible(hPalette));
    app.Command(idOptionsBar);
    EXPECT_TRUE(app.Query(qBarVisible, idOptionsBar));
    ASSERT_TRUE(app.Close());
}

namespace
{
// A colour of a style library's INI text ("Key = r g b" in its section), or -1.
COLORREF StyleLibraryColor(AppRun& app, const wchar_t* lpszStyle, const std::string& strSection,
                           const std::string& strKey)
{
    const std::wstring strPath = app.Path(std::wstring(L"Styles\\Office2007") + lpszStyle + L".dll");
    HMODULE hModule = LoadLibraryExW(strPath.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!hModule)
        return (COLORREF)-1;
    std::wstring strName = std::wstring(L"OFFICE2007") + lpszStyle + L"_INI";
    for (auto& ch : strName)
        ch = (wchar_t)towupper(ch);
    std::string strText;
    if (HRSRC hInfo = FindResourceW(hModule, strName.c_str(), L"TEXTFILE"))
        if (HGLOBAL hData = LoadResource(hModule, hInfo))
            strText.assign((const char*)LockResource(hData), SizeofResource(hModule, hInfo));
    FreeLibrary(hModule);
    size_t nSection = strText.find("[" + strSection + "]");
    size_t nKey = nSection == std::string::npos ? nSection : strText.find("\n" + strKey + " = ", nSection);
    int r = 0, g = 0, b = 0;
    if (nKey == std::string::npos || strText.find("\n[", nSection + 1) < nKey ||
        sscanf(strText.c_str() + nKey + strKey.size() + 4, "%d %d %d", &r, &g, &b) != 3)
        return (COLORREF)-1;
    return RGB(r, g, b);
}

// The first visible child window of that class, anywhere below the frame.
HWND FindVisibleChild(HWND hFrame, const wchar_t* lpszClass)
{
    return FindChild(hFrame, [&](HWND hWnd) { return HasClass(hWnd, lpszClass) && IsWindowVisible(hWnd); });
}
}   // namespace

// Silver and black reach every part of the window: the bars, the calendar's caption bar (its view tabs and its
// date row), the date picker and the month view's row of day names lose the blue of the built-in style and
// show the colours the chosen style library gives them.
TEST(AppFrame, Office2007StylesReachEveryPart)
{
    AppRun app(L"styles");
    app.CopyStyles();
    ASSERT_TRUE(app.StartWithSampleEvents());
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    ASSERT_EQ(3, app.Query(qViewType));

    // The parts, in the frame window's coordinates (what a capture holds).
    RECT rcFrame = {};
    GetWindowRect(app.Frame(), &rcFrame);
    auto windowRect = [&](HWND hWnd) {
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        OffsetRect(&rc, -rcFrame.left, -rcFrame.top);
        return rc;
    };
    HWND hCalendar = (HWND)app.Query(qCalendarWindow);
    RECT rcDayNames = windowRect(hCalendar);
    // The row of day names: from the control's top down to the first point that lies in a day.
    int nRow = 0;
    while (nRow < 60 && app.Query(qHitTest, MAKELPARAM(200, nRow)) == -1)
        nRow++;
    ASSERT_GT(nRow, 5);
    rcDayNames.bottom = rcDayNames.top + nRow;
    // The caption bar's row of view tabs, 27 pixels high, and its date row below.
    RECT rcTabs = windowRect(FindVisibleChild(app.Frame(), L"QKVCalendarCaptionBar")), rcDates = rcTabs;
    rcTabs.bottom = rcDates.top = rcTabs.top + 27;
    const struct
    {
        const char* lpszName;
        RECT rc;
        const char* lpszSection;
        const char* lpszKey;   // a colour the part fills with
    } parts[] = {
        {"bars", windowRect(FindVisibleChild(app.Frame(), L"QKVDockBar")), "Toolbar", "DockBarFace"},
        {"status bar", windowRect(FindVisibleChild(app.Frame(), L"QKVStatusBar")), NULL, NULL},
        {"view tabs", rcTabs, "CalendarControl", "CaptionBarSwitchViewBarBk"},
        {"date row", rcDates, "CalendarControl", "CaptionBarDateBarBk"},
        {"date picker", windowRect(FindVisibleChild(app.Frame(), L"QKVDatePicker")), "DatePicker", "MonthHeaderBk"},
        {"day names", rcDayNames, "CalendarControl", "MonthViewWeekDayHeaderBk"},
    };
    // A blue tone: blue well above red, as the built-in style's faces, lines and texts are.
    auto isBlue = [](DWORD dw) {
        int r = (dw >> 16) & 0xFF, g = (dw >> 8) & 0xFF, b = dw & 0xFF;
        return b - r > 24 && b >= g;
    };
    const struct
    {
        int nIndex;
        const wchar_t* lpszStyle;
    } themes[] = {{4, L"Silver"}, {5, L"Black"}, {3, NULL}};
    for (const auto& theme : themes)
    {
        SCOPED_TRACE(theme.nIndex);
        ASSERT_TRUE(app.ChooseTheme(theme.nIndex));
        ASSERT_TRUE(WaitUntil([&] { return app.Query(qThemeData) == (theme.lpszStyle ? theme.nIndex + 100 : 3); }));
        std::vector<DWORD> pixels;
        int cx = 0, cy = 0;
        ASSERT_TRUE(app.Capture(pixels, cx, cy));
        for (const auto& part : parts)
        {
            SCOPED_TRACE(part.lpszName);
            ASSERT_LT(part.rc.left, part.rc.right);
            const COLORREF clrKey = theme.lpszStyle && part.lpszKey
                                        ? StyleLibraryColor(app, theme.lpszStyle, part.lpszSection, part.lpszKey)
                                        : (COLORREF)-1;
            if (theme.lpszStyle && part.lpszKey)
            {
                EXPECT_NE((COLORREF)-1, clrKey) << "the style library has no " << part.lpszKey;
            }
            const DWORD dwKey = clrKey == (COLORREF)-1
                                    ? 0xFFFFFFFF
                                    : (GetRValue(clrKey) << 16 | GetGValue(clrKey) << 8 | GetBValue(clrKey));
            int nAll = 0, nBlue = 0, nKey = 0;
            for (int y = std::max<int>(part.rc.top, 0); y < std::min<int>(part.rc.bottom, cy); y++)
                for (int x = std::max<int>(part.rc.left, 0); x < std::min<int>(part.rc.right, cx); x++)
                {
                    const DWORD dw = pixels[(size_t)y * cx + x] & 0xFFFFFF;
                    nAll++;
                    nBlue += isBlue(dw);
                    nKey += dw == dwKey;
                }
            ASSERT_GT(nAll, 0);
            if (theme.lpszStyle)
            {
                EXPECT_LT(nBlue * 20, nAll) << nBlue << " of " << nAll << " pixels are blue";
                if (part.lpszKey)
                {
                    EXPECT_GT(nKey * 50, nAll)
                        << "the style's " << part.lpszKey << " fills " << nKey << " of " << nAll;
                }
            }
            else
                EXPECT_GT(nBlue * 20, nAll) << "the built-in style's part is blue: " << nBlue << " of " << nAll;
        }
    }
    ASSERT_TRUE(app.Close());
}

namespace
{
// The program's own accelerator table, read from its file: the shortcuts it starts with.
std::vector<ACCEL> ProgramAccelerators(const std::wstring& strProgram)
{
    std::vector<ACCEL> table;
    HMODULE hModule = LoadLibraryExW(strProgram.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    HACCEL hAccel = hModule ? LoadAcceleratorsW(hModule, MAKEINTRESOURCEW(128)) : NULL;
    if (hAccel)
    {
        table.resize(CopyAcceleratorTableW(hAccel, NULL, 0));
        table.resize(CopyAcceleratorTableW(hAccel, table.data(), (int)table.size()));
        DestroyAcceleratorTable(hAccel);
    }
    if (hModule)
        FreeLibrary(hModule);
    return table;
}

// Shortcuts stored under "CommandBars" as the command bars save them: "AcceleratorsVersion" 1 and the whole
// table in "Accelerators", 12 bytes a shortcut (command; flags and key of the first keystroke at 4 and 6, of
// a second at 8 and 10).
void StoreShortcuts(const std::vector<ACCEL>& table)
{
    std::vector<BYTE> data(table.size() * 12);
    for (size_t i = 0; i < table.size(); i++)
    {
        const DWORD dwCommand = table[i].cmd;
        memcpy(&data[i * 12], &dwCommand, 4);
        data[i * 12 + 4] = table[i].fVirt;
        memcpy(&data[i * 12 + 6], &table[i].key, 2);
    }
    const std::wstring strKey = std::wstring(kSettingsKey) + L"\\CommandBars";
    const DWORD dwVersion = 1;
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, strKey.c_str(), L"Accelerators", REG_BINARY,
                                             data.data(), (DWORD)data.size()));
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, strKey.c_str(), L"AcceleratorsVersion", REG_DWORD,
                                             &dwVersion, sizeof(dwVersion)));
}

// Keys typed on the keyboard (to the foreground window): the modifiers held down while the key goes down and up.
void TypeKey(std::initializer_list<WORD> modifiers, WORD wKey)
{
    std::vector<INPUT> inputs;
    auto add = [&](WORD wVk, bool bUp) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = wVk;
        input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD wModifier : modifiers)
        add(wModifier, false);
    add(wKey, false);
    add(wKey, true);
    for (auto it = modifiers.end(); it != modifiers.begin();)
        add(*--it, true);
    SendInput((UINT)inputs.size(), inputs.data(), sizeof(INPUT));
}

bool Activate(AppRun& app)
{
    SetForegroundWindow(app.Frame());
    return WaitUntil([&] { return GetForegroundWindow() == app.Frame(); }, 5000);
}
}   // namespace

// The shortcuts a user changed are stored under "CommandBars" and take effect at the next start, in place of
// the program's own keys; without any stored, the program's own keys work.
TEST(AppFrame, StoredShortcutsTakeEffectAtStart)
{
    const UINT idOpen = 0xE101;
    AppRun app(L"shortcuts");
    std::vector<ACCEL> table = ProgramAccelerators(app.Path(L"Dunmarrow.exe"));
    auto open = std::find_if(table.begin(), table.end(), [&](const ACCEL& a) { return a.cmd == idOpen; });
    ASSERT_NE(table.end(), open);
    ASSERT_EQ(FVIRTKEY | FCONTROL, open->fVirt);
    ASSERT_EQ('O', open->key);

    ASSERT_TRUE(app.StartEmpty());
    ASSERT_TRUE(Activate(app));
    TypeKey({VK_CONTROL}, 'O');
    ASSERT_TRUE(app.AnswerBox(L"Open file", IDCANCEL));
    ASSERT_TRUE(app.Close());

    // The user moved Open to Ctrl+Shift+O and gave F9 to the day view.
    open->fVirt |= FSHIFT;
    table.push_back({FVIRTKEY, VK_F9, (WORD)idDay});
    StoreShortcuts(table);
    ASSERT_TRUE(app.StartEmpty());
    ASSERT_TRUE(Activate(app));
    ASSERT_EQ(3, app.Query(qViewType));
    // Ctrl+O does nothing now: F9 typed after it reaches the frame, not an open dialog.
    TypeKey({VK_CONTROL}, 'O');
    TypeKey({}, VK_F9);
    EXPECT_TRUE(WaitUntil([&] { return app.Query(qViewType) == 0; })) << app.ListBoxes();
    EXPECT_FALSE(app.FindBox(L"Open file"));
    TypeKey({VK_CONTROL, VK_SHIFT}, 'O');
    EXPECT_TRUE(app.AnswerBox(L"Open file", IDCANCEL));
    ASSERT_TRUE(app.Close());
}

// The texts of a dialog's controls, in the order the system walks them.
std::vector<std::wstring> ControlTexts(HWND hDlg)
{
    std::vector<std::wstring> texts;
    for (HWND hChild = GetWindow(hDlg, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT))
        texts.push_back(WindowText(hChild));
    return texts;
}

// A key that runs a menu item is used up by the menu: the dialog the item opens does not get it. The letter of
// View > Change time zone (Alt+V, C) is not typed into its first box; Enter on the first item of the Calendar
// menu (Alt+C, Enter: Add new event) does not also press the new dialog's OK.
TEST(AppFrame, MenuLetterIsNotTypedIntoTheDialogItOpens)
{
    AppRun app(L"menuletter");
    ASSERT_TRUE(app.StartEmpty());
    app.Command(idDay);
    const struct
    {
        WORD wMenu, wItem;
        UINT nCommand;
        const wchar_t* lpszCaption;
    } items[] = {{'V', 'C', idTimeZone, L"Time Zone"}, {'C', VK_RETURN, idAddEvent, L"Appointment and Event Details"}};
    for (const auto& item : items)
    {
        SCOPED_TRACE((char)item.wMenu);
        // The dialog as the command alone opens it.
        app.PostCommand(item.nCommand);
        HWND hDlg = app.WaitForBox(item.lpszCaption);
        ASSERT_TRUE(hDlg) << app.ListBoxes();
        const std::vector<std::wstring> texts = ControlTexts(hDlg);
        AppRun::Answer(hDlg, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));

        ASSERT_TRUE(Activate(app));
        TypeKey({VK_MENU}, item.wMenu);
        TypeKey({}, item.wItem);
        hDlg = app.WaitForBox(item.lpszCaption, 10000);
        ASSERT_TRUE(hDlg) << app.ListBoxes() << " events: " << app.Query(qEventCount);
        // A key the dialog took would have reached it by now.
        WaitUntil([&] { return false; }, 500);
        EXPECT_EQ(texts, ControlTexts(hDlg));
        AppRun::Answer(hDlg, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
    }
    ASSERT_TRUE(app.Close());
}

namespace
{
// The window that has the keyboard focus in the program.
HWND FocusOf(AppRun& app)
{
    GUITHREADINFO info = {sizeof(info)};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(app.Frame(), NULL), &info))
        return NULL;
    return info.hwndFocus;
}

}   // namespace

// Keyboard only: from a day clicked in the date picker, Tab reaches the calendar, where typing adds an event; F6
// and Shift+F6 go round the date picker, the calendar and the options bar once it is shown, Tab leaving the bar
// past its last control and Shift+Tab coming back into it at its last.
TEST(AppFrame, TabAndF6GoRoundTheDatePickerTheCalendarAndTheOptionsBar)
{
    AppRun app(L"panefocus");
    ASSERT_TRUE(app.StartEmpty());
    app.Command(idDay);
    const HWND hCalendar = (HWND)app.Query(qCalendarWindow);
    const HWND hPicker = FindVisibleChild(app.Frame(), L"QKVDatePicker");
    const HWND hOptions = (HWND)app.Query(qOptionsBarWindow);
    ASSERT_TRUE(hCalendar && hPicker && hOptions);
    auto inside = [](HWND hPane, HWND hWnd) { return hWnd && (hWnd == hPane || IsChild(hPane, hWnd)); };
    auto focusComesTo = [&](HWND hPane) { return WaitUntil([&] { return inside(hPane, FocusOf(app)); }, 3000); };

    ASSERT_TRUE(Activate(app));
    RECT rc = {};
    GetWindowRect(hPicker, &rc);
    // A day of the first month's third week.
    ASSERT_TRUE(SetCursorPos(rc.left + (rc.right - rc.left) / 2, rc.top + 90));
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
    ASSERT_TRUE(focusComesTo(hPicker)) << "focus on " << FocusOf(app);

    const struct
    {
        bool bShift;
        WORD wKey;
        HWND hTo;
        const char* pszStep;
    } steps[] = {
        {false, VK_TAB, hCalendar, "Tab from the picker"},
        {true, VK_F6, hPicker, "Shift+F6 from the calendar"},
        {true, VK_TAB, hCalendar, "Shift+Tab from the picker, the options bar hidden"},
        {false, VK_F6, hPicker, "F6 from the calendar, the options bar hidden"},
        {false, VK_F6, hCalendar, "F6 from the picker"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.pszStep);
        if (step.bShift)
            TypeKey({VK_SHIFT}, step.wKey);
        else
            TypeKey({}, step.wKey);
        EXPECT_TRUE(focusComesTo(step.hTo)) << "focus on " << FocusOf(app);
    }
    // Typing in the calendar reached by the keyboard makes an event.
    const int nEvents = (int)app.Query(qEventCount);
    for (WORD wKey : {'L', 'U', 'N', 'C', 'H'})
        TypeKey({}, wKey);
    TypeKey({}, VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == nEvents + 1; })) << app.Query(qEventCount);

    app.Command(idOptionsBar);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(hOptions) != FALSE; }));
    ASSERT_TRUE(Activate(app));
    TypeKey({}, VK_F6);
    EXPECT_TRUE(focusComesTo(hOptions)) << "F6 from the calendar, the options bar shown: " << FocusOf(app);
    // Tab goes through the bar's controls and then on to the date picker.
    int nTabs = 0;
    for (; nTabs < 40 && inside(hOptions, FocusOf(app)); nTabs++)
    {
        TypeKey({}, VK_TAB);
        WaitUntil([&] { return false; }, 100);
    }
    EXPECT_GT(nTabs, 2) << "the bar's controls come first";
    EXPECT_TRUE(focusComesTo(hPicker)) << "Tab past the options bar's last control: " << FocusOf(app);
    TypeKey({VK_SHIFT}, VK_TAB);
    EXPECT_TRUE(focusComesTo(hOptions)) << "Shift+Tab from the picker: " << FocusOf(app);
    TypeKey({}, VK_TAB);
    EXPECT_TRUE(focusComesTo(hPicker)) << "Tab from the options bar's last control: " << FocusOf(app);
    ASSERT_TRUE(app.Close());
}

// Typing a new event's subject keeps the floating options bar above the main window, with the calendar reached by
// the mouse or by the keyboard from the bar: the subject editor taking the keys had the display put the frame over
// the bar.
TEST(AppFrame, OptionsBarStaysAboveTheSubjectEditor)
{
    PlacedByWine placed;
    ASSERT_TRUE(placed.bSet);
    AppRun app(L"optionseditor");
    ASSERT_TRUE(app.StartEmpty());
    // As the program is started for a user there.
    ShowWindow(app.Frame(), SW_MAXIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(app.Frame()) != FALSE; }));
    app.Command(idDay);
    app.Command(idOptionsBar);
    const HWND hBar = (HWND)app.Query(qOptionsBarWindow);
    const HWND hPalette = GetAncestor(hBar, GA_ROOT);
    const HWND hCalendar = (HWND)app.Query(qCalendarWindow);
    ASSERT_TRUE(hPalette != app.Frame() && IsWindowVisible(hPalette));
    auto inside = [](HWND hPane, HWND hWnd) { return hWnd && (hWnd == hPane || IsChild(hPane, hWnd)); };
    auto paletteOnTop = [&] {
        for (HWND hWnd = GetWindow(app.Frame(), GW_HWNDPREV); hWnd; hWnd = GetWindow(hWnd, GW_HWNDPREV))
            if (hWnd == hPalette)
                return true;
        return false;
    };
    ASSERT_TRUE(Activate(app));
    ASSERT_TRUE(WaitUntil(paletteOnTop));
    // The bar's controls as the screen shows them, the keyboard in the calendar.
    const std::vector<DWORD> before = SettledScreenPixels(hBar);

    for (bool bFromBar : {false, true})
    {
        SCOPED_TRACE(bFromBar ? "Shift+F6 from the bar" : "a click in the calendar");
        ASSERT_TRUE(Activate(app));
        if (bFromBar)
        {
            TypeKey({}, VK_F6);
            ASSERT_TRUE(WaitUntil([&] { return inside(hBar, FocusOf(app)); }, 3000)) << FocusOf(app);
            TypeKey({VK_SHIFT}, VK_F6);
        }
        else
        {
            POINT pt = {};
            ASSERT_TRUE(FindFreePoint(app, &pt));
            ClientToScreen(hCalendar, &pt);
            SetCursorPos(pt.x, pt.y);
            mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
            mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        }
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(app) == hCalendar; }, 3000)) << FocusOf(app);
        for (WORD wKey : {'L', 'U', 'N', 'C', 'H'})
            TypeKey({}, wKey);
        HWND hEditor = NULL;
        ASSERT_TRUE(WaitUntil([&] {
            hEditor = FindWindowExW(hCalendar, NULL, L"Edit", NULL);
            return hEditor && IsWindowVisible(hEditor) && Lower(WindowText(hEditor)) == L"lunch";
        })) << Joined({WindowText(hEditor)});
        EXPECT_TRUE(WaitUntil(paletteOnTop, 3000)) << "the main window lies over the bar";
        EXPECT_TRUE(WaitUntil([&] { return ScreenPixels(hBar) == before; }, 3000)) << "the screen does not show the bar";
        TypeKey({}, VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hEditor) || !IsWindowVisible(hEditor); }));
    }
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    ASSERT_TRUE(app.Close());
}
