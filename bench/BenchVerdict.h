// The verdict printed beside a figure and its target. A missed target counts against the program's
// exit status: main ends with "return BenchExitStatus(nResult);".
#pragma once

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

// The program's exit status: a failure's own status first, 2 for a missed target, else 0.
inline int BenchExitStatus(int nResult)
{
    return nResult != 0 ? nResult : g_nBenchMissed > 0 ? 2 : 0;
}
} // namespace
