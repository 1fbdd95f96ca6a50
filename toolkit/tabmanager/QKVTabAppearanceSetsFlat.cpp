// The flat appearance sets and their relatives: flat, flat property page, state buttons, Visual
// Studio, Excel sheet tabs and the Visio stack.
#include "tabmanager/QKVTabAppearanceSets.h"

#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabDrawing.h"
#include "tabmanager/QKVTabManagerItem.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"

#include <algorithm>
#include <vector>

using qkvtab::CClipSaver;
using qkvtab::DrawFrame;
using qkvtab::TurnOffset;

namespace
{
typedef CQKVTabPaintManager::CAppearanceSet Set;

// The room a Visio tab's gripper takes at its end.
const int kVisioGripperRoom = 7;

// The separator at the end of a tab along the row, inset at both ends.
void DrawEndSeparator(CDC* pDC, const CRect& rc, BOOL bHorizontal, int nInset, COLORREF clr)
{
    // The line lies on the last pixel column or row inside the rectangle, not after it. A tab 20
    // high with an inset of 3 gets a line of 14 pixels, starting 3 below its top.
    if (bHorizontal)
        Set::DrawVerticalLine(pDC, rc.right - 1, rc.top + nInset, rc.Height() - 2 * nInset, clr);
    else
        Set::DrawHorizontalLine(pDC, rc.left + nInset, rc.bottom - 1, rc.Width() - 2 * nInset, clr);
}
} // namespace

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetFlat

CQKVTabPaintManager::CAppearanceSetFlat::CAppearanceSetFlat()
{
    m_rcHeaderMargin.SetRect(2, 2, 4, 0);
}

CRect CQKVTabPaintManager::CAppearanceSetFlat::FillTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl)
{
    COLORREF clrBorder = GetColorSet()->m_clrFrameBorder;
    return FillHeaderAndClient(pTabManager, pDC, rcControl, clrBorder, clrBorder);
}

void CQKVTabPaintManager::CAppearanceSetFlat::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    int nPosition = m_pPaintManager->GetPosition();
    CRect rc = pItem->GetRect();
    // The extra pixel at the end lies where an adjoining tab's frame begins, so the two share one
    // border line. A selected tab also grows one pixel towards the page. The caption uses the
    // item's own rectangle and so does not move with the selection.
    InflateByPosition(rc, CRect(0, 0, 1, pItem->IsSelected() ? 1 : 0), nPosition);
    GetColorSet()->FillPropertyButton(pDC, rc, pItem);
    DrawFrame(pDC, rc, GetColorSet()->m_clrFrameBorder, GetColorSet()->m_clrFrameBorder);
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetPropertyPageFlat

CQKVTabPaintManager::CAppearanceSetPropertyPageFlat::CAppearanceSetPropertyPageFlat()
    : m_bSoftCorners(TRUE), m_bSeparators(FALSE)
{
    // DrawSingleButton reads m_bSeparators only when m_bSoftCorners is off, so turning separators
    // on has no effect while the soft corners stay on.
    m_rcHeaderMargin.SetRect(2, 2, 4, 0);
}

// Draws one tab of the flat appearance: the selected tab filled and framed on three sides, open towards
// the page; others separated by a thin line, with soft corners when set.
void CQKVTabPaintManager::CAppearanceSetPropertyPageFlat::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CColorSet* pColors = GetColorSet();
    COLORREF clrBorder = pColors->m_clrFrameBorder;
    int nPosition = m_pPaintManager->GetPosition();
    BOOL bSelected = pItem->IsSelected();
    CQKVTabManager* pManager = pItem->GetTabManager();

    CRect rc = pItem->GetRect();
    InflateByPosition(rc, CRect(0, 0, 1, 0), nPosition);
    {
        // The inner block limits the life of the clip saver: the excluded corners hold for the
        // tab's face and frame, and the caption after the block is drawn without them.
        CClipSaver clip(pDC);
        QKVGetDrawHelpers()->ExcludeCorners(pDC, rc);

        if (m_bSoftCorners)
        {
            // Only the page side of the frame moves for a selected tab. The corner points below
            // are measured from rc on the outer side, which is the same in both rectangles.
            CRect rcFrame = rc;
            if (bSelected)
                InflateByPosition(rcFrame, CRect(0, 0, 0, 1), nPosition);
            pColors->FillPropertyButton(pDC, rcFrame, pItem);
            DrawFrame(pDC, rcFrame, clrBorder, clrBorder);

            // The two outer corners, written for the top over (L, T, R) with the pixel each one is
            // averaged with: 0 above, 1 to the left, 2 to the right.
            int R = (IsHorizontal(nPosition) ? rc.Width() : rc.Height());
            // The second row mirrors the first by x -> R - 1 - x, with left and right neighbours
            // exchanged. For a tab 50 long, (0, 1) pairs with (49, 1) and (2, 1) with (47, 1). A
            // change to one corner needs the mirrored change in the other.
            struct
            {
                int x, y, nWith;
            } corners[] = {{0, 1, 0},     {1, 2, 0},     {1, 0, 1},     {1, 1, 1},     {2, 1, 1},
                           {R - 1, 1, 0}, {R - 2, 2, 0}, {R - 2, 0, 2}, {R - 2, 1, 2}, {R - 3, 1, 2}};
            // Each corner adds two entries, the pixel itself and then the offset to its neighbour,
            // not the neighbour's position. The ten corners make 20 points, and the count passed
            // on is that of points, not of pairs.
            std::vector<POINT> arrPairs;
            for (const auto& corner : corners)
            {
                arrPairs.push_back(TurnPoint(rc, nPosition, corner.x, corner.y));
                arrPairs.push_back(corner.nWith == 0   ? TurnOffset(nPosition, 0, -1)
                                   : corner.nWith == 1 ? TurnOffset(nPosition, -1, 0)
                                                       : TurnOffset(nPosition, 1, 0));
            }
            QKVGetDrawHelpers()->AveragePixelPairs(pDC, arrPairs.data(), (int)arrPairs.size());
        }
        else
        {
            // Without separators each tab is filled and outlined. With them only the selected one
            // is; the others keep the header's fill and get a line at their end, except the last
            // tab, which has no neighbour to be separated from.
            BOOL bOutline = !m_bSeparators || bSelected;
            if (m_bSeparators && !bSelected && pItem->GetIndex() != pManager->GetItemCount() - 1)
                DrawEndSeparator(pDC, pItem->GetRect(), IsHorizontal(nPosition), 3, clrBorder);
            if (bOutline)
            {
                CRect rcOutline = rc;
                // Reaching two pixels past the tab moves the rounded corners on the page side out
                // of the tab's own rectangle.
                InflateByPosition(rcOutline, CRect(0, 0, 0, 2), nPosition);
                pColors->FillPropertyButton(pDC, rcOutline, pItem);
                CQKVPenDC pen(pDC, clrBorder);
                // RoundRect fills with the selected brush, so a hollow one is needed to keep the
                // face that was just painted.
                HGDIOBJ hOldBrush = ::SelectObject(pDC->GetSafeHdc(), ::GetStockObject(HOLLOW_BRUSH));
                pDC->RoundRect(rcOutline, CPoint(6, 6));
                ::SelectObject(pDC->GetSafeHdc(), hOldBrush);
                // The fill and outline of an unselected tab ran past its page side, so the
                // client's edge line is drawn again there. For the selected tab it is left out,
                // which keeps the tab open to its page.
                if (!bSelected && m_pPaintManager->m_nClientBorderStyle != qkvTabFrameNone)
                {
                    CRect rcClient = GetClientRect(pManager->GetControlRect(), pManager);
                    CRect rcEdge = rcClient;
                    // Only the part under this tab.
                    if (IsHorizontal(nPosition))
                        rcEdge.left = rc.left, rcEdge.right = rc.right;
                    else
                        rcEdge.top = rc.top, rcEdge.bottom = rc.bottom;
                    DrawEdgeLine(pDC, rcEdge, nPosition, clrBorder, clrBorder);
                }
            }
        }
    }
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetStateButtons

CQKVTabPaintManager::CAppearanceSetStateButtons::CAppearanceSetStateButtons()
{
    m_rcHeaderMargin.SetRect(2, 2, 4, 2);
    m_nRowMargin = 0;
}

void CQKVTabPaintManager::CAppearanceSetStateButtons::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    // For an unselected tab the colour set draws its separator just past this rectangle, at its
    // end, so painting is not confined to the item.
    GetColorSet()->FillStateButton(pDC, pItem->GetRect(), pItem);
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetVisualStudio

CQKVTabPaintManager::CAppearanceSetVisualStudio::CAppearanceSetVisualStudio()
{
    m_rcHeaderMargin.SetRect(4, 2, 4, 0);
}

CRect CQKVTabPaintManager::CAppearanceSetVisualStudio::FillTabControl(CQKVTabManager* pTabManager, CDC* pDC,
                                                                      CRect rcControl)
{
    CColorSet* pColors = GetColorSet();
    // The same two edge colours frame the selected tab in DrawSingleButton, so tab and page read
    // as one raised shape. Change them in both places together.
    return FillHeaderAndClient(pTabManager, pDC, rcControl, pColors->m_clrLightEdge, pColors->m_clrSelectedTabText);
}

void CQKVTabPaintManager::CAppearanceSetVisualStudio::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CColorSet* pColors = GetColorSet();
    int nPosition = m_pPaintManager->GetPosition();
    // Only the selected tab is filled and framed, one pixel deeper towards the page; the others
    // keep the header's fill and get just a separator.
    if (pItem->IsSelected())
    {
        CRect rc = pItem->GetRect();
        InflateByPosition(rc, CRect(0, 0, 0, 1), nPosition);
        pColors->FillPropertyButton(pDC, rc, pItem);
        DrawFrame(pDC, rc, pColors->m_clrLightEdge, pColors->m_clrSelectedTabText);
    }
    else
    {
        DrawEndSeparator(pDC, pItem->GetRect(), IsHorizontal(nPosition), 2, pColors->m_clrFrameBorder);
    }
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetExcel

CQKVTabPaintManager::CAppearanceSetExcel::CAppearanceSetExcel()
{
    m_rcHeaderMargin.SetRect(2, 3, 2, 0);
}

CRect CQKVTabPaintManager::CAppearanceSetExcel::GetHeaderMargin()
{
    CRect rc = m_rcHeaderMargin;
    // The slanted sides of the first and last tab lean out of their items, so both ends need room.
    // A button height of 20 gives 2 + 10 = 12 pixels at each end; the stored margin is left
    // unchanged.
    rc.left += m_nButtonHeight / 2;
    rc.right += m_nButtonHeight / 2;
    return rc;
}

CRect CQKVTabPaintManager::CAppearanceSetExcel::GetButtonDrawRect(const CQKVTabManagerItem* pItem)
{
    int nHalf = GetThickness(pItem) / 2;
    // Half the thickness at both ends is more than the trapezoid needs: an item 21 thick is given
    // 10 pixels, while DrawSingleButton leans out by 5.
    return ReachAlongRow(pItem, nHalf, nHalf);
}

// An Excel sheet tab: a trapezoid leaning over its neighbours by a quarter of its thickness, filled and
// edged with the selected or normal line colours. Drawn once for a top row and turned to the tab row's
// side; a selected tab's base is filled over so it joins the sheet.
void CQKVTabPaintManager::CAppearanceSetExcel::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CColorSet* pColors = GetColorSet();
    int nPosition = m_pPaintManager->GetPosition();
    BOOL bSelected = pItem->IsSelected();
    const CQKVPaintManagerColor* pLines = bSelected ? pColors->m_arrExcelSelectedColors : pColors->m_arrExcelNormalColors;

    // Written for the top over the item turned to (0, 0, length, thickness).
    CRect rcItem = pItem->GetRect();
    BOOL bHorizontal = IsHorizontal(nPosition);
    int nLength = bHorizontal ? rcItem.Width() : rcItem.Height();
    // One is taken off so that B is the last pixel row inside the item. For an item 60 long and 21
    // thick this gives nThickness 20, nShift 5, f 10, L -5 and R 55, so the outline runs through
    // (-5, 20), (5, 0), (55, 0) and (65, 20).
    int nThickness = (bHorizontal ? rcItem.Height() : rcItem.Width()) - 1;
    int nShift = nThickness / 4;
    int f = nThickness / 2;
    int L = -nShift, T = 0, R = nLength - nShift, B = nThickness;
    auto P = [&](int x, int y) { return TurnPoint(rcItem, nPosition, x, y); };

    // Taking 2 * f from B, rather than using T, keeps the sides at exactly two pixels across the
    // row for one along it, also when the thickness is odd.
    POINT ptsFill[] = {P(L, B), P(L + f, B - 2 * f), P(R, B - 2 * f), P(R + f, B)};
    // The colour used is kept, because the selected tab's base line is painted over with it at the
    // end.
    COLORREF clrFill = FillPolygonButton(pDC, pItem, ptsFill, 4, TRUE);

    auto Line = [&](COLORREF clr, int x1, int y1, int x2, int y2) {
        CPoint p1 = P(x1, y1), p2 = P(x2, y2);
        DrawLine(pDC, clr, p1.x, p1.y, p2.x, p2.y);
    };
    // The inner lines, entries 3 and 4, come before the outer ones, entries 0 and 2, so the outer
    // border wins where they meet.
    Line(pLines[3], L + 1, B - 1, L + f + 1, T);
    Line(pLines[3], L + f, T + 1, R, T + 1);
    Line(pLines[4], R - 1, T, R + f - 1, B);
    Line(pLines[0], L, B - 1, L + f, T);
    Line(pLines[0], L + f, T, R, T);
    Line(pLines[2], R, T, R + f, B);
    // The end point comes to R + f, so the line spans the whole base, from -5 to 65 in the example
    // above.
    if (bSelected)
        Line(clrFill, L, B, L + (R - L) + f, B);

    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, rcItem, TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetVisio

CQKVTabPaintManager::CAppearanceSetVisio::CAppearanceSetVisio()
{
    m_rcHeaderMargin.SetRect(0, 0, 0, 0);
}

// There is no header band in this layout, as the tab bars and the page share the whole control.
CRect CQKVTabPaintManager::CAppearanceSetVisio::GetHeaderRect(CRect /*rcControl*/, CQKVTabManager* /*pTabManager*/)
{
    return CRect(0, 0, 0, 0);
}

// Must agree with the positions RepositionTabControl gives the bars. With rc from 0 to 300, bars
// 20 high and the second of five selected, the page runs from 2 * 20 + 1 = 41 to 300 - 3 * 20 =
// 240. Without a selected tab the whole rectangle is the client.
CRect CQKVTabPaintManager::CAppearanceSetVisio::GetClientRect(CRect rc, CQKVTabManager* pTabManager)
{
    CQKVTabManagerItem* pSelected = pTabManager->GetSelectedItem();
    if (pSelected == NULL)
        return rc;
    BOOL bFramed = m_pPaintManager->m_nClientBorderStyle != qkvTabFrameNone;
    int nHeight = GetButtonHeight(pTabManager);
    int nAfter = pTabManager->GetItemCount() - 1 - pSelected->GetIndex();

    CRect rcClient = rc;
    rcClient.top = rc.top + (pSelected->GetIndex() + 1) * nHeight + 1;
    // The page keeps at least one bar's height even when the control is too low for all bars, so
    // its bottom may then lie below the control.
    rcClient.bottom = std::max<LONG>(rc.bottom - nAfter * nHeight, rcClient.top + nHeight);
    // With no bars underneath, the page would reach the frame's bottom line, so one pixel is left
    // for it.
    if (nAfter == 0 && bFramed)
        rcClient.bottom -= 1;
    if (bFramed)
        rcClient.DeflateRect(1, 0);
    return rcClient;
}

// The Visio (shutter) layout: full-width tab bars stacked from the top down to the selected one, whose
// page opens under it; the tabs after it stack at the bottom. No navigation buttons are needed.
void CQKVTabPaintManager::CAppearanceSetVisio::RepositionTabControl(CQKVTabManager* pTabManager, CDC* pDC,
                                                                    CRect rcClient)
{
    CRect rc = rcClient;
    // The inset is applied as for a top row whatever the tab position is set to. AdjustClientRect
    // and DrawTabControl do the same, and the three must stay alike or bars, page and frame drift
    // apart.
    DeflateByPosition(rc, m_pPaintManager->m_rcControlInset, qkvTabPositionTop);
    // Done before the return for an empty control, so buttons placed by another layout do not stay
    // behind.
    for (int i = 0; i < pTabManager->GetNavigateButtonCount(); i++)
        pTabManager->GetNavigateButton(i)->SetRect(CRect(0, 0, 0, 0));
    int nCount = pTabManager->GetItemCount();
    if (nCount == 0)
        return;

    // The measured lengths must be in place before the loop adds the gripper's room to them.
    m_pPaintManager->MeasureItems(pTabManager, pDC, FALSE);
    // Inside the frame's left line; on the right a tab's own border line lies on the frame's.
    BOOL bFramed = m_pPaintManager->m_nClientBorderStyle != qkvTabFrameNone;
    int nLeft = rc.left + (bFramed ? 1 : 0), nRight = rc.right;
    int nHeight = GetButtonHeight(pTabManager);
    CQKVTabManagerItem* pSelected = pTabManager->GetSelectedItem();
    // With no selection this is -1, and -1 + 1 would match the first tab; the test for nSelected
    // >= 0 in the loop stops that, and all bars then stack from the top.
    int nSelected = pSelected ? pSelected->GetIndex() : -1;

    // The first pixel row is left to the frame or top line that DrawTabControl draws.
    int y = rc.top + 1;
    for (int i = 0; i < nCount; i++)
    {
        CQKVTabManagerItem* pItem = pTabManager->GetItem(i);
        if (i == nSelected + 1 && nSelected >= 0)
        {
            // The tabs after the selected one stack at the bottom, below the client.
            int nAfter = nCount - 1 - nSelected;
            // For a height of 300, bars of 20 and the second of five selected, y is 41 here and
            // the next bar starts at max(240, 61) = 240. In a control only 60 high the sum gives
            // 61, which is cut to 59, so the later bars begin on the last row and run out of the
            // control.
            int nNext = std::min<int>(std::max<int>(rc.bottom - nAfter * nHeight, y + nHeight), rc.bottom - 1);
            y = std::max(nNext, y);
        }
        pItem->SetRect(CRect(nLeft, y, nRight, y + nHeight));
        pItem->m_nButtonLength = nRight - nLeft;
        // The gripper at the end is part of the tab's content: the caption centres, and fits, before it.
        pItem->m_nContentLength += kVisioGripperRoom;
        y += nHeight;
    }
}

// The order matters: the bars are counted from the inset rectangle, and the client margin is taken
// off only the page that remains.
void CQKVTabPaintManager::CAppearanceSetVisio::AdjustClientRect(CQKVTabManager* pTabManager, CRect& rcClient)
{
    DeflateByPosition(rcClient, m_pPaintManager->m_rcControlInset, qkvTabPositionTop);
    rcClient = GetClientRect(rcClient, pTabManager);
    DeflateByPosition(rcClient, GetClientMargin(), qkvTabPositionTop);
}

void CQKVTabPaintManager::CAppearanceSetVisio::DrawTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rc)
{
    CColorSet* pColors = GetColorSet();
    // Filled before the inset is taken off, so the strip outside the frame gets the control colour
    // too.
    pDC->FillSolidRect(rc, pColors->m_clrControlFill);
    DeflateByPosition(rc, m_pPaintManager->m_rcControlInset, qkvTabPositionTop);
    pDC->SetBkMode(TRANSPARENT);

    CClipSaver clip(pDC);
    // In a low control bars can lie below the bottom edge; the clip keeps them inside. The clip
    // box is read after this, so bars wholly outside are skipped altogether.
    pDC->IntersectClipRect(rc);
    if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameNone)
    {
        // Without a frame a single line closes the top, in the row the bars leave free, and only
        // when there are tabs.
        if (pTabManager->GetItemCount() > 0)
            DrawHorizontalLine(pDC, rc.left, rc.top, rc.Width(), pColors->m_clrFrameBorder);
    }
    else
    {
        DrawFrame(pDC, rc, pColors->m_clrFrameBorder, pColors->m_clrFrameBorder);
    }

    CRect rcClip, rcTest;
    pDC->GetClipBox(rcClip);
    for (int i = pTabManager->GetItemCount() - 1; i >= 0; i--)
    {
        CQKVTabManagerItem* pItem = pTabManager->GetItem(i);
        if (rcTest.IntersectRect(pItem->GetRect(), rcClip))
            DrawSingleButton(pDC, pItem);
    }
}

void CQKVTabPaintManager::CAppearanceSetVisio::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CColorSet* pColors = GetColorSet();
    CRect rc = pItem->GetRect();
    pColors->FillPropertyButton(pDC, rc, pItem);
    DrawFrame(pDC, rc, pColors->m_clrLightEdge, pColors->m_clrFrameBorder);

    COLORREF clrGripper = CColorSet::GetSysColor(38);
    // The gripper is a column of short lines on every second row. A bar from 0 to 20 gets six, at
    // 4, 6 and so on to 14, each 3 pixels wide with 4 left free before the bar's right edge.
    for (int y = rc.top + 4; y < rc.bottom - 4; y += 2)
        DrawHorizontalLine(pDC, rc.right - kVisioGripperRoom, y, 3, clrGripper);

    // Takes off the same room that RepositionTabControl added to the content length; the two have
    // to change together.
    rc.right -= kVisioGripperRoom;
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, rc, TRUE);
}
