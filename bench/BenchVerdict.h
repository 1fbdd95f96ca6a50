// The verdict printed beside a figure and its target. A missed target counts against the program's
// exit status: main ends with "return BenchExitStatus(nResult);".
#pragma once

#include <cstdio>
#include <string>

// The targets this program missed so far (one count for the whole program, whatever includes it).
inline int g_nBenchMissed = 0;

namespace
{
// "ok" when bMet, else "MISSED", counted.
inline const char* VerdictOf(bool bMet)
{
    if (bMet)
        return "ok";
    g_nBenchMissed++;
    return "MISSED";
}

// A time or size with a ceiling.
inline const char* Verdict(double dValue, double dTarget)
{
    return VerdictOf(dValue <= dTarget);
}

// A rate with a floor.
inline const char* VerdictAtLeast(double dValue, double dTarget)
{
    return VerdictOf(dValue >= dTarget);
}

// The calendar's targets are set for 100,000 events. Up to that size a figure is held to its target; a
// larger calendar has no target of its own, so there a figure is judged by its growth from its own figure
// at 100,000 events in the same run: a cost that grows much faster than the calendar is the fault to
// catch. The margin over the events' own growth (x15 for the x10 step to 1,000,000) is what a store ten
// times the size costs in cache and page misses alone: a day of the memory provider lists each event at
// x1.2-1.7 the cost at 1,000,000.
const int kBenchTargetEvents = 100000;
const double kBenchGrowthMargin = 1.5;

// What a figure is held to at nEvents: at or below kBenchTargetEvents its target (pszTarget its text, a
// ceiling, or a floor for a rate when bFloor); above, its growth from dAtTarget, the same figure at
// kBenchTargetEvents in this run (0 when that size was not run: then it is not judged). A figure that
// grows with the calendar (a whole file, a day that lists ten times the events) may grow by the events
// times the margin, one that should not (per event) by the margin alone; a rate's growth is the time it
// stands for.
inline std::string VerdictAtSize(double dValue, double dTarget, const char* pszTarget, int nEvents, double dAtTarget,
                                 bool bGrowsWithEvents = true, bool bFloor = false)
{
    char sz[160];
    if (nEvents <= kBenchTargetEvents)
    {
        snprintf(sz, sizeof(sz), "target %s: %s", pszTarget, bFloor ? VerdictAtLeast(dValue, dTarget) : Verdict(dValue, dTarget));
        return sz;
    }
    if (dAtTarget <= 0 || dValue <= 0)
    {
        snprintf(sz, sizeof(sz), "not judged: no figure at %d events in this run to judge its growth by", kBenchTargetEvents);
        return sz;
    }
    const double dGrowth = bFloor ? dAtTarget / dValue : dValue / dAtTarget;
    const double dAllowed = kBenchGrowthMargin * (bGrowsWithEvents ? (double)nEvents / kBenchTargetEvents : 1.0);
    snprintf(sz, sizeof(sz), "x%.1f from %d events (at most x%.1f): %s", dGrowth, kBenchTargetEvents, dAllowed,
             Verdict(dGrowth, dAllowed));
    return sz;
}

// The verdict of a step skipped at nEvents because its time, estimated from a smaller size by the
// events, was over the cap: a miss up to the targets' size (the smaller size already took a tenth of the
// cap, far past any target); above it, not judged, since an estimate that grows with the events says
// nothing of the growth judged there.
inline const char* VerdictOfSkipped(int nEvents)
{
    return nEvents <= kBenchTargetEvents ? VerdictOf(false) : "not judged above the targets' size";
}

// The program's exit status: a failure's own status first, 2 for a missed target, else 0.
inline int BenchExitStatus(int nResult)
{
    return nResult != 0 ? nResult : g_nBenchMissed > 0 ? 2 : 0;
}
} // namespace
