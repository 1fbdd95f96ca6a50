// Menu-sound player: which requests the worker plays, and how it is stopped. The sound output is
// replaced by a recorder that can hold the worker inside a "playing" sound.
#include "common/QKVMenuSoundPlayer.h"


#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives the menu-sound player with a recorder in place of real sound, so that tests can see what
// its worker thread plays and hold it inside a sound. The worker notes the sound under the
// critical section, signals that it has started, and stays there until released; a test waits for
// the start, then reads the list or makes further requests. This state is global because the
// player takes a plain function. The fixture sets it up anew for each test, and each player must
// be gone before the fixture closes it.
CRITICAL_SECTION g_cs;
std::vector<int> g_played;
// Resets itself after one successful wait, so each WaitPlaying uses up one start.
HANDLE g_hPlaying = NULL;   // set when a sound starts
HANDLE g_hRelease = NULL;   // the sound ends when this is set (a manual-reset event)

// The sound is stored before the event is set, so a test woken by it finds the entry. The lock is
// given up before the wait, so Played works while a sound is held, and a worker ended by force in
// the wait does not keep the lock.
void AFX_CDECL RecordSound(int nSound)
{
    ::EnterCriticalSection(&g_cs);
    g_played.push_back(nSound);
    ::LeaveCriticalSection(&g_cs);
    ::SetEvent(g_hPlaying);
    ::WaitForSingleObject(g_hRelease, INFINITE);
}

// Returns a copy made under the lock, since the worker may append at the same time.
std::vector<int> Played()
{
    ::EnterCriticalSection(&g_cs);
    std::vector<int> v = g_played;
    ::LeaveCriticalSection(&g_cs);
    return v;
}

class CTestPlayer : public CQKVMenuSoundPlayer
{
public:
    // Declares a wave device present so that the tests do not depend on the machine's sound
    // hardware.
    CTestPlayer()
    {
        SetPlaySoundFunction(RecordSound);
        SetWaveDevicePresent(TRUE);
    }
    HANDLE Thread() const { return m_hThread; }
    LONG Pending() const { return m_nSound; }

    // Waits until the worker has finished a sound and dropped what was pending.
    bool WaitIdle()
    {
        for (ULONGLONG nStart = ::GetTickCount64(); ::GetTickCount64() - nStart < 10000;)
        {
            if (Pending() == soundNone)
                return true;
            ::Sleep(5);
        }
        // Looks once more after the 10 seconds, in case the worker finished during the last sleep.
        return Pending() == soundNone;
    }
};

class MenuSoundPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::InitializeCriticalSection(&g_cs);
        g_played.clear();
        g_hPlaying = ::CreateEventW(NULL, FALSE, FALSE, NULL);
        g_hRelease = ::CreateEventW(NULL, TRUE, TRUE, NULL);   // sounds end at once unless a test holds them
    }
    // The players are locals of the tests, so their destructors have stopped the workers before
    // the handles are closed.
    void TearDown() override
    {
        ::SetEvent(g_hRelease);
        ::CloseHandle(g_hPlaying);
        ::CloseHandle(g_hRelease);
        ::DeleteCriticalSection(&g_cs);
    }
    bool WaitPlaying() { return ::WaitForSingleObject(g_hPlaying, 30000) == WAIT_OBJECT_0; }
};
} // namespace

TEST_F(MenuSoundPlayer, FirstRequestStartsTheWorkerAndIsPlayed)
{
    CTestPlayer player;
    EXPECT_FALSE(player.IsThreadRunning());
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuPopup);
    EXPECT_TRUE(player.IsThreadRunning());
    ASSERT_TRUE(WaitPlaying());
    // The recorder gets the enum's number: 2 for a popup, 1 for a command.
    EXPECT_EQ(std::vector<int>{2}, Played());
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, ::GetThreadPriority(player.Thread()));

    // Stopped, the next request starts a new worker.
    EXPECT_TRUE(player.StopThread());
    EXPECT_FALSE(player.IsThreadRunning());
    // FALSE means that there was no worker to stop.
    EXPECT_FALSE(player.StopThread());
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);
    ASSERT_TRUE(WaitPlaying());
    EXPECT_EQ((std::vector<int>{2, 1}), Played());
}

TEST_F(MenuSoundPlayer, DisabledOrWithoutAWaveDeviceNothingStarts)
{
    CTestPlayer player;
    player.EnableSounds(FALSE);
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);
    EXPECT_FALSE(player.IsThreadRunning());

    player.EnableSounds(TRUE);
    player.SetWaveDevicePresent(FALSE);
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);
    EXPECT_FALSE(player.IsThreadRunning());
    EXPECT_TRUE(Played().empty());
}

TEST_F(MenuSoundPlayer, RequestsBetweenTwoWakeUpsCollapseIntoTheLast)
{
    CTestPlayer player;
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);
    ASSERT_TRUE(WaitPlaying());
    // Needed before the next requests: one made while the first sound still counts as playing
    // would be dropped.
    ASSERT_TRUE(player.WaitIdle());

    // Hold the worker where it cannot look, ask twice, let it go.
    ::SuspendThread(player.Thread());
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);
    // There is one pending slot, so this overwrites the request before it. The result is {1, 2},
    // where the 1 comes from the first sound; a queue would have given {1, 1, 2}.
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuPopup);
    ::ResumeThread(player.Thread());
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(player.WaitIdle());
    EXPECT_EQ((std::vector<int>{1, 2}), Played());
}

TEST_F(MenuSoundPlayer, RequestWhilePlayingIsDroppedButALaterOneIsNot)
{
    CTestPlayer player;
    ::ResetEvent(g_hRelease);
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);
    ASSERT_TRUE(WaitPlaying());
    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuPopup);   // while the first one plays
    ::SetEvent(g_hRelease);
    // The slot is cleared only after the held sound ends, and the popup request goes with it.
    ASSERT_TRUE(player.WaitIdle());
    ::Sleep(50);   // the worker wakes for the dropped request and finds nothing

    player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(player.WaitIdle());
    EXPECT_EQ((std::vector<int>{1, 1}), Played());
}

TEST_F(MenuSoundPlayer, StoppingAWorkerStuckInASoundEndsItWithinAboutASecond)
{
    ULONGLONG nStart = 0, nEnd = 0;
    {
        CTestPlayer player;
        ::ResetEvent(g_hRelease);   // the sound never ends by itself
        player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuPopup);
        ASSERT_TRUE(WaitPlaying());
        HANDLE hThread = NULL;
        // A handle of the test's own, so the thread can still be waited on after the player has
        // given up its handle.
        ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), player.Thread(), ::GetCurrentProcess(), &hThread, 0,
                                      FALSE, DUPLICATE_SAME_ACCESS));
        nStart = ::GetTickCount64();
        // The release event stays unset, so the worker cannot leave by itself and has to be ended
        // by force once the player's wait runs out.
        EXPECT_TRUE(player.StopThread());
        nEnd = ::GetTickCount64();
        EXPECT_FALSE(player.IsThreadRunning());
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hThread, 1000)) << "the worker is gone";
        ::CloseHandle(hThread);
    }
    // A little under one second, as the tick counter moves in steps of several milliseconds; the
    // upper limit leaves room for a busy machine.
    EXPECT_GE(nEnd - nStart, 900u);
    EXPECT_LT(nEnd - nStart, 2500u);
}

TEST_F(MenuSoundPlayer, DestroyingThePlayerStopsAnIdleWorkerPromptly)
{
    HANDLE hThread = NULL;
    ULONGLONG nStart;
    {
        CTestPlayer player;
        player.PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);
        ASSERT_TRUE(WaitPlaying());
        ASSERT_TRUE(player.WaitIdle());
        ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), player.Thread(), ::GetCurrentProcess(), &hThread, 0,
                                      FALSE, DUPLICATE_SAME_ACCESS));
        // Taken as the last step of the block, so the time measured below is that of the
        // destructor alone.
        nStart = ::GetTickCount64();
    }
    EXPECT_LT(::GetTickCount64() - nStart, 500u) << "an idle worker ends on the stop signal, not by termination";
    // No waiting time is allowed: the thread must have ended by the time the destructor returns.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hThread, 0));
    // Starts as 1 so that a failed query cannot pass for the exit code 0 of a worker that returned
    // normally.
    DWORD dwExit = 1;
    ::GetExitCodeThread(hThread, &dwExit);
    EXPECT_EQ(0u, dwExit);
    ::CloseHandle(hThread);
}

TEST(MenuSoundPlayerProcess, OnePlayerPerProcess)
{
    CQKVMenuSoundPlayer* p = QKVGetMenuSoundPlayer();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p, QKVGetMenuSoundPlayer());
    EXPECT_TRUE(p->IsSoundsEnabled());
    // Asking for the shared player starts no worker; only a request to play does. The other tests
    // use players of their own and leave this one untouched.
    EXPECT_FALSE(p->IsThreadRunning());
}
