// The calendar's reactions in the program: context menus in each kind of view, double clicks, the Enter
// key, the delete question, the item texts and the tooltip modes.
#include "app_harness.h"

#include <algorithm>

using namespace dm_app;

namespace
{
enum
{
    idDay = 32771, idWorkWeek = 32772, idWeek = 32773, idMonth = 32774, idTimeline = 32815, idScale15 = 32778,
    idTimeZone = 32782, idGoToDay = 32789, idDelete = 32790, idProperties = 32791, idCopy = 32792,
    idAddEvent = 32798, idReminders = 32799, idToolTips = 1025, idScale = 1016,
    // the occurrence-or-series question
    idOccurrence = 101, idSeries = 102,
};
const wchar_t kEventDialog[] = L"Appointment and Event Details";

struct ViewEvent
{
    std::wstring strLine;   // "subject|icon ids"
    POINT pt;               // its centre, client coordinates of the control
};

std::vector<ViewEvent> ViewEvents(AppRun& app)
{
    std::vector<ViewEvent> events;
    for (int i = 0;; i++)
    {
        LRESULT lPoint = app.Query(qViewEvent, i);
        if (lPoint == -1)
            break;
        events.push_back({FromUtf8(dm_test::ReadWholeFile(app.DumpPath())),
                          {(short)LOWORD(lPoint), (short)HIWORD(lPoint)}});
    }
    return events;
}

// The first view event whose subject is strSubject.
bool FindEvent(AppRun& app, const std::wstring& strSubject, ViewEvent* pFound)
{
    for (const ViewEvent& event : ViewEvents(app))
        if (event.strLine.rfind(strSubject + L"|", 0) == 0)
        {
            *pFound = event;
            return true;
        }
    return false;
}

// The view event once the view has laid it out: its centre hits it.
bool WaitForEvent(AppRun& app, const std::wstring& strSubject, ViewEvent* pFound)
{
    return WaitUntil([&] {
        return FindEvent(app, strSubject, pFound) && app.Query(qHitTest, MAKELPARAM(pFound->pt.x, pFound->pt.y)) == 3;
    });
}

// The context menu at a point of the control, answered by nCommand (0 chooses nothing); the menu's
// items ("id|text|checked" lines).
std::wstring ContextMenu(AppRun& app, POINT pt, UINT nCommand)
{
    HWND hControl = (HWND)app.Query(qCalendarWindow);
    app.Query(qArmPopup, nCommand);
    ClientToScreen(hControl, &pt);
    PostMessageW(hControl, WM_CONTEXTMENU, (WPARAM)hControl, MAKELPARAM(pt.x, pt.y));
    if (!WaitUntil([&] { return app.Query(qLastPopup) >= 0; }))
        return L"<no menu>";
    return FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
}

// Right after the start the frame may still change its size (shown maximised, then put back where the
// settings place it): true once the calendar's client size has stayed the same for nStableMs.
bool WaitForSettledSize(AppRun& app, int nStableMs = 1000)
{
    HWND hControl = (HWND)app.Query(qCalendarWindow);
    RECT rcSeen = {-1, -1, -1, -1};
    auto tSeen = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
            RECT rc = {};
            GetClientRect(hControl, &rc);
            auto tNow = std::chrono::steady_clock::now();
            if (!EqualRect(&rc, &rcSeen))
            {
                rcSeen = rc;
                tSeen = tNow;
                return false;
            }
            return tNow - tSeen >= std::chrono::milliseconds(nStableMs);
        },
        10000);
}
}   // namespace

TEST(AppView, ContextMenusDoubleClicksKeysAndTooltips)
{
    AppRun app(L"view");
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 8; }));
    ASSERT_EQ(3, app.Query(qViewType));
    // The sample's due reminders come up by themselves: their window is put away, the calendar keeping the
    // keyboard its own tooltips need.
    ASSERT_TRUE(app.AnswerBox(L"2 Reminders", IDCANCEL));

    ViewEvent lunch, now, yesterday;
    ASSERT_TRUE(FindEvent(app, L"Event &Now [Tentative]", &now));
    ASSERT_TRUE(FindEvent(app, L"Yesterday Event", &yesterday));

    // The Office 2007 look gives reminders (-1), meetings (-4) and private events (-5) their icons. The first
    // lunch occurrence shown (1 March) lies before now and has no reminder left: only the meeting icon.
    const struct
    {
        const wchar_t* lpszSubject;
        const wchar_t* lpszIcons;
    } iconCases[] = {{L"Event &Now [Tentative]", L"-1"}, {L"Private", L"-4,-5"},
                     {L"Recurrence event - lunch", L"-4"}, {L"Multi day Event", L"-1"}, {L"Yesterday Event", L""}};
    for (const auto& c : iconCases)
    {
        ViewEvent event;
        ASSERT_TRUE(FindEvent(app, c.lpszSubject, &event)) << c.lpszSubject;
        EXPECT_EQ(std::wstring(c.lpszSubject) + L"|" + c.lpszIcons, event.strLine);
    }

    // An event's menu: Properties opens the event's dialog on a copy.
    EXPECT_EQ(L"32792|Copy event|0\n32790|Delete event|0\n32791|Properties|0\n", ContextMenu(app, now.pt, idProperties));
    HWND hDlg = app.WaitForBox(kEventDialog);
    ASSERT_TRUE(hDlg);
    EXPECT_EQ(L"Event &Now [Tentative]", WindowText(GetDlgItem(hDlg, 100)));
    AppRun::Answer(hDlg, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));

    // Copy event puts the event on the clipboard.
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    CloseClipboard();
    const UINT uFormat = RegisterClipboardFormatW(L"QKVCalendar_CF_Event");
    ContextMenu(app, yesterday.pt, idCopy);
    EXPECT_TRUE(WaitUntil([&] { return IsClipboardFormatAvailable(uFormat) != FALSE; }));

    // Deleting a single event asks; No keeps it, Yes deletes it.
    ASSERT_TRUE(FindEvent(app, L"Yesterday Event", &yesterday));
    ContextMenu(app, yesterday.pt, idDelete);
    ASSERT_TRUE(app.AnswerBox(L"Would you like to delete event: \"Yesterday Event\" ?", IDNO));
    EXPECT_EQ(8, app.Query(qEventCount));
    ASSERT_TRUE(FindEvent(app, L"Yesterday Event", &yesterday));
    ContextMenu(app, yesterday.pt, idDelete);
    ASSERT_TRUE(app.AnswerBox(L"Would you like to delete event: \"Yesterday Event\" ?", IDYES));
    EXPECT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 7; }));
    // A recurring event gets the control's own occurrence-or-series question instead.
    ASSERT_TRUE(FindEvent(app, L"Recurrence event - lunch", &lunch));
    ContextMenu(app, lunch.pt, idDelete);
    HWND hSeries = app.WaitForBox(L"Confirm Delete");
    ASSERT_TRUE(hSeries) << app.ListBoxes();
    EXPECT_FALSE(app.FindBox(L"Would you like to delete event"));
    AppRun::Answer(hSeries, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hSeries); }));
    EXPECT_EQ(7, app.Query(qEventCount));

    // The month view's free space: "Add new event" opens the dialog; "Go to This Day" (on today, above
    // today's first event) shows that day in the day view.
    POINT ptFree;
    ASSERT_TRUE(FindFreePoint(app, &ptFree));
    EXPECT_EQ(L"32789|Go to This &Day|0\n32798|&Add new event|0\n", ContextMenu(app, ptFree, idAddEvent));
    ASSERT_TRUE(app.AnswerBox(kEventDialog, IDCANCEL));
    POINT ptToday = now.pt;
    while (ptToday.y > 0 && app.Query(qHitTest, MAKELPARAM(ptToday.x, ptToday.y)) != 1)
        ptToday.y--;
    ContextMenu(app, ptToday, idGoToDay);
    EXPECT_TRUE(WaitUntil([&] { return app.Query(qViewType) == 0; }));

    ASSERT_TRUE(FindFreePoint(app, &ptFree));
    // Double click: on free time a new event, on an event that event (the whole series preset).
    PostToControl(app, WM_LBUTTONDBLCLK, MK_LBUTTON, ptFree);
    ASSERT_TRUE(app.AnswerBox(kEventDialog, IDCANCEL));
    ViewEvent inDay;
    ASSERT_TRUE(FindEvent(app, L"Event &Now [Tentative]", &inDay));
    PostToControl(app, WM_LBUTTONDBLCLK, MK_LBUTTON, inDay.pt);
    hDlg = app.WaitForBox(kEventDialog);
    ASSERT_TRUE(hDlg);
    EXPECT_EQ(L"Event &Now [Tentative]", WindowText(GetDlgItem(hDlg, 100)));
    AppRun::Answer(hDlg, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));

    // Enter: a new event without a selected event, the selected event after a click on it.
    for (bool bSelected : {false, true})
    {
        if (bSelected)
        {
            PostToControl(app, WM_LBUTTONDOWN, MK_LBUTTON, inDay.pt);
            PostToControl(app, WM_LBUTTONUP, 0, inDay.pt);
        }
        PostMessageW((HWND)app.Query(qCalendarWindow), WM_KEYDOWN, VK_RETURN, 0);
        hDlg = app.WaitForBox(kEventDialog);
        ASSERT_TRUE(hDlg);
        EXPECT_EQ(bSelected ? L"Event &Now [Tentative]" : L"", WindowText(GetDlgItem(hDlg, 100)));
        AppRun::Answer(hDlg, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
    }

    // The tooltip modes: the control's own (0), the custom one with id, times and subject (1), none (2). The
    // mouse over the event reaches the framework's tooltip filter, which asks the control for its tool, and
    // rests there for the control's own tip window.
    HWND hBar = (HWND)app.Query(qOptionsBarWindow);
    HWND hCombo = GetDlgItem(hBar, idToolTips);
    HWND hControl = (HWND)app.Query(qCalendarWindow);
    auto tools = [&] { return app.Query(qToolTip) < 0 ? L"<no tooltip>" : FromUtf8(dm_test::ReadWholeFile(app.DumpPath())); };
    for (int nMode : {1, 2, 0})
    {
        SCOPED_TRACE(nMode);
        SendMessageTimeoutW(hCombo, CB_SETCURSEL, nMode, 0, SMTO_NORMAL, 5000, NULL);
        SendMessageTimeoutW(hBar, WM_COMMAND, MAKEWPARAM(idToolTips, CBN_SELCHANGE), (LPARAM)hCombo, SMTO_NORMAL, 5000, NULL);
        ASSERT_EQ(nMode, app.Query(qTooltipMode));
        auto moveTo = [&](POINT pt) {
            POINT ptScreen = pt;
            ClientToScreen(hControl, &ptScreen);
            SetCursorPos(ptScreen.x, ptScreen.y);
            PostToControl(app, WM_MOUSEMOVE, 0, pt);
        };
        // Off the event first, so that coming onto it is a new hit: the custom tip the mode before showed goes
        // there (the control's own tip may come up over the free place in mode 0).
        moveTo(ptFree);
        ASSERT_TRUE(WaitUntil([&] {
            return tools().find(L"shown|") == std::wstring::npos &&
                   (nMode == 0 || !IsWindowVisible((HWND)app.Query(qCalendarTip)));
        })) << Joined({tools()});
        moveTo(inDay.pt);
        // Mode 1 shows the custom tip; the others never show it.
        std::wstring strTools;
        const bool bShown = WaitUntil([&] { return (strTools = tools()).find(L"shown|[ID = 0x") != std::wstring::npos; },
                                      nMode == 1 ? 10000 : 2000);
        EXPECT_EQ(nMode == 1, bShown) << Joined({strTools});
        if (nMode == 1)
        {
            EXPECT_NE(std::wstring::npos, strTools.find(L") Event &Now [Tentative]\n")) << Joined({strTools});
        }
        // Only mode 0 shows the control's own tip; 1 and 2 keep it away.
        const bool bOwnShown = WaitUntil([&] { return IsWindowVisible((HWND)app.Query(qCalendarTip)) != FALSE; },
                                         nMode == 0 ? 10000 : 2000);
        EXPECT_EQ(nMode == 0, bOwnShown);
    }
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    // The day view's menu ticks the time scale of the view and runs the view's commands.
    std::wstring strMenu = ContextMenu(app, ptFree, idScale15);
    EXPECT_NE(std::wstring::npos, strMenu.find(L"32777|&30 Minutes|1\n")) << strMenu;
    EXPECT_NE(std::wstring::npos, strMenu.find(L"32776|6&0 Minutes|0\n")) << strMenu;
    EXPECT_NE(std::wstring::npos, strMenu.find(L"32782|&Change time zone|0\n")) << strMenu;
    EXPECT_EQ(15, app.Query(qDayViewScale));
    // The rows are smaller now: the events moved.
    ASSERT_TRUE(FindFreePoint(app, &ptFree));
    strMenu = ContextMenu(app, ptFree, 0);
    EXPECT_NE(std::wstring::npos, strMenu.find(L"32778|&15 Minutes|1\n")) << strMenu;

    // The timeline's menu has no "Go to This Day".
    app.Command(idTimeline);
    ASSERT_EQ(5, app.Query(qViewType));
    ASSERT_TRUE(FindFreePoint(app, &ptFree));
    EXPECT_EQ(L"32798|&Add new event|0\n", ContextMenu(app, ptFree, idAddEvent));
    ASSERT_TRUE(app.AnswerBox(kEventDialog, IDCANCEL));
    app.Command(idTimeline);

    // Item texts: the subject reversed by characters, a surrogate pair kept whole; the markup template
    // replaced.
    ASSERT_TRUE(dm_test::WriteWholeFile(app.DumpPath(), "ab\xF0\x9F\x98\x80" "c"));
    ASSERT_EQ(5, app.Query(qItemText, 1));
    EXPECT_EQ(L"c\U0001F600ba", FromUtf8(dm_test::ReadWholeFile(app.DumpPath())));
    ASSERT_TRUE(dm_test::WriteWholeFile(app.DumpPath(), "x"));
    EXPECT_EQ(463, app.Query(qItemText, 0x4000000));
    EXPECT_EQ(0u, FromUtf8(dm_test::ReadWholeFile(app.DumpPath())).find(L"<StackPanel Margin='2, 2, 2, 2' VerticalAlignment='Top'HorizontalAlignment='Center'>"));

    EXPECT_TRUE(app.Close());
}

// The menus of the day, work-week, week and timeline views: an event's commands in each, the free place's
// commands of each kind of view, the time-scale ticks by range, and no menu outside every day; then how
// each way of opening a recurring event presets the occurrence-or-series question.
// A view command fills the view it shows once, and once more for the options bar's settings of that view
// (applied together, whatever their number).
TEST(AppView, ViewCommandsFillTheViewOnceForTheBarsSettings)
{
    AppRun app(L"view-populates");
    ASSERT_TRUE(app.StartWithSampleEvents());
    const struct
    {
        UINT nCommand;
        int nType;
        int nPopulates;
    } switches[] = {{idWeek, 2, 2}, {idMonth, 3, 2}, {idDay, 0, 1}, {idMonth, 3, 2}, {idWorkWeek, 1, 1}};
    // The start's own fills (the sample set arriving, refreshes it posted) are over before counting begins:
    // on a loaded machine the last of them can come after the events are all there, and the fill a
    // change of the data asks for comes 200 ms after it, so the quiet has to last longer than that.
    auto tQuietSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] {
        const auto tNow = std::chrono::steady_clock::now();
        if (app.Query(qPopulateCount) != 0)
            tQuietSince = tNow;
        return tNow - tQuietSince >= std::chrono::milliseconds(600);
    }));
    for (const auto& s : switches)
    {
        SCOPED_TRACE(s.nCommand);
        app.Command(s.nCommand);
        ASSERT_EQ(s.nType, app.Query(qViewType));
        EXPECT_EQ(s.nPopulates, app.Query(qPopulateCount));
    }
    EXPECT_TRUE(app.Close());
}

TEST(AppView, MenusOfEachView)
{
    AppRun app(L"view-menus");
    ASSERT_TRUE(app.StartWithSampleEvents());
    // The pointer rests away from the calendar: over an event's edge it would make a context menu wait for
    // the end of a drag that never comes.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    const UINT uEventFormat = RegisterClipboardFormatW(L"QKVCalendar_CF_Event");
    const std::wstring strDayMenu = L"32776|6&0 Minutes|0\n32777|&30 Minutes|1\n32778|&15 Minutes|0\n"
                                    L"32779|10 &Minutes|0\n32780|&6 Minutes|0\n32781|&5 Minutes|0\n"
                                    L"32782|&Change time zone|0\n32798|&Add new event|0\n";
    const struct
    {
        UINT nCommand;
        int nType;
        std::wstring strFreeMenu;
    } views[] = {
        {idDay, 0, strDayMenu},
        {idWorkWeek, 1, strDayMenu},
        {idWeek, 2, L"32789|Go to This &Day|0\n32798|&Add new event|0\n"},
        {idTimeline, 5, L"32798|&Add new event|0\n"},
    };
    for (const auto& v : views)
    {
        SCOPED_TRACE(v.nCommand);
        app.Command(v.nCommand);
        ASSERT_EQ(v.nType, app.Query(qViewType));
        // An event (one that every view shows): its properties on a copy, the copy to the clipboard, and
        // the question before deleting it.
        ViewEvent now;
        ASSERT_TRUE(WaitForEvent(app, L"Multi day Event", &now));
        EXPECT_EQ(L"32792|Copy event|0\n32790|Delete event|0\n32791|Properties|0\n",
                  ContextMenu(app, now.pt, idProperties));
        HWND hDlg = app.WaitForBox(kEventDialog);
        ASSERT_TRUE(hDlg) << app.ListBoxes();
        EXPECT_EQ(L"Multi day Event", WindowText(GetDlgItem(hDlg, 100)));
        AppRun::Answer(hDlg, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));
        ASSERT_TRUE(OpenClipboard(NULL));
        EmptyClipboard();
        CloseClipboard();
        ContextMenu(app, now.pt, idCopy);
        EXPECT_TRUE(WaitUntil([&] { return IsClipboardFormatAvailable(uEventFormat) != FALSE; }));
        ContextMenu(app, now.pt, idDelete);
        ASSERT_TRUE(app.AnswerBox(L"Would you like to delete event: \"Multi day Event\" ?", IDNO));
        EXPECT_EQ(8, app.Query(qEventCount));
        // A free place: the new-event dialog from the view's own menu.
        POINT ptFree;
        ASSERT_TRUE(FindFreePoint(app, &ptFree));
        EXPECT_EQ(v.strFreeMenu, ContextMenu(app, ptFree, idAddEvent));
        ASSERT_TRUE(app.AnswerBox(kEventDialog, IDCANCEL));
        if (v.nCommand == idTimeline)
            app.Command(idTimeline);
    }

    // The timeline's new event starts at the time clicked.
    app.Command(idTimeline);
    POINT ptFree;
    ASSERT_TRUE(FindFreePoint(app, &ptFree));
    ASSERT_EQ(1, app.Query(qHitTest, MAKELPARAM(ptFree.x, ptFree.y)));
    const std::wstring strClicked = FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
    ContextMenu(app, ptFree, idAddEvent);
    HWND hDlg = app.WaitForBox(kEventDialog);
    ASSERT_TRUE(hDlg);
    AppRun::SetItemText(hDlg, 100, L"Clicked here");
    AppRun::Answer(hDlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 9; })) << app.ListBoxes();
    std::wstring strStart = L"<none>";
    for (const std::wstring& strLine : app.DumpEvents())
        if (strLine.rfind(L"Clicked here|", 0) == 0)
            strStart = strLine.substr(strLine.find(L'|', 13) + 1, 16);
    EXPECT_EQ(strClicked, strStart);
    app.Command(idTimeline);

    // The week view's "Go to This Day" shows the day clicked in the day view.
    app.Command(idWeek);
    ASSERT_TRUE(FindFreePoint(app, &ptFree));
    ASSERT_EQ(1, app.Query(qHitTest, MAKELPARAM(ptFree.x, ptFree.y)));
    const std::wstring strDay = FromUtf8(dm_test::ReadWholeFile(app.DumpPath())).substr(0, 10);
    ContextMenu(app, ptFree, idGoToDay);
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qViewType) == 0; }));
    ASSERT_EQ(1, app.Query(qPickerSelection, 0));
    EXPECT_EQ(strDay + L"|" + strDay, FromUtf8(dm_test::ReadWholeFile(app.DumpPath())));

    // The day view's "Change time zone" opens the view's dialog.
    ASSERT_TRUE(FindFreePoint(app, &ptFree));
    ContextMenu(app, ptFree, idTimeZone);
    ASSERT_TRUE(app.AnswerBox(L"Time Zone", IDCANCEL));

    // The tick goes to the range the interval lies in; below five minutes to none. The options bar's time
    // scale list carries the interval.
    HWND hBar = (HWND)app.Query(qOptionsBarWindow);
    HWND hScale = GetDlgItem(hBar, idScale);
    const struct
    {
        int nMinutes;
        UINT nTicked;
    } ticks[] = {{120, 32776}, {59, 32777}, {29, 32778}, {14, 32779}, {9, 32780}, {6, 32780}, {5, 32781}, {4, 0}};
    for (const auto& t : ticks)
    {
        SCOPED_TRACE(t.nMinutes);
        SendMessageTimeoutW(hScale, CB_SETITEMDATA, 0, t.nMinutes, SMTO_NORMAL, 5000, NULL);
        SendMessageTimeoutW(hScale, CB_SETCURSEL, 0, 0, SMTO_NORMAL, 5000, NULL);
        SendMessageTimeoutW(hBar, WM_COMMAND, MAKEWPARAM(idScale, CBN_SELCHANGE), (LPARAM)hScale, SMTO_NORMAL, 5000,
                            NULL);
        ASSERT_EQ(t.nMinutes, app.Query(qDayViewScale));
        ASSERT_TRUE(FindFreePoint(app, &ptFree));
        std::wstring strTicked;
        std::wstring strMenu = ContextMenu(app, ptFree, 0);
        for (size_t nStart = 0, nEnd; (nEnd = strMenu.find(L'\n', nStart)) != std::wstring::npos; nStart = nEnd + 1)
            if (strMenu.compare(nEnd - 2, 2, L"|1") == 0)
                strTicked += strMenu.substr(nStart, 5);
        EXPECT_EQ(t.nTicked ? std::to_wstring(t.nTicked) : L"", strTicked) << strMenu;
    }

    // Typing on a free place opens the subject editor of a new event; Enter there is the editor's (the control
    // hears it too): the event keeps the text and no dialog opens.
    ASSERT_TRUE(FindFreePoint(app, &ptFree));
    HWND hEditor = StartTypingAt(app, ptFree, L'Q');
    ASSERT_TRUE(hEditor);
    PostMessageW(hEditor, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 10; })) << app.ListBoxes();
    EXPECT_FALSE(app.WaitForBox(kEventDialog, 1000));
    bool bTyped = false;
    for (const std::wstring& strLine : app.DumpEvents())
        bTyped = bTyped || strLine.rfind(L"Q|", 0) == 0;
    EXPECT_TRUE(bTyped);

    // Outside every day (the month view's row of day names) the control offers no menu.
    app.Command(idMonth);
    RECT rc;
    HWND hControl = (HWND)app.Query(qCalendarWindow);
    GetClientRect(hControl, &rc);
    POINT ptOutside = {-1, -1};
    for (int y = rc.top + 1; y < rc.bottom && ptOutside.y < 0; y += 2)
        if (app.Query(qHitTest, MAKELPARAM(rc.right / 2, y)) == -1)
            ptOutside = {rc.right / 2, y};
    ASSERT_GE(ptOutside.y, 0);
    app.Query(qArmPopup, 0);
    POINT ptScreen = ptOutside;
    ClientToScreen(hControl, &ptScreen);
    // Sent, not posted: it has been handled when the next query comes.
    SendMessageTimeoutW(hControl, WM_CONTEXTMENU, (WPARAM)hControl, MAKELPARAM(ptScreen.x, ptScreen.y), SMTO_NORMAL,
                        5000, NULL);
    EXPECT_EQ(-1, app.Query(qLastPopup));

    // A recurring event first asks whether to open the occurrence or the series: "Properties" presets the
    // occurrence, a double click the series, and Enter (on the selected event) leaves the dialog's preset,
    // the occurrence.
    ViewEvent lunch;
    ASSERT_TRUE(WaitForEvent(app, L"Recurrence event - lunch", &lunch));
    enum { byMenu, byDoubleClick, byEnter };
    const struct
    {
        int nWay;
        int nPreset;
    } opens[] = {{byMenu, idOccurrence}, {byDoubleClick, idSeries}, {byEnter, idOccurrence}};
    for (const auto& o : opens)
    {
        SCOPED_TRACE(o.nWay);
        if (o.nWay == byMenu)
            ContextMenu(app, lunch.pt, idProperties);
        else if (o.nWay == byDoubleClick)
            PostToControl(app, WM_LBUTTONDBLCLK, MK_LBUTTON, lunch.pt);
        else
        {
            PostToControl(app, WM_LBUTTONDOWN, MK_LBUTTON, lunch.pt);
            PostToControl(app, WM_LBUTTONUP, 0, lunch.pt);
            PostMessageW(hControl, WM_KEYDOWN, VK_RETURN, 0);
        }
        HWND hAsk = app.WaitForBox(L"Open Recurring item");
        ASSERT_TRUE(hAsk) << app.ListBoxes();
        for (int nID : {idOccurrence, idSeries})
            EXPECT_EQ(nID == o.nPreset ? BST_CHECKED : BST_UNCHECKED,
                      SendMessageW(GetDlgItem(hAsk, nID), BM_GETCHECK, 0, 0)) << nID;
        AppRun::Answer(hAsk, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hAsk); }));
        EXPECT_FALSE(app.FindBox(kEventDialog));
    }

    EXPECT_TRUE(app.Close());
}

// The "Click to add appointment" hint over a free slot of the day view gives way to the event dialog that a
// double click there opens: hidden while the dialog is open, however the mouse moves over the calendar then
// and however long it rests, and shown again by a hover once the dialog is gone.
TEST(AppView, AddAppointmentHintStaysOffTheEventDialog)
{
    AppRun app(L"view-hint");
    ASSERT_TRUE(app.StartWithSampleEvents());
    app.Command(idDay);
    ASSERT_EQ(0, app.Query(qViewType));
    ASSERT_TRUE(WaitForSettledSize(app));
    // A free slot and another one beside it, once the day view has been laid out after the switch.
    POINT ptFree = {}, ptOther = {};
    auto findSlots = [&] {
        if (!FindFreePoint(app, &ptFree))
            return false;
        for (int dy : {-40, 40, -80})
        {
            ptOther = {ptFree.x, ptFree.y + dy};
            if (app.Query(qHitTest, MAKELPARAM(ptOther.x, ptOther.y)) == 1)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitUntil(findSlots, 5000)) << ptFree.x << "," << ptFree.y;
    HWND hControl = (HWND)app.Query(qCalendarWindow);
    // The hint comes only to the control with the keyboard focus, which the windows made after the start
    // must have left where it was.
    GUITHREADINFO gti = {sizeof(gti)};
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(hControl, NULL), &gti));
    EXPECT_EQ(hControl, gti.hwndFocus);
    auto hover = [&](POINT pt) {
        POINT ptScreen = pt;
        ClientToScreen(hControl, &ptScreen);
        SetCursorPos(ptScreen.x, ptScreen.y);
        PostToControl(app, WM_MOUSEMOVE, 0, pt);
    };
    auto tipShown = [&] {
        HWND hTip = (HWND)app.Query(qCalendarTip);
        return hTip && IsWindowVisible(hTip);
    };
    // From another slot onto this one: a new hit, so the hint comes after its delay.
    hover(ptOther);
    hover(ptFree);
    ASSERT_TRUE(WaitUntil(tipShown, 10000));

    PostToControl(app, WM_LBUTTONDOWN, MK_LBUTTON, ptFree);
    PostToControl(app, WM_LBUTTONUP, 0, ptFree);
    PostToControl(app, WM_LBUTTONDBLCLK, MK_LBUTTON, ptFree);
    PostToControl(app, WM_LBUTTONUP, 0, ptFree);
    HWND hDlg = app.WaitForBox(kEventDialog);
    ASSERT_TRUE(hDlg) << app.ListBoxes();
    EXPECT_FALSE(tipShown());
    // The mouse moves over the calendar's slots while the dialog is open; the hint's delay passes twice.
    for (POINT pt : {ptOther, ptFree, ptOther})
        hover(pt);
    EXPECT_FALSE(WaitUntil(tipShown, 3000)) << "the hint came back over the dialog";
    AppRun::Answer(hDlg, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); }));

    hover(ptFree);
    hover(ptOther);
    EXPECT_TRUE(WaitUntil(tipShown, 10000));
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    EXPECT_TRUE(app.Close());
}

// The month view's event icons (flags, the star) come back with the Office 2007 look after the month view was
// shown in a classic look, through the sequence of tabs and themes a user went through.
TEST(AppView, MonthViewIconsComeBackWithTheOffice2007Look)
{
    AppRun app(L"view-icons");
    app.CopyStyles();
    ASSERT_TRUE(app.StartWithSampleEvents());
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    ASSERT_EQ(3, app.Query(qViewType));
    enum { partWeek = 2, partMonth = 4, partWorkWeek = 16 };
    enum { office2000, officeXP, office2003, office2007Blue, office2007Silver };
    ASSERT_TRUE(app.ClickCaptionPart(partWeek));
    ASSERT_TRUE(app.ClickCaptionPart(partWorkWeek));
    ASSERT_TRUE(app.ChooseTheme(office2000));
    ASSERT_TRUE(app.ClickCaptionPart(partMonth));
    for (int nTheme : {officeXP, office2003, office2007Silver, office2007Blue})
        ASSERT_TRUE(app.ChooseTheme(nTheme)) << nTheme;
    ASSERT_EQ(3, app.Query(qViewType));

    // The icons are given as the view populates; the same as at the start.
    for (const auto& c : {std::make_pair(L"Private", L"-4,-5"), std::make_pair(L"Recurrence event - lunch", L"-4")})
    {
        ViewEvent event;
        ASSERT_TRUE(FindEvent(app, c.first, &event)) << c.first;
        EXPECT_EQ(std::wstring(c.first) + L"|" + c.second, event.strLine);
    }
    EXPECT_TRUE(app.Close());
}

// Under the Office 2007 theme an event whose subject begins with "*" is drawn with the struck-out font in
// the day view, and only that event, and Tuesdays in the month view in their own colours; the week view
// and the month view's events are left alone, and without the theme nothing asks for either.
TEST(AppView, Office2007StruckOutSubjectsAndTuesdays)
{
    AppRun app(L"view-struck");
    ASSERT_TRUE(app.StartWithSampleEvents());
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    // Events drawn with the struck-out font when the control is drawn anew.
    auto struckOut = [&]() { return app.Query(qStruckOutCount); };
    // Pixels of the frame in the Tuesday backgrounds (0x8080C4 and 0x8080E6 as colour references).
    auto tuesdayPixels = [&]() {
        std::vector<DWORD> pixels;
        int cx = 0, cy = 0;
        if (!app.Capture(pixels, cx, cy))
            return -1;
        int nCount = 0;
        for (DWORD dw : pixels)
            nCount += (dw & 0xFFFFFF) == 0xC48080 || (dw & 0xFFFFFF) == 0xE68080;
        return nCount;
    };

    app.Command(idDay);
    EXPECT_EQ(0, struckOut());
    ViewEvent event;
    ASSERT_TRUE(WaitForEvent(app, L"Multi day Event", &event));
    ContextMenu(app, event.pt, idProperties);
    HWND hDlg = app.WaitForBox(kEventDialog);
    ASSERT_TRUE(hDlg);
    AppRun::SetItemText(hDlg, 100, L"*Multi day Event");
    AppRun::Answer(hDlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return FindEvent(app, L"*Multi day Event", &event); })) << app.ListBoxes();

    // The event covers 9 to 11 March: one bar in the day view's all-day area, a piece in each day of the
    // week and month views.
    const struct
    {
        UINT nCommand;
        int nPieces;
        bool bTuesdays;
    } views[] = {{idDay, 1, false}, {idWeek, 0, false}, {idMonth, 0, true}};
    for (int nTheme : {3, 2})
    {
        if (nTheme == 2)
        {
            // Office 2003 draws without a theme.
            ASSERT_TRUE(app.ChooseTheme(2));
            ASSERT_EQ(2, app.Query(qCalendarPaintTheme));
        }
        for (const auto& v : views)
        {
            SCOPED_TRACE(std::to_string(nTheme) + " " + std::to_string(v.nCommand));
            app.Command(v.nCommand);
            EXPECT_EQ(nTheme == 3 ? v.nPieces : 0, struckOut());
            int nTuesday = tuesdayPixels();
            if (nTheme == 3 && v.bTuesdays)
                EXPECT_GT(nTuesday, 1000);
            else
                EXPECT_EQ(0, nTuesday);
        }
    }

    EXPECT_TRUE(app.Close());
}

// Opening one occurrence of a recurring event asks which to change: the occurrence becomes a changed
// occurrence of its own and leaves the series as it was; the series changes the series. The memory file keeps
// both through closing and opening again: times, label, reminder, pattern and the changed occurrence.
TEST(AppView, OccurrenceOrSeriesChangedAndKeptInTheFile)
{
    auto sorted = [](std::vector<std::wstring> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // Opens the lunch event at a point through the question, answered nChoice, and sets one field.
    auto edit = [](AppRun& app, POINT pt, int nChoice, int nField, const std::wstring& strText) {
        PostToControl(app, WM_LBUTTONDBLCLK, MK_LBUTTON, pt);
        HWND hAsk = app.WaitForBox(L"Open Recurring item");
        ASSERT_TRUE(hAsk) << app.ListBoxes();
        for (int nID : {idOccurrence, idSeries})
            SendMessageW(GetDlgItem(hAsk, nID), BM_SETCHECK, nID == nChoice ? BST_CHECKED : BST_UNCHECKED, 0);
        AppRun::Answer(hAsk, IDOK);
        HWND hDlg = app.WaitForBox(kEventDialog);
        ASSERT_TRUE(hDlg) << app.ListBoxes();
        AppRun::SetItemText(hDlg, nField, strText);
        AppRun::Answer(hDlg, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hDlg); })) << app.ListBoxes();
    };
    // The dump's line of the first event with this subject, split at '|'.
    auto fields = [](AppRun& app, const std::wstring& strSubject) {
        std::vector<std::wstring> parts;
        for (const std::wstring& strLine : app.DumpEvents())
            if (strLine.rfind(strSubject + L"|", 0) == 0)
            {
                for (size_t nStart = 0, nEnd;; nStart = nEnd + 1)
                {
                    nEnd = strLine.find(L'|', nStart);
                    parts.push_back(strLine.substr(nStart, nEnd - nStart));
                    if (nEnd == std::wstring::npos)
                        break;
                }
                break;
            }
        return parts;
    };
    const wchar_t kLunch[] = L"Recurrence event - lunch";

    // The month view's events: subject and icons, in the order shown.
    auto shownLines = [](AppRun& app) {
        std::vector<std::wstring> lines;
        for (const ViewEvent& event : ViewEvents(app))
            lines.push_back(event.strLine);
        return lines;
    };

    std::vector<std::wstring> saved, shown;
    {
        AppRun app(L"view-series");
        ASSERT_TRUE(app.StartWithSampleStore(L"Mem", app.Path(L"series.qkv_cal")));
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        app.Command(idMonth);
        const std::vector<std::wstring> master = fields(app, kLunch);
        ASSERT_GE(master.size(), 12u);
        EXPECT_EQ(L"1", master[10]);   // the series

        ViewEvent lunch;
        ASSERT_TRUE(WaitForEvent(app, kLunch, &lunch));
        edit(app, lunch.pt, idOccurrence, 100, L"Lunch moved");
        ViewEvent moved;
        ASSERT_TRUE(WaitForEvent(app, L"Lunch moved", &moved)) << app.ListBoxes();
        EXPECT_EQ(lunch.pt.x, moved.pt.x);
        EXPECT_EQ(lunch.pt.y, moved.pt.y);
        EXPECT_EQ(master, fields(app, kLunch));

        // Another occurrence, now the first one shown under the series' subject, changes the series.
        ASSERT_TRUE(WaitForEvent(app, kLunch, &lunch));
        edit(app, lunch.pt, idSeries, 101, L"Canteen");
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<std::wstring> now = fields(app, kLunch);
            return now.size() > 1 && now[1] == L"Canteen";
        })) << app.ListBoxes();
        std::vector<std::wstring> series = fields(app, kLunch);
        EXPECT_EQ(L"1", series[10]);
        EXPECT_TRUE(std::equal(master.begin() + 2, master.end(), series.begin() + 2));

        // The changed occurrence stays as it was.
        ASSERT_TRUE(FindEvent(app, L"Lunch moved", &moved));
        saved = sorted(app.DumpEvents());
        shown = shownLines(app);
        ASSERT_TRUE(app.Close());
    }

    AppRun app(L"view-series", true);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDNO));
    EXPECT_TRUE(WaitUntil([&] { return sorted(app.DumpEvents()) == saved; })) << app.ListBoxes();
    std::vector<std::wstring> read = sorted(app.DumpEvents());
    for (size_t i = 0; i < saved.size(); i++)
        EXPECT_EQ(saved[i], i < read.size() ? read[i] : L"<none>");
    app.Command(idMonth);
    ViewEvent moved;
    EXPECT_TRUE(WaitForEvent(app, L"Lunch moved", &moved));
    EXPECT_EQ(shown, shownLines(app));
    EXPECT_TRUE(app.Close());
}

// The week's multi-column option ("III") on the W tab: a click turns it on and shows the week as day-view
// columns, a second click turns it off again.
TEST(AppView, MultiColumnOptionOnTheWeekTab)
{
    AppRun app(L"view-multicolumn");
    ASSERT_TRUE(app.StartWithSampleEvents());
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    enum { partWeek = 2, partMultiColumn = 128 };
    auto part = [&](int nPartID) {
        if (app.Query(qCaptionPart, nPartID) == -1)
            return std::wstring(L"<none>");
        const std::vector<std::wstring> lines = app.DumpLines();
        if (lines.empty())
            return std::wstring(L"<empty>");
        return lines[0].substr(lines[0].find(L'|') + 1);   // visible|checked|text
    };
    enum { weekView = 2, fullWeekAsDays = 4 };
    ASSERT_TRUE(app.ClickCaptionPart(partWeek));
    EXPECT_EQ(weekView, app.Query(qViewType));
    EXPECT_EQ(L"1|0|III", part(partMultiColumn));
    ASSERT_TRUE(app.ClickCaptionPart(partMultiColumn));
    EXPECT_EQ(L"1|1|III", part(partMultiColumn));
    EXPECT_EQ(fullWeekAsDays, app.Query(qViewType));
    ASSERT_TRUE(app.ClickCaptionPart(partMultiColumn));
    EXPECT_EQ(L"1|0|III", part(partMultiColumn));
    EXPECT_EQ(weekView, app.Query(qViewType));
    EXPECT_TRUE(app.Close());
}

// Leaving the timeline, by the menu or by the caption bar's TL box, brings back the days shown before it came
// on, not today's.
TEST(AppView, TimelineOffReturnsToTheDaysShownBefore)
{
    AppRun app(L"view-timeline-back");
    ASSERT_TRUE(app.StartEmpty());
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    enum { partTimeline = 64, partNext = 512 };
    enum { monthView = 3, timelineView = 5 };
    auto shownDays = [&] {
        return app.Query(qPickerSelection) > 0 ? FromUtf8(dm_test::ReadWholeFile(app.DumpPath())) : L"<none>";
    };
    const std::wstring strToday = shownDays();
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(app.ClickCaptionPart(partNext));
    const std::wstring strLeft = shownDays();
    ASSERT_NE(strToday, strLeft);

    for (bool bCaptionBar : {false, true})
    {
        SCOPED_TRACE(bCaptionBar ? "caption bar" : "menu");
        for (int nView : {timelineView, monthView})
        {
            if (bCaptionBar)
                ASSERT_TRUE(app.ClickCaptionPart(partTimeline));
            else
                app.Command(idTimeline);
            ASSERT_TRUE(WaitUntil([&] { return app.Query(qViewType) == nView; }));
        }
        EXPECT_EQ(strLeft, shownDays());
    }
    EXPECT_TRUE(app.Close());
}


// Calendar > Reminders brings back the reminders window once the user is back in the frame (an event selected,
// Delete, No to the question): the window is shown in front of the frame, and active.
TEST(AppView, RemindersCommandBringsTheWindowToTheFront)
{
    AppRun app(L"remindersfront");
    // A calendar file has reminders on: the sample set's due reminders bring the window up by itself.
    ASSERT_TRUE(app.StartWithSampleStore(L"Mem", app.Path(L"reminders.qkv_cal"), true));
    HWND hReminders = app.WaitForBox(L"Reminders");
    ASSERT_TRUE(hReminders) << app.ListBoxes();
    ViewEvent now;
    ASSERT_TRUE(WaitForEvent(app, L"Event &Now [Tentative]", &now));
    PostToControl(app, WM_LBUTTONDOWN, MK_LBUTTON, now.pt);
    PostToControl(app, WM_LBUTTONUP, 0, now.pt);
    PostMessageW((HWND)app.Query(qCalendarWindow), WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_TRUE(app.AnswerBox(L"Would you like to delete event: \"Event &Now [Tentative]\" ?", IDNO));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app.Frame(); }));

    app.Command(idReminders);
    // The window lies above the frame among the top-level windows, and is the one the keys go to.
    auto inFront = [&] {
        for (HWND h = GetWindow(app.Frame(), GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
            if (h == hReminders)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil([&] { return inFront() && GetForegroundWindow() == hReminders; }, 5000))
        << "foreground " << GetForegroundWindow() << ", the window " << hReminders;
    EXPECT_TRUE(IsWindowVisible(hReminders));
    ASSERT_TRUE(app.Close());
}

// The calendar's tip never lies over a window of the program that came up over the calendar: answering the start
// question with the mouse leaves the pointer where the sample's reminders window then opens, and no "Click to add"
// hint comes up over that window, where it would hide what lies under it; a hint shown goes once the window comes
// up under the pointer.
TEST(AppView, NoTipLiesOverTheRemindersWindow)
{
    AppRun app(L"view-reminderstip");
    ASSERT_TRUE(app.Start());
    HWND hQuestion = app.WaitForBox(L"Would you like to populate the calendar with sample data?");
    ASSERT_TRUE(hQuestion);
    RECT rc = {};
    GetWindowRect(GetDlgItem(hQuestion, IDYES), &rc);
    const POINT ptYes = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    auto click = [] {
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    };
    SetCursorPos(ptYes.x, ptYes.y);
    // A click that came before the box took the mouse leaves it up: a user would click again.
    for (int nTry = 0; nTry < 3 && IsWindowVisible(hQuestion); nTry++)
    {
        click();
        WaitUntil([&] { return !IsWindowVisible(hQuestion); }, 3000);
    }
    HWND hReminders = app.WaitForBox(L"2 Reminders");
    ASSERT_TRUE(hReminders) << app.ListBoxes();
    auto overReminders = [&](POINT pt) { return GetAncestor(WindowFromPoint(pt), GA_ROOT) == hReminders; };
    ASSERT_TRUE(overReminders(ptYes)) << "the reminders window opens under the pointer";
    auto tipShown = [&] { return IsWindowVisible((HWND)app.Query(qCalendarTip)) != FALSE; };
    // The hint comes 1400 ms after the pointer came to rest.
    EXPECT_FALSE(WaitUntil(tipShown, 3000)) << "a tip over the reminders window";

    // A hint shown over the calendar goes when the window comes up under the pointer.
    GetWindowRect(hReminders, &rc);
    AppRun::Answer(hReminders, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(hReminders); }));
    app.Command(idDay);
    HWND hControl = (HWND)app.Query(qCalendarWindow);
    POINT ptFree = {};
    for (int y = rc.bottom - 10; y > rc.top && !ptFree.x; y -= 5)
    {
        POINT pt = {(rc.left + rc.right) / 2, y};
        ScreenToClient(hControl, &pt);
        if (app.Query(qHitTest, MAKELPARAM(pt.x, pt.y)) == 1)
            ptFree = {(rc.left + rc.right) / 2, y};
    }
    ASSERT_TRUE(ptFree.x) << "no free place of the day view where the reminders window opens";
    SetCursorPos(ptFree.x + 5, ptFree.y);
    SetCursorPos(ptFree.x, ptFree.y);
    ASSERT_TRUE(WaitUntil(tipShown, 5000)) << "the hint over a free place";
    app.Command(idReminders);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(hReminders) && overReminders(ptFree); }));
    EXPECT_TRUE(WaitUntil([&] { return !tipShown(); }, 5000)) << "the hint stays over the reminders window";
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    ASSERT_TRUE(app.Close());
}

// The day view's top row is the work-day start's, or as near to it as the rows allow (the day's last row at
// the bottom).
static void ExpectTopAtWorkDayStart(AppRun& app, const char* pszStep)
{
    SCOPED_TRACE(pszStep);
    const LRESULT lRows = app.Query(qDayViewRows);
    ASSERT_GE(lRows, 0);
    const int nTop = (int)(lRows & 1023), nVisible = (int)((lRows >> 10) & 1023), nRows = (int)(lRows >> 20);
    const int nStart = (int)(app.Query(qWorkDayStart) / app.Query(qDayViewScale));
    ASSERT_GT(nVisible, 0);
    EXPECT_EQ(std::min(nStart, nRows - nVisible), nTop) << nRows << " rows, " << nVisible << " shown";
}

// The day view opens at the work-day start, or as near to it as the rows allow (the day's last row at the bottom):
// after the start, a change of look each way, New and Open, with half-hour rows and with quarter hours, where a
// tall window has room for the start at the top.
TEST(AppView, TheDayViewOpensAtTheWorkDayStart)
{
    AppRun app(L"view-firsthour");
    ASSERT_TRUE(app.StartEmpty());
    enum { office2000 = 0, office2007Blue = 3 };
    auto expectStart = [&](const char* pszStep) { ExpectTopAtWorkDayStart(app, pszStep); };
    expectStart("start");
    app.Command(idDay);
    expectStart("day view");
    app.Command(idScale15);
    ASSERT_EQ(15, app.Query(qDayViewScale));
    app.Command(idWorkWeek);
    app.Command(idDay);
    ASSERT_TRUE(app.ChooseTheme(office2000));
    expectStart("Office 2000");
    ASSERT_TRUE(app.ChooseTheme(office2007Blue));
    expectStart("back to Office 2007");

    const std::wstring strFile = app.Path(L"first-hour.qkv_cal");
    app.PostCommand(0xE100);
    HWND hNew = app.WaitForBox(L"Create new file");
    ASSERT_TRUE(hNew) << app.ListBoxes();
    AppRun::Click(hNew, 1045);
    AppRun::SetItemText(hNew, 1028, strFile);
    AppRun::Answer(hNew, IDOK);
    ASSERT_TRUE(app.AnswerBox(L"Would You like to add default test events set?", IDNO));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qProviderOpen) == 1 && FileExists(strFile); })) << app.ListBoxes();
    app.Command(idDay);
    expectStart("New");

    app.PostCommand(0xE101);
    HWND hOpen = app.WaitForBox(L"Open file");
    ASSERT_TRUE(hOpen) << app.ListBoxes();
    AppRun::Answer(hOpen, IDOK);
    // The Open goes on after the box that names the file; the program is closed only after it.
    ASSERT_TRUE(app.AnswerBox(L"Opening the calendar file:", IDOK));
    ASSERT_TRUE(WaitUntil([&] {
        return app.Query(qProviderOpen) == 1 && app.Title() == ProviderTitle(L"Memory Data Provider", strFile);
    })) << app.Title();
    app.Command(idDay);
    expectStart("Open");
    EXPECT_TRUE(app.Close());
}

// A print preview or a print job lays the day view out for the paper and gives the screen's rows back: a view
// nobody scrolled still follows the work-day start when a change of look gives its rows another height, in
// the day and the work week, after a preview and after a job.
TEST(AppView, PrintingKeepsTheDayViewAtTheWorkDayStart)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    AppRun app(L"view-printstart");
    ASSERT_TRUE(app.StartEmpty());
    // Maximised, the classic look has room for more rows than the work-day start leaves below it.
    ShowWindow(app.Frame(), SW_MAXIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(app.Frame()) != FALSE; }));
    enum { office2000 = 0, office2007Blue = 3 };
    enum { preview = 0xE109, print = 0xE107, previewClose = 0xE300 };
    const struct
    {
        UINT nView;
        UINT nPrint;
        const char* pszName;
    } cases[] = {{idDay, preview, "day, preview"}, {idWorkWeek, preview, "work week, preview"},
                 {idDay, print, "day, print"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        app.Command(c.nView);
        ASSERT_TRUE(app.ChooseTheme(office2000));
        ExpectTopAtWorkDayStart(app, "Office 2000");
        const LRESULT lType = app.Query(qViewType);
        app.PostCommand(c.nPrint);
        if (c.nPrint == preview)
        {
            ASSERT_TRUE(WaitUntil([&] { return app.Query(qViewType) == -1; }));
            app.PostCommand(previewClose);
        }
        else
            ASSERT_TRUE(app.AnswerBox(L"Print", IDOK));
        ASSERT_TRUE(WaitUntil([&] { return app.Query(qViewType) == lType && !app.FindBox(L"Print"); }))
            << app.ListBoxes();
        ExpectTopAtWorkDayStart(app, "after printing");
        ASSERT_TRUE(app.ChooseTheme(office2007Blue));
        ExpectTopAtWorkDayStart(app, "Office 2007");
    }
    ASSERT_TRUE(app.Close());
}
