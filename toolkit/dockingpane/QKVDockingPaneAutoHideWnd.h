// The auto-hide window: a temporary child of the site frame into which an auto-hide panel slides one of its tab
// groups. It slides out in steps (timer 2), watches the mouse and the focus every 100 ms (timer 1), slides
// back (timer 3, reversed when the mouse returns) and closes itself; a 4-pixel splitter on its inner edge
// resizes it. The object deletes itself when its window is gone.
#pragma once

#include <framework/MiniFrame.h>

class CQKVDockingPaneAutoHidePanel;
class CQKVDockingPaneManager;
class CQKVDockingPaneTabbedContainer;

class CQKVDockingPaneAutoHideWnd : public CMiniFrameWnd
{
public:
    enum
    {
        kTimerCloseWatch = 1,
        kTimerSlideOut = 2,
        kTimerSlideIn = 3,
        kTimerClose = 4,
    };
    static const int kSplitterSize = 4;

    // Process-wide settings: the speed factor (0 shows at once, above 0 scales the steps by the extent, below
    // 0 takes the animation duration), closing when the mouse has left, the hover time of the panel's tabs
    // (-1 the system's) and the close watch's interval. The animation interval and duration are the floating
    // frames' (CQKVDockingPaneMiniWnd).
    static double s_dAnimationSpeed;
    static BOOL s_bCloseAutoHideWhenLeft;
    static int s_nHoverTime;
    static int s_nCloseWatchInterval;

    CQKVDockingPaneAutoHideWnd(CQKVDockingPaneAutoHidePanel* pPanel, CQKVDockingPaneTabbedContainer* pContainer);

    // The container's full-size rectangle inside the client area.
    void RecalcLayout(BOOL bNotify = TRUE) override;
    // Places the window at the current step of the slide.
    void SetSlideRect();
    void CloseNow();

    // One tick of each timer (tests drive them directly).
    void OnCloseWatchTick();
    void OnSlideOutTick();
    void OnSlideInTick();

    CQKVDockingPaneTabbedContainer* GetContainer() const { return m_pContainer; }
    void ForgetContainer() { m_pContainer = NULL; }
    // A window on its way out (closed or closing) no longer needs its panel, which may go first.
    void ForgetPanel() { m_pPanel = NULL; }
    CQKVDockingPaneAutoHidePanel* GetPanel() const { return m_pPanel; }
    int GetDirection() const { return m_direction; }
    int GetCurrentStep() const { return m_nStepsCount; }
    int GetSteps() const { return m_nSteps; }
    BOOL IsSlidingIn() const { return m_bSlideIn; }
    BOOL IsResizing() const { return m_bTracking; }
    int GetCloseCountdown() const { return m_nDeactivationCount; }
    CRect GetFullRect() const { return m_rcWindow; }
    // The splitter's limits along the travel axis (screen coordinates); FALSE when it cannot move.
    BOOL GetSplitterLimits(int& nMin, int& nMax) const;
    // Moves the splitter so that the window's inner edge lies at a screen coordinate (within the limits).
    void ApplySplitterPosition(int nEdge);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    void OnPaintWindow(CDC* pDC);
    void OnSplitterLButtonDown(CPoint point);
    CQKVDockingPaneManager* GetManager() const;
    BOOL IsHorizTravel() const { return !m_bHoriz; }
    CRect GetSplitterRect() const;

    CQKVDockingPaneTabbedContainer* m_pContainer;
    CQKVDockingPaneAutoHidePanel* m_pPanel;
    int m_direction;
    BOOL m_bHoriz;   // vertical travel: a top or bottom panel
    int m_nStepsCount;
    int m_nSteps;
    BOOL m_bSlideIn;
    CRect m_rcWindow;
    int m_nDeactivationCount;
    BOOL m_bTracking;
};
