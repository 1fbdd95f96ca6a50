// A host for docking tests: a frame window (never activated) with a manager installed, an owner window that
// records the manager's notifications and can veto them, and helpers to build layouts.
#pragma once

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include <framework/Frame.h>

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
}
