// CFile: a thin layer over a Win32 file handle that turns failures into CFileException.
#include <framework/File.h>

#include <commdlg.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

// Code compares with INVALID_HANDLE_VALUE itself so that files built during static
// initialisation do not depend on the order in which this constant is set up.
const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace
{

CString FullPathOf(LPCTSTR lpszFileName)
{
    TCHAR szFull[MAX_PATH * 2];
    LPTSTR pszFilePart = NULL;
    DWORD n = ::GetFullPathName(lpszFileName, _countof(szFull), szFull, &pszFilePart);
    if (n == 0 || n >= _countof(szFull))
        return CString(lpszFileName);
    return CString(szFull);
}

// The part after the last path separator.
CString NamePartOf(const CString& strPath)
{
    int i = strPath.GetLength() - 1;
    while (i >= 0 && strPath[i] != _T('\\') && strPath[i] != _T('/') && strPath[i] != _T(':'))
        --i;
    return strPath.Mid(i + 1);
}

// A missing time (zero) stays zero; a time CTime cannot hold becomes zero too rather than failing
// the whole status query.
CTime TimeFromFileTime(const FILETIME& ft)
{
    if ((ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) || !CTime::IsValidFILETIME(ft))
        return CTime();
    return CTime(ft);
}

// Times, size and attributes from either form of the system's file information (an open
// file's or a named file's: the fields have the same names).
template <class INFO>
void FillStatus(CFileStatus& rStatus, const INFO& info)
{
    rStatus.m_ctime = TimeFromFileTime(info.ftCreationTime);
    rStatus.m_atime = TimeFromFileTime(info.ftLastAccessTime);
    rStatus.m_mtime = TimeFromFileTime(info.ftLastWriteTime);
    rStatus.m_size = ((ULONGLONG)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    rStatus.m_attribute = (BYTE)(info.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete)
        Abort();   // a destructor must not throw
}

void CFile::ThrowOsError(DWORD dwError) const
{
    AfxThrowFileException(CFileException::OsErrorToException((LONG)dwError), (LONG)dwError, m_strFileName);
}

// Opens or creates the file as the open flags ask, mapping them to the access, sharing and creation of
// CreateFile. Every failure fills pError with its cause and leaves the object closed and without a name.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    ASSERT(m_hFile == INVALID_HANDLE_VALUE);
    if (pError != NULL)
    {
        pError->m_cause = CFileException::none;
        pError->m_lOsError = -1;
        pError->m_strFileName = lpszFileName;
    }
    m_bCloseOnDelete = FALSE;
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFileName.Empty();

    // Every failure reports its cause and leaves the file without a name.
    auto fail = [&](int nCause, LONG lOsError) {
        if (pError != NULL)
        {
            pError->m_cause = nCause;
            pError->m_lOsError = lOsError;
        }
        m_strFileName.Empty();
        return FALSE;
    };

    if (lpszFileName == NULL || *lpszFileName == 0)
        return fail(CFileException::badPath, ERROR_INVALID_NAME);

    m_strFileName = FullPathOf(lpszFileName);

    DWORD dwAccess = 0;
    switch (nOpenFlags & 3)
    {
    case modeRead: dwAccess = GENERIC_READ; break;
    case modeWrite: dwAccess = GENERIC_WRITE; break;
    case modeReadWrite: dwAccess = GENERIC_READ | GENERIC_WRITE; break;
    default:
        return fail(CFileException::genericException, ERROR_INVALID_PARAMETER);
    }

    DWORD dwShare = 0;
    switch (nOpenFlags & 0x70)
    {
    case shareCompat:
    case shareExclusive: dwShare = 0; break;
    case shareDenyWrite: dwShare = FILE_SHARE_READ; break;
    case shareDenyRead: dwShare = FILE_SHARE_WRITE; break;
    case shareDenyNone: dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default:
        return fail(CFileException::genericException, ERROR_INVALID_PARAMETER);
    }

    SECURITY_ATTRIBUTES sa;
    sa.nLength = sizeof(sa);
    sa.lpSecurityDescriptor = NULL;
    sa.bInheritHandle = (nOpenFlags & modeNoInherit) == 0;

    DWORD dwCreate;
    if (nOpenFlags & modeCreate)
        dwCreate = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    else
        dwCreate = OPEN_EXISTING;

    DWORD dwFlags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osNoBuffer)
        dwFlags |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & osWriteThrough)
        dwFlags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess)
        dwFlags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan)
        dwFlags |= FILE_FLAG_SEQUENTIAL_SCAN;

    HANDLE hFile = ::CreateFile(lpszFileName, dwAccess, dwShare, &sa, dwCreate, dwFlags, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        const LONG lError = (LONG)::GetLastError();
        return fail(CFileException::OsErrorToException(lError), lError);
    }
    m_hFile = hFile;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    if (nCount == 0)
        return 0;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    DWORD dwRead = 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &dwRead, NULL))
        ThrowOsError(::GetLastError());
    return (UINT)dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    if (nCount == 0)
        return;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    DWORD dwWritten = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &dwWritten, NULL))
        ThrowOsError(::GetLastError());
    // A short write without an error means the medium is full.
    if (dwWritten != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    DWORD dwMethod;
    switch (nFrom)
    {
    case begin: dwMethod = FILE_BEGIN; break;
    case current: dwMethod = FILE_CURRENT; break;
    case end: dwMethod = FILE_END; break;
    default: AfxThrowFileException(CFileException::badSeek, -1, m_strFileName); return 0;
    }
    LARGE_INTEGER liOff, liNew;
    liOff.QuadPart = lOff;
    if (!::SetFilePointerEx(m_hFile, liOff, &liNew, dwMethod))
        ThrowOsError(::GetLastError());
    return (ULONGLONG)liNew.QuadPart;
}

ULONGLONG CFile::GetPosition() const
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    LARGE_INTEGER liZero, liPos;
    liZero.QuadPart = 0;
    if (!::SetFilePointerEx(m_hFile, liZero, &liPos, FILE_CURRENT))
        ThrowOsError(::GetLastError());
    return (ULONGLONG)liPos.QuadPart;
}

ULONGLONG CFile::SeekToEnd()
{
    return Seek(0, end);
}

void CFile::SeekToBegin()
{
    Seek(0, begin);
}

ULONGLONG CFile::GetLength() const
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    LARGE_INTEGER liSize;
    if (!::GetFileSizeEx(m_hFile, &liSize))
        ThrowOsError(::GetLastError());
    return (ULONGLONG)liSize.QuadPart;
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    // The file pointer stays at the new end, as it always has for disk files.
    Seek((LONGLONG)dwNewLen, begin);
    if (!::SetEndOfFile(m_hFile))
        ThrowOsError(::GetLastError());
}

void CFile::Flush()
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return;
    if (!::FlushFileBuffers(m_hFile))
        ThrowOsError(::GetLastError());
}

void CFile::Close()
{
    BOOL bError = FALSE;
    DWORD dwError = 0;
    if (m_hFile != INVALID_HANDLE_VALUE)
    {
        bError = !::CloseHandle(m_hFile);
        if (bError)
            dwError = ::GetLastError();
    }
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    if (bError)
    {
        CString strName = m_strFileName;
        m_strFileName.Empty();
        AfxThrowFileException(CFileException::OsErrorToException((LONG)dwError), (LONG)dwError, strName);
    }
    m_strFileName.Empty();
}

void CFile::Abort()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CFile* CFile::Duplicate() const
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    HANDLE hDup = NULL;
    HANDLE hProcess = ::GetCurrentProcess();
    if (!::DuplicateHandle(hProcess, m_hFile, hProcess, &hDup, 0, FALSE, DUPLICATE_SAME_ACCESS))
        ThrowOsError(::GetLastError());
    CFile* pFile = new CFile(hDup);
    pFile->m_bCloseOnDelete = TRUE;
    pFile->m_strFileName = m_strFileName;
    return pFile;
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    if (!::LockFile(m_hFile, (DWORD)dwPos, (DWORD)(dwPos >> 32), (DWORD)dwCount, (DWORD)(dwCount >> 32)))
        ThrowOsError(::GetLastError());
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    ASSERT(m_hFile != INVALID_HANDLE_VALUE);
    if (!::UnlockFile(m_hFile, (DWORD)dwPos, (DWORD)(dwPos >> 32), (DWORD)dwCount, (DWORD)(dwCount >> 32)))
        ThrowOsError(::GetLastError());
}

UINT CFile::GetBufferPtr(UINT nCommand, UINT /*nCount*/, void** /*ppBufStart*/, void** /*ppBufMax*/)
{
    // A disk file offers no direct buffer: callers copy through Read/Write.
    ASSERT(nCommand == bufferCheck);
    UNUSED(nCommand);
    return 0;
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

CString CFile::GetFileName() const
{
    return NamePartOf(m_strFileName);
}

CString CFile::GetFileTitle() const
{
    if (m_strFileName.IsEmpty())
        return CString();
    TCHAR szTitle[MAX_PATH];
    if (::GetFileTitle(m_strFileName, szTitle, _countof(szTitle)) == 0)
        return CString(szTitle);
    return NamePartOf(m_strFileName);
}

void CFile::SetFilePath(LPCTSTR lpszNewName)
{
    m_strFileName = lpszNewName;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    lstrcpyn(rStatus.m_szFullName, m_strFileName, _countof(rStatus.m_szFullName));
    if (m_hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    FillStatus(rStatus, info);
    return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    if (lpszFileName == NULL || *lpszFileName == 0)
        return FALSE;
    CString strFull = FullPathOf(lpszFileName);
    lstrcpyn(rStatus.m_szFullName, strFull, _countof(rStatus.m_szFullName));

    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesEx(lpszFileName, GetFileExInfoStandard, &data))
    {
        rStatus.m_szFullName[0] = 0;
        return FALSE;
    }
    FillStatus(rStatus, data);
    return TRUE;
}

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (!::MoveFile(lpszOldName, lpszNewName))
    {
        DWORD dwError = ::GetLastError();
        AfxThrowFileException(CFileException::OsErrorToException((LONG)dwError), (LONG)dwError, lpszOldName);
    }
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName)
{
    if (!::DeleteFile(lpszFileName))
    {
        DWORD dwError = ::GetLastError();
        AfxThrowFileException(CFileException::OsErrorToException((LONG)dwError), (LONG)dwError, lpszFileName);
    }
}
