// NewDelete.cpp: the program's operator new and delete. They are the heap's (malloc and free), but for
// large blocks: a request of some size may get a block kept from an earlier one (KeptBlocks.h), and a
// large block freed with its size (what the standard containers do) is kept for the next. A delete
// without a size frees its block: finding the size of every block freed would cost every small delete.
#include "KeptBlocks.h"

#include <malloc.h>

#include <new>

namespace
{
void* Allocate(size_t nBytes) noexcept
{
    if (nBytes >= AfxKeptBlocks::kKeepFrom)
    {
        if (void* p = AfxKeptBlocks::Take(nBytes))
            return p;
    }
    return malloc(nBytes ? nBytes : 1);
}

// As the standard asks: the new handler is called until the memory comes or there is no handler.
void* AllocateOrThrow(size_t nBytes)
{
    for (;;)
    {
        if (void* p = Allocate(nBytes))
            return p;
        std::new_handler pHandler = std::get_new_handler();
        if (!pHandler)
            throw std::bad_alloc();
        pHandler();
    }
}

void* AllocateOrNull(size_t nBytes) noexcept
{
    try
    {
        return AllocateOrThrow(nBytes);
    }
    catch (...)
    {
        return nullptr;
    }
}

void FreeSized(void* p, size_t nBytes) noexcept
{
    if (!p)
        return;
    // The block may be larger than was asked for (a kept one, or the heap's rounding).
    if (nBytes >= AfxKeptBlocks::kKeepFrom)
    {
        const size_t nBlock = _msize(p);
        if (nBlock != (size_t)-1 && AfxKeptBlocks::Keep(p, nBlock))
            return;
    }
    free(p);
}
} // namespace

void* operator new(size_t nBytes)
{
    return AllocateOrThrow(nBytes);
}

void* operator new[](size_t nBytes)
{
    return AllocateOrThrow(nBytes);
}

void* operator new(size_t nBytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(nBytes);
}

void* operator new[](size_t nBytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(nBytes);
}

void operator delete(void* p) noexcept
{
    free(p);
}

void operator delete[](void* p) noexcept
{
    free(p);
}

void operator delete(void* p, size_t nBytes) noexcept
{
    FreeSized(p, nBytes);
}

void operator delete[](void* p, size_t nBytes) noexcept
{
    FreeSized(p, nBytes);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    free(p);
}
