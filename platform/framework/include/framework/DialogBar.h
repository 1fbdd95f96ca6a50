// CDialogBar: a control bar made from a dialog template (its controls, its size), placed along the side its
// alignment names. At idle time its controls are updated through the frame's handlers: push buttons without a
// handler are disabled, check boxes and radio buttons never. Clicks and notifications of its controls that the
// bar does not handle reach its owner, the frame, and so the active view.
#pragma once

#include <framework/Core.h>
#include <framework/ControlBar.h>

class CDialogBar : public CControlBar
{
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    virtual ~CDialogBar();

    virtual BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
        { return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID); }
    // From a template in memory (kept alive by the caller until Create returns).
    BOOL CreateIndirect(CWnd* pParentWnd, LPCDLGTEMPLATE lpTemplate, UINT nStyle, UINT nID);

    // The template's size; stretched along its side when the frame asks.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    CSize m_sizeDefault;
    LPCTSTR m_lpszTemplateName;

protected:
    // WM_INITDIALOG: the dialog manager's handling, then the template's initialisation data. A derived bar
    // that maps WM_INITDIALOG calls this first.
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    // Erased as a dialog is: with the brush its WM_CTLCOLORDLG answer names, so a bar that colours its
    // controls gets the same colour behind them.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(CWnd* pParentWnd, LPCDLGTEMPLATE lpTemplate, HINSTANCE hInst, UINT nStyle, UINT nID);
};
