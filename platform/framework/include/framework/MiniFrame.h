// CMiniFrameWnd: a frame with a small caption (a tool window) for floating palettes: a popup owned by a frame,
// or a child window. With MFS_SYNCACTIVE its caption follows its owner's activation (WM_FLOATSTATUS from the
// owner frame), and it hides, shows, enables and disables with its owner; MFS_THICKFRAME and MFS_4THICKFRAME
// give it a sizing frame, MFS_MOVEFRAME lets it be moved by any edge, MFS_BLOCKSYSMENU removes the system menu.
// CMiniDockFrameWnd is the mini frame a floating control bar lives in.
#pragma once

#include <framework/Core.h>
#include <framework/Frame.h>

class CDockBar;
class CControlBar;

class CMiniFrameWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd();
    virtual ~CMiniFrameWnd();

    // A popup (WS_POPUP in dwStyle) or a child window (WS_CHILD); the window class defaults to the mini
    // frames' own.
    BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = NULL, UINT nID = 0);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd = NULL, UINT nID = 0);

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = adjustBorder) override;

    BOOL m_bActive;   // the caption shows as active

protected:
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()
};

class CMiniDockFrameWnd : public CMiniFrameWnd
{
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();
    virtual ~CMiniDockFrameWnd();

    // A floating frame for bars of pParent (its owner), holding a floating dock bar.
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    // Sized to the bars it holds.
    virtual void RecalcLayout(BOOL bNotify = TRUE) override;

    CDockBar* m_pFloatingBar;

protected:
    afx_msg void OnClose();
    afx_msg LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
