// Times the docking panes in a frame (a real window under the display, never activated):
//   - a layout of 20 panes in 8 tab groups loaded from an archive and laid out (target 50 ms);
//   - the layout that follows a frame resize (target 5 ms; the system's own move of the top-level window,
//     printed beside it, is not the docking panes' work);
//   - one step of a live splitter drag: the new sizes applied, laid out and the windows it made invalid
//     repainted, as the drag's loop does (target 16 ms; the step followed by a repaint of the whole frame is
//     printed beside it);
//   - one move of a translucent drag with docking stickers over 12 tab groups: the target found, the cross
//     shown again when it changes, the preview placed and everything repainted (target 16 ms, the worst move
//     of a drag too: the median over the drags of each drag's worst, since one slow move in a run of
//     hundreds on a shared machine is the machine's, while a kind of move that is slow in our code is the
//     worst of every drag; the first move of a drag, which makes the preview and sticker windows, is
//     printed apart, and each kind of move apart, the move and the paint after it);
//   - the window region of the sticker cross built from its picture (target 5 ms);
//   - a layout of 20 panes with 2 floating frames, 2 auto-hide panels and a side panel loaded, laid out and
//     its deferred layouts (the floating frames') run (target 100 ms); beside it, where a load's time goes
//     by module (BenchSampler.h): under Wine each window made, placed, painted or registered as a drop target
//     is a number of calls into Wine's server and the display.
//
//   dockingpane_bench [rounds] [layout|stickers|mixed]   (one part alone; all by default)
//
// Each figure is the median of the rounds after one warm-up round (a splitter step: of all the steps).

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneContext.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneSplitterContainer.h"
#include "dockingpane/QKVDockingPaneSplitterWnd.h"

#include "common/QKVPropExchangeArchive.h"

#include "../BenchSampler.h"

#include <framework/Archive.h>
#include <framework/File.h>
#include <framework/Frame.h>

#include "../BenchTiming.h"

namespace
{
class CBenchFrame : public CFrameWnd
{
public:
    CWnd m_wndView;
    CQKVDockingPaneManager m_manager;
    std::vector<CWnd*> m_arChildren;

    BOOL CreateBench()
    {
        if (!CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("bench"), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                      0, 0, 1200, 800, NULL, NULL))
            return FALSE;
        m_wndView.CreateEx(0, AfxRegisterWndClass(0, NULL, (HBRUSH)(COLOR_WINDOW + 1)), _T("view"),
                           WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hWnd, (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST);
        return m_manager.InstallDockingPanes(this);
    }
    ~CBenchFrame() override
    {
        for (CWnd* pWnd : m_arChildren)
            delete pWnd;
        if (m_hWnd)
            DestroyWindow();
    }
    // Every pane shows a child window of its own, painted by the system.
    void GiveChildren()
    {
        POSITION pos = m_manager.GetPaneList().GetHeadPosition();
        while (pos)
        {
            CQKVDockingPane* pPane = m_manager.GetPaneList().GetNext(pos).pPane;
            CWnd* pChild = new CWnd();
            pChild->CreateEx(0, AfxRegisterWndClass(0, NULL, (HBRUSH)(COLOR_WINDOW + 1)), _T("child"), WS_CHILD, 0, 0,
                             10, 10, m_hWnd, NULL);
            m_arChildren.push_back(pChild);
            pPane->Attach(pChild);
        }
    }

protected:
    void PostNcDestroy() override {}
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The value below which the given share of the figures lies (nearest rank).
double Percentile(std::vector<double> v, double dShare)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t nRank = (size_t)(dShare * v.size() + 0.999999);
    return v[std::min(v.size(), std::max<size_t>(nRank, 1)) - 1];
}

void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
}

// 8 tab groups on the four sides and beside each other, 20 panes in all.
void BuildLayout(CQKVDockingPaneManager& m)
{
    const int arSides[] = {qkvDockLeftOf, qkvDockRightOf, qkvDockTopOf, qkvDockBottomOf};
    int nID = 1;
    std::vector<CQKVDockingPane*> arGroups;
    for (int i = 0; i < 8; i++)
    {
        CQKVDockingPane* pNeighbour = i < 4 ? NULL : arGroups[i - 4];
        arGroups.push_back(m.CreatePane(nID++, CRect(0, 0, 160, 120), arSides[i % 4], pNeighbour));
    }
    while (nID <= 20)
    {
        CQKVDockingPane* pPane = m.CreatePane(nID, CRect(0, 0, 160, 120), qkvDockBottomOf, arGroups[nID % 8]);
        m.AttachPane(pPane, arGroups[nID % 8]);
        nID++;
    }
}

// The 20 panes of BuildLayout with two groups floating, two hidden at the frame's edges and one in a side panel.
void BenchMixedLayout(int nRounds)
{
    CBenchFrame frame;
    if (!frame.CreateBench())
        return;
    CQKVDockingPaneManager& m = frame.m_manager;
    BuildLayout(m);
    frame.GiveChildren();
    frame.RecalcLayout();
    Pump();
    m.FloatPane(m.FindPane(1)->GetContainer(), CRect(300, 200, 560, 420));
    m.FloatPane(m.FindPane(2)->GetContainer(), CRect(620, 240, 880, 460));
    m.HidePane(m.FindPane(3));
    m.HidePane(m.FindPane(4));
    m.DockSidePanel(m.FindPane(5)->GetContainer(), qkvDockRightOf, CRect(0, 20, 200, 300));
    frame.RecalcLayout();
    Pump();

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        m.SaveState(&px);
    }
    const UINT nBytes = (UINT)file.GetLength();
    std::vector<BYTE> bytes(nBytes);
    file.SeekToBegin();
    file.Read(bytes.data(), nBytes);

    std::vector<double> arLoad, arTearDown;
    for (int nRound = 0; nRound <= nRounds; nRound++)
    {
        // The old layout goes first (under Wine without a window manager, destroying a shown top-level window
        // waits for the display, about 2 s a floating frame): timed apart.
        double tTear = Now();
        m.SetLayout(m.CreateLayout());
        Pump();
        if (nRound > 0)
            arTearDown.push_back(Now() - tTear);
        double t0 = Now();
        {
            CMemFile in(bytes.data(), nBytes);
            CArchive ar(&in, CArchive::load);
            CQKVPropExchangeArchive px(ar);
            if (!m.LoadState(&px))
            {
                printf("the mixed layout did not load\n");
                return;
            }
        }
        frame.RecalcLayout();
        Pump();
        if (nRound > 0)
            arLoad.push_back(Now() - t0);
    }
    int nFrames = 0, nPanels = 0, nSide = 0;
    POSITION pos = m.GetNodeList().GetHeadPosition();
    while (pos)
    {
        int nType = m.GetNodeList().GetNext(pos)->GetType();
        nFrames += nType == qkvPaneTypeMiniWnd;
        nPanels += nType == qkvPaneTypeAutoHidePanel;
        nSide += nType == qkvPaneTypeSidePanel;
    }
    double dLoad = Median(arLoad);
    printf("load 20 panes with %d floating frames, %d auto-hide panels and %d side panel, lay out: %.2f ms "
           "(target 100 ms) %s; the old layout's release before it: %.2f ms\n",
           nFrames, nPanels, nSide, dLoad * 1000, Verdict(dLoad, 0.100), Median(arTearDown) * 1000);

    // Where a load's time goes: more loads with a sampler (not their releases). Each window made, placed,
    // painted or registered as a drop target is a number of calls into Wine's server and the display.
    CBenchSampler sampler;
    sampler.SetActive(false);
    const int nSampled = std::min(nRounds, 5);
    for (int nRound = 0; nRound < nSampled; nRound++)
    {
        m.SetLayout(m.CreateLayout());
        Pump();
        sampler.SetActive(true);
        CMemFile in(bytes.data(), nBytes);
        CArchive ar(&in, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        m.LoadState(&px);
        frame.RecalcLayout();
        Pump();
        sampler.SetActive(false);
    }
    sampler.Stop();
    printf("  where a load's time goes, %d more loads sampled: %s\n", nSampled, sampler.Describe().c_str());
}

// A translucent drag with stickers over 12 groups: the dragged group crosses every other one, its middle (the
// cross), its arrows and the gaps between the groups.
void BenchStickerDrag(int nRounds)
{
    CBenchFrame frame;
    if (!frame.CreateBench())
        return;
    CQKVDockingPaneManager& m = frame.m_manager;
    std::vector<CQKVDockingPane*> arPanes;
    const int arSides[] = {qkvDockLeftOf, qkvDockRightOf, qkvDockTopOf, qkvDockBottomOf};
    for (int i = 0; i < 12; i++)
        arPanes.push_back(m.CreatePane(i + 1, CRect(0, 0, 150, 110), arSides[i % 4], i < 4 ? NULL : arPanes[i - 4]));
    frame.GiveChildren();
    frame.RecalcLayout();
    Pump();
    m.SetAlphaDockingContext(TRUE);
    m.SetShowDockingContextStickers(TRUE);
    CQKVDockingPaneContext& context = *m.GetDockingContext();
    CQKVDockingPaneBase* pDragged = arPanes[0]->GetContainer();

    std::vector<double> arMove, arRegion, arDragWorst;
    std::vector<double> arKindMove[4], arKindPaint[4];   // by kind of move (the points below), medians printed
    double dWorst = 0, dFirst = 0;
    for (int nRound = 0; nRound <= nRounds; nRound++)
    {
        CRect rcDragged = pDragged->GetWindowRect();
        if (!context.InitDrag(pDragged, rcDragged.TopLeft() + CPoint(20, 5), rcDragged))
            return;
        context.InitLoop();
        double dDragWorst = 0;
        for (size_t i = 1; i < arPanes.size(); i++)
        {
            CRect rc = arPanes[i]->GetContainer()->GetWindowRect();
            CPoint arPoints[] = {rc.CenterPoint(), rc.CenterPoint() + CPoint(0, 34), rc.CenterPoint() + CPoint(-34, 0),
                                 CPoint(rc.right + 2, rc.CenterPoint().y)};
            for (int nKind = 0; nKind < 4; nKind++)
            {
                CPoint pt = arPoints[nKind];
                double t0 = Now();
                context.Move(pt.x, pt.y);
                double tMoved = Now();
                Pump();
                double tPainted = Now();
                double dMove = tPainted - t0;
                if (nRound == 0)
                    continue;
                if (i == 1 && nKind == 0)
                {
                    dFirst = std::max(dFirst, dMove);
                    continue;
                }
                arMove.push_back(dMove);
                arKindMove[nKind].push_back(tMoved - t0);
                arKindPaint[nKind].push_back(tPainted - tMoved);
                dWorst = std::max(dWorst, dMove);
                dDragWorst = std::max(dDragWorst, dMove);
            }
        }
        if (nRound > 0)
            arDragWorst.push_back(dDragWorst);
        // The drag's end drops every cached region, so the next build starts from the picture.
        context.EndDrag(FALSE);
        double t0 = Now();
        context.GetStickerRegion(qkvStickerCross | qkvStickerCenter | 0x0F);
        if (nRound > 0)
            arRegion.push_back(Now() - t0);
        context.EndDrag(FALSE);
        Pump();
    }
    double dMove = Median(arMove), dRegion = Median(arRegion), dDragWorst = Median(arDragWorst);
    printf("translucent drag with stickers over 12 groups, one move: %.2f ms (target 16 ms) %s; the worst of a drag, "
           "median of %zu drags: %.2f ms %s (worst of all %.2f ms); the first move of a drag (its windows made): %.2f ms\n",
           dMove * 1000, Verdict(dMove, 0.016), arDragWorst.size(), dDragWorst * 1000, Verdict(dDragWorst, 0.016),
           dWorst * 1000, dFirst * 1000);
    size_t nOver = std::count_if(arMove.begin(), arMove.end(), [](double d) { return d > 0.016; });
    printf("  the %zu moves: best %.2f ms, median %.2f ms, 95th percentile %.2f ms, worst %.2f ms; over 16 ms: %zu\n",
           arMove.size(), Percentile(arMove, 0) * 1000, dMove * 1000, Percentile(arMove, 0.95) * 1000, dWorst * 1000,
           nOver);
    // Each kind of move apart, split into the move itself and the paint that follows it.
    static const char* const s_apszKinds[4] = {"onto a new group (the cross comes)", "onto its bottom arrow",
                                                "onto its left arrow", "beside the group"};
    for (int k = 0; k < 4; k++)
        printf("  %s: the move %.2f ms (worst %.2f), the paint after it %.2f ms (worst %.2f)\n", s_apszKinds[k],
               Median(arKindMove[k]) * 1000, Percentile(arKindMove[k], 1) * 1000, Median(arKindPaint[k]) * 1000,
               Percentile(arKindPaint[k], 1) * 1000);
    printf("sticker cross region: %.2f ms (target 5 ms) %s\n", dRegion * 1000, Verdict(dRegion, 0.005));
}

// The 20 panes in 8 groups: loaded, laid out after a resize, and a splitter dragged live.
int BenchLayout(int nRounds)
{
    CBenchFrame frame;
    if (!frame.CreateBench())
    {
        printf("no frame\n");
        return 1;
    }
    BuildLayout(frame.m_manager);
    frame.GiveChildren();
    frame.RecalcLayout();
    Pump();

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        frame.m_manager.SaveState(&px);
    }
    const UINT nBytes = (UINT)file.GetLength();
    std::vector<BYTE> bytes(nBytes);
    file.SeekToBegin();
    file.Read(bytes.data(), nBytes);

    std::vector<double> arLoad, arResize, arMove, arStep, arStepAll;
    for (int nRound = 0; nRound <= nRounds; nRound++)
    {
        double t0 = Now();
        {
            CMemFile in(bytes.data(), nBytes);
            CArchive ar(&in, CArchive::load);
            CQKVPropExchangeArchive px(ar);
            if (!frame.m_manager.LoadState(&px))
            {
                printf("the layout did not load\n");
                return 1;
            }
        }
        frame.RecalcLayout();
        double t1 = Now();
        Pump();

        // The frame lays itself out when it is resized; the figure is the layout of the new size.
        double tMove = Now();
        int cx = nRound % 2 ? 1200 : 1100;
        frame.SetWindowPos(NULL, 0, 0, cx, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        double t2 = Now();
        frame.RecalcLayout();
        double t3 = Now();
        Pump();

        // The first splitter with a bar: a step of its drag.
        CQKVDockingPaneSplitterContainer* pSplitter = NULL;
        POSITION pos = frame.m_manager.GetNodeList().GetHeadPosition();
        while (pos && pSplitter == NULL)
        {
            CQKVDockingPaneSplitterContainer* p =
                CQKVDockingPaneSplitterContainer::FromNode(frame.m_manager.GetNodeList().GetNext(pos));
            if (p && !p->GetSplitters().IsEmpty())
                pSplitter = p;
        }

        if (pSplitter)
        {
            CQKVDockingPaneSplitterWnd* pBar = pSplitter->GetSplitters().GetHead();
            CRect rcBar;
            pBar->GetWindowRect(&rcBar);
            for (int i = 1; i <= 10; i++)
            {
                double t4 = Now();
                pBar->ApplyPosition(rcBar.left + (i % 2 ? 10 : -10));
                frame.m_manager.RecalcFrameLayout(pSplitter, FALSE);
                // What the live loop paints: the windows that the step made invalid.
                frame.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
                double t5 = Now();
                frame.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                if (nRound > 0)
                {
                    arStep.push_back(t5 - t4);
                    arStepAll.push_back(Now() - t4);
                }
            }
        }
        if (nRound > 0)
        {
            arLoad.push_back(t1 - t0);
            arResize.push_back(t3 - t2);
            arMove.push_back(t2 - tMove);
        }
    }
    double dLoad = Median(arLoad), dResize = Median(arResize), dMove = Median(arMove), dStep = Median(arStep);
    printf("load 20 panes in 8 groups and lay out: %.2f ms (target 50 ms) %s\n", dLoad * 1000, Verdict(dLoad, 0.050));
    printf("layout after a frame resize: %.2f ms (target 5 ms) %s; the system's resize itself: %.2f ms\n",
           dResize * 1000, Verdict(dResize, 0.005), dMove * 1000);
    if (dStep == 0)
        printf("live splitter step: no bar to drag\n");
    else
        printf("live splitter step: %.2f ms (target 16 ms) %s; with the whole frame repainted as well: %.2f ms\n",
               dStep * 1000, Verdict(dStep, 0.016), Median(arStepAll) * 1000);
    return 0;
}
}   // namespace

int main(int argc, char** argv)
{
    int nRounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const char* pszOnly = argc > 2 ? argv[2] : "";
    BOOL bAll = *pszOnly == 0;
    int nResult = 0;
    if (bAll || strcmp(pszOnly, "layout") == 0)
        nResult = BenchLayout(nRounds);
    if (bAll || strcmp(pszOnly, "stickers") == 0)
        BenchStickerDrag(nRounds);
    if (bAll || strcmp(pszOnly, "mixed") == 0)
        BenchMixedLayout(nRounds);
    return BenchExitStatus(nResult);
}
