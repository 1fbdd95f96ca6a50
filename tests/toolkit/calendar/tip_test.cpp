// The calendar's tooltip window: when a text wraps, the size it asks for, its classic look, and that
// it lets the mouse through to the calendar below.
#include "calendar_view_support.h"

#include "common/QKVDCGuards.h"

using namespace calendar_test;

namespace
{
CSize TextSize(CFont* pFont, LPCTSTR pszText, UINT nFormat)
{
    CWindowDC dc(NULL);
    CQKVFontDC fontDC(&dc, pFont);
    CRect rc(0, 0, 146, 20);
    dc.DrawText(pszText, -1, rc, nFormat | DT_CALCRECT | DT_NOPREFIX);
    return rc.Size();
}
} // namespace

TEST(CalendarTip, TextsWrapAtABlankAfterTheirEleventhCharacter)
{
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
    ASSERT_LE(szWrapped.cx, 146);
    EXPECT_EQ(CSize(szWrapped.cx + 6, szWrapped.cy + 6), tip.CalcTipSize(TRUE));

    tip.SetTooltipText(_T("9:00am Lunch"));
    CSize szLine = TextSize(&font, _T("9:00am Lunch"), DT_SINGLELINE);
    EXPECT_EQ(CSize(szLine.cx + 6, szLine.cy + 6), tip.CalcTipSize(TRUE));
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
    EXPECT_TRUE(tip.SendMessage(WM_ERASEBKGND));

    tip.SetTooltipText(_T("Hi"));
    tip.MoveWindow(0, 0, 60, 30, FALSE);
    tip.Activate(TRUE, TRUE);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_TRUE(tip.IsAdvancedMode());
    tip.Activate(FALSE);
    EXPECT_FALSE(tip.IsWindowVisible());

    CDib dib(60, 30, RGB(0, 0, 0));
    tip.DrawTip(dib.DC(), CRect(0, 0, 60, 30));
    EXPECT_EQ(RGB(241, 239, 226), dib.Pixel(0, 0));
    EXPECT_EQ(RGB(113, 111, 100), dib.Pixel(59, 29));
    EXPECT_EQ(::GetSysColor(COLOR_INFOBK), dib.Pixel(50, 20));
    EXPECT_GT(dib.Count(CRect(3, 3, 30, 25), ::GetSysColor(COLOR_INFOTEXT)), 0) << "the text from 3 pixels in";
    EXPECT_EQ(0, dib.Count(CRect(1, 1, 3, 29), ::GetSysColor(COLOR_INFOTEXT)));
}
