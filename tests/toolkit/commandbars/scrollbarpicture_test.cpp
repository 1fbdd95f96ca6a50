// The kept picture of a system-drawn scroll bar: copied back exactly as the system drew it, and only while
// the bar keeps its geometry and states, the mouse is away from it and all of it was on the screen.
#include <gtest/gtest.h>

#include "commandbars/themes/QKVScrollBarPictureCache.h"
#include "common/window_test_support.h"

namespace
{
// The vertical scroll bar of the window, in window coordinates.
CRect BarRect(HWND hWnd)
{
    SCROLLBARINFO sbi = {};
    sbi.cbSize = sizeof(sbi);
    ::GetScrollBarInfo(hWnd, OBJID_VSCROLL, &sbi);
    CRect rcWindow;
    ::GetWindowRect(hWnd, &rcWindow);
    CRect rc(sbi.rcScrollBar);
    rc.OffsetRect(-rcWindow.left, -rcWindow.top);
    return rc;
}

void CaptureBar(HWND hWnd, const CRect& rcBar, wndtest::Dib& dib)
{
    HDC hDC = ::GetWindowDC(hWnd);
    ::BitBlt(dib.dc, 0, 0, dib.cx, dib.cy, hDC, rcBar.left, rcBar.top, SRCCOPY);
    ::ReleaseDC(hWnd, hDC);
}
} // namespace

TEST(ScrollBarPictureCache, CopiesTheSystemsPictureOnlyWhileTheBarLooksTheSame)
{
    const CRect rcList(1000, 600, 1200, 900);
    ::SetCursorPos(0, 0);
    HWND hList = ::CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE | WS_EX_NOACTIVATE | WS_EX_TOPMOST, _T("LISTBOX"),
                                  _T(""), WS_POPUP | WS_VSCROLL, rcList.left, rcList.top, rcList.Width(),
                                  rcList.Height(), NULL, NULL, NULL, NULL);
    ASSERT_NE((HWND)NULL, hList);
    for (int i = 0; i < 500; i++)
        ::SendMessage(hList, LB_ADDSTRING, 0, (LPARAM)_T("Item"));
    ::SendMessage(hList, LB_SETTOPINDEX, 200, 0);
    ::SetWindowPos(hList, NULL, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    wndtest::Pump(50);

    CRect rcBar = BarRect(hList);
    ASSERT_FALSE(rcBar.IsRectEmpty());
    wndtest::Dib drawn(rcBar.Width(), rcBar.Height()), copied(rcBar.Width(), rcBar.Height());
    ::SendMessage(hList, WM_NCPAINT, 1, 0);
    CaptureBar(hList, rcBar, drawn);
    ASSERT_GT(drawn.Count(0, 0, drawn.cx, drawn.cy, [](COLORREF clr) { return clr != RGB(0, 0, 0); }), 0);

    CQKVScrollBarPictureCache cache;
    EXPECT_FALSE(cache.Draw(hList));   // nothing kept yet
    cache.Keep(hList);
    ASSERT_TRUE(cache.IsKept());

    // Painted over, then put back from the picture: the same pixels as the system's.
    HDC hDC = ::GetWindowDC(hList);
    ::FillRect(hDC, rcBar, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    ::ReleaseDC(hList, hDC);
    EXPECT_TRUE(cache.Draw(hList));
    CaptureBar(hList, rcBar, copied);
    int nDifferent = 0;
    for (int i = 0; i < drawn.cx * drawn.cy; i++)
        nDifferent += (drawn.pBits[i] & 0xFFFFFF) != (copied.pBits[i] & 0xFFFFFF);
    EXPECT_EQ(0, nDifferent);

    // A moved thumb, or the mouse over the bar (hot parts), is drawn by the system again.
    ::SendMessage(hList, LB_SETTOPINDEX, 400, 0);
    EXPECT_FALSE(cache.Draw(hList));
    ::SendMessage(hList, LB_SETTOPINDEX, 200, 0);
    EXPECT_TRUE(cache.Draw(hList));
    CRect rcScreenBar = rcBar;
    rcScreenBar.OffsetRect(rcList.TopLeft());
    ::SetCursorPos(rcScreenBar.CenterPoint().x, rcScreenBar.CenterPoint().y);
    EXPECT_FALSE(cache.Draw(hList));
    ::SetCursorPos(0, 0);
    EXPECT_TRUE(cache.Draw(hList));

    cache.Reset();
    EXPECT_FALSE(cache.IsKept());
    EXPECT_FALSE(cache.Draw(hList));

    // Off the screen nothing can be read back, so nothing is kept.
    ::SetWindowPos(hList, NULL, -3000, rcList.top, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
    ::SendMessage(hList, WM_NCPAINT, 1, 0);
    cache.Keep(hList);
    EXPECT_FALSE(cache.IsKept());
    ::DestroyWindow(hList);
}
