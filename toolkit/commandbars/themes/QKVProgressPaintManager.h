// The drawing of progress bars: the system visual style's "PROGRESS" class (bar and chunks) or a
// classic flat bar filled in the highlight colour.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Geometry.h>

#include "common/QKVWinThemeWrapper.h"

class CDC;
class CQKVPaintManager;
class CQKVProgressBase;

class CQKVProgressPaintManager : public CCmdTarget
{
public:
    explicit CQKVProgressPaintManager(CQKVPaintManager* pPaintManager);
    virtual ~CQKVProgressPaintManager();

    virtual void DrawProgress(CDC* pDC, CQKVProgressBase* pProgress);
    // Reopens the "PROGRESS" theme class (without a window).
    virtual void RefreshMetrics();

    // The filled part of an inner width for a position in lower..upper: never below 0 nor wider than the
    // inner width, whatever range or position it is given.
    static int AFX_CDECL GetFilledWidth(int nInnerWidth, int nLower, int nUpper, int nPos);

    CQKVPaintManager* GetPaintManager() const { return m_pPaintManager; }
    CQKVWinThemeWrapper* GetProgressTheme() { return &m_themeProgress; }

    int m_cyProgress;   // the default height of a progress bar
    int m_cxChunk;      // chunk width of looks that draw their own chunks (0: the theme's or the height's)

protected:
    CQKVPaintManager* m_pPaintManager;
    CQKVWinThemeWrapper m_themeProgress;
};
