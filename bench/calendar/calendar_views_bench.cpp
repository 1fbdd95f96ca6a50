// Times one frame of the month, week and timeline views: populating from the memory provider, laying the
// view out and painting the control window into a 1280 x 800 32-bit DIB, with the events spread over
// what the view shows (target 16 ms a frame, the refresh of a 60 Hz screen; a month or week of more than
// 10,000 events, 80 ms). The timeline frames are
// steps: the start moves (by a scroll step, or by a day), the view populates again, lays out and paints.
//
//   calendar_views_bench [events ...] [--rounds N] [--seed N] [--paint-theme N] [--cap seconds] [--only text]
//
// Each figure is the best of the rounds (default 10); the default sizes are 10,000, 100,000 and
// 1,000,000 events, a size estimated to take longer than the cap (default 120 s) being skipped. Above
// 100,000 events a frame is judged by its growth from its own figure at 100,000 (VerdictAtSize); --only
// runs the frames whose names hold the text ("timeline", say). The
// day view's frames are timed by dayview_bench.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "calendar/views/QKVCalendarWeekView.h"

#include "BenchFrames.h"

namespace
{
const int VIEW_CX = 1280, VIEW_CY = 800;
const double FRAME_TARGET_MS = 16.0;
// Every event of the calendar lies in the month's or week's frame (at 100,000 events some 2,900 a day of
// the month, 14,300 a day of the week): past 10,000 such a frame is held to 80 ms. A timeline step
// places only the bars in sight, whatever the size, and stays held to 16 ms.
const double CROWDED_FRAME_TARGET_MS = 80.0;

struct FRAME
{
    const char* pszName;
    COleDateTime dtFirst;
    int nDays;
    // Shows the view; the step runs before each frame (the timeline scrolls there).
    std::function<void(CQKVCalendarControl*)> fnShow;
    std::function<void(CQKVCalendarControl*)> fnStep;
    // The target above 10,000 events.
    double dLargeTargetMs;
};

// The best round of the step (or populate), layout and paint.
FRAME_TIMES TimeFrames(const FRAME& frame, int nEvents, int nRounds, unsigned nSeed, int nPaintTheme)
{
    CWnd host;
    host.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), _T("bench"), WS_POPUP, 0, 0, VIEW_CX,
                  VIEW_CY, NULL, NULL);
    CQKVCalendarControl control;
    control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, VIEW_CX, VIEW_CY), &host, 1);
    if (nPaintTheme >= 0)
        control.SetPaintTheme(nPaintTheme);
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(
        MakeBenchProvider({nEvents, frame.dtFirst, frame.nDays, 1, 3, nSeed}));
    control.SetDataProvider(ptrProvider, FALSE);
    frame.fnShow(&control);

    FRAME_TIMES times = TimeControlFrames(control, VIEW_CX, VIEW_CY, nRounds,
                                          frame.fnStep ? std::function<void()>([&] { frame.fnStep(&control); })
                                                       : std::function<void()>());
    std::printf("  %s, %d events\n", frame.pszName, nEvents);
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
    double dCap = 120;
    unsigned nSeed = 7;
    int nPaintTheme = -1;
    const char* pszOnly = NULL;
    for (int i = 1; i < argc; i++)
    {
        if (strcmp(argv[i], "--paint-theme") == 0 && i + 1 < argc)
            nPaintTheme = atoi(argv[++i]);
        else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            nRounds = std::max(1, atoi(argv[++i]));
        else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            nSeed = (unsigned)strtoul(argv[++i], NULL, 10);
        else if (strcmp(argv[i], "--cap") == 0 && i + 1 < argc)
            dCap = atof(argv[++i]);
        else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            pszOnly = argv[++i];
        else if (atoi(argv[i]) > 0)
            arSizes.push_back(atoi(argv[i]));
    }
    arSizes = FrameSizes(arSizes);
    const COleDateTime dtMarch(2024, 3, 1, 0, 0, 0);
    // The timeline from 6 March, 8 am, as both timeline frames show it before their steps.
    const auto showTimeline = [](CQKVCalendarControl* pControl) {
        pControl->SwitchActiveView(qkvCalendarTimeLineView);
        auto* pView = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, pControl->GetActiveView());
        pView->SetStartViewDate(COleDateTime(2024, 3, 6, 8, 0, 0));
        pView->OnScrollEnd(NULL);
    };
    const FRAME arFrames[] = {
        {"month view, five weeks", COleDateTime(2024, 2, 26, 0, 0, 0), 35,
         [&](CQKVCalendarControl* pControl) {
             pControl->SwitchActiveView(qkvCalendarMonthView);
             pControl->GetActiveView()->ShowDay(dtMarch, FALSE);
         },
         nullptr, CROWDED_FRAME_TARGET_MS},
        {"week view", COleDateTime(2024, 3, 4, 0, 0, 0), 7,
         [&](CQKVCalendarControl* pControl) {
             pControl->SwitchActiveView(qkvCalendarWeekView);
             pControl->GetActiveView()->ShowDay(COleDateTime(2024, 3, 6, 0, 0, 0), FALSE);
         },
         nullptr, CROWDED_FRAME_TARGET_MS},
        {"timeline scroll step, day scale", COleDateTime(2024, 1, 20, 0, 0, 0), 90,
         showTimeline,
         [](CQKVCalendarControl* pControl) {
             auto* pView = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, pControl->GetActiveView());
             pView->ScrollH(pView->GetHScrollPos() + 1, pView->GetHScrollPos() + 1);
         },
         FRAME_TARGET_MS},
        // A day a step: the fetched range takes in a day and lets one go every time.
        {"timeline step of a day, day scale", COleDateTime(2024, 1, 20, 0, 0, 0), 90,
         showTimeline,
         [](CQKVCalendarControl* pControl) {
             auto* pView = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, pControl->GetActiveView());
             pView->SetStartViewDate(pView->GetStartViewDate() + COleDateTimeSpan(1, 0, 0, 0));
         },
         FRAME_TARGET_MS},
    };
    std::printf("Month, week and timeline views at %dx%d: populate, layout and paint\n", VIEW_CX, VIEW_CY);
    for (const FRAME& frame : arFrames)
        if (!pszOnly || strstr(frame.pszName, pszOnly))
            RunFrameSizes(frame.pszName, arSizes, dCap, FRAME_TARGET_MS, frame.dLargeTargetMs,
                          [&](int nEvents) { return TimeFrames(frame, nEvents, nRounds, nSeed, nPaintTheme); });
    return BenchExitStatus(0);
}
