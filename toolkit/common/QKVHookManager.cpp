#include "common/QKVHookManager.h"

#include <framework/ThreadState.h>

#include <algorithm>

namespace
{
// The thread's current message is this one while the procedure runs, and the one before it afterwards,
// however the procedure is left.
class CCurrentMessageScope
{
public:
    CCurrentMessageScope(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        MSG& msg = AfxGetThreadState()->m_lastSentMsg;
        m_saved = msg;
        msg.hwnd = hWnd;
        msg.message = nMessage;
        msg.wParam = wParam;
        msg.lParam = lParam;
    }
    ~CCurrentMessageScope() { AfxGetThreadState()->m_lastSentMsg = m_saved; }

private:
    MSG m_saved;
};

void SetWndProc(HWND hWnd, BOOL bUnicode, WNDPROC pfn)
{
    if (bUnicode)
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)pfn);
    else
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)pfn);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CHookSink

CQKVHookManager::CHookSink::CHookSink(HWND hWnd)
    : m_hWnd(hWnd), m_bUnicode(::IsWindowUnicode(hWnd)), m_bDestroying(FALSE), m_nDispatching(0),
      m_bDeleteAfterDispatch(FALSE)
{
    // The Ptr forms: a procedure's address does not fit in 32 bits.
    if (m_bUnicode)
        m_pOldWndProc = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)HookWndProc);
    else
        m_pOldWndProc = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)HookWndProc);
}

CQKVHookManager::CHookSink::~CHookSink()
{
    for (INT_PTR i = 0; i < GetSize(); i++)
    {
        if (GetAt(i)->m_bAutoDelete)
            delete GetAt(i);
    }
    RemoveAll();
}

int CQKVHookManager::CHookSink::Find(CQKVHookManagerHookAble* pHook) const
{
    for (INT_PTR i = 0; i < GetSize(); i++)
    {
        if (GetAt(i) == pHook)
            return (int)i;
    }
    return -1;
}

LRESULT CQKVHookManager::CHookSink::CallPrevWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) const
{
    // A Unicode window's messages stay wide: handing them on as ANSI would garble every text.
    return m_bUnicode ? ::CallWindowProcW(m_pOldWndProc, hWnd, nMessage, wParam, lParam)
                      : ::CallWindowProcA(m_pOldWndProc, hWnd, nMessage, wParam, lParam);
}

BOOL CQKVHookManager::CHookSink::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                               LRESULT& lResult)
{
    if (nMessage == GetSinkRemovedMessage() && (WNDPROC)wParam == m_pOldWndProc)
    {
        // A sink further down the chain leaves: its previous procedure becomes ours.
        m_pOldWndProc = (WNDPROC)lParam;
        lResult = 1;
        return TRUE;
    }
    for (INT_PTR i = GetSize() - 1; i >= 0;)
    {
        int nResult = GetAt(i)->OnHookMessage(hWnd, nMessage, wParam, lParam, lResult);
        // The window went while it answered: nobody is left to pass the message to.
        if (m_bDestroying)
            return TRUE;
        if (nResult == 1)
            return TRUE;
        if (nResult == 2)
            return FALSE;
        // The answer may have removed entries; go on with those below.
        i = std::min(i - 1, GetSize() - 1);
    }
    return FALSE;
}

void CQKVHookManager::CHookSink::RemoveHookAble(CQKVHookManagerHookAble* pHook)
{
    int nIndex = Find(pHook);
    if (nIndex < 0)
        return;
    RemoveAt(nIndex);
    if (pHook->m_bAutoDelete)
        delete pHook;
    if (GetSize() > 0)
        return;
    UnhookWindow();
    CQKVHookManager* pManager = QKVGetHookManager();
    CHookSink* pMapped = NULL;
    if (pManager->m_mapHooks.Lookup(m_hWnd, pMapped) && pMapped == this)
        pManager->m_mapHooks.RemoveKey(m_hWnd);
    pManager->DeleteSink(this);
}

void CQKVHookManager::CHookSink::UnhookWindow()
{
    if (!::IsWindow(m_hWnd))
        return;
    if (!m_bDestroying &&
        ::SendMessageW(m_hWnd, GetSinkRemovedMessage(), (WPARAM)HookWndProc, (LPARAM)m_pOldWndProc) != 0)
        return;
    SetWndProc(m_hWnd, m_bUnicode, m_pOldWndProc);
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVHookManager

CQKVHookManager::CQKVHookManager() : m_mapHooks(10)
{
}

CQKVHookManager::~CQKVHookManager()
{
    RemoveAll();
}

UINT AFX_CDECL CQKVHookManager::GetSinkRemovedMessage()
{
    static const UINT s_nMessage = ::RegisterWindowMessageW(L"WM_HOOKMANAGER_SINKREMOVED");
    return s_nMessage;
}

CQKVHookManager* AFXAPI QKVGetHookManager()
{
    static CQKVHookManager s_manager;
    return &s_manager;
}

CQKVHookManager::CHookSink* CQKVHookManager::Lookup(HWND hWnd) const
{
    CHookSink* pSink = NULL;
    return m_mapHooks.Lookup(hWnd, pSink) ? pSink : NULL;
}

void CQKVHookManager::SetHook(HWND hWnd, CQKVHookManagerHookAble* pHook)
{
    if (pHook == NULL || !::IsWindow(hWnd))
        return;
    CHookSink* pSink = Lookup(hWnd);
    if (pSink == NULL)
    {
        pSink = new CHookSink(hWnd);
        m_mapHooks.SetAt(hWnd, pSink);
    }
    if (pSink->Find(pHook) < 0)
        pSink->Add(pHook);
}

void CQKVHookManager::RemoveHook(HWND hWnd, CQKVHookManagerHookAble* pHook)
{
    if (CHookSink* pSink = Lookup(hWnd))
        pSink->RemoveHookAble(pHook);
}

void CQKVHookManager::RemoveAllHooks(CQKVHookManagerHookAble* pHook)
{
    CArray<CHookSink*, CHookSink*> arrSinks;
    for (POSITION pos = m_mapHooks.GetStartPosition(); pos != NULL;)
    {
        HWND hWnd;
        CHookSink* pSink;
        m_mapHooks.GetNextAssoc(pos, hWnd, pSink);
        if (pSink->Find(pHook) >= 0)
            arrSinks.Add(pSink);
    }
    // Taken out everywhere first, deleted (when it asks for it) once.
    BOOL bAutoDelete = pHook->m_bAutoDelete;
    pHook->m_bAutoDelete = FALSE;
    for (INT_PTR i = 0; i < arrSinks.GetSize(); i++)
        arrSinks[i]->RemoveHookAble(pHook);
    if (bAutoDelete)
        delete pHook;
}

void CQKVHookManager::DeleteSink(CHookSink* pSink)
{
    if (pSink->m_nDispatching == 0)
    {
        delete pSink;
        return;
    }
    // Kept until its message is done with, but out of the map: RemoveAllHooks no longer finds it, so the
    // hook-ables it does not own may be freed before then (a frame closed from a box of one of its own
    // commands) and must not be looked at again. The ones it owns go with it.
    for (INT_PTR i = pSink->GetSize() - 1; i >= 0; i--)
    {
        if (!pSink->GetAt(i)->m_bAutoDelete)
            pSink->RemoveAt(i);
    }
    pSink->m_bDeleteAfterDispatch = TRUE;
}

void CQKVHookManager::RemoveWindow(HWND hWnd)
{
    CHookSink* pSink = Lookup(hWnd);
    if (pSink == NULL)
        return;
    pSink->m_bDestroying = TRUE;
    pSink->UnhookWindow();
    m_mapHooks.RemoveKey(hWnd);
    DeleteSink(pSink);
}

void CQKVHookManager::RemoveAll()
{
    CArray<CHookSink*, CHookSink*> arrSinks;
    for (POSITION pos = m_mapHooks.GetStartPosition(); pos != NULL;)
    {
        HWND hWnd;
        CHookSink* pSink;
        m_mapHooks.GetNextAssoc(pos, hWnd, pSink);
        arrSinks.Add(pSink);
    }
    m_mapHooks.RemoveAll();
    for (INT_PTR i = 0; i < arrSinks.GetSize(); i++)
    {
        arrSinks[i]->UnhookWindow();
        DeleteSink(arrSinks[i]);
    }
}

LRESULT CQKVHookManager::Default()
{
    const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    return DefaultWithParams(msg.wParam, msg.lParam);
}

LRESULT CQKVHookManager::DefaultWithParams(WPARAM wParam, LPARAM lParam)
{
    const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    CHookSink* pSink = Lookup(msg.hwnd);
    return pSink ? pSink->CallPrevWndProc(msg.hwnd, msg.message, wParam, lParam) : 0;
}

LRESULT CALLBACK CQKVHookManager::HookWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CCurrentMessageScope scope(hWnd, nMessage, wParam, lParam);
    CQKVHookManager* pManager = QKVGetHookManager();
    CHookSink* pSink = pManager->Lookup(hWnd);
    if (pSink == NULL)
        return 0;

    if (nMessage == WM_NCDESTROY)
    {
        WNDPROC pfnOld = pSink->m_pOldWndProc;
        BOOL bUnicode = pSink->m_bUnicode;
        pManager->RemoveWindow(hWnd);
        return bUnicode ? ::CallWindowProcW(pfnOld, hWnd, nMessage, wParam, lParam)
                        : ::CallWindowProcA(pfnOld, hWnd, nMessage, wParam, lParam);
    }

    // The sink stays alive until this message is done with, even when an answer empties it or the window
    // procedure destroys the window.
    pSink->m_nDispatching++;
    LRESULT lResult = 0;
    if (!pSink->OnHookMessage(hWnd, nMessage, wParam, lParam, lResult))
        lResult = pSink->CallPrevWndProc(hWnd, nMessage, wParam, lParam);
    if (--pSink->m_nDispatching == 0 && pSink->m_bDeleteAfterDispatch)
        delete pSink;
    return lResult;
}
