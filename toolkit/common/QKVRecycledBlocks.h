// A few freed blocks of one size kept per thread, for objects that are made and dropped by the
// thousand one after the other (the sections of a property exchange while a file is read, the event
// copies of every day shown): taking a kept block spares a trip to the heap, which is slow where the
// heap is emulated.
//
// A class uses it through its own operator new and delete; blocks of any other size than its own (a
// derived class) go to the heap as usual. Blocks still kept when a thread ends stay with the process.
//
// The blocks of a thread are found through a Windows thread-local slot of their own rather than a
// thread_local variable: this compiler's thread_local goes through an emulation that takes a lock on
// every access, which showed in the profile of every day shown.
#pragma once

#include <windows.h>

#include <cstddef>
#include <new>

template <class TOwner, int nKeep = 16>
class CQKVRecycledBlocks
{
public:
    static void* Allocate(size_t nSize)
    {
        CKept& kept = GetKept();
        if (nSize == sizeof(TOwner) && kept.pFirst)
        {
            CSlot* pSlot = kept.pFirst;
            kept.pFirst = pSlot->pNext;
            kept.nCount--;
            return pSlot;
        }
        return ::operator new(nSize);
    }

    static void Free(void* p, size_t nSize)
    {
        if (!p)
            return;
        CKept& kept = GetKept();
        if (nSize == sizeof(TOwner) && kept.nCount < nKeep)
        {
            static_assert(sizeof(TOwner) >= sizeof(CSlot), "a kept block holds the link to the next");
            CSlot* pSlot = static_cast<CSlot*>(p);
            pSlot->pNext = kept.pFirst;
            kept.pFirst = pSlot;
            kept.nCount++;
            return;
        }
        ::operator delete(p);
    }

private:
    struct CSlot
    {
        CSlot* pNext;
    };
    struct CKept
    {
        CSlot* pFirst;
        int nCount;
    };
    // This thread's kept blocks, made on its first use.
    static CKept& GetKept()
    {
        static const DWORD s_dwSlot = TlsAlloc();
        // A process out of slots keeps nothing: every block goes to the heap and back.
        static CKept s_none = {nullptr, nKeep};
        if (s_dwSlot == TLS_OUT_OF_INDEXES)
            return s_none;
        // The slot's read clears the thread's last error, which a caller may be about to read.
        const DWORD dwLastError = GetLastError();
        CKept* pKept = static_cast<CKept*>(TlsGetValue(s_dwSlot));
        if (!pKept)
        {
            pKept = new CKept{nullptr, 0};
            TlsSetValue(s_dwSlot, pKept);
        }
        SetLastError(dwLastError);
        return *pKept;
    }
};
