// The look of the docking panes: colours, caption fonts and metrics, the drawing of tab groups (fill, caption,
// caption buttons, tab row) and splitter bars, and the caption and client rectangles the containers lay out
// with. It owns the two tab paint managers of tab groups and of auto-hide panels. Reference-counted; the
// manager holds exactly one, of a theme class (QKVDockingPaneThemes.h).
//
// Colour arguments are colour indices: 0-62 select the colour table (1-29 the system colours of the same
// number, 30-62 the colour manager's toolkit colours), a larger value is itself a COLORREF.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

#include "common/QKVPaintManagerColor.h"
#include "common/QKVWinThemeWrapper.h"

#include <framework/CmdTarget.h>
#include <framework/Gdi.h>
#include <framework/Geometry.h>

class CQKVDockingPaneMiniWnd;
class CQKVDockingPaneSidePanel;
class CQKVDockingPaneSplitterWnd;
class CQKVDockingPaneTabbedContainer;
class CQKVTabPaintManager;

#define QKV_DOCKINGPANE_COLOR_COUNT 63

// The looks the manager's SetTheme makes (QKVDockingPaneThemes.h has their classes); any other number gives
// the default look.
enum QKVDockingPaneTheme
{
    qkvPaneThemeDefault = 0,
    qkvPaneThemeOffice = 1,
    qkvPaneThemeOffice2003 = 2,
    qkvPaneThemeNativeXP = 3,
    qkvPaneThemeGrippered = 4,
    qkvPaneThemeVisio = 5,
    qkvPaneThemeWhidbey = 6,
    qkvPaneThemeShortcutBar2003 = 7,
    qkvPaneThemeExplorer = 8,
    qkvPaneThemeVisualStudio2005 = 9,
    qkvPaneThemeOffice2007 = 10,
    qkvPaneThemeWord2007 = 11,
    qkvPaneThemeOutlook2007 = 12,
};

// Splitter style bits: the first face bit decides the face, the grip bits add to it.
enum QKVDockingPaneSplitterStyle
{
    qkvPaneSplitterFlat = 0x01,
    qkvPaneSplitter3D = 0x02,
    qkvPaneSplitterGradient = 0x04,
    qkvPaneSplitterGradientVert = 0x08,
    qkvPaneSplitterSoft3D = 0x100,
    qkvPaneSplitterDots = 0x200,
};

// Slices of one gradient spanning the parent window (at least half the screen wide for a horizontal one), so
// that bars drawn separately line up.
void FillGradientByParent(CDC* pDC, CRect rc, HWND hWnd, HWND hWndParent, const CQKVPaintManagerColorGradient& grc,
                          BOOL bHorz);

class CQKVDockingPanePaintManager : public CCmdTarget
{
public:
    CQKVDockingPanePaintManager();
    ~CQKVDockingPanePaintManager() override;

    // Fill, the tab row when shown, then the caption when shown.
    virtual void DrawPane(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc);
    // Side panels: each theme draws them; the caption is a strip along the panel's edge, the client rectangle
    // what the border and caption leave.
    virtual void DrawSidePanel(CDC* pDC, CQKVDockingPaneSidePanel* pPanel, CRect rc);
    virtual CRect GetSidePanelCaptionRect(const CQKVDockingPaneSidePanel* pPanel);
    // Every theme draws its own caption.
    virtual void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) = 0;
    // Lays the visible buttons out from the far end of the caption and trims the caption by their room.
    virtual void DrawCaptionButtons(CDC* pDC, CQKVDockingPaneCaptionButtons* pButtons, CRect& rcCaption,
                                    COLORREF clr, int nButtonSize, int nButtonGap, BOOL bVertical);
    virtual void DrawCaptionButton(CDC* pDC, CQKVDockingPaneCaptionButton* pButton, COLORREF clrButton);
    virtual void RefreshMetrics();
    virtual void AdjustSidePanelClientRect(const CQKVDockingPaneSidePanel* pPanel, CRect& rc);
    // The client rectangle of a tab group (caption and tab row removed); with bApply the tab row is laid out.
    virtual int AdjustClientRect(CQKVDockingPaneTabbedContainer* pPane, CRect& rect, BOOL bApply);
    virtual void AdjustSidePanelCaptionRect(const CQKVDockingPaneSidePanel* pPanel, CRect& rc);
    virtual void AdjustCaptionRect(const CQKVDockingPaneTabbedContainer* pPane, CRect& rc);
    virtual CRect GetCaptionGripperRect(const CQKVDockingPaneTabbedContainer* pPane);
    // The border and caption of a themed floating frame (rc is its window rectangle at (0, 0)).
    virtual void DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc);
    virtual void DrawSplitter(CDC* pDC, CQKVDockingPaneSplitterWnd* pSplitter);
    virtual void DrawCaptionButtonGlyph(CDC* pDC, CQKVDockingPaneCaptionButton* pButton, CPoint pt, COLORREF clr);

    COLORREF GetColor(int nIndex) const;
    // 0 none, 1 blue, 2 olive, 3 silver (the colour manager's numbers).
    int GetCurrentSystemTheme() const;
    void SetCaptionFontIndirect(LOGFONT* pLogFont, BOOL bUseSystemFont = FALSE);
    void SetColors(int cElements, const int* pIndices, const COLORREF* pColors);
    CQKVTabPaintManager* GetTabPaintManager() const { return m_pTabPaintManager; }
    CQKVTabPaintManager* GetPanelPaintManager() const { return m_pPanelPaintManager; }

    int GetCaptionHeight() const { return m_nCaptionHeight; }
    CFont* GetCaptionFont(BOOL bVertical = FALSE) { return bVertical ? &m_fntCaptionVertical : &m_fntCaption; }
    CRect GetCaptionMargins() const { return m_rcCaptionMargin; }
    int GetSplitterSize() const { return m_nSplitterSize; }
    // How far a bar window reaches into its neighbours: the indent while captions are shown.
    int GetSplitterExtension() const { return m_bShowCaption ? m_nSplitterIndent : 0; }
    BOOL IsShowCaption() const { return m_bShowCaption; }
    void ShowCaption(BOOL bShowCaption) { m_bShowCaption = bShowCaption; }
    BOOL IsAlwaysShowTabs() const { return m_bAlwaysShowTabs; }
    void AlwaysShowTabs(BOOL bShow) { m_bAlwaysShowTabs = bShow; }
    int GetCurrentTheme() const { return m_nTheme; }
    void SetCurrentTheme(int nTheme) { m_nTheme = nTheme; }

public:
    BOOL m_bBoldCaptionFont;
    BOOL m_bHighlightActiveCaption;
    int m_nSplitterSize;
    BOOL m_bShowCaption;
    BOOL m_bAlwaysShowTabs;
    BOOL m_bDrawCaptionIcon;
    int m_nSplitterIndent;
    CQKVPaintManagerColor m_clrSplitterGripper;
    CQKVPaintManagerColor m_clrSplitter;
    CQKVPaintManagerColorGradient m_clrSplitterGradient;
    CQKVPaintManagerColorGradient m_clrNormalCaption;
    CQKVPaintManagerColorGradient m_clrActiveCaption;
    CQKVPaintManagerColor m_clrNormalCaptionText;
    CQKVPaintManagerColor m_clrActiveCaptionText;
    CQKVPaintManagerColor m_clrDisabledCaptionText;
    int m_nCaptionButtonStyle;
    DWORD m_dwSplitterStyle;

protected:
    int m_nCaptionHeight;

public:
    int m_nCaptionFontGap;

protected:
    CFont m_fntCaption;
    CFont m_fntCaptionVertical;

public:
    BOOL m_bUseTahoma;
    BOOL m_bUseSystemFont;

protected:
    CQKVTabPaintManager* m_pTabPaintManager;
    CQKVTabPaintManager* m_pPanelPaintManager;
    COLORREF m_arrColor[QKV_DOCKINGPANE_COLOR_COUNT];
    int m_nTheme;

public:
    CString m_strCaptionFontFace;
    CRect m_rcCaptionMargin;
    int m_systemTheme;

protected:
    CQKVWinThemeWrapper m_themeToolbar;
    CQKVWinThemeWrapper m_themeExplorer;
    CQKVWinThemeWrapper m_themeButton;
    CQKVWinThemeWrapper m_themeWindow;

public:
    BOOL m_bLunaCaptionButtons;
};
