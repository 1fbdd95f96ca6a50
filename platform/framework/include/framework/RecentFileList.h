// CRecentFileList: the most-recently-used file list of an application: full paths, most recent first, read from
// and written to the application's profile ("Recent File List", "File1" ...), shown in the File menu as numbered
// entries from the command id of its first entry. AfxGetFileTitle gives the name a file is shown under.
#pragma once

#include <framework/Core.h>
#include <framework/String.h>

class CCmdUI;

// The display title of a file (the system's, e.g. without the extension when the user hides them); 0 on
// success, else the buffer size needed (or -1 for a bad name).
UINT AFXAPI AfxGetFileTitle(LPCTSTR lpszPathName, LPTSTR lpszTitle, UINT nMax);
// The full, normalised form of a path (drive, folders resolved, spelled as the file system spells them); FALSE when
// the name cannot be one.
BOOL AFXAPI AfxFullPath(LPTSTR lpszPathOut, LPCTSTR lpszFileIn);
// TRUE when two paths name the same file: their full forms equal character by character, case aside, as the file
// system compares names.
BOOL AFXAPI AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2);

class CRecentFileList
{
public:
    // nStart: the command id of the first entry (ID_FILE_MRU_FILE1); nSize entries at most; lpszEntryFormat a
    // format with one %d ("File%d"); nMaxDispLen: the longest name shown in a menu.
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = 40);
    virtual ~CRecentFileList();

    int GetSize() const { return m_nSize; }
    CString& operator[](int nIndex) { return m_arrNames[nIndex]; }

    // Puts the path first (a path already listed moves up; the oldest drops off a full list).
    virtual void Add(LPCTSTR lpszPathName);
    virtual void Remove(int nIndex);
    // The name of entry nIndex as a menu shows it: the file title when the file lies in lpszCurDir (or with
    // bAtLeastName), else the path shortened to nMaxDisplayLength; FALSE for an empty entry.
    virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                BOOL bAtLeastName = TRUE) const;
    // Replaces the menu item of the first entry's id with one item per entry ("&1 name" ...).
    virtual void UpdateMenu(CCmdUI* pCmdUI);
    virtual void ReadList();    // from the application's profile
    virtual void WriteList();   // to it (empty entries are removed)

    int m_nSize;
    CString* m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    UINT m_nStart;
    int m_nMaxDisplayLength;
    CString m_strOriginal;   // the text of the menu item the list replaces

private:
    CRecentFileList(const CRecentFileList&) = delete;
    CRecentFileList& operator=(const CRecentFileList&) = delete;
};
