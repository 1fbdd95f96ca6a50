/*
 * Computes side-by-side columns for the timed events of a group in two stages. BuildPlaces first
 * sets the cell interval and the latest start, which GetSpan depends on, then resets each event's
 * place and lets AddEvent collect the events it overlaps. AssignPlaces then reads these sets to
 * pick columns and to even out the column counts. The sets live in m_mapOverlaps for the length of
 * one build, while the results stay in the view events' place numbers.
 */
#include "calendar/QKVCalendarThemeDayViewPlaceBuilder.h"

#include "calendar/QKVCalendarDayView.h"
#include "calendar/QKVCalendarDayViewDay.h"
#include "calendar/QKVCalendarDayViewEvent.h"
#include "calendar/QKVCalendarEvent.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Date values count in days, so half a second is 1 / (2 * 86400). Times closer than this are taken
// as equal, which absorbs floating-point rounding.
const double kHalfSecond = 1.0 / 172800;

// Multi-day events and view events without a data event take no part in the placing.
BOOL IsTimed(CQKVCalendarDayViewEvent* pViewEvent)
{
    return pViewEvent && !pViewEvent->IsMultidayEvent() && pViewEvent->PeekEvent();
}

void SetPlaceNumber(CQKVCalendarDayViewEvent* pViewEvent, int nPlace, int nCount)
{
    // No rectangle moves: the event is laid out with its place afterwards.
    pViewEvent->ChangeEventPlace(QKVMakeEventPlaceNumber(nPlace, nCount), 0, 0);
}
}   // namespace

// ------------------------------------------------------------------------------------------------
// Overlap sets

int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::FindFreePlace()
{
    // Tries 0, 1, 2 and so on against the whole set: members at 0 and 2 give 1, and an empty set
    // gives 0. Members not placed yet hold 0xFFFF and so do not block a low column. The loop ends
    // because a finite set cannot hold every number.
    for (int nPlace = 0;; nPlace++)
    {
        BOOL bTaken = FALSE;
        POSITION pos = GetStartPosition();
        while (pos && !bTaken)
        {
            CQKVCalendarDayViewEvent* pViewEvent = NULL;
            int nValue = 0;
            GetNextAssoc(pos, pViewEvent, nValue);
            bTaken = QKVEventPlace(pViewEvent->GetEventPlaceNumber()) == nPlace;
        }
        if (!bTaken)
            return nPlace;
    }
}

int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::GetMaxPlace()
{
    int nMax = 0;
    POSITION pos = GetStartPosition();
    while (pos)
    {
        CQKVCalendarDayViewEvent* pViewEvent = NULL;
        int nValue = 0;
        GetNextAssoc(pos, pViewEvent, nValue);
        int nPlace = QKVEventPlace(pViewEvent->GetEventPlaceNumber());
        // An unplaced member would otherwise count as column 65535 and inflate the column count.
        if (nPlace != PLACE_NONE)
            nMax = std::max(nMax, nPlace);
    }
    return nMax;
}

int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::GetMaxPlacesCount()
{
    int nMax = 1;
    POSITION pos = GetStartPosition();
    while (pos)
    {
        CQKVCalendarDayViewEvent* pViewEvent = NULL;
        int nValue = 0;
        GetNextAssoc(pos, pViewEvent, nValue);
        nMax = std::max(nMax, QKVEventPlacesCount(pViewEvent->GetEventPlaceNumber()));
    }
    return nMax;
}

// ------------------------------------------------------------------------------------------------
// Builder

CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder()
    : m_spInterval(0, 0, 30, 0), m_dtLastStart((DATE)0)
{
    // The table size has to be set while the map is empty; FALSE puts off the allocation until the
    // first insert.
    m_mapOverlaps.InitHashTable(37, FALSE);
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::Clear()
{
    m_mapOverlaps.RemoveAll();
}

// Creates the set on first use, so a caller gets an empty set for an event not seen before. NULL
// means the allocation failed, and the callers here then skip the event.
CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap*
CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::GetOverlapMap(CQKVCalendarDayViewEvent* pViewEvent)
{
    CObject* pObject = NULL;
    if (m_mapOverlaps.Lookup(pViewEvent, pObject))
    {
        if (CViewEventsMap* pMap = dynamic_cast<CViewEventsMap*>(pObject))
            return pMap;
        delete pObject;   // a stale value under the key
        m_mapOverlaps.RemoveKey(pViewEvent);
    }
    CViewEventsMap* pMap = new (std::nothrow) CViewEventsMap();
    if (pMap)
        m_mapOverlaps.SetAt(pViewEvent, pMap);
    return pMap;
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AddOverlap(CQKVCalendarDayViewEvent* pViewEvent,
                                                                     CQKVCalendarDayViewEvent* pOther)
{
    // The key alone matters and the 0 is a filler, so adding the same event twice leaves one
    // entry.
    if (CViewEventsMap* pMap = GetOverlapMap(pViewEvent))
        pMap->SetAt(pOther, 0);
}

BOOL CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::GetSpan(CQKVCalendarDayViewEvent* pViewEvent,
                                                                  const COleDateTime& dtDay, COleDateTime& dtStart,
                                                                  COleDateTime& dtEnd)
{
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pEvent)
        return FALSE;
    dtStart = pEvent->GetStartTime();
    dtEnd = pEvent->GetEndTime();
    // An event that began the day before counts from midnight, and its shortest length is measured
    // from there: 23:00 to 00:10 becomes 00:00 to 00:30 with a half-hour cell.
    if (dtStart < dtDay)
        dtStart = dtDay;
    if (dtEnd - dtStart < m_spInterval)
        dtEnd = dtStart + m_spInterval;
    // Comes after the end is fixed, so that just the start moves. With a half-hour cell, 23:50 to
    // 23:55 first ends at 00:20 and then starts at 23:30:01, and so overlaps an event that runs
    // until 23:45.
    if (dtStart > m_dtLastStart)
        dtStart = m_dtLastStart;
    return TRUE;
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AddEvent(CQKVCalendarDayViewEvent* pViewEvent,
                                                                   CQKVCalendarDayViewGroup* pGroup)
{
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    if (!pViewEvent || !pDay)
        return;
    COleDateTime dtDay = pDay->GetDayDate();
    COleDateTime dtStart, dtEnd;
    if (!GetSpan(pViewEvent, dtDay, dtStart, dtEnd))
        return;
    // The loop meets the event itself too, and its span is longer than the tolerance, so it lands
    // in its own set. AssignPlaces relies on this when it derives the column count from the set's
    // highest place.
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pOther = pGroup->GetViewEvent(i);
        COleDateTime dtStart2, dtEnd2;
        if (!IsTimed(pOther) || !GetSpan(pOther, dtDay, dtStart2, dtEnd2))
            continue;
        if (dtEnd2 < dtStart || dtStart2 > dtEnd || std::fabs((double)(dtEnd2 - dtStart)) <= kHalfSecond ||
            std::fabs((double)(dtStart2 - dtEnd)) <= kHalfSecond)
            continue;
        AddOverlap(pViewEvent, pOther);
    }
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AssignPlaces(CQKVCalendarDayViewGroup* pGroup)
{
    if (!pGroup)
        return;
    int nCount = pGroup->GetViewEventsCount();
    auto forEachPlaced = [&](auto fn) {
        for (int i = 0; i < nCount; i++)
        {
            CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
            if (!IsTimed(pViewEvent))
                continue;
            CViewEventsMap* pMap = GetOverlapMap(pViewEvent);
            if (pMap)
                fn(pViewEvent, pMap);
        }
    };
    // Goes in group order, and each choice is visible to the events after it. An event that
    // already has a place keeps it.
    forEachPlaced([](CQKVCalendarDayViewEvent* pViewEvent, CViewEventsMap* pMap) {
        int nNumber = pViewEvent->GetEventPlaceNumber();
        if (QKVEventPlace(nNumber) == PLACE_NONE)
            SetPlaceNumber(pViewEvent, pMap->FindFreePlace(), QKVEventPlacesCount(nNumber));
    });
    // Needs the first step finished for the whole group, since a count taken earlier would miss
    // columns given out later.
    forEachPlaced([](CQKVCalendarDayViewEvent* pViewEvent, CViewEventsMap* pMap) {
        int nPlace = QKVEventPlace(pViewEvent->GetEventPlaceNumber());
        if (nPlace != PLACE_NONE)
            SetPlaceNumber(pViewEvent, nPlace, pMap->GetMaxPlace() + 1);
    });
    // Carries larger counts along chains of overlaps. Take 9:00-10:30, 10:00-12:00 and two events
    // 11:00-12:00: they get columns 0, 1, 0 and 2. The first event counts 2 columns from its own
    // neighbours, then takes over 3 from the second. At most three passes bound the work.
    for (int nPass = std::min(nCount, 3); nPass > 0; nPass--)
    {
        forEachPlaced([](CQKVCalendarDayViewEvent* pViewEvent, CViewEventsMap* pMap) {
            int nPlace = QKVEventPlace(pViewEvent->GetEventPlaceNumber());
            if (nPlace != PLACE_NONE)
                SetPlaceNumber(pViewEvent, nPlace, pMap->GetMaxPlacesCount());
        });
    }
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::BuildPlaces(CQKVCalendarDayViewGroup* pGroup)
{
    if (!pGroup)
        return;
    CQKVCalendarDayViewDay* pDay = pGroup->GetViewDay();
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    m_spInterval = pView ? pView->GetTimeScaleInterval() : COleDateTimeSpan(0.0);
    // A missing view or a zero interval falls back to half an hour; a zero length would let an
    // event without duration drop out of its own set.
    if ((double)m_spInterval <= kHalfSecond)
        m_spInterval = COleDateTimeSpan(0, 0, 30, 0);
    COleDateTime dtDay = pDay ? pDay->GetDayDate() : COleDateTime((DATE)0);
    // One cell before the end of the day, plus one second: 23:30:01 for half an hour.
    m_dtLastStart = dtDay + COleDateTimeSpan(1, 0, 0, 1) - m_spInterval;

    Clear();
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        if (!pViewEvent || pViewEvent->IsMultidayEvent())
            continue;
        SetPlaceNumber(pViewEvent, PLACE_NONE, 1);
        AddEvent(pViewEvent, pGroup);
    }
    AssignPlaces(pGroup);
    // The sets hold plain pointers to view events, so they are not kept beyond the build.
    Clear();
}
