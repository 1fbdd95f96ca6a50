// Per-process and per-thread storage of untracked objects.
#include <framework/Object.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts live CCounterState objects in the whole process. Several threads change it, hence the
// interlocked calls, and each test compares it with a value read at its own start, so an earlier
// test's leftovers cannot upset it.
LONG g_nLiveCounters = 0;

class CCounterState : public CNoTrackObject
{
public:
    // Counting in both constructor and destructor lets a test see an object that was never made,
    // made twice, leaked or destroyed twice.
    CCounterState() { InterlockedIncrement(&g_nLiveCounters); }
    virtual ~CCounterState() { InterlockedDecrement(&g_nLiveCounters); }
    int m_nValue;          // left uninitialised on purpose: the store's memory is zero-filled
    // The initialiser runs inside the constructor, so the field names the thread that built the
    // object, which need not be the one that reads it later.
    DWORD m_dwCreatorThread = ::GetCurrentThreadId();
};
} // namespace

TEST(ProcessLocal, CreatedOnFirstUseAndSharedByAllThreads)
{
    // The store lives in an inner block so that its destructor has run before the last check of
    // the count.
    LONG nBefore = g_nLiveCounters;
    {
        CProcessLocal<CCounterState> store;
        EXPECT_EQ(nullptr, store.GetDataNA());
        // Neither the store's constructor nor GetDataNA makes an object; that is left to GetData.
        EXPECT_EQ(nBefore, g_nLiveCounters);

        CCounterState* pMain = store.GetData();
        ASSERT_NE(nullptr, pMain);
        EXPECT_EQ(0, pMain->m_nValue);
        EXPECT_EQ(pMain, store.GetDataNA());
        EXPECT_EQ(pMain, (CCounterState*)store);
        store->m_nValue = 41;

        CCounterState* rgSeen[4] = {};
        std::thread threads[4];
        // The index is captured by value because the loop goes on changing it; each thread writes
        // only its own slot, so the array needs no lock.
        for (int i = 0; i < 4; ++i)
            threads[i] = std::thread([&store, &rgSeen, i] { rgSeen[i] = store.GetData(); });
        for (std::thread& t : threads)
            t.join();
        for (CCounterState* p : rgSeen)
            EXPECT_EQ(pMain, p);
        EXPECT_EQ(41, store->m_nValue);
        // Five threads asked, the main one and four others, yet the count rose by one.
        EXPECT_EQ(nBefore + 1, g_nLiveCounters);
    }
    EXPECT_EQ(nBefore, g_nLiveCounters);  // the store deletes its object
}

TEST(ThreadLocal, EachThreadGetsItsOwnObjectFreedWhenTheThreadEnds)
{
    LONG nBefore = g_nLiveCounters;
    {
        CThreadLocal<CCounterState> store;
        EXPECT_EQ(nullptr, store.GetDataNA());
        CCounterState* pMain = store.GetData();
        ASSERT_NE(nullptr, pMain);
        EXPECT_EQ(pMain, store.GetData());
        EXPECT_EQ(0, pMain->m_nValue);
        pMain->m_nValue = 5;

        CCounterState* pOther = NULL;
        int nOtherValueAtStart = -1;
        DWORD dwOtherCreator = 0;
        DWORD dwOtherThread = 0;
        std::thread t([&] {
            dwOtherThread = ::GetCurrentThreadId();
            // The main thread already has its object here, so the null answer shows that GetDataNA
            // looks at the calling thread alone.
            EXPECT_EQ(nullptr, store.GetDataNA());
            pOther = store.GetData();
            // The values are copied out while the thread runs, because its object is gone once the
            // thread has been joined.
            nOtherValueAtStart = pOther->m_nValue;
            dwOtherCreator = pOther->m_dwCreatorThread;
            EXPECT_EQ(pOther, store.GetDataNA());
        });
        t.join();

        // Only the addresses are compared, since pOther no longer points to a live object.
        EXPECT_NE(pMain, pOther);
        EXPECT_EQ(0, nOtherValueAtStart);
        EXPECT_EQ(dwOtherThread, dwOtherCreator);
        EXPECT_EQ(5, store->m_nValue);
        EXPECT_EQ(::GetCurrentThreadId(), store->m_dwCreatorThread);
        // The other thread's object went with its thread; only ours is left.
        EXPECT_EQ(nBefore + 1, g_nLiveCounters);

    }
    EXPECT_EQ(nBefore, g_nLiveCounters);
}

TEST(ThreadLocal, DestroyingTheStoreFreesObjectsOfRunningThreads)
{
    LONG nBefore = g_nLiveCounters;
    // Made with new so that the test can choose the moment of its end, while the waiter still
    // runs.
    CThreadLocal<CCounterState>* pStore = new CThreadLocal<CCounterState>;
    pStore->GetData();
    // Manual-reset events, both unsignalled at first: one holds the waiter alive, the other
    // reports that its object exists.
    HANDLE hRelease = ::CreateEvent(NULL, TRUE, FALSE, NULL);
    HANDLE hReady = ::CreateEvent(NULL, TRUE, FALSE, NULL);
    std::thread waiter([&] {
        pStore->GetData();
        ::SetEvent(hReady);
        ::WaitForSingleObject(hRelease, INFINITE);
    });
    ::WaitForSingleObject(hReady, INFINITE);
    EXPECT_EQ(nBefore + 2, g_nLiveCounters);
    delete pStore;
    // Both objects are gone, the waiter's too, though that thread is still blocked on hRelease.
    EXPECT_EQ(nBefore, g_nLiveCounters);
    // The thread ends after its store is gone; nothing may be freed twice.
    ::SetEvent(hRelease);
    waiter.join();
    ::CloseHandle(hRelease);
    ::CloseHandle(hReady);
    // A second destruction at thread exit would bring the count below nBefore.
    EXPECT_EQ(nBefore, g_nLiveCounters);
}

TEST(ThreadLocal, SeparateStoresHoldSeparateObjects)
{
    CThreadLocal<CCounterState> first;
    CThreadLocal<CCounterState> second;
    // Same type and same thread, so only the store itself can tell the two objects apart.
    EXPECT_NE(first.GetData(), second.GetData());
    first->m_nValue = 1;
    second->m_nValue = 2;
    EXPECT_EQ(1, first->m_nValue);
    EXPECT_EQ(2, second->m_nValue);
}
