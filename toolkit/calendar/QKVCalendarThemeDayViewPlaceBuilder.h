// Places the timed events of one day-view group side by side in the Office 2007 look: each event gets
// the lowest column that none of the events it overlaps holds, and the number of columns of its
// cluster. Events that only touch do not overlap, and none is shorter than one time-scale cell.
// The result goes into each view event's place number: the column in the low 16 bits (0xFFFF: not
// placed), the column count in the high 16 bits.
#pragma once

#include "calendar/QKVCalendarTypedPtrAutoDelete.h"

#include <framework/Collections.h>
#include <framework/OleDateTime.h>

class CQKVCalendarDayViewEvent;
class CQKVCalendarDayViewGroup;

class CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder
{
public:
    // The events one event overlaps (itself included), used as a set.
    class CViewEventsMap : public CMap<CQKVCalendarDayViewEvent*, CQKVCalendarDayViewEvent*, int, int>
    {
    public:
        CViewEventsMap() : CMap<CQKVCalendarDayViewEvent*, CQKVCalendarDayViewEvent*, int, int>(10)
        {
            InitHashTable(37, FALSE);
        }
        // The lowest place no member holds.
        int FindFreePlace();
        // The highest place a member holds; 0 when none does.
        int GetMaxPlace();
        // The largest column count of the members, at least 1.
        int GetMaxPlacesCount();
    };

    enum { PLACE_NONE = 0xFFFF };

    CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder();

    virtual void BuildPlaces(CQKVCalendarDayViewGroup* pGroup);
    virtual void Clear();
    virtual void AddEvent(CQKVCalendarDayViewEvent* pViewEvent, CQKVCalendarDayViewGroup* pGroup);
    virtual void AssignPlaces(CQKVCalendarDayViewGroup* pGroup);
    virtual CViewEventsMap* GetOverlapMap(CQKVCalendarDayViewEvent* pViewEvent);
    virtual void AddOverlap(CQKVCalendarDayViewEvent* pViewEvent, CQKVCalendarDayViewEvent* pOther);

protected:
    // The event's start and end as the placing sees them; FALSE without a data event.
    BOOL GetSpan(CQKVCalendarDayViewEvent* pViewEvent, const COleDateTime& dtDay, COleDateTime& dtStart,
                 COleDateTime& dtEnd);

    CQKVCalendarTypedPtrAutoDeleteMap<CQKVCalendarDayViewEvent*, CObject*> m_mapOverlaps;
    COleDateTimeSpan m_spInterval;
    COleDateTime m_dtLastStart;
};

// The place and the column count of a place number.
inline int QKVEventPlace(int nPlaceNumber)
{
    return nPlaceNumber & 0xFFFF;
}
inline int QKVEventPlacesCount(int nPlaceNumber)
{
    return (nPlaceNumber >> 16) & 0xFFFF;
}
inline int QKVMakeEventPlaceNumber(int nPlace, int nCount)
{
    return (nPlace & 0xFFFF) | (nCount << 16);
}
