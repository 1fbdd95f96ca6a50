// Times the date picker as a user meets it: a 2 x 6 grid with week numbers whose day-metrics receiver
// (10709) bolds every third day.
//   - a repaint from a dirty picture (every day drawn, every day asked for its metrics): target 16 ms;
//   - a repaint from the cached picture: target 1 ms;
//   - an arrow key (the selection moves, 10705 and the owner's WM_NOTIFY go out, the picker repaints):
//     target 5 ms.
//
//   datepicker_bench [rounds]
//
// Each figure is the best of five batches of rounds.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/QKVNotifyConnection.h"
#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerPaintManager.h"

#include <framework/Wnd.h>

#include "../BenchTiming.h"

namespace
{
// Bolds every third day, as the calendar's controller bolds busy days.
class CBoldEveryThirdDay : public CQKVNotifySink
{
public:
    CBoldEveryThirdDay(CQKVDatePickerControl* pPicker) : m_pPicker(pPicker)
    {
        Advise(pPicker->GetConnection(), QKV_NC_DATEPICKER_GET_DAY_METRICS);
    }
    void OnEvent(QKV_NOTIFY_CODE, WPARAM wParam, LPARAM lParam, DWORD) override
    {
        m_nCalls++;
        if ((int)wParam % 3 == 0)
            ((QKV_DAYITEM_METRICS*)lParam)->SetFont(m_pPicker->GetPaintManager()->GetDayTextFontBold());
    }

    CQKVDatePickerControl* m_pPicker;
    int m_nCalls = 0;
};

// The best time of five batches, per round, in milliseconds.
double Best(int nRounds, const std::function<void()>& fn)
{
    double dBest = 1e9;
    for (int nBatch = 0; nBatch < 5; nBatch++)
    {
        double t0 = Now();
        for (int i = 0; i < nRounds; i++)
            fn();
        dBest = std::min(dBest, (Now() - t0) * 1000.0 / nRounds);
    }
    return dBest;
}

void Report(const char* pszWhat, double dMs, double dTarget)
{
    printf("%-44s %8.3f ms  (target %.0f ms) %s\n", pszWhat, dMs, dTarget, Verdict(dMs, dTarget));
}
} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;

    CWnd host;
    host.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), _T("bench"), WS_POPUP | WS_VISIBLE, 0,
                  0, 1280, 600, NULL, NULL);
    CQKVDatePickerControl picker;
    picker.SetAutoSize(FALSE);
    picker.SetShowWeekNumbers(TRUE);
    picker.SetGridSize(2, 6);
    CRect rcMin;
    picker.GetMinReqRectForGrid(&rcMin, 2, 6);
    picker.Create(WS_CHILD | WS_VISIBLE, rcMin, &host, 1);
    CBoldEveryThirdDay receiver(&picker);
    COleDateTime dtToday;
    picker.GetToday(dtToday);
    picker.SetCurSel(dtToday);
    picker.UpdateWindow();

    receiver.m_nCalls = 0;
    double dDirty = Best(nRounds, [&] {
        picker.InvalidateControl(FALSE);
        picker.UpdateWindow();
    });
    int nDays = receiver.m_nCalls / (5 * nRounds);
    double dCached = Best(nRounds, [&] {
        picker.Invalidate(FALSE);
        picker.UpdateWindow();
    });
    // Right and left in turn, so that the selection stays in the months shown.
    int nKey = 0;
    double dKey = Best(nRounds, [&] {
        picker.SendMessage(WM_KEYDOWN, (nKey++ & 1) ? VK_LEFT : VK_RIGHT, 1);
        picker.UpdateWindow();
    });

    printf("2 x 6 months with week numbers, %d x %d pixels, %d days asked for their metrics per repaint\n",
           rcMin.Width(), rcMin.Height(), nDays);
    Report("repaint from a dirty picture", dDirty, 16);
    Report("repaint from the cached picture", dCached, 1);
    Report("arrow key: selection, notifications, repaint", dKey, 5);

    picker.DestroyWindow();
    host.DestroyWindow();
    return BenchExitStatus(0);
}
