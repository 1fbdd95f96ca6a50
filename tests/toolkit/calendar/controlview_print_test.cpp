// Printing the calendar control view: the day view fitted to the print-from and print-to hours (the
// scale coarsened, the first hour at the top, the frame under the last row) and put back afterwards,
// the layout kept for repaints of the same page, the date band's texts and month calendars, black and
// white pages, a whole job to the file printer in 1/96 inch, the timeline's shown days fitted to the page
// without its screen-only signs, the counts of what paper leaves out, and the Office 2007 bars' arrows as the
// screen shows them.
#include "dayview_support.h"
#include "dialog_support.h"

#include "calendar/control/QKVCalendarControlView.h"
#include "calendar/control/QKVCalendarControlViewPrintOptions.h"
#include "calendar/paint/QKVCalendarPaintManagerMonthView.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "QKVResource.h"

#include <framework/Frame.h>
#include <framework/FrameworkRes.h>
#include <framework/Preview.h>
#include <framework/Print.h>

#include <dlgs.h>
#include <functional>
#include <test_printer.h>

using namespace calendar_test;

namespace
{
class CPrintingView : public CQKVCalendarControlView
{
public:
    using CQKVCalendarControlView::OnBeginPrinting;
    using CQKVCalendarControlView::OnEndPrinting;
    using CQKVCalendarControlView::OnPrepareDC;
    using CQKVCalendarControlView::OnPrint;

    CRect AdjustCalendarForPrint(CDC* pDC, CRect rc, CQKVCalendarControlViewPrintOptions* pOptions) override
    {
        m_nFits++;
        return CQKVCalendarControlView::AdjustCalendarForPrint(pDC, rc, pOptions);
    }
    void DrawPage(CDC* pDC, CPrintInfo* pInfo, CRect rcPage) override
    {
        m_arPages.push_back(rcPage);
        CQKVCalendarControlView::DrawPage(pDC, pInfo, rcPage);
        m_rcLastCalendar = GetPrintCalendarRect();
        m_rcLastDateHeader = GetPrintDateHeaderRect();
        m_nScaleDuringPrint = CQKVCalendarUtils::GetSpanTotalMinutes(DayView()->GetScaleInterval());
        m_nTopRowDuringPrint = DayView()->GetTopRow();
        m_nVisibleRowsDuringPrint = DayView()->GetVisibleRowCount();
        m_nFirstCellDuringPrint = DayView()->GetCellNumber(GetPrintOptions()->m_dtPrintFrom, FALSE);
        m_nLastCellDuringPrint = DayView()->GetCellNumber(GetPrintOptions()->m_dtPrintTo, TRUE);
        m_bNotificationsDuringPrint = GetCalendarCtrl().IsSendNotificationsEnabled();
        m_bLockedDuringPrint = GetCalendarCtrl().IsRedrawLocked();
    }
    CQKVCalendarDayView* DayView() { return DYNAMIC_DOWNCAST(CQKVCalendarDayView, GetCalendarCtrl().GetDayView()); }

    int m_nFits = 0;
    std::vector<CRect> m_arPages;
    CRect m_rcLastCalendar, m_rcLastDateHeader;
    int m_nScaleDuringPrint = 0, m_nTopRowDuringPrint = -1;
    int m_nVisibleRowsDuringPrint = 0, m_nFirstCellDuringPrint = -1, m_nLastCellDuringPrint = -1;
    BOOL m_bNotificationsDuringPrint = TRUE, m_bLockedDuringPrint = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPrintingView, CQKVCalendarControlView)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

bool IsInk(COLORREF clr)
{
    return GetRValue(clr) < 128 && GetGValue(clr) < 128 && GetBValue(clr) < 128;
}

int CountInk(CDib& dib, const CRect& rc)
{
    int n = 0;
    for (int y = std::max(0L, rc.top); y < std::min((LONG)dib.m_cy, rc.bottom); y++)
        for (int x = std::max(0L, rc.left); x < std::min((LONG)dib.m_cx, rc.right); x++)
            n += IsInk(dib.Pixel(x, y));
    return n;
}

class ControlViewPrint : public ::testing::Test
{
protected:
    // Views live in frames (the print job names itself after the frame); this one is never shown.
    static void SetUpTestSuite()
    {
        s_pFrame = new CFrameWnd;
        s_pFrame->Create(NULL, _T("Calendar print test"), WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
    }
    static void TearDownTestSuite()
    {
        s_pFrame->DestroyWindow();   // deletes the frame
        s_pFrame = NULL;
    }

    ControlViewPrint() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409)
    {
        m_pView = new CPrintingView;
        EXPECT_TRUE(m_pView->Create(NULL, _T("view"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 700, 500), s_pFrame,
                                    AFX_IDW_PANE_FIRST, NULL));
        m_hView = m_pView->m_hWnd;
        // A plain page: no margins, header or footer.
        Options()->m_rcMargins.SetRect(0, 0, 0, 0);
        Options()->GetPageHeader()->m_strFormatString.Empty();
        Options()->GetPageFooter()->m_strFormatString.Empty();
    }
    ~ControlViewPrint() override
    {
        if (::IsWindow(m_hView))
            m_pView->DestroyWindow();
    }

    CQKVCalendarControlViewPrintOptions* Options() { return m_pView->GetPrintOptions(); }
    CQKVCalendarControl& Control() { return m_pView->GetCalendarCtrl(); }

    // One job of one page into the picture, as the framework's print loop runs it.
    void PrintInto(CDib& dib, bool bEnd = true) { PrintOnto(dib.DC(), dib.m_cx, dib.m_cy, bEnd); }
    // The same onto a DC of the page's size; without bEnd the job stays open for the caller to look at the
    // printed layout before it ends it.
    void PrintOnto(CDC* pDC, int cx, int cy, bool bEnd = true)
    {
        m_info.m_rectDraw.SetRect(0, 0, cx, cy);
        m_pView->OnBeginPrinting(pDC, &m_info);
        m_pView->OnPrepareDC(pDC, &m_info);
        m_pView->OnPrint(pDC, &m_info);
        if (bEnd)
            m_pView->OnEndPrinting(pDC, &m_info);
    }
    // The texts a page printed 1000 x 600 draws in its date band: the range ("January 2021 -", "March 2021")
    // and the month calendars' titles ("March  2021"), in the order drawn.
    void PrintDateBandTexts(std::vector<CString>& arTexts, std::vector<CString>& arTitles)
    {
        CTextRecordingDC paper(1000, 600);
        paper.m_bPrinting = TRUE;
        PrintOnto(&paper, 1000, 600);
        const CRect rcBand = m_pView->m_rcLastDateHeader;
        for (const CTextRecordingDC::SText& text : paper.m_arTexts)
        {
            if (!rcBand.PtInRect(text.rc.TopLeft()))
                continue;
            if (text.strText.Find(_T("  ")) > 0)
                arTitles.push_back(text.strText);
            else if (text.strText.Find(_T(' ')) > 0)
                arTexts.push_back(text.strText);
        }
    }
    void PrintPage(CDib& dib)
    {
        m_pView->OnPrepareDC(dib.DC(), &m_info);
        m_pView->OnPrint(dib.DC(), &m_info);
    }

    static inline CFrameWnd* s_pFrame = NULL;
    CClockScope m_clock;
    CLocaleScope m_locale;
    CPrintingView* m_pView = NULL;
    HWND m_hView = NULL;
    CPrintInfo m_info;
};
} // namespace

TEST_F(ControlViewPrint, TheDayViewIsFittedToTheHoursAndRestoredAfterThePrint)
{
    CQKVCalendarDayView* pDayView = m_pView->DayView();
    ASSERT_TRUE(pDayView != NULL);
    ASSERT_EQ(Control().GetActiveView(), pDayView);
    ASSERT_EQ(CQKVCalendarUtils::GetSpanTotalMinutes(pDayView->GetScaleInterval()), 30);
    Options()->m_bPrintDateHeader = FALSE;
    // A short window, whose own layout at 60 minutes does not pull the top row up.
    m_pView->SetWindowPos(NULL, 0, 0, 700, 200, SWP_NOZORDER | SWP_NOACTIVATE);

    // The sizes of the view's rows and bands, from a layout of its own.
    CDib probe(600, 800);
    Control().AdjustLayout(probe.DC(), CRect(0, 0, 600, 800));
    int nRow = pDayView->GetRowHeightRef();
    int nBands = pDayView->GetDayHeaderRect().Height() + pDayView->GetAllDayEventsRect().Height();
    ASSERT_GT(nRow, 0);
    Control().AdjustLayout();
    pDayView->ScrollV(5, 5);
    Control().AdjustLayout();
    ASSERT_EQ(pDayView->GetTopRow(), 5);

    // 08:00 to 19:00 is 11 rows at 60 minutes, 22 at 30.
    struct CASE
    {
        const char* pszName;
        int nRowsOfPage;     // the calendar area's height in rows, besides the bands
        BOOL bExact;
        int nScale, nTopRow, nCalendarHeight;
    } cases[] = {
        {"exact range", 16, TRUE, 60, 8, 11 * nRow + nBands},
        {"whole page", 16, FALSE, 60, 8, 16 * nRow + nBands},
        {"too small even at 60 minutes", 9, TRUE, 60, 5, 9 * nRow + nBands},
        {"room for 30 minutes", 23, TRUE, 30, 16, 22 * nRow + nBands},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Options()->m_bPrintFromToExactly = c.bExact;
        int nCalendar = c.nRowsOfPage * nRow + nBands;
        CDib page(400, nCalendar + 4);
        PrintInto(page);
        EXPECT_EQ(m_pView->m_nScaleDuringPrint, c.nScale);
        EXPECT_EQ(m_pView->m_nTopRowDuringPrint, c.nTopRow);
        EXPECT_EQ(m_pView->m_rcLastCalendar, CRect(2, 2, 398, 2 + c.nCalendarHeight));
        // The double frame directly around the calendar area.
        int yBottom = m_pView->m_rcLastCalendar.bottom;
        EXPECT_EQ(page.Pixel(200, yBottom), RGB(0, 0, 0));
        EXPECT_EQ(page.Pixel(200, yBottom + 1), RGB(0, 0, 0));
        EXPECT_EQ(page.Pixel(0, 100), RGB(0, 0, 0));
        EXPECT_EQ(page.Pixel(1, 100), RGB(0, 0, 0));
        if (yBottom + 2 < page.m_cy)
        {
            EXPECT_EQ(page.Pixel(200, yBottom + 2), RGB(255, 255, 255));
        }
        // The job held the window still and silent; afterwards the view is as it was.
        EXPECT_FALSE(m_pView->m_bNotificationsDuringPrint);
        EXPECT_TRUE(m_pView->m_bLockedDuringPrint);
        EXPECT_EQ(CQKVCalendarUtils::GetSpanTotalMinutes(pDayView->GetScaleInterval()), 30);
        EXPECT_EQ(pDayView->GetTopRow(), 5);
        EXPECT_TRUE(Control().IsSendNotificationsEnabled());
        EXPECT_FALSE(Control().IsRedrawLocked());
        page.Save("print-day");
    }
}

// The job gives the screen's rows back as they were asked for, not as its last layout clamped them: a view
// nobody scrolled follows the work-day start, and a row scrolled to stays that row, when the next look shows
// fewer rows than the classic one the job began in.
TEST_F(ControlViewPrint, AfterThePrintTheDayViewKeepsTheRowAskedFor)
{
    CQKVCalendarDayView* pDayView = m_pView->DayView();
    ASSERT_TRUE(pDayView != NULL);
    m_pView->SetWindowPos(NULL, 0, 0, 700, 760, SWP_NOZORDER | SWP_NOACTIVATE);
    const int nStart = pDayView->GetCellNumber(Control().GetCalendarOptions()->m_dtWorkDayStartTime, FALSE);
    auto lastTop = [&] { return pDayView->GetRowCount() - pDayView->GetVisibleRowCount(); };
    const struct
    {
        const char* pszName;
        bool bWorkDayStart;   // else the last row scrolled to
    } cases[] = {{"work-day start", true}, {"scrolled to the end", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Control().SetPaintTheme(3);
        Control().AdjustLayout();
        if (c.bWorkDayStart)
            pDayView->ScrollToWorkDayStart();
        else
            pDayView->ScrollV(pDayView->GetRowCount(), pDayView->GetRowCount());
        Control().AdjustLayout();
        const int nOffice2007 = c.bWorkDayStart ? nStart : lastTop();
        ASSERT_EQ(nOffice2007, pDayView->GetTopRow());
        Control().SetPaintTheme(0);
        Control().AdjustLayout();
        ASSERT_LT(pDayView->GetTopRow(), nOffice2007) << "the classic look shows more rows";
        CDib page(700, 600);
        PrintInto(page);
        Control().SetPaintTheme(3);
        Control().AdjustLayout();
        EXPECT_EQ(nOffice2007, pDayView->GetTopRow());
    }
}

// The hours to print fit whether or not the schedules' header row stands above the all-day area: the
// page shows the row of the last hour, in both looks.
TEST_F(ControlViewPrint, TheLastHourPrintsWithOneScheduleAndWithTwo)
{
    Options()->m_dtPrintFrom.SetTime(6, 0, 0);
    Options()->m_dtPrintTo.SetTime(22, 0, 0);
    Options()->m_bPrintFromToExactly = TRUE;
    Options()->m_bPrintDateHeader = FALSE;
    for (bool bTwo : {false, true})
    {
        if (bTwo)
        {
            ASSERT_TRUE(dm_test::ShowFixedCalendar(&Control()));
        }
        for (int nTheme : {0, 3})
        {
            SCOPED_TRACE(testing::Message() << (bTwo ? "two schedules" : "one schedule") << ", paint theme " << nTheme);
            Control().SetPaintTheme(nTheme);
            m_pView->DayView()->ShowDays(DT(2024, 3, 6), DT(2024, 3, 6));
            Control().Populate();
            ASSERT_EQ(m_pView->DayView()->IsGroupHeaderVisible(), bTwo ? TRUE : FALSE);
            CDib page(700, 600);
            PrintInto(page);
            EXPECT_LE(m_pView->m_nTopRowDuringPrint, m_pView->m_nFirstCellDuringPrint);
            EXPECT_GT(m_pView->m_nTopRowDuringPrint + m_pView->m_nVisibleRowsDuringPrint,
                      m_pView->m_nLastCellDuringPrint)
                << "rows " << m_pView->m_nTopRowDuringPrint << " + " << m_pView->m_nVisibleRowsDuringPrint << ", last "
                << m_pView->m_nLastCellDuringPrint;
        }
    }
}

// The page header and footer take their bands at the top and the bottom, with their fields filled in for
// the page; the calendar and its frame fill what lies between.
TEST_F(ControlViewPrint, TheHeaderAndFooterFrameTheCalendarWithTheirFieldsFilledIn)
{
    Options()->m_bPrintDateHeader = FALSE;
    Options()->m_bPrintFromToExactly = FALSE;
    Options()->GetPageHeader()->m_strFormatString = _T("&w");
    Options()->GetPageFooter()->m_strFormatString = _T("Page &p of &P");
    m_info.SetMaxPage(1);
    CDib page(500, 600);
    PrintInto(page, false);
    CRect rcHeader = m_pView->GetPrintPageHeaderRect(), rcFooter = m_pView->GetPrintPageFooterRect();
    CRect rcCalendar = m_pView->m_rcLastCalendar;
    page.Save("print-header-footer");
    EXPECT_EQ(0, rcHeader.top);
    EXPECT_GT(rcHeader.bottom, 10);
    EXPECT_EQ(600, rcFooter.bottom);
    EXPECT_LT(rcFooter.top, 590);
    EXPECT_EQ(CRect(2, rcHeader.bottom + 2, 498, rcFooter.top - 2), rcCalendar);
    EXPECT_GT(CountInk(page, CRect(0, 0, 500, rcHeader.bottom)), 20) << "the header's text";
    EXPECT_GT(CountInk(page, CRect(0, rcFooter.top, 500, 600)), 20) << "the footer's text";

    // The same page once more, its texts read back.
    std::vector<CString> arTexts;
    for (const TEXT_OUT& text : RecordTexts([&](CDC* pDC) { m_pView->DrawPage(pDC, &m_info, CRect(0, 0, 500, 600)); }))
    {
        if (!text.str.IsEmpty() && !rcCalendar.PtInRect(text.pt))
            arTexts.push_back(text.str);
    }
    m_pView->OnEndPrinting(page.DC(), &m_info);
    EXPECT_EQ((std::vector<CString>{_T("Calendar print test"), _T("Page 1 of 1")}), arTexts);
}

TEST_F(ControlViewPrint, RepaintsOfTheSamePageReuseTheLayoutUntilPrintingEnds)
{
    m_info.m_bPreview = TRUE;
    CDib page(500, 600);
    PrintInto(page, false);
    PrintPage(page);
    PrintPage(page);
    EXPECT_EQ(m_pView->m_nFits, 1);
    EXPECT_EQ(m_pView->m_arPages.size(), 3u);
    CRect rcCalendar = m_pView->m_rcLastCalendar;

    // Another page size is fitted anew.
    CDib smaller(500, 400);
    m_info.m_rectDraw.SetRect(0, 0, 500, 400);
    PrintPage(smaller);
    EXPECT_EQ(m_pView->m_nFits, 2);
    EXPECT_NE(m_pView->m_rcLastCalendar, rcCalendar);
    m_pView->OnEndPrinting(page.DC(), &m_info);
    EXPECT_TRUE(m_pView->GetPrintCalendarRect().IsRectEmpty());

    // A new job starts from nothing.
    PrintInto(page);
    EXPECT_EQ(m_pView->m_nFits, 3);
}

TEST_F(ControlViewPrint, TheDateBandNamesTheShownDays)
{
    CQKVCalendarDayView* pDayView = m_pView->DayView();
    struct CASE
    {
        COleDateTime dtFirst, dtLast;
        int nParts;
        LPCTSTR psz1, psz2, psz3;
    } cases[] = {
        {DT(2024, 3, 6), DT(2024, 3, 6), 1, _T("6 March"), _T(""), _T("Wednesday")},
        {DT(2024, 3, 4), DT(2024, 3, 8), 1, _T("4 March"), _T("8 March"), _T("")},
        {DT(2024, 2, 26), DT(2024, 3, 1), 2, _T("26 February"), _T("1 March"), _T("")},
        {DT(2024, 12, 30), DT(2025, 1, 3), 2, _T("30 December"), _T("3 January"), _T("")},
    };
    for (const CASE& c : cases)
    {
        pDayView->ShowDays(c.dtFirst, c.dtLast);
        COleDateTime dtFirst, dtLast;
        CString str1, str2, str3;
        EXPECT_EQ(m_pView->GetHeaderDates(dtFirst, dtLast, str1, str2, str3), c.nParts) << (LPCTSTR)str1;
        EXPECT_STREQ(str1, c.psz1);
        EXPECT_STREQ(str2, c.psz2);
        EXPECT_STREQ(str3, c.psz3);
        EXPECT_DT(c.dtFirst, dtFirst);
    }

    // The month view names the month of its first week's end, and the month of its last week's start
    // when that is another one.
    Control().SwitchActiveView(3);
    CQKVCalendarMonthView* pMonthView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, Control().GetActiveView());
    ASSERT_TRUE(pMonthView != NULL);
    Control().SetFirstDayOfWeek(2);
    COleDateTime dtFirst, dtLast;
    CString str1, str2, str3;
    pMonthView->GetGrid()->SetBeginDate(DT(2024, 2, 26));   // a Monday
    pMonthView->GetGrid()->SetWeeksCount(5);                 // to Sunday 31 March
    EXPECT_EQ(m_pView->GetHeaderDates(dtFirst, dtLast, str1, str2, str3), 1);
    EXPECT_STREQ(str1, _T("March 2024"));
    EXPECT_STREQ(str2, _T(""));
    pMonthView->GetGrid()->SetWeeksCount(6);   // into April
    EXPECT_EQ(m_pView->GetHeaderDates(dtFirst, dtLast, str1, str2, str3), 2);
    EXPECT_STREQ(str1, _T("March 2024"));
    EXPECT_STREQ(str2, _T("April 2024"));
    EXPECT_DT(DT(2024, 4, 1), dtLast);
}

TEST_F(ControlViewPrint, TheDateBandShowsOneTwoOrThreeMonthCalendars)
{
    CQKVCalendarDayView* pDayView = m_pView->DayView();
    CRect rcMini(0, 0, 0, 0);
    CDib probe(10, 10);
    m_pView->DrawMiniMonth(TRUE, probe.DC(), Options(), DT(2024, 3, 1), rcMini);
    ASSERT_GT(rcMini.Width(), 0);
    int nStep = rcMini.Width() * 11 / 10;

    struct CASE
    {
        COleDateTime dtFirst, dtLast;
        BOOL bNeighbours;
        int nCalendars;
    } cases[] = {
        {DT(2024, 3, 6), DT(2024, 3, 6), TRUE, 3},
        {DT(2024, 3, 4), DT(2024, 3, 8), TRUE, 3},
        {DT(2024, 2, 26), DT(2024, 3, 1), TRUE, 2},
        {DT(2024, 3, 6), DT(2024, 3, 6), FALSE, 1},
    };
    for (const CASE& c : cases)
    {
        pDayView->ShowDays(c.dtFirst, c.dtLast);
        Options()->m_bShowNeighbourMonths = c.bNeighbours;
        CDib page(1000, 700);
        PrintInto(page);
        CRect rcBand = m_pView->m_rcLastDateHeader;
        ASSERT_FALSE(rcBand.IsRectEmpty());
        EXPECT_EQ(rcBand.top, 0);
        EXPECT_EQ(m_pView->m_rcLastCalendar.top, rcBand.bottom + 4);
        EXPECT_GT(page.Count(rcBand, RGB(229, 229, 229)), rcBand.Width() * rcBand.Height() / 2);
        // Calendars stand side by side from the right edge; the space beyond the last is bare.
        for (int i = 0; i <= c.nCalendars; i++)
        {
            CRect rcSlot(rcBand.right - (i + 1) * nStep, rcBand.top + 2, rcBand.right - i * nStep - 2,
                         rcBand.bottom - 2);
            if (i < c.nCalendars)
                EXPECT_GT(CountInk(page, rcSlot), 50) << "calendar " << i << " of " << c.nCalendars;
            else
                EXPECT_EQ(CountInk(page, rcSlot), 0) << "beyond " << c.nCalendars << " calendars";
        }
        page.Save("print-band");
    }
}

// Right to left, the calendar is mirrored within its own rectangle: week numbers at the right, Sunday in
// the rightmost column.
TEST_F(ControlViewPrint, AMonthStartingOnTheFirstDayOfTheWeekFillsFourRowsAndMarksToday)
{
    // February 2015 starts on a Sunday and has 28 days; today is Wednesday the 11th.
    CClockScope clock(2015, 2, 11, 9, 0);
    Control().SetFirstDayOfWeek(1);
    CFont font;
    font.CreateFontIndirect(&Options()->m_lfDateHeaderCalendarFont);
    for (BOOL bRTL : {FALSE, TRUE})
    {
        SCOPED_TRACE(testing::Message() << "RTL " << bRTL);
        Control().ModifyStyleEx(bRTL ? 0 : WS_EX_LAYOUTRTL, bRTL ? WS_EX_LAYOUTRTL : 0);
        CDib dib(300, 300);
        CRect rc(10, 10, 10, 10);
        m_pView->DrawMiniMonth(FALSE, dib.DC(), Options(), DT(2015, 2, 1), rc);
        dib.Save(bRTL ? "mini-month-rtl" : "mini-month");

        CFont* pOld = dib.DC()->SelectObject(&font);
        CSize sz = dib.DC()->GetTextExtent(CString(_T("88")));
        dib.DC()->SelectObject(pOld);
        int nCell = sz.cx * 13 / 10, nRow = sz.cy * 11 / 10, yRows = 10 + sz.cy * 13 / 10 + sz.cy;
        EXPECT_EQ(rc, CRect(10, 10, 10 + 9 * nCell, yRows + 6 * nRow));
        // Where a left-to-right calendar has a part, and where this one has it.
        auto Place = [&](CRect rcPart) {
            return bRTL ? CRect(rc.left + rc.right - rcPart.right, rcPart.top, rc.left + rc.right - rcPart.left,
                                rcPart.bottom)
                        : rcPart;
        };

        for (int r = 0; r < 6; r++)
        {
            CRect rcWeek = Place(CRect(10, yRows + r * nRow, 10 + nCell - 2, yRows + (r + 1) * nRow));
            CRect rcSunday = Place(CRect(10 + nCell + 2, yRows + r * nRow, 10 + 2 * nCell, yRows + (r + 1) * nRow));
            CRect rcSaturday =
                Place(CRect(10 + 7 * nCell + 2, yRows + r * nRow, 10 + 8 * nCell, yRows + (r + 1) * nRow));
            bool bDays = r < 4;
            EXPECT_EQ(CountInk(dib, rcWeek) > 0, bDays) << "week number of row " << r;
            EXPECT_EQ(CountInk(dib, rcSunday) > 0, bDays) << "Sunday of row " << r;
            EXPECT_EQ(CountInk(dib, rcSaturday) > 0, bDays) << "Saturday of row " << r;
        }
        // The 11th: row 1, the Wednesday column, framed in dark grey a tenth of a cell further on.
        int dx = std::max(nCell / 10, 1);
        CRect rcToday = Place(CRect(10 + 4 * nCell + dx, yRows + nRow, 10 + 5 * nCell + dx, yRows + 2 * nRow));
        EXPECT_EQ(dib.Count(CRect(rcToday.left, rcToday.top, rcToday.right, rcToday.top + 1), RGB(82, 82, 82)),
                  rcToday.Width());
        EXPECT_EQ(dib.Count(CRect(rcToday.left, rcToday.top, rcToday.left + 1, rcToday.bottom), RGB(82, 82, 82)),
                  rcToday.Height());
        // The line under the weekday letters and the one beside the week numbers.
        CRect rcDays = Place(CRect(10 + nCell, 0, rc.right, 0));
        int yLine = 10 + sz.cy * 13 / 10 + sz.cy - 1;
        EXPECT_EQ(dib.Pixel(rcDays.left, yLine), RGB(0, 0, 0));
        EXPECT_EQ(dib.Pixel(rcDays.right - 1, yLine), RGB(0, 0, 0));
        EXPECT_EQ(dib.Pixel(bRTL ? rcDays.right - 1 : rcDays.left, rc.bottom - 2), RGB(0, 0, 0));
    }
    Control().ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
}

// Week numbers as the date picker gives them: the week that reaches into January is week 1, not 53.
TEST_F(ControlViewPrint, MiniMonthWeekNumbersRestartInTheWeekThatReachesIntoJanuary)
{
    const struct
    {
        int nYear, nFirstDayOfWeek;
    } cases[] = {{2026, 1}, {2026, 2}, {2027, 1}, {2027, 2}};
    for (const auto& c : cases)
    {
        Control().SetFirstDayOfWeek(c.nFirstDayOfWeek);
        CRect rc(0, 0, 0, 0);
        CDib probe(10, 10);
        m_pView->DrawMiniMonth(TRUE, probe.DC(), Options(), DT(c.nYear, 12, 1), rc);
        int nCellWidth = rc.Width() / 9;
        std::vector<CString> arWeeks;
        for (const TEXT_OUT& text : RecordTexts([&](CDC* pDC) {
                 CRect rcMonth(0, 0, 0, 0);
                 m_pView->DrawMiniMonth(FALSE, pDC, Options(), DT(c.nYear, 12, 1), rcMonth);
             }))
        {
            if (text.pt.x < nCellWidth)   // the week-number column, left of the days
                arWeeks.push_back(text.str);
        }
        EXPECT_EQ((std::vector<CString>{_T("49"), _T("50"), _T("51"), _T("52"), _T("1")}), arWeeks)
            << c.nYear << ", first day " << c.nFirstDayOfWeek;
    }
}

// A right-to-left calendar prints its date band mirrored within the band, wherever the margins put it:
// the texts at the right, the calendars at the left, the earliest month rightmost.
TEST_F(ControlViewPrint, TheDateBandOfARightToLeftCalendarIsMirroredWithinItself)
{
    // A large date and small calendars, so that the date's upper half stands above the calendar.
    Options()->m_lfDateHeaderFont.lfHeight = -60;
    Options()->m_lfDateHeaderCalendarFont.lfHeight = -8;
    m_pView->DayView()->ShowDays(DT(2024, 3, 6), DT(2024, 3, 6));
    CRect rcMini(0, 0, 0, 0);
    CDib probe(10, 10);
    m_pView->DrawMiniMonth(TRUE, probe.DC(), Options(), DT(2024, 3, 1), rcMini);
    const int W = 1000;
    const struct
    {
        int nLeftMargin, nRightMargin;   // thousandths of an inch
    } margins[] = {{0, 0}, {2500, 500}};
    for (const auto& m : margins)
        for (BOOL bRTL : {FALSE, TRUE})
        {
            SCOPED_TRACE(testing::Message() << "left margin " << m.nLeftMargin << ", RTL " << bRTL);
            Control().ModifyStyleEx(bRTL ? 0 : WS_EX_LAYOUTRTL, bRTL ? WS_EX_LAYOUTRTL : 0);
            Options()->m_rcMargins.SetRect(m.nLeftMargin, 0, m.nRightMargin, 0);
            Options()->m_bShowNeighbourMonths = FALSE;
            CDib page(W, 700);
            PrintInto(page);
            page.Save(bRTL ? "print-band-rtl" : "print-band-ltr");
            CRect rcBand = m_pView->m_rcLastDateHeader;
            ASSERT_EQ(rcBand.left, m.nLeftMargin * 96 / 1000);
            // The band stays where it is: filled within, nothing of it beside it.
            EXPECT_GT(page.Count(rcBand, RGB(229, 229, 229)), rcBand.Width() * rcBand.Height() / 2);
            EXPECT_EQ(page.Count(CRect(0, 0, rcBand.left, rcBand.bottom), RGB(229, 229, 229)) +
                          page.Count(CRect(rcBand.right, 0, W, rcBand.bottom), RGB(229, 229, 229)),
                      0);
            int yCalendar = rcBand.top + rcBand.Height() / 2 - rcMini.Height() / 2;
            ASSERT_GE(yCalendar, rcBand.top + 20);
            // The date's upper half, above the calendar: on the reading order's side of the band only.
            int xMiddle = rcBand.CenterPoint().x;
            CRect rcLeft(rcBand.left + 1, rcBand.top + 5, xMiddle, yCalendar);
            CRect rcRight(xMiddle, rcBand.top + 5, rcBand.right - 1, yCalendar);
            EXPECT_GT(CountInk(page, bRTL ? rcRight : rcLeft), 0);
            EXPECT_EQ(CountInk(page, bRTL ? rcLeft : rcRight), 0);
            // Today's frame in the one calendar, at the band's far side.
            CRect rcCalendarSide = bRTL ? CRect(rcBand.left, 0, xMiddle, 700) : CRect(xMiddle, 0, rcBand.right, 700);
            int nFrame = page.Count(CRect(0, 0, W, 700), RGB(82, 82, 82));
            EXPECT_GT(nFrame, 0);
            EXPECT_EQ(page.Count(rcCalendarSide, RGB(82, 82, 82)), nFrame);

            // With the neighbours, the months' titles stand in time order as the calendar reads.
            Options()->m_bShowNeighbourMonths = TRUE;
            std::vector<int> arTitleX(3, -1);
            const LPCTSTR arTitles[] = {_T("February  2024"), _T("March  2024"), _T("April  2024")};
            for (const TEXT_OUT& text : RecordTexts([&](CDC* pDC) {
                     CRect rc(rcBand.left, 0, rcBand.right, 0);
                     m_pView->DrawPageHeader(FALSE, pDC, Options(), rc);
                 }))
                for (int i = 0; i < 3; i++)
                    if (text.str == arTitles[i])
                        arTitleX[i] = text.pt.x;
            ASSERT_GE(*std::min_element(arTitleX.begin(), arTitleX.end()), rcBand.left);
            if (bRTL)
                EXPECT_TRUE(arTitleX[0] > arTitleX[1] && arTitleX[1] > arTitleX[2]);
            else
                EXPECT_TRUE(arTitleX[0] < arTitleX[1] && arTitleX[1] < arTitleX[2]);
        }
    Control().ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
}

TEST_F(ControlViewPrint, BlackAndWhitePagesHoldOnlyGreys)
{
    auto CountColoured = [](CDib& dib) {
        int n = 0;
        for (int y = 0; y < dib.m_cy; y++)
            for (int x = 0; x < dib.m_cx; x++)
            {
                COLORREF clr = dib.Pixel(x, y);
                n += !(GetRValue(clr) == GetGValue(clr) && GetGValue(clr) == GetBValue(clr));
            }
        return n;
    };
    CDib colour(500, 600);
    PrintInto(colour);
    CRect rcBand = m_pView->m_rcLastDateHeader;
    EXPECT_GT(CountColoured(colour), 1000);

    Options()->m_bBlackWhitePrinting = TRUE;
    CDib grey(500, 600);
    PrintInto(grey);
    grey.Save("print-bw");
    EXPECT_EQ(CountColoured(grey), 0);
    // The band is not filled, but the page is still drawn: calendar, band and frame.
    EXPECT_EQ(grey.Count(rcBand, RGB(229, 229, 229)), 0);
    EXPECT_GT(CountInk(grey, m_pView->m_rcLastCalendar), 1000);
    EXPECT_GT(CountInk(grey, rcBand), 100);
}

TEST_F(ControlViewPrint, APrintJobGoesToTheFilePrinterInOneNinetySixthInch)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    CMessageBoxApp app;
    std::wstring strOutput = dm_test::TestPrinterOutputPath();
    ::DeleteFileW(strOutput.c_str());
    Options()->m_rcMargins.SetRect(500, 500, 500, 500);   // half an inch
    Options()->GetPageFooter()->m_strFormatString = _T("&p of &P");

    m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    std::string strPostScript = dm_test::ReadWholeFile(strOutput);
    EXPECT_NE(strPostScript.find("%%Page: 1"), std::string::npos);
    EXPECT_EQ(strPostScript.find("%%Page: 2"), std::string::npos);
    EXPECT_TRUE(app.m_arPrompts.empty());
    // Letter at 300 dpi less the printer's quarter inch: 768 x 1008 units, less the margins.
    ASSERT_EQ(m_pView->m_arPages.size(), 1u);
    EXPECT_EQ(m_pView->m_arPages[0], CRect(48, 48, 720, 960));
    // The calendar below the date band, holding 08:00 to 19:00 at its screen size.
    CRect rcCalendar = m_pView->m_rcLastCalendar;
    EXPECT_GT(rcCalendar.top, 48 + 40);
    EXPECT_LE(rcCalendar.bottom, 960);
    EXPECT_GT(rcCalendar.Height(), 11 * 15);
    EXPECT_TRUE(Control().IsSendNotificationsEnabled());
    EXPECT_FALSE(Control().IsRedrawLocked());
}

TEST_F(ControlViewPrint, ThePreviewShowsThePageAndRepaintsItFromOneLayout)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    CMessageBoxApp app;
    CQKVCalendarDayView* pDayView = m_pView->DayView();
    int nTopRow = pDayView->GetTopRow();
    s_pFrame->SetActiveView(m_pView);
    s_pFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    CPreviewView* pPreview = DYNAMIC_DOWNCAST(CPreviewView, s_pFrame->GetActiveView());
    ASSERT_TRUE(pPreview != NULL);
    EXPECT_TRUE(Control().IsRedrawLocked());

    CRect rcClient;
    pPreview->GetClientRect(&rcClient);
    CDib first(rcClient.Width(), rcClient.Height()), second(rcClient.Width(), rcClient.Height());
    pPreview->OnDraw(first.DC());
    pPreview->OnDraw(second.DC());
    first.Save("preview");
    EXPECT_EQ(m_pView->m_arPages.size(), 2u);
    EXPECT_EQ(m_pView->m_nFits, 1);
    // The page shows the band and the calendar, the same both times.
    CRect rcPage = pPreview->GetPageRect(0);
    EXPECT_GT(CountInk(first, rcPage), 1000);
    EXPECT_GT(first.Count(rcPage, RGB(229, 229, 229)), 100);
    EXPECT_EQ(memcmp(first.Bits(), second.Bits(), (size_t)first.m_cx * first.m_cy * 4), 0);

    s_pFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(s_pFrame->GetActiveView(), m_pView);
    EXPECT_FALSE(Control().IsRedrawLocked());
    EXPECT_TRUE(Control().IsSendNotificationsEnabled());
    EXPECT_EQ(pDayView->GetTopRow(), nTopRow);
    EXPECT_TRUE(app.m_arPrompts.empty());
}

TEST_F(ControlViewPrint, PageSetupEditsTheViewsOptionsAndChoosesTheApplicationsPrinter)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    CMessageBoxApp app;
    auto Orientation = [&app]() {
        PRINTDLG pd = {};
        pd.lStructSize = sizeof(pd);
        if (!app.GetPrinterDeviceDefaults(&pd) || !pd.hDevMode)
            return -1;
        DEVMODE* pMode = (DEVMODE*)::GlobalLock(pd.hDevMode);
        int nOrientation = pMode->dmOrientation;
        ::GlobalUnlock(pd.hDevMode);
        return nOrientation;
    };
    ASSERT_EQ(Orientation(), DMORIENT_PORTRAIT);
    CString strTime = CQKVCalendarUtils::FormatTimeOfDay(7, 30, CQKVCalendarUtils::GetLocaleShortTimeFormat());

    // The user types another start, picks landscape and closes the dialog with the button.
    auto RunPageSetup = [&](int nCloseButton) {
        CDialogDriver driver;
        driver.Script({[&](CWnd* p) {
                           p->SetDlgItemText(QKV_IDC_PRINT_FROM, strTime);
                           CDialogDriver::Click(p, rad2);
                       },
                       [nCloseButton](CWnd* p) { CDialogDriver::Click(p, nCloseButton); }});
        m_pView->OnFilePageSetup();
        EXPECT_EQ(driver.Created(), 1);
    };

    // Cancelled: nothing changes.
    RunPageSetup(IDCANCEL);
    EXPECT_EQ(Options()->m_dtPrintFrom, DT(1899, 12, 30, 8, 0));
    EXPECT_EQ(Orientation(), DMORIENT_PORTRAIT);

    // Accepted: the options take the hours, the application the printer in landscape.
    RunPageSetup(IDOK);
    EXPECT_EQ(Options()->m_dtPrintFrom, DT(1899, 12, 30, 7, 30));
    EXPECT_EQ(Orientation(), DMORIENT_LANDSCAPE);
    EXPECT_TRUE(app.m_arPrompts.empty());
}

// Paper shows the calendar, not the screen's state: a printed month looks the same whatever is selected or
// under the mouse, and shows no sign for a day's hidden events, which paper cannot open (it counts them).
TEST_F(ControlViewPrint, APrintedMonthShowsNoSelectionHotStateOrExpandSign)
{
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&Control()));
    Options()->m_bPrintDateHeader = FALSE;
    for (int nTheme : {2, 3})
    {
        SCOPED_TRACE(nTheme);
        Control().SetPaintTheme(nTheme);
        Control().SwitchActiveView(3);
        CQKVCalendarMonthView* pMonthView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, Control().GetActiveView());
        ASSERT_TRUE(pMonthView != NULL);
        pMonthView->GetGrid()->SetBeginDate(DT(2024, 2, 26));
        pMonthView->GetGrid()->SetWeeksCount(5);
        Control().Populate();
        auto Print = [&](CDib& page) {
            page.DC()->m_bPrinting = TRUE;
            PrintInto(page, false);
            page.DC()->m_bPrinting = FALSE;
        };
        auto DayOf = [&](COleDateTime dt) {
            for (int i = 0; i < pMonthView->GetViewDayCount(); i++)
            {
                if (CQKVCalendarUtils::IsEqualDateTime(pMonthView->GetViewDayDate(i), dt))
                    return pMonthView->GetViewDay(i);
            }
            return (CQKVCalendarMonthViewDay*)NULL;
        };

        pMonthView->SelectDay(DT(2024, 3, 20));
        CDib plain(500, 400);
        Print(plain);
        // The full Monday shows its sign on the screen; on paper its corner holds the count's white box
        // instead (the Office 2007 glyph is tested with its theme).
        CQKVCalendarMonthViewDay* pFull = DayOf(DT(2024, 3, 4));
        ASSERT_TRUE(pFull && pFull->HasHiddenEvents());
        if (nTheme == 2)
        {
            CRect rcSign = pFull->GetExpandSignRect();
            ASSERT_FALSE(rcSign.IsRectEmpty());
            CRect rcInside(rcSign);
            rcInside.DeflateRect(2, 2);
            auto CountWhite = [&](CDib& dib) { return dib.Count(rcInside, RGB(255, 255, 255)); };
            CDib screen(500, 400);
            pMonthView->OnDraw(screen.DC());
            EXPECT_LT(CountWhite(screen), rcInside.Width() * rcInside.Height() / 2) << "the sign on the screen";
            EXPECT_GT(CountWhite(plain), rcInside.Width() * rcInside.Height() / 2) << "the count's box on paper";
        }

        // Selected days and an event, and the mouse over a day's header, change nothing on paper.
        pMonthView->SetSelection(DT(2024, 3, 5), DT(2024, 3, 7), TRUE, 0);
        pMonthView->AddMarkedDay((UINT)(DATE)DT(2024, 3, 14));
        CQKVCalendarMonthViewGroup* pGroup = DayOf(DT(2024, 3, 4))->GetViewGroup(0);
        ASSERT_TRUE(pGroup && pGroup->GetViewEventsCount() > 0);
        pGroup->GetViewEvent(0)->SetSelected(TRUE);
        CPoint ptHot = DayOf(DT(2024, 3, 12))->GetDayRect().TopLeft() + CSize(10, 3);
        Control().ClientToScreen(&ptHot);
        ::SetCursorPos(ptHot.x, ptHot.y);
        CDib marked(500, 400);
        Print(marked);
        EXPECT_EQ(0, memcmp(plain.Bits(), marked.Bits(), 500 * 400 * 4));
        EXPECT_TRUE(pGroup->GetViewEvent(0)->IsSelected()) << "the selection comes back after the print";
        EXPECT_TRUE(pMonthView->GetSelection());
        m_pView->OnEndPrinting(marked.DC(), &m_info);
        pMonthView->UnselectAllEvents();
        pMonthView->ClearSelectedDays();
    }
}

namespace
{
void AddItem(CQKVCalendarData* pProvider, COleDateTime dtStart, int nMinutes, LPCTSTR pszSubject, UINT uSchedule)
{
    CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
    ptrEvent->SetStartTime(dtStart);
    ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 0, nMinutes, 0));
    ptrEvent->SetSubject(pszSubject);
    ptrEvent->SetScheduleID(uSchedule);
    ASSERT_TRUE(pProvider->AddEvent(ptrEvent));
}

CQKVCalendarViewDay* FindViewDay(CQKVCalendarView* pView, COleDateTime dt)
{
    for (int i = 0; pView && i < pView->GetViewDayCount(); i++)
    {
        CQKVCalendarViewDay* pDay = pView->GetViewDay_(i);
        if (pDay && CQKVCalendarUtils::IsEqualDateTime(pDay->GetDayDate(), dt))
            return pDay;
    }
    return NULL;
}

bool IsCount(const CString& str)
{
    return str.GetLength() > 1 && str[0] == _T('+') && _istdigit(str[1]);
}
} // namespace

// Paper can neither open a day nor scroll: a printed day that holds more events than its cell shows says
// how many it leaves out, in the corner where the screen has its expand sign, in every look. The count takes
// its own room: no entry's text runs under its box (the entry beside it is shortened instead). The screen
// keeps its signs and shows no count.
TEST_F(ControlViewPrint, APrintedDayThatHoldsMoreThanFitsSaysHowManyItLeavesOut)
{
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&Control()));
    CQKVCalendarData* pProvider = Control().GetDataProvider();
    ASSERT_TRUE(pProvider != NULL);
    // Nine items on a Thursday the fixed events leave free.
    const COleDateTime dtFull = DT(2024, 3, 14);
    for (int i = 0; i < 9; i++)
    {
        CString strSubject;
        strSubject.Format(_T("Item %d of the early sitting on the budget"), i + 1);
        AddItem(pProvider, dtFull + COleDateTimeSpan(0, 9 + i / 2, (i % 2) * 30, 0), 30, strSubject,
                dm_test::FIXED_SCHEDULE_ANNA);
    }
    Options()->m_bPrintDateHeader = FALSE;
    const struct
    {
        int nTheme, nView;
    } cases[] = {{0, 3}, {2, 3}, {3, 3}, {0, 2}, {3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "paint theme " << c.nTheme << ", view " << c.nView);
        Control().SetPaintTheme(c.nTheme);
        Control().SwitchActiveView(c.nView);
        Control().GetActiveView()->ShowDay(dtFull, FALSE);
        Control().Populate();

        CRect rcDay;
        CTextRecordingDC paper(600, 360);
        paper.m_bPrinting = TRUE;
        PrintOnto(&paper, 600, 360, false);
        if (CQKVCalendarViewDay* pDay = FindViewDay(Control().GetActiveView(), dtFull))
            rcDay = pDay->GetDayRect();
        m_pView->OnEndPrinting(&paper, &m_info);
        ASSERT_FALSE(rcDay.IsRectEmpty());
        int nShown = 0;
        std::vector<CTextRecordingDC::SText> arCounts;
        for (const CTextRecordingDC::SText& text : paper.m_arTexts)
        {
            if (text.strText.Left(4) == _T("Item") && rcDay.PtInRect(text.rc.CenterPoint()))
                nShown++;
            if (IsCount(text.strText))
                arCounts.push_back(text);
        }
        ASSERT_GT(nShown, 0);
        ASSERT_LT(nShown, 9) << "the printed cell must be too small for the nine";
        ASSERT_EQ(arCounts.size(), 1u);
        CString strExpected;
        strExpected.Format(_T("+%d"), 9 - nShown);
        EXPECT_STREQ(arCounts[0].strText, strExpected);
        // In the day's bottom-right corner.
        CRect rcCorner(rcDay.CenterPoint(), rcDay.BottomRight());
        EXPECT_TRUE(rcCorner.PtInRect(arCounts[0].rc.CenterPoint()));
        // The count is drawn in its box; the entries' texts end before it.
        const CRect rcBox = arCounts[0].rc;
        for (const CTextRecordingDC::SText& text : paper.m_arTexts)
        {
            CRect rcCommon;
            if (!IsCount(text.strText) && rcCommon.IntersectRect(text.rc, rcBox))
                ADD_FAILURE() << "\"" << (LPCTSTR)text.strText << "\" at " << text.rc.left << "," << text.rc.top
                              << "-" << text.rc.right << "," << text.rc.bottom << " runs under the count";
        }

        CTextRecordingDC screen(600, 360);
        Control().OnDraw(&screen);
        for (const CTextRecordingDC::SText& text : screen.m_arTexts)
            EXPECT_FALSE(IsCount(text.strText)) << "the screen shows a count: " << (LPCTSTR)text.strText;
    }
}

// A printed day view shows the hours from print-from to print-to: each group says how many of its events
// lie above and below them, at the top and the bottom of its rows, and how many all-day events its all-day
// area has no row for, at that area's bottom; in both looks.
TEST_F(ControlViewPrint, APrintedDayViewCountsTheEventsItLeavesOut)
{
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&Control()));
    CQKVCalendarData* pProvider = Control().GetDataProvider();
    ASSERT_TRUE(pProvider != NULL);
    const COleDateTime dtHours = DT(2024, 3, 15), dtAllDay = DT(2024, 3, 16);
    AddItem(pProvider, dtHours + COleDateTimeSpan(0, 5, 0, 0), 30, _T("Early 1"), dm_test::FIXED_SCHEDULE_ANNA);
    AddItem(pProvider, dtHours + COleDateTimeSpan(0, 6, 0, 0), 30, _T("Early 2"), dm_test::FIXED_SCHEDULE_ANNA);
    for (int i = 0; i < 3; i++)
        AddItem(pProvider, dtHours + COleDateTimeSpan(0, 21, i * 15, 0), 15, _T("Late"), dm_test::FIXED_SCHEDULE_ANNA);
    AddItem(pProvider, dtHours + COleDateTimeSpan(0, 12, 0, 0), 30, _T("Noon"), dm_test::FIXED_SCHEDULE_ANNA);
    for (int i = 0; i < 12; i++)
        AddItem(pProvider, dtAllDay, 24 * 60, _T("Away"), dm_test::FIXED_SCHEDULE_ANNA);
    Options()->m_bPrintDateHeader = FALSE;
    for (int nTheme : {0, 3})
        for (COleDateTime dtDay : {dtHours, dtAllDay})
        {
            SCOPED_TRACE(testing::Message() << "paint theme " << nTheme << ", day " << dtDay.GetDay());
            Control().SetPaintTheme(nTheme);
            m_pView->DayView()->ShowDays(dtDay, dtDay);
            Control().Populate();

            CRect rcTimed, rcAllDay;
            int nAllDayShown = 0;
            std::vector<TEXT_OUT> arCounts;
            for (const TEXT_OUT& text : RecordTexts([&](CDC* pDC) {
                     pDC->m_bPrinting = TRUE;
                     m_info.m_rectDraw.SetRect(0, 0, 600, 400);
                     m_pView->OnBeginPrinting(pDC, &m_info);
                     m_pView->OnPrepareDC(pDC, &m_info);
                     m_pView->OnPrint(pDC, &m_info);
                     CQKVCalendarDayViewDay* pDay = m_pView->DayView()->GetViewDay(0);
                     if (CQKVCalendarDayViewGroup* pAnna = pDay ? pDay->GetViewGroup(0) : NULL)
                     {
                         rcTimed = pAnna->GetTimedEventsRect();
                         rcAllDay = pAnna->GetAllDayEventsRect();
                     }
                     m_pView->OnEndPrinting(pDC, &m_info);
                 }))
            {
                if (IsCount(text.str))
                    arCounts.push_back(text);
                nAllDayShown += text.str.Left(2) == _T("Aw");
            }
            ASSERT_FALSE(rcTimed.IsRectEmpty());
            std::sort(arCounts.begin(), arCounts.end(),
                      [](const TEXT_OUT& a, const TEXT_OUT& b) { return a.pt.y < b.pt.y; });
            if (dtDay == dtHours)
            {
                // Anna's group only: "+2" at the top of its rows, "+3" at their bottom.
                ASSERT_EQ(arCounts.size(), 2u);
                EXPECT_STREQ(arCounts[0].str, _T("+2"));
                EXPECT_STREQ(arCounts[1].str, _T("+3"));
                CRect rcUpper(rcTimed.CenterPoint().x, rcTimed.top, rcTimed.right, rcTimed.top + rcTimed.Height() / 4);
                CRect rcLower(rcTimed.CenterPoint().x, rcTimed.bottom - rcTimed.Height() / 4, rcTimed.right,
                              rcTimed.bottom);
                EXPECT_TRUE(rcUpper.PtInRect(arCounts[0].pt));
                EXPECT_TRUE(rcLower.PtInRect(arCounts[1].pt));
                continue;
            }
            ASSERT_GT(nAllDayShown, 0);
            ASSERT_LT(nAllDayShown, 12) << "the all-day area must be too small for the twelve";
            ASSERT_EQ(arCounts.size(), 1u);
            CString strExpected;
            strExpected.Format(_T("+%d"), 12 - nAllDayShown);
            EXPECT_STREQ(arCounts[0].str, strExpected);
            EXPECT_TRUE(CRect(rcAllDay.CenterPoint(), rcAllDay.BottomRight()).PtInRect(arCounts[0].pt));
        }
}

// Paper's count of the events after the printed hours keeps clear of the event beside it: an event in the last
// printed row ends its texts, and in the Office 2007 look its icons, before the "+3" box in the rows' bottom-right
// corner, as the screen keeps its expand sign clear of it, for an event of one row and one of two.
TEST_F(ControlViewPrint, APrintedDayViewsCountKeepsClearOfTheEventBesideIt)
{
    CQKVCalendarData* pProvider = Control().GetDataProvider();
    ASSERT_TRUE(pProvider != NULL);
    const COleDateTime dtDay = DT(2024, 3, 15), dtPrintEnd = dtDay + COleDateTimeSpan(0, 19, 0, 0);
    for (int i = 0; i < 3; i++)
        AddItem(pProvider, dtDay + COleDateTimeSpan(0, 21, i * 15, 0), 15, _T("Late"), 0);
    CQKVCalendarEventPtr ptrLast = pProvider->CreateNewEvent();
    ptrLast->SetSubject(_T("Private talk on the budget of the early sitting and its many items"));
    ptrLast->SetStartTime(dtPrintEnd - COleDateTimeSpan(0, 0, 30, 0));
    ptrLast->SetEndTime(dtPrintEnd);
    ASSERT_TRUE(pProvider->AddEvent(ptrLast));
    Options()->m_bPrintDateHeader = FALSE;
    // One page of the day into pixels, with the texts drawn and their rectangles.
    auto print = [&](BOOL bPrivate, CDib& page, std::vector<CTextRecordingDC::SText>& texts) {
        ptrLast->SetPrivate(bPrivate);
        ASSERT_TRUE(pProvider->ChangeEvent(ptrLast));
        Control().Populate();
        CTextRecordingDC paper(page.m_cx, page.m_cy);
        paper.m_bPrinting = TRUE;
        paper.FillSolidRect(0, 0, page.m_cx, page.m_cy, RGB(255, 255, 255));
        PrintOnto(&paper, page.m_cx, page.m_cy);
        page.DC()->BitBlt(0, 0, page.m_cx, page.m_cy, &paper, 0, 0, SRCCOPY);
        texts = paper.m_arTexts;
    };
    const struct
    {
        int nTheme, nMinutes;
    } cases[] = {{0, 30}, {3, 30}, {3, 60}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "paint theme " << c.nTheme << ", " << c.nMinutes << " minutes");
        ptrLast->SetStartTime(dtPrintEnd - COleDateTimeSpan(0, 0, c.nMinutes, 0));
        Control().SetPaintTheme(c.nTheme);
        m_pView->DayView()->ShowDays(dtDay, dtDay);
        CDib plain(700, 900), marked(700, 900);
        std::vector<CTextRecordingDC::SText> texts, textsMarked;
        print(FALSE, plain, texts);
        print(TRUE, marked, textsMarked);
        ASSERT_EQ(30, m_pView->m_nScaleDuringPrint) << "the rows of half hours";
        CRect rcBox;
        for (const auto& text : texts)
            if (IsCount(text.strText))
                rcBox = text.rc;
        ASSERT_FALSE(rcBox.IsRectEmpty()) << "no count";
        for (const auto& text : textsMarked)
        {
            CRect rcCommon;
            if (!IsCount(text.strText) && rcCommon.IntersectRect(text.rc, rcBox))
                ADD_FAILURE() << "\"" << (LPCTSTR)text.strText << "\" runs under the count";
        }
        if (c.nTheme != 3)
            continue;
        // The look's private icon: what the marked page has and the plain one has not.
        CRect rcIcon(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = 0; y < plain.m_cy; y++)
            for (int x = 0; x < plain.m_cx; x++)
                if (plain.Pixel(x, y) != marked.Pixel(x, y))
                    rcIcon.UnionRect(rcIcon.left == INT_MAX ? CRect(x, y, x + 1, y + 1) : rcIcon, CRect(x, y, x + 1, y + 1));
        ASSERT_NE(INT_MAX, rcIcon.left) << "no icon";
        EXPECT_LE(rcIcon.right, rcBox.left) << "the icon reaches from " << rcIcon.left << " to " << rcIcon.right
                                            << ", the count's box from " << rcBox.left;
    }
}

// A printed month cell is narrower than the screen's: an entry's time and its reminder, recurrence and
// meeting icons come first, and the subject gets only the room they leave (here none), as on screen.
TEST_F(ControlViewPrint, AnOffice2000PrintedEntryWithThreeIconsGivesItsSubjectTheRoomLeft)
{
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&Control()));
    CQKVCalendarData* pProvider = Control().GetDataProvider();
    ASSERT_TRUE(pProvider != NULL);
    CQKVCalendarEventPtr ptrSeries = pProvider->CreateNewEvent();
    ASSERT_TRUE(ptrSeries->MakeEventAsRecurrence());
    CQKVCalendarRecurrencePattern* pPattern = ptrSeries->GetRecurrencePattern();
    pPattern->SetStartTime(DT(1899, 12, 30, 10, 0));
    pPattern->SetDurationMinutes(60);
    QKV_CALENDAR_PATTERN_OPTIONS daily = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    pPattern->SetRecurrenceOptions(daily);
    pPattern->SetPatternStartDate(DT(2024, 3, 19));
    pPattern->SetEndAfterOccurrences(3);
    ptrSeries->SetSubject(_T("Budget review"));
    ptrSeries->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
    ptrSeries->SetReminder(TRUE);
    ptrSeries->SetMeeting(TRUE);
    ptrSeries->UpdateStartEndFromPattern();
    ASSERT_TRUE(pProvider->AddEvent(ptrSeries));

    Options()->m_bPrintDateHeader = FALSE;
    Control().SetPaintTheme(0);
    Control().SwitchActiveView(3);
    Control().GetActiveView()->ShowDay(DT(2024, 3, 20), FALSE);
    Control().Populate();
    // A portrait page's width: cells of 85 units. The subjects are where this page and the same page with
    // blank subjects differ.
    std::vector<CRect> arDays;
    auto Print = [&](CDib& page) {
        page.DC()->m_bPrinting = TRUE;
        PrintInto(page, false);
        arDays.clear();
        for (int nDay = 19; nDay <= 21; nDay++)
            if (CQKVCalendarViewDay* pDay = FindViewDay(Control().GetActiveView(), DT(2024, 3, nDay)))
                arDays.push_back(pDay->GetDayRect());
        m_pView->OnEndPrinting(page.DC(), &m_info);
    };
    CDib named(600, 500), blank(600, 500);
    Print(named);
    ptrSeries->SetSubject(_T(""));
    ASSERT_TRUE(pProvider->ChangeEvent(ptrSeries));
    Control().Populate();
    Print(blank);
    named.Save("print-three-icons");
    ASSERT_EQ(arDays.size(), 3u);

    for (const CRect& rcDay : arDays)
    {
        int nDiffer = 0, nInk = 0;
        for (int y = rcDay.top; y < rcDay.bottom; y++)
            for (int x = rcDay.left; x < rcDay.right; x++)
            {
                nDiffer += named.Pixel(x, y) != blank.Pixel(x, y);
                nInk += named.Pixel(x, y) != RGB(255, 255, 255);
            }
        EXPECT_EQ(0, nDiffer) << "no room is taken from the icons for the subject, cell at " << rcDay.left;
        EXPECT_GT(nInk, 0) << "the time and icons are printed";
    }
}

// A black-and-white page is the colour page turned grey: drawn as paper as well, with no selection and with
// the count of the events a full day leaves out instead of the screen's sign. (The classic looks: the Office
// 2007 look places its borders by the mapping mode, which the grey page's bitmap does not share.)
TEST_F(ControlViewPrint, ABlackAndWhitePageIsTheColourPageInGreys)
{
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&Control()));
    Options()->m_bPrintDateHeader = FALSE;
    Control().SwitchActiveView(3);
    CQKVCalendarMonthView* pMonthView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, Control().GetActiveView());
    ASSERT_TRUE(pMonthView != NULL);
    pMonthView->GetGrid()->SetBeginDate(DT(2024, 2, 26));
    pMonthView->GetGrid()->SetWeeksCount(5);
    for (int nTheme : {0, 2})
    {
        SCOPED_TRACE(nTheme);
        Control().SetPaintTheme(nTheme);
        Control().Populate();
        pMonthView->SelectDay(DT(2024, 3, 20));
        auto Print = [&](CDib& page, BOOL bBlackWhite) {
            Options()->m_bBlackWhitePrinting = bBlackWhite;
            page.DC()->m_bPrinting = TRUE;
            PrintInto(page);
        };
        CDib colour(500, 400), grey(500, 400);
        Print(colour, FALSE);
        Print(grey, TRUE);
        grey.Save("print-bw-month");
        CQKVImageManager::ApplyBlackWhiteEffect(colour.DC()->GetSafeHdc(), CRect(0, 0, 500, 400),
                                                Options()->m_nBlackWhiteContrast);
        EXPECT_EQ(0, memcmp(colour.Bits(), grey.Bits(), 500 * 400 * 4));
    }
}

namespace
{
CQKVCalendarTimeLineView* ShowTimeLineWeeks(CQKVCalendarControl& control)
{
    // From the week view the timeline starts a week before today (6 March) on its week scale.
    control.SwitchActiveView(2);
    control.ToggleTimelineMode();
    control.AdjustLayout();
    return DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, control.GetActiveView());
}
} // namespace

// The printed timeline shows the whole days its window shows across the page's width, whatever the page's
// width: no event of those days goes missing or runs past the page's edge, and the date band names their
// months. Only a page with less than a pixel a day keeps today among the fewer days it shows. Afterwards the
// window shows what it showed.
TEST_F(ControlViewPrint, APrintedTimelineShowsTheWindowsWholeDaysUnderTheirMonths)
{
    CQKVCalendarData* pProvider = Control().GetDataProvider();
    ASSERT_TRUE(pProvider != NULL);
    const struct
    {
        COleDateTime dtStart;
        LPCTSTR pszSubject;
    } events[] = {
        {DT(2024, 2, 28, 9), _T("First day")},
        {DT(2024, 3, 6, 12), _T("Private lunch")},
        {DT(2024, 3, 6, 19), _T("Evening class")},
        {DT(2024, 3, 7, 20), _T("Late call with a long subject")},
    };
    for (const auto& e : events)
        AddItem(pProvider, e.dtStart, 60, e.pszSubject, 0);
    CQKVCalendarTimeLineView* pTimeLine = ShowTimeLineWeeks(Control());
    ASSERT_TRUE(pTimeLine != NULL);
    ASSERT_EQ(pTimeLine->GetTimeScaleID(), 2);
    // 700 pixels at 86 a day: 28 February to 7 March, the last day in part.
    const COleDateTime dtScreenStart = pTimeLine->GetStartViewDate();
    EXPECT_DT(DT(2024, 2, 28), dtScreenStart);
    ASSERT_EQ(pTimeLine->GetViewRect().Width(), 700);
    CQKVCalendarTLV_TimeScaleParams* pParams = pTimeLine->GetTimeScale()->GetTimeScaleParams();
    const int nScreenWidth = pParams->GetScaleIntervalWidth();

    const COleDateTime dtToday = DT(2024, 3, 6), dtScreenLast = DT(2024, 3, 7);
    const struct
    {
        int cx;
        bool bAll;              // all of the window's days, else fewer around the day kept
        COleDateTime dtSelect;  // the day selected, when one is
    } cases[] = {{400, true, {}}, {1100, true, {}}, {80, true, {}}, {10, false, {}}, {10, false, DT(2024, 2, 29)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.cx << " wide, " << ((DATE)c.dtSelect ? "a day" : "none")
                                        << " selected");
        if ((DATE)c.dtSelect)
            pTimeLine->SetSelection(c.dtSelect, c.dtSelect + COleDateTimeSpan(1, 0, 0, 0), TRUE, 0);
        const COleDateTime dtKept = (DATE)c.dtSelect ? c.dtSelect : dtToday;
        CTextRecordingDC paper(c.cx, 500);
        paper.m_bPrinting = TRUE;
        PrintOnto(&paper, c.cx, 500, false);
        CRect rcCalendar = m_pView->GetPrintCalendarRect(), rcBand = m_pView->GetPrintDateHeaderRect();
        COleDateTime dtFirst = pTimeLine->GetStartViewDate();
        // The days are laid out in whole pixels a day, and that width is stretched over the calendar's.
        COleDateTime dtEnd =
            dtFirst + COleDateTimeSpan((double)pParams->GetTimePerPixel() * pTimeLine->GetViewRect().Width());
        m_pView->OnEndPrinting(&paper, &m_info);

        // Whole days, from a day's start to a day's end, across the page.
        EXPECT_DT(CQKVCalendarUtils::ResetTime(dtFirst), dtFirst);
        COleDateTime dtLast = CQKVCalendarUtils::ResetTime(dtEnd - COleDateTimeSpan(0, 1, 0, 0));
        EXPECT_NEAR((double)dtEnd, (double)(dtLast + COleDateTimeSpan(1, 0, 0, 0)), 1.0 / 24);
        int nDays = (int)((double)(dtLast - dtFirst) + 0.5) + 1;
        EXPECT_EQ(c.cx - 4, rcCalendar.Width());
        if (c.bAll)
        {
            EXPECT_DT(DT(2024, 2, 28), dtFirst);
            EXPECT_DT(dtScreenLast, dtLast);
        }
        else
        {
            EXPECT_LT(nDays, 9);
            EXPECT_GE(dtFirst, DT(2024, 2, 28));
            EXPECT_LE(dtLast, dtScreenLast);
            EXPECT_TRUE(dtFirst <= dtKept && dtKept <= dtLast);
        }

        for (const auto& e : events)
        {
            if (e.dtStart < dtFirst || e.dtStart >= dtLast + COleDateTimeSpan(1, 0, 0, 0))
                continue;
            auto it = std::find_if(paper.m_arTexts.begin(), paper.m_arTexts.end(),
                                   [&](const CTextRecordingDC::SText& text) { return text.strText == e.pszSubject; });
            ASSERT_TRUE(it != paper.m_arTexts.end()) << (LPCTSTR)e.pszSubject << " is not on the page";
            EXPECT_GE(it->rc.left, rcCalendar.left) << (LPCTSTR)e.pszSubject;
            EXPECT_LE(it->rc.right, rcCalendar.right) << (LPCTSTR)e.pszSubject << " runs past the page's edge";
        }
        // The band's texts name the printed months (its month calendars are titled "March  2024").
        std::vector<CString> arBand;
        for (const CTextRecordingDC::SText& text : paper.m_arTexts)
            if (rcBand.PtInRect(text.rc.TopLeft()))
                arBand.push_back(text.strText);
        auto InBand = [&](LPCTSTR psz) {
            return std::find(arBand.begin(), arBand.end(), CString(psz)) != arBand.end();
        };
        // A band of a few pixels has no room for its texts, and one of 80 none for the month calendars.
        if (c.cx >= 80)
        {
            EXPECT_EQ(InBand(_T("February 2024 -")), dtFirst.GetMonth() == 2);
            EXPECT_TRUE(InBand(_T("March 2024")));
        }
        EXPECT_EQ(InBand(_T("March  2024")), c.cx >= 400);
        for (const CString& str : arBand)
            EXPECT_EQ(str.Find(_T("1899")), -1) << (LPCTSTR)str;

        EXPECT_DT(dtScreenStart, pTimeLine->GetStartViewDate());
        EXPECT_EQ(pParams->GetScaleIntervalWidth(), nScreenWidth);
    }

    // Without compact events a bar that began days before keeps its subject in sight: on the screen at
    // the window's left, on paper at the page's (here an inch in).
    Control().GetCalendarOptions()->m_bTimelineCompactEvents = FALSE;
    Options()->m_rcMargins.SetRect(1000, 0, 0, 0);
    AddItem(pProvider, DT(2024, 2, 25, 20), 3 * 24 * 60, _T("Trade fair"), 0);
    Control().Populate();
    CTextRecordingDC paper(600, 500);
    paper.m_bPrinting = TRUE;
    PrintOnto(&paper, 600, 500);
    CRect rcCalendar = m_pView->m_rcLastCalendar;
    ASSERT_EQ(rcCalendar.left, 96 + 2);
    auto it = std::find_if(paper.m_arTexts.begin(), paper.m_arTexts.end(),
                           [&](const CTextRecordingDC::SText& text) { return text.strText == _T("Trade fair"); });
    ASSERT_TRUE(it != paper.m_arTexts.end());
    EXPECT_EQ(it->rc.left, rcCalendar.left);
    EXPECT_LE(it->rc.right, rcCalendar.right);
}

// The month scale's days may reach into a third month: the band names the first and the last, and shows
// all three months' calendars in their order.
TEST_F(ControlViewPrint, APrintedTimelineAcrossThreeMonthsShowsTheirCalendars)
{
    // From the month view the timeline starts eleven days before today; 1200 pixels at 30 a day reach
    // into April.
    m_pView->SetWindowPos(NULL, 0, 0, 1200, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    Control().SwitchActiveView(3);
    Control().ToggleTimelineMode();
    Control().AdjustLayout();
    CQKVCalendarTimeLineView* pTimeLine = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, Control().GetActiveView());
    ASSERT_TRUE(pTimeLine != NULL);
    ASSERT_EQ(pTimeLine->GetTimeScaleID(), 3);

    std::vector<CString> arTexts, arTitles;
    PrintDateBandTexts(arTexts, arTitles);
    EXPECT_EQ(arTexts, (std::vector<CString>{_T("February 2024 -"), _T("April 2024")}));
    // Drawn from the right edge leftwards.
    EXPECT_EQ(arTitles, (std::vector<CString>{_T("April  2024"), _T("March  2024"), _T("February  2024")}));
}

// A month view whose grid runs from one month to the month after the next shows the first and the last
// month's calendars only, as a range across two months does.
TEST_F(ControlViewPrint, AMonthGridAcrossThreeMonthsShowsTheFirstAndTheLastCalendar)
{
    Control().SwitchActiveView(3);
    CQKVCalendarMonthView* pMonthView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, Control().GetActiveView());
    ASSERT_TRUE(pMonthView != NULL);
    Control().SetFirstDayOfWeek(2);
    pMonthView->GetGrid()->SetWeeksCount(6);
    pMonthView->ShowDay(DT(2021, 1, 27), TRUE);   // the week from Monday 25 January ends on the 31st
    EXPECT_DT(DT(2021, 3, 1), pMonthView->GetViewDayDate(35));   // the sixth starts on 1 March

    std::vector<CString> arTexts, arTitles;
    PrintDateBandTexts(arTexts, arTitles);
    EXPECT_EQ(arTexts, (std::vector<CString>{_T("January 2021 -"), _T("March 2021")}));
    EXPECT_EQ(arTitles, (std::vector<CString>{_T("March  2021"), _T("January  2021")}));
}

// Paper shows the timeline's scale as the screen does, the markers after the month labels included; the
// selected event is not marked on paper, since the control sets the selection aside while it prints.
TEST_F(ControlViewPrint, APrintedTimelineKeepsItsScaleAndLeavesOutTheSelection)
{
    AddItem(Control().GetDataProvider(), DT(2024, 3, 4, 9), 24 * 60, _T("Selected"), 0);
    CQKVCalendarTimeLineView* pTimeLine = ShowTimeLineWeeks(Control());
    ASSERT_TRUE(pTimeLine != NULL);
    CQKVCalendarTimeLineViewGroup* pGroup = pTimeLine->GetGroup(0);
    ASSERT_TRUE(pGroup != NULL && pGroup->GetViewEventsCount() == 1);
    ASSERT_TRUE(pTimeLine->SelectViewEvent(pGroup->GetViewEvent(0), TRUE));
    CRect rcView = pTimeLine->GetViewRect(), rcScale = pTimeLine->GetTimeScale()->GetRect();
    ASSERT_GT(rcScale.Height(), 0);
    CDib screen(rcView.right, rcView.bottom), paper(rcView.right, rcView.bottom);
    paper.DC()->m_bPrinting = TRUE;
    Control().OnDraw(screen.DC());
    Control().OnDraw(paper.DC());
    paper.Save("print-timeline");
    int nDiffer = 0, nInk = 0;
    for (int y = rcScale.top; y < rcScale.bottom; y++)
        for (int x = rcScale.left; x < rcScale.right; x++)
        {
            nDiffer += screen.Pixel(x, y) != paper.Pixel(x, y);
            nInk += IsInk(paper.Pixel(x, y));
        }
    EXPECT_EQ(0, nDiffer);
    EXPECT_GT(nInk, 0);
    CRect rcRows(rcView.left, rcScale.bottom, rcView.right, rcView.bottom);
    COLORREF clrSelected = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(screen.Count(rcRows, clrSelected), 100);
    EXPECT_EQ(paper.Count(rcRows, clrSelected), 0);
    EXPECT_TRUE(pGroup->GetViewEvent(0)->IsSelected()) << "the selection comes back after printing";
}

// An Office 2007 bar that runs on before and after the printed day carries an arrow at each end. On paper
// each arrow is what the screen shows, a small black triangle on the bar's colour; a page that cannot key
// out the picture's background would print a black square instead.
TEST_F(ControlViewPrint, AnOffice2007BarsArrowsPrintAsTheScreenShowsThem)
{
    ASSERT_TRUE(dm_test::ShowFixedCalendar(&Control()));
    CQKVCalendarData* pProvider = Control().GetDataProvider();
    ASSERT_TRUE(pProvider != NULL);
    AddItem(pProvider, DT(2024, 3, 5), 3 * 24 * 60, _T("Away"), dm_test::FIXED_SCHEDULE_ANNA);
    Options()->m_bPrintDateHeader = FALSE;
    Control().SetPaintTheme(3);
    m_pView->DayView()->ShowDays(DT(2024, 3, 6), DT(2024, 3, 6));
    Control().Populate();

    // The two arrows' cells, 9 pixels square, as the bar lies in the current layout.
    auto ArrowCells = [&]() {
        std::vector<CRect> arCells;
        CQKVCalendarDayViewDay* pDay = m_pView->DayView()->GetViewDay(0);
        for (int g = 0; pDay && g < pDay->GetViewGroupsCount(); g++)
        {
            CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroup(g);
            CQKVCalendarDayViewEvent* pBar = FindViewEvent(pGroup, _T("Away"));
            if (!pBar)
                continue;
            CRect rcMax = pBar->GetEventMaxRect(), rcEvent = pBar->GetEventRect();
            int nTop = rcEvent.top + rcEvent.Height() / 2 - 4;
            arCells.push_back(CRect(rcMax.left + 5, nTop, rcMax.left + 14, nTop + 9));
            arCells.push_back(CRect(rcMax.right - 14, nTop, rcMax.right - 5, nTop + 9));
        }
        return arCells;
    };
    CDib paper(600, 400);
    paper.DC()->m_bPrinting = TRUE;
    PrintInto(paper, false);
    std::vector<CRect> arPaper = ArrowCells();
    m_pView->OnEndPrinting(paper.DC(), &m_info);
    paper.Save("print-2007-arrows");
    CRect rcClient;
    Control().GetClientRect(&rcClient);
    CDib screen(rcClient.Width(), rcClient.Height());
    Control().OnDraw(screen.DC());
    std::vector<CRect> arScreen = ArrowCells();
    ASSERT_EQ(arPaper.size(), 2u);
    ASSERT_EQ(arScreen.size(), 2u);

    for (size_t i = 0; i < 2; i++)
    {
        SCOPED_TRACE(i == 0 ? "left arrow" : "right arrow");
        int nInk = 0, nDiffer = 0;
        for (int y = 0; y < 9; y++)
            for (int x = 0; x < 9; x++)
            {
                bool bInk = IsInk(paper.Pixel(arPaper[i].left + x, arPaper[i].top + y));
                nInk += bInk;
                nDiffer += bInk != IsInk(screen.Pixel(arScreen[i].left + x, arScreen[i].top + y));
            }
        EXPECT_GT(nInk, 3) << "the triangle";
        EXPECT_LT(nInk, 9 * 9 / 2) << "a black square";
        EXPECT_EQ(nDiffer, 0);
    }
}

// Two days in part on the screen's day scale (half hours 31 pixels wide, from 14:00 to past midnight) print
// whole, side by side across the page: the scale's band reaches the calendar's right edge, and the half hours,
// too narrow on paper for their labels, are printed as hours. The screen's scale comes back afterwards.
TEST_F(ControlViewPrint, APrintedDayScaleTimelineShowsTheScreensDaysWholeAcrossThePage)
{
    Control().SwitchActiveView(0);
    Control().ToggleTimelineMode();
    Control().AdjustLayout();
    CQKVCalendarTimeLineView* pTimeLine = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, Control().GetActiveView());
    ASSERT_TRUE(pTimeLine != NULL);
    ASSERT_EQ(1, pTimeLine->GetTimeScaleID());
    pTimeLine->SetStartViewDate(DT(2024, 3, 6, 14));
    Control().AdjustLayout();
    CQKVCalendarTLV_TimeScaleParams* pParams = pTimeLine->GetTimeScale()->GetTimeScaleParams();
    ASSERT_EQ(31, pParams->GetScaleIntervalWidth());
    Options()->m_bPrintDateHeader = FALSE;

    CDib page(760, 400);
    PrintInto(page, false);
    const CRect rcCalendar = m_pView->GetPrintCalendarRect();
    const COleDateTime dtFirst = pTimeLine->GetStartViewDate();
    const COleDateTime dtEnd =
        dtFirst + COleDateTimeSpan((double)pParams->GetTimePerPixel() * pTimeLine->GetViewRect().Width());
    int nUnit = 0, nCount = 0;
    pParams->GetScaleIntervalUnit(nUnit, nCount);
    const CRect rcScale = pTimeLine->GetTimeScale()->GetRect();
    m_pView->OnEndPrinting(page.DC(), &m_info);

    EXPECT_DT(DT(2024, 3, 6), dtFirst);
    EXPECT_NEAR((double)DT(2024, 3, 8), (double)dtEnd, 1.0 / 24) << "both days, whole";
    EXPECT_EQ(qkvCalendarTLV_Minute, nUnit);
    EXPECT_EQ(60, nCount);
    EXPECT_EQ(756, rcCalendar.Width());
    const COLORREF clrBand = RGB(224, 224, 224);
    const int yBand = rcScale.top + 2;
    EXPECT_EQ(clrBand, page.Pixel(rcCalendar.left + 2, yBand));
    EXPECT_EQ(clrBand, page.Pixel(rcCalendar.right - 2, yBand)) << "the band ends short of the calendar's edge";

    EXPECT_DT(DT(2024, 3, 6, 14), pTimeLine->GetStartViewDate());
    pParams->GetScaleIntervalUnit(nUnit, nCount);
    EXPECT_EQ(30, nCount);
    EXPECT_EQ(31, pParams->GetScaleIntervalWidth());
}
