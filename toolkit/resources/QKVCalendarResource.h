// Resource ids of the toolkit calendar part.
#pragma once

// Date picker: the captions of its Today and None buttons, and the hand cursor over month titles
#define QKV_IDS_DATEPICKER_TODAY                 9000
// String ids and cursor ids share this number range. Win32 finds a resource by type and number
// together, so a string and a cursor could share a number, yet within this header each number from
// 9000 up is given out once.
#define QKV_IDS_DATEPICKER_NONE                  9001
#define QKV_IDC_DATEPICKER_HAND                  9002

// Caption bar: the view buttons and the week options
#define QKV_IDS_CALENDAR_CAPTIONBAR_DAY          9086
// The five caption bar strings are 9086 to 9090, directly after the dialog id 9085, so nothing can
// be inserted between them without renumbering.
#define QKV_IDS_CALENDAR_CAPTIONBAR_WEEK         9087
#define QKV_IDS_CALENDAR_CAPTIONBAR_MONTH        9088
#define QKV_IDS_CALENDAR_CAPTIONBAR_WORKWEEK     9089
#define QKV_IDS_CALENDAR_CAPTIONBAR_FULLWEEK     9090

// Duration texts: ready-made texts by count, then the long and short unit words
#define QKV_IDS_CALENDAR_MINUTES_0               9024
// The number in the name is a count of minutes, not an offset from the first id: 0, 1, 5, 10, 15
// and 30 minutes sit at 9024 to 9029. A text therefore has to be picked by name or through a
// table, as 9024 + 15 would give the string for 9 months... no such sum yields 9028.
#define QKV_IDS_CALENDAR_MINUTES_1               9025
#define QKV_IDS_CALENDAR_MINUTES_5               9026
#define QKV_IDS_CALENDAR_MINUTES_10              9027
#define QKV_IDS_CALENDAR_MINUTES_15              9028
#define QKV_IDS_CALENDAR_MINUTES_30              9029
// From 1 to 11 hours the id is 9029 plus the count, so 4 hours is 9033.
#define QKV_IDS_CALENDAR_HOURS_1                 9030
#define QKV_IDS_CALENDAR_HOURS_2                 9031
#define QKV_IDS_CALENDAR_HOURS_3                 9032
#define QKV_IDS_CALENDAR_HOURS_4                 9033
#define QKV_IDS_CALENDAR_HOURS_5                 9034
#define QKV_IDS_CALENDAR_HOURS_6                 9035
#define QKV_IDS_CALENDAR_HOURS_7                 9036
#define QKV_IDS_CALENDAR_HOURS_8                 9037
#define QKV_IDS_CALENDAR_HOURS_9                 9038
#define QKV_IDS_CALENDAR_HOURS_10                9039
#define QKV_IDS_CALENDAR_HOURS_11                9040
// The run of hours breaks here. 18 hours is 9041, while 9029 + 18 would be 9047, the text for two
// weeks.
#define QKV_IDS_CALENDAR_HOURS_18                9041
// The 0_5 takes the place of the count, since a macro name cannot hold a decimal point. Whole days
// follow at 9042 plus the count, so 3 days is 9045.
#define QKV_IDS_CALENDAR_DAYS_0_5                9042
#define QKV_IDS_CALENDAR_DAYS_1                  9043
#define QKV_IDS_CALENDAR_DAYS_2                  9044
#define QKV_IDS_CALENDAR_DAYS_3                  9045
#define QKV_IDS_CALENDAR_WEEKS_1                 9046
#define QKV_IDS_CALENDAR_WEEKS_2                 9047
// The long unit words, in the order minutes, hours, days, weeks. The short words below keep that
// order, so a short id is its long id plus 4: 9049 for hours becomes 9053. A new unit has to keep
// both runs in step.
#define QKV_IDS_CALENDAR_MINUTES                 9048
#define QKV_IDS_CALENDAR_HOURS                   9049
#define QKV_IDS_CALENDAR_DAYS                    9050
#define QKV_IDS_CALENDAR_WEEKS                   9051
#define QKV_IDS_CALENDAR_MINUTES_SHORT           9052
#define QKV_IDS_CALENDAR_HOURS_SHORT             9053
#define QKV_IDS_CALENDAR_DAYS_SHORT              9054
#define QKV_IDS_CALENDAR_WEEKS_SHORT             9055

// Default event label names
#define QKV_IDS_CALENDAR_LABEL_NONE              9060
// The labels run without a gap from 9060 to 9070, NONE first, so the offset from 9060 is 0 for
// NONE, 5 for MUSTATTEND and 10 for PHONECALL. Moving one id shifts the meaning of every offset
// behind it.
#define QKV_IDS_CALENDAR_LABEL_IMPORTANT         9061
#define QKV_IDS_CALENDAR_LABEL_BUSINESS          9062
#define QKV_IDS_CALENDAR_LABEL_PERSONAL          9063
#define QKV_IDS_CALENDAR_LABEL_VACATION          9064
#define QKV_IDS_CALENDAR_LABEL_MUSTATTEND        9065
#define QKV_IDS_CALENDAR_LABEL_TRAVELREQUIRED    9066
#define QKV_IDS_CALENDAR_LABEL_NEEDSPREPARATION  9067
#define QKV_IDS_CALENDAR_LABEL_BIRTHDAY          9068
#define QKV_IDS_CALENDAR_LABEL_ANNIVERSARY       9069
#define QKV_IDS_CALENDAR_LABEL_PHONECALL         9070

// Default category names: "%s Category" with a colour name
#define QKV_IDS_CALENDAR_CATEGORY_FORMAT         9094

// Calendar options: the add-new tooltip default text
#define QKV_IDS_CALENDAR_CLICKTOADD_TOOLTIP      9091

// Classic calendar drawing: the expand signs (arrow down, arrow up), the event state icons
// (reminder, recurrence, exception, meeting, private), the tentative busy pattern and the Office 2007
// tentative pattern
#define QKV_IDB_CALENDAR_EXPANDSIGNDOWN          9004
#define QKV_IDB_CALENDAR_EXPANDSIGNUP            9005
// One id covers the event state icons together, so a single icon can only be told by its place in
// the picture. Redrawing the bitmap has to keep the order given above.
#define QKV_IDB_CALENDAR_EVENTGLYPHS             9006
#define QKV_IDB_CALENDAR_TENTATIVEPATTERN        9007
#define QKV_IDB_CALENDAR_TENTATIVEPATTERN_2007   9008

// The cursors while an event is dragged: moved, and copied (Ctrl held)
#define QKV_IDC_CALENDAR_DRAGMOVE                9009
// Cursor ids go on from the bitmap ids, 9008 to 9009, and the strings take over at 9011.
#define QKV_IDC_CALENDAR_DRAGCOPY                9010

// The calendar's dialogs
#define QKV_IDD_CALENDAR_OCCURSERIES_CHOOSE      9080
// Dialog templates hold 9080 to 9085. 9084 is defined further down with its own controls, so it is
// not free although it is absent from this group.
#define QKV_IDD_CALENDAR_PRINT_PAGE_SETUP        9081
#define QKV_IDD_CALENDAR_EVENT_PROPERTIES        9082
#define QKV_IDD_CALENDAR_RECURRENCE_PROPERTIES   9083
#define QKV_IDD_CALENDAR_REMINDERS               9085

// Their texts: the occurrence-or-series questions (caption, occurrence label, series label and
// message, split at line feeds), busy statuses, which-day words, messages and column titles
#define QKV_IDS_CALENDAR_OCURR_SERIES_DELETE     9011
// Position alone tells the four parts of such a text apart, so a translation has to keep their
// order and the line feeds between them.
#define QKV_IDS_CALENDAR_OCURR_SERIES_OPEN       9012
// The statuses take 9015 to 9018, in the order free, tentative, busy, out of office, which gives
// offsets 0 to 3 from the first.
#define QKV_IDS_CALENDAR_TIME_STATUS_FREE        9015
#define QKV_IDS_CALENDAR_TIME_STATUS_TENTATIVE   9016
#define QKV_IDS_CALENDAR_TIME_STATUS_BUSY        9017
#define QKV_IDS_CALENDAR_TIME_STATUS_OUTOFOFFICE 9018
// Offsets 0 to 3 are the first to the fourth, and offset 4 is the last, not the fifth. A weekday
// falls four or five times in a month, so the last one can be the same day as the fourth.
#define QKV_IDS_CALENDAR_FIRST                   9019
#define QKV_IDS_CALENDAR_SECOND                  9020
#define QKV_IDS_CALENDAR_THIRD                   9021
#define QKV_IDS_CALENDAR_FOURTH                  9022
#define QKV_IDS_CALENDAR_LAST                    9023
#define QKV_IDS_CALENDAR_WRONG_VALUE             9056
#define QKV_IDS_CALENDAR_REMOVE_EXCEPTIONS       9057
// One text for each measuring unit, so a change of wording has to be made in both.
#define QKV_IDS_CALENDAR_MARGINS_MM              9058
#define QKV_IDS_CALENDAR_MARGINS_INCH            9059
#define QKV_IDS_CALENDAR_REMINDERS               9071
#define QKV_IDS_CALENDAR_SUBJECT                 9072
#define QKV_IDS_CALENDAR_DUEIN                   9073
#define QKV_IDS_CALENDAR_OVERDUE                 9074
#define QKV_IDS_CALENDAR_SEL_0_RMD               9075
#define QKV_IDS_CALENDAR_NO_REMINDERS            9076
#define QKV_IDS_CALENDAR_START_TIME              9077
#define QKV_IDS_CALENDAR_WRONG_VALUE_RANGE       9078
#define QKV_IDS_CALENDAR_CATEGORIES              9079
// The highest number in this header. The command bars' header begins its own ids at 9102.
#define QKV_IDS_CALENDAR_EVENT_NOT_SAVED         9095

// Controls of the occurrence-or-series dialog
#define QKV_IDC_OCCSER_MESSAGE                   100
// Control ids start again at 100 in each dialog. They need to be unique only inside one dialog,
// because GetDlgItem searches the children of the window it is given, and they stay clear of the
// standard button ids such as IDOK (1) and IDCANCEL (2).
#define QKV_IDC_OCCSER_OCCURRENCE                101
#define QKV_IDC_OCCSER_SERIES                    102
#define QKV_IDC_OCCSER_ICON                      103

// Controls of the event properties dialog
#define QKV_IDC_EVENT_SUBJECT                    100
// These values repeat those of the other dialogs: 105 is the end time here and the snooze control
// in the reminders window. The compiler accepts either name for either window, so the prefix is
// the only guide.
#define QKV_IDC_EVENT_LOCATION                   101
#define QKV_IDC_EVENT_START_DATE                 102
#define QKV_IDC_EVENT_START_TIME                 103
#define QKV_IDC_EVENT_END_DATE                   104
#define QKV_IDC_EVENT_END_TIME                   105
#define QKV_IDC_EVENT_ALLDAY                     106
#define QKV_IDC_EVENT_BUSY_STATUS                107
#define QKV_IDC_EVENT_LABEL                      108
#define QKV_IDC_EVENT_SCHEDULE                   109
#define QKV_IDC_EVENT_SCHEDULE_LABEL             110
#define QKV_IDC_EVENT_REMINDER                   111
#define QKV_IDC_EVENT_REMINDER_TIME              112
#define QKV_IDC_EVENT_PRIVATE                    113
#define QKV_IDC_EVENT_MEETING                    114
#define QKV_IDC_EVENT_RECURRENCE                 115
#define QKV_IDC_EVENT_BODY                       116
#define QKV_IDC_EVENT_LABEL_CAPTION              117
// The two captions stand outside the run that ends at 117. Their numbers, 157 and 158, are the
// ones the recurrence dialog leaves between 156 and 159.
#define QKV_IDC_EVENT_START_CAPTION              157
#define QKV_IDC_EVENT_END_CAPTION                158

// Controls of the recurrence dialog
#define QKV_IDC_RCUR_REMOVE                      100
#define QKV_IDC_RCUR_START_DATE                  101
#define QKV_IDC_RCUR_END_TIME                    102
#define QKV_IDC_RCUR_START_TIME                  109
#define QKV_IDC_RCUR_DURATION                    113
// The three ways a series can end have neighbouring ids, 114 to 116. A call that takes a first and
// a last id, such as CheckRadioButton, covers exactly these as long as nothing is put between
// them.
#define QKV_IDC_RCUR_NOEND                       114
#define QKV_IDC_RCUR_ENDAFTER                    115
#define QKV_IDC_RCUR_ENDBY                       116
// The four patterns are neighbours as well, 117 to 120, from daily to yearly.
#define QKV_IDC_RCUR_DAILY                       117
#define QKV_IDC_RCUR_WEEKLY                      118
#define QKV_IDC_RCUR_MONTHLY                     119
#define QKV_IDC_RCUR_YEARLY                      120
#define QKV_IDC_RCUR_DAILY_DAYS_LABEL            121
#define QKV_IDC_RCUR_OCCURRENCES                 122
#define QKV_IDC_RCUR_WEEKLY_INTERVAL             123
#define QKV_IDC_RCUR_DAILY_EVERY                 124
#define QKV_IDC_RCUR_DAILY_WORKDAYS              125
#define QKV_IDC_RCUR_DAILY_INTERVAL              126
// The week starts on Monday here, while SYSTEMTIME counts Sunday as 0. Adding such a day to 126
// works for Monday (1, giving 127) to Saturday (6, giving 132), but Sunday would give 126, the
// daily interval. Taking 127 + (day + 6) % 7 gives 133 for Sunday.
#define QKV_IDC_RCUR_MONDAY                      127
#define QKV_IDC_RCUR_TUESDAY                     128
#define QKV_IDC_RCUR_WEDNESDAY                   129
#define QKV_IDC_RCUR_THURSDAY                    130
#define QKV_IDC_RCUR_FRIDAY                      131
#define QKV_IDC_RCUR_SATURDAY                    132
#define QKV_IDC_RCUR_SUNDAY                      133
#define QKV_IDC_RCUR_WEEKLY_RECUR_LABEL          134
#define QKV_IDC_RCUR_WEEKLY_WEEKS_LABEL          135
// The monthly pattern has two forms, by date and by weekday. Names with NTH, WHICH or WEEKDAY
// belong to the second, so each form has an interval of its own (139 and 142).
#define QKV_IDC_RCUR_MONTHLY_DAY                 136
#define QKV_IDC_RCUR_MONTHLY_THE                 137
#define QKV_IDC_RCUR_MONTHLY_DATE                138
#define QKV_IDC_RCUR_MONTHLY_INTERVAL            139
#define QKV_IDC_RCUR_MONTHLY_WHICH               140
#define QKV_IDC_RCUR_MONTHLY_WEEKDAY             141
#define QKV_IDC_RCUR_MONTHLY_NTH_INTERVAL        142
#define QKV_IDC_RCUR_MONTHLY_OF_EVERY            143
#define QKV_IDC_RCUR_MONTHLY_MONTHS              144
#define QKV_IDC_RCUR_MONTHLY_NTH_OF_EVERY        145
#define QKV_IDC_RCUR_MONTHLY_NTH_MONTHS          146
// The yearly pattern repeats the two forms, with a month for each: 150 beside the date and 151
// beside the weekday.
#define QKV_IDC_RCUR_YEARLY_EVERY                147
#define QKV_IDC_RCUR_YEARLY_THE                  148
#define QKV_IDC_RCUR_YEARLY_DATE                 149
#define QKV_IDC_RCUR_YEARLY_MONTH                150
#define QKV_IDC_RCUR_YEARLY_NTH_MONTH            151
#define QKV_IDC_RCUR_YEARLY_OF                   153
#define QKV_IDC_RCUR_YEARLY_WHICH                154
#define QKV_IDC_RCUR_YEARLY_WEEKDAY              155
#define QKV_IDC_RCUR_SEPARATOR                   156
#define QKV_IDC_RCUR_ENDBY_DATE                  159

// Controls of the reminders window
#define QKV_IDC_RMD_LIST                         100
// The id for all reminders, 101, comes before the one for a single reminder, 102, so the two are
// easily swapped by number.
#define QKV_IDC_RMD_DISMISS_ALL                  101
#define QKV_IDC_RMD_DISMISS                      102
#define QKV_IDC_RMD_OPEN_ITEM                    103
#define QKV_IDC_RMD_SNOOZE_TIME                  104
#define QKV_IDC_RMD_SNOOZE                       105
#define QKV_IDC_RMD_DESCRIPTION                  106

// Controls of the page setup dialog (beside the system dialog's own)
#define QKV_IDC_PRINT_DAYVIEW_GROUP              100
// This dialog shares its window with the controls of the system template. The common dialogs
// number theirs from 0x400 (1024) in dlgs.h, so 100 to 115 do not meet them, and additions should
// stay below that range.
#define QKV_IDC_PRINT_FROM                       101
#define QKV_IDC_PRINT_TO                         102
#define QKV_IDC_PRINT_RANGE                      103
#define QKV_IDC_PRINT_DATEHEADER_GROUP           104
#define QKV_IDC_PRINT_DATEHEADER                 105
#define QKV_IDC_PRINT_DATEHEADER_FONT_LABEL      106
#define QKV_IDC_PRINT_DATEHEADER_FONT_TEXT       107
#define QKV_IDC_PRINT_DATEHEADER_FONT            108
#define QKV_IDC_PRINT_PREVIEW_GROUP              109
#define QKV_IDC_PRINT_BLACK_WHITE                110
#define QKV_IDC_PRINT_HEADER                     111
#define QKV_IDC_PRINT_FOOTER                     112
#define QKV_IDC_PRINT_HEADER_FORMAT              113
#define QKV_IDC_PRINT_FOOTER_FORMAT              114
#define QKV_IDC_PRINT_NEIGHBOUR_MONTHS           115

// The time-scale properties dialog ("Time Zone") and its controls
#define QKV_IDD_CALENDAR_TIMESCALE_PROPERTIES    9084
#define QKV_IDC_CALENDAR_SHOW_SCALE2             100
// Each setting exists once per scale, and the second scale's id is the first one's plus 1: 101 and
// 102, 103 and 104, 105 and 106.
#define QKV_IDC_CALENDAR_SCALE_LABEL             101
#define QKV_IDC_CALENDAR_SCALE2_LABEL            102
#define QKV_IDC_CALENDAR_SCALE_TIMEZONE          103
#define QKV_IDC_CALENDAR_SCALE2_TIMEZONE         104
#define QKV_IDC_CALENDAR_SCALE_ADJUST_DST        105
#define QKV_IDC_CALENDAR_SCALE2_ADJUST_DST       106

// Office 2007 calendar texts
#define QKV_IDS_CALENDAR_FROM                    9013
// With 9013 these fill the gap between the series questions, which end at 9012, and the busy
// statuses, which begin at 9015.
#define QKV_IDS_CALENDAR_TO                      9014
#define QKV_IDS_CALENDAR_PREVAPPOINTMENT         9092
#define QKV_IDS_CALENDAR_NEXTAPPOINTMENT         9093
