// The blocks kept per thread: a dropped block comes back to the same thread only, blocks of another
// size are not kept, and taking or giving one leaves the thread's last error as it was.
#include "common/QKVRecycledBlocks.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct CSample
{
    char ach[48];
};
typedef CQKVRecycledBlocks<CSample, 4> CSampleBlocks;
} // namespace

TEST(RecycledBlocks, ADroppedBlockIsTakenAgainByItsThreadOnly)
{
    void* p = CSampleBlocks::Allocate(sizeof(CSample));
    CSampleBlocks::Free(p, sizeof(CSample));

    // Another thread has none kept: it gets a block of its own, and keeps what it drops to itself.
    void* pOther = NULL;
    void* pOtherAgain = NULL;
    std::thread([&] {
        pOther = CSampleBlocks::Allocate(sizeof(CSample));
        CSampleBlocks::Free(pOther, sizeof(CSample));
        pOtherAgain = CSampleBlocks::Allocate(sizeof(CSample));
    }).join();
    EXPECT_NE(p, pOther);
    EXPECT_EQ(pOther, pOtherAgain);
    ::operator delete(pOtherAgain);

    void* pAgain = CSampleBlocks::Allocate(sizeof(CSample));
    EXPECT_EQ(p, pAgain);
    CSampleBlocks::Free(pAgain, sizeof(CSample));

    // A block of a derived, larger class goes back to the heap: the next block of the size kept is
    // still the one kept before.
    void* pLarger = CSampleBlocks::Allocate(sizeof(CSample) + 16);
    CSampleBlocks::Free(pLarger, sizeof(CSample) + 16);
    void* pKept = CSampleBlocks::Allocate(sizeof(CSample));
    EXPECT_EQ(p, pKept);
    CSampleBlocks::Free(pKept, sizeof(CSample));
}

TEST(RecycledBlocks, TakingAndGivingKeepTheLastError)
{
    for (int i = 0; i < 2; i++)   // the first use of the thread's slot, then a later one
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        void* p = CSampleBlocks::Allocate(sizeof(CSample));
        EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
        SetLastError(ERROR_ACCESS_DENIED);
        CSampleBlocks::Free(p, sizeof(CSample));
        EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    }
}
