// The Office 2007 theme drawing the whole day view in a real control window: the part tree and its
// settings chain, day borders and headers, cells tinted by busy multi-day events, the all-day area,
// timed events in the place builder's columns with their busy strips, multi-day bars with their
// dates, the expand arrows, and a golden image of the fixed calendar's work week.
#include "dayview_support.h"

#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/themes/QKVCalendarThemeOffice2007DayView.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVPropExchangeXMLNode.h"

#include "golden_image.h"

#include <algorithm>
#include <climits>
#include <string>

using namespace calendar_test;

namespace
{
typedef CQKVCalendarThemeOffice2007 CTheme;

class Theme2007DayView : public DayViewControl
{
protected:
    // The fixed calendar's week in the Office 2007 look, every group shown, rows from 07:00.
    void ShowFixedWeek(int cx, int cy, int nViewType = qkvCalendarWorkWeekView)
    {
        Create(cx, cy);
        m_control.SetPaintTheme(3);
        ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
        m_control.SetWeekViewAsDays(TRUE);
        m_control.SwitchActiveView(nViewType);
        View()->SetMinColumnWidth(0);
        m_control.AdjustScrollBars();
        View()->SetTopRow(14);
        m_control.AdjustLayout();
    }
    CTheme* Theme() { return dynamic_cast<CTheme*>(m_control.GetTheme()); }
    // Text may shape differently under another FreeType: the time scale, the headers and the
    // all-day area, and the texts of the timed events.
    dm_test::GoldenTolerance TextTolerance()
    {
        CQKVCalendarDayView* pView = View();
        dm_test::GoldenTolerance tolerance;
        tolerance.arTextAreas.push_back(CRect(0, 0, pView->GetTimeScalesWidth(), 600));
        tolerance.arTextAreas.push_back(CRect(0, 0, 800, pView->GetAllDayEventsRect().bottom));
        for (int nDay = 0; nDay < pView->GetViewDayCount(); nDay++)
        {
            for (int nGroup = 0; nGroup < 2; nGroup++)
            {
                CQKVCalendarDayViewGroup* pGroup = Group(nDay, nGroup);
                for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
                {
                    CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
                    if (!pViewEvent->IsMultidayEvent())
                        tolerance.arTextAreas.push_back(pViewEvent->GetSubjectEditorRect());
                }
            }
        }
        return tolerance;
    }
    CTheme::CTODayViewDay* DayPart() { return Theme()->GetDayViewPartX()->GetDayPartX(); }
    CTheme::CTODayViewDayGroup* GroupPart() { return DayPart()->GetGroupPartX(); }
    // A point inside a row's cell, clear of the lines and of events in the left columns.
    CPoint InCell(CQKVCalendarDayViewGroup* pGroup, int nRow)
    {
        CRect rc = pGroup->GetCellRect(nRow);
        return CPoint(rc.right - 3, rc.top + rc.Height() / 2);
    }
};

// The GDI objects this process holds, from the handle table the process environment block points to:
// entries with a type are live objects. Windows keeps one table for all processes and names each owner;
// Wine keeps one per process and names none.
int CountGdiObjects()
{
    struct GDI_CELL
    {
        ULONG64 pKernel;
        USHORT wProcessId, wCount, wUpper;
        UCHAR bType, bFlags;
        ULONG64 pUser;
    };
    static_assert(sizeof(GDI_CELL) == 24, "a cell of the 64-bit table");
    // The 64-bit TEB holds its PEB at 0x60, the PEB the table at 0xF8.
    const BYTE* pPeb = *(const BYTE* const*)((const BYTE*)NtCurrentTeb() + 0x60);
    const GDI_CELL* pTable = *(const GDI_CELL* const*)(pPeb + 0xF8);
    if (!pTable)
        return -1;
    USHORT wPid = (USHORT)::GetCurrentProcessId();
    int nOwned = 0, nTyped = 0;
    for (int i = 0; i < 0x10000; i++)
    {
        if (!pTable[i].bType)
            continue;
        nTyped++;
        nOwned += pTable[i].wProcessId == wPid;
    }
    return nOwned ? nOwned : nTyped;
}

// A time-scale part that notes the offset of the second scale when the layout measures it.
class COffsetProbeTimeScale : public CTheme::CTODayViewTimeScale
{
public:
    int CalcWidth(CDC* pDC, CCmdTarget* pObject, int nRowHeight) override
    {
        CQKVCalendarDayViewTimeScale* pScale = DYNAMIC_DOWNCAST(CQKVCalendarDayViewTimeScale, pObject);
        if (pScale && pScale->GetView() && pScale == pScale->GetView()->GetTimeScale(2))
            m_nMeasuredOffset = pScale->GetTimeOffset();
        return CTheme::CTODayViewTimeScale::CalcWidth(pDC, pObject, nRowHeight);
    }
    int m_nMeasuredOffset = INT_MIN;
};
} // namespace

TEST_F(Theme2007DayView, PaintThemeThreeInstallsThePartTreeWithItsSettingsChain)
{
    ShowFixedWeek(800, 600);
    CTheme* pTheme = Theme();
    ASSERT_TRUE(pTheme);
    EXPECT_EQ(3, m_control.GetPaintTheme());
    CTheme::CTODayView* pView = pTheme->GetDayViewPartX();
    ASSERT_TRUE(pView);
    EXPECT_EQ(pView, pTheme->GetDayViewPart());
    EXPECT_EQ(pView, View()->GetThemeDayViewPart());
    EXPECT_TRUE(pView->IsCellAlignedDragOffset());

    // Names of the tree below the view part.
    CTheme::CTODayViewDayGroup* pGroup = GroupPart();
    struct
    {
        CQKVCalendarThemePart* pPart;
        LPCTSTR pszName;
    } parts[] = {
        {pView, _T("DayView")},
        {pView->GetHeaderPartX(), _T("Header")},
        {pView->GetEventPartX(), _T("Event")},
        {pView->GetTimeScalePartX(), _T("TimeScale")},
        {DayPart(), _T("Day")},
        {DayPart()->GetHeaderPartX(), _T("Header")},
        {pGroup, _T("Group")},
        {pGroup->GetHeaderPartX(), _T("Header")},
        {pGroup->GetAllDayEventsPartX(), _T("AllDayEvents")},
        {pGroup->GetCellPartX(), _T("Cell")},
        {pGroup->GetMultiDayEventPartX(), _T("MultiDayEvent")},
        {pGroup->GetSingleDayEventPartX(), _T("SingleDayEvent")},
    };
    for (const auto& p : parts)
    {
        ASSERT_TRUE(p.pPart) << p.pszName;
        EXPECT_STREQ(p.pszName, p.pPart->GetPartName());
    }

    // A change of the theme's header reaches the day and group headers at the next refresh; group
    // headers keep their own background image.
    pTheme->GetHeaderPartX()->m_TextCenter.fcsetNormal.m_clrColor.SetCustomValue(RGB(1, 2, 3));
    pTheme->RefreshAllMetrics();
    EXPECT_EQ(RGB(1, 2, 3), DayPart()->GetHeaderPartX()->m_TextCenter.fcsetNormal.GetColor());
    EXPECT_EQ(RGB(1, 2, 3), pGroup->GetHeaderPartX()->m_TextCenter.fcsetNormal.GetColor());
    EXPECT_EQ(-102, pGroup->GetHeaderPartX()->m_bkToday.m_nBitmapID.GetValue());
    EXPECT_EQ(23, pGroup->GetCellPartX()->CalcMinCellHeight(NULL));
    EXPECT_EQ(23, View()->GetRowHeight());

    // Each view event finds the event part that draws it.
    CQKVCalendarDayViewEvent* pTimed = FindEvent(0, 0, _T("Team meeting"));
    CQKVCalendarDayViewEvent* pAllDay = FindEvent(1, 0, _T("Conference"));
    ASSERT_TRUE(pTimed && pAllDay);
    EXPECT_EQ(pGroup->GetSingleDayEventPartX(), pTheme->GetEventPartForViewEvent(pTimed));
    EXPECT_EQ(pGroup->GetMultiDayEventPartX(), pTheme->GetEventPartForViewEvent(pAllDay));
    EXPECT_EQ(nullptr, pTheme->GetEventPartForViewEvent(NULL));

    // Back to a classic look drops the theme.
    m_control.SetPaintTheme(2);
    EXPECT_EQ(nullptr, m_control.GetTheme());
}

TEST_F(Theme2007DayView, DayBordersCellsAndTheAllDayArea)
{
    ShowFixedWeek(800, 600);
    CDib dib(800, 600);
    Print(dib);
    CTheme* pTheme = Theme();
    const COLORREF BORDER = pTheme->GetColor(3), TODAY = RGB(238, 147, 17);
    const COLORREF WORK = pTheme->GetColor(101), NONWORK = pTheme->GetColor(102);

    // Monday is an ordinary day (1-pixel sides), Wednesday today (2 pixels, orange).
    CRect rcMonday = View()->GetViewDay(0)->GetDayRect(), rcToday = View()->GetViewDay(2)->GetDayRect();
    int y = Group(0, 0)->GetCellRect(20).CenterPoint().y;
    EXPECT_EQ(BORDER, dib.Pixel(rcMonday.left, y));
    EXPECT_NE(BORDER, dib.Pixel(rcMonday.left + 1, y));
    EXPECT_EQ(TODAY, dib.Pixel(rcToday.left + 1, y));
    EXPECT_EQ(TODAY, dib.Pixel(rcToday.right - 2, y));
    EXPECT_EQ(rcToday.left + 2, Group(2, 0)->GetRect().left);
    EXPECT_EQ(rcMonday.left + 1, Group(0, 0)->GetRect().left);
    EXPECT_EQ(BORDER, dib.Pixel(rcMonday.CenterPoint().x, rcMonday.bottom - 1)) << "the bottom line";

    // The second group has a left line, the first none.
    CRect rcBen = Group(0, 1)->GetRect();
    EXPECT_EQ(BORDER, dib.Pixel(rcBen.left, y));

    // Working hours white, other hours light; the line above a row is darker on the hour.
    CQKVCalendarDayViewGroup* pAnna = Group(0, 0);
    EXPECT_EQ(WORK, dib.Pixel(InCell(pAnna, 26).x, InCell(pAnna, 26).y)) << "Monday 13:00";
    EXPECT_EQ(NONWORK, dib.Pixel(InCell(pAnna, 15).x, InCell(pAnna, 15).y)) << "Monday 07:30";
    CRect rcHour = pAnna->GetCellRect(26), rcHalf = pAnna->GetCellRect(27);
    EXPECT_EQ(pTheme->GetColor(104), dib.Pixel(rcHour.right - 3, rcHour.top));
    EXPECT_EQ(pTheme->GetColor(103), dib.Pixel(rcHalf.right - 3, rcHalf.top));

    // The Workshop (busy, Wednesday 14:00 to Thursday 16:00, no category) tints Ben's cells it covers.
    CQKVCalendarDayViewGroup* pBenThursday = Group(3, 1);
    COLORREF BUSY = LightenColor(155, pTheme->m_clrBase.GetColor());
    EXPECT_EQ(BUSY, dib.Pixel(InCell(pBenThursday, 20).x, InCell(pBenThursday, 20).y)) << "Thursday 10:00";
    EXPECT_EQ(WORK, dib.Pixel(InCell(pBenThursday, 33).x, InCell(pBenThursday, 33).y)) << "16:30, after its end";
    EXPECT_EQ(WORK, dib.Pixel(InCell(Group(3, 0), 20).x, InCell(Group(3, 0), 20).y)) << "not Anna's cells";

    // The all-day area: its colour, a 2-pixel bottom line, orange under today.
    CRect rcAllDay = pAnna->GetAllDayEventsRect();
    EXPECT_EQ(pTheme->GetColor(110), dib.Pixel(rcAllDay.right - 3, rcAllDay.top + 2));
    EXPECT_EQ(pTheme->GetColor(111), dib.Pixel(rcAllDay.right - 3, rcAllDay.bottom - 2));
    CRect rcTodayAllDay = Group(2, 0)->GetAllDayEventsRect();
    EXPECT_EQ(TODAY, dib.Pixel(rcTodayAllDay.left + 3, rcTodayAllDay.bottom - 1));
    EXPECT_EQ(TODAY, dib.Pixel(rcTodayAllDay.left + 3, rcTodayAllDay.bottom - 2));
}

TEST_F(Theme2007DayView, TimedEventsShareTheirColumnsAndBusyOnesHaveNoStrip)
{
    ShowFixedWeek(1000, 700);
    CDib dib(1000, 700);
    Print(dib);

    // Monday, Anna: the team meeting (09:00) and the code review (10:00) touch and share the left
    // column; the dentist (09:30) overlaps both and takes the right one.
    CQKVCalendarDayViewGroup* pAnna = Group(0, 0);
    CRect rcTimed = pAnna->GetTimedEventsRect();
    int nWidth = (rcTimed.Width() - 5) / 2;
    CQKVCalendarDayViewEvent* pMeeting = FindEvent(0, 0, _T("Team meeting"));
    CQKVCalendarDayViewEvent* pDentist = FindEvent(0, 0, _T("Dentist"));
    CQKVCalendarDayViewEvent* pReview = FindEvent(0, 0, _T("Code review"));
    ASSERT_TRUE(pMeeting && pDentist && pReview);
    EXPECT_EQ(CRect(rcTimed.left, pAnna->GetCellRect(18).top, rcTimed.left + nWidth, pAnna->GetCellRect(20).top),
              pMeeting->GetEventRect());
    EXPECT_EQ(rcTimed.left + nWidth, pDentist->GetEventRect().left);
    EXPECT_EQ(rcTimed.left, pReview->GetEventRect().left);
    EXPECT_EQ(pMeeting->GetEventRect().left + 14, pMeeting->GetTextRect().left);

    // The quick sync lasts no time: one row high, its time frame 5 pixels.
    CQKVCalendarDayViewEvent* pQuick = FindEvent(1, 1, _T("Quick sync"));
    ASSERT_TRUE(pQuick);
    EXPECT_EQ(View()->GetRowHeight(), pQuick->GetEventRect().Height());
    EXPECT_EQ(5, pQuick->GetTimeFrameRect().Height());

    // A busy event has no strip: its left edge inside the border is the body's light gradient. The
    // free lunch has a white strip, the out-of-office dentist a purple one.
    auto stripPixel = [&](CQKVCalendarDayViewEvent* pEvent) {
        CRect rc = pEvent->GetEventRect();
        return dib.Pixel(rc.left + 3, rc.top + rc.Height() / 2);
    };
    EXPECT_EQ(RGB(255, 255, 255), stripPixel(FindEvent(0, 1, _T("Lunch"))));
    EXPECT_EQ(RGB(132, 0, 132), stripPixel(pDentist));
    COLORREF clrBusy = stripPixel(FindEvent(3, 1, _T("Review")));
    EXPECT_NE(RGB(0, 0, 255), clrBusy);
    EXPECT_GT(GetBValue(clrBusy), 200) << "the light label colour, not a strip";

    // A selected event is framed twice and gets grippers above and below its middle.
    CTheme::CTODayViewEvent_SingleDay* pPart = GroupPart()->GetSingleDayEventPartX();
    EXPECT_EQ(nullptr, pPart->GetBusyStatusBrush(2));
    ASSERT_TRUE(pPart->GetBusyStatusBrush(1));
    View()->SelectViewEvent(FindEvent(0, 1, _T("Lunch")), TRUE);
    Print(dib);
    CRect rcLunch = FindEvent(0, 1, _T("Lunch"))->GetEventRect();
    int x = rcLunch.left + rcLunch.Width() / 2 - 2;
    EXPECT_EQ(pPart->m_clrGripperBorder.GetColor(), dib.Pixel(x, rcLunch.top - 1));
    EXPECT_EQ(pPart->m_clrGripperBackground.GetColor(), dib.Pixel(x + 2, rcLunch.top + 1));
    EXPECT_EQ(pPart->m_clrGripperBorder.GetColor(), dib.Pixel(x, rcLunch.bottom));
}

// The Office 2007 part drops the busy brush the base makes at every metrics refresh, which comes with
// every theme change, system colour change and refresh tick: nothing of it may stay behind. A brush removed
// by a caller goes with its value when the part owned it.
TEST_F(Theme2007DayView, RefreshingTheMetricsKeepsNoRemovedBrush)
{
    ShowFixedWeek(600, 400);
    CTheme::CTODayViewEvent_SingleDay* pPart = GroupPart()->GetSingleDayEventPartX();
    ASSERT_TRUE(pPart);
    pPart->RefreshMetrics(TRUE);
    int nBefore = CountGdiObjects();
    ASSERT_GT(nBefore, 0);
    for (int i = 0; i < 20; i++)
        pPart->RefreshMetrics(TRUE);
    EXPECT_EQ(nBefore, CountGdiObjects()) << "GDI objects left by 20 refreshes";
    EXPECT_EQ(nullptr, pPart->GetBusyStatusBrush(2));

    for (BOOL bAutoDelete : {TRUE, FALSE})
    {
        CBrush* pBrush = new CBrush();
        pBrush->CreateSolidBrush(RGB(1, 2, 3));
        HGDIOBJ hBrush = pBrush->GetSafeHandle();
        pPart->SetBusyStatusBrush(7, pBrush, bAutoDelete);
        EXPECT_EQ(pBrush, pPart->GetBusyStatusBrush(7));
        pPart->SetBusyStatusBrush(7, NULL, FALSE);
        EXPECT_EQ(nullptr, pPart->GetBusyStatusBrushValue(7, FALSE));
        EXPECT_EQ(bAutoDelete ? 0u : (DWORD)OBJ_BRUSH, ::GetObjectType(hBrush)) << bAutoDelete;
        if (!bAutoDelete)
            delete pBrush;
    }
}

// A timed event's column comes from its place number; columns of 5 pixels or less merge, and an event
// whose place is then beyond the last column is not shown.
TEST_F(Theme2007DayView, TimedEventColumnsMergeInNarrowGroupsAndHideTheEventsBeyond)
{
    ShowFixedWeek(800, 600);
    CQKVCalendarDayViewEvent* pMeeting = FindEvent(0, 0, _T("Team meeting"));
    ASSERT_TRUE(pMeeting);
    CTheme::CTODayViewEvent_SingleDay* pPart = GroupPart()->GetSingleDayEventPartX();
    const struct
    {
        int cx, nPlace, nCount;
        int nLeft, nWidth;   // from the timed area's left; width 0: not shown
    } arCases[] = {
        {300, 0, 3, 0, 98}, {300, 2, 3, 196, 98}, {300, 0, 0, 0, 295},   // a count of 0 is one column
        {20, 1, 3, 7, 7},                                                // three of 5 pixels: two of 7
        {20, 2, 3, 0, 0},
        {8, 1, 2, 0, 0},                                                 // one column of 3 pixels
    };
    CDib dib(16, 16);
    for (const auto& c : arCases)
    {
        CRect rcTimed(100, 200, 100 + c.cx, 600);
        pPart->AdjustLayout(pMeeting, dib.DC(), rcTimed, QKVMakeEventPlaceNumber(c.nPlace, c.nCount));
        CRect rc = pMeeting->GetEventRect();
        if (c.nWidth == 0)
        {
            EXPECT_TRUE(rc.IsRectEmpty()) << c.cx << " " << c.nPlace << "/" << c.nCount;
            continue;
        }
        EXPECT_EQ(100 + c.nLeft, rc.left) << c.cx << " " << c.nPlace << "/" << c.nCount;
        EXPECT_EQ(c.nWidth, rc.Width()) << c.cx << " " << c.nPlace << "/" << c.nCount;
    }
}

// A timed event writes its subject, location and body; a body in RTF is never shown as text.
TEST_F(Theme2007DayView, TimedEventTextsLeaveAnRtfBodyOut)
{
    ShowFixedWeek(800, 600);
    CQKVCalendarData* pData = m_control.GetDataProvider();
    CQKVCalendarEventPtr ptrEvent = pData->CreateNewEvent();
    ptrEvent->SetStartTime(DT(2024, 3, 4, 13));
    ptrEvent->SetEndTime(DT(2024, 3, 4, 16));
    ptrEvent->SetSubject(_T("Planning"));
    ptrEvent->SetLocation(_T("Room 4"));
    ptrEvent->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
    ASSERT_TRUE(pData->AddEvent(ptrEvent));
    Refresh();
    CQKVCalendarDayViewEvent* pViewEvent = FindEvent(0, 0, _T("Planning"));
    ASSERT_TRUE(pViewEvent);
    const struct
    {
        LPCTSTR pszBody;
        BOOL bShown;
    } arCases[] = {
        {_T("Bring the slides"), TRUE},
        {_T("{\\rtf1\\ansi\\deff0 Hidden}"), FALSE},
        {_T("{\\rtf1 is how such a text begins"), TRUE},   // not RTF: no control word follows
    };
    for (const auto& c : arCases)
    {
        pViewEvent->PeekEvent()->SetBody(c.pszBody);
        CTextRecordingDC dc(800, 600);
        GroupPart()->GetSingleDayEventPartX()->Draw(pViewEvent, &dc);
        std::vector<CString> arTexts;
        for (const auto& text : dc.m_arTexts)
            arTexts.push_back(text.strText);
        auto drawn = [&](LPCTSTR psz) { return std::count(arTexts.begin(), arTexts.end(), CString(psz)) == 1; };
        EXPECT_TRUE(drawn(_T("Planning"))) << CT2A(c.pszBody);
        EXPECT_TRUE(drawn(_T("Room 4"))) << CT2A(c.pszBody);
        EXPECT_EQ(c.bShown, drawn(c.pszBody)) << CT2A(c.pszBody);
        EXPECT_EQ(c.bShown ? 3u : 2u, arTexts.size()) << CT2A(c.pszBody);
    }
}

// An event no wider than its busy strip gets its body's border from the strip alone: it leaves the
// pixels it leaves with the body's border drawn under it first.
TEST_F(Theme2007DayView, NarrowEventsUnderTheirStripKeepTheBodyBorder)
{
    ShowFixedWeek(1000, 700);
    CTheme::CTODayViewEvent_SingleDay* pPart = GroupPart()->GetSingleDayEventPartX();
    CQKVCalendarDayViewEvent* pLunch = FindEvent(0, 1, _T("Lunch"));
    ASSERT_TRUE(pPart && pLunch);
    CRect rcTimed = pLunch->GetViewGroup()->GetTimedEventsRect();
    const COLORREF clrCell = RGB(250, 240, 200);
    for (int nStatus : {0, 1, 2, 3})
    {
        pLunch->PeekEvent()->SetBusyStatus(nStatus);
        for (BOOL bSelected : {FALSE, TRUE})
        {
            View()->SelectViewEvent(pLunch, bSelected);
            ASSERT_EQ(bSelected, pLunch->IsSelected());
            for (int nWidth : {3, 4, 6, 11, 12, 13, 20})
            {
                CRect rc(rcTimed.left + 10, rcTimed.top + 20, rcTimed.left + 10 + nWidth, rcTimed.top + 80);
                pLunch->GetEventRectRef() = rc;
                pLunch->GetTimeFrameRectRef().SetRect(rc.left + 1, rc.top, rc.left + 5, rc.bottom);
                CDib dib(1000, 700, clrCell), dibBorder(1000, 700, clrCell);
                dib.DC()->SetBkMode(TRANSPARENT);
                dibBorder.DC()->SetBkMode(TRANSPARENT);
                pPart->Draw(pLunch, dib.DC());

                COLORREF clrBorder, clrBorderNotSel;
                CQKVPaintManagerColorGradient grclrBk;
                pPart->GetEventColors(dibBorder.DC(), pLunch, clrBorder, clrBorderNotSel, grclrBk);
                DrawRoundRect(dibBorder.DC(), rc, clrBorder, bSelected, &grclrBk, NULL);
                pPart->Draw(pLunch, dibBorder.DC());

                const DWORD *pBits = dib.Bits(), *pBitsBorder = dibBorder.Bits();
                int nDiffer = 0;
                for (int y = rc.top - 10; y < rc.bottom + 10; y++)
                    for (int x = rc.left - 10; x < rc.right + 10; x++)
                        nDiffer += pBits[y * 1000 + x] != pBitsBorder[y * 1000 + x];
                EXPECT_EQ(0, nDiffer) << "status " << nStatus << " selected " << bSelected << " width " << nWidth;
            }
        }
    }
}

TEST_F(Theme2007DayView, MultiDayBarsInTheirRowsWithFromAndToDates)
{
    ShowFixedWeek(800, 600);
    CTheme::CTODayViewEvent_MultiDay* pPart = GroupPart()->GetMultiDayEventPartX();
    QKV_DAYVIEW_LAYOUT& layout = View()->GetLayout();

    // Rows are one event height apart from the area's top; a bar begins 8 pixels in.
    CRect rc(0, 0, 10, 10);
    pPart->CalcEventRowRect(&rc, 2);
    EXPECT_EQ(layout.m_rcAllDayEvents.top + 2 * layout.m_nAllDayEventHeight, rc.top);
    EXPECT_EQ(layout.m_nAllDayEventHeight, rc.Height());
    CQKVCalendarDayViewEvent* pConference = FindEvent(1, 0, _T("Conference"));
    ASSERT_TRUE(pConference);
    EXPECT_EQ(pConference->GetEventMaxRect().left + 8, pConference->GetEventRect().left);
    EXPECT_EQ(pConference->GetEventMaxRect().right, pConference->GetEventRect().right) << "goes on the next day";

    // From and To in the locale's order; an end at midnight shows the day before.
    struct
    {
        LCID lcid;
    } locales[] = {{0x409}, {0x809}};
    for (const auto& l : locales)
    {
        CLocaleScope locale(l.lcid);
        pPart->RefreshMetrics(TRUE);
        TCHAR szMonth[32];
        ::GetLocaleInfo(l.lcid, LOCALE_SABBREVMONTHNAME3, szMonth, 32);
        TCHAR szOrder[4];
        ::GetLocaleInfo(l.lcid, LOCALE_IDATE, szOrder, 4);
        CString strFrom, strTo;
        if (szOrder[0] == '1')
        {
            strFrom.Format(_T("From: %s 5"), szMonth);
            strTo.Format(_T("To: %s 6"), szMonth);
        }
        else
        {
            strFrom.Format(_T("From: 5 %s"), szMonth);
            strTo.Format(_T("To: 6 %s"), szMonth);
        }
        EXPECT_STREQ(strFrom, pPart->FormatFromToText(pConference, 1)) << l.lcid;
        EXPECT_STREQ(strTo, pPart->FormatFromToText(pConference, 2)) << l.lcid;
    }
    EXPECT_STREQ(_T(""), pPart->FormatFromToText(NULL, 1));

    // Dates need six date widths of bar, three with narrow dates allowed.
    CDib dib(800, 100);
    CRect rcDate;
    pConference->GetEventRectRef() = CRect(0, 10, 60, 30);
    EXPECT_FALSE(pPart->DrawFromText(dib.DC(), pConference, &pPart->m_fcsetNormal.fcsetStartEnd, &rcDate, 20));
    EXPECT_EQ(CRect(20, 10, 20, 30), rcDate);
    CSize sz, szTo;
    {
        CQKVFontDC fontDC(dib.DC(), pPart->m_fcsetNormal.fcsetStartEnd.GetFont());
        sz = dib.DC()->GetTextExtent(pPart->FormatFromToText(pConference, 1));
        szTo = dib.DC()->GetTextExtent(pPart->FormatFromToText(pConference, 2));
    }
    pConference->GetEventRectRef() = CRect(0, 10, 3 * sz.cx, 30);
    EXPECT_FALSE(pPart->DrawFromText(dib.DC(), pConference, &pPart->m_fcsetNormal.fcsetStartEnd, &rcDate, 20));
    pPart->m_bAllowNarrowFromToDates.SetCustomValue(TRUE);
    EXPECT_TRUE(pPart->DrawFromText(dib.DC(), pConference, &pPart->m_fcsetNormal.fcsetStartEnd, &rcDate, 20));
    EXPECT_EQ(CRect(25, 10, 25 + sz.cx, 30), rcDate);
    EXPECT_TRUE(pPart->DrawToText(dib.DC(), pConference, &pPart->m_fcsetNormal.fcsetStartEnd, &rcDate, 200));
    EXPECT_EQ(CRect(195 - szTo.cx, 10, 195, 30), rcDate);
}

// A middle piece of a bar asks for its ends in order: the left arrow, the From date, the right arrow, the To
// date; a From date that did not fit leaves the To date out, and a left arrow that did not fit both dates and
// the right arrow.
TEST_F(Theme2007DayView, AMiddlePieceDrawsNoToDateWithoutItsFromDateAndNoRightArrowWithoutItsLeftArrow)
{
    struct CRecordingMultiDay : public CTheme::CTODayViewEvent_MultiDay
    {
        BOOL DrawEventArrowLeft(CQKVCalendarViewEvent*, CDC*, CRect&) override { return Record("left", m_bLeft); }
        BOOL DrawEventArrowRight(CQKVCalendarViewEvent*, CDC*, CRect&) override { return Record("right", TRUE); }
        BOOL DrawFromText(CDC*, CQKVCalendarViewEvent*, CTheme::CThemeFontColorSetValue*, CRect*, int) override
        {
            return Record("from", m_bFrom);
        }
        BOOL DrawToText(CDC*, CQKVCalendarViewEvent*, CTheme::CThemeFontColorSetValue*, CRect*, int) override
        {
            return Record("to", TRUE);
        }
        BOOL Record(const char* pszWhat, BOOL bDrawn)
        {
            m_strCalls += m_strCalls.empty() ? pszWhat : std::string(" ") + pszWhat;
            return bDrawn;
        }
        BOOL m_bLeft = TRUE, m_bFrom = TRUE;
        std::string m_strCalls;
    };
    Create(800, 600);
    m_control.SetPaintTheme(3);
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&m_control));
    CQKVCalendarEventPtr ptrTrip = AddEvent(&m_control, DT(2024, 3, 5), DT(2024, 3, 8), _T("Trip"));
    ptrTrip->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
    ptrTrip->SetAllDayEvent(TRUE);
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrTrip));
    m_control.SwitchActiveView(qkvCalendarWorkWeekView);
    Refresh();
    CQKVCalendarDayViewEvent* pMiddle = NULL;
    for (int nGroup = 0; !pMiddle && Group(2, nGroup); nGroup++)
        pMiddle = FindEvent(2, nGroup, _T("Trip"));
    ASSERT_TRUE(pMiddle);
    ASSERT_EQ((DWORD)qkvCalendarMultiDayMiddle,
              pMiddle->GetMultiDayEventFlags() & (qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle |
                                                  qkvCalendarMultiDayLast | qkvCalendarMultiDaySlave));
    CRecordingMultiDay* pPart = new CRecordingMultiDay;
    GroupPart()->SetMultiDayEventPart(pPart);
    Theme()->RefreshAllMetrics();
    const struct
    {
        BOOL bLeft, bFrom;
        const char* pszCalls;
    } cases[] = {{TRUE, TRUE, "left from right to"}, {TRUE, FALSE, "left from right"}, {FALSE, TRUE, "left"}};
    CDib dib(800, 600);
    for (const auto& c : cases)
    {
        pPart->m_bLeft = c.bLeft;
        pPart->m_bFrom = c.bFrom;
        pPart->m_strCalls.clear();
        pPart->Draw(pMiddle, dib.DC());
        EXPECT_EQ(c.pszCalls, pPart->m_strCalls) << c.bLeft << c.bFrom;
    }
}

// A bar over two days, behind a bar that ends on its first day, keeps its row on the second and swaps
// places with the all-day event there; every piece drawn stays in the row of its place number, all-day
// rows apart.
TEST_F(Theme2007DayView, JoinedMultiDayPiecesKeepEveryAllDayEventInItsRow)
{
    Create(800, 600);
    m_control.SetPaintTheme(3);
    AddEvent(&m_control, DT(2024, 3, 2), DT(2024, 3, 5), _T("Since Saturday"));
    AddEvent(&m_control, DT(2024, 3, 4), DT(2024, 3, 6), _T("Both days"));
    AddEvent(&m_control, DT(2024, 3, 5), DT(2024, 3, 6), _T("Tuesday"));
    View()->ShowDays(DT(2024, 3, 4), DT(2024, 3, 5));
    Refresh();

    const QKV_DAYVIEW_LAYOUT& layout = View()->GetLayout();
    ASSERT_GT(layout.m_nAllDayEventHeight, 0);
    ASSERT_NE(layout.m_nAllDayEventHeight, View()->GetRowHeight()) << "the two steps must differ";
    int nChecked = 0;
    for (int nDay = 0; nDay < 2; nDay++)
    {
        CQKVCalendarDayViewGroup* pGroup = Group(nDay, 0);
        for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
        {
            CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
            if (pViewEvent->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave)
                continue;
            nChecked++;
            EXPECT_EQ(layout.m_rcAllDayEvents.top + pViewEvent->GetEventPlaceNumber() * layout.m_nAllDayEventHeight,
                      pViewEvent->GetEventRect().top)
                << nDay << " " << (LPCSTR)CT2A(pViewEvent->GetEvent()->GetSubject());
        }
    }
    EXPECT_EQ(3, nChecked);
    EXPECT_EQ(0, FindEvent(1, 0, _T("Tuesday"))->GetEventPlaceNumber()) << "moved up for the bar";
}

// The second scale's offset follows a new zone before the theme lays the scale out, so the first
// layout after switching it on, or after a zone change, measures it with the new offset.
TEST_F(Theme2007DayView, TheSecondScaleIsMeasuredWithTheOffsetOfItsNewZone)
{
    Create(800, 600);
    m_control.SetPaintTheme(3);
    COffsetProbeTimeScale* pProbe = new COffsetProbeTimeScale;
    Theme()->GetDayViewPartX()->SetTimeScalePart(pProbe);
    Theme()->RefreshAllMetrics();
    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    TIME_ZONE_INFORMATION& tzi = pOptions->m_tziDayView_Scale2TimeZone;
    ZeroMemory(&tzi, sizeof(tzi));
    lstrcpy(tzi.StandardName, _T("Test zone"));
    const struct
    {
        LONG nBias;
        int nOffset;   // the program runs in UTC
    } zones[] = {{-330, 330}, {210, -210}};
    pOptions->m_bDayView_Scale2Visible = TRUE;
    for (const auto& z : zones)
    {
        tzi.Bias = z.nBias;
        m_control.AdjustLayout();
        EXPECT_EQ(z.nOffset, pProbe->m_nMeasuredOffset);
        EXPECT_EQ(z.nOffset, View()->GetTimeScale(2)->GetTimeOffset());
    }
}

namespace
{
// A time-scale part that notes the hours the second scale labels.
class CLabelProbeTimeScale : public CTheme::CTODayViewTimeScale
{
public:
    void DrawTimeCell(CDC* pDC, CCmdTarget* pObject, const CRect& rc, LPCTSTR pcszHour, LPCTSTR pcszRight,
                      CQKVCalendarTheme::CThemeFontColorSetValue* pHourSet, CQKVCalendarTheme::CThemeFontColorSetValue* pRightSet,
                      CQKVPropsStateContext* pContext, QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS* pParams) override
    {
        Note(pObject, pcszHour);
        CTheme::CTODayViewTimeScale::DrawTimeCell(pDC, pObject, rc, pcszHour, pcszRight, pHourSet, pRightSet,
                                                  pContext, pParams);
    }
    void DrawHourCell(CDC* pDC, CCmdTarget* pObject, const CRect& rc, int nRowsPerHour, LPCTSTR pcszHour,
                      LPCTSTR pcszRight, CQKVCalendarTheme::CThemeFontColorSetValue* pHourSet, CQKVCalendarTheme::CThemeFontColorSetValue* pRightSet,
                      CQKVPropsStateContext* pContext, QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS* pParams) override
    {
        if (rc.top >= ((CQKVCalendarDayViewTimeScale*)pObject)->GetLayout().m_rcHeader.top)
            Note(pObject, pcszHour);
        CTheme::CTODayViewTimeScale::DrawHourCell(pDC, pObject, rc, nRowsPerHour, pcszHour, pcszRight, pHourSet,
                                                  pRightSet, pContext, pParams);
    }
    void Note(CCmdTarget* pObject, LPCTSTR pcszHour)
    {
        CQKVCalendarDayViewTimeScale* pScale = DYNAMIC_DOWNCAST(CQKVCalendarDayViewTimeScale, pObject);
        if (pScale && pScale->GetView() && pScale == pScale->GetView()->GetTimeScale(2))
            m_arHours.push_back(pcszHour);
    }
    std::vector<CString> m_arHours;
};
} // namespace

// The second scale of a zone that moves its clock on 28 March 2027 at 1:00 here labels each row and hour with
// the offset in force then, in the theme's drawing as in the classic one.
TEST_F(Theme2007DayView, TheSecondScaleLabelsEachRowWithTheOffsetInForceThen)
{
    Create(800, 600);
    m_control.SetPaintTheme(3);
    CLabelProbeTimeScale* pProbe = new CLabelProbeTimeScale;
    Theme()->GetDayViewPartX()->SetTimeScalePart(pProbe);
    Theme()->RefreshAllMetrics();
    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    if (!ZoneAnHourAheadWithSummerTime(pOptions->m_tziDayView_Scale2TimeZone))
        GTEST_SKIP() << "the test's own zone must keep one time all year (the test programs run in UTC)";
    pOptions->m_bDayView_Scale2Visible = TRUE;
    const struct
    {
        int nInterval, nTopRow;
        std::vector<CString> arHours;
    } cases[] = {
        {60, 0, {_T("1"), _T("3"), _T("4")}},
        {30, 0, {_T("1"), _T("3"), _T("4")}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nInterval);
        pOptions->m_nDayView_ScaleInterval = c.nInterval;
        View()->ShowDay(DT(2027, 3, 28));
        View()->SetTopRow(c.nTopRow);
        m_control.AdjustLayout();
        pProbe->m_arHours.clear();
        CDib dib(800, 600);
        View()->Draw2(dib.DC());
        ASSERT_GE(pProbe->m_arHours.size(), c.arHours.size());
        for (size_t i = 0; i < c.arHours.size(); i++)
            EXPECT_STREQ(c.arHours[i], pProbe->m_arHours[i]) << i;
    }
}

TEST_F(Theme2007DayView, HeadersChooseTheWeekdayFormOnceAndFlagTheEnds)
{
    ShowFixedWeek(800, 600);
    CTheme::CTODayViewDayHeader* pHeader = DayPart()->GetHeaderPartX();
    CQKVCalendarDayViewDay* pFirst = View()->GetViewDay(0);
    CDib dib(16, 16);
    struct
    {
        int cx;
        int nForm;
    } widths[] = {{30, 0}, {90, 1}, {300, 2}};
    for (const auto& w : widths)
    {
        pHeader->AdjustLayout(pFirst, dib.DC(), CRect(0, 0, w.cx, 20));
        EXPECT_EQ(w.nForm, pHeader->GetWeekDayFormat()) << w.cx;
        pHeader->AdjustLayout(View()->GetViewDay(1), dib.DC(), CRect(0, 0, 30, 20));
        EXPECT_EQ(w.nForm, pHeader->GetWeekDayFormat()) << "only the first day decides";
    }

    // The Office 2003 form leaves the weekday out.
    pHeader->m_bUseOffice2003HeaderFormat.SetCustomValue(TRUE);
    pHeader->AdjustLayout(pFirst, dib.DC(), CRect(0, 0, 300, 20));
    EXPECT_EQ(0, pHeader->GetWeekDayFormat());

    // Receivers that asked for them get the left, centre and right texts of every day's header, with the day;
    // in the Office 2003 form the header asks for none.
    static std::vector<std::pair<int, CQKVCalendarViewDay*>> s_arAsked;
    Theme()->SetDynamicTextFlags(0x20000 | 0x40000 | 0x80000);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM)
    {
        const QKV_CALENDAR_GET_ITEM_TEXT_PARAMS* pParams = (const QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam;
        s_arAsked.push_back({pParams->nItem, pParams->pViewDay});
    };
    for (BOOL bOffice2003 : {FALSE, TRUE})
    {
        pHeader->m_bUseOffice2003HeaderFormat.SetCustomValue(bOffice2003);
        m_control.AdjustLayout();
        s_arAsked.clear();
        CDib out(800, 600);
        View()->Draw2(out.DC());
        std::vector<std::pair<int, CQKVCalendarViewDay*>> arExpected;
        for (int nDay = 0; !bOffice2003 && nDay < View()->GetViewDayCount(); nDay++)
            for (int nItem : {0x20000, 0x40000, 0x80000})
                arExpected.push_back({nItem, View()->GetViewDay(nDay)});
        std::sort(s_arAsked.begin(), s_arAsked.end());
        std::sort(arExpected.begin(), arExpected.end());
        EXPECT_EQ(arExpected, s_arAsked) << "Office 2003 form " << bOffice2003;
    }
    Theme()->SetDynamicTextFlags(0);

    // Settings of a schema below 24 hold no Office 2003 switch: it is neither written nor read.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(NULL)));
    for (int nSchema : {23, 24})
    {
        pHeader->m_bUseOffice2003HeaderFormat.SetCustomValue(TRUE);
        CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Root"));
        pxStore.SetSchema(nSchema);
        pHeader->DoPropExchange(&pxStore);
        CString strXml = pxStore.GetXML(FALSE);
        EXPECT_EQ(nSchema >= 24, strXml.Find(_T("UseOffice2003HeaderFormat")) >= 0) << nSchema;
        CString strWith24 = strXml;
        if (nSchema < 24)
        {
            CQKVPropExchangeXMLNode px24(FALSE, NULL, _T("Root"));
            px24.SetSchema(24);
            pHeader->DoPropExchange(&px24);
            strWith24 = px24.GetXML(FALSE);
        }
        pHeader->m_bUseOffice2003HeaderFormat.SetDefaultValue();
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Root"));
        ASSERT_TRUE(pxLoad.LoadFromString(strWith24));
        pxLoad.SetSchema(nSchema);
        pHeader->DoPropExchange(&pxLoad);
        EXPECT_EQ(nSchema >= 24, pHeader->m_bUseOffice2003HeaderFormat.GetValue()) << nSchema;
    }
    ::CoUninitialize();
    pHeader->m_bUseOffice2003HeaderFormat.SetDefaultValue();

    // IsDaySelected needs a selection of whole days.
    CTheme::CTODayViewDayGroup* pGroupPart = GroupPart();
    View()->SetSelection(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), FALSE, 0);
    EXPECT_FALSE(pGroupPart->IsDaySelected(Group(0, 0)));
    View()->SetSelection(DT(2024, 3, 4, 0), DT(2024, 3, 6, 0), TRUE, 0);
    EXPECT_TRUE(pGroupPart->IsDaySelected(Group(0, 0)));
    EXPECT_TRUE(pGroupPart->IsDaySelected(Group(1, 1)));
    EXPECT_FALSE(pGroupPart->IsDaySelected(Group(2, 0)));
}

TEST_F(Theme2007DayView, ExpandArrowsPostTheUserActionOfTheirGroup)
{
    ShowFixedWeek(800, 600);
    // Rows from 07:00 hide the Late report (Thursday 22:00, Anna) below and nothing above Thursday.
    CQKVCalendarDayViewGroup* pGroup = Group(3, 0);
    ASSERT_TRUE(pGroup->IsExpandDown());
    CTheme::CTODayViewDayGroup* pPart = GroupPart();
    CRect rcBox = pPart->GetExpandArrowRect(pGroup, QKV_DAYVIEW_EXPAND_DOWN);
    EXPECT_EQ(pGroup->GetTimedEventsRect().right - 5, rcBox.right);
    EXPECT_EQ(pGroup->GetTimedEventsRect().bottom - 5, rcBox.bottom);
    EXPECT_EQ(CRect(0, 0, 0, 0), pPart->GetExpandArrowRect(pGroup, 7));

    // The glyph sits at the box's bottom-right corner.
    CSize szGlyph = Theme()->GetExpandGlyphSize();
    ASSERT_GT(szGlyph.cx, 0);
    CPoint ptArrow(rcBox.right - szGlyph.cx / 2 - 1, rcBox.bottom - szGlyph.cy / 2 - 1);
    EXPECT_EQ(QKV_DAYVIEW_EXPAND_DOWN, pPart->HitTestExpandArrow(pGroup, &ptArrow));
    CPoint ptElse(rcBox.left + 3, rcBox.top + 3);
    EXPECT_EQ(0, pPart->HitTestExpandArrow(pGroup, &ptElse));
    EXPECT_FALSE(pPart->OnLButtonDown(pGroup, 0, ptElse));

    MSG msg;
    while (::PeekMessage(&msg, m_control.GetSafeHwnd(), QKV_WM_CALENDAR_USERACTION, QKV_WM_CALENDAR_USERACTION, PM_REMOVE))
    {
    }
    EXPECT_TRUE(pPart->OnLButtonDown(pGroup, 0, ptArrow));
    ASSERT_TRUE(::PeekMessage(&msg, m_control.GetSafeHwnd(), QKV_WM_CALENDAR_USERACTION, QKV_WM_CALENDAR_USERACTION,
                              PM_REMOVE));
    EXPECT_EQ((WPARAM)0x40020000, msg.wParam);
    EXPECT_EQ((LPARAM)0x00030000, msg.lParam) << "day 3, group 0";

    // A press on the arrow while a subject is edited in place is the view's press too: the edit ends and is
    // stored, the button is held, and the arrow still posts its group's action.
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hit;
    ASSERT_TRUE(View()->HitTestEx(ptArrow, &hit));
    EXPECT_EQ((UINT)qkvCalendarHitTestNextEventButton, hit.uHitCode);
    CQKVCalendarDayViewEvent* pEdited = NULL;
    for (int i = 0; !pEdited && i < pGroup->GetViewEventsCount(); i++)
        if (pGroup->GetViewEvent(i)->IsVisible() && !pGroup->GetViewEvent(i)->IsMultidayEvent())
            pEdited = pGroup->GetViewEvent(i);
    ASSERT_TRUE(pEdited);
    COleDateTime dtStart = pEdited->GetEvent()->GetStartTime();
    CQKVCalendarData* pProvider = pGroup->GetDataProvider(); // the press populates: the group goes
    View()->StartEditSubject(pEdited);
    ASSERT_TRUE(View()->IsEditingSubject());
    View()->GetSubjectEditor()->SetWindowText(_T("Edited in place"));
    View()->OnLButtonDown(0, ptArrow);
    EXPECT_FALSE(View()->IsEditingSubject());
    EXPECT_TRUE(CViewPressState::ButtonDown(View()));
    CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(dtStart);
    int nStored = 0;
    for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        nStored +=
            ptrDay->GetAt(i)->GetSubject() == _T("Edited in place") && ptrDay->GetAt(i)->GetStartTime() == dtStart;
    EXPECT_EQ(1, nStored);
    ASSERT_TRUE(::PeekMessage(&msg, m_control.GetSafeHwnd(), QKV_WM_CALENDAR_USERACTION, QKV_WM_CALENDAR_USERACTION,
                              PM_REMOVE));
    EXPECT_EQ((WPARAM)0x40020000, msg.wParam);
    EXPECT_EQ((LPARAM)0x00030000, msg.lParam);
}

TEST_F(Theme2007DayView, BeforeDrawNotificationsPerItemKindAndChangesLastOneItem)
{
    ShowFixedWeek(800, 600);
    static CTheme::CTODayViewDayGroup* s_pGroupPart;
    static CQKVCalendarDayViewGroup* s_pRedGroup;
    s_pGroupPart = GroupPart();
    s_pRedGroup = Group(0, 1);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        if (wParam == 32 && (CQKVCalendarDayViewGroup*)lParam == s_pRedGroup)
            s_pGroupPart->m_clrBorderLeft.SetCustomValue(RGB(255, 0, 0));
    };
    Theme()->SetFlags(16 | 32 | 64 | 128);
    CDib dib(800, 600);
    View()->Draw2(dib.DC());

    // Days, groups, the visible cells of every group and the events: each kind with its flag.
    int nRows = View()->GetVisibleRowCount();
    std::vector<WPARAM> arSent = recorder.WParams(QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT);
    EXPECT_EQ(5, (int)std::count(arSent.begin(), arSent.end(), (WPARAM)16));
    EXPECT_EQ(10, (int)std::count(arSent.begin(), arSent.end(), (WPARAM)32));
    EXPECT_EQ(10 * nRows, (int)std::count(arSent.begin(), arSent.end(), (WPARAM)64));
    EXPECT_GE((int)std::count(arSent.begin(), arSent.end(), (WPARAM)128), 8);

    // The receiver's colour is drawn for its group only and undone afterwards.
    int y = Group(0, 1)->GetCellRect(20).CenterPoint().y;
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(Group(0, 1)->GetRect().left, y));
    EXPECT_EQ(Theme()->GetColor(3), dib.Pixel(Group(1, 1)->GetRect().left, y));
    EXPECT_FALSE(GroupPart()->m_clrBorderLeft.IsCustomValue());
}

// A timed event over several days tints the cells and the all-day area of its group by its busy
// status, in its category's colours when it has one (out of office always in its purples): work and
// non-work backgrounds, the hour and in-hour lines, the tentative hatch. Nothing stays behind for the
// next picture.
TEST_F(Theme2007DayView, BusyStatusAndCategoryTintCellsAndTheAllDayArea)
{
    Create(800, 600);
    m_control.SetPaintTheme(3);
    m_control.SwitchActiveView(qkvCalendarDayView);
    View()->ShowDay(DT(2024, 3, 12), TRUE);
    View()->SetTopRow(12);
    m_control.AdjustLayout();
    CTheme* pTheme = Theme();
    ASSERT_TRUE(pTheme && pTheme->GetColorsSetPart());
    CQKVCalendarData* pProvider = m_control.GetDataProvider();
    CQKVCalendarEventCategory* pCategory = pProvider->GetEventCategories()->GetAt(2);
    ASSERT_TRUE(pCategory);
    const COLORREF NONE = (COLORREF)-1, WORK = pTheme->GetColor(101), NONWORK = pTheme->GetColor(102);
    const COLORREF BORDER = pTheme->GetColorsSetPart()->GetColor(2), INHOUR = pTheme->GetColorsSetPart()->GetColor(104);
    const COLORREF CAT = pCategory->GetColor(), DARK = pCategory->GetDarkColor();
    const COLORREF OOF = RGB(183, 140, 206), ALLDAY = pTheme->GetColor(110);
    const struct
    {
        int nStatus;
        BOOL bCategory;
        COLORREF clrWork, clrNonWork, clrHourWork, clrHourNonWork, clrInHourWork, clrInHourNonWork, clrHatch;
        COLORREF clrAllDay, clrAllDayHatch;
    } cases[] = {
        {1, FALSE, WORK, NONWORK, BORDER, BORDER, INHOUR, INHOUR, BORDER, ALLDAY, BORDER},
        {1, TRUE, WORK, NONWORK, DARK, DARK, LightenColor(30, DARK), LightenColor(30, DARK), CAT, ALLDAY, CAT},
        {2, FALSE, LightenColor(155, pTheme->m_clrBase.GetColor()), LightenColor(155, pTheme->m_clrBase.GetColor()),
         BORDER, BORDER, INHOUR, INHOUR, NONE, BORDER, NONE},
        {2, TRUE, pCategory->GetLightColor(), pCategory->GetMediumColor(), DARK, DARK, LightenColor(30, DARK),
         LightenColor(30, DARK), NONE, CAT, NONE},
        {3, TRUE, RGB(229, 213, 237), RGB(214, 190, 227), OOF, OOF, LightenColor(110, OOF), LightenColor(54, OOF), NONE,
         OOF, NONE},
        {0, TRUE, WORK, NONWORK, pTheme->GetColor(104), pTheme->GetColor(106), pTheme->GetColor(103),
         pTheme->GetColor(105), NONE, ALLDAY, NONE},
    };
    CQKVCalendarEventPtr ptrEvent;
    for (const auto& c : cases)
    {
        std::string strCase = "status " + std::to_string(c.nStatus) + (c.bCategory ? " with a category" : "");
        if (ptrEvent)
        {
            ASSERT_TRUE(pProvider->DeleteEvent(ptrEvent));
        }
        ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 3, 11, 5));
        ptrEvent->SetEndTime(DT(2024, 3, 13, 20));
        ptrEvent->SetSubject(_T("Trip"));
        ptrEvent->SetBusyStatus(c.nStatus);
        if (c.bCategory)
            ptrEvent->GetCategories()->Add(pCategory->GetID());
        ASSERT_TRUE(pProvider->AddEvent(ptrEvent));
        Refresh();
        CDib dib(800, 600);
        Print(dib);

        // Cells: 07:00 and 07:30 outside working hours, 13:00 and 13:30 inside.
        CQKVCalendarDayViewGroup* pGroup = Group(0, 0);
        ASSERT_TRUE(pGroup);
        const struct
        {
            int nRow;
            COLORREF clrBack, clrLine;
        } cells[] = {{14, c.clrNonWork, c.clrHourNonWork},
                     {15, c.clrNonWork, c.clrInHourNonWork},
                     {26, c.clrWork, c.clrHourWork},
                     {27, c.clrWork, c.clrInHourWork}};
        for (const auto& cell : cells)
        {
            CRect rc = pGroup->GetCellRect(cell.nRow);
            EXPECT_EQ(cell.clrLine, dib.Pixel(rc.right - 3, rc.top)) << strCase << ", row " << cell.nRow;
            CRect rcBody(rc.left + 2, rc.top + 1, rc.right - 2, rc.bottom);
            int nArea = rcBody.Width() * rcBody.Height(), nBack = dib.Count(rcBody, cell.clrBack);
            if (c.clrHatch == NONE)
                EXPECT_EQ(nArea, nBack) << strCase << ", row " << cell.nRow;
            else
            {
                int nHatch = dib.Count(rcBody, c.clrHatch);
                EXPECT_GT(nHatch, nArea / 16) << strCase << ", row " << cell.nRow;
                EXPECT_GT(nBack, nArea / 2) << strCase << ", row " << cell.nRow;
                EXPECT_EQ(nArea, nBack + nHatch) << strCase << ", row " << cell.nRow;
            }
        }

        // The all-day area below the bar, above the area's 2-pixel bottom line.
        CQKVCalendarDayViewEvent* pBar = FindEvent(0, 0, _T("Trip"));
        ASSERT_TRUE(pBar) << strCase;
        CRect rcAllDay = pGroup->GetAllDayEventsRect();
        CRect rcFree(rcAllDay.left + 2, pBar->GetEventRect().bottom + 2, rcAllDay.right - 2, rcAllDay.bottom - 2);
        ASSERT_GT(rcFree.Height(), 2) << strCase;
        int nArea = rcFree.Width() * rcFree.Height(), nBack = dib.Count(rcFree, c.clrAllDay);
        if (c.clrAllDayHatch == NONE)
            EXPECT_EQ(nArea, nBack) << strCase;
        else
        {
            EXPECT_GT(dib.Count(rcFree, c.clrAllDayHatch), 0) << strCase;
            EXPECT_EQ(nArea, nBack + dib.Count(rcFree, c.clrAllDayHatch)) << strCase;
        }
    }
}

TEST(Theme2007Colors, AdjustColorPowScalesEachChannel)
{
    EXPECT_EQ(RGB(226, 1, 0), AdjustColorPow(RGB(255, 16, 0), -7.5, 0.25));
    EXPECT_EQ(RGB(255, 255, 255), AdjustColorPow(RGB(250, 250, 250), 10.0, 1.0)) << "kept to 255";
}

TEST_F(Theme2007DayView, GoldenFixedCalendarWorkWeek)
{
    LOGFONT lf = {};
    ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
    ASSERT_STREQ(_T("Tahoma"), lf.lfFaceName);
    ShowFixedWeek(800, 600);
    CDib dib(800, 600);
    Print(dib);
    dib.Save("theme2007_workweek");
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 800, 600, "toolkit/calendar/golden/dayview_workweek_theme3",
                                       TextTolerance()));
}

TEST_F(Theme2007DayView, GoldenFixedCalendarDay)
{
    ShowFixedWeek(800, 600, qkvCalendarDayView);
    ASSERT_EQ(1, View()->GetViewDayCount());
    CDib dib(800, 600);
    Print(dib);
    dib.Save("theme2007_day");
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 800, 600, "toolkit/calendar/golden/dayview_day_theme3",
                                       TextTolerance()));
}

// Events scrolled away are skipped only when their shadowed rectangle misses the timed area: one cut by
// the top or bottom row, or whose shadow alone reaches into the rows, is still drawn.
TEST_F(Theme2007DayView, AnEventIsSkippedOnlyWhenItAndItsShadowMissTheTimedArea)
{
    ShowFixedWeek(1000, 700);
    CTheme::CTODayViewEvent_SingleDay* pPart = GroupPart()->GetSingleDayEventPartX();
    CQKVCalendarDayViewEvent* pLunch = FindEvent(0, 1, _T("Lunch"));
    ASSERT_TRUE(pPart && pLunch);
    CRect rcTimed = pLunch->GetViewGroup()->GetTimedEventsRect();
    const int T = rcTimed.top, B = rcTimed.bottom;
    ASSERT_GT(T, 60);
    ASSERT_LT(B, 800 - 60);   // the picture reaches below the control
    const struct
    {
        int nTop, nBottom;
        BOOL bDrawn;
        LPCSTR pszCase;
    } cases[] = {
        {T - 30, T + 30, TRUE, "half visible at the top row"},
        {T - 40, T - 4, TRUE, "its shadow reaches the first row"},
        {T - 40, T - 5, FALSE, "above, shadow included"},
        {B - 1, B + 40, TRUE, "one pixel in the last row"},
        {B, B + 40, FALSE, "below"},
    };
    const COLORREF clrCell = RGB(250, 240, 200);
    for (const auto& c : cases)
    {
        CRect rc(rcTimed.left + 10, c.nTop, rcTimed.left + 60, c.nBottom);
        pLunch->GetEventRectRef() = rc;
        pLunch->GetTimeFrameRectRef().SetRect(rc.left + 1, rc.top, rc.left + 5, rc.bottom);
        CDib dib(1000, 800, clrCell);
        dib.DC()->SetBkMode(TRANSPARENT);
        pPart->Draw(pLunch, dib.DC());
        pPart->DrawShadow(dib.DC(), pLunch);
        int nInk = 1000 * 800 - dib.Count(CRect(0, 0, 1000, 800), clrCell);
        EXPECT_EQ(c.bDrawn, nInk > 0) << c.pszCase;
    }
}

// Moving the mouse redraws the control only when a day header's, a group header's or an expand arrow's
// hot state changes; printed pages show no expand arrows and leave the hot state alone.
TEST_F(Theme2007DayView, HotTrackingRedrawsOnlyOnAChangeAndPrintingDrawsNoArrows)
{
    ShowFixedWeek(800, 600);
    CQKVCalendarDayViewDay* pDay = View()->GetViewDay(3);
    CQKVCalendarDayViewGroup* pGroup = Group(3, 0);
    ASSERT_TRUE(pGroup->IsExpandDown());
    ASSERT_TRUE(pGroup->IsHeaderShown());
    CTheme::CTODayViewDayGroup* pPart = GroupPart();
    CRect rcBox = pPart->GetExpandArrowRect(pGroup, QKV_DAYVIEW_EXPAND_DOWN);
    CSize szGlyph = Theme()->GetExpandGlyphSize();
    CPoint ptArrow(rcBox.right - szGlyph.cx / 2 - 1, rcBox.bottom - szGlyph.cy / 2 - 1);
    CPoint ptCell(rcBox.left + 3, rcBox.top + 3);
    CPoint ptGroupHeader = pGroup->GetHeaderRect().CenterPoint(), ptDayHeader = pDay->GetHeaderRect().CenterPoint();
    const DWORD dwDown = QKV_DAYVIEW_EXPAND_DOWN, dwDayHot = QKV_DAYVIEW_DAY_HEADER_HOT;
    const struct
    {
        BOOL bGroup;
        DWORD dwState;
        CPoint pt;
        BOOL bRedraw;
        LPCSTR pszCase;
    } cases[] = {
        {TRUE, 0, ptCell, FALSE, "group: nothing hot, nothing hit"},
        {TRUE, 0, ptArrow, TRUE, "group: the arrow turns hot"},
        {TRUE, dwDown, ptArrow, FALSE, "group: the arrow stays hot"},
        {TRUE, dwDown, ptCell, TRUE, "group: the arrow cools"},
        {TRUE, 0, ptGroupHeader, TRUE, "group: the header turns hot"},
        {TRUE, 1, ptGroupHeader, FALSE, "group: the header stays hot"},
        {FALSE, 0, ptCell, FALSE, "day: nothing hot, nothing hit"},
        {FALSE, 0, ptDayHeader, TRUE, "day: the header turns hot"},
        {FALSE, dwDayHot, ptDayHeader, FALSE, "day: the header stays hot"},
        {FALSE, dwDayHot, ptCell, TRUE, "day: the header cools"},
    };
    for (const auto& c : cases)
    {
        m_control.UpdateWindow();
        m_control.ValidateRect(NULL);
        if (c.bGroup)
        {
            pGroup->SetHotFlags(c.dwState);
            pPart->OnMouseMove(pGroup, 0, c.pt);
        }
        else
        {
            pDay->SetLayoutState((pDay->GetLayoutState() & ~dwDayHot) | c.dwState);
            DayPart()->OnMouseMove(pDay, 0, c.pt);
        }
        CRect rcUpdate;
        EXPECT_EQ(c.bRedraw, m_control.GetUpdateRect(&rcUpdate)) << c.pszCase;
    }

    // The arrow box of the screen picture holds the glyph; the printed one does not, and printing
    // keeps the hot flags.
    const COLORREF clrBack = RGB(1, 2, 3);
    CDib screen(800, 600, clrBack), printed(800, 600, clrBack);
    pPart->Draw(pGroup, screen.DC());
    pGroup->SetHotFlags(dwDown);
    printed.DC()->m_bPrinting = TRUE;
    pPart->Draw(pGroup, printed.DC());
    printed.DC()->m_bPrinting = FALSE;
    EXPECT_EQ(dwDown, pGroup->GetHotFlags());
    CRect rcGlyph(rcBox.right - szGlyph.cx, rcBox.bottom - szGlyph.cy, rcBox.right, rcBox.bottom);
    auto Differ = [&](const CRect& rc) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
                n += screen.Pixel(x, y) != printed.Pixel(x, y);
        return n;
    };
    EXPECT_GT(Differ(rcGlyph), rcGlyph.Width() * rcGlyph.Height() / 4);
    EXPECT_EQ(printed.Pixel(rcGlyph.left - 3, rcGlyph.CenterPoint().y),
              printed.Pixel(rcGlyph.CenterPoint().x, rcGlyph.CenterPoint().y))
        << "the printed box shows the cell";
}
