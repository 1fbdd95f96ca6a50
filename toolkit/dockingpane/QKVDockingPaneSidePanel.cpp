/*
 * Runs the panels that sit along the four edges of the docking site, each a child window around
 * one tab group whose caption the panel shows itself. Panel position and size come from
 * LayoutSidePanels, which sorts the layout's panels by edge, resolves overlaps in ArrangeEdge and
 * has Place move each window and then its group. Collapsing is a small state machine on
 * m_bCollapsed, m_bExpanded and m_bSlideIn, driven by two timers and by the mouse messages in
 * WindowProc. The rectangle in m_rcWindow keeps the full size while the window itself is rolled
 * in, so it must not be overwritten with the strip's size. Order in the node list matters
 * throughout: a panel moved to the end of it keeps its place against its neighbours.
 */
#include "dockingpane/QKVDockingPaneSidePanel.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneAutoHideWnd.h"
#include "dockingpane/QKVDockingPaneContext.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"

#include <algorithm>
#include <vector>


namespace
{
enum
{
    // kTimerCollapse runs every 100 ms while a collapsed panel is rolled out; kTimerRoll paces the
    // roll-in that follows. OnCollapseTick starts the second and stops the first.
    kTimerCollapse = 1,
    kTimerRoll = 3,
};
// Starting values of m_nDeactivationCount, which OnCollapseTick hands to IsIdleCollapseTick on
// each 100 ms tick. Rolling out sets the larger one, so the panel gets more time after Expand than
// after being pinned to collapse.
const int kCollapseTicks = 6;
const int kExpandTicks = 8;
// Width in pixels of the band inside the window edge that HitTestBorder treats as border.
const int kBorder = 3;
// How far from a corner, along the band, a press still counts as that corner and sizes both
// directions.
const int kCorner = 11;

BOOL IsHorizontalEdge(int direction) { return direction == qkvDockTopOf || direction == qkvDockBottomOf; }

// One panel of an edge while the edge is arranged.
struct ARRANGE
{
    // Offset along the edge from the start of the area, not a window coordinate; Place adds the
    // area's left or top.
    int nPosition;
    int nLength;
    // Thickness away from the edge, before Place reduces it to the strip of a collapsed panel.
    int nCross;
    // Place in the node list, which is the priority: a higher index pushes a lower one aside.
    int nIndex;
    CQKVDockingPaneSidePanel* pPanel;
};

// Sorts by place along the edge and writes each panel's new slot back into it, so ArrangeEdge can
// get from the list order to the sorted order. The sort is stable, so panels at equal positions do
// not swap between passes.
void SortByPosition(std::vector<ARRANGE>& arr)
{
    std::stable_sort(arr.begin(), arr.end(),
                     [](const ARRANGE& a, const ARRANGE& b) { return a.nPosition < b.nPosition; });
    for (size_t i = 0; i < arr.size(); i++)
        arr[i].pPanel->m_nSortedIndex = (int)i;
}

// Arranges the side panels along one edge of the site: each keeps its place where it can, those listed
// before it move aside where they overlap, all are moved back inside the edge, and if still too long
// together each shrinks by its share.
void ArrangeEdge(std::vector<CQKVDockingPaneSidePanel*>& lst, int direction, const CRect& rcArea)
{
    BOOL bHorz = IsHorizontalEdge(direction);
    std::vector<ARRANGE> arr;
    for (size_t i = 0; i < lst.size(); i++)
    {
        CQKVDockingPaneSidePanel* pPanel = lst[i];
        MINMAXINFO mmi;
        pPanel->GetMinMaxInfo(&mmi);
        CRect rc = pPanel->GetPanelRect();
        // The maximum is applied first and the minimum last, so the minimum wins if they conflict:
        // width 50 with minimum 80 and maximum 60 gives 80.
        int cx = std::max((int)mmi.ptMinTrackSize.x, std::min((int)rc.Width(), (int)mmi.ptMaxTrackSize.x));
        int cy = std::max((int)mmi.ptMinTrackSize.y, std::min((int)rc.Height(), (int)mmi.ptMaxTrackSize.y));
        ARRANGE a;
        a.nPosition = bHorz ? rc.left : rc.top;
        a.nLength = bHorz ? cx : cy;
        // The thickness is also cut to the area, so in a small site it can fall below the panel's
        // minimum.
        a.nCross = bHorz ? std::min(cy, (int)rcArea.Height()) : std::min(cx, (int)rcArea.Width());
        a.nIndex = (int)i;
        a.pPanel = pPanel;
        arr.push_back(a);
    }
    SortByPosition(arr);

    // A panel keeps its place; those listed before it that overlap it move aside.
    for (size_t i = 1; i < lst.size(); i++)
    {
        // The panels take their turn in list order, so the last listed has the final say. Example:
        // A at 0 and B at 60, both 100 long, B listed later. B's turn moves A to -40; the passes
        // below then bring A to 0 and B to 100.
        int k = lst[i]->m_nSortedIndex;
        int nStart = arr[k].nPosition, nEnd = arr[k].nPosition + arr[k].nLength;
        for (int j = k - 1; j >= 0 && arr[j].nPosition + arr[j].nLength > nStart; j--)
        {
            // A panel listed later is left alone here; it claims its own place when its turn
            // comes.
            if (arr[j].nIndex > (int)i)
                continue;
            arr[j].nPosition = nStart - arr[j].nLength;
            nStart = arr[j].nPosition;
        }
        for (size_t j = k + 1; j < arr.size() && arr[j].nPosition < nEnd; j++)
        {
            if (arr[j].nIndex > (int)i)
                continue;
            arr[j].nPosition = nEnd;
            nEnd = arr[j].nPosition + arr[j].nLength;
        }
        // Moves can change the order along the edge, and the next turn looks its panel up through
        // m_nSortedIndex, so both are renewed here.
        SortByPosition(arr);
    }

    // Back inside the edge: from the far end, then from the start.
    int L = bHorz ? rcArea.Width() : rcArea.Height();
    int n = (int)arr.size();
    // Stops at the first panel that already fits, since those before it were not disturbed. Panels
    // may end up at negative offsets, which the next pass corrects.
    for (int j = n - 1, nLimit = L; j >= 0 && arr[j].nPosition + arr[j].nLength > nLimit; j--)
    {
        arr[j].nPosition = nLimit - arr[j].nLength;
        nLimit = arr[j].nPosition;
    }
    // Pushes on from 0 only as far as panels collide. If the last one now ends beyond the edge,
    // the push ran through all of them, so they lie end to end from 0.
    for (int j = 0, nLimit = 0; j < n && arr[j].nPosition < nLimit; j++)
    {
        arr[j].nPosition = nLimit;
        nLimit = arr[j].nPosition + arr[j].nLength;
    }
    // Still too long together: each shrinks by its share of the excess.
    int E = n ? arr[n - 1].nPosition + arr[n - 1].nLength - L : 0;
    if (E > 0)
    {
        // Because the panels then lie end to end from 0, the end of the last one is also the sum
        // of all lengths.
        int S = arr[n - 1].nPosition + arr[n - 1].nLength;
        int nPos = 0;
        for (int j = 0; j < n; j++)
        {
            int nLength = arr[j].nLength;
            // Share of what is left of the excess, over what is left of the length, so rounding
            // never leaves a gap. Lengths 100 and 200 on an edge of 250: the first loses 50 * 100
            // / 300 = 16, the second 34 * 200 / 200 = 34, giving 84 and 166. The result may be
            // shorter than a panel's minimum.
            int nLose = S > 0 ? (int)((long long)E * nLength / S) : E / n;
            arr[j].nPosition = nPos;
            arr[j].nLength = nLength - nLose;
            nPos += arr[j].nLength;
            S -= nLength;
            E -= nLose;
        }
    }
    // Windows move only now, when all places are final.
    for (const ARRANGE& a : arr)
        a.pPanel->Place(rcArea, a.nPosition, a.nLength, a.nCross);
}
}

// Starts expanded and without a window; the window comes from InitPanel, or on demand from Place,
// CreateContainer or AddTabbedContainer.
CQKVDockingPaneSidePanel::CQKVDockingPaneSidePanel(CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneSidePanelNode(qkvPaneTypeSidePanel, pLayout), m_nSortedIndex(0), m_direction(0),
      m_nSteps(CQKVDockingPaneMiniWnd::GetAnimationSteps()), m_nStepsCount(0), m_nDeactivationCount(0),
      m_bCollapsed(FALSE), m_bExpanded(FALSE), m_bSlideIn(FALSE), m_bActive(FALSE), m_bInLayout(FALSE)
{
    m_pCaptionButtons = new CQKVDockingPaneCaptionButtons();
    m_pCaptionButtons->Add(new CQKVDockingPaneCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE, this));
    m_pCaptionButtons->Add(new CQKVDockingPaneCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE, this));
}

CQKVDockingPaneSidePanel::~CQKVDockingPaneSidePanel()
{
    if (m_hWnd)
        DestroyWindow();
}

// Gives up a reference instead of deleting, so a caller that took its own with InternalAddRef can
// finish its work first.
void CQKVDockingPaneSidePanel::DeletePane() { InternalRelease(); }

// A panel is treated as holding a single tab group, its first child. NULL for an empty panel,
// which callers have to check.
CQKVDockingPaneTabbedContainer* CQKVDockingPaneSidePanel::GetTabbedContainer() const
{
    CQKVDockingPaneBase* pChild = GetFirstChild();
    return pChild ? CQKVDockingPaneTabbedContainer::FromNode(pChild) : NULL;
}

CString CQKVDockingPaneSidePanel::GetCaptionText() const
{
    CQKVDockingPaneTabbedContainer* pContainer = GetTabbedContainer();
    return pContainer ? pContainer->GetCaptionText() : CString();
}

// Makes a side panel at the given edge holding every pane found under pNode: its window, then one tab
// group into which the panes move from wherever they were (the first one sets the group up). FALSE when
// there is no manager or no pane to hold.
BOOL CQKVDockingPaneSidePanel::InitPanel(CQKVDockingPaneBase* pNode, int direction, CRect rc)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CQKVDockingPaneBaseList lst;
    // The panes are collected before the first one moves, because taking panes out of their
    // containers changes the tree being searched.
    if (pNode)
        pNode->FindPane(qkvPaneTypeDockingPane, &lst);
    if (pManager == NULL || lst.IsEmpty())
        return FALSE;
    m_rcWindow = rc;
    m_direction = direction;
    m_pDockingSite = pManager->GetSite();
    // While the flag is set RecalcFrameLayout returns at once, so messages sent during window
    // creation cannot start a layout of a panel that has no group yet.
    m_bInLayout = TRUE;
    CreatePanelWindow(rc);
    m_bInLayout = FALSE;
    CQKVDockingPaneTabbedContainer* pContainer =
        CQKVDockingPaneTabbedContainer::FromNode(pManager->OnCreatePane(qkvPaneTypeTabbedContainer, m_pLayout));
    if (pContainer == NULL)
        return FALSE;
    BOOL bFirst = TRUE;
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = CQKVDockingPane::FromNode(lst.GetNext(pos));
        // Leaves the old container first, so that a pane is not listed in two groups at once.
        if (pPane->GetContainer())
            pPane->GetContainer()->RemovePane(pPane);
        if (bFirst)
            pContainer->InitFromPane(pPane, this);
        else
            pContainer->AttachPane(pPane, FALSE);
        bFirst = FALSE;
    }
    // The group joins the panel only after it is filled, since OnFocusChanged below and later
    // layouts read its panes.
    AddTabbedContainer(pContainer);
    OnFocusChanged();
    return TRUE;
}

// Takes the group in as child and makes the panel its parent and docking site. The panel's window
// is made here only if the group already has one and the layout is not a user layout; otherwise
// that waits until the panel is placed.
void CQKVDockingPaneSidePanel::AddTabbedContainer(CQKVDockingPaneTabbedContainer* pContainer)
{
    if (m_hWnd == NULL && pContainer->GetSafeHwnd() && m_pLayout && !m_pLayout->IsUserLayout())
        CreatePanelWindow(m_rcWindow);
    m_lstPanes.AddTail(pContainer);
    pContainer->SetParentContainer(this);
    pContainer->SetDockingSite(this);
    pContainer->OnParentContainerChanged(this);
    // The panel draws the caption along its own edge, so the group must not show a second one.
    pContainer->SetShowCaption(FALSE);
}

// Succeeds at once if the window exists, so it can be called freely. Without a manager or a site
// window it returns FALSE and leaves the panel windowless.
BOOL CQKVDockingPaneSidePanel::CreatePanelWindow(CRect rc)
{
    if (m_hWnd)
        return TRUE;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CWnd* pSite = pManager ? pManager->GetSite() : NULL;
    if (pSite == NULL || pSite->GetSafeHwnd() == NULL)
        return FALSE;
    if (!CreateEx(0, _T("QKVDockingPaneSidePanel"), _T(""), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc, pSite,
                  0))
        return FALSE;
    for (INT_PTR i = 0; i < m_pCaptionButtons->GetSize(); i++)
        m_pCaptionButtons->GetAt(i)->SetHighlighted(FALSE);
    return TRUE;
}

void CQKVDockingPaneSidePanel::CreateContainer()
{
    if (m_hWnd)
        return;
    m_bInLayout = TRUE;
    CreatePanelWindow(m_rcWindow);
    m_bInLayout = FALSE;
}

// Changes edge and rectangle, then lays out all edges anew, so the panels on the edge it left and
// on the one it joins both adjust.
void CQKVDockingPaneSidePanel::MoveTo(int direction, CRect rc)
{
    m_direction = direction;
    m_rcWindow = rc;
    // Has to come before the layout: ArrangeEdge lets the last listed panel keep its place, so the
    // one just moved stays where it was put.
    if (m_pLayout)
        m_pLayout->MoveNodeToEnd(this);
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
    {
        CQKVDockingPaneBase* pClient = pManager->GetClientPane();
        if (pClient)
            LayoutSidePanels(pManager, pManager->GetSite(), pClient->GetPaneWindowRect());
    }
    if (m_hWnd)
        RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Ignores a pane that is not a child. The window goes with the last child, while the panel object
// itself stays until its references are released.
void CQKVDockingPaneSidePanel::RemovePane(CQKVDockingPaneBase* pPane)
{
    POSITION pos = m_lstPanes.Find(pPane);
    if (pos == NULL)
        return;
    m_lstPanes.RemoveAt(pos);
    if (m_lstPanes.IsEmpty() && m_hWnd)
        DestroyWindow();
    pPane->SetParentContainer(NULL);
}

// Drops any rolled-out state, since it belonged to the former contents. An emptied panel loses its
// window; in both cases the whole frame is laid out again so the neighbours can use the room.
void CQKVDockingPaneSidePanel::OnChildContainerChanged(CQKVDockingPaneBase* /*pContainer*/)
{
    if (m_hWnd == NULL)
        return;
    m_bExpanded = FALSE;
    m_nStepsCount = 0;
    if (IsEmpty())
        DestroyWindow();
    else
        PostMessage(WM_IDLEUPDATECMDUI);
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(NULL, TRUE);
}

// The group updates its own active state first; the panel then compares it with its copy and
// repaints only when it changed.
void CQKVDockingPaneSidePanel::OnFocusChanged()
{
    CQKVDockingPaneTabbedContainer* pContainer = GetTabbedContainer();
    if (pContainer == NULL)
        return;
    pContainer->OnFocusChanged();
    if (pContainer->IsActive() != m_bActive)
    {
        m_bActive = pContainer->IsActive();
        if (m_hWnd)
            Invalidate(FALSE);
    }
}

// Only repaints: size and place are decided for a whole edge at once in LayoutSidePanels, not by a
// single node.
void CQKVDockingPaneSidePanel::RecalcNodeLayout(BOOL /*bPositionChildren*/)
{
    if (m_hWnd)
        Invalidate(FALSE);
}

// Lays out all side panels, not just this one. The flag stops the size changes caused by the
// layout from starting another one.
void CQKVDockingPaneSidePanel::RecalcFrameLayout(BOOL /*bNotify*/)
{
    if (m_bInLayout || m_hWnd == NULL)
        return;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CQKVDockingPaneBase* pClient = pManager ? pManager->GetClientPane() : NULL;
    if (pClient == NULL)
        return;
    m_bInLayout = TRUE;
    LayoutSidePanels(pManager, pManager->GetSite(), pClient->GetPaneWindowRect());
    m_bInLayout = FALSE;
}

// The group's limits plus the room the panel needs around it: 6 pixels, and the caption height as
// well in the direction away from the edge. With a caption of 20 on the left edge, a group minimum
// of 100 by 50 becomes 126 by 56. The minimum is never less than two caption heights.
void CQKVDockingPaneSidePanel::GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const
{
    CQKVDockingPaneBase::GetMinMaxInfo(pMinMaxInfo);
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (IsEmpty() || pManager == NULL)
        return;
    GetFirstChild()->GetMinMaxInfo(pMinMaxInfo);
    int nCaption = GetPaintManager()->GetCaptionHeight();
    int nAcross = nCaption + 6, nAlong = 6;
    int cx = IsHorizontalEdge(m_direction) ? nAlong : nAcross;
    int cy = IsHorizontalEdge(m_direction) ? nAcross : nAlong;
    pMinMaxInfo->ptMinTrackSize.x = std::max((int)pMinMaxInfo->ptMinTrackSize.x + cx, 2 * nCaption);
    pMinMaxInfo->ptMinTrackSize.y = std::max((int)pMinMaxInfo->ptMinTrackSize.y + cy, 2 * nCaption);
    pMinMaxInfo->ptMaxTrackSize.x += cx;
    pMinMaxInfo->ptMaxTrackSize.y += cy;
}

// Follows the options of the selected pane; with none selected neither close nor auto-hide is
// enabled.
BOOL CQKVDockingPaneSidePanel::IsActionEnabled(CQKVDockingPaneCaptionButton* pButton) const
{
    CQKVDockingPane* pSelected = CQKVDockingPaneCaptionButton::GetSelectedPane(const_cast<CQKVDockingPaneSidePanel*>(this));
    DWORD dwOptions = pSelected ? pSelected->GetOptions() : 0;
    switch (pButton->GetID())
    {
    case QKV_IDS_DOCKINGPANE_CLOSE:
        return pSelected && !(dwOptions & qkvPaneNoClose);
    case QKV_IDS_DOCKINGPANE_AUTOHIDE:
        // The query also sets the button's picture state, 2 while collapsed and 0 otherwise, so
        // the state is renewed whenever the button is asked about.
        pButton->SetState(m_bCollapsed ? 2 : 0);
        return pSelected && !(dwOptions & qkvPaneNoAutoHide);
    }
    return TRUE;
}

BOOL CQKVDockingPaneSidePanel::DoPropExchange(CQKVPropExchange* pPX)
{
    BOOL bResult = CQKVDockingPaneBase::DoPropExchange(pPX);
    bResult &= QKVExchangeLongNoDefault(pPX, _T("Direction"), m_direction);
    bResult &= QKVExchangeRect(pPX, _T("WindowRect"), m_rcWindow, CRect(0, 0, 0, 0));
    bResult &= QKVExchangeBool(pPX, _T("Collapsed"), m_bCollapsed, FALSE);
    // The key is spelled the same for writing and reading; changing it would keep stored layouts
    // from loading.
    if (pPX->IsStoring())
        return bResult && QKVDockingPaneWriteReference(pPX, _T("TopContaner"), GetFirstChild());

    CQKVDockingPaneBase* pTop = NULL;
    // Refuses a direction outside 0 to 3, which LayoutSidePanels uses as an array index, and a
    // group that is missing, of another type or already owned by another container.
    if (m_direction < 0 || m_direction > 3 || !QKVDockingPaneReadReference(pPX, _T("TopContaner"), pTop) ||
        pTop == NULL || pTop->GetType() != qkvPaneTypeTabbedContainer || pTop->GetContainer() != NULL)
        return FALSE;
    // Restored collapsed: rolled in to the caption strip until it is touched.
    m_bExpanded = FALSE;
    m_nStepsCount = 0;
    AddTabbedContainer(CQKVDockingPaneTabbedContainer::FromNode(pTop));
    return TRUE;
}

// Despite its name, pClone is the node copied from. The panel takes over its settings and a clone
// of its group, but not its window or its rolled-out state.
void CQKVDockingPaneSidePanel::Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap,
                                    DWORD /*dwIgnoredOptions*/)
{
    CQKVDockingPaneSidePanel* pSource = FromNode(pClone);
    if (pSource == NULL)
        return;
    m_direction = pSource->m_direction;
    m_rcWindow = pSource->m_rcWindow;
    m_bCollapsed = pSource->m_bCollapsed;
    m_szDocking = pSource->m_szDocking;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    m_pDockingSite = pManager ? pManager->GetSite() : NULL;
    if (CQKVDockingPaneTabbedContainer* pContainer = pSource->GetTabbedContainer())
        if (CQKVDockingPaneTabbedContainer* pNew =
                CQKVDockingPaneTabbedContainer::FromNode(pContainer->Clone(m_pLayout, pMap, 0)))
            AddTabbedContainer(pNew);
}

// Size of the strip left of a collapsed panel: the caption's extent away from the edge plus 2
// pixels. Also the least thickness of an expanded panel.
int CQKVDockingPaneSidePanel::GetCollapsedThickness() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return 0;
    CRect rc = GetPaintManager()->GetSidePanelCaptionRect(this);
    return (IsHorizontalEdge(m_direction) ? rc.Height() : rc.Width()) + 2;
}

// Layout.

void CQKVDockingPaneSidePanel::LayoutSidePanels(CQKVDockingPaneManager* pManager, CWnd* /*pSite*/, CRect rcClient)
{
    if (pManager == NULL || pManager->GetCurrentLayout() == NULL)
        return;
    // The area is in the site's client coordinates, as Place positions child windows in it.
    // GetAreaScreenRect takes off the same margins and must be changed along with this.
    CRect rcMargins = pManager->GetSidePanelMargins();
    CRect rcArea(rcClient);
    rcArea.DeflateRect(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom);
    std::vector<CQKVDockingPaneSidePanel*> arEdges[4];
    // The panels are gathered in node list order, which ArrangeEdge takes as their priority. Empty
    // panels are left out and take no room.
    POSITION pos = pManager->GetNodeList().GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneSidePanel* pPanel = FromNode(pManager->GetNodeList().GetNext(pos));
        if (pPanel && !pPanel->IsEmpty() && pPanel->m_direction >= 0 && pPanel->m_direction < 4)
            arEdges[pPanel->m_direction].push_back(pPanel);
    }
    for (int direction = 0; direction < 4; direction++)
        if (!arEdges[direction].empty())
            ArrangeEdge(arEdges[direction], direction, rcArea);
}

// Ends a running roll-in as if it had finished, including the notification, and does nothing
// otherwise. The window size is left as it is, so the caller has to set it.
void CQKVDockingPaneSidePanel::StopRollIn()
{
    if (!m_bSlideIn)
        return;
    m_bSlideIn = m_bExpanded = FALSE;
    m_nStepsCount = 0;
    if (m_hWnd)
        KillTimer(kTimerRoll);
    NotifyActionForPanes(qkvDockActionCollapsed);
}

// Puts the side panel against its edge of rcArea, nPosition along it: only the collapsed strip's
// thickness while collapsed and not rolled out, at least that otherwise. A roll-in in progress is stopped
// first, since the layout now decides the size.
void CQKVDockingPaneSidePanel::Place(const CRect& rcArea, int nPosition, int nLength, int nCross)
{
    // A panel without a window, such as one just read from a stored layout, gets it here.
    if (m_hWnd == NULL && !CreatePanelWindow(m_rcWindow))
        return;
    // The former value is restored at the end, since RecalcFrameLayout may already have set the
    // flag and still relies on it.
    BOOL bInLayout = m_bInLayout;
    m_bInLayout = TRUE;
    // Must precede the test of m_bExpanded below, because stopping a roll-in clears that flag.
    StopRollIn();
    int c = GetCollapsedThickness();
    BOOL bHorz = IsHorizontalEdge(m_direction);
    int cx = bHorz ? nLength : nCross;
    int cy = bHorz ? nCross : nLength;
    // Refers to the dimension away from the edge, so the choice below works for all four
    // directions. On the left edge with nCross 200 and a strip of 22, cx becomes 22 when rolled in
    // and stays 200 otherwise.
    int& nThickness = bHorz ? cy : cx;
    if (m_bCollapsed && !m_bExpanded)
        nThickness = c;
    else
        nThickness = std::max(nThickness, c);
    int x, y;
    switch (m_direction)
    {
    case qkvDockLeftOf:
        x = rcArea.left, y = rcArea.top + nPosition;
        break;
    case qkvDockRightOf:
        x = rcArea.right - cx, y = rcArea.top + nPosition;
        break;
    case qkvDockTopOf:
        x = rcArea.left + nPosition, y = rcArea.top;
        break;
    default:
        x = rcArea.left + nPosition, y = rcArea.bottom - cy;
        break;
    }
    SetWindowPos(&CWnd::wndTop, x, y, cx, cy, SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    SizeContainer();
    m_bInLayout = bInLayout;
}

// Fits the group into what the caption and border leave of the client area, making its window
// first if needed. Has to follow each change of the panel's size.
void CQKVDockingPaneSidePanel::SizeContainer()
{
    CQKVDockingPaneTabbedContainer* pContainer = GetTabbedContainer();
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pContainer == NULL || pManager == NULL || m_hWnd == NULL)
        return;
    if (pContainer->GetSafeHwnd() == NULL)
        pContainer->CreateContainer();
    CRect rc;
    GetClientRect(&rc);
    GetPaintManager()->AdjustSidePanelClientRect(this, rc);
    pContainer->OnSizeParent(this, rc, NULL);
    Invalidate(FALSE);
}

// Collapsing.

void CQKVDockingPaneSidePanel::ToggleCollapse()
{
    if (m_hWnd == NULL)
        return;
    // A nonzero answer refuses the change, so it is asked before any state or timer is touched.
    if (NotifyActionForPanes(m_bCollapsed ? qkvDockActionUnhiding : qkvDockActionHiding))
        return;
    BOOL bEntering = !m_bCollapsed;
    if (!bEntering)
    {
        // The step count equals m_nSteps only while fully rolled out. Anything less means the
        // window is partly or wholly rolled in and needs its full size back.
        if (m_nStepsCount != m_nSteps)
            SetWindowPos(NULL, 0, 0, m_rcWindow.Width(), m_rcWindow.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_bCollapsed = m_bExpanded = FALSE;
        KillTimer(kTimerCollapse);
        KillTimer(kTimerRoll);
        m_bSlideIn = FALSE;
    }
    else
    {
        m_nSteps = CQKVDockingPaneMiniWnd::GetAnimationSteps();
        m_nStepsCount = m_nSteps;
        // Collapsing begins rolled out at full size; the window shrinks only once OnCollapseTick
        // finds the panel idle.
        m_bCollapsed = m_bExpanded = TRUE;
        StopRollIn();
        m_nDeactivationCount = kCollapseTicks;
        SetTimer(kTimerCollapse, 100, NULL);
    }
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN);
    NotifyActionForPanes(bEntering ? qkvDockActionHidden : qkvDockActionUnhidden);
}

// Rolls a collapsed panel out in one step, without animation, and starts the idle timer that will
// roll it in again. A refused notification leaves it rolled in.
void CQKVDockingPaneSidePanel::Expand()
{
    if (!m_bCollapsed)
        return;
    StopRollIn();
    if (NotifyActionForPanes(qkvDockActionExpanding))
        return;
    m_bExpanded = TRUE;
    m_nSteps = CQKVDockingPaneMiniWnd::GetAnimationSteps();
    // A full step count makes ApplyRollSize use the whole thickness, and is where a later roll-in
    // counts down from.
    m_nStepsCount = m_nSteps;
    ApplyRollSize(TRUE);
    m_nDeactivationCount = kExpandTicks;
    if (m_hWnd)
        SetTimer(kTimerCollapse, 100, NULL);
    NotifyActionForPanes(qkvDockActionExpanded);
}

// Starts the roll-in once a rolled-out panel is idle. IsIdleCollapseTick is tested last, so it is
// consulted only when the panel could really roll in.
void CQKVDockingPaneSidePanel::OnCollapseTick()
{
    if (m_hWnd == NULL || m_bSlideIn || !m_bCollapsed || !m_bExpanded || !IsIdleCollapseTick(m_nDeactivationCount))
        return;
    if (NotifyActionForPanes(qkvDockActionCollapsing))
    {
        // Refused: the idle count starts over, so the owner is asked again later and not on the
        // very next tick.
        m_nDeactivationCount = kCollapseTicks;
        return;
    }
    m_bSlideIn = TRUE;
    int nInterval = CQKVDockingPaneMiniWnd::s_nAnimationInterval;
    // The roll timer replaces the idle timer, which Expand or ToggleCollapse sets again. An
    // interval of zero or less becomes 1 ms.
    SetTimer(kTimerRoll, nInterval > 0 ? nInterval : 1, NULL);
    KillTimer(kTimerCollapse);
}

// One frame of the roll-in. With 10 steps the ticks size the window for 9 down to 0, and the
// eleventh clears the flags, stops the timer and reports the panel collapsed.
void CQKVDockingPaneSidePanel::OnRollTick()
{
    if (!m_bSlideIn)
        return;
    m_nStepsCount--;
    if (m_nStepsCount < 0)
    {
        m_nStepsCount = 0;
        m_bSlideIn = m_bExpanded = FALSE;
        if (m_hWnd)
            KillTimer(kTimerRoll);
        NotifyActionForPanes(qkvDockActionCollapsed);
        return;
    }
    ApplyRollSize(FALSE);
}

// Sets the thickness for the current step count and leaves m_rcWindow alone, so the full size is
// not lost.
void CQKVDockingPaneSidePanel::ApplyRollSize(BOOL bExpanding)
{
    if (m_hWnd == NULL)
        return;
    BOOL bHorz = IsHorizontalEdge(m_direction);
    int nFull = bHorz ? m_rcWindow.Height() : m_rcWindow.Width();
    // Proportional, but not below the strip: full size 200 in 10 steps gives 80 at step 4, while
    // step 1 would give 20 and is raised to a strip of 22. The inner maximum guards against
    // dividing by zero.
    int nThickness = std::max(GetCollapsedThickness(), m_nStepsCount * nFull / std::max(1, m_nSteps));
    CRect rc;
    CWnd::GetWindowRect(&rc);
    // A child window is positioned in its parent's client coordinates, but GetWindowRect returns
    // screen ones.
    GetParent()->ScreenToClient(&rc);
    // The outer edge stays.
    rc = QKVDockingPaneEdgeStrip(rc, m_direction, nThickness);
    // Rolling out brings the panel to the front; rolling in leaves the order of the windows alone.
    SetWindowPos(&CWnd::wndTop, rc.left, rc.top, rc.Width(), rc.Height(),
                 SWP_NOACTIVATE | (bExpanding ? 0 : SWP_NOZORDER));
    SizeContainer();
}

// Borders.

BOOL CQKVDockingPaneSidePanel::CanSizeEdge(int nEdge) const
{
    // Against the frame edge nothing moves; the inner edge and the two lateral ones do.
    switch (m_direction)
    {
    case qkvDockLeftOf:
        return nEdge != qkvDockLeftOf;
    case qkvDockRightOf:
        return nEdge != qkvDockRightOf;
    case qkvDockTopOf:
        return nEdge != qkvDockTopOf;
    }
    return nEdge != qkvDockBottomOf;
}

// Takes a screen point and answers with a sizing code only inside the 3-pixel border band. A
// rolled-in strip has no sizing border, since its size is not the panel's own.
LRESULT CQKVDockingPaneSidePanel::HitTestBorder(CPoint pt) const
{
    if (m_hWnd == NULL || (m_bCollapsed && !m_bExpanded))
        return HTCLIENT;
    CRect rc;
    ::GetWindowRect(m_hWnd, &rc);
    CRect rcInside(rc);
    rcInside.DeflateRect(kBorder, kBorder);
    if (!rc.PtInRect(pt) || rcInside.PtInRect(pt))
        return HTCLIENT;
    CRect rcCorners(rc);
    rcCorners.DeflateRect(kCorner, kCorner);
    // Within the band the corners reach 11 pixels. For a left panel at (100, 100) to (300, 400),
    // the point (299, 105) gives HTTOPRIGHT and (299, 250) HTRIGHT, while (105, 101) gives just
    // HTTOP because the left edge cannot move.
    BOOL bTop = pt.y < rcCorners.top && CanSizeEdge(qkvDockTopOf);
    BOOL bBottom = pt.y >= rcCorners.bottom && CanSizeEdge(qkvDockBottomOf);
    BOOL bLeft = pt.x < rcCorners.left && CanSizeEdge(qkvDockLeftOf);
    BOOL bRight = pt.x >= rcCorners.right && CanSizeEdge(qkvDockRightOf);
    if (bTop)
        return bLeft ? HTTOPLEFT : bRight ? HTTOPRIGHT : HTTOP;
    if (bBottom)
        return bLeft ? HTBOTTOMLEFT : bRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (bLeft)
        return HTLEFT;
    if (bRight)
        return HTRIGHT;
    // An edge that may not be sized: a border no handler acts on.
    return HTBORDER;
}

// The area of LayoutSidePanels in screen coordinates, used to turn the window rectangle into
// offsets within that area. Empty without a client pane.
CRect CQKVDockingPaneSidePanel::GetAreaScreenRect() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CQKVDockingPaneBase* pClient = pManager ? pManager->GetClientPane() : NULL;
    if (pClient == NULL)
        return CRect(0, 0, 0, 0);
    CRect rc = pClient->GetWindowRect();
    CRect rcMargins = pManager->GetSidePanelMargins();
    rc.DeflateRect(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom);
    return rc;
}

// Limits the wanted rectangle, which is relative to the side panel area, stores it as the panel's
// full size and lays out all edges, since neighbours may have to give way.
void CQKVDockingPaneSidePanel::ResizeTo(UINT nHitTest, CRect rc)
{
    BOOL bTop = nHitTest == HTTOP || nHitTest == HTTOPLEFT || nHitTest == HTTOPRIGHT;
    BOOL bBottom = nHitTest == HTBOTTOM || nHitTest == HTBOTTOMLEFT || nHitTest == HTBOTTOMRIGHT;
    BOOL bRight = nHitTest == HTRIGHT || nHitTest == HTTOPRIGHT || nHitTest == HTBOTTOMRIGHT;
    BOOL bLeft = nHitTest == HTLEFT || nHitTest == HTTOPLEFT || nHitTest == HTBOTTOMLEFT;
    MINMAXINFO mmi;
    GetMinMaxInfo(&mmi);
    // Limited at the moving edges: the maximum first, then the minimum.
    auto Limit = [](LONG& nNear, LONG& nFar, BOOL bMoveNear, int nMin, int nMax) {
        // The opposite edge stays put: dragging the left edge to 50 with the right at 120 and a
        // minimum of 100 gives a left of 20.
        int nLength = std::max(nMin, std::min((int)(nFar - nNear), nMax));
        if (bMoveNear)
            nNear = nFar - nLength;
        else
            nFar = nNear + nLength;
    };
    if (bLeft || bRight)
        Limit(rc.left, rc.right, bLeft, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
    if (bTop || bBottom)
        Limit(rc.top, rc.bottom, bTop, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
    m_rcWindow = rc;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CQKVDockingPaneBase* pClient = pManager ? pManager->GetClientPane() : NULL;
    if (pClient)
        LayoutSidePanels(pManager, pManager->GetSite(), pClient->GetPaneWindowRect());
}

// Resizes a side panel from the edge or corner pressed, following the mouse until release. The panel
// expands and comes to the front first.
void CQKVDockingPaneSidePanel::OnNcLButtonDown(UINT nHitTest)
{
    if (nHitTest < HTLEFT || nHitTest > HTBOTTOMRIGHT)
        return;
    BOOL bTop = nHitTest == HTTOP || nHitTest == HTTOPLEFT || nHitTest == HTTOPRIGHT;
    BOOL bBottom = nHitTest == HTBOTTOM || nHitTest == HTBOTTOMLEFT || nHitTest == HTBOTTOMRIGHT;
    BOOL bRight = nHitTest == HTRIGHT || nHitTest == HTTOPRIGHT || nHitTest == HTBOTTOMRIGHT;
    BOOL bLeft = nHitTest == HTLEFT || nHitTest == HTTOPLEFT || nHitTest == HTBOTTOMLEFT;
    if (CQKVDockingPaneTabbedContainer* pContainer = GetTabbedContainer())
        pContainer->FocusSelectedPane();
    // Rolled out before the window is measured, so that the drag starts from the full size and not
    // from the strip.
    Expand();
    SetCapture();
    // As last in the list the panel has priority in ArrangeEdge, so its neighbours move aside as
    // it grows.
    if (m_pLayout)
        m_pLayout->MoveNodeToEnd(this);

    CRect rcArea = GetAreaScreenRect();
    CRect rcWorking;
    CWnd::GetWindowRect(&rcWorking);
    rcWorking.OffsetRect(-rcArea.left, -rcArea.top);
    CPoint ptLast;
    ::GetCursorPos(&ptLast);
    // Copied because a dispatched message can destroy the window and clear m_hWnd; comparing with
    // NULL would then hold whenever nothing has the capture, and the loop would go on.
    HWND hWnd = m_hWnd;
    while (::GetCapture() == hWnd)
    {
        MSG msg;
        // Paint messages come after all others in the queue, so steady mouse movement would hold
        // back repainting unless they are taken out first.
        while (::PeekMessage(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE))
            ::DispatchMessage(&msg);
        // WM_QUIT was taken by this inner loop and is posted again for the application's main
        // loop.
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        // Escape ends the drag like a release does: the size reached so far is kept.
        if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        if (msg.message != WM_MOUSEMOVE)
        {
            ::DispatchMessage(&msg);
            continue;
        }
        CPoint pt;
        ::GetCursorPos(&pt);
        CSize szDelta = pt - ptLast;
        ptLast = pt;
        if (bLeft)
            rcWorking.left += szDelta.cx;
        if (bRight)
            rcWorking.right += szDelta.cx;
        if (bTop)
            rcWorking.top += szDelta.cy;
        if (bBottom)
            rcWorking.bottom += szDelta.cy;
        // The rectangle is passed by value and stays unlimited here. Once the pointer has gone
        // past a limit, the edge moves again only when the pointer comes back to it.
        ResizeTo(nHitTest, rcWorking);
    }
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
}

// Mouse and caption.

// A press on the side panel: a collapsed panel rolls out first, the selected pane takes the focus, then
// a caption button gets the click, or a press held on the caption starts dragging the panel's panes
// (unless the site refuses the drag).
void CQKVDockingPaneSidePanel::OnLButtonDown(CPoint point)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CQKVDockingPaneTabbedContainer* pContainer = GetTabbedContainer();
    if (pManager == NULL || pContainer == NULL)
        return;
    if (m_bCollapsed && !m_bExpanded)
    {
        // Rolling out can move the window's origin, as on the right and bottom edges, so the point
        // is taken again from the cursor in the new client coordinates.
        Expand();
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        SizeContainer();
        // Paints at once, so the rolled-out panel is on screen before a click or drag is tracked.
        UpdateWindow();
    }
    pContainer->FocusSelectedPane();
    // An enabled button takes the press; a disabled one's place is caption like the rest and starts a drag.
    for (INT_PTR i = 0; i < m_pCaptionButtons->GetSize(); i++)
    {
        CQKVDockingPaneCaptionButton* pButton = m_pCaptionButtons->GetAt(i);
        if (pButton->PtInRect(point) && pButton->IsEnabled())
        {
            if (pButton->Click(this, point))
                OnCaptionButtonClick(pButton);
            // Returns even if the click did not go through, so a press begun on a button does not
            // turn into a drag.
            return;
        }
    }
    if (!GetPaintManager()->GetSidePanelCaptionRect(this).PtInRect(point))
        return;
    // The steps above can take time; if the button has been released meanwhile there is nothing to
    // drag. The owner's refusal counts the same.
    if (::GetKeyState(VK_LBUTTON) >= 0 || NotifyActionForPanes(qkvDockActionDragging))
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect rc;
    CWnd::GetWindowRect(&rc);
    // The tab group is dragged, not the panel, with the panel's screen rectangle as the starting
    // frame.
    pManager->GetDockingContext()->BeginDrag(pContainer, pt, rc);
}

void CQKVDockingPaneSidePanel::OnCaptionButtonClick(CQKVDockingPaneCaptionButton* pButton)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return;
    if (pButton->GetID() == QKV_IDS_DOCKINGPANE_AUTOHIDE)
    {
        ToggleCollapse();
    }
    else if (pButton->GetID() == QKV_IDS_DOCKINGPANE_CLOSE)
    {
        CQKVDockingPaneBaseList lst;
        // Gathers all panes of the group, not only the selected one.
        FindPane(qkvPaneTypeDockingPane, &lst);
        // The panel goes with its last pane: keep it until the loop is done.
        InternalAddRef();
        pManager->ClosePanes(lst);
        InternalRelease();
    }
}

// The base class answers first; the caption buttons are asked only when it finds no tool.
INT_PTR CQKVDockingPaneSidePanel::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    INT_PTR nHit = CMiniFrameWnd::OnToolHitTest(point, pTI);
    if (nHit != -1)
        return nHit;
    return CaptionButtonToolHitTest(m_pCaptionButtons, point, CSize(0, 0), TRUE, pTI);
}

// A side panel's messages: paints its caption and group, handles the caption's buttons, dragging and
// double click (which docks it), expands and collapses with mouse hover and leave, and resizes from its
// edges. Closing by the system is ignored; panes close through their own buttons.
LRESULT CQKVDockingPaneSidePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sign-extended, because coordinates can be negative, for example on a screen left of the main
    // one. Screen coordinates for the hit test, client ones for the other mouse messages.
    CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    switch (message)
    {
    case WM_NCPAINT:
        // Borderless: nothing to draw, and the default handler's window DC costs round trips to the server.
        return 0;
    case WM_PAINT:
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        CQKVBufferDC buffer(dc.GetSafeHdc(), rc);
        if (pManager)
            GetPaintManager()->DrawSidePanel(&buffer, this, rc);
        return 0;
    }
    case WM_PRINTCLIENT:
    {
        CRect rc;
        GetClientRect(&rc);
        if (pManager)
            GetPaintManager()->DrawSidePanel(CDC::FromHandle((HDC)wParam), this, rc);
        return TRUE;
    }
    case WM_ERASEBKGND:
        // Reported as erased without drawing anything: WM_PAINT covers the client area from a
        // buffer, and erasing first would flicker.
        return TRUE;
    case WM_SIZE:
        Invalidate(FALSE);
        return 0;
    case WM_TIMER:
        if (wParam == kTimerCollapse)
            OnCollapseTick();
        else if (wParam == kTimerRoll)
            OnRollTick();
        return 0;
    case WM_NCHITTEST:
        return HitTestBorder(point);
    case WM_NCLBUTTONDOWN:
        // Only the sizing codes are handled here; a press on any other part goes to the base
        // class.
        if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)
        {
            OnNcLButtonDown((UINT)wParam);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(point);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (pManager && GetTabbedContainer() && GetPaintManager()->GetSidePanelCaptionRect(this).PtInRect(point))
        {
            // A quick second click on a caption button, enabled or not, must not dock the panel.
            for (INT_PTR i = 0; i < m_pCaptionButtons->GetSize(); i++)
                if (m_pCaptionButtons->GetAt(i)->PtInRect(point))
                    return 0;
            pManager->ToggleDocking(GetTabbedContainer());
        }
        return 0;
    case WM_RBUTTONUP:
        if (pManager)
        {
            QKV_DOCKINGPANE_CLICK menu = {CQKVDockingPaneCaptionButton::GetSelectedPane(this), this, {point.x, point.y},
                                          {0, 0, 0, 0}};
            // The owner gets the point in screen coordinates, as a popup menu needs it.
            ClientToScreen(&menu.pt);
            pManager->NotifyOwner(QKV_DPN_CONTEXT_MENU, (LPARAM)&menu);
        }
        return 0;
    case WM_MOUSEMOVE:
        OnCaptionButtonsMouseMove(point);
        // Only a rolled-in strip asks for hover. The request is used up when it fires, so it is
        // renewed with each move; a negative hover time selects the system's default.
        if (m_bCollapsed && !m_bExpanded && point.x >= 0)
        {
            int nHover = CQKVDockingPaneAutoHideWnd::s_nHoverTime;
            TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd,
                                   nHover < 0 ? (DWORD)HOVER_DEFAULT : (DWORD)nHover};
            ::TrackMouseEvent(&tme);
        }
        return 0;
    case WM_MOUSELEAVE:
        // A point outside all buttons, so that none stays highlighted after the mouse has left.
        OnCaptionButtonsMouseMove(CPoint(-1, -1));
        return 0;
    case WM_MOUSEHOVER:
        // Hovering does not roll the panel out while another window is active, so merely crossing
        // a background frame has no effect.
        if (m_bCollapsed && ::IsTopParentActive(m_hWnd))
            Expand();
        return TRUE;
    case WM_CLOSE:
        return 0;
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}
