// The Office 2007 appearance sets, drawn from the visual-style images: ribbon-like property pages
// and Access tabs. Without a loaded style they draw nothing.
#include "tabmanager/QKVTabAppearanceSets.h"

#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabStyle.h"

#include <algorithm>

namespace
{
const COLORREF kMagenta = RGB(255, 0, 255);
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetPropertyPage2007

CQKVTabPaintManager::CAppearanceSetPropertyPage2007::CAppearanceSetPropertyPage2007()
{
    m_rcHeaderMargin.SetRect(4, 1, 0, 0);
}

// The call is qualified because inside the class a plain IsStyleLoaded() would find this method
// again and recurse without end.
BOOL CQKVTabPaintManager::CAppearanceSetPropertyPage2007::IsStyleLoaded() const
{
    return qkvtab::IsStyleLoaded();
}

// Paints the header band with the light end of the header colour, then the page through
// DrawClient. The header rectangle is returned with or without a style, so the caller gets the
// same layout even when nothing is painted.
CRect CQKVTabPaintManager::CAppearanceSetPropertyPage2007::FillTabControl(CQKVTabManager* pTabManager, CDC* pDC,
                                                                          CRect rcControl)
{
    CRect rcHeader = GetHeaderRect(rcControl, pTabManager);
    if (!IsStyleLoaded())
        return rcHeader;

    pDC->FillSolidRect(rcHeader, GetColorSet()->m_clrHeaderFill.clrLight);
    DrawClient(pDC, GetClientRect(rcControl, pTabManager), pTabManager);
    return rcHeader;
}

void CQKVTabPaintManager::CAppearanceSetPropertyPage2007::DrawClient(CDC* pDC, const CRect& rcClient,
                                                                     CQKVTabManager* pTabManager)
{
    // The client border style decides alone what is drawn here: the group image for the full
    // border, one line at the tabs' side for a single line, nothing for other styles.
    COLORREF clrShadow = GetColorSet()->m_clrShadow3D;
    if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameBorder)
        qkvtab::DrawStyleImage(pDC, _T("RIBBONGROUPS"), rcClient, 0, 1, CRect(8, 8, 8, 8), (COLORREF)-1);
    else if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameSingleLine)
        DrawEdgeLine(pDC, rcClient, pTabManager->GetPosition(), clrShadow, clrShadow);
}

void CQKVTabPaintManager::CAppearanceSetPropertyPage2007::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    if (!IsStyleLoaded())
        return;
    // A tab at rest gets no background, so the header fill shows behind its caption.
    if (pItem->IsSelected() || pItem->IsHighlighted())
        DrawTabBackground(pDC, pItem, pItem->GetRect());
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}

void CQKVTabPaintManager::CAppearanceSetPropertyPage2007::DrawTabBackground(CDC* pDC, CQKVTabManagerItem* pItem, CRect rc)
{
    BOOL bSelected = pItem->IsSelected(), bHot = pItem->IsHighlighted();
    // The tests run from strongest to weakest, and the first match wins. A selected, focused tab
    // takes 5 even when hot; without focus the same hot tab takes 4. An unselected tab that is
    // both pressed and hot takes 2, since pressed is asked first.
    int nState = bSelected && pItem->GetTabManager()->IsFocused() ? 5
                 : bSelected && bHot                             ? 4
                 : bSelected                                     ? 3
                 : pItem->IsPressed()                            ? 2
                 : bHot                                          ? 1
                                                                 : 0;
    DrawTabImage(pDC, rc, _T("RIBBONTAB"), nState, 6, CRect(5, 5, 5, 5), FALSE);
}

// Draws one of nStates pictures from the image, directly for a top row and through DrawTurned for
// the other sides. With bCopyScreen, -1 is passed instead of the header colour as the turned
// picture's fill; the Access tabs, which overlap, ask for this.
void CQKVTabPaintManager::CAppearanceSetPropertyPage2007::DrawTabImage(CDC* pDC, CRect rc, LPCTSTR lpszImage,
                                                                       int nState, int nStates, CRect rcSizing,
                                                                       BOOL bCopyScreen)
{
    int nPosition = m_pPaintManager->GetPosition();
    if (nPosition == qkvTabPositionTop)
    {
        qkvtab::DrawStyleImage(pDC, lpszImage, rc, nState, nStates, rcSizing, kMagenta);
        return;
    }
    // The images are drawn for tabs at the top: draw so and turn the picture.
    COLORREF clrFill = bCopyScreen ? (COLORREF)-1 : GetColorSet()->m_clrHeaderFill.clrLight.GetColor();
    // The lambda captures the parameters by reference, so it is valid only while this call runs.
    DrawTurned(pDC, rc, nPosition, clrFill, [&](CDC* pTopDC, CRect rcTop) {
        qkvtab::DrawStyleImage(pTopDC, lpszImage, rcTop, nState, nStates, rcSizing, kMagenta);
    });
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetPropertyPageAccess2007

CQKVTabPaintManager::CAppearanceSetPropertyPageAccess2007::CAppearanceSetPropertyPageAccess2007()
{
    m_rcHeaderMargin.SetRect(4, 1, 0, 0);
}

void CQKVTabPaintManager::CAppearanceSetPropertyPageAccess2007::RefreshMetrics()
{
    // The base runs first because the minimum is applied to the height it leaves: 19 becomes 24,
    // while 30 stays 30.
    CAppearanceSetPropertyPage2007::RefreshMetrics();
    m_nButtonHeight = std::max(m_nButtonHeight, 24);
}

CRect CQKVTabPaintManager::CAppearanceSetPropertyPageAccess2007::GetHeaderMargin()
{
    // Room for the last tab's image, which reaches past its end.
    CRect rc = m_rcHeaderMargin;
    // Works on a copy, so repeated calls do not widen the stored margin. A button height of 24
    // adds 12 pixels.
    rc.right += m_nButtonHeight / 2;
    return rc;
}

CRect CQKVTabPaintManager::CAppearanceSetPropertyPageAccess2007::GetButtonDrawRect(const CQKVTabManagerItem* pItem)
{
    // Has to cover all that DrawSingleButton paints past the tab's end. For a thickness of 24 this
    // reaches 12 pixels and the image 11.
    return ReachAlongRow(pItem, 0, GetThickness(pItem) / 2);
}

void CQKVTabPaintManager::CAppearanceSetPropertyPageAccess2007::DrawClient(CDC* pDC, const CRect& rcClient,
                                                                           CQKVTabManager* pTabManager)
{
    COLORREF clrBorder = GetColorSet()->m_clrFrameBorder;
    FillClientFramed(pDC, rcClient, pTabManager, clrBorder, clrBorder);
}

void CQKVTabPaintManager::CAppearanceSetPropertyPageAccess2007::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    if (!IsStyleLoaded())
        return;
    // Every tab's image reaches under its neighbour.
    CRect rc = pItem->GetRect();
    // Only the background is lengthened; the caption below keeps the item's own rectangle, so it
    // stays centred on the tab and not on the overlap.
    InflateByPosition(rc, CRect(0, 0, GetThickness(pItem) / 2 - 1, 0), m_pPaintManager->GetPosition());
    DrawTabBackground(pDC, pItem, rc);
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}

void CQKVTabPaintManager::CAppearanceSetPropertyPageAccess2007::DrawTabBackground(CDC* pDC, CQKVTabManagerItem* pItem,
                                                                                  CRect rc)
{
    BOOL bSelected = pItem->IsSelected(), bHot = pItem->IsHighlighted();
    // This image has four states and none for pressed or focused: selected and hot gives 3,
    // selected 2, hot 1, and the rest 0.
    int nState = bSelected && bHot ? 3 : bSelected ? 2 : bHot ? 1 : 0;
    DrawTabImage(pDC, rc, _T("ACCESSTAB"), nState, 4, CRect(5, 10, 22, 10), TRUE);
}
