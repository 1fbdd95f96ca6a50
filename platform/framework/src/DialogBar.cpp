// CDialogBar: a control bar made from a dialog template.
#include <framework/DialogBar.h>
#include <framework/Frame.h>
#include <framework/Controls.h>
#include <framework/Dialog.h>
#include <framework/Gdi.h>
#include <framework/ModuleState.h>

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace
{
// The bar's messages went through its map already (the window is attached from its first message).
INT_PTR CALLBACK DialogBarProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
} // namespace

CDialogBar::CDialogBar() : m_sizeDefault(0, 0), m_lpszTemplateName(NULL)
{
}

CDialogBar::~CDialogBar()
{
    DestroyWindow();
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    ASSERT(lpszTemplateName != NULL);
    m_lpszTemplateName = lpszTemplateName;
    HINSTANCE hInst = NULL;
    LPCDLGTEMPLATE lpTemplate = AfxLoadDialogTemplate(lpszTemplateName, &hInst);
    if (lpTemplate == NULL)
        return FALSE;
    return CreateFromTemplate(pParentWnd, lpTemplate, hInst, nStyle, nID);
}

BOOL CDialogBar::CreateIndirect(CWnd* pParentWnd, LPCDLGTEMPLATE lpTemplate, UINT nStyle, UINT nID)
{
    m_lpszTemplateName = NULL;
    return CreateFromTemplate(pParentWnd, lpTemplate, AfxGetResourceHandle(), nStyle, nID);
}

// Creates the bar as a modeless dialog from its template, attached to this object from its first message.
// The template's size becomes the bar's default size; its place and real size come from the frame's layout.
BOOL CDialogBar::CreateFromTemplate(CWnd* pParentWnd, LPCDLGTEMPLATE lpTemplate, HINSTANCE hInst, UINT nStyle,
                                    UINT nID)
{
    ASSERT(m_hWnd == NULL);
    if (lpTemplate == NULL)
        return FALSE;
    m_dwStyle = nStyle & CBRS_ALL;
    AfxInitCommonControls();

    // The bar's window is attached before its first message, so WM_INITDIALOG runs through its map.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(hInst, lpTemplate, pParentWnd->GetSafeHwnd(), &DialogBarProc, 0);
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    if (hWnd == NULL)
        return FALSE;
    ASSERT(hWnd == m_hWnd);

    // The template decides the size; the frame's layout decides the place.
    CRect rect;
    GetWindowRect(&rect);
    m_sizeDefault = rect.Size();
    // A bar is a child window (the template says so); it clips its siblings and has the bar's id.
    if (!(GetStyle() & WS_CHILD))
    {
        TRACE(_T("CDialogBar: the template must make a child window\n"));
        DestroyWindow();
        return FALSE;
    }
    ModifyStyle(0, WS_CLIPSIBLINGS);
    SetDlgCtrlID((int)nID);
    // The non-client borders follow the bar style; the window comes up at no size (the layout sizes it).
    BOOL bVisible = (nStyle & WS_VISIBLE) || (GetStyle() & WS_VISIBLE);
    SetWindowPos(NULL, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | (bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    return TRUE;
}

LRESULT CDialogBar::HandleInitDialog(WPARAM, LPARAM)
{
    Default();
    // The template's list and combo box strings.
    if (m_lpszTemplateName != NULL && !ExecuteDlgInit(m_lpszTemplateName))
        TRACE(_T("CDialogBar: the template's initialisation data could not be applied\n"));
    // A bar does not take the focus (which would activate its frame) when it is made.
    return FALSE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (bStretch)
        return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

BOOL CDialogBar::OnEraseBkgnd(CDC* pDC)
{
    HBRUSH hBrush = (HBRUSH)SendMessage(WM_CTLCOLORDLG, (WPARAM)pDC->GetSafeHdc(), (LPARAM)m_hWnd);
    if (!hBrush)
        return CControlBar::OnEraseBkgnd(pDC);
    CRect rect;
    GetClientRect(&rect);
    ::FillRect(pDC->GetSafeHdc(), &rect, hBrush);
    return TRUE;
}
