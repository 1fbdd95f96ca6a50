// The event properties dialog driven as a user drives it: new events with and without a selection,
// all-day days, the date rules, reminders, labels and categories, occurrences and series, the
// recurrence button, and what reaches the provider (nothing before OK, nothing lost when it refuses).
#include "calendar_series.h"
#include "calendar_view_support.h"
#include "dialog_support.h"

#include "calendar/dialogs/QKVCalendarEventComboBoxes.h"
#include "calendar/dialogs/QKVCalendarEventPropertiesDlg.h"
#include "calendar/dialogs/QKVCalendarEventRecurrenceDlg.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/themes/QKVCalendarTheme.h"

using namespace calendar_test;

namespace
{
// The static helpers are called through this short name, while each opened dialog gets its own
// driver object that holds the steps to run inside it.
typedef CDialogDriver D;

// Monday 2024-03-04, 10:00.
class EventDialog : public ::testing::Test
{
protected:
    // The host has to exist before a fixture is built, because the fixture's constructor passes it
    // as parent to the control. GoogleTest calls this once, ahead of the suite's first test.
    static void SetUpTestSuite() { s_pHost = new CHostWindow(400, 300); }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        // The pointer is cleared so that it does not dangle if the suite is run again in the same
        // process.
        s_pHost = NULL;
    }

    // GoogleTest builds a new fixture for each test, so a test starts with its own control and
    // with the clock at 10:00. Events left behind by one test are not seen by the next through
    // this control.
    EventDialog() : m_clock(2024, 3, 4, 10, 0)
    {
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), s_pHost, 1);
        m_pProvider = m_control.GetDataProvider();
        // A new event takes its times from the view's selection when there is one. Clearing it
        // here gives each test a known start, and the tests that need a selection set it
        // themselves.
        m_control.GetActiveView()->ResetSelection();
    }

    // The event is put straight into the provider, without a dialog. Tests hand the returned
    // pointer to the dialog and later use its ID to read the stored state back.
    CQKVCalendarEventPtr Stored(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject = _T("Talk"))
    {
        return AddEvent(&m_control, dtStart, dtEnd, pszSubject);
    }
    // The only event the provider holds on that day.
    CQKVCalendarEventPtr OnlyEventOn(COleDateTime dtDay)
    {
        // A wrong count is reported as a non-fatal failure and gives an empty pointer, so a caller
        // that goes on to use the event should assert on the result first. The result is used
        // after the local collection has gone, which is why it is a smart pointer of its own.
        CQKVCalendarEventsPtr ptrEvents = m_pProvider->RetrieveDayEvents(dtDay);
        EXPECT_TRUE(ptrEvents && ptrEvents->GetCount() == 1) << "one event";
        return ptrEvents && ptrEvents->GetCount() == 1 ? CQKVCalendarEventPtr(ptrEvents->GetAt(0), TRUE)
                                                       : CQKVCalendarEventPtr();
    }
    // Daily at 10:00 for 30 minutes, three times from Monday.
    CQKVCalendarEventPtr StoredSeries()
    {
        // The pattern and the subject are set before the event is added, so the provider receives
        // a complete series. It covers 4, 5 and 6 March from 10:00 to 10:30. The master is
        // returned; tests get an occurrence by asking for one of those days.
        CQKVCalendarEventPtr ptrMaster = m_pProvider->CreateNewEvent();
        EXPECT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 10, 30, 3));
        ptrMaster->SetSubject(_T("Standup"));
        EXPECT_TRUE(m_pProvider->AddEvent(ptrMaster));
        return ptrMaster;
    }
    // The item is shown (the dialog itself may not be on the screen yet when a step runs).
    static BOOL Visible(CWnd* p, int nID)
    {
        // IsWindowVisible also asks whether the parents are visible and would say no for each item
        // of a dialog not yet shown. The item's own WS_VISIBLE bit tells what the dialog decided
        // about it.
        return (::GetWindowLong(::GetDlgItem(p->m_hWnd, nID), GWL_STYLE) & WS_VISIBLE) != 0;
    }

    // Message box texts are collected in m_arPrompts instead of waiting for a user. Tests that
    // count prompts clear the list first.
    CMessageBoxApp m_app;
    // One host for the suite: a shown top-level window is slow to destroy under Wine.
    static inline CHostWindow* s_pHost = NULL;
    // Members are built in this order and destroyed in reverse, so the clock is set before the
    // control exists and stays set until the control is gone. Moving it below m_control would let
    // the control start on the real time.
    CClockScope m_clock;
    CTestControl m_control;
    // Taken from the control once its window has been created, and not released here.
    CQKVCalendarData* m_pProvider = NULL;
};
} // namespace

TEST_F(EventDialog, ANewEventWithoutASelectionStartsAtTheGivenTimeOrNowAndIsBusyForAnHour)
{
    // The clock stands at 10:00:00. 10:00:20 and 9:59:45 are 20 and 15 seconds away, so both
    // become 10:00:00, while 10:00:40 is 40 seconds away and is kept to the second. The cases lie
    // on both sides of now and of the limit.
    struct CASE
    {
        COleDateTime dtInitial;
        COleDateTime dtStart;
    } cases[] = {
        {DT(2024, 3, 4, 10, 0, 20), DT(2024, 3, 4, 10)},         // within 30 seconds of now: now
        {DT(2024, 3, 4, 9, 59, 45), DT(2024, 3, 4, 10)},
        {DT(2024, 3, 4, 10, 0, 40), DT(2024, 3, 4, 10, 0, 40)},   // further away: as given
        {DT(2024, 3, 6, 15, 30), DT(2024, 3, 6, 15, 30)},
    };
    for (const CASE& c : cases)
    {
        // TRUE asks for a new event, so no event is passed. With the selection cleared by the
        // fixture, the start can come only from the last argument or from the clock.
        CQKVCalendarEventPropertiesDlg dlg(&m_control, TRUE, NULL, NULL, QKV_IDD_CALENDAR_EVENT_PROPERTIES,
                                           c.dtInitial);
        D driver;
        int nBusy = -1;
        COleDateTime dtShownStart, dtShownEnd;
        // The step runs inside DoModal, while the dialog's windows exist. Readings are copied to
        // locals captured by reference, because the controls are gone when DoModal returns.
        driver.Script({[&](CWnd* p) {
            nBusy = (int)p->SendDlgItemMessage(QKV_IDC_EVENT_BUSY_STATUS, CB_GETCURSEL);
            dtShownStart = D::GetDateTime(p, QKV_IDC_EVENT_START_TIME);
            dtShownEnd = D::GetDateTime(p, QKV_IDC_EVENT_END_TIME);
            p->SetDlgItemText(QKV_IDC_EVENT_SUBJECT, _T("Call Ann"));
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        // The number is the position in the list. The stored status is compared with 2 further
        // down as well, so position and status value agree for this entry.
        EXPECT_EQ(2, nBusy) << "Busy";
        EXPECT_TRUE(CQKVCalendarUtils::IsEqualDateTime(c.dtStart, dtShownStart));
        EXPECT_TRUE(CQKVCalendarUtils::IsEqualDateTime(c.dtStart + COleDateTimeSpan(0, 1, 0, 0), dtShownEnd));

        // The event is fetched from the provider by its ID, so the checks look at what was stored
        // and not at what the dialog still holds.
        CQKVCalendarEventPtr ptrStored = m_pProvider->GetEvent(dlg.GetEditingEvent()->GetEventID());
        ASSERT_TRUE(ptrStored);
        EXPECT_STREQ(_T("Call Ann"), ptrStored->GetSubject());
        EXPECT_TRUE(CQKVCalendarUtils::IsEqualDateTime(c.dtStart, ptrStored->GetStartTime()));
        EXPECT_TRUE(CQKVCalendarUtils::IsEqualDateTime(c.dtStart + COleDateTimeSpan(0, 1, 0, 0),
                                                       ptrStored->GetEndTime()));
        EXPECT_EQ(2, ptrStored->GetBusyStatus());
        EXPECT_FALSE(ptrStored->IsAllDayEvent());
        m_pProvider->DeleteEvent(ptrStored);
    }
}

TEST_F(EventDialog, AllDayDaysShowTheirLastDayAndStoreTheFollowingMidnight)
{
    // A new event from the selection of Monday.
    m_control.GetActiveView()->SetSelection(DT(2024, 3, 4), DT(2024, 3, 4), TRUE, 0);
    {
        // The selection begins and ends on the same date with the all-day flag set, which stands
        // for one whole day. It is stored as 4 March 00:00 to 5 March 00:00, the end being the
        // first moment after the event, and the dialog shows that end a day earlier.
        CQKVCalendarEventPropertiesDlg dlg(&m_control, TRUE);
        D driver;
        COleDateTime dtStartDate, dtEndDate;
        BOOL bAllDay = FALSE, bTimesShown = TRUE;
        driver.Script({[&](CWnd* p) {
            dtStartDate = D::GetDateTime(p, QKV_IDC_EVENT_START_DATE);
            dtEndDate = D::GetDateTime(p, QKV_IDC_EVENT_END_DATE);
            bAllDay = p->IsDlgButtonChecked(QKV_IDC_EVENT_ALLDAY);
            // One visible picker is enough to set the flag, so the check below demands that both
            // are hidden. The opposite check later in this test joins the two with "and" for the
            // same reason.
            bTimesShown = Visible(p, QKV_IDC_EVENT_START_TIME) || Visible(p, QKV_IDC_EVENT_END_TIME);
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        // The date pickers are compared by date alone; ResetTime drops whatever time of day came
        // with the reading.
        EXPECT_EQ(DT(2024, 3, 4), CQKVCalendarUtils::ResetTime(dtStartDate));
        EXPECT_EQ(DT(2024, 3, 4), CQKVCalendarUtils::ResetTime(dtEndDate)) << "Monday, not Tuesday";
        EXPECT_TRUE(bAllDay);
        EXPECT_FALSE(bTimesShown);
        // Besides fetching the event, this shows that OK added exactly one.
        CQKVCalendarEventPtr ptrStored = OnlyEventOn(DT(2024, 3, 4));
        ASSERT_TRUE(ptrStored);
        EXPECT_TRUE(ptrStored->IsAllDayEvent());
        EXPECT_EQ(DT(2024, 3, 4), ptrStored->GetStartTime());
        EXPECT_EQ(DT(2024, 3, 5), ptrStored->GetEndTime());
        EXPECT_NE(2, ptrStored->GetBusyStatus()) << "only timed new events are made busy";
        m_pProvider->DeleteEvent(ptrStored);
    }

    // An existing event, Monday to Wednesday midnight: shown ending on Tuesday; unchecking all-day
    // shows Wednesday 00:00 with the times; Cancel leaves the provider untouched.
    CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 4), DT(2024, 3, 6));
    // The event goes in as a timed one, and the flag is set on it afterwards. ChangeEvent is what
    // brings the flag into the provider, which the checks after Cancel depend on.
    ptrEvent->SetAllDayEvent(TRUE);
    ASSERT_TRUE(m_pProvider->ChangeEvent(ptrEvent));
    CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
    D driver;
    COleDateTime dtEndShown, dtEndUnchecked, dtEndTime;
    BOOL bTimesShown = FALSE;
    driver.Script({[&](CWnd* p) {
                       dtEndShown = D::GetDateTime(p, QKV_IDC_EVENT_END_DATE);
                       // The state is set first, then the click lets the dialog react to it. The
                       // expectations below hold only if the box is still unchecked after both
                       // calls.
                       D::SetCheck(p, QKV_IDC_EVENT_ALLDAY, FALSE);
                       D::Click(p, QKV_IDC_EVENT_ALLDAY);
                   },
                   [&](CWnd* p) {
                       // The readings wait for a second step, so that the dialog has handled the
                       // click before its fields are looked at.
                       dtEndUnchecked = D::GetDateTime(p, QKV_IDC_EVENT_END_DATE);
                       dtEndTime = D::GetDateTime(p, QKV_IDC_EVENT_END_TIME);
                       bTimesShown = Visible(p, QKV_IDC_EVENT_START_TIME) && Visible(p, QKV_IDC_EVENT_END_TIME);
                       D::Click(p, IDCANCEL);
                   }});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // The same stored end, 6 March 00:00, gives two displays: 5 March while the box is checked, as
    // the last day covered, and 6 March at 00:00 once it is unchecked, as a plain point in time.
    EXPECT_EQ(DT(2024, 3, 5), CQKVCalendarUtils::ResetTime(dtEndShown));
    EXPECT_EQ(DT(2024, 3, 6), CQKVCalendarUtils::ResetTime(dtEndUnchecked));
    EXPECT_EQ(0, dtEndTime.GetHour() * 60 + dtEndTime.GetMinute());
    EXPECT_TRUE(bTimesShown);
    // Read back by ID, since unchecking the box changed what the dialog showed; the stored flag
    // and end must not have followed it.
    CQKVCalendarEventPtr ptrStored = m_pProvider->GetEvent(ptrEvent->GetEventID());
    ASSERT_TRUE(ptrStored);
    EXPECT_TRUE(ptrStored->IsAllDayEvent());
    EXPECT_EQ(DT(2024, 3, 6), ptrStored->GetEndTime());
}

TEST_F(EventDialog, AddEndDateNeverMovesTheEndBeforeTheStartDate)
{
    // The dialog is not opened here. AddEndDate works on its arguments, so a constructed object is
    // enough and no driver is needed.
    CQKVCalendarEventPropertiesDlg dlg(&m_control, TRUE);
    struct CASE
    {
        // dtEnd goes in, moves by nDays and must come out as dtResult. From 6 March 15:00, minus
        // two gives 4 March 00:00, which is still the start date and is accepted. From 5 March,
        // minus two would give 3 March, before the start, so the end stays. With nDays 0 even the
        // time of day stays.
        COleDateTime dtStart, dtEnd;
        int nDays;
        COleDateTime dtResult;
    } cases[] = {
        {DT(2024, 3, 4, 9), DT(2024, 3, 4, 11), -1, DT(2024, 3, 4, 11)},   // same date: unchanged
        {DT(2024, 3, 4), DT(2024, 3, 6), -1, DT(2024, 3, 5)},
        {DT(2024, 3, 4), DT(2024, 3, 6, 15), -2, DT(2024, 3, 4)},          // the time of day goes
        {DT(2024, 3, 4), DT(2024, 3, 5), -2, DT(2024, 3, 5)},
        {DT(2024, 3, 4), DT(2024, 3, 5, 8), 1, DT(2024, 3, 6)},
        {DT(2024, 3, 4), DT(2024, 3, 5, 8), 0, DT(2024, 3, 5, 8)},
        // The last day there is has no midnight after it: its last second stands for it.
        {DT(9999, 12, 31), DT(9999, 12, 31), 1, DT(9999, 12, 31, 23, 59, 59)},
        {DT(9999, 12, 30), DT(9999, 12, 30), 1, DT(9999, 12, 31)},
        {DT(9999, 12, 31), DT(9999, 12, 31, 23, 59, 59), -1, DT(9999, 12, 31)},
        {DT(9999, 12, 30), DT(9999, 12, 31, 23, 59, 59), -1, DT(9999, 12, 31)},
    };
    for (const CASE& c : cases)
    {
        // AddEndDate changes the end in place, so it gets a copy and the table stays as written.
        COleDateTime dtEnd = c.dtEnd;
        dlg.AddEndDate(c.dtStart, dtEnd, c.nDays);
        EXPECT_EQ(c.dtResult, dtEnd) << c.nDays;
    }
}

// The last day there is has no midnight after it: an all-day event on it ends at its last second, a date
// the calendar file writes and reads back like any other.
TEST_F(EventDialog, AnAllDayEventOnTheLastDayEndsWithinItAndTheFileKeepsIt)
{
    // A one-day selection would normally end at the next midnight, but that is 1 January 10000,
    // beyond the range of COleDateTime.
    m_control.GetActiveView()->SetSelection(DT(9999, 12, 31), DT(9999, 12, 31), TRUE, 0);
    COleDateTime dtEndShown;
    {
        CQKVCalendarEventPropertiesDlg dlg(&m_control, TRUE);
        D driver;
        driver.Script({[&](CWnd* p) {
            dtEndShown = D::GetDateTime(p, QKV_IDC_EVENT_END_DATE);
            p->SetDlgItemText(QKV_IDC_EVENT_SUBJECT, _T("Last day"));
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
    }
    EXPECT_EQ(DT(9999, 12, 31), CQKVCalendarUtils::ResetTime(dtEndShown));
    CQKVCalendarEventPtr ptrStored = OnlyEventOn(DT(9999, 12, 31));
    ASSERT_TRUE(ptrStored);
    EXPECT_TRUE(ptrStored->IsAllDayEvent());
    // The status is checked apart from the value, because COleDateTime marks a result outside its
    // range as invalid instead of failing.
    EXPECT_EQ(COleDateTime::valid, ptrStored->GetEndTime().GetStatus());
    EXPECT_EQ(DT(9999, 12, 31, 23, 59, 59), ptrStored->GetEndTime());
    // Opened again it shows the same last day, and OK keeps the end.
    {
        // Opening and confirming makes the full round trip: 23:59:59 is shown as 31 December, and
        // OK turns that date back into 23:59:59. An error in either direction would shift the end
        // a little with each edit.
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrStored);
        D driver;
        driver.Script({[&](CWnd* p) {
            dtEndShown = D::GetDateTime(p, QKV_IDC_EVENT_END_DATE);
            // The subject differs from the first one, so finding it below proves that this second
            // OK reached the provider.
            p->SetDlgItemText(QKV_IDC_EVENT_SUBJECT, _T("Last day of all"));
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
    }
    EXPECT_EQ(DT(9999, 12, 31), CQKVCalendarUtils::ResetTime(dtEndShown));
    ptrStored = OnlyEventOn(DT(9999, 12, 31));
    ASSERT_TRUE(ptrStored);
    EXPECT_STREQ(_T("Last day of all"), ptrStored->GetSubject());
    EXPECT_EQ(DT(9999, 12, 31, 23, 59, 59), ptrStored->GetEndTime());

    TCHAR szTemp[MAX_PATH];
    ::GetTempPath(MAX_PATH, szTemp);
    CString strFile;
    // GetTempPath returns a path ending in a backslash, so the name follows directly. The process
    // ID keeps test runs that go on at the same time from sharing a file.
    strFile.Format(_T("%slastday_%lu.xml"), szTemp, ::GetCurrentProcessId());
    CString strConnection = _T("Provider=XML;Data Source='") + strFile + _T("'");
    ::DeleteFile(strFile);
    {
        // The writing provider lives in this block only, so it has let go of its data before the
        // file is read back.
        CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> ptrFile(new CQKVCalendarMemoryDataProvider());
        ptrFile->SetConnectionString(strConnection);
        ASSERT_TRUE(ptrFile->Create());
        // The stored event belongs to the control's provider, so the file provider is given a
        // clone instead of the same object.
        CQKVCalendarEventPtr ptrCopy = ptrStored->CloneEvent();
        ASSERT_TRUE(ptrFile->AddEvent(ptrCopy));
        ASSERT_TRUE(ptrFile->Save());
    }
    std::string bytes = ReadBytes(strFile);
    // "Invalid" in two-byte characters: seven letters with six zero bytes between them make 13.
    // The length is given because a string built from the literal alone would end at the first
    // zero byte.
    const std::string wide("I\0n\0v\0a\0l\0i\0d", 13);
    // COleDateTime formats an invalid date as a text beginning with this word. Both the one-byte
    // and the two-byte spelling are searched, so the check does not depend on the file's encoding.
    EXPECT_TRUE(bytes.find("Invalid") == std::string::npos && bytes.find(wide) == std::string::npos)
        << "no date the file cannot read back";
    // A second provider with the same connection string starts empty and calls Open where the
    // first called Create, so what it returns can only have come from the file.
    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> ptrRead(new CQKVCalendarMemoryDataProvider());
    ptrRead->SetConnectionString(strConnection);
    ASSERT_TRUE(ptrRead->Open());
    CQKVCalendarEventsPtr ptrDay = ptrRead->RetrieveDayEvents(DT(9999, 12, 31));
    ASSERT_TRUE(ptrDay && ptrDay->GetCount() == 1);
    EXPECT_TRUE(ptrDay->GetAt(0)->IsAllDayEvent());
    EXPECT_EQ(DT(9999, 12, 31), ptrDay->GetAt(0)->GetStartTime());
    EXPECT_EQ(DT(9999, 12, 31, 23, 59, 59), ptrDay->GetAt(0)->GetEndTime());
    // Closed before the file is deleted, so that the provider is done with it.
    ptrRead->Close();
    ::DeleteFile(strFile);
    ::DeleteFile(strFile + _T(".bak"));
}

// Each case starts from a fresh event on 4 March, 10:00 to 11:00, changes one picker and confirms.
// The field the user touched wins and the other end gives way, but only as far as needed to keep
// the order.
TEST_F(EventDialog, DateAndTimeChangesKeepTheStartNoLaterThanTheEnd)
{
    struct CASE
    {
        // Picking 3 March as the end date gives an end of 3 March 11:00, before the start, so the
        // start's date becomes 3 March and its 10:00 stays. Picking 12:00 as the start time passes
        // 11:00, so both become 12:00: an event of zero length is accepted.
        int nID;
        COleDateTime dtPicked;
        COleDateTime dtStart, dtEnd;   // as stored after OK
    } cases[] = {
        // The start date moves to Tuesday: the end date follows, the times stay.
        {QKV_IDC_EVENT_START_DATE, DT(2024, 3, 5, 10), DT(2024, 3, 5, 10), DT(2024, 3, 5, 11)},
        // The start time passes the end time on the same day: the end takes it.
        {QKV_IDC_EVENT_START_TIME, DT(2024, 3, 4, 12), DT(2024, 3, 4, 12), DT(2024, 3, 4, 12)},
        // The end date goes back to Sunday: the start date follows.
        {QKV_IDC_EVENT_END_DATE, DT(2024, 3, 3, 11), DT(2024, 3, 3, 10), DT(2024, 3, 3, 11)},
        // The end time goes before the start time: the start takes it.
        {QKV_IDC_EVENT_END_TIME, DT(2024, 3, 4, 9), DT(2024, 3, 4, 9), DT(2024, 3, 4, 9)},
        // The end date moves later: nothing else changes.
        {QKV_IDC_EVENT_END_DATE, DT(2024, 3, 7, 11), DT(2024, 3, 4, 10), DT(2024, 3, 7, 11)},
    };
    for (const CASE& c : cases)
    {
        CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 4, 10), DT(2024, 3, 4, 11));
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
        D driver;
        driver.Script({[&](CWnd* p) {
            D::PickDateTime(p, c.nID, c.dtPicked);
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        CQKVCalendarEventPtr ptrStored = m_pProvider->GetEvent(ptrEvent->GetEventID());
        ASSERT_TRUE(ptrStored);
        EXPECT_TRUE(CQKVCalendarUtils::IsEqualDateTime(c.dtStart, ptrStored->GetStartTime()))
            << c.nID << " " << CStringA(ptrStored->GetStartTime().Format()).GetString();
        EXPECT_TRUE(CQKVCalendarUtils::IsEqualDateTime(c.dtEnd, ptrStored->GetEndTime()))
            << c.nID << " " << CStringA(ptrStored->GetEndTime().Format()).GetString();
        // Removed so that the next case starts with no event from this one.
        m_pProvider->DeleteEvent(ptrStored);
    }
}

TEST_F(EventDialog, TheReminderLeadTimeIsParsedAndWrongValuesKeepTheDialogOpen)
{
    struct CASE
    {
        LPCTSTR pszText;
        // 0 is a valid lead time, so refusal needs a value below it. The test picks its branch
        // with "at least 0" for that reason.
        int nMinutes;   // stored, or -1 when refused
    } cases[] = {
        {_T("2 hours"), 120},
        {_T("15 minutes"), 15},
        {_T("0 minutes"), 0},
        {_T("soon"), -1},
        {_T("600000000"), -1},   // beyond what the reminders manager accepts
    };
    for (const CASE& c : cases)
    {
        CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
        // The prompts are counted for each case, so those of an earlier refused value have to go.
        m_app.m_arPrompts.clear();
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
        D driver;
        BOOL bFocused = FALSE;
        // There are two steps for two outcomes. An accepted value closes the dialog on OK and the
        // second step does not run, so DoModal gives IDOK. A refused value leaves it open, the
        // second step looks at the focus and cancels, and DoModal gives IDCANCEL.
        driver.Script({[&](CWnd* p) {
                           D::SetCheck(p, QKV_IDC_EVENT_REMINDER, TRUE);
                           D::Click(p, QKV_IDC_EVENT_REMINDER);
                           p->SetDlgItemText(QKV_IDC_EVENT_REMINDER_TIME, c.pszText);
                           D::Click(p, IDOK);
                       },
                       [&](CWnd* p) {
                           // After the message the focus has to be on the field with the wrong
                           // value, so that the user can correct it at once.
                           bFocused = driver.IsFocusOn(p, QKV_IDC_EVENT_REMINDER_TIME);
                           D::Click(p, IDCANCEL);
                       }});
        INT_PTR nResult = dlg.DoModal();
        CQKVCalendarEventPtr ptrStored = m_pProvider->GetEvent(ptrEvent->GetEventID());
        ASSERT_TRUE(ptrStored);
        if (c.nMinutes >= 0)
        {
            EXPECT_EQ(IDOK, nResult) << CStringA(c.pszText).GetString();
            EXPECT_TRUE(ptrStored->IsReminder());
            EXPECT_EQ(c.nMinutes, ptrStored->GetReminderMinutesBeforeStart());
            EXPECT_TRUE(m_app.m_arPrompts.empty());
        }
        else
        {
            EXPECT_EQ(IDCANCEL, nResult) << "stayed open: " << CStringA(c.pszText).GetString();
            // Fatal on purpose: the next line reads the first prompt and must not run on an empty
            // list.
            ASSERT_EQ(1u, m_app.m_arPrompts.size());
            EXPECT_STREQ(_T("Wrong value!"), m_app.m_arPrompts[0]);
            EXPECT_TRUE(bFocused);
            // The reminder box was checked before OK, so this also shows that a refused entry does
            // not store half of the change.
            EXPECT_FALSE(ptrStored->IsReminder()) << "nothing stored";
        }
        m_pProvider->DeleteEvent(ptrStored);
    }
}

TEST_F(EventDialog, LabelsAndAnUnlistedLabelThatIsKept)
{
    struct CASE
    {
        // Label 77 has no entry in the list, so CB_GETCURSEL answers CB_ERR, which is -1. If OK
        // simply took the list's answer, the event would lose its 77. Picking an entry must still
        // replace it, as the last case shows. The entries picked, 5 and 2, have label IDs equal to
        // their positions.
        int nLabelID;
        int nChoose;   // the item picked, -1 none
        BOOL bSelectedAtStart;
        int nStored;
    } cases[] = {
        {3, -1, TRUE, 3},
        {3, 5, TRUE, 5},
        {77, -1, FALSE, 77},   // not in the list: kept, not replaced by the "no selection" answer
        {77, 2, FALSE, 2},
    };
    for (const CASE& c : cases)
    {
        CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
        ptrEvent->SetLabelID(c.nLabelID);
        ASSERT_TRUE(m_pProvider->ChangeEvent(ptrEvent));
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
        D driver;
        int nSelAtStart = -2, nItems = 0;
        CString strCaption;
        driver.Script({[&](CWnd* p) {
            nSelAtStart = (int)p->SendDlgItemMessage(QKV_IDC_EVENT_LABEL, CB_GETCURSEL);
            nItems = (int)p->SendDlgItemMessage(QKV_IDC_EVENT_LABEL, CB_GETCOUNT);
            strCaption = D::Text(p, QKV_IDC_EVENT_LABEL_CAPTION);
            if (c.nChoose >= 0)
                D::ChooseComboItem(p, QKV_IDC_EVENT_LABEL, c.nChoose);
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        // The list holds exactly the provider's labels, so the unlisted ID has not been added as
        // an extra entry.
        EXPECT_EQ(m_pProvider->GetLabelList()->GetCount(), nItems);
        EXPECT_STREQ(_T("La&bel:"), strCaption);
        EXPECT_EQ(c.bSelectedAtStart, nSelAtStart >= 0);
        EXPECT_EQ(c.nStored, m_pProvider->GetEvent(ptrEvent->GetEventID())->GetLabelID()) << c.nLabelID;
        m_pProvider->DeleteEvent(ptrEvent);
    }
}

TEST_F(EventDialog, TheScheduleListOffersTheProvidersSchedules)
{
    CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
    struct STATE
    {
        BOOL bEnabled = FALSE;
        int nCount = 0, nSel = -1;
    };
    // Opens the same event again, notes the state of the schedule list, picks an entry unless
    // nChoose is negative, and confirms. The state goes out by reference because it can be read
    // only while the dialog is open.
    auto Open = [&](int nChoose, STATE& state) {
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
        D driver;
        driver.Script({[&](CWnd* p) {
            state.bEnabled = ::IsWindowEnabled(::GetDlgItem(p->m_hWnd, QKV_IDC_EVENT_SCHEDULE)) &&
                             ::IsWindowEnabled(::GetDlgItem(p->m_hWnd, QKV_IDC_EVENT_SCHEDULE_LABEL));
            state.nCount = (int)p->SendDlgItemMessage(QKV_IDC_EVENT_SCHEDULE, CB_GETCOUNT);
            state.nSel = (int)p->SendDlgItemMessage(QKV_IDC_EVENT_SCHEDULE, CB_GETCURSEL);
            if (nChoose >= 0)
                D::ChooseComboItem(p, QKV_IDC_EVENT_SCHEDULE, nChoose);
            D::Click(p, IDOK);
        }});
        EXPECT_EQ(IDOK, dlg.DoModal());
    };

    STATE none;
    Open(-1, none);
    EXPECT_FALSE(none.bEnabled) << "no schedules: nothing to choose";

    CQKVCalendarSchedules* pSchedules = m_pProvider->GetSchedules();
    ASSERT_TRUE(pSchedules->AddNewSchedule(_T("Alice")));
    ASSERT_TRUE(pSchedules->AddNewSchedule(_T("Bob")));
    // The IDs are taken from the schedules themselves, so the test does not depend on how they are
    // numbered.
    UINT uAlice = pSchedules->GetAt(0)->GetID(), uBob = pSchedules->GetAt(1)->GetID();
    // Starting with Bob, the second schedule, shows that the dialog selects the event's own
    // schedule and not simply the first entry.
    ptrEvent->SetScheduleID(uBob);
    ASSERT_TRUE(m_pProvider->ChangeEvent(ptrEvent));
    STATE two;
    // The entries are "-" at 0, Alice at 1 and Bob at 2. Bob is selected on opening, and picking
    // entry 1 must store Alice's ID.
    Open(1, two);
    EXPECT_TRUE(two.bEnabled);
    EXPECT_EQ(3, two.nCount) << "\"-\" and the two schedules";
    EXPECT_EQ(2, two.nSel) << "Bob";
    EXPECT_EQ(uAlice, m_pProvider->GetEvent(ptrEvent->GetEventID())->GetScheduleID());
}

namespace
{
// The Office 2007 look, whose events carry categories.
class COffice2007Theme : public CQKVCalendarTheme
{
public:
    COffice2007Theme() { m_nPaintTheme = 3; }
};
} // namespace

TEST_F(EventDialog, UnderTheOffice2007LookTheListEditsCategories)
{
    // The theme is handed to the control and stays in use until SetTheme(NULL) at the end. It has
    // to be set before the dialog opens, since it decides whether the field offers labels or
    // categories.
    COffice2007Theme* pTheme = new COffice2007Theme;
    m_control.SetTheme(pTheme);
    CQKVCalendarEventCategories* pCategories = m_pProvider->GetEventCategories();
    // The test uses the categories at positions 0 and 2, so three must exist.
    ASSERT_GE(pCategories->GetCount(), 3);
    UINT uFirst = pCategories->GetAt(0)->GetID(), uThird = pCategories->GetAt(2)->GetID();

    CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
    // The event starts with the first category and with label 4. One toggle then adds a category
    // and the other removes one, which covers both directions, and the label is there to show that
    // it is not touched.
    ptrEvent->GetCategories()->Add(uFirst);
    ptrEvent->SetLabelID(4);
    ASSERT_TRUE(m_pProvider->ChangeEvent(ptrEvent));

    CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
    D driver;
    CString strCaption;
    driver.Script({[&](CWnd* p) {
        strCaption = D::Text(p, QKV_IDC_EVENT_LABEL_CAPTION);
        // FromHandlePermanent returns only an object already attached to the window, never a
        // temporary wrapper. The cast therefore proves that the dialog has put its category list
        // in the label's place.
        CQKVCalendarEventCategoryComboBox* pCombo = dynamic_cast<CQKVCalendarEventCategoryComboBox*>(
            CWnd::FromHandlePermanent(::GetDlgItem(p->m_hWnd, QKV_IDC_EVENT_LABEL)));
        ASSERT_TRUE(pCombo);
        // Open the list, check the third category and uncheck the first, close it.
        pCombo->ShowDropDown(TRUE);
        pCombo->ToggleCategory(2);
        pCombo->ToggleCategory(0);
        pCombo->ShowDropDown(FALSE);
        D::Click(p, IDOK);
    }});
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_STREQ(_T("Categories:"), strCaption);
    CQKVCalendarEventPtr ptrStored = m_pProvider->GetEvent(ptrEvent->GetEventID());
    ASSERT_TRUE(ptrStored);
    ASSERT_EQ(1, ptrStored->GetCategories()->GetCount());
    EXPECT_EQ(uThird, ptrStored->GetCategories()->GetAt(0));
    EXPECT_EQ(4, ptrStored->GetLabelID()) << "the label is left alone";
    m_control.SetTheme(NULL);
}

TEST_F(EventDialog, AnOccurrenceOpensAsItselfOrAsItsSeries)
{
    CQKVCalendarEventPtr ptrMaster = StoredSeries();
    // Kept because the last block reads the master by ID after the dialogs have worked on other
    // event objects.
    DWORD dwMaster = ptrMaster->GetEventID();

    // The question cancelled: no dialog, -1, nothing changed.
    {
        // Occurrences are obtained by asking the provider for a day. Each block fetches its own,
        // since the block before may have changed the series.
        CQKVCalendarEventPtr ptrOccurrence = OnlyEventOn(DT(2024, 3, 5));
        ASSERT_TRUE(ptrOccurrence);
        ASSERT_EQ(qkvCalendarRecurrenceOccurrence, ptrOccurrence->GetRecurrenceState());
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrOccurrence);
        D driver;
        CString strCaption;
        BOOL bDialogShown = FALSE;
        // The dialog's window comes first; it asks while it is being created.
        driver.Script({[&](CWnd* p) {
            bDialogShown = TRUE;
            D::Click(p, IDCANCEL);
        }});
        // Scripts are matched to dialogs in the order their windows are created: the first belongs
        // to the properties dialog, this one to the question it asks.
        driver.Script({[&](CWnd* p) {
            p->GetWindowText(strCaption);
            D::Click(p, IDCANCEL);
        }});
        // CDialog::DoModal gives -1 when the dialog could not be created, and the cancelled
        // question ends in the same way. A caller can thus tell it from a Cancel pressed in the
        // dialog itself.
        EXPECT_EQ(-1, dlg.DoModal());
        // Two windows were created, yet the first one's step did not run: the properties dialog
        // gave up before it was ready for input.
        EXPECT_EQ(2, driver.Created());
        EXPECT_FALSE(bDialogShown) << "only the question was answered";
        EXPECT_STREQ(_T("Open Recurring item"), strCaption);
    }

    // This occurrence: times editable; OK makes it an exception of the series.
    {
        CQKVCalendarEventPtr ptrOccurrence = OnlyEventOn(DT(2024, 3, 5));
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrOccurrence);
        D driver;
        BOOL bDatesShown = FALSE;
        driver.Script({[&](CWnd* p) {
            bDatesShown = Visible(p, QKV_IDC_EVENT_START_DATE) && Visible(p, QKV_IDC_EVENT_START_TIME);
            p->SetDlgItemText(QKV_IDC_EVENT_SUBJECT, _T("Standup moved"));
            // The new start of 11:00 passes the old end of 10:30, so by the date rules the end
            // takes 11:00 until the next line sets it to 11:30.
            D::PickDateTime(p, QKV_IDC_EVENT_START_TIME, DT(2024, 3, 5, 11));
            D::PickDateTime(p, QKV_IDC_EVENT_END_TIME, DT(2024, 3, 5, 11, 30));
            D::Click(p, IDOK);
        }});
        // The question is confirmed without a choice, so its preselected answer is used, which is
        // to open this occurrence.
        driver.Script({[&](CWnd* p) { D::Click(p, IDOK); }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_TRUE(bDatesShown);
        CQKVCalendarEventPtr ptrTuesday = OnlyEventOn(DT(2024, 3, 5));
        ASSERT_TRUE(ptrTuesday);
        EXPECT_EQ(qkvCalendarRecurrenceException, ptrTuesday->GetRecurrenceState());
        EXPECT_STREQ(_T("Standup moved"), ptrTuesday->GetSubject());
        EXPECT_EQ(DT(2024, 3, 5, 11), ptrTuesday->GetStartTime());
        // Wednesday still has the series' subject, so the change stayed with the one day.
        EXPECT_STREQ(_T("Standup"), OnlyEventOn(DT(2024, 3, 6))->GetSubject());
    }

    // The series: no dates or times; OK changes the master through the provider.
    {
        // Wednesday is used because Tuesday has just become an exception with a subject of its own
        // and would not show what the series holds.
        CQKVCalendarEventPtr ptrOccurrence = OnlyEventOn(DT(2024, 3, 6));
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrOccurrence);
        D driver;
        BOOL bDatesShown = TRUE;
        CString strSubject;
        driver.Script({[&](CWnd* p) {
            bDatesShown = Visible(p, QKV_IDC_EVENT_START_DATE) || Visible(p, QKV_IDC_EVENT_END_DATE) ||
                          Visible(p, QKV_IDC_EVENT_START_CAPTION);
            strSubject = D::Text(p, QKV_IDC_EVENT_SUBJECT);
            p->SetDlgItemText(QKV_IDC_EVENT_SUBJECT, _T("Daily standup"));
            D::Click(p, IDOK);
        }});
        driver.Script({[&](CWnd* p) {
            // CheckRadioButton clears the group between the first two IDs and checks the third, so
            // the preselected occurrence is switched off.
            p->CheckRadioButton(QKV_IDC_OCCSER_OCCURRENCE, QKV_IDC_OCCSER_SERIES, QKV_IDC_OCCSER_SERIES);
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_FALSE(bDatesShown);
        EXPECT_STREQ(_T("Standup"), strSubject);
        // The dialog was given an occurrence but edits the master, so callers must take the edited
        // event from GetEditingEvent and not from the pointer they passed.
        EXPECT_EQ(qkvCalendarRecurrenceMaster, dlg.GetEditingEvent()->GetRecurrenceState());
        EXPECT_STREQ(_T("Daily standup"), m_pProvider->GetEvent(dwMaster)->GetSubject());
        EXPECT_STREQ(_T("Daily standup"), OnlyEventOn(DT(2024, 3, 6))->GetSubject());
        EXPECT_EQ(DT(2024, 3, 6, 10), OnlyEventOn(DT(2024, 3, 6))->GetStartTime()) << "times untouched";
    }
}

TEST_F(EventDialog, TheRecurrenceDialogWorksOnACopyThatOnlyOKAdopts)
{
    CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 4, 14), DT(2024, 3, 4, 15, 30));

    // Cancel in the recurrence dialog, then OK: still a single event.
    {
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
        D driver;
        BOOL bRemoveEnabled = TRUE;
        CString strEventStart, strStart, strDuration;
        // Clicking the recurrence button opens a second modal dialog, which the next script
        // serves. The second step here runs after that dialog has closed and confirms the outer
        // one.
        driver.Script({[&](CWnd* p) {
                           strEventStart = D::Text(p, QKV_IDC_EVENT_START_TIME);
                           D::Click(p, QKV_IDC_EVENT_RECURRENCE);
                       },
                       [&](CWnd* p) { D::Click(p, IDOK); }});
        driver.Script({[&](CWnd* p) {
            bRemoveEnabled = ::IsWindowEnabled(::GetDlgItem(p->m_hWnd, QKV_IDC_RCUR_REMOVE));
            strStart = D::Text(p, QKV_IDC_RCUR_START_TIME);
            strDuration = D::Text(p, QKV_IDC_RCUR_DURATION);
            // A choice is changed before Cancel, so there is something that the cancelled dialog
            // could wrongly pass on.
            D::Click(p, QKV_IDC_RCUR_DAILY);
            D::Click(p, IDCANCEL);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_FALSE(bRemoveEnabled) << "a pattern made just now cannot be removed";
        // The event's start time, written in the locale's short time picture.
        EXPECT_FALSE(strEventStart.IsEmpty());
        // The expected text is built with the same locale format instead of being written out, so
        // the test passes under any regional setting. The duration below is handled alike: 14:00
        // to 15:30 is 90 minutes.
        EXPECT_STREQ(CQKVCalendarUtils::FormatTimeOfDay(14, 0, CQKVCalendarUtils::GetLocaleShortTimeFormat()),
                     strStart);
        EXPECT_EQ(CQKVCalendarUtils::FormatDuration(90, FALSE), strDuration);
        // Both the caller's object and the provider's event are checked, as a pattern set too
        // early could show up in either.
        EXPECT_EQ(qkvCalendarRecurrenceNotRecurring, ptrEvent->GetRecurrenceState());
        EXPECT_EQ(qkvCalendarRecurrenceNotRecurring,
                  m_pProvider->GetEvent(ptrEvent->GetEventID())->GetRecurrenceState());
    }

    // OK in the recurrence dialog (weekly on Monday), then OK: the event is stored as a series.
    {
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
        D driver;
        BOOL bDatesShown = TRUE;
        driver.Script({[&](CWnd* p) { D::Click(p, QKV_IDC_EVENT_RECURRENCE); },
                       [&](CWnd* p) {
                           bDatesShown = Visible(p, QKV_IDC_EVENT_START_DATE);
                           D::Click(p, IDOK);
                       }});
        // Weekly on Monday with an end after two occurrences gives 4 and 11 March, so 18 March
        // must be empty. The radio button is set first and the click then tells the dialog about
        // it, before the Monday box is checked.
        driver.Script({[&](CWnd* p) {
            p->CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, QKV_IDC_RCUR_WEEKLY);
            D::Click(p, QKV_IDC_RCUR_WEEKLY);
            D::SetCheck(p, QKV_IDC_RCUR_MONDAY, TRUE);
            p->CheckRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY, QKV_IDC_RCUR_ENDAFTER);
            p->SetDlgItemInt(QKV_IDC_RCUR_OCCURRENCES, 2);
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_FALSE(bDatesShown) << "a series has no dates of its own here";
        EXPECT_EQ(qkvCalendarRecurrenceMaster, dlg.GetEditingEvent()->GetRecurrenceState());
        CQKVCalendarEventPtr ptrNext = OnlyEventOn(DT(2024, 3, 11));
        ASSERT_TRUE(ptrNext);
        EXPECT_EQ(DT(2024, 3, 11, 14), ptrNext->GetStartTime());
        EXPECT_EQ(DT(2024, 3, 11, 15, 30), ptrNext->GetEndTime());
        // A day without events may come back as an empty pointer or as an empty collection, and
        // both count as none.
        CQKVCalendarEventsPtr ptrLater = m_pProvider->RetrieveDayEvents(DT(2024, 3, 18));
        EXPECT_TRUE(!ptrLater || ptrLater->GetCount() == 0) << "two occurrences only";
    }

    // A series edited in the recurrence dialog and then cancelled there leaves the caller's master as it was.
    CQKVCalendarEventPtr ptrMaster = StoredSeries();
    // The master itself is passed, so no question about occurrence or series comes up and the
    // second script goes to the recurrence dialog.
    CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrMaster);
    D driver;
    driver.Script({[&](CWnd* p) { D::Click(p, QKV_IDC_EVENT_RECURRENCE); }, [&](CWnd* p) { D::Click(p, IDCANCEL); }});
    driver.Script({[&](CWnd* p) {
        D::TypeComboText(p, QKV_IDC_RCUR_DURATION, _T("2 hours"));
        D::Click(p, IDCANCEL);
    }});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // The typed two hours must not show in the caller's pattern, nor in the occurrence made from
    // it, which still runs from 10:00 to 10:30. Tuesday is looked at because Monday also holds the
    // weekly event stored above.
    EXPECT_EQ(30, ptrMaster->GetRecurrencePattern()->GetDurationMinutes());
    EXPECT_EQ(DT(2024, 3, 5, 10, 30), OnlyEventOn(DT(2024, 3, 5))->GetEndTime());
}

TEST_F(EventDialog, AnEventTheProviderRefusesKeepsTheDialogOpenWithTheEntry)
{
    // Changing an event the provider no longer holds fails.
    CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 5, 10), DT(2024, 3, 5, 11));
    // The smart pointer keeps the event object alive after it has left the provider, so the dialog
    // can still open it and fails only when OK tries to store the change.
    ASSERT_TRUE(m_pProvider->DeleteEvent(ptrEvent));
    m_app.m_arPrompts.clear();
    CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
    D driver;
    CString strSubjectAfter;
    BOOL bStillOpen = FALSE;
    driver.Script({[&](CWnd* p) {
                       p->SetDlgItemText(QKV_IDC_EVENT_SUBJECT, _T("Important"));
                       D::Click(p, IDOK);
                   },
                   [&](CWnd* p) {
                       // This step runs only if OK did not close the dialog. It reads the subject
                       // again to show that the user's entry survived the refusal.
                       bStillOpen = TRUE;
                       strSubjectAfter = D::Text(p, QKV_IDC_EVENT_SUBJECT);
                       D::Click(p, IDCANCEL);
                   }});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(bStillOpen);
    EXPECT_STREQ(_T("Important"), strSubjectAfter);
    ASSERT_EQ(1u, m_app.m_arPrompts.size());
    EXPECT_STREQ(_T("The appointment could not be saved."), m_app.m_arPrompts[0]);

    // Without a control that has a provider there is nothing to edit.
    CQKVCalendarEventPropertiesDlg none(NULL, TRUE);
    EXPECT_EQ(NULL, none.GetEditingEvent());
    // No driver is set up, so DoModal has to return by itself without waiting for input.
    EXPECT_EQ(-1, none.DoModal());
}

// Two digits typed into the end time's hour replace the hour and keep the half of the day the time had.
TEST_F(EventDialog, AnHourTypedIntoTheEndTimeKeepsItsHalfOfTheDay)
{
    struct CASE
    {
        // A start of 9:30 gives an end of 10:30 in the morning, and typing 11 makes it 11:30, hour
        // 11. A start of 12:30 gives 13:30, and the same digits make it 11:30 in the evening, hour
        // 23.
        COleDateTime dtStart;   // the end is an hour later
        int nHourAfter;
    } cases[] = {{DT(2024, 3, 4, 9, 30), 11}, {DT(2024, 3, 4, 12, 30), 23}};
    for (const CASE& c : cases)
    {
        CQKVCalendarEventPropertiesDlg dlg(&m_control, TRUE, NULL, NULL, QKV_IDD_CALENDAR_EVENT_PROPERTIES,
                                           c.dtStart);
        D driver;
        COleDateTime dtEnd;
        driver.Script({[&](CWnd* p) {
            // The messages go straight to the picker's window, in the order a user would cause
            // them: press, release, then the two digits. Without the click the digits might land
            // in another field.
            HWND hEnd = p->GetDlgItem(QKV_IDC_EVENT_END_TIME)->GetSafeHwnd();
            CRect rc;
            ::GetClientRect(hEnd, &rc);
            // A click on the hour field selects it, as a user's does.
            ::SendMessage(hEnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, rc.Height() / 2));
            ::SendMessage(hEnd, WM_LBUTTONUP, 0, MAKELPARAM(6, rc.Height() / 2));
            ::SendMessage(hEnd, WM_CHAR, '1', 0);
            ::SendMessage(hEnd, WM_CHAR, '1', 0);
            dtEnd = D::GetDateTime(p, QKV_IDC_EVENT_END_TIME);
            D::Click(p, IDCANCEL);
        }});
        dlg.DoModal();
        EXPECT_EQ(c.nHourAfter, dtEnd.GetHour()) << c.dtStart.GetHour();
        // The minutes are untouched, so both digits went into the hour field.
        EXPECT_EQ(30, dtEnd.GetMinute());
    }
}

// The time pickers draw no blank between a morning hour and its separator: "08:30 AM", not "8 :30".
TEST_F(EventDialog, AOneDigitHourHasNoBlankBeforeItsSeparator)
{
    CQKVCalendarEventPropertiesDlg dlg(&m_control, TRUE, NULL, NULL, QKV_IDD_CALENDAR_EVENT_PROPERTIES,
                                       DT(2024, 3, 4, 8, 30));
    D driver;
    std::vector<int> gaps;   // blank columns between the first inked runs of the start time's text
    driver.Script({[&](CWnd* p) {
        HWND hStart = p->GetDlgItem(QKV_IDC_EVENT_START_TIME)->GetSafeHwnd();
        CRect rc;
        ::GetClientRect(hStart, &rc);
        // WM_PAINT is sent with a device context, so the picker draws into this bitmap instead of
        // the screen. The pixels can then be read even if the dialog is covered or not yet shown.
        CDib dib(rc.Width(), rc.Height());
        ::SendMessage(hStart, WM_PAINT, (WPARAM)dib.DC()->GetSafeHdc(), 0);
        dib.Save("event_start_time");
        // nRun counts the inked columns so far, and nBlank the blank ones since the last ink. With
        // ink, blank, blank, ink, nBlank is 2 at the last column and 2 is noted as a gap. The
        // blank margin before the text does not count, because nRun is still 0 there.
        int nRun = 0, nBlank = -1;
        for (int x = 2; x < rc.Width() - 20 && gaps.size() < 2; x++)
        {
            bool bInk = false;
            // A column counts as inked when at least one of its pixels is dark, judged by the
            // green value alone. The rows at the top and bottom edges are left out.
            for (int y = 2; y < rc.Height() - 2; y++)
                bInk = bInk || GetGValue(dib.Pixel(x, y)) < 128;
            if (bInk && nBlank > 0 && nRun > 0)
                gaps.push_back(nBlank);
            nRun = bInk ? nRun + 1 : nRun;
            nBlank = bInk ? 0 : nBlank + 1;
        }
        D::Click(p, IDCANCEL);
    }});
    dlg.DoModal();
    // Fatal, since the next line reads both gaps.
    ASSERT_EQ(2u, gaps.size());
    EXPECT_LE(gaps[0], gaps[1] + 2) << "hour to separator " << gaps[0] << ", separator to minutes " << gaps[1];
}

// The all-day box underlines the "y" of "All da&y event": under a letter, the last one of the second word.
TEST_F(EventDialog, TheAllDayMnemonicIsUnderlinedUnderItsLetter)
{
    CQKVCalendarEventPropertiesDlg dlg(&m_control, TRUE);
    D driver;
    CString strCaption;
    // The values stay at -1 when no underline is found, which the assertion after the dialog
    // reports before the other measurements are judged.
    int nWord = -1, nUnderLeft = -1, nUnderRight = -1, nWordRight = -1, nBlankAbove = -1;
    driver.Script({[&](CWnd* p) {
        HWND hBox = p->GetDlgItem(QKV_IDC_EVENT_ALLDAY)->GetSafeHwnd();
        strCaption = D::Text(p, QKV_IDC_EVENT_ALLDAY);
        CRect rc;
        ::GetClientRect(hBox, &rc);
        CDib dib(rc.Width(), rc.Height());
        ::SendMessage(hBox, WM_PAINT, (WPARAM)dib.DC()->GetSafeHdc(), 0);
        dib.Save("event_allday");
        auto Ink = [&](int x, int y) { return GetGValue(dib.Pixel(x, y)) < 128; };
        // The caption starts after the box, the first run of inked columns.
        auto InkColumn = [&](int x) {
            for (int y = 0; y < rc.Height(); y++)
                if (Ink(x, y))
                    return true;
            return false;
        };
        // Two passes: the first skips the margin up to the box, the second skips the box, whose
        // outline puts ink in each of its columns. x0 ends on the first blank column after it, so
        // the box cannot be mistaken for text or for an underline.
        int x0 = 0;
        while (x0 < rc.Width() && !InkColumn(x0))
            x0++;
        while (x0 < rc.Width() && InkColumn(x0))
            x0++;
        // The underline: the lowest row with four inked pixels side by side (a descender is narrower).
        int yLine = -1;
        // Rows are searched from the bottom up and the first hit ends both loops. With ink in
        // columns 40 to 45, the run reaches four at column 43, so the left end is 43 - 3 = 40, and
        // the right end is then extended to 45.
        for (int y = rc.Height() - 1; y >= 0 && yLine < 0; y--)
            for (int x = x0, nRun = 0; x < rc.Width() && yLine < 0; x++)
                if ((nRun = Ink(x, y) ? nRun + 1 : 0) == 4)
                {
                    yLine = y;
                    nUnderRight = x;
                    while (nUnderRight + 1 < rc.Width() && Ink(nUnderRight + 1, y))
                        nUnderRight++;
                    nUnderLeft = x - 3;
                }
        // Cancel has to be pressed on this early way out too, or DoModal would not return.
        if (yLine < 0)
            return D::Click(p, IDCANCEL);
        // Only rows above the line are looked at, so the underline itself is not taken for part of
        // a letter.
        auto InkAbove = [&](int x) {
            for (int y = 0; y < yLine; y++)
                if (Ink(x, y))
                    return true;
            return false;
        };
        // Which word the underline is in (words part at three blank columns or more), and where it ends.
        nWord = 0;
        // Walks from the box to the underline and adds one to nWord at each gap of three or more
        // blank columns between inked ones. bText keeps the gap between box and caption from
        // counting. The first word is 0, so an underline in "day" gives 1.
        for (int x = x0, nBlank = 0, bText = 0; x < nUnderLeft; x++)
        {
            if (InkAbove(x))
            {
                nWord += bText && nBlank >= 3;
                bText = 1;
                nBlank = 0;
            }
            else
                nBlank++;
        }
        nWordRight = nUnderLeft;
        // Moves right while one of the next two columns has ink, so a single blank column between
        // letters does not end the word. If the line lay under an earlier letter, this would run
        // on into the next ones and end well past the underline.
        while (nWordRight + 1 < rc.Width() && (InkAbove(nWordRight + 1) || InkAbove(nWordRight + 2)))
            nWordRight++;
        nBlankAbove = 0;
        // Counts the columns of the underline that have no ink above them. A line drawn beside its
        // letter or under a blank gives more than 0.
        for (int x = nUnderLeft; x <= nUnderRight; x++)
            nBlankAbove += !InkAbove(x);
        D::Click(p, IDCANCEL);
    }});
    dlg.DoModal();
    EXPECT_STREQ(_T("All da&y event"), strCaption) << "the mnemonic stays with the box";
    ASSERT_GE(nUnderLeft, 0) << "an underline is drawn";
    EXPECT_EQ(0, nBlankAbove) << "the underline lies under a letter, columns " << nUnderLeft << "-" << nUnderRight;
    EXPECT_EQ(1, nWord) << "in the second word";
    EXPECT_LE(nWordRight - nUnderRight, 2) << "under its last letter";
}

// A series shows no start and end rows: the all-day box takes the start row's left end, everything below
// moves up by a row and the dialog shrinks with it; removing the recurrence lays the rows out again.
TEST_F(EventDialog, ASeriesClosesTheGapOfItsHiddenTimeRows)
{
    struct LAYOUT
    {
        CRect rcAllDay, rcStartCaption, rcStartDate, rcEndDate, rcReminder, rcBody, rcOK;
        int nHeight = 0;
    };
    // Has to be called from a step, while the dialog exists. GetWindowRect also answers for hidden
    // items, so the start and end rows can be measured in a series as well.
    auto Measure = [](CWnd* p) {
        auto RectOf = [p](int nID) {
            CRect rc;
            ::GetWindowRect(::GetDlgItem(p->m_hWnd, nID), &rc);
            // Client coordinates make the rectangles comparable between dialogs that stand at
            // different places on the screen.
            p->ScreenToClient(&rc);
            return rc;
        };
        LAYOUT l;
        l.rcAllDay = RectOf(QKV_IDC_EVENT_ALLDAY);
        l.rcStartCaption = RectOf(QKV_IDC_EVENT_START_CAPTION);
        l.rcStartDate = RectOf(QKV_IDC_EVENT_START_DATE);
        l.rcEndDate = RectOf(QKV_IDC_EVENT_END_DATE);
        l.rcReminder = RectOf(QKV_IDC_EVENT_REMINDER);
        l.rcBody = RectOf(QKV_IDC_EVENT_BODY);
        l.rcOK = RectOf(IDOK);
        CRect rcWindow;
        p->GetWindowRect(&rcWindow);
        // The height includes the frame, which is the same in each state, so differences between
        // two heights show only the change of layout.
        l.nHeight = rcWindow.Height();
        return l;
    };

    // A single event, then the same made a series in its recurrence dialog.
    LAYOUT single, made, opened, removed;
    {
        CQKVCalendarEventPtr ptrEvent = Stored(DT(2024, 3, 4, 14), DT(2024, 3, 4, 15));
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrEvent);
        D driver;
        driver.Script({[&](CWnd* p) {
                           single = Measure(p);
                           D::Click(p, QKV_IDC_EVENT_RECURRENCE);
                       },
                       [&](CWnd* p) {
                           made = Measure(p);
                           D::Click(p, IDCANCEL);
                       }});
        // The recurrence dialog is confirmed with its default pattern. The outer dialog is
        // cancelled afterwards, so the event on 4 March stays single.
        driver.Script({[&](CWnd* p) { D::Click(p, IDOK); }});
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
    }
    // A stored series opened from an occurrence, then its recurrence removed.
    {
        // The comma operator stores the series first and drops the returned master, then fetches
        // Tuesday's occurrence. Tuesday is used because Monday also holds the 14:00 event from the
        // block above, and OnlyEventOn expects one event.
        CQKVCalendarEventPtr ptrOccurrence = (StoredSeries(), OnlyEventOn(DT(2024, 3, 5)));
        CQKVCalendarEventPropertiesDlg dlg(&m_control, FALSE, NULL, ptrOccurrence);
        D driver;
        driver.Script({[&](CWnd* p) {
                           opened = Measure(p);
                           D::Click(p, QKV_IDC_EVENT_RECURRENCE);
                       },
                       [&](CWnd* p) {
                           removed = Measure(p);
                           D::Click(p, IDCANCEL);
                       }});
        // Three dialogs are created in this order: the properties, the question and the
        // recurrence. The scripts are given in the same order.
        driver.Script({[&](CWnd* p) {
            p->CheckRadioButton(QKV_IDC_OCCSER_OCCURRENCE, QKV_IDC_OCCSER_SERIES, QKV_IDC_OCCSER_SERIES);
            D::Click(p, IDOK);
        }});
        driver.Script({[&](CWnd* p) { D::Click(p, QKV_IDC_RCUR_REMOVE); }});
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
    }

    // The row height is measured and not written down, so the test holds for any font or screen
    // scaling. If the rows start at 40 and 64, everything below them must move up by 24 and the
    // window must lose 24 as well.
    int nRow = single.rcEndDate.top - single.rcStartDate.top;
    ASSERT_GT(nRow, 0);
    EXPECT_GT(single.rcReminder.top, single.rcEndDate.bottom) << "a single event shows the template's rows";
    EXPECT_GT(single.rcAllDay.left, single.rcStartDate.right);
    for (const LAYOUT* pSeries : {&made, &opened})
    {
        EXPECT_EQ(single.rcStartCaption.left, pSeries->rcAllDay.left) << "the all-day box starts the row";
        EXPECT_EQ(single.rcAllDay.top, pSeries->rcAllDay.top);
        // Pointers to members let one check run over several items, reading the same rectangle
        // from both layouts.
        for (auto pRect : {&LAYOUT::rcReminder, &LAYOUT::rcBody, &LAYOUT::rcOK})
        {
            CRect rcExpected = single.*pRect;
            rcExpected.OffsetRect(0, -nRow);
            EXPECT_EQ(rcExpected, pSeries->*pRect) << "the rows below move up by the hidden row";
        }
        EXPECT_EQ(single.nHeight - nRow, pSeries->nHeight);
    }
    // These are compared for exact equality, hidden rows included, so closing and reopening the
    // gap must not leave an item shifted by even one pixel.
    for (auto pRect : {&LAYOUT::rcAllDay, &LAYOUT::rcStartCaption, &LAYOUT::rcStartDate, &LAYOUT::rcEndDate,
                       &LAYOUT::rcReminder, &LAYOUT::rcBody, &LAYOUT::rcOK})
        EXPECT_EQ(single.*pRect, removed.*pRect) << "without the recurrence the rows are back";
    EXPECT_EQ(single.nHeight, removed.nHeight);
}
