// CQKVOffice2003Theme: the Office 2003 look (theme 2). The Office XP drawing with colour: gradient dock
// bars and tool bars with rounded ends and a shadow line, dotted grippers, orange gradients for hot,
// pushed and checked controls while a Windows colour scheme (blue, olive, silver) applies, and colours
// derived from the system colours on any other scheme.
#pragma once

#include <framework/ImageList.h>

#include "commandbars/themes/QKVOfficeTheme.h"

class CQKVOffice2003Theme : public CQKVOfficeTheme
{
    DECLARE_DYNAMIC(CQKVOffice2003Theme)

public:
    CQKVOffice2003Theme();
    virtual ~CQKVOffice2003Theme();

    virtual void FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar) override;
    virtual void DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                               BOOL bPopuped, int barType, int barPosition) override;
    virtual CSize DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw = TRUE) override;
    virtual CSize DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl,
                                          BOOL bDraw = TRUE) override;
    virtual void FillDockBar(CDC* pDC, CQKVDockBar* pBar) override;
    virtual void RefreshMetrics() override;
    virtual CSize DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar, BOOL bDraw,
                                     LPVOID lpParam) override;
    virtual CRect GetCommandBarBorders(CQKVCommandBar* pBar) override;
    virtual CSize DrawTearOffGripper(CDC* pDC, CRect rcGripper, BOOL bSelected, BOOL bDraw) override;
    virtual CSize DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw) override;
    virtual void FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded) override;
    virtual int GetCurrentTheme() const override { return 2; }
    virtual void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane) override;
    virtual void DrawStatusBarGripper(CDC* pDC, CRect rcClient) override;
    virtual void FillMessageBar(CDC* pDC, CQKVMessageBar* pBar) override;

    // A floating bar drawn with the tool-bar gradient: not flat and dockable somewhere.
    virtual BOOL IsGradientFloatingBar(CQKVCommandBar* pBar);

    // The round background of a popup's expand item, shaded between the expand-glyph colours.
    void CreateGlyphImage();
    CImageList* GetGlyphImageList() { return &m_ilGlyph; }
    BOOL IsLunaColors() const { return m_bLunaTheme; }

protected:
    // The dock-bar gradient left to right over rc, at least half a screen wide so short bars keep their
    // colours; only the part inside lpClip is painted.
    void FillDockBarGradient(CDC* pDC, CRect rc, LPCRECT lpClip);
    // Fills rc with the gradient behind pBar's parent dock bar, as that bar shows it.
    void FillParentDockBarGradient(CDC* pDC, CQKVCommandBar* pBar, CRect rc);
    void GradientFill(CDC* pDC, CRect rc, const CQKVPaintManagerColorGradient& grc, BOOL bHorz,
                      LPCRECT lpClip = NULL);
    // The expand button's dash and arrow (and the chevrons of hidden controls) over a light copy.
    void DrawExpandButtonGlyph(CDC* pDC, CRect rc, BOOL bVert, BOOL bHidden, COLORREF clrGlyph);

public:
    CQKVPaintManagerColorGradient m_grcDockBar;
    CQKVPaintManagerColorGradient m_grcToolBar;
    CQKVPaintManagerColorGradient m_grcExpandButton;
    CQKVPaintManagerColorGradient m_grcExpandGlyph;
    CQKVPaintManagerColorGradient m_grcMenuExpandedGripper;
    CQKVPaintManagerColorGradient m_grcMenuGripper;
    CQKVPaintManagerColorGradient m_grcPopupOpen;
    CQKVPaintManagerColor m_clrCommandBarShadow;
    CQKVPaintManagerColor m_clrStatusPane;
    CQKVPaintManagerColor m_clrTearOffGripper;
    BOOL m_bLunaTheme;
    BOOL m_bPlainSeparators;
    CImageList m_ilGlyph;
    CQKVPaintManagerColorGradient m_grcLunaChecked;
    CQKVPaintManagerColorGradient m_grcLunaPushed;
    CQKVPaintManagerColorGradient m_grcLunaSelected;
};
