// CQKVRibbonControlTab: the ribbon's tab row. A control of the ribbon bar (a popup control, so that a
// minimised ribbon can open the groups of a tab in a popup) and the tab manager whose items are the
// ribbon's tabs. It selects tabs on click, keys and accessibility requests, tells the ribbon before and
// after each change, and lays out and draws its row through the ribbon paint manager's tab paint manager.
#pragma once

#include "commandbars/controls/QKVControlPopup.h"
#include "tabmanager/QKVTabManager.h"

class CQKVRibbonBar;
class CQKVRibbonTab;
class CQKVPropExchange;

// The control and the tab manager each have a focus query of their own; these give them separate names.
class CQKVRibbonControlTabPopupBase : public CQKVControlPopup
{
public:
    virtual BOOL IsFocused() const override { return IsControlFocused(); }
    virtual BOOL IsControlFocused() const = 0;
};

class CQKVRibbonTabManagerBase : public CQKVTabManager
{
public:
    virtual BOOL IsFocused() const override { return IsTabRowFocused(); }
    virtual BOOL IsTabRowFocused() const = 0;
};

class CQKVRibbonControlTab : public CQKVRibbonControlTabPopupBase, public CQKVRibbonTabManagerBase
{
    DECLARE_DYNCREATE(CQKVRibbonControlTab)

public:
    CQKVRibbonControlTab();
    virtual ~CQKVRibbonControlTab();

    CQKVRibbonBar* GetRibbonBar() const;
    CQKVRibbonTab* GetSelectedTab() const;
    CQKVRibbonTab* GetTab(int nIndex) const;

    // --- control -----------------------------------------------------------------------------------------
    virtual void SetFocused(BOOL bFocused) override;
    virtual BOOL IsControlFocused() const override { return m_bFocused; }
    virtual BOOL IsFocusable() const override { return TRUE; }
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    virtual void OnUnderlineActivate() override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
    virtual BOOL OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual BOOL OnSetPopup(BOOL bPopup) override;
    virtual BOOL SetSelected(int bSelected) override;
    virtual CQKVControl* Clone(BOOL bRecursive = FALSE) override;
    virtual void AdjustExcludeRect(CRect& rc, BOOL bVertical) override;
    // The ribbon draws the tab row; the control draws nothing itself.
    virtual void Draw(CDC* pDC) override { (void)pDC; }
    virtual CSize GetSize(CDC* pDC) override { (void)pDC; return CQKVControl::m_rcControl.Size(); }

    // --- tab manager -------------------------------------------------------------------------------------
    virtual void Reposition() override;
    virtual CString GetItemTooltip(const CQKVTabManagerItem* pItem) const override;
    virtual void SetSelectedItem(CQKVTabManagerItem* pItem) override;
    virtual CQKVTabPaintManager* GetPaintManager() const override;
    virtual void RedrawControl(LPCRECT lpRect, BOOL bAnimate) override;
    virtual BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const override;
    virtual void OnItemClick(CQKVTabManagerItem* pItem) override;
    virtual BOOL IsMouseLocked() const override;
    virtual BOOL IsTabRowFocused() const override;

    // Opens the groups popup of the minimised ribbon for the selected tab.
    void ShowPopupBar(BOOL bKeyboard);
    BOOL IsPopupBarTracking() const;

    // --- accessibility -----------------------------------------------------------------------------------
    virtual HRESULT GetAccessibleChildCount(long* pcountChildren) override;
    virtual HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) override;
    virtual HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName) override;
    virtual HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) override;
    virtual HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pvarState) override;
    virtual HRESULT GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    virtual HRESULT AccessibleSelect(long flagsSelect, VARIANT varChild) override;
    virtual HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                       VARIANT varChild) override;
    virtual HRESULT AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    virtual HRESULT AccessibleDoDefaultAction(VARIANT varChild) override;

protected:
    // The tab of a child id (1-based), or NULL.
    CQKVRibbonTab* GetChildTab(const VARIANT& varChild) const;
    void NotifyFocusEvent(int nChild) const;

    BOOL m_bFocused;
};
