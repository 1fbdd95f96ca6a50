// CQKVRibbonTheme: the ribbon look (theme 6), the look the application starts with. The Office 2007 theme
// drawing almost every control and bar surface with the style's images: tool-bar buttons, menu items,
// marks, split buttons, bar faces, popup frames and the expand button. It uses a larger ribbon font and
// makes its frame paint manager at once, with the status bar merged into the frame's bottom border.
//
// What only the ribbon knows (controls in ribbon groups, grouped split buttons, the quick access controls
// in a glass caption) the ribbon's own paint manager answers through CQKVRibbonPaintManagerBase.
#pragma once

#include "commandbars/themes/QKVOffice2007Theme.h"

class CQKVRibbonTheme : public CQKVOffice2007Theme
{
    DECLARE_DYNAMIC(CQKVRibbonTheme)

public:
    CQKVRibbonTheme();

    virtual void DrawSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rcButton) override;
    virtual COLORREF GetControlEditBackColor(CQKVControl* pControl) override;
    virtual void FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar) override;
    virtual COLORREF GetControlTextColor(CQKVControl* pControl) override;
    virtual COLORREF GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                           BOOL bPopuped, int barType, int barPosition) override;
    virtual void DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                               BOOL bPopuped, int barType, int barPosition) override;
    virtual CSize DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl,
                                          BOOL bDraw = TRUE) override;
    virtual void AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical) override;
    virtual void RefreshMetrics() override;
    virtual CSize DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar, BOOL bDraw,
                                     LPVOID lpParam) override;
    virtual void DrawPopupResizeGripper(CDC* pDC, CRect rcGripper, int nFlags) override;
    virtual void SetCommandBarRegion(CQKVCommandBar* pCommandBar) override;
    virtual CSize DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                          BOOL bChecked, BOOL bEnabled) override;
    virtual CSize DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                             BOOL bChecked, BOOL bEnabled) override;
    virtual void FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded) override;
    virtual int GetCurrentTheme() const override { return 6; }
    virtual void UpdateFonts() override;
    virtual void DrawCheckMark(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr) override;
    virtual void DrawRadioDot(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr) override;
    virtual void DrawPopupArrow(CDC* pDC, CQKVControl* pControl, int x, int y, BOOL bSelected, BOOL bPopuped,
                                BOOL bEnabled, BOOL bVert) override;
    virtual void DrawSplitButtonPopup(CDC* pDC, CQKVControl* pControl) override;
    virtual void DrawControlPopupGlyph(CDC* pDC, CQKVControl* pControl) override;
    virtual void FillPopupLabel(CDC* pDC, CRect rc) override;
    virtual void DrawKeyboardTip(CDC* pDC, CQKVCommandBarKeyboardTip* pTip, BOOL bSetRegion) override;
    virtual CSize DrawControlComboBox(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override;
    virtual CSize DrawControlEdit(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override;
    virtual void FillStatusBar(CDC* pDC, CQKVStatusBar* pBar) override;
    virtual void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane) override;
    virtual void DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane) override;
    virtual void DrawStatusBarGripper(CDC* pDC, CRect rcClient) override;
    virtual int DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CQKVStatusBarSwitchPane* pPane) override;

    // The states of a split button's command and drop-down parts (-1: nothing drawn).
    static int AFX_CDECL GetSplitCommandState(int nSelected, int nPressed, int nEnabled, int nChecked,
                                              BOOL bPopuped);
    static int AFX_CDECL GetSplitDropDownState(int nSelected, int nPressed, int nEnabled, int nChecked,
                                               BOOL bPopuped);
    // The state of a status-bar switch in the six stacked states of the switch image.
    static int AFX_CDECL GetSwitchState(BOOL bEnabled, BOOL bPressed, BOOL bChecked, BOOL bHot);

protected:
    // State nState of nCount of a style image stretched into rcDest; FALSE when the style has no such image.
    BOOL DrawStyleImage(CDC* pDC, LPCTSTR lpszImage, CRect rcDest, int nState, int nCount, CRect rcMargins,
                        BOOL bTransparent = TRUE);
    // A popup frame's corners cut by a pixel: the region of a window cx x cy.
    static HRGN AFX_CDECL CreateCornerRegion(int cx, int cy);

public:
    COLORREF m_clrEditTextNormal;
    COLORREF m_clrRibbonText;
    COLORREF m_clrRibbonGrayText;
};
