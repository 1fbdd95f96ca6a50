// Times the ribbon against its targets:
//   - a ribbon of 8 groups and 60 controls lays out and paints at 1280 pixels (target 16 ms);
//   - a width sweep from 1280 down to 300 pixels in 10-pixel steps (target: 2 ms per layout on average).
//
//   ribbon_bench [rounds]
//
// Each figure is the best of five batches. The frame is a real window (under Xvfb), never activated.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <framework/Gdi.h>

#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonTab.h"

#include "../commandbars/commandbars_bench_support.h"

namespace
{
const DWORD kCommit = QKV_LM_HORZ | QKV_LM_HORZDOCK | QKV_LM_COMMIT;

class CBenchFrame : public CQKVFrameWnd
{
public:
    CQKVRibbonBar* m_pRibbon = NULL;

    BOOL Make()
    {
        if (!CreateEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, AfxRegisterWndClass(CS_DBLCLKS), _T("Bench"),
                      WS_POPUP | WS_CLIPCHILDREN, CRect(0, 0, 1280, 700), NULL, 0))
            return FALSE;
        if (!InitCommandBars())
            return FALSE;
        m_pRibbon = dynamic_cast<CQKVRibbonBar*>(
            m_pCommandBars->AddToolBar(_T("Ribbon"), qkvBarTop, RUNTIME_CLASS(CQKVRibbonBar)));
        if (!m_pRibbon)
            return FALSE;
        // 8 groups of 7 or 8 controls, 60 in all; the first half with pictures, so they start large.
        AddIcons(m_pCommandBars->GetImageManager(), 1000, 30);
        CQKVRibbonTab* pTab = m_pRibbon->AddTab(_T("&Home"));
        m_pRibbon->AddTab(_T("&Insert"));
        int nId = 1000;
        for (int g = 0; g < 8; g++)
        {
            CQKVRibbonGroup* pGroup = pTab->AddGroup(_T("Group"), 100 + g);
            pGroup->ShowOptionButton(g % 2 == 0);
            for (int i = 0; i < (g < 4 ? 7 : 8); i++)
                pGroup->Add(qkvControlTypeButton, nId++, _T("Command"));
        }
        SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        RecalcLayout();
        return TRUE;
    }
};
} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? std::max(5, atoi(argv[1])) : 50;
    CQKVPaintManager::SetTheme(6);

    CBenchFrame* pFrame = new CBenchFrame();
    if (!pFrame->Make())
    {
        printf("the frame could not be made\n");
        return 1;
    }
    CQKVRibbonBar* pRibbon = pFrame->m_pRibbon;
    PumpPending();

    double dFrame = TimeCalls(nRounds, [&](int) {
        pRibbon->CalcDockingLayout(1280, kCommit);
        pRibbon->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    });
    printf("ribbon of 8 groups and 60 controls at 1280 pixels, layout and paint: %.2f ms (target 16 ms) %s\n",
           dFrame, Verdict(dFrame, 16));

    int nLayouts = 0;
    double dSweep = TimeCalls(std::max(5, nRounds / 10), [&](int) {
        for (int cx = 1280; cx >= 300; cx -= 10, nLayouts++)
            pRibbon->CalcDockingLayout(cx, kCommit);
    });
    double dPerLayout = dSweep / ((1280 - 300) / 10 + 1);
    printf("width sweep 1280 to 300 pixels in 10-pixel steps: %.3f ms per layout (target 2 ms) %s\n", dPerLayout,
           Verdict(dPerLayout, 2));

    pFrame->DestroyWindow();
    CQKVPaintManager::Done();
    return BenchExitStatus(0);
}
