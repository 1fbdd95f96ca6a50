// CQKVNativeXPTheme: the look of the Windows visual styles (theme 3). Bars look like the system's rebars
// and tool bars, buttons like tool-bar buttons, popups like system menus where the style has themed
// menus. Whenever visual styles are not active every operation draws the default theme.
#pragma once

#include "commandbars/themes/QKVDefaultTheme.h"

class CQKVNativeXPTheme : public CQKVDefaultTheme
{
    DECLARE_DYNAMIC(CQKVNativeXPTheme)

public:
    CQKVNativeXPTheme();
    virtual ~CQKVNativeXPTheme();

    virtual void DrawSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rcButton) override;
    virtual void FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar) override;
    virtual void DrawControlEntry(CDC* pDC, CQKVControl* pControl) override;
    virtual COLORREF GetControlTextColor(CQKVControl* pControl) override;
    virtual COLORREF GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                           BOOL bPopuped, int barType, int barPosition) override;
    virtual void DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                               BOOL bPopuped, int barType, int barPosition) override;
    virtual CSize DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw = TRUE) override;
    virtual CSize DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl,
                                          BOOL bDraw = TRUE) override;
    virtual void AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical) override;
    virtual void FillDockBar(CDC* pDC, CQKVDockBar* pBar) override;
    virtual void RefreshMetrics() override;
    virtual CSize DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar, BOOL bDraw,
                                     LPVOID lpParam) override;
    virtual CSize DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw) override;
    virtual void FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded) override;
    virtual int GetCurrentTheme() const override { return 3; }
    virtual void DrawCheckMark(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr) override;
    virtual void DrawRadioDot(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr) override;
    virtual int GetPopupBarGripperWidth(CQKVCommandBar* pBar) override;
    virtual void DrawControlEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected) override;
    virtual void DrawControlComboButton(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bDropped) override;
    virtual void DrawControlEditSpin(CDC* pDC, CQKVControlEdit* pEdit) override;

    // The rebar and the tool-bar classes are both active.
    BOOL IsThemed();
    // The rebar picture behind pWnd, continued from pReference's (pWnd itself when NULL).
    void FillRebarBackground(CDC* pDC, CWnd* pWnd, CWnd* pReference);
    BOOL IsMenuThemed() { return m_themeMenu.IsAppThemed(); }

public:
    CQKVWinThemeWrapper m_themeRebar;
    CQKVWinThemeWrapper m_themeToolbar;
    CQKVWinThemeWrapper m_themeComboBox;
    CQKVWinThemeWrapper m_themeWindow;
    CQKVWinThemeWrapper m_themeSpin;
    CQKVWinThemeWrapper m_themeMenu;
    COLORREF m_clrEdgeShadowColor;
    COLORREF m_clrEdgeHighLightColor;
    BOOL m_bFlatMenus;
};
