// Property exchange over a private-profile file: values as text keys in nested sections.
#include "common/QKVPropExchangeIniFile.h"

#include <framework/Collections.h>

IMPLEMENT_DYNAMIC(CQKVPropExchangeIniFile, CQKVPropExchange)

namespace
{
const DWORD kFirstReadLength = 256;
// A value longer than this is not plausible settings data; stop growing the buffer there.
const DWORD kMaxReadLength = 16 * 1024 * 1024;
const DWORD kSectionNamesLength = 8000;

// Text types keep an empty stored value; for numbers and the like an empty value means "not set".
bool IsTextType(VARTYPE vt)
{
    return vt == VT_LPSTR || vt == VT_BSTR || vt == VT_VARIANT;
}

// The profile functions trim blanks around a value and strip one pair of enclosing quotes; quoting
// such a value makes it come back exactly as written.
void ProtectValue(CString& str)
{
    if (str.IsEmpty())
        return;
    const TCHAR chFirst = str[0];
    const TCHAR chLast = str[str.GetLength() - 1];
    const bool bBlankEdge = chFirst == _T(' ') || chLast == _T(' ');
    const bool bQuoted = str.GetLength() >= 2 && (chFirst == _T('"') || chFirst == _T('\'')) && chLast == chFirst;
    if (bBlankEdge || bQuoted)
        str = _T("\"") + str + _T("\"");
}

// A profile file that does not exist yet is written in the ANSI code page, which loses characters;
// one that starts with a UTF-16 byte-order mark is kept in UTF-16.
void StartUnicodeFile(LPCTSTR lpszFileName)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesEx(lpszFileName, GetFileExInfoStandard, &data))
    {
        if (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0 || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
    }
    HANDLE hFile = CreateFile(lpszFileName, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    if (GetFileSize(hFile, NULL) == 0)
    {
        static const BYTE bom[2] = {0xFF, 0xFE};
        DWORD nWritten = 0;
        WriteFile(hFile, bom, sizeof(bom), &nWritten, NULL);
    }
    CloseHandle(hFile);
}
} // namespace

CQKVPropExchangeIniFile::CQKVPropExchangeIniFile(BOOL bLoading, LPCTSTR lpszParentSection, LPCTSTR lpszSection)
    : m_bDeleteFile(FALSE)
{
    m_bLoading = bLoading;
    if (lpszParentSection != NULL && *lpszParentSection != 0)
        m_strSectionName.Format(_T("%s\\%s"), lpszParentSection, lpszSection ? lpszSection : _T(""));
    else
        m_strSectionName = lpszSection ? lpszSection : _T("");
    // A temporary file made on first use holds nothing that would need deleting.
    m_bEmptySection = TRUE;
}

CQKVPropExchangeIniFile::~CQKVPropExchangeIniFile()
{
    if (!m_bChildSection && m_bDeleteFile && !m_strFileName.IsEmpty())
    {
        // Let the profile functions drop what they hold of the file before it goes.
        WritePrivateProfileString(NULL, NULL, NULL, m_strFileName);
        DeleteFile(m_strFileName);
    }
}

void CQKVPropExchangeIniFile::AssignFile(LPCTSTR lpszFileName)
{
    if (!m_bChildSection && m_bDeleteFile && !m_strFileName.IsEmpty())
        DeleteFile(m_strFileName);
    m_strFileName = lpszFileName ? lpszFileName : _T("");
    m_bDeleteFile = FALSE;
    m_bEmptySection = FALSE;
    m_bPrepared = FALSE;
}

BOOL CQKVPropExchangeIniFile::OnBeforeExchange()
{
    if (!m_bPrepared)
    {
        m_bPrepared = TRUE;
        if (m_strFileName.IsEmpty())
        {
            TCHAR szTempPath[MAX_PATH + 1] = {0};
            TCHAR szTempFile[MAX_PATH + 1] = {0};
            const DWORD nPath = GetTempPath(MAX_PATH, szTempPath);
            if (nPath == 0 || nPath > MAX_PATH || GetTempFileName(szTempPath, _T("qkv"), 0, szTempFile) == 0)
                return FALSE;
            m_strFileName = szTempFile;
            m_bDeleteFile = TRUE;
            StartUnicodeFile(m_strFileName);
        }
        else if (IsStoring())
        {
            StartUnicodeFile(m_strFileName);
        }
    }
    return !m_strFileName.IsEmpty();
}

BOOL CQKVPropExchangeIniFile::KeyExists(LPCTSTR pszPropName)
{
    DWORD nSize = 4096;
    for (;;)
    {
        CString strKeys;
        LPTSTR pBuffer = strKeys.GetBuffer((int)nSize);
        const DWORD nLength = GetPrivateProfileString(m_strSectionName, NULL, NULL, pBuffer, nSize, m_strFileName);
        if (nLength == nSize - 2 && nSize < kMaxReadLength)
        {
            strKeys.ReleaseBuffer(0);
            nSize *= 2;
            continue;
        }
        for (LPCTSTR p = pBuffer; *p != 0; p += lstrlen(p) + 1)
        {
            if (lstrcmpi(p, pszPropName) == 0)
            {
                strKeys.ReleaseBuffer(0);
                return TRUE;
            }
        }
        strKeys.ReleaseBuffer(0);
        return FALSE;
    }
}

BOOL CQKVPropExchangeIniFile::ReadValue(LPCTSTR pszPropName, CString& strValue)
{
    DWORD nSize = kFirstReadLength;
    for (;;)
    {
        LPTSTR pBuffer = strValue.GetBuffer((int)nSize);
        const DWORD nLength = GetPrivateProfileString(m_strSectionName, pszPropName, NULL, pBuffer, nSize, m_strFileName);
        strValue.ReleaseBuffer((int)nLength);
        // A full buffer may have cut the value: read again with more room.
        if (nLength >= nSize - 1 && nSize < kMaxReadLength)
        {
            nSize *= 4;
            continue;
        }
        break;
    }
    if (strValue.IsEmpty())
        return KeyExists(pszPropName);
    return TRUE;
}

BOOL CQKVPropExchangeIniFile::ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    if (IsStoring())
    {
        if (!m_bUseDefaultOnSave)
            pvDefault = NULL;
        if (!OnBeforeExchange())
            return FALSE;
        if (pvDefault != NULL && IsSamePropValue(vtProp, pvProp, pvDefault))
        {
            // A value that matches its default is left out; an older one of that name must go.
            if (!m_bEmptySection)
                WritePrivateProfileString(m_strSectionName, pszPropName, NULL, m_strFileName);
            return TRUE;
        }
        CString strValue;
        if (!ExchangePropStringHelper(strValue, vtProp, pvProp, pvDefault))
            return FALSE;
        ProtectValue(strValue);
        return WritePrivateProfileString(m_strSectionName, pszPropName, strValue, m_strFileName);
    }

    if (!m_bUseDefaultOnLoad)
        pvDefault = NULL;
    if (!OnBeforeExchange())
        return CopyPropValue(vtProp, pvProp, pvDefault);
    CString strValue;
    if (!ReadValue(pszPropName, strValue) || (strValue.IsEmpty() && !IsTextType(vtProp)))
        return CopyPropValue(vtProp, pvProp, pvDefault);
    return ExchangePropStringHelper(strValue, vtProp, pvProp, pvDefault);
}

CQKVPropExchange* CQKVPropExchangeIniFile::GetSection(LPCTSTR pszSection)
{
    OnBeforeExchange();
    CQKVPropExchangeIniFile* pSection = new CQKVPropExchangeIniFile(m_bLoading, m_strSectionName, pszSection);
    pSection->InitSection(this);
    pSection->m_strFileName = m_strFileName;
    pSection->m_bDeleteFile = m_bDeleteFile;
    return pSection;
}

void CQKVPropExchangeIniFile::EmptySection()
{
    if (m_bEmptySection || m_strSectionName.IsEmpty())
        return;
    m_bEmptySection = TRUE;
    if (m_strFileName.IsEmpty())
        return;

    DWORD nSize = kSectionNamesLength;
    CString strNames;
    for (;;)
    {
        LPTSTR pBuffer = strNames.GetBuffer((int)nSize);
        const DWORD nLength = GetPrivateProfileSectionNames(pBuffer, nSize, m_strFileName);
        if (nLength == nSize - 2 && nSize < kMaxReadLength)
        {
            strNames.ReleaseBuffer(0);
            nSize *= 2;
            continue;
        }
        break;
    }

    // Collect first: deleting while walking the buffer would be safe, but the names must all be
    // taken from one consistent listing.
    CStringArray arrDelete;
    const CString strPrefix = m_strSectionName + _T("\\");
    for (LPCTSTR p = strNames; *p != 0; p += lstrlen(p) + 1)
    {
        const CString strName(p);
        if (strName == m_strSectionName || strName.Left(strPrefix.GetLength()) == strPrefix)
            arrDelete.Add(strName);
    }
    strNames.ReleaseBuffer(0);
    for (INT_PTR i = 0; i < arrDelete.GetSize(); i++)
        WritePrivateProfileString(arrDelete[i], NULL, NULL, m_strFileName);
}

BOOL CQKVPropExchangeIniFile::IsAllowDefaultValues()
{
    return TRUE;
}

BOOL CQKVPropExchangeIniFile::IsAllowBlobValues()
{
    return FALSE;
}
