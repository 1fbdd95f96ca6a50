/*
 * Hosts an application window in a command bar and falls back to the behaviour of a button when
 * the window is not shown. SetControl attaches and hooks the window, SetRect makes it a child of
 * the bar and places it, and UpdateControlVisibility is the one place that shows or hides it.
 * Methods that change whether the control is visible set their flag first and then call it. Copies
 * of a control share one window, so the window's parent is checked before its visibility is
 * touched.
 */
#include "commandbars/controls/QKVControlCustom.h"

#include <framework/Archive.h>

#include "common/QKVPropExchange.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVToolBar.h"

#include <windowsx.h>

IMPLEMENT_SERIAL(CQKVControlCustom, CQKVControlButton, QKV_CONTROL_SCHEMA)

CQKVControlCustom::CQKVControlCustom()
    : m_hwndControl(NULL), m_rcBorders(0, 0, 0, 0), m_bControlVisible(TRUE), m_szControl(0, 0), m_verticalOptions(0),
      m_nControlId(0)
{
    m_dwFlags = qkvControlFlagNoMovable;
}

CQKVControlCustom::~CQKVControlCustom()
{
    // The hook manager was given a pointer to this object, so the hooks must go before the object
    // does.
    QKVGetHookManager()->RemoveAllHooks(this);
}

void CQKVControlCustom::SetControl(HWND hWnd)
{
    if (m_hwndControl == hWnd)
        return;
    // The hook belongs to the old handle, so it is removed before m_hwndControl is overwritten.
    if (m_hwndControl)
        QKVGetHookManager()->RemoveHook(m_hwndControl, this);
    m_hwndControl = hWnd;
    // The bar's hot tracking follows the mouse over the window.
    if (m_hwndControl && ::IsWindow(m_hwndControl))
        QKVGetHookManager()->SetHook(m_hwndControl, this);
}

HWND CQKVControlCustom::FindControlWindow(CQKVCommandBars* pCommandBars, int nId)
{
    if (!pCommandBars)
        return NULL;
    struct Search
    {
        int nId;
        HWND hWndFound;
        static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam)
        {
            Search* pSearch = (Search*)lParam;
            // EnumChildWindows walks all descendants, not just direct children; returning FALSE
            // ends the walk at the first match.
            if (::GetDlgCtrlID(hWnd) != pSearch->nId)
                return TRUE;
            pSearch->hWndFound = hWnd;
            return FALSE;
        }
        HWND In(HWND hWndParent)
        {
            hWndFound = NULL;
            if (hWndParent)
                ::EnumChildWindows(hWndParent, &Visit, (LPARAM)this);
            return hWndFound;
        }
    } search = {nId, NULL};
    CWnd* pSite = pCommandBars->GetSite();
    if (HWND hWnd = search.In(pSite ? pSite->GetSafeHwnd() : NULL))
        return hWnd;
    for (int i = 0; i < pCommandBars->GetCount(); i++)
    {
        CQKVToolBar* pBar = pCommandBars->GetAt(i);
        if (HWND hWnd = search.In(pBar ? pBar->GetSafeHwnd() : NULL))
            return hWnd;
    }
    return NULL;
}

BOOL CQKVControlCustom::IsWindowShown() const
{
    // This tests the window's own WS_VISIBLE bit, so a window can count as shown while its parent
    // is hidden.
    return m_hwndControl && ::IsWindow(m_hwndControl) && (::GetWindowLong(m_hwndControl, GWL_STYLE) & WS_VISIBLE);
}

void CQKVControlCustom::UpdateControlVisibility()
{
    // A control in a CQKVOriginalControls list may share its window with a copy on a bar and must
    // not hide it there.
    if (dynamic_cast<CQKVOriginalControls*>(m_pControls))
        return;
    if (!m_pParent || !m_hwndControl || !::IsWindow(m_hwndControl))
        return;
    HWND hWndBar = m_pParent->GetSafeHwnd();
    // Only a control whose bar is the window's parent decides; a copy on another bar leaves the
    // window alone.
    if (!hWndBar || ::GetParent(m_hwndControl) != hWndBar)
        return;
    BOOL bShow = m_bControlVisible && IsVisible();
    ::SetWindowPos(m_hwndControl, NULL, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CQKVControlCustom::SetRect(CRect rcControl)
{
    HWND hWndBar = m_pParent ? m_pParent->GetSafeHwnd() : NULL;
    BOOL bParented = m_hwndControl && hWndBar && ::GetParent(m_hwndControl) == hWndBar;
    // An unchanged rectangle is skipped only when the window already sits in this bar; otherwise
    // the change of parent below still has to run.
    if (rcControl == m_rcControl && bParented)
        return;
    m_rcControl = rcControl;
    if (!m_hwndControl || !::IsWindow(m_hwndControl))
        return;
    if (hWndBar && !bParented)
    {
        // Windows wants WS_CHILD set and WS_POPUP cleared before SetParent turns a top-level
        // window into a child.
        LONG lStyle = ::GetWindowLong(m_hwndControl, GWL_STYLE);
        ::SetWindowLong(m_hwndControl, GWL_STYLE, (lStyle & ~WS_POPUP) | WS_CHILD);
        ::SetParent(m_hwndControl, hWndBar);
    }
    // With rcControl (10, 5, 110, 27) and borders of 2, 1, 2, 1 the window gets (12, 6, 108, 26),
    // which is 96 by 20.
    CRect rcWindow(rcControl.left + m_rcBorders.left, rcControl.top + m_rcBorders.top,
                   rcControl.right - m_rcBorders.right, rcControl.bottom - m_rcBorders.bottom);
    ::MoveWindow(m_hwndControl, rcWindow.left, rcWindow.top, rcWindow.Width(), rcWindow.Height(), TRUE);
    UpdateControlVisibility();
}

BOOL CQKVControlCustom::SetHideFlags(DWORD dwFlags)
{
    BOOL bChanged = CQKVControlButton::SetHideFlags(dwFlags);
    if (bChanged)
        DelayLayoutParent();
    UpdateControlVisibility();
    return bChanged;
}

void CQKVControlCustom::OnCalcDynamicSize(DWORD dwMode)
{
    // Both branches below also undo the vertical state, so a control comes back once the bar is
    // horizontal again.
    BOOL bVertical = (dwMode & QKV_LM_VERTDOCK) != 0;
    if (m_verticalOptions == qkvVerticalHide)
    {
        // Changed here directly: the layout under way is what asks.
        if (bVertical)
            m_dwHideFlags |= qkvHideDockingPosition;
        else
            m_dwHideFlags &= ~qkvHideDockingPosition;
    }
    else if (m_verticalOptions == qkvVerticalShowButton)
    {
        m_bControlVisible = !bVertical;
    }
    UpdateControlVisibility();
}

CSize CQKVControlCustom::GetSize(CDC* pDC)
{
    // The size is m_szControl and is not read from the window: 120 by 20 with borders of 2, 1, 2,
    // 1 gives 124 by 22.
    if (m_hwndControl && m_bControlVisible)
        return CSize(m_szControl.cx + m_rcBorders.left + m_rcBorders.right,
                     m_szControl.cy + m_rcBorders.top + m_rcBorders.bottom);
    return CQKVControlButton::GetSize(pDC);
}

void CQKVControlCustom::Draw(CDC* pDC)
{
    // A shown window draws itself.
    if (!IsWindowShown())
        CQKVControlButton::Draw(pDC);
}

void CQKVControlCustom::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!IsWindowShown() || IsCustomizeMode())
        CQKVControlButton::OnClick(bKeyboard, pt);
}

void CQKVControlCustom::SetEnabled(BOOL bEnabled)
{
    m_bEnabled = bEnabled;
    if (m_hwndControl && ::IsWindow(m_hwndControl))
        ::EnableWindow(m_hwndControl, bEnabled);
    RedrawParent(TRUE);
}

BOOL CQKVControlCustom::IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar)
{
    return pCommandBar && pCommandBar->IsPopupBar();
}

void CQKVControlCustom::OnRemoved()
{
    // Cleared first, so that the update hides the window before the base class handles the
    // removal.
    m_bControlVisible = FALSE;
    UpdateControlVisibility();
    CQKVControlButton::OnRemoved();
}

void CQKVControlCustom::OnActionChanged(int nProperty)
{
    CQKVControlButton::OnActionChanged(nProperty);
    if (nProperty == qkvActionVisible)
        UpdateControlVisibility();
}

int CQKVControlCustom::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    (void)lResult;
    if (nMessage == WM_MOUSEMOVE && m_pParent && m_pParent->GetSafeHwnd())
    {
        // The point goes from the window's client coordinates to the bar's. The signed macros keep
        // a point left of or above the window negative, as happens under mouse capture.
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::MapWindowPoints(hWnd, m_pParent->GetSafeHwnd(), &pt, 1);
        m_pParent->SendMessage(WM_MOUSEMOVE, wParam, MAKELPARAM(pt.x, pt.y));
    }
    return FALSE;
}

void CQKVControlCustom::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControlCustom* pCustom = dynamic_cast<CQKVControlCustom*>(pControl);
    if (pCustom && pCustom != this)
    {
        m_rcBorders = pCustom->m_rcBorders;
        m_verticalOptions = pCustom->m_verticalOptions;
        m_szControl = pCustom->m_szControl;
        // The handle is shared, not duplicated: afterwards both controls name the same window, and
        // this one has its own hook on it.
        SetControl(pCustom->m_hwndControl);
        m_nControlId = pCustom->m_nControlId;
    }
    CQKVControlButton::Copy(pControl, bRecursive);
}

void CQKVControlCustom::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControlButton::DoPropExchange(pPX);
    QKVExchangeRect(pPX, _T("Borders"), m_rcBorders, CRect(0, 0, 0, 0));
    QKVExchangeSize(pPX, _T("ControlSize"), m_szControl, CSize(0, 0));
    QKVExchangeLong(pPX, _T("VerticalOptions"), m_verticalOptions, 0);
    // Layouts before schema 6 hold no id. m_nControlId then keeps its value, 0 in a new control,
    // and no window is looked for.
    if (pPX->GetSchema() >= 6)
        QKVExchangeLong(pPX, _T("ControlId"), m_nControlId, 0);
    if (pPX->IsLoading() && m_nControlId != 0)
    {
        // A window that is not found leaves the control a button.
        const QKVBarStateParams* pParams = (const QKVBarStateParams*)pPX->GetContextData();
        HWND hWnd = FindControlWindow(pParams ? pParams->pCommandBars : NULL, m_nControlId);
        if (hWnd)
            SetControl(hWnd);
    }
}
