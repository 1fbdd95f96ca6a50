/*
 * Holds the outcome of one packing of the timeline's bars with the key it was made for. A layout
 * asks Matches first and, on a miss, packs again and hands the result to Keep; Forget drops the
 * key, the list and the places together. Prepare has to run once the vectors are filled, because
 * ForEachAcross relies on the flag and block edges it works out.
 */
#include "calendar/views/QKVCalendarTimeLineViewRows.h"

#include "calendar/model/QKVCalendarEvents.h"

#include <algorithm>

bool CQKVCalendarTimeLineViewRows::KEY::operator==(const KEY& other) const
{
    return pList == other.pList && dAnchor == other.dAnchor && dPerPixel == other.dPerPixel &&
           nSizesGeneration == other.nSizesGeneration && bCompact == other.bCompact;
}

void CQKVCalendarTimeLineViewRows::PLACES::Prepare()
{
    int n = (int)arLeft.size();
    // Rounds up, so 130 bars make (130 + 63) / 64 = 3 blocks, the last with 2 bars. INT_MIN lets
    // the first edge of a block win.
    m_arBlockRight.assign((n + BLOCK - 1) / BLOCK, INT_MIN);
    nLowestRow = -1;
    const int LIMIT = 500000000;
    bLookup = arRight.size() == arLeft.size();
    for (int i = 0; i < n; i++)
    {
        // One bar out of range or out of order turns the lookup off for good; the loop then goes
        // on only for the lowest row.
        if (bLookup && (arLeft[i] < -LIMIT || arLeft[i] > LIMIT || arRight[i] < -LIMIT || arRight[i] > LIMIT ||
                        (i > 0 && arLeft[i] < arLeft[i - 1])))
            bLookup = FALSE;
        if (bLookup)
        {
            int& nRight = m_arBlockRight[i / BLOCK];
            nRight = std::max(nRight, arRight[i]);
        }
        if (i < (int)arRows.size())
            nLowestRow = std::max(nLowestRow, arRows[i]);
    }
}

CQKVCalendarTimeLineViewRows::CQKVCalendarTimeLineViewRows() : m_key() {}

BOOL CQKVCalendarTimeLineViewRows::Matches(const KEY& key) const
{
    // The count is compared too, since the same list object may have gained or lost events.
    return m_ptrList && m_ptrPlaces && key.pList == m_ptrList.GetInterface(FALSE) && key == m_key &&
           (int)m_ptrPlaces->arRows.size() == key.pList->GetCount();
}

void CQKVCalendarTimeLineViewRows::Keep(const KEY& key, std::shared_ptr<const PLACES> ptrPlaces)
{
    m_key = key;
    m_ptrList = CQKVCalendarEventsPtr(key.pList, TRUE);
    m_ptrPlaces = std::move(ptrPlaces);
}

void CQKVCalendarTimeLineViewRows::Forget()
{
    m_key = KEY();
    m_ptrList = NULL;
    m_ptrPlaces.reset();
}

const std::vector<CSize>& CQKVCalendarTimeLineViewRows::GetSizes() const
{
    static const std::vector<CSize> s_arNone;
    return m_ptrPlaces ? m_ptrPlaces->arSizes : s_arNone;
}

const std::vector<int>& CQKVCalendarTimeLineViewRows::GetRows() const
{
    static const std::vector<int> s_arNone;
    return m_ptrPlaces ? m_ptrPlaces->arRows : s_arNone;
}
