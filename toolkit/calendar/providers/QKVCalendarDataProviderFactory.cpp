// The free functions that make a provider from a type or a connection string and read connection strings.
#include "calendar/providers/QKVCalendarDataProviderFactory.h"

#include "calendar/providers/QKVCalendarCustomDataProvider.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"
#include "calendar/providers/QKVCalendarMAPIDataProvider.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include <framework/Exceptions.h>

#include <new>

namespace
{
// Out of memory, in the provider's own block or in what its parts ask for, makes no provider: the control
// then keeps the resources it has.
template <class TProvider>
CQKVCalendarData* NewProvider()
{
    try
    {
        return new TProvider();
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (CMemoryException* e)
    {
        e->Delete();
    }
    return NULL;
}
} // namespace

CQKVCalendarData* AFXAPI CreateDataProvider(int nDataProviderType)
{
    switch (nDataProviderType)
    {
    case qkvCalendarDataProviderMemory:
        return NewProvider<CQKVCalendarMemoryDataProvider>();
    case qkvCalendarDataProviderDatabase:
        return NewProvider<CQKVCalendarDatabaseDataProvider>();
    case qkvCalendarDataProviderMAPI:
        return NewProvider<CQKVCalendarMAPIDataProvider>();
    case qkvCalendarDataProviderCustom:
        return NewProvider<CQKVCalendarCustomDataProvider>();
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
