// What the command-bar benchmarks share: pumping pending messages, timing calls as the best of five batches,
// and sixteen-pixel pictures for a range of commands.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <framework/Gdi.h>

#include "common/QKVImageManager.h"

#include "../BenchTiming.h"

namespace
{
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
void AddIcons(CQKVImageManager* pImageManager, UINT nFirstId, int nCount)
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
