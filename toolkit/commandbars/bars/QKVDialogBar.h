// CQKVDialogBar: a tool bar that hosts one child window (typically a dialog) below a caption strip. The
// caption shows the bar's caption (or its title) as a button that may drop a popup, and a close button; the
// edges resize the bar, docked or floating, and it remembers a client size for each state. It is not
// customisable.
#pragma once

#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVToolBar.h"

class CQKVDialogBar : public CQKVToolBar
{
    DECLARE_DYNCREATE(CQKVDialogBar)

public:
    // The popup of the caption button: it drops below the button, right edges aligned.
    class CCaptionPopupBar : public CQKVPopupBar
    {
    public:
        CCaptionPopupBar();
        virtual void UpdateDirection() override;
    };

    // The caption button (id 9147): the caption text, and a down triangle when the popup has controls.
    class CControlCaptionPopup : public CQKVControlPopup
    {
    public:
        CControlCaptionPopup();
        virtual void Draw(CDC* pDC) override;
        virtual BOOL OnSetPopup(BOOL bPopup) override;
        virtual void AdjustExcludeRect(CRect& rc, BOOL bVertical) override;
        BOOL HasPopup() const { return m_bHasPopup; }
        void SetHasPopup(BOOL bHasPopup) { m_bHasPopup = bHasPopup; }

    protected:
        BOOL m_bHasPopup;
    };

    // The close button (id 9149): a Marlett cross that hides the bar.
    class CControlButtonHide : public CQKVToolBar::CControlButtonHide
    {
    public:
        CControlButtonHide();
        virtual void Draw(CDC* pDC) override;
    };

    CQKVDialogBar();
    virtual ~CQKVDialogBar();

    // The hosted window; it becomes a child of the bar.
    void SetChild(CWnd* pChildWnd);
    CWnd* GetChild() const { return m_pChildWnd; }
    void SetCaption(LPCTSTR lpszCaption);
    CString GetCaption() const { return m_strCaption; }
    CQKVPopupBar* GetCaptionPopupBar() const { return m_pCaptionPopupBar; }
    void SetResizable(BOOL bResizable) { m_bResizable = bResizable; }
    BOOL IsResizable() const { return m_bResizable; }
    void ShowCaption(BOOL bShow);
    BOOL IsCaptionVisible() const { return m_bShowCaption; }
    void EnableCaptionPopup(BOOL bEnable) { m_bCaptionPopup = bEnable; }
    void SetMinSize(CSize sz) { m_szMin = sz; }
    CSize GetMinSize() const { return m_szMin; }
    void SetClientMargins(CRect rc) { m_rcClientMargins = rc; }
    void SetSize(CSize sz) { m_szDockingClient = m_szFloatingClient = sz; }
    CSize GetDockingClientSize() const { return m_szDockingClient; }
    void SetDockingClientSize(CSize sz) { m_szDockingClient = sz; }
    CSize GetFloatingClientSize() const { return m_szFloatingClient; }
    void SetFloatingClientSize(CSize sz) { m_szFloatingClient = sz; }
    int GetCaptionHeight() const { return m_nCaptionHeight; }
    BOOL IsActive() const { return m_bActive; }

    // The margins around the child, the top one grown by the caption strip when it is shown.
    CRect GetClientMargins();
    CSize CalcLayout(int nLength, DWORD dwMode, int nClientWidth, int nClientHeight);
    // The edges follow a drag of the dock context to the window rectangle; too small a one is ignored.
    void ResizeTo(CRect rcWindow, int nHitTest);
    void PlaceChild(int cx, int cy);

    virtual BOOL IsDialogBar() const override { return TRUE; }
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    virtual void CalcDockingLayout(LPSIZE lpSize, int nLength, DWORD dwMode, int nWidth) override;
    using CQKVToolBar::CalcDockingLayout;
    // 1 in the caption strip; -2 elsewhere, the hosted window included: clicks there are not the bar's.
    virtual BOOL IsPointInBar(CPoint pt) const override;
    virtual void OnIdleUpdateCmdUI(WPARAM wParam = 0, LPARAM lParam = 0) override;
    virtual void Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive = FALSE) override;

    // Where the active state learns the focus window (tests replace it: focusing a window activates it).
    static HWND(WINAPI* s_pfnGetFocus)();

protected:
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    // Places the caption and close buttons for a bar of this width.
    void LayoutCaptionButtons(int nWidth, int nGripperWidth, int nCaptionHeight);
    int GetGripperHeight();

protected:
    CRect m_rcClientMargins;
    BOOL m_bResizable;
    CSize m_szMin;
    BOOL m_bShowCaption;
    BOOL m_bCaptionPopup;
    int m_nCaptionHeight;
    CSize m_szDockingClient;
    CSize m_szFloatingClient;
    CWnd* m_pChildWnd;
    CString m_strCaption;
    CQKVPopupBar* m_pCaptionPopupBar;
    BOOL m_bActive;
};
