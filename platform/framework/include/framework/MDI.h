// MDI: CMDIFrameWnd, a frame whose client area is the system's MDI client window holding child frames, and
// CMDIChildWnd, such a child frame. The MDI frame routes commands to its active child first, shows the active
// child's document in its title and the child's menu as its own (the Window menu lists the children), and
// translates the MDI system keys; each child has the shared menu of its document template.
#pragma once

#include <framework/Core.h>
#include <framework/Frame.h>

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    virtual ~CMDIFrameWnd();

    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = NULL, CCreateContext* pContext = NULL) override;
    // The MDI client (AFX_IDW_PANE_FIRST), with the Window menu of pWindowMenu.
    virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // The popup of the frame's menu that lists the children (the one holding ID_WINDOW_* items, else the
    // second from the right).
    virtual HMENU GetWindowMenuPopup(HMENU hMenuBar);

    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = NULL) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDINext();
    void MDIPrev();
    void MDIMaximize(CWnd* pWnd);
    void MDIRestore(CWnd* pWnd);
    void MDICascade(int nType = 0);
    void MDITile(int nType = MDITILE_HORIZONTAL);
    void MDIIconArrange();
    CMenu* MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu);

    virtual CFrameWnd* GetActiveFrame() override;   // the active child
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt) override;
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual LRESULT DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;   // DefFrameProc
    virtual void RecalcLayout(BOOL bNotify = TRUE) override;
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void DelayUpdateFrameMenu(HMENU hMenuAlt);

    HWND m_hWndMDIClient;

protected:
    afx_msg BOOL OnMDIWindowCmd(UINT nID);
    afx_msg void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
    afx_msg void OnWindowNew();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    virtual ~CMDIChildWnd();

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CMDIFrameWnd* pParentWnd = NULL, CCreateContext* pContext = NULL);
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW |
                                                                    FWS_ADDTOTITLE,
                           CWnd* pParentWnd = NULL, CCreateContext* pContext = NULL) override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIDestroy();
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();
    void SetHandles(HMENU hMenu, HACCEL hAccel);

    virtual void ActivateFrame(int nCmdShow = -1) override;
    virtual BOOL DestroyWindow() override;
    virtual void OnUpdateFrameMenu(BOOL bActive, CWnd* pActivateWnd, HMENU hMenuAlt);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual LRESULT DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;   // DefMDIChildProc
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    HMENU m_hMenuShared;   // the menu the frame shows while this child is active

    using CFrameWnd::OnUpdateFrameMenu;

protected:
    virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg LRESULT HandleMDIActivate(WPARAM wParam, LPARAM lParam);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg);
    DECLARE_MESSAGE_MAP()
};
