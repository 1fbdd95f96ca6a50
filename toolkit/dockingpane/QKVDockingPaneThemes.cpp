/*
 * Paints docking panes in several looks: group captions, floating frames, side panels and the tab
 * and splitter colours that go with them. A theme's constructor picks tab appearances and fixed
 * options, and its RefreshMetrics runs a parent version first and then overwrites the colours it
 * wants different, so the last write wins. The drawing methods read those colours and therefore
 * need a refresh before them. DrawCaption, DrawFloatingFrame and DrawSidePanel work out a caption
 * strip and paint its ground, then pass it to DrawCaptionPart, which adds buttons, icon and title.
 * CreateTheme at the end maps a theme id to a new object.
 */
#include "dockingpane/QKVDockingPaneThemes.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPaneSidePanel.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"
#include "dockingpane/QKVDockingPaneAutoHidePanel.h"
#include "dockingpane/QKVDockingPaneSplitterWnd.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include "common/QKVColorManager.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVDrawHelpers.h"

namespace QKVDockingPanePaintThemes
{
// Derived constructors run after this one, so a theme that wants other tabs or another button
// style simply sets them again.
CQKVDockingPaneDefaultTheme::CQKVDockingPaneDefaultTheme()
{
    m_pTabPaintManager->SetAppearance(qkvTabAppearancePropertyPage);
    m_pPanelPaintManager->SetAppearance(qkvTabAppearancePropertyPage);
    m_nCaptionButtonStyle = 0;
}

// The base refresh has to come first because the caption colours set below replace what it leaves.
// The captions are solid here, while later themes put gradients into the same two members.
void CQKVDockingPaneDefaultTheme::RefreshMetrics()
{
    CQKVDockingPanePaintManager::RefreshMetrics();
    m_clrActiveCaption.SetStandardValueSolid(GetColor(COLOR_ACTIVECAPTION));
    m_clrNormalCaption.SetStandardValueSolid(GetColor(COLOR_INACTIVECAPTION));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
}

// Paints the ground in the face colour slightly past the strip, then hands the strip itself to
// DrawCaptionPart. rc is the rectangle of the whole group, not of the caption.
void CQKVDockingPaneDefaultTheme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bVertical = pPane->IsCaptionVertical();
    // d is the part of the group that lies beyond the caption. With a group 200 high and a caption
    // height of 17, d is 182, so the strip ends at 200 - 182 = 18 and, starting at 2, is 16 pixels
    // thick.
    int d = (bVertical ? rc.Width() : rc.Height()) - m_nCaptionHeight - 1;
    CRect rcCaption = bVertical ? CRect(rc.left + 2, rc.top, rc.right - d, rc.bottom)
                                : CRect(rc.left, rc.top + 2, rc.right, rc.bottom - d);
    // The last size argument is a coordinate plus 2 and not a difference, so the fill fits only
    // when rc starts at 0,0. With a caption height of 17 the ground is then 18 + 2 = 20 pixels
    // thick, which leaves two pixels of face colour on either side of the strip.
    if (bVertical)
        pDC->FillSolidRect(rc.left, rc.top, rcCaption.right + 2, rc.Height(), GetColor(COLOR_BTNFACE));
    else
        pDC->FillSolidRect(rc.left, rc.top, rc.Width(), rcCaption.bottom + 2, GetColor(COLOR_BTNFACE));
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetCaptionText(), bActive, bVertical);
}

// Draws three nested frames of one pixel, moving rc inwards between them, and then the caption
// strip inside the second one. The strip starts on the innermost frame and paints over its top
// edge.
void CQKVDockingPaneDefaultTheme::DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc)
{
    COLORREF clrFace = GetColor(COLOR_BTNFACE);
    pDC->Draw3dRect(rc, clrFace, RGB(0, 0, 0));
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, clrFace, clrFace);
    CRect rcCaption(rc.left, rc.top, rc.right, rc.top + m_nCaptionHeight + 3);
    CQKVBufferDC dcStrip(pDC->GetSafeHdc(), rcCaption);
    dcStrip.FillSolidRect(rcCaption, clrFace);
    // The strip is m_nCaptionHeight + 3 thick and loses two pixels above and below. For a caption
    // height of 17 that is 20 - 4 = 16, the same thickness as a docked caption gets in
    // DrawCaption.
    rcCaption.DeflateRect(1, 2, 1, 2);
    CString strTitle;
    pFrame->GetWindowText(strTitle);
    dcStrip.SetBkMode(TRANSPARENT);
    DrawCaptionPart(&dcStrip, pFrame, rcCaption, strTitle, m_bHighlightActiveCaption && pFrame->IsActive(), FALSE);
}

// Fills the panel and frames it before the caption goes on top. The caller's background mode is
// put back at the end, because the title needs TRANSPARENT only while it is drawn.
void CQKVDockingPaneDefaultTheme::DrawSidePanel(CDC* pDC, CQKVDockingPaneSidePanel* pPanel, CRect rc)
{
    pDC->FillSolidRect(rc, GetColor(COLOR_BTNFACE));
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->Draw3dRect(rc, GetColor(COLOR_WINDOWFRAME), GetColor(COLOR_WINDOWFRAME));
    // Directions 0 and 1 have their caption strip along a vertical edge, so the title and the
    // buttons run from top to bottom there.
    BOOL bVertical = pPanel->GetDirection() == 0 || pPanel->GetDirection() == 1;
    DrawCaptionPart(pDC, pPanel, GetSidePanelCaptionRect(pPanel), pPanel->GetCaptionText(),
                    m_bHighlightActiveCaption && pPanel->IsActive(), bVertical);
    pDC->SetBkMode(nOldMode);
}

// Covers the whole strip with the dark end of the caption colour, then draws the content over it.
// The glyphs use the button text colour, whatever the caption's state, while the title colour
// follows the active and enabled state.
void CQKVDockingPaneDefaultTheme::DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                  const CString& strTitle, BOOL bActive, BOOL bVertical)
{
    pDC->FillSolidRect(rc, bActive ? m_clrActiveCaption.clrDark.GetColor() : m_clrNormalCaption.clrDark.GetColor());
    DrawCaptionContent(pDC, pPane, rc, strTitle, GetColor(COLOR_BTNTEXT), GetCaptionTextColor(pPane, bActive), 14, 0,
                       bVertical);
}

// Unlike GetCaptionTextColor this does not look at the enabled state, so the button glyphs keep
// their colour on a disabled pane.
COLORREF CQKVDockingPaneDefaultTheme::GetCaptionGlyphColor(BOOL bActive) const
{
    return bActive ? m_clrActiveCaptionText.GetColor() : m_clrNormalCaptionText.GetColor();
}

// Disabled is tested before active: the caption of a disabled pane shows the disabled colour even
// while its group has the focus.
COLORREF CQKVDockingPaneDefaultTheme::GetCaptionTextColor(CQKVDockingPaneBase* pPane, BOOL bActive) const
{
    return !IsCaptionEnabled(pPane) ? m_clrDisabledCaptionText.GetColor()
           : bActive               ? m_clrActiveCaptionText.GetColor()
                                   : m_clrNormalCaptionText.GetColor();
}

// The shared inside of a caption: buttons first, then the icon, then the title. rc is a copy, so
// the insets made here do not reach the caller. The icon has to come before the title because
// DrawCaptionIcon moves the near end of rc past itself.
void CQKVDockingPaneDefaultTheme::DrawCaptionContent(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                     const CString& strTitle, COLORREF clrGlyph, COLORREF clrText,
                                                     int nButtonSize, int nButtonGap, BOOL bVertical)
{
    // Keeps two pixels free at the far end, which is the bottom of a vertical caption and the
    // right of a horizontal one, before the buttons are placed.
    if (bVertical)
        rc.bottom -= 2;
    else
        rc.right -= 2;
    DrawCaptionButtons(pDC, pPane->GetCaptionButtons(), rc, clrGlyph, nButtonSize, nButtonGap, bVertical);
    pDC->SetTextColor(clrText);
    if (bVertical)
        rc.DeflateRect(1, 4, 0, 0);
    else
        rc.DeflateRect(4, 1, 0, 0);
    DrawCaptionIcon(pDC, pPane, rc, bVertical);
    DrawCaptionText(pDC, strTitle, rc, bVertical, FALSE);
}

// Only the client bit of the selected pane's enabled flags counts. A node without a selected pane
// is treated as enabled, so an empty caption is not greyed.
BOOL CQKVDockingPaneDefaultTheme::IsCaptionEnabled(CQKVDockingPaneBase* pPane) const
{
    CQKVDockingPane* pSelected = CQKVDockingPaneCaptionButton::GetSelectedPane(pPane);
    return pSelected == NULL || (pSelected->GetEnabled() & qkvPaneEnableClient);
}

// Draws the selected pane's icon centred across the caption and moves the near end of rcCaption
// past it plus 3 pixels. With a 16 pixel icon and a left of 4, the title then starts at 23. When
// no icon is drawn, rcCaption stays as it was and the title takes the whole room.
void CQKVDockingPaneDefaultTheme::DrawCaptionIcon(CDC* pDC, CQKVDockingPaneBase* pPane, CRect& rcCaption,
                                                  BOOL bVertical)
{
    if (!m_bDrawCaptionIcon)
        return;
    CSize szIcon = m_pTabPaintManager->m_szIconExtent;
    CQKVDockingPane* pSelected = CQKVDockingPaneCaptionButton::GetSelectedPane(pPane);
    // The image is looked up by the icon width of the tab paint manager, so caption icons and tab
    // icons share one size.
    CQKVImageManagerIcon* pImage = pSelected ? pSelected->GetIcon(szIcon.cx) : NULL;
    if (pImage == NULL)
        return;
    CQKVImageManagerIconHandle& hIcon = IsCaptionEnabled(pPane) ? pImage->GetIcon() : pImage->GetDisabledIcon();
    if (bVertical)
    {
        // An icon that does not fit is left out altogether and not cut; the title then gets the
        // space instead.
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

// Draws the title and reports its length along the caption. Vertical text returns its length
// whatever bCalcWidth says, horizontal text returns 0 unless asked. The length is that of the full
// title, not of the one shortened with an ellipsis, so it can reach past the caption and callers
// must compare it with the end before drawing behind it.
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
            // DrawText shortens a title by the width of its rectangle, so this one is as wide as
            // the caption is tall. The turned text then falls outside the rectangle, and without
            // DT_NOCLIP it would be cut away.
            CRect rc(l, rcText.top, l + rcText.Height(), rcText.bottom);
            pDC->DrawText(strTitle, rc, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);
        }
        return sz.cx;
    }
    CQKVFontDC font(pDC, &m_fntCaption);
    pDC->DrawText(strTitle, rcText, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    if (!bCalcWidth)
        return 0;
    // DT_CALCRECT only measures and draws nothing. It widens the empty rectangle to the full
    // single line, as no ellipsis flag is passed.
    CRect rcCalc(0, 0, 0, 0);
    pDC->DrawText(strTitle, rcCalc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return rcCalc.Width();
}

namespace
{
// Horizontal captions trim their right end, vertical ones their bottom.
void Trim(CRect& rc, int n, BOOL bVertical)
{
    if (bVertical)
        rc.bottom -= n;
    else
        rc.right -= n;
}
}

// Grippered.

CQKVDockingPaneGripperedTheme::CQKVDockingPaneGripperedTheme() { m_nCaptionButtonStyle = 1; }

// Active and inactive captions get the same face and text colours, so with these values a caption
// does not change colour with the focus. Themes that build on this one set their own colours after
// calling it.
void CQKVDockingPaneGripperedTheme::RefreshMetrics()
{
    CQKVDockingPaneDefaultTheme::RefreshMetrics();
    m_clrActiveCaption.SetStandardValueSolid(GetColor(COLOR_BTNFACE));
    m_clrNormalCaption.SetStandardValueSolid(GetColor(COLOR_BTNFACE));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
}

// The same layout as in the default theme, but the gap before the strip comes from the caption
// margin. A theme with a zero margin gets a strip that starts at the edge: with a caption height
// of 17 it is 18 pixels thick.
void CQKVDockingPaneGripperedTheme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bVertical = pPane->IsCaptionVertical();
    int d = (bVertical ? rc.Width() : rc.Height()) - m_nCaptionHeight - 1;
    int nInset = m_rcCaptionMargin.top;
    CRect rcCaption = bVertical ? CRect(rc.left + nInset, rc.top, rc.right - d, rc.bottom)
                                : CRect(rc.left, rc.top + nInset, rc.right, rc.bottom - d);
    if (bVertical)
        pDC->FillSolidRect(rc.left, rc.top, rcCaption.right + 2, rc.Height(), GetColor(COLOR_BTNFACE));
    else
        pDC->FillSolidRect(rc.left, rc.top, rc.Width(), rcCaption.bottom + 2, GetColor(COLOR_BTNFACE));
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetCaptionText(), bActive, bVertical);
}

// Draws no background of its own, so the strip must already be filled when this is called. The
// order is buttons, icon, title, and last the bars in the space left behind the title.
void CQKVDockingPaneGripperedTheme::DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                    const CString& strTitle, BOOL bActive, BOOL bVertical)
{
    COLORREF clrText = GetCaptionTextColor(pPane, bActive);
    Trim(rc, 2, bVertical);
    DrawCaptionButtons(pDC, pPane->GetCaptionButtons(), rc, GetCaptionGlyphColor(bActive), 14, 2, bVertical);
    if (bVertical)
        rc.DeflateRect(1, 4, 0, 2);
    else
        rc.DeflateRect(4, 1, 2, 0);
    // With an empty title neither the text nor the icon is drawn, and the bars begin at 4, which
    // is where the text would start in a caption that begins at 0.
    int nStart = 4;
    if (!strTitle.IsEmpty())
    {
        pDC->SetTextColor(clrText);
        DrawCaptionIcon(pDC, pPane, rc, bVertical);
        int w = DrawCaptionText(pDC, strTitle, rc, bVertical, TRUE);
        // The near end of rc has already moved past the icon here. A text inset of 4, a 16 pixel
        // icon and its gap of 3 give 23; a title 50 pixels long then puts the start of the bars at
        // 23 + 50 + 4 = 77.
        nStart = (bVertical ? rc.top : rc.left) + w + 4;
    }
    // Two raised bars from the text to the far end, around the caption's centre line.
    int nEnd = bVertical ? rc.bottom : rc.right;
    int m = bVertical ? rc.CenterPoint().x : rc.CenterPoint().y;
    // A long title reports its full length, so the start can lie beyond the end. Without this test
    // the bars would get a negative length.
    if (nStart >= nEnd)
        return;
    // The bars are 3 pixels thick and leave the centre line free. With m at 9 they cover 6 to 8
    // and 10 to 12.
    for (int nOffset : {-3, 1})
    {
        if (bVertical)
            pDC->Draw3dRect(m + nOffset, nStart, 3, nEnd - nStart, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
        else
            pDC->Draw3dRect(nStart, m + nOffset, nEnd - nStart, 3, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
    }
}

// Explorer.

CQKVDockingPaneExplorerTheme::CQKVDockingPaneExplorerTheme()
{
    m_bBoldCaptionFont = FALSE;
    // With a zero margin the inherited DrawCaption starts the strip directly at the edge of the
    // group.
    m_rcCaptionMargin.SetRect(0, 0, 0, 0);
    m_nCaptionFontGap = 9;
    m_nCaptionButtonStyle = 5;
}

// Whether Windows visual styles are on is decided again at each refresh, and both the tab rows and
// DrawCaptionPart follow the result through m_themeRebar.
void CQKVDockingPaneExplorerTheme::RefreshMetrics()
{
    CQKVDockingPaneGripperedTheme::RefreshMetrics();
    m_themeRebar.OpenThemeData(NULL, L"REBAR");
    for (CQKVTabPaintManager* pTabs : {m_pTabPaintManager, m_pPanelPaintManager})
    {
        if (m_themeRebar.HasThemeData())
        {
            pTabs->SetAppearance(qkvTabAppearancePropertyPage);
            pTabs->SetColor(qkvTabColorWinXP);
        }
        else
        {
            // Without visual styles the two tab rows differ: auto-hide panels get flat tabs and
            // tab groups the Visual Studio ones.
            pTabs->SetAppearance(pTabs == m_pPanelPaintManager ? qkvTabAppearanceFlat : qkvTabAppearanceVisualStudio);
        }
        pTabs->m_bHighlightHotTab = m_themeRebar.HasThemeData();
    }
}

// An Explorer-look caption: with visual styles, the rebar background drawn as one band over the whole
// site and shown only through this caption, so neighbouring captions line up; then the usual content.
void CQKVDockingPaneExplorerTheme::DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                   const CString& strTitle, BOOL bActive, BOOL bVertical)
{
    if (m_themeRebar.HasThemeData())
    {
        // The band is measured from the node's window, so a node that has none yet gets no caption
        // at all, neither background nor content.
        HWND hWnd = pPane->GetPaneHwnd();
        if (hWnd == NULL)
            return;
        // One band across the whole site: the node's rectangle grown to the site's edges.
        CRect rcBand;
        // A floating frame is measured by its whole window, moved to 0,0, and is not stretched to
        // the site. Other nodes start from their client rectangle and are grown below.
        if (pPane->GetType() == qkvPaneTypeMiniWnd)
        {
            ::GetWindowRect(hWnd, &rcBand);
            rcBand.OffsetRect(-rcBand.left, -rcBand.top);
        }
        else
        {
            ::GetClientRect(hWnd, &rcBand);
            CRect rcWindow, rcSite;
            ::GetWindowRect(hWnd, &rcWindow);
            CWnd* pSite = pPane->GetDockingSite();
            // Without a docking site the two rectangles stay equal, the differences below are zero
            // and the band is just the node's own client area.
            rcSite = rcWindow;
            if (pSite && pSite->GetSafeHwnd())
                pSite->GetWindowRect(&rcSite);
            // Moves the band's edges out to those of the site, in the node's coordinates. For a
            // node from 200 to 400 in a site from 0 to 1000, the client range 0 to 200 becomes
            // -200 to 800, which is the full 1000 pixels.
            rcBand.left += rcSite.left - rcWindow.left;
            rcBand.top += rcSite.top - rcWindow.top;
            rcBand.right += rcSite.right - rcWindow.right;
            rcBand.bottom += rcSite.bottom - rcWindow.bottom;
        }
        m_themeRebar.DrawThemeBackground(pDC->GetSafeHdc(), 0, 0, rcBand, rc);
    }
    DrawCaptionContent(pDC, pPane, rc, strTitle, GetCaptionGlyphColor(bActive), GetCaptionTextColor(pPane, bActive), 16,
                       2, bVertical);
}

// Office.

class CQKVDockingPaneOfficeTheme::COfficePanelColorSet : public CQKVTabPaintManager::CColorSetVisualStudio
{
public:
    // The text colours are changed only for the flat appearance. The appearance is read at each
    // refresh, so changing it takes effect here with the next one.
    void RefreshMetrics() override
    {
        CColorSetVisualStudio::RefreshMetrics();
        if (m_pPaintManager->GetAppearance() == qkvTabAppearanceFlat)
        {
            m_clrTabText.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
            m_clrSelectedTabText.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
        }
    }
};

// The panel's colour set is created here and handed to its paint manager; the theme keeps no
// pointer to it. Gradient captions are off unless a derived constructor turns them on.
CQKVDockingPaneOfficeTheme::CQKVDockingPaneOfficeTheme() : m_bGradientCaption(FALSE)
{
    m_pPanelPaintManager->SetAppearance(qkvTabAppearanceFlat);
    m_pPanelPaintManager->SetColorSet(new COfficePanelColorSet());
    m_pTabPaintManager->SetAppearance(qkvTabAppearanceVisualStudio);
    m_bBoldCaptionFont = FALSE;
}

// The grippered refresh sets plain face colours, so these gradients and text colours must be
// written after it. An inactive caption takes the button text colour because FillCaptionPart may
// leave it without a fill.
void CQKVDockingPaneOfficeTheme::RefreshMetrics()
{
    CQKVDockingPaneGripperedTheme::RefreshMetrics();
    m_clrActiveCaption.SetStandardValue(GetColor(COLOR_ACTIVECAPTION), GetColor(COLOR_GRADIENTACTIVECAPTION), 0.5f);
    m_clrNormalCaption.SetStandardValue(GetColor(COLOR_INACTIVECAPTION), ::GetSysColor(COLOR_GRADIENTINACTIVECAPTION),
                                        0.5f);
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
}

// Paints the ground of a caption and returns the colour the button glyphs need on it. With
// gradients on, both states are filled. With them off, an active caption is filled solid, an
// inactive one only gets an outline, and an inactive side panel caption is left untouched.
COLORREF CQKVDockingPaneOfficeTheme::FillCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, BOOL bActive,
                                                     BOOL bVertical)
{
    const CQKVPaintManagerColorGradient& grc = bActive ? m_clrActiveCaption : m_clrNormalCaption;
    if (m_bGradientCaption)
    {
        // The direction flag is the reverse of the one that the Visual Studio 2005 and Office 2003
        // captions pass, so this gradient runs the other way relative to the caption.
        QKVGetDrawHelpers()->GradientFill(pDC, rc, grc.clrLight.GetColor(), grc.clrDark.GetColor(), !bVertical);
        return GetCaptionGlyphColor(bActive);
    }
    if (bActive)
    {
        // A flat active caption uses the light end of the gradient, unlike the default theme,
        // which uses the dark end.
        pDC->FillSolidRect(rc, grc.clrLight.GetColor());
        return GetCaptionGlyphColor(TRUE);
    }
    if (pPane->GetType() != qkvPaneTypeSidePanel)
    {
        // An outline without its corner pixels.
        COLORREF clr = GetColor(52);
        pDC->FillSolidRect(rc.left + 1, rc.top, rc.Width() - 2, 1, clr);
        pDC->FillSolidRect(rc.left, rc.top + 1, 1, rc.Height() - 2, clr);
        pDC->FillSolidRect(rc.left + 1, rc.bottom - 1, rc.Width() - 2, 1, clr);
        pDC->FillSolidRect(rc.right - 1, rc.top + 1, 1, rc.Height() - 2, clr);
    }
    return GetCaptionGlyphColor(FALSE);
}

void CQKVDockingPaneOfficeTheme::DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                 const CString& strTitle, BOOL bActive, BOOL bVertical)
{
    // The fill has to come first, since it would cover the content and since it supplies the glyph
    // colour.
    COLORREF clrGlyph = FillCaptionPart(pDC, pPane, rc, bActive, bVertical);
    DrawCaptionContent(pDC, pPane, rc, strTitle, clrGlyph, GetCaptionTextColor(pPane, bActive), 14, 2, bVertical);
}

// Visio.

CQKVDockingPaneVisioTheme::CQKVDockingPaneVisioTheme()
{
    m_pPanelPaintManager->SetAppearance(qkvTabAppearanceFlat);
    m_pTabPaintManager->SetAppearance(qkvTabAppearanceVisio);
    m_pTabPaintManager->SetPosition(qkvTabPositionTop);
    m_nCaptionFontGap = 2;
    m_nCaptionButtonStyle = 2;
}

// Goes straight to the base paint manager and past the default theme's version, which would set
// the system caption colours.
void CQKVDockingPaneVisioTheme::RefreshMetrics()
{
    // Visio draws with colour indices: the caption colours stay unset.
    CQKVDockingPanePaintManager::RefreshMetrics();
}

// Shrinks what the base leaves beside the caption by a border of 3 pixels. A horizontal caption
// needs none above the client, as it sits there itself; when the caption is hidden, the top gets
// its 3 pixels too. DrawPane calls this for its client frame, so layout and painting follow the
// same numbers.
void CQKVDockingPaneVisioTheme::AdjustCaptionRect(const CQKVDockingPaneTabbedContainer* pPane, CRect& rc)
{
    CQKVDockingPanePaintManager::AdjustCaptionRect(pPane, rc);
    if (pPane->IsCaptionVertical())
        rc.top += 3;
    else
        rc.left += 3;
    rc.right -= 3;
    rc.bottom -= 3;
    if (!pPane->IsCaptionVisible())
        rc.top += 3;
    // Reserves one more pixel all round for the frame that DrawPane draws when there are no tabs.
    // The condition must stay the same as the one there, or the frame would lie on the client or
    // leave a gap.
    if (!pPane->IsTabsVisible() && m_pTabPaintManager->m_nClientBorderStyle != 2)
        rc.DeflateRect(1, 1);
}

// Paints in layers: the ground in the active or inactive colour, the caption, then either the tab
// control or a plain frame, and the corner dots last. The ground and the transparent text mode set
// here are what DrawCaption relies on, as it fills nothing itself.
void CQKVDockingPaneVisioTheme::DrawPane(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    pDC->FillSolidRect(rc, GetColor(bActive ? 31 : 30));
    pDC->SetBkMode(TRANSPARENT);
    // Below a caption the top corner dots leave the line across the top whole.
    int nTopCorner = rc.top;
    if (pPane->IsCaptionVisible())
    {
        nTopCorner++;
        pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, m_clrSplitter.GetColor());
        DrawCaption(pDC, pPane, rc);
    }
    CRect rcClient(rc);
    AdjustCaptionRect(pPane, rcClient);
    if (pPane->IsTabsVisible())
    {
        m_pTabPaintManager->DrawTabControl(pPane, pDC, rcClient);
    }
    else if (m_pTabPaintManager->m_nClientBorderStyle != 2)
    {
        // Grown by one pixel, the frame falls exactly on the pixel that AdjustCaptionRect kept
        // free around the client.
        CRect rcFrame(rcClient);
        rcFrame.InflateRect(1, 1);
        COLORREF clrFrame = m_pTabPaintManager->GetColorSet()->m_clrFrameBorder.GetColor();
        pDC->Draw3dRect(rcFrame, clrFrame, clrFrame);
    }
    COLORREF clrCorner = GetColor(51);
    pDC->SetPixel(rc.left, nTopCorner, clrCorner);
    pDC->SetPixel(rc.right - 1, nTopCorner, clrCorner);
    pDC->SetPixel(rc.left, rc.bottom - 1, clrCorner);
    pDC->SetPixel(rc.right - 1, rc.bottom - 1, clrCorner);
}

// Draws four lines of one pixel with one pixel between them, from nStart to the far end. With the
// centre at 10 they lie at 7, 9, 11 and 13. Nothing is drawn when the title already reaches the
// end.
void CQKVDockingPaneVisioTheme::DrawGrip(CDC* pDC, CRect rc, int nStart, COLORREF clr, BOOL bVertical)
{
    int nEnd = bVertical ? rc.bottom : rc.right;
    int m = bVertical ? rc.CenterPoint().x : rc.CenterPoint().y;
    if (nStart >= nEnd)
        return;
    for (int nOffset : {-3, -1, 1, 3})
    {
        if (bVertical)
            pDC->FillSolidRect(m + nOffset, nStart, 1, nEnd - nStart, clr);
        else
            pDC->FillSolidRect(nStart, m + nOffset, nEnd - nStart, 1, clr);
    }
}

// Draws only buttons, title and grip on the ground that DrawPane has painted.
void CQKVDockingPaneVisioTheme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bVertical = pPane->IsCaptionVertical();
    // This strip is two pixels thicker than in the default theme: with a caption height of 17 it
    // runs from 2 to 20.
    int d = (bVertical ? rc.Width() : rc.Height()) - m_nCaptionHeight - 3;
    CRect rcCaption = bVertical ? CRect(rc.left + 2, rc.top, rc.right - d, rc.bottom - 1)
                                : CRect(rc.left, rc.top + 2, rc.right - 1, rc.bottom - d);
    DrawCaptionButtons(pDC, pPane->GetCaptionButtons(), rcCaption, RGB(0, 0, 0), 16, 0, bVertical);
    if (bVertical)
        rcCaption.DeflateRect(1, 4, 0, 2);
    else
        rcCaption.DeflateRect(4, 1, 2, 0);
    int nStart = 4;
    CString strTitle = pPane->GetCaptionText();
    if (!strTitle.IsEmpty())
    {
        pDC->SetTextColor(IsCaptionEnabled(pPane) ? GetColor(COLOR_BTNTEXT) : m_clrDisabledCaptionText.GetColor());
        int w = DrawCaptionText(pDC, strTitle, rcCaption, bVertical, TRUE);
        // A title that starts at 4 and is 50 pixels long puts the start of the grip at 64. The gap
        // of 10 keeps the lines clear of the text.
        nStart = (bVertical ? rcCaption.top : rcCaption.left) + w + 10;
    }
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    DrawGrip(pDC, rcCaption, nStart, GetColor(bActive ? COLOR_BTNTEXT : 38), bVertical);
}

// Frame and caption share one ground colour, which switches with the active state. The content is
// drawn directly here and not through DrawCaptionPart, because the grip has to start where the
// title ends.
void CQKVDockingPaneVisioTheme::DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc)
{
    BOOL bActive = m_bHighlightActiveCaption && pFrame->IsActive();
    COLORREF b = GetColor(bActive ? 31 : 30);
    pDC->Draw3dRect(rc, b, RGB(0, 0, 0));
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, b, b);
    CRect rcCaption(rc.left, rc.top, rc.right, rc.top + m_nCaptionHeight + 3);
    pDC->FillSolidRect(rcCaption, b);
    rcCaption.right -= 2;
    DrawCaptionButtons(pDC, pFrame->GetCaptionButtons(), rcCaption, GetColor(COLOR_BTNTEXT), 16, 0, FALSE);
    int nStart = 4;
    CString strTitle;
    pFrame->GetWindowText(strTitle);
    if (!strTitle.IsEmpty())
    {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(GetColor(COLOR_BTNTEXT));
        CQKVFontDC font(pDC, &m_fntCaption);
        CRect rcText(rcCaption.left + 4, rcCaption.top + 1, rcCaption.right - 2, rcCaption.bottom);
        pDC->DrawText(strTitle, rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // Must be measured while the caption font is still selected, that is before font goes out
        // of scope. The 14 is the text inset of 4 plus the same gap of 10 that a docked caption
        // has.
        nStart = rcCaption.left + pDC->GetTextExtent(strTitle).cx + 14;
    }
    CRect rcGrip(rcCaption);
    rcGrip.right -= 4;
    DrawGrip(pDC, rcGrip, nStart, GetColor(bActive ? COLOR_BTNTEXT : 38), FALSE);
}

// Native XP.

CQKVDockingPaneNativeXPTheme::CQKVDockingPaneNativeXPTheme()
{
    // The same XP tabs for both rows. This runs after the parent's constructor and replaces the
    // appearances chosen there.
    for (CQKVTabPaintManager* pTabs : {m_pTabPaintManager, m_pPanelPaintManager})
    {
        pTabs->SetAppearance(qkvTabAppearancePropertyPage);
        pTabs->SetColor(qkvTabColorWinXP);
        pTabs->m_bHighlightHotTab = TRUE;
    }
    m_bGradientCaption = TRUE;
    m_nCaptionFontGap = 7;
    m_nCaptionButtonStyle = 3;
}

// With a Windows theme the inactive title lies on a themed caption and takes the inactive caption
// text colour, where the Office refresh had set the button text colour.
void CQKVDockingPaneNativeXPTheme::RefreshMetrics()
{
    CQKVDockingPaneOfficeTheme::RefreshMetrics();
    if (m_themeWindow.HasThemeData())
    {
        m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
        m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
    }
}

// Without theme data the grippered layout is used, and the NativeXP DrawCaptionPart then takes its
// Office branch. Both methods test the same handle, so the background and the content match.
void CQKVDockingPaneNativeXPTheme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    if (!m_themeWindow.HasThemeData())
    {
        CQKVDockingPaneGripperedTheme::DrawCaption(pDC, pPane, rc);
        return;
    }
    BOOL bVertical = pPane->IsCaptionVertical();
    // The strip starts at 0,0 whatever rc starts at, and uses only the far edge of rc. It is
    // m_nCaptionHeight + 1 thick, without the margin that the unthemed caption has.
    CRect rcCaption = bVertical ? CRect(0, 0, m_nCaptionHeight + 1, rc.bottom) : CRect(0, 0, rc.right, m_nCaptionHeight + 1);
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    m_themeWindow.DrawThemeBackground(pDC->GetSafeHdc(), 2, bActive ? 1 : 2, rcCaption, NULL);
    DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetCaptionText(), bActive, bVertical);
}

// Draws the left, right and bottom edges 3 pixels thick from the Windows theme. There is no
// separate top edge, because the caption strip drawn afterwards covers the whole top of the frame,
// the ends of the side edges included.
void CQKVDockingPaneNativeXPTheme::DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc)
{
    if (!m_themeWindow.HasThemeData())
    {
        CQKVDockingPaneDefaultTheme::DrawFloatingFrame(pDC, pFrame, rc);
        return;
    }
    BOOL bActive = m_bHighlightActiveCaption && pFrame->IsActive();
    int nState = bActive ? 1 : 2;
    HDC hDC = pDC->GetSafeHdc();
    m_themeWindow.DrawThemeBackground(hDC, 10, nState, CRect(rc.left, rc.top, rc.left + 3, rc.bottom), NULL);
    m_themeWindow.DrawThemeBackground(hDC, 11, nState, CRect(rc.right - 3, rc.top, rc.right, rc.bottom), NULL);
    m_themeWindow.DrawThemeBackground(hDC, 12, nState, CRect(rc.left, rc.bottom - 3, rc.right, rc.bottom), NULL);
    CRect rcCaption(rc.left, rc.top, rc.right, rc.top + m_nCaptionHeight + 5);
    CQKVBufferDC dcStrip(hDC, rcCaption);
    m_themeWindow.DrawThemeBackground(dcStrip.GetSafeHdc(), 2, nState, rcCaption, NULL);
    // Keeps the buttons and the title clear of the 3 pixel edges at both sides. The background has
    // already been drawn over the full width.
    rcCaption.DeflateRect(3, 0);
    CString strTitle;
    pFrame->GetWindowText(strTitle);
    dcStrip.SetBkMode(TRANSPARENT);
    DrawCaptionPart(&dcStrip, pFrame, rcCaption, strTitle, bActive, FALSE);
}

// With theme data, docked and floating captions arrive with their background painted, so only the
// content is added. A side panel has just its plain face ground, so its caption is filled here
// first.
void CQKVDockingPaneNativeXPTheme::DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                   const CString& strTitle, BOOL bActive, BOOL bVertical)
{
    if (!m_themeWindow.HasThemeData())
    {
        CQKVDockingPaneOfficeTheme::DrawCaptionPart(pDC, pPane, rc, strTitle, bActive, bVertical);
        return;
    }
    COLORREF clrGlyph = pPane->GetType() == qkvPaneTypeSidePanel ? FillCaptionPart(pDC, pPane, rc, bActive, bVertical)
                                                                 : GetCaptionGlyphColor(bActive);
    DrawCaptionContent(pDC, pPane, rc, strTitle, clrGlyph, GetCaptionTextColor(pPane, bActive), 16, 3, bVertical);
}

// Whidbey and its colour sets.

// The Whidbey tab colours (tab groups show their selected tab as a window): system colours on the
// classic theme, the Windows theme's tints otherwise, and one header gradient across the whole site.
class CQKVDockingPaneWhidbeyTheme::CColorSetWhidbey : public CQKVTabPaintManager::CColorSetOffice2003
{
public:
    CColorSetWhidbey(BOOL bTabGroups, BOOL bSelectedOnly)
        : m_bLunaFill(FALSE), m_bSelectedOnly(bSelectedOnly), m_bTabGroups(bTabGroups)
    {
    }

    // Starts from the plain CColorSet refresh and skips the one of the Office 2003 set in between.
    // System colours come first and the tints of the current scheme then replace some of them; a
    // scheme outside 1 to 3 keeps the system ones.
    void RefreshMetrics() override
    {
        CColorSet::RefreshMetrics();
        if (m_bTabGroups)
        {
            m_clrSelectedTabFill.SetStandardValue(GetSysColor(COLOR_WINDOW));
            m_clrSelectedTabText.SetStandardValue(GetSysColor(COLOR_WINDOWTEXT));
        }
        else
        {
            m_clrSelectedTabText.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
        }
        COLORREF clrFace = GetSysColor(COLOR_BTNFACE);
        m_clrHeaderFill.SetStandardValue(clrFace, CQKVColorManager::BlendColors(clrFace, GetSysColor(COLOR_WINDOW), 205),
                                         0.5f);
        m_clrTabText.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
        // Cleared at each refresh, so that leaving a tinted scheme also leaves its way of filling
        // tabs.
        m_bLunaFill = m_bSchemeActive = FALSE;
        int nScheme = ColorManagerScheme();
        if (nScheme == 1 || nScheme == 2)
        {
            m_clrHeaderFill.SetStandardValue(RGB(229, 229, 215), RGB(244, 241, 231), 0.5f);
        }
        else if (nScheme == 3)
        {
            m_clrTabFill.SetStandardValue(RGB(242, 242, 247));
            m_clrDarkShadow3D.SetStandardValue(RGB(145, 155, 156));
            m_clrFrameBorder.SetStandardValue(RGB(145, 155, 156));
            m_clrShadow3D.SetStandardValue(RGB(190, 190, 216));
            m_clrHeaderFill.SetStandardValue(RGB(215, 215, 229), RGB(243, 243, 247), 0.5f);
        }
        if (nScheme >= 1 && nScheme <= 3)
        {
            m_bLunaFill = TRUE;
            m_clrHighlight3D.SetStandardValue(RGB(255, 255, 255));
        }
        // Copies the header gradient, so it has to stay behind the scheme branches that may change
        // it.
        m_clrSecondHeaderFill.SetStandardValueFrom(m_clrHeaderFill);
    }

    void FillHeader(CDC* pDC, CRect rc, CQKVTabManager* pTabManager) override
    {
        // One gradient across the site: the window of the tab row and its node's docking site.
        CWnd* pWnd = dynamic_cast<CWnd*>(pTabManager);
        // A tabbed container is a window, a node and a tab manager in one object, so both casts
        // succeed for it. For a tab manager that is not a node this is NULL, and no separate site
        // is passed on.
        CQKVDockingPaneBase* pNode = dynamic_cast<CQKVDockingPaneBase*>(pTabManager);
        if (auto* pGroup = dynamic_cast<CQKVDockingPaneAutoHidePanel::CAutoHidePanelTabManager*>(pTabManager))
            pWnd = pGroup->GetContainer() ? pGroup->GetContainer()->GetDockingSite() : NULL;
        CWnd* pSite = pNode ? pNode->GetDockingSite() : NULL;
        FillGradientByParent(pDC, rc, pWnd ? pWnd->GetSafeHwnd() : NULL, pSite ? pSite->GetSafeHwnd() : NULL,
                             m_clrHeaderFill, TRUE);
    }

    // With m_bSelectedOnly set, a tab gets a button only if it is selected and belongs to a tab
    // group; tabs of an auto-hide panel then get none. With it clear, the fill is drawn for
    // selected and other tabs alike.
    void FillStateButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem) override
    {
        if (m_bSelectedOnly && !(m_bTabGroups && pItem->IsSelected()))
            return;
        if (m_bLunaFill)
            CColorSetOffice2003::FillStateButton(pDC, rc, pItem);
        else
            CColorSet::FillStateButton(pDC, rc, pItem);
    }

    // Set by RefreshMetrics. TRUE makes FillStateButton use the Office 2003 fill, FALSE the plain
    // one.
    BOOL m_bLunaFill;
    // Limits tab buttons to the selected tab of a tab group.
    BOOL m_bSelectedOnly;
    // TRUE gives the selected tab the window colours. It also decides whether a selected tab still
    // gets a button when m_bSelectedOnly is set.
    BOOL m_bTabGroups;

protected:
    // The colour manager's scheme: the themes turn the tab paint managers' own Luna colours off, which
    // must not hide the scheme from these sets.
    static int ColorManagerScheme()
    {
        CQKVColorManager* pColorManager = QKVGetColorManager();
        // Scheme 0 stands for no tint at all, so with Luna colours disabled the sets keep their
        // system colours.
        return pColorManager->IsLunaColorsDisabled() ? 0 : pColorManager->GetCurrentSystemTheme();
    }
};

// A variant that keeps the header gradients of its base but fills tabs the plain way and uses grey
// text under the tinted schemes.
class CQKVDockingPaneWhidbeyTheme::CColorSetVisualStudio2005 : public CColorSetWhidbey
{
public:
    using CColorSetWhidbey::CColorSetWhidbey;

    void RefreshMetrics() override
    {
        CColorSetWhidbey::RefreshMetrics();
        // The base refresh has just switched the Luna fill on for schemes 1 to 3, so it has to be
        // switched off after that call.
        m_bLunaFill = m_bSchemeActive = FALSE;
        int nScheme = ColorManagerScheme();
        if (nScheme >= 1 && nScheme <= 3)
        {
            m_clrTabText.SetStandardValue(RGB(113, 111, 100));
            // In a tab group the selected tab looks like a window, so it keeps the window text
            // colour that the base has set.
            if (!m_bTabGroups)
                m_clrSelectedTabText.SetStandardValue(RGB(113, 111, 100));
        }
    }
};

// Sets up both tab rows with flat property page tabs and Whidbey colours, then the margins, the
// gradient captions and the gradient splitter.
CQKVDockingPaneWhidbeyTheme::CQKVDockingPaneWhidbeyTheme()
{
    for (CQKVTabPaintManager* pTabs : {m_pTabPaintManager, m_pPanelPaintManager})
    {
        // Turns off the paint managers' own scheme colours. The colour sets therefore ask the
        // colour manager for the scheme through ColorManagerScheme.
        pTabs->m_bNoThemeSchemes = TRUE;
        CQKVTabPaintManager::CAppearanceSet* pSet = pTabs->SetAppearance(qkvTabAppearancePropertyPageFlat);
        // The soft corners exist only on the flat property page set, so the set that SetAppearance
        // returns is checked before it is used as one.
        if (auto* pFlat = dynamic_cast<CQKVTabPaintManager::CAppearanceSetPropertyPageFlat*>(pSet))
            pFlat->m_bSoftCorners = TRUE;
        // The first flag is TRUE only for the tab groups' row, so only there does the selected tab
        // look like a window.
        pTabs->SetColorSet(new CColorSetWhidbey(pTabs == m_pTabPaintManager, FALSE));
        pTabs->m_bHighlightHotTab = FALSE;
    }
    m_pTabPaintManager->m_nClientBorderStyle = 2;
    m_pPanelPaintManager->SetLayout(qkvTabLayoutAutoSize);
    m_rcCaptionMargin.SetRect(0, 0, 0, 0);
    m_bGradientCaption = TRUE;
    m_bBoldCaptionFont = FALSE;
    m_dwSplitterStyle = qkvPaneSplitterGradient;
}

// Only schemes 1 to 3 have their own values; under any other scheme the Office colours stay, with
// the system's inactive caption text. Scheme 3 replaces the active caption as well, while 1 and 2
// keep the system's gradient.
void CQKVDockingPaneWhidbeyTheme::RefreshMetrics()
{
    CQKVDockingPaneOfficeTheme::RefreshMetrics();
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
    switch (GetCurrentSystemTheme())
    {
    case 1:
    case 2:
        m_clrSplitterGradient.SetStandardValue(RGB(229, 229, 215), RGB(244, 241, 231), 0.5f);
        m_clrNormalCaption.SetStandardValue(RGB(216, 215, 198), RGB(238, 239, 229), 0.5f);
        m_clrNormalCaptionText.SetStandardValue(RGB(0, 0, 0));
        break;
    case 3:
        m_clrSplitterGradient.SetStandardValue(RGB(215, 215, 229), RGB(243, 243, 247), 0.5f);
        m_clrNormalCaption.SetStandardValue(RGB(224, 224, 235), RGB(242, 242, 246), 0.5f);
        m_clrActiveCaption.SetStandardValue(RGB(160, 158, 186), RGB(224, 225, 235), 0.5f);
        m_clrNormalCaptionText.SetStandardValue(RGB(0, 0, 0));
        break;
    }
}

// Visual Studio 2005.

CQKVDockingPaneVisualStudio2005SecondTheme::CQKVDockingPaneVisualStudio2005SecondTheme() : m_clrCaptionBorder(0)
{
    m_pTabPaintManager->SetAppearance(qkvTabAppearanceVisualStudio2005);
    // Replaces the colour set that the Whidbey constructor installed. Here the auto-hide panel's
    // row also gets the tab group colours, with its selected tab drawn as a window.
    m_pTabPaintManager->SetColorSet(new CColorSetWhidbey(TRUE, FALSE));
    m_pPanelPaintManager->SetAppearance(qkvTabAppearanceVisualStudio2005);
    m_pPanelPaintManager->SetColorSet(new CColorSetWhidbey(TRUE, FALSE));
}

// Writes solid system colours for both captions and the border first, then the values of the
// scheme. An unlisted scheme therefore never keeps tints from an earlier refresh. The border
// differs from the button shadow only in scheme 3.
void CQKVDockingPaneVisualStudio2005SecondTheme::RefreshMetrics()
{
    CQKVDockingPaneWhidbeyTheme::RefreshMetrics();
    m_clrNormalCaption.SetStandardValueSolid(GetColor(COLOR_INACTIVECAPTION));
    m_clrActiveCaption.SetStandardValueSolid(GetColor(COLOR_ACTIVECAPTION));
    m_clrCaptionBorder = GetColor(COLOR_BTNSHADOW);
    switch (GetCurrentSystemTheme())
    {
    case 1:
        m_clrNormalCaption.SetStandardValueSolid(RGB(204, 199, 186));
        m_clrActiveCaption.SetStandardValue(RGB(59, 128, 237), RGB(49, 106, 197), 0.5f);
        m_clrNormalCaptionText.SetStandardValue(RGB(0, 0, 0));
        break;
    case 2:
        m_clrNormalCaption.SetStandardValueSolid(RGB(204, 199, 186));
        m_clrActiveCaption.SetStandardValue(RGB(182, 195, 146), RGB(145, 160, 117), 0.5f);
        m_clrNormalCaptionText.SetStandardValue(RGB(0, 0, 0));
        break;
    case 3:
        m_clrNormalCaption.SetStandardValueSolid(RGB(240, 240, 245));
        m_clrActiveCaption.SetStandardValue(RGB(211, 212, 221), RGB(166, 165, 191), 0.5f);
        m_clrCaptionBorder = RGB(145, 155, 156);
        m_clrNormalCaptionText.SetStandardValue(RGB(0, 0, 0));
        break;
    }
}

// Stands in for the Office fill: both states are painted here, whether or not gradient captions
// are on. As there, the result is the glyph colour for the buttons.
COLORREF CQKVDockingPaneVisualStudio2005SecondTheme::FillCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                                     BOOL bActive, BOOL bVertical)
{
    const CQKVPaintManagerColorGradient& grc = bActive ? m_clrActiveCaption : m_clrNormalCaption;
    QKVGetDrawHelpers()->GradientFill(pDC, rc, grc.clrLight.GetColor(), grc.clrDark.GetColor(), bVertical);
    if (pPane->GetType() != qkvPaneTypeSidePanel)
    {
        // An outline open on the far side.
        CQKVPenDC pen(pDC->GetSafeHdc(), m_clrCaptionBorder);
        if (bVertical)
        {
            pDC->MoveTo(rc.right, rc.bottom - 1);
            pDC->LineTo(rc.left, rc.bottom - 1);
            pDC->LineTo(rc.left, rc.top);
            pDC->LineTo(rc.right, rc.top);
        }
        else
        {
            // LineTo leaves out its end point, so each corner pixel is drawn as the first one of
            // the next segment. The line goes up the left side, across the top and down the right,
            // and the bottom stays open towards the client.
            pDC->MoveTo(rc.left, rc.bottom);
            pDC->LineTo(rc.left, rc.top);
            pDC->LineTo(rc.right - 1, rc.top);
            pDC->LineTo(rc.right - 1, rc.bottom - 1);
        }
    }
    return GetCaptionGlyphColor(bActive);
}

CQKVDockingPaneVisualStudio2005Theme::CQKVDockingPaneVisualStudio2005Theme()
{
    // The appearance sets are created here and not chosen by id, because their margins and
    // separators differ from each other.
    CQKVTabPaintManager::CAppearanceSetPropertyPageFlat* pPanelSet = new CQKVTabPaintManager::CAppearanceSetPropertyPageFlat();
    pPanelSet->m_rcHeaderMargin.SetRect(2, 2, 4, 0);
    pPanelSet->m_bSoftCorners = TRUE;
    pPanelSet->m_bSeparators = FALSE;
    m_pPanelPaintManager->SetAppearanceSet(pPanelSet);
    // With FALSE and TRUE, FillStateButton returns at once for each tab of the panel, so these
    // tabs show no button fill. The tab groups below get TRUE and TRUE and fill just the selected
    // tab.
    m_pPanelPaintManager->SetColorSet(new CColorSetVisualStudio2005(FALSE, TRUE));
    m_pPanelPaintManager->m_bTurnVerticalIcons = TRUE;
    CQKVTabPaintManager::CAppearanceSetPropertyPageFlat* pTabSet = new CQKVTabPaintManager::CAppearanceSetPropertyPageFlat();
    pTabSet->m_bSoftCorners = TRUE;
    pTabSet->m_bSeparators = TRUE;
    m_pTabPaintManager->SetAppearanceSet(pTabSet);
    m_pTabPaintManager->SetColorSet(new CColorSetVisualStudio2005(TRUE, TRUE));
    m_pTabPaintManager->m_nClientBorderStyle = 1;
    m_pTabPaintManager->m_rcClientInset.top = 1;
}

// Office 2003.

namespace
{
// The colours of one scheme: the caption gradient with its factor, the splitter, and a block of
// entries for the theme's colour table.
struct SCHEME_TABLE
{
    COLORREF clrCaptionLight, clrCaptionDark;
    float fCaptionFactor;
    COLORREF clrSplitter;
    // Goes in step with kSchemeIndices: the value at a position belongs to the index at the same
    // position. In the blue row the first value, RGB(39, 65, 118), is for entry 38 and the
    // twelfth, RGB(158, 190, 245), for entry 30. A change to one list needs the same change in the
    // other and in the three rows.
    COLORREF arColors[13];
};
// Entries 38, 39, 40, 41, 43, 31, 32, 37, 50, 33, 36, 30, 47 of the blue, olive and silver schemes.
const int kSchemeIndices[13] = {38, 39, 40, 41, 43, 31, 32, 37, 50, 33, 36, 30, 47};
// Row 0 is blue, 1 olive and 2 silver; ApplySchemeTable takes this row number.
const SCHEME_TABLE kSchemes[3] = {
    {RGB(221, 236, 254), RGB(129, 169, 226), 0.75f, RGB(216, 231, 252),
     {RGB(39, 65, 118), RGB(106, 140, 203), RGB(109, 150, 208), RGB(246, 246, 246), RGB(0, 45, 150),
      RGB(255, 238, 194), RGB(0, 0, 128), RGB(0, 0, 128), RGB(0, 0, 128), RGB(254, 128, 62), RGB(255, 192, 111),
      RGB(158, 190, 245), RGB(0, 0, 0)}},
    {RGB(244, 247, 222), RGB(183, 198, 145), 0.3f, RGB(226, 231, 191),
     {RGB(81, 94, 51), RGB(96, 128, 88), RGB(159, 174, 122), RGB(244, 244, 238), RGB(117, 141, 94),
      RGB(255, 238, 194), RGB(63, 93, 56), RGB(63, 93, 56), RGB(63, 93, 56), RGB(254, 128, 62), RGB(255, 192, 111),
      RGB(217, 217, 167), RGB(0, 0, 0)}},
    {RGB(249, 249, 255), RGB(156, 155, 183), 0.75f, RGB(223, 223, 234),
     {RGB(84, 84, 117), RGB(110, 109, 143), RGB(168, 167, 190), RGB(253, 250, 255), RGB(124, 124, 148),
      RGB(255, 238, 194), RGB(75, 75, 111), RGB(75, 75, 111), RGB(75, 75, 111), RGB(254, 128, 62), RGB(255, 192, 111),
      RGB(215, 215, 229), RGB(0, 0, 0)}},
};

// A caption font of the icon-title font: bold, 20 high, in a face.
LOGFONT CaptionLogFont(LPCTSTR lpszFace)
{
    // Cleared first, so if the system call fails the font still has defined fields and only
    // weight, height and face are set.
    LOGFONT lf = {};
    ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
    lf.lfWeight = FW_BOLD;
    // A positive height asks Windows for the height of the character cell, including its internal
    // leading, and not for that of the characters.
    lf.lfHeight = 20;
    // The copy is cut to LF_FACESIZE with its terminating zero, so a long face name cannot run
    // over the field.
    lstrcpyn(lf.lfFaceName, lpszFace, LF_FACESIZE);
    return lf;
}
}

CQKVDockingPaneOffice2003Theme::CQKVDockingPaneOffice2003Theme() : m_bDrawGripper(TRUE), m_bRoundedCaption(TRUE)
{
    m_nCaptionFontGap = 7;
    m_bBoldCaptionFont = TRUE;
    for (CQKVTabPaintManager* pTabs : {m_pTabPaintManager, m_pPanelPaintManager})
    {
        pTabs->SetAppearance(qkvTabAppearancePropertyPageFlat);
        pTabs->SetColor(qkvTabColorOffice2003);
        pTabs->m_bHighlightHotTab = TRUE;
    }
    m_nCaptionButtonStyle = 2;
}

// Loads one row of kSchemes into the theme. It leaves the active caption alone, because
// RefreshMetrics gives that the same orange in all three schemes.
void CQKVDockingPaneOffice2003Theme::ApplySchemeTable(int nColumn)
{
    const SCHEME_TABLE& t = kSchemes[nColumn];
    m_clrNormalCaption.SetStandardValue(t.clrCaptionLight, t.clrCaptionDark, t.fCaptionFactor);
    m_clrSplitter.SetStandardValue(t.clrSplitter);
    m_clrSplitterGripper.SetStandardValue(GetColor(38));
    SetColors(13, kSchemeIndices, t.arColors);
    // Also serves as the mark that a scheme was applied: RefreshMetrics and the shortcut bar theme
    // test it afterwards to choose their caption colours.
    m_bLunaCaptionButtons = TRUE;
}

// Office 2003 caption colours: face-to-window gradients with the highlight colour for the active caption
// (flat on a low-colour display), or under a Luna scheme that scheme's table with the orange active
// caption and the shared splitter gradient.
void CQKVDockingPaneOffice2003Theme::RefreshMetrics()
{
    CQKVDockingPaneOfficeTheme::RefreshMetrics();
    m_clrNormalCaption.SetStandardValue(CQKVColorManager::BlendColors(GetColor(COLOR_BTNFACE), GetColor(COLOR_WINDOW), 205),
                                        GetColor(COLOR_BTNFACE), 0.5f);
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
    m_clrActiveCaption.SetStandardValueSolid(GetColor(36));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
    // Must be cleared before the switch below, or a change from a scheme to the classic look would
    // still count as a scheme.
    m_bLunaCaptionButtons = FALSE;
    // Overrides the three gradients and text colours set just above where the display has too few
    // colours for them. A scheme found below still replaces the captions again.
    if (CQKVColorManager::IsLowResolution())
    {
        m_clrNormalCaption.SetStandardValueSolid(GetColor(COLOR_BTNFACE));
        m_clrActiveCaption.SetStandardValueSolid(GetColor(COLOR_HIGHLIGHT));
        m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_HIGHLIGHTTEXT));
    }
    // Schemes 4 and 5 share the blue row with scheme 1. Any other value loads no row and keeps the
    // system colours.
    switch (GetCurrentSystemTheme())
    {
    case 1:
    case 4:
    case 5:
        ApplySchemeTable(0);
        break;
    case 2:
        ApplySchemeTable(1);
        break;
    case 3:
        ApplySchemeTable(2);
        break;
    }
    if (m_bLunaCaptionButtons)
    {
        m_clrActiveCaption.SetStandardValue(RGB(255, 213, 140), RGB(255, 166, 76), 0.5f);
        m_clrSplitterGradient.SetStandardValueFrom(QKVGetColorManager()->grcGradient2);
    }
}

CRect CQKVDockingPaneOffice2003Theme::GetSidePanelCaptionRect(const CQKVDockingPaneSidePanel* pPanel)
{
    // The base's strip, two pixels thicker.
    CRect rc = CQKVDockingPanePaintManager::GetSidePanelCaptionRect(pPanel);
    // The extra pixels go on the inner side, away from the edge the strip lies on. For direction 0
    // a strip from 0 to 17 becomes 0 to 19; for direction 1 its left side moves instead.
    switch (pPanel->GetDirection())
    {
    case 0:
        rc.right += 2;
        break;
    case 1:
        rc.left -= 2;
        break;
    case 2:
        rc.bottom += 2;
        break;
    default:
        rc.top -= 2;
        break;
    }
    return rc;
}

// The area matches the drawn gripper only along the start of a horizontal caption and does not
// depend on the pane. It is slightly wider than the dots, which end at 8.
CRect CQKVDockingPaneOffice2003Theme::GetCaptionGripperRect(const CQKVDockingPaneTabbedContainer* /*pPane*/)
{
    return CRect(0, 0, 10, m_nCaptionHeight);
}

// Fills the caption strip of a group and returns it, so that the caller draws frame lines and
// content in exactly the painted area. With a caption height of 17 the strip is 20 pixels thick.
CRect CQKVDockingPaneOffice2003Theme::FillCaptionStrip(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc,
                                                       BOOL bActive)
{
    BOOL bVertical = pPane->IsCaptionVertical();
    CRect rcStrip(rc);
    if (bVertical)
        rcStrip.right = rcStrip.left + m_nCaptionHeight + 3;
    else
        rcStrip.bottom = rcStrip.top + m_nCaptionHeight + 3;
    const CQKVPaintManagerColorGradient& grc = bActive ? m_clrActiveCaption : m_clrNormalCaption;
    QKVGetDrawHelpers()->GradientFill(pDC, rcStrip, grc.clrLight.GetColor(), grc.clrDark.GetColor(), bVertical);
    return rcStrip;
}

// An Office 2003 group caption: a gradient strip (active colours when the group is active and that is
// shown), with cut corners over the splitter colour when rounded, or a thin frame on three sides when
// not; then the buttons, gripper, icon and title.
void CQKVDockingPaneOffice2003Theme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bVertical = pPane->IsCaptionVertical();
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    CRect rcStrip(rc);
    if (bVertical)
        rcStrip.right = rcStrip.left + m_nCaptionHeight + 3;
    else
        rcStrip.bottom = rcStrip.top + m_nCaptionHeight + 3;
    CRect rcInner(rcStrip);
    // The gradient starts one pixel in at the near end, so a line of the splitter colour stays
    // visible before the rounded caption.
    if (m_bRoundedCaption)
        (bVertical ? rcInner.top : rcInner.left) += 1;
    // The clip exclusions below must not outlive the gradient, or the frame and the content would
    // miss those pixels as well.
    int nSaved = pDC->SaveDC();
    if (m_bRoundedCaption)
    {
        // Cut corners on the splitter's ground.
        pDC->FillSolidRect(rcStrip, m_clrSplitter.GetColor());
        // Each exclusion covers one pixel, a corner of rcInner. The gradient skips them and the
        // splitter colour filled before shows through.
        pDC->ExcludeClipRect(rcInner.left, rcInner.top, rcInner.left + 1, rcInner.top + 1);
        pDC->ExcludeClipRect(rcInner.right - 1, rcInner.top, rcInner.right, rcInner.top + 1);
        pDC->ExcludeClipRect(rcInner.left, rcInner.bottom - 1, rcInner.left + 1, rcInner.bottom);
        pDC->ExcludeClipRect(rcInner.right - 1, rcInner.bottom - 1, rcInner.right, rcInner.bottom);
    }
    const CQKVPaintManagerColorGradient& grc = bActive ? m_clrActiveCaption : m_clrNormalCaption;
    QKVGetDrawHelpers()->GradientFill(pDC, rcInner, grc.clrLight.GetColor(), grc.clrDark.GetColor(), bVertical);
    pDC->RestoreDC(nSaved);
    if (!m_bRoundedCaption)
    {
        // The frame covers the left, top and right. The bottom has no line, so the caption meets
        // what lies below it directly.
        COLORREF clr = GetColor(54);
        pDC->FillSolidRect(rcStrip.left, rcStrip.top, 1, rcStrip.Height(), clr);
        pDC->FillSolidRect(rcStrip.left, rcStrip.top, rcStrip.Width(), 1, clr);
        pDC->FillSolidRect(rcStrip.right - 1, rcStrip.top, 1, rcStrip.Height(), clr);
    }
    DrawCaptionPart(pDC, pPane, rcStrip, pPane->GetCaptionText(), bActive, bVertical);
}

// Fills the whole panel with the caption's dark colour, frames it and lays the gradient strip
// along the edge given by the direction.
void CQKVDockingPaneOffice2003Theme::DrawSidePanel(CDC* pDC, CQKVDockingPaneSidePanel* pPanel, CRect rc)
{
    BOOL bActive = m_bHighlightActiveCaption && pPanel->IsActive();
    const CQKVPaintManagerColorGradient& grc = bActive ? m_clrActiveCaption : m_clrNormalCaption;
    pDC->FillSolidRect(rc, grc.clrDark.GetColor());
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->Draw3dRect(rc, GetColor(COLOR_WINDOWFRAME), GetColor(COLOR_WINDOWFRAME));
    rc.DeflateRect(1, 1);
    int direction = pPanel->GetDirection();
    BOOL bVertical = direction == 0 || direction == 1;
    // The strip is worked out here inside the 1 pixel frame and not taken from
    // GetSidePanelCaptionRect, so a change of thickness in one of them does not reach the other.
    int nStrip = m_nCaptionHeight + 2;
    CRect rcCaption(rc);
    rcCaption = QKVDockingPaneEdgeStrip(rcCaption, direction, nStrip);
    QKVGetDrawHelpers()->GradientFill(pDC, rcCaption, grc.clrLight.GetColor(), grc.clrDark.GetColor(), bVertical);
    DrawCaptionPart(pDC, pPanel, rcCaption, pPanel->GetCaptionText(), bActive, bVertical);
    pDC->SetBkMode(nOldMode);
}

void CQKVDockingPaneOffice2003Theme::DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc)
{
    COLORREF clrBorder = GetColor(43), clrDark = m_clrNormalCaption.clrDark.GetColor();
    // rc is moved inwards only twice, so after the loop it lies on the third frame and not inside
    // it. A window from 0 to 100 ends with rc from 2 to 98, and the redrawing below hits that same
    // frame.
    for (int i = 0; i < 3; i++)
    {
        pDC->Draw3dRect(rc, clrBorder, clrBorder);
        if (i < 2)
            rc.DeflateRect(1, 1);
    }
    // The innermost frame again in the caption's dark colour, its corners left in the border colour.
    int nSaved = pDC->SaveDC();
    pDC->ExcludeClipRect(rc.left, rc.top, rc.left + 1, rc.top + 1);
    pDC->ExcludeClipRect(rc.right - 1, rc.top, rc.right, rc.top + 1);
    pDC->ExcludeClipRect(rc.left, rc.bottom - 1, rc.left + 1, rc.bottom);
    pDC->ExcludeClipRect(rc.right - 1, rc.bottom - 1, rc.right, rc.bottom);
    pDC->Draw3dRect(rc, clrDark, clrDark);
    pDC->RestoreDC(nSaved);

    // The strip begins on the innermost frame, so its gradient replaces the top line of that
    // frame.
    CRect rcCaption(rc.left, rc.top, rc.right, rc.top + m_nCaptionHeight + 3);
    // The two corner pixels lie on the row below the strip.
    pDC->SetPixel(rcCaption.left, rcCaption.bottom, clrDark);
    pDC->SetPixel(rcCaption.right - 1, rcCaption.bottom, clrDark);
    BOOL bActive = m_bHighlightActiveCaption && pFrame->IsActive();
    const CQKVPaintManagerColorGradient& grc = bActive ? m_clrActiveCaption : m_clrNormalCaption;
    CQKVBufferDC dcStrip(pDC->GetSafeHdc(), rcCaption);
    QKVGetDrawHelpers()->GradientFill(&dcStrip, rcCaption, grc.clrLight.GetColor(), grc.clrDark.GetColor(), FALSE);
    rcCaption.DeflateRect(1, 0);
    CString strTitle;
    pFrame->GetWindowText(strTitle);
    dcStrip.SetBkMode(TRANSPARENT);
    DrawCaptionPart(&dcStrip, pFrame, rcCaption, strTitle, bActive, FALSE);
}

// The inside of an Office 2003 caption, from the far end in: the buttons, then at the near end the dotted
// gripper when it is on, then the icon and the title in what is left. Vertical captions run the same way
// from top to bottom.
void CQKVDockingPaneOffice2003Theme::DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                     const CString& strTitle, BOOL bActive, BOOL bVertical)
{
    COLORREF clrText = GetCaptionTextColor(pPane, bActive);
    // Room at the far end before the buttons, which is twice what the other captions keep.
    Trim(rc, 4, bVertical);
    DrawCaptionButtons(pDC, pPane->GetCaptionButtons(), rc, GetCaptionGlyphColor(bActive), 16, 0, bVertical);
    // The gripper is drawn only if it fits. Otherwise the near end stays where it is and the title
    // moves up to it.
    if (m_bDrawGripper)
    {
        // A column of dots at the start of the caption.
        if (!bVertical && rc.left + 7 < rc.right)
        {
            // In a strip 20 pixels high y takes 5, 9 and 13, which gives three dots. Each light
            // square lies one pixel right of and below its dark one and is drawn first, so the
            // dark square covers the overlap and the light one looks like a highlight.
            for (int y = rc.top + 5; y < rc.bottom - 3; y += 4)
            {
                pDC->FillSolidRect(rc.left + 6, y + 1, 2, 2, GetColor(COLOR_WINDOW));
                pDC->FillSolidRect(rc.left + 5, y, 2, 2, GetColor(38));
            }
            rc.left += 8;
        }
        else if (bVertical && rc.top + 7 < rc.bottom)
        {
            // The same dots laid out across a vertical caption: in a strip 20 pixels wide x takes
            // 3, 7 and 11.
            for (int x = rc.left + 3; x < rc.right - 5; x += 4)
            {
                pDC->FillSolidRect(x + 2, rc.top + 6, 2, 2, GetColor(COLOR_WINDOW));
                pDC->FillSolidRect(x + 1, rc.top + 5, 2, 2, GetColor(38));
            }
            rc.top += 8;
        }
    }
    pDC->SetTextColor(clrText);
    if (bVertical)
        rc.DeflateRect(1, 6, 0, 2);
    else
        rc.DeflateRect(6, 1, 2, 0);
    DrawCaptionIcon(pDC, pPane, rc, bVertical);
    DrawCaptionText(pDC, strTitle, rc, bVertical, FALSE);
}

// Shortcut bar 2003.

CQKVDockingPaneShortcutBar2003Theme::CQKVDockingPaneShortcutBar2003Theme()
{
    // The Office 2003 constructor has switched both on; this one runs later and gives a flat strip
    // without dots.
    m_bDrawGripper = m_bRoundedCaption = FALSE;
    m_nCaptionFontGap = 3;
}

void CQKVDockingPaneShortcutBar2003Theme::RefreshMetrics()
{
    CQKVDockingPaneOffice2003Theme::RefreshMetrics();
    if (m_bUseSystemFont)
    {
        // Built once and kept: the font no longer follows the system.
        LOGFONT lf = CaptionLogFont(_T("Arial"));
        SetCaptionFontIndirect(&lf, FALSE);
    }
    // Tells whether the Office 2003 refresh has just applied a scheme. Only the normal caption and
    // its text change; the active caption keeps the colours of that refresh.
    if (m_bLunaCaptionButtons)
    {
        m_clrNormalCaption.SetStandardValueFrom(QKVGetColorManager()->grcGradient1);
        m_clrNormalCaptionText.SetStandardValue(RGB(255, 255, 255));
    }
    else
    {
        m_clrNormalCaption.SetStandardValue(
            CQKVColorManager::BlendColors(GetColor(COLOR_BTNSHADOW), GetColor(COLOR_WINDOW), 205),
            GetColor(COLOR_BTNSHADOW), 0.5f);
    }
}

// Drops the fixed Office 2003 gripper area and returns to the base rectangle, as this theme draws
// no dots.
CRect CQKVDockingPaneShortcutBar2003Theme::GetCaptionGripperRect(const CQKVDockingPaneTabbedContainer* pPane)
{
    return CQKVDockingPanePaintManager::GetCaptionGripperRect(pPane);
}

// Office 2007.

CQKVDockingPaneOffice2007Theme::CQKVDockingPaneOffice2007Theme()
{
    m_bDrawGripper = m_bRoundedCaption = FALSE;
    m_dwSplitterStyle = qkvPaneSplitterGradientVert;
    for (CQKVTabPaintManager* pTabs : {m_pTabPaintManager, m_pPanelPaintManager})
    {
        pTabs->SetAppearance(qkvTabAppearancePropertyPage2007);
        pTabs->m_bHighlightHotTab = TRUE;
        pTabs->m_rcTabInset.SetRect(2, 1, 2, 1);
    }
    m_nCaptionFontGap = 5;
}

// Runs the Office 2003 refresh first, so entries that are not read from the style below keep their
// values from there. The style images then supply most colours; without valid ones the fixed
// fallback is used.
void CQKVDockingPaneOffice2007Theme::RefreshMetrics()
{
    CQKVDockingPaneOffice2003Theme::RefreshMetrics();
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    auto entry = [&](int nIndex, COLORREF clr) { SetColors(1, &nIndex, &clr); };
    if (pImages && pImages->IsValid())
    {
        auto color = [pImages](LPCTSTR lpszSection, LPCTSTR lpszKey) { return pImages->GetImageColor(lpszSection, lpszKey); };
        entry(54, color(_T("Window"), _T("WindowFrame")));
        entry(51, color(_T("Window"), _T("ButtonFace")));
        entry(20, color(_T("Window"), _T("EdgeHighLightColor")));
        m_clrSplitter.SetStandardValue(color(_T("DockingPane"), _T("Splitter")));
        // Reads back entry 54, so it has to follow the line that stores it.
        m_clrSplitterGripper.SetStandardValue(GetColor(54));
        entry(38, color(_T("Toolbar"), _T("ToolbarGripper")));
        entry(43, color(_T("Toolbar"), _T("MenuPopupBorder")));
        m_bLunaCaptionButtons = TRUE;
        m_clrSplitterGradient.SetStandardValue(color(_T("DockingPane"), _T("SplitterLight")),
                                               color(_T("DockingPane"), _T("SplitterDark")), 0.5f);
        m_clrNormalCaption.SetStandardValue(color(_T("DockingPane"), _T("NormalCaptionLight")),
                                            color(_T("DockingPane"), _T("NormalCaptionDark")), 0.25f);
        m_clrNormalCaptionText.SetStandardValue(color(_T("DockingPane"), _T("NormalCaptionText")));
        m_clrActiveCaption.SetStandardValue(color(_T("DockingPane"), _T("ActiveCaptionLight")),
                                            color(_T("DockingPane"), _T("ActiveCaptionDark")), 0.25f);
        m_clrActiveCaptionText.SetStandardValue(color(_T("DockingPane"), _T("ActiveCaptionText")));
        return;
    }
    ApplyOffice2007Fallback();
}

// Fixed blue values for when no Office 2007 style is loaded. The Office 2007 and the Word 2007
// refresh both end here in that case, so a change affects both themes.
void CQKVDockingPaneOffice2003Theme::ApplyOffice2007Fallback()
{
    auto entry = [&](int nIndex, COLORREF clr) { SetColors(1, &nIndex, &clr); };
    entry(54, RGB(101, 147, 207));
    entry(51, RGB(191, 219, 255));
    entry(20, RGB(255, 255, 255));
    m_clrNormalCaption.SetStandardValue(RGB(227, 239, 255), RGB(175, 210, 255), 0.25f);
    m_clrSplitter.SetStandardValue(RGB(216, 231, 252));
    m_clrSplitterGripper.SetStandardValue(GetColor(38));
    m_clrSplitterGradient.SetStandardValue(RGB(190, 218, 254), RGB(100, 143, 203), 0.5f);
    // Only the table entries of the blue scheme are taken over. Its caption and splitter values
    // are left aside in favour of the ones written here.
    SetColors(13, kSchemeIndices, kSchemes[0].arColors);
    m_bLunaCaptionButtons = TRUE;
    m_clrActiveCaption.SetStandardValue(RGB(255, 231, 162), RGB(255, 166, 76), 0.5f);
    m_clrNormalCaptionText.SetStandardValue(RGB(8, 55, 114));
    m_clrActiveCaptionText.SetStandardValue(RGB(8, 55, 114));
}

void CQKVDockingPaneOffice2007Theme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    CRect rcStrip = FillCaptionStrip(pDC, pPane, rc, bActive);
    DrawCaptionPart(pDC, pPane, rcStrip, pPane->GetCaptionText(), bActive, pPane->IsCaptionVertical());
}

// Outlook 2007.

CQKVDockingPaneOutlook2007Theme::CQKVDockingPaneOutlook2007Theme() { m_nCaptionFontGap = 3; }

// The font is replaced only while the system font is in use, so one that was set by the program
// stays.
void CQKVDockingPaneOutlook2007Theme::RefreshMetrics()
{
    CQKVDockingPaneOffice2007Theme::RefreshMetrics();
    if (m_bUseSystemFont)
    {
        // Segoe UI where the caption face is installed, else Arial.
        BOOL bFace = FontExists(m_strCaptionFontFace);
        LOGFONT lf = CaptionLogFont(bFace ? _T("Segoe UI") : _T("Arial"));
        if (bFace)
            lf.lfQuality = 5;
        SetCaptionFontIndirect(&lf, FALSE);
    }
}

// Adds a dark edge with a light line inside it to the filled strip, before the content goes on
// top. The far end gets a dark line and the near end does not.
void CQKVDockingPaneOutlook2007Theme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bVertical = pPane->IsCaptionVertical();
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    CRect r = FillCaptionStrip(pDC, pPane, rc, bActive);
    COLORREF clrFrame = GetColor(54), clrLight = GetColor(COLOR_BTNHIGHLIGHT);
    pDC->FillSolidRect(r.left, r.top, r.Width(), 1, clrFrame);
    if (bVertical)
    {
        pDC->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, clrFrame);
        pDC->FillSolidRect(r.left + 1, r.top + 1, r.Width() - 1, 1, clrLight);
        pDC->FillSolidRect(r.left + 1, r.top + 1, 1, r.Height() - 2, clrLight);
    }
    else
    {
        // For a strip 100 wide and 20 high the dark lines are row 0 and column 99. The light lines
        // are row 1 from 1 to 98 and column 1 from 1 to 19.
        pDC->FillSolidRect(r.right - 1, r.top, 1, r.Height(), clrFrame);
        pDC->FillSolidRect(r.left + 1, r.top + 1, r.Width() - 2, 1, clrLight);
        pDC->FillSolidRect(r.left + 1, r.top + 1, 1, r.Height() - 1, clrLight);
    }
    DrawCaptionPart(pDC, pPane, r, pPane->GetCaptionText(), bActive, bVertical);
}

// Word 2007.

CQKVDockingPaneWord2007Theme::CQKVDockingPaneWord2007Theme()
{
    m_bDrawGripper = m_bRoundedCaption = FALSE;
    m_dwSplitterStyle = 0;
    for (CQKVTabPaintManager* pTabs : {m_pTabPaintManager, m_pPanelPaintManager})
    {
        pTabs->SetAppearance(qkvTabAppearancePropertyPageAccess2007);
        pTabs->m_bHighlightHotTab = TRUE;
    }
    m_nCaptionFontGap = 2;
    m_nSplitterIndent = 2;
    m_nSplitterSize = 0;
}

// Word 2007 docking colours: the Office 2003 ones, then the loaded Office 2007 style's Word entries for
// the splitter, pane, borders, highlights and flat captions; with no style loaded, fixed 2007 blue values.
void CQKVDockingPaneWord2007Theme::RefreshMetrics()
{
    // Supplies the entries that the style does not set below, and may leave the Luna button flag
    // on, which is why that flag is cleared again further down.
    CQKVDockingPaneOffice2003Theme::RefreshMetrics();
    // Without style resources every lookup would answer -1 (no colour at all): the 2007 blue values serve.
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    if (pImages == NULL || !pImages->IsValid())
    {
        ApplyOffice2007Fallback();
        return;
    }
    // From the style, whatever a lookup answers (-1 for a key it lacks).
    auto color = [pImages](LPCTSTR lpszSection, LPCTSTR lpszKey) { return pImages->GetImageColor(lpszSection, lpszKey); };
    auto entry = [&](int nIndex, COLORREF clr) { SetColors(1, &nIndex, &clr); };
    // DrawPane uses entry 54 as the ground around a pane and entry 38 for the line in it.
    entry(54, color(_T("DockingPane"), _T("WordSplitter")));
    entry(51, color(_T("DockingPane"), _T("WordPaneBackground")));
    entry(20, color(_T("Window"), _T("EdgeHighLightColor")));
    entry(38, color(_T("DockingPane"), _T("WordPaneBorder")));
    entry(43, color(_T("DockingPane"), _T("WordSplitter")));
    entry(32, color(_T("Window"), _T("HighlightSelectedBorder")));
    entry(31, color(_T("Window"), _T("HighlightSelected")));
    entry(50, color(_T("Window"), _T("HighlightPressedBorder")));
    entry(33, color(_T("Window"), _T("HighlightPressed")));
    entry(45, RGB(0, 0, 0));
    entry(47, RGB(0, 0, 0));
    m_bLunaCaptionButtons = FALSE;
    m_clrSplitterGradient.SetStandardValueSolid(color(_T("DockingPane"), _T("WordSplitter")));
    // Takes the colour back from the gradient just set, so the splitter has one colour whichever
    // of the two members it is painted with.
    m_clrSplitter.SetStandardValue(m_clrSplitterGradient.clrLight.GetColor());
    m_clrNormalCaption.SetStandardValueSolid(color(_T("DockingPane"), _T("WordNormalCaption")));
    m_clrNormalCaptionText.SetStandardValue(color(_T("DockingPane"), _T("WordCaptionText")));
    m_clrActiveCaption.SetStandardValueSolid(color(_T("DockingPane"), _T("WordActiveCaption")));
    m_clrActiveCaptionText.SetStandardValue(color(_T("DockingPane"), _T("WordCaptionText")));
    // Reads the caption text colour, so it has to stay behind the line that sets it.
    m_clrSplitterGripper.SetStandardValue(m_clrNormalCaptionText.GetColor());
}

// A pane with a caption gets a 3 pixel border with a thin line in it, and the base then paints the
// pane inside. Without a caption the base gets the full rectangle.
void CQKVDockingPaneWord2007Theme::DrawPane(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    if (pPane->IsCaptionVisible())
    {
        pDC->FillSolidRect(rc, GetColor(54));
        COLORREF clr = GetColor(38);
        // The line lies two pixels in. For a pane 100 wide the top covers 3 to 96 while the sides
        // stand at 2 and 97 and start one row lower, so the two upper corners are cut. The bottom
        // line runs from 2 to 97 and closes the lower corners.
        pDC->FillSolidRect(rc.left + 3, rc.top + 2, rc.Width() - 6, 1, clr);
        pDC->FillSolidRect(rc.left + 2, rc.top + 3, 1, rc.Height() - 5, clr);
        pDC->FillSolidRect(rc.right - 3, rc.top + 3, 1, rc.Height() - 5, clr);
        pDC->FillSolidRect(rc.left + 2, rc.bottom - 3, rc.Width() - 4, 1, clr);
        // Must equal the inset in AdjustClientRect, or the painted border and the place of the
        // client would no longer agree.
        rc.DeflateRect(3, 3);
    }
    CQKVDockingPanePaintManager::DrawPane(pDC, pPane, rc);
}

// Takes the border that DrawPane paints off the rectangle before the base works out the client
// area, under the same condition as there.
int CQKVDockingPaneWord2007Theme::AdjustClientRect(CQKVDockingPaneTabbedContainer* pPane, CRect& rect, BOOL bApply)
{
    if (pPane->IsCaptionVisible())
        rect.DeflateRect(3, 3);
    return CQKVDockingPanePaintManager::AdjustClientRect(pPane, rect, bApply);
}

void CQKVDockingPaneWord2007Theme::DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
    CRect rcStrip = FillCaptionStrip(pDC, pPane, rc, bActive);
    DrawCaptionPart(pDC, pPane, rcStrip, pPane->GetCaptionText(), bActive, pPane->IsCaptionVertical());
}

// The buttons go right up to the far end, as nothing is trimmed first, and the title starts 2
// pixels in where the Office 2003 caption uses 6. The strip must already be filled.
void CQKVDockingPaneWord2007Theme::DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc,
                                                   const CString& strTitle, BOOL bActive, BOOL bVertical)
{
    DrawCaptionButtons(pDC, pPane->GetCaptionButtons(), rc, GetCaptionGlyphColor(bActive), 16, 0, bVertical);
    pDC->SetTextColor(GetCaptionTextColor(pPane, bActive));
    if (bVertical)
        rc.DeflateRect(1, 2, 0, 2);
    else
        rc.DeflateRect(2, 1, 2, 0);
    DrawCaptionIcon(pDC, pPane, rc, bVertical);
    DrawCaptionText(pDC, strTitle, rc, bVertical, FALSE);
}

// Returns a new theme object, which belongs to the caller. An id that is not listed ends up with
// the default theme just like qkvPaneThemeDefault, so the caller need not handle a missing theme.
CQKVDockingPanePaintManager* CreateTheme(QKVDockingPaneTheme nTheme)
{
    switch (nTheme)
    {
    case qkvPaneThemeOffice:
        return new CQKVDockingPaneOfficeTheme();
    case qkvPaneThemeOffice2003:
        return new CQKVDockingPaneOffice2003Theme();
    case qkvPaneThemeNativeXP:
        return new CQKVDockingPaneNativeXPTheme();
    case qkvPaneThemeGrippered:
        return new CQKVDockingPaneGripperedTheme();
    case qkvPaneThemeVisio:
        return new CQKVDockingPaneVisioTheme();
    case qkvPaneThemeWhidbey:
        return new CQKVDockingPaneWhidbeyTheme();
    case qkvPaneThemeShortcutBar2003:
        return new CQKVDockingPaneShortcutBar2003Theme();
    case qkvPaneThemeExplorer:
        return new CQKVDockingPaneExplorerTheme();
    case qkvPaneThemeVisualStudio2005:
        return new CQKVDockingPaneVisualStudio2005Theme();
    case qkvPaneThemeOffice2007:
        return new CQKVDockingPaneOffice2007Theme();
    case qkvPaneThemeWord2007:
        return new CQKVDockingPaneWord2007Theme();
    case qkvPaneThemeOutlook2007:
        return new CQKVDockingPaneOutlook2007Theme();
    case qkvPaneThemeDefault:
        break;
    }
    return new CQKVDockingPaneDefaultTheme();
}
}
