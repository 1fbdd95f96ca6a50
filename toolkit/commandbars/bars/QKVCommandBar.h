// CQKVCommandBar: the window every bar derives from (menu bar, tool bars, popups).
//
// A bar owns a collection of controls, knows its type and position, and implements what all bars share:
// one selected control, one open popup, the tracking mode in which the keyboard drives the bar, hover and
// expand timers, mouse handling, tooltips, keyboard navigation, the idle command-state update, status
// text and accessibility. It finds its command bars, site, command receiver, paint manager and image
// manager by walking up its parent bars. The base lays nothing out; painting goes through the paint
// manager and the bar's animation object. Bars are reference counted; the last release destroys the
// window and deletes the object.
// Split over QKVCommandBar{,Update,Keyboard}.cpp, QKVCommandBarsState.cpp, QKVKeyboardTips.cpp, QKVCustomizeDropTarget.cpp.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Wnd.h>

#include "common/QKVAccessible.h"
#include "common/QKVHookManager.h"
#include "commandbars/bars/QKVCommandBarsDefines.h"

class CQKVControl;
class CQKVControls;
class CQKVCommandBars;
class CQKVPaintManager;
class CQKVImageManager;
class CQKVToolTipContext;
class CQKVCommandBarAnimation;
class CQKVPropExchange;
class CQKVCommandBarList;
class CFrameWnd;
class CMenu;
class CQKVCommandBarKeyboardTip;
struct CQKVToolBarInfo;

class CQKVCommandBar : public CWnd, public CQKVHookManagerHookAble, public CQKVAccessible
{
    DECLARE_SERIAL(CQKVCommandBar)
    DECLARE_INTERFACE_MAP()

public:
    // The bar-wide command-state update: a CCmdUI whose item is a control.
    class CCommandBarCmdUI : public CCmdUI
    {
    public:
        CCommandBarCmdUI() : m_pControl(NULL), m_bCheckChanged(FALSE) {}
        virtual void Enable(BOOL bOn = TRUE) override;
        virtual void SetCheck(int nCheck = 1) override;
        virtual void SetText(LPCTSTR lpszText) override;

        CQKVControl* m_pControl;
        BOOL m_bCheckChanged;
    };

    // The command code of the bar-wide update offered to the bar itself first.
    enum { nCmdUIBarWide = (int)0xBD11FFFF };

    CQKVCommandBar();
    virtual ~CQKVCommandBar();

    // --- virtual operations, in slot order -------------------------------------------------------------
    // Sets the redraw-pending bit; the redraw follows at the next idle update.
    virtual void DelayRedraw() { m_dwPendingFlags |= 2; }
    virtual BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE);
    virtual BOOL LoadMenu(CMenu* pMenu, BOOL bRemoveControls = TRUE);
    virtual BOOL SetSelected(int nSelected, BOOL bKeyboard = FALSE);
    virtual BOOL LoadToolBar(UINT nIDResource, BOOL bLoadIcons = TRUE);
    virtual CSize GetIconSize() const;
    virtual CSize GetButtonSize() const;
    virtual BOOL Popup(CQKVControl* pControlPopup, BOOL bSelectFirst = FALSE) { (void)pControlPopup; (void)bSelectFirst; return FALSE; }
    virtual void SetVisible(BOOL bVisible) { (void)bVisible; }
    virtual BOOL IsVisible() const { return FALSE; }
    virtual BOOL SetPosition(int nPosition) { (void)nPosition; return FALSE; }
    // Customisation drops, at client points. Non-zero accepts the bar as the target of the drag.
    virtual DWORD OnCustomizeDragEnter(CQKVControl* pDataObject, CPoint point);
    virtual void OnCustomizeDragLeave();
    // The drop effect, or 0 when the bar refuses the control.
    virtual DWORD OnCustomizeDragOver(CQKVControl* pDataObject, CPoint point);
    // Inserts a copy of the control where it was dropped; nDropResult is a QKVCustomizeDragResult.
    virtual void OnCustomizeDrop(CQKVControl* pDataObject, int& nDropResult, CPoint ptDrop, CPoint ptDrag);
    virtual BOOL IsCustomizable() const { return m_bCustomizable; }
    virtual void OnRecalcLayout() {}
    virtual void OnTrackLost() { SetTrackingMode(FALSE, TRUE, FALSE); }
    virtual void ClearSelection() { SetSelected(-1, FALSE); }
    virtual void OnControlSelected(BOOL bSelected, CQKVControl* pControl);
    virtual CQKVCommandBar* GetParentCommandBar() const { return NULL; }
    virtual BOOL IsDialogBar() const { return FALSE; }
    virtual BOOL IsRibbonBar() const { return FALSE; }
    virtual BOOL IsPopupBar() const { return FALSE; }
    // The bar's keys and its controls in the saved layout.
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    virtual BOOL IsKeyboardCuesVisible() const;
    virtual void Redraw(LPCRECT lpRect = NULL, BOOL bAnimate = TRUE);
    virtual void DrawCommandBar(CDC* pDC, CRect rcClipBox);
    virtual void EnsureVisible(CQKVControl* pControl) { (void)pControl; }
    virtual CRect GetBorders();
    virtual void FillBackground(CDC* pDC, const CRect& rcClient);
    virtual BOOL IsUnlimitedWidth() const { return FALSE; }
    // Adds a tip for each control that can take one and, on a bar that is no popup, for each other shown bar.
    virtual void CreateKeyboardTips();
    // The user chose the tip: its control is activated, its bar takes the keyboard.
    virtual void OnKeyboardTip(CQKVCommandBarKeyboardTip* pTip);
    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam);
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) { (void)nLength; (void)dwMode; return CSize(0, 0); }
    virtual BOOL ProcessSpecialKey(int key);
    virtual void OnControlsChanged();
    virtual void Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive = FALSE);
    virtual BOOL IsPointInBar(CPoint pt) const;
    virtual void UpdateShortcuts();
    virtual void GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList);
    virtual void RestoreCommandBarList(CQKVCommandBarList* pCommandBarList);
    virtual void OnRemoved();
    // The control a drop at the point goes before or after (-1 when none), and the marker showing it.
    virtual BOOL FindDropPosition(CQKVControl* pDataObject, CPoint point, CRect& rcMarker, int& nDropIndex,
                                  BOOL& bDropAfter);
    virtual void OnIdleUpdateCmdUI(WPARAM wParam = 0, LPARAM lParam = 0);
    virtual BOOL PreviewSysKey(UINT nChar) { (void)nChar; return FALSE; }
    virtual void OnPopupRButtonUp(CQKVCommandBar* pCommandBar, CPoint point) { (void)pCommandBar; (void)point; }
    virtual CQKVCommandBar* Clone(BOOL bRecursive = FALSE);

    // --- surroundings ----------------------------------------------------------------------------------
    CQKVCommandBar* GetRootParent() const;
    CQKVCommandBars* GetCommandBars() const;
    void SetCommandBars(CQKVCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }
    BOOL IsCustomizeMode() const;
    CQKVPaintManager* GetPaintManager() const;
    void SetPaintManager(CQKVPaintManager* pPaintManager);
    CQKVImageManager* GetImageManager() const;
    void SetImageManager(CQKVImageManager* pImageManager);
    CWnd* GetSite() const;
    CWnd* GetOwnerSite() const;
    void SetOwner(CWnd* pWnd) { m_pOwner = pWnd; }
    void SetCommandOwner(CWnd* pWnd) { m_pCommandOwner = pWnd; }
    UINT GetActiveDocTemplate() const;
    CFrameWnd* GetSiteFrameInHelpMode() const;
    BOOL IsInHelpMode() const;
    BOOL IsLayoutRTL() const;
    CQKVToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }

    // --- identity and look -----------------------------------------------------------------------------
    int GetType() const { return m_barType; }
    int GetPosition() const { return m_barPosition; }
    void SetBarPosition(int nPosition) { m_barPosition = nPosition; }
    UINT GetBarID() const { return m_nBarID; }
    void SetBarID(UINT nID) { m_nBarID = nID; }
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle);
    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD dwFlagsAdd, DWORD dwFlagsRemove = 0);
    DWORD GetStyleBits() const { return m_dwStyle; }
    BOOL IsShowGripper() const { return (m_dwStyle & QKV_CBRS_GRIPPER) != 0; }
    void SetShowGripper(BOOL bShow);
    int GetDefaultButtonStyle() const { return m_buttonStyle; }
    void SetDefaultButtonStyle(int nStyle) { m_buttonStyle = nStyle; }
    int GetTextOrientation() const { return m_nTextOrientation; }
    void SetTextOrientation(int nOrientation) { m_nTextOrientation = nOrientation; }
    void EnableCustomization(BOOL bEnable) { m_bCustomizable = bEnable; }
    void SetWidth(int nWidth) { m_nMRUWidth = nWidth; }
    int GetWidth() const { return m_nMRUWidth; }
    void SetIconSize(CSize sz) { m_szIcons = sz; }
    void SetButtonSize(CSize sz) { m_szButtons = sz; }
    CSize GetOwnIconSize() const { return m_szIcons; }
    CSize GetOwnButtonSize() const { return m_szButtons; }
    void ShowTextBelowIcons(int nShow) { m_bTextBelow = nShow; }
    BOOL IsTextBelowIcons() const;

    // --- controls and state ----------------------------------------------------------------------------
    CQKVControls* GetControls() const { return m_pControls; }
    void SetControls(CQKVControls* pControls);
    int GetControlCount() const;
    CQKVControl* GetControl(int nIndex) const;
    int GetSelectedIndex() const { return m_nSelected; }
    CQKVControl* GetSelected() const { return GetControl(m_nSelected); }
    int GetPopupedIndex() const { return m_nPopuped; }
    int GetTrackingMode() const { return m_bTracking; }
    BOOL IsTrackingMode() const { return m_bTracking != 0; }
    BOOL IsMouseLocked() const;
    int GetLockCount() const { return m_nLockRecurse; }
    // The window the keyboard focus goes back to when a field of the bar lets it go.
    HWND GetFocusReturnWindow() const { return m_hwndCaret; }
    void SetFocusReturnWindow(HWND hWnd) { m_hwndCaret = hWnd; }
    void SetLockCount(int nLock) { m_nLockRecurse = nLock; }
    BOOL GetKeyboardSelection() const { return m_bKeyboardSelect; }
    BOOL IsTrackingByMouse() const { return m_bTrackingByMouse; }
    void SetTrackingByMouse(BOOL b) { m_bTrackingByMouse = b; }
    BOOL IsRecursive() const { return m_bRecursePopup; }
    void SetRecursive(BOOL b) { m_bRecursePopup = b; }
    BOOL IsExecOnRButton() const { return m_bExecOnRButton; }
    void SetExecOnRButton(BOOL b) { m_bExecOnRButton = b; }
    BOOL IsIgnoreUpdateHandler() const { return m_bIgnoreUpdateHandler; }
    void SetIgnoreUpdateHandler(BOOL b) { m_bIgnoreUpdateHandler = b; }
    void SetReturnCmdTarget(UINT* pnReturnCmd) { m_pReturnCmd = pnReturnCmd; }
    UINT* GetReturnCmdTarget() const { return m_pReturnCmd; }
    BOOL IsHoverPopups() const { return m_bHoverPopups; }
    void SetHoverPopups(BOOL b) { m_bHoverPopups = b; }
    DWORD GetPendingFlags() const { return m_dwPendingFlags; }
    BOOL IsLayoutPending() const { return (m_dwPendingFlags & 1) != 0; }
    void SetLayoutPending(BOOL bPending);
    int GetRedrawLock() const { return m_nLockRedraw; }
    void LockRedraw() { m_nLockRedraw++; }
    void UnlockRedraw();

    BOOL SetPopuped(int nPopuped, BOOL bKeyboard = FALSE);

    // --- layout and painting -----------------------------------------------------------------------------
    void DelayLayout() { m_dwPendingFlags |= 1; }
    void RedrawParents();
    CQKVCommandBarAnimation* GetAnimation() const { return m_pAnimation; }
    void EnableAnimation(BOOL bEnable = TRUE);
    BOOL IsAnimationEnabled() const;
    void EnablePaintCache(BOOL bEnable = TRUE);
    CRect GetDropMarker() const { return m_rcMarker; }
    void SetDropMarker(CRect rc, BOOL bVertical) { m_rcMarker = rc; m_bVerticalMarker = bVertical; }
    BOOL IsVerticalDropMarker() const { return m_bVerticalMarker; }
    void DrawDropMarker(CDC* pDC);

    // --- icon and button sizes ---------------------------------------------------------------------------
    CSize GetLargeIconSize(BOOL bAutoSize) const;
    CSize GetAutoIconSize(BOOL bLarge) const;

    // --- loading -----------------------------------------------------------------------------------------
    BOOL SetButtons(const UINT* pButtons, int nCount);

    // --- keyboard ----------------------------------------------------------------------------------------
    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
    // The control whose caption has this mnemonic; bAmbiguous is set when another one shares it.
    int FindMnemonic(UINT chAccel, BOOL& bAmbiguous) const;
    void HideKeyboardTips();
    // Narrows the tips shown for this bar by a typed key, choosing the tip the key completes.
    void OnKeyboardTipChar(UINT nChar);
    // The level of the tips this bar shows, 0 when it shows none.
    int GetKeyboardTipsLevel() const;

    // --- update, status text, help -------------------------------------------------------------------------
    void OnUpdateCmdUI();
    void UpdateDocTemplateVisibility();
    void SetStatusText(const CString& strDescription);
    int GetStatusIndex() const { return m_nStatusIndex; }

    // --- copying and the saved layout ----------------------------------------------------------------------
    // Copies of the controls of this bar hidden only for lack of room go to the popup.
    void AddWrappedControls(CQKVCommandBar* pPopupBar);
    // The bar's placement record of the saved layout: filled from the bar, and applied to it (a tool bar
    // also floats or docks, and takes the docking data of its dock context).
    void GetBarInfo(CQKVToolBarInfo* pInfo);
    void SetBarInfo(CQKVToolBarInfo* pInfo);
    // The bar's keys alone, for bars that keep their controls in a form of their own; bCustomizableKey FALSE
    // leaves out the customisable flag, for a bar that stores it under the same key with another default.
    void ExchangeBarKeys(CQKVPropExchange* pPX, BOOL bCustomizableKey);

    // Destroys the window before the object goes.
    virtual void OnFinalRelease() override;

    // --- tooltips ----------------------------------------------------------------------------------------
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

    // --- accessibility -----------------------------------------------------------------------------------
    virtual HRESULT GetAccessibleParent(IDispatch** ppdispParent) override;
    virtual HRESULT GetAccessibleChildCount(long* pcountChildren) override;
    virtual HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) override;
    virtual HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName) override;
    virtual HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) override;
    virtual HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pvarState) override;
    virtual HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                       VARIANT varChild) override;
    virtual HRESULT AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    virtual CCmdTarget* GetAccessibleCmdTarget() override { return this; }

    // Relays the bar's mouse and keyboard messages to the tooltip context.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

public:
    // Delays of the hover and expand timers (process-wide).
    static int s_nHoverDelay;
    static int s_nExpandDelay;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The help id of a control: its own, else the action's help id or id, else its id.
    static int GetControlHelpId(CQKVControl* pControl);
    // Row-wise movement of Back/Popup in popup tool bars and floating bars.
    BOOL MoveBetweenRows(BOOL bForward);

protected:
    BOOL m_bMouseLockExempt;
    BOOL m_bHoverPopups;
    BOOL m_bHideCaret;
    int m_nMRUWidth;
    int m_nSelected;
    int m_nPopuped;
    HWND m_hwndCaret;
    UINT m_nBarID;
    BOOL m_bVisible;
    int m_bTracking;
    CWnd* m_pOwner;
    DWORD m_dwPendingFlags;
    DWORD m_dwFlags;
    DWORD m_dwStyle;
    CString m_strTitle;
    int m_barType;
    CQKVControls* m_pControls;
    int m_barPosition;
    CQKVCommandBars* m_pCommandBars;
    CWnd* m_pCommandOwner;
    CSize m_szIcons;
    CSize m_szButtons;
    int m_bTextBelow;
    BOOL m_bExecOnRButton;
    BOOL m_bIgnoreUpdateHandler;
    BOOL m_bRecursePopup;
    int m_nLockRecurse;
    BOOL m_bKeyboardSelect;
    BOOL m_bCustomizable;
    CRect m_rcMarker;
    BOOL m_bVerticalMarker;
    UINT* m_pReturnCmd;
    BOOL m_bCustomizeDialogPresent;
    BOOL m_bTrackingByMouse;
    int m_nLockRedraw;
    CQKVPaintManager* m_pPaintManager;
    CQKVImageManager* m_pImageManager;
    BOOL m_bColumnSearch;
    int m_buttonStyle;
    CQKVToolTipContext* m_pToolTipContext;
    CQKVCommandBarAnimation* m_pAnimation;
    int m_nStatusIndex;
    int m_nTextOrientation;
    BOOL m_bCloseable;
    BOOL m_bContextMenu;

    friend class CQKVCommandBars;
    friend class CQKVControl;
    friend class CQKVControls;
    friend class CQKVCommandBarAnimation;
    friend class CQKVMouseManager;
};

// Bars collected for saving and loading layouts.
class CQKVCommandBarList : public CCmdTarget
{
public:
    explicit CQKVCommandBarList(CQKVCommandBars* pCommandBars = NULL) : m_pCommandBars(pCommandBars) {}
    virtual ~CQKVCommandBarList();

    // The caller has added the reference the list keeps.
    void Add(CQKVCommandBar* pCommandBar) { m_arrBars.Add(pCommandBar); }
    BOOL Contains(CQKVCommandBar* pCommandBar) const;
    CQKVCommandBar* FindById(UINT nBarID) const;
    int GetCount() const { return (int)m_arrBars.GetSize(); }
    // NULL outside the array.
    CQKVCommandBar* GetAt(int nIndex) const;
    void Remove(CQKVCommandBar* pCommandBar);
    void RemoveAll();

    // While popups take their bars back: the bars being walked, outermost first. A loaded stream may name
    // any bar anywhere; a popup naming a bar of the walk, or walks nested past any real menu, would make
    // the bars own themselves (and every later walk recurse without end), so such a stream is damaged.
    BOOL EnterRestore(CQKVCommandBar* pCommandBar);
    void LeaveRestore() { m_arrRestorePath.RemoveAt(m_arrRestorePath.GetSize() - 1); }
    BOOL IsOnRestorePath(CQKVCommandBar* pCommandBar) const;
    void SetDamaged() { m_bDamaged = TRUE; }
    BOOL IsDamaged() const { return m_bDamaged; }

protected:
    CQKVCommandBars* m_pCommandBars;
    CArray<CQKVCommandBar*, CQKVCommandBar*> m_arrBars;
    CArray<CQKVCommandBar*, CQKVCommandBar*> m_arrRestorePath;
    BOOL m_bDamaged = FALSE;
};
