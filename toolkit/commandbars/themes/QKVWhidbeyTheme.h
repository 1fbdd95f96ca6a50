// CQKVWhidbeyTheme (theme 4) and CQKVVisualStudio2008Theme (theme 7): the development-environment looks.
// Whidbey keeps the Office 2003 gradient bars in neutral colours chosen by the Windows colour scheme but
// not its orange highlights, and draws separators without a light line. Visual Studio 2008 adds rounded
// selection rectangles in menus, a framed hot item on the menu bar, an icon column with a separator line
// and a full colour set for the Aero scheme.
#pragma once

#include "commandbars/themes/QKVOffice2003Theme.h"

class CQKVWhidbeyTheme : public CQKVOffice2003Theme
{
    DECLARE_DYNAMIC(CQKVWhidbeyTheme)

public:
    CQKVWhidbeyTheme();

    virtual void RefreshMetrics() override;
    virtual int GetCurrentTheme() const override { return 4; }
};

class CQKVVisualStudio2008Theme : public CQKVWhidbeyTheme
{
    DECLARE_DYNAMIC(CQKVVisualStudio2008Theme)

public:
    CQKVVisualStudio2008Theme();

    virtual COLORREF GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                           BOOL bPopuped, int barType, int barPosition) override;
    virtual void DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                               BOOL bPopuped, int barType, int barPosition) override;
    virtual CSize DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl,
                                          BOOL bDraw = TRUE) override;
    virtual void AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical) override;
    virtual void RefreshMetrics() override;
    virtual CRect GetCommandBarBorders(CQKVCommandBar* pBar) override;
    virtual void FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded) override;
    virtual int GetCurrentTheme() const override { return 7; }

    // The pixel becomes clr mixed with what is there by nAlpha / 255 (clr itself at 255).
    static void AFX_CDECL BlendPixel(CDC* pDC, int x, int y, COLORREF clr, int nAlpha);

public:
    CQKVPaintManagerColorGradient m_grcPopupSelection;
    CQKVPaintManagerColor m_clrPopupSelectionBorder;
    CQKVPaintManagerColor m_clrPopupSelectionText;
};
