// Several objects watching one window's messages without each subclassing it.
//
// The first object that asks for a window subclasses it once with the manager's window procedure; every
// message is then offered to the registered objects (hook-ables), the last registered first, before the
// window's own procedure sees it. A hook-able answers 0 (pass on), 1 (handled: its result goes back to the
// sender and nobody else sees the message) or 2 (skip the other hook-ables, the window still gets it).
// The window is unhooked when its last hook-able leaves or when it is destroyed.
#pragma once

#include <framework/Collections.h>
#include <framework/Core.h>

class CQKVHookManagerHookAble
{
public:
    CQKVHookManagerHookAble() : m_bAutoDelete(FALSE) {}
    virtual ~CQKVHookManagerHookAble() {}

    // May change wParam and lParam before the window sees them; lResult is the answer for 1.
    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) = 0;

public:
    BOOL m_bAutoDelete;   // deleted by its sink when removed or when the sink goes
};

class CQKVHookManager
{
public:
    // The hook-ables of one window, in registration order, and what the window had before.
    class CHookSink : public CArray<CQKVHookManagerHookAble*, CQKVHookManagerHookAble*>
    {
    public:
        // Subclasses the window.
        explicit CHookSink(HWND hWnd);
        // Deletes the auto-delete hook-ables.
        virtual ~CHookSink();

        // TRUE when the message was handled (lResult holds the answer).
        BOOL OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult);
        int Find(CQKVHookManagerHookAble* pHook) const;
        // Takes the hook-able out (deleting an auto-delete one); an emptied sink unhooks and leaves.
        void RemoveHookAble(CQKVHookManagerHookAble* pHook);
        // Puts the previous procedure back unless a procedure installed later has taken it over.
        void UnhookWindow();
        // Calls the previous procedure in the window's character set.
        LRESULT CallPrevWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) const;

        WNDPROC m_pOldWndProc;
        HWND m_hWnd;
        BOOL m_bUnicode;
        BOOL m_bDestroying;
        int m_nDispatching;         // dispatches under way (messages can nest)
        BOOL m_bDeleteAfterDispatch; // emptied or destroyed while dispatching: freed when the last returns
    };

    CQKVHookManager();
    virtual ~CQKVHookManager();

    // Appends the hook-able to the window's sink (made, and the window subclassed, on first use) unless
    // it is there already.
    void SetHook(HWND hWnd, CQKVHookManagerHookAble* pHook);
    void RemoveHook(HWND hWnd, CQKVHookManagerHookAble* pHook);
    // From every window.
    void RemoveAllHooks(CQKVHookManagerHookAble* pHook);
    CHookSink* Lookup(HWND hWnd) const;
    // Unhooks every window and deletes every sink.
    void RemoveAll();

    // The previous procedure of the window being processed, with the current message or other
    // parameters; 0 for a window without a sink.
    LRESULT Default();
    LRESULT DefaultWithParams(WPARAM wParam, LPARAM lParam);

    // "WM_HOOKMANAGER_SINKREMOVED", registered once: wParam the leaving procedure, lParam what it had.
    static UINT AFX_CDECL GetSinkRemovedMessage();
    static LRESULT CALLBACK HookWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

protected:
    // WM_NCDESTROY: the sink goes before the window's own procedure sees the message.
    void RemoveWindow(HWND hWnd);
    void DeleteSink(CHookSink* pSink);

    CMap<HWND, HWND, CHookSink*, CHookSink*> m_mapHooks;

    friend class CHookSink;
};

// The process-wide manager, created on first use.
CQKVHookManager* AFXAPI QKVGetHookManager();
