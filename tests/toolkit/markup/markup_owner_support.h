// A hidden owner window for the markup tests that route mouse messages, and a delegate that records
// the events it is invoked for.
#pragma once

#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupTextElement.h"
#include "markup_test_support.h"

#include <string>
#include <vector>

// Records every event it is invoked for, as "Event:text of the sender".
inline std::vector<std::wstring> g_events;

inline std::wstring NameOf(CQKVMarkupObject* pObject)
{
    if (pObject == NULL)
        return L"(null)";
    LPCWSTR lpszName = QKVMarkupGetString(pObject->GetValue(CQKVMarkupObject::m_pNameProperty));
    if (lpszName)
        return lpszName;
    if (pObject->IsKindOf(CQKVMarkupRun::GetMarkupType()))
        return static_cast<CQKVMarkupRun*>(pObject)->GetText();
    return pObject->GetType()->GetClassName();
}

class CRecordingDelegate : public CQKVMarkupDelegate
{
public:
    explicit CRecordingDelegate(BOOL bHandle = FALSE) : m_bHandle(bHandle) {}
    void Invoke(CQKVMarkupObject* pSender, CQKVMarkupRoutedEventArgs* pArgs) override
    {
        g_events.push_back(std::wstring(pArgs->m_pEvent->GetName()) + L":" + NameOf(pSender));
        if (m_bHandle)
            pArgs->m_bHandled = TRUE;
    }
    BOOL m_bHandle;
};

// A hidden top-level window that relays every message to the tree in g_pRoot and counts the
// context's redraw messages.
inline CQKVMarkupUIElement* g_pRoot = NULL;
inline int g_nRedraws = 0;

inline LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == QKV_WM_MARKUP_INVALIDATED)
        g_nRedraws++;
    LRESULT lResult = 0;
    if (g_pRoot && QKVMarkupRelayMessage(g_pRoot, message, wParam, lParam, &lResult))
        return lResult;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

class COwnerWindow
{
public:
    explicit COwnerWindow(BOOL bShown = FALSE)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = ::GetModuleHandleW(NULL);
        wc.lpszClassName = L"MarkupTestOwner";
        ::RegisterClassW(&wc);
        m_hwnd = ::CreateWindowExW(WS_EX_NOACTIVATE, L"MarkupTestOwner", L"", WS_POPUP, 0, 0, 400, 200, NULL, NULL,
                                   wc.hInstance, NULL);
        // Shown (never activated) only where a test reads the update region, which hidden windows lack.
        if (bShown)
            ::SetWindowPos(m_hwnd, NULL, 0, 0, 0, 0,
                           SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        g_events.clear();
        g_nRedraws = 0;
    }
    ~COwnerWindow()
    {
        g_pRoot = NULL;
        ::DestroyWindow(m_hwnd);
    }
    operator HWND() const { return m_hwnd; }

    void Move(int x, int y) { ::SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    LRESULT Send(UINT message, int x = 0, int y = 0, WPARAM wParam = 0)
    {
        return ::SendMessageW(m_hwnd, message, wParam, MAKELPARAM(x, y));
    }

private:
    HWND m_hwnd;
};

// Lays the root out at (0, 0) and draws it once, as a window's paint would.
inline void LayOut(CQKVMarkupUIElement* pRoot, int cx = 400, int cy = 200)
{
    wndtest::Dib dib(cx, cy);
    RECT rc = {0, 0, cx, cy};
    QKVMarkupRenderElement(pRoot, dib.dc, &rc);
}


// The object named so in the logical tree below pObject (itself included), or NULL.
inline CQKVMarkupObject* FindByName(CQKVMarkupObject* pObject, LPCWSTR lpszName)
{
    if (pObject == NULL)
        return NULL;
    LPCWSTR lpsz = QKVMarkupGetString(pObject->GetValue(CQKVMarkupObject::m_pNameProperty));
    if (lpsz && wcscmp(lpsz, lpszName) == 0)
        return pObject;
    for (int i = 0; i < pObject->GetLogicalChildrenCount(); i++)
    {
        CQKVMarkupObject* pFound = FindByName(pObject->GetLogicalChild(i), lpszName);
        if (pFound)
            return pFound;
    }
    return NULL;
}

inline BOOL IsMouseOver(CQKVMarkupObject* pObject)
{
    CQKVMarkupBool* pValue = static_cast<CQKVMarkupBool*>(pObject->GetValue(CQKVMarkupInputElement::m_pIsMouseOverProperty));
    return pValue && pValue->GetValue();
}
