// The tabs of an MDI tab client shown on a command bar (for instance beside the menus of the menu bar).
//
// The control is a button and a group of the tab client at once. Until a tab client takes it
// (CQKVTabClientWnd::SetWorkspaceControl) it is a plain button; while it is taken, the bar lays out,
// draws and clicks tabs in the control's rectangle with the client's tab paint manager, and the MDI
// children fill the client under the bar.
#pragma once

#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/frame/QKVTabClientWnd.h"

class CQKVControlTabWorkspace : public CQKVControlButton, public CQKVTabClientWnd::CWorkspace
{
    DECLARE_SERIAL(CQKVControlTabWorkspace)

public:
    CQKVControlTabWorkspace();
    virtual ~CQKVControlTabWorkspace();

    // The tabs face away from the bar's edge: bottom bars give bottom tabs, left and right bars side tabs.
    virtual int GetPosition() const override;
    virtual CWnd* GetParentWindow() const override;
    // The bar lays the control out again (and with it the tabs) and repaints it.
    virtual void RequestLayout() override;
    virtual void RedrawControl(LPCRECT lpRect, BOOL bAnimate) override;

    // The tab row's height across the bar and the control's width along it.
    virtual CSize GetSize(CDC* pDC) override;
    virtual void SetRect(CRect rcControl) override;
    // The tab row; nothing while no child is open.
    virtual void Draw(CDC* pDC) override;
    virtual void OnMouseMove(CPoint point) override;
    // Mouse presses go to the tabs; the keyboard does nothing here.
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    virtual void OnLButtonUp(CPoint point) override;
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    // Taken out of its bar, the control gives the client its tabs back.
    virtual void OnRemoved() override;

protected:
    BOOL IsTabsShown() const;

protected:
    BOOL m_bRelayout;
};
