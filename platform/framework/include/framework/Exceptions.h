// Exceptions.h: the framework's exception classes and the AfxThrow* functions.
//
// Exceptions are thrown as pointers (throw new CFileException(...), or AfxThrowFileException) and
// caught as pointers; whoever handles one calls e->Delete(), which frees it only when it was made
// on the heap (m_bAutoDelete). The memory, not-supported, invalid-argument, resource and user
// exceptions are thrown as shared static objects that Delete() leaves alone, so that throwing
// them never needs memory. TRY/CATCH/END_CATCH map onto C++ try/catch and delete the caught
// exception when the handler is left, unless the handler rethrows it with THROW_LAST().
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>

class CException : public CObject
{
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE);
    virtual ~CException();

    // Frees a heap exception; does nothing for one that was not allocated with new.
    void Delete();

    // Copies a readable description into lpszError (at most nMaxError characters including the
    // terminating zero). Returns FALSE when there is no description.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const;
    // Shows the description in a message box (or nMessageID's string when there is none).
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

    BOOL m_bAutoDelete;
};

// An exception whose text is a string resource, loaded on first use, with an English fallback.
class CSimpleException : public CException
{
    DECLARE_DYNAMIC(CSimpleException)
public:
    CSimpleException();
    explicit CSimpleException(BOOL bAutoDelete);
    CSimpleException(BOOL bAutoDelete, UINT nResourceID);
    virtual ~CSimpleException();

    void InitString();
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const override;

protected:
    // The text used when the resource cannot be loaded.
    virtual LPCTSTR GetDefaultMessage() const;

    UINT m_nResourceID;
    mutable BOOL m_bInitialized;
    mutable BOOL m_bLoaded;
    mutable TCHAR m_szMessage[128];
};

// Resource ids of the standard exception texts (an application may supply its own translations).
#define AFX_IDS_MEMORY_EXCEPTION 0xF006
#define AFX_IDS_NOT_SUPPORTED_EXCEPTION 0xF007
#define AFX_IDS_RESOURCE_EXCEPTION 0xF008
#define AFX_IDS_USER_EXCEPTION 0xF009
#define AFX_IDS_INVALID_ARG_EXCEPTION 0xF00A

class CMemoryException : public CSimpleException
{
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException();
    CMemoryException(BOOL bAutoDelete, UINT nResourceID);
protected:
    virtual LPCTSTR GetDefaultMessage() const override;
};

class CNotSupportedException : public CSimpleException
{
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException();
    CNotSupportedException(BOOL bAutoDelete, UINT nResourceID);
protected:
    virtual LPCTSTR GetDefaultMessage() const override;
};

class CInvalidArgException : public CSimpleException
{
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CInvalidArgException();
    CInvalidArgException(BOOL bAutoDelete, UINT nResourceID);
protected:
    virtual LPCTSTR GetDefaultMessage() const override;
};

class CResourceException : public CSimpleException
{
    DECLARE_DYNAMIC(CResourceException)
public:
    CResourceException();
    CResourceException(BOOL bAutoDelete, UINT nResourceID);
protected:
    virtual LPCTSTR GetDefaultMessage() const override;
};

// Thrown after the user has already been told what went wrong (a failed data exchange, say):
// handlers stop the operation quietly.
class CUserException : public CSimpleException
{
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException();
    CUserException(BOOL bAutoDelete, UINT nResourceID);
protected:
    virtual LPCTSTR GetDefaultMessage() const override;
};

class CFileException : public CException
{
    DECLARE_DYNAMIC(CFileException)
public:
    enum
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = CFileException::none, LONG lOsError = -1, LPCTSTR lpszArchiveName = NULL);
    virtual ~CFileException();

    // Which cause a Win32 error code (GetLastError) or a C run-time errno stands for.
    static int PASCAL OsErrorToException(LONG lOsError);
    static int PASCAL ErrnoToException(int nErrno);
    // Throw a CFileException for the error; do nothing when the error is 0.
    static void PASCAL ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = NULL);
    static void PASCAL ThrowErrno(int nErrno, LPCTSTR lpszFileName = NULL);

    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException
{
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum
    {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
        bufferFull
    };

    explicit CArchiveException(int cause = CArchiveException::none, LPCTSTR lpszArchiveName = NULL);
    virtual ~CArchiveException();

    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const override;

    int m_cause;
    CString m_strFileName;
};

class COleException : public CException
{
    DECLARE_DYNAMIC(COleException)
public:
    COleException();
    explicit COleException(SCODE sc);
    virtual ~COleException();

    // The status code that stands for any framework exception (E_OUTOFMEMORY for a memory
    // exception, E_NOTIMPL for not-supported, E_INVALIDARG for invalid-argument, m_sc for an
    // OLE exception, E_UNEXPECTED otherwise).
    static SCODE PASCAL Process(const CException* pAnyException);

    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const override;

    SCODE m_sc;
};

// ---------------------------------------------------------------------------------------------
void AFXAPI AfxThrowMemoryException();
void AFXAPI AfxThrowNotSupportedException();
void AFXAPI AfxThrowInvalidArgException();
void AFXAPI AfxThrowResourceException();
void AFXAPI AfxThrowUserException();
void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = NULL);
void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = NULL);
void AFXAPI AfxThrowOleException(SCODE sc);

// Checks that hold in release builds too: a failed condition throws (an invalid-argument exception
// unless another is named).
#define ENSURE_THROW(cond, exception)       \
    do                                      \
    {                                       \
        const bool _afxEnsureOk = !!(cond); \
        ASSERT(_afxEnsureOk);               \
        if (!_afxEnsureOk)                  \
        {                                   \
            exception;                      \
        }                                   \
    } while (0)
#define ENSURE(cond) ENSURE_THROW(cond, AfxThrowInvalidArgException())
#define ENSURE_ARG(cond) ENSURE_THROW(cond, AfxThrowInvalidArgException())
#define ENSURE_VALID(pOb)                    \
    do                                       \
    {                                        \
        ENSURE((pOb) != NULL);               \
        ASSERT_VALID(pOb);                   \
    } while (0)

// How CException::ReportError shows its text. The default is a plain ::MessageBox owned by the
// active window; the window layer installs AfxMessageBox here. Returns the previous routine.
typedef int(AFXAPI* AFX_EXCEPTION_REPORTER)(LPCTSTR lpszText, UINT nType);
AFX_EXCEPTION_REPORTER AFXAPI AfxSetExceptionReporter(AFX_EXCEPTION_REPORTER pfn);

// ---------------------------------------------------------------------------------------------
// Macro form of exception handling. The link deletes the exception caught in its block when the
// block is left, unless the handler already deleted it or rethrew it.
struct AFX_EXCEPTION_LINK
{
    AFX_EXCEPTION_LINK();
    ~AFX_EXCEPTION_LINK();
    AFX_EXCEPTION_LINK* m_pLinkPrev;
    CException* m_pException;
};
// Forgets pException in every active link of this thread (it was deleted or is being rethrown).
void AFXAPI AfxUnlinkException(CException* pException);

#define TRY                                  \
    {                                        \
        AFX_EXCEPTION_LINK _afxExceptionLink; \
        try                                  \
        {

#define CATCH(class, e)                                \
    }                                                  \
    catch (class * e)                                  \
    {                                                  \
        ASSERT(e->IsKindOf(RUNTIME_CLASS(class)));     \
        _afxExceptionLink.m_pException = e;

#define AND_CATCH(class, e) CATCH(class, e)
#define END_CATCH \
    }             \
    }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL END_CATCH
// Ends a TRY block without handlers of its own: any framework exception is swallowed and deleted.
#define END_TRY               \
    CATCH(CException, _afxE) \
    END_CATCH

#define THROW(e) throw e
#define THROW_LAST()                                                   \
    do                                                                 \
    {                                                                  \
        AfxUnlinkException(_afxExceptionLink.m_pException);            \
        throw;                                                         \
    } while (0)
