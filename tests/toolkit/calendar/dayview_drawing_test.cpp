// Drawing the day view through the classic paint manager, as the real control window paints it into
// a 32-bit DIB section: working and non-working cells, the selected cell, the side-by-side event
// columns, the current-time marker, the cell notification, time scales that stay put while the
// columns scroll sideways, and golden images of the fixed calendar's work week.
#include "dayview_support.h"

#include "calendar/model/QKVCalendarEventLabel.h"

#include "golden_image.h"

using namespace calendar_test;

namespace
{
class DayViewDrawing : public DayViewControl
{
protected:
    // The fixed calendar's week, every group shown (no pixel scrolling), rows from 07:00.
    void ShowFixedWeek(int cx, int cy, int nPaintTheme, int nViewType = qkvCalendarWorkWeekView)
    {
        Create(cx, cy);
        m_control.SetPaintTheme(nPaintTheme);
        ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
        m_control.SetWeekViewAsDays(TRUE);
        m_control.SwitchActiveView(nViewType);
        View()->SetMinColumnWidth(0);
        m_control.AdjustScrollBars();
        View()->SetTopRow(14);
        m_control.AdjustLayout();
    }
    // A point inside the cell of a row, clear of the busy strip and of the lines.
    CPoint InCell(CQKVCalendarDayViewGroup* pGroup, int nRow)
    {
        CRect rc = pGroup->GetCellRect(nRow);
        return CPoint(rc.right - 4, rc.top + rc.Height() / 2);
    }
};
} // namespace

TEST_F(DayViewDrawing, WorkingNonWorkingAndSelectedCells)
{
    // Paint theme 2 fills cells plainly: work RGB(255, 255, 213), other hours RGB(255, 244, 188).
    ShowFixedWeek(1000, 600, 2, qkvCalendarFullWeekView);
    CQKVCalendarDayView* pView = View();
    ASSERT_EQ(7, pView->GetViewDayCount());
    CDib dib(1000, 600);
    View()->MoveSelection(DT(2024, 3, 6, 11), FALSE, FALSE, 0);   // Wednesday 10:30, Anna
    Print(dib);
    dib.Save("dayview_week_theme2");

    const COLORREF WORK = RGB(255, 255, 213), OTHER = RGB(255, 244, 188);
    const COLORREF SELECTED = m_control.GetPaintManager()->m_clrHighlight.GetColor();
    struct
    {
        int nDay, nGroup, nRow;
        COLORREF clr;
    } cells[] = {
        {0, 1, 33, WORK},      // Monday 16:30 works
        {0, 1, 34, OTHER},     // 17:00 does not
        {0, 1, 15, OTHER},     // 07:30 neither
        {0, 1, 16, WORK},      // 08:00 does
        {5, 0, 20, OTHER},     // Saturday 10:00
        {6, 1, 20, OTHER},     // Sunday 10:00
        {2, 0, 21, SELECTED},  // the selected cell
        {2, 1, 21, WORK},      // the same time in the other group
    };
    for (const auto& c : cells)
    {
        CPoint pt = InCell(Group(c.nDay, c.nGroup), c.nRow);
        EXPECT_EQ(c.clr, dib.Pixel(pt.x, pt.y)) << "day " << c.nDay << " group " << c.nGroup << " row " << c.nRow;
    }
}

TEST_F(DayViewDrawing, OverlappingEventsDrawInTheirColumnsAndSelectedOnTop)
{
    ShowFixedWeek(1000, 600, 2);
    CDib dib(1000, 600);
    Print(dib);
    // Monday, Anna: the team meeting (business, 09:00) and the code review (important, 10:00) share
    // the left column, the dentist (personal, 09:30) takes the right one.
    CQKVCalendarDayViewEvent* pMeeting = FindEvent(0, 0, _T("Team meeting"));
    CQKVCalendarDayViewEvent* pDentist = FindEvent(0, 0, _T("Dentist"));
    CQKVCalendarDayViewEvent* pReview = FindEvent(0, 0, _T("Code review"));
    ASSERT_TRUE(pMeeting && pDentist && pReview);
    EXPECT_EQ(pMeeting->GetEventRect().left, pReview->GetEventRect().left);
    EXPECT_GT(pDentist->GetEventRect().left, pMeeting->GetEventRect().right);
    for (CQKVCalendarDayViewEvent* pEvent : {pMeeting, pDentist, pReview})
    {
        CRect rc = pEvent->GetEventRect();
        COLORREF clrLabel = pEvent->GetEvent()->GetLabel()->m_clrColor;
        EXPECT_EQ(clrLabel, dib.Pixel(rc.right - 3, rc.bottom - 3)) << CStringA(pEvent->GetEvent()->GetSubject());
    }

    // A selected event draws its handles over its neighbours.
    View()->SelectEvent(pDentist->GetEvent(), TRUE);
    CDib dibSelected(1000, 600);
    Print(dibSelected);
    pDentist = FindEvent(0, 0, _T("Dentist"));
    CRect rcDentist = pDentist->GetEventRect();
    EXPECT_NE(dib.Pixel(rcDentist.right - 3, rcDentist.top - 3), dibSelected.Pixel(rcDentist.right - 3, rcDentist.top - 3))
        << "the top handle";
}

TEST_F(DayViewDrawing, TheCellNotificationMayRecolourACell)
{
    ShowFixedWeek(800, 500, 2);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_DRAW_DAYVIEW_CELL});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM lParam) {
        auto* pParams = (QKV_CALENDAR_DAYVIEWCELL_PARAMS*)lParam;
        if (pParams->nIndex == 20)
            pParams->clrBackgroundColor = RGB(0, 128, 0);
    };
    CDib dib(800, 500);
    Print(dib);
    int nVisible = View()->GetVisibleRowCount();
    EXPECT_EQ(View()->GetTotalGroupsCount() * nVisible, recorder.Count(QKV_NC_CALENDAR_BEFORE_DRAW_DAYVIEW_CELL));
    CPoint pt = InCell(Group(3, 0), 20);
    EXPECT_EQ(RGB(0, 128, 0), dib.Pixel(pt.x, pt.y));
    pt = InCell(Group(3, 0), 21);
    EXPECT_EQ(RGB(255, 255, 213), dib.Pixel(pt.x, pt.y));
}

TEST_F(DayViewDrawing, TheCurrentTimeMarkerLiesAtTheTimeOfDay)
{
    ShowFixedWeek(800, 500, 0);
    CDib dib(800, 500);
    Print(dib);
    // 10:00 is six rows below the top row 14 (07:00).
    CRect rcRows = View()->GetTimeScale(1)->GetLayout().m_rcHeader;
    int y = rcRows.top + 6 * View()->GetRowHeight();
    COLORREF clrLine = m_control.GetPaintManager()->m_clrTodayLine;
    EXPECT_EQ(clrLine, dib.Pixel(rcRows.left + 8, y));
    EXPECT_NE(clrLine, dib.Pixel(rcRows.left + 8, y + 2));

    // Not drawn while today is not shown.
    m_control.SwitchActiveView(qkvCalendarDayView);
    View()->ShowDay(DT(2024, 3, 12), TRUE);
    View()->SetTopRow(14);
    m_control.AdjustLayout();
    CDib dibOther(800, 500);
    Print(dibOther);
    rcRows = View()->GetTimeScale(1)->GetLayout().m_rcHeader;
    y = rcRows.top + 6 * View()->GetRowHeight();
    EXPECT_NE(clrLine, dibOther.Pixel(rcRows.left + 8, y));
}

TEST_F(DayViewDrawing, TimeScalesStayPutWhileTheColumnsScrollSideways)
{
    ShowFixedWeek(800, 500, 2);
    CQKVCalendarDayView* pView = View();
    pView->SetMinColumnWidth(-1);   // 160 pixels a group: the ten groups scroll by pixels
    m_control.AdjustScrollBars();
    SCROLLINFO si = {};
    ASSERT_TRUE(pView->GetScrollBarInfoH(&si));
    CDib before(800, 500);
    Print(before);
    int nScales = pView->GetTimeScalesWidth();

    pView->ScrollH(100, 100);
    m_control.AdjustLayout();
    CDib after(800, 500);
    Print(after);
    before.Save("dayview_hscroll_0");
    after.Save("dayview_hscroll_100");

    CRect rcClient;
    m_control.GetClientRect(&rcClient);
    int nScaleSame = 0, nColumnsShifted = 0, nColumnsChecked = 0;
    for (int y = 0; y < rcClient.bottom; y += 3)
    {
        for (int x = 0; x < nScales; x++)
            nScaleSame += before.Pixel(x, y) == after.Pixel(x, y);
        for (int x = nScales + 100; x < rcClient.right; x += 5)
        {
            nColumnsChecked++;
            nColumnsShifted += before.Pixel(x, y) == after.Pixel(x - 100, y);
        }
    }
    int nRowsChecked = (rcClient.bottom + 2) / 3;
    EXPECT_EQ(nScales * nRowsChecked, nScaleSame) << "the time scale did not move";
    EXPECT_EQ(nColumnsChecked, nColumnsShifted) << "the columns, headers included, moved 100 pixels left";
}

TEST_F(DayViewDrawing, ColumnsTooWideForOneBitmapAreDrawnStraight)
{
    ShowFixedWeek(800, 500, 2, qkvCalendarFullWeekView);
    CQKVCalendarDayView* pView = View();
    pView->SetMinColumnWidth(400000);   // 14 groups: 5.6 million pixels across
    m_control.AdjustScrollBars();
    SCROLLINFO si = {};
    ASSERT_TRUE(pView->GetScrollBarInfoH(&si));
    pView->ScrollH(800000 + 100, 800000 + 100);   // Tuesday, Anna, 100 pixels in
    m_control.AdjustLayout();
    CDib dib(800, 500);
    CBitmap bmpTry;
    ASSERT_FALSE(bmpTry.CreateCompatibleBitmap(dib.DC(), 5600000 + pView->GetTimeScalesWidth() + 1, 500))
        << "this machine could make the bitmap; the test needs one it cannot";

    Print(dib);
    int nScales = pView->GetTimeScalesWidth();
    CRect rcRows = pView->GetTimeScale(1)->GetLayout().m_rcHeader;
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dib.Pixel(4, rcRows.top + 3)) << "the time scale at the left edge";
    CQKVCalendarDayViewGroup* pGroup = Group(1, 0);
    CRect rcCell = pGroup->GetCellRect(20);   // 10:00, Tuesday, Anna
    ASSERT_LT(rcCell.left, nScales);
    EXPECT_EQ(RGB(255, 255, 213), dib.Pixel(nScales + 50, rcCell.CenterPoint().y)) << "the cells beside it";
}

// ------------------------------------------------------------------------------------------------
// Golden images

namespace
{
class DayViewGolden : public DayViewDrawing, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P(DayViewGolden, FixedCalendarWorkWeekOfTwoResources)
{
    // Fonts are the prefix's icon-title font; the pictures were drawn with Wine's Tahoma.
    LOGFONT lf = {};
    ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
    ASSERT_STREQ(_T("Tahoma"), lf.lfFaceName);
    ShowFixedWeek(800, 600, GetParam());
    CDib dib(800, 600);
    Print(dib);

    // Text may shape differently under another FreeType: the time scales, the header band down to the
    // timed rows, and the timed events. Cells, lines and busy strips must match everywhere else.
    CQKVCalendarDayView* pView = View();
    dm_test::GoldenTolerance tolerance;
    tolerance.arTextAreas.push_back(CRect(0, 0, pView->GetTimeScalesWidth(), 600));
    tolerance.arTextAreas.push_back(CRect(0, 0, 800, pView->GetAllDayEventsRect().bottom));
    int nTimedEvents = 0;
    for (int nDay = 0; nDay < pView->GetViewDayCount(); nDay++)
    {
        for (int nGroup = 0; nGroup < 2; nGroup++)
        {
            CQKVCalendarDayViewGroup* pGroup = Group(nDay, nGroup);
            ASSERT_TRUE(pGroup);
            for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
            {
                CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
                if (pViewEvent->IsMultidayEvent())
                    continue;
                tolerance.arTextAreas.push_back(pViewEvent->GetTextRect());
                nTimedEvents++;
            }
        }
    }
    ASSERT_GE(nTimedEvents, 8) << "the fixed calendar's timed events of the week";
    char szName[64];
    sprintf(szName, "toolkit/calendar/golden/dayview_workweek_theme%d", GetParam());
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 800, 600, szName, tolerance));
}

INSTANTIATE_TEST_SUITE_P(PaintThemes, DayViewGolden, ::testing::Values(0, 2));

// A subject far too long for its all-day bar is cut at the bar's end, without an ellipsis, in the classic
// looks and in the Office 2007 look: the last marks drawn before the bar's end are a cut letter.
TEST_F(DayViewDrawing, ATooLongAllDaySubjectIsCutAtTheEndOfItsBar)
{
    Create(600, 400);
    for (int nPaintTheme : {0, 2, 3})
    {
        SCOPED_TRACE(nPaintTheme);
        m_control.SetPaintTheme(nPaintTheme);
        View()->ShowDay(DT(2024, 3, 6), FALSE);
        CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 6), DT(2024, 3, 7), CString(_T('W'), 2003));
        ptrEvent->SetAllDayEvent(TRUE);
        ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrEvent));
        Refresh();
        CDib dib(600, 400);
        Print(dib);
        CQKVCalendarDayViewGroup* pGroup = Group(0, 0);
        CQKVCalendarDayViewEvent* pBar = pGroup && pGroup->GetViewEventsCount() == 1 ? pGroup->GetViewEvent(0) : NULL;
        ASSERT_TRUE(pBar && pBar->IsMultidayEvent());
        // The marks inside the bar, clear of its border, end in a cut letter.
        CRect rcInside = pBar->GetEventRect();
        rcInside.DeflateRect(3, 3);
        EXPECT_STREQ(TextEndName(kCutLetter), TextEndName(TextEnd(dib, rcInside)));
        m_control.GetDataProvider()->DeleteEvent(ptrEvent);
    }
}
