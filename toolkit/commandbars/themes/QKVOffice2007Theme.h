// CQKVOffice2007Theme: the Office 2007 look (theme 5). The Office 2003 drawing with the colours of the
// visual style's INI (the process-wide image set) instead of fixed scheme tables, the MDI workspace drawn
// from the style's image and colours, and the style-drawn frame paint manager of the frame skin. It puts
// Office 2007 variants in place of the base's gallery, slider and progress paint managers.
#pragma once

#include "commandbars/themes/QKVOffice2003Theme.h"

class CQKVOffice2007Images;
class CQKVOffice2007Image;

class CQKVControlGalleryOffice2007Theme : public CQKVControlGalleryPaintManager
{
public:
    explicit CQKVControlGalleryOffice2007Theme(CQKVPaintManager* pPaintManager)
        : CQKVControlGalleryPaintManager(pPaintManager) {}
    virtual void RefreshMetrics() override;
    virtual void DrawLabel(CDC* pDC, CQKVControlGalleryItem* pLabel, CRect rc) override;
    virtual void FillControl(CDC* pDC, CQKVControlGallery* pGallery, CRect rcControl) override;
    virtual void DrawPopupScrollBar(CDC* pDC, CQKVControlGallery* pGallery) override;
    // The light (5) and dark (6) bars from the style; other styles as the base.
    virtual void DrawScrollBar(CDC* pDC, CQKVScrollBase* pScroll) override;
};

class CQKVSliderOffice2007Theme : public CQKVSliderPaintManager
{
public:
    explicit CQKVSliderOffice2007Theme(CQKVPaintManager* pPaintManager) : CQKVSliderPaintManager(pPaintManager) {}
    virtual void RefreshMetrics() override;
    // Horizontal sliders only, as the base.
    virtual void DrawScrollBar(CDC* pDC, CQKVScrollBase* pScroll) override;
};

class CQKVProgressOffice2007Theme : public CQKVProgressPaintManager
{
public:
    explicit CQKVProgressOffice2007Theme(CQKVPaintManager* pPaintManager) : CQKVProgressPaintManager(pPaintManager) {}
    virtual void RefreshMetrics() override;
    virtual void DrawProgress(CDC* pDC, CQKVProgressBase* pProgress) override;
};

class CQKVOffice2007Theme : public CQKVOffice2003Theme
{
    DECLARE_DYNAMIC(CQKVOffice2007Theme)

public:
    CQKVOffice2007Theme();
    virtual ~CQKVOffice2007Theme();

    virtual COLORREF GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                           BOOL bPopuped, int barType, int barPosition) override;
    virtual void RefreshMetrics() override;
    virtual int GetCurrentTheme() const override { return 5; }
    virtual CQKVFramePaintManager* CreateFramePaintManager() override;
    // The image-drawn ribbon paint manager (the ribbon registers its creator).
    virtual CQKVRibbonPaintManagerBase* CreateRibbonPaintManager() override;
    virtual void FillWorkspace(CDC* pDC, CRect rc) override { FillWorkspace(pDC, rc, CRect(0, 0, 0, 0)); }
    // The workspace picture in rc, leaving rcExclude as it is.
    void FillWorkspace(CDC* pDC, CRect rc, CRect rcExclude);
    virtual void FillStatusBar(CDC* pDC, CQKVStatusBar* pBar) override;
    virtual void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane) override;
    virtual void DrawStatusBarGripper(CDC* pDC, CRect rcClient) override;
    virtual void FillMessageBar(CDC* pDC, CQKVMessageBar* pBar) override;
    virtual void DrawMessageBarButton(CDC* pDC, CQKVMessageBarButton* pButton) override;

    CQKVOffice2007Images* GetImages() const { return m_pImages; }
    CQKVOffice2007Image* GetImage(LPCTSTR lpszImageFile) const;

public:
    COLORREF m_clrMenuBarText;
    COLORREF m_clrStatusBarShadow;
    CQKVPaintManagerColorGradient m_grcStatusBarTop;
    CQKVPaintManagerColorGradient m_grcStatusBarBottom;
    COLORREF m_clrWorkspaceClientTop;
    COLORREF m_clrWorkspaceClientMiddle;
    COLORREF m_clrWorkspaceClientBottom;
    CQKVPaintManagerColorGradient m_grcMessageBar;
    COLORREF m_clrMessageBarFrame;
    COLORREF m_clrMessageBarFace;

protected:
    CQKVOffice2007Images* m_pImages;
};

// The style image of that name in the process-wide set, or NULL.
CQKVOffice2007Image* AFXAPI QKVGetOffice2007Image(LPCTSTR lpszImageFile);
