// CQKVOfficeTheme: the flat Office XP look (theme 1), and the drawing every Office-family theme inherits.
// Controls get one-pixel frames and fills blended from the highlight colour, popups a tinted icon column
// and a border that opens where it meets the control that dropped them, icons are faded until hot.
#pragma once

#include "commandbars/themes/QKVPaintManager.h"

class CQKVOfficeTheme : public CQKVPaintManager
{
    DECLARE_DYNAMIC(CQKVOfficeTheme)

public:
    CQKVOfficeTheme();

    virtual CSize DrawControlPopupParent(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override;
    virtual void DrawSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rcButton) override;
    virtual CSize DrawListBoxControl(CDC* pDC, CQKVControl* pControl, CRect rcButton, BOOL bSelected, BOOL bDraw,
                                     CQKVCommandBars* pCommandBars = NULL) override;
    virtual void FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar) override;
    virtual COLORREF GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                           BOOL bPopuped, int barType, int barPosition) override;
    virtual void DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                               BOOL bPopuped, int barType, int barPosition) override;
    virtual CSize DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw = TRUE) override;
    virtual CSize DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl,
                                          BOOL bDraw = TRUE) override;
    virtual void AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical) override;
    virtual CSize DrawTearOffGripper(CDC* pDC, CRect rcGripper, BOOL bSelected, BOOL bDraw) override;
    virtual void DrawPopupResizeGripper(CDC* pDC, CRect rcGripper, int nFlags) override;
    virtual void DrawImage(CDC* pDC, CPoint pt, CSize sz, CQKVImageManagerIcon* pImage, BOOL bSelected,
                           BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped,
                           BOOL bToolBarImage = TRUE) override;
    virtual CSize DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw) override;
    virtual CSize DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                          BOOL bChecked, BOOL bEnabled) override;
    virtual CSize DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                             BOOL bChecked, BOOL bEnabled) override;
    virtual void FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded) override;
    virtual int GetCurrentTheme() const override { return 1; }
    virtual void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane) override;
    virtual void DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane) override;
    virtual CSize DrawControlEdit(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override;
    virtual CSize DrawControlComboBox(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override;

    // The arrow part of a split button on a popup bar.
    virtual void DrawSplitButtonPopup(CDC* pDC, CQKVControl* pControl);
    // The submenu arrow at the right of a popup item.
    virtual void DrawControlPopupGlyph(CDC* pDC, CQKVControl* pControl);
    virtual void FillPopupLabel(CDC* pDC, CRect rc);

    // Fills the part of a popup's border that touches the control which opened it, so the two look joined.
    void FillPopupBorderGap(CDC* pDC, CQKVPopupBar* pPopupBar, int nColor);
    // The double frame of a floating bar in colour 61, with its inner corners set.
    void DrawFloatingBarFrame(CDC* pDC, CRect rc);

protected:
    // A control on a popup bar drawn in this look, its caption and shortcut in clrText.
    CSize DrawPopupControl(CDC* pDC, CQKVControl* pControl, COLORREF clrText);
    // Check-box and radio marks in this look (both 13 x 13).
    CSize DrawOfficeButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                               BOOL bEnabled, BOOL bRadio);
    // The colour of a check mark drawn on colour 36: black, or white when black would not show.
    COLORREF GetCheckMarkColor(BOOL bEnabled) const;
};
