// Screen and work areas of the monitor under a point, rectangle, window or the cursor.
//
// The monitor functions are bound at run time; without them (or for a place on no monitor) every
// query answers for the primary screen. Popups and floating windows keep themselves inside these areas.
#pragma once

#include <framework/Core.h>
#include <framework/Geometry.h>

#include "common/QKVModuleHandle.h"

class CWnd;

class CQKVMonitorHelper
{
public:
    typedef int(WINAPI* PFNGETSYSTEMMETRICS)(int);
    typedef HMONITOR(WINAPI* PFNMONITORFROMWINDOW)(HWND, DWORD);
    typedef HMONITOR(WINAPI* PFNMONITORFROMRECT)(LPCRECT, DWORD);
    typedef HMONITOR(WINAPI* PFNMONITORFROMPOINT)(POINT, DWORD);
    typedef BOOL(WINAPI* PFNGETMONITORINFO)(HMONITOR, LPMONITORINFO);

    // Binds the functions; when any is missing all are cleared.
    CQKVMonitorHelper();

    CRect GetWorkArea(HMONITOR hMonitor);
    CRect GetScreenArea(HMONITOR hMonitor);
    CRect GetScreenAreaFromPoint(POINT point);
    CRect GetScreenAreaFromRect(LPCRECT lpRect);
    CRect GetWorkAreaFromPoint(POINT point);
    CRect GetWorkAreaFromRect(LPCRECT lpRect);
    CRect GetWorkAreaFromWnd(HWND hWnd);
    CRect GetWorkAreaFromWnd(CWnd* pWnd);
    CRect GetWorkAreaFromCursor();

    // The bound functions (NULL when the system lacks them).
    PFNGETSYSTEMMETRICS m_pfnGetSystemMetrics;
    PFNMONITORFROMWINDOW m_pfnMonitorFromWindow;
    PFNMONITORFROMRECT m_pfnMonitorFromRect;
    PFNMONITORFROMPOINT m_pfnMonitorFromPoint;
    PFNGETMONITORINFO m_pfnGetMonitorInfo;

protected:
    CQKVModuleHandle m_modUser32;
};

// The process-wide helper, created on first use.
CQKVMonitorHelper* AFXAPI QKVGetMonitorHelper();
