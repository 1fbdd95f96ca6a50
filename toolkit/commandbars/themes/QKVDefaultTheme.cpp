/*
 * Draws command bars and their controls in the classic look of raised and sunken edges in system
 * colours. DrawRectangle, GetRectangleTextColor and DrawImage turn a control's state into frame,
 * text colour and icon, and the drawers of menu items, list rows and split buttons build on them.
 * Many drawers also measure: with bDraw FALSE they only answer a size. Several call
 * CQKVPaintManager for the size and the shared part of the drawing, and whether that call comes
 * before or after the theme's own painting decides what ends up on top. Selected and pressed
 * states are often more than TRUE or FALSE, so their raw values must survive the passage through
 * BOOL parameters.
 */
#include "commandbars/themes/QKVDefaultTheme.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/bars/QKVPopupBar.h"

IMPLEMENT_DYNAMIC(CQKVDefaultTheme, CQKVPaintManager)

namespace
{
// A frame (a, b): colour a on the top and left edges, b on the bottom and right.
const int kRaisedTop = COLOR_3DHIGHLIGHT;
// Passed as (top, bottom) the pair gives a raised edge, and passed swapped a sunken one. Both are
// colour indexes for the theme's own Draw3dRect; calls made on pDC need GetColor first.
const int kRaisedBottom = COLOR_3DSHADOW;
} // namespace

// The popup text colour is kept as an index and looked up at each use. With both icon options off,
// DrawImage shows a resting icon in its normal picture and a hot one without a shadow.
CQKVDefaultTheme::CQKVDefaultTheme() : m_nPopupTextColor(COLOR_BTNTEXT)
{
    m_bUseFadedIcons = FALSE;
    m_bIconsWithShadow = FALSE;
}

// The floating caption colours are looked up at the time of the call, so a change of system
// colours reaches them only when this runs again.
void CQKVDefaultTheme::RefreshMetrics()
{
    CQKVPaintManager::RefreshMetrics();
    m_clrFloatingGripper.SetStandardValue(GetColor(COLOR_ACTIVECAPTION));
    m_clrFloatingGripperText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
}

// Fills a rectangle with an even mix of the face and highlight colours, the classic background of
// a checked button. The brush is made from a one-bit bitmap, which GDI paints in the DC's current
// text and background colours; that is why both are set before PatBlt and put back afterwards.
void CQKVDefaultTheme::FillDitherRect(CDC* pDC, LPCRECT lpRect)
{
    // Rows given to CreateBitmap are aligned to words, so each 8-pixel row takes a whole WORD.
    static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    CBitmap bmp;
    bmp.CreateBitmap(8, 8, 1, 1, kPattern);
    CBrush brush;
    brush.CreatePatternBrush(&bmp);
    COLORREF clrOldBk = pDC->SetBkColor(GetColor(COLOR_3DFACE));
    COLORREF clrOldText = pDC->SetTextColor(GetColor(COLOR_3DHIGHLIGHT));
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->PatBlt(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, PATCOPY);
    // The brush must leave the DC before it is destroyed at the end of the function, since GDI
    // does not delete an object that is still selected.
    pDC->SelectObject(pOldBrush);
    pDC->SetTextColor(clrOldText);
    pDC->SetBkColor(clrOldBk);
}

// ---------------------------------------------------------------------------------------------------------------
// States

void CQKVDefaultTheme::DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                     BOOL bPopuped, int barType, int barPosition)
{
    // An unchecked menu item gets a plain highlight and no edges. bEnabled is not looked at, so a
    // disabled item under the selection is highlighted too.
    if (barType == qkvBarTypePopup && !bChecked)
    {
        if (bSelected || bPressed)
            pDC->FillSolidRect(rc, GetColor(COLOR_HIGHLIGHT));
        return;
    }
    // With full-row highlighting a check cell looks the same whether selected or not. Without that
    // option a checked popup item goes on to the button rules below.
    if (barType == qkvBarTypePopup && barPosition == qkvBarPopup && bChecked && m_bFullRowPopupHighlight)
    {
        FillDitherRect(pDC, rc);
        Draw3dRect(pDC, rc, kRaisedBottom, kRaisedTop);
        return;
    }
    if (bEnabled)
    {
        if (!bChecked)
        {
            // Pressed values 2 and 3 look sunken even without selection, but a pressed value of 1
            // needs the selection as well: 1 with selection is sunken, 1 without it is raised.
            if (bPopuped || bPressed == 2 || bPressed == 3 || (bSelected && bPressed))
                Draw3dRect(pDC, rc, kRaisedBottom, kRaisedTop);
            else if (bSelected || bPressed)
                Draw3dRect(pDC, rc, kRaisedTop, kRaisedBottom);
        }
        else
        {
            // The dither marks a checked button at rest. Once selected or pressed it loses the
            // dither but stays sunken.
            if (!bSelected && !bPressed)
                FillDitherRect(pDC, rc);
            Draw3dRect(pDC, rc, kRaisedBottom, kRaisedTop);
        }
        return;
    }
    if (bChecked)
        Draw3dRect(pDC, rc, kRaisedBottom, kRaisedTop);
    // Selection values 2 and 3 show a frame even on a disabled control, while a plain TRUE shows
    // none. Callers that reduce the selection to TRUE or FALSE therefore never get this frame.
    if (bSelected == 2 || bSelected == 3)
        Draw3dRect(pDC, rc, kRaisedBottom, kRaisedTop);
}

// Chooses the text colour that goes with the background DrawRectangle paints for the same state,
// so the two must change together. Disabled wins over selected in both branches.
COLORREF CQKVDefaultTheme::GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                                 BOOL bPopuped, int barType, int barPosition)
{
    (void)bPressed;
    (void)bPopuped;
    if (barType == qkvBarTypePopup)
    {
        if (!bEnabled)
            return GetColor(COLOR_GRAYTEXT);
        // A checked popup cell gets no highlight fill from DrawRectangle, so highlight text is
        // used only for an unchecked one.
        if (bSelected && !bChecked)
            return GetColor(COLOR_HIGHLIGHTTEXT);
        return GetColor(m_nPopupTextColor);
    }
    if (!bEnabled)
        return GetColor(COLOR_GRAYTEXT);
    // Covers a control drawn with button rules although it stands on a popup, where the popup text
    // colour still applies.
    if (barPosition == qkvBarPopup)
        return GetColor(m_nPopupTextColor);
    return GetColor(COLOR_BTNTEXT);
}

// ---------------------------------------------------------------------------------------------------------------
// Icons

// Draws a control's icon in the state the control is in: embossed or faded when disabled, greyed when
// checked in a mixed state, pushed one pixel when pressed, and lifted above a shadow when hot if the
// options say so. Alpha icons cannot be embossed, so they take the disabled picture instead.
void CQKVDefaultTheme::DrawImage(CDC* pDC, CPoint pt, CSize sz, CQKVImageManagerIcon* pImage, BOOL bSelected,
                                 BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped, BOOL bToolBarImage)
{
    (void)bToolBarImage;
    if (!pImage)
        return;
    BOOL bAlpha = pImage->IsAlpha();
    if (!bEnabled)
    {
        if (m_bUseDisabledIcons || bAlpha)
        {
            // The disabled picture is made on first need and then kept by the icon, so later
            // calls, and the mixed-state branch below, reuse it. The light and dark colours matter
            // only at that moment.
            if (m_bCreateDisabledIcons && !pImage->HasDisabledIcon())
                pImage->CreateDisabledIcon(m_clrDisabledIcon.clrLight.GetColor(), m_clrDisabledIcon.clrDark.GetColor());
            pImage->Draw(pDC, pt, pImage->GetDisabledIcon(), sz.cx, sz.cy);
        }
        else
        {
            // The highlight copy goes first, one pixel down and right, and the shadow copy over
            // it. In the other order the light copy would cover the dark shape and the engraved
            // effect would be lost.
            pImage->DrawMono(pDC, CPoint(pt.x + 1, pt.y + 1), pImage->GetIcon(), sz.cx, sz.cy,
                             GetColor(COLOR_3DHIGHLIGHT));
            pImage->DrawMono(pDC, pt, pImage->GetIcon(), sz.cx, sz.cy, GetColor(COLOR_3DSHADOW));
        }
        return;
    }
    // A check value of 2 is the mixed state. While pressed it skips this branch and is drawn as an
    // ordinary checked icon further down.
    if (bChecked == 2 && !bPressed)
    {
        if (!bAlpha)
        {
            pImage->DrawMono(pDC, pt, pImage->GetCheckedIcon(), sz.cx, sz.cy, GetColor(COLOR_3DSHADOW));
        }
        else
        {
            if (m_bCreateDisabledIcons && !pImage->HasDisabledIcon())
                pImage->CreateDisabledIcon(m_clrDisabledIcon.clrLight.GetColor(), m_clrDisabledIcon.clrDark.GetColor());
            pImage->Draw(pDC, pt, pImage->GetDisabledIcon(), sz.cx, sz.cy);
        }
        return;
    }
    // An open popup is tested before the pressed and hot states, so its icon stays in place
    // without shift or shadow.
    if (bPopuped)
    {
        pImage->Draw(pDC, pt, bChecked ? pImage->GetCheckedIcon() : pImage->GetIcon(), sz.cx, sz.cy);
        return;
    }
    // A checked icon does not move or change when hot or pressed, in keeping with the button
    // frame, which stays sunken in all those states.
    if (bChecked)
    {
        pImage->Draw(pDC, pt, pImage->GetCheckedIcon(), sz.cx, sz.cy);
        return;
    }
    // The same test that gives an unchecked enabled button its sunken frame in DrawRectangle, so
    // the icon moves down and right together with the frame.
    if ((bSelected && bPressed) || bPressed == 2 || bPressed == 3)
    {
        pImage->Draw(pDC, CPoint(pt.x + 1, pt.y + 1), pImage->GetPressedIcon(), sz.cx, sz.cy);
        return;
    }
    if (bSelected || bPressed == 1)
    {
        // The two pictures move apart in opposite directions: for a point at (10, 10) the shadow
        // is drawn at (11, 11) and the icon over it at (9, 9). An icon without a shadow picture
        // falls back to the plain hot one.
        if (m_bIconsWithShadow && !pImage->GetShadowIcon().IsEmpty())
        {
            pImage->Draw(pDC, CPoint(pt.x + 1, pt.y + 1), pImage->GetShadowIcon(), sz.cx, sz.cy);
            pImage->Draw(pDC, CPoint(pt.x - 1, pt.y - 1), pImage->GetHotIcon(), sz.cx, sz.cy);
        }
        else
        {
            pImage->Draw(pDC, pt, pImage->GetHotIcon(), sz.cx, sz.cy);
        }
        return;
    }
    if (bPressed)
        return;
    // Only an enabled icon that is not checked, open, selected or pressed gets here, so fading
    // touches icons at rest alone.
    pImage->Draw(pDC, pt, m_bUseFadedIcons ? pImage->GetFadedIcon() : pImage->GetIcon(), sz.cx, sz.cy);
}

// ---------------------------------------------------------------------------------------------------------------
// Controls on popup bars

// Draws a menu item in the classic look before the shared code lays its text over it: the check or
// radio mark in the icon cell (beside the icon on double-gripper popups), the icon with its raised or
// sunken cell, the highlight (the full row or only the text part, as the theme is set), and the arrow
// and split line of items that open submenus. Measuring is the shared code's alone.
CSize CQKVDefaultTheme::DrawControlPopupParent(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    if (!bDraw)
        return CQKVPaintManager::DrawControlPopupParent(pDC, pControl, FALSE);

    CQKVCommandBar* pBar = pControl->GetParent();
    CQKVFontDC font(pDC, GetControlFont(pControl));
    CRect rc = pControl->GetRect();
    int nType = pControl->GetType();
    BOOL bSelected = pControl->GetSelected() != 0;
    // A split popup whose enabled value is 5 is drawn as disabled, although the value is not zero.
    BOOL bEnabled = pControl->GetEnabled() && !(nType == qkvControlTypeSplitPopup && pControl->GetEnabled() == 5);
    int nChecked = pControl->GetChecked();
    BOOL bPopuped = pControl->IsPopupOpen();
    CSize szIcon = pControl->GetIconSize();
    // The icon cell leaves two pixels on each side of the icon but is never narrower than the text
    // height: a 16-pixel icon gives 20, or 24 when the text height is 24.
    int W = QKVMax(szIcon.cx + 4, m_nTextHeight);
    int G = GetPopupBarGripperWidth(pBar);
    BOOL bDouble = pBar && pBar->IsPopupBar() && ((CQKVPopupBar*)pBar)->IsDoubleGripper();

    BOOL bIconAllowed = pControl->GetStyle() != qkvStyleCaptionOnly;
    CRect rcCell(rc.left, rc.top, rc.left + W, rc.bottom);
    // The mark's square is fixed here, before the cell is moved for double-gripper popups, so the
    // mark stays in the first column while the icon goes to the second.
    CRect rcMark(CPoint(rcCell.CenterPoint().x - 10, rcCell.CenterPoint().y - 10), CSize(20, 20));
    CRect rcHighlight = rc;

    if (pControl->GetExpanded())
    {
        pDC->FillSolidRect(rc, GetColor(22));
        if (rc.left < G)
            FillPopupBarGripper(pDC, rc.left - 1, rc.top, G + 1, rc.Height(), TRUE);
    }
    // Checked is passed as FALSE on purpose: the caption lies on the highlight and not on the
    // check cell, so a checked item that is selected still needs the highlight text colour.
    COLORREF clrText = GetRectangleTextColor(bSelected, FALSE, bEnabled, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup);
    pDC->SetTextColor(clrText);

    // The full-row highlight has to come before the check cell and the icon, which would otherwise
    // be painted over.
    if (m_bFullRowPopupHighlight && bSelected)
        DrawRectangle(pDC, rc, TRUE, FALSE, TRUE, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup);
    if (nChecked)
    {
        DrawRectangle(pDC, rcCell, bSelected, FALSE, bEnabled, nChecked, FALSE, qkvBarTypePopup, qkvBarPopup);
        // The partial highlight starts after the check cell so that it does not cover it. An icon
        // cell drawn later moves the start again.
        rcHighlight.left = rcCell.right + 1;
    }
    // Moves the icon cell past the check column with one pixel between: with a width of 20 and the
    // row at 0, the cell goes from 0..20 to 21..41.
    if (bDouble)
        rcCell.OffsetRect(W + 1, 0);

    CQKVImageManagerIcon* pImage = bIconAllowed ? pControl->GetImage(szIcon.cx) : NULL;
    if (pImage)
    {
        CSize szImage = GetStretchIconSize(pImage, szIcon);
        // The bar type is the normal one here, not the popup one, so the icon cell gets button
        // edges in place of a highlight fill. On double-gripper popups the check already has its
        // own cell, so this one is drawn unchecked.
        if (!m_bFullRowPopupHighlight)
            DrawRectangle(pDC, rcCell, bSelected, FALSE, bEnabled, bDouble ? FALSE : nChecked, FALSE, qkvBarTypeNormal,
                          qkvBarPopup);
        CPoint pt(rcCell.CenterPoint().x - szImage.cx / 2, rcCell.CenterPoint().y - szImage.cy / 2);
        DrawImage(pDC, pt, szImage, pImage, bSelected, FALSE, bEnabled, nChecked, FALSE);
        rcHighlight.left = rcCell.right + 1;
    }
    // On a single-column popup an item with an icon shows its check only through the cell around
    // the icon, since the mark would fall on the icon itself.
    if (nChecked && (bDouble || !pImage))
    {
        COLORREF clrMark = GetColor(bEnabled ? m_nPopupTextColor : COLOR_GRAYTEXT);
        if (nType == qkvControlTypeRadioButton)
            DrawRadioDot(pDC, rcMark, bEnabled, clrMark);
        else
            DrawCheckMark(pDC, rcMark, bEnabled, clrMark);
    }

    pDC->SetBkMode(TRANSPARENT);
    int mid = rc.CenterPoint().y;
    // The rectangle is captured by reference, so the highlight uses the bounds as they are at the
    // call, including the cut made below for an open split item.
    auto highlight = [&]() { DrawRectangle(pDC, rcHighlight, TRUE, FALSE, TRUE, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup); };
    auto arrow = [&](COLORREF clr) {
        DrawTriangle(pDC, CPoint(rc.right - 11, mid - 3), CPoint(rc.right - 8, mid), CPoint(rc.right - 11, mid + 3), clr);
    };
    if (nType == qkvControlTypeSplitPopup)
    {
        BOOL bFirstCase = bPopuped && bSelected && bEnabled;
        if (bFirstCase)
        {
            // The last 20 pixels are the part that opens the submenu. While that is open they get
            // a sunken frame, and the highlight stops short of them.
            rcHighlight.right = rc.right - 20;
            Draw3dRect(pDC, CRect(rc.right - 20, rc.top, rc.right, rc.bottom), kRaisedBottom, kRaisedTop);
            if (!m_bFullRowPopupHighlight)
                highlight();
        }
        else
        {
            if (bSelected && !m_bFullRowPopupHighlight)
                highlight();
            COLORREF clrLine = bSelected && bEnabled ? GetColor(COLOR_3DSHADOW)
                                                     : (bEnabled ? GetColor(m_nPopupTextColor) : clrText);
            VerticalLine(pDC, rc.right - 20, rc.top + 1, rc.bottom - 1, clrLine);
        }
        // With the submenu open and only the text part highlighted, the arrow stands on the
        // popup's own background, where the highlight text colour could be hard to see, so it
        // takes the popup text colour.
        arrow(bPopuped && bSelected && !m_bFullRowPopupHighlight ? GetColor(m_nPopupTextColor) : clrText);
    }
    else if (nType == qkvControlTypePopup || nType == qkvControlTypeButtonPopup)
    {
        if (bSelected && !m_bFullRowPopupHighlight)
            highlight();
        arrow(clrText);
    }
    else if (bSelected && !m_bFullRowPopupHighlight)
    {
        highlight();
    }
    // The shared drawing comes last so that its text lies over the cells and highlight painted
    // above.
    return CQKVPaintManager::DrawControlPopupParent(pDC, pControl, TRUE);
}

// Draws a control as one row of an owner-drawn list of commands, in the classic look: the icon, the caption,
// and a small picture of what the control is (an arrow for popups, a sunken field and drop-down button
// for edit fields and combo boxes), so users see what they would drag. With bDraw FALSE answers the
// row's size.
CSize CQKVDefaultTheme::DrawListBoxControl(CDC* pDC, CQKVControl* pControl, CRect rcButton, BOOL bSelected, BOOL bDraw,
                                           CQKVCommandBars* pCommandBars)
{
    // An icon size set in the options wins when its width is positive; otherwise the automatic
    // size is used.
    CSize szIcon = (pCommandBars && pCommandBars->GetCommandBarsOptions()->szIcons.cx > 0)
                       ? pCommandBars->GetCommandBarsOptions()->szIcons
                       : GetAutoIconSize(FALSE);
    int W = QKVMax(szIcon.cx + 4, m_nTextHeight);
    int H = QKVMax(szIcon.cy + 4, m_nTextHeight);
    if (!bDraw)
        return CSize(W, H);
    pDC->FillSolidRect(rcButton, GetColor(COLOR_3DFACE));
    // A row without a control is still cleared to the face colour before returning.
    if (!pControl)
        return CSize(0, 0);

    BOOL bEnabled = pControl->GetEnabled();
    int nStyle = pControl->GetStyle();
    int nType = pControl->GetType();
    CQKVImageManagerIcon* pImage = NULL;
    // The automatic style shows an icon for controls other than plain popups, which are listed by
    // caption alone.
    if (nStyle == qkvStyleIconOnly || nStyle == qkvStyleIconCaption ||
        (nStyle == qkvStyleAutomatic && nType != qkvControlTypePopup))
        pImage = pControl->GetImage(szIcon.cx);
    // Without an icon the highlight covers nearly the whole row. With one it starts after the icon
    // cell, whose raised look then stays visible.
    int nHighlightStart = rcButton.left + 1;
    if (pImage)
    {
        CRect rcCell(rcButton.left, rcButton.top, rcButton.left + W, rcButton.bottom);
        DrawRectangle(pDC, rcCell, bSelected, FALSE, bEnabled, FALSE, FALSE, qkvBarTypeNormal, qkvBarPopup);
        CSize szImage = GetStretchIconSize(pImage, szIcon);
        DrawImage(pDC, CPoint(rcCell.CenterPoint().x - szImage.cx / 2, rcCell.CenterPoint().y - szImage.cy / 2),
                  szImage, pImage, bSelected, FALSE, bEnabled, FALSE, FALSE);
        nHighlightStart = rcButton.left + W + 1;
    }
    if (bSelected)
        pDC->FillSolidRect(CRect(nHighlightStart, rcButton.top, rcButton.right - 1, rcButton.bottom),
                           GetColor(COLOR_HIGHLIGHT));
    COLORREF clrText = GetColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    pDC->SetTextColor(clrText);
    pDC->SetBkMode(TRANSPARENT);
    CQKVFontDC font(pDC, &m_fontRegular);
    CString strCaption = StripMnemonics(pControl->GetCaption());
    // The caption keeps its distance from the left edge with or without an icon, so the captions
    // of all rows line up.
    CRect rcText(rcButton.left + W + 4, rcButton.top, rcButton.right, rcButton.bottom);
    pDC->DrawText(strCaption, rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);

    int mid = rcButton.CenterPoint().y;
    // A range test on the control type values, so it depends on their order in the enumeration.
    if (nType >= qkvControlTypePopup && nType <= qkvControlTypeSplitPopup)
    {
        DrawTriangle(pDC, CPoint(rcButton.right - 7, mid), CPoint(rcButton.right - 12, mid - 5),
                     CPoint(rcButton.right - 12, mid + 5), clrText);
        if (nType == qkvControlTypeSplitPopup)
            VerticalLine(pDC, rcButton.right - 20, rcButton.top + 1, rcButton.bottom - 1, clrText);
    }
    else if (nType == qkvControlTypeComboBox || nType == qkvControlTypeEdit)
    {
        int nCaptionWidth = pDC->GetTextExtent(strCaption).cx;
        // The field starts five pixels after the caption: with a cell of 20 and a caption 50 wide,
        // the text runs from 24 to 74 and the field begins at 79.
        CRect rcField(rcButton.left + nCaptionWidth + W + 9, rcButton.top, rcButton.right, rcButton.bottom);
        Rectangle(pDC, rcField, bSelected ? COLOR_HIGHLIGHT : COLOR_3DFACE, COLOR_WINDOW);
        if (nType == qkvControlTypeComboBox)
        {
            // The button's width comes from the height of the text, not its width: a font 13
            // pixels high gives a button of 15.
            int nButtonWidth = pDC->GetTextExtent(_T(" ")).cy + 2;
            CRect rcComboButton(rcField.right - nButtonWidth, rcField.top, rcField.right, rcField.bottom);
            if (bSelected)
            {
                Rectangle(pDC, rcComboButton, COLOR_HIGHLIGHT, COLOR_3DFACE);
            }
            else
            {
                CRect rcInside = rcComboButton;
                rcInside.DeflateRect(2, 2);
                pDC->FillSolidRect(rcInside, GetColor(COLOR_3DFACE));
            }
            CRect rcArrow = rcComboButton;
            rcArrow.DeflateRect(1, 1);
            DrawDropDownArrow(pDC, rcArrow, GetColor(COLOR_BTNTEXT));
        }
    }
    return CSize(W, H);
}

// ---------------------------------------------------------------------------------------------------------------
// Split buttons, edit fields, combo buttons

void CQKVDefaultTheme::DrawSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rcButton)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    // A control without a parent bar is framed as if it stood on a top bar.
    int nPosition = pBar ? pBar->GetPosition() : qkvBarTop;
    BOOL bSelected = pControl->GetSelected() != 0;
    // Pressed 2 and 3 (a command running after a mouse or keyboard execution) keep the sunken look.
    int nPressed = pControl->GetPressed();
    BOOL bPopuped = pControl->IsPopupOpen();
    BOOL bEnabled = pControl->GetEnabled() != 0;
    BOOL bChecked = pControl->GetChecked() != 0;
    if (pControl->GetStyle() == qkvStyleIconAboveCaption)
    {
        int H = GetSplitDropDownHeight();
        // With text orientation 1 the drop-down part is a strip at the left edge; otherwise it
        // lies along the bottom, under the caption.
        BOOL bVert = GetControlTextOrientation(pControl) == 1;
        CRect rcCommand = rcButton, rcDrop = rcButton;
        if (bVert)
        {
            rcCommand.left += H;
            rcDrop.right = rcDrop.left + H;
        }
        else
        {
            rcCommand.bottom -= H;
            rcDrop.top = rcDrop.bottom - H;
        }
        // An open popup counts as selection for the command part, so it stays raised while the
        // drop-down part is sunken.
        DrawRectangle(pDC, rcCommand, bSelected || bPopuped, nPressed, bEnabled, bChecked, FALSE, qkvBarTypeNormal,
                      nPosition);
        // At rest the drop-down part has no frame, even when the command part is checked. The open
        // state is passed separately because that is what makes DrawRectangle sink this part.
        if ((bSelected || nPressed || bPopuped) && bEnabled)
            DrawRectangle(pDC, rcDrop, TRUE, FALSE, bEnabled, FALSE, bPopuped, qkvBarTypeNormal, nPosition);
        return;
    }
    CRect rcCommand(rcButton.left, rcButton.top, rcButton.right - 12, rcButton.bottom);
    CRect rcDrop(rcButton.right - 12, rcButton.top, rcButton.right, rcButton.bottom);
    DrawRectangle(pDC, rcCommand, bSelected || bPopuped, nPressed, bEnabled, bChecked, FALSE, qkvBarTypeNormal,
                  nPosition);
    if ((bSelected || nPressed || bPopuped) && bEnabled)
        DrawRectangle(pDC, rcDrop, TRUE, FALSE, bEnabled, FALSE, bPopuped, qkvBarTypeNormal, nPosition);
    // An enabled value of 4 greys only the arrow; both frames are still drawn as enabled.
    DrawPopupArrow(pDC, pControl, rcButton.right - 7, rcButton.CenterPoint().y, bSelected, bPopuped,
                   bEnabled && pControl->GetEnabled() != 4, FALSE);
}

// The shared code runs first and gives the size; the field is then painted to the right of the
// label. A disabled field is not filled, so only its frame, icon and spin buttons are added. A
// control that is not a CQKVControlEdit gets the field without icon or spin buttons.
CSize CQKVDefaultTheme::DrawControlEdit(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    CSize sz = CQKVPaintManager::DrawControlEdit(pDC, pControl, bDraw);
    if (!bDraw)
        return sz;
    BOOL bEnabled = pControl->GetEnabled() != 0;
    CRect rcField = pControl->GetRect();
    rcField.left += GetFieldLabelWidth(pControl);
    if (bEnabled)
    {
        CRect rcInside = rcField;
        rcInside.DeflateRect(1, 1);
        pDC->FillSolidRect(rcInside, GetColor(COLOR_WINDOW));
    }
    // The selection goes on as its raw value, because the frame asks whether it came from the
    // keyboard.
    DrawControlEditFrame(pDC, rcField, bEnabled, pControl->GetSelected());
    CQKVControlEdit* pEdit = dynamic_cast<CQKVControlEdit*>(pControl);
    if (pEdit)
        pEdit->DrawEditIcon(pDC, rcField.left + 3, rcField.top + 1, rcField.bottom - 1);
    if (pEdit && pEdit->GetShowSpinButtons())
        DrawControlEditSpin(pDC, pEdit);
    return sz;
}

// Paints the field, then the text, the drop-down button and the frame, in that order, over what
// the shared code has drawn. The shared call comes after the font guard, so it works with the icon
// font. A control that is not a combo box gets the shared drawing only.
CSize CQKVDefaultTheme::DrawControlComboBox(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    CQKVFontDC font(pDC, GetIconFont());
    CSize sz = CQKVPaintManager::DrawControlComboBox(pDC, pControl, bDraw);
    CQKVControlComboBox* pCombo = dynamic_cast<CQKVControlComboBox*>(pControl);
    if (!bDraw || !pCombo)
        return sz;
    BOOL bEnabled = pControl->GetEnabled() != 0;
    CRect rcField = pControl->GetRect();
    rcField.left += pCombo->GetLabelWidth();
    CRect rcButton(rcField.right - pCombo->GetThumbWidth(), rcField.top, rcField.right, rcField.bottom);
    if (bEnabled)
    {
        CRect rcInside = rcField;
        rcInside.DeflateRect(1, 1);
        pDC->FillSolidRect(rcInside, GetColor(COLOR_WINDOW));
    }
    // The text area reaches one pixel into the button's rectangle, so the button has to be drawn
    // after it.
    pCombo->DrawEditText(pDC, CRect(rcField.left + 3, rcField.top + 1, rcButton.left + 1, rcField.bottom - 1));
    DrawControlComboButton(pDC, rcButton, bEnabled, pControl->GetSelected(), pControl->IsPopupOpen());
    DrawControlEditFrame(pDC, rcField, bEnabled, pControl->GetSelected());
    return sz;
}

// Splits the spin area at its middle: with top 0 and bottom 20 the up button covers 1 to 10 and
// the down button 10 to 19. Edges appear only on a selected, enabled field, where pressed value 4
// sinks the upper button and 5 the lower. At rest the area is flat, and on a disabled field only
// the grey arrows are drawn.
void CQKVDefaultTheme::DrawControlEditSpin(CDC* pDC, CQKVControlEdit* pEdit)
{
    CRect rcSpin = pEdit->GetSpinButtonsRect();
    int nMid = rcSpin.CenterPoint().y;
    CRect rcUp(rcSpin.left + 1, rcSpin.top + 1, rcSpin.right - 1, nMid);
    CRect rcDown(rcSpin.left + 1, nMid, rcSpin.right - 1, rcSpin.bottom - 1);
    BOOL bEnabled = pEdit->GetEnabled() != 0;
    if (bEnabled && pEdit->GetSelected())
    {
        pDC->FillSolidRect(rcSpin, GetColor(COLOR_3DFACE));
        BOOL bUpPressed = pEdit->GetPressed() == 4, bDownPressed = pEdit->GetPressed() == 5;
        Draw3dRect(pDC, rcUp, bUpPressed ? COLOR_3DSHADOW : COLOR_WINDOW, bUpPressed ? COLOR_WINDOW : COLOR_3DSHADOW);
        Draw3dRect(pDC, rcDown, bDownPressed ? COLOR_3DSHADOW : COLOR_WINDOW,
                   bDownPressed ? COLOR_WINDOW : COLOR_3DSHADOW);
    }
    else if (bEnabled)
    {
        CRect rcInside = rcSpin;
        rcInside.DeflateRect(1, 1);
        Rectangle(pDC, rcInside, COLOR_WINDOW, COLOR_3DFACE);
    }
    COLORREF clrArrow = GetColor(bEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    CPoint ptUp = rcUp.CenterPoint(), ptDown = rcDown.CenterPoint();
    DrawTriangle(pDC, CPoint(ptUp.x, ptUp.y - 1), CPoint(ptUp.x - 2, ptUp.y + 1), CPoint(ptUp.x + 2, ptUp.y + 1),
                 clrArrow);
    DrawTriangle(pDC, CPoint(ptDown.x, ptDown.y + 1), CPoint(ptDown.x - 2, ptDown.y - 1),
                 CPoint(ptDown.x + 2, ptDown.y - 1), clrArrow);
}

// An enabled field has an inner line in the face colour at all times and a sunken outer edge only
// while selected. A disabled one has the inner line alone, darker under keyboard selection; that
// test needs the raw selection value, so callers must not reduce it to TRUE or FALSE.
void CQKVDefaultTheme::DrawControlEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected)
{
    CRect rcInner = rc;
    rcInner.DeflateRect(1, 1);
    if (bEnabled)
    {
        if (bSelected)
            Draw3dRect(pDC, rc, kRaisedBottom, kRaisedTop);
        Draw3dRect(pDC, rcInner, COLOR_3DFACE, COLOR_3DFACE);
    }
    else
    {
        int nColor = CQKVControl::IsKeyboardSelected(bSelected) ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT;
        Draw3dRect(pDC, rcInner, nColor, nColor);
    }
}

// Draws the button inside the field's border: for a rectangle 22 high it covers rows 2 to 19,
// which keeps rows 0, 1, 20 and 21 free for DrawControlEditFrame. A disabled button has no face or
// edges, only the arrow.
void CQKVDefaultTheme::DrawControlComboButton(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bDropped)
{
    CRect rcButton(rc.left + 1, rc.top + 2, rc.right - 2, rc.bottom - 2);
    if (bEnabled)
    {
        pDC->FillSolidRect(rcButton, GetColor(COLOR_3DFACE));
        if (bDropped)
        {
            pDC->FillSolidRect(rcButton.left - 1, rcButton.top, 1, rcButton.Height(), GetColor(COLOR_3DFACE));
            Draw3dRect(pDC, rcButton, kRaisedBottom, kRaisedTop);
            // The shift follows the frame, so only the arrow moves down and right, as if pushed
            // in.
            rcButton.OffsetRect(1, 1);
        }
        else if (bSelected)
        {
            pDC->FillSolidRect(rcButton.left - 1, rcButton.top, 1, rcButton.Height(), GetColor(COLOR_3DFACE));
            Draw3dRect(pDC, rcButton, kRaisedTop, kRaisedBottom);
        }
        else
        {
            Draw3dRect(pDC, rcButton, kRaisedTop, kRaisedTop);
        }
    }
    DrawDropDownArrow(pDC, rcButton, GetColor(COLOR_BTNTEXT));
}

// ---------------------------------------------------------------------------------------------------------------
// Bars

void CQKVDefaultTheme::FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
    int nPosition = pBar->GetPosition();
    // Floating and popup bars stand free of a dock, so they get two nested edges, the outer one
    // ending in the dark shadow colour. Other bars get a single edge, or none when flat.
    if (nPosition == qkvBarFloating || nPosition == qkvBarPopup)
    {
        Draw3dRect(pDC, rc, COLOR_3DFACE, COLOR_3DDKSHADOW);
        rc.DeflateRect(1, 1);
        Draw3dRect(pDC, rc, kRaisedTop, kRaisedBottom);
    }
    else if (!IsFlatToolBar(pBar))
    {
        Draw3dRect(pDC, rc, kRaisedTop, kRaisedBottom);
    }
}

// The grip for dialog bars. Its height is the text height plus 4, but at least 22: a text height
// of 20 gives 24 and one of 15 gives 22. A null pDC is accepted and only measures.
CSize CQKVDefaultTheme::DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    (void)pBar;
    CSize sz(6, m_nTextHeight >= 18 ? m_nTextHeight + 4 : 22);
    if (bDraw && pDC)
        Draw3dRect(pDC, CRect(3, 3, 6, sz.cy), kRaisedTop, kRaisedBottom);
    return sz;
}

// Answers the space the grip takes along the bar, with the other dimension 0: a width of 6 on top
// and bottom bars, a height of 8 on left and right ones. Floating bars use the shared drawing, and
// the remaining positions have no grip.
CSize CQKVDefaultTheme::DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    if (pBar->IsDialogBar())
        return DrawGripperStrip(pDC, pBar, bDraw);
    int nPosition = pBar->GetPosition();
    CRect rc;
    pBar->GetClientRect(&rc);
    if (nPosition == qkvBarTop || nPosition == qkvBarBottom)
    {
        if (pDC && bDraw)
            Draw3dRect(pDC, CRect(3, 3, 6, rc.bottom - 3), kRaisedTop, kRaisedBottom);
        return CSize(6, 0);
    }
    if (nPosition == qkvBarLeft || nPosition == qkvBarRight)
    {
        if (pDC && bDraw)
            Draw3dRect(pDC, CRect(3, 3, rc.right - 3, 6), kRaisedTop, kRaisedBottom);
        return CSize(0, 8);
    }
    if (nPosition == qkvBarFloating)
        return CQKVPaintManager::DrawCommandBarGripper(pDC, pBar, bDraw);
    return CSize(0, 0);
}

// Measures a separator as a square gap, 8 pixels on popups and 6 elsewhere, and draws a two-pixel
// groove placed relative to the control that follows the gap. For a wrapping control the groove
// turns and runs along the row instead of between two neighbours. The drawing path returns an
// empty size, so callers must take the size from the measuring call.
CSize CQKVDefaultTheme::DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl, BOOL bDraw)
{
    BOOL bPopup = pBar && pBar->GetType() == qkvBarTypePopup;
    if (!bDraw)
        return bPopup ? CSize(8, 8) : CSize(6, 6);
    if (!pDC || !pControl)
        return CSize(0, 0);
    CRect rc = pControl->GetRect();
    CRect rcRow = pControl->GetRowRect();
    BOOL bWrap = pControl->GetWrap();
    int nPosition = pBar->GetPosition();
    CRect rcGroove;
    // The groove is centred in the measured gap of 8: for a control whose top is at 40 it covers
    // 35 to 37, leaving three pixels on either side. On other bars the gap of 6 leaves two.
    if (bPopup)
        rcGroove = bWrap ? CRect(rc.left - 5, rcRow.top + 3, rc.left - 3, rcRow.bottom - 3)
                         : CRect(rc.left + 11, rc.top - 5, rc.right - 11, rc.top - 3);
    else if (nPosition == qkvBarLeft || nPosition == qkvBarRight)
        rcGroove = bWrap ? CRect(rcRow.right + 2, rcRow.top + 4, rcRow.right + 4, rcRow.bottom)
                         : CRect(rcRow.left, rc.top - 4, rcRow.right, rc.top - 2);
    else
        rcGroove = bWrap ? CRect(rcRow.left + 4, rcRow.top - 4, rcRow.right, rcRow.top - 2)
                         : CRect(rc.left - 4, rcRow.top, rc.left - 2, rcRow.bottom);
    // Two pixels thick with the sunken colour order, the rectangle has no interior left and reads
    // as one etched line.
    Draw3dRect(pDC, rcGroove, kRaisedBottom, kRaisedTop);
    return CSize(0, 0);
}

// Changes the given rectangle in place. Popup bars take one pixel off the left and right; other
// bars add one at both ends along the bar's direction. Combo boxes and controls without a parent
// bar keep theirs as it is.
void CQKVDefaultTheme::AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    if (!pBar || pControl->GetType() == qkvControlTypeComboBox)
        return;
    if (pBar->GetType() == qkvBarTypePopup)
        rc.DeflateRect(1, 0);
    else if (bVertical)
        rc.InflateRect(0, 1);
    else
        rc.InflateRect(1, 0);
}

// The rectangle holds four border widths, not a position. Of the three pixels on a popup,
// FillCommandBarEntry's two nested edges use two.
CRect CQKVDefaultTheme::GetCommandBarBorders(CQKVCommandBar* pBar)
{
    if (pBar && pBar->GetType() == qkvBarTypePopup)
        return CRect(3, 3, 3, 3);
    return CQKVPaintManager::GetCommandBarBorders(pBar);
}

// The height of 8 is answered whether drawing or not. The strip's last row is left unpainted,
// which parts it from what lies below.
CSize CQKVDefaultTheme::DrawTearOffGripper(CDC* pDC, CRect rcGripper, BOOL bSelected, BOOL bDraw)
{
    if (bDraw && pDC)
        pDC->FillSolidRect(CRect(rcGripper.left, rcGripper.top, rcGripper.right, rcGripper.bottom - 1),
                           GetColor(bSelected ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    return CSize(0, 8);
}

// Draws small dots of two overlapping squares, the light one first so that the dark one covers its
// upper left. With nFlags 2 there are four dots in a row about the centre: for a centre at 50 they
// start at 42, 46, 50 and 54. Other values give three dots in the lower right corner.
void CQKVDefaultTheme::DrawPopupResizeGripper(CDC* pDC, CRect rcGripper, int nFlags)
{
    auto dot = [&](int x, int y) {
        pDC->FillSolidRect(x, y, 2, 2, GetColor(COLOR_WINDOW));
        pDC->FillSolidRect(x - 1, y - 1, 2, 2, GetColor(38));
    };
    if (nFlags == 2)
    {
        int c = rcGripper.CenterPoint().x;
        for (int x = c - 8; x <= c + 4; x += 4)
        {
            pDC->FillSolidRect(x + 1, rcGripper.top + 4, 2, 2, GetColor(COLOR_WINDOW));
            pDC->FillSolidRect(x, rcGripper.top + 3, 2, 2, GetColor(38));
        }
        return;
    }
    dot(rcGripper.right - 3, rcGripper.bottom - 3);
    dot(rcGripper.right - 7, rcGripper.bottom - 3);
    dot(rcGripper.right - 3, rcGripper.bottom - 7);
}

// Uses the same cell rule as the menu items and list rows, so icons take equal room in all three.
// Without a bar a 16 by 16 icon is assumed.
CSize CQKVDefaultTheme::GetIconButtonSize(CQKVCommandBar* pBar)
{
    CSize szIcon = pBar ? pBar->GetIconSize() : CSize(16, 16);
    return CSize(QKVMax(szIcon.cx + 4, m_nTextHeight), QKVMax(szIcon.cy + 4, m_nTextHeight));
}

// For kinds 2 and 3 the face colour is laid under an active button before the shared code draws
// over it; an open popup counts as active only for kind 3. The button is read here only when one
// of these kinds is being drawn, and the size comes from the shared code.
CSize CQKVDefaultTheme::DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar, BOOL bDraw,
                                           LPVOID lpParam)
{
    if (bDraw && pDC && (nKind == 2 || nKind == 3) &&
        (pButton->GetPressed() || pButton->GetSelected() || (nKind == 3 && pButton->IsPopupOpen())))
        pDC->FillSolidRect(pButton->GetRect(), GetColor(COLOR_3DFACE));
    return CQKVPaintManager::DrawSpecialControl(pDC, nKind, pButton, pBar, bDraw, lpParam);
}
