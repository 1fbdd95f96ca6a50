// The caption bar: its window (class, non-client border, capture), the theme's minimum sizes and layout
// at odd sizes, the clicks on the parts and what they do to the calendar control, the notifications
// around a click, the date buttons in every view, the space bar, the mouse-leave timer, the date-range
// label in the three date orders and the classic, Windows-themed and Office 2007 looks.
#include "calendar_view_support.h"

#include "calendar/captionbar/QKVCalendarCaptionBarControl.h"
#include "calendar/captionbar/QKVCalendarCaptionBarTheme.h"
#include "common/QKVDrawHelpers.h"

#include <framework/Gdi.h>

using namespace calendar_test;

namespace
{
typedef CQKVCalendarCaptionBarTheme CTheme;
typedef CQKVCalendarCaptionBarThemePart CPart;

const LCID LCID_EN_US = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

// A test control whose work week, month and week shown as days come as test views of those kinds,
// and which records the views it was asked for.
class CBarCalendar : public CTestControl
{
public:
    ~CBarCalendar() override
    {
        for (CQKVCalendarView* pView : {m_pWorkWeekView, m_pFullWeekView})
            if (pView)
                pView->InternalRelease();
    }
    void SwitchActiveView(int eViewType) override
    {
        m_arSwitches.push_back(eViewType);
        BOOL bWeekAsDays = (eViewType == qkvCalendarWeekView || eViewType == qkvCalendarFullWeekView) &&
                           IsWeekViewAsDays();
        if (eViewType != qkvCalendarWorkWeekView && eViewType != qkvCalendarMonthView && !bWeekAsDays)
        {
            CTestControl::SwitchActiveView(eViewType);
            return;
        }
        COleDateTime dtShow = CQKVCalendarUtils::GetCurrentDateTime();
        if (CQKVCalendarView* pOld = GetActiveView())
            pOld->GetSelection(&dtShow);
        dtShow = CQKVCalendarUtils::ResetTime(dtShow);
        if (eViewType == qkvCalendarWorkWeekView && !m_pWorkWeekView)
            m_pWorkWeekView = new CTestView(this, qkvCalendarWorkWeekView, 5);
        if (bWeekAsDays && !m_pFullWeekView)
            m_pFullWeekView = new CTestView(this, qkvCalendarFullWeekView, 7);
        CQKVCalendarView* pView = eViewType == qkvCalendarMonthView ? GetMonthView()
                                  : bWeekAsDays                     ? m_pFullWeekView
                                                                    : m_pWorkWeekView;
        SetActiveView(pView);
        pView->ResetSelection();
        pView->ShowDay(dtShow, TRUE);
        pView->SetSelection(dtShow, dtShow + COleDateTimeSpan(1, 0, 0, 0), TRUE);
    }
    int ViewType() { return GetActiveView() ? GetActiveView()->GetViewType() : -1; }

    std::vector<int> m_arSwitches;
    CQKVCalendarView* m_pWorkWeekView = NULL;
    CQKVCalendarView* m_pFullWeekView = NULL;
};

// Sets the cancelling flag of 10668 for one part.
class CClickCanceller : public CQKVNotifySink
{
public:
    CClickCanceller(CQKVNotifyConnection* pConnection, int nPartID) : m_nPartID(nPartID)
    {
        Advise(pConnection, QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK);
    }
    void OnEvent(QKV_NOTIFY_CODE /*dwCode*/, WPARAM wParam, LPARAM lParam, DWORD) override
    {
        if ((int)wParam == m_nPartID)
            *(BOOL*)lParam = TRUE;
    }
    int m_nPartID;
};

// A bar of 600 x 70 client pixels over a calendar control in the day view, both children of one host
// (made once: the date buttons take the keyboard focus, which activates it).
class CaptionBar : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pHost = new CHostWindow(700, 400); }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }

    CaptionBar() : m_clock(2024, 3, 5, 10, 0), m_locale(LCID_EN_US)
    {
        m_calendar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 600, 300), s_pHost, 1);
        m_calendar.SwitchActiveView(qkvCalendarDayView);
        m_calendar.m_arSwitches.clear();
        m_bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 71), s_pHost, 101);
        Theme()->SetCalendarControl(&m_calendar);
    }

    CTheme* Theme() { return m_bar.GetTheme(); }
    CPart* Part(int nID) { return Theme()->GetPart(nID); }
    CRect Rect(int nID) { return Part(nID)->GetRect(); }
    void Press(CPoint pt) { m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
    void Release(CPoint pt) { m_bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)); }
    void Click(int nID)
    {
        CPoint pt = Rect(nID).CenterPoint();
        Press(pt);
        Release(pt);
    }
    // The checked parts among the view buttons and the options, as a bit set of their ids.
    int Checked()
    {
        int nBits = 0;
        for (int i = 0; i < Theme()->GetPartCount(); i++)
            if (Theme()->GetPartAt(i)->IsChecked() && Theme()->GetPartAt(i)->IsVisible())
                nBits |= Theme()->GetPartAt(i)->GetPartID();
        return nBits & ~qkvCalendarCaptionBar_ExpandButton;
    }
    int ShownOptions()
    {
        int nBits = 0;
        for (int nID : {qkvCalendarCaptionBar_ShowWorkWeek, qkvCalendarCaptionBar_ShowFullWeek,
                        qkvCalendarCaptionBar_MultiColumnsButton, qkvCalendarCaptionBar_TimelineButton})
            nBits |= Part(nID)->IsVisible() ? nID : 0;
        return nBits;
    }
    COleDateTime SelectionBegin()
    {
        COleDateTime dt;
        m_calendar.GetActiveView()->GetSelection(&dt);
        return dt;
    }
    // The bar's picture in a look, drawn by the theme.
    void DrawLook(CDib& dib, int nPaintTheme)
    {
        Theme()->SetPaintTheme(nPaintTheme);
        Theme()->Draw(dib.DC());
    }

    static CHostWindow* s_pHost;
    CClockScope m_clock;
    CLocaleScope m_locale;
    CBarCalendar m_calendar;
    CQKVCalendarCaptionBarControl m_bar;
};

CHostWindow* CaptionBar::s_pHost = NULL;
} // namespace

TEST_F(CaptionBar, TheWindowKeepsABorderStripThatNeverMakesTheClientNegative)
{
    TCHAR szClass[64];
    ::GetClassName(m_bar.GetSafeHwnd(), szClass, 64);
    EXPECT_STREQ(_T("QKVCalendarCaptionBar"), szClass);
    EXPECT_EQ((UINT)(CS_HREDRAW | CS_VREDRAW), (UINT)::GetClassLongPtr(m_bar.GetSafeHwnd(), GCL_STYLE));
    EXPECT_EQ(0u, (UINT_PTR)::GetClassLongPtr(m_bar.GetSafeHwnd(), GCLP_HBRBACKGROUND));

    // The default border is one pixel at the top: the bar is one pixel taller than the theme's minimum.
    EXPECT_EQ(CRect(0, 0, 525, 71), m_bar.CalcMinRect(FALSE));
    EXPECT_EQ(CRect(0, 0, 600, 70), CQKVClientRect(&m_bar));
    CPoint ptClient(0, 0);
    m_bar.ClientToScreen(&ptClient);
    CRect rcWindow;
    m_bar.GetWindowRect(&rcWindow);
    EXPECT_EQ(rcWindow.top + 1, ptClient.y);
    // The strip shows the border colour (Office 2007 look, no style colour: the default).
    Theme()->SetPaintTheme(3);
    m_bar.RedrawWindow(NULL, NULL, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    {
        CWindowDC dc(&m_bar);
        EXPECT_EQ(RGB(101, 147, 201), dc.GetPixel(300, 0));
    }

    m_bar.SetBorders(0, 0, 0, 0);
    EXPECT_EQ(CRect(0, 0, 600, 71), CQKVClientRect(&m_bar));
    EXPECT_EQ(CRect(0, 0, 525, 70), m_bar.CalcMinRect(FALSE));
    m_bar.SetBorders(400, 50, 400, 50);
    CRect rcClient = CQKVClientRect(&m_bar);
    EXPECT_EQ(0, rcClient.Width());
    EXPECT_EQ(0, rcClient.Height());
}

TEST_F(CaptionBar, TheMinimumHeightFollowsTheVisibleRowsAndTheMode)
{
    struct CASE
    {
        BOOL bSwitch, bDates, bLabel, bExpand, bOneLine, bCompact;
        int nHeight;
    } cases[] = {
        {TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, 70},   {TRUE, TRUE, TRUE, TRUE, FALSE, TRUE, 59},
        {TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, 27},    {FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, 0},
        {FALSE, FALSE, FALSE, FALSE, TRUE, FALSE, 0}, {TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, 38},
        {FALSE, FALSE, FALSE, TRUE, FALSE, TRUE, 30}, {FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, 43},
        {TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, 68},
    };
    for (const CASE& c : cases)
    {
        Theme()->ShowSwitchViewButtons(c.bSwitch);
        Theme()->ShowScrollDateButtons(c.bDates);
        Theme()->ShowDateLabel(c.bLabel);
        Theme()->ShowExpandButton(c.bExpand);
        Theme()->SetOneLineMode(c.bOneLine);
        CRect rc = Theme()->CalcMinRect(NULL, c.bCompact);
        EXPECT_EQ(c.nHeight ? CRect(0, 0, 525, c.nHeight) : CRect(0, 0, 0, 0), rc)
            << c.bSwitch << c.bDates << c.bLabel << c.bExpand << c.bOneLine << c.bCompact;
        // The window adds its border only to a bar that has a height.
        EXPECT_EQ(c.nHeight ? c.nHeight + 1 : 0, m_bar.CalcMinRect(c.bCompact).Height());
    }
}

TEST_F(CaptionBar, TwoRowsMoveUpInABarShorterThanItsMinimum)
{
    // Date buttons 20 x 20 and the expand button 18 x 18, as the built-in style's pictures are.
    struct CASE
    {
        int nHeight;
        CRect rcPrev, rcNext, rcLabel, rcExpand;
    } cases[] = {
        {70, CRect(20, 39, 40, 59), CRect(49, 39, 69, 59), CRect(80, 39, 578, 59), CRect(580, 40, 598, 58)},
        {55, CRect(20, 32, 40, 52), CRect(49, 32, 69, 52), CRect(80, 32, 578, 52), CRect(580, 32, 598, 50)},
        // Never above y0 + 3 (the expand button: y0 + 1), even past the bottom.
        {40, CRect(20, 30, 40, 50), CRect(49, 30, 69, 50), CRect(80, 30, 578, 50), CRect(580, 28, 598, 46)},
    };
    for (const CASE& c : cases)
    {
        m_bar.SetWindowPos(NULL, 0, 0, 600, c.nHeight + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(CRect(0, 0, 83, 26), Rect(qkvCalendarCaptionBar_DayButton)) << c.nHeight;
        EXPECT_EQ(CRect(83, 0, 166, 26), Rect(qkvCalendarCaptionBar_WeekButton));
        EXPECT_EQ(CRect(166, 0, 249, 26), Rect(qkvCalendarCaptionBar_MonthButton));
        EXPECT_EQ(c.rcPrev, Rect(qkvCalendarCaptionBar_PrevDateButton)) << c.nHeight;
        EXPECT_EQ(c.rcNext, Rect(qkvCalendarCaptionBar_NextDateButton)) << c.nHeight;
        EXPECT_EQ(c.rcLabel, Rect(qkvCalendarCaptionBar_DateLabel)) << c.nHeight;
        EXPECT_EQ(c.rcExpand, Rect(qkvCalendarCaptionBar_ExpandButton)) << c.nHeight;
    }

    // The options follow the view buttons, each wide enough for its box and text, 11 pixels apart.
    CRect rcTimeline = Rect(qkvCalendarCaptionBar_TimelineButton);
    EXPECT_EQ(CRect(270, 0, rcTimeline.right, 26), rcTimeline);
    EXPECT_GT(rcTimeline.Width(), 5 + 13 + 17);
    EXPECT_EQ(rcTimeline.right + 11, Rect(qkvCalendarCaptionBar_ShowWorkWeek).left);
    EXPECT_EQ(Rect(qkvCalendarCaptionBar_ShowWorkWeek).right + 11, Rect(qkvCalendarCaptionBar_ShowFullWeek).left);
    EXPECT_EQ(Rect(qkvCalendarCaptionBar_ShowFullWeek).right + 11, Rect(qkvCalendarCaptionBar_MultiColumnsButton).left);

    // Without the timeline box, the work-week option takes its place.
    m_bar.ShowTimelineButton(FALSE);
    m_bar.AdjustLayout();
    EXPECT_TRUE(Rect(qkvCalendarCaptionBar_TimelineButton).IsRectEmpty());
    EXPECT_EQ(270, Rect(qkvCalendarCaptionBar_ShowWorkWeek).left);
}

TEST_F(CaptionBar, OneLineModePutsEveryPartInARowAndTextsWidenTheViewButtons)
{
    m_bar.SetOneLineMode(TRUE);
    EXPECT_TRUE(m_bar.IsOneLineMode());
    m_bar.SetWindowPos(NULL, 0, 0, 900, 28, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    int nOptionsEnd = Rect(qkvCalendarCaptionBar_MultiColumnsButton).right + 11;
    EXPECT_EQ(CRect(0, 0, 83, 27), Rect(qkvCalendarCaptionBar_DayButton));
    EXPECT_EQ(CRect(nOptionsEnd + 20, 3, nOptionsEnd + 40, 23), Rect(qkvCalendarCaptionBar_PrevDateButton));
    int nNextRight = nOptionsEnd + 40 + 29;
    EXPECT_EQ(CRect(nOptionsEnd + 49, 3, nNextRight, 23), Rect(qkvCalendarCaptionBar_NextDateButton));
    EXPECT_EQ(CRect(880, 4, 898, 22), Rect(qkvCalendarCaptionBar_ExpandButton));
    EXPECT_EQ(CRect(nNextRight + 20, 0, 878, 27), Rect(qkvCalendarCaptionBar_DateLabel));

    // A text wider than 75 pixels widens its button; the buttons and options after it move right.
    CString strLong = _T("A much longer caption for the day");
    m_bar.SetButtonText(0, strLong);
    m_bar.SetButtonText(7, _T("ignored"));
    m_bar.AdjustLayout();
    CClientDC dc(&m_bar);
    CFont* pOld = dc.SelectObject(Theme()->GetFont());
    int nText = dc.GetTextExtent(strLong).cx;
    dc.SelectObject(pOld);
    ASSERT_GT(nText, 75);
    EXPECT_EQ(CRect(0, 0, nText + 8, 27), Rect(qkvCalendarCaptionBar_DayButton));
    EXPECT_EQ(nText + 8, Rect(qkvCalendarCaptionBar_WeekButton).left);
    EXPECT_EQ(nText + 8 + 166 + 21, Rect(qkvCalendarCaptionBar_TimelineButton).left);

    // Laid out without a DC (no window), the buttons keep 83 pixels and the options 5.
    CTheme* pTheme = new CTheme();
    pTheme->AdjustLayout(NULL, CRect(0, 0, 600, 70));
    EXPECT_EQ(83, pTheme->GetPart(qkvCalendarCaptionBar_DayButton)->GetRect().Width());
    EXPECT_EQ(CRect(270, 0, 275, 26), pTheme->GetPart(qkvCalendarCaptionBar_TimelineButton)->GetRect());
    pTheme->InternalRelease();
}

TEST_F(CaptionBar, ClicksSwitchViewsAndTheCheckedButtonsAndOptionsFollow)
{
    const int D = qkvCalendarCaptionBar_DayButton, W = qkvCalendarCaptionBar_WeekButton,
              M = qkvCalendarCaptionBar_MonthButton, WW = qkvCalendarCaptionBar_ShowWorkWeek,
              FW = qkvCalendarCaptionBar_ShowFullWeek, MC = qkvCalendarCaptionBar_MultiColumnsButton,
              TL = qkvCalendarCaptionBar_TimelineButton;
    EXPECT_EQ(D, Checked());
    EXPECT_EQ(TL, ShownOptions());

    struct STEP
    {
        int nClick;
        std::vector<int> arSwitches;
        int nViewType, nChecked, nShown;
    } steps[] = {
        {W, {qkvCalendarFullWeekView}, qkvCalendarWeekView, W | FW, WW | FW | MC | TL},
        {WW, {qkvCalendarWorkWeekView}, qkvCalendarWorkWeekView, W | WW, WW | FW | MC | TL},
        {FW, {qkvCalendarFullWeekView}, qkvCalendarWeekView, W | FW, WW | FW | MC | TL},
        {M, {qkvCalendarMonthView}, qkvCalendarMonthView, M, TL},
        {D, {qkvCalendarDayView}, qkvCalendarDayView, D, TL},
        // Multi-column outside the week only flips the flag; the week then comes as the work week.
        {MC, {}, qkvCalendarDayView, D, TL},
        {W, {qkvCalendarWorkWeekView}, qkvCalendarWorkWeekView, W | WW | MC, WW | FW | MC | TL},
        // The full week as day-view columns; Multi-column in a week view switches to the full week.
        {FW, {qkvCalendarFullWeekView}, qkvCalendarFullWeekView, W | FW | MC, WW | FW | MC | TL},
        {MC, {qkvCalendarFullWeekView}, qkvCalendarWeekView, W | FW, WW | FW | MC | TL},
    };
    for (const STEP& s : steps)
    {
        if (s.nClick == MC && !Part(MC)->IsVisible())
            Theme()->OnPartClick(MC);   // hidden outside the week: clicked the way the application would
        else
            Click(s.nClick);
        EXPECT_EQ(s.arSwitches, m_calendar.m_arSwitches) << s.nClick;
        EXPECT_EQ(s.nViewType, m_calendar.ViewType()) << s.nClick;
        EXPECT_EQ(s.nChecked, Checked()) << s.nClick;
        EXPECT_EQ(s.nShown, ShownOptions()) << s.nClick;
        m_calendar.m_arSwitches.clear();
    }
    // The view buttons hand the keyboard to the calendar.
    EXPECT_EQ(m_calendar.GetSafeHwnd(), ::GetFocus());
}

TEST_F(CaptionBar, TheTimelineBoxShowsTheTimelineAtTheScaleOfTheChosenView)
{
    Click(qkvCalendarCaptionBar_TimelineButton);
    EXPECT_TRUE(m_calendar.m_bTimelineMode);
    EXPECT_EQ(qkvCalendarTimeLineView, m_calendar.ViewType());
    EXPECT_EQ(1, m_calendar.GetTimelineScale());
    EXPECT_EQ(qkvCalendarCaptionBar_DayButton | qkvCalendarCaptionBar_TimelineButton, Checked());

    // Choosing the month keeps the timeline, now at the month scale.
    Click(qkvCalendarCaptionBar_MonthButton);
    EXPECT_TRUE(m_calendar.m_bTimelineMode);
    EXPECT_EQ(qkvCalendarTimeLineView, m_calendar.ViewType());
    EXPECT_EQ(3, m_calendar.GetTimelineScale());
    EXPECT_EQ(qkvCalendarCaptionBar_MonthButton | qkvCalendarCaptionBar_TimelineButton, Checked());

    // Leaving the timeline shows the view of its scale.
    m_calendar.m_arSwitches.clear();
    Click(qkvCalendarCaptionBar_TimelineButton);
    EXPECT_FALSE(m_calendar.m_bTimelineMode);
    EXPECT_EQ(std::vector<int>{qkvCalendarMonthView}, m_calendar.m_arSwitches);
    EXPECT_EQ(qkvCalendarCaptionBar_MonthButton, Checked());
}

TEST_F(CaptionBar, TheTimelineBoxFollowsTheControlWhenTheApplicationLeavesTheTimeline)
{
    Click(qkvCalendarCaptionBar_TimelineButton);
    ASSERT_EQ(qkvCalendarTimeLineView, m_calendar.ViewType());
    // The application's own command leaves the timeline: the box clears with it ...
    m_calendar.ToggleTimelineMode();
    EXPECT_FALSE(m_calendar.m_bTimelineMode);
    EXPECT_EQ(qkvCalendarDayView, m_calendar.ViewType());
    EXPECT_EQ(qkvCalendarCaptionBar_DayButton, Checked());
    // ... and a view button then shows its view, not the timeline again nor the view before.
    Click(qkvCalendarCaptionBar_WeekButton);
    EXPECT_FALSE(m_calendar.m_bTimelineMode);
    EXPECT_EQ(qkvCalendarWeekView, m_calendar.ViewType());
    EXPECT_EQ(qkvCalendarCaptionBar_WeekButton | qkvCalendarCaptionBar_ShowFullWeek, Checked());
}

TEST_F(CaptionBar, AClickIsAnnouncedBeforeAndAfterAndASubscriberCanCancelIt)
{
    CNotificationRecorder recorder(m_calendar.GetConnection(),
                                   {QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK, QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK,
                                    QKV_NC_CALENDAR_VIEW_CHANGED});
    Click(qkvCalendarCaptionBar_MonthButton);
    ASSERT_GE(recorder.m_arRecords.size(), 3u);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK, recorder.m_arRecords.front().dwCode);
    EXPECT_EQ((WPARAM)qkvCalendarCaptionBar_MonthButton, recorder.m_arRecords.front().wParam);
    EXPECT_NE(0, recorder.m_arRecords.front().lParam);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK, recorder.m_arRecords.back().dwCode);
    EXPECT_EQ((WPARAM)qkvCalendarCaptionBar_MonthButton, recorder.m_arRecords.back().wParam);
    EXPECT_EQ(0, recorder.m_arRecords.back().lParam);
    EXPECT_GE(recorder.Count(QKV_NC_CALENDAR_VIEW_CHANGED), 1);

    // A subscriber that sets the flag keeps the view, and no second notification comes.
    recorder.m_arRecords.clear();
    m_calendar.m_arSwitches.clear();
    CClickCanceller canceller(m_calendar.GetConnection(), qkvCalendarCaptionBar_DayButton);
    Click(qkvCalendarCaptionBar_DayButton);
    EXPECT_EQ(qkvCalendarMonthView, m_calendar.ViewType());
    EXPECT_TRUE(m_calendar.m_arSwitches.empty());
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK));
    EXPECT_EQ(0, recorder.Count(QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK));

    // The expand button toggles only itself; without a calendar no notification comes at all.
    Click(qkvCalendarCaptionBar_ExpandButton);
    EXPECT_TRUE(Part(qkvCalendarCaptionBar_ExpandButton)->IsChecked());
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK));
    Theme()->SetCalendarControl(NULL);
    recorder.m_arRecords.clear();
    Click(qkvCalendarCaptionBar_ExpandButton);
    Click(qkvCalendarCaptionBar_DayButton);
    EXPECT_FALSE(Part(qkvCalendarCaptionBar_ExpandButton)->IsChecked());
    EXPECT_TRUE(recorder.m_arRecords.empty());
    EXPECT_TRUE(m_calendar.m_arSwitches.empty());
}

TEST_F(CaptionBar, APressAndAReleaseOnDifferentPlacesGiveNoClickAndTheCaptureEndsAtTheRelease)
{
    CNotificationRecorder recorder(m_calendar.GetConnection(), {QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK});
    Press(Rect(qkvCalendarCaptionBar_MonthButton).CenterPoint());
    EXPECT_EQ(&m_bar, CWnd::GetCapture());
    EXPECT_TRUE(Part(qkvCalendarCaptionBar_MonthButton)->GetState() & CPart::statePressed);
    Release(Rect(qkvCalendarCaptionBar_WeekButton).CenterPoint());
    EXPECT_EQ(NULL, CWnd::GetCapture());
    EXPECT_FALSE(Part(qkvCalendarCaptionBar_MonthButton)->GetState() & CPart::statePressed);

    Press(Rect(qkvCalendarCaptionBar_MonthButton).CenterPoint());
    Release(CPoint(300, 500));   // outside the bar
    EXPECT_EQ(NULL, CWnd::GetCapture());
    EXPECT_EQ(0, Part(qkvCalendarCaptionBar_MonthButton)->GetState() & CPart::statePressed);
    EXPECT_EQ(0, recorder.Count(QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK));
    EXPECT_EQ(qkvCalendarDayView, m_calendar.ViewType());
}

TEST_F(CaptionBar, DateButtonsStepByTheViewAndDoNothingInTheTimeline)
{
    // Day view: by its number of days.
    Click(qkvCalendarCaptionBar_PrevDateButton);
    EXPECT_EQ(DT(2024, 3, 4), m_calendar.GetActiveView()->GetViewDayDate(0));
    // Week: by seven days.
    Click(qkvCalendarCaptionBar_WeekButton);
    COleDateTime dtWeek = m_calendar.GetActiveView()->GetViewDayDate(0);
    Click(qkvCalendarCaptionBar_NextDateButton);
    EXPECT_EQ(dtWeek + COleDateTimeSpan(7, 0, 0, 0), m_calendar.GetActiveView()->GetViewDayDate(0));
    EXPECT_EQ(qkvCalendarWeekView, m_calendar.ViewType());

    // Month: the same day of the next month, clamped to its length; December goes on into January.
    Click(qkvCalendarCaptionBar_MonthButton);
    struct CASE
    {
        COleDateTime dtFrom;
        int nPart;
        COleDateTime dtTo;
    } cases[] = {
        {DT(2023, 1, 31), qkvCalendarCaptionBar_NextDateButton, DT(2023, 2, 28)},
        {DT(2023, 12, 15), qkvCalendarCaptionBar_NextDateButton, DT(2024, 1, 15)},
        {DT(2024, 3, 31), qkvCalendarCaptionBar_PrevDateButton, DT(2024, 2, 29)},
        {DT(2024, 1, 10), qkvCalendarCaptionBar_PrevDateButton, DT(2023, 12, 10)},
    };
    for (const CASE& c : cases)
    {
        m_calendar.GetActiveView()->SetSelection(c.dtFrom, c.dtFrom + COleDateTimeSpan(1, 0, 0, 0), TRUE);
        m_calendar.m_arSwitches.clear();
        Click(c.nPart);
        EXPECT_EQ(c.dtTo, SelectionBegin()) << c.dtFrom.Format(_T("%Y-%m-%d")).GetString();
        EXPECT_EQ(std::vector<int>{qkvCalendarMonthView}, m_calendar.m_arSwitches);
    }

    // Timeline: no move and no notification after the click.
    m_calendar.SwitchActiveView(qkvCalendarTimeLineView);
    COleDateTime dtTimeline = SelectionBegin();
    m_calendar.m_arSwitches.clear();
    CNotificationRecorder recorder(m_calendar.GetConnection(), {QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK,
                                                                QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK});
    Click(qkvCalendarCaptionBar_NextDateButton);
    Click(qkvCalendarCaptionBar_PrevDateButton);
    EXPECT_TRUE(m_calendar.m_arSwitches.empty());
    EXPECT_EQ(dtTimeline, SelectionBegin());
    EXPECT_EQ(0, recorder.Count(QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK));
}

TEST_F(CaptionBar, TheSpaceBarClicksTheFocusedDateButtonUntilAPressElsewhere)
{
    Click(qkvCalendarCaptionBar_NextDateButton);
    EXPECT_EQ(DT(2024, 3, 6), m_calendar.GetActiveView()->GetViewDayDate(0));
    EXPECT_EQ(m_bar.GetSafeHwnd(), ::GetFocus());
    EXPECT_TRUE(Part(qkvCalendarCaptionBar_NextDateButton)->GetState() & CPart::stateFocused);

    m_bar.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(Part(qkvCalendarCaptionBar_NextDateButton)->GetState() & CPart::statePressed);
    m_bar.SendMessage(WM_KEYUP, VK_SPACE, 1);
    EXPECT_EQ(DT(2024, 3, 7), m_calendar.GetActiveView()->GetViewDayDate(0));
    m_bar.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    m_bar.SendMessage(WM_KEYUP, VK_RETURN, 1);
    EXPECT_EQ(DT(2024, 3, 7), m_calendar.GetActiveView()->GetViewDayDate(0));

    // A press on the bar's background takes the focus bit from every part.
    Press(CPoint(300, 65));
    Release(CPoint(300, 65));
    for (int i = 0; i < Theme()->GetPartCount(); i++)
        EXPECT_EQ(0, Theme()->GetPartAt(i)->GetState() & CPart::stateFocused) << i;
    m_bar.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    m_bar.SendMessage(WM_KEYUP, VK_SPACE, 1);
    EXPECT_EQ(DT(2024, 3, 7), m_calendar.GetActiveView()->GetViewDayDate(0));
}

TEST_F(CaptionBar, TheMouseLeaveTimerClearsHighlightsOnceTheCursorIsOutsideButNotDuringACapture)
{
    // The bar is moved away from wherever the cursor is, so that the cursor is outside it.
    CPoint ptCursor;
    ASSERT_TRUE(::GetCursorPos(&ptCursor));
    int x = ptCursor.x < 640 ? 660 : 0, y = ptCursor.y < 512 ? 600 : 0;
    s_pHost->SetWindowPos(NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    CPoint ptMonth = Rect(qkvCalendarCaptionBar_MonthButton).CenterPoint();
    m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptMonth.x, ptMonth.y));
    EXPECT_TRUE(Part(qkvCalendarCaptionBar_MonthButton)->GetState() & CPart::stateHot);
    // While a button is held the highlight stays.
    Press(ptMonth);
    EXPECT_FALSE(Theme()->OnTimer(CTheme::TIMERID_MOUSELEAVE));
    EXPECT_EQ(CPart::stateHot | CPart::statePressed | CPart::stateFocused,
              Part(qkvCalendarCaptionBar_MonthButton)->GetState());
    ::ReleaseCapture();
    EXPECT_FALSE(Theme()->OnTimer(7));

    // The timer notices the cursor outside: hot and pressed go, and so does the focus bit, since the
    // bar does not have the keyboard focus.
    EXPECT_TRUE(Theme()->OnTimer(CTheme::TIMERID_MOUSELEAVE));
    EXPECT_EQ(0, Part(qkvCalendarCaptionBar_MonthButton)->GetState());
    // The timer was stopped: the next move starts it again (a second kill fails when none runs).
    EXPECT_FALSE(m_bar.KillTimer(CTheme::TIMERID_MOUSELEAVE));
    m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptMonth.x, ptMonth.y));
    EXPECT_TRUE(m_bar.KillTimer(CTheme::TIMERID_MOUSELEAVE));
    s_pHost->SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST_F(CaptionBar, TheLabelWritesWhatBothEndsShareOnceInEachDateOrder)
{
    CTheme::CDateLabelPart* pLabel = static_cast<CTheme::CDateLabelPart*>(Part(qkvCalendarCaptionBar_DateLabel));
    const LCID LCID_DE_DE = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    const LCID LCID_HU_HU = MAKELCID(MAKELANGID(LANG_HUNGARIAN, SUBLANG_HUNGARIAN_HUNGARY), SORT_DEFAULT);
    struct CASE
    {
        LCID lcid;
        int nOrder;
        COleDateTime dtFrom, dtTo;
        BOOL bShowDay;
        const wchar_t* pszText;
    } cases[] = {
        // The separators that only served a removed weekday, month, year or day go with it.
        {LCID_EN_US, 0, DT(2024, 3, 5), DT(2024, 3, 5, 0, 0, 0), TRUE, L"March 5, 2024"},
        {LCID_EN_US, 0, DT(2024, 3, 4), DT(2024, 3, 10), TRUE, L"March 4 - 10, 2024"},
        {LCID_EN_US, 0, DT(2024, 2, 26), DT(2024, 3, 3), TRUE, L"February 26 - March 3, 2024"},
        {LCID_EN_US, 0, DT(2023, 12, 25), DT(2024, 1, 7), TRUE, L"December 25, 2023 - January 7, 2024"},
        {LCID_EN_US, 0, DT(2024, 2, 26), DT(2024, 4, 7), FALSE, L"February - April, 2024"},
        {LCID_DE_DE, 1, DT(2024, 3, 4), DT(2024, 3, 10), TRUE, L"4 - 10. März 2024"},
        {LCID_DE_DE, 1, DT(2024, 2, 26), DT(2024, 3, 3), TRUE, L"26. Februar - 3. März 2024"},
        {LCID_HU_HU, 2, DT(2024, 3, 4), DT(2024, 3, 10), TRUE, L"2024. március 4 - 10"},
        {LCID_HU_HU, 2, DT(2023, 12, 25), DT(2024, 1, 7), TRUE, L"2023. december 25 - 2024. január 7"},
    };
    for (const CASE& c : cases)
    {
        CLocaleScope locale(c.lcid);
        ASSERT_EQ(c.nOrder, CQKVCalendarUtils::GetLocaleNumber(LOCALE_ILDATE)) << c.lcid;
        EXPECT_STREQ(c.pszText, pLabel->FormatDateRange(c.dtFrom, c.dtTo, c.bShowDay).GetString())
            << CQKVCalendarUtils::GetLocaleString(LOCALE_SLONGDATE, 256).GetString();
    }

    // At paint time the label shows the active view's days.
    CDib dib(600, 70);
    Theme()->Draw(dib.DC());
    EXPECT_STREQ(L"March 5, 2024", pLabel->GetText().GetString());
    Click(qkvCalendarCaptionBar_WeekButton);   // the test week shows seven days from the day shown
    Theme()->Draw(dib.DC());
    EXPECT_STREQ(L"March 5 - 11, 2024", pLabel->GetText().GetString());
}

TEST_F(CaptionBar, ClassicThemedAndOffice2007LooksFillTheRowsAndDrawTheParts)
{
    const CRect rcDay = Rect(qkvCalendarCaptionBar_DayButton), rcLabel = Rect(qkvCalendarCaptionBar_DateLabel);
    struct CASE
    {
        int nPaintTheme;
        COLORREF clrSwitchRow, clrDateRow, clrLine, clrLabelText;
    } cases[] = {
        {0, ::GetSysColor(COLOR_BTNFACE), RGB(146, 146, 146), RGB(130, 130, 130), RGB(255, 255, 255)},
        {1, ::GetSysColor(COLOR_BTNFACE), RGB(130, 130, 130), RGB(130, 130, 130), RGB(255, 255, 255)},
        {3, RGB(173, 209, 255), RGB(227, 239, 255), RGB(101, 147, 201), RGB(0, 0, 0)},
    };
    for (const CASE& c : cases)
    {
        CDib dib(600, 70);
        DrawLook(dib, c.nPaintTheme);
        EXPECT_EQ(c.clrSwitchRow, dib.Pixel(595, 5)) << c.nPaintTheme;
        EXPECT_EQ(c.clrLine, dib.Pixel(595, 26)) << c.nPaintTheme;
        EXPECT_EQ(c.clrDateRow, dib.Pixel(595, 65)) << c.nPaintTheme;
        EXPECT_GT(dib.Count(rcLabel, c.clrLabelText), 20) << c.nPaintTheme;
        // The built-in style has every picture: nothing is dark red.
        EXPECT_EQ(0, dib.Count(CRect(0, 0, 600, 70), CTheme::MISSING_IMAGE_COLOR)) << c.nPaintTheme;
    }

    // Office 2007: the view button's picture, with a divider in the border colour on its right.
    CDib office(600, 70);
    DrawLook(office, 3);
    EXPECT_EQ(RGB(101, 147, 201), office.Pixel(rcDay.right - 1, 13));
    EXPECT_NE(RGB(173, 209, 255), office.Pixel(rcDay.left + 2, 13));

    // Classic buttons carry black arrows: left for Previous, right for Next, down for a collapsed
    // expand button and up for an expanded one.
    CDib classic(600, 70);
    DrawLook(classic, 0);
    CRect rcPrev = Rect(qkvCalendarCaptionBar_PrevDateButton), rcNext = Rect(qkvCalendarCaptionBar_NextDateButton);
    CPoint ptPrev((rcPrev.left + rcPrev.right) / 2, (rcPrev.top + rcPrev.bottom) / 2 - 1);
    CPoint ptNext((rcNext.left + rcNext.right) / 2, (rcNext.top + rcNext.bottom) / 2 - 1);
    EXPECT_EQ(RGB(0, 0, 0), classic.Pixel(ptPrev.x - 2, ptPrev.y));
    EXPECT_EQ(RGB(0, 0, 0), classic.Pixel(ptPrev.x + 1, ptPrev.y - 3));
    EXPECT_NE(RGB(0, 0, 0), classic.Pixel(ptPrev.x - 2, ptPrev.y - 3));
    EXPECT_EQ(RGB(0, 0, 0), classic.Pixel(ptNext.x + 1, ptNext.y));
    EXPECT_EQ(RGB(0, 0, 0), classic.Pixel(ptNext.x - 2, ptNext.y - 3));
    EXPECT_NE(RGB(0, 0, 0), classic.Pixel(ptNext.x + 1, ptNext.y - 3));
    CPoint ptExpand = Rect(qkvCalendarCaptionBar_ExpandButton).CenterPoint();
    EXPECT_EQ(RGB(0, 0, 0), classic.Pixel(ptExpand.x, ptExpand.y + 1));
    EXPECT_EQ(RGB(0, 0, 0), classic.Pixel(ptExpand.x - 3, ptExpand.y - 2));
    EXPECT_NE(RGB(0, 0, 0), classic.Pixel(ptExpand.x - 3, ptExpand.y + 2));
    Part(qkvCalendarCaptionBar_ExpandButton)->SetChecked(TRUE);
    DrawLook(classic, 0);
    EXPECT_EQ(RGB(0, 0, 0), classic.Pixel(ptExpand.x - 3, ptExpand.y + 2));
    EXPECT_NE(RGB(0, 0, 0), classic.Pixel(ptExpand.x - 3, ptExpand.y - 2));

    // Themed (paint theme 2 under visual styles): the view buttons are the Windows push buttons, not
    // the classic frames.
    ASSERT_TRUE(Theme()->IsWinThemed());
    CDib classic1(600, 70), themed(600, 70);
    DrawLook(classic1, 1);
    DrawLook(themed, 2);
    int nDiffer = 0;
    for (int yy = rcDay.top; yy < rcDay.bottom; yy++)
        for (int xx = rcDay.left; xx < rcDay.right; xx++)
            nDiffer += classic1.Pixel(xx, yy) != themed.Pixel(xx, yy);
    EXPECT_GT(nDiffer, 50);
    themed.Save("captionbar_themed");
    classic.Save("captionbar_classic");
    office.Save("captionbar_office2007");
}

// An ampersand in a part's text marks the letter after it, as in other button texts: "A&b" takes the room
// of "Ab", where drawn as it stands it would show the ampersand too.
TEST_F(CaptionBar, AnAmpersandInAPartsTextMarksTheNextLetter)
{
    CTheme* pTheme = new CTheme();   // no control: the label keeps the text it is given
    CDib probe(600, 70);
    pTheme->AdjustLayout(probe.DC(), CRect(0, 0, 600, 70));
    // The columns a text adds to the part's picture without text.
    auto inkWidth = [pTheme](int nID, LPCTSTR pszText) {
        CPart* pPart = pTheme->GetPart(nID);
        CDib bare(600, 70), drawn(600, 70);
        pPart->SetText(_T(""));
        pPart->Draw(bare.DC());
        pPart->SetText(pszText);
        pPart->Draw(drawn.DC());
        int nLeft = INT_MAX, nRight = INT_MIN;
        for (int y = 0; y < 70; y++)
            for (int x = 0; x < 600; x++)
                if (bare.Pixel(x, y) != drawn.Pixel(x, y))
                {
                    nLeft = std::min(nLeft, x);
                    nRight = std::max(nRight, x);
                }
        return nRight >= nLeft ? nRight - nLeft + 1 : 0;
    };
    for (int nID : {qkvCalendarCaptionBar_DayButton, qkvCalendarCaptionBar_ShowWorkWeek,
                    qkvCalendarCaptionBar_TimelineButton, qkvCalendarCaptionBar_DateLabel})
    {
        const int nPlain = inkWidth(nID, _T("Ab")), nMarked = inkWidth(nID, _T("A&b"));
        ASSERT_GT(nPlain, 5) << nID;
        EXPECT_LE(std::abs(nMarked - nPlain), 1) << nID << ": " << nPlain << " against " << nMarked;
    }
    pTheme->InternalRelease();
}

TEST_F(CaptionBar, AStyleGivesTheColoursAndAMissingPictureShowsDarkRedInEveryLook)
{
    Theme()->SetPaintTheme(3);
    CStyleScope style(_T("CALENDARTESTSTYLE_INI"));
    // The style change reaches the attached theme (10575) and refreshes its colours.
    EXPECT_EQ(RGB(10, 20, 30), (COLORREF)Theme()->m_clrSwitchViewBarBk);
    for (int nPaintTheme : {3, 0, 2})
    {
        CDib dib(600, 70);
        DrawLook(dib, nPaintTheme);
        if (nPaintTheme == 3)
        {
            EXPECT_EQ(RGB(10, 20, 30), dib.Pixel(595, 5));
            EXPECT_EQ(RGB(70, 80, 90), dib.Pixel(595, 26));
            EXPECT_EQ(RGB(40, 50, 60), dib.Pixel(595, 65));
        }
        // Without pictures the date and expand buttons keep their laid-out size.
        for (int nID : {qkvCalendarCaptionBar_DayButton, qkvCalendarCaptionBar_PrevDateButton,
                        qkvCalendarCaptionBar_NextDateButton, qkvCalendarCaptionBar_ExpandButton})
            EXPECT_EQ(RGB(155, 0, 0), dib.Pixel(Rect(nID).left + 1, Rect(nID).top + 1)) << nPaintTheme << " " << nID;
        EXPECT_EQ(CRect(20, 39, 40, 59), Rect(qkvCalendarCaptionBar_PrevDateButton));
        EXPECT_EQ(CRect(580, 40, 598, 58), Rect(qkvCalendarCaptionBar_ExpandButton));
    }

    // A change of the calendar's look (10666) reaches the bar at once.
    ASSERT_EQ(2, m_calendar.GetPaintTheme());
    m_calendar.SetPaintTheme(1);
    EXPECT_EQ(1, Theme()->GetPaintTheme());
    m_calendar.SetPaintTheme(0);
    EXPECT_EQ(0, Theme()->GetPaintTheme());
    EXPECT_EQ(RGB(146, 146, 146), (COLORREF)Theme()->m_clrScrollDateBarBk);
}
