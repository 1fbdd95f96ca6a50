// Exceptions thrown as pointers: ownership (Delete), the TRY/CATCH macros, messages and the
// mapping of system errors to causes.
#include <framework/Exceptions.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <string>

namespace
{
// Checks the framework's exceptions, which are thrown as pointers and freed through Delete: who
// owns them, what text they give, and how Windows, errno and OLE codes map to one another. Counted
// exceptions raise and lower this shared counter, so a test can tell whether a catch block, a
// macro or nobody freed the object. Tests that use the counter set it to zero first, and their
// plain catch blocks call Delete themselves. Message checks go through MessageOf, which turns a
// refused message into a marker text.
int g_nLiveExceptions = 0;

// A file exception that counts its live instances, to see who frees what.
class CCountedException : public CFileException
{
public:
    explicit CCountedException(int cause = CFileException::genericException) : CFileException(cause)
    {
        ++g_nLiveExceptions;
    }
    // Delete is called through a CException pointer, so the count falls only because destruction
    // is virtual from the base down.
    virtual ~CCountedException() { --g_nLiveExceptions; }
};

std::wstring MessageOf(const CException& e, UINT nMax = 256)
{
    TCHAR sz[256];
    // Without this, a GetErrorMessage that returned TRUE but wrote nothing would leave a wholly
    // unset buffer. The '?' makes sure such a result can't pass for an empty text.
    sz[0] = _T('?');
    if (!e.GetErrorMessage(sz, nMax))
        return L"<none>";
    return sz;
}
} // namespace

TEST(Exceptions, DeleteFreesHeapExceptionsOnly)
{
    g_nLiveExceptions = 0;
    try
    {
        throw new CCountedException;
    }
    catch (CException* e)
    {
        EXPECT_EQ(1, g_nLiveExceptions);
        // The counting class declares no runtime class of its own, so the object reports the one
        // it inherits from CFileException.
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        e->Delete();
    }
    EXPECT_EQ(0, g_nLiveExceptions);

    {
        CCountedException onStack;
        // Delete looks at this flag. Left set, it would run delete on a stack address; cleared,
        // the object lives until the closing brace, where its destructor brings the count back to
        // 0.
        onStack.m_bAutoDelete = FALSE;
        onStack.Delete();  // must not free a stack object
        EXPECT_EQ(1, g_nLiveExceptions);
    }
    EXPECT_EQ(0, g_nLiveExceptions);
}

TEST(Exceptions, SimpleExceptionsAreSharedAndSurviveDelete)
{
    struct Case
    {
        // The calling convention is part of a function pointer's type, so AFXAPI has to be
        // repeated here for the table to compile.
        void (AFXAPI* pfnThrow)();
        CRuntimeClass* pClass;
        const wchar_t* pszText;
    };
    const Case cases[] = {
        {&AfxThrowMemoryException, RUNTIME_CLASS(CMemoryException), L"Out of memory."},
        {&AfxThrowNotSupportedException, RUNTIME_CLASS(CNotSupportedException), L"An unsupported operation was attempted."},
        {&AfxThrowInvalidArgException, RUNTIME_CLASS(CInvalidArgException), L"An invalid argument was encountered."},
        {&AfxThrowResourceException, RUNTIME_CLASS(CResourceException), L"A required resource was unavailable."},
        {&AfxThrowUserException, RUNTIME_CLASS(CUserException), L"The operation was stopped."},
    };
    for (const Case& c : cases)
    {
        CException* pFirst = NULL;
        CException* pSecond = NULL;
        // Keeping the pointer past Delete is allowed only because these exceptions are shared
        // objects. The same pattern with a heap exception would leave pFirst dangling.
        try { c.pfnThrow(); } catch (CException* e) { pFirst = e; e->Delete(); }
        try { c.pfnThrow(); } catch (CException* e) { pSecond = e; e->Delete(); }
        ASSERT_NE(nullptr, pFirst);
        // Equal addresses show that both throws used one object. A freed heap block could be
        // handed out again at the same address, so the checks below also read the object after its
        // second Delete.
        EXPECT_EQ(pFirst, pSecond) << c.pClass->m_lpszClassName;
        EXPECT_EQ(c.pClass, pFirst->GetRuntimeClass());
        EXPECT_TRUE(pFirst->IsKindOf(RUNTIME_CLASS(CSimpleException)));
        EXPECT_EQ(c.pszText, MessageOf(*pFirst));  // still alive after two Delete() calls
    }
}

TEST(Exceptions, TryCatchMacrosDeleteUnlessRethrown)
{
    g_nLiveExceptions = 0;
    bool bCaught = false;
    TRY
    {
        THROW(new CCountedException);
    }
    // CATCH takes the class name without a star, but e is a pointer to it.
    CATCH(CFileException, e)
    {
        bCaught = true;
        EXPECT_EQ(1, g_nLiveExceptions);
    }
    END_CATCH
    EXPECT_TRUE(bCaught);
    // The handler never called Delete, so the drop from 1 to 0 comes from the macros.
    EXPECT_EQ(0, g_nLiveExceptions);  // freed when the handler was left

    // A handler that deletes the exception itself must not make the macros free it again.
    TRY { THROW(new CCountedException); }
    CATCH_ALL(e) { e->Delete(); }
    END_CATCH_ALL
    EXPECT_EQ(0, g_nLiveExceptions);

    // A block without handlers swallows and frees whatever it throws.
    TRY { THROW(new CCountedException); }
    END_TRY
    EXPECT_EQ(0, g_nLiveExceptions);

    // The first matching handler runs.
    int nHandler = 0;
    TRY { AfxThrowArchiveException(CArchiveException::badClass); }
    CATCH(CFileException, e) { nHandler = 1; }
    // The number tells what went wrong: 2 is the right handler with the right cause, -2 the right
    // handler with another cause, 1 or 3 the wrong handler, and 0 no handler at all.
    AND_CATCH(CArchiveException, e) { nHandler = e->m_cause == CArchiveException::badClass ? 2 : -2; }
    AND_CATCH_ALL(e) { nHandler = 3; }
    END_CATCH_ALL
    EXPECT_EQ(2, nHandler);

    // THROW_LAST hands the same, still living object to the outer handler.
    CException* pInner = NULL;
    try
    {
        TRY { THROW(new CCountedException(CFileException::diskFull)); }
        CATCH(CFileException, e)
        {
            // Only the address is kept, to compare with what the outer handler receives.
            pInner = e;
            THROW_LAST();
        }
        END_CATCH
    }
    catch (CFileException* e)
    {
        EXPECT_EQ(pInner, e);
        // Leaving a CATCH block normally frees the exception. THROW_LAST has to suppress that, or
        // the count would be 0 here and e would dangle.
        EXPECT_EQ(1, g_nLiveExceptions);
        EXPECT_EQ(CFileException::diskFull, e->m_cause);
        // This is a plain catch and not a macro, so nothing else frees the object.
        e->Delete();
    }
    EXPECT_EQ(0, g_nLiveExceptions);
}

TEST(Exceptions, FileExceptionMessagesNameTheFile)
{
    struct Case
    {
        int cause;
        const wchar_t* pszExpected;
    };
    // 99 stands for a cause with no text of its own, and it has to give the same message as
    // genericException.
    const Case cases[] = {
        {CFileException::fileNotFound, L"C:\\data\\cal.dat was not found."},
        {CFileException::accessDenied, L"Access to C:\\data\\cal.dat was denied."},
        {CFileException::sharingViolation, L"A sharing violation occurred while accessing C:\\data\\cal.dat."},
        {CFileException::diskFull, L"The disk is full while accessing C:\\data\\cal.dat."},
        {CFileException::endOfFile, L"An attempt was made to access C:\\data\\cal.dat past its end."},
        {CFileException::badPath, L"C:\\data\\cal.dat contains an incorrect path."},
        {CFileException::genericException, L"An unexpected error occurred while accessing C:\\data\\cal.dat."},
        {99, L"An unexpected error occurred while accessing C:\\data\\cal.dat."},
    };
    for (const Case& c : cases)
    {
        // The system error of -1 has no part in the expected texts, which depend on the cause and
        // the file name alone.
        CFileException e(c.cause, -1, _T("C:\\data\\cal.dat"));
        e.m_bAutoDelete = FALSE;
        EXPECT_EQ(c.pszExpected, MessageOf(e)) << c.cause;
    }

    CFileException unnamed(CFileException::fileNotFound);
    // The phrase used for a missing name is capitalised only where it opens the sentence; compare
    // the next check, where it stands in the middle.
    EXPECT_EQ(L"An unnamed file was not found.", MessageOf(unnamed));
    EXPECT_EQ(L"Access to an unnamed file was denied.", MessageOf(CFileException(CFileException::accessDenied)));

    // A short buffer gets a truncated, terminated text.
    CFileException e(CFileException::fileNotFound, 2, _T("abcdef"));
    // The limit counts the terminator: the text starts with "abcdef was", and a size of 5 leaves
    // room for "abcd" and the closing null.
    EXPECT_EQ(L"abcd", MessageOf(e, 5));
    // The odd starting value proves that GetErrorMessage wrote the 0 itself.
    UINT nHelp = 77;
    TCHAR sz[64];
    EXPECT_TRUE(e.GetErrorMessage(sz, 64, &nHelp));
    EXPECT_EQ(0u, nHelp);
}

TEST(Exceptions, ArchiveAndOleMessages)
{
    EXPECT_EQ(L"An unexpected end of file was reached while reading doc.cal.",
              MessageOf(CArchiveException(CArchiveException::endOfFile, _T("doc.cal"))));
    EXPECT_EQ(L"doc.cal contains an unexpected object.",
              MessageOf(CArchiveException(CArchiveException::badClass, _T("doc.cal"))));
    EXPECT_EQ(L"An unnamed file contains an incorrect schema.",
              MessageOf(CArchiveException(CArchiveException::badSchema)));

    // The text for a system code depends on the system and its language, so only its form is
    // checked. System messages usually end in a line break, which must have been cut off.
    std::wstring strOle = MessageOf(COleException(E_OUTOFMEMORY));
    EXPECT_FALSE(strOle.empty());
    EXPECT_NE(L'\n', strOle.back());
    EXPECT_NE(L"<none>", strOle);
    // A plain CException has no text, so GetErrorMessage returns FALSE and the helper gives its
    // marker.
    EXPECT_EQ(L"<none>", MessageOf(CException(FALSE)));
}

TEST(Exceptions, ThrowFunctionsCarryTheirDetails)
{
    try
    {
        AfxThrowFileException(CFileException::lockViolation, ERROR_LOCK_VIOLATION, _T("x.txt"));
        FAIL() << "nothing thrown";
    }
    catch (CFileException* e)
    {
        EXPECT_EQ(CFileException::lockViolation, e->m_cause);
        EXPECT_EQ(ERROR_LOCK_VIOLATION, e->m_lOsError);
        EXPECT_EQ(CString(_T("x.txt")), e->m_strFileName);
        // Thrown objects come from the heap with the flag set, which is what makes the Delete
        // below free them.
        EXPECT_TRUE(e->m_bAutoDelete);
        e->Delete();
    }

    try
    {
        AfxThrowArchiveException(CArchiveException::readOnly, _T("a.cal"));
        FAIL() << "nothing thrown";
    }
    catch (CArchiveException* e)
    {
        EXPECT_EQ(CArchiveException::readOnly, e->m_cause);
        EXPECT_EQ(CString(_T("a.cal")), e->m_strFileName);
        e->Delete();
    }

    try
    {
        AfxThrowOleException(DISP_E_TYPEMISMATCH);
        FAIL() << "nothing thrown";
    }
    catch (COleException* e)
    {
        EXPECT_EQ(DISP_E_TYPEMISMATCH, e->m_sc);
        e->Delete();
    }

    // ThrowOsError: nothing for success, the mapped cause otherwise.
    EXPECT_NO_THROW(CFileException::ThrowOsError(0, _T("f")));
    try
    {
        // Only the system code and the name are passed. The cause is derived from the code, and
        // the code itself is kept in m_lOsError.
        CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, _T("f.dat"));
        FAIL() << "nothing thrown";
    }
    catch (CFileException* e)
    {
        EXPECT_EQ(CFileException::sharingViolation, e->m_cause);
        EXPECT_EQ(ERROR_SHARING_VIOLATION, e->m_lOsError);
        EXPECT_EQ(CString(_T("f.dat")), e->m_strFileName);
        e->Delete();
    }
    try
    {
        // This one takes a C runtime errno value, which is a different numbering from the Windows
        // error codes above.
        CFileException::ThrowErrno(ENOENT);
        FAIL() << "nothing thrown";
    }
    catch (CFileException* e)
    {
        EXPECT_EQ(CFileException::fileNotFound, e->m_cause);
        e->Delete();
    }
}

TEST(Exceptions, OsErrorsMapToCauses)
{
    struct Case
    {
        LONG lOsError;
        int cause;
    };
    // Several codes share one cause: both disk-full codes give diskFull, and ERROR_ALREADY_EXISTS
    // gives accessDenied. Codes without an entry of their own, such as 123456, end up as
    // genericException. A caller that needs the exact reason must therefore look at the system
    // code, not the cause.
    const Case cases[] = {
        {NO_ERROR, CFileException::none},
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_WRITE_PROTECT, CFileException::accessDenied},
        {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
        {ERROR_INVALID_HANDLE, CFileException::fileNotFound},
        {ERROR_BAD_FORMAT, CFileException::invalidFile},
        {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
        {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
        {ERROR_NO_SPOOL_SPACE, CFileException::directoryFull},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_CRC, CFileException::hardIO},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_NOT_ENOUGH_MEMORY, CFileException::genericException},
        {123456, CFileException::genericException},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cause, CFileException::OsErrorToException(c.lOsError)) << c.lOsError;

    EXPECT_EQ(CFileException::accessDenied, CFileException::ErrnoToException(EACCES));
    EXPECT_EQ(CFileException::diskFull, CFileException::ErrnoToException(ENOSPC));
    EXPECT_EQ(CFileException::tooManyOpenFiles, CFileException::ErrnoToException(EMFILE));
    // EDOM is a math error with no matching file cause, so it takes the generic one.
    EXPECT_EQ(CFileException::genericException, CFileException::ErrnoToException(EDOM));
}

TEST(Exceptions, OleProcessTranslatesAnyException)
{
    // These are separate objects on the stack, not the shared ones that the throw functions use.
    // FALSE turns automatic deletion off for them.
    CMemoryException memory(FALSE, 0);
    CNotSupportedException notSupported(FALSE, 0);
    CInvalidArgException invalidArg(FALSE, 0);
    COleException ole(DISP_E_OVERFLOW);
    CFileException file(CFileException::diskFull);
    EXPECT_EQ(E_OUTOFMEMORY, COleException::Process(&memory));
    EXPECT_EQ(E_NOTIMPL, COleException::Process(&notSupported));
    EXPECT_EQ(E_INVALIDARG, COleException::Process(&invalidArg));
    // An OLE exception already carries a result code, which is passed through unchanged.
    EXPECT_EQ(DISP_E_OVERFLOW, COleException::Process(&ole));
    // File exceptions have no OLE code here, not even for a full disk, so they get the same
    // catch-all as NULL.
    EXPECT_EQ(E_UNEXPECTED, COleException::Process(&file));
    EXPECT_EQ(E_UNEXPECTED, COleException::Process(NULL));
}

namespace
{
std::wstring g_strReported;
UINT g_nReportedType = 0;
// Replaces the message box while a test runs: it copies the text, as the pointer need not outlive
// the call, and answers IDOK, which ReportError is expected to return.
int AFXAPI CaptureReport(LPCTSTR lpszText, UINT nType)
{
    g_strReported = lpszText;
    g_nReportedType = nType;
    return IDOK;
}
} // namespace

TEST(Exceptions, ReportErrorShowsTheMessage)
{
    AFX_EXCEPTION_REPORTER pfnOld = AfxSetExceptionReporter(&CaptureReport);
    CFileException e(CFileException::accessDenied, 5, _T("z.cal"));
    EXPECT_EQ(IDOK, e.ReportError(MB_ICONSTOP));
    EXPECT_EQ(L"Access to z.cal was denied.", g_strReported);
    EXPECT_EQ((UINT)MB_ICONSTOP, g_nReportedType);
    CMemoryException memory(FALSE, 0);
    memory.ReportError();
    EXPECT_EQ(L"Out of memory.", g_strReported);
    // Setting a reporter returns the one before it. Putting the old one back thus also proves that
    // the capture function was still installed, and keeps later tests unaffected.
    EXPECT_TRUE(&CaptureReport == AfxSetExceptionReporter(pfnOld));
}

TEST(Exceptions, EnsureThrowsInvalidArgumentOnlyWhenTheConditionFails)
{
    int nEvaluated = 0;
    // The increment inside the condition is the probe: a macro that evaluated its argument twice
    // would leave 2 in the counter.
    EXPECT_NO_THROW(ENSURE(++nEvaluated == 1));
    EXPECT_EQ(1, nEvaluated);  // evaluated once
    LONG nAsserts = AfxGetAssertFailureCount();
    CException* pCaught = NULL;
    try
    {
        // nEvaluated is still 1, so the condition is false and the macro must throw.
        ENSURE_ARG(nEvaluated == 2);
    }
    catch (CException* e)
    {
        pCaught = e;
        e->Delete();
    }
    ASSERT_NE(nullptr, pCaught);
    EXPECT_TRUE(pCaught->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
#ifdef AFX_DIAGNOSTICS
    // In diagnostic builds a failed check is also counted as one assertion before the exception is
    // thrown.
    EXPECT_EQ(nAsserts + 1, AfxGetAssertFailureCount());
#else
    (void)nAsserts;
#endif
    // EXPECT_THROW swallows the pointer without calling Delete. Nothing leaks, because the user
    // exception is a shared object.
    EXPECT_THROW(ENSURE_THROW(false, AfxThrowUserException()), CUserException*);
}
