// The framework's per-thread state: the message being processed, the window being created, the handle maps of
// CWnd objects, the tooltip relay, the routing frame/view and the wait-cursor count.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>

#include <unordered_map>

class CWnd;
class CView;
class CFrameWnd;
class CWinThread;

class _AFX_THREAD_STATE : public CNoTrackObject
{
public:
    _AFX_THREAD_STATE();
    virtual ~_AFX_THREAD_STATE();

    // Message state
    MSG m_lastSentMsg;        // the message a framework window is processing (Default() re-sends it)
    MSG m_msgCur;             // the message the thread's loop is processing
    POINT m_ptCursorLast;     // for IsIdleMessage: a mouse move that did not move is idle
    UINT m_nMsgLast;
    int m_nDisablePumpCount;  // > 0: PumpMessage only peeks (nested loops that must not dispatch)

    // Window creation
    CWnd* m_pWndInit;         // the object to attach to the next window created on this thread
    HHOOK m_hHookOldCbtFilter;

    // Handle maps (per thread, as windows belong to threads)
    std::unordered_map<HWND, CWnd*>* m_pmapHWND;       // permanent
    std::unordered_map<HWND, CWnd*>* m_pmapHWNDTemp;   // temporary, emptied by AfxDeleteTempMaps

    // Command routing set by frames and views while they route a command
    CFrameWnd* m_pRoutingFrame;
    CView* m_pRoutingView;
    // The thread's frame windows (linked through CFrameWnd::m_pNextFrameWnd), newest first
    CFrameWnd* m_pFirstFrameWnd;

    // Framework tooltips
    HWND m_hWndToolTip;       // the tooltip control shared by windows with EnableToolTips
    CWnd* m_pLastHit;         // last window a tool was found in
    INT_PTR m_nLastHit;       // the id OnToolHitTest returned for it
    TOOLINFO m_lastInfo;      // its tool record
    BOOL m_bHaveLastInfo;
    INT_PTR m_nLastStatus;
    HWND m_hWndLastHitOwner;

    // Wait cursor
    int m_nWaitCursorCount;
    HCURSOR m_hcurWaitCursorRestore;

    // The thread object (CWinThread/CWinApp) running on this thread, if any
    CWinThread* m_pCurrentWinThread;

    BOOL m_bInMsgFilter;
};

_AFX_THREAD_STATE* AFXAPI AfxGetThreadState();
