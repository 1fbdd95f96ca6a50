// The slanted appearance sets: Office 2003 tabs and Visual Studio 2005 tabs. Outlines are written
// for a tab at the top over (L, T, R, B) = (0, 0, length, thickness) and turned to the position.
#include "tabmanager/QKVTabAppearanceSets.h"

#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabManagerItem.h"

namespace
{
// Inner lines of a selected tab use this white, whatever the colour set says.
const COLORREF kWhite = RGB(255, 255, 255);

// Points of the top orientation mapped onto an item at a position.
class CTurnedOutline
{
public:
    CTurnedOutline(const CRect& rcItem, int nPosition) : m_rcItem(rcItem), m_nPosition(nPosition)
    {
        // R runs along the row and B across it, so width and height swap when the tabs stand at
        // the left or right. Outline code can then treat every tab as one at the top.
        BOOL bHorizontal = CQKVTabPaintManager::IsHorizontal(nPosition);
        R = bHorizontal ? rcItem.Width() : rcItem.Height();
        B = bHorizontal ? rcItem.Height() : rcItem.Width();
    }
    // Points may lie outside the item: a negative x is a slant reaching back over the previous
    // tab.
    POINT operator()(int x, int y) const
    {
        return CQKVTabPaintManager::CAppearanceSet::TurnPoint(m_rcItem, m_nPosition, x, y);
    }

    static const int L = 0, T = 0;
    int R, B;

private:
    CRect m_rcItem;
    int m_nPosition;
};
} // namespace

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetPropertyPage2003

CQKVTabPaintManager::CAppearanceSetPropertyPage2003::CAppearanceSetPropertyPage2003()
    : m_bDoubleHighlightedBorder(FALSE)
{
    m_rcHeaderMargin.SetRect(2, 3, 6, 0);
}

CRect CQKVTabPaintManager::CAppearanceSetPropertyPage2003::GetHeaderMargin()
{
    // Room for the slant of the first tab.
    CRect rc = m_rcHeaderMargin;
    // Added to a copy, so repeated calls don't widen the stored margin. With a button height of 18
    // the left margin is 2 + 18 = 20.
    rc.left += m_nButtonHeight;
    return rc;
}

CRect CQKVTabPaintManager::CAppearanceSetPropertyPage2003::GetButtonDrawRect(const CQKVTabManagerItem* pItem)
{
    // The base already reaches 2 along the row.
    return ReachAlongRow(pItem, GetThickness(pItem) - 2, 0);
}

CRect CQKVTabPaintManager::CAppearanceSetPropertyPage2003::FillTabControl(CQKVTabManager* pTabManager, CDC* pDC,
                                                                          CRect rcControl)
{
    // The selected tab's outline takes this same colour, so tab and client frame match.
    COLORREF clrBorder = GetColorSet()->m_clrSelectedSlantBorder;
    return FillHeaderAndClient(pTabManager, pDC, rcControl, clrBorder, clrBorder);
}

COLORREF CQKVTabPaintManager::CAppearanceSetPropertyPage2003::GetBorderColor(CQKVTabManagerItem* pItem)
{
    CColorSet* pColors = GetColorSet();
    // Selection is tested first, so a tab both selected and highlighted keeps the selected border.
    if (pItem->IsSelected())
        return pColors->m_clrSelectedSlantBorder;
    if (pItem->IsHighlighted() && m_bDoubleHighlightedBorder)
        return pColors->m_clrStateFrame.clrDark;
    return pColors->m_clrSlantBorder;
}

void CQKVTabPaintManager::CAppearanceSetPropertyPage2003::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CColorSet* pColors = GetColorSet();
    BOOL bSelected = pItem->IsSelected();
    CTurnedOutline P(pItem->GetRect(), m_pPaintManager->GetPosition());
    const int L = P.L, T = P.T, R = P.R, B = P.B, H = B - T;

    // The fill comes before the lines, which it would otherwise cover. The points are already
    // turned and absolute, hence TRUE.
    POINT ptsFill[] = {P(R - 1, B - 1), P(R - 1, T + 2), P(L + 4, T + 2), P(L + 8 - H, B - 2)};
    COLORREF clrFill = FillPolygonButton(pDC, pItem, ptsFill, 4, TRUE);

    // Runs from the client side round the tab and back. For length 80 and thickness 20 it goes
    // from (80, 18) over (78, 0) and (7, 0) down to (-16, 18), so the slant reaches 16 before the
    // tab, within the drawing area.
    POINT ptsBorder[] = {P(R, B - 2),         P(R, T + 2),         P(R - 2, T),        P(L + 7, T),
                         P(L + 2, T + 2),     P(L + 6 - H, B - 2), P(L + 4 - H, B - 2)};
    DrawPolyline(pDC, GetBorderColor(pItem), ptsBorder, 7);

    POINT ptsLight[] = {P(R - 1, B - 2), P(R - 1, T + 2), P(R - 3, T)};
    DrawPolyline(pDC, bSelected ? kWhite : (COLORREF)pColors->m_clrTabInnerLight, ptsLight, 3);
    POINT ptsWhite[] = {P(R - 3, T + 1), P(L + 6, T + 1), P(L + 1, T + 4), P(L + 6 - H, B - 1)};
    DrawPolyline(pDC, bSelected ? kWhite : (COLORREF)pColors->m_clrTabInnerWhite, ptsWhite, 4);

    if (bSelected)
    {
        // The client-side edge in the tab's face, so that the tab opens into the client.
        POINT p1 = P(L + 5 - H, B - 1), p2 = P(L + 5 - H + (R - L) + H - 4, B - 1);
        DrawLine(pDC, clrFill, p1.x, p1.y, p2.x, p2.y);
    }

    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetVisualStudio2005

CQKVTabPaintManager::CAppearanceSetVisualStudio2005::CAppearanceSetVisualStudio2005()
{
    // Both ends of a tab overlap its neighbours, so the selected one has to be drawn last to show
    // whole.
    m_bButtonsReverseZOrder = TRUE;
}

CRect CQKVTabPaintManager::CAppearanceSetVisualStudio2005::GetHeaderMargin()
{
    CRect rc = m_rcHeaderMargin;
    // Half the height is enough here, as the slant is steeper: for thickness 18 it starts 5 before
    // the tab, and a button height of 18 adds 9.
    rc.left += m_nButtonHeight / 2;
    return rc;
}

CRect CQKVTabPaintManager::CAppearanceSetVisualStudio2005::GetButtonDrawRect(const CQKVTabManagerItem* pItem)
{
    int nHalf = GetThickness(pItem) / 2;
    return ReachAlongRow(pItem, nHalf, nHalf);
}

void CQKVTabPaintManager::CAppearanceSetVisualStudio2005::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CColorSet* pColors = GetColorSet();
    BOOL bSelected = pItem->IsSelected();
    CTurnedOutline P(pItem->GetRect(), m_pPaintManager->GetPosition());
    // Integer half, so the top edge B - 2 * t is 0 for an even thickness and 1 for an odd one.
    const int L = P.L, R = P.R, B = P.B, t = (P.B - P.T) / 2;

    // One outline serves as fill and border. With thickness 20, t is 10 and the ends reach R + 6
    // and -6.
    POINT pts[] = {P(R + t - 4, B - 1), P(R - 1, B + 5 - 2 * t), P(R - 5, B + 1 - 2 * t), P(R - 8, B - 2 * t),
                   P(L + 8, B - 2 * t), P(L + 5, B + 1 - 2 * t), P(L + 2, B + 4 - 2 * t), P(L + 4 - t, B)};
    FillPolygonButton(pDC, pItem, pts, 8, TRUE);
    DrawPolyline(pDC, GetBorderColor(pItem), pts, 8);

    POINT ptsLight[] = {P(R + t - 5, B - 1), P(R - 2, B + 5 - 2 * t), P(R - 5, B + 2 - 2 * t), P(R - 8, B + 1 - 2 * t)};
    DrawPolyline(pDC, bSelected ? kWhite : (COLORREF)pColors->m_clrTabInnerLight, ptsLight, 4);
    POINT ptsWhite[] = {P(R - 7, B + 1 - 2 * t), P(L + 8, B + 1 - 2 * t), P(L + 5, B + 2 - 2 * t),
                        P(L + 3, B + 4 - 2 * t), P(L + 5 - t, B)};
    DrawPolyline(pDC, bSelected ? kWhite : (COLORREF)pColors->m_clrTabInnerWhite, ptsWhite, 5);

    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}
