// The days the timeline view has read from its provider. Each day's list is kept with the provider's
// change stamp, so that a scroll step, which moves the fetched range by a day now and then, asks the
// provider only for the days that come into the range; the merged list of the whole range is kept
// too and served again while neither the range nor the stamp moves. Any change the provider makes
// (or a closed provider, or another one) makes every kept day go.
#pragma once

#include "calendar/providers/QKVCalendarData.h"

#include <map>

class CQKVCalendarTimeLineViewDays
{
public:
    CQKVCalendarTimeLineViewDays();

    // The events of the days nFirstDay..nLastDay (day numbers), each once although a multi-day
    // event comes in the list of every day it covers, sorted for the timeline. NULL without an open
    // provider. The list is shared with the next call that finds nothing changed: read it only.
    CQKVCalendarEventsPtr Retrieve(CQKVCalendarData* pProvider, int nFirstDay, int nLastDay);
    // Drops everything kept: the next call reads every day again.
    void Forget();

private:
    CQKVCalendarData* m_pProvider;   // not held: compared only
    ULONGLONG m_nStamp;
    std::map<int, CQKVCalendarEventsPtr> m_mapDays;
    int m_nFirstDay, m_nLastDay;
    CQKVCalendarEventsPtr m_ptrMerged;   // the days m_nFirstDay..m_nLastDay as one list

    CQKVCalendarTimeLineViewDays(const CQKVCalendarTimeLineViewDays&) = delete;
    CQKVCalendarTimeLineViewDays& operator=(const CQKVCalendarTimeLineViewDays&) = delete;
};
