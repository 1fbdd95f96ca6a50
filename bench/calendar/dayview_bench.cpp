// Times one frame of the day view's full week: populating the days from the memory provider, laying the
// view out and painting the control window into a 32-bit DIB, with events spread over the visible
// week between two resources (target 16 ms a frame, the refresh of a 60 Hz screen).
//
//   dayview_bench [events ...] [--rounds N] [--seed N] [--paint-theme N] [--work-week]
//
// Each figure is the best of the rounds (default 10); the default sizes are 1000 and 10000 events.
// The Office 2007 look's target is a work week of 300 events: dayview_bench 300 --paint-theme 3 --work-week.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "calendar/QKVCalendarControl.h"
#include "calendar/QKVCalendarDayView.h"
#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarMemoryDataProvider.h"
#include "calendar/QKVCalendarResources.h"
#include "calendar/QKVCalendarSchedule.h"

#include "BenchFrames.h"

namespace
{
const int VIEW_CX = 1280, VIEW_CY = 800;
const double FRAME_TARGET_MS = 16.0;

// A provider with nEvents events in the week from Monday 4 March 2024, one in twenty all-day.
CQKVCalendarData* MakeProvider(int nEvents, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    CQKVCalendarMemoryDataProvider* pProvider = new CQKVCalendarMemoryDataProvider();
    pProvider->Open();
    pProvider->GetSchedules()->AddNewSchedule(_T("Anna"));
    pProvider->GetSchedules()->AddNewSchedule(_T("Ben"));
    const COleDateTime dtMonday(2024, 3, 4, 0, 0, 0);
    for (int i = 0; i < nEvents; i++)
    {
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        CString strSubject;
        strSubject.Format(_T("Meeting %d"), i);
        ptrEvent->SetSubject(strSubject);
        COleDateTime dtDay = dtMonday + COleDateTimeSpan(rnd(0, 6), 0, 0, 0);
        if (i % 20 == 19)
        {
            ptrEvent->SetAllDayEvent(TRUE);
            ptrEvent->SetStartTime(dtDay);
            ptrEvent->SetEndTime(dtDay + COleDateTimeSpan(rnd(1, 2), 0, 0, 0));
        }
        else
        {
            COleDateTime dtStart = dtDay + COleDateTimeSpan(0, 0, rnd(7 * 4, 19 * 4) * 15, 0);
            ptrEvent->SetStartTime(dtStart);
            ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 0, rnd(1, 12) * 15, 0));
        }
        ptrEvent->SetScheduleID(rnd(1, 2));
        ptrEvent->SetLabelID(rnd(0, 10));
        ptrEvent->SetBusyStatus(rnd(0, 3));
        pProvider->AddEvent(ptrEvent);
    }
    return pProvider;
}

void ShowResources(CQKVCalendarControl* pControl, CQKVCalendarData* pProvider)
{
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    const TCHAR* const apszNames[] = {_T("Anna"), _T("Ben")};
    for (UINT uSchedule = 1; uSchedule <= 2; uSchedule++)
    {
        CQKVCalendarResource* pResource = new CQKVCalendarResource(pControl);
        pResource->SetDataProvider(pProvider, FALSE);
        pResource->SetName(apszNames[uSchedule - 1]);
        pResource->GetScheduleIDs()->Add(uSchedule);
        ptrResources->Add(pResource, FALSE);
    }
    pControl->SetResources(ptrResources);
}

// Milliseconds of the best round of populate, layout and paint.
double TimeFrames(int nEvents, int nRounds, unsigned nSeed, int nPaintTheme, BOOL bWorkWeek)
{
    CWnd host;
    host.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), _T("bench"), WS_POPUP, 0, 0, VIEW_CX,
                  VIEW_CY, NULL, NULL);
    CQKVCalendarControl control;
    control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, VIEW_CX, VIEW_CY), &host, 1);
    if (nPaintTheme >= 0)
        control.SetPaintTheme(nPaintTheme);
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(MakeProvider(nEvents, nSeed));
    ShowResources(&control, ptrProvider);
    control.SwitchActiveView(qkvCalendarDayView);
    auto* pView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, control.GetDayView());
    pView->SetMinColumnWidth(0);
    pView->ShowDays(COleDateTime(2024, 3, 4, 0, 0, 0), COleDateTime(2024, 3, bWorkWeek ? 8 : 10, 0, 0, 0));

    FRAME_TIMES times = TimeControlFrames(control, VIEW_CX, VIEW_CY, nRounds);
    int nShown = 0;
    for (int d = 0; d < pView->GetViewDayCount(); d++)
    {
        for (int g = 0; g < pView->GetViewDay(d)->GetViewGroupsCount(); g++)
            nShown += pView->GetViewDay(d)->GetViewGroup(g)->GetViewEventsCount();
    }
    std::printf("  %d events, %d view events in the week: %.2f ms a frame (target %.0f ms) %s\n", nEvents, nShown,
                times.dFrame, FRAME_TARGET_MS, Verdict(times.dFrame, FRAME_TARGET_MS));
    std::printf("    best populate %.2f ms, layout %.2f ms, paint %.2f ms\n", times.dPopulate, times.dLayout,
                times.dPaint);
    control.DestroyWindow();
    host.DestroyWindow();
    return times.dFrame;
}
} // namespace

int main(int argc, char* argv[])
{
    std::vector<int> arSizes;
    int nRounds = 10;
    unsigned nSeed = 7;
    int nPaintTheme = -1;
    BOOL bWorkWeek = FALSE;
    for (int i = 1; i < argc; i++)
    {
        if (strcmp(argv[i], "--paint-theme") == 0 && i + 1 < argc)
            nPaintTheme = atoi(argv[++i]);
        else if (strcmp(argv[i], "--work-week") == 0)
            bWorkWeek = TRUE;
        else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            nRounds = std::max(1, atoi(argv[++i]));
        else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            nSeed = (unsigned)strtoul(argv[++i], NULL, 10);
        else if (atoi(argv[i]) > 0)
            arSizes.push_back(atoi(argv[i]));
    }
    if (arSizes.empty())
        arSizes = {1000, 10000};
    std::printf("Day view, %s of two resources at %dx%d: populate, layout and paint\n",
                bWorkWeek ? "work week" : "full week", VIEW_CX, VIEW_CY);
    for (int nEvents : arSizes)
        TimeFrames(nEvents, nRounds, nSeed, nPaintTheme, bWorkWeek);
    return 0;
}
