// Resource ids of the toolkit calendar part.
#pragma once

// Duration texts: ready-made texts by count, then the long and short unit words
#define QKV_IDS_CALENDAR_MINUTES_0               9024
#define QKV_IDS_CALENDAR_MINUTES_1               9025
#define QKV_IDS_CALENDAR_MINUTES_5               9026
#define QKV_IDS_CALENDAR_MINUTES_10              9027
#define QKV_IDS_CALENDAR_MINUTES_15              9028
#define QKV_IDS_CALENDAR_MINUTES_30              9029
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
#define QKV_IDS_CALENDAR_HOURS_18                9041
#define QKV_IDS_CALENDAR_DAYS_0_5                9042
#define QKV_IDS_CALENDAR_DAYS_1                  9043
#define QKV_IDS_CALENDAR_DAYS_2                  9044
#define QKV_IDS_CALENDAR_DAYS_3                  9045
#define QKV_IDS_CALENDAR_WEEKS_1                 9046
#define QKV_IDS_CALENDAR_WEEKS_2                 9047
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
#define QKV_IDB_CALENDAR_EVENTGLYPHS             9006
#define QKV_IDB_CALENDAR_TENTATIVEPATTERN        9007
#define QKV_IDB_CALENDAR_TENTATIVEPATTERN_2007   9008

// The time-scale properties dialog ("Time Zone") and its controls
#define QKV_IDD_CALENDAR_TIMESCALE_PROPERTIES    9084
#define QKV_IDC_CALENDAR_SHOW_SCALE2             100
#define QKV_IDC_CALENDAR_SCALE_LABEL             101
#define QKV_IDC_CALENDAR_SCALE2_LABEL            102
#define QKV_IDC_CALENDAR_SCALE_TIMEZONE          103
#define QKV_IDC_CALENDAR_SCALE2_TIMEZONE         104
#define QKV_IDC_CALENDAR_SCALE_ADJUST_DST        105
#define QKV_IDC_CALENDAR_SCALE2_ADJUST_DST       106
