// Property exchange over a private-profile file: values as text keys in nested sections.
#include "common/QKVPropExchangeIniFile.h"

#include <framework/Collections.h>

#include <algorithm>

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
    return vt == VT_LPSTR || vt == VT_VARIANT;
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

// The names of every section of the file, as the file writes them.
std::vector<CString> ReadSectionNames(LPCTSTR lpszFileName)
{
    DWORD nSize = kSectionNamesLength;
    CString strNames;
    for (;;)
    {
        LPTSTR pBuffer = strNames.GetBuffer((int)nSize);
        const DWORD nLength = GetPrivateProfileSectionNames(pBuffer, nSize, lpszFileName);
        if (nLength == nSize - 2 && nSize < kMaxReadLength)
        {
            strNames.ReleaseBuffer(0);
            nSize *= 2;
            continue;
        }
        break;
    }
    std::vector<CString> names;
    for (LPCTSTR p = strNames; *p != 0; p += lstrlen(p) + 1)
        names.push_back(p);
    strNames.ReleaseBuffer(0);
    return names;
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
    if (m_bItemSection && !m_bValueWritten)
        MakeSectionExist();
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
    m_pSectionNames.reset();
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

// Reads one key of this section: the whole section is read once and kept, since each profile call opens
// and parses the file again.
BOOL CQKVPropExchangeIniFile::ReadValue(LPCTSTR pszPropName, CString& strValue)
{
    if (!SectionExists())
        return FALSE;
    if (!m_bEntriesRead)
    {
        // The whole section in one call: the profile functions open and check the file on every
        // call, which costs far more than finding a key here.
        m_bEntriesRead = TRUE;
        CString strSection;
        for (DWORD nSize = kFirstReadLength * 16;; nSize *= 2)
        {
            LPTSTR pBuffer = strSection.GetBuffer((int)nSize);
            const DWORD nLength = GetPrivateProfileSection(m_strSectionName, pBuffer, nSize, m_strFileName);
            if (nLength == nSize - 2 && nSize < kMaxReadLength)
            {
                strSection.ReleaseBuffer(0);
                continue;
            }
            for (LPCTSTR p = pBuffer; *p != 0; p += lstrlen(p) + 1)
            {
                // "key=value", or a key alone; the value as reading one key gives it: without one
                // pair of enclosing quotes.
                LPCTSTR pszEqual = _tcschr(p, _T('='));
                CString strKey = pszEqual ? CString(p, (int)(pszEqual - p)) : CString(p);
                CString strText = pszEqual ? CString(pszEqual + 1) : CString();
                const int nText = strText.GetLength();
                if (nText >= 2 && (strText[0] == _T('"') || strText[0] == _T('\'')) && strText[nText - 1] == strText[0])
                    strText = strText.Mid(1, nText - 2);
                m_arEntries.emplace_back(strKey, strText);
            }
            strSection.ReleaseBuffer(0);
            break;
        }
    }
    for (const auto& entry : m_arEntries)
    {
        if (lstrcmpi(entry.first, pszPropName) == 0)
        {
            strValue = entry.second;
            return TRUE;
        }
    }
    return FALSE;
}

// One value in the INI file's section, as text. Saving leaves out a value equal to its default (removing
// an older entry of that name); loading takes the default for a missing or, except for text, empty entry.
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
        if (!WritePrivateProfileString(m_strSectionName, pszPropName, strValue, m_strFileName))
            return FALSE;
        m_bValueWritten = TRUE;
        return TRUE;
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
    pSection->m_pSectionNames = m_pSectionNames;
    return pSection;
}

void CQKVPropExchangeIniFile::EmptySection()
{
    if (m_bEmptySection || m_strSectionName.IsEmpty())
        return;
    m_bEmptySection = TRUE;
    if (m_strFileName.IsEmpty())
        return;

    // The names are all taken from one listing before any is deleted.
    const CString strPrefix = m_strSectionName + _T("\\");
    for (const CString& strName : ReadSectionNames(m_strFileName))
    {
        if (strName == m_strSectionName || strName.Left(strPrefix.GetLength()) == strPrefix)
            WritePrivateProfileString(strName, NULL, NULL, m_strFileName);
    }
}

BOOL CQKVPropExchangeIniFile::SectionExists()
{
    if (!m_pSectionNames)
    {
        auto pNames = std::make_shared<std::vector<CString>>(ReadSectionNames(m_strFileName));
        for (CString& strName : *pNames)
            strName.MakeLower();
        std::sort(pNames->begin(), pNames->end());
        m_pSectionNames = pNames;
    }
    CString strName = m_strSectionName;
    strName.MakeLower();
    return std::binary_search(m_pSectionNames->begin(), m_pSectionNames->end(), strName);
}

BOOL CQKVPropExchangeIniFile::GetStoredItemIndexes(LPCTSTR pszItemName, DWORD nCount, std::vector<DWORD>& rIndexes)
{
    rIndexes.clear();
    if (!OnBeforeExchange())
        return TRUE;
    SectionExists();
    CString strPrefix = m_strSectionName.IsEmpty() ? CString() : m_strSectionName + _T("\\");
    strPrefix += pszItemName;
    strPrefix.MakeLower();
    for (auto it = std::lower_bound(m_pSectionNames->begin(), m_pSectionNames->end(), strPrefix);
         it != m_pSectionNames->end() && it->Left(strPrefix.GetLength()) == strPrefix; ++it)
    {
        DWORD nIndex = 0;
        if (ParseItemName(*it, strPrefix, FALSE, nIndex) && nIndex < nCount)
            rIndexes.push_back(nIndex);
    }
    std::sort(rIndexes.begin(), rIndexes.end());
    rIndexes.erase(std::unique(rIndexes.begin(), rIndexes.end()), rIndexes.end());
    return TRUE;
}

void CQKVPropExchangeIniFile::MakeSectionExist()
{
    // The profile functions have no call for an empty section, but deleting the only key of one
    // leaves its header.
    if (!OnBeforeExchange())
        return;
    WritePrivateProfileString(m_strSectionName, _T("~"), _T(""), m_strFileName);
    WritePrivateProfileString(m_strSectionName, _T("~"), NULL, m_strFileName);
}

// Storing makes each item section exist; loading walks the items present.
class CQKVPropExchangeIniFile::CItemEnumerator : public CQKVPropExchangeEnumerator
{
public:
    CItemEnumerator(CQKVPropExchange* pContainer, LPCTSTR pszSection) : CQKVPropExchangeEnumerator(pContainer, pszSection) {}

    virtual CQKVPropExchange* GetNext(POSITION& pos) override
    {
        CQKVPropExchange* pSection = CQKVPropExchangeEnumerator::GetNext(pos);
        if (pSection != NULL && pSection->IsStoring())
            static_cast<CQKVPropExchangeIniFile*>(pSection)->m_bItemSection = TRUE;
        return pSection;
    }
};

CQKVPropExchangeEnumerator* CQKVPropExchangeIniFile::GetEnumerator(LPCTSTR pszSection)
{
    return new CItemEnumerator(this, pszSection);
}

BOOL CQKVPropExchangeIniFile::IsAllowDefaultValues()
{
    return TRUE;
}

BOOL CQKVPropExchangeIniFile::IsAllowBlobValues()
{
    return FALSE;
}
