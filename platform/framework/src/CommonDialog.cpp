// CCommonDialog: hooking the system's common dialogs to their framework objects.
#include <framework/CommonDialog.h>

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
}

void CCommonDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;   // the failing control has the focus
    // The system dialog ends itself (it reads its controls first); no EndDialog here.
    Default();
}

void CCommonDialog::OnCancel()
{
    Default();
}

HWND CCommonDialog::BeginSystemModal()
{
    HWND hWndOwner = PreModal();
    AfxHookWindowCreate(this);
    return hWndOwner;
}

void CCommonDialog::EndSystemModal()
{
    // The system destroyed its window (which detached us); a window it kept is let go without destroying it.
    if (m_hWnd != NULL)
        Detach();
    PostModal();
}

UINT_PTR CALLBACK AfxCommDlgProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM)
{
    if (nMsg != WM_INITDIALOG)
        return 0;
    CDialog* pDlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
    if (pDlg == NULL)
        return TRUE;
    return (UINT_PTR)pDlg->OnInitDialog();
}
