// Places the timed events of one day-view group side by side in the Office 2007 look: each event gets
// the lowest column that none of the events it overlaps holds yet, and the number of columns of its
// cluster. Events that only touch do not overlap, and none is shorter than one time-scale cell. The
// result goes into each view event's place number: the column in the low 16 bits (0xFFFF: not placed),
// the column count in the high 16 bits.
//
// The steps are public for callers and subclasses: AddEvent records an event's overlaps in its own set
// (AddOverlap, one member at a time), AssignPlaces places the events still unplaced from their sets.
//
// A builder that lives on (the theme's group part keeps one) remembers the last answer for each day
// and group it placed, with the spans it placed: a group laid out again with the same spans in the
// same order (every frame of an unchanged week) gets that answer without placing anew. Any other
// span, count or order places again.
#pragma once

#include <framework/Collections.h>
#include <framework/OleDateTime.h>

#include "calendar/model/QKVCalendarTypedPtrAutoDelete.h"

#include <map>
#include <utility>
#include <vector>

class CQKVCalendarDayViewEvent;
class CQKVCalendarDayViewGroup;

class CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder
{
public:
    enum { PLACE_NONE = 0xFFFF };

    // The timed events one event overlaps, itself included: a set (the keys; every value is 0).
    class CViewEventsMap : public CMap<CQKVCalendarDayViewEvent*, CQKVCalendarDayViewEvent*, int, int>
    {
    public:
        CViewEventsMap();
        // The lowest place no member holds (members not placed yet hold none); 0 for an empty set.
        int FindFreePlace() const;
        // The highest place a member holds; 0 when none.
        int GetMaxPlace() const;
        // The largest column count of the members, at least 1.
        int GetMaxPlacesCount() const;
    };

    CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder();
    ~CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder();

    // Places every timed event of the group (nothing for NULL).
    virtual void BuildPlaces(CQKVCalendarDayViewGroup* pGroup);
    // Empties the overlap sets (not the kept answers).
    virtual void Clear();
    // Adds every timed event of the group that overlaps the event (itself included) to the event's set;
    // nothing without the event, the group or its day.
    virtual void AddEvent(CQKVCalendarDayViewEvent* pViewEvent, CQKVCalendarDayViewGroup* pGroup);
    // Places the group's timed events still unplaced, then gives every placed one its column count.
    virtual void AssignPlaces(CQKVCalendarDayViewGroup* pGroup);
    // The event's set, made empty on first use; NULL for no event or when it cannot be made.
    virtual CViewEventsMap* GetOverlapMap(CQKVCalendarDayViewEvent* pViewEvent);
    // Puts pOther into pViewEvent's set (not the other way round).
    virtual void AddOverlap(CQKVCalendarDayViewEvent* pViewEvent, CQKVCalendarDayViewEvent* pOther);

protected:
    // A timed event of the indexed group with its span in linear days, as the placing sees it.
    struct SSpan
    {
        CQKVCalendarDayViewEvent* pViewEvent;
        double dStart, dEnd;
    };

    // The event's start and end as the placing sees them; FALSE without a data event.
    BOOL GetSpan(CQKVCalendarDayViewEvent* pViewEvent, const COleDateTime& dtDay, COleDateTime& dtStart,
                 COleDateTime& dtEnd);
    // The span in linear days (dStart, dEnd) as GetSpan gives it, from the data event's times;
    // FALSE without a data event.
    BOOL GetLinearSpan(CQKVCalendarDayViewEvent* pViewEvent, const COleDateTime& dtDay, const COleDateTime& dtStart,
                       const COleDateTime& dtEnd, double& dStart, double& dEnd);
    // The spans of the group's timed events in group order and in start order, so that AddEvent
    // compares with the events that can reach its own span only.
    void IndexSpans(CQKVCalendarDayViewGroup* pGroup);

    // The spans of a group's timed events in group order, as the placing saw them, and the place
    // numbers it gave them.
    struct SAnswer
    {
        int nPasses;
        std::vector<std::pair<double, double>> arSpans;
        std::vector<int> arNumbers;
    };
    // The answer kept for the day and group, when its spans and passes are the indexed spans.
    const SAnswer* FindAnswer(DATE dtDay, int nGroup, int nPasses) const;
    void KeepAnswer(DATE dtDay, int nGroup, int nPasses);

    CQKVCalendarTypedPtrAutoDeleteMap<CQKVCalendarDayViewEvent*, CObject*> m_mapOverlaps;
    COleDateTimeSpan m_spInterval;
    COleDateTime m_dtLastStart;

    CQKVCalendarDayViewGroup* m_pIndexedGroup;
    std::vector<SSpan> m_arSpans;   // group order
    std::vector<int> m_arByStart;   // indexes into m_arSpans in start order
    double m_dLongest;              // the longest span, in days
    BOOL m_bPlacing;                // BuildPlaces is adding the indexed group's events
    std::map<std::pair<DATE, int>, SAnswer> m_mapAnswers;   // by day and group index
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
