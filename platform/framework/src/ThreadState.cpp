// The framework's per-thread state.
#include <framework/ThreadState.h>
#include <framework/Wnd.h>

_AFX_THREAD_STATE::_AFX_THREAD_STATE()
    : m_lastSentMsg(), m_msgCur(), m_ptCursorLast(), m_nMsgLast(0), m_nDisablePumpCount(0), m_pWndInit(NULL),
      m_hHookOldCbtFilter(NULL), m_pmapHWND(NULL), m_pmapHWNDTemp(NULL), m_pRoutingFrame(NULL),
      m_pRoutingView(NULL), m_pFirstFrameWnd(NULL), m_hWndToolTip(NULL), m_pLastHit(NULL), m_nLastHit(-1), m_lastInfo(),
      m_bHaveLastInfo(FALSE), m_nLastStatus(-1), m_hWndLastHitOwner(NULL), m_nWaitCursorCount(0),
      m_hcurWaitCursorRestore(NULL), m_pCurrentWinThread(NULL), m_bInMsgFilter(FALSE)
{
}

_AFX_THREAD_STATE::~_AFX_THREAD_STATE()
{
    // Objects still in the maps belong to their owners; only the temporary ones are ours.
    if (m_pmapHWNDTemp != NULL)
    {
        for (auto& entry : *m_pmapHWNDTemp)
        {
            entry.second->m_hWnd = NULL;   // a temporary object never destroys the window
            delete entry.second;
        }
    }
    delete m_pmapHWNDTemp;
    delete m_pmapHWND;
    if (m_hWndToolTip != NULL && ::IsWindow(m_hWndToolTip) &&
        ::GetWindowThreadProcessId(m_hWndToolTip, NULL) == ::GetCurrentThreadId())
        ::DestroyWindow(m_hWndToolTip);
}

static CThreadLocal<_AFX_THREAD_STATE> _afxThreadState;

_AFX_THREAD_STATE* AFXAPI AfxGetThreadState()
{
    return _afxThreadState.GetData();
}
