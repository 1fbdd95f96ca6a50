// The toolkit's own scroll bars: geometry and hit codes, the modal tracking loop (auto-repeat, thumb drag,
// Shift+click) through a real scroll-bar window, and the flat, classic, themed and slider looks in a DIB.
#include <gtest/gtest.h>

#include <framework/Gdi.h>

#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/controls/QKVControlScrollBar.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "common/QKVMarkupServices.h"

#include <vector>

namespace
{
// Scroll-bar metrics of the test's choosing.
class CFixedMetrics : public CQKVScrollBarPaintManager
{
public:
    CFixedMetrics(int cxArrow, int cThumb) : CQKVScrollBarPaintManager(NULL)
    {
        m_metrics.cxHScroll = m_metrics.cyVScroll = cxArrow;
        m_metrics.cxVScroll = m_metrics.cyHScroll = 17;
        m_metrics.cThumb = cThumb;
    }
};

class CTestScroll : public CQKVScrollBase
{
public:
    explicit CTestScroll(CQKVScrollBarPaintManager* pPaintManager) : m_pPaintManager(pPaintManager) {}
    BOOL IsScrollBarEnabled() const override { return TRUE; }
    CWnd* GetParentWindow() const override { return NULL; }
    void GetScrollBarRect(CRect& rc) override { rc = m_rc; }
    void GetScrollInfo(SCROLLINFO* psi) override { *psi = m_si; }
    void DoScroll(int, int) override {}
    void RedrawScrollBar() override {}
    CQKVScrollBarPaintManager* GetScrollBarPaintManager() const override { return m_pPaintManager; }

    void Set(CRect rc, BOOL bVert, int nMin, int nMax, int nPage, int nPos)
    {
        m_rc = rc;
        m_spi.fVert = bVert;
        m_si = {sizeof(SCROLLINFO), SIF_ALL, nMin, nMax, (UINT)nPage, nPos, 0};
        RecalcScrollBarInfo();
    }

    CQKVScrollBarPaintManager* m_pPaintManager;
    CRect m_rc;
    SCROLLINFO m_si = {};
};

// The parent of a scroll-bar window: records every scroll command and, like an application, takes the
// tracked position.
class CScrollParent : public cbtest::CTestSite
{
public:
    struct Command
    {
        int nCode;
        int nPos;
        int nRepeatInterval;
        int nLockCount;
        int nTrackPos;
    };

    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_VSCROLL || message == WM_HSCROLL)
        {
            SCROLLINFO si = {sizeof(SCROLLINFO), SIF_TRACKPOS};
            m_bar.SendMessage(SBM_GETSCROLLINFO, 0, (LPARAM)&si);
            m_commands.push_back({LOWORD(wParam), (short)HIWORD(wParam), m_bar.GetRepeatInterval(),
                                  QKVGetThreadMouseManager()->GetLockCount(), si.nTrackPos});
            if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION)
                m_bar.SetScrollPos((short)HIWORD(wParam), FALSE);
            *pResult = 0;
            return TRUE;
        }
        return cbtest::CTestSite::OnWndMsg(message, wParam, lParam, pResult);
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Command& c : m_commands)
            codes.push_back(c.nCode);
        return codes;
    }

    CQKVCommandBarScrollBarCtrl m_bar;
    std::vector<Command> m_commands;
};

// The thumb's tracking area as the markup engine answers it: the bar widened by eight bar widths and
// lengthened by two system thumbs. The command bars reach it only through the table of entry points.
RECT TrackAreaOfTheEngine(const RECT& rcBar, BOOL bVertical)
{
    RECT rc = rcBar;
    if (bVertical)
        ::InflateRect(&rc, 8 * (rc.right - rc.left), 2 * ::GetSystemMetrics(SM_CYVTHUMB));
    else
        ::InflateRect(&rc, 2 * ::GetSystemMetrics(SM_CXHTHUMB), 8 * (rc.bottom - rc.top));
    return rc;
}

class ScrollBarWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pSavedServices = QKVGetMarkupServices();
        services = *pSavedServices;
        services.pfnCalcThumbTrackRect = &TrackAreaOfTheEngine;
        QKVSetMarkupServices(&services);
        CQKVPaintManager::SetTheme(0);
        ASSERT_TRUE(parent.CreateSite(CRect(0, 0, 300, 300), FALSE));
        ASSERT_TRUE(parent.m_bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 17, 200), &parent, 100));
        SCROLLINFO si = {sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 0, 0};
        parent.m_bar.SetScrollInfo(&si, TRUE);
    }
    void Post(UINT message, int x, int y, WPARAM wParam = MK_LBUTTON)
    {
        parent.m_bar.PostMessage(message, wParam, MAKELPARAM(x, y));
    }
    void TearDown() override { QKVSetMarkupServices(pSavedServices); }
    // Presses the left button at (x, y); returns when the tracking loop ends.
    void Press(int x, int y) { parent.m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

    CScrollParent parent;
    const QKV_MARKUP_SERVICES* pSavedServices = NULL;
    QKV_MARKUP_SERVICES services = {};
};

// Holds Shift for the calling thread while alive.
struct CShiftHeld
{
    BYTE saved[256];
    CShiftHeld()
    {
        ::GetKeyboardState(saved);
        BYTE keys[256];
        memcpy(keys, saved, sizeof(keys));
        keys[VK_SHIFT] = 0x80;
        ::SetKeyboardState(keys);
    }
    ~CShiftHeld() { ::SetKeyboardState(saved); }
};
} // namespace

TEST(ScrollBase, GeometryFollowsTheRangeAndTheBarLength)
{
    struct Case
    {
        const char* name;
        CRect rc;
        BOOL bVert;
        int nArrow, nFixedThumb;
        int nMin, nMax, nPage, nPos;
        int pxUpArrow, pxDownArrow, cpxThumb, pxThumbTop, cpx;
    } cases[] = {
        {"top of a long list", CRect(0, 0, 17, 200), TRUE, 17, 0, 0, 99, 10, 0, 17, 183, 17, 17, 149},
        {"scrolled to the end", CRect(0, 0, 17, 200), TRUE, 17, 0, 0, 99, 10, 90, 17, 183, 17, 166, 149},
        {"half way, offset bar", CRect(5, 20, 22, 220), TRUE, 17, 0, 0, 99, 10, 45, 37, 203, 17, 112, 149},
        {"big page", CRect(0, 0, 17, 200), TRUE, 17, 0, 0, 99, 50, 25, 17, 183, 83, 59, 83},
        {"tiny page keeps half an arrow", CRect(0, 0, 17, 200), TRUE, 17, 0, 0, 9999, 1, 0, 17, 183, 8, 17, 158},
        {"no page: thumb as long as an arrow", CRect(0, 0, 17, 200), TRUE, 17, 0, 0, 99, 0, 99, 17, 183, 17, 166, 149},
        {"range equals page: nothing to scroll", CRect(0, 0, 17, 200), TRUE, 17, 0, 0, 9, 10, 0, 17, 183, 166, 16, 0},
        {"bar shorter than two arrows", CRect(0, 0, 17, 20), TRUE, 17, 0, 0, 99, 10, 0, 10, 10, 8, 10, -8},
        {"horizontal", CRect(10, 0, 210, 17), FALSE, 16, 0, 0, 199, 100, 0, 26, 194, 84, 26, 84},
        {"slider: fixed thumb", CRect(0, 0, 200, 16), FALSE, 16, 11, 0, 100, 0, 50, 16, 184, 11, 95, 157},
    };
    for (const Case& c : cases)
    {
        CFixedMetrics metrics(c.nArrow, c.nFixedThumb);
        CTestScroll scroll(&metrics);
        scroll.Set(c.rc, c.bVert, c.nMin, c.nMax, c.nPage, c.nPos);
        const QKV_SCROLLBAR_POSINFO& spi = *scroll.GetScrollBarPosInfo();
        EXPECT_EQ(c.pxUpArrow, spi.pxUpArrow) << c.name;
        EXPECT_EQ(c.pxDownArrow, spi.pxDownArrow) << c.name;
        EXPECT_EQ(c.cpxThumb, spi.cpxThumb) << c.name;
        EXPECT_EQ(c.pxThumbTop, spi.pxThumbTop) << c.name;
        EXPECT_EQ(c.pxThumbTop + c.cpxThumb, spi.pxThumbBottom) << c.name;
        EXPECT_EQ(c.cpx, spi.cpx) << c.name;
    }
}

TEST(ScrollBase, HitCodesAndPositionsFromTheThumb)
{
    CFixedMetrics metrics(17, 0);
    CTestScroll scroll(&metrics);
    scroll.Set(CRect(0, 0, 17, 200), TRUE, 0, 99, 10, 45);   // thumb 92..109
    struct Hit
    {
        int x, y, ht;
    } hits[] = {{8, 0, 60},   {8, 16, 60},  {8, 17, 62}, {8, 91, 62}, {8, 92, 64}, {8, 108, 64},
                {8, 109, 63}, {8, 182, 63}, {8, 183, 61}, {8, 199, 61}, {8, 200, 0}, {17, 100, 0}, {-1, 100, 0}};
    for (const Hit& h : hits)
        EXPECT_EQ(h.ht, scroll.HitTest(CPoint(h.x, h.y))) << h.x << "," << h.y;

    struct Pos
    {
        int px, pos;
    } positions[] = {{0, 0}, {16, 0}, {17, 0}, {91, 45}, {165, 89}, {166, 90}, {300, 90}};
    for (const Pos& p : positions)
        EXPECT_EQ(p.pos, scroll.PosFromThumb(p.px)) << p.px;

    // Without a page the end is the maximum itself.
    scroll.Set(CRect(0, 0, 17, 200), TRUE, 0, 99, 0, 0);
    EXPECT_EQ(99, scroll.PosFromThumb(1000));
}

TEST(ScrollBase, StyleFollowsTheThemeUnlessSet)
{
    struct Case
    {
        int nTheme, nStyle;
    } cases[] = {{0, 2}, {1, 3}, {2, 3}, {5, 5}, {6, 5}, {7, 3}};
    for (const Case& c : cases)
    {
        CQKVPaintManager* pPaintManager = CQKVPaintManager::CreateTheme(c.nTheme);
        CTestScroll scroll(pPaintManager->GetGalleryPaintManager());
        EXPECT_EQ(c.nStyle, scroll.GetScrollBarStyle()) << c.nTheme;
        scroll.SetScrollBarStyle(1);
        EXPECT_EQ(1, scroll.GetScrollBarStyle());
        pPaintManager->InternalRelease();
    }
}

TEST_F(ScrollBarWindow, HeldArrowRepeatsFastAfterTheFirstDelayAndPausesOffTheArrow)
{
    const int nDoubleClick = (int)::GetDoubleClickTime();
    // On the down arrow: one tick inside, out of the arrow, a tick outside, back in, release.
    Post(WM_TIMER, 0, 0, QKV_SCROLLBAR_TIMER_REPEAT);
    Post(WM_MOUSEMOVE, 8, 100);
    parent.m_bar.PostMessage(WM_TIMER, QKV_SCROLLBAR_TIMER_REPEAT, 0);
    Post(WM_MOUSEMOVE, 8, 190);
    Post(WM_LBUTTONUP, 8, 190, 0);
    int nLocksBefore = QKVGetThreadMouseManager()->GetLockCount();
    Press(8, 190);

    ASSERT_EQ((std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}), parent.Codes());
    EXPECT_EQ(nDoubleClick * 4 / 5, parent.m_commands[0].nRepeatInterval) << "the first repeat waits longer";
    EXPECT_EQ(nDoubleClick / 10, parent.m_commands[1].nRepeatInterval);
    EXPECT_EQ(nDoubleClick / 10, parent.m_commands[2].nRepeatInterval) << "back on the arrow: at the fast rate";
    EXPECT_EQ(nLocksBefore + 1, parent.m_commands[1].nLockCount) << "the loop locks the mouse manager";
    EXPECT_EQ(nLocksBefore, QKVGetThreadMouseManager()->GetLockCount());
    EXPECT_FALSE(parent.m_bar.IsScrollBarTracking());
    EXPECT_EQ(NULL, ::GetCapture());
}

TEST_F(ScrollBarWindow, TheRealRepeatTimerKeepsScrollingWhileTheButtonIsHeld)
{
    // Held until the bar's own timer has repeated the line twice, however late a busy machine delivers
    // it; a poll on a timer of its own then releases the button (a posted message comes before any timer).
    struct Release
    {
        static CScrollParent*& Parent()
        {
            static CScrollParent* s_pParent = NULL;
            return s_pParent;
        }
        static ULONGLONG& Start()
        {
            static ULONGLONG s_nStart = 0;
            return s_nStart;
        }
        static void CALLBACK Proc(HWND hWnd, UINT, UINT_PTR nId, DWORD)
        {
            if (Parent()->m_commands.size() < 3 && ::GetTickCount64() - Start() < 30000)
                return;
            ::KillTimer(hWnd, nId);
            ::PostMessage(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(8, 5));
        }
    };
    // The cursor rests on the arrow, so that the moves the system sends keep the repeat going.
    CPoint ptArrow(8, 5);
    parent.m_bar.ClientToScreen(&ptArrow);
    ::SetCursorPos(ptArrow.x, ptArrow.y);
    Release::Parent() = &parent;
    Release::Start() = ::GetTickCount64();
    ::SetTimer(parent.m_bar, 1, 10, Release::Proc);
    Press(8, 5);
    const ULONGLONG nHeld = ::GetTickCount64() - Release::Start();
    const UINT nDoubleClick = ::GetDoubleClickTime();
    EXPECT_EQ((std::vector<int>{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}), parent.Codes())
        << "the press, two repeats, the release";
    // A timer never comes early: the two repeats took the first delay and one fast one at least.
    EXPECT_GE(nHeld + 10, nDoubleClick * 4 / 5 + nDoubleClick / 10);
}

TEST_F(ScrollBarWindow, TrackPartsRepeatPagesUntilTheThumbReachesTheMouse)
{
    // A press below the thumb pages down; the track part ends where the thumb now is.
    Post(WM_LBUTTONUP, 8, 150, 0);
    Press(8, 150);
    EXPECT_EQ((std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}), parent.Codes());
    // A thumb that fills the space between the arrows is not tracked at all.
    SCROLLINFO si = {sizeof(SCROLLINFO), SIF_ALL, 0, 9, 10, 0, 0};
    parent.m_bar.SetScrollInfo(&si, TRUE);
    parent.m_commands.clear();
    Press(8, 100);
    EXPECT_TRUE(parent.m_commands.empty());
}

TEST_F(ScrollBarWindow, ThumbDraggedAwayReturnsAndReleasesAtTheOldPosition)
{
    // Thumb 17..34 at position 0; grabbed at its middle.
    Post(WM_MOUSEMOVE, 8, 100);
    Post(WM_MOUSEMOVE, 100, 101);   // beside the bar, still within the widened tracking area
    Post(WM_MOUSEMOVE, 400, 100);   // far away: back to the start
    Post(WM_LBUTTONUP, 400, 100, 0);
    Press(8, 25);

    const std::vector<CScrollParent::Command>& c = parent.m_commands;
    ASSERT_EQ(6u, c.size());
    EXPECT_EQ(SB_THUMBTRACK, c[0].nCode);
    EXPECT_EQ(0, c[0].nPos) << "a drag reports the current position at once";
    EXPECT_EQ(SB_THUMBTRACK, c[1].nCode);
    EXPECT_EQ(45, c[1].nPos) << "thumb start 92 of a 149-pixel track";
    EXPECT_EQ(45, c[1].nTrackPos) << "SIF_TRACKPOS answers the tracked position";
    EXPECT_EQ(SB_THUMBTRACK, c[2].nCode);
    EXPECT_EQ(46, c[2].nPos);
    EXPECT_EQ(SB_THUMBTRACK, c[3].nCode);
    EXPECT_EQ(0, c[3].nPos) << "dragged away, the thumb goes back";
    EXPECT_EQ(SB_THUMBPOSITION, c[4].nCode);
    EXPECT_EQ(0, c[4].nPos);
    EXPECT_EQ(SB_ENDSCROLL, c[5].nCode);

    // Without the engine the tracking area is the bar itself: just beside it the thumb goes back.
    QKVSetMarkupServices(NULL);
    parent.m_commands.clear();
    Post(WM_MOUSEMOVE, 8, 100);
    Post(WM_MOUSEMOVE, 30, 101);
    Post(WM_LBUTTONUP, 30, 101, 0);
    Press(8, 25);
    ASSERT_EQ(5u, c.size());
    EXPECT_EQ(45, c[1].nPos);
    EXPECT_EQ(0, c[2].nPos);
    EXPECT_EQ(SB_THUMBPOSITION, c[3].nCode);
}

TEST_F(ScrollBarWindow, ShiftClickOnTheTrackOrTheThumbCentresTheThumbUnderTheMouse)
{
    // The thumb lies at 17..34 (position 0); with Shift a press anywhere but on an arrow drags it from its centre.
    static const struct
    {
        int y;
        const char* where;
    } cases[] = {{150, "the track after the thumb"}, {30, "the thumb itself, below its centre"}};
    CShiftHeld shift;
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.where);
        parent.m_bar.SetScrollPos(0, TRUE);
        parent.m_commands.clear();
        Post(WM_LBUTTONUP, 8, t.y, 0);
        Press(8, t.y);
        const std::vector<CScrollParent::Command>& c = parent.m_commands;
        ASSERT_EQ(4u, c.size());
        EXPECT_EQ(SB_THUMBTRACK, c[1].nCode);
        // Thumb start y - 17 / 2 on a 149-pixel track that begins at 17.
        EXPECT_EQ(::MulDiv(90, t.y - 8 - 17, 149), c[1].nPos);
        EXPECT_EQ(SB_THUMBPOSITION, c[2].nCode);
        EXPECT_EQ(c[1].nPos, c[2].nPos);
        EXPECT_EQ(SB_ENDSCROLL, c[3].nCode);
    }
}

TEST_F(ScrollBarWindow, HotPartFollowsTheMouseAndLeaving)
{
    parent.m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(8, 5));
    EXPECT_EQ(qkvScrollBarHitUpArrow, parent.m_bar.GetScrollBarPosInfo()->ht);
    parent.m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(8, 25));
    EXPECT_EQ(qkvScrollBarHitThumb, parent.m_bar.GetScrollBarPosInfo()->ht);
    parent.m_bar.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(qkvScrollBarHitNone, parent.m_bar.GetScrollBarPosInfo()->ht);
}

TEST_F(ScrollBarWindow, FlatAndClassicLooksDrawArrowsTrackAndThumb)
{
    // The track takes the brush the parent's default handling gives (a pattern, aligned like the bar's).
    wndtest::Dib track(17, 200);
    HBRUSH hTrack = (HBRUSH)::DefWindowProc(parent, WM_CTLCOLORSCROLLBAR, (WPARAM)track.dc.GetSafeHdc(), (LPARAM)parent.m_hWnd);
    ASSERT_TRUE(hTrack != NULL);
    ::FillRect(track.dc, CRect(0, 0, 17, 200), hTrack);
    ::GdiFlush();
    COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE), clrLight = ::GetSysColor(COLOR_BTNHIGHLIGHT),
             clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    {
        cbtest::BarPicture flat(&parent.m_bar);
        // Arrow buttons: raised frames around a face with a dark glyph.
        EXPECT_EQ(clrLight, flat.Pixel(0, 0));
        EXPECT_EQ(clrShadow, flat.Pixel(16, 16));
        EXPECT_EQ(clrFace, flat.Pixel(2, 2));
        EXPECT_GT(flat.Count(2, 2, 15, 15, wndtest::IsDark), 3) << "the up glyph";
        EXPECT_GT(flat.Count(2, 185, 15, 198, wndtest::IsDark), 3) << "the down glyph";
        // The thumb (17..34) raised and filled; the track below it in the scroll-bar colour.
        EXPECT_EQ(clrLight, flat.Pixel(0, 17));
        EXPECT_EQ(clrFace, flat.Pixel(8, 25));
        EXPECT_EQ(clrShadow, flat.Pixel(16, 33));
        EXPECT_EQ(track.Pixel(8, 100), flat.Pixel(8, 100));
    }
    parent.m_bar.SetScrollBarStyle(1);
    {
        cbtest::BarPicture classic(&parent.m_bar);
        // DrawEdge's raised edge: the outer top-left line is the light 3-D colour, not the highlight.
        EXPECT_EQ(::GetSysColor(COLOR_3DLIGHT), classic.Pixel(0, 17));
        EXPECT_EQ(clrFace, classic.Pixel(8, 25));
        EXPECT_GT(classic.Count(2, 2, 15, 15, wndtest::IsDark), 3);
    }
    // A disabled bar has no thumb: the track runs from arrow to arrow.
    parent.m_bar.EnableWindow(FALSE);
    cbtest::BarPicture disabled(&parent.m_bar);
    EXPECT_EQ(track.Pixel(8, 25), disabled.Pixel(8, 25));
    EXPECT_EQ(0, disabled.Count(2, 2, 15, 15, wndtest::IsDark)) << "a disabled glyph is drawn in the shadow colour";
}

TEST_F(ScrollBarWindow, ThemedLookDrawsTheVisualStyleParts)
{
    parent.m_bar.SetScrollBarStyle(3);
    CQKVScrollBarPaintManager* pPaintManager = parent.m_bar.GetScrollBarPaintManager();
    ASSERT_TRUE(pPaintManager->GetScrollBarTheme()->IsAppThemed()) << "the prefix's visual style is active";
    cbtest::BarPicture themed(&parent.m_bar);
    parent.m_bar.SetScrollBarStyle(2);
    cbtest::BarPicture flat(&parent.m_bar);
    int nDifferent = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 17; x++)
            nDifferent += themed.Pixel(x, y) != flat.Pixel(x, y) ? 1 : 0;
    EXPECT_GT(nDifferent, 200) << "the style's parts, not the flat look";
    EXPECT_NE(themed.Pixel(1, 1), RGB(1, 2, 3)) << "every part drawn over the background";
}

// The Office 2007 looks are the themed paint managers' own; the base one draws styles 5 and 6 classic.
TEST_F(ScrollBarWindow, TheBasePaintManagerDrawsTheOffice2007StylesClassic)
{
    parent.m_bar.SetScrollBarStyle(1);
    cbtest::BarPicture classic(&parent.m_bar);
    for (int nStyle : {5, 6})
    {
        parent.m_bar.SetScrollBarStyle(nStyle);
        cbtest::BarPicture bar(&parent.m_bar);
        int nDifferent = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 17; x++)
                nDifferent += bar.Pixel(x, y) != classic.Pixel(x, y) ? 1 : 0;
        EXPECT_EQ(0, nDifferent) << nStyle;
    }
}

// With nothing to scroll (minimum = maximum, no page) the bar is enabled and its thumb starts a pixel
// before the track, over the first arrow's edge: it is drawn there.
TEST(ScrollBarPaintManager, AThumbWithNothingToScrollIsDrawn)
{
    CFixedMetrics metrics(17, 0);
    CTestScroll scroll(&metrics);
    scroll.SetScrollBarStyle(2);
    scroll.Set(CRect(0, 0, 17, 200), TRUE, 0, 0, 0, 0);
    const QKV_SCROLLBAR_POSINFO& spi = *scroll.GetScrollBarPosInfo();
    ASSERT_EQ(spi.pxUpArrow - 1, spi.pxThumbTop);
    wndtest::Dib dib(17, 200, RGB(1, 2, 3));
    metrics.DrawScrollBar(&dib.dc, &scroll);
    ::GdiFlush();
    EXPECT_EQ(::GetSysColor(COLOR_BTNHIGHLIGHT), dib.Pixel(8, spi.pxThumbTop));
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dib.Pixel(8, (spi.pxThumbTop + spi.pxThumbBottom) / 2));
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), dib.Pixel(8, spi.pxThumbBottom - 1)) << "the thumb's lower edge";
}

TEST(SliderPaintManager, DrawsButtonsGrooveTicksAndThumb)
{
    CQKVPaintManager* pPaintManager = CQKVPaintManager::CreateTheme(0);
    CQKVSliderPaintManager* pSlider = pPaintManager->GetSliderPaintManager();
    pSlider->RefreshMetrics();
    EXPECT_EQ(11, pSlider->GetFixedThumbLength());
    CTestScroll scroll(pSlider);
    scroll.Set(CRect(0, 0, 200, 16), FALSE, 0, 100, 0, 50);
    const double ticks[] = {0, 25, 150};
    scroll.SetTicks(ticks, 3);
    wndtest::Dib dib(200, 16, RGB(255, 0, 255));
    pSlider->DrawScrollBar(&dib.dc, &scroll);
    ::GdiFlush();

    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW), clrLight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Minus at the first button's centre, plus on the second (a vertical bar too).
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(5, 7));
    EXPECT_NE(RGB(0, 0, 0), dib.Pixel(8, 4)) << "no vertical bar on the minus";
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(192, 4)) << "the plus's vertical bar";
    // The groove: shadow over highlight at (top + bottom - 2) / 2.
    EXPECT_EQ(clrShadow, dib.Pixel(40, 7));
    EXPECT_EQ(clrLight, dib.Pixel(40, 8));
    // Ticks at 0 and 25 of 0..100 over the groove inset by 6; 150 lies outside the range.
    int xStart = 16 + 6, cx = 184 - 6 - xStart;
    EXPECT_EQ(clrShadow, dib.Pixel(xStart - 1, 4));
    EXPECT_EQ(clrLight, dib.Pixel(xStart, 11));
    EXPECT_EQ(clrShadow, dib.Pixel(xStart + cx / 4 - 1, 4));
    // The thumb: a pentagon centred on position 50.
    const QKV_SCROLLBAR_POSINFO& spi = *scroll.GetScrollBarPosInfo();
    int xCentre = (spi.pxThumbTop + spi.pxThumbBottom) / 2;
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dib.Pixel(xCentre, 4));
    EXPECT_EQ(clrShadow, dib.Pixel(xCentre - 4, 3)) << "its outline";
    EXPECT_EQ(RGB(255, 0, 255), dib.Pixel(xCentre - 4, 15)) << "its point narrows at the bottom";
    pPaintManager->InternalRelease();
}

TEST(ScrollBarPaintManager, ArrowGlyphsNeedSixPixels)
{
    wndtest::Dib dib(40, 20);
    CQKVScrollBarPaintManager::DrawArrowGlyph(&dib.dc, CRect(0, 0, 5, 20), FALSE, TRUE, TRUE);
    ::GdiFlush();
    EXPECT_EQ(0, dib.Count(0, 0, 40, 20, wndtest::IsDark));
    CQKVScrollBarPaintManager::DrawArrowGlyph(&dib.dc, CRect(20, 0, 40, 20), FALSE, TRUE, TRUE);
    ::GdiFlush();
    EXPECT_GT(dib.Count(20, 0, 40, 20, wndtest::IsDark), 5);
}
