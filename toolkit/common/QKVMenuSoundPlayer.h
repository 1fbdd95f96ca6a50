// The menu-sound player: plays "MenuCommand" and "MenuPopup" on a worker thread, so that opening a
// menu or executing a command never waits for the sound system. It is the program's only worker
// thread. A request made while a sound plays is dropped; requests between two wake-ups collapse
// into the last one.
#pragma once

#include <framework/Core.h>

class CQKVMenuSoundPlayer
{
public:
    enum
    {
        soundNone = 0,
        soundMenuCommand = 1,
        soundMenuPopup = 2
    };

    // Plays a sound by its system alias; synchronous, on the worker thread.
    typedef void(AFX_CDECL* PFNPLAYSOUND)(int nSound);

    CQKVMenuSoundPlayer();
    virtual ~CQKVMenuSoundPlayer();

    // Nothing when sounds are off or there is no wave device; starts the worker when none runs.
    void PlaySystemSound(int nSound);
    // Ends the worker (terminating it when it does not end within about a second); FALSE when none ran.
    BOOL StopThread();

    void EnableSounds(BOOL bEnable) { m_bEnabled = bEnable; }
    BOOL IsSoundsEnabled() const { return m_bEnabled; }
    BOOL IsThreadRunning() const { return m_hThread != NULL; }

    // For tests: replaces the sound output and the wave-device check (NULL restores PlaySound).
    void SetPlaySoundFunction(PFNPLAYSOUND pfn) { m_pfnPlaySound = pfn; }
    void SetWaveDevicePresent(BOOL bPresent) { m_bHasWaveDevice = bPresent; }

protected:
    static DWORD WINAPI ThreadProc(LPVOID lpParam);
    void Run();
    static void AFX_CDECL PlayAlias(int nSound);

protected:
    volatile LONG m_nSound;
    BOOL m_bEnabled;
    BOOL m_bHasWaveDevice;
    HANDLE m_hThread;
    volatile LONG m_bStop;
    HANDLE m_hEvent;
    PFNPLAYSOUND m_pfnPlaySound;
};

// The process-wide player, created on first use.
CQKVMenuSoundPlayer* AFXAPI QKVGetMenuSoundPlayer();
