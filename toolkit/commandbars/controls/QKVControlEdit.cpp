/*
 * Runs a text field inside a command bar, with an optional label, icon, hint and spin buttons. The
 * control outlives its edit window: SetRect creates, styles and places the window, and destroys
 * one that belongs to another bar. The window reports back through the OnOwner methods, which mark
 * the cached text stale or pass focus changes on. The hint is ordinary text in the window, so text
 * is read through GetEditText, which turns a hint into an empty string. SetFocused ties together
 * focus, bar tracking and mouse locking, and OnSpin serves both the arrow keys and the held spin
 * buttons.
 */
#include "commandbars/controls/QKVControlEdit.h"

#include <framework/Clock.h>
#include <framework/Archive.h>
#include <framework/Gdi.h>

#include "common/QKVImageManager.h"
#include "common/QKVPropExchange.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"

IMPLEMENT_SERIAL(CQKVControlEdit, CQKVControl, QKV_CONTROL_SCHEMA)

namespace
{
const int kSpinWidth = 18;

// The step of a held spin button by the time it has been held.
int SpinStepForElapsed(DWORD dwElapsed)
{
    // Times are in milliseconds: a button held for 1000 steps by 1, for 3000 by 5 and for 6000 by
    // 20.
    if (dwElapsed < 2048)
        return 1;
    return dwElapsed < 5120 ? 5 : 20;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The edit window

LRESULT CQKVControlEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CQKVControlEdit* pControl = m_pControl;
    CQKVCommandBar* pBar = pControl ? pControl->GetParent() : NULL;
    if (pBar && pBar->GetToolTipContext() &&
        ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE))
    {
        // The bar's tooltips see the mouse over the field in the bar's coordinates.
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        // Wheel messages carry screen coordinates and WM_MOUSELEAVE carries no point, so neither
        // is mapped from the field to the bar.
        if (message != WM_MOUSEWHEEL && message != WM_MOUSELEAVE)
            MapWindowPoints(pBar, &pt, 1);
        pBar->GetToolTipContext()->FilterToolTipMessage(pBar, message, wParam, MAKELPARAM(pt.x, pt.y));
    }
    return CQKVCommandBarEditCtrl::WindowProc(message, wParam, lParam);
}

CQKVControl* CQKVControlEditCtrl::GetOwnerControl() const
{
    return m_pControl;
}

void CQKVControlEditCtrl::OnOwnerSetFocus(CWnd* pOldWnd)
{
    m_pControl->OnSetFocus(pOldWnd);
}

void CQKVControlEditCtrl::OnOwnerKillFocus()
{
    m_pControl->OnKillFocus();
}

void CQKVControlEditCtrl::OnOwnerTextChanged()
{
    m_pControl->OnWindowTextChanged();
}

void CQKVControlEditCtrl::OnOwnerDestroy(const CString& strText)
{
    m_pControl->OnWindowDestroyed(strText);
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVControlEdit::CQKVControlEdit()
    : m_pEdit(NULL), m_bLabel(FALSE), m_bReadOnly(FALSE), m_nLabelWidth(0), m_bRefreshPending(FALSE),
      m_bRecreate(FALSE), m_bFocused(FALSE), m_bTextStale(TRUE), m_pAutoCompleteWnd(NULL),
      m_dwShellAutoCompleteFlags(0), m_dwEditStyle(0), m_bShowSpinButtons(FALSE), m_nEditIconId(0)
{
    m_controlType = qkvControlTypeEdit;
    m_nWidth = 100;
}

CQKVControlEdit::~CQKVControlEdit()
{
    // The auto-complete object was made by m_pEdit, so it goes first; the window is then destroyed
    // while its C++ object still exists.
    delete m_pAutoCompleteWnd;
    m_pAutoCompleteWnd = NULL;
    DestroyEditWindow();
    delete m_pEdit;
}

CQKVControlEditCtrl* CQKVControlEdit::CreateEditControl()
{
    return new CQKVControlEditCtrl(this);
}

void CQKVControlEdit::DestroyEditWindow()
{
    if (m_pEdit && m_pEdit->GetSafeHwnd())
        m_pEdit->DestroyWindow();
}

// ---------------------------------------------------------------------------------------------------------------
// Text and hint

CString CQKVControlEdit::GetEditText() const
{
    // The window is read only after a change; until the next one m_strEditText serves as the
    // cache.
    if (m_pEdit && m_pEdit->GetSafeHwnd() && m_bTextStale)
    {
        m_strEditText = m_pEdit->GetText();
        m_bTextStale = FALSE;
    }
    CString strHint = GetEditHint();
    // Text equal to the hint counts as empty, even when the user typed it.
    if (!strHint.IsEmpty() && m_strEditText == strHint)
        return CString();
    return m_strEditText;
}

BOOL CQKVControlEdit::IsHintShown() const
{
    GetEditText();
    CString strHint = GetEditHint();
    return !strHint.IsEmpty() && m_strEditText == strHint;
}

void CQKVControlEdit::SetEditText(const CString& strText)
{
    // A focused field never shows the hint: typing would go into it.
    SetShownText(strText.IsEmpty() && !m_bFocused ? GetEditHint() : strText);
}

void CQKVControlEdit::SetShownText(const CString& strShown)
{
    // The text is written only when it differs, and as programmatic text, so that
    // OnWindowTextChanged does not report it to the site as typing.
    if (m_pEdit && m_pEdit->GetSafeHwnd() && m_pEdit->GetText() != strShown)
        m_pEdit->SetWindowTextProgrammatic(strShown);
    // Done after the write, because the window's change notice marks the text stale; the cache now
    // holds exactly what was written.
    m_strEditText = strShown;
    m_bTextStale = FALSE;
    UpdateCharFormat();
}

CString CQKVControlEdit::GetEditHint() const
{
    if (!m_strEditHint.IsEmpty())
        return m_strEditHint;
    return m_pAction ? m_pAction->GetEditHint() : CString();
}

void CQKVControlEdit::SetEditHint(LPCTSTR lpszHint)
{
    // The old hint must leave the field before m_strEditHint changes; afterwards it would no
    // longer match the hint and would pass for real text.
    if (IsHintShown())
        SetShownText(CString());
    m_strEditHint = lpszHint;
    if (GetEditText().IsEmpty() && !GetEditHint().IsEmpty())
        SetEditText(CString());
}

void CQKVControlEdit::SetReadOnly(BOOL bReadOnly)
{
    m_bReadOnly = bReadOnly;
    if (m_pEdit && m_pEdit->GetSafeHwnd())
        m_pEdit->SetReadOnly(bReadOnly);
}

void CQKVControlEdit::SetShellAutoComplete(DWORD dwFlags)
{
    // The flags are kept even when there is no edit yet; SetRect calls this again once it has
    // created the window.
    m_dwShellAutoCompleteFlags = dwFlags;
    delete m_pAutoCompleteWnd;
    m_pAutoCompleteWnd = NULL;
    if (m_pEdit)
        m_pAutoCompleteWnd = m_pEdit->CreateAutoComplete(dwFlags);
}

void CQKVControlEdit::SetLabelWidth(int nWidth)
{
    if (m_nLabelWidth == nWidth)
        return;
    m_nLabelWidth = nWidth;
    // Makes the next SetRect place the window again even if the rectangle is the same.
    m_bRefreshPending = TRUE;
}

CRect CQKVControlEdit::GetSpinButtonsRect() const
{
    if (!m_bShowSpinButtons)
        return CRect(0, 0, 0, 0);
    // For a control at (0, 0, 100, 22) this is (82, 1, 99, 21). The half above the centre steps
    // up, the other half down.
    return CRect(m_rcControl.right - kSpinWidth, m_rcControl.top + 1, m_rcControl.right - 1, m_rcControl.bottom - 1);
}

// ---------------------------------------------------------------------------------------------------------------
// The window

void CQKVControlEdit::GetCharFormat(CHARFORMAT2W& cf)
{
    CQKVCommandBarEditCtrl::FillCharFormat(cf, this, !GetEnabled() || IsHintShown());
}

void CQKVControlEdit::UpdateCharFormat()
{
    if (!m_pEdit || !m_pEdit->GetSafeHwnd())
        return;
    CHARFORMAT2W cf;
    GetCharFormat(cf);
    m_pEdit->ApplyCharFormat(cf);
}

void CQKVControlEdit::OnWindowTextChanged()
{
    // Marked before OnEditChanged, so that an EN_CHANGE handler asking for the text gets the new
    // one. Only a change in the focused window that was not made by the program is reported.
    m_bTextStale = TRUE;
    if (m_pEdit && ::GetFocus() == m_pEdit->GetSafeHwnd() && !m_pEdit->IsProgrammaticText())
        OnEditChanged();
    if (m_pEdit && m_pEdit->GetSafeHwnd())
        m_pEdit->SetMargins(0, 0);
    UpdateCharFormat();
}

void CQKVControlEdit::UpdateEditVisibility()
{
    if (m_pEdit)
        m_pEdit->UpdateVisibility(this, TRUE);
}

void CQKVControlEdit::ApplyWindowState()
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    m_pEdit->SetFont(pPaintManager->GetRegularFont());
    m_pEdit->SetMargins(0, 0);
    UpdateCharFormat();
    m_pEdit->SetOpaquePaint(IsInRibbonCaption());
    m_pEdit->SetReadOnly(m_bReadOnly);
}

void CQKVControlEdit::SetRect(CRect rcControl)
{
    // Taken before the window may be destroyed below, and put back into the new one.
    CString strText = GetEditText();
    if (!m_pEdit)
        m_pEdit = CreateEditControl();

    HWND hWndBar = m_pParent ? m_pParent->GetSafeHwnd() : NULL;
    HWND hWndEdit = m_pEdit->GetSafeHwnd();
    // A window cannot stay if it was marked for recreation, has right-to-left layout or is not a
    // child of the current bar. Without a bar hWndBar is NULL, so a leftover window goes too.
    if (hWndEdit &&
        (m_bRecreate || (m_pEdit->GetExStyle() & WS_EX_LAYOUTRTL) || ::GetParent(hWndEdit) != hWndBar))
    {
        DestroyEditWindow();
        hWndEdit = NULL;
    }
    m_bRecreate = FALSE;
    if (rcControl == m_rcControl && hWndEdit && !m_bRefreshPending)
        return;
    m_rcControl = rcControl;
    if (!hWndBar)
        return;

    if (!hWndEdit)
    {
        // After a failure the control still has no window, so the next SetRect does not take the
        // shortcut above and tries again.
        if (!m_pEdit->CreateEdit(m_dwEditStyle | WS_CHILD | ES_AUTOHSCROLL, m_pParent))
            return;
        if (!GetEnabled())
            m_pEdit->EnableWindow(FALSE);
        if (m_dwShellAutoCompleteFlags)
            SetShellAutoComplete(m_dwShellAutoCompleteFlags);
    }
    ApplyWindowState();
    // A focused field keeps what the user is typing; only an unfocused one gets its text or hint
    // set again.
    if (::GetFocus() != m_pEdit->GetSafeHwnd())
        SetEditText(strText);

    // For (0, 0, 200, 22) with a label of 50 the field is (54, 3, 197, 19), or ends at 180 with
    // spin buttons. AdjustEditRect then moves the left edge past an icon.
    CRect rcEdit(rcControl.left + m_nLabelWidth + 4, rcControl.top + 3,
                 rcControl.right - (m_bShowSpinButtons ? 20 : 3), rcControl.bottom - 3);
    AdjustEditRect(rcEdit);
    m_pEdit->MoveWindow(rcEdit);
    UpdateEditVisibility();
    m_bRefreshPending = FALSE;
}

void CQKVControlEdit::AdjustEditRect(CRect& rc)
{
    if (m_nEditIconId <= 0)
        return;
    CQKVImageManagerIcon* pIcon = GetImageManager()->GetImage(m_nEditIconId, 0);
    if (pIcon)
        rc.left += pIcon->GetWidth() + 2;
}

void CQKVControlEdit::DrawEditIcon(CDC* pDC, int x, int nTop, int nBottom)
{
    if (m_nEditIconId <= 0)
        return;
    CQKVImageManagerIcon* pIcon = GetImageManager()->GetImage(m_nEditIconId, 0);
    if (!pIcon)
        return;
    int y = nTop + (nBottom - nTop - pIcon->GetHeight()) / 2;
    pIcon->Draw(pDC, CPoint(x, y), GetEnabled() ? pIcon->GetIcon() : pIcon->GetDisabledIcon());
}

// ---------------------------------------------------------------------------------------------------------------
// Focus

void CQKVControlEdit::SetFocused(BOOL bFocused)
{
    // Moving the focus below sends focus messages at once, and they lead back here through
    // OnSetFocus or OnKillFocus. Since m_bFocused is already changed by then, this test ends the
    // nested call, and the mouse lock and the notices to the site are not repeated.
    if (m_bFocused == bFocused)
        return;
    m_bFocused = bFocused;
    HWND hWndEdit = m_pEdit ? m_pEdit->GetSafeHwnd() : NULL;
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    if (bFocused)
    {
        if (hWndEdit && ::GetFocus() != hWndEdit)
            ::SetFocus(hWndEdit);
        if (m_pParent)
        {
            m_pParent->SetTrackingMode(TRUE, FALSE);
            m_pParent->SetSelected(m_nIndex);
        }
        pMouseManager->LockMouseMove();
        NotifySiteCode(EN_SETFOCUS);
    }
    else
    {
        if (hWndEdit && ::GetFocus() == hWndEdit && m_pParent)
            ::SetFocus(m_pParent->GetFocusReturnWindow());
        pMouseManager->UnlockMouseMove();
        NotifySiteCode(EN_KILLFOCUS);
    }
    RedrawParent(FALSE);
}

void CQKVControlEdit::OnSetFocus(CWnd* pOldWnd)
{
    if (IsHintShown())
        SetShownText(CString());
    // Kept as the text that Escape puts back.
    m_strLastText = GetEditText();
    if (m_pParent)
    {
        // A return window already set is kept; otherwise it is the window that lost the focus, or
        // the site when there was none.
        if (!m_pParent->GetFocusReturnWindow())
        {
            CWnd* pSite = m_pParent->GetSite();
            HWND hWndOld = pOldWnd ? pOldWnd->GetSafeHwnd() : NULL;
            m_pParent->SetFocusReturnWindow(hWndOld ? hWndOld : (pSite ? pSite->GetSafeHwnd() : NULL));
        }
        m_pParent->SetPopuped(-1);
    }
    SetFocused(TRUE);
    if (m_pAutoCompleteWnd)
        m_pAutoCompleteWnd->SetHook(TRUE);
}

void CQKVControlEdit::OnKillFocus()
{
    // Must come first: SetEditText shows the hint only when m_bFocused is FALSE.
    SetFocused(FALSE);
    if (GetEditText().IsEmpty() && !GetEditHint().IsEmpty())
        SetEditText(CString());
    if (m_pAutoCompleteWnd)
        m_pAutoCompleteWnd->SetHook(FALSE);
}

void CQKVControlEdit::OnEditChanged()
{
    NotifySiteCode(EN_CHANGE);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys and spinning

BOOL CQKVControlEdit::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    // The result has three values despite its type: 0 leaves the key alone (no focus, Tab, Enter),
    // 1 means it was used here, and 2 is given in IME mode or when the edit's ProcessKey declines
    // the key.
    if (!m_bFocused || !m_pEdit || !m_pEdit->GetSafeHwnd())
        return 0;
    if (m_pEdit->IsImeMode())
        return 2;
    if (nChar == VK_TAB || nChar == VK_RETURN)
        return 0;
    if (nChar == VK_ESCAPE)
    {
        // The old text is restored while the field still counts as focused; when the focus then
        // leaves, OnKillFocus turns an empty text into the hint. The key counts as used only on a
        // popup bar.
        SetEditText(m_strLastText);
        SetFocused(FALSE);
        return m_pParent && m_pParent->GetType() == qkvBarTypePopup;
    }
    BOOL bAlt = ::GetKeyState(VK_MENU) < 0;
    // Alt alone is offered to the command bars. Ctrl has to be up because AltGr arrives as
    // Ctrl+Alt and must still type characters.
    if (bAlt && ::GetKeyState(VK_CONTROL) >= 0)
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        if (pCommandBars && pCommandBars->OnSysKey(nChar))
            return 1;
    }
    if ((nChar == VK_UP || nChar == VK_DOWN) && m_bShowSpinButtons && GetEnabled() && !m_bReadOnly)
    {
        OnSpin(1, nChar == VK_UP ? +1 : -1);
        if (::GetFocus() == m_pEdit->GetSafeHwnd())
            m_pEdit->SetSel(0, -1);
        return 1;
    }
    if (m_pAutoCompleteWnd && m_pAutoCompleteWnd->PreTranslateKey(nChar, lParam))
        return 1;
    return m_pEdit->ProcessKey(nChar, lParam) ? 1 : 2;
}

void CQKVControlEdit::OnSpin(int nStep, int nDirection)
{
    // Direction 0 would never reach a multiple of the step, nor would a step below 1.
    if (nDirection == 0)
        return;
    nDirection = nDirection > 0 ? +1 : -1;
    if (nStep < 1)
        nStep = 1;

    NMQKVEDITSPIN nm;
    ZeroMemory(&nm, sizeof(nm));
    nm.iDelta = nStep * nDirection;
    // The site is asked first, with the signed step in iDelta; a result other than 0 stops the
    // change of text here.
    if (NotifySite(nDirection > 0 ? QKV_EN_SPINUP : QKV_EN_SPINDOWN, &nm.hdr.hdr) != 0)
        return;

    // Adds the step and then goes on to a multiple of it: 7 stepped up by 5 gives 12, then 15;
    // stepped down it gives 2, then 0. Text that does not begin with a number counts as 0, as does
    // a shown hint.
    int nValue = _ttoi(GetEditText()) + nStep * nDirection;
    while (nValue % nStep != 0)
        nValue += nDirection;
    CString strValue;
    strValue.Format(_T("%i"), nValue);
    SetEditText(strValue);
    NotifySiteCode(QKV_CBN_EXECUTE);
}

// Holds a spin button down: the value steps at once and then repeatedly on a timer, with larger steps the
// longer the button is held, until the button is let go. The control keeps a reference during the loop,
// since a step may rebuild the bar.
void CQKVControlEdit::RunSpinLoop(BOOL bUp)
{
    CQKVCommandBar* pBar = m_pParent;
    HWND hWndBar = pBar ? pBar->GetSafeHwnd() : NULL;
    if (!hWndBar)
        return;
    pBar->SetSelected(-1);
    pBar->SetSelected(m_nIndex);

    CRect rcSpin = GetSpinButtonsRect();
    int nMid = rcSpin.CenterPoint().y;
    CRect rcHalf = bUp ? CRect(rcSpin.left, rcSpin.top, rcSpin.right, nMid)
                       : CRect(rcSpin.left, nMid, rcSpin.right, rcSpin.bottom);
    int nState = bUp ? 4 : 5;
    int nDirection = bUp ? +1 : -1;
    m_bPressed = nState;
    m_bSelected = nState;
    RedrawParent(FALSE);
    // Taken before the first OnSpin, whose notices may already lead to the control's removal.
    InternalAddRef();
    OnSpin(1, nDirection);

    ::SetCapture(hWndBar);
    ::SetTimer(hWndBar, QKV_TID_SPIN, 530, NULL);
    DWORD dwStart = AfxGetTickCount();
    BOOL bFirstTick = TRUE;
    MSG msg;
    while (QKVGetCaptureLoopMessage(&msg, hWndBar))
    {
        if (msg.message == WM_LBUTTONUP)
            break;
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWndBar)
        {
            CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
            int nSelected = rcHalf.PtInRect(pt) ? nState : 0;
            if (nSelected != m_bSelected)
            {
                // Stepping pauses while the mouse is outside the half. Coming back restarts the
                // clock, so the steps begin at 1 again instead of the size reached before.
                m_bSelected = nSelected;
                dwStart = AfxGetTickCount();
                RedrawParent(FALSE);
            }
            continue;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWndBar && msg.wParam == QKV_TID_SPIN)
        {
            if (m_bSelected == nState)
                OnSpin(SpinStepForElapsed(AfxGetTickCount() - dwStart), nDirection);
            // The first tick comes after 530 ms. Setting the same timer id again replaces that
            // delay with 100 ms, which needs doing just once.
            if (bFirstTick)
            {
                ::SetTimer(hWndBar, QKV_TID_SPIN, 100, NULL);
                bFirstTick = FALSE;
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }

    // The loop may outlive the bar's window, so the handle is tested before use.
    if (::IsWindow(hWndBar))
        ::KillTimer(hWndBar, QKV_TID_SPIN);
    m_bPressed = 0;
    if (::GetCapture() == hWndBar)
        ::ReleaseCapture();
    RedrawParent(FALSE);
    // The comparison comes first: pBar may be followed only while the control still sits on it.
    if (m_pParent == pBar && ::IsWindow(hWndBar) && !IsParentPositionPopup())
        pBar->SetTrackingMode(FALSE);
    // Last, since this may delete the object; no member may be touched afterwards.
    InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse and selection

void CQKVControlEdit::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (IsCustomizeMode())
    {
        CustomizeStartDrag(pt);
        return;
    }
    HWND hWndEdit = m_pEdit ? m_pEdit->GetSafeHwnd() : NULL;
    if (bKeyboard)
    {
        if (hWndEdit && ::GetFocus() == hWndEdit)
            OnExecute();
        else if (hWndEdit)
            ::SetFocus(hWndEdit);
        return;
    }
    CRect rcSpin = GetSpinButtonsRect();
    if (!rcSpin.IsRectEmpty() && rcSpin.PtInRect(pt) && GetEnabled() && !m_bReadOnly)
    {
        RunSpinLoop(pt.y < rcSpin.CenterPoint().y);
        return;
    }
    if (hWndEdit)
        ::SetFocus(hWndEdit);
}

void CQKVControlEdit::OnMouseMove(CPoint point)
{
    if (!GetEnabled() || !m_bSelected || !m_bShowSpinButtons)
        return;
    CRect rcSpin = GetSpinButtonsRect();
    // Here 1 means the field in general, and 4 and 5 the upper and lower spin button, as in
    // RunSpinLoop. In a control at (0, 0, 100, 22) the point (90, 5) gives 4, (90, 15) gives 5,
    // and moving off the buttons goes back to 1.
    int nSelected = m_bSelected;
    if (rcSpin.PtInRect(point))
        nSelected = point.y < rcSpin.CenterPoint().y ? 4 : 5;
    else if (m_bSelected == 4 || m_bSelected == 5)
        nSelected = 1;
    if (nSelected != m_bSelected)
    {
        m_bSelected = nSelected;
        RedrawParent(FALSE);
    }
}

void CQKVControlEdit::OnMouseHover()
{
    // Hovering does nothing while a field holds the keyboard.
    if (QKVGetThreadMouseManager()->IsMouseLocked())
        return;
    CQKVControl::OnMouseHover();
}

BOOL CQKVControlEdit::SetSelected(int bSelected)
{
    if (!CQKVControl::SetSelected(bSelected))
        return FALSE;
    if (!bSelected)
        SetFocused(FALSE);
    UpdateCharFormat();
    return TRUE;
}

void CQKVControlEdit::OnUnderlineActivate()
{
    if (m_pParent)
        m_pParent->HideKeyboardTips();
    if (m_pEdit && m_pEdit->GetSafeHwnd())
        m_pEdit->SetFocus();
}

BOOL CQKVControlEdit::IsCaptionVisible() const
{
    // On a popup bar the caption counts as visible even when empty. Elsewhere it must have text,
    // and either the style or m_bLabel must ask for it.
    if (m_pParent && m_pParent->GetType() == qkvBarTypePopup)
        return TRUE;
    if (GetCaption().IsEmpty())
        return FALSE;
    int nStyle = GetStyle();
    if (nStyle == qkvStyleCaptionOnly || nStyle == qkvStyleIconCaption || nStyle == qkvStyleIconAboveCaption)
        return TRUE;
    return m_bLabel;
}

// ---------------------------------------------------------------------------------------------------------------
// Enabling, hiding, actions, parents

void CQKVControlEdit::SetEnabled(BOOL bEnabled)
{
    CQKVControl::SetEnabled(bEnabled);
    if (m_pEdit && m_pEdit->GetSafeHwnd())
    {
        m_pEdit->EnableWindow(GetEnabled() != 0);
        UpdateCharFormat();
    }
    RedrawParent(FALSE);
}

BOOL CQKVControlEdit::SetHideFlags(DWORD dwFlags)
{
    BOOL bChanged = CQKVControl::SetHideFlags(dwFlags);
    UpdateEditVisibility();
    DelayLayoutParent();
    return bChanged;
}

void CQKVControlEdit::OnActionChanging(int nProperty)
{
    CQKVControl::OnActionChanging(nProperty);
    // The old hint is taken out before the action changes it, since afterwards it could not be
    // told from real text. OnActionChanged puts the new one in.
    if (nProperty == qkvActionEditHint && IsHintShown())
        SetShownText(CString());
}

void CQKVControlEdit::OnActionChanged(int nProperty)
{
    CQKVControl::OnActionChanged(nProperty);
    if (nProperty == qkvActionEnabled && m_pEdit && m_pEdit->GetSafeHwnd())
    {
        m_pEdit->EnableWindow(GetEnabled() != 0);
        UpdateCharFormat();
    }
    else if (nProperty == qkvActionVisible)
    {
        UpdateEditVisibility();
    }
    else if (nProperty == qkvActionEditHint && GetEditText().IsEmpty())
    {
        SetEditText(CString());
    }
}

void CQKVControlEdit::SetParent(CQKVCommandBar* pParent)
{
    CQKVControl::SetParent(pParent);
    // The edit window is a child of the bar; SetRect makes a new one when the control has a bar
    // again.
    if (!pParent)
        DestroyEditWindow();
}

void CQKVControlEdit::OnRemoved()
{
    UpdateEditVisibility();
    if (!m_pControls)
        DestroyEditWindow();
    CQKVControl::OnRemoved();
}

// ---------------------------------------------------------------------------------------------------------------
// Copying, comparing, saving

void CQKVControlEdit::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControl::Copy(pControl, bRecursive);
    CQKVControlEdit* pOther = dynamic_cast<CQKVControlEdit*>(pControl);
    if (!pOther || pOther == this)
        return;
    m_dwEditStyle = pOther->m_dwEditStyle;
    // GetEditText gives an empty text for a shown hint, so the hint is not copied as text;
    // SetEditHint below brings it over.
    SetEditText(pOther->GetEditText());
    m_bLabel = pOther->m_bLabel;
    SetReadOnly(pOther->m_bReadOnly);
    SetEditHint(pOther->m_strEditHint);
    SetShellAutoComplete(pOther->m_dwShellAutoCompleteFlags);
    m_bShowSpinButtons = pOther->m_bShowSpinButtons;
}

CQKVControl* CQKVControlEdit::Clone(BOOL bRecursive)
{
    // The runtime class creates an object of the actual class, so a derived class needs its own
    // dynamic-creation macro to be cloned as itself.
    CQKVControlEdit* pClone = (CQKVControlEdit*)GetRuntimeClass()->CreateObject();
    pClone->Copy(this, bRecursive);
    return pClone;
}

BOOL CQKVControlEdit::Compare(CQKVControl* pOther)
{
    return CQKVControl::Compare(pOther) && dynamic_cast<CQKVControlEdit*>(pOther) != NULL;
}

void CQKVControlEdit::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControl::DoPropExchange(pPX);
    // Each test must keep its number for older layouts to be read correctly. With schema 8 the
    // label flag, width and read-only flag are exchanged, while hint, edit style and spin buttons
    // keep their present values.
    int nSchema = pPX->GetSchema();
    if (nSchema > 5)
    {
        QKVExchangeBool(pPX, _T("HasLabel"), m_bLabel, FALSE);
        QKVExchangeLong(pPX, _T("Width"), m_nWidth, 0);
    }
    if (nSchema > 7)
        QKVExchangeBool(pPX, _T("ReadOnly"), m_bReadOnly, FALSE);
    if (nSchema > 8)
    {
        QKVExchangeString(pPX, _T("EditHint"), m_strEditHint, _T(""));
        QKVExchangeLong(pPX, _T("ShellAutoCompleteFlags"), m_dwShellAutoCompleteFlags, 0);
    }
    if (nSchema > 16)
        QKVExchangeLong(pPX, _T("EditStyle"), m_dwEditStyle, 0);
    if (nSchema > 18)
        QKVExchangeBool(pPX, _T("ShowSpinButtons"), m_bShowSpinButtons, FALSE);
    if (pPX->IsLoading())
        SetShellAutoComplete(m_dwShellAutoCompleteFlags);
}
