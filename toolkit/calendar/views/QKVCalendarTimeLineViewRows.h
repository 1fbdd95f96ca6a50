// The rows of the timeline's bars worked out for one list of events, kept for the next layout. A
// scroll step moves the start but leaves the fetched range, and so the list, as it was: the bars
// only move sideways, and their rows, which follow every bar before them from the range's first day
// on, come from here instead of a new packing of the three months' bars.
#pragma once

#include "calendar/providers/QKVCalendarData.h"

#include <framework/Geometry.h>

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
    // TRUE when the rows and sizes kept were worked out with this key.
    BOOL Matches(const KEY& key) const;
    void Keep(const KEY& key, std::vector<CSize>&& arSizes, std::vector<int>&& arRows, int nRowHeight);
    void Forget();

    const std::vector<CSize>& GetSizes() const { return m_arSizes; }
    const std::vector<int>& GetRows() const { return m_arRows; }
    int GetRowHeight() const { return m_nRowHeight; }

private:
    KEY m_key;
    CQKVCalendarEventsPtr m_ptrList;   // held, so that no other list takes its address
    std::vector<CSize> m_arSizes;
    std::vector<int> m_arRows;
    int m_nRowHeight;
};
