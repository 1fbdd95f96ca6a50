// CControlBar: style and borders, layout within the frame (WM_SIZEPARENT), delayed showing and hiding, idle
// updates, fly-by prompts, and the owner as the receiver of what the bar does not handle. CDockBar: the rows of
// docked bars along one side of a frame or inside a floating mini frame.
#include <framework/ControlBar.h>
#include <framework/Frame.h>
#include <framework/Gdi.h>
#include <framework/MiniFrame.h>
#include <framework/ThreadState.h>

#include <algorithm>
#include <cstdlib>

#include <windowsx.h>
#undef SubclassWindow

namespace
{
const UINT_PTR ID_TIMER_WAIT = 0xE000;    // the mouse rested on an item: show its prompt
const UINT_PTR ID_TIMER_CHECK = 0xE001;   // the prompt is showing: has the mouse left?
const int CX_BORDER = 2;                  // width of a CBRS_BORDER_ line pair
const int CX_GRIPPER = 3;
const int CX_BORDER_GRIPPER = 2;

LPCTSTR ControlBarClass()
{
    return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
}
} // namespace

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_TIMER()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_cxLeftBorder(6), m_cxRightBorder(6), m_cyTopBorder(1), m_cyBottomBorder(1), m_cxDefaultGap(2),
      m_nMRUWidth(32767), m_bAutoDelete(FALSE), m_nStateFlags(0), m_dwStyle(0), m_dwDockStyle(0), m_pDockSite(NULL),
      m_pDockBar(NULL), m_nCount(0)
{
}

CControlBar::~CControlBar()
{
    if (m_pDockSite != NULL)
    {
        m_pDockSite->RemoveControlBar(this);
        m_pDockSite = NULL;
    }
    if (m_hWnd != NULL)
        DestroyWindow();
}

void CControlBar::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == NULL)
        cs.lpszClass = ControlBarClass();
    cs.style |= WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (m_dwStyle & CBRS_TOOLTIPS)
        EnableToolTips();
    // The frame the bar is made in lays it out and knows it by its id.
    CWnd* pParent = GetParent();
    if (pParent != NULL && pParent->IsFrameWnd())
    {
        m_pDockSite = reinterpret_cast<CFrameWnd*>(pParent);
        m_pDockSite->AddControlBar(this);
    }
    return 0;
}

void CControlBar::OnDestroy()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_pLastHit == this)
        pState->m_pLastHit = NULL;
    if (m_pDockBar != NULL && m_pDockBar != this)
        m_pDockBar->RemoveControlBar(this);
    if (m_pDockSite != NULL)
    {
        m_pDockSite->RemoveControlBar(this);
        m_pDockSite = NULL;
    }
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------------------------------------------
// Style, borders, docking frame

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    if (m_dwStyle == dwStyle)
        return;
    DWORD dwOldStyle = m_dwStyle;
    m_dwStyle = dwStyle;
    OnBarStyleChange(dwOldStyle, dwStyle);
    if (m_hWnd != NULL)   // borders live in the non-client area
        SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CControlBar::OnBarStyleChange(DWORD, DWORD)
{
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    CFrameWnd* pFrameWnd = GetParentFrame();
    return pFrameWnd != NULL ? pFrameWnd : m_pDockSite;
}

BOOL CControlBar::IsFloating() const
{
    return m_pDockBar != NULL && m_pDockBar->m_bFloating;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size(0, 0);
    if (bStretch && bHorz)
        size.cx = 32767;
    if (bStretch && !bHorz)
        size.cy = 32767;
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

// Shrinks rect to the bar's inside: the drawn borders, the bar's own margins (turned with a vertical bar)
// and the gripper's room at the leading end when a docked bar shows one.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    DWORD dwStyle = m_dwStyle;
    if (dwStyle & CBRS_BORDER_LEFT)
        rect.left += CX_BORDER;
    if (dwStyle & CBRS_BORDER_TOP)
        rect.top += CX_BORDER;
    if (dwStyle & CBRS_BORDER_RIGHT)
        rect.right -= CX_BORDER;
    if (dwStyle & CBRS_BORDER_BOTTOM)
        rect.bottom -= CX_BORDER;
    BOOL bGripper = (dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) == CBRS_GRIPPER;
    if (bHorz)
    {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
        if (bGripper)
            rect.left += CX_BORDER_GRIPPER + CX_GRIPPER + CX_BORDER_GRIPPER;
    }
    else
    {
        // Vertical bars turn the borders with them.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
        if (bGripper)
            rect.top += CX_BORDER_GRIPPER + CX_GRIPPER + CX_BORDER_GRIPPER;
    }
}

// The bar's share of its frame's layout: measures itself for the orientation it is docked in, takes that
// much from the matching side of the remaining rectangle and moves there.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    AFX_SIZEPARENTPARAMS* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    DWORD dwStyle = RecalcDelayShow(lpLayout);
    if ((dwStyle & WS_VISIBLE) && (m_dwStyle & CBRS_ALIGN_ANY) != 0)
    {
        CRect rect(lpLayout->rect);
        CSize sizeAvail = rect.Size();
        DWORD dwMode = lpLayout->bStretch ? LM_STRETCH : 0;
        if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING))
            dwMode |= LM_HORZ | LM_MRUWIDTH;
        else if (m_dwStyle & CBRS_ORIENT_HORZ)
            dwMode |= LM_HORZ | LM_HORZDOCK;
        else
            dwMode |= LM_VERTDOCK;
        CSize size = CalcDynamicLayout(-1, dwMode);
        size.cx = std::max(0L, std::min(size.cx, sizeAvail.cx));
        size.cy = std::max(0L, std::min(size.cy, sizeAvail.cy));

        if (m_dwStyle & CBRS_ORIENT_HORZ)
        {
            lpLayout->sizeTotal.cy += size.cy;
            lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, size.cx);
            if (m_dwStyle & CBRS_ALIGN_TOP)
            {
                lpLayout->rect.top += size.cy;
            }
            else
            {
                rect.top = rect.bottom - size.cy;
                lpLayout->rect.bottom -= size.cy;
            }
        }
        else
        {
            lpLayout->sizeTotal.cx += size.cx;
            lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, size.cy);
            if (m_dwStyle & CBRS_ALIGN_LEFT)
            {
                lpLayout->rect.left += size.cx;
            }
            else
            {
                rect.left = rect.right - size.cx;
                lpLayout->rect.right -= size.cx;
            }
        }
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
        AfxRepositionWindow(lpLayout, m_hWnd, &rect);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Delayed show and hide

void CControlBar::DelayShow(BOOL bShow)
{
    m_nStateFlags &= ~(delayHide | delayShow);
    BOOL bVisible = (GetStyle() & WS_VISIBLE) != 0;
    if (bShow && !bVisible)
        m_nStateFlags |= delayShow;
    else if (!bShow && bVisible)
        m_nStateFlags |= delayHide;
}

BOOL CControlBar::IsVisible() const
{
    if (m_nStateFlags & delayHide)
        return FALSE;
    return (m_nStateFlags & delayShow) != 0 || (GetStyle() & WS_VISIBLE) != 0;
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout)
{
    DWORD dwStyle = GetStyle();
    if (m_nStateFlags & (delayHide | delayShow))
    {
        BOOL bShow = (m_nStateFlags & delayShow) != 0;
        dwStyle = bShow ? (dwStyle | WS_VISIBLE) : (dwStyle & ~WS_VISIBLE);
        // Within a real layout the window itself changes; a measuring pass only pretends.
        if (lpLayout->hDWP != NULL)
        {
            m_nStateFlags &= ~(delayHide | delayShow);
            lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, NULL, 0, 0, 0, 0,
                                              (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE |
                                                  SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return dwStyle;
}

// ---------------------------------------------------------------------------------------------------------------
// Idle updates

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // A show or hide still pending is carried out now.
    BOOL bVisible = (GetStyle() & WS_VISIBLE) != 0;
    UINT swpFlags = 0;
    if ((m_nStateFlags & delayHide) && bVisible)
        swpFlags = SWP_HIDEWINDOW;
    else if ((m_nStateFlags & delayShow) && !bVisible)
        swpFlags = SWP_SHOWWINDOW;
    m_nStateFlags &= ~(delayShow | delayHide);
    if (swpFlags != 0)
        SetWindowPos(NULL, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // A visible bar (in a visible dock bar) updates its items through its owner frame's handlers.
    if ((GetStyle() & WS_VISIBLE) && (m_pDockBar == NULL || (m_pDockBar->GetStyle() & WS_VISIBLE)))
    {
        CWnd* pOwner = GetOwner();
        CFrameWnd* pTarget = pOwner != NULL && pOwner->IsFrameWnd() ? reinterpret_cast<CFrameWnd*>(pOwner)
                                                                     : GetParentFrame();
        if (pTarget != NULL)
            OnUpdateCmdUI(pTarget, (BOOL)wParam);
    }
    return 0;
}

LRESULT CControlBar::OnInitialUpdate(WPARAM, LPARAM)
{
    // The items are right from the start, not only after the first idle pass.
    OnIdleUpdateCmdUI(TRUE, 0);
    return 0;
}

LRESULT CControlBar::OnHelpHitTest(WPARAM, LPARAM lParam)
{
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    INT_PTR nID = OnToolHitTest(point, NULL);
    return nID > 0 ? (LRESULT)(HID_BASE_COMMAND + nID) : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages the bar does not handle go to its owner

LRESULT CControlBar::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    switch (nMsg)
    {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
        LRESULT lResult = 0;
        if (OnWndMsg(nMsg, wParam, lParam, &lResult))
            return lResult;
        CWnd* pOwner = GetOwner();
        if (pOwner != NULL && pOwner->m_hWnd != m_hWnd)
            return pOwner->SendMessage(nMsg, wParam, lParam);
        return DefWindowProc(nMsg, wParam, lParam);
    }
    default:
        return CWnd::WindowProc(nMsg, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Fly-by prompts

BOOL CControlBar::SetStatusText(INT_PTR nHit)
{
    CWnd* pOwner = GetOwner();
    if (pOwner == NULL)
        return FALSE;
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (nHit == -1)
    {
        // Back to the idle text.
        KillTimer(ID_TIMER_WAIT);
        if (m_nStateFlags & statusSet)
        {
            pOwner->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
            m_nStateFlags &= ~statusSet;
            return TRUE;
        }
        return FALSE;
    }
    if (!(m_nStateFlags & statusSet) || pState->m_nLastStatus != nHit)
    {
        pOwner->SendMessage(WM_SETMESSAGESTRING, (WPARAM)nHit);
        m_nStateFlags |= statusSet;
        SetTimer(ID_TIMER_CHECK, 200, NULL);
        return TRUE;
    }
    return FALSE;
}

// The item under a client point (a tool id), -1 for none.
static INT_PTR HitItem(const CControlBar* pBar, CPoint point)
{
    TOOLINFO ti = {};
    ti.cbSize = sizeof(TOOLINFO);
    INT_PTR nHit = pBar->OnToolHitTest(point, &ti);
    if (ti.lpszText != LPSTR_TEXTCALLBACK && ti.hinst == NULL && ti.lpszText != NULL && !IS_INTRESOURCE(ti.lpszText))
        free(ti.lpszText);
    return nHit;
}

// Shows the status prompt of the bar item under the mouse (a pressed button keeps its own), then lets the
// owner and its frames see keys first for their accelerators before the bar's controls do.
BOOL CControlBar::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;

    UINT nMsg = pMsg->message;
    BOOL bMouse = (nMsg >= WM_MOUSEFIRST && nMsg <= WM_MOUSELAST) || (nMsg >= WM_NCMOUSEMOVE && nMsg <= WM_NCMBUTTONDBLCLK);
    if (bMouse && ((m_dwStyle & CBRS_FLYBY) || nMsg == WM_LBUTTONDOWN || nMsg == WM_LBUTTONUP) &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        _AFX_THREAD_STATE* pState = AfxGetThreadState();
        CPoint point = pMsg->pt;
        ScreenToClient(&point);
        INT_PTR nHit = HitItem(this, point);
        if (nMsg != WM_LBUTTONDOWN && ::GetKeyState(VK_LBUTTON) < 0)
            nHit = pState->m_nLastStatus;   // a pressed button keeps its prompt
        if (nHit < 0)
        {
            if (::GetKeyState(VK_LBUTTON) >= 0)
            {
                SetStatusText(-1);
                KillTimer(ID_TIMER_CHECK);
            }
        }
        else if (nMsg == WM_LBUTTONUP)
        {
            SetStatusText(-1);
            SetTimer(ID_TIMER_CHECK, 200, NULL);
        }
        else if ((m_nStateFlags & statusSet) || ::GetKeyState(VK_LBUTTON) < 0)
        {
            SetStatusText(nHit);
        }
        else if (nHit != pState->m_nLastStatus)
        {
            SetTimer(ID_TIMER_WAIT, 300, NULL);   // the prompt shows once the mouse rests
        }
        pState->m_nLastStatus = nHit;
    }

    // No dialog keys in help mode.
    CFrameWnd* pTopFrame = GetTopLevelFrame();
    if (pTopFrame != NULL && pTopFrame->m_bHelpMode)
        return FALSE;
    // The owner and its frames see keys first (their accelerators), then the bar's controls do.
    for (CWnd* pOwner = GetOwner(); pOwner != NULL; pOwner = reinterpret_cast<CWnd*>(pOwner->GetParentFrame()))
    {
        if (pOwner->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return PreTranslateInput(pMsg);
}

void CControlBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != ID_TIMER_WAIT && nIDEvent != ID_TIMER_CHECK)
    {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    if (::GetKeyState(VK_LBUTTON) < 0)
        return;
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    CPoint point;
    ::GetCursorPos(&point);
    BOOL bOver = ::WindowFromPoint(point) == m_hWnd || ::IsChild(m_hWnd, ::WindowFromPoint(point));
    ScreenToClient(&point);
    INT_PTR nHit = bOver ? HitItem(this, point) : -1;
    if (nIDEvent == ID_TIMER_WAIT)
    {
        KillTimer(ID_TIMER_WAIT);
        if (nHit >= 0 && nHit == pState->m_nLastStatus)
            SetStatusText(nHit);
    }
    else if (nHit < 0 || nHit != pState->m_nLastStatus)
    {
        SetStatusText(-1);
        KillTimer(ID_TIMER_CHECK);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Painting

void CControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    CRect rect(0, 0, 0, 0);
    CalcInsideRect(rect, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
    lpncsp->rgrc[0].left += rect.left;
    lpncsp->rgrc[0].top += rect.top;
    lpncsp->rgrc[0].right += rect.right;
    lpncsp->rgrc[0].bottom += rect.bottom;
    if (lpncsp->rgrc[0].right < lpncsp->rgrc[0].left)
        lpncsp->rgrc[0].right = lpncsp->rgrc[0].left;
    if (lpncsp->rgrc[0].bottom < lpncsp->rgrc[0].top)
        lpncsp->rgrc[0].bottom = lpncsp->rgrc[0].top;
}

void CControlBar::OnNcPaint()
{
    CWindowDC dc(this);
    CRect rectWindow;
    GetWindowRect(&rectWindow);
    CRect rectClient;
    GetClientRect(&rectClient);
    ClientToScreen(&rectClient);
    rectClient.OffsetRect(-rectWindow.left, -rectWindow.top);
    dc.ExcludeClipRect(&rectClient);
    rectWindow.OffsetRect(-rectWindow.left, -rectWindow.top);
    dc.FillSolidRect(&rectWindow, ::GetSysColor(COLOR_BTNFACE));
    DrawBorders(&dc, rectWindow);
    DrawGripper(&dc, rectWindow);
}

// Draws the borders on the sides the bar's style asks for (CBRS_BORDER_*) and takes them off rect, which
// then holds the area left for the gripper and the bar's contents.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    DWORD dwStyle = m_dwStyle;
    if (!(dwStyle & CBRS_BORDER_ANY))
        return;
    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    COLORREF clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // An etched line on each side that has a border: shadow outside, highlight inside.
    if (dwStyle & CBRS_BORDER_LEFT)
    {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), clrShadow);
        pDC->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), clrHilite);
        rect.left += CX_BORDER;
    }
    if (dwStyle & CBRS_BORDER_TOP)
    {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, clrShadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, clrHilite);
        rect.top += CX_BORDER;
    }
    if (dwStyle & CBRS_BORDER_RIGHT)
    {
        pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), clrShadow);
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), clrHilite);
        rect.right -= CX_BORDER;
    }
    if (dwStyle & CBRS_BORDER_BOTTOM)
    {
        pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, clrShadow);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, clrHilite);
        rect.bottom -= CX_BORDER;
    }
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect)
{
    if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER)
        return;
    COLORREF clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (m_dwStyle & CBRS_ORIENT_HORZ)
        pDC->Draw3dRect(rect.left + CX_BORDER_GRIPPER, rect.top + m_cyTopBorder, CX_GRIPPER,
                        rect.Height() - m_cyTopBorder - m_cyBottomBorder, clrHilite, clrShadow);
    else
        pDC->Draw3dRect(rect.left + m_cyTopBorder, rect.top + CX_BORDER_GRIPPER,
                        rect.Width() - m_cyTopBorder - m_cyBottomBorder, CX_GRIPPER, clrHilite, clrShadow);
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CControlBar::OnPaint()
{
    CPaintDC dc(this);
    if (IsVisible())
        DoPaint(&dc);
}

void CControlBar::DoPaint(CDC*)
{
}

void CControlBar::OnWindowPosChanging(WINDOWPOS* lpWndPos)
{
    CWnd::OnWindowPosChanging(lpWndPos);
}

int CControlBar::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg)
{
    // A click on a bar does not take the activation from the frame's view.
    int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, nMsg);
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    return MA_NOACTIVATE;
}

// ---------------------------------------------------------------------------------------------------------------
// CDockBar

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_NCPAINT()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating)
{
    m_arrBars.Add(NULL);
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

CDockBar::~CDockBar()
{
    // Bars still docked forget this dock bar.
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    {
        CControlBar* pBar = static_cast<CControlBar*>(m_arrBars[i]);
        if (pBar != NULL && pBar->m_pDockBar == this)
            pBar->m_pDockBar = NULL;
    }
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    m_dwStyle &= ~CBRS_BORDER_ANY;   // the docked bars draw their own
    dwStyle &= ~CBRS_ALL;
    dwStyle |= WS_CHILD;
    return CWnd::Create(NULL, NULL, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

int CDockBar::FindBar(CControlBar* pBar) const
{
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    {
        if (m_arrBars[i] == pBar)
            return (int)i;
    }
    return -1;
}

int CDockBar::GetDockedCount() const
{
    int nCount = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    {
        if (m_arrBars[i] != NULL)
            nCount++;
    }
    return nCount;
}

int CDockBar::GetDockedVisibleCount() const
{
    int nCount = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    {
        CControlBar* pBar = static_cast<CControlBar*>(m_arrBars[i]);
        if (pBar != NULL && pBar->IsVisible())
            nCount++;
    }
    return nCount;
}

// Docks a bar on this side: it takes the side's alignment and, given a rectangle, joins the row its centre
// falls in; without one it opens a new last row.
void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    if (pBar->m_pDockBar != NULL)
        pBar->m_pDockBar->RemoveControlBar(pBar);

    // The bar takes this side's alignment (and the floating state).
    DWORD dwStyle = pBar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING);
    dwStyle |= m_dwStyle & CBRS_ALIGN_ANY;
    if (m_bFloating)
        dwStyle |= CBRS_FLOATING;
    pBar->SetBarStyle(dwStyle);

    // With a rectangle the bar joins the row its centre falls in; otherwise it opens a new last row.
    INT_PTR nInsert = -1;
    if (lpRect != NULL && !m_bFloating)
    {
        CRect rect(lpRect);
        ScreenToClient(&rect);
        BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        int nCenter = bHorz ? rect.CenterPoint().y : rect.CenterPoint().x;
        int nRowStart = 0;
        for (INT_PTR i = 0; i < m_arrBars.GetSize() && nInsert < 0; i++)
        {
            CControlBar* pRowBar = static_cast<CControlBar*>(m_arrBars[i]);
            if (pRowBar == NULL || !pRowBar->IsVisible())
                continue;
            CRect rectBar;
            pRowBar->GetWindowRect(&rectBar);
            ScreenToClient(&rectBar);
            int nEnd = bHorz ? rectBar.bottom : rectBar.right;
            if (nCenter >= nRowStart && nCenter < nEnd)
                nInsert = i + 1;   // after the bar, in its row
            nRowStart = std::max(nRowStart, nEnd);
        }
    }
    if (nInsert < 0)
    {
        m_arrBars.Add(pBar);
        m_arrBars.Add(NULL);
    }
    else
    {
        m_arrBars.InsertAt(nInsert, pBar);
    }

    if (pBar->GetParent() != this)
        pBar->SetParent(this);
    pBar->m_pDockBar = this;

    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != NULL)
        pFrame->RecalcLayout();
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar)
{
    int nPos = FindBar(pBar);
    if (nPos < 0)
        return FALSE;
    m_arrBars.RemoveAt(nPos);
    // A row emptied by the removal closes up.
    if (nPos > 0 && nPos < m_arrBars.GetSize() && m_arrBars[nPos - 1] == NULL && m_arrBars[nPos] == NULL)
        m_arrBars.RemoveAt(nPos);
    pBar->m_pDockBar = NULL;

    CFrameWnd* pFrame = GetParentFrame();
    if (m_bFloating)
    {
        // A floating frame left without bars goes.
        if (GetDockedCount() == 0 && pFrame != NULL && pFrame->m_hWnd != NULL)
            pFrame->PostMessage(WM_CLOSE);
        else if (pFrame != NULL)
            pFrame->RecalcLayout();
    }
    else if (pFrame != NULL)
    {
        pFrame->DelayRecalcLayout();
    }
    return TRUE;
}

// Lays the docked bars out in rows across the side, bars in a row along it, and returns the size they take.
// When the layout is committed, delayed shows and hides are carried out first.
CSize CDockBar::LayoutRows(CRect rect, BOOL bHorz, AFX_SIZEPARENTPARAMS* lpLayout)
{
    BOOL bCommit = lpLayout != NULL && lpLayout->hDWP != NULL;
    if (bCommit)
    {
        // Shows and hides still pending are carried out first (the docked bars are this window's children,
        // moved directly rather than with the frame's deferred positions).
        for (INT_PTR j = 0; j < m_arrBars.GetSize(); j++)
        {
            CControlBar* pBar = static_cast<CControlBar*>(m_arrBars[j]);
            if (pBar == NULL || !(pBar->m_nStateFlags & (delayHide | delayShow)))
                continue;
            BOOL bShow = (pBar->m_nStateFlags & delayShow) != 0;
            pBar->m_nStateFlags &= ~(delayHide | delayShow);
            pBar->SetWindowPos(NULL, 0, 0, 0, 0,
                               (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                   SWP_NOACTIVATE);
        }
    }
    // Rows stack across the side; bars in a row run along it.
    int nOffset = 0;
    int nLength = 0;
    INT_PTR i = 0;
    while (i < m_arrBars.GetSize())
    {
        int nRowThickness = 0;
        int nPos = 0;
        for (; i < m_arrBars.GetSize(); i++)
        {
            CControlBar* pBar = static_cast<CControlBar*>(m_arrBars[i]);
            if (pBar == NULL)
            {
                if (nPos > 0 || nRowThickness > 0)
                    break;   // end of a row with bars
                continue;
            }
            if (!pBar->IsVisible())
                continue;
            DWORD dwMode = m_bFloating ? (LM_HORZ | LM_MRUWIDTH) : bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
            CSize size = pBar->CalcDynamicLayout(-1, dwMode);
            CRect rectBar;
            if (bHorz)
                rectBar.SetRect(rect.left + nPos, rect.top + nOffset, rect.left + nPos + size.cx,
                                rect.top + nOffset + size.cy);
            else
                rectBar.SetRect(rect.left + nOffset, rect.top + nPos, rect.left + nOffset + size.cx,
                                rect.top + nPos + size.cy);
            if (bCommit)
                AfxRepositionWindow(NULL, pBar->m_hWnd, &rectBar);
            nPos += bHorz ? size.cx : size.cy;
            nRowThickness = std::max(nRowThickness, (int)(bHorz ? size.cy : size.cx));
        }
        nOffset += nRowThickness;
        nLength = std::max(nLength, nPos);
        if (i < m_arrBars.GetSize())
            i++;   // past the row's end
    }
    return bHorz ? CSize(nLength, nOffset) : CSize(nOffset, nLength);
}

CSize CDockBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    CRect rect(0, 0, 0, 0);
    return LayoutRows(rect, bHorz, NULL);
}

// The dock bar's share of the frame's layout: as deep as its rows need (never more than is left), taken
// from its own side of the remaining rectangle. When the frame is really moving windows, the docked bars
// are then placed in the rows inside it.
LRESULT CDockBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    AFX_SIZEPARENTPARAMS* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    DWORD dwStyle = RecalcDelayShow(lpLayout);
    if (!(dwStyle & WS_VISIBLE))
        return 0;
    BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CRect rectAvail(lpLayout->rect);
    CSize sizeRows = LayoutRows(CRect(0, 0, 0, 0), bHorz, NULL);
    CRect rect = rectAvail;
    if (m_bFloating)
    {
        // Inside a floating frame the dock bar fills what it is given.
        lpLayout->sizeTotal = sizeRows;
    }
    else if (bHorz)
    {
        int cy = std::min((int)sizeRows.cy, rectAvail.Height());
        if (m_dwStyle & CBRS_ALIGN_TOP)
        {
            rect.bottom = rect.top + cy;
            lpLayout->rect.top += cy;
        }
        else
        {
            rect.top = rect.bottom - cy;
            lpLayout->rect.bottom -= cy;
        }
        lpLayout->sizeTotal.cy += cy;
        lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, sizeRows.cx);
    }
    else
    {
        int cx = std::min((int)sizeRows.cx, rectAvail.Width());
        if (m_dwStyle & CBRS_ALIGN_LEFT)
        {
            rect.right = rect.left + cx;
            lpLayout->rect.left += cx;
        }
        else
        {
            rect.left = rect.right - cx;
            lpLayout->rect.right -= cx;
        }
        lpLayout->sizeTotal.cx += cx;
        lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, sizeRows.cy);
    }
    AfxRepositionWindow(lpLayout, m_hWnd, &rect);
    if (lpLayout->hDWP != NULL)
        LayoutRows(CRect(0, 0, rect.Width(), rect.Height()), bHorz, lpLayout);
    return 0;
}

void CDockBar::OnNcPaint()
{
    // No borders of its own: only the background.
    Default();
}

void CDockBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
}
