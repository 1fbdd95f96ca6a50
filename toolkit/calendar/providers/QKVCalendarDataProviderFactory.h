// Making data providers from a provider type or a connection string, and reading connection strings.
#pragma once

#include <framework/String.h>

class CQKVCalendarData;

// Provider factory: a new provider of the type (one reference, the caller's), or NULL for a type that
// is unknown or has no provider in this build, and when memory runs out.
CQKVCalendarData* AFXAPI CreateDataProvider(int nDataProviderType);
// The provider type a connection string names ("provider=custom" 4, "provider=mapi" 3, "provider=xml"
// 1, any other "provider=" or "dsn=" 2), or nDefaultType.
int AFXAPI GetDataProviderTypeFromConnectionString(LPCTSTR pcszConnectionString, int nDefaultType);
// A provider of the type the string names (a plain file name makes a memory provider), with the string
// as its connection string; neither opened nor created.
CQKVCalendarData* AFXAPI CreateDataProviderFromConnectionString(LPCTSTR pcszConnectionString);
// The value of "data source=", the key in any letter case, the value as spelled (the whole text
// without that key).
CString AFXAPI GetDataSourceFromConnectionString(LPCTSTR pcszConnectionString);
// A value to be written between single quotes in a connection string ("Data Source='%s'"): every
// quote is doubled, which the reading side takes back to one.
CString AFXAPI QuoteConnectionStringValue(LPCTSTR pcszValue);
