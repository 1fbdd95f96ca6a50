// The benchmarks' verdicts: every missed target must reach the program's exit status, which
// scripts/bench.sh reports.
#include <gtest/gtest.h>

#include "../../bench/BenchVerdict.h"

namespace {

TEST(BenchVerdict, EveryMissEndsTheProgramNonZero)
{
    struct Case
    {
        const char* pszName;
        const char* (*pfnVerdict)();
        const char* pszWord;
        int nStatusAfter;   // BenchExitStatus(0) once this verdict was given
    };
    const Case cases[] = {
        {"time within its ceiling", [] { return Verdict(0.9, 1.0); }, "ok", 0},
        {"time on its ceiling", [] { return Verdict(1.0, 1.0); }, "ok", 0},
        {"rate on its floor", [] { return VerdictAtLeast(50000, 50000); }, "ok", 0},
        {"condition met", [] { return VerdictOf(true); }, "ok", 0},
        {"time over its ceiling", [] { return Verdict(1.1, 1.0); }, "MISSED", 2},
        {"rate under its floor", [] { return VerdictAtLeast(49999, 50000); }, "MISSED", 2},
        {"condition not met", [] { return VerdictOf(false); }, "MISSED", 2},
    };
    for (const Case& c : cases)
    {
        g_nBenchMissed = 0;
        EXPECT_STREQ(c.pfnVerdict(), c.pszWord) << c.pszName;
        EXPECT_EQ(BenchExitStatus(0), c.nStatusAfter) << c.pszName;
    }
    // A failure keeps its own status; a met target after a miss does not clear it.
    g_nBenchMissed = 0;
    Verdict(2, 1);
    Verdict(0, 1);
    EXPECT_EQ(BenchExitStatus(0), 2);
    EXPECT_EQ(BenchExitStatus(1), 1);
    g_nBenchMissed = 0;
}

} // namespace
