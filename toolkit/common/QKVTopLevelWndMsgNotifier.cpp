/*
 * Relays system events from one hidden window to a list of registered windows. Advise adds to the
 * list and makes the window, which takes the current date and time-zone rules as its baseline and
 * starts a timer. The window's message handlers compare new values with that baseline and pass
 * events to NotifyClients, which sends them to the clients synchronously. When the list becomes
 * empty the window is destroyed, and its timer with it; the next Advise makes both again.
 */
#include "common/QKVTopLevelWndMsgNotifier.h"

#include <framework/Clock.h>

#include <cstring>

// ---------------------------------------------------------------------------------------------------------------
// CClientsArray

int CQKVTopLevelWndMsgNotifier::CClientsArray::FindClient(CWnd* pWnd, UINT nMsg) const
{
    for (INT_PTR i = 0; i < GetSize(); i++)
    {
        const CLIENT_INFO& info = GetData()[i];
        if (info.pWnd == pWnd && (nMsg == 0 || info.nMsg == nMsg))
            return (int)i;
    }
    return -1;
}

void CQKVTopLevelWndMsgNotifier::CClientsArray::RemoveClients(CWnd* pWnd, UINT nMsg)
{
    // Runs backwards because RemoveAt moves the later entries down: going forwards, the entry
    // after a removed one would be skipped.
    for (INT_PTR i = GetSize() - 1; i >= 0; i--)
    {
        const CLIENT_INFO& info = GetData()[i];
        if (info.pWnd == pWnd && (nMsg == 0 || info.nMsg == nMsg))
            RemoveAt(i);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVTopLevelWndMsgNotifier

BEGIN_MESSAGE_MAP(CQKVTopLevelWndMsgNotifier, CWnd)
    ON_WM_TIMECHANGE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CQKVTopLevelWndMsgNotifier::CQKVTopLevelWndMsgNotifier()
{
    ZeroMemory(&m_stLastLocalTime, sizeof(m_stLastLocalTime));
    ZeroMemory(&m_tziLast, sizeof(m_tziLast));
}

CQKVTopLevelWndMsgNotifier::~CQKVTopLevelWndMsgNotifier()
{
    if (m_hWnd != NULL && ::IsWindow(m_hWnd))
        DestroyWindow();
    m_arrClients.RemoveAll();
}

CQKVTopLevelWndMsgNotifier* AFXAPI QKVGetTopLevelWndMsgNotifier()
{
    static CQKVTopLevelWndMsgNotifier s_notifier;
    return &s_notifier;
}

UINT AFX_CDECL CQKVTopLevelWndMsgNotifier::GetTimeZoneChangedMessage()
{
    // Windows gives the same number for the same string throughout the session, so a receiver can
    // register the name itself and compare. The static keeps the lookup to one call.
    static const UINT s_nMsg = ::RegisterWindowMessageW(L"QKV_WM_TimeZoneChanged");
    return s_nMsg;
}

DWORD CQKVTopLevelWndMsgNotifier::ReadTimeZoneInformation(TIME_ZONE_INFORMATION* pTZI)
{
    return ::GetTimeZoneInformation(pTZI);
}

BOOL CQKVTopLevelWndMsgNotifier::CreateNotifierWindow()
{
    if (m_hWnd != NULL && ::IsWindow(m_hWnd))
        return TRUE;
    // It has to be a top-level window, as a child or message-only window gets no broadcasts.
    // Without WS_VISIBLE and with an empty rectangle it never shows.
    if (!CreateEx(0, AfxRegisterWndClass(0), _T("QKVTopLevelWndMsgNotifier"), WS_POPUP, CRect(0, 0, 0, 0), NULL, 0))
        return FALSE;

    AfxGetCurrentLocalTime(&m_stLastLocalTime);
    if (ReadTimeZoneInformation(&m_tziLast) == TIME_ZONE_ID_INVALID)
        ZeroMemory(&m_tziLast, sizeof(m_tziLast));
    SetTimer(TIMERID_DATE_CHECK, DATE_CHECK_PERIOD, NULL);
    return TRUE;
}

void CQKVTopLevelWndMsgNotifier::Advise(CWnd* pWnd, UINT nMsg)
{
    if (pWnd == NULL)
        return;
    CreateNotifierWindow();

    // Removing before adding keeps a repeated Advise(pWnd, 0) at a single entry; as 0 matches all
    // entries of the window, it also replaces its earlier ones.
    m_arrClients.RemoveClients(pWnd, nMsg);
    CLIENT_INFO info;
    info.pWnd = pWnd;
    info.nMsg = 0;
    m_arrClients.Add(info);
}

void CQKVTopLevelWndMsgNotifier::Unadvise(CWnd* pWnd, UINT nMsg)
{
    m_arrClients.RemoveClients(pWnd, nMsg);
    if (m_arrClients.GetSize() == 0 && m_hWnd != NULL && ::IsWindow(m_hWnd))
        DestroyWindow();
}

void CQKVTopLevelWndMsgNotifier::NotifyClients(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A client's handler may unregister itself or others: work on a copy and check each entry again.
    CClientsArray arrTargets;
    for (INT_PTR i = 0; i < m_arrClients.GetSize(); i++)
    {
        CLIENT_INFO& info = m_arrClients[i];
        if (info.nMsg == msg || info.nMsg == 0)
            arrTargets.Add(info);
    }

    for (INT_PTR i = 0; i < arrTargets.GetSize(); i++)
    {
        CLIENT_INFO& info = arrTargets[i];
        // This test must come before pWnd is used: a client dropped by an earlier handler in this
        // loop may already have been deleted.
        if (m_arrClients.FindClient(info.pWnd, info.nMsg) < 0)
            continue;
        HWND hWnd = info.pWnd->GetSafeHwnd();
        if (hWnd != NULL && ::IsWindow(hWnd))
            ::SendMessageW(hWnd, msg, wParam, lParam);
    }

    if (m_arrClients.GetSize() == 0 && m_hWnd != NULL && ::IsWindow(m_hWnd))
        DestroyWindow();
}

void CQKVTopLevelWndMsgNotifier::OnSysColorChange()
{
    NotifyClients(WM_SYSCOLORCHANGE, 0, 0);
}

void CQKVTopLevelWndMsgNotifier::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMERID_DATE_CHECK)
        return;

    SYSTEMTIME st;
    AfxGetCurrentLocalTime(&st);
    // The time of day is left out, so a check at 23:59:55 followed by one at 00:00:05 counts as a
    // change, and two checks on the same day do not.
    if (st.wYear == m_stLastLocalTime.wYear && st.wMonth == m_stLastLocalTime.wMonth &&
        st.wDay == m_stLastLocalTime.wDay)
        return;

    // Stored before the clients are told: if a handler runs a message loop and the timer fires
    // again, the same day is not announced twice.
    m_stLastLocalTime = st;
    NotifyClients(WM_TIMECHANGE, 0, 0);
}

void CQKVTopLevelWndMsgNotifier::OnTimeChange()
{
    TIME_ZONE_INFORMATION tzi;
    ZeroMemory(&tzi, sizeof(tzi));
    // When the settings cannot be read, the old baseline stays and the zone message is left out;
    // WM_TIMECHANGE still goes out below. After a zone change clients get the zone message first.
    if (ReadTimeZoneInformation(&tzi) != TIME_ZONE_ID_INVALID)
    {
        // The zone names are display texts; only the rules matter.
        BOOL bSame = tzi.Bias == m_tziLast.Bias && tzi.StandardBias == m_tziLast.StandardBias &&
                     tzi.DaylightBias == m_tziLast.DaylightBias &&
                     memcmp(&tzi.StandardDate, &m_tziLast.StandardDate, sizeof(SYSTEMTIME)) == 0 &&
                     memcmp(&tzi.DaylightDate, &m_tziLast.DaylightDate, sizeof(SYSTEMTIME)) == 0;
        if (!bSame)
        {
            m_tziLast = tzi;
            NotifyClients(GetTimeZoneChangedMessage(), 0, 0);
        }
    }
    NotifyClients(WM_TIMECHANGE, 0, 0);
}
