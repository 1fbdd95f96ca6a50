// Colour sets: every colour tab drawing uses, and the fills that depend on colour.
//
// The paint manager owns one colour set; appearance sets ask it for the header, client, tab-face and
// navigate-button fills and the text colour of each tab, and read its colour members. The sets follow
// the system colours, the Windows visual style, the Luna colour schemes or the Office 2007 style
// file, and are recomputed by RefreshMetrics; custom values set by owners survive a refresh.
#pragma once

#include "tabmanager/QKVTabPaintManager.h"

#include "common/QKVPaintManagerColor.h"
#include "common/QKVWinThemeWrapper.h"

// A gradient light colour that stands for the 0x55/0xAA dither of button face and highlight.
#define QKV_TAB_COLOR_DITHER ((COLORREF)-2)

class CQKVTabPaintManager::CColorSet
{
public:
    CColorSet();
    virtual ~CColorSet();

    // Refreshes the process-wide colour manager, then sets the standard values.
    virtual void RefreshMetrics();
    virtual void SetTextColor(CDC* pDC, CQKVTabManagerItem* pItem);
    virtual void FillHeader(CDC* pDC, CRect rc, CQKVTabManager* pTabManager);
    virtual void FillClient(CDC* pDC, CRect rc, CQKVTabManager* pTabManager);
    virtual void FillStateButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem);
    virtual COLORREF FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem);
    virtual void AdjustHeaderClip(CDC* pDC, CRect rc, CQKVTabManager* pTabManager);
    // Fills a navigate button's background and sets the glyph colour as the text colour; may move rc.
    virtual void FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc) = 0;
    virtual COLORREF GetItemColor(CQKVTabManagerItem* pItem);
    virtual BOOL IsAppThemed();

public:
    // Light to dark toward the client (ReverseGradient turns it round); -2 as light is the dither.
    void FillGradient(CDC* pDC, CRect rc, COLORREF clrLight, COLORREF clrDark);
    void FillGradient(CDC* pDC, CRect rc, const CQKVPaintManagerColorGradient& grc);
    CQKVTabPaintManager* GetPaintManager() const { return m_pPaintManager; }
    // A two-colour gradient from the left (bHorz) or top edge, in the colours GradientFill gives, a
    // line at a time; solid on a display of 8 bits per pixel or fewer. Under Wine a GradientFill call
    // costs about 0.3 ms whatever the area, and asking a DC for its depth about 0.1 ms, while a line is
    // well under a microsecond: tabs are many small gradients, so this draws them.
    void FillGradientLines(CDC* pDC, const CRect& rc, COLORREF clrFrom, COLORREF clrTo, BOOL bHorz);
    // The colour manager's colour of an index (or a colour above 62, unchanged).
    static COLORREF AFX_CDECL GetSysColor(int nIndex);

protected:
    // The default set's navigate button: a 3-D frame when pressed or hot, moved when pressed.
    void FillNavigateButtonDefault(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc,
                                   int nLight, int nDark, int nText);

public:
    CQKVPaintManagerColorGradient m_clrHeaderFill;
    CQKVPaintManagerColorGradient m_clrSecondHeaderFill;
    CQKVPaintManagerColor m_clrFrameBorder;
    CQKVPaintManagerColor m_clrControlFill;
    CQKVPaintManagerColor m_clrPaneFillHint;
    CQKVPaintManagerColor m_clrLightEdge;
    CQKVPaintManagerColor m_clrSelectedTabFill;
    CQKVPaintManagerColor m_clrHotTabFill;
    CQKVPaintManagerColor m_clrPressedTabFill;
    CQKVPaintManagerColor m_clrTabFill;
    CQKVPaintManagerColor m_clrTabText;
    CQKVPaintManagerColor m_clrInactiveTabText;
    CQKVPaintManagerColor m_clrSelectedTabText;
    CQKVPaintManagerColor m_clrHotTabText;
    CQKVPaintManagerColor m_clrDisabledTabText;
    CQKVPaintManagerColorGradient m_clrStateFill;
    CQKVPaintManagerColorGradient m_clrStateFrame;
    CQKVPaintManagerColor m_clrHighlight3D;
    CQKVPaintManagerColor m_clrShadow3D;
    CQKVPaintManagerColor m_clrDarkShadow3D;
    CQKVPaintManagerColor m_clrSlantBorder;
    CQKVPaintManagerColor m_clrSelectedSlantBorder;
    CQKVPaintManagerColor m_clrTabInnerLight;
    CQKVPaintManagerColor m_clrTabInnerWhite;
    // Excel tab lines: 0 outer start and top, 2 outer end, 3 inner light, 4 inner shadow.
    CQKVPaintManagerColor m_arrExcelSelectedColors[6];
    CQKVPaintManagerColor m_arrExcelNormalColors[6];
    CQKVTabPaintManager* m_pPaintManager;
    BOOL m_bLowResolution;   // the display's depth, as of the last refresh
};

class CQKVTabPaintManager::CColorSetDefault : public CColorSet
{
public:
    void RefreshMetrics() override;
    void FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc) override;
};

class CQKVTabPaintManager::CColorSetVisualStudio : public CColorSetDefault
{
public:
    void RefreshMetrics() override;
    void FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc) override;
};

class CQKVTabPaintManager::CColorSetOffice2003 : public CColorSetDefault
{
public:
    CColorSetOffice2003();

    void RefreshMetrics() override;
    COLORREF FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem) override;
    void FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc) override;

protected:
    // The Luna scheme of a Windows theme (1 to 5).
    void SetLunaScheme(int nTheme);
    // The face of a tab: its colour, or the pressed or hot fill.
    COLORREF GetTabFace(CQKVTabManagerItem* pItem);

public:
    CQKVPaintManagerColor m_clrHeaderButtonFrame;
    BOOL m_bSchemeActive;
};

class CQKVTabPaintManager::CColorSetWinXP : public CColorSetDefault
{
public:
    CColorSetWinXP();

    void RefreshMetrics() override;
    void FillClient(CDC* pDC, CRect rc, CQKVTabManager* pTabManager) override;
    COLORREF FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem) override;
    void AdjustHeaderClip(CDC* pDC, CRect rc, CQKVTabManager* pTabManager) override;
    void FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc) override;
    BOOL IsAppThemed() override;

public:
    CQKVWinThemeWrapper m_themeTab;
    CQKVWinThemeWrapper m_themeToolbar;
};

class CQKVTabPaintManager::CColorSetWhidbey : public CColorSetOffice2003
{
public:
    CColorSetWhidbey();

    void RefreshMetrics() override;
    COLORREF FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem) override;

public:
    BOOL m_bGradientTabs;
};

class CQKVTabPaintManager::CColorSetOffice2007 : public CColorSetOffice2003
{
public:
    void RefreshMetrics() override;
    void FillNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc) override;

protected:
    BOOL IsStyleLoaded() const;

public:
    CQKVPaintManagerColor m_clrHeaderButtonText;
};

class CQKVTabPaintManager::CColorSetVisualStudio2008 : public CColorSetOffice2003
{
public:
    CColorSetVisualStudio2008();

    void RefreshMetrics() override;
    COLORREF FillPropertyButton(CDC* pDC, CRect rc, CQKVTabManagerItem* pItem) override;

public:
    BOOL m_bGradientTabs;
};

class CQKVTabPaintManager::CColorSetAccess2007 : public CColorSetOffice2007
{
public:
    void RefreshMetrics() override;
};
