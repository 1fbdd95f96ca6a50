// The C allocator is wrapped at link time (-Wl,--wrap=malloc and friends), and operator new goes
// through it, so every request of the program and of the libraries linked into it passes here.
#include "FuzzAlloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" void* __real_malloc(size_t nSize);
extern "C" void* __real_calloc(size_t nCount, size_t nSize);
extern "C" void* __real_realloc(void* p, size_t nSize);

namespace
{
std::atomic<size_t> g_nOversize{0};
std::atomic<size_t> g_nLargest{0};

bool Refuse(size_t nSize)
{
    if (nSize <= kFuzzAllocationCap)
        return false;
    g_nOversize++;
    size_t nLargest = g_nLargest.load();
    while (nSize > nLargest && !g_nLargest.compare_exchange_weak(nLargest, nSize))
    {
    }
    return true;
}
} // namespace

void FuzzResetOversize()
{
    g_nOversize = 0;
    g_nLargest = 0;
}

size_t FuzzOversizeRequests()
{
    return g_nOversize.load();
}

size_t FuzzLargestOversizeRequest()
{
    return g_nLargest.load();
}

extern "C" void* __wrap_malloc(size_t nSize)
{
    return Refuse(nSize) ? NULL : __real_malloc(nSize);
}

extern "C" void* __wrap_calloc(size_t nCount, size_t nSize)
{
    if (nSize != 0 && nCount > (size_t)-1 / nSize)
        return NULL;
    return Refuse(nCount * nSize) ? NULL : __real_calloc(nCount, nSize);
}

extern "C" void* __wrap_realloc(void* p, size_t nSize)
{
    return Refuse(nSize) ? NULL : __real_realloc(p, nSize);
}

// Every form of the program's operator new and delete, so that the framework's own (which hands out
// kept blocks without asking malloc) is never linked in beside these.
void* operator new(size_t nSize)
{
    void* p = malloc(nSize ? nSize : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new[](size_t nSize)
{
    return operator new(nSize);
}

void* operator new(size_t nSize, const std::nothrow_t&) noexcept
{
    return malloc(nSize ? nSize : 1);
}

void* operator new[](size_t nSize, const std::nothrow_t&) noexcept
{
    return malloc(nSize ? nSize : 1);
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
