#include "common/QKVShadowManager.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"

// ---------------------------------------------------------------------------------------------------------------
// CShadowWnd

BEGIN_MESSAGE_MAP(CQKVShadowManager::CShadowWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CQKVShadowManager::CShadowWnd::CShadowWnd(CQKVShadowManager* pManager)
    : m_nKind(shadowRight), m_bRegion(FALSE), m_pOwner(NULL), m_nKey(0), m_bForRect(FALSE), m_pManager(pManager)
{
    m_pManager->InternalAddRef();
}

CQKVShadowManager::CShadowWnd::~CShadowWnd()
{
    if (m_hWnd != NULL)
        DestroyWindow();
    m_pManager->InternalRelease();
}

BOOL CQKVShadowManager::CShadowWnd::Create(int nKind, int nLeft, int nTop, int nRight, int nBottom)
{
    m_nKind = nKind;
    if (m_hWnd == NULL)
    {
        UINT nClassStyle = m_pManager->m_bUseSaveBits ? CS_SAVEBITS | CS_OWNDC : 0;
        LPCTSTR lpszClass = AfxRegisterWndClass(nClassStyle, ::LoadCursor(NULL, IDC_ARROW), 0, 0);
        DWORD dwExStyle = WS_EX_TOOLWINDOW | (m_pManager->m_bAlphaShadow ? WS_EX_LAYERED : 0);
        HWND hWndParent = m_pOwner != NULL ? ::GetParent(m_pOwner->m_hWnd) : NULL;
        if (!CreateEx(dwExStyle, lpszClass, NULL, WS_POPUP, 0, 0, 0, 0, hWndParent, NULL))
            return FALSE;
    }
    SetWindowRgn(NULL, FALSE);
    m_bRegion = FALSE;

    int a = m_pManager->GetShadowThickness();
    switch (nKind)
    {
    case shadowRight:
        MoveWindow(nRight, nTop + a, a, nBottom - nTop - a, FALSE);
        break;
    case shadowBottom:
        MoveWindow(nLeft + a, nBottom, nRight - nLeft, a, FALSE);
        break;
    default:
        MoveWindow(nRight - 1, nBottom - 1, 1, 1, FALSE);
        break;
    }
    return TRUE;
}

void CQKVShadowManager::CShadowWnd::ExcludeRect(CRect rcExclude)
{
    CRect rcWindow, rcOverlap;
    GetWindowRect(&rcWindow);
    if (!rcOverlap.IntersectRect(rcWindow, rcExclude))
        return;
    rcOverlap.OffsetRect(-rcWindow.left, -rcWindow.top);

    // What was cut out before stays cut out.
    HRGN hRgn = ::CreateRectRgn(0, 0, rcWindow.Width(), rcWindow.Height());
    if (m_bRegion)
        GetWindowRgn(hRgn);
    HRGN hOverlap = ::CreateRectRgnIndirect(&rcOverlap);
    ::CombineRgn(hRgn, hRgn, hOverlap, RGN_DIFF);
    ::DeleteObject(hOverlap);
    if (SetWindowRgn(hRgn, TRUE))
        m_bRegion = TRUE;
    else
        ::DeleteObject(hRgn);
}

// Where cascaded popups meet, a new bottom or right shadow that starts at the edge of another popup's
// crossing shadow is stretched back under it, so that the two shadows join without a light notch.
void CQKVShadowManager::CShadowWnd::AdjustToNeighbours(const CShadowList& lstShadows)
{
    if (m_nKind == shadowCorner || m_hWnd == NULL)
        return;
    CRect rc;
    GetWindowRect(&rc);
    for (POSITION pos = lstShadows.GetHeadPosition(); pos != NULL;)
    {
        CShadowWnd* pOther = lstShadows.GetNext(pos);
        if (pOther == this || pOther->m_hWnd == NULL || pOther->m_nKind == m_nKind)
            continue;
        CRect rcOther;
        pOther->GetWindowRect(&rcOther);
        BOOL bChanged = FALSE;
        if (m_nKind == shadowBottom && pOther->m_nKind == shadowRight)
        {
            if (rc.left == rcOther.right - 1 && rcOther.top < rc.top && rcOther.bottom > rc.bottom)
            {
                rc.left -= 2 * rcOther.Width() + 1;
                bChanged = TRUE;
            }
        }
        else if (m_nKind == shadowRight)
        {
            if (rc.top == rcOther.bottom - 1 && rcOther.left < rc.right && rcOther.right > rc.right)
            {
                rc.top -= 2 * rcOther.Height();
                bChanged = TRUE;
            }
        }
        if (bChanged)
            MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), FALSE);
    }
}

// Makes the picture of a drop shadow as a 32-bit bitmap whose alpha fades out over its edge and corners;
// a lighter shadow is drawn when shadows are always on.
HBITMAP CQKVShadowManager::CShadowWnd::CreateShadowPicture(int cx, int cy) const
{
    LPBYTE pBits = NULL;
    HBITMAP hBitmap = Create32BitDIBSection(NULL, cx, cy, &pBits);
    if (hBitmap == NULL || pBits == NULL)
        return hBitmap;
    DWORD* pPixels = (DWORD*)pBits;
    ZeroMemory(pPixels, (size_t)cx * cy * sizeof(DWORD));

    COLORREF clr = m_pManager->m_clrShadowFactor;
    BOOL bLight = (m_pManager->m_nShadowOptions & QKV_SHADOW_ALWAYS) != 0;
    int u = bLight ? 3 : 6, s = bLight ? 15 : 30;
    // Row 0 is the bottom row of the picture; anything outside the bitmap is left out.
    auto put = [&](int x, int yFromBottom, int nAlpha, double f) {
        if (x < 0 || x >= cx || yFromBottom < 0 || yFromBottom >= cy)
            return;
        DWORD r = (DWORD)(GetRValue(clr) * f), g = (DWORD)(GetGValue(clr) * f), b = (DWORD)(GetBValue(clr) * f);
        pPixels[yFromBottom * cx + x] = ((DWORD)nAlpha << 24) | (r << 16) | (g << 8) | b;
    };

    if (m_nKind == shadowCorner)
    {
        for (int y = 0; y < cy; y++)
            for (int x = 0; x < cx; x++)
                put(x, y, bLight ? 60 : 120, 1.0);
    }
    else if (m_nKind == shadowBottom)
    {
        // The top row touches the popup and is the darkest; both ends fade out.
        for (int r = 0; r < 4; r++)
        {
            for (int x = 4; x < cx - 4; x++)
                put(x, r, s * (r + 1), (r + 1) / 4.0);
            for (int c = 0; c < 4; c++)
            {
                put(c, r, u * (c + 1) * (r + 1), (c + 1) * (r + 1) / 20.0);
                put(cx - 1 - c, r, u * (c + 1) * (r + 1), (c + 1) * (r + 1) / 20.0);
            }
        }
    }
    else
    {
        // The column next to the popup is the darkest; the top fades in.
        for (int t = 0; t < cy; t++)
        {
            for (int k = 0; k < 4; k++)
            {
                if (t < 4)
                    put(cx - 1 - k, cy - 1 - t, u * (k + 1) * (t + 1), (k + 1) * (t + 1) / 20.0);
                else
                    put(k, cy - 1 - t, s * (4 - k), (4 - k) / 4.0);
            }
        }
    }
    return hBitmap;
}

int CQKVShadowManager::CShadowWnd::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM&, LRESULT&)
{
    if (nMessage == WM_SHOWWINDOW)
    {
        ShowWindow(wParam ? SW_SHOWNA : SW_HIDE);
    }
    else if (nMessage == WM_DESTROY)
    {
        // This object is gone after these two calls.
        QKVGetHookManager()->RemoveHook(hWnd, this);
        m_pManager->DestroyShadow(this);
    }
    return 0;
}

BOOL CQKVShadowManager::CShadowWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CQKVShadowManager::CShadowWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // With alpha shadows the picture is the layered window's; the window itself stays black.
    dc.FillSolidRect(rc, m_pManager->m_bAlphaShadow ? RGB(0, 0, 0) : QKVGetColorManager()->GetColor(COLOR_BTNSHADOW));
}

void CQKVShadowManager::CShadowWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (!m_pManager->m_bAlphaShadow || m_pManager->m_pfnUpdateLayeredWindow == NULL || m_pOwner == NULL || cx <= 0 ||
        cy <= 0)
        return;
    HBITMAP hBitmap = CreateShadowPicture(cx, cy);
    if (hBitmap == NULL)
        return;
    HDC hdcMem = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hdcMem, hBitmap);
    SIZE size = {cx, cy};
    POINT ptSrc = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    m_pManager->m_pfnUpdateLayeredWindow(m_hWnd, NULL, NULL, &size, hdcMem, &ptSrc, 0, &blend, ULW_ALPHA);
    ::SelectObject(hdcMem, hOld);
    ::DeleteDC(hdcMem);
    ::DeleteObject(hBitmap);
}

LRESULT CQKVShadowManager::CShadowWnd::OnNcHitTest(CPoint)
{
    return HTTRANSPARENT;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVShadowManager

CQKVShadowManager::CQKVShadowManager()
    : m_bUseSaveBits(TRUE), m_pfnUpdateLayeredWindow(NULL), m_nShadowOptions(0), m_clrShadowFactor(0)
{
    HMODULE hUser32 = ::GetModuleHandleW(L"USER32");
    if (hUser32 != NULL)
        m_pfnUpdateLayeredWindow =
            reinterpret_cast<PFNUPDATELAYEREDWINDOW>(::GetProcAddress(hUser32, "UpdateLayeredWindow"));
    m_bAlphaShadow = m_pfnUpdateLayeredWindow != NULL && !IsLowResolutionDC(NULL);
}

CQKVShadowManager::~CQKVShadowManager()
{
}

void CQKVShadowManager::SetShadow(CWnd* pShadowOwner, const CRect& rcClip, int nKey)
{
    if (pShadowOwner == NULL || !::IsWindow(pShadowOwner->m_hWnd))
        return;
    if (!(m_nShadowOptions & QKV_SHADOW_ALWAYS))
    {
        BOOL bDropShadow = FALSE;
        ::SystemParametersInfo(SPI_GETDROPSHADOW, 0, &bDropShadow, 0);
        if (!m_bAlphaShadow || !bDropShadow)
            return;
    }
    CRect rcOwner;
    pShadowOwner->GetWindowRect(&rcOwner);
    CreateShadow(shadowBottom, rcOwner, rcClip, pShadowOwner, FALSE, nKey);
    CreateShadow(shadowRight, rcOwner, rcClip, pShadowOwner, FALSE, nKey);
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetWindowRgn(pShadowOwner->m_hWnd, hRgn) == COMPLEXREGION)
        CreateShadow(shadowCorner, rcOwner, rcClip, pShadowOwner, FALSE, nKey);
    ::DeleteObject(hRgn);
}

void CQKVShadowManager::SetShadowForRect(int nLeft, int nTop, int nRight, int nBottom, CWnd* pShadowOwner)
{
    if ((m_nShadowOptions & (QKV_SHADOW_ALWAYS | QKV_SHADOW_CLIPPED)) != (QKV_SHADOW_ALWAYS | QKV_SHADOW_CLIPPED))
        return;
    if (pShadowOwner == NULL || !::IsWindow(pShadowOwner->m_hWnd))
        return;
    CRect rc(nLeft, nTop, nRight, nBottom);
    CreateShadow(shadowBottom, rc, CRect(0, 0, 0, 0), pShadowOwner, TRUE, 0);
    CreateShadow(shadowRight, rc, CRect(0, 0, 0, 0), pShadowOwner, TRUE, 0);
}

// Makes one shadow window (bottom, right or corner) for an owner and shows it just above the owner's
// layer. Shadows never fall on the popups of their own group (same key), and in clipped mode not on
// rcClip either; the hook lets the shadow follow its owner.
void CQKVShadowManager::CreateShadow(int nKind, CRect rcOwner, CRect rcClip, CWnd* pShadowOwner, BOOL bForRect,
                                     int nKey)
{
    CShadowWnd* pShadow = new CShadowWnd(this);
    pShadow->m_bForRect = bForRect;
    pShadow->m_nKey = nKey;
    pShadow->m_pOwner = pShadowOwner;
    if (!pShadow->Create(nKind, rcOwner.left, rcOwner.top, rcOwner.right, rcOwner.bottom))
    {
        delete pShadow;
        return;
    }
    pShadow->AdjustToNeighbours(m_lstShadow);
    m_lstShadow.AddTail(pShadow);

    if (m_nShadowOptions & QKV_SHADOW_CLIPPED)
        pShadow->ExcludeRect(rcClip);
    // Shadows never cover the popups of their group.
    for (POSITION pos = m_lstShadow.GetHeadPosition(); pos != NULL;)
    {
        CShadowWnd* pOther = m_lstShadow.GetNext(pos);
        if (pOther->m_pOwner == NULL || pOther->m_nKey != nKey || !::IsWindow(pOther->m_pOwner->m_hWnd))
            continue;
        if (nKind == shadowCorner && pOther->m_pOwner == pShadowOwner)
            continue;
        CRect rcOther;
        pOther->m_pOwner->GetWindowRect(&rcOther);
        pShadow->ExcludeRect(rcOther);
    }

    BOOL bTopMost = (pShadowOwner->GetExStyle() & WS_EX_TOPMOST) != 0;
    ::SetWindowPos(pShadow->m_hWnd, bTopMost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    QKVGetHookManager()->SetHook(pShadowOwner->m_hWnd, pShadow);
}

void CQKVShadowManager::DestroyShadow(CShadowWnd* pShadow)
{
    if (pShadow->m_hWnd != NULL)
        pShadow->ShowWindow(SW_HIDE);
    pShadow->m_pOwner = NULL;
    POSITION pos = m_lstShadow.Find(pShadow);
    if (pos != NULL)
        m_lstShadow.RemoveAt(pos);
    if (pShadow->m_hWnd != NULL)
        pShadow->DestroyWindow();
    // The shadow may hold the last reference to this manager.
    delete pShadow;
}

void CQKVShadowManager::RemoveShadow(CWnd* pShadowOwner)
{
    InternalAddRef();
    CArray<CShadowWnd*, CShadowWnd*> arrShadows;
    for (POSITION pos = m_lstShadow.GetHeadPosition(); pos != NULL;)
    {
        CShadowWnd* pShadow = m_lstShadow.GetNext(pos);
        if (pShadow->m_pOwner == pShadowOwner)
            arrShadows.Add(pShadow);
    }
    for (INT_PTR i = 0; i < arrShadows.GetSize(); i++)
    {
        QKVGetHookManager()->RemoveHook(pShadowOwner->GetSafeHwnd(), arrShadows[i]);
        DestroyShadow(arrShadows[i]);
    }
    InternalRelease();
}

// Follows the owner growing or shrinking by dx, dy (a popup bar that changes size while open) without
// making the shadows again: the bottom shadow moves down and stretches, the side one moves out and
// lengthens (in a right-to-left window it stays on the left). Their cut-out regions are dropped.
void CQKVShadowManager::OffsetShadow(CWnd* pShadowOwner, int dx, int dy)
{
    if (pShadowOwner == NULL)
        return;
    BOOL bRTL = (pShadowOwner->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    for (POSITION pos = m_lstShadow.GetHeadPosition(); pos != NULL;)
    {
        CShadowWnd* pShadow = m_lstShadow.GetNext(pos);
        if (pShadow->m_pOwner != pShadowOwner || pShadow->m_hWnd == NULL || pShadow->m_bForRect)
            continue;
        pShadow->SetWindowRgn(NULL, FALSE);
        pShadow->m_bRegion = FALSE;
        CRect rc;
        pShadow->GetWindowRect(&rc);
        switch (pShadow->m_nKind)
        {
        case shadowBottom:
            rc.OffsetRect(0, dy);
            if (bRTL)
                rc.left -= dx;
            else
                rc.right += dx;
            break;
        case shadowRight:
            if (!bRTL)
                rc.OffsetRect(dx, 0);
            rc.bottom += dy;
            break;
        default:
            rc.OffsetRect(bRTL ? 0 : dx, dy);
            break;
        }
        pShadow->SetWindowPos(NULL, rc.left, rc.top, rc.Width(), rc.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
}
