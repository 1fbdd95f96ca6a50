// Mini frames: popup palettes owned by a frame follow its activation, enabling and showing through
// WM_FLOATSTATUS when they have MFS_SYNCACTIVE (the others are left alone) and stay above it; a mini frame made as
// a child window.
#include "shell_support.h"

#include <framework/MiniFrame.h>

#include <gtest/gtest.h>

using namespace shelltest;

namespace
{
class CRecordingMiniFrame : public CMiniFrameWnd
{
public:
    std::vector<WPARAM> m_status;

    // Whether the status came since the first nFrom notes.
    bool GotSince(size_t nFrom, WPARAM wStatus) const
    {
        for (size_t i = nFrom; i < m_status.size(); i++) {
            if (m_status[i] == wStatus)
                return true;
        }
        return false;
    }

protected:
    afx_msg LRESULT OnFloatStatusRecord(WPARAM wParam, LPARAM lParam)
    {
        m_status.push_back(wParam);
        return CMiniFrameWnd::OnFloatStatus(wParam, lParam);
    }
    void PostNcDestroy() override {}   // on the stack
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingMiniFrame, CMiniFrameWnd)
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatusRecord)
END_MESSAGE_MAP()

class CPlainFrame : public CFrameWnd
{
protected:
    void PostNcDestroy() override {}
};

TEST(MiniFrame, PalettesWithSyncActiveFollowTheirFrame)
{
    CPlainFrame frame;
    ASSERT_TRUE(frame.Create(NULL, _T("Owner"), WS_OVERLAPPEDWINDOW, CRect(-3000, 0, -2700, 200)));
    CRecordingMiniFrame synced, plain;
    ASSERT_TRUE(synced.Create(NULL, _T("Synced"), WS_POPUP | WS_CAPTION | MFS_SYNCACTIVE | MFS_THICKFRAME,
                              CRect(-3000, 300, -2800, 400), &frame));
    ASSERT_TRUE(plain.Create(NULL, _T("Plain"), WS_POPUP | WS_CAPTION, CRect(-3000, 500, -2800, 600), &frame));
    EXPECT_TRUE(synced.GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(synced.GetStyle() & WS_THICKFRAME);
    EXPECT_EQ(::GetWindow(synced.m_hWnd, GW_OWNER), frame.m_hWnd);

    // Activation from outside the frame's windows: the palette's caption follows (the system may repeat it).
    frame.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_FALSE(synced.m_status.empty());
    EXPECT_TRUE(synced.GotSince(0, FS_ACTIVATE));
    EXPECT_FALSE(synced.GotSince(0, FS_DEACTIVATE));
    EXPECT_TRUE(synced.m_bActive);
    // Moving to the palette itself changes nothing; leaving to elsewhere deactivates it.
    size_t nSeen = synced.m_status.size();
    frame.SendMessage(WM_ACTIVATE, WA_INACTIVE, (LPARAM)synced.m_hWnd);
    EXPECT_EQ(synced.m_status.size(), nSeen);
    frame.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(synced.GotSince(nSeen, FS_DEACTIVATE));
    EXPECT_FALSE(synced.m_bActive);

    // Disabling and showing follow too.
    nSeen = synced.m_status.size();
    frame.EnableWindow(FALSE);
    EXPECT_TRUE(synced.GotSince(nSeen, FS_DISABLE));
    EXPECT_FALSE(synced.IsWindowEnabled());
    frame.EnableWindow(TRUE);
    EXPECT_TRUE(synced.IsWindowEnabled());
    nSeen = synced.m_status.size();
    frame.ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_TRUE(synced.GotSince(nSeen, FS_SHOW));
    EXPECT_TRUE(synced.IsWindowVisible());
    nSeen = synced.m_status.size();
    frame.ShowWindow(SW_HIDE);
    EXPECT_TRUE(synced.GotSince(nSeen, FS_HIDE));
    EXPECT_FALSE(synced.IsWindowVisible());

    EXPECT_TRUE(plain.m_status.empty());
    synced.DestroyWindow();
    plain.DestroyWindow();
    frame.DestroyWindow();
}

// The windows a frame owns lie above it, as the system keeps them: the frame's idle time puts back, just above
// it and in their own order, the visible ones that the display's order (taken back by Wine) left under it; a
// hidden one stays where it is.
TEST(MiniFrame, TheFramesIdleTimePutsItsOwnedWindowsBackAboveIt)
{
    CPlainFrame frame;
    ASSERT_TRUE(frame.Create(NULL, _T("Owner"), WS_OVERLAPPEDWINDOW, CRect(-3000, 0, -2700, 200)));
    CRecordingMiniFrame palette, other, hidden;
    ASSERT_TRUE(palette.Create(NULL, _T("Palette"), WS_POPUP | WS_CAPTION | MFS_SYNCACTIVE, CRect(-3000, 300, -2800, 400),
                               &frame));
    ASSERT_TRUE(other.Create(NULL, _T("Other"), WS_POPUP | WS_CAPTION, CRect(-3000, 500, -2800, 600), &frame));
    ASSERT_TRUE(hidden.Create(NULL, _T("Hidden"), WS_POPUP | WS_CAPTION, CRect(-3000, 700, -2800, 800), &frame));
    frame.ShowWindow(SW_SHOWNOACTIVATE);
    palette.ShowWindow(SW_SHOWNOACTIVATE);
    other.ShowWindow(SW_SHOWNOACTIVATE);
    // The order the display handed back: the frame over its windows, the palette still above the other one.
    // The system itself keeps owned windows above, so the order is made while they have no owner.
    CRecordingMiniFrame* owned[] = {&palette, &other, &hidden};
    for (CRecordingMiniFrame* pOwned : owned)
        ::SetWindowLongPtr(pOwned->m_hWnd, GWLP_HWNDPARENT, 0);
    const UINT nFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ::SetWindowPos(frame.m_hWnd, HWND_TOP, 0, 0, 0, 0, nFlags);
    ::SetWindowPos(hidden.m_hWnd, frame.m_hWnd, 0, 0, 0, 0, nFlags);
    ::SetWindowPos(palette.m_hWnd, hidden.m_hWnd, 0, 0, 0, 0, nFlags);
    ::SetWindowPos(other.m_hWnd, palette.m_hWnd, 0, 0, 0, 0, nFlags);
    for (CRecordingMiniFrame* pOwned : owned)
        ::SetWindowLongPtr(pOwned->m_hWnd, GWLP_HWNDPARENT, (LONG_PTR)frame.m_hWnd);
    auto order = [&] {
        std::vector<HWND> shown;
        for (HWND hWnd = ::GetTopWindow(NULL); hWnd != NULL; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
            if (hWnd == frame.m_hWnd || hWnd == palette.m_hWnd || hWnd == other.m_hWnd || hWnd == hidden.m_hWnd)
                shown.push_back(hWnd);
        return shown;
    };
    ASSERT_EQ(std::vector<HWND>({frame.m_hWnd, hidden.m_hWnd, palette.m_hWnd, other.m_hWnd}), order())
        << "the frame over its windows";
    frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(std::vector<HWND>({palette.m_hWnd, other.m_hWnd, frame.m_hWnd, hidden.m_hWnd}), order());
    palette.DestroyWindow();
    other.DestroyWindow();
    hidden.DestroyWindow();
    frame.DestroyWindow();
}

TEST(MiniFrame, AChildMiniFrameHasItsId)
{
    CPlainFrame frame;
    ASSERT_TRUE(frame.Create(NULL, _T("Owner"), WS_OVERLAPPEDWINDOW, CRect(-3000, 0, -2700, 200)));
    CRecordingMiniFrame child;
    ASSERT_TRUE(child.Create(NULL, _T("Child"), WS_CHILD | WS_VISIBLE | WS_CAPTION, CRect(0, 0, 100, 80), &frame,
                             0xE850));
    EXPECT_EQ(child.GetDlgCtrlID(), 0xE850);
    EXPECT_EQ(child.GetParent(), &frame);
    child.DestroyWindow();
    frame.DestroyWindow();
}
} // namespace
