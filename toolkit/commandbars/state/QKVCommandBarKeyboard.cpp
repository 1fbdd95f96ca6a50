// Keyboard navigation of a tracking bar: keys map to special keys by orientation and reading order, move
// the selection, open and close popups, execute controls and find mnemonics.
#include "commandbars/bars/QKVCommandBar.h"

#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/state/QKVShortcutManager.h"

int CQKVCommandBar::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    (void)hWnd;
    (void)lResult;
    if (!m_bTracking)
        return 0;
    if (nMessage == WM_KEYDOWN)
        return OnHookKeyDown((UINT)wParam, lParam);
    if (nMessage == WM_MOUSEWHEEL)
    {
        CQKVControl* pSelected = GetControl(m_nSelected);
        if (pSelected && pSelected->IsFocused())
        {
            CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
            pSelected->OnHookMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt);
            return 1;
        }
    }
    return 0;
}

// A key pressed while the bar has the keyboard: the focused control (an edit field) sees it first, then
// Tab, Enter, Escape and the arrows move through the bar (arrows turned for vertical and right-to-left
// bars), and other keys go to keyboard tips, the frame's system keys or the controls' mnemonics, with a
// beep for a key nothing takes. The site hears of every key first and may destroy the bar meanwhile.
// Answers 1 when the key is used up, 0 when not, 2 when it goes on to the window that has the focus.
int CQKVCommandBar::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    if (IsCustomizeMode() || IsInHelpMode())
        return 2;
    if (m_nLockRecurse > 0)
        return 1;

    // The site may destroy the bar while it looks at the key.
    InternalAddRef();
    CWnd* pSite = GetSite();
    if (pSite && pSite->GetSafeHwnd())
    {
        struct
        {
            WPARAM wParam;
            LPARAM lParam;
        } keys = {(WPARAM)nChar, lParam};
        pSite->SendMessage(QKVWM_TRACKINGKEYDOWN, (WPARAM)&keys, (LPARAM)this);
    }
    if (m_dwRef == 1)
    {
        InternalRelease();
        return 1;
    }
    InternalRelease();

    CQKVControl* pSelected = GetControl(m_nSelected);
    if (pSelected && pSelected->IsFocused())
    {
        int nResult = pSelected->OnHookKeyDown(nChar, lParam);
        if (nResult == 1 || nResult == 2)
            return nResult;
    }
    if (!m_hWnd)
        return 1;

    BOOL bShift = ::GetKeyState(VK_SHIFT) < 0;
    BOOL bControl = ::GetKeyState(VK_CONTROL) < 0;
    CQKVCommandBars* pCommandBars = GetCommandBars();

    if (nChar == VK_TAB)
    {
        CQKVCommandBar* pRoot = GetRootParent();
        if (bControl && pCommandBars && dynamic_cast<CQKVToolBar*>(pRoot))
        {
            if (pCommandBars->ActivateBar(pRoot, bShift ? -1 : +1))
                return 1;
        }
        ProcessSpecialKey(bShift ? SpecialKeyPrevious : SpecialKeyNext);
        CQKVControl* pNew = GetControl(m_nSelected);
        if (pNew && pNew->IsFocusable())
            pNew->SetFocused(TRUE);
        return 1;
    }
    if (nChar == VK_RETURN)
        return ProcessSpecialKey(SpecialKeyReturn) ? 1 : 0;
    if (nChar == VK_ESCAPE)
        return ProcessSpecialKey(SpecialKeyEscape) ? 1 : 0;
    if (nChar == VK_SPACE && ProcessSpecialKey(SpecialKeySystemMenu))
        return 1;

    HWND hWndFocus = ::GetFocus();
    if (hWndFocus && ::IsChild(m_hWnd, hWndFocus))
        return 2;

    BOOL bHorizontal = m_barPosition == qkvBarTop || m_barPosition == qkvBarBottom ||
                       m_barPosition == qkvBarFloating || (IsPopupBar() && m_barType == qkvBarTypeNormal);
    BOOL bRTL = IsLayoutRTL();
    int nKey = -1;
    switch (nChar)
    {
    case VK_LEFT:
        nKey = bHorizontal ? (bRTL ? SpecialKeyRight : SpecialKeyLeft) : (bRTL ? SpecialKeyPopup : SpecialKeyBack);
        break;
    case VK_RIGHT:
        nKey = bHorizontal ? (bRTL ? SpecialKeyLeft : SpecialKeyRight) : (bRTL ? SpecialKeyBack : SpecialKeyPopup);
        break;
    case VK_UP:
        nKey = bHorizontal ? SpecialKeyBack : SpecialKeyPrevious;
        break;
    case VK_DOWN:
        nKey = bHorizontal ? SpecialKeyPopup : SpecialKeyNext;
        break;
    case VK_HOME:
        nKey = SpecialKeyHome;
        break;
    case VK_END:
        nKey = SpecialKeyEnd;
        break;
    }
    if (nKey == -1)
    {
        if (nChar == 0)
            return 1;
        UINT nCharCode = CQKVShortcutManager::s_pfnMapVirtualKey(nChar, MAPVK_VK_TO_CHAR);
        if (nCharCode == 0)
            return 1;
        if (!bControl && GetKeyboardTipsLevel() > 0)
        {
            OnKeyboardTipChar(nChar);
            return 1;
        }
        if (pCommandBars && dynamic_cast<CQKVToolBar*>(this) && pCommandBars->OnSysKey(nChar))
            return 1;
        if (!bControl)
        {
            BOOL bAmbiguous = FALSE;
            int nIndex = FindMnemonic(nChar, bAmbiguous);
            if (nIndex != -1)
            {
                SetSelected(nIndex, 2);
                if (!bAmbiguous)
                {
                    CQKVControl* pControl = GetControl(nIndex);
                    if (pControl)
                        pControl->OnUnderlineActivate();
                }
                return 1;
            }
        }
        if (nChar != VK_SHIFT && nChar != VK_CONTROL)
            CQKVShortcutManager::s_pfnMessageBeep(0);
        return 1;
    }
    return ProcessSpecialKey(nKey) ? 1 : 0;
}

// Moves the keyboard selection to the next or previous row of a bar with several rows, to the control in
// that row under the selected control's left edge (or the nearest one before it), so up and down keep the
// column.
BOOL CQKVCommandBar::MoveBetweenRows(BOOL bForward)
{
    int nDirection = bForward ? +1 : -1;
    CQKVControl* pSelected = GetControl(m_nSelected);
    if (!pSelected)
    {
        SetSelected(m_pControls->GetNext(-1, nDirection), 2);
        return TRUE;
    }
    CRect rcSelectedRow = pSelected->GetRowRect();
    int xSelected = pSelected->GetRect().left;
    int nCount = GetControlCount();
    int nIndex = m_nSelected;
    int nCandidate = -1;
    CRect rcCandidateRow;
    for (int nSteps = 0; nSteps < nCount; nSteps++)
    {
        nIndex = m_pControls->GetNext(nIndex, nDirection);
        if (nIndex == -1 || nIndex == m_nSelected)
            break;
        CQKVControl* pControl = GetControl(nIndex);
        CRect rcRow = pControl->GetRowRect();
        if (rcRow.IsRectEmpty() || rcRow == rcSelectedRow)
            continue;
        if (nCandidate == -1)
        {
            nCandidate = nIndex;
            rcCandidateRow = rcRow;
            continue;
        }
        if (rcRow != rcCandidateRow)
            break;
        // Forward the walk runs left to right along the row and ends on the last control at or left of the
        // selected one; backward it runs right to left and ends on the leftmost control at or right of it.
        int x = pControl->GetRect().left;
        if (bForward ? x <= xSelected : x >= xSelected)
            nCandidate = nIndex;
    }
    if (nCandidate != -1)
        SetSelected(nCandidate, bForward ? 2 : 3);
    return TRUE;
}

// Carries out a navigation key already turned into a bar's terms (next, previous, home, end, back,
// open the popup, Escape, Enter, system menu). Back and forth between a popup and its parent, between
// rows of a floating or popup tool bar, and out of keyboard tips one level at a time are decided here,
// so the menu bar, tool bars and popups move alike. FALSE when the key does nothing on this bar, so the
// caller can hand it on (a parent menu opens the next menu, for one).
BOOL CQKVCommandBar::ProcessSpecialKey(int key)
{
    if (key == SpecialKeySystemMenu)
    {
        if (m_barType != qkvBarTypeMenuBar)
            return FALSE;
        CQKVCommandBars* pCommandBars = GetCommandBars();
        if (pCommandBars)
            pCommandBars->ClosePopups();
        CWnd* pSite = GetSite();
        if (pSite && pSite->GetSafeHwnd())
            pSite->PostMessage(WM_SYSCOMMAND, SC_KEYMENU, 32);
        return TRUE;
    }
    if (key == SpecialKeyLeft)
        key = SpecialKeyPrevious;
    else if (key == SpecialKeyRight)
        key = SpecialKeyNext;
    if (key == SpecialKeyNext || key == SpecialKeyPrevious)
        HideKeyboardTips();

    BOOL bPopupToolBar = IsPopupBar() && m_barType == qkvBarTypeNormal;
    CQKVControl* pSelected = GetControl(m_nSelected);
    if (bPopupToolBar && pSelected && pSelected->IsPopupOpen())
    {
        if (key == SpecialKeyNext)
            return FALSE;
        if (key == SpecialKeyPrevious)
            key = SpecialKeyBack;
    }

    CQKVControlPopup* pSelectedPopup = dynamic_cast<CQKVControlPopup*>(pSelected);
    BOOL bEnabledPopup = pSelectedPopup && pSelectedPopup->GetEnabled();
    if (key == SpecialKeyBack && m_nPopuped == -1 && (GetParentCommandBar() == NULL || bPopupToolBar) &&
        bEnabledPopup)
        key = SpecialKeyPopup;

    if ((key == SpecialKeyBack || key == SpecialKeyPopup) && m_nPopuped == -1 &&
        (bPopupToolBar || m_barPosition == qkvBarFloating) && !bEnabledPopup)
        return MoveBetweenRows(key == SpecialKeyPopup);

    switch (key)
    {
    case SpecialKeyNext:
        SetSelected(m_pControls->GetNext(m_nSelected, +1), 2);
        return TRUE;
    case SpecialKeyPrevious:
        SetSelected(m_pControls->GetNext(m_nSelected, -1), 3);
        return TRUE;
    case SpecialKeyHome:
        SetSelected(m_pControls->GetNext(-1, +1), 2);
        return TRUE;
    case SpecialKeyEnd:
        SetSelected(m_pControls->GetNext(GetControlCount(), -1), 3);
        return TRUE;
    case SpecialKeyBack:
        if (m_nPopuped == -1)
            return FALSE;
        SetPopuped(-1);
        SetTrackingMode(TRUE, FALSE, FALSE);
        return TRUE;
    case SpecialKeyPopup:
        if (!pSelected || pSelected->IsPopupOpen())
            return FALSE;
        pSelected->SetSelected(2);
        return SetPopuped(m_nSelected, FALSE);
    case SpecialKeyEscape:
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        if (pCommandBars && pCommandBars->GetKeyboardTipsBar() == this && pCommandBars->GetKeyboardTipsLevel() > 1)
        {
            pCommandBars->ShowKeyboardTips(this, pCommandBars->GetKeyboardTipsLevel() - 1);
            return TRUE;
        }
        CQKVCommandBar* pParent = GetParentCommandBar();
        if (pParent)
            pParent->SetTrackingMode(TRUE, FALSE, FALSE);
        SetTrackingMode(FALSE, TRUE, FALSE);
        return TRUE;
    }
    case SpecialKeyReturn:
        if (pSelected)
        {
            pSelected->SetSelected(2);
            pSelected->OnClick(TRUE);
        }
        return TRUE;
    }
    return FALSE;
}

// Finds the control a typed letter stands for, searching on from the selection: a marked mnemonic wins,
// else a caption without one that starts with the letter. bAmbiguous tells the caller that more than one
// control matches, so the letter only moves the selection instead of running the control.
int CQKVCommandBar::FindMnemonic(UINT chAccel, BOOL& bAmbiguous) const
{
    bAmbiguous = FALSE;
    int nStart = m_pControls->GetNext(m_nSelected, +1);
    if (nStart == -1)
        return -1;

    int nFirstReal = -1;
    int nFallback = -1;
    BOOL bFallbackSeen = FALSE;
    int nIndex = nStart;
    do
    {
        CQKVControl* pControl = GetControl(nIndex);
        CString strCaption = pControl->GetCaption();
        if (!strCaption.IsEmpty() && pControl->GetEnabled())
        {
            int nMarker = CQKVShortcutManager::FindMnemonicMarker(strCaption);
            if (nMarker >= 0 && nMarker < strCaption.GetLength() - 1)
            {
                if (CQKVShortcutManager::CompareAccelKey(strCaption[nMarker + 1], chAccel))
                {
                    if (nFirstReal != -1)
                    {
                        bAmbiguous = TRUE;
                        return nFirstReal;
                    }
                    nFirstReal = nIndex;
                }
            }
            else if (CQKVShortcutManager::CompareAccelKey(strCaption[0], chAccel))
            {
                if (!bFallbackSeen)
                {
                    nFallback = nIndex;
                    bFallbackSeen = TRUE;
                }
                else
                {
                    bAmbiguous = TRUE;
                }
            }
        }
        nIndex = m_pControls->GetNext(nIndex, +1);
    } while (nIndex != -1 && nIndex != nStart);

    if (nFirstReal != -1)
        return nFirstReal;
    return nFallback;
}

void CQKVCommandBar::HideKeyboardTips()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
        pCommandBars->HideKeyboardTips();
}
