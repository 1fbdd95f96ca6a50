// Times the reminders manager over a large calendar: the first rebuild of its lists (Start) and a
// tick of its 3-second timer that does not rebuild, and checks the number of reminders it found.
//
// The calendar is a memory provider with the given number of events (default 100,000), every one
// with a reminder: one in twenty a daily series begun two years back and stored now, the others
// single appointments over the next two years. The clock is fixed at 2024-03-05 09:00.
//
//   reminders_bench [events] [--seed N]

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "calendar/control/QKVCalendarRemindersManager.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include <framework/Clock.h>

#include "../BenchTiming.h"

namespace
{
const COleDateTime kNow(2024, 3, 5, 9, 0, 0);
const COleDateTimeSpan kPeriod(0, 2, 0, 0);

void SetClock(const COleDateTime& dt)
{
    SYSTEMTIME st;
    dt.GetAsSystemTime(st);
    AfxSetClockOverride(&st);
}

// Fills the provider and answers how many reminders the manager's rules give at kNow: a single's
// when its reminder time is within the period; a series' only for today's occurrence, when it starts
// at or after kNow (the expansion silences the occurrences begun before the series was stored) and
// its reminder time is within the period.
int Populate(CQKVCalendarData* pProvider, int nEvents, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const int s_anLeads[] = {5, 10, 15, 30};
    const COleDateTime dtDue = kNow + kPeriod;
    const COleDateTime dtToday(2024, 3, 5, 0, 0, 0);
    int nExpected = 0;
    for (int i = 0; i < nEvents; i++)
    {
        const int nLead = s_anLeads[rnd(0, 3)];
        const int nStartMinute = rnd(7 * 4, 19 * 4) * 15;
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetReminder(TRUE);
        ptrEvent->SetReminderMinutesBeforeStart(nLead);
        if (i % 20 != 19)
        {
            COleDateTime dtStart = dtToday + COleDateTimeSpan(rnd(0, 729), 0, nStartMinute, 0);
            if (dtStart < kNow)
                dtStart += COleDateTimeSpan(1, 0, 0, 0);
            ptrEvent->SetStartTime(dtStart);
            ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 0, rnd(1, 8) * 15, 0));
            if (pProvider->AddEvent(ptrEvent) && dtStart - COleDateTimeSpan(0, 0, nLead, 0) <= dtDue)
                nExpected++;
            continue;
        }
        if (!ptrEvent->MakeEventAsRecurrence())
            continue;
        CQKVCalendarRecurrencePattern* pPattern = ptrEvent->GetRecurrencePattern();
        QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
        pPattern->SetRecurrenceOptions(options);
        pPattern->SetPatternStartDate(dtToday - COleDateTimeSpan(730, 0, 0, 0));
        pPattern->SetStartTime(COleDateTime(1899, 12, 30, nStartMinute / 60, nStartMinute % 60, 0));
        pPattern->SetDurationMinutes(60);
        pPattern->SetNoEndDate();
        ptrEvent->UpdateStartEndFromPattern();
        const COleDateTime dtOccurrence = dtToday + COleDateTimeSpan(0, 0, nStartMinute, 0);
        if (pProvider->AddEvent(ptrEvent) && dtOccurrence >= kNow && dtOccurrence - COleDateTimeSpan(0, 0, nLead, 0) <= dtDue)
            nExpected++;
    }
    return nExpected;
}
} // namespace

int main(int argc, char** argv)
{
    int nEvents = 100000;
    unsigned nSeed = 1;
    for (int i = 1; i < argc; i++)
    {
        if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            nSeed = (unsigned)atoi(argv[++i]);
        else
            nEvents = atoi(argv[i]);
    }
    CoInitialize(NULL);
    SetClock(kNow);

    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> ptrProvider(new CQKVCalendarMemoryDataProvider());
    ptrProvider->Open();
    const int nExpected = Populate(ptrProvider, nEvents, nSeed);
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    CQKVCalendarResource* pResource = new CQKVCalendarResource(NULL);
    pResource->SetDataProvider(ptrProvider, FALSE);
    ptrResources->Add(pResource, FALSE);

    CQKVCalendarRemindersManager* pManager = new CQKVCalendarRemindersManager();
    double t0 = Now();
    BOOL bStarted = pManager->Start(ptrResources, kPeriod);
    double dStart = Now() - t0;
    const int nWaiting = pManager->GetWaitingReminders()->GetCount();
    printf("events %d, reminders %d (the rules give %d)%s\n", nEvents, nWaiting, nExpected,
           bStarted && nWaiting == nExpected ? "" : "  WRONG");
    printf("first rebuild (Start)       %8.1f ms   target 1000 ms   %s\n", dStart * 1000, Verdict(dStart, 1.0));

    // Ticks in the first minute: nothing falls due and nothing is rebuilt.
    const int nTicks = 200;
    double dMax = 0, dTotal = 0;
    for (int i = 0; i < nTicks; i++)
    {
        SetClock(kNow + COleDateTimeSpan(0, 0, 0, i % 50));
        double t = Now();
        pManager->SendMessage(WM_TIMER, CQKVCalendarRemindersManager::TIMERID_UPDATE, 0);
        double d = Now() - t;
        dTotal += d;
        dMax = d > dMax ? d : dMax;
    }
    printf("tick without rebuild        %8.3f ms   target 1 ms      %s (max %.3f ms)\n", dTotal / nTicks * 1000,
           Verdict(dTotal / nTicks, 0.001), dMax * 1000);

    // After a clock change the next tick rebuilds.
    pManager->SendMessage(WM_TIMECHANGE, 0, 0);
    t0 = Now();
    pManager->SendMessage(WM_TIMER, CQKVCalendarRemindersManager::TIMERID_UPDATE, 0);
    double dRebuild = Now() - t0;
    printf("tick with rebuild           %8.1f ms   target 1000 ms   %s\n", dRebuild * 1000, Verdict(dRebuild, 1.0));

    pManager->InternalRelease();
    ptrResources = NULL;
    ptrProvider = NULL;
    AfxSetClockOverride(NULL);
    CoUninitialize();
    return BenchExitStatus(bStarted && nWaiting == nExpected ? 0 : 1);
}
