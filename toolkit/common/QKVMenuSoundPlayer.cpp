/*
 * Hands menu sounds to a worker thread through a single slot, m_nSound, and a manual-reset event.
 * A request fills the slot and then sets the event; the worker plays what it finds, empties the
 * slot and waits again. The worker starts with the first request that passes the checks and stays
 * until StopThread, after which a new request can start another.
 */
#include "common/QKVMenuSoundPlayer.h"

#include <mmsystem.h>

CQKVMenuSoundPlayer::CQKVMenuSoundPlayer()
    : m_nSound(soundNone), m_bEnabled(TRUE), m_bHasWaveDevice(::waveOutGetNumDevs() != 0), m_hThread(NULL),
      m_bStop(FALSE), m_hEvent(::CreateEventW(NULL, TRUE, FALSE, NULL)), m_pfnPlaySound(NULL)
{
}

CQKVMenuSoundPlayer::~CQKVMenuSoundPlayer()
{
    // The worker waits on m_hEvent, so it must be gone before the handle is closed.
    StopThread();
    if (m_hEvent != NULL)
        ::CloseHandle(m_hEvent);
}

CQKVMenuSoundPlayer* AFXAPI QKVGetMenuSoundPlayer()
{
    static CQKVMenuSoundPlayer s_player;
    return &s_player;
}

void AFX_CDECL CQKVMenuSoundPlayer::PlayAlias(int nSound)
{
    // Another value gives no alias and plays nothing.
    LPCWSTR lpszAlias = nSound == soundMenuCommand ? L"MenuCommand" : nSound == soundMenuPopup ? L"MenuPopup" : NULL;
    if (lpszAlias != NULL)
        ::PlaySoundW(lpszAlias, NULL, SND_ALIAS | SND_NODEFAULT | SND_NOWAIT);
}

void CQKVMenuSoundPlayer::PlaySystemSound(int nSound)
{
    if (!m_bEnabled || !m_bHasWaveDevice || m_hEvent == NULL)
        return;

    if (m_hThread == NULL)
    {
        // StopThread leaves m_bStop TRUE and the event set; uncleared, a new worker would leave
        // its loop at once.
        m_nSound = soundNone;
        m_bStop = FALSE;
        ::ResetEvent(m_hEvent);
        m_hThread = ::CreateThread(NULL, 0, ThreadProc, this, CREATE_SUSPENDED, NULL);
        if (m_hThread == NULL)
            return;   // the next request tries again
        ::SetThreadPriority(m_hThread, THREAD_PRIORITY_BELOW_NORMAL);
        // The request is in place before the worker first looks, so it cannot be lost.
        ::InterlockedExchange(&m_nSound, nSound);
        ::SetEvent(m_hEvent);
        ::ResumeThread(m_hThread);
        return;
    }

    ::InterlockedExchange(&m_nSound, nSound);
    ::SetEvent(m_hEvent);
}

BOOL CQKVMenuSoundPlayer::StopThread()
{
    if (m_hThread == NULL)
        return FALSE;

    ::InterlockedExchange(&m_bStop, TRUE);
    ::SetEvent(m_hEvent);

    DWORD dwExitCode = 0;
    // Up to 10 waits of 100 ms; a wait returns early when the thread ends, and the next exit code
    // then stops the loop.
    for (int i = 0; i < 10 && ::GetExitCodeThread(m_hThread, &dwExitCode) && dwExitCode == STILL_ACTIVE; i++)
        ::WaitForSingleObject(m_hThread, 100);
    // A sound that does not end is not a reason to hang the program's shut-down.
    if (::GetExitCodeThread(m_hThread, &dwExitCode) && dwExitCode == STILL_ACTIVE)
        ::TerminateThread(m_hThread, 0);

    ::CloseHandle(m_hThread);
    m_hThread = NULL;
    return TRUE;
}

DWORD WINAPI CQKVMenuSoundPlayer::ThreadProc(LPVOID lpParam)
{
    ((CQKVMenuSoundPlayer*)lpParam)->Run();
    return 0;
}

void CQKVMenuSoundPlayer::Run()
{
    while (!m_bStop)
    {
        // A request made during playback leaves the event set but its slot emptied, so the worker
        // makes one idle turn and waits again.
        LONG nSound = m_nSound;
        if (nSound != soundNone)
        {
            PFNPLAYSOUND pfn = m_pfnPlaySound != NULL ? m_pfnPlaySound : PlayAlias;
            pfn((int)nSound);
            // Whatever was asked for while this one played is dropped.
            ::InterlockedExchange(&m_nSound, soundNone);
        }
        ::WaitForSingleObject(m_hEvent, INFINITE);
        // The event is reset before the slot is read again: a request arriving after the reset
        // sets it anew, and an earlier one is already in the slot.
        if (m_bStop)
            break;
        ::ResetEvent(m_hEvent);
    }
    ::PlaySoundW(NULL, NULL, SND_PURGE);
}
