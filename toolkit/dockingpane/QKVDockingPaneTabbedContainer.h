// The tab group: shows one of its panes (in tab order) at a time. Its node part keeps the panes, the selected
// one and the maximized state; its window (class "QKVDockingPaneTabbedContainer") is created once the layout
// is the manager's current one.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

#include "common/QKVAccessible.h"
#include "tabmanager/QKVTabManager.h"

#include <framework/OleDropTarget.h>

class CQKVDockingPane;

// Caption-button command ids are the string resources of their tooltips.
#include "QKVDockingPaneResource.h"

class CQKVDockingPaneTabbedContainer : public CWnd,
                                       public CQKVDockingPaneBaseContainer,
                                       public CQKVTabManager,
                                       public CQKVAccessible
{
public:
    // Selects the tab under an OLE drag when the tab paint manager asks for it; never accepts a drop.
    class CContainerDropTarget : public COleDropTarget
    {
    public:
        explicit CContainerDropTarget(CQKVDockingPaneTabbedContainer* pContainer) : m_pContainer(pContainer) {}
        DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
        // Serves another container, which takes over the window this target is registered on.
        void MoveTo(CQKVDockingPaneTabbedContainer* pContainer)
        {
            m_pContainer = pContainer;
            if (m_pWnd)
                m_pWnd = pContainer;
        }

    protected:
        CQKVDockingPaneTabbedContainer* m_pContainer;
    };

    explicit CQKVDockingPaneTabbedContainer(CQKVDockingPaneLayout* pLayout);
    ~CQKVDockingPaneTabbedContainer() override;

    static CQKVDockingPaneTabbedContainer* FromNode(CQKVDockingPaneBase* pNode)
    {
        return dynamic_cast<CQKVDockingPaneTabbedContainer*>(pNode);
    }
    static const CQKVDockingPaneTabbedContainer* FromNode(const CQKVDockingPaneBase* pNode)
    {
        return dynamic_cast<const CQKVDockingPaneTabbedContainer*>(pNode);
    }

    virtual void SelectPane(CQKVDockingPane* pPane, BOOL bSetFocus = TRUE, BOOL bDelayRecalcLayout = TRUE);
    virtual BOOL IsCaptionVertical() const;
    virtual BOOL IsTabsVisible() const;
    // A press on the caption: focus, then (unless vetoed) a drag of the whole group by the docking context.
    virtual void OnCaptionLButtonDown(CPoint point);
    // The caption strip or the tab strip of a container rectangle (which loses the strip); for the docking context.
    virtual BOOL IsDockingHitArea(CRect& rcContainer, CPoint point);
    virtual void OnCaptionButtonClick(CQKVDockingPaneCaptionButton* pButton);
    // TRUE when the tab row changed in a way that needs a new layout.
    virtual BOOL UpdateTabs();

    // Node operations.
    void GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const override;
    BOOL IsHidden() const override;
    HWND GetPaneHwnd() const override { return m_hWnd; }
    void RecalcLayout(BOOL bPositionChildren = FALSE) override;
    void OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout) override;
    void OnFocusChanged() override;
    void SetDockingSite(CWnd* pSite) override;
    void OnParentContainerChanged(CQKVDockingPaneBase* pContainer) override;
    BOOL DoPropExchange(CQKVPropExchange* pPX) override;
    void Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions) override;
    void RemovePane(CQKVDockingPaneBase* pPane) override;
    BOOL IsActionEnabled(CQKVDockingPaneCaptionButton* pButton) const override;
    void DeletePane() override;
    void CreateContainer() override;

    // The tab row.
    void Reposition() override;
    CQKVTabPaintManager* GetPaintManager() const override;
    void RedrawControl(LPCRECT lpRect, BOOL bAnimate) override;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const override;
    // The icon of the pane an item stands for (tab rows of groups and auto-hide panels).
    static BOOL DrawPaneIcon(CQKVTabPaintManager* pPaintManager, CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem,
                             BOOL bDraw, CSize& szIcon);

    void AttachPane(CQKVDockingPane* pPane, BOOL bSetFocus = TRUE);
    // Takes over another group's window (which then has none), with the drop target registered anew.
    void AdoptWindow(CQKVDockingPaneTabbedContainer* pOther);
    void InitFromPane(CQKVDockingPane* pPane, CWnd* pSite);
    CQKVDockingPane* GetSelected() const { return m_pSelectedPane; }
    CQKVDockingPane* GetPane(int nIndex) const;
    CQKVTabManagerItem* FindTabItem(const CQKVDockingPane* pPane) const;
    // -2 on the caption, a tab index on a tab, -1 elsewhere (client coordinates).
    int HitTest(CPoint point) const;
    CQKVDockingPaneCaptionButton* HitTestCaptionButton(CPoint point) const;
    BOOL IsCaptionVisible() const;
    void SetShowCaption(BOOL bShow);
    void FocusSelectedPane();
    CString GetCaptionText() const;
    // TRUE while the focus is inside the group.
    BOOL IsActive() const { return m_bGroupActive; }
    BOOL CanMaximize() const;
    BOOL IsMaximized() const { return CanMaximize() && m_bMaximized; }
    BOOL IsSiblingMaximized() const;
    void Maximize();
    void Restore();
    void SwapPanes(CQKVDockingPane* pFirst, CQKVDockingPane* pSecond);
    void StoreDockingSize();
    void EnsureSelectedVisible();
    // Brings the group into view: an auto-hide panel slides the selected pane out, a rolled-in floating frame
    // expands.
    void Show();
    // Selects the pane (sliding out of an auto-hide panel and expanding a floating frame come with those).
    void ShowPane(CQKVDockingPane* pPane, BOOL bSetFocus = TRUE);
    // Adds the caption and tab chrome to the limits (only the caption when bCaptionOnly).
    void AdjustMinMaxInfo(LPMINMAXINFO pMinMaxInfo, BOOL bCaptionOnly = FALSE) const;
    CQKVDockingPane* GetDraggedPane() const { return m_pTrackingPane; }

    // Accessibility: a page tab list; child 1 is the selected pane's window, 2 and up the panes in tab order.
    CCmdTarget* GetAccessibleCmdTarget() override { return this; }
    HRESULT GetAccessibleParent(IDispatch** ppdispParent) override;
    HRESULT GetAccessibleChildCount(long* pcountChildren) override;
    HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) override;
    HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName) override;
    HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) override;
    HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pvarState) override;
    HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild) override;
    HRESULT AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;

    using CWnd::GetClientRect;

protected:
    DECLARE_INTERFACE_MAP()

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    void OnLButtonDown(CPoint point);
    void OnMouseMove(CPoint point);
    void OnLButtonDblClk(CPoint point);
    void OnRButtonDown(CPoint point);
    void OnRButtonUp(CPoint point);
    void EndTabDrag();
    CQKVDockingPane* PaneAtTab(int nIndex) const;
    // What decides where the tab row goes: caption shown, caption vertical, tabs shown.
    int GetCaptionState() const;

    BOOL m_bGroupActive;
    BOOL m_bShowCaption;
    int m_nLockCount;
    BOOL m_bRepositionPending;
    CQKVDockingPane* m_pSelectedPane;
    CQKVDockingPane* m_pTrackingPane;
    CArray<CRect, const CRect&> m_arrTabRects;
    CContainerDropTarget* m_pDropTarget;
    BOOL m_bMaximized;
    BOOL m_bEnsureVisiblePending;
    CRect m_rcTabsLaidOut;
    int m_nCaptionStateLaidOut;
};
