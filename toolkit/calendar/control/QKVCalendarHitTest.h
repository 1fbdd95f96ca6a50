// What lies under a point of a calendar view: the date (and time) at the point, the view day, group and
// event the point falls on, and flags naming the part that was hit.
//
// Views fill the record through their days, groups and events. The pointers are borrowed and stay
// valid only until the view is populated or laid out again. The low twelve bits of the hit code
// describe days, groups and events (any bit of 0xFF0 lies on an event); the higher bits are areas of
// the day view, of the theme's buttons and of the timeline. Receivers ignore bits they do not know.
#pragma once

#include <framework/Core.h>
#include <framework/Geometry.h>
#include <framework/OleDateTime.h>

class CQKVCalendarViewDay;
class CQKVCalendarViewGroup;
class CQKVCalendarViewEvent;

enum QKVCalendarHitTestCode
{
    qkvCalendarHitTestDayArea = 0x001,         // a day's or a group's free area
    qkvCalendarHitTestDayHeader = 0x002,       // a day's header
    qkvCalendarHitTestDayExpandButton = 0x004, // a day's expand sign
    qkvCalendarHitTestGroupHeader = 0x008,     // a group's header
    qkvCalendarHitTestEventDragArea = 0x010,   // the part of an event that only moves it
    qkvCalendarHitTestEventTextArea = 0x020,   // an event's text
    qkvCalendarHitEventResizeVertical = 0x100, // with a begin or end bit: 0x500 top, 0x900 bottom
    qkvCalendarHitTestEventResizeArea = 0x200, // with a begin or end bit: 0x600 left, 0xA00 right
    qkvCalendarHitTestEventResizeBegin = 0x400,
    qkvCalendarHitTestEventResizeEnd = 0x800,

    qkvCalendarHitTestDayViewTimeScale = 0x1000,   // a row of a day-view time scale
    qkvCalendarHitTestDayViewCell = 0x2000,        // a time cell of a day-view group
    qkvCalendarHitTestDayViewAllDayEvent = 0x4000, // a day-view group's all-day area or a header
    qkvCalendarHitTestPrevEventButton = 0x10000,   // a day-view group's upper scroll arrow (the theme's)
    qkvCalendarHitTestNextEventButton = 0x20000,   // a day-view group's lower scroll arrow

    qkvCalendarHitPrevEventButton = 0x100000,   // the theme's previous-event button
    qkvCalendarHitNextEventButton = 0x200000,   // the theme's next-event button
    qkvCalendarHitTestTimeLineScale = 0x400000, // the timeline's time scale

    qkvCalendarHitDayAreaMask = 0x00F,   // mask: days and groups
    qkvCalendarHitEventAreaMask = 0xFF0, // mask: events
};

struct QKV_CALENDAR_HITTESTINFO
{
    QKV_CALENDAR_HITTESTINFO();
    QKV_CALENDAR_HITTESTINFO(const QKV_CALENDAR_HITTESTINFO& other) { CopyBase(other); }
    virtual ~QKV_CALENDAR_HITTESTINFO() {}

    // Copies the nine common fields only, so a view record assigned to a base record stays a base
    // record and a base record assigned to a view record leaves its own fields alone.
    QKV_CALENDAR_HITTESTINFO& operator=(const QKV_CALENDAR_HITTESTINFO& other)
    {
        CopyBase(other);
        return *this;
    }

    // The same hit: both dates valid within half a second, and every other common field equal. Two
    // records without a valid date are never equal.
    BOOL IsEqual(const QKV_CALENDAR_HITTESTINFO& other) const;
    BOOL operator==(const QKV_CALENDAR_HITTESTINFO& other) const { return IsEqual(other); }
    BOOL operator!=(const QKV_CALENDAR_HITTESTINFO& other) const { return !IsEqual(other); }

    COleDateTime dt;                 // null until set
    BOOL bTimePartValid;             // the time of day of dt is meaningful (a day-view time cell)
    UINT uHitCode;
    int nDay;                        // -1 when unset (the month view counts week * 7 + column)
    int nGroup;
    int nEvent;
    CQKVCalendarViewDay* pViewDay;   // borrowed
    CQKVCalendarViewGroup* pViewGroup;
    CQKVCalendarViewEvent* pViewEvent;

protected:
    void CopyBase(const QKV_CALENDAR_HITTESTINFO& other);
};

struct QKV_CALENDAR_HITTESTINFO_DAY_VIEW : public QKV_CALENDAR_HITTESTINFO
{
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW() : pt(-1, -1) {}
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW(const QKV_CALENDAR_HITTESTINFO_DAY_VIEW& other)
        : QKV_CALENDAR_HITTESTINFO(other), pt(other.pt) {}
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW& operator=(const QKV_CALENDAR_HITTESTINFO_DAY_VIEW& other)
    {
        CopyBase(other);
        pt = other.pt;
        return *this;
    }
    using QKV_CALENDAR_HITTESTINFO::operator=;

    CPoint pt;   // the point tested; the groups and time scales compute the row from it
};

struct QKV_CALENDAR_HITTESTINFO_MONTH_VIEW : public QKV_CALENDAR_HITTESTINFO
{
    QKV_CALENDAR_HITTESTINFO_MONTH_VIEW() : nWeekIndex(-1), nWeekDayIndex(-1) {}
    QKV_CALENDAR_HITTESTINFO_MONTH_VIEW(const QKV_CALENDAR_HITTESTINFO_MONTH_VIEW& other)
        : QKV_CALENDAR_HITTESTINFO(other), nWeekIndex(other.nWeekIndex), nWeekDayIndex(other.nWeekDayIndex) {}
    QKV_CALENDAR_HITTESTINFO_MONTH_VIEW& operator=(const QKV_CALENDAR_HITTESTINFO_MONTH_VIEW& other)
    {
        CopyBase(other);
        nWeekIndex = other.nWeekIndex;
        nWeekDayIndex = other.nWeekDayIndex;
        return *this;
    }
    using QKV_CALENDAR_HITTESTINFO::operator=;

    int nWeekIndex;
    int nWeekDayIndex;
};

struct QKV_CALENDAR_HITTESTINFO_WEEK_VIEW : public QKV_CALENDAR_HITTESTINFO
{
};
