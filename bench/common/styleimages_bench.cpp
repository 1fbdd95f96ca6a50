// Visual-style images against their speed targets, on the built-in blue style:
//  - GetImageColor of the style's last colour key (the text is scanned anew on every lookup):
//    within 30 µs on average;
//  - DrawImage of a four-state 22 x 22 image into 120 x 40 with sizing margins 8 (nine alpha-blended
//    pieces through the set's drawing bitmap): within 100 µs on average.
//
//   styleimages_bench [count]
#include "common/QKVOffice2007Images.h"

#include <framework/Gdi.h>

#include <cstdio>
#include <cstdlib>

#include "../BenchVerdict.h"

namespace
{
double Now()
{
    static LARGE_INTEGER s_frequency = {};
    if (!s_frequency.QuadPart)
        ::QueryPerformanceFrequency(&s_frequency);
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)s_frequency.QuadPart;
}

void Report(const char* what, double dMicroseconds, double dTarget)
{
    printf("%-58s %8.2f us   (target %.0f us: %s)\n", what, dMicroseconds, dTarget,
           Verdict(dMicroseconds, dTarget));
}
}   // namespace

int main(int argc, char** argv)
{
    int nCount = argc > 1 ? atoi(argv[1]) : 20000;
    if (nCount <= 0)
        nCount = 20000;

    CQKVOffice2007Images images;
    if (!images.IsValid())
    {
        fprintf(stderr, "the built-in style is missing\n");
        return 1;
    }

    // The last colour key of the text: "MonthViewEventTime" in "CalendarControl".
    COLORREF clr = images.GetImageColor(_T("CalendarControl"), _T("MonthViewEventTime"));
    if (clr == (COLORREF)-1)
    {
        fprintf(stderr, "the last colour key is missing\n");
        return 1;
    }
    double dStart = Now();
    COLORREF clrSum = 0;
    for (int i = 0; i < nCount; ++i)
        clrSum += images.GetImageColor(_T("CalendarControl"), _T("MonthViewEventTime"));
    double dColor = (Now() - dStart) * 1e6 / nCount;

    CQKVOffice2007Image* pImage = images.GetImage(_T("ToolbarButtons22"));
    if (!pImage || pImage->GetExtent() != CSize(22, 88))
    {
        fprintf(stderr, "the 22 x 22 four-state image is missing\n");
        return 1;
    }
    LPBYTE pBits = NULL;
    HBITMAP hTarget = Create32BitDIBSection(NULL, 120, 40, &pBits);
    CDC dc;
    dc.Attach(::CreateCompatibleDC(NULL));
    HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hTarget);
    CRect rcDest(0, 0, 120, 40), rcMargins(8, 8, 8, 8);
    pImage->DrawImage(&dc, rcDest, pImage->GetSourceRect(0, 4), rcMargins);   // warm up
    dStart = Now();
    for (int i = 0; i < nCount; ++i)
        pImage->DrawImage(&dc, rcDest, pImage->GetSourceRect(i % 4, 4), rcMargins);
    ::GdiFlush();
    double dDraw = (Now() - dStart) * 1e6 / nCount;
    ::SelectObject(dc.GetSafeHdc(), hOld);
    ::DeleteDC(dc.Detach());
    ::DeleteObject(hTarget);

    printf("styleimages_bench: %d rounds each (colour sum %lu)\n", nCount, (unsigned long)clrSum);
    Report("GetImageColor(\"CalendarControl\", \"MonthViewEventTime\")", dColor, 30);
    Report("DrawImage 22 x 22 state into 120 x 40, margins 8", dDraw, 100);
    return BenchExitStatus(0);
}
