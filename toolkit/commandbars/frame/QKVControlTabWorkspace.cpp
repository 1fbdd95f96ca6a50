/*
 * Joins a bar's button control to a tab client: while tabs are shown, layout, drawing and clicks
 * go to the client's paint manager, otherwise to the base button. The bar asks GetSize for the
 * space, hands the final rectangle to SetRect, and SetRect places the tabs there for later drawing
 * and hit testing. RequestLayout sets m_bRelayout first, so that SetRect places the tabs again
 * even in an unchanged rectangle. The client's pointer to the control is cleared on removal and on
 * destruction.
 */
#include "commandbars/frame/QKVControlTabWorkspace.h"

#include <framework/Archive.h>
#include <framework/Gdi.h>

#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "tabmanager/QKVTabAppearanceSets.h"

IMPLEMENT_SERIAL(CQKVControlTabWorkspace, CQKVControlButton, QKV_CONTROL_SCHEMA)

CQKVControlTabWorkspace::CQKVControlTabWorkspace() : m_bRelayout(FALSE)
{
    m_nWidth = 220;
    // With qkvControlFlagNoMovable, CustomizeStartDrag still selects the control but returns
    // before any drag starts.
    m_dwFlags = qkvControlFlagSkipFocus | qkvControlFlagNoMovable;
}

CQKVControlTabWorkspace::~CQKVControlTabWorkspace()
{
    // The client would otherwise keep a pointer to a destroyed control.
    if (m_pTabClient)
        m_pTabClient->SetWorkspaceControl(NULL);
}

BOOL CQKVControlTabWorkspace::IsTabsShown() const
{
    // Callers use the paint manager unchecked once this is true, so both conditions have to stay.
    return m_pTabClient && CWorkspace::GetPaintManager();
}

int CQKVControlTabWorkspace::GetPosition() const
{
    // A control without a bar, or on a popup bar, gets top tabs.
    switch (m_pParent ? m_pParent->GetPosition() : qkvBarTop)
    {
    case qkvBarBottom: return qkvTabPositionBottom;
    case qkvBarLeft: return qkvTabPositionLeft;
    case qkvBarRight: return qkvTabPositionRight;
    default: return qkvTabPositionTop;
    }
}

CWnd* CQKVControlTabWorkspace::GetParentWindow() const
{
    return m_pParent;
}

void CQKVControlTabWorkspace::RequestLayout()
{
    // Set before the bar recalculates, or SetRect would return early when the rectangle stays the
    // same.
    m_bRelayout = TRUE;
    if (!m_pParent)
        return;
    m_pParent->OnRecalcLayout();
    CRect rc = CQKVControl::GetRect();
    m_pParent->Redraw(&rc, FALSE);
}

void CQKVControlTabWorkspace::RedrawControl(LPCRECT lpRect, BOOL bAnimate)
{
    if (m_pParent)
        m_pParent->Redraw(lpRect, bAnimate);
}

CSize CQKVControlTabWorkspace::GetSize(CDC* pDC)
{
    if (!IsTabsShown())
        return CQKVControlButton::GetSize(pDC);
    CQKVTabPaintManager* pPaintManager = CWorkspace::GetPaintManager();
    // A header of 24 with a static frame gives 26: CSize(220, 26) on a top bar at the default
    // width, CSize(26, 220) on a left one.
    int nHeight = pPaintManager->GetAppearanceSet()->GetHeaderHeight(this) + (IsDrawStaticFrame() ? 2 : 0);
    int nPosition = m_pParent ? m_pParent->GetPosition() : qkvBarTop;
    if (nPosition == qkvBarLeft || nPosition == qkvBarRight || nPosition == qkvBarPopup)
        return CSize(nHeight, m_nWidth);
    return CSize(m_nWidth, nHeight);
}

void CQKVControlTabWorkspace::SetRect(CRect rcControl)
{
    if (rcControl == CQKVControl::GetRect() && !m_bRelayout)
        return;
    CQKVControlButton::SetRect(rcControl);
    m_bRelayout = FALSE;
    if (!IsTabsShown())
        return;
    if (m_pParent && m_pParent->GetSafeHwnd())
    {
        CClientDC dc(m_pParent);
        CWorkspace::GetPaintManager()->RepositionTabControl(this, &dc, rcControl);
    }
    else
    {
        CWorkspace::GetPaintManager()->RepositionTabControl(this, NULL, rcControl);
    }
}

void CQKVControlTabWorkspace::Draw(CDC* pDC)
{
    if (IsTabsShown())
        CWorkspace::GetPaintManager()->DrawTabControl(this, pDC, CQKVControl::GetRect());
    else
        CQKVControlButton::Draw(pDC);
}

void CQKVControlTabWorkspace::OnMouseMove(CPoint point)
{
    if (IsTabsShown() && m_pParent)
        PerformMouseMove(m_pParent, point);
}

void CQKVControlTabWorkspace::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!IsTabsShown())
    {
        CQKVControlButton::OnClick(bKeyboard, pt);
        return;
    }
    // Mouse clicks go to the tabs, also while the bars are customised; the keyboard does nothing.
    if (!bKeyboard && m_pParent)
        PerformClick(m_pParent, pt);
}

void CQKVControlTabWorkspace::OnLButtonUp(CPoint point)
{
    // With tabs shown OnClick bypassed the button's press handling, so the release is kept from
    // the button too.
    if (!IsTabsShown())
        CQKVControlButton::OnLButtonUp(point);
}

INT_PTR CQKVControlTabWorkspace::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    if (!m_pTabClient)
        return -1;
    if (!IsTabsShown() || !m_pParent)
        return 0;
    // The tab under the point only: the header's buttons have no tips on a bar.
    CQKVTabManagerItem* pItem = HitTest(point);
    int nMode = CWorkspace::GetPaintManager()->m_nTabTipMode;
    // Mode 0 turns tips off. Mode 2 gives one only for a cut-off tab: a button of 80 with content
    // of 120 has a tip, one of 120 has none.
    if (pItem == NULL || nMode == 0 || (nMode == 2 && pItem->m_nButtonLength >= pItem->m_nContentLength))
        return 0;
    CString strTip = GetItemTooltip(pItem);
    if (strTip.IsEmpty())
        return 0;
    CQKVToolTipContext::InitToolInfo(pTI, m_pParent->GetSafeHwnd(), pItem->GetRect(), pItem->GetIndex(), strTip);
    return pItem->GetIndex();
}

void CQKVControlTabWorkspace::OnRemoved()
{
    // The client may already hold another control; only a link that still points here is cleared.
    if (m_pTabClient && m_pTabClient->GetWorkspaceControl() == this)
        m_pTabClient->SetWorkspaceControl(NULL);
    CQKVControlButton::OnRemoved();
}
