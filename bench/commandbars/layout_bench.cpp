// Times the saved layout of the command bars against its targets: a frame of 30 user tool bars of 20
// controls each saves its layout (placement, dock rows and the compressed stream) within 50 ms, and loads it
// again within 50 ms. The profile is a registry key of the benchmark's own, removed at the end. Beside the
// load: the registry's reads it makes, timed alone, and where its time goes by module (BenchSampler.h): under
// Wine each value read from the registry and each window placed is a call into Wine's server.
//
//   layout_bench [rounds]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <framework/WinApp.h>

#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/state/QKVBarLayoutState.h"

#include "commandbars_bench_support.h"
#include "../BenchSampler.h"

namespace
{
class CBenchFrame : public CBenchFrameBase
{
public:
    BOOL AddBars() override
    {
        m_pCommandBars->SetCustomizeAvail(TRUE);
        for (int nBar = 0; nBar < 30; nBar++)
        {
            CString strTitle;
            strTitle.Format(_T("Bar %d"), nBar);
            CQKVToolBar* pBar = m_pCommandBars->AddCustomBar(strTitle, 500 + nBar);
            if (!pBar)
                return FALSE;
            for (int i = 0; i < 20; i++)
            {
                CQKVControl* pControl = pBar->GetControls()->Add(i % 5 == 4 ? qkvControlTypeCheckBox : qkvControlTypeButton,
                                                                 1000 + nBar * 20 + i);
                pControl->SetCaption(_T("Command"));
                pControl->SetTooltip(_T("What the command does"));
                pControl->SetBeginGroup(i % 6 == 0 && i > 0);
            }
        }
        return TRUE;
    }
};
} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? std::max(5, atoi(argv[1])) : 25;
    CWinApp app(_T("LayoutBench"));
    CString strCompany;
    strCompany.Format(_T("QKVLayoutBench-%lu"), ::GetCurrentProcessId());
    app.SetRegistryKey(strCompany);

    CBenchFrame* pFrame = new CBenchFrame();
    if (!pFrame->Make(_T("Layout"), CRect(0, 0, 1200, 900)))
    {
        printf("the frame could not be made\n");
        return 1;
    }
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    PumpPending();

    double dSave = TimeCalls(nRounds, [&](int) { pCommandBars->SaveBarState(_T("Bench")); });
    LPBYTE pData = NULL;
    UINT nSize = 0;
    app.GetProfileBinary(_T("Bench-Controls"), _T("Controls"), &pData, &nSize);
    delete[] pData;
    printf("layout of 30 bars of 20 controls (stream %u bytes compressed%s), save: %.2f ms (target 50 ms) %s\n",
           nSize, app.GetProfileInt(_T("Bench-Controls"), _T("LoadFromFile"), 0) ? ", in a file" : "", dSave,
           Verdict(dSave, 50));

    // The frame lays the bars out afterwards at idle time, as after any change of bars: timed on its own.
    double dLoad = TimeCalls(nRounds, [&](int) { pCommandBars->LoadBarState(_T("Bench")); });
    printf("layout of 30 bars of 20 controls, load: %.2f ms (target 50 ms) %s\n", dLoad, Verdict(dLoad, 50));
    double dLayout = TimeCalls(5, [&](int) {
        pCommandBars->LoadBarState(_T("Bench"));
        pCommandBars->FlushDelayedLayout();
    });
    printf("  load and the frame's layout of the 600 controls after it: %.2f ms\n", dLayout);

    // Where a load's time goes: the registry's reads alone (the bars' values and the controls' stream, a call
    // into Wine's server each), then more loads with a sampler.
    const BOOL bStreamInFile = app.GetProfileInt(_T("Bench-Controls"), _T("LoadFromFile"), 0);
    double dRegistry = TimeCalls(nRounds, [&](int) {
        CQKVBarLayoutState state;
        state.LoadState(_T("Bench"));
        if (bStreamInFile)
            return;
        LPBYTE pStream = NULL;
        UINT nStream = 0;
        app.GetProfileBinary(_T("Bench-Controls"), _T("Controls"), &pStream, &nStream);
        delete[] pStream;
    });
    printf("  of a load, the registry's reads of the bars' values%s alone: %.2f ms\n",
           bStreamInFile ? "" : " and the controls' stream", dRegistry);
    {
        CBenchSampler sampler;
        for (int i = 0; i < nRounds; i++)
            pCommandBars->LoadBarState(_T("Bench"));
        sampler.Stop();
        printf("  where a load's time goes, %d more loads sampled: %s\n", nRounds, sampler.Describe().c_str());
    }

    CString strFile = app.GetProfileString(_T("Bench-Controls"), _T("Controls"), _T(""));
    if (app.GetProfileInt(_T("Bench-Controls"), _T("LoadFromFile"), 0))
    {
        ::SetFileAttributes(strFile, FILE_ATTRIBUTE_NORMAL);
        ::DeleteFile(strFile);
    }
    pFrame->DestroyWindow();
    CString strKey = _T("Software\\") + strCompany;
    ::RegDeleteTree(HKEY_CURRENT_USER, strKey);
    ::RegDeleteKey(HKEY_CURRENT_USER, strKey);
    return BenchExitStatus(0);
}
