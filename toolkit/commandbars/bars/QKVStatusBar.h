// The frame's status bar: a control bar that lays out a row of panes (text, icon, colours, a hosted child
// window, optional push-button behaviour), answers the framework's pane and text messages, takes part in
// the idle command update, draws through the command-bar paint manager and saves which panes are shown.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/ControlBar.h>
#include <framework/Frame.h>
#include <framework/FrameworkRes.h>
#include <framework/Gdi.h>

#include <vector>

#include "commandbars/controls/QKVControlButton.h"

class CQKVCommandBars;
class CQKVImageManager;
class CQKVImageManagerIcon;
class CQKVMarkupContext;
class CQKVMarkupUIElement;
class CQKVPaintManager;
class CQKVPopupBar;
class CQKVPropExchange;
class CQKVStatusBar;
class CQKVToolTipContext;

class CQKVStatusBarPane : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVStatusBarPane)
public:
    // State bits; the pane is visible only while the state word is 0.
    enum { stateHidden = 0x10, stateNoFit = 0x02 };

    CQKVStatusBarPane();
    virtual ~CQKVStatusBarPane();

    UINT GetID() const { return m_nID; }
    CQKVStatusBar* GetStatusBar() const { return m_pStatusBar; }
    int GetIndex() const { return m_nIndex; }

    const CString& GetText() const { return m_strText; }
    void SetText(LPCTSTR lpszText);
    // The parsed text while the bar has a markup context and the text parses; else NULL (plain text).
    CQKVMarkupUIElement* GetMarkupUIElement() const { return m_pMarkupUIElement; }
    UINT GetStyle() const { return m_nStyle; }
    void SetStyle(UINT nStyle);
    void SetEnabled(BOOL bEnabled);
    BOOL IsEnabled() const { return (m_nStyle & SBPS_DISABLED) == 0; }
    BOOL IsPopoutStyle() const { return (m_nStyle & SBPS_POPOUT) != 0; }
    BOOL IsButton() const { return m_bButton; }
    void SetButton(BOOL bButton) { m_bButton = bButton; }
    BOOL IsPressed() const { return m_bPressed; }
    CRect GetRect() const { return m_rcPane; }
    CRect GetPadding() const { return m_rcPadding; }
    void SetPadding(int cxLeft, int cyTop, int cxRight, int cyBottom);
    CRect GetMargins() const { return m_rcMargins; }
    void SetMargins(int cxLeft, int cyTop, int cxRight, int cyBottom);

    void SetVisible(BOOL bVisible);
    BOOL GetVisible() const { return (m_nState & stateHidden) == 0; }
    BOOL IsVisible() const { return m_nState == 0; }
    UINT GetState() const { return m_nState; }

    void SetWidth(int nWidth);
    int GetFixedWidth() const { return m_nWidth; }
    int GetComputedWidth() const { return m_nComputedWidth; }

    void SetTextColor(COLORREF clr) { m_clrText = clr; Redraw(); }
    COLORREF GetTextColor() const { return m_clrText; }
    void SetBackgroundColor(COLORREF clr) { m_clrBackground = clr; Redraw(); }
    COLORREF GetBackgroundColor() const { return m_clrBackground; }
    void SetTextAlignment(int nAlign) { m_nAlignment = nAlign; Redraw(); }
    int GetTextAlignment() const { return m_nAlignment; }
    void SetTooltip(LPCTSTR lpszTooltip) { m_strToolTip = lpszTooltip; }
    const CString& GetTooltip() const { return m_strToolTip; }
    void SetIconId(int nIconId);
    int GetIconId() const { return m_nIconId; }
    void SetBeginGroup(BOOL bBeginGroup);
    BOOL GetBeginGroup() const { return m_bBeginGroup; }
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption; }
    const CString& GetCaption() const { return m_strCaption; }
    void SetValue(LPCTSTR lpszValue) { m_strValue = lpszValue; }
    const CString& GetValue() const { return m_strValue; }
    void SetCustomizationVisible(BOOL bCustomizable) { m_bCustomizable = bCustomizable; }
    BOOL GetCustomizationVisible() const { return m_bCustomizable; }
    // The pane font; a copy of lpLogFont, or none (NULL) to use the bar's.
    void SetTextFont(const LOGFONT* lpLogFont);

    // A child window shown inside the pane; bAutoDelete deletes its CWnd object with the pane.
    void SetChild(CWnd* pWnd, BOOL bAutoDelete = FALSE);
    HWND GetChild() const { return m_hwndChild; }

    void Redraw();
    // Width of the text and icon with the padding.
    int BestFit();

    virtual int GetWidth();
    virtual CFont* GetTextFont();
    virtual CQKVImageManagerIcon* GetImage();
    virtual void Draw(CDC* pDC, CRect rc);
    virtual void OnLButtonDown(CPoint point);
    virtual void OnMouseMove(CPoint point) { (void)point; }
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const
    {
        (void)point;
        (void)pTI;
        return -1;
    }

protected:
    // Holds the button rectangle down until the left button comes up; TRUE for a click (released inside).
    BOOL TrackPress(const CRect& rcButton, BOOL& bPressed);
    // Parses the text again in the bar's markup context (none: the element goes).
    void UpdateMarkup();

    UINT m_nID;
    int m_nWidth;
    UINT m_nStyle;
    CString m_strText;
    UINT m_nState;
    COLORREF m_clrText;
    COLORREF m_clrBackground;
    CString m_strToolTip;
    CRect m_rcPane;
    HWND m_hwndChild;
    BOOL m_bAutoDeleteChild;
    CWnd* m_pChild;
    int m_nAlignment;
    CQKVStatusBar* m_pStatusBar;
    int m_nIndex;
    CFont m_fntText;
    int m_nIconId;
    CRect m_rcPadding;
    CRect m_rcMargins;
    BOOL m_bButton;
    BOOL m_bPressed;
    BOOL m_bBeginGroup;
    CString m_strCaption;
    CString m_strValue;
    int m_nComputedWidth;
    BOOL m_bCustomizable;
    // The last best fit and the font it was measured in: measuring text is the dear part of a layout.
    int m_nBestFit;
    HFONT m_hBestFitFont;
    CQKVMarkupUIElement* m_pMarkupUIElement;

    friend class CQKVStatusBar;
};

// A pane holding a row of switch buttons (view switches and the like); a click sends the switch's id.
class CQKVStatusBarSwitchPane : public CQKVStatusBarPane
{
    DECLARE_DYNAMIC(CQKVStatusBarSwitchPane)
public:
    struct SWITCH
    {
        DWORD dwReserved;
        UINT nID;         // command, and the icon's id in the image manager
        int nWidth;       // set by the measuring pass
        BOOL bChecked;
        BOOL bHighlighted;
        BOOL bPressed;
        BOOL bEnabled;
    };
    enum { kSwitchWidth = 18 };

    CQKVStatusBarSwitchPane();

    void AddSwitch(UINT nID);
    void RemoveAllSwitches();
    // Checks the switch nID and clears the others.
    void SetChecked(UINT nID);
    int GetSwitchCount() const { return (int)m_arrSwitches.size(); }
    // Throws the invalid-argument exception for a bad index.
    SWITCH* GetSwitch(int nIndex);
    CRect GetSwitchRect(int nIndex) const;
    int HitTestSwitch(CPoint point) const;

    virtual int GetWidth() override;
    virtual void Draw(CDC* pDC, CRect rc) override;
    virtual void OnMouseMove(CPoint point) override;
    virtual void OnLButtonDown(CPoint point) override;

protected:
    std::vector<SWITCH> m_arrSwitches;
};

class CQKVStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CQKVStatusBar)
public:
    // Addresses pane n of the bar during the idle command update.
    class CStatusCmdUI : public CCmdUI
    {
    public:
        virtual void Enable(BOOL bOn = TRUE) override;
        virtual void SetCheck(int nCheck = 1) override;
        virtual void SetText(LPCTSTR lpszText) override;
    };

    // An entry of the customisation popup: shows and hides its pane, and the popup stays open.
    class CControlCustomization : public CQKVControlButton
    {
    public:
        explicit CControlCustomization(CQKVStatusBarPane* pPane = NULL);
        virtual ~CControlCustomization();
        CQKVStatusBarPane* GetPane() const { return m_pPane; }
        virtual void OnExecute() override;

    protected:
        CQKVStatusBarPane* m_pPane;
    };

    CQKVStatusBar();
    virtual ~CQKVStatusBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT nID = AFX_IDW_STATUS_BAR);

    // Replaces the panes by one per id; a non-zero id takes its string resource as the text, and a missing
    // one stops the filling with FALSE (the panes made so far stay). A first id 0 stretches without border.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    CQKVStatusBarPane* AddIndicator(UINT nID, int nIndex = -1);
    CQKVStatusBarPane* AddIndicator(CQKVStatusBarPane* pPane, UINT nID, int nIndex = -1);
    BOOL RemoveIndicator(UINT nID);
    void RemoveAll();

    int GetPaneCount() const { return (int)m_arrPanes.GetSize(); }
    CQKVStatusBarPane* GetPane(int nIndex) const;
    CQKVStatusBarPane* FindPane(UINT nID) const;
    int CommandToIndex(UINT nID) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    BOOL SetPaneText(int nIndex, LPCTSTR lpszText);
    CString GetPaneText(int nIndex) const;
    CQKVStatusBarPane* GetHotPane() const { return m_pHotPane; }

    void SetCommandBars(CQKVCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }
    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }
    CQKVPaintManager* GetPaintManager() const;
    CQKVImageManager* GetImageManager() const;
    CFont* GetFont();
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    BOOL GetDrawDisabledText() const { return m_bDrawDisabledText; }
    void SetDrawDisabledText(BOOL bDraw) { m_bDrawDisabledText = bDraw; Invalidate(FALSE); }
    BOOL IsSizeGripperEnabled() const { return m_bShowSizeGripper; }
    void EnableCustomization(BOOL bEnable = TRUE) { m_bCustomizable = bEnable; }
    BOOL IsCustomizationEnabled() const { return m_bCustomizable; }
    int GetGroupGap() const { return m_nGroupGap; }
    void SetGroupGap(int nGap) { m_nGroupGap = nGap; RecalcLayout(); }
    int GetMinHeight() const { return m_nMinHeight; }
    // The last pane of the light part of the ribbon look's status bar (0 by default).
    int GetRibbonDividerIndex() const { return m_nRibbonDividerIndex; }
    void SetRibbonDividerIndex(int nIndex)
    {
        m_nRibbonDividerIndex = nIndex;
        if (m_hWnd)
            Invalidate(FALSE);
    }
    CQKVToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
    // With markup on, pane texts are parsed as markup (a text that does not parse stays plain).
    void EnableMarkup(BOOL bEnable = TRUE);
    CQKVMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }

    // Registry state under lpszProfileName: "StatusBar" (hidden) and "StatusBarPanes" (own visibility).
    void SaveState(LPCTSTR lpszProfileName);
    void LoadState(LPCTSTR lpszProfileName);

    virtual void DoPropExchange(CQKVPropExchange* pPX);
    virtual void DrawPaneEntry(CDC* pDC, int nIndex, CRect rcItem);
    virtual void RecalcLayout();
    virtual void DrawSizeGripper(CDC* pDC, CRect rcClient);
    virtual void OnPaneClick(CQKVStatusBarPane* pPane);
    virtual void OnSwitchClick(CQKVStatusBarSwitchPane* pPane, UINT nID);
    // The popup of the right button: a bold "Customize Status Bar" label, then one checked entry per
    // customisable pane with an id. The caller owns the reference.
    virtual CQKVPopupBar* CreateCustomizePopup();

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const override;
    virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;

    // The whole bar into pDC, in client coordinates (painting and WM_PRINTCLIENT).
    void DrawBar(CDC* pDC);
    // The visible pane under a client point, or NULL.
    CQKVStatusBarPane* HitTest(CPoint point) const;

protected:
    // The entries "%i=%i" (id, own visibility) of every pane, joined by cSeparator; and the reverse.
    CString GetPanesState(TCHAR cSeparator) const;
    void SetPanesState(const CString& strState, TCHAR cSeparator);
    // Hides the bar at once and for the next layout.
    void HideBar();
    BOOL IsParentMaximized() const;
    // The ribbon look (theme 6) with a frame skin that draws the frame's status bar: the bar's bottom then
    // sizes the frame, and the frame's border follows the bar's showing and hiding.
    BOOL IsRibbonLook() const;
    BOOL IsInFrameSkinStatusBar() const;
    void SetHotPane(CQKVStatusBarPane* pPane, CPoint point);
    void OnPaneTextChanged(CQKVStatusBarPane* pPane, int nOldBestFit);
    // Offers a message to the panes' markup; TRUE when an element handled it.
    BOOL RelayToMarkup(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpWndPos);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetMinHeight(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CArray<CQKVStatusBarPane*, CQKVStatusBarPane*> m_arrPanes;
    int m_nMinHeight;
    CFont m_font;
    BOOL m_bDrawDisabledText;
    CQKVStatusBarPane* m_pHotPane;
    BOOL m_bShowSizeGripper;
    int m_nGroupGap;
    BOOL m_bCustomizable;
    CQKVCommandBars* m_pCommandBars;
    CQKVToolTipContext* m_pToolTipContext;

    int m_nRibbonDividerIndex;
    CQKVMarkupContext* m_pMarkupContext;

    friend class CQKVStatusBarPane;
};
