// CQKVRibbonSystemTheme: the ribbon paint manager of every command-bar look that is not an Office 2007 one.
// It keeps the metrics and layout of CQKVRibbonPaintManager and draws in the Windows system colours: most
// parts as short markup texts rendered through the markup engine's table (nothing is drawn while no engine
// is linked in), a few glyphs with lines and triangles. Context tabs and their headers keep the style images.
#pragma once

#include "ribbon/QKVRibbonPaintManager.h"

class CQKVMarkupContext;

class CQKVRibbonSystemTheme : public CQKVRibbonPaintManager
{
public:
    explicit CQKVRibbonSystemTheme(CQKVPaintManager* pPaintManager);
    virtual ~CQKVRibbonSystemTheme();

    virtual void FillGroupsArea(CDC* pDC, CQKVRibbonTab* pTab, CRect rcGroups) override;
    virtual void RefreshMetrics() override;
    virtual void DrawGroup(CDC* pDC, CQKVRibbonGroup* pGroup) override;
    virtual CSize DrawGroupOptionButton(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override;
    virtual void DrawTab(CDC* pDC, CQKVRibbonTab* pTab) override;
    virtual void FillGroupPopupToolBar(CDC* pDC, CQKVRibbonGroup* pGroup, CQKVCommandBar* pPopup) override;
    virtual void DrawFrameCaption(CDC* pDC, CQKVRibbonBar* pRibbonBar, BOOL bActive) override;
    virtual void DrawCaptionBar(CDC* pDC, CQKVRibbonBar* pRibbonBar) override;
    virtual void DrawSystemButton(CDC* pDC, CQKVControl* pControl, CRect rc) override;
    virtual void DrawQuickAccessCustomizeButton(CDC* pDC, CQKVControl* pControl) override;
    virtual void DrawQuickAccessMoreButton(CDC* pDC, CQKVControl* pControl) override;
    virtual void DrawGroupsScrollButton(CDC* pDC, CQKVControl* pControl, BOOL bScrollLeft) override;
    virtual void FillMorePopupToolBar(CDC* pDC, CQKVCommandBar* pBar) override;
    virtual void FillSystemPopupBar(CDC* pDC, CQKVCommandBar* pBar) override;
    virtual void DrawSystemPopupBarButton(CDC* pDC, CQKVControl* pControl) override;
    virtual BOOL DrawGroupedControlEntry(CDC* pDC, CQKVControl* pControl) override;

    // Parses the text anew, renders it into rc and lets it go; a text that does not parse draws nothing.
    void DrawMarkup(CDC* pDC, CRect rc, LPCSTR lpszMarkup);
    // The markup of the rounded band behind quick access controls nWidth wide in a caption nHeight high.
    static CStringA AFX_CDECL FormatQuickAccessArea(int nWidth, int nHeight);

protected:
    virtual void DrawQuickAccessBelowFrame(CDC* pDC, CRect rc) override;
    virtual void DrawQuickAccessGroupButtonFace(CDC* pDC, CQKVControl* pControl, int nState) override;
    virtual void DrawGroupButtonFace(CDC* pDC, CQKVControl* pControl, CQKVRibbonGroup* pGroup, int nState) override;
    virtual void DrawGroupButtonIconFrame(CDC* pDC, CRect rc) override { (void)pDC; (void)rc; }
    // The band behind the quick access controls in the caption, in rc.
    void DrawQuickAccessBand(CDC* pDC, CQKVRibbonBar* pRibbonBar, CRect rc);
    // The frame of a small caption button and its centre.
    CPoint DrawSmallButtonFrame(CDC* pDC, CQKVControl* pControl);

    CQKVMarkupContext* m_pMarkupContext;
};
