// How a control gets its data providers: from a provider object, a provider type, a connection string
// or a whole collection of resources; and the free functions that read connection strings.
#include "calendar/QKVCalendarControl.h"

#include "calendar/QKVCalendarCustomDataProvider.h"
#include "calendar/QKVCalendarData.h"
#include "calendar/QKVCalendarDatabaseDataProvider.h"
#include "calendar/QKVCalendarMAPIDataProvider.h"
#include "calendar/QKVCalendarMemoryDataProvider.h"
#include "calendar/QKVCalendarOptions.h"
#include "calendar/QKVCalendarRemindersManager.h"
#include "calendar/QKVCalendarResources.h"
#include "calendar/QKVCalendarView.h"

// Turns a provider object, a provider type or a connection string into the data source of a
// calendar control. A connection string is first mapped to a type, the type to a new provider
// object, and the string is then handed to that object. The two SetDataProviderBy methods create a
// provider, install it through SetDataProvider as the only resource of the control, drop their own
// reference and then call AdviseToDataProvider. SetResources installs a whole collection instead,
// and GetDataProvider answers with the provider of the first resource in either case.
CQKVCalendarData* AFXAPI CreateDataProvider(int nDataProviderType)
{
    switch (nDataProviderType)
    {
    case qkvCalendarDataProviderMemory:
        return new CQKVCalendarMemoryDataProvider();
    case qkvCalendarDataProviderDatabase:
        return new CQKVCalendarDatabaseDataProvider();
    case qkvCalendarDataProviderMAPI:
        return new CQKVCalendarMAPIDataProvider();
    case qkvCalendarDataProviderCustom:
        return new CQKVCalendarCustomDataProvider();
    default:
        return NULL;
    }
}

// The tests are plain substring searches on a lower-case copy, so the case of the text does not
// matter, but a space before the equals sign prevents a match. nDefaultType comes back for NULL
// and for text that names neither a provider nor a DSN.
int AFXAPI GetDataProviderTypeFromConnectionString(LPCTSTR pcszConnectionString, int nDefaultType)
{
    if (!pcszConnectionString)
        return nDefaultType;
    CString strConnection(pcszConnectionString);
    strConnection.MakeLower();
    // The named providers must be tested before the general "provider=" search, which would match
    // them too. "Provider=XML;Data Source=a.xml" stops at the memory provider;
    // "Provider=SQLOLEDB;..." passes the three named tests and ends as a database.
    if (strConnection.Find(_T("provider=custom")) >= 0)
        return qkvCalendarDataProviderCustom;
    if (strConnection.Find(_T("provider=mapi")) >= 0)
        return qkvCalendarDataProviderMAPI;
    if (strConnection.Find(_T("provider=xml")) >= 0)
        return qkvCalendarDataProviderMemory;
    // Any other provider name is a database reached through ADO.
    if (strConnection.Find(_T("provider=")) >= 0 || strConnection.Find(_T("dsn=")) >= 0)
        return qkvCalendarDataProviderDatabase;
    return nDefaultType;
}

CQKVCalendarData* AFXAPI CreateDataProviderFromConnectionString(LPCTSTR pcszConnectionString)
{
    if (!pcszConnectionString)
        return NULL;
    // Text without a provider name falls back to the memory provider, so a bare string still
    // yields an object. The provider is given its string but is not opened here.
    CQKVCalendarData* pProvider =
        CreateDataProvider(GetDataProviderTypeFromConnectionString(pcszConnectionString, qkvCalendarDataProviderMemory));
    if (pProvider)
        pProvider->SetConnectionString(pcszConnectionString);
    return pProvider;
}

CString AFXAPI GetDataSourceFromConnectionString(LPCTSTR pcszConnectionString)
{
    return CQKVCalendarData::GetDataSourceFromConnectionString(pcszConnectionString);
}

CString AFXAPI QuoteConnectionStringValue(LPCTSTR pcszValue)
{
    return CQKVCalendarData::QuoteConnectionStringValue(pcszValue);
}

// ------------------------------------------------------------------------------------------------

void CQKVCalendarControl::SetDataProvider(CQKVCalendarData* pDataProvider, BOOL bCloseDataProviderWhenDestroy)
{
    // Reminders are stopped before the provider under them is exchanged. AdviseToDataProvider is
    // not called in this method; the two methods below do that after it returns.
    if (m_pRemindersManager)
        m_pRemindersManager->Stop();
    if (m_pOptions)
        m_pOptions->SetDataProvider(pDataProvider);
    if (!m_pResourcesNf)
        return;
    m_pResourcesNf->RemoveAll();
    CQKVCalendarResource* pResource = new CQKVCalendarResource(this);
    pResource->SetDataProvider(pDataProvider, bCloseDataProviderWhenDestroy);
    // pResource is not released here, so the list is left with the reference that came from new.
    m_pResourcesNf->Add(pResource, FALSE);
}

void CQKVCalendarControl::SetDataProviderByType(int eDataProviderType, LPCTSTR pcszConnectionString)
{
    // An unknown type gives NULL: the present provider then stays in place and only
    // AdviseToDataProvider runs.
    if (CQKVCalendarData* pProvider = CreateDataProvider(eDataProviderType))
    {
        if (pcszConnectionString)
            pProvider->SetConnectionString(pcszConnectionString);
        // An empty calendar in memory, never saved.
        else if (eDataProviderType == qkvCalendarDataProviderMemory)
            pProvider->Open();
        SetDataProvider(pProvider, TRUE);
        // Gives up the reference from creation, so from here on the provider lives by the
        // references taken during SetDataProvider.
        pProvider->InternalRelease();
    }
    AdviseToDataProvider();
}

void CQKVCalendarControl::SetDataProviderByConnectionString(LPCTSTR pcszConnectionString)
{
    if (!pcszConnectionString)
        return;
    if (CQKVCalendarData* pProvider = CreateDataProviderFromConnectionString(pcszConnectionString))
    {
        SetDataProvider(pProvider, TRUE);
        pProvider->InternalRelease();
    }
    AdviseToDataProvider();
}

void CQKVCalendarControl::SetResources(CQKVCalendarResources* pResources, CQKVCalendarData* pOptionsDataProvider)
{
    // An empty collection is ignored rather than installed, so the control keeps its present
    // resources.
    if (!m_pResourcesNf || !pResources || pResources->GetCount() == 0)
        return;
    if (m_pOptions)
    {
        CQKVCalendarResource* pFirst = pResources->GetAt(0);
        // The options follow the explicit provider if there is one, otherwise that of the first
        // resource.
        m_pOptions->SetDataProvider(pOptionsDataProvider ? pOptionsDataProvider
                                                         : (pFirst ? pFirst->GetDataProvider() : NULL));
    }
    m_pResourcesNf->ReplaceWith(pResources);

    CQKVCalendarView* arViews[] = {m_pDayView, m_pMonthView, m_pWeekView};
    for (CQKVCalendarView* pView : arViews)
    {
        if (pView)
            pView->SetResources(NULL);
    }
    AdviseToDataProvider();
}

// Static and tolerant of a NULL control. No reference is added here, so a caller that keeps the
// pointer must add one.
CQKVCalendarData* AFX_CDECL CQKVCalendarControl::GetDataProvider(const CQKVCalendarControl* pControl)
{
    CQKVCalendarResources* pResources = pControl ? pControl->m_pResourcesNf : NULL;
    if (!pResources || pResources->GetCount() == 0)
        return NULL;
    CQKVCalendarResource* pResource = pResources->GetAt(0);
    return pResource ? pResource->GetDataProvider() : NULL;
}

CQKVCalendarResources* CQKVCalendarControl::GetResources() const
{
    const CQKVCalendarControl* pThis = this;
    return pThis ? m_pResourcesNf : NULL;
}
