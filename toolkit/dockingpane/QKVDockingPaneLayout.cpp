/*
 * Builds, sizes, tidies, saves and restores the tree of nodes that makes up one manager's docking
 * layout. Two lists carry the shared state: m_lstStack holds the nodes that Free deletes, and
 * m_lstPanes holds records that tie panes to the containers they use. DestroyNode keeps both in
 * step when a single container goes. Saving turns node pointers into index numbers, and loading
 * creates the nodes again before it resolves those numbers through a map. A load frees the current
 * tree first, so after a failed one the layout has no top container or client area until another
 * load succeeds.
 */
#include "dockingpane/QKVDockingPaneLayout.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneAutoHidePanel.h"
#include "dockingpane/QKVDockingPaneAutoHideWnd.h"
#include "dockingpane/QKVDockingPaneSidePanel.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"
#include "dockingpane/QKVDockingPaneSplitterWnd.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>

// Index 3 gives "Pane-3". Save and Load both build their section names here, so a changed format
// would make layouts stored earlier unreadable.
CString QKVDockingPaneSectionName(int nIndex)
{
    CString str;
    str.Format(_T("Pane-%d"), nIndex);
    return str;
}

// Resolves a stored index to a node through the map that Load sets as context data. Index 0, or a
// missing key, means no node and succeeds with pNode NULL, so callers that need a node must test
// for it. Any other index has to be in the map: with five nodes loaded, 7 gives FALSE.
BOOL QKVDockingPaneReadReference(CQKVPropExchange* pPX, LPCTSTR pszKey, CQKVDockingPaneBase*& pNode)
{
    pNode = NULL;
    long nIndex = 0;
    QKVExchangeLong(pPX, pszKey, nIndex, 0);
    if (nIndex == 0)
        return TRUE;
    CQKVDockingPaneIndexMap* pMap = (CQKVDockingPaneIndexMap*)pPX->GetContextData();
    return pMap && pMap->Lookup((int)nIndex, pNode) && pNode != NULL;
}

// Writes the number Save has just given the node, or 0 for no node. Numbers exist only while Save
// runs; at any other time m_nIndex is 0 and the reference would read back as NULL.
BOOL QKVDockingPaneWriteReference(CQKVPropExchange* pPX, LPCTSTR pszKey, CQKVDockingPaneBase* pNode)
{
    long nIndex = pNode ? pNode->m_nIndex : 0;
    return QKVExchangeLong(pPX, pszKey, nIndex, 0);
}

CQKVDockingPaneLayout::CQKVDockingPaneLayout(CQKVDockingPaneManager* pManager)
    : m_pTopContainer(NULL), m_pClient(NULL), m_lstPanes(10), m_lstStack(10), m_bUserLayout(TRUE),
      m_pManager(pManager)
{
    // The slots must be NULL before any layout pass, since OnSizeParent and Free take any other
    // value for a live window.
    for (CQKVDockingPaneAutoHidePanel*& pPanel : m_wndPanels)
        pPanel = NULL;
    for (CQKVDockingPaneSplitterWnd*& pMargin : m_wndMargins)
        pMargin = NULL;
    // The client area is made before the splitter because Init takes it as the first child. If
    // either creation fails the tree stays incomplete and IsValid returns FALSE.
    m_pClient = pManager->OnCreatePane(qkvPaneTypeClientContainer, this);
    m_pTopContainer = CQKVDockingPaneSplitterContainer::FromNode(pManager->OnCreatePane(qkvPaneTypeSplitterContainer, this));
    if (m_pTopContainer && m_pClient)
        m_pTopContainer->Init(m_pClient, TRUE, pManager->GetSite());
}

CQKVDockingPaneLayout::~CQKVDockingPaneLayout() { Free(); }

void CQKVDockingPaneLayout::Free()
{
    // A slid-out group goes back to the frame while it still exists (groups are released before panels).
    for (CQKVDockingPaneAutoHidePanel* pPanel : m_wndPanels)
        if (pPanel && pPanel->GetShownWindow())
            pPanel->GetShownWindow()->CloseNow();
    // Cleared before the nodes are deleted, so that nothing running during the deletion can reach
    // a dead node through these members.
    m_pTopContainer = NULL;
    m_pClient = NULL;
    // Each node leaves the list before it is deleted, and the loop asks the list again every time,
    // so no saved position can go stale if a deletion changes the list.
    while (!m_lstStack.IsEmpty())
        m_lstStack.RemoveTail()->DeletePane();
    m_lstPanes.RemoveAll();
    // Only the slots are reset here. The margin windows, in contrast, belong to this object and
    // are deleted by DestroyMargins.
    for (CQKVDockingPaneAutoHidePanel*& pPanel : m_wndPanels)
        pPanel = NULL;
    DestroyMargins();
}

void CQKVDockingPaneLayout::DestroyMargins()
{
    for (CQKVDockingPaneSplitterWnd*& pMargin : m_wndMargins)
    {
        delete pMargin;
        // A NULL slot makes the next applied layout pass create the window again if a margin is
        // wanted.
        pMargin = NULL;
    }
}

BOOL CQKVDockingPaneLayout::IsValid() const
{
    return m_pTopContainer && m_pClient && m_pClient->GetType() == qkvPaneTypeClientContainer && m_pManager;
}

CQKVDockingPaneBase* CQKVDockingPaneLayout::GetTopContainerNode() const { return m_pTopContainer; }

// The result points into the list itself, so it holds only as long as that record stays in
// m_lstPanes. A pane without a record gives NULL.
QKV_DOCKINGPANE_INFO* CQKVDockingPaneLayout::FindPaneInfo(CQKVDockingPane* pPane)
{
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        QKV_DOCKINGPANE_INFO& info = m_lstPanes.GetNext(pos);
        if (info.pPane == pPane)
            return &info;
    }
    return NULL;
}

// Lays out the site: the auto-hide panels take their strips first, then the client margins, the client
// area and the docked tree share what is left, and the side panels are placed within the client area.
void CQKVDockingPaneLayout::OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout)
{
    // MFC passes a NULL hDWP when it only measures, and no window may be moved then. A call
    // without lpLayout counts as a real layout.
    BOOL bApply = lpLayout == NULL || lpLayout->hDWP != NULL;
    for (CQKVDockingPaneAutoHidePanel* pPanel : m_wndPanels)
        if (pPanel)
            pPanel->OnLayout(pParent, rect, bApply);

    int nMargin = m_pManager->GetClientMargin();
    if (bApply)
    {
        if (nMargin == 0)
        {
            DestroyMargins();
        }
        else
        {
            // Left and right over the whole height, top and bottom between them.
            CRect arMargins[4] = {CRect(rect.left, rect.top, rect.left + nMargin, rect.bottom),
                                  CRect(rect.right - nMargin, rect.top, rect.right, rect.bottom),
                                  CRect(rect.left + nMargin, rect.top, rect.right - nMargin, rect.top + nMargin),
                                  CRect(rect.left + nMargin, rect.bottom - nMargin, rect.right - nMargin, rect.bottom)};
            // With rect (0,0,800,600) and a margin of 4, the strips are left (0,0,4,600), right
            // (796,0,800,600), top (4,0,796,4) and bottom (4,596,796,600), so the corners belong
            // to the upright strips and nothing overlaps. Indexes 2 and 3 are the top and bottom
            // ones, hence the i >= 2 passed to Create.
            for (int i = 0; i < 4; i++)
            {
                if (m_wndMargins[i] == NULL)
                {
                    m_wndMargins[i] = new CQKVDockingPaneSplitterWnd();
                    if (!m_wndMargins[i]->Create(m_pManager, i >= 2))
                    {
                        // A window that could not be created leaves its slot NULL, so the other
                        // margins are still placed and the next applied pass tries this one again.
                        delete m_wndMargins[i];
                        m_wndMargins[i] = NULL;
                        continue;
                    }
                }
                m_wndMargins[i]->SetWindowPos(NULL, arMargins[i].left, arMargins[i].top, arMargins[i].Width(),
                                              arMargins[i].Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    // Done on measuring passes too, so that they work with the same area as the real one. In the
    // example above this leaves (4,4,796,596).
    rect.DeflateRect(nMargin, nMargin);

    if (m_pClient)
        m_pClient->OnSizeParent(pParent, rect, lpLayout);
    if (m_pTopContainer)
        m_pTopContainer->OnSizeParent(pParent, rect, lpLayout);
    // Has to come last, because the client rectangle is current only after the client area and the
    // tree have been laid out.
    if (bApply && m_pClient)
        CQKVDockingPaneSidePanel::LayoutSidePanels(m_pManager, pParent, m_pClient->GetPaneWindowRect());
}

// Climbs from the pane until an ancestor settles the side. Returns 0 to 3 for a side, 4 inside a
// floating frame and -1 when no side applies, so the result must be checked before it is used as
// an array index.
int CQKVDockingPaneLayout::GetPaneDirection(const CQKVDockingPaneBase* pPane) const
{
    const CQKVDockingPaneBase* pNode = pPane;
    while (pNode)
    {
        if (pNode->GetType() == qkvPaneTypeMiniWnd)
            return 4;
        CQKVDockingPaneBase* pParent = pNode->GetContainer();
        // The client area itself, and a node whose chain ends without meeting a deciding
        // container, have no side.
        if (pParent == NULL || pNode == m_pClient)
            return -1;
        if (CQKVDockingPaneAutoHidePanel* pPanel = CQKVDockingPaneAutoHidePanel::FromNode(pParent))
            return pPanel->GetDirection();
        if (CQKVDockingPaneSidePanel* pSide = CQKVDockingPaneSidePanel::FromNode(pParent))
            return pSide->GetDirection();
        if (pParent->GetType() == qkvPaneTypeSplitterContainer && m_pClient)
        {
            // Only a splitter that also contains the client area can tell the side. Others are
            // climbed past, since the order within them says nothing about where the client lies.
            POSITION posClient = pParent->ContainsPane(m_pClient);
            if (posClient)
            {
                CQKVDockingPaneSplitterContainer* pSplitter = CQKVDockingPaneSplitterContainer::FromNode(pParent);
                BOOL bBefore = FALSE;
                POSITION pos = pSplitter->GetHeadPosition();
                // Looks at the children ahead of the client only; a node not met there lies after
                // it. In a horizontal splitter holding A, client, B this gives 0 for A and 1 for
                // B, and in a vertical one 2 and 3.
                while (pos && pos != posClient)
                    if (pSplitter->GetNext(pos) == pNode)
                        bBefore = TRUE;
                return pSplitter->IsHoriz() ? (bBefore ? 0 : 1) : (bBefore ? 2 : 3);
            }
        }
        pNode = pParent;
    }
    return -1;
}

// Moves the docking panes in pList into pContainer. Entries that are not panes, or that have any
// of the dwIgnoredOptions bits set, stay where they are. The list should be the caller's own copy,
// as HidePane's is, because removing panes from a container while walking its own child list would
// upset the walk.
void CQKVDockingPaneLayout::MovePanesTo(CQKVDockingPaneTabbedContainer* pContainer, CQKVDockingPaneBaseList* pList,
                                        DWORD dwIgnoredOptions)
{
    POSITION pos = pList->GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = CQKVDockingPane::FromNode(pList->GetNext(pos));
        if (pPane == NULL || (pPane->GetOptions() & dwIgnoredOptions))
            continue;
        // The pane leaves its old container first, so that two containers never list it at once.
        if (pPane->GetContainer())
            pPane->GetContainer()->RemovePane(pPane);
        pContainer->AttachPane(pPane, FALSE);
    }
}

// Takes the node out of the stack and the records, then deletes it. It does not detach the node
// from its parent container; the caller must do that beforehand, as DestroyEmptyContainers does.
void CQKVDockingPaneLayout::DestroyNode(CQKVDockingPaneBase* pNode)
{
    POSITION pos = m_lstStack.Find(pNode);
    if (pos)
        m_lstStack.RemoveAt(pos);
    // Any record still naming the node forgets it.
    POSITION posInfo = m_lstPanes.GetHeadPosition();
    // A holder left behind would be a dangling pointer, which DestroyEmptyContainers would count
    // as in use and HidePane would compare with live groups.
    while (posInfo)
    {
        QKV_DOCKINGPANE_INFO& info = m_lstPanes.GetNext(posInfo);
        if (info.pDockingHolder == pNode)
            info.pDockingHolder = NULL;
        if (info.pFloatingHolder == pNode)
            info.pFloatingHolder = NULL;
        if (info.pLastHolder == pNode)
            info.pLastHolder = NULL;
    }
    pNode->DeletePane();
}

// Removes containers that hold nothing any pane still uses, repeating until none is left, and folds a
// splitter with a single child into its parent. A floating frame that lost all its groups goes too, as
// no load would take it.
void CQKVDockingPaneLayout::DestroyEmptyContainers()
{
    BOOL bRemoved = TRUE;
    while (bRemoved)
    {
        bRemoved = FALSE;
        // Rebuilt on every pass, because each removal can clear holders in the records.
        CQKVDockingPaneBaseList lstUsed;
        POSITION pos = m_lstPanes.GetHeadPosition();
        while (pos)
        {
            QKV_DOCKINGPANE_INFO& info = m_lstPanes.GetNext(pos);
            // NULL entries do no harm, as only real nodes are looked up. pLastHolder is left out
            // on purpose of the test: a group named by nothing else may go, and DestroyNode then
            // clears that field.
            lstUsed.AddTail(info.pFloatingHolder);
            lstUsed.AddTail(info.pDockingHolder);
            lstUsed.AddTail(info.pPane->GetContainer());
        }

        pos = m_lstStack.GetHeadPosition();
        while (pos)
        {
            CQKVDockingPaneBase* pNode = m_lstStack.GetNext(pos);
            CQKVDockingPaneBase* pParent = pNode->GetContainer();
            BOOL bDestroy = FALSE;
            if (pNode->GetType() == qkvPaneTypeTabbedContainer)
            {
                // A tab group without panes survives as long as a record names it as docking or
                // floating holder, which keeps the place a hidden or floating pane can return to.
                bDestroy = lstUsed.Find(pNode) == NULL;
            }
            else if (pNode->GetType() == qkvPaneTypeSidePanel)
            {
                bDestroy = CQKVDockingPaneSidePanel::FromNode(pNode)->GetCount() == 0;
            }
            else if (pNode->GetType() == qkvPaneTypeMiniWnd)
            {
                // A frame whose groups all left it would be saved without a top container, which no load takes.
                CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(pNode);
                bDestroy = pFrame->GetTopContainer() == NULL;
                // The window is closed while its node object still exists, since DestroyNode below
                // deletes the object.
                if (bDestroy && pFrame->GetSafeHwnd())
                    pFrame->DestroyWindow();
            }
            else if (pNode->GetType() == qkvPaneTypeSplitterContainer && pNode != m_pTopContainer)
            {
                // The root splitter never gets here, so the layout keeps its top container even
                // with nothing docked. Folding also needs the outer splitter to have just this one
                // child: outer [S] with S [G] becomes outer [G], while outer [S, X] is left alone.
                CQKVDockingPaneSplitterContainer* pSplitter = CQKVDockingPaneSplitterContainer::FromNode(pNode);
                CQKVDockingPaneSplitterContainer* pOuter =
                    pParent ? CQKVDockingPaneSplitterContainer::FromNode(pParent) : NULL;
                if (pSplitter->GetCount() == 0)
                {
                    bDestroy = TRUE;
                }
                else if (pSplitter->GetCount() == 1 && pOuter && pOuter->GetCount() == 1)
                {
                    // The only child takes this splitter's place in the outer one.
                    CQKVDockingPaneBase* pChild = pSplitter->GetFirstChild();
                    pOuter->ReplaceChild(pNode, pChild);
                    pChild->OnParentContainerChanged(pOuter);
                    pNode->SetParentContainer(NULL);
                    // The outer splitter now lists the child in place of this node, so the
                    // RemovePane call below must be skipped.
                    pParent = NULL;
                    bDestroy = TRUE;
                }
            }
            if (!bDestroy)
                continue;
            if (pParent)
                pParent->RemovePane(pNode);
            DestroyNode(pNode);
            bRemoved = TRUE;
            // The walk starts afresh because the stack has changed and the parent may now be
            // empty. For an inner splitter whose only group is unused, one pass removes the group,
            // a later one the splitter, and a last pass that removes nothing ends the loop.
            break;
        }
    }
}

CQKVDockingPaneAutoHidePanel* CQKVDockingPaneLayout::GetAutoHidePanel(int direction) const
{
    // Accepts any result of GetPaneDirection; 4 and -1 simply give NULL.
    return direction >= 0 && direction < 4 ? m_wndPanels[direction] : NULL;
}

// Only stores the pointer. A panel already in the slot is not released, and a direction outside 0
// to 3 is ignored.
void CQKVDockingPaneLayout::SetAutoHidePanel(int direction, CQKVDockingPaneAutoHidePanel* pPanel)
{
    if (direction >= 0 && direction < 4)
        m_wndPanels[direction] = pPanel;
}

// Clears the slot without deleting the panel, so that later layout passes and Free no longer reach
// it.
void CQKVDockingPaneLayout::ForgetAutoHidePanel(CQKVDockingPaneAutoHidePanel* pPanel)
{
    for (CQKVDockingPaneAutoHidePanel*& p : m_wndPanels)
        if (p == pPanel)
            p = NULL;
}

// Hides a node in the auto-hide panel on its side, making the panel when needed. Panes from the same
// docked group join the group hidden from it before, so they come back together.
void CQKVDockingPaneLayout::HidePane(CQKVDockingPaneBase* pNode)
{
    // Asked before anything moves, since the answer depends on where the node sits now. Floating
    // nodes (4) and nodes without a side (-1) go to panel 0.
    int direction = GetPaneDirection(pNode);
    if (direction < 0 || direction > 3)
        direction = 0;
    CQKVDockingPaneAutoHidePanel* pPanel = m_wndPanels[direction];
    if (pPanel == NULL)
    {
        pPanel = CQKVDockingPaneAutoHidePanel::FromNode(m_pManager->OnCreatePane(qkvPaneTypeAutoHidePanel, this));
        if (pPanel == NULL)
            return;
        pPanel->SetDirection(direction);
        pPanel->SetDockingSite(m_pManager->GetSite());
        // Stored at once, so that the next node hidden on this side shares the panel.
        m_wndPanels[direction] = pPanel;
    }

    CQKVDockingPaneBaseList lstPanes;
    pNode->FindPane(qkvPaneTypeDockingPane, &lstPanes);
    if (lstPanes.IsEmpty())
        return;
    // Panes from the same docked group join the group hidden from it before.
    QKV_DOCKINGPANE_INFO* pInfo = FindPaneInfo(CQKVDockingPane::FromNode(lstPanes.GetHead()));
    // The first pane stands for its whole group on both sides of the comparison. If A and B share
    // docking holder G and A is already hidden in group H, hiding B finds A at the head of H with
    // the same holder G, and B joins H instead of starting a second group.
    if (pInfo && pInfo->pDockingHolder)
    {
        POSITION pos = pPanel->GetHeadPosition();
        while (pos)
        {
            CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(pPanel->GetNext(pos));
            CQKVDockingPane* pFirst = pGroup ? pGroup->GetPane(0) : NULL;
            QKV_DOCKINGPANE_INFO* pFirstInfo = pFirst ? FindPaneInfo(pFirst) : NULL;
            if (pFirstInfo && pFirstInfo->pDockingHolder == pInfo->pDockingHolder)
            {
                MovePanesTo(pGroup, &lstPanes, qkvPaneNoAutoHide);
                return;
            }
        }
    }

    CQKVDockingPaneBase* pGroup = NULL;
    if (CQKVDockingPane* pPane = CQKVDockingPane::FromNode(pNode))
    {
        // A single pane needs a tab group of its own, because the panel holds groups and not bare
        // panes.
        CQKVDockingPaneTabbedContainer* pNew =
            CQKVDockingPaneTabbedContainer::FromNode(m_pManager->OnCreatePane(qkvPaneTypeTabbedContainer, this));
        if (pNew == NULL)
            return;
        // The group takes over the pane's docking size while the pane is still in its old
        // container.
        pNew->SetDockingSize(pPane->GetDockingSize());
        if (pPane->GetContainer())
            pPane->GetContainer()->RemovePane(pPane);
        pNew->AttachPane(pPane, FALSE);
        pGroup = pNew;
    }
    else
    {
        // A whole container is cloned with the same option filter as above. When the clone is NULL
        // nothing is added to the panel.
        pGroup = pNode->Clone(this, NULL, qkvPaneNoAutoHide);
    }
    if (pGroup)
        pPanel->AddPane(pGroup);
}

// The position in the stack matters: Free deletes from the tail, so a node moved here goes first,
// and Save numbers it after the other containers. A node that is not in the stack is left alone.
void CQKVDockingPaneLayout::MoveNodeToEnd(CQKVDockingPaneBase* pNode)
{
    POSITION pos = m_lstStack.Find(pNode);
    if (pos)
    {
        m_lstStack.RemoveAt(pos);
        m_lstStack.AddTail(pNode);
    }
}

BOOL CQKVDockingPaneLayout::DoPropExchange(CQKVPropExchange* pPX)
{
    return pPX->IsLoading() ? Load(pPX) : Save(pPX);
}

void CQKVDockingPaneLayout::Serialize(CArchive& ar)
{
    CQKVPropExchangeArchive px(ar);
    // Serialize has no return value, so a refused layout is reported to the caller as an archive
    // exception.
    if (!DoPropExchange(&px) && ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::genericException);
}

// Saves the layout: empty containers are removed first, then the panes in pane order and every other node,
// each numbered so that references between them can be written, and the client area and top container.
BOOL CQKVDockingPaneLayout::Save(CQKVPropExchange* pPX)
{
    // Clears what an earlier save left, so that a smaller layout does not keep the old one's
    // surplus pane sections.
    pPX->EmptySection();
    DestroyEmptyContainers();

    BOOL bResult = TRUE;
    CQKVPropExchangeSection secSummary(pPX->GetSection(_T("Summary")));
    // Counts all nodes, not just panes, and only after the clean-up, because Load uses it as the
    // highest index to read. It matches the sections written below only if the panes in the stack
    // and the records in m_lstPanes correspond one to one.
    long nPanes = (long)m_lstStack.GetCount();
    // Comparing with FALSE brings each result to 0 or 1 before the bitwise AND; two successes
    // returned as 1 and 2 would otherwise combine to 0. A failure is remembered while the
    // remaining data is still written.
    bResult &= QKVExchangeLong(secSummary, _T("Panes"), nPanes, 0) != FALSE;
    pPX->ExchangeSchemaAssumeCurrent();

    // Panes first, in pane order, then every other node in list order.
    CQKVDockingPaneBaseList lstOrder;
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
        lstOrder.AddTail(m_lstPanes.GetNext(pos).pPane);
    pos = m_lstStack.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pNode = m_lstStack.GetNext(pos);
        if (pNode->GetType() != qkvPaneTypeDockingPane)
            lstOrder.AddTail(pNode);
    }

    // Numbers start at 1 because 0 stands for no node. Two panes, a tab group, a splitter and the
    // client area get 1 and 2 for the panes and 3 to 5 for the rest.
    int nIndex = 1;
    pos = lstOrder.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pNode = lstOrder.GetNext(pos);
        pNode->m_nIndex = nIndex;
        CQKVPropExchangeSection sec(pPX->GetSection(QKVDockingPaneSectionName(nIndex)));
        long nType = pNode->GetType();
        bResult &= QKVExchangeLong(sec, _T("Type"), nType, -1) != FALSE;
        nIndex++;
    }
    // A second loop, since a node may refer to one that comes later in the order; all numbers must
    // be set before the first reference is written.
    pos = lstOrder.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pNode = lstOrder.GetNext(pos);
        CQKVPropExchangeSection sec(pPX->GetSection(QKVDockingPaneSectionName(pNode->m_nIndex)));
        bResult &= pNode->DoPropExchange(sec) != FALSE;
    }

    bResult &= QKVDockingPaneWriteReference(secSummary, _T("TopContainer"), m_pTopContainer) != FALSE;
    bResult &= QKVDockingPaneWriteReference(secSummary, _T("Client"), m_pClient) != FALSE;

    pos = m_lstStack.GetHeadPosition();
    while (pos)
        m_lstStack.GetNext(pos)->m_nIndex = 0;
    return bResult;
}

// Loads a layout: every node by its index, then checks the tree (one root splitter, one client area, panes
// only in tab groups). Anything that does not hold refuses the whole layout.
BOOL CQKVDockingPaneLayout::Load(CQKVPropExchange* pPX)
{
    // Tested before Free, so a source that cannot be read leaves the present layout as it was.
    if (!pPX->OnBeforeExchange())
        return FALSE;
    Free();

    CQKVPropExchangeSection secSummary(pPX->GetSection(_T("Summary")));
    long nPanes = 0;
    QKVExchangeLong(secSummary, _T("Panes"), nPanes, 0);
    // The smallest layout is a root splitter with the client area in it, which makes two nodes.
    if (nPanes < 2)
        return FALSE;
    pPX->ExchangeSchemaAssumeCurrent();

    CQKVDockingPaneIndexMap map;
    // Creates all nodes before any of them reads its data, so that references work in both
    // directions. A section without a type yields -1, and a type for which no node is made ends
    // the load.
    for (long i = 1; i <= nPanes; i++)
    {
        CQKVPropExchangeSection sec(pPX->GetSection(QKVDockingPaneSectionName(i)));
        long nType = -1;
        QKVExchangeLong(sec, _T("Type"), nType, -1);
        CQKVDockingPaneBase* pNode = m_pManager->OnCreatePane((int)nType, this);
        if (pNode == NULL)
            return FALSE;
        pNode->m_nIndex = (int)i;
        map.SetAt((int)i, pNode);
    }

    pPX->SetContextData(&map);
    BOOL bResult = TRUE;
    POSITION pos = m_lstStack.GetHeadPosition();
    // Walks the stack rather than the map, so it relies on created nodes having been added there.
    // The index set above leads each one back to its section.
    while (pos && bResult)
    {
        CQKVDockingPaneBase* pNode = m_lstStack.GetNext(pos);
        CQKVPropExchangeSection sec(pPX->GetSection(QKVDockingPaneSectionName(pNode->m_nIndex)));
        bResult = pNode->DoPropExchange(sec);
    }

    CQKVDockingPaneBase* pTop = NULL;
    CQKVDockingPaneBase* pClient = NULL;
    if (bResult)
    {
        // This section was opened before the map was set on pPX, so it is given the map itself.
        secSummary->SetContextData(&map);
        bResult = QKVDockingPaneReadReference(secSummary, _T("TopContainer"), pTop) &&
                  QKVDockingPaneReadReference(secSummary, _T("Client"), pClient);
    }
    // The map is a local variable, so the pointer to it must be gone before any return below.
    pPX->SetContextData(NULL);

    // Reset after a failed read as well; the indexes have no meaning outside this exchange.
    pos = m_lstStack.GetHeadPosition();
    while (pos)
        m_lstStack.GetNext(pos)->m_nIndex = 0;
    if (!bResult)
        return FALSE;

    // The docked tree hangs below a root splitter and holds the one client area.
    if (pTop == NULL || pTop->GetType() != qkvPaneTypeSplitterContainer || pTop->GetContainer() != NULL)
        return FALSE;
    if (pClient == NULL || pClient->GetType() != qkvPaneTypeClientContainer || !pTop->ContainsPane(pClient))
        return FALSE;
    pos = m_lstStack.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pNode = m_lstStack.GetNext(pos);
        if (pNode->GetType() == qkvPaneTypeClientContainer && pNode != pClient)
            return FALSE;
    }
    // Assigned only once every check has passed. After a refusal both members stay NULL, IsValid
    // returns FALSE, and the nodes already created wait in the stack for the next Free.
    m_pTopContainer = CQKVDockingPaneSplitterContainer::FromNode(pTop);
    m_pClient = pClient;
    return TRUE;
}
