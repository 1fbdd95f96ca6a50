// CollPlex.cpp: the out-of-line parts of the collection templates: block allocation, raw element
// storage, the exception helper and the bridge to CArchive (kept here so that the collection
// headers need no Archive.h).
#include <framework/CollTempl.h>

#include <framework/Archive.h>
#include <framework/Exceptions.h>

#include "ArchiveElements.h"

#include <malloc.h>
#include <stdint.h>
#include <windows.h>

void AFXAPI AfxCollThrowInvalidArg()
{
    AfxThrowInvalidArgException();
    abort(); // not reached: the call above always throws
}

namespace
{
// Large arrays are freed and made again at much the same sizes over and over (a crowded calendar's
// lists of a day, made anew on every populate). The heap hands blocks this large back to the system
// and takes new pages for the next, each page faulting when first written: a few of the blocks freed
// are kept instead, for the next request they can hold without wasting more than half of themselves.
const size_t kKeepFrom = 256 * 1024;
const size_t kKeepInAll = 32 * 1024 * 1024;
const int kKeepBlocks = 16;

struct CKeptBlocks
{
    SRWLOCK lock = SRWLOCK_INIT;
    void* apBlock[kKeepBlocks] = {};
    size_t anSize[kKeepBlocks] = {};
    int nCount = 0;
    size_t nInAll = 0;
};

CKeptBlocks& KeptBlocks()
{
    static CKeptBlocks s_kept;
    return s_kept;
}

// A kept block of at least nBytes (and at most half as many more), or NULL.
void* TakeKeptBlock(size_t nBytes)
{
    CKeptBlocks& kept = KeptBlocks();
    void* p = NULL;
    ::AcquireSRWLockExclusive(&kept.lock);
    int nBest = -1;
    for (int i = 0; i < kept.nCount; i++)
    {
        if (kept.anSize[i] >= nBytes && kept.anSize[i] - nBytes <= nBytes / 2 &&
            (nBest < 0 || kept.anSize[i] < kept.anSize[nBest]))
            nBest = i;
    }
    if (nBest >= 0)
    {
        p = kept.apBlock[nBest];
        kept.nInAll -= kept.anSize[nBest];
        kept.nCount--;
        kept.apBlock[nBest] = kept.apBlock[kept.nCount];
        kept.anSize[nBest] = kept.anSize[kept.nCount];
    }
    ::ReleaseSRWLockExclusive(&kept.lock);
    return p;
}

// TRUE when the block is kept (it is then not to be freed).
bool KeepBlock(void* p, size_t nBytes)
{
    CKeptBlocks& kept = KeptBlocks();
    bool bKept = false;
    ::AcquireSRWLockExclusive(&kept.lock);
    if (kept.nCount < kKeepBlocks && kept.nInAll + nBytes <= kKeepInAll)
    {
        kept.apBlock[kept.nCount] = p;
        kept.anSize[kept.nCount] = nBytes;
        kept.nCount++;
        kept.nInAll += nBytes;
        bKept = true;
    }
    ::ReleaseSRWLockExclusive(&kept.lock);
    return bKept;
}
} // namespace

void* AFXAPI AfxCollAlloc(UINT_PTR nCount, UINT_PTR cbElement)
{
    if (cbElement != 0 && nCount > (UINT_PTR)PTRDIFF_MAX / cbElement)
        AfxThrowMemoryException();
    const size_t nBytes = (size_t)(nCount * cbElement);
    if (nBytes >= kKeepFrom)
    {
        if (void* pKept = TakeKeptBlock(nBytes))
            return pKept;
    }
    void* p = ::operator new(nBytes, std::nothrow);
    if (p == NULL && nBytes != 0)
        AfxThrowMemoryException();
    return p;
}

void AFXAPI AfxCollFree(void* p)
{
    if (!p)
        return;
    // The heap's own measure of the block: at least what was asked for.
    const size_t nBytes = _msize(p);
    if (nBytes >= kKeepFrom && nBytes != (size_t)-1 && KeepBlock(p, nBytes))
        return;
    ::operator delete(p);
}

CPlex* PASCAL CPlex::Create(CPlex*& pHead, UINT_PTR nMax, UINT_PTR cbElement)
{
    if (nMax == 0 || cbElement == 0 || nMax > ((UINT_PTR)PTRDIFF_MAX - sizeof(CPlex)) / cbElement)
        AfxThrowInvalidArgException();
    void* p = ::operator new(sizeof(CPlex) + nMax * cbElement, std::nothrow);
    if (p == NULL)
        AfxThrowMemoryException();
    CPlex* pBlock = ::new (p) CPlex;
    pBlock->pNext = pHead;
    pHead = pBlock;
    return pBlock;
}

void CPlex::FreeDataChain()
{
    CPlex* pBlock = this;
    while (pBlock != NULL)
    {
        CPlex* pNext = pBlock->pNext;
        ::operator delete(static_cast<void*>(pBlock));
        pBlock = pNext;
    }
}

BOOL AFXAPI AfxCollIsStoring(CArchive& ar)
{
    return ar.IsStoring();
}

void AFXAPI AfxCollWriteCount(CArchive& ar, DWORD_PTR dwCount)
{
    ar.WriteCount(dwCount);
}

DWORD_PTR AFXAPI AfxCollReadCount(CArchive& ar)
{
    const DWORD_PTR nCount = ar.ReadCount();
    ar.EnsureBytesLeft(nCount);
    return nCount;
}

void AFXAPI AfxCollWriteBytes(CArchive& ar, const void* p, UINT_PTR cb)
{
    const BYTE* pb = static_cast<const BYTE*>(p);
    while (cb > 0)
    {
        UINT nChunk = cb > 0x40000000 ? 0x40000000u : (UINT)cb;
        ar.Write(pb, nChunk);
        pb += nChunk;
        cb -= nChunk;
    }
}

void AFXAPI AfxCollReadBytes(CArchive& ar, void* p, UINT_PTR cb)
{
    BYTE* pb = static_cast<BYTE*>(p);
    while (cb > 0)
    {
        UINT nChunk = cb > 0x40000000 ? 0x40000000u : (UINT)cb;
        if (ar.Read(pb, nChunk) != nChunk)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        pb += nChunk;
        cb -= nChunk;
    }
}

template <>
void AFXAPI SerializeElements<CString>(CArchive& ar, CString* pElements, INT_PTR nCount)
{
    AfxSerializeElementsThroughArchive(ar, pElements, nCount);
}

template <>
void AFXAPI SerializeElements<CStringA>(CArchive& ar, CStringA* pElements, INT_PTR nCount)
{
    AfxSerializeElementsThroughArchive(ar, pElements, nCount);
}
