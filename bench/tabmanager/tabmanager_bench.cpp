// Times the tab layout and drawing:
//   - Reposition of 200 tabs with captions in the automatic and size-to-fit layouts (target 1 ms);
//   - the multi-row layout of 300 tabs 40 to 200 pixels long in rows of 600 pixels (target 5 ms);
//   - painting a 1280 x 32 strip of tabs into a 32-bit DIB, for each appearance (target 4 ms).
//
//   tabmanager_bench [rounds] [seed]
//
// Each figure is the best of five batches of calls.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "tabmanager/QKVTabManager.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include "../BenchTiming.h"

namespace
{
// A manager without a window: it lays out on a memory DC; an item's data, when set, is the length of
// a square icon (the multi-row case gives its tabs exact lengths that way).
class CBenchManager : public CQKVTabManager
{
public:
    CBenchManager()
    {
        m_dc.CreateCompatibleDC(NULL);
        m_paintManager.AddManager(this);
    }
    ~CBenchManager() override { m_paintManager.RemoveManager(this); }

    CQKVTabPaintManager* GetPaintManager() const override { return const_cast<CQKVTabPaintManager*>(&m_paintManager); }
    void Reposition() override
    {
        if (m_bLayout)
            m_paintManager.RepositionTabControl(this, &m_dc, m_rc);
    }
    void RedrawControl(LPCRECT, BOOL) override {}
    BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const override
    {
        if (pItem == NULL || pItem->GetData() == 0)
            return FALSE;
        szIcon = CSize((int)pItem->GetData(), 16);
        if (bDraw)
            pDC->FillSolidRect(pt.x, pt.y, 16, 16, RGB(0, 128, 0));
        return TRUE;
    }

    CQKVTabPaintManager m_paintManager;
    CDC m_dc;
    CRect m_rc = CRect(0, 0, 1280, 800);
    BOOL m_bLayout = FALSE;   // off while the tabs are added
};

void AddCaptions(CBenchManager& manager, int nCount)
{
    static const TCHAR* const s_apszWords[] = {_T("Calendar"), _T("Schedule"), _T("Notes"), _T("Report"),
                                               _T("Budget 2024"), _T("Meeting minutes"), _T("Tasks"), _T("Inbox")};
    for (int i = 0; i < nCount; i++)
    {
        CString str;
        str.Format(_T("%s %d"), s_apszWords[i % 8], i);
        manager.AddItem(-1)->SetCaption(str);
    }
}

// Milliseconds per call: the best of five batches, so that other work on a shared machine counts less.
double TimeCalls(int nRounds, const std::function<void()>& call)
{
    double dBest = 1e30;
    int nBatch = std::max(1, nRounds / 5);
    for (int nBatchIndex = 0; nBatchIndex < 5; nBatchIndex++)
    {
        double t0 = Now();
        for (int i = 0; i < nBatch; i++)
            call();
        ::GdiFlush();
        dBest = std::min(dBest, (Now() - t0) * 1000.0 / nBatch);
    }
    return dBest;
}

double TimeRepositions(CBenchManager& manager, int nRounds)
{
    return TimeCalls(nRounds, [&] { manager.Reposition(); });
}
} // namespace

int main(int argc, char* argv[])
{
    int nRounds = argc > 1 ? atoi(argv[1]) : 200;
    unsigned nSeed = argc > 2 ? (unsigned)atoi(argv[2]) : 7;
    if (nRounds < 1)
        nRounds = 1;

    // 200 tabs with captions, automatic and size-to-fit, selection in the middle.
    for (int nLayout : {qkvTabLayoutAutoSize, qkvTabLayoutSizeToFit})
    {
        CBenchManager manager;
        AddCaptions(manager, 200);
        manager.m_paintManager.SetLayout(nLayout);
        manager.m_bLayout = TRUE;
        manager.SetCurSel(100);
        double dMs = TimeRepositions(manager, nRounds);
        printf("Reposition, 200 tabs, layout %d:             %8.3f ms  (target 1 ms)  %s\n", nLayout, dMs,
               Verdict(dMs, 1.0));
    }

    // 300 tabs of 40 to 200 pixels in rows of 600, balanced (the default) and greedy.
    for (BOOL bBalanced : {TRUE, FALSE})
    {
        CBenchManager manager;
        std::mt19937 rng(nSeed);
        manager.m_paintManager.m_rcContentSpacing.SetRect(0, 0, 0, 0);
        manager.m_paintManager.m_bBalancedRows = bBalanced;
        for (int i = 0; i < 300; i++)
            manager.AddItem(-1)->SetData(std::uniform_int_distribution<int>(40, 200)(rng));
        manager.m_paintManager.SetLayout(qkvTabLayoutMultiRow);
        // 600 pixels between the header margins (2 and 6) and the one-pixel end of the header.
        manager.m_rc = CRect(0, 0, 609, 2000);
        manager.m_bLayout = TRUE;
        manager.SetCurSel(150);
        double dMs = TimeRepositions(manager, nRounds);
        printf("Multi-row, 300 tabs of 40-200 in 600, %s: %8.3f ms  (target 5 ms)  %s  (%d rows)\n",
               bBalanced ? "balanced" : "greedy  ", dMs, Verdict(dMs, 5.0), manager.GetRowCount());
    }

    // A 1280 x 32 strip of 30 tabs painted into a DIB, for each appearance.
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 1280;
    bmi.bmiHeader.biHeight = -32;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = NULL;
    HBITMAP hDib = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    CDC dcDib;
    dcDib.CreateCompatibleDC(NULL);
    HGDIOBJ hOld = dcDib.SelectObject(hDib);
    double dWorst = 0;
    for (int nAppearance = 0; nAppearance <= qkvTabAppearancePropertyPageAccess2007; nAppearance++)
    {
        CBenchManager manager;
        AddCaptions(manager, 30);
        for (int i = 0; i < 30; i += 3)
            manager.GetItem(i)->SetData(16);
        manager.m_paintManager.SetAppearance(nAppearance);
        manager.m_rc = CRect(0, 0, 1280, 32);
        manager.m_bLayout = TRUE;
        manager.SetCurSel(10);
        double dMs = TimeCalls(nRounds, [&] { manager.m_paintManager.DrawTabControl(&manager, &dcDib, manager.m_rc); });
        dWorst = std::max(dWorst, dMs);
        printf("Paint 1280 x 32, 30 tabs, appearance %2d:     %8.3f ms  (target 4 ms)  %s\n", nAppearance, dMs,
               Verdict(dMs, 4.0));
    }
    dcDib.SelectObject(hOld);
    ::DeleteObject(hDib);
    printf("Paint, worst appearance:                    %8.3f ms  (target 4 ms)  %s\n", dWorst, Verdict(dWorst, 4.0));
    return BenchExitStatus(0);
}
