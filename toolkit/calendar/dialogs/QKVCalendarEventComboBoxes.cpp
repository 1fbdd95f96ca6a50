/*
 * Two owner-drawn combo boxes for an event: one picks a single label, the other checks any number
 * of categories. The label box stores label IDs in its items and looks the label up when drawing.
 * The category box stores category pointers in its items and keeps the checked IDs in an array of
 * its own, which Init fills, ToggleCategory changes and GetCheckedCategories hands back. Mouse and
 * keyboard handling keep the category list open while items are toggled, and both the closed field
 * and the list are drawn from that array. Init must run before either box has something to draw.
 */
#include "calendar/dialogs/QKVCalendarEventComboBoxes.h"

#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"

#include "QKVResource.h"

#include <framework/Gdi.h>

namespace
{
COLORREF SysColor(int nIndex)
{
    return QKVGetColorManager()->GetColor(nIndex);
}

// The previous text colour and background mode are put back, so the caller's device context is
// unchanged for further items. DT_NOPREFIX shows an "&" in a name as it is.
void DrawItemText(CDC* pDC, const CString& strText, CRect rcText, COLORREF clrText)
{
    COLORREF clrOld = pDC->SetTextColor(clrText);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(strText, rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
}

// A white frame one pixel larger than the square, filled light grey: the mark of a checked category.
void DrawCheckedFrame(CDC* pDC, CRect rcSquare)
{
    // The rectangle is a copy, so the caller's square keeps its size. The frame has to be drawn
    // before the category square, which then covers all but its rim.
    rcSquare.InflateRect(1, 1);
    CBrush brLight(RGB(192, 192, 192));
    DrawRoundRectBrush(pDC, rcSquare, RGB(255, 255, 255), FALSE, &brLight);
}

void DrawCategorySquare(CDC* pDC, const CRect& rcSquare, CQKVCalendarEventCategory* pCategory)
{
    DrawRoundRectGradient(pDC, rcSquare, pCategory->GetBorderColor(), FALSE, pCategory->GetBackgroundGradient());
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Labels

CQKVCalendarEventLabelComboBox::CQKVCalendarEventLabelComboBox()
{
}

CQKVCalendarEventLabelComboBox::~CQKVCalendarEventLabelComboBox()
{
}

// Refills the box from pLabels; NULL leaves it empty, and DrawItem then draws nothing.
void CQKVCalendarEventLabelComboBox::Init(CQKVCalendarEventLabels* pLabels)
{
    ResetContent();
    m_ptrLabels.SetPtr(pLabels, TRUE);
    if (!pLabels)
        return;
    for (int i = 0; i < pLabels->GetCount(); i++)
    {
        CQKVCalendarEventLabel* pLabel = pLabels->GetAt(i);
        if (!pLabel)
            continue;
        // The returned index is used instead of i, because skipped NULL labels or a sorted list
        // make the two differ.
        int nIndex = AddString(pLabel->m_strName);
        SetItemData(nIndex, (DWORD_PTR)(INT_PTR)pLabel->m_nLabelID);
    }
}

// Without a selection the result is the ID of the "none" label, so callers need no separate check
// for CB_ERR.
int CQKVCalendarEventLabelComboBox::GetSelectedLabelID()
{
    int nIndex = GetCurSel();
    if (nIndex == CB_ERR)
        return QKV_IDS_CALENDAR_LABEL_NONE;
    return (int)(INT_PTR)GetItemData(nIndex);
}

// Selects the first item with that ID. An unknown ID clears the selection, after which
// GetSelectedLabelID returns QKV_IDS_CALENDAR_LABEL_NONE.
void CQKVCalendarEventLabelComboBox::SetSelectedLabel(int nLabelID)
{
    for (int i = 0; i < GetCount(); i++)
    {
        if ((int)(INT_PTR)GetItemData(i) == nLabelID)
        {
            SetCurSel(i);
            return;
        }
    }
    SetCurSel(-1);
}

void CQKVCalendarEventLabelComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemWidth = 0;
    // Derived from system metrics: a thumb height of 17 and an edge of 2 give 15 pixels. DrawItem
    // uses the same expression for its text height.
    lpMeasureItemStruct->itemHeight = ::GetSystemMetrics(SM_CYVTHUMB) - ::GetSystemMetrics(SM_CYEDGE);
}

void CQKVCalendarEventLabelComboBox::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // An item ID of -1 means an empty box or a closed field without a selection, for which there
    // is no label.
    if ((int)lpDIS->itemID == -1 || !m_ptrLabels)
        return;
    CQKVCalendarEventLabel* pLabel = m_ptrLabels->Find((int)(INT_PTR)lpDIS->itemData);
    if (!pLabel)
        return;

    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rcItem(lpDIS->rcItem);
    BOOL bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;
    BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    // Disabled takes precedence over selected, for the text as well as the fill below.
    COLORREF clrText = bDisabled ? SysColor(COLOR_GRAYTEXT) : bSelected ? SysColor(COLOR_HIGHLIGHTTEXT)
                                                                        : SysColor(COLOR_WINDOWTEXT);
    COLORREF clrFill = bDisabled ? SysColor(COLOR_BTNFACE) : bSelected ? SysColor(COLOR_HIGHLIGHT)
                                                                       : SysColor(COLOR_WINDOW);
    pDC->FillSolidRect(rcItem, clrFill);
    if (lpDIS->itemState & ODS_FOCUS)
        pDC->DrawFocusRect(rcItem);

    CRect rcSquare(rcItem);
    rcSquare.DeflateRect(2, 2);
    // As wide as it is high: an item of 15 pixels gets an 11 by 11 square, 2 pixels from the left
    // and top edges.
    rcSquare.right = rcSquare.left + rcSquare.Height();
    pDC->FillSolidRect(rcSquare, bDisabled ? SysColor(COLOR_BTNFACE) : pLabel->m_clrColor);
    COLORREF clrFrame = bDisabled ? SysColor(COLOR_GRAYTEXT) : SysColor(COLOR_WINDOWTEXT);
    pDC->Draw3dRect(rcSquare, clrFrame, clrFrame);

    // The square was deflated by 2, so its top less 2 is the item's top again. With the 11 pixel
    // square the text begins 17 pixels from the item's left edge.
    CRect rcText(rcSquare.right + 4, rcSquare.top - 2, rcItem.right,
                 rcSquare.top - 2 + ::GetSystemMetrics(SM_CYVTHUMB) - ::GetSystemMetrics(SM_CYEDGE));
    DrawItemText(pDC, pLabel->m_strName, rcText, clrText);
}

// ------------------------------------------------------------------------------------------------
// Categories

BEGIN_MESSAGE_MAP(CQKVCalendarEventCategoryComboBox, CComboBox)
    ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropDown)
    ON_CONTROL_REFLECT(CBN_SELENDOK, OnSelEndOK)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CQKVCalendarEventCategoryComboBox::CQKVCalendarEventCategoryComboBox() : m_nLastKey(0)
{
}

CQKVCalendarEventCategoryComboBox::~CQKVCalendarEventCategoryComboBox()
{
}

// Fills the list and takes a copy of the checked IDs, so the caller's array stays as it is until
// GetCheckedCategories is called. With a NULL argument the list is emptied and the result is
// FALSE.
BOOL CQKVCalendarEventCategoryComboBox::Init(CQKVCalendarEventCategories* pCategories,
                                             CQKVCalendarEventCategoryIDs* pChecked)
{
    ResetContent();
    if (!pCategories || !pChecked)
        return FALSE;
    m_ptrCategories.SetPtr(pCategories, TRUE);
    for (int i = 0; i < pCategories->GetCount(); i++)
    {
        CQKVCalendarEventCategory* pCategory = pCategories->GetAt(i);
        if (!pCategory)
            continue;
        int nIndex = AddString(pCategory->GetName());
        // The item holds a plain pointer that ToggleCategory and DrawItem use directly, so the
        // category has to stay alive as long as its item.
        SetItemDataPtr(nIndex, pCategory);
    }
    m_arCheckedIDs.Copy(*pChecked);
    return TRUE;
}

// Copies the checked IDs into pIDs, after comparing them with what pIDs held before. pbChanged is
// set to TRUE on a difference and otherwise left alone, so the caller must initialise it. Order
// counts: unchecking and rechecking 2 in {1, 2} gives {2, 1}, which is reported as a change.
void CQKVCalendarEventCategoryComboBox::GetCheckedCategories(CQKVCalendarEventCategoryIDs* pIDs, BOOL* pbChanged)
{
    if (!pIDs)
        return;
    if (pbChanged)
    {
        BOOL bDiffers = pIDs->GetCount() != m_arCheckedIDs.GetCount();
        for (int i = 0; !bDiffers && i < m_arCheckedIDs.GetCount(); i++)
            bDiffers = pIDs->GetAt(i) != m_arCheckedIDs.GetAt(i);
        if (bDiffers)
            *pbChanged = TRUE;
    }
    pIDs->Copy(m_arCheckedIDs);
}

HWND CQKVCalendarEventCategoryComboBox::GetDropDownListWnd() const
{
    COMBOBOXINFO cbi = {};
    // GetComboBoxInfo fails unless the structure's size is filled in.
    cbi.cbSize = sizeof(cbi);
    if (!GetSafeHwnd() || !GetComboBoxInfo(&cbi))
        return NULL;
    return cbi.hwndList;
}

// The highlighted item is asked of the list window itself; -1 when the list is closed or nothing
// is highlighted.
int CQKVCalendarEventCategoryComboBox::GetDropDownCurSel()
{
    if (!GetSafeHwnd() || !GetDroppedState())
        return -1;
    HWND hList = GetDropDownListWnd();
    return hList ? (int)::SendMessage(hList, LB_GETCURSEL, 0, 0) : -1;
}

// With bUpdateNow the list is painted before the call returns, otherwise with its next WM_PAINT. A
// closed list needs nothing.
void CQKVCalendarEventCategoryComboBox::RedrawDropDown(BOOL bUpdateNow)
{
    if (!GetSafeHwnd() || !GetDroppedState())
        return;
    HWND hList = GetDropDownListWnd();
    if (!hList)
        return;
    if (bUpdateNow)
        ::RedrawWindow(hList, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    else
        ::InvalidateRect(hList, NULL, FALSE);
}

// Flips the check of one item while the list is open. It changes just the array; callers repaint
// the field and the list where needed.
void CQKVCalendarEventCategoryComboBox::ToggleCategory(int nIndex)
{
    if (!m_ptrCategories || nIndex == -1 || !GetDroppedState())
        return;
    CQKVCalendarEventCategory* pCategory = (CQKVCalendarEventCategory*)GetItemDataPtr(nIndex);
    // For an invalid index GetItemDataPtr returns CB_ERR as a pointer, which a NULL test alone
    // would let through.
    if (!pCategory || pCategory == (void*)(INT_PTR)CB_ERR)
        return;
    int nPos = m_arCheckedIDs.Find(pCategory->GetID());
    if (nPos >= 0)
        m_arCheckedIDs.RemoveAt(nPos);
    else
        m_arCheckedIDs.InsertAt(0, pCategory->GetID());
}

void CQKVCalendarEventCategoryComboBox::OnDropDown()
{
    // The list opens without a highlighted item, and the last key is forgotten so that a space
    // from an earlier drop cannot affect Enter.
    SetCurSel(-1);
    m_nLastKey = 0;
    // The list window lives as long as the box: it is taken over at the first drop.
    HWND hList = GetDropDownListWnd();
    // Subclassing must happen once; later drops find the window already attached.
    if (hList && !m_wndDropList.GetSafeHwnd())
    {
        m_wndDropList.m_pCombo = this;
        m_wndDropList.SubclassWindow(hList);
    }
}

// Called by the list window for a released click on an item. The list box never saw the click, so
// the highlight has to be moved here before the item is toggled and both parts are repainted.
void CQKVCalendarEventCategoryComboBox::OnDropListClick(int nIndex)
{
    ::SendMessage(GetDropDownListWnd(), LB_SETCURSEL, nIndex, 0);
    ToggleCategory(nIndex);
    Invalidate(FALSE);
    RedrawDropDown(FALSE);
    // As after the space bar: Enter now closes the list without toggling the item once more.
    m_nLastKey = VK_SPACE;
}

// Takes over left clicks inside the list's client area, because the system's handling would choose
// the item and close the list. Presses just take the capture, and the release does the toggling.
LRESULT CQKVCalendarEventCategoryComboBox::CDropList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pCombo && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP))
    {
        // The coordinates are signed: with the mouse captured, a point left of or above the list
        // is negative.
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        CRect rcClient;
        GetClientRect(&rcClient);
        // Clicks outside (another window, the scroll bar) keep the list's own handling: closing, scrolling.
        if (rcClient.PtInRect(pt))
        {
            if (message == WM_LBUTTONUP)
            {
                DWORD dwItem = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
                // The high word is nonzero when the point is not on an item, for instance below
                // the last one; such a click toggles nothing.
                if (!HIWORD(dwItem))
                    m_pCombo->OnDropListClick(LOWORD(dwItem));
            }
            else if (GetCapture() != this)
                SetCapture();   // so that a later click outside still reaches the list and closes it
            return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Reached when a choice is confirmed the standard way, such as Enter after an arrow key. With the
// list closed a changed selection toggles nothing.
void CQKVCalendarEventCategoryComboBox::OnSelEndOK()
{
    if (GetDroppedState())
        ToggleCategory(GetCurSel());
}

void CQKVCalendarEventCategoryComboBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    BOOL bDropped = GetDroppedState();
    // The space bar toggles the highlighted item and does not reach the base class, so the list
    // stays open for more.
    if (nChar == VK_SPACE && bDropped)
    {
        ToggleCategory(GetDropDownCurSel());
        Invalidate(FALSE);
        RedrawDropDown(TRUE);
        m_nLastKey = nChar;
        return;
    }
    // Enter straight after a space or a click just closes the list. Passed on, it would confirm
    // the highlighted item and OnSelEndOK would undo the toggle.
    if (nChar == VK_RETURN && bDropped && m_nLastKey == VK_SPACE)
    {
        ShowDropDown(FALSE);
        Invalidate(FALSE);
        m_nLastKey = nChar;
        return;
    }
    // Any other key ends that state: after space, Down, Enter the last key is Down, so Enter goes
    // to the base class and toggles the newly highlighted item.
    m_nLastKey = nChar;
    CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CQKVCalendarEventCategoryComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemWidth = 0;
    // Four pixels more than a label item, leaving room for the frame of a checked square: metrics
    // of 17 and 2 give 19.
    lpMeasureItemStruct->itemHeight = ::GetSystemMetrics(SM_CYVTHUMB) - ::GetSystemMetrics(SM_CYEDGE) + 4;
}

// Owner drawing of the category list. The closed field shows every checked category as a colour square; an
// item of the open list shows its square (framed when checked) and its name.
void CQKVCalendarEventCategoryComboBox::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rcItem(lpDIS->rcItem);
    BOOL bFocus = (lpDIS->itemState & ODS_FOCUS) != 0;

    if (lpDIS->itemState & ODS_COMBOBOXEDIT)
    {
        // The closed field: the checked categories as a row of squares.
        if (!m_ptrCategories)
            return;
        BOOL bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;
        if (bDisabled)
            pDC->FillSolidRect(rcItem, SysColor(COLOR_BTNFACE));
        else if (bFocus)
        {
            pDC->FillSolidRect(rcItem, SysColor(COLOR_HIGHLIGHT));
            pDC->DrawFocusRect(rcItem);
        }
        else
            pDC->FillSolidRect(rcItem, SysColor(COLOR_WINDOW));

        // An item 19 pixels high gives squares of 15 placed every 17 pixels, at 2 to 17, then 19
        // to 34. The gap of 2 leaves one pixel for each neighbour's frame.
        int nSide = rcItem.Height() - 4, nOffset = 0;
        for (int i = 0; i < m_arCheckedIDs.GetCount(); i++)
        {
            CQKVCalendarEventCategory* pCategory = m_ptrCategories->Find(m_arCheckedIDs.GetAt(i));
            // An ID without a category is skipped before the offset moves on, so it leaves no gap
            // in the row.
            if (!pCategory)
                continue;
            CRect rcSquare(rcItem.left + nOffset + 2, rcItem.top + 2, 0, 0);
            rcSquare.right = rcSquare.left + nSide;
            rcSquare.bottom = rcSquare.top + nSide;
            if (bFocus)
                DrawCheckedFrame(pDC, rcSquare);
            DrawCategorySquare(pDC, rcSquare, pCategory);
            nOffset += rcItem.Height() - 2;
        }
        return;
    }

    // Tested after the closed field, which must be painted even when nothing is selected and the
    // item ID is -1.
    if ((int)lpDIS->itemID == -1)
        return;
    CQKVCalendarEventCategory* pCategory = (CQKVCalendarEventCategory*)lpDIS->itemData;
    if (!pCategory)
        return;
    BOOL bChecked = m_arCheckedIDs.Find(pCategory->GetID()) >= 0;
    // Focus or selection takes precedence over the checked colours; a checked item then still
    // shows by its frame.
    BOOL bHot = bFocus || (lpDIS->itemState & ODS_SELECTED);
    COLORREF clrText = bHot ? SysColor(COLOR_HIGHLIGHTTEXT) : bChecked ? SysColor(COLOR_BTNTEXT)
                                                                       : SysColor(COLOR_WINDOWTEXT);
    COLORREF clrFill = bHot ? SysColor(COLOR_HIGHLIGHT) : bChecked ? SysColor(COLOR_BTNFACE) : SysColor(COLOR_WINDOW);
    pDC->FillSolidRect(rcItem, clrFill);
    if (bHot)
        pDC->DrawFocusRect(rcItem);

    // An item 19 pixels high gets a 13 pixel square from 3 to 16; the frame of a checked one
    // reaches from 2 to 17.
    int nSide = rcItem.Height() - 6;
    CRect rcSquare(rcItem.left + 3, rcItem.top + 3, rcItem.left + 3 + nSide, rcItem.top + 3 + nSide);
    if (bChecked)
        DrawCheckedFrame(pDC, rcSquare);
    DrawCategorySquare(pDC, rcSquare, pCategory);

    // Starts 4 pixels after the square, which is clear of the one pixel frame whether or not the
    // item is checked, so the names line up.
    CRect rcText(rcSquare.right + 4, rcItem.top + 2, rcItem.right - 2, rcItem.bottom - 1);
    DrawItemText(pDC, pCategory->GetName(), rcText, clrText);
}
