// Drawing the month view through the classic paint manager, as the real control window paints it into
// a 32-bit DIB section: cells by month parity and selection, the grid lines, the week-day names, the
// date lines with today and the selection, events with and without labels, bars of multi-day events,
// the expand sign of a full day, and golden images of the fixed calendar's month; and, in every look, the
// end of a bar's subject too long for a month or week cell.
#include "dayview_support.h"

#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/paint/QKVCalendarPaintManagerMonthView.h"
#include "calendar/views/QKVCalendarMonthView.h"

#include "golden_image.h"

#include <set>

using namespace calendar_test;

namespace
{
class MonthViewDrawing : public DayViewControl
{
protected:
    // The fixed calendar's month: five weeks from Monday 26 February 2024.
    void ShowFixedMonth(int cx, int cy, int nPaintTheme)
    {
        Create(cx, cy);
        m_control.SetPaintTheme(nPaintTheme);
        ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
        m_control.SwitchActiveView(qkvCalendarMonthView);
        m_control.AdjustLayout();
    }
    CQKVCalendarMonthView* Month() { return DYNAMIC_DOWNCAST(CQKVCalendarMonthView, m_control.GetActiveView()); }
    CQKVCalendarMonthViewDay* Day(COleDateTime dt)
    {
        CQKVCalendarMonthView* pView = Month();
        for (int i = 0; pView && i < pView->GetViewDayCount(); i++)
        {
            if (CQKVCalendarUtils::IsEqualDateTime(pView->GetViewDayDate(i), dt))
                return pView->GetViewDay(i);
        }
        return NULL;
    }
    CQKVCalendarMonthViewEvent* Event(COleDateTime dt, LPCTSTR pszSubject)
    {
        CQKVCalendarMonthViewDay* pDay = Day(dt);
        CQKVCalendarMonthViewGroup* pGroup = pDay ? pDay->GetViewGroup(0) : NULL;
        for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
        {
            if (pGroup->GetViewEvent(i)->GetEvent()->GetSubject() == pszSubject)
                return pGroup->GetViewEvent(i);
        }
        return NULL;
    }
};
} // namespace

TEST_F(MonthViewDrawing, CellsByMonthParityAndSelection)
{
    ShowFixedMonth(800, 600, 2);
    CQKVCalendarMonthView* pView = Month();
    ASSERT_TRUE(pView);
    pView->SelectDay(DT(2024, 2, 27));
    CDib dib(800, 600);
    Print(dib);
    dib.Save("monthview_theme2");

    // March is odd like the current month: its cells take the background, February's the other colour;
    // a selected cell swaps the two.
    const COLORREF THIS_MONTH = RGB(255, 255, 213), OTHER_MONTH = RGB(255, 244, 188);
    const struct
    {
        COleDateTime dt;
        COLORREF clr;
    } arCases[] = {
        {DT(2024, 2, 26), OTHER_MONTH},
        {DT(2024, 2, 27), THIS_MONTH},   // selected
        {DT(2024, 2, 28), OTHER_MONTH},  // the selection's end, which it does not hold
        {DT(2024, 3, 12), THIS_MONTH},
        {DT(2024, 3, 31), THIS_MONTH},   // the Sunday half of the weekend column
    };
    for (const auto& c : arCases)
    {
        CQKVCalendarMonthViewDay* pDay = Day(c.dt);
        ASSERT_TRUE(pDay) << DateTimeText(c.dt);
        CRect rc = pDay->GetDayRect();
        EXPECT_EQ(c.clr, dib.Pixel(rc.right - 3, rc.bottom - 3)) << DateTimeText(c.dt);
    }

    // Black lines between the rows and the columns, and between Saturday and Sunday.
    CRect rcTue = Day(DT(2024, 3, 12))->GetDayRect();
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(rcTue.left, rcTue.CenterPoint().y));
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(rcTue.CenterPoint().x, rcTue.top));
    CRect rcSat = Day(DT(2024, 3, 16))->GetDayRect();
    EXPECT_EQ(Day(DT(2024, 3, 17))->GetDayRect().top, rcSat.bottom);
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(rcSat.CenterPoint().x, rcSat.bottom));
}

TEST_F(MonthViewDrawing, WeekDayNamesWithFullHeightOuterEdges)
{
    ShowFixedMonth(800, 600, 0);
    CDib dib(800, 600);
    Print(dib);
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = Month()->GetGrid();
    ASSERT_EQ(6, pGrid->GetColumnsCount());
    EXPECT_STREQ(_T("Monday"), (LPCTSTR)pGrid->GetWeekDayHeaderTexts()[0]);
    EXPECT_STREQ(_T("Sat/Sun"), (LPCTSTR)pGrid->GetWeekDayHeaderTexts()[5]);
    int nHeader = pGrid->GetWeekDayHeaderHeight();
    EXPECT_EQ(nHeader, Month()->GetRowHeight());

    const COLORREF LIGHT = RGB(255, 255, 255);
    const COLORREF SHADOW = m_control.GetPaintManager()->m_clr3DShadow.GetColor();
    const CUIntArray& arEdges = pGrid->GetColumnEdges();
    // The row's own left and right ends run from the top; the edges between names start 2 pixels down.
    EXPECT_EQ(LIGHT, dib.Pixel(arEdges[0], 1));
    EXPECT_EQ(SHADOW, dib.Pixel(arEdges[6] - 1, 1));
    EXPECT_NE(LIGHT, dib.Pixel(arEdges[1], 1));
    EXPECT_EQ(LIGHT, dib.Pixel(arEdges[1], 3));
    EXPECT_EQ(SHADOW, dib.Pixel(arEdges[1] - 1, 3));
    EXPECT_EQ(SHADOW, dib.Pixel(arEdges[2] + 5, nHeader)) << "the line under the names";
}

// The classic month view offers its header texts to an application that asks for them: each column's
// week-day name with that column's day of the week, and each day's date line with its day; what the
// application gives back is what is drawn.
TEST_F(MonthViewDrawing, HeaderTextsAreOfferedToTheApplication)
{
    ShowFixedMonth(800, 600, 2);
    static std::vector<QKV_CALENDAR_GET_ITEM_TEXT_PARAMS> s_arSeen;
    s_arSeen.clear();
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        auto* pParams = (QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam;
        s_arSeen.push_back(*pParams);
        *pParams->pstrText = _T("");
    };
    CDib plain(800, 600);
    Print(plain);
    EXPECT_TRUE(s_arSeen.empty()) << "not asked without the flags";

    m_control.GetPaintManager()->SetDynamicTextFlags(qkvCalendarItemTextMonthViewDayHeader |
                                                     qkvCalendarItemTextMonthViewWeekDayHeader);
    CDib asked(800, 600);
    Print(asked);
    std::vector<int> arWeekDays;
    std::set<CQKVCalendarViewDay*> setDays;
    for (const QKV_CALENDAR_GET_ITEM_TEXT_PARAMS& params : s_arSeen)
    {
        if (params.nItem == qkvCalendarItemTextMonthViewWeekDayHeader)
            arWeekDays.push_back((int)params.lReserved);
        else if (params.nItem == qkvCalendarItemTextMonthViewDayHeader)
            setDays.insert(params.pViewDay);
    }
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7}), arWeekDays) << "Monday to the Saturday/Sunday column";
    EXPECT_EQ(35u, setDays.size());
    EXPECT_EQ(0u, setDays.count(NULL));

    // Emptied texts leave the header row and a date line without their letters.
    CRect rcNames(0, 0, 800, Month()->GetGrid()->GetWeekDayHeaderHeight());
    CRect rcDateLine = Day(DT(2024, 3, 12))->GetHeaderRect();
    for (const CRect& rc : {rcNames, rcDateLine})
    {
        EXPECT_GT(plain.Count(rc, RGB(0, 0, 0)), 0);
        EXPECT_EQ(0, asked.Count(rc, RGB(0, 0, 0)));
    }
}

namespace
{
class MonthViewDateLine : public MonthViewDrawing, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P(MonthViewDateLine, TodayAndSelected)
{
    const int nTheme = GetParam();
    CSystemThemeScope noStyle(qkvWinThemeClassic);
    ShowFixedMonth(800, 600, nTheme);
    Month()->SelectDay(DT(2024, 3, 6));   // today
    CDib dib(800, 600);
    Print(dib);

    CRect rc = Day(DT(2024, 3, 6))->GetHeaderRect();
    rc.DeflateRect(1, 1);
    const COLORREF HIGHLIGHT = m_control.GetPaintManager()->m_clrHighlight.GetColor();
    int y = rc.CenterPoint().y;
    CQKVCalendarPaintManager::CMonthViewEventPart* pPart = m_control.GetPaintManager()->m_pMonthViewEventPart;
    int nSplit = rc.right - pPart->GetTextExtent(dib.DC(), _T("6")).cx - 7;
    if (nTheme == 2)
    {
        // The today look on the left, a highlight piece just behind the date on the right.
        EXPECT_NE(HIGHLIGHT, dib.Pixel(nSplit - 2, y));
        EXPECT_NE(HIGHLIGHT, dib.Pixel(rc.left + 2, y));
        EXPECT_EQ(HIGHLIGHT, dib.Pixel(nSplit + 1, rc.top + 1));
        EXPECT_EQ(pPart->m_clrTodayLine, dib.Pixel(rc.left + 2, rc.bottom - 1));
    }
    else
    {
        EXPECT_EQ(HIGHLIGHT, dib.Pixel(rc.left + 2, y)) << "only the selection shows";
        EXPECT_EQ(HIGHLIGHT, dib.Pixel(nSplit - 2, y));
    }
}

INSTANTIATE_TEST_SUITE_P(PaintThemes, MonthViewDateLine, ::testing::Values(0, 2));

TEST_F(MonthViewDrawing, EventsFilledByLabelAndFullDaysShowTheExpandSign)
{
    ShowFixedMonth(800, 360, 2);
    CDib dib(800, 360);
    Print(dib);
    dib.Save("monthview_small");

    // Monday 4 March: the stand-up has no label and stays unfilled; the team meeting (business) is
    // filled with its label's colour. Not all of the day's events fit.
    CQKVCalendarMonthViewDay* pDay = Day(DT(2024, 3, 4));
    ASSERT_TRUE(pDay && pDay->GetViewGroup(0));
    CQKVCalendarMonthViewGroup* pGroup = pDay->GetViewGroup(0);
    CQKVCalendarMonthViewEvent* pStandUp = NULL;
    CQKVCalendarMonthViewEvent* pMeeting = NULL;
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarMonthViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        CString strSubject = pViewEvent->GetEvent()->GetSubject();
        if (strSubject == _T("Stand-up"))
            pStandUp = pViewEvent;
        if (strSubject == _T("Team meeting"))
            pMeeting = pViewEvent;
    }
    ASSERT_TRUE(pStandUp && pMeeting);
    ASSERT_TRUE(pStandUp->IsVisible() && pMeeting->IsVisible());
    CRect rcStandUp = pStandUp->GetEventRect();
    EXPECT_EQ(RGB(255, 255, 213), dib.Pixel(rcStandUp.right - 2, rcStandUp.CenterPoint().y)) << "the cell shows";
    CRect rcMeeting = pMeeting->GetEventRect();
    EXPECT_EQ(pMeeting->GetEvent()->GetLabel()->m_clrColor, dib.Pixel(rcMeeting.right - 2, rcMeeting.top + 1));

    ASSERT_TRUE(pDay->HasHiddenEvents());
    CRect rcSign = pDay->GetExpandSignRect();
    CRect rcDay = pDay->GetDayRect();
    EXPECT_EQ(rcDay.BottomRight(), rcSign.BottomRight()) << "at the cell's bottom-right";
    ASSERT_FALSE(rcSign.IsRectEmpty());
    int nCell = dib.Count(rcSign, RGB(255, 244, 188)) + dib.Count(rcSign, RGB(255, 255, 213));
    EXPECT_LT(nCell, rcSign.Width() * rcSign.Height() / 2) << "the sign is drawn over the cell";
    EXPECT_EQ(0, dib.Count(rcSign, RGB(255, 0, 255)));
}

// Times as clocks, each centred in its place; a start left out gives its place to the end clock. A
// selected event is filled across its cell, two pixels in from each side.
TEST_F(MonthViewDrawing, ClassicEventClocksByOptionAndTheSelectedEventsSides)
{
    ShowFixedMonth(800, 600, 2);
    m_control.SetMonthViewShowEndDate(TRUE);
    m_control.SetMonthViewShowTimeAsClocks(TRUE);
    const COLORREF clrHands = RGB(0, 0, 0);
    // The centre of a clock drawn in the middle of a rectangle (the stand-up is in the morning:
    // black hands meet there).
    auto Centre = [](const CRect& rc) {
        return CPoint(rc.left + (rc.Width() - 15) / 2 + 7, rc.top + (rc.Height() - 15) / 2 + 8);
    };
    const struct
    {
        DWORD dwOptions;
        BOOL bStartClock, bEndClock, bEndWidened;
    } arCases[] = {
        {0x3, TRUE, TRUE, FALSE},
        {0x2, FALSE, TRUE, TRUE},
        {0x1, TRUE, FALSE, FALSE},
    };
    for (const auto& c : arCases)
    {
        m_control.GetCalendarOptions()->m_dwAdditionalOptions = c.dwOptions;
        m_control.AdjustLayout();
        CDib dib(800, 600);
        Print(dib);
        CQKVCalendarMonthViewEvent* pStandUp = Event(DT(2024, 3, 5), _T("Stand-up"));
        ASSERT_TRUE(pStandUp);
        CRect rcStart = pStandUp->GetStartTimeRect(), rcEnd = pStandUp->GetEndTimeRect();
        ASSERT_GE(rcStart.Height(), 15);
        if (c.bStartClock)
        {
            EXPECT_EQ(clrHands, dib.Pixel(Centre(rcStart).x, Centre(rcStart).y)) << c.dwOptions;
        }
        CRect rcEndClock(rcEnd);
        if (c.bEndWidened)
        {
            rcEndClock.left -= rcStart.Width();
            EXPECT_NE(clrHands, dib.Pixel(Centre(rcEnd).x, Centre(rcEnd).y)) << c.dwOptions;
        }
        if (c.bEndClock)
        {
            EXPECT_EQ(clrHands, dib.Pixel(Centre(rcEndClock).x, Centre(rcEndClock).y)) << c.dwOptions;
        }
    }

    CQKVCalendarMonthViewEvent* pStandUp = Event(DT(2024, 3, 5), _T("Stand-up"));
    Month()->SelectViewEvent(pStandUp, TRUE);
    CDib dib(800, 600);
    Print(dib);
    pStandUp = Event(DT(2024, 3, 5), _T("Stand-up"));
    CRect rcMax = pStandUp->GetEventMaxRect();
    int y = pStandUp->GetEventRect().top + 1;
    COLORREF clrHighlight = m_control.GetPaintManager()->m_clrHighlight.GetColor();
    EXPECT_NE(clrHighlight, dib.Pixel(rcMax.left + 1, y));
    EXPECT_EQ(clrHighlight, dib.Pixel(rcMax.left + 2, y));
    EXPECT_EQ(clrHighlight, dib.Pixel(rcMax.right - 3, y));
    EXPECT_NE(clrHighlight, dib.Pixel(rcMax.right - 2, y));
}

// ------------------------------------------------------------------------------------------------
// Golden images

namespace
{
class MonthViewGolden : public MonthViewDrawing, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P(MonthViewGolden, FixedCalendarMonth)
{
    CSystemThemeScope noStyle(qkvWinThemeClassic);
    ShowFixedMonth(800, 600, GetParam());
    CDib dib(800, 600);
    Print(dib);

    // Text may shape differently under another FreeType: the week-day names, the date lines and the
    // events' rows. Cells, lines, fills and clocks must match everywhere else.
    CQKVCalendarMonthView* pView = Month();
    dm_test::GoldenTolerance tolerance;
    tolerance.arTextAreas.push_back(CRect(0, 0, 800, pView->GetGrid()->GetWeekDayHeaderHeight()));
    int nEvents = 0;
    for (int i = 0; i < pView->GetViewDayCount(); i++)
    {
        CQKVCalendarMonthViewDay* pDay = pView->GetViewDay(i);
        tolerance.arTextAreas.push_back(pDay->GetHeaderRect());
        for (int j = 0; pDay->GetViewGroup(0) && j < pDay->GetViewGroup(0)->GetViewEventsCount(); j++)
        {
            CQKVCalendarMonthViewEvent* pViewEvent = pDay->GetViewGroup(0)->GetViewEvent(j);
            tolerance.arTextAreas.push_back(pViewEvent->GetEventRect());
            nEvents++;
        }
    }
    ASSERT_GE(nEvents, 15) << "the fixed calendar's events";
    char szName[64];
    sprintf(szName, "toolkit/calendar/golden/monthview_theme%d", GetParam());
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 800, 600, szName, tolerance));
}

INSTANTIATE_TEST_SUITE_P(PaintThemes, MonthViewGolden, ::testing::Values(0, 2));

// A view event held elsewhere (a key handler, a receiver) outlives the day it belonged to when the view fills
// its days anew: its tooltip timer ends while its group still lives, so nothing reaches the group afterwards.
TEST_F(MonthViewDrawing, AHeldEventEndsItsTooltipTimerWhenItsDayIsFilledAnew)
{
    struct CViewEventTimers : CQKVCalendarViewEvent
    {
        static UINT ToolTip(CQKVCalendarViewEvent* p) { return p->*&CViewEventTimers::m_nTimerID_ShowToolTip; }
    };
    ShowFixedMonth(800, 600, 0);
    CQKVSmartPtrInternalT<CQKVCalendarMonthViewEvent> ptrHeld(Event(DT(2024, 3, 4), _T("Dentist")), TRUE);
    ASSERT_TRUE(ptrHeld);
    ptrHeld->EnableToolTip(TRUE);
    ptrHeld->OnMouseMove(0, ptrHeld->GetTextRect().CenterPoint());
    ASSERT_NE(0u, CViewEventTimers::ToolTip(ptrHeld)) << "resting on the text starts the tooltip timer";

    m_control.Populate();
    EXPECT_NE(ptrHeld.GetInterface(FALSE), Event(DT(2024, 3, 4), _T("Dentist"))) << "the day has a new one";
    EXPECT_EQ(0u, CViewEventTimers::ToolTip(ptrHeld));
}

// An all-day subject too long for its bar in a month or week cell is cut at the bar's end, as in the day view,
// except in the classic month view, whose entries end in an ellipsis: the classic paint manager (Office 2000,
// XP, 2003) and Office 2007.
TEST_F(MonthViewDrawing, ATooLongAllDaySubjectIsCutOrEndsInAnEllipsisByLook)
{
    Create(600, 400);
    const CString strSubject(_T('W'), 2003);
    CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 6), DT(2024, 3, 9), strSubject);
    ptrEvent->SetAllDayEvent(TRUE);
    ptrEvent->SetLocation(_T("Old Location"));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrEvent));
    for (int nPaintTheme : {0, 1, 2, 3})
        for (int nView : {qkvCalendarMonthView, qkvCalendarWeekView})
        {
            SCOPED_TRACE(testing::Message() << "paint theme " << nPaintTheme << ", view " << nView);
            m_control.SetPaintTheme(nPaintTheme);
            m_control.SwitchActiveView(nView);
            m_control.GetActiveView()->ShowDay(DT(2024, 3, 6), FALSE);
            Refresh();
            CDib dib(600, 400);
            Print(dib);
            dib.Save(nView == qkvCalendarMonthView ? "long-allday-month" : "long-allday-week");
            CQKVCalendarViewEvent* pBar = NULL;
            CQKVCalendarView* pView = m_control.GetActiveView();
            for (int d = 0; !pBar && d < pView->GetViewDayCount(); d++)
            {
                CQKVCalendarViewGroup* pGroup = pView->GetViewDay_(d)->GetViewGroup_(0);
                for (int e = 0; !pBar && pGroup && e < pGroup->GetViewEventsCount(); e++)
                {
                    CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(e);
                    if (pViewEvent->IsVisible() && pViewEvent->PeekEvent()->GetSubject() == strSubject)
                        pBar = pViewEvent;
                }
            }
            ASSERT_TRUE(pBar != NULL);
            CRect rcInside = pBar->GetEventRect();
            rcInside.DeflateRect(3, 3);
            TEXT_END eExpected = nPaintTheme < 3 && nView == qkvCalendarMonthView ? kEllipsis : kCutLetter;
            EXPECT_STREQ(TextEndName(eExpected), TextEndName(TextEnd(dib, rcInside)));
        }
}
