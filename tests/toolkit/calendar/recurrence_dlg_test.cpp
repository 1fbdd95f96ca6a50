// The recurrence dialog: the options record each kind gives and reads back, the arrow keys between the
// choices, the range checks, the start, end and duration that follow each other through short timers, the
// duration list, and removing the recurrence.
#include "calendar_view_support.h"
#include "dialog_support.h"

#include "calendar/dialogs/QKVCalendarEventRecurrenceDlg.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

using namespace calendar_test;

namespace
{
typedef CDialogDriver D;

// Every test starts with a fixture of its own, so the clock, the events and the recorded prompts
// do not carry over. Inside a test they are shared by its cases, which is why the loops build a
// new master for each case and, where prompts are counted, clear them first.
class RecurrenceDialog : public ::testing::Test
{
protected:
    // The clock stands on the day the series of Master starts, 4 March at 10:00. Tests that must
    // tell a stored date from today's therefore move the series or the clock.
    RecurrenceDialog() : m_clock(2024, 3, 4, 10, 0) { m_provider.Open(); }

    // A master from Monday 2024-03-04 at the given time, with the given rule, ending after 5.
    CQKVCalendarEventPtr Master(QKV_CALENDAR_PATTERN_OPTIONS options, int nHour = 10, int nMinute = 0,
                                int nDuration = 60)
    {
        CQKVCalendarEventPtr ptrMaster = m_provider.CreateNewEvent();
        // The event is turned into a recurrence before its pattern is asked for. EXPECT and not
        // ASSERT is used because a failing ASSERT returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(ptrMaster->MakeEventAsRecurrence());
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        // A time of day is written on 30 December 1899, the zero day of COleDateTime, so that the
        // value is the bare fraction of a day. The checks on GetStartTime below build their times
        // on the same day.
        pPattern->SetStartTime(DT(1899, 12, 30, nHour, nMinute));
        pPattern->SetDurationMinutes(nDuration);
        pPattern->SetRecurrenceOptions(options);
        pPattern->SetPatternStartDate(DT(2024, 3, 4));
        pPattern->SetEndAfterOccurrences(5);
        // Comes last, when time, duration, rule and start date are all in the pattern, since the
        // event's own start and end are brought in line with them here.
        ptrMaster->UpdateStartEndFromPattern();
        return ptrMaster;
    }
    static QKV_CALENDAR_PATTERN_OPTIONS Options(CQKVCalendarEvent* pEvent)
    {
        return pEvent->GetRecurrencePattern()->GetRecurrenceOptions();
    }
    // Builds the expected text with the locale's short time format at the moment of the call, so
    // the comparisons do not depend on the locale of the machine. The same text is typed into the
    // fields as input.
    static CString Time(int nHour, int nMinute)
    {
        return CQKVCalendarUtils::FormatTimeOfDay(nHour, nMinute, CQKVCalendarUtils::GetLocaleShortTimeFormat());
    }

    CMessageBoxApp m_app;
    CClockScope m_clock;
    CQKVCalendarMemoryDataProvider m_provider;
};

// Every single day: in a daily record the first number is 0 for an interval in days and 1 for
// workdays, and the second is the interval. The cases of the first test show both forms.
const QKV_CALENDAR_PATTERN_OPTIONS DAILY = {qkvCalendarRecurrenceDaily, 0, 1, 0};

// Turns a record into text, so that one comparison covers all four numbers and a failure prints
// both records whole. The longest result, four numbers of 11 characters with the punctuation and
// the end mark, takes 53 of the 64 characters.
std::string Str(const QKV_CALENDAR_PATTERN_OPTIONS& o)
{
    char sz[64];
    sprintf(sz, "{%d, %d, %d, %d}", o.m_nRecurrenceType, o.m_nData1, o.m_nData2, o.m_nData3);
    return sz;
}
} // namespace

TEST_F(RecurrenceDialog, EachKindGivesItsOptionsRecordAndReadsItBack)
{
    struct CASE
    {
        const char* pszName;
        // Runs inside the open dialog and changes only what the case is about; the rest stays as
        // the dialog filled it from the daily master.
        std::function<void(CWnd*)> fnSet;
        QKV_CALENDAR_PATTERN_OPTIONS expected;
    } cases[] = {
        {"every 3 days",
         [](CWnd* p) { p->SetDlgItemInt(QKV_IDC_RCUR_DAILY_INTERVAL, 3); },
         {qkvCalendarRecurrenceDaily, 0, 3, 0}},
        {"workdays, whatever the interval says",
         [](CWnd* p) {
             // The 7 must not reach the record: with workdays chosen, the expected interval is 1.
             p->SetDlgItemInt(QKV_IDC_RCUR_DAILY_INTERVAL, 7);
             // CheckRadioButton checks the last control named and clears the others whose ids lie
             // in the range, without sending the dialog a click. The record stored on OK therefore
             // has to come from the state of the buttons.
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY_EVERY, QKV_IDC_RCUR_DAILY_WORKDAYS, QKV_IDC_RCUR_DAILY_WORKDAYS);
         },
         {qkvCalendarRecurrenceDaily, 1, 1, 0}},
        {"every 2 weeks on Monday and Sunday",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_WEEKLY);
             p->SetDlgItemInt(QKV_IDC_RCUR_WEEKLY_INTERVAL, 2);
             // The days are stored as bits in one number: Monday and Sunday together give the 3 of
             // the expected record, and the 2 before it is the interval in weeks.
             D::SetCheck(p, QKV_IDC_RCUR_MONDAY, TRUE);
             D::SetCheck(p, QKV_IDC_RCUR_SUNDAY, TRUE);
         },
         {qkvCalendarRecurrenceWeekly, 2, 3, 0}},
        {"day 31 of every 2 months",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_MONTHLY);
             // The day goes second in the record and the interval first: day 31 of every 2 months
             // is stored as 2, 31.
             p->SetDlgItemInt(QKV_IDC_RCUR_MONTHLY_DATE, 31);
             p->SetDlgItemInt(QKV_IDC_RCUR_MONTHLY_INTERVAL, 2);
         },
         {qkvCalendarRecurrenceMonthly, 2, 31, 0}},
        {"the last Wednesday of every 4 months",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_MONTHLY);
             p->CheckRadioButton(QKV_IDC_RCUR_MONTHLY_DAY, QKV_IDC_RCUR_MONTHLY_THE, QKV_IDC_RCUR_MONTHLY_THE);
             // The list counts from 0 and the record from 1, so the item at index 4, the last, is
             // stored as 5.
             p->SendDlgItemMessage(QKV_IDC_RCUR_MONTHLY_WHICH, CB_SETCURSEL, 4);
             // The weekday lists begin with Monday, so index 2 is Wednesday and index 6, used
             // further down, is Sunday. The record holds the day's own constant and not the index.
             p->SendDlgItemMessage(QKV_IDC_RCUR_MONTHLY_WEEKDAY, CB_SETCURSEL, 2);
             // This choice has an interval field of its own, apart from the one beside the day of
             // the month.
             p->SetDlgItemInt(QKV_IDC_RCUR_MONTHLY_NTH_INTERVAL, 4);
         },
         {qkvCalendarRecurrenceMonthNth, 4, 5, qkvCalendarDayWednesday}},
        {"every 29 February",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_YEARLY);
             // Index 1 is February, stored as month 2. In a yearly record the month stands before
             // the day.
             p->SendDlgItemMessage(QKV_IDC_RCUR_YEARLY_MONTH, CB_SETCURSEL, 1);
             p->SetDlgItemInt(QKV_IDC_RCUR_YEARLY_DATE, 29);
         },
         {qkvCalendarRecurrenceYearly, 2, 29, 0}},
        {"the first Sunday of December",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_YEARLY);
             p->CheckRadioButton(QKV_IDC_RCUR_YEARLY_EVERY, QKV_IDC_RCUR_YEARLY_THE, QKV_IDC_RCUR_YEARLY_THE);
             p->SendDlgItemMessage(QKV_IDC_RCUR_YEARLY_WHICH, CB_SETCURSEL, 0);
             p->SendDlgItemMessage(QKV_IDC_RCUR_YEARLY_WEEKDAY, CB_SETCURSEL, 6);
             // Index 11 is December, stored as 12. Here the order is which, weekday, month, while
             // the monthly counterpart above begins with its interval.
             p->SendDlgItemMessage(QKV_IDC_RCUR_YEARLY_NTH_MONTH, CB_SETCURSEL, 11);
         },
         {qkvCalendarRecurrenceYearNth, 1, qkvCalendarDaySunday, 12}},
    };
    for (const CASE& c : cases)
    {
        CQKVCalendarEventPtr ptrMaster = Master(DAILY);
        {
            // The inner block ends the first dialog before a second one is opened on the same
            // master, so the second can only fill its controls from the event.
            CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
            D driver;
            // The steps are handed over before DoModal, which does not return until the dialog is
            // closed; they run while it is open. The last step of a script has to close the
            // dialog.
            driver.Script({[&](CWnd* p) {
                c.fnSet(p);
                D::Click(p, IDOK);
            }});
            ASSERT_EQ(IDOK, dlg.DoModal()) << c.pszName;
        }
        EXPECT_EQ(Str(c.expected), Str(Options(ptrMaster))) << c.pszName;

        // Opened again and confirmed unchanged, the dialog reads the same record back.
        CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
        D driver;
        driver.Script({[&](CWnd* p) { D::Click(p, IDOK); }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(Str(c.expected), Str(Options(ptrMaster))) << c.pszName << ", read back";
    }
}

// The groups of the four kinds stand below the dialog's visible part in the template and are moved into
// the pattern box: each kind's first control 10 pixels below the top of the Daily choice, every shown
// control inside the dialog, whose bottom lies 10 pixels below OK.
TEST_F(RecurrenceDialog, EachKindsControlsAreMovedIntoThePatternBox)
{
    const struct
    {
        // nFirst is the control that must come out at the top of the group belonging to nKind.
        int nKind, nFirst;
    } kinds[] = {{QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_DAILY_EVERY},
                 {QKV_IDC_RCUR_WEEKLY, QKV_IDC_RCUR_WEEKLY_RECUR_LABEL},
                 {QKV_IDC_RCUR_MONTHLY, QKV_IDC_RCUR_MONTHLY_DAY},
                 {QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_YEARLY_EVERY}};
    CQKVCalendarEventPtr ptrMaster = Master(DAILY);
    CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
    D driver;
    std::vector<D::STEP> steps;
    for (const auto& k : kinds)
    {
        // Two steps for each kind, the choice and then the measuring, all in one dialog, so that a
        // group shown for an earlier kind has to be hidden again. k is copied into the step, while
        // kinds is taken by reference and must outlive DoModal.
        steps.push_back([k](CWnd* p) {
            p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, k.nKind);
            // Checking the button alone sends no notification; the click is what tells the dialog
            // to change groups.
            D::Click(p, k.nKind);
        });
        steps.push_back([k, &kinds](CWnd* p) {
            auto screenRect = [p](int nID) {
                CRect rc;
                ::GetWindowRect(::GetDlgItem(p->m_hWnd, nID), &rc);
                return rc;
            };
            EXPECT_TRUE(p->IsDlgButtonChecked(k.nKind)) << k.nKind;
            EXPECT_EQ(screenRect(QKV_IDC_RCUR_DAILY).top + 10, screenRect(k.nFirst).top) << k.nKind;
            CRect rcClient, rcWindow;
            // The client area is turned into screen coordinates because GetWindowRect gives the
            // controls in those; otherwise the rectangles could not be compared.
            p->GetClientRect(&rcClient);
            p->ClientToScreen(&rcClient);
            p->GetWindowRect(&rcWindow);
            EXPECT_EQ(screenRect(IDOK).bottom + 10, rcWindow.bottom) << k.nKind;
            int nShown = 0;
            for (HWND hChild = ::GetWindow(p->m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
            {
                // Looks at the control's own style bit. IsWindowVisible would also depend on
                // whether the dialog itself is shown.
                if (!(::GetWindowLong(hChild, GWL_STYLE) & WS_VISIBLE))
                    continue;
                nShown++;
                CRect rc;
                ::GetWindowRect(hChild, &rc);
                CRect rcInside;
                // A control lies wholly inside just when its intersection with the client area is
                // the control's own rectangle; one that sticks out gives a smaller rectangle, and
                // one fully outside an empty one.
                rcInside.IntersectRect(&rc, &rcClient);
                EXPECT_EQ(rc, rcInside) << k.nKind << ": control " << ::GetDlgCtrlID(hChild);
            }
            // Guards the loop above, which would pass without checking anything if no control were
            // shown.
            EXPECT_GT(nShown, 20) << k.nKind;
            // Only the chosen kind's group is shown: the groups share one place.
            auto shown = [p](int nID) { return (::GetWindowLong(::GetDlgItem(p->m_hWnd, nID), GWL_STYLE) & WS_VISIBLE) != 0; };
            for (const auto& other : kinds)
                EXPECT_EQ(other.nKind == k.nKind, shown(other.nFirst)) << k.nKind << ": group of " << other.nKind;
            // The loop looks at the first control of each group only; these two lines take a
            // further control from the daily and the yearly group, to show that more than the
            // first is switched.
            EXPECT_EQ(k.nKind == QKV_IDC_RCUR_DAILY, shown(QKV_IDC_RCUR_DAILY_DAYS_LABEL));
            EXPECT_EQ(k.nKind == QKV_IDC_RCUR_YEARLY, shown(QKV_IDC_RCUR_YEARLY_WEEKDAY));
        });
    }
    steps.push_back([](CWnd* p) { D::Click(p, IDCANCEL); });
    driver.Script(steps);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

// The dialog manager moves between the radio buttons of one choice with the arrow keys, and chooses the
// one it lands on; a field between two of them would take the focus instead and leave the rest unreachable.
TEST_F(RecurrenceDialog, TheArrowKeysGoFromChoiceToChoice)
{
    // The order of the rows matters, as all run in one dialog. The keys pass over hidden controls,
    // so the row that lands on Monthly must come before the one inside the monthly group, and the
    // row that lands on Yearly before the one inside the yearly group.
    struct CASE
    {
        int nFrom;
        UINT uKey;
        int nChosen;
    } const arCases[] = {
        {QKV_IDC_RCUR_DAILY_EVERY, VK_DOWN, QKV_IDC_RCUR_DAILY_WORKDAYS},
        {QKV_IDC_RCUR_DAILY_WORKDAYS, VK_UP, QKV_IDC_RCUR_DAILY_EVERY},
        {QKV_IDC_RCUR_ENDAFTER, VK_DOWN, QKV_IDC_RCUR_ENDBY},
        {QKV_IDC_RCUR_ENDBY, VK_DOWN, QKV_IDC_RCUR_NOEND},
        {QKV_IDC_RCUR_DAILY, VK_DOWN, QKV_IDC_RCUR_WEEKLY},
        {QKV_IDC_RCUR_WEEKLY, VK_DOWN, QKV_IDC_RCUR_MONTHLY},
        {QKV_IDC_RCUR_MONTHLY_DAY, VK_DOWN, QKV_IDC_RCUR_MONTHLY_THE},
        {QKV_IDC_RCUR_MONTHLY, VK_DOWN, QKV_IDC_RCUR_YEARLY},
        {QKV_IDC_RCUR_YEARLY_EVERY, VK_DOWN, QKV_IDC_RCUR_YEARLY_THE},
    };
    CQKVCalendarEventPtr ptrMaster = Master(DAILY);
    CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
    D driver;
    driver.Script({[&](CWnd* p) {
        for (const CASE& c : arCases)
        {
            // A key press made by hand and addressed to the button it starts from; the 1 is the
            // repeat count. IsDialogMessage answers TRUE when the dialog manager has dealt with
            // the key itself.
            MSG msg = {::GetDlgItem(p->m_hWnd, c.nFrom), WM_KEYDOWN, c.uKey, 1};
            EXPECT_TRUE(::IsDialogMessage(p->m_hWnd, &msg));
            EXPECT_TRUE(p->IsDlgButtonChecked(c.nChosen)) << c.nFrom << " -> " << c.nChosen;
            EXPECT_TRUE(driver.IsFocusOn(p, c.nChosen)) << c.nFrom << " -> " << c.nChosen;
        }
        D::Click(p, IDCANCEL);
    }});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

// The range opens as the series has it (today is 4 March, so an end date not taken from the pattern shows),
// and OK without a change stores the same range back.
TEST_F(RecurrenceDialog, TheRangeOpensAsStoredAndOKKeepsIt)
{
    const struct
    {
        const char* pszName;
        std::function<void(CQKVCalendarRecurrencePattern*)> fnEnd;
        int nRadio, nMethod;
    } cases[] = {
        {"end by 1 April", [](CQKVCalendarRecurrencePattern* p) { p->SetPatternEndDate(DT(2024, 4, 1)); },
         QKV_IDC_RCUR_ENDBY, qkvCalendarPatternEndDate},
        {"end after 7", [](CQKVCalendarRecurrencePattern* p) { p->SetEndAfterOccurrences(7); }, QKV_IDC_RCUR_ENDAFTER,
         qkvCalendarPatternEndAfterOccurrences},
        {"no end", [](CQKVCalendarRecurrencePattern* p) { p->SetNoEndDate(); }, QKV_IDC_RCUR_NOEND,
         qkvCalendarPatternNoEndDate},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CQKVCalendarEventPtr ptrMaster = Master(DAILY);
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        // Moved away from 4 March, which is both the start given by Master and today, so that a
        // start date taken from the clock would show as well.
        pPattern->SetPatternStartDate(DT(2024, 3, 6));
        // Replaces the end after 5 occurrences that Master has set.
        c.fnEnd(pPattern);
        ptrMaster->UpdateRecurrence(pPattern);

        CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
        D driver;
        // The controls are gone once DoModal returns, so the step copies their values into these
        // variables and the checks follow afterwards.
        int nChecked = 0;
        COleDateTime dtStart, dtEndBy;
        CString strCount;
        driver.Script({[&](CWnd* p) {
            // Returns the checked button among the ids from the first to the second; the one for
            // ending after a count lies between the two.
            nChecked = p->GetCheckedRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY);
            dtStart = D::GetDateTime(p, QKV_IDC_RCUR_START_DATE);
            dtEndBy = D::GetDateTime(p, QKV_IDC_RCUR_ENDBY_DATE);
            strCount = D::Text(p, QKV_IDC_RCUR_OCCURRENCES);
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(c.nRadio, nChecked);
        // The date fields may carry a time of day as well; ResetTime leaves the date alone to be
        // compared.
        EXPECT_EQ(DT(2024, 3, 6), CQKVCalendarUtils::ResetTime(dtStart));
        if (c.nRadio == QKV_IDC_RCUR_ENDBY)
            EXPECT_EQ(DT(2024, 4, 1), CQKVCalendarUtils::ResetTime(dtEndBy));
        // The count is the series' own only where it ends after a count; in the other two cases
        // the field shows 10.
        EXPECT_STREQ(c.nRadio == QKV_IDC_RCUR_ENDAFTER ? _T("7") : _T("10"), strCount);

        // Taken from the event once more, so that the checks look at the pattern the event has
        // after OK.
        pPattern = ptrMaster->GetRecurrencePattern();
        EXPECT_EQ(c.nMethod, pPattern->GetUseEndMethod());
        EXPECT_EQ(DT(2024, 3, 6), pPattern->GetPatternStartDate());
        if (c.nMethod == qkvCalendarPatternEndDate)
            EXPECT_EQ(DT(2024, 4, 1), CQKVCalendarUtils::ResetTime(pPattern->GetPatternEndDate()));
        if (c.nMethod == qkvCalendarPatternEndAfterOccurrences)
            EXPECT_EQ(7, pPattern->GetEndAfterOccurrences());
    }
}

TEST_F(RecurrenceDialog, OutOfRangeAndWrongValuesKeepTheDialogOpenWithTheFocusOnTheValue)
{
    CString strRange999 = _T("Please enter a value between 1 and 999.");
    CString strRange31 = _T("Please enter a value between 1 and 31.");
    CString strWrong = _T("Wrong value!");
    // The numbers lie one step outside their range: 0 and 1000 for 1 to 999, 0 and 32 for 1 to 31.
    // The field that has to get the focus is the one the case has changed.
    struct CASE
    {
        const char* pszName;
        std::function<void(CWnd*)> fnSet;
        int nFocusID;
        CString strMessage;
    } cases[] = {
        {"daily interval 0", [](CWnd* p) { p->SetDlgItemInt(QKV_IDC_RCUR_DAILY_INTERVAL, 0); },
         QKV_IDC_RCUR_DAILY_INTERVAL, strRange999},
        {"weekly interval 1000",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_WEEKLY);
             p->SetDlgItemInt(QKV_IDC_RCUR_WEEKLY_INTERVAL, 1000);
         },
         QKV_IDC_RCUR_WEEKLY_INTERVAL, strRange999},
        {"day of month 32",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_MONTHLY);
             p->SetDlgItemInt(QKV_IDC_RCUR_MONTHLY_DATE, 32);
         },
         QKV_IDC_RCUR_MONTHLY_DATE, strRange31},
        {"yearly day 0",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_YEARLY);
             p->SetDlgItemInt(QKV_IDC_RCUR_YEARLY_DATE, 0);
         },
         QKV_IDC_RCUR_YEARLY_DATE, strRange31},
        {"1000 occurrences",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY, QKV_IDC_RCUR_ENDAFTER);
             p->SetDlgItemInt(QKV_IDC_RCUR_OCCURRENCES, 1000);
         },
         QKV_IDC_RCUR_OCCURRENCES, strRange999},
        {"end before the start",
         [](CWnd* p) {
             p->CheckRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY, QKV_IDC_RCUR_ENDBY);
             SYSTEMTIME st = {};
             // A date control is set through a SYSTEMTIME, with GDT_VALID saying that it holds a
             // date. 1 March lies three days before the start of the series.
             DT(2024, 3, 1).GetAsSystemTime(st);
             p->SendDlgItemMessage(QKV_IDC_RCUR_ENDBY_DATE, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
         },
         QKV_IDC_RCUR_ENDBY_DATE, strWrong},
        {"a start that is no time", [](CWnd* p) { p->SetDlgItemText(QKV_IDC_RCUR_START_TIME, _T("noon-ish")); },
         QKV_IDC_RCUR_START_TIME, strWrong},
        {"an end that is no time", [](CWnd* p) { p->SetDlgItemText(QKV_IDC_RCUR_END_TIME, _T("later")); },
         QKV_IDC_RCUR_END_TIME, strWrong},
        {"a duration without a number", [](CWnd* p) { p->SetDlgItemText(QKV_IDC_RCUR_DURATION, _T("long")); },
         QKV_IDC_RCUR_DURATION, strWrong},
    };
    for (const CASE& c : cases)
    {
        CQKVCalendarEventPtr ptrMaster = Master(DAILY);
        // The application object is shared by all cases, and exactly one prompt is expected from
        // each.
        m_app.m_arPrompts.clear();
        CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
        D driver;
        BOOL bFocused = FALSE;
        // Had OK been accepted in the first step, DoModal would answer IDOK; the IDCANCEL expected
        // below shows that the dialog was still open for the second step to cancel.
        driver.Script({[&](CWnd* p) {
                           c.fnSet(p);
                           D::Click(p, IDOK);
                       },
                       [&](CWnd* p) {
                           // Asked before Cancel is clicked, as there is no focus to look at once
                           // the dialog has closed.
                           bFocused = driver.IsFocusOn(p, c.nFocusID);
                           D::Click(p, IDCANCEL);
                       }});
        EXPECT_EQ(IDCANCEL, dlg.DoModal()) << c.pszName;
        ASSERT_EQ(1u, m_app.m_arPrompts.size()) << c.pszName;
        EXPECT_EQ(c.strMessage, m_app.m_arPrompts[0]) << c.pszName;
        EXPECT_TRUE(bFocused) << c.pszName;
        EXPECT_EQ(Str(DAILY), Str(Options(ptrMaster))) << c.pszName << ": nothing stored";
        // Still the 5 from Master, so the refused 1000 occurrences has not reached the pattern
        // either.
        EXPECT_EQ(5, ptrMaster->GetRecurrencePattern()->GetEndAfterOccurrences());
    }
}

TEST_F(RecurrenceDialog, StartEndAndDurationFollowEachOtherAfterATenthOfASecond)
{
    // A start at 9:15 is not in the list: shown as text, no item selected.
    CQKVCalendarEventPtr ptrMaster = Master(DAILY, 9, 15, 60);
    CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
    D driver;
    int nStartSel = 0;
    CString strStart, strEndAtOnce, strEnd, strDuration, strEnd2;
    // Makes the condition for a wait: the field's text differs from an older one. The script is
    // put together before any step has run, so the old text is passed as a pointer and read when
    // the condition is tested; a copy taken here would still be empty.
    auto TextIsNot = [](int nID, CString* pstrOld) {
        return [nID, pstrOld](CWnd* p) { return D::Text(p, nID) != *pstrOld; };
    };
    driver.Script({[&](CWnd* p) {
                       nStartSel = (int)p->SendDlgItemMessage(QKV_IDC_RCUR_START_TIME, CB_GETCURSEL);
                       strStart = D::Text(p, QKV_IDC_RCUR_START_TIME);
                       // The series is 9:15 to 10:15. With the start at 10:00 the 60 minutes are
                       // kept, so the end has to become 11:00.
                       D::TypeComboText(p, QKV_IDC_RCUR_START_TIME, Time(10, 0));
                       // Read in the same step as the typing, so it still shows 10:15. It also
                       // serves as the old text for the wait that comes next.
                       strEndAtOnce = D::Text(p, QKV_IDC_RCUR_END_TIME);
                   },
                   D::WaitFor(TextIsNot(QKV_IDC_RCUR_END_TIME, &strEndAtOnce)),
                   [&](CWnd* p) {
                       strEnd = D::Text(p, QKV_IDC_RCUR_END_TIME);
                       // 30 minutes long, then an end of 9:00: taken on the next day.
                       D::TypeComboText(p, QKV_IDC_RCUR_DURATION, _T("30 minutes"));
                   },
                   D::WaitFor(TextIsNot(QKV_IDC_RCUR_END_TIME, &strEnd)),
                   [&](CWnd* p) {
                       // With 30 minutes from 10:00 the end is now 10:30. The duration is noted
                       // too, as the old text for the last wait.
                       strEnd2 = D::Text(p, QKV_IDC_RCUR_END_TIME);
                       strDuration = D::Text(p, QKV_IDC_RCUR_DURATION);
                       D::TypeComboText(p, QKV_IDC_RCUR_END_TIME, Time(9, 0));
                   },
                   D::WaitFor(TextIsNot(QKV_IDC_RCUR_DURATION, &strDuration)),
                   [&](CWnd* p) {
                       // Overwrites the old text with the new one: from 10:00 to 9:00 on the next
                       // day is 23 hours, or 1380 minutes.
                       strDuration = D::Text(p, QKV_IDC_RCUR_DURATION);
                       D::Click(p, IDOK);
                   }});
    ASSERT_EQ(IDOK, dlg.DoModal());
    // CB_ERR is the combo box's answer when no item is selected.
    EXPECT_EQ(CB_ERR, nStartSel);
    EXPECT_STREQ(Time(9, 15), strStart);
    EXPECT_STREQ(Time(10, 15), strEndAtOnce) << "nothing follows before the timer";
    EXPECT_STREQ(Time(11, 0), strEnd);
    EXPECT_STREQ(Time(10, 30), strEnd2);
    EXPECT_STREQ(CQKVCalendarUtils::FormatDuration(1380, FALSE), strDuration);
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    EXPECT_EQ(DT(1899, 12, 30, 10), pPattern->GetStartTime());
    EXPECT_EQ(1380, pPattern->GetDurationMinutes());
}

// OK right after typing, before the timers that bring the other fields in line have run: the pattern
// stored follows what was typed (the series was 9:00 to 10:00).
TEST_F(RecurrenceDialog, OKStoresWhatWasTypedEvenBeforeItsTimerRan)
{
    struct CASE
    {
        const char* pszName;
        // Field and text in the order they are typed. A negative id stands for leaving that field
        // without typing, and its text is not used.
        std::vector<std::pair<int, CString>> arTyped;
        COleDateTime dtStart;
        int nDuration;
    } const cases[] = {
        {"start", {{QKV_IDC_RCUR_START_TIME, Time(14, 30)}}, DT(1899, 12, 30, 14, 30), 60},
        {"end", {{QKV_IDC_RCUR_END_TIME, Time(11, 30)}}, DT(1899, 12, 30, 9), 150},
        {"end before the start, on the next day", {{QKV_IDC_RCUR_END_TIME, Time(8, 0)}}, DT(1899, 12, 30, 9), 1380},
        {"duration", {{QKV_IDC_RCUR_DURATION, _T("2 hours")}}, DT(1899, 12, 30, 9), 120},
        {"start and duration",
         {{QKV_IDC_RCUR_START_TIME, Time(14, 30)}, {QKV_IDC_RCUR_DURATION, _T("2 hours")}},
         DT(1899, 12, 30, 14, 30),
         120},
        // Leaving a field sets its timer too; the start, left as it was, does not undo the end typed after it.
        {"end, after leaving the start unchanged", {{-QKV_IDC_RCUR_START_TIME, _T("")}, {QKV_IDC_RCUR_END_TIME, Time(11, 30)}},
         DT(1899, 12, 30, 9), 150},
    };
    for (const CASE& c : cases)
    {
        CQKVCalendarEventPtr ptrMaster = Master(DAILY, 9, 0, 60);
        CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
        D driver;
        driver.Script({[&](CWnd* p) {
            for (const auto& typed : c.arTyped)
            {
                if (typed.first < 0)   // the focus leaves that field
                    p->SendMessage(WM_COMMAND, MAKEWPARAM(-typed.first, CBN_KILLFOCUS),
                                   (LPARAM)::GetDlgItem(p->m_hWnd, -typed.first));
                else
                    D::TypeComboText(p, typed.first, typed.second);
            }
            // Clicked in the same step as the typing, with none of the waits that the test before
            // this one uses to let the timers run.
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal()) << c.pszName;
        EXPECT_EQ(c.dtStart, ptrMaster->GetRecurrencePattern()->GetStartTime()) << c.pszName;
        EXPECT_EQ(c.nDuration, ptrMaster->GetRecurrencePattern()->GetDurationMinutes()) << c.pszName;
    }
}

TEST_F(RecurrenceDialog, TheDurationListAndTheTimeLists)
{
    CQKVCalendarEventPtr ptrMaster = Master(DAILY, 10, 0, 720);
    CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
    D driver;
    std::vector<int> arMinutes;
    CString strHalfDay, strSelected;
    int nTimes = 0;
    CString strFirstTime, strLastTime;
    driver.Script({[&](CWnd* p) {
        CComboBox* pDuration = (CComboBox*)p->GetDlgItem(QKV_IDC_RCUR_DURATION);
        // The minutes are read from the data attached to the items and not from their texts, which
        // are written for display.
        for (int i = 0; i < pDuration->GetCount(); i++)
            arMinutes.push_back((int)pDuration->GetItemData(i));
        pDuration->GetLBText(17, strHalfDay);
        strSelected = D::Text(p, QKV_IDC_RCUR_DURATION);
        CComboBox* pStart = (CComboBox*)p->GetDlgItem(QKV_IDC_RCUR_START_TIME);
        nTimes = pStart->GetCount();
        pStart->GetLBText(0, strFirstTime);
        // The list goes by half hours from midnight, so its 48 items end at index 47 with 23:30.
        pStart->GetLBText(47, strLastTime);
        D::Click(p, IDCANCEL);
    }});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // In minutes: single hours up to 12, then 18 hours, 1, 2 and 3 days, 1 and 2 weeks. The 720 at
    // index 17 is the half day whose text is read above and which is this pattern's duration.
    std::vector<int> arExpected = {0,   1,   5,   10,  15,  30,  60,   120,  180,  240,  300,   360,
                                   420, 480, 540, 600, 660, 720, 1080, 1440, 2880, 4320, 10080, 20160};
    EXPECT_EQ(arExpected, arMinutes);
    EXPECT_STREQ(_T("0.5 days"), strHalfDay);
    EXPECT_STREQ(_T("0.5 days"), strSelected) << "the pattern's duration is selected";
    EXPECT_EQ(48, nTimes);
    EXPECT_EQ(Time(0, 0), strFirstTime);
    EXPECT_EQ(Time(23, 30), strLastTime);
}

TEST_F(RecurrenceDialog, RemovingTheRecurrenceAnswers103)
{
    // 45 minutes, unlike the 60 that Master gives by default, so the end checked below can only
    // come from this pattern.
    CQKVCalendarEventPtr ptrMaster = Master(DAILY, 10, 0, 45);
    CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
    D driver;
    BOOL bEnabled = FALSE;
    driver.Script({[&](CWnd* p) {
        bEnabled = ::IsWindowEnabled(::GetDlgItem(p->m_hWnd, QKV_IDC_RCUR_REMOVE));
        D::Click(p, QKV_IDC_RCUR_REMOVE);
    }});
    // Neither IDOK nor IDCANCEL, so the caller can tell a removed recurrence from a changed one.
    // The event is left as a single one with the time of the first occurrence.
    EXPECT_EQ(QKV_CALENDAR_RECURRENCE_REMOVED, dlg.DoModal());
    EXPECT_TRUE(bEnabled);
    EXPECT_EQ(qkvCalendarRecurrenceNotRecurring, ptrMaster->GetRecurrenceState());
    EXPECT_EQ(DT(2024, 3, 4, 10), ptrMaster->GetStartTime());
    EXPECT_EQ(DT(2024, 3, 4, 10, 45), ptrMaster->GetEndTime());
}

TEST_F(RecurrenceDialog, ExceptionsAreDroppedOnlyWhenTheUserAgrees)
{
    CQKVCalendarEventPtr ptrMaster = Master(DAILY);
    ASSERT_TRUE(m_provider.AddEvent(ptrMaster));
    // 5 March is the second day of the daily series, so the day holds one event, an occurrence
    // made from the rule.
    CQKVCalendarEventsPtr ptrTuesday = m_provider.RetrieveDayEvents(DT(2024, 3, 5));
    ASSERT_TRUE(ptrTuesday && ptrTuesday->GetCount() == 1);
    CQKVCalendarEventPtr ptrException(ptrTuesday->GetAt(0), TRUE);
    ASSERT_TRUE(ptrException->MakeAsRException());
    ptrException->SetSubject(_T("moved"));
    ASSERT_TRUE(m_provider.ChangeEvent(ptrException));
    // Fetched again by its id after the change; the check that follows makes sure that this master
    // has the exception, without which the dialog would have nothing to ask about.
    ptrMaster = m_provider.GetEvent(ptrMaster->GetEventID());
    ASSERT_EQ(1, ptrMaster->GetRecurrencePattern()->GetExceptions()->GetCount());

    CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
    D driver;
    // The first question is answered with Cancel. The dialog has to stay open then, or the second
    // step could not click OK again.
    m_app.m_nAnswer = IDCANCEL;
    driver.Script({[&](CWnd* p) { D::Click(p, IDOK); },
                   [&](CWnd* p) {
                       m_app.m_nAnswer = IDOK;   // asked again, and agreed
                       D::Click(p, IDOK);
                   }});
    ASSERT_EQ(IDOK, dlg.DoModal());
    ASSERT_EQ(2u, m_app.m_arPrompts.size());
    for (size_t i = 0; i < 2; i++)
    {
        EXPECT_STREQ(_T("Any exceptions associated with this recurring appointment will be lost. If any of the "
                        "exceptions are meetings, the attendees will not be notified. Is this OK?"),
                     m_app.m_arPrompts[i]);
        // The mask leaves just the set of buttons; an icon or a default button in the flags does
        // not count here.
        EXPECT_EQ((UINT)MB_OKCANCEL, m_app.m_arTypes[i] & MB_TYPEMASK);
    }
    EXPECT_EQ(0, ptrMaster->GetRecurrencePattern()->GetExceptions()->GetCount());
}

// The times are written in the locale's own short picture, without a leading zero on the hour.
TEST_F(RecurrenceDialog, TimesAreWrittenInTheLocalesShortTimePicture)
{
    // Set before the dialog is made, because its texts are compared with literal strings here and
    // not with the result of Time.
    CLocaleScope locale(0x0409);
    CQKVCalendarEventPtr ptrMaster = Master(DAILY, 9, 15, 60);
    CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
    D driver;
    CString strStart, strItem16;
    driver.Script({[&](CWnd* p) {
        strStart = D::Text(p, QKV_IDC_RCUR_START_TIME);
        ((CComboBox*)p->GetDlgItem(QKV_IDC_RCUR_START_TIME))->GetLBText(16, strItem16);
        D::Click(p, IDCANCEL);
    }});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_STREQ(_T("9:15 AM"), strStart);
    // Item 16 of the half-hour list is 16 times 30 minutes after midnight, which is 8:00.
    EXPECT_STREQ(_T("8:00 AM"), strItem16);
}

// A series made just now from a single event on Tuesday 29 February 2028, opened on 25 December 2026: every
// page and the range propose the series' own first day, so OK on the yearly page keeps the 29 February.
TEST_F(RecurrenceDialog, ANewSeriesProposesItsOwnFirstDayOnEveryPage)
{
    // Takes the place of the fixture's clock for this test. Today, a Friday, differs from the
    // series' first day in weekday, day, month and year, so a proposal taken from the clock would
    // show in each of these fields.
    CClockScope today(2026, 12, 25, 10, 0);
    CQKVCalendarEventPtr ptrMaster = m_provider.CreateNewEvent();
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    pPattern->SetStartTime(DT(1899, 12, 30, 10));
    pPattern->SetDurationMinutes(30);
    // No rule and no end are set on this pattern, so what the dialog shows for them are its own
    // proposals.
    pPattern->SetPatternStartDate(DT(2028, 2, 29));
    ptrMaster->UpdateRecurrence(pPattern);

    CQKVCalendarEventRecurrenceDlg dlg(ptrMaster);
    dlg.m_bDisableRemove = TRUE;
    D driver;
    std::vector<int> arWeekdays;
    // Item indexes count from 0, so a value of -1 that no step has replaced cannot pass for a
    // selection.
    int nKind = 0, nYearMonth = -1, nMonthWhich = -1, nMonthWeekday = -1, nYearWhich = -1, nYearWeekday = -1,
        nYearNthMonth = -1;
    CString strMonthDay, strYearDay;
    COleDateTime dtStart, dtEndBy;
    auto sel = [](CWnd* p, int nID) { return (int)p->SendDlgItemMessage(nID, CB_GETCURSEL); };
    driver.Script({[&](CWnd* p) {
        nKind = p->GetCheckedRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY);
        // Relies on the ids of the seven weekday boxes following one another from Monday to
        // Sunday.
        for (int nID = QKV_IDC_RCUR_MONDAY; nID <= QKV_IDC_RCUR_SUNDAY; nID++)
            if (p->IsDlgButtonChecked(nID))
                arWeekdays.push_back(nID);
        // The fields of the monthly and yearly groups are read while Weekly is the chosen kind:
        // they have to be filled when the dialog opens, not when their group is first shown.
        strMonthDay = D::Text(p, QKV_IDC_RCUR_MONTHLY_DATE);
        strYearDay = D::Text(p, QKV_IDC_RCUR_YEARLY_DATE);
        nYearMonth = sel(p, QKV_IDC_RCUR_YEARLY_MONTH);
        nYearNthMonth = sel(p, QKV_IDC_RCUR_YEARLY_NTH_MONTH);
        nMonthWhich = sel(p, QKV_IDC_RCUR_MONTHLY_WHICH);
        nMonthWeekday = sel(p, QKV_IDC_RCUR_MONTHLY_WEEKDAY);
        nYearWhich = sel(p, QKV_IDC_RCUR_YEARLY_WHICH);
        nYearWeekday = sel(p, QKV_IDC_RCUR_YEARLY_WEEKDAY);
        dtStart = D::GetDateTime(p, QKV_IDC_RCUR_START_DATE);
        dtEndBy = D::GetDateTime(p, QKV_IDC_RCUR_ENDBY_DATE);
        // Only the kind and the way of ending are changed; day, month and end date are left as
        // proposed, so the stored record shows what the proposals were worth.
        p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_YEARLY);
        p->CheckRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY, QKV_IDC_RCUR_ENDBY);
        D::Click(p, IDOK);
    }});
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(QKV_IDC_RCUR_WEEKLY, nKind);
    EXPECT_EQ(std::vector<int>{QKV_IDC_RCUR_TUESDAY}, arWeekdays);
    EXPECT_STREQ(_T("29"), strMonthDay);
    EXPECT_STREQ(_T("29"), strYearDay);
    EXPECT_EQ(1, nYearMonth) << "February";
    EXPECT_EQ(1, nYearNthMonth);
    // The Tuesdays of February 2028 fall on 1, 8, 15, 22 and 29, so the 29th is the fifth and is
    // proposed as the last, index 4.
    EXPECT_EQ(4, nMonthWhich) << "the last";
    EXPECT_EQ(4, nYearWhich);
    EXPECT_EQ(1, nMonthWeekday) << "Tuesday";
    EXPECT_EQ(1, nYearWeekday);
    EXPECT_EQ(DT(2028, 2, 29), CQKVCalendarUtils::ResetTime(dtStart));
    // The proposed end is the first day itself. OK accepts it, since the end does not lie before
    // the start.
    EXPECT_EQ(DT(2028, 2, 29), CQKVCalendarUtils::ResetTime(dtEndBy));

    QKV_CALENDAR_PATTERN_OPTIONS yearly = {qkvCalendarRecurrenceYearly, 2, 29, 0};
    EXPECT_EQ(Str(yearly), Str(Options(ptrMaster)));
    pPattern = ptrMaster->GetRecurrencePattern();
    EXPECT_EQ(qkvCalendarPatternEndDate, pPattern->GetUseEndMethod());
    EXPECT_EQ(DT(2028, 2, 29), CQKVCalendarUtils::ResetTime(pPattern->GetPatternEndDate()));
}
