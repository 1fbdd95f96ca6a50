// How the ribbon answers the mouse and the keyboard: the caption hit test that lets it act as the frame's
// caption and sizing border, tab clicks and double clicks, group hot tracking, the two context menus and
// their commands, Alt, digits and tab mnemonics, key tips, tooltips and customisation drops.
#include "ribbon/QKVRibbonBar.h"

#include <cstdlib>

#include "common/QKVResourceManager.h"
#include "common/QKVWinThemeWrapper.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/customize/QKVCustomizeDropSource.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonKeyboardTips.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonTab.h"

// ---------------------------------------------------------------------------------------------------------------
// Caption buttons of a skinned frame

CQKVRibbonBar::CControlCaptionButton::CControlCaptionButton(CQKVOffice2007FrameHook* pFrameHook)
    : m_pFrameHook(pFrameHook)
{
    m_dwFlags = 0x1A;
    m_bTemporary = TRUE;
}

BOOL CQKVRibbonBar::CControlCaptionButton::IsActive() const
{
    // A missing frame hook counts as inactive, so Draw paints the button in its inactive look
    // instead of reading through a null pointer.
    return GetEnabled() && m_pFrameHook && m_pFrameHook->IsActive();
}

// The painter gets the control's id along with its selected, pressed and active states, so one
// call serves whichever button this is. Nothing is drawn when the paint manager has no frame
// painter.
void CQKVRibbonBar::CControlCaptionButton::Draw(CDC* pDC)
{
    CQKVFramePaintManager* pFrame = GetPaintManager()->GetFramePaintManager();
    if (pFrame)
        pFrame->DrawFrameCaptionButton(pDC, m_rcControl, m_nId, GetSelected(), GetPressed(), IsActive());
}

// The control's id goes out as the WM_SYSCOMMAND code, so it must be a system command such as
// SC_CLOSE. The message is posted, not sent: the frame acts on it after this call has returned,
// and a close therefore cannot destroy the control while its own handler is still running.
void CQKVRibbonBar::CControlCaptionButton::OnExecute()
{
    CWnd* pSite = m_pParent ? m_pParent->GetSite() : NULL;
    if (pSite && pSite->GetSafeHwnd())
        pSite->PostMessage(WM_SYSCOMMAND, (WPARAM)m_nId, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Hit tests

CQKVRibbonTabContextHeader* CQKVRibbonBar::HitTestContextHeader(CPoint point) const
{
    // The first header in array order that contains the point wins, and a point outside them gives
    // NULL.
    for (int i = 0; i < m_arrContextHeaders.GetSize(); i++)
    {
        if (m_arrContextHeaders[i]->m_rcHeader.PtInRect(point))
            return m_arrContextHeaders[i];
    }
    return NULL;
}

// Returns HTCAPTION, HTTOP, or 0 when the ribbon should treat the point as its own. OnSetCursor
// and the mouse button handlers rely on that 0 to go on with their other tests. Without a frame
// hook, or in customise mode, the ribbon does not stand in for the caption at all.
int CQKVRibbonBar::HitTestCaption(CPoint point) const
{
    if (IsCustomizeMode() || !m_pFrameHook || !m_rcCaption.PtInRect(point))
        return 0;
    // Controls and context headers lie inside the caption rectangle, so they must be ruled out
    // first, or a click on them would drag the frame.
    if (m_pControls->HitTest(point) || HitTestContextHeader(point))
        return 0;
    CWnd* pSite = GetSite();
    DWORD dwStyle = pSite && pSite->GetSafeHwnd() ? pSite->GetStyle() : 0;
    // The top five pixel rows size the frame: with the caption's top at 0, y = 4 gives HTTOP and y
    // = 5 gives HTCAPTION. A maximised frame, or one without a sizing border, has no such strip,
    // and its caption reaches up to the edge.
    if (point.y < m_rcCaption.top + 5 && (dwStyle & WS_THICKFRAME) && !(dwStyle & WS_MAXIMIZE))
        return HTTOP;
    return HTCAPTION;
}

// The point arrives in screen coordinates and goes to DWM unchanged, unlike the client points that
// HitTestCaption takes. HTTRANSPARENT makes Windows go on to the window underneath, which is how
// the frame receives the click on its own buttons. Any other DWM answer is dropped, and the
// command bar decides.
LRESULT CQKVRibbonBar::OnNcHitTest(CPoint point)
{
    if (IsDwmEnabled())
    {
        // The system's own caption buttons lie under the ribbon on glass: let their clicks through.
        LRESULT lResult = 0;
        CWnd* pSite = GetSite();
        if (pSite && pSite->GetSafeHwnd() &&
            CQKVWinDwmWrapper().DefWindowProc(pSite->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y),
                                              &lResult) == S_OK &&
            (lResult == HTMINBUTTON || lResult == HTMAXBUTTON || lResult == HTCLOSE || lResult == HTHELP))
            return HTTRANSPARENT;
    }
    return CQKVMenuBar::OnNcHitTest(point);
}

BOOL CQKVRibbonBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The message carries no position, so the cursor is read afresh and converted to the client
    // coordinates that HitTestCaption expects.
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    int nHit = HitTestCaption(point);
    CWnd* pSite = GetSite();
    // Only sizing codes are passed to the frame, which then sets the sizing cursor. HTTOP (12)
    // lies within HTSIZEFIRST to HTSIZELAST (10 to 17), while HTCAPTION (2) does not and keeps the
    // command bar's cursor.
    if (nHit >= HTSIZEFIRST && nHit <= HTSIZELAST && pSite && pSite->GetSafeHwnd())
        return (BOOL)pSite->SendMessage(WM_SETCURSOR, (WPARAM)pSite->GetSafeHwnd(), MAKELPARAM(nHit, message));
    return CQKVMenuBar::OnSetCursor(pWnd, nHitTest, message);
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

// A click on the ribbon: a context header selects its first tab, the caption moves or sizes the frame
// it draws, a tab is selected (on a minimised ribbon its popup opens), and in customise mode a click on
// a group's empty part starts dragging the group. Everything else goes to the command bar's handling.
void CQKVRibbonBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The selected tab and the tab under the point are both read before anything below closes
    // popups or changes the selection, since the later tests compare the state as it was when the
    // button went down.
    CQKVRibbonTab* pSelected = GetSelectedTab();
    CQKVTabManagerItem* pHitTab = m_bTabsVisible ? m_pControlTab->HitTest(point) : NULL;
    // OnLButtonDblClk reads this flag, because Windows sends an ordinary button down before the
    // double click. A double click on an unselected tab selects it with the first click and leaves
    // the flag FALSE, so the second click does not minimise the ribbon at once.
    m_bMinimizeOnDblClick = pHitTab && pHitTab == pSelected;
    if ((m_bMinimized && !m_pControlTab->IsPopupBarTracking()) || IsCustomizeMode())
        m_bMinimizeOnDblClick = FALSE;
    CQKVCommandBars* pCommandBars = GetCommandBars();

    if (CQKVRibbonTabContextHeader* pHeader = HitTestContextHeader(point))
    {
        // A header without a first tab still swallows the click, so it does not reach the caption
        // or the command bar.
        if (pHeader->m_pFirstTab)
            m_pControlTab->SetSelectedItem(pHeader->m_pFirstTab);
        return;
    }

    int nHit = HitTestCaption(point);
    if (nHit != 0)
    {
        if (pCommandBars)
            pCommandBars->ClosePopups();
        // Pending painting is finished first, because the message sent below can keep the frame in
        // its move or size loop until the button is released.
        UpdateWindow();
        CWnd* pSite = GetSite();
        // A maximised frame gets no message, so a click on its caption only closes the popups.
        // Otherwise the hit code and the screen position go to the frame as if its real caption or
        // border had been pressed.
        if (pSite && pSite->GetSafeHwnd() && !(pSite->GetStyle() & WS_MAXIMIZE))
        {
            ClientToScreen(&point);
            if (nHit == HTCAPTION || (nHit >= HTSIZEFIRST && nHit <= HTSIZELAST))
                pSite->SendMessage(WM_NCLBUTTONDOWN, (WPARAM)nHit, MAKELPARAM(point.x, point.y));
        }
        return;
    }

    // Any click in the tab row closes open popups before the tab reacts, so a popup opened below
    // for a minimised ribbon is not closed again by this call.
    if (m_rcTabControl.PtInRect(point) && pCommandBars)
        pCommandBars->ClosePopups();

    if (pHitTab && pHitTab != pSelected)
    {
        if (m_pControlTab->PerformClick(this, point))
        {
            // The selection is checked again after the click, so the popup opens only if the
            // clicked tab really became the selected one.
            if (m_bMinimized && GetSelectedTab() == pHitTab)
            {
                m_pControlTab->ShowPopupBar(FALSE);
                // Overrides the FALSE that the start of this method stored for a tab that was not
                // yet selected.
                m_bMinimizeOnDblClick = TRUE;
            }
            return;
        }
    }
    else if (pHitTab && m_bMinimized)
    {
        // The tab is already selected, so there is nothing to switch, and the click just opens its
        // popup.
        m_pControlTab->ShowPopupBar(FALSE);
        return;
    }

    // In customise mode a click on a group's empty part picks the group.
    CQKVRibbonGroup* pGroup = IsCustomizeMode() && IsCustomizable() && !m_pControls->HitTest(point) && pCommandBars
                                  ? HitTestGroup(point)
                                  : NULL;
    if (pGroup)
    {
        // The group becomes the drag object and the base handler is skipped, so the same click is
        // not also handled as a click on the bar.
        pCommandBars->ClosePopups();
        pCommandBars->SetDragObject(pGroup);
        return;
    }
    CQKVMenuBar::OnLButtonDown(nFlags, point);
}

void CQKVRibbonBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    int nHit = HitTestCaption(point);
    CWnd* pSite = GetSite();
    // HitTestCaption gives 0 over a context header, so the header is tested separately here. Its
    // double click then acts on the frame as one on the caption does, after the first click has
    // already selected the header's tab.
    if (nHit == HTCAPTION || (nHit == 0 && m_pFrameHook && HitTestContextHeader(point)))
    {
        if (pSite && pSite->GetSafeHwnd())
        {
            CPoint ptScreen = point;
            ClientToScreen(&ptScreen);
            // Sent as a caption double click in screen coordinates, which the default window
            // handling answers by maximising or restoring the frame.
            pSite->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
        }
        return;
    }
    CQKVTabManagerItem* pHitTab = m_bTabsVisible ? m_pControlTab->HitTest(point) : NULL;
    // A minimised ribbon is restored whatever the flag says, while minimising also needs the flag
    // from the preceding button down. The click is consumed here even when neither happens.
    if (pHitTab && pHitTab == GetSelectedTab() && m_bAllowMinimize)
    {
        if (m_bMinimized)
            SetRibbonMinimized(FALSE);
        else if (m_bMinimizeOnDblClick)
            SetRibbonMinimized(TRUE);
        m_bMinimizeOnDblClick = TRUE;
        return;
    }
    CQKVMenuBar::OnLButtonDblClk(nFlags, point);
}

// An inactive frame shows no hot group, as it shows no hot control.
BOOL CQKVRibbonBar::IsFrameActive() const
{
    // GetTopLevelParent needs a real window, so the handle is tested first. GetActiveWindow sees
    // only the calling thread's windows, which makes the answer FALSE while another application is
    // in front.
    CWnd* pFrame = m_hWnd ? GetTopLevelParent() : NULL;
    return pFrame && ::GetActiveWindow() == pFrame->GetSafeHwnd();
}

void CQKVRibbonBar::OnMouseMove(UINT nFlags, CPoint point)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CQKVMouseManager* pMouseManager = pCommandBars ? pCommandBars->GetMouseManager() : NULL;
    CQKVControl* pPopuped = GetControl(m_nPopuped);
    // While something is tracked, the mouse is locked, a popup is open or the frame is inactive,
    // the highlighted group stays as it is: it is neither moved nor cleared on this path.
    BOOL bLocked = (pMouseManager && pMouseManager->GetTrackedCount() > 0) || IsMouseLocked() ||
                   (pPopuped && pPopuped->IsPopupOpen()) || !IsFrameActive();
    CQKVRibbonPaintManager* pRibbon = GetRibbonPaintManager();
    if (!bLocked && pRibbon && pRibbon->m_bHotTrackingGroups)
    {
        CQKVRibbonGroup* pGroup = HitTestGroup(point);
        // Acting only on a change avoids a repaint and a new tracking request for every mouse move
        // inside the same group.
        if (pGroup != m_pHighlightedGroup)
        {
            HighlightGroup(pGroup);
            if (pGroup)
            {
                // Windows sends WM_MOUSELEAVE once per request, so the request is renewed whenever
                // another group becomes hot. Without it the last group could stay highlighted
                // after the mouse has left the ribbon.
                TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
                ::TrackMouseEvent(&tme);
            }
        }
    }
    // Tab tracking runs even when group tracking is locked; bLocked guards the groups alone.
    m_pControlTab->PerformMouseMove(this, point);
    CQKVMenuBar::OnMouseMove(nFlags, point);
}

void CQKVRibbonBar::OnMouseLeave()
{
    // The point (-1, -1) lies outside the client area, so the tab control sees the mouse as being
    // over none of its tabs.
    m_pControlTab->PerformMouseMove(this, CPoint(-1, -1));
    HighlightGroup(NULL);
    CQKVMenuBar::OnMouseLeave();
}

void CQKVRibbonBar::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (IsCustomizeMode())
    {
        CQKVMenuBar::OnRButtonDown(nFlags, point);
        return;
    }
    // The right button ends keyboard mode before anything else, even when the press lands on the
    // caption.
    if (IsTrackingMode())
        SetTrackingMode(FALSE);
    // The caption does nothing on the press; its system menu opens in OnRButtonUp.
    if (HitTestCaption(point) != 0)
        return;
    if (CQKVControl* pControl = m_pControls->HitTest(point))
        pControl->OnRButtonDown(point);
}

// A right click on the ribbon: on the caption it opens the window's system menu (message 0x313, as the
// real caption does); on a control the site may take it (QKVWM_CONTROLRIGHTCLICK), else the control or
// the ribbon's context menu; on a group's caption or the quick access bar, their own menus.
void CQKVRibbonBar::OnRButtonUp(UINT nFlags, CPoint point)
{
    (void)nFlags;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CWnd* pSite = GetSite();
    if (HitTestCaption(point) == HTCAPTION)
    {
        if (pCommandBars)
            pCommandBars->ClosePopups();
        UpdateWindow();
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        if (pSite && pSite->GetSafeHwnd())
            pSite->SendMessage(0x313, 0, MAKELPARAM(ptScreen.x, ptScreen.y));
        return;
    }
    if (IsCustomizeMode())
        return;
    CQKVControl* pControl = m_pControls->HitTest(point);
    if (pControl)
    {
        // The site is asked before the control, and only an answer of exactly 1 stops the handling
        // here.
        if (pSite && pSite->GetSafeHwnd() && pSite->SendMessage(QKVWM_CONTROLRIGHTCLICK, 0, (LPARAM)pControl) == 1)
            return;
        if (pControl->OnRButtonUp(point))
            return;
        ShowContextMenuAt(point, pControl);
        return;
    }
    if (CQKVRibbonGroup* pGroup = HitTestGroup(point))
    {
        if (pGroup->GetCaptionRect().PtInRect(point))
        {
            ShowContextMenuAt(point, pGroup->GetControlGroupPopup());
            return;
        }
    }
    // ShowContextMenu builds no ribbon menu without a control, so the tab control is passed for an
    // empty spot on the quick access bar.
    if (m_rcQuickAccess.PtInRect(point))
        ShowContextMenuAt(point, m_pControlTab);
}

// Right clicks inside popups that belong to the ribbon, such as the groups of a minimised one. The
// point is in the popup's client coordinates. Without the quick access toolbar there is no menu
// here, although a right click on the bar itself then still shows the toolbar list.
void CQKVRibbonBar::OnPopupRButtonUp(CQKVCommandBar* pCommandBar, CPoint point)
{
    if (!m_bShowQuickAccessToolbar || !pCommandBar)
        return;
    // Not in the menus of the quick access toolbar's own buttons, nor in their submenus.
    for (CQKVCommandBar* pBar = pCommandBar; pBar && pBar->IsPopupBar();)
    {
        // Climbs from the popup to the control that opened it, then to that control's bar, until
        // it reaches a bar that is no popup. A submenu two levels below a quick access button is
        // therefore still recognised.
        CQKVControl* pOpener = static_cast<CQKVPopupBar*>(pBar)->GetControlPopup();
        if (!pOpener)
            break;
        if (pOpener == m_pControlQuickAccess || pOpener == m_pControlQuickAccessMore)
            return;
        pBar = pOpener->GetParent();
    }
    pCommandBar->SetPopuped(-1);
    if (CQKVControl* pControl = pCommandBar->GetControls()->HitTest(point))
    {
        ShowContextMenuAt(point, pControl);
        return;
    }
    // Only a scrollable bar can be asked for groups; for another popup the cast gives NULL and no
    // menu opens.
    CQKVRibbonScrollableBar* pGroupsBar = dynamic_cast<CQKVRibbonScrollableBar*>(pCommandBar);
    CQKVRibbonGroup* pGroup = pGroupsBar ? pGroupsBar->HitTestGroup(point) : NULL;
    if (pGroup && pGroup->GetCaptionRect().PtInRect(point))
        ShowContextMenuAt(point, pGroup->GetControlGroupPopup());
}

// ---------------------------------------------------------------------------------------------------------------
// Context menus

// Builds the ribbon's right-click menu for a control: add to or remove from the quick access toolbar,
// customise, show the toolbar above or below, minimise. Items that do not apply are removed or
// greyed, and the site may still change the menu before it shows; without the quick access toolbar
// the plain toolbar list is shown instead.
CQKVPopupBar* CQKVRibbonBar::ShowContextMenu(CQKVControl* pControl)
{
    // The returned popup belongs to the caller, who must release it as ShowContextMenuAt does.
    // NULL means there is no menu to show.
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CWnd* pSite = GetSite();
    if (!m_bShowQuickAccessToolbar)
    {
        CQKVPopupBar* pPopup = pCommandBars ? pCommandBars->CreateToolbarsPopup() : NULL;
        if (pPopup && pSite && pSite->GetSafeHwnd())
            pSite->SendMessage(QKVWM_BARLISTMENU, (WPARAM)this, (LPARAM)pPopup);
        return pPopup;
    }
    if (!pControl)
        return NULL;
    // A gallery shown inside a popup is replaced by the control that opened that popup, so the
    // menu adds or removes the opening button and not the gallery within.
    if (pControl->GetType() == qkvControlTypeGallery && !pControl->GetCommandBar() && pControl->GetParent() &&
        pControl->GetParent()->IsPopupBar())
    {
        CQKVPopupBar* pParentPopup = dynamic_cast<CQKVPopupBar*>(pControl->GetParent());
        if (pParentPopup && pParentPopup->GetControlPopup())
            pControl = pParentPopup->GetControlPopup();
    }

    BOOL bQuickAccessMenu = pControl->GetID() == QKV_ID_RIBBONCONTROLQUICKACCESS;
    CMenu menu;
    if (!QKVGetResourceManager()->LoadMenu(&menu, bQuickAccessMenu ? QKV_ID_RIBBONCONTEXTMENU_QUICKACCESS
                                                                   : QKV_ID_RIBBONCONTEXTMENU))
        return NULL;
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pPopup->SetOwner(this);
    pPopup->LoadMenu(menu.GetSubMenu(0));

    // A control marked NoMovable is locked only if it may not be added either, while a temporary
    // one is locked in any case. Locked controls show neither Add nor Remove. A movable control
    // that may not be added still shows Add, but greyed.
    BOOL bRemove = IsQuickAccessControl(pControl);
    BOOL bAdd = IsAllowQuickAccessControl(pControl);
    BOOL bLocked = ((pControl->GetFlags() & qkvControlFlagNoMovable) && !bAdd) || pControl->IsTemporary();
    CQKVOriginalControls* pOriginal = m_pQuickAccessControls->GetOriginalControls();
    BOOL bCustomizable = m_bAllowQuickAccessCustomization;

    CQKVControls* pItems = pPopup->GetControls();
    // The count is read again on each pass because the COMMANDS case inserts items while the loop
    // runs.
    for (int i = 0; i < pItems->GetCount(); i++)
    {
        CQKVControl* pItem = pItems->GetAt(i);
        int nId = pItem->GetID();
        // The MORE, BELOW and ABOVE ids are variants that the menu resource may use. They are
        // mapped to the common ids so that the switch below and the command handlers need to know
        // just one id per command.
        if (nId == QKV_ID_RIBBONCUSTOMIZE_MORE)
            nId = QKV_ID_RIBBONCUSTOMIZE;
        else if (nId == QKV_ID_RIBBONCUSTOMIZE_BELOW)
            nId = QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW;
        else if (nId == QKV_ID_RIBBONCUSTOMIZE_ABOVE)
            nId = QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE;
        if (nId != pItem->GetID())
        {
            // The caption is read before the id changes and set again afterwards, so the variant
            // keeps its own wording whatever SetID does to it.
            CString strCaption = pItem->GetCaption();
            pItem->SetID(nId);
            pItem->SetCaption(strCaption);
        }
        BOOL bHandled = TRUE;
        switch (nId)
        {
        case QKV_ID_RIBBONCUSTOMIZE_REMOVE:
            pItem->SetVisible(bRemove && !bLocked && bCustomizable);
            // The tag carries the clicked control to OnControlNotify as a plain pointer with no
            // reference held, so the control must outlive the menu.
            pItem->SetTag((DWORD_PTR)pControl);
            break;
        case QKV_ID_RIBBONCUSTOMIZE_ADD:
            pItem->SetVisible(!bRemove && !bLocked && bCustomizable);
            pItem->SetEnabled(bAdd);
            pItem->SetTag((DWORD_PTR)pControl);
            break;
        case QKV_ID_RIBBONCUSTOMIZE:
            if (!bCustomizable)
            {
                // When the toolbar may not be customised, the item stays only if the site offers
                // customisation of its own, and it then takes the general caption. Otherwise it is
                // hidden.
                BOOL bSiteCustomizes = pSite && pSite->GetSafeHwnd() && pCommandBars && pCommandBars->IsCustomizeAvail();
                if (bSiteCustomizes)
                {
                    CString str;
                    if (QKVGetResourceManager()->LoadStringInto(&str, QKV_IDS_RIBBONCUSTOMIZE))
                        pItem->SetCaption(str);
                }
                else
                {
                    pItem->SetVisible(FALSE);
                }
            }
            break;
        case QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW:
            // Exactly one of the two placement items shows, since both test the same flag in
            // opposite ways: with the toolbar above the ribbon, only "below" is offered.
            pItem->SetVisible(m_bShowQuickAccessToolbar && !m_bShowQuickAccessBelow);
            break;
        case QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE:
            pItem->SetVisible(m_bShowQuickAccessToolbar && m_bShowQuickAccessBelow);
            break;
        case QKV_ID_RIBBONCUSTOMIZE_MINIMIZE:
            pItem->SetVisible(m_bAllowMinimize);
            pItem->SetChecked(m_bMinimized);
            // At least one tab is needed, as without tabs a minimised ribbon would leave nothing
            // to open it from.
            pItem->SetEnabled(GetTabCount() > 0);
            break;
        case QKV_ID_RIBBONCUSTOMIZE_COMMANDS:
            pItem->SetVisible(FALSE);
            // One item per default quick access control, before the placeholder, checked while present.
            if (bCustomizable && pOriginal)
            {
                for (int j = 0; j < pOriginal->GetCount(); j++)
                {
                    CQKVControl* pDefault = pOriginal->GetAt(j);
                    CControlQuickAccessCommand* pCommand =
                        new CControlQuickAccessCommand(m_pQuickAccessControls, pDefault);
                    // Inserting at i++ keeps the loop in step. With the placeholder at 5 and three
                    // defaults, the commands go in at 5, 6 and 7, the placeholder moves to 8 and i
                    // ends at 8, so the outer loop goes on with item 9.
                    pItems->AddControl(pCommand, 0, NULL, i++, TRUE);
                    pCommand->SetCaption(pDefault->GetCaption());
                    pCommand->SetQuickAccessControl(m_pQuickAccessControls->FindDuplicate(pDefault));
                    pCommand->SetFlags(pCommand->GetFlags() | qkvControlFlagManualUpdate);
                }
            }
            break;
        case QKV_ID_RIBBONCUSTOMIZE_LABEL:
        {
            // Changing the type returns the control to use from here on, so pItem must take it;
            // the flags set here and after the switch would otherwise go to the old item.
            pItem = pItems->SetControlType(pItem, qkvControlTypeLabel);
            pItem->SetFlags(pItem->GetFlags() | qkvControlFlagSkipFocus);
            pItem->SetDefaultItem(TRUE);
            pItem->SetVisible(bCustomizable && pOriginal != NULL);
            break;
        }
        default:
            bHandled = FALSE;
        }
        // Marks the items whose state was decided here. Items with other ids keep the flags they
        // came with.
        if (bHandled)
            pItem->SetFlags(pItem->GetFlags() | qkvControlFlagManualUpdate);
    }
    // Sent last, so the site sees the finished menu and its changes are not overwritten.
    if (pSite && pSite->GetSafeHwnd())
        pSite->SendMessage(QKVWM_BARLISTMENU, (WPARAM)this, (LPARAM)pPopup);
    return pPopup;
}

void CQKVRibbonBar::ShowContextMenuAt(CPoint point, CQKVControl* pControl)
{
    // The point is in client coordinates of the bar that holds the control, which may be a popup,
    // so that bar does the conversion to the screen. Without a parent the ribbon itself is used.
    CQKVCommandBar* pBar = pControl && pControl->GetParent() ? pControl->GetParent() : this;
    if (pBar->GetSafeHwnd())
        pBar->ClientToScreen(&point);
    CQKVPopupBar* pPopup = ShowContextMenu(pControl);
    if (!pPopup)
        return;
    // A menu whose items were all hidden is not shown, but it still has to be released at the end.
    if (pPopup->GetControls()->GetVisibleCount() > 0)
    {
        UINT nFlags = QKV_TPM_RIGHTBUTTON | (pBar != this ? QKV_TPM_RECURSE : 0);
        // The ribbon owns its own menu, whose commands it handles itself. The plain toolbar list,
        // shown when there is no quick access toolbar, belongs to the owner site.
        CWnd* pOwner = m_bShowQuickAccessToolbar ? (CWnd*)this : GetOwnerSite();
        CQKVCommandBars* pCommandBars = GetCommandBars();
        CQKVMouseManager* pMouseManager = pCommandBars ? pCommandBars->GetMouseManager() : NULL;
        // One lock on mouse moves is lifted while the menu tracks and taken back afterwards, so
        // the lock count ends where it began. The decision is kept in a variable because the count
        // is no longer the same after unlocking.
        BOOL bUnlocked = pMouseManager && pMouseManager->GetLockCount() > 0;
        if (bUnlocked)
            pMouseManager->UnlockMouseMove();
        CQKVCommandBars::TrackPopupBar(pPopup, nFlags, point.x, point.y, pOwner);
        if (bUnlocked)
            pMouseManager->LockMouseMove();
    }
    // Gives up the reference that ShowContextMenu handed over, whether or not the menu was shown.
    pPopup->InternalRelease();
}

// Turns the control event message into a notification call. The result starts at 0, so events that
// OnControlNotify ignores are reported as unhandled.
LRESULT CQKVRibbonBar::OnControlEvent(WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    OnControlNotify((UINT)wParam, (NMHDR*)lParam, &lResult);
    return lResult;
}

// Runs a command picked from the ribbon's own menus (quick access add or remove, placement, minimise,
// customise); any other command closes the popups and goes to the site, first as a control event and
// then, when unhandled, as WM_COMMAND.
void CQKVRibbonBar::OnControlNotify(UINT nId, NMHDR* pNMHDR, LRESULT* pResult)
{
    NMQKVCONTROL* pNM = (NMQKVCONTROL*)pNMHDR;
    if (!pNM || pNM->hdr.code != QKV_CBN_EXECUTE)
        return;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CWnd* pSite = pCommandBars ? pCommandBars->GetSite() : GetSite();
    // The tag is read before ClosePopups can take the menu item away. Only Add and Remove may use
    // it as a control, because ShowContextMenu stored one there; for other commands the tag may
    // hold something else.
    CQKVControl* pTarget = pNM->pControl ? (CQKVControl*)pNM->pControl->GetTag() : NULL;
    *pResult = 1;
    switch (nId)
    {
    case QKV_ID_RIBBONCUSTOMIZE_ADD:
    {
        if (pCommandBars)
            pCommandBars->ClosePopups();
        if (!pTarget)
            return;
        CQKVControl* pCopy = m_pQuickAccessControls->InsertCopy(pTarget, -1, TRUE);
        if (pCopy)
        {
            // The copy is stripped of what it brought from the ribbon: group start, hide flags and
            // the NoMovable mark. With that mark left on, ShowContextMenu could count the copy as
            // locked and hide its Remove item. Galleries and popups shrink to an icon, while other
            // types choose their style automatically.
            pCopy->SetBeginGroup(FALSE);
            pCopy->SetHideFlags(0);
            pCopy->SetFlags(pCopy->GetFlags() & ~qkvControlFlagNoMovable);
            int nType = pCopy->GetType();
            pCopy->SetStyle(nType == qkvControlTypeGallery || nType == qkvControlTypePopup ? qkvStyleIconOnly
                                                                                             : qkvStyleAutomatic);
        }
        OnRecalcLayout();
        return;
    }
    case QKV_ID_RIBBONCUSTOMIZE_REMOVE:
        if (pTarget)
            m_pQuickAccessControls->Remove(pTarget);
        OnRecalcLayout();
        return;
    case QKV_ID_RIBBONCUSTOMIZE:
        if (pCommandBars)
            pCommandBars->ClosePopups();
        if (pSite && pSite->GetSafeHwnd() && pSite->SendMessage(QKVWM_CONTROLEVENT, nId, (LPARAM)pNMHDR) == 0)
            pSite->SendMessage(WM_COMMAND, nId);
        return;
    case QKV_ID_RIBBONCUSTOMIZE_MINIMIZE:
        SetRibbonMinimized(!m_bMinimized);
        return;
    }
    // Ids from 9000 to 10000, both included, go back with result 0, which undoes the 1 set above
    // and tells the caller that the command was not handled. The ribbon's own commands in the
    // switch have already returned by then.
    if (nId >= 9000 && nId <= 10000)
    {
        *pResult = 0;
        return;
    }
    // Tracking is ended from the root parent, so a command picked deep in a submenu closes the
    // whole chain before the site runs it.
    if (CQKVCommandBar* pParent = pNM->pControl ? pNM->pControl->GetParent() : NULL)
        pParent->GetRootParent()->OnTrackLost();
    if (pSite && pSite->GetSafeHwnd() && pSite->SendMessage(QKVWM_CONTROLEVENT, nId, (LPARAM)pNMHDR) == 0)
        pSite->SendMessage(WM_COMMAND, nId);
}

void CQKVRibbonBar::OnQuickAccessCommand(UINT nId)
{
    OnQuickAccessPosition(nId);
}

void CQKVRibbonBar::OnQuickAccessPosition(UINT nId)
{
    // Popups close before the toolbar moves, since moving it lays the ribbon out anew under them.
    if (CQKVCommandBars* pCommandBars = GetCommandBars())
        pCommandBars->ClosePopups();
    if (nId == QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW)
        ShowQuickAccessBelowRibbon(TRUE);
    else if (nId == QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE)
        ShowQuickAccessBelowRibbon(FALSE);
}

// ---------------------------------------------------------------------------------------------------------------
// Customisation drops

CQKVRibbonGroup* CQKVRibbonBar::FindDropGroup(CPoint point) const
{
    // A point over a control gives NULL, so a group is returned only for its empty part.
    if (!IsCustomizable() || m_pControls->HitTest(point))
        return NULL;
    return HitTestGroup(point);
}

// Finds where a control dragged in customise mode would drop: the nearest control in the row under the
// point, never the system button or the quick access toolbar. Returns FALSE when there is no place.
BOOL CQKVRibbonBar::FindDropPosition(CQKVControl* pDataObject, CPoint point, CRect& rcMarker, int& nDropIndex,
                                     BOOL& bDropAfter)
{
    // Each refusal leaves an empty marker and the index -1, so a caller can rely on these as well
    // as on the return value.
    CQKVControl* pOver = m_pControls->HitTest(point);
    if (pOver && (pOver == m_pControlSystemButton || IsQuickAccessControl(pOver)))
    {
        rcMarker.SetRectEmpty();
        nDropIndex = -1;
        return FALSE;
    }
    // Nearest control of the row under the point: the groups stack their controls in rows.
    BOOL bColumnSearch = m_bColumnSearch;
    // The flag steers the base search and is put back right after it, so other searches keep their
    // own setting. The base result is not used: what counts is whether nDropIndex names a control.
    m_bColumnSearch = TRUE;
    CQKVMenuBar::FindDropPosition(pDataObject, point, rcMarker, nDropIndex, bDropAfter);
    m_bColumnSearch = bColumnSearch;
    CQKVControl* pCandidate = GetControl(nDropIndex);
    // The test is repeated for the control found, because the nearest one can be the system button
    // or a quick access control even when the point is over neither.
    if (pCandidate && (pCandidate == m_pControlSystemButton || IsQuickAccessControl(pCandidate)))
    {
        rcMarker.SetRectEmpty();
        nDropIndex = -1;
        return FALSE;
    }
    CQKVRibbonGroup* pGroup = FindDropGroup(point);
    // The nearest control may belong to a neighbouring group or to none. The group actually under
    // the point then takes precedence over it.
    if (pGroup && (!pCandidate || (CQKVRibbonGroup*)pCandidate->GetRibbonGroup() != pGroup))
    {
        // The empty part of a group: its start.
        CRect rcGroup = pGroup->GetRect();
        // The marker is 6 wide and 20 high, set 2 inside the group's corner: a group at left 100,
        // top 50 gets one from 102 to 108 and from 52 to 72.
        rcMarker.SetRect(rcGroup.left + 2, rcGroup.top + 2, rcGroup.left + 8, rcGroup.top + 22);
        m_bVerticalMarker = FALSE;
        // An empty group has no first control, so its option button serves as the anchor.
        // OnCustomizeDrop finds the group again through that button.
        CQKVControl* pFirst = pGroup->GetCount() > 0 ? pGroup->GetAt(0) : pGroup->GetControlGroupOption();
        nDropIndex = pFirst->GetIndex();
        bDropAfter = FALSE;
        return TRUE;
    }
    if (!pCandidate && m_bTabsVisible && m_rcTabControl.PtInRect(point))
    {
        // The free end of the tab row: right after the tab control.
        CRect rcTabs = m_pControlTab->GetRect();
        rcMarker.SetRect(rcTabs.right - 6, rcTabs.top, rcTabs.right, rcTabs.bottom);
        m_bVerticalMarker = FALSE;
        nDropIndex = m_pControlTab->GetIndex();
        bDropAfter = TRUE;
        return TRUE;
    }
    if (!pCandidate)
    {
        rcMarker.SetRectEmpty();
        nDropIndex = -1;
        return FALSE;
    }
    return TRUE;
}

// Drops a dragged control onto the ribbon in customise mode: a copy goes in at the marked place, in the
// candidate's group or on the bar, taking over the start of a group from the control it displaces.
// Dropped a little beside its own place, the control only starts or ends its group.
void CQKVRibbonBar::OnCustomizeDrop(CQKVControl* pDataObject, int& nDropResult, CPoint ptDrop, CPoint ptDrag)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CRect rcMarker;
    int nIndex = -1;
    BOOL bAfter = FALSE;
    if (!pCommandBars || !FindDropPosition(pDataObject, ptDrop, rcMarker, nIndex, bAfter) || nIndex < 0)
    {
        // The marker is cleared and the bar redrawn here too, or the drop mark would stay on
        // screen after a refused drop.
        nDropResult = qkvDragNothing;
        m_rcMarker.SetRectEmpty();
        Redraw();
        return;
    }
    CQKVControl* pCandidate = GetControl(nIndex);
    if (pCandidate == pDataObject)
    {
        // Back on its own place: a drop a little to one side starts or ends its group.
        CQKVRibbonGroup* pOwn = (CQKVRibbonGroup*)pDataObject->GetRibbonGroup();
        // The place counts within the control's group, or on the bar when it has none. The first
        // control can therefore never start a group, as nothing stands before it.
        int nPlace = pOwn ? pOwn->IndexOf(pDataObject) : nIndex;
        // More than 4 pixels in either direction count as a deliberate move. A drop 5 pixels away
        // on the control's far half starts a group there, on the near half it removes the start,
        // and a shift of 4 changes nothing.
        if (abs(ptDrop.x - ptDrag.x) > 4 || abs(ptDrop.y - ptDrag.y) > 4)
            pDataObject->SetBeginGroup(bAfter && nPlace > 0);
        nDropResult = qkvDragNothing;
    }
    else
    {
        // Both are kept as control indexes, which the insertion below would shift to other
        // controls, so they are cleared first.
        SetPopuped(-1);
        SetSelected(-1);
        CQKVRibbonGroup* pGroup = (CQKVRibbonGroup*)pCandidate->GetRibbonGroup();
        if (!pGroup)
        {
            // An option button has no ribbon group of its own to report, so its group is asked for
            // directly.
            CQKVRibbonGroupOption* pOption = dynamic_cast<CQKVRibbonGroupOption*>(pCandidate);
            pGroup = pOption ? pOption->GetGroup() : NULL;
        }
        // The copy goes into the group (before its option button when dropped there) or into the bar.
        int nPlace = pGroup ? pGroup->IndexOf(pCandidate) : nIndex;
        // In a group of three, a drop after the control at place 1 gives place 2. A drop on the
        // option button, which is not in the group's list, gives place 3, the end.
        if (pGroup && nPlace < 0)
            nPlace = pGroup->GetCount();
        else if (bAfter)
            nPlace++;
        CQKVControl* pDisplaced = pGroup ? pGroup->GetAt(nPlace) : GetControl(nPlace);
        // The displaced control gives up its group start and the copy takes it over. If both kept
        // it, the displaced control would be split off into a group of its own.
        BOOL bBeginGroup = pDisplaced && pDisplaced->GetBeginGroup();
        if (bBeginGroup)
            pDisplaced->SetBeginGroup(FALSE);
        CQKVControl* pCopy = pGroup ? pGroup->InsertCopy(pDataObject, nPlace, FALSE)
                                    : m_pControls->InsertCopy(pDataObject, nPlace, FALSE);
        if (pCopy)
        {
            pCopy->SetBeginGroup(bBeginGroup);
            // A copy placed directly after the tab control is aligned to the right, at the free
            // end of the tab row.
            if (!pGroup && GetControl(nPlace - 1) == (CQKVControl*)m_pControlTab)
                pCopy->SetFlags(pCopy->GetFlags() | qkvControlFlagRightAlign);
            // The drag goes on with the copy as its control. nDropResult keeps the caller's value
            // on this path.
            pCommandBars->SetDragControl(pCopy);
        }
    }
    OnRecalcLayout();
    m_rcMarker.SetRectEmpty();
    Redraw();
}

// ---------------------------------------------------------------------------------------------------------------
// Keys

// Handles Alt and Alt+key on the ribbon: Alt alone enters keyboard mode with the top-level key tips;
// Alt+1..9 activates that visible quick access control, and Alt with a tab's mnemonic selects the tab
// and shows its group tips (or opens it when the ribbon is minimised). Ctrl combinations are left alone.
BOOL CQKVRibbonBar::PreviewSysKey(UINT nChar)
{
    // A negative key state means the key is down. AltGr reports as Ctrl plus Alt, so this test
    // also keeps characters typed with AltGr from selecting tabs.
    if (::GetKeyState(VK_CONTROL) < 0)
        return FALSE;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (nChar == VK_MENU)
    {
        // Without tabs Alt is not taken, and the caller may pass it on.
        if (GetTabCount() == 0)
            return FALSE;
        if (pCommandBars)
        {
            // Popups close before tracking starts, so that closing them cannot end the keyboard
            // mode just entered.
            pCommandBars->ClosePopups();
            pCommandBars->ShowKeyboardCues(TRUE);
            pCommandBars->SetKeyboardTipsLevel(1);
        }
        SetTrackingMode(TRUE, m_bMinimized, TRUE);
        SetSelected(m_bTabsVisible ? m_pControlTab->GetIndex() : 0, 2);
        m_pControlTab->SetFocused(TRUE);
        CQKVRibbonKeyboardTips::Show(this, 1);
        return TRUE;
    }
    if (nChar >= '1' && nChar <= '9')
    {
        int nPosition = (int)(nChar - '1');
        // Only visible controls are counted. With the second of three hidden, Alt+2 (position 1)
        // reaches the third.
        for (int i = 0, nVisible = 0; i < m_pQuickAccessControls->GetCount(); i++)
        {
            CQKVControl* pControl = m_pQuickAccessControls->GetAt(i);
            if (!pControl->IsVisible())
                continue;
            if (nVisible++ != nPosition)
                continue;
            // A disabled control ends the search: the key is not passed on to the next control in
            // line.
            if (!pControl->GetEnabled())
                return FALSE;
            if (pCommandBars)
            {
                pCommandBars->ShowKeyboardCues(TRUE);
                pCommandBars->SetKeyboardTipsLevel(2);
            }
            SetTrackingMode(TRUE, FALSE, TRUE);
            SetSelected(pControl->GetIndex(), 2);
            pControl->OnUnderlineActivate();
            return TRUE;
        }
        // Digits never reach the tab mnemonics below, even when no quick access control has that
        // position.
        return FALSE;
    }
    for (int i = 0; i < GetTabCount(); i++)
    {
        CQKVRibbonTab* pTab = GetTab(i);
        if (!pTab->IsVisible() || !pTab->IsEnabled())
            continue;
        CString strCaption = pTab->GetCaption();
        int nMarker = CQKVShortcutManager::FindMnemonicMarker(strCaption);
        // The mnemonic is the character after the marker. In "&Home" the marker is at 0 and the
        // key is H; a marker at the very end has no character after it, so the tab is skipped.
        if (nMarker < 0 || nMarker + 1 >= strCaption.GetLength())
            continue;
        // Tabs are tried in order, so of two with the same mnemonic the first visible and enabled
        // one wins.
        if (!CQKVShortcutManager::CompareAccelKey(strCaption[nMarker + 1], nChar))
            continue;
        if (pCommandBars)
        {
            // In keyboard mode the popups are left alone; only a fresh start from outside it
            // closes them.
            if (!IsTrackingMode())
                pCommandBars->ClosePopups();
            pCommandBars->ShowKeyboardCues(TRUE);
            pCommandBars->SetKeyboardTipsLevel(1);
        }
        SetCurSel(i);
        SetTrackingMode(TRUE, FALSE, TRUE);
        m_bEnteredByTabMnemonic = TRUE;
        SetSelected(m_pControlTab->GetIndex(), 2);
        m_pControlTab->SetFocused(TRUE);
        if (m_bMinimized)
            m_pControlTab->ShowPopupBar(TRUE);
        else
            CQKVRibbonKeyboardTips::Show(this, 2);
        return TRUE;
    }
    return FALSE;
}

BOOL CQKVRibbonBar::ProcessSpecialKey(int key)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    // Escape goes back one level of key tips, from level 2 to level 1, and stays in keyboard mode.
    // On level 1, or when the tips belong to another bar, it is handled further down like any
    // other key.
    if (key == SpecialKeyEscape && pCommandBars && pCommandBars->GetKeyboardTipsBar() == this &&
        pCommandBars->GetKeyboardTipsLevel() > 1)
    {
        CQKVRibbonKeyboardTips::Show(this, pCommandBars->GetKeyboardTipsLevel() - 1);
        return TRUE;
    }
    if (key != SpecialKeyEscape)
        HideKeyboardTips();
    // The ribbon's own navigation comes before the command bar's, so the base sees only the keys
    // that it leaves over.
    if (ProcessNavigationKey(key))
        return TRUE;
    return CQKVMenuBar::ProcessSpecialKey(key);
}

int CQKVRibbonBar::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    // In keyboard mode the key tips get each key first, and a key they use is reported as consumed
    // with 1. In customise mode they are passed over.
    if (IsTrackingMode() && !IsCustomizeMode() && CQKVRibbonKeyboardTips::OnHookKeyDown(this, nChar))
        return 1;
    return CQKVMenuBar::OnHookKeyDown(nChar, lParam);
}

void CQKVRibbonBar::OnTimer(UINT_PTR nIDEvent)
{
    CQKVMenuBar::OnTimer(nIDEvent);
    // Tips come back on the first level when a popup opened from the keyboard has closed.
    CQKVCommandBars* pCommandBars = GetCommandBars();
    // The ribbon must be the topmost tracked bar and must not be showing its tips already, so the
    // tips do not appear over an open popup or start again on every tick.
    if (nIDEvent == QKV_TID_KEYBOARDTIPS && pCommandBars && IsTrackingMode() &&
        pCommandBars->GetMouseManager()->GetTopTracked() == this && pCommandBars->GetKeyboardTipsBar() != this)
        CQKVRibbonKeyboardTips::Show(this, 1);
}

int CQKVRibbonBar::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    if (IsTrackingMode() && hWnd)
    {
        CQKVControl* pPopuped = GetControl(m_nPopuped);
        // The context menu key opens the menu of the selected control at its top left corner, in
        // client coordinates that ShowContextMenuAt converts. The message is consumed even when
        // nothing is selected. With a popup open it goes to the base handling instead.
        if (nMessage == WM_CONTEXTMENU && !(pPopuped && pPopuped->IsPopupOpen()))
        {
            if (CQKVControl* pSelected = GetSelected())
                ShowContextMenuAt(pSelected->GetRect().TopLeft(), pSelected);
            lResult = 0;
            return 1;
        }
        if (nMessage == WM_MOUSEWHEEL)
        {
            CQKVCommandBars* pCommandBars = GetCommandBars();
            CQKVMouseManager* pMouseManager = pCommandBars ? pCommandBars->GetMouseManager() : NULL;
            // The wheel does not change tabs while tracking is locked or key tips are up, since
            // the tips belong to the tab now shown.
            if (!(pMouseManager && pMouseManager->IsTrackedLock()) &&
                !(pCommandBars && pCommandBars->GetKeyboardTipsBar()))
            {
                // A turn away from the user (delta 120) passes FALSE, and one towards the user
                // (delta -120) passes TRUE.
                SelectNextTab(GET_WHEEL_DELTA_WPARAM(wParam) <= 0);
                lResult = 0;
                return 1;
            }
        }
    }
    return CQKVMenuBar::OnHookMessage(hWnd, nMessage, wParam, lParam, lResult);
}

INT_PTR CQKVRibbonBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // Tabs are asked first, and -1 means they have no tip here, so the command bar is tried next.
    // Only its tips are moved below the groups; a tab's tip is returned as it is.
    if (m_bTabsVisible && m_pControlTab->HitTest(point))
    {
        INT_PTR nHit = const_cast<CQKVRibbonControlTab*>(m_pControlTab)
                           ->PerformToolHitTest(const_cast<CQKVRibbonBar*>(this), point, pTI);
        if (nHit != -1)
            return nHit;
    }
    INT_PTR nHit = CQKVMenuBar::OnToolHitTest(point, pTI);
    PlaceTipBelowGroups(point, nHit, pTI);
    return nHit;
}
