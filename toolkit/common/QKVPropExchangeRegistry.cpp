// Property exchange over registry keys.
#include "common/QKVPropExchangeRegistry.h"

#include <framework/WinApp.h>

#include <algorithm>
#include <vector>
#include <cstring>
#include <cwchar>

// Reads and writes properties as values of registry keys, one key per section, with subkeys for
// nested sections and list items. Each operation first goes through OnBeforeExchange, which opens
// or creates the section key under m_hParentKey and keeps the handle in m_hSectionKey for the
// operations that follow. GetSection passes that key on to a child, which normally holds a handle
// of its own to it. EmptySection deletes the key and drops the handle, so the next operation
// starts with a new key. The helpers in the unnamed namespaces delete key trees and convert texts.
IMPLEMENT_DYNAMIC(CQKVPropExchangeRegistry, CQKVPropExchange)

namespace
{
// Declared ahead because the two functions call each other: deleting a key empties it first, and
// emptying it deletes each subkey in the same way.
void DeleteSubkeys(HKEY hKey);

// Deletes a key with everything below it.
LONG DeleteKeyTree(HKEY hParent, LPCTSTR lpszName)
{
    HKEY hKey = NULL;
    if (RegOpenKeyEx(hParent, lpszName, 0, KEY_READ | KEY_WRITE, &hKey) == ERROR_SUCCESS)
    {
        DeleteSubkeys(hKey);
        RegCloseKey(hKey);
    }
    // RegDeleteKey refuses a key that still has subkeys, so they go first. When the key could not
    // be opened the deletion is still tried, and its result tells DeleteSubkeys whether to go on.
    return RegDeleteKey(hParent, lpszName);
}

// Deletes the subkeys of a key, each with everything below it, until one will not go.
void DeleteSubkeys(HKEY hKey)
{
    TCHAR szName[256];
    for (;;)
    {
        // RegEnumKeyEx replaces the size with the length of the name it read, so it is set again
        // for each pass.
        DWORD cchName = _countof(szName);
        // The index stays 0 because each deletion moves the next subkey to the front. A subkey
        // that cannot be deleted would come back on every pass, hence the break on failure below.
        if (RegEnumKeyEx(hKey, 0, szName, &cchName, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        if (DeleteKeyTree(hKey, szName) != ERROR_SUCCESS)
            break;
    }
}

// Removes the values and subkeys of a key that must itself stay (a section with no name is the
// parent key itself).
void ClearKey(HKEY hKey)
{
    DeleteSubkeys(hKey);
    // Value names may be far longer than key names: the buffer takes the longest the key holds.
    std::vector<TCHAR> name;
    for (;;)
    {
        DWORD cchLongest = 0;
        if (RegQueryInfoKey(hKey, NULL, NULL, NULL, NULL, NULL, NULL, NULL, &cchLongest, NULL, NULL, NULL) !=
            ERROR_SUCCESS)
            break;
        // The longest length leaves out the terminating zero. With values named "a" and "Width" it
        // is 5 and the buffer takes 6 characters.
        name.resize(cchLongest + 1);
        DWORD cchName = (DWORD)name.size();
        if (RegEnumValue(hKey, 0, name.data(), &cchName, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        if (RegDeleteValue(hKey, name.data()) != ERROR_SUCCESS)
            break;
    }
}

// The value's data as text; FALSE when it is missing or cannot be read.
BOOL QueryText(HKEY hKey, LPCTSTR pszName, CString& strText)
{
    DWORD dwType = 0;
    DWORD cbData = 0;
    // The first query asks only for the size in bytes, the second fetches the data. If the value
    // has grown in between, the second one fails and the text counts as unreadable.
    if (RegQueryValueEx(hKey, pszName, NULL, &dwType, NULL, &cbData) != ERROR_SUCCESS)
        return FALSE;
    const int nChars = (int)(cbData / sizeof(TCHAR));
    // Registry text need not end with a zero, so there is room for one more character. "abc"
    // stored with its zero is 8 bytes, giving nChars 4 and a buffer of 5; the zero is then put at
    // index 4 and the string ends up 3 long.
    LPTSTR p = strText.GetBuffer(nChars + 1);
    DWORD cbRead = cbData;
    if (RegQueryValueEx(hKey, pszName, NULL, &dwType, (LPBYTE)p, &cbRead) != ERROR_SUCCESS)
    {
        strText.ReleaseBuffer(0);
        return FALSE;
    }
    const int nRead = (int)(cbRead / sizeof(TCHAR));
    p[nRead < nChars ? nRead : nChars] = 0;
    strText.ReleaseBuffer();   // up to the first terminating zero
    return TRUE;
}

// Storing makes each item's key; loading walks the items present.
class CRegistryItemEnumerator : public CQKVPropExchangeEnumerator
{
public:
    CRegistryItemEnumerator(CQKVPropExchange* pContainer, LPCTSTR pszSection)
        : CQKVPropExchangeEnumerator(pContainer, pszSection)
    {
    }

    virtual CQKVPropExchange* GetNext(POSITION& pos) override
    {
        // GetSection prepares only the container and not the new section, so without the call
        // below an item that exchanges nothing would leave no key.
        CQKVPropExchange* pSection = CQKVPropExchangeEnumerator::GetNext(pos);
        if (pSection != NULL && pSection->IsStoring())
            pSection->OnBeforeExchange();
        return pSection;
    }
};

BOOL SetText(HKEY hKey, LPCTSTR pszName, const CString& strText)
{
    // The size is in bytes and includes the terminating zero, as REG_SZ data should.
    return RegSetValueEx(hKey, pszName, 0, REG_SZ, (const BYTE*)(LPCTSTR)strText,
                         (DWORD)((strText.GetLength() + 1) * sizeof(TCHAR))) == ERROR_SUCCESS;
}
} // namespace

CQKVPropExchangeRegistry::CQKVPropExchangeRegistry(BOOL bLoading, HKEY hParentKey, LPCTSTR lpszSection)
    : m_hSectionKey(NULL), m_hParentKey(hParentKey), m_strSectionName(lpszSection), m_bCloseParentKey(FALSE)
{
    m_bLoading = bLoading;
    if (m_hParentKey == NULL)
    {
        CWinApp* pApp = AfxGetApp();
        if (pApp != NULL && pApp->m_pszRegistryKey != NULL)
        {
            // GetAppRegistryKey opens a handle that the caller must close, so it is marked as
            // ours. A key passed in by the caller is only borrowed and must stay open as long as
            // this exchange uses it.
            m_hParentKey = pApp->GetAppRegistryKey();
            m_bCloseParentKey = m_hParentKey != NULL;
        }
    }
}

CQKVPropExchangeRegistry::CQKVPropExchangeRegistry(CQKVPropExchangeRegistry* pParent, LPCTSTR lpszSection)
    : m_hSectionKey(NULL), m_hParentKey(NULL), m_strSectionName(lpszSection), m_bCloseParentKey(FALSE)
{
    m_bLoading = pParent->m_bLoading;
    // Without a parent key the child has none either: OnBeforeExchange then answers FALSE, so
    // storing fails and loading falls back to the defaults.
    if (pParent->m_hSectionKey == NULL)
        return;
    // A handle of our own to the parent's key keeps this section usable when the parent closes
    // its key first (EmptySection, release order).
    const REGSAM samDesired = m_bLoading ? KEY_READ : (KEY_READ | KEY_WRITE);
    HKEY hDuplicate = NULL;
    // A NULL subkey name opens the same key again under a new handle. Storing needs read rights
    // too, because emptying a section with no name enumerates this key.
    if (RegOpenKeyEx(pParent->m_hSectionKey, NULL, 0, samDesired, &hDuplicate) == ERROR_SUCCESS && hDuplicate != NULL)
    {
        m_hParentKey = hDuplicate;
        m_bCloseParentKey = TRUE;
    }
    else
    {
        // The borrowed handle is not marked as ours, so that it is not closed twice; it is good
        // only while the parent keeps its section key open.
        m_hParentKey = pParent->m_hSectionKey;
    }
}

CQKVPropExchangeRegistry::~CQKVPropExchangeRegistry()
{
    if (m_hSectionKey != NULL)
        RegCloseKey(m_hSectionKey);
    if (m_bCloseParentKey && m_hParentKey != NULL)
        RegCloseKey(m_hParentKey);
}

BOOL CQKVPropExchangeRegistry::OnBeforeExchange()
{
    if (m_hParentKey == NULL)
        return FALSE;
    if (m_hSectionKey == NULL)
    {
        // A failure leaves m_hSectionKey NULL, so the next operation tries again.
        HKEY hKey = NULL;
        if (RegCreateKeyEx(m_hParentKey, m_strSectionName, 0, NULL, 0, m_bLoading ? KEY_READ : KEY_WRITE, NULL,
                           &hKey, NULL) != ERROR_SUCCESS)
            return FALSE;
        m_hSectionKey = hKey;
        m_bPrepared = TRUE;
    }
    return m_hSectionKey != NULL;
}

// Stores or loads one property as a registry value: whole numbers as DWORDs, floating point and
// rectangles as binary, strings as text. A value equal to its default is deleted rather than written
// when defaults are used on saving, so it reads back as the default; a missing or mistyped value loads
// the default.
BOOL CQKVPropExchangeRegistry::ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    if (pvProp == NULL)
        return FALSE;

    if (IsStoring())
    {
        const void* pvDefaultUsed = m_bUseDefaultOnSave ? pvDefault : NULL;
        if (!OnBeforeExchange())
            return FALSE;
        // Unsupported types are turned away before the comparison with the default, so they report
        // FALSE even where a default is given.
        switch (vtProp)
        {
        case VT_I2: case VT_I4: case VT_BOOL: case VT_UI1:
        case VT_R4: case VT_R8: case VT_LPSTR: case QKV_VT_RECT: case QKV_VT_SIZE:
            break;
        default:
            return FALSE;
        }
        if (pvDefaultUsed != NULL && IsSamePropValue(vtProp, pvProp, pvDefaultUsed))
        {
            // After EmptySection there is no earlier value left that could read back in place of
            // the default.
            if (!m_bEmptySection)
                RegDeleteValue(m_hSectionKey, pszPropName);
            return TRUE;
        }

        switch (vtProp)
        {
        case VT_I2:
        case VT_I4:
        case VT_BOOL:
        case VT_UI1:
        {
            DWORD dwValue = 0;
            // Only the property's own bytes are copied and the rest stay zero: a VT_I2 of -1 is
            // stored as 65535, and loading takes the low two bytes back as -1.
            memcpy(&dwValue, pvProp, GetPropSize(vtProp));
            return RegSetValueEx(m_hSectionKey, pszPropName, 0, REG_DWORD, (const BYTE*)&dwValue, sizeof(dwValue)) ==
                   ERROR_SUCCESS;
        }
        case VT_R4:
        case VT_R8:
            return RegSetValueEx(m_hSectionKey, pszPropName, 0, REG_BINARY, (const BYTE*)pvProp,
                                 (DWORD)GetPropSize(vtProp)) == ERROR_SUCCESS;
        case VT_LPSTR:
            return SetText(m_hSectionKey, pszPropName, *(const CString*)pvProp);
        case QKV_VT_RECT:
        {
            const CRect& rc = *(const CRect*)pvProp;
            CString strText;
            // Loading scans the same layout and needs all four numbers: "10, 20, 110, 70" is read,
            // while "10, 20, 110" gives three and so the default.
            strText.Format(_T("%i, %i, %i, %i"), (int)rc.left, (int)rc.top, (int)rc.right, (int)rc.bottom);
            return SetText(m_hSectionKey, pszPropName, strText);
        }
        case QKV_VT_SIZE:
        {
            const CSize& sz = *(const CSize*)pvProp;
            CString strText;
            strText.Format(_T("%i, %i"), (int)sz.cx, (int)sz.cy);
            return SetText(m_hSectionKey, pszPropName, strText);
        }
        default:
            return FALSE;
        }
    }

    // With defaults switched off for loading, the fallbacks below pass on NULL instead of the
    // caller's default.
    const void* pvDefaultUsed = m_bUseDefaultOnLoad ? pvDefault : NULL;
    switch (vtProp)
    {
    case VT_I2: case VT_I4: case VT_BOOL: case VT_UI1:
    case VT_R4: case VT_R8: case VT_LPSTR: case QKV_VT_RECT: case QKV_VT_SIZE:
        break;
    default:
        return FALSE;
    }
    if (!OnBeforeExchange())
        return CopyPropValue(vtProp, pvProp, pvDefaultUsed);

    switch (vtProp)
    {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1:
    {
        // Any value whose data fits in four bytes; longer data (a text) takes the default.
        DWORD dwValue = 0;
        DWORD cbData = sizeof(dwValue);
        if (RegQueryValueEx(m_hSectionKey, pszPropName, NULL, NULL, (LPBYTE)&dwValue, &cbData) != ERROR_SUCCESS)
            return CopyPropValue(vtProp, pvProp, pvDefaultUsed);
        memcpy(pvProp, &dwValue, GetPropSize(vtProp));
        return TRUE;
    }
    case VT_R4:
    case VT_R8:
    {
        // Only a block of exactly the value's size is taken as that value.
        BYTE data[8] = {0};
        // The buffer has room for either type, so the size tells them apart: an 8-byte value asked
        // for as VT_R4 is read, found not to be 4 bytes long, and replaced by the default.
        DWORD cbData = sizeof(data);
        DWORD dwType = 0;
        const DWORD cbValue = (DWORD)GetPropSize(vtProp);
        if (RegQueryValueEx(m_hSectionKey, pszPropName, NULL, &dwType, data, &cbData) != ERROR_SUCCESS ||
            dwType != REG_BINARY || cbData != cbValue)
            return CopyPropValue(vtProp, pvProp, pvDefaultUsed);
        memcpy(pvProp, data, cbValue);
        return TRUE;
    }
    case VT_LPSTR:
    {
        CString strText;
        if (!QueryText(m_hSectionKey, pszPropName, strText))
            return CopyPropValue(vtProp, pvProp, pvDefaultUsed);
        *(CString*)pvProp = strText;
        return TRUE;
    }
    case QKV_VT_RECT:
    {
        CString strText;
        int l = 0, t = 0, r = 0, b = 0;
        if (!QueryText(m_hSectionKey, pszPropName, strText) ||
            swscanf(strText, L"%i, %i, %i, %i", &l, &t, &r, &b) < 4)
            return CopyPropValue(vtProp, pvProp, pvDefaultUsed);
        ((CRect*)pvProp)->SetRect(l, t, r, b);
        return TRUE;
    }
    case QKV_VT_SIZE:
    {
        CString strText;
        int cx = 0, cy = 0;
        if (!QueryText(m_hSectionKey, pszPropName, strText) || swscanf(strText, L"%i, %i", &cx, &cy) < 2)
            return CopyPropValue(vtProp, pvProp, pvDefaultUsed);
        ((CSize*)pvProp)->cx = cx;
        ((CSize*)pvProp)->cy = cy;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CQKVPropExchangeRegistry::ExchangeBlob(LPCTSTR pszPropName, BYTE*& pData, DWORD& nBytes)
{
    if (!OnBeforeExchange())
        return FALSE;

    if (IsStoring())
    {
        // An empty blob may come with a NULL pointer and is stored as a value of no bytes.
        if (nBytes > 0 && pData == NULL)
            return FALSE;
        return RegSetValueEx(m_hSectionKey, pszPropName, 0, REG_BINARY, pData, nBytes) == ERROR_SUCCESS;
    }

    DWORD cbData = 0;
    if (RegQueryValueEx(m_hSectionKey, pszPropName, NULL, NULL, NULL, &cbData) != ERROR_SUCCESS)
        return FALSE;
    // LoadBlob gets the size found above and a reader that fills the buffer it is handed. The
    // reader works on a copy of the size, because the query overwrites it.
    return LoadBlob(pData, nBytes, cbData, [&](BYTE* pBuffer) {
        DWORD cbRead = cbData;
        return RegQueryValueEx(m_hSectionKey, pszPropName, NULL, NULL, pBuffer, &cbRead) == ERROR_SUCCESS;
    });
}

CQKVPropExchange* CQKVPropExchangeRegistry::GetSection(LPCTSTR pszSection)
{
    // This must come before the child is made, since its constructor opens m_hSectionKey. The
    // result is not checked: a child is returned even when the key could not be prepared.
    OnBeforeExchange();
    CQKVPropExchangeRegistry* pSection = new CQKVPropExchangeRegistry(this, pszSection);
    pSection->InitSection(this);
    return pSection;
}

void CQKVPropExchangeRegistry::EmptySection()
{
    m_bEmptySection = TRUE;
    // Our handle is closed before the deletion because Windows keeps a deleted key until its last
    // handle is closed. The NULL makes OnBeforeExchange create the key again.
    if (m_hSectionKey != NULL)
    {
        RegCloseKey(m_hSectionKey);
        m_hSectionKey = NULL;
    }
    if (m_hParentKey != NULL)
    {
        if (m_strSectionName.IsEmpty())
        {
            ClearKey(m_hParentKey);
        }
        else
        {
            DeleteKeyTree(m_hParentKey, m_strSectionName);
        }
    }
    m_bPrepared = FALSE;
}

BOOL CQKVPropExchangeRegistry::IsAllowDefaultValues()
{
    return TRUE;
}

BOOL CQKVPropExchangeRegistry::IsAllowBlobValues()
{
    return TRUE;
}

CQKVPropExchangeEnumerator* CQKVPropExchangeRegistry::GetEnumerator(LPCTSTR pszSection)
{
    return new CRegistryItemEnumerator(this, pszSection);
}

BOOL CQKVPropExchangeRegistry::GetStoredItemIndexes(LPCTSTR pszItemName, DWORD nCount, std::vector<DWORD>& rIndexes)
{
    rIndexes.clear();
    // A section that cannot be opened gives an empty list and still TRUE.
    if (!OnBeforeExchange())
        return TRUE;
    TCHAR szName[256];
    for (DWORD nKey = 0;; nKey++)
    {
        DWORD cchName = _countof(szName);
        const LONG lResult = RegEnumKeyEx(m_hSectionKey, nKey, szName, &cchName, NULL, NULL, NULL, NULL);
        if (lResult == ERROR_MORE_DATA)
            continue;   // longer than any item name
        if (lResult != ERROR_SUCCESS)
            break;
        DWORD nIndex = 0;
        // Subkeys at or beyond the count are passed over: with a count of 3, Item0, Item2 and
        // Item5 give 0 and 2.
        if (ParseItemName(szName, pszItemName, TRUE, nIndex) && nIndex < nCount)
            rIndexes.push_back(nIndex);
    }
    // The registry does not list keys by number, so Item10 can come before Item2. Sorting puts the
    // indexes in numeric order and brings equal ones together, which std::unique needs.
    std::sort(rIndexes.begin(), rIndexes.end());
    rIndexes.erase(std::unique(rIndexes.begin(), rIndexes.end()), rIndexes.end());
    return TRUE;
}
