// Times printing of the calendar control view: one page of a work week and one of a month, each with
// many events (default 2,000), drawn at 300 dots per inch on a Letter page (a 32-bit raster of the
// page, mapped as a printer DC is), and a print-preview repaint of the same page at screen size, which
// reuses the fitted layout.
//
//   print_bench [events] [--rounds N]

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calendar/control/QKVCalendarControlView.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarMonthView.h"

#include <framework/Clock.h>
#include <framework/FrameworkRes.h>
#include <framework/Print.h>

#include "../BenchTiming.h"

namespace
{
class CBenchView : public CQKVCalendarControlView
{
public:
    using CQKVCalendarControlView::OnBeginPrinting;
    using CQKVCalendarControlView::OnEndPrinting;
    using CQKVCalendarControlView::OnPrepareDC;
    using CQKVCalendarControlView::OnPrint;
};

// A page raster at a given resolution, mapped like a printer (or preview) DC of that resolution.
class CPageRaster
{
public:
    CPageRaster(int nDpi) : m_nDpi(nDpi)
    {
        // Letter, 8.5 x 11 inches.
        m_cx = nDpi * 85 / 10;
        m_cy = nDpi * 11;
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = m_cx;
        bmi.bmiHeader.biHeight = -m_cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* pBits = NULL;
        m_hBitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
        m_dc.Attach(::CreateCompatibleDC(NULL));
        m_hOld = ::SelectObject(m_dc, m_hBitmap);
    }
    ~CPageRaster()
    {
        ::SelectObject(m_dc, m_hOld);
        ::DeleteDC(m_dc.Detach());
        ::DeleteObject(m_hBitmap);
    }
    // The view's own preparation, then the raster's resolution in place of the screen's.
    void Prepare(CBenchView* pView, CPrintInfo* pInfo)
    {
        pView->OnPrepareDC(&m_dc, pInfo);
        m_dc.SetViewportExt(m_nDpi, m_nDpi);
        pInfo->m_rectDraw.SetRect(0, 0, m_cx * 96 / m_nDpi, m_cy * 96 / m_nDpi);
    }
    void Clear() { m_dc.FillSolidRect(0, 0, 100000, 100000, RGB(255, 255, 255)); }
    CDC* DC() { return &m_dc; }

private:
    int m_nDpi, m_cx, m_cy;
    CDC m_dc;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
};

struct FIGURES
{
    double dPage;      // seconds for one page, from begin to end printing
    double dPreview;   // seconds for one preview repaint
};

FIGURES Measure(CBenchView* pView, int nRounds)
{
    FIGURES f = {0, 0};
    CPageRaster paper(300), screen(100);
    for (int i = 0; i < nRounds; i++)
    {
        CPrintInfo info;
        paper.Clear();
        double t = Now();
        pView->OnBeginPrinting(paper.DC(), &info);
        paper.Prepare(pView, &info);
        pView->OnPrint(paper.DC(), &info);
        pView->OnEndPrinting(paper.DC(), &info);
        f.dPage += Now() - t;

        // The preview lays the page out once, then repaints it.
        CPrintInfo preview;
        preview.m_bPreview = TRUE;
        pView->OnBeginPrinting(screen.DC(), &preview);
        screen.Prepare(pView, &preview);
        pView->OnPrint(screen.DC(), &preview);
        screen.Clear();
        t = Now();
        screen.Prepare(pView, &preview);
        pView->OnPrint(screen.DC(), &preview);
        f.dPreview += Now() - t;
        pView->OnEndPrinting(screen.DC(), &preview);
    }
    f.dPage /= nRounds;
    f.dPreview /= nRounds;
    return f;
}

void Report(const char* pszName, const FIGURES& f)
{
    printf("%-10s page at 300 dpi      %8.1f ms   target 500 ms    %s\n", pszName, f.dPage * 1000,
           Verdict(f.dPage, 0.5));
    printf("%-10s preview repaint      %8.1f ms   target 100 ms    %s\n", pszName, f.dPreview * 1000,
           Verdict(f.dPreview, 0.1));
}
} // namespace

int main(int argc, char** argv)
{
    int nEvents = 2000, nRounds = 3;
    for (int i = 1; i < argc; i++)
    {
        if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            nRounds = atoi(argv[++i]);
        else
            nEvents = atoi(argv[i]);
    }
    if (nRounds < 1)
        nRounds = 1;
    CoInitialize(NULL);
    SYSTEMTIME st = {};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 6;
    st.wHour = 10;
    AfxSetClockOverride(&st);

    CWnd host;
    host.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), _T("Print bench"), WS_POPUP, 0, 0,
                  1000, 700, NULL, NULL);
    CBenchView* pView = new CBenchView;   // deleted with its window
    pView->Create(NULL, _T("view"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &host, AFX_IDW_PANE_FIRST, NULL);
    CQKVCalendarControl& control = pView->GetCalendarCtrl();

    // The events over the five weekdays of the week and the month around them, at every half hour of
    // the working day.
    CQKVCalendarData* pProvider = control.GetDataProvider();
    const COleDateTime dtMonday(2024, 3, 4, 0, 0, 0), dtMonthStart(2024, 2, 26, 0, 0, 0);
    for (int i = 0; i < nEvents; i++)
    {
        COleDateTime dtDay = i % 2 ? dtMonday + COleDateTimeSpan(i / 2 % 5, 0, 0, 0)
                                   : dtMonthStart + COleDateTimeSpan(i / 2 % 35, 0, 0, 0);
        COleDateTime dtStart = dtDay + COleDateTimeSpan(0, 8, 30 * (i % 20), 0);
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 1, 0, 0));
        CString strSubject;
        strSubject.Format(_T("Event %d"), i);
        ptrEvent->SetSubject(strSubject);
        pProvider->AddEvent(ptrEvent);
    }

    CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, control.GetDayView());
    control.SwitchActiveView(1);
    pDayView->ShowWorkingDays(dtMonday);
    control.Populate();
    int nShown = 0;
    for (int d = 0; d < pDayView->GetViewDayCount(); d++)
        nShown += pDayView->GetViewDay(d)->GetViewEventsCount();
    printf("events %d; the work week shows %d days with %d events\n", nEvents, pDayView->GetViewDayCount(), nShown);
    Report("work week", Measure(pView, nRounds));

    control.SwitchActiveView(3);
    CQKVCalendarMonthView* pMonthView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, control.GetActiveView());
    if (pMonthView)
    {
        pMonthView->GetGrid()->SetBeginDate(dtMonthStart);
        control.Populate();
        printf("the month shows %d weeks\n", pMonthView->GetGrid()->GetWeeksCount());
        Report("month", Measure(pView, nRounds));
    }
    pView->DestroyWindow();
    host.DestroyWindow();
    AfxSetClockOverride(NULL);
    return BenchExitStatus(0);
}
