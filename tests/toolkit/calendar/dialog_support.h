// Drives the dialogs a test opens (modal ones, the ones they open in turn, and system dialogs): each
// dialog created while a driver lives gets the next script (in the order the windows are created),
// whose steps run one per timer tick while that dialog is the innermost one still enabled. Dialogs are placed off the screen (never mapped, so
// they go quickly). A dialog without a script, or one still open after its steps, is cancelled and
// counted as a failure, so a test cannot hang on it. Message boxes go through the test application,
// which records them.
#pragma once

#include <framework/Dialog.h>
#include <framework/WinApp.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace calendar_test
{
class CDialogDriver
{
public:
    typedef std::function<void(CWnd*)> STEP;

    CDialogDriver()
    {
        s_pDriver = this;
        m_hHook = ::SetWindowsHookEx(WH_CBT, CbtProc, NULL, ::GetCurrentThreadId());
        m_uTimer = ::SetTimer(NULL, 0, 5, TimerProc);
    }
    ~CDialogDriver()
    {
        ::KillTimer(NULL, m_uTimer);
        ::UnhookWindowsHookEx(m_hHook);
        s_pDriver = NULL;
        EXPECT_EQ(0, m_nUnexpected) << "dialogs without a script, or left open after it";
    }

    // The steps for the next dialog created.
    void Script(std::vector<STEP> steps) { m_scripts.push_back({NULL, std::move(steps), 0}); }
    // How many dialogs were created.
    int Created() const { return m_nCreated; }
    // The window that last asked for the keyboard focus (the dialogs are not active, so a request is
    // what a test sees).
    HWND FocusRequested() const { return m_hFocusRequested; }
    // TRUE when the focus was last asked for by the dialog item nID or a window inside it.
    BOOL IsFocusOn(CWnd* pDlg, int nID) const
    {
        HWND hItem = ::GetDlgItem(pDlg->m_hWnd, nID);
        return hItem && m_hFocusRequested && (m_hFocusRequested == hItem || ::IsChild(hItem, m_hFocusRequested));
    }

    // A click as the user makes it: posted, so that a dialog it opens runs its own loop outside the step.
    static void Click(CWnd* pDlg, int nID)
    {
        pDlg->PostMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)::GetDlgItem(pDlg->m_hWnd, nID));
    }
    static CString Text(CWnd* pDlg, int nID)
    {
        CString str;
        pDlg->GetDlgItemText(nID, str);
        return str;
    }
    // A date-time picker's value, as the user picks it: set, then notified to the dialog.
    static void PickDateTime(CWnd* pDlg, int nID, const COleDateTime& dt)
    {
        SYSTEMTIME st = {};
        dt.GetAsSystemTime(st);
        HWND hPicker = ::GetDlgItem(pDlg->m_hWnd, nID);
        ::SendMessage(hPicker, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
        NMDATETIMECHANGE nm = {};
        nm.nmhdr.hwndFrom = hPicker;
        nm.nmhdr.idFrom = nID;
        nm.nmhdr.code = DTN_DATETIMECHANGE;
        nm.dwFlags = GDT_VALID;
        nm.st = st;
        pDlg->SendMessage(WM_NOTIFY, nID, (LPARAM)&nm);
    }
    static COleDateTime GetDateTime(CWnd* pDlg, int nID)
    {
        SYSTEMTIME st = {};
        ::SendDlgItemMessage(pDlg->m_hWnd, nID, DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
        return COleDateTime(st);
    }
    // A combo box's text as typed, or an item chosen, each notified to the dialog.
    static void TypeComboText(CWnd* pDlg, int nID, LPCTSTR pszText)
    {
        pDlg->SetDlgItemText(nID, pszText);
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(nID, CBN_EDITCHANGE), (LPARAM)::GetDlgItem(pDlg->m_hWnd, nID));
    }
    static void ChooseComboItem(CWnd* pDlg, int nID, int nIndex)
    {
        pDlg->SendDlgItemMessage(nID, CB_SETCURSEL, nIndex);
        pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), (LPARAM)::GetDlgItem(pDlg->m_hWnd, nID));
    }
    static void SetCheck(CWnd* pDlg, int nID, BOOL bCheck)
    {
        pDlg->CheckDlgButton(nID, bCheck ? BST_CHECKED : BST_UNCHECKED);
    }
    // A step that lets the dialog run on (its own timers fire) until the condition holds, or at most
    // that long (a loaded machine delays timers).
    static STEP WaitFor(std::function<bool(CWnd*)> fnDone, DWORD dwTimeout = 30000)
    {
        auto pStart = std::make_shared<std::pair<bool, DWORD>>(false, 0);
        return [pStart, fnDone, dwTimeout](CWnd* pDlg) {
            if (!pStart->first)
                *pStart = {true, ::GetTickCount()};
            if (!fnDone(pDlg) && ::GetTickCount() - pStart->second < dwTimeout)
                s_bAgain = true;
        };
    }

private:
    struct SCRIPT
    {
        HWND hWnd;
        std::vector<STEP> steps;
        size_t nNext;
        int nIdleTicks = 0;
    };

    static bool IsDialogClass(LPCREATESTRUCT lpcs)
    {
        if (IS_INTRESOURCE(lpcs->lpszClass))
            return LOWORD((ULONG_PTR)lpcs->lpszClass) == 32770;
        return lstrcmpi(lpcs->lpszClass, _T("#32770")) == 0;
    }

    static LRESULT CALLBACK CbtProc(int nCode, WPARAM wParam, LPARAM lParam)
    {
        CDialogDriver* pThis = s_pDriver;
        if (pThis && nCode == HCBT_SETFOCUS)
            pThis->m_hFocusRequested = (HWND)wParam;
        // The dialogs are never activated (a window that was active is slow to go under Wine).
        if (pThis && nCode == HCBT_ACTIVATE && pThis->IsScripted((HWND)wParam))
            return 1;
        if (pThis && nCode == HCBT_CREATEWND)
        {
            LPCREATESTRUCT lpcs = ((CBT_CREATEWND*)lParam)->lpcs;
            if (!(lpcs->style & WS_CHILD) && IsDialogClass(lpcs))
            {
                lpcs->x = -30000;
                lpcs->y = -30000;
                pThis->m_nCreated++;
                if ((size_t)pThis->m_nCreated <= pThis->m_scripts.size())
                    pThis->m_scripts[pThis->m_nCreated - 1].hWnd = (HWND)wParam;
                else
                    pThis->m_scripts.push_back({(HWND)wParam, {}, 0});
            }
        }
        return ::CallNextHookEx(NULL, nCode, wParam, lParam);
    }

    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD)
    {
        CDialogDriver* pThis = s_pDriver;
        if (!pThis)
            return;
        // The innermost dialog: the last created that still exists and takes input.
        for (size_t i = pThis->m_scripts.size(); i-- > 0;)
        {
            SCRIPT& script = pThis->m_scripts[i];
            if (!script.hWnd || !::IsWindow(script.hWnd) || !::IsWindowEnabled(script.hWnd))
                continue;
            if (script.nNext < script.steps.size())
            {
                size_t nStep = script.nNext;
                STEP step = script.steps[nStep];
                s_bAgain = false;
                step(CWnd::FromHandle(script.hWnd));
                if (!s_bAgain)
                    pThis->m_scripts[i].nNext = nStep + 1;
            }
            else if (++script.nIdleTicks > 400)
            {
                pThis->m_nUnexpected++;
                ::PostMessage(script.hWnd, WM_COMMAND, IDCANCEL, 0);
                script.nIdleTicks = 0;
            }
            return;
        }
    }

    bool IsScripted(HWND hWnd) const
    {
        for (const SCRIPT& script : m_scripts)
            if (script.hWnd == hWnd)
                return true;
        return false;
    }

    std::vector<SCRIPT> m_scripts;
    HWND m_hFocusRequested = NULL;
    int m_nCreated = 0;
    int m_nUnexpected = 0;
    HHOOK m_hHook = NULL;
    UINT_PTR m_uTimer = 0;
    static inline CDialogDriver* s_pDriver = NULL;
    // Set by a step that wants to run again at the next tick.
    static inline bool s_bAgain = false;
};

// Records the message boxes shown through the framework (and answers them).
class CMessageBoxApp : public CWinApp
{
public:
    CMessageBoxApp() : CWinApp(_T("CalendarDialogTest")) {}
    int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) override
    {
        m_arPrompts.push_back(lpszPrompt);
        m_arTypes.push_back(nType);
        return m_nAnswer;
    }
    std::vector<CString> m_arPrompts;
    std::vector<UINT> m_arTypes;
    int m_nAnswer = IDOK;
};
} // namespace calendar_test
