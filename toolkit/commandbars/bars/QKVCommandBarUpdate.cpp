// What a bar tells the outside world and how it keeps its controls current: the idle command-state
// update, visibility by document template, status text and help ids, context help and accessibility.
#include "commandbars/bars/QKVCommandBar.h"

#include "common/QKVDrawHelpers.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVPopupBar.h"

// ---------------------------------------------------------------------------------------------------------------
// CCommandBarCmdUI

void CQKVCommandBar::CCommandBarCmdUI::Enable(BOOL bOn)
{
    // CCmdUI::DoUpdate reads this mark to learn that a handler has decided the state, and then
    // leaves out its own disabling of commands without a handler.
    m_bEnableChanged = TRUE;
    CQKVControl* pControl = m_pControl;
    if (pControl->GetAction())
    {
        // With an action the state is written straight to the control as -1 or 0, the form
        // OnUpdateCmdUI compares with. This path returns before the check mark is touched.
        if (pControl->m_bEnabled != (bOn ? -1 : 0))
        {
            pControl->m_bEnabled = bOn ? -1 : 0;
            pControl->RedrawParent(TRUE);
        }
        return;
    }
    pControl->SetEnabled(bOn);
    // Disabling also takes away a check mark, unless the handler set one earlier in the same
    // update. Enable(FALSE) alone unchecks a checked control, while SetCheck(1) followed by
    // Enable(FALSE) leaves it checked and disabled.
    if (!bOn && !m_bCheckChanged && pControl->GetChecked())
    {
        pControl->m_bChecked = FALSE;
        pControl->RedrawParent(TRUE);
    }
}

void CQKVCommandBar::CCommandBarCmdUI::SetCheck(int nCheck)
{
    m_bCheckChanged = TRUE;
    // Idle updates run again and again, so the control is written and redrawn when the value
    // differs and not otherwise; a redraw on every pass would keep the bar repainting.
    if (m_pControl->GetChecked() != nCheck)
    {
        m_pControl->m_bChecked = nCheck;
        m_pControl->RedrawParent(TRUE);
    }
}

void CQKVCommandBar::CCommandBarCmdUI::SetText(LPCTSTR lpszText)
{
    m_pControl->SetCaption(lpszText);
}

// ---------------------------------------------------------------------------------------------------------------
// The idle update

LRESULT CQKVCommandBar::OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM lParam)
{
    OnIdleUpdateCmdUI(wParam, lParam);
    return 0;
}

void CQKVCommandBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    // A hidden bar is skipped entirely, so its pending flags wait until it is visible again.
    if (!m_hWnd || !(GetStyle() & WS_VISIBLE))
        return;
    // Visibility by template comes first, so that the command update below already works with the
    // new hide flags.
    UpdateDocTemplateVisibility();
    OnUpdateCmdUI();
    if (m_dwPendingFlags & 2)
        Redraw(NULL, TRUE);
    if (m_dwPendingFlags & 1)
    {
        // The flag is cleared after the layout has run, so a request raised by the layout itself
        // is covered by this pass and does not start another one at the next idle.
        OnRecalcLayout();
        m_dwPendingFlags &= ~1;
    }
}

// Updates the bar's visible controls through the owner's command routing: bar-wide handlers first, then
// the control's own update handler, then the routed one, which may disable commands without a handler
// (never a submenu, which has no command of its own). In customise mode everything is enabled.
void CQKVCommandBar::OnUpdateCmdUI()
{
    if (!m_hWnd)
        return;
    CWnd* pTarget = GetOwnerSite();
    if (!pTarget || !pTarget->GetSafeHwnd())
        return;
    // FromHandlePermanent gives NULL for a window without a permanent framework object. The bar's
    // own handlers still run then, but nothing is routed further.
    CCmdTarget* pRouteTarget = CWnd::FromHandlePermanent(pTarget->m_hWnd);
    CQKVCommandBars* pCommandBars = GetCommandBars();
    BOOL bDisableIfNoHandler = pCommandBars ? pCommandBars->GetCommandBarsOptions()->bDisableCommandIfNoHandler : FALSE;
    BOOL bCustomize = IsCustomizeMode();
    // The setting is read from the root parent, so a submenu follows the menu it was opened from;
    // TrackPopupBar sets it for QKV_TPM_NONOTIFY.
    BOOL bNoUpdate = GetRootParent()->IsIgnoreUpdateHandler();

    // The count is read again on every turn because an update handler may add or remove controls
    // while the loop runs.
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (pControl->GetParent() != this || !pControl->IsVisible(qkvHideGeneric | qkvHideScroll | qkvHideExpand))
            continue;
        pControl->OnIdleUpdate();
        if (bNoUpdate || (pControl->GetFlags() & qkvControlFlagManualUpdate))
            continue;

        // A new state for each control: an enable mark left over from the previous one would make
        // DoUpdate believe that this control had a handler too.
        CCommandBarCmdUI state;
        state.m_pControl = pControl;
        state.m_nIndex = i;
        state.m_nIndexMax = GetControlCount();
        state.m_nID = pControl->GetID();
        state.m_pOther = this;

        // The first handler that takes the message ends the search for this control, so a bar-wide
        // handler hides both the control's own handler and the routed one.
        if (CWnd::OnCmdMsg(0, nCmdUIBarWide, &state, NULL))
            continue;
        if (state.m_nID != 0 && CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, NULL))
            continue;
        if (!bCustomize)
        {
            // A submenu or drop-down has no command of its own: its id (a popup's "\t120") may be updated by a
            // handler, but a missing handler does not disable the whole submenu.
            BOOL bOpensOnly = (pControl->GetType() == qkvControlTypePopup ||
                               pControl->GetType() == qkvControlTypeButtonPopup) &&
                              pControl->GetCommandBar() != NULL;
            if (state.m_nID != 0 && pRouteTarget)
                state.DoUpdate(pRouteTarget, bDisableIfNoHandler && !bOpensOnly);
        }
        else if (pControl->m_bEnabled != -1)
        {
            pControl->SetEnabled(TRUE);
        }
    }
    // The loop above reaches the bar's control objects; this does the same for child windows
    // placed on the bar.
    if (pRouteTarget)
        UpdateDialogControls(pRouteTarget, bDisableIfNoHandler);
}

// Hides or shows controls by the active document template. Template 0 means that none is known and
// leaves the hide flags as they are. The layout is asked for once after the loop, and not at all
// if no flag changed.
void CQKVCommandBar::UpdateDocTemplateVisibility()
{
    UINT nTemplate = GetActiveDocTemplate();
    if (nTemplate == 0)
        return;
    BOOL bChanged = FALSE;
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (pControl->GetParent() != this)
            continue;
        if (pControl->GetDocTemplatesAssigned().GetCount() > 0)
            bChanged |= pControl->SetHideFlag(qkvHideDocTemplate, !pControl->GetDocTemplatesAssigned().Contains(nTemplate));
        if (pControl->GetDocTemplatesExcluded().GetCount() > 0)
            bChanged |= pControl->SetHideFlag(qkvHideDocTemplate, pControl->GetDocTemplatesExcluded().Contains(nTemplate));
    }
    if (bChanged)
        DelayLayout();
}

// ---------------------------------------------------------------------------------------------------------------
// Status text and help ids

int CQKVCommandBar::GetControlHelpId(CQKVControl* pControl)
{
    // The first positive help id wins: the control's own, then its action's, and after that the
    // plain command id. A control with help id 0 whose action has help id 0 and id 1203 gives
    // 1203.
    if (pControl->GetHelpId() > 0)
        return pControl->GetHelpId();
    CQKVControlAction* pAction = pControl->GetAction();
    if (pAction)
        return pAction->GetHelpId() > 0 ? pAction->GetHelpId() : pAction->GetId();
    return pControl->GetID();
}

// Tells the site which control is hot, remembers its help id for the Help command handled in
// OnFrameWndMsg, and sets the status text. Deselecting sends 0 for the control and clears the help
// id.
void CQKVCommandBar::OnControlSelected(BOOL bSelected, CQKVControl* pControl)
{
    if (!pControl)
        return;
    CWnd* pSite = GetSite();
    if (pSite && pSite->GetSafeHwnd())
        pSite->SendMessage(QKVWM_HOTCONTROLCHANGED, bSelected ? (WPARAM)pControl : 0, 0);

    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
        pCommandBars->SetHelpId(bSelected ? GetControlHelpId(pControl) : 0);

    // The control at m_nStatusIndex keeps the status text as it stands: selecting it sends
    // nothing, and deselecting it just resets the index to -1. For a different control the index
    // is reset and the text set or taken back.
    if (pControl->GetIndex() != m_nStatusIndex)
    {
        m_nStatusIndex = -1;
        SetStatusText(bSelected ? pControl->GetDescription() : CString());
    }
    else if (!bSelected)
    {
        m_nStatusIndex = -1;
    }
}

// An empty description takes the current message off the status bar instead of showing a blank
// one. SendMessage returns after the text has been used, so the string need not live longer than
// this call.
void CQKVCommandBar::SetStatusText(const CString& strDescription)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && !pCommandBars->GetCommandBarsOptions()->bUseStatusText)
        return;
    CWnd* pSite = GetSite();
    if (!pSite || !pSite->GetSafeHwnd())
        return;
    if (!strDescription.IsEmpty())
        pSite->SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)(LPCTSTR)strDescription);
    else
        pSite->SendMessage(WM_POPMESSAGESTRING, 0xE001, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Context help

LRESULT CQKVCommandBar::OnNcHitTest(CPoint point)
{
    if (IsInHelpMode())
    {
        CPoint ptClient = point;
        ScreenToClient(&ptClient);
        // In help mode a popup without a command id has no help topic of its own. Answering HTMENU
        // makes the click arrive as WM_NCLBUTTONDOWN, which OnNcLButtonDown hands on as an
        // ordinary client click.
        CQKVControl* pControl = m_pControls->HitTest(ptClient);
        if (pControl && pControl->GetType() >= qkvControlTypePopup && pControl->GetType() <= qkvControlTypeSplitPopup &&
            pControl->GetID() <= 0)
            return HTMENU;
        return HTCLIENT;
    }
    return CWnd::OnNcHitTest(point);
}

void CQKVCommandBar::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    if (IsInHelpMode())
    {
        CPoint ptClient = point;
        ScreenToClient(&ptClient);
        SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptClient.x, ptClient.y));
        return;
    }
    CWnd::OnNcLButtonDown(nHitTest, point);
}

LRESULT CQKVCommandBar::OnHelpHitTest(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    // The casts to short keep negative coordinates negative; without them -5 would be read as
    // 65531.
    CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
    CQKVControl* pControl = m_pControls->HitTest(point);
    // Commands are reported from base 0x10000, the same base OnFrameWndMsg adds for
    // WM_COMMANDHELP: help id 1203 (0x4B3) gives 0x104B3. Away from the controls the bar's own
    // window id is reported from 0x50000, and 0 means no help.
    if (pControl)
        return 0x10000 + GetControlHelpId(pControl);
    int nId = GetDlgCtrlID();
    return nId != 0 ? 0x50000 + nId : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Accessibility

LRESULT CQKVCommandBar::OnGetObject(WPARAM wParam, LPARAM lParam)
{
    // Positive object ids are child numbers counted from 1, so 3 asks for GetControl(2).
    // OBJID_CLIENT and OBJID_MENU are negative as a LONG and cannot fall into that range. Other
    // ids are left to the default handling.
    LONG nObject = (LONG)lParam;
    IUnknown* pUnknown = NULL;
    if (nObject >= 1 && nObject <= 0xFFFFFE)
    {
        CQKVControl* pControl = GetControl(nObject - 1);
        if (pControl)
            pUnknown = (IUnknown*)pControl->GetInterface(&IID_IAccessible);
    }
    else if (nObject == OBJID_CLIENT || nObject == OBJID_MENU)
    {
        pUnknown = (IUnknown*)GetInterface(&IID_IAccessible);
    }
    else
    {
        return Default();
    }
    if (!pUnknown)
        return E_FAIL;
    // GetInterface adds no reference, so there is none to release after the object has been passed
    // on.
    return CallLresultFromObject(IID_IAccessible, wParam, pUnknown);
}

HRESULT CQKVCommandBar::GetAccessibleParent(IDispatch** ppdispParent)
{
    if (!ppdispParent)
        return E_POINTER;
    *ppdispParent = NULL;
    // The parent of a popup opened by a control is that control, which lets a screen reader climb
    // from a submenu to the item that opened it. Other bars report their own window object as
    // parent.
    CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(this);
    if (pPopup && pPopup->GetControlPopup())
    {
        if (pPopup->GetControlPopup()->ExternalQueryInterface(&IID_IAccessible, (void**)ppdispParent) == S_OK)
            return S_OK;
        return E_FAIL;
    }
    if (!m_hWnd)
        return E_FAIL;
    return CallAccessibleObjectFromWindow(m_hWnd, (DWORD)OBJID_WINDOW, IID_IAccessible, (void**)ppdispParent);
}

HRESULT CQKVCommandBar::GetAccessibleChildCount(long* pcountChildren)
{
    if (!pcountChildren)
        return E_POINTER;
    *pcountChildren = GetControlCount();
    return S_OK;
}

HRESULT CQKVCommandBar::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild)
{
    if (!ppdispChild)
        return E_POINTER;
    *ppdispChild = NULL;
    // Child 0 stands for the bar itself and is refused here, as is a number past the last control.
    long nChild = GetChildIndex(&varChild);
    CQKVControl* pControl = nChild > 0 ? GetControl(nChild - 1) : NULL;
    if (!pControl)
        return E_INVALIDARG;
    if (pControl->ExternalQueryInterface(&IID_IAccessible, (void**)ppdispChild) != S_OK)
        return E_FAIL;
    return S_OK;
}

HRESULT CQKVCommandBar::GetAccessibleName(VARIANT varChild, BSTR* pszName)
{
    if (!pszName)
        return E_POINTER;
    // Child 0 is the bar and answers with its title. A control gives its caption without the
    // mnemonic marker and, after a tab, its shortcut: "&Open" with Ctrl+O becomes "Open\tCtrl+O".
    // The caller frees the string.
    long nChild = GetChildIndex(&varChild);
    if (nChild == 0)
    {
        *pszName = ::SysAllocString(m_strTitle);
        return S_OK;
    }
    CQKVControl* pControl = GetControl(nChild - 1);
    if (!pControl)
        return E_INVALIDARG;
    CString strName = pControl->GetCaption();
    StripMnemonics(strName);
    CString strShortcut = pControl->GetShortcutText();
    if (!strShortcut.IsEmpty())
        strName += _T("\t") + strShortcut;
    *pszName = ::SysAllocString(strName);
    return S_OK;
}

HRESULT CQKVCommandBar::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (!pvarRole)
        return E_POINTER;
    ::VariantInit(pvarRole);
    long nChild = GetChildIndex(&varChild);
    if (nChild < 0 || (nChild > 0 && !GetControl(nChild - 1)))
        return E_INVALIDARG;
    // Controls are reported as menu items on tool bars too; the kind of bar matters for child 0
    // alone.
    pvarRole->vt = VT_I4;
    if (nChild > 0)
        pvarRole->lVal = ROLE_SYSTEM_MENUITEM;
    else if (m_barType == qkvBarTypeMenuBar)
        pvarRole->lVal = ROLE_SYSTEM_MENUBAR;
    else if (m_barType == qkvBarTypePopup)
        pvarRole->lVal = ROLE_SYSTEM_MENUPOPUP;
    else
        pvarRole->lVal = ROLE_SYSTEM_TOOLBAR;
    return S_OK;
}

HRESULT CQKVCommandBar::GetAccessibleState(VARIANT varChild, VARIANT* pvarState)
{
    if (!pvarState)
        return E_POINTER;
    ::VariantInit(pvarState);
    long nChild = GetChildIndex(&varChild);
    if (nChild < 0 || (nChild > 0 && !GetControl(nChild - 1)))
        return E_INVALIDARG;
    long lState = 0;
    // Invisibility is taken from the bar and so is reported for its controls as well. Child
    // numbers are one above the control index: with m_nSelected 2, child 3 is the focused one.
    if (!IsVisible())
        lState |= STATE_SYSTEM_INVISIBLE;
    if (nChild > 0)
    {
        lState |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
        if (nChild - 1 == m_nSelected)
            lState |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_SELECTED;
    }
    pvarState->vt = VT_I4;
    pvarState->lVal = lState;
    return S_OK;
}

HRESULT CQKVCommandBar::AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                           VARIANT varChild)
{
    // The results are zeroed before the first test that can fail, so a caller that ignores the
    // return value sees an empty rectangle.
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight)
        return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    if (!m_hWnd)
        return S_FALSE;
    long nChild = GetChildIndex(&varChild);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CRect rc = rcWindow;
    if (nChild > 0)
    {
        CQKVControl* pControl = GetControl(nChild - 1);
        if (!pControl)
            return E_INVALIDARG;
        rc = pControl->GetRect();
        rc.OffsetRect(rcWindow.TopLeft());
    }
    else if (nChild < 0)
    {
        return E_INVALIDARG;
    }
    *pxLeft = rc.left;
    *pyTop = rc.top;
    *pcxWidth = rc.Width();
    *pcyHeight = rc.Height();
    return S_OK;
}

HRESULT CQKVCommandBar::AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    if (!pvarChild)
        return E_POINTER;
    ::VariantInit(pvarChild);
    if (!m_hWnd)
        return S_FALSE;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // A point outside the bar returns S_FALSE and leaves the variant empty, which means that
    // nothing was hit.
    if (!rcWindow.PtInRect(CPoint(xLeft, yTop)))
        return S_FALSE;
    CPoint pt(xLeft, yTop);
    ScreenToClient(&pt);
    CQKVControl* pControl = m_pControls->HitTest(pt);
    // A hit control is returned as an object whose reference passes to the caller. If it offers no
    // accessible interface, the bar itself is reported, as it is for a point between the controls.
    if (pControl)
    {
        pvarChild->vt = VT_DISPATCH;
        if (pControl->ExternalQueryInterface(&IID_IAccessible, (void**)&pvarChild->pdispVal) == S_OK)
            return S_OK;
        pvarChild->vt = VT_EMPTY;
    }
    pvarChild->vt = VT_I4;
    pvarChild->lVal = CHILDID_SELF;
    return S_OK;
}
