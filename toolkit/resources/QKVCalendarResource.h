// Resource ids of the toolkit calendar part.
#pragma once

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
