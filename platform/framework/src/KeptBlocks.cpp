// KeptBlocks.cpp: the large blocks kept for reuse. A crowded calendar makes its lists of a day anew on
// every populate, at much the same sizes each time. The heap hands blocks this large (or the pages of
// large free stretches) back to the system and takes new pages for the next, each page faulting when it
// is first written: at a million events some thirty megabytes of faults a frame. Blocks freed are kept
// instead, up to a bound, and the ones kept longest go first when a new one needs the room, so that
// blocks nobody asks for again never crowd out the ones in use.
#include "KeptBlocks.h"

#include <malloc.h>
#include <windows.h>

namespace
{
const size_t kKeepAtMost = 16 * 1024 * 1024;    // a larger block is not kept
const size_t kKeepInAll = 64 * 1024 * 1024;
const int kKeepBlocks = 64;

// Kept oldest first. Zero-initialised, so usable from the first allocation on.
struct CKeptBlocks
{
    SRWLOCK lock;
    void* apBlock[kKeepBlocks];
    size_t anSize[kKeepBlocks];
    int nCount;
    size_t nInAll;
};
CKeptBlocks g_kept;

// Takes entry i out, the later ones moving up. Called with the lock held.
void RemoveAt(int i)
{
    g_kept.nInAll -= g_kept.anSize[i];
    g_kept.nCount--;
    for (; i < g_kept.nCount; i++)
    {
        g_kept.apBlock[i] = g_kept.apBlock[i + 1];
        g_kept.anSize[i] = g_kept.anSize[i + 1];
    }
}
} // namespace

void* AfxKeptBlocks::Take(size_t nBytes)
{
    if (nBytes < kKeepFrom || nBytes > kKeepAtMost)
        return NULL;
    void* p = NULL;
    ::AcquireSRWLockExclusive(&g_kept.lock);
    int nBest = -1;
    for (int i = 0; i < g_kept.nCount; i++)
    {
        if (g_kept.anSize[i] >= nBytes && g_kept.anSize[i] - nBytes <= nBytes / 2 &&
            (nBest < 0 || g_kept.anSize[i] < g_kept.anSize[nBest]))
            nBest = i;
    }
    if (nBest >= 0)
    {
        p = g_kept.apBlock[nBest];
        RemoveAt(nBest);
    }
    ::ReleaseSRWLockExclusive(&g_kept.lock);
    return p;
}

bool AfxKeptBlocks::Keep(void* p, size_t nBytes)
{
    if (!p || nBytes < kKeepFrom || nBytes > kKeepAtMost)
        return false;
    void* apGone[kKeepBlocks];
    int nGone = 0;
    ::AcquireSRWLockExclusive(&g_kept.lock);
    while (g_kept.nCount == kKeepBlocks || g_kept.nInAll + nBytes > kKeepInAll)
    {
        apGone[nGone++] = g_kept.apBlock[0];
        RemoveAt(0);
    }
    g_kept.apBlock[g_kept.nCount] = p;
    g_kept.anSize[g_kept.nCount] = nBytes;
    g_kept.nCount++;
    g_kept.nInAll += nBytes;
    ::ReleaseSRWLockExclusive(&g_kept.lock);
    // Freed outside the lock: the heap may take its time over them.
    for (int i = 0; i < nGone; i++)
        free(apGone[i]);
    return true;
}
