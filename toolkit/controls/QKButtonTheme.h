// The looks of the themed push button: classic (3-D borders, flat or semi-flat, or the Windows visual
// style), Office XP (flat faces in the colour manager's derived colours) and Office 2003 (orange highlight
// gradients and Luna colours). A theme paints the whole button from a DRAWITEMSTRUCT.
#pragma once

#include "controls/QKThemeManager.h"

#include "common/QKVPaintManagerColor.h"
#include "common/QKVWinThemeWrapper.h"

class CQKButton;
class CQKVImageManagerIcon;

// The factory class CQKButton uses by default: theme id 1 Office XP, 2 Office 2003, else classic.
class CQKButtonThemeFactory : public CQKThemeManagerStyleFactory
{
    DECLARE_DYNCREATE(CQKButtonThemeFactory)
public:
    virtual CQKThemeManagerStyle* CreateStyle(int nTheme) override;
};

class CQKButtonTheme : public CQKThemeManagerStyle
{
public:
    CQKButtonTheme();
    virtual ~CQKButtonTheme();

    virtual void RefreshMetrics() override;

    virtual BOOL IsFlatOrThemed(CQKButton* pButton);
    // The Windows visual style paints the button: the button asks for it (qkvButtonVisualStyle) and
    // visual styles are active for version-6 common controls.
    virtual BOOL UsesVisualStyle(CQKButton* pButton);
    virtual BOOL IsIconShown() const { return m_bShowIcon; }
    virtual void ShowIcon(BOOL bShowIcon) { m_bShowIcon = bShowIcon; }
    // The theme's font when set, else the button's own.
    virtual CFont* GetCaptionFont(CQKButton* pButton);
    virtual void SetCaptionFont(CFont* pFont);
    virtual void SetColors(COLORREF clrFace, COLORREF clrHighlightBorder, COLORREF clrShadowBorder,
                           COLORREF clrText);
    virtual void SetFaceColor(COLORREF clrFace);
    virtual COLORREF GetFaceColor();
    virtual void SetHighlightBorderColor(COLORREF clr);
    virtual void SetShadowBorderColor(COLORREF clr);
    virtual void SetLabelColor(COLORREF clr);
    virtual void CentreInClient(CPoint& pt, int cx, int cy, CQKButton* pButton);
    virtual void GetCaptionPos(CPoint& pt, const CRect& rcItem, CSize szText, CQKButton* pButton);
    virtual COLORREF GetCaptionColor(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);
    virtual void PaintCaption(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);
    virtual void GetImagePos(CPoint& pt, const CRect& rcItem, CQKButton* pButton);
    virtual void PaintImage(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);
    virtual BOOL PaintVisualStyleFace(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);
    virtual void PaintFace(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);
    virtual void PaintFocus(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);

    // The button states the looks are drawn from.
    static BOOL AFX_CDECL IsSelected(LPDRAWITEMSTRUCT lpDIS) { return (lpDIS->itemState & ODS_SELECTED) != 0; }
    static BOOL AFX_CDECL IsPressedLook(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);
    static BOOL AFX_CDECL IsHot(CQKButton* pButton);
    static BOOL AFX_CDECL IsDisabled(LPDRAWITEMSTRUCT lpDIS) { return (lpDIS->itemState & ODS_DISABLED) != 0; }
    // The visual style's push-button state for the button.
    static int AFX_CDECL GetVisualStyleState(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton);

protected:
    // The button's icon with where and how large it is drawn; NULL when no image is shown.
    CQKVImageManagerIcon* GetIconToPaint(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton, CPoint& pt, CSize& sz);

public:
    BOOL m_bShowIcon;
    BOOL m_bOffsetHiliteText;
    CFont* m_pFont;
    CQKVPaintManagerColor m_crBack;
    CQKVPaintManagerColor m_crText;
    CQKVPaintManagerColor m_crTextDisabled;
    CQKVPaintManagerColor m_crBorderHilite;
    CQKVPaintManagerColor m_crBorderShadow;
    CQKVPaintManagerColor m_crBorder3DHilite;
    CQKVPaintManagerColor m_crBorder3DShadow;
    CQKVWinThemeWrapper m_themeButton;
};

class CQKButtonThemeOfficeXP : public CQKButtonTheme
{
public:
    explicit CQKButtonThemeOfficeXP(BOOL bUseOfficeFace = FALSE);

    virtual void RefreshMetrics() override;
    virtual BOOL IsFlatOrThemed(CQKButton* pButton) override;
    virtual COLORREF GetCaptionColor(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton) override;
    virtual void PaintImage(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton) override;
    virtual void PaintFace(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton) override;
    virtual void PaintFocus(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton) override;

    virtual void SetOfficeFace(BOOL bUseOfficeFace);
    virtual void SetPushedFaceColor(COLORREF clr) { m_crBackPushed.SetCustomValue(clr); }
    virtual void SetHotFaceColor(COLORREF clr) { m_crBackHot.SetCustomValue(clr); }
    virtual void SetPushedLabelColor(COLORREF clr) { m_crTextPushed.SetCustomValue(clr); }
    virtual void SetHotLabelColor(COLORREF clr) { m_crTextHot.SetCustomValue(clr); }

protected:
    // The default push button's double frame in the highlight colour.
    void PaintDefaultFrame(CDC* pDC, CRect rc, CQKButton* pButton);

public:
    BOOL m_bOfficeFace;
    BOOL m_bFadedIcon;
    BOOL m_bShadowIcon;
    CQKVPaintManagerColor m_crBackPushed;
    CQKVPaintManagerColor m_crBackHot;
    CQKVPaintManagerColor m_crTextPushed;
    CQKVPaintManagerColor m_crTextHot;
    CQKVPaintManagerColor m_crBackChecked;
};

class CQKButtonThemeOffice2003 : public CQKButtonThemeOfficeXP
{
public:
    explicit CQKButtonThemeOffice2003(BOOL bUseOfficeFace = FALSE);

    virtual void RefreshMetrics() override;
    virtual void PaintImage(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton) override;
    virtual void PaintFace(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton) override;
};
