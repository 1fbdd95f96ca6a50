// The side-by-side places a classic day-view group gave its timed events, kept from one layout to the
// next. Placing a crowded day walks every row against the events that reach it; every frame of an
// unchanged week asks for the same answer again. The placing depends on nothing but the events' times
// in group order and the times of the rows, so an answer is given again only when both are the same
// bit for bit; any other times are placed anew and replace the answer kept for that day and group.
#pragma once

#include <framework/OleDateTime.h>

#include <utility>
#include <vector>

class CQKVCalendarDayViewPlaceCache
{
public:
    // What placing read: the timed events' start and end times in group order, and each row's first
    // moment and last second, all as DATE pairs.
    struct SInputs
    {
        std::vector<DATE> arSpans;
        std::vector<DATE> arRows;
    };
    // The events laid out in the order placing laid them out: an index into the timed events and the
    // place number it gave.
    typedef std::vector<std::pair<int, int>> CPlaces;

    // The places kept for the day and group when they were found from the same inputs; NULL otherwise.
    const CPlaces* Find(DATE dtDay, int nGroup, const SInputs& inputs) const;
    // Keeps the places found from the inputs, in place of any kept for the day and group.
    void Keep(DATE dtDay, int nGroup, SInputs&& inputs, CPlaces&& places);
    void RemoveAll() { m_arAnswers.clear(); }
    int GetCount() const { return (int)m_arAnswers.size(); }

private:
    struct SAnswer
    {
        DATE dtDay;
        int nGroup;
        SInputs inputs;
        CPlaces places;
    };
    std::vector<SAnswer> m_arAnswers;   // the oldest first
};
