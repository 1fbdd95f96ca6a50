// A few freed blocks of one size kept per thread, for objects that are made and dropped by the
// thousand one after the other (the sections of a property exchange while a file is read, the event
// copies of every day shown): taking a kept block spares a trip to the heap, which is slow where the
// heap is emulated.
//
// A class uses it through its own operator new and delete; blocks of any other size than its own (a
// derived class) go to the heap as usual. Blocks still kept when a thread ends stay with the process.
#pragma once

#include <cstddef>
#include <new>

template <class TOwner, int nKeep = 16>
class CQKVRecycledBlocks
{
public:
    static void* Allocate(size_t nSize)
    {
        CKept& kept = s_kept;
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
        CKept& kept = s_kept;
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
    static thread_local CKept s_kept;
};

template <class TOwner, int nKeep>
thread_local typename CQKVRecycledBlocks<TOwner, nKeep>::CKept CQKVRecycledBlocks<TOwner, nKeep>::s_kept = {nullptr, 0};
