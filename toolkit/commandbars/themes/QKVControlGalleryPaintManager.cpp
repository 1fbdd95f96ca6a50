/*
 * Paints a gallery in colours and fonts taken from the owning paint manager, so one class serves
 * different looks. FillControl lays the background first, and labels and buttons go over it.
 * DrawPopupScrollBar takes its geometry and hot part from the gallery's scroll-bar position record
 * and its pressed part from the tracking record, then leaves frames and text colours to the paint
 * manager. Nothing is kept between calls except the metrics and item colours held as members.
 */
#include "commandbars/themes/QKVControlGalleryPaintManager.h"

#include <framework/Gdi.h>

#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/themes/QKVPaintManager.h"

// The sizes repeat those set in RefreshMetrics, so they are usable before its first call.
// RefreshMetrics leaves the three item colours alone.
CQKVControlGalleryPaintManager::CQKVControlGalleryPaintManager(CQKVPaintManager* pPaintManager)
    : CQKVScrollBarPaintManager(pPaintManager), m_cyPopupUp(19), m_cyPopupDown(19), m_cxPopup(16),
      m_clrItemSelected((COLORREF)-1), m_clrItemNormal((COLORREF)-1), m_clrBorder((COLORREF)-1)
{
}

void CQKVControlGalleryPaintManager::RefreshMetrics()
{
    // The base goes first so that the fixed sizes below are the ones that remain.
    CQKVScrollBarPaintManager::RefreshMetrics();
    m_cyPopupUp = 19;
    m_cyPopupDown = 19;
    m_cxPopup = 16;
}

void CQKVControlGalleryPaintManager::DrawLabel(CDC* pDC, CQKVControlGalleryItem* pLabel, CRect rc)
{
    pDC->FillSolidRect(rc, m_pPaintManager->GetColor(56));
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, m_pPaintManager->GetColor(52));
    CFont* pOldFont = pDC->SelectObject(m_pPaintManager->GetRegularBoldFont());
    COLORREF clrOld = pDC->SetTextColor(m_pPaintManager->GetColor(44));
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText(rc);
    rcText.DeflateRect(10, 0);
    // DT_NOPREFIX prints an ampersand in a caption as it is instead of underlining the next
    // letter.
    pDC->DrawText(pLabel->GetCaption(), rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
    pDC->SelectObject(pOldFont);
}

void CQKVControlGalleryPaintManager::FillControl(CDC* pDC, CQKVControlGallery* pGallery, CRect rcControl)
{
    pDC->FillSolidRect(rcControl, m_pPaintManager->GetColor(41));
    if (pGallery->IsShowBorders())
    {
        COLORREF clrFrame = m_pPaintManager->GetColor(52);
        pDC->Draw3dRect(rcControl, clrFrame, clrFrame);
    }
    // The line sits one row above the frame's bottom row: with bottom at 100 the frame uses row 99
    // and the line row 98.
    if (pGallery->HasControlBelow())
        pDC->FillSolidRect(rcControl.left, rcControl.bottom - 2, rcControl.Width(), 1, m_pPaintManager->GetColor(39));
}

// Draws the column of buttons beside an in-bar gallery: scroll up, scroll down and the button that opens
// the whole gallery, each highlighted as a menu item would be and marked with its triangle (the last with a
// bar above it). Hot is shown only while not tracking; while tracking, only the pressed button.
void CQKVControlGalleryPaintManager::DrawPopupScrollBar(CDC* pDC, CQKVControlGallery* pGallery)
{
    const QKV_SCROLLBAR_POSINFO& spi = *pGallery->GetScrollBarPosInfo();
    CRect rcColumn(spi.rc);
    pDC->FillSolidRect(rcColumn, m_pPaintManager->GetColor(30));

    int nPressed = qkvScrollBarHitNone, nHot = qkvScrollBarHitNone;
    QKV_SCROLLBAR_TRACKINFO* pTrack = pGallery->GetScrollBarTrackInfo();
    if (pTrack)
        nPressed = pTrack->fHitOld ? spi.ht : qkvScrollBarHitNone;
    else
        nHot = spi.ht;

    // The up button ends where its arrow part ends, while the down button runs to the top of the
    // popup button and that one to the column's end. The popup button follows the gallery's own
    // enabled state, not the scroll position.
    struct Button
    {
        int ht;
        int nTop, nBottom;
        BOOL bEnabled;
    } buttons[3] = {
        {qkvScrollBarHitUpArrow, spi.pxTop, spi.pxUpArrow, pGallery->IsScrollButtonEnabled(qkvScrollBarHitUpArrow)},
        {qkvScrollBarHitDownArrow, spi.pxDownArrow, spi.pxPopup, pGallery->IsScrollButtonEnabled(qkvScrollBarHitDownArrow)},
        {qkvScrollBarHitPopup, spi.pxPopup, spi.pxBottom, pGallery->GetEnabled()},
    };
    for (const Button& button : buttons)
    {
        CRect rc(rcColumn.left, button.nTop, rcColumn.right, button.nBottom);
        if (rc.IsRectEmpty())
            continue;
        // A disabled button is neither pressed nor selected, whatever the hit code says. A pressed
        // one also counts as selected.
        BOOL bPressed = button.bEnabled && nPressed == button.ht;
        BOOL bSelected = button.bEnabled && (bPressed || nHot == button.ht);
        m_pPaintManager->DrawRectangle(pDC, rc, bSelected, bPressed, button.bEnabled, FALSE, FALSE, qkvBarTypePopup,
                                       qkvBarPopup);
        COLORREF clr = m_pPaintManager->GetRectangleTextColor(bSelected, bPressed, button.bEnabled, FALSE, FALSE,
                                                              qkvBarTypePopup, qkvBarPopup);
        CPoint pt = rc.CenterPoint();
        if (button.ht == qkvScrollBarHitUpArrow)
        {
            CQKVPaintManager::DrawTriangle(pDC, CPoint(pt.x - 4, pt.y + 2), CPoint(pt.x + 4, pt.y + 2), CPoint(pt.x, pt.y - 2),
                                           clr);
        }
        else if (button.ht == qkvScrollBarHitDownArrow)
        {
            CQKVPaintManager::DrawTriangle(pDC, CPoint(pt.x - 4, pt.y - 2), CPoint(pt.x + 4, pt.y - 2), CPoint(pt.x, pt.y + 2),
                                           clr);
        }
        else
        {
            // With the centre at y 20 the bar fills rows 16 and 17 and the triangle starts at 20,
            // which leaves a two-row gap between them.
            pDC->FillSolidRect(pt.x - 4, pt.y - 4, 9, 2, clr);
            CQKVPaintManager::DrawTriangle(pDC, CPoint(pt.x - 4, pt.y), CPoint(pt.x + 4, pt.y), CPoint(pt.x, pt.y + 4), clr);
        }
    }
}
