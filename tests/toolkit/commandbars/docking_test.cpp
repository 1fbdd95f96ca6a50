// Tool bars in the dock bars: rows that wrap their rightmost bar when too narrow and take it back, the
// earlier entry keeping its place, the 20-pixel docking margin, the drag loop (floating, Escape, bars that
// may not float), docking back by double click and keeping a floating bar on screen; resizing a floating bar,
// stretched and filling bars, rows of the side dock bars, and a layout that moves nothing asking for no paint.
#include <gtest/gtest.h>

#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/bars/QKVReBar.h"
#include "commandbars/commandbars_test_support.h"

using cbtest::CTestSite;

namespace
{
// Stands in for the ribbon: a menu bar of the ribbon's type that fills its row.
class CRibbonLikeBar : public CQKVMenuBar
{
    DECLARE_DYNCREATE(CRibbonLikeBar)
public:
    CRibbonLikeBar() { m_barType = qkvBarTypeRibbon; }
    virtual void SelectNextTab(BOOL bForward) override { m_tabSteps.push_back(bForward ? +1 : -1); }
    std::vector<int> m_tabSteps;
};
IMPLEMENT_DYNCREATE(CRibbonLikeBar, CQKVMenuBar)

struct DockingFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;
    CQKVDockBar* pTop = NULL;

    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(40, 40, 640, 440)));
        pCommandBars = site.m_pCommandBars;
        pTop = pCommandBars->GetDockBar(qkvBarTop);
    }
    void TearDown() override
    {
        if (::GetCapture())
            ::ReleaseCapture();
    }

    // A bar of caption buttons that wraps as a whole (no hiding of what does not fit).
    CQKVToolBar* AddBar(LPCTSTR lpszTitle, int nButtons)
    {
        CQKVToolBar* pBar = pCommandBars->AddToolBar(lpszTitle, qkvBarTop);
        pBar->ShowExpandButton(FALSE);
        pBar->SetFlags(0, qkvFlagHideWrap);
        for (int i = 0; i < nButtons; i++)
        {
            CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, 100 + i);
            pControl->SetCaption(_T("Item"));
            pControl->SetStyle(qkvStyleCaptionOnly);
        }
        site.Layout();
        return pBar;
    }
    // The bar's rectangle in the top dock bar's client coordinates.
    CRect InTop(CWnd* pBar)
    {
        CRect rc;
        pBar->GetWindowRect(&rc);
        pTop->ScreenToClient(&rc);
        return rc;
    }
    // Docks pBar into the first row of the top dock bar with its left edge at x.
    void DockInFirstRow(CQKVToolBar* pBar, int x)
    {
        CRect rc;
        pBar->GetWindowRect(&rc);
        CRect rcTop;
        pTop->GetWindowRect(&rcTop);
        rc.OffsetRect(rcTop.left + x - rc.left, rcTop.top + 2 - rc.top);
        ASSERT_TRUE(pCommandBars->DockCommandBar(pBar, rc, pTop));
        site.Layout();
    }
    void SetSiteWidth(int cx)
    {
        site.SetWindowPos(NULL, 0, 0, cx, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        site.Layout();
    }
    int TopHeight()
    {
        CRect rc;
        pTop->GetWindowRect(&rc);
        return rc.Height();
    }
};

// Runs a drag of pBar from its gripper (or, with a hit-test code, a resize from ptStart), moving the cursor
// through the points (screen coordinates) and then sending the last key (VK_ESCAPE) or releasing the button (0).
void Drag(CQKVToolBar* pBar, const std::vector<CPoint>& points, UINT nEndKey, int nResizeCode = 0,
          CPoint ptStart = CPoint())
{
    static std::vector<CPoint> s_points;
    static size_t s_nStep;
    static HWND s_hBar;
    static UINT s_nEndKey;
    s_points = points;
    s_nStep = 0;
    s_hBar = pBar->m_hWnd;
    s_nEndKey = nEndKey;
    struct Steps
    {
        static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
        {
            if (s_nStep < s_points.size())
            {
                ::SetCursorPos(s_points[s_nStep].x, s_points[s_nStep].y);
                ::PostMessage(s_hBar, WM_MOUSEMOVE, 0, 0);
            }
            else if (s_nStep == s_points.size())
            {
                if (s_nEndKey)
                    ::PostMessage(s_hBar, WM_KEYDOWN, s_nEndKey, 0);
                else
                    ::PostMessage(s_hBar, WM_LBUTTONUP, 0, 0);
            }
            else if (::GetCapture())
            {
                ::ReleaseCapture();   // a loop that missed its end must not hang the tests
            }
            s_nStep++;
        }
    };
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 15, &Steps::OnTimer);
    if (nResizeCode == 0)
    {
        CRect rc;
        pBar->GetWindowRect(&rc);
        ptStart = CPoint(rc.left + 4, rc.top + rc.Height() / 2);
    }
    ::SetCursorPos(ptStart.x, ptStart.y);
    if (nResizeCode)
        pBar->GetDockContext()->StartResize(nResizeCode, ptStart);
    else
        pBar->GetDockContext()->StartDrag(ptStart);
    ::KillTimer(NULL, nTimer);
    EXPECT_LE(s_nStep, s_points.size() + 1) << "the loop ended by its key or button";
}
} // namespace

TEST_F(DockingFixture, TheRightmostBarWrapsWhenTheRowIsTooShortAndComesBack)
{
    CQKVToolBar* pA = AddBar(_T("A"), 3);
    CQKVToolBar* pB = AddBar(_T("B"), 3);
    CQKVToolBar* pC = AddBar(_T("C"), 3);
    EXPECT_EQ(3, TopHeight() / InTop(pA).Height()) << "each bar docked without a place starts a row";
    DockInFirstRow(pB, 200);
    DockInFirstRow(pC, 400);
    int nRow = InTop(pA).Height();
    ASSERT_GT(nRow, 0);
    EXPECT_EQ(nRow, TopHeight()) << "one row";
    EXPECT_EQ(CPoint(0, 0), InTop(pA).TopLeft());
    EXPECT_EQ(CPoint(200, 0), InTop(pB).TopLeft());
    EXPECT_EQ(CPoint(400, 0), InTop(pC).TopLeft());

    // Narrower: the bars slide left against the end first.
    int cxAll = InTop(pA).Width() + InTop(pB).Width() + InTop(pC).Width();
    SetSiteWidth(cxAll + 10);
    EXPECT_EQ(nRow, TopHeight());
    EXPECT_EQ(cxAll + 10, InTop(pC).right) << "the last bar ends at the row's end";
    EXPECT_GE(InTop(pB).left, InTop(pA).right);
    EXPECT_GE(InTop(pC).left, InTop(pB).right);

    // Too narrow for all three: the rightmost goes to a row below, the others stay.
    SetSiteWidth(cxAll - 10);
    EXPECT_EQ(2 * nRow, TopHeight());
    EXPECT_EQ(0, InTop(pA).top);
    EXPECT_EQ(0, InTop(pB).top);
    EXPECT_EQ(nRow, InTop(pC).top);
    EXPECT_EQ(3, pTop->GetBarCount());

    // Wide again: it comes back to its remembered place.
    SetSiteWidth(600);
    EXPECT_EQ(nRow, TopHeight());
    EXPECT_EQ(CPoint(400, 0), InTop(pC).TopLeft());
}

TEST_F(DockingFixture, TheEarlierEntryKeepsItsPlace)
{
    CQKVToolBar* pA = AddBar(_T("A"), 2);
    CQKVToolBar* pB = AddBar(_T("B"), 2);
    DockInFirstRow(pA, 50);
    DockInFirstRow(pB, 50);
    // A bar joins its row at the start of the row's entries: B is now the earlier entry.
    const CArray<CQKVToolBar*, CQKVToolBar*>& entries = pTop->GetEntries();
    ASSERT_LT(pTop->FindBar(pB), pTop->FindBar(pA));
    EXPECT_EQ(NULL, entries[pTop->FindBar(pB) - 1]) << "both in one row";
    EXPECT_EQ(pTop->FindBar(pB) + 1, pTop->FindBar(pA));
    EXPECT_EQ(50, InTop(pB).left);
    EXPECT_EQ(InTop(pB).right, InTop(pA).left) << "the later entry moves right";
    EXPECT_EQ(InTop(pA).top, InTop(pB).top);
}

TEST_F(DockingFixture, ABarDocksWithinTwentyPixelsOfADockBar)
{
    AddBar(_T("A"), 2);
    CRect rcTop;
    pTop->GetWindowRect(&rcTop);
    CQKVDockBar* pLeft = pCommandBars->GetDockBar(qkvBarLeft);
    CRect rcLeft;
    pLeft->GetWindowRect(&rcLeft);
    int x = rcTop.CenterPoint().x;
    struct Case
    {
        CPoint pt;
        CQKVDockBar* pPreferred;
        CQKVDockBar* pExpected;
    } cases[] = {
        {CPoint(x, rcTop.top - 19), NULL, pTop},
        {CPoint(x, rcTop.top - 20), NULL, NULL},
        {CPoint(x, rcTop.bottom + 19), NULL, pTop},
        {CPoint(x, rcTop.bottom + 20), NULL, NULL},
        {CPoint(rcTop.right + 19, rcTop.top + 1), NULL, pTop},
        {CPoint(rcTop.right + 20, rcTop.top + 1), NULL, NULL},
        // Near two dock bars: the preferred one first, else the top one before the left one.
        {CPoint(rcLeft.left + 2, rcTop.bottom + 2), NULL, pTop},
        {CPoint(rcLeft.left + 2, rcTop.bottom + 2), pLeft, pLeft},
        {CPoint(rcLeft.left + 2, rcLeft.CenterPoint().y), pTop, pLeft},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(c.pExpected, pCommandBars->CanDock(c.pt, c.pPreferred));
    }
}

TEST_F(DockingFixture, DraggingAwayFloatsAndEscapeKeepsThePlaceReached)
{
    CQKVToolBar* pA = AddBar(_T("A"), 3);
    CRect rcSite;
    site.GetWindowRect(&rcSite);
    CPoint ptMiddle = rcSite.CenterPoint();
    Drag(pA, {ptMiddle + CPoint(-5, 0), ptMiddle}, VK_ESCAPE);
    EXPECT_EQ(qkvBarFloating, pA->GetPosition());
    EXPECT_EQ(nullptr, pA->GetDockBar());
    EXPECT_EQ(NULL, ::GetCapture());
    CRect rcFloat;
    pA->GetWindowRect(&rcFloat);
    EXPECT_TRUE(rcFloat.PtInRect(ptMiddle)) << "the floating bar holds the cursor";
    EXPECT_TRUE(pA->IsWindowVisible());
    EXPECT_EQ(0, TopHeight()) << "the empty dock bar takes no room";
    EXPECT_TRUE(pCommandBars->GetCommandBarsOptions()->bDirtyState);
    EXPECT_EQ(rcFloat.TopLeft(), pA->GetDockContext()->m_ptMRUFloatPos);
    EXPECT_EQ(qkvBarTop, pA->GetDockContext()->m_uMRUDockPosition) << "a double click docks it back there";

    // Back to the top dock bar by double click; then floating again only with the option.
    EXPECT_TRUE(pA->GetDockContext()->ToggleDocking());
    EXPECT_EQ(pTop, pA->GetDockBar());
    EXPECT_GT(TopHeight(), 0);
    EXPECT_FALSE(pA->GetDockContext()->ToggleDocking()) << "DblClickFloat is off";
    pCommandBars->GetCommandBarsOptions()->bDblClickFloat = TRUE;
    EXPECT_TRUE(pA->GetDockContext()->ToggleDocking());
    EXPECT_EQ(qkvBarFloating, pA->GetPosition());
    pA->GetWindowRect(&rcFloat);
    EXPECT_EQ(pA->GetDockContext()->m_ptMRUFloatPos, rcFloat.TopLeft());
}

TEST_F(DockingFixture, ABarThatMayNotFloatStaysDockedAndDragsToAnotherSide)
{
    CQKVToolBar* pA = AddBar(_T("A"), 3);
    pA->SetFlags(0, qkvFlagFloating);
    CRect rcSite;
    site.GetWindowRect(&rcSite);
    Drag(pA, {rcSite.CenterPoint()}, VK_ESCAPE);
    EXPECT_EQ(pTop, pA->GetDockBar());
    EXPECT_EQ(CPoint(0, 0), InTop(pA).TopLeft());

    // Down to the bottom edge and let go: it docks in the bottom dock bar.
    CQKVDockBar* pBottom = pCommandBars->GetDockBar(qkvBarBottom);
    CRect rcBottom;
    pBottom->GetWindowRect(&rcBottom);
    Drag(pA, {rcSite.CenterPoint(), CPoint(rcSite.CenterPoint().x, rcBottom.top - 5)}, 0);
    EXPECT_EQ(pBottom, pA->GetDockBar());
    EXPECT_EQ(qkvBarBottom, pA->GetPosition());
    EXPECT_EQ(0, TopHeight());
    pBottom->GetWindowRect(&rcBottom);
    CRect rcBar;
    pA->GetWindowRect(&rcBar);
    EXPECT_EQ(rcSite.bottom, rcBottom.bottom);
    EXPECT_EQ(rcBottom.top, rcBar.top);

    // A bar that may not dock at the bottom stays where it is.
    pA->SetFlags(0, qkvFlagAlignTop | qkvFlagAlignBottom);
    Drag(pA, {CPoint(rcSite.CenterPoint().x, rcSite.top + 2)}, 0);
    EXPECT_EQ(pBottom, pA->GetDockBar());
}

TEST_F(DockingFixture, ToolBarsBecomeBandsOfTheSiteReBar)
{
    CQKVToolBar* pA = AddBar(_T("A"), 3);
    pA->SetBarID(77);
    EXPECT_FALSE(pCommandBars->AddToReBar(pA)) << "the site has no rebar";
    EXPECT_EQ(pTop, pA->GetDockBar());

    CQKVReBar reBar;
    ASSERT_TRUE(reBar.Create(&site));
    ASSERT_TRUE(pCommandBars->AddToReBar(pA));
    EXPECT_EQ(nullptr, pA->GetDockBar());
    EXPECT_EQ(-1, pTop->FindBar(pA));
    EXPECT_FALSE(pA->IsShowGripper()) << "the band has the gripper";
    EXPECT_EQ(reBar.m_hWnd, ::GetParent(pA->m_hWnd));
    ASSERT_EQ(1u, reBar.GetReBarCtrl().GetBandCount());
    REBARBANDINFO rbbi = {};
    rbbi.cbSize = sizeof(rbbi);
    rbbi.fMask = RBBIM_ID | RBBIM_STYLE | RBBIM_CHILDSIZE;
    ASSERT_TRUE(reBar.GetReBarCtrl().GetBandInfo(0, &rbbi));
    EXPECT_EQ(77u, rbbi.wID);
    EXPECT_EQ((UINT)(RBBS_BREAK | RBBS_GRIPPERALWAYS), rbbi.fStyle & (RBBS_BREAK | RBBS_GRIPPERALWAYS));
    CRect rcBar;
    pA->GetWindowRect(&rcBar);
    EXPECT_EQ((UINT)rcBar.Height(), rbbi.cyMinChild) << "the band is the bar's docking size";
    EXPECT_EQ(0, reBar.FindBand(pA));
    EXPECT_EQ(pA, reBar.GetBandToolBar(0));
    EXPECT_EQ(nullptr, reBar.GetBandToolBar(1));

    // A custom bar goes to the rebar at once; removing a bar deletes its band.
    CQKVToolBar* pCustom = pCommandBars->AddCustomBar(_T("Custom"), 400);
    ASSERT_NE(nullptr, pCustom);
    EXPECT_EQ(1, reBar.FindBand(pCustom));
    pCommandBars->Remove(pA);
    EXPECT_EQ(1u, reBar.GetReBarCtrl().GetBandCount());
    EXPECT_EQ(0, reBar.FindBand(pCustom));
    pCommandBars->Remove(pCustom);
    EXPECT_EQ(0u, reBar.GetReBarCtrl().GetBandCount());
}

TEST(DockContext, AFloatingBarKeepsTenPixelsOnScreen)
{
    const CRect rcWork(0, 0, 800, 600);
    struct Case
    {
        CRect rc;
        CRect rcExpected;
    } cases[] = {
        {CRect(100, 100, 200, 140), CRect(100, 100, 200, 140)},   // inside: unchanged
        {CRect(100, 595, 200, 635), CRect(100, 590, 200, 630)},   // below the bottom
        {CRect(100, -50, 200, -10), CRect(100, -30, 200, 10)},    // above the top
        {CRect(795, 100, 895, 140), CRect(790, 100, 890, 140)},   // past the right edge
        {CRect(-120, 100, -20, 140), CRect(-90, 100, 10, 140)},   // past the left edge
        {CRect(790, 590, 890, 630), CRect(790, 590, 890, 630)},   // exactly 10 pixels left: unchanged
        {CRect(-500, -500, -400, -460), CRect(-90, -30, 10, 10)}, // off both ways
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        CRect rc = c.rc;
        CQKVDockContext::KeepOnScreen(rc, rcWork);
        EXPECT_EQ(c.rcExpected, rc);
    }
}

TEST_F(DockingFixture, ARibbonKeepsTheFirstRowAndTheTopDockBarLetsClicksThrough)
{
    auto hitTest = [&](int nPosition) {
        CQKVDockBar* pDock = pCommandBars->GetDockBar(nPosition);
        CRect rc;
        pDock->GetWindowRect(&rc);
        return pDock->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.left + 1, rc.top + 1));
    };
    EXPECT_NE(HTTRANSPARENT, hitTest(qkvBarTop)) << "no ribbon";
    CQKVToolBar* pRibbon = pCommandBars->AddToolBar(_T("Ribbon"), qkvBarTop, RUNTIME_CLASS(CRibbonLikeBar));
    ASSERT_NE(nullptr, pRibbon);
    pRibbon->SetBarID(QKV_ID_MENUBAR);
    pRibbon->SetFlags(qkvFlagStretched);
    pRibbon->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("Home"));
    CQKVToolBar* pBar = AddBar(_T("Tools"), 2);
    ASSERT_EQ(pRibbon, pTop->GetDockedRibbon());
    // The tool bar dropped over the ribbon goes to the row below it.
    CRect rcRibbon = InTop(pRibbon);
    DockInFirstRow(pBar, rcRibbon.left + 20);
    std::vector<CQKVToolBar*> entries;
    for (int i = 0; i < pTop->GetEntries().GetSize(); i++)
        entries.push_back(pTop->GetEntries()[i]);
    EXPECT_EQ(std::vector<CQKVToolBar*>({NULL, pRibbon, NULL, pBar, NULL}), entries);
    EXPECT_GE(InTop(pBar).top, InTop(pRibbon).bottom);

    EXPECT_EQ(HTTRANSPARENT, hitTest(qkvBarTop));
    for (int nPosition : {qkvBarBottom, qkvBarLeft, qkvBarRight})
        EXPECT_NE(HTTRANSPARENT, hitTest(nPosition)) << nPosition;
    // A ribbon in another dock bar leaves the top one as it was.
    ASSERT_TRUE(pCommandBars->DockCommandBar(pRibbon, qkvBarBottom));
    site.Layout();
    EXPECT_EQ(HTCLIENT, hitTest(qkvBarTop));
}

TEST_F(DockingFixture, TheWheelOverTheRibbonMovesBetweenItsTabs)
{
    auto* pRibbon = static_cast<CRibbonLikeBar*>(
        pCommandBars->AddToolBar(_T("Ribbon"), qkvBarTop, RUNTIME_CLASS(CRibbonLikeBar)));
    ASSERT_NE(nullptr, pRibbon);
    pRibbon->SetBarID(QKV_ID_MENUBAR);
    pRibbon->GetControls()->Add(qkvControlTypeButton, 1)->SetCaption(_T("Home"));
    site.Layout();
    CRect rcRibbon, rcSite;
    pRibbon->GetWindowRect(&rcRibbon);
    site.GetWindowRect(&rcSite);
    auto wheel = [&](CPoint pt, short nDelta) {
        MSG msg = {site.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)nDelta), MAKELPARAM(pt.x, pt.y)};
        return pCommandBars->PreTranslateFrameMessage(&msg);
    };
    EXPECT_TRUE(wheel(rcRibbon.CenterPoint(), -WHEEL_DELTA)) << "towards the user";
    EXPECT_TRUE(wheel(rcRibbon.CenterPoint(), WHEEL_DELTA));
    EXPECT_FALSE(wheel(CPoint(rcSite.CenterPoint().x, rcSite.bottom - 5), -WHEEL_DELTA)) << "over the view";
    EXPECT_EQ(std::vector<int>({+1, -1}), pRibbon->m_tabSteps);
}

TEST_F(DockingFixture, AFloatingBarResizedByAnEdgeRewrapsAndKeepsTheOppositeEdge)
{
    struct Case
    {
        int nCode;
        CPoint ptMove;   // from the edge's middle
    } cases[] = {{HTRIGHT, CPoint(-120, 0)}, {HTTOP, CPoint(0, -60)}};
    CQKVToolBar* pA = AddBar(_T("A"), 8);
    ASSERT_TRUE(pCommandBars->FloatCommandBar(pA));
    pA->SetWindowPos(NULL, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);   // room above it
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCode);
        CRect rcBefore;
        pA->GetWindowRect(&rcBefore);
        CPoint ptEdge = c.nCode == HTRIGHT ? CPoint(rcBefore.right - 1, rcBefore.CenterPoint().y)
                                           : CPoint(rcBefore.CenterPoint().x, rcBefore.top + 1);
        Drag(pA, {ptEdge + CPoint(c.ptMove.x / 2, c.ptMove.y / 2), ptEdge + c.ptMove}, 0, c.nCode, ptEdge);
        CRect rcAfter;
        pA->GetWindowRect(&rcAfter);
        EXPECT_LT(rcAfter.Width(), rcBefore.Width());
        EXPECT_GT(rcAfter.Height(), rcBefore.Height()) << "more rows";
        EXPECT_EQ(rcBefore.left, rcAfter.left);
        if (c.nCode == HTRIGHT)
            EXPECT_EQ(rcBefore.top, rcAfter.top);
        else
            EXPECT_EQ(rcBefore.bottom, rcAfter.bottom) << "the top edge moves, the bottom stays";
        EXPECT_EQ(rcAfter.Width(), pA->GetWidth()) << "the width is remembered";
    }
}

TEST_F(DockingFixture, AStretchedBarTakesARowOfItsOwnAndAFillingBarReachesItsNeighbour)
{
    CQKVToolBar* pA = AddBar(_T("A"), 2);
    CQKVToolBar* pStretched = AddBar(_T("S"), 2);
    CQKVToolBar* pB = AddBar(_T("B"), 2);
    DockInFirstRow(pA, 0);
    DockInFirstRow(pB, 300);
    ASSERT_EQ(InTop(pA).top, InTop(pB).top);
    pStretched->SetFlags(qkvFlagStretched);
    DockInFirstRow(pStretched, 150);
    CRect rcTop;
    pTop->GetClientRect(&rcTop);
    CRect rcA = InTop(pA), rcS = InTop(pStretched), rcB = InTop(pB);
    EXPECT_NE(rcS.top, rcA.top);
    EXPECT_NE(rcS.top, rcB.top);
    EXPECT_FALSE(CRect().IntersectRect(rcS, rcA) || CRect().IntersectRect(rcS, rcB)) << "its own row";
    EXPECT_EQ(rcTop.Width(), rcS.Width()) << "stretched across the dock bar";
    const CArray<CQKVToolBar*, CQKVToolBar*>& entries = pTop->GetEntries();
    int nEntry = pTop->FindBar(pStretched);
    ASSERT_GT(nEntry, 0);
    EXPECT_EQ(nullptr, entries[nEntry - 1]) << "a row break before it";
    EXPECT_TRUE(nEntry + 1 == entries.GetSize() || entries[nEntry + 1] == NULL) << "and after it";

    // A bar that fills its row reaches the next bar's left edge, or the end of the row.
    pCommandBars->Remove(pStretched);
    site.Layout();
    ASSERT_EQ(InTop(pA).top, InTop(pB).top);
    int nNatural = InTop(pA).Width();
    pA->SetFlags(qkvFlagStretchedShared);
    site.Layout();
    EXPECT_EQ(InTop(pB).left, InTop(pA).right);
    EXPECT_GT(InTop(pA).Width(), nNatural);
    pA->SetFlags(0, qkvFlagStretchedShared);
    pB->SetFlags(qkvFlagStretchedShared);
    site.Layout();
    EXPECT_EQ(nNatural, InTop(pA).Width());
    EXPECT_EQ(rcTop.right, InTop(pB).right);
}

TEST_F(DockingFixture, SideDockBarsLayTheirRowsOutAsColumns)
{
    for (int nPosition : {qkvBarLeft, qkvBarRight})
    {
        SCOPED_TRACE(nPosition);
        CQKVDockBar* pSide = pCommandBars->GetDockBar(nPosition);
        CQKVToolBar* pFirst = AddBar(_T("First"), 3);
        CQKVToolBar* pSecond = AddBar(_T("Second"), 3);
        ASSERT_TRUE(pCommandBars->DockCommandBar(pFirst, nPosition));
        ASSERT_TRUE(pCommandBars->DockCommandBar(pSecond, nPosition));
        site.Layout();
        CRect rc1, rc2, rcSide;
        pFirst->GetWindowRect(&rc1);
        pSecond->GetWindowRect(&rc2);
        pSide->GetWindowRect(&rcSide);
        EXPECT_GT(rc1.Height(), rc1.Width()) << "vertical";
        EXPECT_EQ(rc1.top, rc2.top);
        EXPECT_EQ(rc1.right, rc2.left) << "the second row is the next column";
        EXPECT_EQ(rc1.Width() + rc2.Width(), rcSide.Width());
        pCommandBars->Remove(pFirst);
        pCommandBars->Remove(pSecond);
        site.Layout();
    }
}

namespace
{
BOOL HasUpdate(CWnd* pWnd) { return ::GetUpdateRect(pWnd->GetSafeHwnd(), NULL, FALSE); }
} // namespace

// A layout that changes nothing leaves the dock bar and its bars as they were (nothing to paint again); one that
// moves a bar asks for the dock and the moved bar to be painted.
TEST_F(DockingFixture, OnlyALayoutThatMovesSomethingAsksForAPaint)
{
    CQKVToolBar* pA = AddBar(_T("A"), 3);
    CQKVToolBar* pB = AddBar(_T("B"), 3);
    DockInFirstRow(pB, 200);
    site.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_FALSE(HasUpdate(pTop) || HasUpdate(pA) || HasUpdate(pB)) << "all painted";

    site.Layout();
    EXPECT_FALSE(HasUpdate(pTop)) << "the same layout again";
    EXPECT_FALSE(HasUpdate(pA));
    EXPECT_FALSE(HasUpdate(pB));

    // Narrower than the row: B moves left against the row's end.
    CRect rcB = InTop(pB);
    site.SetWindowPos(NULL, 0, 0, rcB.right - 40, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    site.Layout();
    ASSERT_NE(rcB, InTop(pB));
    EXPECT_TRUE(HasUpdate(pTop));
    EXPECT_TRUE(HasUpdate(pB));
    site.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_FALSE(HasUpdate(pTop));
}
