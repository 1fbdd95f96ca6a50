// What the tests may ask the running program. Only when the environment variable DUNMARROW_TEST_CLOCK
// is set (to "YYYY-MM-DD HH:MM:SS", the local time the program then takes as now) does the main frame
// answer the registered message "DunmarrowTestQuery"; every query but the data-provider dialog and the
// document's open only reads.
#pragma once

#include <framework/Wnd.h>

class CMainFrame;

namespace DunmarrowTestProbe
{
// Query codes (wParam); lParam is the argument where one is named.
enum
{
    queryViewType = 1,          // the active view's type, -1 without one
    queryProviderType,          // 0 none, 1 memory, 2 database, 3 MAPI
    queryProviderOpen,
    queryEventCount,            // events stored by the provider (masters once)
    queryRemindersEnabled,
    queryTimelineMode,
    queryYearMode,
    queryDayViewScale,          // the day view's interval in minutes
    queryTheme,                 // the frame's theme index 0-3
    queryThemeData,             // the item data of the applied theme
    queryCalendarPaintTheme,
    queryCommandState,          // lParam a command: 1 enabled, 2 checked, 4 a handler answered
    queryBarVisible,            // lParam a bar id
    queryWorkWeekMask,
    queryFirstDayOfWeek,
    queryWorkDayStart,          // minutes after midnight
    queryWorkDayEnd,
    queryMonthWeeks,            // the month view's weeks count, -1 without a month view
    queryOptionsCombo,          // lParam a control of the options bar: its selection
    queryOptionsCheck,          // lParam a control of the options bar: its check state
    queryTooltipMode,
    queryStartToPaint,          // milliseconds from process start to the calendar's first paint, -1 before
    queryOpenToPaint,           // milliseconds from the last document open to the calendar's next paint
    queryDumpEvents,            // writes the provider's events to DUNMARROW_TEST_DUMP; the count
    queryThemeItemCount,
    queryOptionScaleInterval,   // the options' "DayView_ScaleInterval"
    queryRememberedTimelineScale,
    queryBarFloating,           // lParam a bar id
    queryOptionsEnabled,        // lParam a control of the options bar: enabled
    queryOptionsBarWindow,      // the options bar's window handle
    queryFrameSkin,             // the Office 2007 frame skin is attached
    queryStyleColor,            // the loaded visual style's "Window" "ButtonFace" colour
    queryStatusPaneText,        // lParam a pane index of the status bar: its text to DUNMARROW_TEST_DUMP, its length
    queryArmPopup,              // lParam a command: the next context menu is not shown and answers it (0 none)
    queryLastPopup,             // the last context menu's items ("id|text|checked" lines) to the dump; their count
    queryCalendarWindow,        // the calendar control's window handle
    queryViewEvent,             // lParam n: the active view's nth view event, "subject|icon ids" to the dump;
                                // its centre in client coordinates (x low word, y high word), -1 past the last
    queryHitTest,               // lParam a client point of the control: -1 nothing hit, else 1, plus 2 on an event;
                                // the date and time there ("YYYY-MM-DD HH:MM") to the dump
    queryToolTip,               // the thread's framework tooltip: its tools' texts, one a line, then, while it is
                                // shown, "shown|" and its tool's text, to the dump; the count of tools, -1 without
                                // the tooltip
    queryItemText,              // lParam an item code: the text read from the dump, as the view changes it, back
    queryResources,             // the control's resources as "name|schedule ids" lines to the dump; their count
    queryManagerCounts,         // the resources manager's providers * 100 + resources, -1 without a manager
    queryCacheMode,             // the provider's day-cache mode
    queryAboutBox,              // the open about box's link targets, underline flags and OK button style to the
                                // dump; -1 without the box
    queryThemeCombo,            // the theme combo: "bar window|left|top|right|bottom|list window" (bar client
                                // coordinates), then "text|data" per item, to the dump; its selection
    queryResourcesDialog,       // the open configuration dialog's lists and fields to the dump (see the probe);
                                // -1 without the dialog
    queryScrollBar,             // the view's scroll bar (id 100, vertical, a child of the view): its drawing
                                // style; -1 without it
    queryCalendarThemeState,    // the control's theme: "none", or "base colour|dynamic text flags|markup|glyph -1
                                // loaded" to the dump; 1 with a theme, 0 without
    queryCapture,               // the whole frame as drawn: its width and height (two 32-bit integers), then its
                                // top-down 32-bit pixels, to the dump; width in the low, height in the high word
    queryPickerSelection,       // lParam 1 the year picker, else the date picker: "first|last" selected days to
                                // the dump; the number of selected days
    queryStruckOutCount,        // the control drawn anew: the events it drew with the struck-out subject font
    queryCalendarSwitches,      // the control's yes/no view settings and options, "name|0 or 1" lines, to the dump;
                                // their count
    queryCalendarTip,           // the window of the control's own hint ("Click to add appointment"), NULL before it
    queryCaptionPart,           // lParam a part id of the caption bar: "bar window|visible|checked|text" to the dump;
                                // the part's centre in the bar's client coordinates (x low word, y high word),
                                // -1 without the part
    queryPopulateCount,         // the times the calendar filled its view since this was last asked
    queryDayViewScaleTimes,     // the day view's first and last scale times in minutes after midnight, first in
                                // the high word; -1 without a day view
    queryProviderDialog,        // lParam the providers allowed (0 memory, 1 database, 2 all): runs the data-provider
                                // dialog with its defaults otherwise (it reads and writes the settings); a
                                // query that acts, so it is posted; IDOK or IDCANCEL
    queryToolBarButton,         // lParam a command: its control on the standard tool bar, the bar's window to the
                                // dump; the control's centre in the bar's client coordinates (x low word, y high
                                // word), -1 without a visible control
    queryDayViewRows,           // the day view's top row, its visible rows (times 2^10) and all its rows (times
                                // 2^20); -1 without a day view
    queryCaptionBarOneLine,     // the caption bar's one-line mode: 1 or 0, -1 without its window
    queryOpenDocument,          // runs the document's open without a path (the store the settings name), as a
                                // shell open without a file would: acts, so it is posted; 1 when it opened
};
// Codes numbered apart from the list above.
enum
{
    queryPickerBoldDays = 100,  // the days the date picker shows that it draws bold (days with events), asked as
                                // its paint asks (days it does not know yet are queued, as then); -1 without it
    queryBusy,                  // what keeps the program from taking a command now: 1 a command that replaces or
                                // closes the calendar runs, 2 a box or dialog keeps the frame disabled (or a
                                // message box is up, whatever owns it), 4 messages posted to the frame's thread
                                // wait in its queue; 0 when it is idle
    queryRefusedCommands,       // the commands refused (with a beep) since the start, as one was running or a box
                                // was up
};

// Reads the variable and fixes the clock; call first in InitInstance.
void Init();
BOOL IsActive();
void NoteCalendarPainted();
void NoteOpenStarted();
void NotePopulate();
// A command that replaces or closes the calendar was refused.
void NoteCommandRefused();
// Records the popup's items; TRUE (with the command armed by a test) when the popup is not to be shown.
BOOL TakePopupChoice(CMenu* pPopup, UINT* pnCommand);
// TRUE when the message was a query this probe answered.
BOOL Answer(CMainFrame* pFrame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
}   // namespace DunmarrowTestProbe
