/*
 * Runs a combo box on a command bar by joining an edit window, a drop-down list and the control
 * that owns both. The list box window holds items and selection even while hidden; keys move that
 * selection and OnSelChanged copies its text into the field. Typing goes the other way, through
 * OnEditWindowTextChanged and OnEditChanged to SyncListWithEdit, and m_bUpdating keeps the two
 * directions from feeding each other. Taking the focus or opening the list records the selection
 * in m_nLastSel; a combo box without an edit field returns to it unless OnExecute has set
 * m_bSelEndOk.
 */
#include "commandbars/controls/QKVControlComboBox.h"

#include <framework/Archive.h>
#include <framework/Gdi.h>

#include <windowsx.h>

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVPropExchange.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"

IMPLEMENT_DYNCREATE(CQKVControlComboBoxPopupBar, CQKVPopupBar)
IMPLEMENT_SERIAL(CQKVControlComboBoxList, CQKVControlComboBoxPopupBar, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlComboBox, CQKVControlPopup, QKV_CONTROL_SCHEMA)

namespace
{
// Home and End are left out, so in a combo box with an edit field they stay with the field and
// move its caret.
BOOL IsListKey(UINT nChar)
{
    return nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_UP || nChar == VK_DOWN;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The edit window

void CQKVControlComboBoxEditCtrl::UpdateCharFormat()
{
    // Callers may ask before the window exists or while no combo box is set; SetRect asks again
    // once it has made the window.
    if (!m_hWnd || !m_pComboBox)
        return;
    CHARFORMAT2W cf;
    m_pComboBox->GetEditCharFormat(cf);
    ApplyCharFormat(cf);
}

LRESULT CQKVControlComboBoxEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both pointers are taken before the message is handled. Without a combo box the window acts
    // as a plain command bar edit, and the bar may be NULL while the combo box has no parent.
    CQKVControlComboBox* pCombo = m_pComboBox;
    CQKVCommandBar* pBar = pCombo ? pCombo->GetParent() : NULL;
    if (!pCombo)
        return CQKVCommandBarEditCtrl::WindowProc(message, wParam, lParam);
    switch (message)
    {
    case WM_LBUTTONDOWN:
        // In customise mode a movable combo is picked and dragged from its field; a fixed one's field takes
        // the press as any edit does.
        if (pCombo->IsCustomizeMode())
        {
            // DefEditProc bypasses the command bar edit's own handling of the press.
            if (!pCombo->IsCustomizeMovable() || !pBar)
                return DefEditProc(message, wParam, lParam);
            CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
            MapWindowPoints(pBar, &pt, 1);
            pCombo->OnClick(FALSE, pt);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
    {
        // The field handles the move first and its result is returned; the bar then gets the same
        // move in its own client coordinates. The short casts keep coordinates left of or above
        // the field negative.
        LRESULT lResult = CQKVCommandBarEditCtrl::WindowProc(message, wParam, lParam);
        if (pBar && pBar->GetSafeHwnd())
        {
            // The bar's hot tracking follows the mouse over the field.
            CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
            MapWindowPoints(pBar, &pt, 1);
            pBar->SendMessage(WM_MOUSEMOVE, wParam, MAKELPARAM(pt.x, pt.y));
        }
        return lResult;
    }
    case QKVWM_AUTOCOMPLETE_SHOWN:
    {
        // The shell's suggestions replace the combo's own list.
        CQKVCommandBar* pList = pCombo->GetCommandBar();
        if (pList && pList->IsTrackingMode())
            pList->OnTrackLost();
        return 0;
    }
    }
    return CQKVCommandBarEditCtrl::WindowProc(message, wParam, lParam);
}

CQKVControl* CQKVControlComboBoxEditCtrl::GetOwnerControl() const
{
    return m_pComboBox;
}

void CQKVControlComboBoxEditCtrl::OnOwnerSetFocus(CWnd* pOldWnd)
{
    m_pComboBox->OnEditSetFocus(pOldWnd);
}

void CQKVControlComboBoxEditCtrl::OnOwnerKillFocus()
{
    m_pComboBox->OnEditKillFocus();
}

void CQKVControlComboBoxEditCtrl::OnOwnerTextChanged()
{
    m_pComboBox->OnEditWindowTextChanged();
}

void CQKVControlComboBoxEditCtrl::OnOwnerDestroy(const CString& strText)
{
    m_pComboBox->OnEditWindowDestroyed(strText);
}

// Enter in the field runs the combo box's command, and TRUE reports the key as used.
BOOL CQKVControlComboBoxEditCtrl::OnOwnerEnter()
{
    m_pComboBox->OnExecute();
    return TRUE;
}

// A list that is still open is closed when the field is right-clicked.
void CQKVControlComboBoxEditCtrl::OnOwnerRightClick()
{
    CQKVCommandBar* pBar = m_pComboBox->GetParent();
    if (m_pComboBox->IsPopupOpen() && pBar)
        pBar->SetPopuped(-1);
}

// ---------------------------------------------------------------------------------------------------------------
// The drop-down base

CQKVControlComboBoxPopupBar::CQKVControlComboBoxPopupBar() : m_dwListBoxStyle(0)
{
}

// Gives NULL while no control has opened this bar, and also when the control that did is not a
// combo box. CQKVControlComboBoxList clears the pointer on closing, so callers test the result.
CQKVControlComboBox* CQKVControlComboBoxPopupBar::GetComboBox() const
{
    return dynamic_cast<CQKVControlComboBox*>(m_pControlPopup);
}

// Decides who gets a key: 0 leaves it to the caller's side, -1 lets the list have it. With an edit
// field the list gets just the four list keys without Alt, so Down gives -1 and the letter A gives
// 0. Without a field, A gives -1 for the type-ahead, while Alt+Up, Alt+Down and F4 give 0, because
// OnHookKeyDown of the combo box opens and closes the list with them.
int CQKVControlComboBoxPopupBar::FilterComboKey(CQKVControlComboBox* pComboBox, UINT nChar) const
{
    BOOL bAlt = ::GetKeyState(VK_MENU) < 0;
    if (pComboBox->GetEditCtrl())
        return bAlt || !IsListKey(nChar) ? 0 : -1;
    if (bAlt && (nChar == VK_UP || nChar == VK_DOWN))
        return 0;
    if (!bAlt && nChar == VK_F4)
        return 0;
    return -1;
}

// Called after a key has gone to the list, with the selection from before it. A key that moved
// nothing, such as Down on the last item, sends no CBN_SELCHANGE. After a real move the whole
// field text is selected, so that typing replaces it.
void CQKVControlComboBoxPopupBar::OnKeySelectionMoved(CQKVControlComboBox* pComboBox, int nOldSel)
{
    if (GetCurSel() == nOldSel)
        return;
    pComboBox->OnSelChanged();
    CQKVControlComboBoxEditCtrl* pEdit = pComboBox->GetEditCtrl();
    if (pEdit && pEdit->GetSafeHwnd())
    {
        pEdit->SetSel(0, -1);
        pEdit->SendMessage(EM_SCROLLCARET);
    }
}

// The base class call is qualified on purpose: the virtual OnHookKeyDown of this class leads back
// here and would recurse without end. The old selection is read first, so that OnKeySelectionMoved
// can tell whether the key changed it.
int CQKVControlComboBoxPopupBar::ProcessHookKeyDown(CQKVControlComboBox* pComboBox, UINT nChar, LPARAM lParam)
{
    int nFilter = FilterComboKey(pComboBox, nChar);
    if (nFilter >= 0)
        return nFilter;
    int nOldSel = GetCurSel();
    CQKVPopupBar::OnHookKeyDown(nChar, lParam);
    OnKeySelectionMoved(pComboBox, nOldSel);
    return 1;
}

int CQKVControlComboBoxPopupBar::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    CQKVControlComboBox* pCombo = GetComboBox();
    if (!pCombo)
        return CQKVPopupBar::OnHookKeyDown(nChar, lParam);
    // A focused combo box handles Escape itself, because it must also restore its text and
    // selection; 0 passes the key on to it.
    if (nChar == VK_ESCAPE)
        return pCombo->IsFocused() ? 0 : CQKVPopupBar::OnHookKeyDown(nChar, lParam);
    if (nChar == VK_TAB)
        return 0;
    return ProcessHookKeyDown(pCombo, nChar, lParam);
}

// The new bar is made from the runtime class, so a derived drop-down is cloned as its own type and
// not as this base.
CQKVCommandBar* CQKVControlComboBoxPopupBar::Clone(BOOL bRecursive)
{
    CQKVCommandBar* pClone = (CQKVCommandBar*)GetRuntimeClass()->CreateObject();
    pClone->Copy(this, bRecursive);
    return pClone;
}

// ---------------------------------------------------------------------------------------------------------------
// The list-box drop-down

CQKVControlComboBoxList::CQKVControlComboBoxList() : m_nListIconId(-1), m_nDropDownWidth(0), m_bDestroying(FALSE)
{
    m_barPosition = qkvBarListBox;
}

// DestroyWindow merely hides the window until m_bDestroying is set, so the flag must come first
// for the list box to go away here.
CQKVControlComboBoxList::~CQKVControlComboBoxList()
{
    m_bDestroying = TRUE;
    if (m_hWnd)
        DestroyWindow();
}

// The flag is set before the base class runs, so that a DestroyWindow call made during the final
// release really destroys the window.
void CQKVControlComboBoxList::OnFinalRelease()
{
    m_bDestroying = TRUE;
    CQKVControlComboBoxPopupBar::OnFinalRelease();
}

// Closing the drop-down must not lose the items, which live in the list box window and nowhere
// else in this class. Until the object itself is going away, a request to destroy the window
// therefore just hides it and reports success.
BOOL CQKVControlComboBoxList::DestroyWindow()
{
    if (m_bDestroying)
        return CQKVControlComboBoxPopupBar::DestroyWindow();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    return TRUE;
}

// Makes the list box window once; later calls return at once, so it can be called wherever the
// window is needed. On failure m_hWnd stays NULL and the accessors below answer 0, -1 or an empty
// text.
void CQKVControlComboBoxList::CreateListBox()
{
    if (m_hWnd)
        return;
    CWnd* pSite = GetSite();
    HWND hWndSite = pSite ? pSite->GetSafeHwnd() : NULL;
    DWORD dwStyle = m_dwListBoxStyle & ~WS_DLGFRAME;
    const DWORD dwExStyle = WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE;
    if ((dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && hWndSite)
    {
        // Owner-draw messages go to the parent, which reflects them here: create as the site's child, then
        // make the window a popup the site owns.
        if (!CreateEx(dwExStyle, _T("LISTBOX"), _T(""), dwStyle | WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | LBS_NOTIFY,
                      CRect(0, 0, 0, 50), pSite, 0))
            return;
        ::SetParent(m_hWnd, NULL);
        // The style has to change from child to popup before the next call, since GWLP_HWNDPARENT
        // sets the owner of a popup window but the parent of a child.
        ModifyStyle(WS_CHILD, WS_POPUP);
        ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT, (LONG_PTR)hWndSite);
    }
    else if (!CreateEx(dwExStyle, _T("LISTBOX"), _T(""), dwStyle | WS_POPUP | WS_CLIPCHILDREN | WS_VSCROLL, 0, 0, 0,
                         50, NULL, NULL))
    {
        return;
    }

    // With list icons the rows are made as high as an icon and 4 pixels more: a 16 pixel icon
    // gives rows of 20. Without an icon the list box keeps its own row height.
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && m_nListIconId != -1)
    {
        CQKVImageManagerIcon* pIcon = pCommandBars->GetImageManager()->GetImage(m_nListIconId, 0);
        if (pIcon)
            SendMessage(LB_SETITEMHEIGHT, 0, pIcon->GetHeight() + 4);
    }
}

int CQKVControlComboBoxList::GetCount() const
{
    return m_hWnd ? (int)::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0) : 0;
}

int CQKVControlComboBoxList::GetCurSel() const
{
    return m_hWnd ? (int)::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0) : -1;
}

// Finds an item that begins with the text, ignoring case. The search starts after nStartAfter and
// wraps round; -1 searches from the first item, and the result is -1 when nothing matches.
int CQKVControlComboBoxList::FindString(int nStartAfter, LPCTSTR lpszText) const
{
    return m_hWnd ? (int)::SendMessage(m_hWnd, LB_FINDSTRING, nStartAfter, (LPARAM)lpszText) : -1;
}

int CQKVControlComboBoxList::FindStringExact(int nStartAfter, LPCTSTR lpszText) const
{
    return m_hWnd ? (int)::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, nStartAfter, (LPARAM)lpszText) : -1;
}

int CQKVControlComboBoxList::SetTopIndex(int nIndex)
{
    return m_hWnd ? (int)::SendMessage(m_hWnd, LB_SETTOPINDEX, nIndex, 0) : -1;
}

// Moves the list's selection alone. The field text and the notifications follow only when the
// caller goes on to OnSelChanged.
void CQKVControlComboBoxList::SetCurSel(int nIndex)
{
    if (m_hWnd)
        ::SendMessage(m_hWnd, LB_SETCURSEL, nIndex, 0);
}

// The text is emptied first, so a missing window or an index out of range gives an empty string.
// The buffer has one character more than the length for the closing zero.
void CQKVControlComboBoxList::GetText(int nIndex, CString& strText) const
{
    strText.Empty();
    if (!m_hWnd)
        return;
    int nLength = (int)::SendMessage(m_hWnd, LB_GETTEXTLEN, nIndex, 0);
    if (nLength == LB_ERR)
        return;
    ::SendMessage(m_hWnd, LB_GETTEXT, nIndex, (LPARAM)strText.GetBuffer(nLength + 1));
    strText.ReleaseBuffer(nLength);
}

// Opens the list in a fixed order: remember the control, make the window, let the owner's site
// prepare it, start tracking, then measure and place it. Returns FALSE when there is no window or
// the control is not a combo box.
BOOL CQKVControlComboBoxList::Popup(CQKVControl* pControlPopup, BOOL bSelectFirst)
{
    (void)bSelectFirst;
    m_pControlPopup = pControlPopup;
    CreateListBox();
    CQKVControlComboBox* pCombo = GetComboBox();
    if (!m_hWnd || !pCombo)
        return FALSE;
    SetFont(GetPaintManager()->GetRegularFont(), FALSE);
    // The site gets this message before the height is worked out, so items added while it is
    // handled are counted below. The window is tested again afterwards because foreign code has
    // run in between.
    CWnd* pOwnerSite = GetOwnerSite();
    if (pOwnerSite && pOwnerSite->GetSafeHwnd())
        pOwnerSite->SendMessage(QKVWM_POPUPOPENING, 0, (LPARAM)this);
    if (!m_hWnd)
        return FALSE;

    // WS_EX_LAYOUTRTL mirrors the whole window, so the separate right-to-left styles are taken off
    // with it; mirroring and those styles together would turn the text and scroll bar twice.
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && pCommandBars->IsLayoutRTL())
        ModifyStyleEx(WS_EX_LAYOUTRTL, WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR);
    else
        ModifyStyleEx(WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR, 0);

    // Tracking starts before the measuring, as SetTrackingMode sends CBN_DROPDOWN and the receiver
    // may still change the items.
    SetTrackingMode(TRUE, FALSE, FALSE);
    UpdateDirection();
    int nItemHeight = (int)SendMessage(LB_GETITEMHEIGHT, 0, 0);
    // The height is that of the items, but at least one row and at most the combo box's item
    // limit, plus 4 pixels for the client edge. With rows of 16 and a limit of 12, 30 items give
    // 12 * 16 + 4 = 196 and an empty list gives 20. A width of 0 means as wide as the combo box.
    int nLines = QKVMin(pCombo->GetDropDownItemCount(), QKVMax(GetCount(), 1));
    int nWidth = m_nDropDownWidth > 0 ? m_nDropDownWidth : pCombo->GetRect().Width();
    Reposition(CSize(nWidth, nItemHeight * nLines + 4));
    EnableWindow(TRUE);
    return TRUE;
}

// Opening and closing meet here. The mouse lock taken on opening is given back on closing, so both
// run only after the base class has accepted the change of mode.
BOOL CQKVControlComboBoxList::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    CQKVControlComboBox* pCombo = GetComboBox();
    if (!CQKVControlComboBoxPopupBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard))
        return FALSE;
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    if (bMode)
    {
        pMouseManager->LockMouseMove();
        if (pCombo)
        {
            // The list is matched to the field before CBN_DROPDOWN, so the receiver already sees
            // the selection that fits the text.
            pCombo->SyncListWithEdit();
            pCombo->NotifySiteCode(CBN_DROPDOWN);
        }
        return TRUE;
    }
    // The combo box is told before m_pControlPopup is cleared at the end; from then on GetComboBox
    // gives NULL until the next Popup.
    if (pCombo)
        pCombo->NotifySiteCode(CBN_CLOSEUP);
    pMouseManager->UnlockMouseMove();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    m_pControlPopup = NULL;
    return TRUE;
}

// Keys while the list is open. 1 means handled here and 0 lets the key go on: during IME input
// keys belong to the input method, and a focused combo box treats Escape itself. Return takes the
// present selection.
int CQKVControlComboBoxList::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    CQKVControlComboBox* pCombo = GetComboBox();
    if (!pCombo)
        return CQKVPopupBar::OnHookKeyDown(nChar, lParam);
    CQKVControlComboBoxEditCtrl* pEdit = pCombo->GetEditCtrl();
    if (pEdit && pEdit->IsImeMode())
        return 0;
    switch (nChar)
    {
    case VK_ESCAPE:
        if (pCombo->IsFocused())
            return 0;
        OnTrackLost();
        return 1;
    case VK_TAB:
        return 0;
    case VK_RETURN:
        pCombo->OnExecute();
        return 1;
    }
    return ProcessHookKeyDown(pCombo, nChar, lParam);
}

int CQKVControlComboBoxList::ProcessHookKeyDown(CQKVControlComboBox* pComboBox, UINT nChar, LPARAM lParam)
{
    int nFilter = FilterComboKey(pComboBox, nChar);
    if (nFilter >= 0)
        return nFilter;
    if (!m_hWnd)
        return 0;
    int nOldSel = GetCurSel();
    // The list box's own window procedure moves the selection. With an edit field just list keys
    // get this far, so no character message is needed.
    if (pComboBox->GetEditCtrl())
    {
        DefWindowProc(WM_KEYDOWN, nChar, lParam);
    }
    else
    {
        // The list box's own keys, and the character of a letter for its type-ahead.
        MSG msg = {m_hWnd, WM_KEYDOWN, (WPARAM)nChar, lParam, 0, {0, 0}};
        ::TranslateMessage(&msg);
        DefWindowProc(WM_KEYDOWN, nChar, lParam);
        // TranslateMessage has posted the character to the list box. It is taken from the queue
        // and handled right away, so that the comparison of selections below already sees the
        // type-ahead's result.
        MSG msgChar;
        if (::PeekMessage(&msgChar, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE))
            DefWindowProc(WM_CHAR, msgChar.wParam, msgChar.lParam);
    }
    OnKeySelectionMoved(pComboBox, nOldSel);
    return 1;
}

// While the list is open the wheel scrolls it, whichever window the message was meant for, and 1
// keeps the message from going further.
int CQKVControlComboBoxList::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    if (m_bTracking && nMessage == WM_MOUSEWHEEL && m_hWnd)
    {
        DefWindowProc(WM_MOUSEWHEEL, wParam, lParam);
        return 1;
    }
    return CQKVControlComboBoxPopupBar::OnHookMessage(hWnd, nMessage, wParam, lParam, lResult);
}

// The list box draws into a bitmap that is then copied to the screen in one step, which avoids
// flicker. The background is filled first because rows may not cover the whole client area.
void CQKVControlComboBoxList::PaintList()
{
    CPaintDC dcPaint(this);
    CRect rc;
    GetClientRect(&rc);
    CDC dc;
    dc.CreateCompatibleDC(&dcPaint);
    CBitmap bmp;
    // The sizes are kept at 1 or more, as a zero size would give a monochrome bitmap.
    bmp.CreateCompatibleBitmap(&dcPaint, QKVMax(rc.Width(), 1), QKVMax(rc.Height(), 1));
    CBitmap* pOld = dc.SelectObject(&bmp);
    dc.FillSolidRect(rc, ::GetSysColor(COLOR_WINDOW));
    DefWindowProc(WM_PRINTCLIENT, (WPARAM)dc.GetSafeHdc(), PRF_CLIENT);
    dcPaint.BitBlt(0, 0, rc.Width(), rc.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap is declared after the DC and so destroyed before it; it must be deselected by
    // then.
    dc.SelectObject(pOld);
}

// Two nested rectangles of one pixel each, the outer in the frame colour and the inner in the
// window colour, cover the 2 pixel client edge that CreateListBox asks for.
void CQKVControlComboBoxList::PaintFrame()
{
    CWindowDC dc(this);
    CRect rc;
    GetWindowRect(&rc);
    rc.OffsetRect(-rc.left, -rc.top);
    CQKVPaintManager* pPaintManager = GetPaintManager();
    COLORREF clrFrame = pPaintManager->GetColor(43);
    dc.Draw3dRect(rc, clrFrame, clrFrame);
    rc.DeflateRect(1, 1);
    COLORREF clrInside = pPaintManager->GetColor(COLOR_WINDOW);
    dc.Draw3dRect(rc, clrInside, clrInside);
}

// The drop-down list of a combo box, a real list box inside the popup: it paints itself, the item under
// the mouse becomes the selection, and releasing the button picks it and runs the combo box's command.
// Presses do nothing so the list never takes the focus from the field.
LRESULT CQKVControlComboBoxList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window is a list box: the bar's own painting and mouse handling stay out of it.
    switch (message)
    {
    case WM_PAINT:
        PaintList();
        return 0;
    case WM_NCPAINT:
        // The list box's own non-client drawing that the frame leaves visible is its scroll bar, which
        // mostly looks as it did when the list last opened.
        if (!m_scrollBarPicture.Draw(m_hWnd))
        {
            DefWindowProc(message, wParam, lParam);
            m_scrollBarPicture.Keep(m_hWnd);
        }
        PaintFrame();
        return 0;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // The stored scroll bar picture shows the old look; dropping it makes the next WM_NCPAINT
        // draw a new one.
        m_scrollBarPicture.Reset();
        break;
    case WM_MOUSEMOVE:
    {
        // LB_ITEMFROMPOINT gives the nearest item in the low word and a non-zero high word when
        // the point is outside the client area. The selection is set just when the item differs,
        // which saves redrawing. The field keeps its text meanwhile, as OnSelChanged waits for the
        // button's release.
        DWORD dwItem = (DWORD)DefWindowProc(LB_ITEMFROMPOINT, 0, lParam);
        if (HIWORD(dwItem) == 0 && (int)LOWORD(dwItem) != GetCurSel())
            SetCurSel(LOWORD(dwItem));
        // Then as over any popup: the combo stays selected in its bar.
        CQKVPopupBar::OnMouseMove((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return 0;
    case WM_LBUTTONUP:
    {
        CQKVControlComboBox* pCombo = GetComboBox();
        if (pCombo)
        {
            // The command can close the list, which clears m_pControlPopup, and may even remove
            // the combo box. The local pointer and the extra reference keep the object alive until
            // both calls are done.
            pCombo->InternalAddRef();
            pCombo->OnSelChanged();
            pCombo->OnExecute();
            pCombo->InternalRelease();
        }
        return 0;
    }
    // Answering MA_NOACTIVATE keeps a click from activating the popup, so the window being worked
    // in stays active.
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    // Creation and destruction still pass through the bar's own handling, which the framework's
    // window object needs to keep in step with its window.
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
        return CQKVControlComboBoxPopupBar::WindowProc(message, wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
}

// Owner-draw messages that the parent reflects arrive here and end at the combo box. Returning
// TRUE tells the framework that the message has been dealt with.
BOOL CQKVControlComboBoxList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM)
    {
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    if (message == WM_MEASUREITEM)
    {
        MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CQKVControlComboBoxPopupBar::OnChildNotify(message, wParam, lParam, pResult);
}

void CQKVControlComboBoxList::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CQKVControlComboBox* pCombo = GetComboBox();
    if (pCombo)
        pCombo->DrawItem(lpDrawItemStruct);
}

void CQKVControlComboBoxList::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    CQKVControlComboBox* pCombo = GetComboBox();
    if (pCombo)
        pCombo->MeasureItem(lpMeasureItemStruct);
}

// The icon id and the style are taken over before CreateListBox, which reads both while making the
// window. The items are then added as strings, read from the other list's window.
void CQKVControlComboBoxList::Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive)
{
    CQKVControlComboBoxPopupBar::Copy(pCommandBar, bRecursive);
    CQKVControlComboBoxList* pOther = dynamic_cast<CQKVControlComboBoxList*>(pCommandBar);
    if (!pOther || pOther == this)
        return;
    m_nListIconId = pOther->m_nListIconId;
    m_dwListBoxStyle = pOther->m_dwListBoxStyle;
    CreateListBox();
    for (int i = 0; i < pOther->GetCount(); i++)
    {
        CString strItem;
        pOther->GetText(i, strItem);
        SendMessage(LB_ADDSTRING, 0, (LPARAM)(LPCTSTR)strItem);
    }
}

CQKVCommandBar* CQKVControlComboBoxList::Clone(BOOL bRecursive)
{
    return CQKVControlComboBoxPopupBar::Clone(bRecursive);
}

// The items are saved as a count followed by Item0, Item1 and so on in a section of their own.
// ListIconId exists from schema 24 on; with older archives the member keeps its value.
void CQKVControlComboBoxList::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControlComboBoxPopupBar::DoPropExchange(pPX);
    if (pPX->GetSchema() > 23)
        QKVExchangeLong(pPX, _T("ListIconId"), m_nListIconId, -1);
    CQKVPropExchangeSection secItems(pPX->GetSection(_T("Items")));
    if (pPX->IsStoring())
    {
        int nCount = GetCount();
        secItems->WriteCount((DWORD)nCount);
        for (int i = 0; i < nCount; i++)
        {
            CString strName, strItem;
            strName.Format(_T("Item%i"), i);
            GetText(i, strItem);
            QKVExchangeString(secItems, strName, strItem, _T(""));
        }
        return;
    }
    // The items go straight into the window, so it must exist before they are read; the loop stops
    // at once if it could not be made.
    CreateListBox();
    int nCount = (int)secItems->ReadCount();
    for (int i = 0; i < nCount && m_hWnd; i++)
    {
        CString strName, strItem;
        strName.Format(_T("Item%i"), i);
        // A damaged count ends at the first item that is not there.
        if (!QKVExchangeString(secItems, strName, strItem, _T("")))
            break;
        SendMessage(LB_ADDSTRING, 0, (LPARAM)(LPCTSTR)strItem);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The combo box: construction

CQKVControlComboBox::CQKVControlComboBox(CQKVCommandBars* pCommandBars)
    : m_pEdit(NULL), m_bDropDown(FALSE), m_comboStyle(0), m_nLastSel(-1), m_bDelayReposition(FALSE),
      m_bThemeChanged(FALSE), m_nLabelWidth(0), m_nThumbWidth(0), m_bAutoComplete(FALSE), m_bIgnoreAutoComplete(FALSE),
      m_dwShellAutoCompleteFlags(0), m_bFocused(FALSE), m_nEditIconId(0), m_bSelEndOk(FALSE),
      m_nDropDownItemCount(12), m_bEditTextDirty(TRUE), m_pAutoCompleteWnd(NULL), m_dwEditStyle(0), m_nCurSel(-1),
      m_bUpdating(FALSE)
{
    m_controlType = qkvControlTypeComboBox;
    m_nWidth = 100;
    // The list box window is made along with the combo box, so items can be added before the list
    // has ever been opened. SetCommandBar takes the list over, and the reference from its creation
    // is then given up.
    CQKVControlComboBoxList* pList = (CQKVControlComboBoxList*)RUNTIME_CLASS(CQKVControlComboBoxList)->CreateObject();
    pList->SetCommandBars(pCommandBars);
    pList->CreateListBox();
    SetCommandBar(pList);
    pList->InternalRelease();
}

CQKVControlComboBox::~CQKVControlComboBox()
{
    // The completion helper was made from the edit control, so it goes first. The window is
    // destroyed next, while m_pEdit still points to its object, and the object goes last.
    delete m_pAutoCompleteWnd;
    m_pAutoCompleteWnd = NULL;
    DestroyEditWindow();
    delete m_pEdit;
    m_pEdit = NULL;
}

CQKVControlComboBoxEditCtrl* CQKVControlComboBox::CreateEditControl()
{
    return new CQKVControlComboBoxEditCtrl(this);
}

void CQKVControlComboBox::DestroyEditWindow()
{
    if (m_pEdit && m_pEdit->GetSafeHwnd())
        m_pEdit->DestroyWindow();
}

CQKVControlComboBoxPopupBar* CQKVControlComboBox::GetListBar() const
{
    return dynamic_cast<CQKVControlComboBoxPopupBar*>(m_pCommandBar);
}

HWND CQKVControlComboBox::GetListBoxWindow() const
{
    CQKVControlComboBoxList* pList = dynamic_cast<CQKVControlComboBoxList*>(m_pCommandBar);
    return pList ? pList->GetSafeHwnd() : NULL;
}

// ---------------------------------------------------------------------------------------------------------------
// Selection and text

int CQKVControlComboBox::GetCurSel() const
{
    // The list's selection counts whenever there is a list; m_nCurSel stands in when the command
    // bar is not a combo box drop-down.
    CQKVControlComboBoxPopupBar* pList = GetListBar();
    return pList ? pList->GetCurSel() : m_nCurSel;
}

void CQKVControlComboBox::SetCurSel(int nIndex)
{
    // Both values are compared because keys and mouse move the list's selection without touching
    // m_nCurSel. If m_nCurSel is 2 and Down has moved the list to 3, SetCurSel(2) still has to
    // move it back, and SetCurSel(3) still has to store the 3 and report it.
    if (nIndex == GetCurSel() && nIndex == m_nCurSel)
        return;
    m_nCurSel = nIndex;
    if (CQKVControlComboBoxPopupBar* pList = GetListBar())
        pList->SetCurSel(nIndex);
    OnSelChanged();
}

CString CQKVControlComboBox::GetListBoxText() const
{
    CString strText;
    CQKVControlComboBoxPopupBar* pList = GetListBar();
    int nSel = pList ? pList->GetCurSel() : -1;
    if (nSel >= 0)
        pList->GetText(nSel, strText);
    return strText;
}

CString CQKVControlComboBox::GetEditText() const
{
    // The window is asked only after its text has changed; otherwise the stored copy is returned.
    // The copy also serves while there is no window.
    if (m_pEdit && m_pEdit->GetSafeHwnd() && m_bEditTextDirty)
    {
        m_strEditText = m_pEdit->GetText();
        m_bEditTextDirty = FALSE;
    }
    return m_strEditText;
}

void CQKVControlComboBox::SetEditText(const CString& strText)
{
    // Equal text is not written again, which saves a needless change message and leaves the caret
    // where it is.
    if (m_pEdit && m_pEdit->GetSafeHwnd() && m_pEdit->GetText() != strText)
        m_pEdit->SetWindowTextProgrammatic(strText);
    // Stored after the window has been written, since that write can come back through
    // OnEditWindowTextChanged and mark the copy as out of date. The last line then makes it valid
    // again.
    m_strEditText = strText;
    m_bEditTextDirty = FALSE;
}

// The hint is put into the field as ordinary text and recognised by comparison, with no flag of
// its own. Code that changes the hint must therefore take the old one out of the field first.
BOOL CQKVControlComboBox::IsHintShown() const
{
    CString strHint = GetEditHint();
    return !strHint.IsEmpty() && GetEditText() == strHint;
}

CString CQKVControlComboBox::GetEditTextExceptHint() const
{
    return IsHintShown() ? CString() : GetEditText();
}

void CQKVControlComboBox::SetEditTextOrHint(const CString& strText)
{
    SetEditText(strText.IsEmpty() ? GetEditHint() : strText);
}

// The combo box's own hint wins; the action's is used when it has none.
CString CQKVControlComboBox::GetEditHint() const
{
    if (!m_strEditHint.IsEmpty())
        return m_strEditHint;
    return m_pAction ? m_pAction->GetEditHint() : CString();
}

void CQKVControlComboBox::SetEditHint(LPCTSTR lpszHint)
{
    // The old hint has to leave the field before the member changes, or IsHintShown would no
    // longer know it and it would remain as if typed.
    if (IsHintShown())
        SetEditText(CString());
    m_strEditHint = lpszHint;
    if (GetEditText().IsEmpty() && !GetEditHint().IsEmpty())
        SetEditText(GetEditHint());
    if (m_pEdit)
        m_pEdit->UpdateCharFormat();
}

// Moves the list to the item that fits the field, without writing back to the field. It does
// nothing while m_bUpdating shows that the text came from the list or from completion.
void CQKVControlComboBox::SyncListWithEdit()
{
    CQKVControlComboBoxPopupBar* pList = GetListBar();
    if (m_bUpdating || !m_pEdit || !m_pEdit->GetSafeHwnd() || !pList)
        return;
    CString strText = GetEditText();
    // The exact search starts after item 0 and wraps, so item 0 is tried last.
    int nIndex = pList->FindStringExact(0, strText);
    if (nIndex >= 0)
    {
        pList->SetCurSel(nIndex);
        return;
    }
    // Without an exact match the list scrolls to the first item found that begins with the text
    // but ends with no selection. With the items Arial, Courier and Times, the text "Cou" brings
    // Courier to the top, and GetCurSel then gives -1.
    nIndex = pList->FindString(0, strText);
    pList->SetTopIndex(nIndex);
    pList->SetCurSel(nIndex);
    pList->SetCurSel(-1);
}

// ---------------------------------------------------------------------------------------------------------------
// Style

void CQKVControlComboBox::SetDropDown(BOOL bDropDown)
{
    m_bDropDown = bDropDown;
    // The test is on m_pEdit and not on the old flag, so calling this again with the same value
    // changes nothing, and DoPropExchange can call it after loading the flag directly. The window
    // itself is made later, by SetRect.
    if (bDropDown && !m_pEdit)
    {
        m_pEdit = CreateEditControl();
    }
    else if (!bDropDown && m_pEdit)
    {
        DestroyEditWindow();
        delete m_pEdit;
        m_pEdit = NULL;
    }
}

void CQKVControlComboBox::EnableShellAutoComplete(DWORD dwFlags)
{
    // The flags are kept even without an edit control. When they are not 0, SetRect calls this
    // again after making the window, so that the helper is tied to the new one.
    m_dwShellAutoCompleteFlags = dwFlags;
    delete m_pAutoCompleteWnd;
    m_pAutoCompleteWnd = NULL;
    if (m_pEdit)
        m_pAutoCompleteWnd = m_pEdit->CreateAutoComplete(dwFlags);
}

// The combo's own state decides: the field of a hidden bar is hidden with it, and shows with it again
// without waiting for a layout.
void CQKVControlComboBox::UpdateEditVisibility()
{
    if (m_pEdit)
        m_pEdit->UpdateVisibility(this, FALSE);
}

void CQKVControlComboBox::SetLabelWidth(int nWidth)
{
    // SetRect does nothing for an unchanged rectangle; the flag makes it place the field again,
    // because the field's left edge depends on this width.
    if (m_nLabelWidth != nWidth)
        m_bThemeChanged = TRUE;
    m_nLabelWidth = nWidth;
}

void CQKVControlComboBox::SetThumbWidth(int nWidth)
{
    if (m_nThumbWidth != nWidth)
        m_bThemeChanged = TRUE;
    m_nThumbWidth = nWidth;
}

CQKVImageManagerIcon* CQKVControlComboBox::GetEditIcon() const
{
    if (m_nEditIconId <= 0)
        return NULL;
    CQKVImageManager* pImageManager = GetImageManager();
    return pImageManager ? pImageManager->GetImage(m_nEditIconId, 0) : NULL;
}

void CQKVControlComboBox::AdjustEditRect(CRect& rc)
{
    // The field starts to the right of its icon, with a gap of 2 pixels. DrawEditText moves its
    // text by the same amount, so the two must change together.
    if (CQKVImageManagerIcon* pIcon = GetEditIcon())
        rc.left += pIcon->GetWidth() + 2;
}

// ---------------------------------------------------------------------------------------------------------------
// Layout of the edit window

// Places the combo box and its edit window. The window is made again when its parent or direction no
// longer fit or a move was delayed, keeping the typed text; nothing is done when neither the place nor
// the look changed, so frequent layouts do not flicker the field.
void CQKVControlComboBox::SetRect(CRect rcControl)
{
    // Read before the window may be destroyed, and without the hint, so that a hint is not carried
    // over as typed text.
    CString strText = GetEditTextExceptHint();
    HWND hWndBar = m_pParent ? m_pParent->GetSafeHwnd() : NULL;
    if (m_pEdit && m_pEdit->GetSafeHwnd() &&
        (m_bDelayReposition || (m_pEdit->GetExStyle() & WS_EX_LAYOUTRTL) ||
         ::GetParent(m_pEdit->GetSafeHwnd()) != hWndBar))
        DestroyEditWindow();
    m_bDelayReposition = FALSE;

    // A missing window counts as a change, so if CreateEdit fails below, the next layout tries
    // again even at the same place.
    BOOL bNoWindow = m_pEdit && !m_pEdit->GetSafeHwnd();
    if (rcControl == m_rcControl && !bNoWindow && !m_bThemeChanged)
        return;
    m_rcControl = rcControl;
    if (!m_pEdit || !hWndBar)
    {
        m_bThemeChanged = FALSE;
        return;
    }

    if (!m_pEdit->GetSafeHwnd())
    {
        if (!m_pEdit->CreateEdit(m_dwEditStyle | WS_CHILD | ES_AUTOHSCROLL, m_pParent))
            return;
        if (!GetEnabled())
            m_pEdit->EnableWindow(FALSE);
        if (m_dwShellAutoCompleteFlags)
            EnableShellAutoComplete(m_dwShellAutoCompleteFlags);
    }
    m_pEdit->SetFont(GetPaintManager()->GetRegularFont(), FALSE);
    m_pEdit->SetMargins(0, 0);
    m_pEdit->UpdateCharFormat();
    // A focused field keeps its text: if it is empty, SetEditTextOrHint would put the hint in
    // front of the user who is about to type.
    if (::GetFocus() != m_pEdit->GetSafeHwnd())
        SetEditTextOrHint(strText);
    // Repeated because the text set just before may have brought in the hint, which
    // GetEditCharFormat turns grey.
    m_pEdit->UpdateCharFormat();
    m_pEdit->SetOpaquePaint(IsInRibbonCaption());

    // The label lies to the left of the field and the drop-down button to the right. For a control
    // from 0 to 100 with a label of 30 and a button of 12, the field runs from 34 to 85.
    CRect rcEdit(rcControl.left + m_nLabelWidth + 4, rcControl.top + 3, rcControl.right - (m_nThumbWidth + 3),
                 rcControl.bottom - 3);
    AdjustEditRect(rcEdit);
    m_pEdit->MoveWindow(rcEdit, TRUE);
    UpdateEditVisibility();
    m_bThemeChanged = FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Focus, list, execution

void CQKVControlComboBox::OnMouseMove(CPoint point)
{
    CQKVControlPopup::OnMouseMove(point);
    if (!GetEnabled() || !m_bSelected)
        return;
    CRect rcButton(m_rcControl.right - m_nThumbWidth, m_rcControl.top, m_rcControl.right, m_rcControl.bottom);
    // m_bSelected is more than a flag here: 5 means that the mouse is over the drop-down button
    // and 1 that it is over the rest. With a right edge of 200 and a button of 12, x from 188 to
    // 199 gives 5. The bar is redrawn just when the value changes.
    int nSelected = m_bSelected;
    if (rcButton.PtInRect(point))
        nSelected = 5;
    else if (m_bSelected == 5)
        nSelected = 1;
    if (nSelected != m_bSelected)
    {
        m_bSelected = nSelected;
        RedrawParent(FALSE);
    }
}

void CQKVControlComboBox::SetFocused(BOOL bFocused)
{
    // Setting the flag before anything else ends the recursion: moving the window focus leads to
    // OnEditSetFocus or OnEditKillFocus, which call back here and return at once. It also keeps
    // the mouse lock and its release in pairs.
    if (m_bFocused == bFocused)
        return;
    m_bFocused = bFocused;
    HWND hWndEdit = m_pEdit ? m_pEdit->GetSafeHwnd() : NULL;
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    if (bFocused)
    {
        // The starting point for a later cancel: Escape, or leaving without executing, goes back
        // to this selection.
        m_nLastSel = GetCurSel();
        m_bSelEndOk = FALSE;
        if (hWndEdit && ::GetFocus() != hWndEdit)
            ::SetFocus(hWndEdit);
        if (m_pParent)
        {
            m_pParent->SetTrackingMode(TRUE, FALSE);
            m_pParent->SetSelected(m_nIndex);
        }
        pMouseManager->LockMouseMove();
        NotifySiteCode(CBN_SETFOCUS);
        return;
    }
    // A combo box without a field drops a selection that was not confirmed. While its list is
    // still open this is left to OnSetPopup, which runs when the list closes.
    if (!m_bSelEndOk && !IsPopupOpen() && !m_pEdit)
    {
        SetCurSel(m_nLastSel);
        NotifySiteCode(CBN_SELENDCANCEL);
    }
    // The focus is handed back only if the field still has it; when the user has already gone to
    // another window, that window keeps it.
    if (hWndEdit && ::GetFocus() == hWndEdit && m_pParent)
        ::SetFocus(m_pParent->GetFocusReturnWindow());
    pMouseManager->UnlockMouseMove();
    NotifySiteCode(CBN_KILLFOCUS);
    RedrawParent(FALSE);
}

BOOL CQKVControlComboBox::OnSetPopup(BOOL bPopup)
{
    if (bPopup)
    {
        // Each opening starts a new choice: it counts as cancelled until OnExecute confirms it,
        // and the present selection is the one to go back to.
        m_bSelEndOk = FALSE;
        m_nLastSel = GetCurSel();
        // The shell's suggestions and the combo box's own list are not shown together;
        // WM_LBUTTONDOWN aside, the edit window does the reverse when suggestions appear.
        if (m_pAutoCompleteWnd)
            m_pAutoCompleteWnd->HideDropDown();
        HWND hWndEdit = m_pEdit ? m_pEdit->GetSafeHwnd() : NULL;
        if (hWndEdit && ::GetFocus() != hWndEdit)
            ::SetFocus(hWndEdit);
    }
    else
    {
        // While the combo box keeps the focus the moved selection stays, and SetFocused decides
        // about it later. With an edit field the text is the value, so nothing is taken back.
        if (!m_bSelEndOk && !m_bFocused && !m_pEdit)
            SetCurSel(m_nLastSel);
        if (!m_bSelEndOk)
            NotifySiteCode(CBN_SELENDCANCEL);
    }
    return CQKVControlPopup::OnSetPopup(bPopup);
}

void CQKVControlComboBox::OnExecute()
{
    // CBN_SELENDOK stands for a choice from the list. Text entered in the field with the list
    // closed runs the command without it.
    if (GetCurSel() != -1 && (IsPopupOpen() || (!m_pEdit && m_bFocused)))
        NotifySiteCode(CBN_SELENDOK);
    // Set before the base class runs, so that a list closing during the command is not taken for a
    // cancelled choice and rolled back.
    m_bSelEndOk = TRUE;
    m_nLastSel = GetCurSel();
    CQKVControlPopup::OnExecute();
}

void CQKVControlComboBox::OnEditWindowTextChanged()
{
    m_bEditTextDirty = TRUE;
    // The list's text written into the focused field is a change too; completion and the list sync skip
    // themselves while the list writes.
    if (m_pEdit && ::GetFocus() == m_pEdit->GetSafeHwnd() && !m_pEdit->IsProgrammaticText())
        OnEditChanged();
    if (m_pEdit && m_pEdit->GetSafeHwnd())
    {
        m_pEdit->SetMargins(0, 0);
        m_pEdit->UpdateCharFormat();
    }
}

void CQKVControlComboBox::OnEditChanged()
{
    CQKVControlComboBoxPopupBar* pList = GetListBar();
    // Completion works just for a caret at the end of the text with nothing selected, so that
    // editing in the middle of a word is left alone.
    if (!m_bUpdating && m_bAutoComplete && !m_bIgnoreAutoComplete && m_pEdit && m_pEdit->GetSafeHwnd() && pList)
    {
        CString strTyped = GetEditText();
        int nStart = 0, nEnd = 0;
        m_pEdit->GetSel(nStart, nEnd);
        if (!strTyped.IsEmpty() && nStart == nEnd && nEnd == strTyped.GetLength())
        {
            // With "Cou" typed and an item "Courier", the field becomes "Courier" and characters 3
            // to 7 are selected. The search begins at the first item, and a text that begins no
            // item stays as typed.
            int nIndex = pList->FindString(-1, strTyped);
            if (nIndex >= 0)
            {
                CString strItem;
                pList->GetText(nIndex, strItem);
                m_bUpdating = TRUE;
                SetEditText(strItem);
                m_bUpdating = FALSE;
                // The completed tail stays selected, so typing on replaces it.
                m_pEdit->SendMessage(EM_SETSEL, strItem.GetLength(), strTyped.GetLength());
                m_pEdit->SendMessage(EM_SCROLLCARET);
            }
        }
        // One completion per key: further changes are left alone until OnHookKeyDown sets the flag
        // anew for the next key.
        m_bIgnoreAutoComplete = TRUE;
    }
    SyncListWithEdit();
    NotifySiteCode(CBN_EDITCHANGE);
}

void CQKVControlComboBox::OnSelChanged()
{
    // m_bUpdating covers the write, so that the text coming from the list does not start
    // completion or move the list again. Without a selection the field becomes empty.
    m_bUpdating = TRUE;
    SetEditText(GetListBoxText());
    m_bUpdating = FALSE;
    RedrawParent(FALSE);
    NotifySiteCode(CBN_SELCHANGE);
}

void CQKVControlComboBox::OnEditSetFocus(CWnd* pOldWnd)
{
    // The hint makes way for the user's input. It is removed before m_strLastText is taken, the
    // text that Escape restores.
    if (IsHintShown())
        SetEditText(CString());
    m_strLastText = GetEditTextExceptHint();
    m_bIgnoreAutoComplete = TRUE;
    SyncListWithEdit();
    if (m_pParent)
    {
        // The first window recorded stays, so moving between fields of one bar does not lose the
        // place the focus came from. Without a previous window the bar's site is used.
        if (!m_pParent->GetFocusReturnWindow())
        {
            CWnd* pSite = m_pParent->GetSite();
            HWND hWndOld = pOldWnd ? pOldWnd->GetSafeHwnd() : NULL;
            m_pParent->SetFocusReturnWindow(hWndOld ? hWndOld : (pSite ? pSite->GetSafeHwnd() : NULL));
        }
        // Another control's popup closes; the list this focus comes with stays.
        if (!IsPopupOpen() && m_pParent->GetPopupedIndex() != m_nIndex)
            m_pParent->SetPopuped(-1);
    }
    SetFocused(TRUE);
    if (m_pEdit)
        m_pEdit->UpdateCharFormat();
    if (m_pAutoCompleteWnd)
        m_pAutoCompleteWnd->SetHook(TRUE);
}

void CQKVControlComboBox::OnEditKillFocus()
{
    // An empty field shows its hint again as soon as the focus leaves it.
    if (GetEditText().IsEmpty() && !GetEditHint().IsEmpty())
        SetEditText(GetEditHint());
    SetFocused(FALSE);
    if (IsPopupOpen() && m_pParent)
        m_pParent->SetPopuped(-1);
    if (m_pEdit)
        m_pEdit->UpdateCharFormat();
    if (m_pAutoCompleteWnd)
        m_pAutoCompleteWnd->SetHook(FALSE);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys, wheel, clicks

// Keys for a focused combo box: Escape restores the last text and selection, Alt+arrows and F4 open the
// list, list keys move in it, the rest go to the edit field. Answers 1 when handled, 0 to let the bar have
// the key and 2 to let it reach the field unchanged (as during IME input).
BOOL CQKVControlComboBox::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    if (!m_bFocused)
        return 0;
    // Set anew for each key: after Delete or Backspace completion stays off, or it would put back
    // at once what was just erased.
    m_bIgnoreAutoComplete = nChar == VK_DELETE || nChar == VK_BACK;
    if (m_pEdit && m_pEdit->IsImeMode())
        return 2;
    if (nChar == VK_TAB)
    {
        // Tab goes to the bar unless the completion helper exists and its flags contain 0x8; then
        // it continues to PreTranslateKey below.
        if (!m_pAutoCompleteWnd || !(m_dwShellAutoCompleteFlags & 0x8))
            return 0;
    }
    else if (nChar == VK_RETURN)
    {
        return 0;
    }
    else if (nChar == VK_ESCAPE)
    {
        if (IsPopupOpen() && m_pParent)
            m_pParent->SetPopuped(-1);
        // The selection goes back first, because SetCurSel can write the list's text into the
        // field; the old text must follow, or text that matches no item would be lost.
        SetCurSel(m_nLastSel);
        SetEditTextOrHint(m_strLastText);
        // On a popup bar Escape is used up here, so the popup stays open; on other bars the result
        // is 0 and the bar gets the key too. The parent is looked at before the focus is given up.
        BOOL bPopupBar = m_pParent && m_pParent->GetType() == qkvBarTypePopup;
        SetFocused(FALSE);
        return bPopupBar;
    }

    BOOL bAlt = ::GetKeyState(VK_MENU) < 0;
    // Ctrl must be up because many keyboard layouts report AltGr as Ctrl+Alt, and characters typed
    // that way belong to the field.
    if (m_pEdit && m_pEdit->GetSafeHwnd() && bAlt && ::GetKeyState(VK_CONTROL) >= 0)
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        if (pCommandBars && pCommandBars->OnSysKey(nChar))
            return 1;
    }
    // OnClick with a mouse click's arguments toggles the list: it closes one that is open while
    // the combo box has the focus, and otherwise opens it.
    if ((bAlt && (nChar == VK_UP || nChar == VK_DOWN)) || (!bAlt && nChar == VK_F4))
    {
        OnClick(FALSE, CPoint(0, 0));
        return 1;
    }
    if (m_pAutoCompleteWnd && m_pAutoCompleteWnd->PreTranslateKey(nChar, lParam))
        return 1;
    CQKVControlComboBoxPopupBar* pList = GetListBar();
    // Without an edit field the list gets whatever keys are left, letters included for its
    // type-ahead. With a field it gets the four list keys, and the others go on to the field.
    if (pList && (!m_pEdit || (!bAlt && IsListKey(nChar))))
    {
        pList->ProcessHookKeyDown(this, nChar, lParam);
        return 1;
    }
    if (m_pEdit && m_pEdit->ProcessKey(nChar, lParam))
        return 1;
    return 2;
}

BOOL CQKVControlComboBox::OnHookMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    (void)nFlags;
    (void)pt;
    CQKVControlComboBoxPopupBar* pList = GetListBar();
    if (!m_bFocused || IsPopupOpen() || m_pAutoCompleteWnd || !pList)
        return 0;
    // The wheel acts on a focused, closed combo box like one press of Up or Down for each message,
    // however large zDelta is. An open list scrolls through its own OnHookMessage instead.
    pList->ProcessHookKeyDown(this, zDelta > 0 ? VK_UP : VK_DOWN, 0);
    return 1;
}

void CQKVControlComboBox::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (m_pEdit && m_pEdit->IsImeMode())
        return;
    if (IsCustomizeMode())
    {
        if (m_pParent)
        {
            m_pParent->SetPopuped(-1);
            m_pParent->SetSelected(-1);
        }
        CustomizeStartDrag(pt);
        return;
    }
    if (bKeyboard)
    {
        if (!GetEnabled())
            return;
        // From the keyboard the first click gives the combo box the focus and a second one runs
        // its command.
        if (m_bFocused)
            OnExecute();
        else
            SetFocused(TRUE);
        return;
    }
    // A click while the list is open closes it; passing it on would treat the click as a fresh
    // one.
    if (IsPopupOpen() && m_bFocused && m_pParent)
    {
        m_pParent->SetPopuped(-1);
        return;
    }
    CQKVControlPopup::OnClick(bKeyboard, pt);
}

BOOL CQKVControlComboBox::SetSelected(int bSelected)
{
    if (!CQKVControlPopup::SetSelected(bSelected))
        return FALSE;
    // Losing the selection in the bar also ends the focus, which may roll back an unconfirmed
    // choice. On a bar at the popup position the open list is left alone.
    if (!bSelected)
    {
        SetFocused(FALSE);
        if (IsPopupOpen() && m_pParent && m_pParent->GetPosition() != qkvBarPopup)
            m_pParent->SetPopuped(-1);
    }
    if (m_pEdit)
        m_pEdit->UpdateCharFormat();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Enabling, hiding, parents, actions

void CQKVControlComboBox::SetEnabled(BOOL bEnabled)
{
    CQKVControlPopup::SetEnabled(bEnabled);
    if (m_pEdit && m_pEdit->GetSafeHwnd())
    {
        // GetEnabled is asked again instead of using bEnabled, because the attached action can
        // have a say in the result.
        m_pEdit->EnableWindow(GetEnabled() != 0);
        m_pEdit->UpdateCharFormat();
    }
    RedrawParent(FALSE);
}

BOOL CQKVControlComboBox::SetHideFlags(DWORD dwFlags)
{
    BOOL bChanged = CQKVControlPopup::SetHideFlags(dwFlags);
    UpdateEditVisibility();
    // The bar is laid out again only if the flags changed, as a hidden combo box gives up its
    // space.
    if (bChanged)
        DelayLayoutParent();
    return bChanged;
}

// Calls the base class's SetHideFlags and not the override above, which would ask the bar for
// another layout while one is being worked out. The edit window then has to be updated here.
void CQKVControlComboBox::OnCalcDynamicSize(DWORD dwMode)
{
    // A vertically docked bar has no room for a combo box.
    if (CQKVControlPopup::SetHideFlags(((dwMode & 0x10) ? m_dwHideFlags | qkvHideDockingPosition
                                                          : m_dwHideFlags & ~qkvHideDockingPosition)))
        UpdateEditVisibility();
}

void CQKVControlComboBox::SetParent(CQKVCommandBar* pParent)
{
    // The list box window outlives a change of bar, so its owner is set to the new bar's site. The
    // edit window is a child of the bar and is destroyed when the combo box has none; SetRect
    // makes it again.
    HWND hWndList = GetListBoxWindow();
    CWnd* pSite = pParent ? pParent->GetSite() : NULL;
    if (hWndList && pSite && pSite->GetSafeHwnd())
        ::SetWindowLongPtr(hWndList, GWLP_HWNDPARENT, (LONG_PTR)pSite->GetSafeHwnd());
    if (!pParent)
        DestroyEditWindow();
    CQKVControlPopup::SetParent(pParent);
}

void CQKVControlComboBox::OnRemoved()
{
    UpdateEditVisibility();
    if (!m_pControls)
        DestroyEditWindow();
    CQKVControlPopup::OnRemoved();
}

BOOL CQKVControlComboBox::IsCaptionVisible() const
{
    // Tested before the empty caption, so on a popup the answer is TRUE even without text.
    if (m_pParent && m_pParent->GetType() == qkvBarTypePopup)
        return TRUE;
    if (GetCaption().IsEmpty())
        return FALSE;
    int nStyle = GetStyle();
    if (nStyle == qkvStyleCaptionOnly || nStyle == qkvStyleIconCaption || nStyle == qkvStyleIconAboveCaption)
        return TRUE;
    return m_comboStyle == 1;
}

void CQKVControlComboBox::OnActionChanging(int nProperty)
{
    CQKVControlPopup::OnActionChanging(nProperty);
    // IsHintShown compares with the hint the action holds now, so the old hint has to go before
    // the action takes the new one. OnActionChanged then fills the empty field.
    if (nProperty == qkvActionEditHint && IsHintShown())
        SetEditText(CString());
}

void CQKVControlComboBox::OnActionChanged(int nProperty)
{
    CQKVControlPopup::OnActionChanged(nProperty);
    if (nProperty == qkvActionEditHint)
    {
        if (GetEditText().IsEmpty())
            SetEditTextOrHint(CString());
    }
    else if (nProperty == qkvActionEnabled && m_pEdit && m_pEdit->GetSafeHwnd())
    {
        m_pEdit->EnableWindow(GetEnabled() != 0);
        m_pEdit->UpdateCharFormat();
    }
    else if (nProperty == qkvActionVisible)
    {
        UpdateEditVisibility();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

void CQKVControlComboBox::GetEditCharFormat(CHARFORMAT2W& cf)
{
    // Disabled text and the hint share the grey look, so a change of either state has to be
    // followed by UpdateCharFormat.
    CQKVCommandBarEditCtrl::FillCharFormat(cf, this, !GetEnabled() || IsHintShown());
}

void CQKVControlComboBox::DrawEditText(CDC* pDC, CRect rcText)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    BOOL bEnabled = GetEnabled() != 0;
    if (!m_pEdit && bEnabled && m_bFocused)
        pDC->FillSolidRect(CRect(rcText.left - 1, rcText.top + 1, rcText.right - 1, rcText.bottom - 1),
                           pPaintManager->GetColor(COLOR_HIGHLIGHT));
    if (CQKVImageManagerIcon* pIcon = GetEditIcon())
    {
        int y = rcText.top + (rcText.Height() - pIcon->GetHeight()) / 2;
        pIcon->Draw(pDC, CPoint(rcText.left, y), bEnabled ? pIcon->GetIcon() : pIcon->GetDisabledIcon());
        rcText.left += pIcon->GetWidth() + 2;
    }
    // With an edit field the window shows the text itself, so just the icon is painted here.
    if (m_pEdit)
        return;
    CString strText = GetListBoxText();
    int nColor = !bEnabled ? COLOR_GRAYTEXT : (m_bFocused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    CString strHint = GetEditHint();
    // Without a field the hint is only painted and is never part of the text. It shows for an
    // empty, enabled combo box that does not have the focus.
    if (strText.IsEmpty() && !strHint.IsEmpty() && bEnabled && !m_bFocused)
    {
        strText = strHint;
        nColor = COLOR_GRAYTEXT;
    }
    pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(pPaintManager->GetColor(nColor));
    pDC->DrawText(strText, rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    pDC->SetTextColor(clrOld);
}

void CQKVControlComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CQKVControlComboBoxList* pList = dynamic_cast<CQKVControlComboBoxList*>(m_pCommandBar);
    // An empty list box asks for its focus to be drawn with an item number of -1, for which there
    // is no text.
    if (!pList || (int)lpDrawItemStruct->itemID < 0)
        return;
    CString strText;
    pList->GetText((int)lpDrawItemStruct->itemID, strText);
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CQKVPaintManager* pPaintManager = GetPaintManager();
    BOOL bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    CRect rc(lpDrawItemStruct->rcItem);
    COLORREF clrText =
        pPaintManager->GetRectangleTextColor(bSelected, FALSE, TRUE, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup);
    if (bSelected)
        pPaintManager->DrawRectangle(pDC, rc, TRUE, FALSE, TRUE, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup);
    else
        pDC->FillSolidRect(rc, pPaintManager->GetColor(COLOR_WINDOW));

    int nIconId = pList->GetListIconId();
    CQKVImageManager* pImageManager = GetImageManager();
    if (nIconId != -1 && pImageManager)
    {
        // Rows use consecutive image ids: with a list icon id of 100, row 3 shows image 103. An
        // icon 16 wide moves the text to 16 + 2 + 3 = 21 pixels from the row's left edge; without
        // one it starts at 3.
        CQKVImageManagerIcon* pIcon = pImageManager->GetImage(nIconId + lpDrawItemStruct->itemID, 0);
        if (pIcon)
        {
            int y = rc.top + (rc.Height() - pIcon->GetHeight()) / 2;
            pIcon->Draw(pDC, CPoint(rc.left + 2, y), bSelected ? pIcon->GetHotIcon() : pIcon->GetIcon());
            rc.left += pIcon->GetWidth() + 2;
        }
    }
    CQKVFontDC font(pDC, pPaintManager->GetRegularFont());
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(clrText);
    rc.left += 3;
    pDC->DrawText(strText, rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldMode);
}

// ---------------------------------------------------------------------------------------------------------------
// Copying, comparing, saving

void CQKVControlComboBox::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControlComboBox* pOther = dynamic_cast<CQKVControlComboBox*>(pControl);
    if (pOther && pOther != this)
    {
        m_dwEditStyle = pOther->m_dwEditStyle;
        m_comboStyle = pOther->m_comboStyle;
        // Taken without the hint, so that the other combo box's hint does not become typed text in
        // this one.
        SetEditText(pOther->GetEditTextExceptHint());
        m_strEditHint = pOther->m_strEditHint;
        SetDropDown(pOther->m_bDropDown);
        m_bAutoComplete = pOther->m_bAutoComplete;
        // Follows SetDropDown, since the completion helper can only be made once there is an edit
        // control.
        EnableShellAutoComplete(pOther->m_dwShellAutoCompleteFlags);
        m_nEditIconId = pOther->m_nEditIconId;
        m_nDropDownItemCount = pOther->m_nDropDownItemCount;
    }
    CQKVControlPopup::Copy(pControl, bRecursive);
}

CQKVControl* CQKVControlComboBox::Clone(BOOL bRecursive)
{
    CQKVControlComboBox* pClone = (CQKVControlComboBox*)CQKVControlComboBox::CreateObject();
    pClone->Copy(this, bRecursive);
    return pClone;
}

BOOL CQKVControlComboBox::Compare(CQKVControl* pOther)
{
    return CQKVControlPopup::Compare(pOther) && dynamic_cast<CQKVControlComboBox*>(pOther) != NULL;
}

void CQKVControlComboBox::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControlPopup::DoPropExchange(pPX);
    QKVExchangeBool(pPX, _T("DropDown"), m_bDropDown, TRUE);
    QKVExchangeLong(pPX, _T("Width"), m_nWidth, 0);
    QKVExchangeLong(pPX, _T("ComboStyle"), m_comboStyle, 0);
    // Older archives lack these values. They are then not exchanged, and the members keep what the
    // constructor gave them.
    if (pPX->GetSchema() > 8)
    {
        QKVExchangeString(pPX, _T("EditHint"), m_strEditHint, _T(""));
        QKVExchangeLong(pPX, _T("ShellAutoCompleteFlags"), m_dwShellAutoCompleteFlags, 0);
        QKVExchangeBool(pPX, _T("AutoComplete"), m_bAutoComplete, FALSE);
        QKVExchangeLong(pPX, _T("EditIconId"), m_nEditIconId, 0);
        QKVExchangeLong(pPX, _T("DropDownItemCount"), m_nDropDownItemCount, 12);
    }
    if (pPX->GetSchema() > 16)
        QKVExchangeLong(pPX, _T("EditStyle"), m_dwEditStyle, 0);
    if (pPX->IsLoading())
    {
        // Loading sets the bare members; these two calls make the edit control and the completion
        // helper that go with them, in this order because the helper needs the edit control.
        SetDropDown(m_bDropDown);
        EnableShellAutoComplete(m_dwShellAutoCompleteFlags);
    }
}
