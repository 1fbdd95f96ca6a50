// CCmdTarget: reference count, command dispatch through the message-map chain, interface maps; CCmdUI.
#include <framework/CmdTarget.h>
#include <framework/Menu.h>
#include <framework/WinApp.h>
#include <framework/Wnd.h>

// Routes commands, control notifications and update requests to handler methods, and answers
// interface queries, by walking chains of static maps from the most derived class to the root.
// OnCmdMsg splits the code, searches each map with FindMessageEntry and hands the first match to
// DispatchCmdMsg, which casts the stored member pointer to the type its signature names.
// CCmdUI::DoUpdate sends an item through that same path to set its state, then, if nothing enabled
// or disabled it, may ask whether a command handler exists. The reference count starts at 1, and
// reaching 0 ends in OnFinalRelease.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

// The root of every message map: no entries, no base.
const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    // FindMessageEntry has no entry count to go by and stops only at AfxSig_end, so a map's last
    // entry must carry it.
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {{0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0}};
    static const AFX_MSGMAP messageMap = {NULL, &_messageEntries[0]};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_INTERFACEMAP* PASCAL CCmdTarget::GetThisInterfaceMap()
{
    // The null piid ends the entry loop in GetInterface, so the offset beside it is never applied.
    static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[] = {{NULL, (size_t)-1}};
    static const AFX_INTERFACEMAP interfaceMap = {NULL, &_interfaceEntries[0]};
    return &interfaceMap;
}

const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const
{
    return GetThisInterfaceMap();
}

// The creator holds the first reference, so a single release with no added references destroys the
// object.
CCmdTarget::CCmdTarget() : m_dwRef(1)
{
}

CCmdTarget::~CCmdTarget()
{
}

DWORD CCmdTarget::InternalAddRef()
{
    return (DWORD)::InterlockedIncrement(&m_dwRef);
}

DWORD CCmdTarget::InternalRelease()
{
    // The count is read from the decrement itself: after OnFinalRelease the object is gone.
    LONG lResult = ::InterlockedDecrement(&m_dwRef);
    // Only the caller whose own decrement gives 0 gets here: when two threads drop the last two
    // references, one sees 1 and the other 0.
    if (lResult == 0)
        OnFinalRelease();
    return (DWORD)lResult;
}

DWORD CCmdTarget::ExternalAddRef()
{
    return InternalAddRef();
}

DWORD CCmdTarget::ExternalRelease()
{
    return InternalRelease();
}

// The default needs an object made with new. One on the stack or inside another object must not
// reach a count of 0 through here.
void CCmdTarget::OnFinalRelease()
{
    delete this;
}

// The returned pointer carries no added reference; InternalQueryInterface adds one for its
// callers. A match yields the address of a part inside this object: an entry with offset 40 gives
// the address 40 bytes past this.
LPUNKNOWN CCmdTarget::GetInterface(const void* iid)
{
    const IID& riid = *static_cast<const IID*>(iid);
    BOOL bUnknown = ::IsEqualIID(riid, IID_IUnknown);
    for (const AFX_INTERFACEMAP* pMap = GetInterfaceMap(); pMap != NULL;
         pMap = pMap->pfnGetBaseMap != NULL ? pMap->pfnGetBaseMap() : NULL) {
        for (const AFX_INTERFACEMAP_ENTRY* pEntry = pMap->pEntry; pEntry->piid != NULL; ++pEntry)
        {
            // IUnknown is answered by the first interface part the most derived map names.
            if (bUnknown || ::IsEqualIID(*pEntry->piid, riid))
                return reinterpret_cast<LPUNKNOWN>(reinterpret_cast<BYTE*>(this) + pEntry->nOffset);
        }
    }
    return NULL;
}

LPUNKNOWN CCmdTarget::GetControllingUnknown()
{
    return GetInterface(&IID_IUnknown);
}

DWORD CCmdTarget::InternalQueryInterface(const void* iid, LPVOID* ppvObj)
{
    if (ppvObj == NULL)
        return (DWORD)E_POINTER;
    // The count is touched only after a part is found, so a failed query leaves it unchanged and
    // hands back a null pointer.
    LPUNKNOWN pUnk = GetInterface(iid);
    if (pUnk == NULL)
    {
        *ppvObj = NULL;
        return (DWORD)E_NOINTERFACE;
    }
    *ppvObj = pUnk;
    ExternalAddRef();
    return (DWORD)S_OK;
}

DWORD CCmdTarget::ExternalQueryInterface(const void* iid, LPVOID* ppvObj)
{
    return InternalQueryInterface(iid, ppvObj);
}

void CCmdTarget::BeginWaitCursor()
{
    AfxDoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    AfxDoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    AfxDoWaitCursor(0);
}

// The first match wins, so an earlier entry hides a later one with an overlapping range. Both ends
// of the range count: an entry for 100 to 109 takes 100 and 109 but not 110.
const AFX_MSGMAP_ENTRY* PASCAL CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg,
                                                            UINT nCode, UINT nID)
{
    for (; lpEntry->nSig != AfxSig_end; ++lpEntry)
    {
        if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID &&
            nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return NULL;
}

// Calls a command handler with the arguments its map signature names, or, with pHandlerInfo, only reports
// which handler would run. Returns the handler's own verdict for the signatures that have one.
BOOL PASCAL CCmdTarget::DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                                       UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    (void)nCode;
    // This comes before any look at nSig or pExtra, so a caller may pass an unrelated pExtra, as
    // DoUpdate does when it probes for a command handler.
    if (pHandlerInfo != NULL)
    {
        // Only asked whether a handler exists.
        pHandlerInfo->pTarget = pTarget;
        pHandlerInfo->pmf = pfn;
        return TRUE;
    }

    BOOL bResult = TRUE;
    // The signature is the only record of the handler's real type, so it must agree with the
    // method's declaration; a call through the wrong type is undefined. Handlers returning void
    // leave bResult TRUE and so count as having handled the message.
    switch (nSig)
    {
    case AfxSigCmd_v:
        (pTarget->*pfn)();
        break;
    case AfxSigCmd_b:
        bResult = (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)()>(pfn))();
        break;
    case AfxSigCmd_RANGE:
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(pfn))(nID);
        break;
    case AfxSigCmd_EX:
        bResult = (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
        break;
    case AfxSigCmdUI:
    case AfxSigCmdUI_RANGE: {
        CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (pCmdUI == NULL)
            return FALSE;
        // Cleared before the call so that an old request cannot count as this handler's, and again
        // afterwards so that this one does not reach the next target.
        pCmdUI->m_bContinueRouting = FALSE;
        if (nSig == AfxSigCmdUI)
            (pTarget->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(pfn))(pCmdUI);
        else
            (pTarget->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*, UINT)>(pfn))(pCmdUI, nID);
        // A handler that called ContinueRouting lets the next target see the update.
        bResult = !pCmdUI->m_bContinueRouting;
        pCmdUI->m_bContinueRouting = FALSE;
        break;
    }
    case AfxSigNotify_v:
    case AfxSigNotify_b:
    case AfxSigNotify_RANGE:
    case AfxSigNotify_EX: {
        AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        // Without the notification there is no header or result slot to pass on, so the message is
        // reported as unhandled.
        if (pNotify == NULL)
            return FALSE;
        if (nSig == AfxSigNotify_v)
            (pTarget->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR,
                                                                                      pNotify->pResult);
        else if (nSig == AfxSigNotify_b)
            bResult = (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(
                pNotify->pNMHDR, pNotify->pResult);
        else if (nSig == AfxSigNotify_RANGE)
            (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(
                nID, pNotify->pNMHDR, pNotify->pResult);
        else
            bResult = (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(
                nID, pNotify->pNMHDR, pNotify->pResult);
        break;
    }
    default:
        // A window-message signature in a command entry is a map error.
        ASSERT(FALSE);
        return FALSE;
    }
    return bResult;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // nCode carries the message in its high word (WM_NOTIFY, reflected messages); plain commands and
    // control notifications have 0 there and mean WM_COMMAND.
    UINT nMsg = 0;
    UINT nCodeLow = (UINT)nCode;
    if ((UINT)nCode != CN_UPDATE_COMMAND_UI)
    {
        // EN_CHANGE (0x0300) has a zero high word and becomes WM_COMMAND with code 0x0300. A
        // WM_NOTIFY code of -2 is left as 0xFFFE in the low word, so a map entry must store the
        // 16-bit form to match.
        nMsg = HIWORD((UINT)nCode);
        nCodeLow = LOWORD((UINT)nCode);
    }
    if (nMsg == 0)
        nMsg = WM_COMMAND;

    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != NULL;
         pMap = pMap->pfnGetBaseMap != NULL ? pMap->pfnGetBaseMap() : NULL) {
        const AFX_MSGMAP_ENTRY* lpEntry = FindMessageEntry(pMap->lpEntries, nMsg, nCodeLow, nID);
        // The search ends at the first matching entry even if its handler returns FALSE; base
        // class maps are not tried after that.
        if (lpEntry != NULL)
            return DispatchCmdMsg(this, nID, (int)nCodeLow, lpEntry->pfn, pExtra, lpEntry->nSig, pHandlerInfo);
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------------

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(NULL), m_pSubMenu(NULL), m_pOther(NULL), m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE), m_nIndexMax(0), m_pParentMenu(NULL)
{
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu != NULL)
    {
        // This return leaves m_bEnableChanged FALSE, so DoUpdate may call Enable again for a
        // popup, which ends here too.
        if (m_pSubMenu != NULL)
            return;   // a popup's own state follows its items
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    }
    else if (m_pOther != NULL)
    {
        // Disabling the focused control would strand the focus: move it on first.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd)
        {
            // The focus has to move before the window is disabled. If the dialog has no other tab
            // stop, it stays where it is.
            HWND hWndParent = ::GetParent(m_pOther->m_hWnd);
            HWND hWndNext = hWndParent != NULL ? ::GetNextDlgTabItem(hWndParent, m_pOther->m_hWnd, FALSE) : NULL;
            if (hWndNext != NULL && hWndNext != m_pOther->m_hWnd)
                ::SetFocus(hWndNext);
        }
        ::EnableWindow(m_pOther->m_hWnd, bOn);
    }
    // Set for either value of bOn: it tells DoUpdate that a handler decided, not what it decided.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu != NULL)
    {
        if (m_pSubMenu != NULL)
            return;
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    else if (m_pOther != NULL)
    {
        // A button receives nCheck unchanged, so 2 can show the indeterminate state, while a menu
        // item is checked for any nonzero value. Controls that do not report themselves as buttons
        // are left alone.
        if (::SendMessage(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
            ::SendMessage(m_pOther->m_hWnd, BM_SETCHECK, (WPARAM)nCheck, 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
    if (m_pMenu != NULL && m_pSubMenu == NULL)
    {
        // Radio items show a bullet instead of a check mark.
        MENUITEMINFO mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE;
        // The current type is read first so that only the radio bit changes and the item's other
        // type flags survive.
        if (::GetMenuItemInfo(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii))
        {
            if (bOn)
                mii.fType |= MFT_RADIOCHECK;
            else
                mii.fType &= ~MFT_RADIOCHECK;
            ::SetMenuItemInfo(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
        }
    }
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (lpszText == NULL)
        lpszText = _T("");
    if (m_pMenu != NULL)
    {
        if (m_pSubMenu != NULL)
            return;
        // Keep the item's state (checked, disabled ...) while replacing its string.
        UINT nState = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        if (nState == (UINT)-1)
            return;
        // MF_STRING is 0 and cannot override these bits. If one stayed, ModifyMenu would not take
        // the new item as plain text; with MF_POPUP it would read m_nID as a submenu handle.
        nState &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | nState, m_nID, lpszText);
    }
    else if (m_pOther != NULL)
    {
        AfxSetWindowText(m_pOther->m_hWnd, lpszText);
    }
}

// Works only from inside an update handler, because DispatchCmdMsg clears the flag before the call
// and reads it straight after.
void CCmdUI::ContinueRouting()
{
    m_bContinueRouting = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;   // separators and invalid ids are never updated

    // One CCmdUI may serve several items in turn, so a decision made for an earlier item must not
    // count for this one.
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, NULL);
    // A handler that only calls SetCheck leaves the flag FALSE, so the item is still enabled or
    // disabled by whether its command has a handler.
    if (bDisableIfNoHndler && !m_bEnableChanged)
    {
        // No update handler decided: the item is enabled exactly when a command handler exists.
        AFX_CMDHANDLERINFO info = {NULL, NULL};
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
    }
    // This is the verdict of the update pass alone: an item enabled just because a command handler
    // exists still returns FALSE.
    return bResult;
}
