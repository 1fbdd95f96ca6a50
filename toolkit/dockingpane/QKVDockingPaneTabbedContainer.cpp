/*
 * Gathers docking panes in one window with a caption, a tab row and the body of the selected pane.
 * The pane list and the selected pane are the master data; the tab items only mirror them and are
 * brought in line by UpdateTabs. Attaching, removing and selecting panes mostly mark work as
 * pending and ask the manager for a frame layout, which comes back through OnSizeParent and places
 * the window, the tabs and the panes. Mouse input enters at WindowProc and ends in a caption
 * button, a tab selection or a drag by the docking context. A lock count holds back redraws and
 * layouts while the tabs are being changed.
 */
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "dockingpane/QKVDockingPaneAutoHidePanel.h"
#include "dockingpane/QKVDockingPaneSidePanel.h"

#include "dockingpane/QKVDockingPaneContext.h"

#include "dockingpane/QKVDockingPaneMiniWnd.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"
#include "common/QKVToolTipContext.h"
#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include <framework/Gdi.h>

#include <algorithm>

// Answers requests for IAccessible with m_xAccessible, the object that WindowProc also hands out
// for WM_GETOBJECT.
BEGIN_INTERFACE_MAP(CQKVDockingPaneTabbedContainer, CWnd)
    INTERFACE_PART(CQKVDockingPaneTabbedContainer, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

CQKVDockingPaneTabbedContainer::CQKVDockingPaneTabbedContainer(CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneBaseContainer(qkvPaneTypeTabbedContainer, pLayout), m_bGroupActive(FALSE), m_bShowCaption(TRUE),
      m_nLockCount(0), m_bRepositionPending(FALSE), m_pSelectedPane(NULL), m_pTrackingPane(NULL),
      m_pDropTarget(new CContainerDropTarget(this)), m_bMaximized(FALSE), m_bEnsureVisiblePending(FALSE),
      m_rcTabsLaidOut(0, 0, 0, 0), m_nCaptionStateLaidOut(-1)
{
    // The full set of buttons exists from the start and IsActionEnabled decides which can be used.
    // A button's ID selects its action and is also the string ID of its tooltip.
    m_pCaptionButtons = new CQKVDockingPaneCaptionButtons();
    const int arIDs[] = {QKV_IDS_DOCKINGPANE_CLOSE, QKV_IDS_DOCKINGPANE_MAXIMIZE, QKV_IDS_DOCKINGPANE_RESTORE,
                         QKV_IDS_DOCKINGPANE_AUTOHIDE, QKV_IDS_DOCKINGPANE_MENU};
    for (int nID : arIDs)
        m_pCaptionButtons->Add(new CQKVDockingPaneCaptionButton(nID, this));
}

CQKVDockingPaneTabbedContainer::~CQKVDockingPaneTabbedContainer()
{
    // The window has to go before the drop target is deleted, because WM_DESTROY still calls
    // Revoke on it.
    if (m_hWnd)
        DestroyWindow();
    delete m_pDropTarget;
}

// With bDelayRecalcLayout the work is left to the manager's frame layout, otherwise the group lays
// itself out at once. Selecting the pane that is already selected only deals with the focus.
void CQKVDockingPaneTabbedContainer::SelectPane(CQKVDockingPane* pPane, BOOL bSetFocus, BOOL bDelayRecalcLayout)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pPane != m_pSelectedPane)
    {
        // Set before any layout, since both RecalcLayout and OnSizeParent give the body to this
        // pane and an empty rectangle to the others.
        m_pSelectedPane = pPane;
        if (bDelayRecalcLayout)
        {
            // Both flags are used up by OnSizeParent. They force the window and the tabs to be
            // placed anew even when the group's rectangle stays the same, as it usually does when
            // only the selection changes.
            m_bEnsureVisiblePending = TRUE;
            m_bRepositionPending = TRUE;
            if (pManager)
                pManager->RecalcFrameLayout(this, TRUE);
            if (m_pParentContainer)
                m_pParentContainer->OnChildContainerChanged(this);
        }
        else
        {
            RecalcLayout(TRUE);
            EnsureSelectedVisible();
        }
        if (m_hWnd && m_pSelectedPane)
            SetWindowText(GetCaptionText());
    }
    if (bSetFocus)
    {
        // An active group stays active when its selection changes, so the manager is told of the
        // new active pane here.
        if (m_bGroupActive && pManager)
            pManager->OnActivatePane(TRUE, m_pSelectedPane);
        if (pPane)
            pPane->SetFocus();
    }
}

// The group must suit each of its panes, so it takes the largest minimum and the smallest maximum.
// Panes 80 to 500 and 120 to 300 wide give 120 to 300, to which AdjustMinMaxInfo adds the space of
// caption and tabs.
void CQKVDockingPaneTabbedContainer::GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const
{
    CQKVDockingPaneBase::GetMinMaxInfo(pMinMaxInfo);
    if (IsEmpty())
        return;
    if (IsSiblingMaximized())
    {
        // Beside a maximised group this one may take no body length along the splitter. Its
        // maximum drops to 0 there and AdjustMinMaxInfo then adds back only the room for its
        // caption and tabs.
        if (CQKVDockingPaneSplitterContainer* pSplitter = CQKVDockingPaneSplitterContainer::FromNode(m_pParentContainer))
        {
            if (pSplitter->IsHoriz())
                pMinMaxInfo->ptMaxTrackSize.x = 0;
            else
                pMinMaxInfo->ptMaxTrackSize.y = 0;
        }
        AdjustMinMaxInfo(pMinMaxInfo);
        return;
    }
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        MINMAXINFO mmi;
        m_lstPanes.GetNext(pos)->GetMinMaxInfo(&mmi);
        pMinMaxInfo->ptMinTrackSize.x = std::max(pMinMaxInfo->ptMinTrackSize.x, mmi.ptMinTrackSize.x);
        pMinMaxInfo->ptMinTrackSize.y = std::max(pMinMaxInfo->ptMinTrackSize.y, mmi.ptMinTrackSize.y);
        pMinMaxInfo->ptMaxTrackSize.x = std::min(pMinMaxInfo->ptMaxTrackSize.x, mmi.ptMaxTrackSize.x);
        pMinMaxInfo->ptMaxTrackSize.y = std::min(pMinMaxInfo->ptMaxTrackSize.y, mmi.ptMaxTrackSize.y);
    }
    AdjustMinMaxInfo(pMinMaxInfo);
}

void CQKVDockingPaneTabbedContainer::AdjustMinMaxInfo(LPMINMAXINFO pMinMaxInfo, BOOL bCaptionOnly) const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return;
    // Measures the frame by letting the paint manager cut a trial rectangle. If 1000 x 1000 comes
    // back as 994 x 955, the frame takes 6 and 45, which are added to the minimum and to the
    // maximum alike.
    CRect rc(0, 0, 1000, 1000);
    if (bCaptionOnly)
        pManager->GetPaintManager()->AdjustCaptionRect(this, rc);
    else
        pManager->GetPaintManager()->AdjustClientRect(const_cast<CQKVDockingPaneTabbedContainer*>(this), rc, FALSE);
    int cx = 1000 - rc.Width(), cy = 1000 - rc.Height();
    pMinMaxInfo->ptMinTrackSize.x += cx;
    pMinMaxInfo->ptMinTrackSize.y += cy;
    pMinMaxInfo->ptMaxTrackSize.x += cx;
    pMinMaxInfo->ptMaxTrackSize.y += cy;
}

// Hidden means placed in an auto-hide panel, whether or not the window is showing at the moment.
BOOL CQKVDockingPaneTabbedContainer::IsHidden() const
{
    return m_pParentContainer && m_pParentContainer->GetType() == qkvPaneTypeAutoHidePanel;
}

// Lays the group out within its present rectangle without moving its own window; that is left to
// OnSizeParent.
void CQKVDockingPaneTabbedContainer::RecalcLayout(BOOL bPositionChildren)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    // A group that is locked, has no window or has no parent skips its own layout and goes
    // straight to the base class.
    if (m_hWnd && m_pParentContainer && m_nLockCount == 0 && pManager)
    {
        m_nLockCount++;
        UpdateTabs();
        CRect rc = m_rcWindow;
        pManager->GetPaintManager()->AdjustClientRect(this, rc, TRUE);
        m_nLockCount--;
        // Remembered so that the next OnSizeParent with the same rectangle and caption state can
        // leave the tab row alone.
        m_rcTabsLaidOut = m_rcWindow;
        m_nCaptionStateLaidOut = GetCaptionState();
        if (bPositionChildren)
        {
            POSITION pos = m_lstPanes.GetHeadPosition();
            while (pos)
            {
                CQKVDockingPaneBase* pPane = m_lstPanes.GetNext(pos);
                // An empty rectangle is what takes an unselected pane off the screen. The NULL
                // layout argument marks a real placement, not a measuring pass.
                pPane->OnSizeParent(m_pDockingSite, pPane == m_pSelectedPane ? rc : CRect(0, 0, 0, 0), NULL);
            }
        }
        Invalidate(FALSE);
    }
    CQKVDockingPaneBase::RecalcLayout(bPositionChildren);
}

// Places a tab group and its selected pane in the given rectangle. The tab row is laid out again only when
// its place or its tabs changed, since a splitter drag lays out every group at each step.
void CQKVDockingPaneTabbedContainer::OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout)
{
    SetDockingSite(pParent);
    m_rcWindow = rect;
    // Layout parameters without a deferred-position handle come from a pass that only measures, so
    // no window is moved.
    if (lpLayout && lpLayout->hDWP == NULL)
        return;

    // The tab row is laid out again only when its place or its tabs changed: a splitter drag lays out every
    // group at each step.
    BOOL bApply = m_bRepositionPending || m_bEnsureVisiblePending || rect != m_rcTabsLaidOut;
    if (m_hWnd && pParent && pParent->GetSafeHwnd())
    {
        // The window's present place is read in screen coordinates and mapped to the parent's, the
        // ones rect is given in. SetWindowPos is then called only for a real move or a pending
        // reposition.
        CRect rcNow;
        CWnd::GetWindowRect(&rcNow);
        ::MapWindowPoints(NULL, ::GetParent(m_hWnd), (LPPOINT)&rcNow, 2);
        if (rcNow != rect || m_bRepositionPending)
        {
            SetWindowPos(&CWnd::wndBottom, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE);
            Invalidate(FALSE);
            m_bRepositionPending = FALSE;
        }
    }

    m_nLockCount++;
    // Run before the body is worked out, since the number of tabs decides whether a tab row takes
    // space from it.
    bApply |= UpdateTabs();
    m_nLockCount--;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (CQKVDockingPaneCaptionButton* pButton = FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE))
    {
        BOOL bFloating = pManager && pParent != pManager->GetSite();
        // Bit 1 of the state makes the button usable in IsActionEnabled: it is set for a hidden
        // group (3) and a docked one (1), and clear for a floating one (0), which has no side to
        // hide at.
        pButton->SetState(IsHidden() ? 3 : bFloating ? 0 : 1);
    }

    CRect rcClient(rect);
    if (pManager)
    {
        int nCaptionState = GetCaptionState();
        // The caption or the tab row can appear, vanish or turn while the rectangle stays the
        // same, for example when the selected pane has no caption.
        bApply |= nCaptionState != m_nCaptionStateLaidOut;
        m_nLockCount++;
        // The body rectangle is needed on every pass; bApply only decides whether the tabs are
        // laid out as well.
        pManager->GetPaintManager()->AdjustClientRect(this, rcClient, bApply);
        m_nLockCount--;
        // Without a window no tabs were laid out. Remembering the rectangle then would let the
        // first layout with a window be skipped.
        if (bApply && m_hWnd)
        {
            m_rcTabsLaidOut = rect;
            m_nCaptionStateLaidOut = nCaptionState;
        }
    }
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pPane = m_lstPanes.GetNext(pos);
        pPane->OnSizeParent(pParent, pPane == m_pSelectedPane ? rcClient : CRect(0, 0, 0, 0), lpLayout);
    }
    if (m_bEnsureVisiblePending)
    {
        // Done last, because a tab can be brought into view only after the row has its new place.
        m_bEnsureVisiblePending = FALSE;
        EnsureSelectedVisible();
    }
}

void CQKVDockingPaneTabbedContainer::SetDockingSite(CWnd* pSite)
{
    m_pDockingSite = pSite;
    if (m_hWnd)
    {
        // A window cannot hang under a site that has no window, so it falls back to the manager's
        // site.
        CWnd* pParent = pSite && pSite->GetSafeHwnd() ? pSite : GetDockingPaneManager()->GetSite();
        if (pParent && pParent->GetSafeHwnd() && ::GetParent(m_hWnd) != pParent->GetSafeHwnd())
            SetParent(pParent);
    }
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
        m_lstPanes.GetNext(pos)->SetDockingSite(pSite);
}

void CQKVDockingPaneTabbedContainer::OnParentContainerChanged(CQKVDockingPaneBase* pContainer)
{
    m_pDockingSite = pContainer->GetDockingSite();
    // A caption switched off under the previous parent comes back under the new one.
    m_bShowCaption = TRUE;
    if (m_hWnd && pContainer->GetType() == qkvPaneTypeAutoHidePanel)
        ShowWindow(SW_HIDE);
}

// Stores or loads a tab group: its panes by reference, the selected one and the maximised state. A load
// is refused when a pane is not a pane, belongs to another group, or the selection is not among them.
BOOL CQKVDockingPaneTabbedContainer::DoPropExchange(CQKVPropExchange* pPX)
{
    BOOL bResult = CQKVDockingPaneBase::DoPropExchange(pPX);
    if (pPX->IsStoring())
    {
        long nPanes = (long)m_lstPanes.GetCount();
        bResult &= QKVExchangeLong(pPX, _T("Panes"), nPanes, 0);
        bResult &= QKVDockingPaneWriteReference(pPX, _T("Selected"), m_pSelectedPane);
        bResult &= QKVExchangeBool(pPX, _T("Maximized"), m_bMaximized, FALSE);
        // Sections are numbered from 1 in tab order, and loading walks the same numbers, so the
        // order of the tabs is kept.
        int i = 1;
        POSITION pos = m_lstPanes.GetHeadPosition();
        while (pos)
            bResult &= QKVDockingPaneWriteReference(pPX, QKVDockingPaneSectionName(i++), m_lstPanes.GetNext(pos));
        return bResult;
    }

    long nPanes = 0;
    QKVExchangeLong(pPX, _T("Panes"), nPanes, 0);
    CQKVDockingPaneBase* pSelected = NULL;
    if (!QKVDockingPaneReadReference(pPX, _T("Selected"), pSelected))
        return FALSE;
    // Data of schema 32 or lower is loaded without this value and leaves the member as it was.
    if (pPX->GetSchema() > 32)
        QKVExchangeBool(pPX, _T("Maximized"), m_bMaximized, FALSE);

    for (long i = 1; i <= nPanes; i++)
    {
        CQKVDockingPaneBase* pNode = NULL;
        if (!QKVDockingPaneReadReference(pPX, QKVDockingPaneSectionName(i), pNode))
            return FALSE;
        // Only panes go into a tab group, each into one group only.
        CQKVDockingPane* pPane = pNode ? CQKVDockingPane::FromNode(pNode) : NULL;
        // A pane that already has a container was claimed by another group, or listed twice in
        // this one.
        if (pPane == NULL || pPane->GetContainer() != NULL)
            return FALSE;
        AttachPane(pPane, FALSE);
    }
    // AttachPane selects each pane as it adds it, so the stored selection can be applied only
    // after the loop. Without a stored one the last pane stays selected.
    if (pSelected)
    {
        if (pSelected->GetContainer() != this)
            return FALSE;
        SelectPane(CQKVDockingPane::FromNode(pSelected), TRUE, TRUE);
    }
    return TRUE;
}

// Copies another tab group into this one with its panes and selection: with a map the panes are cloned
// into this layout, without one they move over unless they carry an ignored option. The maximised state
// is kept only when the group comes from another layout.
void CQKVDockingPaneTabbedContainer::Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap,
                                          DWORD dwIgnoredOptions)
{
    CQKVDockingPaneTabbedContainer* pSource = FromNode(pClone);
    if (pSource == NULL)
        return;
    // A group copied into starts over, as a new one would.
    m_bGroupActive = FALSE;
    m_pTrackingPane = NULL;
    // Cleared so that the selection made while attaching counts as a change.
    m_pSelectedPane = NULL;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    m_pDockingSite = pManager ? pManager->GetSite() : NULL;
    m_rcWindow = pSource->m_rcWindow;
    m_szDocking = pSource->m_szDocking;
    m_bShowCaption = TRUE;
    m_nLockCount = 0;
    // A group moved within its layout arrives in another splitter, where its maximised state would hide
    // the neighbours it finds there.
    if (pSource->m_pLayout != m_pLayout)
        m_bMaximized = pSource->m_bMaximized;
    CQKVDockingPane* pSelected = NULL;
    // Read before the loop: each pane moved out makes the source select another.
    CQKVDockingPane* pSourceSelected = pSource->m_pSelectedPane;

    // Copy the children first: a move takes them out of the source's list.
    CQKVDockingPaneBaseList lst;
    lst.AddTail(&pSource->m_lstPanes);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = CQKVDockingPane::FromNode(lst.GetNext(pos));
        if (pMap)
        {
            CQKVDockingPane* pNew = CQKVDockingPane::FromNode(pPane->Clone(m_pLayout, pMap, 0));
            // A clone that is not a pane is left out and the rest of the group is still copied.
            if (pNew == NULL)
                continue;
            // The copy belongs to the target layout's pane list.
            QKV_DOCKINGPANE_INFO info(pNew);
            m_pLayout->GetPaneList().AddTail(info);
            AttachPane(pNew, FALSE);
            if (pPane == pSourceSelected)
                pSelected = pNew;
        }
        else if ((pPane->GetOptions() & dwIgnoredOptions) == 0)
        {
            // Removal comes first: it clears the pane's parent, which would undo the attachment if
            // done afterwards.
            pSource->RemovePane(pPane);
            AttachPane(pPane, FALSE);
            // The source's selection when it moves, else the first pane that moves.
            if (pPane == pSourceSelected || pSelected == NULL)
                pSelected = pPane;
        }
    }
    // Corrects the selection, which the last AttachPane left on the last pane. When no pane came
    // over, the group stays without a selection.
    if (pSelected)
        SelectPane(pSelected, FALSE, TRUE);
}

// Takes a pane out of the tab group. A group left empty gives up the activation (the focus goes to the
// site) and destroys its window; otherwise, if the removed pane was selected, the last remaining one is.
// The frame is laid out again either way.
void CQKVDockingPaneTabbedContainer::RemovePane(CQKVDockingPaneBase* pPane)
{
    POSITION pos = m_lstPanes.Find(pPane);
    if (pos == NULL)
        return;
    m_lstPanes.RemoveAt(pos);
    // The tab drag holds a pointer to its pane and must not outlive that pane's stay in the group.
    if (pPane == m_pTrackingPane)
        EndTabDrag();
    // The tab items hold plain pane pointers, so the removed pane's item goes at once and not at
    // the next layout.
    UpdateTabs();
    pPane->SetParentContainer(NULL);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);

    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (m_lstPanes.IsEmpty())
    {
        if (m_bGroupActive && pManager)
        {
            // The focus leaves the group while its window still exists; the pane is then reported
            // inactive before the window is destroyed.
            if (pManager->GetSite() && pManager->GetSite()->GetSafeHwnd())
                pManager->GetSite()->SetFocus();
            m_bGroupActive = FALSE;
            pManager->OnActivatePane(FALSE, m_pSelectedPane);
        }
        if (m_hWnd)
            DestroyWindow();
    }
    m_bRepositionPending = TRUE;
    if (pManager)
        pManager->RecalcFrameLayout(this, TRUE);

    if (pPane == m_pSelectedPane)
    {
        // Cleared first so that SelectPane sees a change. For an empty group both sides are NULL
        // and the activation is already given up, so the call has nothing left to do.
        m_pSelectedPane = NULL;
        SelectPane(m_lstPanes.IsEmpty() ? NULL : CQKVDockingPane::FromNode(m_lstPanes.GetTail()), TRUE, TRUE);
    }
}

// Answers for the selected pane's options; without a selection, close, auto-hide and menu are off.
// Maximise and restore exclude each other, so at most one of them is enabled.
BOOL CQKVDockingPaneTabbedContainer::IsActionEnabled(CQKVDockingPaneCaptionButton* pButton) const
{
    DWORD dwOptions = m_pSelectedPane ? m_pSelectedPane->GetOptions() : 0;
    switch (pButton->GetID())
    {
    case QKV_IDS_DOCKINGPANE_CLOSE:
        return m_pSelectedPane && !(dwOptions & qkvPaneNoClose);
    case QKV_IDS_DOCKINGPANE_MAXIMIZE:
        return CanMaximize() && !m_bMaximized;
    case QKV_IDS_DOCKINGPANE_RESTORE:
        return CanMaximize() && m_bMaximized;
    case QKV_IDS_DOCKINGPANE_AUTOHIDE:
        return m_pSelectedPane && !(dwOptions & qkvPaneNoAutoHide) && (pButton->GetState() & 1);
    case QKV_IDS_DOCKINGPANE_MENU:
        return m_pSelectedPane && (dwOptions & qkvPaneMenuButton);
    }
    return TRUE;
}

// Gives up one reference; the object is deleted only when the last reference is gone.
void CQKVDockingPaneTabbedContainer::DeletePane() { InternalRelease(); }

// Can be called again at no cost once the window exists. Without a site that has a window it
// creates none, and the group goes on holding its panes without one.
void CQKVDockingPaneTabbedContainer::CreateContainer()
{
    CQKVDockingPaneBase::CreateContainer();
    if (m_hWnd)
        return;
    CWnd* pSite = m_pDockingSite;
    if (pSite == NULL || pSite->GetSafeHwnd() == NULL)
        return;
    // A group hidden in an auto-hide panel shows only while it slides out.
    if (CreateEx(0, _T("QKVDockingPaneTabbedContainer"), _T(""),
                 WS_CHILD | (IsHidden() ? 0 : WS_VISIBLE) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                 pSite->GetSafeHwnd(), NULL))
        m_pDropTarget->Register(this);
}

// Adds the pane as the last tab and selects it whatever bSetFocus says; callers that want another
// selection call SelectPane afterwards. A group without a layout takes no pane.
void CQKVDockingPaneTabbedContainer::AttachPane(CQKVDockingPane* pPane, BOOL bSetFocus)
{
    if (m_pLayout == NULL)
        return;
    // A group in a user layout only holds its panes and gets no window here.
    if (m_hWnd == NULL && !m_pLayout->IsUserLayout())
        CreateContainer();

    m_lstPanes.AddTail(pPane);
    // The parent and the site are set before the layout request and the selection, both of which
    // work from them.
    pPane->SetParentContainer(this);
    pPane->SetDockingSite(m_pDockingSite);
    m_bRepositionPending = TRUE;
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, TRUE);

    SelectPane(pPane, bSetFocus, TRUE);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
}

// Takes over the window of another group in place of creating one. It does nothing unless this
// group has no window and the other has one.
void CQKVDockingPaneTabbedContainer::AdoptWindow(CQKVDockingPaneTabbedContainer* pOther)
{
    if (m_hWnd || pOther == NULL || pOther->m_hWnd == NULL)
        return;
    // Must come before Detach: EndTabDrag releases the capture only if it belongs to the group's
    // own window handle.
    pOther->EndTabDrag();
    // The focus is found again by the next focus check.
    pOther->m_bGroupActive = FALSE;
    Attach(pOther->Detach());
    // The window still stands where the other group had it, so the next OnSizeParent must place
    // it.
    m_bRepositionPending = TRUE;
    // The drop target registered on the window goes with it: registering anew costs a dozen system calls.
    std::swap(m_pDropTarget, pOther->m_pDropTarget);
    // After the swap each target still points to its former group, so both are given their new
    // owner.
    m_pDropTarget->MoveTo(this);
    pOther->m_pDropTarget->MoveTo(pOther);
    SetWindowText(GetCaptionText());
}

void CQKVDockingPaneTabbedContainer::InitFromPane(CQKVDockingPane* pPane, CWnd* pSite)
{
    // The site comes first, since AttachPane may create the group's window on it.
    m_pDockingSite = pSite;
    m_szDocking = pPane->GetDockingSize();
    m_rcWindow = pPane->GetPaneWindowRect();
    AttachPane(pPane, TRUE);
    SelectPane(pPane, TRUE, TRUE);
}

// Out-of-range indexes give NULL, which GetAccessibleChild relies on when it is asked for a child
// that does not exist.
CQKVDockingPane* CQKVDockingPaneTabbedContainer::GetPane(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_lstPanes.GetCount())
        return NULL;
    return CQKVDockingPane::FromNode(m_lstPanes.GetAt(m_lstPanes.FindIndex(nIndex)));
}

// Maximising takes room from neighbouring groups, so the parent must be a splitter with at least
// two tab groups in it.
BOOL CQKVDockingPaneTabbedContainer::CanMaximize() const
{
    CQKVDockingPaneSplitterContainer* pSplitter =
        m_pParentContainer ? CQKVDockingPaneSplitterContainer::FromNode(m_pParentContainer) : NULL;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pSplitter == NULL || pManager == NULL || !pManager->IsShowMaximizeButton())
        return FALSE;
    CQKVDockingPaneBaseList lst;
    pSplitter->GetChildrenOfType(qkvPaneTypeTabbedContainer, lst);
    return lst.GetCount() > 1;
}

BOOL CQKVDockingPaneTabbedContainer::IsSiblingMaximized() const
{
    if (m_bMaximized || !CanMaximize())
        return FALSE;
    CQKVDockingPaneBaseList lst;
    // The parent needs no check here: CanMaximize has just found it to be a splitter.
    CQKVDockingPaneSplitterContainer::FromNode(m_pParentContainer)->GetChildrenOfType(qkvPaneTypeTabbedContainer, lst);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneTabbedContainer* pGroup = FromNode(lst.GetNext(pos));
        if (pGroup != this && pGroup->m_bMaximized)
            return TRUE;
    }
    return FALSE;
}

void CQKVDockingPaneTabbedContainer::Maximize()
{
    CQKVDockingPaneSplitterContainer* pSplitter =
        m_pParentContainer ? CQKVDockingPaneSplitterContainer::FromNode(m_pParentContainer) : NULL;
    if (pSplitter == NULL)
        return;
    CQKVDockingPaneBaseList lst;
    pSplitter->GetChildrenOfType(qkvPaneTypeTabbedContainer, lst);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneTabbedContainer* pGroup = FromNode(lst.GetNext(pos));
        // Sets this group's flag and clears it in its neighbours, so that a splitter ends up with
        // one maximised group. The new sizes come from GetMinMaxInfo during the layout that
        // follows.
        pGroup->m_bMaximized = pGroup == this;
    }
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, FALSE);
}

void CQKVDockingPaneTabbedContainer::Restore()
{
    // Cleared even when there is no site or parent, in which case no layout is requested.
    m_bMaximized = FALSE;
    if (m_pDockingSite && m_pParentContainer)
        if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
            pManager->RecalcFrameLayout(this, FALSE);
}

void CQKVDockingPaneTabbedContainer::SwapPanes(CQKVDockingPane* pFirst, CQKVDockingPane* pSecond)
{
    // Both positions are found before either is written. After the first write the second pane
    // stands in the list twice and a search would find the wrong place. The tabs follow at the
    // next UpdateTabs.
    POSITION pos1 = m_lstPanes.Find(pFirst), pos2 = m_lstPanes.Find(pSecond);
    if (pos1 == NULL || pos2 == NULL)
        return;
    m_lstPanes.SetAt(pos1, pSecond);
    m_lstPanes.SetAt(pos2, pFirst);
}

// Saves the group's present length as the docking size, for itself and its non-empty panes.
// Directions 0 and 1 save the width, other directions and an unknown one the height. A group 240
// wide in direction 0 sets cx to 240 and leaves cy alone.
void CQKVDockingPaneTabbedContainer::StoreDockingSize()
{
    int direction = m_pLayout ? m_pLayout->GetPaneDirection(this) : -1;
    BOOL bHoriz = direction == 0 || direction == 1;
    int nLength = bHoriz ? m_rcWindow.Width() : m_rcWindow.Height();
    (bHoriz ? m_szDocking.cx : m_szDocking.cy) = nLength;
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pPane = m_lstPanes.GetNext(pos);
        if (pPane->IsEmpty())
            continue;
        CSize sz = pPane->GetDockingSize();
        (bHoriz ? sz.cx : sz.cy) = nLength;
        pPane->SetDockingSize(sz);
    }
}

// Setting 1 turns the caption upright everywhere, 2 only for groups docked at the top or bottom,
// and 3 for groups wider than high: 400 x 200 is turned, 200 x 200 is not. Other values and a
// missing manager give a horizontal caption.
BOOL CQKVDockingPaneTabbedContainer::IsCaptionVertical() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    switch (pManager ? pManager->GetCaptionDirection() : 0)
    {
    case 1:
        return TRUE;
    case 2:
    {
        int direction = pManager->GetPaneDirection(this);
        return direction == qkvDockTopOf || direction == qkvDockBottomOf;
    }
    case 3:
        return m_rcWindow.Width() > m_rcWindow.Height();
    }
    return FALSE;
}

// Packs what shapes the frame into one number that two layouts can compare: a horizontal caption
// with a tab row is 1 + 4 = 5. The constructor's -1 equals no such value, so the first layout is
// applied.
int CQKVDockingPaneTabbedContainer::GetCaptionState() const
{
    return (IsCaptionVisible() ? 1 : 0) | (IsCaptionVertical() ? 2 : 0) | (IsTabsVisible() ? 4 : 0);
}

BOOL CQKVDockingPaneTabbedContainer::IsTabsVisible() const
{
    // A group slid out of an auto-hide panel shows its panes one at a time, from the panel's tabs.
    if (m_hWnd == NULL || IsHidden())
        return FALSE;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    // A single pane needs no tab to be reached, so it gets one only when the paint manager asks
    // for tabs in every case.
    return m_lstPanes.GetCount() > 1 || (pManager && pManager->GetPaintManager()->IsAlwaysShowTabs());
}

void CQKVDockingPaneTabbedContainer::OnCaptionLButtonDown(CPoint point)
{
    FocusSelectedPane();
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    // Moving the focus runs other handlers, during which the button may have been released; a
    // nonnegative key state means it is up and no drag may start.
    if (pManager == NULL || m_pSelectedPane == NULL || ::GetKeyState(VK_LBUTTON) >= 0)
        return;
    // A nonzero answer to the notification vetoes the drag.
    if (!pManager->NotifyAction(qkvDockActionDragging, m_pSelectedPane))
        pManager->GetDockingContext()->Drag(this, point.x, point.y);
}

// Tells whether a point over a tab group is a place that attaches a dragged pane to it (its caption or its
// tab row), and trims rcContainer to the group's body. Without a caption the site's edge beside the
// group stands for it.
BOOL CQKVDockingPaneTabbedContainer::IsDockingHitArea(CRect& rcContainer, CPoint point)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return FALSE;
    BOOL bVertical = IsCaptionVertical();
    CRect rcCaption(rcContainer);
    if (IsCaptionVisible())
    {
        // The strip is three pixels deeper than the caption: a height of 17 makes the first 20
        // pixels count as caption, and the body begins after them.
        int nCaption = pManager->GetPaintManager()->GetCaptionHeight() + 3;
        if (bVertical)
        {
            rcCaption.right = rcCaption.left + nCaption;
            rcContainer.left = rcCaption.right;
        }
        else
        {
            rcCaption.bottom = rcCaption.top + nCaption;
            rcContainer.top = rcCaption.bottom;
        }
    }
    else
    {
        // Without a caption the site's edge above (or beside) the group stands for it.
        CRect rcSite(0, 0, 0, 0);
        if (CWnd* pSite = GetDockingSite())
            if (pSite->GetSafeHwnd())
                pSite->GetWindowRect(&rcSite);
        if (bVertical)
        {
            // The right edge takes the old left edge before that is overwritten. The strip then
            // runs from the site's edge to the group, and is empty when the two touch.
            rcCaption.right = rcCaption.left;
            rcCaption.left = rcSite.left;
        }
        else
        {
            rcCaption.bottom = rcCaption.top;
            rcCaption.top = rcSite.top;
        }
    }
    if (rcCaption.PtInRect(point))
        return TRUE;
    if (IsTabsVisible())
    {
        CRect rcTabs(rcContainer);
        // Tabs are taken from the bottom of what the caption left over: with a body ending at 500
        // and buttons 22 high they fill 478 to 500, and the body then ends at 478.
        rcTabs.top = rcTabs.bottom - GetPaintManager()->GetAppearanceSet()->GetButtonHeight(this);
        rcContainer.bottom = rcTabs.top;
        if (rcTabs.PtInRect(point))
            return TRUE;
    }
    return FALSE;
}

// Runs a caption button of the group: auto-hide toggles between hidden and docked (the group or only the
// selected pane, as set), close closes the selected pane or the whole group, as set, and maximise and
// restore resize the group.
void CQKVDockingPaneTabbedContainer::OnCaptionButtonClick(CQKVDockingPaneCaptionButton* pButton)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL || m_pSelectedPane == NULL)
        return;
    switch (pButton->GetID())
    {
    case QKV_IDS_DOCKINGPANE_AUTOHIDE:
        if (IsHidden())
        {
            if (pManager->IsHideGroupOnButtonClick())
                pManager->ToggleDocking(this);
            else
                pManager->ToggleDocking(m_pSelectedPane);
        }
        else
        {
            CQKVDockingPane* pPane = m_pSelectedPane;
            // A nonzero answer vetoes the hiding before the focus or any size has changed.
            if (pManager->NotifyAction(qkvDockActionHiding, pPane))
                return;
            // The focus goes to the site first, so that it is not left in a window about to be
            // hidden.
            if (pManager->GetSite() && pManager->GetSite()->GetSafeHwnd())
                pManager->GetSite()->SetFocus();
            // Stored while the group still has its docked rectangle, which hiding would change.
            StoreDockingSize();
            // The pane is still asked for its state after Hide, so a reference keeps it alive
            // until then.
            pPane->InternalAddRef();
            pPane->Hide();
            // Only a pane that really went to an auto-hide panel is reported hidden.
            if (pPane->IsHidden())
                pManager->NotifyAction(qkvDockActionHidden, pPane);
            pPane->InternalRelease();
        }
        break;
    case QKV_IDS_DOCKINGPANE_CLOSE:
    {
        // Closing a pane alters m_lstPanes, so the panes to close are first gathered in a list of
        // their own, last tab first.
        CQKVDockingPaneBaseList lst;
        if (pManager->IsCloseGroupOnButtonClick())
        {
            POSITION pos = m_lstPanes.GetTailPosition();
            while (pos)
                lst.AddTail(m_lstPanes.GetPrev(pos));
        }
        else
        {
            lst.AddTail(m_pSelectedPane);
        }
        // This group goes away with its last pane: keep it until the loop is done.
        InternalAddRef();
        pManager->ClosePanes(lst);
        InternalRelease();
        break;
    }
    case QKV_IDS_DOCKINGPANE_MAXIMIZE:
        Maximize();
        break;
    case QKV_IDS_DOCKINGPANE_RESTORE:
        Restore();
        break;
    }
}

// Brings the container's tabs in line with its panes (order, short titles, colours, tips, enabled state)
// and the selected tab with the selected pane. TRUE when anything the layout depends on changed, so the
// caller knows whether to lay the tabs out again.
BOOL CQKVDockingPaneTabbedContainer::UpdateTabs()
{
    if (m_hWnd == NULL)
        return FALSE;
    // Changing items can call back into RedrawControl and Reposition, which do nothing while the
    // count is above zero.
    m_nLockCount++;
    // The tab row mirrors the panes; items are kept while they still match, so that hot tracking survives.
    BOOL bSame = GetItemCount() == m_lstPanes.GetCount();
    POSITION pos = m_lstPanes.GetHeadPosition();
    // An item's data is the pane's CQKVDockingPane address. The list holds base pointers, whose
    // address may differ, so they are converted before the comparison.
    for (int i = 0; bSame && pos; i++)
        bSame = GetItem(i)->GetData() == (DWORD_PTR)CQKVDockingPane::FromNode(m_lstPanes.GetNext(pos));
    BOOL bChanged = !bSame;
    if (!bSame)
    {
        DeleteAllItems();
        pos = m_lstPanes.GetHeadPosition();
        while (pos)
            AddItem(-1)->SetData((DWORD_PTR)CQKVDockingPane::FromNode(m_lstPanes.GetNext(pos)));
    }
    // Kept only to be compared at the end and not dereferenced, since its item may have been
    // deleted above.
    CQKVTabManagerItem* pSelectedBefore = m_pSelected;
    m_pSelected = NULL;
    for (int i = 0; i < GetItemCount(); i++)
    {
        CQKVTabManagerItem* pItem = GetItem(i);
        CQKVDockingPane* pPane = (CQKVDockingPane*)pItem->GetData();
        if (pPane == m_pSelectedPane)
            m_pSelected = pItem;
        CString strCaption = pPane->GetShortTitle();
        // Of the properties copied to the items only the caption counts as a change, since its
        // length affects the tab's width; a new colour or tip needs no layout.
        bChanged |= pItem->GetCaption() != strCaption;
        pItem->SetCaption(strCaption);
        pItem->SetColor(pPane->GetItemColor());
        pItem->SetTooltip(pPane->GetTitle());
        pItem->SetEnabled((pPane->GetEnabled() & qkvPaneEnableClient) != 0);
    }
    if (m_pCaptionButtons)
        for (INT_PTR i = 0; i < m_pCaptionButtons->GetSize(); i++)
            m_pCaptionButtons->GetAt(i)->SetHighlighted(FALSE);
    m_nLockCount--;
    return bChanged || m_pSelected != pSelectedBefore;
}

void CQKVDockingPaneTabbedContainer::OnFocusChanged()
{
    if (m_hWnd == NULL || IsEmpty())
        return;
    HWND hwndFocus = ::GetFocus();
    BOOL bActive = FALSE;
    if (hwndFocus)
    {
        // A window owned by the group or by one of its children, such as a dialog opened from a
        // pane, keeps the group active while it has the focus.
        HWND hwndOwner = ::GetWindow(hwndFocus, GW_OWNER);
        bActive = hwndFocus == m_hWnd || ::IsChild(m_hWnd, hwndFocus) ||
                  (hwndOwner && (hwndOwner == m_hWnd || ::IsChild(m_hWnd, hwndOwner)));
    }
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    // The manager hears of a gain or loss once, when the state changes; repeated checks with the
    // same result report nothing.
    if (bActive != m_bGroupActive)
    {
        m_bGroupActive = bActive;
        if (pManager)
            pManager->OnActivatePane(bActive, m_pSelectedPane);
        Invalidate(FALSE);
    }
    else if (bActive && pManager && pManager->GetActivePane() != m_pSelectedPane)
    {
        // The focus stayed in the group but the manager still has another pane as the active one.
        pManager->OnActivatePane(TRUE, m_pSelectedPane);
    }
}

void CQKVDockingPaneTabbedContainer::Reposition()
{
    // Requests that arise while the group changes its own tabs are dropped, as the running layout
    // covers them.
    if (m_nLockCount > 0)
        return;
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RedrawPanes();
}

CQKVTabPaintManager* CQKVDockingPaneTabbedContainer::GetPaintManager() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    return pManager ? pManager->GetPaintManager()->GetTabPaintManager() : NULL;
}

void CQKVDockingPaneTabbedContainer::RedrawControl(LPCRECT lpRect, BOOL /*bAnimate*/)
{
    if (m_nLockCount == 0 && m_hWnd)
        InvalidateRect(lpRect, FALSE);
}

BOOL CQKVDockingPaneTabbedContainer::DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw,
                                              CSize& szIcon) const
{
    return DrawPaneIcon(GetPaintManager(), pDC, pt, pItem, bDraw, szIcon);
}

// Static, so tab rows outside a group can use it as long as their items carry a pane as data. With
// bDraw FALSE it only tells whether the pane has an icon of the wanted width.
BOOL CQKVDockingPaneTabbedContainer::DrawPaneIcon(CQKVTabPaintManager* pPaintManager, CDC* pDC, CPoint pt,
                                                  CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon)
{
    if (pItem == NULL)
        return TRUE;
    if (pPaintManager == NULL || !pPaintManager->m_bIconRoom)
        return FALSE;
    CQKVDockingPane* pPane = (CQKVDockingPane*)pItem->GetData();
    CQKVImageManagerIcon* pImage = pPane ? pPane->GetIcon(szIcon.cx) : NULL;
    if (pImage == NULL)
        return FALSE;
    if (bDraw)
        pItem->DrawImage(pDC, CRect(pt, szIcon), pImage);
    return TRUE;
}

CQKVTabManagerItem* CQKVDockingPaneTabbedContainer::FindTabItem(const CQKVDockingPane* pPane) const
{
    for (int i = 0; i < GetItemCount(); i++)
        if (GetItem(i)->GetData() == (DWORD_PTR)pPane)
            return GetItem(i);
    return NULL;
}

// Returns -2 for the caption, the tab's index for a tab and -1 for any other place, which the
// mouse, help and accessibility handlers tell apart.
int CQKVDockingPaneTabbedContainer::HitTest(CPoint point) const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (m_hWnd == NULL || pManager == NULL)
        return -1;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (IsCaptionVisible())
    {
        // The caption is what AdjustCaptionRect cuts from the client area. With a caption 20 high
        // the rest begins at y = 20, so the point (50, 10) is in the client area but not in the
        // rest and gives -2.
        CRect rcRest(rcClient);
        pManager->GetPaintManager()->AdjustCaptionRect(this, rcRest);
        if (rcClient.PtInRect(point) && !rcRest.PtInRect(point))
            return -2;
    }
    if (IsTabsVisible())
        if (CQKVTabManagerItem* pItem = CQKVTabManager::HitTest(point))
            return pItem->GetIndex();
    return -1;
}

CQKVDockingPaneCaptionButton* CQKVDockingPaneTabbedContainer::HitTestCaptionButton(CPoint point) const
{
    if (!IsCaptionVisible() || m_pCaptionButtons == NULL)
        return NULL;
    for (INT_PTR i = 0; i < m_pCaptionButtons->GetSize(); i++)
    {
        CQKVDockingPaneCaptionButton* pButton = m_pCaptionButtons->GetAt(i);
        // A disabled button gives NULL, so a press on it is handled as a press on the caption
        // around it.
        if (pButton->PtInRect(point))
            return pButton->IsEnabled() ? pButton : NULL;
    }
    return NULL;
}

// Depends on the selected pane's options as well as on the group, so a change of selection alone
// can show or hide the caption.
BOOL CQKVDockingPaneTabbedContainer::IsCaptionVisible() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    return m_bShowCaption && m_pSelectedPane && !(m_pSelectedPane->GetOptions() & qkvPaneNoCaption) && pManager &&
           pManager->GetPaintManager()->IsShowCaption();
}

void CQKVDockingPaneTabbedContainer::SetShowCaption(BOOL bShow)
{
    if (m_bShowCaption == bShow)
        return;
    m_bShowCaption = bShow;
    m_bRepositionPending = TRUE;
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, TRUE);
}

void CQKVDockingPaneTabbedContainer::FocusSelectedPane()
{
    if (m_pSelectedPane)
        m_pSelectedPane->SetFocus();
    else if (m_hWnd)
        SetFocus();
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->UpdateFocus();
}

CString CQKVDockingPaneTabbedContainer::GetCaptionText() const
{
    return m_pSelectedPane ? m_pSelectedPane->GetTitle() : CString();
}

void CQKVDockingPaneTabbedContainer::EnsureSelectedVisible()
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (m_hWnd && pManager)
    {
        m_nLockCount++;
        EnsureVisible(FindTabItem(m_pSelectedPane));
        CRect rc = m_rcWindow;
        // Run for its effect on the tab row, which must be laid out again after scrolling; the
        // resulting body rectangle is not used.
        pManager->GetPaintManager()->AdjustClientRect(this, rc, TRUE);
        m_nLockCount--;
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

// In an auto-hide panel the panel slides the selected pane out. Elsewhere the whole chain of
// parents is climbed, because splitters may stand between the group and its floating frame.
void CQKVDockingPaneTabbedContainer::Show()
{
    if (CQKVDockingPaneAutoHidePanel* pPanel =
            m_pParentContainer ? CQKVDockingPaneAutoHidePanel::FromNode(m_pParentContainer) : NULL)
    {
        if (m_pSelectedPane)
            pPanel->ShowPane(m_pSelectedPane, FALSE);
        return;
    }
    for (CQKVDockingPaneBase* pNode = m_pParentContainer; pNode; pNode = pNode->GetContainer())
        if (CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(pNode))
            pFrame->Expand();
}

void CQKVDockingPaneTabbedContainer::ShowPane(CQKVDockingPane* pPane, BOOL bSetFocus)
{
    if (CQKVDockingPaneAutoHidePanel* pPanel =
            m_pParentContainer ? CQKVDockingPaneAutoHidePanel::FromNode(m_pParentContainer) : NULL)
    {
        // The panel does the showing and this group's SelectPane is not called from here.
        pPanel->ShowPane(pPane, bSetFocus);
        return;
    }
    SelectPane(pPane, bSetFocus, TRUE);
    // A frame or side panel rolled in to its caption rolls out to show the pane.
    for (CQKVDockingPaneBase* pNode = m_pParentContainer; pNode; pNode = pNode->GetContainer())
        if (CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(pNode))
            pFrame->Expand();
    if (CQKVDockingPaneSidePanel* pSide = m_pParentContainer ? CQKVDockingPaneSidePanel::FromNode(m_pParentContainer) : NULL)
        pSide->Expand();
}

CQKVDockingPane* CQKVDockingPaneTabbedContainer::PaneAtTab(int nIndex) const
{
    CQKVTabManagerItem* pItem = GetItem(nIndex);
    return pItem ? (CQKVDockingPane*)pItem->GetData() : NULL;
}

void CQKVDockingPaneTabbedContainer::EndTabDrag()
{
    if (m_pTrackingPane == NULL)
        return;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, which calls
    // this method again, and that second call must return at once.
    m_pTrackingPane = NULL;
    m_arrTabRects.RemoveAll();
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

// A click in a tab group: a caption button is tracked and run (the menu button opens the pane menu), a
// press on the caption starts dragging the group, and a tab selects its pane and starts tracking it for
// reordering or tearing off, unless the owner vetoes the drag.
void CQKVDockingPaneTabbedContainer::OnLButtonDown(CPoint point)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return;
    if (CQKVDockingPaneCaptionButton* pButton = HitTestCaptionButton(point))
    {
        FocusSelectedPane();
        if (pButton->GetID() == QKV_IDS_DOCKINGPANE_MENU)
        {
            // The button looks pressed for as long as the owner handles the menu notification,
            // then is drawn released again.
            pButton->SetPressed(TRUE);
            pButton->Redraw();
            CRect rcButton = pButton->GetRect();
            // In a mirrored window client x runs from right to left, so the client rectangle's
            // right edge is the button's left edge on the screen. The conversion can also leave
            // left and right exchanged, which NormalizeRect puts in order.
            BOOL bRTL = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
            CPoint ptMenu(bRTL ? rcButton.right : rcButton.left, rcButton.bottom);
            ClientToScreen(&ptMenu);
            ClientToScreen(&rcButton);
            rcButton.NormalizeRect();
            QKV_DOCKINGPANE_CLICK click;
            click.pPane = m_pSelectedPane;
            click.pContainer = this;
            click.pt = ptMenu;
            click.rcExclude = rcButton;
            pManager->NotifyOwner(QKV_DPN_CONTEXT_MENU, (LPARAM)&click);
            pButton->SetPressed(FALSE);
            pButton->Redraw();
        }
        else if (pButton->Click(this, point) && m_pSelectedPane)
        {
            OnCaptionButtonClick(pButton);
        }
        return;
    }
    // The tab manager gets the click first; what it handles itself selects no tab and starts no
    // drag.
    if (IsTabsVisible() && PerformClick(this, point, TRUE))
        return;

    int nHit = HitTest(point);
    if (nHit == -2)
    {
        // A group in an auto-hide panel is not dragged by its caption.
        if (!IsHidden())
        {
            CPoint ptScreen(point);
            ClientToScreen(&ptScreen);
            OnCaptionLButtonDown(ptScreen);
        }
    }
    else if (nHit >= 0)
    {
        CQKVDockingPane* pPane = PaneAtTab(nHit);
        if (pPane == NULL)
            return;
        // A vetoed drag still selects the tab, but sets neither a tracked pane nor the capture.
        if (pManager->NotifyAction(qkvDockActionDragging, pPane))
        {
            SelectPane(pPane, TRUE, TRUE);
            PerformMouseMove(this, point);
        }
        else
        {
            // The tab places are recorded once, before the selection can shift the row, and serve
            // as fixed slots for reordering in OnMouseMove.
            m_arrTabRects.RemoveAll();
            for (int i = 0; i < GetItemCount(); i++)
                m_arrTabRects.Add(GetItem(i)->GetRect());
            m_pTrackingPane = pPane;
            SelectPane(pPane, TRUE, TRUE);
            PerformMouseMove(this, point);
            // With the capture, moves keep arriving after the pointer leaves the window, so
            // pulling the tab off the row is noticed.
            SetCapture();
        }
        Invalidate(FALSE);
    }
    else
    {
        FocusSelectedPane();
    }
}

void CQKVDockingPaneTabbedContainer::OnMouseMove(CPoint point)
{
    PerformMouseMove(this, point);
    if (m_pTrackingPane == NULL)
    {
        OnCaptionButtonsMouseMove(point);
        return;
    }
    // Compares the recorded slots with the panes now in them. Dragging A of A, B, C into slot 1
    // gives B, A, C; slot 1 then holds A itself, so further moves inside it swap nothing, even if
    // the tabs differ in width.
    for (int i = 0; i < m_arrTabRects.GetSize(); i++)
    {
        CQKVDockingPane* pOther = PaneAtTab(i);
        if (pOther && pOther != m_pTrackingPane && m_arrTabRects[i].PtInRect(point))
        {
            SwapPanes(m_pTrackingPane, pOther);
            // Brings the tab items into the new order now, as the next move looks panes up by tab
            // index.
            RecalcLayout(TRUE);
            return;
        }
    }
    if (CQKVTabManager::HitTest(point) == NULL)
    {
        CQKVDockingPaneManager* pManager = GetDockingPaneManager();
        // After a veto the tracking goes on, and the owner is asked again at the next move off the
        // row.
        if (pManager && !pManager->NotifyAction(qkvDockActionDetaching, m_pTrackingPane))
        {
            // Off the row: the docking context carries the pane on.
            EndTabDrag();
            CPoint ptScreen(point);
            ClientToScreen(&ptScreen);
            if (m_pSelectedPane)
                pManager->GetDockingContext()->Drag(m_pSelectedPane, ptScreen.x, ptScreen.y);
        }
    }
}

void CQKVDockingPaneTabbedContainer::OnLButtonDblClk(CPoint point)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    // The second press of a quick pair goes to the tab manager like a first one, so rapid clicks
    // there are not lost.
    if (pManager == NULL || (IsTabsVisible() && PerformClick(this, point, TRUE)) || HitTestCaptionButton(point))
        return;
    int nHit = HitTest(point);
    if (nHit == -2 && m_pSelectedPane)
    {
        DWORD dwOptions = m_pSelectedPane->GetOptions();
        // A different option blocks the double click in each state: no auto-hide for a hidden
        // group, no caption double click for one that is docked or floating.
        if (IsHidden() ? (dwOptions & qkvPaneNoAutoHide) != 0 : (dwOptions & qkvPaneNoCaptionDoubleClick) != 0)
            return;
        pManager->ToggleDocking(this);
    }
    else if (nHit >= 0)
    {
        CQKVDockingPane* pPane = PaneAtTab(nHit);
        if (pPane && !(pPane->GetOptions() & qkvPaneNoTabDoubleClick))
            pManager->ToggleDocking(pPane);
    }
}

void CQKVDockingPaneTabbedContainer::OnRButtonDown(CPoint point)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return;
    int nHit = HitTest(point);
    if (nHit >= 0)
        if (CQKVDockingPane* pPane = PaneAtTab(nHit))
        {
            // The pane under the pointer is selected first, so that the notification and the menu
            // concern the tab that was clicked. The second layout request asks for no delay.
            SelectPane(pPane, TRUE, TRUE);
            pManager->RecalcFrameLayout(this, FALSE);
        }
    FocusSelectedPane();
    pManager->UpdateFocus();
    // The owner gets the address as a CQKVDockingPaneBase. With several base classes it can differ
    // from this, and a void-like LPARAM would not convert it.
    pManager->NotifyOwner(QKV_DPN_RIGHT_CLICK, (LPARAM)static_cast<CQKVDockingPaneBase*>(this));
}

void CQKVDockingPaneTabbedContainer::OnRButtonUp(CPoint point)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return;
    int nHit = HitTest(point);
    // Off the tabs the menu is for the selected pane, which can be NULL in an empty group. No
    // rectangle is excluded, unlike for the menu button.
    CQKVDockingPane* pPane = nHit >= 0 ? PaneAtTab(nHit) : m_pSelectedPane;
    QKV_DOCKINGPANE_CLICK click;
    click.pPane = pPane;
    click.pContainer = this;
    CPoint ptScreen(point);
    ClientToScreen(&ptScreen);
    click.pt = ptScreen;
    ::SetRectEmpty(&click.rcExclude);
    pManager->NotifyOwner(QKV_DPN_CONTEXT_MENU, (LPARAM)&click);
}

// Asks the child windows first, then the caption buttons, then the tabs. A button without a tip
// text ends the search with -1.
INT_PTR CQKVDockingPaneTabbedContainer::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    INT_PTR nHit = CWnd::OnToolHitTest(point, pTI);
    if (nHit != -1)
        return nHit;
    if (CQKVDockingPaneCaptionButton* pButton = HitTestCaptionButton(point))
    {
        CString strTip = QKVGetResourceManager()->LoadString(pButton->GetID());
        if (strTip.IsEmpty())
            return -1;
        CQKVToolTipContext::InitToolInfo(pTI, m_hWnd, pButton->GetRect(), pButton->GetID(), strTip);
        return pButton->GetID();
    }
    return const_cast<CQKVDockingPaneTabbedContainer*>(this)->PerformToolHitTest(const_cast<CWnd*>((const CWnd*)this),
                                                                                 point, pTI);
}

// A tab group's messages: accessibility, buffered painting, clicks and double clicks on the caption and
// tabs, hot tracking, the cursor over the gripper, and the context menu. Its drop target is revoked when
// the window goes.
LRESULT CQKVDockingPaneTabbedContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager && pManager->GetToolTipContext())
        pManager->GetToolTipContext()->FilterToolTipMessage(this, message, wParam, lParam);

    // The object ID is a negative 32-bit value, so lParam is cut to LONG before the comparison; on
    // 64-bit systems its upper half may not match.
    if (message == WM_GETOBJECT && (LONG)lParam == OBJID_CLIENT)
    {
        LRESULT lResult = CallLresultFromObject(IID_IAccessible, wParam, (IUnknown*)&m_xAccessible);
        if (lResult != (LRESULT)E_FAIL)
            return lResult;
    }
    // Meaningful only for messages that carry a position. The parts are signed because a captured
    // pointer can lie left of or above the window.
    CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_NCPAINT:
        // Borderless: nothing to draw, and the default handler's window DC costs round trips to the server.
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(m_hWnd, &ps);
        CRect rc;
        GetClientRect(&rc);
        if (pManager && !rc.IsRectEmpty())
        {
            // Painted into a buffer and copied in one go, which goes with WM_ERASEBKGND erasing
            // nothing.
            CQKVBufferDC dc(hDC, rc);
            pManager->GetPaintManager()->DrawPane(&dc, this, rc);
        }
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
    {
        CRect rc;
        GetClientRect(&rc);
        if (pManager)
            pManager->GetPaintManager()->DrawPane(CDC::FromHandle((HDC)wParam), this, rc);
        return 0;
    }
    case WM_LBUTTONDOWN:
        OnLButtonDown(point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return 0;
    case WM_MOUSELEAVE:
        // A point outside the window takes the hot state off tabs and buttons.
        OnMouseMove(CPoint(-1, -1));
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        EndTabDrag();
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(point);
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(point);
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(point);
        return 0;
    case WM_SETCURSOR:
        if (pManager && pManager->IsShowMoveCursor())
        {
            // WM_SETCURSOR carries no position in lParam, so the pointer is asked for.
            CPoint pt;
            ::GetCursorPos(&pt);
            ScreenToClient(&pt);
            if (pManager->GetPaintManager()->GetCaptionGripperRect(this).PtInRect(pt))
            {
                ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
                return TRUE;
            }
        }
        break;
    case WM_HELPHITTEST:
    {
        // Help is for the pane of the tab under the point, else for the selected pane; 0 means no
        // help was found.
        int nHit = HitTest(point);
        CQKVDockingPane* pPane = nHit >= 0 ? PaneAtTab(nHit) : m_pSelectedPane;
        return pPane ? pPane->GetHelpID() + 0x20000 : 0;
    }
    case WM_DESTROY:
        // OLE registers a drop target by window, so it is revoked while the handle is still valid.
        m_pDropTarget->Revoke();
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The parent is the accessible object of this same window, within which the client object served
// here lies.
HRESULT CQKVDockingPaneTabbedContainer::GetAccessibleParent(IDispatch** ppdispParent)
{
    *ppdispParent = NULL;
    return m_hWnd ? CallAccessibleObjectFromWindow(m_hWnd, (DWORD)OBJID_WINDOW, IID_IDispatch, (void**)ppdispParent)
                  : E_FAIL;
}

// Child 1 is the content window of the selected pane and the panes follow from 2. Three panes make
// 4 children, with panes 0 to 2 as children 2 to 4.
HRESULT CQKVDockingPaneTabbedContainer::GetAccessibleChildCount(long* pcountChildren)
{
    *pcountChildren = (long)m_lstPanes.GetCount() + 1;
    return S_OK;
}

HRESULT CQKVDockingPaneTabbedContainer::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild)
{
    *ppdispChild = NULL;
    long nChild = GetChildIndex(&varChild);
    if (nChild == 1)
    {
        HWND hwndChild = m_pSelectedPane ? m_pSelectedPane->GetChild() : NULL;
        if (hwndChild == NULL)
            return S_FALSE;
        return CallAccessibleObjectFromWindow(hwndChild, (DWORD)OBJID_WINDOW, IID_IDispatch, (void**)ppdispChild);
    }
    CQKVDockingPane* pPane = nChild >= 2 ? GetPane(nChild - 2) : NULL;
    if (pPane == NULL)
        return E_INVALIDARG;
    // The caller releases the interface it receives, so it gets a reference of its own.
    pPane->m_xAccessible.AddRef();
    *ppdispChild = &pPane->m_xAccessible;
    return S_OK;
}

HRESULT CQKVDockingPaneTabbedContainer::GetAccessibleName(VARIANT varChild, BSTR* pszName)
{
    long nChild = GetChildIndex(&varChild);
    // Only the group itself is named here; panes are handed out as objects of their own by
    // GetAccessibleChild.
    if (nChild != 0 && nChild != -1)
        return E_INVALIDARG;
    *pszName = GetCaptionText().AllocSysString();
    return S_OK;
}

HRESULT CQKVDockingPaneTabbedContainer::GetAccessibleRole(VARIANT /*varChild*/, VARIANT* pvarRole)
{
    pvarRole->vt = VT_I4;
    pvarRole->lVal = ROLE_SYSTEM_PAGETABLIST;
    return S_OK;
}

HRESULT CQKVDockingPaneTabbedContainer::GetAccessibleState(VARIANT /*varChild*/, VARIANT* pvarState)
{
    pvarState->vt = VT_I4;
    pvarState->lVal = 0;
    return S_OK;
}

// Gives the whole window in screen coordinates, whichever child is asked for.
HRESULT CQKVDockingPaneTabbedContainer::AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth,
                                                           long* pcyHeight, VARIANT /*varChild*/)
{
    if (m_hWnd == NULL)
        return S_FALSE;
    CRect rc;
    CWnd::GetWindowRect(&rc);
    *pxLeft = rc.left;
    *pyTop = rc.top;
    *pcxWidth = rc.Width();
    *pcyHeight = rc.Height();
    return S_OK;
}

HRESULT CQKVDockingPaneTabbedContainer::AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    // Set first, so the caller finds a valid empty variant on the paths that return without a
    // result.
    pvarChild->vt = VT_EMPTY;
    if (m_hWnd == NULL)
        return S_FALSE;
    CPoint pt(xLeft, yTop);
    ScreenToClient(&pt);
    int nHit = HitTest(pt);
    // The caption stands for the group itself, a tab for its pane, and any other place for the
    // content window of the selected pane.
    if (nHit == -2)
    {
        pvarChild->vt = VT_I4;
        pvarChild->lVal = CHILDID_SELF;
        return S_OK;
    }
    if (CQKVDockingPane* pPane = nHit >= 0 ? PaneAtTab(nHit) : NULL)
    {
        pPane->m_xAccessible.AddRef();
        pvarChild->vt = VT_DISPATCH;
        pvarChild->pdispVal = &pPane->m_xAccessible;
        return S_OK;
    }
    HWND hwndChild = m_pSelectedPane ? m_pSelectedPane->GetChild() : NULL;
    if (hwndChild == NULL)
        return S_FALSE;
    pvarChild->vt = VT_DISPATCH;
    return CallAccessibleObjectFromWindow(hwndChild, (DWORD)OBJID_WINDOW, IID_IDispatch, (void**)&pvarChild->pdispVal);
}

DROPEFFECT CQKVDockingPaneTabbedContainer::CContainerDropTarget::OnDragOver(CWnd* /*pWnd*/,
                                                                            COleDataObject* /*pDataObject*/,
                                                                            DWORD /*dwKeyState*/, CPoint point)
{
    // Holding dragged data over a tab can bring its pane to the front, so that the drop can be
    // made in the pane's content. The tab row itself accepts no drop, hence the fixed
    // DROPEFFECT_NONE.
    CQKVTabPaintManager* pPaintManager = m_pContainer->GetPaintManager();
    if (pPaintManager && pPaintManager->m_bSelectOnDragOver)
        if (CQKVTabManagerItem* pItem = m_pContainer->CQKVTabManager::HitTest(point))
        {
            CQKVDockingPane* pPane = (CQKVDockingPane*)pItem->GetData();
            // Laid out at once and without moving the focus, as the drag is still going on. The
            // test before it keeps repeated calls over the same tab from doing the work again.
            if (pPane && pPane != m_pContainer->GetSelected())
                m_pContainer->SelectPane(pPane, FALSE, FALSE);
        }
    return DROPEFFECT_NONE;
}
