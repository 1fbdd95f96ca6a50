// While popups are open ("tracked"), the command bars take over the mouse and keyboard of the thread
// with hooks: a click outside every popup closes them, mouse moves reach the open popups even outside
// their windows, and keys go to the innermost popup. One mouse manager and one keyboard manager exist per
// thread, made on first use.
#pragma once

#include <framework/Collections.h>
#include <framework/Object.h>

#include "common/QKVHookManager.h"

class CQKVCommandBar;

// The thread hooks and the mouse-leave timer of the managers, as the system calls them (the tests call them
// the same way).
LRESULT CALLBACK QKVMouseHookProc(int nCode, WPARAM wParam, LPARAM lParam);
void CALLBACK QKVMouseLeaveTimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
LRESULT CALLBACK QKVKeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK QKVCallWndProcHookProc(int nCode, WPARAM wParam, LPARAM lParam);

class CQKVMouseManager : public CNoTrackObject
{
public:
    typedef CArray<CQKVCommandBar*, CQKVCommandBar*> CTrackArray;
    typedef CArray<HWND, HWND> CTrustedArray;

    CQKVMouseManager();
    virtual ~CQKVMouseManager();

    void AddTrackedBar(CQKVCommandBar* pTrackedBar);
    void RemoveTrackedBar(CQKVCommandBar* pTrackedBar);
    BOOL IsTrackedBar(CQKVCommandBar* pBar) const;
    int GetTrackedCount() const { return (int)m_arrTracked.GetSize(); }
    CQKVCommandBar* GetTrackedBar(int nIndex) const { return m_arrTracked[nIndex]; }
    CQKVCommandBar* GetTopTracked() const;
    const CTrackArray& GetTrackArray() const { return m_arrTracked; }

    // Every tracked bar leaves tracking (the first is told; the others follow it).
    void SendTrackLost();
    // With a locked first bar: every unlocked tracked bar leaves tracking.
    void CloseUnlockedBars();
    void LockTrackedBars(BOOL bLock);
    BOOL IsTrackedLock(const CQKVCommandBar* pBar = NULL) const;

    void LockMouseMove() { m_nLock++; }
    void UnlockMouseMove() { m_nLock--; }
    BOOL IsMouseLocked() const { return m_nLock > 0; }
    int GetLockCount() const { return m_nLock; }

    void AddTrustedWindow(HWND hWnd);
    void RemoveTrustedWindow(HWND hWnd);
    BOOL IsTrustedWindow(HWND hWnd) const;

    void SetSelected(CQKVCommandBar* pSelected) { m_pSelected = pSelected; }
    CQKVCommandBar* GetSelected() const { return m_pSelected; }

    void SetForceExpanded(BOOL bForceExpanded) { m_bForceExpanded = bForceExpanded; }
    BOOL IsForceExpanded() const { return m_bForceExpanded; }
    void IgnoreLButtonUp() { m_bIgnoreLButtonUp = TRUE; }
    BOOL IsIgnoreLButtonUp() const { return m_bIgnoreLButtonUp; }
    void ClearIgnoreLButtonUp() { m_bIgnoreLButtonUp = FALSE; }

    // Emulates WM_MOUSELEAVE for hWnd by a 50 ms timer.
    void TrackMouseLeave(HWND hWnd);
    HWND GetMouseLeaveWindow() const { return m_hwndLeave; }

    static BOOL AFX_CDECL IsTopParentActive(HWND hWnd);
    CQKVCommandBar* HitTestTrackedBar(POINT pt) const;
    BOOL IsClickOutside(CQKVCommandBar* pBar, const MSG* pMsg) const;
    // The hook's work while bars are tracked (public for the tests, which feed it directly).
    void ProcessMouseMessage(UINT nMessage, POINT pt);
    BOOL HasMouseHook() const { return m_hHookMouse != NULL; }

    // The last position the hook saw (shared by all threads).
    static POINT s_ptLast;

protected:
    void DeliverMouseMessage(UINT nMessage, POINT pt);
    friend LRESULT CALLBACK QKVMouseHookProc(int nCode, WPARAM wParam, LPARAM lParam);
    friend void CALLBACK QKVMouseLeaveTimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

    int m_nLock;
    CTrackArray m_arrTracked;
    HHOOK m_hHookMouse;
    CQKVCommandBar* m_pSelected;
    HWND m_hwndLeave;
    BOOL m_bForceExpanded;
    CTrustedArray m_arrTrusted;
    BOOL m_bIgnoreLButtonUp;
};

class CQKVKeyboardManager : public CNoTrackObject
{
public:
    CQKVKeyboardManager();
    virtual ~CQKVKeyboardManager();

    void HookKeyboard(CQKVHookManagerHookAble* pHook);
    void UnhookKeyboard(CQKVHookManagerHookAble* pHook);
    BOOL IsKeyboardHooked() const { return m_hHookKeyboard != NULL; }
    int GetHookCount() const { return (int)m_lstHooks.GetCount(); }
    // The hooked objects from the newest to the oldest; TRUE consumes the message.
    BOOL ProcessKeyboardHooks(UINT nMessage, WPARAM wParam, LPARAM lParam = 0);
    // TRUE while the hook hands a key of the thread's queue to the hooked objects: that key is not yet spent,
    // and a modal loop started now would receive it again.
    BOOL IsInKeyHook() const { return m_nKeyHookDepth > 0; }

protected:
    friend LRESULT CALLBACK QKVKeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);
    friend LRESULT CALLBACK QKVCallWndProcHookProc(int nCode, WPARAM wParam, LPARAM lParam);
    void SetupHooks(BOOL bSet);

    HHOOK m_hHookKeyboard;
    HHOOK m_hHookCallWndProc;
    CList<CQKVHookManagerHookAble*, CQKVHookManagerHookAble*> m_lstHooks;
    int m_nKeyHookDepth;
};

// The calling thread's managers, made on first use (a resource exception when that fails).
CQKVMouseManager* AFXAPI QKVGetThreadMouseManager();
CQKVKeyboardManager* AFXAPI QKVGetThreadKeyboardManager();

// The next message of a loop while hWndCapture holds the mouse capture: pending paints are dispatched first,
// and a WM_QUIT is posted again for the outer loop. FALSE when the loop must end (the capture went meanwhile,
// or the quit message).
BOOL AFXAPI QKVGetCaptureLoopMessage(MSG* pMsg, HWND hWndCapture);
