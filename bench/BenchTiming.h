// What every benchmark program measures with: a high-resolution clock in seconds, and the verdict
// printed beside a figure and its target.
#pragma once

#include <windows.h>

#include "BenchVerdict.h"

namespace
{
inline double Now()
{
    static LARGE_INTEGER freq = {};
    if (!freq.QuadPart)
        QueryPerformanceFrequency(&freq);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)freq.QuadPart;
}
} // namespace
