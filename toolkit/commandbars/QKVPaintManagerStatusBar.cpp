// The status bar's drawing in the plain look; themes override what they draw differently.
#include "QKVPaintManager.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "QKVStatusBar.h"

// Covers the whole client area, so it has to run before the panes and the gripper are drawn.
void CQKVPaintManager::FillStatusBar(CDC* pDC, CQKVStatusBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
}

// Draw3dRect takes the top and left colour first, so swapping the two colours is all that turns a
// raised edge into a sunken one.
void CQKVPaintManager::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bLastPane)
{
    (void)bLastPane;
    // A pop-out pane stands out; every other pane is sunk into the bar.
    if (pPane->IsPopoutStyle())
        pDC->Draw3dRect(rc, GetColor(COLOR_3DHIGHLIGHT), GetColor(COLOR_3DSHADOW));
    else
        pDC->Draw3dRect(rc, GetColor(COLOR_3DSHADOW), GetColor(COLOR_3DHIGHLIGHT));
}

// Draws outside rc, in the two pixel columns to its left: with rc.left at 100 the shadow fills
// column 98 and the highlight column 99. The layout has to leave that gap free.
void CQKVPaintManager::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane)
{
    (void)pPane;
    // One etched line in the group gap before the pane.
    CRect rcLine(rc.left - 2, rc.top, rc.left - 1, rc.bottom);
    pDC->FillSolidRect(rcLine, GetColor(COLOR_3DSHADOW));
    rcLine.OffsetRect(1, 0);
    pDC->FillSolidRect(rcLine, GetColor(COLOR_3DHIGHLIGHT));
}

void CQKVPaintManager::DrawStatusBarPaneButton(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane)
{
    CQKVStatusBar* pBar = pPane->GetStatusBar();
    BOOL bHot = pBar && pBar->GetHotPane() == pPane;
    // An idle button gets no frame, so what was painted beneath it stays visible. A pane without a
    // bar cannot be hot but is still drawn while pressed.
    if (!bHot && !pPane->IsPressed())
        return;
    DrawRectangle(pDC, rc, bHot, pPane->IsPressed(), pPane->IsEnabled(), FALSE, FALSE, qkvBarTypeNormal,
                  qkvBarTop);
}

// Paints in layers, background, button frame, icon and then text, each over the one before, so the
// order of the steps matters.
void CQKVPaintManager::DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane)
{
    // A bordered pane gives up one pixel on each side, which keeps the background and button frame
    // off the border line.
    if (!(pPane->GetStyle() & SBPS_NOBORDERS))
        rc.DeflateRect(1, 1);
    // A colour of -1 means the pane has none of its own, and the bar's fill shows through.
    if (pPane->GetBackgroundColor() != (COLORREF)-1)
        pDC->FillSolidRect(rc, pPane->GetBackgroundColor());
    if (pPane->IsButton())
        DrawStatusBarPaneButton(pDC, rc, pPane);

    CRect rcContent(rc.left + pPane->GetPadding().left, rc.top + pPane->GetPadding().top,
                    rc.right - pPane->GetPadding().right, rc.bottom - pPane->GetPadding().bottom);
    if (CQKVImageManagerIcon* pImage = pPane->GetImage())
    {
        CSize szIcon(pImage->GetWidth(), pImage->GetHeight());
        CPoint pt(rcContent.left, rcContent.CenterPoint().y - szIcon.cy / 2);
        DrawImage(pDC, pt, szIcon, pImage, FALSE, pPane->IsPressed(), pPane->IsEnabled(), FALSE, FALSE, FALSE);
        // The icon pushes the text to the right: with rcContent.left at 10 and an icon 16 wide,
        // the text starts at 10 + 16 + 2 = 28.
        rcContent.left += szIcon.cx + 2;
    }

    CQKVStatusBar* pBar = pPane->GetStatusBar();
    // The icon is already drawn at this point, so a disabled pane whose bar hides disabled text
    // still shows it. Without a bar the text is drawn.
    if (pPane->GetText().IsEmpty() || (!pPane->IsEnabled() && pBar && !pBar->GetDrawDisabledText()))
        return;
    COLORREF clrText = pPane->GetTextColor();
    // Being disabled outranks the pane's own colour; for an enabled pane, -1 selects the theme's
    // status text colour.
    if (!pPane->IsEnabled())
        clrText = GetColor(COLOR_GRAYTEXT);
    else if (clrText == (COLORREF)-1)
        clrText = m_clrStatusTextColor;
    CQKVFontDC fontDC(pDC, pPane->GetTextFont(), clrText);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    static const UINT kAlign[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    int nAlign = pPane->GetTextAlignment();
    // An alignment outside 0 to 2 falls back to left, which keeps the index inside the table.
    UINT nFormat = kAlign[nAlign >= 0 && nAlign <= 2 ? nAlign : 0] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                   DT_END_ELLIPSIS;
    pDC->DrawText(pPane->GetText(), rcContent, nFormat);
    pDC->SetBkMode(nOldMode);
}

void CQKVPaintManager::DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CQKVStatusBarSwitchPane* pPane)
{
    (void)rc;
    CQKVStatusBar* pBar = pPane->GetStatusBar();
    CQKVImageManager* pImageManager = pBar ? pBar->GetImageManager() : NULL;
    for (int i = 0; i < pPane->GetSwitchCount(); i++)
    {
        CQKVStatusBarSwitchPane::SWITCH* pSwitch = pPane->GetSwitch(i);
        CRect rcSwitch = pPane->GetSwitchRect(i);
        if (pSwitch->bChecked || pSwitch->bHighlighted || pSwitch->bPressed)
            DrawRectangle(pDC, rcSwitch, pSwitch->bHighlighted, pSwitch->bPressed, pSwitch->bEnabled,
                          pSwitch->bChecked, FALSE, qkvBarTypeNormal, qkvBarTop);
        // Without a bar or an image manager the switch has no icon, but the state frame above is
        // drawn all the same.
        CQKVImageManagerIcon* pImage = pImageManager ? pImageManager->GetImage(pSwitch->nID, 16) : NULL;
        if (pImage)
        {
            CSize szIcon(pImage->GetWidth(), pImage->GetHeight());
            CPoint pt(rcSwitch.CenterPoint().x - szIcon.cx / 2, rcSwitch.CenterPoint().y - szIcon.cy / 2);
            DrawImage(pDC, pt, szIcon, pImage, pSwitch->bHighlighted, pSwitch->bPressed, pSwitch->bEnabled,
                      pSwitch->bChecked, FALSE, FALSE);
        }
    }
}

void CQKVPaintManager::DrawStatusBarGripper(CDC* pDC, CRect rcClient)
{
    int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
    CRect rc(rcClient.right - cx, rcClient.bottom - cy, rcClient.right, rcClient.bottom);
    // Three diagonal ridges in the corner.
    COLORREF clrShadow = GetColor(COLOR_3DSHADOW), clrLight = GetColor(COLOR_3DHIGHLIGHT);
    // The offsets 4, 8 and 12 give ridges of 3, 7 and 11 steps, each step one pixel right and one
    // up. For n = 0, x runs from right - 4 to right - 2 while y runs from bottom - 2 to bottom -
    // 4. The inner limit stops a ridge when the gripper is narrower than that.
    for (int n = 0; n < 3; n++)
    {
        int nOffset = 4 + n * 4;
        for (int i = 0; i < nOffset - 1 && i < rc.Width(); i++)
        {
            int x = rc.right - nOffset + i, y = rc.bottom - 2 - i;
            pDC->SetPixel(x, y, clrShadow);
            pDC->SetPixel(x + 1, y, clrShadow);
            pDC->SetPixel(x + 2, y, clrLight);
        }
    }
}
