// A command-bar control that hosts a window of the application's (any control it creates): the control
// keeps room for the window, makes it a child of the bar, moves it into its rectangle less the borders,
// shows, hides and enables it with itself, and measures, draws and clicks as a button while the window is
// missing or hidden (on a vertical bar, for instance). The window stays the application's; a saved layout
// finds it again by its control id. Mouse moves over the window reach the bar's hot tracking through the
// hook manager.
#pragma once

#include <framework/Wnd.h>

#include "common/QKVHookManager.h"
#include "commandbars/controls/QKVControlButton.h"

class CQKVCommandBars;

class CQKVControlCustom : public CQKVControlButton, public CQKVHookManagerHookAble
{
    DECLARE_SERIAL(CQKVControlCustom)

public:
    // What a vertical bar does with the control.
    enum
    {
        qkvVerticalHide = 0,          // the control is hidden
        qkvVerticalShowControl = 1,   // the window stays
        qkvVerticalShowButton = 2     // the control stays as a button, the window is hidden
    };

    CQKVControlCustom();
    virtual ~CQKVControlCustom();

    // The hosted window (not owned); NULL detaches it.
    void SetControl(HWND hWnd);
    void SetControl(CWnd* pWnd) { SetControl(pWnd ? pWnd->GetSafeHwnd() : NULL); }
    HWND GetControl() const { return m_hwndControl; }
    void SetBorders(CRect rcBorders) { m_rcBorders = rcBorders; }
    CRect GetBorders() const { return m_rcBorders; }
    void SetSize(CSize szControl) { m_szControl = szControl; }
    CSize GetControlSize() const { return m_szControl; }
    void SetVerticalOptions(int nOptions) { m_verticalOptions = nOptions; }
    int GetVerticalOptions() const { return m_verticalOptions; }
    void SetControlId(int nId) { m_nControlId = nId; }
    int GetControlId() const { return m_nControlId; }
    BOOL IsControlShown() const { return m_bControlVisible; }

    // The first descendant of the command bars' site with the control id, else of each of their bars.
    static HWND AFX_CDECL FindControlWindow(CQKVCommandBars* pCommandBars, int nId);

    virtual void SetEnabled(BOOL bEnabled) override;
    virtual BOOL SetHideFlags(DWORD dwFlags) override;
    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual void OnCalcDynamicSize(DWORD dwMode) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    virtual BOOL IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar) override;
    virtual void OnRemoved() override;
    virtual void OnActionChanged(int nProperty) override;
    virtual void SetRect(CRect rcControl) override;
    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

protected:
    // Shows the window while the control is shown and visible on a bar with a window; hides it otherwise.
    void UpdateControlVisibility();
    BOOL IsWindowShown() const;

    HWND m_hwndControl;
    CRect m_rcBorders;
    BOOL m_bControlVisible;
    CSize m_szControl;
    int m_verticalOptions;
    int m_nControlId;
};
