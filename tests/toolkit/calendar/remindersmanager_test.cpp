// The reminders manager: reminders falling due at their lead time, snooze and dismiss stored in the
// events (per occurrence for series) and surviving a restart, rebuilds after a clock change, change
// notifications gathered into one, its own stores ignored, providers that are closed or refuse a
// store, and its notification reaching the calendar control's subscribers. The clock is set by the
// test and the timers are delivered by hand.
#include "calendar_series.h"
#include "calendar_view_support.h"

#include "calendar/control/QKVCalendarRemindersManager.h"
#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/providers/QKVCalendarDataProviderFactory.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "../../platform/mapi/mapi_test_support.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace calendar_test;

namespace
{
const COleDateTime kDay(2024, 3, 5, 0, 0, 0);

COleDateTime At(int nHour, int nMinute, int nDays = 0)
{
    return kDay + COleDateTimeSpan(nDays, nHour, nMinute, 0);
}

// Whole minutes from the start of kDay.
int Minutes(const COleDateTime& dt)
{
    return (int)floor(((DATE)dt - (DATE)kDay) * 1440 + 0.5);
}

int M(int nHour, int nMinute, int nDays = 0)
{
    return nDays * 1440 + nHour * 60 + nMinute;
}

void SetNow(const COleDateTime& dt)
{
    SYSTEMTIME st;
    dt.GetAsSystemTime(st);
    AfxSetClockOverride(&st);
}

// An in-memory calendar that can be made to look closed or to refuse every change.
class CTestProvider : public CQKVCalendarMemoryDataProvider
{
public:
    CTestProvider() { Open(); }
    BOOL IsOpen() override { return !m_bLookClosed && CQKVCalendarMemoryDataProvider::IsOpen(); }
    BOOL DoUpdateEvent(CQKVCalendarEvent* pEvent) override
    {
        return !m_bRefuse && CQKVCalendarMemoryDataProvider::DoUpdateEvent(pEvent);
    }
    BOOL DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override
    {
        return !m_bRefuse && CQKVCalendarMemoryDataProvider::DoUpdateRecurrencePattern(pPattern);
    }

    BOOL m_bLookClosed = FALSE;
    BOOL m_bRefuse = FALSE;
};

// Counts the rebuilds of single events' reminders that change notifications cause.
class CTestManager : public CQKVCalendarRemindersManager
{
public:
    BOOL UpdateEventReminders(CQKVCalendarEvent* pEvent) override
    {
        m_nUpdates++;
        return CQKVCalendarRemindersManager::UpdateEventReminders(pEvent);
    }
    int m_nUpdates = 0;
};

class RemindersManager : public ::testing::Test
{
protected:
    RemindersManager()
    {
        SetNow(At(9, 0));
        m_pProvider = AddProvider();
        m_pManager = new CTestManager();
        m_pRecorder = new CNotificationRecorder(m_pManager->GetConnection(), {QKV_NC_CALENDAR_REMINDERS});
    }
    ~RemindersManager() override
    {
        delete m_pRecorder;
        m_pManager->InternalRelease();
        m_ptrResources = NULL;
        for (CTestProvider* pProvider : m_arProviders)
            pProvider->InternalRelease();
        AfxSetClockOverride(NULL);
    }

    CTestProvider* AddProvider()
    {
        CTestProvider* pProvider = new CTestProvider();
        CQKVCalendarResource* pResource = new CQKVCalendarResource(NULL);
        pResource->SetDataProvider(pProvider, FALSE);
        m_ptrResources->Add(pResource, FALSE);
        m_arProviders.push_back(pProvider);
        return pProvider;
    }

    CQKVCalendarEventPtr AddEvent(const COleDateTime& dtStart, int nMinutesBefore = 15,
                                  CTestProvider* pProvider = NULL)
    {
        pProvider = pProvider ? pProvider : m_pProvider;
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 1, 0, 0));
        ptrEvent->SetReminder(TRUE);
        ptrEvent->SetReminderMinutesBeforeStart(nMinutesBefore);
        EXPECT_TRUE(pProvider->AddEvent(ptrEvent));
        return ptrEvent;
    }

    // A daily series at 10:00 for an hour, its reminder 15 minutes before, begun nDaysBack days ago.
    CQKVCalendarEventPtr AddDailySeries(int nDaysBack)
    {
        CQKVCalendarEventPtr ptrMaster = m_pProvider->CreateNewEvent();
        ptrMaster->SetReminder(TRUE);
        ptrMaster->SetReminderMinutesBeforeStart(15);
        EXPECT_TRUE(dm_test::MakeDailySeries(ptrMaster, kDay - COleDateTimeSpan(nDaysBack, 0, 0, 0), 10, 60, 0));
        EXPECT_TRUE(m_pProvider->AddEvent(ptrMaster));
        return ptrMaster;
    }

    BOOL Start(int nHours = 2) { return m_pManager->Start(m_ptrResources, COleDateTimeSpan(0, nHours, 0, 0)); }
    void Tick(const COleDateTime& dtNow)
    {
        SetNow(dtNow);
        m_pManager->SendMessage(WM_TIMER, CQKVCalendarRemindersManager::TIMERID_UPDATE, 0);
    }
    void Restart(const COleDateTime& dtNow)
    {
        m_pManager->Stop();
        SetNow(dtNow);
        ASSERT_TRUE(Start());
    }

    int Active() { return m_pManager->GetActiveRemindersCount(); }
    int Waiting() { return m_pManager->GetWaitingReminders()->GetCount(); }
    CQKVCalendarReminder* ActiveAt(int nIndex)
    {
        CQKVCalendarReminders reminders;
        m_pManager->GetActiveReminders(&reminders);
        return nIndex < reminders.GetCount() ? reminders.GetAt(nIndex) : NULL;
    }
    std::vector<WPARAM> Notes() { return m_pRecorder->WParams(QKV_NC_CALENDAR_REMINDERS); }
    int NotesOf(WPARAM wParam)
    {
        int n = 0;
        for (WPARAM w : Notes())
            n += w == wParam;
        return n;
    }
    // The next reminder times of the waiting reminders (Minutes), sorted.
    std::vector<int> WaitingTimes()
    {
        std::vector<int> ar;
        CQKVCalendarReminders* pWaiting = m_pManager->GetWaitingReminders();
        for (int i = 0; i < pWaiting->GetCount(); i++)
            ar.push_back(Minutes(pWaiting->GetAt(i)->GetNextReminderTime()));
        std::sort(ar.begin(), ar.end());
        return ar;
    }
    static BOOL GetSnoozed(CQKVCalendarEvent* pEvent, COleVariant& var)
    {
        return pEvent->GetCustomProperties()->GetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED, var);
    }

    CQKVSmartPtrInternalT<CQKVCalendarResources> m_ptrResources = new CQKVCalendarResources();
    std::vector<CTestProvider*> m_arProviders;
    CTestProvider* m_pProvider;
    CTestManager* m_pManager;
    CNotificationRecorder* m_pRecorder;
};

void ExpectNear(const COleDateTime& dtExpected, const COleDateTime& dtActual)
{
    EXPECT_TRUE(CQKVCalendarUtils::IsEqualDateTime(dtExpected, dtActual))
        << (LPCSTR)CStringA(dtExpected.Format(L"%Y-%m-%d %H:%M:%S")) << " != "
        << (LPCSTR)CStringA(dtActual.Format(L"%Y-%m-%d %H:%M:%S"));
}
} // namespace

TEST_F(RemindersManager, AReminderFallsDueAtItsLeadTimeAndADismissalSwitchesItOffInTheStore)
{
    CQKVCalendarEventPtr ptrEvent = AddEvent(At(10, 0));
    AddEvent(At(13, 0));   // beyond the two hours looked ahead
    ASSERT_TRUE(Start());
    EXPECT_EQ(1, Waiting());
    EXPECT_EQ(std::vector<WPARAM>({qkvCalendarRemindersMonitoringStarted}), Notes());

    Tick(At(9, 44) + COleDateTimeSpan(0, 0, 0, 59));
    EXPECT_EQ(0, Active());
    EXPECT_EQ(0, NotesOf(qkvCalendarRemindersFire));

    Tick(At(9, 45));
    ASSERT_EQ(1, Active());
    EXPECT_EQ(1, NotesOf(qkvCalendarRemindersFire));
    CQKVCalendarReminder* pReminder = ActiveAt(0);
    ExpectNear(At(9, 45), pReminder->GetNextReminderTime());
    EXPECT_EQ(15, pReminder->GetMinutesBeforeStart());
    EXPECT_EQ(ptrEvent->GetEventID(), pReminder->GetEvent()->GetEventID());

    Tick(At(9, 48));   // nothing new
    EXPECT_EQ(1, NotesOf(qkvCalendarRemindersFire));

    EXPECT_TRUE(pReminder->Dismiss());
    EXPECT_EQ(qkvCalendarReminderDismissed, Notes().back());
    EXPECT_EQ((LPARAM)pReminder, m_pRecorder->m_arRecords.back().lParam);
    EXPECT_EQ(0, Active());
    EXPECT_FALSE(m_pProvider->GetEvent(ptrEvent->GetEventID())->IsReminder());

    // A rebuild finds nothing to remind of.
    m_pManager->SendMessage(WM_TIMECHANGE, 0, 0);
    Tick(At(9, 50));
    EXPECT_EQ(0, Active() + Waiting());
}

TEST_F(RemindersManager, AnOverdueReminderIsShownAtTheFirstTick)
{
    AddEvent(At(10, 0));
    SetNow(At(10, 30));
    ASSERT_TRUE(Start());
    Tick(At(10, 30));
    EXPECT_EQ(1, Active());
}

TEST_F(RemindersManager, ASnoozedReminderIsDueAgainAfterItsMinutesAlsoAfterARestart)
{
    CQKVCalendarEventPtr ptrEvent = AddEvent(At(10, 0));
    SetNow(At(9, 45));
    ASSERT_TRUE(Start());
    Tick(At(9, 45));
    ASSERT_EQ(1, Active());

    SetNow(At(9, 47));
    CQKVCalendarReminder* pReminder = ActiveAt(0);
    EXPECT_TRUE(pReminder->Snooze(5));
    EXPECT_EQ(qkvCalendarReminderSnoozed, Notes().back());
    EXPECT_EQ(0, Active());
    EXPECT_EQ(std::vector<int>({M(9, 52)}), WaitingTimes());
    COleVariant var;
    ASSERT_TRUE(GetSnoozed(m_pProvider->GetEvent(ptrEvent->GetEventID()), var));
    EXPECT_EQ(VT_DATE, var.vt);
    ExpectNear(At(9, 52), var.date);

    // A restart takes the stored time, not the event's lead time.
    Restart(At(9, 48));
    EXPECT_EQ(std::vector<int>({M(9, 52)}), WaitingTimes());
    Tick(At(9, 51));
    EXPECT_EQ(0, Active());
    Tick(At(9, 52));
    EXPECT_EQ(1, Active());
    // Once due, the stored snooze is gone.
    EXPECT_FALSE(GetSnoozed(m_pProvider->GetEvent(ptrEvent->GetEventID()), var));
}

TEST_F(RemindersManager, SnoozesAreLimitedToOneMinuteAndAThousandYears)
{
    AddEvent(At(10, 0));
    ASSERT_TRUE(Start());
    CQKVCalendarReminder* pReminder = m_pManager->GetWaitingReminders()->GetAt(0);
    struct
    {
        int nAsked;
        int nExpected;
    } cases[] = {{0, 1}, {-30, 1}, {1, 1}, {600000000, 525600000}, {525600000, 525600000}, {90, 90}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE(m_pManager->Snooze(pReminder, c.nAsked)) << c.nAsked;
        ExpectNear(At(9, 0) + CQKVCalendarUtils::MinutesToSpan(c.nExpected), pReminder->GetNextReminderTime());
    }
    EXPECT_EQ(1, Waiting());
}

TEST_F(RemindersManager, EachOccurrenceOfASeriesHasItsOwnReminder)
{
    SetNow(At(8, 0));
    CQKVCalendarEventPtr ptrMaster = AddDailySeries(3);
    // Three days ahead: the occurrences of today and the next two days. Those before the series was
    // stored raise none.
    ASSERT_TRUE(Start(72));
    EXPECT_EQ(std::vector<int>({M(9, 45), M(9, 45, 1), M(9, 45, 2)}), WaitingTimes());

    // Tomorrow's occurrence moved to 11:00: its reminder follows it.
    CQKVCalendarEventPtr ptrOccurrence = ptrMaster->CloneForOccurrence(At(10, 0, 1), At(11, 0, 1));
    ASSERT_TRUE(ptrOccurrence->MakeAsRException());
    ptrOccurrence->SetStartTime(At(11, 0, 1));
    ptrOccurrence->SetEndTime(At(12, 0, 1));
    ASSERT_TRUE(m_pProvider->ChangeEvent(ptrOccurrence));
    EXPECT_EQ(std::vector<int>({M(9, 45), M(10, 45, 1), M(9, 45, 2)}), WaitingTimes());

    Tick(At(9, 45));
    ASSERT_EQ(1, Active());
    CQKVCalendarReminder* pReminder = ActiveAt(0);
    EXPECT_EQ(CQKVCalendarReminder::kindOccurrence, pReminder->GetKind());
    EXPECT_EQ(ptrMaster->GetEventID(), pReminder->GetEventID());
    ExpectNear(At(10, 0), pReminder->GetEvent()->GetStartTime());
    EXPECT_TRUE(pReminder->Dismiss());
    CQKVCalendarEventPtr ptrStored = m_pProvider->GetEvent(ptrMaster->GetEventID());
    ASSERT_EQ(1, ptrStored->GetRecurrencePattern()->GetOccReminders().GetSize());
    EXPECT_EQ(0, ptrStored->GetRecurrencePattern()->GetOccReminders()[0].m_nbIsReminder);

    // Rebuilt the next day: today's occurrence stays dismissed, the others keep theirs.
    m_pManager->SendMessage(WM_TIMECHANGE, 0, 0);
    Tick(At(10, 45, 1));
    EXPECT_EQ(std::vector<int>({M(9, 45, 2), M(9, 45, 3), M(9, 45, 4)}), WaitingTimes());
    ASSERT_EQ(1, Active());
    ExpectNear(At(11, 0, 1), ActiveAt(0)->GetEvent()->GetStartTime());
    EXPECT_EQ(std::vector<int>({M(9, 45, 2), M(9, 45, 3), M(9, 45, 4)}), WaitingTimes());
}

TEST_F(RemindersManager, AnOccurrenceSnoozedPastALaterChangeOfItsSeriesStillFallsDue)
{
    SetNow(At(8, 0));
    AddDailySeries(10);
    ASSERT_TRUE(Start());
    Tick(At(9, 45));
    ASSERT_EQ(1, Active());
    ASSERT_TRUE(ActiveAt(0)->Snooze(2 * 1440));   // due again in two days at 9:45

    // Tomorrow's occurrence is dismissed, which changes the series after today's occurrence began.
    Tick(At(9, 45, 1));
    ASSERT_EQ(1, Active());
    ASSERT_TRUE(ActiveAt(0)->Dismiss());

    Tick(At(9, 45, 2));
    ASSERT_EQ(2, Active());
    ExpectNear(At(10, 0), ActiveAt(0)->GetEvent()->GetStartTime());
    ExpectNear(At(10, 0, 2), ActiveAt(1)->GetEvent()->GetStartTime());
}

// Snoozed after its occurrence began, the reminder falls due again and stays shown through the rebuilds
// that follow, although the series was stored after that occurrence began.
TEST_F(RemindersManager, AnOccurrenceSnoozedAfterItBeganStaysShownThroughRebuilds)
{
    SetNow(At(8, 0));
    AddDailySeries(3);
    ASSERT_TRUE(Start());
    Tick(At(9, 45));
    ASSERT_EQ(1, Active());
    SetNow(At(10, 5));
    ASSERT_TRUE(ActiveAt(0)->Snooze(5));
    Tick(At(10, 10));
    ASSERT_EQ(1, Active());
    Tick(At(12, 10));   // two hours on: the lists are rebuilt
    ASSERT_EQ(1, Active());
    ExpectNear(At(10, 0), ActiveAt(0)->GetEvent()->GetStartTime());
}

// A daily series with a reminder saved on one day and opened nine days later, in every form of stored
// calendar: opening the calendar counts as the series' last change, so the occurrences that began
// before it raise no overdue reminders; the next occurrence reminds as usual.
TEST_F(RemindersManager, ASeriesOpenedDaysAfterItWasSavedRemindsOnlyFromTheOpeningOn)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    TCHAR szTemp[MAX_PATH] = {0};
    GetTempPath(MAX_PATH, szTemp);
    CString strFile;
    strFile.Format(_T("%sreminders_reopened_%lu"), szTemp, GetCurrentProcessId());
    mapitest::CTempStoreDir storeDir;
    const struct
    {
        LPCTSTR pszForm;
        CString strConnection;
    } forms[] = {
        {_T("XML file"), _T("Provider=XML;Data Source='") + strFile + _T(".xml';")},
        {_T("binary file"), _T("Data Source='") + strFile + _T(".qkv_cal';")},
        {_T("database"), _T("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") + strFile + _T(".mdb';")},
        {_T("message store"), _T("Provider=MAPI;")},
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE(CStringA(form.pszForm).GetString());
        SetNow(At(8, 0));
        {
            CQKVSmartPtrInternalT<CQKVCalendarData> ptrSaved(CreateDataProviderFromConnectionString(form.strConnection));
            ASSERT_TRUE(ptrSaved && ptrSaved->Create());
            CQKVCalendarEventPtr ptrMaster = ptrSaved->CreateNewEvent();
            ptrMaster->SetReminder(TRUE);
            ptrMaster->SetReminderMinutesBeforeStart(15);
            ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, kDay, 10, 60, 0));
            ASSERT_TRUE(ptrSaved->AddEvent(ptrMaster));
            ASSERT_TRUE(ptrSaved->Save());
            ptrSaved->Close();
        }

        SetNow(At(8, 0, 9));
        CQKVSmartPtrInternalT<CQKVCalendarData> ptrOpened(CreateDataProviderFromConnectionString(form.strConnection));
        ASSERT_TRUE(ptrOpened && ptrOpened->Open());
        m_pManager->Stop();
        m_ptrResources = new CQKVCalendarResources();
        CQKVCalendarResource* pResource = new CQKVCalendarResource(NULL);
        pResource->SetDataProvider(ptrOpened, TRUE);
        m_ptrResources->Add(pResource, FALSE);
        ASSERT_TRUE(Start());
        Tick(At(8, 0, 9));
        EXPECT_EQ(0, Active());
        EXPECT_EQ(std::vector<int>({M(9, 45, 9)}), WaitingTimes());
        Tick(At(9, 45, 9));
        EXPECT_EQ(1, Active());
        m_pManager->Stop();
        m_ptrResources = NULL;
        ptrOpened->Close();
    }
    for (LPCTSTR pszExtension : {_T(".xml"), _T(".qkv_cal"), _T(".mdb")})
    {
        DeleteFile(strFile + pszExtension);
        DeleteFile(strFile + pszExtension + _T(".bak"));
    }
    CoUninitialize();
}

TEST_F(RemindersManager, AClockChangeRebuildsTheListsAtTheNextTick)
{
    ASSERT_TRUE(Start());
    m_pProvider->SetNotificationsSendingDisabled(TRUE);   // the manager does not hear of this event
    AddEvent(At(10, 0));
    m_pProvider->SetNotificationsSendingDisabled(FALSE);

    Tick(At(9, 46));
    EXPECT_EQ(0, Active());
    m_pManager->SendMessage(WM_TIMECHANGE, 0, 0);
    Tick(At(9, 46));
    EXPECT_EQ(1, Active());
    EXPECT_EQ(1, NotesOf(qkvCalendarRemindersFire));
}

TEST_F(RemindersManager, ChangesInQuickSuccessionAreAnnouncedOnce)
{
    std::vector<CQKVCalendarEventPtr> arEvents = {AddEvent(At(10, 0)), AddEvent(At(10, 30)), AddEvent(At(10, 45))};
    ASSERT_TRUE(Start());
    for (CQKVCalendarEventPtr& ptrEvent : arEvents)
    {
        ptrEvent->SetReminderMinutesBeforeStart(20);
        ASSERT_TRUE(m_pProvider->ChangeEvent(ptrEvent));
    }
    EXPECT_EQ(3, m_pManager->m_nUpdates);
    EXPECT_EQ(std::vector<int>({M(9, 40), M(10, 10), M(10, 25)}), WaitingTimes());
    EXPECT_EQ(0, NotesOf(qkvCalendarRemindersFire));   // not yet: half a second after the last
    m_pManager->SendMessage(WM_TIMER, CQKVCalendarRemindersManager::TIMERID_NOTIFY, 0);
    EXPECT_EQ(1, NotesOf(qkvCalendarRemindersFire));

    // A deleted event takes its reminder along.
    ASSERT_TRUE(m_pProvider->DeleteEvent(arEvents[1]));
    EXPECT_EQ(std::vector<int>({M(9, 40), M(10, 25)}), WaitingTimes());
}

TEST_F(RemindersManager, ItsOwnStoresAreNotTakenForChanges)
{
    CQKVCalendarEventPtr ptrEvent = AddEvent(At(10, 0));
    CNotificationRecorder providerNotes(m_pProvider->GetConnection(), {QKV_NC_CALENDAR_EVENT_CHANGED});
    ASSERT_TRUE(Start());
    Tick(At(9, 45));
    ASSERT_TRUE(ActiveAt(0)->Snooze(5));
    Tick(At(9, 50));
    ASSERT_TRUE(ActiveAt(0)->Dismiss());   // clears the snooze, then switches the reminder off
    EXPECT_EQ(3, providerNotes.Count(QKV_NC_CALENDAR_EVENT_CHANGED));
    EXPECT_EQ(0, m_pManager->m_nUpdates);

    ptrEvent->SetSubject(L"changed by someone else");
    ASSERT_TRUE(m_pProvider->ChangeEvent(ptrEvent));
    EXPECT_EQ(1, m_pManager->m_nUpdates);
}

TEST_F(RemindersManager, StartsHiddenAndStops)
{
    EXPECT_FALSE(m_pManager->Start(NULL, COleDateTimeSpan(0, 2, 0, 0)));
    EXPECT_FALSE(m_pManager->IsActive());

    AddEvent(At(9, 10));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_pManager->IsActive());
    HWND hWnd = m_pManager->GetSafeHwnd();
    ASSERT_TRUE(hWnd);
    TCHAR szName[64] = {0};
    ::GetWindowText(hWnd, szName, 64);
    EXPECT_STREQ(L"QKVCalendarRemindersManagerWnd", szName);
    EXPECT_EQ((LONG_PTR)WS_POPUP, ::GetWindowLongPtr(hWnd, GWL_STYLE) & (WS_POPUP | WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(NULL, ::GetParent(hWnd));
    EXPECT_EQ(1, Waiting());

    EXPECT_TRUE(m_pManager->Stop());
    EXPECT_FALSE(m_pManager->IsActive());
    EXPECT_EQ(0, Waiting());
    EXPECT_EQ(qkvCalendarRemindersMonitoringStopped, Notes().back());
    Tick(At(9, 0));   // a stopped manager does nothing at a tick
    EXPECT_EQ(0, Active() + Waiting());

    // The last release of a running manager stops it and destroys its window.
    CQKVCalendarRemindersManager* pOther = new CQKVCalendarRemindersManager();
    CNotificationRecorder otherNotes(pOther->GetConnection(), {QKV_NC_CALENDAR_REMINDERS});
    ASSERT_TRUE(pOther->Start(m_ptrResources, COleDateTimeSpan(0, 2, 0, 0)));
    HWND hOther = pOther->GetSafeHwnd();
    pOther->InternalRelease();
    EXPECT_FALSE(::IsWindow(hOther));
    EXPECT_EQ(std::vector<WPARAM>({qkvCalendarRemindersMonitoringStarted, qkvCalendarRemindersMonitoringStopped}),
              otherNotes.WParams(QKV_NC_CALENDAR_REMINDERS));
}

TEST_F(RemindersManager, AClosedCalendarLeavesTheOthersRemindersAndIsAskedAgainLater)
{
    CTestProvider* pSecond = AddProvider();
    AddEvent(At(10, 0));
    AddEvent(At(10, 10), 15, pSecond);
    pSecond->m_bLookClosed = TRUE;
    ASSERT_TRUE(Start());
    EXPECT_EQ(std::vector<int>({M(9, 45)}), WaitingTimes());

    Tick(At(9, 30));
    Tick(At(9, 31));
    EXPECT_EQ(0, NotesOf(qkvCalendarRemindersFire));   // nothing new, nothing announced

    pSecond->m_bLookClosed = FALSE;
    Tick(At(9, 32));
    EXPECT_EQ(std::vector<int>({M(9, 45), M(9, 55)}), WaitingTimes());
    EXPECT_EQ(1, NotesOf(qkvCalendarRemindersFire));
    Tick(At(9, 33));
    EXPECT_EQ(1, NotesOf(qkvCalendarRemindersFire));
    Tick(At(9, 55));
    EXPECT_EQ(2, Active());
}

TEST_F(RemindersManager, AChangeTheCalendarRefusesIsReportedAndChangesNothing)
{
    SetNow(At(8, 0));
    CQKVCalendarEventPtr ptrEvent = AddEvent(At(10, 0));
    CQKVCalendarEventPtr ptrMaster = AddDailySeries(0);
    CTestProvider* pSecond = AddProvider();
    AddEvent(At(10, 0), 15, pSecond);
    ASSERT_TRUE(Start());
    Tick(At(9, 45));
    ASSERT_EQ(3, Active());   // the event, today's occurrence and the second calendar's event

    m_pProvider->m_bRefuse = TRUE;
    size_t nNotes = Notes().size();
    for (int i = 0; i < 2; i++)   // a plain event and an occurrence
    {
        CQKVCalendarReminder* pReminder = ActiveAt(i);
        ASSERT_EQ(m_pProvider, pReminder->GetDataProvider());
        EXPECT_FALSE(pReminder->Snooze(5));
        EXPECT_FALSE(pReminder->Dismiss());
        ExpectNear(At(9, 45), pReminder->GetNextReminderTime());
    }
    EXPECT_EQ(nNotes, Notes().size());
    EXPECT_EQ(3, Active());
    EXPECT_TRUE(m_pProvider->GetEvent(ptrEvent->GetEventID())->IsReminder());
    EXPECT_EQ(0, m_pProvider->GetEvent(ptrMaster->GetEventID())->GetRecurrencePattern()->GetOccReminders().GetSize());

    // Of all three only the second calendar's is dismissed, and told as such.
    EXPECT_FALSE(m_pManager->DismissAll());
    EXPECT_EQ(2, Active());
    std::vector<WPARAM> arNotes = Notes();
    EXPECT_EQ(std::vector<WPARAM>({qkvCalendarReminderDismissed}),
              std::vector<WPARAM>(arNotes.begin() + nNotes, arNotes.end()));

    m_pProvider->m_bRefuse = FALSE;
    EXPECT_TRUE(m_pManager->DismissAll());
    EXPECT_EQ(qkvCalendarReminderDismissedAll, Notes().back());
    EXPECT_EQ(0, Active());
}

// Reminders due together are shown in the order their events start, whichever fell due first.
TEST_F(RemindersManager, ActiveRemindersAreInTheOrderTheirEventsStart)
{
    AddEvent(At(11, 0), 80);   // due 9:40
    AddEvent(At(10, 0), 15);   // due 9:45
    AddEvent(At(10, 30), 45);  // due 9:45
    ASSERT_TRUE(Start());
    Tick(At(9, 40));
    ASSERT_EQ(1, Active());
    Tick(At(9, 45));
    ASSERT_EQ(3, Active());
    std::vector<int> arStarts;
    for (int i = 0; i < Active(); i++)
        arStarts.push_back(Minutes(ActiveAt(i)->GetEventStartTime()));
    EXPECT_EQ(std::vector<int>({M(10, 0), M(10, 30), M(11, 0)}), arStarts);
}

// A resource that lists schedules reminds only of their events, when the lists are built and when events
// are added or changed later; one listing none reminds of every schedule. Events start at 10:00 or
// 11:00 plus their case's number of minutes.
TEST_F(RemindersManager, OnlyTheSchedulesTheResourcesShowRemind)
{
    CTestProvider* pSecond = AddProvider();
    m_ptrResources->GetAt(0)->GetScheduleIDs()->Add(2);
    const struct
    {
        CTestProvider* pProvider;
        UINT uSchedule;
        bool bReminded;
    } cases[] = {{m_pProvider, 1, false}, {m_pProvider, 2, true}, {pSecond, 1, true}, {pSecond, 7, true}};

    auto add = [&](int nCase, int nHour) {
        CQKVCalendarEventPtr ptrEvent = cases[nCase].pProvider->CreateNewEvent();
        ptrEvent->SetScheduleID(cases[nCase].uSchedule);
        ptrEvent->SetStartTime(At(nHour, nCase));
        ptrEvent->SetEndTime(At(nHour + 1, 0));
        ptrEvent->SetReminder(TRUE);
        ptrEvent->SetReminderMinutesBeforeStart(15);
        EXPECT_TRUE(cases[nCase].pProvider->AddEvent(ptrEvent));
        return ptrEvent;
    };
    std::vector<int> arExpected;
    for (int i = 0; i < (int)(sizeof(cases) / sizeof(cases[0])); i++)
    {
        add(i, 10);
        if (cases[i].bReminded)
            arExpected.push_back(M(9, 45 + i));
    }
    ASSERT_TRUE(Start());
    EXPECT_EQ(arExpected, WaitingTimes());

    // Added while running: the same rule; moved into a schedule shown, it reminds.
    for (int i = 0; i < (int)(sizeof(cases) / sizeof(cases[0])); i++)
    {
        CQKVCalendarEventPtr ptrEvent = add(i, 11);
        if (cases[i].bReminded)
            arExpected.push_back(M(10, 45 + i));
        std::sort(arExpected.begin(), arExpected.end());
        EXPECT_EQ(arExpected, WaitingTimes()) << i;
        if (!cases[i].bReminded)
        {
            ptrEvent->SetScheduleID(2);
            ASSERT_TRUE(cases[i].pProvider->ChangeEvent(ptrEvent));
            arExpected.push_back(M(10, 45 + i));
            std::sort(arExpected.begin(), arExpected.end());
            EXPECT_EQ(arExpected, WaitingTimes()) << i;
        }
    }
}

// An occurrence changed to remind of it long before it starts is found although its series reminds of
// the others only minutes before theirs.
TEST_F(RemindersManager, AChangedOccurrenceRemindsAtItsOwnLeadTime)
{
    SetNow(At(8, 0));
    CQKVCalendarEventPtr ptrMaster = AddDailySeries(1);
    CQKVCalendarEventPtr ptrOccurrence = ptrMaster->CloneForOccurrence(At(10, 0, 2), At(11, 0, 2));
    ASSERT_TRUE(ptrOccurrence->MakeAsRException());
    ptrOccurrence->SetReminderMinutesBeforeStart(2 * 1440);   // due today at 10:00
    ASSERT_TRUE(m_pProvider->ChangeEvent(ptrOccurrence));

    ASSERT_TRUE(Start());
    EXPECT_EQ(std::vector<int>({M(9, 45), M(10, 0)}), WaitingTimes());

    // Also when the series itself reminds of nothing.
    CQKVCalendarEventPtr ptrQuiet = m_pProvider->GetEvent(ptrMaster->GetEventID());
    ptrQuiet->SetReminder(FALSE);
    ASSERT_TRUE(m_pProvider->ChangeEvent(ptrQuiet));
    m_pManager->SendMessage(WM_TIMECHANGE, 0, 0);
    Tick(At(8, 0));
    EXPECT_EQ(std::vector<int>({M(10, 0)}), WaitingTimes());
}

TEST(RemindersControl, TheControlRunsTheManagerOverItsResourcesAndPassesItsNotificationOn)
{
    CClockScope clock(2024, 3, 5, 9, 0);
    CTestControl control;
    CQKVCalendarEventPtr ptrEvent = control.GetDataProvider()->CreateNewEvent();
    ptrEvent->SetStartTime(At(10, 0));
    ptrEvent->SetEndTime(At(11, 0));
    ptrEvent->SetReminder(TRUE);
    ASSERT_TRUE(control.GetDataProvider()->AddEvent(ptrEvent));
    CNotificationRecorder notes(control.GetConnection(), {QKV_NC_CALENDAR_REMINDERS});

    EXPECT_FALSE(control.IsRemindersEnabled());
    control.EnableReminders(TRUE);
    ASSERT_TRUE(control.IsRemindersEnabled());
    CQKVCalendarRemindersManager* pManager = control.GetRemindersManager();
    EXPECT_TRUE(pManager->IsActive());
    EXPECT_EQ(COleDateTimeSpan(0, 2, 0, 0), pManager->GetPeriod());
    EXPECT_EQ(1, pManager->GetWaitingReminders()->GetCount());
    control.EnableReminders(TRUE);   // again: the same manager
    EXPECT_EQ(pManager, control.GetRemindersManager());

    SetNow(At(9, 45));
    pManager->SendMessage(WM_TIMER, CQKVCalendarRemindersManager::TIMERID_UPDATE, 0);
    EXPECT_EQ(std::vector<WPARAM>({qkvCalendarRemindersMonitoringStarted, qkvCalendarRemindersFire}),
              notes.WParams(QKV_NC_CALENDAR_REMINDERS));

    // A new calendar: the manager starts over it.
    control.SetDataProviderByType(qkvCalendarDataProviderMemory);
    EXPECT_EQ(std::vector<WPARAM>({1, 3, 2, 1}), notes.WParams(QKV_NC_CALENDAR_REMINDERS));
    EXPECT_EQ(0, pManager->GetActiveRemindersCount());

    control.EnableReminders(FALSE);
    EXPECT_EQ(qkvCalendarRemindersMonitoringStopped, notes.WParams(QKV_NC_CALENDAR_REMINDERS).back());
    EXPECT_FALSE(control.IsRemindersEnabled());
    CQKVCalendarControl* volatile pNone = NULL;
    EXPECT_EQ(NULL, pNone->GetRemindersManager());
}
