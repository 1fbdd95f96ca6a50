// The MDI tab workspace: a frame's MDI client shown as groups of tabs.
//
// CQKVTabClientWnd subclasses the MDI client of a frame. Every child window is a tab of one group
// (CQKVTabClientWnd::CWorkspace, a tab manager); the groups stand side by side or stacked, parted by
// splitter bars the user drags, and each shows its selected child under its tab row (the children lose
// their captions and borders while the client holds them and get them back when it lets go). A tab
// dragged along its row swaps places with the tabs it passes; dragged out of the row, when grouping is
// on, it drops onto another group's tabs, splits a new group off below or to the right of a group (the
// last 30 pixels of it), or, dropped anywhere else in the client, opens the group-commands menu. The
// commands 9155-9158 move the active child between groups; the client takes them from its frame. The next
// and previous window (Ctrl+Tab, Ctrl+F6) are the next and previous tab, through the groups in turn. The tabs
// can also sit on a command bar (CQKVControlTabWorkspace), with the children filling the client.
#pragma once

#include <framework/MDI.h>

#include "common/QKVHookManager.h"
#include "tabmanager/QKVTabManager.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

class CQKVCommandBars;
class CQKVControlTabWorkspace;

// The group commands and the cancel item of the group menu.
#define QKV_ID_WORKSPACE_MOVEPREVIOUS 9155
#define QKV_ID_WORKSPACE_MOVENEXT 9156
#define QKV_ID_WORKSPACE_NEWHORIZONTAL 9157
#define QKV_ID_WORKSPACE_NEWVERTICAL 9158
#define QKV_ID_WORKSPACE_CANCEL 9159

// What a tab dropped at a point does.
enum QKVWorkspaceDropKind
{
    qkvDropNone = 0,          // outside the client: nothing
    qkvDropClient = 1,        // inside the client, on no zone: the group menu
    qkvDropTabs = 2,          // onto a group's tab row: the tab joins that group
    qkvDropSplitBelow = 3,    // the last 30 pixels of a group's height: a new group below
    qkvDropSplitRight = 4     // the last 30 pixels of a group's width: a new group to its right
};

class CQKVTabClientWnd : public CWnd, protected CQKVHookManagerHookAble
{
public:
    // One group of tabs. Its items stand for MDI child windows (the item's handle); what it shows and
    // how it behaves it asks of its client, and without a client it does nothing.
    class CWorkspace : public CQKVTabManager
    {
    public:
        CWorkspace();
        virtual ~CWorkspace();

        CQKVTabClientWnd* GetTabClient() const { return m_pTabClient; }
        // The rectangle the client's layout gave the group (tab row and child area).
        CRect GetWorkspaceRect() const { return m_rcWorkspace; }
        // The item of an MDI child, NULL when the group has none.
        CQKVTabManagerItem* FindItem(HWND hWnd) const;
        // The group's share of the client along the split (100 when made, pixels after a split).
        double GetShare() const { return m_dShare; }
        void SetShare(double dShare) { m_dShare = dShare; }

        virtual void Reposition() override;
        virtual HICON GetItemIcon(const CQKVTabManagerItem* pItem) const override;
        virtual COLORREF GetItemColor(const CQKVTabManagerItem* pItem) const override;
        virtual CString GetItemTooltip(const CQKVTabManagerItem* pItem) const override;
        virtual CQKVTabPaintManager* GetPaintManager() const override;
        virtual void RedrawControl(LPCRECT lpRect, BOOL bAnimate) override;
        virtual BOOL IsAllowReorder() const override;
        virtual void SetAllowReorder(BOOL bAllowReorder) override;
        virtual BOOL IsDrawStaticFrame() const override;
        virtual BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const override;
        virtual CQKVMarkupContext* GetMarkupContext() const override;
        virtual void OnItemClick(CQKVTabManagerItem* pItem) override;
        virtual BOOL OnBeforeItemClick(CQKVTabManagerItem* pItem) override;
        // Reorders inside the tab row; outside it (grouping on) tracks a drop target on the desktop.
        virtual void TrackItemReorder(CWnd* pWnd, CPoint point, CQKVTabManagerItem* pItem) override;
        virtual void OnNavigateButtonClick(CQKVTabManagerNavigateButton* pButton) override;
        virtual BOOL IsMouseLocked() const override;
        // The window the tabs are shown in: the client, or the bar of a control that hosts the group.
        virtual CWnd* GetParentWindow() const;
        // A group shown outside the client lays its tabs out again when the client's layout changes.
        virtual void RequestLayout() {}

    protected:
        CQKVTabClientWnd* m_pTabClient;
        double m_dShare;
        CRect m_rcWorkspace;

        friend class CQKVTabClientWnd;
    };

public:
    CQKVTabClientWnd();
    virtual ~CQKVTabClientWnd();

    // Subclasses the frame's MDI client and makes its children tabs of one group. FALSE when the frame has
    // no MDI client or a client is attached already.
    BOOL Attach(CMDIFrameWnd* pFrame, BOOL bEnableGroups = FALSE);
    // Gives the children their frames back and lets the MDI client go.
    void Detach();

    CMDIFrameWnd* GetMDIFrame() const { return m_pFrame; }
    CQKVTabPaintManager* GetPaintManager() const { return m_pPaintManager; }
    // Takes a reference on the paint manager (NULL keeps the current one).
    void SetPaintManager(CQKVTabPaintManager* pPaintManager);
    // Tab captions (the children's titles) read as markup; off by default.
    void EnableMarkup(BOOL bEnable = TRUE);
    CQKVMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }

    BOOL IsGroupingEnabled() const { return m_bEnableGroups; }
    // Turning grouping off gathers every tab into one group. Tabs shown on a bar stay one group.
    void EnableGrouping(BOOL bEnable);
    // Shows the tabs on a command bar: the control's group becomes the only one (grouping goes off) and
    // the children fill the client. NULL, or the control leaving its bar, gives the client a tab row of
    // its own again; the tabs keep their order either way. The client holds a reference on the control.
    void SetWorkspaceControl(CQKVControlTabWorkspace* pControl);
    CQKVControlTabWorkspace* GetWorkspaceControl() const { return m_pWorkspaceControl; }
    // TRUE: groups stacked one above the other; FALSE: side by side.
    BOOL IsStacked() const { return m_bStacked; }
    int GetSplitterWidth() const { return m_nSplitterWidth; }
    void SetSplitterWidth(int nWidth);
    BOOL IsAllowReorder() const { return m_bAllowReorder; }
    void SetAllowReorder(BOOL bAllowReorder) { m_bAllowReorder = bAllowReorder; }

    int GetWorkspaceCount() const { return (int)m_arrWorkspaces.GetSize(); }
    // NULL outside 0 .. count - 1.
    CWorkspace* GetWorkspace(int nIndex) const;
    int FindWorkspaceIndex(const CQKVTabManager* pWorkspace) const;
    CWorkspace* GetActiveWorkspace() const { return m_pActiveWorkspace; }
    void SetActiveWorkspace(CWorkspace* pWorkspace);
    // The item standing for an MDI child in any group.
    CQKVTabManagerItem* FindItem(HWND hWnd) const;
    // Activates the child (restoring it when minimised).
    void ActivateChild(CWnd* pWnd);

    // Whether a group command can run for the active child; its item goes to ppItem.
    BOOL IsWorkspaceCommandEnabled(UINT nID, CQKVTabManagerItem** ppItem = NULL) const;
    // Runs a group command; FALSE when it cannot run.
    BOOL ExecuteWorkspaceCommand(UINT nID);
    // The group menu at a screen point: the available group commands and Cancel.
    virtual void ShowWorkspaceMenu(CPoint point);

    // Matches the groups to the MDI children: new children join the active group, gone ones leave, the
    // active child is selected; then lays out when anything changed.
    void UpdateContents();
    // Lays the groups and the children out, repaints, and with bNotify refreshes the frame's layout.
    void RecalcLayout(BOOL bNotify = TRUE);
    // Moves an item into a group (kind 2) or into a new group split off the target (kinds 3 and 4).
    void MoveItemToGroup(CQKVTabManagerItem* pItem, CWorkspace* pTarget, int nKind);
    // The drop target of a tab dragged to a point of the client (client coordinates): the kind, and for
    // kinds 2-4 the group and the rectangle a drop would fill. The tracker shows that rectangle.
    int UpdateDropTarget(CPoint point, CQKVTabManagerItem* pItem);

    // The drag state, for callers watching a drag.
    int GetDropKind() const { return m_nDropKind; }
    CWorkspace* GetDropWorkspace() const { return m_pDropWorkspace; }
    CRect GetTrackerRect() const { return m_rcTracker; }
    BOOL IsTrackerActive() const { return m_pDesktopDC != NULL; }
    HCURSOR GetDragCursor() const { return m_hCursorDrag; }
    HCURSOR GetNoDropCursor() const { return m_hCursorNoDrop; }

    // What the groups show for an item; an application may answer otherwise. The icon is the child's;
    // the colour -1 (the tab manager's own); the tooltip the child's title.
    virtual HICON GetItemIcon(const CQKVTabManagerItem* pItem) const;
    virtual COLORREF GetItemColor(const CQKVTabManagerItem* pItem) const;
    virtual CString GetItemTooltip(const CQKVTabManagerItem* pItem) const;
    virtual BOOL OnBeforeItemClick(CQKVTabManagerItem* pItem);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

    // A new group after nIndex (-1: at the end), attached to this client.
    CWorkspace* AddWorkspace(int nIndex = -1);
    void RemoveWorkspace(int nIndex);
    // The tab of a child: its caption is the child's title.
    CQKVTabManagerItem* AddChildItem(CWorkspace* pWorkspace, HWND hWndChild);
    void PlaceChildren();
    // Where a group's children lie: under its tab row, or the whole client when the tabs are on a bar.
    CRect GetChildArea(CWorkspace* pWorkspace) const;
    BOOL IsHostedOutside(const CWorkspace* pWorkspace) const;
    // The children of every group in tab order; WM_MDINEXT steps through it.
    void ActivateNextChild(HWND hWndFrom, BOOL bPrevious);
    // The groups, the splitters and, where no child covers it, the background of the frame's theme.
    void Paint(CDC* pDC);
    // The splitter under a client point: the index of the group before it, -1 when none.
    int HitTestSplitter(CPoint point) const;
    void TrackSplitter(int nSplitter, CPoint point);
    CWorkspace* WorkspaceFromPoint(CPoint point) const;
    // The group whose child is topmost among those of pWorkspace, for the selection a moved tab leaves.
    CQKVTabManagerItem* FindTopmostItem(CWorkspace* pWorkspace) const;
    void ShowChildFrame(HWND hWnd, BOOL bFrame);

    void StartTracker();
    void DrawTracker(BOOL bErase);
    void EndTracker();

protected:
    CMDIFrameWnd* m_pFrame;
    CArray<CWorkspace*, CWorkspace*> m_arrWorkspaces;
    CWorkspace* m_pActiveWorkspace;
    CQKVTabPaintManager* m_pPaintManager;
    BOOL m_bEnableGroups;
    BOOL m_bStacked;
    int m_nSplitterWidth;
    BOOL m_bLockRedraw;
    BOOL m_bLayoutPending;
    BOOL m_bAllowReorder;
    BOOL m_bInRecalcLayout;
    HCURSOR m_hCursorDrag;
    HCURSOR m_hCursorNoDrop;
    CQKVControlTabWorkspace* m_pWorkspaceControl;
    CQKVMarkupContext* m_pMarkupContext;

    // Drag state.
    CWorkspace* m_pDropWorkspace;
    int m_nDropKind;
    CRect m_rcTracker;
    CRect m_rcTrackerLast;
    CSize m_szTrackerLast;
    CDC* m_pDesktopDC;
    BOOL m_bDesktopLocked;

    friend class CWorkspace;
};
