#include "calendar/views/QKVCalendarPieceFinder.h"

#include <algorithm>
#include <cmath>

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarViewGroup.h"

namespace
{
// The second a time falls in. Two times within a second of each other lie at most one second apart;
// the look-up takes two on each side, so that rounding in the product never hides a match.
long long StartSecond(CQKVCalendarEvent* pEvent)
{
    double dSeconds = std::floor((DATE)pEvent->GetStartTime() * 86400.0);
    // Far outside any date a calendar shows: clamped, and found by the full comparison all the same.
    return (long long)std::max(-1e15, std::min(1e15, dSeconds));
}
const long long kSecondsAround = 2;
} // namespace

CQKVCalendarPieceFinder::CGroupIndex& CQKVCalendarPieceFinder::IndexOf(CQKVCalendarViewGroup* pGroup)
{
    for (CGroupIndex& index : m_arGroups)
    {
        if (index.pGroup == pGroup)
            return index;
    }
    m_arGroups.push_back(CGroupIndex{pGroup, false, {}, {}, false});
    return m_arGroups.back();
}

CQKVCalendarViewEvent* CQKVCalendarPieceFinder::Find(CQKVCalendarViewGroup* pGroup, CQKVCalendarEvent* pEvent,
                                                     const std::vector<int>* pSpanning)
{
    if (!pGroup || !pEvent)
        return NULL;
    CGroupIndex& index = IndexOf(pGroup);
    if (!index.bStarts)
    {
        index.bStarts = true;
        const int nCount = pSpanning ? (int)pSpanning->size() : pGroup->GetViewEventsCount();
        for (int k = 0; k < nCount; k++)
        {
            const int i = pSpanning ? (*pSpanning)[k] : k;
            CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(i);
            // What the view event knows of its event answers whether it spans days: only those are read.
            if (!pViewEvent || !pViewEvent->PeekEvent() || !pViewEvent->IsMultidayEvent())
                continue;
            CQKVCalendarEvent* pShown = pViewEvent->PeekEvent();
            const long long nSecond = StartSecond(pShown);
            if (pShown->GetRecurrenceState() == qkvCalendarRecurrenceNotRecurring)
            {
                index.arStarts.push_back(CStart{idOfSingle, pShown->GetEventID(), nSecond, i});
                index.arStarts.push_back(CStart{patternOfSingle, pShown->GetRecurrencePatternID(), nSecond, i});
            }
            else
                index.arStarts.push_back(CStart{patternOfRecurring, pShown->GetRecurrencePatternID(), nSecond, i});
        }
        std::sort(index.arStarts.begin(), index.arStarts.end());
    }
    // Events with the same ids (IsEqualIDs) share their event id where neither recurs, and their pattern
    // id where either does: only the entries filed under those two are compared.
    const long long nSecond = StartSecond(pEvent);
    const bool bSingle = pEvent->GetRecurrenceState() == qkvCalendarRecurrenceNotRecurring;
    const CStart arLookFrom[] = {
        bSingle ? CStart{idOfSingle, pEvent->GetEventID(), nSecond - kSecondsAround, -1}
                : CStart{patternOfSingle, pEvent->GetRecurrencePatternID(), nSecond - kSecondsAround, -1},
        CStart{patternOfRecurring, pEvent->GetRecurrencePatternID(), nSecond - kSecondsAround, -1}};
    // The first in the group's order among those within reach of the start.
    int nFound = -1;
    for (const CStart& from : arLookFrom)
    {
        for (auto it = std::lower_bound(index.arStarts.begin(), index.arStarts.end(), from);
             it != index.arStarts.end() && it->nKind == from.nKind && it->uID == from.uID &&
             it->nSecond <= nSecond + kSecondsAround;
             ++it)
        {
            if (nFound >= 0 && it->nIndex > nFound)
                continue;
            CQKVCalendarEvent* pShown = pGroup->GetViewEvent_(it->nIndex)->PeekEvent();
            if (pEvent->IsEqualIDs(pShown) && pEvent->IsEqualStartEnd(pShown))
                nFound = it->nIndex;
        }
    }
    return nFound >= 0 ? pGroup->GetViewEvent_(nFound) : NULL;
}

bool CQKVCalendarPieceFinder::FindHolder(CGroupIndex& index, int nPlace, int& rnHolder)
{
    std::unordered_map<int, int>::const_iterator it = index.mapMoved.find(nPlace);
    if (it != index.mapMoved.end())
    {
        rnHolder = it->second;
        return true;
    }
    rnHolder = -1;
    if (nPlace < 0 || nPlace >= index.pGroup->GetViewEventsCount())
        return true;
    // The layout's place, unless something else moved it.
    CQKVCalendarViewEvent* pViewEvent = index.pGroup->GetViewEvent_(nPlace);
    if (!pViewEvent || pViewEvent->GetEventPlaceNumber() != nPlace)
        return false;
    rnHolder = nPlace;
    return true;
}

void CQKVCalendarPieceFinder::ExchangePlace(CQKVCalendarViewGroup* pGroup, CQKVCalendarViewEvent* pViewEvent,
                                            int nNewPlace)
{
    if (!pGroup || !pViewEvent || pViewEvent->GetEventPlaceNumber() == nNewPlace)
        return;
    CGroupIndex& index = IndexOf(pGroup);
    const int nOldPlace = pViewEvent->GetEventPlaceNumber();
    // The mover's position: where the layout put it, or where a move before took it.
    int nMover = -1;
    int nHolder = -1;
    if (index.bIrregular || !FindHolder(index, nOldPlace, nMover) || nMover < 0 ||
        pGroup->GetViewEvent_(nMover) != pViewEvent || !FindHolder(index, nNewPlace, nHolder))
    {
        index.bIrregular = true;
        pGroup->ExchangeEventPlace(pViewEvent, nNewPlace);
        return;
    }
    if (nHolder >= 0)
        pGroup->GetViewEvent_(nHolder)->SetEventPlaceNumber(nOldPlace);
    pViewEvent->SetEventPlaceNumber(nNewPlace);
    index.mapMoved[nOldPlace] = nHolder;
    index.mapMoved[nNewPlace] = nMover;
}
