/*
 * Arranges a list of child panes along one axis and keeps a bar window between each two neighbours
 * that are not empty. A change to the child list rebuilds the bars and passes the change up
 * through the parents, and inserting or removing a child also asks the manager for a frame layout.
 * That layout comes back through OnSizeParent, where CalcChildRects turns the lengths worked out
 * by AdjustSizes into rectangles, first for the bars and then for the children. The insert and
 * side previews use the same calculation without storing docking sizes. The m_bRecalcLayout flag
 * keeps the bar list from being rebuilt while a layout walks it.
 */
#include "dockingpane/QKVDockingPaneSplitterContainer.h"

#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterWnd.h"

#include "common/QKVPropExchange.h"

#include <algorithm>

namespace
{
// The limits, the sharing of lengths and the placing of bars all take the gap from here, so they
// agree on how many pixels are left for children. Without a manager or paint manager the gap is 4.
int SplitterGap(CQKVDockingPaneManager* pManager)
{
    return pManager && pManager->GetPaintManager() ? pManager->GetPaintManager()->GetSplitterSize() : 4;
}

int AxisMin(const MINMAXINFO& mmi, BOOL bHoriz) { return bHoriz ? mmi.ptMinTrackSize.x : mmi.ptMinTrackSize.y; }
int AxisMax(const MINMAXINFO& mmi, BOOL bHoriz) { return bHoriz ? mmi.ptMaxTrackSize.x : mmi.ptMaxTrackSize.y; }
}

// A TRUE m_bHoriz puts the children side by side, so lengths are widths; FALSE stacks them, so
// lengths are heights. m_bRecalcLayout is TRUE only while OnSizeParent is laying out two or more
// children.
CQKVDockingPaneSplitterContainer::CQKVDockingPaneSplitterContainer(CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneBaseContainer(qkvPaneTypeSplitterContainer, pLayout), m_bHoriz(FALSE), m_bRecalcLayout(FALSE)
{
}

CQKVDockingPaneSplitterContainer::~CQKVDockingPaneSplitterContainer() { DeleteSplitters(); }

// The caller owns the returned object: UpdateSplitters puts it in the bar list, or deletes it if
// its window can't be created.
CQKVDockingPaneSplitterWnd* CQKVDockingPaneSplitterContainer::CreateSplitterWnd()
{
    return new CQKVDockingPaneSplitterWnd();
}

void CQKVDockingPaneSplitterContainer::DeleteSplitters()
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    while (!m_lstSpliters.IsEmpty())
    {
        CQKVDockingPaneSplitterWnd* pSplitter = m_lstSpliters.RemoveHead();
        // When the manager keeps the window, the handle is detached first, because destroying a
        // CWnd that still has its handle would destroy the window too.
        if (pManager && pManager->KeepSplitterWindow(pSplitter->GetSafeHwnd()))
            pSplitter->Detach();
        delete pSplitter;
    }
}

// Rebuilds the bars from nothing: n children that are not empty get n - 1 bars, stored in child
// order. OnSizeParent relies on that order, as it pairs bars with children by walking both lists
// together.
void CQKVDockingPaneSplitterContainer::UpdateSplitters()
{
    // During a layout the bar list is being walked, so replacing it here would leave that walk
    // with a dead position. Containers with no layout, or in a user layout, get no bars.
    if (m_bRecalcLayout || m_pLayout == NULL || m_pLayout->IsUserLayout())
        return;
    DeleteSplitters();
    CQKVDockingPaneBase* pPrev = NULL;
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = m_lstPanes.GetNext(pos);
        if (pChild->IsEmpty())
            continue;
        if (pPrev)
        {
            CQKVDockingPaneSplitterWnd* pSplitter = CreateSplitterWnd();
            if (pSplitter->Create(this, pPrev, pChild))
                m_lstSpliters.AddTail(pSplitter);
            else
                delete pSplitter;
        }
        // Only a child that is not empty becomes the left or upper neighbour, so a bar spans any
        // empty children between its two panes.
        pPrev = pChild;
    }
}

// The container's limits from its non-empty children: along the split the children's limits add up (with
// a splitter gap between each two); across it the tightest child decides, as all share that size.
void CQKVDockingPaneSplitterContainer::GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const
{
    // The base's limits remain the answer when no child counts.
    CQKVDockingPaneBase::GetMinMaxInfo(pMinMaxInfo);
    int nChildren = 0;
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = m_lstPanes.GetNext(pos);
        if (pChild->IsEmpty())
            continue;
        MINMAXINFO mmi;
        pChild->GetMinMaxInfo(&mmi);
        // The first child's limits replace the base's altogether, so the defaults are not added
        // into the sums.
        if (nChildren++ == 0)
        {
            *pMinMaxInfo = mmi;
            continue;
        }
        if (m_bHoriz)
        {
            pMinMaxInfo->ptMinTrackSize.x += mmi.ptMinTrackSize.x;
            pMinMaxInfo->ptMaxTrackSize.x += mmi.ptMaxTrackSize.x;
            pMinMaxInfo->ptMinTrackSize.y = std::max(pMinMaxInfo->ptMinTrackSize.y, mmi.ptMinTrackSize.y);
            pMinMaxInfo->ptMaxTrackSize.y = std::min(pMinMaxInfo->ptMaxTrackSize.y, mmi.ptMaxTrackSize.y);
        }
        else
        {
            pMinMaxInfo->ptMinTrackSize.y += mmi.ptMinTrackSize.y;
            pMinMaxInfo->ptMaxTrackSize.y += mmi.ptMaxTrackSize.y;
            pMinMaxInfo->ptMinTrackSize.x = std::max(pMinMaxInfo->ptMinTrackSize.x, mmi.ptMinTrackSize.x);
            pMinMaxInfo->ptMaxTrackSize.x = std::min(pMinMaxInfo->ptMaxTrackSize.x, mmi.ptMaxTrackSize.x);
        }
    }
    if (nChildren > 1)
    {
        // Three children with a minimum of 50 each and a gap of 4 need 3 * 50 + 2 * 4 = 158 along
        // the split.
        int nGaps = (nChildren - 1) * SplitterGap(GetDockingPaneManager());
        (m_bHoriz ? pMinMaxInfo->ptMinTrackSize.x : pMinMaxInfo->ptMinTrackSize.y) += nGaps;
        (m_bHoriz ? pMinMaxInfo->ptMaxTrackSize.x : pMinMaxInfo->ptMaxTrackSize.y) += nGaps;
    }
}

// Shares the container's length among its children: those whose share would pass their limits take a
// fixed length and the rest share what is left, the client area or a filler taking what remains.
// With bApply the lengths are stored; otherwise they are only measured.
void CQKVDockingPaneSplitterContainer::AdjustSizes(CQKVDockingPaneManager* pManager, const CQKVDockingPaneBaseList& lst,
                                                   CRect rect, BOOL bHoriz, BOOL bApply, int& nTotalLength,
                                                   int& nLengthAvail)
{
    CQKVDockingPaneBase* pClient = pManager ? pManager->GetClientPane() : NULL;
    CQKVDockingPaneBase* pFiller = NULL;
    nTotalLength = 0;

    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = lst.GetNext(pos);
        MINMAXINFO mmi;
        pChild->GetMinMaxInfo(&mmi);
        CSize sz = pChild->GetDockingSize();
        int nWish = bHoriz ? sz.cx : sz.cy;
        // The wish is brought within the limits first; the minimum is applied last, so it wins if
        // the two conflict.
        pChild->m_nLength = std::max(AxisMin(mmi, bHoriz), std::min(AxisMax(mmi, bHoriz), nWish));

        // The first child that holds the client pane becomes the filler. While the client is
        // hidden, this applies only if the child has no docking size of its own.
        if (pFiller == NULL && pClient && pChild->ContainsPane(pClient) &&
            (!pManager->IsClientHidden() || sz == CSize(0, 0)))
        {
            pFiller = pChild;
            // A zero weight lets the other children claim their wishes first; the filler gets only
            // what they leave.
            pChild->m_nLength = 0;
            if (bApply)
                pChild->SetDockingSize(CSize(0, 0));
        }
        nTotalLength += pChild->m_nLength;
    }

    // The gaps come off before sharing, so this can be negative in a very small rectangle.
    nLengthAvail = (bHoriz ? rect.Width() : rect.Height()) - ((int)lst.GetCount() - 1) * SplitterGap(pManager);

    if (pFiller && nTotalLength < nLengthAvail)
    {
        // With 800 pixels available and a side pane wishing 200, the client's child gets 600. The
        // total then equals the available length, so the shares match the wishes exactly.
        pFiller->m_nLength = nLengthAvail - nTotalLength;
        if (bApply)
        {
            CSize sz = pFiller->GetDockingSize();
            (bHoriz ? sz.cx : sz.cy) = pFiller->m_nLength;
            pFiller->SetDockingSize(sz);
        }
        nTotalLength = nLengthAvail;
    }

    if (nLengthAvail <= 0)
        return;

    // Children whose share falls outside their limits take a fixed length; the rest share what is left.
    BOOL bChanged = TRUE;
    // Fixing one child changes the pool for those already checked, so the pass starts again after
    // each one. Each restart turns one more weight negative, which is what ends the loop.
    while (bChanged)
    {
        bChanged = FALSE;
        pos = lst.GetHeadPosition();
        while (pos && nTotalLength != 0)
        {
            CQKVDockingPaneBase* pChild = lst.GetNext(pos);
            // Already fixed in an earlier pass.
            if (pChild->m_nLength < 0)
                continue;
            MINMAXINFO mmi;
            pChild->GetMinMaxInfo(&mmi);
            // The product is taken in 64 bits, since two large pixel lengths multiplied could
            // overflow an int.
            int nShare = (int)((LONGLONG)nLengthAvail * pChild->m_nLength / nTotalLength);
            int nFixed = 0;
            if (nShare < AxisMin(mmi, bHoriz))
                nFixed = AxisMin(mmi, bHoriz);
            else if (nShare > AxisMax(mmi, bHoriz))
                nFixed = AxisMax(mmi, bHoriz);
            else
                continue;

            int nWish = pChild->m_nLength;
            // The fixed pixels leave the available length, while the child's old weight, not its
            // fixed length, leaves the total.
            pChild->m_nLength = -nFixed;
            nLengthAvail += pChild->m_nLength;
            nTotalLength -= nWish;
            if (nLengthAvail < 0)
            {
                // The fixed length didn't fit, so it is cut to what was left: with 50 pixels
                // available and a minimum of 90, nLengthAvail becomes -40 and the stored length
                // goes from -90 to -50. The children that still carry weights then get nothing.
                pChild->m_nLength -= nLengthAvail;
                nLengthAvail = 0;
                return;
            }
            bChanged = TRUE;
            break;
        }
    }
}

// Fills arRects with one rectangle per entry of lst, in the same order, so callers can match the
// two by index. Across the split each child gets the full extent of rect.
void CQKVDockingPaneSplitterContainer::CalcChildRects(CQKVDockingPaneManager* pManager, BOOL bHoriz,
                                                      const CQKVDockingPaneBaseList& lst, CRect rect, BOOL bApply,
                                                      CArray<CRect, CRect>& arRects)
{
    int nTotal = 0, nAvail = 0;
    AdjustSizes(pManager, lst, rect, bHoriz, bApply, nTotal, nAvail);
    int nGap = SplitterGap(pManager);
    int nPos = bHoriz ? rect.left : rect.top;
    // The far edge never lies before the start, so a reversed rectangle can't produce negative
    // lengths.
    int nEnd = std::max(nPos, (int)(bHoriz ? rect.right : rect.bottom));
    // Fewer pixels than gaps: the children get nothing rather than negative lengths.
    nAvail = std::max(nAvail, 0);
    arRects.RemoveAll();
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = lst.GetNext(pos);
        int nLength;
        if (pChild->m_nLength >= 0)
        {
            // Taking each share off both running totals carries the rounding forward: 100 pixels
            // over three equal weights give 33, then 67 / 2 = 33, then 34.
            nLength = nTotal == 0 ? 0 : (int)((LONGLONG)nAvail * pChild->m_nLength / nTotal);
            nTotal -= pChild->m_nLength;
            nAvail = std::max(0, nAvail - nLength);
        }
        else
        {
            nLength = -pChild->m_nLength;
        }
        // The last child reaches the far edge, so truncated shares leave no gap.
        nPos = std::min(nPos, nEnd);
        // Lengths are cut at the far edge when fixed lengths and gaps exceed the rectangle, so
        // late children may end up with no length.
        int nFar = pos == NULL ? nEnd : std::min(nEnd, nPos + nLength);
        arRects.Add(bHoriz ? CRect(nPos, rect.top, nFar, rect.bottom) : CRect(rect.left, nPos, rect.right, nFar));
        nPos = nFar + nGap;
    }
}

// Measures the whole list to find one node's place, as its length depends on all its siblings. A
// node that isn't in the list yields an empty rectangle.
CRect CQKVDockingPaneSplitterContainer::CalcChildRect(CQKVDockingPaneManager* pManager, BOOL bHoriz,
                                                      const CQKVDockingPaneBaseList& lst, CRect rect,
                                                      CQKVDockingPaneBase* pNode)
{
    CArray<CRect, CRect> arRects;
    CalcChildRects(pManager, bHoriz, lst, rect, FALSE, arRects);
    int i = 0;
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        if (lst.GetNext(pos) == pNode)
            return arRects[i];
        i++;
    }
    return CRect(0, 0, 0, 0);
}

// Previews where pNode would land beside pNeighbour, using a temporary list so that the real child
// list stays as it is.
CRect CQKVDockingPaneSplitterContainer::CalcInsertRect(CQKVDockingPaneBase* pNode, int direction,
                                                      CQKVDockingPaneBase* pNeighbour)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager)
        direction = pManager->MirrorDirection(direction);
    // Directions 1 and 3 put the node after its neighbour, the others before it; the test comes
    // after mirroring, so it sees the direction as it will appear.
    BOOL bAfter = direction == 1 || direction == 3;
    CQKVDockingPaneBaseList lst;
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = m_lstPanes.GetNext(pos);
        // The dragged node leaves its old place.
        if (pChild->IsEmpty() || pChild == pNode)
            continue;
        if (pChild == pNeighbour && !bAfter)
            lst.AddTail(pNode);
        lst.AddTail(pChild);
        if (pChild == pNeighbour && bAfter)
            lst.AddTail(pNode);
    }
    // The node is missing here if the neighbour is empty, is not a child, or is the dragged node
    // itself.
    if (lst.Find(pNode) == NULL)
        return CRect(0, 0, 0, 0);
    return CalcChildRect(pManager, m_bHoriz, lst, GetWindowRect(), pNode);
}

// Previews splitting pOwner's own rectangle in two, as if pOwner and pNode were the only children
// of a new container. Directions 0 and 1 split it side by side and the others stack it; for
// direction 0 the node takes the left part.
CRect CQKVDockingPaneSplitterContainer::CalcSideRect(CQKVDockingPaneBase* pOwner, CQKVDockingPaneBase* pNode,
                                                    int direction)
{
    if (pOwner == NULL || pNode == NULL)
        return CRect(0, 0, 0, 0);
    BOOL bHoriz = direction == 0 || direction == 1;
    BOOL bAfter = direction == 1 || direction == 3;
    CQKVDockingPaneBaseList lst;
    lst.AddTail(bAfter ? pOwner : pNode);
    lst.AddTail(bAfter ? pNode : pOwner);
    return CalcChildRect(pOwner->GetDockingPaneManager(), bHoriz, lst, pOwner->GetWindowRect(), pNode);
}

// Lays out a splitter container's visible children in its rectangle, with a splitter bar between each two.
// Bars whose place did not change are left alone, since a splitter drag lays every container out at
// each step.
void CQKVDockingPaneSplitterContainer::OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout)
{
    m_pDockingSite = pParent;
    m_rcWindow = rect;

    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CQKVDockingPaneBase* pClient = pManager ? pManager->GetClientPane() : NULL;
    CQKVDockingPaneBaseList lst;
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = m_lstPanes.GetNext(pos);
        if (!pChild->IsEmpty())
            lst.AddTail(pChild);
    }
    // A hidden client may not be among the children laid out below, so it is given an empty
    // rectangle here.
    if (pManager && pManager->IsClientHidden() && pClient && ContainsPane(pClient))
        pClient->OnSizeParent(pParent, CRect(0, 0, 0, 0), lpLayout);

    if (lst.IsEmpty())
        return;
    // A lone child takes the whole rectangle, with no sharing and no bar. Neither this path nor
    // the empty one sets the re-entry flag.
    if (lst.GetCount() == 1)
    {
        lst.GetHead()->OnSizeParent(pParent, rect, lpLayout);
        return;
    }
    if (m_bRecalcLayout)
        return;
    // Set until the children have been placed: a nested layout of this container returns early,
    // and UpdateSplitters leaves the bars alone. The exit at the end must clear it, or neither
    // would work again.
    m_bRecalcLayout = TRUE;

    CArray<CRect, CRect> arRects;
    // Passing TRUE stores the filler's new length in its docking size; the other children's
    // docking sizes don't change.
    CalcChildRects(pManager, m_bHoriz, lst, rect, TRUE, arRects);
    int nGap = SplitterGap(pManager);
    int nExtension =
        pManager && pManager->GetPaintManager() ? pManager->GetPaintManager()->GetSplitterExtension() : 0;
    int i = 0;
    POSITION posBar = m_lstSpliters.GetHeadPosition();
    pos = lst.GetHeadPosition();
    while (pos)
    {
        CRect rc = arRects[i++];
        lst.GetNext(pos);
        // The bar after this child lies over the gap, reaching into both neighbours by the extension.
        if (pos && posBar && lpLayout && lpLayout->hDWP)
        {
            CQKVDockingPaneSplitterWnd* pBar = m_lstSpliters.GetNext(posBar);
            int nFar = m_bHoriz ? rc.right : rc.bottom;
            // With a child ending at 100, a gap of 4 and an extension of 1, the bar runs from 99
            // to 105. Clipping then keeps it inside the container.
            CRect rcBar = m_bHoriz ? CRect(nFar - nExtension, rect.top, nFar + nGap + nExtension, rect.bottom)
                                   : CRect(rect.left, nFar - nExtension, rect.right, nFar + nGap + nExtension);
            rcBar.IntersectRect(rcBar, rect);
            // A bar whose place is unchanged is left alone: a splitter drag lays every container out at each step.
            CRect rcNow;
            if (pBar->GetSafeHwnd())
            {
                // GetWindowRect gives screen coordinates, while rcBar is in the parent's client
                // coordinates, so both corners are mapped before comparing.
                pBar->GetWindowRect(&rcNow);
                ::MapWindowPoints(NULL, ::GetParent(pBar->GetSafeHwnd()), (LPPOINT)&rcNow, 2);
            }
            if (pBar->GetSafeHwnd() && rcNow != rcBar)
            {
                pBar->SetWindowPos(&CWnd::wndBottom, rcBar.left, rcBar.top, rcBar.Width(), rcBar.Height(),
                                   SWP_NOACTIVATE);
                pBar->Invalidate(FALSE);
            }
        }
    }
    i = 0;
    pos = lst.GetHeadPosition();
    // The rectangles were worked out before any child was called, so what a child does to
    // m_nLength during its own layout can't shift its siblings.
    while (pos)
        lst.GetNext(pos)->OnSizeParent(pParent, arRects[i++], lpLayout);
    m_bRecalcLayout = FALSE;
}

// A child may have become empty or stopped being so, which changes the pairs that need bars. The
// parents are told first, then the bars are rebuilt, and the layout is requested last so that it
// finds the new bars.
void CQKVDockingPaneSplitterContainer::OnChildContainerChanged(CQKVDockingPaneBase* /*pContainer*/)
{
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    UpdateSplitters();
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, TRUE);
}

// Takes the site from pContainer and hands the same container on to the children, so nested
// splitters pick up that site as well. The bars are rebuilt because they were made under the old
// site.
void CQKVDockingPaneSplitterContainer::OnParentContainerChanged(CQKVDockingPaneBase* pContainer)
{
    m_pDockingSite = pContainer->GetDockingSite();
    UpdateSplitters();
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
        m_lstPanes.GetNext(pos)->OnParentContainerChanged(pContainer);
}

// Saves or loads the splitter's direction and its children as references to their own sections. A saved
// layout may be damaged or edited, so loading refuses a child of the wrong kind, one that already has a
// parent, or one that would make a cycle, rather than build a broken tree.
BOOL CQKVDockingPaneSplitterContainer::DoPropExchange(CQKVPropExchange* pPX)
{
    BOOL bResult = CQKVDockingPaneBase::DoPropExchange(pPX);
    bResult &= QKVExchangeBool(pPX, _T("Horiz"), m_bHoriz, FALSE);
    if (pPX->IsStoring())
    {
        // Empty children are counted and written too, so the sections run from 1 to the count
        // without holes.
        long nPanes = (long)m_lstPanes.GetCount();
        bResult &= QKVExchangeLong(pPX, _T("Panes"), nPanes, 0);
        int i = 1;
        POSITION pos = m_lstPanes.GetHeadPosition();
        while (pos)
            bResult &= QKVDockingPaneWriteReference(pPX, QKVDockingPaneSectionName(i++), m_lstPanes.GetNext(pos));
        return bResult;
    }

    long nPanes = 0;
    QKVExchangeLong(pPX, _T("Panes"), nPanes, 0);
    // Sections are read in number order and each node is appended, which restores the saved order.
    // A missing count reads as 0 and gives a container without children.
    for (long i = 1; i <= nPanes; i++)
    {
        CQKVDockingPaneBase* pNode = NULL;
        if (!QKVDockingPaneReadReference(pPX, QKVDockingPaneSectionName(i), pNode) || pNode == NULL)
            return FALSE;
        // Splitters hold tab groups, splitters and the client area, each node under one parent, never under
        // itself or its own descendant.
        int nType = pNode->GetType();
        if (nType != qkvPaneTypeTabbedContainer && nType != qkvPaneTypeSplitterContainer &&
            nType != qkvPaneTypeClientContainer)
            return FALSE;
        if (pNode->GetContainer() != NULL)
            return FALSE;
        // Starting at this container also catches a node that refers to itself.
        for (CQKVDockingPaneBase* pAncestor = this; pAncestor; pAncestor = pAncestor->GetContainer())
            if (pAncestor == pNode)
                return FALSE;
        InsertChild(pNode, NULL, TRUE);
    }
    return TRUE;
}

// Takes over the source's direction, children and sizes, cloning the children into this
// container's layout. A source that isn't a splitter container changes nothing.
void CQKVDockingPaneSplitterContainer::Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap,
                                            DWORD /*dwIgnoredOptions*/)
{
    CQKVDockingPaneSplitterContainer* pSource = FromNode(pClone);
    if (pSource == NULL)
        return;
    m_bHoriz = pSource->m_bHoriz;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    m_pDockingSite = pManager ? pManager->GetSite() : NULL;

    CQKVDockingPaneBaseList lst;
    lst.AddTail(&pSource->m_lstPanes);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = lst.GetNext(pos);
        // With a map, empty children are cloned as well; without one they are left out.
        if (pMap || !pChild->IsEmpty())
            if (CQKVDockingPaneBase* pNew = pChild->Clone(m_pLayout, pMap, 0))
                InsertChild(pNew, NULL, TRUE);
    }
    // Copied after the inserts, since each of those requests a layout; the source's sizes are the
    // ones that remain.
    m_szDocking = pSource->m_szDocking;
    m_rcWindow = pSource->m_rcWindow;
}

// Acts on direct children only. The pane is unlinked but not released here, so its owner must
// still deal with it.
void CQKVDockingPaneSplitterContainer::RemovePane(CQKVDockingPaneBase* pPane)
{
    POSITION pos = m_lstPanes.Find(pPane);
    if (pos == NULL)
        return;
    m_lstPanes.RemoveAt(pos);
    UpdateSplitters();
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager)
        pManager->RecalcFrameLayout(this, TRUE);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    // A container left without children takes itself out of its parent, and a parent splitter
    // emptied by that does the same, so no empty branch stays behind.
    if (m_lstPanes.IsEmpty() && m_pParentContainer)
        m_pParentContainer->RemovePane(this);
    pPane->SetParentContainer(NULL);
}

void CQKVDockingPaneSplitterContainer::DeletePane() { InternalRelease(); }

// The site must be set before the insert, because InsertChild passes it on to the pane. The
// container then adopts the pane's docking size, so it claims the same room in its parent as the
// pane did.
void CQKVDockingPaneSplitterContainer::Init(CQKVDockingPaneBase* pPane, BOOL bHoriz, CWnd* pSite)
{
    m_pDockingSite = pSite;
    m_bHoriz = bHoriz;
    InsertChild(pPane, NULL, TRUE);
    m_szDocking = pPane->GetDockingSize();
}

// Without a neighbour, or with one that is not a child, the pane goes to the end when bAfter is
// set and to the front otherwise. The pane is not taken out of a former parent here, so that has
// to happen beforehand.
void CQKVDockingPaneSplitterContainer::InsertChild(CQKVDockingPaneBase* pPane, CQKVDockingPaneBase* pNeighbour,
                                                   BOOL bAfter)
{
    POSITION posNeighbour = pNeighbour ? m_lstPanes.Find(pNeighbour) : NULL;
    if (bAfter)
        m_lstPanes.InsertAfter(posNeighbour ? posNeighbour : m_lstPanes.GetTailPosition(), pPane);
    else
        m_lstPanes.InsertBefore(posNeighbour ? posNeighbour : m_lstPanes.GetHeadPosition(), pPane);
    pPane->SetParentContainer(this);
    pPane->SetDockingSite(m_pDockingSite);
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, TRUE);
    UpdateSplitters();
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    pPane->OnParentContainerChanged(this);
}

// The new node takes the old one's position, so the order of the siblings holds. The old node's
// parent link is not changed here, and an unknown old node leaves everything as it was.
void CQKVDockingPaneSplitterContainer::ReplaceChild(CQKVDockingPaneBase* pOld, CQKVDockingPaneBase* pNew)
{
    POSITION pos = m_lstPanes.Find(pOld);
    if (pos == NULL)
        return;
    m_lstPanes.SetAt(pos, pNew);
    pNew->SetParentContainer(this);
    UpdateSplitters();
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
}

// Turns the lengths now on screen into docking sizes, so the next layout shares in those
// proportions. Children 90, 70 and 140 wide become weights that add up to 300, and in an unchanged
// container each gets its own width back. The size across the split is kept.
void CQKVDockingPaneSplitterContainer::StoreChildSizes()
{
    int nLength = m_bHoriz ? m_rcWindow.Width() : m_rcWindow.Height();
    (m_bHoriz ? m_szDocking.cx : m_szDocking.cy) = nLength;
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = m_lstPanes.GetNext(pos);
        if (pChild->IsEmpty())
            continue;
        CRect rc = pChild->GetPaneWindowRect();
        CSize sz = pChild->GetDockingSize();
        (m_bHoriz ? sz.cx : sz.cy) = m_bHoriz ? rc.Width() : rc.Height();
        pChild->SetDockingSize(sz);
    }
}

// The child at pos itself doesn't count as before it. With a NULL pos the whole list is searched.
BOOL CQKVDockingPaneSplitterContainer::IsChildBefore(const CQKVDockingPaneBase* pNode, POSITION pos) const
{
    for (POSITION posChild = m_lstPanes.GetHeadPosition(); posChild && posChild != pos;)
        if (m_lstPanes.GetNext(posChild) == pNode)
            return TRUE;
    return FALSE;
}

// Looks at direct children only, not into nested splitters, and adds to lst without clearing it.
void CQKVDockingPaneSplitterContainer::GetChildrenOfType(int nType, CQKVDockingPaneBaseList& lst) const
{
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = m_lstPanes.GetNext(pos);
        if (pChild->GetType() == nType && !pChild->IsEmpty())
            lst.AddTail(pChild);
    }
}
