/*
 * Gives a command bar that shows ribbon groups its scroll buttons, its highlighted group, its tip
 * placement and its arrow-key movement. The bar passed to InitScrollableBar becomes the parent
 * whose controls are searched and which is redrawn or laid out again. Scrolling goes from a
 * button's click to OnGroupsScroll, which the owning bar implements, at once for the keyboard or
 * through a modal mouse loop. ShowScrollButtons then decides which buttons remain, and a button
 * that hides ends that loop. Most methods do nothing while the parent is null.
 */
#include "ribbon/QKVRibbonScrollableBar.h"

#include <stdlib.h>

#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonTab.h"

// ---------------------------------------------------------------------------------------------------------------
// Scroll buttons

CQKVRibbonScrollableBar::CControlGroupsScroll::CControlGroupsScroll(CQKVRibbonScrollableBar* pScrollableBar,
                                                                    BOOL bScrollLeft)
    : m_pScrollableBar(pScrollableBar), m_bScrollLeft(bScrollLeft)
{
    // The skip-focus flag keeps the button out of the arrow-key search in ProcessNavigationKey.
    m_dwFlags = qkvControlFlagSkipFocus | qkvControlFlagNoMovable;
    m_bTemporary = TRUE;
    // Hidden from the start; ShowScrollButtons clears this flag when there is something to scroll
    // to.
    m_dwHideFlags = qkvHideScroll;
}

void CQKVRibbonScrollableBar::CControlGroupsScroll::Draw(CDC* pDC)
{
    CQKVRibbonPaintManager* pRibbon =
        CQKVRibbonPaintManager::From(GetPaintManager());
    if (pRibbon)
        pRibbon->DrawGroupsScrollButton(pDC, this, m_bScrollLeft);
}

void CQKVRibbonScrollableBar::CControlGroupsScroll::OnClick(BOOL bKeyboard, CPoint pt)
{
    (void)pt;
    if (!m_pScrollableBar)
        return;
    // A key press scrolls one step. A mouse press enters the tracking loop, which returns when the
    // press is over.
    if (bKeyboard)
        m_pScrollableBar->OnGroupsScroll(m_bScrollLeft);
    else
        m_pScrollableBar->TrackScrollButton(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Groups scrolling

CQKVRibbonScrollableBar::CQKVRibbonScrollableBar()
    : m_pScrollableParent(NULL), m_nGroupsScrollPos(0), m_pControlScrollGroupsLeft(NULL), m_pControlScrollGroupsRight(NULL),
      m_pHighlightedGroup(NULL)
{
}

void CQKVRibbonScrollableBar::InitScrollableBar(CQKVCommandBar* pParent)
{
    // A bar that sets only this field gets highlighting and navigation without buttons, and the
    // methods that use the buttons test them for null.
    m_pScrollableParent = pParent;
    m_pControlScrollGroupsLeft = new CControlGroupsScroll(this, TRUE);
    pParent->GetControls()->InsertControlAt(m_pControlScrollGroupsLeft, -1);
    m_pControlScrollGroupsRight = new CControlGroupsScroll(this, FALSE);
    pParent->GetControls()->InsertControlAt(m_pControlScrollGroupsRight, -1);
}

void CQKVRibbonScrollableBar::HighlightGroup(CQKVRibbonGroup* pGroup)
{
    // Mouse moves call this constantly, so an unchanged group must cost no redraw.
    if (m_pHighlightedGroup == pGroup)
        return;
    if (m_pHighlightedGroup && m_pScrollableParent)
    {
        CRect rc = m_pHighlightedGroup->GetRect();
        m_pScrollableParent->Redraw(&rc);
    }
    // Stored as a plain pointer without a reference. The next change reads the old group's
    // rectangle, so the highlight has to be cleared before that group is destroyed.
    m_pHighlightedGroup = pGroup;
    if (pGroup && m_pScrollableParent)
    {
        CRect rc = pGroup->GetRect();
        m_pScrollableParent->Redraw(&rc);
    }
}

void CQKVRibbonScrollableBar::PlaceTipBelowGroups(CPoint point, INT_PTR nHit, TOOLINFO* pTI) const
{
    if (nHit == -1 || !m_pScrollableParent)
        return;
    QKV_TOOLTIP_EXTENSION* pExt = CQKVToolTipContext::GetToolInfoExtension(pTI);
    CQKVToolTipContext* pContext = m_pScrollableParent->GetToolTipContext();
    if (!pExt || !pContext || !pContext->IsPlaceBelowHostArea())
        return;
    // For a control inside a group the tip has to keep clear of the whole groups area, not just
    // the control. Controls outside a group keep their usual placement.
    CQKVControl* pControl = m_pScrollableParent->GetControls()->HitTest(point);
    if (pControl && pControl->GetRibbonGroup())
        pExt->rcExclude = GetGroupsRect();
}

void CQKVRibbonScrollableBar::ShowScrollButtons(BOOL bScrollLeft, BOOL bScrollRight)
{
    if (!m_pControlScrollGroupsLeft || !m_pControlScrollGroupsRight)
        return;
    // Each button is 13 wide and sticks out of the area by 1. For groups from 0 to 600 the left
    // one covers -1 to 12 and the right one 588 to 601.
    CRect rcGroups = GetGroupsRect();
    m_pControlScrollGroupsLeft->SetHideFlag(qkvHideScroll, !bScrollLeft);
    if (bScrollLeft)
        m_pControlScrollGroupsLeft->SetRect(
            CRect(rcGroups.left - 1, rcGroups.top, rcGroups.left + 12, rcGroups.bottom));
    m_pControlScrollGroupsRight->SetHideFlag(qkvHideScroll, !bScrollRight);
    if (bScrollRight)
        m_pControlScrollGroupsRight->SetRect(
            CRect(rcGroups.right - 12, rcGroups.top, rcGroups.right + 1, rcGroups.bottom));
}

void CQKVRibbonScrollableBar::EnsureVisible(CQKVRibbonGroups* pGroups, int nLeft, int nRight)
{
    if (!pGroups || !m_pScrollableParent)
        return;
    CRect rcGroups = GetGroupsRect();
    int nPos = pGroups->GetScrollPos();
    // The 12 keeps the control clear of the button at that end. At position 100, a left edge of
    // -30 gives 58, which brings the edge to 12. With groups from 0 to 600, a right edge of 640
    // adds 52, which brings it to 588. The left end is tested first, so it wins for a control too
    // wide for both.
    if (nLeft < 12 && m_pControlScrollGroupsLeft && m_pControlScrollGroupsLeft->IsVisible())
        nPos += nLeft - 12;
    else if (rcGroups.right < nRight && m_pControlScrollGroupsRight && m_pControlScrollGroupsRight->IsVisible())
        nPos += rcGroups.left + nRight - rcGroups.right + 12;
    nPos = QKVMax(nPos, 0);
    if (nPos != m_nGroupsScrollPos)
    {
        m_nGroupsScrollPos = nPos;
        m_pScrollableParent->OnRecalcLayout();
    }
}

// Tracks a press on a group scroll button: scrolls once at once, then repeatedly on a timer while held,
// until the button is released or hides at the end of the scroll.
void CQKVRibbonScrollableBar::TrackScrollButton(CControlGroupsScroll* pButton)
{
    CQKVCommandBar* pBar = m_pScrollableParent;
    if (!pBar || !pBar->GetSafeHwnd())
        return;
    // The handle is kept apart from the bar because messages dispatched below may destroy the
    // window.
    HWND hWnd = pBar->GetSafeHwnd();
    // Holds the button through the loop, in case a dispatched message removes it from the bar.
    pButton->InternalAddRef();
    pButton->SetPressed(TRUE);
    pButton->RedrawParent(FALSE);
    OnGroupsScroll(pButton->IsScrollLeft());

    // With a double-click time of 500 ms the first repeat comes after 400 ms and later ones every
    // 50 ms.
    UINT nDoubleClick = ::GetDoubleClickTime();
    ::SetTimer(hWnd, QKV_TID_RIBBON_GROUPS_SCROLL, nDoubleClick * 4 / 5, NULL);
    ::SetCapture(hWnd);
    BOOL bFirst = TRUE;
    // Capture taken by another window ends the tracking just as a release does.
    while (::GetCapture() == hWnd && pButton->IsVisible())
    {
        MSG msg;
        int nResult = ::GetMessage(&msg, NULL, 0, 0);
        // WM_QUIT was taken from the queue by this inner loop, so it is posted again with its exit
        // code for the outer message loop.
        if (nResult <= 0)
        {
            ::PostQuitMessage(nResult == 0 ? (int)msg.wParam : 0);
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == QKV_TID_RIBBON_GROUPS_SCROLL)
        {
            OnGroupsScroll(pButton->IsScrollLeft());
            // Setting a timer with the same window and id replaces the slow first one, so this is
            // needed just once.
            if (bFirst)
            {
                ::SetTimer(hWnd, QKV_TID_RIBBON_GROUPS_SCROLL, nDoubleClick / 10, NULL);
                bFirst = FALSE;
            }
            continue;
        }
        // The release ends the loop and is not dispatched.
        if (msg.message == WM_LBUTTONUP)
            break;
        ::DispatchMessage(&msg);
    }
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    // The window may be gone by now, and its timer with it.
    if (::IsWindow(hWnd))
        ::KillTimer(hWnd, QKV_TID_RIBBON_GROUPS_SCROLL);
    pButton->SetPressed(FALSE);
    // A button that hid at the end of the scroll must not remain selected.
    if (!pButton->IsVisible())
        pButton->SetSelected(0);
    pButton->RedrawParent(FALSE);
    pButton->InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// Two-dimensional keyboard navigation

CRect CQKVRibbonScrollableBar::GetNavigationRect(CQKVControl* pControl, BOOL bCurrent, int nKey) const
{
    CRect rc = pControl->GetRect();
    CQKVRibbonGroupOption* pOption = dynamic_cast<CQKVRibbonGroupOption*>(pControl);
    // The option button counts as wide as its group's caption, less 4 at each side, so that moving
    // down from a control above the caption can reach it.
    if (pOption && pOption->GetGroup())
    {
        rc = pOption->GetGroup()->GetCaptionRect();
        rc.DeflateRect(4, 0);
    }
    // Moving up from the tab control starts at the selected tab, not at the full width of the row.
    if (bCurrent && nKey == 2)
    {
        if (CQKVRibbonControlTab* pControlTab = dynamic_cast<CQKVRibbonControlTab*>(pControl))
        {
            if (CQKVTabManagerItem* pItem = pControlTab->GetSelectedItem())
                rc = pItem->GetRect();
        }
    }
    // As a target of up or down, the quick access control reaches to the right edge of its parent,
    // so controls further right can find it too.
    if (!bCurrent && (nKey == 2 || nKey == 3) && pControl->GetID() == QKV_ID_RIBBONCONTROLQUICKACCESS &&
        !pControl->GetRibbonGroup() && pControl->GetParent() && pControl->GetParent()->GetSafeHwnd())
    {
        CRect rcClient;
        pControl->GetParent()->GetClientRect(&rcClient);
        rc.right = rcClient.right;
    }
    return rc;
}

// Moves the keyboard selection between the controls of the groups by position: the activating keys run
// or open the selected control; a direction key picks the nearest control that lies that way and
// overlaps the current one's row or column, across group borders. Sideways, when there is none, the
// selection wraps to the far end.
BOOL CQKVRibbonScrollableBar::ProcessNavigationKey(int nKey)
{
    CQKVCommandBar* pBar = m_pScrollableParent;
    CQKVControl* pCurrent = pBar ? pBar->GetSelected() : NULL;
    // With nothing selected the key is left to the caller.
    if (!pCurrent)
        return FALSE;
    if (nKey == 5 || nKey == 10)
    {
        if (pCurrent->IsFocused())
            pCurrent->OnClick(TRUE);
        else
            pCurrent->OnUnderlineActivate();
        return TRUE;
    }
    // As the comparisons below show, 2 is up, 3 down, 8 left and 9 right.
    if (nKey != 2 && nKey != 3 && nKey != 8 && nKey != 9)
        return FALSE;

    CRect rcC = GetNavigationRect(pCurrent, TRUE, nKey);
    // An overlap of 1 does not count: rows 0 to 22 and 21 to 43 are separate, while a tall button
    // from 0 to 66 shares a row with either.
    auto overlapV = [&rcC](const CRect& rc) { return QKVMin(rc.bottom, rcC.bottom) - QKVMax(rc.top, rcC.top) > 1; };
    auto overlapH = [&rcC](const CRect& rc) { return QKVMin(rc.right, rcC.right) - QKVMax(rc.left, rcC.left) > 1; };

    CQKVControl* pFound = NULL;
    CQKVControl* pFallback = NULL;
    CRect rcFound, rcFallback;
    int nBest = 0, nBestDistance = 0, nFallback = 0;
    CQKVControls* pControls = pBar->GetControls();
    for (int i = 0; i < pControls->GetCount(); i++)
    {
        CQKVControl* pControl = pControls->GetAt(i);
        if (pControl == pCurrent || !pControl->IsVisible(qkvHideScroll) ||
            (pControl->GetFlags() & qkvControlFlagSkipFocus))
            continue;
        CRect rc = GetNavigationRect(pControl, FALSE, nKey);
        CRect rcOwn = pControl->GetRect();
        int nDistance;
        switch (nKey)
        {
        case 9:
            // This break leaves the switch, and the loop goes on with the next control.
            if (!overlapV(rc))
                break;
            nDistance = abs(rc.CenterPoint().y - rcC.CenterPoint().y);
            // The nearest left edge wins, and equal edges are settled by the closer vertical
            // centre. With the current control ending at 50 and two candidates starting at 54, one
            // level with it and one 22 lower, the level one is taken.
            if (rc.left >= rcC.right && (!pFound || rc.left < nBest || (rc.left == nBest && nDistance < nBestDistance)))
            {
                pFound = pControl;
                nBest = rc.left;
                nBestDistance = nDistance;
            }
            // Remembers the leftmost control of the row, on either side of the current one, as the
            // place to wrap to.
            if (!pFallback || rcOwn.left < nFallback)
            {
                pFallback = pControl;
                nFallback = rcOwn.left;
            }
            break;
        case 8:
            if (!overlapV(rc))
                break;
            nDistance = abs(rc.CenterPoint().y - rcC.CenterPoint().y);
            if (rc.right <= rcC.left && (!pFound || rc.right > nBest || (rc.right == nBest && nDistance < nBestDistance)))
            {
                pFound = pControl;
                nBest = rc.right;
                nBestDistance = nDistance;
            }
            // The mirror case remembers the rightmost control; on equal edges the later one in the
            // collection replaces the earlier.
            if (!pFallback || rcOwn.right >= nFallback)
            {
                pFallback = pControl;
                nFallback = rcOwn.right;
            }
            break;
        // Up and down keep no fallback, so at the top or bottom the selection stays where it is.
        case 3:
            if (!overlapH(rc))
                break;
            nDistance = abs(rc.CenterPoint().x - rcC.CenterPoint().x);
            if (rc.top >= rcC.bottom && (!pFound || rc.top < nBest || (rc.top == nBest && nDistance < nBestDistance)))
            {
                pFound = pControl;
                nBest = rc.top;
                nBestDistance = nDistance;
            }
            break;
        case 2:
            if (!overlapH(rc))
                break;
            nDistance = abs(rc.CenterPoint().x - rcC.CenterPoint().x);
            if (rc.bottom <= rcC.top &&
                (!pFound || rc.bottom > nBest || (rc.bottom == nBest && nDistance < nBestDistance)))
            {
                pFound = pControl;
                nBest = rc.bottom;
                nBestDistance = nDistance;
            }
            break;
        }
    }
    if (!pFound && (nKey == 8 || nKey == 9))
        pFound = pFallback;
    // The second argument tells the direction of travel: 2 for right and down, 3 for left and up.
    if (pFound)
        pBar->SetSelected(pFound->GetIndex(), nKey == 9 || nKey == 3 ? 2 : 3);
    // A direction key counts as handled even when no control was found, so the base class does not
    // act on it as well.
    return TRUE;
}
