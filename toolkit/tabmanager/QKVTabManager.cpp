/*
 * Keeps a strip of tabs with its selection, highlight, scroll offset and header buttons, and turns
 * mouse and keyboard input into clicks on them. Lengths, layout and drawing rules are asked from
 * the paint manager, and a change that affects layout ends in Reposition. Input is first resolved
 * to a button or tab by the hit tests; a tab click then passes OnBeforeItemClick, which may refuse
 * it, before OnItemClick selects the tab. Adding or deleting tabs goes through OnItemsChanged,
 * which keeps each tab's stored index equal to its place in the array.
 */
#include "tabmanager/QKVTabManager.h"

#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVToolTipContext.h"
#include "markup/QKVMarkup.h"

#include <algorithm>

/////////////////////////////////////////////////////////////////////////////
// CRowTable

CQKVTabManager::CRowTable::CRowTable(CQKVTabManager* pManager) : m_pRows(NULL), m_nRowCount(0), m_pManager(pManager)
{
    // Asks the manager for its item count, so the manager's item array must already be
    // constructed. With no items the row runs from 0 to -1, which means empty.
    SetRowCount(1);
}

CQKVTabManager::CRowTable::~CRowTable()
{
    delete[] m_pRows;
}

// Reallocates just when the count changes, which loses the old rows and invalidates pointers
// returned earlier; the table owns the array. Row 0 is reset on every call to span all items, for
// example 0 to 4 for five tabs, so a caller that splits tabs into rows must set the ranges
// afterwards. A count of zero or less returns NULL.
CQKVTabManager::CRowTable::ROW* CQKVTabManager::CRowTable::SetRowCount(int nRowCount)
{
    if (nRowCount < 0)
        nRowCount = 0;
    if (nRowCount != m_nRowCount)
    {
        delete[] m_pRows;
        m_pRows = nRowCount > 0 ? new ROW[nRowCount]() : NULL;
        m_nRowCount = nRowCount;
    }
    if (nRowCount >= 1)
    {
        m_pRows[0].nFirstItem = 0;
        m_pRows[0].nLastItem = m_pManager->GetItemCount() - 1;
    }
    return m_pRows;
}

/////////////////////////////////////////////////////////////////////////////
// CQKVTabManager

CQKVTabManager::CQKVTabManager()
    : m_pSelected(NULL), m_pHighlighted(NULL), m_pPressed(NULL), m_pHighlightedNavigateButton(NULL),
      m_nHeaderOffset(0), m_bAllowReorder(TRUE), m_bActive(TRUE), m_nTabCloseMode(0), m_rcHeaderRect(0, 0, 0, 0),
      m_rcControl(0, 0, 0, 0), m_rcClient(0, 0, 0, 0), m_pRowIndexer(NULL), m_nHeaderScrollStep(20),
      m_pMarkupContext(NULL)
{
    // Created in the body, not in the initialiser list, because the table's constructor calls back
    // into this object for the item count.
    m_pRowIndexer = new CRowTable(this);
    m_arrNavigateButtons.Add(new CNavigateButtonArrowLeft(this));
    m_arrNavigateButtons.Add(new CNavigateButtonArrowRight(this));
    m_arrNavigateButtons.Add(new CNavigateButtonClose(this));
}

CQKVTabManager::~CQKVTabManager()
{
    // No layout from here: the owner's part of the object is already gone.
    ReleaseItems();

    // These are the header's own buttons, created in the constructor; buttons that sit on a tab
    // are held by the tab.
    for (int i = 0; i < GetNavigateButtonCount(); i++)
        delete m_arrNavigateButtons[i];
    m_arrNavigateButtons.RemoveAll();

    delete m_pRowIndexer;
    QKVMarkupReleaseContext(&m_pMarkupContext);
}

CString CQKVTabManager::GetItemCaption(const CQKVTabManagerItem* pItem) const
{
    return pItem->m_strCaption;
}

HICON CQKVTabManager::GetItemIcon(const CQKVTabManagerItem* pItem) const
{
    return pItem->m_hIcon;
}

COLORREF CQKVTabManager::GetItemColor(const CQKVTabManagerItem* pItem) const
{
    return GetAutomaticColor(pItem->m_clrItem);
}

CString CQKVTabManager::GetItemTooltip(const CQKVTabManagerItem* pItem) const
{
    return pItem->m_strToolTip;
}

// Codes from QKV_TAB_COLOR_AUTOMATIC to that value plus 7 index the table, so plus 2 gives
// RGB(189, 205, 159). Any other value is taken as a real colour and returned unchanged.
COLORREF AFX_CDECL CQKVTabManager::GetAutomaticColor(COLORREF clr)
{
    static const COLORREF s_arrColors[8] = {RGB(138, 168, 228), RGB(255, 219, 117), RGB(189, 205, 159),
                                            RGB(240, 158, 159), RGB(186, 166, 225), RGB(154, 191, 180),
                                            RGB(247, 182, 131), RGB(216, 171, 192)};
    if (clr >= QKV_TAB_COLOR_AUTOMATIC && clr < QKV_TAB_COLOR_AUTOMATIC + 8)
        return s_arrColors[clr - QKV_TAB_COLOR_AUTOMATIC];
    return clr;
}

// Renumbers before the layout, since GetCurSel and the tooltips report the stored index instead of
// searching for the tab.
void CQKVTabManager::OnItemsChanged()
{
    for (int i = 0; i < GetItemCount(); i++)
        m_arrItems[i]->m_nIndex = i;
    Reposition();
}

// Sets the selection without asking OnBeforeItemClick, which guards clicks alone. NULL clears the
// selection. The layout runs before EnsureVisible, so that scrolling works from the tab positions
// of the new selection.
void CQKVTabManager::SetSelectedItem(CQKVTabManagerItem* pItem)
{
    if (m_pSelected == pItem)
        return;
    m_pSelected = pItem;
    Reposition();
    EnsureVisible(pItem);
}

// The keyboard path. PerformKeyDown passes NULL when no tab can take the focus, and
// OnBeforeItemClick is called before the NULL test, so an implementation of it has to accept NULL.
void CQKVTabManager::ClickItem(CQKVTabManagerItem* pItem)
{
    if (OnBeforeItemClick(pItem) && pItem != NULL)
        OnItemClick(pItem);
}

// Any of the three pointers may be NULL. Only cx carries a length; cy is 0.
void CQKVTabManager::GetItemMetrics(CSize* lpszNormal, CSize* lpszMin, CSize* lpszMax) const
{
    CQKVTabPaintManager* pPaintManager = GetPaintManager();
    if (lpszNormal)
        *lpszNormal = CSize(pPaintManager->m_nFixedTabLength, 0);
    if (lpszMin)
        *lpszMin = CSize(pPaintManager->m_nMinTabLength, 0);
    if (lpszMax)
        *lpszMax = CSize(pPaintManager->m_nMaxTabLength, 0);
}

int CQKVTabManager::GetItemsLength() const
{
    // Rotated tabs each take one button height along the strip, so five tabs of height 24 need
    // 120. In other layouts the stored button lengths are added up.
    if (GetLayout() == qkvTabLayoutRotated)
        return GetItemCount() * GetPaintManager()->GetAppearanceSet()->GetButtonHeight(this);

    int nLength = 0;
    for (int i = 0; i < GetItemCount(); i++)
        nLength += m_arrItems[i]->m_nButtonLength;
    return nLength;
}

BOOL CQKVTabManager::IsAllowReorder() const
{
    return m_bAllowReorder;
}

void CQKVTabManager::SetAllowReorder(BOOL bAllowReorder)
{
    m_bAllowReorder = bAllowReorder;
}

BOOL CQKVTabManager::IsDrawStaticFrame() const
{
    return GetPaintManager()->m_bStaticFrame;
}

int CQKVTabManager::GetPosition() const
{
    return GetPaintManager()->GetPosition();
}

// The offset is zero or negative, so forward means smaller: 0, then -20, then -40 with the initial
// step of 20. Going back from -10 gives 10, which SetHeaderOffset cuts to 0.
void CQKVTabManager::ScrollHeader(BOOL bForward)
{
    SetHeaderOffset(bForward ? m_nHeaderOffset - m_nHeaderScrollStep : m_nHeaderOffset + m_nHeaderScrollStep);
}

BOOL CQKVTabManager::DrawParentBackground(CDC* /*pDC*/, CRect /*rc*/)
{
    return FALSE;
}

CQKVMarkupContext* CQKVTabManager::GetMarkupContext() const
{
    return m_pMarkupContext;
}

// The close button acts on the selected tab, so it needs a selection that can be closed. Other
// buttons are not restricted here.
BOOL CQKVTabManager::IsNavigateButtonAllowed(CQKVTabManagerNavigateButton* pButton) const
{
    if (pButton->GetID() == qkvTabNavigateButtonClose)
        return m_pSelected != NULL && m_pSelected->IsClosable();
    return TRUE;
}

void CQKVTabManager::OnItemClick(CQKVTabManagerItem* pItem)
{
    SetSelectedItem(pItem);
}

// Returning FALSE stops a mouse or keyboard click before the selection changes.
BOOL CQKVTabManager::OnBeforeItemClick(CQKVTabManagerItem* /*pItem*/)
{
    return TRUE;
}

void CQKVTabManager::OnItemsSwapped(CQKVTabManagerItem* /*pItem*/, CQKVTabManagerItem* /*pOther*/)
{
}

void CQKVTabManager::OnNavigateButtonClickById(int /*nID*/)
{
}

void CQKVTabManager::OnNavigateButtonClick(CQKVTabManagerNavigateButton* pButton)
{
    OnNavigateButtonClickById(pButton->GetID());
}

BOOL CQKVTabManager::IsMouseLocked() const
{
    return FALSE;
}

BOOL CQKVTabManager::IsFocused() const
{
    return FALSE;
}

/////////////////////////////////////////////////////////////////////////////
// Items

CQKVTabManagerItem* CQKVTabManager::AddItem(int nIndex, CQKVTabManagerItem* pItem)
{
    // The manager takes over the caller's reference and gives it up through InternalRelease when
    // the tab is deleted.
    if (pItem == NULL)
        pItem = new CQKVTabManagerItem();
    pItem->m_pTabManager = this;

    // An index out of range appends: with three tabs, both -1 and 9 become 3.
    if (nIndex < 0 || nIndex > GetItemCount())
        nIndex = GetItemCount();
    m_arrItems.InsertAt(nIndex, pItem);

    CQKVTabPaintManager* pPaintManager = GetPaintManager();
    // Replaces any colour the item had before the call, so set a custom colour after adding it.
    pItem->m_clrItem = pPaintManager ? pPaintManager->NextAutomaticColor() : QKV_TAB_COLOR_AUTOMATIC;

    // Tabs get their close button when they are added, according to the mode in force at that
    // moment.
    if (m_nTabCloseMode != 0)
        pItem->m_arrNavigateButtons.Add(new CNavigateButtonTabClose(pItem, m_nTabCloseMode));

    OnItemsChanged();
    return pItem;
}

BOOL CQKVTabManager::DeleteItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;

    CQKVTabManagerItem* pItem = m_arrItems[nIndex];
    // Cleared before the release below, which may destroy the item and leave these pointers
    // dangling.
    if (pItem == m_pHighlighted)
        m_pHighlighted = NULL;
    if (pItem == m_pPressed)
        m_pPressed = NULL;
    BOOL bSelected = pItem == m_pSelected;

    m_arrItems.RemoveAt(nIndex);
    // OnRemoved runs while the item still knows its manager. The release comes last because the
    // item must not be touched after it; that is why bSelected was worked out earlier.
    pItem->OnRemoved();
    pItem->m_pTabManager = NULL;
    pItem->InternalRelease();

    if (bSelected)
    {
        // With the old pointer gone, SetCurSel picks the tab that moved into the freed place, or
        // the new last one: deleting selected tab 3 of 0 to 3 selects tab 2.
        m_pSelected = NULL;
        SetCurSel(nIndex);
    }
    OnItemsChanged();
    return TRUE;
}

void CQKVTabManager::DeleteAllItems()
{
    ReleaseItems();
    OnItemsChanged();
}

// Does no layout, so that the destructor can use it; DeleteAllItems adds the layout itself.
void CQKVTabManager::ReleaseItems()
{
    for (int i = 0; i < GetItemCount(); i++)
    {
        CQKVTabManagerItem* pItem = m_arrItems[i];
        pItem->OnRemoved();
        pItem->m_pTabManager = NULL;
        pItem->InternalRelease();
    }
    m_arrItems.RemoveAll();
    m_pPressed = m_pSelected = m_pHighlighted = NULL;
}

CQKVTabManagerItem* CQKVTabManager::GetItem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetItemCount() ? m_arrItems[nIndex] : NULL;
}

// Compares addresses without reading through pItem, so it can be asked about a pointer whose tab
// may already be gone.
BOOL CQKVTabManager::HasItem(const CQKVTabManagerItem* pItem) const
{
    for (int i = 0; i < GetItemCount(); i++)
    {
        if (m_arrItems[i] == pItem)
            return TRUE;
    }
    return FALSE;
}

int CQKVTabManager::GetCurSel() const
{
    return m_pSelected ? m_pSelected->m_nIndex : -1;
}

void CQKVTabManager::SetCurSel(int nIndex)
{
    // Without this return the clamp below would give index 0 for an empty array. With five tabs,
    // -3 becomes 0 and 99 becomes 4.
    if (GetItemCount() == 0)
    {
        SetSelectedItem(NULL);
        return;
    }
    nIndex = std::max(0, std::min(GetItemCount() - 1, nIndex));
    SetSelectedItem(m_arrItems[nIndex]);
}

void CQKVTabManager::EnsureVisible(CQKVTabManagerItem* pItem)
{
    if (pItem != NULL)
        GetPaintManager()->EnsureVisible(this, pItem);
}

void CQKVTabManager::SetActive(BOOL bActive)
{
    if (m_bActive == bActive)
        return;
    m_bActive = bActive;
    Reposition();
}

void CQKVTabManager::SetHeaderOffset(int nOffset)
{
    // Clamped before the comparison, so scrolling back at the start costs no layout. There is no
    // lower limit here.
    if (nOffset > 0)
        nOffset = 0;
    if (nOffset == m_nHeaderOffset)
        return;
    m_nHeaderOffset = nOffset;
    Reposition();
}

int CQKVTabManager::GetLayout() const
{
    return GetPaintManager()->GetLayout();
}

BOOL CQKVTabManager::IsHorizontalPosition() const
{
    return CQKVTabPaintManager::IsHorizontal(GetPosition());
}

int CQKVTabManager::GetRectLength(const CRect& rc) const
{
    return IsHorizontalPosition() ? rc.Width() : rc.Height();
}

/////////////////////////////////////////////////////////////////////////////
// Hit testing

CQKVTabManagerItem* CQKVTabManager::HitTest(CPoint point) const
{
    if (!m_rcControl.PtInRect(point))
        return NULL;
    // An empty header rectangle sets no limit. Otherwise a tab scrolled partly out of the header
    // cannot be hit through its hidden part.
    if (!m_rcHeaderRect.IsRectEmpty() && !m_rcHeaderRect.PtInRect(point))
        return NULL;
    for (int i = 0; i < GetItemCount(); i++)
    {
        CQKVTabManagerItem* pItem = m_arrItems[i];
        // The first match in index order wins; a disabled or hidden tab is passed over and the
        // search goes on.
        if (pItem->m_rcItem.PtInRect(point) && pItem->IsEnabled() && pItem->IsVisible())
            return pItem;
    }
    return NULL;
}

// Starts one step beyond nIndex and does not wrap, so -1 with step +1 finds the first usable tab
// and the item count with step -1 the last. nStep must not be 0, or the loop may not end.
CQKVTabManagerItem* CQKVTabManager::FindNextFocusable(int nIndex, int nStep) const
{
    for (int i = nIndex + nStep; i >= 0 && i < GetItemCount(); i += nStep)
    {
        CQKVTabManagerItem* pItem = m_arrItems[i];
        if (pItem->IsVisible() && pItem->IsEnabled())
            return pItem;
    }
    return NULL;
}

CQKVTabManagerNavigateButton* CQKVTabManager::FindNavigateButton(int nID) const
{
    for (int i = 0; i < GetNavigateButtonCount(); i++)
    {
        if (m_arrNavigateButtons[i]->GetID() == nID)
            return m_arrNavigateButtons[i];
    }
    return NULL;
}

CQKVTabManagerNavigateButton* CQKVTabManager::HitTestNavigateButton(CPoint point, BOOL bHeaderOnly,
                                                                   int* pnIndex) const
{
    CQKVTabManagerNavigateButton* pButton = NULL;
    int nIndex = -1;
    for (int i = 0; i < GetNavigateButtonCount() && pButton == NULL; i++)
    {
        if (m_arrNavigateButtons[i]->m_rcButton.PtInRect(point))
        {
            pButton = m_arrNavigateButtons[i];
            nIndex = i;
        }
    }
    if (pButton == NULL && !bHeaderOnly)
    {
        // Going through HitTest means that buttons on disabled or hidden tabs, or outside the
        // header, are not found.
        if (CQKVTabManagerItem* pItem = HitTest(point))
        {
            for (int i = 0; i < pItem->GetNavigateButtonCount() && pButton == NULL; i++)
            {
                if (pItem->m_arrNavigateButtons[i]->m_rcButton.PtInRect(point))
                {
                    pButton = pItem->m_arrNavigateButtons[i];
                    nIndex = i;
                }
            }
        }
    }
    // A disabled header button still hides a tab button beneath it, since the search has already
    // stopped. *pnIndex is left untouched on NULL; it counts within the header's or the tab's own
    // list, so both can report 0.
    if (pButton == NULL || !pButton->IsEnabled())
        return NULL;
    if (pnIndex)
        *pnIndex = nIndex;
    return pButton;
}

/////////////////////////////////////////////////////////////////////////////
// Mouse and keyboard

void CQKVTabManager::RedrawItem(CQKVTabManagerItem* pItem, BOOL bAnimate)
{
    CRect rc = GetPaintManager()->GetAppearanceSet()->GetButtonDrawRect(pItem);
    RedrawControl(rc, bAnimate);
}

// Windows reports a mouse leave once per request, so PerformMouseMove asks again whenever the
// highlight changes.
void AFX_CDECL CQKVTabManager::TrackMouseLeave(CWnd* pWnd)
{
    TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, pWnd->GetSafeHwnd(), 0};
    ::TrackMouseEvent(&tme);
}

void CQKVTabManager::SetHighlightedItem(CQKVTabManagerItem* pItem)
{
    CQKVTabManagerItem* pOld = m_pHighlighted;
    // Changed before either redraw, so that the old tab is no longer the highlighted one when it
    // is painted. Just the old tab asks for animation.
    m_pHighlighted = pItem;
    if (pOld)
        RedrawItem(pOld, TRUE);
    if (pItem)
        RedrawItem(pItem, FALSE);
}

void CQKVTabManager::SetHighlightedButton(CQKVTabManagerNavigateButton* pButton)
{
    CQKVTabManagerNavigateButton* pOld = m_pHighlightedNavigateButton;
    m_pHighlightedNavigateButton = pButton;
    if (pOld)
        RedrawControl(pOld->m_rcButton, TRUE);
    if (pButton)
        RedrawControl(pButton->m_rcButton, FALSE);
}

void CQKVTabManager::PerformMouseMove(CWnd* pWnd, CPoint point)
{
    if (!IsTopParentActive(pWnd->GetSafeHwnd()) || IsMouseLocked())
    {
        if (m_pHighlighted)
            SetHighlightedItem(NULL);
        return;
    }

    if (GetPaintManager()->m_bHighlightHotTab)
    {
        CQKVTabManagerItem* pItem = HitTest(point);
        // Redraws on a change alone; otherwise each mouse move over one tab would repaint it.
        if (pItem != m_pHighlighted)
        {
            SetHighlightedItem(pItem);
            TrackMouseLeave(pWnd);
        }
    }

    CQKVTabManagerNavigateButton* pButton = HitTestNavigateButton(point, FALSE);
    if (pButton != m_pHighlightedNavigateButton)
    {
        SetHighlightedButton(pButton);
        TrackMouseLeave(pWnd);
    }
}

BOOL CQKVTabManager::PerformClick(CWnd* pWnd, CPoint point, BOOL bButtonsOnly)
{
    // Buttons come before tabs, so clicking a tab's close button does not also select the tab.
    if (CQKVTabManagerNavigateButton* pButton = HitTestNavigateButton(point, FALSE))
    {
        pButton->PerformClick(pWnd, point);
        return TRUE;
    }
    if (bButtonsOnly)
        return FALSE;

    CQKVTabManagerItem* pItem = HitTest(point);
    // Consent is asked here once, which is why OnItemClick is called directly below and not
    // through ClickItem, which would ask again.
    if (pItem == NULL || !OnBeforeItemClick(pItem))
        return FALSE;

    // Reordering takes precedence over selecting on press, because the press may be the start of a
    // drag.
    if (IsAllowReorder())
        TrackItemReorder(pWnd, point, pItem);
    else if (GetPaintManager()->m_bSelectOnPress)
        OnItemClick(pItem);
    else
        TrackClick(pWnd, point, pItem);
    return TRUE;
}

BOOL CQKVTabManager::PerformKeyDown(HWND hWnd, UINT nChar)
{
    if (GetItemCount() == 0)
        return FALSE;
    AdjustArrowKeyForLayout(CWnd::FromHandle(hWnd), nChar);

    BOOL bHorizontal = IsHorizontalPosition();
    int nSelected = GetCurSel();
    switch (nChar)
    {
    case VK_END:
        ClickItem(FindNextFocusable(GetItemCount(), -1));
        return TRUE;
    case VK_HOME:
        ClickItem(FindNextFocusable(-1, +1));
        return TRUE;
    case VK_LEFT:
    case VK_UP:
        // Only the arrow along the strip moves: on a horizontal strip Left gives TRUE == TRUE and
        // passes, while Up gives FALSE == TRUE and fails. This needs bHorizontal to be exactly 0
        // or 1. Arrows across the strip, or at its end, still return TRUE and count as handled.
        if ((nChar == VK_LEFT) == bHorizontal && m_pSelected && nSelected > 0)
            ClickItem(FindNextFocusable(nSelected, -1));
        return TRUE;
    case VK_RIGHT:
    case VK_DOWN:
        if ((nChar == VK_RIGHT) == bHorizontal && m_pSelected && nSelected < GetItemCount() - 1)
            ClickItem(FindNextFocusable(nSelected, +1));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CQKVTabManager::PerformToolHitTest(CWnd* pWnd, CPoint point, TOOLINFO* pTI)
{
    if (IsMouseLocked())
        return -1;

    int nIndex = -1;
    if (CQKVTabManagerNavigateButton* pButton = HitTestNavigateButton(point, FALSE, &nIndex))
    {
        // A button without a tip gives no tip at all, not that of the tab beneath it.
        if (pButton->GetTooltip().IsEmpty())
            return -1;
        CQKVToolTipContext::InitToolInfo(pTI, pWnd->GetSafeHwnd(), pButton->GetRect(), nIndex, pButton->GetTooltip());
        return nIndex;
    }

    CQKVTabManagerItem* pItem = HitTest(point);
    int nMode = GetPaintManager()->m_nTabTipMode;
    // Mode 0 turns tab tips off, and mode 2 shows them just for tabs too short for their content:
    // length 80 with content 120 gets a tip, 120 with 120 does not.
    if (pItem == NULL || nMode == 0 || (nMode == 2 && pItem->m_nButtonLength >= pItem->m_nContentLength))
        return -1;

    CString strTip = GetItemTooltip(pItem);
    if (strTip.IsEmpty())
        return -1;
    CQKVToolTipContext::InitToolInfoEx(pTI, pWnd->GetSafeHwnd(), pItem->GetRect(), pItem->GetIndex(), strTip,
                                       GetItemCaption(pItem), strTip, NULL);
    return pItem->GetIndex();
}
