// Times one frame of the month, week and timeline views: populating from the memory provider, laying the
// view out and painting the control window into a 1280 x 800 32-bit DIB, with the events spread over
// what the view shows (target 16 ms a frame, the refresh of a 60 Hz screen, with the populate and
// layout at most the paint). The month and week are also timed after a change of the calendar (its
// provider's change stamp moved before every round), when every day is read and laid out again: some
// 2,900 events a day of the month and 14,300 of the week at 100,000 events, held to 80 ms a frame above
// 10,000 events (its growth to 1,000,000 is printed, not judged: REREAD_GROWTH_NOT_JUDGED). The timeline
// frames are steps: the start moves (by a scroll step, or by a day), the view populates again, lays out
// and paints.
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
#include <string>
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
// the month, 14,300 a day of the week): past 10,000 such a frame read and laid out anew after a change
// is held to 80 ms. A frame of the same calendar again, and a timeline step, which places only the bars
// in sight, stay held to 16 ms at every size.
const double REREAD_FRAME_TARGET_MS = 80.0;
// Reading every day again reads every stored event and its shared copy: a day of 2,900 events (some 2 MB
// of them) stays in the processor's caches from one pass over it to the next, one of 28,600 (some 22 MB)
// does not, whatever is done per event (docs/benchmarks.md).
const char* const REREAD_GROWTH_NOT_JUDGED = "a day's events read again come from memory, not the caches";

const char* const AFTER_CHANGE = ", after a change of the calendar";

struct FRAME
{
    const char* pszName;
    COleDateTime dtFirst;
    int nDays;
    // Shows the view; the step runs before each frame (the timeline scrolls there).
    std::function<void(CQKVCalendarControl*)> fnShow;
    std::function<void(CQKVCalendarControl*)> fnStep;
    // Also timed after a change of the calendar before every round.
    BOOL bAfterChange;
};

// The best round of the step (or populate), layout and paint; with bAfterChange, then the best round
// after a change of the calendar.
std::vector<FRAME_TIMES> TimeFrames(const FRAME& frame, int nEvents, int nRounds, unsigned nSeed, int nPaintTheme)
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

    auto Print = [&](const char* pszKind, const FRAME_TIMES& times) {
        std::printf("  %s%s, %d events\n", frame.pszName, pszKind, nEvents);
        std::printf("    best populate and layout %.2f ms (layout alone %.2f ms), paint %.2f ms\n", times.dPopulate,
                    times.dLayout, times.dPaint);
        PrintSpreads(times);
    };
    std::vector<FRAME_TIMES> arTimes;
    arTimes.push_back(TimeControlFrames(control, VIEW_CX, VIEW_CY, nRounds,
                                        frame.fnStep ? std::function<void()>([&] { frame.fnStep(&control); })
                                                     : std::function<void()>()));
    Print("", arTimes.back());
    if (frame.bAfterChange)
    {
        // The stamp moves as it does on any change: every day is read again, and laid out.
        arTimes.push_back(TimeControlFrames(control, VIEW_CX, VIEW_CY, nRounds, nullptr,
                                            [&] { ptrProvider->MarkChanged(); }));
        Print(AFTER_CHANGE, arTimes.back());
    }
    control.DestroyWindow();
    host.DestroyWindow();
    return arTimes;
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
         nullptr, TRUE},
        {"week view", COleDateTime(2024, 3, 4, 0, 0, 0), 7,
         [&](CQKVCalendarControl* pControl) {
             pControl->SwitchActiveView(qkvCalendarWeekView);
             pControl->GetActiveView()->ShowDay(COleDateTime(2024, 3, 6, 0, 0, 0), FALSE);
         },
         nullptr, TRUE},
        {"timeline scroll step, day scale", COleDateTime(2024, 1, 20, 0, 0, 0), 90,
         showTimeline,
         [](CQKVCalendarControl* pControl) {
             auto* pView = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, pControl->GetActiveView());
             pView->ScrollH(pView->GetHScrollPos() + 1, pView->GetHScrollPos() + 1);
         },
         FALSE},
        // A day a step: the fetched range takes in a day and lets one go every time.
        {"timeline step of a day, day scale", COleDateTime(2024, 1, 20, 0, 0, 0), 90,
         showTimeline,
         [](CQKVCalendarControl* pControl) {
             auto* pView = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, pControl->GetActiveView());
             pView->SetStartViewDate(pView->GetStartViewDate() + COleDateTimeSpan(1, 0, 0, 0));
         },
         FALSE},
    };
    std::printf("Month, week and timeline views at %dx%d: populate, layout and paint\n", VIEW_CX, VIEW_CY);
    for (const FRAME& frame : arFrames)
    {
        if (pszOnly && !strstr(frame.pszName, pszOnly))
            continue;
        std::vector<FRAME_KIND> arKinds = {{frame.pszName, FRAME_TARGET_MS, FRAME_TARGET_MS, frame.bAfterChange}};
        if (frame.bAfterChange)
            arKinds.push_back({std::string(frame.pszName) + AFTER_CHANGE, FRAME_TARGET_MS, REREAD_FRAME_TARGET_MS, FALSE,
                               REREAD_GROWTH_NOT_JUDGED});
        RunFrameKinds(arKinds, arSizes, dCap,
                      [&](int nEvents) { return TimeFrames(frame, nEvents, nRounds, nSeed, nPaintTheme); });
    }
    return BenchExitStatus(0);
}
