/*
 * Runs a control that drops down a command bar: opening and closing it, reacting to mouse and
 * keyboard, and copying, comparing and saving the link to the bar. Most openings are asked of the
 * parent bar through SetPopuped, while OnSetPopup does the work on this control and keeps m_bPopup
 * in step. The dropped bar is reference counted through SetCommandBar. When loading, only a bar id
 * is read, and RestoreCommandBarList later turns it into a bar. Searches and restoring guard
 * against a submenu that lies in itself.
 */
#include "commandbars/controls/QKVControlPopup.h"

#include <framework/Archive.h>

#include "common/QKVPropExchange.h"
#include "common/QKVShadowManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVToolBar.h"

IMPLEMENT_SERIAL(CQKVControlPopup, CQKVControlButton, QKV_CONTROL_SCHEMA)

CQKVControlPopup::CQKVControlPopup() : m_bPopup(FALSE), m_pCommandBar(NULL), m_nLoadedBarId(0), m_bShowShadow(TRUE)
{
    m_controlType = qkvControlTypePopup;
}

CQKVControlPopup::~CQKVControlPopup()
{
    // Gives up the reference on the dropped bar.
    SetCommandBar(NULL);
}

CQKVControlPopup* CQKVControlPopup::CreatePopup(int nType)
{
    CQKVControlPopup* pPopup = (CQKVControlPopup*)RUNTIME_CLASS(CQKVControlPopup)->CreateObject();
    pPopup->m_controlType = nType;
    return pPopup;
}

void CQKVControlPopup::SetCommandBar(CQKVCommandBar* pBar)
{
    // Setting the same bar again leaves its reference count alone.
    if (pBar == m_pCommandBar)
        return;
    CQKVCommandBar* pOld = m_pCommandBar;
    // The member already points to the new bar when the old one is released, so code run by that
    // release does not find the old bar here.
    m_pCommandBar = pBar;
    if (pBar)
        pBar->InternalAddRef();
    if (pOld)
        pOld->InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// Opening and closing

BOOL CQKVControlPopup::OnSetPopup(BOOL bPopup)
{
    if (!m_pCommandBar)
        return FALSE;
    // An m_bEnabled of 4 means that just the command part of a split button works, so its menu
    // stays shut; 5 is the opposite case, with just the menu part working.
    if (bPopup && m_controlType == qkvControlTypeSplitPopup && m_bEnabled == 4)
        return FALSE;
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return FALSE;

    // Set before the repaint below, so that drawing code asking IsPopupOpen already gets the new
    // state. A failed Popup takes it back.
    m_bPopup = bPopup;
    if (!bPopup)
    {
        m_pCommandBar->SetTrackingMode(FALSE);
        RedrawParent(TRUE);
        return TRUE;
    }

    RedrawParent(FALSE);
    CWnd* pSite = m_pParent->GetSite();
    // UpdateWindow paints at once, so the site and the parent are up to date before the dropped
    // bar appears over them.
    if (pSite && pSite->GetSafeHwnd())
        pSite->UpdateWindow();
    m_pParent->UpdateWindow();

    // A bar that is already tracking counts as opened and is not popped up a second time.
    if (m_pCommandBar->IsTrackingMode())
        return TRUE;
    if (!m_pCommandBar->Popup(this, IsKeyboardSelected(m_bSelected)))
    {
        // OnLButtonDblClk reads m_bPopup after asking for the menu, so a failure must leave it
        // FALSE.
        m_bPopup = FALSE;
        return FALSE;
    }
    UpdateShadow();
    return TRUE;
}

void CQKVControlPopup::UpdateShadow()
{
    // The shadow joins a control on a bar with its menu; a control inside a bar at the popup
    // position gets none.
    if (!m_pCommandBar || !m_pParent || m_pParent->GetPosition() == qkvBarPopup)
        return;
    if (m_controlType < qkvControlTypePopup || m_controlType > qkvControlTypeSplitPopup)
        return;
    if (m_pParent->IsPopupBar() && m_pParent->GetPosition() == qkvBarFloating)
        return;
    CQKVPopupBar* pPopupBar = dynamic_cast<CQKVPopupBar*>(m_pCommandBar);
    if (!pPopupBar || !pPopupBar->GetShowShadow() || !m_bShowShadow || !m_pParent->GetSafeHwnd())
        return;
    CQKVPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager->m_bShowShadow || IsCustomizeMode() || !pPopupBar->GetSafeHwnd())
        return;
    CRect rc = m_rcControl;
    // m_rcControl is in the parent's client coordinates, while the shadow is placed in screen
    // coordinates.
    m_pParent->ClientToScreen(&rc);
    pPaintManager->GetShadowManager()->SetShadowForRect(rc.left, rc.top, rc.right, rc.bottom, pPopupBar);
}

void CQKVControlPopup::AdjustExcludeRect(CRect& rc, BOOL bVertical)
{
    GetPaintManager()->AdjustExcludeRect(rc, this, bVertical);
}

// ---------------------------------------------------------------------------------------------------------------
// Selection and mouse

BOOL CQKVControlPopup::SetSelected(int bSelected)
{
    // When the base class returns FALSE, no menu is opened or closed either.
    if (!CQKVControl::SetSelected(bSelected))
        return FALSE;
    if (!m_pCommandBar || !m_pParent)
        return TRUE;

    BOOL bPositionPopup = m_pParent->GetPosition() == qkvBarPopup;
    if (m_controlType == qkvControlTypePopup || m_pParent->IsPopupBar())
    {
        // While the parent is in tracking mode 2, selecting a title opens its menu at once, so
        // moving along a menu bar switches menus. Losing the selection closes the menu with index
        // -1. Bars at the popup position are left out here; there OnMouseHover does the opening.
        if (bSelected && GetEnabled() && m_pParent->GetTrackingMode() == 2 && !bPositionPopup)
            m_pParent->SetPopuped(m_nIndex);
        else if (!bSelected && m_bPopup && !bPositionPopup)
            m_pParent->SetPopuped(-1);
    }
    else if (GetEnabled() && IsKeyboardSelected(bSelected) && m_pParent->GetTrackingMode() == 2)
    {
        // Drop-down and split buttons on other bars open on a keyboard selection alone, so the
        // mouse passing over them does not drop their menus.
        m_pParent->SetPopuped(m_nIndex);
    }
    return TRUE;
}

void CQKVControlPopup::OnMouseHover()
{
    // Hovering opens the menu in a bar that is tracking in mode 2 or is itself a popup; otherwise
    // it is handled as for a plain button.
    if (GetEnabled() && m_pCommandBar && m_pParent &&
        (m_pParent->GetTrackingMode() == 2 || m_pParent->GetPosition() == qkvBarPopup))
    {
        m_pParent->SetPopuped(m_nIndex);
        return;
    }
    CQKVControlButton::OnMouseHover();
}

void CQKVControlPopup::OnUnderlineActivate()
{
    // TRUE marks the opening as made by keyboard. Without a bar the control acts as a plain
    // command.
    if (m_pCommandBar && m_pParent)
        m_pParent->SetPopuped(m_nIndex, TRUE);
    else
        OnExecute();
}

// A click on a control that opens a menu: a second click on a bar's open menu closes it, a split button
// runs its command when its command part is clicked (by keyboard, unless only its menu is enabled), else
// the menu opens. In customise mode the control is also picked and may be dragged.
void CQKVControlPopup::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!GetEnabled() || !m_pParent)
        return;
    BOOL bCustomize = IsCustomizeMode();
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (bCustomize && pCommandBars)
        pCommandBars->SetDragControl(this);

    // A control inside a popup is left out, so clicking an open submenu item again does not close
    // the menu around it.
    if (m_bPopup && m_pParent->GetPosition() != qkvBarPopup)
    {
        // A second click on an open menu closes it.
        m_pParent->SetTrackingMode(FALSE);
        return;
    }

    if (m_controlType == qkvControlTypeSplitPopup && !bCustomize)
    {
        if (bKeyboard)
        {
            if (m_bEnabled == 5)
                m_pParent->SetPopuped(m_nIndex, TRUE);
            else
                OnExecute();
            return;
        }
        CRect rcCommand = GetPaintManager()->GetSplitButtonCommandRect(this);
        if (rcCommand.PtInRect(pt))
        {
            // In a popup bar the press just stops the hover timer, which could otherwise open the
            // submenu; the command runs on release, in OnLButtonUp. On other bars
            // ClickToolBarButton handles the press.
            if (m_pParent->IsPopupBar())
                m_pParent->KillTimer(QKV_TID_HOVER);
            else if (m_bEnabled != 5)
                ClickToolBarButton(rcCommand);
            return;
        }
        // The click is on the drop-down part here, which is disabled when the state is 4.
        if (m_bEnabled == 4)
            return;
    }

    // In customise mode a menu that may not be customised stays closed.
    if (!bCustomize || !m_pCommandBar || m_pCommandBar->IsCustomizable())
        m_pParent->SetPopuped(m_nIndex, bKeyboard);
    if (bCustomize && !bKeyboard)
        CustomizeStartDrag(pt);
}

void CQKVControlPopup::OnLButtonUp(CPoint point)
{
    if (!m_pCommandBar)
    {
        CQKVControlButton::OnLButtonUp(point);
        return;
    }
    if (m_controlType == qkvControlTypeSplitPopup && GetEnabled() && m_pParent && m_pParent->IsPopupBar() &&
        m_bEnabled != 5)
    {
        // Only a release left of the drop-down part runs the command: with a right edge of 200 and
        // a part 12 wide, x = 187 runs it and x = 188 does not.
        if (point.x < m_rcControl.right - GetPaintManager()->m_nSplitButtonPopupWidth)
            OnExecute();
    }
}

void CQKVControlPopup::OnMouseMove(CPoint point)
{
    if (m_controlType != qkvControlTypeSplitPopup || !GetEnabled() || !m_pCommandBar || !m_bSelected)
        return;
    CRect rcCommand = GetPaintManager()->GetSplitButtonCommandRect(this);
    // For a selected split button m_bSelected also tells the part under the mouse: 4 is the
    // command part, 5 the drop-down part. Comparing with the old value avoids a repaint on each
    // move.
    int nSelected = rcCommand.PtInRect(point) ? 4 : 5;
    if (nSelected != m_bSelected)
    {
        m_bSelected = nSelected;
        RedrawParent(FALSE);
    }
}

BOOL CQKVControlPopup::OnLButtonDblClk(CPoint point)
{
    if ((m_controlType != qkvControlTypePopup && m_controlType != qkvControlTypeButtonPopup) ||
        !dynamic_cast<CQKVPopupBar*>(m_pCommandBar) || !m_pParent)
        return CQKVControlButton::OnLButtonDblClk(point);

    // Remembered because SetPopuped may lead to another bar being attached; the check after it
    // gives up in that case instead of using the old pointer.
    CQKVPopupBar* pPopupBar = (CQKVPopupBar*)m_pCommandBar;
    if (!m_bPopup)
    {
        m_pParent->SetPopuped(m_nIndex);
        if (!m_bPopup || m_pCommandBar != pPopupBar)
            return FALSE;
    }
    // A double click runs the menu's default item; without one, the menu is expanded.
    int nDefault = pPopupBar->GetDefaultItem();
    if (nDefault >= 0)
    {
        pPopupBar->GetControl(nDefault)->OnExecute();
        return TRUE;
    }
    return pPopupBar->ExpandBar();
}

// ---------------------------------------------------------------------------------------------------------------
// Customisation

BOOL CQKVControlPopup::IsContainPopup(CQKVCommandBar* pBar) const
{
    // One list serves the whole search, so each submenu is searched once at most.
    CArray<CQKVCommandBar*, CQKVCommandBar*> arrVisited;
    return IsContainPopup(pBar, arrVisited);
}

BOOL CQKVControlPopup::IsContainPopup(CQKVCommandBar* pBar, CArray<CQKVCommandBar*, CQKVCommandBar*>& arrVisited) const
{
    if (!m_pCommandBar)
        return FALSE;
    if (m_pCommandBar == pBar)
        return TRUE;
    // A submenu met again (shared, or lying in itself) has been searched already.
    for (int i = 0; i < arrVisited.GetSize(); i++)
        if (arrVisited[i] == m_pCommandBar)
            return FALSE;
    // Added before going deeper, which ends cycles: if bar A holds a popup for B and B one for A,
    // the second arrival at A returns FALSE.
    arrVisited.Add(m_pCommandBar);
    for (int i = 0; i < m_pCommandBar->GetControlCount(); i++)
    {
        CQKVControlPopup* pPopup = dynamic_cast<CQKVControlPopup*>(m_pCommandBar->GetControl(i));
        if (pPopup && pPopup->IsContainPopup(pBar, arrVisited))
            return TRUE;
    }
    return FALSE;
}

void CQKVControlPopup::OnCustomizeDragOver(CQKVControl* pDataObject, CPoint point)
{
    (void)point;
    if (!m_pCommandBar || !m_pCommandBar->IsCustomizable() || !m_pParent)
        return;
    CQKVControlPopup* pDragged = dynamic_cast<CQKVControlPopup*>(pDataObject);
    // Dropping a popup into its own submenu tree would make a bar its own ancestor, so this menu
    // is closed and deselected rather than opened for the drop.
    if (pDragged && pDragged->IsContainPopup(m_pCommandBar))
    {
        m_pParent->SetPopuped(-1);
        m_pParent->SetSelected(-1);
    }
    else
    {
        m_pParent->SetPopuped(m_nIndex);
    }
}

BOOL CQKVControlPopup::IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar)
{
    // Walks from the target bar up through its parents. If this control's bar is among them, the
    // control would end up inside its own menu, so the drop is refused.
    for (CQKVCommandBar* pBar = pCommandBar; pBar; pBar = pBar->GetParentCommandBar())
    {
        if (pBar == m_pCommandBar)
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Comparing, copying, saving

BOOL CQKVControlPopup::Compare(CQKVControl* pOther)
{
    if (!CQKVControl::Compare(pOther))
        return FALSE;
    CQKVControlPopup* pPopup = dynamic_cast<CQKVControlPopup*>(pOther);
    if (!pPopup)
        return FALSE;
    // Submenus are compared only if both controls have a bar; otherwise the base comparison
    // decides.
    if (m_pCommandBar && pPopup->m_pCommandBar)
    {
        CQKVControls* pMine = m_pCommandBar->GetControls();
        CQKVControls* pTheirs = pPopup->m_pCommandBar->GetControls();
        int nCount = pMine->GetCount();
        int nOther = 0;
        int nMine = 0;
        for (int i = 0; i < pTheirs->GetCount(); i++)
            nOther += pTheirs->IsSavedControl(pTheirs->GetAt(i)) ? 1 : 0;
        for (int i = 0; i < nCount; i++)
            nMine += pMine->IsSavedControl(pMine->GetAt(i)) ? 1 : 0;
        // Beyond the quick answer, equal counts guarantee that the inner loop below finds a
        // partner before it runs off the other list.
        if (nMine != nOther)
            return FALSE;
        int j = 0;
        for (int i = 0; i < nCount; i++)
        {
            if (!pMine->IsSavedControl(pMine->GetAt(i)))
                continue;
            // Pairs saved controls by order and skips the rest: with saved ones at 0 and 2 here
            // and at 1 and 3 there, 0 is compared with 1 and 2 with 3.
            while (!pTheirs->IsSavedControl(pTheirs->GetAt(j)))
                j++;
            if (!pMine->GetAt(i)->Compare(pTheirs->GetAt(j++)))
                return FALSE;
        }
    }
    return TRUE;
}

void CQKVControlPopup::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControlButton::Copy(pControl, bRecursive);
    CQKVControlPopup* pPopup = dynamic_cast<CQKVControlPopup*>(pControl);
    if (!pPopup)
        return;
    if (bRecursive && pPopup->m_pCommandBar)
    {
        // A recursive copy gets its own clone of the submenu. SetCommandBar takes a reference of
        // its own, so the one from Clone is released. A plain copy shares the bar with the source.
        CQKVCommandBar* pClone = pPopup->m_pCommandBar->Clone(bRecursive);
        SetCommandBar(pClone);
        if (pClone)
            pClone->InternalRelease();
    }
    else
    {
        SetCommandBar(pPopup->m_pCommandBar);
    }
}

void CQKVControlPopup::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControl::DoPropExchange(pPX);
    if (pPX->IsStoring())
    {
        // The bar itself is not written here, only its id, with 0 for no bar.
        long nBarId = m_pCommandBar ? (long)m_pCommandBar->GetBarID() : 0;
        QKVExchangeLong(pPX, _T("CommandBarId"), nBarId, 0);
    }
    else
    {
        QKVExchangeLong(pPX, _T("CommandBarId"), m_nLoadedBarId, 0);
    }
    int nSchema = pPX->GetSchema();
    // Schemas 5 to 17 have the style at this place; reading it under another schema would put the
    // exchange out of step.
    if (nSchema > 4 && nSchema < 18)
        QKVExchangeLong(pPX, _T("Style"), m_buttonStyle, 0);
}

void CQKVControlPopup::RestoreCommandBarList(CQKVCommandBarList* pCommandBarList)
{
    if (m_nLoadedBarId == 0)
        return;
    CQKVCommandBar* pBar = pCommandBarList->FindById(m_nLoadedBarId);
    // Cleared before the lookup, so that a second call does not resolve the id again.
    m_nLoadedBarId = 0;
    if (!pBar)
        return;
    // A tool bar is never a submenu; its own bar or one it lies in would make a bar its own ancestor.
    if (dynamic_cast<CQKVToolBar*>(pBar) || pBar == m_pParent || pCommandBarList->IsOnRestorePath(pBar))
    {
        // The list is marked as damaged and the control stays without this submenu, while
        // restoring can go on.
        pCommandBarList->SetDamaged();
        return;
    }
    // Attached before descending, so the submenu's own popups are resolved in turn.
    SetCommandBar(pBar);
    pBar->RestoreCommandBarList(pCommandBarList);
}

void CQKVControlPopup::GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList,
                                              CQKVControl* pParentControl)
{
    (void)pParentControl;
    // Lets the submenu add itself and what lies below it; nID goes by reference so that numbering
    // can continue across the bars.
    if (m_pCommandBar)
        m_pCommandBar->GenerateCommandBarList(nID, pCommandBarList);
}
