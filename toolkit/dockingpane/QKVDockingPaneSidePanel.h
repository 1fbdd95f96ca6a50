// The side panel: a window over one edge of the frame's client area (the area the docked tree leaves) that
// holds one tab group under its own caption with close and pin buttons. Panels on one edge are arranged along
// it without overlapping (pushed aside, then shrunk); the inner and lateral borders resize a panel, the caption
// drags it, and the pin collapses it to its caption strip, from which it rolls out on hover.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"

class CQKVDockingPaneManager;
class CQKVDockingPaneTabbedContainer;

// The node's layout and the frame's layout share one signature: the node routes its own to a separate name.
class CQKVDockingPaneSidePanelNode : public CQKVDockingPaneBaseContainer
{
public:
    void RecalcLayout(BOOL bPositionChildren = FALSE) final { RecalcNodeLayout(bPositionChildren); }
    virtual void RecalcNodeLayout(BOOL bPositionChildren) = 0;

protected:
    using CQKVDockingPaneBaseContainer::CQKVDockingPaneBaseContainer;
};

class CQKVDockingPaneSidePanel : public CQKVDockingPaneMiniFrameBase,
                                 public CQKVDockingPaneSidePanelNode,
                                 public CQKVDockingPaneSidePanelHolder
{
public:
    explicit CQKVDockingPaneSidePanel(CQKVDockingPaneLayout* pLayout);
    ~CQKVDockingPaneSidePanel() override;

    using CWnd::GetWindowRect;
    using CQKVDockingPaneBase::GetWindowRect;

    static CQKVDockingPaneSidePanel* FromNode(CQKVDockingPaneBase* pNode)
    {
        return dynamic_cast<CQKVDockingPaneSidePanel*>(pNode);
    }

    // Lays out every side panel of the manager against the client rectangle (site client coordinates).
    static void LayoutSidePanels(CQKVDockingPaneManager* pManager, CWnd* pSite, CRect rcClient);

    // Takes the node's panes at an edge and rectangle (relative to the client area less the margins).
    BOOL InitPanel(CQKVDockingPaneBase* pNode, int direction, CRect rc);
    BOOL Create(CQKVDockingPaneBase* pNode, int direction, CRect rc) override { return InitPanel(pNode, direction, rc); }
    void MoveTo(int direction, CRect rc) override;
    void AddTabbedContainer(CQKVDockingPaneTabbedContainer* pContainer);
    BOOL CreatePanelWindow(CRect rc);
    CString GetCaptionText() const;
    CQKVDockingPaneTabbedContainer* GetTabbedContainer() const;

    // Node operations.
    void GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const override;
    HWND GetPaneHwnd() const override { return m_hWnd; }
    void RecalcNodeLayout(BOOL bPositionChildren) override;
    void OnFocusChanged() override;
    void OnChildContainerChanged(CQKVDockingPaneBase* pContainer) override;
    BOOL DoPropExchange(CQKVPropExchange* pPX) override;
    void Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions) override;
    void RemovePane(CQKVDockingPaneBase* pPane) override;
    BOOL IsActionEnabled(CQKVDockingPaneCaptionButton* pButton) const override;
    void DeletePane() override;
    void CreateContainer() override;

    // The frame's own layout: every side panel again (guarded against re-entry).
    void RecalcFrameLayout(BOOL bNotify) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

    virtual void OnCaptionButtonClick(CQKVDockingPaneCaptionButton* pButton);
    void ToggleCollapse();
    void Expand();
    // One tick of the collapse watch (timer 1) and of the roll-in (timer 3); tests drive them directly.
    void OnCollapseTick();
    void OnRollTick();
    // The border code of a screen point (HTCLIENT inside, a sizing code on an edge that may be sized).
    LRESULT HitTestBorder(CPoint ptScreen) const;
    // One step of the sizing loop: the working rectangle (relative to the client area less the margins) limited
    // by the size limits at the edges the border code moves, then every side panel laid out again.
    void ResizeTo(UINT nHitTest, CRect rcWorking);

    int GetDirection() const { return m_direction; }
    CRect GetPanelRect() const { return m_rcWindow; }
    BOOL IsCollapsed() const { return m_bCollapsed; }
    BOOL IsExpanded() const { return m_bExpanded; }
    BOOL IsRollingIn() const { return m_bSlideIn; }
    BOOL IsActive() const { return m_bActive; }
    int GetCurrentStep() const { return m_nStepsCount; }
    int GetSteps() const { return m_nSteps; }
    int GetCollapseCountdown() const { return m_nDeactivationCount; }
    // The thickness of the caption strip a collapsed panel keeps.
    int GetCollapsedThickness() const;

    // Places the window at a position along its edge of the area, with its length and cross size.
    void Place(const CRect& rcArea, int nPosition, int nLength, int nCross);

    int m_nSortedIndex;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}
    void StopRollIn();
    void ApplyRollSize(BOOL bExpanding);
    void SizeContainer();
    void OnLButtonDown(CPoint point);
    void OnNcLButtonDown(UINT nHitTest);
    // The client area less the margins, in screen coordinates.
    CRect GetAreaScreenRect() const;
    BOOL CanSizeEdge(int nEdge) const;

    int m_direction;
    int m_nSteps;
    int m_nStepsCount;
    int m_nDeactivationCount;
    BOOL m_bCollapsed;
    BOOL m_bExpanded;
    BOOL m_bSlideIn;
    BOOL m_bActive;
    BOOL m_bInLayout;
};
