// The largest single request to operator new since the last reset. Tests use it to show that a reader
// refuses a size taken from damaged input before it reserves anything for it. A test may also have one
// request fail as if the heap were out of memory, to see what the code under it answers then.
//
// Exactly one source file of a test program defines DM_ALLOC_WATCH_DEFINE before including this: that
// file replaces the global operator new and delete (on malloc and free, as the run-time's own do).
#pragma once

#include <atomic>
#include <cstddef>

namespace allocwatch
{
inline std::atomic<size_t>& LargestRequest()
{
    static std::atomic<size_t> s_nLargest{0};
    return s_nLargest;
}

inline void Reset()
{
    LargestRequest() = 0;
}

inline size_t Largest()
{
    return LargestRequest().load();
}

inline void Note(size_t nSize)
{
    size_t nLargest = LargestRequest().load();
    while (nSize > nLargest && !LargestRequest().compare_exchange_weak(nLargest, nSize))
    {
    }
}

// Requests still to go before the one that fails; -1: none fails.
inline std::atomic<long>& RequestsBeforeRefusal()
{
    static std::atomic<long> s_nLeft{-1};
    return s_nLeft;
}

// The request after the next nRequests fails once (0: the very next one).
inline void RefuseRequest(long nRequests)
{
    RequestsBeforeRefusal() = nRequests;
}

// Whether the refusal is still to come (cleared by this call).
inline bool CancelRefusal()
{
    return RequestsBeforeRefusal().exchange(-1) >= 0;
}

// Counts a request down; true for the one that is to fail.
inline bool TakeRefusal()
{
    long nLeft = RequestsBeforeRefusal().load();
    while (nLeft >= 0 && !RequestsBeforeRefusal().compare_exchange_weak(nLeft, nLeft - 1))
    {
    }
    return nLeft == 0;
}
} // namespace allocwatch

#ifdef DM_ALLOC_WATCH_DEFINE
#include <cstdlib>
#include <new>

// These are the global operators, so free() does match the operator new below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t nSize)
{
    allocwatch::Note(nSize);
    bool bRefused = allocwatch::TakeRefusal();
    for (;;)
    {
        if (void* p = bRefused ? nullptr : malloc(nSize ? nSize : 1))
            return p;
        bRefused = false;
        std::new_handler pfnHandler = std::get_new_handler();
        if (!pfnHandler)
            throw std::bad_alloc();
        pfnHandler();
    }
}

void* operator new[](size_t nSize)
{
    return ::operator new(nSize);
}

void* operator new(size_t nSize, const std::nothrow_t&) noexcept
{
    try
    {
        return ::operator new(nSize);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[](size_t nSize, const std::nothrow_t&) noexcept
{
    return ::operator new(nSize, std::nothrow);
}

void operator delete(void* p) noexcept
{
    free(p);
}

void operator delete[](void* p) noexcept
{
    free(p);
}

void operator delete(void* p, size_t) noexcept
{
    free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    free(p);
}
#pragma GCC diagnostic pop
#endif
