// The date picker's paint manager and themes: colours by paint theme and Windows colour scheme,
// borders, week numbers, the focus frame, the day-metrics request, the Office 2007 theme with its
// style colours and customised values, and bold days in cells measured at large fonts; checked on
// pixels of 32-bit DIB sections.
#include "datepicker_test_support.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "datepicker/QKVDatePickerTheme.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

using namespace datepicker_test;
using calendar_test::CStyleScope;
using calendar_test::CSystemThemeScope;

namespace
{
// Shared ground for the pixel checks: a picker window at 0,0 of 400 by 300 and a bitmap of the
// same size, so a rectangle taken from the picker serves as bitmap coordinates without conversion.
// The clock says 5 March 2024, which makes that day "today" in the checks below. Member order
// matters: the clock and the locale are declared before the picker, so they are in force before it
// is constructed and outlive it.
class PickerPaint : public ::testing::Test
{
protected:
    PickerPaint() : m_clock(2024, 3, 5, 10, 0), m_locale(LCID_EN_US), m_dib(400, 300)
    {
        m_picker.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), m_pHost, 7);
        m_picker.SetAutoSize(FALSE);
        // One month by default; a test that looks at neighbouring months asks for a grid of 1 by 2
        // itself.
        m_picker.SetGridSize(1, 1);
    }

    void Draw() { Print(m_picker, m_dib); }
    // A day that isn't found gives an empty rectangle, which holds no pixels to count. The test
    // that looks at 2 April in the grid of March passes FALSE.
    CRect Cell(COleDateTime dt, BOOL bDrawnOnly = TRUE)
    {
        CQKVDatePickerItemDay* pDay = FindDay(m_picker, dt, bDrawnOnly);
        return pDay ? pDay->GetRect() : CRect(0, 0, 0, 0);
    }
    // The darkest pixel of a rectangle, by the sum of its channels.
    COLORREF Darkest(const CRect& rc)
    {
        // The search starts at white and takes strictly darker pixels, so an empty or all-white
        // rectangle returns white, and among equally dark colours the first one met from the top
        // left wins.
        COLORREF clrDark = RGB(255, 255, 255);
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
            {
                COLORREF c = m_dib.Pixel(x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < GetRValue(clrDark) + GetGValue(clrDark) + GetBValue(clrDark))
                    clrDark = c;
            }
        return clrDark;
    }
    // The measure of "ink" in these tests: all pixels that aren't exactly the given background, so
    // softened edges of text count as well.
    int CountNot(const CRect& rc, COLORREF clr) { return rc.Width() * rc.Height() - m_dib.Count(rc, clr); }

    CNotifyHost* m_pHost = SharedHost();
    CClockScope m_clock;
    CLocaleScope m_locale;
    CTestPicker m_picker;
    CDib m_dib;
};

// Expected colours come from the toolkit's colour manager rather than from ::GetSysColor; the
// tests also pass it plain indexes such as 36 and 57.
COLORREF Sys(int nIndex)
{
    return QKVGetColorManager()->GetColor(nIndex);
}

// A paint manager whose day fonts have the size the icon font takes at nDpi.
template <class TBase>
class CScaledDayFonts : public TBase
{
public:
    // The base constructor has already run when the fonts are replaced here. MulDiv keeps the sign
    // of the height: at 144 dpi a height of -12 becomes -18, at 96 dpi it stays -12.
    explicit CScaledDayFonts(int nDpi)
    {
        LOGFONT lf;
        GetIconLogFont(&lf);
        lf.lfHeight = ::MulDiv(lf.lfHeight, nDpi, 96);
        for (CFont* pFont : {&this->m_fontDay, &this->m_fontNonMonthDay})
        {
            // A CFont has to give up its old handle before it can take a new one. The this-> above
            // is needed because the members belong to a base that depends on the template
            // parameter.
            pFont->DeleteObject();
            pFont->CreateFontIndirect(&lf);
        }
        // The same LOGFONT serves all three fonts, so the weight may change only after the two
        // plain ones are made.
        lf.lfWeight = FW_BOLD;
        this->m_fontDayBold.DeleteObject();
        this->m_fontDayBold.CreateFontIndirect(&lf);
        // Has to come last: metrics taken earlier would describe the fonts that were just deleted.
        this->RefreshMetrics();
    }
};

// The columns of a rectangle that hold dark (text) pixels, as the first and the last one.
std::pair<int, int> InkColumns(CDib& dib, const CRect& rc)
{
    // With no dark pixel the pair stays reversed, first above second, and a caller can recognise
    // an empty cell by that.
    std::pair<int, int> ink(INT_MAX, INT_MIN);
    for (int x = rc.left; x < rc.right; x++)
        for (int y = rc.top; y < rc.bottom; y++)
        {
            COLORREF c = dib.Pixel(x, y);
            // Dark means a channel sum below 384: RGB(127, 127, 127) with 381 counts, RGB(128,
            // 128, 128) doesn't. The selection's RGB(251, 230, 148) sums to 629 and stays out, but
            // the today frame's RGB(187, 85, 3) sums to 275 and would pass for text.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128)
            {
                ink.first = std::min(ink.first, x);
                ink.second = std::max(ink.second, x);
            }
        }
    return ink;
}
} // namespace

TEST_F(PickerPaint, ColoursFollowThePaintThemeAndTheWindowsColourScheme)
{
    const COLORREF clrFace = Sys(COLOR_BTNFACE);
    struct
    {
        // Themes 0 and 1 expect the button face for title and selection even under a Luna scheme.
        // Theme 2 follows the scheme, but falls back to system colours under the classic scheme or
        // with theme colours off. The Sys values are read here, before a scheme scope is opened,
        // and compared inside one, so the scheme must not alter them.
        int nPaintTheme, nScheme;
        BOOL bUseThemeColors;
        COLORREF clrHeader, clrSelected, clrSelectedText, clrToday;
    } cases[] = {
        {0, qkvWinThemeLunaBlue, TRUE, clrFace, clrFace, Sys(COLOR_WINDOWTEXT), RGB(130, 0, 0)},
        {1, qkvWinThemeLunaBlue, TRUE, clrFace, clrFace, Sys(COLOR_WINDOWTEXT), RGB(130, 0, 0)},
        {2, qkvWinThemeClassic, TRUE, clrFace, Sys(36), Sys(COLOR_WINDOWTEXT), Sys(COLOR_HIGHLIGHT)},
        {2, qkvWinThemeLunaBlue, TRUE, RGB(158, 190, 245), RGB(251, 230, 148), Sys(COLOR_WINDOWTEXT), RGB(187, 85, 3)},
        {2, qkvWinThemeAero, TRUE, RGB(158, 190, 245), RGB(251, 230, 148), Sys(COLOR_WINDOWTEXT), RGB(187, 85, 3)},
        {2, qkvWinThemeLunaOlive, TRUE, RGB(217, 217, 167), RGB(251, 230, 148), Sys(COLOR_WINDOWTEXT), RGB(187, 85, 3)},
        {2, qkvWinThemeLunaSilver, TRUE, RGB(215, 215, 229), RGB(251, 230, 148), Sys(COLOR_WINDOWTEXT), RGB(187, 85, 3)},
        {2, qkvWinThemeLunaBlue, FALSE, clrFace, Sys(36), Sys(COLOR_WINDOWTEXT), Sys(COLOR_HIGHLIGHT)},
    };
    // The selection stays away from today, 5 March: the selected cell then holds no today frame,
    // which could otherwise turn up as its darkest colour.
    m_picker.SetSelRange(DT(2024, 3, 12), DT(2024, 3, 13));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "paint theme " << c.nPaintTheme << ", scheme " << c.nScheme);
        CSystemThemeScope scheme(c.nScheme);
        m_picker.SetPaintTheme(c.nPaintTheme);
        m_picker.GetPaintManager()->SetUseThemeColors(c.bUseThemeColors);
        // Fetched after SetPaintTheme, as is the manager that gets the flag above: a theme number
        // can bring a manager of another class, as theme 3 does, and an earlier pointer could then
        // be stale.
        CQKVDatePickerPaintManager* pPM = m_picker.GetPaintManager();
        EXPECT_EQ(c.clrHeader, pPM->GetMonthHeaderBackColor());
        EXPECT_EQ(c.clrSelected, pPM->GetSelectedDayBackColor());
        EXPECT_EQ(c.clrSelectedText, pPM->GetSelectedDayTextColor());
        EXPECT_EQ(c.clrToday, pPM->GetHighlightTodayColor());
        // Selected numbers stay readable: their colour and the selection's differ clearly in lightness.
        auto fnLuma = [](COLORREF clr) { return (GetRValue(clr) * 299 + GetGValue(clr) * 587 + GetBValue(clr) * 114) / 1000; };
        // Worked through for the Luna selection: (251 * 299 + 230 * 587 + 148 * 114) / 1000 gives
        // 226, so black text, with lightness 0, clears the limit of 100 by far.
        EXPECT_GE(std::abs(fnLuma(pPM->GetSelectedDayBackColor()) - fnLuma(pPM->GetSelectedDayTextColor())), 100);

        Draw();
        CQKVDatePickerItemMonth* pMonth = m_picker.GetMonth(0);
        CRect rcTitle = pMonth->m_rcHeader;
        EXPECT_EQ(c.clrHeader, m_dib.Pixel(rcTitle.left + 2, rcTitle.top + 2));
        CRect rcSelected = Cell(DT(2024, 3, 12));
        EXPECT_EQ(c.clrSelected, m_dib.Pixel(rcSelected.left + 1, rcSelected.top + 1));
        CRect rcToday = Cell(DT(2024, 3, 5));
        // Today's frame runs along the outermost pixels of the cell. The right edge of a CRect is
        // exclusive, hence right - 1 for its last column.
        EXPECT_EQ(c.clrToday, m_dib.Pixel(rcToday.left, rcToday.CenterPoint().y));
        EXPECT_EQ(c.clrToday, m_dib.Pixel(rcToday.right - 1, rcToday.top));
        // The selection's text colour is the darkest colour in its cell.
        EXPECT_EQ(c.clrSelectedText, Darkest(rcSelected));
    }
    // The last case left theme 2 in force, and a number that names no theme must not change that.
    m_picker.SetPaintTheme(7);
    EXPECT_EQ(2, m_picker.GetPaintTheme());
}

TEST_F(PickerPaint, BorderStylesTakeFourThreeOrOnePixels)
{
    const COLORREF clrLine = Sys(57);
    struct
    {
        // The width is also what the months area loses on each side: 4 pixels turn 400 by 300 into
        // (4, 4, 396, 296). The -1 colours of style 0 are placeholders that are not compared,
        // since a width of 0 takes the other branch below.
        int nStyle;
        BOOL bUseThemeColors;
        int nWidth;
        COLORREF clrTopLeft, clrBottomRight;
    } cases[] = {
        {0, TRUE, 0, (COLORREF)-1, (COLORREF)-1},
        {1, TRUE, 4, Sys(COLOR_BTNFACE), Sys(COLOR_BTNTEXT)},
        {2, FALSE, 3, Sys(COLOR_BTNFACE), Sys(COLOR_BTNTEXT)},
        {2, TRUE, 1, clrLine, clrLine},   // themed: one line
        {3, FALSE, 1, clrLine, clrLine},
    };
    // Buttons would claim room of their own; without them the months area is the client area less
    // the border and nothing else.
    m_picker.SetButtonsVisible(FALSE, FALSE);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.nStyle);
        // The flag goes in before the border style, because style 2 takes three pixels or one
        // depending on it and the area is read straight after SetBorderStyle.
        m_picker.GetPaintManager()->SetUseThemeColors(c.bUseThemeColors);
        if (c.nStyle == 2 && c.bUseThemeColors)
        {
            ASSERT_TRUE(m_picker.GetPaintManager()->IsThemed()) << "Wine runs with a visual style";
        }
        m_picker.SetBorderStyle(c.nStyle);
        EXPECT_EQ(CRect(c.nWidth, c.nWidth, 400 - c.nWidth, 300 - c.nWidth), m_picker.GetMonthsArea());
        // A colour that no case expects, so an edge that was not painted can't pass on pixels left
        // by the case before.
        m_dib.DC()->FillSolidRect(0, 0, 400, 300, RGB(1, 2, 3));
        Draw();
        if (c.nWidth == 0)
            EXPECT_EQ(m_picker.GetPaintManager()->GetBackgroundColor(), m_dib.Pixel(0, 150));
        else
        {
            // The left edge is sampled at half height, the right edge and the bottom at their last
            // pixels, 399 and 299, away from the corners where two sides meet.
            EXPECT_EQ(c.clrTopLeft, m_dib.Pixel(0, 150));
            EXPECT_EQ(c.clrBottomRight, m_dib.Pixel(399, 150));
            EXPECT_EQ(c.clrBottomRight, m_dib.Pixel(200, 299));
        }
    }
}

// The classic looks join the titles of a row of months into one band with a groove between the months and a
// shadow under it; the themed look fills each month's own title. The week-day initials are underlined in
// the grey of other months' days, from the week-number column to the last day, and so is the week-number
// column on its right.
TEST_F(PickerPaint, ClassicTitlesFormOneGroovedBandAndGreyLinesFrameTheDays)
{
    m_picker.SetGridSize(1, 2);
    m_picker.SetShowWeekNumbers(TRUE);
    const COLORREF clrShadow = Sys(COLOR_BTNSHADOW), clrWindow = Sys(COLOR_WINDOW);
    for (int nTheme : {0, 2})
    {
        SCOPED_TRACE(nTheme);
        CSystemThemeScope scheme(qkvWinThemeClassic);
        m_picker.SetPaintTheme(nTheme);
        ASSERT_EQ(2, m_picker.GetMonthCount());
        Draw();
        m_dib.Save(nTheme == 0 ? "picker_titles_classic" : "picker_titles_themed");
        CQKVDatePickerItemMonth* pFirst = m_picker.GetMonth(0);
        CQKVDatePickerItemMonth* pLast = m_picker.GetMonth(1);
        const COLORREF clrHeader = m_picker.GetPaintManager()->GetMonthHeaderBackColor();
        const int yBand = pFirst->m_rcMonth.top + 2, yBottom = pFirst->m_rcHeader.bottom - 1;
        // The groove lies 4 pixels before the end of a title that reaches 2 pixels past its month.
        // For a month ending at 200 that is column 198, its light side is 199, and 201 already
        // belongs to the band beyond the month.
        const int xGroove = pFirst->m_rcMonth.right + 2 - 4;
        CRect rcInner;
        m_picker.GetClientRect(&rcInner);
        // Called for the rectangle, not for drawing: there is no DC. The client rectangle goes in,
        // and the checks below read it as the area inside the border.
        m_picker.GetPaintManager()->DrawBorder(NULL, &m_picker, rcInner, FALSE);
        if (nTheme == 0)
        {
            EXPECT_EQ(clrShadow, m_dib.Pixel(xGroove, yBand)) << "the groove";
            EXPECT_EQ(clrWindow, m_dib.Pixel(xGroove + 1, yBand)) << "and its light side";
            EXPECT_EQ(clrHeader, m_dib.Pixel(pFirst->m_rcMonth.right + 1, yBand)) << "the band goes on";
            EXPECT_EQ(clrHeader, m_dib.Pixel(rcInner.left + 1, yBand)) << "from the inner left edge";
            EXPECT_EQ(clrShadow, m_dib.Pixel(rcInner.right - 1, yBand)) << "to a line at the inner right edge";
            EXPECT_EQ(clrShadow, m_dib.Pixel(pFirst->m_rcMonth.left + 2, yBottom)) << "the shadow under it";
            EXPECT_EQ(clrShadow, m_dib.Pixel(pLast->m_rcMonth.right - 4, yBottom));
        }
        else
        {
            EXPECT_EQ(clrHeader, m_dib.Pixel(xGroove, yBand)) << "no groove";
            EXPECT_EQ(clrHeader, m_dib.Pixel(pFirst->m_rcMonth.left + 2, yBottom)) << "no shadow";
        }

        for (CQKVDatePickerItemMonth* pMonth : {pFirst, pLast})
        {
            const CRect& rcDays = pMonth->m_rcDaysOfWeek;
            // The underline starts on the last column of the week numbers and ends with the
            // seventh day. The right edge is exclusive, so xTo - 1 is its last pixel and xTo must
            // be clear. It lies on the second row from the bottom, leaving the last row free.
            const int xFrom = pMonth->m_rcWeekNumbers.right - 1, xTo = pMonth->GetDay(6)->GetRect().right;
            EXPECT_EQ(clrShadow, m_dib.Pixel(xFrom, rcDays.bottom - 2));
            EXPECT_EQ(clrShadow, m_dib.Pixel(xTo - 1, rcDays.bottom - 2));
            EXPECT_NE(clrShadow, m_dib.Pixel(xTo, rcDays.bottom - 2));
            EXPECT_NE(clrShadow, m_dib.Pixel(xTo - 1, rcDays.bottom - 1));
            // Day 14 opens the third row. Half its height is well clear of the underline of the
            // initials, so a grey pixel found there belongs to the vertical line.
            const CRect rcRow = pMonth->GetDay(14)->GetRect();
            EXPECT_EQ(clrShadow, m_dib.Pixel(pMonth->m_rcWeekNumbers.right - 1, rcRow.CenterPoint().y));
            EXPECT_NE(clrShadow, m_dib.Pixel(pMonth->m_rcWeekNumbers.right - 2, rcRow.CenterPoint().y));
        }
    }
}

// A scroll arrow with the year arrows shows one triangle in its outer half, where a press scrolls a month,
// and two in its inner half, where a press scrolls a year; without them, one triangle.
TEST_F(PickerPaint, TheYearArrowsDoubleTriangleStandsInItsClickZone)
{
    // With two months in a row the left arrow is looked up in the first month and the right arrow
    // in the second.
    m_picker.SetGridSize(1, 2);
    auto Ink = [&](const CRect& rc) { return CountNot(rc, m_picker.GetPaintManager()->GetMonthHeaderBackColor()); };
    // Indexed by bLeft: 1 for the left arrow, 0 for the right. The pass without year arrows fills
    // it and the pass with them compares against it, so FALSE has to come first in the loop below.
    int nSingle[2] = {0, 0};
    for (BOOL bYears : {FALSE, TRUE})
    {
        SCOPED_TRACE(bYears);
        m_picker.m_bYearsTriangle = bYears;
        Draw();
        for (BOOL bLeft : {TRUE, FALSE})
        {
            const CRect& rc = bLeft ? m_picker.GetMonth(0)->m_rcLeftScroll : m_picker.GetMonth(1)->m_rcRightScroll;
            ASSERT_EQ(18, rc.Width());
            // The zones are mirrored: the outer half is the left 9 pixels of the left arrow but
            // the right 9 of the right arrow. The width of 18 asserted above makes the two halves
            // meet without a gap.
            const CRect rcOuter = bLeft ? CRect(rc.left, rc.top, rc.left + 9, rc.bottom)
                                        : CRect(rc.right - 9, rc.top, rc.right, rc.bottom);
            const CRect rcInner = bLeft ? CRect(rc.right - 9, rc.top, rc.right, rc.bottom)
                                        : CRect(rc.left, rc.top, rc.left + 9, rc.bottom);
            if (!bYears)
            {
                nSingle[bLeft] = Ink(rc);
                EXPECT_GT(nSingle[bLeft], 10) << bLeft;
                continue;
            }
            EXPECT_NEAR(nSingle[bLeft], Ink(rcOuter), 2) << bLeft << ": the month's triangle outside";
            // Two triangles should have about twice the ink of one, with 4 pixels of slack: if a
            // single one has 20, the inner half must have more than 36.
            EXPECT_GT(Ink(rcInner), 2 * nSingle[bLeft] - 4) << bLeft << ": the year's two inside";
        }
    }
}

TEST_F(PickerPaint, WeekNumbersCountFromTheFirstWeekOfYearDaysAndHiddenRowsGetNone)
{
    typedef CQKVDatePickerPaintManager PM;
    struct
    {
        // The date is the last day of the week in question. The week ending 3 January 2021 has
        // three days in the new year: enough for week 1 if one day suffices, but not if four are
        // needed, so it becomes week 53. The week ending 31 December 2024 closes day 366, which is
        // 52 full weeks and 2 days; with seven days required those 2 don't open a week, hence 52.
        COleDateTime dtLastDay;
        int nFirstWeekDays, nWeek;
    } cases[] = {
        {DT(2021, 1, 3), 1, 1},  {DT(2021, 1, 3), 4, 53}, {DT(2020, 1, 5), 4, 1},
        {DT(2021, 1, 10), 4, 1}, {DT(2024, 3, 17), 1, 11}, {DT(2024, 12, 31), 7, 52},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nWeek, PM::GetWeekNumber(c.dtLastDay, c.nFirstWeekDays)) << c.nFirstWeekDays;

    // February 2021 starts on a Monday: its last two rows are all March days.
    m_picker.SetShowWeekNumbers(TRUE);
    m_picker.EnsureVisible(DT(2021, 2, 10));
    CQKVDatePickerItemMonth* pMonth = m_picker.GetMonth(0);
    // The strip of the week-number column beside one row of days; its height comes from the row's
    // first day. The last pixel column is left out because the separating line stands there and
    // would count as ink, even in a row without a number.
    auto rowOfNumbers = [&](int nRow) {
        CRect rc = pMonth->GetDay(nRow * 7)->GetRect();
        return CRect(pMonth->m_rcWeekNumbers.left, rc.top, pMonth->m_rcWeekNumbers.right - 1, rc.bottom);
    };
    COLORREF clrBack = m_picker.GetPaintManager()->GetWeekNumbersBackColor();
    Draw();
    // While days of other months are shown, the last row has its number although all its days are
    // in March.
    EXPECT_GT(CountNot(rowOfNumbers(5), clrBack), 5);
    m_picker.SetShowNonMonthDays(FALSE);
    Draw();
    // Row 3, 22 to 28 February, keeps its number; rows 4 and 5, 1 to 14 March, lose theirs
    // together with their days.
    EXPECT_GT(CountNot(rowOfNumbers(3), clrBack), 5);
    EXPECT_EQ(0, CountNot(rowOfNumbers(4), clrBack));
    EXPECT_EQ(0, CountNot(rowOfNumbers(5), clrBack));
    // Nine is more days than a week has and must read back as 1, while 4 is kept.
    m_picker.SetFirstWeekOfYearDays(9);
    EXPECT_EQ(1, m_picker.GetFirstWeekOfYearDays());
    m_picker.SetFirstWeekOfYearDays(4);
    EXPECT_EQ(4, m_picker.GetFirstWeekOfYearDays());
}

TEST_F(PickerPaint, AFocusedTodayShowsADottedFrameInsideTodaysFrame)
{
    m_picker.SetFocus();
    ASSERT_EQ(m_picker.GetSafeHwnd(), ::GetFocus());
    // The selection starts a day early so that the arrow key, not SetCurSel, brings the focus onto
    // today.
    m_picker.SetCurSel(DT(2024, 3, 4));
    Key(m_picker, VK_RIGHT);
    ASSERT_EQ(DT(2024, 3, 5), m_picker.GetFocusedDay());
    Draw();
    COLORREF clrToday = m_picker.GetPaintManager()->GetHighlightTodayColor();
    // A COLORREF holds red in its lowest byte, so the mask inverts red and flips the top bit of
    // green and of blue. RGB(187, 85, 3) would give RGB(68, 213, 131), a colour that can't be
    // mistaken for the frame.
    COLORREF clrDots = clrToday ^ 0x8080FF;
    CRect rc = Cell(DT(2024, 3, 5));
    EXPECT_EQ(clrToday, m_dib.Pixel(rc.left, rc.top + 1));
    // The dots start one pixel inside today's frame and take every other pixel: left + 1 and left
    // + 3 are set, left + 2 is not.
    EXPECT_EQ(clrDots, m_dib.Pixel(rc.left + 1, rc.top + 1));
    EXPECT_NE(clrDots, m_dib.Pixel(rc.left + 2, rc.top + 1));
    EXPECT_EQ(clrDots, m_dib.Pixel(rc.left + 3, rc.top + 1));

    // Elsewhere the system's focus rectangle, and no dots.
    Key(m_picker, VK_RIGHT);
    Draw();
    CRect rcNext = Cell(DT(2024, 3, 6));
    EXPECT_EQ(0, m_dib.Count(rcNext, clrDots));
    CRect rcTopRow(rcNext.left, rcNext.top, rcNext.right, rcNext.top + 1);
    // The key has selected 6 March as well, so the cell's background is the selection colour and
    // the focus rectangle shows as pixels that differ from it in the top row.
    EXPECT_GT(CountNot(rcTopRow, m_picker.GetPaintManager()->GetSelectedDayBackColor()), 2);
}

TEST_F(PickerPaint, DayMetricsReceiversSeeSignedDayNumbersAndChangeColoursAndFonts)
{
    struct CReceiver : public CQKVNotifySink
    {
        std::vector<int> arDays;
        void OnEvent(QKV_NOTIFY_CODE, WPARAM wParam, LPARAM lParam, DWORD) override
        {
            // The day number is signed: day 0 of a DATE is 30 December 1899, so 20 December is
            // -10. Going through INT_PTR keeps the sign; read as unsigned it would be a huge
            // number.
            int nDay = (int)(INT_PTR)wParam;
            arDays.push_back(nDay);
            // The metrics arrive by pointer, so a receiver changes the look of the day by writing
            // into them.
            if (COleDateTime((DATE)nDay) == DT(1899, 12, 20))
                ((QKV_DAYITEM_METRICS*)lParam)->clrBackground = RGB(0, 200, 0);
        }
    } receiver;
    receiver.Advise(m_picker.GetConnection(), QKV_NC_DATEPICKER_GET_DAY_METRICS);
    // Static because the lambda below captures nothing and can still reach it; set to 0 separately
    // so that a repeated run in the same process starts afresh.
    static int s_nCalls;
    s_nCalls = 0;
    m_picker.SetCallbackDayMetrics(
        [](CQKVDatePickerControl* pControl, const COleDateTime& dtDay, QKV_DAYITEM_METRICS* pMetrics, DWORD_PTR dwParam) {
            // Counted before anything can throw, so 22 December is included and the total can be
            // compared with the number of events the receiver got.
            s_nCalls++;
            EXPECT_EQ((DWORD_PTR)42, dwParam);
            if (dtDay == DT(1899, 12, 21))
                pMetrics->SetFont(pControl->GetPaintManager()->GetDayTextFontBold());
            if (dtDay == DT(1899, 12, 22))
                AfxThrowInvalidArgException();
        },
        42);
    m_picker.EnsureVisible(DT(1899, 12, 10));
    // 23 December follows the day whose callback throws. Finding its text later shows that the
    // exception ended neither the drawing nor the selection.
    m_picker.SetSelRange(DT(1899, 12, 23), DT(1899, 12, 23));
    // The days switch fonts as they go; the DC gets its own font back, and the bold copy is not left in it.
    HGDIOBJ hOwnFont = ::GetStockObject(ANSI_FIXED_FONT);
    // A font the picker has no reason to select itself, which makes one left behind in the DC easy
    // to tell from the original.
    HGDIOBJ hOldFont = ::SelectObject(m_dib.DC()->GetSafeHdc(), hOwnFont);
    Draw();
    EXPECT_EQ(hOwnFont, ::GetCurrentObject(m_dib.DC()->GetSafeHdc(), OBJ_FONT));
    ::SelectObject(m_dib.DC()->GetSafeHdc(), hOldFont);
    ASSERT_FALSE(receiver.arDays.empty());
    EXPECT_EQ(-33, receiver.arDays.front()) << "the grid starts on Monday 27 November 1899";
    EXPECT_EQ((int)receiver.arDays.size(), s_nCalls);
    EXPECT_EQ(RGB(0, 200, 0), m_dib.Pixel(Cell(DT(1899, 12, 20)).left + 1, Cell(DT(1899, 12, 20)).top + 1));
    // The bold 21 has more ink than the same cell drawn plain.
    CRect rcBold = Cell(DT(1899, 12, 21));
    COLORREF clrBack = m_picker.GetPaintManager()->GetDayBackColor();
    // Measured before the callback is removed. The same cell is drawn again without it, so the
    // font is the difference between the two counts.
    int nBoldInk = CountNot(rcBold, clrBack);
    m_picker.SetCallbackDayMetrics(NULL);
    Draw();
    EXPECT_GT(nBoldInk, CountNot(rcBold, clrBack));
    // The day after the throwing callback was drawn too; the selection wins over the receiver's colour.
    EXPECT_GT(CountNot(Cell(DT(1899, 12, 23)), m_picker.GetPaintManager()->GetSelectedDayBackColor()), 0);
    EXPECT_GT(CountNot(Cell(DT(1899, 12, 22)), clrBack), 0);
}

TEST_F(PickerPaint, TheOffice2007ThemeTakesItsColoursFromTheStyleAndKeepsCustomisedValues)
{
    m_picker.SetPaintTheme(3);
    EXPECT_EQ(3, m_picker.GetPaintTheme());
    // The downcast gives NULL for a manager of another class, and the assertion then stops the
    // test before the pointer is used.
    CQKVDatePickerThemeOffice2007* pTheme = DYNAMIC_DOWNCAST(CQKVDatePickerThemeOffice2007, m_picker.GetPaintManager());
    ASSERT_TRUE(pTheme);
    EXPECT_EQ(RGB(191, 218, 255), (COLORREF)pTheme->GetMonthHeaderPart()->m_clrBack);
    EXPECT_EQ(RGB(111, 157, 217), (COLORREF)pTheme->GetMonthHeaderPart()->m_clrArrows);
    EXPECT_EQ(RGB(154, 198, 255), (COLORREF)pTheme->m_clrWeekDayLine);
    EXPECT_EQ(RGB(154, 198, 255), (COLORREF)pTheme->m_clrWeekNumberLine);
    EXPECT_EQ(RGB(251, 200, 79), (COLORREF)pTheme->GetDayPart()->m_selected.tsText.clrBack);
    EXPECT_EQ(RGB(251, 200, 79), (COLORREF)pTheme->GetDayPart()->m_selected.tsNonMonth.clrBack);
    EXPECT_EQ(RGB(187, 85, 3), (COLORREF)pTheme->GetDayPart()->m_clrTodayFrame);

    // A selected day of the next month shows the selected plain text colour, not grey.
    m_picker.SetSelRange(DT(2024, 4, 2), DT(2024, 4, 2));
    // March 2024 begins on a Friday, so its grid runs from Monday 26 February and its sixth row is
    // 1 to 7 April: the selected 2 April is drawn there as a day of another month.
    m_picker.SetShowWeekNumbers(TRUE);
    Draw();
    m_dib.Save("picker_office2007");
    CRect rcTitle = m_picker.GetMonth(0)->m_rcHeader;
    EXPECT_EQ(RGB(191, 218, 255), m_dib.Pixel(rcTitle.CenterPoint().x, rcTitle.top + 1));
    CRect rcNextMonth = Cell(DT(2024, 4, 2), FALSE);
    EXPECT_EQ(RGB(251, 200, 79), m_dib.Pixel(rcNextMonth.left + 1, rcNextMonth.top + 1));
    EXPECT_EQ((COLORREF)pTheme->GetDayPart()->m_selected.tsText.clrText, Darkest(rcNextMonth));
    EXPECT_NE(Sys(COLOR_BTNSHADOW), Darkest(rcNextMonth));
    CRect rcToday = Cell(DT(2024, 3, 5));
    EXPECT_EQ(RGB(187, 85, 3), m_dib.Pixel(rcToday.left, rcToday.CenterPoint().y));
    // The arrows in their style colour.
    EXPECT_GT(m_dib.Count(m_picker.GetMonth(0)->m_rcLeftScroll, RGB(111, 157, 217)), 10);

    // Another style: its title colour shows without recreating anything; a customised value stays.
    pTheme->GetDayPart()->m_clrTodayFrame.SetCustomValue(RGB(0, 0, 255));
    LOGFONT lf = {};
    lf.lfHeight = -20;
    lstrcpy(lf.lfFaceName, _T("Tahoma"));
    // From here on two values are customised, today's frame and the normal day font. The style
    // loaded next must replace the title colour and leave these two alone.
    pTheme->GetDayPart()->m_normal.tsText.fntText.SetCustomValue(&lf);
    {
        // The other style holds for this block; the check after the block shows that leaving it
        // brings the former title colour back.
        CStyleScope style(_T("CALENDARTESTSTYLE_INI"));
        EXPECT_EQ(RGB(200, 210, 220), (COLORREF)pTheme->GetMonthHeaderPart()->m_clrBack);
        EXPECT_EQ(RGB(111, 157, 217), (COLORREF)pTheme->GetMonthHeaderPart()->m_clrArrows) << "a missing key";
        EXPECT_EQ(RGB(0, 0, 255), (COLORREF)pTheme->GetDayPart()->m_clrTodayFrame);
        LOGFONT lfNow;
        CQKVCalendarThemeFontValue::GetLogFontOf(pTheme->GetDayPart()->m_normal.tsText.fntText.GetValue(), &lfNow);
        EXPECT_EQ(-20, lfNow.lfHeight);
        // The picker repainted itself.
        ASSERT_TRUE(m_picker.CopyCache(m_dib));
        // There is no Draw before this: the pixels come from the picture the picker keeps, so the
        // new colour can be there only if the change of style made it repaint.
        EXPECT_EQ(RGB(200, 210, 220), m_dib.Pixel(rcTitle.CenterPoint().x, rcTitle.top + 1));
    }
    EXPECT_EQ(RGB(191, 218, 255), (COLORREF)pTheme->GetMonthHeaderPart()->m_clrBack);

    // A theme made by its run-time class is the same look.
    CObject* pObject = RUNTIME_CLASS(CQKVDatePickerThemeOffice2007)->CreateObject();
    CQKVDatePickerThemeOffice2007* pMade = DYNAMIC_DOWNCAST(CQKVDatePickerThemeOffice2007, pObject);
    ASSERT_TRUE(pMade);
    EXPECT_EQ(RGB(191, 218, 255), (COLORREF)pMade->GetMonthHeaderPart()->m_clrBack);
    // This theme was not handed to a picker, so the test gives up the reference that CreateObject
    // left it with.
    pMade->InternalRelease();
}

TEST_F(PickerPaint, ClassicButtonsLookRaisedOrPressedAndCarryTheirCaption)
{
    m_picker.SetPaintTheme(0);
    CQKVDatePickerPaintManager* pPM = m_picker.GetPaintManager();
    CRect rc(10, 10, 90, 35);
    for (BOOL bDown : {FALSE, TRUE})
    {
        m_dib.DC()->FillSolidRect(0, 0, 400, 300, RGB(1, 2, 3));
        // The manager draws straight into the bitmap, without a button of the picker. Raised and
        // pressed differ by swapping the two edge colours: the left edge goes from face to text
        // colour, the right edge the other way.
        pPM->DrawButton(m_dib.DC(), rc, _T("Today"), bDown, FALSE);
        EXPECT_EQ(bDown ? Sys(COLOR_BTNTEXT) : Sys(COLOR_BTNFACE), m_dib.Pixel(rc.left, rc.top + 5));
        EXPECT_EQ(bDown ? Sys(COLOR_BTNFACE) : Sys(COLOR_BTNTEXT), m_dib.Pixel(rc.right - 1, rc.top + 5));
        // The inset of 3 pixels leaves out the edges, one of which has the text colour too;
        // without it the check would succeed on a button with no caption.
        EXPECT_EQ(Sys(COLOR_BTNTEXT), Darkest(CRect(rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3)));
    }
}

// Two neighbouring numbers read as two only when the blank between them is wider than the one inside a number:
// bold numbers keep the blank that plain ones have in cells made for them, at the usual size and at 144 dpi.
TEST(PickerLargeFonts, BoldDaysKeepAGapBetweenNeighboursInTheSmallestCells)
{
    CNotifyHost* pHost = SharedHost();
    CClockScope clock(2024, 3, 5, 10, 0);
    CLocaleScope locale(LCID_EN_US);
    for (int nDpi : {96, 144})
        for (int nTheme : {2, 3})
        {
            SCOPED_TRACE(testing::Message() << nDpi << " dpi, theme " << nTheme);
            CTestPicker picker;
            ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), pHost, 7));
            // The two conditional branches are different template classes with no conversion
            // between them, so one is cast to the common base for the expression to have a type.
            CQKVDatePickerPaintManager* pManager =
                nTheme == 3 ? (CQKVDatePickerPaintManager*)new CScaledDayFonts<CQKVDatePickerThemeOffice2007>(nDpi)
                            : new CScaledDayFonts<CQKVDatePickerPaintManager>(nDpi);
            picker.SetTheme(pManager);
            // The room is computed after SetTheme because it depends on the theme's fonts; the 100
            // by 100 given to Create is just a start. The assertion below makes sure that exactly
            // one month fits.
            CSize sz = RoomFor(picker, 1, 1);
            picker.SetWindowPos(NULL, 0, 0, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            ASSERT_EQ(1, picker.GetMonthCount());

            CWindowDC dcScreen(NULL);
            CSize szBold, szPlain;
            {
                // The two measurements have a block each, so one font guard is gone before the
                // next selects its font, and both before dcScreen is destroyed.
                CQKVFontDC fontDC(&dcScreen, pManager->GetDayTextFontBold());
                szBold = dcScreen.GetTextExtent(_T("30"), 2);
            }
            {
                CQKVFontDC fontDC(&dcScreen, pManager->GetDayTextFont());
                szPlain = dcScreen.GetTextExtent(_T("30"), 2);
            }
            CRect rcCell = FindDay(picker, DT(2024, 3, 11))->GetRect();
            EXPECT_GE(rcCell.Width(), szBold.cx + 2);

            // The narrowest blank between two weeks of two-digit numbers, away from today and the selection:
            // first every day plain, then every day busy, so every number is bold, in cells as small as the
            // fonts allow.
            int arGap[2] = {INT_MAX, INT_MAX};
            // Pass 0 measures plain numbers and pass 1 bold ones, in the same window and thus in
            // the same cells.
            for (int nBold = 0; nBold < 2; nBold++)
            {
                if (nBold)
                    picker.SetCallbackDayMetrics([](CQKVDatePickerControl* pControl, const COleDateTime&,
                                                    QKV_DAYITEM_METRICS* pMetrics, DWORD_PTR) {
                        pMetrics->SetFont(pControl->GetPaintManager()->GetDayTextFontBold());
                    });
                CDib dib(sz.cx, sz.cy);
                Print(picker, dib);
                for (int nDay = 11; nDay < 24; nDay++)
                {
                    // 11 to 17 and 18 to 24 March are two rows from Monday to Sunday. 17 and 18
                    // are not neighbours on the screen, so that pair is skipped and twelve remain.
                    if (nDay == 17)
                        continue;
                    std::pair<int, int> left = InkColumns(dib, FindDay(picker, DT(2024, 3, nDay))->GetRect());
                    std::pair<int, int> right = InkColumns(dib, FindDay(picker, DT(2024, 3, nDay + 1))->GetRect());
                    // Fails when the cell has no dark pixel at all, before its reversed pair can
                    // spoil the gap.
                    ASSERT_LE(left.first, left.second) << nDay;
                    EXPECT_LT(left.second + 1, right.first) << "the numbers " << nDay << " and " << nDay + 1 << " touch";
                    // Blank columns between the two numbers: if the left one ends at column 30 and
                    // the right one begins at 34, the gap is 3.
                    arGap[nBold] = std::min(arGap[nBold], right.first - left.second - 1);
                }
            }
            // Plain numbers alone would have cells 4 pixels wider than "30": the blank they would keep there.
            int nPlainGap = arGap[0] - (rcCell.Width() - (szPlain.cx + 4));
            // The plain gap was measured in cells widened for bold numbers, so the extra width is
            // taken off first. With cells of 22, a plain "30" of 14 and a measured gap of 8, plain
            // cells would be 18 wide and keep 8 - 4 = 4 blank columns; bold numbers must keep at
            // least as many.
            EXPECT_GE(arGap[1], nPlainGap) << "bold neighbours stand closer than plain ones in their own cells";
        }
}
