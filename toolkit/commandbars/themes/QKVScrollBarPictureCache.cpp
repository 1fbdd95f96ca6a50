/*
 * Caches the pixels of a window's vertical scroll bar with a key describing the bar when they were
 * copied. Draw rebuilds the key and blits the bitmap only on an exact match; on FALSE the caller
 * lets the system paint and then calls Keep, which copies the fresh pixels back from the window.
 * Both go through GetKey, so a bar that is hidden, empty or under the mouse is neither replayed
 * nor captured. The object owns one bitmap.
 */
#include "commandbars/themes/QKVScrollBarPictureCache.h"

#include <cstring>

CQKVScrollBarPictureCache::CQKVScrollBarPictureCache() : m_hBitmap(NULL)
{
    memset(&m_key, 0, sizeof(m_key));
}

CQKVScrollBarPictureCache::~CQKVScrollBarPictureCache()
{
    Reset();
}

void CQKVScrollBarPictureCache::Reset()
{
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = NULL;
}

BOOL CQKVScrollBarPictureCache::GetKey(HWND hWnd, KEY& key, RECT* prcScreen)
{
    // Draw compares keys with memcmp, so every byte has to be defined before the fields are filled
    // in.
    memset(&key, 0, sizeof(key));
    SCROLLBARINFO sbi = {};
    sbi.cbSize = sizeof(sbi);
    RECT rcWindow;
    if (!::GetScrollBarInfo(hWnd, OBJID_VSCROLL, &sbi) || !::GetWindowRect(hWnd, &rcWindow))
        return FALSE;
    if (sbi.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN))
        return FALSE;
    if (sbi.rcScrollBar.right <= sbi.rcScrollBar.left || sbi.rcScrollBar.bottom <= sbi.rcScrollBar.top)
        return FALSE;
    // The system draws the part under the mouse hot.
    POINT pt;
    if (::GetCursorPos(&pt) && ::PtInRect(&sbi.rcScrollBar, pt))
        return FALSE;
    key.szWindow.cx = rcWindow.right - rcWindow.left;
    key.szWindow.cy = rcWindow.bottom - rcWindow.top;
    // Window-relative coordinates keep the key equal when the window moves, and they are also the
    // coordinates of the GetWindowDC device used for both copies.
    key.rcBar = sbi.rcScrollBar;
    ::OffsetRect(&key.rcBar, -rcWindow.left, -rcWindow.top);
    key.nLineButton = sbi.dxyLineButton;
    key.nThumbTop = sbi.xyThumbTop;
    key.nThumbBottom = sbi.xyThumbBottom;
    memcpy(key.dwStates, sbi.rgstate, sizeof(key.dwStates));
    if (prcScreen)
        *prcScreen = sbi.rcScrollBar;
    return TRUE;
}

BOOL CQKVScrollBarPictureCache::Draw(HWND hWnd)
{
    KEY key;
    if (!m_hBitmap || !GetKey(hWnd, key, NULL) || memcmp(&key, &m_key, sizeof(key)) != 0)
        return FALSE;
    HDC hDC = ::GetWindowDC(hWnd);
    if (!hDC)
        return FALSE;
    HDC hMemDC = ::CreateCompatibleDC(hDC);
    HGDIOBJ hOld = ::SelectObject(hMemDC, m_hBitmap);
    ::BitBlt(hDC, key.rcBar.left, key.rcBar.top, key.rcBar.right - key.rcBar.left, key.rcBar.bottom - key.rcBar.top,
             hMemDC, 0, 0, SRCCOPY);
    ::SelectObject(hMemDC, hOld);
    ::DeleteDC(hMemDC);
    ::ReleaseDC(hWnd, hDC);
    return TRUE;
}

void CQKVScrollBarPictureCache::Keep(HWND hWnd)
{
    // The old picture goes first, so any early return below leaves nothing kept and Draw answers
    // FALSE.
    Reset();
    KEY key;
    RECT rcScreen;
    if (!GetKey(hWnd, key, &rcScreen))
        return;
    HDC hDC = ::GetWindowDC(hWnd);
    if (!hDC)
        return;
    // Only what the screen shows can be read back: the bar must lie wholly inside the visible region.
    HRGN hVisible = ::CreateRectRgn(0, 0, 0, 0);
    HRGN hBar = ::CreateRectRgnIndirect(&rcScreen);
    // Subtracting the visible region from the bar leaves nothing only when no bar pixel is covered
    // or clipped.
    BOOL bWhole = ::GetRandomRgn(hDC, hVisible, SYSRGN) == 1 &&
                  ::CombineRgn(hBar, hBar, hVisible, RGN_DIFF) == NULLREGION;
    ::DeleteObject(hBar);
    ::DeleteObject(hVisible);
    if (bWhole)
    {
        int cx = key.rcBar.right - key.rcBar.left, cy = key.rcBar.bottom - key.rcBar.top;
        m_hBitmap = ::CreateCompatibleBitmap(hDC, cx, cy);
        if (m_hBitmap)
        {
            HDC hMemDC = ::CreateCompatibleDC(hDC);
            HGDIOBJ hOld = ::SelectObject(hMemDC, m_hBitmap);
            ::BitBlt(hMemDC, 0, 0, cx, cy, hDC, key.rcBar.left, key.rcBar.top, SRCCOPY);
            ::SelectObject(hMemDC, hOld);
            ::DeleteDC(hMemDC);
            // The key is stored only along with a bitmap; Draw tests the bitmap first.
            m_key = key;
        }
    }
    ::ReleaseDC(hWnd, hDC);
}
