// The colour set base and the sets that follow the system colours: default, Visual Studio and the
// Windows visual style (WinXP).
#include "tabmanager/QKVTabColorSets.h"

#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabManagerItem.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"

#include <vssym32.h>

/////////////////////////////////////////////////////////////////////////////
// CColorSet

CQKVTabPaintManager::CColorSet::CColorSet() : m_pPaintManager(NULL), m_bLowResolution(FALSE)
{
}

CQKVTabPaintManager::CColorSet::~CColorSet()
{
}

COLORREF AFX_CDECL CQKVTabPaintManager::CColorSet::GetSysColor(int nIndex)
{
    // Asks the library's colour manager and not Windows itself, so callers may also pass indexes
    // beyond the COLOR_ constants, such as the 48 and 49 of the Visual Studio set.
    return QKVGetColorManager()->GetColor(nIndex);
}

// The classic colour set's standard values, all from the system colours (the hot tab text is the old
// fixed navy); colours the user set stay as they are. The theme sets call this first and then put their
// own values over it.
void CQKVTabPaintManager::CColorSet::RefreshMetrics()
{
    // The colour manager is refreshed first, since all GetSysColor calls below read from it.
    QKVRefreshColors();
    // Kept for FillGradientLines, which paints one solid colour instead of a gradient when this is
    // set.
    m_bLowResolution = CQKVColorManager::IsLowResolution();

    m_clrHeaderFill.SetStandardValueSolid(GetSysColor(COLOR_BTNFACE));
    // Taken from the header fill, which must therefore have its value already.
    m_clrSecondHeaderFill.SetStandardValueFrom(m_clrHeaderFill);
    m_clrFrameBorder.SetStandardValue(GetSysColor(COLOR_BTNSHADOW));
    m_clrControlFill.SetStandardValue(GetSysColor(COLOR_BTNFACE));
    m_clrPaneFillHint.SetStandardValue(GetSysColor(COLOR_BTNFACE));
    m_clrLightEdge.SetStandardValue(GetSysColor(COLOR_BTNHIGHLIGHT));
    // Reads the appearance, so the paint manager must be set before the metrics are refreshed; the
    // constructor leaves it NULL.
    m_clrSelectedTabFill.SetStandardValue(
        GetSysColor(m_pPaintManager->GetAppearance() == qkvTabAppearanceExcel ? COLOR_WINDOW : COLOR_BTNFACE));
    m_clrHotTabFill.SetStandardValue(GetSysColor(COLOR_BTNFACE));
    m_clrPressedTabFill.SetStandardValue(GetSysColor(COLOR_BTNFACE));
    m_clrTabFill.SetStandardValue(GetSysColor(COLOR_BTNFACE));
    m_clrTabText.SetStandardValue(GetSysColor(COLOR_BTNTEXT));
    m_clrInactiveTabText.SetStandardValue(GetSysColor(COLOR_BTNTEXT));
    m_clrSelectedTabText.SetStandardValue(GetSysColor(COLOR_BTNTEXT));
    m_clrHotTabText.SetStandardValue(RGB(0, 0, 128));
    m_clrDisabledTabText.SetStandardValue(GetSysColor(COLOR_GRAYTEXT));
    m_clrStateFill.SetStandardValueSolid(GetSysColor(COLOR_WINDOW));
    m_clrStateFrame.SetStandardValueSolid(GetSysColor(COLOR_HIGHLIGHT));
    m_clrHighlight3D.SetStandardValue(GetSysColor(COLOR_BTNHIGHLIGHT));
    m_clrShadow3D.SetStandardValue(GetSysColor(COLOR_BTNSHADOW));
    m_clrDarkShadow3D.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
    m_clrSlantBorder.SetStandardValue(GetSysColor(COLOR_BTNSHADOW));
    m_clrSelectedSlantBorder.SetStandardValue(GetSysColor(COLOR_BTNSHADOW));
    m_clrTabInnerLight.SetStandardValue(GetSysColor(COLOR_BTNFACE));
    m_clrTabInnerWhite.SetStandardValue(GetSysColor(COLOR_BTNFACE));

    const COLORREF arrSelected[6] = {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT),
                                     (COLORREF)-1, (COLORREF)-1, (COLORREF)-1};
    for (int i = 0; i < 6; i++)
        m_arrExcelSelectedColors[i].SetStandardValue(arrSelected[i]);
    // A normal line starts with the colour the selected one reports. Entries 3 to 5 get values of
    // their own right after, so only 0 to 2 follow the selected tab.
    for (int i = 0; i < 6; i++)
        m_arrExcelNormalColors[i].SetStandardValue(m_arrExcelSelectedColors[i].GetColor());
    m_arrExcelNormalColors[3].SetStandardValue(GetSysColor(COLOR_WINDOW));
    m_arrExcelNormalColors[4].SetStandardValue(GetSysColor(COLOR_BTNSHADOW));
    m_arrExcelNormalColors[5].SetStandardValue((COLORREF)-1);
}

// The first matching test decides. Disabled goes before all else, and an inactive control goes
// before selection, so even its selected tab gets the inactive colour. An item without a manager
// counts as active.
void CQKVTabPaintManager::CColorSet::SetTextColor(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CQKVTabManager* pManager = pItem->GetTabManager();
    COLORREF clr;
    if (!pItem->IsEnabled())
        clr = m_clrDisabledTabText;
    else if (pManager && !pManager->IsActive())
        clr = m_clrInactiveTabText;
    else if (pItem->IsSelected())
        clr = m_clrSelectedTabText;
    else if (pItem->IsHighlighted())
        clr = m_clrHotTabText;
    else
        clr = m_clrTabText;
    pDC->SetTextColor(clr);
}

void CQKVTabPaintManager::CColorSet::FillHeader(CDC* pDC, CRect rc, CQKVTabManager* pTabManager)
{
    COLORREF clrFace = GetSysColor(COLOR_BTNFACE);
    // The parent's background is used only while both ends of the header fill equal the button
    // face; a header coloured otherwise must show its own colour. DrawParentBackground stands last
    // in the test because it paints, and when it returns FALSE the gradient is drawn after all.
    if (m_clrHeaderFill.clrLight.GetColor() == clrFace && m_clrHeaderFill.clrDark.GetColor() == clrFace &&
        pTabManager->DrawParentBackground(pDC, rc))
    {
        return;
    }
    FillGradient(pDC, rc, m_clrHeaderFill);
}

// The page takes the selected tab's own colour, so the two join without a seam. With no selection
// the standard selected fill stands in.
void CQKVTabPaintManager::CColorSet::FillClient(CDC* pDC, CRect rc, CQKVTabManager* pTabManager)
{
    CQKVTabManagerItem* pSelected = pTabManager->GetSelectedItem();
    pDC->FillSolidRect(rc, pSelected ? GetItemColor(pSelected) : m_clrSelectedTabFill.GetColor());
}

void CQKVTabPaintManager::CColorSet::FillStateButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem)
{
    if (pItem->IsSelected())
    {
        if (m_pPaintManager->m_bTabFacesFromItems)
            pDC->FillSolidRect(rc, GetItemColor(pItem));
        else
            FillGradient(pDC, rc, m_clrStateFill);
        // Draw3dRect takes the top left colour first. The default set puts the shadow in clrLight
        // and the highlight in clrDark, which makes the selected button look pressed in.
        pDC->Draw3dRect(rc, m_clrStateFrame.clrLight, m_clrStateFrame.clrDark);
        return;
    }

    // An etched separator after the tab.
    COLORREF clrShadow = GetSysColor(COLOR_BTNSHADOW), clrLight = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (IsHorizontal(m_pPaintManager->GetPosition()))
    {
        // Both lines lie outside the tab. With rc.right at 80 and a height of 20 they stand at x
        // 80 and 81, each 16 pixels high.
        pDC->FillSolidRect(rc.right, rc.top + 2, 1, rc.Height() - 4, clrShadow);
        pDC->FillSolidRect(rc.right + 1, rc.top + 2, 1, rc.Height() - 4, clrLight);
    }
    else
    {
        pDC->FillSolidRect(rc.left + 2, rc.bottom, rc.Width() - 4, 1, clrShadow);
        pDC->FillSolidRect(rc.left + 2, rc.bottom + 1, rc.Width() - 4, 1, clrLight);
    }
}

// Returns the colour it filled with, so a caller can go on painting in it. The visual style set
// returns -1 when the system drew the tab, as there is no single colour then.
COLORREF CQKVTabPaintManager::CColorSet::FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem)
{
    COLORREF clr = GetItemColor(pItem);
    pDC->FillSolidRect(rc, clr);
    return clr;
}

// Nothing to exclude here; the visual style set has its own version that spares one pixel of the
// pane.
void CQKVTabPaintManager::CColorSet::AdjustHeaderClip(CDC* /*pDC*/, CRect /*rc*/, CQKVTabManager* /*pTabManager*/)
{
}

COLORREF CQKVTabPaintManager::CColorSet::GetItemColor(CQKVTabManagerItem* pItem)
{
    // With faces from the items the selection does not change the fill, so a selected tab must
    // stand out by its frame or text.
    if (m_pPaintManager->m_bTabFacesFromItems)
        return pItem->GetColor();
    return pItem->IsSelected() ? m_clrSelectedTabFill.GetColor() : m_clrTabFill.GetColor();
}

BOOL CQKVTabPaintManager::CColorSet::IsAppThemed()
{
    return FALSE;
}

void CQKVTabPaintManager::CColorSet::FillGradient(CDC* pDC, CRect rc, const CQKVPaintManagerColorGradient& grc)
{
    FillGradient(pDC, rc, grc.clrLight, grc.clrDark);
}

void CQKVTabPaintManager::CColorSet::FillGradient(CDC* pDC, CRect rc, COLORREF clrLight, COLORREF clrDark)
{
    // The dither value is a marker, not a colour to blend, so it is caught before any gradient is
    // computed. Only the light end is tested, which is why callers set it as a solid fill.
    if (clrLight == QKV_TAB_COLOR_DITHER)
    {
        FillHalftoneRect(pDC, rc);
        return;
    }
    int nPosition = m_pPaintManager->GetPosition();
    // The light end lies at the control's outer edge and the dark end next to the page. For a top
    // row the lines run from light to dark going down; for a bottom row the page is above, so they
    // run from dark to light. m_bReverseGradient swaps the two.
    BOOL bFromLight = nPosition == qkvTabPositionTop || nPosition == qkvTabPositionLeft;
    if (m_pPaintManager->m_bReverseGradient)
        bFromLight = !bFromLight;
    BOOL bHorz = nPosition == qkvTabPositionLeft || nPosition == qkvTabPositionRight;
    FillGradientLines(pDC, rc, bFromLight ? clrLight : clrDark, bFromLight ? clrDark : clrLight, bHorz);
}

void CQKVTabPaintManager::CColorSet::FillGradientLines(CDC* pDC, const CRect& rc, COLORREF clrFrom, COLORREF clrTo,
                                                       BOOL bHorz)
{
    // Also ensures that nLines, the divisor below, is at least 1.
    if (rc.IsRectEmpty())
        return;
    if (clrFrom == clrTo || m_bLowResolution)
    {
        // In low resolution the start colour fills everything, and which end that is depends on
        // the tab position.
        pDC->FillSolidRect(rc, clrFrom);
        return;
    }
    int nLines = bHorz ? rc.Width() : rc.Height();
    // Blends one channel in whole numbers. From 0 to 200 over 4 lines gives 0, 50, 100 and 150:
    // the first line has the start colour exactly, and the last stays one step short of the end
    // colour.
    auto Channel = [nLines](int nFrom, int nTo, int i) { return (BYTE)((nFrom * (nLines - i) + nTo * i) / nLines); };
    for (int i = 0; i < nLines; i++)
    {
        COLORREF clr = RGB(Channel(GetRValue(clrFrom), GetRValue(clrTo), i), Channel(GetGValue(clrFrom), GetGValue(clrTo), i),
                           Channel(GetBValue(clrFrom), GetBValue(clrTo), i));
        if (bHorz)
            pDC->FillSolidRect(rc.left + i, rc.top, 1, rc.Height(), clr);
        else
            pDC->FillSolidRect(rc.left, rc.top + i, rc.Width(), 1, clr);
    }
}

// The last three parameters are colour indexes, not colours. rc goes in by reference because a
// pressed button shifts it by one pixel right and down, and the caller continues with the shifted
// rectangle. A disabled button gets no frame, only the text colour.
void CQKVTabPaintManager::CColorSet::FillNavigateButtonDefault(CDC* pDC, CQKVTabManagerNavigateButton* pButton,
                                                               CRect& rc, int nShadow, int nLight, int nText)
{
    if (pButton->IsEnabled())
    {
        if (pButton->IsPressed())
        {
            pDC->Draw3dRect(rc, GetSysColor(nShadow), GetSysColor(nLight));
            rc.OffsetRect(1, 1);
        }
        else if (pButton->IsHighlighted())
        {
            // The same two colours exchanged: the light edge is now at the top left, so a hot
            // button looks raised and a pressed one sunken.
            pDC->Draw3dRect(rc, GetSysColor(nLight), GetSysColor(nShadow));
        }
    }
    pDC->SetTextColor(GetSysColor(nText));
}

/////////////////////////////////////////////////////////////////////////////
// CColorSetDefault

void CQKVTabPaintManager::CColorSetDefault::RefreshMetrics()
{
    CColorSet::RefreshMetrics();
    // FillGradient turns this marker into a halftone pattern, so the selected state button gets a
    // dithered face.
    m_clrStateFill.SetStandardValueSolid(QKV_TAB_COLOR_DITHER);
    m_clrStateFrame.SetStandardValue(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));

    const int arrSelected[6] = {COLOR_BTNTEXT, COLOR_BTNTEXT, COLOR_BTNTEXT, COLOR_WINDOW, COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    for (int i = 0; i < 6; i++)
    {
        m_arrExcelSelectedColors[i].SetStandardValue(GetSysColor(arrSelected[i]));
        // Entries 0 to 2 repeat the selected tab's line colours, while 3 to 5 are set to -1 for
        // normal tabs.
        m_arrExcelNormalColors[i].SetStandardValue(i < 3 ? m_arrExcelSelectedColors[i].GetColor() : (COLORREF)-1);
    }

    // Reverses the base set's choice for Excel tabs, where the selected one has the window colour
    // and the others the button face. It must therefore come after the base call.
    if (m_pPaintManager->GetAppearance() == qkvTabAppearanceExcel)
    {
        m_clrSelectedTabFill.SetStandardValue(GetSysColor(COLOR_BTNFACE));
        m_clrTabFill.SetStandardValue(GetSysColor(COLOR_WINDOW));
        m_clrFrameBorder.SetStandardValue(GetSysColor(COLOR_BTNTEXT));
    }
}

void CQKVTabPaintManager::CColorSetDefault::FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc)
{
    FillNavigateButtonDefault(pDC, pButton, rc, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNTEXT);
}

/////////////////////////////////////////////////////////////////////////////
// CColorSetVisualStudio

void CQKVTabPaintManager::CColorSetVisualStudio::RefreshMetrics()
{
    CColorSet::RefreshMetrics();
    int nAppearance = m_pPaintManager->GetAppearance();
    // Excel tabs and state buttons keep the button face from the base as their header.
    // FillNavigateButton makes the same distinction, and the two tests must stay alike so the
    // buttons suit the header they stand on.
    if (nAppearance != qkvTabAppearanceExcel && nAppearance != qkvTabAppearanceStateButtons)
        m_clrHeaderFill.SetStandardValueSolid(GetSysColor(48));
    if (nAppearance == qkvTabAppearanceVisualStudio)
    {
        m_clrTabText.SetStandardValue(GetSysColor(49));
        m_clrInactiveTabText.SetStandardValue(GetSysColor(49));
    }
    // Reads the header fill's dark end, so it has to follow the change above; the value copied by
    // the base call would still be the button face.
    m_clrSecondHeaderFill.SetStandardValueSolid(CQKVColorManager::IsLowResolution() ? GetSysColor(COLOR_BTNFACE)
                                                                                     : m_clrHeaderFill.clrDark.GetColor());
}

void CQKVTabPaintManager::CColorSetVisualStudio::FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton,
                                                                    CRect& rc)
{
    int nAppearance = m_pPaintManager->GetAppearance();
    if (nAppearance == qkvTabAppearanceExcel || nAppearance == qkvTabAppearanceStateButtons)
        CColorSetDefault::FillNavigateButton(pDC, pButton, rc);
    else
        FillNavigateButtonDefault(pDC, pButton, rc, COLOR_BTNTEXT, COLOR_BTNFACE, 49);
}

/////////////////////////////////////////////////////////////////////////////
// CColorSetWinXP

CQKVTabPaintManager::CColorSetWinXP::CColorSetWinXP()
{
}

void CQKVTabPaintManager::CColorSetWinXP::RefreshMetrics()
{
    CColorSetDefault::RefreshMetrics();

    // The theme is opened before the test that follows, because that test asks m_themeTab itself.
    m_themeTab.OpenThemeData(NULL, L"TAB");
    if (m_themeTab.IsAppThemed())
    {
        // The system draws the outlines.
        m_clrHighlight3D.SetStandardValue((COLORREF)-1);
        m_clrShadow3D.SetStandardValue((COLORREF)-1);
        m_clrDarkShadow3D.SetStandardValue((COLORREF)-1);
        // With the system's drawing a hot tab keeps the normal text colour in place of the navy
        // from the base set.
        m_clrHotTabText.SetStandardValue(m_clrTabText.GetColor());
        COLORREF clrHint;
        // clrHint has no value unless the call succeeds; a theme without this colour leaves the
        // button face set by the base.
        if (SUCCEEDED(m_themeTab.GetThemeColor(TABP_PANE, 0, TMT_FILLCOLORHINT, &clrHint)))
            m_clrPaneFillHint.SetStandardValue(clrHint);
    }
    // Opened whether or not the tab theme is there, so FillNavigateButton has to ask both.
    m_themeToolbar.OpenThemeData(NULL, L"TOOLBAR");
}

BOOL CQKVTabPaintManager::CColorSetWinXP::IsAppThemed()
{
    return m_themeTab.IsAppThemed();
}

void CQKVTabPaintManager::CColorSetWinXP::FillClient(CDC* pDC, CRect rc, CQKVTabManager* pTabManager)
{
    if (!IsAppThemed())
    {
        CColorSetDefault::FillClient(pDC, rc, pTabManager);
        return;
    }
    int nPosition = m_pPaintManager->GetPosition();
    // At the bottom or right the pane is made one pixel larger on the side where the tabs are.
    if (nPosition == qkvTabPositionBottom)
        rc.bottom += 1;
    else if (nPosition == qkvTabPositionRight)
        rc.right += 1;
    m_themeTab.DrawThemeBackground(pDC->GetSafeHdc(), TABP_PANE, 0, rc, NULL);
}

COLORREF CQKVTabPaintManager::CColorSetWinXP::FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem)
{
    if (!IsAppThemed())
        return CColorSetDefault::FillPropertyButton(pDC, rc, pItem);

    CQKVTabManager* pManager = pItem->GetTabManager();
    BOOL bSelected = pItem->IsSelected();
    int nPart = TABP_TOPTABITEM;
    // The first tab takes the left edge part even when selected or alone. The last takes the right
    // edge part only while unselected; selected, it is drawn with the middle part. Of three tabs
    // with the last selected, the parts are left edge, middle, middle.
    if (pItem->GetIndex() == 0)
        nPart = TABP_TOPTABITEMLEFTEDGE;
    else if (pItem->GetIndex() == pManager->GetItemCount() - 1 && !bSelected)
        nPart = TABP_TOPTABITEMRIGHTEDGE;
    // Selected goes before hot, so pointing at the selected tab does not change its picture.
    int nState = bSelected ? TIS_SELECTED : pItem->IsHighlighted() ? TIS_HOT : TIS_NORMAL;

    int nPosition = m_pPaintManager->GetPosition();
    // The selected tab is drawn further towards the page than the others, by two pixels in a top
    // row and by one elsewhere.
    if (bSelected)
        InflateByPosition(rc, CRect(0, 0, 0, nPosition == qkvTabPositionTop ? 2 : 1), nPosition);

    if (nPosition == qkvTabPositionTop)
    {
        // Grows by one pixel at the left, top and right; the page side has had its adjustment
        // above.
        rc.InflateRect(1, 1, 1, 0);
        m_themeTab.DrawThemeBackground(pDC->GetSafeHdc(), nPart, nState, rc, NULL);
    }
    else
    {
        // The system draws tabs for the top only: draw them so and turn the picture.
        DrawTurned(pDC, rc, nPosition, GetSysColor(COLOR_BTNFACE), [&](CDC* pTopDC, CRect rcTop) {
            m_themeTab.DrawThemeBackground(pTopDC->GetSafeHdc(), nPart, nState, rcTop, NULL);
        });
    }
    return (COLORREF)-1;
}

void CQKVTabPaintManager::CColorSetWinXP::AdjustHeaderClip(CDC* pDC, CRect /*rc*/, CQKVTabManager* pTabManager)
{
    if (!IsAppThemed())
        return;
    // The pane's corner next to the tabs stays as the system drew it.
    CRect rcClient = m_pPaintManager->GetAppearanceSet()->GetClientRect(pTabManager->GetControlRect(), pTabManager);
    CPoint pt = rcClient.TopLeft();
    switch (m_pPaintManager->GetPosition())
    {
    case qkvTabPositionBottom: pt = CPoint(rcClient.left, rcClient.bottom - 2); break;
    case qkvTabPositionRight: pt = CPoint(rcClient.right - 2, rcClient.top); break;
    }
    // The clip is not restored here, so the pixel stays excluded until the caller resets its clip
    // region.
    pDC->ExcludeClipRect(pt.x, pt.y, pt.x + 1, pt.y + 1);
}

void CQKVTabPaintManager::CColorSetWinXP::FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc)
{
    // Both themes are needed for the system's buttons; with either one absent the default set
    // draws them.
    if (!IsAppThemed() || !m_themeToolbar.IsAppThemed())
    {
        CColorSetDefault::FillNavigateButton(pDC, pButton, rc);
        return;
    }
    // Pressed goes before hot. Unlike the default drawing, rc is not shifted for a pressed button,
    // so the caller's rectangle stays as it was.
    int nState = pButton->IsPressed() ? TS_PRESSED : pButton->IsHighlighted() ? TS_HOT : TS_NORMAL;
    m_themeToolbar.DrawThemeBackground(pDC->GetSafeHdc(), TP_BUTTON, nState, rc, NULL);
    pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
}
