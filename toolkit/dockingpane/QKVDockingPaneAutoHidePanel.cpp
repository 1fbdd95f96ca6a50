/*
 * Keeps tab groups hidden at one side of the frame, shows their tabs in a strip there and slides a
 * group out on hover, click or drag. OnLayout cuts the strip from the frame rectangle and has
 * LayoutGroups build one tab manager per group; painting and hit testing then work from those
 * managers. A hit leads to ShowPane, which puts the group into a slide-out window held in
 * m_pActiveWnd until CloseAutoHideWindow or the destructor lets go of it. Panels share one paint
 * manager, so UsePosition has to run before anything is measured or drawn.
 */
#include "dockingpane/QKVDockingPaneAutoHidePanel.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneAutoHideWnd.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVPropExchange.h"
#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include <algorithm>

#include <windowsx.h>

namespace
{
// The navigate buttons of a row: arrows 0 and 1.
void SetArrowsMode(CQKVTabManager* pManager, int nMode)
{
    for (int nID = 0; nID <= 1; nID++)
        if (CQKVTabManagerNavigateButton* pButton = pManager->FindNavigateButton(nID))
        {
            pButton->SetFlags(nMode);
            // DrawPanel looks at both the flags and the rectangle of an arrow, so a hidden arrow
            // gives up its old place as well.
            if (nMode == qkvTabNavigateButtonNone)
                pButton->SetRect(CRect(0, 0, 0, 0));
        }
    // The close button is switched off in either mode, so changing the mode affects the arrows
    // alone.
    if (CQKVTabManagerNavigateButton* pClose = pManager->FindNavigateButton(qkvTabNavigateButtonClose))
        pClose->SetFlags(qkvTabNavigateButtonNone);
}
}

// Groups.

CQKVDockingPaneAutoHidePanel::CAutoHidePanelTabManager::CAutoHidePanelTabManager(
    CQKVDockingPaneAutoHidePanel* pPanel, CQKVDockingPaneTabbedContainer* pContainer)
    : m_pPanel(pPanel), m_pContainer(pContainer)
{
    // A group's own row never scrolls. When the tabs don't fit, LayoutGroups turns on the arrows
    // of the panel's row and shifts all groups together.
    SetArrowsMode(this, qkvTabNavigateButtonNone);
}

// A group has no window of its own, so a change in one group repaints the whole panel. The handle
// is tested because the panel can exist without a window, for example after its last group has
// left.
void CQKVDockingPaneAutoHidePanel::CAutoHidePanelTabManager::RedrawControl(LPCRECT /*lpRect*/, BOOL /*bAnimate*/)
{
    if (m_pPanel->m_hWnd)
        m_pPanel->Invalidate(FALSE);
}

BOOL CQKVDockingPaneAutoHidePanel::CAutoHidePanelTabManager::DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem,
                                                                      BOOL bDraw, CSize& szIcon) const
{
    return m_pPanel->DrawIcon(pDC, pt, pItem, bDraw, szIcon);
}

// The array holds plain pointers, so the managers are deleted before the base class drops the
// entries. CArray's RemoveAll is not virtual: called through a CArray pointer or reference it
// would skip the deletion.
void CQKVDockingPaneAutoHidePanel::CAutoHidePanelTabManagersArray::RemoveAll()
{
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetAt(i);
    CArray<CAutoHidePanelTabManager*, CAutoHidePanelTabManager*>::RemoveAll();
}

// Dragging over a tab slides its pane out, so that the drag can go on into the pane's own window.
// The strip itself accepts no data, hence DROPEFFECT_NONE in every case.
DROPEFFECT CQKVDockingPaneAutoHidePanel::CPanelDropTarget::OnDragOver(CWnd* /*pWnd*/, COleDataObject* /*pDataObject*/,
                                                                      DWORD /*dwKeyState*/, CPoint point)
{
    CQKVTabPaintManager* pPaintManager = m_pPanel->GetPaintManager();
    if (pPaintManager && pPaintManager->m_bSelectOnDragOver)
        if (CQKVDockingPane* pPane = m_pPanel->HitTestPane(point))
        {
            CQKVDockingPaneAutoHideWnd* pShown = m_pPanel->GetShownWindow();
            CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer());
            // OLE calls this again and again while the drag is over the panel. ShowPane is needed
            // only if nothing is out, another group is out, or this group has another pane
            // selected. It is called without focus, which leaves the focus where the drag began.
            if (pShown == NULL || pShown->GetContainer() != pGroup || pGroup->GetSelected() != pPane)
                m_pPanel->ShowPane(pPane, FALSE);
        }
    return DROPEFFECT_NONE;
}

// The panel.

CQKVDockingPaneAutoHidePanel::CQKVDockingPaneAutoHidePanel(CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneBaseContainer(qkvPaneTypeAutoHidePanel, pLayout), m_pActiveWnd(NULL), m_direction(0),
      m_pTabManagers(new CAutoHidePanelTabManagersArray(this)), m_pDropTarget(new CPanelDropTarget(this)),
      m_rcFrameRect(0, 0, 0, 0), m_nLength(0)
{
    // Arrows start hidden; LayoutGroups shows them once it finds that the tabs are too long.
    SetArrowsMode(this, qkvTabNavigateButtonNone);
}

CQKVDockingPaneAutoHidePanel::~CQKVDockingPaneAutoHidePanel()
{
    // The pointer is cleared before the window closes, so the panel no longer refers to a window
    // that is going away. CloseNow is called directly, so the application gets no collapse
    // notification here and can't refuse.
    if (m_pActiveWnd)
    {
        CQKVDockingPaneAutoHideWnd* pWnd = m_pActiveWnd;
        m_pActiveWnd = NULL;
        pWnd->CloseNow();
    }
    // The window goes while this class is still whole and before the tab managers are deleted,
    // because its message handlers read them.
    if (m_hWnd)
        DestroyWindow();
    delete m_pTabManagers;
    delete m_pDropTarget;
}

BOOL CQKVDockingPaneAutoHidePanel::CreatePanelWnd(CWnd* pParent)
{
    if (m_hWnd)
        return TRUE;
    if (pParent == NULL || pParent->GetSafeHwnd() == NULL)
        return FALSE;
    // Created with an empty rectangle; OnLayout gives the window its real place when it is called
    // with bApply set.
    if (!CreateEx(0, _T("QKVDockingPaneAutoHidePanel"), _T(""), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  0, 0, 0, 0, pParent->GetSafeHwnd(), NULL))
        return FALSE;
    // Registration needs a window handle, so it is repeated each time the panel window is created
    // anew.
    m_pDropTarget->Register(this);
    return TRUE;
}

void CQKVDockingPaneAutoHidePanel::AddPane(CQKVDockingPaneBase* pNode)
{
    m_lstPanes.AddTail(pNode);
    // Parent and docking site are set before the frame layout is requested, so a layout sees the
    // group as part of this panel.
    pNode->SetParentContainer(this);
    pNode->SetDockingSite(m_pDockingSite);
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pManager)
        pManager->RecalcFrameLayout(this, TRUE);
    pNode->OnParentContainerChanged(this);
    // The focus leaves a group that goes out of sight.
    HWND hwndFocus = ::GetFocus();
    HWND hwndNode = pNode->GetPaneHwnd();
    if (hwndFocus && hwndNode && (hwndFocus == hwndNode || ::IsChild(hwndNode, hwndFocus)) && pManager &&
        pManager->GetSite() && pManager->GetSite()->GetSafeHwnd())
        pManager->GetSite()->SetFocus();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Takes a group out of the panel; a node that isn't in the list is ignored. If the group is the
// one slid out, its window is asked to close before the group loses its parent.
void CQKVDockingPaneAutoHidePanel::RemovePane(CQKVDockingPaneBase* pPane)
{
    POSITION pos = m_lstPanes.Find(pPane);
    if (pos == NULL)
        return;
    m_lstPanes.RemoveAt(pos);
    if (m_pActiveWnd && m_pActiveWnd->GetContainer() == CQKVDockingPaneTabbedContainer::FromNode(pPane))
        CloseAutoHideWindow(FALSE, TRUE);
    if (m_hWnd)
        Invalidate(FALSE);
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, TRUE);
    // Without groups there is no strip to show. The panel object stays, and OnLayout creates the
    // window again when a group is added.
    if (m_lstPanes.IsEmpty() && m_hWnd)
        DestroyWindow();
    pPane->SetParentContainer(NULL);
}

// The strip's size across its side: a button height of 22 with margins of 2 and 2 gives 26. The
// same sum serves as height for the top and bottom panels and as width for the left and right
// ones. Without a paint manager it is 0.
int CQKVDockingPaneAutoHidePanel::GetPanelThickness() const
{
    CQKVTabPaintManager* pPaintManager = GetPaintManager();
    if (pPaintManager == NULL)
        return 0;
    CQKVTabPaintManager::CAppearanceSet* pSet = pPaintManager->GetAppearanceSet();
    CRect rcMargin = pSet->GetHeaderMargin();
    return pSet->GetButtonHeight(this) + rcMargin.top + rcMargin.bottom;
}

// Places the panel as a strip along its side of the frame rectangle and takes that strip from the
// rectangle; an empty panel destroys its window. A changed frame closes any slid-out group.
void CQKVDockingPaneAutoHidePanel::OnLayout(CWnd* pParent, CRect& rect, BOOL bApply)
{
    if (IsEmpty())
    {
        if (m_hWnd)
            DestroyWindow();
        return;
    }
    // If the window can't be created, the rectangle stays as it was and no space is reserved.
    if (m_hWnd == NULL && !CreatePanelWnd(pParent))
        return;
    // The comparison uses the rectangle as received, before this panel's strip is cut off. Both
    // sides of the test must be taken at this point, or every layout would look like a changed
    // frame and close the slid-out group.
    if (rect != m_rcFrameRect)
    {
        if (m_pActiveWnd)
            CloseAutoHideWindow(FALSE, TRUE);
        m_rcFrameRect = rect;
    }

    int nThickness = GetPanelThickness();
    // For a left panel of thickness 26 in a frame of (0, 0, 800, 600), the strip becomes (0, 0,
    // 26, 600) and the caller goes on with (26, 0, 800, 600).
    CRect rcStrip(rect);
    switch (m_direction)
    {
    case qkvDockLeftOf:
        rcStrip.right = rcStrip.left + nThickness;
        rect.left = rcStrip.right;
        break;
    case qkvDockRightOf:
        rcStrip.left = rcStrip.right - nThickness;
        rect.right = rcStrip.left;
        break;
    case qkvDockTopOf:
        rcStrip.bottom = rcStrip.top + nThickness;
        rect.top = rcStrip.bottom;
        break;
    default:
        rcStrip.top = rcStrip.bottom - nThickness;
        rect.bottom = rcStrip.top;
        break;
    }

    {
        // The tabs are laid out even if bApply is false. The rectangle starts at 0, 0 because tab
        // positions are client coordinates of the panel, and the inner block releases the DC
        // before the window is moved.
        CClientDC dc(this);
        LayoutGroups(&dc, CRect(0, 0, rcStrip.Width(), rcStrip.Height()));
    }
    if (bApply)
    {
        SetWindowPos(NULL, rcStrip.left, rcStrip.top, rcStrip.Width(), rcStrip.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate(FALSE);
    }
}

// Lays out the tabs of the hidden groups along the panel's side, one run of tabs per group with gaps in
// between. A vertical panel starts below a top panel that shows; scroll arrows appear when the tabs do
// not fit.
void CQKVDockingPaneAutoHidePanel::LayoutGroups(CDC* pDC, CRect rc)
{
    CQKVTabPaintManager* pPaintManager = GetPaintManager();
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pPaintManager == NULL || pManager == NULL)
        return;
    // Has to come before the first measurement, since the paint manager may still hold the
    // position of another panel.
    UsePosition(pPaintManager);
    BOOL bVertical = m_direction == qkvDockLeftOf || m_direction == qkvDockRightOf;
    // A vertical panel starts below a top panel that shows.
    int nOffset = 0;
    // The thickness is calculated from the appearance set and not read from the top panel's
    // window, so it doesn't matter whether that panel has been placed yet.
    if (bVertical && m_pLayout)
        if (CQKVDockingPaneAutoHidePanel* pTop = m_pLayout->GetAutoHidePanel(qkvDockTopOf))
            if (!pTop->IsEmpty())
                nOffset = pTop->GetPanelThickness();

    // Every layout builds the tab managers from scratch, so a CQKVTabManagerItem pointer must not
    // be kept across a layout. Groups that are empty get no manager and take up no room.
    m_pTabManagers->RemoveAll();
    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneTabbedContainer* pContainer = CQKVDockingPaneTabbedContainer::FromNode(m_lstPanes.GetNext(pos));
        if (pContainer == NULL || pContainer->IsEmpty())
            continue;
        CAutoHidePanelTabManager* pGroup = new CAutoHidePanelTabManager(this, pContainer);
        m_pTabManagers->Add(pGroup);
        POSITION posPane = pContainer->GetHeadPosition();
        while (posPane)
        {
            CQKVDockingPane* pPane = CQKVDockingPane::FromNode(pContainer->GetNext(posPane));
            CQKVTabManagerItem* pItem = pGroup->AddItem(-1);
            // HitTestPane casts this value back to CQKVDockingPane*, so exactly that pointer type
            // has to be stored.
            pItem->SetData((DWORD_PTR)pPane);
            pItem->SetCaption(pPane->GetShortTitle());
            pItem->SetColor(pPane->GetItemColor());
            pItem->SetEnabled((pPane->GetEnabled() & qkvPaneEnableClient) != 0);
            if (pPane == pContainer->GetSelected())
                pGroup->SetSelectedItem(pItem);
        }
    }

    CRect rcMargin = pPaintManager->GetAppearanceSet()->GetHeaderMargin();
    // Space between two groups: header margins of 2 and 2 give a gap of 12.
    int nGap = rcMargin.left + rcMargin.right + 8;
    int nEnd = bVertical ? rc.bottom : rc.right;
    int nStart = (bVertical ? rc.top : rc.left) + nOffset;
    // Places one group between two points along the side; across the side it gets the full
    // thickness of the strip.
    auto Place = [&](CAutoHidePanelTabManager* pGroup, int nFrom, int nTo) {
        CRect rcGroup(rc);
        if (bVertical)
            rcGroup.top = nFrom, rcGroup.bottom = nTo;
        else
            rcGroup.left = nFrom, rcGroup.right = nTo;
        pPaintManager->RepositionTabControl(pGroup, pDC, rcGroup);
    };
    // First pass: each group is offered all the room up to the far end, which yields its natural
    // length and with it the start of the next. With a gap of 12, groups of 100 and 80 start at 0
    // and 112, and nPos ends at 204.
    int nPos = nStart;
    for (INT_PTR i = 0; i < m_pTabManagers->GetSize(); i++)
    {
        Place(m_pTabManagers->GetAt(i), nPos, nEnd);
        nPos += m_pTabManagers->GetAt(i)->GetItemsLength() + nGap;
    }

    // Without scrolling the first pass is final, and tabs that don't fit run past the end of the
    // strip.
    if (!pManager->IsAutoHidePanelScroll())
        return;
    // The loop also added a gap after the last group, which is not part of the length: 204 - 0 -
    // 12 = 192.
    m_nLength = nPos - nStart - nGap;
    // The gap after the last group counts here: with nPos at 204, a strip of 200 gets arrows
    // although the last tab ends at 192.
    if (nPos > nEnd)
    {
        SetArrowsMode(this, qkvTabNavigateButtonAlways);
        CRect rcButtons(rc);
        if (bVertical)
            rcButtons.top = nStart;
        else
            rcButtons.left = nStart;
        pPaintManager->GetHeaderItemsRect(this, rcButtons);
        int nFar = bVertical ? rc.Height() : rc.Width();
        // The scroll offset is zero or negative. This stops the tabs from being scrolled further
        // than needed, for instance after the panel has grown. With a strip of 200, length 192,
        // gap 12 and nOffset 0, the tabs should reach 200 - 12 - 24 = 164. An offset of -60 would
        // end them at 132, so it becomes 164 - 192 = -28.
        if (m_nHeaderOffset < 0 && m_nHeaderOffset + m_nLength < nFar - nGap - nOffset - 24)
            m_nHeaderOffset = std::min(0, nFar - m_nLength - nGap - nOffset - 24);
        // Second pass: the groups move by the scroll offset, and each now gets just its own length
        // plus the gap instead of all the room to the far end.
        nPos = nStart + m_nHeaderOffset;
        for (INT_PTR i = 0; i < m_pTabManagers->GetSize(); i++)
        {
            int nLength = m_pTabManagers->GetAt(i)->GetItemsLength() + nGap;
            Place(m_pTabManagers->GetAt(i), nPos, nPos + nLength);
            nPos += nLength;
        }
    }
    else
    {
        SetArrowsMode(this, qkvTabNavigateButtonNone);
        // Once everything fits, old scrolling is dropped; otherwise the first tabs would stay out
        // of view with no arrows to bring them back.
        m_nHeaderOffset = 0;
    }
}

void CQKVDockingPaneAutoHidePanel::UsePosition(CQKVTabPaintManager* pPaintManager) const
{
    // The four panels share one tab paint manager, whose layout and drawing read its own position.
    if (pPaintManager->GetPosition() != GetPosition())
        pPaintManager->SetPosition(GetPosition());
}

// Paints an auto-hide panel: its background as one gradient across the frame (a right panel continues
// where the left one would end), then the tab runs of its groups that meet the clip box.
void CQKVDockingPaneAutoHidePanel::DrawPanel(CDC* pDC, CRect rcClient)
{
    CQKVTabPaintManager* pPaintManager = GetPaintManager();
    if (pPaintManager == NULL)
        return;
    UsePosition(pPaintManager);
    const CQKVPaintManagerColorGradient& grc = pPaintManager->GetColorSet()->m_clrSecondHeaderFill;
    COLORREF clrFrom = grc.clrLight.GetColor(), clrTo = grc.clrDark.GetColor();
    if (clrFrom == clrTo)
    {
        pDC->FillSolidRect(rcClient, clrTo);
    }
    else
    {
        // One gradient across the frame: a right panel continues where the left one would end.
        CRect rcGradient(rcClient);
        CWnd* pParent = GetParent();
        if (m_direction == qkvDockRightOf && pParent)
        {
            CRect rcParent, rcThis;
            pParent->GetClientRect(&rcParent);
            GetWindowRect(&rcThis);
            pParent->ScreenToClient(&rcThis);
            rcGradient.OffsetRect(rcParent.left + rcThis.right - rcParent.right - rcGradient.left, 0);
        }
        // The gradient spans at least half the full-screen width. With 1920 pixels, a strip 26
        // wide shows the first 26 of 960 pixels, not the whole colour range squeezed into it; the
        // last argument of the fill clips it to the panel.
        rcGradient.right = std::max((int)rcGradient.right, (int)rcGradient.left + ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
        QKVGetDrawHelpers()->GradientFillClipped(pDC, rcGradient, clrFrom, clrTo, TRUE, rcClient);
    }

    CRect rcClip;
    pDC->GetClipBox(&rcClip);
    CQKVTabManagerNavigateButton* pArrow = FindNavigateButton(qkvTabNavigateButtonLeft);
    // The saved state undoes the clip exclusion below. That matters for WM_PRINTCLIENT, where the
    // DC belongs to the caller.
    int nSaved = pDC->SaveDC();
    if (pArrow && pArrow->GetFlags() != qkvTabNavigateButtonNone && !pArrow->GetRect().IsRectEmpty())
    {
        // The arrows are drawn first, then everything from the left arrow to the end of the strip
        // is excluded from clipping. Tabs scrolled beneath the arrows therefore can't paint over
        // them.
        pPaintManager->DrawTabControl(this, pDC, rcClient);
        CRect rcExclude(rcClient);
        if (CQKVTabPaintManager::IsHorizontal(GetPosition()))
            rcExclude.left = pArrow->GetRect().left;
        else
            rcExclude.top = pArrow->GetRect().top;
        pDC->ExcludeClipRect(rcExclude);
    }
    for (INT_PTR i = 0; i < m_pTabManagers->GetSize(); i++)
    {
        CAutoHidePanelTabManager* pGroup = m_pTabManagers->GetAt(i);
        CRect rcGroup = pGroup->GetControlRect(), rcAny;
        if (rcAny.IntersectRect(rcGroup, rcClip))
            pPaintManager->DrawTabControl(pGroup, pDC, rcGroup);
    }
    pDC->RestoreDC(nSaved);
}

// Finds the pane whose tab is at a client point, or NULL between and beyond the tabs. It knows
// nothing of the arrows, which can lie over scrolled tabs, so the move, hover and left click
// handlers look at m_pHighlightedNavigateButton first.
CQKVDockingPane* CQKVDockingPaneAutoHidePanel::HitTestPane(CPoint point) const
{
    for (INT_PTR i = 0; i < m_pTabManagers->GetSize(); i++)
        if (CQKVTabManagerItem* pItem = m_pTabManagers->GetAt(i)->HitTest(point))
            return (CQKVDockingPane*)pItem->GetData();
    return NULL;
}

// Slides an auto-hidden pane out of this panel. If it is already out, it only takes the focus (and a
// slide-in under way is turned back); otherwise other slid-out panes close first and the site may
// refuse the expansion.
void CQKVDockingPaneAutoHidePanel::ShowPane(CQKVDockingPane* pPane, BOOL bSetFocus)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    CQKVDockingPaneTabbedContainer* pContainer =
        pPane ? CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer()) : NULL;
    // The pane's group must hang directly in this panel; a null pane, a pane without a group and a
    // group docked elsewhere are all ignored.
    if (pManager == NULL || pContainer == NULL || pContainer->GetContainer() != this)
        return;
    if (m_pActiveWnd && m_pActiveWnd->GetContainer() == pContainer && pContainer->GetSelected() == pPane)
    {
        if (bSetFocus)
            pContainer->SelectPane(pPane, TRUE, TRUE);
        if (m_pActiveWnd->IsSlidingIn())
            m_pActiveWnd->OnCloseWatchTick();
        return;
    }
    // Covers the panels of all sides, not just this one. It happens before the application is
    // asked, so if the expansion is refused the other groups have already been told to close.
    CloseAllAutoHideWindows();
    if (pManager->NotifyAction(qkvDockActionExpanding, pPane))
        return;
    // Selected without focus for now, since the slide-out window doesn't exist yet; the focus
    // follows once it does.
    pContainer->SelectPane(pPane, FALSE, TRUE);
    if (pContainer->GetPaneHwnd() == NULL)
        pContainer->CreateContainer();
    CQKVDockingPaneAutoHideWnd* pWnd = new CQKVDockingPaneAutoHideWnd(this, pContainer);
    // The constructor can't return an error, so a missing handle is the sign of failure. Only such
    // a window is deleted here; one that was created ends through CloseNow or its close timer.
    if (pWnd->GetSafeHwnd() == NULL)
    {
        delete pWnd;
        return;
    }
    if (bSetFocus)
        pContainer->SelectPane(pPane, TRUE, TRUE);
    if (m_hWnd)
        Invalidate(FALSE);
    pManager->RecalcFrameLayout(this, FALSE);
    // Set only after the frame layout. OnLayout closes the window in m_pActiveWnd when the frame
    // rectangle has changed, and would otherwise be able to close the one just opened.
    m_pActiveWnd = pWnd;
}

// Lets go of the slid-out window. Unless bForce is set, this happens only while
// s_bCloseAutoHideWhenLeft is on. With bDelayed the group is freed at once and the window ends
// later through a timer; otherwise the window closes at once.
void CQKVDockingPaneAutoHidePanel::CloseAutoHideWindow(BOOL bDelayed, BOOL bForce)
{
    CQKVDockingPaneAutoHideWnd* pWnd = m_pActiveWnd;
    if ((!CQKVDockingPaneAutoHideWnd::s_bCloseAutoHideWhenLeft && !bForce) || pWnd == NULL)
        return;
    CQKVDockingPaneTabbedContainer* pContainer = pWnd->GetContainer();
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pContainer && pManager)
    {
        CQKVDockingPane* pSelected = pContainer->GetSelected();
        // A nonzero answer refuses the collapse and leaves the window out. The question is asked
        // even when bForce is set, so callers can't count on the window being gone.
        if (pSelected && pManager->NotifyAction(qkvDockActionCollapsing, pSelected))
            return;
        if (pSelected)
            pManager->NotifyAction(qkvDockActionCollapsed, pSelected);
    }
    // From here on the panel counts as having nothing slid out, even though the window itself may
    // live on until its timer fires.
    m_pActiveWnd = NULL;
    if (bDelayed && pContainer)
    {
        if (pContainer->GetPaneHwnd())
            ::ShowWindow(pContainer->GetPaneHwnd(), SW_HIDE);
        // The group returns to the docking site and the window forgets both group and panel.
        // Either may have moved or gone when the timer fires 50 ms later, and the window must not
        // touch them then.
        pContainer->SetDockingSite(pManager ? pManager->GetSite() : NULL);
        pWnd->ForgetContainer();
        pWnd->ForgetPanel();
        pWnd->SetTimer(CQKVDockingPaneAutoHideWnd::kTimerClose, 50, NULL);
    }
    else
    {
        pWnd->CloseNow();
    }
}

void CQKVDockingPaneAutoHidePanel::CloseAllAutoHideWindows()
{
    if (m_pLayout == NULL)
        return;
    // The four sides have the indexes 0 to 3, the same range that DoPropExchange accepts; a side
    // without a panel gives NULL.
    for (int i = 0; i < 4; i++)
        if (CQKVDockingPaneAutoHidePanel* pPanel = m_pLayout->GetAutoHidePanel(i))
            pPanel->CloseAutoHideWindow(FALSE, TRUE);
}

// Lays out the tabs again within the window's present size. Moving the strip or changing its
// thickness is left to OnLayout.
void CQKVDockingPaneAutoHidePanel::RecalcLayout(BOOL /*bPositionChildren*/)
{
    if (m_hWnd == NULL)
        return;
    CRect rc;
    GetClientRect(&rc);
    CClientDC dc(this);
    LayoutGroups(&dc, rc);
    Invalidate(FALSE);
}

void CQKVDockingPaneAutoHidePanel::Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap,
                                        DWORD /*dwIgnoredOptions*/)
{
    CQKVDockingPaneAutoHidePanel* pSource = FromNode(pClone);
    if (pSource == NULL)
        return;
    m_direction = pSource->m_direction;
    m_szDocking = pSource->m_szDocking;
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    // The site comes from this panel's own manager, not from the source, because the copy may
    // belong to another layout. AddPane passes it on to each cloned group.
    m_pDockingSite = pManager ? pManager->GetSite() : NULL;
    CQKVDockingPaneBaseList lst;
    // The loop walks a copy of the list, so changes to the source's list during cloning can't
    // upset it.
    lst.AddTail(&pSource->m_lstPanes);
    POSITION pos = lst.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pChild = lst.GetNext(pos);
        // Empty groups are dropped only when no map is given; with a map they are cloned like the
        // others.
        if (pMap == NULL && pChild->IsEmpty())
            continue;
        if (CQKVDockingPaneBase* pNew = pChild->Clone(m_pLayout, pMap, 0))
            AddPane(pNew);
    }
}

void CQKVDockingPaneAutoHidePanel::OnChildContainerChanged(CQKVDockingPaneBase* /*pContainer*/)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (m_pActiveWnd)
    {
        if (CQKVDockingPaneAutoHideWnd::s_bCloseAutoHideWhenLeft)
        {
            // bForce isn't needed because the setting was just tested. While the manager is
            // attaching, the close is delayed, so the window isn't destroyed in the middle of that
            // work.
            CloseAutoHideWindow(pManager && pManager->IsAttaching());
            return;
        }
        // With automatic closing off, the group stays out and its window adapts to the changed
        // content.
        m_pActiveWnd->RecalcLayout();
    }
    if (pManager)
        pManager->RecalcFrameLayout(this, TRUE);
}

// Saves or loads an auto-hide panel: its side and its tab groups as references to their sections. A
// loaded panel takes its side in the layout only once all its groups were read and found sound.
BOOL CQKVDockingPaneAutoHidePanel::DoPropExchange(CQKVPropExchange* pPX)
{
    BOOL bResult = CQKVDockingPaneBase::DoPropExchange(pPX);
    long nDirection = m_direction;
    bResult &= QKVExchangeLongNoDefault(pPX, _T("Direction"), nDirection);
    if (pPX->IsStoring())
    {
        long nPanes = (long)m_lstPanes.GetCount();
        bResult &= QKVExchangeLong(pPX, _T("Panes"), nPanes, 0);
        // Group sections are numbered from 1 in list order, and loading reads them from 1 to the
        // stored count, so the order of the tabs survives.
        int i = 1;
        POSITION pos = m_lstPanes.GetHeadPosition();
        while (pos)
            bResult &= QKVDockingPaneWriteReference(pPX, QKVDockingPaneSectionName(i++), m_lstPanes.GetNext(pos));
        return bResult;
    }

    // One panel per side: a direction outside the four sides, or taken already, is damaged data.
    if (nDirection < 0 || nDirection > 3 || m_pLayout == NULL || m_pLayout->GetAutoHidePanel((int)nDirection))
        return FALSE;
    m_direction = (int)nDirection;
    long nPanes = 0;
    QKVExchangeLong(pPX, _T("Panes"), nPanes, 0);
    // A count of zero or less reads no groups and gives an empty panel.
    for (long i = 1; i <= nPanes; i++)
    {
        CQKVDockingPaneBase* pNode = NULL;
        // The reference must lead to a tab group that has no container yet. A group listed twice
        // is rejected the second time, because AddPane has already given it this panel as its
        // container.
        if (!QKVDockingPaneReadReference(pPX, QKVDockingPaneSectionName(i), pNode) || pNode == NULL ||
            pNode->GetType() != qkvPaneTypeTabbedContainer || pNode->GetContainer() != NULL)
            return FALSE;
        AddPane(pNode);
    }
    m_pLayout->SetAutoHidePanel(m_direction, this);
    return TRUE;
}

void CQKVDockingPaneAutoHidePanel::DeletePane()
{
    // The layout drops its pointer first, since InternalRelease may delete this object; nothing
    // may use the panel after that call.
    if (m_pLayout)
        m_pLayout->ForgetAutoHidePanel(this);
    InternalRelease();
}

// The panel's own tab row.

void CQKVDockingPaneAutoHidePanel::Reposition()
{
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, FALSE);
}

// NULL while the panel has no manager; layout, drawing, thickness and drag handling test for that
// before they use it.
CQKVTabPaintManager* CQKVDockingPaneAutoHidePanel::GetPaintManager() const
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    return pManager ? pManager->GetPaintManager()->GetPanelPaintManager() : NULL;
}

void CQKVDockingPaneAutoHidePanel::RedrawControl(LPCRECT /*lpRect*/, BOOL /*bAnimate*/)
{
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CQKVDockingPaneAutoHidePanel::DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw,
                                            CSize& szIcon) const
{
    return CQKVDockingPaneTabbedContainer::DrawPaneIcon(GetPaintManager(), pDC, pt, pItem, bDraw, szIcon);
}

// The tab position is the opposite of the panel's side: a left panel has tabs of the right
// position, so they point into the frame. Any other direction is treated as the bottom side, as in
// OnLayout.
int CQKVDockingPaneAutoHidePanel::GetPosition() const
{
    switch (m_direction)
    {
    case qkvDockLeftOf:
        return qkvTabPositionRight;
    case qkvDockRightOf:
        return qkvTabPositionLeft;
    case qkvDockTopOf:
        return qkvTabPositionBottom;
    }
    return qkvTabPositionTop;
}

// Messages.

void CQKVDockingPaneAutoHidePanel::OnMouseMove(CPoint point)
{
    // The panel's own row goes first because it decides whether an arrow is highlighted. If one
    // is, the groups are given the point (-1, -1), so a tab beneath the arrow isn't highlighted
    // too.
    PerformMouseMove(this, point);
    CPoint ptGroups = m_pHighlightedNavigateButton ? CPoint(-1, -1) : point;
    for (INT_PTR i = 0; i < m_pTabManagers->GetSize(); i++)
        m_pTabManagers->GetAt(i)->PerformMouseMove(this, ptGroups);
    if (ptGroups.x >= 0 && HitTestPane(ptGroups))
    {
        // Windows ends hover tracking once it has sent WM_MOUSEHOVER, so each move over a tab
        // requests it again. A negative s_nHoverTime selects the system's hover time; 400 would
        // mean 400 ms.
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd,
                               CQKVDockingPaneAutoHideWnd::s_nHoverTime < 0
                                   ? (DWORD)HOVER_DEFAULT
                                   : (DWORD)CQKVDockingPaneAutoHideWnd::s_nHoverTime};
        ::TrackMouseEvent(&tme);
    }
}

void CQKVDockingPaneAutoHidePanel::OnLButtonDown(CPoint point)
{
    // An arrow takes the click before any tab that was scrolled beneath it.
    if (m_pHighlightedNavigateButton)
    {
        PerformClick(this, point, TRUE);
        return;
    }
    CQKVDockingPane* pPane = HitTestPane(point);
    if (pPane == NULL)
        return;
    CQKVDockingPaneTabbedContainer* pContainer = CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer());
    // A pane that is already out only needs the focus; another pane, even one of the same group,
    // goes through ShowPane.
    if (m_pActiveWnd && pContainer && m_pActiveWnd->GetContainer() == pContainer && pContainer->GetSelected() == pPane)
        pPane->SetFocus();
    else
        ShowPane(pPane, TRUE);
}

// An auto-hide panel's messages: buffered painting, hovering over or clicking a tab slides its group
// out, and a right click asks the owner for a context menu.
LRESULT CQKVDockingPaneAutoHidePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only meaningful for mouse messages. The macros keep the sign, so points left of or above the
    // panel stay negative.
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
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
        DrawPanel(&buffer, rc);
        return 0;
    }
    case WM_PRINTCLIENT:
    {
        CRect rc;
        GetClientRect(&rc);
        DrawPanel(CDC::FromHandle((HDC)wParam), rc);
        return TRUE;
    }
    // DrawPanel fills the whole client area itself; erasing it beforehand would only cause
    // flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return 0;
    case WM_MOUSELEAVE:
        // A point outside every tab and arrow clears the highlight.
        OnMouseMove(CPoint(-1, -1));
        return 0;
    case WM_MOUSEHOVER:
        if (m_pHighlightedNavigateButton == NULL)
            if (CQKVDockingPane* pPane = HitTestPane(point))
            {
                CQKVDockingPaneTabbedContainer* pContainer =
                    CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer());
                BOOL bShown = m_pActiveWnd && pContainer && m_pActiveWnd->GetContainer() == pContainer &&
                              pContainer->GetSelected() == pPane;
                // Hovering slides a pane out only while the panel's top-level window is active, so
                // the mouse passing over an inactive frame opens nothing. The focus stays where it
                // is, unlike with a click.
                if (::IsTopParentActive(m_hWnd) && !bShown)
                    ShowPane(pPane, FALSE);
            }
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(point);
        return 0;
    case WM_RBUTTONDOWN:
        if (CQKVDockingPane* pPane = HitTestPane(point))
            if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
                pManager->NotifyOwner(QKV_DPN_RIGHT_CLICK, (LPARAM) static_cast<CQKVDockingPaneBase*>(pPane));
        return 0;
    case WM_RBUTTONUP:
        if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        {
            // The pane is NULL if the click missed all tabs, and the owner is still asked. The
            // structure lives on the stack, so the owner may use it only during the call; its
            // point is converted to screen coordinates first.
            QKV_DOCKINGPANE_CLICK menu = {HitTestPane(point), this, {point.x, point.y}, {0, 0, 0, 0}};
            ClientToScreen(&menu.pt);
            pManager->NotifyOwner(QKV_DPN_CONTEXT_MENU, (LPARAM)&menu);
        }
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
