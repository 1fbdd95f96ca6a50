// The free functions that make a provider from a type or a connection string and read connection strings.
#include "calendar/providers/QKVCalendarDataProviderFactory.h"

#include "calendar/providers/QKVCalendarCustomDataProvider.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"
#include "calendar/providers/QKVCalendarMAPIDataProvider.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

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

int AFXAPI GetDataProviderTypeFromConnectionString(LPCTSTR pcszConnectionString, int nDefaultType)
{
    if (!pcszConnectionString)
        return nDefaultType;
    CString strConnection(pcszConnectionString);
    strConnection.MakeLower();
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
