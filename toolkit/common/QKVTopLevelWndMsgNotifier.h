// Broadcast messages for child windows.
//
// Windows sends WM_TIMECHANGE and WM_SYSCOLORCHANGE only to top-level windows, and nothing at all
// when midnight passes. QKVGetTopLevelWndMsgNotifier() gives one hidden top-level window per
// process that receives those broadcasts, checks every 10 seconds whether the local date changed,
// notices changes of the time-zone settings, and forwards each event with SendMessage to every
// registered window: WM_TIMECHANGE, WM_SYSCOLORCHANGE and "QKV_WM_TimeZoneChanged".
#pragma once

#include <framework/Collections.h>
#include <framework/Wnd.h>

class CQKVTopLevelWndMsgNotifier : public CWnd
{
public:
    struct CLIENT_INFO
    {
        CWnd* pWnd;
        UINT nMsg;   // 0: every forwarded message
    };

    class CClientsArray : public CArray<CLIENT_INFO, CLIENT_INFO&>
    {
    public:
        // The first entry of pWnd whose message is nMsg (any entry of pWnd for 0); -1 when none.
        int FindClient(CWnd* pWnd, UINT nMsg) const;
        // Every entry of pWnd whose message is nMsg (every entry of pWnd for 0).
        void RemoveClients(CWnd* pWnd, UINT nMsg);
    };

    CQKVTopLevelWndMsgNotifier();
    virtual ~CQKVTopLevelWndMsgNotifier();

    // Registers pWnd for every forwarded message; creates the hidden window on first use. A window
    // that advises twice with non-zero messages receives everything twice.
    void Advise(CWnd* pWnd, UINT nMsg);
    // Drops pWnd's registrations for nMsg (all of them for 0); the window goes with the last one.
    void Unadvise(CWnd* pWnd, UINT nMsg);

    const CClientsArray& GetClients() const { return m_arrClients; }

    // The registered "QKV_WM_TimeZoneChanged" message.
    static UINT AFX_CDECL GetTimeZoneChangedMessage();

    enum
    {
        TIMERID_DATE_CHECK = 1,
        DATE_CHECK_PERIOD = 10000
    };

protected:
    BOOL CreateNotifierWindow();
    void NotifyClients(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // The system's time-zone settings; TIME_ZONE_ID_INVALID on failure.
    virtual DWORD ReadTimeZoneInformation(TIME_ZONE_INFORMATION* pTZI);

    afx_msg void OnTimeChange();
    afx_msg void OnSysColorChange();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

protected:
    CClientsArray m_arrClients;
    SYSTEMTIME m_stLastLocalTime;
    TIME_ZONE_INFORMATION m_tziLast;
};

// The process-wide notifier (its window is created by the first Advise).
CQKVTopLevelWndMsgNotifier* AFXAPI QKVGetTopLevelWndMsgNotifier();
