// One frame of the calendar control as the benchmarks time it: populate, lay out and paint the window
// into a 32-bit DIB section, the best of several rounds, with each step's best.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "../BenchTiming.h"

namespace
{
// What the benchmarks fill a calendar with: nEvents events on random days from dtFirst, between 7:00
// and 22:00, 15 minutes to 3 hours long; one in twenty all-day, up to nMaxAllDayDays days. Each gets a
// random schedule of nSchedules, label and busy status.
struct BENCH_EVENTS
{
    int nEvents;
    COleDateTime dtFirst;
    int nDays;
    int nSchedules;
    int nMaxAllDayDays;
    unsigned nSeed;
};

inline CQKVCalendarData* MakeBenchProvider(const BENCH_EVENTS& events)
{
    std::mt19937 rng(events.nSeed);
    auto rnd = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    CQKVCalendarMemoryDataProvider* pProvider = new CQKVCalendarMemoryDataProvider();
    pProvider->Open();
    const TCHAR* const apszNames[] = {_T("Anna"), _T("Ben"), _T("Cleo"), _T("Dan")};
    int nSchedules = std::max(1, std::min(events.nSchedules, 4));
    for (int i = 0; i < nSchedules; i++)
        pProvider->GetSchedules()->AddNewSchedule(apszNames[i]);
    for (int i = 0; i < events.nEvents; i++)
    {
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        CString strSubject;
        strSubject.Format(_T("Meeting %d"), i);
        ptrEvent->SetSubject(strSubject);
        COleDateTime dtDay = events.dtFirst + COleDateTimeSpan(rnd(0, events.nDays - 1), 0, 0, 0);
        if (i % 20 == 19)
        {
            ptrEvent->SetAllDayEvent(TRUE);
            ptrEvent->SetStartTime(dtDay);
            ptrEvent->SetEndTime(dtDay + COleDateTimeSpan(rnd(1, events.nMaxAllDayDays), 0, 0, 0));
        }
        else
        {
            COleDateTime dtStart = dtDay + COleDateTimeSpan(0, 0, rnd(7 * 4, 19 * 4) * 15, 0);
            ptrEvent->SetStartTime(dtStart);
            ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 0, rnd(1, 12) * 15, 0));
        }
        ptrEvent->SetScheduleID(rnd(1, nSchedules));
        ptrEvent->SetLabelID(rnd(0, 10));
        ptrEvent->SetBusyStatus(rnd(0, 3));
        pProvider->AddEvent(ptrEvent);
    }
    return pProvider;
}

// Populate includes one layout, whose share is also timed alone (dLayout); a frame is populate and paint.
// The figures are the best round's; the spreads keep the median and the worst as well.
struct FRAME_SPREAD
{
    double dBest = 0, dMedian = 0, dWorst = 0;
};

inline FRAME_SPREAD SpreadOf(std::vector<double> arRounds)
{
    FRAME_SPREAD spread;
    if (arRounds.empty())
        return spread;
    std::sort(arRounds.begin(), arRounds.end());
    spread.dBest = arRounds.front();
    spread.dMedian = arRounds[arRounds.size() / 2];
    spread.dWorst = arRounds.back();
    return spread;
}

struct FRAME_TIMES
{
    double dFrame = 0;
    double dPopulate = 0;
    double dLayout = 0;
    double dPaint = 0;
    FRAME_SPREAD frame, populate, layout, paint;
};

// One line of best, median and worst.
inline void PrintSpread(const char* pszWhat, const FRAME_SPREAD& spread)
{
    std::printf("      %-22s best %6.2f  median %6.2f  worst %6.2f ms\n", pszWhat, spread.dBest, spread.dMedian,
                spread.dWorst);
}

inline void PrintSpreads(const FRAME_TIMES& times)
{
    PrintSpread("frame", times.frame);
    PrintSpread("populate and layout", times.populate);
    PrintSpread("layout alone", times.layout);
    PrintSpread("paint", times.paint);
}

// Milliseconds; fnPopulate stands for the control's Populate when given (a scroll step, say), and
// fnBeforeRound runs before each round, outside the times (a change of the calendar, say).
inline FRAME_TIMES TimeControlFrames(CQKVCalendarControl& control, int cx, int cy, int nRounds,
                                     const std::function<void()>& fnPopulate = nullptr,
                                     const std::function<void()>& fnBeforeRound = nullptr)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = NULL;
    HBITMAP hDib = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    HDC hdc = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hdc, hDib);

    FRAME_TIMES times;
    std::vector<double> arFrame, arPopulate, arLayout, arPaint;
    for (int r = 0; r < nRounds; r++)
    {
        if (fnBeforeRound)
            fnBeforeRound();
        // The control's Populate lays the view out itself: a frame lays out once. A step of the
        // caller's own is laid out after it.
        double t0 = Now();
        if (fnPopulate)
        {
            fnPopulate();
            control.AdjustLayout();
        }
        else
            control.Populate();
        double t1 = Now();
        control.RedrawControl(TRUE);
        control.SendMessage(WM_PRINTCLIENT, (WPARAM)hdc, PRF_CLIENT);
        ::GdiFlush();
        double t2 = Now();
        // The layout's share, timed on its own outside the frame.
        control.AdjustLayout();
        double t3 = Now();
        arFrame.push_back((t2 - t0) * 1000.0);
        arPopulate.push_back((t1 - t0) * 1000.0);
        arLayout.push_back((t3 - t2) * 1000.0);
        arPaint.push_back((t2 - t1) * 1000.0);
    }
    times.frame = SpreadOf(arFrame);
    times.populate = SpreadOf(arPopulate);
    times.layout = SpreadOf(arLayout);
    times.paint = SpreadOf(arPaint);
    times.dFrame = times.frame.dBest;
    times.dPopulate = times.populate.dBest;
    times.dLayout = times.layout.dBest;
    times.dPaint = times.paint.dBest;
    ::SelectObject(hdc, hOld);
    ::DeleteDC(hdc);
    ::DeleteObject(hDib);
    return times;
}

// The sizes of a frame benchmark: those given, else 10,000, 100,000 and 1,000,000 events.
inline std::vector<int> FrameSizes(const std::vector<int>& arGiven)
{
    return arGiven.empty() ? std::vector<int>{10000, 100000, 1000000} : arGiven;
}

// One kind of frame a frame benchmark times at each size, with its targets (see RunFrameKinds); with
// bPaintRatio its populate and layout are also held to at most its paint.
struct FRAME_KIND
{
    std::string strName;
    double dTargetMs;
    double dLargeTargetMs;
    BOOL bPaintRatio;
    // Above the targets' size, growth printed but not judged (see the benchmark's reason).
    const char* pszGrowthNotJudged = NULL;
};

// Runs fnRun (the rounds of every kind of frame, set-up included, one FRAME_TIMES per kind) at each size
// and prints how each figure grew from the size before: the ratio of the times, and that ratio over the
// ratio of the events (1.00 is linear growth, the events being spread over the same days at every
// size), and the populate and layout against the paint. A size whose run is estimated to take longer
// than dCapSec is skipped: the size before scaled by the events, or by the growth seen between the two
// sizes before where that was faster than linear. The best frame is held to a kind's dTargetMs up to
// kFrameSmallEvents and to its dLargeTargetMs above it, up to the size the targets are set for, and
// above that by its growth from that size (VerdictAtSize): the events are spread over the frame's
// days, so a frame of ten times the events draws ten times the events.
const int kFrameSmallEvents = 10000;
inline void RunFrameKinds(const std::vector<FRAME_KIND>& arKinds, const std::vector<int>& arSizes, double dCapSec,
                          const std::function<std::vector<FRAME_TIMES>(int)>& fnRun)
{
    int nLast = 0;
    double dLastSec = 0;
    double dPower = 1;   // the run's time as a power of the events, from the last two sizes
    std::vector<double> arAtTarget(arKinds.size(), 0.0);   // each kind's frame at the size the targets are set for
    std::vector<FRAME_TIMES> arLast;
    for (int nEvents : arSizes)
    {
        double dEstimate = nLast > 0 ? dLastSec * std::pow((double)nEvents / nLast, dPower) : 0;
        if (dCapSec > 0 && dEstimate > dCapSec)
        {
            for (const FRAME_KIND& kind : arKinds)
                std::printf("  %s, %d events: SKIPPED, estimated %.0f s from the sizes before, over the cap of %.0f s\n",
                            kind.strName.c_str(), nEvents, dEstimate, dCapSec);
            continue;
        }
        double t0 = Now();
        std::vector<FRAME_TIMES> arTimes = fnRun(nEvents);
        double dSec = Now() - t0;
        for (size_t k = 0; k < arKinds.size() && k < arTimes.size(); k++)
        {
            const FRAME_KIND& kind = arKinds[k];
            const FRAME_TIMES& times = arTimes[k];
            if (nEvents == kBenchTargetEvents)
                arAtTarget[k] = times.dFrame;
            const double dTarget = nEvents > kFrameSmallEvents ? kind.dLargeTargetMs : kind.dTargetMs;
            char szTarget[32];
            std::snprintf(szTarget, sizeof(szTarget), "%.0f ms", dTarget);
            std::string strVerdict;
            if (kind.pszGrowthNotJudged && nEvents > kBenchTargetEvents)
            {
                char szGrowth[64] = "no figure at the targets' size in this run";
                if (arAtTarget[k] > 0)
                    std::snprintf(szGrowth, sizeof(szGrowth), "x%.1f from %d events", times.dFrame / arAtTarget[k],
                                  kBenchTargetEvents);
                strVerdict = std::string(szGrowth) + ", not judged: " + kind.pszGrowthNotJudged;
            }
            else
                strVerdict = VerdictAtSize(times.dFrame, dTarget, szTarget, nEvents, arAtTarget[k]);
            std::printf("  %s, %d events: %.2f ms a frame, %s\n", kind.strName.c_str(), nEvents, times.dFrame,
                        strVerdict.c_str());
            // The best rounds' populate and layout against their paint.
            const double dRatio = times.dPaint > 0 ? times.dPopulate / times.dPaint : 0;
            std::printf("    populate and layout x%.2f the paint", dRatio);
            if (kind.bPaintRatio)
                std::printf(" (at most x1.00): %s\n", nEvents <= kBenchTargetEvents ? Verdict(dRatio, 1.0)
                                                                                 : "not judged above the targets' size");
            else
                std::printf("\n");
            if (nLast > 0 && k < arLast.size())
            {
                const FRAME_TIMES& last = arLast[k];
                double dEvents = (double)nEvents / nLast;
                auto growth = [dEvents](double dA, double dB) { return dA > 0 ? dB / dA : 0.0; };
                std::printf("    growth %d -> %d events (x%.0f): frame x%.1f (x%.2f per event), populate and layout x%.1f "
                            "(x%.2f), layout alone x%.1f (x%.2f), paint x%.1f (x%.2f)\n",
                            nLast, nEvents, dEvents, growth(last.dFrame, times.dFrame),
                            growth(last.dFrame, times.dFrame) / dEvents, growth(last.dPopulate, times.dPopulate),
                            growth(last.dPopulate, times.dPopulate) / dEvents, growth(last.dLayout, times.dLayout),
                            growth(last.dLayout, times.dLayout) / dEvents, growth(last.dPaint, times.dPaint),
                            growth(last.dPaint, times.dPaint) / dEvents);
            }
        }
        std::fflush(stdout);
        if (nLast > 0 && nEvents > nLast && dLastSec > 0 && dSec > 0)
            dPower = std::max(1.0, std::log(dSec / dLastSec) / std::log((double)nEvents / nLast));
        nLast = nEvents;
        dLastSec = dSec;
        arLast = arTimes;
    }
}

// RunFrameKinds for one kind of frame.
inline void RunFrameSizes(const char* pszName, const std::vector<int>& arSizes, double dCapSec, double dTargetMs,
                          double dLargeTargetMs, const std::function<FRAME_TIMES(int)>& fnRun)
{
    RunFrameKinds({{pszName, dTargetMs, dLargeTargetMs, FALSE}}, arSizes, dCapSec,
                  [&](int nEvents) { return std::vector<FRAME_TIMES>{fnRun(nEvents)}; });
}
} // namespace
