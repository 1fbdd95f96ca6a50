// CDialog: template loading, modal and modeless creation, the dialog procedure, focus helpers and
// UpdateData.
#include <framework/Dialog.h>
#include <framework/Controls.h>
#include <framework/Exceptions.h>
#include <framework/Gdi.h>
#include <framework/ModuleState.h>
#include <framework/WinApp.h>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_MESSAGE(WM_SETFONT, HandleSetFont)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_nIDHelp(0), m_lpszTemplateName(NULL), m_hDialogTemplate(NULL), m_lpDialogTemplate(NULL),
      m_lpDialogInit(NULL), m_pParentWnd(NULL), m_hWndTop(NULL), m_bLockNotify(FALSE)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = LOWORD((DWORD_PTR)lpszTemplateName);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    m_nIDHelp = nIDTemplate;
}

CDialog::~CDialog()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit)
{
    ASSERT(lpDialogTemplate != NULL);
    m_lpDialogTemplate = lpDialogTemplate;
    m_hDialogTemplate = NULL;
    m_lpszTemplateName = NULL;
    m_pParentWnd = pParentWnd;
    m_lpDialogInit = lpDialogInit;
    return lpDialogTemplate != NULL;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd)
{
    ASSERT(hDialogTemplate != NULL);
    m_hDialogTemplate = hDialogTemplate;
    m_lpDialogTemplate = NULL;
    m_lpszTemplateName = NULL;
    m_pParentWnd = pParentWnd;
    return hDialogTemplate != NULL;
}

namespace
{
// A template handle may come from GlobalAlloc or from LoadResource; either way the answer is the data.
const void* LockTemplateHandle(HGLOBAL hTemplate, BOOL* pbGlobalLocked)
{
    *pbGlobalLocked = FALSE;
    const void* p = ::GlobalLock(hTemplate);
    if (p != NULL)
    {
        *pbGlobalLocked = TRUE;
        return p;
    }
    return ::LockResource(hTemplate);
}
} // namespace

LPCDLGTEMPLATE AFXAPI AfxLoadDialogTemplate(LPCTSTR lpszTemplateName, HINSTANCE* phInst)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    HRSRC hRes = ::FindResource(hInst, lpszTemplateName, RT_DIALOG);
    HGLOBAL hTemplate = hRes != NULL ? ::LoadResource(hInst, hRes) : NULL;
    if (hTemplate == NULL)
        return NULL;
    *phInst = hInst;
    return (LPCDLGTEMPLATE)::LockResource(hTemplate);
}

LPCDLGTEMPLATE CDialog::LockTemplate(HINSTANCE* phInst, HGLOBAL* phResource)
{
    *phInst = AfxGetResourceHandle();
    *phResource = NULL;
    if (m_lpszTemplateName != NULL)
        return AfxLoadDialogTemplate(m_lpszTemplateName, phInst);
    if (m_hDialogTemplate != NULL)
    {
        BOOL bGlobal = FALSE;
        LPCDLGTEMPLATE lp = (LPCDLGTEMPLATE)LockTemplateHandle(m_hDialogTemplate, &bGlobal);
        if (bGlobal)
            *phResource = m_hDialogTemplate;   // to unlock afterwards
        return lp;
    }
    return m_lpDialogTemplate;
}

// Creates a modeless dialog from a template in memory, bound to this object from its first message. A
// dialog ended during its own initialisation is destroyed at once and answers FALSE, as is one whose
// creation failed halfway.
BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    ASSERT(lpDialogTemplate != NULL);
    ASSERT(m_hWnd == NULL);
    if (lpDialogTemplate == NULL)
        return FALSE;
    AfxInitCommonControls();
    if (hInst == NULL)
        hInst = AfxGetResourceHandle();

    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;

    // The hook attaches the new window to this object before its first message, so that WM_CREATE,
    // WM_SETFONT and WM_INITDIALOG already run through the message map.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(hInst, lpDialogTemplate, pParentWnd->GetSafeHwnd(), AfxDlgProc, 0);
    AfxUnhookWindowCreate();

    // EndDialog while initialising: the window goes at once.
    if (hWnd != NULL && !(m_nFlags & WF_CONTINUEMODAL))
    {
        ::DestroyWindow(hWnd);
        hWnd = NULL;
    }
    if (hWnd == NULL && m_hWnd != NULL)
    {
        // Creation failed after the window was attached (e.g. OnCreate answered -1).
        if (::IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
        else
            Detach();
    }
    return hWnd != NULL;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    ASSERT(lpszTemplateName != NULL);
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = LOWORD((DWORD_PTR)lpszTemplateName);
    if (pParentWnd == NULL)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;

    HINSTANCE hInst = NULL;
    LPCDLGTEMPLATE lpTemplate = AfxLoadDialogTemplate(lpszTemplateName, &hInst);
    if (lpTemplate == NULL)
        return FALSE;
    return CreateIndirect(lpTemplate, pParentWnd, NULL, hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit,
                             HINSTANCE hInst)
{
    if (pParentWnd == NULL)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    m_lpDialogInit = lpDialogInit;
    return CreateDlgIndirect(lpDialogTemplate, pParentWnd, hInst);
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    ASSERT(hDialogTemplate != NULL);
    BOOL bGlobal = FALSE;
    LPCDLGTEMPLATE lp = (LPCDLGTEMPLATE)LockTemplateHandle(hDialogTemplate, &bGlobal);
    BOOL bResult = lp != NULL && CreateIndirect(lp, pParentWnd, NULL, hInst);
    if (bGlobal)
        ::GlobalUnlock(hDialogTemplate);
    return bResult;
}

HWND CDialog::PreModal()
{
    ASSERT(m_hWnd == NULL);
    AfxUnhookWindowCreate();

    HWND hWnd = m_pParentWnd->GetSafeHwnd();
    if (hWnd == NULL)
        hWnd = AfxGetMainWnd()->GetSafeHwnd();
    // A popup cannot be owned by a child window.
    while (hWnd != NULL && (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    HWND hWndTop = hWnd;
    for (HWND h = hWnd; h != NULL; h = ::GetParent(h))
        hWndTop = h;
    if (m_pParentWnd == NULL && hWnd != NULL)
        hWnd = AfxGetShownLastActivePopup(hWnd);

    // The top-level window above the owner is disabled too (the owner itself by DoModal).
    m_hWndTop = NULL;
    if (hWndTop != NULL && hWndTop != hWnd && ::IsWindowEnabled(hWndTop))
    {
        m_hWndTop = hWndTop;
        ::EnableWindow(hWndTop, FALSE);
    }
    return hWnd;
}

void CDialog::PostModal()
{
    AfxUnhookWindowCreate();
    if (m_hWndTop != NULL && ::IsWindow(m_hWndTop))
        ::EnableWindow(m_hWndTop, TRUE);
    m_hWndTop = NULL;
}

// Runs the dialog modally from its template: the parent is disabled while it runs, and the dialog is
// hidden and the parent enabled and activated again before it is destroyed, so the focus returns cleanly.
// Returns the end code, or -1 when the dialog could not be made or a handler threw.
INT_PTR CDialog::DoModal()
{
    HINSTANCE hInst = NULL;
    HGLOBAL hLocked = NULL;
    LPCDLGTEMPLATE lpDialogTemplate = LockTemplate(&hInst, &hLocked);
    if (lpDialogTemplate == NULL)
        return -1;

    HWND hWndParent = PreModal();
    BOOL bEnableParent = FALSE;
    if (hWndParent != NULL && hWndParent != ::GetDesktopWindow() && ::IsWindowEnabled(hWndParent))
    {
        ::EnableWindow(hWndParent, FALSE);
        bEnableParent = TRUE;
    }

    m_nModalResult = -1;
    try
    {
        if (CreateDlgIndirect(lpDialogTemplate, CWnd::FromHandle(hWndParent), hInst))
        {
            if (m_nFlags & WF_CONTINUEMODAL)
            {
                DWORD dwFlags = MLF_SHOWONIDLE;
                if (GetStyle() & DS_NOIDLEMSG)
                    dwFlags |= MLF_NOIDLEMSG;
                RunModalLoop(dwFlags);
            }
            // Hidden before the owner comes back, so the owner is activated cleanly.
            if (m_hWnd != NULL)
                ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
    }
    catch (CException* e)
    {
        e->Delete();
        m_nModalResult = -1;
    }

    if (hLocked != NULL)
        ::GlobalUnlock(hLocked);
    if (bEnableParent)
        ::EnableWindow(hWndParent, TRUE);
    if (hWndParent != NULL && m_hWnd != NULL && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndParent);

    if (m_hWnd != NULL)
        DestroyWindow();
    PostModal();
    m_nFlags &= ~WF_CONTINUEMODAL;
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    ASSERT(::IsWindow(m_hWnd));
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    m_nModalResult = nResult;
    ::EndDialog(m_hWnd, nResult);
}

void CDialog::NextDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    ASSERT(pWndCtrl != NULL && ::IsWindow(pWndCtrl->m_hWnd));
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->GetSafeHwnd(), 1);
}

void CDialog::SetDefID(UINT nID)
{
    ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    return (DWORD)::SendMessage(m_hWnd, DM_GETDEFID, 0, 0);
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    ::MapDialogRect(m_hWnd, lpRect);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    ASSERT(::IsWindow(m_hWnd));
    CDataExchange dx(this, bSaveAndValidate);

    // Setting control texts makes the controls notify; those notifications are not the user's.
    BOOL bOldLock = m_bLockNotify;
    m_bLockNotify = TRUE;
    BOOL bOK = FALSE;
    try
    {
        DoDataExchange(&dx);
        bOK = TRUE;
    }
    catch (CUserException* e)
    {
        // Already reported to the user, focus on the control.
        e->Delete();
    }
    catch (CException* e)
    {
        TCHAR szMessage[512];
        if (!e->GetErrorMessage(szMessage, _countof(szMessage)))
            lstrcpyn(szMessage, _T("An unexpected error occurred while exchanging dialog data."),
                     _countof(szMessage));
        AfxDataExchangeMessage(szMessage, 0);
        e->Delete();
    }
    m_bLockNotify = bOldLock;
    return bOK;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/)
{
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A control notification (not a click: BN_CLICKED is 0) while UpdateData runs.
    if (m_bLockNotify && lParam != 0 && HIWORD(wParam) != 0)
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CDialog::OnInitDialog()
{
    BOOL bDlgInit = TRUE;
    if (m_lpDialogInit != NULL)
        bDlgInit = ExecuteDlgInit(m_lpDialogInit);
    else if (m_lpszTemplateName != NULL)
        bDlgInit = ExecuteDlgInit(m_lpszTemplateName);
    if (!bDlgInit)
    {
        TRACE(_T("CDialog: the dialog's initialisation data could not be applied.\n"));
        EndDialog(-1);
        return FALSE;
    }
    if (!UpdateData(FALSE))
    {
        TRACE(_T("CDialog: UpdateData failed while the dialog initialised.\n"));
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnSetFont(CFont* /*pFont*/)
{
}

void CDialog::PreInitDialog()
{
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;   // the failing control has the focus; the dialog stays
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    PreInitDialog();
    // The dialog procedure (below the original window procedure) calls OnInitDialog.
    return Default();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM)
{
    OnSetFont(CFont::FromHandle((HFONT)wParam));
    return Default();
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;

    // Escape in a multi-line edit: the edit would swallow it, so cancel here unless Cancel is disabled.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL) &&
        (::GetWindowLongPtr(pMsg->hwnd, GWL_STYLE) & ES_MULTILINE) && ::IsChild(m_hWnd, pMsg->hwnd))
    {
        TCHAR szClass[16];
        if (::GetClassName(pMsg->hwnd, szClass, _countof(szClass)) && lstrcmpi(szClass, _T("Edit")) == 0)
        {
            HWND hCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
            if (hCancel == NULL || ::IsWindowEnabled(hCancel))
            {
                SendMessage(WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }
        }
    }
    // Dialog keys (Tab, Enter, Escape, mnemonics) for the dialog and its controls.
    return PreTranslateInput(pMsg);
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM)
{
    if (nMsg == WM_INITDIALOG)
    {
        CDialog* pDlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
        if (pDlg != NULL)
            return pDlg->OnInitDialog();
        return TRUE;
    }
    return FALSE;
}
