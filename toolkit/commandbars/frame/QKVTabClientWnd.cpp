#include "commandbars/frame/QKVTabClientWnd.h"

#include <framework/Gdi.h>

#include "common/QKVDCGuards.h"
#include "common/QKVResourceManager.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/frame/QKVControlTabWorkspace.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "markup/QKVMarkup.h"
#include "QKVCommandBarsResource.h"

#include <algorithm>
#include <vector>

namespace
{
// The frame parts a child loses while it is a tab; the item's data keeps the bits it had.
const DWORD kChildFrameStyles = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// How near a group's far edge a dropped tab splits a new group off.
const int kSplitZone = 30;
// The MDI client's request to itself to show scroll bars for children beyond its edges.
const UINT kMDICalcChildScroll = 0x003F;

BOOL IsMDIChild(HWND hWnd)
{
    return (::GetWindowLong(hWnd, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
}

CQKVCommandBars* CommandBarsOf(CMDIFrameWnd* pFrame)
{
    CQKVCommandBarsSiteBase<CMDIFrameWnd>* pSite = dynamic_cast<CQKVCommandBarsSiteBase<CMDIFrameWnd>*>(pFrame);
    return pSite ? pSite->GetCommandBars() : NULL;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// A group

CQKVTabClientWnd::CWorkspace::CWorkspace() : m_pTabClient(NULL), m_dShare(100.0)
{
}

CQKVTabClientWnd::CWorkspace::~CWorkspace()
{
}

CQKVTabManagerItem* CQKVTabClientWnd::CWorkspace::FindItem(HWND hWnd) const
{
    for (int i = 0; i < GetItemCount(); i++)
        if (GetItem(i)->GetHandle() == hWnd)
            return GetItem(i);
    return NULL;
}

void CQKVTabClientWnd::CWorkspace::Reposition()
{
    if (!m_pTabClient)
        return;
    if (m_pTabClient->m_bLockRedraw)
        m_pTabClient->m_bLayoutPending = TRUE;
    else
        m_pTabClient->RecalcLayout(FALSE);
}

HICON CQKVTabClientWnd::CWorkspace::GetItemIcon(const CQKVTabManagerItem* pItem) const
{
    return m_pTabClient ? m_pTabClient->GetItemIcon(pItem) : NULL;
}

COLORREF CQKVTabClientWnd::CWorkspace::GetItemColor(const CQKVTabManagerItem* pItem) const
{
    COLORREF clr = m_pTabClient ? m_pTabClient->GetItemColor(pItem) : (COLORREF)-1;
    if (clr == (COLORREF)-1)
        return CQKVTabManager::GetItemColor(pItem);
    return CQKVTabManager::GetAutomaticColor(clr);
}

CString CQKVTabClientWnd::CWorkspace::GetItemTooltip(const CQKVTabManagerItem* pItem) const
{
    return m_pTabClient ? m_pTabClient->GetItemTooltip(pItem) : CString();
}

CQKVTabPaintManager* CQKVTabClientWnd::CWorkspace::GetPaintManager() const
{
    return m_pTabClient ? m_pTabClient->m_pPaintManager : NULL;
}

void CQKVTabClientWnd::CWorkspace::RedrawControl(LPCRECT lpRect, BOOL bAnimate)
{
    (void)bAnimate;
    if (m_pTabClient && m_pTabClient->m_hWnd && !m_pTabClient->m_bLockRedraw)
        m_pTabClient->InvalidateRect(lpRect, FALSE);
}

BOOL CQKVTabClientWnd::CWorkspace::IsAllowReorder() const
{
    return m_pTabClient ? m_pTabClient->m_bAllowReorder : FALSE;
}

void CQKVTabClientWnd::CWorkspace::SetAllowReorder(BOOL bAllowReorder)
{
    if (m_pTabClient)
        m_pTabClient->m_bAllowReorder = bAllowReorder;
}

BOOL CQKVTabClientWnd::CWorkspace::IsDrawStaticFrame() const
{
    CQKVTabPaintManager* pPaintManager = GetPaintManager();
    return pPaintManager && pPaintManager->m_bStaticFrame && !m_pTabClient->m_bEnableGroups;
}

BOOL CQKVTabClientWnd::CWorkspace::DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw,
                                            CSize& szIcon) const
{
    CQKVTabPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager || !pPaintManager->m_bIconRoom)
        return FALSE;
    if (!pItem)
        return TRUE;
    if (bDraw)
    {
        HICON hIcon = GetItemIcon(pItem);
        if (hIcon && pDC)
            ::DrawIconEx(pDC->GetSafeHdc(), pt.x, pt.y, hIcon, szIcon.cx, szIcon.cy, 0, NULL, DI_NORMAL);
    }
    return TRUE;
}

CQKVMarkupContext* CQKVTabClientWnd::CWorkspace::GetMarkupContext() const
{
    return m_pTabClient ? m_pTabClient->GetMarkupContext() : NULL;
}

void CQKVTabClientWnd::CWorkspace::OnItemClick(CQKVTabManagerItem* pItem)
{
    if (!m_pTabClient || !pItem)
        return;
    HWND hWndChild = pItem->GetHandle();
    if (!::IsWindow(hWndChild))
        return;
    SetSelectedItem(pItem);
    m_pTabClient->SetActiveWorkspace(this);
    m_pTabClient->ActivateChild(CWnd::FromHandle(hWndChild));

    // The focus goes into the child unless it is there already (or in a window the child owns).
    HWND hWndFocus = ::GetFocus();
    BOOL bInside = hWndFocus && (hWndFocus == hWndChild || ::IsChild(hWndChild, hWndFocus));
    for (HWND hWndOwner = hWndFocus ? ::GetWindow(hWndFocus, GW_OWNER) : NULL; hWndOwner && !bInside;
         hWndOwner = ::GetWindow(hWndOwner, GW_OWNER))
        bInside = hWndOwner == hWndChild || ::IsChild(hWndChild, hWndOwner);
    if (!bInside)
        ::SetFocus(hWndChild);
}

BOOL CQKVTabClientWnd::CWorkspace::OnBeforeItemClick(CQKVTabManagerItem* pItem)
{
    return m_pTabClient ? m_pTabClient->OnBeforeItemClick(pItem) : TRUE;
}

void CQKVTabClientWnd::CWorkspace::OnNavigateButtonClick(CQKVTabManagerNavigateButton* pButton)
{
    if (!m_pTabClient || pButton->GetID() != qkvTabNavigateButtonClose)
    {
        CQKVTabManager::OnNavigateButtonClick(pButton);
        return;
    }
    CQKVTabManagerItem* pItem = pButton->GetItem() ? pButton->GetItem() : GetSelectedItem();
    m_pTabClient->PostMessage(WM_IDLEUPDATECMDUI);
    if (pItem && ::IsWindow(pItem->GetHandle()))
        ::SendMessage(pItem->GetHandle(), WM_CLOSE, 0, 0);
}

BOOL CQKVTabClientWnd::CWorkspace::IsMouseLocked() const
{
    return QKVGetThreadMouseManager()->GetTrackedCount() > 0;
}

CWnd* CQKVTabClientWnd::CWorkspace::GetParentWindow() const
{
    return m_pTabClient;
}

// Drags a document tab of the MDI tab client until the button is released. Inside the tab row the tab
// swaps places with those it passes (against where the tabs lay when the drag began, so it does not
// flicker back and forth); dragged out of the row with groups enabled, a tracker shows where a new tab
// group would go, and the drop moves the document there, or offers the group menu over the client.
// Escape, a right click or losing the capture cancels. A single tab is only clicked.
void CQKVTabClientWnd::CWorkspace::TrackItemReorder(CWnd* pWnd, CPoint point, CQKVTabManagerItem* pItem)
{
    CQKVTabClientWnd* pClient = m_pTabClient;
    if (!pClient)
    {
        CQKVTabManager::TrackItemReorder(pWnd, point, pItem);
        return;
    }
    if (pClient->GetWorkspaceCount() == 1 && GetItemCount() == 1)
    {
        OnItemClick(pItem);
        return;
    }

    HWND hWnd = pWnd->GetSafeHwnd();
    pItem->InternalAddRef();
    SetSelectedItem(pItem);
    pClient->m_bLockRedraw = TRUE;
    pClient->SetActiveWorkspace(this);
    pClient->m_bLockRedraw = FALSE;
    if (GetPaintManager()->m_bHighlightHotTab)
        m_pPressed = pItem;
    pWnd->SetCapture();
    Reposition();

    // The swap targets stay where the items lay when the drag began.
    std::vector<CRect> arrTargets;
    for (int i = 0; i < GetItemCount(); i++)
        arrTargets.push_back(GetItem(i)->GetRect());

    BOOL bAccepted = FALSE, bTracking = FALSE;
    CPoint ptLast = point;
    while (::GetCapture() == hWnd)
    {
        MSG msg;
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (::GetCapture() != hWnd)
        {
            ::DispatchMessage(&msg);
            break;
        }
        if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN ||
            (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        if (msg.message == WM_LBUTTONUP)
        {
            bAccepted = TRUE;
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR)
            continue;
        if (msg.message != WM_MOUSEMOVE)
        {
            ::DispatchMessage(&msg);
            continue;
        }
        ptLast = CPoint((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
        CRect rcHeader = GetHeaderRect();
        if (rcHeader.IsRectEmpty() || rcHeader.PtInRect(ptLast))
        {
            if (bTracking)
            {
                pClient->EndTracker();
                bTracking = FALSE;
                ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
            }
            if (HasItem(pItem))
                SwapWithItemAt(pItem, arrTargets, ptLast);
        }
        else if (pClient->m_bEnableGroups)
        {
            if (!bTracking)
            {
                pClient->StartTracker();
                bTracking = TRUE;
            }
            pClient->UpdateDropTarget(ptLast, pItem);
        }
    }

    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    m_pPressed = NULL;
    PerformMouseMove(pWnd, ptLast);
    if (HasItem(pItem))
        OnItemClick(pItem);
    if (bTracking)
    {
        pClient->EndTracker();
        ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
        int nKind = pClient->m_nDropKind;
        CWorkspace* pTarget = pClient->m_pDropWorkspace;
        pClient->m_nDropKind = qkvDropNone;
        pClient->m_pDropWorkspace = NULL;
        if (bAccepted && nKind == qkvDropClient)
        {
            CPoint ptScreen = ptLast;
            pWnd->ClientToScreen(&ptScreen);
            pClient->ShowWorkspaceMenu(ptScreen);
        }
        else if (bAccepted && nKind >= qkvDropTabs && pItem->GetTabManager())
        {
            pClient->MoveItemToGroup(pItem, pTarget, nKind);
        }
    }
    pItem->InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// The client: set-up

CQKVTabClientWnd::CQKVTabClientWnd()
    : m_pFrame(NULL), m_pActiveWorkspace(NULL), m_pPaintManager(new CQKVTabPaintManager()), m_bEnableGroups(FALSE),
      m_bStacked(FALSE), m_nSplitterWidth(4), m_bLockRedraw(FALSE), m_bLayoutPending(FALSE), m_bAllowReorder(TRUE),
      m_bInRecalcLayout(FALSE), m_pWorkspaceControl(NULL), m_pMarkupContext(NULL), m_pDropWorkspace(NULL),
      m_nDropKind(qkvDropNone),
      m_pDesktopDC(NULL), m_bDesktopLocked(FALSE)
{
    m_pPaintManager->SetAppearance(qkvTabAppearancePropertyPage2003);
    m_hCursorDrag = QKVGetResourceManager()->LoadCursor(QKV_IDC_WORKSPACE_DRAG);
    m_hCursorNoDrop = QKVGetResourceManager()->LoadCursor(QKV_IDC_WORKSPACE_NODROP);
}

CQKVTabClientWnd::~CQKVTabClientWnd()
{
    EndTracker();
    Detach();
    SetWorkspaceControl(NULL);
    QKVGetHookManager()->RemoveAllHooks(this);
    for (int i = 0; i < GetWorkspaceCount(); i++)
    {
        m_pPaintManager->RemoveManager(m_arrWorkspaces[i]);
        delete m_arrWorkspaces[i];
    }
    m_arrWorkspaces.RemoveAll();
    m_pPaintManager->InternalRelease();
    QKVMarkupReleaseContext(&m_pMarkupContext);
}

BOOL CQKVTabClientWnd::Attach(CMDIFrameWnd* pFrame, BOOL bEnableGroups)
{
    if (m_hWnd || !pFrame || !::IsWindow(pFrame->m_hWndMDIClient))
        return FALSE;
    if (!SubclassWindow(pFrame->m_hWndMDIClient))
        return FALSE;
    m_pFrame = pFrame;
    m_bEnableGroups = bEnableGroups;
    // Our painting covers the whole client; the children must not be painted over.
    ModifyStyle(0, WS_CLIPCHILDREN);
    // The groups always fit the client: no scroll bars.
    ShowScrollBar(SB_BOTH, FALSE);
    QKVGetHookManager()->SetHook(pFrame->m_hWnd, this);
    if (GetWorkspaceCount() == 0)
        m_pActiveWorkspace = AddWorkspace();
    UpdateContents();
    RecalcLayout(TRUE);
    return TRUE;
}

void CQKVTabClientWnd::Detach()
{
    if (!m_hWnd)
        return;
    for (int i = 0; i < GetWorkspaceCount(); i++)
    {
        CWorkspace* pWorkspace = m_arrWorkspaces[i];
        for (int j = 0; j < pWorkspace->GetItemCount(); j++)
        {
            HWND hWndChild = pWorkspace->GetItem(j)->GetHandle();
            ShowChildFrame(hWndChild, TRUE);
            if (::IsWindow(hWndChild))
                QKVGetHookManager()->RemoveHook(hWndChild, this);
        }
        pWorkspace->DeleteAllItems();
    }
    while (GetWorkspaceCount() > 1)
        RemoveWorkspace(GetWorkspaceCount() - 1);
    m_pActiveWorkspace = GetWorkspace(0);
    SetWorkspaceControl(NULL);
    if (m_pFrame && m_pFrame->m_hWnd)
        QKVGetHookManager()->RemoveHook(m_pFrame->m_hWnd, this);
    UnsubclassWindow();
    CMDIFrameWnd* pFrame = m_pFrame;
    m_pFrame = NULL;
    if (pFrame && pFrame->m_hWnd && pFrame->m_hWndMDIClient)
        ::InvalidateRect(pFrame->m_hWndMDIClient, NULL, TRUE);
}

void CQKVTabClientWnd::SetPaintManager(CQKVTabPaintManager* pPaintManager)
{
    if (!pPaintManager || pPaintManager == m_pPaintManager)
        return;
    for (int i = 0; i < GetWorkspaceCount(); i++)
        m_pPaintManager->RemoveManager(m_arrWorkspaces[i]);
    m_pPaintManager->InternalRelease();
    m_pPaintManager = pPaintManager;
    m_pPaintManager->InternalAddRef();
    for (int i = 0; i < GetWorkspaceCount(); i++)
        m_pPaintManager->AddManager(m_arrWorkspaces[i]);
    RecalcLayout(FALSE);
}

void CQKVTabClientWnd::EnableGrouping(BOOL bEnable)
{
    if (m_bEnableGroups == bEnable || (bEnable && m_pWorkspaceControl))
        return;
    m_bEnableGroups = bEnable;
    if (!bEnable && GetWorkspaceCount() > 1)
    {
        // Every tab goes into the first group.
        m_bLockRedraw = TRUE;
        CWorkspace* pFirst = m_arrWorkspaces[0];
        while (GetWorkspaceCount() > 1)
        {
            CWorkspace* pOther = m_arrWorkspaces[1];
            while (pOther->GetItemCount() > 0)
            {
                CQKVTabManagerItem* pItem = pOther->GetItem(0);
                pItem->InternalAddRef();
                pOther->DeleteItem(0);
                pFirst->AddItem(-1, pItem);
            }
            RemoveWorkspace(1);
        }
        pFirst->SetShare(100.0);
        m_pActiveWorkspace = pFirst;
        m_bLockRedraw = FALSE;
        // The active child stays the selected tab.
        UpdateContents();
    }
    RecalcLayout(TRUE);
}

// Moves the MDI tabs onto a bar control (or back into the client with NULL). Grouping is turned off first,
// since a bar shows one group; the tabs move to the new group in their order, keeping the selected one, and
// the previous control becomes a plain button again.
void CQKVTabClientWnd::SetWorkspaceControl(CQKVControlTabWorkspace* pControl)
{
    if (pControl == m_pWorkspaceControl || (pControl && pControl->GetTabClient()))
        return;
    if (pControl)
        EnableGrouping(FALSE);
    BOOL bLocked = m_bLockRedraw;
    m_bLockRedraw = TRUE;

    // With tabs on a bar, or grouping off, there is one group: its tabs move over in their order.
    CWorkspace* pOld = GetWorkspace(0);
    CQKVControlTabWorkspace* pOldControl = m_pWorkspaceControl;
    CWorkspace* pNew = pControl;
    if (pControl)
        pControl->InternalAddRef();
    else
        pNew = new CWorkspace();
    pNew->m_pTabClient = this;
    pNew->SetTabCloseMode(0);
    m_pPaintManager->AddManager(pNew);
    if (pOld)
    {
        CQKVTabManagerItem* pSelected = pOld->GetSelectedItem();
        while (pOld->GetItemCount() > 0)
        {
            CQKVTabManagerItem* pItem = pOld->GetItem(0);
            pItem->InternalAddRef();
            pOld->DeleteItem(0);
            pNew->AddItem(-1, pItem);
        }
        pNew->SetSelectedItem(pSelected);
        m_arrWorkspaces[0] = pNew;
        m_pPaintManager->RemoveManager(pOld);
        pOld->m_pTabClient = NULL;
        if (pOld != pOldControl)
            delete pOld;
    }
    else
    {
        m_arrWorkspaces.Add(pNew);
    }
    if (m_pDropWorkspace == pOld)
        m_pDropWorkspace = NULL;
    m_pActiveWorkspace = pNew;
    pNew->SetActive(TRUE);
    m_pWorkspaceControl = pControl;
    if (pOldControl)
    {
        // Back to a plain button on its bar.
        pOldControl->RequestLayout();
        pOldControl->InternalRelease();
    }
    m_bLockRedraw = bLocked;
    RecalcLayout(TRUE);
    pNew->EnsureVisible(pNew->GetSelectedItem());
}

void CQKVTabClientWnd::EnableMarkup(BOOL bEnable)
{
    if ((m_pMarkupContext != NULL) == (bEnable != FALSE))
        return;
    // Every caption is read again: dropped from the old context before it goes, parsed in the new one.
    BOOL bLocked = m_bLockRedraw;
    m_bLockRedraw = TRUE;
    std::vector<std::pair<CQKVTabManagerItem*, CString>> arrCaptions;
    for (int i = 0; i < GetWorkspaceCount(); i++)
        for (int j = 0; j < m_arrWorkspaces[i]->GetItemCount(); j++)
        {
            CQKVTabManagerItem* pItem = m_arrWorkspaces[i]->GetItem(j);
            arrCaptions.push_back(std::make_pair(pItem, pItem->GetCaption()));
            pItem->SetCaption(_T(""));
        }
    if (bEnable)
        m_pMarkupContext = QKVMarkupCreateContext(m_hWnd);
    else
        QKVMarkupReleaseContext(&m_pMarkupContext);
    for (const auto& caption : arrCaptions)
        caption.first->SetCaption(caption.second);
    m_bLockRedraw = bLocked;
    RecalcLayout(FALSE);
}

void CQKVTabClientWnd::SetSplitterWidth(int nWidth)
{
    m_nSplitterWidth = std::max(0, nWidth);
    RecalcLayout(FALSE);
}

CQKVTabClientWnd::CWorkspace* CQKVTabClientWnd::AddWorkspace(int nIndex)
{
    CWorkspace* pWorkspace = new CWorkspace();
    pWorkspace->m_pTabClient = this;
    pWorkspace->SetTabCloseMode(0);
    m_pPaintManager->AddManager(pWorkspace);
    if (nIndex < 0 || nIndex >= GetWorkspaceCount())
        m_arrWorkspaces.Add(pWorkspace);
    else
        m_arrWorkspaces.InsertAt(nIndex + 1, pWorkspace);
    return pWorkspace;
}

void CQKVTabClientWnd::RemoveWorkspace(int nIndex)
{
    CWorkspace* pWorkspace = GetWorkspace(nIndex);
    if (!pWorkspace)
        return;
    m_arrWorkspaces.RemoveAt(nIndex);
    if (m_pActiveWorkspace == pWorkspace)
        m_pActiveWorkspace = GetWorkspace(std::min(nIndex, GetWorkspaceCount() - 1));
    if (m_pDropWorkspace == pWorkspace)
        m_pDropWorkspace = NULL;
    m_pPaintManager->RemoveManager(pWorkspace);
    pWorkspace->m_pTabClient = NULL;
    pWorkspace->DeleteAllItems();
    delete pWorkspace;
}

CQKVTabClientWnd::CWorkspace* CQKVTabClientWnd::GetWorkspace(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetWorkspaceCount() ? m_arrWorkspaces[nIndex] : NULL;
}

int CQKVTabClientWnd::FindWorkspaceIndex(const CQKVTabManager* pWorkspace) const
{
    for (int i = 0; i < GetWorkspaceCount(); i++)
        if (m_arrWorkspaces[i] == pWorkspace)
            return i;
    return -1;
}

void CQKVTabClientWnd::SetActiveWorkspace(CWorkspace* pWorkspace)
{
    if (pWorkspace == m_pActiveWorkspace)
        return;
    if (m_pActiveWorkspace)
        m_pActiveWorkspace->SetActive(FALSE);
    m_pActiveWorkspace = pWorkspace;
    if (pWorkspace)
        pWorkspace->SetActive(TRUE);
}

CQKVTabManagerItem* CQKVTabClientWnd::FindItem(HWND hWnd) const
{
    for (int i = 0; i < GetWorkspaceCount(); i++)
        if (CQKVTabManagerItem* pItem = m_arrWorkspaces[i]->FindItem(hWnd))
            return pItem;
    return NULL;
}

void CQKVTabClientWnd::ActivateChild(CWnd* pWnd)
{
    if (!m_hWnd || !pWnd || !pWnd->GetSafeHwnd())
        return;
    SendMessage(WM_MDIACTIVATE, (WPARAM)pWnd->m_hWnd);
    if (pWnd->IsIconic())
        pWnd->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
}

void CQKVTabClientWnd::ActivateNextChild(HWND hWndFrom, BOOL bPrevious)
{
    std::vector<CQKVTabManagerItem*> arrItems;
    for (int i = 0; i < GetWorkspaceCount(); i++)
        for (int j = 0; j < m_arrWorkspaces[i]->GetItemCount(); j++)
        {
            CQKVTabManagerItem* pItem = m_arrWorkspaces[i]->GetItem(j);
            if (::IsWindow(pItem->GetHandle()) && pItem->IsVisible() && pItem->IsEnabled())
                arrItems.push_back(pItem);
        }
    if (arrItems.empty())
        return;
    if (!hWndFrom)
        hWndFrom = (HWND)::SendMessage(m_hWnd, WM_MDIGETACTIVE, 0, 0);
    int nCount = (int)arrItems.size(), nNext = bPrevious ? nCount - 1 : 0;
    for (int i = 0; i < nCount; i++)
        if (arrItems[i]->GetHandle() == hWndFrom)
            nNext = (i + (bPrevious ? nCount - 1 : 1)) % nCount;
    // As a click on the tab: its group becomes the active one, the child is activated and focused.
    CQKVTabManagerItem* pItem = arrItems[nNext];
    pItem->GetTabManager()->ClickItem(pItem);
}

// ---------------------------------------------------------------------------------------------------------------
// Items and children

HICON CQKVTabClientWnd::GetItemIcon(const CQKVTabManagerItem* pItem) const
{
    HWND hWnd = pItem ? pItem->GetHandle() : NULL;
    if (!::IsWindow(hWnd))
        return NULL;
    HICON hIcon = (HICON)::SendMessage(hWnd, WM_GETICON, ICON_SMALL, 0);
    if (!hIcon)
        hIcon = (HICON)::SendMessage(hWnd, WM_GETICON, ICON_BIG, 0);
    if (!hIcon)
        hIcon = (HICON)::GetClassLongPtr(hWnd, GCLP_HICONSM);
    if (!hIcon)
        hIcon = (HICON)::GetClassLongPtr(hWnd, GCLP_HICON);
    return hIcon;
}

COLORREF CQKVTabClientWnd::GetItemColor(const CQKVTabManagerItem* pItem) const
{
    (void)pItem;
    return (COLORREF)-1;
}

CString CQKVTabClientWnd::GetItemTooltip(const CQKVTabManagerItem* pItem) const
{
    CString strText;
    if (pItem && ::IsWindow(pItem->GetHandle()))
        CWnd::FromHandle(pItem->GetHandle())->GetWindowText(strText);
    return strText;
}

BOOL CQKVTabClientWnd::OnBeforeItemClick(CQKVTabManagerItem* pItem)
{
    (void)pItem;
    return TRUE;
}

void CQKVTabClientWnd::ShowChildFrame(HWND hWnd, BOOL bFrame)
{
    if (!::IsWindow(hWnd))
        return;
    CQKVTabManagerItem* pItem = FindItem(hWnd);
    DWORD dwStyle = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
    DWORD dwNew = dwStyle;
    if (bFrame)
        dwNew |= pItem ? (DWORD)pItem->GetData() & kChildFrameStyles : 0;
    else
        dwNew &= ~kChildFrameStyles;
    if (dwNew != dwStyle)
    {
        ::SetWindowLong(hWnd, GWL_STYLE, (LONG)dwNew);
        ::SetWindowPos(hWnd, NULL, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

CQKVTabManagerItem* CQKVTabClientWnd::AddChildItem(CWorkspace* pWorkspace, HWND hWndChild)
{
    // A tab shows its child in the group's area: never maximised or minimised.
    if (::IsZoomed(hWndChild) || ::IsIconic(hWndChild))
        DefWindowProc(WM_MDIRESTORE, (WPARAM)hWndChild, 0);
    CQKVTabManagerItem* pItem = new CQKVTabManagerItem();
    pItem->SetHandle(hWndChild);
    pItem->SetData(::GetWindowLong(hWndChild, GWL_STYLE) & kChildFrameStyles);
    CString strTitle;
    CWnd::FromHandle(hWndChild)->GetWindowText(strTitle);
    pWorkspace->AddItem(-1, pItem);
    // Once in its group, so that a markup caption is read in the client's context.
    pItem->SetCaption(strTitle);
    ShowChildFrame(hWndChild, FALSE);
    // For the child's Ctrl+Tab and Ctrl+F6 (its system commands for the next and previous window).
    QKVGetHookManager()->SetHook(hWndChild, this);
    return pItem;
}

// Brings the tab groups in line with the MDI children: tabs of children that are gone go, new children
// join the active group in the order they were made, captions follow the windows' titles, emptied
// groups close (one always stays), and the active child's tab is selected. Called after every change
// the client sees, so it works out what changed rather than being told; the layout is redone only
// when something did.
void CQKVTabClientWnd::UpdateContents()
{
    if (!m_hWnd || GetWorkspaceCount() == 0)
        return;
    BOOL bLocked = m_bLockRedraw;
    m_bLockRedraw = TRUE;
    BOOL bChanged = FALSE;

    // Children that went, or left the client.
    for (int i = 0; i < GetWorkspaceCount(); i++)
    {
        CWorkspace* pWorkspace = m_arrWorkspaces[i];
        for (int j = pWorkspace->GetItemCount() - 1; j >= 0; j--)
        {
            HWND hWnd = pWorkspace->GetItem(j)->GetHandle();
            if (!::IsWindow(hWnd) || ::GetParent(hWnd) != m_hWnd)
            {
                if (::IsWindow(hWnd))
                    QKVGetHookManager()->RemoveHook(hWnd, this);
                pWorkspace->DeleteItem(j);
                bChanged = TRUE;
            }
        }
    }
    // New children join the active group in the order of their ids (the order they were made in).
    std::vector<std::pair<int, HWND>> arrNew;
    for (HWND hWnd = ::GetWindow(m_hWnd, GW_CHILD); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        if (IsMDIChild(hWnd) && !FindItem(hWnd))
            arrNew.push_back(std::make_pair(::GetDlgCtrlID(hWnd), hWnd));
    std::sort(arrNew.begin(), arrNew.end());
    CWorkspace* pTarget = m_pActiveWorkspace ? m_pActiveWorkspace : m_arrWorkspaces[0];
    for (const auto& child : arrNew)
    {
        AddChildItem(pTarget, child.second);
        bChanged = TRUE;
    }
    // Captions follow the titles.
    for (int i = 0; i < GetWorkspaceCount(); i++)
    {
        CWorkspace* pWorkspace = m_arrWorkspaces[i];
        for (int j = 0; j < pWorkspace->GetItemCount(); j++)
        {
            CQKVTabManagerItem* pItem = pWorkspace->GetItem(j);
            CString strTitle;
            CWnd::FromHandle(pItem->GetHandle())->GetWindowText(strTitle);
            if (strTitle != pItem->GetCaption())
            {
                pItem->SetCaption(strTitle);
                bChanged = TRUE;
            }
        }
    }
    // Emptied groups go; one always stays.
    for (int i = GetWorkspaceCount() - 1; i >= 0 && GetWorkspaceCount() > 1; i--)
    {
        if (m_arrWorkspaces[i]->GetItemCount() == 0)
        {
            RemoveWorkspace(i);
            bChanged = TRUE;
        }
    }
    // The active child is the selected tab of the active group.
    HWND hWndActive = (HWND)::SendMessage(m_hWnd, WM_MDIGETACTIVE, 0, 0);
    CWorkspace* pReselected = NULL;
    if (CQKVTabManagerItem* pItem = FindItem(hWndActive))
    {
        CWorkspace* pWorkspace = dynamic_cast<CWorkspace*>(pItem->GetTabManager());
        if (pWorkspace && (pWorkspace->GetSelectedItem() != pItem || m_pActiveWorkspace != pWorkspace))
        {
            pWorkspace->SetSelectedItem(pItem);
            SetActiveWorkspace(pWorkspace);
            bChanged = TRUE;
            pReselected = pWorkspace;
        }
    }
    m_bLockRedraw = bLocked;
    if ((bChanged || m_bLayoutPending) && !m_bLockRedraw)
        RecalcLayout(FALSE);
    // Scrolled into view once laid out (the selection above was made with the layout held back).
    if (pReselected && !m_bLockRedraw)
        pReselected->EnsureVisible(pReselected->GetSelectedItem());
}

// ---------------------------------------------------------------------------------------------------------------
// Layout and painting

// Shares the client area among the tab groups by their saved shares, with splitters between them (the last
// group takes what rounding leaves), then places the children and lets the tabs update their hot state.
// With bNotify the frame also lays out again, since the groups' non-client area may have changed.
void CQKVTabClientWnd::RecalcLayout(BOOL bNotify)
{
    if (!m_pFrame || !m_hWnd || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    if (GetStyle() & (WS_HSCROLL | WS_VSCROLL))
        ShowScrollBar(SB_BOTH, FALSE);

    CRect rcClient;
    GetClientRect(&rcClient);
    int nCount = GetWorkspaceCount();
    int nSplitters = std::max(0, nCount - 1) * m_nSplitterWidth;
    int nTotal = std::max(0, (m_bStacked ? rcClient.Height() : rcClient.Width()) - nSplitters);
    double dSum = 0;
    for (int i = 0; i < nCount; i++)
        dSum += std::max(0.0, m_arrWorkspaces[i]->m_dShare);

    CClientDC dc(this);
    int nPos = m_bStacked ? rcClient.top : rcClient.left;
    int nEnd = nPos + nTotal + nSplitters;
    for (int i = 0; i < nCount; i++)
    {
        CWorkspace* pWorkspace = m_arrWorkspaces[i];
        if (IsHostedOutside(pWorkspace))
        {
            // The only group: its bar lays the tabs out, the children take the whole client.
            pWorkspace->m_rcWorkspace.SetRectEmpty();
            pWorkspace->RequestLayout();
            continue;
        }
        int nExtent = dSum > 0 ? (int)(nTotal * std::max(0.0, pWorkspace->m_dShare) / dSum + 0.5) : nTotal / nCount;
        int nNext = i == nCount - 1 ? nEnd : std::min(nEnd, nPos + nExtent);
        pWorkspace->m_rcWorkspace = m_bStacked ? CRect(rcClient.left, nPos, rcClient.right, nNext)
                                               : CRect(nPos, rcClient.top, nNext, rcClient.bottom);
        m_pPaintManager->RepositionTabControl(pWorkspace, &dc, pWorkspace->m_rcWorkspace);
        nPos = nNext + m_nSplitterWidth;
    }
    PlaceChildren();
    m_bLayoutPending = FALSE;

    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    for (int i = 0; i < nCount; i++)
        if ((m_bEnableGroups || i == 0) && !IsHostedOutside(m_arrWorkspaces[i]))
            m_arrWorkspaces[i]->PerformMouseMove(this, pt);
    Invalidate(FALSE);
    m_bInRecalcLayout = FALSE;

    if (bNotify)
    {
        if (m_bEnableGroups)
            SetWindowPos(NULL, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        if (CQKVCommandBars* pCommandBars = CommandBarsOf(m_pFrame))
            pCommandBars->RecalcFrameLayout(FALSE);
    }
}

void CQKVTabClientWnd::PlaceChildren()
{
    for (int i = 0; i < GetWorkspaceCount(); i++)
    {
        CWorkspace* pWorkspace = m_arrWorkspaces[i];
        CRect rc = GetChildArea(pWorkspace);
        for (int j = 0; j < pWorkspace->GetItemCount(); j++)
        {
            HWND hWnd = pWorkspace->GetItem(j)->GetHandle();
            if (::IsWindow(hWnd))
                ::SetWindowPos(hWnd, NULL, rc.left, rc.top, std::max(0, rc.Width()), std::max(0, rc.Height()),
                               SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The selected child lies over the other children of its group.
        CQKVTabManagerItem* pSelected = pWorkspace->GetSelectedItem();
        if (pSelected && ::IsWindow(pSelected->GetHandle()))
            ::SetWindowPos(pSelected->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

CRect CQKVTabClientWnd::GetChildArea(CWorkspace* pWorkspace) const
{
    CRect rc;
    if (IsHostedOutside(pWorkspace))
        ::GetClientRect(m_hWnd, &rc);
    else
        rc = pWorkspace->CQKVTabManager::GetClientRect();
    return rc;
}

BOOL CQKVTabClientWnd::IsHostedOutside(const CWorkspace* pWorkspace) const
{
    return pWorkspace && pWorkspace == static_cast<const CWorkspace*>(m_pWorkspaceControl);
}

void CQKVTabClientWnd::Paint(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    // The theme's background where no child lies (a theme may draw nothing: the system colour stays).
    pDC->FillSolidRect(rcClient, ::GetSysColor(COLOR_APPWORKSPACE));
    if (CQKVCommandBars* pCommandBars = CommandBarsOf(m_pFrame))
        pCommandBars->GetPaintManager()->FillWorkspace(pDC, rcClient);
    for (int i = 0; i < GetWorkspaceCount(); i++)
    {
        CWorkspace* pWorkspace = m_arrWorkspaces[i];
        // An empty group (no child open) shows no tab row.
        if (!IsHostedOutside(pWorkspace) && pWorkspace->GetItemCount() > 0)
            m_pPaintManager->DrawTabControl(pWorkspace, pDC, pWorkspace->m_rcWorkspace);
        if (i > 0)
        {
            CRect rcPrev = m_arrWorkspaces[i - 1]->m_rcWorkspace;
            CRect rcSplitter = m_bStacked ? CRect(rcClient.left, rcPrev.bottom, rcClient.right, pWorkspace->m_rcWorkspace.top)
                                          : CRect(rcPrev.right, rcClient.top, pWorkspace->m_rcWorkspace.left, rcClient.bottom);
            pDC->FillSolidRect(rcSplitter, ::GetSysColor(COLOR_3DFACE));
        }
    }
}

int CQKVTabClientWnd::HitTestSplitter(CPoint point) const
{
    if (!m_bEnableGroups)
        return -1;
    for (int i = 0; i + 1 < GetWorkspaceCount(); i++)
    {
        CRect rcPrev = m_arrWorkspaces[i]->m_rcWorkspace;
        CRect rcNext = m_arrWorkspaces[i + 1]->m_rcWorkspace;
        if (m_bStacked ? (point.y >= rcPrev.bottom && point.y < rcNext.top)
                       : (point.x >= rcPrev.right && point.x < rcNext.left))
            return i;
    }
    return -1;
}

// Drags the splitter between two tab groups: the shares are turned into pixels first so that only the two
// neighbours trade space, and the layout follows the mouse live until the button is let go.
void CQKVTabClientWnd::TrackSplitter(int nSplitter, CPoint point)
{
    CWorkspace* pPrev = GetWorkspace(nSplitter);
    CWorkspace* pNext = GetWorkspace(nSplitter + 1);
    if (!pPrev || !pNext)
        return;
    // The two groups trade pixels; the others keep theirs.
    for (int i = 0; i < GetWorkspaceCount(); i++)
    {
        CRect rc = m_arrWorkspaces[i]->m_rcWorkspace;
        m_arrWorkspaces[i]->m_dShare = m_bStacked ? rc.Height() : rc.Width();
    }
    const double dStart = pPrev->m_dShare, dPair = pPrev->m_dShare + pNext->m_dShare;
    const int nStart = m_bStacked ? point.y : point.x;
    SetCapture();
    while (::GetCapture() == m_hWnd)
    {
        MSG msg;
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_CANCELMODE ||
            (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        if (msg.message != WM_MOUSEMOVE)
        {
            ::DispatchMessage(&msg);
            continue;
        }
        CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
        double dPrev = dStart + ((m_bStacked ? pt.y : pt.x) - nStart);
        dPrev = std::max(0.0, std::min(dPair, dPrev));
        pPrev->m_dShare = dPrev;
        pNext->m_dShare = dPair - dPrev;
        RecalcLayout(FALSE);
        UpdateWindow();
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

CQKVTabClientWnd::CWorkspace* CQKVTabClientWnd::WorkspaceFromPoint(CPoint point) const
{
    for (int i = 0; i < GetWorkspaceCount(); i++)
        if (m_arrWorkspaces[i]->m_rcWorkspace.PtInRect(point))
            return m_arrWorkspaces[i];
    return NULL;
}

// ---------------------------------------------------------------------------------------------------------------
// Moving tabs between groups

// Works out where a dragged tab would go and shows it: onto a group's tab row, into a new group below or
// to the right of one (near its bottom or right edge, along the way groups are already split), or nowhere
// outside the client. A group holding only the dragged tab is not a target.
int CQKVTabClientWnd::UpdateDropTarget(CPoint point, CQKVTabManagerItem* pItem)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcTracker(0, 0, 0, 0);
    m_pDropWorkspace = NULL;
    if (!rcClient.PtInRect(point))
    {
        m_nDropKind = qkvDropNone;
        ::SetCursor(m_hCursorNoDrop);
    }
    else
    {
        ::SetCursor(m_hCursorDrag);
        m_nDropKind = qkvDropClient;
        CQKVTabManager* pOwn = pItem ? pItem->GetTabManager() : NULL;
        BOOL bSingle = GetWorkspaceCount() == 1;
        for (int i = 0; i < GetWorkspaceCount(); i++)
        {
            CWorkspace* pWorkspace = m_arrWorkspaces[i];
            if (pWorkspace == pOwn && pWorkspace->GetItemCount() == 1)
                continue;
            CRect rc = pWorkspace->m_rcWorkspace;
            if (pWorkspace->GetHeaderRect().PtInRect(point))
            {
                m_nDropKind = qkvDropTabs;
                rcTracker = rc;
            }
            else if ((m_bStacked || bSingle) && rc.PtInRect(point) && point.y > rc.bottom - kSplitZone)
            {
                m_nDropKind = qkvDropSplitBelow;
                rcTracker = CRect(rc.left, rc.CenterPoint().y, rc.right, rc.bottom);
            }
            else if ((!m_bStacked || bSingle) && rc.PtInRect(point) && point.x > rc.right - kSplitZone)
            {
                m_nDropKind = qkvDropSplitRight;
                rcTracker = CRect(rc.CenterPoint().x, rc.top, rc.right, rc.bottom);
            }
            else
            {
                continue;
            }
            m_pDropWorkspace = pWorkspace;
            break;
        }
    }
    if (rcTracker != m_rcTracker)
    {
        m_rcTracker = rcTracker;
        DrawTracker(FALSE);
    }
    return m_nDropKind;
}

// Moves a dropped tab to another group's tabs or into a new group split off the target. For a split the
// shares are first turned into pixels so that only the target's size is halved and the others keep theirs;
// the group left empty is removed by the update that follows.
void CQKVTabClientWnd::MoveItemToGroup(CQKVTabManagerItem* pItem, CWorkspace* pTarget, int nKind)
{
    CWorkspace* pSource = pItem ? dynamic_cast<CWorkspace*>(pItem->GetTabManager()) : NULL;
    if (!pSource || pSource->m_pTabClient != this)
        return;
    BOOL bLocked = m_bLockRedraw;
    m_bLockRedraw = TRUE;
    m_bLayoutPending = TRUE;

    // Held while the item is between groups.
    pItem->InternalAddRef();
    BOOL bMoved = FALSE;
    if (nKind == qkvDropTabs && pTarget && pTarget != pSource)
    {
        pSource->DeleteItem(pItem->GetIndex());
        pTarget->AddItem(-1, pItem);
        pTarget->SetSelectedItem(pItem);
        SetActiveWorkspace(pTarget);
        bMoved = TRUE;
    }
    else if ((nKind == qkvDropSplitBelow || nKind == qkvDropSplitRight) && pTarget)
    {
        BOOL bStacked = nKind == qkvDropSplitBelow;
        // Shares become pixels along the new split, so that only the target's size is divided.
        for (int i = 0; i < GetWorkspaceCount(); i++)
        {
            CRect rc = m_arrWorkspaces[i]->m_rcWorkspace;
            m_arrWorkspaces[i]->m_dShare = bStacked ? rc.Height() : rc.Width();
        }
        CWorkspace* pNew = AddWorkspace(FindWorkspaceIndex(pTarget));
        pSource->DeleteItem(pItem->GetIndex());
        pNew->AddItem(-1, pItem);
        pNew->SetSelectedItem(pItem);
        double dTarget = pTarget->m_dShare;
        pNew->m_dShare = dTarget / 2 - m_nSplitterWidth;
        pTarget->m_dShare = dTarget - pNew->m_dShare - m_nSplitterWidth;
        m_bStacked = bStacked;
        SetActiveWorkspace(pNew);
        bMoved = TRUE;
    }
    // A moved item's new group holds the reference taken above.
    if (!bMoved)
        pItem->InternalRelease();
    if (bMoved && pSource->GetItemCount() > 1)
        pSource->SetSelectedItem(FindTopmostItem(pSource));

    m_bLockRedraw = bLocked;
    // An emptied group goes with the next update.
    UpdateContents();
    RecalcLayout(TRUE);
}

CQKVTabManagerItem* CQKVTabClientWnd::FindTopmostItem(CWorkspace* pWorkspace) const
{
    for (HWND hWnd = ::GetWindow(m_hWnd, GW_CHILD); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        if (CQKVTabManagerItem* pItem = pWorkspace->FindItem(hWnd))
            return pItem;
    return pWorkspace->GetItem(0);
}

// ---------------------------------------------------------------------------------------------------------------
// The drag tracker on the desktop

void CQKVTabClientWnd::StartTracker()
{
    if (m_pDesktopDC)
        return;
    MSG msg;
    while (::PeekMessage(&msg, NULL, WM_PAINT, WM_PAINT, PM_NOREMOVE))
    {
        if (!::GetMessage(&msg, NULL, WM_PAINT, WM_PAINT))
            break;
        ::DispatchMessage(&msg);
    }
    m_rcTracker.SetRectEmpty();
    m_rcTrackerLast.SetRectEmpty();
    m_szTrackerLast = CSize(0, 0);
    HWND hWndDesktop = ::GetDesktopWindow();
    m_bDesktopLocked = ::LockWindowUpdate(hWndDesktop);
    HDC hDC = ::GetDCEx(hWndDesktop, NULL, DCX_WINDOW | DCX_CACHE | (m_bDesktopLocked ? DCX_LOCKWINDOWUPDATE : 0));
    m_pDesktopDC = new CDC();
    m_pDesktopDC->Attach(hDC);
}

void CQKVTabClientWnd::DrawTracker(BOOL bErase)
{
    if (!m_pDesktopDC)
        return;
    CRect rc = m_rcTracker;
    CSize sz(::GetSystemMetrics(SM_CXSIZEFRAME), ::GetSystemMetrics(SM_CYSIZEFRAME));
    if (bErase || rc.IsRectEmpty())
    {
        rc.SetRectEmpty();
        sz = CSize(0, 0);
    }
    else
    {
        ClientToScreen(&rc);
    }
    m_pDesktopDC->DrawDragRect(rc, sz, m_rcTrackerLast, m_szTrackerLast);
    m_rcTrackerLast = rc;
    m_szTrackerLast = sz;
}

void CQKVTabClientWnd::EndTracker()
{
    if (!m_pDesktopDC)
        return;
    DrawTracker(TRUE);
    if (m_bDesktopLocked)
        ::LockWindowUpdate(NULL);
    m_bDesktopLocked = FALSE;
    HDC hDC = m_pDesktopDC->Detach();
    ::ReleaseDC(::GetDesktopWindow(), hDC);
    delete m_pDesktopDC;
    m_pDesktopDC = NULL;
    m_rcTracker.SetRectEmpty();
}

// ---------------------------------------------------------------------------------------------------------------
// Group commands

BOOL CQKVTabClientWnd::IsWorkspaceCommandEnabled(UINT nID, CQKVTabManagerItem** ppItem) const
{
    if (ppItem)
        *ppItem = NULL;
    if (!m_bEnableGroups || !m_hWnd)
        return FALSE;
    HWND hWndActive = (HWND)::SendMessage(m_hWnd, WM_MDIGETACTIVE, 0, 0);
    CQKVTabManagerItem* pItem = hWndActive ? FindItem(hWndActive) : NULL;
    if (!pItem)
        return FALSE;
    if (ppItem)
        *ppItem = pItem;
    int nIndex = FindWorkspaceIndex(pItem->GetTabManager());
    int nItems = pItem->GetTabManager()->GetItemCount();
    BOOL bSingle = GetWorkspaceCount() == 1;
    switch (nID)
    {
    case QKV_ID_WORKSPACE_MOVEPREVIOUS:
        return nIndex > 0;
    case QKV_ID_WORKSPACE_MOVENEXT:
        return nIndex < GetWorkspaceCount() - 1;
    case QKV_ID_WORKSPACE_NEWHORIZONTAL:
        return (bSingle || m_bStacked) && nItems > 1;
    case QKV_ID_WORKSPACE_NEWVERTICAL:
        return (bSingle || !m_bStacked) && nItems > 1;
    }
    return TRUE;
}

BOOL CQKVTabClientWnd::ExecuteWorkspaceCommand(UINT nID)
{
    CQKVTabManagerItem* pItem = NULL;
    if (nID < QKV_ID_WORKSPACE_MOVEPREVIOUS || nID > QKV_ID_WORKSPACE_NEWVERTICAL ||
        !IsWorkspaceCommandEnabled(nID, &pItem) || !pItem)
        return FALSE;
    CWorkspace* pOwn = dynamic_cast<CWorkspace*>(pItem->GetTabManager());
    int nIndex = FindWorkspaceIndex(pOwn);
    switch (nID)
    {
    case QKV_ID_WORKSPACE_MOVEPREVIOUS:
        MoveItemToGroup(pItem, GetWorkspace(nIndex - 1), qkvDropTabs);
        break;
    case QKV_ID_WORKSPACE_MOVENEXT:
        MoveItemToGroup(pItem, GetWorkspace(nIndex + 1), qkvDropTabs);
        break;
    case QKV_ID_WORKSPACE_NEWHORIZONTAL:
        MoveItemToGroup(pItem, pOwn, qkvDropSplitBelow);
        break;
    case QKV_ID_WORKSPACE_NEWVERTICAL:
        MoveItemToGroup(pItem, pOwn, qkvDropSplitRight);
        break;
    }
    return TRUE;
}

void CQKVTabClientWnd::ShowWorkspaceMenu(CPoint point)
{
    CQKVCommandBars* pCommandBars = CommandBarsOf(m_pFrame);
    if (!pCommandBars)
        return;
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pPopup->GetControls()->Add(qkvControlTypeButton, QKV_ID_WORKSPACE_ACTIONS);
    CQKVControl* pCancel = pPopup->GetControls()->Add(qkvControlTypeButton, QKV_ID_WORKSPACE_CANCEL);
    pCancel->SetBeginGroup(TRUE);
    pCancel->SetFlags(pCancel->GetFlags() | qkvControlFlagManualUpdate);
    CQKVCommandBars::TrackPopupBar(pPopup, 0, point.x, point.y, m_pFrame);
    pPopup->InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

int CQKVTabClientWnd::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    (void)lParam;
    // A child's next and previous window: the next tab (the system would take the next in z-order).
    if (!m_pFrame || hWnd != m_pFrame->m_hWnd)
    {
        UINT nCommand = (UINT)(wParam & 0xFFF0);
        if (nMessage == WM_SYSCOMMAND && (nCommand == SC_NEXTWINDOW || nCommand == SC_PREVWINDOW))
        {
            // From the keys (Ctrl held) Shift alone says backwards: the system turns Ctrl+Tab and Ctrl+F6
            // into the previous-window command and their Shift forms into the next-window one.
            BOOL bPrevious = ::GetKeyState(VK_CONTROL) < 0 ? ::GetKeyState(VK_SHIFT) < 0 : nCommand == SC_PREVWINDOW;
            ActivateNextChild(hWnd, bPrevious);
            lResult = 0;
            return 1;
        }
        return 0;
    }
    // The frame's group commands; Cancel only closes the menu.
    if (nMessage == WM_COMMAND && HIWORD(wParam) <= 1 && LOWORD(wParam) >= QKV_ID_WORKSPACE_MOVEPREVIOUS &&
        LOWORD(wParam) <= QKV_ID_WORKSPACE_CANCEL)
    {
        ExecuteWorkspaceCommand(LOWORD(wParam));
        lResult = 0;
        return 1;
    }
    return 0;
}

// The MDI client with document tabs: it paints its tab groups itself, hands clicks, hovering and keys to
// the group under them, drags the splitters between groups, and takes the layout of the children from
// the system, so tiling, cascading and maximising do nothing and the next child is the next tab. Every
// change to the children (created, destroyed, activated) brings the tabs up to date.
LRESULT CQKVTabClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    {
        CPaintDC dc(this);
        CRect rcClient;
        GetClientRect(&rcClient);
        CQKVBufferDC dcBuffer(dc.GetSafeHdc(), rcClient);
        Paint(&dcBuffer);
        return 0;
    }
    case WM_SIZE:
    {
        LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
        RecalcLayout(FALSE);
        return lResult;
    }
    case WM_LBUTTONDOWN:
    {
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        int nSplitter = HitTestSplitter(pt);
        if (nSplitter >= 0)
        {
            TrackSplitter(nSplitter, pt);
            return 0;
        }
        if (CWorkspace* pWorkspace = WorkspaceFromPoint(pt))
            pWorkspace->PerformClick(this, pt);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    {
        CPoint pt = message == WM_MOUSELEAVE ? CPoint(-1, -1) : CPoint((short)LOWORD(lParam), (short)HIWORD(lParam));
        for (int i = 0; i < GetWorkspaceCount(); i++)
            m_arrWorkspaces[i]->PerformMouseMove(this, m_arrWorkspaces[i]->m_rcWorkspace.PtInRect(pt) ? pt : CPoint(-1, -1));
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && (HWND)wParam == m_hWnd)
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            ScreenToClient(&pt);
            if (HitTestSplitter(pt) >= 0)
            {
                ::SetCursor(::LoadCursor(NULL, m_bStacked ? IDC_SIZENS : IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    // The groups place the children: the system's arrangements and maximising do not apply.
    case WM_MDITILE:
    case WM_MDICASCADE:
    case WM_MDIICONARRANGE:
    case WM_MDIMAXIMIZE:
    case kMDICalcChildScroll:
        return 0;
    // The next (or previous) child is the next tab, through the groups in turn.
    case WM_MDINEXT:
        ActivateNextChild((HWND)wParam, lParam != 0);
        return 0;
    // With the focus on the client (no child holds it), the arrow keys, Home and End move along the tabs.
    case WM_KEYDOWN:
        if (m_pActiveWorkspace && !IsHostedOutside(m_pActiveWorkspace) &&
            m_pActiveWorkspace->PerformKeyDown(m_hWnd, (UINT)wParam))
            return 0;
        break;
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
    case WM_MDIRESTORE:
    case WM_IDLEUPDATECMDUI:
    {
        LRESULT lResult = message == WM_IDLEUPDATECMDUI ? 0 : CWnd::WindowProc(message, wParam, lParam);
        UpdateContents();
        return lResult;
    }
    case WM_DESTROY:
        EndTracker();
        // The frame and the children.
        QKVGetHookManager()->RemoveAllHooks(this);
        for (int i = 0; i < GetWorkspaceCount(); i++)
            m_arrWorkspaces[i]->DeleteAllItems();
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
