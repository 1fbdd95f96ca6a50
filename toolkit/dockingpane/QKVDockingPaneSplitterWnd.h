// The bar between two neighbouring children of a splitter container, which the user drags to move their
// boundary; also the inert margin bars along the docking area. Class "QKVDockingPaneSplitter".
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

class CQKVDockingPaneSplitterContainer;

class CQKVDockingPaneSplitterWnd : public CWnd
{
public:
    CQKVDockingPaneSplitterWnd();
    ~CQKVDockingPaneSplitterWnd() override;

    BOOL Create(CQKVDockingPaneSplitterContainer* pContainer, CQKVDockingPaneBase* pFirst, CQKVDockingPaneBase* pSecond);
    BOOL Create(CQKVDockingPaneManager* pManager, BOOL bHorizSplitter);

    CQKVDockingPaneSplitterContainer* GetContainer() const { return m_pContainer; }
    CQKVDockingPaneBase* GetFirst() const { return m_pFirst; }
    CQKVDockingPaneBase* GetSecond() const { return m_pSecond; }
    BOOL IsHorizontal() const { return m_bHorizSplitter; }
    HCURSOR GetCursor() const { return m_hCursor; }

    // The screen range the bar's near edge may take; empty when the bar cannot move.
    CRect GetTrackRect() const;
    BOOL CanMove() const;
    // Gives the neighbours the sizes that put the bar's near edge (screen) at nPos.
    void ApplyPosition(int nPos);
    // The drag started by a left-button press at a screen point.
    void Track(CPoint point);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void TrackLive(CPoint point, const CRect& rcAvail);

    CQKVDockingPaneSplitterContainer* m_pContainer;
    CQKVDockingPaneBase* m_pFirst;
    CQKVDockingPaneBase* m_pSecond;
    CQKVDockingPaneManager* m_pManager;
    HCURSOR m_hCursor;
    BOOL m_bHorizSplitter;
};
