#include "dockingpane/QKVDockingPaneThemes.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPaneSidePanel.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "tabmanager/QKVTabPaintManager.h"

namespace QKVDockingPanePaintThemes
{
CQKVDockingPaneDefaultTheme::CQKVDockingPaneDefaultTheme()
{
    m_pTabPaintManager->SetAppearance(qkvTabAppearancePropertyPage);
    m_pPanelPaintManager->SetAppearance(qkvTabAppearancePropertyPage);
    m_nCaptionButtonStyle = 0;
}

void CQKVDockingPaneDefaultTheme::RefreshMetrics()
{
    CQKVDockingPanePaintManager::RefreshMetrics();
    m_clrActiveCaption.SetStandardValueSolid(GetColor(COLOR_ACTIVECAPTION));
    m_clrNormalCaption.SetStandardValueSolid(GetColor(COLOR_INACTIVECAPTION));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
}

void CQKVDockingPaneDefaultTheme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bVertical = pPane->IsCaptionVertical();
    int d = (bVertical ? rc.Width() : rc.Height()) - m_nCaptionHeight - 1;
    CRect rcCaption = bVertical ? CRect(rc.left + 2, rc.top, rc.right - d, rc.bottom)
                                : CRect(rc.left, rc.top + 2, rc.right, rc.bottom - d);
    if (bVertical)
        pDC->FillSolidRect(rc.left, rc.top, rcCaption.right + 2, rc.Height(), GetColor(COLOR_BTNFACE));
    else
        pDC->FillSolidRect(rc.left, rc.top, rc.Width(), rcCaption.bottom + 2, GetColor(COLOR_BTNFACE));
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetCaptionText(), bActive, bVertical);
}

void CQKVDockingPaneDefaultTheme::DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc)
{
    COLORREF clrFace = GetColor(COLOR_BTNFACE);
    pDC->Draw3dRect(rc, clrFace, RGB(0, 0, 0));
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, clrFace, clrFace);
    CRect rcCaption(rc.left, rc.top, rc.right, rc.top + m_nCaptionHeight + 3);
    pDC->FillSolidRect(rcCaption, clrFace);
    rcCaption.DeflateRect(1, 2, 1, 2);
    CString strTitle;
    pFrame->GetWindowText(strTitle);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    DrawCaptionPart(pDC, pFrame, rcCaption, strTitle, pFrame->IsActive(), FALSE);
    pDC->SetBkMode(nOldMode);
}

void CQKVDockingPaneDefaultTheme::DrawSidePanel(CDC* pDC, CQKVDockingPaneSidePanel* pPanel, CRect rc)
{
    pDC->FillSolidRect(rc, GetColor(COLOR_BTNFACE));
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->Draw3dRect(rc, GetColor(COLOR_WINDOWFRAME), GetColor(COLOR_WINDOWFRAME));
    BOOL bVertical = pPanel->GetDirection() == 0 || pPanel->GetDirection() == 1;
    DrawCaptionPart(pDC, pPanel, GetSidePanelCaptionRect(pPanel), pPanel->GetCaptionText(),
                    m_bHighlightActiveCaption && pPanel->IsActive(), bVertical);
    pDC->SetBkMode(nOldMode);
}

void CQKVDockingPaneDefaultTheme::DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                  const CString& strTitle, BOOL bActive, BOOL bVertical)
{
    pDC->FillSolidRect(rc, bActive ? m_clrActiveCaption.clrDark.GetColor() : m_clrNormalCaption.clrDark.GetColor());
    COLORREF clrText = !IsCaptionEnabled(pPane) ? m_clrDisabledCaptionText.GetColor()
                       : bActive               ? m_clrActiveCaptionText.GetColor()
                                               : m_clrNormalCaptionText.GetColor();
    if (bVertical)
        rc.bottom -= 2;
    else
        rc.right -= 2;
    DrawCaptionButtons(pDC, pPane->GetCaptionButtons(), rc, GetColor(COLOR_BTNTEXT), 14, 0, bVertical);

    pDC->SetTextColor(clrText);
    if (bVertical)
        rc.DeflateRect(1, 4, 0, 0);
    else
        rc.DeflateRect(4, 1, 0, 0);
    DrawCaptionIcon(pDC, pPane, rc, bVertical);
    DrawCaptionText(pDC, strTitle, rc, bVertical, FALSE);
}

BOOL CQKVDockingPaneDefaultTheme::IsCaptionEnabled(CQKVDockingPaneBase* pPane) const
{
    CQKVDockingPane* pSelected = CQKVDockingPaneCaptionButton::GetSelectedPane(pPane);
    return pSelected == NULL || (pSelected->GetEnabled() & qkvPaneEnableClient);
}

void CQKVDockingPaneDefaultTheme::DrawCaptionIcon(CDC* pDC, CQKVDockingPaneBase* pPane, CRect& rcCaption,
                                                  BOOL bVertical)
{
    if (!m_bDrawCaptionIcon)
        return;
    CSize szIcon = m_pTabPaintManager->m_szIconExtent;
    CQKVDockingPane* pSelected = CQKVDockingPaneCaptionButton::GetSelectedPane(pPane);
    CQKVImageManagerIcon* pImage = pSelected ? pSelected->GetIcon(szIcon.cx) : NULL;
    if (pImage == NULL)
        return;
    CQKVImageManagerIconHandle& hIcon = IsCaptionEnabled(pPane) ? pImage->GetIcon() : pImage->GetDisabledIcon();
    if (bVertical)
    {
        if (rcCaption.Height() < szIcon.cy)
            return;
        pImage->Draw(pDC, CPoint(rcCaption.CenterPoint().x - szIcon.cy / 2, rcCaption.top), hIcon, szIcon.cx,
                     szIcon.cy);
        rcCaption.top += szIcon.cy + 3;
    }
    else
    {
        if (rcCaption.Width() < szIcon.cx)
            return;
        pImage->Draw(pDC, CPoint(rcCaption.left, (rcCaption.top + rcCaption.bottom) / 2 - szIcon.cy / 2), hIcon,
                     szIcon.cx, szIcon.cy);
        rcCaption.left += szIcon.cx + 3;
    }
}

int CQKVDockingPaneDefaultTheme::DrawCaptionText(CDC* pDC, const CString& strTitle, CRect rcText, BOOL bVertical,
                                                 BOOL bCalcWidth)
{
    if (strTitle.IsEmpty())
        return 0;
    if (bVertical)
    {
        CQKVFontDC font(pDC, &m_fntCaptionVertical);
        CSize sz = pDC->GetTextExtent(strTitle);
        if (rcText.top < rcText.bottom)
        {
            // The font turns the text downwards: it starts at the top and runs leftwards from l + height.
            int l = rcText.right - (rcText.right - sz.cy - rcText.left) / 2;
            CRect rc(l, rcText.top, l + rcText.Height(), rcText.bottom);
            pDC->DrawText(strTitle, rc, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);
        }
        return sz.cx;
    }
    CQKVFontDC font(pDC, &m_fntCaption);
    pDC->DrawText(strTitle, rcText, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    if (!bCalcWidth)
        return 0;
    CRect rcCalc(0, 0, 0, 0);
    pDC->DrawText(strTitle, rcCalc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return rcCalc.Width();
}
}
