// A hyperlink label: a static control that shows its text in link colours, turns hot under the mouse,
// shows the hand cursor and a tooltip, and opens its target with the shell when clicked.
#pragma once

#include <framework/Controls.h>
#include <framework/Gdi.h>

class CQKHyperLink : public CStatic
{
    DECLARE_DYNAMIC(CQKHyperLink)
public:
    CQKHyperLink();
    virtual ~CQKHyperLink();

    // The text handed to the shell; it is the tooltip's text unless another was set.
    virtual void SetTarget(LPCTSTR lpszTarget);
    virtual CString GetTarget() const { return m_strTarget; }
    virtual void SetLinkColors(COLORREF clrLink, COLORREF clrVisited, COLORREF clrHover);
    virtual COLORREF GetNormalColor() const { return m_clrLink; }
    virtual COLORREF GetVisitedColor() const { return m_clrVisited; }
    virtual COLORREF GetHotColor() const { return m_clrHover; }
    virtual void SetVisitedState(BOOL bVisited);
    virtual BOOL IsVisited() const { return m_bVisited; }
    virtual void SetHandCursor(HCURSOR hCursor) { m_hcurHand = hCursor; }
    virtual HCURSOR GetHandCursor() const { return m_hcurHand; }
    virtual void SetUnderlined(BOOL bUnderlined);
    virtual BOOL IsUnderlined() const { return m_bUnderline; }
    // -1: none (the parent's static brush shows through).
    virtual void SetBackgroundColor(COLORREF clrBack);
    // The background colour, the button face for none.
    virtual COLORREF GetBackgroundColor() const;
    // The stored target for NULL. TRUE when the shell took it; otherwise the user is told why.
    virtual BOOL OpenTarget(LPCTSTR lpszTarget = NULL, int nShowCmd = SW_SHOW, LPCTSTR lpszParams = NULL,
                            LPCTSTR lpszDir = NULL);
    // A left, centred or right text control (not an image or a frame).
    virtual BOOL IsTextStatic() const;
    // Over the text of a text control; anywhere over other controls.
    virtual BOOL IsCursorOverLink();
    // A beep and a message saying why the shell could not open the target.
    virtual void ShowOpenError(int nErrorCode);
    virtual void InitLink();
    virtual void ApplyLinkFont();
    virtual BOOL CreateLinkFont(CFont* pFont, BOOL bUnderline);

    // The message ShowOpenError shows for a ShellExecute result.
    static CString AFX_CDECL GetOpenErrorText(int nErrorCode);

    void SetToolTipText(LPCTSTR lpszText);
    CString GetToolTipText() const { return m_strToolTip; }
    // A click opens the target (on) or only marks the link visited (off).
    void EnableShellExecute(BOOL bEnable) { m_bShellExec = bEnable != FALSE; }
    void EnableToolTip(BOOL bEnable);
    BOOL IsHot() const { return m_bHot; }
    CToolTipCtrl& GetToolTipCtrl() { return m_toolTip; }

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    enum
    {
        TIMERID_HOT = 1
    };

protected:
    virtual void PreSubclassWindow() override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg BOOL OnClicked();
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

protected:
    bool m_bShellExec;
    bool m_bPreSubclassInit;
    bool m_bUnderline;
    bool m_bHot;
    bool m_bVisited;
    bool m_bToolTip;
    CFont m_fontUnderline;
    CString m_strTarget;
    CString m_strToolTip;
    HCURSOR m_hcurHand;
    COLORREF m_clrLink;
    COLORREF m_clrHover;
    COLORREF m_clrVisited;
    COLORREF m_clrBack;
    CToolTipCtrl m_toolTip;
};
