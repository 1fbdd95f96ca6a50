// The rows of the timeline's bars worked out for one list of events, kept for the next layout. A
// scroll step moves the start but leaves the fetched range, and so the list, as it was: the bars
// only move sideways, and their rows, which follow every bar before them from the range's first day
// on, come from here instead of a new packing of the three months' bars. With the rows come the
// bars' edges counted from the range's first day, which tell the bars that may reach into a stretch
// of the view without placing the others.
#pragma once

#include "calendar/providers/QKVCalendarData.h"

#include <framework/Geometry.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

class CQKVCalendarTimeLineViewRows
{
public:
    CQKVCalendarTimeLineViewRows();

    struct KEY
    {
        CQKVCalendarEvents* pList;
        double dAnchor, dPerPixel;
        int nSizesGeneration;
        BOOL bCompact;
        bool operator==(const KEY& other) const;
    };

    // What a packing leaves, by the list's index. Shared with the group that places from it, so that
    // a later packing does not pull it from under the group's bars not yet placed.
    struct PLACES
    {
        std::vector<CSize> arSizes;
        std::vector<int> arRows;
        // The bars' left and right edges in pixels from the anchor, the first day fetched; the lefts
        // never decrease (the list is sorted by start).
        std::vector<int> arLeft, arRight;
        // The events' start and end, which a step that moves the anchor counts the edges from; empty
        // when a time was not valid.
        std::vector<DATE> arStart, arEnd;
        int nRowHeight = 0;
        int nLowestRow = -1;

        // Works out what the lookup below needs; the vectors are filled.
        void Prepare();
        // FALSE when an edge lies too far out for the lookup's margins: every bar is a candidate.
        BOOL bLookup = FALSE;

        // Calls fn(i) in index order for every bar whose edges from the anchor may reach into
        // dFrom..dTo (pixels from the anchor): a few more than those, never fewer. A TRUE from fn
        // ends the walk.
        template <class FN>
        void ForEachAcross(double dFrom, double dTo, FN fn) const;

    private:
        // The rightmost right edge of each block of BLOCK bars.
        static const int BLOCK = 64;
        std::vector<int> m_arBlockRight;
    };

    // TRUE when the rows and sizes kept were worked out with this key.
    BOOL Matches(const KEY& key) const;
    void Keep(const KEY& key, std::shared_ptr<const PLACES> ptrPlaces);
    void Forget();

    const KEY& GetKey() const { return m_key; }
    const std::shared_ptr<const PLACES>& GetPlaces() const { return m_ptrPlaces; }
    const std::vector<CSize>& GetSizes() const;
    const std::vector<int>& GetRows() const;
    int GetRowHeight() const { return m_ptrPlaces ? m_ptrPlaces->nRowHeight : 0; }

private:
    KEY m_key;
    CQKVCalendarEventsPtr m_ptrList;   // held, so that no other list takes its address
    std::shared_ptr<const PLACES> m_ptrPlaces;
};

template <class FN>
void CQKVCalendarTimeLineViewRows::PLACES::ForEachAcross(double dFrom, double dTo, FN fn) const
{
    int n = (int)arLeft.size();
    if (!bLookup)
    {
        for (int i = 0; i < n; i++)
            if (fn(i))
                return;
        return;
    }
    // Lefts past the stretch end the walk; blocks whose rightmost edge stays before it are skipped.
    for (int nBlock = 0; nBlock * BLOCK < n; nBlock++)
    {
        int nFirst = nBlock * BLOCK;
        if ((double)arLeft[nFirst] > dTo)
            return;
        if ((double)m_arBlockRight[nBlock] < dFrom)
            continue;
        int nEnd = std::min(n, nFirst + BLOCK);
        for (int i = nFirst; i < nEnd; i++)
        {
            if ((double)arLeft[i] > dTo)
                return;
            if ((double)arRight[i] >= dFrom && fn(i))
                return;
        }
    }
}
