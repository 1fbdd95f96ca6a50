// CObject, CRuntimeClass and its registry, the down-cast helpers and CDumpContext.
#include <framework/Object.h>
#include <framework/Exceptions.h>

#include <stdio.h>
#include <new>

namespace
{
// Registration happens while static objects are constructed; lookups may come from any thread.
SRWLOCK g_classListLock = SRWLOCK_INIT;
// Set before any constructor runs, so static objects in other source files can register in
// whatever order they are built.
CRuntimeClass* g_pFirstClass = NULL;
} // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    AfxClassInit(pNewClass);
}

void AFXAPI AfxClassInit(CRuntimeClass* pNewClass)
{
    if (pNewClass == NULL)
        return;
    AcquireSRWLockExclusive(&g_classListLock);
    // A class linked in twice would close the list into a ring. With B then A in the list, adding
    // A again would point A at B, and a walk would never end.
    bool bKnown = false;
    for (CRuntimeClass* p = g_pFirstClass; p != NULL; p = p->m_pNextClass)
        if (p == pNewClass)
            bKnown = true;
    if (!bKnown)
    {
        // The link is set before the head moves, and new classes go in front, so the list runs
        // from newest to oldest.
        pNewClass->m_pNextClass = g_pFirstClass;
        g_pFirstClass = pNewClass;
    }
    ReleaseSRWLockExclusive(&g_classListLock);
}

CRuntimeClass* AFXAPI AfxGetFirstRuntimeClass()
{
    AcquireSRWLockShared(&g_classListLock);
    CRuntimeClass* p = g_pFirstClass;
    ReleaseSRWLockShared(&g_classListLock);
    return p;
}

// Returns NULL when the class has no creation function, when memory runs out or when construction
// throws a CException. Other exceptions pass through to the caller.
CObject* CRuntimeClass::CreateObject()
{
    if (m_pfnCreateObject == NULL)
    {
        TRACE("CRuntimeClass::CreateObject: %s is not dynamically creatable\n", m_lpszClassName);
        return NULL;
    }
    try
    {
        return (*m_pfnCreateObject)();
    }
    catch (CException* e)
    {
        // Framework exceptions are thrown by pointer, so whoever catches one and does not rethrow
        // it must release it.
        e->Delete();
    }
    catch (const std::bad_alloc&)
    {
    }
    return NULL;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (pBaseClass == NULL)
        return FALSE;
    // Starts at this class, so a class counts as derived from itself. Descriptors are compared by
    // address, never by name.
    for (const CRuntimeClass* p = this; p != NULL; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

namespace
{
// The first registered class whose name the predicate accepts.
template <class NameMatches>
CRuntimeClass* FindClass(NameMatches nameMatches)
{
    CRuntimeClass* pFound = NULL;
    // The predicate runs under this lock and so must not register a class. As the list runs newest
    // first, the class registered last wins if two share a name.
    AcquireSRWLockShared(&g_classListLock);
    for (CRuntimeClass* p = g_pFirstClass; p != NULL && pFound == NULL; p = p->m_pNextClass)
        if (nameMatches(p->m_lpszClassName))
            pFound = p;
    ReleaseSRWLockShared(&g_classListLock);
    return pFound;
}

// Class names are ASCII, so a wide name matches when it has the same characters.
bool SameName(LPCSTR lpszNarrow, LPCWSTR lpszWide)
{
    for (;; ++lpszNarrow, ++lpszWide)
    {
        // The unsigned step stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9. A shorter
        // name fails here too: CObj against CObject compares the null with e.
        if ((WCHAR)(unsigned char)*lpszNarrow != *lpszWide)
            return false;
        // Both characters are equal by now, so a null here means both names have ended.
        if (*lpszWide == L'\0')
            return true;
    }
}
} // namespace

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == NULL)
        return NULL;
    return FindClass([=](LPCSTR lpszName) { return strcmp(lpszName, lpszClassName) == 0; });
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCWSTR lpszClassName)
{
    if (lpszClassName == NULL)
        return NULL;
    return FindClass([=](LPCSTR lpszName) { return SameName(lpszName, lpszClassName); });
}

// NULL may mean an unknown name as well as a failed creation; the result does not tell them apart.
CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass != NULL ? pClass->CreateObject() : NULL;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCWSTR lpszClassName)
{
    CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass != NULL ? pClass->CreateObject() : NULL;
}

// ---------------------------------------------------------------------------------------------
CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, NULL, NULL, NULL};
static const AFX_CLASSINIT _afx_init_CObject(&CObject::classCObject);

CObject::~CObject()
{
}

CRuntimeClass* PASCAL CObject::GetThisClass()
{
    return &CObject::classCObject;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &CObject::classCObject;
}

BOOL CObject::IsSerializable() const
{
    // Schema 0xFFFF marks a class that cannot be serialized, as CObject's own descriptor does.
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    // GetRuntimeClass is virtual, so the test uses the object's real class, not the type of the
    // pointer.
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void CObject::Serialize(CArchive& /*ar*/)
{
}

void CObject::AssertValid() const
{
}

void CObject::Dump(CDumpContext& dc) const
{
    dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << (const void*)this << "\n";
}

// A null object or one of another class gives NULL, so the caller can test the result instead of
// checking the class beforehand.
CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    if (pObject != NULL && pObject->IsKindOf(pClass))
        return pObject;
    return NULL;
}

// ---------------------------------------------------------------------------------------------
CDumpContext afxDump;

CDumpContext& CDumpContext::operator<<(LPCWSTR lpsz)
{
    OutputDebugStringW(lpsz != NULL ? lpsz : L"(NULL)");
    return *this;
}

CDumpContext& CDumpContext::operator<<(LPCSTR lpsz)
{
    OutputDebugStringA(lpsz != NULL ? lpsz : "(NULL)");
    return *this;
}

CDumpContext& CDumpContext::operator<<(const void* lp)
{
    // Room enough for a 64-bit address: the dollar sign, 16 hex digits and the null take 18.
    char sz[32];
    _snprintf(sz, _countof(sz), "$%p", lp);
    return *this << (LPCSTR)sz;
}

CDumpContext& CDumpContext::operator<<(const CObject* pOb)
{
    if (pOb == NULL)
        return *this << "NULL";
    // Dump is virtual, so a derived class writes its own text into this same context.
    pOb->Dump(*this);
    return *this;
}

CDumpContext& CDumpContext::operator<<(const CObject& ob)
{
    return *this << &ob;
}

CDumpContext& CDumpContext::operator<<(int n)
{
    // The narrower integers go through the two 64-bit forms, signed to signed and unsigned to
    // unsigned: an int of -1 prints as -1, while a DWORD of 0xFFFFFFFF prints as 4294967295.
    return *this << (LONGLONG)n;
}

CDumpContext& CDumpContext::operator<<(UINT n)
{
    return *this << (ULONGLONG)n;
}

CDumpContext& CDumpContext::operator<<(LONG l)
{
    return *this << (LONGLONG)l;
}

CDumpContext& CDumpContext::operator<<(DWORD dw)
{
    return *this << (ULONGLONG)dw;
}

CDumpContext& CDumpContext::operator<<(LONGLONG n)
{
    // The longest value, -9223372036854775808, takes 20 characters and the null.
    char sz[32];
    _snprintf(sz, _countof(sz), "%lld", n);
    return *this << (LPCSTR)sz;
}

CDumpContext& CDumpContext::operator<<(ULONGLONG n)
{
    char sz[32];
    _snprintf(sz, _countof(sz), "%llu", n);
    return *this << (LPCSTR)sz;
}

CDumpContext& CDumpContext::operator<<(double d)
{
    char sz[64];
    // %g keeps six significant digits, so 1234567.0 prints as 1.23457e+06.
    _snprintf(sz, _countof(sz), "%g", d);
    return *this << (LPCSTR)sz;
}

// The cast sends the handle's value to the pointer form above, which prints it in hex after a
// dollar sign; the object behind the handle is not looked at.
CDumpContext& CDumpContext::operator<<(HWND h) { return *this << (const void*)h; }
CDumpContext& CDumpContext::operator<<(HDC h) { return *this << (const void*)h; }
CDumpContext& CDumpContext::operator<<(HMENU h) { return *this << (const void*)h; }
CDumpContext& CDumpContext::operator<<(HACCEL h) { return *this << (const void*)h; }
CDumpContext& CDumpContext::operator<<(HFONT h) { return *this << (const void*)h; }
