// CollTempl.h: the collection templates CArray, CList and CMap, the element helpers they call
// (ConstructElements-style lifetime handling, CopyElements, CompareElements, SerializeElements,
// HashKey) and CPlex, the block allocator behind lists and maps. Included by Collections.h.
//
// Layout and order follow the well-known framework exactly, because saved files and tie-breaks
// depend on them: CArray grows by nGrowBy, or by min(1024, max(4, size / 8)) when none was set;
// CMap hashes integers and pointers as key >> 4 and strings as h = h * 33 + c, links a new
// association at the front of its bucket and iterates the buckets from 0 upwards.
//
// Elements are real C++ objects: each one is constructed (value-initialised, on zeroed memory)
// when it enters a collection and destroyed when it leaves, so arrays of smart pointers release
// what they hold. Trivially copyable elements are moved around with memmove; other element types
// are moved with their move constructor (the moved-from object is destroyed at once), which keeps
// types that point into themselves intact; only types without a copy or move constructor are
// still moved bytewise.
//
// The archive is only forward-declared here: the templates reach CArchive through a few
// out-of-line helpers, so this header never needs Archive.h (which may itself use collections).
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>

#include <functional>
#include <memory>
#include <type_traits>

class CArchive;

// ---------------------------------------------------------------------------------------------
// Out-of-line helpers (src/CollPlex.cpp).

// Throws CInvalidArgException (a bad index, a negative size, a NULL position ...).
[[noreturn]] void AFXAPI AfxCollThrowInvalidArg();
// Raw storage for nCount elements of cbElement bytes; throws CMemoryException when that is more
// than the address space can hold or the heap is exhausted. AfxCollFree(NULL) does nothing.
void* AFXAPI AfxCollAlloc(UINT_PTR nCount, UINT_PTR cbElement);
void AFXAPI AfxCollFree(void* p);

// The archive operations the templates need.
BOOL AFXAPI AfxCollIsStoring(CArchive& ar);
void AFXAPI AfxCollWriteCount(CArchive& ar, DWORD_PTR dwCount);
// An element count, checked against the data left (every element takes at least a byte): a count
// larger than the data can hold throws CArchiveException(endOfFile) before anything is reserved.
DWORD_PTR AFXAPI AfxCollReadCount(CArchive& ar);
void AFXAPI AfxCollWriteBytes(CArchive& ar, const void* p, UINT_PTR cb);
// Reads exactly cb bytes; a short read throws CArchiveException(endOfFile).
void AFXAPI AfxCollReadBytes(CArchive& ar, void* p, UINT_PTR cb);

// ---------------------------------------------------------------------------------------------
// Memory blocks for list nodes and map associations. Blocks are chained through pNext and freed
// together; the elements start right after the (16-byte aligned) header.
struct alignas(16) CPlex
{
    CPlex* pNext;

    void* data() { return this + 1; }

    // Allocates a block for nMax elements of cbElement bytes and links it at the head of the chain.
    static CPlex* PASCAL Create(CPlex*& pHead, UINT_PTR nMax, UINT_PTR cbElement);
    // Frees this block and every block after it.
    void FreeDataChain();
};

// ---------------------------------------------------------------------------------------------
// Element helpers. Each may be specialised for an element type, as in the framework.

// Assigns nCount elements.
template <class TYPE>
inline void AFXAPI CopyElements(TYPE* pDest, const TYPE* pSrc, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; i++)
        pDest[i] = pSrc[i];
}

// Equality used by CList::Find and CMap lookups.
template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// Archive form of nCount elements. The default writes and reads the raw bytes; CString (below)
// and the collection classes of objects use the archive's own operators instead.
template <class TYPE>
void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    if (nCount <= 0)
        return;
    if (AfxCollIsStoring(ar))
        AfxCollWriteBytes(ar, static_cast<const void*>(pElements), (UINT_PTR)nCount * sizeof(TYPE));
    else
        AfxCollReadBytes(ar, static_cast<void*>(pElements), (UINT_PTR)nCount * sizeof(TYPE));
}

template <>
void AFXAPI SerializeElements<CString>(CArchive& ar, CString* pElements, INT_PTR nCount);
template <>
void AFXAPI SerializeElements<CStringA>(CArchive& ar, CStringA* pElements, INT_PTR nCount);

template <class>
struct AfxCollAlwaysFalse : std::false_type
{
};

// Hash of a map key: integers, enumerations and pointers hash to their value shifted right by
// four bits; strings are specialised below. Other key types need their own specialisation.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key)
{
    typedef typename std::decay<ARG_KEY>::type K;
    if constexpr (std::is_pointer<K>::value)
        return (UINT)(((UINT_PTR)key) >> 4);
    else if constexpr (std::is_integral<K>::value || std::is_enum<K>::value)
        return (UINT)(((UINT_PTR)key) >> 4);
    else if constexpr (std::is_floating_point<K>::value)
        return (UINT)(((UINT_PTR)(INT_PTR)key) >> 4);
    else
    {
        static_assert(AfxCollAlwaysFalse<K>::value, "HashKey needs a specialisation for this key type");
        return 0;
    }
}

// h = h * 33 + c over the characters, starting from 0.
inline UINT AfxCollHashString(LPCWSTR key)
{
    UINT nHash = 0;
    if (key != NULL)
        while (*key)
            nHash = (nHash << 5) + nHash + (UINT)*key++;
    return nHash;
}
inline UINT AfxCollHashString(LPCSTR key)
{
    UINT nHash = 0;
    if (key != NULL)
        while (*key)
            nHash = (nHash << 5) + nHash + (UINT)*key++;
    return nHash;
}

template <> inline UINT AFXAPI HashKey<LPCWSTR>(LPCWSTR key) { return AfxCollHashString(key); }
template <> inline UINT AFXAPI HashKey<LPWSTR>(LPWSTR key) { return AfxCollHashString(key); }
template <> inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key) { return AfxCollHashString(key); }
template <> inline UINT AFXAPI HashKey<LPSTR>(LPSTR key) { return AfxCollHashString(key); }
template <> inline UINT AFXAPI HashKey<CString>(CString key) { return AfxCollHashString(key.GetString()); }
template <> inline UINT AFXAPI HashKey<const CString&>(const CString& key) { return AfxCollHashString(key.GetString()); }
template <> inline UINT AFXAPI HashKey<CStringA>(CStringA key) { return AfxCollHashString(key.GetString()); }
template <> inline UINT AFXAPI HashKey<const CStringA&>(const CStringA& key) { return AfxCollHashString(key.GetString()); }

// Lifetime helpers shared by the templates.
namespace AfxColl
{
// Constructs nCount value-initialised elements on zeroed memory; on an exception the ones
// already built are destroyed again.
template <class TYPE>
void Construct(TYPE* p, INT_PTR nCount)
{
    if (nCount <= 0)
        return;
    memset(static_cast<void*>(p), 0, (size_t)nCount * sizeof(TYPE));
    // Keep the zeroing: the compiler may otherwise treat it as dead before a constructor that
    // leaves members uninitialised, and those members are meant to read as zero.
    __asm__ __volatile__("" : : "r"(p) : "memory");
    INT_PTR i = 0;
    try
    {
        for (; i < nCount; i++)
            ::new (static_cast<void*>(p + i)) TYPE();
    }
    catch (...)
    {
        while (i > 0)
            p[--i].~TYPE();
        throw;
    }
}

template <class TYPE>
void Destroy(TYPE* p, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; i++)
        p[i].~TYPE();
}

// Moves nCount live elements from pSrc into raw memory at pDest (the ranges may overlap); the
// source slots end up raw. Moves run in the direction that never overwrites a live source.
template <class TYPE>
void Relocate(TYPE* pDest, TYPE* pSrc, INT_PTR nCount)
{
    if (nCount <= 0 || pDest == pSrc)
        return;
    // Types that cannot be moved or copied (a CObject-derived element with only an assignment
    // operator) are moved bytewise, as the framework always did.
    if constexpr (std::is_trivially_copyable<TYPE>::value || !std::is_move_constructible<TYPE>::value)
    {
        memmove(static_cast<void*>(pDest), static_cast<const void*>(pSrc), (size_t)nCount * sizeof(TYPE));
    }
    else if (std::less<TYPE*>()(pDest, pSrc))
    {
        for (INT_PTR i = 0; i < nCount; i++)
        {
            ::new (static_cast<void*>(pDest + i)) TYPE(std::move(pSrc[i]));
            pSrc[i].~TYPE();
        }
    }
    else
    {
        for (INT_PTR i = nCount; i-- > 0;)
        {
            ::new (static_cast<void*>(pDest + i)) TYPE(std::move(pSrc[i]));
            pSrc[i].~TYPE();
        }
    }
}

// Slot of a freed list node or map association, kept on the free list.
struct CFreeSlot
{
    CFreeSlot* pNext;
};
} // namespace AfxColl

// ---------------------------------------------------------------------------------------------
// CArray: a growable array of TYPE passed as ARG_TYPE. Indexes outside the array throw
// CInvalidArgException.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject
{
public:
    CArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
    ~CArray() override
    {
        AfxColl::Destroy(m_pData, m_nSize);
        AfxCollFree(m_pData);
    }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // Sets the number of elements; new ones are value-initialised, ones cut off are destroyed.
    // nGrowBy >= 0 also sets the growth step (0: the automatic step); -1 keeps it.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    void FreeExtra();
    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const
    {
        CheckIndex(nIndex);
        return m_pData[nIndex];
    }
    TYPE& GetAt(INT_PTR nIndex)
    {
        CheckIndex(nIndex);
        return m_pData[nIndex];
    }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement)
    {
        CheckIndex(nIndex);
        m_pData[nIndex] = newElement;
    }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    // Appends a copy of src's elements (src may be this array); returns the old size.
    INT_PTR Append(const CArray& src);
    void Copy(const CArray& src);

    // Inserts nCount copies of newElement at nIndex (past the end: the array grows to fit).
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
    // Inserts every element of pNewArray at nStartIndex.
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray);
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

    void Serialize(CArchive& ar) override;

protected:
    TYPE* m_pData;      // the elements
    INT_PTR m_nSize;    // elements in use
    INT_PTR m_nMaxSize; // elements allocated
    INT_PTR m_nGrowBy;  // growth step; 0 = automatic

private:
    void CheckIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
            AfxCollThrowInvalidArg();
    }
    // Makes room for nNewSize elements by the growth rule; existing elements move, new slots
    // stay raw. m_nSize is unchanged.
    void Reserve(INT_PTR nNewSize);
    // Whether an argument can refer to one of this array's own elements (which would dangle once
    // the elements move): only when ARG_TYPE is a reference to TYPE.
    static constexpr bool kArgMayAlias =
        std::is_reference<ARG_TYPE>::value && std::is_copy_constructible<TYPE>::value &&
        std::is_same<typename std::remove_cv<typename std::remove_reference<ARG_TYPE>::type>::type, TYPE>::value;
    BOOL IsOwnElement(const TYPE& e) const
    {
        const TYPE* p = std::addressof(e);
        return m_pData != NULL && !std::less<const TYPE*>()(p, m_pData) && std::less<const TYPE*>()(p, m_pData + m_nSize);
    }
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reserve(INT_PTR nNewSize)
{
    if (m_pData == NULL)
    {
        INT_PTR nAllocSize = nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
        m_pData = static_cast<TYPE*>(AfxCollAlloc((UINT_PTR)nAllocSize, sizeof(TYPE)));
        m_nMaxSize = nAllocSize;
        return;
    }
    if (nNewSize <= m_nMaxSize)
        return;
    INT_PTR nGrowBy = m_nGrowBy;
    if (nGrowBy == 0)
    {
        // Grow by about an eighth, never by less than 4 or more than 1024 elements.
        nGrowBy = m_nSize / 8;
        nGrowBy = nGrowBy < 4 ? 4 : (nGrowBy > 1024 ? 1024 : nGrowBy);
    }
    INT_PTR nNewMax = nNewSize < m_nMaxSize + nGrowBy ? m_nMaxSize + nGrowBy : nNewSize;
    if (nNewMax < m_nMaxSize) // overflow
        AfxCollThrowInvalidArg();
    TYPE* pNewData = static_cast<TYPE*>(AfxCollAlloc((UINT_PTR)nNewMax, sizeof(TYPE)));
    AfxColl::Relocate(pNewData, m_pData, m_nSize);
    AfxCollFree(m_pData);
    m_pData = pNewData;
    m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0)
        AfxCollThrowInvalidArg();
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;

    if (nNewSize == 0)
    {
        AfxColl::Destroy(m_pData, m_nSize);
        AfxCollFree(m_pData);
        m_pData = NULL;
        m_nSize = m_nMaxSize = 0;
    }
    else if (nNewSize > m_nSize)
    {
        Reserve(nNewSize);
        AfxColl::Construct(m_pData + m_nSize, nNewSize - m_nSize);
        m_nSize = nNewSize;
    }
    else
    {
        AfxColl::Destroy(m_pData + nNewSize, m_nSize - nNewSize);
        m_nSize = nNewSize;
    }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    if (m_nSize == m_nMaxSize)
        return;
    TYPE* pNewData = NULL;
    if (m_nSize != 0)
    {
        pNewData = static_cast<TYPE*>(AfxCollAlloc((UINT_PTR)m_nSize, sizeof(TYPE)));
        AfxColl::Relocate(pNewData, m_pData, m_nSize);
    }
    AfxCollFree(m_pData);
    m_pData = pNewData;
    m_nMaxSize = m_nSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0)
        AfxCollThrowInvalidArg();
    if (nIndex >= m_nSize)
    {
        if constexpr (kArgMayAlias)
        {
            if (nIndex >= m_nMaxSize && IsOwnElement(newElement))
            {
                TYPE copy(newElement);
                SetSize(nIndex + 1, -1);
                m_pData[nIndex] = copy;
                return;
            }
        }
        SetSize(nIndex + 1, -1);
    }
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
    INT_PTR nOldSize = m_nSize;
    INT_PTR nSrcSize = src.m_nSize; // read first: src may be this array
    SetSize(m_nSize + nSrcSize, -1);
    CopyElements<TYPE>(m_pData + nOldSize, src.m_pData, nSrcSize);
    return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
    if (this == &src)
        return;
    SetSize(src.m_nSize, -1);
    CopyElements<TYPE>(m_pData, src.m_pData, src.m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount)
{
    if (nIndex < 0 || nCount < 0)
        AfxCollThrowInvalidArg();
    if (nCount == 0)
        return;
    if constexpr (kArgMayAlias)
    {
        if (IsOwnElement(newElement))
        {
            // The element moves (or its storage goes away) while we make room: insert a copy.
            TYPE copy(newElement);
            InsertAt(nIndex, copy, nCount);
            return;
        }
    }

    if (nIndex >= m_nSize)
    {
        // Past the end: the array grows to hold the new elements, the gap is value-initialised.
        SetSize(nIndex + nCount, -1);
    }
    else
    {
        INT_PTR nOldSize = m_nSize;
        if (nOldSize + nCount < nOldSize)
            AfxCollThrowInvalidArg();
        Reserve(nOldSize + nCount);
        AfxColl::Relocate(m_pData + nIndex + nCount, m_pData + nIndex, nOldSize - nIndex);
        try
        {
            AfxColl::Construct(m_pData + nIndex, nCount);
        }
        catch (...)
        {
            AfxColl::Relocate(m_pData + nIndex, m_pData + nIndex + nCount, nOldSize - nIndex);
            throw;
        }
        m_nSize = nOldSize + nCount;
    }
    for (INT_PTR i = nIndex; i < nIndex + nCount; i++)
        m_pData[i] = newElement;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
{
    if (pNewArray == NULL || nStartIndex < 0)
        AfxCollThrowInvalidArg();
    if (pNewArray->GetSize() == 0)
        return;
    if (pNewArray == this)
    {
        CArray copy;
        copy.Copy(*this);
        InsertAt(nStartIndex, &copy);
        return;
    }
    InsertAt(nStartIndex, pNewArray->GetAt(0), pNewArray->GetSize());
    for (INT_PTR i = 1; i < pNewArray->GetSize(); i++)
        m_pData[nStartIndex + i] = pNewArray->m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    INT_PTR nUpperBound = nIndex + nCount;
    if (nIndex < 0 || nCount < 0 || nUpperBound > m_nSize || nUpperBound < nIndex)
        AfxCollThrowInvalidArg();
    if (nCount == 0)
        return;
    AfxColl::Destroy(m_pData + nIndex, nCount);
    AfxColl::Relocate(m_pData + nIndex, m_pData + nUpperBound, m_nSize - nUpperBound);
    m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (AfxCollIsStoring(ar))
    {
        AfxCollWriteCount(ar, (DWORD_PTR)m_nSize);
        SerializeElements<TYPE>(ar, m_pData, m_nSize);
        return;
    }

    // Read into an array of its own, which replaces this one only when it was read whole. It grows
    // as the elements arrive, so a count larger than the data holds ends at the data's end.
    const INT_PTR nNewSize = (INT_PTR)AfxCollReadCount(ar);
    CArray loaded;
    loaded.m_nGrowBy = m_nGrowBy;
    for (INT_PTR nDone = 0; nDone < nNewSize;)
    {
        INT_PTR nStep = nDone < 4096 ? 4096 : nDone;
        if (nStep > nNewSize - nDone)
            nStep = nNewSize - nDone;
        loaded.SetSize(nDone + nStep, -1);
        SerializeElements<TYPE>(ar, loaded.m_pData + nDone, nStep);
        nDone += nStep;
    }
    std::swap(m_pData, loaded.m_pData);
    std::swap(m_nSize, loaded.m_nSize);
    std::swap(m_nMaxSize, loaded.m_nMaxSize);
}

// ---------------------------------------------------------------------------------------------
// CList: a doubly linked list of TYPE; nodes come from blocks of nBlockSize nodes. A POSITION is
// a node pointer. A NULL position, or a head/tail access on an empty list, throws
// CInvalidArgException.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject
{
protected:
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;

        CNode(CNode* pPrevNode, CNode* pNextNode) : pNext(pNextNode), pPrev(pPrevNode), data() {}
    };

public:
    explicit CList(INT_PTR nBlockSize = 10)
        : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0), m_pNodeFree(NULL), m_pBlocks(NULL),
          m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
    {
    }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return NonEmpty(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_pNodeHead)->data; }
    TYPE& GetTail() { return NonEmpty(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_pNodeTail)->data; }

    TYPE RemoveHead();
    TYPE RemoveTail();

    POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(NULL, newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(NULL, newElement); }
    // Adds copies of every element of pNewList, keeping their order.
    void AddHead(CList* pNewList);
    void AddTail(CList* pNewList);

    void RemoveAll();

    POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* pNode = NodeAt(rPosition);
        rPosition = (POSITION)pNode->pNext;
        return pNode->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* pNode = NodeAt(rPosition);
        rPosition = (POSITION)pNode->pNext;
        return pNode->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* pNode = NodeAt(rPosition);
        rPosition = (POSITION)pNode->pPrev;
        return pNode->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* pNode = NodeAt(rPosition);
        rPosition = (POSITION)pNode->pPrev;
        return pNode->data;
    }

    TYPE& GetAt(POSITION position) { return NodeAt(position)->data; }
    const TYPE& GetAt(POSITION position) const { return NodeAt(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { NodeAt(pos)->data = newElement; }
    void RemoveAt(POSITION position);

    // NULL position: at the head (InsertBefore) or at the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

    // The first element equal to searchValue after startAfter (from the head when NULL), or NULL.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const;
    // The position of the zero-based nIndex-th element, or NULL when out of range.
    POSITION FindIndex(INT_PTR nIndex) const;

    void Serialize(CArchive& ar) override;

protected:
    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    INT_PTR m_nCount;
    AfxColl::CFreeSlot* m_pNodeFree;
    CPlex* m_pBlocks;
    INT_PTR m_nBlockSize;

    CNode* NewNode(CNode* pPrev, CNode* pNext);
    void FreeNode(CNode* pNode);

private:
    static CNode* NodeAt(POSITION position)
    {
        if (position == NULL)
            AfxCollThrowInvalidArg();
        return reinterpret_cast<CNode*>(position);
    }
    static CNode* NonEmpty(CNode* pNode)
    {
        if (pNode == NULL)
            AfxCollThrowInvalidArg();
        return pNode;
    }
};

template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::NewNode(CNode* pPrev, CNode* pNext)
{
    if (m_pNodeFree == NULL)
    {
        CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT_PTR)m_nBlockSize, sizeof(CNode));
        // Chain the block's nodes so that they are handed out in address order.
        CNode* pNode = static_cast<CNode*>(pNewBlock->data()) + m_nBlockSize;
        for (INT_PTR i = m_nBlockSize; i-- > 0;)
        {
            --pNode;
            m_pNodeFree = ::new (static_cast<void*>(pNode)) AfxColl::CFreeSlot{m_pNodeFree};
        }
    }
    AfxColl::CFreeSlot* pSlot = m_pNodeFree;
    AfxColl::CFreeSlot* pNextFree = pSlot->pNext;
    CNode* pNode = ::new (static_cast<void*>(pSlot)) CNode(pPrev, pNext); // may throw: slot stays free
    m_pNodeFree = pNextFree;
    m_nCount++;
    return pNode;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::FreeNode(CNode* pNode)
{
    pNode->~CNode();
    m_pNodeFree = ::new (static_cast<void*>(pNode)) AfxColl::CFreeSlot{m_pNodeFree};
    m_nCount--;
    // The last node gone: give all blocks back.
    if (m_nCount == 0)
        RemoveAll();
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll()
{
    for (CNode* pNode = m_pNodeHead; pNode != NULL;)
    {
        CNode* pNext = pNode->pNext;
        pNode->~CNode();
        pNode = pNext;
    }
    m_nCount = 0;
    m_pNodeHead = m_pNodeTail = NULL;
    m_pNodeFree = NULL;
    if (m_pBlocks != NULL)
        m_pBlocks->FreeDataChain();
    m_pBlocks = NULL;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement)
{
    CNode* pOldNode = position == NULL ? m_pNodeHead : NodeAt(position);
    CNode* pNewNode = NewNode(pOldNode != NULL ? pOldNode->pPrev : NULL, pOldNode);
    try
    {
        pNewNode->data = newElement;
    }
    catch (...)
    {
        FreeNode(pNewNode);
        throw;
    }
    if (pOldNode == NULL)
    {
        m_pNodeHead = m_pNodeTail = pNewNode; // the list was empty
    }
    else
    {
        if (pOldNode->pPrev != NULL)
            pOldNode->pPrev->pNext = pNewNode;
        else
            m_pNodeHead = pNewNode;
        pOldNode->pPrev = pNewNode;
    }
    return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement)
{
    CNode* pOldNode = position == NULL ? m_pNodeTail : NodeAt(position);
    CNode* pNewNode = NewNode(pOldNode, pOldNode != NULL ? pOldNode->pNext : NULL);
    try
    {
        pNewNode->data = newElement;
    }
    catch (...)
    {
        FreeNode(pNewNode);
        throw;
    }
    if (pOldNode == NULL)
    {
        m_pNodeHead = m_pNodeTail = pNewNode;
    }
    else
    {
        if (pOldNode->pNext != NULL)
            pOldNode->pNext->pPrev = pNewNode;
        else
            m_pNodeTail = pNewNode;
        pOldNode->pNext = pNewNode;
    }
    return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList)
{
    if (pNewList == NULL)
        AfxCollThrowInvalidArg();
    // Walking a list while adding to it would never end: take a fixed number of elements.
    INT_PTR n = pNewList->m_nCount;
    POSITION pos = pNewList->GetTailPosition();
    while (n-- > 0)
        AddHead(pNewList->GetPrev(pos));
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList)
{
    if (pNewList == NULL)
        AfxCollThrowInvalidArg();
    INT_PTR n = pNewList->m_nCount;
    POSITION pos = pNewList->GetHeadPosition();
    while (n-- > 0)
        AddTail(pNewList->GetNext(pos));
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead()
{
    CNode* pOldNode = NonEmpty(m_pNodeHead);
    TYPE returnValue = pOldNode->data;
    m_pNodeHead = pOldNode->pNext;
    if (m_pNodeHead != NULL)
        m_pNodeHead->pPrev = NULL;
    else
        m_pNodeTail = NULL;
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail()
{
    CNode* pOldNode = NonEmpty(m_pNodeTail);
    TYPE returnValue = pOldNode->data;
    m_pNodeTail = pOldNode->pPrev;
    if (m_pNodeTail != NULL)
        m_pNodeTail->pNext = NULL;
    else
        m_pNodeHead = NULL;
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position)
{
    CNode* pOldNode = NodeAt(position);
    if (pOldNode == m_pNodeHead)
        m_pNodeHead = pOldNode->pNext;
    else
        pOldNode->pPrev->pNext = pOldNode->pNext;
    if (pOldNode == m_pNodeTail)
        m_pNodeTail = pOldNode->pPrev;
    else
        pOldNode->pNext->pPrev = pOldNode->pPrev;
    FreeNode(pOldNode);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const
{
    CNode* pNode = startAfter == NULL ? m_pNodeHead : reinterpret_cast<CNode*>(startAfter)->pNext;
    for (; pNode != NULL; pNode = pNode->pNext)
        if (CompareElements(std::addressof(pNode->data), std::addressof(searchValue)))
            return (POSITION)pNode;
    return NULL;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return NULL;
    CNode* pNode = m_pNodeHead;
    while (nIndex-- > 0)
        pNode = pNode->pNext;
    return (POSITION)pNode;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (AfxCollIsStoring(ar))
    {
        AfxCollWriteCount(ar, (DWORD_PTR)m_nCount);
        for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext)
            SerializeElements<TYPE>(ar, std::addressof(pNode->data), 1);
    }
    else
    {
        // The elements are appended only when all of them were read.
        DWORD_PTR nNewCount = AfxCollReadCount(ar);
        CList loaded(m_nBlockSize);
        while (nNewCount-- > 0)
        {
            TYPE newData[1] = {};
            SerializeElements<TYPE>(ar, newData, 1);
            loaded.AddTail(newData[0]);
        }
        AddTail(&loaded);
    }
}

// ---------------------------------------------------------------------------------------------
// CMap: a hash table of KEY -> VALUE with nHashSize buckets (17 by default) allocated on the
// first insertion. Associations come from blocks of nBlockSize.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject
{
public:
    // One association as PLookup / PGetFirstAssoc / PGetNextAssoc expose it.
    class CPair
    {
    public:
        const KEY key;
        VALUE value;

    protected:
        explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
    };

protected:
    class CAssoc : public CPair
    {
        friend class CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>;
        CAssoc* pNext;
        UINT nHashValue; // the full hash; the bucket is nHashValue % table size

    public:
        explicit CAssoc(ARG_KEY keyval) : CPair(keyval), pNext(NULL), nHashValue(0) {}
    };

public:
    explicit CMap(INT_PTR nBlockSize = 10)
        : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
          m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
    {
    }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
    const CPair* PLookup(ARG_KEY key) const;
    CPair* PLookup(ARG_KEY key);

    // The value of key; a new association with a value-initialised value when key is missing.
    VALUE& operator[](ARG_KEY key);
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    // Iteration: bucket 0 upwards, each bucket from its front (the newest association) back.
    POSITION GetStartPosition() const { return m_nCount == 0 ? NULL : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;
    const CPair* PGetFirstAssoc() const;
    CPair* PGetFirstAssoc();
    const CPair* PGetNextAssoc(const CPair* pAssoc) const;
    CPair* PGetNextAssoc(const CPair* pAssoc);

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the number of buckets (allocated now or at the first insertion). Meant for an empty
    // map; associations already present are rehashed into the new table in iteration order.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);

    void Serialize(CArchive& ar) override;

protected:
    CAssoc** m_pHashTable;
    UINT m_nHashTableSize;
    INT_PTR m_nCount;
    AfxColl::CFreeSlot* m_pFreeList;
    CPlex* m_pBlocks;
    INT_PTR m_nBlockSize;

    CAssoc* NewAssoc(ARG_KEY key);
    void FreeAssoc(CAssoc* pAssoc);
    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHashBucket, UINT& nHashValue) const;
    // Enters the associations of a map read from an archive (taking them over when this map is
    // empty), as setting each one here would.
    void MergeLoaded(CMap& loaded);

private:
    static CAssoc** AllocTable(UINT nHashSize)
    {
        CAssoc** pTable = static_cast<CAssoc**>(AfxCollAlloc(nHashSize, sizeof(CAssoc*)));
        memset(static_cast<void*>(pTable), 0, sizeof(CAssoc*) * nHashSize);
        return pTable;
    }
    // The association after pAssoc in iteration order, or NULL.
    CAssoc* NextAssoc(const CAssoc* pAssoc) const
    {
        if (pAssoc->pNext != NULL)
            return pAssoc->pNext;
        for (UINT nBucket = pAssoc->nHashValue % m_nHashTableSize + 1; nBucket < m_nHashTableSize; nBucket++)
            if (m_pHashTable[nBucket] != NULL)
                return m_pHashTable[nBucket];
        return NULL;
    }
    CAssoc* FirstAssoc() const
    {
        if (m_pHashTable == NULL)
            return NULL;
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; nBucket++)
            if (m_pHashTable[nBucket] != NULL)
                return m_pHashTable[nBucket];
        return NULL;
    }
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow)
{
    if (nHashSize == 0)
        AfxCollThrowInvalidArg();
    if (m_nCount != 0)
    {
        CAssoc** pNewTable = AllocTable(nHashSize);
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; nBucket++)
        {
            for (CAssoc* pAssoc = m_pHashTable[nBucket]; pAssoc != NULL;)
            {
                CAssoc* pNext = pAssoc->pNext;
                UINT nNewBucket = pAssoc->nHashValue % nHashSize;
                pAssoc->pNext = pNewTable[nNewBucket];
                pNewTable[nNewBucket] = pAssoc;
                pAssoc = pNext;
            }
        }
        AfxCollFree(m_pHashTable);
        m_pHashTable = pNewTable;
        m_nHashTableSize = nHashSize;
        return;
    }
    AfxCollFree(m_pHashTable);
    m_pHashTable = NULL;
    if (bAllocNow)
        m_pHashTable = AllocTable(nHashSize);
    m_nHashTableSize = nHashSize;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll()
{
    if (m_pHashTable != NULL)
    {
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; nBucket++)
        {
            for (CAssoc* pAssoc = m_pHashTable[nBucket]; pAssoc != NULL;)
            {
                CAssoc* pNext = pAssoc->pNext;
                pAssoc->~CAssoc();
                pAssoc = pNext;
            }
        }
        AfxCollFree(m_pHashTable);
        m_pHashTable = NULL;
    }
    m_nCount = 0;
    m_pFreeList = NULL;
    if (m_pBlocks != NULL)
        m_pBlocks->FreeDataChain();
    m_pBlocks = NULL;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::NewAssoc(ARG_KEY key)
{
    if (m_pFreeList == NULL)
    {
        CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT_PTR)m_nBlockSize, sizeof(CAssoc));
        CAssoc* pAssoc = static_cast<CAssoc*>(pNewBlock->data()) + m_nBlockSize;
        for (INT_PTR i = m_nBlockSize; i-- > 0;)
        {
            --pAssoc;
            m_pFreeList = ::new (static_cast<void*>(pAssoc)) AfxColl::CFreeSlot{m_pFreeList};
        }
    }
    AfxColl::CFreeSlot* pSlot = m_pFreeList;
    AfxColl::CFreeSlot* pNextFree = pSlot->pNext;
    CAssoc* pAssoc = ::new (static_cast<void*>(pSlot)) CAssoc(key); // may throw: slot stays free
    m_pFreeList = pNextFree;
    m_nCount++;
    return pAssoc;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FreeAssoc(CAssoc* pAssoc)
{
    pAssoc->~CAssoc();
    m_pFreeList = ::new (static_cast<void*>(pAssoc)) AfxColl::CFreeSlot{m_pFreeList};
    m_nCount--;
    // The last association gone: give the table and the blocks back (the table size stays).
    if (m_nCount == 0)
        RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc*
CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetAssocAt(ARG_KEY key, UINT& nHashBucket, UINT& nHashValue) const
{
    nHashValue = HashKey<ARG_KEY>(key);
    nHashBucket = nHashValue % m_nHashTableSize;
    if (m_pHashTable == NULL)
        return NULL;
    for (CAssoc* pAssoc = m_pHashTable[nHashBucket]; pAssoc != NULL; pAssoc = pAssoc->pNext)
        if (pAssoc->nHashValue == nHashValue && CompareElements(std::addressof(pAssoc->key), std::addressof(key)))
            return pAssoc;
    return NULL;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const
{
    UINT nHashBucket, nHashValue;
    CAssoc* pAssoc = GetAssocAt(key, nHashBucket, nHashValue);
    if (pAssoc == NULL)
        return FALSE;
    rValue = pAssoc->value;
    return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
const typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CPair* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::PLookup(ARG_KEY key) const
{
    UINT nHashBucket, nHashValue;
    return GetAssocAt(key, nHashBucket, nHashValue);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CPair* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::PLookup(ARG_KEY key)
{
    UINT nHashBucket, nHashValue;
    return GetAssocAt(key, nHashBucket, nHashValue);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key)
{
    UINT nHashBucket, nHashValue;
    CAssoc* pAssoc = GetAssocAt(key, nHashBucket, nHashValue);
    if (pAssoc == NULL)
    {
        if (m_pHashTable == NULL)
            InitHashTable(m_nHashTableSize);
        pAssoc = NewAssoc(key);
        pAssoc->nHashValue = nHashValue;
        pAssoc->pNext = m_pHashTable[nHashBucket];
        m_pHashTable[nHashBucket] = pAssoc;
    }
    return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key)
{
    if (m_pHashTable == NULL)
        return FALSE;
    UINT nHashValue = HashKey<ARG_KEY>(key);
    CAssoc** ppAssocPrev = &m_pHashTable[nHashValue % m_nHashTableSize];
    for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext)
    {
        if (pAssoc->nHashValue == nHashValue && CompareElements(std::addressof(pAssoc->key), std::addressof(key)))
        {
            *ppAssocPrev = pAssoc->pNext;
            FreeAssoc(pAssoc);
            return TRUE;
        }
        ppAssocPrev = &pAssoc->pNext;
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
{
    CAssoc* pAssocRet = reinterpret_cast<CAssoc*>(rNextPosition);
    if (pAssocRet == reinterpret_cast<CAssoc*>(BEFORE_START_POSITION))
        pAssocRet = FirstAssoc();
    if (pAssocRet == NULL)
        AfxCollThrowInvalidArg();
    rNextPosition = (POSITION)NextAssoc(pAssocRet);
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
const typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CPair* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::PGetFirstAssoc() const
{
    return FirstAssoc();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CPair* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::PGetFirstAssoc()
{
    return FirstAssoc();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
const typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CPair*
CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::PGetNextAssoc(const CPair* pPair) const
{
    if (pPair == NULL)
        AfxCollThrowInvalidArg();
    return NextAssoc(static_cast<const CAssoc*>(pPair));
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CPair* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::PGetNextAssoc(const CPair* pPair)
{
    if (pPair == NULL)
        AfxCollThrowInvalidArg();
    return NextAssoc(static_cast<const CAssoc*>(pPair));
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::MergeLoaded(CMap& loaded)
{
    if (m_nCount == 0 && m_nHashTableSize == loaded.m_nHashTableSize)
    {
        std::swap(m_pHashTable, loaded.m_pHashTable);
        std::swap(m_nCount, loaded.m_nCount);
        std::swap(m_pFreeList, loaded.m_pFreeList);
        std::swap(m_pBlocks, loaded.m_pBlocks);
        std::swap(m_nBlockSize, loaded.m_nBlockSize);
        return;
    }
    for (CAssoc* pAssoc = loaded.FirstAssoc(); pAssoc != NULL; pAssoc = loaded.NextAssoc(pAssoc))
        SetAt(pAssoc->key, pAssoc->value);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (AfxCollIsStoring(ar))
    {
        AfxCollWriteCount(ar, (DWORD_PTR)m_nCount);
        for (CAssoc* pAssoc = FirstAssoc(); pAssoc != NULL; pAssoc = NextAssoc(pAssoc))
        {
            SerializeElements<KEY>(ar, const_cast<KEY*>(std::addressof(pAssoc->key)), 1);
            SerializeElements<VALUE>(ar, std::addressof(pAssoc->value), 1);
        }
    }
    else
    {
        // The associations are entered only when all of them were read.
        DWORD_PTR nNewCount = AfxCollReadCount(ar);
        CMap loaded(m_nBlockSize);
        loaded.InitHashTable(m_nHashTableSize, FALSE);
        while (nNewCount-- > 0)
        {
            KEY newKey[1] = {};
            VALUE newValue[1] = {};
            SerializeElements<KEY>(ar, newKey, 1);
            SerializeElements<VALUE>(ar, newValue, 1);
            loaded.SetAt(newKey[0], newValue[0]);
        }
        MergeLoaded(loaded);
    }
}
