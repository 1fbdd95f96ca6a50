// The tab group: shows one of its panes (in tab order) at a time. Its node part keeps the panes, the selected
// one and the maximized state; its window (class "QKVDockingPaneTabbedContainer") is created once the layout
// is the manager's current one.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

class CQKVDockingPane;

// Caption-button command ids are the string resources of their tooltips.
#include "QKVDockingPaneResource.h"

class CQKVDockingPaneTabbedContainer : public CWnd, public CQKVDockingPaneBaseContainer
{
public:
    explicit CQKVDockingPaneTabbedContainer(CQKVDockingPaneLayout* pLayout);
    ~CQKVDockingPaneTabbedContainer() override;

    static CQKVDockingPaneTabbedContainer* FromNode(CQKVDockingPaneBase* pNode)
    {
        return dynamic_cast<CQKVDockingPaneTabbedContainer*>(pNode);
    }

    virtual void SelectPane(CQKVDockingPane* pPane, BOOL bSetFocus = TRUE, BOOL bDelayRecalcLayout = TRUE);

    // Node operations.
    void GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const override;
    BOOL IsHidden() const override;
    HWND GetPaneHwnd() const override { return m_hWnd; }
    void RecalcLayout(BOOL bPositionChildren = FALSE) override;
    void OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout) override;
    void SetDockingSite(CWnd* pSite) override;
    void OnParentContainerChanged(CQKVDockingPaneBase* pContainer) override;
    BOOL DoPropExchange(CQKVPropExchange* pPX) override;
    void Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions) override;
    void RemovePane(CQKVDockingPaneBase* pPane) override;
    BOOL IsActionEnabled(CQKVDockingPaneCaptionButton* pButton) const override;
    void DeletePane() override;
    void CreateContainer() override;

    void AttachPane(CQKVDockingPane* pPane, BOOL bSetFocus = TRUE);
    void InitFromPane(CQKVDockingPane* pPane, CWnd* pSite);
    CQKVDockingPane* GetSelected() const { return m_pSelectedPane; }
    CQKVDockingPane* GetPane(int nIndex) const;
    BOOL IsActive() const { return m_bActive; }
    BOOL CanMaximize() const;
    BOOL IsMaximized() const { return CanMaximize() && m_bMaximized; }
    BOOL IsSiblingMaximized() const;
    void Maximize();
    void Restore();
    void SwapPanes(CQKVDockingPane* pFirst, CQKVDockingPane* pSecond);
    void StoreDockingSize();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL m_bActive;
    BOOL m_bShowCaption;
    int m_nLockCount;
    BOOL m_bRepositionPending;
    CQKVDockingPane* m_pSelectedPane;
    BOOL m_bMaximized;
    BOOL m_bEnsureVisiblePending;
};
