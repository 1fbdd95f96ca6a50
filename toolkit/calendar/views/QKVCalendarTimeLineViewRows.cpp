#include "calendar/views/QKVCalendarTimeLineViewRows.h"

#include "calendar/model/QKVCalendarEvents.h"

bool CQKVCalendarTimeLineViewRows::KEY::operator==(const KEY& other) const
{
    return pList == other.pList && dAnchor == other.dAnchor && dPerPixel == other.dPerPixel &&
           nSizesGeneration == other.nSizesGeneration && bCompact == other.bCompact;
}

CQKVCalendarTimeLineViewRows::CQKVCalendarTimeLineViewRows() : m_key(), m_nRowHeight(0) {}

BOOL CQKVCalendarTimeLineViewRows::Matches(const KEY& key) const
{
    return m_ptrList && key.pList == m_ptrList.GetInterface(FALSE) && key == m_key &&
           (int)m_arRows.size() == key.pList->GetCount();
}

void CQKVCalendarTimeLineViewRows::Keep(const KEY& key, std::vector<CSize>&& arSizes, std::vector<int>&& arRows,
                                        int nRowHeight)
{
    m_key = key;
    m_ptrList = CQKVCalendarEventsPtr(key.pList, TRUE);
    m_arSizes = std::move(arSizes);
    m_arRows = std::move(arRows);
    m_nRowHeight = nRowHeight;
}

void CQKVCalendarTimeLineViewRows::Forget()
{
    m_key = KEY();
    m_ptrList = NULL;
    m_arSizes.clear();
    m_arRows.clear();
    m_nRowHeight = 0;
}
