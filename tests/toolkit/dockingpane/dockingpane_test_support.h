// A host for docking tests: a frame window (never activated) with a manager installed, an owner window that
// records the manager's notifications and can veto them, and helpers to build layouts.
#pragma once

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include <framework/Frame.h>

#include "../common/window_test_support.h"

#include <functional>
#include <ostream>
#include <vector>

inline void PrintTo(const CRect& rc, std::ostream* os)
{
    *os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
}

namespace docktest
{
struct Notification
{
    WPARAM code;
    int action;      // for QKV_DPN_ACTION
    int paneId;      // the pane concerned, 0 for none
};

// Dispatches what waits in the thread's queue (deferred layouts, paints).
inline void PumpMessages()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
}

// Moves the mouse through the system's input (absolute screen point), then sends a button event (0: none).
inline void SendMouse(CPoint pt, DWORD dwButton = 0)
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dx = (LONG)(((LONGLONG)pt.x * 65536 + 65535) / ::GetSystemMetrics(SM_CXSCREEN));
    inputs[0].mi.dy = (LONG)(((LONGLONG)pt.y * 65536 + 65535) / ::GetSystemMetrics(SM_CYSCREEN));
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = dwButton;
    ::SendInput(dwButton ? 2 : 1, inputs, sizeof(INPUT));
}

// Presses or releases a key through the system's input: keyboard hooks see it, as they do not see posted keys.
inline void SendKey(WORD vk, BOOL bUp)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

// Dispatches messages until the condition holds or the time is up; answers the condition.
inline bool PumpUntil(DWORD nMilliseconds, const std::function<bool()>& done)
{
    wndtest::Pump(nMilliseconds, done);
    return done();
}

// Shows a window in front and activates it, for the few tests that need real input (an activated window
// takes about two seconds to go under Wine). Answers whether it became the foreground window.
inline bool BringToFront(CWnd& wnd)
{
    wnd.ModifyStyleEx(WS_EX_NOACTIVATE, 0);
    wnd.ShowWindow(SW_SHOW);
    wnd.SetForegroundWindow();
    return PumpUntil(30000, [&] { return ::GetForegroundWindow() == wnd.GetSafeHwnd(); });
}

// Receives QKV_WM_DOCKINGPANE_NOTIFY; Answer decides the result (and may set cancel on actions).
class COwner : public CWnd
{
public:
    std::vector<Notification> log;
    std::function<LRESULT(WPARAM, LPARAM)> Answer;

    BOOL CreateOwner()
    {
        return CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("owner"), WS_POPUP, 0, 0, 10, 10, NULL, NULL);
    }
    ~COwner() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    // How often an action was notified.
    int Count(int nAction) const
    {
        int n = 0;
        for (const Notification& note : log)
            n += note.code == QKV_DPN_ACTION && note.action == nAction;
        return n;
    }
    // Cancels every notification of one action from now on.
    void Veto(int nAction)
    {
        Answer = [nAction](WPARAM nCode, LPARAM lParam) -> LRESULT {
            if (nCode == QKV_DPN_ACTION && ((QKV_DOCKINGPANE_ACTION*)lParam)->action == nAction)
                ((QKV_DOCKINGPANE_ACTION*)lParam)->bCancel = TRUE;
            return 0;
        };
    }
    std::vector<int> Actions() const
    {
        std::vector<int> v;
        for (const Notification& n : log)
            if (n.code == QKV_DPN_ACTION)
                v.push_back(n.action);
        return v;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != QKV_WM_DOCKINGPANE_NOTIFY)
            return CWnd::WindowProc(message, wParam, lParam);
        Notification n = {wParam, -1, 0};
        if (wParam == QKV_DPN_ACTION)
        {
            QKV_DOCKINGPANE_ACTION* pAction = (QKV_DOCKINGPANE_ACTION*)lParam;
            n.action = pAction->action;
            n.paneId = pAction->pPane ? pAction->pPane->GetID() : 0;
        }
        else if (wParam == QKV_DPN_PANE_SHOWN || wParam == QKV_DPN_CLOSE_PANE)
        {
            n.paneId = ((CQKVDockingPane*)lParam)->GetID();
        }
        log.push_back(n);
        return Answer ? Answer(wParam, lParam) : 0;
    }
};

// A frame whose client area the manager shares with a view (a plain child with the first pane id).
class CHostFrame : public CFrameWnd
{
public:
    CWnd m_wndView;
    CQKVDockingPaneManager m_manager;
    COwner m_owner;

    BOOL CreateHost(CRect rcClient = CRect(0, 0, 600, 400))
    {
        CRect rc(rcClient);
        if (!CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("host"), WS_POPUP | WS_CLIPCHILDREN, rc.left,
                      rc.top, rc.Width(), rc.Height(), NULL, NULL))
            return FALSE;
        SetClientSize(rc.Width(), rc.Height());
        if (!m_wndView.CreateEx(0, AfxRegisterWndClass(0), _T("view"), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hWnd,
                                (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST))
            return FALSE;
        if (!m_owner.CreateOwner())
            return FALSE;
        return m_manager.InstallDockingPanes(this, m_owner.GetSafeHwnd());
    }
    ~CHostFrame() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    // The frame's borders are the framework's: size the window so that its client area is cx x cy.
    void SetClientSize(int cx, int cy)
    {
        CRect rcWindow, rcClient;
        GetWindowRect(&rcWindow);
        GetClientRect(&rcClient);
        SetWindowPos(NULL, 0, 0, cx + rcWindow.Width() - rcClient.Width(), cy + rcWindow.Height() - rcClient.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect ViewRect() const
    {
        CRect rc;
        ::GetWindowRect(m_wndView.GetSafeHwnd(), &rc);
        ::MapWindowPoints(NULL, m_hWnd, (LPPOINT)&rc, 2);
        return rc;
    }

protected:
    // The test owns the frame object.
    void PostNcDestroy() override {}
};

// A top-down 32-bit DIB section with a memory DC.
class CDib
{
public:
    CDib(int cx, int cy) : m_cx(cx), m_cy(cy)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = cx;
        bmi.bmiHeader.biHeight = -cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        m_hBitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, (void**)&m_pBits, NULL, 0);
        m_hDC = ::CreateCompatibleDC(NULL);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        Fill(RGB(255, 255, 255));
    }
    ~CDib()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(m_hDC);
        ::DeleteObject(m_hBitmap);
    }
    void Fill(COLORREF clr)
    {
        ::GdiFlush();
        CDC::FromHandle(m_hDC)->FillSolidRect(0, 0, m_cx, m_cy, clr);
    }
    CDC* DC() { return CDC::FromHandle(m_hDC); }
    HDC GetSafeHdc() const { return m_hDC; }
    const DWORD* Bits()
    {
        ::GdiFlush();
        return m_pBits;
    }
    COLORREF Pixel(int x, int y)
    {
        DWORD p = Bits()[y * m_cx + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF clr, const CRect& rc)
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
                n += Pixel(x, y) == clr;
        return n;
    }
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }

private:
    int m_cx, m_cy;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    HDC m_hDC;
    DWORD* m_pBits;
};

// Draws the children with WS_VISIBLE (test frames are never shown) of a window (bottom of the z-order first) into a DIB, each at its place in the
// window's client area, through WM_PRINTCLIENT.
inline void PrintChildren(HWND hWnd, HWND hRoot, CDib& dib)
{
    HWND hChild = ::GetWindow(hWnd, GW_CHILD);
    if (hChild == NULL)
        return;
    for (HWND h = ::GetWindow(hChild, GW_HWNDLAST); h; h = ::GetWindow(h, GW_HWNDPREV))
    {
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE))
            continue;
        CRect rc;
        ::GetWindowRect(h, &rc);
        ::MapWindowPoints(NULL, hRoot, (LPPOINT)&rc, 2);
        POINT ptOld;
        ::SetViewportOrgEx(dib.GetSafeHdc(), rc.left, rc.top, &ptOld);
        int nSaved = ::SaveDC(dib.GetSafeHdc());
        ::IntersectClipRect(dib.GetSafeHdc(), 0, 0, rc.Width(), rc.Height());
        ::SendMessage(h, WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
        ::RestoreDC(dib.GetSafeHdc(), nSaved);
        ::SetViewportOrgEx(dib.GetSafeHdc(), ptOld.x, ptOld.y, NULL);
        PrintChildren(h, hRoot, dib);
    }
}
}
