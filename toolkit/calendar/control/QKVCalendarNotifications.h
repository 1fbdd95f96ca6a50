// The numbered notifications that the calendar control, its views and their drawing parts send to the
// application through the control's connection, with the records some of them point to.
//
// Data providers send theirs from 10625 (QKVCalendarData.h); the control forwards them unchanged.
#pragma once

#include <framework/Core.h>
#include <framework/String.h>

class CQKVCalendarEvent;
class CQKVCalendarViewDay;
class CQKVCalendarViewEvent;
class CQKVCalendarViewEvents;

#define QKV_NC_CALENDAR_VIEW_CHANGED              10631   // the outermost view-changed scope ended after a change
#define QKV_NC_CALENDAR_CONTEXT_MENU              10632   // wParam: client point (x low word, y high word)
#define QKV_NC_CALENDAR_LBUTTON_DOWN              10633
#define QKV_NC_CALENDAR_LBUTTON_DBLCLICK          10634
#define QKV_NC_CALENDAR_LBUTTON_UP                10635
#define QKV_NC_CALENDAR_MOUSE_MOVE                10636
#define QKV_NC_CALENDAR_KEY_DOWN                  10637   // wParam: virtual key
#define QKV_NC_CALENDAR_RBUTTON_DOWN              10638
#define QKV_NC_CALENDAR_DAYVIEW_TIMESCALE_CHANGED 10639   // the day view's scale interval changed
#define QKV_NC_CALENDAR_OPTIONS_CHANGED           10640   // wParam: view type, -1 for all
#define QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED     10641   // wParam 0 control, 1 view, 2 day; lParam the object
#define QKV_NC_CALENDAR_IS_EDIT_OPERATION_DISABLED 10642   // wParam: QKV_EDIT_OPERATION_PARAMS*, lParam: BOOL*
#define QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION     10643   // the same
#define QKV_NC_CALENDAR_SELECTION_CHANGED         10644   // wParam 1 days, 2 events
#define QKV_NC_CALENDAR_RBUTTON_UP                10645
#define QKV_NC_CALENDAR_GET_GROUP_CAPTION         10659   // wParam: the group, lParam: CString* caption
#define QKV_NC_CALENDAR_PREPOPULATE               10660   // wParam: the group, lParam: CQKVCalendarEvents*
#define QKV_NC_CALENDAR_BEFORE_DRAW_DAYVIEW_CELL  10661   // wParam: the group, lParam: QKV_CALENDAR_DAYVIEWCELL_PARAMS*
#define QKV_NC_CALENDAR_GET_ITEM_TEXT             10663   // wParam: QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*
#define QKV_NC_CALENDAR_USER_ACTION               10664   // wParam: QKV_CALENDAR_USER_ACTION_PARAMS*, lParam: int* cancel
#define QKV_NC_CALENDAR_PREPOPULATE_DAY           10665   // wParam: the day
#define QKV_NC_CALENDAR_THEME_CHANGED             10666
#define QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK     10667   // wParam: the caption bar's part id; after its action
#define QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK 10668   // wParam: the part id, lParam: BOOL* that cancels the action

// The cell a day-view group is about to draw through the paint manager (10661); receivers may change
// the background colour.
struct QKV_CALENDAR_DAYVIEWCELL_PARAMS
{
    int nIndex;              // the row
    DATE dtBeginTime;        // the cell's date and time plus one second
    BOOL bSelected;
    COLORREF clrBackgroundColor;
};

// Item-text kinds: which texts the application may replace through 10663.
enum QKVCalendarItemText
{
    qkvCalendarItemTextSubject = 0x1,
    qkvCalendarItemTextLocation = 0x2,
    qkvCalendarItemTextDayViewDayHeader = 0x4,
    qkvCalendarItemTextWeekViewDayHeader = 0x8,
    qkvCalendarItemTextMonthViewDayHeader = 0x10,
    qkvCalendarItemTextMonthViewWeekDayHeader = 0x20,
    qkvCalendarItemTextToolTip = 0x40,
    qkvCalendarItemTextStartTime = 0x100,
    qkvCalendarItemTextEndTime = 0x200,
    qkvCalendarItemTextBody = 0x10000,
    qkvCalendarItemTextMarkupTemplate = 0x4000000,
};

struct QKV_CALENDAR_GET_ITEM_TEXT_PARAMS
{
    int nItem;                           // one QKVCalendarItemText kind
    CString* pstrText;                   // receivers may change the text
    CQKVCalendarViewEvent* pViewEvent;   // the event the text belongs to, or NULL
    CQKVCalendarViewDay* pViewDay;       // the day the text belongs to, or NULL
    LPARAM lReserved;
};

// Actions that receivers of 10664 may cancel.
enum QKVCalendarUserAction
{
    qkvCalendarUserActionExpandDay = (int)0x80000000,
    qkvCalendarUserActionScrollButton = 0x40000000,
};

struct QKV_CALENDAR_USER_ACTION_PARAMS
{
    int nAction;         // QKVCalendarUserAction
    int nButton;         // the button: 1 a day's expand sign; 0x10000 / 0x20000 a group's scroll arrows
    void* pDayOrGroup;   // the view day or group concerned (pointer-sized)
};

// Edit operations offered to the application (10642, then 10643) before a view performs them.
enum QKVCalendarEditOperation
{
    qkvCalendarEO_DragCopy = 1,
    qkvCalendarEO_DragMove = 2,
    qkvCalendarEO_DragResizeBegin = 3,
    qkvCalendarEO_DragResizeEnd = 4,
    qkvCalendarEO_EditSubject_ByF2 = 5,
    qkvCalendarEO_EditSubject_ByMouseClick = 6,
    qkvCalendarEO_EditSubject_ByTab = 7,
    qkvCalendarEO_EditSubject_AfterEventResize = 8,
    qkvCalendarEO_Cut = 9,
    qkvCalendarEO_Copy = 10,
    qkvCalendarEO_Paste = 11,
    qkvCalendarEO_DeleteSelectedEvents = 12,
    qkvCalendarEO_DeleteEvent = 13,
    qkvCalendarEO_InPlaceCreateEvent = 14,
};

struct QKV_EDIT_OPERATION_PARAMS
{
    int eOperation;
    CQKVCalendarViewEvents* pEventViews;   // the view events concerned, or NULL
};

// Paste (11): the event to be pasted and whether it changes an existing occurrence of a series.
struct QKV_EDIT_OPERATION_PARAMS_PASTE : public QKV_EDIT_OPERATION_PARAMS
{
    CQKVCalendarEvent* pEvent;
    BOOL bPasteWillChangeExistingEvent;
};

// A drag step (1 to 4): the event before the step and after it.
struct QKV_EDIT_OPERATION_PARAMS_DRAG : public QKV_EDIT_OPERATION_PARAMS
{
    CQKVCalendarEvent* pDraggingEvent;
    CQKVCalendarEvent* pDraggingEventNew;
};

// Creating an event by typing (14): the typed text.
struct QKV_EDIT_OPERATION_PARAMS_IN_PLACE_CREATE : public QKV_EDIT_OPERATION_PARAMS
{
    LPCTSTR pcszInitialSubject;
};
