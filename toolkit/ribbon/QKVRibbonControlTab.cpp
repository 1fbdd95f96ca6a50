/*
 * Runs the ribbon's tab row as one object that is both a control on the ribbon bar and the manager
 * of the tabs. Clicks, keys and accessibility calls lead to a change of the selected tab, and
 * SetSelectedItem is where the bar is asked first, its groups are switched and it is told
 * afterwards. On a minimised ribbon the row instead opens a popup holding the selected tab's
 * groups. Most methods reach the bar through m_pParent and must cope with its being absent, not a
 * ribbon or without a window. Accessibility clients address the tabs by 1-based child ids, with 0
 * standing for the row itself.
 */
#include "ribbon/QKVRibbonControlTab.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>

#include "common/QKVImageManager.h"
#include "common/QKVPropExchange.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonPopups.h"
#include "ribbon/QKVRibbonTab.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

// The runtime class chain names CQKVControlPopup because the intermediate base in the header
// declares no runtime class of its own, and the macro takes a single base, so the tab manager side
// is not part of the chain.
IMPLEMENT_DYNCREATE(CQKVRibbonControlTab, CQKVControlPopup)

CQKVRibbonControlTab::CQKVRibbonControlTab() : m_bFocused(FALSE)
{
    m_controlType = qkvControlTypePopup;
    // No command of its own: the idle update must not disable the tab row.
    m_dwFlags = qkvControlFlagNoMovable | qkvControlFlagManualUpdate;
    // Being temporary keeps the row out of CQKVRibbonControls::IsControlStored, so it is neither
    // copied nor stored with the ordinary controls.
    m_bTemporary = TRUE;
    SetAllowReorder(FALSE);
}

CQKVRibbonControlTab::~CQKVRibbonControlTab()
{
    // The tabs go first: their groups still reach the bar through them.
    DeleteAllItems();
}

CQKVRibbonBar* CQKVRibbonControlTab::GetRibbonBar() const
{
    // Gives NULL both when there is no parent and when the parent is some other kind of bar;
    // callers test for it.
    return dynamic_cast<CQKVRibbonBar*>(m_pParent);
}

CQKVRibbonTab* CQKVRibbonControlTab::GetSelectedTab() const
{
    return dynamic_cast<CQKVRibbonTab*>(GetSelectedItem());
}

CQKVRibbonTab* CQKVRibbonControlTab::GetTab(int nIndex) const
{
    return dynamic_cast<CQKVRibbonTab*>(GetItem(nIndex));
}

// ---------------------------------------------------------------------------------------------------------------
// Control

void CQKVRibbonControlTab::SetFocused(BOOL bFocused)
{
    // m_bFocused is set before a tab is chosen, so the SetSelectedItem call below already sees the
    // row as focused and does not close the open popups.
    if (m_bFocused == bFocused)
        return;
    m_bFocused = bFocused;
    // A focused row needs a current tab for the arrow keys to start from. The search begins at -1
    // and steps forward, so index 0 is the first candidate.
    if (bFocused && !GetSelectedItem())
        SetSelectedItem(FindNextFocusable(-1, +1));
    RedrawParent();
}

void CQKVRibbonControlTab::OnUnderlineActivate()
{
    SetFocused(TRUE);
}

// Called when the bar's selection reaches or leaves this control. It brings the keyboard focus
// state into line with the selection and returns TRUE if the value changed.
BOOL CQKVRibbonControlTab::SetSelected(int bSelected)
{
    if (m_bSelected == bSelected)
        return FALSE;
    // Arriving by keyboard on a ribbon that is not minimised closes whatever popup the bar has
    // open. On a minimised ribbon the popup stays, since it may be the one showing this row's
    // groups.
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (IsKeyboardSelected(bSelected) && pRibbonBar && !pRibbonBar->IsRibbonMinimized())
        pRibbonBar->SetPopuped(-1);
    m_bSelected = bSelected;
    if (m_pParent)
        m_pParent->OnControlSelected(bSelected, this);
    if (IsKeyboardSelected(bSelected))
        SetFocused(TRUE);
    if (bSelected)
    {
        // Child ids are 1-based, so the tab at index 2 is announced as child 3.
        NotifyFocusEvent(GetCurSel() + 1);
    }
    else
    {
        SetFocused(FALSE);
        // The point (-1, -1) lies outside the client area, so the tabs handle a mouse move that is
        // over none of them.
        if (m_pParent && m_pParent->GetSafeHwnd())
            PerformMouseMove(m_pParent, CPoint(-1, -1));
    }
    return TRUE;
}

// Keyboard navigation on the focused tab row: left and right move between tabs (swapped for right-to-left
// layouts), down moves into the next control, Enter opens the tab's popup, and space does so only on a
// minimised ribbon.
BOOL CQKVRibbonControlTab::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    (void)lParam;
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (!m_bFocused || !pRibbonBar)
        return FALSE;
    // nKey is the direction as seen in a left-to-right row and picks the case below, while the
    // unswapped nChar is what gets passed on. In a right-to-left layout VK_RIGHT is handled as
    // VK_LEFT and looks for a tab at a lower index, yet PerformKeyDown still receives VK_RIGHT.
    UINT nKey = nChar;
    if (pRibbonBar->IsLayoutRTL() && (nKey == VK_LEFT || nKey == VK_RIGHT))
        nKey = nKey == VK_LEFT ? VK_RIGHT : VK_LEFT;
    if (nKey == VK_UP || nKey == VK_DOWN || nKey == VK_LEFT || nKey == VK_RIGHT)
        pRibbonBar->HideKeyboardTips();

    int nSelected = GetCurSel();
    switch (nKey)
    {
    case VK_LEFT:
        // With no focusable tab left in this direction the key is reported as unhandled, so the
        // caller can use it to leave the row.
        if (FindNextFocusable(nSelected, -1) && pRibbonBar->GetSafeHwnd())
            return PerformKeyDown(pRibbonBar->GetSafeHwnd(), nChar);
        return FALSE;
    case VK_RIGHT:
        if (FindNextFocusable(nSelected, +1) && pRibbonBar->GetSafeHwnd())
            return PerformKeyDown(pRibbonBar->GetSafeHwnd(), nChar);
        return FALSE;
    case VK_DOWN:
    {
        // The key counts as handled even when no control follows.
        int nNext = pRibbonBar->GetControls()->GetNext(m_nIndex, +1);
        if (nNext >= 0)
            pRibbonBar->SetSelected(nNext, 2);
        return TRUE;
    }
    case VK_RETURN:
        ShowPopupBar(TRUE);
        return TRUE;
    case VK_SPACE:
        if (pRibbonBar->IsRibbonMinimized())
        {
            ShowPopupBar(TRUE);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Opens the groups popup for the selected tab and does nothing unless the ribbon is minimised. The
// work of building the popup is in OnSetPopup, which reads the selected tab itself.
void CQKVRibbonControlTab::ShowPopupBar(BOOL bKeyboard)
{
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (!pRibbonBar || !GetSelectedItem() || !pRibbonBar->IsRibbonMinimized())
        return;
    // A popup already open from this row is closed first, so that the calls below open a new one
    // for the tab that is selected now.
    if (pRibbonBar->GetPopupedIndex() == m_nIndex)
    {
        pRibbonBar->SetPopuped(-1);
        if (m_pCommandBar)
            m_pCommandBar->SetTrackingMode(FALSE);
    }
    pRibbonBar->SetTrackingMode(TRUE, FALSE, FALSE);
    pRibbonBar->SetPopuped(m_nIndex, bKeyboard);
}

BOOL CQKVRibbonControlTab::IsPopupBarTracking() const
{
    return m_pCommandBar && m_pCommandBar->IsTrackingMode();
}

// Opening builds a new popup bar for the selected tab, and closing ends the tracking of the
// current one. A refused opening puts m_bPopup back to FALSE, so the flag does not claim a popup
// that was not made.
BOOL CQKVRibbonControlTab::OnSetPopup(BOOL bPopup)
{
    m_bPopup = bPopup;
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (bPopup)
    {
        CQKVRibbonTab* pTab = GetSelectedTab();
        if (!pTab || !pRibbonBar || !pRibbonBar->IsRibbonMinimized())
        {
            m_bPopup = FALSE;
            return FALSE;
        }
        CQKVRibbonTabPopupToolBar* pPopup = new CQKVRibbonTabPopupToolBar(pTab);
        pPopup->SetCommandBars(pRibbonBar->GetCommandBars());
        pPopup->EnableCustomization(FALSE);
        SetCommandBar(pPopup);
        // Gives up the reference held from creation. The popup is still used on the next line, so
        // this relies on SetCommandBar having taken a reference of its own.
        pPopup->InternalRelease();
        pPopup->Popup(this, IsKeyboardSelected(GetSelected()));
    }
    else if (m_pCommandBar)
    {
        m_pCommandBar->SetTrackingMode(FALSE);
    }
    RedrawParent();
    return TRUE;
}

void CQKVRibbonControlTab::AdjustExcludeRect(CRect& rc, BOOL bVertical)
{
    (void)bVertical;
    // Leaves the bottom pixel line of the row out of the excluded rectangle: a height of 24
    // becomes 23.
    rc.bottom -= 1;
}

void CQKVRibbonControlTab::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    (void)bRecursive;
    // Anything that is not a tab row is ignored. Copying onto itself must stop here as well,
    // because DeleteAllItems would empty the source before it was read.
    CQKVRibbonControlTab* pSource = dynamic_cast<CQKVRibbonControlTab*>(pControl);
    if (!pSource || pSource == this)
        return;
    DeleteAllItems();
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    for (int i = 0; i < pSource->GetItemCount(); i++)
    {
        CQKVRibbonTab* pSourceTab = pSource->GetTab(i);
        if (!pSourceTab)
            continue;
        // Creating through the source tab's runtime class keeps derived tab classes intact in the
        // copy.
        CQKVRibbonTab* pTab = dynamic_cast<CQKVRibbonTab*>(pSourceTab->GetRuntimeClass()->CreateObject());
        if (!pTab)
            continue;
        // The tab gets its bars and its place in the row before its contents are copied, so
        // whatever Copy creates can already reach them.
        pTab->SetBars(pRibbonBar, pRibbonBar);
        AddItem(i, pTab);
        pTab->Copy(pSourceTab);
    }
}

CQKVControl* CQKVRibbonControlTab::Clone(BOOL bRecursive)
{
    // The clone is a plain CQKVRibbonControlTab whatever the class of this object; a derived class
    // needs its own override.
    CQKVRibbonControlTab* pClone = new CQKVRibbonControlTab();
    pClone->Copy(this, bRecursive);
    return pClone;
}

// Stores or loads the tabs as one "Tab" section each, with the class record ahead of the tab's own
// data. Loading replaces the current tabs, and an object that cannot be written or created ends
// the exchange with a badClass archive exception.
void CQKVRibbonControlTab::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Tab")));
    if (pPX->IsStoring())
    {
        // The enumerator is told the number of sections when storing; when loading it gets 0 and
        // the loop runs until the position runs out.
        POSITION pos = pEnumerator->GetPosition((DWORD)GetItemCount());
        for (int i = 0; i < GetItemCount() && pos; i++)
        {
            CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
            CObject* pObject = GetItem(i);
            if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVRibbonTab)))
                AfxThrowArchiveException(CArchiveException::badClass);
            if (CQKVRibbonTab* pTab = GetTab(i))
                pTab->DoPropExchange(sec);
        }
        return;
    }

    DeleteAllItems();
    POSITION pos = pEnumerator->GetPosition(0);
    while (pos)
    {
        CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
        sec->SetOwner(this);
        CObject* pObject = NULL;
        if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVRibbonTab)) || !pObject)
            AfxThrowArchiveException(CArchiveException::badClass);
        // The static cast relies on ExchangeObjectInstance having been given the CQKVRibbonTab
        // class to check against.
        CQKVRibbonTab* pTab = static_cast<CQKVRibbonTab*>(pObject);
        // Appended first, so that a failure further in leaves nothing unowned.
        AddItem(-1, pTab);
        pTab->DoPropExchange(sec);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tab manager

void CQKVRibbonControlTab::Reposition()
{
    // The tabs are placed as part of the bar's layout, so a change in the row asks the whole bar
    // to lay itself out again.
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->OnRecalcLayout();
}

CString CQKVRibbonControlTab::GetItemTooltip(const CQKVTabManagerItem* pItem) const
{
    CString str = pItem->GetTooltip();
    return str.IsEmpty() ? pItem->GetCaption() : str;
}

// The path for changing tabs: close popups, stop if nothing changes, ask the bar, switch groups
// and selection with drawing locked, then notify. Passing NULL clears the selection by the same
// path.
void CQKVRibbonControlTab::SetSelectedItem(CQKVTabManagerItem* pItem)
{
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    // Without a bar window there is nothing to ask, redraw or notify, so only the tab manager's
    // own state changes.
    if (!pRibbonBar || !pRibbonBar->GetSafeHwnd())
    {
        CQKVTabManager::SetSelectedItem(pItem);
        return;
    }
    CQKVCommandBars* pCommandBars = pRibbonBar->GetCommandBars();
    // Comes before the test for an unchanged tab, so choosing the current tab again still closes
    // open popups.
    if (!m_bFocused && pItem && !pRibbonBar->IsRibbonMinimized() && pCommandBars)
        pCommandBars->ClosePopups();
    if (GetSelectedItem() == pItem)
        return;
    if (pCommandBars && pCommandBars->GetKeyboardTipsLevel() > 1)
        pCommandBars->HideKeyboardTips();

    CQKVRibbonTab* pTab = dynamic_cast<CQKVRibbonTab*>(pItem);
    // A nonzero result from the bar vetoes the change. Nothing has been altered by then apart from
    // closed popups and hidden key tips.
    if (pRibbonBar->OnTabChanging(pTab))
        return;

    // Group visibility, the selection and the command states change together under the lock, so no
    // half-switched ribbon is painted. UpdateGroupsVisibility gets the new tab as an argument
    // because GetSelectedItem still returns the old one at that point.
    pRibbonBar->LockRedraw();
    pRibbonBar->UpdateGroupsVisibility(pTab);
    CQKVTabManager::SetSelectedItem(pItem);
    pRibbonBar->OnIdleUpdateCmdUI(FALSE, FALSE);
    pRibbonBar->UnlockRedraw();

    // Sent after the lock is lifted and the selection is in place, so a handler that asks for the
    // selected tab gets the new one.
    pRibbonBar->OnTabChanged(pTab);
    NotifySiteCode(QKV_RN_SELECTED);
    if (pItem)
        NotifyFocusEvent(pItem->GetIndex() + 1);
}

// Can return NULL when the current theme has no ribbon paint manager; DrawIcon checks for that.
CQKVTabPaintManager* CQKVRibbonControlTab::GetPaintManager() const
{
    CQKVPaintManager* pPaintManager = m_pParent ? m_pParent->GetPaintManager() : CQKVPaintManager::GetGlobal();
    CQKVRibbonPaintManager* pRibbon = CQKVRibbonPaintManager::From(pPaintManager);
    return pRibbon ? pRibbon->GetTabPaintManager() : NULL;
}

void CQKVRibbonControlTab::RedrawControl(LPCRECT lpRect, BOOL bAnimate)
{
    if (m_pParent)
        m_pParent->Redraw(lpRect, bAnimate);
}

// Serves three questions. With no item it tells whether the row has room for icons at all; with an
// item and bDraw FALSE it tells whether that tab has an icon to show; with bDraw TRUE it also
// draws it.
BOOL CQKVRibbonControlTab::DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const
{
    CQKVTabPaintManager* pPaintManager = GetPaintManager();
    BOOL bShowIcons = pPaintManager && pPaintManager->m_bIconRoom;
    if (!pItem)
        return bShowIcons;
    if (pItem->GetImageIndex() == -1 || !bShowIcons)
        return FALSE;
    CQKVImageManager* pImages = CQKVControl::GetImageManager();
    CQKVImageManagerIcon* pIcon = pImages ? pImages->GetImage((UINT)pItem->GetImageIndex(), szIcon.cx) : NULL;
    if (!pIcon)
        return FALSE;
    if (bDraw)
        pItem->DrawImage(pDC, CRect(pt, szIcon), pIcon);
    return TRUE;
}

void CQKVRibbonControlTab::OnItemClick(CQKVTabManagerItem* pItem)
{
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    CQKVCommandBars* pCommandBars = pRibbonBar ? pRibbonBar->GetCommandBars() : NULL;
    // While customising, the row itself becomes the control being dragged, and the click still
    // selects the tab.
    if (pCommandBars && pCommandBars->IsCustomizeMode() && pRibbonBar->IsCustomizable())
        pCommandBars->SetDragControl(this);
    SetSelectedItem(pItem);
}

// The row ignores the mouse while the mouse manager has tracked popups open.
BOOL CQKVRibbonControlTab::IsMouseLocked() const
{
    CQKVCommandBars* pCommandBars = m_pParent ? m_pParent->GetCommandBars() : NULL;
    CQKVMouseManager* pMouseManager = pCommandBars ? pCommandBars->GetMouseManager() : NULL;
    return pMouseManager && pMouseManager->GetTrackedCount() > 0;
}

BOOL CQKVRibbonControlTab::IsTabRowFocused() const
{
    // Stricter than IsControlFocused: the flag alone is not enough, the bar must also be tracking
    // and be driven by the keyboard.
    return m_bFocused && m_pParent && m_pParent->IsTrackingMode() && m_pParent->GetKeyboardSelection();
}

// ---------------------------------------------------------------------------------------------------------------
// Accessibility

void CQKVRibbonControlTab::NotifyFocusEvent(int nChild) const
{
    // The control's id serves as the object id of the event and nChild as the child id, with 0
    // meaning the row itself.
    if (m_pParent && m_pParent->GetSafeHwnd())
        ::NotifyWinEvent(EVENT_OBJECT_FOCUS, m_pParent->GetSafeHwnd(), m_nId, nChild);
}

CQKVRibbonTab* CQKVRibbonControlTab::GetChildTab(const VARIANT& varChild) const
{
    // GetChildIndex takes a pointer to a non-const VARIANT, so it works on a copy. Child 1 maps to
    // index 0, and 0, the row itself, gives NULL.
    VARIANT var = varChild;
    long nChild = GetChildIndex(&var);
    return nChild > 0 ? GetTab(nChild - 1) : NULL;
}

HRESULT CQKVRibbonControlTab::GetAccessibleChildCount(long* pcountChildren)
{
    if (!pcountChildren)
        return E_INVALIDARG;
    *pcountChildren = GetItemCount();
    return S_OK;
}

HRESULT CQKVRibbonControlTab::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild)
{
    (void)varChild;
    if (!ppdispChild)
        return E_POINTER;
    *ppdispChild = NULL;
    // Tabs have no accessible object of their own. S_FALSE with a NULL pointer tells the client to
    // go on asking this object, using the child id.
    return S_FALSE;
}

HRESULT CQKVRibbonControlTab::GetAccessibleName(VARIANT varChild, BSTR* pszName)
{
    if (GetChildIndex(&varChild) == 0)
        return CQKVControl::GetAccessibleName(varChild, pszName);
    if (!pszName)
        return E_POINTER;
    CQKVRibbonTab* pTab = GetChildTab(varChild);
    // An id with no tab behind it is an invalid argument, unlike id 0, which was passed to the
    // control above. The string returned below belongs to the caller.
    if (!pTab)
        return E_INVALIDARG;
    *pszName = ::SysAllocString(CQKVPaintManager::StripMnemonics(pTab->GetCaption()));
    return S_OK;
}

HRESULT CQKVRibbonControlTab::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (!pvarRole)
        return E_POINTER;
    ::VariantInit(pvarRole);
    pvarRole->vt = VT_I4;
    pvarRole->lVal = GetChildIndex(&varChild) == 0 ? ROLE_SYSTEM_PAGETABLIST : ROLE_SYSTEM_PAGETAB;
    return S_OK;
}

HRESULT CQKVRibbonControlTab::GetAccessibleState(VARIANT varChild, VARIANT* pvarState)
{
    if (!pvarState)
        return E_POINTER;
    ::VariantInit(pvarState);
    // Collected in a local, so that a bad child id returns with the caller's VARIANT still empty.
    long lState = STATE_SYSTEM_FOCUSABLE;
    if (GetChildIndex(&varChild) == 0)
    {
        // The row counts as invisible if either it or its bar is hidden.
        if (!m_pParent || !m_pParent->IsVisible() || !IsVisible())
            lState |= STATE_SYSTEM_INVISIBLE;
    }
    else
    {
        CQKVRibbonTab* pTab = GetChildTab(varChild);
        if (!pTab)
            return E_INVALIDARG;
        lState |= STATE_SYSTEM_SELECTABLE;
        if (pTab->IsSelected())
            lState |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;
        if (!pTab->IsVisible())
            lState |= STATE_SYSTEM_INVISIBLE;
    }
    pvarState->vt = VT_I4;
    pvarState->lVal = lState;
    return S_OK;
}

HRESULT CQKVRibbonControlTab::GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (GetChildIndex(&varChild) == 0)
        return CQKVControl::GetAccessibleDefaultAction(varChild, pszDefaultAction);
    if (!pszDefaultAction)
        return E_POINTER;
    *pszDefaultAction = ::SysAllocString(L"Switch");
    return S_OK;
}

HRESULT CQKVRibbonControlTab::AccessibleSelect(long flagsSelect, VARIANT varChild)
{
    long nChild = GetChildIndex(&varChild);
    if (nChild == 0)
        return CQKVControl::AccessibleSelect(flagsSelect, varChild);
    // Child 3 selects the tab at index 2.
    SetCurSel(nChild - 1);
    return S_OK;
}

HRESULT CQKVRibbonControlTab::AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                                 VARIANT varChild)
{
    if (GetChildIndex(&varChild) == 0)
        return CQKVControl::AccessibleLocation(pxLeft, pyTop, pcxWidth, pcyHeight, varChild);
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight)
        return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    CQKVRibbonTab* pTab = GetChildTab(varChild);
    if (!pTab)
        return E_INVALIDARG;
    // A row that is not on screen is no error: the call succeeds with the empty rectangle set
    // above.
    if (!m_pParent || !m_pParent->GetSafeHwnd() || !IsVisible())
        return S_OK;
    // The tab's rectangle is in the bar's client coordinates, while accessibility clients expect
    // screen coordinates.
    CRect rc = pTab->GetRect();
    m_pParent->ClientToScreen(&rc);
    *pxLeft = rc.left;
    *pyTop = rc.top;
    *pcxWidth = rc.Width();
    *pcyHeight = rc.Height();
    return S_OK;
}

HRESULT CQKVRibbonControlTab::AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    if (!pvarChild)
        return E_INVALIDARG;
    ::VariantInit(pvarChild);
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return S_FALSE;
    CRect rcWindow;
    m_pParent->GetWindowRect(&rcWindow);
    CPoint pt(xLeft, yTop);
    // Tested in screen coordinates against the bar first, then in client coordinates against the
    // row.
    if (!rcWindow.PtInRect(pt))
        return S_FALSE;
    m_pParent->ScreenToClient(&pt);
    // The qualified name says which base's rectangle is meant, as this class inherits from both a
    // control and a tab manager.
    if (!CQKVControl::m_rcControl.PtInRect(pt))
        return S_FALSE;
    CQKVTabManagerItem* pItem = HitTest(pt);
    pvarChild->vt = VT_I4;
    // A visible, enabled tab at index 2 is reported as child 3. A hidden or disabled tab, or a gap
    // between tabs, is reported as the row itself.
    pvarChild->lVal = pItem && pItem->IsVisible() && pItem->IsEnabled() ? pItem->GetIndex() + 1 : CHILDID_SELF;
    return S_OK;
}

HRESULT CQKVRibbonControlTab::AccessibleDoDefaultAction(VARIANT varChild)
{
    if (GetChildIndex(&varChild) == 0)
        return CQKVControl::AccessibleDoDefaultAction(varChild);
    CQKVRibbonTab* pTab = GetChildTab(varChild);
    if (!pTab)
        return E_INVALIDARG;
    pTab->Select();
    return S_OK;
}
