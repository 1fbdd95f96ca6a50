/*
 * Runs a floating frame that holds one tree of docking panes, from window creation and persistence
 * to painting, hit testing and rolling up to its caption. Content changes set a pending flag and
 * post an idle message, after which RecalcNodeLayout updates title, close state and visibility;
 * size changes go straight to RecalcFrameLayout. Rolling up is a small state machine over
 * m_bCollapsed, m_bExpanded, m_bRollingUp and m_nStepsCount, driven by two timers and by mouse
 * moves over the non-client area. CreateContainer must have made the window before panes are
 * attached to it, and m_rcWindow carries the position while no window exists.
 */
#include "dockingpane/QKVDockingPaneMiniWnd.h"

#include "dockingpane/QKVDockingPaneContext.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVMonitorHelper.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"
#include "common/QKVToolTipContext.h"

#include <framework/FrameworkRes.h>
#include <framework/Menu.h>
#include <framework/WinApp.h>

#include <algorithm>

#include <windowsx.h>

namespace
{
const UINT_PTR kTimerCollapse = 1;
const UINT_PTR kTimerAnimation = 3;
const UINT_PTR kTimerHotButtons = 2345;
// WM_NCCALCSIZE and the border hit test share this width. The rolled-up height, caption height
// plus 8, also depends on it: two borders of 3 and the 2 pixel gap under the caption, which leaves
// a client area of zero height.
const int kBorder = 3;
// Idle ticks of the 100 ms collapse timer before a roll-up starts: 6 ticks are about 0.6 seconds
// after pinning or after the panes refused. The 8 ticks below give about 0.8 seconds after a
// roll-down.
const int kCollapseTicks = 6;
const int kExpandTicks = 8;
// These ids are also the string resource ids from which CaptionButtonToolHitTest loads the tips,
// so changing one needs a matching string.
const int kButtonClose = 9457;
const int kButtonAutoHide = 9456;
const int kButtonMenu = 9460;
}

// Milliseconds between two roll-up ticks. With a duration of 128 the default of 16 gives 128 / 16
// = 8 steps.
int CQKVDockingPaneMiniWnd::s_nAnimationInterval = 16;
int CQKVDockingPaneMiniWnd::s_nAnimationDuration = 128;
BOOL CQKVDockingPaneMiniWnd::s_bShowPinButton = TRUE;

int CQKVDockingPaneMiniWnd::GetAnimationSteps()
{
    // The application may set the interval to 0: no division by it, and one step at least.
    if (s_nAnimationInterval <= 0)
        return 1;
    int nSteps = s_nAnimationDuration / s_nAnimationInterval;
    // A duration shorter than the interval divides to 0, for example 10 / 16, and is raised to 1
    // because the step count is used as a divisor.
    return nSteps < 1 ? 1 : nSteps;
}

CQKVDockingPaneMiniWnd::CQKVDockingPaneMiniWnd(CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneMiniWndNode(qkvPaneTypeMiniWnd, pLayout), m_pTopContainer(NULL), m_bCloseEnabled(FALSE),
      m_nExpandedHeight(0), m_nSteps(GetAnimationSteps()), m_nStepsCount(0), m_nDeactivationCount(0),
      m_bCollapsed(FALSE), m_bExpanded(FALSE), m_bRollingUp(FALSE), m_bLayoutPending(FALSE),
      m_bRecalcInProgress(FALSE)
{
    m_pCaptionButtons = new CQKVDockingPaneCaptionButtons();
    m_pCaptionButtons->Add(new CQKVDockingPaneCaptionButton(kButtonClose, this));
    m_pCaptionButtons->Add(new CQKVDockingPaneCaptionButton(kButtonAutoHide, this));
    m_pCaptionButtons->Add(new CQKVDockingPaneCaptionButton(kButtonMenu, this));
}

CQKVDockingPaneMiniWnd::~CQKVDockingPaneMiniWnd()
{
    // The window has to go while this object is still a CQKVDockingPaneMiniWnd: in a base
    // destructor, virtual calls would no longer reach this class's WindowProc and its WM_DESTROY
    // handling.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CQKVDockingPaneMiniWnd::IsEmpty() const { return m_pTopContainer == NULL || m_pTopContainer->IsEmpty(); }

// Answers FALSE when there is no manager, so message handling then falls back to the standard
// frame.
BOOL CQKVDockingPaneMiniWnd::IsThemed() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    return pManager && pManager->IsThemedFloatingFrames();
}

void CQKVDockingPaneMiniWnd::GetTabbedContainers(CQKVDockingPaneBaseList& lst) const
{
    if (m_pTopContainer)
        m_pTopContainer->FindPane(qkvPaneTypeTabbedContainer, &lst);
}

// Returns NULL both for no group and for several groups, since only a single group makes the
// choice of pane unambiguous.
CQKVDockingPane* CQKVDockingPaneMiniWnd::GetSingleSelectedPane() const
{
    CQKVDockingPaneBaseList lst;
    GetTabbedContainers(lst);
    if (lst.GetCount() != 1)
        return NULL;
    return CQKVDockingPaneTabbedContainer::FromNode(lst.GetHead())->GetSelected();
}

// Builds the tree from the inside out: a bare pane is first wrapped in a tabbed group, and the
// group or other node is then put in a splitter that becomes the top container. A NULL node or a
// failed window returns FALSE before any node is changed.
BOOL CQKVDockingPaneMiniWnd::Create(CQKVDockingPaneBase* pNode, CRect rc)
{
    if (pNode == NULL)
        return FALSE;
    m_rcWindow = rc;
    // m_pTopContainer is normally still NULL here, so this call only makes the window. It comes
    // first because the group and the splitter below are initialised with this frame as their
    // docking site.
    CreateContainer();
    if (m_hWnd == NULL)
        return FALSE;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pNode->GetType() == qkvPaneTypeDockingPane)
    {
        CQKVDockingPaneTabbedContainer* pGroup =
            CQKVDockingPaneTabbedContainer::FromNode(pManager->OnCreatePane(qkvPaneTypeTabbedContainer, m_pLayout));
        pGroup->InitFromPane(CQKVDockingPane::FromNode(pNode), this);
        pNode = pGroup;
    }
    m_pTopContainer =
        CQKVDockingPaneSplitterContainer::FromNode(pManager->OnCreatePane(qkvPaneTypeSplitterContainer, m_pLayout));
    m_pTopContainer->Init(pNode, TRUE, this);
    m_pTopContainer->SetParentContainer(this);
    // The layout is left to the idle pass, so several changes made in a row are handled by one
    // RecalcNodeLayout.
    m_bLayoutPending = TRUE;
    PostMessage(WM_IDLEUPDATECMDUI);
    m_nIdleFlags |= idleLayout | idleNotify;
    OnFocusChanged();
    return TRUE;
}

// Does nothing when a window already exists. Otherwise it makes one at m_rcWindow and, if a tree
// is already attached, moves the tree's splitters and groups to it; callers check m_hWnd to learn
// whether it worked.
void CQKVDockingPaneMiniWnd::CreateContainer()
{
    if (m_hWnd != NULL || !CreateFrameWindow(m_rcWindow) || m_pTopContainer == NULL)
        return;
    // A frame of a loaded or copied layout: its nodes live in this window, laid out at the next idle pass.
    CQKVDockingPaneBaseList lst;
    m_pTopContainer->FindPane(qkvPaneTypeSplitterContainer, &lst);
    m_pTopContainer->FindPane(qkvPaneTypeTabbedContainer, &lst);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
        lst.GetNext(pos)->SetDockingSite(this);
    if (m_bCollapsed && IsThemed())
    {
        // Restored rolled up: the caption touched rolls it down to the kept height.
        m_nSteps = GetAnimationSteps();
        // Zero steps is the rolled-up position. Expand returns early for a positive count, so any
        // higher value would keep the restored frame from opening.
        m_nStepsCount = 0;
        m_bExpanded = FALSE;
    }
    else
    {
        // Only a themed frame can be rolled up, so the collapsed state is dropped without a theme.
        m_bCollapsed = FALSE;
    }
    m_bLayoutPending = TRUE;
    PostMessage(WM_IDLEUPDATECMDUI);
}

// Stores or loads the rectangle, the collapse state and a reference to the top splitter. The key
// spelled "TopContaner" is used for both directions, so it has to be changed in both places or
// saved layouts stop loading.
BOOL CQKVDockingPaneMiniWnd::DoPropExchange(CQKVPropExchange* pPX)
{
    // A live window may have been moved since m_rcWindow was last set, so its current rectangle is
    // fetched before storing.
    if (pPX->IsStoring() && m_hWnd)
        CWnd::GetWindowRect(&m_rcWindow);
    BOOL bResult = CQKVDockingPaneBase::DoPropExchange(pPX);
    bResult &= QKVExchangeLongNoDefault(pPX, _T("WindowRectTopPos"), m_rcWindow.top);
    bResult &= QKVExchangeLongNoDefault(pPX, _T("WindowRectBottomPos"), m_rcWindow.bottom);
    bResult &= QKVExchangeLongNoDefault(pPX, _T("WindowRectLeftPos"), m_rcWindow.left);
    bResult &= QKVExchangeLongNoDefault(pPX, _T("WindowRectRightPos"), m_rcWindow.right);
    bResult &= QKVExchangeBool(pPX, _T("Collapsed"), m_bCollapsed, FALSE);
    bResult &= QKVExchangeLong(pPX, _T("ExpandedHeight"), m_nExpandedHeight, 0);
    if (pPX->IsStoring())
        return bResult & QKVDockingPaneWriteReference(pPX, _T("TopContaner"), m_pTopContainer);

    // The frame must hold a splitter of its own: one no other node holds.
    CQKVDockingPaneBase* pNode = NULL;
    if (!QKVDockingPaneReadReference(pPX, _T("TopContaner"), pNode) || pNode == NULL ||
        pNode->GetType() != qkvPaneTypeSplitterContainer || pNode->GetContainer() != NULL)
        return FALSE;
    // The checks above come before the cast and the attachment: a node of another type must not be
    // treated as a splitter, and a node with a parent would otherwise end up in two containers.
    m_pTopContainer = CQKVDockingPaneSplitterContainer::FromNode(pNode);
    m_pTopContainer->SetParentContainer(this);
    return TRUE;
}

// Clones the source's tree into this frame and takes over its placement and collapse state. A
// source without a tree, or a failed clone, leaves the frame without a top container and its
// rectangle unchanged.
void CQKVDockingPaneMiniWnd::Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions)
{
    CQKVDockingPaneMiniWnd* pSource = FromNode(pClone);
    if (pSource == NULL || pSource->m_pTopContainer == NULL)
        return;
    m_pTopContainer = CQKVDockingPaneSplitterContainer::FromNode(
        pSource->m_pTopContainer->Clone(m_pLayout, pMap, dwIgnoredOptions));
    if (m_pTopContainer == NULL)
        return;
    m_pTopContainer->SetParentContainer(this);
    m_pTopContainer->SetDockingSite(this);
    m_rcWindow = pSource->m_rcWindow;
    // The source's stored rectangle can be out of date while its window exists, so the live one
    // wins.
    if (pSource->m_hWnd)
        ::GetWindowRect(pSource->m_hWnd, &m_rcWindow);
    m_bCollapsed = pSource->m_bCollapsed;
    m_nExpandedHeight = pSource->m_nExpandedHeight;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    // A collapsed source may be rolled down at this moment, so the copy is cut to the rolled-up
    // height instead. With a top of 100 and a caption height of 20 the bottom becomes 128; the
    // full height stays in m_nExpandedHeight.
    if (m_bCollapsed && pSource->m_hWnd && pManager)
        m_rcWindow.bottom = m_rcWindow.top + GetPaintManager()->GetCaptionHeight() + 8;
    // A user layout keeps only the tree and the settings. Any other layout gets its window at
    // once, and the last call below either queues the first layout or destroys the window if the
    // tree turns out to be empty.
    if (!m_pLayout->IsUserLayout())
    {
        CreateContainer();
        m_pTopContainer->OnParentContainerChanged(this);
        OnChildContainerChanged(m_pTopContainer);
    }
}

// Makes the floating frame's window, kept at least partly inside the work area of its monitor and owned by
// the main window. It keeps a system menu for its close box while blocking the menu's own access, and
// a themed frame draws its own border.
BOOL CQKVDockingPaneMiniWnd::CreateFrameWindow(CRect rc)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return FALSE;
    // At least 10 pixels of the frame stay inside the work area of the monitor it is placed on, and its
    // caption is not above it: the blocked system menu could not bring it back.
    CRect rcWork = QKVGetMonitorHelper()->GetWorkAreaFromRect(rc);
    CQKVDockingPaneContext::KeepRectOnScreen(rc, rcWork);
    if (rc.top < rcWork.top)
        rc.OffsetRect(0, rcWork.top - rc.top);

    CWnd* pSite = pManager->GetSite();
    CWnd* pOwner = pSite;
    // A child window is not used as the owner of the popup frame; the application's main window
    // takes its place.
    if (pSite && (pSite->GetStyle() & WS_CHILD))
        pOwner = AfxGetMainWnd();
    DWORD dwExStyle = pSite && (pSite->GetExStyle() & WS_EX_LAYOUTRTL) ? WS_EX_LAYOUTRTL : 0;
    DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | MFS_BLOCKSYSMENU;
    if (pManager->IsSyncActiveFloatingFrames())
        dwStyle |= MFS_SYNCACTIVE;
    if (!CMiniFrameWnd::CreateEx(dwExStyle, _T("QKVDockingPaneMiniWnd"), _T(""), dwStyle, rc, pOwner, 0))
        return FALSE;

    // The framework's mini frame drops WS_SYSMENU with MFS_BLOCKSYSMENU; this frame keeps a system menu (its
    // close item is the caption's close box and follows the panes' close options), and blocks only the
    // menu's keyboard and mouse access.
    ModifyStyle(0, WS_SYSMENU);
    if (CMenu* pSysMenu = GetSystemMenu(FALSE))
    {
        pSysMenu->DeleteMenu(SC_MINIMIZE, MF_BYCOMMAND);
        pSysMenu->DeleteMenu(SC_MAXIMIZE, MF_BYCOMMAND);
        pSysMenu->DeleteMenu(SC_RESTORE, MF_BYCOMMAND);
        CString strHide;
        if (strHide.LoadString(AFX_IDS_HIDE))
        {
            // The renamed item keeps the id SC_CLOSE, which RecalcNodeLayout needs for enabling
            // and graying it. If the string cannot be loaded, the standard close item stays.
            pSysMenu->DeleteMenu(SC_CLOSE, MF_BYCOMMAND);
            pSysMenu->AppendMenu(MF_STRING | MF_ENABLED, SC_CLOSE, strHide);
        }
    }
    // Matches the enabled state the menu item has just been given; RecalcNodeLayout compares
    // against this flag before it enables the item again.
    m_bCloseEnabled = TRUE;
    if (IsThemed())
        ModifyStyle(WS_BORDER | WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    // Applies the adjusted rectangle again after the style changes, without activating the frame
    // or changing its place in the window order.
    SetWindowPos(NULL, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    UpdateOpacity();
    return TRUE;
}

// Adapts an existing window to a theme change. Because collapsing needs the themed caption, a
// collapsed frame is opened for good when the theme goes away, unless the panes refuse.
void CQKVDockingPaneMiniWnd::UpdateFrameStyle()
{
    if (m_hWnd == NULL)
        return;
    BOOL bThemed = IsThemed();
    if (bThemed)
        ModifyStyle(WS_BORDER | WS_THICKFRAME, 0);
    else
        ModifyStyle(0, WS_BORDER | WS_THICKFRAME);
    // Also with the style unchanged: a new theme's caption height changes the themed border band.
    SetWindowPos(NULL, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_bCollapsed && !bThemed)
        ToggleCollapse();
    else if (m_bCollapsed && !m_bExpanded)
    {
        // A rolled-up frame is resized to the new caption height. A frame that is rolled down or
        // still rolling has m_bExpanded set and does not get here.
        CRect rc;
        CWnd::GetWindowRect(&rc);
        SetWindowPos(NULL, 0, 0, rc.Width(), GetPaintManager()->GetCaptionHeight() + 8,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Fits the tree to the client area, or hides the frame if the tree has nothing to show. It runs on
// each WM_SIZE.
void CQKVDockingPaneMiniWnd::RecalcFrameLayout(BOOL /*bNotify*/)
{
    if (m_pTopContainer == NULL || m_bRecalcInProgress || m_hWnd == NULL)
        return;
    // Guards against re-entry: ToggleCollapse below can resize the window, which sends WM_SIZE and
    // leads straight back here.
    m_bRecalcInProgress = TRUE;
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    if (m_pTopContainer->IsEmpty())
    {
        // An empty frame is hidden, not destroyed. It is also taken out of the collapsed state, so
        // it does not come back rolled up.
        ShowWindow(SW_HIDE);
        if (m_bCollapsed)
            ToggleCollapse();
    }
    else
    {
        CRect rcClient;
        GetClientRect(&rcClient);
        AFX_SIZEPARENTPARAMS layout = {};
        // The 8 is only a starting capacity, which Windows enlarges as needed. The handle can
        // become NULL when a deferred move fails, hence the test before it is ended.
        layout.hDWP = ::BeginDeferWindowPos(8);
        layout.rect = rcClient;
        m_pTopContainer->OnSizeParent(this, rcClient, &layout);
        if (layout.hDWP)
            ::EndDeferWindowPos(layout.hDWP);
    }
    m_bRecalcInProgress = FALSE;
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->UpdatePaneHolders();
}

// Brings a floating frame up to date with its groups: captions show on groups only when there are
// several, the frame's title is the one group's caption or the general one, and a frame with panes to
// show is kept within its size limits and shown without taking the focus.
void CQKVDockingPaneMiniWnd::RecalcNodeLayout(BOOL /*bPositionChildren*/)
{
    if (m_pTopContainer == NULL || m_hWnd == NULL)
        return;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CQKVDockingPaneBaseList lstGroups;
    GetTabbedContainers(lstGroups);
    POSITION pos = lstGroups.GetHeadPosition();
    while (pos)
        CQKVDockingPaneTabbedContainer::FromNode(lstGroups.GetNext(pos))->SetShowCaption(lstGroups.GetCount() > 1);

    CString strTitle = lstGroups.GetCount() == 1
                           ? CQKVDockingPaneTabbedContainer::FromNode(lstGroups.GetHead())->GetCaptionText()
                           : pManager->GetFloatingFrameCaption();
    // Remembers whether ShowWindow has already drawn the frame, so that the non-client area is
    // painted separately only when it has not.
    BOOL bShown = FALSE;
    CString strOld;
    GetWindowText(strOld);
    if (strOld != strTitle)
        SetWindowText(strTitle);

    if (!lstGroups.IsEmpty())
    {
        CQKVDockingPaneBaseList lstPanes;
        FindPane(qkvPaneTypeDockingPane, &lstPanes);
        // One pane without qkvPaneNoClose is enough to enable closing, so the loop stops at the
        // first. The result goes both to the system menu item and to m_bCloseEnabled, which
        // IsActionEnabled reads for the caption's close button.
        BOOL bClosable = FALSE;
        pos = lstPanes.GetHeadPosition();
        while (pos && !bClosable)
            bClosable = !(CQKVDockingPane::FromNode(lstPanes.GetNext(pos))->GetOptions() & qkvPaneNoClose);
        CMenu* pSysMenu = GetSystemMenu(FALSE);
        if (bClosable)
        {
            if (!m_bCloseEnabled && pSysMenu)
                pSysMenu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
            m_bCloseEnabled = TRUE;
        }
        else
        {
            m_bCloseEnabled = FALSE;
            if (pSysMenu)
                pSysMenu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
        }

        // A rolled-up frame is left out, because its panes' minimum height would stretch it open
        // again.
        if (!(GetStyle() & WS_CHILD) && IsThemed() && !(m_bCollapsed && !m_bExpanded))
        {
            MINMAXINFO mmi = {};
            // GetMinMaxInfo only narrows the limits it is given, so they start wide open. If it
            // then reports a minimum width of 206 for a frame 180 wide, cx becomes 206.
            mmi.ptMinTrackSize = CPoint(0, 0);
            mmi.ptMaxTrackSize = CPoint(32000, 32000);
            GetMinMaxInfo(&mmi);
            CRect rc;
            CWnd::GetWindowRect(&rc);
            int cx = std::max((int)mmi.ptMinTrackSize.x, std::min(rc.Width(), (int)mmi.ptMaxTrackSize.x));
            int cy = std::max((int)mmi.ptMinTrackSize.y, std::min(rc.Height(), (int)mmi.ptMaxTrackSize.y));
            if (cx != rc.Width() || cy != rc.Height())
                SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (!IsWindowVisible())
        {
            // Showing draws the frame with the new title and state.
            ShowWindow(SW_SHOWNOACTIVATE);
            bShown = TRUE;
        }
    }
    if (!bShown)
        SendMessage(WM_NCPAINT);
    // Title and visibility are settled by now; this brings the active state and the opacity in
    // line with the current focus.
    OnFocusChanged();
}

// Called when the tree below changes. A tree with content queues a layout, while an empty one
// destroys the window; the object itself lives on and CreateContainer can make a window for it
// again.
void CQKVDockingPaneMiniWnd::OnChildContainerChanged(CQKVDockingPaneBase* /*pContainer*/)
{
    if (m_hWnd == NULL)
        return;
    if (m_pTopContainer && !m_pTopContainer->IsEmpty())
    {
        m_bLayoutPending = TRUE;
        PostMessage(WM_IDLEUPDATECMDUI);
    }
    else
    {
        DestroyWindow();
    }
}

// Converts the tree's client size limits to window size by adding the non-client part, then
// narrows the caller's limits. With borders of 3 on both sides, a tree minimum of 200 needs a
// window 206 wide.
void CQKVDockingPaneMiniWnd::GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const
{
    // While rolled up or rolling the limits are left untouched, because the panes' minimum height
    // would stop the window from shrinking to its caption.
    if (m_pTopContainer == NULL || (m_bCollapsed && !m_bExpanded) || m_bRollingUp)
        return;
    MINMAXINFO mmi = {};
    mmi.ptMaxTrackSize = CPoint(32000, 32000);
    m_pTopContainer->GetMinMaxInfo(&mmi);
    CRect rcWindow, rcClient;
    ::GetWindowRect(m_hWnd, &rcWindow);
    ::GetClientRect(m_hWnd, &rcClient);
    int cx = rcWindow.Width() - rcClient.Width(), cy = rcWindow.Height() - rcClient.Height();
    pMinMaxInfo->ptMinTrackSize.x = std::max(pMinMaxInfo->ptMinTrackSize.x, mmi.ptMinTrackSize.x + cx);
    pMinMaxInfo->ptMinTrackSize.y = std::max(pMinMaxInfo->ptMinTrackSize.y, mmi.ptMinTrackSize.y + cy);
    pMinMaxInfo->ptMaxTrackSize.x = std::min(pMinMaxInfo->ptMaxTrackSize.x, mmi.ptMaxTrackSize.x + cx);
    pMinMaxInfo->ptMaxTrackSize.y = std::min(pMinMaxInfo->ptMaxTrackSize.y, mmi.ptMaxTrackSize.y + cy);
}

void CQKVDockingPaneMiniWnd::RedrawPane()
{
    if (m_hWnd == NULL)
        return;
    Invalidate(FALSE);
    SendMessage(WM_NCPAINT);
}

// The frame adds itself only when its own type is asked for; any other type is passed down the
// tree. Matches are appended, so a caller can collect several types in one list, as
// CreateContainer does.
void CQKVDockingPaneMiniWnd::FindPane(int nType, CQKVDockingPaneBaseList* pList)
{
    if (nType == qkvPaneTypeMiniWnd)
        pList->AddTail(this);
    else if (m_pTopContainer)
        m_pTopContainer->FindPane(nType, pList);
}

// Detaches the tree and hides the window without destroying it. The collapse state and its timers
// are reset directly, without restoring the height or telling the panes, since there is no tree
// left to notify.
void CQKVDockingPaneMiniWnd::RemovePane(CQKVDockingPaneBase* pPane)
{
    pPane->SetParentContainer(NULL);
    m_pTopContainer = NULL;
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    if (m_bCollapsed)
    {
        m_bCollapsed = m_bExpanded = m_bRollingUp = FALSE;
        if (m_hWnd)
        {
            KillTimer(kTimerCollapse);
            KillTimer(kTimerAnimation);
        }
    }
}

void CQKVDockingPaneMiniWnd::DeletePane() { InternalRelease(); }

// Besides answering whether the button is enabled, this sets the auto-hide button's state to 2
// while collapsed and 0 otherwise. Unknown ids count as enabled.
BOOL CQKVDockingPaneMiniWnd::IsActionEnabled(CQKVDockingPaneCaptionButton* pButton) const
{
    switch (pButton->GetID())
    {
    case kButtonClose:
        return m_bCloseEnabled;
    case kButtonAutoHide:
        pButton->SetState(m_bCollapsed ? 2 : 0);
        return s_bShowPinButton;
    case kButtonMenu:
    {
        CQKVDockingPane* pPane = GetSingleSelectedPane();
        return pPane && (pPane->GetOptions() & qkvPaneMenuButton);
    }
    }
    return TRUE;
}

// The menu button has no branch here because OnCaptionButtonDown already deals with it on the
// press.
void CQKVDockingPaneMiniWnd::OnCaptionButtonClick(CQKVDockingPaneCaptionButton* pButton)
{
    if (pButton->GetID() == kButtonClose)
        OnCloseFrame();
    else if (pButton->GetID() == kButtonAutoHide)
        ToggleCollapse();
}

// Returns TRUE for the menu button even if there is no single selected pane, which keeps
// OnNcLButtonDownFrame from going on to Click. For the other buttons FALSE lets the normal click
// follow.
BOOL CQKVDockingPaneMiniWnd::OnCaptionButtonDown(CQKVDockingPaneCaptionButton* pButton)
{
    if (pButton->GetID() != kButtonMenu)
        return FALSE;
    if (CQKVDockingPane* pPane = GetSingleSelectedPane())
    {
        // The frame is marked active and the button pressed before the redraw, so both show while
        // the owner handles the menu. The second redraw releases the button again.
        m_bActive = TRUE;
        pButton->SetPressed(TRUE);
        RedrawPane();
        CRect rc = pButton->GetRect();
        CRect rcWindow;
        CWnd::GetWindowRect(&rcWindow);
        // Button rectangles are relative to the window's corner, while the owner gets screen
        // coordinates.
        rc.OffsetRect(rcWindow.TopLeft());
        QKV_DOCKINGPANE_CLICK click = {};
        click.pPane = pPane;
        click.pContainer = this;
        click.pt = CPoint((GetExStyle() & WS_EX_LAYOUTRTL) ? rc.right : rc.left, rc.bottom);
        click.rcExclude = rc;
        GetDockingPaneManager()->NotifyOwner(QKV_DPN_CONTEXT_MENU, (LPARAM)&click);
        pButton->SetPressed(FALSE);
        RedrawPane();
    }
    return TRUE;
}

// Hands the frame's panes to the manager for closing and does not destroy the window itself. The
// window goes later through OnChildContainerChanged, once the tree is empty.
void CQKVDockingPaneMiniWnd::OnCloseFrame()
{
    if (m_pTopContainer == NULL)
        return;
    // A point outside any button clears the highlight, which could otherwise remain when the frame
    // is next shown.
    OnCaptionButtonsMouseMove(CPoint(-1, -1));
    CQKVDockingPaneBaseList lst;
    FindPane(qkvPaneTypeDockingPane, &lst);
    GetDockingPaneManager()->ClosePanes(lst);
}

void CQKVDockingPaneMiniWnd::OnFocusChanged()
{
    if (m_hWnd == NULL)
        return;
    HWND hFocus = ::GetFocus();
    BOOL bActive = hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
    // Focus in a window owned by the frame or by one of its children, such as a popup opened from
    // a pane, also counts as inside. Otherwise the frame would turn inactive as soon as such a
    // popup took the focus.
    if (!bActive && hFocus)
    {
        HWND hOwner = ::GetWindow(hFocus, GW_OWNER);
        bActive = hOwner && (hOwner == m_hWnd || ::IsChild(m_hWnd, hOwner));
    }
    // Painting and opacity are touched only on a real change, so this can be called often at
    // little cost.
    if (bActive != m_bActive)
    {
        m_bActive = bActive;
        if (IsThemed())
            SendMessage(WM_NCPAINT);
        UpdateOpacity();
    }
}

// Applies the manager's opacity to an inactive frame and keeps an active one fully opaque. A
// setting of 255 or more removes the layered style, and a negative one counts as 0.
void CQKVDockingPaneMiniWnd::UpdateOpacity()
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (m_hWnd == NULL || pManager == NULL)
        return;
    int nAlpha = pManager->GetFloatingFramesOpacity();
    if (nAlpha >= 255)
    {
        ModifyStyleEx(WS_EX_LAYERED, 0);
    }
    else if (m_bActive)
    {
        // The layered style stays on while the frame is active; only its alpha goes to 255, so a
        // focus change does not switch the style back and forth.
        if (GetExStyle() & WS_EX_LAYERED)
            ::SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
    }
    else
    {
        ModifyStyleEx(0, WS_EX_LAYERED);
        ::SetLayeredWindowAttributes(m_hWnd, 0, (BYTE)std::max(0, nAlpha), LWA_ALPHA);
    }
}

// Collapsing to the caption.

void CQKVDockingPaneMiniWnd::ToggleCollapse()
{
    if (m_pTopContainer && m_pTopContainer->NotifyActionForPanes(m_bCollapsed ? qkvDockActionUnhiding
                                                                             : qkvDockActionHiding))
        return;
    BOOL bEntering = !m_bCollapsed;
    if (bEntering)
    {
        Collapse(TRUE);
    }
    else
    {
        // The two counts are equal only while the frame is fully open, so a partly or fully
        // rolled-up frame gets its kept height back. A height of 0 means none was ever recorded.
        if (m_hWnd && m_nStepsCount != m_nSteps && m_nExpandedHeight > 0)
        {
            CRect rc;
            CWnd::GetWindowRect(&rc);
            SetWindowPos(NULL, 0, 0, rc.Width(), m_nExpandedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m_bCollapsed = m_bExpanded = m_bRollingUp = FALSE;
        if (m_hWnd)
        {
            KillTimer(kTimerCollapse);
            KillTimer(kTimerAnimation);
        }
    }
    if (m_hWnd)
        SendMessage(WM_NCPAINT);
    if (m_pTopContainer)
        m_pTopContainer->NotifyActionForPanes(bEntering ? qkvDockActionHidden : qkvDockActionUnhidden);
}

// Enters the collapsed state without shrinking the window: the frame stays open, its height is
// recorded, and the collapse timer waits for the user to leave it.
void CQKVDockingPaneMiniWnd::Collapse(BOOL /*bAnimate*/)
{
    m_nSteps = GetAnimationSteps();
    m_nStepsCount = m_nSteps;
    CRect rc;
    if (m_hWnd)
        CWnd::GetWindowRect(&rc);
    m_nExpandedHeight = rc.Height();
    m_bCollapsed = m_bExpanded = TRUE;
    // A roll-up that was still running is reported as finished, so the panes do not miss the end
    // of an action whose start they were told about.
    if (m_bRollingUp)
    {
        m_bRollingUp = FALSE;
        if (m_pTopContainer)
            m_pTopContainer->NotifyActionForPanes(qkvDockActionCollapsed);
    }
    m_nDeactivationCount = kCollapseTicks;
    if (m_hWnd)
        SetTimer(kTimerCollapse, 100, NULL);
}

// Returns TRUE on the tick that brings the countdown to zero. Ticks with the focus inside, the
// mouse over the frame or the mouse captured do not count, but they do not restart the countdown
// either. From 6, the sixth idle tick answers TRUE.
BOOL CQKVDockingPaneMiniFrameBase::IsIdleCollapseTick(int& nCountdown) const
{
    HWND hFocus = ::GetFocus();
    if (hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus)))
        return FALSE;
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect rc;
    ::GetWindowRect(m_hWnd, &rc);
    if (rc.PtInRect(pt) || ::GetCapture() != NULL)
        return FALSE;
    return --nCountdown <= 0;
}

// The point and the button rectangles are in window coordinates; szOffset is the distance from the
// window's corner to the client area and is subtracted to give the tip a client rectangle. The
// result is the button's id, or -1 for no button or no tip text.
INT_PTR CQKVDockingPaneMiniFrameBase::CaptionButtonToolHitTest(CQKVDockingPaneCaptionButtons* pButtons, CPoint point,
                                                               CSize szOffset, BOOL bEnabledOnly, TOOLINFO* pTI) const
{
    for (INT_PTR i = 0; i < pButtons->GetSize(); i++)
    {
        CQKVDockingPaneCaptionButton* pButton = pButtons->GetAt(i);
        if (!pButton->PtInRect(point) || (bEnabledOnly && !pButton->IsEnabled()))
            continue;
        CString strTip = QKVGetResourceManager()->LoadString(pButton->GetID());
        if (strTip.IsEmpty())
            return -1;
        CRect rcTool = pButton->GetRect();
        rcTool.OffsetRect(-szOffset.cx, -szOffset.cy);
        CQKVToolTipContext::InitToolInfo(pTI, m_hWnd, rcTool, pButton->GetID(), strTip);
        return pButton->GetID();
    }
    return -1;
}

// Starts the roll-up once the frame has been idle long enough. The shrinking itself is done by
// OnAnimationTick.
void CQKVDockingPaneMiniWnd::OnCollapseTick()
{
    if (m_hWnd == NULL || m_bRollingUp || !IsIdleCollapseTick(m_nDeactivationCount))
        return;
    if (m_pTopContainer && m_pTopContainer->NotifyActionForPanes(qkvDockActionCollapsing))
    {
        // The panes refused, so the full wait starts over and they are asked again after 6 more
        // idle ticks.
        m_nDeactivationCount = kCollapseTicks;
        return;
    }
    CRect rc;
    CWnd::GetWindowRect(&rc);
    // The user may have resized the frame while it was rolled down, so its height is taken again.
    // This happens only when fully open, as a partial height would replace the real one.
    if (m_nStepsCount == m_nSteps)
        m_nExpandedHeight = rc.Height();
    m_bRollingUp = TRUE;
    // The interval may be set to 0 or less, which is turned into 1 here to match the single step
    // GetAnimationSteps then returns.
    SetTimer(kTimerAnimation, s_nAnimationInterval > 0 ? s_nAnimationInterval : 1, NULL);
    KillTimer(kTimerCollapse);
}

// With 8 steps the count runs 7, 6 and so on to 0, each with a new height. The ninth tick reaches
// -1 and ends the roll-up, which also leaves the count in the range where Expand may open the
// frame.
void CQKVDockingPaneMiniWnd::OnAnimationTick()
{
    if (!m_bRollingUp)
        return;
    m_nStepsCount--;
    if (m_nStepsCount < 0)
    {
        m_bRollingUp = m_bExpanded = FALSE;
        if (m_hWnd)
            KillTimer(kTimerAnimation);
        if (m_pTopContainer)
            m_pTopContainer->NotifyActionForPanes(qkvDockActionCollapsed);
        return;
    }
    SetRollHeight(FALSE);
}

// Sets the height that belongs to m_nStepsCount while position and width stay the same. With a
// kept height of 400 and 8 steps, step 3 gives 3 * 400 / 8 = 150; step 0 is held at the caption
// height plus 8.
void CQKVDockingPaneMiniWnd::SetRollHeight(BOOL bExpanding)
{
    if (m_hWnd == NULL)
        return;
    int nCaption = GetPaintManager()->GetCaptionHeight();
    int h = std::max(nCaption + 8, m_nStepsCount * m_nExpandedHeight / std::max(1, m_nSteps));
    CRect rc;
    CWnd::GetWindowRect(&rc);
    // Opening also raises the frame above its neighbours, as its panes would otherwise unfold
    // behind them; neither direction activates it.
    if (bExpanding)
        SetWindowPos(&CWnd::wndTop, rc.left, rc.top, rc.Width(), h, SWP_NOACTIVATE);
    else
        SetWindowPos(NULL, rc.left, rc.top, rc.Width(), h, SWP_NOACTIVATE | SWP_NOZORDER);
    Invalidate(FALSE);
}

// Rolls the frame down in a single step, unlike the gradual roll-up. It runs on each non-client
// mouse move, so the first test has to turn away frames that are pinned open, already rolled down
// or still have steps left to roll.
void CQKVDockingPaneMiniWnd::Expand()
{
    if (!m_bCollapsed || m_nStepsCount > 0)
        return;
    // Possible only at step 0, before the closing tick. The roll-up is finished here so that the
    // panes hear of its end before they are asked about expanding.
    if (m_bRollingUp)
    {
        m_bRollingUp = FALSE;
        if (m_hWnd)
            KillTimer(kTimerAnimation);
        if (m_pTopContainer)
            m_pTopContainer->NotifyActionForPanes(qkvDockActionCollapsed);
    }
    if (m_pTopContainer && m_pTopContainer->NotifyActionForPanes(qkvDockActionExpanding))
        return;
    // Set before the resize because the size messages it causes consult this flag; while it is
    // FALSE the panes' size limits are ignored.
    m_bExpanded = TRUE;
    m_nSteps = GetAnimationSteps();
    m_nStepsCount = m_nSteps;
    // The count equals the number of steps at this point, so this restores the full kept height.
    SetRollHeight(TRUE);
    // The collapse timer runs again from here, so the frame rolls up once more after the mouse and
    // the focus have left it.
    m_nDeactivationCount = kExpandTicks;
    if (m_hWnd)
        SetTimer(kTimerCollapse, 100, NULL);
    if (m_pTopContainer)
        m_pTopContainer->NotifyActionForPanes(qkvDockActionExpanded);
}

// Messages.

INT_PTR CQKVDockingPaneMiniWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    if (!IsThemed() || m_hWnd == NULL)
        return -1;
    // Buttons sit in window coordinates; the point and the tool's rectangle are in client coordinates.
    CRect rcWindow;
    ::GetWindowRect(m_hWnd, &rcWindow);
    CPoint ptClientOrigin(0, 0);
    ::ClientToScreen(m_hWnd, &ptClientOrigin);
    CSize szOffset(ptClientOrigin.x - rcWindow.left, ptClientOrigin.y - rcWindow.top);
    // In a mirrored window the client origin is at its right edge, so the distance is measured
    // from the right. With a window right of 500 and an origin at 497 the offset is 3.
    if (::GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        szOffset.cx = rcWindow.right - ptClientOrigin.x;
    return CaptionButtonToolHitTest(m_pCaptionButtons, point + szOffset, szOffset, FALSE, pTI);
}

// Converts a screen point to the window coordinates in which the caption buttons lie. In a
// mirrored window x counts from the right: for a window 400 wide at left 100, screen x 480 becomes
// 400 - 380 = 20.
CPoint CQKVDockingPaneMiniWnd::ToWindowPoint(CPoint ptScreen) const
{
    CRect rc;
    ::GetWindowRect(m_hWnd, &rc);
    CPoint pt = ptScreen - rc.TopLeft();
    if (::GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        pt.x = rc.Width() - (ptScreen.x - rc.left);
    return pt;
}

// Tests the sizing border first, then asks the base class, and finally decides between client
// area, caption and nothing by itself. The base class's answers for client, nowhere and error are
// not used, because it does not know the caption drawn here.
LRESULT CQKVDockingPaneMiniWnd::OnNcHitTestFrame(CPoint pt)
{
    CRect rc;
    CWnd::GetWindowRect(&rc);
    CRect rcInner(rc);
    rcInner.DeflateRect(kBorder, kBorder);
    if (rc.PtInRect(pt) && !rcInner.PtInRect(pt))
    {
        // Within the left strip, only points that also lie in the top or bottom strip are corners,
        // so a corner is 3 by 3 pixels.
        if (pt.x < rcInner.left)
            return pt.y < rcInner.top ? HTTOPLEFT : pt.y >= rcInner.bottom ? HTBOTTOMLEFT : HTLEFT;
        if (pt.x >= rcInner.right)
            return pt.y < rcInner.top ? HTTOPRIGHT : pt.y >= rcInner.bottom ? HTBOTTOMRIGHT : HTRIGHT;
        return pt.y < rcInner.top ? HTTOP : HTBOTTOM;
    }
    LRESULT nHit = CMiniFrameWnd::WindowProc(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (nHit != HTNOWHERE && nHit != HTCLIENT && nHit != HTERROR)
        return nHit;
    CRect rcClient;
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    if (rcClient.PtInRect(pt))
        return HTCLIENT;
    int nCaption = GetPaintManager()->GetCaptionHeight();
    return pt.y < rc.top + nCaption + 4 ? HTCAPTION : HTNOWHERE;
}

// Gives the caption buttons the first chance, then starts a docking drag for the caption, and
// leaves other hits such as the sizing borders to the base class.
void CQKVDockingPaneMiniWnd::OnNcLButtonDownFrame(UINT nHitTest, CPoint ptScreen)
{
    CPoint pt = ToWindowPoint(ptScreen);
    for (int i = 0; i < m_pCaptionButtons->GetSize(); i++)
    {
        CQKVDockingPaneCaptionButton* pButton = m_pCaptionButtons->GetAt(i);
        // A disabled button is skipped, so a press on it acts as a press on the caption and can
        // start a drag.
        if (!pButton->PtInRect(pt) || !pButton->IsEnabled())
            continue;
        // The order matters: the menu button is used up by OnCaptionButtonDown, and for the others
        // the action follows only if Click reports TRUE.
        if (!OnCaptionButtonDown(pButton) && pButton->Click(this, pt, FALSE))
            OnCaptionButtonClick(pButton);
        return;
    }
    if (nHitTest == HTCAPTION)
    {
        // GetTopLevelParent also follows owners, so this activates the window that owns the frame;
        // the frame is then raised again before the drag.
        if (CWnd* pTopLevel = GetTopLevelParent())
            pTopLevel->SetActiveWindow();
        BringWindowToTop();
        if (m_pTopContainer)
            GetDockingPaneManager()->GetDockingContext()->Drag(m_pTopContainer, ptScreen.x, ptScreen.y);
        return;
    }
    CMiniFrameWnd::WindowProc(WM_NCLBUTTONDOWN, nHitTest, MAKELPARAM(ptScreen.x, ptScreen.y));
}

// Picks the single group's selected pane, or with several groups the selected pane of the active
// one. Without such a pane nothing happens.
void CQKVDockingPaneMiniWnd::OnContextMenuAt(CPoint ptScreen)
{
    CQKVDockingPane* pPane = GetSingleSelectedPane();
    if (pPane == NULL)
    {
        CQKVDockingPaneBaseList lst;
        GetTabbedContainers(lst);
        POSITION pos = lst.GetHeadPosition();
        while (pos && pPane == NULL)
        {
            CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(lst.GetNext(pos));
            if (pGroup->IsActive())
                pPane = pGroup->GetSelected();
        }
    }
    if (pPane == NULL)
        return;
    // The focus moves to the pane first, so commands from the menu meet it as the active pane. The
    // default handling runs only if the owner returns 0.
    pPane->SetFocus();
    QKV_DOCKINGPANE_CLICK click = {};
    click.pPane = pPane;
    click.pContainer = this;
    click.pt = ptScreen;
    if (!GetDockingPaneManager()->NotifyOwner(QKV_DPN_CONTEXT_MENU, (LPARAM)&click))
        CMiniFrameWnd::WindowProc(WM_CONTEXTMENU, (WPARAM)m_hWnd, MAKELPARAM(ptScreen.x, ptScreen.y));
}

// The floating frame's messages: with a theme it draws its own caption and border (non-client size,
// hit testing, painting and activation), a press on its caption starts the docking drag, a double
// click on the caption docks the panes again, and closing goes through the panes' close rules.
LRESULT CQKVDockingPaneMiniWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager && pManager->GetToolTipContext())
        pManager->GetToolTipContext()->FilterToolTipMessage(this, message, wParam, lParam);
    BOOL bThemed = IsThemed();
    // Meaningful only for the mouse and context menu messages; in others lParam holds a pointer or
    // other data and this value is ignored.
    CPoint ptMsg(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message)
    {
    case WM_NCCALCSIZE:
        if (bThemed)
        {
            LPRECT prc = (LPRECT)lParam;   // the first rectangle of both forms
            int nCaption = GetPaintManager()->GetCaptionHeight();
            ::InflateRect(prc, -kBorder, -kBorder);
            // With a caption height of 20 the client area starts 3 + 22 = 25 pixels below the top.
            // A window 200 by 300 then has a client area of 194 by 272.
            prc->top += nCaption + 2;
            // Keeps the client height from going negative if the window is lower than its border
            // and caption.
            if (prc->bottom < prc->top)
                prc->bottom = prc->top;
            return 0;
        }
        break;
    case WM_NCPAINT:
        if (bThemed)
        {
            CWindowDC dc(this);
            CRect rcWindow, rcClient;
            CWnd::GetWindowRect(&rcWindow);
            GetClientRect(&rcClient);
            ClientToScreen(&rcClient);
            rcClient.OffsetRect(-rcWindow.TopLeft());
            // The client area is cut out of the clip region, so drawing the frame does not paint
            // over the panes. The drawing context starts at the window's corner, hence the
            // rectangles moved to that origin.
            dc.ExcludeClipRect(rcClient);
            rcWindow.OffsetRect(-rcWindow.TopLeft());
            GetPaintManager()->DrawFloatingFrame(&dc, this, rcWindow);
            return 0;
        }
        break;
    case WM_NCACTIVATE:
        // Returning TRUE accepts the activation change but skips the default caption drawing,
        // which would paint over the themed one. The active look comes from OnFocusChanged.
        if (bThemed)
            return TRUE;
        break;
    case WM_NCHITTEST:
        if (bThemed)
            return OnNcHitTestFrame(ptMsg);
        break;
    case WM_NCMOUSEMOVE:
    {
        LRESULT lResult = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        // Windows sends no leave message unless asked, so a timer checks every 100 ms whether the
        // mouse is still over the caption and clears the highlight once it is not.
        if (OnCaptionButtonsMouseMove(ToWindowPoint(ptMsg)))
            SetTimer(kTimerHotButtons, 100, NULL);
        Expand();
        return lResult;
    }
    case WM_NCLBUTTONDOWN:
        OnNcLButtonDownFrame((UINT)wParam, ptMsg);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION)
        {
            // On a collapsed frame the first double click only pins it open; docking takes another
            // one.
            if (m_bCollapsed)
                ToggleCollapse();
            else if (m_pTopContainer)
                pManager->ToggleDocking(m_pTopContainer);
            return 0;
        }
        break;
    case WM_NCRBUTTONUP:
        if (bThemed && wParam == HTCAPTION)
        {
            OnContextMenuAt(ptMsg);
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
        OnContextMenuAt(ptMsg);
        return 0;
    case WM_TIMER:
        if (wParam == kTimerCollapse)
            OnCollapseTick();
        else if (wParam == kTimerAnimation)
            OnAnimationTick();
        else if (wParam == kTimerHotButtons)
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            CRect rc;
            CWnd::GetWindowRect(&rc);
            rc.bottom = rc.top + GetPaintManager()->GetCaptionHeight() + 4;
            if (!rc.PtInRect(pt))
            {
                OnCaptionButtonsMouseMove(CPoint(-1, -1));
                KillTimer(kTimerHotButtons);
            }
        }
        else
            break;
        return 0;
    case WM_CLOSE:
        // The default handling would destroy the window whatever the panes' options, so it is not
        // called.
        OnCloseFrame();
        return 0;
    case WM_SETFOCUS:
    {
        // The base class handles the message first, as the focus may then move on to the selected
        // pane. With several groups the frame keeps it, since no single pane is the obvious
        // target.
        LRESULT lResult = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        CQKVDockingPaneBaseList lst;
        GetTabbedContainers(lst);
        if (lst.GetCount() == 1 && m_pLayout && m_pLayout->IsValid())
            CQKVDockingPaneTabbedContainer::FromNode(lst.GetHead())->FocusSelectedPane();
        pManager->UpdateFocus();
        return lResult;
    }
    case WM_IDLEUPDATECMDUI:
        if (m_bLayoutPending)
        {
            // Cleared before the layout runs, so a change reported during it sets the flag again
            // and is handled by the next idle pass.
            m_bLayoutPending = FALSE;
            RecalcNodeLayout(FALSE);
        }
        break;
    case WM_SIZING:
    {
        // The rectangle is adjusted after the base class has run, so the docking context has the
        // last word on it.
        LRESULT lResult = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        pManager->GetDockingContext()->AdjustSizingRect(this, (int)wParam, (LPRECT)lParam);
        return lResult;
    }
    case WM_GETMINMAXINFO:
    {
        // The base class fills in its limits first, and GetMinMaxInfo then narrows them; the other
        // order could overwrite the panes' limits.
        LRESULT lResult = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        GetMinMaxInfo((LPMINMAXINFO)lParam);
        return lResult;
    }
    case WM_DESTROY:
        // The last moment at which the position can be read. It is kept so that a later
        // CreateContainer or a saved layout uses the same place.
        CWnd::GetWindowRect(&m_rcWindow);
        break;
    case WM_SIZE:
    {
        LRESULT lResult = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        // The panes are laid out after the base class has taken in the new size.
        RecalcFrameLayout(TRUE);
        return lResult;
    }
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}
