// Control drawing of the paint manager: one path measures (draw FALSE) and draws, so the sizes the bars
// lay out are the sizes that are drawn.
#include "commandbars/themes/QKVPaintManager.h"

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"

namespace
{
// GetEnabled is read here as a number rather than a truth value: a split popup that returns 5 is
// non-zero yet counts as disabled, while another control type returning 5 stays enabled.
BOOL IsSplitDisabledForDrawing(CQKVControl* pControl)
{
    return pControl->GetType() == qkvControlTypeSplitPopup && pControl->GetEnabled() == 5;
}

// The enabled test shared by frames, icons, captions and arrows. Using GetEnabled directly instead
// would draw a split popup in state 5 as if it were available.
BOOL ControlEnabledForDrawing(CQKVControl* pControl)
{
    return pControl->GetEnabled() && !IsSplitDisabledForDrawing(pControl);
}
} // namespace

// Picks the routine by control type first and by bar second, and passes bDraw through unchanged,
// so measuring and drawing take the same branch.
CSize CQKVPaintManager::DrawControl(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    // Edit fields and combo boxes are tested before the bar type because measuring them also hands
    // the label width to the control. Sent straight to the popup routine, one inside a menu would
    // be measured as plain text and never be given that width.
    if (pControl->GetType() == qkvControlTypeEdit)
        return DrawControlEdit(pDC, pControl, bDraw);
    if (pControl->GetType() == qkvControlTypeComboBox)
        return DrawControlComboBox(pDC, pControl, bDraw);
    CQKVCommandBar* pBar = pControl->GetParent();
    if (pBar && pBar->GetType() == qkvBarTypePopup)
        return DrawControlPopupParent(pDC, pControl, bDraw);
    // A control without a parent bar also ends here and is treated as standing on a normal bar
    // docked at the top.
    return DrawControlToolbarParent(pDC, pControl, bDraw);
}

void CQKVPaintManager::DrawControlEntry(CDC* pDC, CQKVControl* pControl)
{
    // The ribbon painter gets the first chance at a control in a ribbon group. When it returns
    // FALSE, or there is no ribbon painter, the ordinary frame below is drawn, so a control is not
    // left without one.
    if (pControl->GetRibbonGroup() && m_pRibbonPaintManager &&
        m_pRibbonPaintManager->DrawGroupedControlEntry(pDC, pControl))
        return;
    CQKVCommandBar* pBar = pControl->GetParent();
    DrawRectangle(pDC, pControl->GetRect(), pControl->GetSelected(), pControl->GetPressed(),
                  ControlEnabledForDrawing(pControl), pControl->GetChecked(), pControl->IsPopupOpen(),
                  pBar ? pBar->GetType() : qkvBarTypeNormal, pBar ? pBar->GetPosition() : qkvBarTop);
}

// Chooses the colour from the same states the frame is drawn with, so that text stays readable on
// a highlighted, pressed or checked background. Callers set the colour themselves; nothing is
// selected into a device context here.
COLORREF CQKVPaintManager::GetControlTextColor(CQKVControl* pControl)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    int barType = pBar ? pBar->GetType() : qkvBarTypeNormal;
    int barPosition = pBar ? pBar->GetPosition() : qkvBarTop;
    BOOL bEnabled = pControl->GetEnabled();
    if (pControl->GetType() == qkvControlTypeSplitPopup)
    {
        int nEnabled = pControl->GetEnabled();
        // The non-zero state that greys the text depends on the style: 4 for a split button with
        // its icon above the caption, 5 for the other styles. Zero greys the text in both cases.
        int nDisabledState = pControl->GetStyle() == qkvStyleIconAboveCaption ? 4 : 5;
        bEnabled = nEnabled != 0 && nEnabled != nDisabledState;
    }
    int nType = pControl->GetType();
    // Outside popups, check boxes and radio buttons get no frame behind their caption, as
    // DrawControlToolbarParent returns before drawing the background. Selected, pressed and
    // checked are therefore passed as FALSE, and the text keeps the colour that suits the bare
    // bar.
    if ((nType == qkvControlTypeCheckBox || nType == qkvControlTypeRadioButton) && barType != qkvBarTypePopup)
        return GetRectangleTextColor(FALSE, FALSE, bEnabled, FALSE, FALSE, barType, barPosition);
    return GetRectangleTextColor(pControl->GetSelected(), pControl->GetPressed(), bEnabled, pControl->GetChecked(),
                                 pControl->IsPopupOpen(), barType, barPosition);
}

COLORREF CQKVPaintManager::GetControlEditBackColor(CQKVControl* pControl)
{
    return GetColor(pControl->GetEnabled() ? COLOR_WINDOW : COLOR_3DFACE);
}

// Returns the part of a split button that runs the command, which is the control's rectangle less
// its drop-down part. Where the drop-down part lies depends on the bar, the style and the text
// direction.
CRect CQKVPaintManager::GetSplitButtonCommandRect(CQKVControl* pButton)
{
    CRect rc = pButton->GetRect();
    CQKVCommandBar* pBar = pButton->GetParent();
    if (pBar && pBar->GetType() == qkvBarTypePopup)
    {
        rc.right -= m_nSplitButtonPopupWidth;
        return rc;
    }
    if (pButton->GetStyle() == qkvStyleIconAboveCaption)
    {
        // The cut must be on the same side as the caption strip in DrawToolbarLargeButton: at the
        // left when the text is turned, otherwise at the bottom.
        if (GetControlTextOrientation(pButton) == 1)
            rc.left += GetSplitDropDownHeight();
        else
            rc.bottom -= GetSplitDropDownHeight();
        return rc;
    }
    // One pixel more than the drop-down width is removed: a button from 0 to 40 with a drop-down
    // width of 12 leaves 0 to 27.
    rc.right -= m_nSplitButtonDropDownWidth + 1;
    return rc;
}

// ---------------------------------------------------------------------------------------------------------------
// Captions

void CQKVPaintManager::DrawControlCaptionLine(CDC* pDC, CQKVControl* pControl, const CString& strText,
                                              const CString& strStripped, CRect rcText, BOOL bVert, BOOL bCentered)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    BOOL bCues = pBar ? pBar->IsKeyboardCuesVisible() : TRUE;
    // The theme setting overrides the bar when it is 0 (cues off) or 1 (cues on); another value
    // leaves the bar's own state in force. A control without a bar shows its cues unless the theme
    // turns them off.
    if (m_bShowKeyboardCues == 0 || m_bShowKeyboardCues == 1)
        bCues = m_bShowKeyboardCues;
    BOOL bEnabled = ControlEnabledForDrawing(pControl);

    if (bVert)
    {
        // The vertical font runs top to bottom with its ascent towards the right: the text's reference point
        // is the right edge of its column.
        CSize szText = pDC->GetTextExtent(strStripped);
        // Centres the text across the column, measured to its right edge. In a column from 0 to 20
        // with text 14 high, x is (20 + 14) / 2 = 17, so the glyphs cover 3 to 17.
        int x = rcText.left + (rcText.Width() + szText.cy) / 2;
        int y = bCentered ? rcText.top + (rcText.Height() - szText.cx) / 2 : rcText.top;
        // The highlight copy goes down first, one pixel right and down, so that the real text
        // covers most of it and leaves an engraved edge. The old colour has to be back before the
        // main text is drawn.
        if (!bEnabled && m_bEmbossedDisabledText)
        {
            COLORREF clrOld = pDC->SetTextColor(GetColor(COLOR_3DHIGHLIGHT));
            pDC->ExtTextOut(x + 1, y + 1, 0, NULL, strStripped, NULL);
            pDC->SetTextColor(clrOld);
        }
        // Turned text is output without mnemonic processing, so the stripped string is used and
        // bCues has no effect on a vertical bar.
        pDC->ExtTextOut(x, y, 0, NULL, strStripped, NULL);
        return;
    }

    UINT nFlags = DT_SINGLELINE | DT_VCENTER | (bCentered ? DT_CENTER : 0);
    if (!bEnabled && m_bEmbossedDisabledText)
    {
        CRect rcEmboss = rcText;
        rcEmboss.OffsetRect(1, 1);
        COLORREF clrOld = pDC->SetTextColor(GetColor(COLOR_3DHIGHLIGHT));
        // DT_NOPREFIX goes with the stripped string, so an ampersand remaining in it is drawn as a
        // character and not taken for an underline mark.
        pDC->DrawText(strStripped, rcEmboss, nFlags | DT_NOPREFIX);
        pDC->SetTextColor(clrOld);
    }
    BOOL bGlass = pControl->IsInRibbonCaption();
    // With cues on, the unstripped text is passed without DT_NOPREFIX so that its mnemonic is
    // underlined. With cues off, the stripped text needs DT_NOPREFIX. Both take the same width
    // apart from the underline, which is why measuring can use the stripped string alone.
    if (bCues)
        DrawTextOnGlass(pDC, strText, rcText, nFlags, bGlass);
    else
        DrawTextOnGlass(pDC, strStripped, rcText, nFlags | DT_NOPREFIX, bGlass);
}

// Measures or draws one caption line with its optional arrow. The caller must already have
// selected the font, and for drawing the text colour too; the size returned while drawing is (0,
// 0) and carries no information.
CSize CQKVPaintManager::DrawControlCaption(CDC* pDC, CQKVControl* pControl, CRect rcText, BOOL bDraw, BOOL bVert,
                                           BOOL bCentered, BOOL bTriangled)
{
    CString strText = pControl->GetCaption();
    CQKVCommandBar* pBar = pControl->GetParent();
    // The right-to-left change has to come before stripping and measuring, so that all later steps
    // work on the same text.
    if (pBar && pBar->IsLayoutRTL())
        UpdateRTLCaption(strText);
    CString strStripped = StripMnemonics(strText);
    // An empty caption is measured as one space, which keeps a line's height in the result; an
    // empty string would give a control with no text height.
    CSize szText = pDC->GetTextExtent(strStripped.IsEmpty() ? CString(_T(" ")) : strStripped);
    int nArrow = bTriangled ? (m_bTightCaptionSpacing ? 8 : 10) : 0;

    if (!bDraw)
    {
        CSize sz(szText.cx + nArrow, szText.cy);
        // The arrow's room is added along the text and the sides are swapped last. Text of 40 by
        // 13 with a normal arrow gives 50 by 13, or 13 by 50 when vertical.
        return bVert ? CSize(sz.cy, sz.cx) : sz;
    }
    BOOL bSelected = pControl->GetSelected() != 0;
    BOOL bEnabled = ControlEnabledForDrawing(pControl);
    if (!bVert)
    {
        // Text and arrow are centred as one block, so the left edge is moved here and the line is
        // then drawn left-aligned. In a width of 100, text 40 wide with an arrow starts at (100 -
        // 40 - 5) / 2 = 27 and the arrow is centred at 27 + 40 + 5 = 72. Centring in
        // DrawControlCaptionLine as well would shift the text away from its arrow.
        if (bCentered)
            rcText.left += (rcText.Width() - szText.cx - (bTriangled ? 5 : 0)) / 2;
        DrawControlCaptionLine(pDC, pControl, strText, strStripped, rcText, FALSE, FALSE);
        if (bTriangled)
            DrawPopupArrow(pDC, pControl, rcText.left + szText.cx + 5, rcText.CenterPoint().y, bSelected,
                           pControl->IsPopupOpen(), bEnabled, FALSE);
    }
    else
    {
        CRect rcLine = rcText;
        if (bCentered)
        {
            // The same block centring along the vertical axis: szText.cx is the length of the
            // turned text, so it is compared with the rectangle's height.
            rcLine.top += (rcText.Height() - szText.cx - (bTriangled ? 5 : 0)) / 2;
            rcLine.bottom = rcLine.top + szText.cx;
        }
        DrawControlCaptionLine(pDC, pControl, strText, strStripped, rcLine, TRUE, FALSE);
        if (bTriangled)
            DrawPopupArrow(pDC, pControl, rcText.CenterPoint().x, rcLine.top + szText.cx + 5, bSelected,
                           pControl->IsPopupOpen(), bEnabled, TRUE);
    }
    return CSize(0, 0);
}

// Places the caption behind the space the icon button takes up, or centres it when there is no
// icon. The icon itself is drawn elsewhere; szButton tells how much room to leave for it.
CSize CQKVPaintManager::DrawControlCaptionAfterIcon(CDC* pDC, CQKVControl* pControl, CRect rc, BOOL bDraw,
                                                    BOOL bTriangled, CSize szButton, BOOL bHasImage)
{
    BOOL bVert = GetControlTextOrientation(pControl) == 1;
    int bw = szButton.cx;
    int bh = szButton.cy;
    if (bVert)
    {
        if (bHasImage)
        {
            CRect rcText = rc;
            // Turned captions start below the icon, so the top edge moves by the button's height.
            rcText.top += bh;
            CSize sz = DrawControlCaption(pDC, pControl, rcText, bDraw, TRUE, FALSE, bTriangled);
            return bDraw ? CSize(0, 0) : CSize(QKVMax(bw, sz.cx + 6), sz.cy + bw + 3);
        }
        CSize sz = DrawControlCaption(pDC, pControl, rc, bDraw, TRUE, TRUE, bTriangled);
        return bDraw ? CSize(0, 0) : CSize(QKVMax(bw, sz.cx + 6), sz.cy + 8);
    }
    if (!bHasImage)
    {
        CSize sz = DrawControlCaption(pDC, pControl, rc, bDraw, FALSE, TRUE, bTriangled);
        // Without an icon the caption gets 8 pixels of width and 6 of height around it, and the
        // button's height is the minimum: 40 by 13 with a button height of 22 gives 48 by 22.
        return bDraw ? CSize(0, 0) : CSize(sz.cx + 8, QKVMax(bh, sz.cy + 6));
    }
    CRect rcText = rc;
    // The text starts one pixel further right with tight spacing, and the measured width below
    // grows by the same pixel. For a button 23 wide and text 40 wide, the normal case starts at 22
    // and measures 66; the tight case starts at 23 and measures 67. The two must be changed
    // together.
    rcText.left += m_bTightCaptionSpacing ? bw : bw - 1;
    CSize sz = DrawControlCaption(pDC, pControl, rcText, bDraw, FALSE, FALSE, bTriangled);
    return bDraw ? CSize(0, 0) : CSize(sz.cx + bw + 3 + (m_bTightCaptionSpacing ? 1 : 0), QKVMax(bh, sz.cy + 6));
}

// Draws or measures the caption under a large button, split over two lines when the option says so; the
// popup arrow follows the second line (or stands alone below a one-line caption). Vertical bars draw the
// lines turned, side by side.
CSize CQKVPaintManager::DrawLargeButtonCaption(CDC* pDC, CQKVControl* pControl, CRect rcCaption, BOOL bDraw,
                                               BOOL bVert, BOOL bTriangled)
{
    // Mnemonics are stripped for good here, so a large button shows no underlined letter whatever
    // the cue setting is.
    CString strCaption = StripMnemonics(pControl->GetCaption());
    CString strLine1 = strCaption, strLine2;
    // Without the option, strLine2 stays empty and the whole caption is the first line; the
    // branches below rely on that to place the arrow on its own.
    if (m_bSplitLargeCaptions)
        SplitString(strCaption, strLine1, strLine2);
    auto width = [&](const CString& str) { return (int)pDC->GetTextExtent(str.IsEmpty() ? CString(_T(" ")) : str).cx; };

    if (!bDraw)
    {
        // The second line shares its width with the arrow. Lines of 30 and 24 with an arrow give
        // max(30, 24 + 8) = 32. The 24 is a nominal thickness: DrawToolbarLargeButton uses just
        // the length along the text from this size.
        int cx = QKVMax(width(strLine1), width(strLine2) + (bTriangled ? 8 : 0));
        return bVert ? CSize(24, cx) : CSize(cx, 24);
    }

    BOOL bSelected = pControl->GetSelected() != 0;
    BOOL bEnabled = ControlEnabledForDrawing(pControl);
    // Unlike in measuring, an empty second line has zero width here, not that of a space, so a
    // lone arrow is not pushed aside.
    int nWidth2 = strLine2.IsEmpty() ? 0 : width(strLine2);
    int w = nWidth2 + (bTriangled ? 9 : 0);
    if (!bVert)
    {
        int m = (rcCaption.top + rcCaption.bottom) / 2;
        // The first line takes the upper half plus one pixel: in a strip from 40 to 64, m is 52,
        // the first line ends at 53 and the second begins at 52.
        CRect rcLine1(rcCaption.left, rcCaption.top, rcCaption.right, m + 1);
        pDC->DrawText(strLine1, rcLine1, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        // The second line and its arrow are centred as one block. In a strip 60 wide, text of 24
        // plus 9 makes w 33, so x lies 13 in, and the arrow at x + 29 sits 5 pixels past the end
        // of the text, the same gap as in DrawControlCaption.
        int x = rcCaption.left + (rcCaption.Width() - w) / 2;
        CRect rcLine2(x, m, x + nWidth2, rcCaption.bottom);
        if (!strLine2.IsEmpty())
            pDC->DrawText(strLine2, rcLine2, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (bTriangled)
        {
            int xArrow = strLine2.IsEmpty() ? rcCaption.CenterPoint().x - 1 : x + w - 4;
            DrawPopupArrow(pDC, pControl, xArrow, (m + rcCaption.bottom) / 2, bSelected, pControl->IsPopupOpen(),
                           bEnabled, FALSE);
        }
    }
    else
    {
        int m = (rcCaption.left + rcCaption.right) / 2;
        // Turned text runs downwards with its top towards the right, so the line that is read
        // first belongs in the right half and the second one in the left half.
        CRect rcLine1(m, rcCaption.top, rcCaption.right, rcCaption.bottom);
        DrawControlCaptionLine(pDC, pControl, strLine1, strLine1, rcLine1, TRUE, TRUE);
        int y = rcCaption.top + (rcCaption.Height() - w) / 2;
        // The rectangle already starts at the centred position y, which is why centring is
        // switched off for this line but on for the first.
        if (!strLine2.IsEmpty())
            DrawControlCaptionLine(pDC, pControl, strLine2, strLine2, CRect(rcCaption.left, y, m, y + nWidth2), TRUE,
                                   FALSE);
        if (bTriangled)
        {
            int yArrow = strLine2.IsEmpty() ? rcCaption.CenterPoint().y - 1 : y + w - 4;
            DrawPopupArrow(pDC, pControl, (rcCaption.left + m) / 2, yArrow, bSelected, pControl->IsPopupOpen(),
                           bEnabled, TRUE);
        }
    }
    return CSize(0, 0);
}

int CQKVPaintManager::DrawControlText(CDC* pDC, const CString& str, CRect* prc, UINT nFlags, BOOL bDraw,
                                      BOOL bSelected, BOOL bEnabled)
{
    nFlags |= DT_SINGLELINE | DT_VCENTER;
    // DT_CALCRECT draws nothing and writes the text's extent into *prc, from which
    // DrawControlPopupParent takes its widths. Of the caller's flags just DT_NOPREFIX is kept,
    // since it changes the width; the ellipsis flag is dropped so that the full text is measured.
    if (!bDraw)
        return pDC->DrawText(str, prc, DT_SINGLELINE | DT_CALCRECT | (nFlags & DT_NOPREFIX));
    // A selected item is not embossed here even when disabled, whereas DrawControlCaptionLine
    // embosses without looking at the selection.
    if (!bEnabled && !bSelected && m_bEmbossedDisabledText)
    {
        CRect rcEmboss = *prc;
        rcEmboss.OffsetRect(1, 1);
        COLORREF clrOld = pDC->SetTextColor(GetColor(COLOR_3DHIGHLIGHT));
        pDC->DrawText(str, rcEmboss, nFlags);
        pDC->SetTextColor(clrOld);
    }
    return pDC->DrawText(str, prc, nFlags);
}

// ---------------------------------------------------------------------------------------------------------------
// Tool bars and menu bars

// What the steps of drawing or measuring a tool bar control share: its rectangle, bar, type and style,
// its icon and sizes, and its states.
struct CQKVPaintManager::CToolbarControlDraw
{
    CQKVControl* pControl;
    BOOL bDraw;
    // Empty while measuring, because the control's place is what the measurement is needed for.
    CRect rc;
    CQKVCommandBar* pBar;
    int barType;
    int nType;
    // The style as the control reports it; it decides between the layouts and whether an icon is
    // fetched at all.
    int nStyle;
    CSize szIcon;
    CSize szButton;
    BOOL bVert;
    // NULL when the style shows no icon or the control has none. The steps that call
    // DrawToolbarImage do so after testing it.
    CQKVImageManagerIcon* pImage;
    // The size the icon is drawn at, which can differ from the requested szIcon; positions are
    // worked out from this one.
    CSize szImage;
    BOOL bCaption;
    BOOL bPressed;
    BOOL bSelected;
    BOOL bEnabled;
    // Reduced to TRUE or FALSE, which loses the third state of a check box.
    // DrawToolbarCheckControl therefore asks the control again.
    BOOL bChecked;
    BOOL bPopuped;
};

// Draws a control standing on a tool bar or menu bar, or with bDraw FALSE only measures it: one routine for
// both, so the size a layout gets is exactly what is drawn. Check boxes and radio buttons draw their mark
// and caption; large buttons an icon above a caption strip; bars with text below icons a centred icon and
// caption; everything else the icon at the left and the caption after it, with the popup arrow or split
// part its type needs. The answer goes through GetControlSize so a control's own fixed size still wins.
CSize CQKVPaintManager::DrawControlToolbarParent(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    // The font guard lives until this routine returns, so all the measuring and drawing steps
    // below use the same font. It has to be set up before the first of them.
    CQKVFontDC font(pDC, GetControlFont(pControl));
    CToolbarControlDraw c;
    BeginToolbarControl(pControl, bDraw, c);
    // Check marks stand on the bare bar, so this return must stay ahead of the background step.
    if (c.nType == qkvControlTypeCheckBox || c.nType == qkvControlTypeRadioButton)
        return DrawToolbarCheckControl(pDC, c);
    // The background comes before icon and caption, which are painted over it, and it also sets
    // the text colour they are drawn with.
    if (bDraw)
        DrawToolbarControlBackground(pDC, c);
    if (c.nStyle == qkvStyleIconAboveCaption)
        return DrawToolbarLargeButton(pDC, c);
    // A control without an icon on such a bar falls through to the ordinary layout, as there is
    // nothing to put its text below.
    if (c.pBar && c.pBar->IsTextBelowIcons() && c.pImage)
        return DrawToolbarTextBelowIcon(pDC, c);
    if (bDraw && c.pImage)
        DrawToolbarIconAtLeft(pDC, c);
    // The other layouts call GetControlSize themselves; this one returns a raw size and is wrapped
    // here. When drawing, the caption helpers return (0, 0), so the result is a size just for
    // measuring.
    return GetControlSize(pControl, DrawToolbarCaptionAfterIcon(pDC, c), c.bVert);
}

// Reads the control's state once, so that the later steps agree with each other even though they
// are separate functions.
void CQKVPaintManager::BeginToolbarControl(CQKVControl* pControl, BOOL bDraw, CToolbarControlDraw& c)
{
    c.pControl = pControl;
    c.bDraw = bDraw;
    c.rc = bDraw ? pControl->GetRect() : CRect(0, 0, 0, 0);
    c.pBar = pControl->GetParent();
    c.barType = c.pBar ? c.pBar->GetType() : qkvBarTypeNormal;
    c.nType = pControl->GetType();
    c.nStyle = pControl->GetStyle();
    c.szIcon = GetControlIconSize(pControl);
    c.szButton = pControl->GetButtonSize();
    c.bVert = GetControlTextOrientation(pControl) == 1;

    c.pImage = NULL;
    // The automatic style shows an icon except on a plain popup, which stays a text title like
    // those on a menu bar.
    if (c.nStyle == qkvStyleIconOnly || c.nStyle == qkvStyleIconCaption || c.nStyle == qkvStyleIconAboveCaption ||
        (c.nStyle == qkvStyleAutomatic && c.nType != qkvControlTypePopup))
        c.pImage = pControl->GetImage(c.szIcon.cx);
    c.szImage = GetStretchIconSize(c.pImage, c.szIcon);

    c.bCaption = pControl->IsCaptionVisible();
    c.bPressed = pControl->GetPressed() != 0;
    c.bSelected = pControl->GetSelected() != 0;
    c.bEnabled = ControlEnabledForDrawing(pControl);
    c.bChecked = pControl->GetChecked() != 0;
    c.bPopuped = pControl->IsPopupOpen();
}

void CQKVPaintManager::DrawToolbarImage(CDC* pDC, const CToolbarControlDraw& c, CPoint pt)
{
    // On glass the icon is blended, so that its own alpha shows over the caption.
    BOOL bComposited = c.pImage->m_bDrawComposited;
    // The flag is kept on the icon object rather than passed to DrawImage, so it is set for this
    // one call and put back afterwards. Without that, later drawing of the same icon would inherit
    // this control's setting. c.pImage must not be NULL.
    c.pImage->m_bDrawComposited = c.pControl->IsInRibbonCaption();
    DrawImage(pDC, pt, c.szImage, c.pImage, c.bSelected, c.bPressed, c.bEnabled, c.bChecked, c.bPopuped, TRUE);
    c.pImage->m_bDrawComposited = bComposited;
}

// A check box or radio button: its mark, the caption after (or below) it and the keyboard focus frame.
CSize CQKVPaintManager::DrawToolbarCheckControl(CDC* pDC, const CToolbarControlDraw& c)
{
    CQKVControl* pControl = c.pControl;
    const CRect& rc = c.rc;
    BOOL bRadio = c.nType == qkvControlTypeRadioButton;
    // Called with bDraw FALSE, the mark routines return their size without touching the device
    // context, so the rectangle passed here does not matter.
    CSize szMark = bRadio ? DrawControlRadioButtonMark(pDC, rc, FALSE, FALSE, FALSE, FALSE, FALSE)
                          : DrawControlCheckBoxMark(pDC, rc, FALSE, FALSE, FALSE, FALSE, FALSE);
    CSize szResult(0, 0);
    if (c.bDraw)
    {
        pDC->SetTextColor(GetControlTextColor(pControl));
        // The mark stands 3 pixels in and is centred across the bar. In a rectangle 80 by 22 a
        // mark of 13 by 13 covers x 3 to 16 and y 5 to 18.
        CRect rcMark = c.bVert ? CRect(CPoint(rc.CenterPoint().x - szMark.cx / 2, rc.top + 3), szMark)
                               : CRect(CPoint(rc.left + 3, rc.CenterPoint().y - szMark.cy / 2), szMark);
        // GetChecked is passed on unreduced, because DrawButtonMark draws the value 2 differently
        // from 1.
        if (bRadio)
            DrawControlRadioButtonMark(pDC, rcMark, TRUE, c.bSelected, c.bPressed, pControl->GetChecked(), c.bEnabled);
        else
            DrawControlCheckBoxMark(pDC, rcMark, TRUE, c.bSelected, c.bPressed, pControl->GetChecked(), c.bEnabled);
        CRect rcText = rc;
        if (c.bVert)
            rcText.top += szMark.cy + 5;
        else
            rcText.left += szMark.cx + 5;
        // The mark's room is already cut from rcText, so the caption is drawn as one without an
        // icon and is centred in what remains.
        DrawControlCaptionAfterIcon(pDC, pControl, rcText, TRUE, FALSE, CSize(0, 0), FALSE);
        // The focus frame appears when the selection came from the keyboard and goes around the
        // caption, leaving the mark outside. The text and background colours influence how it is
        // drawn, so both are set to known values and restored.
        if (CQKVControl::IsKeyboardSelected(pControl->GetSelected()))
        {
            COLORREF clrText = pDC->SetTextColor(GetColor(COLOR_BTNTEXT));
            COLORREF clrBack = pDC->SetBkColor(GetColor(COLOR_3DFACE));
            pDC->DrawFocusRect(rcText);
            pDC->SetTextColor(clrText);
            pDC->SetBkColor(clrBack);
        }
    }
    else
    {
        CSize szCaption = DrawControlCaption(pDC, pControl, rc, FALSE, c.bVert, FALSE, FALSE);
        // The mark and its gap are added along the text: a caption 40 wide with a 13-pixel mark
        // measures 40 + 13 + 5 = 58, matching the offset used for drawing.
        szResult = c.bVert ? CSize(szCaption.cx, szCaption.cy + szMark.cy + 5)
                           : CSize(szCaption.cx + szMark.cx + 5, szCaption.cy);
    }
    return GetControlSize(pControl, szResult, c.bVert);
}

// The button's frame (a split button's in two parts), then the text colour for what follows.
void CQKVPaintManager::DrawToolbarControlBackground(CDC* pDC, const CToolbarControlDraw& c)
{
    CQKVControl* pControl = c.pControl;
    if (c.nType == qkvControlTypeSplitPopup)
    {
        // The ribbon painter is asked when the control is in a group, and its return value tells
        // whether it drew the frame; in all other cases the ordinary split frame is drawn.
        if (!(pControl->GetRibbonGroup() && m_pRibbonPaintManager &&
              m_pRibbonPaintManager->DrawGroupedSplitButtonFrame(pDC, pControl, c.rc)))
            DrawSplitButtonFrame(pDC, pControl, c.rc);
    }
    else
    {
        DrawControlEntry(pDC, pControl);
    }
    // The colour stays selected on return, because DrawControlCaption and DrawLargeButtonCaption
    // draw with whatever colour the device context holds.
    pDC->SetTextColor(GetControlTextColor(pControl));
}

// A large button: the icon above (or, on a vertical bar, beside) a caption strip.
CSize CQKVPaintManager::DrawToolbarLargeButton(CDC* pDC, const CToolbarControlDraw& c)
{
    CQKVControl* pControl = c.pControl;
    const CRect& rc = c.rc;
    BOOL bVert = c.bVert;
    // The arrow depends on an attached command bar, not on the control type, so a large button of
    // another type with a bar attached gets one too.
    BOOL bArrow = pControl->GetCommandBar() != NULL;
    // The width grows with the control height but is at least 42: a height of 22 gives 41 and is
    // raised to 42, a height of 25 gives 47.
    int nWidth = QKVMax(2 * GetControlHeight() - 3, 42);
    // A fixed edit height makes the button as tall as three rows of fields, for example 66 for 22.
    // Otherwise the height is built from the icon, the caption strip and 7 pixels.
    int nHeight = m_nEditHeight > 0 ? 3 * m_nEditHeight : c.szIcon.cy + GetSplitDropDownHeight() + 7;
    CSize szLarge = bVert ? CSize(nHeight, nWidth) : CSize(nWidth, nHeight);
    if (c.bDraw)
    {
        if (c.pImage)
        {
            // On a vertical bar the icon starts beyond the caption strip at the left, and on a
            // horizontal one 3 pixels below the top. Both agree with the place of rcCaption below.
            CPoint pt = bVert ? CPoint(rc.left + GetSplitDropDownHeight() + 4, rc.CenterPoint().y - c.szImage.cy / 2)
                              : CPoint(rc.CenterPoint().x - c.szImage.cx / 2, rc.top + 3);
            DrawToolbarImage(pDC, c, pt);
        }
        int nStrip = GetSplitDropDownHeight();
        // The strip ends one pixel above the bottom edge: with a bottom of 66 and a strip of 26 it
        // covers 39 to 65.
        CRect rcCaption = bVert ? CRect(rc.left, rc.top, rc.left + nStrip, rc.bottom)
                                : CRect(rc.left, rc.bottom - 1 - nStrip, rc.right, rc.bottom - 1);
        DrawLargeButtonCaption(pDC, pControl, rcCaption, TRUE, bVert, bArrow);
    }
    else
    {
        CSize szCaption = DrawLargeButtonCaption(pDC, pControl, rc, FALSE, bVert, bArrow);
        // A long caption can stretch the button along the text direction; across it the size stays
        // as computed above, so the buttons of a row keep one height.
        if (bVert)
            szLarge.cy = QKVMax(szLarge.cy, szCaption.cy + 6);
        else
            szLarge.cx = QKVMax(szLarge.cx, szCaption.cx + 5);
    }
    return GetControlSize(pControl, szLarge, bVert);
}

// A bar with text below its icons: the icon centred above the caption.
CSize CQKVPaintManager::DrawToolbarTextBelowIcon(CDC* pDC, const CToolbarControlDraw& c)
{
    CQKVControl* pControl = c.pControl;
    int nType = c.nType;
    // Replaces the font chosen by the caller until this function returns. It must be in place for
    // both measuring and drawing, since a bold default item is wider.
    CQKVFontDC fontBelow(pDC, pControl->IsDefaultItem() ? &m_fontRegularBold : &m_fontRegular);
    // Relies on the numeric order of the type constants: a type placed between popup and split
    // popup gets an arrow, so inserting or reordering constants changes the outcome.
    BOOL bArrow = nType >= qkvControlTypePopup && nType <= qkvControlTypeSplitPopup;
    if (c.bDraw)
    {
        CRect rcButton = c.rc;
        // The drop-down part is taken off first, so that icon and caption are centred on the
        // command part and not on the whole button.
        if (nType == qkvControlTypeSplitPopup)
            rcButton.right -= m_nSplitButtonDropDownWidth;
        DrawToolbarImage(pDC, c, CPoint(rcButton.CenterPoint().x - c.szImage.cx / 2, rcButton.top + 4));
        CRect rcText(rcButton.left, rcButton.top + c.szButton.cy - 4, rcButton.right, rcButton.bottom);
        DrawControlCaption(pDC, pControl, rcText, TRUE, FALSE, TRUE, bArrow);
        return GetControlSize(pControl, c.szButton, FALSE);
    }
    CSize szCaption = DrawControlCaption(pDC, pControl, c.rc, FALSE, FALSE, TRUE, bArrow);
    int nWidth = QKVMax(szCaption.cx, c.szImage.cx + 10) + (nType == qkvControlTypeSplitPopup ? 11 : 0);
    int nHeight = szCaption.cy + c.szImage.cy;
    // The button is at least as wide as it is high. An icon of 16 by 16 with a caption of 20 by 13
    // gives max(20, 26) = 26 by 29 and becomes 29 by 29; a caption 30 wide gives 30 by 29.
    return GetControlSize(pControl, CSize(QKVMax(nWidth, nHeight), nHeight), FALSE);
}

// The icon at the left (on a vertical bar at the top), or centred in a button without a caption.
void CQKVPaintManager::DrawToolbarIconAtLeft(CDC* pDC, const CToolbarControlDraw& c)
{
    const CRect& rc = c.rc;
    CPoint pt = c.bVert ? CPoint(rc.CenterPoint().x - c.szImage.cx / 2, rc.top + 3)
                        : CPoint(rc.left + 3, rc.CenterPoint().y - c.szImage.cy / 2);
    // Just the two button types are centred when they have no caption. Popups and split buttons
    // keep the icon at the side, because their arrow or drop-down part needs the rest of the
    // space.
    if ((c.nType == qkvControlTypeButton || c.nType == qkvControlTypeButtonPopup) && !c.bCaption)
        pt = CPoint(rc.CenterPoint().x - c.szImage.cx / 2, rc.CenterPoint().y - c.szImage.cy / 2);
    DrawToolbarImage(pDC, c, pt);
}

// The caption after the icon, with the popup arrow or split part the control's type needs; the size
// before GetControlSize.
CSize CQKVPaintManager::DrawToolbarCaptionAfterIcon(CDC* pDC, const CToolbarControlDraw& c)
{
    CQKVControl* pControl = c.pControl;
    const CRect& rc = c.rc;
    BOOL bDraw = c.bDraw;
    CQKVImageManagerIcon* pImage = c.pImage;
    CSize szButton = c.szButton;
    BOOL bMenuBar = c.barType == qkvBarTypeMenuBar;
    CSize szResult(0, 0);
    switch (c.nType)
    {
    case qkvControlTypePopup:
        if (!pImage)
        {
            // Measuring counts the arrow even on a menu bar, where it is not drawn, so a title
            // there is centred with that room to spare. With normal spacing, a title 30 wide
            // measures 30 + 10 + 6 = 46.
            CSize sz = DrawControlCaption(pDC, pControl, rc, bDraw, c.bVert, TRUE, bDraw ? !bMenuBar : TRUE);
            szResult = CSize(sz.cx + 6, sz.cy + 6);
        }
        else if (!c.bCaption)
        {
            // The icon was drawn at the left before this step, so the arrow is all that is
            // missing. Its centre lies 7 pixels from the right edge, inside the 7 pixels the
            // measured width adds to the button height.
            if (bDraw)
                DrawPopupArrow(pDC, pControl, rc.right - 7, rc.CenterPoint().y, c.bSelected, c.bPopuped, c.bEnabled,
                               FALSE);
            szResult = CSize(szButton.cy + 7, szButton.cy);
        }
        else
        {
            // The arrow is left out on a menu bar in both modes here, unlike in the case without
            // an icon, so no spare room is reserved.
            szResult = DrawControlCaptionAfterIcon(pDC, pControl, rc, bDraw, !bMenuBar, szButton, TRUE);
        }
        break;
    case qkvControlTypeSplitPopup:
    {
        CSize szSplitButton = pImage ? szButton : CSize(22, 22);
        if (!c.bCaption)
        {
            // Frame and icon have been drawn by now, so a split button without a caption has
            // nothing left to draw and just reports its size.
            szResult = CSize(szSplitButton.cx + m_nSplitButtonDropDownWidth, szSplitButton.cy);
        }
        else
        {
            CRect rcText = rc;
            // The caption is laid out in the command part alone, and the drop-down width is added
            // back after measuring. Omitting either step would let long text run under the
            // drop-down part or make the button too narrow.
            rcText.right -= m_nSplitButtonDropDownWidth;
            szResult = DrawControlCaptionAfterIcon(pDC, pControl, rcText, bDraw, FALSE, szSplitButton, pImage != NULL);
            szResult.cx += m_nSplitButtonDropDownWidth;
        }
        break;
    }
    case qkvControlTypeButton:
    case qkvControlTypeButtonPopup:
    case qkvControlTypeLabel:
    case qkvControlTypeGallery:
    case qkvControlTypeCheckBox:
        if (!c.bCaption)
        {
            szResult = szButton;
        }
        else
        {
            CSize szCaptionButton = pImage ? szButton : CSize(22, szButton.cy);
            szResult = DrawControlCaptionAfterIcon(pDC, pControl, rc, bDraw, FALSE, szCaptionButton, pImage != NULL);
        }
        break;
    default:
        // Types not handled above contribute no size of their own and leave the answer to
        // GetControlSize.
        szResult = CSize(0, 0);
        break;
    }
    return szResult;
}

// ---------------------------------------------------------------------------------------------------------------
// Popup bars (text layout; themes draw background, check and icon first)

// The text part of a menu item, shared by every theme (the themes draw background, check and icon
// first): the caption after the icon column, the shortcut right-aligned, and for a caption-and-
// description item a bold caption over its wrapped description. With bDraw FALSE it measures the item
// instead, from the same texts, so the size and the drawing cannot disagree. Keyboard cues follow the
// bar unless the theme forces them on or off.
CSize CQKVPaintManager::DrawControlPopupParent(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    int nIconColumn = GetPopupBarGripperWidth(pBar) - 1;
    CSize szIconButton = GetIconButtonSize(pBar);
    int nType = pControl->GetType();
    if (nType == qkvControlTypeLabel)
    {
        BOOL bImage = pControl->GetStyle() != qkvStyleCaptionOnly && pControl->GetImage(0) != NULL;
        // A label without an icon starts at the left edge when the theme does not keep the column
        // free. This has to happen before the rectangles and widths below are computed, as both
        // drawing and measuring use nIconColumn.
        if (!m_bShowLabelIconColumn && !bImage)
            nIconColumn = 0;
        // A caption-only label is as high as its text and not as an icon button, which makes it
        // lower than the items around it.
        if (pControl->GetStyle() == qkvStyleCaptionOnly)
            szIconButton.cy = m_nTextHeight;
    }

    CRect rc = pControl->GetRect();
    CString strCaption = pControl->GetCaption();
    CString strShortcut = pControl->GetShortcutText();
    BOOL bCues = pBar ? pBar->IsKeyboardCuesVisible() : TRUE;
    if (m_bShowKeyboardCues == 0 || m_bShowKeyboardCues == 1)
        bCues = m_bShowKeyboardCues;
    if (!bCues)
        strCaption = StripMnemonics(strCaption);
    UINT nFlags = DT_END_ELLIPSIS | (bCues ? 0 : DT_NOPREFIX);
    BOOL bSelected = pControl->GetSelected() != 0;
    BOOL bEnabled = ControlEnabledForDrawing(pControl);
    // The shortcut is shown for plain buttons; other types keep the full width for their caption
    // even if they have a shortcut text.
    BOOL bShortcut = nType == qkvControlTypeButton && !strShortcut.IsEmpty();

    // The rectangles start empty because DT_CALCRECT extends them from their left edge; measuring
    // from zero makes Width() the width of the text.
    CRect rcCaption(0, 0, 0, 0), rcShortcut(0, 0, 0, 0);
    if (bDraw)
    {
        rcCaption = CRect(rc.left + nIconColumn + m_nPopupBarTextPadding, rc.top, rc.right, rc.bottom);
        // The right-aligned shortcut ends 19 pixels before the item's edge, and the caption gives
        // up the shortcut's width plus the same 19. In an item from 0 to 200 with a shortcut 40
        // wide, the shortcut covers 141 to 181 and the caption ends at 141, so a long caption is
        // cut with an ellipsis instead of running into it.
        rcShortcut = CRect(rc.left + nIconColumn + 8, rc.top, rc.right - 19, rc.bottom);
        if (bShortcut)
        {
            CSize szShortcut = pDC->GetTextExtent(strShortcut);
            rcCaption.right -= szShortcut.cx + 19;
        }
    }

    // An item of this style with an empty description falls through to the single-line layout, so
    // no blank space is kept for the missing text.
    if (pControl->GetStyle() == qkvStyleCaptionDescription && !pControl->GetDescription().IsEmpty())
    {
        CString strDescription = pControl->GetDescription();
        {
            // The bold font is limited to this block: the shortcut and the description are drawn
            // and measured in the font selected before it.
            CQKVFontDC fontBold(pDC, &m_fontRegularBold);
            if (bDraw)
            {
                // Caption and shortcut are confined to a band at the top, so that centring puts
                // them on the same line. A text height of 13 gives a band of 23 pixels.
                rcCaption.bottom = rcShortcut.bottom = rcCaption.top + m_nTextHeight + 10;
                DrawControlText(pDC, strCaption, &rcCaption, nFlags, TRUE, bSelected, bEnabled);
            }
            else
            {
                DrawControlText(pDC, strCaption, &rcCaption, nFlags, FALSE, bSelected, bEnabled);
            }
        }
        if (bDraw)
        {
            if (bShortcut)
                DrawControlText(pDC, strShortcut, &rcShortcut, DT_RIGHT, TRUE, bSelected, bEnabled);
            CRect rcDescription(rcCaption.left, rcCaption.bottom - 2, rc.right - 10, rc.bottom);
            // The description is drawn in one pass without embossing and may wrap within its
            // rectangle.
            pDC->DrawText(strDescription, rcDescription, DT_WORDBREAK | DT_NOPREFIX);
            return CSize(0, 0);
        }
        // The ordinary width counts the shortcut too, as drawing narrows the caption by it.
        if (bShortcut)
            DrawControlText(pDC, strShortcut, &rcShortcut, DT_RIGHT, FALSE, bSelected, bEnabled);
        // The description is measured as a single line and then planned for two: half its width
        // plus 10 pixels of slack for uneven breaks, and twice its height. A description of 300 by
        // 13 under a caption 13 high asks for 160 pixels of text width and 13 + 26 + 19 = 58 of
        // height. A longer caption or a taller icon button still wins.
        CSize szDescription = pDC->GetTextExtent(strDescription);
        int nOrdinary =
            m_nPopupBarTextPadding + rcCaption.Width() + (bShortcut ? rcShortcut.Width() : 0) + nIconColumn + 32;
        CSize sz(QKVMax(m_nPopupBarTextPadding + szDescription.cx / 2 + 10 + nIconColumn + 32, nOrdinary),
                 QKVMax(szIconButton.cy, rcCaption.Height() + 2 * szDescription.cy + 19));
        return GetControlSize(pControl, sz, FALSE);
    }

    // When measuring, this call changes rcCaption to the text's extent, which the width below is
    // built from; the order of the two cannot be swapped.
    DrawControlText(pDC, strCaption, &rcCaption, nFlags, bDraw, bSelected, bEnabled);
    if (bShortcut)
        DrawControlText(pDC, strShortcut, &rcShortcut, DT_RIGHT, bDraw, bSelected, bEnabled);
    if (bDraw)
        return CSize(0, 0);
    // The height comes from the icon button alone, so rows stay even whatever their text is.
    CSize sz(m_nPopupBarTextPadding + rcCaption.Width() + (bShortcut ? rcShortcut.Width() : 0) + nIconColumn + 32,
             szIconButton.cy);
    return GetControlSize(pControl, sz, FALSE);
}

// ---------------------------------------------------------------------------------------------------------------
// Marks and arrows

// A check box or radio button mark (the button theme's parts 3 and 2), themed when that theme is on.
CSize CQKVPaintManager::DrawButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                                       BOOL bEnabled, BOOL bRadio)
{
    // The same fixed size is reported with and without the visual theme, so switching the theme
    // does not change the layout.
    if (!bDraw)
        return CSize(13, 13);
    if (m_bThemedCheckBox && m_themeButton.IsAppThemed())
    {
        // The theme numbers its states in groups of four: normal, hot, pressed and disabled, first
        // for unchecked, then checked, then mixed. A hot unchecked mark gives 1 + 1 = 2, a
        // disabled checked one 3 + 1 + 4 = 8, and a hot mixed one 1 + 1 + 8 = 10. Pressed counts
        // while the control is also selected, so a press that has left the button shows as normal.
        int nState = !bEnabled ? 3 : (bPressed && bSelected) ? 2 : bSelected ? 1 : 0;
        nState += 1 + (bChecked == 1 ? 4 : bChecked == 2 ? 8 : 0);
        m_themeButton.DrawThemeBackground(pDC->GetSafeHdc(), bRadio ? 2 : 3, nState, rc, NULL);
    }
    else
    {
        // The classic mark has no hot look, so bSelected is ignored. The mixed state is shown as
        // checked and greyed, which looks the same as a disabled checked box.
        UINT nState = (bRadio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | (bChecked ? DFCS_CHECKED : 0) |
                      (bPressed ? DFCS_PUSHED : 0) | ((!bEnabled || bChecked == 2) ? DFCS_INACTIVE : 0);
        pDC->DrawFrameControl(rc, DFC_BUTTON, nState);
    }
    return CSize(13, 13);
}

CSize CQKVPaintManager::DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                                BOOL bChecked, BOOL bEnabled)
{
    return DrawButtonMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled, FALSE);
}

CSize CQKVPaintManager::DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                                   BOOL bChecked, BOOL bEnabled)
{
    return DrawButtonMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled, TRUE);
}

void CQKVPaintManager::DrawCheckMark(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr)
{
    (void)bEnabled;
    CQKVPenDC pen(pDC, clr);
    int c = rcCheck.left + rcCheck.Width() / 2;
    // The offset of 10 makes the point values below count from the top of a 20-pixel box centred
    // on the rectangle. For a rectangle from 0 to 20, g is 0 and the tick spans rows 6 to 12.
    int g = rcCheck.top + rcCheck.Height() / 2 - 10;
    BOOL bRTL = IsContextRTL(pDC);
    // Each pass draws two lines one pixel apart; the second pass is shifted down by one and
    // overlaps the first, so the thick mark gains one row and not two.
    for (int nPass = 0; nPass < (m_bThickCheckMark ? 2 : 1); nPass++)
    {
        int d = nPass;
        if (!bRTL)
        {
            POINT pts1[3] = {{c - 4, g + 9 + d}, {c - 2, g + 11 + d}, {c + 3, g + 6 + d}};
            POINT pts2[3] = {{c - 4, g + 10 + d}, {c - 2, g + 12 + d}, {c + 3, g + 7 + d}};
            pDC->Polyline(pts1, 3);
            pDC->Polyline(pts2, 3);
        }
        else
        {
            // Here the longer arm is at the left, so on a context with a mirrored x axis the mark
            // comes out as an ordinary tick.
            POINT pts1[3] = {{c - 4, g + 7 + d}, {c, g + 11 + d}, {c + 3, g + 8 + d}};
            POINT pts2[3] = {{c - 4, g + 8 + d}, {c, g + 12 + d}, {c + 3, g + 9 + d}};
            pDC->Polyline(pts1, 3);
            pDC->Polyline(pts2, 3);
        }
    }
}

void CQKVPaintManager::DrawRadioDot(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr)
{
    (void)bEnabled;
    int cx = (rcCheck.left + rcCheck.right) / 2;
    int cy = (rcCheck.top + rcCheck.bottom) / 2;
    // The dot has a fixed size of 6 pixels around the centre, whatever the rectangle's size. The
    // colour is the caller's choice, including that for a disabled item.
    DrawAntialiasedCircle(pDC, CRect(cx - 3, cy - 3, cx + 3, cy + 3), clr, clr);
}

void CQKVPaintManager::DrawDropDownArrow(CDC* pDC, CRect rc, COLORREF clr)
{
    // The arrow scales with the button but keeps a half width of at least 2. A width of 16 gives
    // 4, so a triangle 8 wide and 4 high; a width of 10 would give 1 and is raised to 2.
    int nHalf = QKVMax(rc.Width() / 2 - 4, 2);
    int cx = rc.CenterPoint().x;
    int y = rc.CenterPoint().y - nHalf / 2;
    DrawTriangle(pDC, CPoint(cx - nHalf, y), CPoint(cx + nHalf, y), CPoint(cx, y + nHalf), clr);
}

void CQKVPaintManager::DrawPopupArrow(CDC* pDC, CQKVControl* pControl, int x, int y, BOOL bSelected, BOOL bPopuped,
                                      BOOL bEnabled, BOOL bVert)
{
    (void)pControl;
    // The colour is worked out as if on a normal bar at the top, whatever bar the control stands
    // on; pressed and checked are not taken into account either.
    COLORREF clr = GetRectangleTextColor(bSelected, FALSE, bEnabled, FALSE, bPopuped, qkvBarTypeNormal, qkvBarTop);
    // The arrow points down beside horizontal text and left beside turned text, that is, towards
    // the side where the bottom of the glyphs lies. In the first case x and y are its centre; in
    // the second x is the tip.
    if (!bVert)
        DrawTriangle(pDC, CPoint(x - 2, y - 1), CPoint(x + 2, y - 1), CPoint(x, y + 1), clr);
    else
        DrawTriangle(pDC, CPoint(x + 2, y - 2), CPoint(x + 2, y + 2), CPoint(x, y), clr);
}

// ---------------------------------------------------------------------------------------------------------------
// Edit fields and combo boxes

CSize CQKVPaintManager::DrawControlEdit(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    return DrawControlEditOrCombo(pDC, pControl, bDraw, FALSE);
}

CSize CQKVPaintManager::DrawControlComboBox(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    return DrawControlEditOrCombo(pDC, pControl, bDraw, TRUE);
}

// Returns the width stored by the last measuring pass of DrawControlEditOrCombo, so a control must
// have been measured before its label is drawn. Other control types yield 0.
int CQKVPaintManager::GetFieldLabelWidth(CQKVControl* pControl)
{
    if (CQKVControlEdit* pEdit = dynamic_cast<CQKVControlEdit*>(pControl))
        return pEdit->GetLabelWidth();
    if (CQKVControlComboBox* pCombo = dynamic_cast<CQKVControlComboBox*>(pControl))
        return pCombo->GetLabelWidth();
    return 0;
}

// Draws the icon and label in front of an edit field or combo box (the field itself is a window of its
// own, or drawn by the control), or with bDraw FALSE measures the control: the field's height from
// the fonts, and the label's width, which is handed to the control so that its window starts after the
// label; a combo box's drop-down button is sized from the height. Inside popups the label is drawn as
// a menu item's text.
CSize CQKVPaintManager::DrawControlEditOrCombo(CDC* pDC, CQKVControl* pControl, BOOL bDraw, BOOL bComboBox)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    BOOL bPopup = pBar && pBar->GetType() == qkvBarTypePopup;
    // Measuring does not take this way out even for a popup, because the label width and the thumb
    // width still have to be set on the control below.
    if (bDraw && bPopup)
        return DrawControlPopupParent(pDC, pControl, TRUE);

    CQKVImageManagerIcon* pImage = pControl->IsImageShown() ? pControl->GetImage(GetControlIconSize(pControl).cx) : NULL;
    CSize szIcon = pImage ? GetStretchIconSize(pImage, GetControlIconSize(pControl)) : CSize(0, 0);
    BOOL bCaption = pControl->IsCaptionVisible();
    CRect rc = pControl->GetRect();
    if (bDraw)
    {
        int nLabelStart = 2;
        if (pImage)
        {
            // An icon 16 wide covers 3 to 19 from the control's left edge, and the label then
            // starts at 16 + 6 = 22, leaving 3 pixels between them.
            DrawImage(pDC, CPoint(rc.left + 3, rc.CenterPoint().y - szIcon.cy / 2), szIcon, pImage, FALSE, FALSE,
                      pControl->GetEnabled(), FALSE, FALSE);
            nLabelStart = szIcon.cx + 6;
        }
        if (bCaption)
        {
            CQKVFontDC font(pDC, GetRegularFont());
            pDC->SetBkMode(TRANSPARENT);
            pDC->SetTextColor(GetRectangleTextColor(FALSE, FALSE, pControl->GetEnabled(), FALSE, FALSE,
                                                    pBar ? pBar->GetType() : qkvBarTypeNormal,
                                                    pBar ? pBar->GetPosition() : qkvBarTop));
            // The label ends where the control's field begins, so both edges depend on the width
            // stored during measuring.
            CRect rcLabel(rc.left + nLabelStart, rc.top, rc.left + GetFieldLabelWidth(pControl), rc.bottom);
            DrawControlCaption(pDC, pControl, rcLabel, TRUE, FALSE, FALSE, FALSE);
        }
        return CSize(0, 0);
    }

    // Measuring.
    int nHeight = m_nEditHeight;
    // A positive edit height set by the theme replaces the one computed from the fonts, though an
    // icon button can still raise it further down.
    if (nHeight <= 0)
    {
        CQKVFontDC font(pDC, GetIconFont());
        int cySpace = pDC->GetTextExtent(_T(" ")).cy;
        nHeight = bComboBox && cySpace < 13 ? 20 : cySpace + 7;
        if (bCaption)
        {
            CQKVFontDC fontRegular(pDC, GetRegularFont());
            // The caption uses a different font from the field, so the taller of the two decides,
            // or the label would be clipped.
            nHeight = QKVMax(nHeight, pDC->GetTextExtent(_T(" ")).cy + 7);
        }
    }
    if (pImage)
        nHeight = QKVMax(nHeight, pControl->GetButtonSize().cy);

    int nCaptionWidth = 0;
    if (bCaption)
    {
        CQKVFontDC font(pDC, GetRegularFont());
        // Measured in the regular font because the label is drawn in it; the rectangle is not used
        // while measuring.
        nCaptionWidth = DrawControlCaption(pDC, pControl, CRect(0, 0, 0, 0), FALSE, FALSE, FALSE, FALSE).cx;
    }
    int nIconColumn = bPopup ? GetPopupBarGripperWidth(pBar) : 0;
    // Outside popups, an icon of 16 and a caption of 40 give 16 + 4 + 40 + 5 = 65. In a popup the
    // icon column is counted whether or not there is an icon, so that labels line up with the
    // texts of the menu items.
    int nLabelWidth = bPopup ? nIconColumn + GetPopupTextGap() + nCaptionWidth + 5
                             : (pImage ? szIcon.cx + 4 : 0) + (bCaption ? nCaptionWidth + 5 : 0);
    if (CQKVControlEdit* pEdit = dynamic_cast<CQKVControlEdit*>(pControl))
    {
        // A new layout is requested just when the width really changed. Asking for one on each
        // measurement would let a layout that measures its controls trigger the next one without
        // end.
        if (pEdit->GetLabelWidth() != nLabelWidth)
        {
            pEdit->SetLabelWidth(nLabelWidth);
            pEdit->DelayLayoutParent();
        }
    }
    else if (CQKVControlComboBox* pCombo = dynamic_cast<CQKVControlComboBox*>(pControl))
    {
        // The button width is about nine fourteenths of the height, rounded, plus one, and at
        // least 15. A height of 20 gives 13 + 1 = 14 and is raised to 15; a height of 28 gives 18
        // + 1 = 19.
        int nThumb = QKVMax(MulDiv(nHeight, 9, 14) + 1, 15);
        if (pCombo->GetLabelWidth() != nLabelWidth || pCombo->GetThumbWidth() != nThumb)
        {
            pCombo->SetLabelWidth(nLabelWidth);
            pCombo->SetThumbWidth(nThumb);
            pCombo->DelayLayoutParent();
        }
    }
    // The label lies within the control's own width and is not added to it; in a popup the icon
    // column comes on top. The size is returned directly, without GetControlSize.
    return CSize(bPopup ? nIconColumn + pControl->GetWidth() : pControl->GetWidth(), nHeight);
}
