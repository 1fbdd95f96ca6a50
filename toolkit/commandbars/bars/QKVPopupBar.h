// CQKVPopupBar: the command bar that shows itself as a popup window: the drop-down of a menu-bar item, a
// submenu, a context menu, the drop-down of a popup control or a tool bar's expand button. It places
// itself beside its owning control (or at a point) inside the monitor's work area, scrolls when it is
// taller than the screen, hides rarely used commands until expanded, can be torn off into a floating
// tool bar, animates when it opens and casts a drop shadow. CQKVPopupToolBar is the same window laid out
// in rows of buttons.
// Split over QKVPopupBar.cpp, state/QKVCommandBarsState.cpp (saved layout).
#pragma once

#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControlButton.h"

class CQKVToolBar;

class CQKVPopupBar : public CQKVCommandBar
{
    DECLARE_SERIAL(CQKVPopupBar)

public:
    // The double chevron at the foot of a popup with hidden commands.
    class CControlExpandButton : public CQKVControlButton
    {
    public:
        CControlExpandButton();
        virtual void Draw(CDC* pDC) override;
        virtual CSize GetSize(CDC* pDC) override;
        virtual void OnExecute() override;
    };

    // A scroll arrow at the top or bottom edge: its rectangle, the running timer (0 when stopped), the bar
    // and its timer id (the down arrow's or the up arrow's).
    struct CScrollArrow
    {
        CRect rc;
        UINT_PTR nTimer;
        CQKVPopupBar* pBar;
        UINT nTimerId;
    };

    CQKVPopupBar();
    virtual ~CQKVPopupBar();

    static CQKVPopupBar* AFX_CDECL CreatePopupBar(CQKVCommandBars* pCommandBars);

    // Shows the popup without an owning control at a screen point (used by TrackPopupBar).
    BOOL PopupAt(int x, int y, LPCRECT lpRectExclude = NULL);
    virtual BOOL Popup(CQKVControl* pControlPopup, BOOL bSelectFirst = FALSE) override;
    virtual BOOL Create();
    // The screen rectangle of a popup of the size for the anchor (x, y), into *lpRect.
    virtual void CalcPopupPosition(LPRECT lpRect, int x, int y, int nWidth, int nHeight);
    virtual void UpdateDirection();
    virtual void AdjustExcludeRect(CRect& rc, BOOL bVertical);
    void Reposition(CSize sz);
    BOOL ExpandBar();
    int GetDefaultItem(BOOL bByIndex = TRUE) const;
    void HideUnusedControls();
    int GetAnimationKind() const;
    virtual void AnimateAndShow();

    CQKVControl* GetControlPopup() const { return m_pControlPopup; }
    DWORD GetDirectionFlags() const { return m_popupFlags; }
    void SetDirectionFlags(DWORD dwFlags) { m_popupFlags = dwFlags; }
    CRect GetExcludeRect() const { return m_rcExclude; }
    CPoint GetAnchor() const { return m_ptPopup; }
    BOOL IsExpanded() const { return m_bExpanded; }
    BOOL HasHiddenControls() const { return m_bCollapsed; }
    BOOL IsScrolling() const { return m_bScrolling; }
    int GetFirstShown() const { return m_nFirstShown; }
    int GetEndShown() const { return m_nEndShown; }
    const CScrollArrow& GetScrollArrow(BOOL bDown) const { return bDown ? m_scrollDown : m_scrollUp; }
    void SetTearOffPopup(LPCTSTR lpszCaption, UINT nID, int nWidth = 0);
    BOOL IsTearOffPopup() const { return m_bTearOffPopup; }
    CRect GetTearOffGripperRect() const { return m_rcTearOffGripper; }
    // The resize gripper of a gallery: its kind (bit 1 width, bit 2 height), the strip, and the part that
    // takes the mouse (the whole strip when only the height changes, else the square at its end).
    int GetResizeKind() const { return m_nResizeKind; }
    CRect GetResizeGripperRect() const { return m_rcResizeGripper; }
    CRect GetResizeHandleRect() const;
    void SetShowShadow(BOOL bShow) { m_bShowShadow = bShow; }
    BOOL GetShowShadow() const { return m_bShowShadow; }
    void SetBorders(CRect rc) { m_rcBorders = rc; }
    void SetContextMenu(BOOL b) { m_bContextMenu = b; }
    BOOL IsContextMenu() const { return m_bContextMenu; }
    void SetDoubleGripper(BOOL b) { m_bDoubleGripper = b; }
    BOOL IsDoubleGripper() const { return m_bDoubleGripper; }
    BOOL IsMultiColumn() const { return m_bMultiColumn; }
    void SetMultiColumn(BOOL b) { m_bMultiColumn = b; }
    // Lays out the scrolled range anchored at its start (or end) for the window's size (or the given one).
    void LayoutScrolled(const SIZE* lpSize, BOOL bAnchorEnd, BOOL bRedraw);

    virtual BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
    virtual BOOL SetSelected(int nSelected, BOOL bKeyboard = FALSE) override;
    virtual BOOL IsVisible() const override;
    virtual void OnRecalcLayout() override;
    virtual CQKVCommandBar* GetParentCommandBar() const override;
    virtual BOOL IsPopupBar() const override { return TRUE; }
    virtual void DrawCommandBar(CDC* pDC, CRect rcClipBox) override;
    virtual CRect GetBorders() override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    virtual BOOL IsUnlimitedWidth() const override { return FALSE; }
    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    virtual void OnControlsChanged() override;
    virtual void Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive = FALSE) override;
    virtual BOOL DestroyWindow() override;
    virtual void EnsureVisible(CQKVControl* pControl) override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    void StartScrollTimer(CScrollArrow& arrow);
    void StopScrollTimer(CScrollArrow& arrow);
    void TrackTearOff();
    void SetShadows();
    CQKVToolBar* FindOrCreateTearOffBar();
    CQKVControl* FindResizeControl() const;
    void AnimateExpanding(const CRect& rcOld, const CRect& rcNew);
    void TrackResize(CQKVControl* pGallery);
    void ResizeGallery(CQKVControl* pGallery, int nWidth, int nHeight);

protected:
    CQKVControl* m_pControlPopup;
    CPoint m_ptPopup;
    CRect m_rcExclude;
    DWORD m_popupFlags;
    BOOL m_bCollapsed;
    BOOL m_bExpanded;
    BOOL m_bExpanding;
    BOOL m_bTearOffPopup;
    CRect m_rcTearOffGripper;
    CRect m_rcResizeGripper;
    int m_nResizeKind;
    BOOL m_bTearOffSelected;
    BOOL m_bTearOffTracking;
    CQKVToolBar* m_pTearOffBar;
    CSize m_szTearOffBar;
    CString m_strTearOffCaption;
    UINT m_nTearOffID;
    int m_nTearOffWidth;
    BOOL m_bShowShadow;
    CRect m_rcBorders;
    BOOL m_bDoubleGripper;
    BOOL m_bContextMenu;
    BOOL m_bScrolling;
    int m_nFirstShown;
    int m_nEndShown;
    CScrollArrow m_scrollDown;
    CScrollArrow m_scrollUp;
    BOOL m_bMultiColumn;
    BOOL m_bInLayout;
};

class CQKVPopupToolBar : public CQKVPopupBar
{
    DECLARE_SERIAL(CQKVPopupToolBar)

public:
    CQKVPopupToolBar();
    static CQKVPopupToolBar* AFX_CDECL CreatePopupToolBar(CQKVCommandBars* pCommandBars);
};
