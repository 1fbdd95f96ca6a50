/*
 * Gives the header buttons of a tab manager their place, look and action: the two scroll arrows,
 * the header's close button and the close button of a single tab. Reposition takes the free
 * rectangle by reference; a shown button cuts its slot from the right or bottom end, and a hidden
 * one empties its own rectangle, which also keeps it from being drawn. The press loop in
 * PerformClick calls OnExecute with TRUE repeatedly while the button is held and with FALSE once
 * after a release over it, so the arrows act on the ticks and the close buttons on the release.
 */
#include "tabmanager/QKVTabManager.h"

#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"
#include "QKVTabManagerResource.h"

/////////////////////////////////////////////////////////////////////////////
// CQKVTabManagerNavigateButton

CQKVTabManagerNavigateButton::CQKVTabManagerNavigateButton(CQKVTabManager* pManager, int nID, int nShowMode)
    : m_nID(nID), m_nShowMode(nShowMode), m_pManager(pManager), m_rcButton(0, 0, 0, 0), m_bEnabled(TRUE),
      m_bPressed(FALSE), m_pItem(NULL)
{
}

CQKVTabManagerNavigateButton::~CQKVTabManagerNavigateButton()
{
    // The manager keeps a bare pointer to the highlighted button, so a button that goes while
    // highlighted has to clear it.
    if (m_pManager && m_pManager->m_pHighlightedNavigateButton == this)
        m_pManager->m_pHighlightedNavigateButton = NULL;
}

BOOL CQKVTabManagerNavigateButton::IsVisibleByMode() const
{
    return m_nShowMode == qkvTabNavigateButtonAlways ||
           (m_nShowMode == qkvTabNavigateButtonAutomatic &&
            m_pManager->IsNavigateButtonAllowed(const_cast<CQKVTabManagerNavigateButton*>(this)));
}

BOOL CQKVTabManagerNavigateButton::IsHighlighted() const
{
    return m_pManager && m_pManager->m_pHighlightedNavigateButton == this;
}

void CQKVTabManagerNavigateButton::AdjustWidth(int& nWidth)
{
    // Only a shown button takes room: with a size of 14 by 15 it costs 14 along a horizontal row
    // and 15 along a vertical one.
    if (IsVisibleByMode())
        nWidth -= m_pManager->IsHorizontalPosition() ? GetSize().cx : GetSize().cy;
}

CSize CQKVTabManagerNavigateButton::GetSize() const
{
    return m_pManager->GetPaintManager()->m_szHeaderButtonSize;
}

void CQKVTabManagerNavigateButton::Reposition(CRect& rc)
{
    if (!IsVisibleByMode())
    {
        m_rcButton.SetRectEmpty();
        return;
    }
    CSize sz = GetSize();
    if (m_pManager->IsHorizontalPosition())
    {
        // Centred across the row: for top 0, bottom 25 and a height of 15 the bottom is 12 + 7 =
        // 19 and the top 4.
        int nBottom = (rc.top + rc.bottom) / 2 + sz.cy / 2;
        m_rcButton.SetRect(rc.right - sz.cx, nBottom - sz.cy, rc.right, nBottom);
        // The caller's rectangle loses the slot, so whatever is placed next with it ends where
        // this button begins.
        rc.right -= sz.cx;
    }
    else
    {
        int nLeft = (rc.left + rc.right) / 2 - sz.cx / 2;
        m_rcButton.SetRect(nLeft, rc.bottom - sz.cy, nLeft + sz.cx, rc.bottom);
        rc.bottom -= sz.cy;
    }
}

void CQKVTabManagerNavigateButton::OnExecute(BOOL /*bTick*/)
{
}

void CQKVTabManagerNavigateButton::Draw(CDC* pDC)
{
    if (m_rcButton.IsRectEmpty())
        return;
    // DrawNavigateButton takes the rectangle by reference; the copy keeps the button's laid-out
    // place from being changed by drawing.
    CRect rc = m_rcButton;
    m_pManager->GetPaintManager()->DrawNavigateButton(pDC, this, rc);
}

/////////////////////////////////////////////////////////////////////////////
// The arrows

void CQKVTabManager::CNavigateButtonArrow::AdjustWidth(int& nWidth)
{
    // Automatic arrows reserve no width here, because whether they appear is settled only in
    // RepositionArrow, from the lengths.
    if (m_nShowMode == qkvTabNavigateButtonAlways)
        CQKVTabManagerNavigateButton::AdjustWidth(nWidth);
}

void CQKVTabManager::CNavigateButtonArrow::RepositionArrow(CRect& rc)
{
    int nLayout = m_pManager->GetLayout();
    if (nLayout == qkvTabLayoutMultiRow)
    {
        m_rcButton.SetRectEmpty();
        return;
    }
    if (m_nShowMode != qkvTabNavigateButtonAutomatic)
    {
        CQKVTabManagerNavigateButton::Reposition(rc);
        return;
    }
    if (nLayout == qkvTabLayoutSizeToFit)
    {
        m_rcButton.SetRectEmpty();
        return;
    }
    CRect rcMargin = m_pManager->GetPaintManager()->GetAppearanceSet()->GetHeaderMargin();
    int nOffset = m_pManager->GetHeaderOffset();
    // With a length of 300 and margins of 2 on both sides, 296 is compared with the items' length
    // less 3: items of 290 hide the arrow, items of 300 show it. A negative offset shows it too,
    // so that a scrolled header can be scrolled back.
    if (m_pManager->GetRectLength(rc) - rcMargin.right - rcMargin.left <
            m_pManager->GetItemsLength() + nOffset - rcMargin.left - 1 ||
        nOffset < 0)
    {
        CQKVTabManagerNavigateButton::Reposition(rc);
    }
    else
    {
        m_rcButton.SetRectEmpty();
    }
}

void CQKVTabManager::CNavigateButtonArrowLeft::Reposition(CRect& rc)
{
    // Loaded at each layout, since the wording depends on the position, which may have changed.
    QKVGetResourceManager()->LoadStringInto(
        &m_strToolTip, m_pManager->IsHorizontalPosition() ? QKV_IDS_TAB_SCROLLLEFT : QKV_IDS_TAB_SCROLLUP);
    m_bEnabled = m_pManager->GetHeaderOffset() < 0;
    RepositionArrow(rc);
}

void CQKVTabManager::CNavigateButtonArrowRight::Reposition(CRect& rc)
{
    QKVGetResourceManager()->LoadStringInto(
        &m_strToolTip, m_pManager->IsHorizontalPosition() ? QKV_IDS_TAB_SCROLLRIGHT : QKV_IDS_TAB_SCROLLDOWN);
    CRect rcMargin = m_pManager->GetPaintManager()->GetAppearanceSet()->GetHeaderMargin();
    // Tested before RepositionArrow shortens rc. With a length of 300, margins of 2 and 2 and
    // items of 280, 268 < 280 enables the arrow; at offset -12 both sides are 268 and it is
    // disabled.
    m_bEnabled = m_pManager->GetRectLength(rc) - rcMargin.left - rcMargin.right - 28 <
                 m_pManager->GetItemsLength() + m_pManager->GetHeaderOffset();
    RepositionArrow(rc);
}

void CQKVTabManager::CNavigateButtonArrowLeft::DrawEntry(CDC* pDC, CRect rc)
{
    CPoint pt = rc.CenterPoint();
    if (m_pManager->IsHorizontalPosition())
        DrawTriangle(pDC, CPoint(pt.x + 2, pt.y - 5), CPoint(pt.x - 2, pt.y - 1), CPoint(pt.x + 2, pt.y + 3));
    else
        DrawTriangle(pDC, CPoint(pt.x - 5, pt.y + 2), CPoint(pt.x - 1, pt.y - 2), CPoint(pt.x + 3, pt.y + 2));
}

void CQKVTabManager::CNavigateButtonArrowRight::DrawEntry(CDC* pDC, CRect rc)
{
    CPoint pt = rc.CenterPoint();
    if (m_pManager->IsHorizontalPosition())
        DrawTriangle(pDC, CPoint(pt.x - 2, pt.y - 5), CPoint(pt.x + 2, pt.y - 1), CPoint(pt.x - 2, pt.y + 3));
    else
        DrawTriangle(pDC, CPoint(pt.x - 5, pt.y - 2), CPoint(pt.x - 1, pt.y + 2), CPoint(pt.x + 3, pt.y - 2));
}

void CQKVTabManager::CNavigateButtonArrowLeft::OnExecute(BOOL bTick)
{
    if (bTick)
        m_pManager->ScrollHeader(FALSE);
}

void CQKVTabManager::CNavigateButtonArrowRight::OnExecute(BOOL bTick)
{
    if (bTick)
        m_pManager->ScrollHeader(TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// The close buttons

CQKVTabManager::CNavigateButtonClose::CNavigateButtonClose(CQKVTabManager* pManager, int nShowMode)
    : CQKVTabManagerNavigateButton(pManager, qkvTabNavigateButtonClose, nShowMode)
{
    QKVGetResourceManager()->LoadStringInto(&m_strToolTip, QKV_IDS_TAB_CLOSE);
}

void CQKVTabManager::CNavigateButtonClose::DrawEntry(CDC* pDC, CRect rc)
{
    // Two-pixel strokes as pairs of one-pixel lines.
    CPoint pt = rc.CenterPoint();
    // LineTo leaves out its end pixel, so this stroke stops at (+2, +3) from the centre, and both
    // diagonals cover the same rows, -3 to +3.
    pDC->MoveTo(pt.x - 4, pt.y - 3);
    pDC->LineTo(pt.x + 3, pt.y + 4);
    pDC->MoveTo(pt.x - 3, pt.y - 3);
    pDC->LineTo(pt.x + 4, pt.y + 4);
    pDC->MoveTo(pt.x - 4, pt.y + 3);
    pDC->LineTo(pt.x + 3, pt.y - 4);
    pDC->MoveTo(pt.x - 3, pt.y + 3);
    pDC->LineTo(pt.x + 4, pt.y - 4);
}

void CQKVTabManager::CNavigateButtonClose::OnExecute(BOOL bTick)
{
    // The click may close a tab and delete this button, so nothing may touch the button after the
    // call.
    if (!bTick)
        m_pManager->OnNavigateButtonClick(this);
}

CQKVTabManager::CNavigateButtonTabClose::CNavigateButtonTabClose(CQKVTabManagerItem* pItem, int nShowMode)
    : CNavigateButtonClose(pItem->GetTabManager(), nShowMode)
{
    // Set in the body because the base constructor clears it. PerformClick uses it to hold the tab
    // and to check that the button still belongs to it.
    m_pItem = pItem;
}
