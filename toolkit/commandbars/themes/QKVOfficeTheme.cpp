/*
 * Paints menus, bars, split buttons, check marks, list rows, edit fields and combo boxes with flat
 * frames and fills whose colours are looked up by entry number. DrawRectangle turns a control's
 * state into a border and fill pair, and GetRectangleTextColor makes the matching choice for text,
 * so a change to one usually needs the other. Menu rows, split buttons, list rows and the combo
 * box button build on that pair, adding icons through DrawImage and arrows or marks on top.
 * Methods with a bDraw argument also serve for measuring and then answer a size without painting.
 * Painting runs from back to front, so the order of the calls matters throughout.
 */
#include "commandbars/themes/QKVOfficeTheme.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVShadowManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVStatusBar.h"

IMPLEMENT_DYNAMIC(CQKVOfficeTheme, CQKVPaintManager)

namespace
{
// The state arguments are declared BOOL but carry small integers. Only 2 and 3 count here, so a
// plain TRUE, which is 1, is not a keyboard state.
BOOL IsKeyboardState(int nState)
{
    return nState == 2 || nState == 3;
}
} // namespace

// The body dereferences m_pShadowManager, so that object has to exist before this body runs.
CQKVOfficeTheme::CQKVOfficeTheme()
{
    m_bFlatMenuBar = TRUE;
    m_bUseFadedIcons = TRUE;
    m_bUseDisabledIcons = TRUE;
    m_bIconsWithShadow = TRUE;
    m_bCreateDisabledIcons = TRUE;
    m_bEmbossedDisabledText = FALSE;
    m_nPopupBarTextPadding = 8;
    // Popups cast shadows even without the system's setting, and drop-down lists too.
    m_pShadowManager->SetShadowOptions(3);
}

// ---------------------------------------------------------------------------------------------------------------
// States

// Draws the highlight behind a control in the Office look: a framed rectangle whose border and fill
// entries depend on the state (open popup, pressed, checked, hot, keyboard selected, also when disabled).
// A control in none of these states draws nothing, so the bar's background shows through.
void CQKVOfficeTheme::DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                    BOOL bPopuped, int barType, int barPosition)
{
    (void)barType;
    // Every path that reaches the Rectangle call sets the border. The fill stays -1 only for a
    // checked, disabled control on a popup.
    int nBorder = -1, nFill = -1;
    // Disabled controls are settled first, so the branches after this one can take an enabled
    // control for granted.
    if (!bEnabled)
    {
        // Keyboard selection outranks the check mark here, so a disabled menu row can still show
        // where the selection is, with fill 41 inside border 32.
        if (IsKeyboardState(bSelected))
        {
            nBorder = 32;
            nFill = barPosition == qkvBarPopup ? 41 : bChecked ? 33 : 31;
        }
        else if (!bChecked)
        {
            return;
        }
        else
        {
            nBorder = 58;
            nFill = barPosition == qkvBarPopup ? -1 : 36;
        }
    }
    else if (bPopuped)
    {
        // An open popup wins over pressed, checked and hot, so the button keeps one look for as
        // long as its menu is showing.
        nBorder = 43;
        nFill = 30;
    }
    else if (IsKeyboardState(bPressed))
    {
        nBorder = 50;
        nFill = 33;
    }
    else if (bChecked && !bSelected && !bPressed)
    {
        nBorder = 37;
        // The value 2 has its own fill only at rest. Once the control is selected, both checked
        // values get border 50 and fill 33.
        nFill = bChecked == 2 ? 51 : 36;
    }
    else if (bChecked && bSelected && !bPressed)
    {
        nBorder = 50;
        nFill = 33;
    }
    else if (bSelected && bPressed == 1)
    {
        nBorder = 50;
        nFill = 33;
    }
    else if (!bSelected && bPressed == 1)
    {
        // Pressed but not selected looks the same as merely hot. For example, selected 1 with
        // pressed 1 gives 50 and 33, while selected 0 with pressed 1 gives 32 and 31, even if the
        // control is checked.
        nBorder = 32;
        nFill = 31;
    }
    else if (!bChecked && bSelected && !bPressed)
    {
        nBorder = 32;
        nFill = 31;
    }
    else
    {
        // Reached at rest, and also when bPressed holds another nonzero value such as the 4 and 5
        // that DrawControlEdit tests for. Those draw no highlight, even on a selected control.
        return;
    }
    Rectangle(pDC, rc, nBorder, nFill);
}

COLORREF CQKVOfficeTheme::GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                                BOOL bPopuped, int barType, int barPosition)
{
    // Menu rows look only at enabled and selected. Their check state is shown by a separate frame
    // around the icon, so it must not change the caption's colour.
    if (barType == qkvBarTypePopup)
        return GetColor(!bEnabled ? 35 : bSelected ? 45 : 44);
    if (!bEnabled)
        return GetColor(60);
    if (bPopuped)
        return GetColor(46);
    // Tested before the pressed cases and only for a control at rest, so a checked button shares
    // text entry 45 with a hot one.
    if (bChecked && !bSelected && !bPressed)
        return GetColor(45);
    if (IsKeyboardState(bPressed))
        return GetColor(47);
    // Outside menus, entry 47 is the text for the states that DrawRectangle fills with entry 33:
    // keyboard pressed, hot and pressed, and hot and checked. Keep the two methods in step.
    if (bSelected && (bPressed || bChecked))
        return GetColor(47);
    if (bSelected || bPressed)
        return GetColor(45);
    return GetColor(barPosition == qkvBarPopup ? 44 : 46);
}

// ---------------------------------------------------------------------------------------------------------------
// Icons

// Draws a control's icon in the Office look: disabled and mixed state icons in one grey (or the disabled
// picture for alpha icons and when asked for), hot icons lifted above a shadow when the option is on, and
// resting icons faded when that option is on.
void CQKVOfficeTheme::DrawImage(CDC* pDC, CPoint pt, CSize sz, CQKVImageManagerIcon* pImage, BOOL bSelected,
                                BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped, BOOL bToolBarImage)
{
    (void)bToolBarImage;
    if (!pImage)
        return;
    // The mixed state, 2, takes the disabled path even on an enabled control, unless it is being
    // pressed.
    if (!bEnabled || (bChecked == 2 && !bPressed))
    {
        // Icons with an alpha channel skip the one-colour drawing and use the disabled picture.
        // For the others, the mixed state forces the single colour even when m_bUseDisabledIcons
        // is on.
        if (!pImage->IsAlpha() && (bChecked == 2 || !m_bUseDisabledIcons))
        {
            pImage->DrawMono(pDC, pt, pImage->GetIcon(), sz.cx, sz.cy, GetColor(40));
            return;
        }
        // The disabled picture is made at the first draw that needs it. One that already exists is
        // kept, so a later change of m_clrDisabledIcon does not reach it from here.
        if (m_bCreateDisabledIcons && !pImage->HasDisabledIcon())
            pImage->CreateDisabledIcon(m_clrDisabledIcon.clrLight.GetColor(), m_clrDisabledIcon.clrDark.GetColor());
        pImage->Draw(pDC, pt, pImage->GetDisabledIcon(), sz.cx, sz.cy);
        return;
    }
    // Checked is tested before hot and pressed, so a checked icon stays in place and is not lifted
    // above a shadow.
    if (bChecked)
    {
        pImage->Draw(pDC, pt, pImage->GetCheckedIcon(), sz.cx, sz.cy);
        return;
    }
    if (bPopuped)
    {
        pImage->Draw(pDC, pt, pImage->GetIcon(), sz.cx, sz.cy);
        return;
    }
    if (!bSelected && !bPressed)
    {
        pImage->Draw(pDC, pt, m_bUseFadedIcons ? pImage->GetFadedIcon() : pImage->GetIcon(), sz.cx, sz.cy);
        return;
    }
    if ((bSelected && !bPressed) || (bPressed == 1 && !bSelected))
    {
        // The shadow has to be drawn first because the icon overlaps it. With pt at (10, 10) the
        // shadow lands at (11, 11) and the hot icon at (9, 9). An icon with an empty shadow
        // picture is drawn unshifted instead.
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
    // The remaining cases are those with a nonzero bPressed. If the control is not selected and
    // the value is neither 2 nor 3, nothing is drawn.
    if ((bSelected && bPressed) || IsKeyboardState(bPressed))
        pImage->Draw(pDC, pt, pImage->GetPressedIcon(), sz.cx, sz.cy);
}

// ---------------------------------------------------------------------------------------------------------------
// Controls on popup bars

COLORREF CQKVOfficeTheme::GetCheckMarkColor(BOOL bEnabled) const
{
    if (!bEnabled)
        return GetColor(40);
    // The mark is black if black stands out enough from entry 36, and white otherwise. Entry 36 is
    // the fill DrawRectangle gives a control with check state 1 at rest.
    return CQKVColorManager::IsColorDistanceGreater(RGB(0, 0, 0), GetColor(36), TRUE, 50) ? RGB(0, 0, 0)
                                                                                           : RGB(255, 255, 255);
}

// Draws one row of a menu in the Office look: the highlight, the icon column with its check frame (a
// second column for menus with a double gripper), the icon or check mark and the submenu arrow; the
// caption and shortcut, and measuring, are left to the base class.
CSize CQKVOfficeTheme::DrawControlPopupParent(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    // Measuring goes straight to the base, so no drawing code below runs and the row size stays
    // the base's own.
    if (!bDraw)
        return CQKVPaintManager::DrawControlPopupParent(pDC, pControl, FALSE);
    return DrawPopupControl(pDC, pControl, GetControlTextColor(pControl));
}

CSize CQKVOfficeTheme::DrawPopupControl(CDC* pDC, CQKVControl* pControl, COLORREF clrText)
{
    // The font object lives until the method returns, so the font is still selected when the base
    // draws the caption at the very end.
    CQKVFontDC font(pDC, GetControlFont(pControl));
    CQKVCommandBar* pBar = pControl->GetParent();
    CRect rc = pControl->GetRect();
    int nType = pControl->GetType();
    BOOL bIconAllowed = pControl->GetStyle() != qkvStyleCaptionOnly;
    int nSelected = pControl->GetSelected();
    // Enabled is more than a yes or no: the value 5 is nonzero, yet it makes a split popup draw as
    // disabled. DrawSplitButtonPopup makes the same test.
    BOOL bEnabled = pControl->GetEnabled() && !(nType == qkvControlTypeSplitPopup && pControl->GetEnabled() == 5);
    int nChecked = pControl->GetChecked();
    CSize szIcon = pControl->GetIconSize();
    // The icon cell grows with the menu font. An icon 16 wide with a text height of 13 gives
    // max(20, 17) = 20, and a text height of 20 gives 24.
    int cxCell = QKVMax(szIcon.cx + 4, m_nTextHeight + 4);
    int G = GetPopupBarGripperWidth(pBar);
    BOOL bShowGripper = pBar && pBar->IsShowGripper();
    // The IsPopupBar test has to come before the cast, since pBar may be another kind of bar.
    BOOL bDouble = pBar && pBar->IsPopupBar() && ((CQKVPopupBar*)pBar)->IsDoubleGripper();

    // An expanded row gets its own shade in the icon column. This is painted before the highlight,
    // which would otherwise be covered, and only for rows that start inside the column.
    if (pControl->GetExpanded() && rc.left < G)
        FillPopupBarGripper(pDC, rc.left - 1, rc.top, G, rc.Height(), TRUE);

    if (nType == qkvControlTypeLabel)
    {
        // With the option on, the label's fill starts to the right of the icon column so that the
        // column runs on unbroken. Otherwise it covers the full row.
        BOOL bBesideColumn = m_bShowLabelIconColumn && bShowGripper && G >= rc.left;
        FillPopupLabel(pDC, CRect(bBesideColumn ? rc.left + G : rc.left, rc.top, rc.right, rc.bottom));
    }
    else
    {
        // The check state is passed as FALSE because the check gets its own frame further down. An
        // enabled row that is not selected therefore draws nothing here.
        DrawRectangle(pDC, rc, nSelected, FALSE, bEnabled, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup);
    }
    // Drawn after the row highlight, which would otherwise paint over the dividing line.
    if (nType == qkvControlTypeSplitPopup)
        DrawSplitButtonPopup(pDC, pControl);

    CRect rcCell(rc.left, rc.top, rc.left + cxCell, rc.bottom);
    // Without an icon column the cell moves in by half the text padding, which is 4 pixels with
    // the constructor's value of 8.
    if (!bShowGripper)
        rcCell.OffsetRect(m_nPopupBarTextPadding / 2, 0);
    // The check frame is placed before the shift for double grippers, so it stays in the first
    // column while the icon moves to the second. With rc.left 2, a 16 pixel icon and a 20 pixel
    // cell, the frame spans 2 to 22 and the icon cell 22 to 42.
    CPoint ptCentre = rcCell.CenterPoint();
    CRect rcCheck(CPoint(ptCentre.x - (szIcon.cx + 4) / 2, ptCentre.y - (szIcon.cy + 4) / 2),
                  CSize(szIcon.cx + 4, szIcon.cy + 4));
    if (bDouble)
        rcCell.OffsetRect(cxCell, 0);

    // The frame goes down before the icon, which in a single column menu is drawn on top of it.
    if (nChecked)
        DrawRectangle(pDC, rcCheck, nSelected, FALSE, bEnabled, nChecked, FALSE, qkvBarTypePopup, qkvBarPopup);

    CQKVImageManagerIcon* pImage = bIconAllowed ? pControl->GetImage(szIcon.cx) : NULL;
    if (pImage)
    {
        CSize szImage = GetStretchIconSize(pImage, szIcon);
        CPoint pt(rcCell.CenterPoint().x - szImage.cx / 2, rcCell.CenterPoint().y - szImage.cy / 2);
        DrawImage(pDC, pt, szImage, pImage, nSelected, FALSE, bEnabled, nChecked, FALSE);
    }
    // In a single column an icon takes the place where the mark would go, so the frame alone shows
    // the checked state. The mark appears if there is no icon or if it has a column of its own.
    if (nChecked && (bDouble || !pImage))
    {
        if (nType == qkvControlTypeRadioButton)
            DrawRadioDot(pDC, rcCheck, bEnabled, GetCheckMarkColor(bEnabled));
        else
            DrawCheckMark(pDC, rcCheck, bEnabled, GetCheckMarkColor(bEnabled));
    }

    pDC->SetTextColor(clrText);
    pDC->SetBkMode(TRANSPARENT);
    if (nType == qkvControlTypePopup || nType == qkvControlTypeButtonPopup || nType == qkvControlTypeSplitPopup)
        DrawControlPopupGlyph(pDC, pControl);
    // The base comes last so that the caption lands on top of the highlight, in the font and
    // colour selected above.
    return CQKVPaintManager::DrawControlPopupParent(pDC, pControl, TRUE);
}

void CQKVOfficeTheme::FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded)
{
    // Entry 30 is also the fill DrawRectangle uses for a button whose popup is open.
    pDC->FillSolidRect(x, y, cx, cy, GetColor(bExpanded ? 42 : 30));
}

void CQKVOfficeTheme::DrawSplitButtonPopup(CDC* pDC, CQKVControl* pControl)
{
    CRect rc = pControl->GetRect();
    int W = m_nSplitButtonPopupWidth;
    BOOL bSelected = pControl->GetSelected() != 0;
    // The value 5 counts as disabled here, as it does for the whole row in DrawPopupControl.
    BOOL bEnabled = pControl->GetEnabled() && pControl->GetEnabled() != 5;
    // While the submenu is open, the arrow part becomes a framed box of its own and needs no
    // dividing line.
    if (pControl->IsPopupOpen() && bSelected && bEnabled)
    {
        Rectangle(pDC, CRect(rc.right - W, rc.top, rc.right, rc.bottom), 32, 33);
        return;
    }
    // The line takes the highlight's border colour, 32, on a selected row, the system shadow
    // colour at rest and the row's text colour when disabled.
    COLORREF clr = bSelected && bEnabled ? GetColor(32) : bEnabled ? GetColor(COLOR_3DSHADOW)
                                                                    : GetControlTextColor(pControl);
    VerticalLine(pDC, rc.right - W, rc.top + 1, rc.bottom - 1, clr);
}

void CQKVOfficeTheme::DrawControlPopupGlyph(CDC* pDC, CQKVControl* pControl)
{
    CRect rc = pControl->GetRect();
    int mid = rc.CenterPoint().y;
    // This matches the darker box that DrawSplitButtonPopup fills with entry 33, on which the
    // arrow needs entry 47 rather than the row's text colour.
    BOOL bOpenSplit = pControl->GetType() == qkvControlTypeSplitPopup && pControl->GetEnabled() &&
                      pControl->GetSelected() && pControl->IsPopupOpen();
    COLORREF clr = bOpenSplit ? GetColor(47) : GetControlTextColor(pControl);
    // The arrow points right. With rc.right 200 and mid 50, its base runs from (189, 47) to (189,
    // 53) and its tip is at (192, 50).
    DrawTriangle(pDC, CPoint(rc.right - 11, mid - 3), CPoint(rc.right - 8, mid), CPoint(rc.right - 11, mid + 3), clr);
}

void CQKVOfficeTheme::FillPopupLabel(CDC* pDC, CRect rc)
{
    pDC->FillSolidRect(rc, GetColor(56));
}

// ---------------------------------------------------------------------------------------------------------------
// Split buttons on bars

// Draws a split button's highlight in the Office look: for a small button the command part and the arrow
// part separately (one frame while the menu is open); for a large one the whole button with a line above
// the arrow part and the command part pressed on its own.
void CQKVOfficeTheme::DrawSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rcButton)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    int nPosition = pBar ? pBar->GetPosition() : qkvBarTop;
    int nSelected = pControl->GetSelected();
    int nPressed = pControl->GetPressed();
    BOOL bPopuped = pControl->IsPopupOpen();
    int nEnabled = pControl->GetEnabled();
    int nChecked = pControl->GetChecked();
    if (pControl->GetStyle() != qkvStyleIconAboveCaption)
    {
        int W = m_nSplitButtonDropDownWidth;
        CRect rcCommand = rcButton;
        // While the menu is open the command rectangle keeps the full width, so a single frame
        // surrounds both parts.
        if (!bPopuped)
            rcCommand.right -= W;
        DrawRectangle(pDC, rcCommand, nSelected, nPressed, nEnabled, nChecked, bPopuped, qkvBarTypeNormal, nPosition);
        // The arrow part is always passed as hot and not pressed, so pressing the command darkens
        // only the command part. It starts one pixel early to share a border: with right 100 and W
        // 12, the command part ends at 88 and the arrow part begins at 87.
        if ((nSelected || nPressed) && !bPopuped && nEnabled)
            DrawRectangle(pDC, CRect(rcButton.right - W - 1, rcButton.top, rcButton.right, rcButton.bottom), TRUE,
                          FALSE, TRUE, FALSE, FALSE, qkvBarTypeNormal, nPosition);
        // An enabled value of 4 leaves the frame drawn as enabled but passes the arrow as
        // disabled.
        DrawPopupArrow(pDC, pControl, rcButton.right - 7, rcButton.CenterPoint().y, nSelected, bPopuped,
                       nEnabled && nEnabled != 4, FALSE);
        return;
    }
    int H = GetSplitDropDownHeight();
    BOOL bVert = GetControlTextOrientation(pControl) == 1;
    // True only when the command part itself is held down: selected, pressed, enabled and with the
    // menu closed.
    BOOL bCommandPressed = nSelected && nPressed && !bPopuped && nEnabled;
    // When the command part is pressed, the whole button is first drawn as not pressed. The
    // pressed look is then laid over the command part alone, so this call has to come first.
    DrawRectangle(pDC, rcButton, nSelected, bCommandPressed ? 0 : nPressed, nEnabled, nChecked, bPopuped,
                  qkvBarTypeNormal, nPosition);
    if ((nSelected || nPressed) && !bPopuped && nEnabled)
    {
        // The line falls on the edge of the command part. With bottom 60 and H 14 it is at y 45,
        // the last row of a command part that ends at 46. With vertical text the arrow part is on
        // the left and the line is at left + H.
        if (bVert)
            VerticalLine(pDC, rcButton.left + H, rcButton.top, rcButton.bottom, GetColor(32));
        else
            HorizontalLine(pDC, rcButton.left, rcButton.bottom - H - 1, rcButton.right, GetColor(32));
    }
    if (bCommandPressed)
    {
        CRect rcCommand = rcButton;
        if (bVert)
            rcCommand.left += H;
        else
            rcCommand.bottom -= H;
        DrawRectangle(pDC, rcCommand, nSelected, nPressed, nEnabled, nChecked, bPopuped, qkvBarTypeNormal, nPosition);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Bars

void CQKVOfficeTheme::FillPopupBorderGap(CDC* pDC, CQKVPopupBar* pPopupBar, int nColor)
{
    if (!pPopupBar || !pPopupBar->GetSafeHwnd())
        return;
    CQKVControl* pControl = pPopupBar->GetControlPopup();
    // Only a popup opened from a bar has a gap to fill. Submenus, whose parent control sits on
    // another popup, are left with their full border.
    if (!pControl || !pControl->GetParent() || pControl->GetParent()->GetType() == qkvBarTypePopup ||
        !pControl->GetParent()->GetSafeHwnd())
        return;
    CRect rcControl = pControl->GetRect();
    // The control's rectangle is in its own bar's client coordinates and the popup's is in screen
    // coordinates, so both are compared on the screen and the result is brought back to the
    // popup's client area for drawing.
    pControl->GetParent()->ClientToScreen(&rcControl);
    CRect rcWindow;
    pPopupBar->GetWindowRect(&rcWindow);
    // The two rectangles meet along one edge: the popup's border overlaps the control by a pixel.
    CRect rcGap;
    if (!rcGap.IntersectRect(rcWindow, rcControl))
        return;
    pPopupBar->ScreenToClient(&rcGap);
    // Only the long side is shortened, which keeps the popup's and the button's side borders. A
    // shared edge of 60 by 1 becomes 58 by 1, and the one pixel side is not shrunk away to
    // nothing.
    if (rcGap.Width() > 1)
        rcGap.DeflateRect(1, 0);
    if (rcGap.Height() > 1)
        rcGap.DeflateRect(0, 1);
    pDC->FillSolidRect(rcGap, GetColor(nColor));
}

void CQKVOfficeTheme::DrawFloatingBarFrame(CDC* pDC, CRect rc)
{
    Draw3dRect(pDC, rc, 61, 61);
    CRect rcInner = rc;
    rcInner.DeflateRect(1, 1);
    Draw3dRect(pDC, rcInner, 61, 61);
    // The inner corners round the frame.
    COLORREF clr = GetColor(61);
    // These positions are absolute on the left and top but relative to rc on the right and bottom,
    // so rc must start at (0, 0), as the client rectangle passed by FillCommandBarEntry does.
    pDC->SetPixel(2, 2, clr);
    pDC->SetPixel(rc.right - 3, 2, clr);
    pDC->SetPixel(2, rc.bottom - 3, clr);
    pDC->SetPixel(rc.right - 3, rc.bottom - 3, clr);
}

void CQKVOfficeTheme::FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    int nPosition = pBar->GetPosition();
    if (nPosition == qkvBarFloating)
    {
        int nFill = pBar->GetType() == qkvBarTypePopup ? 41 : IsFlatToolBar(pBar) ? COLOR_3DFACE : 30;
        pDC->FillSolidRect(rc, GetColor(nFill));
        DrawFloatingBarFrame(pDC, rc);
        return;
    }
    if (nPosition == qkvBarPopup)
    {
        // Border entry 43 is the one DrawRectangle gives the open button. The gap is filled after
        // the frame because it paints over the part of it that touches the button.
        Rectangle(pDC, rc, 43, 41);
        if (pBar->IsPopupBar())
            FillPopupBorderGap(pDC, (CQKVPopupBar*)pBar, 30);
        return;
    }
    // Flat bars that are not floating or popups end here with a plain fill and get no frame or
    // rounded corners.
    if (IsFlatToolBar(pBar))
    {
        pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
        return;
    }
    pDC->FillSolidRect(rc, GetColor(30));
    Draw3dRect(pDC, rc, COLOR_3DFACE, COLOR_3DFACE);
    // The face-coloured inner corners round the bar.
    COLORREF clr = GetColor(COLOR_3DFACE);
    pDC->SetPixel(1, 1, clr);
    pDC->SetPixel(rc.right - 2, 1, clr);
    pDC->SetPixel(1, rc.bottom - 2, clr);
    pDC->SetPixel(rc.right - 2, rc.bottom - 2, clr);
}

CSize CQKVOfficeTheme::DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    (void)pBar;
    // The strip is at least 22 pixels high. The two formulas meet at a text height of 18, which
    // also gives 22, and 20 gives 24.
    CSize sz(6, m_nTextHeight >= 18 ? m_nTextHeight + 4 : 22);
    if (bDraw && pDC)
    {
        COLORREF clr = GetColor(38);
        // Every second row is drawn, which gives the ribbed look. At height 22 the lines fall on
        // rows 6, 8 and so on up to 18.
        for (int y = 6; y < sz.cy - 2; y += 2)
            HorizontalLine(pDC, 3, y, 6, clr);
    }
    return sz;
}

// Draws or measures a bar's gripper in the Office look: dotted lines for docked bars, the caption for
// floating ones, and the icon column of menus (also of a floating menu, below its caption).
CSize CQKVOfficeTheme::DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    if (pBar->IsDialogBar())
        return DrawGripperStrip(pDC, pBar, bDraw);
    // Measuring may come without a device context, so each drawing step below depends on this flag
    // and the sizes do not.
    BOOL bPaint = pDC && bDraw;
    int nPosition = pBar->GetPosition();
    CRect rc;
    pBar->GetClientRect(&rc);
    COLORREF clr = GetColor(38);
    // The icon column is painted as a background only. The method then runs through to the final
    // return, so a popup menu reserves no gripper space of its own.
    if (bPaint && pBar->GetType() == qkvBarTypePopup && nPosition == qkvBarPopup)
    {
        CRect rcBorders = pBar->GetBorders();
        FillPopupBarGripper(pDC, rcBorders.left - 1, rcBorders.top, GetPopupBarGripperWidth(pBar),
                            rc.Height() - rcBorders.top - rcBorders.bottom, FALSE);
    }
    if (nPosition == qkvBarTop || nPosition == qkvBarBottom)
    {
        // The ribs keep 5 pixels clear at both ends. In a bar 26 high they fall on the odd rows
        // from 5 to 19.
        if (bPaint)
            for (int y = 5; y < rc.Height() - 5; y += 2)
                HorizontalLine(pDC, 3, y, 6, clr);
        return CSize(6, 0);
    }
    if (nPosition == qkvBarLeft || nPosition == qkvBarRight)
    {
        if (bPaint)
            for (int x = 5; x < rc.Width() - 5; x += 2)
                VerticalLine(pDC, x, 3, 6, clr);
        return CSize(0, 8);
    }
    if (nPosition == qkvBarFloating)
    {
        // The base draws the caption and answers its size, which is needed to place the menu
        // column beneath it. With a top border of 2 and a caption 15 high the column starts at 18.
        CSize sz = CQKVPaintManager::DrawCommandBarGripper(pDC, pBar, bDraw);
        if (bPaint && pBar->GetType() == qkvBarTypePopup && pBar->IsShowGripper())
        {
            CRect rcBorders = pBar->GetBorders();
            int nTop = rcBorders.top + sz.cy + 1;
            FillPopupBarGripper(pDC, rcBorders.left - 1, nTop, GetPopupBarGripperWidth(pBar),
                                rc.Height() - rcBorders.bottom - nTop, FALSE);
        }
        return sz;
    }
    return CSize(0, 0);
}

CSize CQKVOfficeTheme::DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl, BOOL bDraw)
{
    BOOL bPopup = pBar && pBar->GetType() == qkvBarTypePopup;
    // Measuring accepts a NULL bar and treats it as an ordinary one. Drawing reads the bar's
    // position, so there pBar must be given.
    if (!bDraw)
        return bPopup ? CSize(3, 3) : CSize(6, 6);
    if (!pDC || !pControl)
        return CSize(0, 0);
    CRect rc = pControl->GetRect();
    CRect rcRow = pControl->GetRowRect();
    BOOL bWrap = pControl->GetWrap();
    int nPosition = pBar->GetPosition();
    COLORREF clr = GetColor(39);
    if (bPopup)
    {
        // In a menu a wrapping control starts a new column, so its separator is upright. Otherwise
        // the line starts past the icon column and the text padding: a column of 24, padding 8 and
        // rc.left 2 put it at 33.
        if (bWrap)
            VerticalLine(pDC, rc.left - 2, rcRow.top - 1, rcRow.bottom + 1, clr);
        else
            HorizontalLine(pDC, GetPopupBarGripperWidth(pBar) + m_nPopupBarTextPadding + rc.left - 1, rc.top - 2,
                           rc.right + 1, clr);
    }
    else if (nPosition == qkvBarLeft || nPosition == qkvBarRight)
    {
        // On a bar docked at the side the directions swap: the upright line beside the row marks a
        // wrap, and the line across the bar separates neighbours.
        if (bWrap)
            VerticalLine(pDC, rcRow.right + 2, rcRow.top + 4, rcRow.bottom, clr);
        else
            HorizontalLine(pDC, rcRow.left, rc.top - 4, rcRow.right, clr);
    }
    else
    {
        // Without a wrap the line is as high as the row rather than the control, so separators in
        // one row match even if the controls differ in height.
        if (bWrap)
            HorizontalLine(pDC, rcRow.left, rcRow.top - 4, rcRow.right, clr);
        else
            VerticalLine(pDC, rc.left - 4, rcRow.top, rcRow.bottom, clr);
    }
    return CSize(0, 0);
}

void CQKVOfficeTheme::AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    if (!pBar)
        return;
    // Popup bars widen the rectangle by a pixel on the left and right, whatever bVertical says,
    // while other bars shrink it or, for a combo box, leave it alone.
    if (pBar->GetType() == qkvBarTypePopup)
    {
        rc.InflateRect(1, 0);
        return;
    }
    if (pControl->GetType() == qkvControlTypeComboBox)
        return;
    // A bar at the popup position with this flag is handled as horizontal even when bVertical is
    // set. Otherwise bVertical decides which pair of sides loses a pixel.
    if ((pBar->GetPosition() == qkvBarPopup && (pBar->GetFlags() & 0x200000)) || !bVertical)
        rc.DeflateRect(0, 1);
    else
        rc.DeflateRect(1, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Marks

CSize CQKVOfficeTheme::DrawOfficeButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                            BOOL bChecked, BOOL bEnabled, BOOL bRadio)
{
    // The system's themed mark replaces everything below, for measuring as well, so the size and
    // the picture come from the same source.
    if (m_bThemedCheckBox && m_themeButton.IsAppThemed())
        return DrawButtonMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled, bRadio);
    if (!bDraw || !pDC)
        return CSize(13, 13);
    int nBorder, nFill;
    if (bEnabled)
    {
        // Both flags together give the darker fill 33, and either one alone gives 31, the same
        // fills DrawRectangle uses for buttons.
        nFill = (bSelected && bPressed) ? 33 : (bSelected || bPressed) ? 31 : COLOR_WINDOW;
        nBorder = (bSelected || bPressed) ? 32 : 52;
    }
    else
    {
        nBorder = 35;
        nFill = bRadio ? 51 : -1;
    }
    // Only an enabled mark with state 1 gets the full text colour. State 2 shares entry 35 with
    // disabled marks, which is how the mixed state is told apart.
    COLORREF clrMark = GetColor(bEnabled && bChecked == 1 ? COLOR_BTNTEXT : 35);
    if (bRadio)
    {
        // The circle has a fixed size of 13 from the top left of rc, whereas the check box below
        // fills rc itself. The dot spans 4 to 9, leaving 4 pixels on each side.
        DrawAntialiasedCircle(pDC, CRect(rc.left, rc.top, rc.left + 13, rc.top + 13), GetColor(nBorder),
                              GetColor(nFill));
        if (bChecked)
            DrawAntialiasedCircle(pDC, CRect(rc.left + 4, rc.top + 4, rc.left + 9, rc.top + 9), clrMark, clrMark);
        return CSize(13, 13);
    }
    Rectangle(pDC, rc, nBorder, nFill);
    if (bChecked)
    {
        CQKVPenDC pen(pDC, clrMark);
        CPoint c = rc.CenterPoint();
        // The x offsets change sign on a right-to-left context, where the mirrored axis would
        // otherwise turn the tick round.
        int nDir = IsContextRTL(pDC) ? -1 : 1;
        // Three copies of the same line, each a pixel lower, make the tick three pixels thick.
        // Around the centre (6, 6) the first runs from (3, 5) through (5, 7) to (10, 2).
        for (int d = 0; d < 3; d++)
        {
            POINT pts[3] = {{c.x - 3 * nDir, c.y - 1 + d}, {c.x - 1 * nDir, c.y + 1 + d}, {c.x + 4 * nDir, c.y - 4 + d}};
            pDC->Polyline(pts, 3);
        }
    }
    return CSize(13, 13);
}

CSize CQKVOfficeTheme::DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                               BOOL bChecked, BOOL bEnabled)
{
    return DrawOfficeButtonMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled, FALSE);
}

CSize CQKVOfficeTheme::DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                                  BOOL bChecked, BOOL bEnabled)
{
    return DrawOfficeButtonMark(pDC, rc, bDraw, bSelected, bPressed, bChecked, bEnabled, TRUE);
}

// ---------------------------------------------------------------------------------------------------------------
// Popup grippers and list items

CSize CQKVOfficeTheme::DrawTearOffGripper(CDC* pDC, CRect rcGripper, BOOL bSelected, BOOL bDraw)
{
    if (bDraw && pDC)
    {
        // The rectangle starts at (1, 1) whatever the left and top of rcGripper are, and the line
        // rows below are absolute too, so the strip is drawn at the top of the window, within the
        // 9 pixel height answered at the end.
        CRect rc(1, 1, rcGripper.right + 1, rcGripper.bottom - rcGripper.top + 1);
        pDC->FillSolidRect(rc, GetColor(41));
        rc.DeflateRect(1, 1);
        // Half the length of the lines, at most 16. An inner width of 98 gives min(39, 16) = 16,
        // and a width below 22 gives zero or less, so no lines are drawn.
        int L = QKVMin(rc.Width() / 2 - 10, 16);
        int c = rc.CenterPoint().x;
        if (bSelected)
            Rectangle(pDC, rc, 32, 31);
        else
            pDC->FillSolidRect(rc, GetColor(30));
        if (L > 0)
        {
            static const int kSelected[] = {4, 6};
            static const int kNormal[] = {3, 5, 7};
            const int* pY = bSelected ? kSelected : kNormal;
            int nCount = bSelected ? 2 : 3;
            for (int i = 0; i < nCount; i++)
                HorizontalLine(pDC, c - L, pY[i], c + L, GetColor(bSelected ? 45 : 38));
        }
    }
    return CSize(0, 9);
}

void CQKVOfficeTheme::DrawPopupResizeGripper(CDC* pDC, CRect rcGripper, int nFlags)
{
    pDC->FillSolidRect(rcGripper, GetColor(30));
    COLORREF clrLight = GetColor(COLOR_WINDOW), clrDark = GetColor(38);
    // Flag value 2 gets a centred row of four dots. Other values get three dots in the bottom
    // right corner.
    if (nFlags == 2)
    {
        int c = rcGripper.CenterPoint().x;
        for (int x = c - 8; x <= c + 4; x += 4)
        {
            // The light square goes first and the dark one a pixel up and left over it, so only a
            // light edge shows at the lower right of each dot.
            pDC->FillSolidRect(x + 1, rcGripper.top + 4, 2, 2, clrLight);
            pDC->FillSolidRect(x, rcGripper.top + 3, 2, 2, clrDark);
        }
        return;
    }
    const POINT kDots[3] = {{rcGripper.right - 3, rcGripper.bottom - 3},
                            {rcGripper.right - 7, rcGripper.bottom - 3},
                            {rcGripper.right - 3, rcGripper.bottom - 7}};
    for (const POINT& pt : kDots)
    {
        pDC->FillSolidRect(pt.x, pt.y, 2, 2, clrLight);
        pDC->FillSolidRect(pt.x - 1, pt.y - 1, 2, 2, clrDark);
    }
}

// Draws a control as one row of an owner-drawn list of commands, in the Office XP look: the icon column, the
// icon, the caption, and a small picture of what the control is (an arrow and split line for popups,
// a field and drop-down button for edit fields and combo boxes), so users see what they would drag.
// With bDraw FALSE answers the row's size.
CSize CQKVOfficeTheme::DrawListBoxControl(CDC* pDC, CQKVControl* pControl, CRect rcButton, BOOL bSelected, BOOL bDraw,
                                          CQKVCommandBars* pCommandBars)
{
    CSize szIcon = (pCommandBars && pCommandBars->GetCommandBarsOptions()->szIcons.cx > 0)
                       ? pCommandBars->GetCommandBarsOptions()->szIcons
                       : GetAutoIconSize(FALSE);
    // W is the width of the icon column and H the row height. Icons of 16 by 16 with a text height
    // of 13 give 20 by 22.
    int W = QKVMax(szIcon.cx, m_nTextHeight) + 4;
    int H = QKVMax(szIcon.cy + 6, m_nTextHeight);
    // Measuring is answered before the pointers are checked, so it works without a control or a
    // device context.
    if (!bDraw)
        return CSize(W, H);
    if (!pControl || !pDC)
        return CSize(0, 0);

    pDC->FillSolidRect(rcButton, GetColor(41));
    FillPopupBarGripper(pDC, 0, rcButton.top, W + 1, rcButton.Height(), FALSE);
    BOOL bEnabled = pControl->GetEnabled() != 0;
    if (bSelected)
        DrawRectangle(pDC, rcButton, bSelected, FALSE, bEnabled, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup);
    int nStyle = pControl->GetStyle();
    int nType = pControl->GetType();
    // Popups with the automatic style show no icon in the list, while other types with that style
    // do.
    if (nStyle == qkvStyleIconOnly || nStyle == qkvStyleIconCaption ||
        (nStyle == qkvStyleAutomatic && nType != qkvControlTypePopup))
    {
        CQKVImageManagerIcon* pImage = pControl->GetImage(szIcon.cx);
        if (pImage)
        {
            CSize szImage = GetStretchIconSize(pImage, szIcon);
            CPoint pt(rcButton.left + (W - szImage.cx) / 2, rcButton.CenterPoint().y - szImage.cy / 2);
            // Enabled is passed as TRUE and checked as FALSE, so a disabled or checked command
            // still shows its ordinary icon. Only the caption and highlight follow the enabled
            // state.
            DrawImage(pDC, pt, szImage, pImage, bSelected, FALSE, TRUE, FALSE, FALSE);
        }
    }
    COLORREF clrText = GetRectangleTextColor(bSelected, FALSE, bEnabled, FALSE, FALSE, qkvBarTypePopup, qkvBarPopup);
    pDC->SetTextColor(clrText);
    pDC->SetBkMode(TRANSPARENT);
    CQKVFontDC font(pDC, &m_fontRegular);
    // The mnemonic marks are removed here and DT_NOPREFIX is used below, so the width measured
    // later for the field's position matches the text as drawn.
    CString strCaption = StripMnemonics(pControl->GetCaption());
    CRect rcText(rcButton.left + W + 8, rcButton.top, rcButton.right, rcButton.bottom);
    int mid = rcButton.CenterPoint().y;
    // The range test depends on the popup types being numbered together, with qkvControlTypePopup
    // lowest and qkvControlTypeSplitPopup highest.
    if (nType >= qkvControlTypePopup && nType <= qkvControlTypeSplitPopup)
    {
        DrawTriangle(pDC, CPoint(rcButton.right - 7, mid), CPoint(rcButton.right - 12, mid - 5),
                     CPoint(rcButton.right - 12, mid + 5), clrText);
        rcText.right -= 7;
        if (nType == qkvControlTypeSplitPopup)
        {
            VerticalLine(pDC, rcButton.right - 20, rcButton.top + 1, rcButton.bottom - 1,
                         GetColor(bSelected ? 32 : COLOR_3DSHADOW));
            // The caption must end at the split line, so this overrides the smaller cut made for
            // the arrow alone.
            rcText.right = rcButton.right - 20;
        }
    }
    pDC->DrawText(strCaption, rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (nType == qkvControlTypeComboBox || nType == qkvControlTypeEdit)
    {
        int nCaptionWidth = pDC->GetTextExtent(strCaption).cx;
        // The field begins 5 pixels after the caption, which itself starts at W + 8. With
        // rcButton.left 0, W 20 and a caption 50 wide, the text spans 28 to 78 and the field
        // starts at 83.
        CRect rcField(rcButton.left + nCaptionWidth + W + 13, rcButton.top, rcButton.right, rcButton.bottom);
        Rectangle(pDC, rcField, bSelected ? 32 : COLOR_3DFACE, COLOR_WINDOW);
        if (nType == qkvControlTypeComboBox)
        {
            // The button's width comes from the height of the selected font plus 2, so it grows
            // with the text.
            int nButtonWidth = pDC->GetTextExtent(_T(" ")).cy + 2;
            CRect rcComboButton(rcField.right - nButtonWidth, rcField.top, rcField.right, rcField.bottom);
            if (bSelected)
            {
                DrawRectangle(pDC, rcComboButton, bSelected, FALSE, bEnabled, FALSE, FALSE, qkvBarTypePopup,
                              qkvBarPopup);
            }
            else
            {
                CRect rcInside = rcComboButton;
                rcInside.DeflateRect(2, 2);
                pDC->FillSolidRect(rcInside, GetColor(COLOR_3DFACE));
            }
            CRect rcArrow = rcComboButton;
            rcArrow.DeflateRect(1, 1);
            DrawDropDownArrow(pDC, rcArrow, GetColor(bSelected ? 45 : 46));
        }
    }
    return CSize(W, H);
}

// ---------------------------------------------------------------------------------------------------------------
// Edit fields and combo boxes

// Draws an edit field in the Office look: a white field, framed when hot or on a menu, grey when disabled,
// with its icon, and the spin buttons lit only while the control is hot (the pressed half darker).
CSize CQKVOfficeTheme::DrawControlEdit(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    // The base runs in both modes because its size is the answer. When drawing, it must come
    // first, since the field painted below would otherwise be covered.
    CSize sz = CQKVPaintManager::DrawControlEdit(pDC, pControl, bDraw);
    if (!bDraw)
        return sz;
    CQKVControlEdit* pEdit = dynamic_cast<CQKVControlEdit*>(pControl);
    BOOL bSpin = pEdit && pEdit->GetShowSpinButtons();
    CQKVCommandBar* pBar = pControl->GetParent();
    BOOL bOnPopup = pBar && pBar->GetType() == qkvBarTypePopup;
    BOOL bEnabled = pControl->GetEnabled() != 0;
    int nSelected = pControl->GetSelected();
    CRect rcField = pControl->GetRect();
    rcField.left += GetFieldLabelWidth(pControl);
    if (bEnabled)
    {
        // The white area stays inside the border and leaves 18 pixels for the spin buttons: a
        // field 100 wide gets 80 with them and 98 without.
        pDC->FillSolidRect(rcField.left + 1, rcField.top + 1, rcField.Width() - 2 - (bSpin ? 18 : 0),
                           rcField.Height() - 2, GetColor(COLOR_WINDOW));
        if (nSelected)
            Draw3dRect(pDC, rcField, 32, 32);
        else if (bOnPopup)
            Draw3dRect(pDC, rcField, 53, 53);
    }
    else
    {
        Rectangle(pDC, CRect(rcField.left + 1, rcField.top, rcField.right, rcField.bottom),
                  CQKVControl::IsKeyboardSelected(nSelected) ? 32 : 40, COLOR_3DFACE);
    }
    if (pEdit)
        pEdit->DrawEditIcon(pDC, rcField.left + 3, rcField.top + 1, rcField.bottom - 1);
    // Past this point pEdit cannot be NULL, because bSpin is only set when the cast succeeded.
    if (!bSpin)
        return sz;

    CRect rcSpin = pEdit->GetSpinButtonsRect();
    int nMid = rcSpin.CenterPoint().y;
    CRect rcUp(rcSpin.left, rcSpin.top, rcSpin.right, nMid);
    CRect rcDown(rcSpin.left, nMid, rcSpin.right, rcSpin.bottom);
    if (bEnabled && nSelected)
    {
        // Both halves are lit first, then the pressed one is darkened: 4 is the upper and 5 the
        // lower. The two border lines come last so that no fill covers them.
        pDC->FillSolidRect(rcSpin, GetColor(31));
        if (pControl->GetPressed() == 4)
            pDC->FillSolidRect(rcUp, GetColor(33));
        else if (pControl->GetPressed() == 5)
            pDC->FillSolidRect(rcDown, GetColor(33));
        VerticalLine(pDC, rcSpin.left, rcSpin.top, rcSpin.bottom, GetColor(32));
        HorizontalLine(pDC, rcSpin.left, nMid, rcSpin.right, GetColor(32));
    }
    else if (bEnabled)
    {
        Draw3dRect(pDC, rcSpin, COLOR_WINDOW, COLOR_WINDOW);
    }
    // The apexes sit at the halves' centres, the bases two pixels towards the split line.
    COLORREF clrArrow = GetColor(bEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    CPoint ptUp = rcUp.CenterPoint(), ptDown = rcDown.CenterPoint();
    DrawTriangle(pDC, ptUp, CPoint(ptUp.x - 2, ptUp.y + 2), CPoint(ptUp.x + 2, ptUp.y + 2), clrArrow);
    DrawTriangle(pDC, ptDown, CPoint(ptDown.x - 2, ptDown.y - 2), CPoint(ptDown.x + 2, ptDown.y - 2), clrArrow);
    return sz;
}

// Draws a combo box in the Office look: a white field framed when hot (or on a menu), its drop-down button
// highlighted as a pressed button while the list is open, grey when disabled, then the text and the arrow
// in the state's colour.
CSize CQKVOfficeTheme::DrawControlComboBox(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    if (!bDraw)
        return CQKVPaintManager::DrawControlComboBox(pDC, pControl, bDraw);
    // The font is selected before the base call so that it applies to the base's drawing as well
    // as to the edit text further down.
    CQKVFontDC font(pDC, GetIconFont());
    CSize sz = CQKVPaintManager::DrawControlComboBox(pDC, pControl, bDraw);
    CQKVControlComboBox* pCombo = dynamic_cast<CQKVControlComboBox*>(pControl);
    if (!pCombo)
        return sz;
    CQKVCommandBar* pBar = pControl->GetParent();
    BOOL bOnPopup = pBar && pBar->GetType() == qkvBarTypePopup;
    BOOL bEnabled = pControl->GetEnabled() != 0;
    int nSelected = pControl->GetSelected();
    BOOL bDropped = pControl->IsPopupOpen();
    CRect rcField = pControl->GetRect();
    rcField.left += pCombo->GetLabelWidth();
    CRect rcButton(rcField.right - pCombo->GetThumbWidth(), rcField.top, rcField.right, rcField.bottom);
    if (bEnabled)
    {
        pDC->FillSolidRect(CRect(rcField.left + 1, rcField.top + 1, rcButton.left + 1, rcField.bottom - 1),
                           GetColor(COLOR_WINDOW));
        if (nSelected)
        {
            Rectangle(pDC, rcField, 32, COLOR_WINDOW);
            // The open state is passed as the pressed argument. An open list thus gives border 50
            // and fill 33, and a closed one 32 and 31.
            DrawRectangle(pDC, rcButton, TRUE, bDropped, TRUE, FALSE, FALSE, qkvBarTypeNormal,
                          pBar ? pBar->GetPosition() : qkvBarTop);
            // Each branch shrinks the button by a pixel, because the text limit and the arrow
            // below use the shrunken rectangle. A new branch has to do the same.
            rcButton.DeflateRect(1, 1);
        }
        else
        {
            rcButton.DeflateRect(1, 1);
            if (bOnPopup)
            {
                Draw3dRect(pDC, rcField, 53, 53);
                Rectangle(pDC, rcButton, COLOR_WINDOW, 53);
            }
            else
            {
                Draw3dRect(pDC, rcButton, COLOR_WINDOW, COLOR_WINDOW);
            }
        }
    }
    else
    {
        Rectangle(pDC, CRect(rcField.left + 1, rcField.top, rcField.right, rcField.bottom),
                  CQKVControl::IsKeyboardSelected(nSelected) ? 32 : 40, COLOR_3DFACE);
        rcButton.DeflateRect(1, 1);
    }
    pCombo->DrawEditText(pDC, CRect(rcField.left + 3, rcField.top + 1, rcButton.left, rcField.bottom - 1));
    // The order sets the priority: disabled, then open, then hot, then at rest. Entry 47 goes with
    // the pressed fill and 45 with the hot one, as in GetRectangleTextColor.
    int nArrow = !bEnabled ? 40 : bDropped ? 47 : nSelected ? 45 : 46;
    DrawDropDownArrow(pDC, rcButton, GetColor(nArrow));
    return sz;
}

// ---------------------------------------------------------------------------------------------------------------
// Status bar

void CQKVOfficeTheme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane)
{
    (void)pPane;
    (void)bGripperPane;
    Draw3dRect(pDC, rc, COLOR_3DSHADOW, COLOR_3DSHADOW);
}

void CQKVOfficeTheme::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane)
{
    (void)pPane;
    // The line lies two pixels outside the pane's left edge, so it does not touch the pane's
    // content. It uses entry 39, the same as the command bar separators.
    VerticalLine(pDC, rc.left - 2, rc.top, rc.bottom, GetColor(39));
}
