// Places the timed events of one day-view group side by side in the Office 2007 look: each event gets
// the lowest column that none of the events before it in the group that it overlaps holds, and the
// number of columns of its cluster. Events that only touch do not overlap, and none is shorter than one
// time-scale cell. The result goes into each view event's place number: the column in the low 16 bits
// (0xFFFF: not placed), the column count in the high 16 bits.
//
// A builder that lives on (the theme's group part keeps one) remembers the last answer for each day
// and group it placed, with the spans it placed: a group laid out again with the same spans in the
// same order (every frame of an unchanged week) gets that answer without placing anew. Any other
// span, count or order places again.
#pragma once

#include <framework/OleDateTime.h>

#include <map>
#include <utility>
#include <vector>

class CQKVCalendarDayViewEvent;
class CQKVCalendarDayViewGroup;

class CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder
{
public:
    enum { PLACE_NONE = 0xFFFF };

    CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder();

    virtual void BuildPlaces(CQKVCalendarDayViewGroup* pGroup);

protected:
    // A timed event as the placing sees it: its span in linear days and its rank in start order.
    struct SItem
    {
        CQKVCalendarDayViewEvent* pViewEvent;
        double dStart, dEnd;
        int nRank;
        // One past the last rank (start order) of the events that start at or after this one and
        // overlap it.
        int nRankEnd;
        int nPlace, nCount;
    };

    // The event's start and end as the placing sees them; FALSE without a data event.
    BOOL GetSpan(CQKVCalendarDayViewEvent* pViewEvent, const COleDateTime& dtDay, COleDateTime& dtStart,
                 COleDateTime& dtEnd);
    // Gives each item the lowest place no overlapping item before it in the group holds.
    void AssignPlaces();
    // Gives each item the column count of its cluster.
    void AssignCounts(int nPasses);

    // The spans of a group's items in group order, as the placing saw them, and the place numbers it
    // gave them.
    struct SAnswer
    {
        int nPasses;
        std::vector<std::pair<double, double>> arSpans;
        std::vector<int> arNumbers;
    };
    // The span in linear days (dStart, dEnd) as GetSpan gives it, from the data event's times;
    // FALSE without a data event.
    BOOL GetLinearSpan(CQKVCalendarDayViewEvent* pViewEvent, const COleDateTime& dtDay, const COleDateTime& dtStart,
                       const COleDateTime& dtEnd, double& dStart, double& dEnd);
    // The answer kept for the day and group, when its spans and passes are the items' own.
    const SAnswer* FindAnswer(DATE dtDay, int nGroup, int nPasses) const;
    void KeepAnswer(DATE dtDay, int nGroup, int nPasses);

    std::vector<SItem> m_arItems;   // group order
    std::vector<int> m_arByStart;   // item indexes in start order (ties in group order)
    COleDateTimeSpan m_spInterval;
    COleDateTime m_dtLastStart;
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
