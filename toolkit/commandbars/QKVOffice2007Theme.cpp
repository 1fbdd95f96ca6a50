/*
 * Fills the colours, gradients and metrics inherited from the 2003 theme with values looked up by
 * section and key name in the Office 2007 image set. The constructor swaps in three metric classes
 * and fetches the image set; RefreshMetrics then runs the base version and overwrites its results.
 * The theme's own colours are zero until that has happened. Drawing code such as FillWorkspace
 * reads the stored values, not the image set's colour table.
 */
#include "commandbars/QKVOffice2007Theme.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVShadowManager.h"
#include "commandbars/QKVFramePaintManager.h"

IMPLEMENT_DYNAMIC(CQKVOffice2007Theme, CQKVOffice2003Theme)

CQKVOffice2007Image* AFXAPI QKVGetOffice2007Image(LPCTSTR lpszImageFile)
{
    return QKVGetOffice2007Images()->GetImage(lpszImageFile);
}

// ---------------------------------------------------------------------------------------------------------------
// Gallery, slider and progress metrics

void CQKVControlGalleryOffice2007Theme::RefreshMetrics()
{
    // The base call comes first so that the values set here are the ones that stay.
    CQKVControlGalleryPaintManager::RefreshMetrics();
    m_cyPopupUp = 21;
    m_cyPopupDown = 19;
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    m_clrItemSelected = pImages->GetImageColor(_T("Toolbar"), _T("ControlGallerySelected"));
    m_clrItemNormal = pImages->GetImageColor(_T("Toolbar"), _T("ControlGalleryNormal"));
    m_clrBorder = pImages->GetImageColor(_T("Toolbar"), _T("ControlGalleryBorder"));
}

void CQKVSliderOffice2007Theme::RefreshMetrics()
{
    CQKVSliderPaintManager::RefreshMetrics();
    CQKVOffice2007Image* pImage = QKVGetOffice2007Image(_T("SLIDERUP"));
    // When SLIDERUP cannot be loaded, the sizes left by the base class stay; otherwise one source
    // rectangle of the image gives both width and height.
    if (pImage)
    {
        CRect rc = pImage->GetSourceRect(0, 3);
        m_metrics.cxHScroll = rc.Width();
        m_metrics.cyHScroll = rc.Height();
    }
}

void CQKVProgressOffice2007Theme::RefreshMetrics()
{
    CQKVProgressPaintManager::RefreshMetrics();
    m_cxChunk = 12;
}

// ---------------------------------------------------------------------------------------------------------------
// The theme

CQKVOffice2007Theme::CQKVOffice2007Theme()
    : m_clrMenuBarText(0), m_clrStatusBarShadow(0), m_clrWorkspaceClientTop(0), m_clrWorkspaceClientMiddle(0),
      m_clrWorkspaceClientBottom(0), m_clrMessageBarFrame(0), m_clrMessageBarFace(0)
{
    m_pShadowManager->SetShadowOptions(3);
    m_systemTheme = qkvWinThemeClassic;
    m_bThemedStatusBar = TRUE;
    m_bTightCaptionSpacing = TRUE;

    // The base constructor has run by now, so these pointers hold its managers. They are deleted
    // before being overwritten, since otherwise the old objects would leak.
    delete m_pGalleryPaintManager;
    delete m_pSliderPaintManager;
    delete m_pProgressPaintManager;
    m_pGalleryPaintManager = new CQKVControlGalleryOffice2007Theme(this);
    m_pSliderPaintManager = new CQKVSliderOffice2007Theme(this);
    m_pProgressPaintManager = new CQKVProgressOffice2007Theme(this);

    m_pImages = QKVGetOffice2007Images();
}

CQKVOffice2007Theme::~CQKVOffice2007Theme()
{
    // The theme obtained the image set through a function and did not create it, so it empties the
    // set but does not delete it.
    m_pImages->RemoveAll();
}

CQKVOffice2007Image* CQKVOffice2007Theme::GetImage(LPCTSTR lpszImageFile) const
{
    return m_pImages->GetImage(lpszImageFile);
}

void CQKVOffice2007Theme::RefreshMetrics()
{
    // Has to stay ahead of everything below, because a later base call would put the 2003 values
    // back over the ones loaded here.
    CQKVOffice2003Theme::RefreshMetrics();

    CQKVOffice2007Images* pImages = m_pImages;
    // The lambda captures a local copy of the pointer, because a member cannot be captured by name
    // on its own.
    auto color = [pImages](LPCTSTR lpszSection, LPCTSTR lpszKey) { return pImages->GetImageColor(lpszSection, lpszKey); };
    auto gradient = [&](CQKVPaintManagerColorGradient& grc, LPCTSTR lpszSection, LPCTSTR lpszLight,
                        LPCTSTR lpszDark, float fFactor) {
        grc.SetStandardValue(color(lpszSection, lpszLight), color(lpszSection, lpszDark), fFactor);
    };
    // SetColors takes an array of indexes and one of colours. With a count of 1, the addresses of
    // the two parameters serve as arrays of one element.
    auto entry = [&](int nIndex, COLORREF clr) { SetColors(1, &nIndex, &clr); };

    m_clrStatusTextColor = color(_T("StatusBar"), _T("StatusBarText"));
    m_clrStatusBarShadow = color(_T("StatusBar"), _T("StatusBarShadow"));
    gradient(m_grcStatusBarTop, _T("StatusBar"), _T("StatusBarFaceTopLight"), _T("StatusBarFaceTopDark"), 0.5f);
    gradient(m_grcStatusBarBottom, _T("StatusBar"), _T("StatusBarFaceBottomLight"), _T("StatusBarFaceBottomDark"),
             0.5f);
    COLORREF clrDockBar = color(_T("Toolbar"), _T("DockBarFace"));
    // The same colour goes in at both ends, so the dock bar is filled flat and the factor makes no
    // visible difference.
    m_grcDockBar.SetStandardValue(clrDockBar, clrDockBar, 0.5f);
    gradient(m_grcToolBar, _T("Toolbar"), _T("ToolbarFaceLight"), _T("ToolbarFaceDark"), 0.75f);
    m_clrCommandBarShadow.SetStandardValue(color(_T("Toolbar"), _T("ToolbarFaceShadow")));
    gradient(m_grcExpandButton, _T("Toolbar"), _T("ControlToolbarExpandLight"), _T("ControlToolbarExpandDark"), 0.75f);
    gradient(m_grcPopupOpen, _T("Toolbar"), _T("ControlHighlightPopupedLight"), _T("ControlHighlightPopupedDark"),
             0.5f);
    gradient(m_grcMenuGripper, _T("Toolbar"), _T("MenuPopupGripperLight"), _T("MenuPopupGripperDark"), 0.5f);
    gradient(m_grcMenuExpandedGripper, _T("Toolbar"), _T("MenuPopupExpandedGripperLight"),
             _T("MenuPopupExpandedGripperDark"), 0.5f);
    // The glyph takes over the open popup's gradient, so this has to follow the line that loads
    // it; earlier it would copy the values from before this refresh.
    m_grcExpandGlyph.clrLight = m_grcPopupOpen.clrLight;
    m_grcExpandGlyph.clrDark = m_grcPopupOpen.clrDark;
    m_grcExpandGlyph.fGradientFactor = m_grcPopupOpen.fGradientFactor;
    m_pShadowManager->SetShadowColor(0);
    m_clrTearOffGripper.SetStandardValue(color(_T("Toolbar"), _T("MenuPopupTearOffGripper")));
    m_clrMenuBarText = color(_T("Toolbar"), _T("MenuBarText"));
    entry(41, RGB(246, 246, 246));
    entry(43, color(_T("Toolbar"), _T("MenuPopupBorder")));
    entry(38, color(_T("Toolbar"), _T("ToolbarGripper")));
    // Fixed black here and fixed grey below: these entries do not come from the image set, so
    // another set of colours leaves them as they are.
    for (int nIndex : {44, 45, 46})
        entry(nIndex, RGB(0, 0, 0));
    for (int nIndex : {60, 58, 35})
        entry(nIndex, RGB(141, 141, 141));
    entry(54, color(_T("Window"), _T("WindowFrame")));
    m_clrFloatingGripper.SetStandardValue(color(_T("Toolbar"), _T("FloatingBarGripper")));
    m_clrFloatingGripperText.SetStandardValue(color(_T("Toolbar"), _T("FloatingBarGripperText")));
    entry(61, color(_T("Toolbar"), _T("FloatingBarBorder")));
    entry(12, color(_T("Workspace"), _T("AppWorkspace")));
    entry(51, color(_T("Window"), _T("ButtonFace")));
    // Reads back the bar shadow set further up, which keeps the two in step. Moved ahead of that
    // line it would store the previous colour.
    entry(52, m_clrCommandBarShadow.GetColor());
    entry(30, color(_T("Toolbar"), _T("ToolbarFace")));
    entry(39, color(_T("Toolbar"), _T("ToolbarSeparator")));
    entry(40, color(_T("Toolbar"), _T("ControlDisabledIcon")));
    m_clrWorkspaceClientTop = color(_T("Workspace"), _T("WorkspaceClientTop"));
    m_clrWorkspaceClientMiddle = color(_T("Workspace"), _T("WorkspaceClientMiddle"));
    m_clrWorkspaceClientBottom = color(_T("Workspace"), _T("WorkspaceClientBottom"));
    entry(31, color(_T("Window"), _T("HighlightSelected")));
    entry(32, color(_T("Window"), _T("HighlightSelectedBorder")));
    entry(33, color(_T("Window"), _T("HighlightPressed")));
    entry(50, color(_T("Window"), _T("HighlightPressedBorder")));
    entry(36, color(_T("Window"), _T("HighlightChecked")));
    entry(37, color(_T("Window"), _T("HighlightCheckedBorder")));
    entry(47, RGB(0, 0, 0));
    m_bLunaTheme = TRUE;
    gradient(m_grcLunaSelected, _T("Window"), _T("HighlightSelectedLight"), _T("HighlightSelectedDark"), 0.5f);
    gradient(m_grcLunaChecked, _T("Window"), _T("HighlightCheckedLight"), _T("HighlightCheckedDark"), 0.5f);
    gradient(m_grcLunaPushed, _T("Window"), _T("HighlightPressedLight"), _T("HighlightPressedDark"), 0.5f);
    entry(56, color(_T("Toolbar"), _T("ControlLabel")));
    entry(53, color(_T("Toolbar"), _T("ControlEditBorder")));
    gradient(m_clrDisabledIcon, _T("Toolbar"), _T("ControlDisabledIconLight"), _T("ControlDisabledIconDark"), 0.5f);
    gradient(m_grcMessageBar, _T("MessageBar"), _T("MessageBarLight"), _T("MessageBarDark"), 0.5f);
    m_clrMessageBarFrame = color(_T("MessageBar"), _T("MessageBarFrame"));
    m_clrMessageBarText = color(_T("MessageBar"), _T("MessageBarText"));
    m_clrMessageBarFace = color(_T("MessageBar"), _T("MessageBar"));

    // Kept last so that whatever colours it reads are already the new ones.
    CreateGlyphImage();
}

COLORREF CQKVOffice2007Theme::GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                                    BOOL bPopuped, int barType, int barPosition)
{
    // Only an enabled menu bar item with no other state takes the menu bar's own text colour. One
    // state is enough to hand the choice to the base theme: the same item with bSelected TRUE
    // falls through, as does a disabled one.
    if (!bSelected && !bPressed && bEnabled && !bChecked && !bPopuped && barType == qkvBarTypeMenuBar)
        return m_clrMenuBarText;
    return CQKVOffice2003Theme::GetRectangleTextColor(bSelected, bPressed, bEnabled, bChecked, bPopuped, barType,
                                                      barPosition);
}

CQKVFramePaintManager* CQKVOffice2007Theme::CreateFramePaintManager()
{
    // Made on the first call and handed out again by later ones, so callers must not delete it.
    // Its metrics are filled here once, before the pointer is returned for drawing.
    if (!m_pFramePaintManager)
    {
        m_pFramePaintManager = new CQKVFramePaintManager(this);
        m_pFramePaintManager->RefreshMetrics();
    }
    return m_pFramePaintManager;
}

CQKVRibbonPaintManagerBase* CQKVOffice2007Theme::CreateRibbonPaintManager()
{
    return CreateRibbonPaintManagerOfKind(1);
}

// Paints rc in three bands: the image on top, then two gradients that meet in the middle colour.
// The bands are worked out over the full rectangle and the clip region alone keeps rcExclude
// untouched. Without the image no band is drawn.
void CQKVOffice2007Theme::FillWorkspace(CDC* pDC, CRect rc, CRect rcExclude)
{
    CRgn rgn;
    rgn.CreateRectRgnIndirect(rc);
    pDC->SelectClipRgn(&rgn);
    // Has to follow SelectClipRgn, which replaces the whole clip region and would undo an
    // exclusion made before it.
    pDC->ExcludeClipRect(rcExclude);
    CQKVOffice2007Image* pImage = GetImage(_T("WORKSPACETOPLEFT"));
    if (pImage)
    {
        // The image's last column stretches to the right edge.
        int cxImage = pImage->GetWidth(), cyImage = pImage->GetHeight();
        // The target is never narrower than the image. With an image 300 wide and rc 1000 wide,
        // 299 columns keep their size and the last one covers the other 701; with rc only 200 wide
        // the image is drawn 300 wide and the clip region cuts it off.
        pImage->DrawImage(pDC, CRect(rc.left, rc.top, rc.left + QKVMax(rc.Width(), cxImage), rc.top + cyImage),
                          pImage->GetSourceRect(0, 1), CRect(cxImage - 1, 0, 0, 0));
        int y0 = rc.top + cyImage;
        // The space below the image is split two to one. If the image ends at 100 and rc.bottom is
        // 700, y1 is 100 + 600 * 2 / 3 = 500. If the image reaches rc.bottom or beyond, both tests
        // below fail and no gradient is drawn.
        int y1 = y0 + (rc.bottom - y0) * 2 / 3;
        CQKVDrawHelpers* pHelpers = QKVGetDrawHelpers();
        if (y1 > y0)
            pHelpers->GradientFill(pDC, CRect(rc.left, y0, rc.right, y1), m_clrWorkspaceClientTop,
                                   m_clrWorkspaceClientMiddle, FALSE);
        if (rc.bottom > y1)
            pHelpers->GradientFill(pDC, CRect(rc.left, y1, rc.right, rc.bottom), m_clrWorkspaceClientMiddle,
                                   m_clrWorkspaceClientBottom, FALSE);
    }
    // Leaves the DC with no clip region at all, so a caller that needs one selects it again
    // afterwards.
    pDC->SelectClipRgn(NULL);
}
