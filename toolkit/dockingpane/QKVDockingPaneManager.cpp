/*
 * Keeps one site window's docking panes arranged: it creates nodes through a table of factories,
 * docks, floats, hides and closes them in the current layout, and tells the owner window about
 * each step by message. The hidden child window is given a control-bar id, so the frame's
 * WM_SIZEPARENT reaches it and is handed to the layout, while the idle message keeps focus marks
 * current. Operations that move nodes change the tree first, then ask for a frame layout, and
 * UpdatePaneHolders records where each pane ended up, so a closed or floated pane can find its way
 * back. InstallDockingPanes has to succeed before panes can be created, since it makes the first
 * layout.
 */
#include "dockingpane/QKVDockingPaneManager.h"

#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPaneAutoHidePanel.h"
#include "dockingpane/QKVDockingPaneSidePanel.h"
#include "dockingpane/QKVDockingPaneWindowSelect.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneContext.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"
#include "dockingpane/QKVDockingPaneThemes.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVPropExchange.h"
#include "common/QKVToolTipContext.h"

#include <framework/Frame.h>
#include <framework/ModuleState.h>

#include <ole2.h>

#include <utility>
#include <vector>

namespace
{
// Gives every node class a plain function of the same signature, since a constructor's address
// cannot be stored in a table. The new node enters the layout's node list as it is born, so a node
// that turns out unusable still has to be cleared through the layout.
template <class T>
CQKVDockingPaneBase* CreateNode(CQKVDockingPaneLayout* pLayout)
{
    return new T(pLayout);
}

// The node classes by type.
QKVDockingPaneCreateNode s_arCreateNode[7] = {
    &CreateNode<CQKVDockingPane>, &CreateNode<CQKVDockingPaneTabbedContainer>,
    &CreateNode<CQKVDockingPaneSplitterContainer>, &CreateNode<CQKVDockingPaneMiniWnd>,
    &CreateNode<CQKVDockingPaneClientContainer>, &CreateNode<CQKVDockingPaneAutoHidePanel>,
    &CreateNode<CQKVDockingPaneSidePanel>};
}

// Both messages come from the framework: WM_SIZEPARENT while the frame divides its client area
// among the control bars, WM_IDLEUPDATECMDUI when the message loop falls idle.
BEGIN_MESSAGE_MAP(CQKVDockingPaneManager, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BEGIN_INTERFACE_MAP(CQKVDockingPaneManager, CWnd)
    INTERFACE_PART(CQKVDockingPaneManager, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

CQKVDockingPaneManager::CQKVDockingPaneManager()
    : m_nSplitterGap(22), m_bCloseGroupOnButtonClick(FALSE), m_bHideGroupOnButtonClick(TRUE),
      m_bShowMoveCursor(FALSE), m_szClientMinSize(60, 60), m_nSnapDistance(15), m_bAutoHidePanelScroll(FALSE),
      m_bForwardInitialUpdate(TRUE), m_pSite(NULL), m_pLayout(NULL), m_pPaintManager(NULL), m_pActivePane(NULL),
      m_nClientMargin(0), m_rcSidePanelMargins(0, 0, 0, 0), m_bStickyFloatingFrames(FALSE),
      m_pImageManager(new CQKVImageManager()), m_bSidePanelDocking(FALSE), m_bHideClient(FALSE),
      m_bSplitterTracker(TRUE), m_bShowMaximizeButton(FALSE), m_bLockSplitters(FALSE), m_bAlphaDockingContext(FALSE),
      m_bShowDockingContextStickers(FALSE), m_bShowContentsWhileDragging(FALSE), m_bThemedFloatingFrames(FALSE),
      m_bSyncActiveFloatingFrames(TRUE), m_nFloatingFramesOpacity(255), m_dwKeyboardOptions(0),
      m_dwDefaultPaneOptions(0), m_nCaptionDirection(0), m_nStickerStyle(0), m_pDockingContext(NULL),
      m_pToolTipContext(new CQKVToolTipContext()), m_pfnSetLayeredWindowAttributes(NULL),
      m_pWindowSelectClass(RUNTIME_CLASS(CQKVDockingPaneWindowSelect)), m_hwndLastFocus(NULL),
      m_bAttachingPane(FALSE), m_bLayoutDone(FALSE), m_bInitialUpdateDone(FALSE), m_hwndOwner(NULL),
      m_bOleInitialized(FALSE), m_bKeepSplitterWindows(FALSE)
{
    // The drag context is made once and lives as long as the manager. It needs the back pointer
    // before any drag, because Drag is given just the node and a position.
    m_pDockingContext = new CQKVDockingPaneContext();
    m_pDockingContext->m_pManager = this;
    // GetModuleHandle takes no reference on USER32, so nothing has to be freed later. The pointer
    // stays NULL where the function does not exist.
    if (HMODULE hUser32 = ::GetModuleHandleA("USER32"))
        m_pfnSetLayeredWindowAttributes =
            reinterpret_cast<PFNSETLAYEREDWINDOWATTRIBUTES>(::GetProcAddress(hUser32, "SetLayeredWindowAttributes"));
    // Creates the first paint manager, which WindowProc and ShowMoveMenu later use without testing
    // for NULL. The redraw at the end of SetTheme does nothing here, as there is neither a window
    // nor a layout yet.
    SetTheme(qkvPaneThemeDefault);

    HINSTANCE hInstance = AfxGetInstanceHandle();
    // CS_DBLCLKS is what makes Windows send double-click messages, so just the tab group, floating
    // frame and side panel classes ask for it; the others see two plain clicks.
    RegisterWindowClass(hInstance, _T("QKVDockingPaneSplitter"), 0);
    RegisterWindowClass(hInstance, _T("QKVDockingPaneTabbedContainer"), CS_DBLCLKS);
    RegisterWindowClass(hInstance, _T("QKVDockingPaneManager"), 0);
    RegisterWindowClass(hInstance, _T("QKVDockingPaneAutoHidePanel"), 0);
    RegisterWindowClass(hInstance, _T("QKVDockingPaneMiniWnd"), CS_DBLCLKS);
    RegisterWindowClass(hInstance, _T("QKVDockingPaneSidePanel"), CS_DBLCLKS);

    // Tab groups and auto-hide panels register OLE drop targets.
    m_bOleInitialized = SUCCEEDED(::OleInitialize(NULL));
}

// The keyboard hook needs the manager's window and site. Options set earlier are merely stored,
// and InstallDockingPanes passes the stored value in again once the window exists. Zero takes the
// manager off the hook, but just when options were in force before.
void CQKVDockingPaneManager::SetKeyboardOptions(DWORD dwOptions)
{
    if (dwOptions != 0 && m_hWnd && m_pSite)
        CQKVDockingPaneKeyboardHook::GetThreadHook()->SetupKeyboardHook(this, TRUE);
    else if (dwOptions == 0 && m_dwKeyboardOptions != 0)
        CQKVDockingPaneKeyboardHook::GetThreadHook()->SetupKeyboardHook(this, FALSE);
    // Stored last, because the test above compares the new value with the old one to see whether
    // there is anything to unregister.
    m_dwKeyboardOptions = dwOptions;
}

// The window goes first, while this class's WindowProc still runs and the layout and paint manager
// it uses still exist; its WM_DESTROY also takes the manager off the keyboard hook. The shared
// objects are released after that.
CQKVDockingPaneManager::~CQKVDockingPaneManager()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_pLayout)
        m_pLayout->InternalRelease();
    // The manager's own reference keeps the active pane alive past the release of the layout
    // above. No deactivation notice is sent on this path.
    if (m_pActivePane)
        m_pActivePane->InternalRelease();
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    delete m_pToolTipContext;
    delete m_pDockingContext;
    m_pImageManager->InternalRelease();
    // Balances the OleInitialize of the constructor, which also counts as a success when OLE was
    // already initialised on the thread. It comes after the layout's release, because the nodes'
    // drop targets need OLE.
    if (m_bOleInitialized)
        ::OleUninitialize();
}

// The table is shared by all managers of the process, so a replacement applies to every node
// created afterwards, whichever manager asks; existing nodes keep their class. Types outside 0 to
// 6 are ignored, and a NULL function makes OnCreatePane answer NULL for that type.
void CQKVDockingPaneManager::RegisterNodeClass(int nType, QKVDockingPaneCreateNode pfnCreate)
{
    if (nType >= 0 && nType < (int)(sizeof(s_arCreateNode) / sizeof(s_arCreateNode[0])))
        s_arCreateNode[nType] = pfnCreate;
}

// The caller holds the new layout's first reference. InstallLayout takes that reference over, and
// LoadState releases it when loading fails.
CQKVDockingPaneLayout* CQKVDockingPaneManager::CreateLayout() { return new CQKVDockingPaneLayout(this); }

// Sends the message to the chosen owner window, or to the site when none was given, and waits for
// the answer. Without a live window the answer is 0, which ClosePane takes as consent.
LRESULT CQKVDockingPaneManager::NotifyOwner(WPARAM nCode, LPARAM lParam)
{
    HWND hwndOwner = m_hwndOwner ? m_hwndOwner : m_pSite ? m_pSite->GetSafeHwnd() : NULL;
    if (hwndOwner == NULL || !::IsWindow(hwndOwner))
        return 0;
    return ::SendMessage(hwndOwner, QKV_WM_DOCKINGPANE_NOTIFY, nCode, lParam);
}

// Single point where nodes are made from a type number. An unknown type or an empty table entry
// gives NULL; whether the node has the interface needed is for the caller to check, as FloatPane
// and DockSidePanel do.
CQKVDockingPaneBase* CQKVDockingPaneManager::OnCreatePane(int nType, CQKVDockingPaneLayout* pLayout)
{
    if (nType < 0 || nType >= (int)(sizeof(s_arCreateNode) / sizeof(s_arCreateNode[0])) || !s_arCreateNode[nType])
        return NULL;
    return s_arCreateNode[nType](pLayout);
}

// Keeps one referenced active pane and reports each change. Going from A to B sends the
// deactivation of A, then the activation of B. Activating NULL drops the current pane, and so does
// deactivating NULL; deactivating a pane that is not the active one does nothing.
void CQKVDockingPaneManager::OnActivatePane(BOOL bActive, CQKVDockingPane* pPane)
{
    if (bActive && pPane != m_pActivePane)
    {
        if (CQKVDockingPane* pOld = m_pActivePane)
        {
            // Cleared before the owner is told, so a call coming back from the owner's handler
            // finds no active pane and cannot release the same reference twice. The reference
            // itself is held until the notification has returned.
            m_pActivePane = NULL;
            NotifyAction(qkvDockActionDeactivated, pOld);
            pOld->InternalRelease();
        }
        m_pActivePane = pPane;
        if (m_pActivePane)
        {
            // The reference is taken before the notification, so the pane outlives whatever the
            // owner does with it in its handler.
            m_pActivePane->InternalAddRef();
            NotifyAction(qkvDockActionActivated, m_pActivePane);
        }
    }
    else if (!bActive && m_pActivePane && (pPane == m_pActivePane || pPane == NULL))
    {
        CQKVDockingPane* pOld = m_pActivePane;
        m_pActivePane = NULL;
        NotifyAction(qkvDockActionDeactivated, pOld);
        pOld->InternalRelease();
    }
}

// Creates the manager's window inside the site and puts an empty new layout in place. It fails for
// a site without a window and for a second call, since m_hWnd is then already set.
BOOL CQKVDockingPaneManager::InstallDockingPanes(CWnd* pSite, HWND hwndOwner)
{
    if (pSite == NULL || pSite->GetSafeHwnd() == NULL || m_hWnd)
        return FALSE;
    // A control-bar id, so that the frame's layout reaches the manager with WM_SIZEPARENT.
    if (!CreateEx(0, _T("QKVDockingPaneManager"), _T(""), WS_CHILD, 0, 0, 0, 0, pSite->GetSafeHwnd(),
                  (HMENU)(UINT_PTR)(AFX_IDW_CONTROLBAR_FIRST + 0x40)))
        return FALSE;
    // Site and owner have to be set before SetLayout: InstallLayout hands m_pSite to the nodes,
    // and notifications are addressed through m_hwndOwner.
    m_pSite = pSite;
    m_hwndOwner = hwndOwner;
    SetLayout(CreateLayout());
    // Shortcuts chosen before the window existed register now.
    if (m_dwKeyboardOptions)
        SetKeyboardOptions(m_dwKeyboardOptions);
    return TRUE;
}

// Takes over the caller's reference to the layout. Passing the current layout again is ignored,
// because InstallLayout would first release the very object it is about to install.
void CQKVDockingPaneManager::SetLayout(CQKVDockingPaneLayout* pLayout)
{
    if (pLayout == NULL || pLayout == m_pLayout)
        return;
    InstallLayout(pLayout);
    RecalcFrameLayout(NULL, FALSE);
}

// Puts a loaded layout in place: every node takes the site, floating frames get their windows first, then
// the tab groups inside them and in the docked tree. Empty groups get their windows when a pane comes back.
void CQKVDockingPaneManager::InstallLayout(CQKVDockingPaneLayout* pLayout)
{
    // The active pane belongs to the layout that is leaving, so it is given up, and its owner
    // told, while that layout is still current.
    if (m_pActivePane)
        OnActivatePane(FALSE, NULL);
    // The old layout goes before the new one builds its windows. LoadState relies on this order:
    // splitter windows given up by the old layout are already pooled when the new splitters are
    // set up.
    if (m_pLayout)
        m_pLayout->InternalRelease();
    m_pLayout = pLayout;
    m_pLayout->SetUserLayout(FALSE);

    // Every node takes the site; tab groups now get their windows.
    POSITION pos = m_pLayout->GetNodeList().GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pNode = m_pLayout->GetNodeList().GetNext(pos);
        // The first test passes over panes that sit in a container; every other node gets the
        // site, including those that move into a floating frame's window in the next pass.
        if (pNode->GetContainer() == NULL || pNode->GetType() != qkvPaneTypeDockingPane)
            pNode->SetDockingSite(m_pSite);
    }
    // Floating frames take their windows first; their nodes then live in them.
    pos = m_pLayout->GetNodeList().GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pNode = m_pLayout->GetNodeList().GetNext(pos);
        if (pNode->GetType() == qkvPaneTypeMiniWnd && !pNode->IsEmpty())
            pNode->CreateContainer();
    }
    pos = m_pLayout->GetNodeList().GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pNode = m_pLayout->GetNodeList().GetNext(pos);
        // Empty groups (holders of closed panes) get their windows when a pane comes back, as elsewhere.
        if (pNode->GetType() == qkvPaneTypeTabbedContainer && pNode->GetContainer() && !pNode->IsEmpty())
        {
            pNode->CreateContainer();
        }
        else if (pNode->GetType() == qkvPaneTypeSplitterContainer)
        {
            CQKVDockingPaneSplitterContainer::FromNode(pNode)->UpdateSplitters();
        }
    }
    UpdatePaneHolders();
    // Forgetting the last focus window makes the next UpdateFocus inform the new nodes even when
    // the focus has not moved. Other methods that rearrange nodes reset it for the same reason.
    m_hwndLastFocus = NULL;
}

// Loads a saved layout and puts it in place of the current one. A layout that does not load or is not
// valid is dropped and the current one stays. Windows carry over wherever they can (tab groups showing
// a pane of the same id, and every application window by its pane id), since making and destroying
// windows is what a load costs most.
BOOL CQKVDockingPaneManager::LoadState(CQKVPropExchange* pPX)
{
    if (pPX == NULL || !pPX->IsLoading())
        return FALSE;
    // The saved layout is read into a separate object, so nothing on screen changes until it has
    // loaded completely and passed IsValid.
    CQKVDockingPaneLayout* pLayout = CreateLayout();
    BOOL bLoaded = FALSE;
    try
    {
        bLoaded = pLayout->DoPropExchange(pPX) && pLayout->IsValid();
    }
    catch (...)
    {
        // Archive back ends throw at the end of damaged data: the new layout goes, the exception on.
        pLayout->InternalRelease();
        throw;
    }
    if (!bLoaded)
    {
        pLayout->InternalRelease();
        return FALSE;
    }
    // The windows of the old tab groups carry over to the new groups that show a pane of the same id (creating
    // and destroying windows is what a load costs most under Wine), with the panes' windows inside them.
    std::vector<CQKVDockingPaneTabbedContainer*> arAdopted;
    if (m_pLayout)
    {
        POSITION pos = pLayout->GetNodeList().GetHeadPosition();
        while (pos)
        {
            CQKVDockingPaneTabbedContainer* pNew =
                CQKVDockingPaneTabbedContainer::FromNode(pLayout->GetNodeList().GetNext(pos));
            if (pNew == NULL || pNew->GetContainer() == NULL)
                continue;
            POSITION posPane = pNew->GetHeadPosition();
            // The first pane with a usable old group decides, and the loop ends once the new group
            // has a window. For a new group with panes 5 and 7, if 5 sat in a docked group with a
            // window, that window is adopted and 7 is not looked at. FindPane still searches the
            // old layout here, since m_pLayout has not been exchanged yet.
            while (posPane && pNew->GetSafeHwnd() == NULL)
            {
                CQKVDockingPane* pOld = FindPane(CQKVDockingPane::FromNode(pNew->GetNext(posPane))->GetID());
                CQKVDockingPaneTabbedContainer* pOldGroup =
                    pOld ? CQKVDockingPaneTabbedContainer::FromNode(pOld->GetContainer()) : NULL;
                // The site test limits adoption to groups docked in the main window; windows of
                // groups inside floating frames are not carried over.
                if (pOldGroup && pOldGroup->GetSafeHwnd() && pOldGroup->GetDockingSite() == m_pSite)
                {
                    pNew->AdoptWindow(pOldGroup);
                    arAdopted.push_back(pNew);
                }
            }
        }
    }
    // The application's windows outlive the old layout's tab groups: those that do not stay in a window that
    // carries over wait hidden under the manager's window, and every one moves to the new pane with its id.
    std::vector<std::pair<CQKVDockingPane*, HWND>> arMoves;
    if (m_pLayout)
    {
        POSITION pos = m_pLayout->GetPaneList().GetHeadPosition();
        while (pos)
        {
            CQKVDockingPane* pOld = m_pLayout->GetPaneList().GetNext(pos).pPane;
            // Detached before the old layout is released, so that the application's window is no
            // longer tied to a pane that is about to go.
            HWND hwndChild = pOld->Detach();
            if (hwndChild == NULL || !::IsWindow(hwndChild))
                continue;
            CQKVDockingPane* pNew = NULL;
            POSITION posNew = pLayout->GetPaneList().GetHeadPosition();
            while (posNew && pNew == NULL)
            {
                CQKVDockingPane* p = pLayout->GetPaneList().GetNext(posNew).pPane;
                if (p->GetID() == pOld->GetID())
                    pNew = p;
            }
            HWND hwndParent = ::GetParent(hwndChild);
            BOOL bStays = FALSE;
            // The window may stay where it is when its parent is one of the adopted group windows,
            // as that parent survives the exchange.
            for (CQKVDockingPaneTabbedContainer* pGroup : arAdopted)
                bStays |= pGroup->GetSafeHwnd() == hwndParent;
            // Windows destroys child windows together with their parent, so a window under a
            // vanishing group must be moved away first. A window without a pane of its id in the
            // new layout is parked too, even if its parent survives, so that it does not show in a
            // group that no longer lists it.
            if (pNew == NULL || !bStays)
            {
                ::ShowWindow(hwndChild, SW_HIDE);
                ::SetParent(hwndChild, m_hWnd);
            }
            if (pNew)
                arMoves.push_back(std::make_pair(pNew, hwndChild));
        }
    }
    // While the flag is set, KeepSplitterWindow collects the site's splitter windows and
    // TakeSplitterWindow hands them out again. If the old layout offers five and the new one takes
    // three, the two left over are destroyed below.
    m_bKeepSplitterWindows = TRUE;
    InstallLayout(pLayout);
    m_bKeepSplitterWindows = FALSE;
    for (HWND hWnd : m_arSplitterWindows)
        ::DestroyWindow(hWnd);
    m_arSplitterWindows.clear();
    // Attaching waits until InstallLayout has given the new groups their windows. The pairs hold
    // new panes and raw handles, so nothing here refers to the old layout, which has been released
    // by now.
    for (const auto& move : arMoves)
        move.first->Attach(move.second, FALSE);
    RecalcFrameLayout(NULL, FALSE);
    return TRUE;
}

// TRUE means the manager has taken charge of the window and the caller must not destroy it.
// Outside LoadState's exchange, and for splitters whose parent is not the site, such as those in
// floating frames, the answer is FALSE and the window stays the caller's.
BOOL CQKVDockingPaneManager::KeepSplitterWindow(HWND hWnd)
{
    if (!m_bKeepSplitterWindows || hWnd == NULL || m_pSite == NULL || ::GetParent(hWnd) != m_pSite->GetSafeHwnd())
        return FALSE;
    m_arSplitterWindows.push_back(hWnd);
    return TRUE;
}

// The handle leaves the pool, so the caller owns it from here on and LoadState's final cleanup no
// longer touches it. NULL means there is nothing to reuse.
HWND CQKVDockingPaneManager::TakeSplitterWindow()
{
    if (m_arSplitterWindows.empty())
        return NULL;
    HWND hWnd = m_arSplitterWindows.back();
    m_arSplitterWindows.pop_back();
    return hWnd;
}

// The exchange must be open for saving, the opposite of LoadState. The layout itself is left
// unchanged by the manager, and the result tells whether every value was stored.
BOOL CQKVDockingPaneManager::SaveState(CQKVPropExchange* pPX)
{
    if (pPX == NULL || pPX->IsLoading() || m_pLayout == NULL)
        return FALSE;
    return m_pLayout->DoPropExchange(pPX);
}

// Exchanges the paint manager and redraws. The theme is set before the metrics are refreshed, so
// that they are worked out for the theme now chosen.
void CQKVDockingPaneManager::SetTheme(QKVDockingPaneTheme nTheme)
{
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = QKVDockingPanePaintThemes::CreateTheme(nTheme);
    m_pPaintManager->SetCurrentTheme(nTheme);
    m_pPaintManager->RefreshMetrics();
    if (nTheme == qkvPaneThemeVisualStudio2005)
        m_nStickerStyle = 1;
    RedrawPanes();
}

// The structure lives on the stack and the owner gets its address, which works because the message
// is sent, not posted; the pointer is invalid once this returns. The owner may change bCancel, and
// a nonzero result means the action must not go on.
BOOL CQKVDockingPaneManager::NotifyAction(int nAction, CQKVDockingPane* pPane, CQKVDockingPaneBase* pDockContainer,
                                          int nDirection)
{
    QKV_DOCKINGPANE_ACTION action;
    action.action = nAction;
    // A pane whose actions are disabled starts out cancelled, so without an owner, or with one
    // that ignores the message, ToggleDockingPane leaves it where it is. With actions enabled, or
    // no pane, it starts at FALSE.
    action.bCancel = pPane && !(pPane->GetEnabled() & qkvPaneEnableActions);
    action.pPane = pPane;
    action.pDockContainer = pDockContainer;
    action.dockDirection = nDirection;
    NotifyOwner(QKV_DPN_ACTION, (LPARAM)&action);
    return action.bCancel;
}

// Ids must be positive and unique, because loading and FindPane match panes by id and
// ToggleDocking uses 0 for no pane. A taken id gives NULL, not the existing pane.
CQKVDockingPane* CQKVDockingPaneManager::CreatePane(int nID, CRect rc, int direction, CQKVDockingPaneBase* pNeighbour)
{
    if (m_pLayout == NULL || nID <= 0 || FindPane(nID))
        return NULL;
    CQKVDockingPane* pPane = CQKVDockingPane::FromNode(OnCreatePane(qkvPaneTypeDockingPane, m_pLayout));
    pPane->SetID(nID);
    pPane->SetDockingSize(rc.Size());
    QKV_DOCKINGPANE_INFO info(pPane);
    // The pane's record has to be on the list before docking, since DockPane ends with
    // UpdatePaneHolders, which walks that list to note the pane's first tab group.
    m_pLayout->GetPaneList().AddTail(info);
    DockPane(pPane, direction, pNeighbour);
    return pPane;
}

// A pane in a tab group is brought forward there. A closed one goes back into the last group
// recorded for it, and stays closed if none was recorded.
void CQKVDockingPaneManager::ShowPane(CQKVDockingPane* pPane, BOOL bSetFocus)
{
    if (m_pLayout == NULL || pPane == NULL)
        return;
    if (CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer()))
    {
        pGroup->ShowPane(pPane, bSetFocus);
    }
    else if (pPane->IsClosed())
    {
        QKV_DOCKINGPANE_INFO* pInfo = m_pLayout->FindPaneInfo(pPane);
        if (pInfo && pInfo->pLastHolder)
            if (CQKVDockingPaneTabbedContainer* pHolder = CQKVDockingPaneTabbedContainer::FromNode(pInfo->pLastHolder))
            {
                pHolder->AttachPane(pPane, bSetFocus);
                UpdatePaneHolders();
            }
    }
    if (bSetFocus)
    {
        // Until the first OnSizeParent the panes have no places yet, so the pane's child window is
        // not shown early.
        if (m_bLayoutDone)
            pPane->ShowChildWindow(TRUE);
        pPane->SetFocus();
    }
}

// An unknown id becomes NULL, which the other overload ignores.
void CQKVDockingPaneManager::ShowPane(int nID, BOOL bSetFocus) { ShowPane(FindPane(nID), bSetFocus); }

// The owner is asked first and keeps the pane open by answering -1. The extra reference holds the
// pane through the handler and its removal from the group. A pane without a container is already
// closed, though the owner still hears the message.
void CQKVDockingPaneManager::ClosePane(CQKVDockingPane* pPane)
{
    if (pPane == NULL)
        return;
    pPane->InternalAddRef();
    if (NotifyOwner(QKV_DPN_CLOSE_PANE, (LPARAM)pPane) != -1 && pPane->GetContainer())
        pPane->GetContainer()->RemovePane(pPane);
    pPane->InternalRelease();
}

void CQKVDockingPaneManager::ClosePanes(const CQKVDockingPaneBaseList& lst)
{
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = CQKVDockingPane::FromNode(lst.GetNext(pos));
        // Entries that are not panes, and panes that may not be closed, are passed over without a
        // notification.
        if (pPane == NULL || (pPane->GetOptions() & qkvPaneNoClose))
            continue;
        pPane->InternalAddRef();
        if (!NotifyAction(qkvDockActionClosing, pPane))
        {
            pPane->Close();
            // An owner may still keep the pane (answering -1 to the close notification).
            if (pPane->IsClosed())
                NotifyAction(qkvDockActionClosed, pPane);
        }
        pPane->InternalRelease();
    }
}

// Docks a node beside a neighbour (or at the site's edge) in a direction: a pane comes in its own new tab
// group, other nodes as a clone. It joins the neighbour's splitter when that runs the same way, else a
// new splitter takes the neighbour's place; then the frame is laid out again and empty containers go.
void CQKVDockingPaneManager::DockPane(CQKVDockingPaneBase* pNode, int direction, CQKVDockingPaneBase* pNeighbour)
{
    if (m_pLayout == NULL || pNode == NULL)
        return;
    CQKVDockingPaneSplitterContainer* pTop = m_pLayout->GetTopContainer();

    // A splitter around one tab group docks as that group; a container moves as a clone of itself.
    if (CQKVDockingPaneSplitterContainer* pSplitter = CQKVDockingPaneSplitterContainer::FromNode(pNode))
    {
        CQKVDockingPaneBaseList lst;
        pSplitter->GetChildrenOfType(qkvPaneTypeTabbedContainer, lst);
        if (pSplitter->GetCount() == 1 && lst.GetCount() == 1)
            pNode = lst.GetHead();
    }
    if (pNode->GetType() == qkvPaneTypeDockingPane)
    {
        // The pane leaves its old group before it is put into a new one. The group may be left
        // empty, and the call to DestroyEmptyContainers at the end decides its fate.
        if (pNode->GetContainer())
            pNode->GetContainer()->RemovePane(pNode);
    }
    else if (CQKVDockingPaneBase* pClone = pNode->Clone(m_pLayout, NULL, 0))
    {
        pNode = pClone;
    }

    if (pNeighbour == NULL)
        pNeighbour = pTop;
    // Splitters hold groups, not panes, so a neighbouring pane stands for its tab group. A closed
    // or hidden one has no place in the docked tree, and the node then goes to the edge of the top
    // container.
    if (CQKVDockingPane* pNeighbourPane = CQKVDockingPane::FromNode(pNeighbour))
    {
        if (pNeighbourPane->IsClosed() || pNeighbourPane->IsHidden())
            pNeighbour = pTop;
        else
            pNeighbour = pNeighbourPane->GetContainer();
    }

    if (CQKVDockingPane* pPane = CQKVDockingPane::FromNode(pNode))
    {
        CQKVDockingPaneTabbedContainer* pGroup =
            CQKVDockingPaneTabbedContainer::FromNode(OnCreatePane(qkvPaneTypeTabbedContainer, m_pLayout));
        // The new group takes the neighbour's site, so a pane docked beside a group in a floating
        // frame ends up in that frame and not in the main window.
        pGroup->InitFromPane(pPane, pNeighbour->GetDockingSite());
        pNode = pGroup;
    }

    // Left and right need a splitter that lays its children side by side; the other directions
    // need a stacked one. Right gives bHoriz and bAfter both TRUE, top gives both FALSE.
    BOOL bHoriz = direction == qkvDockLeftOf || direction == qkvDockRightOf;
    BOOL bAfter = direction == qkvDockRightOf || direction == qkvDockBottomOf;

    if (pNeighbour == pTop)
    {
        // With a side-by-side top splitter holding A and the client, docking P on the right gives
        // A, client, P, and on the left P, A, client.
        if (pTop->IsHoriz() == bHoriz)
        {
            pTop->InsertChild(pNode, bAfter ? pTop->GetLastChild() : pTop->GetFirstChild(), bAfter);
        }
        else
        {
            // The top splitter runs the other way, so a new one is wrapped around it. With A and
            // the client side by side, docking P at the bottom makes a stacked splitter of the old
            // top and P, which then becomes the layout's top container.
            CQKVDockingPaneSplitterContainer* pNewTop =
                CQKVDockingPaneSplitterContainer::FromNode(OnCreatePane(qkvPaneTypeSplitterContainer, m_pLayout));
            pNewTop->Init(pTop, bHoriz, m_pSite);
            pNewTop->InsertChild(pNode, pTop, bAfter);
            m_pLayout->SetTopContainer(pNewTop);
        }
    }
    else if (CQKVDockingPaneSplitterContainer* pParent =
                 CQKVDockingPaneSplitterContainer::FromNode(pNeighbour->GetContainer()))
    {
        // With A above B in a stacked splitter, docking P on top of B gives A, P, B. Docking P to
        // the left of B puts a side-by-side splitter of P and B where B was.
        if (pParent->IsHoriz() == bHoriz)
        {
            pParent->InsertChild(pNode, pNeighbour, bAfter);
        }
        else
        {
            CQKVDockingPaneSplitterContainer* pSplitter =
                CQKVDockingPaneSplitterContainer::FromNode(OnCreatePane(qkvPaneTypeSplitterContainer, m_pLayout));
            // The new splitter holds the neighbour before it takes its place: an empty one there would leave a
            // floating frame holding nothing for a moment, and the frame would go with its windows.
            pSplitter->Init(pNeighbour, bHoriz, pParent->GetDockingSite());
            pParent->ReplaceChild(pNeighbour, pSplitter);
            pSplitter->InsertChild(pNode, pNeighbour, bAfter);
        }
    }

    // The layout request is delayed, so it is carried out after the empty containers have gone.
    // The neighbour picks the window to lay out, its floating frame or the site, and is used here
    // before the cleanup can destroy any container.
    RecalcFrameLayout(pNeighbour, TRUE);
    m_pLayout->DestroyEmptyContainers();
    UpdatePaneHolders();
    m_hwndLastFocus = NULL;
}

// Moves every pane found under a node into one tab group, given directly or through a pane in it.
// Nothing moves if the target is a closed pane or not a tab group.
void CQKVDockingPaneManager::AttachPane(CQKVDockingPaneBase* pNode, CQKVDockingPaneBase* pAttachTo)
{
    if (m_pLayout == NULL || pNode == NULL || pAttachTo == NULL)
        return;
    if (CQKVDockingPane* pTargetPane = CQKVDockingPane::FromNode(pAttachTo))
        pAttachTo = pTargetPane->GetContainer();
    CQKVDockingPaneTabbedContainer* pTarget = pAttachTo ? CQKVDockingPaneTabbedContainer::FromNode(pAttachTo) : NULL;
    if (pTarget == NULL)
        return;
    // The panes are gathered before the first one moves, because each removal changes the tree
    // being searched.
    CQKVDockingPaneBaseList lst;
    pNode->FindPane(qkvPaneTypeDockingPane, &lst);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = CQKVDockingPane::FromNode(lst.GetNext(pos));
        if (pPane->GetContainer())
            pPane->GetContainer()->RemovePane(pPane);
        pTarget->AttachPane(pPane, TRUE);
    }
    m_hwndLastFocus = NULL;
    UpdatePaneHolders();
}

// Where group hiding is on, hiding a pane hides its whole tab group. A node without a container,
// such as a closed pane, is left alone.
void CQKVDockingPaneManager::HidePane(CQKVDockingPaneBase* pNode)
{
    if (m_pLayout == NULL || pNode == NULL)
        return;
    if (CQKVDockingPane* pPane = CQKVDockingPane::FromNode(pNode))
        if (m_bHideGroupOnButtonClick && pPane->GetContainer())
            pNode = pPane->GetContainer();
    CQKVDockingPaneBase* pParent = pNode->GetContainer();
    if (pParent == NULL)
        return;
    // Already hidden: only its sliding window goes.
    CQKVDockingPaneBase* pHidden = pParent->IsHidden() ? pParent : pNode;
    if (CQKVDockingPaneAutoHidePanel* pPanel = CQKVDockingPaneAutoHidePanel::FromNode(pHidden->GetContainer()))
    {
        pPanel->CloseAutoHideWindow();
        return;
    }
    m_pLayout->HidePane(pNode);
    RecalcFrameLayout(NULL, TRUE);
}

CQKVDockingPaneBase* CQKVDockingPaneManager::DockSidePanel(CQKVDockingPaneBase* pNode, int direction, CRect rc)
{
    if (m_pLayout == NULL || pNode == NULL)
        return NULL;
    CQKVDockingPaneBase* pPanelNode = OnCreatePane(qkvPaneTypeSidePanel, m_pLayout);
    // RegisterNodeClass may have put another class in the table, so the cast checks that the node
    // can act as a side panel. On failure the node is already in the layout's list, and the
    // cleanup below is asked to remove it.
    CQKVDockingPaneSidePanelHolder* pPanel = dynamic_cast<CQKVDockingPaneSidePanelHolder*>(pPanelNode);
    if (pPanel == NULL || !pPanel->Create(pNode, direction, rc))
    {
        if (pPanelNode)
            m_pLayout->DestroyEmptyContainers();
        return NULL;
    }
    UpdatePaneHolders();
    m_hwndLastFocus = NULL;
    RecalcFrameLayout(NULL, TRUE);
    return pPanelNode;
}

// Works from the inside out: the pane is selected in its group without taking the focus, the group
// is shown, and a floating frame around it is raised above other windows.
void CQKVDockingPaneManager::EnsureVisible(CQKVDockingPaneBase* pNode)
{
    if (CQKVDockingPane* pPane = CQKVDockingPane::FromNode(pNode))
    {
        ShowPane(pPane, FALSE);
        pNode = pPane->GetContainer();
    }
    if (CQKVDockingPaneTabbedContainer* pGroup = pNode ? CQKVDockingPaneTabbedContainer::FromNode(pNode) : NULL)
        pGroup->Show();
    if (pNode)
        if (CQKVDockingPaneMiniWnd* pFrame = dynamic_cast<CQKVDockingPaneMiniWnd*>(pNode->GetDockingSite()))
            if (pFrame->GetSafeHwnd())
                pFrame->BringWindowToTop();
}

// Predicts where DockPane would put a node, without changing anything. It picks the neighbour and
// compares directions in the same way, so the two must be kept in step. An empty rectangle means
// there is no answer.
CRect CQKVDockingPaneManager::GetDockingRect(CQKVDockingPaneBase* pNode, int direction,
                                             CQKVDockingPaneBase* pNeighbour) const
{
    CRect rcEmpty(0, 0, 0, 0);
    if (m_pLayout == NULL || pNode == NULL)
        return rcEmpty;
    CQKVDockingPaneBase* pTop = GetTopContainer();
    if (CQKVDockingPane* pPane = pNeighbour ? CQKVDockingPane::FromNode(pNeighbour) : NULL)
        pNeighbour = pPane->IsClosed() || pPane->IsHidden() ? NULL : pPane->GetContainer();
    if (pNeighbour == NULL || pNeighbour == pTop)
        return CQKVDockingPaneSplitterContainer::CalcSideRect(pTop, pNode, direction);
    CQKVDockingPaneSplitterContainer* pParent = pNeighbour->GetContainer()
                                                    ? CQKVDockingPaneSplitterContainer::FromNode(pNeighbour->GetContainer())
                                                    : NULL;
    if (pParent == NULL)
        return rcEmpty;
    BOOL bHoriz = direction == qkvDockLeftOf || direction == qkvDockRightOf;
    // As in DockPane, a parent running the same way takes the node in between its children, while
    // a crossing direction divides the neighbour's own area.
    if (pParent->IsHoriz() == bHoriz)
        return pParent->CalcInsertRect(pNode, direction, pNeighbour);
    return CQKVDockingPaneSplitterContainer::CalcSideRect(pNeighbour, pNode, direction);
}

// The keyboard's move menu (Alt+minus) for a pane: a one-item "Move" menu at the pane's caption, or at
// its floating frame's corner, which starts a drag of the whole group or frame as if by the mouse.
void CQKVDockingPaneManager::ShowMoveMenu(CQKVDockingPane* pPane)
{
    if (pPane == NULL || pPane->GetContainer() == NULL || m_pSite == NULL)
        return;
    CQKVDockingPaneBase* pTarget = NULL;
    CPoint pt;
    if (CQKVDockingPaneMiniWnd* pFrame = pPane->IsFloating()
                                             ? dynamic_cast<CQKVDockingPaneMiniWnd*>(pPane->GetDockingSite())
                                             : NULL)
    {
        pTarget = pFrame->GetTopContainer();
        pt = CPoint(0, 0);
        pFrame->ClientToScreen(&pt);
    }
    else
    {
        CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer());
        if (pGroup == NULL)
            return;
        pTarget = pGroup;
        // The qualified call selects the node base class's GetWindowRect. AdjustCaptionRect then
        // changes rc in place, and its top left corner is where the menu opens.
        CRect rc = pGroup->CQKVDockingPaneBase::GetWindowRect();
        m_pPaintManager->AdjustCaptionRect(pGroup, rc);
        pt = rc.TopLeft();
    }
    if (pTarget == NULL)
        return;
    HMENU hMenu = ::CreatePopupMenu();
    ::AppendMenu(hMenu, MF_STRING, SC_MOVE, m_strMoveMenuText);
    // TPM_RETURNCMD makes the call wait and return the chosen command instead of sending it to the
    // site. Dismissing the menu returns 0, and no drag starts.
    UINT nCmd = (UINT)::TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, pt.x, pt.y,
                                       0, m_pSite->GetSafeHwnd(), NULL);
    ::DestroyMenu(hMenu);
    if (nCmd == SC_MOVE)
        m_pDockingContext->Drag(pTarget, -1, -1);
}

// Without a layout the setting is merely stored. Otherwise every floating frame on the node list
// restyles itself, and FromNode skips nodes of other types.
void CQKVDockingPaneManager::SetThemedFloatingFrames(BOOL bThemed)
{
    m_bThemedFloatingFrames = bThemed;
    if (m_pLayout == NULL)
        return;
    POSITION pos = GetNodeList().GetHeadPosition();
    while (pos)
        if (CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(GetNodeList().GetNext(pos)))
            pFrame->UpdateFrameStyle();
}

void CQKVDockingPaneManager::SetFloatingFramesOpacity(int nOpacity)
{
    // Kept within 0 to 255, the range of a layered window's alpha: 300 becomes 255 and -5 becomes
    // 0.
    m_nFloatingFramesOpacity = nOpacity < 0 ? 0 : nOpacity > 255 ? 255 : nOpacity;
    if (m_pLayout == NULL)
        return;
    POSITION pos = GetNodeList().GetHeadPosition();
    while (pos)
        if (CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(GetNodeList().GetNext(pos)))
            pFrame->UpdateOpacity();
}

// Moves a pane, or a clone of a larger node, into a new floating frame and returns the frame's
// node. NULL means nothing was moved, which ToggleDockingPane takes as failure.
CQKVDockingPaneBase* CQKVDockingPaneManager::FloatPane(CQKVDockingPaneBase* pNode, CRect rc)
{
    if (m_pLayout == NULL || pNode == NULL)
        return NULL;
    // Nothing moves unless a floating frame can take the node.
    CQKVDockingPaneBase* pFrameNode = OnCreatePane(qkvPaneTypeMiniWnd, m_pLayout);
    CQKVDockingPaneFloatingFrame* pFrame = dynamic_cast<CQKVDockingPaneFloatingFrame*>(pFrameNode);
    if (pFrame == NULL)
    {
        if (pFrameNode)
            m_pLayout->DestroyEmptyContainers();
        return NULL;
    }
    if (pNode->GetType() == qkvPaneTypeDockingPane)
    {
        if (pNode->GetContainer())
            pNode->GetContainer()->RemovePane(pNode);
    }
    else if (CQKVDockingPaneBase* pClone = pNode->Clone(m_pLayout, NULL, 0))
    {
        pNode = pClone;
    }
    pFrame->Create(pNode, rc);
    UpdatePaneHolders();
    m_hwndLastFocus = NULL;
    return pFrameNode;
}

// Moves one pane between docked and floating (a hidden one is shown again in pHolder), honouring the
// pane's no-dock and no-float options. The site hears of the action before (and may cancel it) and after.
BOOL CQKVDockingPaneManager::ToggleDockingPane(CQKVDockingPane* pPane, CQKVDockingPaneBase* pHolder)
{
    if (m_pLayout == NULL || pPane == NULL)
        return FALSE;
    // Read before anything moves, since the closing notification has to name the change from the
    // pane's former state and by then both answers may differ.
    BOOL bFloating = pPane->IsFloating(), bHidden = pPane->IsHidden();
    int nAction;
    if (bFloating || bHidden)
    {
        // The no-dock option holds back floating panes; a hidden one may still be shown again.
        if (bFloating && (pPane->GetOptions() & qkvPaneNoDock))
            return FALSE;
        nAction = bHidden ? qkvDockActionUnhiding : qkvDockActionDocking;
    }
    else
    {
        if (pPane->GetOptions() & qkvPaneNoFloat)
            return FALSE;
        nAction = qkvDockActionFloating;
    }
    if (NotifyAction(nAction, pPane, pHolder))
        return FALSE;
    if (pHolder)
    {
        m_bAttachingPane = TRUE;
        AttachPane(pPane, pHolder);
        m_bAttachingPane = FALSE;
    }
    else
    {
        CQKVDockingPaneBase* pGroup = pPane->GetContainer();
        // Without a holder the pane floats at the place and size its tab group has now, or in a
        // 200 by 200 rectangle at the origin if it has no group.
        if (FloatPane(pPane, pGroup ? pGroup->GetWindowRect() : CRect(0, 0, 200, 200)) == NULL)
            return FALSE;
    }
    NotifyAction(bHidden ? qkvDockActionUnhidden : !bFloating ? qkvDockActionFloated : qkvDockActionDocked, pPane);
    return TRUE;
}

// Switches a node between docked and floating: docked panes go to their floating holders, floating and
// hidden ones back to their docking holders; a pane without a holder follows the one before it, and the
// first of them floats.
void CQKVDockingPaneManager::ToggleDocking(CQKVDockingPaneBase* pNode)
{
    if (m_pLayout == NULL || pNode == NULL)
        return;
    // Docked nodes go to their floating holders, floating and hidden ones back to their docking holders.
    // A side panel counts as docked: its groups float from there.
    BOOL bDocked = !pNode->IsHidden() && dynamic_cast<CQKVDockingPaneMiniWnd*>(pNode->GetDockingSite()) == NULL;
    if (CQKVDockingPane* pPane = CQKVDockingPane::FromNode(pNode))
    {
        // The pane's own state replaces the guess made from its site. A docked pane then looks up
        // its floating holder, and a floating or hidden one its docking holder.
        bDocked = !pPane->IsHidden() && !pPane->IsFloating();
        ToggleDockingPane(pPane, FindPaneHolder(pPane, bDocked));
    }
    else if (pNode->GetType() == qkvPaneTypeTabbedContainer || pNode->GetType() == qkvPaneTypeSplitterContainer)
    {
        // The node's own references go while its panes leave it.
        CCmdTarget* pObject = QKVDockingNodeObject(pNode);
        pObject->InternalAddRef();
        CQKVDockingPaneBaseList lst;
        pNode->FindPane(qkvPaneTypeDockingPane, &lst);
        int nSelectedID = 0, nFocusedID = 0;
        POSITION pos = lst.GetHeadPosition();
        while (pos)
        {
            CQKVDockingPane* pPane = CQKVDockingPane::FromNode(lst.GetNext(pos));
            // The first selected pane and the focused one are remembered by id, so that the right
            // tab can be brought forward after the move.
            if (nSelectedID == 0 && pPane->IsSelected())
                nSelectedID = pPane->GetID();
            if (pPane->IsFocused())
                nFocusedID = pPane->GetID();
        }
        CQKVDockingPaneBase* pPrevious = NULL;
        pos = lst.GetHeadPosition();
        while (pos)
        {
            CQKVDockingPane* pPane = CQKVDockingPane::FromNode(lst.GetNext(pos));
            CQKVDockingPaneBase* pHolder = FindPaneHolder(pPane, bDocked);
            // A pane without a holder follows the one before it; the first of them floats.
            if (ToggleDockingPane(pPane, pHolder ? pHolder : pPrevious))
            {
                // Keeps panes together: if 1, 2 and 3 are docked and none has a floating holder, 1
                // floats in a new frame, its group becomes pPrevious, and 2 and then 3 join it
                // there.
                pPrevious = pPane->GetContainer();
            }
            else
            {
                // A pane that was refused or cancelled stays where it was, so it is not the one to
                // be shown and focused after the move.
                if (nSelectedID == pPane->GetID())
                    nSelectedID = 0;
                if (nFocusedID == pPane->GetID())
                    nFocusedID = 0;
            }
        }
        // The focused pane takes precedence over the selected one. 0 means that neither moved, and
        // the focus is then left alone.
        int nShowID = nFocusedID ? nFocusedID : nSelectedID;
        if (nShowID > 0)
            ShowPane(FindPane(nShowID), TRUE);
        pObject->InternalRelease();
    }
    m_pLayout->DestroyEmptyContainers();
    m_hwndLastFocus = NULL;
}

void CQKVDockingPaneManager::SetCaptionDirection(int nDirection)
{
    if (m_nCaptionDirection == nDirection)
        return;
    m_nCaptionDirection = nDirection;
    RedrawPanes();
}

// Searches the current layout's pane list, where closed panes are found as well; that is how
// ShowPane can reopen one by id. During LoadState this is still the old layout.
CQKVDockingPane* CQKVDockingPaneManager::FindPane(int nID) const
{
    if (m_pLayout == NULL)
        return NULL;
    POSITION pos = m_pLayout->GetPaneList().GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = m_pLayout->GetPaneList().GetNext(pos).pPane;
        if (pPane->GetID() == nID)
            return pPane;
    }
    return NULL;
}

CQKVDockingPaneBase* CQKVDockingPaneManager::FindPaneHolder(CQKVDockingPane* pPane, BOOL bFloating) const
{
    QKV_DOCKINGPANE_INFO* pInfo = m_pLayout ? m_pLayout->FindPaneInfo(pPane) : NULL;
    if (pInfo == NULL)
        return NULL;
    return bFloating ? pInfo->pFloatingHolder : pInfo->pDockingHolder;
}

// Notes each pane's present tab group as its last one and as its docked or floating one. A pane
// docked in G and then floated into F keeps G as docking holder and gets F for the other two, so
// toggling it again leads back to G.
void CQKVDockingPaneManager::UpdatePaneHolders()
{
    if (m_pLayout == NULL)
        return;
    POSITION pos = m_pLayout->GetPaneList().GetHeadPosition();
    while (pos)
    {
        QKV_DOCKINGPANE_INFO& info = m_pLayout->GetPaneList().GetNext(pos);
        CQKVDockingPaneBase* pGroup = info.pPane->GetContainer();
        // Closed and hidden panes are passed over, so their earlier records survive and can be
        // used to bring them back.
        if (pGroup == NULL || info.pPane->GetDockingSite() == NULL || pGroup->GetType() != qkvPaneTypeTabbedContainer ||
            pGroup->IsHidden())
            continue;
        info.pLastHolder = pGroup;
        if (dynamic_cast<CQKVDockingPaneMiniWnd*>(pGroup->GetDockingSite()))
            info.pFloatingHolder = pGroup;
        else
            info.pDockingHolder = pGroup;
    }
}

// Lays out the window a node lives in, or the main site for NULL. Immediate requests finish before
// this returns; delayed ones let a series of changes share one layout.
void CQKVDockingPaneManager::RecalcFrameLayout(CQKVDockingPaneBase* pNode, BOOL bDelay)
{
    CWnd* pWnd = pNode ? pNode->GetDockingSite() : m_pSite;
    if (pWnd == NULL || !::IsWindow(pWnd->GetSafeHwnd()))
        return;
    if (pWnd->IsFrameWnd())
    {
        CFrameWnd* pFrame = static_cast<CFrameWnd*>(pWnd);
        if (bDelay)
        {
            // The framework lays out the frame when it handles the idle message and finds this
            // flag set. Posting the message makes that happen even if no other input arrives.
            pFrame->m_nIdleFlags |= CFrameWnd::idleLayout;
            pFrame->PostMessage(WM_IDLEUPDATECMDUI);
        }
        else
        {
            pFrame->RecalcLayout();
        }
        return;
    }
    CRect rc;
    pWnd->GetClientRect(&rc);
    if (!bDelay)
    {
        // A window that is not a frame has no RecalcLayout, so it is told its present size again,
        // which makes it arrange its contents.
        pWnd->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
        return;
    }
    MSG msg;
    // Looks into the queue without removing anything. If a WM_SIZE is already waiting, a second
    // one would just repeat the work.
    if (!::PeekMessage(&msg, pWnd->GetSafeHwnd(), WM_SIZE, WM_SIZE, PM_NOREMOVE))
        pWnd->PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
}

// Asks for a layout of the window of each pane and of its tab group. The requests are delayed, so
// many panes in one window do not cause a layout each.
void CQKVDockingPaneManager::RedrawPanes()
{
    if (m_hWnd == NULL || m_pLayout == NULL)
        return;
    POSITION pos = m_pLayout->GetPaneList().GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = m_pLayout->GetPaneList().GetNext(pos).pPane;
        RecalcFrameLayout(pPane, TRUE);
        if (pPane->GetContainer())
            pPane->GetContainer()->RecalcLayout(FALSE);
    }
    // A new look may have another caption height: floating frames take it into their borders.
    pos = m_pLayout->GetNodeList().GetHeadPosition();
    while (pos)
    {
        if (CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(m_pLayout->GetNodeList().GetNext(pos)))
        {
            pFrame->UpdateFrameStyle();
            pFrame->RedrawPane();
        }
    }
}

// Runs at every idle, so it returns at once unless the focus window has changed since the last
// call or the remembered one was reset. Tab groups, floating frames and side panels are told to
// look at the focus again.
void CQKVDockingPaneManager::UpdateFocus()
{
    HWND hwndFocus = ::GetFocus();
    if (hwndFocus == m_hwndLastFocus || m_pLayout == NULL)
        return;
    // Remembered before the nodes are told, so a nested call during OnFocusChanged ends at the
    // test above unless the focus has moved again.
    m_hwndLastFocus = hwndFocus;
    POSITION pos = m_pLayout->GetNodeList().GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pNode = m_pLayout->GetNodeList().GetNext(pos);
        int nType = pNode->GetType();
        if (nType == qkvPaneTypeTabbedContainer || nType == qkvPaneTypeMiniWnd || nType == qkvPaneTypeSidePanel)
            pNode->OnFocusChanged();
    }
}

// Steps through panes in the order of the pane list, not by their place on screen, and shows the
// first one whose client is enabled. FALSE means no pane qualified.
BOOL CQKVDockingPaneManager::ActivateNextPane(CQKVDockingPane* pPane, BOOL bForward)
{
    if (m_pLayout == NULL)
        return FALSE;
    CQKVDockingPaneInfoList& lst = m_pLayout->GetPaneList();
    INT_PTR nCount = lst.GetCount();
    INT_PTR nStart = -1;
    for (INT_PTR i = 0; pPane && i < nCount; i++)
        if (lst.GetAt(lst.FindIndex(i)).pPane == pPane)
            nStart = i;
    // With no starting pane, forward begins just before the first entry and backward just past the
    // last, so the first step lands on index 0 or nCount - 1.
    if (nStart < 0)
        nStart = bForward ? -1 : nCount;
    // Once round the list, past its end to the other end.
    for (INT_PTR n = 1; n <= nCount; n++)
    {
        // Adding nCount keeps the index from going negative, as C++ gives a negative remainder for
        // a negative value. With four panes, stepping back from index 0 gives -1, then 3. The last
        // step returns to the starting pane itself, and an empty list never gets here.
        INT_PTR i = ((nStart + (bForward ? n : -n)) % nCount + nCount) % nCount;
        CQKVDockingPane* pNext = lst.GetAt(lst.FindIndex(i)).pPane;
        if (pNext->GetEnabled() & qkvPaneEnableClient)
        {
            ShowPane(pNext, TRUE);
            return TRUE;
        }
    }
    return FALSE;
}

int CQKVDockingPaneManager::GetPaneDirection(const CQKVDockingPaneBase* pPane) const
{
    return m_pLayout ? m_pLayout->GetPaneDirection(pPane) : 2;
}

// A right-to-left site counts its x coordinates from the right edge, so left and right change
// places, while top and bottom stay. Applying it twice gives the original direction.
int CQKVDockingPaneManager::MirrorDirection(int direction) const
{
    if (m_pSite && m_pSite->GetSafeHwnd() && (m_pSite->GetExStyle() & WS_EX_LAYOUTRTL))
    {
        if (direction == qkvDockLeftOf)
            return qkvDockRightOf;
        if (direction == qkvDockRightOf)
            return qkvDockLeftOf;
    }
    return direction;
}

CQKVImageManagerIcon* CQKVDockingPaneManager::GetImage(int nID, int nWidth) const
{
    return m_pImageManager->GetImage((UINT)nID, nWidth);
}

CQKVDockingPaneBase* CQKVDockingPaneManager::GetTopContainer() const
{
    return m_pLayout ? m_pLayout->GetTopContainerNode() : NULL;
}

CQKVDockingPaneBase* CQKVDockingPaneManager::GetClientPane() const
{
    return m_pLayout ? m_pLayout->GetClientContainer() : NULL;
}

// This and GetNodeList return references and so need a layout in place; callers in this class test
// m_pLayout first.
CQKVDockingPaneInfoList& CQKVDockingPaneManager::GetPaneList() const { return m_pLayout->GetPaneList(); }

CQKVDockingPaneBaseList& CQKVDockingPaneManager::GetNodeList() const { return m_pLayout->GetNodeList(); }

HRESULT CQKVDockingPaneManager::GetAccessibleParent(IDispatch** ppdispParent)
{
    *ppdispParent = NULL;
    return m_hWnd ? CallAccessibleObjectFromWindow(m_hWnd, (DWORD)OBJID_WINDOW, IID_IDispatch, (void**)ppdispParent)
                  : E_FAIL;
}

// Counts every pane on the list, closed ones included, because GetAccessibleChild indexes that
// same list.
HRESULT CQKVDockingPaneManager::GetAccessibleChildCount(long* pcountChildren)
{
    *pcountChildren = m_pLayout ? (long)m_pLayout->GetPaneList().GetCount() : 0;
    return S_OK;
}

HRESULT CQKVDockingPaneManager::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild)
{
    *ppdispChild = NULL;
    // Children are numbered from 1, so child 1 is list index 0. Number 0, the object itself, is
    // refused here like any number beyond the list.
    long nChild = GetChildIndex(&varChild);
    if (m_pLayout == NULL || nChild <= 0 || nChild > m_pLayout->GetPaneList().GetCount())
        return E_INVALIDARG;
    CQKVDockingPane* pPane = m_pLayout->GetPaneList().GetAt(m_pLayout->GetPaneList().FindIndex(nChild - 1)).pPane;
    // The caller receives a reference of its own and releases it, so one is added before the
    // pointer is handed out.
    pPane->m_xAccessible.AddRef();
    *ppdispChild = &pPane->m_xAccessible;
    return S_OK;
}

HRESULT CQKVDockingPaneManager::GetAccessibleName(VARIANT varChild, BSTR* pszName)
{
    long nChild = GetChildIndex(&varChild);
    if (nChild != 0 && nChild != -1)
        return E_INVALIDARG;
    *pszName = ::SysAllocString(L"QKVDockingPaneManager");
    return S_OK;
}

HRESULT CQKVDockingPaneManager::GetAccessibleRole(VARIANT /*varChild*/, VARIANT* pvarRole)
{
    // A list of page tabs, as tab groups present themselves (38 would be a property page).
    pvarRole->vt = VT_I4;
    pvarRole->lVal = ROLE_SYSTEM_PAGETABLIST;
    return S_OK;
}

HRESULT CQKVDockingPaneManager::GetAccessibleState(VARIANT /*varChild*/, VARIANT* pvarState)
{
    pvarState->vt = VT_I4;
    pvarState->lVal = 0;
    return S_OK;
}

// The manager's window is hidden and has no area of its own, so a fixed 10 by 10 rectangle at the
// origin is reported.
HRESULT CQKVDockingPaneManager::AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                                   VARIANT /*varChild*/)
{
    *pxLeft = *pyTop = 0;
    *pcxWidth = *pcyHeight = 10;
    return S_OK;
}

HRESULT CQKVDockingPaneManager::AccessibleHitTest(long /*xLeft*/, long /*yTop*/, VARIANT* pvarChild)
{
    // An empty variant with S_FALSE tells the client that there is nothing at that point.
    pvarChild->vt = VT_EMPTY;
    return S_FALSE;
}

// The manager's hidden window: accessibility, colour and setting changes (metrics refreshed and panes
// redrawn), the first update of views in frames that float from the start, and the pane keyboard
// commands such as the move menu.
LRESULT CQKVDockingPaneManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // OBJID_CLIENT is a negative 32-bit value, and the cast makes the comparison hold when lParam
    // is 64 bits wide. If no object can be handed out, the message goes on to the default
    // handling.
    if (message == WM_GETOBJECT && (LONG)lParam == OBJID_CLIENT)
    {
        LRESULT lResult = CallLresultFromObject(IID_IAccessible, wParam, (IUnknown*)&m_xAccessible);
        if (lResult != (LRESULT)E_FAIL)
            return lResult;
    }
    switch (message)
    {
    case WM_SYSCOLORCHANGE:
        // The order matters: colours are read again first, the paint manager then refreshes its
        // metrics, and the redraw uses both. The message still goes on to the base class.
        QKVRefreshColors();
        m_pPaintManager->RefreshMetrics();
        RedrawPanes();
        break;
    case WM_SETTINGCHANGE:
        m_pPaintManager->RefreshMetrics();
        RedrawPanes();
        break;
    case WM_INITIALUPDATE:
        // A layout still waiting for idle time is done now, so that docked views have their sizes
        // before the first update goes on.
        if (m_pSite && m_pSite->IsFrameWnd() && (static_cast<CFrameWnd*>(m_pSite)->m_nIdleFlags & CFrameWnd::idleLayout))
            RecalcFrameLayout(NULL, FALSE);
        UpdateFocus();
        if (m_bForwardInitialUpdate && m_pLayout)
        {
            // Views in frames that float from the start get their first update like docked ones.
            POSITION pos = m_pLayout->GetNodeList().GetHeadPosition();
            while (pos)
            {
                CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(m_pLayout->GetNodeList().GetNext(pos));
                if (pFrame == NULL || pFrame->GetSafeHwnd() == NULL)
                    continue;
                pFrame->SendMessage(WM_IDLEUPDATECMDUI);
                pFrame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
            }
        }
        m_bInitialUpdateDone = TRUE;
        return 0;
    }
    // The manager leaves the keyboard hook while its window handle is still valid. This also sets
    // the stored options to 0.
    if (message == WM_DESTROY && m_dwKeyboardOptions != 0)
        SetKeyboardOptions(0);
    if (message == WM_SYSCOMMAND)
    {
        // Windows uses the low four bits of a system command itself, so they are masked off before
        // comparing.
        UINT nCommand = (UINT)(wParam & 0xFFF0);
        if (nCommand == SC_NEXTWINDOW || nCommand == SC_PREVWINDOW)
            return ActivateNextPane(m_pActivePane, nCommand == SC_NEXTWINDOW);
        // For SC_KEYMENU lParam carries the key that was pressed. The move menu needs an active
        // pane that can be seen; otherwise the key gets its default handling.
        if (nCommand == SC_KEYMENU && lParam == '-' && m_pActivePane && !m_pActivePane->IsClosed() &&
            !m_pActivePane->IsHidden())
        {
            ShowMoveMenu(m_pActivePane);
            return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The frame passes the area still free in lParam, and the layout arranges the docked tree in it.
// Holders are recorded afterwards, and m_bLayoutDone tells ShowPane that child windows may now be
// shown.
LRESULT CQKVDockingPaneManager::OnSizeParent(WPARAM, LPARAM lParam)
{
    if (m_pLayout == NULL || m_pLayout->GetTopContainer() == NULL)
        return 0;
    AFX_SIZEPARENTPARAMS* lpLayout = (AFX_SIZEPARENTPARAMS*)lParam;
    m_pLayout->OnSizeParent(m_pSite, CRect(lpLayout->rect), lpLayout);
    UpdatePaneHolders();
    m_bLayoutDone = TRUE;
    return 0;
}

// Focus changes are picked up here at idle time, so panes need not report them one by one.
LRESULT CQKVDockingPaneManager::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    UpdateFocus();
    return 0;
}
