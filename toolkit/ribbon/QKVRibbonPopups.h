// The popups that show ribbon groups outside the ribbon's own row: the groups of a tab while the ribbon
// is minimised (CQKVRibbonTabPopupToolBar) and the controls of a collapsed group
// (CQKVRibbonGroupPopupToolBar). Each owns a copy of the tab or group it shows, whose controls live in the
// popup's own controls collection.
#pragma once

#include "commandbars/bars/QKVPopupBar.h"
#include "ribbon/QKVRibbonScrollableBar.h"

class CQKVRibbonBar;
class CQKVRibbonGroup;
class CQKVRibbonTab;

// Bar flag of the popups that show ribbon groups.
const DWORD QKV_FLAG_RIBBON_POPUP = 0x200000;

class CQKVRibbonTabPopupToolBar : public CQKVPopupToolBar, public CQKVRibbonScrollableBar
{
public:
    explicit CQKVRibbonTabPopupToolBar(CQKVRibbonTab* pTab);
    virtual ~CQKVRibbonTabPopupToolBar();

    CQKVRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    CQKVRibbonTab* GetTabCopy() const { return m_pRibbonTab; }

    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    virtual void CalcPopupPosition(LPRECT lpRect, int x, int y, int nWidth, int nHeight) override;
    virtual void DrawCommandBar(CDC* pDC, CRect rcClipBox) override;
    virtual BOOL ProcessSpecialKey(int key) override;
    virtual CSize GetIconSize() const override;
    virtual CSize GetButtonSize() const override;
    virtual BOOL IsKeyboardCuesVisible() const override;
    virtual void EnsureVisible(CQKVControl* pControl) override;
    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    // Entering or leaving tracking puts the highlighted group out.
    virtual BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;

    virtual void OnGroupsScroll(BOOL bScrollLeft) override;
    virtual void CreateKeyboardTips() override;
    virtual CRect GetGroupsRect() const override { return m_rcGroups; }
    virtual CQKVRibbonGroup* HitTestGroup(CPoint point) const override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

    CQKVRibbonBar* m_pRibbonBar;
    CQKVRibbonTab* m_pRibbonTab;
    CRect m_rcGroups;
    CRect m_rcPopup;
};

class CQKVRibbonGroupPopupToolBar : public CQKVPopupToolBar, public CQKVRibbonScrollableBar
{
    DECLARE_DYNCREATE(CQKVRibbonGroupPopupToolBar)

public:
    // Without a group (dynamic creation) the popup shows an empty group of no ribbon.
    explicit CQKVRibbonGroupPopupToolBar(CQKVRibbonGroup* pGroup = NULL);
    virtual ~CQKVRibbonGroupPopupToolBar();

    CQKVRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    CQKVRibbonGroup* GetGroupCopy() const { return m_pRibbonGroup; }
    CQKVRibbonGroup* GetSourceGroup() const { return m_pSourceGroup; }

    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    virtual void DrawCommandBar(CDC* pDC, CRect rcClipBox) override;
    virtual BOOL ProcessSpecialKey(int key) override;
    virtual CSize GetIconSize() const override;
    virtual CSize GetButtonSize() const override;
    virtual BOOL IsKeyboardCuesVisible() const override;
    virtual int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;

    virtual void OnGroupsScroll(BOOL bScrollLeft) override { (void)bScrollLeft; }
    virtual void CreateKeyboardTips() override;
    virtual CRect GetGroupsRect() const override;
    virtual CQKVRibbonGroup* HitTestGroup(CPoint point) const override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

    CQKVRibbonBar* m_pRibbonBar;
    CQKVRibbonGroup* m_pRibbonGroup;
    CQKVRibbonGroup* m_pSourceGroup;
};
