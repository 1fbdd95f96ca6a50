/*
 * Shows an action's gallery items in a scrolling area on a bar, lets mouse and keyboard select
 * one, and tells the owner about selection, live preview and drags. RepositionItems turns the
 * items into unscrolled rectangles in m_arrRects, under the same indexes as the items. Hit tests,
 * key moves, drawing and scrolling work from those and allow for m_nScrollPos, so the layout must
 * be redone when items, options or the control's rectangle change. Mouse and key handlers feed
 * m_nSelected, whose changes drive the preview notifications. With an icon-only or
 * icon-above-caption style, clicks, keys and drawing go to CQKVControlPopup instead.
 */
#include "commandbars/controls/QKVControlGallery.h"

#include <framework/Archive.h>
#include <framework/Gdi.h>

#include "common/QKVPropExchange.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControlComboBoxGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/themes/QKVControlGalleryPaintManager.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CQKVControlGallery, CQKVControlPopup, QKV_CONTROL_SCHEMA)

namespace
{
// Both intervals are in milliseconds: the pause between two steps of an animated scroll, and the
// rest over an item before its preview opens.
const UINT c_nAnimationInterval = 40;
const UINT c_nHoverDelay = 200;
} // namespace

// Two different kinds of number start at -1 here: m_nChecked holds an item's ID, m_nSelected an
// index into m_arrRects. For the index, -1 means that no item is selected.
CQKVControlGallery::CQKVControlGallery()
    : m_nChecked(-1), m_nSelected(-1), m_bHideSelection(FALSE), m_bPressed(FALSE), m_ptPressed(0, 0), m_nScrollPos(0),
      m_nScrollPosTarget(0), m_dAnimationStep(0), m_bKeyboardSelected(FALSE), m_nTotalHeight(0), m_bShowLabels(TRUE),
      m_bShowScrollBar(TRUE), m_bShowBorders(FALSE), m_rcMargin(0, 0, 0, 0), m_bPreview(FALSE), m_bResizable(FALSE)
{
    m_controlType = qkvControlTypeGallery;
    // Outside the button styles GetSize returns these two values as they are, so they are the
    // gallery's real size and not a hint. Only a resizable gallery may report a larger width.
    m_nWidth = 120;
    m_nHeight = 60;
    m_dwFlags |= qkvControlFlagShowTipOnPopup;
}

CQKVControlGallery::~CQKVControlGallery()
{
}

// ---------------------------------------------------------------------------------------------------------------
// Items

CQKVControlGalleryItems* CQKVControlGallery::GetItems() const
{
    // The collection belongs to the action, not to the gallery. Without an action there are no
    // items, and callers have to cope with NULL.
    return m_pAction ? m_pAction->GetGalleryItems() : NULL;
}

int CQKVControlGallery::GetItemCount() const
{
    CQKVControlGalleryItems* pItems = GetItems();
    return pItems ? pItems->GetItemCount() : 0;
}

CQKVControlGalleryItem* CQKVControlGallery::GetItem(int nIndex) const
{
    CQKVControlGalleryItems* pItems = GetItems();
    return pItems ? pItems->GetItem(nIndex) : NULL;
}

CString CQKVControlGallery::GetItemCaption(int nIndex) const
{
    CQKVControlGalleryItem* pItem = GetItem(nIndex);
    return pItem ? pItem->GetCaption() : CString();
}

BOOL CQKVControlGallery::IsItemChecked(CQKVControlGalleryItem* pItem) const
{
    // Compares IDs, not indexes, so the mark stays with its item when the order changes, and items
    // that share an ID are marked together.
    return pItem && pItem->GetID() == m_nChecked;
}

void CQKVControlGallery::SetCheckedItem(int nId)
{
    if (m_nChecked == nId)
        return;
    m_nChecked = nId;
    RedrawParent(FALSE);
}

BOOL CQKVControlGallery::IsShowAsButton() const
{
    // In these two styles the control has no item area: RepositionItems does nothing, hit tests
    // find no item, and the popup base class does the work.
    int nStyle = GetStyle();
    return nStyle == qkvStyleIconOnly || nStyle == qkvStyleIconAboveCaption;
}

int CQKVControlGallery::HitTestItem(CPoint pt, LPRECT prc) const
{
    // A disabled gallery has no item under any point, which also keeps it from hovering, pressing
    // and showing item tips.
    if (!GetEnabled() || IsShowAsButton())
        return -1;
    CRect rcItems = GetItemsRect();
    if (!rcItems.PtInRect(pt))
        return -1;
    for (int i = 0; i < (int)m_arrRects.GetSize(); i++)
    {
        const GALLERYITEM_POSITION& pos = m_arrRects[i];
        CRect rc(pos.rcItem);
        // Stored rectangles are as if unscrolled, so the scroll offset is taken off before the
        // comparison with the mouse. With a scroll position of 40, an item stored at 50 to 70 is
        // hit at 10 to 30.
        rc.OffsetRect(0, -m_nScrollPos);
        // The tops never decrease along the laid-out items, so the first one below the area ends
        // the search.
        if (rc.top >= rcItems.bottom)
            return -1;
        if (rc.PtInRect(pt))
        {
            if (pos.pItem->IsLabel())
                return -1;
            // The caller gets the scrolled rectangle but not a clipped one: for an item half
            // scrolled out it reaches past the area. GetItemDrawRect gives the clipped form.
            if (prc)
                *prc = rc;
            return i;
        }
    }
    return -1;
}

// The visible part of an item in the bar's coordinates. It is empty for a bad index and for an
// item scrolled out of the area, so callers can pass -1 without a check.
CRect CQKVControlGallery::GetItemDrawRect(int nIndex) const
{
    if (nIndex < 0 || nIndex >= (int)m_arrRects.GetSize())
        return CRect(0, 0, 0, 0);
    CRect rc(m_arrRects[nIndex].rcItem);
    rc.OffsetRect(0, -m_nScrollPos);
    CRect rcDraw;
    rcDraw.IntersectRect(rc, GetItemsRect());
    return rcDraw;
}

// ---------------------------------------------------------------------------------------------------------------
// Options

void CQKVControlGallery::ShowLabels(BOOL bShow)
{
    m_bShowLabels = bShow;
    RepositionItems();
    RedrawParent(FALSE);
}

void CQKVControlGallery::ShowScrollBar(BOOL bShow)
{
    m_bShowScrollBar = bShow;
    RepositionItems();
    RedrawParent(FALSE);
}

void CQKVControlGallery::ShowBorders(BOOL bShow)
{
    m_bShowBorders = bShow;
    RepositionItems();
    RedrawParent(FALSE);
}

void CQKVControlGallery::SetMargins(CRect rc)
{
    m_rcMargin = rc;
    RepositionItems();
    RedrawParent(FALSE);
}

CQKVControlGalleryPaintManager* CQKVControlGallery::GetGalleryPaintManager() const
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    return pPaintManager ? pPaintManager->GetGalleryPaintManager() : NULL;
}

BOOL CQKVControlGallery::HasControlBelow() const
{
    // A gallery with borders answers FALSE even when a control follows, because GetBorders then
    // keeps its 1-pixel frame at the bottom instead of the 2-pixel gap.
    if (!m_pParent || m_pParent->GetType() != qkvBarTypePopup || m_bShowBorders || !m_pParent->GetControls())
        return FALSE;
    // An index at or before this one means that the search found nothing further down.
    return m_pParent->GetControls()->GetNext(m_nIndex, 1) > m_nIndex;
}

BOOL CQKVControlGallery::IsOnlySelectableControl() const
{
    if (!m_pParent || !m_pParent->GetControls())
        return TRUE;
    int nNext = m_pParent->GetControls()->GetNext(m_nIndex, 1);
    // Getting no index or this control's own index back means the keyboard has nowhere else to go.
    // OnHookKeyDown then lets Up and Down wrap inside the gallery.
    return nNext == -1 || nNext == m_nIndex;
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

CRect CQKVControlGallery::GetBorders() const
{
    // The four values are insets from the control's edges, not a rectangle. With borders, a
    // 17-pixel scroll bar and a right margin of 2, right becomes 1 + 17 + 2 = 20.
    CRect rc(0, 0, 0, 0);
    if (m_bShowBorders)
        rc.SetRect(1, 1, 1, 1);
    if (m_pParent && m_bShowScrollBar)
    {
        CQKVControlGalleryPaintManager* pGalleryPaintManager = GetGalleryPaintManager();
        rc.right += m_pCommandBar && pGalleryPaintManager ? pGalleryPaintManager->m_cxPopup
                                                          : ::GetSystemMetrics(SM_CXVSCROLL);
    }
    // Replacing the value loses nothing, since HasControlBelow is FALSE when borders are shown and
    // bottom is still 0 here. The margin has to be added after this line.
    if (HasControlBelow())
        rc.bottom = 2;
    rc.left += m_rcMargin.left;
    rc.top += m_rcMargin.top;
    rc.right += m_rcMargin.right;
    rc.bottom += m_rcMargin.bottom;
    return rc;
}

CRect CQKVControlGallery::GetItemsRect() const
{
    CRect rcBorders = GetBorders();
    CRect rc(m_rcControl);
    rc.left += rcBorders.left;
    rc.top += rcBorders.top;
    rc.right -= rcBorders.right;
    rc.bottom -= rcBorders.bottom;
    return rc;
}

// Places the gallery's items in rows, left to right, wrapping when an item would pass the right edge; a
// label takes a row of its own, and an item without a width the whole row. The scroll position is pulled
// back when the items no longer reach it.
void CQKVControlGallery::RepositionItems()
{
    // The old rectangles stay as they are in these cases. A later SetRect or SetAction on a
    // gallery with a parent lays the items out.
    if (!m_pParent || IsShowAsButton())
        return;
    CQKVControlGalleryItems* pItems = GetItems();
    int nCount = pItems ? pItems->GetItemCount() : 0;
    CRect rcArea = GetItemsRect();
    // There is one entry for each item, hidden labels included, so an index here is also the index
    // in the collection. Hidden entries get an empty rectangle instead of being left out.
    m_arrRects.SetSize(nCount);

    // For an area 100 wide starting at 0 and items of 40 by 20, the first two go to x 0 and 40.
    // The third would end at 120, so it starts a new row at y 20.
    int x = rcArea.left, y = rcArea.top, nRowHeight = 0;
    BOOL bRowStart = TRUE;
    for (int i = 0; i < nCount; i++)
    {
        GALLERYITEM_POSITION& pos = m_arrRects[i];
        CQKVControlGalleryItem* pItem = pItems->GetItem(i);
        pos.pItem = pItem;
        pos.bBeginRow = FALSE;
        if (pItem->IsLabel())
        {
            // A hidden label moves neither x nor y, so the items before and after it can share a
            // row. The other methods recognise it by its empty rectangle.
            if (!m_bShowLabels)
            {
                ::SetRectEmpty(&pos.rcItem);
                continue;
            }
            // Closes the unfinished row above. Right after another label, or at the very top,
            // there is no row to close and y is already correct.
            if (!bRowStart)
                y += nRowHeight;
            ::SetRect(&pos.rcItem, rcArea.left, y, rcArea.right, y + 19);
            pos.bBeginRow = TRUE;
            // The label's rectangle is 19 high and the row 20, which leaves a pixel free below it.
            y += 20;
            bRowStart = TRUE;
            nRowHeight = 0;
            x = rcArea.left;
            continue;
        }
        CSize sz = pItem->GetSize();
        // Taking the whole width also forces a wrap when the row already holds an item, because
        // the sum then passes the right edge.
        if (sz.cx == 0)
            sz.cx = rcArea.Width();
        // This is tested before the wrap, so an item wider than the area stays in the row it
        // starts and does not leave an empty row above it.
        if (bRowStart)
        {
            pos.bBeginRow = TRUE;
            bRowStart = FALSE;
        }
        else if (x + sz.cx > rcArea.right)
        {
            y += nRowHeight;
            nRowHeight = 0;
            x = rcArea.left;
            pos.bBeginRow = TRUE;
        }
        ::SetRect(&pos.rcItem, x, y, x + sz.cx, y + sz.cy);
        // A row is as high as its highest item; the next row starts below that, and lower items
        // stay at the top of theirs.
        nRowHeight = std::max(nRowHeight, (int)sz.cy);
        x += sz.cx;
    }
    // The last row has not been added to y yet, unless the list ended with a label or held no
    // visible item.
    if (!bRowStart)
        y += nRowHeight;
    m_nTotalHeight = y - rcArea.top;
    // The left side is the largest useful scroll position. With 100 pixels of items in an area of
    // 60 it is 40, so a position of 50 is pulled back to 40. When everything fits it is 0 or
    // negative and the position becomes 0.
    if (y - rcArea.bottom < m_nScrollPos)
        m_nScrollPos = std::max(y - (int)rcArea.bottom, 0);
    RecalcScrollBar();
}

void CQKVControlGallery::RecalcScrollBar()
{
    RecalcScrollBarInfo();
}

void CQKVControlGallery::SetRect(CRect rcControl)
{
    CQKVControlPopup::SetRect(rcControl);
    RepositionItems();
}

void CQKVControlGallery::SetAction(CQKVControlAction* pAction)
{
    // A new action brings another collection, so the positions taken from the old one must be
    // replaced before the next hit test or draw.
    CQKVControlPopup::SetAction(pAction);
    RepositionItems();
}

// ---------------------------------------------------------------------------------------------------------------
// Scrolling

int CQKVControlGallery::ClampScrollPos(int nScrollPos) const
{
    // The upper limit goes first and zero second. When the items are lower than the area the limit
    // is negative, and the second step turns it into 0; in the other order a negative position
    // would come out.
    nScrollPos = std::min(nScrollPos, m_nTotalHeight - GetItemsRect().Height());
    return std::max(nScrollPos, 0);
}

void CQKVControlGallery::StopAnimation()
{
    if (!m_bAnimation)
        return;
    // The flag is cleared even without a window, so a late timer message finds it FALSE and
    // OnAnimationTimer does nothing.
    m_bAnimation = FALSE;
    if (m_pParent && m_pParent->GetSafeHwnd())
        ::KillTimer(m_pParent->GetSafeHwnd(), QKV_SCROLLBAR_TIMER_ANIMATION);
}

void CQKVControlGallery::SetScrollPos(int nScrollPos)
{
    nScrollPos = ClampScrollPos(nScrollPos);
    // Stopping comes before the test for an unchanged position: a request for the place the scroll
    // is just passing must still end the animation, or the list would run on to the old target.
    StopAnimation();
    if (nScrollPos == m_nScrollPos)
        return;
    m_nScrollPos = nScrollPos;
    RepositionItems();
    RecalcScrollBar();
    RedrawParent(FALSE);
}

// Scrolls to a position in steps. The first step is taken at once by the call at the end and the
// others follow on the timer. A new call during a running animation starts from the current
// position with a new step size.
void CQKVControlGallery::AnimateScroll(int nScrollPos)
{
    nScrollPos = ClampScrollPos(nScrollPos);
    // While moving, the target is what counts: a repeated request for the same target must not
    // restart the steps.
    if (nScrollPos == (m_bAnimation ? m_nScrollPosTarget : m_nScrollPos))
        return;
    m_nScrollPosTarget = nScrollPos;
    // A fast auto-repeat takes bigger steps.
    m_dAnimationStep = (double)(m_nScrollPosTarget - m_nScrollPos) / (m_nRepeatInterval <= 200 ? 3.0 : 8.0);
    // OnAnimationTimer cuts the step to an integer, so a step below 1 would become 0 and the
    // animation would never arrive.
    if (std::fabs(m_dAnimationStep) < 1.0)
        m_dAnimationStep = m_dAnimationStep < 0 ? -1.0 : 1.0;
    m_bAnimation = TRUE;
    if (m_pParent && m_pParent->GetSafeHwnd())
        ::SetTimer(m_pParent->GetSafeHwnd(), QKV_SCROLLBAR_TIMER_ANIMATION, c_nAnimationInterval, NULL);
    OnAnimationTimer();
}

void CQKVControlGallery::OnAnimationTimer()
{
    if (!m_bAnimation)
        return;
    int nRemaining = m_nScrollPosTarget - m_nScrollPos;
    // Moves while more than one step is left, then jumps the rest, which makes up for the cut
    // fractions. For 60 pixels at a step of 7.5 the position goes 7, 14 and so on to 56, and the
    // ninth step lands on 60.
    if (std::abs(nRemaining) > std::fabs(m_dAnimationStep))
    {
        m_nScrollPos += (int)m_dAnimationStep;
    }
    else
    {
        m_nScrollPos = m_nScrollPosTarget;
        StopAnimation();
    }
    RepositionItems();
    RecalcScrollBar();
    RedrawParent(FALSE);
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->UpdateWindow();
}

void CQKVControlGallery::DoScroll(int cmd, int pos)
{
    CQKVControlGalleryItems* pItems = GetItems();
    int nItemHeight = pItems ? pItems->GetItemSize().cy : 0;
    int nAreaHeight = GetItemsRect().Height();
    // Counts from the target of a running animation, so quick clicks add up. With items 20 high
    // and a scroll from 0 to 20 under way, another line down aims at 40 and not at a point in
    // between.
    int nScrollPos = m_bAnimation ? m_nScrollPosTarget : m_nScrollPos;
    switch (cmd)
    {
    case SB_LINEUP:
        nScrollPos -= nItemHeight;
        break;
    case SB_LINEDOWN:
        nScrollPos += nItemHeight;
        break;
    case SB_PAGEUP:
        nScrollPos -= nAreaHeight;
        break;
    case SB_PAGEDOWN:
        nScrollPos += nAreaHeight;
        break;
    case SB_THUMBTRACK:
        nScrollPos = pos;
        break;
    case SB_TOP:
        nScrollPos = 0;
        break;
    case SB_BOTTOM:
        // Deliberately too far: the total height is past the last valid position, and
        // ClampScrollPos brings it back to the end.
        nScrollPos = m_nTotalHeight;
        break;
    }
    // SB_ENDSCROLL belongs here because it leaves the position at the running target, so
    // AnimateScroll returns and the movement finishes. SetScrollPos would cut it short and jump.
    // Pages and thumb tracking jump directly.
    if (m_pCommandBar && (cmd == SB_LINEUP || cmd == SB_LINEDOWN || cmd == SB_ENDSCROLL))
        AnimateScroll(nScrollPos);
    else
        SetScrollPos(nScrollPos);
}

BOOL CQKVControlGallery::IsScrollBarEnabled() const
{
    return GetEnabled();
}

CWnd* CQKVControlGallery::GetParentWindow() const
{
    return m_pParent;
}

void CQKVControlGallery::GetScrollBarRect(CRect& rc)
{
    CQKVControlGalleryPaintManager* pGalleryPaintManager = GetGalleryPaintManager();
    // The width must be chosen as in GetBorders, or the bar would cover items or leave a gap
    // beside them.
    int cx = m_pCommandBar && pGalleryPaintManager ? pGalleryPaintManager->m_cxPopup : ::GetSystemMetrics(SM_CXVSCROLL);
    rc = m_rcControl;
    int nInset = m_bShowBorders ? 1 : 0;
    rc.right -= nInset;
    rc.left = rc.right - cx;
    rc.top += nInset;
    if (HasControlBelow())
        rc.bottom -= m_bShowBorders ? 3 : 1;
    else
        rc.bottom -= nInset;
}

void CQKVControlGallery::GetScrollInfo(SCROLLINFO* psi)
{
    psi->nMin = 0;
    // Windows takes nMax as inclusive and lets the position reach nMax - nPage + 1. With 100
    // pixels of items and an area of 60 that is 99 - 60 + 1 = 40, the same limit as in
    // ClampScrollPos.
    psi->nMax = std::max(m_nTotalHeight - 1, 0);
    psi->nPage = (UINT)std::max(GetItemsRect().Height(), 0);
    psi->nPos = m_nScrollPos;
}

void CQKVControlGallery::CalcScrollBarInfo(LPRECT lprc, QKV_SCROLLBAR_POSINFO* pSBInfo, SCROLLINFO* pSI)
{
    pSBInfo->fVert = TRUE;
    CQKVControlGalleryPaintManager* pGalleryPaintManager = GetGalleryPaintManager();
    if (!m_pCommandBar || !pGalleryPaintManager)
    {
        CQKVScrollBase::CalcScrollBarInfo(lprc, pSBInfo, pSI);
        return;
    }
    // The button column: up, down, and the popup button for the rest; no thumb.
    pSBInfo->rc = *lprc;
    pSBInfo->pxTop = lprc->top;
    pSBInfo->pxBottom = lprc->bottom;
    pSBInfo->pxLeft = lprc->left;
    pSBInfo->pxRight = lprc->right;
    pSBInfo->posMin = pSI->nMin;
    pSBInfo->posMax = pSI->nMax;
    pSBInfo->page = (int)pSI->nPage;
    pSBInfo->pos = pSI->nPos;
    // Each edge is capped at the bottom, so a low gallery shrinks its lower buttons rather than
    // drawing outside. With a height of 60 and arrows of 20 each, up ends at 20, down at 40, and
    // the popup button keeps the last 20.
    pSBInfo->pxUpArrow = std::min((int)lprc->top + pGalleryPaintManager->m_cyPopupUp, (int)lprc->bottom);
    pSBInfo->pxDownArrow = pSBInfo->pxUpArrow;
    pSBInfo->pxPopup = std::min(pSBInfo->pxUpArrow + pGalleryPaintManager->m_cyPopupDown, (int)lprc->bottom);
    pSBInfo->cpxThumb = 0;
    // All thumb edges fall on the end of the up button, so the thumb takes no space between the
    // two arrows.
    pSBInfo->pxThumbTop = pSBInfo->pxThumbBottom = pSBInfo->pxMin = pSBInfo->pxUpArrow;
    pSBInfo->cpx = 0;
}

void CQKVControlGallery::RedrawScrollBar()
{
    RedrawParent(FALSE);
}

CQKVScrollBarPaintManager* CQKVControlGallery::GetScrollBarPaintManager() const
{
    return GetGalleryPaintManager();
}

BOOL CQKVControlGallery::IsScrollButtonEnabled(int ht) const
{
    if (!GetEnabled())
        return FALSE;
    // Without m_pCommandBar it is an ordinary scroll bar, whose arrows stay enabled even at the
    // ends.
    if (!m_pCommandBar)
        return TRUE;
    CRect rcItems = GetItemsRect();
    if (ht == qkvScrollBarHitUpArrow)
        return m_nScrollPos > 0;
    // The right side is the total height less the area's height, so the down button goes grey
    // exactly at the last position that ClampScrollPos allows.
    if (ht == qkvScrollBarHitDownArrow)
        return m_nScrollPos < m_nTotalHeight + rcItems.top - rcItems.bottom;
    return TRUE;
}

BOOL CQKVControlGallery::OnHookMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    (void)nFlags;
    (void)pt;
    CQKVControlGalleryItems* pItems = GetItems();
    if (!pItems || pItems->GetItemCount() == 0)
        return FALSE;
    // Three item heights per message, whatever the size of its delta.
    int nStep = 3 * pItems->GetItemSize().cy;
    // A negative delta, the wheel turned towards the user, moves down the list. SetScrollPos
    // limits the step, and the message counts as handled even when the list is already at its end.
    SetScrollPos(m_nScrollPos + (zDelta < 0 ? nStep : -nStep));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Selection

void CQKVControlGallery::InvalidateItems(int nOld, int nNew)
{
    CQKVControlGalleryItems* pItems = GetItems();
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return;
    // Redrawing just the two items is enough when the collection clips its items. Otherwise
    // drawing may reach outside an item's rectangle, so the whole gallery is redrawn.
    if (!pItems || !pItems->IsClipItems())
    {
        RedrawParent(FALSE);
        return;
    }
    const int anItems[2] = {nOld, nNew};
    for (int nItem : anItems)
    {
        CRect rc = GetItemDrawRect(nItem);
        if (!rc.IsRectEmpty())
            m_pParent->Redraw(rc, FALSE);
    }
}

void CQKVControlGallery::OnSelectedItemChanged()
{
    NotifySiteCode(QKV_GN_SELCHANGE);
}

void CQKVControlGallery::OpenPreview()
{
    m_bPreview = TRUE;
    NotifySiteCode(QKV_GN_PREVIEWSTART);
}

void CQKVControlGallery::ClosePreview(UINT nCode)
{
    if (!m_bPreview)
        return;
    // Cleared before the notification, so that a handler which leads back here does not end the
    // same preview twice.
    m_bPreview = FALSE;
    NotifySiteCode(nCode);
}

// Selects an item for the keyboard and for accessibility clients; the mouse has its own path in
// OnMouseMove. The selection is marked as a keyboard one, so a mouse resting outside the items
// does not take it away.
void CQKVControlGallery::SetSelectedItem(int nSelected)
{
    int nOld = m_nSelected;
    m_nSelected = nSelected;
    m_bHideSelection = FALSE;
    m_bKeyboardSelected = TRUE;
    m_bPressed = FALSE;
    // Has to come before EnsureVisible, since the areas to redraw are worked out from the scroll
    // position the items were last drawn at.
    InvalidateItems(nOld, nSelected);
    EnsureVisible(nSelected);
    if (m_pParent && m_pParent->GetSafeHwnd())
        CallNotifyWinEvent(EVENT_OBJECT_FOCUS, m_pParent->GetSafeHwnd(), OBJID_MENU, nSelected + 1);
    if (!m_bPreview)
        OpenPreview();
    NotifySiteCode(QKV_GN_PREVIEWCHANGE);
    if (nSelected == -1)
        ClosePreview(QKV_GN_PREVIEWCANCEL);
    OnSelectedItemChanged();
}

// Hides the highlight but keeps m_nSelected, unlike selecting -1. The flag is set before the
// notifications go out, so an owner that asks during them already finds the selection hidden.
void CQKVControlGallery::HideSelection()
{
    m_bHideSelection = TRUE;
    m_bKeyboardSelected = FALSE;
    InvalidateItems(m_nSelected, -1);
    if (m_bPreview)
    {
        if (m_nSelected != -1)
            NotifySiteCode(QKV_GN_PREVIEWCHANGE);
        ClosePreview(QKV_GN_PREVIEWCANCEL);
    }
}

void CQKVControlGallery::EnsureVisible(int nIndex)
{
    if (nIndex < 0 || nIndex >= (int)m_arrRects.GetSize())
        return;
    CRect rcItems = GetItemsRect();
    CRect rc(m_arrRects[nIndex].rcItem);
    int nVisibleTop = rcItems.top + m_nScrollPos;
    if (rc.top >= nVisibleTop)
    {
        // Scrolls just far enough to bring the item's lower edge to the area's lower edge. For an
        // area from 0 to 60 and an item at 80 to 100, the new position is 40.
        if (rc.bottom > rcItems.bottom + m_nScrollPos)
            SetScrollPos(rc.bottom - rcItems.bottom);
        return;
    }
    int nScrollPos = rc.top - rcItems.top;
    // With labels hidden their rectangles are empty and say nothing about a position, so they must
    // not be used here.
    if (m_bShowLabels)
    {
        // The label heading the group, when it fits in the area together with the item.
        for (int i = nIndex - 1; i >= 0; i--)
        {
            const GALLERYITEM_POSITION& pos = m_arrRects[i];
            if (!pos.pItem->IsLabel())
                continue;
            // For a label starting at 20, an item at 40 to 60 and an area 60 high, both need 40
            // pixels, so the scroll goes to 20 and not to 40. Only the nearest label above is
            // tried.
            if (rc.bottom - pos.rcItem.top <= rcItems.Height())
                nScrollPos = pos.rcItem.top - rcItems.top;
            break;
        }
    }
    SetScrollPos(nScrollPos);
}

int CQKVControlGallery::ScrollToItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= (int)m_arrRects.GetSize())
        return -1;
    SetScrollPos(m_arrRects[nIndex].rcItem.top - GetItemsRect().top);
    // Returns the position reached, which is less than asked for when the item is too near the end
    // of the list to stand at the top.
    return m_nScrollPos;
}

// Looks for a caption without regard to case, the whole of it or just its beginning. The search
// starts after nStart and wraps round, so repeated calls with the last result walk through the
// matches.
int CQKVControlGallery::FindItem(int nStart, LPCTSTR lpszText, BOOL bExact) const
{
    CQKVControlGalleryItems* pItems = GetItems();
    int nLength = lpszText ? lstrlen(lpszText) : 0;
    if (!pItems || nLength == 0)
        return -1;
    int nCount = pItems->GetItemCount();
    // A start at the last item gives nCount, which the modulo below turns into 0. The start item
    // itself is tried last, so a sole match is found again.
    int nFirst = nStart < 0 || nStart >= nCount ? 0 : nStart + 1;
    for (int k = 0; k < nCount; k++)
    {
        int i = (nFirst + k) % nCount;
        CString strCaption = pItems->GetItem(i)->GetCaption();
        if (bExact)
        {
            if (strCaption.CompareNoCase(lpszText) == 0)
                return i;
        }
        else if (strCaption.GetLength() >= nLength &&
                 ::CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, strCaption, nLength, lpszText, nLength) == CSTR_EQUAL)
        {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Keys

int CQKVControlGallery::GetNextSelectable(int nIndex, int nDirection) const
{
    int nCount = (int)m_arrRects.GetSize();
    if (nCount == 0)
        return -1;
    int i = nIndex == -1 && nDirection < 0 ? nCount : nIndex;
    // As many steps as there are entries: the last one comes back to nIndex itself, so a single
    // selectable item returns its own index. Callers that must not wrap have to compare the two.
    for (int k = 0; k < nCount; k++)
    {
        i += nDirection;
        if (i >= nCount)
            i = 0;
        else if (i < 0)
            i = nCount - 1;
        const GALLERYITEM_POSITION& pos = m_arrRects[i];
        if (!pos.pItem->IsLabel() && !::IsRectEmpty(&pos.rcItem))
            return i;
    }
    return -1;
}

// Moves left or right inside a row and wraps at its ends. In a row made of items 3, 4 and 5, right
// from 5 gives 3 and left from 3 gives 5.
int CQKVControlGallery::GetRowMove(int nIndex, BOOL bRight) const
{
    CQKVControlGalleryItems* pItems = GetItems();
    int nItemWidth = pItems ? pItems->GetItemSize().cx : 0;
    int nCount = (int)m_arrRects.GetSize();
    // An area with room for fewer than two items has no row to move in. The result -1 lets
    // OnHookKeyDown leave the arrow to the bar.
    if (nItemWidth == 0 || GetItemsRect().Width() < 2 * nItemWidth || nIndex < 0 || nIndex >= nCount)
        return -1;
    auto isItem = [&](int i) { return !m_arrRects[i].pItem->IsLabel() && !::IsRectEmpty(&m_arrRects[i].rcItem); };
    if (!bRight)
    {
        if (m_arrRects[nIndex].bBeginRow)
        {
            // From the row's start to its last item.
            int j = nIndex;
            while (j + 1 < nCount && (::IsRectEmpty(&m_arrRects[j + 1].rcItem) || !m_arrRects[j + 1].bBeginRow) &&
                   !m_arrRects[j + 1].pItem->IsLabel())
                j++;
            // The loop above may have run over entries with an empty rectangle; go back to one
            // that can be selected, at worst to the start itself.
            while (j > nIndex && !isItem(j))
                j--;
            return j;
        }
        int j = nIndex - 1;
        while (j >= 0 && ::IsRectEmpty(&m_arrRects[j].rcItem))
            j--;
        return j;
    }
    int j = nIndex + 1;
    while (j < nCount && ::IsRectEmpty(&m_arrRects[j].rcItem) && !m_arrRects[j].pItem->IsLabel())
        j++;
    if (j < nCount && isItem(j) && !m_arrRects[j].bBeginRow)
        return j;
    // From the row's end back to its first item.
    j = nIndex;
    while (j > 0 && !m_arrRects[j].bBeginRow)
        j--;
    return j;
}

// Finds the nearest item above or below whose left edge is exactly the same. Rows with nothing at
// that edge are passed over, so among items of mixed widths the move can skip a row.
int CQKVControlGallery::GetColumnMove(int nIndex, BOOL bDown) const
{
    int nCount = (int)m_arrRects.GetSize();
    if (nIndex < 0 || nIndex >= nCount)
        return -1;
    int nLeft = m_arrRects[nIndex].rcItem.left;
    for (int j = bDown ? nIndex + 1 : nIndex - 1; j >= 0 && j < nCount; j += bDown ? 1 : -1)
    {
        const GALLERYITEM_POSITION& pos = m_arrRects[j];
        if (!pos.pItem->IsLabel() && !::IsRectEmpty(&pos.rcItem) && pos.rcItem.left == nLeft)
            return j;
    }
    return -1;
}

int CQKVControlGallery::GetPageMove(int nIndex, BOOL bDown) const
{
    int nCount = (int)m_arrRects.GetSize();
    if (nIndex < 0 || nIndex >= nCount)
        return -1;
    int nHeight = GetItemsRect().Height();
    const RECT& rcCurrent = m_arrRects[nIndex].rcItem;
    int nResult = -1;
    for (int j = bDown ? nIndex + 1 : nIndex - 1; j >= 0 && j < nCount; j += bDown ? 1 : -1)
    {
        const GALLERYITEM_POSITION& pos = m_arrRects[j];
        if (pos.pItem->IsLabel() || ::IsRectEmpty(&pos.rcItem))
            continue;
        // The distance is measured between lower edges going down and upper edges going up. With
        // an area of 60 and a column of items 20 high, the next items are 20, 40 and 60 away; the
        // third reaches the limit, so the move is two items.
        int nDistance = bDown ? pos.rcItem.bottom - rcCurrent.bottom : rcCurrent.top - pos.rcItem.top;
        if (nDistance >= nHeight)
            break;
        nResult = j;
    }
    // Still -1 when nothing lies within a page in that direction. OnHookKeyDown then swallows the
    // key instead of passing it to the bar.
    return nResult;
}

// Moves the selection through a focused gallery's items with the keyboard: Tab and the arrows by item,
// row and column (arrows turned for right-to-left bars), the page keys by a page, Home and End to the
// ends; Enter runs the selected item. Keys that would wrap past the ends are left to the bar (FALSE),
// so the keyboard goes on to the next control, unless the gallery is the only control there. A gallery
// shown as a button behaves as one.
BOOL CQKVControlGallery::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    if (IsShowAsButton())
        return CQKVControlPopup::OnHookKeyDown(nChar, lParam);
    if (!IsFocused())
        return FALSE;
    int nCurrent = m_bHideSelection ? -1 : m_nSelected;
    // A gallery with a popup of its own does not start a selection from the keyboard: Enter or
    // Space opens the popup, and other keys go to the bar.
    if (nCurrent == -1 && m_pCommandBar)
    {
        if (nChar == VK_RETURN || nChar == VK_SPACE)
        {
            if (m_pParent)
                m_pParent->SetPopuped(m_nIndex, TRUE);
            return TRUE;
        }
        return FALSE;
    }
    // Swapped once, before the switch, so the row moves below can think in item order: right is
    // towards higher indexes.
    if (m_pParent && m_pParent->IsLayoutRTL())
    {
        if (nChar == VK_LEFT)
            nChar = VK_RIGHT;
        else if (nChar == VK_RIGHT)
            nChar = VK_LEFT;
    }
    int nCount = (int)m_arrRects.GetSize();
    int nNew = -1;
    switch (nChar)
    {
    case VK_TAB:
    {
        BOOL bBack = ::GetKeyState(VK_SHIFT) < 0;
        nNew = GetNextSelectable(nCurrent, bBack ? -1 : 1);
        // Wrapping leaves the key to the bar.
        if (nNew == -1 || (nCurrent != -1 && (bBack ? nNew >= nCurrent : nNew <= nCurrent)))
            return FALSE;
        break;
    }
    case VK_RETURN:
        if (nCurrent != -1)
            OnExecute();
        return FALSE;
    case VK_PRIOR:
    case VK_NEXT:
        nNew = nCurrent == -1 ? GetNextSelectable(-1, 1) : GetPageMove(nCurrent, nChar == VK_NEXT);
        if (nNew == -1)
            return TRUE;
        break;
    case VK_HOME:
        nNew = GetNextSelectable(-1, 1);
        break;
    case VK_END:
        // Starting from the count and going back reaches the last selectable item, even when
        // labels or hidden entries close the list.
        nNew = GetNextSelectable(nCount, -1);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        nNew = nCurrent == -1 ? GetNextSelectable(-1, 1) : GetRowMove(nCurrent, nChar == VK_RIGHT);
        if (nNew == -1)
            return FALSE;
        break;
    case VK_UP:
    case VK_DOWN:
        nNew = nCurrent == -1 ? GetNextSelectable(-1, 1) : GetColumnMove(nCurrent, nChar == VK_DOWN);
        if (nNew == -1)
        {
            // Alone in its bar the selection wraps; otherwise the bar moves to the next control.
            if (!IsOnlySelectableControl())
                return FALSE;
            nNew = nChar == VK_UP ? GetNextSelectable(nCount, -1) : GetNextSelectable(-1, 1);
        }
        break;
    default:
        return FALSE;
    }
    if (nNew == -1)
        return FALSE;
    SetSelectedItem(nNew);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

// Tracks the mouse over a gallery: the scroll bar's hot part, a drag started once a press moves more than
// 4 pixels, and the hot item. A new hot item updates the live preview or starts the hover timer; a
// keyboard selection stays while the mouse is outside the items.
void CQKVControlGallery::OnMouseMove(CPoint point)
{
    if (IsShowAsButton())
    {
        CQKVControlPopup::OnMouseMove(point);
        return;
    }
    if (m_bShowScrollBar)
    {
        // The point (-1, -1) stands for a mouse that has left the gallery. It must not be
        // hit-tested as a real position.
        int ht = point == CPoint(-1, -1) ? qkvScrollBarHitNone : HitTest(point);
        if (ht != m_spi.ht)
        {
            m_spi.ht = ht;
            RedrawParent(FALSE);
        }
    }
    // A press that moves more than 4 pixels starts a drag, once.
    if (m_bPressed && m_ptPressed != CPoint(0, 0) && point != CPoint(-1, -1) &&
        (std::abs(point.x - m_ptPressed.x) > 4 || std::abs(point.y - m_ptPressed.y) > 4))
    {
        // The zero point marks the drag as already reported. m_bPressed stays set, so the press
        // itself is still pending. After a press at (100, 50), x 104 is not enough and 105 starts
        // the drag.
        m_ptPressed = CPoint(0, 0);
        NotifySiteCode(QKV_GN_STARTDRAG);
    }

    int nItem = point == CPoint(-1, -1) ? -1 : HitTestItem(point);
    if (nItem == -1)
    {
        if (m_bKeyboardSelected)
            return;
        // Leaving the gallery hides the selection but keeps its index. A mouse still inside but
        // over no item goes on below, and there the index itself becomes -1.
        if (point == CPoint(-1, -1) && m_nSelected != -1)
        {
            if (!m_bHideSelection)
                HideSelection();
            return;
        }
    }
    // An unchanged item ends here, unless it was hidden or chosen by keyboard: then the mouse has
    // to take it over and clear those flags.
    if (nItem == m_nSelected && !m_bHideSelection && !m_bKeyboardSelected)
        return;
    int nOld = m_nSelected;
    m_nSelected = nItem;
    m_bHideSelection = FALSE;
    m_bKeyboardSelected = FALSE;
    // Moving to another item cancels the press, so a button released there does not count as a
    // click on the item first pressed.
    m_bPressed = FALSE;
    InvalidateItems(nOld, nItem);
    // Once a preview is running it follows the mouse without delay. The hover time applies to the
    // opening of the first one.
    if (m_bPreview)
    {
        if (nItem != -1)
            NotifySiteCode(QKV_GN_PREVIEWCHANGE);
        else
            ClosePreview(QKV_GN_PREVIEWCANCEL);
    }
    else if (nItem != -1 && m_pParent && m_pParent->GetSafeHwnd())
    {
        m_pParent->SetTimer(QKV_TID_HOVER, c_nHoverDelay, NULL);
    }
    OnSelectedItemChanged();
}

void CQKVControlGallery::OnMouseHover()
{
    if (IsShowAsButton())
    {
        CQKVControlPopup::OnMouseHover();
        return;
    }
    // Checked again because the mouse may have left, or the selection may have been hidden, since
    // the hover began.
    if (!m_bPreview && m_nSelected != -1 && !m_bHideSelection && GetSelected())
    {
        OpenPreview();
        NotifySiteCode(QKV_GN_PREVIEWCHANGE);
    }
    if (m_pParent && m_pParent->IsHoverPopups())
        CQKVControlPopup::OnMouseHover();
}

void CQKVControlGallery::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (IsShowAsButton())
    {
        CQKVControlPopup::OnClick(bKeyboard, pt);
        return;
    }
    if (!m_pParent)
        return;
    if (IsCustomizeMode())
    {
        m_pParent->SetPopuped(-1);
        m_pParent->SetSelected(-1);
        CustomizeStartDrag(pt);
        return;
    }
    if (bKeyboard || !GetEnabled())
        return;
    // Brings the hot item up to date for this very point and turns a keyboard selection under the
    // mouse into a mouse one. Without it the test of the flags below could refuse the press.
    OnMouseMove(pt);
    int ht = m_bShowScrollBar ? HitTest(pt) : qkvScrollBarHitNone;
    if (ht == qkvScrollBarHitPopup)
    {
        m_pParent->SetPopuped(m_nIndex);
        return;
    }
    if (ht != qkvScrollBarHitNone)
    {
        PerformTrackInit(m_pParent->GetSafeHwnd(), pt, ::GetKeyState(VK_SHIFT) < 0);
        return;
    }
    if (HitTestItem(pt) == -1)
        return;
    // Closes any popup open on the bar before the press begins. The selection is tested only
    // afterwards.
    m_pParent->SetPopuped(-1);
    if (m_nSelected != -1 && !m_bKeyboardSelected && !m_bHideSelection)
    {
        // The press only marks the item. It runs in OnLButtonUp, which leaves time for a drag or
        // for moving away.
        m_bPressed = TRUE;
        m_ptPressed = pt;
        InvalidateItems(-1, m_nSelected);
    }
}

void CQKVControlGallery::OnLButtonUp(CPoint point)
{
    if (IsShowAsButton())
    {
        CQKVControlPopup::OnLButtonUp(point);
        return;
    }
    // In a popup a release over a shown item executes too (a drag from the opening click).
    BOOL bExecute = m_bPressed || (m_pParent && m_pParent->GetPosition() == qkvBarPopup && m_nSelected != -1 &&
                                   !m_bHideSelection && HitTestItem(point) == m_nSelected);
    // Cleared before anything runs, so a handler that redraws or re-enters the gallery does not
    // find the item still pressed.
    m_bPressed = FALSE;
    if (!bExecute)
        return;
    // In a combo's drop-down the item is the combo's choice.
    CQKVControlComboBoxGalleryPopupBar* pDropDown = dynamic_cast<CQKVControlComboBoxGalleryPopupBar*>(m_pParent);
    if (CQKVControlComboBox* pCombo = pDropDown ? pDropDown->GetComboBox() : NULL)
    {
        // The preview is applied first, and the combo learns of the new choice before it executes,
        // so its handlers work with the chosen item.
        ClosePreview(QKV_GN_PREVIEWAPPLY);
        pCombo->OnSelChanged();
        pCombo->OnExecute();
        return;
    }
    OnExecute();
}

void CQKVControlGallery::OnExecute()
{
    // Ends the preview as applied before the command runs. With m_bPreview now FALSE, hiding the
    // selection later, for example as a popup closes, sends no cancel that would undo the choice.
    ClosePreview(QKV_GN_PREVIEWAPPLY);
    CQKVControlPopup::OnExecute();
}

BOOL CQKVControlGallery::OnSetPopup(BOOL bPopup)
{
    // Opening or closing the popup drops a preview still running here, so it does not outlive the
    // change.
    ClosePreview(QKV_GN_PREVIEWCANCEL);
    return CQKVControlPopup::OnSetPopup(bPopup);
}

// Follows the bar's selection of the whole control. Losing it clears the press, the hot scroll
// part and the highlight; gaining it by keyboard also picks a first item, so the arrows have
// somewhere to start.
BOOL CQKVControlGallery::SetSelected(int bSelected)
{
    if (IsShowAsButton())
        return CQKVControlPopup::SetSelected(bSelected);
    if (!CQKVControl::SetSelected(bSelected))
        return FALSE;
    if (!bSelected)
    {
        m_bPressed = FALSE;
        m_spi.ht = qkvScrollBarHitNone;
        // Goes through HideSelection rather than clearing flags, so a running preview is cancelled
        // with its notifications.
        HideSelection();
    }
    else if (CQKVControl::IsKeyboardSelected(bSelected) && (m_nSelected == -1 || m_bHideSelection) && !m_pCommandBar)
    {
        int nCount = (int)m_arrRects.GetSize();
        // The value 2 enters the gallery at its first item; the other keyboard values enter at the
        // last one, as when coming from behind.
        int nItem = bSelected == 2 ? GetNextSelectable(-1, 1) : GetNextSelectable(nCount, -1);
        if (nItem != -1)
            SetSelectedItem(nItem);
    }
    return TRUE;
}

BOOL CQKVControlGallery::IsFocused() const
{
    // The gallery has no window to hold the focus, so being selected on the bar counts as focus
    // and opens the way for OnHookKeyDown.
    return !IsShowAsButton() && GetSelected();
}

BOOL CQKVControlGallery::IsFocusable() const
{
    return !IsShowAsButton();
}

INT_PTR CQKVControlGallery::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    if (IsShowAsButton())
        return -1;
    CRect rc;
    int nItem = HitTestItem(point, &rc);
    if (nItem == -1)
        return 0;
    CQKVControlGalleryItem* pItem = m_arrRects[nItem].pItem;
    // The image index identifies the tip when the item has an image, otherwise the item's ID does.
    INT_PTR nId = pItem->GetImageIndex() >= 0 ? pItem->GetImageIndex() : pItem->GetID();
    CString strTip = pItem->GetToolTip();
    if (strTip.IsEmpty())
        strTip = pItem->GetCaption();
    CQKVControlGalleryItems* pItems = GetItems();
    CQKVToolTipContext::InitToolInfoEx(pTI, m_pParent ? m_pParent->GetSafeHwnd() : NULL, rc, (UINT_PTR)nId, strTip,
                                       strTip, pItem->GetDescription(), pItems ? pItems->GetImageManager() : NULL);
    return nId;
}

// ---------------------------------------------------------------------------------------------------------------
// Sizes, drawing, saving

CSize CQKVControlGallery::GetSize(CDC* pDC)
{
    if (IsShowAsButton())
    {
        int nWidth = m_nWidth, nHeight = m_nHeight;
        // Set to zero for the base call, so that the fixed gallery size does not take part in
        // measuring the button, and put back afterwards for a return to the gallery style.
        m_nWidth = m_nHeight = 0;
        CSize sz = CQKVControlPopup::GetSize(pDC);
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        return sz;
    }
    int nWidth = m_nWidth;
    if (m_bResizable)
        nWidth = std::max(nWidth, GetCustomizeMinWidth());
    return CSize(nWidth, m_nHeight);
}

BOOL CQKVControlGallery::IsCustomizeResizeAllow() const
{
    return m_bResizable && !IsShowAsButton() && GetItemCount() > 0;
}

int CQKVControlGallery::GetCustomizeMinWidth() const
{
    CQKVPopupBar* pPopupBar = dynamic_cast<CQKVPopupBar*>(m_pParent);
    CQKVControl* pOwner = pPopupBar ? pPopupBar->GetControlPopup() : NULL;
    // A gallery inside the popup of another gallery may not be narrower than the one it opened
    // from.
    if (pOwner && dynamic_cast<CQKVControlGallery*>(pOwner))
        return pOwner->GetRect().Width();
    CQKVControlGalleryItems* pItems = GetItems();
    CRect rcBorders = GetBorders();
    // The floor of 16 applies to the item before the insets are added: an item 40 wide with insets
    // of 17 gives 57. In the height below, the floor of 32 covers the sum, so 20 plus 2 still
    // gives 32.
    return std::max(pItems ? (int)pItems->GetItemSize().cx : 0, 16) + (int)(rcBorders.left + rcBorders.right);
}

int CQKVControlGallery::GetCustomizeMinHeight() const
{
    CQKVControlGalleryItems* pItems = GetItems();
    CRect rcBorders = GetBorders();
    return std::max((pItems ? (int)pItems->GetItemSize().cy : 0) + (int)(rcBorders.top + rcBorders.bottom), 32);
}

void CQKVControlGallery::AdjustExcludeRect(CRect& rc, BOOL bVertical)
{
    if (IsShowAsButton())
    {
        CQKVControlPopup::AdjustExcludeRect(rc, bVertical);
        return;
    }
    // The popup opens over the gallery, from its top-left corner.
    rc.SetRect(rc.left - 1, rc.top, rc.left - 1, rc.top);
}

void CQKVControlGallery::FillControl(CDC* pDC, CRect rcControl)
{
    CQKVControlGalleryPaintManager* pGalleryPaintManager = GetGalleryPaintManager();
    if (pGalleryPaintManager)
        pGalleryPaintManager->FillControl(pDC, this, rcControl);
}

// Draws the gallery: the visible items, clipped to the items' area and shifted by the scroll position
// (the items set may draw one itself first), then the scroll buttons of a gallery in a bar or the scroll
// bar of one in a menu.
void CQKVControlGallery::Draw(CDC* pDC)
{
    if (IsShowAsButton())
    {
        CQKVControlPopup::Draw(pDC);
        return;
    }
    FillControl(pDC, m_rcControl);
    CQKVControlGalleryItems* pItems = GetItems();
    if (pItems)
    {
        CRect rcItems = GetItemsRect();
        // The clipping is undone by RestoreDC after the loop; otherwise the scroll bar, which lies
        // outside the items' area, would not be painted.
        int nSaved = pDC->SaveDC();
        pDC->IntersectClipRect(rcItems);
        BOOL bEnabled = GetEnabled();
        for (int i = 0; i < (int)m_arrRects.GetSize(); i++)
        {
            const GALLERYITEM_POSITION& pos = m_arrRects[i];
            // Must stay before the tests of position: an empty rectangle of a hidden label has no
            // meaningful place, and the break below relies on real ones.
            if (::IsRectEmpty(&pos.rcItem))
                continue;
            CRect rc(pos.rcItem);
            rc.OffsetRect(0, -m_nScrollPos);
            if (rc.bottom <= rcItems.top)
                continue;
            if (rc.top >= rcItems.bottom)
                break;
            BOOL bSelected = i == m_nSelected && !m_bHideSelection;
            BOOL bPressed = bSelected && m_bPressed;
            BOOL bChecked = IsItemChecked(pos.pItem);
            // A non-zero answer means that the collection has drawn the item itself.
            if (!pItems->PreDrawItem(pDC, this, pos.pItem, rc, bEnabled, bSelected, bPressed, bChecked))
                pos.pItem->Draw(pDC, this, rc, bEnabled, bSelected, bPressed, bChecked);
        }
        pDC->RestoreDC(nSaved);
    }
    if (!m_bShowScrollBar)
        return;
    CQKVControlGalleryPaintManager* pGalleryPaintManager = GetGalleryPaintManager();
    if (!pGalleryPaintManager)
        return;
    if (m_pCommandBar)
        pGalleryPaintManager->DrawPopupScrollBar(pDC, this);
    else
        pGalleryPaintManager->DrawScrollBar(pDC, this);
}

void CQKVControlGallery::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControlPopup::DoPropExchange(pPX);
    // "ShowBorders" starts FALSE in a new gallery, yet saved layouts leave it out when it is 1.
    QKVExchangeBool(pPX, _T("ShowLabels"), m_bShowLabels, TRUE);
    QKVExchangeBool(pPX, _T("ShowBorders"), m_bShowBorders, TRUE);
    QKVExchangeBool(pPX, _T("ShowScrollBar"), m_bShowScrollBar, TRUE);
    QKVExchangeRect(pPX, _T("GalleryMargin"), m_rcMargin, CRect(0, 0, 0, 0));
    // For schema 23 and older the property is not exchanged at all, and m_bResizable keeps the
    // value it had.
    if (pPX->GetSchema() > 23)
        QKVExchangeBool(pPX, _T("Resizable"), m_bResizable, FALSE);
}

void CQKVControlGallery::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControlPopup::Copy(pControl, bRecursive);
    CQKVControlGallery* pGallery = dynamic_cast<CQKVControlGallery*>(pControl);
    if (!pGallery || pGallery == this)
        return;
    // The options are assigned without a new layout, so the rectangles follow them at the next
    // RepositionItems, for example from SetRect. Scroll position, selection and checked item are
    // not taken over here.
    m_bShowLabels = pGallery->m_bShowLabels;
    m_bShowBorders = pGallery->m_bShowBorders;
    m_bShowScrollBar = pGallery->m_bShowScrollBar;
    m_rcMargin = pGallery->m_rcMargin;
    m_bResizable = pGallery->m_bResizable;
}

// ---------------------------------------------------------------------------------------------------------------
// Accessibility

CQKVControlGalleryItem* CQKVControlGallery::GetAccessibleItem(VARIANT varChild, int* pnIndex) const
{
    if (IsShowAsButton())
        return NULL;
    int nIndex = (int)GetChildIndex(&varChild) - 1;
    if (pnIndex)
        *pnIndex = nIndex;
    return nIndex >= 0 ? GetItem(nIndex) : NULL;
}

HRESULT CQKVControlGallery::GetAccessibleChildCount(long* pcountChildren)
{
    if (IsShowAsButton() || !pcountChildren)
        return CQKVControlPopup::GetAccessibleChildCount(pcountChildren);
    *pcountChildren = GetItemCount();
    return S_OK;
}

HRESULT CQKVControlGallery::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild)
{
    if (!GetAccessibleItem(varChild))
        return CQKVControlPopup::GetAccessibleChild(varChild, ppdispChild);
    if (!ppdispChild)
        return E_POINTER;
    *ppdispChild = NULL;   // items are simple elements of the gallery
    return S_FALSE;
}

HRESULT CQKVControlGallery::GetAccessibleName(VARIANT varChild, BSTR* pszName)
{
    CQKVControlGalleryItem* pItem = GetAccessibleItem(varChild);
    if (!pItem)
        return CQKVControlPopup::GetAccessibleName(varChild, pszName);
    if (!pszName)
        return E_POINTER;
    // Screen readers should not speak the mnemonic marks. An item without a caption is named by
    // its description.
    CString strName = CQKVPaintManager::StripMnemonics(pItem->GetCaption());
    if (strName.IsEmpty())
        strName = pItem->GetDescription();
    *pszName = ::SysAllocString(strName);
    return S_OK;
}

HRESULT CQKVControlGallery::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (IsShowAsButton())
        return CQKVControlPopup::GetAccessibleRole(varChild, pvarRole);
    if (!pvarRole)
        return E_POINTER;
    ::VariantInit(pvarRole);
    // The control is the list, each item one of its entries.
    long nChild = GetChildIndex(&varChild);
    if (nChild < 0 || nChild > GetItemCount())
        return E_INVALIDARG;
    pvarRole->vt = VT_I4;
    pvarRole->lVal = nChild == 0 ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
    return S_OK;
}

HRESULT CQKVControlGallery::GetAccessibleState(VARIANT varChild, VARIANT* pvarState)
{
    int nIndex;
    CQKVControlGalleryItem* pItem = GetAccessibleItem(varChild, &nIndex);
    if (!pItem)
        return CQKVControlPopup::GetAccessibleState(varChild, pvarState);
    if (!pvarState)
        return E_POINTER;
    ::VariantInit(pvarState);
    long lState = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    // Two separate states: the highlighted item is reported as focused, the checked one as
    // selected, and one item can be both.
    if (nIndex == m_nSelected && !m_bHideSelection)
        lState |= STATE_SYSTEM_FOCUSED;
    if (IsItemChecked(pItem))
        lState |= STATE_SYSTEM_SELECTED;
    pvarState->vt = VT_I4;
    pvarState->lVal = lState;
    return S_OK;
}

HRESULT CQKVControlGallery::GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (!GetAccessibleItem(varChild))
        return CQKVControlPopup::GetAccessibleDefaultAction(varChild, pszDefaultAction);
    if (!pszDefaultAction)
        return E_POINTER;
    *pszDefaultAction = ::SysAllocString(L"Click");
    return S_OK;
}

HRESULT CQKVControlGallery::AccessibleSelect(long flagsSelect, VARIANT varChild)
{
    int nIndex;
    if (!GetAccessibleItem(varChild, &nIndex))
        return CQKVControlPopup::AccessibleSelect(flagsSelect, varChild);
    SetSelectedItem(nIndex);
    return S_OK;
}

HRESULT CQKVControlGallery::AccessibleDoDefaultAction(VARIANT varChild)
{
    int nIndex;
    if (!GetAccessibleItem(varChild, &nIndex))
        return CQKVControlPopup::AccessibleDoDefaultAction(varChild);
    SetSelectedItem(nIndex);
    return S_OK;
}

HRESULT CQKVControlGallery::AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                               VARIANT varChild)
{
    int nIndex;
    if (!GetAccessibleItem(varChild, &nIndex))
        return CQKVControlPopup::AccessibleLocation(pxLeft, pyTop, pcxWidth, pcyHeight, varChild);
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight)
        return E_POINTER;
    // The clipped rectangle is used, so a half-visible item reports its visible part, and one
    // scrolled out of view a width and height of zero.
    CRect rc = GetItemDrawRect(nIndex);
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->ClientToScreen(&rc);
    *pxLeft = rc.left;
    *pyTop = rc.top;
    *pcxWidth = rc.Width();
    *pcyHeight = rc.Height();
    return S_OK;
}

HRESULT CQKVControlGallery::AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    // The base class decides first whether the point belongs to the control. Only then is its
    // answer narrowed to an item, again numbered from 1.
    HRESULT hr = CQKVControlPopup::AccessibleHitTest(xLeft, yTop, pvarChild);
    if (hr != S_OK || IsShowAsButton() || !m_pParent || !m_pParent->GetSafeHwnd())
        return hr;
    CPoint pt(xLeft, yTop);
    m_pParent->ScreenToClient(&pt);
    int nItem = HitTestItem(pt);
    if (nItem != -1)
        pvarChild->lVal = nItem + 1;
    return hr;
}
