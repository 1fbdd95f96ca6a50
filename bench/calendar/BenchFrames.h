// One frame of the calendar control as the benchmarks time it: populate, lay out and paint the window
// into a 32-bit DIB section, the best of several rounds, with each step's best.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>

#include "calendar/QKVCalendarControl.h"

#include "../BenchTiming.h"

namespace
{
struct FRAME_TIMES
{
    double dFrame = 1e9;
    double dPopulate = 1e9;
    double dLayout = 1e9;
    double dPaint = 1e9;
};

// Milliseconds; fnPopulate stands for the control's Populate when given (a scroll step, say).
inline FRAME_TIMES TimeControlFrames(CQKVCalendarControl& control, int cx, int cy, int nRounds,
                                     const std::function<void()>& fnPopulate = nullptr)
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
    for (int r = 0; r < nRounds; r++)
    {
        double t0 = Now();
        if (fnPopulate)
            fnPopulate();
        else
            control.Populate();
        double t1 = Now();
        control.AdjustLayout();
        double t2 = Now();
        control.RedrawControl(TRUE);
        control.SendMessage(WM_PRINTCLIENT, (WPARAM)hdc, PRF_CLIENT);
        ::GdiFlush();
        double t3 = Now();
        times.dFrame = std::min(times.dFrame, (t3 - t0) * 1000.0);
        times.dPopulate = std::min(times.dPopulate, (t1 - t0) * 1000.0);
        times.dLayout = std::min(times.dLayout, (t2 - t1) * 1000.0);
        times.dPaint = std::min(times.dPaint, (t3 - t2) * 1000.0);
    }
    ::SelectObject(hdc, hOld);
    ::DeleteDC(hdc);
    ::DeleteObject(hDib);
    return times;
}
} // namespace
