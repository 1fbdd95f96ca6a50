// CFrameWnd: the window that holds a document's views and the application's bars, menu and accelerators.
//  - LoadFrame makes it from one resource id (menu, accelerators, icon, title string) in a window class of its
//    own, and OnCreateClient makes the view the creation context names (child id AFX_IDW_PANE_FIRST).
//  - Layout: RecalcLayout gives the control bars (ids AFX_IDW_CONTROLBAR_FIRST..LAST) their sides through
//    WM_SIZEPARENT and the view what is left; DelayRecalcLayout and the other idle flags (menu 1, title 2,
//    notify 4, layout 8) are carried out when the frame gets WM_IDLEUPDATECMDUI.
//  - Commands: routed to the active view (which passes them to its document), then to the frame, then to the
//    application; menu items are updated through their handlers when a popup opens; accelerators are
//    translated before dispatch.
//  - Status text: a menu item's or a button's prompt (the part of its string resource before "\n") goes to the
//    window with id AFX_IDW_STATUS_BAR as its text (WM_SETMESSAGESTRING); the part after "\n" is the tooltip.
//  - Title: with FWS_ADDTOTITLE the active document's title is added ("Doc - App" with FWS_PREFIXTITLE).
//  - Control bars: EnableDocking, DockControlBar, FloatControlBar, ShowControlBar and the View menu's bar
//    commands (OnBarCheck, OnUpdateControlBarMenu).
//  - Windows it owns with MFS_SYNCACTIVE get WM_FLOATSTATUS as it is activated, enabled, shown or hidden; the
//    windows it owns are kept above it.
//  - Print preview: OnSetPreviewMode hides the bars, the menu and the view, and brings them back.
#pragma once

#include <framework/Core.h>
#include <framework/Wnd.h>
#include <framework/CollClasses.h>
#include <framework/FrameworkRes.h>
#include <framework/Document.h>

class CView;
class CControlBar;
class CDockBar;
class CDocTemplate;

// What the frame keeps while it shows a print preview (and what it restores from).
struct CPrintPreviewState
{
    UINT nIDMainPane;                              // the id of the view the preview replaces
    HMENU hMenu;                                   // the frame's menu, taken away during the preview
    DWORD dwStates;                                // bit n: the n-th control bar was visible
    CView* pViewActiveOld;                         // the view to make active again
    BOOL(CALLBACK* lpfnCloseProc)(CFrameWnd* pFrameWnd);   // what closing the frame does meanwhile
    HACCEL hAccelTable;
    CPtrList listHiddenBars;                       // the bars the preview hid

    CPrintPreviewState();
};

class CFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;   // CW_USEDEFAULT position and size

    CFrameWnd();
    virtual ~CFrameWnd();

    // Creation
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = NULL, LPCTSTR lpszMenuName = NULL,
                        DWORD dwExStyle = 0, CCreateContext* pContext = NULL);
    // Menu, accelerators, icon and title from nIDResource; the window class registered for that icon.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = NULL, CCreateContext* pContext = NULL);
    // The view of the creation context (at WM_CREATE); FALSE fails the frame.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // The first update of the views (WM_INITIALUPDATE), the active view, then the frame shown.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);

    // Views and documents
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame();   // the frame itself; an MDI frame's active child
    virtual BOOL IsFrameWnd() const override { return TRUE; }

    // Layout
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void DelayRecalcLayout(BOOL bNotify = TRUE);   // at the next idle time
    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8, idlePalettes = 16 };
    UINT m_nIdleFlags;

    // Title and menu
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetTitle() const { return m_strTitle; }
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
    // The menu the frame shows: the active document's or the default one (hMenuAlt when given).
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
    virtual HACCEL GetDefaultAccelerator();
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);

    // Status text
    virtual void GetMessageString(UINT nID, CString& rMessage) const;   // the prompt of a command
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    virtual CWnd* GetMessageBar();   // the window with id AFX_IDW_STATUS_BAR

    // Help mode (Shift+F1): the next click or command shows help instead of acting.
    virtual BOOL CanEnterHelpMode();
    virtual void ExitHelpMode();
    BOOL m_bHelpMode;

    // Control bars
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = NULL);
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    CControlBar* GetControlBar(UINT nID);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // Puts the visible MFS_SYNCACTIVE windows this frame owns above it.
    void RaiseFloatingWindows();
    // Puts each visible window this frame owns that lies below it back just above it (at idle).
    void KeepOwnedWindowsAbove();
    // Sends WM_FLOATSTATUS to the MFS_SYNCACTIVE windows this frame owns.
    void NotifyFloatingWindows(DWORD dwFlags);

    // Print preview
    virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState);
    BOOL IsPreviewMode() const { return m_lpfnCloseProc != NULL; }

    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void PostNcDestroy() override;   // deletes the frame

    // Members
    BOOL m_bAutoMenuEnable;         // menu items without a handler are disabled
    int m_nWindow;                  // ":n" number in the title, -1 for none
    HMENU m_hMenuDefault;           // the menu loaded by LoadFrame
    HACCEL m_hAccelTable;
    DWORD m_dwPromptContext;
    UINT m_nIDHelp;                 // the resource id: help context
    UINT m_nIDTracking;             // the command whose prompt is shown
    UINT m_nIDLastMessage;          // the last message id shown
    CView* m_pViewActive;
    CPtrList m_listControlBars;
    int m_nShowDelay;               // show command applied at the next layout (floating frames), -1 none
    CString m_strTitle;
    CRuntimeClass* m_pFloatingFrameClass;
    CRect m_rectBorder;             // space left around the view (in-place borders)
    BOOL m_bInRecalcLayout;
    HMENU m_hMenuAlt;               // the menu asked for by the last delayed menu update
    BOOL(CALLBACK* m_lpfnCloseProc)(CFrameWnd* pFrameWnd);   // set while a print preview is shown
    CFrameWnd* m_pNextFrameWnd;     // the thread's list of frames (idle updates of floating frames)

    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

protected:
    // The frame's part of WM_CREATE with the context it was created with (MDI children find it elsewhere).
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHelpPromptAddr(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnContextHelp();
    afx_msg void OnUpdateContextHelp(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    friend class CWinThread;
};

// The thread's frames, newest first (CWinThread's idle pass updates the ones outside the main window).
CFrameWnd* AFXAPI AfxGetFirstFrameWnd();

// Help contexts: a command's is HID_BASE_COMMAND + its id, a frame's HID_BASE_RESOURCE + its resource id.
#define HID_BASE_COMMAND  0x00010000UL
#define HID_BASE_RESOURCE 0x00020000UL
