// CQKVControl: the base of every item a command bar shows (menu items, tool-bar buttons, popups, labels).
//
// A control holds its identity (command id, type), its texts, icon ids, button style, flags, hide flags
// and state, its rectangle in the parent bar, and a link to a shared CQKVControlAction. It measures and
// draws itself through the paint manager, runs its command by notifying the bar's owner window (a
// control notification first, WM_COMMAND only when nobody answers) and is seen by accessibility clients.
// Controls are reference counted: the collection, the customise selection and running operations hold
// references.
// Split over QKVControl.cpp, customize/QKVCustomizeDropTarget.cpp (dropping while customising).
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/String.h>

#include "common/QKVAccessible.h"
#include "commandbars/bars/QKVCommandBarsDefines.h"
#include "commandbars/controls/QKVControlSizeCache.h"

class CDC;
class CWnd;
class CQKVControls;
class CQKVControlAction;
class CQKVCommandBar;
class CQKVCommandBars;
class CQKVPaintManager;
class CQKVImageManager;
class CQKVImageManagerIcon;
class CQKVPropExchange;
class CQKVCommandBarList;

// A set of command (or document-template) ids, kept as a map to TRUE; only membership matters.
class CQKVCommandIdMap : public CMap<UINT, UINT, BOOL, BOOL>
{
public:
    BOOL Contains(UINT nId) const
    {
        BOOL b;
        return Lookup(nId, b);
    }
    void Copy(const CQKVCommandIdMap& other);
};

class CQKVControl : public CCmdTarget, public CQKVAccessible
{
    DECLARE_SERIAL(CQKVControl)
    DECLARE_INTERFACE_MAP()

public:
    // Document-template ids; only membership matters.
    typedef CQKVCommandIdMap CDocTemplateMap;

    CQKVControl();
    virtual ~CQKVControl();

    // --- texts -------------------------------------------------------------------------------------------
    // Custom caption, else caption, else the action's caption.
    virtual CString GetCaption() const;
    virtual CString GetDescription() const;
    virtual CString GetTooltip() const;
    CString GetKeyboardTip() const;
    // Explicit shortcut text, else the action's, else the automatic one.
    CString GetShortcutText() const;
    CString GetShortcutTextAuto() const { return m_strShortcutTextAuto; }
    void SetShortcutTextAuto(LPCTSTR lpszText);
    void SetShortcutText(LPCTSTR lpszText);
    void SetCaption(LPCTSTR lpszCaption);
    void SetCustomCaption(LPCTSTR lpszCaption);
    CString GetCustomCaption() const { return m_strCustomCaption; }
    void SetTooltip(LPCTSTR lpszTooltip) { m_strTooltip = lpszTooltip; }
    void SetDescription(LPCTSTR lpszDescription) { m_strDescription = lpszDescription; }
    void SetKeyboardTip(LPCTSTR lpszKeyboardTip) { m_strKeyboardTip = lpszKeyboardTip; }
    CString GetParameter() const { return m_strParameter; }
    void SetParameter(LPCTSTR lpszParameter) { m_strParameter = lpszParameter; }
    CString GetCategory() const { return m_strCategory; }
    void SetCategory(LPCTSTR lpszCategory) { m_strCategory = lpszCategory; }
    // Loads string resource nId and applies it with SetCaption; nothing when it is missing.
    BOOL LoadCaption(UINT nId);
    // "description\ntooltip\ncaption\nkeyboard tip"; ignored when empty.
    void SetPrompt(LPCTSTR lpszPrompt);

    // --- identity and look -------------------------------------------------------------------------------
    int GetID() const { return m_nId; }
    // Applies the new id's prompt string, then stores the id.
    void SetID(int nId);
    int GetType() const { return m_controlType; }
    void SetType(int nType) { m_controlType = nType; }
    int GetIndex() const { return m_nIndex; }
    DWORD_PTR GetTag() const { return m_nTag; }
    void SetTag(DWORD_PTR nTag) { m_nTag = nTag; }
    int GetHelpId() const { return m_nHelpId; }
    void SetHelpId(int nHelpId) { m_nHelpId = nHelpId; }
    // Custom icon id, else icon id, else the action's icon id or id, else the control's id.
    int GetIconId() const;
    int GetIconIdRaw() const { return m_nIconId; }
    void SetIconId(int nId);
    int GetCustomIconId() const { return m_nCustomIconId; }
    void SetCustomIconId(int nId);

    // Custom style, else style, else ribbon style, else the parent bar's default style.
    int GetStyle() const;
    void SetStyle(int nStyle);
    int GetOwnStyle() const { return m_buttonStyle; }
    int GetCustomStyle() const { return m_buttonCustomStyle; }
    void SetCustomStyle(int nStyle);
    int GetRibbonStyle() const { return m_buttonRibbonStyle; }
    void SetRibbonStyle(int nStyle) { m_buttonRibbonStyle = nStyle; }

    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD dwFlags) { m_dwFlags = dwFlags; }
    DWORD GetHideFlags() const { return m_dwHideFlags; }
    BOOL GetBeginGroup() const { return m_bBeginGroup; }
    virtual void SetBeginGroup(BOOL bBeginGroup);
    BOOL IsTemporary() const { return m_bTemporary; }
    void SetTemporary(BOOL bTemporary) { m_bTemporary = bTemporary; }
    BOOL IsDefaultItem() const { return m_bDefaultItem; }
    void SetDefaultItem(BOOL bDefaultItem);
    BOOL GetCloseSubMenuOnClick() const { return m_bCloseSubMenuOnClick; }
    void SetCloseSubMenuOnClick(BOOL bClose) { m_bCloseSubMenuOnClick = bClose; }
    int GetExecuteOnPressInterval() const { return m_nExecuteOnPressInterval; }
    void SetExecuteOnPressInterval(int nInterval) { m_nExecuteOnPressInterval = nInterval; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    virtual void SetWidth(int nWidth);
    virtual void SetHeight(int nHeight);
    void SetIconSize(CSize sz) { m_szIcon = sz; }
    CSize GetOwnIconSize() const { return m_szIcon; }
    BOOL GetHiddenAsUnused() const { return m_bHiddenAsUnused; }
    void SetHiddenAsUnused(BOOL bHidden);
    BOOL GetExpanded() const { return m_bExpanded; }
    void SetExpanded(BOOL bExpanded) { m_bExpanded = bExpanded; }
    BOOL GetWrap() const { return m_bWrap; }
    void SetWrap(BOOL bWrap) { m_bWrap = bWrap; }
    CRect GetRowRect() const { return m_rcRow; }
    void SetRowRect(CRect rc) { m_rcRow = rc; }
    CDocTemplateMap& GetDocTemplatesAssigned() { return m_mapDocTemplatesAssigned; }
    CDocTemplateMap& GetDocTemplatesExcluded() { return m_mapDocTemplatesExcluded; }
    void* GetRibbonGroup() const { return m_pRibbonGroup; }
    void SetRibbonGroup(void* pGroup) { m_pRibbonGroup = pGroup; }
    // Lies in the caption of a ribbon whose frame is on glass (the ribbon library gives the answer).
    BOOL IsInRibbonCaption() const;

    // --- state -----------------------------------------------------------------------------------------
    // The own value, or the action's when it is -1.
    int GetEnabled() const;
    virtual void SetEnabled(BOOL bEnabled);
    int GetChecked() const;
    void SetChecked(int nChecked);
    virtual int GetSelected() const { return m_bSelected; }
    virtual BOOL SetSelected(int bSelected);
    static BOOL IsKeyboardSelected(int nSelected) { return nSelected == 2 || nSelected == 3; }
    virtual int GetPressed() const { return m_bPressed; }
    void SetPressed(int nPressed) { m_bPressed = nPressed; }
    virtual void SetFocused(BOOL bFocused) { (void)bFocused; }
    virtual BOOL IsFocused() const { return FALSE; }
    virtual BOOL IsFocusable() const { return FALSE; }
    virtual BOOL IsPopupOpen() const { return FALSE; }

    CRect GetRect() const { return m_rcControl; }
    virtual void SetRect(CRect rcControl) { m_rcControl = rcControl; }

    // Hidden by no bit outside dwSkipFlags, and the action (if any) visible.
    virtual BOOL IsVisible(DWORD dwSkipFlags = 0) const;
    // Stores only.
    virtual BOOL SetHideFlags(DWORD dwFlags);
    BOOL SetHideFlag(DWORD dwFlag, BOOL bSet);
    void SetVisible(BOOL bVisible);
    virtual BOOL IsCaptionVisible() const;
    BOOL IsImageShown() const;
    BOOL IsCustomizeMode() const;
    BOOL IsCursorOver() const;

    // --- surroundings ----------------------------------------------------------------------------------
    CQKVCommandBar* GetParent() const { return m_pParent; }
    virtual void SetParent(CQKVCommandBar* pParent) { m_pParent = pParent; }
    CQKVControls* GetControls() const { return m_pControls; }
    void SetControls(CQKVControls* pControls) { m_pControls = pControls; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    CQKVControlAction* GetAction() const { return m_pAction; }
    virtual void SetAction(CQKVControlAction* pAction);
    // The command bars of the parent bar, else of the collection.
    CQKVCommandBars* GetCommandBars() const;
    CQKVPaintManager* GetPaintManager() const;
    CQKVImageManager* GetImageManager() const;
    virtual CQKVCommandBar* GetCommandBar() const { return NULL; }
    virtual CSize GetButtonSize() const;
    virtual CSize GetIconSize() const;
    virtual CQKVImageManagerIcon* GetImage(int nWidth = 16) const;

    // --- layout and drawing ------------------------------------------------------------------------------
    // Measured through the paint manager; a size kept from an earlier measuring while nothing it read
    // changed.
    virtual CSize GetSize(CDC* pDC);
    // The size kept from an earlier measuring, when nothing it read has changed.
    BOOL GetKeptSize(CSize& sz);
    virtual void Draw(CDC* pDC);
    virtual void OnCalcDynamicSize(DWORD dwMode) { (void)dwMode; }
    void DelayLayoutParent();
    void RedrawParent(BOOL bAnimate = TRUE);
    virtual void OnThemeChanged() {}
    virtual BOOL IsPopupArrowHidden() const { return FALSE; }

    // --- commands --------------------------------------------------------------------------------------
    virtual void OnExecute();
    virtual void OnUnderlineActivate();
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) { (void)bKeyboard; (void)pt; }
    // Sends QKVWM_CONTROLEVENT to pWnd (the owner window when NULL), then routes a WM_NOTIFY; 0 when nobody
    // answers.
    LRESULT NotifySiteWindow(CWnd* pWnd, UINT nCode, NMHDR* pNM);
    LRESULT NotifySite(UINT nCode, NMHDR* pNM);
    LRESULT NotifySiteCode(UINT nCode);
    // The press loop of tool-bar buttons over rc (the control's rectangle when empty).
    void ClickToolBarButton(CRect rc = CRect(0, 0, 0, 0));

    virtual BOOL OnSetPopup(BOOL bPopup) { (void)bPopup; return FALSE; }
    virtual void OnLButtonUp(CPoint point) { (void)point; }
    virtual void OnLButtonDown(CPoint point);
    virtual BOOL OnRButtonDown(CPoint point) { (void)point; return FALSE; }
    virtual BOOL OnRButtonUp(CPoint point) { (void)point; return FALSE; }
    virtual BOOL OnLButtonDblClk(CPoint point);
    virtual void OnMouseMove(CPoint point) { (void)point; }
    virtual void OnMouseHover();
    virtual BOOL OnHookKeyDown(UINT nChar, LPARAM lParam) { (void)nChar; (void)lParam; return FALSE; }
    virtual BOOL OnHookMouseWheel(UINT nFlags, short zDelta, CPoint pt) { (void)nFlags; (void)zDelta; (void)pt; return FALSE; }
    virtual void OnIdleUpdate() {}
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const { (void)point; (void)pTI; return -1; }
    virtual void OnRemoved();
    virtual void OnActionChanged(int nProperty);
    virtual void OnActionChanging(int nProperty) { (void)nProperty; }
    virtual void OnCaptionChanged() {}

    // --- customisation -----------------------------------------------------------------------------------
    virtual BOOL IsCustomizeMovable() const;
    virtual BOOL IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar) { (void)pCommandBar; return TRUE; }
    // TRUE lets both sizes change; a gallery in a popup may instead answer 2 for its height alone.
    virtual BOOL IsCustomizeResizeAllow() const { return FALSE; }
    virtual int GetCustomizeMinWidth() const { return 0; }
    virtual int GetCustomizeMinHeight() const { return 0; }
    virtual void OnCustomizeDragOver(CQKVControl* pDataObject, CPoint point);
    // The resize cursor over the edges of a resizable control.
    BOOL OnCustomizeMouseMove(CPoint point);
    virtual BOOL CustomizeStartResize(CPoint point);
    // A press in customise mode: picks the control and drags it to another place, bar or out of every bar.
    virtual void CustomizeStartDrag(CPoint point);

    // --- copying, comparing and saving ---------------------------------------------------------------------
    virtual BOOL Compare(CQKVControl* pOther);
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE);
    virtual CQKVControl* Clone(BOOL bRecursive = FALSE);
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    virtual void GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList, CQKVControl* pParentControl = NULL);
    virtual void RestoreCommandBarList(CQKVCommandBarList* pCommandBarList) { (void)pCommandBarList; }

    // Command id 1 with code -2 asks the control to redraw itself.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // --- accessibility -----------------------------------------------------------------------------------
    virtual HRESULT GetAccessibleParent(IDispatch** ppdispParent) override;
    virtual HRESULT GetAccessibleChildCount(long* pcountChildren) override;
    virtual HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) override;
    virtual HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName) override;
    virtual HRESULT GetAccessibleDescription(VARIANT varChild, BSTR* pszDescription) override;
    virtual HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) override;
    virtual HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pvarState) override;
    virtual HRESULT GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    virtual HRESULT AccessibleSelect(long flagsSelect, VARIANT varChild) override;
    virtual HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                       VARIANT varChild) override;
    virtual HRESULT AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    virtual HRESULT AccessibleDoDefaultAction(VARIANT varChild) override;
    virtual CCmdTarget* GetAccessibleCmdTarget() override { return this; }
    // The caption without mnemonics, a tab and the shortcut; the tooltip when that is empty.
    CString GetAccessibleNameText() const;

protected:
    BOOL IsParentPositionPopup() const;
    void DetachAction();

protected:
    int m_nIndex;
    DWORD_PTR m_nTag;
    int m_nId;
    int m_nIconId;
    int m_nHelpId;
    int m_nCustomIconId;
    BOOL m_bWrap;
    BOOL m_bBeginGroup;
    int m_bEnabled;
    int m_bChecked;
    int m_bSelected;
    int m_bPressed;
    BOOL m_bTemporary;
    CRect m_rcRow;
    CRect m_rcControl;
    DWORD m_dwHideFlags;
    DWORD m_dwFlags;
    CString m_strCaption;
    CString m_strCustomCaption;
    CString m_strShortcutText;
    CString m_strShortcutTextAuto;
    CString m_strTooltip;
    CString m_strDescription;
    CString m_strParameter;
    CString m_strKeyboardTip;
    CQKVControls* m_pControls;
    int m_controlType;
    CQKVCommandBar* m_pParent;
    BOOL m_bHiddenAsUnused;
    CString m_strCategory;
    BOOL m_bDefaultItem;
    CDocTemplateMap m_mapDocTemplatesAssigned;
    CDocTemplateMap m_mapDocTemplatesExcluded;
    int m_buttonStyle;
    int m_buttonCustomStyle;
    int m_buttonRibbonStyle;
    BOOL m_bCloseSubMenuOnClick;
    void* m_pRibbonGroup;
    CQKVControlAction* m_pAction;
    int m_nWidth;
    int m_nHeight;
    int m_nExecuteOnPressInterval;
    CSize m_szIcon;
    BOOL m_bExpanded;
    CQKVControlSizeCache m_sizeCache;

    friend class CQKVControls;
    friend class CQKVControlAction;
    friend class CQKVCommandBar;
    friend class CQKVPopupBar;
};

