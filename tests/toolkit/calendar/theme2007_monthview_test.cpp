// The Office 2007 theme drawing the month and week views in a real control window: the part tree,
// the month grid beside the week-header column, the week view's cells, cell backgrounds and borders,
// headers and their texts, single-day and multi-day events, the expand glyph and its click, the
// before-draw notifications, and golden images of the fixed calendar's month and week.
#include "dayview_support.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/themes/QKVCalendarThemeOffice2007DayView.h"
#include "calendar/themes/QKVCalendarThemeOffice2007MonthView.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVPropExchangeXMLNode.h"

#include "golden_image.h"

#include <algorithm>
#include <climits>
#include <vector>

using namespace calendar_test;

namespace
{
typedef CQKVCalendarThemeOffice2007 CTheme;

// The lookups below ask the control afresh on each call and keep no pointers, so a test may change
// the theme, the view or the window size and simply call them again. A pointer that a test keeps
// itself is looked up anew after such a change.
class Theme2007MonthView : public DayViewControl
{
protected:
    // The order matters: the window exists before the theme and the data are put in, the view is
    // chosen after both, and the layout comes last because the rectangles the tests read are
    // compared with that final state. Tests that must set an option, swap a header part or add
    // events before the first layout spell these steps out themselves instead of calling this.
    void ShowFixed(int cx, int cy, int nViewType)
    {
        Create(cx, cy);
        m_control.SetPaintTheme(3);
        ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
        m_control.SwitchActiveView(nViewType);
        m_control.AdjustLayout();
    }
    // The cast gives NULL when the control holds a theme of another class. MonthPart and WeekPart
    // dereference the result without a test, so they may be called only after the Office 2007
    // theme, or a class derived from it, has been installed.
    CTheme* Theme() { return dynamic_cast<CTheme*>(m_control.GetTheme()); }
    CTheme::CTOMonthView* MonthPart() { return Theme()->GetMonthViewPartX(); }
    CTheme::CTOWeekView* WeekPart() { return Theme()->GetWeekViewPartX(); }
    // Gives NULL unless the month view is the active one, and Week below does the same for the
    // week view. Switch the view first, then ask for it.
    CQKVCalendarMonthView* Month() { return DYNAMIC_DOWNCAST(CQKVCalendarMonthView, m_control.GetActiveView()); }
    CQKVCalendarWeekView* Week() { return DYNAMIC_DOWNCAST(CQKVCalendarWeekView, m_control.GetActiveView()); }
    // Walks the days of the active view and compares dates, so the argument must be a plain date
    // without a time of day. A date outside the visible range gives NULL, which Event passes on
    // but InBody does not test for.
    CQKVCalendarViewDay* Day(COleDateTime dt)
    {
        CQKVCalendarView* pView = m_control.GetActiveView();
        for (int i = 0; pView && i < pView->GetViewDayCount(); i++)
        {
            if (CQKVCalendarUtils::IsEqualDateTime(pView->GetViewDayDate(i), dt))
                return pView->GetViewDay_(i);
        }
        return NULL;
    }
    // Searches the day's first group and answers the first event whose subject matches exactly,
    // case included. Visibility is not considered, so hidden events are found too. For an event of
    // several days the answer is the piece belonging to the given day, which on a later day is a
    // slave of the bar's first piece.
    CQKVCalendarViewEvent* Event(COleDateTime dt, LPCTSTR pszSubject)
    {
        CQKVCalendarViewDay* pDay = Day(dt);
        CQKVCalendarViewGroup* pGroup = pDay ? pDay->GetViewGroup_(0) : NULL;
        for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
        {
            CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(i);
            if (pViewEvent->GetEvent() && pViewEvent->GetEvent()->GetSubject() == pszSubject)
                return pViewEvent;
        }
        return NULL;
    }
    // A point of the cell's body clear of its lines and events: just above its bottom border.
    CPoint InBody(COleDateTime dt)
    {
        // The day must be in the active view. For a cell whose bottom is 600 the point lies on row
        // 596, above the last two rows that today's frame takes, and in the middle of the width,
        // away from the lines at the sides.
        CRect rc = Day(dt)->GetDayRect();
        return CPoint(rc.CenterPoint().x, rc.bottom - 4);
    }
};

// Records the rectangles, flags and texts each month-day or week-day header is drawn with.
template <class THeader>
class CRecordingHeader : public THeader
{
public:
    // Each call is noted before it is passed on, so the header still paints as usual. A NULL left
    // text is stored as an empty string, which keeps the three vectors the same length. The using
    // declaration after the method keeps the base class's other Draw overloads visible, which this
    // override would otherwise hide.
    void Draw(CDC* pDC, CRect rc, int nFlags, LPCTSTR pszLeft, LPCTSTR pszCenter, LPCTSTR pszRight) override
    {
        m_arRects.push_back(rc);
        m_arFlags.push_back(nFlags);
        m_arLeft.push_back(pszLeft ? pszLeft : _T(""));
        THeader::Draw(pDC, rc, nFlags, pszLeft, pszCenter, pszRight);
    }
    using THeader::Draw;
    // The flags of the last header drawn in that rectangle; -1 for none.
    int FlagsAt(const CRect& rc) const
    {
        // Runs from the newest record to the oldest, since the vectors keep growing from paint to
        // paint and the caller wants the latest one. The test reads the index before lowering it:
        // with three records the body sees 2, 1 and 0, and the unsigned counter is not used after
        // it wraps.
        for (size_t i = m_arRects.size(); i-- > 0;)
            if (m_arRects[i] == rc)
                return m_arFlags[i];
        return -1;
    }
    // Three parallel vectors with one entry for each header drawn, in drawing order. They are not
    // cleared between paints, so after a first paint of 35 days the second paint's entries begin
    // at index 35.
    std::vector<CRect> m_arRects;
    std::vector<int> m_arFlags;
    std::vector<CString> m_arLeft;
};
typedef CRecordingHeader<CTheme::CTOMonthViewDayHeader> CRecordingDayHeader;
typedef CRecordingHeader<CTheme::CTOWeekViewDayHeader> CRecordingWeekDayHeader;
} // namespace

TEST_F(Theme2007MonthView, PaintThemeThreeBuildsTheMonthAndWeekPartTrees)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CTheme* pTheme = Theme();
    ASSERT_TRUE(pTheme);
    CTheme::CTOMonthView* pMonth = MonthPart();
    CTheme::CTOWeekView* pWeek = WeekPart();
    ASSERT_TRUE(pMonth && pWeek);
    // The accessors ending in X give the Office 2007 types and the plain ones the base types; both
    // must lead to one and the same object, or code written against the base theme would configure
    // a part that is not the one drawn.
    EXPECT_EQ(pMonth, pTheme->GetMonthViewPart());
    EXPECT_EQ(pWeek, pTheme->GetWeekViewPart());
    EXPECT_EQ(pMonth, Month()->GetThemeMonthViewPart());
    EXPECT_EQ(pMonth->GetWeekHeaderPartX(), pMonth->GetWeekHeaderPart());
    // The base slots answer the same children, typed as the base theme's classes.
    CQKVCalendarTheme::CTOMonthView* pBaseMonth = pMonth;
    CQKVCalendarTheme::CTOWeekView* pBaseWeek = pWeek;
    CQKVCalendarTheme::CTOMonthViewEvent* pMonthEvent = pBaseMonth->GetEventPart();
    CQKVCalendarTheme::CTOMonthViewWeekDayHeader* pWeekDayHeader = pBaseMonth->GetWeekDayHeaderPart();
    CQKVCalendarTheme::CTOWeekViewEvent* pWeekEvent = pBaseWeek->GetEventPart();
    // The typed pointer is converted to the base class first, so both sides of the comparison have
    // the same type and the check is about the object's identity.
    EXPECT_EQ(static_cast<CQKVCalendarTheme::CTOMonthViewEvent*>(pMonth->GetEventPartX()), pMonthEvent);
    EXPECT_EQ(static_cast<CQKVCalendarTheme::CTOMonthViewWeekDayHeader*>(pMonth->GetWeekDayHeaderPartX()), pWeekDayHeader);
    EXPECT_EQ(static_cast<CQKVCalendarTheme::CTOWeekViewEvent*>(pWeek->GetEventPartX()), pWeekEvent);
    // Names such as Header, Event and Day occur more than once in the tree, so a name alone does
    // not tell where a part hangs. Each row therefore gives the expected parent as well.
    struct
    {
        CQKVCalendarThemePart* pPart;
        LPCTSTR pszName;
        CQKVCalendarThemePart* pParent;
    } parts[] = {
        {pMonth, _T("MonthView"), pTheme},
        {pMonth->GetHeaderPartX(), _T("Header"), pMonth},
        {pMonth->GetEventPartX(), _T("Event"), pMonth},
        {pMonth->GetWeekDayHeaderPartX(), _T("WeekDayHeader"), pMonth},
        {pMonth->GetWeekHeaderPartX(), _T("WeekHeader"), pMonth},
        {pMonth->GetDayPartX(), _T("Day"), pMonth},
        {pMonth->GetDayPartX()->GetHeaderPartX(), _T("Header"), pMonth->GetDayPartX()},
        {pMonth->GetDayPartX()->GetMultiDayEventPartX(), _T("MultiDayEvent"), pMonth->GetDayPartX()},
        {pMonth->GetDayPartX()->GetSingleDayEventPartX(), _T("SingleDayEvent"), pMonth->GetDayPartX()},
        {pWeek, _T("WeekView"), pTheme},
        {pWeek->GetEventPartX(), _T("Event"), pWeek},
        {pWeek->GetDayPartX(), _T("Day"), pWeek},
        {pWeek->GetDayPartX()->GetHeaderPartX(), _T("Header"), pWeek->GetDayPartX()},
        {pWeek->GetDayPartX()->GetMultiDayEventPartX(), _T("MultiDayEvent"), pWeek->GetDayPartX()},
        {pWeek->GetDayPartX()->GetSingleDayEventPartX(), _T("SingleDayEvent"), pWeek->GetDayPartX()},
    };
    for (const auto& p : parts)
    {
        // Stops the test at a missing part, because the next two checks dereference it.
        ASSERT_TRUE(p.pPart) << p.pszName;
        EXPECT_STREQ(p.pszName, p.pPart->GetPartName());
        EXPECT_EQ(p.pParent, p.pPart->GetParentPart()) << p.pszName;
    }

    // The settings chain: the events copy the theme's event look, the texts are black, the rows
    // 1.4 fonts high and without glyphs in the month and week views.
    CTheme::CTOMonthViewEvent_SingleDay* pSingle = pMonth->GetDayPartX()->GetSingleDayEventPartX();
    EXPECT_EQ(pTheme->GetColor(520), pSingle->m_fcsetNormal.clrBorder.GetColor());
    EXPECT_EQ(pTheme->GetColor(5510), pSingle->m_fcsetNormal.fcsetStartEnd.GetColor());
    EXPECT_EQ(pTheme->GetColor(6021), pWeek->GetDayPartX()->GetSingleDayEventPartX()->m_fcsetSelected.clrBorder.GetColor());
    EXPECT_EQ(pTheme->GetColor(20), pMonth->GetDayPartX()->GetMultiDayEventPartX()->m_fcsetNormal.fcsetStartEnd.GetColor());
    EXPECT_FALSE(pSingle->GetEventIconsToDraw()->m_bShowReminder.GetValue());
    // The multiplier is kept in tenths: 14 means 1.4 times the font's height.
    EXPECT_EQ(14, pSingle->GetHeightFormula()->m_nMultiplier.GetValue());
    // The day's header and the frame round the cell's body have to agree on the today colour, so
    // that the two read as one outline.
    EXPECT_EQ(pMonth->GetDayPartX()->GetHeaderPartX()->m_clrTodayBaseColor.GetColor(),
              pMonth->GetDayPartX()->m_clrTodayBorder.GetColor());

    // A replaced child is attached to the theme under its slot's name.
    CRecordingDayHeader* pHeader = new CRecordingDayHeader;
    // The test creates the header with new and does not delete it after handing it to the day
    // part. The checks that follow show what attaching has to set up: theme, parent and name, none
    // of which the header had on its own.
    pMonth->GetDayPartX()->SetHeaderPart(pHeader);
    EXPECT_EQ(pTheme, pHeader->GetTheme());
    EXPECT_EQ(pMonth->GetDayPartX(), pHeader->GetParentPart());
    EXPECT_STREQ(_T("Header"), pHeader->GetPartName());
    // The new header must take the old one's place as first child. If it were appended instead,
    // the part found by position would still be the former header.
    EXPECT_EQ(pHeader, pMonth->GetDayPartX()->GetChild(0));
}

TEST_F(Theme2007MonthView, MonthLayoutTakesTheWeekColumnOffTheLeftAndStacksTheWeeks)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CQKVCalendarMonthView* pView = Month();
    CTheme::CTOMonthView* pPart = MonthPart();
    CClientDC dc(&m_control);
    // The width is measured with the part's font, which is why a device context is needed. It is
    // asked for again here, rather than written as a number, because the font depends on the
    // machine's settings.
    int nColumn = pPart->GetWeekHeaderPartX()->CalcWidth(&dc);
    EXPECT_GT(nColumn, 10);
    EXPECT_EQ(CRect(0, 0, nColumn, 600), pPart->GetWeekHeaderPartX()->GetColumnRect());
    EXPECT_EQ(nColumn, pView->GetViewDay(0)->GetDayRect().left);
    // Day 6 is the first week's Sunday. With the weekend compressed it shares the sixth column
    // with Saturday, so its right edge is also the right edge of the view.
    EXPECT_EQ(pView->GetViewRect().right, pView->GetViewDay(6)->GetDayRect().right);

    // Six columns share what the week-header column leaves. With a column of 20 pixels, for
    // example, each gets (800 - 20) / 6 = 130 pixels, and the height of the name row is calculated
    // for that width.
    int nHeaderRow = pPart->GetWeekDayHeaderPartX()->CalcHeight(&dc, (800 - nColumn) / 6);
    EXPECT_EQ(nHeaderRow, pView->GetGrid()->GetWeekDayHeaderHeight());
    EXPECT_EQ(nHeaderRow, pView->GetViewDay(0)->GetDayRect().top);
    // Five weeks of seven days are shown, so index 34 is the last day and its cell must close the
    // grid at the window's bottom without a gap left by rounding.
    EXPECT_EQ(600, pView->GetViewDay(34)->GetDayRect().bottom);
    CTheme::CTOMonthViewDay* pDayPart = pPart->GetDayPartX();
    // Both kinds of event share the same rows, so the row has to be as high as the taller of the
    // two needs.
    int nRow = std::max(pDayPart->GetSingleDayEventPartX()->CalcMinEventHeight(&dc),
                        pDayPart->GetMultiDayEventPartX()->CalcMinEventHeight(&dc));
    EXPECT_EQ(nRow, pView->GetRowHeight());

    // Events sit in their rows below the day's header, inset from the cell.
    CQKVCalendarViewEvent* pStandUp = Event(DT(2024, 3, 4), _T("Stand-up"));
    ASSERT_TRUE(pStandUp);
    // The event leaves 6 pixels free at the cell's left and 7 at its right. In a cell from 100 to
    // 230 it therefore runs from 106 to 223.
    CRect rcDay = Day(DT(2024, 3, 4))->GetDayRect(), rcHeader = Day(DT(2024, 3, 4))->GetHeaderRect();
    CRect rcEvent = pStandUp->GetEventRect();
    EXPECT_EQ(rcHeader.bottom, rcEvent.top);
    EXPECT_EQ(nRow, rcEvent.Height());
    EXPECT_EQ(rcDay.left + 6, rcEvent.left);
    EXPECT_EQ(rcDay.right - 7, rcEvent.right);
    EXPECT_EQ(rcEvent.left + 5, pStandUp->GetTextRect().left) << "unselected";

    // A view lower than the header row leaves the grid empty, not inverted.
    m_control.MoveWindow(0, 0, 800, 10);
    m_control.AdjustLayout();
    CRect rcFirst = pView->GetViewDay(0)->GetDayRect();
    EXPECT_EQ(rcFirst.top, rcFirst.bottom);
    EXPECT_EQ(10, rcFirst.bottom);
}

TEST_F(Theme2007MonthView, WeekLayoutPutsTheSixthDayOverTheSeventhForEveryFirstDay)
{
    // The sixth day is the first day plus five, wrapped after 7: starting on 2 gives 7, starting
    // on 1 gives 6, and starting on 3 gives 8, which wraps to 1. The pair that shares the last
    // cell thus depends on the first day and is not always the weekend.
    const struct
    {
        int nFirstDay;      // 1 Sunday .. 7 Saturday
        int nSharedUpper;   // day of the week over the other in the last cell
    } arCases[] = {{2, 7}, {1, 6}, {3, 1}};
    // The height is chosen so that it does not divide by three, which makes the place of the
    // leftover pixel visible in the expected rectangles.
    Create(800, 601);
    m_control.SetPaintTheme(3);
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    for (const auto& c : arCases)
    {
        m_control.SetFirstDayOfWeek(c.nFirstDay);
        m_control.SwitchActiveView(qkvCalendarWeekView);
        m_control.AdjustLayout();
        CQKVCalendarWeekView* pView = Week();
        ASSERT_TRUE(pView);
        // 601 pixels in three rows: the lowest row takes the extra pixel.
        int R = pView->GetViewRect().right, M = R / 2;
        const int arExpected[7][4] = {{0, 0, M, 200},   {0, 200, M, 400},   {0, 400, M, 601},  {M, 0, R, 200},
                                      {M, 200, R, 400}, {M, 400, R, 500}, {M, 500, R, 601}};
        for (int i = 0; i < 7; i++)
        {
            CRect rc = pView->GetViewDay(i)->GetDayRect();
            int arActual[4] = {rc.left, rc.top, rc.right, rc.bottom};
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(arExpected[i][k], arActual[k]) << "first day " << c.nFirstDay << ", day " << i << ", edge " << k;
        }
        EXPECT_EQ(c.nSharedUpper, pView->GetViewDayDate(5).GetDayOfWeek()) << "first day " << c.nFirstDay;
        CTheme::CTOWeekViewDay* pDayPart = WeekPart()->GetDayPartX();
        // Index 2 is the bottom of the left column and index 3 the top of the right one, so these
        // two calls test the division from both sides.
        EXPECT_FALSE(pDayPart->IsRightColumnDay(pView->GetViewDay(2)));
        EXPECT_TRUE(pDayPart->IsRightColumnDay(pView->GetViewDay(3)));
        EXPECT_EQ(pView->GetViewDay(0)->GetHeaderRect().Height(), pView->GetLayout().nDayHeaderHeight);
    }
}

TEST_F(Theme2007MonthView, MonthCellsByParityWithTodaysFrame)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    // Fourteen weeks counted from Monday 26 February end on Sunday 2 June, so days of February,
    // March, April and May can be compared in a single picture.
    Month()->GetGrid()->SetWeeksCount(14);   // to the end of May
    // The days that have just been added need their events before they can be laid out, so the
    // view is filled first and then arranged.
    m_control.Populate();
    m_control.AdjustLayout();
    CDib dib(800, 600);
    Print(dib);
    CTheme::CTOMonthViewDay* pPart = MonthPart()->GetDayPartX();
    COLORREF clrLight = pPart->m_clrBackgroundLight.GetColor(), clrDark = pPart->m_clrBackgroundDark.GetColor();
    // If both colours were equal, the comparisons below would hold whichever of them the cells
    // used.
    ASSERT_NE(clrLight, clrDark);
    // March is the current month: February and April are dark, May light again.
    const struct
    {
        COleDateTime dt;
        COLORREF clr;
    } arCases[] = {{DT(2024, 2, 27), clrDark}, {DT(2024, 3, 12), clrLight}, {DT(2024, 4, 9), clrDark},
                   {DT(2024, 5, 14), clrLight}};
    for (const auto& c : arCases)
    {
        CPoint pt = InBody(c.dt);
        EXPECT_EQ(c.clr, dib.Pixel(pt.x, pt.y)) << DateTimeText(c.dt);
    }
    // Today has a two-pixel frame in the today colour at the left, right and bottom.
    CRect rcToday = Day(DT(2024, 3, 6))->GetDayRect();
    // Eight pixels above the cell's bottom, the row crosses the side lines but stays clear of the
    // two-pixel line below.
    int y = rcToday.bottom - 8;
    COLORREF clrToday = pPart->m_clrTodayBorder.GetColor();
    EXPECT_EQ(clrToday, dib.Pixel(rcToday.left, y));
    EXPECT_EQ(clrToday, dib.Pixel(rcToday.left + 1, y));
    EXPECT_EQ(clrToday, dib.Pixel(rcToday.CenterPoint().x, rcToday.bottom - 2));
    // Other days: a line at the right, and at the left only in the first column.
    CRect rcTue = Day(DT(2024, 3, 12))->GetDayRect(), rcMon = Day(DT(2024, 3, 11))->GetDayRect();
    // Neighbouring cells share one line: the left cell draws it as its right edge and the cell
    // after it begins directly with its background. Monday has no neighbour in the grid on its
    // left, so it draws a left line of its own.
    EXPECT_EQ(pPart->m_clrBorder.GetColor(), dib.Pixel(rcTue.right - 1, rcTue.bottom - 8));
    EXPECT_EQ(clrLight, dib.Pixel(rcTue.left, rcTue.bottom - 8));
    EXPECT_EQ(pPart->m_clrBorder.GetColor(), dib.Pixel(rcMon.left, rcMon.bottom - 8));
}

TEST_F(Theme2007MonthView, WeekCellsByWorkDayAndColumn)
{
    ShowFixed(800, 600, qkvCalendarWeekView);
    // The view is moved to another week before it is filled, because the colours are sampled
    // inside the cells and events there could cover the sampled points.
    Week()->ShowDay(DT(2024, 3, 13), FALSE);   // a week without events
    m_control.Populate();
    m_control.AdjustLayout();
    CDib dib(800, 600);
    Print(dib);
    CTheme::CTOWeekViewDay* pPart = WeekPart()->GetDayPartX();
    // Wednesday stands for the work days and Saturday for the weekend; in this view the weekday
    // decides between light and dark, where the month view goes by the month.
    CPoint ptWed = InBody(DT(2024, 3, 13)), ptSat = InBody(DT(2024, 3, 16));
    EXPECT_EQ(pPart->m_clrBackgroundLight.GetColor(), dib.Pixel(ptWed.x, ptWed.y));
    EXPECT_EQ(pPart->m_clrBackgroundDark.GetColor(), dib.Pixel(ptSat.x, ptSat.y));
    // Right-column days have a line on both sides, left-column days none.
    CRect rcTue = Day(DT(2024, 3, 12))->GetDayRect(), rcFri = Day(DT(2024, 3, 15))->GetDayRect();
    // Half the cell's height keeps the samples well below the header, which has lines and colours
    // of its own.
    int y = rcTue.CenterPoint().y;
    COLORREF clrLight = pPart->m_clrBackgroundLight.GetColor(), clrBorder = pPart->m_clrBorder.GetColor();
    EXPECT_EQ(0, rcTue.left);
    EXPECT_EQ(clrLight, dib.Pixel(rcTue.left, y));
    EXPECT_EQ(clrLight, dib.Pixel(rcTue.right - 1, y));
    EXPECT_EQ(clrBorder, dib.Pixel(rcFri.left, rcFri.CenterPoint().y));
    EXPECT_EQ(clrBorder, dib.Pixel(rcFri.right - 1, rcFri.CenterPoint().y));
}

TEST_F(Theme2007MonthView, TheWeekCaptionRunsUpFromItsRectanglesBottomWithTheGlyphTopsAtItsLeft)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CTheme::CTOMonthViewWeekHeader* pPart = MonthPart()->GetWeekHeaderPartX();
    CFont* pFont = pPart->m_TextCenter.fcsetNormal.GetFont();
    const CString strText = _T("4 - 10 March");
    // The rectangle starts inside out, so the first pixel that is not white sets all four edges.
    // Right and bottom are one past the last such pixel, as usual for a CRect. A white bitmap
    // leaves the rectangle inverted, which is what the assertion on the reference detects.
    auto InkBounds = [](CDib& dib) {
        CRect rc(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = 0; y < dib.m_cy; y++)
            for (int x = 0; x < dib.m_cx; x++)
                if (dib.Pixel(x, y) != RGB(255, 255, 255))
                    rc = CRect(std::min<LONG>(rc.left, x), std::min<LONG>(rc.top, y), std::max<LONG>(rc.right, x + 1),
                               std::max<LONG>(rc.bottom, y + 1));
        return rc;
    };
    // How far the ink lies from the glyph tops across a turned line, and its length.
    CDib reference(60, 200);
    int cx = 0;
    {
        // The reference line is drawn from a known point, (0, 190), with the same font. The turned
        // text runs upwards from there, so the ink's distance from x = 0 and from y = 190 tells
        // how the glyphs lie about their starting point. Comparing against this measurement keeps
        // the test independent of the font in use.
        CQKVFontDC fontDC(reference.DC(), pFont, RGB(0, 0, 0));
        reference.DC()->SetTextAlign(TA_LEFT | TA_TOP);
        reference.DC()->TextOut(0, 190, strText);
        // The text extent is measured along the line of writing, so for the turned caption cx is
        // the length it takes up vertically.
        cx = reference.DC()->GetTextExtent(strText).cx;
    }
    CRect rcReference = InkBounds(reference);
    ASSERT_LT(rcReference.left, rcReference.right);

    // A week rectangle wider than the font, so that a centred caption would stand elsewhere; the text
    // rectangle is (left + 1, top + 3, right - 1, bottom - 3) and the short caption starts halfway up.
    const CRect rcWeek(10, 20, 50, 180);
    // A fresh bitmap receives the same text through the part, so that the two ink rectangles can
    // be compared.
    CDib dib(60, 200);
    {
        CQKVFontDC fontDC(dib.DC(), pFont, RGB(0, 0, 0));
        pPart->DrawTextCenter(dib.DC(), rcWeek, 0, strText);
    }
    CRect rcInk = InkBounds(dib);
    // The week is 160 pixels high and the text rectangle 154. A caption 70 pixels long leaves 84
    // free, half of them below it, so it starts at 180 - 3 - 42 = 135 and runs up to 65.
    int h = rcWeek.Height() - 6;
    // Makes sure that the caption is the short kind, with at least 8 pixels to spare; the starting
    // point calculated below holds for that case.
    ASSERT_LT(cx + 7, h);
    int yStart = rcWeek.bottom - 3 - (h - cx) / 2;
    // Across the line the ink must lie as far from the text rectangle's left edge, 11, as it lay
    // from 0 in the reference. A caption centred across the 40-pixel week would begin further to
    // the right.
    EXPECT_EQ(rcWeek.left + 1 + rcReference.left, rcInk.left) << "the caption's first dark column";
    EXPECT_EQ(yStart - (190 - rcReference.bottom), rcInk.bottom);
    EXPECT_EQ(yStart - (190 - rcReference.top), rcInk.top);
}

TEST_F(Theme2007MonthView, WeekDayNamesFullWhenTheyFitAndTheWeekendShared)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CTheme::CTOMonthViewWeekDayHeader* pPart = MonthPart()->GetWeekDayHeaderPartX();
    // Windows numbers its day names from Monday, so name 6 is Saturday and 7 is Sunday. The part's
    // table is numbered differently: Sunday is at 0, Monday at 1, and the joint weekend name is at
    // 7.
    CString strSat = CQKVCalendarUtils::GetLocaleString(LOCALE_SDAYNAME6, 100);
    CString strSun = CQKVCalendarUtils::GetLocaleString(LOCALE_SDAYNAME7, 100);
    ASSERT_EQ(8, pPart->m_arDayNames.GetSize());
    EXPECT_EQ(strSun, pPart->m_arDayNames[0]);
    EXPECT_EQ(strSat + _T("/") + strSun, pPart->m_arDayNames[7]);
    EXPECT_EQ(CQKVCalendarUtils::GetLocaleString(LOCALE_SABBREVDAYNAME1, 100), pPart->m_arDayNamesAbbr[1]);

    // The texts as drawn, through the item-text notification of the names.
    Theme()->SetDynamicTextFlags(qkvCalendarItemTextMonthViewWeekDayHeader);
    // The callback captures nothing, so it can reach the test's data only if that data is static.
    // A static outlives the test, which is why it is emptied before each case is painted.
    static std::vector<CString> s_arTexts;
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        s_arTexts.push_back(*((QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam)->pstrText);
    };
    const struct
    {
        int cx;
        BOOL bFull;
    } arCases[] = {{800, TRUE}, {300, FALSE}};
    for (const auto& c : arCases)
    {
        s_arTexts.clear();
        m_control.MoveWindow(0, 0, c.cx, 600);
        m_control.AdjustLayout();
        CDib dib(c.cx, 600);
        Print(dib);
        EXPECT_EQ(c.bFull, pPart->m_bLongDayNamesFit) << c.cx;
        ASSERT_EQ(6u, s_arTexts.size()) << "six columns with the weekend compressed";
        // The five weekday columns switch between full and short names together, so checking
        // Monday's text covers the choice for the group.
        EXPECT_EQ(c.bFull ? pPart->m_arDayNames[1] : pPart->m_arDayNamesAbbr[1], s_arTexts[0]);
        // The joint weekend name is about twice as long as a single one and has its own flag: it
        // may already be shortened while the other columns still show full names.
        EXPECT_EQ(pPart->m_bLongWeekendNameFits ? pPart->m_arDayNames[7] : pPart->m_arDayNamesAbbr[7], s_arTexts[5]);
    }
    // This looks at the state left by the last case, the 300-pixel window, whose columns are under
    // 50 pixels wide.
    EXPECT_FALSE(pPart->m_bLongWeekendNameFits);
}

// A receiver that recolours one column of the week-day names when it is announced sees that column's
// lines (left, right and top) follow its colour; the next column keeps the part's own.
TEST_F(Theme2007MonthView, WeekDayNameLinesTakeTheColourOfTheirColumn)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    static CTheme::CTOMonthViewWeekDayHeader* s_pPart;
    // The pointer is assigned in a statement of its own because the initialiser of a static local
    // runs only once. If the test ran a second time in the same process, it would otherwise keep
    // the part of a control that is gone.
    s_pPart = MonthPart()->GetWeekDayHeaderPartX();
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        // The flag tells the kind of item and lParam which one it is. Here lParam is a day of the
        // week with Sunday as 1, so Monday is 2.
        if (wParam == 0x4000 && lParam == 2)   // Monday
            s_pPart->m_TextCenter.fcsetNormal.m_clrColor.SetCustomValue(RGB(255, 0, 0));
    };
    Theme()->SetFlags(0x4000);
    CDib dib(800, 600);
    Month()->Draw2(dib.DC());
    dib.Save("weekday_name_lines");

    CQKVCalendarMonthView::CMonthViewGrid* pGrid = Month()->GetGrid();
    // The cells read below are addressed by column, so Monday must really be in column 0 before
    // the colours can be tied to a day.
    ASSERT_EQ(0, pGrid->GetWeekDayColumn(2));
    int nTop = Month()->GetViewRect().top, nMid = nTop + pGrid->GetWeekDayHeaderHeight() / 2;
    CRect rcMonday = pGrid->GetCellRect(0, 0, TRUE), rcTuesday = pGrid->GetCellRect(0, 1, TRUE);
    // The standard colour is read instead of the current one, since the current one is what the
    // receiver has been changing.
    COLORREF clrOwn = s_pPart->m_TextCenter.fcsetNormal.m_clrColor.GetStandardColor();
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(rcMonday.left, nMid)) << "left line";
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(rcMonday.right - 1, nMid)) << "right line";
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(rcMonday.CenterPoint().x, nTop)) << "top line";
    EXPECT_EQ(clrOwn, dib.Pixel(rcTuesday.right - 1, nMid));
    EXPECT_EQ(clrOwn, dib.Pixel(rcTuesday.CenterPoint().x, nTop));
    // Once the drawing is finished the receiver's colour has to be gone from the part. If it
    // stayed, Tuesday and later paints would show it as well.
    EXPECT_FALSE(s_pPart->m_TextCenter.fcsetNormal.m_clrColor.IsCustomValue());
    recorder.m_pfnOnEvent = NULL;
}

// Every day keeps the expand glyph's band below its events, a compressed weekend's half too: at large
// fonts a half with room for a row but not for the band shows its glyph instead of the event.
TEST_F(Theme2007MonthView, CompressedWeekendHalvesKeepTheExpandGlyphsBandAtLargeFonts)
{
    Create(800, 600);
    m_control.SetPaintTheme(3);
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    // The theme's fonts in the size the icon font takes at 144 dpi.
    LOGFONT lf;
    GetIconLogFont(&lf);
    lf.lfHeight = ::MulDiv(lf.lfHeight, 144, 96);
    Theme()->m_fntBaseFont.SetCustomValue(&lf);
    lf.lfWeight = FW_BOLD;
    Theme()->m_fntBaseFontBold.SetCustomValue(&lf);
    // Setting fonts does not by itself make the measurements current; they are refreshed here,
    // before the glyph size is read and the view is laid out.
    Theme()->RefreshAllMetrics();
    CQKVCalendarData* pData = m_control.GetDataProvider();
    // 16 and 17 March 2024 are a Saturday and a Sunday, so each half of one compressed weekend
    // cell gets exactly one of the new events.
    for (int nDay : {16, 17})
    {
        CQKVCalendarEventPtr ptrEvent = pData->CreateNewEvent();
        ptrEvent->SetSubject(nDay == 16 ? _T("Saturday") : _T("Sunday"));
        ptrEvent->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
        ptrEvent->SetStartTime(DT(2024, 3, nDay, 10));
        ptrEvent->SetEndTime(DT(2024, 3, nDay, 11));
        ASSERT_TRUE(pData->AddEvent(ptrEvent));
    }
    m_control.SetMonthViewCompressWeekendDays(TRUE);
    m_control.SwitchActiveView(qkvCalendarMonthView);
    m_control.Populate();
    // The room kept free at the bottom of a day: the glyph's height and two pixels more.
    const int nBand = Theme()->GetExpandGlyphSize().cy + 2;

    // Heights that make the halves a pixel at a time too short for a row and the expand glyph's band.
    int nBehindTheGlyph = 0;
    // A half cell is about a tenth of the window's height, so a step of 4 pixels moves it by less
    // than half a pixel. The sweep therefore does not jump over a height at which a row fits but
    // the band does not.
    for (int cy = 360; cy <= 720; cy += 4)
    {
        m_control.SetWindowPos(NULL, 0, 0, 800, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        m_control.AdjustLayout();
        for (int nDay : {16, 17})
        {
            LPCTSTR pszSubject = nDay == 16 ? _T("Saturday") : _T("Sunday");
            COleDateTime dt = DT(2024, 3, nDay);
            CQKVCalendarMonthViewDay* pDay = DYNAMIC_DOWNCAST(CQKVCalendarMonthViewDay, Day(dt));
            CQKVCalendarViewEvent* pEvent = Event(dt, pszSubject);
            ASSERT_TRUE(pDay && pEvent);
            CRect rcDay = pDay->GetDayRect();
            // The band cannot be higher than the space under the header. With a band of 12, a
            // bottom at 300 and a header ending at 292, just 8 pixels are taken off, so the
            // events' area ends at 292 and does not reach up into the header.
            int nEventsBottom = rcDay.bottom - std::min<int>(nBand, rcDay.bottom - pDay->GetHeaderRect().bottom);
            EXPECT_EQ(nEventsBottom, pDay->GetEventsRect().bottom) << cy;
            // An event is shown exactly when its whole row ends above the band; a row that is
            // partly covered counts as hidden.
            EXPECT_EQ(pEvent->GetEventRect().bottom <= nEventsBottom, pEvent->IsVisible()) << cy;
            // Picks out the heights this test is about: a row would fit above the last two pixels
            // of the half, and yet the event is hidden because of the band. In that case the day
            // must report hidden events, or no glyph would point to them.
            if (!pEvent->IsVisible() && rcDay.bottom - 2 - pDay->GetHeaderRect().bottom >= Month()->GetRowHeight())
            {
                nBehindTheGlyph++;
                EXPECT_TRUE(pDay->HasHiddenEvents()) << cy;
            }
        }
    }
    // Without such a height in the sweep the inner check would not have run, and the test would
    // pass without having tested anything.
    EXPECT_GT(nBehindTheGlyph, 0) << "no height gave a half room for a row but not for the band";
}

TEST_F(Theme2007MonthView, WeekRangeTextsFollowTheLocalesDateOrder)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CTheme::CTOMonthViewWeekHeader* pPart = MonthPart()->GetWeekHeaderPartX();
    // The identifiers of the short month names follow one another from January, so month 6 is the
    // first identifier plus 5.
    auto month = [](int n) { return CQKVCalendarUtils::GetLocaleString(LOCALE_SABBREVMONTHNAME1 + n - 1, 100); };
    auto sep = []() { return CQKVCalendarUtils::GetLocaleString(LOCALE_SDATE, 100); };
    // The expected texts are built by functions because the separator and the month names are
    // known only while the case's locale is set. The two dates cover both shapes: 28 June plus six
    // days ends on 4 July and names both months, while 1 June ends on the 7th and names its month
    // once.
    const struct
    {
        LCID lcid;
        COleDateTime dtStart;
        CString (*pfnNumeric)(CString);
        CString (*pfnNames)(CString, CString);
    } arCases[] = {
        {0x809, DT(2024, 6, 28), [](CString s) { return _T("28") + s + _T("6 - 4") + s + _T("7"); },
         [](CString m1, CString m2) { return _T("28 ") + m1 + _T(" - 4 ") + m2; }},
        {0x809, DT(2024, 6, 1), [](CString s) { return _T("1 - 7") + s + _T("6"); },
         [](CString m1, CString) { return _T("1 - 7 ") + m1; }},
        {0x409, DT(2024, 6, 1), [](CString s) { return _T("6") + s + _T("1 - 7"); },
         [](CString m1, CString) { return m1 + _T(" 1 - 7"); }},
        {0x409, DT(2024, 6, 28), [](CString s) { return _T("6") + s + _T("28 - 7") + s + _T("4"); },
         [](CString m1, CString m2) { return m1 + _T(" 28 - ") + m2 + _T(" 4"); }},
    };
    for (const auto& c : arCases)
    {
        // The locale stays in force to the end of the loop's body, so the expected and the actual
        // texts take their separator and month names from the same settings.
        CLocaleScope locale(c.lcid);
        CString strNumeric, strNames;
        pPart->FormatWeekTexts(c.dtStart, &strNumeric, &strNames, 0);
        COleDateTime dtEnd = c.dtStart + COleDateTimeSpan(6, 0, 0, 0);
        EXPECT_EQ(c.pfnNumeric(sep()), strNumeric) << c.lcid;
        EXPECT_EQ(c.pfnNames(month(c.dtStart.GetMonth()), month(dtEnd.GetMonth())), strNames) << c.lcid;
        CString strOnly;
        // A caller that wants just the numeric text may pass NULL for the names, and the text must
        // be the same as before.
        pPart->FormatWeekTexts(c.dtStart, &strOnly, NULL, 1);
        EXPECT_EQ(strNumeric, strOnly);
    }

    // Month names while the turned caption fits a week row, numbers when it does not.
    EXPECT_TRUE(pPart->IsNumericTexts()) << "rows under 100 pixels";
    // At 1000 pixels the five week rows are nearly 200 pixels high each, long enough for a turned
    // caption with month names. The choice is made anew by the layout, hence the call that
    // follows.
    m_control.MoveWindow(0, 0, 800, 1000);
    m_control.AdjustLayout();
    EXPECT_FALSE(pPart->IsNumericTexts());
}

TEST_F(Theme2007MonthView, MonthDayHeadersTextsAndFlags)
{
    Create(800, 600);
    m_control.SetPaintTheme(3);
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    m_control.SetMonthViewCompressWeekendDays(TRUE);
    m_control.SwitchActiveView(qkvCalendarMonthView);
    // The header is replaced before the metrics are refreshed and the layout is done, so the new
    // part is measured in the same way as the one it replaces.
    CRecordingDayHeader* pHeader = new CRecordingDayHeader;
    MonthPart()->GetDayPartX()->SetHeaderPart(pHeader);
    Theme()->RefreshMetrics();
    m_control.AdjustLayout();
    CQKVCalendarMonthView* pView = Month();
    pView->SelectDay(DT(2024, 3, 12));
    CDib dib(800, 600);
    Print(dib);
    ASSERT_EQ(35u, pHeader->m_arFlags.size());
    // Drawn from the last day to the first.
    auto flagsOf = [&](COleDateTime dt) { return pHeader->m_arFlags[34 - Day(dt)->GetDayIndex()]; };
    auto textOf = [&](COleDateTime dt) { return pHeader->m_arLeft[34 - Day(dt)->GetDayIndex()]; };
    // The four flags are compared as whole values, so a day that got an extra flag fails as well.
    // Monday the 11th is leftmost, the 13th is plain, the 12th has been selected and the 6th is
    // today.
    EXPECT_EQ(qkvHeaderLeftmost, flagsOf(DT(2024, 3, 11)));
    EXPECT_EQ(0, flagsOf(DT(2024, 3, 13)));
    EXPECT_EQ(qkvHeaderSelected, flagsOf(DT(2024, 3, 12)));
    EXPECT_EQ(qkvHeaderToday, flagsOf(DT(2024, 3, 6)));
    EXPECT_EQ(qkvHeaderRightmost, flagsOf(DT(2024, 3, 16))) << "Saturday, the upper half of the shared column";
    EXPECT_EQ(qkvHeaderLeftmost | qkvHeaderRightmost, flagsOf(DT(2024, 3, 17))) << "Sunday below it";

    EXPECT_EQ(_T("13"), textOf(DT(2024, 3, 13)));
    EXPECT_EQ(pView->GetDayHeaderText(DT(2024, 3, 1), FALSE), textOf(DT(2024, 3, 1)));
    EXPECT_NE(_T("1"), textOf(DT(2024, 3, 1))) << "the long picture for the first of a month";
    // The first visible day also gets the longer text even when it is not the first of a month,
    // since nothing before it tells which month it belongs to.
    EXPECT_EQ(pView->GetDayHeaderText(DT(2024, 2, 26), FALSE), textOf(DT(2024, 2, 26)));

    // Receivers that asked for the left texts may change them.
    Theme()->SetDynamicTextFlags(0x800000);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        *((QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam)->pstrText += _T("*");
    };
    Print(dib);
    EXPECT_EQ(35, recorder.Count(QKV_NC_CALENDAR_GET_ITEM_TEXT));
    // The recorder has kept the first paint's 35 entries, so the changed texts are in the second
    // half. For 13 March that is 35 + 18 = 53.
    ASSERT_EQ(70u, pHeader->m_arLeft.size());
    EXPECT_EQ(_T("13*"), pHeader->m_arLeft[35 + 34 - Day(DT(2024, 3, 13))->GetDayIndex()]);
}

// The header under the cursor is drawn hot and its day remembers it; a week day's header is flagged by
// its column (left 0x10, right 0x20). Moving the mouse redraws the control only when a header's or an
// expand glyph's hot state changes.
TEST_F(Theme2007MonthView, DayHeadersHotUnderTheCursorAndRedrawnOnlyOnAChange)
{
    // The cursor as the theme reads it: the screen's own cursor is shared with other programs.
    struct CCursorTheme : public CTheme
    {
        // Replaces the one place where the theme learns the cursor position, so the test decides
        // what is under the cursor. The starting point of INT_MIN lies outside any window, and
        // nothing is hot until the test sets another.
        CPoint GetCursorPoint() override { return m_ptCursor; }
        CPoint m_ptCursor{INT_MIN, INT_MIN};
    };
    Create(800, 600);
    CCursorTheme* pCursorTheme = new CCursorTheme;
    // The theme is handed over directly instead of through a theme number. Because it derives from
    // the Office 2007 theme, the fixture's Theme, MonthPart and WeekPart work with it unchanged.
    m_control.SetTheme(pCursorTheme);
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    CRecordingDayHeader* pMonthHeader = new CRecordingDayHeader;
    CRecordingWeekDayHeader* pWeekHeader = new CRecordingWeekDayHeader;
    MonthPart()->GetDayPartX()->SetHeaderPart(pMonthHeader);
    WeekPart()->GetDayPartX()->SetHeaderPart(pWeekHeader);
    Theme()->RefreshMetrics();
    const DWORD dwExpandHot = 0x1, dwHeaderHot = 0x2;
    // The week view gets a window just 250 pixels high so that some day has more events than room;
    // the second part of the loop needs an expand glyph in both views.
    const struct
    {
        int nViewType, cy;
    } arViews[] = {{qkvCalendarMonthView, 600}, {qkvCalendarWeekView, 250}};
    for (const auto& v : arViews)
    {
        BOOL bMonth = v.nViewType == qkvCalendarMonthView;
        SCOPED_TRACE(bMonth ? "month" : "week");
        m_control.SwitchActiveView(v.nViewType);
        m_control.MoveWindow(0, 0, 800, v.cy);
        m_control.AdjustLayout();
        CQKVCalendarView* pView = m_control.GetActiveView();
        CQKVCalendarViewDay* pHot = Day(DT(2024, 3, 5));
        ASSERT_TRUE(pHot);
        CDib dib(800, v.cy);
        // The order matters: the first paint makes the header hot and the second, with the cursor
        // moved to the body, must clear the mark again and not merely leave it out of a fresh
        // state.
        for (BOOL bOver : {TRUE, FALSE})
        {
            pCursorTheme->m_ptCursor = bOver ? pHot->GetHeaderRect().CenterPoint() : InBody(DT(2024, 3, 5));
            Print(dib);
            for (int i = 0; i < pView->GetViewDayCount(); i++)
            {
                CQKVCalendarViewDay* pDay = pView->GetViewDay_(i);
                // The header is drawn over the full width of its cell, from the cell's top to the
                // header's bottom. The key for the record is put together from both rectangles,
                // because the header's own rectangle need not have these edges.
                CRect rcHeader(pDay->GetDayRect().left, pDay->GetDayRect().top, pDay->GetDayRect().right,
                               pDay->GetHeaderRect().bottom);
                int nFlags = bMonth ? pMonthHeader->FlagsAt(rcHeader) : pWeekHeader->FlagsAt(rcHeader);
                ASSERT_NE(-1, nFlags) << i;
                BOOL bHot = bOver && pDay == pHot;
                EXPECT_EQ(bHot, (nFlags & qkvHeaderHot) != 0) << i << " " << bOver;
                // The hot state is kept in the day as well as passed to the header. The mouse
                // handling further down compares against this stored bit, so the two have to agree
                // after a paint.
                EXPECT_EQ(bHot, (pDay->GetLayoutState() & dwHeaderHot) != 0) << i << " " << bOver;
                if (bMonth)
                    continue;
                // Monday to Wednesday on the left, Thursday to Sunday on the right.
                EXPECT_EQ(i >= 3 ? qkvHeaderRightmost : qkvHeaderLeftmost,
                          nFlags & (qkvHeaderLeftmost | qkvHeaderRightmost)) << i;
            }
        }

        // A day with hidden events, its glyph where the last paint put it.
        CQKVCalendarViewDay* pFull = NULL;
        for (int i = 0; !pFull && i < pView->GetViewDayCount(); i++)
            if (pView->GetViewDay_(i)->HasHiddenEvents())
                pFull = pView->GetViewDay_(i);
        ASSERT_TRUE(pFull);
        CPoint ptGlyph = pFull->GetExpandSignRect().CenterPoint(), ptHeader = pFull->GetHeaderRect().CenterPoint();
        // Three pixels from the left and four from the bottom, the point is below the header and
        // far from the glyph, which sits in the right-hand corner.
        CPoint ptBody(pFull->GetDayRect().left + 3, pFull->GetDayRect().bottom - 4);
        // Each row gives the state stored before the move, the point moved to and whether a redraw
        // is due. A redraw is due in the four rows where the stored state and what lies under the
        // point differ.
        const struct
        {
            DWORD dwState;
            CPoint pt;
            BOOL bRedraw;
            LPCSTR pszCase;
        } arMoves[] = {
            {0, ptBody, FALSE, "nothing hot, nothing hit"},
            {0, ptHeader, TRUE, "the header turns hot"},
            {dwHeaderHot, ptHeader + CSize(3, 0), FALSE, "the header stays hot"},
            {dwHeaderHot, ptBody, TRUE, "the header cools"},
            {0, ptGlyph, TRUE, "the glyph turns hot"},
            {dwExpandHot, ptGlyph, FALSE, "the glyph stays hot"},
            {dwExpandHot, ptBody, TRUE, "the glyph cools"},
        };
        // The casts give both branches the common base class, as the conditional operator needs
        // one type for the two unrelated day parts.
        CTheme::CTODay* pPart = bMonth ? (CTheme::CTODay*)MonthPart()->GetDayPartX()
                                       : (CTheme::CTODay*)WeekPart()->GetDayPartX();
        for (const auto& c : arMoves)
        {
            // Pending painting is finished and the remaining update region emptied, so what
            // GetUpdateRect reports afterwards was caused by the mouse move alone.
            m_control.UpdateWindow();
            m_control.ValidateRect(NULL);
            // The state is written after the pending paint, because a paint sets the hot bits from
            // the cursor and would overwrite it. Bits other than these two are kept.
            pFull->SetLayoutState((pFull->GetLayoutState() & ~(dwExpandHot | dwHeaderHot)) | c.dwState);
            // The move is given to the part directly with its own point, so no real mouse message
            // and no real cursor position are involved.
            pPart->OnMouseMove(pFull, 0, c.pt);
            CRect rcUpdate;
            EXPECT_EQ(c.bRedraw, m_control.GetUpdateRect(&rcUpdate)) << c.pszCase;
        }
    }
}

TEST_F(Theme2007MonthView, WeekDayHeaderDatesInTheHeaderFormat)
{
    ShowFixed(800, 600, qkvCalendarWeekView);
    CTheme::CTOWeekViewDayHeader* pPart = WeekPart()->GetDayPartX()->GetHeaderPartX();
    EXPECT_STREQ(_T("dddd, MMMM dd"), pPart->m_strHeaderFormat.GetValue());
    {
        // A locale that writes the day before the month puts it first.
        CLocaleScope locale(0x809);
        // The date format is worked out when the metrics are refreshed, not while drawing. A
        // change of locale therefore shows only after this call.
        Theme()->RefreshAllMetrics();
        EXPECT_STREQ(_T("dddd, dd MMMM"), pPart->m_strHeaderFormat.GetValue());
    }
    // The earlier locale is back at the end of the block above, but the part still holds the
    // format made for the other one. Without this refresh the comparison with the month-first text
    // below would fail.
    Theme()->RefreshAllMetrics();
    Theme()->SetDynamicTextFlags(0x400000);
    static std::vector<CString> s_arTexts;
    // The static vector may still hold texts from an earlier run of this test in the same process.
    s_arTexts.clear();
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        s_arTexts.push_back(*((QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam)->pstrText);
    };
    CDib dib(800, 600);
    Print(dib);
    ASSERT_EQ(7u, s_arTexts.size());
    // The week view announces its first day first, so entry 0 belongs to Monday 4 March.
    EXPECT_EQ(CQKVCalendarUtils::FormatDate(DT(2024, 3, 4), _T("dddd, MMMM dd")), s_arTexts[0]);

    // The older format takes the view's own header text and asks nobody.
    pPart->m_bUseOffice2003HeaderFormat.SetCustomValue(TRUE);
    m_control.AdjustLayout();
    Print(dib);
    // The count stays at the seven texts of the first paint, which shows that the second paint
    // sent no further ones.
    EXPECT_EQ(7u, s_arTexts.size());
}

TEST_F(Theme2007MonthView, SingleDayEventTimesByWidthAndOptions)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    // The bits are added to the options already set, so the rest of the fixed calendar's settings
    // stay as they are.
    pOptions->m_dwAdditionalOptions |= 0x1 | 0x2;
    m_control.SetMonthViewShowEndDate(TRUE);
    CDib dib(800, 600);
    Print(dib);
    CQKVCalendarViewEvent* pEvent = Event(DT(2024, 3, 4), _T("Stand-up"));
    ASSERT_TRUE(pEvent);
    CRect rcStart = pEvent->GetStartTimeRect(), rcEvent = pEvent->GetEventRect();
    EXPECT_EQ(rcEvent.left + 4, rcStart.left);
    EXPECT_FALSE(pEvent->GetEndTimeRect().IsRectEmpty()) << "both times fit a wide column";
    // The subject begins where the end time stops, so a change in the width of the times moves the
    // text along with them.
    EXPECT_EQ(pEvent->GetEndTimeRect().right, pEvent->GetTextRect().left);

    // In a narrow column the start time does not fit half the event.
    m_control.MoveWindow(0, 0, 300, 600);
    m_control.AdjustLayout();
    Print(dib);
    pEvent = Event(DT(2024, 3, 4), _T("Stand-up"));
    ASSERT_TRUE(pEvent);
    EXPECT_TRUE(pEvent->GetStartTimeRect().IsRectEmpty());

    // The week view draws the start time without a width test, a selected event's text further in.
    m_control.SwitchActiveView(qkvCalendarWeekView);
    // The two bits used for the month are taken out and another is set in their place, so the
    // start time seen below comes from that bit.
    pOptions->m_dwAdditionalOptions = (pOptions->m_dwAdditionalOptions & ~0x3) | 0x4;
    m_control.AdjustLayout();
    Print(dib);
    pEvent = Event(DT(2024, 3, 5), _T("Stand-up"));
    ASSERT_TRUE(pEvent);
    EXPECT_EQ(pEvent->GetEventRect().left + 4, pEvent->GetStartTimeRect().left);
    Week()->SelectViewEvent(pEvent, TRUE);
    m_control.AdjustLayout();
    // The text starts 8 pixels in for the selected event, against 5 for an unselected one in the
    // month layout test. The rectangle is read after a layout with no paint in between.
    EXPECT_EQ(pEvent->GetEventRect().left + 8, pEvent->GetTextRect().left);
}

// Clock glyphs in place of the texts: the start clock one pixel in, the end clock five pixels after
// it, the subject after the end clock.
TEST_F(Theme2007MonthView, SingleDayEventTimesAsClocksInMonthAndWeek)
{
    ShowFixed(1200, 600, qkvCalendarMonthView);  // room for both times in a month cell
    m_control.GetCalendarOptions()->m_dwAdditionalOptions |= 0x1 | 0x2 | 0x4 | 0x8;
    m_control.SetMonthViewShowEndDate(TRUE);
    m_control.SetWeekViewShowEndDate(TRUE);
    m_control.SetMonthViewShowTimeAsClocks(TRUE);
    m_control.SetWeekViewShowTimeAsClocks(TRUE);
    CDib dib(1200, 600);
    for (int nView : {qkvCalendarMonthView, qkvCalendarWeekView})
    {
        m_control.SwitchActiveView(nView);
        m_control.AdjustLayout();
        Print(dib);
        CQKVCalendarViewEvent* pEvent = Event(DT(2024, 3, 5), _T("Stand-up"));
        ASSERT_TRUE(pEvent) << nView;
        // With the event's left edge at 100, x is 120. The start time's rectangle is empty and
        // stands at 120, the end time's runs from 135 to 140, and the subject begins at 140.
        int x = pEvent->GetEventRect().left + 15 + 5;
        // Only the horizontal edges are compared: both rectangles are built with zero top and
        // bottom, since the row differs between the two views.
        EXPECT_EQ(CRect(x, 0, x, 0), CRect(pEvent->GetStartTimeRect().left, 0, pEvent->GetStartTimeRect().right, 0))
            << nView;
        EXPECT_EQ(x + 15, pEvent->GetEndTimeRect().left) << nView;
        EXPECT_EQ(x + 20, pEvent->GetEndTimeRect().right) << nView;
        EXPECT_EQ(x + 20, pEvent->GetTextRect().left) << nView;
    }
}

// A month bar that begins and ends in its piece away from midnight shows its times at both ends, the
// subject between them; a bar starting or ending at midnight shows none.
TEST_F(Theme2007MonthView, MultiDayMonthBarTimesAtBothEndsAwayFromMidnight)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    m_control.GetCalendarOptions()->m_dwAdditionalOptions |= 0x1 | 0x2;
    m_control.SetMonthViewShowEndDate(TRUE);
    CQKVCalendarData* pData = m_control.GetDataProvider();
    // The first event is clear of midnight at both ends. The second ends at midnight and the third
    // begins at it, and one such end is enough to drop both times.
    const struct
    {
        LPCTSTR pszSubject;
        COleDateTime dtStart, dtEnd;
        BOOL bTimes;
    } arCases[] = {
        {_T("Audit"), DT(2024, 3, 12, 9, 0), DT(2024, 3, 13, 17, 0), TRUE},
        {_T("Retreat"), DT(2024, 3, 19, 9, 0), DT(2024, 3, 21, 0, 0), FALSE},
        {_T("Move"), DT(2024, 3, 26, 0, 0), DT(2024, 3, 27, 17, 0), FALSE},
    };
    for (const auto& c : arCases)
    {
        CQKVCalendarEventPtr ptrEvent = pData->CreateNewEvent();
        ptrEvent->SetSubject(c.pszSubject);
        ptrEvent->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
        ptrEvent->SetStartTime(c.dtStart);
        ptrEvent->SetEndTime(c.dtEnd);
        ASSERT_TRUE(pData->AddEvent(ptrEvent));
    }
    // The events were added to the data provider, so the view has to be filled again before they
    // can be found and laid out.
    m_control.Populate();
    m_control.AdjustLayout();
    CDib dib(800, 600);
    Print(dib);
    for (const auto& c : arCases)
    {
        // Cuts the time off the start, because Day compares with the dates of the cells, which are
        // midnights.
        COleDateTime dtDay(c.dtStart.GetYear(), c.dtStart.GetMonth(), c.dtStart.GetDay(), 0, 0, 0);
        CQKVCalendarViewEvent* pBar = Event(dtDay, c.pszSubject);
        ASSERT_TRUE(pBar) << c.pszSubject;
        CRect rcBar = pBar->GetEventRect(), rcStart = pBar->GetStartTimeRect(), rcEnd = pBar->GetEndTimeRect();
        if (!c.bTimes)
        {
            EXPECT_TRUE(rcStart.IsRectEmpty() && rcEnd.IsRectEmpty()) << c.pszSubject;
            continue;
        }
        // A bar keeps its times 6 pixels from either end, where a single-day event has its start
        // time 4 pixels in. The two checks for more than 10 pixels make sure that real texts were
        // measured, not empty rectangles placed at the right spot.
        EXPECT_EQ(rcBar.left + 6, rcStart.left);
        EXPECT_GT(rcStart.right, rcStart.left + 10);
        EXPECT_EQ(rcBar.right - 6, rcEnd.right);
        EXPECT_LT(rcEnd.left, rcEnd.right - 10);
        // The subject takes exactly what the two times leave between them, so none of the three
        // can overlap.
        EXPECT_EQ(rcStart.right, pBar->GetTextRect().left);
        EXPECT_EQ(rcEnd.left, pBar->GetTextRect().right);
    }
}

// The theme finds the part that draws a view event (its editor's font and its icons' background come from
// it): the month or week day part's multi-day or single-day event part, by the event.
TEST_F(Theme2007MonthView, TheThemeFindsTheDayPartsEventPartOfEachEvent)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CTheme::CTOMonthViewDay* pMonthDay = MonthPart()->GetDayPartX();
    CTheme::CTOWeekViewDay* pWeekDay = WeekPart()->GetDayPartX();
    // The four cases pair each view with each kind of event, so a lookup that went by the view
    // alone or by the event alone would fail in two of them.
    const struct
    {
        int nViewType;
        COleDateTime dtDay;
        LPCTSTR pszSubject;
        CTheme::CTOEvent* pPart;
    } cases[] = {{qkvCalendarMonthView, DT(2024, 3, 5), _T("Conference"), pMonthDay->GetMultiDayEventPartX()},
                 {qkvCalendarMonthView, DT(2024, 3, 4), _T("Dentist"), pMonthDay->GetSingleDayEventPartX()},
                 {qkvCalendarWeekView, DT(2024, 3, 5), _T("Conference"), pWeekDay->GetMultiDayEventPartX()},
                 {qkvCalendarWeekView, DT(2024, 3, 4), _T("Dentist"), pWeekDay->GetSingleDayEventPartX()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "view " << c.nViewType << ", " << CStringA(c.pszSubject).GetString());
        m_control.SwitchActiveView(c.nViewType);
        m_control.AdjustLayout();
        CQKVCalendarViewEvent* pViewEvent = Event(c.dtDay, c.pszSubject);
        ASSERT_TRUE(pViewEvent);
        ASSERT_TRUE(c.pPart);
        EXPECT_EQ(c.pPart, Theme()->GetEventPartForViewEvent(pViewEvent));
    }
    // A missing view event must give no part, and must not be dereferenced.
    EXPECT_EQ(NULL, Theme()->GetEventPartForViewEvent(NULL));
}

// While the subject of a month bar is edited in place (the view's drag mode 5, which only the view's
// StartEditSubject sets; the view event's own leaves the mode alone), the editor stands in for the
// bar: nothing of the bar is drawn around it. Once the edit ends the bar is drawn again.
TEST_F(Theme2007MonthView, AMultiDayBarIsNotDrawnUnderItsSubjectEditor)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CQKVCalendarViewEvent* pBar = Event(DT(2024, 3, 5), _T("Conference"));
    ASSERT_TRUE(pBar && pBar->IsMultidayEvent());
    // The bar's first 100 pixels, over Tuesday's plain cell (Wednesday is today), clear of its border.
    CRect rcTuesday = pBar->GetEventRect();
    // Staying inside Tuesday's cell matters because the pixels are compared with a single cell
    // colour, and the bar goes on into today's cell with its different frame.
    rcTuesday.right = rcTuesday.left + 100;
    ASSERT_LT(rcTuesday.right, Day(DT(2024, 3, 5))->GetDayRect().right - 5);
    CPoint ptBody = InBody(DT(2024, 3, 5));
    CRect rcEditor(0, 0, 0, 0);
    CDib dib(800, 600);
    // Counts the pixels that differ from the cell's colour and lie outside the editor. The colour
    // is sampled anew in each call from the same cell, so a changed background does not count as
    // part of the bar. Until the editor opens, its rectangle is empty and leaves nothing out.
    auto barPixels = [&]() {
        const COLORREF CELL = dib.Pixel(ptBody.x, ptBody.y);
        int n = 0;
        for (int y = rcTuesday.top; y < rcTuesday.bottom; y++)
            for (int x = rcTuesday.left; x < rcTuesday.right; x++)
                n += !rcEditor.PtInRect(CPoint(x, y)) && dib.Pixel(x, y) != CELL;
        return n;
    };
    Print(dib);
    // Shows that the bar is visible in this strip to begin with; without it the zero expected
    // during the edit would prove nothing.
    ASSERT_GT(barPixels(), 100);

    CQKVCalendarView* pView = m_control.GetActiveView();
    pView->StartEditSubject(pBar);
    ASSERT_EQ(5, pView->GetDraggingMode());
    CWnd* pEditor = pBar->GetSubjectEditor();
    ASSERT_TRUE(pEditor && pEditor->GetSafeHwnd() && pEditor->IsWindowVisible());
    // The window rectangle is in screen coordinates and the bitmap in those of the control, so it
    // is converted before pixels are compared with it.
    pEditor->GetWindowRect(&rcEditor);
    m_control.ScreenToClient(&rcEditor);
    Print(dib);
    EXPECT_EQ(0, barPixels()) << "nothing of the bar beside its editor";

    pView->EndEditSubject(2, TRUE);
    EXPECT_EQ(0, pView->GetDraggingMode());
    Print(dib);
    // The rectangle of the closed editor is still left out of the count, so these are pixels of
    // the bar beside the place where the editor stood, the same ones that were missing during the
    // edit.
    EXPECT_GT(barPixels(), 100);
}

TEST_F(Theme2007MonthView, MultiDayBarsSpanTheirWeekWithArrowsAtTheViewsEnds)
{
    Create(800, 600);
    m_control.SetPaintTheme(3);
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    // A trip from before the view into its first week and one from its last week beyond it.
    CQKVCalendarData* pData = m_control.GetDataProvider();
    // The first trip begins before the visible range, on 20 February, and the second ends after
    // it, on 5 April. Each therefore has one end that the view cannot show and has to mark.
    for (const auto& range : {std::make_pair(DT(2024, 2, 20), DT(2024, 2, 28)), std::make_pair(DT(2024, 3, 27), DT(2024, 4, 5))})
    {
        CQKVCalendarEventPtr ptrEvent = pData->CreateNewEvent();
        ptrEvent->SetSubject(_T("Trip"));
        ptrEvent->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
        ptrEvent->SetStartTime(range.first);
        ptrEvent->SetEndTime(range.second);
        ptrEvent->SetAllDayEvent(TRUE);
        ptrEvent->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
        ASSERT_TRUE(pData->AddEvent(ptrEvent));
    }
    m_control.SwitchActiveView(qkvCalendarMonthView);
    m_control.Populate();
    m_control.AdjustLayout();
    CDib dib(800, 600);
    Print(dib);

    // The conference's bar runs from Tuesday over Wednesday; Wednesday's piece is its slave.
    CQKVCalendarViewEvent* pMaster = Event(DT(2024, 3, 5), _T("Conference"));
    CQKVCalendarViewEvent* pSlave = Event(DT(2024, 3, 6), _T("Conference"));
    ASSERT_TRUE(pMaster && pSlave);
    EXPECT_TRUE(pMaster->GetMultiDayEventFlags() & qkvCalendarMultiDayMaster);
    EXPECT_TRUE(pSlave->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave);
    // The first piece's rectangle covers the whole bar up to Wednesday, with the same 7 pixels
    // left free at the right that a single-day event keeps.
    EXPECT_EQ(Day(DT(2024, 3, 6))->GetDayRect().right - 7, pMaster->GetEventRect().right);

    // The first trip starts before the view: a squared end and the left arrow, the text beyond it.
    CQKVCalendarViewEvent* pFirst = Event(DT(2024, 2, 26), _T("Trip"));
    // With the weekend compressed the view's last day, Sunday, is a piece of its own: it has the arrow.
    CQKVCalendarViewEvent* pLast = Event(DT(2024, 3, 31), _T("Trip"));
    ASSERT_TRUE(pFirst && pLast);
    int nArrow = Theme()->GetImage(_T("CalendarAllDayEventArrowsLR"))->GetWidth();
    // The text has to clear the edge of the piece by 5 pixels and then the arrow. With an arrow 10
    // pixels wide and a piece starting at 100, it may begin at 115 at the earliest.
    EXPECT_GE(pFirst->GetTextRect().left, pFirst->GetEventMaxRect().left + 5 + nArrow);
    EXPECT_LE(pLast->GetTextRect().right, pLast->GetEventMaxRect().right - 5 - nArrow);
    CRect rcMax = pFirst->GetEventMaxRect();
    COLORREF clrCell = MonthPart()->GetDayPartX()->m_clrBackgroundDark.GetColor();
    EXPECT_NE(clrCell, dib.Pixel(rcMax.left + 1, rcMax.CenterPoint().y)) << "the squared end reaches the cell's edge";

    // Selected, a bar that begins in its piece shows a gripper at its left end.
    m_control.GetActiveView()->SelectViewEvent(pMaster, TRUE);
    Print(dib);
    // The piece is looked up again after the paint before its rectangle is read.
    pMaster = Event(DT(2024, 3, 5), _T("Conference"));
    CRect rcBar = pMaster->GetEventRect();
    int m = rcBar.top + rcBar.Height() / 2;
    CTheme::CTOMonthViewEvent_MultiDay* pPart = MonthPart()->GetDayPartX()->GetMultiDayEventPartX();
    // The gripper straddles the bar's left edge at half height: its border is one pixel outside
    // the bar and its filling one pixel inside.
    EXPECT_EQ(pPart->m_clrGripperBorder.GetColor(), dib.Pixel(rcBar.left - 1, m));
    EXPECT_EQ(pPart->m_clrGripperBackground.GetColor(), dib.Pixel(rcBar.left + 1, m));
}

// The month and the week view alike: the glyph sits 5 pixels inside the day's bottom right corner, a
// click on it posts the view's own user action with the day, and printed pages leave it out.
TEST_F(Theme2007MonthView, ExpandGlyphOfAFullDayIsHitAndClickedButNotPrinted)
{
    // The two views post different action codes for the same click, so a receiver can tell them
    // apart. The week view's window is low enough to leave some day without room for all its
    // events.
    const struct
    {
        int nViewType, cy;
        WPARAM wAction;
    } cases[] = {{qkvCalendarMonthView, 600, 0x80000001}, {qkvCalendarWeekView, 250, 0x80000002}};
    ShowFixed(800, 600, qkvCalendarMonthView);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "view " << c.nViewType);
        m_control.SwitchActiveView(c.nViewType);
        m_control.MoveWindow(0, 0, 800, c.cy);
        m_control.AdjustLayout();
        CDib dib(800, c.cy);
        Print(dib);
        CQKVCalendarView* pView = m_control.GetActiveView();
        CQKVCalendarViewDay *pDay = NULL, *pPlain = NULL;
        // Takes the first day with hidden events and the first without, so one picture provides
        // both a day that has a glyph and one that has none.
        for (int i = 0; i < pView->GetViewDayCount(); i++)
        {
            CQKVCalendarViewDay* pViewDay = pView->GetViewDay_(i);
            if (!pDay && pViewDay->HasHiddenEvents())
                pDay = pViewDay;
            if (!pPlain && !pViewDay->HasHiddenEvents())
                pPlain = pViewDay;
        }
        ASSERT_TRUE(pDay && pPlain);
        if (c.nViewType == qkvCalendarMonthView)
        {
            EXPECT_EQ(Day(DT(2024, 3, 4)), pDay);
            EXPECT_FALSE(Day(DT(2024, 3, 12))->HasHiddenEvents());
        }
        CRect rcGlyph = pDay->GetExpandSignRect();
        ASSERT_FALSE(rcGlyph.IsRectEmpty());
        CRect rcDay = pDay->GetDayRect();
        EXPECT_EQ(rcDay.right - 5, rcGlyph.right);
        EXPECT_EQ(rcDay.bottom - 5, rcGlyph.bottom);

        CPoint ptGlyph = rcGlyph.CenterPoint();
        QKV_CALENDAR_HITTESTINFO hit;
        ASSERT_TRUE(pView->HitTestEx(ptGlyph, &hit));
        EXPECT_EQ((UINT)qkvCalendarHitTestDayExpandButton, hit.uHitCode);
        EXPECT_EQ(pDay, hit.pViewDay);
        // Twenty pixels to the left of the glyph is still inside the view, so the hit test
        // succeeds there but must answer with another code.
        ASSERT_TRUE(pView->HitTestEx(CPoint(rcGlyph.left - 20, ptGlyph.y), &hit));
        EXPECT_NE((UINT)qkvCalendarHitTestDayExpandButton, hit.uHitCode);

        CTheme::CTODay* pPart = c.nViewType == qkvCalendarMonthView ? (CTheme::CTODay*)MonthPart()->GetDayPartX()
                                                                    : (CTheme::CTODay*)WeekPart()->GetDayPartX();
        MSG msg;
        // Removes user actions still waiting from before, so the message taken after the click is
        // the one this click posted.
        while (::PeekMessage(&msg, m_control.GetSafeHwnd(), QKV_WM_CALENDAR_USERACTION, QKV_WM_CALENDAR_USERACTION,
                             PM_REMOVE))
        {
        }
        EXPECT_TRUE(pPart->OnLButtonDown(pDay, 0, ptGlyph));
        // The action is posted, not sent, so it waits in the window's queue until it is fetched
        // here.
        ASSERT_TRUE(::PeekMessage(&msg, m_control.GetSafeHwnd(), QKV_WM_CALENDAR_USERACTION,
                                  QKV_WM_CALENDAR_USERACTION, PM_REMOVE));
        EXPECT_EQ(c.wAction, msg.wParam);
        // The day travels as its whole day number. 4 March 2024, the day the month case uses, is
        // 45355 in the DATE count.
        EXPECT_EQ((LPARAM)(LONG)(DATE)pDay->GetDayDate(), msg.lParam);
        // The two refusals show that both conditions are needed: the day must have hidden events,
        // and the point must lie on its glyph.
        EXPECT_FALSE(pPart->OnLButtonDown(pPlain, 0, ptGlyph));
        EXPECT_FALSE(pPart->OnLButtonDown(pDay, 0, CPoint(rcGlyph.left - 20, ptGlyph.y)));

        // A printed page shows no glyph.
        CDib printed(800, c.cy);
        // Marks the memory context as a printing one by hand, so the view takes its printing path
        // without a printer.
        printed.DC()->m_bPrinting = TRUE;
        pView->Draw2(printed.DC());
        // Where the glyph would be, the printed page must show the plain cell. Its colour is taken
        // from the screen picture 3 pixels to the left of the glyph. The line after it makes sure
        // that the glyph really was in the screen picture at that point.
        EXPECT_EQ(dib.Pixel(rcGlyph.left - 3, ptGlyph.y), printed.Pixel(ptGlyph.x, ptGlyph.y));
        EXPECT_NE(dib.Pixel(ptGlyph.x, ptGlyph.y), printed.Pixel(ptGlyph.x, ptGlyph.y));
    }
}

// An Office 2007 day part hosted by a theme of another class draws nothing, in either form, even for a
// day with hidden events (the expand glyph and the cell background need the Office 2007 theme).
TEST_F(Theme2007MonthView, DayPartsInAThemeOfAnotherClassDrawNothing)
{
    const struct
    {
        int nViewType, cy;
    } cases[] = {{qkvCalendarMonthView, 600}, {qkvCalendarWeekView, 250}};
    ShowFixed(800, 600, qkvCalendarMonthView);
    CQKVSmartPtrInternalT<CQKVCalendarTheme> ptrBase(new CQKVCalendarTheme());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "view " << c.nViewType);
        m_control.SwitchActiveView(c.nViewType);
        m_control.MoveWindow(0, 0, 800, c.cy);
        m_control.AdjustLayout();
        CQKVCalendarView* pView = m_control.GetActiveView();
        CQKVCalendarViewDay* pDay = NULL;
        for (int i = 0; !pDay && i < pView->GetViewDayCount(); i++)
            if (pView->GetViewDay_(i)->HasHiddenEvents())
                pDay = pView->GetViewDay_(i);
        // A day with hidden events is needed here: for other days the absence of a glyph would be
        // no evidence that the part held back.
        ASSERT_TRUE(pDay);
        // The part is created outside any theme's tree and held by a smart pointer that ends with
        // each round, before the base theme declared outside the loop.
        CQKVSmartPtrInternalT<CQKVCalendarThemePart> ptrPart(
            c.nViewType == qkvCalendarMonthView ? (CQKVCalendarThemePart*)new CTheme::CTOMonthViewDay()
                                                : (CQKVCalendarThemePart*)new CTheme::CTOWeekViewDay());
        ptrPart->SetTheme(ptrBase, NULL);
        // The bitmap is filled with a colour of its own so that any drawing leaves a trace. The
        // pixels counted afterwards must be the whole bitmap, 480000 in the month case and 200000
        // in the week case.
        CDib dib(800, c.cy, RGB(1, 2, 3));
        ptrPart->Draw(pDay, dib.DC());
        EXPECT_EQ(800 * c.cy, dib.Count(CRect(0, 0, 800, c.cy), RGB(1, 2, 3)));
    }
}

// What is drawn is what a click finds: the centre of every drawn event (a bar's centre may lie in a later
// cell, drawn by the bar's piece there) hits it, after a paint as after the layout; a hidden event's place
// belongs to its day.
TEST_F(Theme2007MonthView, EveryDrawnEventIsFoundAtItsCentre)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    for (int nViewType : {qkvCalendarMonthView, qkvCalendarWeekView})
    {
        m_control.SwitchActiveView(nViewType);
        m_control.AdjustLayout();
        CQKVCalendarView* pView = m_control.GetActiveView();
        // The first pass tests the rectangles as the layout left them and the second tests them
        // after a paint, because painting also adjusts rectangles of the events.
        for (int nPass = 0; nPass < 2; nPass++)
        {
            if (nPass == 1)
            {
                CDib dib(800, 600);
                Print(dib);
            }
            int nVisible = 0, nHidden = 0, nAcross = 0;
            for (int d = 0; d < pView->GetViewDayCount(); d++)
            {
                CQKVCalendarViewGroup* pGroup = pView->GetViewDay_(d)->GetViewGroup_(0);
                for (int e = 0; pGroup && e < pGroup->GetViewEventsCount(); e++)
                {
                    CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(e);
                    // Later pieces of a bar are left out, since the first piece's rectangle
                    // already covers the whole bar and its centre is tested.
                    if (pViewEvent->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave)
                        continue;
                    CPoint ptCentre = pViewEvent->GetEventRect().CenterPoint();
                    QKV_CALENDAR_HITTESTINFO hit;
                    ASSERT_TRUE(pView->HitTestEx(ptCentre, &hit));
                    CString strWhat;
                    strWhat.Format(_T("view %d pass %d day %d event %d"), nViewType, nPass, d, e);
                    if (pViewEvent->IsVisible())
                    {
                        nVisible++;
                        ASSERT_TRUE(hit.pViewEvent) << CT2A(strWhat);
                        // For a bar over Tuesday and Wednesday the centre lies near the border
                        // between the cells, and the hit may name Wednesday's piece. That is right
                        // as long as this piece names the event under test as its master.
                        if (hit.pViewEvent != pViewEvent)
                        {
                            nAcross++;
                            EXPECT_EQ(pViewEvent, hit.pViewEvent->GetMasterEvent()) << CT2A(strWhat);
                        }
                    }
                    else
                    {
                        // A hidden event still has a rectangle from the layout. A click there must
                        // reach the day and not an event that cannot be seen.
                        nHidden++;
                        EXPECT_EQ(pView->GetViewDay_(d), hit.pViewDay) << CT2A(strWhat);
                        EXPECT_FALSE(hit.pViewEvent) << CT2A(strWhat);
                    }
                }
            }
            // These counts make sure that the branches above were really taken: enough visible
            // events in both views, and in the month also hidden ones and bars whose centre lies
            // in another cell.
            EXPECT_GT(nVisible, 5) << nViewType;
            if (nViewType == qkvCalendarMonthView)
            {
                EXPECT_GT(nHidden, 0);
                EXPECT_GT(nAcross, 0);
            }
        }
    }
}

TEST_F(Theme2007MonthView, BeforeDrawNotificationsPerDayKindAndChangesLastOneDay)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    static CTheme::CTOMonthViewDay* s_pDayPart;
    static CQKVCalendarViewDay* s_pRedDay;
    // The statics are set in statements of their own so that each run of the test takes the parts
    // and days of its own control.
    s_pDayPart = MonthPart()->GetDayPartX();
    s_pRedDay = Day(DT(2024, 3, 12));
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        // Compares the kind of item before lParam is taken for a day, because for other flags it
        // holds something else, such as a weekday for the name columns.
        if (wParam == 0x1000 && (CQKVCalendarViewDay*)lParam == s_pRedDay)
            s_pDayPart->m_clrBackgroundLight.SetCustomValue(RGB(255, 0, 0));
    };
    // Four kinds of item are asked for at once, and each must arrive under its own flag, so the
    // records can be counted kind by kind.
    Theme()->SetFlags(0x1000 | 0x2000 | 0x4000 | 0x8000);
    CDib dib(800, 600);
    Month()->Draw2(dib.DC());
    std::vector<WPARAM> arSent = recorder.WParams(QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT);
    EXPECT_EQ(35, (int)std::count(arSent.begin(), arSent.end(), (WPARAM)0x1000));
    EXPECT_EQ(1 + 6, (int)std::count(arSent.begin(), arSent.end(), (WPARAM)0x4000)) << "the row, then each column";
    EXPECT_EQ(1 + 5, (int)std::count(arSent.begin(), arSent.end(), (WPARAM)0x8000)) << "the column, then each week";
    // A lower bound is enough for the events, as their number depends on how many rows fit, and so
    // on the font. The days, columns and weeks are fixed by the calendar.
    EXPECT_GE((int)std::count(arSent.begin(), arSent.end(), (WPARAM)0x2000), 15);

    CPoint ptRed = InBody(DT(2024, 3, 12)), ptNext = InBody(DT(2024, 3, 13));
    // The receiver changed one colour of a part that all days share. The red cell shows that the
    // change was used, and the next day's cell that it was undone before that day was drawn.
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(ptRed.x, ptRed.y));
    EXPECT_EQ(s_pDayPart->m_clrBackgroundLight.GetStandardColor(), dib.Pixel(ptNext.x, ptNext.y));
    EXPECT_FALSE(s_pDayPart->m_clrBackgroundLight.IsCustomValue());

    // The week view's days with their own flag.
    m_control.SwitchActiveView(qkvCalendarWeekView);
    m_control.AdjustLayout();
    Theme()->SetFlags(0x100000);
    recorder.m_arRecords.clear();
    // The receiver is taken off before the week view draws, because it compares with a day of the
    // month view.
    recorder.m_pfnOnEvent = NULL;
    Week()->Draw2(dib.DC());
    EXPECT_EQ(7, recorder.Count(QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT));
}

// A receiver of the before-draw notification changes one event's subject font (struck out) or one day's
// background: the change shows on that item only, every drawn item is announced once with its own flag,
// and the part's values are back afterwards.
TEST_F(Theme2007MonthView, BeforeDrawChangesHoldForTheirEventOrDayOnly)
{
    enum { kSingle, kMulti, kDay };
    // The cases cover a single-day event and a bar in the month view, and an event and a day in
    // the week view, each with the flag that announces that kind of item.
    const struct
    {
        int nViewType;
        WPARAM wFlag;
        int nPart;
        COleDateTime dtDay;
        LPCTSTR pszSubject;   // NULL: the day itself
    } arCases[] = {
        {qkvCalendarMonthView, 0x2000, kSingle, DT(2024, 3, 4), _T("Dentist")},
        {qkvCalendarMonthView, 0x2000, kMulti, DT(2024, 3, 5), _T("Conference")},
        {qkvCalendarWeekView, 0x200000, kSingle, DT(2024, 3, 7), _T("Review")},
        {qkvCalendarWeekView, 0x100000, kDay, DT(2024, 3, 5), NULL},
    };
    // One of the two pointers is set for each case and the other is NULL, so the same receiver can
    // change either a font or a colour.
    static CQKVCalendarThemeFontValue* s_pFont;
    static CQKVPaintManagerColor* s_pColor;
    static LPARAM s_lTarget;
    static WPARAM s_wFlag;
    ShowFixed(800, 600, qkvCalendarMonthView);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        // Both the flag and the item must match, which limits the change to a single notification
        // of the whole drawing.
        if (wParam != s_wFlag || lParam != s_lTarget)
            return;
        if (s_pColor)
            s_pColor->SetCustomValue(RGB(255, 0, 0));
        if (s_pFont)
        {
            LOGFONT lf;
            // Starts from the font in use and changes just the strike-out, so size and face stay
            // the same and the difference between the two pictures is the added line.
            CQKVCalendarThemeFontValue::GetLogFontOf(s_pFont->GetValue(), &lf);
            lf.lfStrikeOut = TRUE;
            s_pFont->SetCustomValue(&lf);
        }
    };
    for (const auto& c : arCases)
    {
        m_control.SwitchActiveView(c.nViewType);
        m_control.AdjustLayout();
        CQKVCalendarView* pView = m_control.GetActiveView();
        BOOL bMonth = c.nViewType == qkvCalendarMonthView;
        CTheme::CTOMonthViewDay* pMonthDay = MonthPart()->GetDayPartX();
        CTheme::CTOWeekViewDay* pWeekDay = WeekPart()->GetDayPartX();
        // For a day case this picks an event part that is not used afterwards, because the font
        // pointer is then NULL.
        CTheme::CTOEvent* pEventPart =
            c.nPart == kSingle ? (bMonth ? (CTheme::CTOEvent*)pMonthDay->GetSingleDayEventPartX() : pWeekDay->GetSingleDayEventPartX())
                               : (bMonth ? (CTheme::CTOEvent*)pMonthDay->GetMultiDayEventPartX() : pWeekDay->GetMultiDayEventPartX());
        s_pFont = c.nPart == kDay ? NULL : &pEventPart->m_fcsetNormal.fcsetSubject.m_fntFont;
        s_pColor = c.nPart == kDay ? &pWeekDay->m_clrBackgroundLight : NULL;
        CRect rcTarget;
        if (c.pszSubject)
        {
            CQKVCalendarViewEvent* pTarget = Event(c.dtDay, c.pszSubject);
            ASSERT_TRUE(pTarget && pTarget->IsVisible()) << CT2A(c.pszSubject);
            s_lTarget = (LPARAM)pTarget;
            rcTarget = pTarget->GetEventRect();
        }
        else
        {
            s_lTarget = (LPARAM)Day(c.dtDay);
            rcTarget = Day(c.dtDay)->GetDayRect();
        }
        s_wFlag = c.wFlag;
        Theme()->SetFlags((DWORD)c.wFlag);

        // The items announced: every visible event (a bar's later pieces too), or every day, once each.
        std::vector<LPARAM> arExpected;
        // The expected list is built from the view itself: the days for the day case, otherwise
        // the visible events, with each piece of a bar counted separately because each is drawn in
        // its own cell.
        for (int d = 0; d < pView->GetViewDayCount(); d++)
        {
            CQKVCalendarViewDay* pDay = pView->GetViewDay_(d);
            if (c.nPart == kDay)
                arExpected.push_back((LPARAM)pDay);
            CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(0);
            for (int e = 0; c.nPart != kDay && pGroup && e < pGroup->GetViewEventsCount(); e++)
            {
                CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(e);
                if (pViewEvent->IsVisible())
                    arExpected.push_back((LPARAM)pViewEvent);
            }
        }
        CDib before(800, 600), after(800, 600);
        LPARAM lTarget = s_lTarget;
        // The first picture is drawn with no target, so the receiver runs but changes nothing. The
        // two pictures then differ in the change alone, and the records are emptied in between so
        // that just the second drawing is counted.
        s_lTarget = 0;
        pView->Draw2(before.DC());
        recorder.m_arRecords.clear();
        s_lTarget = lTarget;
        pView->Draw2(after.DC());
        std::vector<LPARAM> arSent;
        for (const auto& r : recorder.m_arRecords)
        {
            EXPECT_EQ(c.wFlag, r.wParam);
            arSent.push_back(r.lParam);
        }
        // Both lists are sorted because the order of drawing is not what is being tested. An item
        // announced twice still makes the lists differ.
        std::sort(arSent.begin(), arSent.end());
        std::sort(arExpected.begin(), arExpected.end());
        EXPECT_EQ(arExpected, arSent) << std::hex << c.wFlag;

        int nInside = 0, nOutside = 0;
        // Sorts every changed pixel by whether it lies in the target's rectangle. Some must lie
        // inside, which shows that the change took effect, and none outside, which shows that it
        // went no further.
        for (int y = 0; y < 600; y++)
            for (int x = 0; x < 800; x++)
                if (before.Pixel(x, y) != after.Pixel(x, y))
                    (rcTarget.PtInRect(CPoint(x, y)) ? nInside : nOutside)++;
        EXPECT_GT(nInside, 10) << std::hex << c.wFlag << " " << c.nPart;
        EXPECT_EQ(0, nOutside) << std::hex << c.wFlag << " " << c.nPart;
        EXPECT_FALSE(s_pFont && s_pFont->IsCustomValue());
        EXPECT_FALSE(s_pColor && s_pColor->IsCustomValue());
    }
    recorder.m_pfnOnEvent = NULL;
}

TEST_F(Theme2007MonthView, BusyDaysTintTheirCells)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CTheme::CTOMonthViewDay* pPart = MonthPart()->GetDayPartX();
    COLORREF clrHeaderBorder = Theme()->GetColorsSetPart()->GetColor(2);
    // The type given for a day without a tint is -1. Only the workshop on the 7th tints its cell;
    // it has no category, so the header-border colour is used instead.
    const struct
    {
        COleDateTime dt;
        int nType;
        COLORREF clrBackground;   // -1: the standard colours stay
    } arCases[] = {
        {DT(2024, 3, 7), 2, clrHeaderBorder},   // the workshop, busy and without a category
        {DT(2024, 3, 5), -1, (COLORREF)-1},     // an all-day event tints nothing
        {DT(2024, 3, 12), -1, (COLORREF)-1},
    };
    for (const auto& c : arCases)
    {
        // The context saves the part's values so that the tint can be taken back, in the way the
        // drawing of a day has to do it for the days that share the part.
        CQKVCalendarThemePart::CQKVPropsStateContext context(pPart, 0, TRUE);
        // The colours are worked out without drawing, which allows the type and the colour to be
        // read directly from the part.
        pPart->UpdateDynamicColors(Day(c.dt));
        EXPECT_EQ(c.nType, pPart->GetDynamicType()) << DateTimeText(c.dt);
        if (c.clrBackground == (COLORREF)-1)
            EXPECT_FALSE(pPart->m_clrBackgroundLight.IsCustomValue());
        else
        {
            EXPECT_EQ(c.clrBackground, pPart->m_clrBackgroundLight.GetColor()) << DateTimeText(c.dt);
            // Light and dark are both replaced, so the tint looks the same in odd and even months.
            EXPECT_EQ(c.clrBackground, pPart->m_clrBackgroundDark.GetColor()) << DateTimeText(c.dt);
        }
        EXPECT_EQ(c.nType == 2 ? clrHeaderBorder : 0, pPart->GetDynamicColor());
        context.RestoreState();
        EXPECT_FALSE(pPart->m_clrBackgroundLight.IsCustomValue()) << "restored";
    }
}

// A day under a tentative timed bar is hatched over its background, in the bar's category colour or else
// the header-border colour; a busy bar with a category gives the day that colour as its background.
TEST_F(Theme2007MonthView, TentativeDaysAreHatchedAndCategoryColoursTintCells)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CQKVCalendarData* pProvider = m_control.GetDataProvider();
    CQKVCalendarEventCategory* pCategory = pProvider->GetEventCategories()->GetAt(2);
    ASSERT_TRUE(pCategory);
    // The event starts at 8:00 and ends at 8:00 the next day. It crosses midnight without being an
    // all-day event, which is the kind that tints cells; the all-day conference in the test above
    // tints nothing.
    auto add = [&](COleDateTime dtDay, int nStatus, BOOL bCategory) {
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(dtDay + COleDateTimeSpan(0, 8, 0, 0));
        ptrEvent->SetEndTime(dtDay + COleDateTimeSpan(1, 8, 0, 0));
        ptrEvent->SetSubject(_T("Trip"));
        ptrEvent->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
        ptrEvent->SetBusyStatus(nStatus);
        if (bCategory)
            ptrEvent->GetCategories()->Add(pCategory->GetID());
        ASSERT_TRUE(pProvider->AddEvent(ptrEvent));
    };
    add(DT(2024, 3, 9), 1, FALSE);
    add(DT(2024, 3, 12), 2, TRUE);
    add(DT(2024, 3, 14), 1, TRUE);
    COLORREF clrHeaderBorder = Theme()->GetColorsSetPart()->GetColor(2);
    // Standard colours are compared, because the current ones may be replaced by a tint while a
    // day is drawn.
    COLORREF clrLight = MonthPart()->GetDayPartX()->m_clrBackgroundLight.GetStandardColor();
    COLORREF clrWeekEnd = WeekPart()->GetDayPartX()->m_clrBackgroundDark.GetStandardColor();
    const struct
    {
        int nViewType;
        COleDateTime dt;
        COLORREF clrBackground;
        COLORREF clrHatch;   // -1: no hatch
    } arCases[] = {
        {qkvCalendarMonthView, DT(2024, 3, 9), clrLight, clrHeaderBorder},
        {qkvCalendarMonthView, DT(2024, 3, 12), pCategory->GetColor(), (COLORREF)-1},
        {qkvCalendarMonthView, DT(2024, 3, 14), clrLight, pCategory->GetColor()},
        {qkvCalendarMonthView, DT(2024, 3, 19), clrLight, (COLORREF)-1},
        {qkvCalendarWeekView, DT(2024, 3, 9), clrWeekEnd, clrHeaderBorder},
        {qkvCalendarWeekView, DT(2024, 3, 4), WeekPart()->GetDayPartX()->m_clrBackgroundLight.GetStandardColor(),
         (COLORREF)-1},
    };
    for (const auto& c : arCases)
    {
        m_control.SwitchActiveView(c.nViewType);
        Refresh();
        CDib dib(800, 600);
        Print(dib);
        // Along a row of the cell's body below its events, clear of its borders.
        CRect rcDay = Day(c.dt)->GetDayRect();
        // The same height above the bottom that InBody uses, but along the whole row: a hatch
        // leaves background between its lines, so one point could not tell a hatched cell from a
        // plain one.
        int y = rcDay.bottom - 4, nBackground = 0, nHatch = 0, nOther = 0;
        // Each pixel counts as background, as hatch or as something else. For cases without a
        // hatch the expected hatch colour is -1, which no pixel can have, so a stray hatch line
        // lands in the last count.
        for (int x = rcDay.left + 3; x < rcDay.right - 3; x++)
        {
            COLORREF clr = dib.Pixel(x, y);
            (clr == c.clrBackground ? nBackground : clr == c.clrHatch ? nHatch : nOther)++;
        }
        EXPECT_GT(nBackground, 10) << c.nViewType << " " << DateTimeText(c.dt);
        // A cell without a hatch must be one colour throughout. In a hatched cell more than one
        // pixel in twenty has to be a hatch pixel, for example at least 7 in a cell 130 pixels
        // wide.
        if (c.clrHatch == (COLORREF)-1)
            EXPECT_EQ(0, nOther) << c.nViewType << " " << DateTimeText(c.dt);
        else
            EXPECT_GT(nHatch, rcDay.Width() / 20) << c.nViewType << " " << DateTimeText(c.dt);
    }
}

// Selected cells in pixels: in the month view the days of the view's selection and those of its list of marked
// days take the selected colour, and a selected busy day with a category colour takes that colour's darker
// form; the week view consults only the selection, and frames today two pixels wide at the left and bottom
// and one at the right.
TEST_F(Theme2007MonthView, SelectedCellsAndTheWeeksTodayFrame)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CQKVCalendarData* pProvider = m_control.GetDataProvider();
    CQKVCalendarEventCategory* pCategory = pProvider->GetEventCategories()->GetAt(2);
    ASSERT_TRUE(pCategory);
    CQKVCalendarEventPtr ptrBusy = pProvider->CreateNewEvent();
    // The busy event runs from the 12th to the 13th, so the selected 12th has both a selection and
    // a category tint to combine.
    ptrBusy->SetStartTime(DT(2024, 3, 12, 8));
    ptrBusy->SetEndTime(DT(2024, 3, 13, 8));
    ptrBusy->SetSubject(_T("Trip"));
    ptrBusy->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
    ptrBusy->SetBusyStatus(2);
    ptrBusy->GetCategories()->Add(pCategory->GetID());
    ASSERT_TRUE(pProvider->AddEvent(ptrBusy));
    CTheme::CTOMonthViewDay* pMonthDay = MonthPart()->GetDayPartX();
    CTheme::CTOWeekViewDay* pWeekDay = WeekPart()->GetDayPartX();
    const COLORREF clrMonthSelected = pMonthDay->m_clrBackgroundSelected.GetStandardColor();
    const COLORREF clrWeekSelected = pWeekDay->m_clrBackgroundSelected.GetStandardColor();
    // The marked day of each view is paired with the opposite result: the 20th takes the selected
    // colour in the month view, while the 9th keeps the weekend colour in the week view. The
    // unmarked 21st shows that the mark does not spread.
    const struct
    {
        int nViewType;
        COleDateTime dt;
        COLORREF clrBackground;
    } arCases[] = {
        {qkvCalendarMonthView, DT(2024, 3, 11), clrMonthSelected}, // selected
        {qkvCalendarMonthView, DT(2024, 3, 12), AdjustColorPow(pCategory->GetColor(), -7.5, 0.25)},
        {qkvCalendarMonthView, DT(2024, 3, 20), clrMonthSelected}, // marked
        {qkvCalendarMonthView, DT(2024, 3, 21), pMonthDay->m_clrBackgroundLight.GetStandardColor()},
        {qkvCalendarWeekView, DT(2024, 3, 4), clrWeekSelected},                                  // selected
        {qkvCalendarWeekView, DT(2024, 3, 9), pWeekDay->m_clrBackgroundDark.GetStandardColor()}, // marked
    };
    for (int nViewType : {qkvCalendarMonthView, qkvCalendarWeekView})
    {
        m_control.SwitchActiveView(nViewType);
        Refresh();
        CQKVCalendarView* pView = m_control.GetActiveView();
        if (nViewType == qkvCalendarMonthView)
        {
            pView->SetSelection(DT(2024, 3, 11), DT(2024, 3, 12), FALSE, 0);
            // Marked days are passed as whole day numbers, so 20 March 2024 goes in as 45371.
            pView->AddMarkedDay((UINT)(DATE)DT(2024, 3, 20));
        }
        else
        {
            // The week with today in it is brought in first, and then the selection is made, so
            // that the selected, the marked and the current day are all on view.
            Week()->ShowDay(DT(2024, 3, 6), FALSE);
            Refresh();
            pView->SetSelection(DT(2024, 3, 4), DT(2024, 3, 4), FALSE, 0);
            pView->AddMarkedDay((UINT)(DATE)DT(2024, 3, 9));
        }
        CDib dib(800, 600);
        Print(dib);
        for (const auto& c : arCases)
        {
            if (c.nViewType != nViewType)
                continue;
            ASSERT_TRUE(Day(c.dt)) << nViewType << " " << DateTimeText(c.dt);
            CPoint pt = InBody(c.dt);
            EXPECT_EQ(c.clrBackground, dib.Pixel(pt.x, pt.y)) << nViewType << " " << DateTimeText(c.dt);
        }
        if (nViewType == qkvCalendarWeekView)
        {
            CQKVCalendarViewDay* pToday = Day(DT(2024, 3, 6));
            ASSERT_TRUE(pToday);
            CRect rcBody = pToday->GetDayRect();
            // The header draws its own part of the outline, so the frame is checked on the body
            // below it.
            rcBody.top = pToday->GetHeaderRect().bottom;
            COLORREF clrToday = pWeekDay->m_clrTodayBorder.GetColor(),
                     clrInside = dib.Pixel(InBody(DT(2024, 3, 6)).x, rcBody.bottom - 4);
            // If the inside had the frame's colour, the checks that a pixel is not part of the
            // frame could not tell anything.
            ASSERT_NE(clrToday, clrInside);
            int y = rcBody.CenterPoint().y, x = rcBody.CenterPoint().x;
            EXPECT_EQ(clrToday, dib.Pixel(rcBody.left, y));
            EXPECT_EQ(clrToday, dib.Pixel(rcBody.left + 1, y));
            EXPECT_EQ(clrToday, dib.Pixel(x, rcBody.bottom - 1));
            EXPECT_EQ(clrToday, dib.Pixel(x, rcBody.bottom - 2));
            // The frame is not the same all round: with a body from 400 to 800, columns 400 and
            // 401 are coloured at the left but just 799 at the right, and there is no line under
            // the header.
            EXPECT_EQ(clrToday, dib.Pixel(rcBody.right - 1, y));
            EXPECT_NE(clrToday, dib.Pixel(rcBody.right - 2, y));
            EXPECT_NE(clrToday, dib.Pixel(x, rcBody.top));
        }
        // The selection and the marks are removed before the next view is shown, so each view is
        // tested with the days set for it.
        pView->ClearSelectedDays();
    }
}

// With markup on, an event with a markup template shows the rendered markup inside its box in place of its
// texts; without markup the template is ignored.
TEST_F(Theme2007MonthView, MarkupEventsRenderTheirTemplateInsideTheirBox)
{
    const struct
    {
        int nViewType;
        COleDateTime dt;
        LPCTSTR pszSubject;
    } arCases[] = {
        {qkvCalendarMonthView, DT(2024, 3, 4), _T("Dentist")},
        {qkvCalendarMonthView, DT(2024, 3, 5), _T("Conference")},
        {qkvCalendarWeekView, DT(2024, 3, 7), _T("Review")},
        {qkvCalendarWeekView, DT(2024, 3, 5), _T("Conference")},
    };
    ShowFixed(800, 600, qkvCalendarMonthView);
    const COLORREF clrRed = RGB(255, 0, 0);
    // The run without markup comes first and shows that the template alone changes nothing; the
    // same cases then run with markup on.
    for (BOOL bMarkup : {FALSE, TRUE})
    {
        m_control.EnableMarkup(bMarkup);
        for (const auto& c : arCases)
        {
            m_control.SwitchActiveView(c.nViewType);
            Refresh();
            CQKVCalendarViewEvent* pViewEvent = Event(c.dt, c.pszSubject);
            ASSERT_TRUE(pViewEvent);
            // The template is a custom property of the event, not of its view, and is a single
            // border filled with red. Any red pixel in the picture can then be put down to
            // rendered markup.
            pViewEvent->GetEvent()->GetCustomProperties()->SetProperty(
                _T("qkvMarkupTemplate"), COleVariant(_T("<Border Background='#FF0000'/>")));
            CDib dib(800, 600);
            Print(dib);
            CRect rcEvent = pViewEvent->GetEventRect();
            int nRedInside = 0, nRedOutside = 0;
            // Counts over the whole picture, so markup that ran out of the event's box would show
            // up as red outside it.
            for (int y = 0; y < 600; y++)
                for (int x = 0; x < 800; x++)
                    if (dib.Pixel(x, y) == clrRed)
                        (rcEvent.PtInRect(CPoint(x, y)) ? nRedInside : nRedOutside)++;
            CString strWhat = CString(c.pszSubject) + (bMarkup ? _T(" with markup") : _T(" without"));
            EXPECT_EQ(0, nRedOutside) << CT2A(strWhat);
            if (!bMarkup)
            {
                EXPECT_EQ(0, nRedInside) << CT2A(strWhat);
                continue;
            }
            // The markup fills the box but for its margins, which keep the box's border (a bar's text lies
            // 3 pixels inside its top and bottom, and its margins inside that).
            EXPECT_GT(nRedInside, (rcEvent.Width() - 40) * (rcEvent.Height() - 8)) << CT2A(strWhat);
            CPoint ptCentre = rcEvent.CenterPoint();
            EXPECT_EQ(clrRed, dib.Pixel(ptCentre.x, ptCentre.y)) << CT2A(strWhat);
            // One point close to each of the four edges, where the box's own border and margin
            // must still be visible.
            for (CPoint pt : {CPoint(rcEvent.left + 2, ptCentre.y), CPoint(rcEvent.right - 3, ptCentre.y),
                              CPoint(ptCentre.x, rcEvent.top + 1), CPoint(ptCentre.x, rcEvent.bottom - 2)})
                EXPECT_NE(clrRed, dib.Pixel(pt.x, pt.y)) << CT2A(strWhat);
        }
    }
    m_control.EnableMarkup(FALSE);
}

// Settings stored before schema 24 have no header-format switch for the week days and keep the day view's
// header directly in its parent's section: loading them leaves the switch at its standard value and still
// finds the header's own values.
TEST_F(Theme2007MonthView, SettingsOfSchema23AndOlderLoadTheHeadersAsTheyWereStored)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(NULL)));
    ShowFixed(800, 600, qkvCalendarWeekView);
    // Writes a part's settings to XML as the given schema would. The schema is set before the
    // exchange, because the part decides by it what to write and where.
    auto store = [](int nSchema, auto fnExchange) {
        CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Root"));
        px.SetSchema(nSchema);
        fnExchange(&px);
        return px.GetXML(FALSE);
    };
    // The reading counterpart, which differs in the first constructor argument. The assertion
    // inside leaves this lambda and not the test, so a failed load shows up in the checks that
    // follow as well.
    auto load = [](const CString& strXml, int nSchema, auto fnExchange) {
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Root"));
        ASSERT_TRUE(px.LoadFromString(strXml));
        px.SetSchema(nSchema);
        fnExchange(&px);
    };

    CTheme::CTOWeekViewDayHeader* pWeekHeader = WeekPart()->GetDayPartX()->GetHeaderPartX();
    // One function serves both directions, since the part's exchange method reads or writes
    // depending on the node it is given.
    auto exchangeWeek = [&](CQKVPropExchange* px) { pWeekHeader->DoPropExchange(px); };
    pWeekHeader->m_bUseOffice2003HeaderFormat.SetCustomValue(TRUE);
    pWeekHeader->m_strHeaderFormat.SetCustomValue(_T("d MMM"));
    // The text stored under schema 24 is loaded twice. Under schema 23 it still holds the switch,
    // but the part must not look for it, which the standard value expected after that load shows.
    CString strWeek = store(24, exchangeWeek);
    EXPECT_GE(strWeek.Find(_T("UseOffice2003HeaderFormat")), 0);
    EXPECT_LT(store(23, exchangeWeek).Find(_T("UseOffice2003HeaderFormat")), 0);
    for (int nSchema : {23, 24})
    {
        // Both values go back to their standard first, so a custom value found after loading can
        // have come only from the XML.
        pWeekHeader->m_bUseOffice2003HeaderFormat.SetDefaultValue();
        pWeekHeader->m_strHeaderFormat.SetDefaultValue();
        load(strWeek, nSchema, exchangeWeek);
        EXPECT_EQ(nSchema >= 24, pWeekHeader->m_bUseOffice2003HeaderFormat.GetValue()) << nSchema;
        EXPECT_STREQ(_T("d MMM"), pWeekHeader->m_strHeaderFormat.GetValue()) << nSchema;
    }

    CTheme::CTODayViewDayHeader* pDayHeader = Theme()->GetDayViewPartX()->GetDayPartX()->GetHeaderPartX();
    auto exchangeDay = [&](CQKVPropExchange* px) { pDayHeader->DoPropExchange(px); };
    pDayHeader->m_clrBaseColor.SetCustomValue(RGB(1, 2, 3));
    for (int nSchema : {23, 24})
    {
        CString strDay = store(nSchema, exchangeDay);
        EXPECT_EQ(nSchema >= 24, strDay.Find(_T("DayViewDayHeader")) >= 0) << nSchema;
        // A different colour is put in between storing and loading. The first one can then return
        // only by being read, and it is in place again for the next schema's round.
        pDayHeader->m_clrBaseColor.SetCustomValue(RGB(9, 9, 9));
        load(strDay, nSchema, exchangeDay);
        EXPECT_EQ(RGB(1, 2, 3), pDayHeader->m_clrBaseColor.GetColor()) << nSchema;
    }
    ::CoUninitialize();
}

TEST_F(Theme2007MonthView, ACursorReadingLastsOnePaint)
{
    ShowFixed(800, 600, qkvCalendarMonthView);
    CTheme* pTheme = Theme();
    ::SetCursorPos(10, 10);
    // The position is read back instead of being assumed, as the system may not place the cursor
    // exactly where it was sent.
    CPoint ptFirst = pTheme->GetCursorPoint();
    ASSERT_NE(INT_MIN, ptFirst.x);
    {
        // While this scope exists the theme answers with the first position it read, so the parts
        // of one picture cannot disagree about which of them is under the cursor.
        CQKVCalendarTheme::CPaintCursorScope scope(pTheme);
        EXPECT_EQ(ptFirst, pTheme->GetCursorPoint());
        ::SetCursorPos(50, 50);
        EXPECT_EQ(ptFirst, pTheme->GetCursorPoint()) << "read once while painting";
    }
    EXPECT_EQ(ptFirst + CSize(40, 40), pTheme->GetCursorPoint()) << "read anew after the paint";
    {
        CQKVCalendarTheme::CPaintCursorScope scope(pTheme);
        // A second scope must not repeat the position remembered by the first, or hot items would
        // lag one paint behind.
        EXPECT_EQ(ptFirst + CSize(40, 40), pTheme->GetCursorPoint()) << "each paint reads it again";
    }
}

// ------------------------------------------------------------------------------------------------
// Golden images

TEST_F(Theme2007MonthView, GoldenFixedCalendarMonthAndWeek)
{
    const struct
    {
        int nViewType;
        const char* pszName;
    } arCases[] = {{qkvCalendarMonthView, "monthview_theme3"}, {qkvCalendarWeekView, "weekview_theme3"}};
    ShowFixed(800, 600, qkvCalendarMonthView);
    for (const auto& c : arCases)
    {
        m_control.SwitchActiveView(c.nViewType);
        m_control.AdjustLayout();
        CDib dib(800, 600);
        Print(dib);
        // The picture is saved before it is compared, so it is there to look at when the
        // comparison fails.
        dib.Save(c.pszName);

        // Text may shape differently under another FreeType: the headers and the events.
        CQKVCalendarView* pView = m_control.GetActiveView();
        // Built anew for each view, since the areas with text are taken from the layout that has
        // just been painted.
        dm_test::GoldenTolerance tolerance;
        if (c.nViewType == qkvCalendarMonthView)
        {
            // Two areas exist in the month view alone, the row of weekday names and the column of
            // week captions. Both are outside the day cells, so the loop over the days would miss
            // them.
            tolerance.arTextAreas.push_back(CRect(0, 0, 800, Month()->GetGrid()->GetWeekDayHeaderHeight()));
            tolerance.arTextAreas.push_back(MonthPart()->GetWeekHeaderPartX()->GetColumnRect());
        }
        // Adds the header and the events of each day. What is left, such as cell backgrounds,
        // borders and the free space below the events, is compared without the allowance for text.
        for (int i = 0; i < pView->GetViewDayCount(); i++)
        {
            CQKVCalendarViewDay* pDay = pView->GetViewDay_(i);
            tolerance.arTextAreas.push_back(pDay->GetHeaderRect());
            CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(0);
            for (int j = 0; pGroup && j < pGroup->GetViewEventsCount(); j++)
                tolerance.arTextAreas.push_back(pGroup->GetViewEvent_(j)->GetEventRect());
        }
        std::string strName = std::string("toolkit/calendar/golden/") + c.pszName;
        EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 800, 600, strName.c_str(), tolerance)) << c.pszName;
    }
}
