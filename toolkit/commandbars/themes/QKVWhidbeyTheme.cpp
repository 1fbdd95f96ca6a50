/*
 * Sets the colours of two related themes and does the special drawing of the second.
 * RefreshMetrics works in layers: the Office 2003 values come first, then the Whidbey changes for
 * the Luna schemes, then the 2008 changes for each scheme, so a later layer overwrites an earlier
 * one. The drawing methods read the resulting gradients, colours and numbered paint manager
 * entries, which means the metrics must be refreshed before anything is painted. Cases that the
 * 2008 drawing methods do not handle themselves go to a base class.
 */
#include "commandbars/themes/QKVWhidbeyTheme.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVShadowManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"

IMPLEMENT_DYNAMIC(CQKVWhidbeyTheme, CQKVOffice2003Theme)
IMPLEMENT_DYNAMIC(CQKVVisualStudio2008Theme, CQKVWhidbeyTheme)

namespace
{
// SetColors takes parallel arrays of indices and colours; the addresses of the two by-value
// parameters serve as arrays of length one.
void SetEntry(CQKVPaintManager* pPaintManager, int nIndex, COLORREF clr)
{
    pPaintManager->SetColors(1, &nIndex, &clr);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Whidbey

CQKVWhidbeyTheme::CQKVWhidbeyTheme()
{
    // The Office 2003 scheme tables and orange highlights never apply.
    m_systemTheme = qkvWinThemeClassic;
    m_bPlainSeparators = TRUE;
}

// The Whidbey look: the 2003 colours with the warmer tool bar and dock gradients that look used for the
// blue and olive Luna schemes, and its own set for silver; other schemes keep the 2003 colours.
void CQKVWhidbeyTheme::RefreshMetrics()
{
    // The base values have to be in place first, since everything below replaces only some of them
    // and a scheme without a case in the switch keeps the rest.
    CQKVOffice2003Theme::RefreshMetrics();
    m_grcExpandButton.SetStandardValue(CQKVColorManager::BlendColors(GetColor(COLOR_WINDOW), GetColor(COLOR_3DFACE), 55),
                                       GetColor(COLOR_3DSHADOW));
    // This replaces the gradient just set with one flat colour. The Luna cases below set the
    // expand button again, so there the scheme's own gradient is what remains.
    if (CQKVColorManager::IsLowResolution())
        m_grcExpandButton.SetStandardValueSolid(GetColor(COLOR_3DFACE));

    switch (QKVGetColorManager()->GetCurrentSystemTheme())
    {
    case qkvWinThemeLunaBlue:
    case qkvWinThemeLunaOlive:
    {
        BOOL bOlive = QKVGetColorManager()->GetCurrentSystemTheme() == qkvWinThemeLunaOlive;
        m_grcToolBar.SetStandardValue(RGB(250, 249, 245), RGB(192, 192, 168), 0.75f);
        if (bOlive)
            m_grcExpandButton.SetStandardValue(RGB(238, 237, 234), RGB(176, 172, 158), 0.75f);
        else
            m_grcExpandButton.SetStandardValue(RGB(238, 237, 234), RGB(152, 152, 126), 0.75f);
        m_grcDockBar.SetStandardValue(RGB(229, 229, 215), RGB(244, 241, 231), 0.5f);
        m_clrCommandBarShadow.SetStandardValue(RGB(163, 163, 124));
        m_grcMenuExpandedGripper.SetStandardValueSolid(RGB(204, 199, 186));
        // Copied after the tool bar gradient is set, so that the glyph gets the new colours and
        // not those left by the base class.
        m_grcExpandGlyph.SetStandardValueFrom(m_grcToolBar);
        if (bOlive)
        {
            m_clrDisabledIcon.SetStandardValue(RGB(236, 233, 216), RGB(172, 168, 153), 0.5f);
            // The arrays are matched by position: entry 31 gets RGB(182, 198, 141), entry 33 gets
            // RGB(147, 160, 112), and so on. The count comes from kIndices alone, so an index
            // added here needs a colour at the same place in kColors.
            const int kIndices[] = {31, 33, 36, 47};
            const COLORREF kColors[] = {RGB(182, 198, 141), RGB(147, 160, 112), RGB(182, 198, 141),
                                        RGB(255, 255, 255)};
            SetColors(_countof(kIndices), kIndices, kColors);
        }
        else
        {
            m_clrDisabledIcon.SetStandardValue(RGB(247, 245, 249), RGB(122, 121, 153), 0.5f);
        }
        break;
    }
    case qkvWinThemeLunaSilver:
    {
        m_grcToolBar.SetStandardValue(RGB(243, 244, 250), RGB(153, 151, 181), 0.75f);
        m_grcExpandButton.SetStandardValue(RGB(179, 178, 200), RGB(118, 116, 146), 0.75f);
        m_grcDockBar.SetStandardValue(RGB(215, 215, 229), RGB(243, 243, 247), 0.5f);
        m_clrCommandBarShadow.SetStandardValue(RGB(124, 124, 148));
        m_grcMenuExpandedGripper.SetStandardValue(RGB(215, 215, 226), RGB(133, 131, 162), 0.5f);
        m_grcExpandGlyph.SetStandardValue(RGB(232, 232, 241), RGB(176, 174, 197), 0.5f);
        m_clrDisabledIcon.SetStandardValue(RGB(247, 245, 249), RGB(122, 121, 153), 0.5f);
        m_clrTearOffGripper.SetStandardValue(RGB(192, 192, 211));
        m_clrFloatingGripper.SetStandardValue(RGB(122, 121, 153));
        // Thirteen pairs matched by position; entries 32, 37 and 50 share RGB(75, 75, 111), and 35
        // and 60 share RGB(141, 141, 141).
        const int kIndices[] = {31, 33, 36, 47, 32, 37, 50, 30, 38, 39, 35, 60, 61};
        const COLORREF kColors[] = {RGB(255, 238, 194), RGB(254, 128, 62),  RGB(255, 192, 111), RGB(0, 0, 0),
                                    RGB(75, 75, 111),   RGB(75, 75, 111),   RGB(75, 75, 111),   RGB(219, 218, 228),
                                    RGB(84, 84, 117),   RGB(110, 109, 143), RGB(141, 141, 141), RGB(141, 141, 141),
                                    RGB(122, 121, 153)};
        SetColors(_countof(kIndices), kIndices, kColors);
        break;
    }
    }
    // Done after the switch so that the menu gripper follows whichever tool bar gradient the
    // scheme ended up with.
    m_grcMenuGripper.SetStandardValueFrom(m_grcToolBar);
    CreateGlyphImage();
}

// ---------------------------------------------------------------------------------------------------------------
// Visual Studio 2008

CQKVVisualStudio2008Theme::CQKVVisualStudio2008Theme()
{
    m_nPopupBarTextPadding = 10;
    m_pShadowManager->SetShadowOptions(1);
}

// The 2008 look: the Whidbey colours with each Windows scheme's own menu selection and gripper, and for Aero
// a full set of light blue colours in the style of that system.
void CQKVVisualStudio2008Theme::RefreshMetrics()
{
    CQKVWhidbeyTheme::RefreshMetrics();
    // Whidbey has just made the menu gripper a copy of the tool bar gradient; this and the scheme
    // cases below replace that copy.
    m_grcMenuGripper.SetStandardValue(CQKVColorManager::BlendColors(GetColor(COLOR_3DFACE), GetColor(COLOR_WINDOW), 40),
                                      GetColor(COLOR_3DFACE));
    // These system highlight colours are the fallback: a scheme without a case below keeps them
    // for both the selection and its text.
    m_grcPopupSelection.SetStandardValueSolid(GetColor(COLOR_HIGHLIGHT));
    m_clrPopupSelectionBorder.SetStandardValue(GetColor(COLOR_HIGHLIGHT));
    m_clrPopupSelectionText.SetStandardValue(GetColor(COLOR_HIGHLIGHTTEXT));

    int nScheme = QKVGetColorManager()->GetCurrentSystemTheme();
    switch (nScheme)
    {
    // Royale shares the blue menu colours here, but the Whidbey switch has no case for it, so its
    // tool bar and dock bar stay as the Office 2003 layer set them.
    case qkvWinThemeLunaBlue:
    case qkvWinThemeRoyale:
        m_clrPopupSelectionBorder.SetStandardValue(RGB(152, 181, 226));
        m_grcPopupSelection.SetStandardValue(RGB(239, 243, 250), RGB(193, 210, 238));
        m_grcMenuGripper.SetStandardValueSolid(RGB(241, 241, 241));
        m_grcMenuExpandedGripper.SetStandardValueSolid(RGB(215, 227, 234));
        // Changes one numbered entry and leaves the others as the earlier layers set them.
        SetEntry(this, 56, RGB(221, 231, 238));
        break;
    case qkvWinThemeLunaOlive:
        m_clrPopupSelectionBorder.SetStandardValue(RGB(147, 160, 112));
        m_grcPopupSelection.SetStandardValue(RGB(239, 242, 227), RGB(194, 207, 158));
        m_grcMenuGripper.SetStandardValue(RGB(247, 246, 239), RGB(233, 230, 214));
        break;
    case qkvWinThemeLunaSilver:
        m_clrPopupSelectionBorder.SetStandardValue(RGB(255, 192, 111));
        m_grcPopupSelection.SetStandardValue(RGB(255, 246, 204), RGB(255, 194, 115));
        m_grcMenuGripper.SetStandardValue(RGB(232, 233, 242), RGB(193, 193, 211));
        SetEntry(this, 39, RGB(110, 109, 143));
        m_grcPopupOpen.SetStandardValue(RGB(232, 233, 241), RGB(192, 191, 209));
        break;
    // The Whidbey switch has no Aero case, so this one also has to supply the tool bar, dock bar,
    // expand button and disabled icon colours that the Luna schemes get from there.
    case qkvWinThemeAero:
    {
        m_clrPopupSelectionBorder.SetStandardValue(RGB(150, 217, 249));
        m_grcPopupSelection.SetStandardValue(RGB(241, 248, 251), RGB(186, 228, 246));
        m_grcMenuGripper.SetStandardValue(RGB(244, 247, 252), RGB(212, 216, 230));
        m_grcPopupOpen.SetStandardValue(RGB(255, 255, 255), RGB(118, 184, 219));
        m_grcDockBar.SetStandardValue(RGB(233, 236, 250), RGB(244, 247, 252));
        m_clrCommandBarShadow.SetStandardValue(RGB(181, 190, 206));
        m_grcToolBar.SetStandardValue(RGB(250, 250, 253), RGB(196, 203, 219), 0.75f);
        m_clrFloatingGripper.SetStandardValue(RGB(128, 128, 128));
        m_grcExpandButton.SetStandardValue(RGB(195, 202, 218), RGB(233, 236, 250), 0.75f);
        m_clrStatusPane.SetStandardValue(RGB(160, 160, 180));
        m_pShadowManager->SetShadowColor(0);
        m_clrDisabledIcon.SetStandardValue(RGB(244, 247, 252), RGB(113, 124, 152));
        // Fourteen pairs matched by position. Of these, 39 is the dark line of separators and the
        // gripper in this class, 32 the frame of hot and open items, and 31 the flat fill of a hot
        // menu bar item when m_bLunaTheme is off.
        const int kIndices[] = {53, 38, 39, 40, 41, 43, 31, 32, 50, 37, 33, 36, 30, 47};
        const COLORREF kColors[] = {RGB(240, 240, 240), RGB(160, 160, 180), RGB(160, 160, 180), RGB(128, 128, 128),
                                    RGB(240, 240, 240), RGB(160, 160, 160), RGB(182, 228, 247), RGB(41, 153, 255),
                                    RGB(41, 153, 255),  RGB(48, 127, 177),  RGB(206, 237, 250), RGB(206, 237, 250),
                                    RGB(233, 236, 250), RGB(0, 0, 0)};
        SetColors(_countof(kIndices), kIndices, kColors);
        m_grcLunaChecked.SetStandardValue(RGB(237, 248, 253), RGB(129, 192, 224));
        m_grcLunaSelected.SetStandardValue(RGB(237, 248, 253), RGB(129, 192, 224));
        m_grcLunaPushed.SetStandardValue(RGB(228, 245, 252), RGB(124, 177, 204));
        // Makes DrawRectangle fill a hot menu bar item with m_grcLunaSelected instead of entry 31.
        m_bLunaTheme = TRUE;
        break;
    }
    }
    // Every scheme's selection is light: its text is black.
    if (nScheme >= qkvWinThemeLunaBlue && nScheme <= qkvWinThemeAero)
        m_clrPopupSelectionText.SetStandardValue(RGB(0, 0, 0));
}

// Below 255 the existing pixel is read back and mixed in, so whatever lies beneath must be painted
// first. The weight is nAlpha / 255: 60 gives about 0.24 of clr and 120 about 0.47.
void CQKVVisualStudio2008Theme::BlendPixel(CDC* pDC, int x, int y, COLORREF clr, int nAlpha)
{
    if (nAlpha == 255)
        pDC->SetPixel(x, y, clr);
    else
        pDC->SetPixel(x, y, ::BlendColors(clr, pDC->GetPixel(x, y), nAlpha / 255.0));
}

// The 2008 look's highlights: a menu item's selection as a gradient with softly rounded corners, a hot
// menu bar item with a light inner frame and corner pixels blended, and an open popup's button with the
// open gradient. Other states are the Whidbey look's.
void CQKVVisualStudio2008Theme::DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled,
                                              BOOL bChecked, BOOL bPopuped, int barType, int barPosition)
{
    // bEnabled is not tested, so a disabled menu item under the selection gets the same highlight;
    // GetRectangleTextColor, by contrast, gives the selection text colour only to enabled items.
    if (barType == qkvBarTypePopup && barPosition == qkvBarPopup && bSelected && !bChecked && !bPressed)
    {
        CRect rcFace = rc;
        rcFace.DeflateRect(1, 1);
        GradientFill(pDC, rcFace, m_grcPopupSelection, FALSE);
        COLORREF clr = m_clrPopupSelectionBorder.GetColor();
        // CRect's right and bottom lie one past the last pixel, so R and B name the last column
        // and row: a 100 by 20 rectangle at the origin gives R = 99 and B = 19.
        const int L = rc.left, T = rc.top, R = rc.right - 1, B = rc.bottom - 1;
        // The straight edges begin three pixels in from the corner, leaving the first pixels of
        // each side to the blending below.
        HorizontalLine(pDC, L + 3, T, R - 2, clr);
        HorizontalLine(pDC, L + 3, B, R - 2, clr);
        VerticalLine(pDC, L, T + 3, B - 2, clr);
        VerticalLine(pDC, R, T + 3, B - 2, clr);
        // Rounded corners: the diagonal pixel solid, its neighbours along the edges fading in.
        const int dx[4] = {1, -1, 1, -1}, dy[4] = {1, 1, -1, -1};
        const int cx[4] = {L, R, L, R}, cy[4] = {T, T, B, B};
        // dx and dy point inwards from each corner. For a rectangle at the origin the first pass
        // sets (1, 1) solid, (1, 0) and (0, 1) at 60, and (2, 0) and (0, 2) at 120; the corner
        // pixel (0, 0) itself is left as it was.
        for (int i = 0; i < 4; i++)
        {
            BlendPixel(pDC, cx[i] + dx[i], cy[i] + dy[i], clr, 255);
            BlendPixel(pDC, cx[i] + dx[i], cy[i], clr, 60);
            BlendPixel(pDC, cx[i], cy[i] + dy[i], clr, 60);
            BlendPixel(pDC, cx[i] + 2 * dx[i], cy[i], clr, 120);
            BlendPixel(pDC, cx[i], cy[i] + 2 * dy[i], clr, 120);
        }
        return;
    }
    // Covers an enabled menu bar item that is hot or has its popup open. Pressed or checked items
    // fall through to the tests below.
    if (barType == qkvBarTypeMenuBar && bSelected && !bChecked && !bPressed && bEnabled)
    {
        COLORREF clrWindow = GetColor(COLOR_WINDOW);
        // Each line starts one pixel in from the corner, so the four outermost corner pixels keep
        // the background and the ring looks rounded.
        HorizontalLine(pDC, rc.left + 1, rc.top, rc.right - 1, clrWindow);
        HorizontalLine(pDC, rc.left + 1, rc.bottom - 1, rc.right - 1, clrWindow);
        VerticalLine(pDC, rc.left, rc.top + 1, rc.bottom - 1, clrWindow);
        VerticalLine(pDC, rc.right - 1, rc.top + 1, rc.bottom - 1, clrWindow);
        rc.DeflateRect(1, 1);
        // The arguments are paint manager indices, not colours; the same index twice gives a frame
        // of one colour.
        Draw3dRect(pDC, rc, 32, 32);
        // Halfway between the frame and the window colour; set after the frame because these
        // pixels overwrite its corners.
        COLORREF clrCorner = ::BlendColors(GetColor(32), clrWindow, 0.5);
        pDC->SetPixel(rc.left, rc.top, clrCorner);
        pDC->SetPixel(rc.right - 1, rc.top, clrCorner);
        pDC->SetPixel(rc.left, rc.bottom - 1, clrCorner);
        pDC->SetPixel(rc.right - 1, rc.bottom - 1, clrCorner);
        // The fill starts inside both rings: an item of 60 by 20 has a face of 56 by 16.
        rc.DeflateRect(1, 1);
        // An open popup takes precedence over the hot look, so the item keeps the open gradient
        // even while the mouse is over it.
        if (bPopuped)
            GradientFill(pDC, rc, m_grcPopupOpen, FALSE);
        else if (m_bLunaTheme)
            GradientFill(pDC, rc, m_grcLunaSelected, FALSE);
        else
            pDC->FillSolidRect(rc, GetColor(31));
        return;
    }
    // Takes what the menu bar branch left over: tool bar buttons with an open popup, and open menu
    // bar items that are unselected, pressed or checked.
    if (bEnabled && bPopuped && barType != qkvBarTypePopup)
    {
        // The gradient covers the whole rectangle, so the frame has to be drawn after it.
        GradientFill(pDC, rc, m_grcPopupOpen, FALSE);
        Draw3dRect(pDC, rc, 32, 32);
        return;
    }
    CQKVWhidbeyTheme::DrawRectangle(pDC, rc, bSelected, bPressed, bEnabled, bChecked, bPopuped, barType, barPosition);
}

// Other states go straight to CQKVOfficeTheme, so an override added to CQKVWhidbeyTheme would not
// be reached from here.
COLORREF CQKVVisualStudio2008Theme::GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled,
                                                          BOOL bChecked, BOOL bPopuped, int barType, int barPosition)
{
    if (barType == qkvBarTypePopup && barPosition == qkvBarPopup && bSelected && bEnabled && !bPressed)
        return m_clrPopupSelectionText.GetColor();
    return CQKVOfficeTheme::GetRectangleTextColor(bSelected, bPressed, bEnabled, bChecked, bPopuped, barType,
                                                  barPosition);
}

// Paints two columns beyond cx, so the gripper occupies cx + 2 pixels. With x = 0 and cx = 24 the
// gradient fills columns 0 to 23, the dark line is column 24 and the light one column 25.
void CQKVVisualStudio2008Theme::FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded)
{
    GradientFill(pDC, CRect(x, y, x + cx, y + cy), bExpanded ? m_grcMenuExpandedGripper : m_grcMenuGripper, TRUE);
    pDC->FillSolidRect(x + cx, y, 1, cy, GetColor(39));
    pDC->FillSolidRect(x + cx + 1, y, 1, cy, GetColor(COLOR_BTNHIGHLIGHT));
}

// Draws only inside a real popup menu; measuring calls, null arguments and other bars go to the
// base class. The lines lie just outside the control's rectangle, in the gap before it, and the
// returned size is zero.
CSize CQKVVisualStudio2008Theme::DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl,
                                                         BOOL bDraw)
{
    if (!bDraw || !pDC || !pControl || !pBar || pBar->GetType() != qkvBarTypePopup ||
        pBar->GetPosition() != qkvBarPopup)
        return CQKVWhidbeyTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
    CRect rc = pControl->GetRect();
    COLORREF clrDark = GetColor(39), clrLight = GetColor(COLOR_BTNHIGHLIGHT);
    // A wrapped control gets an upright separator at its left, as tall as its whole row and one
    // pixel more at either end, so the control's own height does not matter.
    if (pControl->GetWrap())
    {
        CRect rcRow = pControl->GetRowRect();
        VerticalLine(pDC, rc.left - 2, rcRow.top - 1, rcRow.bottom + 1, clrDark);
        VerticalLine(pDC, rc.left - 1, rcRow.top - 1, rcRow.bottom + 1, clrLight);
    }
    else
    {
        // Starts the line past the icon column, where the text begins. With a gripper width of 24,
        // padding of 10 and rc.left of 4, x is 37.
        int x = GetPopupBarGripperWidth(pBar) + m_nPopupBarTextPadding + rc.left - 1;
        HorizontalLine(pDC, x, rc.top - 2, rc.right + 1, clrDark);
        HorizontalLine(pDC, x, rc.top - 1, rc.right + 1, clrLight);
    }
    return CSize(0, 0);
}

// The CRect carries four border widths, not a position: 4 at the left and right, 3 at the top and
// bottom.
CRect CQKVVisualStudio2008Theme::GetCommandBarBorders(CQKVCommandBar* pBar)
{
    if (pBar && pBar->GetType() == qkvBarTypePopup && pBar->GetPosition() == qkvBarPopup)
        return CRect(4, 3, 4, 3);
    return CQKVWhidbeyTheme::GetCommandBarBorders(pBar);
}

// Widens the rectangle by one pixel at each side for controls on popup bars, so 100 to 150 becomes
// 99 to 151; top and bottom stay, whatever the orientation. pControl must not be null, while its
// parent may be.
void CQKVVisualStudio2008Theme::AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical)
{
    (void)bVertical;
    CQKVCommandBar* pBar = pControl->GetParent();
    if (pBar && pBar->GetType() == qkvBarTypePopup)
        rc.InflateRect(1, 0);
}
