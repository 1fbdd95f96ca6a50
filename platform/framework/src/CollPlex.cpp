// CollPlex.cpp: the out-of-line parts of the collection templates: block allocation, raw element
// storage, the exception helper and the bridge to CArchive (kept here so that the collection
// headers need no Archive.h).
#include <framework/CollTempl.h>

#include <framework/Archive.h>
#include <framework/Exceptions.h>

#include "ArchiveElements.h"
#include "KeptBlocks.h"

#include <malloc.h>
#include <stdint.h>
#include <windows.h>

void AFXAPI AfxCollThrowInvalidArg()
{
    AfxThrowInvalidArgException();
    abort(); // not reached: the call above always throws
}

void* AFXAPI AfxCollAlloc(UINT_PTR nCount, UINT_PTR cbElement)
{
    if (cbElement != 0 && nCount > (UINT_PTR)PTRDIFF_MAX / cbElement)
        AfxThrowMemoryException();
    const size_t nBytes = (size_t)(nCount * cbElement);
    // A large array may get a block kept from an earlier one (the program's operator new).
    void* p = ::operator new(nBytes, std::nothrow);
    if (p == NULL && nBytes != 0)
        AfxThrowMemoryException();
    return p;
}

void AFXAPI AfxCollFree(void* p)
{
    if (!p)
        return;
    // A large array's block is kept for the next of about its size (its size the heap's own measure:
    // at least what was asked for).
    const size_t nBytes = _msize(p);
    if (nBytes != (size_t)-1 && AfxKeptBlocks::Keep(p, nBytes))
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
