// The Office family of colour sets: Office 2003 with the Luna schemes, Whidbey and Visual Studio
// 2008 (which take the whole Office 2003 computation while the theme schemes are on), and Office
// 2007 and Access 2007 from the visual-style file.
#include "tabmanager/QKVTabColorSets.h"

#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabStyle.h"

#include "common/QKVColorManager.h"

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);

COLORREF Blend(COLORREF clrA, COLORREF clrB, int nWeight)
{
    return CQKVColorManager::BlendColors(clrA, clrB, nWeight);
}

// Read again on each refresh, so a change of Windows theme reaches the tabs with the next
// RefreshMetrics and not before.
int GetWindowsTheme()
{
    return QKVGetColorManager()->GetCurrentSystemTheme();
}
} // namespace

/////////////////////////////////////////////////////////////////////////////
// CColorSetOffice2003

CQKVTabPaintManager::CColorSetOffice2003::CColorSetOffice2003() : m_bSchemeActive(FALSE)
{
}

// The Office 2003 tab colours: the classic set with Office highlight colours, then under a Luna scheme
// (unless Luna colours are turned off) that scheme's blues, olives or silvers with the orange pressed tab.
// State buttons get a flat header, as their buttons carry the look.
void CQKVTabPaintManager::CColorSetOffice2003::RefreshMetrics()
{
    // The base refresh has to come first: it renews the colour manager that GetSysColor and
    // GetWindowsTheme read, and it sets standard values that the lines below replace. Called
    // later, it would wipe the Office colours.
    CColorSet::RefreshMetrics();

    COLORREF clrFace = GetSysColor(COLOR_BTNFACE);
    m_clrHeaderFill.SetStandardValue(clrFace, Blend(clrFace, GetSysColor(COLOR_WINDOW), 205));
    m_clrStateFill.SetStandardValueSolid(GetSysColor(36));
    m_clrStateFrame.SetStandardValueSolid(GetSysColor(37));
    m_clrHotTabFill.SetStandardValue(GetSysColor(36));
    m_clrPressedTabFill.SetStandardValue(GetSysColor(33));
    m_clrHotTabText.SetStandardValue(GetSysColor(COLOR_BTNTEXT));
    // Copied here so that both header gradients agree when no scheme applies; SetLunaScheme then
    // gives the second one colours of its own.
    m_clrSecondHeaderFill.SetStandardValueFrom(m_clrHeaderFill);
    // Cleared first because an earlier refresh may have left it TRUE, and FillNavigateButton picks
    // its drawing by this flag.
    m_bSchemeActive = FALSE;

    int nTheme = GetWindowsTheme();
    // Themes 1 to 5 take a scheme. A value outside that range, or Luna colours turned off, keeps
    // the system colours set above.
    if (!m_pPaintManager->IsLunaColorsDisabled() && nTheme >= 1 && nTheme <= 5)
    {
        SetLunaScheme(nTheme);
        // SetLunaScheme leaves the pressed fill alone, so the orange is set by this caller; Office
        // 2007 calls the same scheme and sets another colour.
        m_clrPressedTabFill.SetStandardValue(RGB(254, 142, 75));
    }
    else
    {
        // Without a scheme, the selected tab takes the same colour index as the hot tab.
        m_clrSelectedTabFill.SetStandardValue(GetSysColor(36));
    }

    // Runs after the scheme choice so that it picks up the scheme's frame border. Entries 0 to 2
    // get that border and entries 3 to 5 get -1, for selected and normal tabs alike.
    for (int i = 0; i < 6; i++)
    {
        m_arrExcelSelectedColors[i].SetStandardValue(i < 3 ? m_clrFrameBorder.GetColor() : (COLORREF)-1);
        m_arrExcelNormalColors[i].SetStandardValue(m_arrExcelSelectedColors[i].GetColor());
    }

    // Must stay last, since it replaces the header gradients that the scheme may just have set
    // with the plain button face.
    if (m_pPaintManager->GetAppearance() == qkvTabAppearanceStateButtons)
    {
        m_clrHeaderFill.SetStandardValueSolid(clrFace);
        m_clrSecondHeaderFill.SetStandardValueSolid(clrFace);
    }
}

// Puts one Luna scheme's tab colours in place (olive, silver, or blue for any other theme): borders,
// shadows, the two header gradients, tab fills, and the orange selection and state colours shared by all.
void CQKVTabPaintManager::CColorSetOffice2003::SetLunaScheme(int nTheme)
{
    // The tables below fill this by position and every field is a COLORREF, so a changed field
    // order would compile and silently swap colours. Change the three tables together with it.
    struct SCHEME
    {
        COLORREF clrFrameBorder, clrDarkShadow, clrShadow, clrStateFrame;
        // In the first pair the "dark" colour is the nearly white one: blue runs from 196,218,250
        // to 252,253,254. The second pair ends where the first begins, here 158,190,245 to
        // 196,218,250, and olive and silver follow the same pattern.
        COLORREF clrHeaderLight, clrHeaderDark, clrSecondLight, clrSecondDark;
        COLORREF clrTabFill, clrHotTabFill;
    };
    static const SCHEME s_blue = {RGB(59, 97, 156),   RGB(0, 53, 154),    RGB(117, 166, 241), RGB(0, 0, 128),
                                  RGB(196, 218, 250), RGB(252, 253, 254), RGB(158, 190, 245), RGB(196, 218, 250),
                                  RGB(162, 192, 246), RGB(255, 240, 201)};
    static const SCHEME s_olive = {RGB(96, 128, 88),   RGB(96, 119, 107),  RGB(176, 194, 140), RGB(63, 93, 56),
                                   RGB(242, 241, 228), RGB(252, 254, 254), RGB(217, 217, 167), RGB(242, 241, 228),
                                   RGB(208, 222, 170), RGB(255, 240, 199)};
    static const SCHEME s_silver = {RGB(124, 124, 148), RGB(118, 116, 146), RGB(186, 185, 206), RGB(75, 75, 111),
                                    RGB(243, 243, 247), RGB(252, 254, 254), RGB(215, 215, 229), RGB(243, 243, 247),
                                    RGB(217, 217, 230), RGB(255, 238, 194)};
    // Just olive and silver are tested by name, so themes such as Royale and Aero get the blue
    // table.
    const SCHEME& s = nTheme == qkvWinThemeLunaOlive ? s_olive : nTheme == qkvWinThemeLunaSilver ? s_silver : s_blue;

    m_clrFrameBorder.SetStandardValue(s.clrFrameBorder);
    // One table colour serves two lines here and in the next pairs: frame with selected slant
    // border, dark shadow with slant border, shadow with inner light. The slanted edges therefore
    // match the straight ones.
    m_clrSelectedSlantBorder.SetStandardValue(s.clrFrameBorder);
    m_clrDarkShadow3D.SetStandardValue(s.clrDarkShadow);
    m_clrSlantBorder.SetStandardValue(s.clrDarkShadow);
    m_clrShadow3D.SetStandardValue(s.clrShadow);
    m_clrTabInnerLight.SetStandardValue(s.clrShadow);
    m_clrTabInnerWhite.SetStandardValue(kWhite);
    m_clrStateFill.SetStandardValueSolid(RGB(255, 192, 111));
    m_clrStateFrame.SetStandardValueSolid(s.clrStateFrame);
    m_clrHeaderButtonFrame.SetStandardValue(s.clrStateFrame);
    m_clrHeaderFill.SetStandardValue(s.clrHeaderLight, s.clrHeaderDark);
    m_clrSecondHeaderFill.SetStandardValue(s.clrSecondLight, s.clrSecondDark);
    m_clrTabFill.SetStandardValue(s.clrTabFill);
    m_clrSelectedTabFill.SetStandardValue(RGB(255, 194, 115));
    m_clrHotTabFill.SetStandardValue(s.clrHotTabFill);
    // Tells FillNavigateButton to use the orange gradients together with m_clrHeaderButtonFrame,
    // which was set a few lines up. The flag and that frame colour belong together.
    m_bSchemeActive = TRUE;
}

// Pressed is tested before highlighted, because a tab held down under the mouse can be both and
// should then show the pressed fill. Selection is not tested here; it is left to GetItemColor.
COLORREF CQKVTabPaintManager::CColorSetOffice2003::GetTabFace(CQKVTabManagerItem* pItem)
{
    if (pItem->IsPressed())
        return m_clrPressedTabFill;
    if (pItem->IsHighlighted())
        return m_clrHotTabFill;
    return GetItemColor(pItem);
}

// The gradient goes from the face mixed with white to the face itself. The return value is the
// unmixed face, not the lighter end.
COLORREF CQKVTabPaintManager::CColorSetOffice2003::FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem)
{
    COLORREF clr = GetTabFace(pItem);
    FillGradient(pDC, rc, Blend(clr, kWhite, 30), clr);
    return clr;
}

// A disabled or idle button gets no background, just the glyph colour, which is handed on as the
// DC's text colour. The strong look needs both pressed and hot: when the mouse is dragged off a
// held button, it falls back to the lighter hot look. rc is not moved.
void CQKVTabPaintManager::CColorSetOffice2003::FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton,
                                                                  CRect& rc)
{
    COLORREF clrText = GetSysColor(COLOR_BTNTEXT);
    BOOL bPressed = pButton->IsPressed(), bHot = pButton->IsHighlighted();
    if (pButton->IsEnabled() && (bPressed || bHot))
    {
        COLORREF clrFrame;
        if (m_bSchemeActive)
        {
            if (bPressed && bHot)
                FillGradientLines(pDC, rc, RGB(254, 142, 75), RGB(255, 207, 139), FALSE);
            else
                FillGradientLines(pDC, rc, RGB(255, 242, 200), RGB(255, 212, 151), FALSE);
            clrFrame = m_clrHeaderButtonFrame;
        }
        else
        {
            pDC->FillSolidRect(rc, GetSysColor(bPressed && bHot ? 50 : 32));
            clrFrame = GetSysColor(bPressed && bHot ? 33 : 31);
            clrText = GetSysColor(bPressed && bHot ? 47 : 45);
        }
        // Drawn after the fill, which covers the whole of rc and would hide the frame.
        pDC->Draw3dRect(rc, clrFrame, clrFrame);
    }
    pDC->SetTextColor(clrText);
}

/////////////////////////////////////////////////////////////////////////////
// CColorSetWhidbey

CQKVTabPaintManager::CColorSetWhidbey::CColorSetWhidbey() : m_bGradientTabs(FALSE)
{
}

// Whidbey tab colours: the Office 2003 set while Luna colours are allowed; otherwise the
// classic set with white selected tabs, and under a Luna scheme its light header with gradient tabs.
void CQKVTabPaintManager::CColorSetWhidbey::RefreshMetrics()
{
    // Reset before the early return, so tabs are filled solid whenever the Office 2003 colours are
    // in use, even under a Luna scheme.
    m_bGradientTabs = FALSE;
    if (!m_pPaintManager->IsLunaColorsDisabled())
    {
        CColorSetOffice2003::RefreshMetrics();
        return;
    }

    CColorSet::RefreshMetrics();
    m_clrSelectedTabFill.SetStandardValue(GetSysColor(COLOR_WINDOW));
    m_clrSelectedTabText.SetStandardValue(GetSysColor(COLOR_WINDOWTEXT));
    m_clrHotTabFill.SetStandardValue(GetSysColor(36));
    m_clrPressedTabFill.SetStandardValue(GetSysColor(33));
    m_clrHotTabText.SetStandardValue(GetSysColor(COLOR_BTNTEXT));
    // CColorSet knows nothing of this flag, so a TRUE left by an earlier Office 2003 refresh would
    // make the inherited FillNavigateButton draw orange buttons over the classic colours.
    m_bSchemeActive = FALSE;

    // There is no default case: any other theme keeps the classic header and solid tabs. Silver
    // also lightens the tab fill, while blue and olive change just the header.
    switch (GetWindowsTheme())
    {
    case qkvWinThemeLunaBlue:
    case qkvWinThemeLunaOlive:
        m_clrHeaderFill.SetStandardValueSolid(RGB(228, 226, 213));
        m_bGradientTabs = TRUE;
        break;
    case qkvWinThemeLunaSilver:
        m_clrTabFill.SetStandardValue(RGB(245, 245, 248));
        m_clrHeaderFill.SetStandardValueSolid(RGB(238, 238, 238));
        m_bGradientTabs = TRUE;
        break;
    }
    m_clrSelectedSlantBorder.SetStandardValue(GetSysColor(57));
    m_clrFrameBorder.SetStandardValue(GetSysColor(57));
}

// A highlighted tab takes the hot colour even when it is selected, and pressing a tab does not
// change its face. The colour returned is the gradient's darker end or the solid fill.
COLORREF CQKVTabPaintManager::CColorSetWhidbey::FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem)
{
    COLORREF clr = pItem->IsHighlighted() ? m_clrHotTabFill.GetColor() : GetItemColor(pItem);
    if (m_bGradientTabs)
        FillGradient(pDC, rc, Blend(clr, kWhite, 30), clr);
    else
        pDC->FillSolidRect(rc, clr);
    return clr;
}

/////////////////////////////////////////////////////////////////////////////
// CColorSetVisualStudio2008

CQKVTabPaintManager::CColorSetVisualStudio2008::CColorSetVisualStudio2008() : m_bGradientTabs(FALSE)
{
}

// Picks the Visual Studio 2008 colours: the Office 2003 ones while themed colours are on, else the system
// colours, tinted with gradient tabs on the known Windows themes (the classic theme keeps plain ones).
void CQKVTabPaintManager::CColorSetVisualStudio2008::RefreshMetrics()
{
    // Cleared up front because two paths return early and rely on it being FALSE: the Office 2003
    // one and the unknown theme in the switch.
    m_bGradientTabs = FALSE;
    if (!m_pPaintManager->IsLunaColorsDisabled())
    {
        CColorSetOffice2003::RefreshMetrics();
        return;
    }

    CColorSet::RefreshMetrics();
    m_clrSelectedTabFill.SetStandardValue(GetSysColor(COLOR_BTNFACE));
    m_clrHotTabFill.SetStandardValue(GetSysColor(COLOR_WINDOW));
    m_clrTabFill.SetStandardValue(GetSysColor(COLOR_BTNFACE));
    m_clrHeaderFill.SetStandardValueSolid(GetSysColor(COLOR_BTNFACE));
    m_clrSelectedTabText.SetStandardValue(GetSysColor(COLOR_WINDOWTEXT));
    m_clrPressedTabFill.SetStandardValue(GetSysColor(33));
    m_clrHotTabText.SetStandardValue(GetSysColor(COLOR_BTNTEXT));
    m_clrSelectedSlantBorder.SetStandardValue(GetSysColor(57));
    m_clrFrameBorder.SetStandardValue(GetSysColor(57));
    m_bSchemeActive = FALSE;

    struct THEMECOLORS
    {
        COLORREF clrSelected, clrHot, clrBorder, clrTab;
    };
    COLORREF clrFace = GetSysColor(COLOR_BTNFACE);
    // Left unset on purpose: each case fills all four fields and the default returns, so nothing
    // reads it uninitialised. A new case must fill it too.
    THEMECOLORS colors;
    switch (GetWindowsTheme())
    {
    case qkvWinThemeLunaOlive:
        colors = {RGB(182, 198, 141), RGB(175, 175, 142), RGB(147, 160, 112), clrFace};
        break;
    case qkvWinThemeLunaSilver:
        colors = {RGB(225, 226, 236), RGB(255, 201, 128), RGB(147, 145, 176), clrFace};
        break;
    case qkvWinThemeAero:
        // Aero is the one theme here that tints ordinary tabs; the others pass the button face
        // through clrTab.
        colors = {RGB(210, 230, 250), RGB(129, 208, 241), RGB(105, 161, 191), RGB(152, 180, 210)};
        break;
    case qkvWinThemeLunaBlue:
    case qkvWinThemeRoyale:
        colors = {RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226), clrFace};
        break;
    default:
        // The system colours set above stand as they are, and m_bGradientTabs stays FALSE.
        return;
    }
    m_clrSelectedTabFill.SetStandardValue(colors.clrSelected);
    m_clrHotTabFill.SetStandardValue(colors.clrHot);
    m_clrFrameBorder.SetStandardValue(colors.clrBorder);
    m_clrTabFill.SetStandardValue(colors.clrTab);
    m_bGradientTabs = TRUE;
    m_clrSelectedSlantBorder.SetStandardValue(m_clrFrameBorder.GetColor());
}

// The selected tab keeps its own colour under the mouse and gets a gradient even when
// m_bGradientTabs is FALSE. On Luna blue with Luna colours turned off, a hot unselected tab runs
// from 253,253,253 to 167,191,227.
COLORREF CQKVTabPaintManager::CColorSetVisualStudio2008::FillPropertyButton(CDC* pDC, CRect rc,
                                                                            CQKVTabManagerItem* pItem)
{
    BOOL bSelected = pItem->IsSelected();
    COLORREF clr = pItem->IsHighlighted() && !bSelected ? m_clrHotTabFill.GetColor() : GetItemColor(pItem);
    if (m_bGradientTabs || bSelected)
        FillGradient(pDC, rc, RGB(253, 253, 253), clr);
    else
        pDC->FillSolidRect(rc, clr);
    return clr;
}

/////////////////////////////////////////////////////////////////////////////
// CColorSetOffice2007

BOOL CQKVTabPaintManager::CColorSetOffice2007::IsStyleLoaded() const
{
    return qkvtab::IsStyleLoaded();
}

// Office 2007 tab colours: from the loaded Office 2007 style's TabManager, Ribbon and Window colours, or,
// with no style loaded, the Office 2003 Luna blue scheme as the nearest look.
void CQKVTabPaintManager::CColorSetOffice2007::RefreshMetrics()
{
    // Still needed with a style loaded: the style branch does not set the pressed fill, the state
    // colours or the Excel lines, which keep the values from this call.
    CColorSetOffice2003::RefreshMetrics();

    if (IsStyleLoaded())
    {
        using qkvtab::GetStyleColor;
        m_clrFrameBorder.SetStandardValue(GetStyleColor(_T("TabManager"), _T("FrameBorder")));
        m_clrSelectedSlantBorder.SetStandardValue(m_clrFrameBorder.GetColor());
        m_clrDarkShadow3D.SetStandardValue(GetStyleColor(_T("TabManager"), _T("DarkShadow")));
        m_clrSlantBorder.SetStandardValue(m_clrDarkShadow3D.GetColor());
        m_clrShadow3D.SetStandardValue(GetStyleColor(_T("TabManager"), _T("LightShadow")));
        m_clrTabInnerLight.SetStandardValue(m_clrShadow3D.GetColor());
        m_clrHeaderFill.SetStandardValueSolid(GetStyleColor(_T("Ribbon"), _T("RibbonFace")));
        m_clrSecondHeaderFill.SetStandardValueFrom(m_clrHeaderFill);
        m_clrTabFill.SetStandardValue(GetStyleColor(_T("Window"), _T("ButtonFace")));
        m_clrSelectedTabFill.SetStandardValue(GetStyleColor(_T("Window"), _T("HighlightChecked")));
        m_clrHotTabFill.SetStandardValue(GetStyleColor(_T("Window"), _T("HighlightSelected")));
        m_clrHeaderButtonFrame.SetStandardValue(GetStyleColor(_T("Window"), _T("WindowFrame")));
        COLORREF clrNormalText = GetStyleColor(_T("Ribbon"), _T("TabNormalText"));
        m_clrHotTabText.SetStandardValue(clrNormalText);
        m_clrTabText.SetStandardValue(clrNormalText);
        m_clrSelectedTabText.SetStandardValue(GetStyleColor(_T("Ribbon"), _T("TabSelectedText")));
        m_clrTabInnerWhite.SetStandardValue(kWhite);
    }
    else
    {
        // Used whatever the Windows theme is and even with Luna colours turned off. The pressed
        // fill is set again afterwards because the base refresh may have left the Luna orange in
        // it.
        SetLunaScheme(qkvWinThemeLunaBlue);
        m_clrPressedTabFill.SetStandardValue(GetSysColor(33));
        m_clrHotTabText.SetStandardValue(GetSysColor(COLOR_BTNTEXT));
    }
    m_bSchemeActive = TRUE;
    // Comes after both branches so that it copies the final tab text colour.
    m_clrHeaderButtonText.SetStandardValue(m_clrTabText.GetColor());
}

void CQKVTabPaintManager::CColorSetOffice2007::FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton,
                                                                  CRect& rc)
{
    if (!IsStyleLoaded())
    {
        // Names CColorSetDefault to step past the Office 2003 drawing and its orange fills. That
        // version may move rc for a pressed button, so the caller's rectangle can change on this
        // path.
        CColorSetDefault::FillNavigateButton(pDC, pButton, rc);
        return;
    }
    // A button without an item belongs to the header and takes the header's text colour; one on a
    // tab takes the button text colour.
    COLORREF clrText = pButton->GetItem() == NULL ? m_clrHeaderButtonText.GetColor() : GetSysColor(COLOR_BTNTEXT);
    if (pButton->IsEnabled() && (pButton->IsPressed() || pButton->IsHighlighted()))
    {
        // Pressed alone selects image 1 here, whether or not the mouse is still over the button,
        // unlike the Office 2003 drawing. The glyph turns black to go with the image.
        qkvtab::DrawStyleImage(pDC, _T("TOOLBARBUTTONS22"), rc, pButton->IsPressed() ? 1 : 0, 4, CRect(8, 8, 8, 8),
                               (COLORREF)-1);
        clrText = RGB(0, 0, 0);
    }
    pDC->SetTextColor(clrText);
}

/////////////////////////////////////////////////////////////////////////////
// CColorSetAccess2007

void CQKVTabPaintManager::CColorSetAccess2007::RefreshMetrics()
{
    CColorSetOffice2007::RefreshMetrics();
    // With no style there are no Access colours to read, so the blue fallback from the base class
    // stays complete.
    if (!IsStyleLoaded())
        return;

    using qkvtab::GetStyleColor;
    m_clrSelectedTabText.SetStandardValue(RGB(0, 0, 0));
    m_clrTabText.SetStandardValue(RGB(0, 0, 0));
    m_clrHotTabText.SetStandardValue(RGB(0, 0, 0));
    m_clrFrameBorder.SetStandardValue(GetStyleColor(_T("TabManager"), _T("AccessBorder")));
    // Both copies, this one and the second header below, must be made again: the base class took
    // them from the Office 2007 border and header before those were replaced here.
    m_clrSelectedSlantBorder.SetStandardValue(m_clrFrameBorder.GetColor());
    m_clrHeaderFill.SetStandardValueSolid(GetStyleColor(_T("TabManager"), _T("AccessHeader")));
    m_clrSecondHeaderFill.SetStandardValueFrom(m_clrHeaderFill);
    // Header buttons keep the ribbon's text colour although the tab text has just become black.
    m_clrHeaderButtonText.SetStandardValue(GetStyleColor(_T("Ribbon"), _T("TabNormalText")));
}
