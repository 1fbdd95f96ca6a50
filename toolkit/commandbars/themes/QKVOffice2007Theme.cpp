/*
 * Paints a look whose colours and pictures come from a loaded style image set instead of the
 * system colours. RefreshMetrics copies the style's colours into the colour table, gradients and
 * members, and the drawing methods read those copies, so a changed style shows its new colours
 * only after another refresh. Pictures are fetched by name at the moment of drawing, and a part
 * whose picture is absent is skipped or left to the plain drawing. The theme's constructor
 * installs its own gallery, slider and progress managers, which draw from the same image set.
 */
#include "commandbars/themes/QKVOffice2007Theme.h"

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVShadowManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/controls/QKVControlProgress.h"
#include "commandbars/controls/QKVControlScrollBar.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/bars/QKVMessageBar.h"
#include "commandbars/bars/QKVStatusBar.h"

IMPLEMENT_DYNAMIC(CQKVOffice2007Theme, CQKVOffice2003Theme)

CQKVOffice2007Image* AFXAPI QKVGetOffice2007Image(LPCTSTR lpszImageFile)
{
    // Used by the gallery, slider and progress classes in place of the theme's GetImage. The
    // result can be null when the style has no such picture, so callers test it before use.
    return QKVGetOffice2007Images()->GetImage(lpszImageFile);
}

// ---------------------------------------------------------------------------------------------------------------
// Gallery, slider and progress metrics

void CQKVControlGalleryOffice2007Theme::RefreshMetrics()
{
    // The base runs first because the assignments below replace values it may have set; called
    // last, it could undo them.
    CQKVControlGalleryPaintManager::RefreshMetrics();
    m_cyPopupUp = 21;
    m_cyPopupDown = 19;
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    // These three colours are cached here and used by FillControl for the background and the
    // border.
    m_clrItemSelected = pImages->GetImageColor(_T("Toolbar"), _T("ControlGallerySelected"));
    m_clrItemNormal = pImages->GetImageColor(_T("Toolbar"), _T("ControlGalleryNormal"));
    m_clrBorder = pImages->GetImageColor(_T("Toolbar"), _T("ControlGalleryBorder"));
}

// Takes the button size from one state of the plus picture, so the layout follows the style's
// artwork. DrawScrollBar splits the same picture into three states, and the two counts must stay
// equal. Without the picture the base's sizes remain.
void CQKVSliderOffice2007Theme::RefreshMetrics()
{
    CQKVSliderPaintManager::RefreshMetrics();
    CQKVOffice2007Image* pImage = QKVGetOffice2007Image(_T("SLIDERUP"));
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

    // The base constructor has already created its own managers. They are deleted before the
    // pointers are overwritten, otherwise they would leak. The replacements receive this theme so
    // that they can read its colours and fonts.
    delete m_pGalleryPaintManager;
    delete m_pSliderPaintManager;
    delete m_pProgressPaintManager;
    m_pGalleryPaintManager = new CQKVControlGalleryOffice2007Theme(this);
    m_pSliderPaintManager = new CQKVSliderOffice2007Theme(this);
    m_pProgressPaintManager = new CQKVProgressOffice2007Theme(this);

    // RefreshMetrics, GetImage and the destructor use this pointer without testing it, so it has
    // to be set before any of them runs.
    m_pImages = QKVGetOffice2007Images();
}

// The image set is only emptied here, not deleted: the theme did not create it but obtained it
// from QKVGetOffice2007Images.
CQKVOffice2007Theme::~CQKVOffice2007Theme()
{
    m_pImages->RemoveAll();
}

CQKVOffice2007Image* CQKVOffice2007Theme::GetImage(LPCTSTR lpszImageFile) const
{
    return m_pImages->GetImage(lpszImageFile);
}

// Takes the colours from the loaded style's colour sections rather than the system's, over the defaults
// the 2003 look set first (colours this look does not name keep those); always counts as a Luna scheme so
// the gradient highlights are used.
void CQKVOffice2007Theme::RefreshMetrics()
{
    // Has to come first: the base sets its own colours and gradients, and called later it would
    // overwrite the style's values.
    CQKVOffice2003Theme::RefreshMetrics();

    CQKVOffice2007Images* pImages = m_pImages;
    auto color = [pImages](LPCTSTR lpszSection, LPCTSTR lpszKey) { return pImages->GetImageColor(lpszSection, lpszKey); };
    auto gradient = [&](CQKVPaintManagerColorGradient& grc, LPCTSTR lpszSection, LPCTSTR lpszLight,
                        LPCTSTR lpszDark, float fFactor) {
        // The light and dark colours are two keys of the same section; the factor is passed on
        // unchanged to the gradient.
        grc.SetStandardValue(color(lpszSection, lpszLight), color(lpszSection, lpszDark), fFactor);
    };
    // SetColors takes a count with parallel arrays of indices and colours. Passing the addresses
    // of the two parameters makes each an array of one, so a single table entry is written.
    auto entry = [&](int nIndex, COLORREF clr) { SetColors(1, &nIndex, &clr); };

    m_clrStatusTextColor = color(_T("StatusBar"), _T("StatusBarText"));
    m_clrStatusBarShadow = color(_T("StatusBar"), _T("StatusBarShadow"));
    gradient(m_grcStatusBarTop, _T("StatusBar"), _T("StatusBarFaceTopLight"), _T("StatusBarFaceTopDark"), 0.5f);
    gradient(m_grcStatusBarBottom, _T("StatusBar"), _T("StatusBarFaceBottomLight"), _T("StatusBarFaceBottomDark"),
             0.5f);
    COLORREF clrDockBar = color(_T("Toolbar"), _T("DockBarFace"));
    // Both ends get the same colour, so the dock bar gradient comes out as a flat face while the
    // inherited gradient drawing can stay as it is.
    m_grcDockBar.SetStandardValue(clrDockBar, clrDockBar, 0.5f);
    gradient(m_grcToolBar, _T("Toolbar"), _T("ToolbarFaceLight"), _T("ToolbarFaceDark"), 0.75f);
    m_clrCommandBarShadow.SetStandardValue(color(_T("Toolbar"), _T("ToolbarFaceShadow")));
    gradient(m_grcExpandButton, _T("Toolbar"), _T("ControlToolbarExpandLight"), _T("ControlToolbarExpandDark"), 0.75f);
    gradient(m_grcPopupOpen, _T("Toolbar"), _T("ControlHighlightPopupedLight"), _T("ControlHighlightPopupedDark"),
             0.5f);
    gradient(m_grcMenuGripper, _T("Toolbar"), _T("MenuPopupGripperLight"), _T("MenuPopupGripperDark"), 0.5f);
    gradient(m_grcMenuExpandedGripper, _T("Toolbar"), _T("MenuPopupExpandedGripperLight"),
             _T("MenuPopupExpandedGripperDark"), 0.5f);
    // Copied from the popup gradient, so this must stay below the line that fills m_grcPopupOpen;
    // moved above it, the glyph would take the colours from before this refresh.
    m_grcExpandGlyph.clrLight = m_grcPopupOpen.clrLight;
    m_grcExpandGlyph.clrDark = m_grcPopupOpen.clrDark;
    m_grcExpandGlyph.fGradientFactor = m_grcPopupOpen.fGradientFactor;
    m_pShadowManager->SetShadowColor(0);
    m_clrTearOffGripper.SetStandardValue(color(_T("Toolbar"), _T("MenuPopupTearOffGripper")));
    m_clrMenuBarText = color(_T("Toolbar"), _T("MenuBarText"));
    entry(41, RGB(246, 246, 246));
    entry(43, color(_T("Toolbar"), _T("MenuPopupBorder")));
    entry(38, color(_T("Toolbar"), _T("ToolbarGripper")));
    // Entry 44 is also the text colour that DrawLabel uses for gallery labels.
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
    // Reads back the shadow colour set further up in this method, so the two stay equal as long as
    // this line comes after that one.
    entry(52, m_clrCommandBarShadow.GetColor());
    entry(30, color(_T("Toolbar"), _T("ToolbarFace")));
    // Entry 39 also colours the status bar: the pane lines and the gripper dots are drawn with it.
    entry(39, color(_T("Toolbar"), _T("ToolbarSeparator")));
    entry(40, color(_T("Toolbar"), _T("ControlDisabledIcon")));
    m_clrWorkspaceClientTop = color(_T("Workspace"), _T("WorkspaceClientTop"));
    m_clrWorkspaceClientMiddle = color(_T("Workspace"), _T("WorkspaceClientMiddle"));
    m_clrWorkspaceClientBottom = color(_T("Workspace"), _T("WorkspaceClientBottom"));
    // Entries 31 and 32 are the face and border of a hot message bar button, and 33 and 50 those
    // of its pressed close button.
    entry(31, color(_T("Window"), _T("HighlightSelected")));
    entry(32, color(_T("Window"), _T("HighlightSelectedBorder")));
    entry(33, color(_T("Window"), _T("HighlightPressed")));
    entry(50, color(_T("Window"), _T("HighlightPressedBorder")));
    entry(36, color(_T("Window"), _T("HighlightChecked")));
    entry(37, color(_T("Window"), _T("HighlightCheckedBorder")));
    entry(47, RGB(0, 0, 0));
    // Overrides what the base decided from the Windows colour scheme. The three gradients below
    // are the ones that go with this flag.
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

    // Stays last: the glyph background is shaded between the expand-glyph colours, which are final
    // only after the assignments above. Built earlier, it would keep the previous colours.
    CreateGlyphImage();
}

COLORREF CQKVOffice2007Theme::GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                                    BOOL bPopuped, int barType, int barPosition)
{
    // Only an enabled menu bar item in its resting state takes the style's menu text colour. As
    // soon as it is selected, pressed, checked or popped up it is drawn on a highlight, and the
    // inherited choice of colour applies.
    if (!bSelected && !bPressed && bEnabled && !bChecked && !bPopuped && barType == qkvBarTypeMenuBar)
        return m_clrMenuBarText;
    return CQKVOffice2003Theme::GetRectangleTextColor(bSelected, bPressed, bEnabled, bChecked, bPopuped, barType,
                                                      barPosition);
}

CQKVFramePaintManager* CQKVOffice2007Theme::CreateFramePaintManager()
{
    // Created on the first call and returned again by later ones. The metrics are refreshed only
    // at creation, so a later call does not pick up changed colours by itself.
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

// Paints the area in three bands from the top: the style's picture, a gradient over two thirds of
// the remaining height, and a second gradient over the rest. Without the picture nothing is
// painted, gradients included.
void CQKVOffice2007Theme::FillWorkspace(CDC* pDC, CRect rc, CRect rcExclude)
{
    // The caller's clip (an update region) stays in force and comes back afterwards.
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(rc);
    // Keeps the excluded rectangle untouched, so whatever occupies it is not painted over and does
    // not flicker.
    pDC->ExcludeClipRect(rcExclude);
    CQKVOffice2007Image* pImage = GetImage(_T("WORKSPACETOPLEFT"));
    if (pImage)
    {
        // The image's last column stretches to the right edge.
        int cxImage = pImage->GetWidth(), cyImage = pImage->GetHeight();
        // With a picture 300 wide and an area 800 wide, the left margin of 299 columns is drawn
        // unscaled and column 299 covers the other 501 pixels. In an area narrower than the
        // picture the target keeps the full picture width and the clip cuts off the excess, so the
        // picture is not squeezed.
        pImage->DrawImage(pDC, CRect(rc.left, rc.top, rc.left + QKVMax(rc.Width(), cxImage), rc.top + cyImage),
                          pImage->GetSourceRect(0, 1), CRect(cxImage - 1, 0, 0, 0));
        int y0 = rc.top + cyImage;
        // With the area from 0 to 400 and a picture 100 high, y0 is 100 and y1 is 100 + 300 * 2 /
        // 3 = 300. If the area is shorter than the picture, the difference is negative and both
        // tests below fail, so no gradient is drawn.
        int y1 = y0 + (rc.bottom - y0) * 2 / 3;
        CQKVDrawHelpers* pHelpers = QKVGetDrawHelpers();
        if (y1 > y0)
            pHelpers->GradientFill(pDC, CRect(rc.left, y0, rc.right, y1), m_clrWorkspaceClientTop,
                                   m_clrWorkspaceClientMiddle, FALSE);
        if (rc.bottom > y1)
            pHelpers->GradientFill(pDC, CRect(rc.left, y1, rc.right, rc.bottom), m_clrWorkspaceClientMiddle,
                                   m_clrWorkspaceClientBottom, FALSE);
    }
    // Removes both clip changes made above. Any early return added to this method would have to
    // restore the DC as well.
    pDC->RestoreDC(nSaved);
}

// ---------------------------------------------------------------------------------------------------------------
// Status bar and message bar

void CQKVOffice2007Theme::FillStatusBar(CDC* pDC, CQKVStatusBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    // The bar is stacked from one shadow row, eight rows of the top gradient and the bottom
    // gradient for the remainder. In a client area 22 high these are row 0, rows 1 to 8 and rows 9
    // to 21.
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, m_clrStatusBarShadow);
    QKVGetDrawHelpers()->GradientFillColorGradient(pDC, CRect(rc.left, rc.top + 1, rc.right, rc.top + 9),
                                                   m_grcStatusBarTop, FALSE);
    QKVGetDrawHelpers()->GradientFillColorGradient(pDC, CRect(rc.left, rc.top + 9, rc.right, rc.bottom),
                                                   m_grcStatusBarBottom, FALSE);
}

// Draws an etched separator at the pane's right edge. With rc.right at 100 the dark line is column
// 99 and the white one column 100, which lies just outside rc, so the caller's clip must include
// that column for the white line to show.
void CQKVOffice2007Theme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane)
{
    (void)pPane;
    if (bGripperPane)
        return;
    int nHeight = rc.Height() - 2;
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, nHeight, GetColor(39));
    pDC->FillSolidRect(rc.right, rc.top, 1, nHeight, RGB(255, 255, 255));
}

void CQKVOffice2007Theme::DrawStatusBarGripper(CDC* pDC, CRect rcClient)
{
    // Six dots in a right-angled triangle, each with a white shadow.
    int x0 = rcClient.right - 3, y0 = rcClient.bottom - 3;
    for (int k = 0; k < 3; k++)
    {
        // Each row upward has one dot fewer, all aligned to the right. For a client right edge of
        // 100 the bottom row starts at x = 97, 93 and 89, the middle row at 97 and 93, and the top
        // row at 97.
        for (int j = 0; j <= 2 - k; j++)
        {
            int x = x0 - 4 * j, y = y0 - 4 * k;
            // The white square goes first, one pixel down and right; the dot then covers the pixel
            // they share. In the reverse order the white would cut into the dot.
            pDC->FillSolidRect(x + 1, y + 1, 2, 2, RGB(255, 255, 255));
            pDC->FillSolidRect(x, y, 2, 2, GetColor(39));
        }
    }
}

void CQKVOffice2007Theme::FillMessageBar(CDC* pDC, CQKVMessageBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, m_clrMessageBarFace);
    CRect rcMessage = pBar->GetMessageRect();
    pDC->Draw3dRect(rcMessage, m_clrMessageBarFrame, m_clrMessageBarFrame);
    // Moves inside the one-pixel frame just drawn, so that the gradient does not cover it.
    rcMessage.DeflateRect(1, 1);
    QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rcMessage, m_grcMessageBar, FALSE);
}

// Draws only the background, the frame and, for the close button, its glyph; a caption is not
// drawn here. A close button that is neither hot nor pressed gets no background, so the bar's
// gradient shows through behind the glyph.
void CQKVOffice2007Theme::DrawMessageBarButton(CDC* pDC, CQKVMessageBarButton* pButton)
{
    CRect rc = pButton->m_rcButton;
    BOOL bClose = pButton->m_nID == CQKVMessageBar::closeButtonId;
    // Tested before the hot state because a pressed button is usually hot as well. Only the close
    // button has a pressed look; other buttons keep the hot face while pressed.
    if (bClose && pButton->m_bPressed)
    {
        pDC->FillSolidRect(rc, GetColor(33));
        pDC->Draw3dRect(rc, GetColor(50), GetColor(50));
    }
    else if (pButton->m_bHot)
    {
        pDC->FillSolidRect(rc, GetColor(31));
        pDC->Draw3dRect(rc, GetColor(32), GetColor(32));
    }
    else if (!bClose)
    {
        pDC->FillSolidRect(rc, RGB(255, 255, 255));
        pDC->Draw3dRect(rc, m_clrMessageBarFrame, m_clrMessageBarFrame);
    }
    if (!bClose)
        return;
    CQKVOffice2007Image* pImage = GetImage(_T("FRAMECAPTIONCLOSE17"));
    if (!pImage)
        return;
    CRect rcSrc = pImage->GetSourceRect(0, 5);
    // Centres the glyph at its own size, without scaling. In a button from 100 to 120 a glyph 16
    // wide starts at (100 + 120 - 16) / 2 = 102.
    CPoint pt((rc.left + rc.right - rcSrc.Width()) / 2, (rc.top + rc.bottom - rcSrc.Height()) / 2);
    pImage->DrawImageTransparent(pDC, CRect(pt, rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), RGB(255, 0, 255));
}

// ---------------------------------------------------------------------------------------------------------------
// Gallery, slider and progress drawn with the style's images

namespace
{
// Pixels of this colour in the style's pictures are left out when drawing, which gives the parts
// their rounded corners and open shapes.
const COLORREF kImageKey = RGB(255, 0, 255);
const COLORREF kGalleryLine = RGB(197, 197, 197);

// State nState of nCount of a style image stretched into rc; FALSE without the image.
BOOL DrawStyleState(CDC* pDC, LPCTSTR lpszImage, CRect rc, int nState, int nCount, CRect rcMargins)
{
    CQKVOffice2007Image* pImage = QKVGetOffice2007Image(lpszImage);
    if (!pImage)
        return FALSE;
    // The state count must match how the picture is divided, since the source rectangle is derived
    // from it. The margins are the borders that keep their size when the middle is stretched.
    pImage->DrawImageTransparent(pDC, rc, pImage->GetSourceRect(nState, nCount), rcMargins, kImageKey);
    return TRUE;
}
} // namespace

void CQKVControlGalleryOffice2007Theme::FillControl(CDC* pDC, CQKVControlGallery* pGallery, CRect rcControl)
{
    CQKVCommandBar* pBar = pGallery->GetParent();
    COLORREF clrBack;
    // A gallery inside a popup takes the popup's background from entry 41, whether or not it is
    // selected. Elsewhere the background follows the selection, and a disabled gallery keeps the
    // normal colour.
    if (pBar && pBar->GetType() == qkvBarTypePopup && pBar->GetPosition() == qkvBarPopup)
        clrBack = m_pPaintManager->GetColor(41);
    else if (pGallery->GetSelected() && pGallery->GetEnabled())
        clrBack = m_clrItemSelected;
    else
        clrBack = m_clrItemNormal;
    pDC->FillSolidRect(rcControl, clrBack);
    if (pGallery->IsShowBorders())
        pDC->Draw3dRect(rcControl, m_clrBorder, m_clrBorder);
    // The line sits one row above the last one, so it does not overwrite the bottom border drawn
    // before it.
    if (pGallery->HasControlBelow())
        pDC->FillSolidRect(rcControl.left, rcControl.bottom - 2, rcControl.Width(), 1, kGalleryLine);
}

void CQKVControlGalleryOffice2007Theme::DrawLabel(CDC* pDC, CQKVControlGalleryItem* pLabel, CRect rc)
{
    pDC->FillSolidRect(rc, m_pPaintManager->GetColor(56));
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, kGalleryLine);
    CQKVFontDC font(pDC, m_pPaintManager->GetRegularBoldFont(), m_pPaintManager->GetColor(44));
    // Keeps the label's background and lower line visible behind the letters. The old mode is put
    // back at the end because the DC belongs to the caller.
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText(rc);
    rcText.DeflateRect(10, 0);
    pDC->DrawText(pLabel->GetCaption(), rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    pDC->SetBkMode(nOldMode);
}

// Draws the three stacked buttons at the gallery's right edge in a column 15 pixels wide. The
// vertical limits come from the scroll bar position info, where each button's edges are already
// worked out.
void CQKVControlGalleryOffice2007Theme::DrawPopupScrollBar(CDC* pDC, CQKVControlGallery* pGallery)
{
    if (!QKVGetOffice2007Image(_T("CONTROLGALLERYUP")))
        return;
    const QKV_SCROLLBAR_POSINFO& spi = *pGallery->GetScrollBarPosInfo();
    QKV_SCROLLBAR_TRACKINFO* pTrack = pGallery->GetScrollBarTrackInfo();
    // While a button is being tracked, the hit code counts only as long as fHitOld is set.
    // Otherwise no button counts as hit and the enabled ones go back to their resting picture.
    int nCode = pTrack ? (pTrack->fHitOld ? spi.ht : qkvScrollBarHitNone) : spi.ht;
    BOOL bEnabled = pGallery->GetEnabled() != 0;
    // From the keyboard, with no item chosen, the popup button is the one that answers Enter.
    if (!pTrack && nCode == qkvScrollBarHitNone && bEnabled &&
        CQKVControl::IsKeyboardSelected(pGallery->GetSelected()) && pGallery->GetSelectedItem() == -1)
        nCode = qkvScrollBarHitPopup;
    int x = spi.rc.right - 15;
    struct Button
    {
        int ht;
        int nTop, nBottom;
        LPCTSTR lpszImage;
        BOOL bCanScroll;
    } buttons[3] = {
        {qkvScrollBarHitUpArrow, spi.pxTop, spi.pxUpArrow, _T("CONTROLGALLERYUP"),
         pGallery->IsScrollButtonEnabled(qkvScrollBarHitUpArrow)},
        {qkvScrollBarHitDownArrow, spi.pxDownArrow, spi.pxPopup, _T("CONTROLGALLERYDOWN"),
         pGallery->IsScrollButtonEnabled(qkvScrollBarHitDownArrow)},
        {qkvScrollBarHitPopup, spi.pxPopup, spi.pxBottom, _T("CONTROLGALLERYPOPUP"), TRUE},
    };
    for (const Button& b : buttons)
    {
        int nState;
        // State 4 is for a disabled gallery or an arrow that cannot scroll further, and it takes
        // precedence over the hit. The hit button gets 3 while tracked and 2 when only hot; the
        // others get 1 while some button is hit and 0 when none is.
        if (!bEnabled || !b.bCanScroll)
            nState = 4;
        else if (nCode == b.ht)
            nState = pTrack ? 3 : 2;
        else
            nState = nCode != qkvScrollBarHitNone ? 1 : 0;
        DrawStyleState(pDC, b.lpszImage, CRect(x, b.nTop, x + 15, b.nBottom), nState, 5, CRect(3, 3, 3, 3));
    }
}

// Draws a gallery's light or dark scroll bar (styles 5 and 6) from the visual style's pictures: the
// background, the arrow buttons (shown only while some part is hot or pressed, as the style does), the
// pressed page areas and the thumb with its gripper. Other styles, and horizontal bars of a style that
// has no horizontal pictures, are left to the plain drawing.
void CQKVControlGalleryOffice2007Theme::DrawScrollBar(CDC* pDC, CQKVScrollBase* pScroll)
{
    int nStyle = pScroll->GetScrollBarStyle();
    if (nStyle != 5 && nStyle != 6)
    {
        CQKVControlGalleryPaintManager::DrawScrollBar(pDC, pScroll);
        return;
    }
    const QKV_SCROLLBAR_POSINFO& spi = *pScroll->GetScrollBarPosInfo();
    CQKVOffice2007Image* pGlyphs = QKVGetOffice2007Image(_T("CONTROLGALLERYSCROLLARROWGLYPHS"));
    // A bar without thickness has nothing to draw, and without the arrow glyphs the bar is left
    // out altogether instead of being drawn in part.
    if (spi.pxRight <= spi.pxLeft || !pGlyphs)
        return;
    BOOL bVert = spi.fVert, bLight = nStyle == 5;
    CQKVOffice2007Image* pBack = QKVGetOffice2007Image(
        bVert ? (bLight ? _T("CONTROLGALLERYSCROLLVERTICALLIGHT") : _T("CONTROLGALLERYSCROLLVERTICALDARK"))
              : (bLight ? _T("CONTROLGALLERYSCROLLHORIZONTALLIGHT") : _T("CONTROLGALLERYSCROLLHORIZONTALDARK")));
    if (!pBack)
    {
        // A style without the horizontal pictures leaves horizontal bars to the plain drawing.
        if (!bVert)
            CQKVControlGalleryPaintManager::DrawScrollBar(pDC, pScroll);
        return;
    }
    // Pieces along the bar's axis, across its whole thickness.
    auto piece = [&](int nStart, int nEnd) {
        // pxLeft and pxRight bound the thickness in both directions, while the other positions run
        // along the bar. With a thickness from 2 to 17, the piece from 30 to 60 is (2, 30, 17, 60)
        // when vertical and (30, 2, 60, 17) when horizontal.
        return bVert ? CRect(spi.pxLeft, nStart, spi.pxRight, nEnd) : CRect(nStart, spi.pxLeft, nEnd, spi.pxRight);
    };
    CRect rcBackMargins = bVert ? CRect(1, 0, 1, 0) : CRect(0, 1, 0, 1);
    pBack->DrawImageTransparent(pDC, CRect(spi.rc), pBack->GetSourceRect(0, 2), rcBackMargins, kImageKey);

    // There must be more positions than fit on one page. A range of 0 to 9 with a page of 10 gives
    // 10 > 10, so the bar is drawn disabled and has no thumb.
    BOOL bEnabled = spi.posMax - spi.posMin + 1 > spi.page && pScroll->IsScrollBarEnabled();
    int nPressed, nHot;
    pScroll->GetPartStates(nPressed, nHot);
    CQKVOffice2007Image* pArrows = QKVGetOffice2007Image(
        bVert ? (bLight ? _T("CONTROLGALLERYSCROLLARROWSVERTICALLIGHT") : _T("CONTROLGALLERYSCROLLARROWSVERTICALDARK"))
              : (bLight ? _T("CONTROLGALLERYSCROLLARROWSHORIZONTALLIGHT")
                        : _T("CONTROLGALLERYSCROLLARROWSHORIZONTALDARK")));
    if (!pArrows)
        return;
    for (int i = 0; i < 2; i++)
    {
        int ht = i == 0 ? qkvScrollBarHitUpArrow : qkvScrollBarHitDownArrow;
        CRect rcButton = i == 0 ? piece(spi.pxTop, spi.pxUpArrow) : piece(spi.pxDownArrow, spi.pxBottom);
        CRect rcFace(rcButton);
        if (bVert)
            rcFace.DeflateRect(1, 0);
        else
            rcFace.DeflateRect(0, 1);
        // Drawn while this button or another part is hot or pressed.
        int nState = -1;
        // The result is the picture's state, with -1 meaning that no button face is drawn. Pressed
        // outranks hot, and state 1 marks a button while a different part is in use. The test of
        // nPressed and nHot as plain truth values relies on the code for no hit being zero.
        if (bEnabled)
            nState = nPressed == ht ? 3 : nHot == ht ? 2 : (nPressed || nHot) ? 1 : -1;
        if (nState >= 0)
            pArrows->DrawImageTransparent(pDC, rcFace, pArrows->GetSourceRect(nState, 4), CRect(3, 3, 3, 3),
                                          kImageKey);
        // Up, down, left and right arrows in four rows of four: disabled, drawn button, plain.
        int nBase = (bVert ? 0 : 8) + (i == 0 ? 0 : 4);
        // The right arrow of a horizontal bar with its face drawn is 8 + 4 + 1 = 13, and the same
        // arrow on a disabled bar is 8 + 4 + 3 = 15, the last of the sixteen.
        int nGlyph = nBase + (!bEnabled ? 3 : nState >= 0 ? 1 : 0);
        CRect rcGlyph(CPoint((rcButton.left + rcButton.right - 9) / 2, (rcButton.top + rcButton.bottom - 9) / 2),
                      CSize(9, 9));
        pGlyphs->DrawImageTransparent(pDC, rcGlyph, pGlyphs->GetSourceRect(nGlyph, 16), CRect(0, 0, 0, 0), kImageKey);
    }
    // When the buttons meet there is no track between them, so neither page areas nor a thumb can
    // be shown.
    if (spi.pxDownArrow <= spi.pxUpArrow)
        return;
    // A pressed page area shows whether or not the thumb fits; it never reaches over a button.
    auto drawPressedPage = [&](int ht, int nStart, int nEnd) {
        nStart = QKVMax(nStart, spi.pxUpArrow);
        nEnd = QKVMin(nEnd, spi.pxDownArrow);
        if (bEnabled && nPressed == ht && nEnd > nStart)
            pBack->DrawImageTransparent(pDC, piece(nStart, nEnd), pBack->GetSourceRect(1, 2), rcBackMargins,
                                        kImageKey);
    };
    drawPressedPage(qkvScrollBarHitTrackUp, spi.pxUpArrow, spi.pxThumbTop);
    // On a bar too short for it the thumb would run over the second button, so it is left out; the
    // buttons remain usable.
    BOOL bThumb = bEnabled && spi.pxThumbBottom <= spi.pxDownArrow;
    if (bThumb)
    {
        CRect rcThumb = piece(spi.pxThumbTop, spi.pxThumbBottom);
        int nThumb = nPressed == qkvScrollBarHitThumb ? 2 : nHot == qkvScrollBarHitThumb ? 1 : 0;
        DrawStyleState(pDC,
                       bVert ? _T("CONTROLGALLERYSCROLLTHUMBVERTICAL") : _T("CONTROLGALLERYSCROLLTHUMBHORIZONTAL"),
                       rcThumb, nThumb, 3, CRect(5, 5, 5, 5));
        // The gripper is 8 by 8 pixels, so a thumb of 10 pixels or less along the bar has no room
        // for it inside its borders. It uses the same state number as the thumb, so the two change
        // together.
        if ((bVert ? rcThumb.Height() : rcThumb.Width()) > 10)
        {
            CPoint c = rcThumb.CenterPoint();
            DrawStyleState(pDC,
                           bVert ? _T("CONTROLGALLERYSCROLLTHUMBGRIPPERVERTICAL")
                                 : _T("CONTROLGALLERYSCROLLTHUMBGRIPPERHORIZONTAL"),
                           CRect(c.x - 3, c.y - 4, c.x + 5, c.y + 4), nThumb, 3, CRect(0, 0, 0, 0));
        }
    }
    drawPressedPage(qkvScrollBarHitTrackDown, spi.pxThumbBottom, spi.pxDownArrow);
}

// Draws the slider of a status bar from the style's pictures: the track centred in the row, its ticks (or
// one mark in the middle when there are none), the minus and plus buttons and the thumb. Vertical sliders
// are not drawn by this look.
void CQKVSliderOffice2007Theme::DrawScrollBar(CDC* pDC, CQKVScrollBase* pScroll)
{
    const QKV_SCROLLBAR_POSINFO& spi = *pScroll->GetScrollBarPosInfo();
    CRect rc(spi.rc);
    if (spi.fVert || rc.IsRectEmpty())
        return;
    BOOL bEnabled = spi.posMax - spi.page - spi.posMin >= 0 && pScroll->IsScrollBarEnabled();
    int nPressed, nHot;
    pScroll->GetPartStates(nPressed, nHot);

    // The track between the buttons, its own height, centred.
    CRect rcTrack(spi.pxUpArrow, rc.top, spi.pxDownArrow, rc.bottom);
    if (CQKVOffice2007Image* pTrack = QKVGetOffice2007Image(_T("SLIDERTRACK")))
    {
        CRect rcSrc = pTrack->GetSourceRect(0, 1);
        // Centres the track at the picture's own height. The tick marks below are placed from this
        // rectangle, so it must be set before them; without the picture it keeps the full height
        // of the row.
        rcTrack.top = (rc.top + rc.bottom - rcSrc.Height()) / 2;
        rcTrack.bottom = rcTrack.top + rcSrc.Height();
        pTrack->DrawImageTransparent(pDC, rcTrack, rcSrc, CRect(0, 0, 0, 0), kImageKey);
    }
    if (CQKVOffice2007Image* pTick = QKVGetOffice2007Image(_T("SLIDERTICK")))
    {
        CRect rcSrc = pTick->GetSourceRect(0, 1);
        int y = (rcTrack.top + rcTrack.bottom - rcSrc.Height()) / 2;
        auto drawTick = [&](int x) {
            pTick->DrawImageTransparent(pDC, CRect(CPoint(x - rcSrc.Width() / 2, y), rcSrc.Size()), rcSrc,
                                        CRect(0, 0, 0, 0), kImageKey);
        };
        // An empty range would make the division below divide by zero, so it gets the single
        // middle mark instead.
        if (pScroll->GetTicks() && spi.posMin < spi.posMax)
        {
            int xStart = rcTrack.left + 6, cxTrack = rcTrack.right - 6 - xStart;
            for (int i = 0; i < pScroll->GetTickCount(); i++)
            {
                // Maps the tick's value to a distance along the track, which is inset by 6 pixels
                // at each end. For a track from 20 to 120, xStart is 26 and cxTrack 88; in a range
                // of 0 to 200 the tick 100 gives d = 44 and is drawn at x = 70, the middle of the
                // track.
                double d = cxTrack * (pScroll->GetTicks()[i] - spi.posMin) / (double)(spi.posMax - spi.posMin);
                // Ticks outside the range would land on the buttons or beyond them, so they are
                // skipped.
                if (d >= 0 && d <= cxTrack)
                    drawTick(xStart + (int)d);
            }
        }
        else
        {
            drawTick((rcTrack.left + rcTrack.right) / 2);
        }
    }
    // The first button lowers the value: the style's minus ("SLIDERDOWN"); the second its plus ("SLIDERUP").
    for (int i = 0; i < 2; i++)
    {
        int ht = i == 0 ? qkvScrollBarHitUpArrow : qkvScrollBarHitDownArrow;
        CRect rcButton = i == 0 ? CRect(spi.pxTop, rc.top, spi.pxUpArrow, rc.bottom)
                                : CRect(spi.pxDownArrow, rc.top, spi.pxBottom, rc.bottom);
        DrawStyleState(pDC, i == 0 ? _T("SLIDERDOWN") : _T("SLIDERUP"), rcButton,
                       nPressed == ht ? 2 : nHot == ht ? 1 : 0, 3, CRect(0, 0, 0, 0));
    }
    // A disabled slider keeps its track, ticks and buttons and loses only the thumb.
    if (!bEnabled)
        return;
    CQKVOffice2007Image* pThumb = QKVGetOffice2007Image(_T("SLIDERTHUMB"));
    if (!pThumb)
        return;
    // Pressing the track beside the thumb gives the thumb its hot picture, not the pressed one.
    // The hot test is a range comparison, so it depends on the numeric order of the hit codes: the
    // track parts must lie between the first track code and the thumb.
    int nState = nPressed == qkvScrollBarHitThumb ? 2
                 : (nPressed == qkvScrollBarHitTrackUp || nPressed == qkvScrollBarHitTrackDown ||
                    (nHot >= qkvScrollBarHitTrackUp && nHot <= qkvScrollBarHitThumb))
                     ? 1
                     : 0;
    CRect rcSrc = pThumb->GetSourceRect(nState, 3);
    CPoint pt((spi.pxThumbTop + spi.pxThumbBottom - rcSrc.Width()) / 2, (rc.top + rc.bottom - rcSrc.Height()) / 2);
    pThumb->DrawImageTransparent(pDC, CRect(pt, rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), kImageKey);
}

// Draws the track, then the filled part as a stretched body followed by a soft edge of up to four
// pixels. If the track picture is missing, nothing is drawn, not even the filled part.
void CQKVProgressOffice2007Theme::DrawProgress(CDC* pDC, CQKVProgressBase* pProgress)
{
    CRect rc;
    pProgress->GetProgressRect(&rc);
    if (!DrawStyleState(pDC, _T("PROGRESSTRACK"), rc, 0, 1, CRect(2, 2, 2, 2)))
        return;
    CQKVOffice2007Image* pChunk = QKVGetOffice2007Image(_T("PROGRESSCHUNK"));
    if (!pChunk)
        return;
    int nLower, nUpper;
    pProgress->GetRange(nLower, nUpper);
    // Steps inside the track's border, so h and all positions below refer to the inner area.
    rc.DeflateRect(2, 2);
    int h = GetFilledWidth(rc.Width(), nLower, nUpper, pProgress->GetPos());

    // The chunk image less its last four columns, which are the soft leading edge.
    CRect rcImage = pChunk->GetSourceRect(0, 1);
    CRect rcBody(rcImage.left, rcImage.top, rcImage.right - 4, rcImage.bottom);
    // A fill shorter than the body uses only the body's last h columns, so the picture is cut
    // instead of squeezed and still joins the soft edge. With a body 20 wide and h = 6, the source
    // is its last 6 columns.
    if (h < rcBody.Width())
        rcBody.left = rcBody.right - h;
    if (h > 0)
        pChunk->DrawImageTransparent(pDC, CRect(rc.left, rc.top, rc.left + h, rc.bottom), rcBody, CRect(2, 2, 2, 2),
                                     kImageKey);
    if (rc.left + h < rc.right - 1)
    {
        // Limits the edge to the space left. With an inner width of 100 and h = 97 it is 3 columns
        // wide; at h = 99 or 100 the test above already leaves it out, so a full bar ends without
        // a soft edge.
        int n = QKVMin(4, rc.Width() - h);
        CRect rcEdge(rcImage.right - 4, rcImage.top, rcImage.right - 4 + n, rcImage.bottom);
        pChunk->DrawImageTransparent(pDC, CRect(rc.left + h, rc.top, rc.left + h + n, rc.bottom), rcEdge,
                                     CRect(0, 2, 0, 2), kImageKey);
    }
}
