/*
 * Paints bars, popups, buttons, fields, key tips and the status bar in the ribbon look, mostly
 * from named pictures of the current style. RefreshMetrics reads the style's colours into numbered
 * entries and members, and UpdateFonts makes the fonts and derives heights from them; the drawing
 * methods then rely on both. A drawing method usually turns the control's selected, pressed,
 * enabled, checked and popup values into a frame number and has GetImage or DrawStyleImage supply
 * that frame. Where a picture is missing, some methods fall back to a base look and others draw
 * nothing. Selected and pressed are numbers with several meanings, not plain flags, so they must
 * be passed on unchanged.
 */
#include "commandbars/themes/QKVRibbonTheme.h"

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVOsVersionInfo.h"
#include "common/QKVResourceManager.h"
#include "common/QKVShadowManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/themes/QKVNonClientMetrics.h"
#include "commandbars/bars/QKVStatusBar.h"

// Gives the class its run-time type information for IsKindOf; this macro does not make it
// creatable by name.
IMPLEMENT_DYNAMIC(CQKVRibbonTheme, CQKVOffice2007Theme)

namespace
{
// Pixels of this colour in a style picture are left undrawn when it is passed as the key;
// (COLORREF)-1 is passed instead where a picture has no transparent colour.
const COLORREF kKeyColor = RGB(255, 0, 255);
// The dark and light lines are fixed and do not follow the style's colours. Side by side they make
// the etched edge of popup grippers and separators.
const COLORREF kLineDark = RGB(197, 197, 197);
const COLORREF kLineLight = RGB(245, 245, 245);

// Takes the raw selected or pressed number. Callers with BOOL parameters still hand over 2 or 3,
// since BOOL is an int; turning such a value into TRUE on the way would lose the keyboard case.
BOOL IsKeyboardState(int nState)
{
    return nState == 2 || nState == 3;
}
} // namespace

// The two colours that start at -1 have no usable value until RefreshMetrics has read them from
// the style.
CQKVRibbonTheme::CQKVRibbonTheme()
    : m_clrEditTextNormal((COLORREF)-1), m_clrRibbonText((COLORREF)-1), m_clrRibbonGrayText(RGB(141, 141, 141))
{
    // The frame skin finds the status bar merged into the frame's bottom border from the start.
    m_pFramePaintManager = new CQKVFramePaintManager(this);
    // The new paint manager gets its metrics here, because it is created after the base class
    // constructor has already run.
    m_pFramePaintManager->RefreshMetrics();
    m_pFramePaintManager->m_bFrameStatusBar = TRUE;

    // Both font switches are read by UpdateFonts: this one asks for ClearType where the system
    // supports it, and m_bUseOfficeFont asks for the face in m_strOfficeFont if it is installed.
    m_bClearTypeTextQuality = TRUE;
    // A starting value only: UpdateFonts replaces it with half the text height, and never less
    // than 12. The popup width below keeps its 26 when the fonts change.
    m_nSplitButtonDropDownWidth = 12;
    m_nSplitButtonPopupWidth = 26;
    m_nStatusBarMinHeight = 22;
    m_strOfficeFont = _T("Segoe UI");
    m_bUseOfficeFont = TRUE;
    m_bShowLabelIconColumn = FALSE;
    m_rcStatusBarBorder.SetRect(0, 0, 0, 1);
    // The shadow manager is used without a check, so the base class must have created it by the
    // time its constructor returns.
    m_pShadowManager->SetShadowOptions(1);
}

// Draws frame nState out of nCount from a named picture, stretched to rcDest with rcMargins as its
// borders. The result is FALSE only when the style has no such picture, which lets a caller such
// as DrawKeyboardTip draw a plain substitute; callers that ignore it simply leave the area as it
// was.
BOOL CQKVRibbonTheme::DrawStyleImage(CDC* pDC, LPCTSTR lpszImage, CRect rcDest, int nState, int nCount,
                                     CRect rcMargins, BOOL bTransparent)
{
    CQKVOffice2007Image* pImage = GetImage(lpszImage);
    if (!pImage)
        return FALSE;
    pImage->DrawImageTransparent(pDC, rcDest, pImage->GetSourceRect(nState, nCount), rcMargins,
                                 bTransparent ? kKeyColor : (COLORREF)-1);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Colours and fonts

void CQKVRibbonTheme::RefreshMetrics()
{
    // The base look goes first, so that the entries set below are the ones that remain.
    CQKVOffice2007Theme::RefreshMetrics();
    // Two short helpers: one reads a key of the style's "Ribbon" section, the other sets a single
    // numbered entry through SetColors, which takes arrays. The entries are read back by number
    // through GetColor, so a number changed here must also change in the methods that use it.
    auto color = [this](LPCTSTR lpszKey) { return m_pImages->GetImageColor(_T("Ribbon"), lpszKey); };
    auto entry = [this](int nIndex, COLORREF clr) { SetColors(1, &nIndex, &clr); };

    // Entries 46 and 60 are the enabled and disabled text of bar controls, 44 and 35 those of
    // popup items; GetRectangleTextColor picks among them. Entry 45 is the text on a highlight and
    // 41 the field background on popups.
    entry(46, color(_T("GroupClientText")));
    entry(60, RGB(141, 141, 141));
    m_clrEditTextNormal = color(_T("ControlEditNormal"));
    entry(44, color(_T("MenuPopupText")));
    COLORREF clrGripper = color(_T("MenuPopupGripper"));
    // Both ends get the same colour, so the normal gripper is flat, while the expanded one below
    // runs from a light to a dark colour.
    m_grcMenuGripper.SetStandardValue(clrGripper, clrGripper);
    m_grcMenuExpandedGripper.SetStandardValue(color(_T("MenuPopupExpandedGripperLight")),
                                              color(_T("MenuPopupExpandedGripperDark")), 0.5f);
    m_pShadowManager->SetShadowColor(0);
    entry(35, RGB(167, 167, 167));
    entry(45, color(_T("ControlHighlightText")));
    entry(43, RGB(134, 134, 134));
    entry(41, RGB(250, 250, 250));
    m_grcExpandGlyph.SetStandardValue(RGB(233, 238, 238), RGB(233, 238, 238), 0.5f);
    m_clrRibbonText = color(_T("RibbonText"));
    // The blue style has no grey-text key: disabled ribbon text is this grey.
    m_clrRibbonGrayText = color(_T("RibbonGrayText"));
    // A colour of -1 means that the style lacks the key, so it has to be tested before the value
    // is used for drawing.
    if (m_clrRibbonGrayText == (COLORREF)-1)
        m_clrRibbonGrayText = RGB(141, 141, 141);
    // Comes after the colours have been set, so the glyph image is made with the new values
    // already in place.
    CreateGlyphImage();
}

// Makes the ribbon's fonts from the system's menu font (or the Office font when asked for and installed),
// at least 11 pixels high, and derives the control and edit heights from that size so the ribbon scales
// with the font.
void CQKVRibbonTheme::UpdateFonts()
{
    CQKVNonClientMetrics ncm;
    // A LOGFONT height is negative when it gives the character height, hence abs.
    int s = abs(ncm.lfMenuFont.lfHeight);
    // A font height set by the program wins over the system's, but only above 11.
    if (m_nFontHeight > 11)
        s = m_nFontHeight;
    // Sizes up to 12 all become 11, whether they came from the system or from m_nFontHeight. The
    // smallest size that passes through unchanged is 13.
    if (s <= 12)
        s = 11;
    BYTE nCharSet = QKVGetResourceManager()->GetFontCharset();
    BOOL bClearType = m_bClearTypeTextQuality && QKVGetOsVersionInfo()->IsClearTypeTextQualitySupported();

    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    // The integer division drops the fraction: s = 11 gives 1320 / 96 = 13, and s = 16 gives 20.
    // The height is positive, which GDI takes as the cell height, including the internal leading.
    lf.lfHeight = s * 120 / 96;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = nCharSet;
    lf.lfQuality = bClearType ? CLEARTYPE_QUALITY : ncm.lfMenuFont.lfQuality;
    LOGFONT lfSmCaption = ncm.lfSmCaptionFont;
    LOGFONT lfStatus = ncm.lfStatusFont;
    // Without ClearType these two fonts keep the quality that the system metrics gave them.
    if (bClearType)
        lfSmCaption.lfQuality = lfStatus.lfQuality = CLEARTYPE_QUALITY;
    if (m_bUseOfficeFont && FontExists(m_strOfficeFont))
    {
        // lstrcpyn cuts the name to LF_FACESIZE including the terminating null, so a long face
        // name cannot run past the field.
        lstrcpyn(lf.lfFaceName, m_strOfficeFont, LF_FACESIZE);
        lstrcpyn(lfStatus.lfFaceName, m_strOfficeFont, LF_FACESIZE);
    }
    else
    {
        lstrcpyn(lf.lfFaceName, ncm.lfMenuFont.lfFaceName, LF_FACESIZE);
    }
    if (m_bUseStandardFont)
    {
        // The call gets a copy, so lf still holds the values from above when the icon fonts are
        // derived from it, whatever happens to the structure in between.
        LOGFONT lfCopy = lf;
        SetCommandBarsFontIndirect(&lfCopy, TRUE);
    }
    // Heights grow with s but have floors. With s = 11 the text height is 16 + 6 = 22, the edit
    // height 2145 / 96 = 22 and the drop-down width max(11, 12) = 12. With s = 16 they are 30, 32
    // and 15. The width is taken from m_nTextHeight, so it must be computed after it.
    m_nTextHeight = QKVMax(s * 144 / 96 + 6, 22);
    m_nEditHeight = QKVMax(s * 195 / 96, 22);
    m_nSplitButtonDropDownWidth = QKVMax(m_nTextHeight / 2, 12);

    LOGFONT lfIcon = lf;
    // The icon fonts go back to the system's menu face even when the Office font was chosen above;
    // size, weight, charset and quality stay those of lf.
    lstrcpyn(lfIcon.lfFaceName, ncm.lfMenuFont.lfFaceName, LF_FACESIZE);
    m_fontIcon.SetStandardFontIndirect(&lfIcon);
    // The same structure serves for the bold font, so the normal one must be made before the
    // weight is changed.
    lfIcon.lfWeight = FW_BOLD;
    m_fontIconBold.SetStandardFontIndirect(&lfIcon);
    // The charset of the resource manager replaces the system's in both fonts, as it already does
    // in lf.
    lfSmCaption.lfCharSet = lfStatus.lfCharSet = nCharSet;
    m_fontSmCaption.SetStandardFontIndirect(&lfSmCaption);
    m_fontStatus.SetStandardFontIndirect(&lfStatus);
}

// Picks the text colour from the bar type and the enabled state. Selection, pressing and checking
// count only on the menu bar, where an idle enabled item takes the menu bar's own colour and any
// other item falls through to the colours of ordinary bars.
COLORREF CQKVRibbonTheme::GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                                BOOL bPopuped, int barType, int barPosition)
{
    (void)barPosition;
    if (barType == qkvBarTypeMenuBar && !bSelected && bEnabled && !bPressed && !bChecked && !bPopuped)
        return m_clrMenuBarText;
    if (barType == qkvBarTypePopup)
        return GetColor(bEnabled ? 44 : 35);
    return GetColor(bEnabled ? 46 : 60);
}

// Handles only controls that sit on a ribbon bar but outside a group; the rest go to the 2007
// look. Disabled is tested first, so the cases below it deal with enabled controls.
COLORREF CQKVRibbonTheme::GetControlTextColor(CQKVControl* pControl)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    if (pControl->GetRibbonGroup() || !pBar || !pBar->IsRibbonBar())
        return CQKVOffice2007Theme::GetControlTextColor(pControl);
    // Controls of the ribbon outside its groups (the quick access controls).
    int nType = pControl->GetType();
    BOOL bEnabled = pControl->GetEnabled() != 0;
    if (!bEnabled)
        return m_clrRibbonGrayText;
    // The manager may be null, so each use below tests it first. Group popup buttons, check boxes
    // and radio buttons keep the ribbon's text colour even while selected or pressed; other
    // controls keep it only while idle and take the 2007 look's colour once highlighted.
    CQKVRibbonPaintManagerBase* pRibbon = CreateRibbonPaintManager();
    if ((pRibbon && pRibbon->IsGroupPopupButton(pControl)) || nType == qkvControlTypeCheckBox ||
        nType == qkvControlTypeRadioButton ||
        (!pControl->GetSelected() && !pControl->GetPressed() && !pControl->GetChecked() && !pControl->IsPopupOpen()))
    {
        // On a glass caption the ribbon's text colour is lost: white over a maximised frame, else black.
        if (pRibbon && pRibbon->IsQuickAccessControl(pControl) && pControl->IsInRibbonCaption())
        {
            CWnd* pSite = pBar->GetSite();
            // The conditional covers the whole test before it, so a bar without a site window
            // gives black.
            return pSite && (pSite->GetStyle() & WS_MAXIMIZE) ? RGB(255, 255, 255) : RGB(0, 0, 0);
        }
        return m_clrRibbonText;
    }
    return CQKVOffice2007Theme::GetControlTextColor(pControl);
}

// The order of the tests matters: a disabled field keeps the face colour even when selected, and a
// selected one is window-coloured on popups too. Only an idle enabled field depends on its bar.
COLORREF CQKVRibbonTheme::GetControlEditBackColor(CQKVControl* pControl)
{
    if (!pControl->GetEnabled())
        return GetColor(COLOR_3DFACE);
    if (pControl->GetSelected())
        return GetColor(COLOR_WINDOW);
    CQKVCommandBar* pBar = pControl->GetParent();
    if (pBar && pBar->GetType() == qkvBarTypePopup)
        return GetColor(41);
    // Despite its name this member is a background here: the style's colour for an idle edit field
    // on a bar.
    return m_clrEditTextNormal;
}

// ---------------------------------------------------------------------------------------------------------------
// States

// The ribbon look's highlights from the style's pictures: button pictures (small or large by height) for
// controls on bars, the menu pictures for selected and checked menu items; the rest is the 2007 look's.
void CQKVRibbonTheme::DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                    BOOL bPopuped, int barType, int barPosition)
{
    if (barType != qkvBarTypePopup)
    {
        // Frames 0 to 3 are hot, pressed, checked or open, and checked while hot; -1 draws
        // nothing. An open popup is tested before the rest, so it hides the pressed look. A
        // disabled control shows a highlight only when it was selected from the keyboard.
        int nState = -1;
        if (!bEnabled)
            nState = IsKeyboardState(bSelected) ? 0 : -1;
        else if (bPopuped)
            nState = 2;
        else if (bChecked && !bSelected && !bPressed)
            nState = 2;
        else if (bChecked && bSelected && !bPressed)
            nState = 3;
        else if (IsKeyboardState(bPressed) || (bSelected && bPressed))
            nState = 1;
        else if (bSelected || bPressed)
            nState = 0;
        // The picture is chosen by height: 32 pixels still take the small one, 33 the large one.
        if (nState >= 0)
            DrawStyleImage(pDC, rc.Height() < 33 ? _T("TOOLBARBUTTONS22") : _T("TOOLBARBUTTONS50"), rc, nState, 4,
                           CRect(8, 8, 8, 8), FALSE);
        // Bars other than popups end here even if nothing was drawn; the 2007 look must not add
        // its own highlight.
        return;
    }
    if (barPosition == qkvBarPopup)
    {
        // Checked is tested before selected, so a checked item looks the same with and without the
        // selection.
        if (bChecked)
        {
            DrawStyleImage(pDC, _T("MENUCHECKEDITEM"), rc, bEnabled ? 0 : 1, 2, CRect(4, 4, 4, 4));
            return;
        }
        if (bSelected)
        {
            BOOL bSmall = rc.Height() < 33;
            // A disabled item gets its own picture when the keyboard selected it. Selected in any
            // other way it shows nothing, and the return below keeps the 2007 look from drawing
            // one.
            if (bEnabled)
                DrawStyleImage(pDC, bSmall ? _T("MENUSELECTEDITEM22") : _T("MENUSELECTEDITEM54"), rc, 0, 1,
                               CRect(4, 4, 4, 4));
            else if (IsKeyboardState(bSelected))
                DrawStyleImage(pDC, bSmall ? _T("MENUSELECTEDDISABLEDITEM22") : _T("MENUSELECTEDDISABLEDITEM54"), rc,
                               0, 1, CRect(4, 4, 4, 4));
            return;
        }
    }
    // Reached for popup bars in another position, and for items that are neither checked nor
    // selected.
    CQKVOffice2007Theme::DrawRectangle(pDC, rc, bSelected, bPressed, bEnabled, bChecked, bPopuped, barType,
                                       barPosition);
}

// Chooses one of six frames for the command part of a split button, or -1 for none. Selected value
// 4 lights this part and 5 the drop-down: with S = 4 and the rest idle this gives 0 while
// GetSplitDropDownState gives 4; with S = 5 the two give 5 and 0. Frame 5 is thus the look of this
// part while the other one is active. The two methods must be changed together, or the halves no
// longer match.
int CQKVRibbonTheme::GetSplitCommandState(int S, int P, int E, int C, BOOL U)
{
    // An enabled value of 5 gives this part frame 4, but only while the button is selected,
    // pressed or open; an idle button falls through to the tests below.
    if (E == 5 && (S || P || U))
        return 4;
    if (E == 0)
        return IsKeyboardState(S) ? 5 : -1;
    // A checked button always has a frame: 2 when idle and 3 when selected. Pressed from the
    // keyboard it gives 1; any other press gives 1 only while the button is still selected, and
    // goes back to 2 otherwise.
    if (C)
    {
        if (U)
            return 5;
        if (P == 0)
            return S == 0 ? 2 : 3;
        if (IsKeyboardState(P))
            return 1;
        return S == 0 ? 2 : 1;
    }
    if (U)
        return 5;
    if (IsKeyboardState(P))
        return 1;
    // Pressed but no longer selected gives frame 5, the same as for an open popup; neither pressed
    // nor selected leaves the part bare.
    if (S == 0)
        return P == 0 ? -1 : 5;
    if (P)
        return 1;
    return S == 4 ? 0 : 5;
}

// The counterpart of GetSplitCommandState with five frames: 0 active, 2 open or checked at rest, 3
// for the enabled value 4, and 4 while the command part is the active one. An open popup is tested
// before checked and pressed, so it always shows frame 2 on an enabled button, except for the
// enabled value 4 caught above.
int CQKVRibbonTheme::GetSplitDropDownState(int S, int P, int E, int C, BOOL U)
{
    if (E == 4 && (S || P || U))
        return 3;
    if (E == 0)
        return IsKeyboardState(S) ? 4 : -1;
    if (U)
        return 2;
    if (C && S == 0 && P == 0)
        return 2;
    if (IsKeyboardState(P))
        return 0;
    if (S == 0 && P)
        return 4;
    if (S && P)
        return 0;
    if (S == 0)
        return -1;
    return S == 5 ? 0 : 4;
}

// Draws the two halves of a split button as separate pictures, each in its own state. If either
// picture is missing neither is drawn, so a half frame never appears.
void CQKVRibbonTheme::DrawSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rcButton)
{
    BOOL bLarge = pControl->GetStyle() == qkvStyleIconAboveCaption;
    CQKVOffice2007Image* pCommand = GetImage(bLarge ? _T("TOOLBARBUTTONSSPLIT50") : _T("TOOLBARBUTTONSSPLIT22"));
    CQKVOffice2007Image* pDropDown =
        GetImage(bLarge ? _T("TOOLBARBUTTONSSPLITDROPDOWN50") : _T("TOOLBARBUTTONSSPLITDROPDOWN22"));
    if (!pCommand || !pDropDown)
        return;
    int S = pControl->GetSelected(), P = pControl->GetPressed(), E = pControl->GetEnabled(),
        C = pControl->GetChecked();
    BOOL U = pControl->IsPopupOpen();
    pDC->SetTextColor(E ? RGB(21, 66, 139) : RGB(141, 141, 141));
    pDC->SetBkMode(TRANSPARENT);

    CRect rcCommand = rcButton, rcDropDown = rcButton;
    // One assignment sets the shared edge of both parts, so they meet without gap or overlap. A
    // small button from 0 to 100 with a drop-down of 12 is split at 88; a large one is split
    // across its height.
    if (bLarge)
        rcCommand.bottom = rcDropDown.top = rcButton.bottom - GetSplitDropDownHeight();
    else
        rcCommand.right = rcDropDown.left = rcButton.right - m_nSplitButtonDropDownWidth;
    int r = GetSplitCommandState(S, P, E, C, U);
    int w = GetSplitDropDownState(S, P, E, C, U);
    BOOL bGlass = pControl->IsInRibbonCaption();
    if (r >= 0)
        pCommand->DrawImageTransparentAlpha(pDC, rcCommand, pCommand->GetSourceRect(r, 6), CRect(2, 2, 2, 2),
                                            kKeyColor, bGlass);
    if (w >= 0)
        pDropDown->DrawImageTransparentAlpha(pDC, rcDropDown, pDropDown->GetSourceRect(w, 5), CRect(2, 2, 2, 2),
                                             kKeyColor, bGlass);
    // The arrow is drawn here for small buttons only. The enabled value 4 is passed as 0 so that
    // the arrow is grey with its disabled drop-down, although the command part still works.
    if (!bLarge)
        DrawPopupArrow(pDC, pControl, rcButton.right - rcDropDown.Width() / 2 - 1, rcButton.CenterPoint().y, S, U,
                       E == 4 ? 0 : E, FALSE);
}

void CQKVRibbonTheme::AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical)
{
    // The popup's frame image meets its button without an overlap.
    (void)rc;
    (void)pControl;
    (void)bVertical;
}

// ---------------------------------------------------------------------------------------------------------------
// Bars

void CQKVRibbonTheme::FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    int nPosition = pBar->GetPosition();
    // A popup gets its one-piece frame and nothing else.
    if (nPosition == qkvBarPopup)
    {
        DrawStyleImage(pDC, _T("POPUPBARFRAME"), rc, 0, 1, CRect(4, 4, 4, 4), FALSE);
        return;
    }
    BOOL bVert = nPosition == qkvBarLeft || nPosition == qkvBarRight;
    CQKVOffice2007Image* pFace = GetImage(bVert ? _T("TOOLBARFACEVERTICAL") : _T("TOOLBARFACEHORIZONTAL"));
    // Flat tool bars, positions numbered after qkvBarRight and styles without the face picture
    // keep the 2007 look's background.
    if (IsFlatToolBar(pBar) || nPosition > qkvBarRight || !pFace)
    {
        CQKVOffice2007Theme::FillCommandBarEntry(pDC, pBar);
        return;
    }
    // The dock bar shows through the face's rounded corners.
    pDC->FillSolidRect(rc, m_grcDockBar.clrLight.GetColor());
    // Painted between the flat fill and the face: the face covers the middle, and what was painted
    // before stays visible where its pixels have the key colour.
    if (::GetParent(pBar->GetSafeHwnd()))
        FillParentDockBarGradient(pDC, pBar, rc);
    pFace->DrawImageTransparent(pDC, rc, pFace->GetSourceRect(0, 1), CRect(5, 5, 5, 5), kKeyColor);
}

// With x = 0 and cx = 24 the gradient covers columns 1 to 23, the dark line then replaces column
// 23, and the light line lands on column 24, one pixel beyond the given width. The gradient must
// come first or it would cover the dark line.
void CQKVRibbonTheme::FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded)
{
    GradientFill(pDC, CRect(x + 1, y, x + cx, y + cy), bExpanded ? m_grcMenuExpandedGripper : m_grcMenuGripper,
                 TRUE);
    pDC->FillSolidRect(x + cx - 1, y, 1, cy, kLineDark);
    pDC->FillSolidRect(x + cx, y, 1, cy, kLineLight);
}

// The line is drawn after the fill and takes the bottom row of rc, since rc.bottom itself lies
// outside the rectangle.
void CQKVRibbonTheme::FillPopupLabel(CDC* pDC, CRect rc)
{
    pDC->FillSolidRect(rc, GetColor(56));
    HorizontalLine(pDC, rc.left, rc.bottom - 1, rc.right, kLineDark);
}

// On popups the separator takes 2 by 2 pixels, whether it is measured or drawn; both paths must
// return the same size or the layout would not match the drawing. Other bars use the 2007 look.
CSize CQKVRibbonTheme::DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl, BOOL bDraw)
{
    if (!pBar || pBar->GetType() != qkvBarTypePopup)
        return CQKVOffice2007Theme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
    if (!bDraw || !pDC || !pControl)
        return CSize(2, 2);
    CRect rc = pControl->GetRect();
    if (pControl->GetWrap())
    {
        // A wrapped control is divided from its neighbour on the left by an upright line, which
        // reaches one pixel beyond the row at both ends.
        CRect rcRow = pControl->GetRowRect();
        VerticalLine(pDC, rc.left - 2, rcRow.top - 1, rcRow.bottom + 1, kLineDark);
    }
    else
    {
        // The lines begin past the gripper column, where the item texts start, and take the two
        // rows just above the control, the space that the returned height stands for.
        int x = GetPopupBarGripperWidth(pBar) + m_nPopupBarTextPadding + rc.left - 1;
        HorizontalLine(pDC, x, rc.top - 2, rc.right, kLineDark);
        HorizontalLine(pDC, x, rc.top - 1, rc.right, kLineLight);
    }
    return CSize(2, 2);
}

// Builds a rectangle without its four corner pixels. For 10 by 10 the first and last rows run from
// 1 to 9 and the rows between them from 0 to 10. The caller owns the region until it hands it on.
HRGN CQKVRibbonTheme::CreateCornerRegion(int cx, int cy)
{
    const RECT arr[3] = {{1, 0, cx - 1, 1}, {0, 1, cx, cy - 1}, {1, cy - 1, cx - 1, cy}};
    return CreateRegionFromRects(arr, 3, cx, cy);
}

// Cuts the corners of a popup's window to match its frame picture. The region is relative to the
// window's own corner, so only the size matters. It has the size measured here and does not grow
// with the window, so it must be set again after a resize. After a successful SetWindowRgn the
// system owns it, which is why it is not deleted here.
void CQKVRibbonTheme::SetCommandBarRegion(CQKVCommandBar* pCommandBar)
{
    if (!pCommandBar || pCommandBar->GetPosition() != qkvBarPopup || !pCommandBar->GetSafeHwnd())
        return;
    CRect rc;
    pCommandBar->GetWindowRect(&rc);
    ::SetWindowRgn(pCommandBar->GetSafeHwnd(), CreateCornerRegion(rc.Width(), rc.Height()), FALSE);
}

// Draws the face, then the grip glyph on top of it. Without the face picture the whole gripper
// comes from CQKVOfficeTheme, not from the 2007 look as in most other fallbacks here; without the
// glyph the bare face remains.
void CQKVRibbonTheme::DrawPopupResizeGripper(CDC* pDC, CRect rcGripper, int nFlags)
{
    if (!DrawStyleImage(pDC, _T("POPUPBARRESIZEGRIPPERFACE"), rcGripper, 0, 1, CRect(1, 1, 1, 1)))
    {
        CQKVOfficeTheme::DrawPopupResizeGripper(pDC, rcGripper, nFlags);
        return;
    }
    CQKVOffice2007Image* pGlyph =
        GetImage(nFlags == 2 ? _T("POPUPBARRESIZEGRIPPERHEIGHT") : _T("POPUPBARRESIZEGRIPPERWIDTH"));
    if (!pGlyph)
        return;
    // The glyph picture holds a single frame, so its whole extent is the size to draw,
    // unstretched.
    CSize sz = pGlyph->GetExtent();
    // Both grips sit on the bottom edge: the height grip centred, the other in the corner.
    CPoint pt(nFlags == 2 ? rcGripper.CenterPoint().x - sz.cx / 2 : rcGripper.right - sz.cx, rcGripper.bottom - sz.cy);
    pGlyph->DrawImageTransparent(pDC, CRect(pt, sz), pGlyph->GetSourceRect(0, 1), CRect(0, 0, 0, 0), kKeyColor);
}

// Lays out or draws the expand button (kind 0); other kinds, or a style without the picture, go to
// the 2007 look. What lpParam points to depends on bDraw: a CSize with the bar's size when
// measuring, a BOOL telling of hidden controls when drawing. Passing the wrong one would be read
// as the other type, as the casts check nothing.
CSize CQKVRibbonTheme::DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar,
                                          BOOL bDraw, LPVOID lpParam)
{
    BOOL bVert = pBar && IsVerticalBarPosition(pBar->GetPosition());
    CQKVOffice2007Image* pImage =
        nKind == 0 ? GetImage(bVert ? _T("TOOLBAREXPANDBUTTONVERTICAL") : _T("TOOLBAREXPANDBUTTONHORIZONTAL")) : NULL;
    if (!pImage)
        return CQKVOffice2007Theme::DrawSpecialControl(pDC, nKind, pButton, pBar, bDraw, lpParam);
    if (!bDraw)
    {
        // The button takes the last 12 pixels of the bar: a 200 by 26 bar gives the rectangle from
        // 188 to 200 over the full height. The size returned is zero because the position is
        // stored in the button itself.
        CSize szBar = lpParam ? *(CSize*)lpParam : CSize(0, 0);
        pButton->SetRect(bVert ? CRect(0, szBar.cy - 12, szBar.cx, szBar.cy)
                               : CRect(szBar.cx - 12, 0, szBar.cx, szBar.cy));
        return CSize(0, 0);
    }
    if (!pDC)
        return CSize(0, 0);
    CRect rc = pButton->GetRect();
    BOOL bOpen = pButton->IsPopupOpen();
    BOOL bSelected = pButton->GetSelected() != 0;
    // Three frames, with open taking precedence over selected.
    pImage->DrawImageTransparent(pDC, rc, pImage->GetSourceRect(bOpen ? 2 : bSelected ? 1 : 0, 3), CRect(3, 3, 3, 3),
                                 kKeyColor);
    CRect rcGlyph = rc;
    // Moves the glyph one pixel away from the bar's outer end.
    rcGlyph.OffsetRect(bVert ? 0 : -1, bVert ? -1 : 0);
    BOOL bHidden = lpParam ? *(BOOL*)lpParam : FALSE;
    // The highlight text colour, entry 45, is used only for a selected button whose popup is
    // closed; an open one goes back to the normal text colour.
    DrawExpandButtonGlyph(pDC, rcGlyph, bVert, bHidden, GetColor(bOpen || !bSelected ? 46 : 45));
    return CSize(0, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Marks and glyphs

CSize CQKVRibbonTheme::DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                               BOOL bChecked, BOOL bEnabled)
{
    if (bDraw && pDC)
    {
        // The picture holds three groups of four frames: unchecked, checked and the third state.
        // Within a group the order is normal, hot, pressed, disabled. A hot box in the third state
        // is 1 + 8 = 9.
        int b = !bEnabled ? 3 : (bSelected && bPressed) ? 2 : bSelected ? 1 : 0;
        int nState = bChecked == 1 ? b + 4 : bChecked == 2 ? b + 8 : b;
        CQKVOffice2007Image* pImage = GetImage(_T("TOOLBARBUTTONCHECKBOX"));
        if (pImage)
            pImage->DrawImageNoMargins(pDC, rc, pImage->GetSourceRect(nState, 12));
    }
    // The size is the same with and without drawing, and also when the style has no picture, so
    // the layout does not depend on the style.
    return CSize(13, 13);
}

CSize CQKVRibbonTheme::DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                                  BOOL bChecked, BOOL bEnabled)
{
    if (bDraw && pDC)
    {
        // The same order of four frames as for the check box but only two groups, so any non-zero
        // check value counts as set: a disabled, set button is 3 + 4 = 7.
        int b = !bEnabled ? 3 : (bSelected && bPressed) ? 2 : bSelected ? 1 : 0;
        CQKVOffice2007Image* pImage = GetImage(_T("TOOLBARBUTTONRADIOBUTTON"));
        if (pImage)
            pImage->DrawImageNoMargins(pDC, rc, pImage->GetSourceRect(bChecked ? b + 4 : b, 8));
    }
    return CSize(13, 13);
}

// Shares its picture with DrawRadioDot: frames 0 and 1 are the check mark, enabled and disabled,
// and 2 and 3 the dot. The mark is centred at its own size and not stretched. The colour passed in
// matters only for the 2007 look's fallback, since the picture brings its own.
void CQKVRibbonTheme::DrawCheckMark(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr)
{
    CQKVOffice2007Image* pImage = GetImage(_T("MENUCHECKEDITEMMARK"));
    if (!pImage)
    {
        CQKVOffice2007Theme::DrawCheckMark(pDC, rcCheck, bEnabled, clr);
        return;
    }
    CRect rcSrc = pImage->GetSourceRect(bEnabled ? 0 : 1, 4);
    CPoint pt(rcCheck.CenterPoint().x - rcSrc.Width() / 2, rcCheck.CenterPoint().y - rcSrc.Height() / 2);
    pImage->DrawImageTransparent(pDC, CRect(pt, rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), kKeyColor);
}

// Works like DrawCheckMark with the second pair of frames from the same picture.
void CQKVRibbonTheme::DrawRadioDot(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr)
{
    CQKVOffice2007Image* pImage = GetImage(_T("MENUCHECKEDITEMMARK"));
    if (!pImage)
    {
        CQKVOffice2007Theme::DrawRadioDot(pDC, rcCheck, bEnabled, clr);
        return;
    }
    CRect rcSrc = pImage->GetSourceRect(bEnabled ? 2 : 3, 4);
    CPoint pt(rcCheck.CenterPoint().x - rcSrc.Width() / 2, rcCheck.CenterPoint().y - rcSrc.Height() / 2);
    pImage->DrawImageTransparent(pDC, CRect(pt, rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), kKeyColor);
}

// Draws the small down arrow around the point (x, y), in a box 5 pixels wide and 4 high; split
// buttons and combo boxes call it with the middle of their drop-down part. Upright bars take the
// 2007 look's arrow.
void CQKVRibbonTheme::DrawPopupArrow(CDC* pDC, CQKVControl* pControl, int x, int y, BOOL bSelected, BOOL bPopuped,
                                     BOOL bEnabled, BOOL bVert)
{
    if (bVert)
    {
        CQKVOffice2007Theme::DrawPopupArrow(pDC, pControl, x, y, bSelected, bPopuped, bEnabled, bVert);
        return;
    }
    // A style without the glyph shows no arrow.
    CQKVOffice2007Image* pImage = GetImage(_T("TOOLBARBUTTONDROPDOWNGLYPH"));
    if (!pImage)
        return;
    // Whether the popup is open does not change the arrow; only the enabled and selected values
    // do.
    int nState = !bEnabled ? 3 : bSelected ? 1 : 0;
    pImage->DrawImageTransparentAlpha(pDC, CRect(x - 2, y - 2, x + 3, y + 2), pImage->GetSourceRect(nState, 4),
                                      CRect(0, 0, 0, 0), kKeyColor, pControl->IsInRibbonCaption());
}

// The submenu arrow of a popup item: its left edge is 14 pixels from the item's right edge, and it
// is centred vertically at its own size.
void CQKVRibbonTheme::DrawControlPopupGlyph(CDC* pDC, CQKVControl* pControl)
{
    CQKVOffice2007Image* pImage = GetImage(_T("MENUPOPUPGLYPH"));
    if (!pImage)
        return;
    CRect rc = pControl->GetRect();
    CRect rcSrc = pImage->GetSourceRect(pControl->GetEnabled() ? 0 : 1, 2);
    CPoint pt(rc.right - 14, rc.CenterPoint().y - rcSrc.Height() / 2);
    pImage->DrawImageTransparent(pDC, CRect(pt, rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), kKeyColor);
}

// Draws a split item on a popup. The drop-down part is drawn in every state, the command part only
// for enabled items higher than 33 pixels.
void CQKVRibbonTheme::DrawSplitButtonPopup(CDC* pDC, CQKVControl* pControl)
{
    CRect rc = pControl->GetRect();
    int w = m_nSplitButtonPopupWidth;
    int S = pControl->GetSelected();
    BOOL bEnabled = pControl->GetEnabled() != 0;
    BOOL bOpen = pControl->IsPopupOpen();
    // Frame 2 marks the command part as the active one: value 4, or a keyboard selection while the
    // popup is closed. Any other selection gives 1. An item selected with 2 shows 2 here and 1 on
    // its drop-down; once its popup is open these become 1 and 2.
    if (rc.Height() > 33 && bEnabled)
        DrawStyleImage(pDC, _T("MENUSPLITITEM"), CRect(rc.left, rc.top, rc.right - w, rc.bottom),
                       !S ? 0 : (S == 4 || (IsKeyboardState(S) && !bOpen)) ? 2 : 1, 3, CRect(2, 2, 2, 2));
    DrawStyleImage(pDC, _T("MENUSPLITDROPDOWN"), CRect(rc.right - w, rc.top, rc.right, rc.bottom),
                   (S && bEnabled) ? (bOpen ? 2 : 1) : 0, 3, CRect(2, 2, 2, 2));
}

// ---------------------------------------------------------------------------------------------------------------
// Key tips

void CQKVRibbonTheme::DrawKeyboardTip(CDC* pDC, CQKVCommandBarKeyboardTip* pTip, BOOL bSetRegion)
{
    // Works in two modes: with bSetRegion it only shapes the tip's window and needs no DC,
    // otherwise it paints the tip and leaves the shape alone.
    if (!pTip || !pTip->GetSafeHwnd())
        return;
    if (bSetRegion)
    {
        CRect rcWindow;
        pTip->GetWindowRect(&rcWindow);
        ::SetWindowRgn(pTip->GetSafeHwnd(), CreateCornerRegion(rcWindow.Width(), rcWindow.Height()), FALSE);
        return;
    }
    if (!pDC)
        return;
    // A key the style lacks gives colour -1, as everywhere in this look.
    auto color = [this](LPCTSTR lpszKey) { return m_pImages->GetImageColor(_T("Window"), lpszKey); };
    CRect rc;
    pTip->GetClientRect(&rc);
    // Background, frame and text are painted in this order, each over the one before. Without the
    // frame picture a one-pixel border in the style's colour takes its place.
    QKVGetDrawHelpers()->GradientFill(pDC, rc, color(_T("TooltipLight")), color(_T("TooltipDark")), FALSE);
    if (!DrawStyleImage(pDC, _T("TOOLTIPFRAME"), rc, 0, 1, CRect(3, 3, 3, 3)))
    {
        COLORREF clrBorder = color(_T("TooltipBorder"));
        pDC->Draw3dRect(rc, clrBorder, clrBorder);
    }
    CQKVFontDC font(pDC, &m_fontStatus);
    // The old background mode and text colour are kept and put back below, so the DC does not
    // carry them into the caller's drawing.
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF clrOld = pDC->SetTextColor(GetColor(pTip->m_bEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    pDC->DrawText(pTip->m_strTip, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(clrOld);
    pDC->SetBkMode(nOldMode);
}

// ---------------------------------------------------------------------------------------------------------------
// Status bar: a light part and a dark part split after the divider pane

void CQKVRibbonTheme::FillStatusBar(CDC* pDC, CQKVStatusBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    // The end of the light part when no visible pane follows the divider: room is left for the
    // borders, a scroll bar's width and 3 pixels. With a width of 800, a border of 1 and a scroll
    // bar of 17 that is 800 - 2 - 17 - 3 = 778.
    int nEnd = rc.left + rc.Width() - 2 * ::GetSystemMetrics(SM_CXBORDER) - ::GetSystemMetrics(SM_CXVSCROLL) - 3;
    int nDivider = pBar->GetRibbonDividerIndex();
    // The first visible pane after the divider sets the split, 3 pixels before its left edge.
    // Hidden panes are skipped, so the split moves when a pane is shown or hidden.
    for (int i = nDivider + 1; i < pBar->GetPaneCount(); i++)
    {
        CQKVStatusBarPane* pPane = pBar->GetPane(i);
        if (pPane && pPane->IsVisible())
        {
            nEnd = pPane->GetRect().left - 3;
            break;
        }
    }
    CQKVOffice2007Image* pLight = GetImage(_T("STATUSBARLIGHT"));
    if (!pLight)
        return;
    pLight->DrawImageTransparent(pDC, CRect(rc.left, rc.top, nEnd, rc.bottom), pLight->GetSourceRect(0, 1),
                                 CRect(0, 0, 0, 0), (COLORREF)-1);
    // The dark part starts after the divider picture, or directly at the split if there is none:
    // with a split at 778 and a picture 2 pixels wide it starts at 780.
    int nDarkLeft = nEnd;
    if (CQKVOffice2007Image* pDivider = GetImage(_T("STATUSBARDEVIDER")))
    {
        CRect rcSrc = pDivider->GetSourceRect(0, 1);
        pDivider->DrawImageTransparent(pDC, CRect(nEnd, rc.top, nEnd + rcSrc.Width(), rc.bottom), rcSrc,
                                       CRect(0, 0, 0, 0), (COLORREF)-1);
        nDarkLeft += rcSrc.Width();
    }
    if (CQKVOffice2007Image* pDark = GetImage(_T("STATUSBARDARK")))
        pDark->DrawImageTransparent(pDC, CRect(nDarkLeft, rc.top, rc.right, rc.bottom), pDark->GetSourceRect(0, 1),
                                    CRect(0, 0, 0, 0), (COLORREF)-1);
}

// Draws the separator on a pane's right edge, for panes before the divider pane. With the divider
// at index 2 that is panes 0 and 1; the divider pane itself gets none there, since FillStatusBar
// already changes from light to dark after it.
void CQKVRibbonTheme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane)
{
    (void)bGripperPane;
    CQKVStatusBar* pBar = pPane->GetStatusBar();
    if (pBar && pPane->GetIndex() < pBar->GetRibbonDividerIndex())
        DrawStyleImage(pDC, _T("STATUSBARSEPARATOR"), CRect(rc.right - 2, rc.top - 2, rc.right, rc.bottom), 0, 1,
                       CRect(0, 2, 0, 2), FALSE);
}

// Draws the same picture at a pane's left edge and, unlike DrawStatusBarPaneBorder, includes the
// divider pane: with the divider at index 2, panes 0, 1 and 2.
void CQKVRibbonTheme::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane)
{
    CQKVStatusBar* pBar = pPane->GetStatusBar();
    if (pBar && pPane->GetIndex() <= pBar->GetRibbonDividerIndex())
        DrawStyleImage(pDC, _T("STATUSBARSEPARATOR"), CRect(rc.left - 2, rc.top - 2, rc.left, rc.bottom), 0, 1,
                       CRect(0, 2, 0, 2), FALSE);
}

// Places the grip against the right edge and 4 pixels above the bottom, at its own size.
void CQKVRibbonTheme::DrawStatusBarGripper(CDC* pDC, CRect rcClient)
{
    CQKVOffice2007Image* pImage = GetImage(_T("STATUSBARGRIPPER"));
    if (!pImage)
        return;
    CRect rcSrc = pImage->GetSourceRect(0, 1);
    CRect rc(rcClient.right - rcSrc.Width(), rcClient.bottom - rcSrc.Height() - 4, rcClient.right,
             rcClient.bottom - 4);
    pImage->DrawImageTransparent(pDC, rc, rcSrc, CRect(0, 0, 0, 0), kKeyColor);
}

// Draws or measures a status bar switch pane (such as the view buttons): the switches are segments of
// one picture, the outer ones rounded and a pixel wider, each in its own state with its icon.
int CQKVRibbonTheme::DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CQKVStatusBarSwitchPane* pPane)
{
    int nCount = pPane->GetSwitchCount();
    // A null DC asks for the width only. This pass also stores each switch's width, which the
    // drawing below reads, so a pane must be measured before it is drawn and again when its
    // switches change.
    if (!pDC)
    {
        // The outer switches are a pixel wider for the rounded ends.
        int nWidth = 0;
        for (int i = 0; i < nCount; i++)
        {
            CQKVStatusBarSwitchPane::SWITCH* pSwitch = pPane->GetSwitch(i);
            // Three switches give 19 + 18 + 19 = 56, a single one 19, and a pane without switches
            // 0.
            pSwitch->nWidth = (i == 0 || i == nCount - 1) ? 19 : 18;
            nWidth += pSwitch->nWidth;
        }
        return nWidth;
    }
    CQKVOffice2007Image* pImage = GetImage(_T("STATUSBARSWITCHES"));
    CQKVStatusBar* pBar = pPane->GetStatusBar();
    BOOL bRTL = pBar && (pBar->GetExStyle() & WS_EX_LAYOUTRTL);
    // On a right-to-left DC the rounded ends must stay where the segments put them.
    if (pImage)
        pImage->m_bMirrorRTL = TRUE;
    // Starts with no width at the pane's left edge; each round begins where the last switch ended.
    CRect rcSwitch(rc.left, rc.top, rc.left, rc.bottom);
    for (int i = 0; i < nCount; i++)
    {
        CQKVStatusBarSwitchPane::SWITCH* pSwitch = pPane->GetSwitch(i);
        rcSwitch.left = rcSwitch.right;
        rcSwitch.right = rcSwitch.left + pSwitch->nWidth;
        if (pImage)
        {
            // A disabled pane disables each of its switches, whatever their own flags say.
            int nState = GetSwitchState(pPane->IsEnabled() && pSwitch->bEnabled, pSwitch->bPressed, pSwitch->bChecked,
                                        pSwitch->bHighlighted);
            int nSegment = nCount == 1 ? 3 : i == 0 ? 0 : i == nCount - 1 ? 2 : 1;
            if (bRTL)
                nSegment = 3 - nSegment;
            // The state picks one of six frames, and the frame is then cut into four segments of
            // equal width. In a frame 76 pixels wide a segment is 19, so segment 2 covers 38 to 57
            // from the frame's left.
            CRect rcSrc = pImage->GetSourceRect(nState, 6);
            int cxSegment = rcSrc.Width() / 4;
            rcSrc.left += cxSegment * nSegment;
            rcSrc.right = rcSrc.left + cxSegment;
            pImage->DrawImageTransparent(pDC, rcSwitch, rcSrc, CRect(2, 2, 2, 2), kKeyColor);
        }
        // Drawn after the segment so that it lies on top, and also when the style has no switch
        // picture.
        DrawStatusBarSwitchIcon(pDC, rcSwitch, pPane, i);
    }
    return 0;
}

// The order of the tests decides between flags that are set together: disabled hides the rest, and
// pressed hides checked and hot. Only a checked switch tells hot from not hot with frames of its
// own, 4 and 3.
int CQKVRibbonTheme::GetSwitchState(BOOL bEnabled, BOOL bPressed, BOOL bChecked, BOOL bHot)
{
    if (!bEnabled)
        return 5;
    if (bPressed)
        return 2;
    if (bChecked)
        return bHot ? 4 : 3;
    return bHot ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Edit fields and combo boxes

CSize CQKVRibbonTheme::DrawControlComboBox(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    // Measuring, controls of another class and styles without the drop-down picture are left to
    // the 2007 look, so the code below can count on a combo box and a DC to draw on.
    CQKVControlComboBox* pCombo = dynamic_cast<CQKVControlComboBox*>(pControl);
    if (!bDraw || !pCombo || !GetImage(_T("TOOLBARBUTTONSCOMBODROPDOWN")))
        return CQKVOffice2007Theme::DrawControlComboBox(pDC, pControl, bDraw);
    CQKVFontDC font(pDC, GetIconFont());
    // Calls the root paint manager directly, past the 2007 look, whose own field is not wanted
    // here. The field, button and text are then painted over the result, and its size is returned.
    CSize sz = CQKVPaintManager::DrawControlComboBox(pDC, pControl, bDraw);

    BOOL bEnabled = pControl->GetEnabled() != 0;
    int nSelected = pControl->GetSelected();
    BOOL bDropped = pControl->IsPopupOpen();
    // The field starts after the label, and the button takes the thumb's width at the field's
    // right end, inside the frame.
    CRect rcField = pControl->GetRect();
    rcField.left += pCombo->GetLabelWidth();
    CRect rcButton(rcField.right - pCombo->GetThumbWidth(), rcField.top, rcField.right, rcField.bottom);
    int nState;
    if (!bEnabled)
        nState = 4;
    else if (bDropped)
        nState = 3;
    else if (nSelected)
        // A combo with an edit part shows the lighter hot look until the edit has the focus.
        nState = (pCombo->GetDropDown() && !pCombo->IsFocused() && nSelected == 1) ? 1 : 2;
    else
        nState = 0;
    // Frame, background, button, text and arrow follow in this order; each would be covered if it
    // were drawn before the fill.
    Draw3dRect(pDC, rcField, 53, 53);
    CRect rcInside(rcField);
    rcInside.DeflateRect(1, 1);
    // An open list lights the field as the hot look does, also while the mouse is elsewhere.
    pDC->FillSolidRect(rcInside, bEnabled && bDropped ? GetColor(COLOR_WINDOW) : GetControlEditBackColor(pControl));
    DrawStyleImage(pDC, _T("TOOLBARBUTTONSCOMBODROPDOWN"), rcButton, nState, 5, CRect(2, 2, 2, 2));
    pCombo->DrawEditText(pDC, CRect(rcField.left + 3, rcField.top + 1, rcButton.left, rcField.bottom - 1));
    CPoint ptArrow = rcButton.CenterPoint();
    DrawPopupArrow(pDC, pControl, ptArrow.x, ptArrow.y, nSelected, bDropped, bEnabled, FALSE);
    // GDI leaves the alpha of a glass caption clear: the field would show through.
    if (pControl->IsInRibbonCaption())
        SetRectAlphaOpaque(pDC, pControl->GetRect());
    return sz;
}

// Draws an edit field in the ribbon look: the framed field in the style's edit colour, its icon, and the
// spin buttons from the style's pictures, with the larger glyphs when the buttons are big enough for them.
CSize CQKVRibbonTheme::DrawControlEdit(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    // Measuring needs none of the ribbon's pictures, so the root paint manager's size is used as
    // it is.
    if (!bDraw)
        return CQKVPaintManager::DrawControlEdit(pDC, pControl, bDraw);
    BOOL bEnabled = pControl->GetEnabled() != 0;
    int nSelected = pControl->GetSelected();
    // On a popup bar the label is a menu item's whose text shows the edit's selection; elsewhere the label takes
    // the ribbon's text colours through GetRectangleTextColor.
    CQKVCommandBar* pBar = pControl->GetParent();
    CSize sz = pBar && pBar->GetType() == qkvBarTypePopup
                   ? DrawPopupControl(pDC, pControl, GetColor(!bEnabled ? 35 : nSelected ? 45 : 44))
                   : CQKVPaintManager::DrawControlEdit(pDC, pControl, bDraw);
    // From here on the rectangle is the field alone, without the label drawn above.
    CRect rcField = pControl->GetRect();
    rcField.left += GetFieldLabelWidth(pControl);
    if (!bEnabled)
    {
        // A disabled field that was selected from the keyboard gets border entry 32 in place of
        // 53, so the selection stays visible.
        Rectangle(pDC, CRect(rcField.left + 1, rcField.top, rcField.right, rcField.bottom),
                  CQKVControl::IsKeyboardSelected(nSelected) ? 32 : 53, COLOR_3DFACE);
    }
    else
    {
        Draw3dRect(pDC, rcField, 53, 53);
        pDC->FillSolidRect(CRect(rcField.left + 1, rcField.top + 1, rcField.right - 1, rcField.bottom - 1),
                           GetControlEditBackColor(pControl));
    }

    // A control of another class still gets its framed field, but no icon or spin buttons.
    CQKVControlEdit* pEdit = dynamic_cast<CQKVControlEdit*>(pControl);
    if (!pEdit)
        return sz;
    pEdit->DrawEditIcon(pDC, rcField.left + 3, rcField.top + 1, rcField.bottom - 1);
    if (!pEdit->GetShowSpinButtons())
        return sz;

    // The two buttons share the middle line. In a field from 0 to 22 the middle is 11, so the
    // buttons cover 1 to 11 and 11 to 21, each 10 high.
    int nMid = (rcField.top + rcField.bottom) / 2;
    CRect rcUp(rcField.right - 18, rcField.top + 1, rcField.right - 1, nMid);
    CRect rcDown(rcField.right - 18, nMid, rcField.right - 1, rcField.bottom - 1);
    int nPressed = pControl->GetPressed();
    // One picture of ten frames serves both buttons: 0 to 4 for up and 5 to 9 for down, in the
    // order normal, field selected, button hot, pressed, disabled. Values 4 and 5 stand for the up
    // and the down button in both the selected and the pressed number. With both at 5, up shows 1
    // and down 8.
    int nUp = !bEnabled ? 4 : (nSelected && nPressed == 4) ? 3 : nSelected == 4 ? 2 : nSelected ? 1 : 0;
    int nDown = !bEnabled ? 9 : (nSelected && nPressed == 5) ? 8 : nSelected == 5 ? 7 : nSelected ? 6 : 5;
    DrawStyleImage(pDC, _T("TOOLBARBUTTONSPINARROWSVERTICAL"), rcUp, nUp, 10, CRect(2, 2, 2, 2));
    DrawStyleImage(pDC, _T("TOOLBARBUTTONSPINARROWSVERTICAL"), rcDown, nDown, 10, CRect(2, 2, 2, 2));

    // The large glyphs need 13 pixels each way. The buttons are 17 wide, so the height decides: a
    // field 22 high gives 10 and the small glyphs, one 28 high gives 13 and the large ones.
    BOOL bSmall = rcUp.Width() < 13 || rcUp.Height() < 13;
    CQKVOffice2007Image* pGlyphs =
        GetImage(bSmall ? _T("TOOLBARBUTTONSPINARROWGLYPHS") : _T("CONTROLGALLERYSCROLLARROWGLYPHS"));
    if (!pGlyphs)
        return sz;
    // Up uses glyph frames 0 to 3 and down 4 to 7. Hot and pressed share a frame here, unlike in
    // the button pictures.
    int nGlyphUp = !bEnabled ? 3 : (nPressed == 4 || nSelected == 4) ? 2 : nSelected ? 1 : 0;
    int nGlyphDown = 4 + (!bEnabled ? 3 : (nPressed == 5 || nSelected == 5) ? 2 : nSelected ? 1 : 0);
    for (int i = 0; i < 2; i++)
    {
        CRect rcSrc = pGlyphs->GetSourceRect(i == 0 ? nGlyphUp : nGlyphDown, 16);
        CPoint pt = (i == 0 ? rcUp : rcDown).CenterPoint();
        // Each glyph is centred in its button at its own size, so it is not distorted by the
        // height of the field.
        CRect rcDest(CPoint(pt.x - rcSrc.Width() / 2, pt.y - rcSrc.Height() / 2), rcSrc.Size());
        pGlyphs->DrawImageTransparent(pDC, rcDest, rcSrc, CRect(0, 0, 0, 0), kKeyColor);
    }
    return sz;
}
