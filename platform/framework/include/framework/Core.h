// Core.h: the Windows headers every framework file needs, the diagnostic macros (ASSERT, VERIFY,
// ASSERT_VALID, ASSERT_KINDOF, TRACE), the calling-convention and linkage macros (AFXAPI, AFX_CDECL,
// AFX_INLINE ...), POSITION for the collections and a few small helpers.
//
// Diagnostics are on unless NDEBUG is defined. A failed ASSERT does not stop the program: it writes
// "file(line): assertion failed" to the debugger output and to stderr and counts the failure
// (AfxGetAssertFailureCount), so a test can check that a guard fired without being killed by it.
#pragma once

#ifndef STRICT
#define STRICT 1
#endif

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <oleauto.h>
#include <shlwapi.h>
#include <tchar.h>

#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <new>

// ---------------------------------------------------------------------------------------------
// Calling conventions and linkage. AFXAPI is __stdcall (ignored by the x64 compiler, but it keeps
// every declaration of a function identical wherever it is re-declared).
#ifndef AFXAPI
#define AFXAPI __stdcall
#endif
#ifndef AFX_CDECL
#define AFX_CDECL __cdecl
#endif
#ifndef AFX_INLINE
#define AFX_INLINE inline
#endif
#ifndef AFX_STATIC
#define AFX_STATIC static
#endif
#ifndef AFX_STATIC_DATA
#define AFX_STATIC_DATA static
#endif
#ifndef AFX_DATA
#define AFX_DATA
#endif
#ifndef AFX_CORE_DATA
#define AFX_CORE_DATA
#endif
#ifndef AFX_DATADEF
#define AFX_DATADEF
#endif
#ifndef AFX_API_EXPORT
#define AFX_API_EXPORT
#endif
#ifndef AFX_EXT_CLASS
#define AFX_EXT_CLASS
#endif
#ifndef AFX_CLASS_EXPORT
#define AFX_CLASS_EXPORT
#endif
#ifndef AFX_NOVTABLE
#define AFX_NOVTABLE
#endif
#ifndef AFX_COMDAT
#define AFX_COMDAT
#endif
#ifndef PASCAL
#define PASCAL __stdcall
#endif

// Marks message handlers in class declarations; it has no effect on the code.
#ifndef afx_msg
#define afx_msg
#endif

#ifndef _countof
#define _countof(array) (sizeof(array) / sizeof((array)[0]))
#endif

// ---------------------------------------------------------------------------------------------
// Collection positions: an opaque pointer to a node (or an index + 1).
struct __POSITION
{
};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

// ---------------------------------------------------------------------------------------------
// Diagnostics.
class CObject;

// Reports a failed assertion (debugger output and stderr) and counts it. Always returns FALSE.
BOOL AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine);
// Number of failed assertions since the program started (or since the last reset).
LONG AFXAPI AfxGetAssertFailureCount();
void AFXAPI AfxResetAssertFailureCount();
// Checks a pointer to a CObject: not NULL, then calls its AssertValid.
void AFXAPI AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine);

// Writes a printf-style message to the debugger output.
void AFX_CDECL AfxTrace(LPCWSTR lpszFormat, ...);
void AFX_CDECL AfxTrace(LPCSTR lpszFormat, ...);

#if !defined(NDEBUG) && !defined(AFX_NO_DIAGNOSTICS)
#define AFX_DIAGNOSTICS 1
#define ASSERT(f) ((f) ? (void)0 : (void)AfxAssertFailedLine(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#define ASSERT_VALID(pOb) (AfxAssertValidObject((pOb), __FILE__, __LINE__))
#define TRACE(...) AfxTrace(__VA_ARGS__)
#define DEBUG_ONLY(f) (f)
#else
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(pOb) ((void)0)
#define TRACE(...) ((void)0)
#define DEBUG_ONLY(f) ((void)0)
#endif

#define TRACE0(sz) TRACE(sz)
#define TRACE1(sz, p1) TRACE(sz, p1)
#define TRACE2(sz, p1, p2) TRACE(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) TRACE(sz, p1, p2, p3)

// ASSERT_KINDOF needs RUNTIME_CLASS from Object.h at the place where it is used.
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define ASSERT_POINTER(p, type) ASSERT(((p) != NULL) && AfxIsValidAddress((p), sizeof(type), FALSE))
#define ASSERT_NULL_OR_POINTER(p, type) ASSERT(((p) == NULL) || AfxIsValidAddress((p), sizeof(type), FALSE))

// Stops in the debugger when one is attached; does nothing otherwise.
inline void AfxDebugBreak()
{
    if (::IsDebuggerPresent())
        ::DebugBreak();
}

#define DEBUG_NEW new
#define UNUSED(x) (void)(x)
#define UNUSED_ALWAYS(x) (void)(x)

// Address checks: without structured exception handling the only thing we can check cheaply is
// that the pointer is not NULL (a zero-length block is always valid).
BOOL AFXAPI AfxIsValidAddress(const void* p, UINT_PTR nBytes, BOOL bReadWrite = TRUE);
BOOL AFXAPI AfxIsValidString(LPCWSTR psz, int nLength = -1);
BOOL AFXAPI AfxIsValidString(LPCSTR psz, int nLength = -1);
