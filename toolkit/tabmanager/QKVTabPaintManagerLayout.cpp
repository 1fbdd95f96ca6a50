// Tab layout: measuring the items, the single-row layouts with their scroll correction, shrinking to
// fit, and the multi-row layout with balanced rows.
#include "tabmanager/QKVTabPaintManager.h"

#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabManagerItem.h"

#include <algorithm>

namespace
{
// A screen DC for callers that lay out without one of their own.
class CScreenDCIfNeeded
{
public:
    explicit CScreenDCIfNeeded(CDC*& pDC) : m_hDC(NULL)
    {
        if (pDC == NULL)
        {
            m_hDC = ::GetDC(NULL);
            m_dc.Attach(m_hDC);
            pDC = &m_dc;
        }
    }
    ~CScreenDCIfNeeded()
    {
        if (m_hDC)
        {
            m_dc.Detach();
            ::ReleaseDC(NULL, m_hDC);
        }
    }

private:
    CDC m_dc;
    HDC m_hDC;
};
} // namespace

void CQKVTabPaintManager::RepositionTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient)
{
    CScreenDCIfNeeded screen(pDC);

    pTabManager->m_rcHeaderRect.SetRectEmpty();
    pTabManager->m_rcControl = rcClient;
    pTabManager->m_rcClient = rcClient;
    pTabManager->m_pRowIndexer->SetRowCount(1);
    for (int i = 0; i < pTabManager->GetItemCount(); i++)
        pTabManager->m_arrItems[i]->m_nItemRow = 0;

    m_pAppearanceSet->RepositionTabControl(pTabManager, pDC, rcClient);
    AdjustClientRect(pTabManager, pTabManager->m_rcClient);
}

void CQKVTabPaintManager::AdjustClientRect(CQKVTabManager* pTabManager, CRect& rcClient)
{
    if (pTabManager->IsDrawStaticFrame())
        DeflateByPosition(rcClient, CRect(2, 1, 2, 2), m_nPosition);
    // A manager without items has no header room.
    if (pTabManager->GetItemCount() > 0)
        m_pAppearanceSet->AdjustClientRect(pTabManager, rcClient);
}

int CQKVTabPaintManager::MeasureItems(CQKVTabManager* pTabManager, CDC* pDC, BOOL bExtraLength)
{
    int nTotal = 0;
    for (int i = 0; i < pTabManager->GetItemCount(); i++)
    {
        CQKVTabManagerItem* pItem = pTabManager->m_arrItems[i];
        int nLength = pItem->IsVisible() ? m_pAppearanceSet->GetButtonLength(pDC, pItem) : 0;
        pItem->m_nContentLength = pItem->m_nButtonLength = nLength;
        if (bExtraLength && pItem->IsVisible())
            pItem->m_nButtonLength += m_nExtraTabLength;
        nTotal += pItem->m_nButtonLength;
    }
    return nTotal;
}

// Lays out the tabs in the header along the control's side (multi-row layouts go their own way): sizes
// them to fit when asked, places the navigation buttons, and scrolls the row by the header offset, pulled
// back when tabs were removed so no gap is left at its end. Rotated tabs stand across the row.
// With the header hidden every tab and button gets an empty rectangle.
void CQKVTabPaintManager::RepositionTabControlDefault(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient)
{
    CScreenDCIfNeeded screen(pDC);
    CRect rc = rcClient;
    if (pTabManager->IsDrawStaticFrame())
        DeflateByPosition(rc, CRect(2, 1, 2, 2), m_nPosition);
    DeflateByPosition(rc, m_rcControlInset, m_nPosition);

    if (!m_bHeaderVisible)
    {
        pTabManager->m_rcHeaderRect.SetRectEmpty();
        for (int i = 0; i < pTabManager->GetItemCount(); i++)
            pTabManager->m_arrItems[i]->SetRect(CRect(0, 0, 0, 0));
        for (int i = 0; i < pTabManager->GetNavigateButtonCount(); i++)
            pTabManager->m_arrNavigateButtons[i]->SetRect(CRect(0, 0, 0, 0));
        return;
    }

    if (m_nLayout == qkvTabLayoutMultiRow)
    {
        RepositionMultiRow(pTabManager, pDC, rc);
        return;
    }

    MeasureItems(pTabManager, pDC, TRUE);

    pTabManager->m_rcHeaderRect = m_pAppearanceSet->GetHeaderRect(rc, pTabManager);
    if (pTabManager->GetItemCount() == 0)
    {
        pTabManager->m_rcHeaderRect = GetHeaderItemsRect(pTabManager, rc);
        return;
    }

    CRect rcMargin = m_pAppearanceSet->GetHeaderMargin();
    int nHeight = m_pAppearanceSet->GetButtonHeight(pTabManager);
    BOOL bHorizontal = IsHorizontal(m_nPosition);

    // The band across the row that every tab of the single row occupies.
    int nBandStart;
    if (bHorizontal)
        nBandStart = m_nPosition == qkvTabPositionBottom ? rc.bottom - rcMargin.top - nHeight : rc.top + rcMargin.top;
    else
        nBandStart = m_nPosition == qkvTabPositionRight ? rc.right - rcMargin.top - nHeight : rc.left + rcMargin.top;

    if (m_nLayout == qkvTabLayoutSizeToFit)
    {
        int nAvailable = pTabManager->GetRectLength(rc) - rcMargin.left - rcMargin.right;
        for (int i = pTabManager->GetNavigateButtonCount() - 1; i >= 0; i--)
            pTabManager->m_arrNavigateButtons[i]->AdjustWidth(nAvailable);
        ShrinkItemsToFit(pTabManager, nAvailable);
    }

    CRect rcHeader = GetHeaderItemsRect(pTabManager, rc);

    // Items deleted from a scrolled row: move back so that the last one ends at the end of the
    // header, or to 0 when everything fits. Written directly: this is the layout itself.
    int nOffset = pTabManager->m_nHeaderOffset;
    if (nOffset < 0)
    {
        int nRoom = pTabManager->GetRectLength(rcHeader) - rcMargin.left - rcMargin.right;
        int nTotal = pTabManager->GetItemsLength();
        if (nTotal + nOffset < nRoom)
        {
            nOffset = nRoom - nTotal < 1 ? nRoom - nTotal : 0;
            pTabManager->m_nHeaderOffset = nOffset;
            rcHeader = GetHeaderItemsRect(pTabManager, rc);
        }
    }
    pTabManager->m_rcHeaderRect = rcHeader;

    int nStart = (bHorizontal ? rcHeader.left : rcHeader.top) + nOffset + rcMargin.left;
    for (int i = 0; i < pTabManager->GetItemCount(); i++)
    {
        CQKVTabManagerItem* pItem = pTabManager->m_arrItems[i];
        if (!pItem->IsVisible())
        {
            pItem->SetRect(CRect(0, 0, 0, 0));
            continue;
        }
        if (m_nLayout != qkvTabLayoutRotated)
        {
            int nEnd = nStart + pItem->m_nButtonLength;
            pItem->SetRect(bHorizontal ? CRect(nStart, nBandStart, nEnd, nBandStart + nHeight)
                                       : CRect(nBandStart, nStart, nBandStart + nHeight, nEnd));
            nStart = nEnd;
            continue;
        }

        // Rotated: each tab one button height along the row, its content across it, anchored at the
        // client side of the header.
        int nLength = pItem->m_nButtonLength;
        CRect rcItem;
        switch (m_nPosition)
        {
        case qkvTabPositionLeft:
            rcItem.SetRect(rcHeader.right - rcMargin.bottom - nLength, nStart, rcHeader.right - rcMargin.bottom,
                           nStart + nHeight);
            break;
        case qkvTabPositionBottom:
            rcItem.SetRect(nStart, rcHeader.top + rcMargin.bottom, nStart + nHeight,
                           rcHeader.top + rcMargin.bottom + nLength);
            break;
        case qkvTabPositionRight:
            rcItem.SetRect(rcHeader.left + rcMargin.bottom, nStart, rcHeader.left + rcMargin.bottom + nLength,
                           nStart + nHeight);
            break;
        default:
            rcItem.SetRect(nStart, rcHeader.bottom - rcMargin.bottom - nLength, nStart + nHeight,
                           rcHeader.bottom - rcMargin.bottom);
        }
        pItem->SetRect(rcItem);
        nStart += nHeight;
    }
}

CRect CQKVTabPaintManager::GetHeaderItemsRect(CQKVTabManager* pTabManager, CRect rcControl)
{
    CRect rc = m_pAppearanceSet->GetHeaderRect(rcControl, pTabManager);
    if (IsHorizontal(m_nPosition))
        rc.right -= 1;
    else
        rc.bottom -= 1;
    for (int i = pTabManager->GetNavigateButtonCount() - 1; i >= 0; i--)
        pTabManager->m_arrNavigateButtons[i]->Reposition(rc);
    return rc;
}

int CQKVTabPaintManager::ClampItemLength(const CQKVTabManager* pTabManager, int nLength) const
{
    nLength += m_rcTabInset.left + m_rcTabInset.right;
    CSize szMin(0, 0), szMax(0, 0);
    pTabManager->GetItemMetrics(NULL, &szMin, &szMax);
    if (szMin.cx > 0 && nLength < szMin.cx)
        nLength = szMin.cx;
    if (szMax.cx > 0 && nLength > szMax.cx)
        nLength = szMax.cx;
    return nLength;
}

void CQKVTabPaintManager::ShrinkItemsToFit(CQKVTabManager* pTabManager, int nAvailable)
{
    int nCount = pTabManager->GetItemCount();
    if (nCount == 0 || pTabManager->GetItemsLength() <= nAvailable)
        return;
    if (nCount == 1)
    {
        pTabManager->m_arrItems[0]->m_nButtonLength = nAvailable;
        return;
    }

    std::vector<CQKVTabManagerItem*> arrSorted(pTabManager->m_arrItems.GetData(),
                                               pTabManager->m_arrItems.GetData() + nCount);
    std::stable_sort(arrSorted.begin(), arrSorted.end(), [](CQKVTabManagerItem* a, CQKVTabManagerItem* b) {
        return a->m_nButtonLength < b->m_nButtonLength;
    });

    // Short items keep their length; from the first that could not, the rest share what is left.
    int nLeft = nCount, i = 0;
    for (; i < nCount && arrSorted[i]->m_nButtonLength * nLeft < nAvailable; i++, nLeft--)
        nAvailable -= arrSorted[i]->m_nButtonLength;
    for (; i < nCount; i++, nLeft--)
    {
        int nShare = nAvailable / nLeft;
        arrSorted[i]->m_nButtonLength = nShare;
        nAvailable -= nShare;
    }
}

void CQKVTabPaintManager::EnsureVisible(CQKVTabManager* pTabManager, CQKVTabManagerItem* pItem)
{
    CRect rcHeader = pTabManager->m_rcHeaderRect;
    CRect rcItem = pItem->GetRect();
    if (rcHeader.IsRectEmpty() || rcItem.IsRectEmpty() || m_nLayout == qkvTabLayoutSizeToFit)
        return;

    CRect rcMargin = m_pAppearanceSet->GetHeaderMargin();
    int nOffset = pTabManager->GetHeaderOffset();
    BOOL bHorizontal = IsHorizontal(m_nPosition);
    int nHeaderStart = bHorizontal ? rcHeader.left : rcHeader.top;
    int nHeaderEnd = bHorizontal ? rcHeader.right : rcHeader.bottom;
    int nItemStart = bHorizontal ? rcItem.left : rcItem.top;
    int nItemEnd = bHorizontal ? rcItem.right : rcItem.bottom;

    if (nItemStart < nHeaderStart)
        pTabManager->SetHeaderOffset(rcMargin.left + nOffset + nHeaderStart - nItemStart);
    else if (nItemEnd > nHeaderEnd)
        pTabManager->SetHeaderOffset(nOffset + nHeaderEnd - nItemEnd - 2);
}

/////////////////////////////////////////////////////////////////////////////
// Multi-row

// Lays tabs out in several rows: counts the rows greedily, then distributes the tabs over them (balanced
// when asked), stretches balanced rows to the header's length and, unless the row order is fixed,
// moves the selected tab's row next to the page.
void CQKVTabPaintManager::RepositionMultiRow(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient)
{
    pTabManager->m_rcHeaderRect = GetHeaderItemsRect(pTabManager, rcClient);
    pTabManager->m_nHeaderOffset = 0;
    int nCount = pTabManager->GetItemCount();
    if (nCount == 0)
        return;

    CRect rcMargin = m_pAppearanceSet->GetHeaderMargin();
    int nRowLength = pTabManager->GetRectLength(pTabManager->m_rcHeaderRect) - rcMargin.right - rcMargin.left;
    int nHeight = m_pAppearanceSet->GetButtonHeight(pTabManager);
    BOOL bHorizontal = IsHorizontal(m_nPosition);

    // Arrange the rows: count them greedily, then distribute the items with backtracking.
    int nTotal = MeasureItems(pTabManager, pDC, FALSE);
    int nRows = 1, nRunning = 0;
    for (int i = 0; i < nCount; i++)
    {
        int nLength = pTabManager->m_arrItems[i]->m_nButtonLength;
        if (nRunning + nLength > nRowLength && nRunning > 0)
        {
            nRows++;
            nRunning = 0;
        }
        nRunning += nLength;
    }

    CQKVTabManager::CRowTable& rows = *pTabManager->m_pRowIndexer;
    rows.SetRowCount(nRows);
    if (nRows > 1)
    {
        rows[0].nFirstItem = 0;
        m_arrFailedRows.assign((size_t)nRows * (nCount + 1), 0);
        FillRows(pTabManager, nRowLength, 0, nTotal);

        CQKVTabManagerItem* pSelected = pTabManager->GetSelectedItem();
        if (!m_bFixedRowOrder && pSelected)
        {
            for (int nRow = 1; nRow < nRows; nRow++)
            {
                if (pSelected->GetIndex() >= rows[nRow].nFirstItem && pSelected->GetIndex() <= rows[nRow].nLastItem)
                {
                    std::swap(rows[0], rows[nRow]);
                    break;
                }
            }
        }
    }

    // Row 0 lies next to the client area; further rows move outward, overlapping by the row spacing.
    int nSpacing = m_pAppearanceSet->m_nRowMargin;
    int nRowStep = nHeight + nSpacing;
    int nRow0, nOutward;
    switch (m_nPosition)
    {
    case qkvTabPositionLeft:
        nRow0 = rcClient.left + rcMargin.top + (nRows - 1) * nRowStep;
        nOutward = -1;
        break;
    case qkvTabPositionBottom:
        nRow0 = rcClient.bottom - rcMargin.top - nRows * nHeight - (nRows - 1) * nSpacing;
        nOutward = 1;
        break;
    case qkvTabPositionRight:
        nRow0 = rcClient.right - rcMargin.top - nRows * nHeight - (nRows - 1) * nSpacing;
        nOutward = 1;
        break;
    default:
        nRow0 = rcClient.top + rcMargin.top + (nRows - 1) * nRowStep;
        nOutward = -1;
    }

    CRect rcHeader = pTabManager->m_rcHeaderRect;
    int nHeaderStart = (bHorizontal ? rcHeader.left : rcHeader.top) + rcMargin.left;
    BOOL bStretch = m_bBalancedRows && nRows >= 2;
    for (int nRow = 0; nRow < nRows; nRow++)
    {
        int nBand = nRow0 + nOutward * nRow * nRowStep;
        int nFirst = std::max(0, rows[nRow].nFirstItem), nLast = std::min(nCount - 1, rows[nRow].nLastItem);
        int nStart = nHeaderStart;
        int nLeftOfRow = nRowLength;
        int nMeasuredRest = 0;
        for (int i = nFirst; i <= nLast; i++)
            nMeasuredRest += pTabManager->m_arrItems[i]->m_nButtonLength;

        for (int i = nFirst; i <= nLast; i++)
        {
            CQKVTabManagerItem* pItem = pTabManager->m_arrItems[i];
            int nLength = pItem->m_nButtonLength;
            if (bStretch)
            {
                int nItemsRest = nLast - i + 1;
                int nMeasured = nLength;
                nLength += (nLeftOfRow - nMeasuredRest) / nItemsRest;
                nLeftOfRow -= nLength;
                nMeasuredRest -= nMeasured;
                pItem->m_nButtonLength = nLength;
            }
            pItem->m_nItemRow = nRow;
            if (pItem->IsVisible())
                pItem->SetRect(bHorizontal ? CRect(nStart, nBand, nStart + nLength, nBand + nHeight)
                                           : CRect(nBand, nStart, nBand + nHeight, nStart + nLength));
            else
                pItem->SetRect(CRect(0, 0, 0, 0));
            nStart += nLength;
        }
    }

    pTabManager->m_rcHeaderRect = GetHeaderItemsRect(pTabManager, rcClient);
}

// Fills the rows from nRow on with the remaining tabs, backtracking when a row's choice leaves the later
// rows unable to hold the rest. Failed (row, first tab) pairs are remembered, so the search stays
// polynomial however many tabs there are.
BOOL CQKVTabPaintManager::FillRows(CQKVTabManager* pTabManager, int nLength, int nRow, int nRemaining)
{
    CQKVTabManager::CRowTable& rows = *pTabManager->m_pRowIndexer;
    int nRows = rows.GetRowCount();
    int nCount = pTabManager->GetItemCount();
    int nFirst = rows[nRow].nFirstItem;

    // The remaining length follows from the first item, so a failed (row, first item) fails again.
    unsigned char& bFailed = m_arrFailedRows[(size_t)nRow * (nCount + 1) + nFirst];
    if (bFailed)
        return FALSE;

    int nTarget = nLength;
    if (m_bBalancedRows)
        nTarget = std::min(nLength, nRemaining / (nRows - nRow));

    int nRowLength = 0;
    for (int i = nFirst; i < nCount; i++)
    {
        CQKVTabManagerItem* pItem = pTabManager->m_arrItems[i];
        int nItemLength = pItem->m_nButtonLength;
        if (nItemLength > 0 && nRowLength > 0 && nRowLength + nItemLength > nTarget)
        {
            if (nRow == nRows - 1)
            {
                bFailed = 1;
                return FALSE;
            }
            rows[nRow].nLastItem = i - 1;
            rows[nRow + 1].nFirstItem = i;
            if (FillRows(pTabManager, nLength, nRow + 1, nRemaining - nRowLength))
                return TRUE;
            if (nRowLength + nItemLength > nLength)
            {
                bFailed = 1;
                return FALSE;
            }
        }
        pItem->m_nItemRow = nRow;
        nRowLength += nItemLength;
    }
    rows[nRow].nLastItem = nCount - 1;
    // Rows after this one stay empty.
    for (int nNext = nRow + 1; nNext < nRows; nNext++)
    {
        rows[nNext].nFirstItem = nCount;
        rows[nNext].nLastItem = nCount - 1;
    }
    return TRUE;
}
