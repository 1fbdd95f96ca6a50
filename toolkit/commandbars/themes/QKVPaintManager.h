// CQKVPaintManager: the base of every command-bar theme.
//
// One object of a concrete theme measures and draws everything the command bars show: controls on tool
// bars, menu bars and popups, bar backgrounds, grippers, separators, dock bars, special buttons and the
// popup animations; it answers the layout questions of the bars (fonts, text height, icon-button size,
// borders, split-button parts). It owns the 63-entry colour table, the fonts and the metrics all themes
// share, the gallery, slider and progress paint managers and the drop-shadow manager of popups.
//
// The process uses one global paint manager chosen by a theme number (SetTheme); a command-bars object or
// a single bar may hold its own. The factory makes the looks built here; a creator plugged in with
// SetThemeCreator takes a number's place. The frame paint manager of the frame skin is made here; the
// ribbon paint managers come from a creator the ribbon library registers, through the small interface
// below, so nothing here depends on the ribbon.
// Split over QKVPaintManager.cpp and QKVPaintManager{Bars,Controls,StatusBar}.cpp.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Gdi.h>
#include <framework/Geometry.h>
#include <framework/String.h>

#include "common/QKVColorManager.h"
#include "common/QKVPaintManagerColor.h"
#include "common/QKVWinThemeWrapper.h"
#include "commandbars/bars/QKVCommandBarsDefines.h"
#include "commandbars/themes/QKVControlGalleryPaintManager.h"
#include "commandbars/themes/QKVProgressPaintManager.h"
#include "commandbars/themes/QKVScrollBarPaintManager.h"

class CQKVControl;
class CQKVCommandBar;
class CQKVCommandBars;
class CQKVDockBar;
class CQKVPopupBar;
class CQKVShadowManager;
class CQKVStatusBar;
class CQKVStatusBarPane;
class CQKVStatusBarSwitchPane;
class CQKVImageManagerIcon;
class CQKVPaintManager;
class CQKVFramePaintManager;
class CQKVCommandBarKeyboardTip;
class CQKVMessageBar;
class CQKVMessageBarButton;

// A font that a refresh rebuilds from the system metrics while its standard flag is set.
class CQKVPaintManagerFont : public CFont
{
public:
    CQKVPaintManagerFont() : m_bStandardFont(TRUE) {}
    void SetStandardFont(BOOL bStandard) { m_bStandardFont = bStandard; }
    BOOL IsStandardFont() const { return m_bStandardFont; }
    // Replaces the handle unless the font keeps its own (standard flag cleared and a handle present).
    void SetStandardFontIndirect(const LOGFONT* pLogFont);
    // Sets a font of the caller's that refreshes keep.
    void SetCustomFont(const LOGFONT* pLogFont);

protected:
    BOOL m_bStandardFont;
};

// What the command bars ask of the ribbon's paint manager (registered by the ribbon library).
class CQKVRibbonPaintManagerBase : public CCmdTarget
{
public:
    virtual void RefreshMetrics() {}
    // Draws the entry of a control in a ribbon group; FALSE leaves it to the command-bar paint manager.
    virtual BOOL DrawGroupedControlEntry(CDC* pDC, CQKVControl* pControl) { (void)pDC; (void)pControl; return FALSE; }
    virtual BOOL DrawGroupedSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rc)
    {
        (void)pDC; (void)pControl; (void)rc;
        return FALSE;
    }
    // Ribbon controls that the themes colour apart: quick access controls and reduced-group buttons.
    virtual BOOL IsQuickAccessControl(CQKVControl* pControl) { (void)pControl; return FALSE; }
    virtual BOOL IsGroupPopupButton(CQKVControl* pControl) { (void)pControl; return FALSE; }
};

class CQKVPaintManager : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVPaintManager)

public:
    typedef CQKVPaintManager*(AFX_CDECL* PFNCREATETHEME)();
    // nKind 0: the markup-drawn managers every theme uses; 1: the image-drawn Office 2007 ones.
    typedef CQKVRibbonPaintManagerBase*(AFX_CDECL* PFNCREATERIBBONPAINTMANAGER)(CQKVPaintManager* pOwner, int nKind);
    typedef BOOL(WINAPI* PFNSETLAYEREDWINDOWATTRIBUTES)(HWND, COLORREF, BYTE, DWORD);

    CQKVPaintManager();
    virtual ~CQKVPaintManager();

    // --- the global instance and the theme factory ----------------------------------------------------
    // 1-7 the registered themes, anything else (and an unregistered number) the default theme.
    static CQKVPaintManager* AFX_CDECL CreateTheme(int nTheme);
    // Installs pPaintManager, taking over the caller's reference; the installed one is left alone.
    static void AFX_CDECL SetCustomTheme(CQKVPaintManager* pPaintManager);
    static void AFX_CDECL SetTheme(int nTheme);
    // The global one, made with theme 0 when empty.
    static CQKVPaintManager* AFX_CDECL GetGlobal();
    // The global one as it is (NULL before the first SetTheme).
    static CQKVPaintManager* AFX_CDECL GetGlobalRaw() { return s_pInstance; }
    static void AFX_CDECL Done();
    static void AFX_CDECL SetThemeCreator(int nTheme, PFNCREATETHEME pfnCreate);
    static void AFX_CDECL SetRibbonPaintManagerCreator(PFNCREATERIBBONPAINTMANAGER pfnCreate) { s_pfnCreateRibbon = pfnCreate; }
    // Moves on whenever a paint manager is made or destroyed or its fonts or metrics change; sizes kept from
    // an earlier measuring are only good while it stays.
    static UINT AFX_CDECL GetMetricsGeneration() { return s_nMetricsGeneration; }
    static void AFX_CDECL OnMetricsChanged() { s_nMetricsGeneration++; }
    // Whether a control lies in a ribbon caption on glass (CQKVControl::IsInRibbonCaption); the ribbon library
    // registers the answer, since the command bars do not include the ribbon.
    typedef BOOL (*PFNISCONTROLONGLASS)(const CQKVControl* pControl);
    static void AFX_CDECL SetControlOnGlassTest(PFNISCONTROLONGLASS pfnTest) { s_pfnIsControlOnGlass = pfnTest; }
    static PFNISCONTROLONGLASS AFX_CDECL GetControlOnGlassTest() { return s_pfnIsControlOnGlass; }

    // --- colours, fonts, metrics -------------------------------------------------------------------------
    // Index above 62: the index itself as a colour; else the entry's custom value, else its standard value.
    COLORREF GetColor(int nIndex) const;
    void SetColors(int nCount, const int* pIndices, const COLORREF* pColors);
    CQKVPaintManagerColor& GetColorEntry(int nIndex) { return m_arrColor[nIndex]; }
    BOOL* GetIconsInfo() { return &m_bUseFadedIcons; }
    int GetCurrentSystemTheme() const;
    void SetCurrentSystemTheme(int nTheme) { m_systemTheme = nTheme; }
    void SetCommandBarsFontIndirect(LOGFONT* pLogFont, BOOL bUseStandardFont = FALSE);
    int GetTextHeight() const { return m_nTextHeight; }
    int GetControlHeight() const;
    int GetSplitDropDownHeight() const;
    CSize GetAutoIconSize(BOOL bLarge) const;
    CSize GetControlSize(CQKVControl* pControl, CSize sz, BOOL bVertical) const;
    CSize GetControlIconSize(CQKVControl* pControl) const;
    static CSize AFX_CDECL GetStretchIconSize(CQKVImageManagerIcon* pImage, CSize szIcon);
    CFont* GetRegularFont() { return &m_fontRegular; }
    CFont* GetRegularBoldFont() { return &m_fontRegularBold; }
    CFont* GetIconFont() { return &m_fontIcon; }
    CFont* GetIconBoldFont() { return &m_fontIconBold; }
    CFont* GetSmCaptionFont() { return &m_fontSmCaption; }
    CFont* GetStatusFont() { return &m_fontStatus; }
    CQKVShadowManager* GetShadowManager() const { return m_pShadowManager; }
    PFNSETLAYEREDWINDOWATTRIBUTES GetSetLayeredWindowAttributes() const { return m_pfnSetLayeredWindowAttributes; }
    int GetTheme() const { return m_themeCurrent; }

    // --- drawing helpers shared with the themes ----------------------------------------------------------
    void Draw3dRect(CDC* pDC, CRect rc, int nTopLeft, int nBottomRight);
    void Rectangle(CDC* pDC, CRect rc, int nPen, int nBrush);
    void DrawLine(CDC* pDC, int x0, int y0, int x1, int y1, int nPen);
    static void AFX_CDECL Line(CDC* pDC, int x0, int y0, int x1, int y1);
    static void AFX_CDECL HorizontalLine(CDC* pDC, int x0, int y, int x1, COLORREF clr);
    static void AFX_CDECL VerticalLine(CDC* pDC, int x, int y0, int y1, COLORREF clr);
    static void AFX_CDECL DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr);
    void GradientFillClipped(CDC* pDC, LPCRECT lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz, LPCRECT lpRectClip);
    static CString AFX_CDECL StripMnemonics(CString str);
    static BOOL AFX_CDECL FontExists(LPCTSTR lpszFaceName);
    static void AFX_CDECL SplitString(const CString& str, CString& strFirstRow, CString& strSecondRow);
    static void AFX_CDECL DrawTextOnGlass(CDC* pDC, CString str, LPRECT lpRect, UINT nFormat, BOOL bGlass);
    static void AFX_CDECL SetRectAlphaOpaque(CDC* pDC, CRect rc);
    // A region made of the rectangles (bounds 0, 0, cx, cy), for window regions; NULL when it cannot be made.
    static HRGN AFX_CDECL CreateRegionFromRects(const RECT* pRects, int nCount, int cx, int cy);
    void DrawAntialiasedCircle(CDC* pDC, CRect rc, COLORREF clrEdge, COLORREF clrFill);
    static void AFX_CDECL BlendPixel(CDC* pDC, int x, int y, COLORREF clrA, COLORREF clrB, double fFactor);
    // Each of red, green and blue = (second * factor + first * (255 - factor)) / 256.
    static void AFX_CDECL AlphaBlendBits(LPBYTE pDest, const BYTE* pFirst, int cx, int cy, const BYTE* pSecond,
                                         int nFactor);

    // Measures (draw FALSE) or draws a control: edits, combo boxes, popup-bar and tool-bar controls.
    CSize DrawControl(CDC* pDC, CQKVControl* pControl, BOOL bDraw = TRUE);
    CSize DrawControlCaption(CDC* pDC, CQKVControl* pControl, CRect rcText, BOOL bDraw, BOOL bVert, BOOL bCentered,
                             BOOL bTriangled);
    CSize DrawControlCaptionAfterIcon(CDC* pDC, CQKVControl* pControl, CRect rc, BOOL bDraw, BOOL bTriangled,
                                      CSize szButton, BOOL bHasImage);
    CSize DrawLargeButtonCaption(CDC* pDC, CQKVControl* pControl, CRect rcCaption, BOOL bDraw, BOOL bVert,
                                 BOOL bTriangled);
    void DrawControlCaptionLine(CDC* pDC, CQKVControl* pControl, const CString& strText, const CString& strStripped,
                                CRect rcText, BOOL bVert, BOOL bCentered);

    // --- virtual operations, in their slot order ---------------------------------------------------------
    virtual CSize DrawControlPopupParent(CDC* pDC, CQKVControl* pControl, BOOL bDraw);
    virtual CSize DrawControlToolbarParent(CDC* pDC, CQKVControl* pControl, BOOL bDraw);
    virtual void DrawSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rcButton) = 0;
    // Edit fields and combo boxes: the label (on popups the menu-item look) and, when measuring, the
    // height, the label width and a combo's drop-down button width, which the controls keep. The themes
    // draw the field after the base.
    virtual CSize DrawControlComboBox(CDC* pDC, CQKVControl* pControl, BOOL bDraw);
    virtual COLORREF GetControlEditBackColor(CQKVControl* pControl);
    virtual CSize DrawControlEdit(CDC* pDC, CQKVControl* pControl, BOOL bDraw);
    virtual CSize DrawListBoxControl(CDC* pDC, CQKVControl* pControl, CRect rcButton, BOOL bSelected, BOOL bDraw,
                                     CQKVCommandBars* pCommandBars = NULL) = 0;
    virtual void FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar) = 0;
    virtual void DrawControlEntry(CDC* pDC, CQKVControl* pControl);
    virtual COLORREF GetControlTextColor(CQKVControl* pControl);
    virtual COLORREF GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped,
                                           int barType, int barPosition) = 0;
    virtual void DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                               BOOL bPopuped, int barType, int barPosition) = 0;
    virtual CSize DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw = TRUE);
    virtual CSize DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl, BOOL bDraw = TRUE) = 0;
    virtual void AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical) = 0;

    // Status bar (QKVPaintManagerStatusBar.cpp): a pane's content (background colour, button face, icon,
    // text), the pane edges and group separators, the size gripper and the background. bGripperPane: the
    // pane next to the size gripper (the last visible one).
    virtual void DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane);
    // The face of a hot, pressed or pop-out button pane; FALSE when it has none.
    virtual BOOL DrawStatusBarPaneButton(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane);
    // Without a DC the switches are given their widths and the total is returned; drawing returns 0.
    virtual int DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CQKVStatusBarSwitchPane* pPane);
    virtual void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane);
    virtual void DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane);
    virtual void DrawStatusBarGripper(CDC* pDC, CRect rcClient);
    virtual void FillDockBar(CDC* pDC, CQKVDockBar* pBar);
    // Message bar: the bar with its framed message area, and one of its buttons.
    virtual void FillMessageBar(CDC* pDC, CQKVMessageBar* pBar);
    virtual void DrawMessageBarButton(CDC* pDC, CQKVMessageBarButton* pButton);
    virtual void FillStatusBar(CDC* pDC, CQKVStatusBar* pBar);

    virtual void RefreshMetrics();
    virtual CSize DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar, BOOL bDraw,
                                     LPVOID lpParam);
    virtual CRect GetCommandBarBorders(CQKVCommandBar* pBar);
    virtual CSize DrawTearOffGripper(CDC* pDC, CRect rcGripper, BOOL bSelected, BOOL bDraw) = 0;
    virtual void DrawPopupResizeGripper(CDC* pDC, CRect rcGripper, int nFlags) = 0;
    virtual void DrawImage(CDC* pDC, CPoint pt, CSize sz, CQKVImageManagerIcon* pImage, BOOL bSelected,
                           BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped, BOOL bToolBarImage = TRUE) = 0;
    virtual CSize DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw) = 0;
    virtual CRect GetSplitButtonCommandRect(CQKVControl* pButton);
    virtual void SetCommandBarRegion(CQKVCommandBar* pCommandBar) { (void)pCommandBar; }
    virtual CSize DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                                          BOOL bEnabled);
    virtual CSize DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                             BOOL bChecked, BOOL bEnabled);
    virtual void FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded)
    {
        (void)pDC; (void)x; (void)y; (void)cx; (void)cy; (void)bExpanded;
    }
    virtual int GetCurrentTheme() const = 0;
    virtual CFont* GetControlFont(CQKVControl* pControl);
    virtual CFont* GetCommandBarFont(CQKVCommandBar* pCommandBar);
    virtual int GetControlTextOrientation(CQKVControl* pControl);
    virtual void UpdateFonts();
    virtual void UpdateColors();
    virtual void DrawCheckMark(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr);
    virtual void DrawRadioDot(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr);
    virtual void DrawDropDownArrow(CDC* pDC, CRect rc, COLORREF clr);
    virtual void DrawPopupArrow(CDC* pDC, CQKVControl* pControl, int x, int y, BOOL bSelected, BOOL bPopuped,
                                BOOL bEnabled, BOOL bVert);
    virtual void AnimatePopupBar(CDC* pDestDC, CDC* pSrcDC, CRect rcWindow, int nAnimationType);
    virtual void AnimateExpandingPopup(CQKVPopupBar* pPopupBar, CDC* pDestDC, CDC* pSrcDC, BOOL bExpandDown);
    virtual void UpdateRTLCaption(CString& strCaption) { (void)strCaption; }
    virtual int GetPopupBarGripperWidth(CQKVCommandBar* pBar);
    virtual CQKVControlGalleryPaintManager* GetGalleryPaintManager() const { return m_pGalleryPaintManager; }
    virtual CQKVSliderPaintManager* GetSliderPaintManager() const { return m_pSliderPaintManager; }
    virtual CQKVProgressPaintManager* GetProgressPaintManager() const { return m_pProgressPaintManager; }
    virtual CQKVFramePaintManager* CreateFramePaintManager();
    virtual CQKVRibbonPaintManagerBase* CreateRibbonPaintManager();
    // The MDI client area.
    virtual void FillWorkspace(CDC* pDC, CRect rc);
    // A key tip: drawn into its client rectangle, or (bSetRegion, no DC needed) its window shaped.
    virtual void DrawKeyboardTip(CDC* pDC, CQKVCommandBarKeyboardTip* pTip, BOOL bSetRegion);
    virtual BOOL IsFlatToolBar(CQKVCommandBar* pBar);
    virtual CSize GetIconButtonSize(CQKVCommandBar* pBar);
    virtual int DrawControlText(CDC* pDC, const CString& str, CRect* prc, UINT nFlags, BOOL bDraw, BOOL bSelected,
                                BOOL bEnabled);

    // --- not virtual -------------------------------------------------------------------------------------
    CSize DrawButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked, BOOL bEnabled,
                         BOOL bRadio);
    // The visual style draws the status bar: the option is on and the style is active.
    BOOL IsStatusBarThemed();
    CQKVRibbonPaintManagerBase* GetRibbonPaintManager() const { return m_pRibbonPaintManager; }
    CQKVFramePaintManager* GetFramePaintManager() const { return m_pFramePaintManager; }

protected:
    // The creator of the ribbon manager of kind nKind, once.
    CQKVRibbonPaintManagerBase* CreateRibbonPaintManagerOfKind(int nKind);
    int GetPopupTextGap() const { return m_nPopupBarTextPadding; }
    // The label width an edit field or combo box keeps (0 for other controls).
    static int AFX_CDECL GetFieldLabelWidth(CQKVControl* pControl);
    // Switch nIndex's icon centred in its button, in the switch's state.
    void DrawStatusBarSwitchIcon(CDC* pDC, CRect rcSwitch, CQKVStatusBarSwitchPane* pPane, int nIndex);
    // The black cross of the message bar's close button.
    void DrawMessageBarCloseGlyph(CDC* pDC, CRect rc);
    // The twin body of DrawControlEdit and DrawControlComboBox.
    CSize DrawControlEditOrCombo(CDC* pDC, CQKVControl* pControl, BOOL bDraw, BOOL bComboBox);

public:
    COLORREF m_clrStatusTextColor;
    COLORREF m_clrMessageBarText;
    CQKVPaintManagerColorGradient m_clrDisabledIcon;
    CQKVPaintManagerColor m_clrFloatingGripper;
    CQKVPaintManagerColor m_clrFloatingGripperText;
    BOOL m_bThickCheckMark;
    BOOL m_bShowShadow;
    BOOL m_bThemedStatusBar;
    BOOL m_bThemedCheckBox;
    BOOL m_bClearTypeTextQuality;
    BOOL m_bFlatToolBar;
    BOOL m_bFlatMenuBar;
    int m_nPopupBarTextPadding;
    BOOL m_bFullRowPopupHighlight;
    BOOL m_bEnableAnimation;
    BOOL m_bTightCaptionSpacing;
    BOOL m_bShowLabelIconColumn;
    BOOL m_bSplitLargeCaptions;
    CQKVPaintManagerFont m_fontSmCaption;
    CQKVPaintManagerFont m_fontIcon;
    CQKVPaintManagerFont m_fontIconBold;
    CQKVPaintManagerFont m_fontStatus;
    int m_nSplitButtonDropDownWidth;
    int m_nSplitButtonPopupWidth;
    BOOL m_bAutoResizeIcons;
    int m_nStatusBarMinHeight;

protected:
    CQKVControlGalleryPaintManager* m_pGalleryPaintManager;
    CQKVSliderPaintManager* m_pSliderPaintManager;
    CQKVProgressPaintManager* m_pProgressPaintManager;
    CQKVRibbonPaintManagerBase* m_pRibbonPaintManager;
    CQKVFramePaintManager* m_pFramePaintManager;
    PFNSETLAYEREDWINDOWATTRIBUTES m_pfnSetLayeredWindowAttributes;

public:
    CRect m_rcStatusBarBorder;
    BOOL m_bUseOfficeFont;
    CString m_strOfficeFont;
    int m_nTextHeight;
    CFont m_fontRegular;
    CFont m_fontRegularBold;
    CFont m_fontVert;
    CFont m_fontVertBold;
    int m_nEditHeight;
    int m_nFontHeight;
    BOOL m_bUseStandardFont;
    BOOL m_bEmbossedDisabledText;
    CQKVWinThemeWrapper m_themeStatusBar;
    CQKVWinThemeWrapper m_themeButton;
    int m_themeCurrent;
    BOOL m_bUseFadedIcons;
    BOOL m_bUseDisabledIcons;
    BOOL m_bIconsWithShadow;
    BOOL m_bCreateDisabledIcons;
    int m_nAnimationSteps;
    int m_nAnimationTime;
    int m_bShowKeyboardCues;
    CQKVPaintManagerColor m_arrColor[QKV_COLOR_COUNT];
    int m_systemTheme;

protected:
    CQKVShadowManager* m_pShadowManager;

    static CQKVPaintManager* s_pInstance;
    static PFNCREATETHEME s_pfnCreateTheme[8];
    static PFNCREATERIBBONPAINTMANAGER s_pfnCreateRibbon;
    static PFNISCONTROLONGLASS s_pfnIsControlOnGlass;
    static UINT s_nMetricsGeneration;

private:
    // The steps of DrawControlToolbarParent, in order, and what they share.
    struct CToolbarControlDraw;
    void BeginToolbarControl(CQKVControl* pControl, BOOL bDraw, CToolbarControlDraw& c);
    void DrawToolbarImage(CDC* pDC, const CToolbarControlDraw& c, CPoint pt);
    CSize DrawToolbarCheckControl(CDC* pDC, const CToolbarControlDraw& c);
    void DrawToolbarControlBackground(CDC* pDC, const CToolbarControlDraw& c);
    CSize DrawToolbarLargeButton(CDC* pDC, const CToolbarControlDraw& c);
    CSize DrawToolbarTextBelowIcon(CDC* pDC, const CToolbarControlDraw& c);
    void DrawToolbarIconAtLeft(CDC* pDC, const CToolbarControlDraw& c);
    CSize DrawToolbarCaptionAfterIcon(CDC* pDC, const CToolbarControlDraw& c);
};
