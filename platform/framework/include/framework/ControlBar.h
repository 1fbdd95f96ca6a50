// CControlBar: the base of the windows a frame lays out along its sides (toolbars, dialog bars, status bars,
// dock bars). A bar keeps its CBRS_ style (alignment, borders, tooltips, fly-by prompts) apart from the window
// style, sizes itself for the frame's layout (CalcFixedLayout, CalcDynamicLayout, CalcInsideRect) when the
// frame sends WM_SIZEPARENT, shows and hides itself at the next layout or idle pass when asked to with a delay,
// updates its controls at idle time (OnUpdateCmdUI), and passes the commands and notifications it does not
// handle to its owner (the frame). CDockBar is the bar along one side of a frame that docked bars sit in, in
// rows; a floating bar sits in the dock bar of a floating mini frame.
#pragma once

#include <framework/Core.h>
#include <framework/Wnd.h>
#include <framework/CollClasses.h>
#include <framework/FrameworkRes.h>

class CFrameWnd;
class CDockBar;
class CDC;

class CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
protected:
    CControlBar();

public:
    virtual ~CControlBar();

    // Style: the CBRS_ bits (the window style keeps only the window's own).
    DWORD GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(DWORD dwStyle);
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    void SetBorders(LPCRECT lpRect) { SetBorders(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }
    int GetCount() const { return m_nCount; }

    // The frame the bar belongs to (a floating bar's mini frame); whether it floats.
    CFrameWnd* GetDockingFrame() const;
    BOOL IsFloating() const;
    virtual BOOL IsDockBar() const { return FALSE; }
    // The sides the bar may dock on (CBRS_ALIGN_ bits); 0: it stays where it is.
    void EnableDocking(DWORD dwDockStyle);

    // Sizes for the frame's layout. The base: nothing but the stretched length.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // The client rectangle less the borders (and the gripper).
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;

    // Updating the bar's items from the handlers of pTarget.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;

    // Show or hide at the next layout (or idle pass); IsVisible answers the state to come.
    virtual void DelayShow(BOOL bShow);
    virtual BOOL IsVisible() const;
    // Applies a pending show or hide within a layout pass; answers the style the bar will have.
    virtual DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);

    virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle);
    // Fly-by prompt of item nHit in the owner's status bar (-1: the idle text); FALSE when nothing changed.
    virtual BOOL SetStatusText(INT_PTR nHit);

    // Drawing of the borders and the gripper.
    virtual void DoPaint(CDC* pDC);
    void DrawBorders(CDC* pDC, CRect& rect);
    void DrawGripper(CDC* pDC, const CRect& rect);

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
    virtual void PostNcDestroy() override;   // deletes the bar when m_bAutoDelete

    enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };

    int m_cxLeftBorder, m_cxRightBorder;
    int m_cyTopBorder, m_cyBottomBorder;
    int m_cxDefaultGap;
    UINT m_nMRUWidth;          // the most recent width as a floating bar
    BOOL m_bAutoDelete;
    UINT m_nStateFlags;
    DWORD m_dwStyle;           // CBRS_ bits
    DWORD m_dwDockStyle;       // sides it may dock on
    CFrameWnd* m_pDockSite;    // the frame that lays it out (the main frame even while it floats)
    CDockBar* m_pDockBar;      // the dock bar it sits in; NULL when placed by its alignment alone
    int m_nCount;              // items (buttons, panes)

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg);
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    friend class CFrameWnd;
    friend class CDockBar;
};

// A side of a frame (or the inside of a floating mini frame) holding docked bars in rows.
class CDockBar : public CControlBar
{
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE);
    virtual ~CDockBar();

    // The dock bar of side nID (AFX_IDW_DOCKBAR_TOP ...) as a child of pParentWnd.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    // Puts the bar in (a new last row, or the row under lpRect, screen coordinates) / takes it out.
    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = NULL);
    BOOL RemoveControlBar(CControlBar* pBar);
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;
    int FindBar(CControlBar* pBar) const;

    virtual BOOL IsDockBar() const override { return TRUE; }
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    BOOL m_bFloating;
    CPtrArray m_arrBars;   // bars in rows; NULL ends a row (the array starts with one)

protected:
    // Lays the rows out inside rect (client coordinates); answers the size they need.
    CSize LayoutRows(CRect rect, BOOL bHorz, AFX_SIZEPARENTPARAMS* lpLayout);

    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNcPaint();
    DECLARE_MESSAGE_MAP()
};
