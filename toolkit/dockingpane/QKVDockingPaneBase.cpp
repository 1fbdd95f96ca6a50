/*
 * Supplies the shared behaviour of the nodes in a docking layout, together with the caption
 * buttons they carry. The base class answers for a single node and passes layout and
 * container-creation requests up the parent chain, while the container class sends searches and
 * the emptiness test down through its child list. The manager is looked up through the layout at
 * each call, so a node without a layout still works but gets no manager, paint manager or clone.
 * Caption buttons keep their own mouse state, repaint through their node and take their enabled
 * state from the selected pane. A press on a button runs a nested message loop that holds the
 * mouse capture until it ends.
 */
#include "dockingpane/QKVDockingPaneBase.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVPropExchange.h"

CQKVDockingPaneBase::CQKVDockingPaneBase(int type, CQKVDockingPaneLayout* pLayout)
    : m_szDocking(0, 0), m_pLayout(pLayout), m_pParentContainer(NULL), m_pDockingSite(NULL), m_type(type),
      m_rcWindow(0, 0, 0, 0), m_pCaptionButtons(NULL), m_nLength(0), m_nIndex(0)
{
    if (m_pLayout)
    {
        m_pDockingSite = m_pLayout->GetManager() ? m_pLayout->GetManager()->GetSite() : NULL;
        // The layout receives the node while only its base part is constructed, so a virtual call
        // or dynamic_cast made on it during AddNode does not see the derived class yet.
        m_pLayout->AddNode(this);
    }
}

// The node owns both the button array and the buttons in it, so neither may be deleted or shared
// elsewhere.
CQKVDockingPaneBase::~CQKVDockingPaneBase()
{
    if (m_pCaptionButtons)
    {
        for (INT_PTR i = 0; i < m_pCaptionButtons->GetSize(); i++)
            delete m_pCaptionButtons->GetAt(i);
        delete m_pCaptionButtons;
    }
}

CQKVDockingPaneManager* CQKVDockingPaneBase::GetDockingPaneManager() const
{
    return m_pLayout ? m_pLayout->GetManager() : NULL;
}

CQKVDockingPanePaintManager* CQKVDockingPaneBase::GetPaintManager() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    return pManager ? pManager->GetPaintManager() : NULL;
}

void CQKVDockingPaneBase::RedrawPane()
{
    HWND hWnd = GetPaneHwnd();
    // The handle is checked because the window may already be destroyed while the node lives on.
    // The base GetPaneHwnd returns NULL, so nodes that do not override it repaint nothing here.
    if (hWnd && ::IsWindow(hWnd))
        ::InvalidateRect(hWnd, NULL, FALSE);
}

POSITION CQKVDockingPaneBase::ContainsPane(CQKVDockingPaneBase* pPane) const
{
    // TRUE cast to POSITION is only a non-NULL marker for "this very node". It is not a list
    // position and must not be passed to GetNext or GetAt.
    return pPane == this ? (POSITION)TRUE : NULL;
}

// Appends without clearing the list, which lets a container gather its whole subtree into one
// list.
void CQKVDockingPaneBase::FindPane(int nType, CQKVDockingPaneBaseList* pList)
{
    if (m_type == nType)
        pList->AddTail(this);
}

void CQKVDockingPaneBase::GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const
{
    // The default range is 0 to 32000 in both directions. Only a visible client area raises the
    // minimum, to the size the manager asks for.
    ZeroMemory(pMinMaxInfo, sizeof(MINMAXINFO));
    pMinMaxInfo->ptMaxTrackSize = CPoint(32000, 32000);
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (m_type == qkvPaneTypeClientContainer && pManager && !pManager->IsClientHidden())
    {
        CSize sz = pManager->GetClientMinSize();
        pMinMaxInfo->ptMinTrackSize = CPoint(sz.cx, sz.cy);
    }
}

BOOL CQKVDockingPaneBase::IsEmpty() const
{
    // By this default only a client area can be empty, namely while the manager hides it. Other
    // node types count as occupied unless they override this.
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    return m_type == qkvPaneTypeClientContainer && pManager && pManager->IsClientHidden();
}

CWnd* CQKVDockingPaneBase::GetDockingSite() const { return m_pDockingSite; }

BOOL CQKVDockingPaneBase::IsHidden() const { return FALSE; }

HWND CQKVDockingPaneBase::GetPaneHwnd() const { return NULL; }

void CQKVDockingPaneBase::RecalcLayout(BOOL bPositionChildren)
{
    // The request climbs from parent to parent until an override does the work; at a root that
    // keeps this default it ends without effect.
    if (m_pParentContainer)
        m_pParentContainer->RecalcLayout(bPositionChildren);
}

void CQKVDockingPaneBase::OnSizeParent(CWnd* /*pParent*/, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout)
{
    m_rcWindow = rect;
    if (lpLayout)
        lpLayout->rect = rect;
}

void CQKVDockingPaneBase::OnFocusChanged() {}

void CQKVDockingPaneBase::SetDockingSite(CWnd* pSite) { m_pDockingSite = pSite; }

void CQKVDockingPaneBase::SetParentContainer(CQKVDockingPaneBase* pContainer) { m_pParentContainer = pContainer; }

void CQKVDockingPaneBase::OnChildContainerChanged(CQKVDockingPaneBase* /*pContainer*/) {}

void CQKVDockingPaneBase::OnParentContainerChanged(CQKVDockingPaneBase* /*pContainer*/) {}

BOOL CQKVDockingPaneBase::DoPropExchange(CQKVPropExchange* pPX)
{
    BOOL bResult = QKVExchangeLong(pPX, _T("DockingCX"), m_szDocking.cx, 0);
    // The non-short-circuit &= makes sure the height is exchanged even when the width failed.
    bResult &= QKVExchangeLong(pPX, _T("DockingCY"), m_szDocking.cy, 0);
    return bResult;
}

// Builds the copy through the manager's factory, so the new node gets whatever class is registered
// for this type. Returns NULL when the target layout or its manager is absent, or when the factory
// makes nothing.
CQKVDockingPaneBase* CQKVDockingPaneBase::Clone(CQKVDockingPaneLayout* pLayout, CQKVDockingPaneBaseMap* pMap,
                                                DWORD dwIgnoredOptions)
{
    CQKVDockingPaneManager* pManager = pLayout ? pLayout->GetManager() : NULL;
    CQKVDockingPaneBase* pClone = pManager ? pManager->OnCreatePane(m_type, pLayout) : NULL;
    if (pClone == NULL)
        return NULL;
    // The map entry for this node is added only after Copy returns, so an override of Copy cannot
    // look up this node's own clone there.
    pClone->Copy(this, pMap, dwIgnoredOptions);
    if (pMap)
        pMap->SetAt(this, pClone);
    return pClone;
}

void CQKVDockingPaneBase::Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* /*pMap*/,
                               DWORD /*dwIgnoredOptions*/)
{
    // Despite its name, pClone is the source here and this node is the copy. Rectangle, parent and
    // caption buttons are not carried over.
    m_szDocking = pClone->m_szDocking;
}

void CQKVDockingPaneBase::RemovePane(CQKVDockingPaneBase* /*pPane*/) {}

void CQKVDockingPaneBase::OnCaptionButtonRectChanged(CQKVDockingPaneCaptionButton* /*pButton*/) {}

BOOL CQKVDockingPaneBase::IsActionEnabled(CQKVDockingPaneCaptionButton* /*pButton*/) const { return TRUE; }

void CQKVDockingPaneBase::CreateContainer()
{
    if (m_pParentContainer)
        m_pParentContainer->CreateContainer();
}

CRect CQKVDockingPaneBase::GetWindowRect() const
{
    CRect rc(m_rcWindow);
    CWnd* pSite = GetDockingSite();
    // Without a site window the rectangle is returned in client coordinates. With a site whose
    // client origin is at (100, 50), a pane at (0, 0, 200, 300) becomes (100, 50, 300, 350).
    if (pSite && pSite->GetSafeHwnd())
        pSite->ClientToScreen(&rc);
    return rc;
}

CQKVDockingPaneCaptionButton* CQKVDockingPaneBase::FindCaptionButton(int nID) const
{
    if (m_pCaptionButtons == NULL)
        return NULL;
    for (INT_PTR i = 0; i < m_pCaptionButtons->GetSize(); i++)
        if (m_pCaptionButtons->GetAt(i)->GetID() == nID)
            return m_pCaptionButtons->GetAt(i);
    return NULL;
}

// Visits every button without stopping at the first hit, because the button the mouse has just
// left must also drop its highlight. The result is TRUE only when a button became highlighted on
// this move, not while the mouse stays on it.
BOOL CQKVDockingPaneBase::OnCaptionButtonsMouseMove(CPoint point)
{
    BOOL bHot = FALSE;
    if (m_pCaptionButtons)
        for (INT_PTR i = 0; i < m_pCaptionButtons->GetSize(); i++)
            bHot |= m_pCaptionButtons->GetAt(i)->OnMouseMove(point);
    return bHot;
}

// ------------------------------------------------------------------------------------------------

CQKVDockingPaneBaseContainer::CQKVDockingPaneBaseContainer(int type, CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneBase(type, pLayout), m_lstPanes(10)
{
}

// Searches depth first, but answers with the position of the direct child whose subtree holds the
// pane, even if the pane lies several levels down.
POSITION CQKVDockingPaneBaseContainer::ContainsPane(CQKVDockingPaneBase* pPane) const
{
    if (pPane == this)
        return (POSITION)TRUE;
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        // GetNext advances pos to the following sibling, so the current child's position has to be
        // saved first.
        POSITION posChild = pos;
        if (m_lstPanes.GetNext(pos)->ContainsPane(pPane))
            return posChild;
    }
    return NULL;
}

void CQKVDockingPaneBaseContainer::FindPane(int nType, CQKVDockingPaneBaseList* pList)
{
    // A container lists itself before its descendants and leaves itself out when empty. Its
    // children are searched either way, so panes below it are still found.
    if (m_type == nType && !IsEmpty())
        pList->AddTail(this);
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
        m_lstPanes.GetNext(pos)->FindPane(nType, pList);
}

// A container with no children is empty, and so is one whose children are all empty, such as one
// holding only a hidden client area.
BOOL CQKVDockingPaneBaseContainer::IsEmpty() const
{
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
        if (!m_lstPanes.GetNext(pos)->IsEmpty())
            return FALSE;
    return TRUE;
}

CQKVDockingPaneBase* CQKVDockingPaneBaseContainer::GetFirstChild() const
{
    // GetHead must not be called on an empty list, hence the test.
    return m_lstPanes.IsEmpty() ? NULL : m_lstPanes.GetHead();
}

CQKVDockingPaneBase* CQKVDockingPaneBaseContainer::GetLastChild() const
{
    return m_lstPanes.IsEmpty() ? NULL : m_lstPanes.GetTail();
}

BOOL CQKVDockingPaneBaseContainer::NotifyActionForPanes(int nAction)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager == NULL)
        return FALSE;
    CQKVDockingPaneBaseList lst;
    // The panes are gathered first, so the loop walks its own list rather than the tree the
    // handlers may change. A veto stops the loop, but panes earlier in the list have already been
    // asked by then.
    FindPane(qkvPaneTypeDockingPane, &lst);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = CQKVDockingPane::FromNode(lst.GetNext(pos));
        if (pManager->NotifyAction(nAction, pPane, this, 0))
            return TRUE;
    }
    return FALSE;
}

// ------------------------------------------------------------------------------------------------

CQKVDockingPaneClientContainer::CQKVDockingPaneClientContainer(CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneBase(qkvPaneTypeClientContainer, pLayout)
{
}

// Drops one reference; the object deletes itself with the last one, so it must not be used after
// this unless another reference is held.
void CQKVDockingPaneClientContainer::DeletePane() { InternalRelease(); }

// ------------------------------------------------------------------------------------------------

CQKVDockingPaneCaptionButton::CQKVDockingPaneCaptionButton(int nID, CQKVDockingPaneBase* pPane)
    : m_rcButton(0, 0, 0, 0), m_pPane(pPane), m_nID(nID), m_bPressed(FALSE), m_bSelected(FALSE), m_dwState(0)
{
}

CQKVDockingPane* CQKVDockingPaneCaptionButton::GetSelectedPane(CQKVDockingPaneBase* pOwner)
{
    // A floating frame answers through its tab group when it holds exactly one; a side panel through its own.
    if (pOwner && pOwner->GetType() == qkvPaneTypeMiniWnd)
    {
        CQKVDockingPaneBaseList lst;
        pOwner->FindPane(qkvPaneTypeTabbedContainer, &lst);
        // No tab group or more than one gives no single answer, so the result is NULL.
        pOwner = lst.GetCount() == 1 ? lst.GetHead() : NULL;
    }
    else if (pOwner && pOwner->GetType() == qkvPaneTypeSidePanel)
    {
        // The cast is unchecked: it relies on every node of the side panel type deriving from the
        // container class.
        pOwner = static_cast<CQKVDockingPaneBaseContainer*>(pOwner)->GetFirstChild();
    }
    if (CQKVDockingPaneTabbedContainer* pGroup = pOwner ? CQKVDockingPaneTabbedContainer::FromNode(pOwner) : NULL)
        return pGroup->GetSelected();
    return NULL;
}

void CQKVDockingPaneCaptionButton::SetRect(CRect rc)
{
    if (m_pPane == NULL || rc == m_rcButton)
        return;
    // Stored before the node is told, so its handler already reads the new rectangle. An unchanged
    // rectangle was turned away above and causes no notification.
    m_rcButton = rc;
    m_pPane->OnCaptionButtonRectChanged(this);
}

BOOL CQKVDockingPaneCaptionButton::IsEnabled() const
{
    CQKVDockingPane* pPane = GetSelectedPane(m_pPane);
    // Without a selected pane nothing can disable the actions, so the button stays enabled.
    return pPane == NULL || (pPane->GetEnabled() & qkvPaneEnableActions);
}

BOOL CQKVDockingPaneCaptionButton::OnMouseMove(CPoint pt)
{
    if (!m_rcButton.PtInRect(pt))
    {
        if (m_bSelected)
        {
            m_bSelected = FALSE;
            Redraw();
        }
        return FALSE;
    }
    if (m_bSelected || !IsEnabled())
        return FALSE;
    HWND hWnd = m_pPane->GetPaneHwnd();
    if (hWnd)
    {
        // Once the pointer is outside the window no more mouse moves arrive, so WM_MOUSELEAVE is
        // requested to let the owner clear the highlight. The request is used up by one leave and
        // is made again with each new highlight.
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, hWnd, 0};
        ::TrackMouseEvent(&tme);
    }
    m_bSelected = TRUE;
    Redraw();
    return TRUE;
}

// Tracks a press on a caption button until release and returns TRUE when it was released over the button.
// Escape, another button or a cancel ends it without a click; WM_QUIT is posted back for the outer loop.
BOOL CQKVDockingPaneCaptionButton::Click(CWnd* pWnd, CPoint pt, BOOL bClient)
{
    // A capture already held in this thread belongs to another mouse operation, and the press is
    // refused rather than ending it.
    if (::GetCapture() != NULL)
        return FALSE;
    HWND hWnd = pWnd->GetSafeHwnd();
    ::SetCapture(hWnd);
    BOOL bResult = FALSE;
    if (::GetCapture() == hWnd)
    {
        for (;;)
        {
            // The pressed look follows the pointer: dragging off the button releases it, dragging
            // back presses it again. It repaints only when this changes.
            BOOL bPressed = m_rcButton.PtInRect(pt);
            if (bPressed != m_bPressed)
            {
                m_bPressed = bPressed;
                Redraw();
            }
            MSG msg;
            if (!::GetMessage(&msg, NULL, 0, 0))
            {
                // WM_QUIT belongs to the outer loop.
                ::PostQuitMessage((int)msg.wParam);
                break;
            }
            if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN)
                break;
            if (msg.message == WM_KEYDOWN)
            {
                if (msg.wParam == VK_ESCAPE || ::GetCapture() != hWnd)
                    break;
                continue;
            }
            if (msg.message == WM_MOUSEMOVE)
            {
                // The casts to short keep the sign, since captured moves may lie left of or above
                // the window: 0xFFFB must read as -5, not 65531.
                pt = CPoint((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
                if (!bClient)
                {
                    pWnd->ClientToScreen(&pt);
                    // Non-client owners keep button rectangles in window coordinates, so the
                    // client point is converted by way of the screen.
                    ScreenToWindow(pWnd, &pt);
                }
                if (::GetCapture() != hWnd)
                    break;
                continue;
            }
            if (msg.message == WM_LBUTTONUP)
            {
                // Uses the state set at the top of the loop from the last mouse move; the release
                // message's own point is not read.
                bResult = m_bPressed;
                break;
            }
            // Dispatched messages run other handlers inside this loop. They may take the capture,
            // which the next test catches, but they must not destroy the button, because its
            // members are used afterwards.
            if (msg.message != WM_NCMOUSEMOVE)
                ::DispatchMessage(&msg);
            if (::GetCapture() != hWnd)
                break;
        }
    }
    // Released only if still held here, since ReleaseCapture would otherwise end another window's
    // capture.
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    m_bPressed = FALSE;
    // Brings the highlight in line with the last known pointer position, as no hot tracking ran
    // during the loop.
    OnMouseMove(pt);
    Redraw();
    return bResult;
}
