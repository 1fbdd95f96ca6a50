// CQKVControlEdit: a text field on a command bar (control type 6): an optional label, an optional icon,
// an edit window of the bar laid over the field, optional spin buttons with auto-repeat, a grey hint while
// the field is empty and optional shell auto-completion. The text survives while the window does not
// exist. The owner hears of focus (0x100, 0x200), changes (768), spins (0x1008 up, 0x1009 down, the
// delta after the control block) and executions (100).
#pragma once

#include "commandbars/controls/QKVCommandBarEditCtrl.h"
#include "commandbars/controls/QKVControl.h"

class CQKVControlEdit;

// Spin timer and the notification codes of the field.
#define QKV_TID_SPIN 435
#define QKV_EN_SPINUP 0x1008
#define QKV_EN_SPINDOWN 0x1009

// The block of the spin notifications: the control block, then the delta.
struct NMQKVEDITSPIN
{
    NMQKVCONTROL hdr;
    int iDelta;
};

class CQKVControlEditCtrl : public CQKVCommandBarEditCtrl
{
public:
    explicit CQKVControlEditCtrl(CQKVControlEdit* pControl = NULL) : m_pControl(pControl) {}
    CQKVControlEdit* GetControl() const { return m_pControl; }
    void SetControl(CQKVControlEdit* pControl) { m_pControl = pControl; }

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual CQKVControl* GetOwnerControl() const override;
    virtual void OnOwnerSetFocus(CWnd* pOldWnd) override;
    virtual void OnOwnerKillFocus() override;
    virtual void OnOwnerTextChanged() override;
    virtual void OnOwnerDestroy(const CString& strText) override;

    CQKVControlEdit* m_pControl;
};

class CQKVControlEdit : public CQKVControl
{
    DECLARE_SERIAL(CQKVControlEdit)

public:
    CQKVControlEdit();
    virtual ~CQKVControlEdit();

    CQKVControlEditCtrl* GetEditCtrl() const { return m_pEdit; }
    CString GetEditText() const;
    void SetEditText(const CString& strText);
    CString GetEditHint() const;
    void SetEditHint(LPCTSTR lpszHint);
    BOOL GetReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL bReadOnly);
    DWORD GetShellAutoComplete() const { return m_dwShellAutoCompleteFlags; }
    void SetShellAutoComplete(DWORD dwFlags);
    CQKVControlComboBoxAutoCompleteWnd* GetAutoCompleteWnd() const { return m_pAutoCompleteWnd; }
    BOOL GetShowSpinButtons() const { return m_bShowSpinButtons; }
    void SetShowSpinButtons(BOOL bShow) { m_bShowSpinButtons = bShow; m_bRefreshPending = TRUE; DelayLayoutParent(); }
    BOOL GetShowLabel() const { return m_bLabel; }
    void SetShowLabel(BOOL bShow) { m_bLabel = bShow; m_bRefreshPending = TRUE; DelayLayoutParent(); }
    DWORD GetEditStyle() const { return m_dwEditStyle; }
    void SetEditStyle(DWORD dwStyle) { m_dwEditStyle = dwStyle; m_bRecreate = TRUE; }
    int GetEditIconId() const { return m_nEditIconId; }
    void SetEditIconId(int nId) { m_nEditIconId = nId; }
    int GetLabelWidth() const { return m_nLabelWidth; }
    // Stored by the paint manager when it measures the label; a change re-places the window.
    void SetLabelWidth(int nWidth);
    // The 18 pixels at the right end with spin buttons (inset by 1 at the top, right and bottom), else empty.
    CRect GetSpinButtonsRect() const;
    BOOL IsHintShown() const;

    // --- control operations --------------------------------------------------------------------------------
    virtual void SetEnabled(BOOL bEnabled) override;
    virtual void SetFocused(BOOL bFocused) override;
    virtual BOOL IsFocused() const override { return m_bFocused; }
    virtual void SetRect(CRect rcControl) override;
    virtual BOOL IsCaptionVisible() const override;
    virtual BOOL Compare(CQKVControl* pOther) override;
    virtual BOOL SetHideFlags(DWORD dwFlags) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    virtual void OnUnderlineActivate() override;
    virtual void OnThemeChanged() override { m_bRefreshPending = TRUE; }
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    virtual BOOL IsFocusable() const override { return m_pEdit && m_pEdit->GetSafeHwnd(); }
    virtual BOOL OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual void SetParent(CQKVCommandBar* pParent) override;
    virtual void OnMouseMove(CPoint point) override;
    virtual void OnMouseHover() override;
    virtual BOOL SetSelected(int bSelected) override;
    virtual BOOL IsCustomizeResizeAllow() const override { return TRUE; }
    virtual int GetCustomizeMinWidth() const override { return m_nLabelWidth + 10; }
    virtual void OnRemoved() override;
    virtual void OnActionChanged(int nProperty) override;
    virtual void OnActionChanging(int nProperty) override;
    virtual CQKVControl* Clone(BOOL bRecursive = FALSE) override;

    // --- own operations ------------------------------------------------------------------------------------
    virtual CQKVControlEditCtrl* CreateEditControl();
    virtual void DrawEditIcon(CDC* pDC, int x, int nTop, int nBottom);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus();
    virtual void AdjustEditRect(CRect& rc);
    virtual void OnEditChanged();
    virtual void GetCharFormat(CHARFORMAT2W& cf);
    // One step: the owner may answer the spin notification; else the number moves by the step in the
    // direction to the next multiple of the step (direction 0 changes nothing, steps below 1 count as 1).
    virtual void OnSpin(int nStep, int nDirection);

    // The window took or lost its text (the edit window's change, its destruction).
    void OnWindowTextChanged();
    void OnWindowDestroyed(const CString& strText) { m_strEditText = strText; m_bTextStale = FALSE; }
    void UpdateCharFormat();
    // Shown over a visible control of a shown bar, hidden otherwise; never moved.
    void UpdateEditVisibility();

protected:
    // Writes what the field shows (a text or the hint) into the window and the cache.
    void SetShownText(const CString& strShown);
    void DestroyEditWindow();
    void ApplyWindowState();
    void RunSpinLoop(BOOL bUp);

    CQKVControlEditCtrl* m_pEdit;
    BOOL m_bLabel;
    BOOL m_bReadOnly;
    int m_nLabelWidth;
    BOOL m_bRefreshPending;
    BOOL m_bRecreate;
    CString m_strEditHint;
    BOOL m_bFocused;
    CString m_strLastText;
    mutable CString m_strEditText;
    mutable BOOL m_bTextStale;
    CQKVControlComboBoxAutoCompleteWnd* m_pAutoCompleteWnd;
    DWORD m_dwShellAutoCompleteFlags;
    DWORD m_dwEditStyle;
    BOOL m_bShowSpinButtons;
    int m_nEditIconId;
};
