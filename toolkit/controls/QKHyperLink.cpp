/*
 * Turns a static control into a link that opens a target through the shell. Set-up runs once
 * through InitLink, either from PreSubclassWindow for an existing control or from OnCreate for one
 * made through this class. IsCursorOverLink is the shared hit test behind the hand cursor, the
 * hover timer and the click. The hover and visited flags only select the text colour, which
 * CtlColor applies when the static control paints itself.
 */
#include "controls/QKHyperLink.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"
#include "QKVResource.h"

#include <shellapi.h>

IMPLEMENT_DYNAMIC(CQKHyperLink, CStatic)

BEGIN_MESSAGE_MAP(CQKHyperLink, CStatic)
    ON_WM_CREATE()
    ON_WM_NCHITTEST()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_CONTROL_REFLECT_EX(STN_CLICKED, OnClicked)
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CQKHyperLink::CQKHyperLink()
    : m_bShellExec(true), m_bPreSubclassInit(true), m_bUnderline(true), m_bHot(false), m_bVisited(false),
      m_bToolTip(true), m_clrLink(RGB(0, 0, 255)), m_clrHover(RGB(255, 0, 0)), m_clrVisited(RGB(128, 0, 128)),
      m_clrBack((COLORREF)-1)
{
    m_hcurHand = ::LoadCursor(NULL, IDC_HAND);
    // Falls back to the toolkit's own hand when the system supplies none.
    if (m_hcurHand == NULL)
        m_hcurHand = QKVGetResourceManager()->LoadCursor(QKV_IDC_HAND);
}

CQKHyperLink::~CQKHyperLink()
{
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

void CQKHyperLink::SetTarget(LPCTSTR lpszTarget)
{
    m_strTarget = lpszTarget != NULL ? lpszTarget : _T("");
    if (m_strToolTip.IsEmpty())
        m_strToolTip = m_strTarget;
    // Without a window only the strings are stored. InitLink calls this method again once the
    // window exists, and the tooltip is created then.
    if (m_strToolTip.IsEmpty() || m_hWnd == NULL)
        return;
    if (m_toolTip.m_hWnd != NULL)
    {
        // The tip follows the target, even where the tooltip text took an earlier one.
        m_toolTip.UpdateTipText(m_strTarget, this, 0);
        return;
    }
    if (m_toolTip.Create(this))
    {
        m_toolTip.AddTool(this, m_strToolTip, NULL, 0);
        m_toolTip.Activate(m_bToolTip);
    }
}

void CQKHyperLink::SetToolTipText(LPCTSTR lpszText)
{
    m_strToolTip = lpszText != NULL ? lpszText : _T("");
    // An empty text is stored but leaves a tooltip that already exists showing its old text.
    if (m_toolTip.m_hWnd != NULL && !m_strToolTip.IsEmpty())
        m_toolTip.UpdateTipText(m_strToolTip, this, 0);
}

void CQKHyperLink::EnableToolTip(BOOL bEnable)
{
    // The flag is kept as well, so a tooltip created later by SetTarget starts in the chosen
    // state.
    m_bToolTip = bEnable != FALSE;
    if (m_toolTip.m_hWnd != NULL)
        m_toolTip.Activate(bEnable);
}

void CQKHyperLink::SetLinkColors(COLORREF clrLink, COLORREF clrVisited, COLORREF clrHover)
{
    m_clrLink = clrLink;
    m_clrVisited = clrVisited;
    m_clrHover = clrHover;
    if (m_hWnd != NULL)
        Invalidate();
}

void CQKHyperLink::SetVisitedState(BOOL bVisited)
{
    m_bVisited = bVisited != FALSE;
    if (m_hWnd != NULL)
        Invalidate();
}

void CQKHyperLink::SetUnderlined(BOOL bUnderlined)
{
    m_bUnderline = bUnderlined != FALSE;
    ApplyLinkFont();
}

void CQKHyperLink::SetBackgroundColor(COLORREF clrBack)
{
    m_clrBack = clrBack;
    if (m_hWnd != NULL)
        Invalidate();
}

// (COLORREF)-1 marks that no background was set, which OnPaint, OnEraseBkgnd and CtlColor test for
// themselves.
COLORREF CQKHyperLink::GetBackgroundColor() const
{
    return m_clrBack == (COLORREF)-1 ? QKVGetColorManager()->GetColor(COLOR_BTNFACE) : m_clrBack;
}

// SS_LEFT, SS_CENTER and SS_RIGHT are 0 to 2 and SS_ICON is 3. Any other type is treated like an
// image, whose whole area is the link.
BOOL CQKHyperLink::IsTextStatic() const
{
    // The control type alone: SS_NOPREFIX shares the low byte but leaves a text a text.
    return (GetStyle() & SS_TYPEMASK) < 3;
}

// For a text, only the strip as wide as the caption counts, over the full height of the window.
// The test works in screen coordinates with the pointer's present position, so it needs no mouse
// message.
BOOL CQKHyperLink::IsCursorOverLink()
{
    if (!IsTextStatic())
        return TRUE;
    CString strText;
    GetWindowText(strText);
    CSize szText;
    {
        CWindowDC dc(NULL);
        // The control's own font has to be selected, or the width would not match the text on
        // screen.
        CQKVFontDC font(&dc, GetFont());
        szText = dc.GetTextExtent(strText);
    }
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CRect rcLink = rcWindow;
    switch (GetStyle() & SS_TYPEMASK)
    {
    case SS_RIGHT:
        rcLink.left = rcWindow.right - szText.cx;
        break;
    case SS_CENTER:
        // With the window from 100 to 300 and a text 80 wide, the link runs from 160 to 240.
        rcLink.left = rcWindow.left + (rcWindow.Width() - szText.cx) / 2;
        rcLink.right = rcLink.left + szText.cx;
        break;
    default:
        rcLink.right = rcWindow.left + szText.cx;
        break;
    }
    CPoint point;
    ::GetCursorPos(&point);
    return rcLink.PtInRect(point);
}

// ---------------------------------------------------------------------------------------------------------------
// Opening the target

BOOL CQKHyperLink::OpenTarget(LPCTSTR lpszTarget, int nShowCmd, LPCTSTR lpszParams, LPCTSTR lpszDir)
{
    // NULL stands for the stored target; an empty string passed in is used as it is.
    CString strTarget = lpszTarget != NULL ? CString(lpszTarget) : m_strTarget;
    INT_PTR nResult = (INT_PTR)::ShellExecute(NULL, _T("open"), strTarget, lpszParams, lpszDir, nShowCmd);
    // ShellExecute reports success by a value above 32; lower values are error codes.
    if (nResult > 32)
        return TRUE;
    ShowOpenError((int)nResult);
    return FALSE;
}

CString AFX_CDECL CQKHyperLink::GetOpenErrorText(int nErrorCode)
{
    static const struct
    {
        int nCode;
        UINT nID;
    } s_messages[] = {
        {0, QKV_IDS_SHELL_OUT_OF_RESOURCES},
        {SE_ERR_FNF, QKV_IDS_SHELL_FILE_NOT_FOUND},
        {SE_ERR_PNF, QKV_IDS_SHELL_PATH_NOT_FOUND},
        {SE_ERR_ACCESSDENIED, QKV_IDS_SHELL_ACCESS_DENIED},
        {SE_ERR_OOM, QKV_IDS_SHELL_OUT_OF_MEMORY},
        {ERROR_BAD_FORMAT, QKV_IDS_SHELL_BAD_FORMAT},
        {SE_ERR_SHARE, QKV_IDS_SHELL_SHARING_VIOLATION},
        {SE_ERR_ASSOCINCOMPLETE, QKV_IDS_SHELL_ASSOC_INCOMPLETE},
        {SE_ERR_DDETIMEOUT, QKV_IDS_SHELL_DDE_TIMEOUT},
        {SE_ERR_DDEFAIL, QKV_IDS_SHELL_DDE_FAIL},
        {SE_ERR_DDEBUSY, QKV_IDS_SHELL_DDE_BUSY},
        {SE_ERR_NOASSOC, QKV_IDS_SHELL_NO_ASSOCIATION},
        {SE_ERR_DLLNOTFOUND, QKV_IDS_SHELL_DLL_NOT_FOUND},
    };
    // A code without a row, such as 1, falls through to the general message, which shows the
    // number.
    for (const auto& message : s_messages)
    {
        if (message.nCode == nErrorCode)
            return QKVGetResourceManager()->LoadString(message.nID);
    }
    CString strText;
    strText.Format(QKVGetResourceManager()->LoadString(QKV_IDS_SHELL_UNKNOWN_ERROR), nErrorCode);
    return strText;
}

void CQKHyperLink::ShowOpenError(int nErrorCode)
{
    ::MessageBeep(MB_ICONEXCLAMATION);
    QKVGetResourceManager()->ShowMessageBox(GetOpenErrorText(nErrorCode), MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------------------------------------------------------
// Set-up

void CQKHyperLink::InitLink()
{
    if (m_hWnd == NULL)
        return;
    // A text link without a target uses its own caption, so a control that displays an address
    // needs no further set-up.
    if (IsTextStatic() && m_strTarget.IsEmpty())
        GetWindowText(m_strTarget);
    SetTarget(m_strTarget);
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and OnClicked would not run.
    ModifyStyle(0, SS_NOTIFY);
    ApplyLinkFont();
}

void CQKHyperLink::ApplyLinkFont()
{
    if (!CreateLinkFont(&m_fontUnderline, m_bUnderline) || m_hWnd == NULL)
        return;
    // WM_SETFONT hands over only the handle, so the font has to live in a member as long as the
    // control uses it. The message asks for no redraw because the next line does it.
    SendMessage(WM_SETFONT, (WPARAM)m_fontUnderline.GetSafeHandle(), FALSE);
    RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

BOOL CQKHyperLink::CreateLinkFont(CFont* pFont, BOOL bUnderline)
{
    if (pFont == NULL)
        return FALSE;
    LOGFONT lf;
    // The current font is read before pFont is deleted, because after the first call it may be
    // that very font. Only the underline is changed, so the face and size carry over.
    HFONT hFont = m_hWnd != NULL ? (HFONT)SendMessage(WM_GETFONT) : NULL;
    if (hFont == NULL || !::GetObject(hFont, sizeof(lf), &lf))
        GetIconLogFont(&lf);
    lf.lfUnderline = (BYTE)(bUnderline != FALSE);
    // A CFont that still holds a handle cannot take a new one.
    pFont->DeleteObject();
    return pFont->CreateFontIndirect(&lf);
}

BOOL CQKHyperLink::PreCreateWindow(CREATESTRUCT& cs)
{
    // Made through this class: initialised on WM_CREATE rather than when subclassed.
    m_bPreSubclassInit = false;
    return CStatic::PreCreateWindow(cs);
}

void CQKHyperLink::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // MFC also calls this while creating a window, ahead of WM_CREATE. The flag leaves that case
    // to OnCreate, so that InitLink does not run twice.
    if (m_bPreSubclassInit)
        InitLink();
}

BOOL CQKHyperLink::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip learns of mouse movement only from the messages relayed here.
    if (m_toolTip.m_hWnd != NULL && m_bToolTip)
        m_toolTip.RelayEvent(pMsg);
    return CStatic::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

int CQKHyperLink::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    InitLink();
    return 0;
}

LRESULT CQKHyperLink::OnNcHitTest(CPoint)
{
    // A plain static control can answer that it is transparent to the mouse, and the messages
    // would then go to the window beneath.
    return HTCLIENT;
}

BOOL CQKHyperLink::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hcurHand != NULL && IsCursorOverLink())
    {
        ::SetCursor(m_hcurHand);
        return TRUE;
    }
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

void CQKHyperLink::OnMouseMove(UINT nFlags, CPoint point)
{
    if (IsTextStatic())
        SetTimer(TIMERID_HOT, 10, NULL);
    CStatic::OnMouseMove(nFlags, point);
}

void CQKHyperLink::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMERID_HOT || !IsTextStatic())
    {
        CStatic::OnTimer(nIDEvent);
        return;
    }
    // Polling notices when the pointer leaves the text or the window, for which no mouse move
    // arrives here. The control is redrawn only on a change, and the timer stops once the pointer
    // is off the link.
    bool bHot = IsCursorOverLink() != FALSE;
    if (bHot != m_bHot)
    {
        m_bHot = bHot;
        RedrawWindow();
    }
    if (!m_bHot)
        KillTimer(TIMERID_HOT);
}

HBRUSH CQKHyperLink::CtlColor(CDC* pDC, UINT)
{
    // Returning NULL from a reflected colour message leaves the answer to the parent.
    if (!IsTextStatic())
        return NULL;
    // The parent's default brush first: its default procedure also resets the DC's colours.
    HBRUSH hBrush = (HBRUSH)::GetStockObject(NULL_BRUSH);
    if (m_clrBack == (COLORREF)-1)
        hBrush = (HBRUSH)::DefWindowProc(::GetParent(m_hWnd), WM_CTLCOLORSTATIC, (WPARAM)pDC->GetSafeHdc(),
                                         (LPARAM)m_hWnd);
    // Hover wins over visited, and visited over the normal colour.
    pDC->SetTextColor(m_bHot ? m_clrHover : m_bVisited ? m_clrVisited : m_clrLink);
    pDC->SetBkMode(TRANSPARENT);
    return hBrush;
}

BOOL CQKHyperLink::OnEraseBkgnd(CDC* pDC)
{
    if (m_clrBack == (COLORREF)-1)
        return CStatic::OnEraseBkgnd(pDC);
    // With a background of its own, OnPaint fills the whole client area, so erasing first would
    // only cause flicker.
    return TRUE;
}

void CQKHyperLink::OnPaint()
{
    if ((GetExStyle() & WS_EX_TRANSPARENT) || m_clrBack == (COLORREF)-1)
    {
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CQKVBufferDC buffer(dc.GetSafeHdc(), rcClient);
    buffer.FillSolidRect(rcClient, GetBackgroundColor());
    // The static control draws into the DC passed in wParam, over the fill above; CtlColor's null
    // brush keeps it from painting that over.
    CStatic::DefWindowProc(WM_PAINT, (WPARAM)buffer.GetSafeHdc(), 0);
}

BOOL CQKHyperLink::OnClicked()
{
    if (IsCursorOverLink())
    {
        // A target that fails to open is not marked as visited. With m_bShellExec off nothing is
        // opened, and the click alone marks it.
        m_bVisited = m_bShellExec ? OpenTarget(NULL, SW_SHOW) != FALSE : true;
        if (m_toolTip.m_hWnd != NULL && m_bToolTip)
            m_toolTip.Pop();
        Invalidate();
    }
    // Text links let the parent hear of the click too.
    return !IsTextStatic();
}

void CQKHyperLink::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CStatic::OnWindowPosChanged(lpwndpos);
    // Centred and right-aligned text shifts when the size changes, so the whole control is
    // redrawn.
    RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CQKHyperLink::OnDestroy()
{
    // The tooltip and the timer go before the base class call, while the window handle is still
    // valid.
    if (m_toolTip.m_hWnd != NULL)
        m_toolTip.DestroyWindow();
    KillTimer(TIMERID_HOT);
    CStatic::OnDestroy();
}
