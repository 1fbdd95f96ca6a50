// The days the timeline view has read from its provider. Each day's list is kept with the provider's
// change stamp, so that a scroll step, which moves the fetched range by a day now and then, asks the
// provider only for the days that come into the range; the merged list of the whole range is kept
// too and served again while neither the range nor the stamp moves. A range moved by a few days is
// made from the list before: the events of the days that leave go, those of the days that come are
// sorted in, and the list tells which of its elements were in the list before and where, so that a
// step of a day does not gather and sort the three months' events again. Any change the provider
// makes (or a closed provider, or another one) makes every kept day go.
#pragma once

#include "calendar/providers/QKVCalendarData.h"

#include <map>
#include <unordered_map>
#include <vector>

class CQKVCalendarTimeLineViewDays
{
public:
    CQKVCalendarTimeLineViewDays();

    // The events of the days nFirstDay..nLastDay (day numbers), each once although a multi-day
    // event comes in the list of every day it covers, sorted for the timeline. NULL without an open
    // provider. The list is shared with the next call that finds nothing changed: read it only.
    CQKVCalendarEventsPtr Retrieve(CQKVCalendarData* pProvider, int nFirstDay, int nLastDay);
    // The list of the range the last call answered whole, kept for the next (NULL when none is).
    CQKVCalendarEvents* GetLast() const { return m_ptrMerged.GetInterface(FALSE); }
    // Drops everything kept: the next call reads every day again.
    void Forget();
    // When the last call made pTo from pFrom: for each element of pTo, its index in pFrom or -1 for
    // one that was not there. NULL otherwise.
    const std::vector<int>* GetCarried(CQKVCalendarEvents* pFrom, CQKVCalendarEvents* pTo) const;

private:
    struct DAY
    {
        CQKVCalendarEventsPtr ptrEvents;
        BOOL bPlain;   // every event of the day is a plain one: its id tells it apart
    };
    // An event of the merged list: the object the first day that lists it gave (each day's answer
    // may be a copy of its own), that day, and the number of lists of the range's days it is in.
    struct LISTED
    {
        CQKVCalendarEvent* pEvent;
        int nFirstDay;
        int nDays;
    };

    // Every day of the range gathered and sorted.
    CQKVCalendarEventsPtr Merge(CQKVCalendarData* pProvider, int nFirstDay, int nLastDay, BOOL& bComplete);
    // The list before with the days that left taken out and those that came sorted in, as a merge of
    // every day would make it; NULL when the days hold events that are not plain (told apart by more
    // than their ids) or the provider could not answer a day, and a merge is made instead.
    // pDying, the list the one before was made from, goes after the call: where nobody else holds it,
    // it becomes the new list, whose events take over its references (arDying: where each element of
    // the list before was in it).
    CQKVCalendarEventsPtr Step(CQKVCalendarData* pProvider, int nFirstDay, int nLastDay, CQKVCalendarEvents* pDying,
                               const std::vector<int>& arDying);
    // Indexes the events of the merged list by id; FALSE when they are not all plain.
    BOOL IndexMerged();
    // For each id of the set, the first day from nFirstDay on that lists it becomes the one its
    // object comes from; the objects it replaces go into mapReplaced with their replacements.
    void FindFirstDays(std::unordered_map<UINT, BOOL>& mapIDs, int nFirstDay, int nLastDay,
                       std::unordered_map<CQKVCalendarEvent*, CQKVCalendarEvent*>& mapReplaced);
    const DAY* FindDay(CQKVCalendarData* pProvider, int nDay);

    CQKVCalendarData* m_pProvider;   // not held: compared only
    ULONGLONG m_nStamp;
    std::map<int, DAY> m_mapDays;
    int m_nFirstDay, m_nLastDay;
    CQKVCalendarEventsPtr m_ptrMerged;   // the days m_nFirstDay..m_nLastDay as one list
    // The events of m_ptrMerged by id, made at the first step after a merge of every day.
    std::unordered_map<UINT, LISTED> m_mapListed;
    BOOL m_bIndexed;
    // What the last step made its list from.
    CQKVCalendarEventsPtr m_ptrCarriedFrom;
    std::vector<int> m_arCarried;
    std::vector<int> m_arCarriedSpare;   // room for the next step's m_arCarried

    CQKVCalendarTimeLineViewDays(const CQKVCalendarTimeLineViewDays&) = delete;
    CQKVCalendarTimeLineViewDays& operator=(const CQKVCalendarTimeLineViewDays&) = delete;
};
