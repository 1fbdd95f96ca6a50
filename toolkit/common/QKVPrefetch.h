// Asking the memory ahead for bytes about to be read or written: a hint to the processor only, which the
// calendar's crowded passes give for objects spread over the heap, so that their fetches overlap instead
// of waiting one after another.
#pragma once

#include <cstddef>
#include <cstdint>

// Every cache line that holds some of the nBytes at p (nothing when p is NULL); bWrite when they are
// about to be written.
inline void QKVPrefetchBytes(const void* p, size_t nBytes, bool bWrite = false)
{
    if (!p)
        return;
    const uintptr_t nLine = 64;
    const uintptr_t nEnd = (uintptr_t)p + nBytes;
    for (uintptr_t nAt = (uintptr_t)p & ~(nLine - 1); nAt < nEnd; nAt += nLine)
    {
        if (bWrite)
            __builtin_prefetch((const void*)nAt, 1);
        else
            __builtin_prefetch((const void*)nAt, 0);
    }
}

// The whole object at p.
template <class T>
inline void QKVPrefetchObject(const T* p, bool bWrite = false)
{
    QKVPrefetchBytes(p, sizeof(T), bWrite);
}
