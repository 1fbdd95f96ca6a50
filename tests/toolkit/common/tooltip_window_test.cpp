// The toolkit's tooltip windows: delays, the clicked-tool rule, placement at the work-area edges, layout of
// title and image, the backgrounds, the mouse hook, tool texts, the markup tip falling back to plain text
// and the HTML tip showing nothing without a browser.
#include "common/QKVToolTipContextToolTip.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVMarkupServices.h"
#include "common/QKVMonitorHelper.h"
#include "imagemanager_test_support.h"
#include "window_test_support.h"

#include <framework/Clock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using wndtest::Dib;

namespace
{
const UINT IDS_ORANGE = 9909;   // a string of the toolkit's resources

// A host whose tools the tests register directly; it answers TTN_GETDISPINFO.
class CHost : public CWnd
{
public:
    int nCallbacks = 0;
    LPCTSTR lpszCallbackText = _T("From callback");
    // Zero makes the host answer with lpszCallbackText. Any other value is sent as a string id of
    // this module, so a test switches between the two kinds of answer by setting this one field.
    UINT nCallbackStringId = 0;
    int nShowNotifications = 0;

protected:
    // Answers as the owner of the tools: it fills in texts and counts what it was asked. Returning
    // TRUE tells the framework the notification is handled, and a result of 0 to TTN_SHOW leaves
    // the tip where it placed itself.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        NMHDR* pHdr = (NMHDR*)lParam;
        if (pHdr->code == TTN_GETDISPINFO)
        {
            nCallbacks++;
            NMTTDISPINFO* pInfo = (NMTTDISPINFO*)lParam;
            if (nCallbackStringId != 0)
            {
                // MAKEINTRESOURCE puts only the id into the pointer, so hinst has to name the
                // module whose string table holds it.
                pInfo->lpszText = MAKEINTRESOURCE(nCallbackStringId);
                pInfo->hinst = ::GetModuleHandle(NULL);
            }
            else
            {
                pInfo->lpszText = (LPTSTR)lpszCallbackText;
            }
        }
        else if (pHdr->code == TTN_SHOW)
        {
            nShowNotifications++;
        }
        *pResult = 0;
        return TRUE;
    }
};

class ToolTipWindowTest : public ::testing::Test
{
protected:
    CQKVToolTipContext context;
    CHost host;
    std::unique_ptr<CQKVToolTipContextToolTip> tip;
    // Tick count the tests control. It stands still until AdvanceTicks moves it, so the reshow
    // checks do not depend on how fast the machine runs.
    ULONGLONG nTicks = 1000000;

    // The host window has to exist before MakeTip, which passes it to Create as the tip's parent.
    void SetUp() override
    {
        ASSERT_TRUE(wndtest::CreateShownPopup(&host, CRect(200, 200, 500, 300)));
        MakeTip(new CQKVToolTipContextToolTip(&context), TTS_ALWAYSTIP | TTS_NOPREFIX);
        AfxSetTickCountOverride(&nTicks);
    }
    // The clock override goes first because it was given the address of a member of this fixture.
    // The tip goes before the host window it was created on.
    void TearDown() override
    {
        AfxSetTickCountOverride(nullptr);
        tip.reset();
        host.DestroyWindow();
    }
    // Takes ownership of pTip and deletes the previous tip together with its tools, so a test that
    // calls this again must also add its tools again. The tip is activated here because an
    // inactive one ignores relayed mouse messages.
    void MakeTip(CQKVToolTipContextToolTip* pTip, DWORD dwStyle)
    {
        tip.reset(pTip);
        ASSERT_TRUE(tip->Create(&host, dwStyle));
        tip->SendMessage(TTM_ACTIVATE, TRUE);
    }
    // Registers a rectangle in the host's client coordinates. An extension travels in lParam,
    // which belongs to the structure only from the V2 size on; without one the V1 size is sent,
    // which ends before lParam.
    void AddTool(UINT_PTR nID, CRect rc, LPCTSTR lpszText, QKV_TOOLTIP_EXTENSION* pExt = NULL)
    {
        TOOLINFO ti = {};
        ti.cbSize = pExt ? TTTOOLINFO_V2_SIZE : TTTOOLINFO_V1_SIZE;
        ti.hwnd = host.m_hWnd;
        ti.uId = nID;
        ti.rect = rc;
        ti.lpszText = (LPTSTR)lpszText;
        ti.lParam = (LPARAM)pExt;
        ASSERT_TRUE(tip->SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti));
    }
    // Moves the real system cursor and tells the tip nothing. Tests use it alone to put the mouse
    // somewhere the tip has not heard of yet.
    void SetCursorTo(CWnd* pWnd, int x, int y)
    {
        CPoint pt(x, y);
        pWnd->ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
    }
    // Plays the part of a host that passes its mouse messages on. The message carries the cursor's
    // present position, so SetCursorTo has to come first, as MoveTo does it.
    void Relay(UINT message = WM_MOUSEMOVE)
    {
        MSG msg = {};
        msg.hwnd = host.m_hWnd;
        msg.message = message;
        ::GetCursorPos(&msg.pt);
        tip->SendMessage(TTM_RELAYEVENT, 0, (LPARAM)&msg);
    }
    void MoveTo(int x, int y, UINT message = WM_MOUSEMOVE)
    {
        SetCursorTo(&host, x, y);
        Relay(message);
    }
    // Moves the controlled clock forward and hands it over again, so the new value counts from the
    // next call on.
    void AdvanceTicks(DWORD nMilliseconds)
    {
        nTicks += nMilliseconds;
        AfxSetTickCountOverride(&nTicks);
    }
    CRect TipRect()
    {
        CRect rc;
        tip->GetWindowRect(&rc);
        return rc;
    }
    // Gives 0 when no tool is shown, which is why the tools in these tests are numbered from 1.
    UINT_PTR CurrentId() { return tip->GetCurrentTool() ? tip->GetCurrentTool()->uId : 0; }
};
} // namespace

// Two clocks are at work: the initial delay runs on a real window timer, while the reshow delay is
// judged by the controlled tick count. The second and third parts therefore need no waiting.
TEST_F(ToolTipWindowTest, ShowsAfterTheInitialDelayAndAtOnceWithinTheReshowDelay)
{
    AddTool(1, CRect(0, 0, 100, 100), _T("First tool"));
    AddTool(2, CRect(100, 0, 200, 100), _T("Second tool"));

    MoveTo(50, 50);
    EXPECT_EQ(tip->GetPendingTool(), tip->GetTool(0));
    EXPECT_FALSE(tip->IsWindowVisible());
    // Measured with the system's tick count, because nTicks does not move while messages are
    // pumped.
    DWORD dwStart = ::GetTickCount();
    wndtest::Pump(10000, [&] { return tip->IsWindowVisible() != FALSE; });
    DWORD dwWaited = ::GetTickCount() - dwStart;
    EXPECT_TRUE(tip->IsWindowVisible());
    EXPECT_GE(dwWaited, 400u);
    EXPECT_LT(dwWaited, 8000u) << "the initial delay, not some later timer (a busy machine only adds a little)";
    EXPECT_EQ(CurrentId(), 1u);
    EXPECT_EQ(host.nShowNotifications, 1);

    // 150 ms after the last show: the neighbour shows at once.
    AdvanceTicks(150);
    MoveTo(150, 50);
    EXPECT_EQ(CurrentId(), 2u);
    EXPECT_TRUE(tip->IsWindowVisible());

    // 250 ms later the first tool waits again; its timer shows it only while the mouse is still on it.
    AdvanceTicks(250);
    MoveTo(50, 50);
    // The second tool's tip stays up while the first tool waits: a pending tool replaces the
    // current one only when its delay is over.
    EXPECT_EQ(CurrentId(), 2u);
    EXPECT_EQ(tip->GetPendingTool(), tip->GetTool(0));
    // The cursor leaves the first tool without a relayed message, so that tool is still pending
    // when the timer message arrives. The timer handler has to look at the cursor itself, drop the
    // pending tool and leave the second tool's tip alone.
    SetCursorTo(&host, 250, 50);
    tip->SendMessage(WM_TIMER, CQKVToolTipContextToolTip::TIMERID_PENDING);
    EXPECT_EQ(tip->GetPendingTool(), nullptr);
    EXPECT_EQ(CurrentId(), 2u);

    // Leaving every tool hides the tip.
    Relay();
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetCurrentTool(), nullptr);
}

TEST_F(ToolTipWindowTest, TheReshowDelayIsTheOneTheContextSends)
{
    AddTool(1, CRect(0, 0, 100, 100), _T("First tool"));
    AddTool(2, CRect(100, 0, 200, 100), _T("Second tool"));
    // 500 ms would be too late under the default delay, since the test above already sees a wait
    // after 250 ms. With 1000 ms it counts as soon enough.
    tip->SendMessage(TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(1000, 0));
    MoveTo(50, 50);
    // Showing the pending tool directly skips the initial delay; the reshow delay then counts from
    // this moment.
    tip->ShowTool(tip->GetPendingTool());
    ASSERT_EQ(CurrentId(), 1u);

    // Half a second later is within the new delay: the neighbour shows at once.
    AdvanceTicks(500);
    MoveTo(150, 50);
    EXPECT_EQ(CurrentId(), 2u);
    EXPECT_EQ(tip->GetPendingTool(), nullptr);

    // The auto-pop delay is none of the tip's business: the reshow delay stays.
    tip->SendMessage(TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(0, 0));
    AdvanceTicks(500);
    MoveTo(50, 50);
    EXPECT_EQ(CurrentId(), 1u);
}

TEST_F(ToolTipWindowTest, AClickedToolShowsNoTipUntilTheMouseLeavesIt)
{
    AddTool(1, CRect(0, 0, 100, 100), _T("Tool"));
    MoveTo(50, 50);
    tip->ShowTool(tip->GetPendingTool());
    ASSERT_TRUE(tip->IsWindowVisible());

    MoveTo(50, 50, WM_LBUTTONDOWN);
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetPressedTool(), tip->GetTool(0));
    // A small move inside the same tool must not start the delay again, as the tool still counts
    // as pressed.
    MoveTo(52, 52);
    EXPECT_EQ(tip->GetPendingTool(), nullptr);
    EXPECT_FALSE(tip->IsWindowVisible());

    MoveTo(250, 50);
    EXPECT_EQ(tip->GetPressedTool(), nullptr);
    // One second is past the default reshow delay, so coming back makes the tool pending instead
    // of showing it at once. That also proves the press has been forgotten.
    AdvanceTicks(1000);
    MoveTo(50, 50);
    EXPECT_EQ(tip->GetPendingTool(), tip->GetTool(0));
}

TEST_F(ToolTipWindowTest, StaysInsideTheWorkArea)
{
    AddTool(1, CRect(0, 0, 300, 100), _T("A tip that is wide enough to matter at the edge"));
    // The point lies inside the host's first rectangle, so this is the work area of the monitor
    // the host is on.
    CRect rcWork = QKVGetMonitorHelper()->GetWorkAreaFromPoint(CPoint(300, 250));

    // At the right edge the tip ends 4 pixels inside the work area.
    host.SetWindowPos(NULL, rcWork.right - 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetCursorTo(&host, 290, 50);
    tip->ShowTool(tip->GetTool(0));
    EXPECT_EQ(TipRect().right, rcWork.right - 4);

    // Near the bottom it is placed above the cursor.
    tip->ShowTool(NULL);
    // The cursor at row 95 of a host that starts 100 above the bottom has about 5 pixels below it.
    // The tip cannot fit there and goes above, its bottom edge 3 pixels over the hotspot.
    host.SetWindowPos(NULL, 200, rcWork.bottom - 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetCursorTo(&host, 50, 95);
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    tip->ShowTool(tip->GetTool(0));
    EXPECT_EQ(TipRect().bottom, ptCursor.y - 3);
    EXPECT_EQ(TipRect().left, ptCursor.x);
}

TEST_F(ToolTipWindowTest, StartsBelowTheVisibleCursorOrBelowTheExclusionRectangle)
{
    // A cursor whose visible part ends 10 rows below its hotspot.
    int cx = ::GetSystemMetrics(SM_CXCURSOR), cy = ::GetSystemMetrics(SM_CYCURSOR);
    // The masks hold one bit per pixel, hence the division by 8. AND bits of 1 with XOR bits of 0
    // leave the screen as it is, so the cursor starts out fully transparent.
    std::vector<BYTE> andMask((size_t)cx * cy / 8, 0xFF), xorMask((size_t)cx * cy / 8, 0);
    // Clearing the AND bits paints rows 2 to 11 black at the left edge. The hotspot is in row 2
    // and the first empty row is 12, so the tip is expected 12 - 2 = 10 pixels below the cursor
    // position.
    for (int y = 2; y < 12; y++)
        andMask[(size_t)y * cx / 8] = 0x00;
    HCURSOR hCursor = ::CreateCursor(::GetModuleHandle(NULL), 0, 2, cx, cy, andMask.data(), xorMask.data());
    ASSERT_NE(hCursor, nullptr);
    // The old cursor is kept so that it can be set again before the new one is destroyed; a cursor
    // must not be destroyed while it is in use.
    HCURSOR hOld = ::SetCursor(hCursor);

    AddTool(1, CRect(0, 0, 100, 100), _T("Tool"));
    SetCursorTo(&host, 20, 20);
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    tip->ShowTool(tip->GetTool(0));
    EXPECT_EQ(TipRect().TopLeft(), CPoint(ptCursor.x, ptCursor.y + 10));
    // Over a right-to-left window the tip ends at the cursor instead.
    tip->ShowTool(NULL);
    host.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    tip->ShowTool(tip->GetTool(0));
    EXPECT_EQ(TipRect().right, ptCursor.x);
    EXPECT_EQ(TipRect().top, ptCursor.y + 10);
    // The style has to come off again: a mirrored window counts client x from the right, and
    // ClientToScreen below would give another point.
    host.ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
    ::SetCursor(hOld);
    ::DestroyCursor(hCursor);

    tip->ShowTool(NULL);
    QKV_TOOLTIP_EXTENSION ext = {};
    // The cursor still stands at (20, 20), outside the second tool, and plays no part now. The
    // expected corner takes x = 150 from the tool's left edge and y = 60 from the bottom of this
    // rectangle, both in client coordinates.
    ext.rcExclude = CRect(0, 0, 100, 60);
    AddTool(2, CRect(150, 0, 250, 100), _T("Below the bar"), &ext);
    tip->ShowTool(tip->GetTool(1));
    CPoint ptExpected(150, 60);
    host.ClientToScreen(&ptExpected);
    EXPECT_EQ(TipRect().TopLeft(), ptExpected);
}

// The tip's size: the text wrapped at the maximum width, inside the margins plus 3 on each side; a small
// image beside the text (or beside a bold title, which adds its own line and indents the text).
TEST_F(ToolTipWindowTest, SizeOfTextTitleSmallImageAndMargins)
{
    CQKVImageManager images;
    HBITMAP hRed = imgtest::SolidBitmap32(16, 16, 0xFFFF0000);
    ASSERT_TRUE(images.SetIconFromHandle(CQKVImageManagerIconHandle(hRed), 5, 16, 16));
    ::DeleteObject(hRed);
    const CString strText = _T("A few words of text that a narrow tip has to wrap");
    AddTool(1, CRect(0, 0, 100, 100), strText);
    context.SetMargin(CRect(1, 2, 3, 4));
    // Width 1 + 3 and height 2 + 4 come from the margins, plus 3 on both sides: 10 by 12 in total.
    const CSize szMargins(1 + 3 + 6, 2 + 4 + 6);

    // Measured here as the tip measures: the text in the tip font within a width, the title in bold.
    Dib dib(10, 10);
    // DT_CALCRECT draws nothing and only resizes the rectangle. The given width is where
    // DT_WORDBREAK wraps; with DT_SINGLELINE it does not matter, so the title passes 0.
    auto measure = [&](CFont* pFont, const CString& str, int nWidth, UINT nFormat) {
        CQKVFontDC font(&dib.dc, pFont);
        CRect rc(0, 0, nWidth, 0);
        dib.dc.DrawText(str, rc, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | nFormat);
        return rc.Size();
    };
    // Without a maximum width the text may use the screen's width less the margins, which leaves
    // this short sentence on one line.
    const int nWide = ::GetSystemMetrics(SM_CXSCREEN) - szMargins.cx;
    const CSize szOneLine = measure(context.GetFont(), strText, nWide, DT_WORDBREAK);
    CSize szTitle = measure(context.GetBoldFont(), _T("Title"), 0, DT_SINGLELINE);
    szTitle += CSize(4 + 16 + 1, 20);

    struct
    {
        int nMaxWidth;
        BOOL bTitle, bImage;
    } cases[] = {{-1, FALSE, FALSE}, {-1, FALSE, TRUE}, {-1, TRUE, TRUE}, {120, FALSE, FALSE}};
    // Each pass sets the width, the title and the image anew, with NULL for the absent ones, so
    // nothing is left over from the case before. Only the margins stay the same throughout.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nMaxWidth << " " << c.bTitle << c.bImage);
        context.SetMaxTipWidth(c.nMaxWidth);
        tip->SendMessage(TTM_SETTITLE, 0, (LPARAM)(c.bTitle ? _T("Title") : NULL));
        tip->SendMessage(QKV_TTM_SETIMAGE, 0, (LPARAM)(c.bImage ? images.GetImage(5, 16) : NULL));
        CSize szExpected;
        // With a maximum of 120 the text wraps within 120 - 10 = 110. An image alone adds 16 + 3 =
        // 19 to the width and makes the tip at least 16 high. Under a title the text takes 25
        // more, the wider of the two lines decides, and the title's height is added.
        if (c.nMaxWidth != -1)
            szExpected = measure(context.GetFont(), strText, c.nMaxWidth - szMargins.cx, DT_WORDBREAK);
        else if (!c.bTitle)
            szExpected = CSize(szOneLine.cx + (c.bImage ? 16 + 3 : 0), std::max((int)szOneLine.cy, c.bImage ? 16 : 0));
        else
            szExpected = CSize(std::max(szTitle.cx, szOneLine.cx + 25), std::max((int)szOneLine.cy, 16) + szTitle.cy);
        CSize sz = tip->CalcToolSize(tip->GetTool(0));
        EXPECT_EQ(sz, szExpected + szMargins);
        if (c.nMaxWidth != -1)
        {
            // The limit holds for the whole tip, margins included, and not just for the text.
            EXPECT_LE(sz.cx, c.nMaxWidth);
            EXPECT_GT(sz.cy, szOneLine.cy + szMargins.cy) << "wrapped";
        }
    }
}

TEST_F(ToolTipWindowTest, PutsALargeImageBelowTheTitleAndLeftOfTheText)
{
    CQKVImageManager images;
    HBITMAP hRed = imgtest::SolidBitmap32(32, 32, 0xFFFF0000);
    ASSERT_TRUE(images.SetIconFromHandle(CQKVImageManagerIconHandle(hRed), 5, 32, 32));
    ::DeleteObject(hRed);
    AddTool(1, CRect(0, 0, 100, 100), _T("Some words of text"));
    tip->SendMessage(TTM_SETTITLE, TTI_INFO, (LPARAM)_T("Title"));
    tip->SendMessage(QKV_TTM_SETIMAGE, 0, (LPARAM)images.GetImage(5, 32));

    CSize sz = tip->CalcToolSize(tip->GetTool(0));
    // Makes sure there is room for the image before a bitmap of this size is made and searched; a
    // failure here says more than a missing pixel later.
    ASSERT_GT(sz.cx, 32 + 25);
    ASSERT_GT(sz.cy, 32 + 6);
    Dib dib(sz.cx, sz.cy);
    CRect rc(0, 0, sz.cx, sz.cy);
    tip->DrawBackground(&dib.dc, tip->GetTool(0), rc);
    // Background, mode and font are set up here because DrawToolEntry is called directly.
    // Transparent mode keeps the letters from painting boxes over the background, and black text
    // is what the dark-pixel counts look for.
    dib.dc.SetBkMode(TRANSPARENT);
    CQKVFontDC font(&dib.dc, context.GetFont(), RGB(0, 0, 0));
    tip->DrawToolEntry(&dib.dc, tip->GetTool(0), rc);

    auto isRed = [](COLORREF c) { return c == RGB(255, 0, 0); };
    int xImage = -1, yImage = -1;
    // Rows are searched from the top and the search ends at the first red pixel, which is the
    // image's top left corner.
    for (int y = 0; y < sz.cy && yImage < 0; y++)
        for (int x = 0; x < sz.cx; x++)
            if (isRed(dib.Pixel(x, y)))
            {
                xImage = x, yImage = y;
                break;
            }
    ASSERT_GE(yImage, 0);
    EXPECT_EQ(xImage, 3 + 10);   // inset 3, then the text's indent under a title
    // Counting across the tip's full width shows that all 1024 pixels are there and that none of
    // the image's 32 rows is covered or shrunk.
    EXPECT_EQ(dib.Count(0, yImage, sz.cx, yImage + 32, isRed), 32 * 32);
    // The title's letters all lie above the image; the text lies right of it.
    int nTitleBottom = 0;
    // The outermost row and columns are left out, since the tip's border is dark too and would
    // pass for letters.
    for (int y = 1; y < yImage; y++)
        if (dib.Count(1, y, sz.cx - 1, y + 1, wndtest::IsDark) > 0)
            nTitleBottom = y;
    EXPECT_GT(nTitleBottom, 2);
    EXPECT_LT(nTitleBottom, yImage);
    EXPECT_EQ(dib.Count(1, yImage, xImage, yImage + 32, wndtest::IsDark), 0);
    // The text is looked for from 13 + 32 + 5 = 50 on, clear of the image's right edge.
    EXPECT_GT(dib.Count(xImage + 32 + 5, yImage, sz.cx - 1, yImage + 32, wndtest::IsDark), 0);
}

TEST_F(ToolTipWindowTest, PaintsTheClassicOffice2007AndLunaBackgrounds)
{
    const COLORREF clrBack = RGB(255, 255, 200), clrFace = QKVGetColorManager()->GetColor(COLOR_BTNFACE);
    context.SetTipBkColor(clrBack);
    // Hexadecimal colours are COLORREF values with blue in the highest byte: 0x97D4FF is RGB(255,
    // 212, 151). The first two colours are the border's, left and top, then right and bottom; the
    // other two are the fill near the top and the bottom.
    struct
    {
        int nStyle;   // the kind of tip
        DWORD dwBits;
        int nTheme;
        COLORREF clrTopLeft, clrBottomRight, clrTop, clrBottom;
    } cases[] = {
        {qkvToolTipClassic, 0, 0, 0, 0, clrBack, clrBack},
        {qkvToolTipClassic, QKV_TTS_BTNFACEBORDER, 0, clrFace, 0, clrBack, clrBack},
        {qkvToolTipOffice2007, QKV_TTS_OFFICE2007, 0, 0x767676, 0x767676, RGB(255, 255, 255), 0xEFD9C9},
        {qkvToolTipLuna, 0, qkvWinThemeLunaBlue, 0x800000, 0x800000, 0x97D4FF, 0xC8F2FF},
        {qkvToolTipLuna, 0, qkvWinThemeLunaOlive, 0x385D3F, 0x385D3F, 0x97D4FF, 0xC8F2FF},
        {qkvToolTipLuna, 0, qkvWinThemeLunaSilver, 0x6F4B4B, 0x6F4B4B, 0x97D4FF, 0xC8F2FF},
        {qkvToolTipLuna, 0, qkvWinThemeClassic, 0, 0, clrBack, RGB(255, 255, 255)},
    };
    // The fill is sampled a few rows inside the edges, where a gradient has already moved a little
    // from its end colours, so each channel may differ by 8.
    auto isNear = [](COLORREF a, COLORREF b) {
        return abs(GetRValue(a) - GetRValue(b)) <= 8 && abs(GetGValue(a) - GetGValue(b)) <= 8 &&
               abs(GetBValue(a) - GetBValue(b)) <= 8;
    };
    for (const auto& c : cases)
    {
        // The theme is set before the tip is made and painted, so both steps see the case's theme.
        QKVGetColorManager()->SetCurrentSystemTheme(c.nTheme);
        if (c.nStyle == qkvToolTipLuna)
            MakeTip(new CQKVToolTipContext::CLunaToolTip(&context), TTS_NOPREFIX | c.dwBits);
        else
            MakeTip(new CQKVToolTipContextToolTip(&context), TTS_NOPREFIX | c.dwBits);
        Dib dib(40, 40);
        // No tool is passed: the background depends on the style, the theme and the context's
        // colour alone.
        tip->DrawBackground(&dib.dc, NULL, CRect(0, 0, 40, 40));
        SCOPED_TRACE(c.nStyle * 100 + c.nTheme);
        EXPECT_EQ(dib.Pixel(0, 20), c.clrTopLeft);
        EXPECT_EQ(dib.Pixel(20, 0), c.clrTopLeft);
        EXPECT_EQ(dib.Pixel(39, 20), c.clrBottomRight);
        EXPECT_EQ(dib.Pixel(20, 39), c.clrBottomRight);
        EXPECT_TRUE(isNear(dib.Pixel(20, 3), c.clrTop)) << std::hex << dib.Pixel(20, 3);
        EXPECT_TRUE(isNear(dib.Pixel(20, 36), c.clrBottom)) << std::hex << dib.Pixel(20, 36);
        // The style's frame picture softens the corners of the Office 2007 look.
        EXPECT_EQ(dib.Pixel(0, 0) == c.clrTopLeft, c.nStyle != qkvToolTipOffice2007);
    }
    // The colour manager is shared by the whole process, so the detected theme is put back for the
    // tests that follow.
    QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeDetected);
}

TEST_F(ToolTipWindowTest, TheOffice2007TipHasCutCorners)
{
    MakeTip(new CQKVToolTipContextToolTip(&context), TTS_NOPREFIX | QKV_TTS_OFFICE2007);
    AddTool(1, CRect(0, 0, 100, 100), _T("Rounded"));
    SetCursorTo(&host, 10, 10);
    tip->ShowTool(tip->GetTool(0));
    CRect rc = TipRect();
    // GetWindowRgn copies into a region that already exists, so an empty one is made first. The
    // caller still owns it and has to delete it.
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(tip->GetWindowRgn(hRgn), ERROR);
    int cx = rc.Width(), cy = rc.Height();
    EXPECT_FALSE(::PtInRegion(hRgn, 0, 0));
    EXPECT_FALSE(::PtInRegion(hRgn, cx - 1, 0));
    EXPECT_FALSE(::PtInRegion(hRgn, 0, cy - 1));
    EXPECT_FALSE(::PtInRegion(hRgn, cx - 1, cy - 1));
    // The neighbours of the corners belong to the window, so just a single pixel is cut at the
    // corners checked here.
    EXPECT_TRUE(::PtInRegion(hRgn, 1, 0));
    EXPECT_TRUE(::PtInRegion(hRgn, 0, 1));
    EXPECT_TRUE(::PtInRegion(hRgn, cx - 2, cy - 1));
    ::DeleteObject(hRgn);

    // Hidden, the region goes with it.
    tip->ShowTool(NULL);
    hRgn = ::CreateRectRgn(0, 0, 0, 0);
    // ERROR is the answer for a window that has no region.
    EXPECT_EQ(tip->GetWindowRgn(hRgn), ERROR);
    ::DeleteObject(hRgn);
}

TEST_F(ToolTipWindowTest, TheMouseHookHidesTheTipWhenTheMouseLeavesTheTool)
{
    AddTool(1, CRect(0, 0, 100, 100), _T("Hooked"));
    SetCursorTo(&host, 50, 50);
    tip->ShowTool(tip->GetTool(0));
    ASSERT_TRUE(tip->IsWindowVisible());
    // The hook is held per class, not per tip, and is there while a tip is showing.
    EXPECT_NE(CQKVToolTipContextToolTip::GetMouseHook(), nullptr);

    // Real input over another window of this thread; the host relays nothing.
    CWnd other;
    ASSERT_TRUE(wndtest::CreateShownPopup(&other, CRect(700, 200, 800, 300)));
    // Lets the messages of the new window's creation run before the mouse is sent over it.
    wndtest::Pump(50);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the primary screen. On a screen 1920 wide, 750
    // becomes 750 * 65535 / 1919 = 25612. Rounding down does no harm, as (750, 250) is the middle
    // of the other window.
    input.mi.dx = 750 * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = 250 * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ASSERT_EQ(::SendInput(1, &input, sizeof(input)), 1u);
    // Sent input arrives through the message queue some time later, so the test pumps until the
    // tip is gone, for 10 seconds at most.
    wndtest::Pump(10000, [&] { return !tip->IsWindowVisible(); });
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetCurrentTool(), nullptr);
    EXPECT_EQ(CQKVToolTipContextToolTip::GetMouseHook(), nullptr);
    other.DestroyWindow();
}

TEST_F(ToolTipWindowTest, EmptyTextsDeactivationAndRemovalHideTheTip)
{
    AddTool(1, CRect(0, 0, 100, 100), _T(""));
    AddTool(2, CRect(100, 0, 200, 100), _T("Text"));
    SetCursorTo(&host, 50, 50);
    // A tool without text must not become the current tool either, or later moves would act as if
    // its tip were up.
    tip->ShowTool(tip->GetTool(0));
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetCurrentTool(), nullptr);

    SetCursorTo(&host, 150, 50);
    tip->ShowTool(tip->GetTool(1));
    ASSERT_TRUE(tip->IsWindowVisible());
    tip->SendMessage(TTM_ACTIVATE, FALSE);
    EXPECT_FALSE(tip->IsWindowVisible());
    // The cursor is still over the second tool, so an active tip would react to this message.
    Relay();   // inactive: ignored
    EXPECT_EQ(tip->GetPendingTool(), nullptr);

    tip->SendMessage(TTM_ACTIVATE, TRUE);
    tip->ShowTool(tip->GetTool(1));
    ASSERT_TRUE(tip->IsWindowVisible());
    // A tool is found by its window and id; the other fields can stay zero for the removal.
    TOOLINFO ti = {};
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = host.m_hWnd;
    ti.uId = 2;
    tip->SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetToolCount(), 1);
}

TEST_F(ToolTipWindowTest, CallbackTextsAreAskedForOnce)
{
    AddTool(1, CRect(0, 0, 100, 100), LPSTR_TEXTCALLBACK);
    host.lpszCallbackText = _T("Open &file");
    EXPECT_EQ(tip->GetToolText(tip->GetTool(0)), _T("Open &file"));   // the context keeps prefixes
    EXPECT_EQ(tip->GetToolText(tip->GetTool(0)), _T("Open &file"));
    // The second reading came from the answer kept with the tool. That is why the later parts add
    // a new tool for each kind of answer.
    EXPECT_EQ(host.nCallbacks, 1);

    // A string id from a module; and, without TTS_NOPREFIX on the context, no ampersands.
    context.ModifyToolTipStyle(TTS_NOPREFIX, 0);
    AddTool(2, CRect(100, 0, 200, 100), LPSTR_TEXTCALLBACK);
    host.nCallbackStringId = IDS_ORANGE;
    EXPECT_EQ(tip->GetToolText(tip->GetTool(1)), _T("Orange"));
    AddTool(3, CRect(100, 0, 200, 100), LPSTR_TEXTCALLBACK);
    host.nCallbackStringId = 0;
    EXPECT_EQ(tip->GetToolText(tip->GetTool(2)), _T("Open file"));

    // A tool text given as a string id of a module is loaded when the tool is added.
    TOOLINFO ti = {};
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = host.m_hWnd;
    ti.uId = 4;
    ti.hinst = ::GetModuleHandle(NULL);
    ti.lpszText = MAKEINTRESOURCE(IDS_ORANGE);
    tip->SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
    // Read straight from the tool, without GetToolText, to show that adding it has already loaded
    // the string.
    EXPECT_EQ(tip->GetTool(3)->strText, _T("Orange"));
}

TEST_F(ToolTipWindowTest, DestroyingTheWindowDropsToolsAndHook)
{
    AddTool(1, CRect(0, 0, 100, 100), _T("Tool"));
    SetCursorTo(&host, 50, 50);
    tip->ShowTool(tip->GetTool(0));
    ASSERT_NE(CQKVToolTipContextToolTip::GetMouseHook(), nullptr);
    // Only the window goes; the object lives on and must not keep tools or a hook that belonged to
    // it.
    tip->DestroyWindow();
    EXPECT_EQ(tip->GetToolCount(), 0);
    EXPECT_EQ(tip->GetCurrentTool(), nullptr);
    EXPECT_FALSE(tip->IsActive());
    EXPECT_EQ(CQKVToolTipContextToolTip::GetMouseHook(), nullptr);
}

namespace
{
// A markup engine that parses texts beginning with '<' into a fixed element.
struct FakeMarkup
{
    // Made-up addresses that serve as identities. They are compared and handed back but never
    // dereferenced.
    static CQKVMarkupUIElement* Element() { return reinterpret_cast<CQKVMarkupUIElement*>(0x1234); }
    static CQKVMarkupContext* Context() { return reinterpret_cast<CQKVMarkupContext*>(0x5678); }
    static CRect s_rcRendered;
    static HFONT s_hDefaultFont;

    static CQKVMarkupContext* CreateContext(HWND) { return Context(); }
    static void ReleaseContext(CQKVMarkupContext** pp) { *pp = NULL; }
    // Wants the very context CreateContext gave out, so a tip that passed another one would get no
    // element and fall back to plain text.
    static CQKVMarkupUIElement* ParseText(CQKVMarkupContext* p, LPCSTR lpsz)
    {
        return p == Context() && lpsz[0] == '<' ? Element() : NULL;
    }
    static DWORD ReleaseElement(CQKVMarkupUIElement** pp)
    {
        *pp = NULL;
        return 0;
    }
    static CQKVMarkupContext* GetElementContext(CQKVMarkupUIElement*) { return Context(); }
    static void SetDefaultFont(CQKVMarkupContext*, HFONT hFont, COLORREF) { s_hDefaultFont = hFont; }
    static BOOL RelayMessage(CQKVMarkupUIElement*, UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
    static SIZE Measure(CQKVMarkupUIElement*, int, int) { return SIZE{77, 33}; }
    static void Render(CQKVMarkupUIElement*, HDC, LPCRECT lpRect) { s_rcRendered = *lpRect; }
};
CRect FakeMarkup::s_rcRendered;
HFONT FakeMarkup::s_hDefaultFont;
// The entries are matched by position, so their order must follow the fields of
// QKV_MARKUP_SERVICES.
const QKV_MARKUP_SERVICES g_fakeMarkup = {
    FakeMarkup::CreateContext,   FakeMarkup::ReleaseContext,    FakeMarkup::ParseText,
    FakeMarkup::ReleaseElement,  FakeMarkup::GetElementContext, FakeMarkup::SetDefaultFont,
    FakeMarkup::RelayMessage,    FakeMarkup::Measure,           FakeMarkup::Render,
};
} // namespace

TEST_F(ToolTipWindowTest, MarkupTipsMeasureTheElementAndFallBackToPlainText)
{
    AddTool(1, CRect(0, 0, 100, 100), _T("Plain words"));
    CSize szPlain = tip->CalcToolSize(tip->GetTool(0));

    // Without a markup engine every text is plain.
    MakeTip(new CQKVToolTipContext::CMarkupToolTip(&context), TTS_NOPREFIX);
    AddTool(1, CRect(0, 0, 100, 100), _T("Plain words"));
    AddTool(2, CRect(0, 0, 100, 100), _T("<TextBlock>Markup</TextBlock>"));
    EXPECT_EQ(tip->CalcToolSize(tip->GetTool(0)), szPlain);

    QKVSetMarkupServices(&g_fakeMarkup);
    // MakeTip has deleted the tip made without an engine, so this one starts afresh with the
    // services in place and needs both tools again.
    MakeTip(new CQKVToolTipContext::CMarkupToolTip(&context), TTS_NOPREFIX);
    AddTool(1, CRect(0, 0, 100, 100), _T("Plain words"));
    AddTool(2, CRect(0, 0, 100, 100), _T("<TextBlock>Markup</TextBlock>"));
    auto* pMarkupTip = static_cast<CQKVToolTipContext::CMarkupToolTip*>(tip.get());
    EXPECT_EQ(tip->CalcToolSize(tip->GetTool(0)), szPlain);
    EXPECT_EQ(pMarkupTip->GetElement(), nullptr);
    // The element's 77 by 33 plus 3 on each side gives 83 by 39, the size of the bitmap used
    // below.
    EXPECT_EQ(tip->CalcToolSize(tip->GetTool(1)), CSize(77 + 6, 33 + 6));
    EXPECT_EQ(FakeMarkup::s_hDefaultFont, (HFONT)context.GetFont()->GetSafeHandle());
    Dib dib(83, 39);
    tip->DrawToolEntry(&dib.dc, tip->GetTool(1), CRect(0, 0, 83, 39));
    // Drawing takes the same 3 off each side again: 83 - 3 = 80 and 39 - 3 = 36, so the element
    // gets exactly the size it measured.
    EXPECT_EQ(FakeMarkup::s_rcRendered, CRect(3, 3, 80, 36));
    // The tip goes while the engine is still set, so whatever it holds can be released through the
    // services that made it.
    tip.reset();
    QKVSetMarkupServices(NULL);
}

TEST_F(ToolTipWindowTest, TheHTMLTipShowsNothingWhenNoBrowserPageLoads)
{
    // An embedded browser needs OLE on this thread. The tip is deleted before OleUninitialize so
    // that its objects are released while OLE is still up.
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(NULL)));
    MakeTip(new CQKVToolTipContext::CHTMLToolTip(&context), TTS_NOPREFIX);
    AddTool(1, CRect(0, 0, 100, 100), _T("<b>Bold</b> words"));
    DWORD dwStart = ::GetTickCount();
    EXPECT_EQ(tip->CalcToolSize(tip->GetTool(0)), CSize(0, 0));
    // Bounded: well past the timeout only when the wait never ends (a loaded machine adds seconds).
    EXPECT_LT(::GetTickCount() - dwStart, CQKVToolTipContext::CHTMLToolTip::GetReadyTimeout() + 10000);

    // Once failed, the browser is not tried again.
    dwStart = ::GetTickCount();
    // A second attempt would wait for the whole timeout again, so finishing in less shows that the
    // failure was remembered.
    EXPECT_EQ(tip->CalcToolSize(tip->GetTool(0)), CSize(0, 0));
    EXPECT_LT(::GetTickCount() - dwStart, CQKVToolTipContext::CHTMLToolTip::GetReadyTimeout());

    // No tip at all, rather than its markup as plain text.
    tip->ShowTool(tip->GetTool(0));
    EXPECT_FALSE(tip->IsWindowVisible());
    tip.reset();
    ::OleUninitialize();
}
