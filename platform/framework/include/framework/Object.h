// Object.h: CObject and its run-time class information (CRuntimeClass, the DECLARE/IMPLEMENT
// DYNAMIC, DYNCREATE and SERIAL macros, RUNTIME_CLASS, DYNAMIC_DOWNCAST, STATIC_DOWNCAST), a
// registry of every class so that one can be found by its exact name, CDumpContext, and the
// untracked per-process / per-thread storage (CNoTrackObject, CProcessLocal, CThreadLocal).
#pragma once

#include <framework/Core.h>

class CObject;
class CArchive;
class CDumpContext;
struct CRuntimeClass;

// The high bit of a schema number asks CArchive to accept objects written with other schemas
// (the class reads the stored schema through CArchive::GetObjectSchema).
#define VERSIONABLE_SCHEMA (0x80000000)

// Run-time information of one class. The instances are static, constant-initialised aggregates
// written by the IMPLEMENT_* macros; m_pNextClass links every registered class together.
struct CRuntimeClass
{
    LPCSTR m_lpszClassName;                    // narrow ASCII: archives write class names narrow
    int m_nObjectSize;
    UINT m_wSchema;                            // 0xFFFF when the class cannot be serialised
    CObject*(PASCAL* m_pfnCreateObject)();     // NULL when the class cannot be created dynamically
    CRuntimeClass* m_pBaseClass;               // NULL only for CObject
    CRuntimeClass* m_pNextClass;               // registry link

    // A new object of this class, or NULL when the class is not creatable (or creation threw).
    CObject* CreateObject();
    // TRUE when this class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The registered class whose name is exactly lpszClassName, or NULL.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CRuntimeClass* PASCAL FromName(LPCWSTR lpszClassName);
    // A new object of the class with that name, or NULL.
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCWSTR lpszClassName);

    // Archive form of a class reference (schema number and name). Defined with CArchive in
    // src/Archive*.cpp.
    void Store(CArchive& ar) const;
    static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);
};

// Static registration object: links a class into the registry before main() runs.
struct AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};
void AFXAPI AfxClassInit(CRuntimeClass* pNewClass);
// Head of the registry (the most recently registered class first); walk with m_pNextClass.
CRuntimeClass* AFXAPI AfxGetFirstRuntimeClass();

// Minimal diagnostic dump target: text goes to the debugger output.
class CDumpContext
{
public:
    CDumpContext() : m_nDepth(0) {}
    int GetDepth() const { return m_nDepth; }
    void SetDepth(int nNewDepth) { m_nDepth = nNewDepth; }
    void Flush() {}
    CDumpContext& operator<<(LPCWSTR lpsz);
    CDumpContext& operator<<(LPCSTR lpsz);
    CDumpContext& operator<<(const void* lp);
    CDumpContext& operator<<(const CObject* pOb);
    CDumpContext& operator<<(const CObject& ob);
    CDumpContext& operator<<(int n);
    CDumpContext& operator<<(UINT n);
    CDumpContext& operator<<(LONG l);
    CDumpContext& operator<<(DWORD dw);
    CDumpContext& operator<<(LONGLONG n);
    CDumpContext& operator<<(ULONGLONG n);
    CDumpContext& operator<<(double d);
    CDumpContext& operator<<(HWND h);
    CDumpContext& operator<<(HDC h);
    CDumpContext& operator<<(HMENU h);
    CDumpContext& operator<<(HACCEL h);
    CDumpContext& operator<<(HFONT h);

private:
    int m_nDepth;
};
extern CDumpContext afxDump;

// ---------------------------------------------------------------------------------------------
// Run-time class macros.
#define _RUNTIME_CLASS(class_name) ((CRuntimeClass*)(&class_name::class##class_name))
#define RUNTIME_CLASS(class_name) _RUNTIME_CLASS(class_name)

#define DECLARE_DYNAMIC(class_name)                            \
public:                                                        \
    static CRuntimeClass class##class_name;                    \
    static CRuntimeClass* PASCAL GetThisClass();               \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name)  \
    DECLARE_DYNCREATE(class_name)   \
    friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

// One definition of the class record plus its registration and the two accessors.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                          \
    CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name),      \
                                                   (UINT)(wSchema), pfnNew,                            \
                                                   RUNTIME_CLASS(base_class_name), NULL};             \
    static const AFX_CLASSINIT _afx_init_##class_name(_RUNTIME_CLASS(class_name));                    \
    CRuntimeClass* PASCAL class_name::GetThisClass() { return _RUNTIME_CLASS(class_name); }           \
    CRuntimeClass* class_name::GetRuntimeClass() const { return _RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, NULL)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                          \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }         \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Needs the full CArchive (include <framework/Archive.h> where it is used).
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                     \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }                          \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)         \
    CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb)                                    \
    {                                                                                               \
        pOb = dynamic_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                 \
        return ar;                                                                                  \
    }

// Class templates with one parameter: the record is per instantiation and is not registered by
// name (there is no single place where every instantiation is known).
#define IMPLEMENT_RUNTIMECLASS_T(class_name, T1, base_class_name, wSchema, pfnNew)                   \
    template <typename T1>                                                                           \
    CRuntimeClass class_name<T1>::class##class_name = {#class_name, (int)sizeof(class_name<T1>),    \
                                                       (UINT)(wSchema), pfnNew,                       \
                                                       RUNTIME_CLASS(base_class_name), NULL};        \
    template <typename T1>                                                                           \
    CRuntimeClass* PASCAL class_name<T1>::GetThisClass() { return &class_name<T1>::class##class_name; } \
    template <typename T1>                                                                           \
    CRuntimeClass* class_name<T1>::GetRuntimeClass() const { return &class_name<T1>::class##class_name; }

#define IMPLEMENT_DYNAMIC_T(class_name, T1, base_class_name) \
    IMPLEMENT_RUNTIMECLASS_T(class_name, T1, base_class_name, 0xFFFF, NULL)

#define IMPLEMENT_DYNCREATE_T(class_name, T1, base_class_name)                                   \
    template <typename T1>                                                                        \
    CObject* PASCAL class_name<T1>::CreateObject() { return new class_name<T1>; }                 \
    IMPLEMENT_RUNTIMECLASS_T(class_name, T1, base_class_name, 0xFFFF, class_name<T1>::CreateObject)

// ---------------------------------------------------------------------------------------------
class CObject
{
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = 0;

protected:
    CObject() {}

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

public:
    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* PASCAL GetThisClass();
};

// pObject when it is of class pClass (or derived), else NULL. NULL input gives NULL.
CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);

template <class T>
inline T* AfxDynamicDownCastT(CObject* pObject)
{
    // IsKindOf keeps the framework's meaning (the class must carry run-time information);
    // dynamic_cast then adjusts the pointer, which also works through virtual bases.
    if (pObject != NULL && pObject->IsKindOf(T::GetThisClass()))
        return dynamic_cast<T*>(pObject);
    return NULL;
}

template <class T>
inline T* AfxStaticDownCastT(CObject* pObject)
{
    if (pObject == NULL)
        return NULL;
    ASSERT(pObject->IsKindOf(T::GetThisClass()));
    return dynamic_cast<T*>(pObject);
}

#define DYNAMIC_DOWNCAST(class_name, object) (AfxDynamicDownCastT<class_name>(object))
#define STATIC_DOWNCAST(class_name, object) (AfxStaticDownCastT<class_name>(object))

// ---------------------------------------------------------------------------------------------
// Objects that live in per-process or per-thread storage. Their memory comes from LocalAlloc,
// zero-filled, outside the C++ heap's leak tracking.
class CNoTrackObject
{
public:
    void* PASCAL operator new(size_t nSize);
    void* PASCAL operator new(size_t nSize, LPCSTR lpszFileName, int nLine);
    void PASCAL operator delete(void* p);
    void PASCAL operator delete(void* p, LPCSTR lpszFileName, int nLine);
    virtual ~CNoTrackObject() {}
};

// One lazily created object per process.
class CProcessLocalObject
{
public:
    // constexpr: the stores are constant-initialised, so another file's static initialiser may
    // use one before dynamic initialisation reaches it.
    constexpr CProcessLocalObject() : m_pObject(NULL) {}
    ~CProcessLocalObject();
    CNoTrackObject* GetData(CNoTrackObject*(AFXAPI* pfnCreateObject)());

    CNoTrackObject* volatile m_pObject;

private:
    CProcessLocalObject(const CProcessLocalObject&) = delete;
    CProcessLocalObject& operator=(const CProcessLocalObject&) = delete;
};

template <class TYPE>
class CProcessLocal : public CProcessLocalObject
{
public:
    TYPE* GetData() { return static_cast<TYPE*>(CProcessLocalObject::GetData(&CreateObject)); }
    TYPE* GetDataNA() { return static_cast<TYPE*>(m_pObject); }
    operator TYPE*() { return GetData(); }
    TYPE* operator->() { return GetData(); }

    static CNoTrackObject* AFXAPI CreateObject() { return new TYPE; }
};

struct AFX_THREAD_LOCAL_NODE;

// One lazily created object per thread (and per CThreadLocal). The object is deleted when its
// thread ends, and all remaining ones when the CThreadLocal itself is destroyed.
class CThreadLocalObject
{
public:
    constexpr CThreadLocalObject() : m_nSlot(0), m_pHead(NULL) {}
    ~CThreadLocalObject();
    CNoTrackObject* GetData(CNoTrackObject*(AFXAPI* pfnCreateObject)());
    CNoTrackObject* GetDataNA();

    DWORD m_nSlot;                  // fiber-local slot + 1; 0 until first use
    AFX_THREAD_LOCAL_NODE* m_pHead; // every live per-thread object of this store

private:
    CThreadLocalObject(const CThreadLocalObject&) = delete;
    CThreadLocalObject& operator=(const CThreadLocalObject&) = delete;
};

template <class TYPE>
class CThreadLocal : public CThreadLocalObject
{
public:
    TYPE* GetData() { return static_cast<TYPE*>(CThreadLocalObject::GetData(&CreateObject)); }
    TYPE* GetDataNA() { return static_cast<TYPE*>(CThreadLocalObject::GetDataNA()); }
    operator TYPE*() { return GetData(); }
    TYPE* operator->() { return GetData(); }

    static CNoTrackObject* AFXAPI CreateObject() { return new TYPE; }
};

#define PROCESS_LOCAL(class_name, ident_name) CProcessLocal<class_name> ident_name;
#define EXTERN_PROCESS_LOCAL(class_name, ident_name) extern CProcessLocal<class_name> ident_name;
#define THREAD_LOCAL(class_name, ident_name) CThreadLocal<class_name> ident_name;
#define EXTERN_THREAD_LOCAL(class_name, ident_name) extern CThreadLocal<class_name> ident_name;
