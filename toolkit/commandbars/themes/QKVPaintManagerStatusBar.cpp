// The status bar's drawing in the plain look; themes override what they draw differently.
#include "commandbars/themes/QKVPaintManager.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVMarkupServices.h"
#include "commandbars/bars/QKVStatusBar.h"

#include <climits>

BOOL CQKVPaintManager::IsStatusBarThemed()
{
    return m_bThemedStatusBar && m_themeStatusBar.IsAppThemed();
}

void CQKVPaintManager::FillStatusBar(CDC* pDC, CQKVStatusBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    if (IsStatusBarThemed())
        m_themeStatusBar.DrawThemeBackground(pDC->GetSafeHdc(), 0, 0, rc, NULL);
    else
        pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
}

void CQKVPaintManager::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane)
{
    if (IsStatusBarThemed())
        m_themeStatusBar.DrawThemeBackground(pDC->GetSafeHdc(), bGripperPane ? 2 : 1, 0, rc, NULL);
    else if (!pPane->IsButton())
        Draw3dRect(pDC, rc, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
}

void CQKVPaintManager::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane)
{
    (void)pPane;
    // An etched groove in the group gap before the pane.
    Draw3dRect(pDC, CRect(rc.left - 2, rc.top, rc.left, rc.bottom), COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
}

BOOL CQKVPaintManager::DrawStatusBarPaneButton(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane)
{
    CQKVStatusBar* pBar = pPane->GetStatusBar();
    BOOL bHot = pBar && pBar->GetHotPane() == pPane;
    if (!bHot && !pPane->IsPressed() && !pPane->IsPopoutStyle())
        return FALSE;
    DrawRectangle(pDC, rc, bHot, pPane->IsPressed(), pPane->IsEnabled(), pPane->IsPopoutStyle(), FALSE,
                  qkvBarTypeNormal, qkvBarBottom);
    return TRUE;
}

// Draws a status bar pane's content inside its padding: its own background colour, the button face of a
// button pane, then the icon and the text or markup in the pane's font and colour (grey when disabled,
// and left out then unless the bar shows disabled text). Centred or right-aligned content moves as one
// block of icon and text, and stays at the left when it is too wide.
void CQKVPaintManager::DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane)
{
    CQKVStatusBar* pBar = pPane->GetStatusBar();
    BOOL bEnabled = pPane->IsEnabled();
    BOOL bDrawText = bEnabled || !pBar || pBar->GetDrawDisabledText();

    if (pPane->GetBackgroundColor() != (COLORREF)-1)
    {
        CRect rcFill(rc);
        if (!(pPane->GetStyle() & SBPS_NOBORDERS))
            rcFill.DeflateRect(1, 1);
        pDC->FillSolidRect(rcFill, pPane->GetBackgroundColor());
    }
    if (pPane->IsButton())
        DrawStatusBarPaneButton(pDC, rc, pPane);

    CQKVFontDC fontDC(pDC, pPane->GetTextFont());
    CRect rcPadding = pPane->GetPadding();
    rc.DeflateRect(rcPadding.left, rcPadding.top, rcPadding.right, rcPadding.bottom);

    BOOL bHot = pBar && pBar->GetHotPane() == pPane;
    COLORREF clrText;
    if (pPane->IsButton() && (bHot || pPane->IsPressed()))
        clrText = GetRectangleTextColor(bHot, pPane->IsPressed(), bEnabled, FALSE, FALSE, qkvBarTypeNormal,
                                        qkvBarBottom);
    else
        clrText = m_clrStatusTextColor;
    if (!bEnabled)
        clrText = GetColor(COLOR_GRAYTEXT);
    else if (pPane->GetTextColor() != (COLORREF)-1)
        clrText = pPane->GetTextColor();

    // Markup takes the pane's font and colour as its defaults.
    CQKVMarkupUIElement* pMarkup = pPane->GetMarkupUIElement();
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    if (pMarkup && pBar)
    {
        CFont* pFont = pPane->GetTextFont();
        pServices->pfnSetDefaultFont(pBar->GetMarkupContext(), pFont ? (HFONT)pFont->GetSafeHandle() : NULL, clrText);
    }

    // Centred and right-aligned content moves as a whole (icon and text); too wide, it stays at the left.
    CQKVImageManagerIcon* pImage = pPane->GetImage();
    const CString& strText = pPane->GetText();
    int nAlign = pPane->GetTextAlignment();
    if (nAlign == 1 || nAlign == 2)
    {
        int nWidth = pMarkup ? pServices->pfnMeasureElement(pMarkup, INT_MAX, INT_MAX).cx
                     : strText.IsEmpty() ? 0
                                         : pDC->GetTextExtent(strText, strText.GetLength()).cx;
        if (pImage)
            nWidth += pImage->GetWidth() + (strText.IsEmpty() ? 0 : 2);
        if (nWidth < rc.Width())
            rc.left = nAlign == 2 ? rc.right - nWidth : (rc.left + rc.right - nWidth) / 2;
    }
    if (pImage)
    {
        CSize szIcon(pImage->GetWidth(), pImage->GetHeight());
        if (rc.left + szIcon.cx <= rc.right)
            DrawImage(pDC, CPoint(rc.left, (rc.top + rc.bottom - szIcon.cy) / 2), szIcon, pImage, FALSE, FALSE,
                      bEnabled, FALSE, FALSE, FALSE);
        rc.left += szIcon.cx + 2;
    }
    if (strText.IsEmpty() || !bDrawText)
        return;
    if (pMarkup)
    {
        // The element arranges itself in the whole padded rectangle; it alone decides where in the height it stands.
        pServices->pfnMeasureElement(pMarkup, rc.Width(), INT_MAX);
        pServices->pfnRenderElement(pMarkup, pDC->GetSafeHdc(), rc);
        return;
    }
    COLORREF clrOld = pDC->SetTextColor(clrText);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(strText, rc, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
}

// Draws the switch icon centred in its button, in the switch's state.
void CQKVPaintManager::DrawStatusBarSwitchIcon(CDC* pDC, CRect rcSwitch, CQKVStatusBarSwitchPane* pPane, int nIndex)
{
    const CQKVStatusBarSwitchPane::SWITCH& sw = *pPane->GetSwitch(nIndex);
    CQKVStatusBar* pBar = pPane->GetStatusBar();
    CQKVImageManager* pImageManager = pBar ? pBar->GetImageManager() : NULL;
    CQKVImageManagerIcon* pImage = pImageManager ? pImageManager->GetImage(sw.nID, 0) : NULL;
    if (!pImage)
        return;
    CSize szIcon(pImage->GetWidth(), pImage->GetHeight());
    CPoint pt((rcSwitch.left + rcSwitch.right - szIcon.cx) / 2, (rcSwitch.top + rcSwitch.bottom - szIcon.cy) / 2);
    BOOL bEnabled = pPane->IsEnabled() && sw.bEnabled;
    DrawImage(pDC, pt, szIcon, pImage, FALSE, FALSE, bEnabled, bEnabled && sw.bChecked, FALSE, FALSE);
}

int CQKVPaintManager::DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CQKVStatusBarSwitchPane* pPane)
{
    int nCount = pPane->GetSwitchCount();
    if (!pDC)
    {
        for (int i = 0; i < nCount; i++)
            pPane->GetSwitch(i)->nWidth = CQKVStatusBarSwitchPane::kSwitchWidth;
        return CQKVStatusBarSwitchPane::kSwitchWidth * nCount;
    }
    CRect rcSwitch(rc.left, rc.top, rc.left, rc.bottom);
    for (int i = 0; i < nCount; i++)
    {
        CQKVStatusBarSwitchPane::SWITCH* pSwitch = pPane->GetSwitch(i);
        rcSwitch.left = rcSwitch.right;
        rcSwitch.right = rcSwitch.left + pSwitch->nWidth;
        DrawRectangle(pDC, rcSwitch, pSwitch->bHighlighted, pSwitch->bPressed, pPane->IsEnabled() && pSwitch->bEnabled,
                      pSwitch->bChecked, FALSE, qkvBarTypeNormal, qkvBarTop);
        DrawStatusBarSwitchIcon(pDC, rcSwitch, pPane, i);
    }
    return 0;
}

void CQKVPaintManager::DrawStatusBarGripper(CDC* pDC, CRect rcClient)
{
    if (IsStatusBarThemed())
    {
        CRect rc(rcClient.right - 18, rcClient.top, rcClient.right, rcClient.bottom);
        m_themeStatusBar.DrawThemeBackground(pDC->GetSafeHdc(), 3, 0, rc, NULL);
        return;
    }
    // Three diagonal ridges in the corner: two shadow lines and a highlight each.
    int W = rcClient.Width(), H = rcClient.Height();
    for (int o = 0; o <= 8; o += 4)
    {
        DrawLine(pDC, W - o - 3, H - 2, W - 1, H - o - 4, COLOR_3DSHADOW);
        DrawLine(pDC, W - o - 4, H - 2, W - 1, H - o - 5, COLOR_3DSHADOW);
        DrawLine(pDC, W - o - 5, H - 2, W - 1, H - o - 6, COLOR_3DHIGHLIGHT);
    }
}
