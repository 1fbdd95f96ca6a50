/*
 * Takes and compares the snapshot by which a cell decides whether its day must be read again.
 * Begin records the sources of each resource before the read, End confirms that record once the
 * read is over, and IsReadOf later compares it with the resources as they are then. An early
 * return in Begin or End leaves m_bHolds FALSE, so doubt costs a fresh read.
 */
#include "calendar/views/QKVCalendarCellMemo.h"

#include "calendar/model/QKVCalendarResources.h"
#include "calendar/providers/QKVCalendarData.h"

#include <algorithm>
#include <typeinfo>

void CQKVCalendarCellReadKey::Begin(CQKVCalendarResources* pResources, const COleDateTime& dtDay, BOOL bKeepable)
{
    m_arResources.clear();
    m_bHolds = FALSE;
    m_bNoted = FALSE;
    if (!bKeepable || !pResources || dtDay.GetStatus() != COleDateTime::valid)
        return;
    m_arResources.reserve(pResources->GetCount());
    for (int i = 0; i < pResources->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = pResources->GetAt(i);
        CQKVCalendarData* pProvider = pResource ? pResource->GetDataProvider() : NULL;
        // The exact class is compared: a derived resource ends the noting here, and with m_bNoted
        // still FALSE, End confirms nothing.
        if (pResource && typeid(*pResource) != typeid(CQKVCalendarResource))
            return;
        if (pProvider && pProvider->GetChangeStamp() == 0)
            return;
        RESOURCE resource = {pResource, pProvider, pProvider ? pProvider->GetChangeStamp() : 0, {}};
        if (pResource)
        {
            // The IDs are copied, so that a later change to the resource's own array shows as a
            // difference in Holds.
            const CDWordArray* pIDs = pResource->GetScheduleIDs();
            resource.arSchedules.assign(pIDs->GetData(), pIDs->GetData() + pIDs->GetSize());
        }
        m_arResources.push_back(std::move(resource));
    }
    m_dtDay = (DATE)dtDay;
    m_bNoted = TRUE;
}

void CQKVCalendarCellReadKey::End()
{
    if (!m_bNoted)
        return;
    m_bNoted = FALSE;
    for (const RESOURCE& resource : m_arResources)
    {
        if (resource.pProvider && resource.pProvider->GetChangeStamp() != resource.nStamp)
            return;
    }
    m_bHolds = TRUE;
}

BOOL CQKVCalendarCellReadKey::Holds(CQKVCalendarResource* pResource, const RESOURCE& resource)
{
    if (pResource != resource.pResource)
        return FALSE;
    if (!pResource)
        return TRUE;
    CQKVCalendarData* pProvider = pResource->GetDataProvider();
    if (pProvider != resource.pProvider || (pProvider && pProvider->GetChangeStamp() != resource.nStamp))
        return FALSE;
    const CDWordArray* pIDs = pResource->GetScheduleIDs();
    // The sizes are compared first because std::equal reads as many IDs from the resource as the
    // snapshot holds.
    return (size_t)pIDs->GetSize() == resource.arSchedules.size() &&
           std::equal(resource.arSchedules.begin(), resource.arSchedules.end(), pIDs->GetData());
}

BOOL CQKVCalendarCellReadKey::IsReadOf(CQKVCalendarResources* pResources, const COleDateTime& dtDay) const
{
    if (!m_bHolds || !pResources || dtDay.GetStatus() != COleDateTime::valid || (DATE)dtDay != m_dtDay ||
        pResources->GetCount() != (int)m_arResources.size())
        return FALSE;
    for (int i = 0; i < pResources->GetCount(); i++)
    {
        // Resources are matched by position, so the same ones in another order count as changed.
        if (!Holds(pResources->GetAt(i), m_arResources[i]))
            return FALSE;
    }
    return TRUE;
}
