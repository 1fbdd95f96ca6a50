/*
 * Runs a popup menu window from opening to closing: the window is created hidden, its owner may
 * fill it, and it is measured, placed, put into tracking and shown, then destroyed when tracking
 * ends. CalcDynamicLayout turns the controls into a size and CalcPopupPosition turns that size
 * into a screen rectangle, wrapping the menu or handing it to LayoutScrolled when it is too tall.
 * Popup and OnRecalcLayout both run UpdateDirection first, which supplies the point, the excluded
 * rectangle and m_popupFlags. In those flags 0x1 opens leftwards, 0x2 opens below or above the
 * control and 0x4 puts the bottom edge at the point. Key, mouse and timer handlers change the
 * expanded state or the scroll range and lay out again, while tearing off and gallery resizing run
 * their own capture loops.
 */
#include "commandbars/bars/QKVPopupBar.h"

#include <framework/Archive.h>
#include <framework/Gdi.h>

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVMenuSoundPlayer.h"
#include "common/QKVMonitorHelper.h"
#include "common/QKVShadowManager.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVToolBar.h"

#include <algorithm>
#include <cstdlib>

// Besides archiving, the macro gives each class the runtime creation that
// CRuntimeClass::CreateObject needs; both factories below depend on it.
IMPLEMENT_SERIAL(CQKVPopupBar, CQKVCommandBar, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVPopupToolBar, CQKVPopupBar, QKV_CONTROL_SCHEMA)

BEGIN_MESSAGE_MAP(CQKVPopupBar, CQKVCommandBar)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_NCACTIVATE()
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace
{
// Pixels kept for a scroll arrow. The fitting, the placing and the arrow rectangles in
// LayoutScrolled share it, so a row that was found to fit does not run under an arrow.
const int kScrollArrowHeight = 16;
// Milliseconds the expand row must stay selected by the mouse before its timer opens the full
// menu.
const int kShowExpandedDelay = 900;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The expand button

CQKVPopupBar::CControlExpandButton::CControlExpandButton()
{
    // This id is how the row is recognised later: the layout looks it up by id, the timer checks
    // it before expanding, and tearing off skips it.
    m_nId = QKV_IDS_EXPAND;
    m_controlType = qkvControlTypeButton;
    m_dwFlags = qkvControlFlagSkipFocus | qkvControlFlagManualUpdate | qkvControlFlagNoMovable |
                qkvControlFlagShowTipOnPopup;
}

// Measures with the same paint manager call that Draw uses, passing FALSE instead of TRUE, so the
// size and the picture come from one place.
CSize CQKVPopupBar::CControlExpandButton::GetSize(CDC* pDC)
{
    return GetPaintManager()->DrawSpecialControl(pDC, 1, this, m_pParent, FALSE, NULL);
}

void CQKVPopupBar::CControlExpandButton::Draw(CDC* pDC)
{
    GetPaintManager()->DrawSpecialControl(pDC, 1, this, m_pParent, TRUE, NULL);
}

// Reached by executing the row, and also from OnTimer once the mouse has rested on it. ExpandBar
// itself ignores the call when there is nothing left to expand.
void CQKVPopupBar::CControlExpandButton::OnExecute()
{
    CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(m_pParent);
    if (pPopup)
        pPopup->ExpandBar();
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVPopupBar::CQKVPopupBar()
    : m_pControlPopup(NULL), m_ptPopup(0, 0), m_rcExclude(0, 0, 0, 0), m_popupFlags(0), m_bCollapsed(FALSE),
      m_bExpanded(FALSE), m_bExpanding(FALSE), m_bTearOffPopup(FALSE), m_rcTearOffGripper(0, 0, 0, 0),
      m_rcResizeGripper(0, 0, 0, 0), m_nResizeKind(0), m_bTearOffSelected(FALSE), m_bTearOffTracking(FALSE),
      m_pTearOffBar(NULL), m_szTearOffBar(0, 0), m_nTearOffID(0), m_nTearOffWidth(0), m_bShowShadow(TRUE),
      m_rcBorders(2, 4, 2, 4), m_bDoubleGripper(FALSE), m_bContextMenu(FALSE), m_bScrolling(FALSE),
      m_nFirstShown(0), m_nEndShown(0), m_bMultiColumn(FALSE), m_bInLayout(FALSE)
{
    // Type and position are kept apart: the type chooses the menu way of measuring and scrolling,
    // the position says that the bar is a popup window. CQKVPopupToolBar changes the type alone.
    m_barType = qkvBarTypePopup;
    m_barPosition = qkvBarPopup;
    m_nMRUWidth = 0;
    // Each arrow starts with an empty rectangle, meaning that it is not shown, and timer 0,
    // meaning that it is not running. The timer ids differ so that OnTimer can tell the directions
    // apart.
    m_scrollDown = {CRect(0, 0, 0, 0), 0, this, QKV_TID_SCROLLDOWN};
    m_scrollUp = {CRect(0, 0, 0, 0), 0, this, QKV_TID_SCROLLUP};
}

CQKVPopupBar::~CQKVPopupBar()
{
}

CQKVPopupToolBar::CQKVPopupToolBar()
{
    // The base constructor has already set the popup position, which stays. The normal type makes
    // CalcDynamicLayout measure like a tool bar, makes GetBorders answer m_rcBorders, and keeps
    // CalcPopupPosition from scrolling.
    m_barType = qkvBarTypeNormal;
}

// Creates the class registered in m_pPopupBarClass, if one is set, so a program can put its own
// popup class in place. When the cast yields NULL a plain CQKVPopupBar is made instead. The
// command bars are set before returning because the window style, the layout and the animation all
// read their options.
CQKVPopupBar* CQKVPopupBar::CreatePopupBar(CQKVCommandBars* pCommandBars)
{
    CRuntimeClass* pClass = CQKVCommandBars::m_pPopupBarClass ? CQKVCommandBars::m_pPopupBarClass
                                                               : RUNTIME_CLASS(CQKVPopupBar);
    CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(pClass->CreateObject());
    if (!pPopup)
        pPopup = new CQKVPopupBar();
    pPopup->SetCommandBars(pCommandBars);
    return pPopup;
}

// Works like CreatePopupBar with a class slot of its own, so replacing the menu class leaves tool
// bar popups as they were, and the other way round.
CQKVPopupToolBar* CQKVPopupToolBar::CreatePopupToolBar(CQKVCommandBars* pCommandBars)
{
    CRuntimeClass* pClass = CQKVCommandBars::m_pPopupToolBarClass ? CQKVCommandBars::m_pPopupToolBarClass
                                                                   : RUNTIME_CLASS(CQKVPopupToolBar);
    CQKVPopupToolBar* pPopup = dynamic_cast<CQKVPopupToolBar*>(pClass->CreateObject());
    if (!pPopup)
        pPopup = new CQKVPopupToolBar();
    pPopup->SetCommandBars(pCommandBars);
    return pPopup;
}

// Only records the settings. Room for the gripper appears at the next CalcDynamicLayout, and the
// id is the key by which FindOrCreateTearOffBar finds a bar torn off earlier.
void CQKVPopupBar::SetTearOffPopup(LPCTSTR lpszCaption, UINT nID, int nWidth)
{
    m_bTearOffPopup = TRUE;
    m_strTearOffCaption = lpszCaption;
    m_nTearOffID = nID;
    m_nTearOffWidth = nWidth;
}

// The base part is copied from whatever bar is given; the popup settings follow only when the
// source is a popup too. State of an open menu, such as the expanded flag, the scroll range and
// the place, is not copied here.
void CQKVPopupBar::Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive)
{
    CQKVCommandBar::Copy(pCommandBar, bRecursive);
    CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(pCommandBar);
    if (!pPopup)
        return;
    m_bTearOffPopup = pPopup->m_bTearOffPopup;
    m_strTearOffCaption = pPopup->m_strTearOffCaption;
    m_nTearOffID = pPopup->m_nTearOffID;
    m_nTearOffWidth = pPopup->m_nTearOffWidth;
    m_bShowShadow = pPopup->m_bShowShadow;
    m_rcBorders = pPopup->m_rcBorders;
    m_bContextMenu = pPopup->m_bContextMenu;
}

// The parent is derived from the control that opened the menu, so it is NULL for a menu opened by
// PopupAt and again once SetTrackingMode has cleared that control at closing.
CQKVCommandBar* CQKVPopupBar::GetParentCommandBar() const
{
    return m_pControlPopup ? m_pControlPopup->GetParent() : NULL;
}

BOOL CQKVPopupBar::IsVisible() const
{
    return m_hWnd && ::IsWindowVisible(m_hWnd);
}

// A tool bar popup uses its own stored margins, while a menu takes those of the paint manager.
CRect CQKVPopupBar::GetBorders()
{
    if (m_barType == qkvBarTypeNormal)
        return m_rcBorders;
    return GetPaintManager()->GetCommandBarBorders(this);
}

// ---------------------------------------------------------------------------------------------------------------
// The window

BOOL CQKVPopupBar::Create()
{
    // A window that already exists is kept, so calling this again does no harm to an open popup.
    if (m_hWnd)
        return TRUE;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    UINT nClassStyle = CS_DBLCLKS;
    // CS_SAVEBITS lets Windows keep the pixels under the window and put them back on closing,
    // which spares the windows below a repaint. It is also used when there are no command bars to
    // ask.
    if (!pCommandBars || pCommandBars->GetCommandBarsOptions()->bUseSystemSaveBitsStyle)
        nClassStyle |= CS_SAVEBITS;
    RegisterWindowClass(NULL, _T("QKVPopupBar"), nClassStyle);

    // Without command bars to ask, a popup follows the icons' drawing direction or else its site's layout.
    CWnd* pSite = GetSite();
    DWORD dwExStyle = WS_EX_TOOLWINDOW;
    BOOL bRTL = pCommandBars ? pCommandBars->IsLayoutRTL()
                             : GetImageManager()->GetDrawReverted() == 1 ||
                                   (pSite && pSite->GetSafeHwnd() && (pSite->GetExStyle() & WS_EX_LAYOUTRTL));
    if (bRTL)
        dwExStyle |= WS_EX_LAYOUTRTL;
    // The window starts hidden and without size; Reposition gives it both place and visibility.
    // The site becomes its owner window. The 0x100 bit is the one that OnFloatStatus tests.
    return CreateEx(dwExStyle, _T("QKVPopupBar"), m_strTitle, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x100,
                    0, 0, 0, 0, pSite ? pSite->GetSafeHwnd() : NULL, NULL);
}

// Windows destroys child windows together with their parent, so children placed in the menu are
// hidden and handed to the site first. They outlive the popup and can be used when it opens again.
BOOL CQKVPopupBar::DestroyWindow()
{
    if (m_hWnd)
    {
        CWnd* pSite = GetSite();
        HWND hWndSite = pSite ? pSite->GetSafeHwnd() : NULL;
        for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild;)
        {
            // The next sibling is read before SetParent, which takes the child out of this
            // window's list and would end the walk early.
            HWND hNext = ::GetWindow(hChild, GW_HWNDNEXT);
            ::ShowWindow(hChild, SW_HIDE);
            ::SetParent(hChild, hWndSite);
            hChild = hNext;
        }
    }
    return CQKVCommandBar::DestroyWindow();
}

// Activation is accepted without the default handling; deactivation still goes to the base class.
BOOL CQKVPopupBar::OnNcActivate(BOOL bActive)
{
    if (bActive)
        return TRUE;
    return CQKVCommandBar::OnNcActivate(bActive);
}

// Answers the framework's question whether the frame should keep its active look while this window
// has the activation. Requests without FS_SYNCACTIVE, such as those to show or hide floating
// windows, get 0.
LRESULT CQKVPopupBar::OnFloatStatus(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    return (wParam & FS_SYNCACTIVE) && (GetStyle() & 0x100) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Showing

// Opens the menu for a control (or on its own): the owner may fill it first through QKVWM_POPUPOPENING,
// then it is laid out, placed, updated and shown with its animation, sound and shadow. The window is
// checked after each step that runs outside code, since a handler may have closed it.
BOOL CQKVPopupBar::Popup(CQKVControl* pControlPopup, BOOL bSelectFirst)
{
    // Set before everything else, since the parent bar, the direction and the excluded rectangle
    // are all taken from this control. NULL means that the menu opens at m_ptPopup.
    m_pControlPopup = pControlPopup;
    if (!Create())
        return FALSE;
    // A copy of the handle is kept because m_hWnd cannot be relied on once a handler has destroyed
    // the window; the checks below ask Windows about the copy.
    HWND hWnd = m_hWnd;
    if (m_pToolTipContext)
        m_pToolTipContext->CancelToolTips();
    // Each exit below, the failing ones included, pairs this with UnlockRedraw. A new early return
    // has to do the same.
    LockRedraw();

    CWnd* pOwnerSite = GetOwnerSite();
    // Sent rather than posted, so that controls added by the owner are in place before the menu is
    // measured.
    if (pOwnerSite && pOwnerSite->GetSafeHwnd())
        pOwnerSite->SendMessage(QKVWM_POPUPOPENING, 0, (LPARAM)this);
    if (!::IsWindow(hWnd))
    {
        UnlockRedraw();
        return FALSE;
    }

    m_bTearOffSelected = FALSE;
    m_bCollapsed = FALSE;
    // A menu starts collapsed each time it opens, unless the bars are being customised or
    // ExpandBar has set the thread's force flag, in which case menus opened afterwards come up
    // whole.
    m_bExpanded = IsCustomizeMode() || QKVGetThreadMouseManager()->IsForceExpanded();
    UpdateDirection();
    // The size has to be known before placing, and the direction before both, since Reposition
    // decides from the flags and the excluded rectangle where a menu of this size can go.
    CSize sz = CalcDynamicLayout(0, 0);
    Reposition(sz);
    if (!::IsWindow(hWnd))
    {
        UnlockRedraw();
        return FALSE;
    }

    CQKVCommandBar* pParent = GetParentCommandBar();
    // A menu that belongs to a control needs the window of that control's bar. If a handler took
    // the bar away meanwhile, the menu closes again; a menu opened by PopupAt has no control and
    // passes.
    if (m_pControlPopup && (!pParent || !pParent->GetSafeHwnd()))
    {
        UnlockRedraw();
        DestroyWindow();
        return FALSE;
    }

    SetTrackingMode(TRUE, bSelectFirst, bSelectFirst);
    m_dwPendingFlags &= ~1;
    OnIdleUpdateCmdUI();
    // Updating the commands runs handlers of the program, which may close the menu, so the handle
    // is checked once more before drawing.
    if (!::IsWindow(hWnd))
    {
        UnlockRedraw();
        return FALSE;
    }

    AnimateAndShow();
    QKVGetMenuSoundPlayer()->PlaySystemSound(CQKVMenuSoundPlayer::soundMenuPopup);
    SetShadows();
    m_dwPendingFlags |= 1;
    UnlockRedraw();
    return TRUE;
}

// Opens without a control. UpdateDirection then returns at once, so the point and rectangle given
// here stay in force; with no rectangle the popup is placed from the point alone. It returns as
// soon as the menu is shown and does not wait for a choice.
BOOL CQKVPopupBar::PopupAt(int x, int y, LPCRECT lpRectExclude)
{
    m_ptPopup = CPoint(x, y);
    m_rcExclude = lpRectExclude ? CRect(lpRectExclude) : CRect(0, 0, 0, 0);
    return Popup(NULL, FALSE);
}

// Needs the final window place and m_rcExclude, so it is called after positioning. Shadows can be
// switched off for all popups in the paint manager or for this one in m_bShowShadow.
void CQKVPopupBar::SetShadows()
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager || !pPaintManager->m_bShowShadow || m_barPosition != qkvBarPopup || !m_bShowShadow ||
        IsCustomizeMode() || !m_hWnd)
        return;
    CQKVShadowManager* pShadowManager = pPaintManager->GetShadowManager();
    // The old shadow goes first, so calling this again after a new layout does not leave two.
    pShadowManager->RemoveShadow(this);
    pShadowManager->SetShadow(this, m_rcExclude, m_bRecursePopup);
}

// Decides where the menu opens from its control: below a button on a horizontal bar, beside an item of a
// menu or a vertical bar (to the left on right-docked bars, in right-to-left layouts or where the parent
// menu already opened leftwards), and keeps the control's rectangle for the menu to stay clear of.
void CQKVPopupBar::UpdateDirection()
{
    if (!m_pControlPopup)
        return;
    CQKVCommandBar* pParent = m_pControlPopup->GetParent();
    if (!pParent)
        return;

    // The control's own flag or a right-to-left layout asks for opening leftwards; the cases below
    // add the downward bit or replace the value.
    DWORD dwFlags = ((m_pControlPopup->GetFlags() & qkvControlFlagLeftPopup) || IsLayoutRTL()) ? 0x1 : 0;
    int nParentPosition = pParent->GetPosition();
    BOOL bParentPopupType = pParent->GetType() == qkvBarTypePopup;
    if (nParentPosition == qkvBarPopup && (pParent->GetFlags() & qkvFlagSmartLayout))
    {
        dwFlags |= 0x2;
    }
    else if (nParentPosition == qkvBarRight)
    {
        dwFlags = 0x1;
    }
    else if (nParentPosition == qkvBarLeft || nParentPosition == qkvBarPopup ||
             (nParentPosition == qkvBarFloating && bParentPopupType))
    {
        CQKVPopupBar* pParentPopup = dynamic_cast<CQKVPopupBar*>(pParent);
        // CalcPopupPosition updates the parent's flag when the parent flips at a screen edge, so a
        // chain of submenus goes on leftwards instead of covering the menus already open.
        if (pParentPopup && (pParentPopup->m_popupFlags & 0x1))
            dwFlags = 0x1;
    }
    else
    {
        dwFlags |= 0x2;
    }

    CRect rc = m_pControlPopup->GetRect();
    // A combo box on an ordinary bar drops its list below itself whichever side the bar is docked
    // at, and its rectangle is taken as it is.
    if (m_pControlPopup->GetType() == qkvControlTypeComboBox && !pParent->IsPopupBar())
    {
        dwFlags |= 0x2;
    }
    else
    {
        BOOL bVertical = nParentPosition == qkvBarLeft || nParentPosition == qkvBarRight ||
                         nParentPosition == qkvBarPopup || (nParentPosition == qkvBarFloating && bParentPopupType);
        AdjustExcludeRect(rc, bVertical);
    }
    if (pParent->GetSafeHwnd())
        pParent->ClientToScreen(&rc);
    m_rcExclude = rc;
    m_popupFlags = dwFlags;
    // For a control at (100, 50, 160, 72) on screen, the downward bit gives (100, 72), its lower
    // left corner; without it the menu starts at (160, 50), beside its upper right corner.
    m_ptPopup = (dwFlags & 0x2) ? CPoint(rc.left, rc.bottom) : CPoint(rc.right, rc.top);
}

// Only a CQKVControlPopup adjusts its rectangle. For other controls, and when there is no control,
// the cast yields NULL and the rectangle stays unchanged.
void CQKVPopupBar::AdjustExcludeRect(CRect& rc, BOOL bVertical)
{
    CQKVControlPopup* pPopup = dynamic_cast<CQKVControlPopup*>(m_pControlPopup);
    if (pPopup)
        pPopup->AdjustExcludeRect(rc, bVertical);
}

// Places a popup of size sz for the point (x, y) or beside the excluded rectangle of the control that
// opened it, inside the work area of that monitor. A popup that does not fit below opens above, or
// moves up; one that fits neither way wraps into columns where large popups may wrap, else scrolls.
// Sideways it opens to the right unless the flags say left, and flips when it would leave the screen;
// the flags are updated so submenus keep the direction their parent took.
void CQKVPopupBar::CalcPopupPosition(LPRECT lpRect, int x, int y, int nWidth, int nHeight)
{
    int w = nWidth;
    int h = nHeight;
    CRect R = m_rcExclude;
    CQKVMonitorHelper* pMonitors = QKVGetMonitorHelper();
    CRect W, S;
    if (R.IsRectEmpty())
    {
        W = pMonitors->GetWorkAreaFromPoint(CPoint(x, y));
        S = pMonitors->GetScreenAreaFromPoint(CPoint(x, y));
        // A point on the screen but outside the work area, for instance on the taskbar, uses the
        // whole screen, so the menu can open right there.
        if (S.PtInRect(CPoint(x, y)) && !W.PtInRect(CPoint(x, y)))
            W = S;
    }
    else
    {
        W = pMonitors->GetWorkAreaFromRect(&R);
        S = pMonitors->GetScreenAreaFromRect(&R);
        CRect rcTest;
        // The same rule for a control: one that lies wholly outside the work area but on the
        // screen may use the whole screen.
        if (!rcTest.IntersectRect(R, W) && rcTest.IntersectRect(R, S))
            W = S;
    }
    // Keeps 5 pixels free at the lower edge: a work area ending at 1040 gives a limit of 1035 for
    // all the fitting below.
    W.bottom -= 5;

    CQKVCommandBars* pCommandBars = GetCommandBars();
    BOOL bMultiColumn = (pCommandBars && pCommandBars->GetCommandBarsOptions()->bWrapLargePopups) || m_bColumnSearch;
    BOOL bScroll = FALSE;
    // An excluded rectangle without height leaves nothing to avoid vertically, so the popup is
    // placed from y alone. The width is judged separately below for the sideways placing.
    BOOL bVPoint = R.Height() == 0;

    BOOL bSkipVertical = FALSE;
    // The bottom edge goes to the point: y = 600 with a height of 200 makes the popup span 400 to
    // 600.
    if (bVPoint && (m_popupFlags & 0x4))
    {
        y -= h;
    }
    else if (bVPoint && y > W.bottom)
    {
        y -= h;
        // With a limit of 1035, a point at 1038 and a height of 200 span 838 to 1038. The bottom
        // is still beyond the limit, and without this flag the fitting below would move the popup
        // a second time.
        bSkipVertical = TRUE;
    }
    if (!bSkipVertical && y + h > W.bottom)
    {
        if (bVPoint)
        {
            // With a usable area from 0 to 1035, a popup 600 high at y = 500 slides up to 435,
            // while at y = 700 it opens above the point and starts at 100.
            y = (y < (W.bottom - W.top) / 2) ? W.bottom - h : y - h;
        }
        else if (!(m_popupFlags & 0x2))
        {
            // A menu beside its control may slide up freely, since it does not cover the control;
            // its bottom then touches the limit.
            y = W.bottom - h;
        }
        else
        {
            // A menu that drops down turns over and opens with its bottom at the upper edge of the
            // control.
            y = R.top - h;
            if (y < W.top)
            {
                if (bMultiColumn)
                {
                    // Neither below nor above has room, so a wrapping menu opens beside its
                    // control instead. The rectangle is taken again and adjusted as for a vertical
                    // bar, except for a combo box on an ordinary bar, and x moves to its right
                    // edge unless the menu goes leftwards.
                    m_popupFlags &= ~0x2;
                    if (!(m_pControlPopup && m_pControlPopup->GetType() == qkvControlTypeComboBox &&
                          m_pControlPopup->GetParent() && !m_pControlPopup->GetParent()->IsPopupBar()) &&
                        m_pControlPopup && m_pControlPopup->GetParent())
                    {
                        R = m_pControlPopup->GetRect();
                        AdjustExcludeRect(R, TRUE);
                        if (m_pControlPopup->GetParent()->GetSafeHwnd())
                            m_pControlPopup->GetParent()->ClientToScreen(&R);
                        // Kept in the member as well, because SetShadows passes this rectangle on
                        // and must use the one the menu was placed by.
                        m_rcExclude = R;
                    }
                    if (!(m_popupFlags & 0x1))
                        x = R.right;
                    y = W.bottom - h;
                }
                else
                {
                    bScroll = TRUE;
                    // Takes the side with more room. In a usable area from 0 to 1035, a control at
                    // 700 to 722 gets a list from 0 with height 700; one at 100 to 122 gets a list
                    // from 122 with height 913.
                    int nMiddle = (R.top + R.bottom) / 2;
                    if (nMiddle > (W.bottom - W.top) / 2)
                    {
                        y = W.top;
                        h = R.top - W.top;
                    }
                    else
                    {
                        y = R.bottom;
                        h = W.bottom - R.bottom;
                    }
                }
            }
        }
        // Sliding up may have gone past the upper edge. A popup that starts at the top and still
        // reaches below the limit is taller than the area and has to wrap or scroll.
        y = QKVMax(y, W.top);
        if (y + h > W.bottom && y == W.top)
        {
            if (bMultiColumn)
            {
                if (m_barType == qkvBarTypePopup && !m_bColumnSearch)
                {
                    // Lays the controls out again with the available height as length, so they are
                    // moved as well as measured. A length other than 0 also skips the first-layout
                    // work of hiding rarely used items.
                    CSize szColumns = CalcDynamicLayout(W.bottom - W.top, 0);
                    w = szColumns.cx;
                    h = szColumns.cy;
                }
            }
            else
            {
                h = W.bottom - y;
                bScroll = TRUE;
            }
        }
    }

    // Sideways placing with a control at 500 to 560 and a popup 200 wide: both bits align the
    // right edges and give 360, the left bit alone puts the popup beside the control at 300.
    // Without a control's width, the right edge goes to x.
    BOOL bHControl = R.Width() != 0;
    if ((m_popupFlags & 0x3) == 0x3 && bHControl)
        x = R.right - w;
    else if ((m_popupFlags & 0x1) && bHControl)
        x = R.left - w;
    else if ((m_popupFlags & 0x1) && !bHControl)
        x = x - w;

    if (x + w > W.right)
    {
        if (!bHControl && x > W.right)
            x = x - w;
        else if (!bHControl)
            x = W.right - w;
        else
        {
            // A menu dropped below its control slides along until it touches the right edge of the
            // area; one beside its control flips to the other side. Both set the left bit for the
            // submenus to come.
            x = ((m_popupFlags & 0x2) ? W.right : R.left) - w;
            m_popupFlags |= 0x1;
        }
        // A popup wider than the room on the left keeps its left edge visible.
        x = QKVMax(x, W.left);
    }
    else if (x < W.left)
    {
        if (bHControl)
        {
            // The mirror case: a dropped menu moves to the left edge of the area, a menu beside
            // its control flips to the right, and the left bit is cleared.
            x = (m_popupFlags & 0x2) ? W.left : R.right;
            m_popupFlags &= ~0x1;
        }
        else if (m_popupFlags & 0x1)
        {
            x = W.left;
            m_popupFlags &= ~0x1;
        }
    }

    // Scrolling is decided anew on each placing, so a menu that fits after a change loses its
    // arrows. Turning it on starts again from the first control.
    m_bScrolling = FALSE;
    if (bScroll && m_barType == qkvBarTypePopup && m_barPosition == qkvBarPopup)
    {
        m_bScrolling = TRUE;
        m_nFirstShown = 0;
        // The window does not have its new size yet, so the size is handed over instead of being
        // read from the client area, and nothing is redrawn.
        CSize szFinal(w, h);
        LayoutScrolled(&szFinal, FALSE, FALSE);
    }
    ::SetRect(lpRect, x, y, x + w, y + h);
}

// Shows the window without activating it, so the keyboard focus stays where it was. The first
// showing puts it above all other windows; later moves leave the order alone.
void CQKVPopupBar::Reposition(CSize sz)
{
    CRect rc;
    CalcPopupPosition(&rc, m_ptPopup.x, m_ptPopup.y, sz.cx, sz.cy);
    UINT nFlags = SWP_NOACTIVATE | SWP_SHOWWINDOW;
    if (::IsWindowVisible(m_hWnd))
        nFlags |= SWP_NOZORDER;
    SetWindowPos(&wndTopMost, rc.left, rc.top, rc.Width(), rc.Height(), nFlags);
}

// Answers 5 for no animation; the callers animate only for 2 to 4. A popup that holds child
// windows, or has no command bars to ask, is not animated.
int CQKVPopupBar::GetAnimationKind() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars || (m_hWnd && ::GetWindow(m_hWnd, GW_CHILD)))
        return 5;
    long nAnimation = pCommandBars->GetCommandBarsOptions()->animationType;
    // Option 0 follows the system: 5 when menu animation is off or cannot be read, 4 when menus
    // fade, else 3. A failed fade query also gives 3.
    if (nAnimation == 0)
    {
        BOOL bAnimation = FALSE;
        if (!QKVSystemParametersInfo(SPI_GETMENUANIMATION, 0, &bAnimation, 0) || !bAnimation)
            return 5;
        BOOL bFade = FALSE;
        if (!QKVSystemParametersInfo(SPI_GETMENUFADE, 0, &bFade, 0))
            return 3;
        return bFade ? 4 : 3;
    }
    // Option 1 picks one of the three animations anew at each call.
    if (nAnimation == 1)
    {
        switch (rand() % 3)
        {
        case 0:
            return 4;
        case 1:
            return 3;
        default:
            return 2;
        }
    }
    return (int)nAnimation;
}

// Shows the menu with the chosen animation when it was opened by the mouse (not by keyboard, not while
// customising, not holding child windows): the menu is drawn into a buffer and the screen under it copied
// into the window first, so the animation grows over what was there rather than over an empty window.
void CQKVPopupBar::AnimateAndShow()
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CQKVCommandBar* pParent = GetParentCommandBar();
    BOOL bAnimate = !IsCustomizeMode() && !::GetWindow(m_hWnd, GW_CHILD) && (!pParent || pParent->IsTrackingByMouse());
    // The mark is read above and cleared here, so one opening by mouse animates one menu; the next
    // needs the parent to be marked again.
    if (pParent)
        pParent->SetTrackingByMouse(FALSE);
    int nKind = bAnimate ? GetAnimationKind() : 5;
    if (nKind < 2 || nKind > 4)
    {
        // Without animation just the window's shape is set, and the contents come with the
        // ordinary painting.
        pPaintManager->SetCommandBarRegion(this);
        return;
    }

    // The parent bar and the site finish their painting now, since the copy below takes whatever
    // pixels the screen holds, and a half-painted area would stay visible during the animation.
    if (pParent && pParent->GetSafeHwnd())
    {
        pParent->Redraw();
        pParent->UpdateWindow();
    }
    CWnd* pSite = GetSite();
    if (pSite && pSite->GetSafeHwnd())
        pSite->UpdateWindow();

    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CClientDC dcWindow(this);
    CDC dcBuffer;
    dcBuffer.CreateCompatibleDC(&dcWindow);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dcWindow, rcClient.Width(), rcClient.Height());
    CBitmap* pOldBitmap = dcBuffer.SelectObject(&bmp);
    // The finished menu is drawn off screen, so the animation can reveal it piece by piece without
    // drawing controls again.
    DrawCommandBar(&dcBuffer, rcClient);

    // The screen under the popup first, so that the animation grows over it.
    DWORD dwLayout = GetDCLayout(dcWindow.GetSafeHdc());
    // Mirroring is switched off for the copy, as the screen's pixels are not mirrored and would
    // come out reversed in a right-to-left window. The old layout is put back before the animation
    // draws.
    SetDCLayout(dcWindow.GetSafeHdc(), 0);
    HDC hdcScreen = ::GetDC(NULL);
    ::BitBlt(dcWindow.GetSafeHdc(), 0, 0, rcClient.Width(), rcClient.Height(), hdcScreen, rcWindow.left, rcWindow.top,
             SRCCOPY);
    ::ReleaseDC(NULL, hdcScreen);
    SetDCLayout(dcWindow.GetSafeHdc(), dwLayout);

    pPaintManager->SetCommandBarRegion(this);
    pPaintManager->AnimatePopupBar(&dcWindow, &dcBuffer, rcClient, nKind);
    // The old bitmap goes back in because bmp is destroyed before dcBuffer, and a bitmap still
    // selected into a device context cannot be deleted.
    dcBuffer.SelectObject(pOldBitmap);
}

// ---------------------------------------------------------------------------------------------------------------
// Tracking

BOOL CQKVPopupBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    // When the base class refuses the change, no event is raised and nothing is closed, so start
    // and end events stay paired for accessibility tools.
    if (!CQKVCommandBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard))
        return FALSE;
    if (bMode)
    {
        CallNotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, m_hWnd, OBJID_MENU, CHILDID_SELF);
        return TRUE;
    }
    CallNotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, m_hWnd, OBJID_MENU, CHILDID_SELF);
    // The timers are stopped while the window still exists, since they belong to its handle.
    KillTimer(QKV_TID_SHOWEXPANDED);
    StopScrollTimer(m_scrollDown);
    StopScrollTimer(m_scrollUp);
    if (m_hWnd)
        DestroyWindow();
    CQKVCommandBar* pParent = GetParentCommandBar();
    // The parent forgets its open submenu only after the window is gone.
    if (pParent)
        pParent->SetPopuped(-1);
    CWnd* pSite = GetSite();
    if (pSite && ::IsWindow(pSite->GetSafeHwnd()))
        pSite->SendMessage(QKVWM_POPUPCLOSING, 0, (LPARAM)this);
    ::Sleep(1);
    // Cleared this late because GetParentCommandBar reads it above, and because a handler of
    // QKVWM_POPUPCLOSING can still ask which control had opened the menu.
    m_pControlPopup = NULL;
    if (pSite && ::IsWindow(pSite->GetSafeHwnd()))
        pSite->UpdateWindow();
    return TRUE;
}

// Selecting the expand row by mouse starts the delay after which OnTimer opens the full menu, if
// the options ask for it; selecting anything else cancels the delay. Selections by keyboard do not
// start it, but scroll the item into view.
BOOL CQKVPopupBar::SetSelected(int nSelected, BOOL bKeyboard)
{
    if (!CQKVCommandBar::SetSelected(nSelected, bKeyboard))
        return FALSE;
    CQKVControl* pSelected = GetControl(m_nSelected);
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pSelected && pSelected->GetID() == QKV_IDS_EXPAND && !bKeyboard && pCommandBars &&
        pCommandBars->GetCommandBarsOptions()->bShowFullAfterDelay)
        SetTimer(QKV_TID_SHOWEXPANDED, kShowExpandedDelay, NULL);
    else if (m_hWnd)
        KillTimer(QKV_TID_SHOWEXPANDED);
    if (pSelected && bKeyboard)
        EnsureVisible(pSelected);
    return TRUE;
}

// Only acts on a control hidden by scrolling. An item before the shown range becomes the first
// one; an item behind it becomes the last: with 3 to 9 shown (end 10), selecting 12 sets the end
// to 13 and the list fills upwards from there.
void CQKVPopupBar::EnsureVisible(CQKVControl* pControl)
{
    if (!m_bScrolling || !(pControl->GetHideFlags() & qkvHideScroll))
        return;
    int nIndex = pControl->GetIndex();
    if (nIndex < m_nFirstShown)
    {
        m_nFirstShown = nIndex;
        LayoutScrolled(NULL, FALSE, TRUE);
    }
    else
    {
        m_nEndShown = nIndex + 1;
        LayoutScrolled(NULL, TRUE, TRUE);
    }
}

int CQKVPopupBar::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    // Down opens a collapsed menu when the next item would wrap round to the start, or at once
    // with Ctrl held. The key then goes on to the base class, which starts without a selection
    // because ExpandBar has cleared it.
    if (nChar == VK_DOWN && m_bCollapsed && !m_bExpanded)
    {
        BOOL bWraps = m_nSelected != -1 && m_pControls->GetNext(m_nSelected, +1) <= m_nSelected;
        if (::GetKeyState(VK_CONTROL) < 0 || bWraps)
            ExpandBar();
    }
    return CQKVCommandBar::OnHookKeyDown(nChar, lParam);
}

// May be called in the middle of a layout; OnRecalcLayout then returns at once, so a layout that
// changes the controls does not start another.
void CQKVPopupBar::OnControlsChanged()
{
    CQKVCommandBar::OnControlsChanged();
    OnRecalcLayout();
}

// Answers the first visible default item, as an index or as a command id, and -1 when there is
// none. Controls whose parent is another bar are passed over.
int CQKVPopupBar::GetDefaultItem(BOOL bByIndex) const
{
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (pControl->GetParent() == this && pControl->IsVisible() && pControl->IsDefaultItem())
            return bByIndex ? i : pControl->GetID();
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Intelligent menus

// Hides the rarely used items of a personalised menu until it is expanded, unless the options always show
// full menus. Items are only hidden when something would still show, so a menu of rarely used items
// opens whole; m_bCollapsed tells the layout to add the expand row.
void CQKVPopupBar::HideUnusedControls()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    if (pCommandBars->GetCommandBarsOptions()->bAlwaysShowFullMenus)
    {
        // Marks left from an earlier, personalised opening are removed. Setting m_bExpanded below
        // also makes ExpandBar refuse, as there is nothing more to show.
        for (int i = 0; i < GetControlCount(); i++)
        {
            CQKVControl* pControl = GetControl(i);
            if (pControl->GetParent() == this)
                pControl->SetHiddenAsUnused(FALSE);
        }
        m_bExpanded = TRUE;
        m_bCollapsed = FALSE;
        return;
    }

    m_bCollapsed = FALSE;
    BOOL bSomethingToShow = FALSE;
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (pControl->GetParent() != this)
            continue;
        // The scroll and expand flags are left out of the test. Items that an earlier run of this
        // method hid would otherwise count as invisible and lose their mark.
        BOOL bVisible = pControl->IsVisible(qkvHideScroll | qkvHideExpand);
        if (pCommandBars->IsControlHidden(pControl))
        {
            pControl->m_bHiddenAsUnused = bVisible;
        }
        else
        {
            pControl->m_bHiddenAsUnused = FALSE;
            // The expand row does not count as content, since a menu showing nothing but that row
            // would be of no use.
            if (bVisible && pControl->GetID() != QKV_IDS_EXPAND)
                bSomethingToShow = TRUE;
        }
    }
    // A second pass is needed because whether to hide depends on all the controls. With 3 rare
    // items among 8, those 3 are hidden and the menu is collapsed; with all 8 rare, none is
    // hidden.
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (pControl->GetParent() != this)
            continue;
        pControl->SetHideFlag(qkvHideExpand, FALSE);
        // In an expanded menu the items keep m_bHiddenAsUnused but are not hidden, so they can
        // still be told from the others.
        if (pControl->m_bHiddenAsUnused && !m_bExpanded && bSomethingToShow)
        {
            pControl->SetHideFlag(qkvHideExpand, TRUE);
            m_bCollapsed = TRUE;
        }
    }
}

// Shows the hidden items of an open menu; FALSE when it is already expanded or hides nothing. The
// flags must be set before OnRecalcLayout: m_bExpanded stops the hiding and m_bExpanding asks for
// the animation and the sound.
BOOL CQKVPopupBar::ExpandBar()
{
    if (m_bExpanded || !m_bCollapsed)
        return FALSE;
    if (m_pToolTipContext)
        m_pToolTipContext->CancelToolTips();
    m_bExpanding = TRUE;
    m_bExpanded = TRUE;
    // An open submenu and the selection are dropped first, as the rows are about to move.
    SetPopuped(-1);
    SetSelected(-1);
    OnRecalcLayout();
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    // The flag belongs to the thread, so menus opened after this one come up expanded too. The
    // button release is marked to be ignored because another item may now lie where the expand row
    // was clicked.
    pMouseManager->SetForceExpanded(TRUE);
    pMouseManager->IgnoreLButtonUp();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

// Lays out the menu's controls and answers its size. Room is kept for a tear-off gripper at the top and,
// in menus, a resize gripper and the expand row at the bottom; the first layout of a menu (nLength 0)
// also lets controls measure themselves and hides the rarely used ones first.
CSize CQKVPopupBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    (void)dwMode;
    CQKVPaintManager* pPaintManager = GetPaintManager();
    // Before the window exists the fonts are measured on the screen's device context, which a NULL
    // window gives.
    CClientDC dc(m_hWnd ? this : NULL);
    CQKVFontDC font(&dc, pPaintManager->GetCommandBarFont(this));
    // The previous value is restored at the end instead of plain FALSE, so an inner layout does
    // not lift the guard of an outer one.
    BOOL bInLayout = m_bInLayout;
    m_bInLayout = TRUE;

    CRect rcBorders = GetBorders();
    int nTearOffHeight = 0;
    if (m_bTearOffPopup)
    {
        nTearOffHeight = pPaintManager->DrawTearOffGripper(NULL, CRect(0, 0, 0, 0), FALSE, FALSE).cy;
        rcBorders.top += nTearOffHeight;
    }

    CSize sz;
    // Tool bar popups use the tool bar measuring with the given length, and have neither an expand
    // row nor a resize gripper.
    if (m_barType == qkvBarTypeNormal)
    {
        UpdateShortcuts();
        sz = m_pControls->CalcDynamicSize(&dc, nLength, QKV_LM_POPUP | QKV_LM_COMMIT, rcBorders);
        m_rcTearOffGripper = CRect(rcBorders.left, rcBorders.top - nTearOffHeight, sz.cx - rcBorders.right,
                                   rcBorders.top);
        m_rcResizeGripper.SetRectEmpty();
    }
    else
    {
        CQKVControl* pGallery = FindResizeControl();
        int nAllow = pGallery ? pGallery->IsCustomizeResizeAllow() : 0;
        // Bit 1 allows changing the width and bit 2 the height, as TrackResize reads them. A plain
        // TRUE equals 1 but stands for both, so it becomes 3; 2 stays height only, and 5 gives 1,
        // width only.
        m_nResizeKind = nAllow == TRUE ? 3 : nAllow & 3;
        // The strip is 8 pixels high when only the height can change and 11 when the gripper has a
        // corner handle.
        int nResizeHeight = m_nResizeKind == 0 ? 0 : (m_nResizeKind == 2 ? 8 : 11);
        rcBorders.bottom += nResizeHeight;
        if (nLength == 0)
        {
            // Controls are prepared before the rarely used ones are hidden, because the hiding
            // looks at their visibility.
            for (int i = 0; i < GetControlCount(); i++)
                if (GetControl(i)->GetParent() == this)
                    GetControl(i)->OnCalcDynamicSize(dwMode);
            HideUnusedControls();
            UpdateShortcuts();
        }

        CQKVControl* pExpand = m_pControls->FindControlById(QKV_IDS_EXPAND);
        int nExpandHeight = 0;
        if (m_bCollapsed)
        {
            // The row is made the first time the menu collapses and reused afterwards. It is
            // temporary in the sense that it is skipped when the menu's controls are copied to a
            // torn-off bar.
            if (!pExpand)
                pExpand = m_pControls->AddControl(new CControlExpandButton(), QKV_IDS_EXPAND, NULL, -1, TRUE);
            nExpandHeight = pPaintManager->DrawSpecialControl(NULL, 1, pExpand, this, FALSE, NULL).cy;
            rcBorders.bottom += nExpandHeight;
        }
        // Hidden during the measuring, so it is not placed among the items; its room has been
        // added to the lower border instead. In an expanded menu it simply stays hidden.
        if (pExpand)
            pExpand->SetHideFlag(qkvHideGeneric, TRUE);

        sz = m_pControls->CalcPopupSize(&dc, nLength, m_nMRUWidth, rcBorders);

        if (pExpand && m_bCollapsed)
        {
            // With a height of 300, a border of 4, a gripper of 11 and a row of 16, the lower
            // border is 31. The row's bottom is 300 - 31 + 16 = 285, so it spans 269 to 285, above
            // the border and the gripper at 289 to 300.
            int nBottom = sz.cy - rcBorders.bottom + nExpandHeight;
            pExpand->SetHideFlag(qkvHideGeneric, FALSE);
            pExpand->SetRect(CRect(rcBorders.left, nBottom - nExpandHeight, sz.cx - rcBorders.right, nBottom));
        }
        m_rcTearOffGripper = CRect(rcBorders.left, rcBorders.top - nTearOffHeight, sz.cx - rcBorders.right,
                                   rcBorders.top);
        m_rcResizeGripper = m_nResizeKind ? CRect(0, sz.cy - nResizeHeight, sz.cx, sz.cy) : CRect(0, 0, 0, 0);
    }
    m_bInLayout = bInLayout;
    return sz;
}

// Lays an open menu out again after its controls changed, moving and resizing the window when needed.
// When the menu is expanding to show its hidden items the change is animated and the expand sound plays;
// shadows and keyboard tips are put back for the new place.
void CQKVPopupBar::OnRecalcLayout()
{
    // The first test stops recursion, as a layout may itself change controls. A popup that is not
    // open and tracked needs nothing, since Popup lays it out when it opens.
    if (m_bInLayout || !m_hWnd || !m_bTracking)
        return;
    UpdateShortcuts();
    UpdateDirection();
    CSize sz = CalcDynamicLayout(0, 0);
    CRect rcNew;
    CalcPopupPosition(&rcNew, m_ptPopup.x, m_ptPopup.y, sz.cx, sz.cy);
    CRect rcOld;
    GetWindowRect(&rcOld);
    // An unchanged rectangle needs only a repaint. An expanding menu goes on even then, so that
    // its sound plays and m_bExpanding is reset.
    if (rcNew == rcOld && !m_bExpanding)
    {
        Redraw(NULL, TRUE);
        return;
    }
    // Tips shown beside the old places come back beside the new ones.
    BOOL bKeyboardTips = GetKeyboardTipsLevel() > 0;
    if (bKeyboardTips)
        HideKeyboardTips();
    CQKVPaintManager* pPaintManager = GetPaintManager();
    // Taken away before the window moves, as it was made for the old place.
    pPaintManager->GetShadowManager()->RemoveShadow(this);
    BOOL bExpanding = m_bExpanding;
    int nKind = bExpanding ? GetAnimationKind() : 5;
    if (nKind >= 2 && nKind <= 4)
        AnimateExpanding(rcOld, rcNew);
    else
    {
        SetWindowPos(NULL, rcNew.left, rcNew.top, rcNew.Width(), rcNew.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        pPaintManager->SetCommandBarRegion(this);
    }
    if (bExpanding)
        QKVGetMenuSoundPlayer()->PlaySystemSound(CQKVMenuSoundPlayer::soundMenuPopup);
    SetShadows();
    CQKVControlPopup* pOwner = dynamic_cast<CQKVControlPopup*>(m_pControlPopup);
    if (pOwner)
        pOwner->UpdateShadow();
    m_bExpanding = FALSE;
    Redraw(NULL, TRUE);
    // Posted, so the tips are made after this method has returned and the new layout is on the
    // screen.
    if (bKeyboardTips)
        PostMessage(WM_TIMER, QKV_TID_KEYBOARDTIPS, 0);
}

// Grows the menu to rcNew while its new rows open up. The rows not yet shown must show what the screen held
// there, so the screen under the new place is captured while the old menu still stands, the menu hidden so
// the site repaints what it uncovers, and the capture put into the moved window before the animation runs.
void CQKVPopupBar::AnimateExpanding(const CRect& rcOld, const CRect& rcNew)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    int w = rcNew.Width();
    int h = rcNew.Height();
    HDC hdcScreen = ::GetDC(NULL);
    CDC dcScreenCopy;
    // Attach gives the objects ownership of the raw handles, which are freed when the objects go
    // out of scope.
    dcScreenCopy.Attach(::CreateCompatibleDC(hdcScreen));
    CBitmap bmpScreen;
    bmpScreen.Attach(::CreateCompatibleBitmap(hdcScreen, w, h));
    CBitmap* pOldScreen = dcScreenCopy.SelectObject(&bmpScreen);
    ::BitBlt(dcScreenCopy.GetSafeHdc(), 0, 0, w, h, hdcScreen, rcNew.left, rcNew.top, SRCCOPY);
    ::ReleaseDC(NULL, hdcScreen);

    ShowWindow(SW_HIDE);
    CWnd* pSite = GetSite();
    if (pSite && pSite->GetSafeHwnd())
        pSite->UpdateWindow();
    // Moved without redrawing, so no fresh background is painted over the area before the captured
    // pixels are put in.
    SetWindowPos(NULL, rcNew.left, rcNew.top, w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
    pPaintManager->SetCommandBarRegion(this);

    CClientDC dcWindow(this);
    // The capture is in screen order; a mirrored window would flip it.
    DWORD dwLayout = GetDCLayout(dcWindow.GetSafeHdc());
    SetDCLayout(dcWindow.GetSafeHdc(), 0);
    dcWindow.BitBlt(0, 0, w, h, &dcScreenCopy, 0, 0, SRCCOPY);
    SetDCLayout(dcWindow.GetSafeHdc(), dwLayout);
    dcScreenCopy.SelectObject(pOldScreen);

    CRect rcClient;
    GetClientRect(&rcClient);
    CDC dcBuffer;
    dcBuffer.CreateCompatibleDC(&dcWindow);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dcWindow, rcClient.Width(), rcClient.Height());
    CBitmap* pOld = dcBuffer.SelectObject(&bmp);
    DrawCommandBar(&dcBuffer, rcClient);
    // The last argument tells which way the menu grew: a bottom going from 400 to 520 gives TRUE,
    // while a menu that opened above its control and keeps its bottom gives FALSE.
    pPaintManager->AnimateExpandingPopup(this, &dcWindow, &dcBuffer, rcNew.bottom > rcOld.bottom);
    dcBuffer.SelectObject(pOld);
}

// ---------------------------------------------------------------------------------------------------------------
// Scrolling

// Lays out a popup taller than the screen as a scrolled list: from the first shown control down, or
// with bAnchorEnd from the last shown one up (scrolling down keeps the bottom item in place), as many
// controls as fit between the scroll arrows. The rest are hidden with their scroll flag, so the flag
// never mixes with the other reasons a control is hidden; an arrow shows only where there is more.
void CQKVPopupBar::LayoutScrolled(const SIZE* lpSize, BOOL bAnchorEnd, BOOL bRedraw)
{
    CSize sz;
    // Without a size the present client area is used, as when scrolling an open menu. While the
    // menu is still being placed, the caller must pass the size.
    if (lpSize)
        sz = *lpSize;
    else if (m_hWnd)
    {
        CRect rc;
        GetClientRect(&rc);
        sz = rc.Size();
    }
    CRect rcBorders = GetBorders();
    if (m_bTearOffPopup)
        rcBorders.top += m_rcTearOffGripper.Height();
    // The resize gripper and the expand button were placed for the whole menu; they stay at the foot of the
    // scrolled window, below the down arrow.
    if (!m_rcResizeGripper.IsRectEmpty())
    {
        int nGripperHeight = m_rcResizeGripper.Height();
        m_rcResizeGripper = CRect(0, sz.cy - nGripperHeight, sz.cx, sz.cy);
        rcBorders.bottom += nGripperHeight;
    }
    CQKVControl* pExpand = m_pControls->FindControlById(QKV_IDS_EXPAND);
    if (pExpand && pExpand->IsVisible())
    {
        CRect rcExpand = pExpand->GetRect();
        int nExpandBottom = sz.cy - rcBorders.bottom;
        pExpand->SetRect(CRect(rcExpand.left, nExpandBottom - rcExpand.Height(), rcExpand.right, nExpandBottom));
        rcBorders.bottom += rcExpand.Height();
    }
    int nSeparator = GetPaintManager()->DrawCommandBarSeparator(NULL, this, NULL, FALSE).cy;

    // Holds the indexes of controls that would show but for scrolling, including those scrolled
    // away at the moment. The expand row has its fixed place and is left out.
    CArray<int, int> arrShown;
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (pControl->GetParent() == this && pControl != pExpand && pControl->IsVisible(qkvHideScroll))
            arrShown.Add(i);
    }
    int nCount = GetControlCount();
    int nTop = rcBorders.top;
    int nBottom = sz.cy - rcBorders.bottom;
    auto height = [&](int i) { return GetControl(i)->GetRect().Height(); };
    // A separator counts only between shown controls; the first one has none above it even if it
    // begins a group.
    auto gap = [&](int i, BOOL bFirstShown) {
        return (!bFirstShown && GetControl(i)->GetBeginGroup()) ? nSeparator : 0;
    };

    if (!bAnchorEnd)
    {
        // For an empty menu this still gives 0.
        m_nFirstShown = QKVMax(0, QKVMin(m_nFirstShown, nCount - 1));
        int y = nTop + (m_nFirstShown > 0 ? kScrollArrowHeight : 0);
        int nEnd = m_nFirstShown;
        BOOL bFirst = TRUE;
        for (int k = 0; k < arrShown.GetSize(); k++)
        {
            int i = arrShown[k];
            if (i < m_nFirstShown)
                continue;
            int nNeeded = gap(i, bFirst) + height(i);
            // Room for the down arrow is held back whether or not it will show, and the first
            // control is taken even if it does not fit, so the range is not empty. From 4 to 300
            // with rows of 22, the limit is 284: twelve rows end at 268, a thirteenth would reach
            // 290.
            if (!bFirst && y + nNeeded > nBottom - kScrollArrowHeight)
                break;
            y += nNeeded;
            nEnd = i + 1;
            bFirst = FALSE;
        }
        // The end is exclusive: with controls 0 to 11 shown it is 12.
        m_nEndShown = nEnd;
    }
    else
    {
        // When just the last control would be left out, the range goes straight to the end, which
        // also frees the room of the down arrow.
        if (m_nEndShown == nCount - 1)
            m_nEndShown = nCount;
        m_nEndShown = QKVMax(1, QKVMin(m_nEndShown, nCount));
        int y = nBottom - (m_nEndShown < nCount ? kScrollArrowHeight : 0);
        int nFirst = m_nEndShown - 1;
        BOOL bFirst = TRUE;
        // The index is signed, so counting down from an empty array ends at once.
        for (INT_PTR k = arrShown.GetSize() - 1; k >= 0; k--)
        {
            int i = arrShown[k];
            if (i >= m_nEndShown)
                continue;
            // Stacking a control above the top one gives that one its separator.
            int nNeeded = height(i) + (bFirst ? 0 : gap(nFirst, FALSE));
            // The mirror of the loop above: the up arrow's room is held back and the bottom
            // control is taken in any case.
            if (!bFirst && y - nNeeded < nTop + kScrollArrowHeight)
                break;
            y -= nNeeded;
            nFirst = i;
            bFirst = FALSE;
        }
        m_nFirstShown = nFirst;
    }

    // Place the shown range and hide the rest.
    BOOL bUp = m_nFirstShown > 0 && arrShown.GetSize() > 0 && arrShown[0] < m_nFirstShown;
    // Both arrows are judged by the controls that could show, not by the plain indexes, so a
    // control hidden for another reason at either end does not produce an arrow that leads
    // nowhere.
    BOOL bDown = arrShown.GetSize() > 0 && arrShown[arrShown.GetSize() - 1] >= m_nEndShown;
    int y = nTop + (bUp ? kScrollArrowHeight : 0);
    BOOL bFirst = TRUE;
    for (int k = 0; k < arrShown.GetSize(); k++)
    {
        int i = arrShown[k];
        CQKVControl* pControl = GetControl(i);
        if (i < m_nFirstShown || i >= m_nEndShown)
        {
            pControl->SetHideFlag(qkvHideScroll, TRUE);
            continue;
        }
        pControl->SetHideFlag(qkvHideScroll, FALSE);
        y += gap(i, bFirst);
        CRect rc = pControl->GetRect();
        // Only the vertical place changes; the horizontal one stays as CalcPopupSize set it.
        rc.OffsetRect(0, y - rc.top);
        pControl->SetRect(rc);
        y += rc.Height();
        bFirst = FALSE;
    }
    // An empty rectangle stands for no arrow: drawing skips it, the mouse cannot hit it, and
    // OnTimer stops scrolling on it.
    m_scrollUp.rc = bUp ? CRect(rcBorders.left, nTop, sz.cx - rcBorders.right, nTop + kScrollArrowHeight)
                        : CRect(0, 0, 0, 0);
    m_scrollDown.rc = bDown ? CRect(rcBorders.left, nBottom - kScrollArrowHeight, sz.cx - rcBorders.right, nBottom)
                            : CRect(0, 0, 0, 0);
    if (bRedraw)
        Redraw(NULL, FALSE);
}

// Called on each mouse move over the arrow, so a running timer is left alone; starting it anew
// would push the next step back as long as the mouse moves. A step comes every 80 milliseconds.
void CQKVPopupBar::StartScrollTimer(CScrollArrow& arrow)
{
    if (arrow.nTimer || !m_hWnd)
        return;
    arrow.nTimer = SetTimer(arrow.nTimerId, 80, NULL);
}

void CQKVPopupBar::StopScrollTimer(CScrollArrow& arrow)
{
    if (arrow.nTimer && m_hWnd)
        KillTimer(arrow.nTimerId);
    // Reset even without a window, since the timer ended with the window and StartScrollTimer
    // would otherwise take it as running.
    arrow.nTimer = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

void CQKVPopupBar::DrawCommandBar(CDC* pDC, CRect rcClipBox)
{
    // The animations call this with an off-screen device context, so whatever belongs to the
    // menu's picture must be drawn through pDC and not straight to the window.
    CQKVCommandBar::DrawCommandBar(pDC, rcClipBox);
    if (!pDC)
        return;
    CQKVPaintManager* pPaintManager = GetPaintManager();
    COLORREF clrArrow = QKVGetColorManager()->GetColor(COLOR_BTNTEXT);
    auto arrow = [&](const CRect& rc, BOOL bDown) {
        if (rc.IsRectEmpty())
            return;
        // Around a centre of (50, 10) the down arrow has its corners at (47, 8), (53, 8) and (50,
        // 11).
        CPoint c = rc.CenterPoint();
        if (bDown)
            pPaintManager->DrawTriangle(pDC, CPoint(c.x - 3, c.y - 2), CPoint(c.x + 3, c.y - 2), CPoint(c.x, c.y + 1),
                                        clrArrow);
        else
            pPaintManager->DrawTriangle(pDC, CPoint(c.x - 3, c.y + 1), CPoint(c.x + 3, c.y + 1), CPoint(c.x, c.y - 2),
                                        clrArrow);
    };
    if (m_bScrolling)
    {
        arrow(m_scrollUp.rc, FALSE);
        arrow(m_scrollDown.rc, TRUE);
    }
    if (m_bTearOffPopup && GetControlCount() > 0)
        pPaintManager->DrawTearOffGripper(pDC, m_rcTearOffGripper, m_bTearOffSelected, TRUE);
    if (!m_rcResizeGripper.IsRectEmpty())
        pPaintManager->DrawPopupResizeGripper(pDC, m_rcResizeGripper, m_nResizeKind);
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

// Keeps the menu's owner control selected in the parent bar while the mouse is in the menu, scrolls a
// long menu while the mouse rests on a scroll arrow, and selects the tear-off gripper when hovered.
void CQKVPopupBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_nLockRecurse > 0)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    CQKVCommandBar* pParent = GetParentCommandBar();
    if (rcClient.PtInRect(point) && pParent && m_pControlPopup &&
        pParent->GetSelectedIndex() != m_pControlPopup->GetIndex())
        pParent->SetSelected(m_pControlPopup->GetIndex(), FALSE);

    if (m_bScrolling)
    {
        BOOL bOverDown = m_scrollDown.rc.PtInRect(point);
        BOOL bOverUp = m_scrollUp.rc.PtInRect(point);
        // An open submenu is closed first, because the row it belongs to is about to scroll away
        // from it.
        if (bOverDown)
        {
            SetPopuped(-1);
            StartScrollTimer(m_scrollDown);
        }
        else
        {
            StopScrollTimer(m_scrollDown);
        }
        if (bOverUp)
        {
            SetPopuped(-1);
            StartScrollTimer(m_scrollUp);
        }
        else
        {
            StopScrollTimer(m_scrollUp);
        }
    }
    if (m_bTearOffPopup && !IsCustomizeMode())
    {
        BOOL bOver = m_rcTearOffGripper.PtInRect(point);
        // Done once on entering the gripper. Leaving is found by the timer, which asks for the
        // cursor every 80 milliseconds, because no mouse move arrives here when the mouse goes
        // straight out of the window.
        if (bOver && !m_bTearOffSelected)
        {
            SetSelected(-1);
            SetPopuped(-1);
            m_bTearOffSelected = TRUE;
            SetTimer(QKV_TID_TEAROFF, 80, NULL);
            Redraw(m_rcTearOffGripper, FALSE);
        }
    }
    CQKVCommandBar::OnMouseMove(nFlags, point);
}

void CQKVPopupBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bTearOffPopup && !IsCustomizeMode() && m_rcTearOffGripper.PtInRect(point))
    {
        // Returns only when the drag has ended. The menu may be closed by then, so the click is
        // not passed on to the base class.
        TrackTearOff();
        return;
    }
    if (GetResizeHandleRect().PtInRect(point))
    {
        CQKVControl* pGallery = FindResizeControl();
        if (pGallery)
        {
            TrackResize(pGallery);
            return;
        }
    }
    CQKVCommandBar::OnLButtonDown(nFlags, point);
}

// Shows a resize cursor over the handle: up and down when only the height can change, else the
// diagonal of the lower corner, which is mirrored in a right-to-left window.
BOOL CQKVPopupBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT && m_nResizeKind != 0)
    {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        if (GetResizeHandleRect().PtInRect(pt))
        {
            LPCTSTR lpszCursor = m_nResizeKind == 2 ? IDC_SIZENS
                                 : (GetExStyle() & WS_EX_LAYOUTRTL) ? IDC_SIZENESW
                                                                    : IDC_SIZENWSE;
            ::SetCursor(::LoadCursor(NULL, lpszCursor));
            return TRUE;
        }
    }
    return CQKVCommandBar::OnSetCursor(pWnd, nHitTest, message);
}

// The menu's timers: scrolling a long menu an item at a time while the mouse rests on an arrow, taking the
// tear-off gripper's highlight away once the mouse left it, and expanding the menu when the mouse has
// rested on the expand row.
void CQKVPopupBar::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
    case QKV_TID_SCROLLDOWN:
        if (m_nEndShown < GetControlCount())
        {
            // Moves the end on by one control and fills upwards from it. Reaching the end, or
            // losing the arrow after the new layout, stops the timer.
            m_nEndShown++;
            LayoutScrolled(NULL, TRUE, TRUE);
        }
        if (m_nEndShown >= GetControlCount() || m_scrollDown.rc.IsRectEmpty())
            StopScrollTimer(m_scrollDown);
        return;
    case QKV_TID_SCROLLUP:
        if (m_nFirstShown > 0)
        {
            m_nFirstShown--;
            LayoutScrolled(NULL, FALSE, TRUE);
        }
        if (m_nFirstShown <= 0 || m_scrollUp.rc.IsRectEmpty())
            StopScrollTimer(m_scrollUp);
        return;
    case QKV_TID_TEAROFF:
    {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        // Still over the gripper means that the timer goes on asking.
        if (!m_rcTearOffGripper.PtInRect(pt))
        {
            m_bTearOffSelected = FALSE;
            KillTimer(QKV_TID_TEAROFF);
            Redraw(m_rcTearOffGripper, FALSE);
        }
        return;
    }
    case QKV_TID_SHOWEXPANDED:
    {
        // Works once per hover. The selection is checked again because it may have changed after
        // the message was queued.
        KillTimer(QKV_TID_SHOWEXPANDED);
        CQKVControl* pSelected = GetControl(m_nSelected);
        if (pSelected && pSelected->GetID() == QKV_IDS_EXPAND)
            pSelected->OnExecute();
        return;
    }
    }
    CQKVCommandBar::OnTimer(nIDEvent);
}

// ---------------------------------------------------------------------------------------------------------------
// Tearing off

CQKVToolBar* CQKVPopupBar::FindOrCreateTearOffBar()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return NULL;
    // A bar torn off earlier is found by its id and shown again with the controls it has, so
    // repeated drags do not pile up bars.
    CQKVToolBar* pBar = pCommandBars->FindCommandBar(m_nTearOffID);
    if (pBar)
    {
        pBar->SetPosition(qkvBarFloating);
        pBar->SetVisible(TRUE);
    }
    else
    {
        pBar = pCommandBars->AddCustomBar(m_strTearOffCaption, m_nTearOffID, TRUE);
        if (!pBar)
            return NULL;
        pBar->SetWidth(m_nTearOffWidth);
        for (int i = 0; i < GetControlCount(); i++)
        {
            CQKVControl* pControl = GetControl(i);
            if (pControl->GetID() == QKV_IDS_EXPAND || pControl->GetParent() != this)
                continue;
            // The bar gets copies, and the menu keeps its own controls. The scroll and expand
            // flags are removed because they describe what the menu had no room for or kept back,
            // while the bar shows these items as well.
            CQKVControl* pCopy = pBar->GetControls()->InsertCopy(pControl);
            if (pCopy)
                pCopy->SetHideFlags(pCopy->GetHideFlags() & ~(qkvHideScroll | qkvHideExpand));
        }
    }
    CWnd* pSite = pCommandBars->GetSite();
    // Sent before measuring, so changes the owner makes to the bar are part of the size kept for
    // the drag.
    if (pSite && pSite->GetSafeHwnd())
        pSite->SendMessage(QKVWM_TEAROFF, (WPARAM)pBar, (LPARAM)this);
    m_szTearOffBar = pBar->CalcDynamicLayout(-1, QKV_LM_HORZ | QKV_LM_MRUWIDTH | QKV_LM_COMMIT);
    pBar->OnIdleUpdateCmdUI(TRUE, 0);
    pBar->Redraw();
    return pBar;
}

// Drags the menu's tear-off gripper: once the mouse leaves the gripper's surroundings the menu hides and a
// floating tool bar with its controls follows the mouse; moving back shows the menu again. Once a torn-off
// bar was made, the menus close when the drag ends, and the bar stays (hidden when it was dragged back).
void CQKVPopupBar::TrackTearOff()
{
    ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    // The loop below is left by break or by losing the capture, so the matching unlock is reached
    // on each way out; a return inside the loop would leave the thread's mouse moves locked.
    pMouseManager->LockMouseMove();
    CRect rcGripper = m_rcTearOffGripper;
    ClientToScreen(&rcGripper);
    CRect rcInflated = rcGripper;
    // Ten pixels of tolerance on each side keep a small slip of the hand from tearing the menu
    // off.
    rcInflated.InflateRect(10, 10);
    HWND hWnd = m_hWnd;
    m_pTearOffBar = NULL;
    m_bTearOffTracking = TRUE;
    ::SetCapture(hWnd);
    while (::GetCapture() == hWnd)
    {
        MSG msg;
        if (!QKVGetCaptureLoopMessage(&msg, hWnd))
            break;
        // Escape ends the drag in the same way as releasing the button; it does not undo a bar
        // already made.
        if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        if (msg.message == WM_MOUSEMOVE)
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            if (!rcInflated.PtInRect(pt))
            {
                // Made at the first move outside, so a plain click on the gripper creates no bar,
                // and made no more than once per drag while it succeeds.
                if (!m_pTearOffBar)
                    m_pTearOffBar = FindOrCreateTearOffBar();
                ::ShowWindow(hWnd, SW_HIDE);
                if (m_pTearOffBar && m_pTearOffBar->GetSafeHwnd())
                {
                    // The bar hangs centred under the mouse with the pointer 10 pixels below its
                    // top: at 200 wide and x = 500 it starts at 400.
                    m_pTearOffBar->SetWindowPos(NULL, pt.x - m_szTearOffBar.cx / 2, pt.y - 10, m_szTearOffBar.cx,
                                                m_szTearOffBar.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
                }
            }
            else
            {
                ::ShowWindow(hWnd, SW_SHOWNA);
                if (m_pTearOffBar && m_pTearOffBar->GetSafeHwnd())
                    m_pTearOffBar->ShowWindow(SW_HIDE);
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    pMouseManager->UnlockMouseMove();
    m_bTearOffTracking = FALSE;
    // Taken into a local and cleared before the menus close. Nothing after ClosePopups uses a
    // member, as the call ends this menu too.
    CQKVToolBar* pTornOff = m_pTearOffBar;
    m_pTearOffBar = NULL;
    // A torn-off bar closes the menus, also one that was dragged back over the menu (it stays, hidden).
    if (pTornOff)
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        if (pCommandBars)
            pCommandBars->ClosePopups();
    }
    // Putting the cursor where it already is makes Windows send a fresh mouse move, so the window
    // now under it sets its cursor and highlight.
    POINT pt;
    ::GetCursorPos(&pt);
    ::SetCursorPos(pt.x, pt.y);
}

// ---------------------------------------------------------------------------------------------------------------
// Resizing a gallery

CQKVControl* CQKVPopupBar::FindResizeControl() const
{
    // The first visible gallery is the one the gripper resizes. NULL means that the menu gets no
    // gripper.
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (pControl->GetParent() == this && pControl->IsVisible() && pControl->GetType() == qkvControlTypeGallery)
            return pControl;
    }
    return NULL;
}

// The strip as a whole is the handle when only the height changes; otherwise it is a square at the
// right end. A strip at (0, 289, 200, 300) is 11 high, so the handle starts at x = 189.
CRect CQKVPopupBar::GetResizeHandleRect() const
{
    if (m_nResizeKind == 0 || m_rcResizeGripper.IsRectEmpty() || m_nResizeKind == 2)
        return m_rcResizeGripper;
    CRect rc = m_rcResizeGripper;
    rc.left = rc.right - rc.Height();
    return rc;
}

// Measures the menu anew but does not go through CalcPopupPosition, so it cannot flip to another
// side or slide while the user is dragging.
void CQKVPopupBar::ResizeGallery(CQKVControl* pGallery, int nWidth, int nHeight)
{
    pGallery->SetWidth(nWidth);
    pGallery->SetHeight(nHeight);
    CRect rcOld;
    GetWindowRect(&rcOld);
    CSize sz = CalcDynamicLayout(0, 0);
    // The corner opposite the gripper stays where it is.
    int x = (GetExStyle() & WS_EX_LAYOUTRTL) ? rcOld.right - sz.cx : rcOld.left;
    SetWindowPos(NULL, x, rcOld.top, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    GetPaintManager()->SetCommandBarRegion(this);
    // The shadow is adjusted by the change in size; making it anew at each mouse move is not
    // needed.
    GetPaintManager()->GetShadowManager()->OffsetShadow(this, sz.cx - rcOld.Width(), sz.cy - rcOld.Height());
    Redraw(NULL, TRUE);
}

// Drags the menu's resize gripper: the gallery in it grows or shrinks with the mouse, in the directions it
// allows and not below its minimum (mirrored in right-to-left layouts); Escape puts the old size back.
void CQKVPopupBar::TrackResize(CQKVControl* pGallery)
{
    SetPopuped(-1);
    SetSelected(-1);
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    pMouseManager->LockMouseMove();
    // Copied because each ResizeGallery runs a layout that sets m_nResizeKind again.
    const int nKind = m_nResizeKind;
    const BOOL bRTL = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    // Two sizes are kept: the set width and height, which Escape puts back, and the laid-out
    // rectangle, from which the drag is measured.
    const int nOldWidth = pGallery->GetWidth(), nOldHeight = pGallery->GetHeight();
    const CSize szStart = pGallery->GetRect().Size();
    const int nMinWidth = pGallery->GetCustomizeMinWidth(), nMinHeight = pGallery->GetCustomizeMinHeight();
    CPoint ptStart;
    ::GetCursorPos(&ptStart);
    HWND hWnd = m_hWnd;
    ::SetCapture(hWnd);
    while (::GetCapture() == hWnd)
    {
        MSG msg;
        if (!QKVGetCaptureLoopMessage(&msg, hWnd))
            break;
        if (msg.message == WM_LBUTTONUP)
            break;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
        {
            ResizeGallery(pGallery, nOldWidth, nOldHeight);
            break;
        }
        if (msg.message == WM_MOUSEMOVE)
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            // Measured from the start of the drag rather than step by step, so the size follows
            // the mouse exactly after it has been at the minimum. In a mirrored window, going from
            // x = 500 to 470 widens the gallery by 30.
            int dx = bRTL ? ptStart.x - pt.x : pt.x - ptStart.x;
            // A direction that is not allowed keeps the set size. With a start width of 200, a
            // minimum of 80 and a move of -150, the result is 80 rather than 50.
            int nWidth = (nKind & 1) ? std::max<int>(szStart.cx + dx, nMinWidth) : nOldWidth;
            int nHeight = (nKind & 2) ? std::max<int>(szStart.cy + pt.y - ptStart.y, nMinHeight) : nOldHeight;
            // Moves that change nothing, such as those beyond the minimum, cause no new layout and
            // no flicker.
            if (nWidth != pGallery->GetWidth() || nHeight != pGallery->GetHeight())
                ResizeGallery(pGallery, nWidth, nHeight);
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    // Messages dispatched in the loop may have destroyed the window, so the handle is checked
    // before the capture is given up.
    if (::IsWindow(hWnd) && ::GetCapture() == hWnd)
        ::ReleaseCapture();
    pMouseManager->UnlockMouseMove();
}
