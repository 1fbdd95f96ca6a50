// Times the command bars against their targets:
//   - a popup of 40 controls opens and paints (target 16 ms);
//   - a frame with a menu bar and three tool bars of 30 buttons lays out again and repaints after a
//     resize (target 16 ms);
//   - a status bar of 10 panes lays out and paints (target 2 ms);
//   - a combo box of 1,000 items opens its list and paints it (target 16 ms).
//
//   commandbars_bench [rounds]
//
// Each figure is the best of five batches. Windows are real (under Xvfb) and never activated.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <framework/Gdi.h>

#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVStatusBar.h"
#include "commandbars/bars/QKVToolBar.h"

#include "../BenchTiming.h"
#include "commandbars_bench_support.h"

namespace
{
class CBenchFrame : public CBenchFrameBase
{
public:
    BOOL AddBars() override
    {
        CQKVMenuBar* pMenuBar = m_pCommandBars->SetMenu(_T("Menu Bar"), 0);
        if (!pMenuBar)
            return FALSE;
        static const LPCTSTR s_apszMenus[] = {_T("&File"), _T("&Edit"), _T("&View"), _T("&Insert"),
                                              _T("F&ormat"), _T("&Tools"), _T("&Window"), _T("&Help")};
        for (LPCTSTR lpszMenu : s_apszMenus)
        {
            CQKVControl* pPopup = pMenuBar->GetControls()->Add(qkvControlTypePopup, 0);
            pPopup->SetCaption(lpszMenu);
            for (int i = 0; i < 8; i++)
                pPopup->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 2000 + i)->SetCaption(_T("Item"));
        }
        AddIcons(m_pCommandBars->GetImageManager(), 1000, 90);
        for (int nBar = 0; nBar < 3; nBar++)
        {
            CQKVToolBar* pBar = m_pCommandBars->AddToolBar(_T("Buttons"), qkvBarTop);
            if (!pBar)
                return FALSE;
            for (int i = 0; i < 30; i++)
            {
                CQKVControl* pButton = pBar->GetControls()->Add(qkvControlTypeButton, 1000 + nBar * 30 + i);
                pButton->SetCaption(_T("Button"));
                pButton->SetBeginGroup(i % 6 == 0 && i > 0);
            }
        }
        return TRUE;
    }
};
} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? std::max(5, atoi(argv[1])) : 50;

    CBenchFrame* pFrame = new CBenchFrame();
    if (!pFrame->Make(_T("Bench"), CRect(0, 0, 1000, 700)))
    {
        printf("the frame could not be made\n");
        return 1;
    }
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    pCommandBars->GetCommandBarsOptions()->animationType = 0;
    PumpPending();

    // With pictures (every control has one) and captions only.
    double dPopup[2];
    for (int nCase = 0; nCase < 2; nCase++)
    {
        UINT nFirstId = nCase == 0 ? 1000 : 3000;
        dPopup[nCase] = TimeCalls(nRounds, [&](int) {
            CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
            for (int i = 0; i < 40; i++)
            {
                CQKVControl* pControl = pPopup->GetControls()->Add(qkvControlTypeButton, nFirstId + i);
                pControl->SetCaption(_T("Command with a caption"));
                pControl->SetBeginGroup(i % 8 == 0 && i > 0);
            }
            pPopup->PopupAt(200, 100);
            pPopup->UpdateWindow();
            pPopup->SetTrackingMode(FALSE);
            pPopup->InternalRelease();
        });
        printf("popup of 40 controls %s, open and paint: %.2f ms (target 16 ms) %s\n",
               nCase == 0 ? "with pictures" : "without pictures", dPopup[nCase], Verdict(dPopup[nCase], 16));
    }

    double dResize = TimeCalls(nRounds, [&](int i) {
        int cx = (i % 2) ? 1000 : 640;   // narrow enough that the tool bars wrap
        pFrame->SetWindowPos(NULL, 0, 0, cx, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        pFrame->RecalcLayout();
        pFrame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    });
    printf("frame with a menu bar and 3 x 30 buttons, resize, layout and paint: %.2f ms (target 16 ms) %s\n",
           dResize, Verdict(dResize, 16));
    // Where that goes (separate rounds, so that the figure above is not timed with the clock reads): the
    // resize itself, which lays the bars out on WM_SIZE, the second layout, and the repaint.
    double dPhase[3] = {1e30, 1e30, 1e30};
    for (int i = 0; i < nRounds; i++)
    {
        double t0 = Now();
        pFrame->SetWindowPos(NULL, 0, 0, (i % 2) ? 1000 : 640, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        double t1 = Now();
        pFrame->RecalcLayout();
        double t2 = Now();
        pFrame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        double t3 = Now();
        dPhase[0] = std::min(dPhase[0], (t1 - t0) * 1000);
        dPhase[1] = std::min(dPhase[1], (t2 - t1) * 1000);
        dPhase[2] = std::min(dPhase[2], (t3 - t2) * 1000);
    }
    printf("  best of each phase: resize with its layout %.2f ms, layout again %.2f ms, repaint %.2f ms\n", dPhase[0],
           dPhase[1], dPhase[2]);

    CQKVStatusBar* pStatusBar = new CQKVStatusBar();
    pStatusBar->Create(pFrame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE802);
    for (int i = 0; i < 10; i++)
    {
        CQKVStatusBarPane* pPane = pStatusBar->AddIndicator(5000 + i);
        pPane->SetText(i == 0 ? _T("Ready") : _T("Pane"));
        pPane->SetStyle(i == 0 ? SBPS_STRETCH | SBPS_NOBORDERS : 0);
    }
    double dStatus = TimeCalls(nRounds, [&](int i) {
        pStatusBar->SetWindowPos(NULL, 0, 0, (i % 2) ? 900 : 700, 24, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        pStatusBar->UpdateWindow();
    });
    printf("status bar of 10 panes, layout and paint: %.2f ms (target 2 ms) %s\n", dStatus, Verdict(dStatus, 2));

    CQKVToolBar* pComboBar = pCommandBars->AddToolBar(_T("Combo"), qkvBarTop);
    CQKVControlComboBox* pCombo =
        (CQKVControlComboBox*)pComboBar->GetControls()->Add(qkvControlTypeComboBox, 4000);
    pCombo->SetWidth(200);
    for (int i = 0; i < 1000; i++)
    {
        CString strItem;
        strItem.Format(_T("Item number %d"), i);
        ::SendMessage(pCombo->GetListBoxWindow(), LB_ADDSTRING, 0, (LPARAM)(LPCTSTR)strItem);
    }
    pCombo->SetCurSel(500);
    pFrame->RecalcLayout();
    PumpPending();
    HWND hList = pCombo->GetListBoxWindow();
    // Only the opening and the list's first paint count; closing (which repaints the frame) runs untimed.
    double dCombo = 1e30;
    for (int nBatch = 0; nBatch < 5; nBatch++)
    {
        int nCalls = std::max(1, nRounds / 5);
        double dTotal = 0;
        for (int i = 0; i < nCalls; i++)
        {
            pCombo->SetEnabled(TRUE);   // nothing handles its command: the idle update disables it
            double t0 = Now();
            pComboBar->SetPopuped(pCombo->GetIndex());
            ::UpdateWindow(hList);
            dTotal += Now() - t0;
            pComboBar->SetPopuped(-1);
            PumpPending();
        }
        dCombo = std::min(dCombo, dTotal * 1000.0 / nCalls);
    }
    printf("combo box of 1,000 items, open and paint the list: %.2f ms (target 16 ms) %s%s\n", dCombo,
           Verdict(dCombo, 16), ::IsWindow(hList) ? "" : " (no list)");

    pFrame->DestroyWindow();
    delete pStatusBar;
    return BenchExitStatus(0);
}
