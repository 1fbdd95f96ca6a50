/*
 * Joins a pane's title, icon, options and size limits to one child window and keeps that window in
 * step with the pane's place in the docking layout. SetParentContainer puts the window under the
 * container's window, or hides it under the manager's when there is no container; OnSizeParent
 * then places, shows and enables it. A window may be attached before or after the pane gets a
 * container, as both ways lead through SetParentContainer. Requests to show, close or hide go to
 * the manager. The pane also stores itself with the layout and presents itself to accessibility
 * clients as a page tab.
 */
#include "dockingpane/QKVDockingPane.h"

#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVPropExchange.h"
#include "tabmanager/QKVTabManagerItem.h"

BEGIN_INTERFACE_MAP(CQKVDockingPane, CCmdTarget)
    INTERFACE_PART(CQKVDockingPane, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

CQKVDockingPane::CQKVDockingPane(CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneBase(qkvPaneTypeDockingPane, pLayout), m_hwndChild(NULL), m_nID(0), m_nIconID(-1),
      m_dwOptions(0), m_nTag(0), m_ptMinTrackSize(0, 0), m_ptMaxTrackSize(32000, 32000), m_clrItemTab(-1),
      m_nHelpID(0), m_dwEnabled(qkvPaneEnableClient | qkvPaneEnableActions)
{
}

// The child window is left alone: the pane holds its handle but does not destroy it.
CQKVDockingPane::~CQKVDockingPane() {}

void CQKVDockingPane::SetFocus()
{
    if (m_hwndChild == NULL || !::IsWindow(m_hwndChild))
        return;
    // Focus already inside the window stays where it is; otherwise activating the pane would pull
    // it away from the control the user is working in.
    HWND hwndFocus = ::GetFocus();
    if (hwndFocus != m_hwndChild && !::IsChild(m_hwndChild, hwndFocus))
        ::SetFocus(m_hwndChild);
}

CString CQKVDockingPane::GetTitle() const
{
    // The stored string can hold two titles split by a line break, the long one first. "Output
    // Window\nOutput" gives "Output Window" here and "Output" in GetShortTitle; without a break
    // both return the whole string.
    int nBreak = m_strTitle.Find(_T('\n'));
    return nBreak < 0 ? m_strTitle : m_strTitle.Left(nBreak);
}

CString CQKVDockingPane::GetShortTitle() const
{
    // The + 1 below steps over the break itself, so a string that ends with the break has an empty
    // short title.
    int nBreak = m_strTitle.Find(_T('\n'));
    return nBreak < 0 ? m_strTitle : m_strTitle.Mid(nBreak + 1);
}

CQKVImageManagerIcon* CQKVDockingPane::GetIcon(int nWidth) const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return NULL;
    // -1 means that the pane has no icon id of its own; its pane id then serves as one.
    return pManager->GetImage(m_nIconID == -1 ? m_nID : m_nIconID, nWidth);
}

COLORREF CQKVDockingPane::GetItemColor()
{
    // Three sources in turn: a colour set on the pane, the child window's answer, then an
    // automatic one. As -1 marks an unset colour, black (0) can be set here.
    if (m_clrItemTab != -1)
        return (COLORREF)m_clrItemTab;
    if (m_hwndChild && ::IsWindow(m_hwndChild))
    {
        // A window that does not know the message normally answers 0 through its default
        // procedure, so 0 counts as no answer. The automatic colour then follows the id: 10 gives
        // an offset of 2, and -10 one of -2.
        LRESULT clr = ::SendMessage(m_hwndChild, QKV_WM_DOCKINGPANE_TABCOLOR, 0, 0);
        if (clr != 0)
            return (COLORREF)clr;
    }
    // The remainder keeps the sign of the id, as the stored colours of negative ids have it.
    return (COLORREF)(QKV_DOCKINGPANE_AUTOCOLOR + m_nID % 8);
}

void CQKVDockingPane::Copy(CQKVDockingPane* pPane)
{
    m_szDocking = pPane->m_szDocking;
    m_strTitle = pPane->m_strTitle;
    m_nIconID = pPane->m_nIconID;
    m_dwOptions = pPane->m_dwOptions;
    m_nTag = pPane->m_nTag;
    m_nID = pPane->m_nID;
    m_dwEnabled = pPane->m_dwEnabled;
    m_ptMinTrackSize = pPane->m_ptMinTrackSize;
    m_ptMaxTrackSize = pPane->m_ptMaxTrackSize;
    // The window stays with the source pane, as it can have only one parent; the copy needs its
    // own Attach.
    m_hwndChild = NULL;
}

void CQKVDockingPane::GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const
{
    // The other fields go back as zero, so a caller can use only the two track sizes and must not
    // take the zero maximised size for a limit.
    ZeroMemory(pMinMaxInfo, sizeof(MINMAXINFO));
    pMinMaxInfo->ptMinTrackSize = m_ptMinTrackSize;
    pMinMaxInfo->ptMaxTrackSize = m_ptMaxTrackSize;
}

CWnd* CQKVDockingPane::GetDockingSite() const
{
    // Asked from the container at each call and not taken from the stored m_pDockingSite, so it
    // follows a container that moves to another site.
    return m_pParentContainer ? m_pParentContainer->GetDockingSite() : NULL;
}

// A pane without a container is closed, which is not the same as hidden, hence FALSE.
BOOL CQKVDockingPane::IsHidden() const { return m_pParentContainer ? m_pParentContainer->IsHidden() : FALSE; }

void CQKVDockingPane::OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout)
{
    // The site is noted even in a measuring pass; the rectangle and the window wait for the real
    // one.
    SetDockingSite(pParent);
    // A frame that only measures must not see panes move or show.
    if (lpLayout && lpLayout->hDWP == NULL)
        return;

    m_rcWindow = rect;
    BOOL bEmpty = rect.IsRectEmpty();
    // An empty rectangle hides the window and skips the move below, so the window keeps its last
    // size until it is shown again.
    ShowChildWindow(!bEmpty);

    if (m_hwndChild && ::IsWindow(m_hwndChild) && pParent && pParent->GetSafeHwnd() && m_pParentContainer &&
        !bEmpty)
    {
        // The rectangle is in pParent's client coordinates, but MoveWindow needs those of the
        // window's direct parent. With the container's window at (100, 30) in pParent, (100, 50,
        // 300, 250) becomes (0, 20, 200, 220).
        HWND hwndContainer = m_pParentContainer->GetPaneHwnd();
        CRect rc(rect);
        if (hwndContainer)
            ::MapWindowPoints(pParent->GetSafeHwnd(), hwndContainer, (LPPOINT)&rc, 2);
        // Unchanged places are left alone: a splitter drag lays every pane out at each step.
        CRect rcNow;
        ::GetWindowRect(m_hwndChild, &rcNow);
        ::MapWindowPoints(NULL, ::GetParent(m_hwndChild), (LPPOINT)&rcNow, 2);
        if (rcNow != rc)
            ::MoveWindow(m_hwndChild, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
        // Checked again at each layout, because SetEnabled only stores the flags while the pane
        // has no container.
        BOOL bEnable = (m_dwEnabled & qkvPaneEnableClient) != 0;
        if ((::IsWindowEnabled(m_hwndChild) != FALSE) != bEnable)
            ::EnableWindow(m_hwndChild, bEnable);
    }
}

void CQKVDockingPane::SetParentContainer(CQKVDockingPaneBase* pContainer)
{
    // Stored before the window test, so that a pane without a window still knows its container
    // when Attach comes later.
    m_pParentContainer = pContainer;
    if (m_hwndChild == NULL || !::IsWindow(m_hwndChild))
        return;
    if (pContainer)
    {
        // Attach calls this again with the same container, so the present parent is compared first
        // and a window already in place is not moved.
        HWND hwndParent = pContainer->GetPaneHwnd();
        if (hwndParent && ::GetParent(m_hwndChild) != hwndParent)
            ::SetParent(m_hwndChild, hwndParent);
    }
    else
    {
        ::ShowWindow(m_hwndChild, SW_HIDE);
        // Windows destroys child windows together with their parent, so the window of a closed
        // pane goes under the manager's to outlive the tab group. It was hidden before the move,
        // or it would show up there.
        CQKVDockingPaneManager* pManager = GetDockingPaneManager();
        if (pManager && pManager->GetSafeHwnd())
            ::SetParent(m_hwndChild, pManager->GetSafeHwnd());
        m_pDockingSite = NULL;
    }
}

void CQKVDockingPane::Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* /*pMap*/, DWORD /*dwIgnoredOptions*/)
{
    // FromNode gives NULL for a node that is not a docking pane, and nothing is copied then.
    if (CQKVDockingPane* pPane = FromNode(pClone))
        Copy(pPane);
}

// Stores or loads a pane: its title, id, icon, options and holders, and its sizes and colours. A load is
// refused for a pane without an id or with a holder that is not a tab group; other missing values keep
// their defaults.
BOOL CQKVDockingPane::DoPropExchange(CQKVPropExchange* pPX)
{
    BOOL bResult = CQKVDockingPaneBase::DoPropExchange(pPX);
    bResult &= QKVExchangeStringNoDefault(pPX, _T("Title"), m_strTitle);
    bResult &= QKVExchangeLong(pPX, _T("ID"), m_nID, 0);
    bResult &= QKVExchangeLong(pPX, _T("IconID"), m_nIconID, -1);
    bResult &= QKVExchangeLong(pPX, _T("Options"), m_dwOptions, 0);

    if (pPX->IsLoading())
    {
        // A pane without an id cannot be found again; holders can only be tab groups.
        if (m_nID <= 0)
            return FALSE;
        // Filled on the stack and added to the list after the last check, so a refused pane leaves
        // no record in the layout.
        QKV_DOCKINGPANE_INFO info(this);
        if (!QKVDockingPaneReadReference(pPX, _T("DockingHolder"), info.pDockingHolder) ||
            !QKVDockingPaneReadReference(pPX, _T("FloatingHolder"), info.pFloatingHolder) ||
            !QKVDockingPaneReadReference(pPX, _T("LastHolder"), info.pLastHolder))
            return FALSE;
        CQKVDockingPaneBase* arHolders[] = {info.pDockingHolder, info.pFloatingHolder, info.pLastHolder};
        // The type is asked at once, so a reference must already have become a real node by now.
        // NULL passes and means that the pane has no such holder.
        for (CQKVDockingPaneBase* pHolder : arHolders)
            if (pHolder && pHolder->GetType() != qkvPaneTypeTabbedContainer)
                return FALSE;
        m_pLayout->GetPaneList().AddTail(info);
    }
    else
    {
        // A pane without a record in the layout is still written, with three empty references.
        QKV_DOCKINGPANE_INFO* pInfo = m_pLayout->FindPaneInfo(this);
        bResult &= QKVDockingPaneWriteReference(pPX, _T("DockingHolder"), pInfo ? pInfo->pDockingHolder : NULL);
        bResult &= QKVDockingPaneWriteReference(pPX, _T("FloatingHolder"), pInfo ? pInfo->pFloatingHolder : NULL);
        bResult &= QKVDockingPaneWriteReference(pPX, _T("LastHolder"), pInfo ? pInfo->pLastHolder : NULL);
    }

    // The defaults equal the constructor's limits, so a stored pane without these values loads
    // with the range 0 to 32000.
    bResult &= QKVExchangeLong(pPX, _T("MinTrackX"), m_ptMinTrackSize.x, 0);
    bResult &= QKVExchangeLong(pPX, _T("MinTrackY"), m_ptMinTrackSize.y, 0);
    bResult &= QKVExchangeLong(pPX, _T("MaxTrackX"), m_ptMaxTrackSize.x, 32000);
    bResult &= QKVExchangeLong(pPX, _T("MaxTrackY"), m_ptMaxTrackSize.y, 32000);

    // These fields are exchanged from schema 10 on. With schema 9 they are neither written nor
    // read, and a loaded pane keeps the constructor's -1 for the colour and 0 for the others.
    if (pPX->GetSchema() > 9)
    {
        bResult &= QKVExchangeLong(pPX, _T("TabColor"), m_clrItemTab, -1);
        bResult &= QKVExchangeLong(pPX, _T("HelpId"), m_nHelpID, 0);
        bResult &= QKVExchangeLong(pPX, _T("Tag"), m_nTag, 0);
    }
    // Loading succeeds on the checks above; a missing value keeps its default.
    return pPX->IsLoading() ? TRUE : bResult;
}

// Gives up one reference instead of using delete, so the pane lives on while something else still
// holds it.
void CQKVDockingPane::DeletePane() { InternalRelease(); }

void CQKVDockingPane::Select()
{
    // Select, Close and Hide change nothing in the pane directly: the manager does the work, and
    // without a manager the call has no effect.
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->ShowPane(this, TRUE);
}

void CQKVDockingPane::Close()
{
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->ClosePane(this);
}

void CQKVDockingPane::Hide()
{
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->HidePane(this);
}

BOOL CQKVDockingPane::IsFloating() const
{
    // A closed or hidden pane, or one whose container has no window, does not count as floating,
    // even when its site is a floating frame.
    if (m_pParentContainer == NULL || IsHidden() || m_pParentContainer->GetPaneHwnd() == NULL)
        return FALSE;
    return dynamic_cast<CQKVDockingPaneMiniWnd*>(m_pParentContainer->GetDockingSite()) != NULL;
}

BOOL CQKVDockingPane::IsSelected() const
{
    // FromNode gives NULL for a container that is not a tab group, so there, as without a
    // container, the pane is not selected.
    CQKVDockingPaneTabbedContainer* pGroup =
        m_pParentContainer ? CQKVDockingPaneTabbedContainer::FromNode(m_pParentContainer) : NULL;
    return pGroup && pGroup->GetSelected() == this;
}

BOOL CQKVDockingPane::IsFocused() const
{
    if (m_hwndChild == NULL)
        return FALSE;
    // GetFocus returns NULL when the focus belongs to another thread's window, hence the test
    // before comparing. IsChild covers descendants at every depth.
    HWND hwndFocus = ::GetFocus();
    return hwndFocus && (hwndFocus == m_hwndChild || ::IsChild(m_hwndChild, hwndFocus));
}

DWORD CQKVDockingPane::GetOptions() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    // The manager's defaults can only add bits: own options 1 and defaults 4 give 5, and a pane
    // cannot switch a default off. DoPropExchange stores the pane's own bits alone.
    return m_dwOptions | (pManager ? pManager->GetDefaultPaneOptions() : 0);
}

void CQKVDockingPane::ShowChildWindow(BOOL bShow)
{
    // The owner is told before the handle is read, so a window it attaches during the notification
    // is shown by this same call. The message goes out at each showing layout, not only on a
    // change. Below, the window's own WS_VISIBLE bit is tested, since IsWindowVisible would also
    // depend on its parents.
    if (bShow)
        if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
            pManager->NotifyOwner(QKV_DPN_PANE_SHOWN, (LPARAM)this);
    // Every layout comes here: the system is asked only for a change.
    if (m_hwndChild && ::IsWindow(m_hwndChild) &&
        ((::GetWindowLong(m_hwndChild, GWL_STYLE) & WS_VISIBLE) != 0) != (bShow != FALSE))
        ::ShowWindow(m_hwndChild, bShow ? SW_SHOWNORMAL : SW_HIDE);
}

void CQKVDockingPane::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    // The container lays itself out again, because a new title may need a different amount of
    // room.
    if (m_pParentContainer)
        m_pParentContainer->RecalcLayout(FALSE);
}

void CQKVDockingPane::SetEnabled(DWORD dwEnabled)
{
    m_dwEnabled = dwEnabled;
    // Only the client flag acts on the window. A pane without a container just stores the value,
    // and the next layout applies it.
    if (m_hwndChild && ::IsWindow(m_hwndChild) && m_pParentContainer)
        ::EnableWindow(m_hwndChild, (m_dwEnabled & qkvPaneEnableClient) != 0);
}

void CQKVDockingPane::Attach(CWnd* pWnd) { Attach(pWnd ? pWnd->GetSafeHwnd() : NULL); }

void CQKVDockingPane::Attach(HWND hWnd, BOOL bRecalcLayout)
{
    // Set before SetParentContainer, which works on this handle. A window attached earlier is
    // neither hidden nor moved, so the caller has to take care of it; NULL just makes the pane
    // forget it.
    m_hwndChild = hWnd;
    if (hWnd == NULL)
        return;
    // Placed under its tab group's window, or hidden under the manager's while the pane is closed.
    SetParentContainer(m_pParentContainer);
    // With bRecalcLayout FALSE the window has its new parent but not its place; that comes with
    // the next layout.
    if (m_pParentContainer && bRecalcLayout)
        m_pParentContainer->RecalcLayout(TRUE);
}

HWND CQKVDockingPane::Detach()
{
    // The window keeps its parent and visibility, and from here on it is up to the caller to move,
    // hide or destroy it.
    HWND hWnd = m_hwndChild;
    m_hwndChild = NULL;
    return hWnd;
}

HRESULT CQKVDockingPane::GetAccessibleParent(IDispatch** ppdispParent)
{
    *ppdispParent = NULL;
    // The parent is the client area of the container's window; a closed pane has none and fails.
    HWND hwndParent = m_pParentContainer ? m_pParentContainer->GetPaneHwnd() : NULL;
    if (hwndParent == NULL)
        return E_FAIL;
    return CallAccessibleObjectFromWindow(hwndParent, (DWORD)OBJID_CLIENT, IID_IDispatch, (void**)ppdispParent);
}

HRESULT CQKVDockingPane::GetAccessibleChildCount(long* pcountChildren)
{
    *pcountChildren = m_hwndChild ? 1 : 0;
    return S_OK;
}

HRESULT CQKVDockingPane::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild)
{
    *ppdispChild = NULL;
    // Index 0 is the pane itself and 1 its window. Without a window the call still succeeds but
    // leaves the NULL set above, so callers must test the pointer.
    if (GetChildIndex(&varChild) != 1)
        return E_INVALIDARG;
    if (m_hwndChild)
        CallAccessibleObjectFromWindow(m_hwndChild, (DWORD)OBJID_WINDOW, IID_IDispatch, (void**)ppdispChild);
    return S_OK;
}

HRESULT CQKVDockingPane::GetAccessibleName(VARIANT varChild, BSTR* pszName)
{
    // Only the pane itself is named here; its window is reached as an object of its own through
    // GetAccessibleChild. The name is the short title, while the description below gives the long
    // one.
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    *pszName = GetShortTitle().AllocSysString();
    return S_OK;
}

HRESULT CQKVDockingPane::GetAccessibleDescription(VARIANT varChild, BSTR* pszDescription)
{
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    *pszDescription = GetTitle().AllocSysString();
    return S_OK;
}

HRESULT CQKVDockingPane::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    pvarRole->vt = VT_I4;
    pvarRole->lVal = ROLE_SYSTEM_PAGETAB;
    return S_OK;
}

HRESULT CQKVDockingPane::GetAccessibleState(VARIANT varChild, VARIANT* pvarState)
{
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    pvarState->vt = VT_I4;
    // A closed pane reports selectable and invisible. It cannot also report selected, because
    // IsSelected needs a container.
    pvarState->lVal = STATE_SYSTEM_SELECTABLE | (m_pParentContainer ? 0 : STATE_SYSTEM_INVISIBLE) |
                      (IsSelected() ? STATE_SYSTEM_SELECTED : 0);
    return S_OK;
}

HRESULT CQKVDockingPane::GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    *pszDefaultAction = ::SysAllocString(L"Switch");
    return S_OK;
}

HRESULT CQKVDockingPane::AccessibleSelect(long /*flagsSelect*/, VARIANT varChild)
{
    // The selection flags are ignored: a valid request shows the pane, whichever flags it carries.
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    Select();
    return S_OK;
}

HRESULT CQKVDockingPane::AccessibleDoDefaultAction(VARIANT varChild)
{
    // Passing 0 is fine, as AccessibleSelect does not read the flags. This is the "Switch" action
    // named above.
    return AccessibleSelect(0, varChild);
}

HRESULT CQKVDockingPane::AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                            VARIANT varChild)
{
    long nChild = GetChildIndex(&varChild);
    if (nChild != 0 && nChild != 1)
        return E_INVALIDARG;
    // A closed pane has no place on the screen; S_FALSE leaves the four output values untouched.
    if (m_pParentContainer == NULL)
        return S_FALSE;
    CRect rc;
    if (nChild == 1)
    {
        if (m_hwndChild == NULL)
            return S_FALSE;
        ::GetWindowRect(m_hwndChild, &rc);
    }
    else
    {
        // Its tab when the group shows a row of them, else the group.
        rc = m_pParentContainer->GetWindowRect();
        CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(m_pParentContainer);
        CQKVTabManagerItem* pItem = pGroup && pGroup->IsTabsVisible() ? pGroup->FindTabItem(this) : NULL;
        if (pItem)
        {
            // The tab's rectangle is in the group's client coordinates, while accessibility
            // clients expect screen coordinates.
            rc = pItem->GetRect();
            pGroup->ClientToScreen(&rc);
        }
    }
    *pxLeft = rc.left;
    *pyTop = rc.top;
    *pcxWidth = rc.Width();
    *pcyHeight = rc.Height();
    return S_OK;
}

HRESULT CQKVDockingPane::AccessibleHitTest(long /*xLeft*/, long /*yTop*/, VARIANT* pvarChild)
{
    // The point is not examined; the answer is the pane itself even over its child window.
    pvarChild->vt = VT_I4;
    pvarChild->lVal = CHILDID_SELF;
    return S_OK;
}
