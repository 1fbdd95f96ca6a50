/*
 * Lays out, draws, resizes and hit-tests a bar that surrounds a hosted window with margins and an
 * optional caption strip. Two remembered client sizes, one docked and one floating, feed the
 * layout: CalcLayout adds margins and caption to one of them, and ResizeTo takes them off again
 * after an edge drag. OnNcHitTest names the edge, the dock context passes window rectangles to
 * ResizeTo, and the WM_SIZE that follows moves the child through PlaceChild. The caption controls
 * are created during layout and get their text, visibility and rectangles there, so a changed
 * setting shows only after the next layout.
 */
#include "commandbars/bars/QKVDialogBar.h"

#include <framework/Gdi.h>

#include <algorithm>

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"

namespace
{
// Width of the draggable strip inside the window rectangle. The default client margins are also 3,
// which keeps the child off the strip; a child covering it would receive the mouse instead.
const int c_nEdge = 3;
const int c_nCaptionButton = 16;
const UINT c_nIdCaptionPopup = 9147;
} // namespace

IMPLEMENT_DYNCREATE(CQKVDialogBar, CQKVToolBar)

HWND(WINAPI* CQKVDialogBar::s_pfnGetFocus)() = &::GetFocus;

BEGIN_MESSAGE_MAP(CQKVDialogBar, CQKVToolBar)
    ON_WM_NCHITTEST()
    ON_WM_SIZE()
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------------------------
// The caption's popup and buttons

CQKVDialogBar::CCaptionPopupBar::CCaptionPopupBar()
{
    m_popupFlags = 0x2;
}

void CQKVDialogBar::CCaptionPopupBar::UpdateDirection()
{
    // The base runs first so that the point and flags set below are the ones that remain.
    CQKVPopupBar::UpdateDirection();
    m_ptPopup = CPoint(m_rcExclude.left, m_rcExclude.bottom);
    m_popupFlags = 0x3;
}

CQKVDialogBar::CControlCaptionPopup::CControlCaptionPopup() : m_bHasPopup(FALSE)
{
    m_nId = c_nIdCaptionPopup;
    m_controlType = qkvControlTypePopup;
    m_dwFlags = qkvControlFlagSkipFocus | qkvControlFlagLeftPopup | qkvControlFlagManualUpdate |
                qkvControlFlagNoMovable;
}

BOOL CQKVDialogBar::CControlCaptionPopup::OnSetPopup(BOOL bPopup)
{
    // Only opening is refused. A request to close still passes, so a popup that was open when the
    // flag was cleared can be closed.
    if (bPopup && !m_bHasPopup)
        return FALSE;
    return CQKVControlPopup::OnSetPopup(bPopup);
}

void CQKVDialogBar::CControlCaptionPopup::AdjustExcludeRect(CRect& rc, BOOL bVertical)
{
    (void)bVertical;
    // Passes FALSE whatever the caller gave: the caption strip runs horizontally even when the bar
    // is docked at a side.
    GetPaintManager()->AdjustExcludeRect(rc, this, FALSE);
}

void CQKVDialogBar::CControlCaptionPopup::Draw(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CQKVFontDC font(pDC, pPaintManager->GetRegularFont());
    COLORREF clrText;
    if (m_bHasPopup)
    {
        pPaintManager->DrawControlEntry(pDC, this);
        clrText = pPaintManager->GetControlTextColor(this);
    }
    else
    {
        clrText = QKVGetColorManager()->GetColor(COLOR_BTNTEXT);
    }
    // The 15 pixels kept free on the right hold the triangle: with a right edge of 100 the text
    // ends at 85 and the triangle spans 87 to 95.
    CRect rcText(m_rcControl.left + 2, m_rcControl.top, m_rcControl.right - (m_bHasPopup ? 15 : 2), m_rcControl.bottom);
    COLORREF clrOld = pDC->SetTextColor(clrText);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(GetCaption(), rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
    if (m_bHasPopup)
    {
        int nMid = (m_rcControl.top + m_rcControl.bottom) / 2;
        POINT pts[3] = {{m_rcControl.right - 13, nMid - 2}, {m_rcControl.right - 5, nMid - 2},
                        {m_rcControl.right - 9, nMid + 2}};
        CBrush brush(clrText);
        CPen pen(PS_SOLID, 1, clrText);
        // The old brush and pen must be selected back before this block ends, because a GDI object
        // still selected into a DC cannot be deleted properly.
        HGDIOBJ hOldBrush = ::SelectObject(pDC->GetSafeHdc(), brush.GetSafeHandle());
        HGDIOBJ hOldPen = ::SelectObject(pDC->GetSafeHdc(), pen.GetSafeHandle());
        ::Polygon(pDC->GetSafeHdc(), pts, 3);
        ::SelectObject(pDC->GetSafeHdc(), hOldPen);
        ::SelectObject(pDC->GetSafeHdc(), hOldBrush);
    }
}

CQKVDialogBar::CControlButtonHide::CControlButtonHide()
{
    m_dwFlags = qkvControlFlagSkipFocus | qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
}

void CQKVDialogBar::CControlButtonHide::Draw(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    pPaintManager->DrawControlEntry(pDC, this);
    CFont font;
    // CreatePointFont scales by the DC's resolution, and the MulDiv cancels that: 80 tenths of a
    // point at 96 dpi and 40 at 192 dpi both give about 11 pixels, which suits the fixed 16 pixel
    // button.
    font.CreatePointFont(::MulDiv(80, 96, pDC->GetDeviceCaps(LOGPIXELSY)), _T("Marlett"), pDC);
    CQKVFontDC fontDC(pDC, &font);
    COLORREF clrOld = pDC->SetTextColor(pPaintManager->GetControlTextColor(this));
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rc = m_rcControl;
    pDC->DrawText(_T("r"), 1, rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
}

// ---------------------------------------------------------------------------------------------------------------
// The bar

CQKVDialogBar::CQKVDialogBar()
    : m_rcClientMargins(3, 3, 3, 3), m_bResizable(TRUE), m_szMin(50, 50), m_bShowCaption(TRUE), m_bCaptionPopup(TRUE),
      m_nCaptionHeight(0), m_szDockingClient(200, 200), m_szFloatingClient(200, 200), m_pChildWnd(NULL),
      m_pCaptionPopupBar(new CCaptionPopupBar()), m_bActive(FALSE)
{
    m_bCustomizable = FALSE;
}

CQKVDialogBar::~CQKVDialogBar()
{
    // The popup bar is reference counted, so the reference held since the constructor is released
    // rather than the object deleted.
    m_pCaptionPopupBar->InternalRelease();
}

// The bar does not own the child: the pointer must stay valid until it is replaced or the bar is
// gone. Reparenting happens only here and only if both windows already exist; PlaceChild later
// moves the child but never reparents it.
void CQKVDialogBar::SetChild(CWnd* pChildWnd)
{
    m_pChildWnd = pChildWnd;
    if (pChildWnd && pChildWnd->GetSafeHwnd() && m_hWnd)
    {
        pChildWnd->SetParent(this);
        CRect rc;
        GetClientRect(&rc);
        PlaceChild(rc.Width(), rc.Height());
    }
}

void CQKVDialogBar::SetCaption(LPCTSTR lpszCaption)
{
    m_strCaption = lpszCaption;
    DelayLayout();
}

void CQKVDialogBar::ShowCaption(BOOL bShow)
{
    m_bShowCaption = bShow;
    DelayLayout();
}

int CQKVDialogBar::GetGripperHeight()
{
    return GetPaintManager()->DrawCommandBarGripper(NULL, this, FALSE).cy;
}

CRect CQKVDialogBar::GetClientMargins()
{
    CRect rc = m_rcClientMargins;
    if (m_bShowCaption)
        rc.top += GetGripperHeight();
    return rc;
}

// Fills the strip from the right. With a width of 206, margins of 3 and a caption height of 18,
// the close button takes 187 to 203 from top 4, and the caption ends at 187, or at 203 when the
// bar is not closeable.
void CQKVDialogBar::LayoutCaptionButtons(int nWidth, int nGripperWidth, int nCaptionHeight)
{
    int nTop = m_rcClientMargins.top + nCaptionHeight / 2 - c_nCaptionButton / 2;
    int nRight = nWidth - m_rcClientMargins.right;

    CQKVControl* pHide = m_pControls->FindControlById(QKV_ID_TOOLBAR_HIDE);
    if (!pHide && m_bCloseable)
        pHide = m_pControls->AddControl(new CControlButtonHide(), QKV_ID_TOOLBAR_HIDE, NULL, -1, TRUE);
    if (pHide)
    {
        pHide->SetHideFlag(qkvHideGeneric, !m_bCloseable || !m_bShowCaption);
        if (m_bCloseable)
        {
            pHide->SetRect(CRect(nRight - c_nCaptionButton, nTop, nRight, nTop + c_nCaptionButton));
            nRight -= c_nCaptionButton;
        }
    }

    CControlCaptionPopup* pCaption =
        dynamic_cast<CControlCaptionPopup*>(m_pControls->FindControlById(c_nIdCaptionPopup));
    if (!pCaption)
    {
        pCaption = new CControlCaptionPopup();
        m_pControls->AddControl(pCaption, c_nIdCaptionPopup, NULL, -1, TRUE);
        pCaption->SetCommandBar(m_pCaptionPopupBar);
    }
    m_pCaptionPopupBar->SetCommandBars(GetCommandBars());
    pCaption->SetHideFlag(qkvHideGeneric, !m_bShowCaption);
    // The popup's controls are counted at layout time, so one added later brings the triangle only
    // after another layout.
    pCaption->SetHasPopup(m_bCaptionPopup && m_pCaptionPopupBar->GetControlCount() > 0);
    pCaption->SetRect(CRect(m_rcClientMargins.left + nGripperWidth, nTop, nRight, nTop + c_nCaptionButton));
    pCaption->SetCaption(m_strCaption.IsEmpty() ? m_strTitle : m_strCaption);
}

// Measuring has side effects even without QKV_LM_COMMIT: it stores m_nCaptionHeight and places the
// buttons, so the last call must be the one for the bar's real size. A 200 by 200 client with
// margins of 3 and a gripper height of 16 gives 206 by 222.
CSize CQKVDialogBar::CalcLayout(int nLength, DWORD dwMode, int nClientWidth, int nClientHeight)
{
    const CRect& m = m_rcClientMargins;
    CSize sz(nClientWidth + m.left + m.right, nClientHeight + m.top + m.bottom);
    auto stretch = [&]() {
        if (!(dwMode & QKV_LM_STRETCH))
            return;
        if (dwMode & QKV_LM_VERTDOCK)
            sz.cy = std::max<LONG>(sz.cy, nLength);
        else
            sz.cx = std::max<LONG>(sz.cx, nLength);
    };
    if (!m_bShowCaption)
    {
        m_nCaptionHeight = 0;
        stretch();
        LayoutCaptionButtons(sz.cx, 0, 0);
        return sz;
    }
    CClientDC dc(m_hWnd ? this : NULL);
    CQKVFontDC font(&dc, GetPaintManager()->GetCommandBarFont(this));
    CSize szGripper = GetPaintManager()->DrawCommandBarGripper(NULL, this, FALSE);
    int g = szGripper.cy;
    // Includes the top margin, because IsPointInBar measures from the window's top edge.
    m_nCaptionHeight = m.top + g;
    sz.cy += g;
    stretch();
    if (nLength > 0)
    {
        if (dwMode & QKV_LM_HORZ)
            sz.cx = std::min<LONG>(sz.cx, nLength);
        else
            sz.cy = std::min<LONG>(sz.cy, nLength);
    }
    LayoutCaptionButtons(sz.cx, szGripper.cx, g);
    return sz;
}

CSize CQKVDialogBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    (void)nLength;
    // The floating size comes from the remembered client alone; 32000 is merely large enough that
    // the length limit does not cut it.
    CSize sz = CalcLayout(32000, dwMode, m_szFloatingClient.cx, m_szFloatingClient.cy);
    // A trial measure leaves the pending flag set, so the redraw is left to the committing call.
    if ((dwMode & QKV_LM_COMMIT) && IsLayoutPending())
    {
        SetLayoutPending(FALSE);
        Redraw();
    }
    return sz;
}

void CQKVDialogBar::CalcDockingLayout(LPSIZE lpSize, int nLength, DWORD dwMode, int nWidth)
{
    (void)nWidth;
    CSize sz = CalcLayout(nLength, dwMode, m_szDockingClient.cx, m_szDockingClient.cy);
    if ((dwMode & QKV_LM_COMMIT) && IsLayoutPending())
    {
        SetLayoutPending(FALSE);
        Redraw();
    }
    *lpSize = sz;
}

void CQKVDialogBar::ResizeTo(CRect rcWindow, int nHitTest)
{
    // The minimum applies to the whole window, caption and margins included. A refused size leaves
    // the remembered sizes untouched.
    if (rcWindow.Width() < m_szMin.cx || rcWindow.Height() < m_szMin.cy)
        return;
    CRect m = GetClientMargins();
    CSize szClient(rcWindow.Width() - m.left - m.right, rcWindow.Height() - m.top - m.bottom);
    if (m_barPosition == qkvBarFloating)
    {
        // Stored before CalcDynamicLayout, which reads it to place the buttons for the new width.
        m_szFloatingClient = szClient;
        CalcDynamicLayout(-1, QKV_LM_HORZ | QKV_LM_COMMIT);
        SetWindowPos(NULL, rcWindow.left, rcWindow.top, rcWindow.Width(), rcWindow.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Redraw();
        return;
    }
    // Docked, only the dragged dimension is remembered. The other may have been stretched or set
    // by the row, and storing it would lose the bar's own size.
    if (nHitTest == HTLEFT || nHitTest == HTRIGHT)
        m_szDockingClient.cx = szClient.cx;
    else
        m_szDockingClient.cy = szClient.cy;
    OnRecalcLayout();
}

void CQKVDialogBar::PlaceChild(int cx, int cy)
{
    if (!m_pChildWnd || !m_pChildWnd->GetSafeHwnd())
        return;
    CRect m = GetClientMargins();
    // Keeps the rectangle from inverting: a width of 4 with margins of 3 gives a child 0 wide, not
    // -2.
    CRect rc(m.left, m.top, std::max<int>(m.left, cx - m.right), std::max<int>(m.top, cy - m.bottom));
    m_pChildWnd->SetWindowPos(NULL, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_pChildWnd->Invalidate();
}

void CQKVDialogBar::OnSize(UINT nType, int cx, int cy)
{
    CQKVToolBar::OnSize(nType, cx, cy);
    PlaceChild(cx, cy);
}

BOOL CQKVDialogBar::IsPointInBar(CPoint pt) const
{
    if (!m_hWnd)
        return FALSE;
    CRect rc;
    GetWindowRect(&rc);
    // Takes screen coordinates. With the top at 100 and a caption height of 19, y from 100 to 118
    // answers 1. As -2 is also non-zero, callers must compare the value, not test it for truth.
    if (rc.PtInRect(pt) && pt.y < rc.top + m_nCaptionHeight)
        return 1;
    return -2;
}

// Which edges of a resizable dialog bar can be dragged: all of them when floating; when docked only the
// edge facing into the frame and the one along the dock, except where a stretched bar already fills the
// dock's length. The rest is the tool bar's (gripper and caption).
LRESULT CQKVDialogBar::OnNcHitTest(CPoint point)
{
    if (!m_bResizable)
        return CQKVToolBar::OnNcHitTest(point);
    CRect rc;
    GetWindowRect(&rc);
    rc.DeflateRect(c_nEdge, c_nEdge);
    BOOL bLeft = point.x < rc.left, bRight = point.x >= rc.right;
    BOOL bTop = point.y < rc.top, bBottom = point.y >= rc.bottom;
    if (m_barPosition == qkvBarFloating)
    {
        // Corners come before sides, since a point in a corner also satisfies both single-edge
        // tests.
        if (bTop && bLeft)
            return HTTOPLEFT;
        if (bTop && bRight)
            return HTTOPRIGHT;
        if (bBottom && bLeft)
            return HTBOTTOMLEFT;
        if (bBottom && bRight)
            return HTBOTTOMRIGHT;
        if (bTop)
            return HTTOP;
        if (bBottom)
            return HTBOTTOM;
        if (bLeft)
            return HTLEFT;
        if (bRight)
            return HTRIGHT;
        return CQKVToolBar::OnNcHitTest(point);
    }
    BOOL bVertical = m_barPosition == qkvBarLeft || m_barPosition == qkvBarRight;
    BOOL bStretched = (m_dwFlags & qkvFlagStretched) != 0;
    if (m_barPosition == qkvBarBottom)
    {
        if (bTop)
            return HTTOP;
    }
    else if (bBottom && !(bStretched && bVertical))
    {
        return HTBOTTOM;
    }
    if (m_barPosition != qkvBarRight)
    {
        if (bRight && !(bStretched && !bVertical))
            return HTRIGHT;
    }
    else if (bLeft)
    {
        return HTLEFT;
    }
    return CQKVToolBar::OnNcHitTest(point);
}

void CQKVDialogBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    if (m_hWnd)
    {
        HWND hFocus = s_pfnGetFocus();
        BOOL bActive = hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
        if (!bActive && hFocus)
        {
            // Focus in a popup owned by a control inside the bar still counts as active; a child
            // window has no owner, so its parent is tried instead.
            HWND hOwner = ::GetWindow(hFocus, GW_OWNER);
            if (!hOwner)
                hOwner = ::GetParent(hFocus);
            bActive = hOwner && ::IsChild(m_hWnd, hOwner);
        }
        // Idle updates come often, so the bar is redrawn only when the state flips.
        if (bActive != m_bActive)
        {
            m_bActive = bActive;
            Redraw();
        }
    }
    CQKVToolBar::OnIdleUpdateCmdUI(wParam, lParam);
}

void CQKVDialogBar::Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive)
{
    // The hosted window, the caption popup's controls and the active state are not copied; a
    // window can have only one parent.
    CQKVToolBar::Copy(pCommandBar, bRecursive);
    CQKVDialogBar* pOther = dynamic_cast<CQKVDialogBar*>(pCommandBar);
    if (!pOther)
        return;
    m_rcClientMargins = pOther->m_rcClientMargins;
    m_bResizable = pOther->m_bResizable;
    m_szMin = pOther->m_szMin;
    m_bShowCaption = pOther->m_bShowCaption;
    m_bCaptionPopup = pOther->m_bCaptionPopup;
    m_szDockingClient = pOther->m_szDockingClient;
    m_szFloatingClient = pOther->m_szFloatingClient;
    m_strCaption = pOther->m_strCaption;
}
