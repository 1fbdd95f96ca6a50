/*
 * Runs a menu bar that shows its commands as tabs with groups, next to a system button and a quick
 * access toolbar. The controls of every tab's groups sit in the bar's one control list; the
 * selected tab and the minimised flag decide, through UpdateGroupsVisibility, which of them are
 * hidden. State changes then ask for a new layout, and DrawCommandBar paints from the rectangles
 * that are set by then. Quick access controls live in a second collection of their own. While a
 * frame hook is set, the ribbon also draws the frame's caption and must tell the frame when its
 * size or visibility changes.
 */
#include "ribbon/QKVRibbonBar.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>

#include "common/QKVDCGuards.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonPopups.h"
#include "ribbon/QKVRibbonSystemButton.h"
#include "ribbon/QKVRibbonTab.h"

IMPLEMENT_DYNCREATE(CQKVRibbonBar, CQKVMenuBar)

BEGIN_MESSAGE_MAP(CQKVRibbonBar, CQKVMenuBar)
    ON_WM_CREATE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_MOUSELEAVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_SHOWWINDOW()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_NCHITTEST()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONUP()
    ON_MESSAGE(QKVWM_CONTROLEVENT, OnControlEvent)
    ON_WM_TIMER()
    ON_COMMAND_RANGE(QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW, QKV_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE, OnQuickAccessCommand)
END_MESSAGE_MAP()

CQKVRibbonBar::CQKVRibbonBar()
    : m_pFrameHook(NULL), m_bShowQuickAccessBelow(FALSE), m_bMinimized(FALSE), m_bTabsVisible(TRUE),
      m_bGroupsVisible(TRUE), m_bShowQuickAccessToolbar(TRUE), m_bAllowQuickAccessCustomization(TRUE),
      m_bAllowQuickAccessDuplicates(FALSE), m_bAllowMinimize(TRUE), m_bShowCaptionAlways(TRUE),
      m_nMinVisibleWidth(250), m_nGroupsHeight(0), m_nClientHeight(0), m_nQuickAccessHeight(0),
      m_bRibbonBarVisible(TRUE), m_bMinimizeOnDblClick(FALSE), m_bEnteredByTabMnemonic(FALSE),
      m_bGroupReducedChanged(FALSE), m_bLayoutDirty(FALSE)
{
    m_pControlSystemButton = NULL;
    m_dwFlags = qkvFlagStretched | qkvFlagIgnoreSetMenuMessage;
    m_dwStyle = 0;
    m_bCustomizable = FALSE;

    // The ribbon's own collection must be in place before the built-in controls are added through
    // m_pControls below.
    SetControls(new CQKVRibbonControls());
    // This collection is held by reference apart from m_pControls, so code that walks the bar's
    // controls does not meet its members. The destructor gives the reference back.
    m_pQuickAccessControls = new CQKVRibbonQuickAccessControls();
    m_pQuickAccessControls->SetParent(this);

    InitScrollableBar(this);

    m_pControlQuickAccess = new CQKVRibbonBarControlQuickAccessPopup();
    m_pControls->AddControl(m_pControlQuickAccess, QKV_ID_RIBBONCONTROLQUICKACCESS, NULL, -1, TRUE);
    m_pControlQuickAccessMore = new CControlQuickAccessMorePopup();
    m_pControls->AddControl(m_pControlQuickAccessMore, QKV_ID_RIBBONCONTROLQUICKACCESSMORE, NULL, -1, TRUE);
    m_pControlTab = new CQKVRibbonControlTab();
    m_pControls->AddControl(m_pControlTab, QKV_ID_RIBBONCONTROLTAB, NULL, -1, TRUE);

    EnablePaintCache(TRUE);
    EnableAnimation(TRUE);
    CQKVRibbonPaintManager::Register();
}

CQKVRibbonBar::~CQKVRibbonBar()
{
    RemoveAllTabs();
    m_pQuickAccessControls->RemoveAll();
    // The parent is cleared before the reference is dropped, so a collection that something else
    // still holds does not point to a destroyed bar.
    m_pQuickAccessControls->SetParent(NULL);
    m_pQuickAccessControls->InternalRelease();
    DeleteContextHeaders();
}

void CQKVRibbonBar::RemoveAllTabs()
{
    if (m_pControlTab)
        m_pControlTab->DeleteAllItems();
}

// The array owns its headers. It is emptied after the deletes, so a second call finds nothing to
// delete twice.
void CQKVRibbonBar::DeleteContextHeaders()
{
    for (int i = 0; i < m_arrContextHeaders.GetSize(); i++)
        delete m_arrContextHeaders[i];
    m_arrContextHeaders.RemoveAll();
}

void CQKVRibbonBar::OnRemoved()
{
    // The hook goes first: UpdateFrame, SetVisible and the caption tests all check it, so nothing
    // that runs during the clean-up reaches the frame any more.
    m_pFrameHook = NULL;
    m_pQuickAccessControls->RemoveAll();
    RemoveAllTabs();
    CQKVMenuBar::OnRemoved();
}

// The result can be NULL. The metric methods then fall back to fixed sizes, and DrawCommandBar
// paints nothing.
CQKVRibbonPaintManager* CQKVRibbonBar::GetRibbonPaintManager() const
{
    return CQKVRibbonPaintManager::From(GetPaintManager());
}

// ---------------------------------------------------------------------------------------------------------------
// Tabs

CQKVRibbonTab* CQKVRibbonBar::AddTab(LPCTSTR lpszCaption, int nId)
{
    CQKVRibbonTab* pTab = new CQKVRibbonTab();
    pTab->SetCaption(lpszCaption);
    pTab->SetID(nId);
    return InsertTab(-1, pTab);
}

// The tab learns its bars before it joins the tab control. The first tab added becomes the
// selected one unless the ribbon is minimised, and the visibility update then hides the controls
// of groups on tabs that are not shown.
CQKVRibbonTab* CQKVRibbonBar::InsertTab(int nIndex, CQKVRibbonTab* pTab)
{
    pTab->SetBars(this, this);
    m_pControlTab->AddItem(nIndex, pTab);
    // Naming the base class runs CQKVTabManager's version directly, whatever the tab control
    // overrides. Other places in this class that set the selection as part of a state change do
    // the same.
    if (!GetSelectedTab() && !m_bMinimized)
        m_pControlTab->CQKVTabManager::SetSelectedItem(pTab);
    UpdateGroupsVisibility(GetSelectedTab());
    return pTab;
}

CQKVRibbonTab* CQKVRibbonBar::GetSelectedTab() const
{
    return m_pControlTab ? m_pControlTab->GetSelectedTab() : NULL;
}

int CQKVRibbonBar::GetTabCount() const
{
    return m_pControlTab ? m_pControlTab->GetItemCount() : 0;
}

CQKVRibbonTab* CQKVRibbonBar::GetTab(int nIndex) const
{
    return m_pControlTab ? m_pControlTab->GetTab(nIndex) : NULL;
}

// Searches the tabs in order and returns the first group with the ID, so with duplicate IDs the
// earlier tab wins. Without a tab control the count is 0 and the result NULL.
CQKVRibbonGroup* CQKVRibbonBar::FindGroup(int nId) const
{
    for (int i = 0; i < GetTabCount(); i++)
    {
        if (CQKVRibbonGroup* pGroup = GetTab(i)->FindGroup(nId))
            return pGroup;
    }
    return NULL;
}

void CQKVRibbonBar::SetCurSel(int nIndex)
{
    m_pControlTab->SetCurSel(nIndex);
}

// Reuses the tab control's keyboard handling by passing it an arrow key, so it does nothing until
// the bar has a window.
void CQKVRibbonBar::SelectNextTab(BOOL bForward)
{
    if (m_hWnd)
        m_pControlTab->PerformKeyDown(m_hWnd, bForward ? VK_RIGHT : VK_LEFT);
}

CQKVControl* CQKVRibbonBar::GetControlQuickAccess() const
{
    return m_pControlQuickAccess;
}

CQKVControl* CQKVRibbonBar::GetControlQuickAccessMore() const
{
    return m_pControlQuickAccessMore;
}

// A ribbon has at most one system button: an earlier one is removed first, and the new one is
// inserted at index 0, ahead of the other controls.
CQKVControl* CQKVRibbonBar::AddSystemButton(int nId)
{
    if (m_pControlSystemButton)
        m_pControls->Remove(m_pControlSystemButton);
    CQKVRibbonControlSystemButton* pButton = new CQKVRibbonControlSystemButton();
    m_pControls->AddControl(pButton, nId, NULL, 0);
    m_pControlSystemButton = pButton;
    return pButton;
}

// ---------------------------------------------------------------------------------------------------------------
// State

BOOL CQKVRibbonBar::IsGroupsVisible() const
{
    return m_bGroupsVisible && GetSelectedTab() != NULL && !m_bMinimized;
}

// Restoring needs a tab to show, so when none is selected the search from -1 forwards takes the
// first focusable one. The site is told last and synchronously, when the groups are updated, the
// layout is requested and the popups are closed. An unchanged value returns early and sends
// nothing.
void CQKVRibbonBar::SetRibbonMinimized(BOOL bMinimized)
{
    if (m_bMinimized == bMinimized)
        return;
    m_bMinimized = bMinimized;
    if (!bMinimized && !GetSelectedTab())
        m_pControlTab->CQKVTabManager::SetSelectedItem(m_pControlTab->FindNextFocusable(-1, +1));
    UpdateGroupsVisibility(GetSelectedTab());
    OnRecalcLayout();
    if (CQKVCommandBars* pCommandBars = GetCommandBars())
        pCommandBars->ClosePopups();
    CWnd* pSite = GetSite();
    if (pSite && pSite->GetSafeHwnd())
        pSite->SendMessage(QKVWM_RIBBONMINIMIZED, (WPARAM)this, 0);
}

void CQKVRibbonBar::ShowQuickAccessBelowRibbon(BOOL bBelow)
{
    m_bShowQuickAccessBelow = bBelow;
    OnRecalcLayout();
    UpdateFrame();
}

// Brings the frame's caption up to date. With DWM the bar's pending paint is finished first and
// the frame layout is recalculated later; without it the site window is asked at once to repaint
// its non-client area. Without a hook the caption is not the ribbon's concern.
void CQKVRibbonBar::UpdateFrame()
{
    if (!m_pFrameHook)
        return;
    if (IsDwmEnabled())
    {
        if (m_hWnd)
            UpdateWindow();
        m_pFrameHook->DelayRecalcFrameLayout();
    }
    else if (CWnd* pSite = GetSite())
    {
        if (pSite->GetSafeHwnd())
            pSite->SendMessage(WM_NCPAINT, 0, 0);
    }
}

BOOL CQKVRibbonBar::IsDwmEnabled() const
{
    return m_pFrameHook && m_pFrameHook->IsDwmEnabled();
}

// The ribbon stands in for the frame's caption only while all of these hold; hidden, without a
// window or docked anywhere but the top, it leaves the caption to the frame.
BOOL CQKVRibbonBar::IsFrameCaptionOwner() const
{
    return m_pFrameHook != NULL && m_hWnd && IsVisible() && m_bRibbonBarVisible && m_barPosition == qkvBarTop;
}

void CQKVRibbonBar::OnFrameCaptionChanged()
{
    if (m_hWnd && !m_rcCaption.IsRectEmpty())
        Redraw(&m_rcCaption, FALSE);
}

// ---------------------------------------------------------------------------------------------------------------
// Metrics

int CQKVRibbonBar::GetCaptionTopOffset() const
{
    return m_pFrameHook && m_pFrameHook->IsDwmEnabled() ? m_pFrameHook->GetFrameBorder() : 0;
}

int CQKVRibbonBar::GetCaptionHeight() const
{
    if (!IsCaptionVisible())
        return 0;
    CQKVRibbonPaintManager* pRibbon = GetRibbonPaintManager();
    int nHeight = pRibbon ? pRibbon->m_nCaptionHeight : 20;
    // A quick access toolbar in the caption can make it taller. With the fallback sizes the
    // caption is 20 and the tabs 23; a toolbar height of 26 then gives max(20, max(26, 21)) = 26.
    // Placed below the ribbon, the toolbar has no effect here.
    if (m_bShowQuickAccessToolbar && !m_bShowQuickAccessBelow)
        nHeight = QKVMax(nHeight, QKVMax(m_nQuickAccessHeight, GetTabsHeight() - 2));
    return nHeight;
}

int CQKVRibbonBar::GetQuickAccessHeight() const
{
    // Before the bar has a window, the NULL makes this a device context for the whole screen, so
    // measuring already works. The command bar font is selected because control sizes can depend
    // on their text.
    CClientDC dc(m_hWnd ? const_cast<CQKVRibbonBar*>(this) : NULL);
    CQKVFontDC font(&dc, GetPaintManager()->GetCommandBarFont(const_cast<CQKVRibbonBar*>(this)));
    return GetQuickAccessHeight(&dc);
}

int CQKVRibbonBar::GetQuickAccessHeight(CDC* pDC) const
{
    CDC& dc = *pDC;
    // The button size is the lower limit, so an empty toolbar keeps its height: with the smallest
    // automatic button, 22, the result is 26. Taller controls raise it, each with the same 4
    // pixels added.
    int nHeight = GetButtonSize().cy + 4;
    CQKVRibbonQuickAccessControls* pQuickAccess = m_pQuickAccessControls;
    for (int i = 0; i < pQuickAccess->GetCount(); i++)
    {
        CQKVControl* pControl = pQuickAccess->GetAt(i);
        if (pControl->IsVisible(qkvHideWrap))
            nHeight = QKVMax(nHeight, pControl->GetSize(&dc).cy + 4);
    }
    return nHeight;
}

int CQKVRibbonBar::GetTabsHeight() const
{
    if (!m_bTabsVisible)
        return 2;
    CQKVRibbonPaintManager* pRibbon = GetRibbonPaintManager();
    return pRibbon ? pRibbon->m_nTabHeight : 23;
}

// A height set by the program wins; otherwise there is room for three rows of controls, 66 pixels
// with the fallback height of 22.
int CQKVRibbonBar::GetGroupClientHeight() const
{
    if (m_nClientHeight > 0)
        return m_nClientHeight;
    CQKVRibbonPaintManager* pRibbon = GetRibbonPaintManager();
    return 3 * (pRibbon ? pRibbon->GetControlHeight() : 22);
}

int CQKVRibbonBar::GetGroupsHeight() const
{
    if (m_nGroupsHeight > 0)
        return m_nGroupsHeight;
    CQKVRibbonPaintManager* pRibbon = GetRibbonPaintManager();
    // With the fallback sizes this is 66 + 17 + 10 = 93 pixels.
    return GetGroupClientHeight() + (pRibbon ? pRibbon->m_nGroupCaptionHeight : 17) + 10;
}

int CQKVRibbonBar::GetVisibleGroupsHeight() const
{
    return IsGroupsVisible() ? GetGroupsHeight() : 0;
}

// Setting either dimension is enough for the stored size to be used as it stands, even if the
// other is 0. Otherwise buttons are square and at least 22 pixels high.
CSize CQKVRibbonBar::GetButtonSize() const
{
    if (m_szButtons.cx != 0 || m_szButtons.cy != 0)
        return m_szButtons;
    int nHeight = QKVMax(GetPaintManager()->GetControlHeight(), 22);
    return CSize(nHeight, nHeight);
}

// The first size that is not 0 x 0 wins: the ribbon's own, then the one in the command bars'
// options, then the paint manager's automatic size.
CSize CQKVRibbonBar::GetIconSize() const
{
    if (m_szIcons.cx != 0 || m_szIcons.cy != 0)
        return m_szIcons;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
    {
        CSize sz = pCommandBars->GetCommandBarsOptions()->szIcons;
        if (sz.cx != 0 || sz.cy != 0)
            return sz;
    }
    return GetPaintManager()->GetAutoIconSize(FALSE);
}

BOOL CQKVRibbonBar::IsKeyboardCuesVisible() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return TRUE;
    return pCommandBars->IsKeyboardCuesVisible();
}

// ---------------------------------------------------------------------------------------------------------------
// Quick access

BOOL CQKVRibbonBar::IsQuickAccessControl(CQKVControl* pControl) const
{
    if (!pControl)
        return FALSE;
    // These two popups sit in the bar's main control list, not in the quick access collection, so
    // Contains would not find them.
    if (pControl == m_pControlQuickAccess || pControl == m_pControlQuickAccessMore)
        return TRUE;
    if (pControl->GetRibbonGroup())
        return FALSE;
    return m_pQuickAccessControls->Contains(pControl);
}

// Decides whether a control may be put on the quick access toolbar. Duplicates are refused unless
// the ribbon allows them. Group option buttons and reduced-group buttons are judged by a positive
// ID alone; for other controls the no-movable flag decides.
BOOL CQKVRibbonBar::IsAllowQuickAccessControl(CQKVControl* pControl)
{
    if (!pControl)
        return FALSE;
    if (!m_bAllowQuickAccessDuplicates && m_pQuickAccessControls->FindDuplicate(pControl))
        return FALSE;
    if (dynamic_cast<CQKVRibbonGroupOption*>(pControl) || dynamic_cast<CQKVRibbonGroupControlPopup*>(pControl))
        return pControl->GetID() > 0;
    return (pControl->GetFlags() & qkvControlFlagNoMovable) == 0;
}

// Builds the overflow popup from copies, so the toolbar keeps its own controls. It takes those
// that carry the wrap flag, and ends with a copy of the customise button.
CQKVPopupBar* CQKVRibbonBar::CreateMoreQuickAccessPopup()
{
    CQKVRibbonBarMorePopupToolBar* pPopup = new CQKVRibbonBarMorePopupToolBar(this);
    pPopup->SetCommandBars(GetCommandBars());
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); i++)
    {
        CQKVControl* pControl = m_pQuickAccessControls->GetAt(i);
        if (pControl->GetHideFlags() & qkvHideWrap)
        {
            CQKVControl* pCopy = pPopup->GetControls()->InsertCopy(pControl, -1, FALSE);
            // The wrap flag is what put this control on the popup; left set on the copy, it would
            // keep the copy hidden there too.
            if (pCopy)
                pCopy->SetHideFlag(qkvHideWrap, FALSE);
        }
    }
    CQKVControl* pCustomize = pPopup->GetControls()->InsertCopy(m_pControlQuickAccess, -1, FALSE);
    if (pCustomize)
        pCustomize->SetHideFlag(qkvHideWrap, FALSE);
    pPopup->SetWidth(300);
    return pPopup;
}

// ---------------------------------------------------------------------------------------------------------------
// Tab selection

BOOL CQKVRibbonBar::OnTabChanging(CQKVRibbonTab* pTab)
{
    // The structure lives on the stack and is valid only while the site handles the notification.
    // A nonzero answer is returned as TRUE.
    NMQKVRIBBONTAB nm;
    ZeroMemory(&nm, sizeof(nm));
    nm.pTab = pTab;
    return m_pControlTab->NotifySite(QKV_RN_TABCHANGING, &nm.hdr) != 0;
}

void CQKVRibbonBar::OnTabChanged(CQKVRibbonTab* pTab)
{
    NMQKVRIBBONTAB nm;
    ZeroMemory(&nm, sizeof(nm));
    nm.pTab = pTab;
    m_pControlTab->NotifySite(QKV_RN_TABCHANGED, &nm.hdr);
}

// Shows the controls of one tab's visible groups and hides those of all other groups. Controls
// outside any group always lose the ribbon hide flag. When minimised, the shown tab counts as
// NULL, so every group control is hidden whatever tab is passed. The groups' scroll position
// starts again at 0.
void CQKVRibbonBar::UpdateGroupsVisibility(CQKVRibbonTab* pTab)
{
    m_nGroupsScrollPos = 0;
    CQKVRibbonTab* pShown = m_bMinimized ? NULL : pTab;
    for (int i = m_pControls->GetCount() - 1; i >= 0; i--)
    {
        CQKVControl* pControl = m_pControls->GetAt(i);
        CQKVRibbonGroup* pGroup = (CQKVRibbonGroup*)pControl->GetRibbonGroup();
        BOOL bShown = !pGroup || (pShown && pGroup->GetParentTab() == pShown && pGroup->GetVisible());
        pControl->SetHideFlag(qkvHideRibbon, !bShown);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Groups scrolling

void CQKVRibbonBar::OnGroupsScroll(BOOL bScrollLeft)
{
    CQKVRibbonTab* pTab = GetSelectedTab();
    if (!pTab)
        return;
    if (CQKVCommandBars* pCommandBars = GetCommandBars())
    {
        // Popups and key tips are closed before the layout moves the controls they belong to.
        pCommandBars->ClosePopups();
        pCommandBars->HideKeyboardTips();
    }
    // The step starts from the position the groups really have, not from the last one requested.
    // Scrolling left stops at 0, and if the result equals the stored request no new layout is
    // made.
    int nPos = pTab->GetGroups()->GetScrollPos();
    nPos = bScrollLeft ? QKVMax(0, nPos - QKV_RIBBON_SCROLL_STEP) : nPos + QKV_RIBBON_SCROLL_STEP;
    if (nPos == m_nGroupsScrollPos)
        return;
    m_nGroupsScrollPos = nPos;
    OnRecalcLayout();
}

CQKVRibbonGroup* CQKVRibbonBar::HitTestGroup(CPoint point) const
{
    CQKVRibbonTab* pTab = GetSelectedTab();
    if (!pTab || !IsGroupsVisible() || !m_rcGroups.PtInRect(point))
        return NULL;
    // The scroll buttons lie over the groups area, so a point on a visible one must not count as a
    // hit on the group beneath it. The two rounds check the left and the right button.
    for (int i = 0; i < 2; i++)
    {
        CControlGroupsScroll* pButton = GetScrollButton(i == 0);
        if (pButton && pButton->IsVisible() && pButton->GetRect().PtInRect(point))
            return NULL;
    }
    return pTab->GetGroups()->HitTest(point);
}

// Brings a group's control into view: first its tab is selected if another one is, then the groups
// are scrolled. Controls outside a group, and NULL, change nothing.
void CQKVRibbonBar::EnsureVisible(CQKVControl* pControl)
{
    CQKVRibbonGroup* pGroup = pControl ? (CQKVRibbonGroup*)pControl->GetRibbonGroup() : NULL;
    if (pGroup && pGroup->GetParentTab() && pGroup->GetParentTab() != GetSelectedTab())
        m_pControlTab->SetSelectedItem(pGroup->GetParentTab());
    // The selection is read again because the call above may have changed it.
    if (!GetSelectedTab() || !pGroup)
        return;
    // A visible scroll button is the sign that the groups do not all fit; without one there is
    // nothing to scroll.
    if ((m_pControlScrollGroupsLeft && m_pControlScrollGroupsLeft->IsVisible()) ||
        (m_pControlScrollGroupsRight && m_pControlScrollGroupsRight->IsVisible()))
        CQKVRibbonScrollableBar::EnsureVisible(pGroup->GetGroups(), pControl->GetRect().left, pControl->GetRect().right);
}

// ---------------------------------------------------------------------------------------------------------------
// Visibility and frame

void CQKVRibbonBar::SetVisible(BOOL bVisible)
{
    // Visibility is compared before and after the base call instead of trusting the argument, so
    // the frame is laid out again only when the bar's state really changed.
    BOOL bOld = IsVisible();
    CQKVMenuBar::SetVisible(bVisible);
    if (m_pFrameHook && bOld != IsVisible())
        m_pFrameHook->DelayRecalcFrameLayout();
}

void CQKVRibbonBar::UpdateMDIButtons()
{
    CQKVMenuBar::UpdateMDIButtons();
    if (!m_pFrameHook)
        return;
    CWnd* pSite = GetSite();
    CString strTitle;
    if (pSite && pSite->GetSafeHwnd())
        pSite->GetWindowText(strTitle);
    // The ribbon draws the frame's title itself, so a title that differs from the stored caption
    // text needs a new layout. Without a site window the title counts as empty.
    if (strTitle != m_strCaptionText)
        DelayLayout();
}

BOOL CQKVRibbonBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    BOOL bWasTracking = IsTrackingMode();
    // A point outside the bar makes the tab control drop any tab that is highlighted under the
    // mouse.
    if (m_hWnd && m_pControlTab)
        m_pControlTab->PerformMouseMove(this, CPoint(-1, -1));
    // This holds whenever tracking is on before or after the call; only a call that leaves it off
    // keeps the highlighted group. The old mode must therefore be read before the base class
    // changes it.
    if ((bMode && !bWasTracking) || bWasTracking)
        HighlightGroup(NULL);
    if (!bMode)
        m_bEnteredByTabMnemonic = FALSE;
    return CQKVMenuBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard);
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

// Paints the parts of the ribbon that meet the clip box: its background, the caption (the frame's own
// when the ribbon draws it), the tabs, the selected tab's groups and the bar's controls with their
// separators; in customise mode the picked control, tab or group is framed, and a drop marker shows
// where a dragged control would land.
void CQKVRibbonBar::DrawCommandBar(CDC* pDC, CRect rcClipBox)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CQKVRibbonPaintManager* pRibbon = GetRibbonPaintManager();
    if (!pDC || !pRibbon)
        return;
    pDC->SetBkMode(TRANSPARENT);
    CQKVFontDC font(pDC, pPaintManager->GetCommandBarFont(this));

    // The background comes first because everything after it is painted on top, the drop marker
    // last of all.
    pRibbon->FillRibbonBar(pDC, this);
    CRect rc;
    if (rc.IntersectRect(rcClipBox, m_rcCaption))
    {
        if (m_pFrameHook)
            pRibbon->DrawFrameCaption(pDC, this, m_pFrameHook->IsActive());
        else if (m_bShowCaptionAlways)
            pRibbon->DrawCaptionBar(pDC, this);
    }
    CQKVRibbonTab* pSelected = GetSelectedTab();
    if (IsGroupsVisible())
        pRibbon->FillGroupsArea(pDC, pSelected, m_rcGroups);

    CQKVTabPaintManager* pTabPaintManager = pRibbon->GetTabPaintManager();
    // Set on every paint, because the tab paint manager belongs to the paint manager and not to
    // this bar, while the cue state comes from the bar's command bars.
    pTabPaintManager->m_bHideKeyboardCues = !IsKeyboardCuesVisible();
    if (m_pControlTab && m_bTabsVisible && rc.IntersectRect(rcClipBox, m_rcTabControl))
    {
        pDC->SetBkMode(TRANSPARENT);
        pTabPaintManager->DrawTabControl(m_pControlTab, pDC, m_rcTabControl);
    }

    if (pSelected && IsGroupsVisible())
    {
        CQKVRibbonGroups* pGroups = pSelected->GetGroups();
        for (int i = 0; i < pGroups->GetCount(); i++)
        {
            CQKVRibbonGroup* pGroup = pGroups->GetAt(i);
            if (pGroup->IsVisible() && rc.IntersectRect(rcClipBox, pGroup->GetRect()))
                pGroup->Draw(pDC, rcClipBox);
        }
    }

    BOOL bFirst = TRUE;
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        // Controls in groups were painted by their groups and the tab control was painted above,
        // so both are left out here.
        if (pControl->GetRibbonGroup() || !pControl->IsVisible() || pControl == (CQKVControl*)m_pControlTab)
            continue;
        if (pControl->GetBeginGroup() && !bFirst)
            pPaintManager->DrawCommandBarSeparator(pDC, this, pControl, TRUE);
        // This is cleared before the clip test, so a partial repaint puts separators in the same
        // places as a full one: before a visible control that begins a group, but never before the
        // first.
        bFirst = FALSE;
        if (rc.IntersectRect(rcClipBox, pControl->GetRect()))
        {
            if (pControl == m_pControlSystemButton)
                pRibbon->DrawSystemButton(pDC, pControl, pControl->GetRect());
            else
                pControl->Draw(pDC);
        }
    }

    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (IsCustomizeMode() && pCommandBars)
    {
        // The customise pick: a control, a tab or a group of this bar.
        CCmdTarget* pDrag = pCommandBars->GetDragObject();
        CQKVControl* pControl = dynamic_cast<CQKVControl*>(pDrag);
        CQKVRibbonTab* pTab = dynamic_cast<CQKVRibbonTab*>(pDrag);
        CQKVRibbonGroup* pGroup = dynamic_cast<CQKVRibbonGroup*>(pDrag);
        CRect rcPick(0, 0, 0, 0);
        if (pControl && pControl->GetParent() == this && pControl->IsVisible())
            rcPick = pControl->GetRect();
        else if (pTab && pTab->GetRibbonBar() == this && pTab->IsVisible() && m_bTabsVisible)
            rcPick = pTab->GetRect();
        else if (pGroup && pGroup->GetHostBar() == this && pGroup->IsVisible() && IsGroupsVisible())
            rcPick = pGroup->GetRect();
        // The command bars' pick frame: black, two pixels thick.
        if (!rcPick.IsRectEmpty())
        {
            pDC->Draw3dRect(rcPick, RGB(0, 0, 0), RGB(0, 0, 0));
            rcPick.DeflateRect(1, 1);
            pDC->Draw3dRect(rcPick, RGB(0, 0, 0), RGB(0, 0, 0));
        }
    }
    if (!m_rcMarker.IsRectEmpty())
        DrawDropMarker(pDC);
}

// ---------------------------------------------------------------------------------------------------------------
// Copying and saving

void CQKVRibbonBar::Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive)
{
    // Copying from itself is refused, since the quick access list would be emptied before it was
    // read. Another kind of bar is ignored as well.
    CQKVRibbonBar* pOther = dynamic_cast<CQKVRibbonBar*>(pCommandBar);
    if (!pOther || pOther == this)
        return;
    m_bShowQuickAccessBelow = pOther->m_bShowQuickAccessBelow;
    m_bMinimized = pOther->m_bMinimized;
    // Tabs, menu bar state and the system button are taken over only from a customisable ribbon.
    // From any other, just the two placement flags and the quick access controls are copied.
    if (pOther->IsCustomizable())
    {
        CQKVMenuBar::Copy(pOther, FALSE);
        m_pControlTab->Copy(pOther->m_pControlTab, FALSE);
        if (m_pControlSystemButton)
            m_pControls->Remove(m_pControlSystemButton);
        if (pOther->m_pControlSystemButton)
            m_pControlSystemButton = m_pControls->InsertCopy(pOther->m_pControlSystemButton, 0, bRecursive);
    }
    // A minimised ribbon has no selected tab, so one brought along by the copy is dropped before
    // the groups' visibility is worked out.
    if (m_bMinimized)
        m_pControlTab->CQKVTabManager::SetSelectedItem(NULL);
    UpdateGroupsVisibility(GetSelectedTab());
    m_pQuickAccessControls->RemoveAll();
    for (int i = 0; i < pOther->m_pQuickAccessControls->GetCount(); i++)
        m_pQuickAccessControls->InsertCopy(pOther->m_pQuickAccessControls->GetAt(i), -1, bRecursive);
}

void CQKVRibbonBar::RestoreFromLoaded(CQKVToolBar* pLoaded, BOOL bSilent)
{
    (void)bSilent;
    Copy(pLoaded, FALSE);
}

void CQKVRibbonBar::GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList)
{
    if (IsCustomizable())
    {
        CQKVMenuBar::GenerateCommandBarList(nID, pCommandBarList);
        return;
    }
    // A bar already in the list is not added again, which also ends the walk if bars refer to each
    // other in a circle.
    if (pCommandBarList->Contains(this))
        return;
    // The list gets a reference of its own to the bar. An ID is handed out only if the bar has
    // none, and the counter is shared with the caller, so later bars go on from there.
    InternalAddRef();
    pCommandBarList->Add(this);
    if (m_nBarID == 0)
        m_nBarID = nID++;
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); i++)
    {
        CQKVControl* pControl = m_pQuickAccessControls->GetAt(i);
        if (!pControl->IsTemporary())
            pControl->GenerateCommandBarList(nID, pCommandBarList, NULL);
    }
}

void CQKVRibbonBar::RestoreCommandBarList(CQKVCommandBarList* pCommandBarList)
{
    if (IsCustomizable())
    {
        CQKVMenuBar::RestoreCommandBarList(pCommandBarList);
        return;
    }
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); i++)
        m_pQuickAccessControls->GetAt(i)->RestoreCommandBarList(pCommandBarList);
}

CQKVCommandBar* CQKVRibbonBar::Clone(BOOL bRecursive)
{
    // Creating the object through the runtime class makes a derived ribbon clone as its own class.
    // The command bars are set before Copy so that the copied controls can reach them.
    CQKVRibbonBar* pClone = dynamic_cast<CQKVRibbonBar*>(GetRuntimeClass()->CreateObject());
    if (!pClone)
        return NULL;
    pClone->m_pCommandBars = m_pCommandBars;
    pClone->Copy(this, bRecursive);
    return pClone;
}

// Stores or loads the ribbon's state: placement of the quick access toolbar, minimised and customisable
// flags (by schema), the customised tabs and groups when customisable, and the quick access controls.
// A load lays the ribbon out again.
void CQKVRibbonBar::DoPropExchange(CQKVPropExchange* pPX)
{
    const QKVBarStateParams* pParams = (const QKVBarStateParams*)pPX->GetContextData();
    if (pPX->IsLoading() && pParams && pParams->pCommandBars)
        m_pCommandBars = pParams->pCommandBars;
    QKVExchangeBool(pPX, _T("ShowQuickAccessBelow"), m_bShowQuickAccessBelow, FALSE);
    // Older states lack these keys and leave the members as they are. A state of schema 20, for
    // example, carries the minimised flag but not the customisable one.
    if (pPX->GetSchema() > 18)
        QKVExchangeBool(pPX, _T("Minimized"), m_bMinimized, FALSE);
    if (pPX->GetSchema() > 23)
        QKVExchangeBool(pPX, _T("Customizable"), m_bCustomizable, FALSE);

    // On loading, this tests the flag just read, so the stored state itself decides whether tabs
    // and a system button follow.
    if (m_bCustomizable)
    {
        // The keys of a menu bar, but not its controls: those of the ribbon come with its tabs, the
        // system button and the quick access below, and a menu bar's load would remove them. The
        // customisable flag was exchanged above.
        ExchangeMenuBarKeys(pPX, FALSE);
        {
            CQKVPropExchangeSection sec(pPX->GetSection(_T("SystemButton")));
            BOOL bSystemButton = m_pControlSystemButton != NULL;
            QKVExchangeBool(sec, _T("SystemButton"), bSystemButton, TRUE);
            if (bSystemButton && pPX->IsStoring())
            {
                CObject* pObject = m_pControlSystemButton;
                if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVControl)))
                    AfxThrowArchiveException(CArchiveException::badClass);
                m_pControlSystemButton->DoPropExchange(sec);
            }
            else if (bSystemButton)
            {
                // A class this program does not know leaves the ribbon without a system button; a known class
                // that is no control is damaged state. Archives resolve (and refuse) the class themselves.
                BOOL bArchive = dynamic_cast<CQKVPropExchangeArchive*>(sec.GetExchange()) != NULL;
                CRuntimeClass* pClass = NULL;
                if (!bArchive && sec->ExchangeRuntimeClass(_T("Class"), pClass, NULL) && pClass &&
                    !pClass->IsDerivedFrom(RUNTIME_CLASS(CQKVControl)))
                    AfxThrowArchiveException(CArchiveException::badClass);
                // Stays NULL when the class is unknown; the old button is then removed below and
                // the ribbon ends up with none.
                CQKVControl* pButton = NULL;
                if (bArchive || pClass)
                {
                    CObject* pObject = NULL;
                    if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVControl)) || !pObject)
                        AfxThrowArchiveException(CArchiveException::badClass);
                    // Loaded beside the old button, which goes only once the new one is whole: a failed
                    // load keeps the button the ribbon had.
                    pButton = m_pControls->InsertControlAt(static_cast<CQKVControl*>(pObject), 0);
                    try
                    {
                        pButton->DoPropExchange(sec);
                    }
                    catch (...)
                    {
                        // The half-loaded button is taken out again before the error goes on to
                        // the caller.
                        m_pControls->Remove(pButton);
                        throw;
                    }
                }
                // Removing the old button clears the pointer to it.
                m_pControls->Remove(m_pControlSystemButton);
                m_pControlSystemButton = pButton;
            }
        }
        CQKVPropExchangeSection secTabs(pPX->GetSection(_T("Tabs")));
        m_pControlTab->DoPropExchange(secTabs);
        if (pPX->IsLoading())
        {
            // Loaded tabs may come with a selection that does not fit the loaded flag: a minimised
            // ribbon must have none, and an open one takes the first focusable tab if none is
            // selected. The visibility update needs the final choice, so it comes last.
            if (m_bMinimized)
                m_pControlTab->CQKVTabManager::SetSelectedItem(NULL);
            else if (!GetSelectedTab())
                m_pControlTab->CQKVTabManager::SetSelectedItem(m_pControlTab->FindNextFocusable(-1, +1));
            UpdateGroupsVisibility(GetSelectedTab());
        }
    }
    // The quick access controls are exchanged whether or not the ribbon is customisable.
    CQKVPropExchangeSection secQuickAccess(pPX->GetSection(_T("QuickAccessControls")));
    m_pQuickAccessControls->DoPropExchange(secQuickAccess);
    if (pPX->IsLoading())
        OnRecalcLayout();
}

// ---------------------------------------------------------------------------------------------------------------
// Window

int CQKVRibbonBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // This calls CQKVCommandBar directly and passes over CQKVMenuBar, the immediate base class.
    // Returning -1 makes the window's creation fail, and the hook is then not set up.
    if (CQKVCommandBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetupHook();
    // Ribbons drive their bars with key tips.
    if (CQKVCommandBars* pCommandBars = GetCommandBars())
        pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    return 0;
}

void CQKVRibbonBar::OnSysColorChange()
{
    CQKVMenuBar::OnSysColorChange();
    // The metrics are refreshed before the tabs are placed again, because the tab height comes
    // from them.
    if (CQKVRibbonPaintManager* pRibbon = GetRibbonPaintManager())
        pRibbon->RefreshMetrics();
    m_pControlTab->Reposition();
}

void CQKVRibbonBar::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CQKVMenuBar::OnShowWindow(bShow, nStatus);
    // Tracks the window's real visibility, which IsFrameCaptionOwner reads. The frame is laid out
    // again only on a change, since it must take its caption back when the ribbon disappears.
    if (m_pFrameHook && bShow != m_bRibbonBarVisible)
    {
        m_bRibbonBarVisible = bShow;
        m_pFrameHook->DelayRecalcFrameLayout();
    }
}
