// The scroll bars the toolkit draws itself (the command-bar scroll-bar window, the gallery's column) and
// the zoom slider drawn on the same geometry. One of each lives in every command-bar paint manager, which
// refreshes their metrics with its own; a look may put a variant of its own in their place.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Geometry.h>

#include "common/QKVWinThemeWrapper.h"

class CDC;
class CQKVPaintManager;
class CQKVScrollBase;

// The system metrics a scroll-bar paint manager measures with.
struct QKV_SCROLLBAR_METRICS
{
    int cxHScroll;     // width of a horizontal bar's arrow button
    int cyHScroll;     // height of a horizontal bar
    int cyVScroll;     // height of a vertical bar's arrow button
    int cxVScroll;     // width of a vertical bar
    int cThumb;        // fixed thumb length; 0 for a thumb proportional to the page
};

class CQKVScrollBarPaintManager : public CCmdTarget
{
public:
    explicit CQKVScrollBarPaintManager(CQKVPaintManager* pPaintManager);
    virtual ~CQKVScrollBarPaintManager();

    // Draws the bar of pScroll as its last geometry says, in the scroll base's style.
    virtual void DrawScrollBar(CDC* pDC, CQKVScrollBase* pScroll);
    // Re-reads the four metrics and reopens the "SCROLLBAR" theme class.
    virtual void RefreshMetrics();

    // The arrow of an arrow button in the "MARLETT" font; nothing on a button smaller than 6 pixels.
    static void AFX_CDECL DrawArrowGlyph(CDC* pDC, CRect rc, BOOL bHorz, BOOL bUpArrow, BOOL bEnabled);

    CQKVPaintManager* GetPaintManager() const { return m_pPaintManager; }
    const QKV_SCROLLBAR_METRICS& GetMetrics() const { return m_metrics; }
    int GetFixedThumbLength() const { return m_metrics.cThumb; }
    CQKVWinThemeWrapper* GetScrollBarTheme() { return &m_themeScrollBar; }

protected:
    void DrawThemedScrollBar(CDC* pDC, CQKVScrollBase* pScroll, BOOL bEnabled, int nPressed, int nHot);
    void DrawPlainScrollBar(CDC* pDC, CQKVScrollBase* pScroll, BOOL bEnabled, int nPressed, int nHot, BOOL bFlat);

    CQKVPaintManager* m_pPaintManager;
    QKV_SCROLLBAR_METRICS m_metrics;
    CQKVWinThemeWrapper m_themeScrollBar;
};

// A horizontal zoom slider: minus and plus buttons, a groove with ticks and a pointer-shaped thumb.
class CQKVSliderPaintManager : public CQKVScrollBarPaintManager
{
public:
    explicit CQKVSliderPaintManager(CQKVPaintManager* pPaintManager) : CQKVScrollBarPaintManager(pPaintManager) {}

    // Vertical sliders are not drawn.
    virtual void DrawScrollBar(CDC* pDC, CQKVScrollBase* pScroll) override;
    // The scroll-bar metrics, then 16 x 16 buttons and a thumb 11 long.
    virtual void RefreshMetrics() override;
};
