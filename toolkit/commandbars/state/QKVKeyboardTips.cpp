// Key tips of the command bars: the bar that shows them and at which level, the tips a bar makes, their
// letters and windows, and choosing a tip by typing its letters.
#include <framework/Gdi.h>

#include "common/QKVDCGuards.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/bars/QKVToolBar.h"

#include <algorithm>

namespace
{
// The letters a tip takes from its upper-case caption: the preset text, else the mnemonic, else the first
// character; a character made of two UTF-16 units keeps both.
CString FirstLetters(const CString& strCaption, const CString& strPreset)
{
    if (!strPreset.IsEmpty())
        return strPreset;
    int nMarker = CQKVShortcutManager::FindMnemonicMarker(strCaption);
    int nPos = nMarker >= 0 && nMarker < strCaption.GetLength() - 1 ? nMarker + 1 : 0;
    int nLength = IS_HIGH_SURROGATE(strCaption[nPos]) && nPos + 1 < strCaption.GetLength() ? 2 : 1;
    return strCaption.Mid(nPos, nLength);
}

BOOL IsLetterFree(TCHAR ch, const CString& strUsed)
{
    return ch != _T(' ') && ch != _T('&') && strUsed.Find(ch) < 0;
}

// A second letter for a one-letter tip that shares its letter: one after a space, else one of its caption
// after the shared letter, 0 when every one is taken.
TCHAR FindSecondLetter(const CString& strCaption, TCHAR chFirst, const CString& strUsed)
{
    int nLength = strCaption.GetLength();
    for (int i = 0; i + 1 < nLength; i++)
        if (strCaption[i] == _T(' ') && IsLetterFree(strCaption[i + 1], strUsed))
            return strCaption[i + 1];
    int nStart = nLength > 0 && strCaption[0] == _T('&') ? 1 : 0;
    if (nStart < nLength && strCaption[nStart] == chFirst)
        nStart++;
    for (int i = nStart; i < nLength; i++)
        if (IsLetterFree(strCaption[i], strUsed))
            return strCaption[i];
    return 0;
}

// The tip's rectangle on the screen, sized to its text and placed by its alignment.
CRect PlaceTip(CQKVCommandBarKeyboardTip* pTip, CDC* pDC, CQKVCommandBar* pBar, BOOL bRTL)
{
    CSize szText = pDC->GetTextExtent(pTip->m_strTip);
    CSize sz(std::max(16, (int)szText.cx + 6), std::max(15, (int)szText.cy + 2));
    CPoint pt = pTip->m_pt;
    if (dynamic_cast<CQKVControl*>(pTip->m_pTarget))
        pBar->ClientToScreen(&pt);
    CRect rc(pt, sz);
    if (pTip->m_dwAlign & CQKVCommandBarKeyboardTip::alignCenterHorz)
        rc.OffsetRect(-sz.cx / 2, 0);
    else if ((pTip->m_dwAlign & CQKVCommandBarKeyboardTip::alignRight) || bRTL)
        rc.OffsetRect(-sz.cx, 0);
    if (pTip->m_dwAlign & CQKVCommandBarKeyboardTip::alignCenterVert)
        rc.OffsetRect(0, -sz.cy / 2);
    else if (pTip->m_dwAlign & CQKVCommandBarKeyboardTip::alignBottom)
        rc.OffsetRect(0, -sz.cy);
    return rc;
}
} // namespace

// Makes tips that start with the same letter unique by a second character: a later letter of the caption
// not used by another tip of the group, or else a number. Tips that already have two characters keep them.
void CQKVCommandBarKeyboardTip::SeparateDuplicates(CQKVCommandBarKeyboardTip* const* ppTips, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; i++)
    {
        CString strFirst = ppTips[i]->m_strTip;
        if (strFirst.IsEmpty())
            continue;
        CArray<CQKVCommandBarKeyboardTip*, CQKVCommandBarKeyboardTip*> arrGroup;
        CString strUsed;
        for (INT_PTR j = i; j < nCount; j++)
        {
            CQKVCommandBarKeyboardTip* pTip = ppTips[j];
            if (pTip->m_strTip.IsEmpty() || pTip->m_strTip[0] != strFirst[0])
                continue;
            arrGroup.Add(pTip);
            if (pTip->m_strTip.GetLength() == 2)
                strUsed += pTip->m_strTip[1];
        }
        if (arrGroup.GetSize() < 2)
            continue;
        int nCounter = 1;
        for (int g = 0; g < arrGroup.GetSize(); g++)
        {
            CQKVCommandBarKeyboardTip* pTip = arrGroup[g];
            if (pTip->m_strTip.GetLength() != 1)
                continue;
            CString strCaption = pTip->m_strCaption;
            strCaption.MakeUpper();
            TCHAR chSecond = FindSecondLetter(strCaption, strFirst[0], strUsed);
            if (chSecond)
            {
                strUsed += chSecond;
                pTip->m_strTip += chSecond;
            }
            else
            {
                CString strNumber;
                strNumber.Format(_T("%i"), nCounter++);
                pTip->m_strTip += strNumber[0];
            }
        }
    }
}


// ---------------------------------------------------------------------------------------------------------------
// The command bars' tips

// Shows the keyboard tips of one bar: the bar lists its tips, the ones without an explicit text get the
// first letters of their captions (duplicates told apart), and each visible tip becomes a small topmost
// window, translucent when disabled. All are created first and shown together so they appear at once.
void CQKVCommandBars::ShowKeyboardTips(CQKVCommandBar* pBar, int nLevel)
{
    HideKeyboardTips();
    if (!m_pOptions->bShowKeyboardTips || !pBar || !pBar->GetSafeHwnd())
        return;
    m_pToolTipContext->CancelToolTips();
    pBar->UpdateWindow();
    m_pKeyboardTipsBar = pBar;
    m_nKeyboardTipsLevel = nLevel;
    m_nKeyboardTipsTyped = 0;
    pBar->CreateKeyboardTips();
    if (m_arrKeyboardTips.GetSize() == 0)
    {
        m_pKeyboardTipsBar = NULL;
        return;
    }

    for (int i = (int)m_arrKeyboardTips.GetSize() - 1; i >= 0; i--)
    {
        CQKVCommandBarKeyboardTip* pTip = m_arrKeyboardTips[i];
        if (pTip->m_bExplicit)
            continue;
        if (pTip->m_strCaption.IsEmpty())
        {
            RemoveKeyboardTip(i);
            continue;
        }
        CString strCaption = pTip->m_strCaption;
        strCaption.MakeUpper();
        pTip->m_strTip = FirstLetters(strCaption, pTip->m_strPrefix);
    }
    if (m_arrKeyboardTips.GetSize() == 0)
    {
        // Letters typed now are mnemonics again.
        m_pKeyboardTipsBar = NULL;
        return;
    }
    CQKVCommandBarKeyboardTip::SeparateDuplicates(m_arrKeyboardTips.GetData(), m_arrKeyboardTips.GetSize());

    CQKVPaintManager* pPaintManager = GetPaintManager();
    CQKVPaintManager::PFNSETLAYEREDWINDOWATTRIBUTES pfnSetLayered = pPaintManager->GetSetLayeredWindowAttributes();
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_SAVEBITS, 0, 0, 0);
    BOOL bRTL = IsLayoutRTL();
    CClientDC dc(pBar);
    CQKVFontDC font(&dc, pPaintManager->GetStatusFont());
    for (int i = 0; i < m_arrKeyboardTips.GetSize(); i++)
    {
        CQKVCommandBarKeyboardTip* pTip = m_arrKeyboardTips[i];
        if (!pTip->m_bVisible)
            continue;
        CRect rc = PlaceTip(pTip, &dc, pBar, bRTL);
        BOOL bLayered = !pTip->m_bEnabled && pfnSetLayered;
        if (!pTip->CreateEx(WS_EX_TOOLWINDOW | (bLayered ? WS_EX_LAYERED : 0), lpszClass, NULL, WS_POPUP, rc, pBar,
                            0))
            continue;
        pTip->SetWindowPos(&CWnd::wndTopMost, rc.left, rc.top, rc.Width(), rc.Height(),
                           SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        pPaintManager->DrawKeyboardTip(NULL, pTip, TRUE);
        if (bLayered)
            pfnSetLayered(pTip->m_hWnd, 0, 150, LWA_ALPHA);
    }
    for (int i = 0; i < m_arrKeyboardTips.GetSize(); i++)
    {
        CQKVCommandBarKeyboardTip* pTip = m_arrKeyboardTips[i];
        if (pTip->GetSafeHwnd())
            pTip->SetWindowPos(NULL, 0, 0, 0, 0,
                               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CQKVCommandBars::RemoveKeyboardTip(int nIndex)
{
    CQKVCommandBarKeyboardTip* pTip = m_arrKeyboardTips[nIndex];
    m_arrKeyboardTips.RemoveAt(nIndex);
    delete pTip;
}

// ---------------------------------------------------------------------------------------------------------------
// A bar's tips

int CQKVCommandBar::GetKeyboardTipsLevel() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars || pCommandBars->GetKeyboardTipsBar() != this)
        return 0;
    return std::max(0, pCommandBars->GetKeyboardTipsLevel());
}

void CQKVCommandBar::CreateKeyboardTips()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        CString strCaption = pControl->GetCaption();
        if (!pControl->IsVisible() || strCaption.IsEmpty() || (pControl->GetFlags() & qkvControlFlagSkipFocus) ||
            pControl->GetType() == qkvControlTypeGallery)
            continue;
        CRect rc = pControl->GetRect();
        CQKVCommandBarKeyboardTip* pTip = new CQKVCommandBarKeyboardTip(
            pCommandBars, pControl, strCaption, CPoint(rc.left + 12, rc.bottom - 11), 0, pControl->GetEnabled());
        CString strTip = pControl->GetKeyboardTip();
        if (!strTip.IsEmpty())
        {
            pTip->m_strTip = strTip;
            pTip->m_bExplicit = TRUE;
        }
        pCommandBars->AddKeyboardTip(pTip);
    }
    if (GetParentCommandBar() || IsPopupBar())
        return;
    for (int i = 0; i < pCommandBars->GetCount(); i++)
    {
        CQKVToolBar* pBar = pCommandBars->GetAt(i);
        if (pBar == this || !pCommandBars->IsBarShown(pBar))
            continue;
        CRect rc;
        pBar->GetWindowRect(&rc);
        pCommandBars->AddKeyboardTip(
            new CQKVCommandBarKeyboardTip(pCommandBars, pBar, pBar->GetTitle(), rc.TopLeft(), 0, TRUE));
    }
}

void CQKVCommandBar::OnKeyboardTip(CQKVCommandBarKeyboardTip* pTip)
{
    CQKVControl* pControl = dynamic_cast<CQKVControl*>(pTip->m_pTarget);
    if (pControl)
    {
        pControl->OnUnderlineActivate();
        return;
    }
    CQKVToolBar* pBar = dynamic_cast<CQKVToolBar*>(pTip->m_pTarget);
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pBar && pCommandBars)
        pCommandBars->ActivateBar(pBar);
}

void CQKVCommandBar::OnKeyboardTipChar(UINT nChar)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    int nTyped = pCommandBars->GetKeyboardTipsTyped();
    for (int i = 0; i < pCommandBars->GetKeyboardTipCount(); i++)
    {
        CQKVCommandBarKeyboardTip* pTip = pCommandBars->GetKeyboardTip(i);
        if (pTip->m_strTip.GetLength() <= nTyped ||
            !CQKVShortcutManager::CompareAccelKey(pTip->m_strTip[nTyped], nChar))
            continue;
        if (pTip->m_strTip.GetLength() == nTyped + 1)
        {
            // Choosing may hide every tip, this one too.
            if (pTip->m_bEnabled)
                OnKeyboardTip(pTip);
            else
                CQKVShortcutManager::s_pfnMessageBeep(0);
            return;
        }
        CString strPrefix = pTip->m_strTip.Left(nTyped + 1);
        pCommandBars->SetKeyboardTipsTyped(nTyped + 1);
        for (int j = pCommandBars->GetKeyboardTipCount() - 1; j >= 0; j--)
            if (pCommandBars->GetKeyboardTip(j)->m_strTip.Left(nTyped + 1) != strPrefix)
                pCommandBars->RemoveKeyboardTip(j);
        return;
    }
    if (nChar != VK_SHIFT && nChar != VK_CONTROL)
        CQKVShortcutManager::s_pfnMessageBeep(0);
}
