// CQKVRibbonSystemFrameTheme: the frame paint manager of every theme but the Office 2007 ones. The frame
// paint manager's geometry in the Windows caption colours, with the caption strip and the caption buttons
// drawn from markup templates, so a skinned frame looks like the system's caption in any theme. It draws
// no status-bar pieces. Until the markup engine is linked in, the templates draw nothing.
#pragma once

#include "commandbars/frame/QKVFramePaintManager.h"

class CQKVMarkupContext;

class CQKVRibbonSystemFrameTheme : public CQKVFramePaintManager
{
public:
    explicit CQKVRibbonSystemFrameTheme(CQKVPaintManager* pPaintManager);
    virtual ~CQKVRibbonSystemFrameTheme();

    virtual void DrawFrame(CDC* pDC, CQKVOffice2007FrameHook* pFrameHook) override;
    virtual void DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bSelected, BOOL bPressed,
                                        BOOL bActive) override;
    virtual void RefreshMetrics() override;

    // Parses the markup text anew and renders it into rc.
    void RenderMarkup(CDC* pDC, CRect rc, LPCSTR lpszMarkup);
    // The glyph template of a caption button's command for a glyph of nSize (9 or 11); NULL for others.
    static LPCSTR AFX_CDECL GetGlyphMarkup(int nId, int nSize);

protected:
    CQKVMarkupContext* m_pMarkupContext;
};
