#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"

#include "common/QKVPropExchange.h"

#include <framework/Gdi.h>

#include <algorithm>

CQKVDockingPaneTabbedContainer::CQKVDockingPaneTabbedContainer(CQKVDockingPaneLayout* pLayout)
    : CQKVDockingPaneBaseContainer(qkvPaneTypeTabbedContainer, pLayout), m_bActive(FALSE), m_bShowCaption(TRUE),
      m_nLockCount(0), m_bRepositionPending(FALSE), m_pSelectedPane(NULL), m_bMaximized(FALSE),
      m_bEnsureVisiblePending(FALSE)
{
    m_pCaptionButtons = new CQKVDockingPaneCaptionButtons();
    const int arIDs[] = {QKV_IDS_DOCKINGPANE_CLOSE, QKV_IDS_DOCKINGPANE_MAXIMIZE, QKV_IDS_DOCKINGPANE_RESTORE,
                         QKV_IDS_DOCKINGPANE_AUTOHIDE, QKV_IDS_DOCKINGPANE_MENU};
    for (int nID : arIDs)
        m_pCaptionButtons->Add(new CQKVDockingPaneCaptionButton(nID, this));
}

CQKVDockingPaneTabbedContainer::~CQKVDockingPaneTabbedContainer()
{
    if (m_hWnd)
        DestroyWindow();
}

void CQKVDockingPaneTabbedContainer::SelectPane(CQKVDockingPane* pPane, BOOL bSetFocus, BOOL bDelayRecalcLayout)
{
    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (pPane != m_pSelectedPane)
    {
        m_pSelectedPane = pPane;
        if (bDelayRecalcLayout)
        {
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
        }
        if (m_hWnd && m_pSelectedPane)
            SetWindowText(m_pSelectedPane->GetTitle());
    }
    if (bSetFocus)
    {
        if (m_bActive && pManager)
            pManager->OnActivatePane(TRUE, m_pSelectedPane);
        if (pPane)
            pPane->SetFocus();
    }
}

void CQKVDockingPaneTabbedContainer::GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const
{
    CQKVDockingPaneBase::GetMinMaxInfo(pMinMaxInfo);
    if (IsEmpty())
        return;
    if (IsSiblingMaximized())
    {
        if (CQKVDockingPaneSplitterContainer* pSplitter = CQKVDockingPaneSplitterContainer::FromNode(m_pParentContainer))
        {
            if (pSplitter->IsHoriz())
                pMinMaxInfo->ptMaxTrackSize.x = 0;
            else
                pMinMaxInfo->ptMaxTrackSize.y = 0;
        }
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
}

BOOL CQKVDockingPaneTabbedContainer::IsHidden() const
{
    return m_pParentContainer && m_pParentContainer->GetType() == qkvPaneTypeAutoHidePanel;
}

void CQKVDockingPaneTabbedContainer::RecalcLayout(BOOL bPositionChildren)
{
    if (m_hWnd && m_pParentContainer && m_nLockCount == 0)
    {
        CRect rc = m_rcWindow;
        if (bPositionChildren)
        {
            POSITION pos = m_lstPanes.GetHeadPosition();
            while (pos)
            {
                CQKVDockingPaneBase* pPane = m_lstPanes.GetNext(pos);
                pPane->OnSizeParent(m_pDockingSite, pPane == m_pSelectedPane ? rc : CRect(0, 0, 0, 0), NULL);
            }
        }
        Invalidate(FALSE);
    }
    CQKVDockingPaneBase::RecalcLayout(bPositionChildren);
}

void CQKVDockingPaneTabbedContainer::OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout)
{
    SetDockingSite(pParent);
    m_rcWindow = rect;
    if (lpLayout && lpLayout->hDWP == NULL)
        return;

    if (m_hWnd && pParent && pParent->GetSafeHwnd())
    {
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

    if (CQKVDockingPaneCaptionButton* pButton = FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE))
    {
        CQKVDockingPaneManager* pManager = GetDockingPaneManager();
        BOOL bFloating = pManager && pParent != pManager->GetSite();
        pButton->SetState(IsHidden() ? 3 : bFloating ? 0 : 1);
    }

    POSITION pos = m_lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPaneBase* pPane = m_lstPanes.GetNext(pos);
        pPane->OnSizeParent(pParent, pPane == m_pSelectedPane ? rect : CRect(0, 0, 0, 0), lpLayout);
    }
    m_bEnsureVisiblePending = FALSE;
}

void CQKVDockingPaneTabbedContainer::SetDockingSite(CWnd* pSite)
{
    m_pDockingSite = pSite;
    if (m_hWnd)
    {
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
    m_bShowCaption = TRUE;
    if (m_hWnd && pContainer->GetType() == qkvPaneTypeAutoHidePanel)
        ShowWindow(SW_HIDE);
}

BOOL CQKVDockingPaneTabbedContainer::DoPropExchange(CQKVPropExchange* pPX)
{
    BOOL bResult = CQKVDockingPaneBase::DoPropExchange(pPX);
    if (pPX->IsStoring())
    {
        long nPanes = (long)m_lstPanes.GetCount();
        bResult &= QKVExchangeLong(pPX, _T("Panes"), nPanes, 0);
        bResult &= QKVDockingPaneWriteReference(pPX, _T("Selected"), m_pSelectedPane);
        bResult &= QKVExchangeBool(pPX, _T("Maximized"), m_bMaximized, FALSE);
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
    if (pPX->GetSchema() > 32)
        QKVExchangeBool(pPX, _T("Maximized"), m_bMaximized, FALSE);

    for (long i = 1; i <= nPanes; i++)
    {
        CQKVDockingPaneBase* pNode = NULL;
        if (!QKVDockingPaneReadReference(pPX, QKVDockingPaneSectionName(i), pNode))
            return FALSE;
        // Only panes go into a tab group, each into one group only.
        CQKVDockingPane* pPane = pNode ? CQKVDockingPane::FromNode(pNode) : NULL;
        if (pPane == NULL || pPane->GetContainer() != NULL)
            return FALSE;
        AttachPane(pPane, FALSE);
    }
    if (pSelected)
    {
        if (pSelected->GetContainer() != this)
            return FALSE;
        SelectPane(CQKVDockingPane::FromNode(pSelected), TRUE, TRUE);
    }
    return TRUE;
}

void CQKVDockingPaneTabbedContainer::Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap,
                                          DWORD dwIgnoredOptions)
{
    CQKVDockingPaneTabbedContainer* pSource = FromNode(pClone);
    if (pSource == NULL)
        return;
    m_szDocking = pSource->m_szDocking;
    m_rcWindow = pSource->m_rcWindow;
    m_bMaximized = pSource->m_bMaximized;
    CQKVDockingPane* pSelected = NULL;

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
            if (pNew == NULL)
                continue;
            // The copy belongs to the target layout's pane list.
            QKV_DOCKINGPANE_INFO info(pNew);
            m_pLayout->GetPaneList().AddTail(info);
            AttachPane(pNew, FALSE);
            if (pPane == pSource->m_pSelectedPane)
                pSelected = pNew;
        }
        else if ((pPane->GetOptions() & dwIgnoredOptions) == 0)
        {
            pSource->RemovePane(pPane);
            AttachPane(pPane, FALSE);
            if (pPane == pSource->m_pSelectedPane || pSelected == NULL)
                pSelected = pPane;
        }
    }
    if (pSelected)
        SelectPane(pSelected, FALSE, TRUE);
}

void CQKVDockingPaneTabbedContainer::RemovePane(CQKVDockingPaneBase* pPane)
{
    POSITION pos = m_lstPanes.Find(pPane);
    if (pos == NULL)
        return;
    m_lstPanes.RemoveAt(pos);
    pPane->SetParentContainer(NULL);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);

    CQKVDockingPaneManager* pManager = GetDockingPaneManager();
    if (m_lstPanes.IsEmpty())
    {
        if (m_bActive && pManager)
        {
            if (pManager->GetSite() && pManager->GetSite()->GetSafeHwnd())
                pManager->GetSite()->SetFocus();
            m_bActive = FALSE;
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
        m_pSelectedPane = NULL;
        SelectPane(m_lstPanes.IsEmpty() ? NULL : CQKVDockingPane::FromNode(m_lstPanes.GetTail()), TRUE, TRUE);
    }
}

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

void CQKVDockingPaneTabbedContainer::DeletePane() { InternalRelease(); }

void CQKVDockingPaneTabbedContainer::CreateContainer()
{
    CQKVDockingPaneBase::CreateContainer();
    if (m_hWnd)
        return;
    CWnd* pSite = m_pDockingSite;
    if (pSite == NULL || pSite->GetSafeHwnd() == NULL)
        return;
    CreateEx(0, _T("QKVDockingPaneTabbedContainer"), _T(""), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
             0, 0, 0, 0, pSite->GetSafeHwnd(), NULL);
}

void CQKVDockingPaneTabbedContainer::AttachPane(CQKVDockingPane* pPane, BOOL bSetFocus)
{
    if (m_pLayout == NULL)
        return;
    if (m_hWnd == NULL && !m_pLayout->IsUserLayout())
        CreateContainer();

    m_lstPanes.AddTail(pPane);
    pPane->SetParentContainer(this);
    pPane->SetDockingSite(m_pDockingSite);
    m_bRepositionPending = TRUE;
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, TRUE);

    SelectPane(pPane, bSetFocus, TRUE);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
}

void CQKVDockingPaneTabbedContainer::InitFromPane(CQKVDockingPane* pPane, CWnd* pSite)
{
    m_pDockingSite = pSite;
    m_szDocking = pPane->GetDockingSize();
    m_rcWindow = pPane->GetPaneWindowRect();
    AttachPane(pPane, TRUE);
    SelectPane(pPane, TRUE, TRUE);
}

CQKVDockingPane* CQKVDockingPaneTabbedContainer::GetPane(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_lstPanes.GetCount())
        return NULL;
    return CQKVDockingPane::FromNode(m_lstPanes.GetAt(m_lstPanes.FindIndex(nIndex)));
}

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
        pGroup->m_bMaximized = pGroup == this;
    }
    if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
        pManager->RecalcFrameLayout(this, FALSE);
}

void CQKVDockingPaneTabbedContainer::Restore()
{
    m_bMaximized = FALSE;
    if (m_pDockingSite && m_pParentContainer)
        if (CQKVDockingPaneManager* pManager = GetDockingPaneManager())
            pManager->RecalcFrameLayout(this, FALSE);
}

void CQKVDockingPaneTabbedContainer::SwapPanes(CQKVDockingPane* pFirst, CQKVDockingPane* pSecond)
{
    POSITION pos1 = m_lstPanes.Find(pFirst), pos2 = m_lstPanes.Find(pSecond);
    if (pos1 == NULL || pos2 == NULL)
        return;
    m_lstPanes.SetAt(pos1, pSecond);
    m_lstPanes.SetAt(pos2, pFirst);
}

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

LRESULT CQKVDockingPaneTabbedContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    case WM_PRINTCLIENT:
    {
        PAINTSTRUCT ps;
        HDC hDC = message == WM_PAINT ? ::BeginPaint(m_hWnd, &ps) : (HDC)wParam;
        CQKVDockingPaneManager* pManager = GetDockingPaneManager();
        CRect rc;
        CWnd::GetClientRect(&rc);
        if (pManager)
            pManager->GetPaintManager()->DrawPane(CDC::FromHandle(hDC), this, rc);
        if (message == WM_PAINT)
            ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
