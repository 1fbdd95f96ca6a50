// CQKVDefaultTheme: the classic 3-D look (theme 0, and the theme for any number no other theme takes).
// Bars have raised edges, hot buttons a raised frame, pushed or checked buttons a sunken one, checked
// buttons a dithered face, selected menu items a solid highlight; separators are etched grooves and
// grippers raised ridges.
#pragma once

#include "commandbars/themes/QKVPaintManager.h"

class CQKVControlEdit;

class CQKVDefaultTheme : public CQKVPaintManager
{
    DECLARE_DYNAMIC(CQKVDefaultTheme)

public:
    CQKVDefaultTheme();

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
    virtual void RefreshMetrics() override;
    virtual CSize DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar, BOOL bDraw,
                                     LPVOID lpParam) override;
    virtual CRect GetCommandBarBorders(CQKVCommandBar* pBar) override;
    virtual CSize DrawTearOffGripper(CDC* pDC, CRect rcGripper, BOOL bSelected, BOOL bDraw) override;
    virtual void DrawPopupResizeGripper(CDC* pDC, CRect rcGripper, int nFlags) override;
    virtual void DrawImage(CDC* pDC, CPoint pt, CSize sz, CQKVImageManagerIcon* pImage, BOOL bSelected,
                           BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped,
                           BOOL bToolBarImage = TRUE) override;
    virtual CSize DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw) override;
    virtual int GetCurrentTheme() const override { return 0; }
    virtual CSize GetIconButtonSize(CQKVCommandBar* pBar) override;
    virtual CSize DrawControlEdit(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override;
    virtual CSize DrawControlComboBox(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override;

    // The frame of an edit field and the drop-down button of a combo box, in this look.
    virtual void DrawControlEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected);
    virtual void DrawControlComboButton(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bDropped);
    // The up and down buttons of an edit field with spin buttons.
    virtual void DrawControlEditSpin(CDC* pDC, CQKVControlEdit* pEdit);

    // An 8 x 8 checker of colours 15 and 20 over the rectangle.
    void FillDitherRect(CDC* pDC, LPCRECT lpRect);

public:
    int m_nPopupTextColor;
};
