// Tool bars dock along the four sides of the frame in CQKVDockBar windows, one per side. A dock bar keeps
// its tool bars in rows, lays the rows out when the frame lays out its bars (WM_SIZEPARENT), and takes
// part in the frame's layout as a control bar of its side. CQKVDockContext belongs to one tool bar and
// runs the loop that moves it by its gripper (docking it or floating it) or resizes a floating one.
#pragma once

#include <framework/Collections.h>
#include <framework/Wnd.h>

#include "commandbars/bars/QKVCommandBarsDefines.h"

class CQKVToolBar;
class CQKVCommandBars;
struct AFX_SIZEPARENTPARAMS;

class CQKVDockBar : public CWnd
{
    DECLARE_DYNCREATE(CQKVDockBar)

public:
    // One tool bar of a row while it is laid out.
    struct DOCK_INFO
    {
        CQKVToolBar* pBar;
        CRect rcBar;
        CRect rcMRUPos;
        int nIndex;
        int nMinWidth;
        int nTotalWidth;
    };
    typedef CArray<DOCK_INFO, DOCK_INFO&> CDockInfoArray;

    CQKVDockBar();
    virtual ~CQKVDockBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    int GetPosition() const;
    DWORD GetBarStyle() const { return m_dwStyle; }
    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }
    void SetCommandBars(CQKVCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }

    // lpRect in screen coordinates, or NULL for a new last row.
    void DockCommandBar(CQKVToolBar* pBar, LPCRECT lpRect = NULL);
    BOOL RemoveCommandBar(CQKVToolBar* pBar, int nPosExclude = -1);
    int FindBar(CQKVToolBar* pBar, int nPosExclude = -1) const;
    // The visible tool bars of the row holding entry nPos, in screen order.
    void GetRowBars(int nPos, CArray<CQKVToolBar*, CQKVToolBar*>& arrBars) const;
    int GetBarCount() const;
    // Entries as kept: NULL separates rows.
    const CArray<CQKVToolBar*, CQKVToolBar*>& GetEntries() const { return m_arrBars; }
    // Puts the bar (NULL: a row break) at the index of the entry list, or at its end.
    void InsertEntry(int nIndex, CQKVToolBar* pBar)
    {
        m_arrBars.InsertAt(nIndex < (int)m_arrBars.GetSize() ? nIndex : (int)m_arrBars.GetSize(), pBar);
    }
    CSize CalcLayout(int nLength, DWORD dwMode, AFX_SIZEPARENTPARAMS* lpLayout);
    DWORD GetDockLayoutMode(CQKVToolBar* pBar) const;
    BOOL IsVerticalDock() const { return GetPosition() == qkvBarLeft || GetPosition() == qkvBarRight; }
    // The frame's menu bar when it is a ribbon docked in this dock bar, else NULL.
    CQKVToolBar* GetDockedRibbon() const;

protected:
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    DECLARE_MESSAGE_MAP()

    int InsertBar(CQKVToolBar* pBar, CRect rc);
    void SeparateStretchedBars();
    // Lays out one visual row (the bars of arrInfo) within nLength; the index in arrInfo of a bar that does
    // not fit (and must go to another row), or -1.
    int LayoutRow(CDockInfoArray& arrInfo, int nLength, BOOL bCommit, int nOffset, int& nThickness,
                  AFX_SIZEPARENTPARAMS* lpLayout);
    // Makes one visual row of arrInfo's bars at nOffset: the bars that do not fit leave it, in order, for
    // arrOverflow. Commits it when lpLayout is given; answers the row's thickness.
    int AdjustRow(CDockInfoArray& arrInfo, int nLength, int nOffset, AFX_SIZEPARENTPARAMS* lpLayout,
                  CArray<CQKVToolBar*, CQKVToolBar*>& arrOverflow);
    // The steps of LayoutRow, in order.
    void MeasureRowBars(CDockInfoArray& arrInfo, int nLength);
    static void PushOverlapsAlong(CDockInfoArray& arrInfo);
    static void KeepInsideRow(CDockInfoArray& arrInfo, int nLength);
    int ShrinkRowToFit(CDockInfoArray& arrInfo, int nLength);
    int GetRowThickness(CDockInfoArray& arrInfo);
    void PlaceRowBars(CDockInfoArray& arrInfo, int nLength, int nOffset, int nThickness,
                      AFX_SIZEPARENTPARAMS* lpLayout);
    void Transpose(CRect& rc) const;

protected:
    DWORD m_dwStyle;
    CArray<CQKVToolBar*, CQKVToolBar*> m_arrBars;
    CQKVCommandBars* m_pCommandBars;
    BOOL m_bBarsMoved;   // a committed layout gave a bar of this dock a new rectangle
};

class CQKVDockContext
{
public:
    explicit CQKVDockContext(CQKVToolBar* pBar);
    virtual ~CQKVDockContext();

    virtual void StartDrag(CPoint pt);
    virtual void StartResize(int nHitTest, CPoint pt);
    virtual BOOL ToggleDocking();
    virtual BOOL Track();

    // Moves a floating rectangle so that at least 10 pixels stay inside the work area.
    static void AFX_CDECL KeepOnScreen(CRect& rc, const CRect& rcWork);

public:
    CQKVToolBar* m_pBar;
    int m_nHitTest;
    CPoint m_ptLast;
    CPoint m_ptResizeAnchor;   // where the cursor was when a resized dialog bar last took a size
    int m_uMRUDockPosition;
    CRect m_rectMRUDockPos;
    CPoint m_ptMRUFloatPos;
    CRect m_rectDragDock;
    CRect m_rectFrameDragHorz;

protected:
    void Move(CPoint pt);
    void ResizeToolBar(CPoint pt);
    // The edges of a dialog bar follow the cursor; it takes the rectangle when it meets the work area.
    void ResizeDialogBar(CPoint pt);
};
