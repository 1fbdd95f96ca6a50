// CCommonDialog: the base of the framework's wrappers over the system's common dialogs (print, page setup,
// font, file). While a common dialog runs, its window is attached to the C++ object from its first message
// (the creation hook), so a derived class's message map sees the dialog's messages, and its OnInitDialog runs
// (through AfxCommDlgProc, the hook procedure every wrapper installs) after the system has filled the
// controls. OK and Cancel reach the system dialog, which reads its controls and ends itself.
#pragma once

#include <framework/Core.h>
#include <framework/Dialog.h>

class CCommonDialog : public CDialog
{
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);

protected:
    // OK: the derived class's data exchange first (a failure keeps the dialog open), then the system's OK.
    virtual void OnOK() override;
    // Cancel: the system's.
    virtual void OnCancel() override;

    // Brackets a system call that shows the dialog: the owner as the system wants it (the top-level window
    // above it is disabled until EndSystemModal), and the hook that attaches the dialog's window to this
    // object. EndSystemModal detaches the object when the window outlived the call.
    HWND BeginSystemModal();
    void EndSystemModal();
};

// The hook procedure of the framework's common dialogs: on WM_INITDIALOG it calls the attached object's
// OnInitDialog and answers its result; everything else already went through the object's message map.
UINT_PTR CALLBACK AfxCommDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
