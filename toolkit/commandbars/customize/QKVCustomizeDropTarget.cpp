// Bars as targets of a customisation drag (where a dropped control goes, the insertion marker, the
// drop itself) and the start of the drag from a pressed control.
#include <framework/Gdi.h>

#include <climits>
#include <cstdlib>

#include "common/QKVColorManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/customize/QKVCustomizeDropSource.h"
#include "commandbars/bars/QKVMouseManager.h"

namespace
{
const int c_nMarker = 6;
const int c_nSameSpot = 4;

BOOL IsPlaceable(CQKVCommandBar* pBar, CQKVControl* pControl)
{
    return pControl->GetParent() == pBar && pControl->IsVisible() && pControl->IsCustomizeMovable();
}

// The next control after nIndex that customisation can move, or NULL (the bar's own buttons do not count).
CQKVControl* NextShown(CQKVCommandBar* pBar, int nIndex)
{
    for (int i = nIndex + 1; i < pBar->GetControlCount(); i++)
    {
        CQKVControl* pControl = pBar->GetControl(i);
        if (IsPlaceable(pBar, pControl))
            return pControl;
    }
    return NULL;
}
} // namespace

// Where a control dragged in customise mode would land on this bar: before or after the control whose
// centre is nearest the point along the bar, looking only at the row (or column) the point is in, and
// the marker drawn there (inside the control at the end of a group or row, so it stays on the bar). An
// empty bar takes the control at its start. No marker shows when the control would stay where it is.
BOOL CQKVCommandBar::FindDropPosition(CQKVControl* pDataObject, CPoint point, CRect& rcMarker, int& nDropIndex,
                                      BOOL& bDropAfter)
{
    BOOL bVertical = m_barPosition == qkvBarLeft || m_barPosition == qkvBarRight || m_barType == qkvBarTypePopup;
    int nCandidate = -1;
    int nBest = INT_MAX;
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (!IsPlaceable(this, pControl))
            continue;
        CRect rc = pControl->GetRect();
        if (m_bColumnSearch)
        {
            if (!bVertical && (point.y < rc.top || point.y >= rc.bottom))
                continue;
            if (bVertical && (point.x < rc.left || point.x >= rc.right))
                continue;
        }
        else if (pControl->GetWrap())
        {
            // A later row (column) only counts when the point is in it or beyond it.
            if ((!bVertical && rc.top > point.y) || (bVertical && rc.left > point.x))
                break;
            nBest = INT_MAX;
        }
        int nDistance = bVertical ? abs((rc.top + rc.bottom) / 2 - point.y) : abs((rc.left + rc.right) / 2 - point.x);
        if (nDistance < nBest)
        {
            nBest = nDistance;
            nCandidate = i;
        }
    }

    if (nCandidate < 0)
    {
        nDropIndex = -1;
        bDropAfter = TRUE;
        m_bVerticalMarker = FALSE;
        CRect rcClient;
        GetClientRect(&rcClient);
        if (IsRibbonBar())
            rcMarker.SetRectEmpty();
        else
            rcMarker.SetRect(rcClient.left + 2, rcClient.top + 2, rcClient.left + 8, rcClient.bottom - 2);
        return TRUE;
    }

    CQKVControl* pCandidate = GetControl(nCandidate);
    CRect rc = pCandidate->GetRect();
    bDropAfter = bVertical ? (rc.top + rc.bottom) / 2 < point.y : (rc.left + rc.right) / 2 < point.x;
    CQKVControl* pNext = NextShown(this, nCandidate);
    BOOL bInside = !pNext || pNext->GetBeginGroup() || (!bVertical && pNext->GetWrap());
    if (!bVertical)
    {
        if (!bDropAfter)
            rcMarker.SetRect(rc.left, rc.top, rc.left + c_nMarker, rc.bottom);
        else if (bInside)
            rcMarker.SetRect(rc.right - c_nMarker, rc.top, rc.right, rc.bottom);
        else
            rcMarker.SetRect(rc.right, rc.top, rc.right + c_nMarker, rc.bottom);
    }
    else
    {
        if (!bDropAfter)
            rcMarker.SetRect(rc.left, rc.top, rc.right, rc.top + c_nMarker);
        else if (bInside)
            rcMarker.SetRect(rc.left, rc.bottom - c_nMarker, rc.right, rc.bottom);
        else
            rcMarker.SetRect(rc.left, rc.bottom, rc.right, rc.bottom + c_nMarker);
    }
    m_bVerticalMarker = bVertical;
    if (pCandidate == pDataObject)
        rcMarker.SetRectEmpty();
    nDropIndex = nCandidate;
    return TRUE;
}

DWORD CQKVCommandBar::OnCustomizeDragEnter(CQKVControl* pDataObject, CPoint point)
{
    m_rcMarker.SetRectEmpty();
    return OnCustomizeDragOver(pDataObject, point);
}

void CQKVCommandBar::OnCustomizeDragLeave()
{
    if (m_rcMarker.IsRectEmpty())
        return;
    m_rcMarker.SetRectEmpty();
    Redraw();
}

DWORD CQKVCommandBar::OnCustomizeDragOver(CQKVControl* pDataObject, CPoint point)
{
    if (!IsCustomizable() || !m_hWnd || (GetStyle() & WS_VISIBLE) == 0)
        return 0;
    CRect rcMarker;
    int nIndex = -1;
    BOOL bAfter = FALSE;
    FindDropPosition(pDataObject, point, rcMarker, nIndex, bAfter);

    DWORD dwEffect = (DWORD)-1;
    CQKVControl* pOver = m_pControls->HitTest(point);
    if (pOver)
    {
        if (!GetParentCommandBar() && pOver->GetIndex() != m_nPopuped)
            QKVGetThreadMouseManager()->SendTrackLost();
        pOver->OnCustomizeDragOver(pDataObject, point);
    }
    if (!pDataObject->IsCustomizeDragOverAvail(this))
        return 0;
    if (rcMarker != m_rcMarker)
    {
        m_rcMarker = rcMarker;
        Redraw();
    }
    return dwEffect;
}

void CQKVCommandBar::OnCustomizeDrop(CQKVControl* pDataObject, int& nDropResult, CPoint ptDrop, CPoint ptDrag)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    CRect rcMarker;
    int nIndex = -1;
    BOOL bAfter = FALSE;
    FindDropPosition(pDataObject, ptDrop, rcMarker, nIndex, bAfter);
    CQKVControl* pCandidate = GetControl(nIndex);
    if (pCandidate != pDataObject || !pCandidate)
    {
        if (bAfter)
            nIndex++;
        SetPopuped(-1);
        SetSelected(-1);
        CQKVControl* pBefore = GetControl(nIndex);
        BOOL bBeginGroup = FALSE;
        if (pBefore && pBefore->GetBeginGroup())
        {
            pBefore->SetBeginGroup(FALSE);
            bBeginGroup = TRUE;
        }
        // The copy keeps the dragged control's own group start and takes the one it displaced.
        CQKVControl* pCopy = m_pControls->InsertCopy(pDataObject, nIndex, FALSE);
        if (pCopy)
        {
            if (bBeginGroup)
                pCopy->SetBeginGroup(TRUE);
            pCommandBars->SetDragControl(pCopy);
        }
    }
    else
    {
        // Back on its own place: a drop a little to one side starts or ends its group.
        if (abs(ptDrop.x - ptDrag.x) > c_nSameSpot || abs(ptDrop.y - ptDrag.y) > c_nSameSpot)
            pDataObject->SetBeginGroup(bAfter && nIndex > 0);
        nDropResult = qkvDragNothing;
    }
    OnRecalcLayout();
    m_rcMarker.SetRectEmpty();
    Redraw();
}

void CQKVCommandBar::DrawDropMarker(CDC* pDC)
{
    CBrush brush(QKVGetColorManager()->GetColor(COLOR_BTNFACE));
    HDC hDC = pDC->GetSafeHdc();
    HGDIOBJ hOld = ::SelectObject(hDC, brush.GetSafeHandle());
    const CRect& m = m_rcMarker;
    // An I-beam: two 2-pixel caps at the ends and a 2-pixel stem between them.
    if (m_bVerticalMarker)
    {
        ::PatBlt(hDC, m.left, m.top, 1, m.Height(), PATINVERT);
        ::PatBlt(hDC, m.left + 1, m.top + 1, 1, m.Height() - 2, PATINVERT);
        ::PatBlt(hDC, m.left + 2, m.top + 2, m.Width() - 4, 2, PATINVERT);
        ::PatBlt(hDC, m.right - 1, m.top, 1, m.Height(), PATINVERT);
        ::PatBlt(hDC, m.right - 2, m.top + 1, 1, m.Height() - 2, PATINVERT);
    }
    else
    {
        ::PatBlt(hDC, m.left, m.top, m.Width(), 1, PATINVERT);
        ::PatBlt(hDC, m.left + 1, m.top + 1, m.Width() - 2, 1, PATINVERT);
        ::PatBlt(hDC, m.left + 2, m.top + 2, 2, m.Height() - 4, PATINVERT);
        ::PatBlt(hDC, m.left, m.bottom - 1, m.Width(), 1, PATINVERT);
        ::PatBlt(hDC, m.left + 1, m.bottom - 2, m.Width() - 2, 1, PATINVERT);
    }
    ::SelectObject(hDC, hOld);
}

// ---------------------------------------------------------------------------------------------------------------

void CQKVControl::CustomizeStartDrag(CPoint point)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CQKVCommandBar* pBar = m_pParent;
    if (!pCommandBars || !pBar)
        return;
    if (pBar->GetPopupedIndex() != m_nIndex)
    {
        pBar->SetPopuped(-1);
        pBar->SetSelected(-1);
    }
    if (pCommandBars->GetDragControl() == this && IsCustomizeResizeAllow() && CustomizeStartResize(point))
        return;
    pCommandBars->SetDragControl(this);
    if (m_dwFlags & qkvControlFlagNoMovable)
        return;

    InternalAddRef();
    pBar->InternalAddRef();
    int nResult = pCommandBars->GetDropSource()->DoDragDrop(this, FALSE);
    if ((nResult == qkvDragDeleted || nResult == qkvDragMoved) && m_pParent == pBar)
    {
        pBar->SetPopuped(-1);
        pBar->SetSelected(-1);
        if (pCommandBars->GetDragControl() == this)
            pCommandBars->SetDragControl(NULL);
        CQKVControl* pNext = NextShown(pBar, m_nIndex);
        if (m_bBeginGroup && pNext)
            pNext->SetBeginGroup(TRUE);
        if (m_nIndex == 0 && pNext)
            pNext->SetBeginGroup(FALSE);   // the new first control starts no group
        pBar->GetControls()->Remove(this);
        pBar->OnRecalcLayout();
    }
    CQKVControl* pSelected = pCommandBars->GetDragControl();
    if (pSelected)
        pSelected->OnCmdMsg(1, -2, NULL, NULL);
    pBar->InternalRelease();
    InternalRelease();
}
