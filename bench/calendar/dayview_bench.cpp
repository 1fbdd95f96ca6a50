// Times one frame of the day view's full week: populating the days from the memory provider, laying the
// view out and painting the control window into a 32-bit DIB, with events spread over the visible
// week between two resources (target 16 ms a frame, the refresh of a 60 Hz screen; above 10,000 events,
// 80 ms).
//
//   dayview_bench [events ...] [--rounds N] [--seed N] [--paint-theme N] [--work-week] [--cap seconds]
//
// Each figure is the best of the rounds (default 10); the default sizes are 10,000, 100,000 and
// 1,000,000 events, a size estimated to take longer than the cap (default 120 s) being skipped; above
// 100,000 events a frame is judged by its growth from its own figure at 100,000 (VerdictAtSize).
// The Office 2007 look's target is a work week of 300 events: dayview_bench 300 --paint-theme 3 --work-week.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/views/QKVCalendarDayView.h"

#include "BenchFrames.h"

namespace
{
const int VIEW_CX = 1280, VIEW_CY = 800;
const double FRAME_TARGET_MS = 16.0;
// Every event of the calendar lies in the week shown: past 10,000 such a frame is held to 80 ms.
const double CROWDED_FRAME_TARGET_MS = 80.0;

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

// The best round of populate, layout and paint.
FRAME_TIMES TimeFrames(int nEvents, int nRounds, unsigned nSeed, int nPaintTheme, BOOL bWorkWeek)
{
    CWnd host;
    host.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), _T("bench"), WS_POPUP, 0, 0, VIEW_CX,
                  VIEW_CY, NULL, NULL);
    CQKVCalendarControl control;
    control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, VIEW_CX, VIEW_CY), &host, 1);
    if (nPaintTheme >= 0)
        control.SetPaintTheme(nPaintTheme);
    // The week from Monday 4 March 2024 between two schedules, all-day events up to two days long.
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(
        MakeBenchProvider({nEvents, COleDateTime(2024, 3, 4, 0, 0, 0), 7, 2, 2, nSeed}));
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
    std::printf("  %d events, %d view events in the week\n", nEvents, nShown);
    std::printf("    best populate and layout %.2f ms (layout alone %.2f ms), paint %.2f ms\n", times.dPopulate, times.dLayout,
                times.dPaint);
    PrintSpreads(times);
    control.DestroyWindow();
    host.DestroyWindow();
    return times;
}
} // namespace

int main(int argc, char* argv[])
{
    std::vector<int> arSizes;
    int nRounds = 10;
    unsigned nSeed = 7;
    int nPaintTheme = -1;
    BOOL bWorkWeek = FALSE;
    double dCap = 120;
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
        else if (strcmp(argv[i], "--cap") == 0 && i + 1 < argc)
            dCap = atof(argv[++i]);
        else if (atoi(argv[i]) > 0)
            arSizes.push_back(atoi(argv[i]));
    }
    std::printf("Day view, %s of two resources at %dx%d: populate, layout and paint\n",
                bWorkWeek ? "work week" : "full week", VIEW_CX, VIEW_CY);
    RunFrameSizes("day view", FrameSizes(arSizes), dCap, FRAME_TARGET_MS, CROWDED_FRAME_TARGET_MS,
                  [&](int nEvents) { return TimeFrames(nEvents, nRounds, nSeed, nPaintTheme, bWorkWeek); });
    return BenchExitStatus(0);
}
