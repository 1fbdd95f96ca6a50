// Times the gallery against its target:
//   - one scroll tick (a line down or up, laid out and repainted) of a 500-item gallery on a tool bar
//     (target 8 ms), with the plain scroll bar and with the popup button column (one animation step).
//
//   gallery_bench [rounds]
//
// Each figure is the best of five batches. Windows are real (under Xvfb) and never activated.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFrameWnd.h"

#include "commandbars_bench_support.h"

namespace
{
const int ID_GALLERY = 4000;

class CBenchFrame : public CBenchFrameBase
{
public:
    CQKVControlGallery* m_pGallery = NULL;
    CQKVToolBar* m_pBar = NULL;

    BOOL AddBars() override
    {
        CQKVControlGalleryItems* pItems = CQKVControlGalleryItems::CreateItems(m_pCommandBars, ID_GALLERY);
        pItems->SetItemSize(CSize(60, 22));
        for (int i = 0; i < 500; i++)
        {
            if (i % 50 == 0)
            {
                CString strLabel;
                strLabel.Format(_T("Group %d"), i / 50 + 1);
                pItems->AddLabel(strLabel);
            }
            CString strCaption;
            strCaption.Format(_T("Item %d"), i + 1);
            pItems->AddItem(i + 1, strCaption);
        }
        m_pBar = m_pCommandBars->AddToolBar(_T("Gallery"), qkvBarTop);
        if (!m_pBar)
            return FALSE;
        m_pGallery = dynamic_cast<CQKVControlGallery*>(m_pBar->GetControls()->Add(qkvControlTypeGallery, ID_GALLERY));
        if (!m_pGallery)
            return FALSE;
        m_pGallery->SetWidth(400);
        m_pGallery->SetHeight(200);
        m_pGallery->ShowBorders(TRUE);
        return TRUE;
    }
};
} // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? std::max(5, atoi(argv[1])) : 100;
    CBenchFrame* pFrame = new CBenchFrame();
    if (!pFrame->Make(_T("Bench"), CRect(0, 0, 800, 600)))
    {
        printf("the frame could not be made\n");
        return 1;
    }
    PumpPending();
    CQKVControlGallery* pGallery = pFrame->m_pGallery;
    CQKVToolBar* pBar = pFrame->m_pBar;

    // Down through the middle of the list and back, so that every tick moves.
    pGallery->SetScrollPos(pGallery->GetTotalHeight() / 2);
    double dLine = TimeCalls(nRounds, [&](int i) {
        pGallery->DoScroll((i / 10) % 2 ? SB_LINEUP : SB_LINEDOWN, 0);
        pBar->UpdateWindow();
    });
    printf("500-item gallery, one scroll tick laid out and painted: %.2f ms (target 8 ms) %s\n", dLine,
           Verdict(dLine, 8));

    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pFrame->GetCommandBars());
    pGallery->SetCommandBar(pPopup);
    pPopup->InternalRelease();
    pFrame->RecalcLayout();
    PumpPending();
    double dStep = TimeCalls(nRounds, [&](int i) {
        pGallery->AnimateScroll(pGallery->GetScrollPos() + ((i / 10) % 2 ? -400 : 400));
        pGallery->OnAnimationTimer();
    });
    printf("500-item gallery with a popup column, one animation step laid out and painted: %.2f ms (target 8 ms) %s\n",
           dStep, Verdict(dStep, 8));

    pFrame->DestroyWindow();
    return BenchExitStatus(0);
}
