// The scroll viewer and its bars: which bars a content needs, offsets and commands, the bar's geometry
// and hit codes, and the modal tracking loop driven through a real hidden owner window (auto-repeat on
// its timer, thumb drags that snap back, Shift-clicks, WM_QUIT), and how the bars look.
#include "common/QKVWinThemeWrapper.h"
#include "markup/QKVMarkupControls.h"
#include "markup/QKVMarkupScrollViewer.h"
#include "markup_owner_support.h"
#include "markup_test_support.h"

#include <climits>

namespace
{
const char c_szTall[] = "<ScrollViewer><Border Width='60' Height='1000' Background='Red'/></ScrollViewer>";

CQKVMarkupScrollViewer* Viewer(CMarkupFixture& f, const char* pszText, int cx = 100, int cy = 200)
{
    CQKVMarkupScrollViewer* pViewer = f.ParseAs<CQKVMarkupScrollViewer>(pszText);
    if (pViewer)
    {
        CQKVMarkupDrawingContext dc;
        pViewer->Measure(&dc, cx, cy);
        pViewer->Arrange(Rect(0, 0, cx, cy));
    }
    return pViewer;
}

// Holds the left button (and Shift) in the thread's key state, as GetKeyState reads it.
class CButtonStateScope
{
public:
    CButtonStateScope(BOOL bLeft, BOOL bShift)
    {
        ::GetKeyboardState(m_saved);
        BYTE state[256];
        memcpy(state, m_saved, sizeof(state));
        state[VK_LBUTTON] = bLeft ? 0x80 : 0;
        state[VK_SHIFT] = bShift ? 0x80 : 0;
        ::SetKeyboardState(state);
    }
    ~CButtonStateScope() { ::SetKeyboardState(m_saved); }

private:
    BYTE m_saved[256];
};

// The repeat test's script, run from a 10 ms timer on the owner window while the scroll bar's loop
// pumps: it holds the arrow until the repeats it waits for have come, however late a busy machine
// delivers the timers, then moves the pointer off the arrow and back. Posted messages come before
// any timer, so a move posted here is handled before the next repeat could be.
struct CSample
{
    DWORD dwTime;   // milliseconds since the press
    int nOffset;
    UINT nDelay;
};
struct CRepeatScript
{
    std::vector<CSample> samples;
    std::vector<CSample> marks;   // what the probe window saw when its marker came through the loop
    size_t nAway = 0, nBack = 0, nEnd = 0;   // indexes of the samples that posted each step
    int nPhase = 0;               // 0 held, 1 off the arrow, 2 back on it, 3 released
    DWORD dwStart = 0;
    HWND hwndProbe = NULL;
};
CRepeatScript g_repeat;
CQKVMarkupScrollViewer* g_pViewer = NULL;
const int c_nLine = 16;

CSample SampleNow()
{
    CQKVMarkupScrollBar* pBar = g_pViewer->GetScrollBar(1);
    return CSample{::GetTickCount() - g_repeat.dwStart, g_pViewer->GetOffset(1), pBar->GetRepeatDelay()};
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
    {
        g_repeat.marks.push_back(SampleNow());
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void CALLBACK SampleTimer(HWND hwnd, UINT, UINT_PTR, DWORD)
{
    CRepeatScript& r = g_repeat;
    const CSample sample = SampleNow();
    r.samples.push_back(sample);
    auto post = [hwnd](UINT message, int x, int y) { ::PostMessageW(hwnd, message, 0, MAKELPARAM(x, y)); };
    if (r.nPhase == 3)
        return;
    if (sample.dwTime > 30000)   // the repeats never came: end the loop, the checks then fail
    {
        post(WM_LBUTTONUP, 390, 190);
        r.nPhase = 3;
        return;
    }
    switch (r.nPhase)
    {
    case 0:   // on the arrow until three repeats have followed the press
        if (sample.nOffset >= 4 * c_nLine)
        {
            post(WM_MOUSEMOVE, 200, 100);
            r.nAway = r.samples.size() - 1;
            r.nPhase = 1;
        }
        break;
    case 1:   // off it for six repeat periods at least
        if (sample.dwTime - r.samples[r.nAway].dwTime >= 300)
        {
            post(WM_MOUSEMOVE, 390, 190);
            ::PostMessageW(r.hwndProbe, WM_APP, 0, 0);
            r.nBack = r.samples.size() - 1;
            r.nPhase = 2;
        }
        break;
    case 2:   // back on it until two more repeats; then off, on and up at once
        if (sample.nOffset >= r.samples[r.nBack].nOffset + 3 * c_nLine)
        {
            post(WM_MOUSEMOVE, 200, 100);
            post(WM_MOUSEMOVE, 390, 190);
            ::PostMessageW(r.hwndProbe, WM_APP, 0, 0);
            post(WM_LBUTTONUP, 390, 190);
            r.nEnd = r.samples.size() - 1;
            r.nPhase = 3;
        }
        break;
    }
}
} // namespace

TEST(MarkupScrollViewer, BarsOnDemand)
{
    CMarkupFixture f;
    // Short content with vertical Auto: no bar; tall: a bar taking its width from the viewport.
    CQKVMarkupScrollViewer* pShort = Viewer(
        f, "<ScrollViewer VerticalScrollBarVisibility='Auto'><Border Width='50' Height='100'/></ScrollViewer>");
    CQKVMarkupScrollViewer* pTall = Viewer(
        f, "<ScrollViewer VerticalScrollBarVisibility='auto'><Border Height='1000'/></ScrollViewer>");
    ASSERT_TRUE(pShort && pTall);
    EXPECT_EQ(NULL, pShort->GetScrollBar(1));
    EXPECT_EQ(1, pShort->GetVisualChildrenCount());
    ASSERT_TRUE(pTall->GetScrollBar(1) != NULL);
    EXPECT_EQ(pTall, pTall->GetScrollBar(1)->GetLogicalParent());
    EXPECT_EQ(17, pTall->GetScrollBar(1)->GetDesiredSize().cx);
    EXPECT_EQ("0,0,83,1000", RectText(pTall->GetContent()->GetFinalRect()));
    EXPECT_EQ("83,0,100,200", RectText(pTall->GetScrollBar(1)->GetFinalRect()));
    EXPECT_TRUE(pTall->GetScrollBar(1)->IsScrollable());
    EXPECT_EQ(999, pTall->GetScrollBar(1)->GetScrollInfo().nMax);
    EXPECT_EQ(200u, pTall->GetScrollBar(1)->GetScrollInfo().nPage);

    // Visible by default: a bar even for short content, but disabled and without a thumb.
    CQKVMarkupScrollViewer* pVisible = Viewer(f, "<ScrollViewer><Border Height='50'/></ScrollViewer>");
    ASSERT_TRUE(pVisible != NULL);
    ASSERT_TRUE(pVisible->GetScrollBar(1) != NULL);
    EXPECT_FALSE(pVisible->GetScrollBar(1)->IsScrollable());
    EXPECT_EQ(0, pVisible->GetScrollBar(1)->HitTest(5, 100));
    EXPECT_EQ(NULL, pVisible->GetScrollBar(0));
    EXPECT_EQ(NULL, pVisible->GetGripper());

    // Both bars and the gripper between them; disabling one drops it and its offset.
    CQKVMarkupScrollViewer* pBoth = Viewer(
        f, "<ScrollViewer HorizontalScrollBarVisibility='Visible'><Border Width='500' Height='1000'/></ScrollViewer>");
    ASSERT_TRUE(pBoth != NULL);
    ASSERT_TRUE(pBoth->GetScrollBar(0) && pBoth->GetScrollBar(1) && pBoth->GetGripper());
    EXPECT_EQ(4, pBoth->GetVisualChildrenCount());
    EXPECT_EQ("0,183,83,200", RectText(pBoth->GetScrollBar(0)->GetFinalRect()));
    EXPECT_EQ("83,183,100,200", RectText(pBoth->GetGripper()->GetFinalRect()));
    pBoth->SetOffset(0, 30);
    EXPECT_EQ(30, pBoth->GetOffset(0));
    EXPECT_EQ("-30,0,470,1000", RectText(pBoth->GetContent()->GetFinalRect()));
    pBoth->SetValue(CQKVMarkupScrollViewer::m_pHorizontalScrollBarVisibilityProperty,
                    QKVMarkupCreateEnumValue(CQKVMarkupScrollViewer::scrollDisabled));
    EXPECT_EQ(NULL, pBoth->GetScrollBar(0));
    EXPECT_EQ(NULL, pBoth->GetGripper());
    EXPECT_EQ(0, pBoth->GetOffset(0));

    // No content: nothing asked, no bars.
    CQKVMarkupScrollViewer* pEmpty = Viewer(f, "<ScrollViewer/>");
    ASSERT_TRUE(pEmpty != NULL);
    EXPECT_EQ(0, pEmpty->GetDesiredSize().cx);
    EXPECT_EQ(NULL, pEmpty->GetScrollBar(1));
}

TEST(MarkupScrollViewer, TheGripperIsWhereItPaints)
{
    CMarkupFixture f;
    CQKVMarkupScrollViewer* pViewer = f.ParseAs<CQKVMarkupScrollViewer>(
        "<ScrollViewer HorizontalScrollBarVisibility='Visible'><Border Width='500' Height='1000' Background='#FFFFC0'>"
        "<Button HorizontalAlignment='Left' VerticalAlignment='Top' Margin='2'>OK</Button></Border></ScrollViewer>");
    ASSERT_TRUE(pViewer != NULL) << f.Error();
    // Painted with a clip that leaves out all but the bottom-right corner.
    wndtest::Dib dib(100, 200);
    ::IntersectClipRect(dib.dc, 83, 183, 100, 200);
    RECT rc = Rect(0, 0, 100, 200);
    QKVMarkupRenderElement(pViewer, dib.dc, &rc);
    ASSERT_TRUE(pViewer->GetGripper() != NULL);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dib.Pixel(90, 190));
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dib.Pixel(99, 199));

    // The mouse in the top-left corner reaches the button there; in the bottom-right, the gripper.
    CQKVMarkupObject* pHit = pViewer->InputHitTest(5, 5);
    while (pHit && !pHit->IsKindOf(CQKVMarkupButton::GetMarkupType()))
        pHit = pHit->GetLogicalParent();
    EXPECT_TRUE(pHit != NULL) << "the button gets the mouse";
    EXPECT_EQ((CQKVMarkupInputElement*)pViewer->GetGripper(), pViewer->InputHitTest(90, 190));
}

TEST(MarkupScrollViewer, OffsetsAndCommands)
{
    CMarkupFixture f;
    CQKVMarkupScrollViewer* pViewer = Viewer(f, c_szTall);
    ASSERT_TRUE(pViewer != NULL);
    EXPECT_EQ(800, pViewer->GetScrollLimit(1));
    EXPECT_EQ(0, pViewer->GetScrollLimit(0));
    struct
    {
        int nCommand;
        int nPosition;
        int nOffset;   // after the command
    } steps[] = {
        {SB_LINEDOWN, 0, 16},  {SB_LINEDOWN, 0, 32},     {SB_LINEUP, 0, 16},   {SB_LINEUP, 0, 0},
        {SB_LINEUP, 0, 0},     {SB_PAGEDOWN, 0, 200},    {SB_PAGEDOWN, 0, 400}, {SB_PAGEUP, 0, 200},
        {SB_BOTTOM, 0, 800},   {SB_LINEDOWN, 0, 800},    {SB_PAGEDOWN, 0, 800}, {SB_THUMBTRACK, 123, 123},
        {SB_THUMBPOSITION, 5000, 800}, {SB_ENDSCROLL, 0, 800}, {SB_TOP, 0, 0},  {SB_THUMBTRACK, -5, 0},
    };
    for (const auto& step : steps)
    {
        pViewer->Scroll(1, step.nCommand, step.nPosition);
        EXPECT_EQ(step.nOffset, pViewer->GetOffset(1)) << "command " << step.nCommand;
    }
    // The content follows the offset; the horizontal commands go nowhere without a bar.
    pViewer->Scroll(1, SB_LINEDOWN, 0);
    EXPECT_EQ(-16, pViewer->GetContent()->GetFinalRect().top);
    pViewer->Scroll(0, SB_LINEDOWN, 0);
    EXPECT_EQ(0, pViewer->GetOffset(0));

    // The wheel: 48 per notch, towards the user is down.
    CQKVMarkupMouseWheelEventArgs* pWheel = new CQKVMarkupMouseWheelEventArgs(pViewer, NULL, 0, 0, -120);
    pViewer->OnMouseWheel(pWheel);
    EXPECT_TRUE(pWheel->m_bHandled);
    EXPECT_EQ(64, pViewer->GetOffset(1));
    pWheel->m_nDelta = 120;
    pViewer->OnMouseWheel(pWheel);
    EXPECT_EQ(16, pViewer->GetOffset(1));
    pWheel->Release();

    // Scrolled to the bottom, then a taller viewport: the content's bottom meets the viewport's.
    pViewer->Scroll(1, SB_BOTTOM, 0);
    CQKVMarkupDrawingContext dc;
    pViewer->Measure(&dc, 100, 300);
    pViewer->Arrange(Rect(0, 0, 100, 300));
    EXPECT_EQ(700, pViewer->GetOffset(1));
    EXPECT_EQ(-700, pViewer->GetContent()->GetFinalRect().top);

    // Before the first arrange an offset is not limited.
    CQKVMarkupScrollViewer* pFresh = f.ParseAs<CQKVMarkupScrollViewer>(c_szTall);
    ASSERT_TRUE(pFresh != NULL);
    pFresh->SetOffset(1, 5000);
    EXPECT_EQ(5000, pFresh->GetOffset(1));
    pFresh->SetOffset(1, -3);
    EXPECT_EQ(0, pFresh->GetOffset(1));
}

// The window's wheel goes through the context to the element under the mouse and up its chain of
// parents until one takes it: the content passes it on and the viewer around it scrolls.
TEST(MarkupScrollViewer, TheWindowsWheelScrollsTheViewerUnderTheMouse)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupScrollViewer* pViewer = f.ParseAs<CQKVMarkupScrollViewer>(c_szTall);
    ASSERT_TRUE(pViewer != NULL);
    LayOut(pViewer);
    g_pRoot = pViewer;
    wnd.Move(190, 50);   // over the content, centred in the viewport
    ASSERT_EQ(pViewer->GetContent(), f.Context()->GetMouseOverElement());

    EXPECT_EQ(1, wnd.Send(WM_MOUSEWHEEL, 190, 50, MAKEWPARAM(0, (WORD)-120)));
    EXPECT_EQ(48, pViewer->GetOffset(1));
    EXPECT_EQ(1, wnd.Send(WM_MOUSEWHEEL, 190, 50, MAKEWPARAM(0, 120)));
    EXPECT_EQ(0, pViewer->GetOffset(1));

    // With nothing under the mouse the wheel is not the markup's.
    wnd.Send(WM_MOUSELEAVE);
    EXPECT_EQ(0, wnd.Send(WM_MOUSEWHEEL, 190, 50, MAKEWPARAM(0, (WORD)-120)));
    EXPECT_EQ(0, pViewer->GetOffset(1));
}

TEST(MarkupScrollViewer, BarGeometryAndHitCodes)
{
    CMarkupFixture f;
    CQKVMarkupScrollViewer* pViewer = Viewer(f, c_szTall);
    ASSERT_TRUE(pViewer != NULL);
    CQKVMarkupScrollBar* pBar = pViewer->GetScrollBar(1);
    const QKV_MARKUP_SCROLLBARPOSINFO& info = pBar->GetPosInfo();
    // 200 long, arrows of 17; the thumb is 166 * 200 / 1000.
    EXPECT_EQ(17, info.nArrow1End);
    EXPECT_EQ(183, info.nArrow2Start);
    EXPECT_EQ(33, info.nThumbSize);
    EXPECT_EQ(17, info.nTrackStart);
    EXPECT_EQ(133, info.nFreeTrack);
    EXPECT_EQ(17, info.nThumbStart);
    pViewer->SetOffset(1, 400);
    EXPECT_EQ(17 + ::MulDiv(400, 133, 800), info.nThumbStart);
    EXPECT_EQ(info.nThumbStart + 33, info.nThumbEnd);
    struct
    {
        int y;
        int nHit;
    } hits[] = {{0, 60}, {16, 60}, {17, 62}, {83, 62}, {84, 64}, {116, 64}, {117, 63}, {182, 63}, {183, 61}, {199, 61}, {200, 0}};
    for (const auto& h : hits)
        EXPECT_EQ(h.nHit, pBar->HitTest(8, h.y)) << h.y;
    EXPECT_EQ(0, pBar->HitTest(17, 100));
    EXPECT_EQ(0, pBar->GetPosFromThumb(3));
    EXPECT_EQ(::MulDiv(800, 66, 133), pBar->GetPosFromThumb(17 + 66));
    EXPECT_EQ(800, pBar->GetPosFromThumb(17 + 133));

    // The thumb-tracking rectangle: eight bar widths across, twice the thumb metric along.
    RECT rcBar = Rect(0, 0, 17, 200);
    int cyThumb = ::GetSystemMetrics(SM_CYVTHUMB), cxThumb = ::GetSystemMetrics(SM_CXHTHUMB);
    EXPECT_EQ(RectText(Rect(-136, -2 * cyThumb, 153, 200 + 2 * cyThumb)), RectText(CalcThumbTrackRect(rcBar, TRUE)));
    RECT rcHorizontal = Rect(10, 50, 110, 67);
    EXPECT_EQ(RectText(Rect(10 - 2 * cxThumb, 50 - 136, 110 + 2 * cxThumb, 67 + 136)),
              RectText(CalcThumbTrackRect(rcHorizontal, FALSE)));
}

TEST(MarkupScrollViewer, HeldArrowRepeatsThroughTheModalLoop)
{
    const UINT nDoubleClick = ::GetDoubleClickTime();
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupScrollViewer* pViewer = f.ParseAs<CQKVMarkupScrollViewer>(
        "<ScrollViewer><Border Height='100000'/></ScrollViewer>");
    ASSERT_TRUE(pViewer != NULL);
    LayOut(pViewer);
    g_pRoot = pViewer;
    g_pViewer = pViewer;
    g_repeat = CRepeatScript();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = ::GetModuleHandleW(NULL);
    wc.lpszClassName = L"MarkupScrollRepeatProbe";
    ::RegisterClassW(&wc);
    g_repeat.hwndProbe = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
    ASSERT_TRUE(g_repeat.hwndProbe != NULL);
    // The probe's first marker is the first message the loop takes: what the press itself did.
    ::PostMessageW(g_repeat.hwndProbe, WM_APP, 0, 0);
    ::SetTimer(wnd, 1, 10, SampleTimer);
    wnd.Move(390, 190);
    g_repeat.dwStart = ::GetTickCount();
    wnd.Send(WM_LBUTTONDOWN, 390, 190);   // returns when the loop ends
    ::KillTimer(wnd, 1);
    ::DestroyWindow(g_repeat.hwndProbe);
    EXPECT_EQ(NULL, f.Context()->GetCapturedElement());
    EXPECT_FALSE(pViewer->GetScrollBar(1)->IsTracking());
    const CRepeatScript& r = g_repeat;
    ASSERT_EQ(3u, r.marks.size());
    ASSERT_EQ(3, r.nPhase);
    ASSERT_GT(r.nEnd, r.nBack) << "the held arrow stopped repeating";

    // One line at once, the first repeat waiting 4/5 of the double-click time.
    EXPECT_EQ(c_nLine, r.marks[0].nOffset);
    EXPECT_EQ(nDoubleClick * 4 / 5, r.marks[0].nDelay);
    // Then one every tenth of it. A timer never comes early, so the n-th repeat is seen no sooner
    // than its time; a busy machine only makes it later.
    for (size_t i = 0; i <= r.nAway; i++)
    {
        const CSample& s = r.samples[i];
        const int nRepeats = s.nOffset / c_nLine - 1;
        if (nRepeats == 0)
        {
            EXPECT_EQ(nDoubleClick * 4 / 5, s.nDelay) << i;
            continue;
        }
        EXPECT_EQ(nDoubleClick / 10, s.nDelay) << i;
        EXPECT_GE(s.dwTime + 10, nDoubleClick * 4 / 5 + (nRepeats - 1) * (nDoubleClick / 10)) << i;
    }
    // Off the arrow nothing scrolls, for as long as the pointer stays away.
    const int nAway = r.samples[r.nAway].nOffset;
    for (size_t i = r.nAway; i <= r.nBack; i++)
        EXPECT_EQ(nAway, r.samples[i].nOffset) << i;
    // Back on it, a line at once (before any timer), then repeats at the fast rate.
    EXPECT_EQ(nAway + c_nLine, r.marks[1].nOffset);
    EXPECT_EQ(nDoubleClick / 10, r.marks[1].nDelay);
    // Off and on again with the release behind it: exactly the one line of coming back.
    const int nLast = r.samples[r.nEnd].nOffset;
    EXPECT_EQ(nLast + c_nLine, r.marks[2].nOffset);
    EXPECT_EQ(r.marks[2].nOffset, pViewer->GetOffset(1)) << "nothing scrolls after the release";
}

TEST(MarkupScrollViewer, ThumbDragsSnapBackAndShiftCentres)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupScrollViewer* pViewer = f.ParseAs<CQKVMarkupScrollViewer>(c_szTall);
    ASSERT_TRUE(pViewer != NULL);
    LayOut(pViewer);
    g_pRoot = pViewer;
    CQKVMarkupScrollBar* pBar = pViewer->GetScrollBar(1);
    ASSERT_TRUE(pBar != NULL);
    {
        CButtonStateScope held(TRUE, FALSE);
        // The thumb (17..50) grabbed at 30 and dragged 50 pixels down.
        wnd.Move(390, 30);
        ::PostMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(390, 80));
        ::PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(390, 80));
        wnd.Send(WM_LBUTTONDOWN, 390, 30);
        EXPECT_EQ(pBar->GetPosFromThumb(67), pViewer->GetOffset(1));
        EXPECT_EQ(67, pBar->GetPosInfo().nThumbStart);
        int nDragged = pViewer->GetOffset(1);
        EXPECT_GT(nDragged, 250);

        // Dragged on, then far away from the bar: the thumb snaps back to where this drag began.
        ::PostMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(390, 120));
        ::PostMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(383 - 17 * 9, 120));
        ::PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(383 - 17 * 9, 120));
        wnd.Send(WM_LBUTTONDOWN, 390, 80);
        EXPECT_EQ(nDragged, pViewer->GetOffset(1));
        EXPECT_EQ(67, pBar->GetPosInfo().nThumbStart);

        // The left button found released ends a drag as a button-up does.
        ::PostMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(390, 70));
        CButtonStateScope released(FALSE, FALSE);
        wnd.Send(WM_LBUTTONDOWN, 390, 80);
        EXPECT_FALSE(pBar->IsTracking());
        MSG msg;
        while (::PeekMessageW(&msg, wnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        {
        }
    }
    {
        // Shift on the track, or on the thumb (17..50) itself: the thumb jumps to be centred under the mouse.
        CButtonStateScope shifted(TRUE, TRUE);
        for (int y : {150, 40})
        {
            pViewer->SetOffset(1, 0);
            ::PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(390, y));
            wnd.Send(WM_LBUTTONDOWN, 390, y);
            EXPECT_EQ(y - 33 / 2, pBar->GetPosInfo().nThumbStart) << y;
            EXPECT_EQ(pBar->GetPosFromThumb(y - 33 / 2), pViewer->GetOffset(1)) << y;
        }
    }
    {
        // A page area without Shift pages once per press.
        pViewer->SetOffset(1, 0);
        CButtonStateScope held(TRUE, FALSE);
        ::PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(390, 150));
        wnd.Send(WM_LBUTTONDOWN, 390, 150);
        EXPECT_EQ(200, pViewer->GetOffset(1));
        // WM_QUIT ends the loop and is posted again for the loop outside.
        ::PostQuitMessage(7);
        wnd.Send(WM_LBUTTONDOWN, 390, 190);
        EXPECT_FALSE(pBar->IsTracking());
        MSG msg;
        ASSERT_TRUE(::PeekMessageW(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(7u, msg.wParam);
        EXPECT_EQ(216, pViewer->GetOffset(1));
    }
}

TEST(MarkupScrollViewer, Looks)
{
    CMarkupFixture f;
    const char* pszText = "<ScrollViewer HorizontalScrollBarVisibility='Visible'><Border Width='500' Height='1000' "
                          "Background='#FFFFC0'/></ScrollViewer>";
    wndtest::Dib themed(120, 120), classic(120, 120);
    CQKVMarkupUIElement* pThemed = f.Parse(pszText);
    ASSERT_TRUE(pThemed != NULL);
    RECT rc = Rect(0, 0, 120, 120);
    QKVMarkupRenderElement(pThemed, themed.dc, &rc);
    SavePicture(themed, "scroll_themed");
    {
        CQKVWinThemeWrapper::CSharedData none(NULL, 0x60000);
        CQKVWinThemeWrapper::CSharedData* pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&none);
        CQKVMarkupUIElement* pClassic = f.Parse(pszText);
        ASSERT_TRUE(pClassic != NULL);
        QKVMarkupRenderElement(pClassic, classic.dc, &rc);
        CQKVWinThemeWrapper::SetSharedDataOverride(pOld);
    }
    SavePicture(classic, "scroll_classic");
    // The content in the viewport, the gripper square in the corner, the bars along the edges.
    for (wndtest::Dib* pDib : {&themed, &classic})
    {
        EXPECT_EQ(RGB(0xFF, 0xFF, 0xC0), pDib->Pixel(50, 50));
        EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), pDib->Pixel(110, 110));
        EXPECT_NE(RGB(0xFF, 0xFF, 0xC0), pDib->Pixel(110, 50));
        EXPECT_NE(RGB(0xFF, 0xFF, 0xC0), pDib->Pixel(50, 110));
    }
    // The classic thumb is the button face with raised edges at the top of the track.
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), classic.Pixel(111, 20));
    int nDifferent = 0;
    for (int y = 0; y < 103; y++)
        nDifferent += themed.Pixel(110, y) != classic.Pixel(110, y);
    EXPECT_GT(nDifferent, 0);
}

namespace
{
// A visual style that knows scroll bars alone and writes down each part it is asked to draw.
struct CScrollBarStyle
{
    struct CPart
    {
        int nPart, nState;
        RECT rc;
    };
    static std::vector<CPart> s_parts;
    static HTHEME WINAPI Open(HWND, LPCWSTR pszClassList)
    {
        return wcscmp(pszClassList, L"SCROLLBAR") == 0 ? (HTHEME)(UINT_PTR)0x5C01 : NULL;
    }
    static HRESULT WINAPI Close(HTHEME) { return S_OK; }
    static BOOL WINAPI IsThemed() { return TRUE; }
    static HRESULT WINAPI Draw(HTHEME, HDC, int nPart, int nState, const RECT* pRect, const RECT*)
    {
        s_parts.push_back({nPart, nState, *pRect});
        return S_OK;
    }

    CQKVWinThemeWrapper::CSharedData data{NULL, 0x60000};
    CQKVWinThemeWrapper::CSharedData* pOld;
    CScrollBarStyle()
    {
        typedef CQKVWinThemeWrapper::CSharedData D;
        data.m_rgpfn[D::slotOpenThemeData] = (FARPROC)&Open;
        data.m_rgpfn[D::slotCloseThemeData] = (FARPROC)&Close;
        data.m_rgpfn[D::slotIsAppThemed] = (FARPROC)&IsThemed;
        data.m_rgpfn[D::slotDrawThemeBackground] = (FARPROC)&Draw;
        pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&data);
        s_parts.clear();
    }
    ~CScrollBarStyle() { CQKVWinThemeWrapper::SetSharedDataOverride(pOld); }
};
std::vector<CScrollBarStyle::CPart> CScrollBarStyle::s_parts;
} // namespace

// A bar that cannot scroll has no thumb; its whole track is then the area after the thumb's place at the
// track's start, drawn once as the upper track part (the area before the thumb is empty).
TEST(MarkupScrollViewer, AThumblessTrackIsTheAreaAfterTheThumb)
{
    CScrollBarStyle style;
    CMarkupFixture f;
    CQKVMarkupScrollViewer* pViewer =
        Viewer(f, "<ScrollViewer VerticalScrollBarVisibility='Visible'><Border Height='50'/></ScrollViewer>");
    ASSERT_TRUE(pViewer != NULL);
    CQKVMarkupScrollBar* pBar = pViewer->GetScrollBar(1);
    ASSERT_TRUE(pBar != NULL);
    const QKV_MARKUP_SCROLLBARPOSINFO& info = pBar->GetPosInfo();
    wndtest::Dib dib(100, 200);
    RECT rc = Rect(0, 0, 100, 200);
    QKVMarkupRenderElement(pViewer, dib.dc, &rc);
    std::vector<std::string> tracks;
    for (const CScrollBarStyle::CPart& part : CScrollBarStyle::s_parts)
    {
        if (part.nPart >= 4 && part.nPart <= 7)
            tracks.push_back(std::to_string(part.nPart) + " " + std::to_string(part.nState) + " " + RectText(part.rc));
    }
    const std::string strTrack =
        "7 4 " + RectText(Rect(info.nAcrossStart, info.nArrow1End, info.nAcrossEnd, info.nArrow2Start));
    EXPECT_EQ(std::vector<std::string>{strTrack}, tracks);
}

namespace
{
CQKVMarkupUIElement* g_pDropped = NULL;
DWORD g_nLeftWhenDropped = 0;

// An owner's timer that drops the whole tree while the bar's loop runs, then lets the button go.
void CALLBACK DropTreeTimer(HWND hwnd, UINT, UINT_PTR nId, DWORD)
{
    ::KillTimer(hwnd, nId);
    g_pRoot = NULL;
    g_nLeftWhenDropped = QKVMarkupReleaseElement(&g_pDropped);
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(390, 190));
}
} // namespace

TEST(MarkupScrollViewer, TreeDroppedDuringTheLoopLivesUntilItEnds)
{
    COwnerWindow wnd;
    CQKVMarkupContext* pContext = QKVMarkupCreateContext(wnd);
    g_pDropped = QKVMarkupParseText(pContext, "<ScrollViewer><Border Height='1000'/></ScrollViewer>");
    ASSERT_TRUE(g_pDropped != NULL);
    LayOut(g_pDropped);
    g_pRoot = g_pDropped;
    ::SetTimer(wnd, 2, 20, DropTreeTimer);
    wnd.Move(390, 190);
    wnd.Send(WM_LBUTTONDOWN, 390, 190);   // the loop ends with the release the timer posted
    EXPECT_EQ(NULL, g_pDropped);
    EXPECT_GE(g_nLeftWhenDropped, 1u);   // the loop and the routing of the press keep the tree
    EXPECT_EQ(NULL, pContext->GetCapturedElement());
    // The tree went with the loop's own references: only the caller's reference to the context is left.
    EXPECT_EQ(1u, pContext->GetRefCount());
    QKVMarkupReleaseContext(&pContext);
}
