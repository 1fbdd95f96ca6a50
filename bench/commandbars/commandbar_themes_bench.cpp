// Times the command-bar themes against their targets, in the ribbon look (theme 6):
//   - a menu bar, two tool bars of 20 controls, a popup of 30 items and a status bar of 5 panes: every
//     control and pane measured and every bar painted into a 32-bit DIB (target 16 ms);
//   - WM_NCPAINT of a skinned 1280 x 800 window (target 4 ms), and for comparison the same frame drawn
//     into a DIB.
//
//   commandbar_themes_bench [rounds]
//
// Each figure is the best of five batches. Windows are real (under Xvfb) and never activated.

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
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVStatusBar.h"
#include "commandbars/bars/QKVToolBar.h"

#include "../BenchTiming.h"
#include "commandbars_bench_support.h"

namespace
{
// A 32-bit top-down DIB section selected into a memory DC.
struct Dib
{
    CDC dc;
    HBITMAP hBitmap = NULL;
    HGDIOBJ hOld = NULL;
    Dib(int cx, int cy)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = cx;
        bmi.bmiHeader.biHeight = -cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* pBits = NULL;
        hBitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
        dc.Attach(::CreateCompatibleDC(NULL));
        hOld = ::SelectObject(dc, hBitmap);
    }
    ~Dib()
    {
        ::SelectObject(dc, hOld);
        ::DeleteDC(dc.Detach());
        ::DeleteObject(hBitmap);
    }
};

class CBenchFrame : public CBenchFrameBase
{
public:
    CQKVToolBar* m_pBars[2] = {NULL, NULL};
    CQKVMenuBar* m_pMenuBar = NULL;
    CQKVStatusBar m_wndStatusBar;

    BOOL AddBars() override
    {
        m_pMenuBar = m_pCommandBars->SetMenu(_T("Menu Bar"), 0);
        if (!m_pMenuBar)
            return FALSE;
        static const LPCTSTR s_apszMenus[] = {_T("&File"), _T("&Edit"), _T("&View"), _T("&Insert"),
                                              _T("F&ormat"), _T("&Tools"), _T("&Window"), _T("&Help")};
        for (LPCTSTR lpszMenu : s_apszMenus)
            m_pMenuBar->GetControls()->Add(qkvControlTypePopup, 0)->SetCaption(lpszMenu);
        AddIcons(m_pCommandBars->GetImageManager(), 1000, 70);
        for (int nBar = 0; nBar < 2; nBar++)
        {
            m_pBars[nBar] = m_pCommandBars->AddToolBar(_T("Buttons"), qkvBarTop);
            if (!m_pBars[nBar])
                return FALSE;
            for (int i = 0; i < 20; i++)
            {
                int nType = i % 7 == 3 ? qkvControlTypeSplitPopup : qkvControlTypeButton;
                CQKVControl* pButton = m_pBars[nBar]->GetControls()->Add(nType, 1000 + nBar * 20 + i);
                pButton->SetCaption(_T("Button"));
                pButton->SetBeginGroup(i % 5 == 0 && i > 0);
            }
        }
        // A stretching message pane, two indicators, a zoom value and the view switches.
        if (!m_wndStatusBar.Create(this))
            return FALSE;
        m_wndStatusBar.SetCommandBars(m_pCommandBars);
        static const LPCTSTR s_apszPanes[] = {_T("Ready"), _T("CAP"), _T("NUM"), _T("100%")};
        for (int i = 0; i < 4; i++)
        {
            CQKVStatusBarPane* pPane = m_wndStatusBar.AddIndicator(2000 + i);
            pPane->SetText(s_apszPanes[i]);
            if (i == 0)
                pPane->SetStyle(SBPS_STRETCH | SBPS_NOBORDERS);
        }
        CQKVStatusBarSwitchPane* pSwitches = new CQKVStatusBarSwitchPane();
        m_wndStatusBar.AddIndicator(pSwitches, 2010);
        for (int i = 0; i < 3; i++)
            pSwitches->AddSwitch(1000 + i);
        pSwitches->SetChecked(1000);
        return TRUE;
    }
};

// Measures every control of the bar and paints the bar into the DIB.
void MeasureAndPaint(CQKVCommandBar* pBar, CDC* pDC)
{
    CQKVPaintManager* pPaintManager = pBar->GetPaintManager();
    for (int i = 0; i < pBar->GetControlCount(); i++)
        pPaintManager->DrawControl(pDC, pBar->GetControl(i), FALSE);
    pBar->SendMessage(WM_PRINTCLIENT, (WPARAM)pDC->GetSafeHdc(), PRF_CLIENT);
}
} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? std::max(5, atoi(argv[1])) : 50;
    CQKVPaintManager::SetTheme(6);

    CBenchFrame* pFrame = new CBenchFrame();
    if (!pFrame->Make(_T("Bench"), CRect(0, 0, 1000, 700)))
    {
        printf("the frame could not be made\n");
        return 1;
    }
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    pCommandBars->GetCommandBarsOptions()->animationType = 0;
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    for (int i = 0; i < 30; i++)
    {
        int nType = i % 10 == 9 ? qkvControlTypePopup : qkvControlTypeButton;
        CQKVControl* pControl = pPopup->GetControls()->Add(nType, 1000 + i);
        pControl->SetCaption(_T("Command with a caption"));
        pControl->SetBeginGroup(i % 6 == 0 && i > 0);
    }
    pPopup->PopupAt(200, 100);
    PumpPending();

    Dib dib(1000, 800);
    double dBars = TimeCalls(nRounds, [&](int) {
        MeasureAndPaint(pFrame->m_pMenuBar, &dib.dc);
        MeasureAndPaint(pFrame->m_pBars[0], &dib.dc);
        MeasureAndPaint(pFrame->m_pBars[1], &dib.dc);
        MeasureAndPaint(pPopup, &dib.dc);
        pFrame->m_wndStatusBar.RecalcLayout();
        pFrame->m_wndStatusBar.DrawBar(&dib.dc);
        ::GdiFlush();
    });
    printf("theme 6: menu bar, 2 x 20 tool-bar controls, a 30-item popup and a 5-pane status bar measured and "
           "painted: %.2f ms (target 16 ms) %s\n",
           dBars, Verdict(dBars, 16));
    pPopup->SetTrackingMode(FALSE);
    pPopup->InternalRelease();

    // A skinned frame of 1280 x 800.
    CWnd* pSkinned = new CWnd();
    pSkinned->CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("Dunmarrow"), WS_OVERLAPPEDWINDOW, 0, 0, 1280,
                       800, NULL, NULL);
    pSkinned->SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    CQKVOffice2007FrameHook* pSkin = new CQKVOffice2007FrameHook();
    pSkin->EnableOffice2007Frame(pSkinned, NULL);
    PumpPending();
    Dib dibFrame(1280, 800);
    double dFrame = TimeCalls(nRounds * 4, [&](int) {
        pSkin->UpdateCaptionButtons();
        pSkin->GetFramePaintManager()->DrawFrame(&dibFrame.dc, pSkin);
        ::GdiFlush();
    });
    // For comparison only: into a DIB the style images are blended in software.
    printf("skinned 1280 x 800 frame drawn into a DIB: %.2f ms (no target)\n", dFrame);
    double dNcPaint = TimeCalls(nRounds * 4, [&](int) {
        pSkinned->SendMessage(WM_NCPAINT, 1, 0);
        ::GdiFlush();
    });
    printf("WM_NCPAINT of the skinned 1280 x 800 frame: %.2f ms (target 4 ms) %s\n", dNcPaint, Verdict(dNcPaint, 4));

    pSkin->EnableOffice2007Frame((CWnd*)NULL, NULL);
    delete pSkin;
    pSkinned->DestroyWindow();
    delete pSkinned;
    pFrame->DestroyWindow();
    return BenchExitStatus(0);
}
