// CQKVFramePaintManager: the non-client area of a window the Office 2007 frame skin has taken over: the
// border lines, the caption strip of three style images, the icon, the caption buttons, the title, the
// status bar's side pieces and the rounded bottom corners, and the window region with rounded corners.
// Colours come from the style's "Window" section, the title font from the system caption font.
#pragma once

#include <framework/Gdi.h>
#include <framework/Geometry.h>

#include "commandbars/themes/QKVPaintManager.h"

class CQKVOffice2007FrameHook;
class CQKVOffice2007Image;

class CQKVFramePaintManager
{
public:
    explicit CQKVFramePaintManager(CQKVPaintManager* pPaintManager);
    virtual ~CQKVFramePaintManager();

    // The region with rounded top corners (and bottom ones when the status bar merges into the border);
    // NULL for a maximised window. The caller owns it.
    virtual HRGN CreateWindowRegion(CQKVOffice2007FrameHook* pFrameHook, int cx, int cy);
    // The whole frame in window coordinates.
    virtual void DrawFrame(CDC* pDC, CQKVOffice2007FrameHook* pFrameHook);
    virtual void DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bSelected, BOOL bPressed,
                                        BOOL bActive);
    virtual void RefreshMetrics();
    virtual void DrawCaptionText(CDC* pDC, CRect rcCaptionText, CWnd* pSite, BOOL bActive);

    static HICON AFX_CDECL GetFrameSmallIcon(CWnd* pFrame);
    static HICON AFX_CDECL GetFrameLargeIcon(CWnd* pFrame);

    CQKVPaintManager* GetPaintManager() const { return m_pPaintManager; }
    int GetCaptionHeight() const { return m_nFrameCaption; }
    CFont* GetCaptionFont() { return &m_fontFrameCaption; }

protected:
    // Where the frame's parts lie, in window coordinates.
    struct FRAMEGEOMETRY
    {
        int W, H;        // window size
        int L, B, Y;     // left and bottom border thickness, client top
        int F, C, S;     // skin border, caption height (border included), merged status bar height
        BOOL bStatusBar, bActive, bMaximized;
    };
    static FRAMEGEOMETRY AFX_CDECL GetFrameGeometry(CQKVOffice2007FrameHook* pFrameHook);
    // The side borders below the caption and the bottom border.
    void DrawFrameBorders(CDC* pDC, const FRAMEGEOMETRY& g);
    // Icon, caption buttons and title over a caption background already drawn.
    void DrawCaptionContents(CDC* pDC, CQKVOffice2007FrameHook* pFrameHook, const FRAMEGEOMETRY& g);
    // The style image of that name, or NULL.
    static CQKVOffice2007Image* AFX_CDECL GetImage(LPCTSTR lpszName);

public:
    BOOL m_bFrameStatusBar;
    CQKVPaintManagerFont m_fontFrameCaption;
    int m_nFrameCaption;
    COLORREF m_clrFrameBorderActive[4];
    COLORREF m_clrFrameBorderInactive[4];
    COLORREF m_clrFrameCaptionTextActive;
    COLORREF m_clrFrameCaptionTextInActive;
    COLORREF m_clrFrameCaptionTextActiveTitle;

protected:
    CQKVPaintManager* m_pPaintManager;
};
