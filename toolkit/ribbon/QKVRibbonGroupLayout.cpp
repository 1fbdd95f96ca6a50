// The layout of the groups of one tab: each group's natural width, the step-by-step reduction of the
// rightmost groups at the lowest level that still has something to give, the scroll position when even the
// smallest layout does not fit, and the placing of every control.
#include "ribbon/QKVRibbonGroup.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonTab.h"

namespace
{
BOOL IsGallery(CQKVControl* pControl)
{
    return pControl->GetType() == qkvControlTypeGallery;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Measuring

int CQKVRibbonGroup::GetMinimumWidth(CDC* pDC)
{
    CQKVRibbonPaintManager* pRibbon =
        CQKVRibbonPaintManager::From(m_pHostBar ? m_pHostBar->GetPaintManager() : NULL);
    CQKVFontDC font(pDC, pRibbon ? pRibbon->GetRibbonFont() : NULL);
    int nWidth = pDC->GetTextExtent(CQKVPaintManager::StripMnemonics(m_strCaption)).cx;
    if (m_bShowOptionButton)
        nWidth += GetGroupCaptionHeight();
    return nWidth;
}

BOOL CQKVRibbonGroup::GetMeasureKey(CQKVControl* pControl, MEASURED_SIZE& key) const
{
    // Only the plain buttons and drop-down buttons: other controls measure from state of their own.
    CRuntimeClass* pClass = pControl->GetRuntimeClass();
    if ((pClass != RUNTIME_CLASS(CQKVControlButton) && pClass != RUNTIME_CLASS(CQKVControlPopup)) || !m_pHostBar)
        return FALSE;
    CQKVPaintManager* pPaintManager = pControl->GetPaintManager();
    CFont* pFont = pPaintManager ? pPaintManager->GetControlFont(pControl) : NULL;
    CQKVImageManager* pImages = pControl->GetImageManager();
    key.pControl = pControl;
    key.nStyle = pControl->GetStyle();
    key.nType = pControl->GetType();
    key.strCaption = pControl->GetCaption();
    key.nIconId = pControl->GetIconId();
    key.szButton = m_pHostBar->GetButtonSize();
    key.szIcon = m_pHostBar->GetIconSize();
    key.szLargeIcon = m_pHostBar->GetLargeIconSize(FALSE);
    key.nImages = 0;
    if (pImages && key.nIconId > 0)
        key.nImages = (pImages->HasImage((UINT)key.nIconId, key.szIcon.cx) ? 1 : 0) |
                      (pImages->HasImage((UINT)key.nIconId, key.szLargeIcon.cx) ? 2 : 0);
    key.nWidth = pControl->GetWidth();
    key.nHeight = pControl->GetHeight();
    key.hFont = pFont ? (HFONT)pFont->GetSafeHandle() : NULL;
    key.nTextHeight = pPaintManager ? pPaintManager->GetTextHeight() : 0;
    key.nEditHeight = pPaintManager ? pPaintManager->m_nEditHeight : 0;
    key.bArrow = pControl->GetCommandBar() != NULL;
    key.bTextBelowIcons = m_pHostBar->IsTextBelowIcons();
    return TRUE;
}

void CQKVRibbonGroup::MeasureRecord(CDC* pDC, LAYOUT_RECORD& record)
{
    record.nStyle = record.pControl->GetStyle();
    MEASURED_SIZE key;
    if (!GetMeasureKey(record.pControl, key))
    {
        record.szControl = record.pControl->GetSize(pDC);
        return;
    }
    for (INT_PTR i = 0; i < m_arrMeasured.GetSize(); i++)
    {
        MEASURED_SIZE& m = m_arrMeasured[i];
        if (m.pControl != key.pControl || m.nStyle != key.nStyle)
            continue;
        if (m.nType == key.nType && m.nIconId == key.nIconId && m.nImages == key.nImages &&
            m.nWidth == key.nWidth && m.nHeight == key.nHeight && m.hFont == key.hFont &&
            m.nTextHeight == key.nTextHeight && m.nEditHeight == key.nEditHeight && m.bArrow == key.bArrow &&
            m.bTextBelowIcons == key.bTextBelowIcons &&
            m.szButton == key.szButton && m.szIcon == key.szIcon && m.szLargeIcon == key.szLargeIcon &&
            m.strCaption == key.strCaption)
        {
            record.szControl = m.szControl;
            return;
        }
        m_arrMeasured.RemoveAt(i);
        break;
    }
    record.szControl = key.szControl = record.pControl->GetSize(pDC);
    m_arrMeasured.Add(key);
}

void CQKVRibbonGroup::PruneMeasuredSizes()
{
    for (INT_PTR i = m_arrMeasured.GetSize() - 1; i >= 0; i--)
    {
        BOOL bFound = FALSE;
        for (int j = 0; j < GetCount() && !bFound; j++)
            bFound = m_arrControls[j] == m_arrMeasured[i].pControl;
        if (!bFound)
            m_arrMeasured.RemoveAt(i);
    }
}

// Starts a layout pass: every visible control is measured at its largest (a control with an automatic
// style gets a large icon above its caption when it has a large icon) and recorded, so that the group
// can then try the smaller sizes from these records. The group starts the pass unreduced.
void CQKVRibbonGroup::BeforeCalcSize(CDC* pDC)
{
    delete m_pLayoutInfo;
    m_pLayoutInfo = new LAYOUT_INFO;
    m_pLayoutInfo->nMinWidth = GetMinimumWidth(pDC);
    m_pLayoutInfo->nContentWidth = 0;
    m_pLayoutInfo->bWasReduced = m_bReduced;
    PruneMeasuredSizes();

    CSize szLarge = m_pHostBar ? m_pHostBar->GetLargeIconSize(FALSE) : CSize(32, 32);
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* pControl = m_arrControls[i];
        if (!pControl->IsVisible(qkvHideWrap))
            continue;
        pControl->SetRibbonStyle(qkvStyleAutomatic);
        if (!m_bControlsGrouping && pControl->GetStyle() == qkvStyleAutomatic && !IsGallery(pControl))
        {
            int nIconId = pControl->GetIconId();
            CQKVImageManager* pImages = pControl->GetImageManager();
            BOOL bLarge = nIconId > 0 && pImages && pImages->HasImage((UINT)nIconId, szLarge.cx);
            pControl->SetRibbonStyle(bLarge ? qkvStyleIconAboveCaption : qkvStyleIconCaption);
        }
        LAYOUT_RECORD record;
        record.pControl = pControl;
        record.rcControl = pControl->GetRect();
        record.rcRow = pControl->GetRowRect();
        record.bHidden = FALSE;
        record.bWrap = FALSE;
        record.bBeginGroup = pControl->GetBeginGroup();
        record.bCanWrap = record.bBeginGroup || (pControl->GetFlags() & qkvControlFlagNewRow) != 0;
        record.nTail = 0;
        MeasureRecord(pDC, record);
        m_pLayoutInfo->arrRecords.Add(record);
    }
    m_bReduced = FALSE;
    m_nGroupedRowMode = 2;
}

int CQKVRibbonGroup::GetWidth(CDC* pDC)
{
    if (!m_pLayoutInfo)
        return 0;
    if (m_bReduced)
    {
        m_pLayoutInfo->nContentWidth = m_pControlGroupPopup->GetSize(pDC).cx - 5;
        return m_pLayoutInfo->nContentWidth;
    }
    m_pLayoutInfo->nContentWidth = m_bControlsGrouping ? CalcGroupedWidth(pDC) : CalcColumnWidth(pDC);
    return QKVMax(m_pLayoutInfo->nMinWidth, m_pLayoutInfo->nContentWidth);
}

int CQKVRibbonGroup::CalcColumnWidth(CDC* pDC)
{
    CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    int nHeight = GetGroupsHeight() - GetGroupCaptionHeight() - 9;
    int x = 2, y = 0, nColumnWidth = 0, nRight = 0;
    for (int i = 0; i < arr.GetSize(); i++)
    {
        LAYOUT_RECORD& record = arr[i];
        if (record.pControl->GetStyle() != record.nStyle)
            MeasureRecord(pDC, record);
        if (record.bBeginGroup && i > 0)
            x += 6;
        CSize sz = record.szControl;
        BOOL bNewColumn = i == 0 || record.bCanWrap || record.nStyle == qkvStyleIconAboveCaption ||
                          y + sz.cy > nHeight;
        if (bNewColumn)
        {
            x += nColumnWidth;
            record.rcControl.SetRect(x, 0, x + sz.cx, sz.cy);
            nColumnWidth = sz.cx;
        }
        else
        {
            record.rcControl.SetRect(x, y, x + sz.cx, y + sz.cy);
            nColumnWidth = QKVMax(nColumnWidth, sz.cx);
        }
        y = record.rcControl.bottom;
        nRight = QKVMax(nRight, record.rcControl.right);
    }
    return nRight + 2;
}

// ---------------------------------------------------------------------------------------------------------------
// Rows of equal-height buttons

int CQKVRibbonGroup::CountBreaks(int nLimit, BOOL bAllowMany)
{
    CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    int nBreaks = 0, nRowWidth = 0;
    for (int i = 0; i < arr.GetSize(); i++)
    {
        LAYOUT_RECORD& record = arr[i];
        record.bWrap = FALSE;
        BOOL bForced = (record.pControl->GetFlags() & qkvControlFlagNewRow) != 0;
        if (record.bCanWrap && i > 0 &&
            (bForced || ((bAllowMany || nBreaks == 0) && record.nTail + nRowWidth >= nLimit)))
        {
            record.bWrap = TRUE;
            nBreaks++;
            nRowWidth = record.szControl.cx;
        }
        else
        {
            nRowWidth += record.szControl.cx + (record.bBeginGroup && i > 0 ? 3 : 0);
        }
    }
    return nBreaks;
}

BOOL CQKVRibbonGroup::SplitThreeRows(int nSingleRowWidth)
{
    int nBreaks = CountBreaks(0, TRUE);
    if (nBreaks < 2)
        return FALSE;
    if (nBreaks == 2)
        return TRUE;
    int nLow = 0, nHigh = nSingleRowWidth;
    while (nLow < nHigh)
    {
        int nMiddle = (nLow + nHigh) / 2;
        if (CountBreaks(nMiddle, TRUE) <= 2)
            nHigh = nMiddle;
        else
            nLow = nMiddle + 1;
    }
    CountBreaks(nLow, TRUE);
    return TRUE;
}

// Arranges the group's controls in rows, wrapping where a record says, then spreads the rows evenly over
// the group's height.
void CQKVRibbonGroup::ArrangeRows(int nRows)
{
    CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    CArray<int, int> arrRow;
    int x = 2, y = 0, nRowHeight = 0, nRight = 0, nRow = 0;
    for (int i = 0; i < arr.GetSize(); i++)
    {
        LAYOUT_RECORD& record = arr[i];
        if (record.bWrap && i > 0)
        {
            x = 2;
            y += nRowHeight;
            nRowHeight = 0;
            nRow++;
        }
        else if (record.bBeginGroup && i > 0)
        {
            x += 3;
        }
        record.rcControl.SetRect(x, y, x + record.szControl.cx, y + record.szControl.cy);
        x += record.szControl.cx;
        nRowHeight = QKVMax(nRowHeight, record.szControl.cy);
        nRight = QKVMax(nRight, record.rcControl.right);
        arrRow.Add(nRow);
    }
    m_pLayoutInfo->nContentWidth = QKVMax(nRight + 2, 4);

    CQKVRibbonPaintManager* pRibbon =
        CQKVRibbonPaintManager::From(m_pHostBar ? m_pHostBar->GetPaintManager() : NULL);
    int K = pRibbon ? pRibbon->GetControlHeight() : 22;
    int nHeight = GetGroupsHeight() - GetGroupCaptionHeight() - 9;
    int nFree = nHeight - K * nRows;
    CArray<int, int> arrOffset;
    int nOffset = (nFree + 1) / (nRows + 1);
    arrOffset.Add(nOffset);
    for (int r = 1, nRemaining = nRows; r < nRows; r++, nRemaining--)
    {
        nOffset += (nFree - nOffset) / nRemaining;
        arrOffset.Add(nOffset);
    }
    for (int i = 0; i < arr.GetSize(); i++)
    {
        int r = arrRow[i] < arrOffset.GetSize() ? arrRow[i] : (int)arrOffset.GetSize() - 1;
        arr[i].rcControl.OffsetRect(0, arrOffset[r]);
    }
}

// The width of a group with grouped controls: the controls are arranged in one row unless their own
// breaks ask for more, or the group is tall enough for two rows (three in three-row mode when they
// split well), broken near half their single-row width.
int CQKVRibbonGroup::CalcGroupedWidth(CDC* pDC)
{
    CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    int nCount = (int)arr.GetSize();
    int nSum = 0, nSingle = 0;
    for (int i = nCount - 1; i >= 0; i--)
    {
        if (arr[i].pControl->GetStyle() != arr[i].nStyle)
            MeasureRecord(pDC, arr[i]);
        nSum += arr[i].szControl.cx;
        arr[i].nTail = nSum;
        if (arr[i].bCanWrap)
            nSum = 0;
    }
    for (int i = 0; i < nCount; i++)
        nSingle += arr[i].szControl.cx + (arr[i].bBeginGroup && i > 0 ? 3 : 0);

    int nRows = CountBreaks(32000, TRUE) + 1;
    if (nRows == 1)
    {
        CQKVRibbonPaintManager* pRibbon =
            CQKVRibbonPaintManager::From(m_pHostBar ? m_pHostBar->GetPaintManager() : NULL);
        int K = pRibbon ? pRibbon->GetControlHeight() : 22;
        int nHeight = GetGroupsHeight() - GetGroupCaptionHeight() - 9;
        if (nHeight < 2 * K)
            nRows = 1;
        else if (nHeight >= 3 * K && m_nGroupedRowMode == 3 && SplitThreeRows(nSingle))
            nRows = 3;
        else
            nRows = CountBreaks(nSingle / 2, FALSE) + 1;
    }
    ArrangeRows(nRows);
    return m_pLayoutInfo->nContentWidth;
}

// ---------------------------------------------------------------------------------------------------------------
// Reducing and expanding

BOOL CQKVRibbonGroup::IsColumnRun(int nLast, int nCount) const
{
    const CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    int nFirst = nLast - nCount + 1;
    if (nFirst < 0)
        return FALSE;
    // Only the leftmost record of the run may start a new column by itself.
    for (int i = nFirst + 1; i <= nLast; i++)
    {
        if (arr[i].bCanWrap)
            return FALSE;
    }
    return TRUE;
}

// Takes one reduction step of a group when the ribbon is too narrow, from the last controls backwards:
// levels 0 and 1 turn a column of large buttons (all, then any large) into small ones with captions,
// level 2 drops the captions of a small column or collapses a gallery to its button, and level 3 hides
// the group behind its one popup button. Returns FALSE when this level cannot make the group smaller.
BOOL CQKVRibbonGroup::ReduceSize(int nLevel, int nWidthAvail)
{
    if (!m_pLayoutInfo)
        return FALSE;
    CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    int nCount = (int)arr.GetSize();
    int nButtonHeight = m_pHostBar ? m_pHostBar->GetButtonSize().cy : 22;
    // A bar button size of (cx, 0) counts as set: never divide by less than one pixel.
    int N = (GetGroupsHeight() - 2 - GetGroupCaptionHeight()) / QKVMax(nButtonHeight, 1);

    if (m_pLayoutInfo->nContentWidth < m_pLayoutInfo->nMinWidth)
    {
        if (nLevel != 2 || m_pLayoutInfo->nContentWidth <= 16)
            return FALSE;
        m_pLayoutInfo->nMinWidth =
            QKVMax(m_pLayoutInfo->nMinWidth - nWidthAvail, m_pLayoutInfo->nContentWidth);
        return TRUE;
    }

    auto setRun = [&arr](int nLast, int nRun, int nStyle) {
        for (int i = nLast - nRun + 1; i <= nLast; i++)
            arr[i].pControl->SetRibbonStyle(nStyle);
    };

    switch (nLevel)
    {
    case 0:
    case 1:
        if (m_bControlsGrouping)
        {
            if (nLevel == 1 && m_nGroupedRowMode == 2 && m_nAllowReduceLevels > 1)
            {
                m_nGroupedRowMode = 3;
                return TRUE;
            }
            return FALSE;
        }
        if (m_nAllowReduceLevels <= nLevel || N <= 1)
            return FALSE;
        // The search for large buttons to stack ends at the group's third control.
        for (int nLast = nCount - 1; nLast >= QKVMax(N - 1, 2); nLast--)
        {
            if (!IsColumnRun(nLast, N))
                continue;
            BOOL bAllLarge = TRUE, bAnyLarge = FALSE, bGallery = FALSE;
            for (int i = nLast - N + 1; i <= nLast; i++)
            {
                BOOL bLarge = arr[i].pControl->GetRibbonStyle() == qkvStyleIconAboveCaption;
                bAllLarge = bAllLarge && bLarge;
                bAnyLarge = bAnyLarge || bLarge;
                bGallery = bGallery || IsGallery(arr[i].pControl);
            }
            if (bGallery || !(nLevel == 0 ? bAllLarge : bAnyLarge))
                continue;
            setRun(nLast, N, qkvStyleIconCaption);
            return TRUE;
        }
        return FALSE;

    case 2:
        if (m_bControlsGrouping || m_nAllowReduceLevels <= 2)
            return FALSE;
        if (N > 1 && nCount > N)
        {
            for (int nLast = nCount - 1; nLast >= N - 1; nLast--)
            {
                if (!IsColumnRun(nLast, N))
                    continue;
                BOOL bOk = TRUE;
                for (int i = nLast - N + 1; i <= nLast && bOk; i++)
                {
                    bOk = arr[i].pControl->GetRibbonStyle() == qkvStyleIconCaption && !IsGallery(arr[i].pControl) &&
                          arr[i].rcControl.left == arr[nLast].rcControl.left;
                }
                if (!bOk)
                    continue;
                setRun(nLast, N, qkvStyleIconOnly);
                return TRUE;
            }
        }
        for (int i = nCount - 1; i >= 0; i--)
        {
            if (IsGallery(arr[i].pControl) && arr[i].pControl->GetRibbonStyle() != qkvStyleIconAboveCaption)
            {
                arr[i].pControl->SetRibbonStyle(qkvStyleIconAboveCaption);
                return TRUE;
            }
        }
        return FALSE;

    case 3:
        if (nCount <= 1 || m_bReduced || m_nAllowReduceLevels <= 3)
            return FALSE;
        m_bReduced = TRUE;
        for (int i = 0; i < nCount; i++)
            arr[i].bHidden = TRUE;
        return TRUE;
    }
    return FALSE;
}

BOOL CQKVRibbonGroup::ExpandSize(int nWidthAvail)
{
    if (!m_pLayoutInfo)
        return FALSE;
    CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    for (INT_PTR i = arr.GetSize() - 1; i >= 0; i--)
    {
        CQKVControlGallery* pGallery = dynamic_cast<CQKVControlGallery*>(arr[i].pControl);
        if (!pGallery || !IsGallery(pGallery) || pGallery->IsShowAsButton() || pGallery->GetItemCount() == 0 ||
            !pGallery->IsResizable())
            continue;
        // Only the rightmost resizable gallery grows, in whole items. The room is this layout's: the record
        // grows, not the gallery's own width, so a narrower ribbon later starts from the width set again.
        CQKVControlGalleryItems* pItems = pGallery->GetItems();
        int w = pItems ? pItems->GetItemSize().cx : 0;
        if (w <= 0 || w > nWidthAvail)
            return FALSE;
        CRect rcBorders = pGallery->GetBorders();
        int nFullWidth = w * pGallery->GetItemCount() + rcBorders.left + rcBorders.right;
        int nWidth = arr[i].szControl.cx;
        if (nWidth + w > nFullWidth)
            return FALSE;
        arr[i].szControl.cx = QKVMin(nFullWidth, nWidth + w * (nWidthAvail / w));
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Placing

// Moves the group's laid-out controls to its place on the bar, centred when asked and the group is wider
// than its contents; with centring and no grouping, each column's controls are spread evenly over the
// height.
void CQKVRibbonGroup::Reposition(int nWidth, int x, int y)
{
    if (!m_pLayoutInfo)
        return;
    CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    int nCaption = GetGroupCaptionHeight();
    int nGroups = GetGroupsHeight();
    int h = 2;
    if (m_bControlsCentering && m_pLayoutInfo->nContentWidth < m_pLayoutInfo->nMinWidth &&
        nWidth == m_pLayoutInfo->nMinWidth)
        h = (m_pLayoutInfo->nMinWidth - m_pLayoutInfo->nContentWidth) / 2 + 2;

    for (int i = 0; i < arr.GetSize(); i++)
    {
        if (arr[i].bHidden)
            continue;
        arr[i].rcControl.OffsetRect(x + h, y + 2);
        arr[i].rcRow.SetRect(x, y, x + nWidth, y + nGroups - 7 - nCaption);
    }

    if (m_bControlsCentering && !m_bControlsGrouping)
    {
        int nHeight = nGroups - 7 - nCaption - 3;
        for (int nStart = 0; nStart < arr.GetSize();)
        {
            int nEnd = nStart, nSum = 0, nVisible = 0;
            while (nEnd < arr.GetSize() && arr[nEnd].rcControl.left == arr[nStart].rcControl.left)
            {
                if (!arr[nEnd].bHidden)
                {
                    nSum += arr[nEnd].rcControl.Height();
                    nVisible++;
                }
                nEnd++;
            }
            if (nSum < nHeight && nVisible > 0)
            {
                int nGap = (nHeight - nSum) / (nEnd - nStart + 1);
                for (int k = nStart; k < nEnd; k++)
                    arr[k].rcControl.OffsetRect(0, (k - nStart + 1) * nGap);
            }
            nStart = nEnd;
        }
    }
    SetRect(CRect(x, y, x + nWidth + 5, y + nGroups - 7));
}

void CQKVRibbonGroup::AfterCalcSize()
{
    if (!m_pLayoutInfo)
        return;
    CArray<LAYOUT_RECORD, LAYOUT_RECORD&>& arr = m_pLayoutInfo->arrRecords;
    if (arr.GetSize() > 0)
        arr[0].bWrap = TRUE;
    for (int i = 0; i < arr.GetSize(); i++)
    {
        LAYOUT_RECORD& record = arr[i];
        record.pControl->SetHideFlag(qkvHideWrap, record.bHidden);
        record.pControl->SetRowRect(record.rcRow);
        if (!record.bHidden)
            record.pControl->SetRect(record.rcControl);
        record.pControl->SetWrap(record.bWrap);
    }
    if (m_pLayoutInfo->bWasReduced && !m_bReduced && m_pRibbonBar)
        m_pRibbonBar->SetCommandUIUpdatePending();
    delete m_pLayoutInfo;
    m_pLayoutInfo = NULL;
}

// ---------------------------------------------------------------------------------------------------------------
// The row of groups

int CQKVRibbonGroups::GetTotalWidth(const CArray<int, int>& arrWidths) const
{
    int nTotal = 0;
    for (int i = 0; i < arrWidths.GetSize(); i++)
    {
        nTotal += arrWidths[i];
        if (arrWidths[i] != 0 && i < arrWidths.GetSize() - 1)
            nTotal += QKV_RIBBON_GROUP_GAP;
    }
    return nTotal;
}

// Fits the groups' widths to the room: while too wide, one group at a time is reduced, always at the
// gentlest level any group still allows and starting from the last group, so the first groups keep their
// full size longest. With room to spare, the last group that can grow back is given one step.
void CQKVRibbonGroups::ReduceGroups(CDC* pDC, CArray<int, int>& arrWidths, int nAvailable)
{
    int nTotal = GetTotalWidth(arrWidths);
    if (nTotal > nAvailable)
    {
        BOOL bReduced = TRUE;
        while (bReduced && nTotal > nAvailable)
        {
            bReduced = FALSE;
            for (int nLevel = 0; nLevel < 4 && !bReduced; nLevel++)
            {
                for (int i = GetCount() - 1; i >= 0; i--)
                {
                    CQKVRibbonGroup* pGroup = m_arrGroups[i];
                    if (!pGroup->IsVisible())
                        continue;
                    if (pGroup->ReduceSize(nLevel, nTotal - nAvailable))
                    {
                        arrWidths[i] = pGroup->GetWidth(pDC);
                        nTotal = GetTotalWidth(arrWidths);
                        bReduced = TRUE;
                        break;
                    }
                }
            }
        }
    }
    else if (nTotal < nAvailable)
    {
        for (int i = GetCount() - 1; i >= 0; i--)
        {
            CQKVRibbonGroup* pGroup = m_arrGroups[i];
            if (pGroup->IsVisible() && pGroup->ExpandSize(nAvailable - nTotal))
            {
                arrWidths[i] = pGroup->GetWidth(pDC);
                break;
            }
        }
    }
}

// Lays out the groups of a tab for the width: measures each visible group at full size, lets
// ReduceGroups shrink them towards the room there is, then places them side by side; when they still do
// not fit, the scroll buttons show and the groups follow the scroll position.
void CQKVRibbonGroups::CalcLayout(CDC* pDC, int nWidth, DWORD dwMode, CRect rcMargins)
{
    (void)dwMode;
    CQKVRibbonScrollableBar* pScrollable = dynamic_cast<CQKVRibbonScrollableBar*>(GetHostBar());
    if (GetCount() == 0)
    {
        if (pScrollable)
            pScrollable->ShowScrollButtons(FALSE, FALSE);
        return;
    }

    CArray<int, int> arrWidths;
    arrWidths.SetSize(GetCount());
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrGroups[i]->IsVisible())
            m_arrGroups[i]->BeforeCalcSize(pDC);
    }
    for (int i = 0; i < GetCount(); i++)
        arrWidths[i] = m_arrGroups[i]->IsVisible() ? m_arrGroups[i]->GetWidth(pDC) : 0;

    int nAvailable = nWidth - (rcMargins.right + rcMargins.left);
    ReduceGroups(pDC, arrWidths, nAvailable);

    int nTotal = 0;
    BOOL bAny = FALSE;
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrGroups[i]->IsVisible())
        {
            nTotal += arrWidths[i] + QKV_RIBBON_GROUP_GAP;
            bAny = TRUE;
        }
    }
    if (bAny)
        nTotal -= QKV_RIBBON_GROUP_GAP;

    int nScroll = 0;
    if (nTotal > nAvailable)
    {
        nScroll = pScrollable ? pScrollable->GetGroupsScrollPos() : 0;
        nScroll = QKVMax(0, QKVMin(nScroll, nTotal - nAvailable));
    }
    m_nScrollPos = nScroll;
    if (pScrollable)
        pScrollable->ShowScrollButtons(nScroll > 0, nTotal - nScroll - nAvailable > 0);

    int x = rcMargins.left - nScroll;
    for (int i = 0; i < GetCount(); i++)
    {
        if (!m_arrGroups[i]->IsVisible())
            continue;
        m_arrGroups[i]->Reposition(arrWidths[i], x, rcMargins.top);
        x += arrWidths[i] + QKV_RIBBON_GROUP_GAP;
    }
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrGroups[i]->IsVisible())
            m_arrGroups[i]->AfterCalcSize();
    }
}
