// The calendar's tooltip window: when a text wraps, the size it asks for, its classic look, and that
// it lets the mouse through to the calendar below.
#include "calendar_view_support.h"

#include "calendar/themes/QKVCalendarTheme.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"

using namespace calendar_test;

namespace
{
// Gives the size the tests expect, measured by GDI independently of the tip. DT_CALCRECT draws
// nothing and only adjusts the rectangle: with DT_WORDBREAK the 146 pixels are the width to break
// at and the height grows, with DT_SINGLELINE the width becomes that of the text. DT_NOPREFIX
// keeps an ampersand from being measured as an underline mark.
CSize TextSize(CFont* pFont, LPCTSTR pszText, UINT nFormat)
{
    CWindowDC dc(NULL);
    // Declared after dc, so it is destroyed before the window DC is.
    CQKVFontDC fontDC(&dc, pFont);
    CRect rc(0, 0, 146, 20);
    dc.DrawText(pszText, -1, rc, nFormat | DT_CALCRECT | DT_NOPREFIX);
    return rc.Size();
}
} // namespace

TEST(CalendarTip, TextsWrapAtABlankAfterTheirEleventhCharacter)
{
    // Both texts that wrap have a blank at index 12, behind their twelfth character. A long word
    // without a blank stays on one line, however wide it is.
    struct CASE
    {
        LPCTSTR pszText;
        BOOL bWraps;
    } cases[] = {
        {_T("Click to add appointment"), TRUE},
        {_T("Eleven char"), FALSE},
        {_T("Twelve chars"), FALSE},          // the only blank comes before the eleventh character
        {_T("Twelve chars plus"), TRUE},
        {_T("Averyveryverylongword"), FALSE},
        {_T(""), FALSE},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(c.bWraps, CQKVCalendarTip::IsWrappingText(c.pszText)) << CStringA(c.pszText).GetString();
}

TEST(CalendarTip, SizeOfTheText)
{
    CFont font;
    font.CreatePointFont(90, _T("Arial"));
    CQKVCalendarTip tip;
    tip.SetFont(&font);

    tip.SetTooltipText(_T("Click to add appointment"));
    CSize szWrapped = TextSize(&font, _T("Click to add appointment"), DT_WORDBREAK);
    // DT_CALCRECT widens the rectangle when a single word is wider than it, so this makes sure
    // that the breaks really happened within 146 pixels.
    ASSERT_LE(szWrapped.cx, 146);
    // The 6 extra pixels are 3 on either side, matching the inset at which the drawing test below
    // finds the text.
    EXPECT_EQ(CSize(szWrapped.cx + 6, szWrapped.cy + 6), tip.CalcTipSize(TRUE));

    tip.SetTooltipText(_T("9:00am Lunch"));
    CSize szLine = TextSize(&font, _T("9:00am Lunch"), DT_SINGLELINE);
    EXPECT_EQ(CSize(szLine.cx + 6, szLine.cy + 6), tip.CalcTipSize(TRUE));
    // The fixed width is 146 + 6 = 152, also for this short line, which asks for less when
    // wrapping is taken into account.
    EXPECT_EQ(152, tip.CalcTipSize(FALSE).cx) << "without wrapping the width is fixed";
}

TEST(CalendarTip, APopupThatIsTransparentToTheMouseAndDrawnInInfoColours)
{
    class CTestTip : public CQKVCalendarTip
    {
    public:
        using CQKVCalendarTip::DrawTip;
    };
    CHostWindow host(200, 100, FALSE);
    CTestTip tip;
    ASSERT_TRUE(tip.Create(&host));
    EXPECT_TRUE(tip.Create(&host)) << "created once";
    EXPECT_TRUE(tip.GetStyle() & WS_POPUP);
    EXPECT_EQ(HTTRANSPARENT, (int)tip.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(1, 1)));
    // A non-zero answer tells Windows that the background is dealt with, so it is not erased
    // before painting.
    EXPECT_TRUE(tip.SendMessage(WM_ERASEBKGND));

    tip.SetTooltipText(_T("Hi"));
    tip.MoveWindow(0, 0, 60, 30, FALSE);
    // The second argument switches the advanced mode on together with showing the window.
    tip.Activate(TRUE, TRUE);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_TRUE(tip.IsAdvancedMode());
    tip.Activate(FALSE);
    EXPECT_FALSE(tip.IsWindowVisible());

    CDib dib(60, 30, RGB(0, 0, 0));
    tip.DrawTip(dib.DC(), CRect(0, 0, 60, 30));
    // A light edge at the top left and a dark one at the bottom right; (59, 29) is the last pixel
    // inside the 60 by 30 rectangle.
    EXPECT_EQ(RGB(241, 239, 226), dib.Pixel(0, 0));
    EXPECT_EQ(RGB(113, 111, 100), dib.Pixel(59, 29));
    EXPECT_EQ(::GetSysColor(COLOR_INFOBK), dib.Pixel(50, 20));
    EXPECT_GT(dib.Count(CRect(3, 3, 30, 25), ::GetSysColor(COLOR_INFOTEXT)), 0) << "the text from 3 pixels in";
    EXPECT_EQ(0, dib.Count(CRect(1, 1, 3, 29), ::GetSysColor(COLOR_INFOTEXT)));
}

namespace
{
// A theme that answers the three colours the tooltip reads.
class CTipTheme : public CQKVCalendarTheme
{
public:
    CTipTheme()
    {
        m_clrBase.SetStandardValue(RGB(0, 0, 120));
        LOGFONT lf = {};
        lf.lfHeight = -13;
        lstrcpy(lf.lfFaceName, _T("Tahoma"));
        m_fntBaseFont.SetStandardValue(&lf);
    }
    // Colours 101 and 102 are the two ends of the gradient. They are equal here, so the fill is
    // flat and one pixel can be compared exactly; 120 is the border.
    COLORREF GetColor(int nColorID, COLORREF clrDefault) override
    {
        switch (nColorID)
        {
        case 101: return RGB(200, 220, 250);
        case 102: return RGB(200, 220, 250);
        case 120: return RGB(0, 100, 0);
        }
        return clrDefault;
    }
};

class CDrawTip : public CQKVCalendarTip
{
public:
    using CQKVCalendarTip::DrawTip;
    // Sets the mode without Activate, so the drawing can be tested on a tip that has no window.
    void SetAdvanced(BOOL bAdvanced) { m_bAdvancedMode = bAdvanced; }
};
} // namespace

TEST(CalendarTip, WithAThemeARoundedGradientAndTextInTheBaseColourWhenAdvanced)
{
    CTipTheme* pTheme = new CTipTheme;
    CDrawTip tip;
    tip.SetTheme(pTheme);
    tip.SetTooltipText(_T("Hi"));
    const COLORREF clrFill = RGB(200, 220, 250), clrLight = LightenColor(120, RGB(0, 0, 120));

    struct CASE
    {
        BOOL bAdvanced;
        COLORREF clrText;
    } cases[] = {{FALSE, RGB(0, 0, 0)}, {TRUE, clrLight}};
    for (const CASE& c : cases)
    {
        tip.SetAdvanced(c.bAdvanced);
        // Magenta occurs nowhere in the theme, so a pixel that still has it was not painted.
        CDib dib(80, 30, RGB(255, 0, 255));
        tip.DrawTip(dib.DC(), CRect(0, 0, 80, 30));
        dib.Save(c.bAdvanced ? "tip_theme_advanced" : "tip_theme");
        EXPECT_EQ(RGB(255, 0, 255), dib.Pixel(0, 0)) << "rounded corners";
        EXPECT_EQ(RGB(0, 100, 0), dib.Pixel(40, 0)) << "the border";
        EXPECT_EQ(clrFill, dib.Pixel(5, 5));
        EXPECT_GT(dib.Count(CRect(3, 3, 77, 27), c.clrText), 0) << c.bAdvanced;
        // One-line text starts at the left edge, or is centred in the advanced style.
        int nLeftInk = dib.Count(CRect(3, 3, 12, 27), c.clrText);
        // "Hi" is far narrower than the 80 pixels, so when centred it leaves the strip from x = 3
        // to 11 without ink.
        if (c.bAdvanced)
            EXPECT_EQ(0, nLeftInk);
        else
            EXPECT_GT(nLeftInk, 0);
    }
    // The tip outlives the theme in this scope, so it has to let go of it before the test releases
    // its own reference.
    tip.SetTheme(NULL);
    pTheme->InternalRelease();
}

TEST(CalendarTip, AClickOverTheTipReachesTheWindowBelow)
{
    CHostWindow host(200, 100, TRUE);
    CQKVCalendarTip tip;
    ASSERT_TRUE(tip.Create(&host));
    tip.SetTooltipText(_T("Click to add appointment"));
    // A popup is placed in screen coordinates: it covers (10, 10) to (90, 50), which includes the
    // point (30, 30) asked for below. WindowFromPoint passes over a window of the same thread that
    // answers HTTRANSPARENT.
    tip.SetWindowPos(&CWnd::wndTopMost, 10, 10, 80, 40, SWP_NOACTIVATE);
    tip.Activate(TRUE);
    ASSERT_TRUE(tip.IsWindowVisible());
    HWND hwndBelow = ::WindowFromPoint(CPoint(30, 30));
    EXPECT_NE(tip.GetSafeHwnd(), hwndBelow);
    // Test programs share one screen: another program's window may lie over the spot. A window of this
    // program found there is the host.
    DWORD dwProcess = 0;
    ::GetWindowThreadProcessId(hwndBelow, &dwProcess);
    if (dwProcess == ::GetCurrentProcessId())
    {
        EXPECT_EQ(host.GetSafeHwnd(), hwndBelow);
    }
    tip.Activate(FALSE);
}
