// The system's time zones, read from the registry's time-zone database.
#include "calendar/model/QKVCalendarTimeZone.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVOsVersionInfo.h"

#include <framework/Exceptions.h>

#include <cwchar>

IMPLEMENT_DYNAMIC(CQKVCalendarTimeZone, CCmdTarget)
IMPLEMENT_DYNAMIC(CQKVCalendarTimeZones, CCmdTarget)

namespace
{
const TCHAR kTimeZonesKeyNT[] = _T("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones");
const TCHAR kTimeZonesKey9x[] = _T("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Time Zones");

// Text values are read into a 4096-byte buffer, of which at most 4094 bytes are used, so the text always
// ends with a terminator.
const DWORD kMaxTextBytes = 4094;

bool IsTextType(DWORD dwType)
{
    return dwType == REG_SZ || dwType == REG_EXPAND_SZ || dwType == REG_MULTI_SZ;
}

// Before Windows XP (and on the 9x family) the display texts carry no offsets to sort by; the zones'
// "Index" values give the order there.
BOOL IsNT51OrLater()
{
    return QKVGetOsVersionInfo()->IsWinXPOrGreater();
}

// Copies a name into a 32-character field, keeping at most 31 characters and the terminator.
void CopyZoneName(WCHAR (&szField)[32], LPCWSTR pcszName)
{
    ZeroMemory(szField, sizeof(szField));
    if (pcszName)
        wcsncpy(szField, pcszName, 31);
    szField[31] = 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Registry readers

BOOL ReadRegString(HKEY hKey, LPCTSTR pcszValueName, CString& rstrValue)
{
    BYTE buffer[kMaxTextBytes + 2] = {};
    DWORD dwType = 0;
    DWORD cbData = kMaxTextBytes;
    if (::RegQueryValueEx(hKey, pcszValueName, NULL, &dwType, buffer, &cbData) != ERROR_SUCCESS)
        return FALSE;
    if (!IsTextType(dwType))
        return FALSE;
    // The value need not end with a terminator; the zeroed tail of the buffer supplies one.
    rstrValue = (LPCWSTR)buffer;
    return TRUE;
}

BOOL ReadRegWideString(HKEY hKey, LPCWSTR pcszValueName, BSTR& rbstrValue)
{
    if (rbstrValue)
    {
        ::SysFreeString(rbstrValue);
        rbstrValue = NULL;
    }

    CString strValue;
    if (!ReadRegString(hKey, pcszValueName, strValue))
        return FALSE;
    rbstrValue = ::SysAllocString(strValue);
    if (rbstrValue == NULL)
        AfxThrowMemoryException();
    return TRUE;
}

BOOL ReadRegDWord(HKEY hKey, LPCTSTR pcszValueName, DWORD& rdwValue)
{
    BYTE buffer[16] = {};
    DWORD dwType = 0;
    DWORD cbData = sizeof(buffer);
    if (::RegQueryValueEx(hKey, pcszValueName, NULL, &dwType, buffer, &cbData) != ERROR_SUCCESS)
        return FALSE;
    if (dwType != REG_BINARY && dwType != REG_DWORD && dwType != REG_DWORD_BIG_ENDIAN)
        return FALSE;
    // The first four bytes as they are stored: no byte swapping for the big-endian type.
    memcpy(&rdwValue, buffer, sizeof(DWORD));
    return TRUE;
}

BOOL ReadRegTzi(HKEY hKey, LPCTSTR pcszValueName, QKV_REG_TZI_RECORD& rTzi)
{
    ZeroMemory(&rTzi, sizeof(rTzi));

    BYTE buffer[sizeof(QKV_REG_TZI_RECORD) + 1] = {};
    DWORD dwType = 0;
    DWORD cbData = sizeof(buffer);
    if (::RegQueryValueEx(hKey, pcszValueName, NULL, &dwType, buffer, &cbData) != ERROR_SUCCESS)
        return FALSE;
    if (dwType != REG_BINARY || cbData != sizeof(QKV_REG_TZI_RECORD))
        return FALSE;
    memcpy(&rTzi, buffer, sizeof(rTzi));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Display texts and ordering

// Splits a zone's display text such as "(UTC+05:30) Chennai, Kolkata" into its offset in minutes and the
// name after the bracket; the zone lists sort by these two. A text without a signed offset gives offset 0
// and no name.
void ParseTimeZoneDisplay(LPCTSTR pcszDisplay, int& rnOffsetMinutes, CString& rstrName)
{
    rnOffsetMinutes = 0;
    rstrName.Empty();
    if (pcszDisplay == NULL)
        return;

    int nState = 0;
    int nSign = 0, nHours = 0, nMinutes = 0;
    for (LPCTSTR p = pcszDisplay; *p; p++)
    {
        TCHAR ch = *p;
        if (nState == 0)
        {
            if (ch == _T('('))
                nState = 1;
        }
        else if (nState == 1)
        {
            // Everything but a sign is skipped: "(UTC) Casablanca" has no offset and no name, so such
            // zones sort among the zero-offset zones before every named one.
            if (ch == _T('+') || ch == _T('-'))
            {
                nSign = ch == _T('+') ? 1 : -1;
                nState = 2;
            }
        }
        else if (nState == 2)
        {
            if (ch >= _T('0') && ch <= _T('9'))
            {
                if (nHours < 10000)
                    nHours = nHours * 10 + (ch - _T('0'));
            }
            else if (ch == _T(':'))
                nState = 3;
        }
        else if (nState == 3)
        {
            if (ch >= _T('0') && ch <= _T('9'))
            {
                if (nMinutes < 10000)
                    nMinutes = nMinutes * 10 + (ch - _T('0'));
            }
            else if (ch == _T(')'))
                nState = 4;
        }
        else if (nState == 4)
        {
            if (ch != _T(' '))
            {
                rstrName = p;
                break;
            }
        }
    }
    rnOffsetMinutes = nSign * (nHours * 60 + nMinutes);
}

int CompareTimeZones(const CQKVCalendarTimeZone* pTZI1, const CQKVCalendarTimeZone* pTZI2, BOOL bByIndex)
{
    if (pTZI1 == NULL || pTZI2 == NULL)
        return pTZI1 == pTZI2 ? 0 : (pTZI1 == NULL ? -1 : 1);

    if (bByIndex)
    {
        DWORD dw1 = pTZI1->GetIndex(), dw2 = pTZI2->GetIndex();
        return dw1 > dw2 ? 1 : (dw1 < dw2 ? -1 : 0);
    }

    int nOffset1 = 0, nOffset2 = 0;
    CString strName1, strName2;
    ParseTimeZoneDisplay(pTZI1->GetDisplayString(), nOffset1, strName1);
    ParseTimeZoneDisplay(pTZI2->GetDisplayString(), nOffset2, strName2);
    if (nOffset1 != nOffset2)
        return nOffset1 > nOffset2 ? 1 : -1;

    // Ordinal comparison of the wide names keeps the order of a byte-wise comparison of the narrow texts
    // for the texts the registry holds, and keeps every character.
    int nCmp = wcscmp(strName1, strName2);
    return nCmp > 0 ? 1 : (nCmp < 0 ? -1 : 0);
}

// ---------------------------------------------------------------------------------------------------
// CQKVCalendarTimeZone

CQKVCalendarTimeZone::CQKVCalendarTimeZone(const TIME_ZONE_INFORMATION* pTzi) : m_dwIndex(0)
{
    if (pTzi)
        m_tzi = *pTzi;
    else
        ZeroMemory(&m_tzi, sizeof(m_tzi));
}

CQKVCalendarTimeZone::~CQKVCalendarTimeZone()
{
}

BOOL CQKVCalendarTimeZone::IsEqual(const TIME_ZONE_INFORMATION* pTzi) const
{
    if (pTzi == NULL)
        return FALSE;
    return _wcsnicmp(m_tzi.StandardName, pTzi->StandardName, 32) == 0;
}

// ---------------------------------------------------------------------------------------------------
// CQKVCalendarTimeZones

CQKVCalendarTimeZones::CQKVCalendarTimeZones()
{
}

CQKVCalendarTimeZones::~CQKVCalendarTimeZones()
{
    RemoveAll();
}

void CQKVCalendarTimeZones::RemoveAll()
{
    m_arZones.RemoveAll();
}

int CQKVCalendarTimeZones::GetCount() const
{
    return m_arZones.GetCount();
}

CQKVCalendarTimeZone* CQKVCalendarTimeZones::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return NULL;
    return m_arZones.GetAt(nIndex, FALSE);
}

CQKVCalendarTimeZone* CQKVCalendarTimeZones::Find(const TIME_ZONE_INFORMATION* pTzi) const
{
    if (pTzi == NULL)
        return NULL;
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVCalendarTimeZone* pZone = GetAt(i);
        if (pZone && pZone->IsEqual(pTzi))
            return pZone;
    }
    return NULL;
}

BOOL CQKVCalendarTimeZones::InitFromRegistry()
{
    RemoveAll();

    BOOL bSortByIndex = !IsNT51OrLater();
    HKEY hKey = NULL;
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTimeZonesKeyNT, 0, KEY_READ, &hKey) == ERROR_SUCCESS)
    {
        ::RegCloseKey(hKey);
        return InitFromRegistryKey(HKEY_LOCAL_MACHINE, kTimeZonesKeyNT, bSortByIndex);
    }
    // The old key's display texts are sorted by their offsets.
    return InitFromRegistryKey(HKEY_LOCAL_MACHINE, kTimeZonesKey9x, FALSE);
}

// Builds the zone list from the registry, one subkey per zone; a zone missing its display text, its names
// or its TZI record is left out. The list is then put in the order the zone pickers show, by the registry's
// index when bSortByIndex, without ever exchanging zones that compare equal.
BOOL CQKVCalendarTimeZones::InitFromRegistryKey(HKEY hKeyRoot, LPCTSTR pcszKeyPath, BOOL bSortByIndex)
{
    RemoveAll();

    HKEY hKey = NULL;
    if (pcszKeyPath == NULL || ::RegOpenKeyEx(hKeyRoot, pcszKeyPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;

    TCHAR szSubKey[1024 + 1];
    for (DWORD dwIndex = 0;; dwIndex++)
    {
        szSubKey[0] = 0;
        if (::RegEnumKey(hKey, dwIndex, szSubKey, 1024) != ERROR_SUCCESS)
            break;

        CString strZoneKey = CString(pcszKeyPath) + _T("\\") + szSubKey;
        HKEY hZoneKey = NULL;
        if (::RegOpenKeyEx(hKeyRoot, strZoneKey, 0, KEY_READ, &hZoneKey) != ERROR_SUCCESS)
            continue;

        CString strDisplay;
        BSTR bstrStd = NULL, bstrDlt = NULL;
        QKV_REG_TZI_RECORD tzi;
        if (ReadRegString(hZoneKey, _T("Display"), strDisplay) && ReadRegWideString(hZoneKey, L"Std", bstrStd) &&
            ReadRegWideString(hZoneKey, L"Dlt", bstrDlt) && ReadRegTzi(hZoneKey, _T("TZI"), tzi))
        {
            DWORD dwZoneIndex = 0;
            if (!ReadRegDWord(hZoneKey, _T("Index"), dwZoneIndex))
                dwZoneIndex = 0;

            CQKVCalendarTimeZone* pZone = new CQKVCalendarTimeZone(NULL);
            pZone->m_tzi.Bias = tzi.Bias;
            CopyZoneName(pZone->m_tzi.StandardName, bstrStd);
            pZone->m_tzi.StandardDate = tzi.StandardDate;
            pZone->m_tzi.StandardBias = tzi.StandardBias;
            CopyZoneName(pZone->m_tzi.DaylightName, bstrDlt);
            pZone->m_tzi.DaylightDate = tzi.DaylightDate;
            pZone->m_tzi.DaylightBias = tzi.DaylightBias;
            pZone->m_strDisplayString = strDisplay;
            pZone->m_dwIndex = dwZoneIndex;

            // The list keeps the creation reference.
            m_arZones.Add(pZone, FALSE);
        }
        ::SysFreeString(bstrStd);
        ::SysFreeString(bstrDlt);
        ::RegCloseKey(hZoneKey);
    }
    ::RegCloseKey(hKey);

    // An exchange sort: equal zones are never exchanged.
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        for (int j = i + 1; j < nCount; j++)
        {
            if (CompareTimeZones(GetAt(i), GetAt(j), bSortByIndex) >= 1)
            {
                // Each slot takes over one added reference and releases its old element.
                CQKVCalendarTimeZone* pZoneI = m_arZones.GetAt(i, TRUE);
                CQKVCalendarTimeZone* pZoneJ = m_arZones.GetAt(j, TRUE);
                m_arZones.SetAt(i, pZoneJ);
                m_arZones.SetAt(j, pZoneI);
            }
        }
    }
    return TRUE;
}
