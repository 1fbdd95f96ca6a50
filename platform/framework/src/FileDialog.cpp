// CFileDialog: the Open and Save As dialogs.
#include <framework/FileDialog.h>
#include <framework/ModuleState.h>
#include <framework/ThreadState.h>

#include <vector>

IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace
{
const DWORD FILE_BUFFER_SINGLE = MAX_PATH;
const DWORD FILE_BUFFER_MULTI = 64 * 1024;

// The dialog being run on this thread, for its hook procedure to attach at WM_INITDIALOG.
thread_local CFileDialog* t_pRunningFileDialog = NULL;
} // namespace

UINT_PTR CALLBACK AfxFileDialogHookProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM)
{
    if (nMsg != WM_INITDIALOG)
        return 0;
    // Explorer-style: hWnd is the hook's child dialog inside the system dialog; the object takes it over.
    CFileDialog* pDlg = t_pRunningFileDialog;
    if (pDlg == NULL || pDlg->m_hWnd != NULL)
        return TRUE;
    t_pRunningFileDialog = NULL;
    if (!pDlg->SubclassWindow(hWnd))
        return TRUE;
    return (UINT_PTR)pDlg->OnInitDialog();
}

// Fills the common dialog's record: a file buffer large enough for a multiple selection when one is
// allowed, the Explorer-style dialog with the hook that ties it to this object, and the filter turned
// from "name|pattern|...||" into the zero-separated form the system expects.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_pszFile(NULL), m_nFileBuffer(0)
{
    memset(&m_ofn, 0, sizeof(m_ofn));
    m_szFileTitle[0] = 0;
    m_nFileBuffer = (dwFlags & OFN_ALLOWMULTISELECT) ? FILE_BUFFER_MULTI : FILE_BUFFER_SINGLE;
    m_pszFile = new TCHAR[m_nFileBuffer];
    m_pszFile[0] = 0;
    if (lpszFileName != NULL)
        lstrcpyn(m_pszFile, lpszFileName, (int)m_nFileBuffer);

    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_pszFile;
    m_ofn.nMaxFile = m_nFileBuffer;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = _countof(m_szFileTitle);
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = &AfxFileDialogHookProc;
    if (lpszDefExt != NULL)
    {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFilter != NULL)
    {
        // "a|b||": the separators become the zeros the system wants.
        m_strFilter = lpszFilter;
        LPTSTR pch = m_strFilter.GetBuffer(0);
        for (; *pch != 0; pch++)
        {
            if (*pch == _T('|'))
                *pch = 0;
        }
        m_strFilter.ReleaseBuffer((int)(pch - (LPCTSTR)m_strFilter));
        m_ofn.lpstrFilter = m_strFilter;
    }
}

CFileDialog::~CFileDialog()
{
    delete[] m_pszFile;
}

INT_PTR CFileDialog::DoModal()
{
    // The filter's buffer may have moved since construction.
    if (!m_strFilter.IsEmpty())
        m_ofn.lpstrFilter = m_strFilter;
    m_ofn.hwndOwner = PreModal();
    m_ofn.hInstance = AfxGetResourceHandle();
    CFileDialog* pPrevious = t_pRunningFileDialog;
    t_pRunningFileDialog = this;
    BOOL bResult = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
    t_pRunningFileDialog = pPrevious;
    if (m_hWnd != NULL)
        Detach();   // the system destroyed the window
    PostModal();
    return bResult ? IDOK : IDCANCEL;
}

// The text the explorer dialog keeps for a whole path and the position of its name part.
CString CFileDialog::GetPathName() const
{
    if (m_ofn.Flags & OFN_ALLOWMULTISELECT)
    {
        POSITION pos = GetStartPosition();
        return pos != NULL ? GetNextPathName(pos) : CString();
    }
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    return CString(::PathFindFileName(GetPathName()));
}

CString CFileDialog::GetFileExt() const
{
    CString strPath = GetPathName();
    LPCTSTR lpszExt = ::PathFindExtension(strPath);
    return (lpszExt != NULL && *lpszExt == _T('.')) ? CString(lpszExt + 1) : CString();
}

CString CFileDialog::GetFileTitle() const
{
    CString strName = GetFileName();
    int nDot = strName.ReverseFind(_T('.'));
    return nDot >= 0 ? strName.Left(nDot) : strName;
}

CString CFileDialog::GetFolderPath() const
{
    CString strPath = GetPathName();
    LPCTSTR lpszName = ::PathFindFileName(strPath);
    int nFolder = (int)(lpszName - (LPCTSTR)strPath);
    return nFolder > 0 ? strPath.Left(nFolder > 3 ? nFolder - 1 : nFolder) : CString();
}

POSITION CFileDialog::GetStartPosition() const
{
    return m_ofn.lpstrFile != NULL && m_ofn.lpstrFile[0] != 0 ? (POSITION)m_ofn.lpstrFile : NULL;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    LPCTSTR lpsz = reinterpret_cast<LPCTSTR>(pos);
    if (lpsz == NULL)
    {
        return CString();
    }
    // One file: the whole path. Several: the folder, then the names, each ending in a zero, then another zero.
    if (lpsz == m_ofn.lpstrFile)
    {
        LPCTSTR lpszNext = lpsz + lstrlen(lpsz) + 1;
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || *lpszNext == 0)
        {
            pos = NULL;
            return CString(lpsz);
        }
        lpsz = lpszNext;
    }
    CString strFolder = m_ofn.lpstrFile;
    CString strPath = strFolder;
    if (!strPath.IsEmpty() && strPath[strPath.GetLength() - 1] != _T('\\'))
        strPath += _T('\\');
    strPath += lpsz;
    LPCTSTR lpszNext = lpsz + lstrlen(lpsz) + 1;
    pos = *lpszNext != 0 ? (POSITION)lpszNext : NULL;
    return strPath;
}

void CFileDialog::OnInitDone()
{
}

void CFileDialog::OnFileNameChange()
{
}

void CFileDialog::OnFolderChange()
{
}

void CFileDialog::OnTypeChange()
{
}

BOOL CFileDialog::OnFileNameOK()
{
    return FALSE;
}

UINT CFileDialog::OnShareViolation(LPCTSTR)
{
    return OFN_SHAREWARN;
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    OFNOTIFY* pNotify = reinterpret_cast<OFNOTIFY*>(lParam);
    switch (pNotify->hdr.code)
    {
    case CDN_INITDONE:
        OnInitDone();
        return TRUE;
    case CDN_SELCHANGE:
        OnFileNameChange();
        return TRUE;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        return TRUE;
    case CDN_TYPECHANGE:
        OnTypeChange();
        return TRUE;
    case CDN_FILEOK:
        *pResult = OnFileNameOK();
        ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, *pResult);
        return TRUE;
    case CDN_SHAREVIOLATION:
        *pResult = OnShareViolation(pNotify->pszFile);
        ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, *pResult);
        return TRUE;
    default:
        return CCommonDialog::OnNotify(wParam, lParam, pResult);
    }
}
