// A site window for command-bar tests (a plain top-level window that lays out its bars on WM_SIZE and
// records what the bars tell it), and a few helpers.
#pragma once

#include <framework/Gdi.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>
#include <framework/Wnd.h>

#include "common/window_test_support.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/bars/QKVToolBar.h"

#include <functional>
#include <vector>

namespace cbtest
{
// A frame of the toolkit made as a top-level popup that is never activated.
template <class TFrame> class CPopupFrame : public TFrame
{
public:
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.dwExStyle |= WS_EX_NOACTIVATE | WS_EX_TOPMOST;
        cs.style = (cs.style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP;
        return TFrame::PreCreateWindow(cs);
    }
};

struct SiteMessage
{
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
    CString strText;   // WM_SETMESSAGESTRING's text
};

class CTestSite : public CWnd
{
public:
    CTestSite() : m_pCommandBars(NULL) {}
    ~CTestSite()
    {
        if (m_pCommandBars)
            m_pCommandBars->InternalRelease();
        if (m_hWnd)
            DestroyWindow();
    }

    // A shown, never activated top-level window with command bars and their dock bars.
    BOOL CreateSite(const CRect& rc, BOOL bCommandBars = TRUE)
    {
        if (!wndtest::CreateShownPopup(this, rc))
            return FALSE;
        if (bCommandBars)
        {
            m_pCommandBars = new CQKVCommandBars();
            m_pCommandBars->SetSite(this);
            m_pCommandBars->CreateDockBars();
        }
        return TRUE;
    }

    // Lays the bars out as a frame would.
    void Layout()
    {
        CRect rc;
        GetClientRect(&rc);
        SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
    }

    // A tool bar of caption-only buttons (id 0), laid out; the expand button only when asked, since the
    // keyboard reaches it like any control.
    CQKVToolBar* AddCaptionBar(LPCTSTR lpszTitle, int nPosition, const std::vector<LPCTSTR>& captions,
                               BOOL bExpandButton = FALSE)
    {
        CQKVToolBar* pBar = m_pCommandBars->AddToolBar(lpszTitle, nPosition);
        pBar->ShowExpandButton(bExpandButton);
        for (LPCTSTR lpszCaption : captions)
        {
            CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, 0);
            pControl->SetCaption(lpszCaption);
            pControl->SetStyle(qkvStyleCaptionOnly);
        }
        Layout();
        return pBar;
    }

    int Count(UINT nMessage) const
    {
        int n = 0;
        for (const SiteMessage& m : m_messages)
            n += m.nMessage == nMessage ? 1 : 0;
        return n;
    }
    const SiteMessage* Last(UINT nMessage) const
    {
        for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it)
            if (it->nMessage == nMessage)
                return &*it;
        return NULL;
    }
    int CommandCount(UINT nId) const
    {
        int n = 0;
        for (UINT id : m_commands)
            n += id == nId ? 1 : 0;
        return n;
    }

    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if ((message >= QKVWM_BARSHOWNORHIDDEN && message <= QKVWM_TEAROFF) || message == WM_SETMESSAGESTRING ||
            message == WM_POPMESSAGESTRING)
        {
            SiteMessage m = {message, wParam, lParam, CString()};
            if (message == WM_SETMESSAGESTRING && lParam)
                m.strText = (LPCTSTR)lParam;
            m_messages.push_back(m);
            if (m_onMessage)
            {
                LRESULT lResult = 0;
                if (m_onMessage(message, wParam, lParam, lResult))
                {
                    *pResult = lResult;
                    return TRUE;
                }
            }
        }
        if (message == WM_COMMAND && lParam == 0)
            m_commands.push_back(LOWORD(wParam));
        if (message == WM_SIZE)
        {
            RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }

    CQKVCommandBars* m_pCommandBars;
    std::vector<SiteMessage> m_messages;
    std::vector<UINT> m_commands;
    // Answers a site message: TRUE with lResult set ends it there.
    std::function<BOOL(UINT, WPARAM, LPARAM, LRESULT&)> m_onMessage;
};

// Dispatches what is queued (with a wait of at most nMilliseconds for done()).
inline void Pump(DWORD nMilliseconds = 0, const std::function<bool()>& done = nullptr)
{
    wndtest::Pump(nMilliseconds, done);
}

// The same through the frame's pre-translation, as the application's message loop does (Alt, mnemonics).
inline void PumpFrame(CWnd* pFrame, DWORD nMilliseconds, const std::function<bool()>& done = nullptr)
{
    DWORD dwStart = ::GetTickCount();
    for (;;)
    {
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        {
            if (pFrame->PreTranslateMessage(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        if ((done && done()) || ::GetTickCount() - dwStart >= nMilliseconds)
            return;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
    }
}

// While it lives every control counts as lying in a ribbon caption drawn on glass (desktop composition)
// when it is told so, and as not on glass otherwise; the answer registered before comes back afterwards.
class CControlsOnGlassScope
{
public:
    CControlsOnGlassScope() : m_pfnSaved(CQKVPaintManager::GetControlOnGlassTest())
    {
        CQKVPaintManager::SetControlOnGlassTest(&IsOnGlass);
    }
    ~CControlsOnGlassScope()
    {
        CQKVPaintManager::SetControlOnGlassTest(m_pfnSaved);
        OnGlass() = FALSE;
    }
    void Set(BOOL bOnGlass) { OnGlass() = bOnGlass; }

private:
    CQKVPaintManager::PFNISCONTROLONGLASS m_pfnSaved;
    static BOOL& OnGlass()
    {
        static BOOL s_bOnGlass = FALSE;
        return s_bOnGlass;
    }
    static BOOL IsOnGlass(const CQKVControl*) { return OnGlass(); }
};

// The clipboard's text, and emptying it.
inline CString ClipboardText()
{
    CString str;
    if (::OpenClipboard(NULL))
    {
        HANDLE h = ::GetClipboardData(CF_UNICODETEXT);
        if (h)
        {
            str = (LPCWSTR)::GlobalLock(h);
            ::GlobalUnlock(h);
        }
        ::CloseClipboard();
    }
    return str;
}
inline void ClearClipboard()
{
    if (::OpenClipboard(NULL))
    {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
}

// Looks, from inside a tracking loop started while it lives, at the innermost popup shown: keeps the id and
// the enabled state of each of its controls, then runs the control of nRun (0: closes the popup instead).
class CTrackedPopupProbe
{
public:
    explicit CTrackedPopupProbe(UINT nRun) : m_nRun(nRun)
    {
        Current() = this;
        m_nTimer = ::SetTimer(NULL, 0, 20, &OnTimer);
    }
    ~CTrackedPopupProbe()
    {
        ::KillTimer(NULL, m_nTimer);
        Current() = NULL;
    }
    std::vector<std::pair<UINT, BOOL>> m_items;

private:
    static CTrackedPopupProbe*& Current()
    {
        static CTrackedPopupProbe* s_pProbe = NULL;
        return s_pProbe;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        CTrackedPopupProbe* pThis = Current();
        CQKVCommandBar* pPopup = QKVGetThreadMouseManager()->GetTopTracked();
        if (!pThis || !pPopup || !pThis->m_items.empty())
            return;
        CQKVControl* pRun = NULL;
        for (int i = 0; i < pPopup->GetControlCount(); i++)
        {
            CQKVControl* pControl = pPopup->GetControl(i);
            pThis->m_items.push_back({(UINT)pControl->GetID(), pControl->GetEnabled()});
            if (pThis->m_nRun && (UINT)pControl->GetID() == pThis->m_nRun)
                pRun = pControl;
        }
        if (pRun)
            pRun->OnExecute();
        else
            pPopup->OnTrackLost();
    }
    UINT m_nRun;
    UINT_PTR m_nTimer;
};

// A bar drawn through WM_PRINTCLIENT into a 32-bit DIB of its client size.
struct BarPicture : wndtest::Dib
{
    explicit BarPicture(CWnd* pBar) : Dib(ClientWidth(pBar), ClientHeight(pBar), RGB(1, 2, 3))
    {
        pBar->SendMessage(WM_PRINTCLIENT, (WPARAM)dc.GetSafeHdc(), PRF_CLIENT);
        ::GdiFlush();
    }
    static int ClientWidth(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetClientRect(&rc);
        return rc.Width() > 0 ? rc.Width() : 1;
    }
    static int ClientHeight(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetClientRect(&rc);
        return rc.Height() > 0 ? rc.Height() : 1;
    }
};

// Where a popup's captions and shortcuts lie, for golden pictures (another FreeType may shape them a little
// differently): right of the icon column, left of the submenu arrows and of the split items' drop-down part,
// so that marks, icons and arrows must match.
inline std::vector<RECT> PopupTextAreas(CQKVPopupBar* pPopup)
{
    CQKVPaintManager* pPaintManager = CQKVPaintManager::GetGlobal();
    int xText = pPaintManager->GetPopupBarGripperWidth(pPopup) - 1 + pPaintManager->m_nPopupBarTextPadding;
    std::vector<RECT> arAreas;
    for (int i = 0; i < pPopup->GetControlCount(); i++)
    {
        CQKVControl* pControl = pPopup->GetControl(i);
        CRect rc = pControl->GetRect();
        int cxRight = pControl->GetType() == qkvControlTypeSplitPopup
                          ? (pPaintManager->m_nSplitButtonPopupWidth > 20 ? pPaintManager->m_nSplitButtonPopupWidth : 20) + 1
                          : 19;
        arAreas.push_back(CRect(rc.left + xText, rc.top, rc.right - cxRight, rc.bottom));
    }
    return arAreas;
}

// The paint manager's colour of a table index.
inline COLORREF PmColor(int nIndex)
{
    return CQKVPaintManager::GetGlobal()->GetColor(nIndex);
}

// A short-lived application object (the options live under its registry key or in its profile file).
class CScopedApp
{
public:
    CScopedApp() : m_pState(AfxGetThreadState()), m_pSaved(m_pState->m_pCurrentWinThread), m_pApp(new CWinApp(_T("Cb")))
    {
    }
    ~CScopedApp()
    {
        delete m_pApp;
        m_pState->m_pCurrentWinThread = m_pSaved;
        // A main window destroyed in the test posted the quit: the loops of later tests must not end on it.
        MSG msg;
        while (::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
    }
    CWinApp* operator->() const { return m_pApp; }

private:
    _AFX_THREAD_STATE* m_pState;
    CWinThread* m_pSaved;
    CWinApp* m_pApp;
};

// An application whose main window is a hidden top-level window (the looks open their visual-style classes
// for the main window).
class CScopedMainWnd : public CScopedApp
{
public:
    CScopedMainWnd()
    {
        m_wnd.CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("Main"), WS_POPUP, 0, 0, 10, 10, NULL, NULL);
        (*this)->m_pMainWnd = &m_wnd;
    }
    ~CScopedMainWnd()
    {
        (*this)->m_pMainWnd = NULL;
        m_wnd.DestroyWindow();
    }

private:
    CWnd m_wnd;
};

// An application whose profile is a fresh INI file, or a fresh registry key; both are removed afterwards.
class CScopedProfile : public CScopedApp
{
public:
    explicit CScopedProfile(BOOL bRegistry) : m_bRegistry(bRegistry)
    {
        TCHAR szDir[MAX_PATH], szFile[MAX_PATH];
        ::GetTempPath(MAX_PATH, szDir);
        ::GetTempFileName(szDir, _T("cbp"), 0, szFile);
        m_strFile = szFile;
        ::DeleteFile(m_strFile);
        m_strCompany.Format(_T("QKVCbProfile-%lu"), ::GetCurrentProcessId());
        if (bRegistry)
        {
            (*this)->SetRegistryKey(m_strCompany);
        }
        else
        {
            free((void*)(*this)->m_pszProfileName);
            (*this)->m_pszProfileName = _tcsdup(m_strFile);
        }
    }
    ~CScopedProfile()
    {
        ::DeleteFile(m_strFile);
        CString strKey = _T("Software\\") + m_strCompany;
        ::RegDeleteTree(HKEY_CURRENT_USER, strKey);
        ::RegDeleteKey(HKEY_CURRENT_USER, strKey);
    }
    const char* Name() const { return m_bRegistry ? "registry" : "profile file"; }

    BOOL m_bRegistry;
    CString m_strFile;
    CString m_strCompany;
};

// Mnemonics pick their controls by the keys' characters; a test keeps key translation independent of the
// machine's layout for the letters it uses.
inline UINT WINAPI LetterKeys(UINT uCode, UINT uMapType)
{
    if (uMapType == MAPVK_VK_TO_CHAR && ((uCode >= 'A' && uCode <= 'Z') || (uCode >= '0' && uCode <= '9')))
        return uCode;
    return ::MapVirtualKeyW(uCode, uMapType);
}

struct LetterKeysScope
{
    LetterKeysScope() { CQKVShortcutManager::s_pfnMapVirtualKey = &LetterKeys; }
    ~LetterKeysScope() { CQKVShortcutManager::s_pfnMapVirtualKey = &::MapVirtualKeyW; }
};

} // namespace cbtest
