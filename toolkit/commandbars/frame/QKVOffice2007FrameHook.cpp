#include "commandbars/frame/QKVOffice2007FrameHook.h"

#include <framework/Frame.h>

#include "common/QKVDrawHelpers.h"
#include "common/QKVWinThemeWrapper.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/themes/QKVPaintManager.h"

#include <shellapi.h>

namespace
{
const UINT kSetWindowPosFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;   // 0x37
const UINT kWmPopupSystemMenu = 0x0313;
const UINT kWmIdleUpdateCmdUI = 0x0363;
const UINT kWmDwmCompositionChanged = 0x031E;
const UINT kStatusBarId = 0xE801;

// The one WinEvent hook all attached skins share.
struct CQKVWinEventHook
{
    typedef HWINEVENTHOOK(WINAPI* PFNSETWINEVENTHOOK)(DWORD, DWORD, HMODULE, WINEVENTPROC, DWORD, DWORD, DWORD);
    typedef BOOL(WINAPI* PFNUNHOOKWINEVENT)(HWINEVENTHOOK);

    HWINEVENTHOOK m_hHook = NULL;
    PFNSETWINEVENTHOOK m_pfnSet = NULL;
    PFNUNHOOKWINEVENT m_pfnUnhook = NULL;
    int m_nRef = 0;

    CQKVWinEventHook()
    {
        HMODULE hUser = ::GetModuleHandle(_T("USER32"));
        if (hUser)
        {
            m_pfnSet = (PFNSETWINEVENTHOOK)(void*)::GetProcAddress(hUser, "SetWinEventHook");
            m_pfnUnhook = (PFNUNHOOKWINEVENT)(void*)::GetProcAddress(hUser, "UnhookWinEvent");
        }
    }
    ~CQKVWinEventHook()
    {
        if (m_hHook && m_pfnUnhook)
            m_pfnUnhook(m_hHook);
    }
    void AddRef()
    {
        if (m_nRef++ == 0 && m_pfnSet && m_pfnUnhook)
            m_hHook = m_pfnSet(EVENT_OBJECT_REORDER, EVENT_OBJECT_REORDER, NULL,
                               &CQKVOffice2007FrameHook::OnWinEvent, ::GetCurrentProcessId(), 0, 0);
    }
    void Release()
    {
        if (m_nRef <= 0)
            return;
        if (--m_nRef == 0 && m_hHook && m_pfnUnhook)
        {
            m_pfnUnhook(m_hHook);
            m_hHook = NULL;
        }
    }
};

CQKVWinEventHook& WinEventHook()
{
    static CQKVWinEventHook s_hook;
    return s_hook;
}

UINT s_nMsgGetFrameHook = 0;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Caption buttons

int CQKVOffice2007FrameHook::CControlCaptionButton::GetSelected() const
{
    return m_pFrame->m_pSelected == this;
}

int CQKVOffice2007FrameHook::CControlCaptionButton::GetPressed() const
{
    return m_pFrame->m_pSelected == this && m_pFrame->m_bButtonPressed;
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and attaching

CQKVOffice2007FrameHook::CQKVOffice2007FrameHook()
    : m_nChangeStyleNesting(0), m_hwndSite(NULL), m_pRibbonBar(NULL), m_pCommandBars(NULL), m_pPaintManager(NULL),
      m_bActive(TRUE), m_szFrameRegion(0, 0), m_bDelayReclalcLayout(FALSE), m_pCaptionButtons(new CQKVControls()),
      m_pSelected(NULL), m_bButtonPressed(FALSE), m_bEnabled(FALSE), m_nSkipNCPaint(0), m_bInUpdateFrame(FALSE),
      m_nFrameBorder(0), m_bDwmEnabled(FALSE),
      m_nMsgUpdateSkinState(::RegisterWindowMessage(_T("WM_Velmora_UPDATESTATE"))),
      m_nMsgQuerySkinState(::RegisterWindowMessage(_T("WM_Velmora_QUERYSTATE"))), m_bHookedWinEvent(FALSE)
{
    GetFrameHookMessage();
    AddCaptionButton(SC_CLOSE, HTCLOSE);
    AddCaptionButton(SC_MAXIMIZE, HTMAXBUTTON);
    AddCaptionButton(SC_RESTORE, HTMAXBUTTON);
    AddCaptionButton(SC_MINIMIZE, HTMINBUTTON);
}

CQKVOffice2007FrameHook::~CQKVOffice2007FrameHook()
{
    if (m_bEnabled)
        EnableOffice2007Frame((CQKVCommandBars*)NULL);
    m_pCaptionButtons->InternalRelease();
}

UINT CQKVOffice2007FrameHook::GetFrameHookMessage()
{
    if (!s_nMsgGetFrameHook)
        s_nMsgGetFrameHook = ::RegisterWindowMessage(_T("WM_GETFRAMEHOOK"));
    return s_nMsgGetFrameHook;
}

CQKVOffice2007FrameHook* CQKVOffice2007FrameHook::FromWindow(HWND hWnd)
{
    return hWnd ? (CQKVOffice2007FrameHook*)::SendMessage(hWnd, GetFrameHookMessage(), 0, 0) : NULL;
}

int CQKVOffice2007FrameHook::GetWinEventHookReferences()
{
    return WinEventHook().m_nRef;
}

void CQKVOffice2007FrameHook::AddCaptionButton(int nId, int nHit)
{
    CControlCaptionButton* pButton = new CControlCaptionButton(this);
    m_pCaptionButtons->AddControl(pButton, nId);
    pButton->SetIconId(nHit);
}

CQKVControl* CQKVOffice2007FrameHook::GetCaptionButton(int nId) const
{
    return m_pCaptionButtons->FindControlById(nId);
}

void CQKVOffice2007FrameHook::EnableOffice2007Frame(CQKVCommandBars* pCommandBars)
{
    if (m_bEnabled == (pCommandBars != NULL))
        return;
    if (!pCommandBars)
    {
        Attach(NULL, NULL, NULL);
        return;
    }
    CWnd* pSite = pCommandBars->GetSite();
    Attach(pSite ? pSite->GetSafeHwnd() : NULL, pCommandBars, NULL);
}

void CQKVOffice2007FrameHook::EnableOffice2007Frame(CWnd* pSite, CQKVPaintManager* pPaintManager)
{
    HWND hWnd = pSite ? pSite->GetSafeHwnd() : NULL;
    if (m_bEnabled == (hWnd != NULL))
        return;
    Attach(hWnd, NULL, pPaintManager);
}

void CQKVOffice2007FrameHook::Attach(HWND hwndSite, CQKVCommandBars* pCommandBars, CQKVPaintManager* pPaintManager)
{
    BOOL bEnable = pCommandBars != NULL || hwndSite != NULL;
    if (!bEnable)
    {
        QKVGetHookManager()->RemoveAllHooks(this);
        if (m_hwndSite && ::IsWindow(m_hwndSite))
        {
            if (m_bDwmEnabled)
                CQKVWinDwmWrapper().ExtendFrameIntoClientArea(m_hwndSite, 0, 0, 0, 0);
            ::SendMessage(m_hwndSite, m_nMsgUpdateSkinState, 0, 0);
            ::SetWindowRgn(m_hwndSite, NULL, TRUE);
            ::SetWindowPos(m_hwndSite, NULL, 0, 0, 0, 0, kSetWindowPosFlags);
        }
    }
    m_pCommandBars = pCommandBars;
    m_pRibbonBar = pCommandBars ? dynamic_cast<IQKVFrameCaptionOwner*>(pCommandBars->GetMenuBar()) : NULL;
    m_pPaintManager = pPaintManager;
    m_hwndSite = bEnable ? hwndSite : NULL;
    m_bActive = TRUE;
    m_szFrameRegion = CSize(0, 0);
    m_pSelected = NULL;
    m_bDelayReclalcLayout = m_bButtonPressed = FALSE;
    m_bEnabled = bEnable;
    if (!bEnable)
        m_bDwmEnabled = FALSE;
    if (bEnable && m_hwndSite)
    {
        QKVGetHookManager()->SetHook(m_hwndSite, this);
        ::SendMessage(m_hwndSite, m_nMsgUpdateSkinState, 0, 0);
        m_bDwmEnabled = IsCompositionEnabled();
        if (m_bDwmEnabled)
            ::SetWindowRgn(m_hwndSite, NULL, TRUE);
        else
            RefreshFrameStyle();
        RefreshFrameRegion();
        ::SetWindowPos(m_hwndSite, NULL, 0, 0, 0, 0, kSetWindowPosFlags);
        // The buttons are placed before the first paint: a window that is not painted yet still hit-tests.
        UpdateCaptionButtons();
    }
    UpdateWinEventHook(m_hwndSite != NULL);
}

void CQKVOffice2007FrameHook::UpdateWinEventHook(BOOL bAdd)
{
    // A skin gives back only the reference it took: another skin's hook must survive.
    if (bAdd && !m_bHookedWinEvent)
    {
        WinEventHook().AddRef();
        m_bHookedWinEvent = TRUE;
    }
    else if (!bAdd && m_bHookedWinEvent)
    {
        WinEventHook().Release();
        m_bHookedWinEvent = FALSE;
    }
}

void CALLBACK CQKVOffice2007FrameHook::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hWnd, LONG idObject, LONG,
                                                  DWORD, DWORD)
{
    if (event != EVENT_OBJECT_REORDER || idObject != OBJID_WINDOW || !hWnd || !QKVGetHookManager()->Lookup(hWnd))
        return;
    CQKVOffice2007FrameHook* pFrameHook = FromWindow(hWnd);
    if (pFrameHook && !pFrameHook->m_bDwmEnabled && (::GetWindowLong(hWnd, GWL_STYLE) & 0x00F00000))
        ::SetTimer(hWnd, TID_REFRESHFRAME, 100, NULL);
}

BOOL CQKVOffice2007FrameHook::IsCompositionEnabled() const
{
    if (!m_hwndSite || (::GetWindowLong(m_hwndSite, GWL_STYLE) & WS_CHILD))
        return FALSE;
    return CQKVWinDwmWrapper().IsCompositionEnabled();
}

// ---------------------------------------------------------------------------------------------------------------
// What the frame paint manager reads

CQKVPaintManager* CQKVOffice2007FrameHook::GetPaintManager() const
{
    if (m_pCommandBars)
        return m_pCommandBars->GetPaintManager();
    return m_pPaintManager ? m_pPaintManager : CQKVPaintManager::GetGlobal();
}

CQKVFramePaintManager* CQKVOffice2007FrameHook::GetFramePaintManager() const
{
    return GetPaintManager()->CreateFramePaintManager();
}

IQKVFrameCaptionOwner* CQKVOffice2007FrameHook::GetCaptionOwner() const
{
    // The ribbon found at attaching, while it is still the menu bar: one removed since then is gone (and may be
    // freed), one added since then is not this skin's.
    if (!m_pRibbonBar || !m_pCommandBars ||
        dynamic_cast<IQKVFrameCaptionOwner*>(m_pCommandBars->GetMenuBar()) != m_pRibbonBar)
        return NULL;
    return m_pRibbonBar;
}

BOOL CQKVOffice2007FrameHook::IsCaptionVisible() const
{
    IQKVFrameCaptionOwner* pOwner = GetCaptionOwner();
    if (!pOwner || !pOwner->IsFrameCaptionOwner())
        return TRUE;
    // A minimised child frame has no room for the ribbon: the skin draws its caption.
    DWORD dwStyle = m_hwndSite ? (DWORD)::GetWindowLong(m_hwndSite, GWL_STYLE) : 0;
    return (dwStyle & WS_CHILD) && (dwStyle & WS_MINIMIZE);
}

int CQKVOffice2007FrameHook::GetCaptionHeight() const
{
    IQKVFrameCaptionOwner* pOwner = GetCaptionOwner();
    if (!IsCaptionVisible() && pOwner)
        return m_nFrameBorder + pOwner->GetFrameCaptionHeight();
    return m_nFrameBorder + GetFramePaintManager()->GetCaptionHeight();
}

BOOL CQKVOffice2007FrameHook::HasFrameStatusBar(int* pnStatusHeight) const
{
    if (!m_hwndSite || !GetFramePaintManager()->m_bFrameStatusBar || !GetPaintManager()->m_bThemedStatusBar)
        return FALSE;
    HWND hStatusBar = ::GetDlgItem(m_hwndSite, kStatusBarId);
    if (!hStatusBar || !::IsWindowVisible(hStatusBar))
        return FALSE;
    if (pnStatusHeight)
    {
        CRect rc;
        ::GetWindowRect(hStatusBar, &rc);
        *pnStatusHeight = rc.Height();
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Frame style, region, buttons and layout

void CQKVOffice2007FrameHook::RefreshFrameStyle()
{
    if (m_bDwmEnabled || !m_hwndSite)
        return;
    DWORD dwStyle = (DWORD)::GetWindowLong(m_hwndSite, GWL_STYLE);
    const DWORD dwSystemFrame = WS_DLGFRAME | WS_VSCROLL | WS_HSCROLL;
    if (!(dwStyle & dwSystemFrame))
        return;
    // The system keeps drawing parts of its own frame while these bits are set; changing them under the
    // nesting counter swallows the frame messages the change causes.
    m_nChangeStyleNesting++;
    ::SetWindowLong(m_hwndSite, GWL_STYLE, dwStyle & ~dwSystemFrame);
    CRect rc;
    ::GetWindowRect(m_hwndSite, &rc);
    ::SendMessage(m_hwndSite, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
    ::SetWindowLong(m_hwndSite, GWL_STYLE, dwStyle);
    m_nChangeStyleNesting--;
    RedrawFrame();
}

void CQKVOffice2007FrameHook::RefreshFrameRegion()
{
    if (!m_hwndSite)
        return;
    CRect rc;
    ::GetWindowRect(m_hwndSite, &rc);
    UpdateFrameRegion(rc.Size(), TRUE);
}

void CQKVOffice2007FrameHook::UpdateFrameRegion(CSize szFrame, BOOL bForceUpdate)
{
    if (m_bInUpdateFrame || !m_hwndSite)
        return;
    m_bInUpdateFrame = TRUE;
    if (szFrame != m_szFrameRegion || bForceUpdate)
    {
        DWORD dwStyle = (DWORD)::GetWindowLong(m_hwndSite, GWL_STYLE);
        DWORD dwExStyle = (DWORD)::GetWindowLong(m_hwndSite, GWL_EXSTYLE);
        CRect rc(0, 0, szFrame.cx, szFrame.cy);
        ::AdjustWindowRectEx(&rc, dwStyle, FALSE, dwExStyle);
        m_nFrameBorder = -rc.left;
        BOOL bMaximized = (dwStyle & WS_MAXIMIZE) != 0;
        if (!m_bDwmEnabled)
        {
            if (bMaximized && (dwExStyle & WS_EX_MDICHILD))
            {
                ::SetWindowRgn(m_hwndSite, NULL, TRUE);
            }
            else if (bMaximized)
            {
                int d = m_nFrameBorder - ((dwExStyle & WS_EX_CLIENTEDGE) ? 2 : 0);
                ::SetWindowRgn(m_hwndSite, ::CreateRectRgn(d, d, szFrame.cx - d, szFrame.cy - d), TRUE);
            }
            else
            {
                ::SetWindowRgn(m_hwndSite, GetFramePaintManager()->CreateWindowRegion(this, szFrame.cx, szFrame.cy),
                               TRUE);
            }
        }
        else
        {
            if (!bMaximized)
                m_nFrameBorder = 4;
            CQKVWinDwmWrapper().ExtendFrameIntoClientArea(m_hwndSite, 0, IsCaptionVisible() ? 0 : GetCaptionHeight(),
                                                         0, 0);
        }
        m_szFrameRegion = szFrame;
    }
    m_bInUpdateFrame = FALSE;
}

// Shows and enables the skinned caption buttons as the window's styles and system menu say (restore
// instead of maximise when maximised or minimised), then places the visible ones from the right.
void CQKVOffice2007FrameHook::UpdateCaptionButtons()
{
    if (!m_hwndSite)
        return;
    CRect rcWindow;
    ::GetWindowRect(m_hwndSite, &rcWindow);
    rcWindow.OffsetRect(-rcWindow.TopLeft());
    DWORD dwStyle = (DWORD)::GetWindowLong(m_hwndSite, GWL_STYLE);
    DWORD dwExStyle = (DWORD)::GetWindowLong(m_hwndSite, GWL_EXSTYLE);
    BOOL bToolWindow = (dwExStyle & WS_EX_TOOLWINDOW) != 0;
    BOOL bSysMenu = (dwStyle & WS_SYSMENU) != 0;
    BOOL bMinMax = !bToolWindow && bSysMenu && (dwStyle & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX));
    BOOL bMinimized = (dwStyle & WS_MINIMIZE) != 0;
    BOOL bMaximized = (dwStyle & WS_MAXIMIZE) != 0;
    BOOL bCloseEnabled = TRUE;
    if (!bToolWindow && bSysMenu)
    {
        HMENU hMenu = ::GetSystemMenu(m_hwndSite, FALSE);
        UINT nState = hMenu ? ::GetMenuState(hMenu, SC_CLOSE, MF_BYCOMMAND) : 0;
        if (nState != (UINT)-1 && (nState & (MF_GRAYED | MF_DISABLED)))
            bCloseEnabled = FALSE;
    }

    auto set = [](CQKVControl* pButton, BOOL bVisible, BOOL bEnabled) {
        pButton->SetHideFlag(qkvHideGeneric, !bVisible);
        pButton->SetEnabled(bEnabled);
    };
    set(GetCaptionButton(SC_CLOSE), bSysMenu, bCloseEnabled);
    set(GetCaptionButton(SC_MAXIMIZE), !bMaximized && bMinMax, (dwStyle & WS_MAXIMIZEBOX) != 0);
    CQKVControl* pRestore = GetCaptionButton(SC_RESTORE);
    pRestore->SetIconId(bMinimized ? HTMINBUTTON : HTMAXBUTTON);
    if (bMinimized)
        set(pRestore, bMinMax, (dwStyle & WS_MINIMIZEBOX) != 0);
    else
        set(pRestore, bMaximized && bMinMax, (dwStyle & WS_MAXIMIZEBOX) != 0);
    set(GetCaptionButton(SC_MINIMIZE), !bMinimized && bMinMax, (dwStyle & WS_MINIMIZEBOX) != 0);

    int nTop = m_nFrameBorder, nBottom = GetCaptionHeight() - 3, nRight = rcWindow.right - 4;
    for (int i = 0; i < m_pCaptionButtons->GetCount(); i++)
    {
        CQKVControl* pButton = m_pCaptionButtons->GetAt(i);
        if (!pButton->IsVisible())
            continue;
        CRect rc(nRight - (nBottom - nTop), nTop, nRight, nBottom);
        pButton->SetRect(rc);
        nRight = rc.left;
    }
}

void CQKVOffice2007FrameHook::RedrawFrame()
{
    if (m_bDwmEnabled || !m_hwndSite)
        return;
    HDC hDC = ::GetWindowDC(m_hwndSite);
    if (!hDC)
        return;
    GetFramePaintManager()->DrawFrame(CDC::FromHandle(hDC), this);
    ::ReleaseDC(m_hwndSite, hDC);
}

void CQKVOffice2007FrameHook::RecalcFrameLayout()
{
    if (!m_hwndSite)
        return;
    m_szFrameRegion = CSize(0, 0);
    m_bDelayReclalcLayout = FALSE;
    ::SetWindowPos(m_hwndSite, NULL, 0, 0, 0, 0, kSetWindowPosFlags);
    CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(m_hwndSite));
    if (pFrame)
    {
        pFrame->RecalcLayout(FALSE);
    }
    else
    {
        CRect rc;
        ::GetClientRect(m_hwndSite, &rc);
        ::SendMessage(m_hwndSite, WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
    }
    if (IQKVFrameCaptionOwner* pOwner = GetCaptionOwner())
        pOwner->OnFrameCaptionChanged();
}

void CQKVOffice2007FrameHook::DelayRecalcFrameLayout()
{
    m_bDelayReclalcLayout = TRUE;
    if (m_hwndSite)
        ::PostMessage(m_hwndSite, kWmIdleUpdateCmdUI, 0, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Caption buttons under the mouse

CPoint CQKVOffice2007FrameHook::ScreenToFrame(LPARAM lParam) const
{
    CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    ::ScreenToWindow(CWnd::FromHandle(m_hwndSite), &pt);
    return pt;
}

CQKVControl* CQKVOffice2007FrameHook::HitTestCaptionButton(CPoint point) const
{
    for (int i = 0; i < m_pCaptionButtons->GetCount(); i++)
    {
        CQKVControl* pButton = m_pCaptionButtons->GetAt(i);
        if (pButton->IsVisible() && pButton->GetRect().PtInRect(point))
            return pButton;
    }
    return NULL;
}

// Holds a skinned caption button pressed while the mouse is down, shown pressed only while the mouse is
// over it; releasing it there sends the button's system command to the window.
void CQKVOffice2007FrameHook::TrackCaptionButton(CQKVControl* pButton)
{
    HWND hWnd = m_hwndSite;
    ::SetCapture(hWnd);
    m_pSelected = pButton;
    m_bButtonPressed = TRUE;
    RedrawFrame();
    BOOL bClick = FALSE;
    while (::GetCapture() == hWnd)
    {
        MSG msg;
        BOOL bGot = ::GetMessage(&msg, NULL, 0, 0);
        if (!bGot || bGot == -1)
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_LBUTTONUP)
        {
            bClick = m_bButtonPressed;
            break;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWnd)
        {
            CPoint pt((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
            ::ClientToScreen(hWnd, &pt);
            BOOL bInside = pButton->GetRect().PtInRect(ScreenToFrame(MAKELPARAM(pt.x, pt.y)));
            if (bInside != m_bButtonPressed)
            {
                m_bButtonPressed = bInside;
                RedrawFrame();
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    m_bButtonPressed = FALSE;
    m_pSelected = NULL;
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    RedrawFrame();
    if (bClick)
        ::SendMessage(hWnd, WM_SYSCOMMAND, pButton->GetID(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

LRESULT CQKVOffice2007FrameHook::CallDefault(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    (void)nMessage;
    return QKVGetHookManager()->DefaultWithParams(wParam, lParam);
}

void CQKVOffice2007FrameHook::OnNcCalcSize(WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    RECT* prc = (RECT*)lParam;
    CRect rcProposed = *prc;
    DWORD dwStyle = (DWORD)::GetWindowLong(m_hwndSite, GWL_STYLE);
    BOOL bMaximized = (dwStyle & WS_MAXIMIZE) != 0;
    if (m_bDwmEnabled)
    {
        lResult = CallDefault(WM_NCCALCSIZE, wParam, lParam);
        if (!IsCaptionVisible())
            prc->top = rcProposed.top;   // the client area reaches up through the glass caption
    }
    else
    {
        lResult = 0;
        CRect rc = rcProposed;
        rc.DeflateRect(m_nFrameBorder, m_nFrameBorder);
        if (IsCaptionVisible())
            rc.top += GetCaptionHeight() - m_nFrameBorder;
        if (!bMaximized && HasFrameStatusBar())
            rc.bottom = rcProposed.bottom - QKVMax(m_nFrameBorder - 3, 1);
        *prc = rc;
    }
    // An auto-hidden task bar stays reachable below a maximised window.
    if (bMaximized && !(dwStyle & WS_CHILD))
    {
        APPBARDATA abd;
        ZeroMemory(&abd, sizeof(abd));
        abd.cbSize = sizeof(abd);
        if (::SHAppBarMessage(ABM_GETSTATE, &abd) & ABS_AUTOHIDE)
            prc->bottom -= 1;
    }
}

// Takes over the site's non-client area while the skin draws the frame: keeps the frame region in step with
// the window's size and style, paints the frame and its caption buttons, hit-tests and tracks those buttons,
// and answers the skin's query messages. Returns TRUE with lResult set when the message is handled here,
// FALSE to let the window go on. While the hook changes the style itself, the frame changes and repaints
// that causes are swallowed, so the system never paints its own border over ours; with desktop composition
// the system draws the caption, and most cases step aside.
int CQKVOffice2007FrameHook::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                           LRESULT& lResult)
{
    if (!m_bEnabled || hWnd != m_hwndSite)
        return FALSE;
    if (m_nChangeStyleNesting > 0 && !m_bDwmEnabled && SwallowOwnStyleChange(nMessage, lParam))
        return TRUE;
    if (AnswerSkinQuery(nMessage, lResult))
        return TRUE;

    switch (nMessage)
    {
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
    case WM_STYLECHANGED:
        OnFrameSizeChange(hWnd, nMessage, lParam);
        return FALSE;
    case WM_NCRBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCMOUSEMOVE:
        return OnCaptionMouse(hWnd, nMessage, wParam, lParam, lResult);
    case WM_TIMER:
        return OnFrameTimer(hWnd, wParam, lResult);
    case WM_NCHITTEST:
        return OnNcHitTest(hWnd, wParam, lParam, lResult);
    case WM_SETTEXT:
        return OnSetText(wParam, lParam, lResult);
    case WM_NCACTIVATE:
        return OnNcActivate(hWnd, wParam, lResult);
    case kWmDwmCompositionChanged:
        OnCompositionChanged(hWnd);
        return FALSE;
    case WM_NCCALCSIZE:
    case WM_GETMINMAXINFO:
        return OnNcSizeQuery(nMessage, wParam, lParam, lResult);
    case WM_NCPAINT:
    case WM_PRINT:
        return OnNcPaint(hWnd, nMessage, wParam, lParam, lResult);
    case kWmIdleUpdateCmdUI:
        if (m_bDelayReclalcLayout)
            RecalcFrameLayout();
        return FALSE;
    }
    return FALSE;
}

// While the hook itself changes the style: drops the frame change from a move and swallows the
// messages that would let the system repaint its border. TRUE when the message is swallowed.
BOOL CQKVOffice2007FrameHook::SwallowOwnStyleChange(UINT nMessage, LPARAM lParam)
{
    if (nMessage == WM_WINDOWPOSCHANGING)
    {
        ((WINDOWPOS*)lParam)->flags &= ~SWP_FRAMECHANGED;
        return TRUE;
    }
    return nMessage == WM_WINDOWPOSCHANGED || nMessage == WM_STYLECHANGING || nMessage == WM_STYLECHANGED ||
           nMessage == WM_NCPAINT;
}

// Answers "WM_GETFRAMEHOOK" with the skin and the skin-state query with 1. TRUE when answered.
BOOL CQKVOffice2007FrameHook::AnswerSkinQuery(UINT nMessage, LRESULT& lResult)
{
    if (nMessage == GetFrameHookMessage())
    {
        lResult = (LRESULT)this;
        return TRUE;
    }
    if (nMessage == (UINT)m_nMsgQuerySkinState)
    {
        lResult = 1;
        return TRUE;
    }
    return FALSE;
}

// A move, size or style change: a resize skips the next non-client paint (the region is redone first), a
// frame change refreshes the region, and a new size or style rebuilds region, buttons and frame.
void CQKVOffice2007FrameHook::OnFrameSizeChange(HWND hWnd, UINT nMessage, LPARAM lParam)
{
    if (nMessage == WM_WINDOWPOSCHANGING)
    {
        WINDOWPOS* pwp = (WINDOWPOS*)lParam;
        DWORD dwStyle = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
        if (!(pwp->flags & SWP_NOSIZE) && CSize(pwp->cx, pwp->cy) != m_szFrameRegion && !(dwStyle & WS_CHILD))
            m_nSkipNCPaint = 1;
        return;
    }
    if (nMessage == WM_WINDOWPOSCHANGED)
    {
        if ((((WINDOWPOS*)lParam)->flags & SWP_FRAMECHANGED) && !m_bInUpdateFrame)
            RefreshFrameRegion();
        return;
    }
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    if (rc.Size() != m_szFrameRegion || nMessage == WM_STYLECHANGED)
    {
        UpdateFrameRegion(rc.Size(), nMessage == WM_STYLECHANGED);
        UpdateCaptionButtons();
        RedrawFrame();
    }
}

// The mouse on the skinned caption: a right click opens the system menu, a left press on a caption
// button tracks it, and a move lights the button under the mouse (a timer watches for it leaving).
int CQKVOffice2007FrameHook::OnCaptionMouse(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                            LRESULT& lResult)
{
    BOOL bCaption = IsCaptionVisible();
    if (nMessage == WM_NCRBUTTONUP)
    {
        if (wParam != HTCAPTION || !bCaption || m_bDwmEnabled)
            return FALSE;
        if (m_pSelected)
        {
            m_pSelected = NULL;
            RedrawFrame();
        }
        ::SendMessage(hWnd, kWmPopupSystemMenu, (WPARAM)hWnd, lParam);
        lResult = 0;
        return TRUE;
    }
    if (!bCaption || m_bDwmEnabled)
        return FALSE;
    CQKVControl* pButton = HitTestCaptionButton(ScreenToFrame(lParam));
    if (nMessage == WM_NCLBUTTONDOWN)
    {
        if (!pButton || !pButton->GetEnabled())
            return FALSE;
        TrackCaptionButton(pButton);
        lResult = 0;
        return TRUE;
    }
    if (pButton && !pButton->GetEnabled())
        pButton = NULL;
    if (pButton != m_pSelected)
    {
        m_pSelected = pButton;
        RedrawFrame();
        if (pButton)
            ::SetTimer(hWnd, TID_HOVER, 50, NULL);
        else
            ::KillTimer(hWnd, TID_HOVER);
    }
    return FALSE;
}

// The skin's timers: the delayed frame-style refresh, and the hover watch that drops the lit caption
// button once the mouse has left it.
int CQKVOffice2007FrameHook::OnFrameTimer(HWND hWnd, WPARAM wParam, LRESULT& lResult)
{
    if (wParam == TID_REFRESHFRAME)
    {
        RefreshFrameStyle();
        ::KillTimer(hWnd, TID_REFRESHFRAME);
        lResult = 0;
        return TRUE;
    }
    if (wParam != TID_HOVER || m_bDwmEnabled)
        return FALSE;
    if (::GetCapture() == NULL)
    {
        CPoint pt;
        ::GetCursorPos(&pt);
        CQKVControl* pButton = HitTestCaptionButton(ScreenToFrame(MAKELPARAM(pt.x, pt.y)));
        if (!pButton || !pButton->GetEnabled())
        {
            m_pSelected = NULL;
            RedrawFrame();
            ::KillTimer(hWnd, TID_HOVER);
        }
    }
    lResult = 0;
    return TRUE;
}

// Hit test: on the skinned caption, the caption buttons answer for themselves and the rest is caption
// (the icon's corner the system menu); without it, the client edge's last row sizes from the bottom, and
// with composition the glass caption asks the system.
int CQKVOffice2007FrameHook::OnNcHitTest(HWND hWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    BOOL bCaption = IsCaptionVisible();
    if (bCaption && m_bDwmEnabled)
        return FALSE;
    DWORD dwStyle = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
    lResult = CallDefault(WM_NCHITTEST, wParam, lParam);
    CPoint pt = ScreenToFrame(lParam);
    if (bCaption)
    {
        if (lResult == HTCLOSE || lResult == HTMINBUTTON || lResult == HTMAXBUTTON || lResult == HTHELP)
            lResult = HTCAPTION;
        CQKVControl* pButton = HitTestCaptionButton(pt);
        if (pButton)
            lResult = pButton->GetIconId();
        else if (lResult == HTNOWHERE && pt.y < GetCaptionHeight())
            lResult = (pt.x < ::GetSystemMetrics(SM_CXSMICON) + 7 && (dwStyle & WS_SYSMENU)) ? HTSYSMENU
                                                                                            : HTCAPTION;
    }
    else if (!m_bDwmEnabled)
    {
        DWORD dwExStyle = (DWORD)::GetWindowLong(hWnd, GWL_EXSTYLE);
        if ((dwExStyle & WS_EX_CLIENTEDGE) && (dwStyle & WS_THICKFRAME) && !(dwStyle & WS_MINIMIZE) &&
            pt.y == m_szFrameRegion.cy - 1 && lResult == HTBORDER)
            lResult = HTBOTTOM;
    }
    else if (pt.y < GetCaptionHeight())
    {
        LRESULT lDwm = 0;
        if (CQKVWinDwmWrapper().DefWindowProc(hWnd, WM_NCHITTEST, wParam, lParam, &lDwm) == S_OK)
            lResult = lDwm;
    }
    return TRUE;
}

// A new title: the skinned caption redraws, a caption drawn by the ribbon is laid out again.
int CQKVOffice2007FrameHook::OnSetText(WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    BOOL bCaption = IsCaptionVisible();
    lResult = CallDefault(WM_SETTEXT, wParam, lParam);
    if (bCaption)
        RedrawFrame();
    else if (GetCaptionOwner())
        RecalcFrameLayout();
    return TRUE;
}

// Activation: the system's own handling runs with the thick frame taken off (so it draws no border of
// its own), and a change of state redraws the frame, its buttons and a ribbon's caption.
int CQKVOffice2007FrameHook::OnNcActivate(HWND hWnd, WPARAM wParam, LRESULT& lResult)
{
    if (m_bDwmEnabled)
        return FALSE;
    DWORD dwStyle = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    BOOL bActive = !::IsWindowEnabled(hWnd) ? FALSE
                   : (pWnd && (pWnd->m_nFlags & WF_STAYACTIVE)) ? TRUE
                                                                 : (BOOL)wParam;
    if (!::IsWindowVisible(hWnd))
    {
        m_bActive = bActive;
        return FALSE;
    }
    m_nChangeStyleNesting = 1;
    // Without the thick frame the system does not repaint its own border for the activation.
    if (dwStyle & WS_THICKFRAME)
        ::SetWindowLong(hWnd, GWL_STYLE, dwStyle & ~WS_THICKFRAME);
    lResult = CallDefault(WM_NCACTIVATE, bActive, 0);
    if (dwStyle & WS_THICKFRAME)
        ::SetWindowLong(hWnd, GWL_STYLE, dwStyle);
    m_nChangeStyleNesting = 0;
    if (bActive != m_bActive)
    {
        m_bActive = bActive;
        UpdateCaptionButtons();
        RedrawFrame();
        if (IQKVFrameCaptionOwner* pOwner = GetCaptionOwner())
            pOwner->OnFrameCaptionChanged();
    }
    return TRUE;
}

// Desktop composition switched on or off: the window region goes, the frame style comes back without
// composition, and the frame is recalculated.
void CQKVOffice2007FrameHook::OnCompositionChanged(HWND hWnd)
{
    BOOL bDwm = IsCompositionEnabled();
    if (bDwm == m_bDwmEnabled)
        return;
    m_bDwmEnabled = bDwm;
    ::SetWindowRgn(hWnd, NULL, TRUE);
    if (!bDwm)
        RefreshFrameStyle();
    ::SetWindowPos(hWnd, NULL, 0, 0, 0, 0, kSetWindowPosFlags);
}

// The non-client sizes: the client rectangle inside the skinned frame, and a smallest tracking size that
// keeps the caption and its buttons.
int CQKVOffice2007FrameHook::OnNcSizeQuery(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    if (nMessage == WM_NCCALCSIZE)
    {
        if (m_nChangeStyleNesting > 0)
            return FALSE;
        OnNcCalcSize(wParam, lParam, lResult);
        return TRUE;
    }
    if (m_bDwmEnabled)
        return FALSE;
    lResult = CallDefault(nMessage, wParam, lParam);
    MINMAXINFO* pmmi = (MINMAXINFO*)lParam;
    int nCaption = GetCaptionHeight() + m_nFrameBorder;
    pmmi->ptMinTrackSize.x =
        QKVMax((int)pmmi->ptMinTrackSize.x,
               3 * nCaption + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CYSIZE));
    pmmi->ptMinTrackSize.y = QKVMax((int)pmmi->ptMinTrackSize.y, nCaption);
    return TRUE;
}

// Non-client painting: the skin draws the frame in place of the system (skipping the paint a resize
// makes, and a maximised MDI child's), and adds it when the window is printed with its frame.
int CQKVOffice2007FrameHook::OnNcPaint(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    if (m_bDwmEnabled)
        return FALSE;
    if (nMessage == WM_PRINT)
    {
        lResult = CallDefault(nMessage, wParam, lParam);
        if (lParam & PRF_NONCLIENT)
        {
            UpdateCaptionButtons();
            GetFramePaintManager()->DrawFrame(CDC::FromHandle((HDC)wParam), this);
        }
        return TRUE;
    }
    lResult = 0;
    if (m_nSkipNCPaint > 0)
    {
        m_nSkipNCPaint--;
        return TRUE;
    }
    DWORD dwStyle = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
    DWORD dwExStyle = (DWORD)::GetWindowLong(hWnd, GWL_EXSTYLE);
    if ((dwStyle & WS_MAXIMIZE) && (dwExStyle & WS_EX_MDICHILD))
        return TRUE;
    UpdateCaptionButtons();
    RedrawFrame();
    return TRUE;
}
