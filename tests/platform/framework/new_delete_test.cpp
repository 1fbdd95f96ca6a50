// The program's operator new and delete: a large block freed with its size is kept for the next request
// of about its size, blocks kept longest give way to newer ones, and a request the heap cannot meet
// still ends as the standard says.
#include <gtest/gtest.h>

#include <malloc.h>

#include <new>
#include <vector>

namespace
{
// Sizes no other test of this program frees, so that blocks other tests left kept do not answer.
const size_t kLarge = 7300000;
const size_t kNewer = 3100000;
} // namespace

TEST(NewDelete, ALargeBlockAContainerFreesServesTheNextOfAboutItsSize)
{
    const char* pFirst = NULL;
    {
        std::vector<char> a(kLarge, 'x');
        pFirst = a.data();
    }
    // Handed back to the heap, the block would be the heap's next large block.
    void* pHeaps = malloc(kLarge);
    ASSERT_NE(nullptr, pHeaps);
    EXPECT_NE(pFirst, pHeaps);
    {
        std::vector<char> b(kLarge - 100000);
        EXPECT_EQ(pFirst, b.data());
        EXPECT_EQ(0, b.front());
        EXPECT_EQ(0, b.back());
    }
    {
        // Much smaller: it would waste most of the block.
        std::vector<char> c(kLarge / 3);
        EXPECT_NE(pFirst, c.data());
    }
    free(pHeaps);
}

TEST(NewDelete, ABlockFreedTakesTheRoomOfTheBlocksKeptLongest)
{
    {
        // More large blocks than are kept, freed one after another and never asked for again.
        std::vector<std::vector<char>> arOld;
        for (size_t i = 0; i < 80; i++)
            arOld.emplace_back(70000 + i * 64);
    }
    const char* pNewer = NULL;
    {
        std::vector<char> v(kNewer);
        pNewer = v.data();
    }
    void* pHeaps = malloc(kNewer);
    ASSERT_NE(nullptr, pHeaps);
    {
        std::vector<char> w(kNewer - 1000);
        EXPECT_EQ(pNewer, w.data());
    }
    free(pHeaps);
}

TEST(NewDelete, ARequestTheHeapCannotMeetThrowsOrAnswersNull)
{
    volatile size_t nHuge = (size_t)1 << 60;
    EXPECT_THROW(
        {
            char* p = new char[nHuge];
            delete[] p;
        },
        std::bad_alloc);
    char* pNothrow = new (std::nothrow) char[nHuge];
    EXPECT_EQ(nullptr, pNothrow);
    delete[] pNothrow;
}
