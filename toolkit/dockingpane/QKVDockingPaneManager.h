// The docking component of one frame window (its site): a child window of the frame that takes part in the
// frame's control-bar layout, lays the docked tree out in what the other bars leave and hands the rest to the
// view. It owns the current layout and the look, creates every node (OnCreatePane), shows, closes, docks and
// attaches panes, keeps the pane records up to date and tells its owner about everything through
// QKV_WM_DOCKINGPANE_NOTIFY, where the owner may veto actions.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"
#include "dockingpane/QKVDockingPaneLayout.h"
#include "dockingpane/QKVDockingPanePaintManager.h"

#include "common/QKVAccessible.h"

#include <vector>

class CQKVDockingPane;
class CQKVDockingPaneContext;
class CQKVDockingPanePaintManager;
class CQKVDockingPaneTabbedContainer;
class CQKVImageManager;
class CQKVImageManagerIcon;
class CQKVToolTipContext;

#define QKV_WM_DOCKINGPANE_NOTIFY (WM_USER + 9901)

#define QKV_DPN_PANE_SHOWN 1
#define QKV_DPN_RIGHT_CLICK 2
#define QKV_DPN_CLOSE_PANE 3
#define QKV_DPN_ACTION 4
#define QKV_DPN_CONTEXT_MENU 5

enum QKVDockingPaneAction
{
    qkvDockActionFloating = 0,
    qkvDockActionFloated = 1,
    qkvDockActionClosing = 2,
    qkvDockActionClosed = 3,
    qkvDockActionDocking = 4,
    qkvDockActionDocked = 5,
    qkvDockActionAttaching = 6,
    qkvDockActionAttached = 7,
    qkvDockActionUnhiding = 8,
    qkvDockActionUnhidden = 9,
    qkvDockActionCollapsing = 10,
    qkvDockActionCollapsed = 11,
    qkvDockActionExpanding = 12,
    qkvDockActionExpanded = 13,
    qkvDockActionActivated = 14,
    qkvDockActionDeactivated = 15,
    qkvDockActionDetaching = 16,
    qkvDockActionDragging = 17,
    qkvDockActionHiding = 18,
    qkvDockActionHidden = 19,
    qkvDockActionSplitterResizing = 20,
    qkvDockActionSplitterResized = 21,
};

enum QKVDockingDirection
{
    qkvDockLeftOf = 0,
    qkvDockRightOf = 1,
    qkvDockTopOf = 2,
    qkvDockBottomOf = 3,
};

struct QKV_DOCKINGPANE_ACTION
{
    int action;
    BOOL bCancel;
    CQKVDockingPane* pPane;
    CQKVDockingPaneBase* pDockContainer;
    int dockDirection;
};

struct QKV_DOCKINGPANE_CLICK
{
    CQKVDockingPane* pPane;
    CQKVDockingPaneBase* pContainer;
    POINT pt;
    RECT rcExclude;
};

// Makes a node of one type; the floating frame, auto-hide panel and side panel register theirs.
typedef CQKVDockingPaneBase* (*QKVDockingPaneCreateNode)(CQKVDockingPaneLayout* pLayout);

class CQKVDockingPaneManager : public CWnd, public CQKVAccessible
{
public:
    CQKVDockingPaneManager();
    ~CQKVDockingPaneManager() override;

    virtual CQKVDockingPaneLayout* CreateLayout();
    virtual LRESULT NotifyOwner(WPARAM nCode, LPARAM lParam);
    virtual CQKVDockingPaneBase* OnCreatePane(int nType, CQKVDockingPaneLayout* pLayout);
    virtual void OnActivatePane(BOOL bActive, CQKVDockingPane* pPane);

    // Creates the manager's window as a child of the site frame (reached by its control-bar layout) and makes
    // a first layout current. The owner receives the notifications (the site when NULL).
    BOOL InstallDockingPanes(CWnd* pSite, HWND hwndOwner = NULL);
    // Makes a layout of this manager current (it takes over the caller's reference); the old one is released.
    void SetLayout(CQKVDockingPaneLayout* pLayout);
    // Loads into a new layout, made current only when the load succeeds.
    BOOL LoadState(CQKVPropExchange* pPX);
    BOOL SaveState(CQKVPropExchange* pPX);

    static void RegisterNodeClass(int nType, QKVDockingPaneCreateNode pfnCreate);

    // Any number outside the enumeration gives the default look.
    void SetTheme(QKVDockingPaneTheme nTheme);
    CQKVDockingPanePaintManager* GetPaintManager() const { return m_pPaintManager; }

    BOOL NotifyAction(int nAction, CQKVDockingPane* pPane, CQKVDockingPaneBase* pDockContainer = NULL,
                      int nDirection = 0);

    // A new pane with a child window to come, docked at a side of the neighbour (the top container when NULL).
    CQKVDockingPane* CreatePane(int nID, CRect rc, int direction, CQKVDockingPaneBase* pNeighbour = NULL);
    void ShowPane(CQKVDockingPane* pPane, BOOL bSetFocus = TRUE);
    void ShowPane(int nID, BOOL bSetFocus = TRUE);
    void ClosePane(CQKVDockingPane* pPane);
    // Closes the listed panes that may close, each unless the owner vetoes "closing".
    void ClosePanes(const CQKVDockingPaneBaseList& lst);
    // Moves a pane (its whole tab group while hiding whole groups) or a group into the auto-hide panel of its
    // side; a node hidden already only slides back.
    void HidePane(CQKVDockingPaneBase* pNode);
    void DockPane(CQKVDockingPaneBase* pNode, int direction, CQKVDockingPaneBase* pNeighbour);
    // Floats a node in a new floating frame at a screen rectangle; NULL when no frame class is registered.
    CQKVDockingPaneBase* FloatPane(CQKVDockingPaneBase* pNode, CRect rc);
    // Moves a node between its docked and its floating (or auto-hidden) place, through the panes' holders.
    void ToggleDocking(CQKVDockingPaneBase* pNode);
    BOOL ToggleDockingPane(CQKVDockingPane* pPane, CQKVDockingPaneBase* pHolder);
    void AttachPane(CQKVDockingPaneBase* pNode, CQKVDockingPaneBase* pAttachTo);
    // A new side panel taking the node at a side of the client area (rectangle relative to it); NULL when no
    // side-panel class is registered.
    CQKVDockingPaneBase* DockSidePanel(CQKVDockingPaneBase* pNode, int direction, CRect rc);
    // Shows a pane (without focus) or a tab group, and brings its floating frame to the top.
    void EnsureVisible(CQKVDockingPaneBase* pNode);
    // The screen rectangle the node would take docked beside the neighbour (the top container when NULL).
    CRect GetDockingRect(CQKVDockingPaneBase* pNode, int direction, CQKVDockingPaneBase* pNeighbour) const;
    // The one-item move menu of a pane's group or floating frame; its item starts a keyboard drag.
    void ShowMoveMenu(CQKVDockingPane* pPane);
    CQKVDockingPaneContext* GetDockingContext() const { return m_pDockingContext; }
    CQKVDockingPane* FindPane(int nID) const;
    CQKVDockingPaneBase* FindPaneHolder(CQKVDockingPane* pPane, BOOL bFloating) const;
    void UpdatePaneHolders();
    void RecalcFrameLayout(CQKVDockingPaneBase* pNode, BOOL bDelay = FALSE);
    void RedrawPanes();
    void UpdateFocus();
    BOOL ActivateNextPane(CQKVDockingPane* pPane, BOOL bForward);
    int GetPaneDirection(const CQKVDockingPaneBase* pPane) const;
    int MirrorDirection(int direction) const;
    CQKVImageManagerIcon* GetImage(int nID, int nWidth) const;

    CQKVDockingPaneLayout* GetCurrentLayout() const { return m_pLayout; }
    CQKVDockingPaneBase* GetTopContainer() const;
    CQKVDockingPaneBase* GetClientPane() const;
    CQKVDockingPaneInfoList& GetPaneList() const;
    CQKVDockingPaneBaseList& GetNodeList() const;
    CWnd* GetSite() const { return m_pSite; }
    CQKVDockingPane* GetActivePane() const { return m_pActivePane; }

    // Settings.
    int GetMinTrackSize() const { return m_nSplitterGap; }
    BOOL IsClientHidden() const { return m_bHideClient; }
    void HideClient(BOOL bHide) { m_bHideClient = bHide; }
    CSize GetClientMinSize() const { return m_szClientMinSize; }
    void SetClientMinSize(CSize sz) { m_szClientMinSize = sz; }
    DWORD GetDefaultPaneOptions() const { return m_dwDefaultPaneOptions; }
    void SetDefaultPaneOptions(DWORD dwOptions) { m_dwDefaultPaneOptions = dwOptions; }
    BOOL IsCloseGroupOnButtonClick() const { return m_bCloseGroupOnButtonClick; }
    void SetCloseGroupOnButtonClick(BOOL bCloseGroup) { m_bCloseGroupOnButtonClick = bCloseGroup; }
    // Auto-hide panels scroll their tab rows when they do not fit.
    BOOL IsAutoHidePanelScroll() const { return m_bAutoHidePanelScroll; }
    void SetAutoHidePanelScroll(BOOL bScroll) { m_bAutoHidePanelScroll = bScroll; }
    BOOL IsHideGroupOnButtonClick() const { return m_bHideGroupOnButtonClick; }
    void SetHideGroupOnButtonClick(BOOL bHideGroup) { m_bHideGroupOnButtonClick = bHideGroup; }
    // The docking context's settings: snap distance of sticky floating frames, side panels made by
    // dragging (kept off the client edges by the margins), the translucent preview and its stickers, and
    // floating a pane at once while it is dragged.
    int GetSnapDistance() const { return m_nSnapDistance; }
    void SetSnapDistance(int nDistance) { m_nSnapDistance = nDistance; }
    BOOL IsStickyFloatingFrames() const { return m_bStickyFloatingFrames; }
    void SetStickyFloatingFrames(BOOL bSticky) { m_bStickyFloatingFrames = bSticky; }
    BOOL IsSidePanelDocking() const { return m_bSidePanelDocking; }
    void SetSidePanelDocking(BOOL bSidePanel) { m_bSidePanelDocking = bSidePanel; }
    CRect GetSidePanelMargins() const { return m_rcSidePanelMargins; }
    void SetSidePanelMargins(CRect rcMargins) { m_rcSidePanelMargins = rcMargins; }
    BOOL IsAlphaDockingContext() const { return m_bAlphaDockingContext; }
    void SetAlphaDockingContext(BOOL bAlpha) { m_bAlphaDockingContext = bAlpha; }
    BOOL IsShowDockingContextStickers() const { return m_bShowDockingContextStickers; }
    void SetShowDockingContextStickers(BOOL bStickers) { m_bShowDockingContextStickers = bStickers; }
    BOOL IsShowContentsWhileDragging() const { return m_bShowContentsWhileDragging; }
    void SetShowContentsWhileDragging(BOOL bShow) { m_bShowContentsWhileDragging = bShow; }
    CString GetMoveMenuText() const { return m_strMoveMenuText; }
    void SetMoveMenuText(const CString& strText) { m_strMoveMenuText = strText; }
    BOOL IsShowMoveCursor() const { return m_bShowMoveCursor; }
    void ShowMoveCursor(BOOL bShow) { m_bShowMoveCursor = bShow; }
    // 0 horizontal captions, 1 vertical, 2 vertical at the top and bottom, 3 vertical for groups wider than tall.
    int GetCaptionDirection() const { return m_nCaptionDirection; }
    void SetCaptionDirection(int nDirection);
    BOOL IsShowMaximizeButton() const { return m_bShowMaximizeButton; }
    void ShowMaximizeButton(BOOL bShow) { m_bShowMaximizeButton = bShow; }
    BOOL IsSplittersLocked() const { return m_bLockSplitters; }
    void LockSplitters(BOOL bLock) { m_bLockSplitters = bLock; }
    BOOL IsSplitterTrackerUsed() const { return m_bSplitterTracker; }
    void UseSplitterTracker(BOOL bUse) { m_bSplitterTracker = bUse; }
    int GetClientMargin() const { return m_nClientMargin; }
    void SetClientMargin(int nMargin) { m_nClientMargin = nMargin < 0 ? 0 : nMargin; }
    BOOL IsLayoutDone() const { return m_bLayoutDone; }
    BOOL IsInitialUpdateDone() const { return m_bInitialUpdateDone; }
    BOOL IsAttaching() const { return m_bAttachingPane; }
    int GetStickerStyle() const { return m_nStickerStyle; }
    void SetStickerStyle(int nStyle) { m_nStickerStyle = nStyle; }
    // Whether WM_INITIALUPDATE goes on to the windows of floating frames (on by default).
    BOOL IsForwardInitialUpdate() const { return m_bForwardInitialUpdate; }
    void SetForwardInitialUpdate(BOOL bForward) { m_bForwardInitialUpdate = bForward; }
    // Floating frames: drawn by the paint manager, translucent while inactive (255 opaque), following the
    // site's activation, and the title of a frame with several tab groups.
    BOOL IsThemedFloatingFrames() const { return m_bThemedFloatingFrames; }
    void SetThemedFloatingFrames(BOOL bThemed);
    int GetFloatingFramesOpacity() const { return m_nFloatingFramesOpacity; }
    void SetFloatingFramesOpacity(int nOpacity);
    BOOL IsSyncActiveFloatingFrames() const { return m_bSyncActiveFloatingFrames; }
    void SetSyncActiveFloatingFrames(BOOL bSync) { m_bSyncActiveFloatingFrames = bSync; }
    CString GetFloatingFrameCaption() const { return m_strFloatingFrameCaption; }
    void SetFloatingFrameCaption(const CString& strCaption) { m_strFloatingFrameCaption = strCaption; }
    CQKVToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
    // The shortcuts of the thread's keyboard hook that act for this manager (QKV_DOCKINGPANE_KEY_*); non-zero
    // options register the manager with the hook, 0 removes it.
    DWORD GetKeyboardOptions() const { return m_dwKeyboardOptions; }
    void SetKeyboardOptions(DWORD dwOptions);
    // The class of the pane selector (derived from CQKVDockingPaneWindowSelect).
    CRuntimeClass* GetWindowSelectClass() const { return m_pWindowSelectClass; }
    void SetWindowSelectClass(CRuntimeClass* pClass) { m_pWindowSelectClass = pClass; }
    // While a layout loads, the windows of the old splitter bars wait here for the new bars.
    BOOL KeepSplitterWindow(HWND hWnd);
    HWND TakeSplitterWindow();

    // Accessibility: a page tab list whose children are the panes.
    CCmdTarget* GetAccessibleCmdTarget() override { return this; }
    HRESULT GetAccessibleParent(IDispatch** ppdispParent) override;
    HRESULT GetAccessibleChildCount(long* pcountChildren) override;
    HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) override;
    HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName) override;
    HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) override;
    HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pvarState) override;
    HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild) override;
    HRESULT AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    // Makes a layout current and gives its nodes their windows, without laying the frame out.
    void InstallLayout(CQKVDockingPaneLayout* pLayout);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_INTERFACE_MAP()

    typedef BOOL(WINAPI* PFNSETLAYEREDWINDOWATTRIBUTES)(HWND, COLORREF, BYTE, DWORD);

    int m_nSplitterGap;
    BOOL m_bCloseGroupOnButtonClick;
    BOOL m_bHideGroupOnButtonClick;
    BOOL m_bShowMoveCursor;
    CSize m_szClientMinSize;
    int m_nSnapDistance;
    BOOL m_bAutoHidePanelScroll;
    BOOL m_bForwardInitialUpdate;
    CWnd* m_pSite;
    CQKVDockingPaneLayout* m_pLayout;
    CQKVDockingPanePaintManager* m_pPaintManager;
    CQKVDockingPane* m_pActivePane;
    int m_nClientMargin;
    CRect m_rcSidePanelMargins;
    BOOL m_bStickyFloatingFrames;
    CQKVImageManager* m_pImageManager;
    BOOL m_bSidePanelDocking;
    BOOL m_bHideClient;
    BOOL m_bSplitterTracker;
    BOOL m_bShowMaximizeButton;
    BOOL m_bLockSplitters;
    BOOL m_bAlphaDockingContext;
    BOOL m_bShowDockingContextStickers;
    BOOL m_bShowContentsWhileDragging;
    BOOL m_bThemedFloatingFrames;
    BOOL m_bSyncActiveFloatingFrames;
    int m_nFloatingFramesOpacity;
    DWORD m_dwKeyboardOptions;
    DWORD m_dwDefaultPaneOptions;
    int m_nCaptionDirection;
    CString m_strFloatingFrameCaption;
    int m_nStickerStyle;
    CQKVDockingPaneContext* m_pDockingContext;
    CQKVToolTipContext* m_pToolTipContext;
    // SetLayeredWindowAttributes of USER32, NULL where the system lacks it.
    PFNSETLAYEREDWINDOWATTRIBUTES m_pfnSetLayeredWindowAttributes;
    CRuntimeClass* m_pWindowSelectClass;
    HWND m_hwndLastFocus;
    BOOL m_bAttachingPane;
    BOOL m_bLayoutDone;
    BOOL m_bInitialUpdateDone;
    CString m_strMoveMenuText;
    HWND m_hwndOwner;
    BOOL m_bOleInitialized;
    BOOL m_bKeepSplitterWindows;
    std::vector<HWND> m_arSplitterWindows;
};
