// The auto-hide panel: a strip along one side of the site frame holding the tab groups hidden there, one tab
// row (group) per non-empty tab group. Hovering or clicking a tab slides the pane's group out of the panel in
// an auto-hide window (QKVDockingPaneAutoHideWnd.h); the layout keeps at most one panel per side.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

#include "tabmanager/QKVTabManager.h"

#include <framework/OleDropTarget.h>

class CQKVDockingPane;
class CQKVDockingPaneAutoHideWnd;
class CQKVDockingPaneTabbedContainer;

class CQKVDockingPaneAutoHidePanel : public CWnd, public CQKVDockingPaneBaseContainer, public CQKVTabManager
{
public:
    // One tab row: an item per pane of a tab group (the item's data is the pane). Paint manager, icons and tab
    // position are the panel's.
    class CAutoHidePanelTabManager : public CQKVTabManager
    {
    public:
        CAutoHidePanelTabManager(CQKVDockingPaneAutoHidePanel* pPanel, CQKVDockingPaneTabbedContainer* pContainer);

        CQKVTabPaintManager* GetPaintManager() const override { return m_pPanel->GetPaintManager(); }
        void RedrawControl(LPCRECT lpRect, BOOL bAnimate) override;
        BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const override;
        int GetPosition() const override { return m_pPanel->GetPosition(); }
        void Reposition() override { m_pPanel->Reposition(); }
        CQKVDockingPaneTabbedContainer* GetContainer() const { return m_pContainer; }

    protected:
        CQKVDockingPaneAutoHidePanel* m_pPanel;
        CQKVDockingPaneTabbedContainer* m_pContainer;
    };

    // The groups of the panel; emptying it deletes them.
    class CAutoHidePanelTabManagersArray : public CArray<CAutoHidePanelTabManager*, CAutoHidePanelTabManager*>
    {
    public:
        explicit CAutoHidePanelTabManagersArray(CQKVDockingPaneAutoHidePanel* pPanel) : m_pPanel(pPanel) {}
        ~CAutoHidePanelTabManagersArray() { RemoveAll(); }
        void RemoveAll();
        CQKVDockingPaneAutoHidePanel* GetPanel() const { return m_pPanel; }

    protected:
        CQKVDockingPaneAutoHidePanel* m_pPanel;
    };

    // Never accepts a drop; with select-on-drag-over it slides out the pane whose tab is under a drag.
    class CPanelDropTarget : public COleDropTarget
    {
    public:
        explicit CPanelDropTarget(CQKVDockingPaneAutoHidePanel* pPanel) : m_pPanel(pPanel) {}
        DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;

    protected:
        CQKVDockingPaneAutoHidePanel* m_pPanel;
    };

    explicit CQKVDockingPaneAutoHidePanel(CQKVDockingPaneLayout* pLayout);
    ~CQKVDockingPaneAutoHidePanel() override;

    static CQKVDockingPaneAutoHidePanel* FromNode(CQKVDockingPaneBase* pNode)
    {
        return dynamic_cast<CQKVDockingPaneAutoHidePanel*>(pNode);
    }

    BOOL CreatePanelWnd(CWnd* pParent);
    // Hides a tab group here.
    void AddPane(CQKVDockingPaneBase* pNode);
    // Takes the panel's strip from rect (client coordinates of pParent); bApply moves the window there.
    void OnLayout(CWnd* pParent, CRect& rect, BOOL bApply);
    // Slides the pane's group out (with the focus when asked).
    void ShowPane(CQKVDockingPane* pPane, BOOL bSetFocus);
    // Closes the window that is out, after asking the owner (collapsing); with the close-when-left switch off
    // only when forced: the switch keeps a window out while the mouse is away, never beside another or after
    // the frame changed.
    void CloseAutoHideWindow(BOOL bDelayed = TRUE, BOOL bForce = FALSE);
    // The windows of every panel of the layout.
    void CloseAllAutoHideWindows();
    // The height of one tab row.
    int GetPanelThickness() const;
    // The pane whose tab lies under a client point.
    CQKVDockingPane* HitTestPane(CPoint point) const;
    void DrawPanel(CDC* pDC, CRect rcClient);

    int GetDirection() const { return m_direction; }
    void SetDirection(int direction) { m_direction = direction; }
    CQKVDockingPaneAutoHideWnd* GetShownWindow() const { return m_pActiveWnd; }
    void SetShownWindow(CQKVDockingPaneAutoHideWnd* pWnd) { m_pActiveWnd = pWnd; }
    CRect GetPanelRect() const { return m_rcFrameRect; }
    int GetTotalLength() const { return m_nLength; }
    const CAutoHidePanelTabManagersArray& GetGroups() const { return *m_pTabManagers; }

    // Node operations.
    void RemovePane(CQKVDockingPaneBase* pPane) override;
    void RecalcLayout(BOOL bPositionChildren = FALSE) override;
    HWND GetPaneHwnd() const override { return m_hWnd; }
    void Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions) override;
    void OnChildContainerChanged(CQKVDockingPaneBase* pContainer) override;
    BOOL DoPropExchange(CQKVPropExchange* pPX) override;
    void DeletePane() override;
    void CreateContainer() override {}

    // The panel's own tab row: no items, only the two scroll arrows.
    void Reposition() override;
    CQKVTabPaintManager* GetPaintManager() const override;
    void RedrawControl(LPCRECT lpRect, BOOL bAnimate) override;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const override;
    int GetPosition() const override;
    // The arrows scroll the groups: the row is as long as they are together (the forward arrow is enabled
    // while some of it lies beyond the strip).
    int GetItemsLength() const override { return m_nLength; }

    using CWnd::GetClientRect;
    using CWnd::GetWindowRect;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(CPoint point);
    void OnLButtonDown(CPoint point);
    void LayoutGroups(CDC* pDC, CRect rc);
    void UsePosition(CQKVTabPaintManager* pPaintManager) const;

    CQKVDockingPaneAutoHideWnd* m_pActiveWnd;
    int m_direction;
    CAutoHidePanelTabManagersArray* m_pTabManagers;
    CPanelDropTarget* m_pDropTarget;
    CRect m_rcFrameRect;
    int m_nLength;
};
