// CQKVToolBar: the command bar that docks along a side of the frame or floats in a window of its own. It
// lays its controls out in rows (wrapping, or hiding what does not fit and offering it in an expand
// popup), carries a gripper, a close button and an expand button, resets itself to its original
// controls, and hands dragging, docking and resizing to its dock context. Window class "QKVToolBar".
// Split over QKVToolBar.cpp, state/QKVCommandBarsState.cpp (saved layout).
#pragma once

#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/state/QKVBarLayoutState.h"

class CQKVDockBar;
class CQKVDockContext;
class CQKVPopupBar;

class CQKVToolBar : public CQKVCommandBar
{
    DECLARE_SERIAL(CQKVToolBar)

public:
    // The close button of a floating bar's caption.
    class CControlButtonHide : public CQKVControlButton
    {
    public:
        CControlButtonHide();
        virtual void Draw(CDC* pDC) override;
        virtual void OnExecute() override;
    };

    // The expand button at the end of a docked bar (and in a floating bar's caption).
    class CControlButtonExpand : public CQKVControlPopup
    {
    public:
        CControlButtonExpand();
        virtual ~CControlButtonExpand();
        virtual void Draw(CDC* pDC) override;
        virtual void SetRect(CRect rcControl) override;
        virtual BOOL OnSetPopup(BOOL bPopup) override;
        BOOL HasHiddenControls() const { return m_bHiddenControls; }

    protected:
        BOOL m_bHiddenControls;
    };

    // An entry of the add-or-remove list: toggles a control, or resets a bar.
    class CControlButtonCustomize : public CQKVControlButton
    {
    public:
        CControlButtonCustomize();
        virtual void OnExecute() override;

        CQKVControl* m_pTargetControl;
        CQKVToolBar* m_pTargetBar;
    };

    CQKVToolBar();
    virtual ~CQKVToolBar();

    // --- own virtual operations, in slot order -----------------------------------------------------------
    // The docked size for the length in *lpSize (nWidth: the row thickness when the dock bar commits).
    virtual void CalcDockingLayout(LPSIZE lpSize, int nLength, DWORD dwMode, int nWidth);
    // Back to the original controls (or the resource), asking first when bShowWarningMessage is set.
    virtual void Reset(BOOL bShowWarningMessage);
    virtual BOOL Create(CWnd* pParentWnd, BOOL bFloat);
    // Does nothing; the slot keeps the places of the virtual operations after it.
    virtual void OnReservedSlot() {}
    virtual BOOL IsCustomized();
    // Takes the controls of a bar loaded from a saved layout; asks first (unless silent) when this bar's
    // resource changed since the user customised the saved one.
    virtual void RestoreFromLoaded(CQKVToolBar* pLoaded, BOOL bSilent);

    // The docked size for the length, as CalcDockingLayout gives it.
    CSize CalcDockingLayout(int nLength, DWORD dwMode, int nWidth = 0)
    {
        CSize sz(0, 0);
        CalcDockingLayout(&sz, nLength, dwMode, nWidth);
        return sz;
    }
    BOOL IsBarShown() const;
    void SetPreviewMode(BOOL bPreview);
    void FillAddOrRemoveButtons(CQKVPopupBar* pPopupBar);
    BOOL IsCloseable() const { return m_bCloseable; }
    void SetCloseable(BOOL bCloseable) { m_bCloseable = bCloseable; }
    BOOL IsBuiltIn() const { return m_bBuiltIn; }
    void SetBuiltIn(BOOL bBuiltIn) { m_bBuiltIn = bBuiltIn; }
    BOOL IsTearOff() const { return m_bTearOff; }
    void SetTearOff(BOOL bTearOff) { m_bTearOff = bTearOff; }
    BOOL IsContextMenuPresent() const { return m_bContextMenuPresent; }
    void SetContextMenuPresent(BOOL b) { m_bContextMenuPresent = b; }
    void ShowExpandButton(BOOL bShow) { m_bShowExpandButton = bShow; }
    BOOL IsExpandButtonShown() const { return m_bShowExpandButton; }
    CQKVDockContext* GetDockContext() const { return m_pDockContext; }
    // NULL makes the bar a plain child window (in a dialog).
    void SetDockContext(CQKVDockContext* pDockContext);
    CQKVDockBar* GetDockBar() const { return m_pDockBar; }
    void SetDockBar(CQKVDockBar* pDockBar) { m_pDockBar = pDockBar; }
    CControlButtonExpand* GetExpandButton() const;
    CControlButtonHide* GetHideButton() const;

    virtual void SetVisible(BOOL bVisible) override;
    virtual BOOL IsVisible() const override { return m_bVisible; }
    virtual BOOL SetPosition(int nPosition) override;
    virtual BOOL LoadToolBar(UINT nIDResource, BOOL bLoadIcons = TRUE) override;
    virtual void OnRecalcLayout() override;
    virtual CRect GetBorders() override;
    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    virtual void Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive = FALSE) override;

    // The placement record of the saved layout (CQKVCommandBar::GetBarInfo and SetBarInfo).
    typedef CQKVToolBarInfo CToolBarInfo;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    // The tool bar's own keys (built-in, tear-off, closeable, context menu, customise dialog), after the bar's.
    void ExchangeToolBarKeys(CQKVPropExchange* pPX);
    // Shows that question (the resource manager's message box; tests answer it themselves).
    static int(AFX_CDECL* s_pfnAskUpdate)(LPCTSTR lpszText, UINT nType);

protected:
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnClose();
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

    // Creates the button of this class and id when missing (temporary), and hides it for the layout.
    CQKVControl* EnsureSpecialButton(int nId);
    CRect GetGripperRect();
    void RestoreSiteMenu();

protected:
    CQKVDockContext* m_pDockContext;
    CQKVDockBar* m_pDockBar;
    BOOL m_bBuiltIn;
    BOOL m_bTearOff;
    BOOL m_bPreviewVisible;
    BOOL m_bPreviewMode;
    BOOL m_bShowExpandButton;
    BOOL m_bContextMenuPresent;
    BOOL m_bInRecalcLayout;

    friend class CQKVDockBar;
    friend class CQKVDockContext;
    friend class CQKVCommandBars;
};
