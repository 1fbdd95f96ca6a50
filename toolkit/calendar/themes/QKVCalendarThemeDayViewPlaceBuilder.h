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
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class CQKVCalendarDayViewEvent;
class CQKVCalendarDayViewGroup;

class CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder
{
protected:
    struct SItem;
    struct COverlapMax;

public:
    enum { PLACE_NONE = 0xFFFF };

    // The timed events one event overlaps, itself included. The set is not stored pair by pair: every
    // event lasts at least one cell, so of the events that start with or after it, those it overlaps are
    // a run in start order, and those before it are the ones whose runs reach it. The three answers come
    // from the builder's places and counts as far as the placing has gone.
    class CViewEventsMap
    {
    public:
        // The lowest place no member holds (members not placed yet hold none); 0 for an empty set.
        int FindFreePlace() const;
        // The highest place a member holds; 0 when none.
        int GetMaxPlace() const;
        // The largest column count of the members, at least 1.
        int GetMaxPlacesCount() const;

    private:
        friend class CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder;
        const CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder* m_pBuilder = NULL;
        int m_nItem = -1;
    };

    CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder();
    ~CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder();

    // Places every timed event of the group (nothing for NULL).
    virtual void BuildPlaces(CQKVCalendarDayViewGroup* pGroup);
    // Forgets the events added and their sets (not the kept answers).
    virtual void Clear();
    // Takes a timed event of the group in, with its span as the placing sees it; nothing without the
    // event, the group or its day.
    virtual void AddEvent(CQKVCalendarDayViewEvent* pViewEvent, CQKVCalendarDayViewGroup* pGroup);
    // Gives every event added its place and its column count from the sets.
    virtual void AssignPlaces(CQKVCalendarDayViewGroup* pGroup);
    // The overlap set of an event added; NULL for any other.
    virtual CViewEventsMap* GetOverlapMap(CQKVCalendarDayViewEvent* pViewEvent);
    // Records that two events added overlap (once their start order is known): each joins the other's set.
    virtual void AddOverlap(CQKVCalendarDayViewEvent* pViewEvent, CQKVCalendarDayViewEvent* pOther);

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
        CViewEventsMap overlaps;
    };

    // The event's start and end as the placing sees them; FALSE without a data event.
    BOOL GetSpan(CQKVCalendarDayViewEvent* pViewEvent, const COleDateTime& dtDay, COleDateTime& dtStart,
                 COleDateTime& dtEnd);
    // The start order of the events added and, for each, the run of later events it overlaps (AddOverlap
    // with the last of them).
    void RankBySpans();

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
    std::unordered_map<CQKVCalendarDayViewEvent*, int> m_mapItems; // item index of each event, once asked
    std::vector<int> m_arByStart;   // item indexes in start order (ties in group order)
    // The ranks of the placed items of each place (their spans do not overlap), while places are given.
    std::vector<std::set<int>> m_arPlaceRanks;
    // The largest place and the largest count among the items each item overlaps.
    std::unique_ptr<COverlapMax> m_pPlaces, m_pCounts;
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
