// Diagnostics and small helpers declared in Core.h.
#include <framework/Core.h>
#include <framework/Object.h>

#include <stdarg.h>
#include <stdio.h>

namespace
{
// Touched through Interlocked calls only, so failures on several threads at once are all counted.
volatile LONG g_nAssertFailures = 0;
}

// Counts the failure and reports it to the debugger and to stderr. It does not stop the program;
// the caller decides what FALSE leads to.
BOOL AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine)
{
    InterlockedIncrement(&g_nAssertFailures);
    char szMessage[512];
    _snprintf(szMessage, _countof(szMessage) - 1, "%s(%d): assertion failed\n",
              lpszFileName != NULL ? lpszFileName : "?", nLine);
    // _snprintf writes no terminator when it cuts the text, so the last byte is set here.
    szMessage[_countof(szMessage) - 1] = '\0';
    OutputDebugStringA(szMessage);
    fputs(szMessage, stderr);
    fflush(stderr);
    return FALSE;
}

LONG AFXAPI AfxGetAssertFailureCount()
{
    // Exchanging 0 for 0 changes nothing and gives an atomic read.
    return InterlockedCompareExchange(&g_nAssertFailures, 0, 0);
}

void AFXAPI AfxResetAssertFailureCount()
{
    InterlockedExchange(&g_nAssertFailures, 0);
}

void AFXAPI AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine)
{
    // A null pointer counts as a failed assertion and is not followed.
    if (pOb == NULL)
    {
        AfxAssertFailedLine(lpszFileName, nLine);
        return;
    }
    pOb->AssertValid();
}

void AFX_CDECL AfxTrace(LPCWSTR lpszFormat, ...)
{
    if (lpszFormat == NULL)
        return;
    WCHAR szBuffer[1024];
    va_list args;
    va_start(args, lpszFormat);
    int n = _vsnwprintf(szBuffer, _countof(szBuffer) - 1, lpszFormat, args);
    va_end(args);
    // Negative means the text did not fit: 1023 characters are in the buffer and the terminator
    // goes to index 1023.
    if (n < 0)
        n = (int)_countof(szBuffer) - 1;
    szBuffer[n] = L'\0';
    OutputDebugStringW(szBuffer);
}

void AFX_CDECL AfxTrace(LPCSTR lpszFormat, ...)
{
    if (lpszFormat == NULL)
        return;
    char szBuffer[1024];
    va_list args;
    va_start(args, lpszFormat);
    int n = _vsnprintf(szBuffer, _countof(szBuffer) - 1, lpszFormat, args);
    va_end(args);
    if (n < 0)
        n = (int)_countof(szBuffer) - 1;
    szBuffer[n] = '\0';
    OutputDebugStringA(szBuffer);
}

BOOL AFXAPI AfxIsValidAddress(const void* p, UINT_PTR nBytes, BOOL /*bReadWrite*/)
{
    // Tests for null alone, without probing the memory; a size of 0 accepts even null.
    return nBytes == 0 || p != NULL;
}

BOOL AFXAPI AfxIsValidString(LPCWSTR psz, int /*nLength*/)
{
    return psz != NULL;
}

BOOL AFXAPI AfxIsValidString(LPCSTR psz, int /*nLength*/)
{
    return psz != NULL;
}
