// The node interface every element of a docking layout shares: panes, tab groups, splitters, floating
// frames, the client area, auto-hide strips and side panels.
//
// A node class derives from its main base (CCmdTarget or a window) first and from CQKVDockingPaneBase second,
// so a node pointer and its object are different addresses: convert with QKVDockingNodeObject and the
// classes' FromNode, never with a fixed offset. The object is reference-counted through its CCmdTarget part;
// DeletePane releases one reference.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/CollTempl.h>
#include <framework/Geometry.h>
#include <framework/Wnd.h>

class CQKVPropExchange;
class CQKVDockingPaneBase;
class CQKVDockingPaneLayout;
class CQKVDockingPaneManager;
class CQKVDockingPanePaintManager;
class CQKVDockingPaneCaptionButton;
class CQKVDockingPane;

enum QKVDockingPaneType
{
    qkvPaneTypeDockingPane = 0,
    qkvPaneTypeTabbedContainer = 1,
    qkvPaneTypeSplitterContainer = 2,
    qkvPaneTypeMiniWnd = 3,
    qkvPaneTypeClientContainer = 4,
    qkvPaneTypeAutoHidePanel = 5,
    qkvPaneTypeSidePanel = 6,
};

typedef CList<CQKVDockingPaneBase*, CQKVDockingPaneBase*> CQKVDockingPaneBaseList;
// Old node -> new node, filled by Clone with a map.
typedef CMap<CQKVDockingPaneBase*, CQKVDockingPaneBase*, CQKVDockingPaneBase*, CQKVDockingPaneBase*>
    CQKVDockingPaneBaseMap;
typedef CArray<CQKVDockingPaneCaptionButton*, CQKVDockingPaneCaptionButton*> CQKVDockingPaneCaptionButtons;

class CQKVDockingPaneBase
{
public:
    virtual ~CQKVDockingPaneBase();

    virtual void RedrawPane();
    // Non-NULL when pPane is this node; containers answer the list position of the child holding it.
    virtual POSITION ContainsPane(CQKVDockingPaneBase* pPane) const;
    virtual void FindPane(int nType, CQKVDockingPaneBaseList* pList);
    virtual void GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const;
    virtual BOOL IsEmpty() const;
    virtual CWnd* GetDockingSite() const;
    virtual BOOL IsHidden() const;
    virtual HWND GetPaneHwnd() const;
    virtual void RecalcLayout(BOOL bPositionChildren = FALSE);
    virtual void OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout);
    virtual void OnFocusChanged();
    virtual void SetDockingSite(CWnd* pSite);
    virtual void SetParentContainer(CQKVDockingPaneBase* pContainer);
    virtual void OnChildContainerChanged(CQKVDockingPaneBase* pContainer);
    virtual void OnParentContainerChanged(CQKVDockingPaneBase* pContainer);
    virtual BOOL DoPropExchange(CQKVPropExchange* pPX);
    virtual CQKVDockingPaneBase* Clone(CQKVDockingPaneLayout* pLayout, CQKVDockingPaneBaseMap* pMap,
                                       DWORD dwIgnoredOptions = 0);
    virtual void Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions);
    virtual void RemovePane(CQKVDockingPaneBase* pPane);
    virtual void OnCaptionButtonRectChanged(CQKVDockingPaneCaptionButton* pButton);
    virtual BOOL IsActionEnabled(CQKVDockingPaneCaptionButton* pButton) const;
    virtual void DeletePane() = 0;
    virtual void CreateContainer();

    int GetType() const { return m_type; }
    CQKVDockingPaneLayout* GetLayout() const { return m_pLayout; }
    CQKVDockingPaneBase* GetContainer() const { return m_pParentContainer; }
    CQKVDockingPaneManager* GetDockingPaneManager() const;
    // The manager's look, NULL without a manager. The tab group and the auto-hide panel hide it with their tab
    // paint manager; they name this one CQKVDockingPaneBase::GetPaintManager.
    CQKVDockingPanePaintManager* GetPaintManager() const;
    // Client coordinates of the docking site; GetWindowRect answers screen coordinates.
    CRect GetPaneWindowRect() const { return m_rcWindow; }
    CRect GetWindowRect() const;
    CSize GetDockingSize() const { return m_szDocking; }
    void SetDockingSize(CSize sz) { m_szDocking = sz; }
    CQKVDockingPaneCaptionButtons* GetCaptionButtons() const { return m_pCaptionButtons; }
    CQKVDockingPaneCaptionButton* FindCaptionButton(int nID) const;
    BOOL OnCaptionButtonsMouseMove(CPoint point);

protected:
    CQKVDockingPaneBase(int type, CQKVDockingPaneLayout* pLayout);

    CSize m_szDocking;
    CQKVDockingPaneLayout* m_pLayout;
    CQKVDockingPaneBase* m_pParentContainer;
    CWnd* m_pDockingSite;
    int m_type;
    CRect m_rcWindow;
    CQKVDockingPaneCaptionButtons* m_pCaptionButtons;

public:
    // Scratch values of the splitter distribution and of saving and loading.
    int m_nLength;
    int m_nIndex;

private:
    CQKVDockingPaneBase(const CQKVDockingPaneBase&) = delete;
    CQKVDockingPaneBase& operator=(const CQKVDockingPaneBase&) = delete;
};

// The strip of a rectangle along one of its sides (0 left, 1 right, 2 top, 3 bottom), nThickness across.
inline CRect QKVDockingPaneEdgeStrip(CRect rc, int direction, int nThickness)
{
    switch (direction)
    {
    case 0:
        rc.right = rc.left + nThickness;
        break;
    case 1:
        rc.left = rc.right - nThickness;
        break;
    case 2:
        rc.bottom = rc.top + nThickness;
        break;
    default:
        rc.top = rc.bottom - nThickness;
        break;
    }
    return rc;
}

// The object a node belongs to (its reference-counted part).
inline CCmdTarget* QKVDockingNodeObject(CQKVDockingPaneBase* pNode)
{
    return dynamic_cast<CCmdTarget*>(pNode);
}

class CQKVDockingPaneBaseContainer : public CQKVDockingPaneBase
{
public:
    POSITION ContainsPane(CQKVDockingPaneBase* pPane) const override;
    void FindPane(int nType, CQKVDockingPaneBaseList* pList) override;
    BOOL IsEmpty() const override;

    CQKVDockingPaneBase* GetFirstChild() const;
    CQKVDockingPaneBase* GetLastChild() const;
    POSITION GetHeadPosition() const { return m_lstPanes.GetHeadPosition(); }
    CQKVDockingPaneBase* GetNext(POSITION& pos) const { return m_lstPanes.GetNext(pos); }
    INT_PTR GetCount() const { return m_lstPanes.GetCount(); }
    const CQKVDockingPaneBaseList& GetChildren() const { return m_lstPanes; }

    // Asks the owner about nAction for every pane below; TRUE (cancelled) at the first veto.
    BOOL NotifyActionForPanes(int nAction);

protected:
    CQKVDockingPaneBaseContainer(int type, CQKVDockingPaneLayout* pLayout);

    CQKVDockingPaneBaseList m_lstPanes;
};

// The frame's client area (the view) inside the docked tree.
class CQKVDockingPaneClientContainer : public CCmdTarget, public CQKVDockingPaneBase
{
public:
    explicit CQKVDockingPaneClientContainer(CQKVDockingPaneLayout* pLayout);
    void DeletePane() override;
};

// The floating frame's entry point for the manager's FloatPane: the node class registered for floating frames
// implements it, taking the node into a layout of its own at a screen rectangle.
class CQKVDockingPaneFloatingFrame
{
public:
    virtual ~CQKVDockingPaneFloatingFrame() {}
    virtual BOOL Create(CQKVDockingPaneBase* pNode, CRect rc) = 0;
};

// The side panel's entry points for the manager and the docking context: take a node at a side of the client
// area, or move there (rectangles relative to the client area).
class CQKVDockingPaneSidePanelHolder
{
public:
    virtual ~CQKVDockingPaneSidePanelHolder() {}
    virtual BOOL Create(CQKVDockingPaneBase* pNode, int direction, CRect rc) = 0;
    virtual void MoveTo(int direction, CRect rc) = 0;
};

// One caption button of a node: its command id (the string resource of its tooltip), its place in the owner
// window's coordinates (empty while hidden), its mouse state and a state word that belongs to the owner.
class CQKVDockingPaneCaptionButton
{
public:
    CQKVDockingPaneCaptionButton(int nID, CQKVDockingPaneBase* pPane);
    virtual ~CQKVDockingPaneCaptionButton() {}

    // The pane whose actions the buttons of a node act on (a tab group's selected pane); NULL for others.
    static CQKVDockingPane* GetSelectedPane(CQKVDockingPaneBase* pOwner);

    int GetID() const { return m_nID; }
    CQKVDockingPaneBase* GetPane() const { return m_pPane; }
    CRect GetRect() const { return m_rcButton; }
    // Tells the node when the rectangle changes.
    void SetRect(CRect rc);
    BOOL PtInRect(CPoint pt) const { return m_rcButton.PtInRect(pt) && IsVisible(); }
    BOOL IsVisible() const { return m_pPane->IsActionEnabled(const_cast<CQKVDockingPaneCaptionButton*>(this)); }
    // The buttons react only while the selected pane's actions are enabled.
    BOOL IsEnabled() const;
    void Redraw() { m_pPane->RedrawPane(); }
    DWORD GetState() const { return m_dwState; }
    void SetState(DWORD dwState) { m_dwState = dwState; }
    BOOL IsPressed() const { return m_bPressed; }
    void SetPressed(BOOL bPressed) { m_bPressed = bPressed; }
    BOOL IsHighlighted() const { return m_bSelected; }
    void SetHighlighted(BOOL bHighlighted) { m_bSelected = bHighlighted; }
    // Hot tracking: TRUE when the button just became highlighted.
    BOOL OnMouseMove(CPoint pt);
    // The press loop: TRUE when the button is released over itself. pt is in the window's client coordinates
    // when bClient, else in its window coordinates (as non-client owners see them).
    BOOL Click(CWnd* pWnd, CPoint pt, BOOL bClient = TRUE);

protected:
    CRect m_rcButton;
    CQKVDockingPaneBase* m_pPane;
    int m_nID;
    BOOL m_bPressed;
    BOOL m_bSelected;
    DWORD m_dwState;
};
