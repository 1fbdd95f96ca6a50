// The splitter container: arranges its children side by side (horizontal) or one above the other and shares
// its rectangle among them by their docking sizes, their tracking limits and the place of the client area.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

class CQKVDockingPaneSplitterWnd;

class CQKVDockingPaneSplitterContainer : public CCmdTarget, public CQKVDockingPaneBaseContainer
{
public:
    explicit CQKVDockingPaneSplitterContainer(CQKVDockingPaneLayout* pLayout);
    ~CQKVDockingPaneSplitterContainer() override;

    static CQKVDockingPaneSplitterContainer* FromNode(CQKVDockingPaneBase* pNode)
    {
        return dynamic_cast<CQKVDockingPaneSplitterContainer*>(pNode);
    }

    // A new bar window, not yet created.
    virtual CQKVDockingPaneSplitterWnd* CreateSplitterWnd();

    // Node operations.
    void GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const override;
    void OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout) override;
    void OnChildContainerChanged(CQKVDockingPaneBase* pContainer) override;
    void OnParentContainerChanged(CQKVDockingPaneBase* pContainer) override;
    BOOL DoPropExchange(CQKVPropExchange* pPX) override;
    void Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions) override;
    void RemovePane(CQKVDockingPaneBase* pPane) override;
    void DeletePane() override;

    void Init(CQKVDockingPaneBase* pPane, BOOL bHoriz, CWnd* pSite);
    void InsertChild(CQKVDockingPaneBase* pPane, CQKVDockingPaneBase* pNeighbour = NULL, BOOL bAfter = TRUE);
    void ReplaceChild(CQKVDockingPaneBase* pOld, CQKVDockingPaneBase* pNew);
    void StoreChildSizes();
    // Rebuilds the bar windows between neighbouring non-empty children.
    void UpdateSplitters();
    const CList<CQKVDockingPaneSplitterWnd*, CQKVDockingPaneSplitterWnd*>& GetSplitters() const { return m_lstSpliters; }
    BOOL IsHoriz() const { return m_bHoriz; }
    void SetHoriz(BOOL bHoriz) { m_bHoriz = bHoriz; }
    void GetChildrenOfType(int nType, CQKVDockingPaneBaseList& lst) const;
    // TRUE when the node is a child listed before the given position of the child list.
    BOOL IsChildBefore(const CQKVDockingPaneBase* pNode, POSITION pos) const;

    // Shares the rectangle among the listed (non-empty) children: scratch lengths, a positive wish to scale
    // or a negative fixed length. With bApply the client's child keeps its share as its docking size.
    static void AdjustSizes(CQKVDockingPaneManager* pManager, const CQKVDockingPaneBaseList& lst, CRect rect,
                            BOOL bHoriz, BOOL bApply, int& nTotalLength, int& nLengthAvail);
    // The rectangle pNode gets when the listed nodes share rect.
    static CRect CalcChildRect(CQKVDockingPaneManager* pManager, BOOL bHoriz, const CQKVDockingPaneBaseList& lst,
                               CRect rect, CQKVDockingPaneBase* pNode);

    // Docking previews (screen rectangles): the node inserted before (left, top) or after (right, bottom) the
    // neighbour among the non-empty children, or placed beside the owner inside the owner's rectangle.
    CRect CalcInsertRect(CQKVDockingPaneBase* pNode, int direction, CQKVDockingPaneBase* pNeighbour);
    static CRect CalcSideRect(CQKVDockingPaneBase* pOwner, CQKVDockingPaneBase* pNode, int direction);

protected:
    // The rectangles of the listed children, in order.
    static void CalcChildRects(CQKVDockingPaneManager* pManager, BOOL bHoriz, const CQKVDockingPaneBaseList& lst,
                               CRect rect, BOOL bApply, CArray<CRect, CRect>& arRects);

    void DeleteSplitters();

    CList<CQKVDockingPaneSplitterWnd*, CQKVDockingPaneSplitterWnd*> m_lstSpliters;
    BOOL m_bHoriz;
    BOOL m_bRecalcLayout;
};
