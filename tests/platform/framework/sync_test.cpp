// Synchronisation objects and CSingleLock across threads.
#include <framework/Sync.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(Sync, SingleLockOnCriticalSectionExcludesOtherThreads)
{
    CCriticalSection cs;
    std::string strOrder;
    HANDLE hStarted = ::CreateEvent(NULL, TRUE, FALSE, NULL);
    std::thread other;
    {
        CSingleLock lock(&cs, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        other = std::thread([&] {
            ::SetEvent(hStarted);
            CSingleLock lockOther(&cs);
            EXPECT_FALSE(lockOther.IsLocked());
            EXPECT_TRUE(lockOther.Lock());
            strOrder += "B";
        });
        ::WaitForSingleObject(hStarted, INFINITE);
        ::Sleep(50);  // give the other thread time to block on the lock
        strOrder += "A";
    }  // the lock's destructor lets the other thread in
    other.join();
    EXPECT_EQ("AB", strOrder);
    ::CloseHandle(hStarted);

    // Many threads incrementing under the lock lose no update.
    long nCounter = 0;
    std::thread workers[4];
    for (std::thread& t : workers)
        t = std::thread([&] {
            for (int i = 0; i < 20000; ++i)
            {
                CSingleLock lock(&cs, TRUE);
                long n = nCounter;
                nCounter = n + 1;
            }
        });
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(80000, nCounter);
}

TEST(Sync, SingleLockUnlockAndReuse)
{
    CCriticalSection cs;
    CSingleLock lock(&cs);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock());  // unlocking an unlocked lock is harmless

    // Now free: another thread can take the section at once.
    BOOL bEntered = FALSE;
    std::thread t([&] {
        bEntered = ::TryEnterCriticalSection(&cs.m_sect);
        if (bEntered)
            ::LeaveCriticalSection(&cs.m_sect);
    });
    t.join();
    EXPECT_TRUE(bEntered);
}

TEST(Sync, MutexTimesOutWhileOwnedElsewhere)
{
    CMutex mutex;
    CSingleLock lock(&mutex, TRUE);
    ASSERT_TRUE(lock.IsLocked());
    BOOL bGotWhileHeld = TRUE;
    std::thread t([&] {
        CSingleLock lockOther(&mutex);
        bGotWhileHeld = lockOther.Lock(30);
    });
    t.join();
    EXPECT_FALSE(bGotWhileHeld);
    lock.Unlock();
    BOOL bGotAfter = FALSE;
    std::thread t2([&] {
        CSingleLock lockOther(&mutex);
        bGotAfter = lockOther.Lock(1000);
    });
    t2.join();
    EXPECT_TRUE(bGotAfter);
}

TEST(Sync, EventsAndSemaphores)
{
    CEvent autoEvent;
    EXPECT_FALSE(autoEvent.Lock(0));
    EXPECT_TRUE(autoEvent.SetEvent());
    EXPECT_TRUE(autoEvent.Lock(0));
    EXPECT_FALSE(autoEvent.Lock(0));  // an auto-reset event lets one waiter through

    CEvent manualEvent(TRUE, TRUE);
    EXPECT_TRUE(manualEvent.Lock(0));
    EXPECT_TRUE(manualEvent.Lock(0));
    EXPECT_TRUE(manualEvent.ResetEvent());
    EXPECT_FALSE(manualEvent.Lock(0));

    CSemaphore sem(2, 3);
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_FALSE(sem.Lock(0));
    LONG nPrev = -1;
    EXPECT_TRUE(sem.Unlock(2, &nPrev));
    EXPECT_EQ(0, nPrev);
    EXPECT_FALSE(sem.Unlock(2, &nPrev));  // would exceed the maximum of 3
    EXPECT_TRUE(sem.Lock(0));
}

namespace
{
// A sync object without a handle whose lock does nothing, as a notification connection uses.
class CNullSyncObject : public CSyncObject
{
public:
    CNullSyncObject() : CSyncObject(_T("NullSyncObject")) {}
    virtual BOOL Lock(DWORD) override { ++m_nLocks; return TRUE; }
    virtual BOOL Unlock() override { ++m_nUnlocks; return TRUE; }
    using CSyncObject::Unlock;
    int m_nLocks = 0;
    int m_nUnlocks = 0;
};
} // namespace

TEST(Sync, SingleLockDrivesAnyDerivedObject)
{
    CNullSyncObject obj;
    EXPECT_EQ(nullptr, (HANDLE)obj);
    EXPECT_TRUE(obj.Unlock(3));  // the counted form keeps the base behaviour
    {
        CSingleLock lock(&obj, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_EQ(1, obj.m_nLocks);
    }
    EXPECT_EQ(1, obj.m_nUnlocks);
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CSyncObject)));
    CCriticalSection cs;
    EXPECT_TRUE(cs.IsKindOf(RUNTIME_CLASS(CSyncObject)));
}
