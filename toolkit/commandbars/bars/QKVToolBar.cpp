/*
 * Implements a tool bar window that can be docked in a frame or float as a popup window of its
 * own, with a close button and an expand button made on demand. Create switches the one window
 * between child and popup style. Docked bars are measured by CalcDockingLayout and floating ones
 * by CalcDynamicLayout, and OnRecalcLayout picks the route from m_barPosition. Both layouts hide
 * the special buttons first, lay out the other controls, and then show and place the buttons. The
 * hide flags left by that layout and by customising decide what the expand button's menu offers,
 * and the original controls captured in LoadToolBar are the basis for that menu and for Reset.
 */
#include "commandbars/bars/QKVToolBar.h"

#include <framework/Archive.h>
#include <framework/Frame.h>
#include <framework/Gdi.h>
#include <framework/MiniFrame.h>
#include <framework/ThreadState.h>

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/frame/QKVFrameSupport.h"
#include "QKVResource.h"

IMPLEMENT_SERIAL(CQKVToolBar, CQKVCommandBar, QKV_CONTROL_SCHEMA)

BEGIN_MESSAGE_MAP(CQKVToolBar, CQKVCommandBar)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCHITTEST()
    ON_WM_SETCURSOR()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEACTIVATE()
    ON_WM_NCACTIVATE()
    ON_WM_CLOSE()
    ON_WM_NCCREATE()
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace
{
// Pixels kept free for the expand button, added to the right border of a horizontal bar or the
// bottom border of a vertical one.
const int kExpandReserve = 11;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The special buttons

CQKVToolBar::CControlButtonHide::CControlButtonHide()
{
    m_nId = QKV_ID_TOOLBAR_HIDE;
    m_dwFlags = qkvControlFlagSkipFocus | qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
}

// Kind 2 selects the close button's drawing. It has no extra state to show, so the last argument
// is NULL.
void CQKVToolBar::CControlButtonHide::Draw(CDC* pDC)
{
    GetPaintManager()->DrawSpecialControl(pDC, 2, this, m_pParent, TRUE, NULL);
}

void CQKVToolBar::CControlButtonHide::OnExecute()
{
    CQKVCommandBar* pBar = m_pParent;
    // For a torn-off bar SetVisible also has the bar removed from the command bars, so nothing
    // here touches the button after the call.
    if (pBar)
        pBar->SetVisible(FALSE);
}

CQKVToolBar::CControlButtonExpand::CControlButtonExpand() : m_bHiddenControls(FALSE)
{
    m_nId = QKV_ID_TOOLBAR_EXPAND;
    m_controlType = qkvControlTypeButtonPopup;
    m_dwFlags = qkvControlFlagLeftPopup | qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
}

CQKVToolBar::CControlButtonExpand::~CControlButtonExpand()
{
}

// Besides storing the rectangle this refreshes m_bHiddenControls, so the other controls must have
// their final hide flags before the button is placed. CalcDynamicLayout therefore calls it after
// CalcDynamicSize.
void CQKVToolBar::CControlButtonExpand::SetRect(CRect rcControl)
{
    CQKVControl::SetRect(rcControl);
    m_bHiddenControls = FALSE;
    if (!m_pParent)
        return;
    for (int i = 0; i < m_pParent->GetControlCount(); i++)
    {
        // An equality test rather than a bit test: a control that is also hidden for another
        // reason, such as by customising, does not count as one that lacked room.
        if (m_pParent->GetControl(i)->GetHideFlags() == qkvHideWrap)
        {
            m_bHiddenControls = TRUE;
            break;
        }
    }
}

void CQKVToolBar::CControlButtonExpand::Draw(CDC* pDC)
{
    // Kind 0 is the docked look, the same kind CalcDockingLayout passes to place the button; kind
    // 3 is the floating one.
    int nKind = m_pParent && m_pParent->GetPosition() == qkvBarFloating ? 3 : 0;
    // With TRUE for drawing the last argument points to the hidden-controls flag, whereas the
    // placing call in CalcDockingLayout passes FALSE and the bar's size there.
    GetPaintManager()->DrawSpecialControl(pDC, nKind, this, m_pParent, TRUE, &m_bHiddenControls);
}

// Opens the expand button's menu: a bar the site supplies or a plain popup tool bar, holding the controls
// that did not fit. A docked bar also offers "Add or Remove Buttons" when customising is possible; a
// floating one only lists its wrapped controls.
BOOL CQKVToolBar::CControlButtonExpand::OnSetPopup(BOOL bPopup)
{
    // The menu is filled from the tool bar's own controls, so a parent of another class or one
    // without a window cannot open it.
    CQKVToolBar* pToolBar = dynamic_cast<CQKVToolBar*>(m_pParent);
    if (!pToolBar || !pToolBar->GetSafeHwnd())
        return FALSE;
    m_bPopup = bPopup;
    if (!bPopup)
    {
        // Closing only ends the menu's tracking. The bar itself stays attached to the button until
        // the next opening replaces it.
        if (m_pCommandBar)
            m_pCommandBar->SetTrackingMode(FALSE);
        RedrawParent(TRUE);
        return TRUE;
    }

    // Drops the menu of the previous opening, because its content depends on which controls fit at
    // this moment and is built anew below.
    SetCommandBar(NULL);
    CQKVCommandBars* pCommandBars = pToolBar->GetCommandBars();
    CQKVPopupBar* pPopup = NULL;
    CWnd* pSite = pToolBar->GetSite();
    if (pSite && pSite->GetSafeHwnd())
    {
        QKV_MAKEBAR_REQUEST request;
        // Zeroed so that pCommandBar stays NULL when a site answers the message without supplying
        // a bar.
        ZeroMemory(&request, sizeof(request));
        request.bExpandBar = TRUE;
        request.nID = QKV_ID_TOOLBAR_EXPAND;
        if (pSite->SendMessage(QKVWM_MAKEBAR, 0, (LPARAM)&request) != 0 && request.pCommandBar)
        {
            // The reference in the request passes to this method: a bar of the wrong class is
            // released at once, and a usable one after SetCommandBar. In the first case pPopup
            // stays NULL and the plain popup below takes over.
            pPopup = dynamic_cast<CQKVPopupBar*>(request.pCommandBar);
            if (!pPopup)
                request.pCommandBar->InternalRelease();
        }
    }
    if (!pPopup)
        pPopup = CQKVPopupToolBar::CreatePopupToolBar(pCommandBars);
    pPopup->EnableCustomization(FALSE);
    SetCommandBar(pPopup);
    // Gives up the reference from the request or from CreatePopupToolBar. The popup is still used
    // below, so this relies on the button holding its own since SetCommandBar and must not move
    // above that call.
    pPopup->InternalRelease();

    if (pToolBar->GetDockContext() && pCommandBars)
    {
        pCommandBars->AddHiddenControls(pToolBar, pPopup);
        if (pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways || pCommandBars->IsCustomizeAvail())
        {
            // Counted before the new entry is added, so the separator depends on the listed
            // controls alone. With three of them the entry begins a group, with none or one it
            // does not.
            int nBefore = pPopup->GetControlCount();
            CQKVControl* pAddRemove =
                pPopup->GetControls()->Add(qkvControlTypePopup, QKV_ID_ADDORREMOVE, NULL, -1, TRUE);
            if (pAddRemove)
            {
                CString strCaption;
                if (QKVGetResourceManager()->LoadStringInto(&strCaption, QKV_IDS_ADDORREMOVE))
                    pAddRemove->SetCaption(strCaption);
                pAddRemove->SetFlags(pAddRemove->GetFlags() | qkvControlFlagManualUpdate);
                if (nBefore > 1)
                    pAddRemove->SetBeginGroup(TRUE);
                CQKVPopupBar* pList = dynamic_cast<CQKVPopupBar*>(pAddRemove->GetCommandBar());
                if (pList)
                    pCommandBars->FillAddOrRemovePopup(pToolBar, pList);
            }
        }
    }
    else
    {
        pToolBar->AddWrappedControls(pPopup);
    }
    BOOL bResult = pPopup->Popup(this, IsKeyboardSelected(m_bSelected));
    // Without this the button would go on counting as open although no menu is showing.
    if (!bResult)
        m_bPopup = FALSE;
    RedrawParent(TRUE);
    return bResult;
}

CQKVToolBar::CControlButtonCustomize::CControlButtonCustomize() : m_pTargetControl(NULL), m_pTargetBar(NULL)
{
}

// Serves two kinds of menu entry: one with m_pTargetControl toggles that control on its bar, and
// one with m_pTargetBar resets the whole bar. FillAddOrRemoveButtons sets one of the two pointers
// on the entries it makes.
void CQKVToolBar::CControlButtonCustomize::OnExecute()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
        pCommandBars->GetCommandBarsOptions()->bDirtyState = TRUE;
    if (m_pTargetControl)
    {
        // Holds the state before the click. For a shown control it is FALSE, so the flag is set
        // and the check mark cleared; for a hidden one it is TRUE, so the flag is cleared and the
        // check mark set.
        BOOL bHidden = (m_pTargetControl->GetHideFlags() & qkvHideCustomize) != 0;
        m_pTargetControl->SetHideFlag(qkvHideCustomize, !bHidden);
        SetChecked(bHidden);
        CQKVCommandBar* pBar = m_pTargetControl->GetParent();
        if (pBar)
        {
            // The control's bar is laid out again right away, so the user sees the change while
            // the menu stays open.
            pBar->OnRecalcLayout();
            pBar->RedrawParents();
        }
        RedrawParent(TRUE);
    }
    else if (m_pTargetBar)
    {
        // The menu goes first, since Reset(TRUE) may show a message box and replaces the controls
        // that the other entries point to.
        if (pCommandBars)
            pCommandBars->ClosePopups();
        m_pTargetBar->Reset(TRUE);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVToolBar::CQKVToolBar()
    : m_pDockContext(NULL), m_pDockBar(NULL), m_bBuiltIn(TRUE), m_bTearOff(FALSE), m_bPreviewVisible(FALSE),
      m_bPreviewMode(FALSE), m_bShowExpandButton(TRUE), m_bContextMenuPresent(TRUE), m_bInRecalcLayout(FALSE)
{
    // The alignment and floating flags let the bar be dragged, as OnLButtonDown checks, and the
    // hide-wrap flag makes OnSizeParent ask for a layout that hides what does not fit.
    m_dwFlags = qkvFlagAlignAny | qkvFlagFloating | qkvFlagHideWrap;
    m_bCloseable = TRUE;
    // The bar owns this object: the destructor and SetDockContext delete it.
    m_pDockContext = new CQKVDockContext(this);
    // CS_DBLCLKS is needed because Windows sends double-click messages only to classes that have
    // it, and OnLButtonDblClk toggles docking from them.
    RegisterWindowClass(NULL, _T("QKVToolBar"), CS_DBLCLKS);
}

CQKVToolBar::~CQKVToolBar()
{
    delete m_pDockContext;
}

// Takes ownership of the new context. NULL is allowed and makes the bar one that cannot be dragged
// and that takes part in its parent's Tab order, see OnSetFocus and OnHookKeyDown.
void CQKVToolBar::SetDockContext(CQKVDockContext* pDockContext)
{
    // Setting the same pointer again must return here, or the context would be deleted and then
    // kept.
    if (m_pDockContext == pDockContext)
        return;
    delete m_pDockContext;
    m_pDockContext = pDockContext;
}

void CQKVToolBar::Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive)
{
    CQKVCommandBar::Copy(pCommandBar, bRecursive);
    // A source that is not a tool bar contributes just what the base class copies. The dock
    // context is not taken over, since each bar owns its own.
    CQKVToolBar* pToolBar = dynamic_cast<CQKVToolBar*>(pCommandBar);
    if (!pToolBar)
        return;
    m_bBuiltIn = pToolBar->m_bBuiltIn;
    m_bTearOff = pToolBar->m_bTearOff;
    m_bCloseable = pToolBar->m_bCloseable;
}

CQKVToolBar::CControlButtonExpand* CQKVToolBar::GetExpandButton() const
{
    // Gives NULL while no layout has made the button yet, and also when the control with this id
    // is of another class.
    return dynamic_cast<CControlButtonExpand*>(m_pControls->FindControlById(QKV_ID_TOOLBAR_EXPAND));
}

CQKVToolBar::CControlButtonHide* CQKVToolBar::GetHideButton() const
{
    return dynamic_cast<CControlButtonHide*>(m_pControls->FindControlById(QKV_ID_TOOLBAR_HIDE));
}

// Finds the close or expand button or creates it, so repeated layouts reuse one button per id. Ids
// other than the expand button's yield a close button.
CQKVControl* CQKVToolBar::EnsureSpecialButton(int nId)
{
    CQKVControl* pButton = m_pControls->FindControlById(nId);
    if (!pButton)
    {
        CQKVControl* pNew = nId == QKV_ID_TOOLBAR_EXPAND ? (CQKVControl*)new CControlButtonExpand()
                                                         : (CQKVControl*)new CControlButtonHide();
        pButton = m_pControls->AddControl(pNew, nId, NULL, -1, TRUE);
    }
    // Also applied to an existing button, so that CalcDynamicSize does not give it a place among
    // the ordinary controls. The layout methods clear the flag once the button's turn comes.
    pButton->SetHideFlag(qkvHideGeneric, TRUE);
    return pButton;
}

// ---------------------------------------------------------------------------------------------------------------
// Window

BOOL CQKVToolBar::Create(CWnd* pParentWnd, BOOL bFloat)
{
    // Bit 0x100 is the one OnNcCreate tests before sending the activation status, and the one
    // OnFloatStatus reports when asked with FS_SYNCACTIVE.
    DWORD dwCommon = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x100;
    // The window is created once. Later calls find m_hWnd set and just convert its style and
    // owner.
    if (!m_hWnd)
    {
        // Starts at the last floating position with zero size; the real size comes from the first
        // layout, and until then IsBarShown reports FALSE.
        CPoint pt = m_pDockContext ? m_pDockContext->m_ptMRUFloatPos : CPoint(100, 100);
        CQKVCommandBars* pCommandBars = GetCommandBars();
        DWORD dwExStyle = pCommandBars && pCommandBars->IsLayoutRTL() ? WS_EX_LAYOUTRTL : 0;
        DWORD dwStyle = (bFloat ? WS_POPUP : WS_CHILD) | dwCommon;
        if (!CreateEx(dwExStyle, _T("QKVToolBar"), m_strTitle, dwStyle, pt.x, pt.y, 0, 0,
                      pParentWnd ? pParentWnd->GetSafeHwnd() : NULL, NULL))
            return FALSE;
        ShowWindow(SW_SHOWNA);
    }
    // A floating bar is a popup window, for which GWLP_HWNDPARENT names the owner rather than a
    // parent. OnFloatStatus later reads that owner through GW_OWNER to learn whether its frame is
    // active.
    if (bFloat)
    {
        if (GetStyle() & WS_CHILD)
        {
            ModifyStyle(WS_CHILD, WS_POPUP | 0x100);
            ::SetParent(m_hWnd, NULL);
            // Repeated after the window has left its parent, so that the popup style holds after
            // SetParent as well.
            ModifyStyle(WS_CHILD, WS_POPUP | 0x100);
        }
        ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT, (LONG_PTR)(pParentWnd ? pParentWnd->GetSafeHwnd() : NULL));
    }
    else if (GetStyle() & WS_POPUP)
    {
        ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT, 0);
        // The owner is cleared before the popup becomes a child. pParentWnd is not used on this
        // path when the window already exists, so the new parent is not set here.
        ModifyStyle(WS_POPUP, WS_CHILD);
    }
    return TRUE;
}

// Passes the request to the command bars, which do the docking or floating. Returns FALSE without
// them and for positions other than the four sides and floating.
BOOL CQKVToolBar::SetPosition(int nPosition)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return FALSE;
    // Relies on the four side constants being consecutive, from qkvBarTop to qkvBarRight.
    if (nPosition >= qkvBarTop && nPosition <= qkvBarRight)
        return pCommandBars->DockCommandBar(this, nPosition);
    if (nPosition == qkvBarFloating)
        return pCommandBars->FloatCommandBar(this);
    return FALSE;
}

BOOL CQKVToolBar::IsBarShown() const
{
    // IsWindowVisible also looks at the parents, so a bar inside a hidden parent is not shown even
    // though m_bVisible is set.
    if (!m_hWnd || !m_bVisible || !::IsWindowVisible(m_hWnd))
        return FALSE;
    CRect rc;
    GetWindowRect(&rc);
    return !rc.IsRectEmpty();
}

void CQKVToolBar::SetVisible(BOOL bVisible)
{
    if (m_bVisible == bVisible)
        return;
    // Tracking ends while the bar is still visible, before the window disappears under it.
    if (!bVisible && m_bTracking)
        SetTrackingMode(FALSE);
    // Must be set before the layout calls below, since OnRecalcLayout does nothing for a bar that
    // is not visible.
    m_bVisible = bVisible;
    if (m_hWnd)
        ShowWindow(bVisible ? SW_SHOWNA : SW_HIDE);
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (bVisible)
    {
        OnRecalcLayout();
    }
    else if (m_barPosition != qkvBarFloating)
    {
        // OnRecalcLayout would return early for the bar just hidden, so the frame is laid out
        // directly to close the gap.
        if (pCommandBars)
            pCommandBars->RecalcFrameLayout();
        else if (GetSite() && GetSite()->GetSafeHwnd())
        {
            // Without command bars the site gets a WM_SIZE with its present client size, which
            // makes it arrange its bars again.
            CRect rc;
            GetSite()->GetClientRect(&rc);
            GetSite()->SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
        }
    }
    if (pCommandBars)
    {
        CWnd* pSite = pCommandBars->GetSite();
        if (pSite && pSite->GetSafeHwnd())
            pSite->SendMessage(QKVWM_BARSHOWNORHIDDEN, (WPARAM)this, (LPARAM)bVisible);
        pCommandBars->GetCommandBarsOptions()->bDirtyState = TRUE;
        // A torn-off bar lives only as long as it is shown. This step comes last because the
        // removal may drop the last reference to the bar.
        if (!bVisible && m_bTearOff)
            pCommandBars->Remove(this);
    }
}

// Hides the bar for print preview and brings it back afterwards. It goes round SetVisible on
// purpose of effect: the site is not notified, the state is not marked dirty and a torn-off bar is
// not removed.
void CQKVToolBar::SetPreviewMode(BOOL bPreview)
{
    if (bPreview)
    {
        // Remembered for the way back, so a bar the user had hidden stays hidden after preview.
        // Calls must alternate: a second TRUE in a row would record the hidden state of the
        // preview itself.
        m_bPreviewVisible = m_bVisible;
        m_bPreviewMode = TRUE;
        if (m_bVisible)
        {
            m_bVisible = FALSE;
            if (m_hWnd)
                ShowWindow(SW_HIDE);
        }
    }
    else
    {
        m_bPreviewMode = FALSE;
        if (m_bPreviewVisible)
        {
            m_bVisible = TRUE;
            if (m_hWnd)
                ShowWindow(SW_SHOWNA);
        }
        if (GetType() == qkvBarTypeMenuBar)
            RestoreSiteMenu();
    }
}

// After print preview the frame chooses its menu again (an MDI frame the active document's, which the
// menu bar takes over). A frame that showed no native menu before keeps showing none.
void CQKVToolBar::RestoreSiteMenu()
{
    CWnd* pSite = GetSite();
    if (!pSite || !pSite->GetSafeHwnd())
        return;
    BOOL bHadMenu = ::GetMenu(pSite->m_hWnd) != NULL;
    QKVUpdateSiteFrameMenu(pSite);
    if (!bHadMenu && ::GetMenu(pSite->m_hWnd))
        ::SetMenu(pSite->m_hWnd, NULL);
}

BOOL CQKVToolBar::LoadToolBar(UINT nIDResource, BOOL bLoadIcons)
{
    // Kept even when loading fails. Reset needs a nonzero id, and loads from it again when there
    // are no original controls.
    m_nBarID = nIDResource;
    if (!CQKVCommandBar::LoadToolBar(nIDResource, bLoadIcons))
        return FALSE;
    // Captures the controls just loaded as the originals that IsCustomized, Reset and
    // FillAddOrRemoveButtons compare with, so it has to follow the load.
    m_pControls->CreateOriginalControls();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

CRect CQKVToolBar::GetBorders()
{
    // The same three pixels that OnNcHitTest treats as the sizing edge of a floating bar.
    if (m_barPosition == qkvBarFloating)
        return CRect(3, 3, 3, 3);
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CRect rc = pPaintManager->GetCommandBarBorders(this);
    if (IsShowGripper())
    {
        // With no DC and FALSE the paint manager only measures the gripper; GetGripperRect and the
        // layouts use the same call.
        CSize szGripper = pPaintManager->DrawCommandBarGripper(NULL, this, FALSE);
        rc.left += szGripper.cx;
        rc.top += szGripper.cy;
    }
    return rc;
}

// The docked tool bar's size for nLength: its controls laid out with room kept at the end for the
// expand button, always when the options say so, else only once some control had to be wrapped away
// (measuring reserves the room whenever the bar holds more than one control, so the dock leaves
// space for it). The expand button is then placed in that room.
void CQKVToolBar::CalcDockingLayout(LPSIZE lpSize, int nLength, DWORD dwMode, int nWidth)
{
    // No DC here: the controls make one of the bar only when a control must be measured.
    CRect rcBorder = GetBorders();
    BOOL bVertical = (dwMode & QKV_LM_VERTDOCK) != 0;

    CQKVControl* pHide = m_pControls->FindControlById(QKV_ID_TOOLBAR_HIDE);
    if (pHide)
        pHide->SetHideFlag(qkvHideGeneric, TRUE);

    CSize sz;
    if (!m_bShowExpandButton)
    {
        // A button made while the bar still showed it stays out of the layout.
        if (CQKVControl* pExpand = m_pControls->FindControlById(QKV_ID_TOOLBAR_EXPAND))
            pExpand->SetHideFlag(qkvHideGeneric, TRUE);
        sz = m_pControls->CalcDynamicSize(NULL, nLength, dwMode, rcBorder, nWidth);
    }
    else
    {
        CQKVControl* pExpand = EnsureSpecialButton(QKV_ID_TOOLBAR_EXPAND);
        CQKVCommandBars* pCommandBars = GetCommandBars();
        // Without command bars there are no options to ask, and the room is then reserved in any
        // case.
        BOOL bReserve = !pCommandBars || pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways;
        if (!bReserve)
        {
            if (!(dwMode & QKV_LM_COMMIT))
            {
                sz = m_pControls->CalcDynamicSize(NULL, nLength, dwMode, rcBorder, nWidth);
                // A length of 1 gives the smallest layout. The result is made at least that plus
                // the reserve: with a width of 200 and a minimum of 195 it becomes 206, while a
                // minimum of 150 leaves it at 200.
                CSize szMin = m_pControls->CalcDynamicSize(NULL, 1, dwMode, rcBorder, nWidth);
                if (m_pControls->GetVisibleCount(FALSE) > 1)
                {
                    if (bVertical)
                        sz.cy = QKVMax(sz.cy, szMin.cy + kExpandReserve);
                    else
                        sz.cx = QKVMax(sz.cx, szMin.cx + kExpandReserve);
                }
            }
            else
            {
                // When committing, the controls are first laid out without the reserve. Only if
                // one of them ended up hidden for lack of room is the layout repeated below with
                // the button.
                sz = m_pControls->CalcDynamicSize(NULL, nLength, dwMode, rcBorder, nWidth);
                for (int i = 0; i < GetControlCount(); i++)
                {
                    if (GetControl(i)->GetHideFlags() == qkvHideWrap)
                    {
                        bReserve = TRUE;
                        break;
                    }
                }
            }
        }
        if (bReserve)
        {
            CRect rcReserve = rcBorder;
            if (bVertical)
                rcReserve.bottom += kExpandReserve;
            else
                rcReserve.right += kExpandReserve;
            // The narrower space can wrap further controls away, so the whole layout is computed
            // again rather than the button being squeezed in.
            sz = m_pControls->CalcDynamicSize(NULL, nLength, dwMode, rcReserve, nWidth);
            pExpand->SetHideFlag(qkvHideGeneric, FALSE);
            // A copy, so that the size returned to the caller does not depend on what the paint
            // manager does with the pointer.
            CSize szBar = sz;
            GetPaintManager()->DrawSpecialControl(NULL, 0, pExpand, this, FALSE, &szBar);
        }
    }
    // A measuring pass leaves the pending mark alone; it is cleared by the pass that really places
    // the controls.
    if ((dwMode & QKV_LM_COMMIT) && IsLayoutPending())
    {
        SetLayoutPending(FALSE);
        Redraw();
    }
    *lpSize = sz;
}

// The floating tool bar's size for nLength: the controls below a caption row measured as a floating bar's,
// the close button at the caption's right and the expand button to its left when the options show it.
// A bar shown as a menu is laid out as one.
CSize CQKVToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    // Before the window exists the DC is that of the screen, so the bar can still be measured.
    CClientDC dc(m_hWnd ? this : NULL);
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CQKVFontDC font(&dc, pPaintManager->GetCommandBarFont(this));
    int g = pPaintManager->DrawCommandBarGripper(NULL, this, FALSE).cy;
    if (m_barPosition != qkvBarFloating)
    {
        // Measured as a floating bar would be.
        int nPosition = m_barPosition;
        // The gripper's measure depends on the bar's position, so the position is switched for
        // this one call and put back at once. Nothing that could return early may come between.
        m_barPosition = qkvBarFloating;
        g = pPaintManager->DrawCommandBarGripper(NULL, this, FALSE).cy;
        m_barPosition = nPosition;
    }
    // The top border holds the edge, the caption row of height g and one more pixel: with g = 15
    // it is 19, and the controls begin below that.
    CRect rcBorder(3, 3 + g + 1, 3, 3);

    CQKVControl* pHide = m_bCloseable ? EnsureSpecialButton(QKV_ID_TOOLBAR_HIDE) : NULL;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CQKVControl* pExpand = (m_bShowExpandButton && pCommandBars) ? EnsureSpecialButton(QKV_ID_TOOLBAR_EXPAND) : NULL;
    if (!pExpand)
    {
        if (CQKVControl* pOld = m_pControls->FindControlById(QKV_ID_TOOLBAR_EXPAND))
            pOld->SetHideFlag(qkvHideGeneric, TRUE);
    }

    CSize sz;
    if (m_barType == qkvBarTypePopup)
    {
        // Shortcut texts are brought up to date before measuring a menu.
        UpdateShortcuts();
        sz = m_pControls->CalcPopupSize(&dc, 0, m_nMRUWidth, rcBorder);
    }
    else
    {
        sz = m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcBorder);
    }

    // The right edge for the next caption button, moving left as buttons are placed. With a width
    // of 120 and g = 15 the close button spans 102 to 117 and the expand button 87 to 102.
    int c = sz.cx - 3;
    if (pHide)
    {
        pHide->SetHideFlag(qkvHideGeneric, FALSE);
        pHide->SetRect(CRect(c - g, 3, c, g + 3));
        c -= g;
    }
    // The expand button is left out when it would reach the left edge of a very narrow bar; it
    // then keeps the hidden flag from EnsureSpecialButton.
    if (pExpand && c - g > 0 && (!pCommandBars || pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways))
    {
        pExpand->SetHideFlag(qkvHideGeneric, FALSE);
        pExpand->SetWrap(TRUE);
        pExpand->SetRect(CRect(c - g, 3, c, g + 3));
    }
    if ((dwMode & QKV_LM_COMMIT) && IsLayoutPending())
    {
        SetLayoutPending(FALSE);
        Redraw();
    }
    return sz;
}

void CQKVToolBar::OnRecalcLayout()
{
    // The flag stops recursion: laying out the frame can lead back to this bar while its own call
    // is still running.
    if (!m_hWnd || !IsVisible() || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    if (m_barPosition != qkvBarFloating)
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        if (pCommandBars)
        {
            pCommandBars->RecalcFrameLayout();
        }
        else if (GetSite() && GetSite()->GetSafeHwnd())
        {
            CRect rc;
            GetSite()->GetClientRect(&rc);
            GetSite()->SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
        }
    }
    else
    {
        // A floating bar sizes itself. No length is given, and the mode asks for the remembered
        // width instead.
        CSize sz = CalcDynamicLayout(-1, QKV_LM_HORZ | QKV_LM_MRUWIDTH | QKV_LM_COMMIT);
        SetWindowPos(NULL, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Redraw(NULL, TRUE);
    m_bInRecalcLayout = FALSE;
}

// Answers the framework's layout message for a bar placed directly in a frame: the bar takes a
// strip from the top of the remaining rectangle and leaves the rest to the windows asked after it.
LRESULT CQKVToolBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    AFX_SIZEPARENTPARAMS* pLayout = (AFX_SIZEPARENTPARAMS*)lParam;
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    DWORD dwMode = QKV_LM_HORZ | QKV_LM_HORZDOCK | QKV_LM_COMMIT;
    if (m_dwFlags & qkvFlagStretched)
        dwMode |= QKV_LM_STRETCH;
    if (m_dwFlags & qkvFlagHideWrap)
        dwMode |= QKV_LM_HIDEWRAP;
    // No hDWP means the frame is only asking for sizes, so nothing may be committed or moved.
    if (!pLayout->hDWP)
        dwMode &= ~QKV_LM_COMMIT;
    CRect rc = pLayout->rect;
    CSize sz = CalcDockingLayout(rc.Width(), dwMode);
    sz.cx = QKVMin(sz.cx, rc.Width());
    sz.cy = QKVMin(sz.cy, rc.Height());
    CRect rcBar(rc.left, rc.top, rc.left + sz.cx, rc.top + sz.cy);
    // The strip is given up even in a pure size query. With a top of 0 and a bar height of 26 the
    // next window starts at 26.
    pLayout->rect.top += sz.cy;
    pLayout->sizeTotal.cy += sz.cy;
    pLayout->sizeTotal.cx = QKVMax(pLayout->sizeTotal.cx, sz.cx);
    if (pLayout->hDWP)
        AfxRepositionWindow(pLayout, m_hWnd, &rcBar);
    Redraw();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Reset and customisation state

BOOL CQKVToolBar::IsCustomized()
{
    if (!m_bCustomizable)
        return FALSE;
    // A customisable bar without original controls counts as customised, as there is nothing to
    // compare it with.
    return !m_pControls->GetOriginalControls() || m_pControls->IsChanged();
}

void CQKVToolBar::Reset(BOOL bShowWarningMessage)
{
    // Only a built-in, customisable bar with an id has a defined state to go back to; other bars
    // are left unchanged without a message.
    if (!m_bBuiltIn || !m_bCustomizable || m_nBarID == 0)
        return;
    if (bShowWarningMessage)
    {
        CString strFormat, strMessage;
        QKVGetResourceManager()->LoadStringInto(&strFormat, QKV_IDS_CONFIRM_RESETTOOLBAR);
        strMessage.Format(strFormat, (LPCTSTR)m_strTitle);
        // Asked with the bar's frame routing, so that the box belongs to that frame, not to the main window.
        _AFX_THREAD_STATE* pState = AfxGetThreadState();
        CFrameWnd* pOldRoutingFrame = pState->m_pRoutingFrame;
        if (CFrameWnd* pSiteFrame = dynamic_cast<CFrameWnd*>(GetSite()))
            pState->m_pRoutingFrame = pSiteFrame;
        int nAnswer = QKVGetResourceManager()->ShowMessageBox(strMessage, MB_OKCANCEL | MB_ICONEXCLAMATION);
        // Restored before the answer is looked at, so cancelling also leaves the thread's routing
        // frame as it was.
        pState->m_pRoutingFrame = pOldRoutingFrame;
        if (nAnswer != IDOK)
            return;
    }
    CQKVOriginalControls* pOriginal = m_pControls->GetOriginalControls();
    if (pOriginal)
    {
        // Holds the list of originals while the bar's controls are removed, because the loop below
        // still copies from it.
        pOriginal->InternalAddRef();
        m_pControls->RemoveAll();
        for (int i = 0; i < pOriginal->GetCount(); i++)
        {
            if (!pOriginal->GetAt(i)->IsTemporary())
                m_pControls->InsertCopy(pOriginal->GetAt(i), -1, TRUE);
        }
        pOriginal->InternalRelease();
    }
    else
    {
        LoadToolBar(m_nBarID);
    }
    CWnd* pSite = GetSite();
    // Sent once the controls are back, so the site can adjust the restored bar before its commands
    // are updated and its layout computed.
    if (pSite && pSite->GetSafeHwnd())
        pSite->SendMessage(QKVWM_BARRESET, 0, (LPARAM)this);
    OnIdleUpdateCmdUI(TRUE, 0);
    OnRecalcLayout();
}

// Fills the "Add or Remove Buttons" menu of a tool bar: the bar's original controls that the user
// removed come back onto the bar hidden, at their places, and every control the user may move gets a
// check item (checked when shown), with its icon and shortcut. Only the originals can be switched on
// and off; added controls are listed but disabled. A built-in bar ends the list with "Reset".
void CQKVToolBar::FillAddOrRemoveButtons(CQKVPopupBar* pPopupBar)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    // A private copy to compare with and insert from. It is released at the end, so menu entries
    // point to controls of the bar, not to this list.
    CQKVControls* pWorking = new CQKVControls();
    pWorking->SetCommandBars(pCommandBars);
    if (m_pControls->GetOriginalControls())
        pWorking->Copy(m_pControls->GetOriginalControls(), TRUE);

    // Controls the user removed leave the bar; the originals are merged back in at their places.
    for (int i = GetControlCount() - 1; i >= 0; i--)
    {
        if (GetControl(i)->GetHideFlags() & qkvHideCustomize)
            m_pControls->Remove(GetControl(i));
    }
    // The index just past the last matched or inserted control. With originals A, B, C and a bar
    // holding A and C: A matches at 0, B is missing and is inserted hidden at 1, and C then
    // matches at 2.
    int nBar = 0;
    for (int nOriginal = 0; nOriginal < pWorking->GetCount(); nOriginal++)
    {
        CQKVControl* pOriginal = pWorking->GetAt(nOriginal);
        int nFound = -1;
        for (int j = nBar; j < GetControlCount(); j++)
        {
            CQKVControl* pControl = GetControl(j);
            // Both id and type must agree, so a control that has the id but was changed to another
            // type does not stand for the original.
            if (pControl->GetID() == pOriginal->GetID() && pControl->GetType() == pOriginal->GetType())
            {
                nFound = j;
                break;
            }
        }
        if (nFound >= 0)
        {
            nBar = nFound + 1;
            continue;
        }
        CQKVControl* pInserted = m_pControls->InsertCopy(pOriginal, nBar, TRUE);
        if (pInserted)
        {
            pInserted->SetHideFlag(qkvHideCustomize, TRUE);
            nBar++;
        }
    }

    CQKVShortcutManager* pShortcuts = pCommandBars->GetShortcutManager();
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        int nId = pControl->GetID();
        if (nId == QKV_ID_TOOLBAR_HIDE || nId == QKV_ID_TOOLBAR_EXPAND)
            continue;
        if (pControl->GetAction() && !pControl->GetAction()->IsVisible())
            continue;
        // Controls hidden for these reasons are out of the user's hands. Those hidden by
        // customising or for lack of room still get an entry.
        if (pControl->GetHideFlags() & (qkvHideGeneric | qkvHideDocTemplate | qkvHideRibbon))
            continue;
        if (!pControl->IsCustomizeMovable())
            continue;
        CControlButtonCustomize* pEntry = new CControlButtonCustomize();
        pPopupBar->GetControls()->AddControl(pEntry, 0, NULL, -1, TRUE);
        pEntry->SetCaption(pControl->GetCaption());
        // The icon applies to the button-like types, a range that relies on the order of the type
        // constants.
        if (pControl->GetType() >= qkvControlTypeButton && pControl->GetType() <= qkvControlTypeSplitPopup)
            pEntry->SetIconId(pControl->GetIconId());
        CString strShortcut = pControl->GetShortcutText();
        // A text set on the control itself wins over the one looked up from its command id.
        if (strShortcut.IsEmpty() && pShortcuts)
            strShortcut = pShortcuts->FindShortcutText(nId);
        pEntry->SetShortcutText(strShortcut);
        BOOL bOriginal = pWorking->FindControlById(nId) != NULL;
        pEntry->SetEnabled(bOriginal);
        pEntry->SetChecked(!(pControl->GetHideFlags() & qkvHideCustomize));
        // A plain pointer without a reference, so the control has to stay on the bar while this
        // menu can still be used.
        pEntry->m_pTargetControl = pControl;
    }
    if (m_bBuiltIn && !m_bTearOff && m_pControls->GetOriginalControls())
    {
        CControlButtonCustomize* pReset = new CControlButtonCustomize();
        pPopupBar->GetControls()->AddControl(pReset, QKV_ID_RESETTOOLBAR, NULL, -1, TRUE);
        CString strCaption;
        if (QKVGetResourceManager()->LoadStringInto(&strCaption, QKV_IDS_RESETTOOLBAR))
            pReset->SetCaption(strCaption);
        pReset->SetFlags(pReset->GetFlags() | qkvControlFlagManualUpdate);
        pReset->SetBeginGroup(TRUE);
        pReset->m_pTargetBar = this;
    }
    pWorking->InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse and window messages

CRect CQKVToolBar::GetGripperRect()
{
    CRect rcClient;
    GetClientRect(&rcClient);
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CRect rcBorders = pPaintManager->GetCommandBarBorders(this);
    CSize szGripper = pPaintManager->DrawCommandBarGripper(NULL, this, FALSE);
    // On a vertical bar the gripper lies across the top, otherwise down the left side; the
    // rectangle includes the border in front of it.
    if (IsVerticalBarPosition(m_barPosition))
        return CRect(0, 0, rcClient.right, rcBorders.top + szGripper.cy);
    return CRect(0, 0, rcBorders.left + szGripper.cx, rcClient.bottom);
}

void CQKVToolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Raises a floating bar among the other windows without taking activation from the frame.
    if (m_barPosition == qkvBarFloating)
        SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // A press on a control belongs to the base class; one on free space starts moving the bar.
    if (m_pControls->HitTest(point))
    {
        CQKVCommandBar::OnLButtonDown(nFlags, point);
        return;
    }
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
        pCommandBars->ClosePopups();
    if (m_pDockContext && (m_dwFlags & (qkvFlagAlignAny | qkvFlagFloating)))
    {
        CPoint pt = point;
        // The drag runs in screen coordinates, as the bar may leave its parent on the way.
        ClientToScreen(&pt);
        m_pDockContext->StartDrag(pt);
    }
}

void CQKVToolBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (!m_pControls->HitTest(point) && m_pDockContext)
    {
        m_pDockContext->ToggleDocking();
        return;
    }
    CQKVCommandBar::OnLButtonDblClk(nFlags, point);
}

void CQKVToolBar::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    // The hit-test codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the edges and
    // corners.
    if (m_pDockContext && nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT)
    {
        CWnd* pTop = GetTopLevelParent();
        // The bar does not activate itself on a click, so the top-level window it belongs to is
        // activated instead.
        if (pTop && pTop->GetSafeHwnd() && pTop != this)
            pTop->SetActiveWindow();
        SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        CQKVCommandBars* pCommandBars = GetCommandBars();
        if (pCommandBars)
            pCommandBars->ClosePopups();
        m_pDockContext->StartResize(nHitTest, point);
        return;
    }
    CQKVCommandBar::OnNcLButtonDown(nHitTest, point);
}

// Turns the outer three pixels of a floating bar into sizing edges. Top and bottom are tested
// first, so a corner sizes vertically. For a bar from y = 100 to 200, rows 100 to 102 are the top
// edge and 197 to 199 the bottom edge.
LRESULT CQKVToolBar::OnNcHitTest(CPoint point)
{
    if (m_barPosition == qkvBarFloating && m_barType != qkvBarTypePopup)
    {
        CRect rc;
        GetWindowRect(&rc);
        if (point.y < rc.top + 3)
            return HTTOP;
        if (point.y >= rc.bottom - 3)
            return HTBOTTOM;
        if (point.x < rc.left + 3)
            return HTLEFT;
        if (point.x >= rc.right - 3)
            return HTRIGHT;
    }
    return CQKVCommandBar::OnNcHitTest(point);
}

BOOL CQKVToolBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_barPosition != qkvBarFloating && IsShowGripper() && m_pDockContext &&
        (m_dwFlags & (qkvFlagAlignAny | qkvFlagFloating)) && nHitTest == HTCLIENT)
    {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        CRect rcGripper = GetGripperRect();
        if (IsDialogBar())
        {
            CRect rcBorders = GetPaintManager()->GetCommandBarBorders(this);
            CSize szGripper = GetPaintManager()->DrawCommandBarGripper(NULL, this, FALSE);
            // A dialog bar has its gripper in the top left corner, so the move cursor must not
            // appear along the whole side.
            rcGripper = CRect(3, 0, rcBorders.left + szGripper.cx, rcBorders.top + szGripper.cy);
        }
        if (rcGripper.PtInRect(pt))
        {
            ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
            return TRUE;
        }
    }
    return CQKVCommandBar::OnSetCursor(pWnd, nHitTest, message);
}

void CQKVToolBar::OnRButtonDown(UINT nFlags, CPoint point)
{
    CQKVControl* pControl = m_pControls->HitTest(point);
    // A control that handles the click itself keeps the bar's context menu from opening.
    if (pControl && pControl->OnRButtonDown(point))
        return;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    if (IsCustomizeMode())
    {
        CQKVCommandBar::OnRButtonDown(nFlags, point);
        return;
    }
    // Ends tracking and clears the selection first, so no control stays highlighted while the
    // context menu is open.
    SetTrackingMode(FALSE);
    SetSelected(-1);
    Redraw();
    CPoint pt = point;
    ClientToScreen(&pt);
    pCommandBars->ShowToolbarsContextMenu(this, pt);
}

int CQKVToolBar::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    if (m_barPosition == qkvBarFloating || IsCustomizeMode())
        return MA_NOACTIVATE;
    // A click on the bar leaves the focus in a floating pane (a mini frame) of the active frame.
    if (IsTopParentActive())
    {
        // Walks up from the focus window to its parents. FromHandlePermanent finds only windows
        // that already have a framework object and creates no temporary ones.
        for (HWND hWnd = ::GetFocus(); hWnd; hWnd = ::GetParent(hWnd))
            if (dynamic_cast<CMiniFrameWnd*>(CWnd::FromHandlePermanent(hWnd)))
                return MA_NOACTIVATE;
    }
    return CQKVCommandBar::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

BOOL CQKVToolBar::OnNcActivate(BOOL bActive)
{
    // Activation is accepted without the default handling; deactivation still goes to the base
    // class.
    if (bActive)
        return TRUE;
    return CQKVCommandBar::OnNcActivate(bActive);
}

// Empty so that WM_CLOSE has no effect, since the default handling would destroy the window.
// Hiding the bar goes through SetVisible.
void CQKVToolBar::OnClose()
{
}

BOOL CQKVToolBar::OnNcCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (!CQKVCommandBar::OnNcCreate(lpCreateStruct))
        return FALSE;
    if (lpCreateStruct->style & 0x100)
    {
        HWND hWndParent = lpCreateStruct->hwndParent;
        HWND hWndTop = hWndParent ? ::GetAncestor(hWndParent, GA_ROOT) : NULL;
        HWND hWndForeground = ::GetForegroundWindow();
        // The frame counts as active when it is the foreground window itself, or when the
        // foreground window is its last active popup and that popup answers FS_SYNCACTIVE with
        // yes.
        BOOL bActive = hWndTop && (hWndForeground == hWndTop || (hWndForeground == ::GetLastActivePopup(hWndTop) &&
                                                                 ::SendMessage(hWndForeground, WM_FLOATSTATUS,
                                                                               FS_SYNCACTIVE, 0)));
        SendMessage(WM_FLOATSTATUS, bActive ? FS_ACTIVATE : FS_DEACTIVATE);
    }
    return TRUE;
}

LRESULT CQKVToolBar::OnFloatStatus(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // A question rather than a command, so it is answered before the state checks and changes
    // nothing.
    if (wParam & FS_SYNCACTIVE)
        return (GetStyle() & 0x100) ? TRUE : FALSE;
    if (m_barPosition != qkvBarFloating || !m_hWnd || !m_bVisible)
        return 0;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    HWND hWndTop = ::GetWindow(m_hWnd, GW_OWNER);
    BOOL bTopActive = hWndTop && ::IsTopParentActive(hWndTop);
    const UINT nFlags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    if (!pCommandBars || pCommandBars->GetCommandBarsOptions()->bSyncFloatingBars)
    {
        // Checked against the owner as well, so moving activation between windows of the same
        // frame does not hide the bar.
        if ((wParam & FS_DEACTIVATE) && !bTopActive)
            SetWindowPos(NULL, 0, 0, 0, 0, nFlags | SWP_HIDEWINDOW);
        if ((wParam & FS_ACTIVATE) && !IsWindowVisible() && bTopActive)
        {
            // Shown again only when the foreground window is visible and not minimised, so a bar
            // does not appear beside a minimised frame.
            HWND hWndForeground = ::GetForegroundWindow();
            if (hWndForeground && ::IsWindowVisible(hWndForeground) && !::IsIconic(hWndForeground))
                SetWindowPos(NULL, 0, 0, 0, 0, nFlags | SWP_SHOWWINDOW);
        }
    }
    // The explicit show and hide requests act whatever the synchronising option says.
    if (wParam & FS_SHOW)
        SetWindowPos(NULL, 0, 0, 0, 0, nFlags | SWP_SHOWWINDOW);
    if (wParam & FS_HIDE)
        SetWindowPos(NULL, 0, 0, 0, 0, nFlags | SWP_HIDEWINDOW);
    if (wParam & FS_ENABLE)
        EnableWindow(TRUE);
    if (wParam & FS_DISABLE)
        EnableWindow(FALSE);
    return 0;
}

void CQKVToolBar::OnSetFocus(CWnd* pOldWnd)
{
    // Remembers the window the focus came from, unless one is already recorded.
    if (!m_hwndCaret && pOldWnd)
        m_hwndCaret = pOldWnd->GetSafeHwnd();
    CQKVCommandBar::OnSetFocus(pOldWnd);
    // A bar without a dock context behaves like a control in a dialog: receiving the focus starts
    // keyboard tracking.
    if (!m_pDockContext)
        SetTrackingMode(TRUE, TRUE, FALSE);
}

int CQKVToolBar::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    if (nChar == VK_TAB && !m_pDockContext && m_hWnd && ::GetParent(m_hWnd))
    {
        HWND hWndParent = ::GetParent(m_hWnd);
        // A negative key state means Shift is down, which searches backwards for the previous
        // control.
        HWND hWndNext = ::GetNextDlgTabItem(hWndParent, m_hWnd, ::GetKeyState(VK_SHIFT) < 0);
        if (hWndNext && hWndNext != m_hWnd)
        {
            // Tracking must end before the focus moves on, or the bar would go on handling keys
            // meant for the next control. Returning 1 marks the key as handled.
            SetTrackingMode(FALSE);
            ::SetFocus(hWndNext);
            return 1;
        }
    }
    return CQKVCommandBar::OnHookKeyDown(nChar, lParam);
}
