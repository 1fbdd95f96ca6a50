// The layouts of a controls collection: rows of a tool bar and columns of a popup bar.
//
// The tool-bar layout works along and across the bar: along is the direction items flow in (x for
// horizontal bars, y for vertical ones), across the direction rows stack in. Items are measured once.
#include "commandbars/controls/QKVControls.h"

#include <framework/Gdi.h>

#include <optional>

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"

struct CQKVControls::LAYOUT_ITEM
{
    CRect rcItem;     // along/across coordinates while laying out
    CRect rcRow;
    CSize szItem;     // real width and height
    BOOL bVisible;
    BOOL bRowStart;
    BOOL bWrapped;
    BOOL bBeginGroup;
    int nStyle;
    CQKVControl* pControl;
};

struct CQKVControls::LAYOUT_PARAMS
{
    LAYOUT_ITEM* pItems;
    int nCount;
    int nSeparatorWidth;
    int nSeparatorHeight;
    int nItemSpacing;
    int nRowSpacing;
    BOOL bVertical;    // items flow top to bottom
    BOOL bHide;        // what does not fit is hidden
    BOOL bGroupBreak;  // every group starts a row (near-square search of floating bars)

    int Along(const LAYOUT_ITEM& item) const { return bVertical ? item.szItem.cy : item.szItem.cx; }
    int Across(const LAYOUT_ITEM& item) const { return bVertical ? item.szItem.cx : item.szItem.cy; }
};

// Walks the items and decides the row starts for the length; answers the number of rows.
int CQKVControls::WrapToolBar(LAYOUT_PARAMS& lp, int nLength, BOOL& bReportWrap) const
{
    int nRows = 0;
    int nRowLength = 0;
    int nRowStart = -1;   // index of the first item of the current row
    for (int i = 0; i < lp.nCount; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        item.bRowStart = FALSE;
        item.bWrapped = FALSE;
    }

    for (int i = 0; i < lp.nCount; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        if (!item.bVisible)
            continue;
        int nExtent = lp.Along(item);
        if (nRowStart < 0 || (item.pControl->GetFlags() & qkvControlFlagNewRow))
        {
            item.bRowStart = TRUE;
            nRowStart = i;
            nRowLength = nExtent;
            nRows++;
            continue;
        }
        int nGap = item.bBeginGroup ? lp.nSeparatorWidth : lp.nItemSpacing;
        BOOL bOverflow = nRowLength + nGap + nExtent > nLength || (lp.bGroupBreak && item.bBeginGroup);
        if (!bOverflow)
        {
            nRowLength += nGap + nExtent;
            continue;
        }
        bReportWrap = TRUE;
        if (lp.bHide)
        {
            // Hide up to the next control that starts a row of its own.
            int j = i;
            while (j < lp.nCount && (j == i || !(lp.pItems[j].pControl->GetFlags() & qkvControlFlagNewRow)))
            {
                if (lp.pItems[j].bVisible)
                    lp.pItems[j].bWrapped = TRUE;
                j++;
            }
            i = j - 1;
            continue;
        }
        // Break at the start of the group that overflows when it began in this row.
        int nBreak = i;
        for (int k = i; k > nRowStart; k--)
        {
            if (lp.pItems[k].bVisible && lp.pItems[k].bBeginGroup && !lp.pItems[k].bRowStart)
            {
                nBreak = k;
                break;
            }
        }
        lp.pItems[nBreak].bRowStart = TRUE;
        nRowStart = nBreak;
        nRows++;
        nRowLength = 0;
        BOOL bFirst = TRUE;
        for (int k = nBreak; k <= i; k++)
        {
            if (!lp.pItems[k].bVisible)
                continue;
            if (!bFirst)
                nRowLength += lp.pItems[k].bBeginGroup ? lp.nSeparatorWidth : lp.nItemSpacing;
            nRowLength += lp.Along(lp.pItems[k]);
            bFirst = FALSE;
        }
    }
    return nRows;
}

// Places the items row after row from (0, 0); answers the size (along, across).
CSize CQKVControls::ArrangeItems(LAYOUT_PARAMS& lp) const
{
    int nAlong = 0;
    int nAcross = 0;
    int nRowThickness = 0;
    int nMaxAlong = 0;
    BOOL bFirstInRow = TRUE;
    BOOL bFirstRow = TRUE;
    int nRowFirstItem = -1;

    auto finishRow = [&](int nEnd) {
        for (int k = nRowFirstItem; k >= 0 && k < nEnd; k++)
        {
            LAYOUT_ITEM& item = lp.pItems[k];
            if (item.bVisible && !item.bWrapped)
                item.rcRow = CRect(0, nAcross, 0, nAcross + nRowThickness);
        }
    };

    for (int i = 0; i < lp.nCount; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        if (!item.bVisible || item.bWrapped)
            continue;
        if (item.bRowStart && !bFirstRow)
        {
            finishRow(i);
            nAcross += nRowThickness + (item.bBeginGroup ? lp.nSeparatorHeight : lp.nRowSpacing);
            nAlong = 0;
            nRowThickness = 0;
            bFirstInRow = TRUE;
        }
        if (bFirstInRow)
            nRowFirstItem = i;
        else
            nAlong += item.bBeginGroup ? lp.nSeparatorWidth : lp.nItemSpacing;
        item.rcItem = CRect(nAlong, nAcross, nAlong + lp.Along(item), nAcross + lp.Across(item));
        nAlong += lp.Along(item);
        nMaxAlong = QKVMax(nMaxAlong, nAlong);
        nRowThickness = QKVMax(nRowThickness, lp.Across(item));
        bFirstInRow = FALSE;
        bFirstRow = FALSE;
    }
    finishRow(lp.nCount);
    for (int i = 0; i < lp.nCount; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        if (item.bVisible && !item.bWrapped)
        {
            item.rcRow.left = 0;
            item.rcRow.right = nMaxAlong;
        }
    }
    return CSize(nMaxAlong, bFirstRow ? 0 : nAcross + nRowThickness);
}

CSize CQKVControls::WrapAndArrange(LAYOUT_PARAMS& lp, int nLength, BOOL& bReportWrap) const
{
    WrapToolBar(lp, nLength, bReportWrap);
    return ArrangeItems(lp);
}

// Grouped large-icon layout: items stand in columns as high as a large button with its caption; a large
// item has its column alone, small ones stack as many as fit. While the row is longer than nLength, runs
// of three items step down one size at a time (large to small with caption, then the last three of a group
// holding a large item, then small to icon only), re-laid after each step, so the bar shrinks gradually
// as a ribbon group does; what still does not fit is wrapped away when the bar may hide controls.
// The answer is (width, column height).
CSize CQKVControls::SmartLayout(LAYOUT_PARAMS& lp, CDC* pDC, int nLength) const
{
    CQKVPaintManager* pPaintManager = m_pParent->GetPaintManager();
    CSize szLarge = m_pParent->GetLargeIconSize(TRUE);
    int nColumnHeight = szLarge.cy + pPaintManager->GetSplitDropDownHeight() + 7;
    CQKVImageManager* pImageManager = m_pParent->GetImageManager();

    for (int i = 0; i < lp.nCount; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        if (!item.bVisible)
            continue;
        item.nStyle = pImageManager->HasImage(item.pControl->GetIconId(), szLarge.cx) ? qkvStyleIconAboveCaption
                                                                                       : qkvStyleIconCaption;
    }

    auto measure = [&](LAYOUT_ITEM& item) {
        if (item.pControl->GetRibbonStyle() != item.nStyle)
        {
            item.pControl->SetRibbonStyle(item.nStyle);
            int nOwn = item.pControl->m_buttonStyle;
            int nCustom = item.pControl->m_buttonCustomStyle;
            item.pControl->m_buttonStyle = qkvStyleAutomatic;
            item.pControl->m_buttonCustomStyle = -1;
            item.szItem = item.pControl->GetSize(pDC);
            item.pControl->m_buttonStyle = nOwn;
            item.pControl->m_buttonCustomStyle = nCustom;
        }
    };

    auto place = [&]() -> int {
        int x = 0;
        int y = 0;
        int nColumnWidth = 0;
        BOOL bFirst = TRUE;
        int nRight = 0;
        for (int i = 0; i < lp.nCount; i++)
        {
            LAYOUT_ITEM& item = lp.pItems[i];
            if (!item.bVisible || item.bWrapped)
                continue;
            measure(item);
            BOOL bNewColumn = bFirst || item.nStyle == qkvStyleIconAboveCaption || item.bBeginGroup ||
                              y + item.szItem.cy > nColumnHeight;
            if (!bFirst && bNewColumn)
            {
                x += nColumnWidth + (item.bBeginGroup ? 6 : 0);
                y = 0;
                nColumnWidth = 0;
            }
            item.rcItem = CRect(x, y, x + item.szItem.cx, y + item.szItem.cy);
            item.rcRow = CRect(x, 0, x + item.szItem.cx, nColumnHeight);
            item.bRowStart = bNewColumn;
            nColumnWidth = QKVMax(nColumnWidth, item.szItem.cx);
            // A large item takes its column alone.
            y = item.nStyle == qkvStyleIconAboveCaption ? nColumnHeight : y + item.szItem.cy;
            nRight = QKVMax(nRight, x + nColumnWidth);
            bFirst = FALSE;
        }
        return nRight;
    };

    // Reduces a run of three items of style nFrom that stand in one group (bSameColumn: one column) to nTo.
    auto reduceRun = [&](int nFrom, int nTo, BOOL bSameColumn) -> BOOL {
        for (int i = lp.nCount - 1; i >= 2; i--)
        {
            int arrRun[3];
            int nRun = 0;
            for (int k = i; k >= 0 && nRun < 3; k--)
            {
                LAYOUT_ITEM& item = lp.pItems[k];
                if (!item.bVisible || item.bWrapped)
                    continue;
                if (item.nStyle != nFrom)
                    break;
                if (nRun > 0)
                {
                    LAYOUT_ITEM& later = lp.pItems[arrRun[nRun - 1]];
                    if (later.bBeginGroup || (bSameColumn && later.rcItem.left != item.rcItem.left))
                        break;
                }
                arrRun[nRun++] = k;
            }
            if (nRun == 3)
            {
                for (int k = 0; k < 3; k++)
                    lp.pItems[arrRun[k]].nStyle = nTo;
                return TRUE;
            }
        }
        return FALSE;
    };

    // The last three visible items of a group holding a large item become style 3.
    auto reduceGroup = [&]() -> BOOL {
        int nGroupEnd = lp.nCount;
        for (int i = lp.nCount - 1; i >= 0; i--)
        {
            LAYOUT_ITEM& item = lp.pItems[i];
            BOOL bGroupStart = item.bBeginGroup || i == 0;
            if (!bGroupStart)
                continue;
            int arrLast[3];
            int nLast = 0;
            BOOL bLarge = FALSE;
            for (int k = nGroupEnd - 1; k >= i; k--)
            {
                LAYOUT_ITEM& it = lp.pItems[k];
                if (!it.bVisible || it.bWrapped)
                    continue;
                if (nLast < 3)
                {
                    arrLast[nLast++] = k;
                    bLarge |= it.nStyle == qkvStyleIconAboveCaption;
                }
            }
            if (nLast == 3 && bLarge)
            {
                for (int k = 0; k < 3; k++)
                    lp.pItems[arrLast[k]].nStyle = qkvStyleIconCaption;
                return TRUE;
            }
            nGroupEnd = i;
        }
        return FALSE;
    };

    int nRight = place();
    while (nRight > nLength)
    {
        if (reduceRun(qkvStyleIconAboveCaption, qkvStyleIconCaption, FALSE) || reduceGroup() ||
            reduceRun(qkvStyleIconCaption, qkvStyleIconOnly, TRUE))
        {
            nRight = place();
            continue;
        }
        if (lp.bHide)
        {
            BOOL bFirst = TRUE;
            for (int i = 0; i < lp.nCount; i++)
            {
                LAYOUT_ITEM& item = lp.pItems[i];
                if (!item.bVisible || item.bWrapped)
                    continue;
                if (!bFirst && item.rcItem.right > nLength)
                {
                    item.nStyle = qkvStyleIconOnly;
                    item.bWrapped = TRUE;
                }
                bFirst = FALSE;
            }
            nRight = place();
        }
        break;
    }
    return CSize(nRight, nColumnHeight);
}

// Right-aligned controls go to the far end of their row; stretched ones share the row's free length.
void CQKVControls::AlignRows(LAYOUT_PARAMS& lp, const CRect& rcBorder, CSize szBar) const
{
    int nFarEnd = lp.bVertical ? szBar.cy - rcBorder.bottom : szBar.cx - rcBorder.right;
    int nNearBorder = lp.bVertical ? rcBorder.top : rcBorder.left;

    int i = 0;
    while (i < lp.nCount)
    {
        // One row: from a row start to the item before the next one.
        int nFirst = -1, nLast = -1;
        int j = i;
        for (; j < lp.nCount; j++)
        {
            LAYOUT_ITEM& item = lp.pItems[j];
            if (!item.bVisible || item.bWrapped)
                continue;
            if (nFirst >= 0 && item.bRowStart)
                break;
            if (nFirst < 0)
                nFirst = j;
            nLast = j;
        }
        if (nFirst < 0)
            break;

        int nLimit = nFarEnd;
        for (int k = nLast; k >= nFirst; k--)
        {
            LAYOUT_ITEM& item = lp.pItems[k];
            if (!item.bVisible || item.bWrapped)
                continue;
            if (!(item.pControl->GetFlags() & qkvControlFlagRightAlign) || item.bRowStart)
                break;
            int nExtent = lp.Along(item);
            int nStart = QKVMax(nNearBorder, nLimit - nExtent);
            if (nStart > item.rcItem.left)
                item.rcItem.OffsetRect(nStart - item.rcItem.left, 0);
            nLimit = item.rcItem.left;
        }

        int nStretched = 0;
        for (int k = nFirst; k <= nLast; k++)
        {
            LAYOUT_ITEM& item = lp.pItems[k];
            if (item.bVisible && !item.bWrapped && (item.pControl->GetFlags() & qkvControlFlagStretched))
                nStretched++;
        }
        if (nStretched > 0)
        {
            int nFree = nFarEnd - lp.pItems[nLast].rcItem.right;
            int nGiven = 0;
            for (int k = nFirst; k <= nLast && nFree > 0; k++)
            {
                LAYOUT_ITEM& item = lp.pItems[k];
                if (!item.bVisible || item.bWrapped)
                    continue;
                item.rcItem.OffsetRect(nGiven, 0);
                if (item.pControl->GetFlags() & qkvControlFlagStretched)
                {
                    int nShare = (nFree - nGiven) / nStretched--;
                    item.rcItem.right += nShare;
                    nGiven += nShare;
                }
            }
        }
        i = j;
    }
}

// What the steps of CalcDynamicSize share: the bar and its paint manager, the size and mode asked for,
// the items in along/across terms, the borders along and across, and whether the layout wrapped.
struct CQKVControls::CDynamicLayout
{
    CDynamicLayout(CDC* pDC, CQKVCommandBar* pBar, int nLength, DWORD dwMode, const CRect& rcBorder,
                   int nMinThickness)
        : pBar(pBar), pPaintManager(pBar ? pBar->GetPaintManager() : CQKVPaintManager::GetGlobal()),
          nLength(nLength), dwMode(dwMode), rcBorder(rcBorder), nMinThickness(nMinThickness), m_pDC(pDC)
    {
    }

    // Without a DC from the caller, one of the bar (with its font) is made only once a control needs
    // measuring: sizes kept from an earlier layout need none.
    CDC* MeasureDC()
    {
        if (m_pDC)
            return m_pDC;
        if (!m_dcMeasure)
        {
            m_dcMeasure.emplace(pBar && pBar->GetSafeHwnd() ? pBar : NULL);
            m_fontMeasure.emplace(&*m_dcMeasure, pPaintManager->GetCommandBarFont(pBar));
        }
        return &*m_dcMeasure;
    }
    BOOL HasCallerDC() const { return m_pDC != NULL; }

    CQKVCommandBar* pBar;
    CQKVPaintManager* pPaintManager;
    int nLength;
    DWORD dwMode;
    const CRect& rcBorder;
    int nMinThickness;
    LAYOUT_PARAMS lp;
    CArray<LAYOUT_ITEM, LAYOUT_ITEM&> arrItems;
    int nBorderAlong = 0;
    int nBorderAcross = 0;
    BOOL bSmart = FALSE;
    BOOL bReportWrap = FALSE;

private:
    CDC* m_pDC;
    std::optional<CClientDC> m_dcMeasure;
    std::optional<CQKVFontDC> m_fontMeasure;
};

// Lays the bar's controls out for the size the dock or float mode asks for and answers the bar's size
// (borders included). Docked bars wrap to the given length; popups look for a near-square shape when no
// width is set; a floating bar dragged by its height takes the narrowest width that fits that height, one
// dragged by its width the narrowest width that keeps the same number of rows; smart-layout bars use the
// grouped large-icon layout. Work is done along/across the bar so vertical bars share the code and are
// turned at the end. Only with QKV_LM_COMMIT are rectangles, rows and wrap flags written to the controls,
// so a caller can try sizes first.
CSize CQKVControls::CalcDynamicSize(CDC* pDC, int nLength, DWORD dwMode, const CRect& rcBorder, int nMinThickness)
{
    CDynamicLayout d(pDC, m_pParent, nLength, dwMode, rcBorder, nMinThickness);
    if (MeasureItems(d) == 0)
        return EmptyBarSize(d);
    CSize szLayout = WrapIntoRows(d);   // along, across
    // Back to real coordinates, shifted by the borders.
    CSize szBar = d.lp.bVertical ? CSize(szLayout.cy + d.nBorderAcross, szLayout.cx + d.nBorderAlong)
                                 : CSize(szLayout.cx + d.nBorderAlong, szLayout.cy + d.nBorderAcross);
    if (dwMode & QKV_LM_COMMIT)
    {
        ShiftIntoBar(d, szBar);
        CommitItems(d, szLayout, szBar);
    }
    return szBar;
}

// Readies the controls for the mode and measures the visible ones into the layout's items; answers how
// many are visible.
int CQKVControls::MeasureItems(CDynamicLayout& d)
{
    CSize szSeparator = d.pPaintManager->DrawCommandBarSeparator(NULL, d.pBar, NULL, FALSE);
    for (int i = GetCount() - 1; i >= 0; i--)
        m_arrControls[i]->OnCalcDynamicSize(d.dwMode);

    LAYOUT_PARAMS& lp = d.lp;
    lp.nCount = GetCount();
    lp.nSeparatorWidth = szSeparator.cx;
    lp.nSeparatorHeight = szSeparator.cy;
    lp.nItemSpacing = m_nItemSpacing;
    lp.nRowSpacing = m_nRowSpacing;
    lp.bVertical = (d.dwMode & QKV_LM_VERTDOCK) != 0;
    lp.bHide = (d.dwMode & QKV_LM_HIDEWRAP) != 0;
    lp.bGroupBreak = FALSE;

    d.arrItems.SetSize(lp.nCount);
    lp.pItems = d.arrItems.GetData();
    int nVisible = 0;
    for (int i = 0; i < lp.nCount; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        CQKVControl* pControl = m_arrControls[i];
        item.pControl = pControl;
        item.bVisible = pControl->GetParent() == d.pBar && pControl->IsVisible(qkvHideWrap);
        item.bBeginGroup = pControl->GetBeginGroup();
        item.bRowStart = FALSE;
        item.bWrapped = FALSE;
        item.nStyle = pControl->GetStyle();
        item.rcItem.SetRectEmpty();
        item.rcRow.SetRectEmpty();
        item.szItem = CSize(0, 0);
        if (item.bVisible && (d.HasCallerDC() || !pControl->GetKeptSize(item.szItem)))
            item.szItem = pControl->GetSize(d.MeasureDC());
        nVisible += item.bVisible ? 1 : 0;
    }

    const CRect& rcBorder = d.rcBorder;
    d.nBorderAlong = lp.bVertical ? rcBorder.top + rcBorder.bottom : rcBorder.left + rcBorder.right;
    d.nBorderAcross = lp.bVertical ? rcBorder.left + rcBorder.right : rcBorder.top + rcBorder.bottom;
    return nVisible;
}

// A bar with nothing visible keeps a small fixed size; committed, its controls lose the wrap hiding.
CSize CQKVControls::EmptyBarSize(CDynamicLayout& d)
{
    const CRect& rcBorder = d.rcBorder;
    CSize sz(rcBorder.left + rcBorder.right + 23, rcBorder.top + rcBorder.bottom + 22);
    if (d.lp.bVertical)
        sz.cx = QKVMax(sz.cx, d.nMinThickness);
    else
        sz.cy = QKVMax(sz.cy, d.nMinThickness);
    if (d.dwMode & QKV_LM_COMMIT)
    {
        for (int i = 0; i < d.lp.nCount; i++)
            d.lp.pItems[i].pControl->SetHideFlag(qkvHideWrap, FALSE);
    }
    return sz;
}

// Wraps the items into rows by the mode's rule and answers the layout's size along and across, no less
// across than the least thickness and, when stretched or wrapped while docked, as long as the length.
CSize CQKVControls::WrapIntoRows(CDynamicLayout& d) const
{
    LAYOUT_PARAMS& lp = d.lp;
    DWORD dwMode = d.dwMode;
    d.bSmart = d.pBar && (d.pBar->GetFlags() & qkvFlagSmartLayout);
    CSize szLayout;
    if (d.bSmart)
    {
        szLayout = SmartLayout(lp, d.MeasureDC(), d.nLength - d.nBorderAlong);
        lp.bVertical = FALSE;
    }
    else if (dwMode & QKV_LM_POPUP)
        szLayout = WrapNearSquare(lp, d.pBar ? d.pBar->GetWidth() : 0, d.bReportWrap);
    else if (dwMode & (QKV_LM_HORZDOCK | QKV_LM_VERTDOCK))
        szLayout = WrapAndArrange(lp, d.nLength - d.nBorderAlong, d.bReportWrap);
    else if (dwMode & QKV_LM_LENGTHY)
        szLayout = WrapToHeight(lp, d.nLength - (d.rcBorder.top + d.rcBorder.bottom), d.bReportWrap);
    else
    {
        int nAvail = (dwMode & QKV_LM_MRUWIDTH) && d.pBar ? d.pBar->GetWidth() : d.nLength;
        szLayout = WrapToWidth(lp, nAvail - d.nBorderAlong, d.bReportWrap);
    }

    if (d.nMinThickness > 0)
        szLayout.cy = QKVMax(szLayout.cy, (LONG)(d.nMinThickness - d.nBorderAcross));
    if ((dwMode & QKV_LM_STRETCH) || d.bReportWrap)
    {
        if (dwMode & (QKV_LM_HORZDOCK | QKV_LM_VERTDOCK | QKV_LM_STRETCH))
            szLayout.cx = QKVMax(szLayout.cx, (LONG)(d.nLength - d.nBorderAlong));
    }
    return szLayout;
}

// A popup bar: every group starts a row, at its fixed width; without one, a shape much taller than wide
// is halved between the narrowest and the widest layout towards a near square.
CSize CQKVControls::WrapNearSquare(LAYOUT_PARAMS& lp, int nWidth, BOOL& bReportWrap) const
{
    lp.bGroupBreak = TRUE;
    CSize szLayout = WrapAndArrange(lp, nWidth, bReportWrap);
    if (szLayout.cy > 3 * szLayout.cx && nWidth <= 0)
    {
        int nLow = 0, nHigh = 0x7FFF;
        CSize szWide = WrapAndArrange(lp, nHigh, bReportWrap);
        nHigh = szWide.cx;
        for (int nIteration = 0; nIteration < 16 && nHigh - nLow > 1; nIteration++)
        {
            int nMiddle = (nLow + nHigh) / 2;
            CSize sz = WrapAndArrange(lp, nMiddle, bReportWrap);
            if (sz.cx > sz.cy)
                nHigh = nMiddle;
            else
                nLow = nMiddle;
        }
        szLayout = WrapAndArrange(lp, nHigh, bReportWrap);
    }
    else
    {
        szLayout = WrapAndArrange(lp, szLayout.cx, bReportWrap);
    }
    lp.bGroupBreak = FALSE;
    return szLayout;
}

// A floating bar dragged by its height: the narrowest width whose height stays within nAvail.
CSize CQKVControls::WrapToHeight(LAYOUT_PARAMS& lp, int nAvail, BOOL& bReportWrap) const
{
    BOOL bDummy = FALSE;
    CSize szNarrow = WrapAndArrange(lp, 0, bDummy);
    CSize szWide = WrapAndArrange(lp, 0x7FFF, bDummy);
    int nLow = szNarrow.cx, nHigh = szWide.cx;
    if (szNarrow.cy <= nAvail)
        nHigh = nLow;
    while (nHigh - nLow > 1)
    {
        int nMiddle = (nLow + nHigh) / 2;
        if (WrapAndArrange(lp, nMiddle, bDummy).cy <= nAvail)
            nHigh = nMiddle;
        else
            nLow = nMiddle;
    }
    return WrapAndArrange(lp, nHigh, bReportWrap);
}

// A floating bar dragged by its width: the smallest width that keeps the number of rows nAvail gives.
CSize CQKVControls::WrapToWidth(LAYOUT_PARAMS& lp, int nAvail, BOOL& bReportWrap) const
{
    BOOL bDummy = FALSE;
    int nRows = WrapToolBar(lp, nAvail, bDummy);
    int nRowsNarrow = WrapToolBar(lp, 0, bDummy);
    int nWidth = nAvail;
    if (nRows != nRowsNarrow)
    {
        int nLow = 0, nHigh = QKVMax(nAvail, 0);
        while (nHigh - nLow > 1)
        {
            int nMiddle = (nLow + nHigh) / 2;
            if (WrapToolBar(lp, nMiddle, bDummy) == nRows)
                nHigh = nMiddle;
            else
                nLow = nMiddle;
        }
        nWidth = nHigh;
    }
    return WrapAndArrange(lp, nWidth, bReportWrap);
}

// Centres the items across their rows (not in the grouped layout), moves everything inside the borders
// and aligns the rows, still in along/across terms.
void CQKVControls::ShiftIntoBar(CDynamicLayout& d, CSize szBar) const
{
    LAYOUT_PARAMS& lp = d.lp;
    const CRect& rcBorder = d.rcBorder;
    for (int i = 0; i < lp.nCount && !d.bSmart; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        if (!item.bVisible || item.bWrapped)
            continue;
        int nOffset = (item.rcRow.Height() - item.rcItem.Height()) / 2;
        item.rcItem.OffsetRect(0, nOffset);
    }
    CRect rcBorderAlong = lp.bVertical ? CRect(rcBorder.top, rcBorder.left, rcBorder.bottom, rcBorder.right)
                                       : rcBorder;
    for (int i = 0; i < lp.nCount; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        item.rcItem.OffsetRect(rcBorderAlong.left, rcBorderAlong.top);
        item.rcRow.OffsetRect(rcBorderAlong.left, rcBorderAlong.top);
    }
    AlignRows(lp, rcBorder, szBar);
}

// Writes the layout to the bar's controls: wrapped ones hide, the rest get their rectangle, row and row
// start, turned back to real coordinates (a vertical bar's columns grow leftwards from the right edge).
void CQKVControls::CommitItems(CDynamicLayout& d, CSize szLayout, CSize szBar)
{
    LAYOUT_PARAMS& lp = d.lp;
    const CRect& rcBorder = d.rcBorder;
    for (int i = 0; i < lp.nCount; i++)
    {
        LAYOUT_ITEM& item = lp.pItems[i];
        CQKVControl* pControl = item.pControl;
        if (pControl->GetParent() != d.pBar)
            continue;
        if (item.bWrapped)
        {
            pControl->SetHideFlag(qkvHideWrap, TRUE);
            continue;
        }
        pControl->SetHideFlag(qkvHideWrap, FALSE);
        if (!item.bVisible)
            continue;
        CRect rcItem = item.rcItem;
        CRect rcRow = item.rcRow;
        if (lp.bVertical)
        {
            // Across was x from the left border; columns mirror so that the first stands at the right.
            int nAcrossSpan = szLayout.cy;
            auto flip = [&](CRect rc) {
                int nLeft = rcBorder.left + nAcrossSpan - (rc.bottom - rcBorder.left);
                return CRect(nLeft, rc.left, nLeft + rc.Height(), rc.right);
            };
            rcItem = flip(item.rcItem);
            rcRow = flip(item.rcRow);
            rcRow.top = rcBorder.top;
            rcRow.bottom = szBar.cy - rcBorder.bottom;
        }
        else if (!d.bSmart)
        {
            rcRow.left = rcBorder.left;
            rcRow.right = szBar.cx - rcBorder.right;
        }
        pControl->SetRect(rcItem);
        pControl->SetRowRect(rcRow);
        pControl->SetWrap(item.bRowStart);
        if (d.bSmart && item.nStyle != pControl->GetRibbonStyle())
            pControl->SetRibbonStyle(item.nStyle);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Popup layout (columns)

// Lays out a popup menu's controls in one column, starting a new column where a control asks for it or
// the next would pass nLength (a popup as tall as the screen wraps rather than scrolls when so set);
// every control of a column gets the column's width, or nWidth when the popup has a fixed one, so the
// highlight spans the whole column. No control is wider than a third of the work area. Answers the
// popup's size with its borders.
CSize CQKVControls::CalcPopupSize(CDC* pDC, int nLength, int nWidth, const CRect& rcBorder)
{
    CQKVCommandBar* pBar = m_pParent;
    CQKVPaintManager* pPaintManager = pBar ? pBar->GetPaintManager() : CQKVPaintManager::GetGlobal();
    CQKVFontDC font(pDC, pPaintManager->GetRegularFont());
    CSize szSeparator = pPaintManager->DrawCommandBarSeparator(NULL, pBar, NULL, FALSE);

    CRect rcWork(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    QKVSystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
    int nMaxControlWidth = (pBar && pBar->IsUnlimitedWidth()) ? INT_MAX : rcWork.right / 3;
    int nMaxHeight = nLength > 0 ? nLength : INT_MAX;
    BOOL bMultiColumn = FALSE;

    int x = rcBorder.left;
    int y = rcBorder.top;
    int nColumnWidth = 0;
    int nColumnStart = -1;
    int nTallest = 0;
    BOOL bFirst = TRUE;

    CArray<int, int> arrColumnStarts;
    auto closeColumn = [&](int nEnd) {
        for (int k = nColumnStart; k >= 0 && k < nEnd; k++)
        {
            CQKVControl* pControl = m_arrControls[k];
            if (pControl->GetParent() != pBar || !pControl->IsVisible())
                continue;
            CRect rc = pControl->GetRect();
            rc.right = rc.left + nColumnWidth;
            pControl->SetRect(rc);
        }
    };

    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* pControl = m_arrControls[i];
        if (pControl->GetParent() != pBar)
            continue;
        pControl->SetHideFlag(qkvHideScroll, FALSE);
        if (!pControl->IsVisible())
            continue;
        CSize sz = pControl->GetSize(pDC);
        sz.cx = QKVMin(sz.cx, (LONG)nMaxControlWidth);
        pControl->SetWrap(FALSE);

        int nGap = (!bFirst && pControl->GetBeginGroup()) ? szSeparator.cy : 0;
        BOOL bNewColumn = !bFirst && ((pControl->GetFlags() & qkvControlFlagNewRow) ||
                                      y + nGap + sz.cy > nMaxHeight - rcBorder.bottom);
        if (bNewColumn)
        {
            closeColumn(i);
            nTallest = QKVMax(nTallest, y);
            x += nColumnWidth + (pControl->GetBeginGroup() ? szSeparator.cx : 0);
            y = rcBorder.top;
            nColumnWidth = 0;
            nColumnStart = i;
            pControl->SetWrap(TRUE);
            bMultiColumn = TRUE;
            nGap = 0;
        }
        if (bFirst)
            nColumnStart = i;
        y += nGap;
        pControl->SetRect(CRect(x, y, x + sz.cx, y + sz.cy));
        y += sz.cy;
        nColumnWidth = QKVMax(nColumnWidth, (int)sz.cx);
        bFirst = FALSE;
    }
    if (nWidth > 0 && nWidth < 30000)
        nColumnWidth = nWidth - rcBorder.left - rcBorder.right;
    closeColumn(GetCount());
    nTallest = QKVMax(nTallest, y);

    int nTotalWidth = bFirst ? 0 : x + nColumnWidth - rcBorder.left;
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* pControl = m_arrControls[i];
        if (pControl->GetParent() != pBar || !pControl->IsVisible())
            continue;
        CRect rc = pControl->GetRect();
        pControl->SetRowRect(CRect(rc.left, rcBorder.top, rc.right, nTallest));
    }
    if (pBar && pBar->IsPopupBar())
        ((CQKVPopupBar*)pBar)->SetMultiColumn(bMultiColumn);

    CSize szResult(rcBorder.left + rcBorder.right + QKVMax(nTotalWidth, 24),
                   bFirst ? rcBorder.top + rcBorder.bottom + 22 : nTallest + rcBorder.bottom);
    return szResult;
}
