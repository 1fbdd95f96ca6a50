// Joins the pieces of multi-day events into bars across a view's day groups without going through a
// crowded day's events once for every piece. Find answers what the group's FindViewEvent answers (the
// first view event with the same ids and the same start and end within a second): each group asked
// about has its view events that span days put in order of their ids and start second once, a view
// event continuing a piece spanning days itself. ExchangePlace does what the group's ExchangeEventPlace
// does, with the holders of the places it moved kept on the side: the groups were laid out just before,
// each view event in the place of its index, so a place it did not move is held by the view event at
// that index (where that is not so, the group's own exchange is used from then on). Valid while the
// groups' view events and their events stay as they were, but for the places moved through it.
#pragma once

#include <cstddef>
#include <tuple>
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
    // pSpanning, when the caller knows them, holds the positions (in order) of the group's view events
    // that span days, which are all the finder looks at; without it the finder looks at every one.
    CQKVCalendarViewEvent* Find(CQKVCalendarViewGroup* pGroup, CQKVCalendarEvent* pEvent,
                                const std::vector<int>* pSpanning = NULL);
    // Moves the group's view event to the place, giving its old place to the one that held the new one.
    void ExchangePlace(CQKVCalendarViewGroup* pGroup, CQKVCalendarViewEvent* pViewEvent, int nNewPlace);

private:
    // An event spanning days filed under an id it may be found by (one that two events with the same
    // ids share), then its start second and its position in the group: an event not recurring under its
    // event id and its pattern id, one that recurs under its pattern id. A crowded day's events spanning
    // days mostly start at one of a few times (midnight for all-day events), so the start alone would
    // leave each look-up hundreds of others to compare.
    enum EIdKind
    {
        idOfSingle,
        patternOfRecurring,
        patternOfSingle
    };
    struct CStart
    {
        int nKind;
        unsigned int uID;
        long long nSecond;
        int nIndex;
        bool operator<(const CStart& other) const
        {
            return std::tie(nKind, uID, nSecond, nIndex) < std::tie(other.nKind, other.uID, other.nSecond, other.nIndex);
        }
    };
    struct CGroupIndex
    {
        CQKVCalendarViewGroup* pGroup;
        bool bStarts;   // arStarts was made
        std::vector<CStart> arStarts;   // in order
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
