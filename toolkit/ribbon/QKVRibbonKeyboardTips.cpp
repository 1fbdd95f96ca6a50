/*
 * Lets the ribbon be worked from the keyboard through small tip windows. Show has a bar fill the
 * tip array held by its command bars, works out the missing texts and opens a window for each
 * visible tip. Keys then arrive through OnHookKeyDown, and OnTipChar compares them with the tips
 * at the position kept in m_nKeyboardTipsTyped. A completed tip goes to the bar's OnKeyboardTip,
 * which may call Show again for the next level, so the array can be refilled while a key is still
 * being handled. The array holds plain pointers and owns the tips.
 */
#include "ribbon/QKVRibbonKeyboardTips.h"

#include <framework/Gdi.h>

#include "common/QKVDCGuards.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonPopups.h"
#include "ribbon/QKVRibbonTab.h"

// ---------------------------------------------------------------------------------------------------------------
// Letters

void CQKVRibbonKeyboardTips::AssignTexts(CQKVKeyboardTipArray& arrTips)
{
    // Runs from the end because tips without a caption are removed on the way; the indexes still
    // to come stay valid.
    for (INT_PTR i = arrTips.GetSize() - 1; i >= 0; i--)
    {
        CQKVCommandBarKeyboardTip* pTip = arrTips[i];
        // An explicit text is kept as it is, but the tip still takes part in the search for
        // duplicates below.
        if (pTip->m_bExplicit)
            continue;
        if (pTip->m_strCaption.IsEmpty())
        {
            // The array holds plain pointers, so removing an entry does not free the tip.
            arrTips.RemoveAt(i);
            delete pTip;
            continue;
        }
        CString strCaption = pTip->m_strCaption;
        strCaption.MakeUpper();
        // A prefix takes the place of the caption's letter. The group popups made with "Z"
        // therefore all start out with the same text and are left for SeparateDuplicates to tell
        // apart.
        if (!pTip->m_strPrefix.IsEmpty())
        {
            pTip->m_strTip = pTip->m_strPrefix;
            continue;
        }
        // "Cu&t" becomes "CU&T" with the marker at 2, which gives "T"; "Paste" has no marker and
        // gives "P". A marker at the very end has no letter after it, so the first character is
        // used then too.
        int nMarker = CQKVShortcutManager::FindMnemonicMarker(strCaption);
        pTip->m_strTip = nMarker >= 0 && nMarker + 1 < strCaption.GetLength() ? strCaption.Mid(nMarker + 1, 1)
                                                                              : strCaption.Left(1);
    }

    // Has to wait until each tip has its text, since it compares the tips with one another.
    CQKVCommandBarKeyboardTip::SeparateDuplicates(arrTips.GetData(), arrTips.GetSize());
}

// ---------------------------------------------------------------------------------------------------------------
// Windows

static LPCTSTR KeyboardTipClass()
{
    // The same arguments give the same class name, so asking again for each tip is harmless.
    // CS_SAVEBITS lets the system put back what a tip covered without a repaint of the bar below.
    return AfxRegisterWndClass(CS_SAVEBITS, 0, 0, 0);
}

// Shows the key tips of a bar at a level (1: tabs and quick access, 2: the controls of the selected tab):
// makes them, gives the ones without an explicit tip their texts, then shows them all at once.
BOOL CQKVRibbonKeyboardTips::Show(CQKVCommandBar* pBar, int nLevel)
{
    CQKVCommandBars* pCommandBars = pBar ? pBar->GetCommandBars() : NULL;
    if (!pCommandBars)
        return FALSE;
    // Comes before the other tests, so that the old tips go even when this bar turns out to have
    // none to show.
    pCommandBars->HideKeyboardTips();
    CQKVRibbonScrollableBar* pScrollable = dynamic_cast<CQKVRibbonScrollableBar*>(pBar);
    // The bar must also be a CQKVRibbonScrollableBar, as that is the class that makes the tips and
    // acts on them.
    if (!pScrollable || !pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips || !pBar->GetSafeHwnd())
        return FALSE;

    if (CQKVToolTipContext* pContext = pCommandBars->GetToolTipContext())
        pContext->CancelToolTips();
    // Carries out any pending painting before the tip windows cover parts of the bar.
    pBar->UpdateWindow();
    // Bar and level are set before the tips are made, because CQKVRibbonBar::CreateKeyboardTips
    // reads the level to decide between tabs and groups.
    pCommandBars->SetKeyboardTipsBar(pBar);
    pCommandBars->SetKeyboardTipsLevel(nLevel);
    // The first key must be compared with the first character of each tip.
    pCommandBars->m_nKeyboardTipsTyped = 0;
    pScrollable->CreateKeyboardTips();
    CQKVKeyboardTipArray& arrTips = pCommandBars->GetKeyboardTips();
    AssignTexts(arrTips);
    // Tested after AssignTexts, which can empty the array. With the bar unset, OnHookKeyDown lets
    // the keys through again.
    if (arrTips.GetSize() == 0)
    {
        pCommandBars->SetKeyboardTipsBar(NULL);
        return FALSE;
    }

    CQKVPaintManager* pPaintManager = pBar->GetPaintManager();
    CClientDC dc(pBar);
    CQKVFontDC font(&dc, pPaintManager->GetStatusFont());
    BOOL bRTL = pCommandBars->IsLayoutRTL();
    for (INT_PTR i = 0; i < arrTips.GetSize(); i++)
    {
        CQKVCommandBarKeyboardTip* pTip = arrTips[i];
        // A hidden tip gets no window but stays in the array, so its letters can still be typed.
        // That is how a control in a collapsed group is reached.
        if (!pTip->m_bVisible)
            continue;
        CSize szText = dc.GetTextExtent(pTip->m_strTip);
        // Adds room for the border and keeps short texts from giving slivers: a text 7 wide and 13
        // high gives 13 by 15, widened to 16 by 15.
        CSize sz(QKVMax(16, (int)szText.cx + 6), QKVMax(15, (int)szText.cy + 2));
        CPoint pt = pTip->m_pt;
        // A target that is itself a window already has its point in screen coordinates; other
        // points are relative to the bar.
        if (!dynamic_cast<CWnd*>(pTip->m_pTarget))
            pBar->ClientToScreen(&pt);
        // Centring wins over right to left layout. With a point at 100 and a width of 16, a
        // centred tip starts at 92, a right aligned or right to left one at 84, and a plain one at
        // 100.
        int x = (pTip->m_dwAlign & CQKVCommandBarKeyboardTip::alignCenterHorz) ? pt.x - sz.cx / 2
                : ((pTip->m_dwAlign & CQKVCommandBarKeyboardTip::alignRight) || bRTL) ? pt.x - sz.cx
                                                                                     : pt.x;
        int y = (pTip->m_dwAlign & CQKVCommandBarKeyboardTip::alignCenterVert) ? pt.y - sz.cy / 2
                : (pTip->m_dwAlign & CQKVCommandBarKeyboardTip::alignBottom)   ? pt.y - sz.cy
                                                                               : pt.y;
        CRect rc(CPoint(x, y), sz);
        CQKVPaintManager::PFNSETLAYEREDWINDOWATTRIBUTES pfnLayered = pPaintManager->GetSetLayeredWindowAttributes();
        // Disabled tips are drawn faded, but the function for it is looked up at run time and may
        // be missing; they are then shown solid.
        BOOL bLayered = !pTip->m_bEnabled && pfnLayered;
        // The style lacks WS_VISIBLE, so the window stays hidden until the loop below. A tip whose
        // window cannot be made is still open to typing.
        if (!pTip->CreateEx(WS_EX_TOOLWINDOW | (bLayered ? WS_EX_LAYERED : 0), KeyboardTipClass(), NULL, WS_POPUP,
                            rc, pBar, 0))
            continue;
        // Puts the tip above other windows without activating it, so the keyboard focus does not
        // move.
        pTip->SetWindowPos(&CWnd::wndTopMost, rc.left, rc.top, rc.Width(), rc.Height(),
                           SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        pPaintManager->DrawKeyboardTip(NULL, pTip, TRUE);
        // Has to be set before the window is shown, as a layered window stays invisible until it
        // has its attributes.
        if (bLayered)
            pfnLayered(pTip->GetSafeHwnd(), 0, 150, LWA_ALPHA);
    }
    // A second pass, so that the windows appear together and not one by one while they are still
    // being made. Tips without a window are passed over.
    for (INT_PTR i = 0; i < arrTips.GetSize(); i++)
    {
        if (arrTips[i]->GetSafeHwnd())
            arrTips[i]->SetWindowPos(NULL, 0, 0, 0, 0,
                                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Also TRUE when the tips are all hidden ones, since these can still be typed.
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Typing

BOOL CQKVRibbonKeyboardTips::OnHookKeyDown(CQKVCommandBar* pBar, UINT nChar)
{
    CQKVCommandBars* pCommandBars = pBar->GetCommandBars();
    // Keys count only for the bar whose tips are up. With Ctrl held, the key is left to the
    // shortcuts.
    if (!pCommandBars || pCommandBars->GetKeyboardTipsBar() != pBar || ::GetKeyState(VK_CONTROL) < 0)
        return FALSE;
    switch (nChar)
    {
    // These keys do map to characters, so the test below would take them for tip letters; they are
    // left to the caller.
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
        return FALSE;
    }
    // Zero means a key without a character, such as a function key.
    if (CQKVShortcutManager::s_pfnMapVirtualKey(nChar, MAPVK_VK_TO_CHAR) == 0)
        return FALSE;
    // The virtual key is passed on, not the character found above. The key counts as used even
    // when it matches no tip and beeps.
    OnTipChar(pBar, nChar);
    return TRUE;
}

// Filters the key tips by a typed character: tips that no longer match hide, and a tip typed in full runs
// its control, or opens the next level for a tab or popup. A character that matches none beeps.
void CQKVRibbonKeyboardTips::OnTipChar(CQKVCommandBar* pBar, UINT nChar)
{
    CQKVCommandBars* pCommandBars = pBar->GetCommandBars();
    CQKVRibbonScrollableBar* pScrollable = dynamic_cast<CQKVRibbonScrollableBar*>(pBar);
    if (!pCommandBars || !pScrollable)
        return;
    CQKVKeyboardTipArray& arrTips = pCommandBars->GetKeyboardTips();
    // The number of characters typed so far, and thus the index of the character to compare now.
    // The tips still in the array agree on those before it.
    int nTyped = pCommandBars->m_nKeyboardTipsTyped;
    for (INT_PTR i = 0; i < arrTips.GetSize(); i++)
    {
        CQKVCommandBarKeyboardTip* pTip = arrTips[i];
        // After one typed character, the tip "PA" is compared at "A", while a tip of one letter is
        // too short to go on.
        if (pTip->m_strTip.GetLength() <= nTyped ||
            !CQKVShortcutManager::CompareAccelKey(pTip->m_strTip[nTyped], nChar))
            continue;
        if (pTip->m_strTip.GetLength() == nTyped + 1)
        {
            // The tips and the typed count stay as they are, so another letter can be tried.
            if (!pTip->m_bEnabled)
            {
                ::MessageBeep(0);
                return;
            }
            // The choice may take the tips down: this one stays until it has been acted on.
            arrTips.RemoveAt(i);
            pScrollable->OnKeyboardTip(pTip);
            // The array no longer holds this tip, so it is freed here. The loop must end now,
            // because OnKeyboardTip may have emptied the array or filled it with the tips of the
            // next level.
            delete pTip;
            return;
        }
        // Taken from the tip and not from the key, so that the comparison below is between texts
        // in the same form.
        CString strPrefix = pTip->m_strTip.Left(nTyped + 1);
        pCommandBars->m_nKeyboardTipsTyped = nTyped + 1;
        // With "FA", "FB" and "H" shown, typing F leaves the first two and sets the count to 1.
        // The tip that matched survives, as it begins with its own prefix.
        for (INT_PTR j = arrTips.GetSize() - 1; j >= 0; j--)
        {
            if (arrTips[j]->m_strTip.Left(nTyped + 1) != strPrefix)
            {
                delete arrTips[j];
                arrTips.RemoveAt(j);
            }
        }
        return;
    }
    // Reached when no tip fits. Pressing Shift or Ctrl alone is not a mistyped letter.
    if (nChar != VK_SHIFT && nChar != VK_CONTROL)
        ::MessageBeep(0);
}

// ---------------------------------------------------------------------------------------------------------------
// The tips of the bars that show groups

// Adds the key tip of one control of a group, placed by the control's kind and row: controls in the
// caption band and large buttons centred below, galleries at their right edge, small ones at their left
// on one of three lines. A tip not given is made from the caption; a control not wholly in sight gets a
// hidden tip.
void CQKVRibbonScrollableBar::AddControlKeyboardTip(CQKVRibbonGroup* pGroup, CQKVControl* pControl, LPCTSTR lpszPrefix,
                                                    BOOL bVisible)
{
    CQKVCommandBar* pBar = m_pScrollableParent;
    CQKVCommandBars* pCommandBars = pBar ? pBar->GetCommandBars() : NULL;
    // A null control is allowed, so that callers can pass a group's popup without testing it.
    if (!pCommandBars || !pControl || (pControl->GetFlags() & qkvControlFlagSkipFocus))
        return;
    CString strKeyboardTip = pControl->GetKeyboardTip();
    // There is nothing to make a text from, and AssignTexts would drop the tip anyway.
    if (pControl->GetCaption().IsEmpty() && strKeyboardTip.IsEmpty())
        return;

    CRect rcGroup = pGroup->GetRect();
    CRect rcControl = pControl->GetRect();
    CRect rcCaption = pGroup->GetCaptionRect();
    // A control that reaches into the caption band by no more than two units does not count as
    // lying in it.
    rcCaption.top += 2;
    CRect rcGroups = GetGroupsRect();
    CPoint pt;
    DWORD dwAlign;
    CRect rcMeet;
    if (rcMeet.IntersectRect(rcControl, rcCaption))
    {
        // With centring across only, this is the tip's top edge, 6 above the bottom of the groups.
        pt = CPoint(rcControl.CenterPoint().x, rcGroups.bottom - 6);
        dwAlign = CQKVCommandBarKeyboardTip::alignCenterHorz;
    }
    else if (pControl->GetStyle() == qkvStyleIconAboveCaption && rcControl.Height() > (rcGroup.Height() + 2) / 2)
    {
        // Reached by controls taller than about half the group: in a group 66 high the control
        // must be higher than 34.
        pt = CPoint(rcControl.CenterPoint().x, rcCaption.top - 2);
        dwAlign = CQKVCommandBarKeyboardTip::alignCenterHorz | CQKVCommandBarKeyboardTip::alignCenterVert;
    }
    else if (pControl->GetType() == qkvControlTypeGallery)
    {
        pt = CPoint(rcControl.right, rcCaption.top - 2);
        dwAlign = CQKVCommandBarKeyboardTip::alignCenterHorz | CQKVCommandBarKeyboardTip::alignCenterVert;
    }
    else
    {
        int yCenter = rcControl.CenterPoint().y;
        int nThird = rcGroup.Height() / 3;
        pt.x = rcControl.left + 11;
        pt.y = yCenter < rcGroup.top + nThird       ? rcGroup.top + 2
               : yCenter < rcGroup.top + 2 * nThird ? rcGroup.CenterPoint().y - 1
                                                    : rcCaption.top - 2;
        dwAlign = CQKVCommandBarKeyboardTip::alignCenterVert;
        if (pControl->GetType() == qkvControlTypeCheckBox || pControl->GetType() == qkvControlTypeRadioButton)
            pt.x = rcControl.left + 6;
        else if ((pControl->GetType() == qkvControlTypeComboBox || pControl->GetType() == qkvControlTypeEdit) &&
                 pControl->GetStyle() == qkvStyleAutomatic)
        {
            // These are centred on the control; the other small controls keep a fixed distance
            // from the left edge.
            pt.x = rcControl.CenterPoint().x;
            dwAlign |= CQKVCommandBarKeyboardTip::alignCenterHorz;
        }
    }

    CQKVCommandBarKeyboardTip* pTip = new CQKVCommandBarKeyboardTip(pCommandBars, pControl, pControl->GetCaption(), pt,
                                                                    dwAlign, pControl->GetEnabled());
    if (!strKeyboardTip.IsEmpty())
    {
        pTip->m_strTip = strKeyboardTip;
        // Makes AssignTexts leave the given text alone.
        pTip->m_bExplicit = TRUE;
    }
    // A null prefix becomes an empty string, which AssignTexts takes as no prefix.
    pTip->m_strPrefix = lpszPrefix;
    CRect rcInside;
    // The part in sight must equal the whole control: one from 90 to 110 in an area ending at 100
    // gives 90 to 100, so its tip is hidden.
    pTip->m_bVisible = bVisible && pControl->IsVisible() && rcInside.IntersectRect(rcControl, rcGroups) &&
                       rcInside == rcControl;
    pCommandBars->GetKeyboardTips().Add(pTip);
}

// With bVisible FALSE the tips are still made, as hidden ones, so that their texts count when
// letters are shared out.
void CQKVRibbonScrollableBar::AddGroupKeyboardTips(CQKVRibbonGroup* pGroup, BOOL bVisible)
{
    for (int i = 0; i < pGroup->GetCount(); i++)
        AddControlKeyboardTip(pGroup, pGroup->GetAt(i), NULL, bVisible);
    CQKVRibbonGroupOption* pOption = pGroup->GetControlGroupOption();
    if (pOption && !(pOption->GetHideFlags() & qkvHideGeneric))
        AddControlKeyboardTip(pGroup, pOption, NULL, bVisible);
    // The popup of a collapsed group; the "Z" keeps these tips apart from those of the controls.
    AddControlKeyboardTip(pGroup, pGroup->GetControlGroupPopup(), _T("Z"), bVisible);
}

// Goes through the hidden groups as well. Their controls get hidden tips and thus keep their
// letters.
void CQKVRibbonScrollableBar::CreateGroupKeyboardTips(CQKVRibbonTab* pTab)
{
    if (!pTab)
        return;
    CQKVRibbonGroups* pGroups = pTab->GetGroups();
    for (int i = 0; i < pGroups->GetCount(); i++)
        AddGroupKeyboardTips(pGroups->GetAt(i), pGroups->GetAt(i)->IsVisible());
}

// Acts on a tip typed in full. The caller must have taken the tip out of the array first, since
// hiding the tips here would otherwise free it while it is in use.
void CQKVRibbonScrollableBar::OnKeyboardTip(CQKVCommandBarKeyboardTip* pTip)
{
    CQKVControl* pControl = dynamic_cast<CQKVControl*>(pTip->m_pTarget);
    CQKVCommandBar* pBar = m_pScrollableParent;
    if (!pControl || !pBar)
        return;
    CQKVRibbonGroup* pGroup = (CQKVRibbonGroup*)pControl->GetRibbonGroup();
    // The flags must be exactly qkvHideWrap; a control that is also hidden for another reason is
    // not reached this way.
    if (!pTip->m_bVisible && pControl->GetHideFlags() == qkvHideWrap && pGroup && pGroup->GetControlGroupPopup())
    {
        // Hidden only because its group is collapsed: it is reached through the group's popup.
        CQKVRibbonGroupControlPopup* pGroupPopup = pGroup->GetControlGroupPopup();
        pBar->HideKeyboardTips();
        pBar->EnsureVisible(pGroupPopup);
        pGroupPopup->OnUnderlineActivate();
        CQKVRibbonGroupPopupToolBar* pPopupBar = dynamic_cast<CQKVRibbonGroupPopupToolBar*>(pGroupPopup->GetCommandBar());
        // The popup holds a copy of the group, so the control is found there by its place in the
        // source group. The index is checked against the copy's count.
        int nIndex = pGroup->IndexOf(pControl);
        if (pPopupBar && pPopupBar->IsTrackingMode() && nIndex >= 0 && nIndex < pPopupBar->GetGroupCopy()->GetCount())
        {
            CQKVRibbonKeyboardTips::Show(pPopupBar, 1);
            pPopupBar->GetGroupCopy()->GetAt(nIndex)->OnUnderlineActivate();
        }
        return;
    }
    // Tests the control and not the tip: a visible control that is partly outside the groups area
    // has a hidden tip but can still be chosen.
    if (pControl->IsVisible())
    {
        pBar->HideKeyboardTips();
        pControl->OnUnderlineActivate();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The ribbon

// Makes the top-level key tips: numbered ones for the visible quick access controls (up to 18), lettered
// ones for the tabs and a tip for the system button. At deeper levels the selected tab's group tips are
// made instead.
void CQKVRibbonBar::CreateKeyboardTips()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    if (pCommandBars->GetKeyboardTipsLevel() != 1)
    {
        CreateGroupKeyboardTips(GetSelectedTab());
        return;
    }
    CQKVKeyboardTipArray& arrTips = pCommandBars->GetKeyboardTips();
    int nVisible = 0;
    for (int i = 0; i < m_pQuickAccessControls->GetCount() && nVisible < 18; i++)
    {
        CQKVControl* pControl = m_pQuickAccessControls->GetAt(i);
        // Hidden controls use up no number.
        if (!pControl->IsVisible())
            continue;
        CString strTip;
        // The first nine get "1" to "9", the next nine "01" to "09": with nine counted, 9 - 8
        // gives "01". No tip is the beginning of another, so each can be completed.
        strTip.Format(nVisible < 9 ? _T("%d") : _T("0%d"), nVisible < 9 ? nVisible + 1 : nVisible - 8);
        nVisible++;
        CRect rc = pControl->GetRect();
        CQKVCommandBarKeyboardTip* pTip =
            new CQKVCommandBarKeyboardTip(pCommandBars, pControl, pControl->GetCaption(),
                                          CPoint(rc.CenterPoint().x, rc.bottom - 11),
                                          CQKVCommandBarKeyboardTip::alignCenterHorz, pControl->GetEnabled());
        pTip->m_strTip = strTip;
        pTip->m_bExplicit = TRUE;
        arrTips.Add(pTip);
    }
    if (m_bTabsVisible)
    {
        for (int i = 0; i < GetTabCount(); i++)
        {
            CQKVRibbonTab* pTab = GetTab(i);
            if (!pTab->IsVisible() || !pTab->IsEnabled() || pTab->GetCaption().IsEmpty())
                continue;
            CRect rc = pTab->GetRect();
            CQKVCommandBarKeyboardTip* pTip = new CQKVCommandBarKeyboardTip(
                pCommandBars, pTab, pTab->GetCaption(), CPoint(rc.CenterPoint().x, rc.bottom - 9),
                CQKVCommandBarKeyboardTip::alignCenterHorz, TRUE);
            if (!pTab->GetKeyboardTip().IsEmpty())
            {
                pTip->m_strTip = pTab->GetKeyboardTip();
                pTip->m_bExplicit = TRUE;
            }
            arrTips.Add(pTip);
        }
    }
    if (m_pControlSystemButton)
    {
        // Gets its letter from the caption in AssignTexts, and is dropped there if the caption is
        // empty.
        arrTips.Add(new CQKVCommandBarKeyboardTip(
            pCommandBars, m_pControlSystemButton, m_pControlSystemButton->GetCaption(),
            m_pControlSystemButton->GetRect().CenterPoint(),
            CQKVCommandBarKeyboardTip::alignCenterHorz | CQKVCommandBarKeyboardTip::alignCenterVert, TRUE));
    }
}

// A tab is selected and its controls get the next tips; other targets are handled as in the base
// class.
void CQKVRibbonBar::OnKeyboardTip(CQKVCommandBarKeyboardTip* pTip)
{
    CQKVRibbonTab* pTab = dynamic_cast<CQKVRibbonTab*>(pTip->m_pTarget);
    if (!pTab)
    {
        CQKVRibbonScrollableBar::OnKeyboardTip(pTip);
        return;
    }
    // Must come first, as the tips of level 2 are made for the selected tab.
    SetCurSel(pTab->GetIndex());
    SetTrackingMode(TRUE, FALSE, TRUE);
    m_bEnteredByTabMnemonic = TRUE;
    SetSelected(m_pControlTab->GetIndex(), 2);
    m_pControlTab->SetFocused(TRUE);
    if (!m_bMinimized)
    {
        CQKVRibbonKeyboardTips::Show(this, 2);
        return;
    }
    // A minimised ribbon shows its groups in a popup bar, so the tips belong to that bar, and only
    // once it has really opened.
    m_pControlTab->ShowPopupBar(TRUE);
    CQKVCommandBar* pPopup = m_pControlTab->GetCommandBar();
    if (pPopup && pPopup->IsTrackingMode())
        CQKVRibbonKeyboardTips::Show(pPopup, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// The popups

void CQKVRibbonTabPopupToolBar::CreateKeyboardTips()
{
    // A null tab gives no tips.
    CreateGroupKeyboardTips(m_pRibbonTab);
}

void CQKVRibbonGroupPopupToolBar::CreateKeyboardTips()
{
    // The letters stay those of the ribbon's groups; only the collapsed group's tips, standing for its copy
    // here, are shown.
    CQKVRibbonTab* pTab = m_pSourceGroup ? m_pSourceGroup->GetParentTab() : NULL;
    // Without a source tab there are no other groups to share letters with, so the copy is
    // lettered on its own.
    if (!pTab)
    {
        if (m_pRibbonGroup)
            AddGroupKeyboardTips(m_pRibbonGroup, TRUE);
        return;
    }
    CQKVRibbonGroups* pGroups = pTab->GetGroups();
    for (int i = 0; i < pGroups->GetCount(); i++)
    {
        CQKVRibbonGroup* pGroup = pGroups->GetAt(i);
        // Keeps the order of the tab's groups, so that each tip meets the same rivals for its
        // letter as in the ribbon itself.
        if (pGroup == m_pSourceGroup)
            AddGroupKeyboardTips(m_pRibbonGroup, TRUE);
        else
            AddGroupKeyboardTips(pGroup, FALSE);
    }
}
