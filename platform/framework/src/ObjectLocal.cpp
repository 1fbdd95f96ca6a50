// Untracked objects and the per-process / per-thread stores built on them.
#include <framework/Object.h>
#include <framework/Exceptions.h>

void* PASCAL CNoTrackObject::operator new(size_t nSize)
{
    // Zero-filled, like the stores' users expect of a fresh object's fields.
    void* p = ::LocalAlloc(LPTR, nSize);
    if (p == NULL)
        AfxThrowMemoryException();
    return p;
}

void* PASCAL CNoTrackObject::operator new(size_t nSize, LPCSTR, int)
{
    return CNoTrackObject::operator new(nSize);
}

void PASCAL CNoTrackObject::operator delete(void* p)
{
    if (p != NULL)
        ::LocalFree(p);
}

void PASCAL CNoTrackObject::operator delete(void* p, LPCSTR, int)
{
    CNoTrackObject::operator delete(p);
}

// ---------------------------------------------------------------------------------------------
namespace
{
// Recursive, because creating one stored object may create another.
CRITICAL_SECTION* ProcessLocalLock()
{
    static CRITICAL_SECTION s_cs;
    static const bool s_bInit = (InitializeCriticalSection(&s_cs), true);
    (void)s_bInit;
    return &s_cs;
}
} // namespace

CNoTrackObject* CProcessLocalObject::GetData(CNoTrackObject*(AFXAPI* pfnCreateObject)())
{
    CNoTrackObject* p = m_pObject;
    if (p != NULL)
        return p;
    CRITICAL_SECTION* pcs = ProcessLocalLock();
    EnterCriticalSection(pcs);
    try
    {
        if (m_pObject == NULL)
            m_pObject = (*pfnCreateObject)();
    }
    catch (...)
    {
        LeaveCriticalSection(pcs);
        throw;
    }
    p = m_pObject;
    LeaveCriticalSection(pcs);
    return p;
}

CProcessLocalObject::~CProcessLocalObject()
{
    delete m_pObject;
    m_pObject = NULL;
}

// ---------------------------------------------------------------------------------------------
// A thread's object sits in a node that the fiber-local slot points at. The slot's callback runs
// when the thread ends and frees the node and the object. Every node is also on its store's list,
// so that the store can free the objects of threads still running when it is destroyed.
struct AFX_THREAD_LOCAL_NODE
{
    CThreadLocalObject* pOwner;  // NULL once the store is gone
    CNoTrackObject* pObject;
    AFX_THREAD_LOCAL_NODE* pPrev;
    AFX_THREAD_LOCAL_NODE* pNext;
};

namespace
{
// Never held while an object is created or deleted, so it need not be recursive.
SRWLOCK g_threadLocalLock = SRWLOCK_INIT;

void Unlink(CThreadLocalObject* pOwner, AFX_THREAD_LOCAL_NODE* pNode)
{
    if (pNode->pPrev != NULL)
        pNode->pPrev->pNext = pNode->pNext;
    else
        pOwner->m_pHead = pNode->pNext;
    if (pNode->pNext != NULL)
        pNode->pNext->pPrev = pNode->pPrev;
    pNode->pPrev = pNode->pNext = NULL;
}

VOID WINAPI ThreadLocalCleanup(PVOID pData)
{
    AFX_THREAD_LOCAL_NODE* pNode = static_cast<AFX_THREAD_LOCAL_NODE*>(pData);
    if (pNode == NULL)
        return;
    AcquireSRWLockExclusive(&g_threadLocalLock);
    if (pNode->pOwner != NULL)
        Unlink(pNode->pOwner, pNode);
    CNoTrackObject* pObject = pNode->pObject;
    pNode->pObject = NULL;
    ReleaseSRWLockExclusive(&g_threadLocalLock);
    delete pObject;
    ::LocalFree(pNode);
}
} // namespace

CNoTrackObject* CThreadLocalObject::GetDataNA()
{
    DWORD nSlot = *(volatile DWORD*)&m_nSlot;
    if (nSlot == 0)
        return NULL;
    AFX_THREAD_LOCAL_NODE* pNode = static_cast<AFX_THREAD_LOCAL_NODE*>(::FlsGetValue(nSlot - 1));
    return pNode != NULL ? pNode->pObject : NULL;
}

// Returns this thread's instance of the object, making it on first use. The fiber-local slot is made once
// under a lock; each thread's object is also listed so it can be freed when the thread ends.
CNoTrackObject* CThreadLocalObject::GetData(CNoTrackObject*(AFXAPI* pfnCreateObject)())
{
    DWORD nSlot = *(volatile DWORD*)&m_nSlot;
    if (nSlot == 0)
    {
        AcquireSRWLockExclusive(&g_threadLocalLock);
        if (m_nSlot == 0)
        {
            DWORD nIndex = ::FlsAlloc(&ThreadLocalCleanup);
            if (nIndex != FLS_OUT_OF_INDEXES)
                *(volatile DWORD*)&m_nSlot = nIndex + 1;
        }
        nSlot = m_nSlot;
        ReleaseSRWLockExclusive(&g_threadLocalLock);
        if (nSlot == 0)
            AfxThrowResourceException();
    }

    AFX_THREAD_LOCAL_NODE* pNode = static_cast<AFX_THREAD_LOCAL_NODE*>(::FlsGetValue(nSlot - 1));
    if (pNode != NULL && pNode->pObject != NULL)
        return pNode->pObject;

    CNoTrackObject* pObject = (*pfnCreateObject)();
    if (pNode == NULL)
    {
        pNode = static_cast<AFX_THREAD_LOCAL_NODE*>(::LocalAlloc(LPTR, sizeof(AFX_THREAD_LOCAL_NODE)));
        if (pNode == NULL)
        {
            delete pObject;
            AfxThrowMemoryException();
        }
        ::FlsSetValue(nSlot - 1, pNode);
    }
    AcquireSRWLockExclusive(&g_threadLocalLock);
    pNode->pObject = pObject;
    if (pNode->pOwner == NULL)
    {
        pNode->pOwner = this;
        pNode->pNext = m_pHead;
        pNode->pPrev = NULL;
        if (m_pHead != NULL)
            m_pHead->pPrev = pNode;
        m_pHead = pNode;
    }
    ReleaseSRWLockExclusive(&g_threadLocalLock);
    return pObject;
}

// Frees every thread's copy of the object when the holder itself goes (at exit, or when a module unloads),
// and gives its fiber-local slot back.
CThreadLocalObject::~CThreadLocalObject()
{
    // Take every object away from its node under the lock (a thread ending now must not free it
    // too), then delete them outside it. The nodes belong to their threads' slot values and are
    // freed by the slot's callback, which FlsFree runs for the values still set.
    AcquireSRWLockExclusive(&g_threadLocalLock);
    size_t nCount = 0;
    for (AFX_THREAD_LOCAL_NODE* p = m_pHead; p != NULL; p = p->pNext)
        ++nCount;
    CNoTrackObject** ppObjects =
        nCount != 0 ? static_cast<CNoTrackObject**>(::LocalAlloc(LPTR, nCount * sizeof(CNoTrackObject*))) : NULL;
    size_t i = 0;
    for (AFX_THREAD_LOCAL_NODE* p = m_pHead; p != NULL;)
    {
        AFX_THREAD_LOCAL_NODE* pNext = p->pNext;
        if (ppObjects != NULL)
            ppObjects[i++] = p->pObject;
        else
            delete p->pObject;  // no memory for the list: delete under the lock instead
        p->pObject = NULL;
        p->pOwner = NULL;
        p->pPrev = p->pNext = NULL;
        p = pNext;
    }
    m_pHead = NULL;
    ReleaseSRWLockExclusive(&g_threadLocalLock);

    if (ppObjects != NULL)
    {
        for (size_t j = 0; j < i; ++j)
            delete ppObjects[j];
        ::LocalFree(ppObjects);
    }
    if (m_nSlot != 0)
        ::FlsFree(m_nSlot - 1);
    m_nSlot = 0;
}
