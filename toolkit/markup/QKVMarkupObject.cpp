/*
 * Supplies the common base behaviour of markup objects: pooled memory, reference counting, tag
 * names, and the default answers of the virtual operations. An object takes its memory from the
 * block pool; when the last Release brings the count to 0, OnFinalRelease deletes it and the block
 * returns to the pool. Values from markup pass through SetPropertyObject, which converts them if
 * needed and hands them to SetValue, and OnPropertyChanged passes a change on to the property's
 * callback. Ownership follows one rule: a reference that SetValue does not take is released by the
 * function here that was given it.
 */
#include "markup/QKVMarkupObject.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupDependencyProperty.h"
#include "markup/QKVMarkupType.h"
#include "markup/QKVMarkupValues.h"

#include <cwchar>

namespace
{
// Blocks of up to 512 bytes in steps of 16, carved from 64 KB chunks and kept on one free list per
// size once released. References may be dropped on another thread, so the lists are locked, by a
// spin lock: it is held for a few instructions, and a critical section costs more than the heap here.
class CBlockPool
{
public:
    CBlockPool() : m_nLock(0), m_pChunk(NULL), m_nLeft(0)
    {
        for (CFree*& pFree : m_pFree)
            pFree = NULL;
    }

    void* Allocate(size_t nSize)
    {
        if (nSize == 0 || nSize > nGranule * nClasses)
            return ::operator new(nSize);
        // Rounds up to the next multiple of 16. A request for 40 bytes gives class 2 and a block
        // of 48, while 16 bytes gives class 0 and a block of 16.
        size_t nClass = (nSize - 1) / nGranule, nBlock = (nClass + 1) * nGranule;
        Lock();
        void* p = m_pFree[nClass];
        if (p)
            m_pFree[nClass] = m_pFree[nClass]->pNext;
        else
        {
            if (m_nLeft < nBlock)
            {
                m_pChunk = static_cast<BYTE*>(::operator new(nChunk));
                m_nLeft = nChunk;
            }
            p = m_pChunk;
            m_pChunk += nBlock;
            m_nLeft -= nBlock;
        }
        Unlock();
        return p;
    }

    void Free(void* p, size_t nSize)
    {
        if (p == NULL)
            return;
        // Has to be the same test as in Allocate, because the size alone tells a heap block from a
        // pool block. A size other than the one asked for could put a block on the wrong list.
        if (nSize == 0 || nSize > nGranule * nClasses)
        {
            ::operator delete(p);
            return;
        }
        size_t nClass = (nSize - 1) / nGranule;
        Lock();
        // The link is written into the released block itself, so the lists need no memory of their
        // own; the smallest block, 16 bytes, has room for it.
        CFree* pFree = static_cast<CFree*>(p);
        pFree->pNext = m_pFree[nClass];
        m_pFree[nClass] = pFree;
        Unlock();
    }

private:
    enum
    {
        nGranule = 16,
        nClasses = 32,
        nChunk = 64 * 1024,
    };
    struct CFree
    {
        CFree* pNext;
    };

    void Lock()
    {
        // The exchange returns the earlier value, so 0 means this thread has just taken the lock.
        // Otherwise it gives up its time slice before trying again.
        while (::InterlockedExchange(&m_nLock, 1) != 0)
            ::SwitchToThread();
    }
    // The release order makes the changes to the lists visible to other threads before the lock
    // looks free.
    void Unlock() { __atomic_store_n(&m_nLock, 0, __ATOMIC_RELEASE); }

    volatile LONG m_nLock;
    CFree* m_pFree[nClasses];
    BYTE* m_pChunk;
    size_t m_nLeft;
};

// Made on first use and never destroyed: objects may still be released while the process ends.
CBlockPool& Pool()
{
    static CBlockPool* s_pPool = new CBlockPool();
    return *s_pPool;
}
} // namespace

void* AFX_CDECL QKVMarkupAllocateBlock(size_t nSize)
{
    return Pool().Allocate(nSize);
}

void AFX_CDECL QKVMarkupFreeBlock(void* p, size_t nSize)
{
    Pool().Free(p, nSize);
}

void* CQKVMarkupObject::operator new(size_t nSize)
{
    return Pool().Allocate(nSize);
}

// Since the destructor is virtual, nSize is the size of the actual class even when deleting
// through the base, and so leads to the list the block came from.
void CQKVMarkupObject::operator delete(void* p, size_t nSize)
{
    Pool().Free(p, nSize);
}

CQKVMarkupObject::CQKVMarkupObject()
    : m_pLogicalParent(NULL), m_pProperties(NULL), m_lpszTagName(NULL), m_dwRef(1), m_bTagCopied(FALSE)
{
}

CQKVMarkupObject::~CQKVMarkupObject()
{
    if (m_pProperties)
        m_pProperties->Release();
    if (m_bTagCopied)
        delete[] m_lpszTagName;
}

DWORD CQKVMarkupObject::AddRef()
{
    return (DWORD)::InterlockedIncrement(&m_dwRef);
}

DWORD CQKVMarkupObject::Release()
{
    if (m_dwRef == 0)
        return 0;
    LONG nRef = ::InterlockedDecrement(&m_dwRef);
    if (nRef == 0)
        OnFinalRelease();
    // Returns the local copy, because the object may already be gone and its count must not be
    // read again.
    return (DWORD)nRef;
}

void CQKVMarkupObject::OnFinalRelease()
{
    delete this;
}

BOOL CQKVMarkupObject::IsKindOf(const CQKVMarkupType* pType) const
{
    CQKVMarkupType* pOwnType = GetType();
    return pOwnType && pOwnType->IsDerivedFrom(pType);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupDynamicCast(const CQKVMarkupType* pType, CQKVMarkupObject* pObject)
{
    return pObject && pObject->IsKindOf(pType) ? pObject : NULL;
}

void CQKVMarkupObject::SetTagName(LPCWSTR lpszTagName)
{
    if (m_bTagCopied)
        delete[] m_lpszTagName;
    // Cleared before anything else can return or throw, so the destructor never deletes the old
    // copy a second time.
    m_lpszTagName = NULL;
    m_bTagCopied = FALSE;
    if (lpszTagName == NULL)
        return;
    // The tag the type is registered under needs no copy of its own.
    LPCWSTR lpszTypeTag = GetType()->GetTag();
    if (lpszTypeTag && wcscmp(lpszTypeTag, lpszTagName) == 0)
    {
        // Borrowed from the type record. m_bTagCopied stays FALSE, so this string is never deleted
        // here.
        m_lpszTagName = const_cast<LPWSTR>(lpszTypeTag);
        return;
    }
    size_t nLength = wcslen(lpszTagName);
    m_lpszTagName = new WCHAR[nLength + 1];
    wmemcpy(m_lpszTagName, lpszTagName, nLength + 1);
    m_bTagCopied = TRUE;
}

// The property is taken by reference to the static pointer itself. EnsureStaticInit may fill that
// pointer in during the call, and SetValue then sees the new value; a copy would still be NULL.
void CQKVMarkupObject::SetInitialValue(CQKVMarkupDependencyProperty* const& pProperty, CQKVMarkupObject* pValue)
{
    if (pValue == NULL)
        return;
    if (pProperty == NULL)
        GetType()->EnsureStaticInit();
    if (!SetValue(pProperty, pValue))
        pValue->Release();
}

CQKVMarkupObject* CQKVMarkupObject::GetLocalValue(CQKVMarkupDependencyProperty* pProperty) const
{
    return m_pProperties ? m_pProperties->Lookup(pProperty) : NULL;
}

// Goes together with IsEqual below: both use the object's identity. A class that overrides one has
// to override the other, so that equal objects have equal keys.
UINT_PTR CQKVMarkupObject::GetHashKey() const
{
    return (UINT_PTR)this;
}

BOOL CQKVMarkupObject::IsEqual(const CQKVMarkupObject* pObject) const
{
    return pObject == this;
}

int CQKVMarkupObject::GetLogicalChildrenCount() const
{
    return 0;
}

CQKVMarkupObject* CQKVMarkupObject::GetLogicalChild(int) const
{
    return NULL;
}

void CQKVMarkupObject::SetContentObject(CQKVMarkupBuilder*, CQKVMarkupObject* pContent)
{
    // A string gets a message that quotes its text. The content is not released on either path, so
    // the caller still owns it when the exception arrives.
    LPCWSTR lpszString = QKVMarkupGetString(pContent);
    if (lpszString)
        CQKVMarkupBuilder::ThrowBuilderException(L"Cannot convert the string '%ls' into a '%ls' object", lpszString,
                                                 GetType()->GetClassName());
    CQKVMarkupBuilder::ThrowBuilderException(L"Cannot add content to an object of type '%ls'",
                                             GetType()->GetClassName());
}

void CQKVMarkupObject::SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                         CQKVMarkupObject* pValue)
{
    if (pProperty == NULL)
    {
        if (pValue)
            pValue->Release();
        return;
    }
    if (pValue && !pValue->IsKindOf(pProperty->GetPropertyType()))
    {
        // Stands in when the caller passes no builder. If the conversion throws, the release below
        // is not reached and the caller keeps its reference.
        CQKVMarkupBuilder builder;
        CQKVMarkupObject* pConverted = (pBuilder ? pBuilder : &builder)->ConvertValue(pProperty, pValue);
        pValue->Release();
        pValue = pConverted;
    }
    if (!SetValue(pProperty, pValue) && pValue)
        pValue->Release();
}

CQKVMarkupObject* CQKVMarkupObject::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject*) const
{
    return NULL;
}

BOOL CQKVMarkupObject::HasContentObject() const
{
    return FALSE;
}

BOOL CQKVMarkupObject::AllowWhiteSpaceContent() const
{
    return FALSE;
}

void CQKVMarkupObject::OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                                         CQKVMarkupObject* pNewValue)
{
    CQKVMarkupPropertyMetadata* pMetadata = pProperty ? pProperty->GetMetadata() : NULL;
    if (pMetadata && pMetadata->m_pCallback)
    {
        // The record lives on the stack for the length of the call, so a callback must not keep
        // the pointer to it.
        QKV_MARKUP_PROPERTY_CHANGE change = {pProperty, pOldValue, pNewValue};
        pMetadata->m_pCallback(this, &change);
    }
}
