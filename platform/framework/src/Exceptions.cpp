// The exception classes, their messages and the AfxThrow* functions.
#include <framework/Exceptions.h>
#include <framework/ModuleState.h>

#include <errno.h>
#include <atomic>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)

namespace
{
// Copies lpszSource into the caller's buffer, truncating; FALSE when there is no room at all.
BOOL CopyMessage(LPTSTR lpszError, UINT nMaxError, LPCTSTR lpszSource)
{
    if (lpszError == NULL || nMaxError == 0)
        return FALSE;
    lstrcpyn(lpszError, lpszSource != NULL ? lpszSource : _T(""), (int)nMaxError);
    return TRUE;
}

int AFXAPI DefaultReporter(LPCTSTR lpszText, UINT nType)
{
    TCHAR szTitle[MAX_PATH];
    if (::GetModuleFileName(NULL, szTitle, _countof(szTitle)) == 0)
        szTitle[0] = _T('\0');
    LPCTSTR lpszTitle = ::PathFindFileName(szTitle);
    return ::MessageBox(::GetActiveWindow(), lpszText, lpszTitle, nType);
}

std::atomic<AFX_EXCEPTION_REPORTER> g_pfnReporter(&DefaultReporter);

// The innermost TRY of this thread; a thread_local pointer is enough (links live on the stack).
thread_local AFX_EXCEPTION_LINK* t_pLinkTop = NULL;

// Builds "text with %1 replaced by the name"; an unnamed file reads "an unnamed file" (and the
// first letter of the sentence is made upper case).
BOOL FormatWithName(LPTSTR lpszError, UINT nMaxError, LPCTSTR lpszPattern, const CString& strName)
{
    CString strFile = strName.IsEmpty() ? CString(_T("an unnamed file")) : strName;
    CString strText(lpszPattern);
    strText.Replace(_T("%1"), strFile);
    if (strName.IsEmpty() && !strText.IsEmpty() && strText[0] == _T('a'))
        strText.SetAt(0, _T('A'));
    return CopyMessage(lpszError, nMaxError, strText);
}
} // namespace

AFX_EXCEPTION_REPORTER AFXAPI AfxSetExceptionReporter(AFX_EXCEPTION_REPORTER pfn)
{
    if (pfn == NULL)
        pfn = &DefaultReporter;
    return g_pfnReporter.exchange(pfn);
}

// ---------------------------------------------------------------------------------------------
CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete)
{
}

CException::~CException()
{
}

void CException::Delete()
{
    // A handler inside TRY/CATCH that deletes the exception itself must keep the link from
    // deleting it a second time.
    AfxUnlinkException(this);
    if (m_bAutoDelete > 0)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (lpszError != NULL && nMaxError != 0)
        *lpszError = _T('\0');
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    TCHAR szMessage[512];
    AFX_EXCEPTION_REPORTER pfn = g_pfnReporter;
    if (GetErrorMessage(szMessage, _countof(szMessage)) && szMessage[0] != _T('\0'))
        return (*pfn)(szMessage, nType);
    if (nMessageID != 0)
    {
        CString strMessage;
        if (strMessage.LoadString(nMessageID))
            return (*pfn)(strMessage, nType);
    }
    return (*pfn)(_T("An unsupported operation was attempted."), nType);
}

// ---------------------------------------------------------------------------------------------
CSimpleException::CSimpleException() : CException(TRUE), m_nResourceID(0), m_bInitialized(FALSE), m_bLoaded(FALSE)
{
    m_szMessage[0] = _T('\0');
}

CSimpleException::CSimpleException(BOOL bAutoDelete)
    : CException(bAutoDelete), m_nResourceID(0), m_bInitialized(FALSE), m_bLoaded(FALSE)
{
    m_szMessage[0] = _T('\0');
}

CSimpleException::CSimpleException(BOOL bAutoDelete, UINT nResourceID)
    : CException(bAutoDelete), m_nResourceID(nResourceID), m_bInitialized(FALSE), m_bLoaded(FALSE)
{
    m_szMessage[0] = _T('\0');
}

CSimpleException::~CSimpleException()
{
}

void CSimpleException::InitString()
{
    m_bInitialized = TRUE;
    m_bLoaded = FALSE;
    if (m_nResourceID == 0)
        return;
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE((m_nResourceID >> 4) + 1), RT_STRING);
    m_bLoaded = ::LoadString(hInst, m_nResourceID, m_szMessage, _countof(m_szMessage)) > 0;
}

LPCTSTR CSimpleException::GetDefaultMessage() const
{
    return _T("An unexpected error occurred.");
}

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (!m_bInitialized)
        const_cast<CSimpleException*>(this)->InitString();
    return CopyMessage(lpszError, nMaxError, m_bLoaded ? m_szMessage : GetDefaultMessage());
}

CMemoryException::CMemoryException() : CSimpleException(TRUE, AFX_IDS_MEMORY_EXCEPTION) {}
CMemoryException::CMemoryException(BOOL bAutoDelete, UINT nResourceID) : CSimpleException(bAutoDelete, nResourceID) {}
LPCTSTR CMemoryException::GetDefaultMessage() const { return _T("Out of memory."); }

CNotSupportedException::CNotSupportedException() : CSimpleException(TRUE, AFX_IDS_NOT_SUPPORTED_EXCEPTION) {}
CNotSupportedException::CNotSupportedException(BOOL bAutoDelete, UINT nResourceID)
    : CSimpleException(bAutoDelete, nResourceID)
{
}
LPCTSTR CNotSupportedException::GetDefaultMessage() const { return _T("An unsupported operation was attempted."); }

CInvalidArgException::CInvalidArgException() : CSimpleException(TRUE, AFX_IDS_INVALID_ARG_EXCEPTION) {}
CInvalidArgException::CInvalidArgException(BOOL bAutoDelete, UINT nResourceID)
    : CSimpleException(bAutoDelete, nResourceID)
{
}
LPCTSTR CInvalidArgException::GetDefaultMessage() const { return _T("An invalid argument was encountered."); }

CResourceException::CResourceException() : CSimpleException(TRUE, AFX_IDS_RESOURCE_EXCEPTION) {}
CResourceException::CResourceException(BOOL bAutoDelete, UINT nResourceID) : CSimpleException(bAutoDelete, nResourceID) {}
LPCTSTR CResourceException::GetDefaultMessage() const { return _T("A required resource was unavailable."); }

CUserException::CUserException() : CSimpleException(TRUE, AFX_IDS_USER_EXCEPTION) {}
CUserException::CUserException(BOOL bAutoDelete, UINT nResourceID) : CSimpleException(bAutoDelete, nResourceID) {}
LPCTSTR CUserException::GetDefaultMessage() const { return _T("The operation was stopped."); }

// ---------------------------------------------------------------------------------------------
CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

CFileException::~CFileException()
{
}

// Maps a Windows error code to the nearest file exception cause; codes with no closer match become
// genericException.
int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError)
    {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return fileNotFound;
    case ERROR_BAD_FORMAT: return invalidFile;
    case ERROR_INVALID_ACCESS: return accessDenied;
    case ERROR_INVALID_DRIVE: return badPath;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NOT_SAME_DEVICE: return badPath;
    case ERROR_NO_MORE_FILES: return fileNotFound;
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_BAD_UNIT: return hardIO;
    case ERROR_NOT_READY: return hardIO;
    case ERROR_BAD_COMMAND: return hardIO;
    case ERROR_CRC: return hardIO;
    case ERROR_BAD_LENGTH: return badSeek;
    case ERROR_SEEK: return badSeek;
    case ERROR_NOT_DOS_DISK: return invalidFile;
    case ERROR_SECTOR_NOT_FOUND: return badSeek;
    case ERROR_WRITE_FAULT: return accessDenied;
    case ERROR_READ_FAULT: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_WRONG_DISK: return badPath;
    case ERROR_SHARING_BUFFER_EXCEEDED: return tooManyOpenFiles;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_DUP_NAME: return badPath;
    case ERROR_BAD_NETPATH: return badPath;
    case ERROR_NETWORK_BUSY: return accessDenied;
    case ERROR_DEV_NOT_EXIST: return badPath;
    case ERROR_ADAP_HDW_ERR: return hardIO;
    case ERROR_BAD_NET_RESP: return accessDenied;
    case ERROR_UNEXP_NET_ERR: return hardIO;
    case ERROR_BAD_REM_ADAP: return invalidFile;
    case ERROR_NO_SPOOL_SPACE: return directoryFull;
    case ERROR_NETNAME_DELETED: return accessDenied;
    case ERROR_NETWORK_ACCESS_DENIED: return accessDenied;
    case ERROR_BAD_DEV_TYPE: return invalidFile;
    case ERROR_BAD_NET_NAME: return badPath;
    case ERROR_TOO_MANY_NAMES: return tooManyOpenFiles;
    case ERROR_SHARING_PAUSED: return badPath;
    case ERROR_REQ_NOT_ACCEP: return accessDenied;
    case ERROR_FILE_EXISTS: return accessDenied;
    case ERROR_CANNOT_MAKE: return accessDenied;
    case ERROR_ALREADY_ASSIGNED: return badPath;
    case ERROR_INVALID_PASSWORD: return accessDenied;
    case ERROR_NET_WRITE_FAULT: return hardIO;
    case ERROR_DISK_CHANGE: return fileNotFound;
    case ERROR_DRIVE_LOCKED: return lockViolation;
    case ERROR_BUFFER_OVERFLOW: return badPath;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_NO_MORE_SEARCH_HANDLES: return tooManyOpenFiles;
    case ERROR_INVALID_TARGET_HANDLE: return invalidFile;
    case ERROR_INVALID_CATEGORY: return hardIO;
    case ERROR_INVALID_NAME: return badPath;
    case ERROR_INVALID_LEVEL: return badPath;
    case ERROR_NO_VOLUME_LABEL: return badPath;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SEEK_ON_DEVICE: return badSeek;
    case ERROR_DIR_NOT_ROOT: return badPath;
    case ERROR_DIR_NOT_EMPTY: return removeCurrentDir;
    case ERROR_LABEL_TOO_LONG: return badPath;
    case ERROR_BAD_PATHNAME: return badPath;
    case ERROR_LOCK_FAILED: return lockViolation;
    case ERROR_BUSY: return accessDenied;
    case ERROR_INVALID_ORDINAL: return invalidFile;
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_EXE_SIGNATURE: return invalidFile;
    case ERROR_BAD_EXE_FORMAT: return invalidFile;
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_META_EXPANSION_TOO_LONG: return badPath;
    case ERROR_DIRECTORY: return badPath;
    case ERROR_OPERATION_ABORTED: return hardIO;
    case ERROR_IO_INCOMPLETE: return hardIO;
    case ERROR_IO_PENDING: return hardIO;
    case ERROR_SWAPERROR: return accessDenied;
    default: return genericException;
    }
}

int PASCAL CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno)
    {
    case 0: return none;
    case EPERM:
    case EACCES: return accessDenied;
    case ENOENT:
    case ENFILE: return fileNotFound;
    case EMFILE: return tooManyOpenFiles;
    case EBADF: return invalidFile;
    case ENOSPC: return diskFull;
    case EDEADLOCK: return sharingViolation;
    case ESPIPE: return badSeek;
    default: return genericException;
    }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    if (lOsError != 0)
        AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    if (nErrno != 0)
        AfxThrowFileException(ErrnoToException(nErrno), _doserrno, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    LPCTSTR lpszPattern;
    switch (m_cause)
    {
    case none: lpszPattern = _T("No error occurred while accessing %1."); break;
    case fileNotFound: lpszPattern = _T("%1 was not found."); break;
    case badPath: lpszPattern = _T("%1 contains an incorrect path."); break;
    case tooManyOpenFiles: lpszPattern = _T("%1 could not be opened because there are too many open files."); break;
    case accessDenied: lpszPattern = _T("Access to %1 was denied."); break;
    case invalidFile: lpszPattern = _T("An incorrect file handle was associated with %1."); break;
    case removeCurrentDir: lpszPattern = _T("%1 could not be removed because it is the current directory."); break;
    case directoryFull: lpszPattern = _T("%1 could not be created because the directory is full."); break;
    case badSeek: lpszPattern = _T("Seek failed on %1."); break;
    case hardIO: lpszPattern = _T("A hardware I/O error was reported while accessing %1."); break;
    case sharingViolation: lpszPattern = _T("A sharing violation occurred while accessing %1."); break;
    case lockViolation: lpszPattern = _T("A locking violation occurred while accessing %1."); break;
    case diskFull: lpszPattern = _T("The disk is full while accessing %1."); break;
    case endOfFile: lpszPattern = _T("An attempt was made to access %1 past its end."); break;
    default: lpszPattern = _T("An unexpected error occurred while accessing %1."); break;
    }
    return FormatWithName(lpszError, nMaxError, lpszPattern, m_strFileName);
}

// ---------------------------------------------------------------------------------------------
CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

CArchiveException::~CArchiveException()
{
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    LPCTSTR lpszPattern;
    switch (m_cause)
    {
    case none: lpszPattern = _T("No error occurred while reading or writing %1."); break;
    case readOnly: lpszPattern = _T("Tried to write to %1 while it was open for reading."); break;
    case endOfFile: lpszPattern = _T("An unexpected end of file was reached while reading %1."); break;
    case writeOnly: lpszPattern = _T("Tried to read from %1 while it was open for writing."); break;
    case badIndex: lpszPattern = _T("%1 has an invalid format."); break;
    case badClass: lpszPattern = _T("%1 contains an unexpected object."); break;
    case badSchema: lpszPattern = _T("%1 contains an incorrect schema."); break;
    case bufferFull: lpszPattern = _T("The archive buffer for %1 is full."); break;
    default: lpszPattern = _T("An unexpected error occurred while reading or writing %1."); break;
    }
    return FormatWithName(lpszError, nMaxError, lpszPattern, m_strFileName);
}

// ---------------------------------------------------------------------------------------------
COleException::COleException() : m_sc(S_OK)
{
}

COleException::COleException(SCODE sc) : m_sc(sc)
{
}

COleException::~COleException()
{
}

SCODE PASCAL COleException::Process(const CException* pAnyException)
{
    if (pAnyException == NULL)
        return E_UNEXPECTED;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(COleException)))
        return static_cast<const COleException*>(pAnyException)->m_sc;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CMemoryException)))
        return E_OUTOFMEMORY;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CNotSupportedException)))
        return E_NOTIMPL;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CInvalidArgException)))
        return E_INVALIDARG;
    return E_UNEXPECTED;
}

BOOL COleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    LPTSTR lpBuffer = NULL;
    DWORD n = ::FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                              NULL, (DWORD)m_sc, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPTSTR)&lpBuffer, 0, NULL);
    CString strText;
    if (n != 0 && lpBuffer != NULL)
    {
        strText = lpBuffer;
        strText.TrimRight();
    }
    else
        strText.Format(_T("OLE error 0x%08lX."), (unsigned long)m_sc);
    if (lpBuffer != NULL)
        ::LocalFree(lpBuffer);
    return CopyMessage(lpszError, nMaxError, strText);
}

// ---------------------------------------------------------------------------------------------
// The simple exceptions are thrown as shared static objects: throwing never allocates.
void AFXAPI AfxThrowMemoryException()
{
    static CMemoryException s_exception(FALSE, AFX_IDS_MEMORY_EXCEPTION);
    throw &s_exception;
}

void AFXAPI AfxThrowNotSupportedException()
{
    static CNotSupportedException s_exception(FALSE, AFX_IDS_NOT_SUPPORTED_EXCEPTION);
    throw &s_exception;
}

void AFXAPI AfxThrowInvalidArgException()
{
    static CInvalidArgException s_exception(FALSE, AFX_IDS_INVALID_ARG_EXCEPTION);
    throw &s_exception;
}

void AFXAPI AfxThrowResourceException()
{
    static CResourceException s_exception(FALSE, AFX_IDS_RESOURCE_EXCEPTION);
    throw &s_exception;
}

void AFXAPI AfxThrowUserException()
{
    static CUserException s_exception(FALSE, AFX_IDS_USER_EXCEPTION);
    throw &s_exception;
}

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AFXAPI AfxThrowOleException(SCODE sc)
{
    throw new COleException(sc);
}

// ---------------------------------------------------------------------------------------------
AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK() : m_pLinkPrev(t_pLinkTop), m_pException(NULL)
{
    t_pLinkTop = this;
}

AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK()
{
    t_pLinkTop = m_pLinkPrev;
    if (m_pException != NULL)
    {
        CException* pException = m_pException;
        m_pException = NULL;
        pException->Delete();
    }
}

void AFXAPI AfxUnlinkException(CException* pException)
{
    if (pException == NULL)
        return;
    for (AFX_EXCEPTION_LINK* p = t_pLinkTop; p != NULL; p = p->m_pLinkPrev)
        if (p->m_pException == pException)
            p->m_pException = NULL;
}
