// Large blocks kept for reuse (internal to the framework library): the program's operator new and
// delete and the collections' raw storage keep a few large blocks freed for the next request of about
// their size, instead of handing them back to the heap.
#pragma once

#include <stddef.h>

namespace AfxKeptBlocks
{
// Requests and blocks smaller than this are the heap's alone.
const size_t kKeepFrom = 64 * 1024;

// A kept block of at least nBytes and at most half as many more (the smallest such), or NULL.
void* Take(size_t nBytes);
// Keeps the block of nBytes (its size in the heap), letting the blocks kept longest go to make room;
// FALSE, and the block is the caller's to free, when it is smaller than kKeepFrom or larger than a
// kept block may be.
bool Keep(void* p, size_t nBytes);
} // namespace AfxKeptBlocks
