// Windows, message pumping and a 32-bit drawing surface for the tooltip, hook and shadow tests.
#pragma once

#include <framework/Gdi.h>
#include <framework/Wnd.h>

#include <functional>
#include <initializer_list>

namespace wndtest
{
// A 32-bit top-down DIB section selected into a memory DC, with the DC wrapped in a CDC.
struct Dib
{
    CDC dc;
    HBITMAP hBitmap;
    HGDIOBJ hOldBitmap;
    DWORD* pBits;
    int cx, cy;

    Dib(int nWidth, int nHeight, COLORREF clrFill = RGB(255, 255, 255)) : pBits(NULL), cx(nWidth), cy(nHeight)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = nWidth;
        bmi.bmiHeader.biHeight = -nHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        hBitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, (void**)&pBits, NULL, 0);
        dc.Attach(::CreateCompatibleDC(NULL));
        hOldBitmap = ::SelectObject(dc, hBitmap);
        dc.FillSolidRect(0, 0, nWidth, nHeight, clrFill);
    }
    ~Dib()
    {
        ::SelectObject(dc, hOldBitmap);
        ::DeleteDC(dc.Detach());
        ::DeleteObject(hBitmap);
    }
    COLORREF Pixel(int x, int y) const
    {
        DWORD v = pBits[y * cx + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    HGDIOBJ Current(UINT nType) const { return ::GetCurrentObject(dc, nType); }
    // Pixels in [x0, x1) x [y0, y1) for which the test holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(COLORREF)>& test) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += test(Pixel(x, y)) ? 1 : 0;
        return n;
    }
};

inline bool IsDark(COLORREF clr)
{
    return GetRValue(clr) + GetGValue(clr) + GetBValue(clr) < 3 * 100;
}

// What a shown window shows on the screen now, copied from its DC (nothing is repainted first).
inline void CaptureWindow(HWND hWnd, Dib& dib)
{
    HDC hDC = ::GetDC(hWnd);
    ::BitBlt(dib.dc, 0, 0, dib.cx, dib.cy, hDC, 0, 0, SRCCOPY);
    ::ReleaseDC(hWnd, hDC);
}

// Dispatches what is queued, for at most nMilliseconds, or until done() holds.
inline void Pump(DWORD nMilliseconds, const std::function<bool()>& done = nullptr)
{
    DWORD dwStart = ::GetTickCount();
    for (;;)
    {
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        if ((done && done()) || ::GetTickCount() - dwStart >= nMilliseconds)
            return;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
    }
}

// A visible top-level popup that is never activated; topmost, so that the windows of test programs
// running beside this one do not cover it where a test looks for the window under the mouse.
inline BOOL CreateShownPopup(CWnd* pWnd, const CRect& rc, DWORD dwExStyle = 0, HWND hWndOwner = NULL)
{
    if (!pWnd->CreateEx(dwExStyle | WS_EX_NOACTIVATE | WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW)),
                        _T("test"), WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(), hWndOwner, NULL))
        return FALSE;
    pWnd->SetWindowPos(NULL, 0, 0, 0, 0,
                       SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

// Holds the keys down for GetKeyState while it lives (only this thread's key state changes).
class CKeyStateScope
{
public:
    explicit CKeyStateScope(std::initializer_list<int> arKeys)
    {
        ::GetKeyboardState(m_arSaved);
        BYTE arState[256];
        memcpy(arState, m_arSaved, sizeof(arState));
        for (int nKey : arKeys)
            arState[nKey] |= 0x80;
        ::SetKeyboardState(arState);
    }
    ~CKeyStateScope() { ::SetKeyboardState(m_arSaved); }

private:
    BYTE m_arSaved[256];
};
} // namespace wndtest
