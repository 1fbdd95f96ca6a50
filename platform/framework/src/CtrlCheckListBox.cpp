// CCheckListBox: an owner-drawn list box that draws a check box before each item and toggles it on
// clicks and the space bar. Each item's control data points to a block with the check state, the
// enabled flag and the caller's own item data; the item-data messages are answered from the block so
// callers never see it.
#include <framework/Controls.h>

namespace
{
const int kCheckSize = 13;   // the classic check box square
const int kCheckGap = 2;     // space on each side of the check box
} // namespace

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

BEGIN_MESSAGE_MAP(CCheckListBox, CListBox)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SETFONT, OnSetFont)
    ON_MESSAGE(LB_ADDSTRING, OnLBAddString)
    ON_MESSAGE(LB_INSERTSTRING, OnLBInsertString)
    ON_MESSAGE(LB_DELETESTRING, OnLBDeleteString)
    ON_MESSAGE(LB_RESETCONTENT, OnLBResetContent)
    ON_MESSAGE(LB_GETITEMDATA, OnLBGetItemData)
    ON_MESSAGE(LB_SETITEMDATA, OnLBSetItemData)
    ON_MESSAGE(LB_FINDSTRING, OnLBFindString)
    ON_MESSAGE(LB_FINDSTRINGEXACT, OnLBFindStringExact)
    ON_MESSAGE(LB_SELECTSTRING, OnLBSelectString)
    ON_MESSAGE(LB_SETITEMHEIGHT, OnLBSetItemHeight)
END_MESSAGE_MAP()

CCheckListBox::CCheckListBox() : m_nStyle(BS_AUTOCHECKBOX)
{
}

CCheckListBox::~CCheckListBox()
{
    // Destroyed here, while the object is still a check list box, so the blocks are freed.
    if (m_hWnd != NULL)
        DestroyWindow();
    // Frees blocks that were not released through the list, for instance because no window was
    // left to walk.
    for (CheckData* p : m_blocks)
        delete p;
    m_blocks.clear();
}

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The check boxes are drawn by the object: the list must be owner-drawn.
    if (!(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
        dwStyle |= LBS_OWNERDRAWFIXED;
    return CListBox::Create(dwStyle, rect, pParentWnd, nID);
}

// 0 selects the default, BS_AUTOCHECKBOX. Existing check states are not converted: an item left at
// 2 by a three-state style keeps it until it is set or toggled.
void CCheckListBox::SetCheckStyle(UINT nStyle)
{
    ASSERT(nStyle == 0 || nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_AUTO3STATE ||
           nStyle == BS_3STATE);
    m_nStyle = nStyle == 0 ? BS_AUTOCHECKBOX : nStyle;
}

// --- item blocks ---

LRESULT CCheckListBox::GetRawItemData(int nIndex) const
{
    // The qualified call goes past this class's message map. Sending LB_GETITEMDATA instead would
    // arrive at OnLBGetItemData, which itself ends up here, and would never return.
    return const_cast<CCheckListBox*>(this)->CWnd::DefWindowProc(LB_GETITEMDATA, (WPARAM)nIndex, 0);
}

// Finds an item's block without creating one. NULL means a bad index or an item that has no block
// yet, which callers treat as unchecked and enabled.
CCheckListBox::CheckData* CCheckListBox::GetCheckData(int nIndex) const
{
    LRESULT raw = GetRawItemData(nIndex);
    if (raw == LB_ERR || raw == 0)
        return NULL;
    CheckData* p = reinterpret_cast<CheckData*>(raw);
    // The raw value may be the caller's own data and not a pointer of ours, so it must be found in
    // m_blocks before anyone follows it.
    return m_blocks.count(p) ? p : NULL;
}

// Returns the item's block and makes one at first need, so items added as strings cost nothing
// until they are checked, disabled or given data. NULL means the index is bad.
CCheckListBox::CheckData* CCheckListBox::EnsureCheckData(int nIndex)
{
    LRESULT raw = GetRawItemData(nIndex);
    if (raw == LB_ERR)
        return NULL;
    CheckData* p = reinterpret_cast<CheckData*>(raw);
    if (raw != 0 && m_blocks.count(p))
        return p;
    p = new CheckData;
    p->nCheck = 0;
    p->bEnabled = TRUE;
    p->dwUserData = (DWORD_PTR)raw;   // data set before we were attached stays the caller's
    // Registered before it goes into the list, because a pointer missing from m_blocks is taken
    // for the caller's data.
    m_blocks.insert(p);
    CWnd::DefWindowProc(LB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)p);
    return p;
}

// Undoes EnsureCheckData. The caller's value goes back into the list before the block is deleted,
// so the list does not hold a dangling pointer and a later WM_DELETEITEM carries the caller's
// value.
void CCheckListBox::ReleaseCheckData(int nIndex)
{
    CheckData* p = GetCheckData(nIndex);
    if (p == NULL)
        return;
    CWnd::DefWindowProc(LB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)p->dwUserData);
    m_blocks.erase(p);
    delete p;
}

void CCheckListBox::ReleaseAllCheckData()
{
    int nCount = (int)CWnd::DefWindowProc(LB_GETCOUNT, 0, 0);
    for (int i = 0; i < nCount; ++i)
        ReleaseCheckData(i);
}

// The value callers see: from the block if there is one, otherwise the raw data, which is then
// theirs already.
DWORD_PTR CCheckListBox::GetUserData(int nIndex) const
{
    LRESULT raw = GetRawItemData(nIndex);
    if (raw == LB_ERR)
        return (DWORD_PTR)LB_ERR;
    CheckData* p = reinterpret_cast<CheckData*>(raw);
    if (raw != 0 && m_blocks.count(p))
        return p->dwUserData;
    return (DWORD_PTR)raw;
}

// Searches by item data for lists without strings, starting after nStartAfter and wrapping round.
// With 5 items and a start of 3 the order is 4, 0, 1, 2, 3, so the start item is looked at last. A
// negative or too large start begins at item 0.
int CCheckListBox::FindUserData(int nStartAfter, DWORD_PTR dwData) const
{
    int nCount = (int)const_cast<CCheckListBox*>(this)->CWnd::DefWindowProc(LB_GETCOUNT, 0, 0);
    if (nCount <= 0)
        return LB_ERR;
    int nStart = nStartAfter < 0 || nStartAfter >= nCount ? 0 : nStartAfter + 1;
    for (int n = 0; n < nCount; ++n)
    {
        int i = (nStart + n) % nCount;
        if (GetUserData(i) == dwData)
            return i;
    }
    return LB_ERR;
}

// --- check state ---

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    // 0 is unchecked, 1 checked and 2 indeterminate, as the drawing and toggling code read them.
    ASSERT(nCheck >= 0 && nCheck <= 2);
    CheckData* p = EnsureCheckData(nIndex);
    if (p == NULL)
        return;
    // An unchanged state causes no repaint. The parent is not told either: its notification comes
    // from ToggleFrom alone.
    if (p->nCheck != nCheck)
    {
        p->nCheck = nCheck;
        InvalidateCheck(nIndex);
    }
}

int CCheckListBox::GetCheck(int nIndex) const
{
    CheckData* p = GetCheckData(nIndex);
    return p != NULL ? p->nCheck : 0;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled)
{
    CheckData* p = EnsureCheckData(nIndex);
    if (p == NULL)
        return;
    if (p->bEnabled != bEnabled)
    {
        p->bEnabled = bEnabled;
        // The whole item is repainted, not just the box, because the text turns grey as well.
        InvalidateItem(nIndex);
    }
}

BOOL CCheckListBox::IsEnabled(int nIndex) const
{
    CheckData* p = GetCheckData(nIndex);
    return p != NULL ? p->bEnabled : TRUE;
}

CSize CCheckListBox::GetCheckBoxSize() const
{
    return CSize(kCheckSize, kCheckSize);
}

// Places the box at the left edge, centred vertically. For an item at 0,0 that is 16 high, the
// 13-pixel box gets left 2, top (16 - 13) / 2 = 1 and right 15. Drawing, hit testing and
// repainting all ask this method, so an override moves the box for all three.
CRect CCheckListBox::OnGetCheckPosition(CRect rectItem, CRect rectCheckBox)
{
    CRect rect;
    rect.left = rectItem.left + kCheckGap;
    rect.top = rectItem.top + (rectItem.Height() - rectCheckBox.Height()) / 2;
    rect.right = rect.left + rectCheckBox.Width();
    rect.bottom = rect.top + rectCheckBox.Height();
    return rect;
}

// The larger of the text height and the box plus one pixel above and below: 13 + 2 = 15, so a
// 12-pixel font gives 15 and a 20-pixel font gives 20. Without a window only the box counts.
int CCheckListBox::CalcMinimumItemHeight()
{
    int cyText = 0;
    if (m_hWnd != NULL)
    {
        HDC hDC = ::GetDC(m_hWnd);
        HFONT hFont = (HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0);
        // A null font means the control uses the system font, which a fresh device context already
        // has selected.
        HGDIOBJ hOld = hFont != NULL ? ::SelectObject(hDC, hFont) : NULL;
        TEXTMETRIC tm = {};
        ::GetTextMetrics(hDC, &tm);
        cyText = tm.tmHeight;
        // The old font is put back before the release, so the control's font is not left selected
        // in the device context.
        if (hOld != NULL)
            ::SelectObject(hDC, hOld);
        ::ReleaseDC(m_hWnd, hDC);
    }
    int cyCheck = GetCheckBoxSize().cy + 2;
    return cyText > cyCheck ? cyText : cyCheck;
}

void CCheckListBox::InvalidateItem(int nIndex)
{
    CRect rect;
    if (GetItemRect(nIndex, &rect) != LB_ERR)
        InvalidateRect(&rect, FALSE);
}

void CCheckListBox::InvalidateCheck(int nIndex)
{
    CRect rect;
    if (GetItemRect(nIndex, &rect) == LB_ERR)
        return;
    CSize size = GetCheckBoxSize();
    CRect rectCheck = OnGetCheckPosition(rect, CRect(0, 0, size.cx, size.cy));
    // Limits the repaint to the strip that PreDrawItem fills, so the text beside it does not
    // flicker.
    rect.right = rectCheck.right + kCheckGap;
    InvalidateRect(&rect, FALSE);
}

// Returns the item for a point, or -1, and tells through bInCheck whether the point's x lies in
// the check strip. The strip includes the gaps around the box: for an item starting at x 0 it
// covers 0 to 16.
int CCheckListBox::CheckFromPoint(CPoint point, BOOL& bInCheck)
{
    bInCheck = FALSE;
    BOOL bOutside = TRUE;
    int nIndex = (int)ItemFromPoint(point, bOutside);
    // The count test also covers an empty list, where no index is valid.
    if (bOutside || nIndex < 0 || nIndex >= GetCount())
        return -1;
    CRect rectItem;
    GetItemRect(nIndex, &rectItem);
    CSize size = GetCheckBoxSize();
    CRect rectCheck = OnGetCheckPosition(rectItem, CRect(0, 0, size.cx, size.cy));
    bInCheck = point.x >= rectItem.left && point.x < rectCheck.right + kCheckGap;
    return nIndex;
}

// Gives the selected items one common state and passes over disabled ones. A single-selection list
// reports an error as its count, which ends the method here.
void CCheckListBox::SetSelectionCheck(int nCheck)
{
    int nSelCount = GetSelCount();
    if (nSelCount <= 0)
        return;
    int* pItems = new int[nSelCount];
    int n = GetSelItems(nSelCount, pItems);
    for (int i = 0; i < n; ++i)
        if (IsEnabled(pItems[i]))
            SetCheck(pItems[i], nCheck);
    delete[] pItems;
}

// Moves an item to its next state and tells the parent. BS_AUTO3STATE goes 0, 1, 2 and back to 0;
// otherwise 1 becomes 0, and 0 or 2 becomes 1.
void CCheckListBox::ToggleFrom(int nIndex)
{
    int nOld = GetCheck(nIndex);
    // The new state comes from the clicked item only. If it goes from 0 to 1, other selected items
    // become 1 too, even those that were 1 already, so a mixed selection ends up uniform.
    int nNew = m_nStyle == BS_AUTO3STATE ? (nOld + 1) % 3 : (nOld == 1 ? 0 : 1);
    BOOL bMulti = (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    if (bMulti && GetSel(nIndex) > 0)
        SetSelectionCheck(nNew);   // a click on a selected item's box changes every selected item
    else
        SetCheck(nIndex, nNew);
    // Sent once per toggle, however many items changed, and after the states are set, so the
    // handler reads the new ones through GetCheck.
    CWnd* pParent = GetParent();
    if (pParent != NULL)
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
}

// --- owner draw ---

// Draws an item's check box (checked, indeterminate or greyed when disabled) in the strip at its left,
// then hands the rest of the item to DrawItem with the caller's own item data in place of the list's
// record. Item data that is not one of the list's records is passed on as it is.
void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // Works on a copy, so the changed item data, state and rectangle reach DrawItem without
    // altering the system's structure.
    DRAWITEMSTRUCT dis = *lpDrawItemStruct;
    int nIndex = (int)dis.itemID;
    // The item number is -1 when an empty list gets the focus; there is no box to draw then.
    if (nIndex >= 0)
    {
        CheckData* p = reinterpret_cast<CheckData*>(dis.itemData);
        if (dis.itemData != 0 && !m_blocks.count(p))
            p = NULL;
        int nCheck = p != NULL ? p->nCheck : 0;
        // Disabling the whole list greys its items without touching their own flags, which count
        // again once the list is enabled.
        BOOL bEnabled = (p != NULL ? p->bEnabled : TRUE) && IsWindowEnabled();
        dis.itemData = p != NULL ? p->dwUserData : dis.itemData;
        if (!bEnabled)
            dis.itemState |= ODS_DISABLED;

        CSize size = GetCheckBoxSize();
        CRect rectItem(dis.rcItem);
        CRect rectCheck = OnGetCheckPosition(rectItem, CRect(0, 0, size.cx, size.cy));
        // A mere focus change leaves the box as it is, so the strip is not repainted for it.
        if (dis.itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
        {
            CRect rectStrip(rectItem.left, rectItem.top, rectCheck.right + kCheckGap, rectItem.bottom);
            ::FillRect(dis.hDC, &rectStrip, ::GetSysColorBrush(COLOR_WINDOW));
            UINT nState = DFCS_BUTTONCHECK | DFCS_FLAT;
            if (nCheck == 1)
                nState |= DFCS_CHECKED;
            else if (nCheck == 2)
                nState = DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_FLAT;
            if (!bEnabled)
                nState |= DFCS_INACTIVE;
            ::DrawFrameControl(dis.hDC, &rectCheck, DFC_BUTTON, nState);
        }
        // Done for focus changes too: the focus rectangle is drawn by inverting pixels, so it must
        // get the same bounds each time or the second drawing would not erase the first.
        dis.rcItem.left = rectCheck.right + kCheckGap;
    }
    DrawItem(&dis);
}

// The default drawing of an item's text part (right of its check box): the item's string in the system's
// selection or window colours, grey when disabled, with the focus rectangle. Lists without strings draw
// only the background; an empty list still shows the focus.
void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    HDC hDC = lpDIS->hDC;
    CRect rect(lpDIS->rcItem);
    if ((int)lpDIS->itemID < 0)
    {
        if (lpDIS->itemAction & ODA_FOCUS)
            ::DrawFocusRect(hDC, &rect);
        return;
    }
    BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    BOOL bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;
    if (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
    {
        ::FillRect(hDC, &rect, ::GetSysColorBrush(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        if (HasStrings())
        {
            CString strText;
            GetText((int)lpDIS->itemID, strText);
            COLORREF crOldText = ::SetTextColor(
                hDC, ::GetSysColor(bDisabled ? COLOR_GRAYTEXT : (bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
            int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
            CRect rectText(rect);
            rectText.left += 2;
            ::DrawText(hDC, strText, strText.GetLength(), &rectText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            ::SetBkMode(hDC, nOldMode);
            ::SetTextColor(hDC, crOldText);
        }
        // The fill above has wiped the old focus rectangle, so it is drawn afresh. In the
        // focus-only branch below, the same call shows or removes it, because drawing it twice
        // restores the pixels.
        if (lpDIS->itemState & ODS_FOCUS)
            ::DrawFocusRect(hDC, &rect);
    }
    else if (lpDIS->itemAction & ODA_FOCUS)
        ::DrawFocusRect(hDC, &rect);
}

// Gives MeasureItem the caller's item data, then raises its answer to the minimum: an override
// asking for 10 where 15 are needed gets 15.
void CCheckListBox::PreMeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    MEASUREITEMSTRUCT mis = *lpMIS;
    if ((int)mis.itemID >= 0)
    {
        CheckData* p = reinterpret_cast<CheckData*>(mis.itemData);
        if (mis.itemData != 0 && m_blocks.count(p))
            mis.itemData = p->dwUserData;
    }
    MeasureItem(&mis);
    int cyMin = CalcMinimumItemHeight();
    lpMIS->itemHeight = mis.itemHeight < (UINT)cyMin ? (UINT)cyMin : mis.itemHeight;
    lpMIS->itemWidth = mis.itemWidth;
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    lpMIS->itemHeight = (UINT)CalcMinimumItemHeight();
}

// Swaps blocks for the caller's values on both sides, so an override of CompareItem compares what
// the caller stored and not addresses.
int CCheckListBox::PreCompareItem(LPCOMPAREITEMSTRUCT lpCIS)
{
    COMPAREITEMSTRUCT cis = *lpCIS;
    CheckData* p1 = reinterpret_cast<CheckData*>(cis.itemData1);
    if (cis.itemData1 != 0 && m_blocks.count(p1))
        cis.itemData1 = p1->dwUserData;
    CheckData* p2 = reinterpret_cast<CheckData*>(cis.itemData2);
    if (cis.itemData2 != 0 && m_blocks.count(p2))
        cis.itemData2 = p2->dwUserData;
    return CompareItem(&cis);
}

void CCheckListBox::PreDeleteItem(LPDELETEITEMSTRUCT lpDIS)
{
    // Every path that removes items gave the caller's data back first (ReleaseCheckData).
    DELETEITEMSTRUCT dis = *lpDIS;
    CheckData* p = reinterpret_cast<CheckData*>(dis.itemData);
    // A block still in the list at this point is freed here, after its user value has been copied
    // for DeleteItem.
    if (dis.itemData != 0 && m_blocks.count(p))
    {
        dis.itemData = p->dwUserData;
        m_blocks.erase(p);
        delete p;
    }
    DeleteItem(&dis);
}

// Sends the four owner-draw messages to the Pre methods, which swap blocks for the caller's data
// before the virtual handlers run. The keyboard messages still go to CListBox.
BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    switch (message)
    {
    case WM_DRAWITEM:
        PreDrawItem((LPDRAWITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_MEASUREITEM:
        PreMeasureItem((LPMEASUREITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_COMPAREITEM:
        lResult = PreCompareItem((LPCOMPAREITEMSTRUCT)lParam);
        break;
    case WM_DELETEITEM:
        PreDeleteItem((LPDELETEITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    default:
        return CListBox::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}

void CCheckListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    ASSERT(GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
    // A list from a dialog template was measured before we were attached.
    if (GetStyle() & LBS_OWNERDRAWFIXED)
    {
        int cyMin = CalcMinimumItemHeight();
        // Only ever raises the height, so a taller one from the template stays. The direct call
        // skips OnLBSetItemHeight, whose minimum is already met.
        if (GetItemHeight(0) < cyMin)
            CWnd::DefWindowProc(LB_SETITEMHEIGHT, 0, MAKELPARAM(cyMin, 0));
    }
}

// --- messages ---

int CCheckListBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CListBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The height was measured during creation (MeasureItem); it only ever grows to fit the box.
    if (GetStyle() & LBS_OWNERDRAWFIXED)
    {
        int cyMin = CalcMinimumItemHeight();
        if (GetItemHeight(0) < cyMin)
            CWnd::DefWindowProc(LB_SETITEMHEIGHT, 0, MAKELPARAM(cyMin, 0));
    }
    return 0;
}

LRESULT CCheckListBox::OnSetFont(WPARAM, LPARAM)
{
    // The control must take the new font first, because CalcMinimumItemHeight asks it for its
    // font.
    LRESULT lResult = Default();
    // Fixed-height lists keep the height measured at creation; a new font may need more.
    if (GetStyle() & LBS_OWNERDRAWFIXED)
    {
        int cyMin = CalcMinimumItemHeight();
        if (GetItemHeight(0) < cyMin)
            CWnd::DefWindowProc(LB_SETITEMHEIGHT, 0, MAKELPARAM(cyMin, 0));
    }
    return lResult;
}

void CCheckListBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    BOOL bInCheck = FALSE;
    int nIndex = CheckFromPoint(point, bInCheck);
    if (nIndex >= 0 && !IsEnabled(nIndex))
        return;   // a disabled item takes no clicks at all
    // Toggling comes before the base class handles the click, because that may change the
    // selection and ToggleFrom needs the one from before it. With BS_CHECKBOX and BS_3STATE
    // nothing toggles by itself; the program calls SetCheck.
    if (nIndex >= 0 && bInCheck && (m_nStyle == BS_AUTOCHECKBOX || m_nStyle == BS_AUTO3STATE))
        ToggleFrom(nIndex);
    CListBox::OnLButtonDown(nFlags, point);
}

void CCheckListBox::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // A double click on a check box is a second click on it.
    BOOL bInCheck = FALSE;
    if (CheckFromPoint(point, bInCheck) >= 0 && bInCheck)
    {
        OnLButtonDown(nFlags, point);
        return;
    }
    CListBox::OnLButtonDblClk(nFlags, point);
}

void CCheckListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_SPACE && (m_nStyle == BS_AUTOCHECKBOX || m_nStyle == BS_AUTO3STATE))
    {
        int nIndex = GetCaretIndex();
        // An empty list has no valid caret item. There, as on a disabled item, the key goes on to
        // the base class.
        if (nIndex >= 0 && nIndex < GetCount() && IsEnabled(nIndex))
        {
            ToggleFrom(nIndex);
            // In a multiple-selection list the space bar also selects; elsewhere it does nothing more.
            if (!(GetStyle() & LBS_MULTIPLESEL))
                return;
        }
    }
    CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

// The items must be released while the list can still be asked for them, so this comes before the
// base class.
void CCheckListBox::OnDestroy()
{
    ReleaseAllCheckData();
    CListBox::OnDestroy();
}

LRESULT CCheckListBox::AddItemWithBlock(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without strings the "string" is the caller's item data: keep it in a block.
    CheckData* p = new CheckData{0, TRUE, (DWORD_PTR)lParam};
    // Must come before the message: a sorted list may send WM_COMPAREITEM while inserting, and
    // PreCompareItem unwraps only registered blocks.
    m_blocks.insert(p);
    LRESULT r = CWnd::DefWindowProc(message, wParam, (LPARAM)p);
    // Both LB_ERR (-1) and LB_ERRSPACE (-2) mean that nothing was added, so the block is taken
    // back.
    if (r < 0)
    {
        m_blocks.erase(p);
        delete p;
    }
    return r;
}

// With strings, lParam is text and the item gets no block yet; EnsureCheckData makes one later.
// Without strings, lParam is the caller's data and needs a block at once.
LRESULT CCheckListBox::OnLBAddString(WPARAM wParam, LPARAM lParam)
{
    return HasStrings() ? Default() : AddItemWithBlock(LB_ADDSTRING, wParam, lParam);
}

LRESULT CCheckListBox::OnLBInsertString(WPARAM wParam, LPARAM lParam)
{
    return HasStrings() ? Default() : AddItemWithBlock(LB_INSERTSTRING, wParam, lParam);
}

LRESULT CCheckListBox::OnLBDeleteString(WPARAM wParam, LPARAM)
{
    // Must precede the deletion, as the index may name another item afterwards. A bad index
    // releases nothing, and the control then reports the error.
    ReleaseCheckData((int)wParam);
    return Default();
}

LRESULT CCheckListBox::OnLBResetContent(WPARAM, LPARAM)
{
    // The blocks are found through the items, so they have to be released before the list is
    // emptied.
    ReleaseAllCheckData();
    return Default();
}

LRESULT CCheckListBox::OnLBGetItemData(WPARAM wParam, LPARAM)
{
    return (LRESULT)GetUserData((int)wParam);
}

// Writes into the block, creating it if needed, and leaves the list's own slot alone: storing
// there directly would lose the check state.
LRESULT CCheckListBox::OnLBSetItemData(WPARAM wParam, LPARAM lParam)
{
    int nIndex = (int)wParam;
    if (nIndex < 0 || nIndex >= GetCount())
        return LB_ERR;
    CheckData* p = EnsureCheckData(nIndex);
    if (p == NULL)
        return LB_ERR;
    p->dwUserData = (DWORD_PTR)lParam;
    return TRUE;
}

// Without strings the search value is item data and has to be equal, so this gives the same result
// as the exact search below.
LRESULT CCheckListBox::OnLBFindString(WPARAM wParam, LPARAM lParam)
{
    if (HasStrings())
        return Default();
    return FindUserData((int)wParam, (DWORD_PTR)lParam);
}

LRESULT CCheckListBox::OnLBFindStringExact(WPARAM wParam, LPARAM lParam)
{
    if (HasStrings())
        return Default();
    return FindUserData((int)wParam, (DWORD_PTR)lParam);
}

LRESULT CCheckListBox::OnLBSelectString(WPARAM wParam, LPARAM lParam)
{
    if (HasStrings())
        return Default();
    int nIndex = FindUserData((int)wParam, (DWORD_PTR)lParam);
    // When nothing matches, the current selection stays and LB_ERR is returned.
    if (nIndex != LB_ERR)
        SetCurSel(nIndex);
    return nIndex;
}

// Keeps a requested height from cutting off the box or the text: with a minimum of 15, a request
// for 10 sets 15 and one for 30 sets 30. The direct call avoids coming back to this handler.
LRESULT CCheckListBox::OnLBSetItemHeight(WPARAM wParam, LPARAM lParam)
{
    int cyMin = CalcMinimumItemHeight();
    int cy = (int)LOWORD(lParam);
    return CWnd::DefWindowProc(LB_SETITEMHEIGHT, wParam, MAKELPARAM(cy < cyMin ? cyMin : cy, 0));
}
