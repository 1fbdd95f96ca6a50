/*
 * Keeps a ribbon tab's identity, context data and back pointers, and owns the list of groups shown
 * under it. The constructor creates that list and points it back at the tab; the destructor and
 * OnRemoved empty it. SetBars supplies the ribbon and host bar, which stay null until then, so the
 * methods that redraw or refresh the ribbon test for them first. Loading sets bars and tab manager
 * before reading any value, because restoring the selection and the groups comes after and builds
 * on them.
 */
#include "ribbon/QKVRibbonTab.h"

#include <framework/Archive.h>

#include "common/QKVPropExchange.h"
#include "commandbars/bars/QKVCommandBarsDefines.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonGroup.h"

IMPLEMENT_SERIAL(CQKVRibbonTab, CQKVTabManagerItem, QKV_CONTROL_SCHEMA)

CQKVRibbonTabContextHeader::CQKVRibbonTabContextHeader(CQKVRibbonTab* pFirstTab)
    : m_pFirstTab(pFirstTab), m_pLastTab(pFirstTab), m_nColor(pFirstTab ? pFirstTab->GetContextColor() : 0)
{
    if (pFirstTab)
        m_strCaption = pFirstTab->GetContextCaption();
}

CQKVRibbonTab::CQKVRibbonTab()
    : m_pRibbonBar(NULL), m_pHostBar(NULL), m_nId(0), m_nContextColor(0), m_pContextHeader(NULL)
{
    m_pGroups = new CQKVRibbonGroups();
    m_pGroups->SetParentTab(this);
}

CQKVRibbonTab::~CQKVRibbonTab()
{
    // Emptying the list before releasing it means that a reference held elsewhere keeps only an
    // empty list alive.
    m_pGroups->RemoveAll();
    m_pGroups->InternalRelease();
}

void CQKVRibbonTab::SetBars(CQKVRibbonBar* pRibbonBar, CQKVCommandBar* pHostBar)
{
    m_pRibbonBar = pRibbonBar;
    m_pHostBar = pHostBar;
}

CQKVRibbonGroup* CQKVRibbonTab::AddGroup(LPCTSTR lpszCaption, int nId)
{
    CQKVRibbonGroup* pGroup = m_pGroups->Add(lpszCaption, nId);
    // Only a tab hosted directly by the ribbon bar refreshes it, and the refresh is for the
    // selected tab, which may be another one than this.
    if (m_pRibbonBar && m_pHostBar == (CQKVCommandBar*)m_pRibbonBar)
        m_pRibbonBar->UpdateGroupsVisibility(m_pRibbonBar->GetSelectedTab());
    return pGroup;
}

// With duplicate ids the first group in list order wins; an unknown id gives NULL.
CQKVRibbonGroup* CQKVRibbonTab::FindGroup(int nId) const
{
    for (int i = 0; i < m_pGroups->GetCount(); i++)
    {
        if (m_pGroups->GetAt(i)->GetID() == nId)
            return m_pGroups->GetAt(i);
    }
    return NULL;
}

void CQKVRibbonTab::SetVisible(BOOL bVisible)
{
    if (m_bVisible == bVisible)
        return;
    // The base call comes first, so the search for a replacement selection runs with this tab
    // already hidden.
    CQKVTabManagerItem::SetVisible(bVisible);
    if (!bVisible && m_pTabManager && m_pTabManager->GetSelectedItem() == this)
        m_pTabManager->SetSelectedItem(m_pTabManager->FindNextFocusable(-1, +1));
}

void CQKVRibbonTab::OnRemoved()
{
    m_pGroups->RemoveAll();
    CQKVTabManagerItem::OnRemoved();
}

BOOL CQKVRibbonTab::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // This one message ends here: it returns TRUE even without a ribbon bar, while others go on to
    // the base class.
    if (nID == 1 && nCode == -2)
    {
        if (m_pRibbonBar)
            m_pRibbonBar->Redraw();
        return TRUE;
    }
    return CQKVTabManagerItem::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CQKVRibbonTab::Copy(CQKVRibbonTab* pTab)
{
    SetCaption(pTab->GetCaption());
    m_nContextColor = pTab->m_nContextColor;
    m_strContextCaption = pTab->m_strContextCaption;
    m_nId = pTab->m_nId;
    m_bVisible = pTab->m_bVisible;
    m_strToolTip = pTab->m_strToolTip;
    // Selection follows only if the source is selected in its own manager. The qualified call
    // bypasses overrides of SetSelectedItem.
    if (pTab->m_pTabManager && pTab->m_pTabManager->GetSelectedItem() == pTab && m_pTabManager)
        m_pTabManager->CQKVTabManager::SetSelectedItem(this);
    m_pGroups->Copy(pTab->m_pGroups);
}

void CQKVRibbonTab::DoPropExchange(CQKVPropExchange* pPX)
{
    if (pPX->IsLoading())
    {
        // The cast is unchecked, so an owner set for loading must be a CQKVRibbonControlTab; a
        // null owner leaves bars and manager as they were.
        CQKVRibbonControlTab* pControlTab = (CQKVRibbonControlTab*)pPX->GetOwner();
        if (pControlTab)
        {
            CQKVRibbonBar* pRibbonBar = pControlTab->GetRibbonBar();
            SetBars(pRibbonBar, pRibbonBar);
            m_pTabManager = pControlTab;
        }
    }
    CString strCaption = m_strCaption;
    QKVExchangeString(pPX, _T("Caption"), strCaption, _T(""));
    QKVExchangeString(pPX, _T("ToolTip"), m_strToolTip, _T(""));
    QKVExchangeLong(pPX, _T("ContextColor"), m_nContextColor, 0);
    QKVExchangeString(pPX, _T("ContextCaption"), m_strContextCaption, _T(""));
    QKVExchangeLong(pPX, _T("Id"), m_nId, 0);
    QKVExchangeBool(pPX, _T("Visible"), m_bVisible, TRUE);
    BOOL bSelected = m_pTabManager && m_pTabManager->GetSelectedItem() == this;
    QKVExchangeBool(pPX, _T("Selected"), bSelected, FALSE);
    if (pPX->IsLoading())
    {
        m_strCaption = strCaption;
        if (bSelected && m_pTabManager)
            m_pTabManager->CQKVTabManager::SetSelectedItem(this);
    }
    CQKVPropExchangeSection secGroups(pPX->GetSection(_T("Groups")));
    m_pGroups->DoPropExchange(secGroups);
}
