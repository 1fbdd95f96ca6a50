/*
 * Turns a point, rectangle, window or cursor position into a monitor handle, and the handle into a
 * rectangle. The lookup methods only find the handle and end in GetWorkArea or GetScreenArea,
 * which alone hold the fallback to the primary screen. The lookups ask for NULL when no monitor
 * matches, so a miss and an unbound function take the same path. The constructor binds the
 * function pointers once, and nothing here changes them later.
 */
#include "common/QKVMonitorHelper.h"

#include <framework/Wnd.h>

CQKVMonitorHelper::CQKVMonitorHelper()
    : m_pfnGetSystemMetrics(NULL), m_pfnMonitorFromWindow(NULL), m_pfnMonitorFromRect(NULL),
      m_pfnMonitorFromPoint(NULL), m_pfnGetMonitorInfo(NULL)
{
    if (m_modUser32.Init(_T("User32.dll")))
    {
        // Collected in zeroed locals first, so the members stay NULL until the whole set is known
        // to be present.
        FARPROC pfn[5] = {};
        m_modUser32.GetProcAddress(&pfn[0], "GetSystemMetrics");
        m_modUser32.GetProcAddress(&pfn[1], "MonitorFromWindow");
        m_modUser32.GetProcAddress(&pfn[2], "MonitorFromRect");
        m_modUser32.GetProcAddress(&pfn[3], "MonitorFromPoint");
        // The A variant suits Unicode builds too, because MONITORINFO holds no text.
        m_modUser32.GetProcAddress(&pfn[4], "GetMonitorInfoA");
        // All or nothing: a partial set would mix monitor and primary-screen answers.
        if (pfn[0] && pfn[1] && pfn[2] && pfn[3] && pfn[4])
        {
            m_pfnGetSystemMetrics = reinterpret_cast<PFNGETSYSTEMMETRICS>(pfn[0]);
            m_pfnMonitorFromWindow = reinterpret_cast<PFNMONITORFROMWINDOW>(pfn[1]);
            m_pfnMonitorFromRect = reinterpret_cast<PFNMONITORFROMRECT>(pfn[2]);
            m_pfnMonitorFromPoint = reinterpret_cast<PFNMONITORFROMPOINT>(pfn[3]);
            m_pfnGetMonitorInfo = reinterpret_cast<PFNGETMONITORINFO>(pfn[4]);
        }
    }
}

CRect CQKVMonitorHelper::GetWorkArea(HMONITOR hMonitor)
{
    if (hMonitor != NULL && m_pfnGetMonitorInfo != NULL)
    {
        MONITORINFO info = {};
        // GetMonitorInfo fails unless cbSize is set beforehand.
        info.cbSize = sizeof(MONITORINFO);
        if (m_pfnGetMonitorInfo(hMonitor, &info))
            return CRect(info.rcWork);
    }
    // If the system call fails as well, the caller gets this empty rectangle.
    CRect rcWork(0, 0, 0, 0);
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
    return rcWork;
}

CRect CQKVMonitorHelper::GetScreenArea(HMONITOR hMonitor)
{
    if (hMonitor != NULL && m_pfnGetMonitorInfo != NULL)
    {
        MONITORINFO info = {};
        info.cbSize = sizeof(MONITORINFO);
        if (m_pfnGetMonitorInfo(hMonitor, &info))
            return CRect(info.rcMonitor);
    }
    // The primary screen starts at 0,0; other monitors may have negative coordinates.
    return CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
}

CRect CQKVMonitorHelper::GetScreenAreaFromPoint(POINT point)
{
    return GetScreenArea(m_pfnMonitorFromPoint ? m_pfnMonitorFromPoint(point, MONITOR_DEFAULTTONULL) : NULL);
}

CRect CQKVMonitorHelper::GetScreenAreaFromRect(LPCRECT lpRect)
{
    HMONITOR hMonitor = (m_pfnMonitorFromRect && lpRect) ? m_pfnMonitorFromRect(lpRect, MONITOR_DEFAULTTONULL) : NULL;
    return GetScreenArea(hMonitor);
}

CRect CQKVMonitorHelper::GetWorkAreaFromPoint(POINT point)
{
    return GetWorkArea(m_pfnMonitorFromPoint ? m_pfnMonitorFromPoint(point, MONITOR_DEFAULTTONULL) : NULL);
}

CRect CQKVMonitorHelper::GetWorkAreaFromRect(LPCRECT lpRect)
{
    HMONITOR hMonitor = (m_pfnMonitorFromRect && lpRect) ? m_pfnMonitorFromRect(lpRect, MONITOR_DEFAULTTONULL) : NULL;
    return GetWorkArea(hMonitor);
}

CRect CQKVMonitorHelper::GetWorkAreaFromWnd(HWND hWnd)
{
    HMONITOR hMonitor = (m_pfnMonitorFromWindow && hWnd) ? m_pfnMonitorFromWindow(hWnd, MONITOR_DEFAULTTONULL) : NULL;
    return GetWorkArea(hMonitor);
}

CRect CQKVMonitorHelper::GetWorkAreaFromWnd(CWnd* pWnd)
{
    return GetWorkAreaFromWnd(pWnd ? pWnd->GetSafeHwnd() : (HWND)NULL);
}

CRect CQKVMonitorHelper::GetWorkAreaFromCursor()
{
    // Should GetCursorPos fail, the point stays at 0,0, which lies on the primary screen.
    POINT point = {0, 0};
    ::GetCursorPos(&point);
    return GetWorkAreaFromPoint(point);
}

CQKVMonitorHelper* AFXAPI QKVGetMonitorHelper()
{
    // The caller gets a pointer to a static object and must not delete it.
    static CQKVMonitorHelper s_helper;
    return &s_helper;
}
