// The floating frame: a tool-window mini frame holding one floating layout (a splitter container with tab
// groups in it) outside the site frame. It is a node of the layout too. With the manager's themed floating
// frames it draws its own border and caption through the paint manager and can collapse to its caption.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

#include <framework/MiniFrame.h>

class CQKVDockingPaneSplitterContainer;
class CQKVDockingPaneTabbedContainer;

// The frame's layout and the node's layout share one signature: each base routes its own to a separate name.
// It also holds what the floating frame and the side panel share about their captions.
class CQKVDockingPaneMiniFrameBase : public CMiniFrameWnd
{
public:
    void RecalcLayout(BOOL bNotify = TRUE) final { RecalcFrameLayout(bNotify); }
    virtual void RecalcFrameLayout(BOOL bNotify) = 0;

protected:
    // A tick of the timer that rolls an expanded frame back in: FALSE while the frame has the focus, the
    // mouse over it or captured (a caption button, a drag), and until nCountdown idle ticks have passed.
    BOOL IsIdleCollapseTick(int& nCountdown) const;
    // The caption button under point (in the buttons' coordinates) as a tool with its tooltip, the tool's
    // rectangle moved back by szOffset into client coordinates; -1 where no button with a tip is there.
    INT_PTR CaptionButtonToolHitTest(CQKVDockingPaneCaptionButtons* pButtons, CPoint point, CSize szOffset,
                                     BOOL bEnabledOnly, TOOLINFO* pTI) const;
};

class CQKVDockingPaneMiniWndNode : public CQKVDockingPaneBase
{
public:
    void RecalcLayout(BOOL bPositionChildren = FALSE) final { RecalcNodeLayout(bPositionChildren); }
    virtual void RecalcNodeLayout(BOOL bPositionChildren) = 0;

protected:
    using CQKVDockingPaneBase::CQKVDockingPaneBase;
};

class CQKVDockingPaneMiniWnd : public CQKVDockingPaneMiniFrameBase,
                               public CQKVDockingPaneMiniWndNode,
                               public CQKVDockingPaneFloatingFrame
{
public:
    explicit CQKVDockingPaneMiniWnd(CQKVDockingPaneLayout* pLayout);
    ~CQKVDockingPaneMiniWnd() override;

    // The window's form fills a RECT, the node's answers one.
    using CWnd::GetWindowRect;
    using CQKVDockingPaneBase::GetWindowRect;

    static CQKVDockingPaneMiniWnd* FromNode(CQKVDockingPaneBase* pNode)
    {
        return dynamic_cast<CQKVDockingPaneMiniWnd*>(pNode);
    }

    // Process-wide: the roll animation (shared with the auto-hide windows) and the pin button on floating frames.
    static int s_nAnimationInterval;
    static int s_nAnimationDuration;
    static BOOL s_bShowPinButton;
    // Steps of a roll: duration / interval, at least one (an interval of 0 or less gives one step).
    static int GetAnimationSteps();

    // Node operations.
    void RedrawPane() override;
    void FindPane(int nType, CQKVDockingPaneBaseList* pList) override;
    void GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const override;
    HWND GetPaneHwnd() const override { return m_hWnd; }
    BOOL IsEmpty() const override;
    // Titles, the close item and the size limits follow the panes inside.
    void RecalcNodeLayout(BOOL bPositionChildren) override;
    void OnFocusChanged() override;
    void OnChildContainerChanged(CQKVDockingPaneBase* pContainer) override;
    BOOL DoPropExchange(CQKVPropExchange* pPX) override;
    void Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions) override;
    void RemovePane(CQKVDockingPaneBase* pPane) override;
    BOOL IsActionEnabled(CQKVDockingPaneCaptionButton* pButton) const override;
    void DeletePane() override;
    void CreateContainer() override;

    // Takes the node into this frame at a screen rectangle (a single pane gets a tab group of its own).
    BOOL Create(CQKVDockingPaneBase* pNode, CRect rc) override;
    virtual BOOL CreateFrameWindow(CRect rc);
    virtual void OnCaptionButtonClick(CQKVDockingPaneCaptionButton* pButton);
    virtual BOOL OnCaptionButtonDown(CQKVDockingPaneCaptionButton* pButton);
    virtual void UpdateOpacity();

    // The frame's own layout: the client area goes to the top container.
    void RecalcFrameLayout(BOOL bNotify) override;

    // Themed frames: the caption button under a client point, with its tooltip text.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

    void UpdateFrameStyle();
    void Expand();
    void ToggleCollapse();
    void Collapse(BOOL bAnimate = TRUE);
    // One tick of the collapse watch (timer 1) and of the roll animation (timer 3).
    void OnCollapseTick();
    void OnAnimationTick();

    CQKVDockingPaneSplitterContainer* GetTopContainer() const { return m_pTopContainer; }
    BOOL IsThemed() const;
    BOOL IsCloseEnabled() const { return m_bCloseEnabled; }
    BOOL IsCollapsed() const { return m_bCollapsed; }
    BOOL IsExpanded() const { return m_bExpanded; }
    BOOL IsRollingUp() const { return m_bRollingUp; }
    int GetExpandedHeight() const { return m_nExpandedHeight; }
    int GetCurrentStep() const { return m_nStepsCount; }
    int GetSteps() const { return m_nSteps; }
    int GetCollapseCountdown() const { return m_nDeactivationCount; }
    BOOL IsActive() const { return m_bActive; }
    // The tab groups of the frame's layout.
    void GetTabbedContainers(CQKVDockingPaneBaseList& lst) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}
    void OnCloseFrame();
    LRESULT OnNcHitTestFrame(CPoint ptScreen);
    void OnNcLButtonDownFrame(UINT nHitTest, CPoint ptScreen);
    void OnContextMenuAt(CPoint ptScreen);
    void SetRollHeight(BOOL bExpanding);
    CPoint ToWindowPoint(CPoint ptScreen) const;
    CQKVDockingPane* GetSingleSelectedPane() const;

    CQKVDockingPaneSplitterContainer* m_pTopContainer;
    BOOL m_bCloseEnabled;
    int m_nExpandedHeight;
    int m_nSteps;
    int m_nStepsCount;
    int m_nDeactivationCount;
    BOOL m_bCollapsed;
    BOOL m_bExpanded;
    BOOL m_bRollingUp;
    BOOL m_bLayoutPending;
    BOOL m_bRecalcInProgress;
};
