/*
 * Sizes, places, paints and routes input for two popups that show ribbon groups away from the
 * ribbon's row. Each constructor makes a private tab or group of the source's runtime class, ties
 * it to the ribbon and the popup, and then copies the content in. CalcDynamicLayout has to run
 * before painting or hit testing, since it sets the rectangles both rely on. Icon size, button
 * size and keyboard cues come from the ribbon when there is one. Hooked keys are offered to the
 * keyboard tips, and special keys to the scrollable bar's positional navigation, before the popup
 * base class gets them.
 */
#include "ribbon/QKVRibbonPopups.h"

#include "common/QKVDCGuards.h"
#include "common/QKVMonitorHelper.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonKeyboardTips.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonTab.h"

namespace
{
// Looked up at each use instead of being stored, so it follows the paint manager the bar has at
// that moment. Callers test the result for null.
CQKVRibbonPaintManager* RibbonPaintManagerOf(CQKVCommandBar* pBar)
{
    return CQKVRibbonPaintManager::From(pBar->GetPaintManager());
}

// Hot tracking of groups follows the mouse in the ribbon's active frame, unless a popup or the mouse manager
// holds it elsewhere.
BOOL IsGroupTrackingAllowed(CQKVCommandBar* pBar, CQKVRibbonBar* pRibbonBar)
{
    // A null control passes this part of the test. A null ribbon fails the whole test, so a group
    // popup created without a group gets no highlight from mouse moves.
    CQKVControl* pPopuped = pBar->GetControl(pBar->GetPopupedIndex());
    return !(pPopuped && pPopuped->IsPopupOpen()) && !pBar->IsMouseLocked() &&
           !QKVGetThreadMouseManager()->IsTrackedLock(pBar) && pRibbonBar && pRibbonBar->IsFrameActive();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The groups of a tab of a minimised ribbon

BEGIN_MESSAGE_MAP(CQKVRibbonTabPopupToolBar, CQKVPopupToolBar)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CQKVRibbonTabPopupToolBar::CQKVRibbonTabPopupToolBar(CQKVRibbonTab* pTab)
    : m_pRibbonBar(pTab->GetRibbonBar()), m_pRibbonTab(NULL)
{
    m_dwFlags |= QKV_FLAG_RIBBON_POPUP;
    // Adds the two scroll buttons, hidden at first, and makes this popup the parent that
    // highlighting and navigation work on.
    InitScrollableBar(this);
    if (m_pRibbonBar && !m_pRibbonBar->IsAnimationEnabled())
        EnableAnimation(FALSE);
    // Creating through the runtime class keeps a derived tab's overrides in the copy. A null
    // result falls back to a plain tab.
    m_pRibbonTab = dynamic_cast<CQKVRibbonTab*>(pTab->GetRuntimeClass()->CreateObject());
    if (!m_pRibbonTab)
        m_pRibbonTab = new CQKVRibbonTab();
    // The bars are set before Copy, so the content arrives in a tab that already knows its ribbon
    // and this popup.
    m_pRibbonTab->SetBars(m_pRibbonBar, this);
    m_pRibbonTab->Copy(pTab);
    // Kept in ribbon client coordinates; CalcDynamicLayout turns it into screen coordinates to
    // anchor the popup. It is taken once, so a later move of the source tab is not followed.
    m_pRibbonTab->SetRect(pTab->GetRect());
}

CQKVRibbonTabPopupToolBar::~CQKVRibbonTabPopupToolBar()
{
    // The groups are emptied here, while the popup's base classes are still whole; the reference
    // held since construction is dropped after that.
    m_pRibbonTab->GetGroups()->RemoveAll();
    m_pRibbonTab->InternalRelease();
}

CSize CQKVRibbonTabPopupToolBar::GetIconSize() const
{
    return m_pRibbonBar ? m_pRibbonBar->GetIconSize() : CQKVPopupToolBar::GetIconSize();
}

CSize CQKVRibbonTabPopupToolBar::GetButtonSize() const
{
    return m_pRibbonBar ? m_pRibbonBar->GetButtonSize() : CQKVPopupToolBar::GetButtonSize();
}

BOOL CQKVRibbonTabPopupToolBar::IsKeyboardCuesVisible() const
{
    return m_pRibbonBar ? m_pRibbonBar->IsKeyboardCuesVisible() : CQKVPopupToolBar::IsKeyboardCuesVisible();
}

CSize CQKVRibbonTabPopupToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    (void)nLength;
    (void)dwMode;
    // Without a ribbon window there is nothing to anchor to. The size is zero and both stored
    // rectangles keep their former values.
    if (!m_pRibbonBar || !m_pRibbonBar->GetSafeHwnd())
        return CSize(0, 0);
    CClientDC dc(m_hWnd ? this : NULL);
    CQKVFontDC font(&dc, GetPaintManager()->GetCommandBarFont(this));
    UpdateShortcuts();

    CRect rcRibbon, rcTab = m_pRibbonTab->GetRect();
    m_pRibbonBar->GetWindowRect(&rcRibbon);
    m_pRibbonBar->ClientToScreen(&rcTab);
    // The work area is chosen by the tab, not by the whole ribbon, so a ribbon that spans two
    // monitors opens the popup on the tab's one.
    CRect rcWork = QKVGetMonitorHelper()->GetWorkAreaFromRect(rcTab);
    // A ribbon from -8 to 1928 on a work area from 0 to 1920 gives a left edge of 0 and a right
    // edge of 1936, which is past 1920 and becomes 1916.
    int nLeft = QKVMax(rcRibbon.left, rcWork.left);
    int nRight = nLeft + rcRibbon.Width();
    if (nRight > rcWork.right)
        nRight = rcWork.right - 4;
    int nHeight = m_pRibbonBar->GetGroupsHeight();
    // The popup hangs below the tab, or sits above it when it would cross the bottom. With a tab
    // from 1000 to 1023, a height of 93 and a work area ending at 1080, 1116 is too low, so the
    // top becomes 907.
    int nTop = rcTab.bottom;
    if (nTop + nHeight > rcWork.bottom)
        nTop = rcTab.top - nHeight;
    // m_rcPopup is in screen coordinates, while m_rcGroups starts at the popup's own origin.
    m_rcPopup.SetRect(nLeft, nTop, nRight, nTop + nHeight);
    m_rcGroups.SetRect(0, 0, m_rcPopup.Width(), nHeight);
    // The groups are fitted to the clipped popup width, not the ribbon's, so none is laid out for
    // space the popup lacks.
    m_pRibbonTab->GetGroups()->CalcLayout(&dc, m_rcPopup.Width(), QKV_LM_COMMIT, CRect(4, 3, 6, 3));
    return m_rcPopup.Size();
}

// The suggested position is ignored in favour of the rectangle from CalcDynamicLayout, which
// therefore has to run first.
void CQKVRibbonTabPopupToolBar::CalcPopupPosition(LPRECT lpRect, int x, int y, int nWidth, int nHeight)
{
    (void)x;
    (void)y;
    (void)nWidth;
    (void)nHeight;
    *lpRect = m_rcPopup;
}

void CQKVRibbonTabPopupToolBar::DrawCommandBar(CDC* pDC, CRect rcClipBox)
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(this);
    if (!pRibbon)
        return;
    pRibbon->FillTabPopupToolBar(pDC, this);
    pRibbon->FillGroupsArea(pDC, m_pRibbonTab, m_rcGroups);
    pDC->SetBkMode(TRANSPARENT);
    CQKVRibbonGroups* pGroups = m_pRibbonTab->GetGroups();
    for (int i = 0; i < pGroups->GetCount(); i++)
    {
        CQKVRibbonGroup* pGroup = pGroups->GetAt(i);
        CRect rc;
        if (pGroup->IsVisible() && rc.IntersectRect(rcClipBox, pGroup->GetRect()))
            pGroup->Draw(pDC, rcClipBox);
    }
    // Drawn last, left button and then right, because the buttons lie over the ends of the groups
    // area.
    for (int i = 0; i < 2; i++)
    {
        CControlGroupsScroll* pButton = GetScrollButton(i == 0);
        if (pButton && pButton->IsVisible())
            pButton->Draw(pDC);
    }
}

BOOL CQKVRibbonTabPopupToolBar::ProcessSpecialKey(int key)
{
    // Escape leaves the tips up for the handlers further down; other keys take them down before
    // they act.
    if (key != SpecialKeyEscape)
        HideKeyboardTips();
    if (ProcessNavigationKey(key))
        return TRUE;
    // Opened by the mouse or by keys that only moved to the tab, Escape leaves it all; opened by the tab's
    // letter, it goes back to the tabs.
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (key == SpecialKeyEscape && pCommandBars && !(m_pRibbonBar && m_pRibbonBar->IsEnteredByTabMnemonic()))
    {
        pCommandBars->ClosePopups();
        return TRUE;
    }
    return CQKVPopupToolBar::ProcessSpecialKey(key);
}

int CQKVRibbonTabPopupToolBar::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    if (CQKVRibbonKeyboardTips::OnHookKeyDown(this, nChar))
        return 1;
    return CQKVPopupToolBar::OnHookKeyDown(nChar, lParam);
}

INT_PTR CQKVRibbonTabPopupToolBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // The base call comes first because its hit code decides whether the tip's placement is
    // adjusted.
    INT_PTR nHit = CQKVPopupToolBar::OnToolHitTest(point, pTI);
    PlaceTipBelowGroups(point, nHit, pTI);
    return nHit;
}

void CQKVRibbonTabPopupToolBar::EnsureVisible(CQKVControl* pControl)
{
    if (!pControl || !pControl->GetRibbonGroup())
        return;
    // With neither scroll button visible there is nowhere to scroll, so the request is dropped.
    if ((m_pControlScrollGroupsLeft && m_pControlScrollGroupsLeft->IsVisible()) ||
        (m_pControlScrollGroupsRight && m_pControlScrollGroupsRight->IsVisible()))
        CQKVRibbonScrollableBar::EnsureVisible(m_pRibbonTab->GetGroups(), pControl->GetRect().left,
                                               pControl->GetRect().right);
}

void CQKVRibbonTabPopupToolBar::OnGroupsScroll(BOOL bScrollLeft)
{
    // The selection is cleared before the controls move under it.
    SetSelected(-1);
    int nPos = m_pRibbonTab->GetGroups()->GetScrollPos();
    // A step to the left stops at 0; a step to the right has no limit here. When the result equals
    // the last requested position, no new layout is made.
    nPos = bScrollLeft ? QKVMax(0, nPos - QKV_RIBBON_SCROLL_STEP) : nPos + QKV_RIBBON_SCROLL_STEP;
    if (nPos == m_nGroupsScrollPos)
        return;
    m_nGroupsScrollPos = nPos;
    OnRecalcLayout();
}

CQKVRibbonGroup* CQKVRibbonTabPopupToolBar::HitTestGroup(CPoint point) const
{
    return m_rcGroups.PtInRect(point) ? m_pRibbonTab->GetGroups()->HitTest(point) : NULL;
}

void CQKVRibbonTabPopupToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(this);
    if (pRibbon && pRibbon->m_bHotTrackingGroups && IsGroupTrackingAllowed(this, m_pRibbonBar))
        HighlightGroup(HitTestGroup(point));
    CQKVPopupToolBar::OnMouseMove(nFlags, point);
}

void CQKVRibbonTabPopupToolBar::OnMouseLeave()
{
    HighlightGroup(NULL);
    CQKVPopupToolBar::OnMouseLeave();
}

BOOL CQKVRibbonTabPopupToolBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    // A call that keeps the state, such as a non-zero mode while already tracking, leaves the
    // highlight alone.
    if ((bMode != 0) != IsTrackingMode())
        HighlightGroup(NULL);
    return CQKVPopupToolBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard);
}

// ---------------------------------------------------------------------------------------------------------------
// The controls of a collapsed group

IMPLEMENT_DYNCREATE(CQKVRibbonGroupPopupToolBar, CQKVPopupToolBar)

BEGIN_MESSAGE_MAP(CQKVRibbonGroupPopupToolBar, CQKVPopupToolBar)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CQKVRibbonGroupPopupToolBar::CQKVRibbonGroupPopupToolBar(CQKVRibbonGroup* pGroup)
    : m_pRibbonBar(pGroup ? pGroup->GetRibbonBar() : NULL), m_pRibbonGroup(NULL), m_pSourceGroup(pGroup)
{
    // Set directly instead of through InitScrollableBar, so this popup has highlighting and
    // navigation but no scroll buttons.
    m_pScrollableParent = this;
    m_dwFlags |= QKV_FLAG_RIBBON_POPUP;
    if (m_pRibbonBar && !m_pRibbonBar->IsAnimationEnabled())
        EnableAnimation(FALSE);
    if (pGroup)
        m_pRibbonGroup = dynamic_cast<CQKVRibbonGroup*>(pGroup->GetRuntimeClass()->CreateObject());
    if (!m_pRibbonGroup)
        m_pRibbonGroup = new CQKVRibbonGroup();
    // The group belongs to no groups collection, so OnGroupAdded is called by hand here, and the
    // destructor makes the matching OnGroupRemoved call. Both the link and that call come before
    // Copy.
    m_pRibbonGroup->SetGroupsLink(NULL, m_pRibbonBar, this);
    m_pRibbonGroup->OnGroupAdded();
    if (pGroup)
        m_pRibbonGroup->Copy(pGroup);
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(this);
    // The bottom border leaves room for the group caption: with the fallback height of 17 it is
    // 18.
    SetBorders(CRect(2, 2, 3, (pRibbon ? pRibbon->m_nGroupCaptionHeight : 17) + 1));
}

CQKVRibbonGroupPopupToolBar::~CQKVRibbonGroupPopupToolBar()
{
    m_pRibbonGroup->OnGroupRemoved();
    m_pRibbonGroup->InternalRelease();
}

CSize CQKVRibbonGroupPopupToolBar::GetIconSize() const
{
    return m_pRibbonBar ? m_pRibbonBar->GetIconSize() : CQKVPopupToolBar::GetIconSize();
}

CSize CQKVRibbonGroupPopupToolBar::GetButtonSize() const
{
    return m_pRibbonBar ? m_pRibbonBar->GetButtonSize() : CQKVPopupToolBar::GetButtonSize();
}

BOOL CQKVRibbonGroupPopupToolBar::IsKeyboardCuesVisible() const
{
    return m_pRibbonBar ? m_pRibbonBar->IsKeyboardCuesVisible() : CQKVPopupToolBar::IsKeyboardCuesVisible();
}

CRect CQKVRibbonGroupPopupToolBar::GetGroupsRect() const
{
    // Stays empty until the window exists.
    CRect rc(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&rc);
    return rc;
}

CSize CQKVRibbonGroupPopupToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    (void)nLength;
    (void)dwMode;
    CClientDC dc(m_hWnd ? this : NULL);
    CQKVFontDC font(&dc, GetPaintManager()->GetCommandBarFont(this));
    UpdateShortcuts();
    CRect rcBorders = GetBorders();
    // The width is asked for between the Before and After calls, and the group is placed at that
    // width before AfterCalcSize closes the pass.
    m_pRibbonGroup->BeforeCalcSize(&dc);
    int nWidth = m_pRibbonGroup->GetWidth(&dc);
    m_pRibbonGroup->Reposition(nWidth, 0, 0);
    m_pRibbonGroup->AfterCalcSize();
    // With side borders of 2 and 3, a group 120 wide and the fallback height of 93 give a popup of
    // 125 by 86.
    int nGroupsHeight = m_pRibbonBar ? m_pRibbonBar->GetGroupsHeight() : 93;
    return CSize(nWidth + rcBorders.left + rcBorders.right, nGroupsHeight - 7);
}

void CQKVRibbonGroupPopupToolBar::DrawCommandBar(CDC* pDC, CRect rcClipBox)
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(this);
    if (pRibbon)
        pRibbon->FillGroupPopupToolBar(pDC, m_pRibbonGroup, this);
    pDC->SetBkMode(TRANSPARENT);
    m_pRibbonGroup->Draw(pDC, rcClipBox);
}

BOOL CQKVRibbonGroupPopupToolBar::ProcessSpecialKey(int key)
{
    if (key != SpecialKeyEscape)
        HideKeyboardTips();
    if (ProcessNavigationKey(key))
        return TRUE;
    return CQKVPopupToolBar::ProcessSpecialKey(key);
}

int CQKVRibbonGroupPopupToolBar::OnHookKeyDown(UINT nChar, LPARAM lParam)
{
    if (CQKVRibbonKeyboardTips::OnHookKeyDown(this, nChar))
        return 1;
    return CQKVPopupToolBar::OnHookKeyDown(nChar, lParam);
}

CQKVRibbonGroup* CQKVRibbonGroupPopupToolBar::HitTestGroup(CPoint point) const
{
    return m_pRibbonGroup->GetRect().PtInRect(point) ? m_pRibbonGroup : NULL;
}

void CQKVRibbonGroupPopupToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(this);
    // The popup holds a single group, so it lights up wherever the mouse is, borders included,
    // without a hit test.
    if (pRibbon && pRibbon->m_bHotTrackingGroups && IsGroupTrackingAllowed(this, m_pRibbonBar))
        HighlightGroup(m_pRibbonGroup);
    CQKVPopupToolBar::OnMouseMove(nFlags, point);
}

void CQKVRibbonGroupPopupToolBar::OnMouseLeave()
{
    HighlightGroup(NULL);
    CQKVPopupToolBar::OnMouseLeave();
}

BOOL CQKVRibbonGroupPopupToolBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    if ((bMode != 0) != IsTrackingMode())
        HighlightGroup(NULL);
    return CQKVPopupToolBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard);
}
