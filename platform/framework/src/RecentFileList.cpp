// CRecentFileList and the file-name helpers it shares with documents.
#include <framework/RecentFileList.h>
#include <framework/CmdTarget.h>
#include <framework/Menu.h>
#include <framework/WinApp.h>

#include <commdlg.h>

UINT AFXAPI AfxGetFileTitle(LPCTSTR lpszPathName, LPTSTR lpszTitle, UINT nMax)
{
    if (lpszPathName == NULL || lpszTitle == NULL || nMax == 0)
        return (UINT)-1;
    short nResult = ::GetFileTitle(lpszPathName, lpszTitle, (WORD)nMax);
    if (nResult == 0)
        return 0;
    if (nResult < 0)
        return (UINT)-1;
    return (UINT)nResult;
}

BOOL AFXAPI AfxFullPath(LPTSTR lpszPathOut, LPCTSTR lpszFileIn)
{
    lpszPathOut[0] = 0;
    if (lpszFileIn == NULL || *lpszFileIn == 0)
        return FALSE;
    LPTSTR lpszFilePart = NULL;
    DWORD dwLen = ::GetFullPathName(lpszFileIn, MAX_PATH, lpszPathOut, &lpszFilePart);
    if (dwLen == 0 || dwLen >= MAX_PATH)
    {
        lstrcpyn(lpszPathOut, lpszFileIn, MAX_PATH);
        return FALSE;
    }
    // A drive is spelled as the system names drives, by its upper-case letter, whatever letter was typed.
    if (lpszPathOut[0] >= _T('a') && lpszPathOut[0] <= _T('z') && lpszPathOut[1] == _T(':'))
        lpszPathOut[0] = (TCHAR)(lpszPathOut[0] - _T('a') + _T('A'));
    // An existing file keeps the spelling it has on disk (long names, the case of its own name).
    TCHAR szLong[MAX_PATH];
    DWORD dwLong = ::GetLongPathName(lpszPathOut, szLong, MAX_PATH);
    if (dwLong != 0 && dwLong < MAX_PATH)
        lstrcpy(lpszPathOut, szLong);
    WIN32_FIND_DATA fd;
    HANDLE hFind = ::FindFirstFile(lpszPathOut, &fd);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        ::FindClose(hFind);
        LPTSTR lpszName = ::PathFindFileName(lpszPathOut);
        if (lpszName != NULL && lstrlen(fd.cFileName) == lstrlen(lpszName) &&
            (lpszName - lpszPathOut) + lstrlen(fd.cFileName) < MAX_PATH)
            lstrcpy(lpszName, fd.cFileName);
    }
    return TRUE;
}

BOOL AFXAPI AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2)
{
    TCHAR szPath1[MAX_PATH], szPath2[MAX_PATH];
    AfxFullPath(szPath1, lpszPath1);
    AfxFullPath(szPath2, lpszPath2);
    // As the file system matches names: character by character, case aside. A collation would take other
    // files for this one ("ss" and a sharp s, a soft hyphen, a composed and a decomposed accent).
    return ::CompareStringOrdinal(szPath1, -1, szPath2, -1, TRUE) == CSTR_EQUAL;
}

// A long path shortened for a menu: the root, "...", and as many trailing folders as fit with the file name;
// with bAtLeastName at least the file name even when that alone is too long.
static CString AbbreviatePath(const CString& strPath, int nMaxLength, BOOL bAtLeastName)
{
    if (strPath.GetLength() <= nMaxLength)
        return strPath;
    LPCTSTR lpszPath = strPath;
    LPCTSTR lpszName = ::PathFindFileName(lpszPath);
    CString strName = lpszName;
    if (strName.GetLength() > nMaxLength)
        return bAtLeastName ? strName : CString();

    // The root: "C:\" or "\\server\share\".
    int nRoot = 0;
    if (strPath.GetLength() >= 3 && strPath[1] == _T(':') && strPath[2] == _T('\\'))
        nRoot = 3;
    else if (strPath.Left(2) == _T("\\\\"))
    {
        int nSlash = strPath.Find(_T('\\'), 2);
        nSlash = nSlash < 0 ? -1 : strPath.Find(_T('\\'), nSlash + 1);
        nRoot = nSlash < 0 ? 0 : nSlash + 1;
    }
    CString strRoot = strPath.Left(nRoot);
    CString strRest = strPath.Mid(nRoot);
    // Drop leading folders until "root...\rest" fits.
    for (;;)
    {
        int nSlash = strRest.Find(_T('\\'));
        if (nSlash < 0)
            break;
        strRest = strRest.Mid(nSlash + 1);
        CString strTry = strRoot + _T("...\\") + strRest;
        if (strTry.GetLength() <= nMaxLength)
            return strTry;
    }
    return strName;
}

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(nSize > 0 ? nSize : 1), m_arrNames(NULL), m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat), m_nStart(nStart), m_nMaxDisplayLength(nMaxDispLen)
{
    m_arrNames = new CString[m_nSize];
}

CRecentFileList::~CRecentFileList()
{
    delete[] m_arrNames;
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (lpszPathName == NULL || *lpszPathName == 0)
        return;
    TCHAR szFull[MAX_PATH];
    if (!AfxFullPath(szFull, lpszPathName))
        lstrcpyn(szFull, lpszPathName, MAX_PATH);

    // The entry moves up from where it was, or the oldest falls off.
    int iMRU;
    for (iMRU = 0; iMRU < m_nSize - 1; iMRU++)
    {
        if (!m_arrNames[iMRU].IsEmpty() && AfxComparePath(m_arrNames[iMRU], szFull))
            break;
    }
    for (; iMRU > 0; iMRU--)
        m_arrNames[iMRU] = m_arrNames[iMRU - 1];
    m_arrNames[0] = szFull;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i < m_nSize - 1; i++)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[m_nSize - 1].Empty();
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const
{
    strName.Empty();
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty())
        return FALSE;
    const CString& strPath = m_arrNames[nIndex];
    LPCTSTR lpszName = ::PathFindFileName(strPath);
    int nFolder = (int)(lpszName - (LPCTSTR)strPath);
    // A file in the current folder is shown by its title alone.
    if (lpszCurDir != NULL && nCurDir > 0 && nFolder == nCurDir &&
        ::CompareStringOrdinal(strPath, nFolder, lpszCurDir, nCurDir, TRUE) == CSTR_EQUAL) {
        TCHAR szTitle[MAX_PATH];
        strName = AfxGetFileTitle(strPath, szTitle, MAX_PATH) == 0 ? CString(szTitle) : CString(lpszName);
        return TRUE;
    }
    strName = AbbreviatePath(strPath, m_nMaxDisplayLength, bAtLeastName);
    return !strName.IsEmpty();
}

// Rebuilds the recent-file items in the menu: the placeholder, disabled, when the list is empty, else one
// numbered item per file in its display form (relative to the current folder where it lies under it),
// with ampersands doubled so they are not taken as mnemonics.
void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* pMenu = pCmdUI->m_pMenu;
    if (m_strOriginal.IsEmpty() && pMenu != NULL)
        pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);

    if (m_arrNames[0].IsEmpty())
    {
        // Nothing listed: the placeholder item, disabled.
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (pMenu == NULL)
        return;

    for (int i = 0; i < m_nSize; i++)
        pMenu->DeleteMenu(m_nStart + i, MF_BYCOMMAND);

    TCHAR szCurDir[MAX_PATH];
    DWORD nCurDir = ::GetCurrentDirectory(MAX_PATH, szCurDir);
    if (nCurDir > 0 && nCurDir < MAX_PATH - 1 && szCurDir[nCurDir - 1] != _T('\\'))
    {
        szCurDir[nCurDir++] = _T('\\');
        szCurDir[nCurDir] = 0;
    }

    int iMRU;
    for (iMRU = 0; iMRU < m_nSize; iMRU++)
    {
        CString strName;
        if (!GetDisplayName(strName, iMRU, szCurDir, (int)nCurDir))
            break;
        // Ampersands in the name would become mnemonics.
        strName.Replace(_T("&"), _T("&&"));
        CString strItem;
        if (iMRU < 9)
            strItem.Format(_T("&%d %s"), iMRU + 1, (LPCTSTR)strName);
        else
            strItem.Format(_T("%d %s"), iMRU + 1, (LPCTSTR)strName);
        pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, m_nStart + iMRU, strItem);
    }
    // The menu walk goes on after the items put in.
    pCmdUI->m_nIndex--;
    pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return;
    for (int i = 0; i < m_nSize; i++)
    {
        CString strEntry;
        strEntry.Format(m_strEntryFormat, i + 1);
        m_arrNames[i] = pApp->GetProfileString(m_strSectionName, strEntry, _T(""));
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return;
    // The section is written afresh: entries that went are gone from it too.
    pApp->WriteProfileString(m_strSectionName, NULL, NULL);
    for (int i = 0; i < m_nSize && !m_arrNames[i].IsEmpty(); i++)
    {
        CString strEntry;
        strEntry.Format(m_strEntryFormat, i + 1);
        pApp->WriteProfileString(m_strSectionName, strEntry, m_arrNames[i]);
    }
}
