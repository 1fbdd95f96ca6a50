// Mini frames: popup palettes owned by a frame follow its activation, enabling and showing through
// WM_FLOATSTATUS when they have MFS_SYNCACTIVE (the others are left alone); a mini frame made as a child window.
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
