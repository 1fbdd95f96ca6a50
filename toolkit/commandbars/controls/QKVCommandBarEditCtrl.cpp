/*
 * Hosts the text field of a bar control, on a rich-edit window when the library loads and a plain
 * edit window otherwise, plus a companion that follows the shell's auto-complete list. Messages
 * enter through WindowProc, which passes focus, Enter, right-click and destruction on to the owner
 * control and leaves the rest to DefEditProc. Text changes come separately, by the reflected
 * EN_CHANGE in OnChildNotify. The companion shares one hook handle and one owner pointer among its
 * instances, so a single instance tracks at a time. Init binds it to the edit window, and SetHook
 * then starts and stops the tracking.
 */
#include "commandbars/controls/QKVCommandBarEditCtrl.h"

#include <framework/Gdi.h>
#include <framework/ModuleState.h>

#include "common/QKVResourceManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"

IMPLEMENT_DYNCREATE(CQKVCommandBarEditCtrl, CEdit)

// ---------------------------------------------------------------------------------------------------------------
// The rich-edit library

namespace
{
struct CRichEditLibraryHolder
{
    QKV_RICHEDIT_LIBRARY lib;
    CRichEditLibraryHolder()
    {
        // The build is wide: the version-2 library's wide class, else the first library's class.
        lib.hModule = ::LoadLibrary(_T("RICHED20.DLL"));
        lib.lpszClassName = _T("RichEdit20W");
        lib.bVersion2 = TRUE;
        if (!lib.hModule)
        {
            // Handle, class name and version flag are set together, because each library registers
            // its own window class and understands its own structure sizes. If this load fails
            // too, hModule stays NULL and is the sign to use a plain edit window.
            lib.hModule = ::LoadLibrary(_T("RICHED32.DLL"));
            lib.lpszClassName = _T("RICHEDIT");
            lib.bVersion2 = FALSE;
        }
    }
    ~CRichEditLibraryHolder()
    {
        if (lib.hModule)
            ::FreeLibrary(lib.hModule);
    }
};
} // namespace

// The library is loaded on the first call and stays loaded until the static holder is destroyed at
// shutdown. The pointer is never NULL, so callers must test hModule to learn whether a library was
// found.
const QKV_RICHEDIT_LIBRARY* AFXAPI QKVGetRichEditLibrary()
{
    static CRichEditLibraryHolder holder;
    return &holder.lib;
}

// ---------------------------------------------------------------------------------------------------------------
// The edit window

CQKVCommandBarEditCtrl::CQKVCommandBarEditCtrl() : m_bImeMode(FALSE), m_bOpaquePaint(FALSE), m_bProgrammaticText(FALSE)
{
}

// Creates the window with an empty rectangle, so it has to be sized afterwards. CWnd::Create is
// used for the rich-edit class because CEdit::Create would always make a plain edit window.
BOOL CQKVCommandBarEditCtrl::CreateEdit(DWORD dwStyle, CWnd* pParentWnd)
{
    const QKV_RICHEDIT_LIBRARY* pLib = QKVGetRichEditLibrary();
    if (!pLib->hModule)
        return CEdit::Create(dwStyle, CRect(0, 0, 0, 0), pParentWnd, 0);
    if (!CWnd::Create(pLib->lpszClassName, NULL, dwStyle, CRect(0, 0, 0, 0), pParentWnd, 0))
        return FALSE;
    // A rich-edit control sends no EN_CHANGE until its event mask asks for it; without this line
    // OnChildNotify would never report typing to the owner.
    SendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE);
    // The text mode can be changed only while the control holds no text, so this must come before
    // any text is set.
    SendMessage(EM_SETTEXTMODE, TM_PLAINTEXT | TM_SINGLELEVELUNDO, 0);
    return TRUE;
}

CString CQKVCommandBarEditCtrl::GetText() const
{
    CString strText;
    if (m_hWnd)
        GetWindowText(strText);
    return strText;
}

// Empties the field with m_bProgrammaticText set, then writes the new text with the flag already
// cleared. EN_CHANGE arrives inside each SetWindowText call, so code that reads the flag during
// the notification can tell the clearing from the real change.
void CQKVCommandBarEditCtrl::SetWindowTextProgrammatic(LPCTSTR lpszText)
{
    m_bProgrammaticText = TRUE;
    SetWindowText(_T(""));
    m_bProgrammaticText = FALSE;
    SetWindowText(lpszText);
}

void CQKVCommandBarEditCtrl::ApplyCharFormat(CHARFORMAT2W& cf)
{
    if (!m_hWnd)
        return;
    // The size tells the library which structure it is given. The first version knows only the
    // shorter CHARFORMATW, which has no crBackColor; the separate EM_SETBKGNDCOLOR below sets the
    // window background in either case.
    cf.cbSize = QKVGetRichEditLibrary()->bVersion2 ? sizeof(CHARFORMAT2W) : sizeof(CHARFORMATW);
    SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
    SendMessage(EM_SETBKGNDCOLOR, 0, (LPARAM)cf.crBackColor);
}

// Shows the field only if its control is visible, still belongs to a controls collection and sits
// on a bar that has a window. With bWithBar the bar must itself be visible too. Position, size,
// z-order and activation stay as they are.
void CQKVCommandBarEditCtrl::UpdateVisibility(CQKVControl* pControl, BOOL bWithBar)
{
    if (!m_hWnd)
        return;
    CQKVCommandBar* pBar = pControl->GetParent();
    BOOL bShow = pControl->GetControls() && pBar && pBar->GetSafeHwnd() && (!bWithBar || pBar->IsWindowVisible()) &&
                 pControl->IsVisible();
    SetWindowPos(NULL, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CQKVCommandBarEditCtrl::FillCharFormat(CHARFORMAT2W& cf, CQKVControl* pControl, BOOL bGrey)
{
    ZeroMemory(&cf, sizeof(cf));
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_COLOR | CFM_BACKCOLOR;
    CQKVPaintManager* pPaintManager = pControl->GetPaintManager();
    cf.crTextColor = pPaintManager->GetColor(bGrey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    cf.crBackColor = pPaintManager->GetControlEditBackColor(pControl);
}

// Returns NULL for zero flags, a missing window or a failed Init. Otherwise the caller receives a
// new object that nothing here keeps track of, and must delete it.
CQKVControlComboBoxAutoCompleteWnd* CQKVCommandBarEditCtrl::CreateAutoComplete(DWORD dwFlags)
{
    if (!m_hWnd || dwFlags == 0)
        return NULL;
    CQKVControlComboBoxAutoCompleteWnd* pWnd = new CQKVControlComboBoxAutoCompleteWnd();
    if (FAILED(pWnd->Init(m_hWnd, dwFlags)))
    {
        delete pWnd;
        return NULL;
    }
    return pWnd;
}

// Copy needs a selection, Cut needs a selection in a writable field, and Paste needs a writable
// field and text on the clipboard. Other ids give TRUE as long as the window exists.
BOOL CQKVCommandBarEditCtrl::IsCommandEnabled(UINT nID) const
{
    if (!m_hWnd)
        return FALSE;
    DWORD dwStyle = GetStyle();
    BOOL bWritable = !(dwStyle & ES_READONLY) && !(dwStyle & WS_DISABLED);
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    switch (nID)
    {
    case ID_EDIT_COPY:
        return nStart != nEnd;
    case ID_EDIT_CUT:
        return nStart != nEnd && bWritable;
    case ID_EDIT_PASTE:
        // Windows converts between its text formats on request, so this test also succeeds when a
        // program has put only Unicode text on the clipboard.
        return bWritable && ::IsClipboardFormatAvailable(CF_TEXT);
    }
    return TRUE;
}

// Answers only the enable-state query for the three edit commands; running them is left to
// OnCommand. Everything else returns FALSE without reaching the base class.
BOOL CQKVCommandBarEditCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    (void)pHandlerInfo;
    if ((nID == ID_EDIT_COPY || nID == ID_EDIT_CUT || nID == ID_EDIT_PASTE) && nCode == (int)CN_UPDATE_COMMAND_UI &&
        pExtra)
    {
        ((CCmdUI*)pExtra)->Enable(IsCommandEnabled(nID));
        return TRUE;
    }
    return FALSE;
}

BOOL CQKVCommandBarEditCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (LOWORD(wParam))
    {
    case ID_EDIT_COPY:
        SendMessage(WM_COPY);
        return TRUE;
    case ID_EDIT_CUT:
        SendMessage(WM_CUT);
        return TRUE;
    case ID_EDIT_PASTE:
        SendMessage(WM_PASTE);
        return TRUE;
    }
    return FALSE;
}

BOOL CQKVCommandBarEditCtrl::ProcessKey(UINT nChar, LPARAM lParam)
{
    if (!m_hWnd)
        return FALSE;
    BOOL bControl = ::GetKeyState(VK_CONTROL) < 0;
    // The range from VK_PRIOR to VK_DELETE takes in the paging, Home, End, arrow, Insert and
    // Delete keys. Ctrl+V therefore goes to the field, while a plain V or Ctrl+A returns FALSE and
    // is left to the caller.
    BOOL bEditKey = (bControl && (nChar == 'C' || nChar == 'V' || nChar == 'X' || nChar == 'Z')) ||
                    nChar == VK_BACK || (nChar >= VK_PRIOR && nChar <= VK_DELETE);
    if (!bEditKey)
        return FALSE;
    MSG msg = {m_hWnd, WM_KEYDOWN, (WPARAM)nChar, lParam, 0, {0, 0}};
    return ::IsDialogMessage(m_hWnd, &msg);
}

// Shows Cut, Copy and Paste for a bar's edit field as a menu of the bars' own look, opened within the open
// bar, and runs the picked command on the field. FALSE, showing nothing, when the captions cannot be
// loaded.
BOOL CQKVCommandBarEditCtrl::ShowContextMenu(CQKVControl* pControl, CPoint point)
{
    // The text itself is not used: loading it only proves that the captions are available before
    // any menu is built.
    CString strCut;
    if (!QKVGetResourceManager()->LoadStringInto(&strCut, ID_EDIT_CUT))
        return FALSE;

    CQKVCommandBar* pParentBar = pControl ? pControl->GetParent() : NULL;
    CQKVCommandBars* pCommandBars = pParentBar ? pParentBar->GetCommandBars() : NULL;
    CQKVMouseManager* pMouseManager = pCommandBars ? pCommandBars->GetMouseManager() : QKVGetThreadMouseManager();
    // Paired with LockMouseMove after the menu closes. An early return added between the two would
    // leave the lock count unbalanced.
    pMouseManager->UnlockMouseMove();

    ClientToScreen(&point);
    // A select-all still waiting from the click that gave the focus applies before the menu reads the selection.
    MSG msg;
    // The message is only looked at, not removed. Without this step nothing would be selected yet,
    // and Cut and Copy would appear disabled right after the click that focused the field.
    if (::PeekMessage(&msg, m_hWnd, EM_SETSEL, EM_SETSEL, PM_NOREMOVE))
        SetSel(0, -1);

    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    const UINT ids[] = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};
    for (UINT nID : ids)
    {
        CQKVControl* pButton = pPopup->GetControls()->Add(qkvControlTypeButton, (int)nID);
        if (pButton)
            pButton->SetEnabled(IsCommandEnabled(nID));
    }

    UINT nFlags = QKV_TPM_RETURNCMD | QKV_TPM_NONOTIFY | QKV_TPM_RECURSE;
    if (pParentBar && pParentBar->GetSafeHwnd() && (pParentBar->GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RIGHT)))
        nFlags |= QKV_TPM_RIGHTALIGN;
    UINT nCommand = 0;
    // The handle is kept aside because the menu runs its own message loop, during which the field
    // may be destroyed. The picked command runs only if that window still exists.
    HWND hWnd = m_hWnd;
    CQKVCommandBars::TrackPopupBar(pPopup, nFlags, point.x, point.y, this, NULL, NULL, &nCommand);
    if (nCommand && ::IsWindow(hWnd))
        OnCommand(nCommand, 0);

    pMouseManager->LockMouseMove();
    pPopup->InternalRelease();
    if (pParentBar && pParentBar->GetSafeHwnd())
    {
        pParentBar->Redraw(NULL, FALSE);
        pParentBar->UpdateWindow();
    }
    return TRUE;
}

// The edit field of a bar control: it tells the owner control of focus changes, Enter and the right
// button; on focus the whole text is selected after the click is done. In customise mode presses go to
// the bar, so the field is picked and dragged like any control instead of being edited.
LRESULT CQKVCommandBarEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CQKVControl* pOwner = GetOwnerControl();
    if (!pOwner)
        return DefEditProc(message, wParam, lParam);
    switch (message)
    {
    case WM_SETFOCUS:
    {
        // In customise mode the owner is not told of the focus and no text gets selected; the
        // message just takes its default course.
        if (pOwner->IsCustomizeMode())
            break;
        OnOwnerSetFocus(CWnd::FromHandle((HWND)wParam));
        LRESULT lResult = DefEditProc(message, wParam, lParam);
        SetSel(0, 0);
        SendMessage(EM_SCROLLCARET);
        // The whole text is selected once the click that gave the focus is done.
        PostMessage(EM_SETSEL, 0, -1);
        return lResult;
    }
    case WM_KILLFOCUS:
    {
        LRESULT lResult = DefEditProc(message, wParam, lParam);
        OnOwnerKillFocus();
        return lResult;
    }
    case WM_KEYDOWN:
        // Enter is swallowed only when the owner reports it as handled; otherwise the edit window
        // gets it as usual.
        if (wParam == VK_RETURN && ::GetFocus() == m_hWnd && OnOwnerEnter())
            return 0;
        break;
    case WM_LBUTTONDOWN:
        // In customise mode a press on the field picks and drags its control.
        if (pOwner->IsCustomizeMode() && pOwner->GetParent() && pOwner->GetParent()->GetSafeHwnd())
        {
            // The casts to short keep negative coordinates negative. The point is then moved into
            // the bar's client area: for a field whose client area starts at (40, 3) in the bar, a
            // press at (5, 4) is sent on as (45, 7).
            CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
            MapWindowPoints(pOwner->GetParent(), &pt, 1);
            pOwner->GetParent()->SendMessage(WM_LBUTTONDOWN, wParam, MAKELPARAM(pt.x, pt.y));
            return 0;
        }
        break;
    case WM_RBUTTONDOWN:
    {
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        CQKVCommandBar* pBar = pOwner->GetParent();
        if (pOwner->IsCustomizeMode())
        {
            if (pBar && pBar->GetSafeHwnd())
            {
                MapWindowPoints(pBar, &pt, 1);
                pBar->SendMessage(WM_RBUTTONDOWN, wParam, MAKELPARAM(pt.x, pt.y));
            }
            return 0;
        }
        OnOwnerRightClick();
        if (::GetFocus() != m_hWnd)
            SetFocus();
        // When the menu cannot be shown, the press falls through to the edit window's default
        // handling.
        if (ShowContextMenu(pOwner, pt))
            return 0;
        break;
    }
    // Swallowed so that the edit window's own context menu does not open in addition to the
    // bar-style one.
    case WM_CONTEXTMENU:
        return 0;
    case WM_DESTROY:
        // The text is read here because it can no longer be fetched once the window is gone.
        OnOwnerDestroy(GetText());
        break;
    case QKVWM_TOOLTIP_USEPARENT:
        return 1;
    }
    return DefEditProc(message, wParam, lParam);
}

BOOL CQKVCommandBarEditCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Returning TRUE marks the notification as handled, so the parent window does not process this
    // EN_CHANGE as well.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && GetOwnerControl())
    {
        OnOwnerTextChanged();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

// The base class handles each message first, and the state is updated afterwards. Losing the focus
// also ends IME mode, so the flag cannot stay set if a composition is cut short without its end
// message.
LRESULT CQKVCommandBarEditCtrl::DefEditProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_IME_STARTCOMPOSITION:
    {
        LRESULT lResult = CEdit::WindowProc(message, wParam, lParam);
        m_bImeMode = TRUE;
        return lResult;
    }
    case WM_IME_ENDCOMPOSITION:
    case WM_KILLFOCUS:
    {
        LRESULT lResult = CEdit::WindowProc(message, wParam, lParam);
        m_bImeMode = FALSE;
        return lResult;
    }
    case WM_PAINT:
    {
        LRESULT lResult = CEdit::WindowProc(message, wParam, lParam);
        if (m_bOpaquePaint && m_hWnd)
        {
            // The field lies on glass: what GDI drew gets an opaque alpha.
            CRect rc;
            GetClientRect(&rc);
            CClientDC dc(this);
            CQKVPaintManager::SetRectAlphaOpaque(&dc, rc);
        }
        return lResult;
    }
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------------------
// The auto-complete companion

namespace
{
HHOOK s_hHookCallWnd = NULL;
CQKVControlComboBoxAutoCompleteWnd* s_pHookOwner = NULL;
const TCHAR kSuggestClass[] = _T("Auto-Suggest Dropdown");
} // namespace

CQKVControlComboBoxAutoCompleteWnd::CQKVControlComboBoxAutoCompleteWnd() : m_hWndDropDown(NULL), m_hWndEdit(NULL)
{
}

CQKVControlComboBoxAutoCompleteWnd::~CQKVControlComboBoxAutoCompleteWnd()
{
    // Releases the hook if this instance holds it, so the static owner pointer does not outlive
    // the object.
    SetHook(FALSE);
    SetDropDownWindow(NULL);
}

CQKVControlComboBoxAutoCompleteWnd* CQKVControlComboBoxAutoCompleteWnd::GetHookOwner()
{
    return s_pHookOwner;
}

// SHAutoComplete is looked up at run time, and a missing library or entry point comes back as
// E_FAIL. The edit handle is stored first because the hook later posts to it.
HRESULT CQKVControlComboBoxAutoCompleteWnd::Init(HWND hWndEdit, DWORD dwFlags)
{
    m_hWndEdit = hWndEdit;
    HMODULE hShell = ::LoadLibrary(_T("shlwapi.dll"));
    if (!hShell)
        return E_FAIL;
    typedef HRESULT(WINAPI * PFNSHAUTOCOMPLETE)(HWND, DWORD);
    PFNSHAUTOCOMPLETE pfn = reinterpret_cast<PFNSHAUTOCOMPLETE>(::GetProcAddress(hShell, "SHAutoComplete"));
    HRESULT hr = pfn ? pfn(hWndEdit, dwFlags) : E_FAIL;
    ::FreeLibrary(hShell);
    return hr;
}

void CQKVControlComboBoxAutoCompleteWnd::SetHook(BOOL bHook)
{
    if (bHook)
    {
        // The first instance to set the hook keeps it: while it is installed, a call from another
        // instance changes neither hook nor owner. Only the owner can remove it, in the branch
        // below.
        if (!s_hHookCallWnd)
        {
            s_hHookCallWnd = ::SetWindowsHookEx(WH_CALLWNDPROC, CallWndProcHook, AfxGetInstanceHandle(),
                                                ::GetCurrentThreadId());
            if (s_hHookCallWnd)
            {
                QKVGetThreadKeyboardManager()->HookKeyboard(this);
                s_pHookOwner = this;
            }
        }
    }
    else if (s_hHookCallWnd && s_pHookOwner == this)
    {
        ::UnhookWindowsHookEx(s_hHookCallWnd);
        s_hHookCallWnd = NULL;
        QKVGetThreadKeyboardManager()->UnhookKeyboard(this);
        s_pHookOwner = NULL;
    }
    m_hWndDropDown = NULL;
}

// Keeps the recorded drop-down and the mouse manager's list of trusted windows in step. Calling it
// again with the same handle does nothing, so a window is not added twice.
void CQKVControlComboBoxAutoCompleteWnd::SetDropDownWindow(HWND hWnd)
{
    if (hWnd == m_hWndDropDown)
        return;
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    if (hWnd)
    {
        pMouseManager->AddTrustedWindow(hWnd);
        m_hWndDropDown = hWnd;
    }
    else
    {
        pMouseManager->RemoveTrustedWindow(m_hWndDropDown);
        m_hWndDropDown = NULL;
    }
}

BOOL CQKVControlComboBoxAutoCompleteWnd::PreTranslateKey(UINT nChar, LPARAM lParam)
{
    if (!m_hWndDropDown || ::GetKeyState(VK_MENU) < 0)
        return FALSE;
    if (nChar != VK_PRIOR && nChar != VK_NEXT && nChar != VK_UP && nChar != VK_DOWN)
        return FALSE;
    // The list is taken to be the second child of the drop-down. The key is addressed to it
    // directly, so Up, Down and the paging keys move through the suggestions while the focus stays
    // in the edit field.
    HWND hWndFirst = ::GetWindow(m_hWndDropDown, GW_CHILD);
    HWND hWndList = hWndFirst ? ::GetWindow(hWndFirst, GW_HWNDNEXT) : NULL;
    if (!hWndList)
        return FALSE;
    MSG msg = {hWndList, WM_KEYDOWN, (WPARAM)nChar, lParam, 0, {0, 0}};
    return ::IsDialogMessage(m_hWndDropDown, &msg);
}

void CQKVControlComboBoxAutoCompleteWnd::HideDropDown()
{
    if (m_hWndDropDown)
        ::ShowWindow(m_hWndDropDown, SW_HIDE);
}

int CQKVControlComboBoxAutoCompleteWnd::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                                     LRESULT& lResult)
{
    (void)hWnd;
    (void)wParam;
    (void)lParam;
    (void)lResult;
    // Only a wheel message with a drop-down recorded gives 2; all else gives 0, and the message
    // parameters are left unchanged.
    return nMessage == WM_MOUSEWHEEL && m_hWndDropDown ? 2 : 0;
}

LRESULT CALLBACK CQKVControlComboBoxAutoCompleteWnd::CallWndProcHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    HHOOK hHook = s_hHookCallWnd;
    CWPSTRUCT* pInfo = (CWPSTRUCT*)lParam;
    CQKVControlComboBoxAutoCompleteWnd* pOwner = s_pHookOwner;
    // The hook sees messages sent to every window of the thread before they are delivered, so the
    // position flags reveal that a window is about to be shown or hidden.
    if (nCode == HC_ACTION && pOwner && pInfo->message == WM_WINDOWPOSCHANGING && pInfo->lParam)
    {
        const WINDOWPOS* pPos = (const WINDOWPOS*)pInfo->lParam;
        if (pOwner->m_hWndDropDown && pInfo->hwnd == pOwner->m_hWndDropDown && (pPos->flags & SWP_HIDEWINDOW))
        {
            pOwner->SetDropDownWindow(NULL);
        }
        else if (!pOwner->m_hWndDropDown && (pPos->flags & SWP_SHOWWINDOW))
        {
            TCHAR szClass[256] = {0};
            ::GetClassName(pInfo->hwnd, szClass, 255);
            // The class name is the only test that picks the suggestion list out of all windows
            // being shown. The notice to the edit window is posted, not sent, so it is handled
            // after the current show operation rather than in the middle of it.
            if (_tcscmp(szClass, kSuggestClass) == 0)
            {
                pOwner->SetDropDownWindow(pInfo->hwnd);
                ::PostMessage(pOwner->m_hWndEdit, QKVWM_AUTOCOMPLETE_SHOWN, 0, 0);
            }
        }
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}
