/*
 * Filters calendar events by schedule, merges them across resources and relays the providers'
 * notifications through one connection. A resource pairs a provider with a set of schedule ids,
 * and the list asks its resources in order, so the first match wins in lookups. The notifying list
 * keeps a second, inner list with one resource per provider: RebuildNotifications fills it and
 * subscribes to the providers, and OnEvent checks incoming events against it. Until the next
 * rebuild, the inner list reflects the earlier resources and subscriptions.
 */
#include "calendar/model/QKVCalendarResources.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"

IMPLEMENT_DYNAMIC(CQKVCalendarResource, CCmdTarget)
IMPLEMENT_DYNAMIC(CQKVCalendarResources, CCmdTarget)
IMPLEMENT_DYNAMIC(CQKVCalendarResourcesNf, CQKVCalendarResources)

// ------------------------------------------------------------------------------------------------
// One resource

CQKVCalendarResource::CQKVCalendarResource(CQKVCalendarControl* pControl)
    : m_pCalendarControl(pControl), m_pDataProvider(NULL), m_bCloseDataProviderWhenDestroy(TRUE)
{
}

CQKVCalendarResource::~CQKVCalendarResource()
{
    // The member is cleared before Close, so code that runs during the close and asks this
    // resource for its provider gets NULL. Close acts on the provider itself, whoever else holds a
    // reference to it.
    CQKVCalendarData* pDataProvider = m_pDataProvider;
    m_pDataProvider = NULL;
    if (pDataProvider)
    {
        if (m_bCloseDataProviderWhenDestroy && pDataProvider->IsOpen())
            pDataProvider->Close();
        pDataProvider->InternalRelease();
    }
}

void CQKVCalendarResource::SetDataProvider(CQKVCalendarData* pDataProvider, BOOL bCloseDataProviderWhenDestroy)
{
    // The new reference first: setting the same provider again must not destroy it.
    if (pDataProvider)
        pDataProvider->InternalAddRef();
    CQKVCalendarData* pOld = m_pDataProvider;
    m_pDataProvider = pDataProvider;
    // The flag goes with the new provider. The old one is released but not closed here, whatever
    // its flag was.
    m_bCloseDataProviderWhenDestroy = bCloseDataProviderWhenDestroy;
    if (pOld)
        pOld->InternalRelease();
}

CQKVCalendarEventsPtr CQKVCalendarResource::RetrieveDayEvents(COleDateTime dtDay)
{
    CQKVCalendarEventsPtr ptrEvents;
    if (m_pDataProvider)
        ptrEvents = m_pDataProvider->RetrieveDayEvents(COleDateTime((DATE)QKVCalendarGetDayNumber(dtDay)));
    // A closed provider answers nothing; callers get an empty list all the same.
    if (!ptrEvents)
        ptrEvents = new CQKVCalendarEvents();
    FilterEventsByScheduleIDs(ptrEvents);
    return ptrEvents;
}

void CQKVCalendarResource::FilterEventsByScheduleIDs(CQKVCalendarEvents* pEvents)
{
    if (!pEvents || IsSchedulesSetEmpty())
        return;
    // Runs backwards so that RemoveAt does not shift an event that is still to be checked. Missing
    // events are removed as well.
    for (int i = pEvents->GetCount() - 1; i >= 0; i--)
    {
        CQKVCalendarEvent* pEvent = pEvents->GetAt(i, FALSE);
        if (!pEvent || !ExistsScheduleID(pEvent->GetScheduleID(), TRUE))
            pEvents->RemoveAt(i);
    }
}

CDWordArray* CQKVCalendarResource::GetScheduleIDs()
{
    return &m_arScheduleIDs;
}

BOOL CQKVCalendarResource::ExistsScheduleID(UINT uScheduleID, BOOL bReturnIfEmpty)
{
    INT_PTR nCount = m_arScheduleIDs.GetSize();
    // The caller decides what an empty set means: filtering passes TRUE, since no ids means every
    // schedule, while the merge in RebuildNotifications passes FALSE to learn whether the id is
    // really listed.
    if (nCount == 0)
        return bReturnIfEmpty;
    for (INT_PTR i = 0; i < nCount; i++)
    {
        if (m_arScheduleIDs[i] == uScheduleID)
            return TRUE;
    }
    return FALSE;
}

BOOL CQKVCalendarResource::IsSchedulesSetEmpty()
{
    return m_arScheduleIDs.GetSize() == 0;
}

CString CQKVCalendarResource::GetName()
{
    return m_strName;
}

void CQKVCalendarResource::SetName(LPCTSTR pszName)
{
    if (pszName)
        m_strName = pszName;
}

// ------------------------------------------------------------------------------------------------
// The list

CQKVCalendarResources::CQKVCalendarResources()
{
}

CQKVCalendarResources::~CQKVCalendarResources()
{
}

CQKVCalendarEventsPtr CQKVCalendarResources::RetrieveDayEvents(COleDateTime dtDay)
{
    CQKVCalendarEventsPtr ptrResult;
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarResource* pResource = GetAt(i, FALSE);
        if (!pResource)
            continue;
        CQKVCalendarEventsPtr ptrEvents = pResource->RetrieveDayEvents(dtDay);
        // The first resource's list becomes the result, so the events of later resources are added
        // to that very list, resource by resource and with no sorting here.
        if (!ptrResult)
            ptrResult = ptrEvents;
        else
            ptrResult->Append(ptrEvents);
    }
    return ptrResult;
}

CQKVCalendarResource* CQKVCalendarResources::FindResource(CQKVCalendarEvent* pEvent)
{
    if (!pEvent || !pEvent->GetDataProvider())
        return NULL;
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarResource* pResource = GetAt(i, FALSE);
        // Providers are compared by address. An unrestricted resource takes all events of its
        // provider: placed before one that lists schedule 5, it is returned for schedule 5 too.
        if (pResource && pResource->GetDataProvider() == pEvent->GetDataProvider() &&
            pResource->ExistsScheduleID(pEvent->GetScheduleID(), TRUE))
        {
            return pResource;
        }
    }
    return NULL;
}

CQKVCalendarResource* CQKVCalendarResources::FindResourceByDataProvider(CQKVCalendarData* pDataProvider)
{
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarResource* pResource = GetAt(i, FALSE);
        // A NULL argument matches the first resource without a provider. The inner list has none,
        // since RebuildNotifications skips them, so an event without a provider finds nothing
        // there.
        if (pResource && pResource->GetDataProvider() == pDataProvider)
            return pResource;
    }
    return NULL;
}

void CQKVCalendarResources::ReplaceWith(CQKVCalendarPtrCollectionT<CQKVCalendarResource>* pOther)
{
    // Copied first: emptying this list must not drop what pOther holds when they are the same.
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrCopy(new CQKVCalendarResources());
    ptrCopy->Append(pOther);
    RemoveAll();
    Append(ptrCopy);
}

// ------------------------------------------------------------------------------------------------
// The notifying list

void CQKVCalendarResourcesNf::CQKVNotifyConnection_internal::GetAdvisedCodes(CDWordArray& arCodes)
{
    arCodes.RemoveAll();
    for (INT_PTR i = 0; i < m_arrConnections.GetSize(); i++)
    {
        const CONNECTION_DESCRIPTOR* pDesc = m_arrConnections[i];
        if (!pDesc)
            continue;
        BOOL bKnown = FALSE;
        // Two receivers of the same code must yield one entry, or RebuildNotifications would
        // subscribe to each provider twice for it: codes 7, 9, 7 give 7, 9.
        for (INT_PTR j = 0; j < arCodes.GetSize() && !bKnown; j++)
            bKnown = arCodes[j] == pDesc->dwNotifyCode;
        if (!bKnown)
            arCodes.Add(pDesc->dwNotifyCode);
    }
}

CQKVCalendarResourcesNf::CQKVCalendarResourcesNf()
    : m_pResourcesGroupedByDP(new CQKVCalendarResources()), m_pConnection(new CQKVNotifyConnection_internal())
{
}

CQKVCalendarResourcesNf::~CQKVCalendarResourcesNf()
{
    // Ends the subscriptions first, so that no provider calls OnEvent while the connection and the
    // inner list are being released.
    UnadviseAll();
    if (m_pConnection)
        m_pConnection->InternalRelease();
    m_pConnection = NULL;
    if (m_pResourcesGroupedByDP)
        m_pResourcesGroupedByDP->InternalRelease();
    m_pResourcesGroupedByDP = NULL;
}

CQKVNotifyConnection* CQKVCalendarResourcesNf::GetConnection()
{
    return m_pConnection;
}

CQKVCalendarResources* CQKVCalendarResourcesNf::GetResources()
{
    return m_pResourcesGroupedByDP;
}

// Rebuilds the inner resources, one per data provider, that merge the schedules all resources of that
// provider show, and advises each provider's connection for the codes this one is advised for; so that a
// provider shared by several resources sends each notification once.
void CQKVCalendarResourcesNf::RebuildNotifications()
{
    // Without this, a second call would add to the first call's subscriptions, and a provider that
    // is no longer installed would still report here.
    UnadviseAll();
    m_pResourcesGroupedByDP->RemoveAll();

    // Inner resources asked to show every schedule because one of their installed resources does.
    // Their sets are emptied after the merge: appending the ids of another resource of the same
    // provider would otherwise hide the schedules that the unrestricted resource shows.
    CMap<void*, void*, BOOL, BOOL> mapShowsAll;

    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarResource* pResource = GetAt(i, FALSE);
        CQKVCalendarData* pDataProvider = pResource ? pResource->GetDataProvider() : NULL;
        if (!pDataProvider)
            continue;

        CQKVCalendarResource* pInner = m_pResourcesGroupedByDP->FindResourceByDataProvider(pDataProvider);
        if (!pInner)
        {
            pInner = new CQKVCalendarResource(NULL);
            // FALSE because the installed resources still use the provider: emptying the inner
            // list at the next rebuild must release it without closing it.
            pInner->SetDataProvider(pDataProvider, FALSE);
            m_pResourcesGroupedByDP->Add(pInner, FALSE);
        }

        CDWordArray* pIDs = pResource->GetScheduleIDs();
        if (pIDs->GetSize() == 0)
            mapShowsAll.SetAt(pInner, TRUE);
        CDWordArray* pInnerIDs = pInner->GetScheduleIDs();
        for (INT_PTR k = 0; k < pIDs->GetSize(); k++)
        {
            DWORD dwID = pIDs->GetAt(k);
            // With TRUE, the first id would count as present in the empty inner set and never be
            // added. Resources with {1, 2} and {2, 3} merge to {1, 2, 3}.
            if (!pInner->ExistsScheduleID(dwID, FALSE))
                pInnerIDs->Add(dwID);
        }
    }

    int nInner = m_pResourcesGroupedByDP->GetCount();
    for (int i = 0; i < nInner; i++)
    {
        CQKVCalendarResource* pInner = m_pResourcesGroupedByDP->GetAt(i, FALSE);
        BOOL bShowsAll = FALSE;
        if (mapShowsAll.Lookup(pInner, bShowsAll) && bShowsAll)
            pInner->GetScheduleIDs()->RemoveAll();
    }

    CDWordArray arCodes;
    // The codes are read once, at this moment; a code first subscribed to later reaches the
    // providers only on the next call.
    m_pConnection->GetAdvisedCodes(arCodes);
    for (int i = 0; i < nInner; i++)
    {
        CQKVCalendarResource* pInner = m_pResourcesGroupedByDP->GetAt(i, FALSE);
        CQKVNotifyConnection* pProviderConnection = pInner->GetDataProvider()->GetConnection();
        if (!pProviderConnection)
            continue;
        for (INT_PTR k = 0; k < arCodes.GetSize(); k++)
            Advise(pProviderConnection, arCodes[k]);
    }
}

void CQKVCalendarResourcesNf::OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam, DWORD dwFlags)
{
    // Only for these three codes is lParam taken as an event; any other code skips the schedule
    // test and is passed on.
    if (dwNotifyCode == QKV_NC_CALENDAR_EVENT_ADDED || dwNotifyCode == QKV_NC_CALENDAR_EVENT_DELETED ||
        dwNotifyCode == QKV_NC_CALENDAR_EVENT_CHANGED)
    {
        CQKVCalendarEvent* pEvent = (CQKVCalendarEvent*)lParam;
        if (!pEvent)
            return;
        // The lookup uses the inner list, whose one resource per provider holds the merged ids, so
        // a single test covers all installed resources. An event of a provider outside that list
        // is dropped.
        CQKVCalendarResource* pInner = m_pResourcesGroupedByDP->FindResourceByDataProvider(pEvent->GetDataProvider());
        if (!pInner || !pInner->ExistsScheduleID(pEvent->GetScheduleID(), TRUE))
            return;
    }

    // A receiver may drop the last reference to this list while it handles the notification.
    InternalAddRef();
    if (m_pConnection)
        m_pConnection->SendEvent(dwNotifyCode, wParam, lParam, dwFlags);
    // This may destroy the object, so no member may be used after it.
    InternalRelease();
}
