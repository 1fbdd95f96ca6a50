/*
 * Initialises, copies and compares the fields common to all hit records; the day and month records
 * copy their own fields after calling CopyBase.
 */
#include "calendar/control/QKVCalendarHitTest.h"

#include "calendar/model/QKVCalendarUtils.h"

QKV_CALENDAR_HITTESTINFO::QKV_CALENDAR_HITTESTINFO()
    : bTimePartValid(FALSE), uHitCode(0), nDay(-1), nGroup(-1), nEvent(-1), pViewDay(NULL), pViewGroup(NULL),
      pViewEvent(NULL)
{
    // Until a valid date is set, IsEqual returns FALSE even when the record is compared with
    // itself.
    dt.SetStatus(COleDateTime::null);
}

void QKV_CALENDAR_HITTESTINFO::CopyBase(const QKV_CALENDAR_HITTESTINFO& other)
{
    dt = other.dt;
    bTimePartValid = other.bTimePartValid;
    uHitCode = other.uHitCode;
    nDay = other.nDay;
    nGroup = other.nGroup;
    nEvent = other.nEvent;
    pViewDay = other.pViewDay;
    pViewGroup = other.pViewGroup;
    pViewEvent = other.pViewEvent;
}

BOOL QKV_CALENDAR_HITTESTINFO::IsEqual(const QKV_CALENDAR_HITTESTINFO& other) const
{
    if (dt.GetStatus() != COleDateTime::valid || other.dt.GetStatus() != COleDateTime::valid)
        return FALSE;
    // The view pointers compare by address, not by what they point to, and fields added by derived
    // records play no part.
    return CQKVCalendarUtils::IsEqualDateTime(dt, other.dt) && bTimePartValid == other.bTimePartValid &&
           uHitCode == other.uHitCode && nDay == other.nDay && nGroup == other.nGroup && nEvent == other.nEvent &&
           pViewDay == other.pViewDay && pViewGroup == other.pViewGroup && pViewEvent == other.pViewEvent;
}
