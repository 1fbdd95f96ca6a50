// CQKVRibbonBar: the ribbon. A command bar that takes the place of a frame's menu bar and shows, from the
// top: a caption row (the frame's title when the Office 2007 frame skin is attached), the tab row with the
// system button at its left, the groups of the selected tab, and the quick access toolbar in the caption
// row or in a band below the groups. Every part is a control of the one controls collection; the ribbon
// lays them out itself and draws through the ribbon paint manager of its command-bar paint manager.
//
// Add one with CQKVCommandBars::AddToolBar(title, qkvBarTop, RUNTIME_CLASS(CQKVRibbonBar)); tabs with
// AddTab, groups with CQKVRibbonTab::AddGroup, controls with CQKVRibbonGroup::Add.
// Split over QKVRibbonBar.cpp, QKVRibbonBar{Input,Layout}.cpp, QKVRibbonKeyboardTips.cpp.
#pragma once

#include <framework/Collections.h>

#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"
#include "QKVRibbonResource.h"
#include "ribbon/QKVRibbonScrollableBar.h"

class CQKVRibbonControls;
class CQKVRibbonQuickAccessControls;
class CQKVRibbonControlTab;
class CQKVRibbonBarControlQuickAccessPopup;
class CQKVRibbonTab;
class CQKVRibbonTabContextHeader;
class CQKVRibbonGroup;
class CQKVRibbonPaintManager;
class CQKVPopupBar;

// Sent to the site frame after the ribbon was minimised or restored (wParam the bar).
#define QKVWM_RIBBONMINIMIZED 0x286D
// Control notifications of the tab control: before a tab change (non-zero vetoes) and after it.
#define QKV_RN_TABCHANGING ((UINT)-552)
#define QKV_RN_TABCHANGED ((UINT)-551)
#define QKV_RN_SELECTED 100

// The notification block of a tab change.
struct NMQKVRIBBONTAB : NMQKVCONTROL
{
    CQKVRibbonTab* pTab;
};

class CQKVRibbonBar : public CQKVMenuBar, public CQKVRibbonScrollableBar, public IQKVFrameCaptionOwner
{
    DECLARE_DYNCREATE(CQKVRibbonBar)

public:
    // A system command of the frame (minimise, maximise, restore, close) in the caption row of a skinned
    // frame without composition.
    class CControlCaptionButton : public CQKVControlButton
    {
    public:
        explicit CControlCaptionButton(CQKVOffice2007FrameHook* pFrameHook = NULL);
        virtual void Draw(CDC* pDC) override;
        virtual void OnExecute() override;
        BOOL IsActive() const;

    protected:
        CQKVOffice2007FrameHook* m_pFrameHook;
    };

    // The overflow button of the quick access toolbar (9611).
    class CControlQuickAccessMorePopup : public CQKVControlPopup
    {
    public:
        CControlQuickAccessMorePopup();
        CQKVRibbonBar* GetRibbonBar() const;
        virtual CSize GetSize(CDC* pDC) override;
        virtual void Draw(CDC* pDC) override;
        virtual BOOL OnSetPopup(BOOL bPopup) override;
        virtual BOOL IsCustomizeMovable() const override { return FALSE; }
    };

    // An item of the quick access menu that stands for one default quick access control: checked while an
    // equal control is in the quick access toolbar; choosing it removes that one, or appends a copy of the
    // default when there is none.
    class CControlQuickAccessCommand : public CQKVControlButton
    {
    public:
        CControlQuickAccessCommand(CQKVRibbonQuickAccessControls* pQuickAccessControls = NULL,
                                   CQKVControl* pDefault = NULL);
        virtual ~CControlQuickAccessCommand();
        CQKVControl* GetDefaultControl() const { return m_pDefault; }
        CQKVControl* GetQuickAccessControl() const { return m_pQuickAccessControl; }
        void SetQuickAccessControl(CQKVControl* pControl);
        virtual void OnExecute() override;

    protected:
        CQKVRibbonQuickAccessControls* m_pQuickAccessControls;
        CQKVControl* m_pDefault;
        CQKVControl* m_pQuickAccessControl;
    };

    CQKVRibbonBar();
    virtual ~CQKVRibbonBar();

    // --- tabs ----------------------------------------------------------------------------------------------
    CQKVRibbonTab* AddTab(LPCTSTR lpszCaption, int nId = 0);
    CQKVRibbonTab* InsertTab(int nIndex, CQKVRibbonTab* pTab);
    CQKVRibbonTab* GetSelectedTab() const;
    int GetTabCount() const;
    CQKVRibbonTab* GetTab(int nIndex) const;
    CQKVRibbonGroup* FindGroup(int nId) const;
    void SetCurSel(int nIndex);
    void SelectNextTab(BOOL bForward);
    CQKVRibbonControlTab* GetControlTab() const { return m_pControlTab; }

    // --- parts ---------------------------------------------------------------------------------------------
    CQKVRibbonQuickAccessControls* GetQuickAccessControls() const { return m_pQuickAccessControls; }
    CQKVControl* GetControlQuickAccess() const;
    CQKVControl* GetControlQuickAccessMore() const;
    CQKVControl* GetSystemButton() const { return m_pControlSystemButton; }
    void SetSystemButton(CQKVControl* pControl) { m_pControlSystemButton = pControl; }
    // Adds a system button (a CQKVRibbonControlSystemButton) at index 0; the previous one is removed.
    CQKVControl* AddSystemButton(int nId = 0);
    CQKVRibbonPaintManager* GetRibbonPaintManager() const;

    // --- state ---------------------------------------------------------------------------------------------
    BOOL IsRibbonMinimized() const { return m_bMinimized; }
    // The keyboard session began with a tab's letter (its mnemonic with Alt, or its key tip): Escape in the
    // popup of a minimised ribbon's tab then goes back to the tabs instead of closing everything.
    BOOL IsEnteredByTabMnemonic() const { return m_bEnteredByTabMnemonic; }
    // The frame that holds the ribbon is the active window: only then do groups light up under the mouse.
    BOOL IsFrameActive() const;
    virtual void SetRibbonMinimized(BOOL bMinimized);
    BOOL IsTabsVisible() const { return m_bTabsVisible; }
    void ShowTabs(BOOL bShow) { m_bTabsVisible = bShow; }
    BOOL IsGroupsVisible() const;
    void ShowGroups(BOOL bShow) { m_bGroupsVisible = bShow; }
    BOOL IsQuickAccessVisible() const { return m_bShowQuickAccessToolbar; }
    void ShowQuickAccess(BOOL bShow) { m_bShowQuickAccessToolbar = bShow; }
    BOOL IsQuickAccessBelowRibbon() const { return m_bShowQuickAccessBelow; }
    void ShowQuickAccessBelowRibbon(BOOL bBelow);
    BOOL IsQuickAccessCustomizable() const { return m_bAllowQuickAccessCustomization; }
    void AllowQuickAccessCustomization(BOOL bAllow) { m_bAllowQuickAccessCustomization = bAllow; }
    BOOL IsQuickAccessDuplicatesAllowed() const { return m_bAllowQuickAccessDuplicates; }
    void AllowQuickAccessDuplicates(BOOL bAllow) { m_bAllowQuickAccessDuplicates = bAllow; }
    BOOL IsAllowMinimize() const { return m_bAllowMinimize; }
    void AllowMinimize(BOOL bAllow) { m_bAllowMinimize = bAllow; }
    BOOL IsShowCaptionAlways() const { return m_bShowCaptionAlways; }
    void ShowCaptionAlways(BOOL bShow) { m_bShowCaptionAlways = bShow; }
    int GetMinimumVisibleSize() const { return m_nMinVisibleWidth; }
    void SetMinimumVisibleSize(int nSize) { m_nMinVisibleWidth = nSize; }
    void SetGroupsHeight(int nHeight) { m_nGroupsHeight = nHeight; }
    void SetGroupClientHeight(int nHeight) { m_nClientHeight = nHeight; }
    BOOL IsLastShown() const { return m_bRibbonBarVisible; }

    // --- frame skin ------------------------------------------------------------------------------------------
    // The skin stays the frame's: the ribbon only refers to it.
    void SetFrameHook(CQKVOffice2007FrameHook* pFrameHook) { m_pFrameHook = pFrameHook; }
    CQKVOffice2007FrameHook* GetFrameHook() const { return m_pFrameHook; }
    BOOL IsFrameThemeEnabled() const { return m_pFrameHook != NULL; }
    BOOL IsDwmEnabled() const;
    BOOL IsCaptionVisible() const { return m_pFrameHook != NULL || m_bShowCaptionAlways; }
    virtual BOOL IsFrameCaptionOwner() const override;
    virtual int GetFrameCaptionHeight() const override { return GetCaptionHeight(); }
    virtual void OnFrameCaptionChanged() override;

    // --- metrics -------------------------------------------------------------------------------------------
    int GetCaptionTopOffset() const;
    int GetCaptionHeight() const;
    int GetQuickAccessHeight() const;
    // The same, measured in a DC that holds the bar's font.
    int GetQuickAccessHeight(CDC* pDC) const;
    virtual int GetTabsHeight() const;
    virtual int GetVisibleGroupsHeight() const;
    virtual int GetGroupClientHeight() const;
    virtual int GetGroupsHeight() const;
    int GetStoredQuickAccessHeight() const { return m_nQuickAccessHeight; }

    // --- layout results ------------------------------------------------------------------------------------
    CRect GetCaptionRect() const { return m_rcCaption; }
    CRect GetCaptionTextRect() const { return m_rcCaptionText; }
    CRect GetCaptionFreeRect() const { return m_rcHeader; }
    CRect GetQuickAccessRect() const { return m_rcQuickAccess; }
    CRect GetTabControlRect() const { return m_rcTabControl; }
    virtual CRect GetGroupsRect() const override { return m_rcGroups; }
    int GetContextHeaderCount() const { return (int)m_arrContextHeaders.GetSize(); }
    CQKVRibbonTabContextHeader* GetContextHeader(int nIndex) const { return m_arrContextHeaders[nIndex]; }
    const CArray<CQKVRibbonTabContextHeader*, CQKVRibbonTabContextHeader*>& GetContextHeaders() const
    {
        return m_arrContextHeaders;
    }
    CQKVRibbonTabContextHeader* HitTestContextHeader(CPoint point) const;
    CString GetWindowTitle() const { return m_strCaptionText; }

    // --- quick access ------------------------------------------------------------------------------------------
    BOOL IsQuickAccessControl(CQKVControl* pControl) const;
    virtual BOOL IsAllowQuickAccessControl(CQKVControl* pControl);

    // --- tab selection -------------------------------------------------------------------------------------
    // TRUE cancels the change.
    virtual BOOL OnTabChanging(CQKVRibbonTab* pTab);
    virtual void OnTabChanged(CQKVRibbonTab* pTab);
    void UpdateGroupsVisibility(CQKVRibbonTab* pTab);

    // --- layout (QKVRibbonBarLayout.cpp) ---------------------------------------------------------------------
    virtual void CalcDockingLayout(LPSIZE lpSize, int nLength, DWORD dwMode, int nWidth) override;
    using CQKVToolBar::CalcDockingLayout;
    void RepositionControls(CDC* pDC, int nWidth, int nHeight);
    void RepositionCaption(CDC* pDC);
    void AddCaptionButton(int nId, BOOL bVisible, BOOL bEnabled, CRect& rc);
    void RepositionContextHeaders();
    BOOL FitContextHeaders(int nLeft, int nRight);
    void RepositionGroups(CDC* pDC, CRect rcGroups);
    void SetCommandUIUpdatePending() { m_bGroupReducedChanged = TRUE; }

    // --- groups scrolling (CQKVRibbonScrollableBar) ------------------------------------------------------------
    virtual void OnGroupsScroll(BOOL bScrollLeft) override;
    virtual CQKVRibbonGroup* HitTestGroup(CPoint point) const override;

    // --- input (QKVRibbonBarInput.cpp) ---------------------------------------------------------------------------
    int HitTestCaption(CPoint point) const;
    virtual CQKVPopupBar* ShowContextMenu(CQKVControl* pControl);
    virtual CQKVPopupBar* CreateMoreQuickAccessPopup();
    void ShowContextMenuAt(CPoint point, CQKVControl* pControl);
    virtual BOOL PreviewSysKey(UINT nChar) override;
    // A right click in one of the ribbon's popups: the context menu of the control (or group caption) there.
    virtual void OnPopupRButtonUp(CQKVCommandBar* pCommandBar, CPoint point) override;
    virtual BOOL ProcessSpecialKey(int key) override;
    // Level 1: quick access, tabs and system button; level 2: the selected tab's groups.
    virtual void CreateKeyboardTips() override;
    virtual void OnKeyboardTip(CQKVCommandBarKeyboardTip* pTip) override;
    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    // Customisation drops: nowhere on the system button or the quick access controls; the empty part of a
    // group takes the control at the group's start, a place right after the tab control right-aligns it.
    virtual BOOL FindDropPosition(CQKVControl* pDataObject, CPoint point, CRect& rcMarker, int& nDropIndex,
                                  BOOL& bDropAfter) override;
    virtual void OnCustomizeDrop(CQKVControl* pDataObject, int& nDropResult, CPoint ptDrop, CPoint ptDrag) override;
    void OnControlNotify(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
    void OnQuickAccessPosition(UINT nId);

    // --- command-bar overrides ------------------------------------------------------------------------------
    virtual BOOL IsRibbonBar() const override { return TRUE; }
    virtual BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
    virtual CSize GetIconSize() const override;
    virtual CSize GetButtonSize() const override;
    virtual void SetVisible(BOOL bVisible) override;
    virtual BOOL IsKeyboardCuesVisible() const override;
    virtual void DrawCommandBar(CDC* pDC, CRect rcClipBox) override;
    virtual void EnsureVisible(CQKVControl* pControl) override;
    virtual void Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive = FALSE) override;
    virtual CQKVCommandBar* Clone(BOOL bRecursive = FALSE) override;
    virtual void OnRemoved() override;
    // A customisable ribbon lists its bars like a menu bar; otherwise only itself and what its quick
    // access controls drop down.
    virtual void GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList) override;
    virtual void RestoreCommandBarList(CQKVCommandBarList* pCommandBarList) override;
    virtual BOOL IsCustomized() override { return TRUE; }
    // A loaded ribbon is copied as it is: its controls are always saved, so there is no changed resource to ask
    // about.
    virtual void RestoreFromLoaded(CQKVToolBar* pLoaded, BOOL bSilent) override;
    virtual void UpdateMDIButtons() override;
    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    // Exchanges the ribbon's own state, its tabs and its quick access controls.
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSysColorChange();
    afx_msg void OnMouseLeave();
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnControlEvent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnQuickAccessCommand(UINT nId);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    void RemoveAllTabs();
    void DeleteContextHeaders();
    // Tells the frame skin that the frame must be drawn again.
    void UpdateFrame();
    // The quick access and tab-row controls sorted out of the controls, in order.
    void SortControls(CArray<CQKVControl*, CQKVControl*>& arrQuickAccess,
                      CArray<CQKVControl*, CQKVControl*>& arrTabRow) const;
    // The steps of RepositionControls, in order, and what they share.
    struct CRibbonPlacing;
    void PlaceCaptionBand(int nWidth, CRibbonPlacing& p);
    void PlaceSystemButton(CDC* pDC, CRibbonPlacing& p);
    void PlaceTabRowLeftControls(CDC* pDC, CRibbonPlacing& p);
    void PlaceQuickAccessControls(CDC* pDC, CRibbonPlacing& p);
    void PlaceTabRowRightControls(CDC* pDC, CRibbonPlacing& p);
    void PlaceTabControl(CDC* pDC, CRibbonPlacing& p);
    // The group whose empty part is under the point for a drop (a customisable ribbon only), or NULL.
    CQKVRibbonGroup* FindDropGroup(CPoint point) const;

protected:
    CQKVRibbonQuickAccessControls* m_pQuickAccessControls;
    CQKVRibbonControlTab* m_pControlTab;
    CQKVRibbonBarControlQuickAccessPopup* m_pControlQuickAccess;
    CControlQuickAccessMorePopup* m_pControlQuickAccessMore;
    CQKVControl* m_pControlSystemButton;
    CQKVOffice2007FrameHook* m_pFrameHook;
    CArray<CQKVRibbonTabContextHeader*, CQKVRibbonTabContextHeader*> m_arrContextHeaders;
    CRect m_rcCaption;
    CRect m_rcCaptionText;
    CRect m_rcHeader;
    CRect m_rcQuickAccess;
    CRect m_rcTabControl;
    CRect m_rcGroups;
    CString m_strCaptionText;
    BOOL m_bShowQuickAccessBelow;
    BOOL m_bMinimized;
    BOOL m_bTabsVisible;
    BOOL m_bGroupsVisible;
    BOOL m_bShowQuickAccessToolbar;
    BOOL m_bAllowQuickAccessCustomization;
    BOOL m_bAllowQuickAccessDuplicates;
    BOOL m_bAllowMinimize;
    BOOL m_bShowCaptionAlways;
    int m_nMinVisibleWidth;
    int m_nGroupsHeight;
    int m_nClientHeight;
    int m_nQuickAccessHeight;
    BOOL m_bRibbonBarVisible;
    BOOL m_bMinimizeOnDblClick;
    BOOL m_bEnteredByTabMnemonic;
    BOOL m_bGroupReducedChanged;
    BOOL m_bLayoutDirty;

    friend class CQKVRibbonControlTab;
    friend class CQKVRibbonControls;
};
