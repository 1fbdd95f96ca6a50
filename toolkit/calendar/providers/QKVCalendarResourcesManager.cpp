#include "calendar/providers/QKVCalendarResourcesManager.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/providers/QKVCalendarDataProviderFactory.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <vector>

IMPLEMENT_DYNAMIC(CQKVCalendarResourceDescription, CCmdTarget)
IMPLEMENT_DYNCREATE(CQKVCalendarResourcesManager, CCmdTarget)

namespace
{
const TCHAR kRootName[] = _T("CalendarMultiResourcesConfiguration");

// Why the provider failed, in its own words where it keeps them.
CString ProviderErrorText(CQKVCalendarData* pProvider, LPCTSTR pszFallback)
{
    CQKVCalendarMemoryDataProvider* pMemory = DYNAMIC_DOWNCAST(CQKVCalendarMemoryDataProvider, pProvider);
    CString strText = pMemory ? pMemory->GetLastErrorText() : CString();
    return strText.IsEmpty() ? CString(pszFallback) : strText;
}

long GetFlagProperty(CQKVCalendarCustomProperties* pProperties, LPCTSTR pszName)
{
    COleVariant var;
    if (!pProperties->GetProperty(pszName, var))
        return 0;
    VARIANT varLong;
    ::VariantInit(&varLong);
    if (FAILED(::VariantChangeType(&varLong, &var, 0, VT_I4)))
        return 0;
    return varLong.lVal;
}

// A loaded document whose element is the configuration's root. Reading goes on into a root that is
// missing (the exchange makes it), so XML of something else is told apart here.
BOOL HasConfigurationRoot(CQKVPropExchangeXMLNode& px)
{
    IXMLDOMDocument* pDocument = px.GetDocument();
    IXMLDOMElement* pRoot = NULL;
    if (!pDocument || pDocument->get_documentElement(&pRoot) != S_OK || !pRoot)
        return FALSE;
    BSTR bstrName = NULL;
    const BOOL bRoot = SUCCEEDED(pRoot->get_nodeName(&bstrName)) && bstrName && wcscmp(bstrName, kRootName) == 0;
    ::SysFreeString(bstrName);
    pRoot->Release();
    return bRoot;
}
} // namespace

CQKVCalendarResourcesManager::CQKVCalendarResourcesManager()
{
}

CQKVCalendarResourcesManager::~CQKVCalendarResourcesManager()
{
    // As RemoveAll, except that a provider that cannot be saved is let go of open: whoever else holds
    // it keeps its events, and its own error text says why.
    std::vector<bool> arSaved;
    for (int i = 0; i < m_arDP.GetCount(); i++)
        arSaved.push_back(SaveAsFlagged(m_arDP.GetAt(i)));
    for (int i = m_arDP.GetCount() - 1; i >= 0; i--)
    {
        if (arSaved[i])
            RemoveDataProvider(i);
    }
}

// ------------------------------------------------------------------------------------------------
// Providers

BOOL CQKVCalendarResourcesManager::AddDataProvider(LPCTSTR pszConnectionString, int eDPFlags)
{
    m_arDP.Add(NULL, FALSE);
    const int nIndex = m_arDP.GetCount() - 1;
    const BOOL bResult = SetDataProvider(nIndex, pszConnectionString, eDPFlags);
    // A provider that was made stays, open or not; only an entry that none could fill goes.
    if (!m_arDP.GetAt(nIndex))
        m_arDP.RemoveAt(nIndex);
    return bResult;
}

// Puts a provider made from the connection string at nIndex and opens it, creating the store only when it
// does not exist yet. The provider in place is saved as its flags say before the new one opens (which then
// reads what it wrote, should both name one store); when it cannot be saved nothing changes. Otherwise the
// new provider takes its place, open or not, and the old one is closed as its flags say. The flags are kept
// on the new provider for when it is let go of.
BOOL CQKVCalendarResourcesManager::SetDataProvider(int nIndex, LPCTSTR pszConnectionString, int eDPFlags)
{
    m_strLastError.Empty();
    if (nIndex < 0 || nIndex >= m_arDP.GetCount())
        return FALSE;
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(CreateDataProviderFromConnectionString(pszConnectionString));
    if (!ptrProvider)
    {
        m_strLastError = _T("No calendar can be made from the connection string.");
        return FALSE;
    }
    CQKVCalendarData* pOld = m_arDP.GetAt(nIndex);
    if (pOld && !SaveAsFlagged(pOld))
        return FALSE;

    BOOL bResult = ptrProvider->Open();
    // Only a store that does not exist is created: a file that exists but does not open (damaged,
    // written by a newer version, locked) is left as it is.
    const CString strSource = ptrProvider->GetDataSource();
    if (!bResult && (eDPFlags & qkvCalendarDPF_CreateIfNotExists) &&
        (strSource.IsEmpty() || GetFileAttributes(strSource) == INVALID_FILE_ATTRIBUTES))
        bResult = ptrProvider->Create();
    if (!bResult)
        m_strLastError = ProviderErrorText(ptrProvider, _T("The calendar could not be opened."));

    if (CQKVCalendarCustomProperties* pProperties = ptrProvider->GetCustomProperties())
    {
        pProperties->SetProperty(QKV_CALENDAR_PROP_DPF_SAVE_ON_DESTROY,
                                 COleVariant((long)((eDPFlags & qkvCalendarDPF_SaveOnDestroy) ? 1 : 0)));
        pProperties->SetProperty(QKV_CALENDAR_PROP_DPF_CLOSE_ON_DESTROY,
                                 COleVariant((long)((eDPFlags & qkvCalendarDPF_CloseOnDestroy) ? 1 : 0)));
    }
    if (pOld)
        CloseAsFlagged(pOld);
    m_arDP.SetAt(nIndex, ptrProvider.Detach());
    return bResult;
}

BOOL CQKVCalendarResourcesManager::SaveAsFlagged(CQKVCalendarData* pDataProvider)
{
    // A provider that is not open has nothing of its own to write: saving it would put an empty
    // calendar over a store it could not read.
    CQKVCalendarCustomProperties* pProperties = pDataProvider ? pDataProvider->GetCustomProperties() : NULL;
    if (!pProperties || !pDataProvider->IsOpen() || !GetFlagProperty(pProperties, QKV_CALENDAR_PROP_DPF_SAVE_ON_DESTROY))
        return TRUE;
    if (pDataProvider->Save())
        return TRUE;
    m_strLastError = ProviderErrorText(pDataProvider, _T("The calendar could not be saved."));
    return FALSE;
}

void CQKVCalendarResourcesManager::CloseAsFlagged(CQKVCalendarData* pDataProvider)
{
    CQKVCalendarCustomProperties* pProperties = pDataProvider ? pDataProvider->GetCustomProperties() : NULL;
    if (pProperties && pDataProvider->IsOpen() && GetFlagProperty(pProperties, QKV_CALENDAR_PROP_DPF_CLOSE_ON_DESTROY))
        pDataProvider->Close();
}

BOOL CQKVCalendarResourcesManager::ApplyDataProviderFlags(CQKVCalendarData* pDataProvider)
{
    // Closing empties the provider: one that could not be saved keeps its events.
    if (!SaveAsFlagged(pDataProvider))
        return FALSE;
    CloseAsFlagged(pDataProvider);
    return TRUE;
}

CQKVCalendarData* CQKVCalendarResourcesManager::GetDataProvider(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arDP.GetCount())
        return NULL;
    return m_arDP.GetAt(nIndex);
}

CString CQKVCalendarResourcesManager::GetDataProviderConnectionString(int nIndex) const
{
    CQKVCalendarData* pProvider = GetDataProvider(nIndex);
    return pProvider ? pProvider->GetConnectionString() : CString();
}

CQKVCalendarData* CQKVCalendarResourcesManager::FindDataProvider(LPCTSTR pszConnectionString, int* pnIndex) const
{
    if (pnIndex)
        *pnIndex = -1;
    if (!pszConnectionString)
        return NULL;
    for (int i = 0; i < m_arDP.GetCount(); i++)
    {
        CQKVCalendarData* pProvider = m_arDP.GetAt(i);
        if (pProvider && pProvider->GetConnectionString().CompareNoCase(pszConnectionString) == 0)
        {
            if (pnIndex)
                *pnIndex = i;
            return pProvider;
        }
    }
    return NULL;
}

void CQKVCalendarResourcesManager::RemoveDataProvider(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_arDP.GetCount())
        return;
    CQKVCalendarData* pProvider = m_arDP.GetAt(nIndex);
    if (pProvider && pProvider->IsOpen())
        pProvider->Close();
    m_arDP.RemoveAt(nIndex);
}

// ------------------------------------------------------------------------------------------------
// Resources

BOOL CQKVCalendarResourcesManager::AddResource(LPCTSTR pszName, BOOL bEnabled)
{
    CQKVCalendarResourceDescription* pDescription = new CQKVCalendarResourceDescription();
    pDescription->m_bEnabled = bEnabled;
    pDescription->m_ptrResource = new CQKVCalendarResource(NULL);
    pDescription->m_ptrResource->SetDataProvider(NULL, FALSE);
    pDescription->m_ptrResource->SetName(pszName);
    m_arResources.Add(pDescription, FALSE);
    return TRUE;
}

CQKVCalendarResourceDescription* CQKVCalendarResourcesManager::GetResource(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arResources.GetCount())
        return NULL;
    return m_arResources.GetAt(nIndex);
}

void CQKVCalendarResourcesManager::RemoveResource(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_arResources.GetCount())
        m_arResources.RemoveAt(nIndex);
}

void CQKVCalendarResourcesManager::MoveResource(int nFrom, int nTo)
{
    int nCount = m_arResources.GetCount();
    if (nFrom < 0 || nFrom >= nCount)
        return;
    nTo = nTo < 0 ? 0 : (nTo > nCount - 1 ? nCount - 1 : nTo);
    CQKVCalendarResourceDescription* pDescription = m_arResources.GetAt(nFrom, TRUE);
    m_arResources.RemoveAt(nFrom);
    m_arResources.InsertAt(nTo, pDescription);
}

BOOL CQKVCalendarResourcesManager::RemoveAll()
{
    // Every provider is saved before any is closed (removing closes them): when one cannot be saved,
    // nothing is let go of.
    m_strLastError.Empty();
    for (int i = 0; i < m_arDP.GetCount(); i++)
    {
        if (!SaveAsFlagged(m_arDP.GetAt(i)))
            return FALSE;
    }
    for (int i = m_arDP.GetCount() - 1; i >= 0; i--)
        RemoveDataProvider(i);
    for (int i = m_arResources.GetCount() - 1; i >= 0; i--)
        RemoveResource(i);
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Snapshots

void CQKVCalendarResourcesManager::TakeSnapshot(CSnapshot& snapshot) const
{
    snapshot.m_providers.clear();
    snapshot.m_resources.clear();
    for (int i = 0; i < m_arDP.GetCount(); i++)
    {
        CSnapshot::PROVIDER entry;
        CQKVCalendarData* pData = m_arDP.GetAt(i);
        entry.ptrData = CQKVSmartPtrInternalT<CQKVCalendarData>(pData, TRUE);
        entry.bOpen = pData && pData->IsOpen();
        CQKVCalendarSchedules* pSchedules = pData ? pData->GetSchedules() : NULL;
        entry.bHasSchedules = pSchedules != NULL;
        for (int j = 0; pSchedules && j < pSchedules->GetCount(); j++)
        {
            CQKVCalendarSchedule* pSchedule = pSchedules->GetAt(j);
            entry.schedules.emplace_back(CQKVSmartPtrInternalT<CQKVCalendarSchedule>(pSchedule, TRUE),
                                         pSchedule ? pSchedule->GetName() : CString());
        }
        snapshot.m_providers.push_back(std::move(entry));
    }
    for (int i = 0; i < m_arResources.GetCount(); i++)
    {
        CSnapshot::RESOURCE entry;
        CQKVCalendarResourceDescription* pDescription = m_arResources.GetAt(i);
        entry.ptrDescription = CQKVSmartPtrInternalT<CQKVCalendarResourceDescription>(pDescription, TRUE);
        entry.bEnabled = pDescription ? pDescription->m_bEnabled : FALSE;
        entry.bGenerateName = pDescription ? pDescription->m_bGenerateName : FALSE;
        CQKVCalendarResource* pResource = pDescription ? pDescription->m_ptrResource.GetInterface() : NULL;
        entry.ptrResource = CQKVSmartPtrInternalT<CQKVCalendarResource>(pResource, TRUE);
        entry.bCloseData = FALSE;
        if (pResource)
        {
            entry.strName = pResource->GetName();
            entry.ptrData = CQKVSmartPtrInternalT<CQKVCalendarData>(pResource->GetDataProvider(), TRUE);
            entry.bCloseData = pResource->IsCloseDataProviderWhenDestroy();
            CDWordArray* pIDs = pResource->GetScheduleIDs();
            entry.scheduleIDs.assign(pIDs->GetData(), pIDs->GetData() + pIDs->GetSize());
        }
        snapshot.m_resources.push_back(std::move(entry));
    }
}

BOOL CQKVCalendarResourcesManager::RestoreSnapshot(const CSnapshot& snapshot)
{
    m_strLastError.Empty();
    CString strErrors;
    auto addError = [&strErrors](CQKVCalendarData* pData, LPCTSTR pszWhat) {
        CString strSource = pData->GetDataSource();
        if (strSource.IsEmpty())
            strSource = pData->GetConnectionString();
        CString strLine;
        strLine.Format(_T("'%s' %s: %s"), (LPCTSTR)strSource, pszWhat,
                       (LPCTSTR)ProviderErrorText(pData, _T("no reason given")));
        strErrors += (strErrors.IsEmpty() ? _T("") : _T("\n")) + strLine;
    };
    auto inSnapshot = [&snapshot](CQKVCalendarData* pData) {
        for (const CSnapshot::PROVIDER& entry : snapshot.m_providers)
            if (entry.ptrData.GetInterface() == pData)
                return TRUE;
        return FALSE;
    };

    // Providers added since are taken back with what they were given.
    for (int i = 0; i < m_arDP.GetCount(); i++)
    {
        CQKVCalendarData* pData = m_arDP.GetAt(i);
        if (pData && pData->IsOpen() && !inSnapshot(pData))
            pData->Close();
    }

    for (const CSnapshot::PROVIDER& entry : snapshot.m_providers)
    {
        CQKVCalendarData* pData = entry.ptrData.GetInterface();
        if (!pData)
            continue;
        // One let go of since (removed or replaced) was saved and closed: its store gives it back.
        BOOL bChanged = FALSE;
        if (entry.bOpen && !pData->IsOpen())
        {
            if (!pData->Open())
            {
                addError(pData, _T("could not be opened again"));
                continue;
            }
            bChanged = TRUE;
        }
        CQKVCalendarSchedules* pSchedules = pData->GetSchedules();
        if (entry.bHasSchedules && pSchedules)
        {
            BOOL bSame = pSchedules->GetCount() == (int)entry.schedules.size();
            for (int j = 0; bSame && j < pSchedules->GetCount(); j++)
            {
                CQKVCalendarSchedule* pSchedule = pSchedules->GetAt(j);
                bSame = pSchedule == entry.schedules[j].first.GetInterface() &&
                        (!pSchedule || pSchedule->GetName() == entry.schedules[j].second);
            }
            if (!bSame)
            {
                pSchedules->RemoveAll();
                for (const auto& schedule : entry.schedules)
                {
                    if (CQKVCalendarSchedule* pSchedule = schedule.first.GetInterface())
                    {
                        pSchedule->SetName(schedule.second);
                        pSchedules->Add(pSchedule, TRUE);
                    }
                }
                bChanged = TRUE;
            }
        }
        // Its store may have been given the changes meanwhile (a provider is saved before it is let go
        // of, and before the calendar showing it is left): it takes back what was there.
        if (bChanged && pData->IsOpen() && !pData->Save())
            addError(pData, _T("could not be saved"));
    }

    m_arDP.RemoveAll();
    for (const CSnapshot::PROVIDER& entry : snapshot.m_providers)
        m_arDP.Add(entry.ptrData.GetInterface(), TRUE);
    m_arResources.RemoveAll();
    for (const CSnapshot::RESOURCE& entry : snapshot.m_resources)
    {
        CQKVCalendarResourceDescription* pDescription = entry.ptrDescription.GetInterface();
        m_arResources.Add(pDescription, TRUE);
        if (!pDescription)
            continue;
        pDescription->m_bEnabled = entry.bEnabled;
        pDescription->m_bGenerateName = entry.bGenerateName;
        pDescription->m_ptrResource = entry.ptrResource;
        if (CQKVCalendarResource* pResource = entry.ptrResource.GetInterface())
        {
            pResource->SetName(entry.strName);
            pResource->SetDataProvider(entry.ptrData.GetInterface(), entry.bCloseData);
            CDWordArray* pIDs = pResource->GetScheduleIDs();
            pIDs->RemoveAll();
            for (DWORD dwID : entry.scheduleIDs)
                pIDs->Add(dwID);
        }
    }
    m_strLastError = strErrors;
    return strErrors.IsEmpty();
}

// ------------------------------------------------------------------------------------------------
// The configuration file

// Saves the providers' connection strings and the resources (name, enabled, name generation, provider and
// schedules) to the XML configuration file. Resources without a resource object are not written, so that
// the counts given to the enumerators match what follows.
BOOL CQKVCalendarResourcesManager::SaveConfiguration(LPCTSTR pszFile)
{
    if (!pszFile || !*pszFile)
        return FALSE;
    CQKVPropExchangeXMLNode px(FALSE, NULL, kRootName);
    px.ExchangeLocale();
    {
        CQKVPropExchangeSection secProviders(px.GetSection(_T("DataProviders")));
        CQKVPropExchangeEnumeratorPtr pEnum(secProviders->GetEnumerator(_T("DataProvider")));
        POSITION pos = pEnum->GetPosition((DWORD)m_arDP.GetCount());
        for (int i = 0; pos && i < m_arDP.GetCount(); i++)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            CString strConnection = GetDataProviderConnectionString(i);
            QKVExchangeStringNoDefault(secItem, _T("ConnectionString"), strConnection);
        }
    }
    {
        int nWithResource = 0;
        for (int i = 0; i < m_arResources.GetCount(); i++)
            nWithResource += GetResource(i) && GetResource(i)->m_ptrResource ? 1 : 0;

        CQKVPropExchangeSection secResources(px.GetSection(_T("Resources")));
        CQKVPropExchangeEnumeratorPtr pEnum(secResources->GetEnumerator(_T("Resource")));
        POSITION pos = pEnum->GetPosition((DWORD)nWithResource);
        for (int i = 0; pos && i < m_arResources.GetCount(); i++)
        {
            CQKVCalendarResourceDescription* pDescription = GetResource(i);
            CQKVCalendarResource* pResource = pDescription ? pDescription->m_ptrResource.GetInterface() : NULL;
            if (!pResource)
                continue;
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            CString strName = pResource->GetName();
            QKVExchangeStringNoDefault(secItem, _T("Name"), strName);
            QKVExchangeBoolNoDefault(secItem, _T("Enabled"), pDescription->m_bEnabled);
            QKVExchangeBoolNoDefault(secItem, _T("GenerateName"), pDescription->m_bGenerateName);
            CQKVCalendarData* pProvider = pResource->GetDataProvider();
            if (!pProvider)
                continue;
            CString strConnection = pProvider->GetConnectionString();
            QKVExchangeStringNoDefault(secItem, _T("ConnectionString"), strConnection);
            CDWordArray* pIDs = pResource->GetScheduleIDs();
            long nIDs = (long)pIDs->GetSize();
            QKVExchangeLongNoDefault(secItem, _T("SchedulesCount"), nIDs);
            CQKVPropExchangeEnumeratorPtr pEnumIDs(secItem->GetEnumerator(_T("Schedules")));
            POSITION posID = pEnumIDs->GetPosition((DWORD)nIDs);
            for (INT_PTR k = 0; posID && k < pIDs->GetSize(); k++)
            {
                CQKVPropExchangeSection secID(pEnumIDs->GetNext(posID));
                DWORD dwID = pIDs->GetAt(k);
                QKVExchangeLongNoDefault(secID, _T("ScheduleID"), dwID);
            }
        }
    }

    // A read-only file is replaced as well; the exchange writes beside it and replaces it only with
    // a complete new file, so a failed write leaves it (and its attributes) as they were.
    DWORD dwAttributes = ::GetFileAttributes(pszFile);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributes(pszFile, FILE_ATTRIBUTE_NORMAL);
    if (SUCCEEDED(px.SaveToFile(pszFile, TRUE)))
        return TRUE;
    if (dwAttributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributes(pszFile, dwAttributes);
    return FALSE;
}

// Loads providers and resources from the XML configuration file written by SaveConfiguration. A file that is
// not this configuration changes nothing; otherwise the current set is dropped first, and each resource takes
// its provider by connection string and its schedule IDs.
BOOL CQKVCalendarResourcesManager::LoadConfiguration(LPCTSTR pszFile)
{
    if (!pszFile || !*pszFile)
        return FALSE;
    CQKVPropExchangeXMLNode px(TRUE, NULL, kRootName);
    // Not XML, or XML of something else: nothing is changed.
    if (!px.LoadFromFile(pszFile) || !HasConfigurationRoot(px))
        return FALSE;

    if (!RemoveAll())
        return FALSE;
    px.ExchangeLocale();
    {
        CQKVPropExchangeSection secProviders(px.GetSection(_T("DataProviders")));
        CQKVPropExchangeEnumeratorPtr pEnum(secProviders->GetEnumerator(_T("DataProvider")));
        POSITION pos = pEnum->GetPosition();
        while (pos)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            CString strConnection;
            QKVExchangeStringNoDefault(secItem, _T("ConnectionString"), strConnection);
            // A calendar that is missing is made; one that exists and does not open (damaged, newer,
            // locked) stays in the list, closed and as it is.
            if (!strConnection.IsEmpty())
                AddDataProvider(strConnection, qkvCalendarDPF_CreateIfNotExists | qkvCalendarDPF_SaveOnDestroy |
                                                   qkvCalendarDPF_CloseOnDestroy);
        }
    }
    {
        CQKVPropExchangeSection secResources(px.GetSection(_T("Resources")));
        CQKVPropExchangeEnumeratorPtr pEnum(secResources->GetEnumerator(_T("Resource")));
        POSITION pos = pEnum->GetPosition();
        while (pos)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            CString strName;
            QKVExchangeStringNoDefault(secItem, _T("Name"), strName);
            if (!AddResource(strName, FALSE))
                continue;
            CQKVCalendarResourceDescription* pDescription = GetResource(GetResourcesCount() - 1);
            QKVExchangeBoolNoDefault(secItem, _T("Enabled"), pDescription->m_bEnabled);
            QKVExchangeBoolNoDefault(secItem, _T("GenerateName"), pDescription->m_bGenerateName);
            CString strConnection;
            QKVExchangeStringNoDefault(secItem, _T("ConnectionString"), strConnection);
            pDescription->m_ptrResource->SetDataProvider(FindDataProvider(strConnection), FALSE);

            long nIDs = 0;
            QKVExchangeLongNoDefault(secItem, _T("SchedulesCount"), nIDs);
            if (nIDs == 0)
                continue;
            CDWordArray* pIDs = pDescription->m_ptrResource->GetScheduleIDs();
            CQKVPropExchangeEnumeratorPtr pEnumIDs(secItem->GetEnumerator(_T("Schedules")));
            POSITION posID = pEnumIDs->GetPosition();
            while (posID)
            {
                CQKVPropExchangeSection secID(pEnumIDs->GetNext(posID));
                DWORD dwID = 0;
                if (QKVExchangeLongNoDefault(secID, _T("ScheduleID"), dwID))
                    pIDs->Add(dwID);
            }
        }
    }
    return TRUE;
}
