// CQKVControlComboBox: the combo box of command bars (control type 5), a popup control whose face shows a
// label, an optional icon, a text field and a drop-down button, and whose popup is a list. With an edit
// part ("DropDown") an edit window of the bar lies over the text field; without it the selected item's
// text is drawn. It keeps a selection, the edit text, a grey hint, prefix completion against the list and
// optional shell auto-completion, and tells the owner of every change with the standard combo-box codes
// (CBN_SELCHANGE 1, CBN_SETFOCUS 3, CBN_KILLFOCUS 4, CBN_EDITCHANGE 5, CBN_DROPDOWN 7, CBN_CLOSEUP 8,
// CBN_SELENDOK 9, CBN_SELENDCANCEL 10).
//
// CQKVControlComboBoxPopupBar is the base of combo drop-downs; CQKVControlComboBoxList is the ordinary one,
// a popup bar whose own window is a list box (strings, item data and type-ahead are the list box's: fill it
// with the list-box messages on its window).
#pragma once

#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/controls/QKVCommandBarEditCtrl.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/themes/QKVScrollBarPictureCache.h"

class CQKVControlComboBox;

class CQKVControlComboBoxEditCtrl : public CQKVCommandBarEditCtrl
{
public:
    explicit CQKVControlComboBoxEditCtrl(CQKVControlComboBox* pComboBox = NULL) : m_pComboBox(pComboBox) {}
    CQKVControlComboBox* GetComboBox() const { return m_pComboBox; }
    void UpdateCharFormat();

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual CQKVControl* GetOwnerControl() const override;
    virtual void OnOwnerSetFocus(CWnd* pOldWnd) override;
    virtual void OnOwnerKillFocus() override;
    virtual void OnOwnerTextChanged() override;
    virtual void OnOwnerDestroy(const CString& strText) override;
    virtual BOOL OnOwnerEnter() override;
    virtual void OnOwnerRightClick() override;

    CQKVControlComboBox* m_pComboBox;
};

class CQKVControlComboBoxPopupBar : public CQKVPopupBar
{
    DECLARE_DYNCREATE(CQKVControlComboBoxPopupBar)

public:
    CQKVControlComboBoxPopupBar();

    CQKVControlComboBox* GetComboBox() const;
    DWORD GetListBoxStyle() const { return m_dwListBoxStyle; }
    void SetListBoxStyle(DWORD dwStyle) { m_dwListBoxStyle = dwStyle; }

    virtual int GetCurSel() const { return -1; }
    virtual int FindString(int nStartAfter, LPCTSTR lpszText) const { (void)nStartAfter; (void)lpszText; return -1; }
    virtual int FindStringExact(int nStartAfter, LPCTSTR lpszText) const
    {
        (void)nStartAfter; (void)lpszText;
        return -1;
    }
    virtual int SetTopIndex(int nIndex) { (void)nIndex; return -1; }
    virtual void SetCurSel(int nIndex) { (void)nIndex; }
    virtual void GetText(int nIndex, CString& strText) const { (void)nIndex; (void)strText; }
    // Keys typed into the combo that move the drop-down's selection; 1 taken, 0 left to the bar.
    virtual int ProcessHookKeyDown(CQKVControlComboBox* pComboBox, UINT nChar, LPARAM lParam);

    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual CQKVCommandBar* Clone(BOOL bRecursive = FALSE) override;

protected:
    // The key filters of both drop-downs: -1 goes on, 0 and 1 are answers.
    int FilterComboKey(CQKVControlComboBox* pComboBox, UINT nChar) const;
    // After a key moved the selection: the combo takes the item's text, selected whole.
    void OnKeySelectionMoved(CQKVControlComboBox* pComboBox, int nOldSel);

    DWORD m_dwListBoxStyle;
};

class CQKVControlComboBoxList : public CQKVControlComboBoxPopupBar
{
    DECLARE_SERIAL(CQKVControlComboBoxList)

public:
    CQKVControlComboBoxList();
    virtual ~CQKVControlComboBoxList();

    int GetListIconId() const { return m_nListIconId; }
    void SetListIconId(int nId) { m_nListIconId = nId; }
    int GetDropDownWidth() const { return m_nDropDownWidth; }
    void SetDropDownWidth(int nWidth) { m_nDropDownWidth = nWidth; }
    int GetCount() const;

    virtual void CreateListBox();
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

    virtual int GetCurSel() const override;
    virtual int FindString(int nStartAfter, LPCTSTR lpszText) const override;
    virtual int FindStringExact(int nStartAfter, LPCTSTR lpszText) const override;
    virtual int SetTopIndex(int nIndex) override;
    virtual void SetCurSel(int nIndex) override;
    virtual void GetText(int nIndex, CString& strText) const override;
    virtual int ProcessHookKeyDown(CQKVControlComboBox* pComboBox, UINT nChar, LPARAM lParam) override;

    virtual BOOL Popup(CQKVControl* pControlPopup, BOOL bSelectFirst = FALSE) override;
    virtual BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
    virtual void Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive = FALSE) override;
    virtual CQKVCommandBar* Clone(BOOL bRecursive = FALSE) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    // Leaving tracking only hides the list: its window keeps the strings.
    virtual BOOL DestroyWindow() override;
    virtual void OnFinalRelease() override;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PaintList();
    void PaintFrame();

    int m_nListIconId;
    int m_nDropDownWidth;
    BOOL m_bDestroying;
    CQKVScrollBarPictureCache m_scrollBarPicture;
};

class CQKVControlComboBox : public CQKVControlPopup
{
    DECLARE_SERIAL(CQKVControlComboBox)

public:
    explicit CQKVControlComboBox(CQKVCommandBars* pCommandBars = NULL);
    virtual ~CQKVControlComboBox();

    // --- selection and text --------------------------------------------------------------------------------
    int GetCurSel() const;
    void SetCurSel(int nIndex);
    CString GetEditText() const;
    void SetEditText(const CString& strText);
    CString GetEditTextExceptHint() const;
    void SetEditTextOrHint(const CString& strText);
    CString GetEditHint() const;
    void SetEditHint(LPCTSTR lpszHint);
    BOOL IsHintShown() const;
    // The list-box window of the ordinary drop-down (NULL for another drop-down).
    HWND GetListBoxWindow() const;
    // The drop-down, when it is a combo drop-down.
    CQKVControlComboBoxPopupBar* GetListBar() const;

    // --- style ---------------------------------------------------------------------------------------------
    BOOL GetDropDown() const { return m_bDropDown; }
    void SetDropDown(BOOL bDropDown);
    int GetComboStyle() const { return m_comboStyle; }
    void SetComboStyle(int nStyle) { m_comboStyle = nStyle; }
    BOOL GetAutoComplete() const { return m_bAutoComplete; }
    void SetAutoComplete(BOOL bAutoComplete) { m_bAutoComplete = bAutoComplete; }
    DWORD GetShellAutoComplete() const { return m_dwShellAutoCompleteFlags; }
    void EnableShellAutoComplete(DWORD dwFlags);
    CQKVControlComboBoxAutoCompleteWnd* GetAutoCompleteWnd() const { return m_pAutoCompleteWnd; }
    int GetDropDownItemCount() const { return m_nDropDownItemCount; }
    void SetDropDownItemCount(int nCount) { m_nDropDownItemCount = nCount; }
    int GetEditIconId() const { return m_nEditIconId; }
    void SetEditIconId(int nId) { m_nEditIconId = nId; }
    DWORD GetEditStyle() const { return m_dwEditStyle; }
    void SetEditStyle(DWORD dwStyle) { m_dwEditStyle = dwStyle; m_bDelayReposition = TRUE; }
    CQKVControlComboBoxEditCtrl* GetEditCtrl() const { return m_pEdit; }
    int GetLabelWidth() const { return m_nLabelWidth; }
    int GetThumbWidth() const { return m_nThumbWidth; }
    // Stored by the paint manager when it measures the combo; a change forces the next layout of the edit.
    void SetLabelWidth(int nWidth);
    void SetThumbWidth(int nWidth);
    void UpdateEditVisibility();

    // --- control operations --------------------------------------------------------------------------------
    virtual void SetEnabled(BOOL bEnabled) override;
    virtual void SetFocused(BOOL bFocused) override;
    virtual BOOL IsFocused() const override { return m_bFocused; }
    virtual void SetRect(CRect rcControl) override;
    virtual BOOL IsCaptionVisible() const override;
    virtual BOOL Compare(CQKVControl* pOther) override;
    virtual BOOL SetHideFlags(DWORD dwFlags) override;
    virtual void OnExecute() override;
    virtual void OnCalcDynamicSize(DWORD dwMode) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    virtual void OnThemeChanged() override { m_bThemeChanged = TRUE; }
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    virtual BOOL IsFocusable() const override { return TRUE; }
    virtual BOOL OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual BOOL OnHookMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    virtual void SetParent(CQKVCommandBar* pParent) override;
    virtual BOOL OnSetPopup(BOOL bPopup) override;
    virtual void OnMouseMove(CPoint point) override;
    virtual BOOL SetSelected(int bSelected) override;
    virtual int GetCustomizeMinWidth() const override { return m_nLabelWidth + m_nThumbWidth + 5; }
    virtual void OnRemoved() override;
    virtual void OnActionChanged(int nProperty) override;
    virtual void OnActionChanging(int nProperty) override;
    virtual CQKVControl* Clone(BOOL bRecursive = FALSE) override;

    // --- own operations ------------------------------------------------------------------------------------
    virtual CString GetListBoxText() const;
    virtual void GetEditCharFormat(CHARFORMAT2W& cf);
    // The text field of a combo without edit window (the paint manager's combo drawing calls it).
    virtual void DrawEditText(CDC* pDC, CRect rcText);
    virtual CString GetText() const { return GetListBoxText(); }
    virtual void OnEditChanged();
    virtual void OnSelChanged();
    virtual CQKVControlComboBoxEditCtrl* CreateEditControl();
    virtual void OnEditSetFocus(CWnd* pOldWnd);
    virtual void OnEditKillFocus();
    virtual void AdjustEditRect(CRect& rc);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) { (void)lpMeasureItemStruct; }

    // The list scrolls to the edit text: the exact item selected, else the first that starts with it shown
    // on top with nothing selected.
    void SyncListWithEdit();
    // The edit window's events.
    void OnEditWindowTextChanged();
    void OnEditWindowDestroyed(const CString& strText) { m_strEditText = strText; m_bEditTextDirty = FALSE; }
    BOOL IsUpdating() const { return m_bUpdating; }

protected:
    void DestroyEditWindow();
    // The combo's edit icon (the disabled picture for a disabled control); NULL without one.
    CQKVImageManagerIcon* GetEditIcon() const;

    CQKVControlComboBoxEditCtrl* m_pEdit;
    BOOL m_bDropDown;
    int m_comboStyle;
    int m_nLastSel;
    CString m_strLastText;
    BOOL m_bDelayReposition;
    BOOL m_bThemeChanged;
    int m_nLabelWidth;
    int m_nThumbWidth;
    CString m_strEditHint;
    BOOL m_bAutoComplete;
    BOOL m_bIgnoreAutoComplete;
    DWORD m_dwShellAutoCompleteFlags;
    BOOL m_bFocused;
    int m_nEditIconId;
    BOOL m_bSelEndOk;
    int m_nDropDownItemCount;
    mutable CString m_strEditText;
    mutable BOOL m_bEditTextDirty;
    CQKVControlComboBoxAutoCompleteWnd* m_pAutoCompleteWnd;
    DWORD m_dwEditStyle;
    int m_nCurSel;
    BOOL m_bUpdating;
};
