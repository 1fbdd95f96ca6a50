// Joins the pieces of multi-day events into bars across a view's day groups without going through a
// crowded day's events once for every piece. Find answers what the group's FindViewEvent answers (the
// first view event with the same ids and the same start and end within a second): each group asked about
// has its view events that span days put in order of start second once, a view event continuing a piece
// spanning days itself. ExchangePlace does what the group's ExchangeEventPlace does, with the holders of
// the places it moved kept on the side: the groups were laid out just before, each view event in the
// place of its index, so a place it did not move is held by the view event at that index (where that is
// not so, the group's own exchange is used from then on). Valid while the groups' view events and their
// events stay as they were, but for the places moved through it.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

class CQKVCalendarEvent;
class CQKVCalendarViewEvent;
class CQKVCalendarViewGroup;

class CQKVCalendarPieceFinder
{
public:
    CQKVCalendarPieceFinder() = default;
    CQKVCalendarPieceFinder(const CQKVCalendarPieceFinder&) = delete;
    CQKVCalendarPieceFinder& operator=(const CQKVCalendarPieceFinder&) = delete;

    // The group's first view event spanning days that shows pEvent with its times; NULL when none does.
    CQKVCalendarViewEvent* Find(CQKVCalendarViewGroup* pGroup, CQKVCalendarEvent* pEvent);
    // Moves the group's view event to the place, giving its old place to the one that held the new one.
    void ExchangePlace(CQKVCalendarViewGroup* pGroup, CQKVCalendarViewEvent* pViewEvent, int nNewPlace);

private:
    struct CGroupIndex
    {
        CQKVCalendarViewGroup* pGroup;
        bool bStarts;   // arStarts was made
        // Start second and position in the group, in that order.
        std::vector<std::pair<long long, int>> arStarts;
        // The places moved by ExchangePlace and the position holding each now (-1: none).
        std::unordered_map<int, int> mapMoved;
        bool bIrregular;   // a place was not where the layout put it: the group's own look-up is used
    };
    CGroupIndex& IndexOf(CQKVCalendarViewGroup* pGroup);
    // The position of the view event holding the place, -1 for none; false when the group's places are
    // not those of a layout.
    bool FindHolder(CGroupIndex& index, int nPlace, int& rnHolder);

    std::vector<CGroupIndex> m_arGroups;   // a view has a few dozen groups at most
};
