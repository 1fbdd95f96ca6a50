// The arrangement of one manager's panes: the docked tree below the top splitter (with the client area in it),
// the roots beside it, every node of the layout and, for each pane, the tab groups it was last docked and
// floating in. Saved and loaded through property exchange: "Schema", "Summary" and one "Pane-%d" section per
// node, references written as section numbers.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

class CArchive;
class CQKVDockingPaneAutoHidePanel;
class CQKVDockingPane;
class CQKVDockingPaneSplitterContainer;
class CQKVDockingPaneSplitterWnd;
class CQKVDockingPaneTabbedContainer;

// Where a pane was: its last tab group while floating, while docked and at all.
struct QKV_DOCKINGPANE_INFO
{
    CQKVDockingPane* pPane;
    CQKVDockingPaneBase* pFloatingHolder;
    CQKVDockingPaneBase* pDockingHolder;
    CQKVDockingPaneBase* pLastHolder;

    QKV_DOCKINGPANE_INFO(CQKVDockingPane* pNewPane = NULL)
        : pPane(pNewPane), pFloatingHolder(NULL), pDockingHolder(NULL), pLastHolder(NULL) {}
};
typedef CList<QKV_DOCKINGPANE_INFO, QKV_DOCKINGPANE_INFO&> CQKVDockingPaneInfoList;

// Number -> node while a layout loads (the exchange's context data).
typedef CMap<int, int, CQKVDockingPaneBase*, CQKVDockingPaneBase*> CQKVDockingPaneIndexMap;

class CQKVDockingPaneLayout : public CCmdTarget
{
public:
    explicit CQKVDockingPaneLayout(CQKVDockingPaneManager* pManager);
    ~CQKVDockingPaneLayout() override;

    void Free();
    BOOL IsValid() const;

    CQKVDockingPaneSplitterContainer* GetTopContainer() const { return m_pTopContainer; }
    CQKVDockingPaneBase* GetTopContainerNode() const;
    CQKVDockingPaneBase* GetClientContainer() const { return m_pClient; }
    CQKVDockingPaneInfoList& GetPaneList() { return m_lstPanes; }
    CQKVDockingPaneBaseList& GetNodeList() { return m_lstStack; }
    CQKVDockingPaneManager* GetManager() const { return m_pManager; }
    QKV_DOCKINGPANE_INFO* FindPaneInfo(CQKVDockingPane* pPane);

    void OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout);
    int GetPaneDirection(const CQKVDockingPaneBase* pPane) const;
    void MovePanesTo(CQKVDockingPaneTabbedContainer* pContainer, CQKVDockingPaneBaseList* pList,
                     DWORD dwIgnoredOptions);
    void DestroyEmptyContainers();
    void MoveNodeToEnd(CQKVDockingPaneBase* pNode);
    // Moves a pane (in a tab group of its own) or a tab group into the auto-hide panel of its direction.
    void HidePane(CQKVDockingPaneBase* pNode);
    // The auto-hide panel of a side (0 left, 1 right, 2 top, 3 bottom), or NULL.
    CQKVDockingPaneAutoHidePanel* GetAutoHidePanel(int direction) const;
    void SetAutoHidePanel(int direction, CQKVDockingPaneAutoHidePanel* pPanel);
    void ForgetAutoHidePanel(CQKVDockingPaneAutoHidePanel* pPanel);
    CQKVDockingPaneSplitterWnd* GetMarginWindow(int nSide) const { return m_wndMargins[nSide]; }

    // Loads or saves by the exchange's direction: the load's result, or whether every value was stored.
    BOOL DoPropExchange(CQKVPropExchange* pPX);
    // Through an archive property exchange; data that does not load throws the archive exception of a
    // generic cause (the layout is then incomplete and must not be made current).
    void Serialize(CArchive& ar) override;

    BOOL IsUserLayout() const { return m_bUserLayout; }
    void SetUserLayout(BOOL bUserLayout) { m_bUserLayout = bUserLayout; }
    // Made the top container by docking at an outer side.
    void SetTopContainer(CQKVDockingPaneSplitterContainer* pContainer) { m_pTopContainer = pContainer; }

    // Nodes call these as they are born.
    void AddNode(CQKVDockingPaneBase* pNode) { m_lstStack.AddTail(pNode); }
    // Takes the node off the node list and releases it.
    void DestroyNode(CQKVDockingPaneBase* pNode);

private:
    void DestroyMargins();
    BOOL Load(CQKVPropExchange* pPX);
    BOOL Save(CQKVPropExchange* pPX);

    CQKVDockingPaneSplitterContainer* m_pTopContainer;
    CQKVDockingPaneBase* m_pClient;
    CQKVDockingPaneInfoList m_lstPanes;
    CQKVDockingPaneBaseList m_lstStack;
    CQKVDockingPaneAutoHidePanel* m_wndPanels[4];
    // Bars along the left, right, top and bottom of the docking area while the manager has a client margin.
    CQKVDockingPaneSplitterWnd* m_wndMargins[4];
    BOOL m_bUserLayout;
    CQKVDockingPaneManager* m_pManager;
};

// Section name of the node numbered nIndex while a layout is saved or loaded.
CString QKVDockingPaneSectionName(int nIndex);
// Loading: the node named by a reference key (0 or missing gives NULL with TRUE); FALSE for a number that
// names no node of this layout.
BOOL QKVDockingPaneReadReference(CQKVPropExchange* pPX, LPCTSTR pszKey, CQKVDockingPaneBase*& pNode);
// Saving: the section number of pNode (0 for NULL).
BOOL QKVDockingPaneWriteReference(CQKVPropExchange* pPX, LPCTSTR pszKey, CQKVDockingPaneBase* pNode);
