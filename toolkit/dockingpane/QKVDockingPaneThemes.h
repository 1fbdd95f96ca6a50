// The looks of the docking panes, one class per theme number of the manager's SetTheme.
#pragma once

#include "dockingpane/QKVDockingPanePaintManager.h"

#include "common/QKVWinThemeWrapper.h"

namespace QKVDockingPanePaintThemes
{
// The classic look: captions in the system's caption colours, push-button caption buttons, property-page tabs.
class CQKVDockingPaneDefaultTheme : public CQKVDockingPanePaintManager
{
public:
    CQKVDockingPaneDefaultTheme();

    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    void DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc) override;
    void DrawSidePanel(CDC* pDC, CQKVDockingPaneSidePanel* pPanel, CRect rc) override;
    // One caption's background, buttons, icon and text inside rc.
    virtual void DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle, BOOL bActive,
                                 BOOL bVertical);

    // TRUE unless the selected pane's client is disabled.
    BOOL IsCaptionEnabled(CQKVDockingPaneBase* pPane) const;
    void DrawCaptionIcon(CDC* pDC, CQKVDockingPaneBase* pPane, CRect& rcCaption, BOOL bVertical);
    // The text's width when measuring (always for a vertical caption), else 0.
    int DrawCaptionText(CDC* pDC, const CString& strTitle, CRect rcText, BOOL bVertical, BOOL bCalcWidth);

protected:
    // The active, inactive or disabled caption text colour of a node.
    COLORREF GetCaptionTextColor(CQKVDockingPaneBase* pPane, BOOL bActive) const;
    // The caption buttons' glyphs: the active or inactive text colour, also while the pane's client is
    // disabled (the buttons still work); only a pane without actions greys them (DrawCaptionButtons).
    COLORREF GetCaptionGlyphColor(BOOL bActive) const;
    // What most captions draw after their background: trimmed 2 at the far end, the buttons, then from the
    // offsets (4, 1) the icon and the text.
    void DrawCaptionContent(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle,
                            COLORREF clrGlyph, COLORREF clrText, int nButtonSize, int nButtonGap, BOOL bVertical);
};

// Flat captions in the button face with a grip of two raised bars after the text.
class CQKVDockingPaneGripperedTheme : public CQKVDockingPaneDefaultTheme
{
public:
    CQKVDockingPaneGripperedTheme();

    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    void DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle, BOOL bActive,
                         BOOL bVertical) override;
};

// Captions on the visual style's rebar band, running across the whole site.
class CQKVDockingPaneExplorerTheme : public CQKVDockingPaneGripperedTheme
{
public:
    CQKVDockingPaneExplorerTheme();

    void RefreshMetrics() override;
    void DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle, BOOL bActive,
                         BOOL bVertical) override;

protected:
    CQKVWinThemeWrapper m_themeRebar;
};

// Office XP: active captions filled, inactive ones outlined, flat tabs in the auto-hide panels.
class CQKVDockingPaneOfficeTheme : public CQKVDockingPaneGripperedTheme
{
public:
    class COfficePanelColorSet;

    CQKVDockingPaneOfficeTheme();

    void RefreshMetrics() override;
    void DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle, BOOL bActive,
                         BOOL bVertical) override;
    // Paints a caption's background and answers the text colour to use.
    virtual COLORREF FillCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, BOOL bActive, BOOL bVertical);

    BOOL m_bGradientCaption;
};

// Visio: coloured pane faces, captions with a four-line grip, Visio tabs at the top.
class CQKVDockingPaneVisioTheme : public CQKVDockingPaneOfficeTheme
{
public:
    CQKVDockingPaneVisioTheme();

    void RefreshMetrics() override;
    void AdjustCaptionRect(const CQKVDockingPaneTabbedContainer* pPane, CRect& rc) override;
    void DrawPane(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    void DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc) override;

protected:
    void DrawGrip(CDC* pDC, CRect rc, int nStart, COLORREF clr, BOOL bVertical);
};

// Captions, floating frames and side panels from the visual style's window parts.
class CQKVDockingPaneNativeXPTheme : public CQKVDockingPaneOfficeTheme
{
public:
    CQKVDockingPaneNativeXPTheme();

    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    void DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc) override;
    void DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle, BOOL bActive,
                         BOOL bVertical) override;
};

// Visual Studio 2005 beta: gradient captions and splitters, flat property-page tabs in the Luna colours.
class CQKVDockingPaneWhidbeyTheme : public CQKVDockingPaneOfficeTheme
{
public:
    class CColorSetWhidbey;
    class CColorSetVisualStudio2005;

    CQKVDockingPaneWhidbeyTheme();

    void RefreshMetrics() override;
};

// Visual Studio 2005: outlined gradient captions; the second theme is its base with other tab sets.
class CQKVDockingPaneVisualStudio2005SecondTheme : public CQKVDockingPaneWhidbeyTheme
{
public:
    CQKVDockingPaneVisualStudio2005SecondTheme();

    void RefreshMetrics() override;
    COLORREF FillCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, BOOL bActive, BOOL bVertical) override;

    COLORREF m_clrCaptionBorder;
};

class CQKVDockingPaneVisualStudio2005Theme : public CQKVDockingPaneVisualStudio2005SecondTheme
{
public:
    CQKVDockingPaneVisualStudio2005Theme();
};

// Office 2003: Luna tables, rounded captions with a column of grip dots, orange active captions.
class CQKVDockingPaneOffice2003Theme : public CQKVDockingPaneOfficeTheme
{
public:
    CQKVDockingPaneOffice2003Theme();

    void RefreshMetrics() override;
    CRect GetSidePanelCaptionRect(const CQKVDockingPaneSidePanel* pPanel) override;
    CRect GetCaptionGripperRect(const CQKVDockingPaneTabbedContainer* pPane) override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    void DrawSidePanel(CDC* pDC, CQKVDockingPaneSidePanel* pPanel, CRect rc) override;
    void DrawFloatingFrame(CDC* pDC, CQKVDockingPaneMiniWnd* pFrame, CRect rc) override;
    void DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle, BOOL bActive,
                         BOOL bVertical) override;

    BOOL m_bDrawGripper;
    BOOL m_bRoundedCaption;

protected:
    // The scheme's thirteen colour-table entries, caption and splitter colours (1-3: blue, olive, silver).
    void ApplySchemeTable(int nColumn);
    // The built-in blue colours of the 2007 looks, for a program without style resources.
    void ApplyOffice2007Fallback();
    // The caption strip along the caption side of a group's rectangle, filled with the caption gradient.
    CRect FillCaptionStrip(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc, BOOL bActive);
};

// The Office 2003 shortcut bar: large bold captions, no grip.
class CQKVDockingPaneShortcutBar2003Theme : public CQKVDockingPaneOffice2003Theme
{
public:
    CQKVDockingPaneShortcutBar2003Theme();

    void RefreshMetrics() override;
    CRect GetCaptionGripperRect(const CQKVDockingPaneTabbedContainer* pPane) override;
};

// Office 2007: the colours of the visual style (its built-in blue values without style resources).
class CQKVDockingPaneOffice2007Theme : public CQKVDockingPaneOffice2003Theme
{
public:
    CQKVDockingPaneOffice2007Theme();

    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
};

// Outlook 2007: the Office 2007 colours with framed captions in a large bold face.
class CQKVDockingPaneOutlook2007Theme : public CQKVDockingPaneOffice2007Theme
{
public:
    CQKVDockingPaneOutlook2007Theme();

    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
};

// Word 2007: framed panes in the style's Word colours.
class CQKVDockingPaneWord2007Theme : public CQKVDockingPaneOffice2003Theme
{
public:
    CQKVDockingPaneWord2007Theme();

    void RefreshMetrics() override;
    void DrawPane(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    int AdjustClientRect(CQKVDockingPaneTabbedContainer* pPane, CRect& rect, BOOL bApply) override;
    void DrawCaption(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc) override;
    void DrawCaptionPart(CDC* pDC, CQKVDockingPaneBase* pPane, CRect rc, const CString& strTitle, BOOL bActive,
                         BOOL bVertical) override;
};

// The paint manager of a theme number (the default theme for numbers without a look of their own).
CQKVDockingPanePaintManager* CreateTheme(QKVDockingPaneTheme nTheme);
}
