// Times the command bars against their targets:
//   - a popup of 40 controls opens and paints (target 16 ms for our share);
//   - a frame with a menu bar and three tool bars of 30 buttons lays out again and repaints after a
//     resize (target 16 ms for our share);
//   In both, the system's own share (a bare window of the same class style, styles and size made, shown,
//   resized, painted and destroyed the same way) is timed beside it and printed; our share is the rest
//   (each the best of batches that alternate between the two).
//   Under Wine that share is large (a popup window alone costs about 15 ms) and none of it is ours.
//   - a status bar of 10 panes lays out and paints (target 2 ms);
//   - a combo box of 1,000 items opens its list and paints it (target 16 ms).
//
//   commandbars_bench [rounds]
//
// The other figures are the best of five batches. Windows are real (under Xvfb) and never activated.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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
// A window that only fills its client area when it paints: the system's part of a window's life.
LRESULT CALLBACK BareWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(hWnd, &ps);
        ::FillRect(hDC, &ps.rcPaint, (HBRUSH)(COLOR_MENU + 1));
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    return ::DefWindowProc(hWnd, message, wParam, lParam);
}

LPCTSTR BareClass(UINT nClassStyle)
{
    static TCHAR szName[32];
    wsprintf(szName, _T("BenchBare%X"), nClassStyle);
    WNDCLASS wc = {};
    if (!::GetClassInfo(::GetModuleHandle(NULL), szName, &wc))
    {
        wc.style = nClassStyle;
        wc.lpfnWndProc = BareWindowProc;
        wc.hInstance = ::GetModuleHandle(NULL);
        wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
        wc.lpszClassName = szName;
        ::RegisterClass(&wc);
    }
    return szName;
}

// The figure and its two shares. Batches of ours and of the bare window's alternate, so that both see about
// the same load; each is the best of its batches (other work on a shared machine only adds), and our share
// is the difference of the two.
struct Shares
{
    double dTotal, dSystem, dOurs;
};

// prepare(bOurs), untimed, comes before each batch; one untimed call of each comes first.
Shares TimeShares(int nRounds, const std::function<void(int)>& ours, const std::function<void(int)>& bare,
                  const std::function<void(bool)>& prepare = [](bool) {})
{
    const int nBatches = 7;
    int nBatch = std::max(1, nRounds / nBatches);
    auto batch = [nBatch](const std::function<void(int)>& call, int nBatchIndex) {
        double t0 = Now();
        for (int i = 0; i < nBatch; i++)
            call(nBatchIndex * nBatch + i);
        return (Now() - t0) * 1000.0 / nBatch;
    };
    prepare(true);
    ours(1);
    prepare(false);
    bare(1);
    Shares shares = {1e30, 1e30, 0};
    for (int nBatchIndex = 0; nBatchIndex < nBatches; nBatchIndex++)
    {
        prepare(true);
        shares.dTotal = std::min(shares.dTotal, batch(ours, nBatchIndex));
        prepare(false);
        shares.dSystem = std::min(shares.dSystem, batch(bare, nBatchIndex));
    }
    shares.dOurs = std::max(0.0, shares.dTotal - shares.dSystem);
    return shares;
}

void PrintShares(const char* pszWhat, const Shares& shares)
{
    printf("%s: our share %.2f ms (target 16 ms) %s; the system's share (a bare window doing the same) %.2f ms, "
           "%.2f ms in all\n",
           pszWhat, shares.dOurs, Verdict(shares.dOurs, 16), shares.dSystem, shares.dTotal);
}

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

    // The bare popup: the class style, styles, owner and place of the popup bar's window.
    UINT nPopupClassStyle = CS_DBLCLKS | CS_SAVEBITS;
    CRect rcPopup(200, 100, 200, 100);
    {
        CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
        for (int i = 0; i < 40; i++)
            pPopup->GetControls()->Add(qkvControlTypeButton, 1000 + i)->SetCaption(_T("Command with a caption"));
        pPopup->PopupAt(200, 100);
        pPopup->GetWindowRect(&rcPopup);
        nPopupClassStyle = ::GetClassLong(pPopup->GetSafeHwnd(), GCL_STYLE);
        pPopup->SetTrackingMode(FALSE);
        pPopup->InternalRelease();
    }
    auto barePopup = [&](int) {
        HWND hWnd = ::CreateWindowEx(WS_EX_TOOLWINDOW, BareClass(nPopupClassStyle), _T(""),
                                     WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x100, 0, 0, 0, 0,
                                     pFrame->GetSafeHwnd(), NULL, ::GetModuleHandle(NULL), NULL);
        ::SetWindowPos(hWnd, HWND_TOPMOST, rcPopup.left, rcPopup.top, rcPopup.Width(), rcPopup.Height(),
                       SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ::UpdateWindow(hWnd);
        ::DestroyWindow(hWnd);
        pFrame->UpdateWindow();
    };

    // With pictures (every control has one) and captions only.
    for (int nCase = 0; nCase < 2; nCase++)
    {
        UINT nFirstId = nCase == 0 ? 1000 : 3000;
        Shares popup = TimeShares(
            nRounds,
            [&](int) {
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
            },
            barePopup);
        PrintShares(nCase == 0 ? "popup of 40 controls with pictures, open and paint"
                               : "popup of 40 controls without pictures, open and paint",
                    popup);
    }

    // The bare frame: the frame's class style, styles and size, resized and repainted the same way. Only the
    // one being timed is shown, so that neither covers the other.
    HWND hBareFrame = ::CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, BareClass(CS_DBLCLKS), _T("Bare"),
                                       WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1000, 700, NULL, NULL,
                                       ::GetModuleHandle(NULL), NULL);
    auto showOnly = [&](bool bOurs) {
        UINT nFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        ::SetWindowPos(bOurs ? hBareFrame : pFrame->GetSafeHwnd(), NULL, 0, 0, 0, 0, nFlags | SWP_HIDEWINDOW);
        ::SetWindowPos(bOurs ? pFrame->GetSafeHwnd() : hBareFrame, NULL, 0, 0, 0, 0, nFlags | SWP_SHOWWINDOW);
        PumpPending();
    };
    Shares resize = TimeShares(
        nRounds,
        [&](int i) {
            int cx = (i % 2) ? 1000 : 640;   // narrow enough that the tool bars wrap
            pFrame->SetWindowPos(NULL, 0, 0, cx, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            pFrame->RecalcLayout();
            pFrame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        },
        [&](int i) {
            ::SetWindowPos(hBareFrame, NULL, 0, 0, (i % 2) ? 1000 : 640, 700,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::RedrawWindow(hBareFrame, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        },
        showOnly);
    showOnly(true);
    ::DestroyWindow(hBareFrame);
    PrintShares("frame with a menu bar and 3 x 30 buttons, resize, layout and paint", resize);
    // Where that goes (separate rounds, so that the figure above is not timed with the clock reads): the
    // resize itself, which lays the bars out on WM_SIZE, the second layout, and the repaint.
    double dPhase[3] = {1e30, 1e30, 1e30};
    std::vector<double> arPhase[3];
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
        arPhase[0].push_back((t1 - t0) * 1000);
        arPhase[1].push_back((t2 - t1) * 1000);
        arPhase[2].push_back((t3 - t2) * 1000);
    }
    for (auto& v : arPhase)
        std::sort(v.begin(), v.end());
    printf("  best of each phase: resize with its layout %.2f ms, layout again %.2f ms, repaint %.2f ms\n", dPhase[0],
           dPhase[1], dPhase[2]);
    printf("  median of each phase: resize with its layout %.2f ms, layout again %.2f ms, repaint %.2f ms\n",
           arPhase[0][arPhase[0].size() / 2], arPhase[1][arPhase[1].size() / 2], arPhase[2][arPhase[2].size() / 2]);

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
