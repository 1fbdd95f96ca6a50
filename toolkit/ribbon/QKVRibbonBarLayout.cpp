// The ribbon's height for a width and the placing of its caption row, system button, tab-row controls,
// quick access toolbar, tab strip, groups area and context-tab headers.
#include "ribbon/QKVRibbonBar.h"

#include <framework/Menu.h>

#include "common/QKVDCGuards.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonTab.h"

namespace
{
// The ids of the frame's system commands that caption buttons stand for.
BOOL IsCaptionButtonId(int nId)
{
    return nId >= 0xF020 && nId <= 0xF120;
}

void CenterInRow(CQKVControl* pControl, CDC* pDC, int x, const CRect& rcRow)
{
    CSize sz = pControl->GetSize(pDC);
    int y = rcRow.top + (rcRow.Height() - sz.cy) / 2;
    pControl->SetRect(CRect(x, y, x + sz.cx, y + sz.cy));
}
} // namespace

// The ribbon's size for its docked length: hides the ribbon when its frame is too narrow or low, sums
// the heights of its bands and, when committing, places every control with one device context.
void CQKVRibbonBar::CalcDockingLayout(LPSIZE lpSize, int nLength, DWORD dwMode, int nWidth)
{
    (void)nWidth;
    m_bGroupReducedChanged = FALSE;

    CRect rcSite(0, 0, 0, 0);
    CWnd* pSite = GetSite();
    if (pSite && pSite->GetSafeHwnd())
        pSite->GetWindowRect(&rcSite);
    BOOL bShown = nLength >= m_nMinVisibleWidth && (!pSite || !pSite->GetSafeHwnd() || rcSite.Height() >= m_nMinVisibleWidth);
    if (bShown != m_bRibbonBarVisible)
    {
        m_bRibbonBarVisible = bShown;
        if (m_pFrameHook)
            m_pFrameHook->DelayRecalcFrameLayout();
    }
    if (!bShown)
    {
        *lpSize = CSize(nLength, 0);
        return;
    }

    // One DC for the whole layout: each one costs a round trip to the display server.
    CClientDC dc(m_hWnd ? this : NULL);
    CQKVFontDC font(&dc, GetPaintManager()->GetCommandBarFont(this));
    m_nQuickAccessHeight = GetQuickAccessHeight(&dc);
    int nHeight = GetTabsHeight() + GetVisibleGroupsHeight() + GetCaptionHeight() + GetCaptionTopOffset();
    if (m_bShowQuickAccessBelow)
        nHeight += m_nQuickAccessHeight + 1;
    else if (!IsGroupsVisible())
        nHeight += 2;

    if (dwMode & QKV_LM_COMMIT)
    {
        RepositionControls(&dc, nLength, nHeight);
        if (m_bGroupReducedChanged)
        {
            OnUpdateCmdUI();
            m_bGroupReducedChanged = FALSE;
        }
        if (m_bLayoutDirty)
        {
            m_bLayoutDirty = FALSE;
            Redraw();
        }
    }
    *lpSize = CSize(nLength, nHeight);
}

void CQKVRibbonBar::SortControls(CArray<CQKVControl*, CQKVControl*>& arrQuickAccess,
                                 CArray<CQKVControl*, CQKVControl*>& arrTabRow) const
{
    for (int i = 0; i < m_pControls->GetCount(); i++)
    {
        CQKVControl* pControl = m_pControls->GetAt(i);
        if (IsQuickAccessControl(pControl))
        {
            arrQuickAccess.Add(pControl);
            continue;
        }
        if (!pControl->IsVisible(qkvHideWrap | qkvHideDockingPosition) || pControl->GetRibbonGroup() ||
            IsCaptionButtonId(pControl->GetID()) || pControl == m_pControlSystemButton ||
            pControl == (CQKVControl*)m_pControlTab || pControl == m_pControlScrollGroupsLeft ||
            pControl == m_pControlScrollGroupsRight)
            continue;
        arrTabRow.Add(pControl);
    }
}

// What the steps of placing the ribbon's controls share: the ribbon's width, the heights of its
// bands, the tab row and groups' rectangles, the controls sorted by where they go, and the tab row's
// free span from X (at the left) to R (at the right).
struct CQKVRibbonBar::CRibbonPlacing
{
    int nWidth;
    int T;   // the tabs' height
    int Q;   // the quick access toolbar's height
    int E;   // the frame border the caption reaches past
    BOOL bCaption;
    CRect rcTabRow;
    CRect rcGroups;
    CRect rcRow;
    CArray<CQKVControl*, CQKVControl*> arrQuickAccess, arrTabRow;
    int X;
    int X1;   // where the tab row's left controls end
    int R;
};

// Places everything on the ribbon for its width: the caption band when the ribbon draws the frame's
// caption, the system button, the tab row's own controls (left ones from the left, right-aligned ones
// from the right), the quick access toolbar above or below (controls past its limit hide behind the
// overflow button), the tabs in what is left, then the groups, caption text and context headers.
void CQKVRibbonBar::RepositionControls(CDC* pDC, int nWidth, int nHeight)
{
    (void)nHeight;
    CRibbonPlacing p;
    PlaceCaptionBand(nWidth, p);
    SortControls(p.arrQuickAccess, p.arrTabRow);
    PlaceSystemButton(pDC, p);
    PlaceTabRowLeftControls(pDC, p);
    PlaceQuickAccessControls(pDC, p);
    PlaceTabRowRightControls(pDC, p);
    PlaceTabControl(pDC, p);
    RepositionGroups(pDC, p.rcGroups);
    RepositionCaption(pDC);
    if (p.bCaption)
        RepositionContextHeaders();
    else
        DeleteContextHeaders();
}

// The caption band (when the ribbon draws the frame's caption) above the tab row and the groups, and
// the quick access toolbar's band above or below.
void CQKVRibbonBar::PlaceCaptionBand(int nWidth, CRibbonPlacing& p)
{
    p.nWidth = nWidth;
    p.T = GetTabsHeight();
    int G = GetVisibleGroupsHeight();
    p.Q = m_nQuickAccessHeight;
    p.rcTabRow.SetRect(2, 0, nWidth - 2, p.T);
    p.rcGroups.SetRect(0, p.T, nWidth, p.T + G);
    p.E = 4;
    p.bCaption = IsCaptionVisible();

    if (p.bCaption)
    {
        p.E = m_pFrameHook ? m_pFrameHook->GetFrameBorder() : 0;
        int D = GetCaptionTopOffset();
        int C = GetCaptionHeight();
        m_rcCaption.SetRect(-p.E, D - p.E, nWidth + p.E, D + C);
        p.rcTabRow.OffsetRect(0, C + D);
        p.rcGroups.OffsetRect(0, C + D);
        m_rcCaptionText.SetRect(0, 0, nWidth, m_rcCaption.bottom);
        m_rcHeader = m_rcCaptionText;
        if (!m_pFrameHook)
            m_rcCaptionText.SetRectEmpty();
    }
    else
    {
        m_rcCaption.SetRectEmpty();
        m_rcCaptionText.SetRectEmpty();
        m_rcHeader.SetRectEmpty();
    }

    if (m_bShowQuickAccessToolbar && m_bShowQuickAccessBelow)
        m_rcQuickAccess.SetRect(0, p.rcGroups.bottom, nWidth, p.rcGroups.bottom + p.Q);
    else
        m_rcQuickAccess.SetRect(p.Q + p.T, m_rcCaption.top + p.E - 2, m_rcCaption.right,
                                m_rcCaption.top + p.E + p.Q - 3);
}

// The system button at the left: in the tab row, or in the caption band (larger with tabs shown).
void CQKVRibbonBar::PlaceSystemButton(CDC* pDC, CRibbonPlacing& p)
{
    p.X = 2;
    if (!m_pControlSystemButton)
        return;
    CQKVControl* pButton = m_pControlSystemButton;
    CSize sz = pButton->GetSize(pDC);
    CRect rc;
    if (!p.bCaption)
    {
        int y = p.rcTabRow.top + (p.rcTabRow.Height() - sz.cy) / 2;
        rc.SetRect(0, y, sz.cx, y + sz.cy);
    }
    else if (m_bTabsVisible)
    {
        int nTop = m_rcCaption.top + p.E - 1;
        rc.SetRect(0, nTop, p.Q + p.T - 3, nTop + p.Q + p.T - 4);
    }
    else
    {
        int y = m_rcCaption.top + (m_rcCaption.Height() - sz.cy) / 2;
        rc.SetRect(0, y, sz.cx, y + sz.cy);
        if (!m_bShowQuickAccessBelow)
            m_rcQuickAccess.left = rc.Width() + 15;
    }
    pButton->SetHideFlag(qkvHideWrap, !p.bCaption && !m_bTabsVisible);
    pButton->SetRect(rc);
    pButton->SetWrap(TRUE);
    p.X = rc.Width();
}

// Controls of the tab row, from the left.
void CQKVRibbonBar::PlaceTabRowLeftControls(CDC* pDC, CRibbonPlacing& p)
{
    p.rcRow.SetRect(2, p.rcTabRow.top, p.nWidth - 2, p.rcTabRow.bottom);
    for (int i = 0; i < p.arrTabRow.GetSize(); i++)
    {
        CQKVControl* pControl = p.arrTabRow[i];
        if (pControl->GetFlags() & qkvControlFlagRightAlign)
            continue;
        pControl->SetHideFlag(qkvHideDockingPosition, !m_bTabsVisible);
        if (!pControl->IsVisible())
            continue;
        if (pControl->GetBeginGroup())
            p.X += 6;
        CenterInRow(pControl, pDC, p.X, p.rcTabRow);
        pControl->SetHideFlag(qkvHideWrap, FALSE);
        pControl->SetRowRect(p.rcRow);
        pControl->SetWrap(FALSE);
        p.X = pControl->GetRect().right;
    }
    p.X1 = p.X;
}

// The quick access toolbar's controls, in the tab row after its left controls or in its own band;
// those past its limit hide behind the overflow button.
void CQKVRibbonBar::PlaceQuickAccessControls(CDC* pDC, CRibbonPlacing& p)
{
    int X = p.X;
    BOOL bInTabRow = m_bShowQuickAccessToolbar && !m_bShowQuickAccessBelow && !p.bCaption;
    if (bInTabRow)
    {
        m_rcQuickAccess.top = p.rcTabRow.top;
        m_rcQuickAccess.bottom = p.rcTabRow.bottom;
        X += 5;
        m_rcQuickAccess.left = X;
    }
    else
    {
        X = m_rcQuickAccess.left + (m_bShowQuickAccessBelow ? 2 : 0);
    }

    int nWidth = p.nWidth;
    int nLimit = m_bShowQuickAccessToolbar && m_bShowQuickAccessBelow ? nWidth - 15
                 : IsDwmEnabled()                                    ? nWidth - 115
                                                                     : nWidth - 3 * m_rcCaption.Height();
    m_pControlQuickAccessMore->SetHideFlag(qkvHideGeneric, TRUE);

    BOOL bOverflow = FALSE, bMeasured = FALSE;
    for (int i = 0; i < p.arrQuickAccess.GetSize(); i++)
    {
        CQKVControl* pControl = p.arrQuickAccess[i];
        BOOL bPopup = pControl == m_pControlQuickAccess || pControl == m_pControlQuickAccessMore;
        BOOL bHide = !m_bShowQuickAccessToolbar || (!p.bCaption && !m_bTabsVisible) ||
                     (bOverflow && pControl != m_pControlQuickAccessMore);
        pControl->SetHideFlag(qkvHideWrap, bHide);

        if (pControl == m_pControlQuickAccess && bMeasured && !bInTabRow && !m_bShowQuickAccessBelow)
            X += 12;
        if (!pControl->IsVisible())
            continue;
        CSize sz = pControl->GetSize(pDC);
        int nTop = (m_rcQuickAccess.bottom - m_rcQuickAccess.top - sz.cy + 1) / 2 + m_rcQuickAccess.top;
        if (!bPopup)
        {
            if (!m_bShowQuickAccessBelow && !bInTabRow)
                nTop += 2;
            bMeasured = TRUE;
        }
        if (pControl->GetBeginGroup())
            X += 6;
        if (!bPopup && X + sz.cx > nLimit)
        {
            pControl->SetHideFlag(qkvHideWrap, TRUE);
            bOverflow = TRUE;
            m_pControlQuickAccessMore->SetHideFlag(qkvHideGeneric, FALSE);
            continue;
        }
        pControl->SetRect(CRect(X, nTop, X + sz.cx, nTop + sz.cy));
        pControl->SetHideFlag(qkvHideWrap, FALSE);
        pControl->SetRowRect(m_rcQuickAccess);
        pControl->SetWrap(FALSE);
        // Outside the tab row the customise and overflow buttons share one place at the end.
        if (!(bPopup && !bInTabRow))
            X += sz.cx;
    }
    if (!m_bShowQuickAccessBelow)
        m_rcQuickAccess.right = X;
    // The tabs start after the toolbar only where it shares their row.
    p.X = bInTabRow ? X : p.X1;
}

// Controls of the tab row aligned to the right, last first.
void CQKVRibbonBar::PlaceTabRowRightControls(CDC* pDC, CRibbonPlacing& p)
{
    p.R = p.nWidth;
    for (int i = (int)p.arrTabRow.GetSize() - 1; i >= 0; i--)
    {
        CQKVControl* pControl = p.arrTabRow[i];
        if (!(pControl->GetFlags() & qkvControlFlagRightAlign))
            continue;
        pControl->SetHideFlag(qkvHideDockingPosition, !m_bTabsVisible);
        if (!pControl->IsVisible())
            continue;
        CSize sz = pControl->GetSize(pDC);
        CenterInRow(pControl, pDC, p.R - sz.cx, p.rcTabRow);
        pControl->SetHideFlag(qkvHideWrap, FALSE);
        pControl->SetRowRect(p.rcRow);
        pControl->SetWrap(TRUE);
        pControl->SetBeginGroup(FALSE);
        p.R = pControl->GetRect().left;
    }
}

// The tabs in what the tab row's controls leave.
void CQKVRibbonBar::PlaceTabControl(CDC* pDC, CRibbonPlacing& p)
{
    if (!m_bTabsVisible)
        p.rcTabRow.bottom = p.rcTabRow.top;
    if (p.X + 6 <= p.R && m_bTabsVisible)
        m_rcTabControl.SetRect(p.X, p.rcTabRow.top, p.R, p.rcTabRow.bottom + 1);
    else
        m_rcTabControl.SetRectEmpty();
    m_pControlTab->SetHideFlag(qkvHideGeneric, !m_bTabsVisible);
    m_pControlTab->SetRect(m_rcTabControl);
    if (CQKVRibbonPaintManager* pRibbon = GetRibbonPaintManager())
        pRibbon->GetTabPaintManager()->RepositionTabControl(m_pControlTab, pDC, m_rcTabControl);
}

void CQKVRibbonBar::RepositionGroups(CDC* pDC, CRect rcGroups)
{
    m_rcGroups = rcGroups;
    CQKVRibbonTab* pTab = GetSelectedTab();
    if (pTab && IsGroupsVisible())
        pTab->GetGroups()->CalcLayout(pDC, rcGroups.Width(), QKV_LM_COMMIT,
                                      CRect(rcGroups.left + 4, rcGroups.top + 3, 6, 3));
    else
        ShowScrollButtons(FALSE, FALSE);
}

void CQKVRibbonBar::AddCaptionButton(int nId, BOOL bVisible, BOOL bEnabled, CRect& rc)
{
    CQKVControl* pButton = m_pControls->FindControlById(nId);
    if (!pButton && !bVisible)
        return;
    if (!pButton)
    {
        pButton = new CControlCaptionButton(m_pFrameHook);
        m_pControls->AddControl(pButton, nId, NULL, -1, TRUE);
        pButton->SetFlags(0x1A);
        pButton->SetCaption(_T(""));
        CWnd* pSite = GetSite();
        CMenu* pMenu = pSite && pSite->GetSafeHwnd() ? pSite->GetSystemMenu(FALSE) : NULL;
        CString strText;
        if (pMenu && pMenu->GetMenuString(nId, strText, MF_BYCOMMAND) > 0)
        {
            int nTab = strText.Find(_T('\t'));
            pButton->SetTooltip(nTab >= 0 ? strText.Left(nTab) : strText);
        }
    }
    else if (!bVisible)
    {
        m_pControls->Remove(pButton);
        return;
    }
    int nSize = rc.Height();
    pButton->SetRect(CRect(rc.right - nSize, rc.top, rc.right, rc.bottom));
    rc.right -= nSize;
    pButton->SetEnabled(bEnabled);
}

// Places the frame caption's parts when the ribbon draws the caption: the header starts after the quick
// access toolbar, and the title is centred in the caption, or in the header when it would overlap the
// toolbar.
void CQKVRibbonBar::RepositionCaption(CDC* pDC)
{
    if (!m_pFrameHook)
        return;
    CRect rcQuickAccess = m_rcQuickAccess;
    if (m_bShowQuickAccessBelow || !m_bShowQuickAccessToolbar)
    {
        m_rcHeader.left += 70;
    }
    else
    {
        int nPopup = m_pControlQuickAccess->IsVisible() ? m_pControlQuickAccess->GetRect().Width() + 2 : 12;
        m_rcHeader.left = m_rcQuickAccess.right + nPopup;
        rcQuickAccess.right = m_rcHeader.left;
    }
    m_rcHeader.top += GetCaptionTopOffset();
    m_rcHeader.bottom -= 3;

    CWnd* pSite = GetSite();
    DWORD dwStyle = pSite && pSite->GetSafeHwnd() ? pSite->GetStyle() : 0;
    DWORD dwExStyle = pSite && pSite->GetSafeHwnd() ? pSite->GetExStyle() : 0;
    BOOL bComposed = IsDwmEnabled();
    BOOL bToolWindow = (dwExStyle & WS_EX_TOOLWINDOW) != 0;
    BOOL bMaximized = (dwStyle & WS_MAXIMIZE) != 0;
    BOOL bSysMenu = (dwStyle & WS_SYSMENU) != 0;
    BOOL bMinMax = bSysMenu && !bToolWindow && (dwStyle & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) != 0;
    if (bMaximized && (dwStyle & WS_CHILD))
        bSysMenu = bMinMax = FALSE;
    BOOL bCloseEnabled = TRUE;
    if (bSysMenu && !bToolWindow && pSite)
    {
        CMenu* pMenu = pSite->GetSystemMenu(FALSE);
        if (pMenu && (pMenu->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)))
            bCloseEnabled = FALSE;
    }

    AddCaptionButton(SC_CLOSE, !bComposed && bSysMenu, bCloseEnabled, m_rcHeader);
    AddCaptionButton(SC_RESTORE, !bComposed && bMinMax && bMaximized, (dwStyle & WS_MAXIMIZEBOX) != 0, m_rcHeader);
    AddCaptionButton(SC_MAXIMIZE, !bComposed && bMinMax && !bMaximized, (dwStyle & WS_MAXIMIZEBOX) != 0, m_rcHeader);
    AddCaptionButton(SC_MINIMIZE, !bComposed && bMinMax, (dwStyle & WS_MINIMIZEBOX) != 0, m_rcHeader);
    if (bComposed)
        m_rcHeader.right -= 100;

    m_rcCaptionText.SetRect(m_rcCaptionText.left + 70, m_rcHeader.top, m_rcHeader.right, m_rcHeader.bottom);

    m_strCaptionText.Empty();
    if (pSite && pSite->GetSafeHwnd())
        pSite->GetWindowText(m_strCaptionText);
    CQKVFramePaintManager* pFrame = GetPaintManager()->GetFramePaintManager();
    int nTextWidth;
    {
        CQKVFontDC font(pDC, pFrame ? pFrame->GetCaptionFont() : NULL);
        nTextWidth = pDC->GetTextExtent(m_strCaptionText).cx;
    }
    int nTitle = QKVMin(nTextWidth + 20, m_rcCaptionText.Width());
    CRect rcTitle(m_rcCaptionText.CenterPoint().x - nTitle / 2, m_rcCaptionText.top, 0, m_rcCaptionText.bottom);
    rcTitle.right = rcTitle.left + nTitle;
    CRect rcOverlap;
    if (!m_bShowQuickAccessBelow && m_bShowQuickAccessToolbar && rcOverlap.IntersectRect(rcTitle, rcQuickAccess))
    {
        nTitle = QKVMin(nTitle, m_rcHeader.Width());
        rcTitle.left = m_rcHeader.CenterPoint().x - nTitle / 2;
        rcTitle.right = rcTitle.left + nTitle;
    }
    m_rcCaptionText = rcTitle;
}

// Builds the context headers in the caption above the tabs: neighbouring tabs of the same context
// (colour and caption) share one header over their span. Headers that do not fit are fitted again, and
// the caption text moves beside them when they would cover it.
void CQKVRibbonBar::RepositionContextHeaders()
{
    DeleteContextHeaders();
    if (GetTabCount() == 0)
        return;
    if (!m_pFrameHook && m_bShowQuickAccessToolbar && !m_bShowQuickAccessBelow)
    {
        int nPopup = m_pControlQuickAccess->IsVisible() ? m_pControlQuickAccess->GetRect().Width() + 2 : 12;
        m_rcHeader.left = m_rcQuickAccess.right + nPopup;
    }

    CQKVRibbonTabContextHeader* pCurrent = NULL;
    for (int i = 0; i < GetTabCount(); i++)
    {
        CQKVRibbonTab* pTab = GetTab(i);
        pTab->SetContextHeader(NULL);
        if (!pTab->IsVisible())
            continue;
        if (pTab->GetContextColor() == 0 || pTab->GetContextCaption().IsEmpty())
        {
            pCurrent = NULL;
            continue;
        }
        if (pCurrent && pCurrent->m_nColor == pTab->GetContextColor() &&
            pCurrent->m_strCaption == pTab->GetContextCaption())
        {
            pCurrent->m_rcHeader.right = pTab->GetRect().right;
            pCurrent->m_pLastTab = pTab;
            pTab->SetContextHeader(pCurrent);
            continue;
        }
        pCurrent = new CQKVRibbonTabContextHeader(pTab);
        pCurrent->m_rcHeader.SetRect(pTab->GetRect().left, m_rcCaption.top + 4, pTab->GetRect().right, m_rcCaption.bottom);
        pTab->SetContextHeader(pCurrent);
        m_arrContextHeaders.Add(pCurrent);
    }
    if (m_arrContextHeaders.GetSize() == 0)
        return;
    if (!FitContextHeaders(m_rcHeader.left, m_rcHeader.right))
    {
        for (int i = 0; i < GetTabCount(); i++)
            GetTab(i)->SetContextHeader(NULL);
        DeleteContextHeaders();
        return;
    }

    CRect rcSpan(m_arrContextHeaders[0]->m_rcHeader.left, m_rcCaption.top + 6,
                 m_arrContextHeaders[m_arrContextHeaders.GetSize() - 1]->m_rcHeader.right, m_rcCaption.bottom);
    CRect rcOverlap;
    if (rcOverlap.IntersectRect(rcSpan, m_rcCaptionText))
    {
        int W = m_rcCaptionText.Width();
        if (rcSpan.CenterPoint().x < m_rcCaptionText.CenterPoint().x)
        {
            m_rcCaptionText.left = rcSpan.right;
            m_rcCaptionText.right = QKVMin(rcSpan.right + W, m_rcHeader.right);
        }
        else
        {
            m_rcCaptionText.right = rcSpan.left;
            m_rcCaptionText.left = QKVMax(rcSpan.left - W, m_rcHeader.left);
        }
    }
}

BOOL CQKVRibbonBar::FitContextHeaders(int nLeft, int nRight)
{
    int nCount = (int)m_arrContextHeaders.GetSize();
    for (int i = 0; i < nCount && m_arrContextHeaders[i]->m_rcHeader.left < nLeft; i++)
    {
        CRect& rc = m_arrContextHeaders[i]->m_rcHeader;
        rc.left = nLeft;
        rc.right = QKVMax(rc.right, nLeft + 40);
        nLeft = rc.right;
    }
    for (int i = nCount - 1; i >= 0 && m_arrContextHeaders[i]->m_rcHeader.right > nRight; i--)
    {
        CRect& rc = m_arrContextHeaders[i]->m_rcHeader;
        rc.right = nRight;
        rc.left = QKVMin(rc.left, nRight - 40);
        nRight = rc.left;
        if (nRight < nLeft)
            return FALSE;
    }
    return TRUE;
}
