// Resource ids of the application (menus, bars, dialogs, strings and pictures).
#pragma once

// Gives names to the numbers by which menus, dialogs, icons, strings and controls are looked up at
// run time. They are plain macros because a resource script's preprocessor understands #define but
// not C++ constants or enums. Numbers need to differ only within their own kind: templates among
// templates, commands among commands, controls among the controls of one dialog. The same value
// therefore turns up in several groups, and an id says nothing until it is known which group it is
// used in.
#define IDD_ABOUTBOX                    100
// Windows finds a resource by its type and number together, so one id can name a menu, an
// accelerator table, an icon and a string at once. MFC's LoadFrame relies on this, taking a single
// id for all of them.
#define IDR_MAINFRAME                   128   // menu, accelerators, tool bar, icon, document strings
#define IDB_TOOLBAR_ICONS               129   // the tool bar's pictures
#define IDD_DATEPICKER_BAR              135
#define IDD_INTERNAL_OPTIONS            136
#define IDD_DATAPROVIDERS               145
#define IDD_ADVANCED_OPTIONS            146
#define IDD_CALENDAR_RESOURCES          148
#define IDD_YEAR_DATEPICKER_BAR         149
#define IDR_MENU_DAYVIEW                138   // context menus: a day view's free space,
#define IDR_MENU_OTHERVIEW              139   // ... another view's,
#define IDR_MENU_EVENT                  140   // ... an event
// Also the value of IDC_ABOUT_VERSION, without conflict: one names a template, the other a control
// inside a dialog.
#define IDD_OPTIONS_BAR                 1003
#define IDI_EVENT_FLAG                  1146
#define IDI_EVENT_STAR                  1147

// Commands of the view.
#define ID_VIEW_DAY                     32771
// Day to month run from 32771 to 32774, but the timeline view is 32815. A command range stretched
// to reach it would also swallow the time scales and the event commands.
#define ID_VIEW_WORKWEEK                32772
#define ID_VIEW_WEEK                    32773
#define ID_VIEW_MONTH                   32774
// The six scales are consecutive from the longest to the shortest, so id minus 32776 is a position
// and not minutes: 32778 gives 2, the 15-minute scale.
#define ID_TIMESCALE_60                 32776
#define ID_TIMESCALE_30                 32777
#define ID_TIMESCALE_15                 32778
#define ID_TIMESCALE_10                 32779
#define ID_TIMESCALE_6                  32780
#define ID_TIMESCALE_5                  32781
#define ID_CHANGE_TIMEZONE              32782
#define ID_GOTO_THIS_DAY                32789
#define ID_EVENT_DELETE                 32790
#define ID_EVENT_PROPERTIES             32791
#define ID_EVENT_COPY                   32792
#define ID_ADD_NEW_EVENT                32798
#define ID_MULTISCHEDULES_EXTENDED      32800
#define ID_MULTISCHEDULES_SIMPLE        32801
#define ID_MULTISCHEDULES_CONFIG        32802
#define ID_REMINDERS                    32799
#define ID_THEME_COMBO                  32806
#define ID_VIEW_TIMELINE                32815
#define ID_JUST_FOR_TEST                32816
#define ID_YEAR_MODE                    32817
#define ID_CAPTIONBAR_MODE              32818
// Equals IDC_ADVANCED_BUTTON. A button click and a menu choice both arrive as WM_COMMAND with
// notification code 0, so a handler for 1024 cannot tell them apart by number.
#define ID_ADVANCED_OPTIONS             1024

// Dialog bars.
#define ID_VIEW_OPTIONS_BAR             59400
// The three bar ids lie in MFC's control-bar range, 59392 to 59647, and must stay apart from the
// ids of the framework's own bars there.
#define ID_VIEW_DATEPICKER_BAR          59401
#define ID_VIEW_YEAR_DATEPICKER_BAR     59402

// Strings.
#define IDS_ADD_EXTENSION               32830   // the data-file extension question
#define IDS_DATEPICKER_PROMPT           1020

// Date-picker bars.
#define IDC_DATEPICKER                  1020

// Options bar (template 1003).
#define IDC_WORKWEEK_GROUP              1034
// The days are not consecutive from Sunday: it is 1015, Monday is 1008, and 1009 belongs to
// IDC_STARTTIME. Adding a day number to Monday's id would hit the start time for Tuesday, so map
// each day by name.
#define IDC_WW_SU                       1015
#define IDC_WW_MO                       1008
#define IDC_WW_TU                       1010
#define IDC_WW_WE                       1011
#define IDC_WW_TH                       1012
#define IDC_WW_FR                       1013
#define IDC_WW_SA                       1014
#define IDC_FIRSTDAY_LABEL              1035
#define IDC_FIRSTDAY                    1005
#define IDC_STARTTIME_LABEL             1036
#define IDC_STARTTIME                   1009
#define IDC_ENDTIME_LABEL               1037
#define IDC_ENDTIME                     1023
#define IDC_DAYVIEW_GROUP               1039
#define IDC_TIMESCALE_LABEL             1038
#define IDC_TIMESCALE                   1016
#define IDC_TIMEZONE_BUTTON             1019
#define IDC_MINSCALE_LABEL              1044
#define IDC_MINSCALE                    1026
#define IDC_MAXSCALE_LABEL              1045
#define IDC_MAXSCALE                    1027
#define IDC_WEEKVIEW_GROUP              1042
#define IDC_WEEK_CLOCKS                 1017
#define IDC_WEEK_ENDTIME                1018
#define IDC_MONTHVIEW_GROUP             1041
#define IDC_MONTH_CLOCKS                1020
#define IDC_MONTH_ENDTIME               1021
#define IDC_MONTH_COMPRESS              1022
#define IDC_WEEKSCOUNT_LABEL            1040
#define IDC_WEEKSCOUNT                  1006
#define IDC_TIMELINE_GROUP              1046
#define IDC_COMPACT_EVENTS              1028
#define IDC_OTHER_GROUP                 1123
#define IDC_TOOLTIPS_LABEL              1043
#define IDC_TOOLTIPS                    1025
#define IDC_ADVANCED_BUTTON             1024

// Data-provider dialog (template 145).
#define IDC_DP_USE_MEMORY               1045
// The three choices are 1045, 1052 and 1053. A new control of this dialog numbered 1046 to 1051
// would fall inside any id range that spans them.
#define IDC_DP_MEMORY_GROUP             1118
#define IDC_DP_MEMORY_LABEL             1116
#define IDC_DP_MEMORY_FILE              1028
#define IDC_DP_MEMORY_BROWSE            1114
#define IDC_DP_MEMORY_NOTE              1117
#define IDC_DP_USE_DATABASE             1052
#define IDC_DP_DATABASE_GROUP           1119
#define IDC_DP_DATABASE_LABEL           1120
#define IDC_DP_DATABASE_FILE            1029
#define IDC_DP_DATABASE_BROWSE          1115
#define IDC_DP_DATABASE_NOTE            1121
#define IDC_DP_USE_MAPI                 1053
#define IDC_DP_MAPI_GROUP               1122
#define IDC_DP_MAPI_NOTE                1123

// Advanced options (template 146).
#define IDC_ADV_EDIT_BY_CLICK           1057
#define IDC_ADV_EDIT_AFTER_RESIZE       1059
#define IDC_ADV_EDIT_BY_F2              1056
#define IDC_ADV_EDIT_BY_TAB             1058
#define IDC_ADV_INPLACE_CREATE          1060
#define IDC_ADV_OUTLOOK_GLYPHS          1061
#define IDC_ADV_SHOW_MINUTES            1064
#define IDC_ADV_ENABLE_THEMES           1063
// The numbers run against the listing: 2003 is 1045, the lower end if the pair is passed as a
// range.
#define IDC_ADV_THEME_2007              1046
#define IDC_ADV_THEME_2003              1045
#define IDC_ADV_BASE_COLOR_LABEL        1145
#define IDC_ADV_BASE_COLOR              1144
#define IDC_ADV_MARKUP                  1065
#define IDC_ADV_DYNAMIC_TEXT            1066
#define IDC_ADV_REMINDERS               1062

// Multiple-schedules configuration (template 148).
#define IDC_RES_PROVIDERS               1132
#define IDC_RES_ADD_PROVIDER            1133
#define IDC_RES_CHANGE_PROVIDER         1134
#define IDC_RES_REMOVE_PROVIDER         1135
#define IDC_RES_RESOURCES               1136
#define IDC_RES_ADD_RESOURCE            1137
#define IDC_RES_REMOVE_RESOURCE         1138
#define IDC_RES_PROVIDER                1139
#define IDC_RES_SCHEDULES               1140
#define IDC_RES_ADD_SCHEDULE            1141
#define IDC_RES_REMOVE_SCHEDULE         1142
// Up and down are not neighbours: 1144 between them is IDC_RES_CHANGE_SCHEDULE.
#define IDC_RES_UP                      1143
#define IDC_RES_CHANGE_SCHEDULE         1144
#define IDC_RES_DOWN                    1145
#define IDC_RES_NAME                    1028
#define IDC_RES_SCHEDULE_NAME           1029
#define IDC_RES_SHOW_ALL                1056
#define IDC_RES_AUTO                    1058

// About box (template 100).
#define IDC_ABOUT_WEBSITE               1000
#define IDC_ABOUT_MAIL                  1001
#define IDC_ABOUT_RIGHTS                1002
#define IDC_ABOUT_VERSION               1003
#define IDC_ABOUT_SAMPLE                1004

// Internal options (template 136).
#define IDC_CACHE_MODE                  1021
#define IDC_CACHE_LABEL                 1022
#define IDC_CACHE_GROUP                 1023
#define IDC_CACHE_MESSAGE               1024
