// What the command-bar benchmarks share: their frame, pumping pending messages, timing calls as the best of
// five batches, and sixteen-pixel pictures for a range of commands.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <framework/Gdi.h>

#include "common/QKVImageManager.h"
#include "commandbars/frame/QKVFrameWnd.h"

#include "../BenchTiming.h"

namespace
{
// A frame of command bars that is never activated: made with its command bars, filled by the benchmark
// (AddBars), then shown and laid out.
class CBenchFrameBase : public CQKVFrameWnd
{
public:
    BOOL Make(LPCTSTR lpszTitle, const CRect& rc)
    {
        if (!CreateEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, AfxRegisterWndClass(CS_DBLCLKS), lpszTitle,
                      WS_POPUP | WS_CLIPCHILDREN, rc, NULL, 0))
            return FALSE;
        if (!InitCommandBars() || !AddBars())
            return FALSE;
        SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        RecalcLayout();
        return TRUE;
    }

protected:
    virtual BOOL AddBars() = 0;
};

void PumpPending()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// Milliseconds per call: the best of five batches, so that other work on a shared machine counts less.
double TimeCalls(int nRounds, const std::function<void(int)>& call)
{
    double dBest = 1e30;
    int nBatch = std::max(1, nRounds / 5);
    for (int nBatchIndex = 0; nBatchIndex < 5; nBatchIndex++)
    {
        double t0 = Now();
        for (int i = 0; i < nBatch; i++)
            call(nBatchIndex * nBatch + i);
        dBest = std::min(dBest, (Now() - t0) * 1000.0 / nBatch);
    }
    return dBest;
}

// Sixteen-pixel pictures for the commands firstId.. firstId + nCount - 1, one colour each.
inline void AddIcons(CQKVImageManager* pImageManager, UINT nFirstId, int nCount)
{
    CClientDC dcScreen(NULL);
    CDC dc;
    dc.CreateCompatibleDC(&dcScreen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dcScreen, 16 * nCount, 16);
    CBitmap* pOld = dc.SelectObject(&bmp);
    UINT* pIds = new UINT[nCount];
    for (int i = 0; i < nCount; i++)
    {
        dc.FillSolidRect(16 * i, 0, 16, 16, RGB(255, 0, 255));
        dc.FillSolidRect(16 * i + 2, 2, 12, 12, RGB((i * 37) % 200, (i * 91) % 200, (i * 53) % 200));
        pIds[i] = nFirstId + i;
    }
    dc.SelectObject(pOld);
    pImageManager->SetIconsFromBitmap(bmp, pIds, nCount, 16, 16, qkvImageNormal, FALSE);
    delete[] pIds;
}
} // namespace
