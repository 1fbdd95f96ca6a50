// The docking context: where a drag would dock (edges of a group, of the client area and of the docking area,
// attaching on a caption, side docking), vetoes, Ctrl, panes that may not float, carrying the drop out, the
// outline regions, the translucent previews, sticky floating frames, and the real loop driven by the keyboard
// and by the mouse.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPaneContext.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"

#include "common/QKVColorManager.h"
#include "common/QKVImageManager.h"
#include "common/QKVMonitorHelper.h"

#include "QKVDockingPaneResource.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace docktest;

namespace
{
CRect WindowRect(CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
}

class ContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateHost(CRect(100, 100, 700, 500)));
        p1 = M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
        p1->SetTitle(_T("First"));
        p2 = M().CreatePane(2, CRect(0, 0, 200, 100), qkvDockRightOf);
        p2->SetTitle(_T("Second"));
        // Targets must be on screen; the frame is shown but never activated.
        m_frame.ShowWindow(SW_SHOWNOACTIVATE);
        m_frame.RecalcLayout();
        Pump();
    }
    void TearDown() override
    {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = 0;
        ::SetKeyboardState(keys);
        Pump();
    }
    static void Pump() { PumpMessages(); }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    CQKVDockingPaneContext& C() { return *M().GetDockingContext(); }
    static CQKVDockingPaneTabbedContainer* G(CQKVDockingPane* p)
    {
        return CQKVDockingPaneTabbedContainer::FromNode(p->GetContainer());
    }
    static CRect R(CQKVDockingPaneBase* pNode) { return pNode->GetWindowRect(); }
    // The translucent preview is shown and shows exactly the body and the tab (screen rectangles): its window's
    // region, placed where the window is.
    testing::AssertionResult PreviewShows(CRect rcBody, CRect rcTab = CRect(0, 0, 0, 0))
    {
        CWnd& wnd = C().GetPreviewWnd();
        if (!wnd.GetSafeHwnd() || !wnd.IsWindowVisible())
            return testing::AssertionFailure() << "no preview shown";
        CRgn rgnShown, rgnWanted, rgnTab;
        rgnShown.CreateRectRgn(0, 0, 0, 0);
        if (::GetWindowRgn(wnd.GetSafeHwnd(), rgnShown) == ERROR)
            return testing::AssertionFailure() << "the preview has no region";
        CRect rcWindow = WindowRect(&wnd);
        rgnShown.OffsetRgn(rcWindow.left, rcWindow.top);
        rgnWanted.CreateRectRgnIndirect(rcBody);
        rgnTab.CreateRectRgnIndirect(rcTab);
        rgnWanted.CombineRgn(&rgnWanted, &rgnTab, RGN_OR);
        if (!rgnShown.EqualRgn(&rgnWanted))
        {
            CRect rcBox;
            rgnShown.GetRgnBox(&rcBox);
            return testing::AssertionFailure() << "the preview shows " << rcBox.left << "," << rcBox.top << " - "
                                               << rcBox.right << "," << rcBox.bottom;
        }
        return testing::AssertionSuccess();
    }
    // The drag's sticker window.
    CQKVDockingPaneContextStickerWnd* W() { return C().GetStickerWnd(); }
    // What the stickers show: the cross's parts and the outer arrows; nothing when they show nothing.
    std::vector<UINT> Parts()
    {
        if (!C().AreStickersShown())
            return {};
        return {W()->m_nParts, W()->m_nOuterParts};
    }
    // Where an outer arrow belongs on the screen: 16 pixels in from its edge of the docking area, centred on it.
    CRect OuterPlace(UINT nPart)
    {
        CRect r = R(M().GetTopContainer());
        CSize sz = C().GetStickerSize(nPart);
        CPoint pt = nPart == qkvStickerTop      ? CPoint(r.CenterPoint().x - sz.cx / 2, r.top + 16)
                    : nPart == qkvStickerLeft   ? CPoint(r.left + 16, r.CenterPoint().y - sz.cy / 2)
                    : nPart == qkvStickerBottom ? CPoint(r.CenterPoint().x - sz.cx / 2, r.bottom - sz.cy - 16)
                                                : CPoint(r.right - sz.cx - 16, r.CenterPoint().y - sz.cy / 2);
        return CRect(pt, sz);
    }
    // Where the cross belongs: centred on the sticker rectangle.
    CRect CrossPlace()
    {
        CRect rc = C().GetStickerRect();
        CSize sz = C().GetStickerSize(qkvStickerCross);
        return CRect(CPoint((rc.left + rc.right) / 2 - sz.cx / 2, (rc.top + rc.bottom) / 2 - sz.cy / 2), sz);
    }
    // The screen rectangle of the cross's box (qkvStickerCross) or of an outer arrow's in the sticker window.
    CRect PartOnScreen(UINT nHit)
    {
        CRect rc = W()->GetPartRect(nHit);
        rc.OffsetRect(WindowRect(W()).TopLeft());
        return rc;
    }
    // What the sticker window shows, as a screen region: its window region placed where the window is.
    void ShownRegion(CRgn& rgn)
    {
        rgn.CreateRectRgn(0, 0, 0, 0);
        if (::GetWindowRgn(W()->GetSafeHwnd(), rgn) != ERROR)
        {
            CRect rc = WindowRect(W());
            rgn.OffsetRgn(rc.left, rc.top);
        }
    }
    // The shapes the sticker window must show for these parts (screen coordinates): the cross's at its place,
    // each outer arrow's at its place by the docking area.
    void WantedShapes(UINT nCross, UINT nOuter, CRgn& rgnWanted)
    {
        rgnWanted.CreateRectRgn(0, 0, 0, 0);
        auto Add = [&](UINT nShape, CPoint pt) {
            CRgn rgnPart;
            rgnPart.CreateRectRgn(0, 0, 0, 0);
            rgnPart.CopyRgn(C().GetStickerRegion(nShape));
            rgnPart.OffsetRgn(pt);
            rgnWanted.CombineRgn(&rgnWanted, &rgnPart, RGN_OR);
        };
        if (nCross)
            Add(nCross, CrossPlace().TopLeft());
        for (UINT nPart : {qkvStickerTop, qkvStickerLeft, qkvStickerBottom, qkvStickerRight})
            if (nOuter & nPart)
                Add(nPart, OuterPlace(nPart).TopLeft());
    }
    // The sticker window shows exactly these parts' shapes.
    testing::AssertionResult ShowsShapes(UINT nCross, UINT nOuter)
    {
        if (!W() || !W()->IsWindowVisible())
            return testing::AssertionFailure() << "no sticker window shown";
        CRgn rgnShown, rgnWanted;
        ShownRegion(rgnShown);
        WantedShapes(nCross, nOuter, rgnWanted);
        if (!rgnShown.EqualRgn(&rgnWanted))
            return testing::AssertionFailure() << "parts " << nCross << "/" << nOuter << ": another shape is shown";
        return testing::AssertionSuccess();
    }
    // The rectangle covers a whole work area (a top-most popup that does counts as a full-screen window).
    static bool CoversWorkArea(CRect rc)
    {
        CRect rcWork, rcBoth;
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
        rcBoth.UnionRect(rc, rcWork);
        return rcBoth == rc;
    }
    // The group's rectangle below its caption: where its edges are judged.
    static CRect Body(CQKVDockingPaneTabbedContainer* pGroup)
    {
        CRect rc = R(pGroup);
        pGroup->IsDockingHitArea(rc, CPoint(-10000, -10000));
        return rc;
    }
    // A drag of p2's group, pressed in its caption.
    void StartDrag()
    {
        CRect rc = R(G(p2));
        ASSERT_TRUE(C().InitDrag(G(p2), CPoint(rc.left + 20, rc.top + 5), rc));
    }
    void Veto(int nAction, int nDirection = -1)
    {
        m_frame.m_owner.Answer = [nAction, nDirection](WPARAM nCode, LPARAM lParam) -> LRESULT {
            QKV_DOCKINGPANE_ACTION* pAction = (QKV_DOCKINGPANE_ACTION*)lParam;
            if (nCode == QKV_DPN_ACTION && pAction->action == nAction &&
                (nDirection == -1 || pAction->dockDirection == nDirection))
                pAction->bCancel = TRUE;
            return 0;
        };
    }
    static void HoldControl(BOOL bDown)
    {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = bDown ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }

    CHostFrame m_frame;
    CQKVDockingPane* p1 = NULL;
    CQKVDockingPane* p2 = NULL;
};

enum Where
{
    kNone,
    kFirstGroup,
    kClient,
    kTop
};
}

TEST_F(ContextTest, FindsTheNearestEdgeOfAGroupTheClientAndTheDockingArea)
{
    CRect rcBody = Body(G(p1));
    CRect rcClient = R(M().GetClientPane());
    CRect rcTop = R(M().GetTopContainer());
    struct Case
    {
        const char* name;
        CPoint pt;
        Where target;
        int direction;
    } cases[] = {
        {"group top", CPoint(rcBody.CenterPoint().x, rcBody.top + 5), kFirstGroup, qkvDockTopOf},
        {"group bottom", CPoint(rcBody.CenterPoint().x, rcBody.bottom - 5), kFirstGroup, qkvDockBottomOf},
        {"group left", CPoint(rcBody.left + 5, rcBody.CenterPoint().y), kFirstGroup, qkvDockLeftOf},
        {"group right", CPoint(rcBody.right - 5, rcBody.CenterPoint().y), kFirstGroup, qkvDockRightOf},
        // As close to the top as to the left: the earlier edge wins.
        {"tie", CPoint(rcBody.left + 7, rcBody.top + 7), kFirstGroup, qkvDockTopOf},
        {"group middle", rcBody.CenterPoint(), kNone, -1},
        {"client left", CPoint(rcClient.left + 10, rcClient.CenterPoint().y), kClient, qkvDockLeftOf},
        {"client bottom", CPoint(rcClient.CenterPoint().x, rcClient.bottom - 3), kClient, qkvDockBottomOf},
        {"client middle", rcClient.CenterPoint(), kNone, -1},
        {"outside left", CPoint(rcTop.left - 10, rcTop.CenterPoint().y), kTop, qkvDockLeftOf},
        {"outside top", CPoint(rcTop.CenterPoint().x, rcTop.top - 19), kTop, qkvDockTopOf},
        {"far outside", CPoint(rcTop.left - 25, rcTop.CenterPoint().y), kNone, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartDrag();
        C().Move(c.pt.x, c.pt.y);
        CQKVDockingPaneBase* pExpected = c.target == kFirstGroup ? G(p1)
                                         : c.target == kClient   ? M().GetClientPane()
                                         : c.target == kTop      ? M().GetTopContainer()
                                                                 : NULL;
        EXPECT_EQ(C().GetTarget(), pExpected);
        EXPECT_FALSE(C().IsAttach());
        if (pExpected)
        {
            EXPECT_EQ(C().GetDirection(), c.direction);
            EXPECT_EQ(C().GetDockRect(), M().GetDockingRect(G(p2), c.direction, pExpected));
            EXPECT_FALSE(C().GetDockRect().IsRectEmpty());
        }
        C().EndDrag(FALSE);
    }
}

TEST_F(ContextTest, DockRectanglesLieAtTheChosenSideOfTheNeighbour)
{
    CRect rcGroup = R(G(p1));
    CRect rcTop = M().GetDockingRect(G(p2), qkvDockTopOf, G(p1));
    EXPECT_EQ(rcTop.TopLeft(), rcGroup.TopLeft());
    EXPECT_EQ(rcTop.right, rcGroup.right);
    EXPECT_LT(rcTop.bottom, rcGroup.bottom);
    CRect rcLeftOfAll = M().GetDockingRect(G(p2), qkvDockLeftOf, NULL);
    CRect rcArea = R(M().GetTopContainer());
    EXPECT_EQ(rcLeftOfAll, CRect(rcArea.left, rcArea.top, rcArea.left + 200, rcArea.bottom));
    // Right of the first group, among the children of the horizontal top container.
    CRect rcBeside = M().GetDockingRect(G(p2), qkvDockRightOf, G(p1));
    EXPECT_EQ(rcBeside.top, rcArea.top);
    EXPECT_GT(rcBeside.left, rcGroup.right - 1);
}

TEST_F(ContextTest, CaptionAttachesUnlessVetoedAndTheDropIsCarriedOut)
{
    CRect rc = R(G(p1));
    CPoint ptCaption(rc.CenterPoint().x, rc.top + 4);
    StartDrag();
    C().Move(ptCaption.x, ptCaption.y);
    EXPECT_EQ(C().GetTarget(), G(p1));
    EXPECT_TRUE(C().IsAttach());
    C().EndDrag(FALSE);

    Veto(qkvDockActionAttaching);
    StartDrag();
    C().Move(ptCaption.x, ptCaption.y);
    EXPECT_FALSE(C().IsAttach());
    C().EndDrag(FALSE);

    m_frame.m_owner.Answer = nullptr;
    StartDrag();
    C().Move(ptCaption.x, ptCaption.y);
    m_frame.m_owner.log.clear();
    C().EndDrag(TRUE);
    EXPECT_EQ(p2->GetContainer(), p1->GetContainer());
    EXPECT_EQ(m_frame.m_owner.Actions().back(), qkvDockActionAttached);
}

TEST_F(ContextTest, TheTabRowOfAGroupAttachesToo)
{
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 200, 100), qkvDockBottomOf, p1);
    M().AttachPane(p3, p1);
    m_frame.RecalcLayout();
    Pump();
    ASSERT_TRUE(G(p1)->IsTabsVisible());
    CRect rc = R(G(p1));
    StartDrag();
    C().Move(rc.left + 10, rc.bottom - 3);
    EXPECT_EQ(C().GetTarget(), G(p1));
    EXPECT_TRUE(C().IsAttach());
    // Just above the tab row: the bottom edge instead.
    CRect rcBody = Body(G(p1));
    C().Move(rc.left + 40, rcBody.bottom - 3);
    EXPECT_FALSE(C().IsAttach());
    EXPECT_EQ(C().GetDirection(), qkvDockBottomOf);
    C().EndDrag(FALSE);
}

TEST_F(ContextTest, DroppingAtAnEdgeDocksThere)
{
    CRect rcBody = Body(G(p1));
    StartDrag();
    C().Move(rcBody.CenterPoint().x, rcBody.bottom - 4);
    m_frame.m_owner.log.clear();
    C().EndDrag(TRUE);
    // p2's group now lies below p1's in a new vertical splitter.
    CQKVDockingPaneSplitterContainer* pSplitter =
        CQKVDockingPaneSplitterContainer::FromNode(p2->GetContainer()->GetContainer());
    ASSERT_TRUE(pSplitter);
    EXPECT_FALSE(pSplitter->IsHoriz());
    EXPECT_EQ(pSplitter->GetFirstChild(), p1->GetContainer());
    EXPECT_EQ(pSplitter->GetLastChild(), p2->GetContainer());
    std::vector<int> actions = m_frame.m_owner.Actions();
    EXPECT_EQ(actions.back(), qkvDockActionDocked);
}

TEST_F(ContextTest, ReleaseOverNothingFloatsClickWithoutMoveDoesNothing)
{
    // Pressed and released without a move: nothing.
    StartDrag();
    m_frame.m_owner.log.clear();
    C().EndDrag(TRUE);
    EXPECT_FALSE(p2->IsFloating());
    EXPECT_TRUE(m_frame.m_owner.Actions().empty());

    StartDrag();
    C().Move(900, 700);
    EXPECT_EQ(C().GetTarget(), (CQKVDockingPaneBase*)NULL);
    CRect rcDrag = C().GetDragRect();
    C().EndDrag(TRUE);
    EXPECT_TRUE(p2->IsFloating());
    CQKVDockingPaneMiniWnd* pFrame = dynamic_cast<CQKVDockingPaneMiniWnd*>(p2->GetDockingSite());
    ASSERT_TRUE(pFrame && pFrame->GetSafeHwnd());
    CRect rcFrame;
    pFrame->GetWindowRect(&rcFrame);
    EXPECT_EQ(rcFrame, rcDrag);
    EXPECT_EQ(m_frame.m_owner.Actions().back(), qkvDockActionFloated);
}

TEST_F(ContextTest, VetoesCtrlAndPanesThatMayNotFloat)
{
    CRect rcBody = Body(G(p1));
    CPoint ptTop(rcBody.CenterPoint().x, rcBody.top + 5);

    // A vetoed side is no target; the drag goes on.
    Veto(qkvDockActionDocking, qkvDockTopOf);
    StartDrag();
    C().Move(ptTop.x, ptTop.y);
    EXPECT_EQ(C().GetTarget(), (CQKVDockingPaneBase*)NULL);
    C().Move(rcBody.left + 5, rcBody.CenterPoint().y);
    EXPECT_EQ(C().GetTarget(), G(p1));
    C().EndDrag(FALSE);
    m_frame.m_owner.Answer = nullptr;

    // Ctrl held: only the float rectangle; released, the target is back.
    StartDrag();
    HoldControl(TRUE);
    C().Move(ptTop.x, ptTop.y);
    EXPECT_EQ(C().GetTarget(), (CQKVDockingPaneBase*)NULL);
    HoldControl(FALSE);
    C().Move(ptTop.x, ptTop.y);
    EXPECT_EQ(C().GetTarget(), G(p1));
    C().EndDrag(FALSE);

    // A pane that may not float docks at the nearest edge from anywhere inside a group (height over width
    // weighs the sides), and a drop over nothing leaves it where it is.
    p2->SetOptions(qkvPaneNoFloat);
    StartDrag();
    EXPECT_FALSE(C().IsFloatAllowed());
    C().Move(rcBody.left + rcBody.Width() / 4, rcBody.CenterPoint().y);
    EXPECT_EQ(C().GetTarget(), G(p1));
    EXPECT_EQ(C().GetDirection(), rcBody.Height() > rcBody.Width() ? qkvDockLeftOf : qkvDockTopOf);
    C().Move(900, 700);
    EXPECT_EQ(C().GetTarget(), (CQKVDockingPaneBase*)NULL);
    C().EndDrag(TRUE);
    EXPECT_FALSE(p2->IsFloating());
    EXPECT_EQ(p2->GetContainer()->GetContainer(), M().GetTopContainer());

    // A pane that may not dock finds no target at all.
    p2->SetOptions(qkvPaneNoDock);
    StartDrag();
    EXPECT_FALSE(C().IsDockAllowed());
    C().Move(ptTop.x, ptTop.y);
    EXPECT_EQ(C().GetTarget(), (CQKVDockingPaneBase*)NULL);
    C().EndDrag(FALSE);
}

TEST_F(ContextTest, SideDockingNearTheClientEdges)
{
    M().SetSidePanelDocking(TRUE);
    CRect rcClient = R(M().GetClientPane());
    // A small drag rectangle whose left edge comes within 9 pixels of the client's left edge.
    CQKVDockingPaneBase* pGroup = G(p2);
    struct Case
    {
        int dx;
        BOOL bSide;
    } cases[] = {{9, TRUE}, {-9, TRUE}, {10, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dx);
        CRect rc(rcClient.left + 40, rcClient.top + 60, rcClient.left + 140, rcClient.top + 160);
        ASSERT_TRUE(C().InitDrag(pGroup, rc.CenterPoint(), rc));
        CPoint pt(rc.CenterPoint().x - 40 + c.dx, rc.CenterPoint().y);
        C().Move(pt.x, pt.y);
        EXPECT_EQ(C().IsSideDock(), c.bSide);
        if (c.bSide)
        {
            EXPECT_EQ(C().GetTarget(), M().GetClientPane());
            EXPECT_EQ(C().GetDirection(), qkvDockLeftOf);
            EXPECT_EQ(C().GetDockRect(), CRect(rcClient.left, rc.top, rcClient.left + 100, rc.bottom));
        }
        C().EndDrag(FALSE);
    }
    // Margins keep side panels off the edges.
    M().SetSidePanelMargins(CRect(30, 0, 0, 0));
    CRect rc(rcClient.left + 40, rcClient.top + 60, rcClient.left + 140, rcClient.top + 160);
    ASSERT_TRUE(C().InitDrag(pGroup, rc.CenterPoint(), rc));
    C().Move(rc.CenterPoint().x - 5, rc.CenterPoint().y);
    EXPECT_TRUE(C().IsSideDock());
    EXPECT_EQ(C().GetDockRect().left, rcClient.left + 30);
    C().EndDrag(FALSE);
}

TEST_F(ContextTest, DragRegionsAreFramesAndTabShapes)
{
    CRgn rgnFrame;
    CQKVDockingPaneContext::CreateDragRegion(rgnFrame, CRect(0, 0, 100, 80), FALSE, FALSE);
    EXPECT_TRUE(rgnFrame.PtInRegion(0, 0));
    EXPECT_TRUE(rgnFrame.PtInRegion(3, 40));
    EXPECT_FALSE(rgnFrame.PtInRegion(4, 40));
    EXPECT_TRUE(rgnFrame.PtInRegion(99, 79));
    EXPECT_FALSE(rgnFrame.PtInRegion(50, 40));

    // A tab under the body's left part (20 pixels high here), opened into the body.
    CRgn rgnTab;
    CQKVDockingPaneContext::CreateDragRegion(rgnTab, CRect(0, 0, 100, 80), TRUE, FALSE);
    EXPECT_TRUE(rgnTab.PtInRegion(52, 57));     // the body's bottom edge right of the tab
    EXPECT_FALSE(rgnTab.PtInRegion(30, 57));    // opened where the tab joins the body
    EXPECT_TRUE(rgnTab.PtInRegion(5, 70));      // the tab's left side
    EXPECT_TRUE(rgnTab.PtInRegion(54, 70));     // its right side: 50 pixels wide
    EXPECT_FALSE(rgnTab.PtInRegion(56, 70));
    EXPECT_TRUE(rgnTab.PtInRegion(30, 79));     // its bottom
    EXPECT_FALSE(rgnTab.PtInRegion(2, 70));     // left of the tab
    // A narrow rectangle: the tab reaches the right edge.
    CRgn rgnNarrow;
    CQKVDockingPaneContext::CreateDragRegion(rgnNarrow, CRect(0, 0, 40, 80), TRUE, FALSE);
    EXPECT_TRUE(rgnNarrow.PtInRegion(38, 70));
    CRgn rgnEmpty;
    CQKVDockingPaneContext::CreateDragRegion(rgnEmpty, CRect(0, 0, 40, 80), FALSE, TRUE);
    CRect rcBox;
    EXPECT_EQ(rgnEmpty.GetRgnBox(&rcBox), NULLREGION);
}

TEST_F(ContextTest, TranslucentPreviewsFollowTheTarget)
{
    M().SetAlphaDockingContext(TRUE);
    StartDrag();
    ASSERT_TRUE(C().IsTranslucent());
    C().InitLoop();
    EXPECT_FALSE(C().IsDesktopLocked());

    C().Move(900, 700);
    CQKVDockingPaneContextAlphaWnd& wnd = C().GetPreviewWnd();
    ASSERT_TRUE(wnd.GetSafeHwnd());
    EXPECT_TRUE(PreviewShows(C().GetDragRect()));
    DWORD dwExStyle = (DWORD)wnd.GetExStyle();
    EXPECT_TRUE(dwExStyle & WS_EX_LAYERED);
    EXPECT_TRUE(dwExStyle & WS_EX_TOPMOST);
    BYTE nAlpha = 0;
    DWORD dwFlags = 0;
    EXPECT_TRUE(::GetLayeredWindowAttributes(wnd.GetSafeHwnd(), NULL, &nAlpha, &dwFlags));
    EXPECT_EQ(nAlpha, 100);
    EXPECT_EQ(dwFlags, (DWORD)LWA_ALPHA);
    EXPECT_TRUE(C().GetPreviewTab().IsRectEmpty());

    // Over a caption: the body and a tab below it (the tab row of the default look is at the bottom).
    CRect rcGroup = R(G(p1));
    C().Move(rcGroup.CenterPoint().x, rcGroup.top + 4);
    ASSERT_TRUE(C().IsAttach());
    CRect rcBody(rcGroup.left, rcGroup.top, rcGroup.right, rcGroup.bottom - 20);
    CRect rcTab(rcGroup.left + 5, rcGroup.bottom - 20, rcGroup.left + 55, rcGroup.bottom);
    EXPECT_TRUE(PreviewShows(rcBody, rcTab));
    EXPECT_EQ(C().GetPreviewBody(), rcBody);
    EXPECT_EQ(C().GetPreviewTab(), rcTab);

    C().EndDrag(FALSE);
    EXPECT_FALSE(wnd.GetSafeHwnd());
}

// What the screen shows while the preview changes its place and size: the rectangle in the highlight colour
// (Xvfb draws layered windows opaque), and what it left behind as it was before the drag.
TEST_F(ContextTest, TheTranslucentPreviewShowsItsRectangleOnTheScreen)
{
    M().SetAlphaDockingContext(TRUE);
    const COLORREF clrPreview = ::GetSysColor(COLOR_HIGHLIGHT);
    auto ScreenPixel = [](CPoint pt) {
        HDC hDC = ::GetDC(NULL);
        COLORREF clr = ::GetPixel(hDC, pt.x, pt.y);
        ::ReleaseDC(NULL, hDC);
        return clr;
    };
    // The display draws a window that shows, moves or changes shape, and what it no longer covers, once it
    // gets to it: a loaded machine may take a while.
    auto Shows = [&](CPoint pt, COLORREF clr) { return PumpUntil(30000, [&] { return ScreenPixel(pt) == clr; }); };
    CRect rcGroup = R(G(p1));
    const CPoint ptFloat(980, 760), ptOutside(877, 760), ptBody(rcGroup.CenterPoint().x, rcGroup.top + 30);
    const COLORREF clrFloat = ScreenPixel(ptFloat), clrOutside = ScreenPixel(ptOutside), clrBody = ScreenPixel(ptBody);
    ASSERT_NE(clrBody, clrPreview);
    // In the tab row at the bottom: on the preview's tab (left + 5 to left + 55) and beside it.
    const CPoint ptTab(rcGroup.left + 30, rcGroup.bottom - 10), ptBesideTab(rcGroup.left + 70, rcGroup.bottom - 10);
    const COLORREF clrBesideTab = ScreenPixel(ptBesideTab);
    ASSERT_NE(clrBesideTab, clrPreview);
    StartDrag();
    C().InitLoop();

    // A floating rectangle (200 by 400 under the cursor at 20, 5) over nothing but the screen.
    C().Move(900, 560);
    Pump();
    CRect rcFloat = C().GetDragRect();
    ASSERT_TRUE(rcFloat.PtInRect(ptFloat) && !rcFloat.PtInRect(ptOutside));
    EXPECT_TRUE(PreviewShows(rcFloat));
    EXPECT_TRUE(Shows(ptFloat, clrPreview));
    EXPECT_TRUE(Shows(CPoint(rcFloat.left, rcFloat.bottom - 1), clrPreview));
    EXPECT_EQ(ScreenPixel(ptOutside), clrOutside);

    // Over the first group's caption: the body and its tab are shown, the floating rectangle is gone; beside the
    // tab the group's tab row shows through.
    C().Move(rcGroup.CenterPoint().x, rcGroup.top + 4);
    Pump();
    ASSERT_TRUE(C().IsAttach());
    EXPECT_TRUE(Shows(ptBody, clrPreview));
    EXPECT_TRUE(Shows(ptTab, clrPreview));
    EXPECT_EQ(ScreenPixel(ptBesideTab), clrBesideTab);
    EXPECT_TRUE(Shows(ptFloat, clrFloat));

    // Back over nothing: the group shows as it was.
    C().Move(900, 560);
    Pump();
    EXPECT_TRUE(Shows(ptFloat, clrPreview));
    EXPECT_TRUE(Shows(ptBody, clrBody));
    C().EndDrag(FALSE);
}

TEST_F(ContextTest, StickyFloatingFramesSnapWhenMovedAndSized)
{
    M().SetStickyFloatingFrames(TRUE);
    CRect rcWork = CQKVMonitorHelper().GetWorkAreaFromPoint(CPoint(0, 0));
    CRect rcSite;
    m_frame.GetWindowRect(&rcSite);
    StartDrag();
    struct Case
    {
        CRect rc;
        CRect expected;
    } cases[] = {
        // 14 pixels from the work area's left edge: snapped; 15: left alone.
        {CRect(rcWork.left + 14, 600, rcWork.left + 114, 700), CRect(rcWork.left, 600, rcWork.left + 100, 700)},
        {CRect(rcWork.left + 15, 600, rcWork.left + 115, 700), CRect(rcWork.left + 15, 600, rcWork.left + 115, 700)},
        // Below the site, 10 pixels off its bottom and 5 off its left: both snap.
        {CRect(rcSite.left + 5, rcSite.bottom + 10, rcSite.left + 105, rcSite.bottom + 110),
         CRect(rcSite.left, rcSite.bottom, rcSite.left + 100, rcSite.bottom + 100)},
    };
    for (const Case& c : cases)
    {
        CRect rc(c.rc);
        C().AdjustMovingRect(rc);
        EXPECT_EQ(rc, c.expected);
    }
    C().EndDrag(FALSE);

    // Sizing moves only the edges being dragged.
    CRect rc(rcSite.right + 8, rcSite.top + 20, rcSite.right + 200, rcSite.bottom - 20);
    CRect rcSized(rc);
    C().AdjustSizingRect(NULL, WMSZ_RIGHT, &rcSized);
    EXPECT_EQ(rcSized, rc);
    C().AdjustSizingRect(NULL, WMSZ_LEFT, &rcSized);
    EXPECT_EQ(rcSized, CRect(rcSite.right, rc.top, rc.right, rc.bottom));
    M().SetStickyFloatingFrames(FALSE);
    rcSized = rc;
    C().AdjustSizingRect(NULL, WMSZ_LEFT, &rcSized);
    EXPECT_EQ(rcSized, rc);
}

TEST_F(ContextTest, KeyboardMoveStepsTenPixelsAndEnterNeedsAStep)
{
    // Enter at once carries nothing out.
    m_frame.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    C().Drag(G(p2), -1, -1);
    EXPECT_FALSE(p2->IsFloating());
    EXPECT_EQ(::GetCapture(), (HWND)NULL);

    // The drag rectangle of a docked group without a floating place has its docking size at its corner; the
    // cursor starts 15 pixels below its top, in the middle.
    CRect rcStart(R(G(p2)).TopLeft(), p2->GetDockingSize());
    for (int i = 0; i < 3; i++)
        m_frame.PostMessage(WM_KEYDOWN, VK_DOWN, 0);
    m_frame.PostMessage(WM_KEYDOWN, VK_RIGHT, 0);
    m_frame.PostMessage(WM_KEYDOWN, 'A', 0);   // swallowed
    m_frame.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    C().Drag(G(p2), -1, -1);
    EXPECT_TRUE(C().IsKeyboardMode());
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    EXPECT_EQ(ptCursor, CPoint(rcStart.CenterPoint().x + 10, rcStart.top + 15 + 30));
    ASSERT_TRUE(p2->IsFloating());
    CRect rcFrame;
    CWnd::FromHandle(p2->GetDockingSite()->GetSafeHwnd())->GetWindowRect(&rcFrame);
    rcStart.OffsetRect(10, 30);
    EXPECT_EQ(rcFrame, rcStart);
}

TEST_F(ContextTest, ADockedGroupThatFloatedBeforeIsDraggedAtItsFloatingFramesSize)
{
    M().FloatPane(G(p2), CRect(150, 120, 450, 330));
    ASSERT_TRUE(p2->IsFloating());
    CQKVDockingPaneMiniWnd* pFrame = dynamic_cast<CQKVDockingPaneMiniWnd*>(p2->GetDockingSite());
    ASSERT_TRUE(pFrame && pFrame->GetSafeHwnd());
    CSize szFrame = WindowRect(pFrame).Size();
    M().ToggleDocking(G(p2));
    ASSERT_FALSE(p2->IsFloating());
    ASSERT_NE(M().FindPaneHolder(p2, TRUE), (CQKVDockingPaneBase*)NULL);
    ASSERT_NE(szFrame, p2->GetDockingSize());

    // Cancelled at once: the drag rectangle is the one it started with.
    CRect rcGroup = R(G(p2));
    m_frame.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    C().Drag(G(p2), -1, -1);
    EXPECT_EQ(C().GetDragRect(), CRect(rcGroup.TopLeft(), szFrame));
}

TEST_F(ContextTest, TheDragRectangleKeepsTenPixelsOnTheWorkArea)
{
    M().SetStickyFloatingFrames(FALSE);
    StartDrag();
    CRect rcStart = C().GetDragRect();
    CPoint ptPress(R(G(p2)).left + 20, R(G(p2)).top + 5);
    CRect rcWork = CQKVMonitorHelper().GetWorkAreaFromRect(rcStart);

    // Its right edge 5 pixels into the work area: moved back to 10.
    int dx = rcWork.left + 5 - rcStart.right;
    C().Move(ptPress.x + dx, ptPress.y);
    CRect rcExpected(rcStart);
    rcExpected.OffsetRect(rcWork.left + 10 - rcStart.right, 0);
    EXPECT_EQ(C().GetDragRect(), rcExpected);
    // Moved off the work area altogether: it stays where it was.
    C().Move(ptPress.x + dx - 3000, ptPress.y);
    EXPECT_EQ(C().GetDragRect(), rcExpected);
    // Back: it follows the cursor's way from the press again.
    C().Move(ptPress.x + 100, ptPress.y + 20);
    rcExpected = rcStart;
    rcExpected.OffsetRect(100, 20);
    EXPECT_EQ(C().GetDragRect(), rcExpected);
    C().EndDrag(FALSE);
}

TEST_F(ContextTest, EscapeRestoresEverythingAndUnlocksTheDesktop)
{
    m_frame.m_owner.log.clear();
    m_frame.PostMessage(WM_KEYDOWN, VK_DOWN, 0);
    m_frame.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    C().Drag(G(p2), -1, -1);
    EXPECT_FALSE(C().IsDesktopLocked());
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
    EXPECT_FALSE(p2->IsFloating());
    for (int nAction : m_frame.m_owner.Actions())
        EXPECT_TRUE(nAction == qkvDockActionFloating || nAction == qkvDockActionDocking ||
                    nAction == qkvDockActionAttaching)
            << nAction;
}

// A quit message that arrives while a drag runs ends the drag, drops nothing and is posted again with its exit
// code, whether the loop's own wait or its dispatch of pending paints finds it.
TEST_F(ContextTest, AQuitDuringADragEndsItAndIsPostedAgain)
{
    for (bool bPaintPending : {false, true})
    {
        SCOPED_TRACE(bPaintPending ? "with a paint pending" : "nothing pending");
        Pump();
        m_frame.m_owner.log.clear();
        if (bPaintPending)
            m_frame.m_wndView.Invalidate();
        ::PostQuitMessage(7);
        CRect rc = R(G(p2));
        C().BeginDrag(G(p2), CPoint(rc.left + 20, rc.top + 5), rc);
        EXPECT_EQ(::GetCapture(), (HWND)NULL);
        EXPECT_FALSE(C().IsDesktopLocked());
        EXPECT_FALSE(p2->IsFloating());
        for (int nAction : m_frame.m_owner.Actions())
            EXPECT_NE(nAction, qkvDockActionFloated);
        MSG msg;
        ASSERT_TRUE(::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(msg.wParam, (WPARAM)7);
        EXPECT_FALSE(::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) << "posted once";
    }
}

namespace
{
// Mouse input from a thread timer, so that it arrives while the docking context's own loop runs.
struct MouseScript
{
    std::vector<std::pair<CPoint, DWORD>> steps;   // a point and the button event after moving there (0: none)
    size_t next = 0;
    UINT_PTR timer = 0;
};
MouseScript* s_pScript = NULL;

void CALLBACK OnScriptTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (s_pScript->next >= s_pScript->steps.size())
    {
        ::KillTimer(NULL, s_pScript->timer);
        return;
    }
    const auto& step = s_pScript->steps[s_pScript->next++];
    SendMouse(step.first, step.second);
}
}

TEST_F(ContextTest, MouseDragsAGroupByItsCaptionOntoAnotherCaption)
{
    CRect rcFrom = R(G(p2)), rcTo = R(G(p1));
    CPoint ptPress(rcFrom.left + 30, rcFrom.top + 5);
    MouseScript script;
    // 3 pixels do not start the drag; then over the other group's caption, and release there.
    script.steps = {{CPoint(ptPress.x - 3, ptPress.y), 0},
                    {CPoint(rcTo.CenterPoint().x + 20, rcTo.top + 5), 0},
                    {CPoint(rcTo.CenterPoint().x, rcTo.top + 5), 0},
                    {CPoint(rcTo.CenterPoint().x, rcTo.top + 5), MOUSEEVENTF_LEFTUP}};
    s_pScript = &script;
    ::SetCursorPos(ptPress.x, ptPress.y);
    SendMouse(ptPress, MOUSEEVENTF_LEFTDOWN);
    script.timer = ::SetTimer(NULL, 0, 30, OnScriptTimer);
    // The press reaches the group, whose caption starts the drag; the loop ends at the release.
    DWORD dwStart = ::GetTickCount();
    while (p2->GetContainer() != p1->GetContainer() && ::GetTickCount() - dwStart < 30000)
    {
        Pump();
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
    ::KillTimer(NULL, script.timer);
    s_pScript = NULL;
    EXPECT_EQ(p2->GetContainer(), p1->GetContainer());
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
    EXPECT_EQ(m_frame.m_owner.Actions().back(), qkvDockActionAttached);
}

// Stickers: a cross over the container under the cursor and single arrows at the edges of the docking area.

TEST_F(ContextTest, StickerSizesFollowTheStyle)
{
    struct Case
    {
        int nStyle;
        UINT nParts;
        CSize size;
    } cases[] = {
        {0, qkvStickerLeft, CSize(30, 43)},   {0, qkvStickerTop, CSize(43, 30)}, {0, 0x3F, CSize(93, 93)},
        {1, qkvStickerRight, CSize(32, 29)},  {1, qkvStickerBottom, CSize(29, 32)}, {1, 0x2F, CSize(89, 89)},
    };
    for (const Case& c : cases)
    {
        M().SetStickerStyle(c.nStyle);
        EXPECT_EQ(C().GetStickerSize(c.nParts), c.size) << c.nStyle << " " << c.nParts;
    }
    // The Visual Studio 2005 theme number selects the square style.
    M().SetStickerStyle(0);
    M().SetTheme(qkvPaneThemeVisualStudio2005);
    EXPECT_EQ(M().GetStickerStyle(), 1);
}

TEST_F(ContextTest, StickersShowWhatMayBeDone)
{
    M().SetAlphaDockingContext(TRUE);
    M().SetShowDockingContextStickers(TRUE);
    CRect rcBody = Body(G(p1));
    CRect rcClient = R(M().GetClientPane());
    CRect rcTop = R(M().GetTopContainer());

    StartDrag();
    C().InitLoop();
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
    EXPECT_EQ(C().GetStickerTarget(), G(p1));
    // The cross and the four outer arrows, in one top-most window.
    EXPECT_EQ(Parts(), std::vector<UINT>({0x3F, 0x0F}));
    CPoint ptCentre = C().GetStickerRect().CenterPoint();
    EXPECT_EQ(PartOnScreen(qkvStickerCross),
              CRect(ptCentre.x - 46, ptCentre.y - 46, ptCentre.x + 47, ptCentre.y + 47));
    EXPECT_EQ(PartOnScreen(qkvStickerRight),
              CRect(rcTop.right - 30 - 16, rcTop.CenterPoint().y - 21, rcTop.right - 16, rcTop.CenterPoint().y + 22));
    EXPECT_EQ(PartOnScreen(qkvStickerTop),
              CRect(rcTop.CenterPoint().x - 21, rcTop.top + 16, rcTop.CenterPoint().x + 22, rcTop.top + 46));
    // Each shape at its place, in a window that never covers a whole work area.
    EXPECT_TRUE(ShowsShapes(0x3F, 0x0F));
    EXPECT_TRUE(W()->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_FALSE(CoversWorkArea(WindowRect(W())));
    // The window is shaped by the pictures: the cross's transparent corner is outside.
    CRgn rgn;
    ShownRegion(rgn);
    CPoint ptCross = CrossPlace().TopLeft();
    EXPECT_FALSE(rgn.PtInRegion(ptCross + CPoint(0, 0)));
    EXPECT_FALSE(rgn.PtInRegion(ptCross + CPoint(25, 0)));
    EXPECT_TRUE(rgn.PtInRegion(ptCross + CPoint(46, 46)));
    EXPECT_TRUE(rgn.PtInRegion(ptCross + CPoint(46, 15)));

    // Over the client area: no centre.
    C().Move(rcClient.CenterPoint().x, rcClient.CenterPoint().y);
    EXPECT_EQ(Parts(), std::vector<UINT>({0x2F, 0x0F}));
    EXPECT_TRUE(ShowsShapes(0x2F, 0x0F));
    // Between the containers but in the docking area: the outer stickers alone.
    C().Move(rcBody.right + 2, rcBody.CenterPoint().y);
    EXPECT_EQ(Parts(), std::vector<UINT>({0, 0x0F}));
    EXPECT_TRUE(ShowsShapes(0, 0x0F));
    // Off the docking area: none, and the drop would float.
    C().Move(900, 700);
    EXPECT_TRUE(Parts().empty());
    EXPECT_EQ(C().GetTarget(), (CQKVDockingPaneBase*)NULL);
    // Regions were built once per combination and go with the drag.
    EXPECT_EQ(C().GetCachedRegionCount(), 6);
    C().EndDrag(FALSE);
    EXPECT_EQ(C().GetCachedRegionCount(), 0);

    // Vetoed attaching: a cross without centre; a vetoed side: no arrow there, and no outer sticker.
    m_frame.m_owner.Answer = [](WPARAM nCode, LPARAM lParam) -> LRESULT {
        QKV_DOCKINGPANE_ACTION* pAction = (QKV_DOCKINGPANE_ACTION*)lParam;
        if (nCode == QKV_DPN_ACTION && (pAction->action == qkvDockActionAttaching ||
                                        (pAction->action == qkvDockActionDocking && pAction->dockDirection == 0)))
            pAction->bCancel = TRUE;
        return 0;
    };
    StartDrag();
    C().InitLoop();
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
    EXPECT_EQ(Parts(), std::vector<UINT>({0x2E, 0x0E}));
    EXPECT_TRUE(ShowsShapes(0x2E, 0x0E));
    C().EndDrag(FALSE);
}

TEST_F(ContextTest, StickersAreHitOnTheirVisiblePixels)
{
    M().SetAlphaDockingContext(TRUE);
    M().SetShowDockingContextStickers(TRUE);
    CRect rcBody = Body(G(p1));
    struct Case
    {
        int nStyle;
        CPoint pt;   // in the cross
        UINT nPart;
    } cases[] = {
        {0, CPoint(46, 12), qkvStickerTop},     {0, CPoint(12, 46), qkvStickerLeft},
        {0, CPoint(46, 80), qkvStickerBottom},  {0, CPoint(80, 46), qkvStickerRight},
        {0, CPoint(46, 46), qkvStickerCenter},  {0, CPoint(25, 0), 0},   // the corner of the top arrow's box
        {0, CPoint(3, 3), 0},                   {1, CPoint(44, 12), qkvStickerTop},
        {1, CPoint(76, 44), qkvStickerRight},   {1, CPoint(44, 44), qkvStickerCenter},
        {1, CPoint(30, 0), 0},
    };
    for (int nStyle = 0; nStyle < 2; nStyle++)
    {
        M().SetStickerStyle(nStyle);
        StartDrag();
        C().InitLoop();
        C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
        // The cross's parts answer with the cross flag.
        CPoint ptCross = CrossPlace().TopLeft();
        for (const Case& c : cases)
        {
            if (c.nStyle != nStyle)
                continue;
            SCOPED_TRACE(testing::Message() << c.nStyle << " " << c.pt.x << "," << c.pt.y);
            EXPECT_EQ(W()->HitTest(ptCross + c.pt), c.nPart ? qkvStickerCross | c.nPart : 0u);
        }
        EXPECT_EQ(W()->HitTest(ptCross + CPoint(-1, 46)), 0u);

        // Around each outer arrow's place every point hits the arrow whose drawn shape holds it, and nothing
        // else (not its box's transparent corners, nor the window between the stickers).
        CQKVDockingPaneContextStickerWnd* pOuter = W();
        for (UINT nPart : {qkvStickerTop, qkvStickerLeft, qkvStickerBottom, qkvStickerRight})
        {
            SCOPED_TRACE(testing::Message() << nStyle << " outer " << nPart);
            CRect rcPlace = OuterPlace(nPart);
            CRgn* pShape = C().GetStickerRegion(nPart);
            int nHits = 0, nMisses = 0, nWrong = 0;
            for (int y = rcPlace.top - 3; y < rcPlace.bottom + 3; y++)
                for (int x = rcPlace.left - 3; x < rcPlace.right + 3; x++)
                {
                    BOOL bOnShape = pShape->PtInRegion(x - rcPlace.left, y - rcPlace.top);
                    UINT nHit = pOuter->HitTest(CPoint(x, y));
                    nWrong += nHit != (bOnShape ? nPart : 0u);
                    nHits += bOnShape;
                    nMisses += !bOnShape && rcPlace.PtInRect(CPoint(x, y));
                }
            EXPECT_EQ(nWrong, 0);
            EXPECT_GT(nHits, rcPlace.Width() * rcPlace.Height() / 2);
            EXPECT_GT(nMisses, 0);
        }
        EXPECT_EQ(pOuter->HitTest(R(M().GetClientPane()).CenterPoint()), 0u);
        C().EndDrag(FALSE);
    }
}

TEST_F(ContextTest, MovingOntoAStickerChoosesItsSide)
{
    M().SetAlphaDockingContext(TRUE);
    M().SetShowDockingContextStickers(TRUE);
    CRect rcBody = Body(G(p1));
    StartDrag();
    C().InitLoop();
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
    ASSERT_TRUE(C().AreStickersShown());
    CPoint ptCross = CrossPlace().TopLeft();

    C().Move(ptCross.x + 46, ptCross.y + 46);
    EXPECT_TRUE(C().IsAttach());
    EXPECT_EQ(C().GetTarget(), G(p1));
    EXPECT_EQ(W()->m_nHighlighted, (UINT)(qkvStickerCross | qkvStickerCenter));

    // Each outer arrow answers for its own side of the docking area.
    struct Case
    {
        UINT nPart;
        int direction;
    } outers[] = {{qkvStickerLeft, qkvDockLeftOf}, {qkvStickerBottom, qkvDockBottomOf}, {qkvStickerRight, qkvDockRightOf}};
    for (const Case& c : outers)
    {
        SCOPED_TRACE(c.nPart);
        CPoint pt = OuterPlace(c.nPart).CenterPoint();
        C().Move(pt.x, pt.y);
        EXPECT_EQ(C().GetTarget(), M().GetTopContainer());
        EXPECT_EQ(C().GetDirection(), c.direction);
        EXPECT_EQ(W()->m_nHighlighted, c.nPart);
        EXPECT_EQ(C().GetDockRect(), M().GetDockingRect(G(p2), c.direction, M().GetTopContainer()));
    }

    // Back onto the cross's bottom arrow (the stickers stay, the target is the same) and dropped there.
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
    C().Move(ptCross.x + 46, ptCross.y + 80);
    EXPECT_EQ(C().GetTarget(), G(p1));
    EXPECT_EQ(C().GetDirection(), qkvDockBottomOf);
    EXPECT_FALSE(C().IsAttach());
    EXPECT_TRUE(PreviewShows(M().GetDockingRect(G(p2), qkvDockBottomOf, G(p1))));
    C().EndDrag(TRUE);
    CQKVDockingPaneSplitterContainer* pSplitter =
        CQKVDockingPaneSplitterContainer::FromNode(p2->GetContainer()->GetContainer());
    ASSERT_TRUE(pSplitter);
    EXPECT_FALSE(pSplitter->IsHoriz());
    EXPECT_EQ(pSplitter->GetLastChild(), p2->GetContainer());
}

// Shaped and layered top-level windows are dear to make: one drag makes each once, hides it when it is not
// wanted and shows it again (with the region of its new parts), and its end destroys them all.
TEST_F(ContextTest, OneDragMakesItsFeedbackWindowsOnce)
{
    M().SetAlphaDockingContext(TRUE);
    M().SetShowDockingContextStickers(TRUE);
    CRect rcBody = Body(G(p1));
    CRect rcClient = R(M().GetClientPane());
    CRect rcGroup = R(G(p1));
    // Hidden, or shaped by an empty region.
    auto ShowsNothing = [](HWND h) {
        CRgn rgn;
        rgn.CreateRectRgn(0, 0, 0, 0);
        return !::IsWindowVisible(h) || ::GetWindowRgn(h, rgn) == NULLREGION;
    };

    StartDrag();
    C().InitLoop();
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
    ASSERT_TRUE(ShowsShapes(0x3F, 0x0F));
    const HWND hStickers = W()->GetSafeHwnd();
    const CRect rcStickers = WindowRect(W());
    // Lit, then the cross moves to the client area with docking on the left vetoed from now on: the same window
    // where it was, unlit, the cross shaped without its left arrow (and without the centre), and the owner asked
    // again about the outer arrows: the left one goes too.
    C().Move(CrossPlace().left + 46, CrossPlace().top + 46);
    ASSERT_EQ(W()->m_nHighlighted, (UINT)(qkvStickerCross | qkvStickerCenter));
    Veto(qkvDockActionDocking, qkvDockLeftOf);
    C().Move(rcClient.CenterPoint().x, rcClient.CenterPoint().y);
    EXPECT_EQ(W()->GetSafeHwnd(), hStickers);
    EXPECT_EQ(WindowRect(W()), rcStickers);
    EXPECT_EQ(W()->m_nParts, 0x2Eu);
    EXPECT_EQ(W()->m_nHighlighted, 0u);
    EXPECT_EQ(W()->m_nOuterParts, 0x0Eu);
    EXPECT_TRUE(ShowsShapes(0x2E, 0x0E));
    EXPECT_FALSE(ShowsShapes(0x3F, 0x0F));
    CPoint ptCentre = rcClient.CenterPoint();
    EXPECT_EQ(PartOnScreen(qkvStickerCross), CRect(ptCentre.x - 46, ptCentre.y - 46, ptCentre.x + 47, ptCentre.y + 47));

    // Off the docking area every sticker goes; back over the group they show again, the same window.
    m_frame.m_owner.Answer = nullptr;
    C().Move(900, 700);
    EXPECT_FALSE(C().AreStickersShown());
    EXPECT_TRUE(::IsWindow(hStickers) && ShowsNothing(hStickers));
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
    EXPECT_EQ(W()->GetSafeHwnd(), hStickers);
    EXPECT_EQ(WindowRect(W()), rcStickers);
    EXPECT_TRUE(ShowsShapes(0x3F, 0x0F));

    // One preview window for the drag: its region takes the new place, the tab goes when the drop no longer
    // attaches and comes back in its place; the window stays where it is anywhere on the monitor, a floating
    // rectangle half off the screen too. It never covers the whole work area (a top-most popup that does counts
    // as a full-screen window).
    CRect rcWork;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
    C().Move(rcGroup.CenterPoint().x, rcGroup.top + 4);
    ASSERT_TRUE(C().IsAttach());
    HWND hPreview = C().GetPreviewWnd().GetSafeHwnd();
    const CRect rcBodyShown = C().GetPreviewBody(), rcTab = C().GetPreviewTab();
    ASSERT_FALSE(rcTab.IsRectEmpty());
    EXPECT_TRUE(PreviewShows(rcBodyShown, rcTab));
    const CRect rcWindow = WindowRect(&C().GetPreviewWnd());
    const CPoint arFloats[] = {CPoint(900, 700), CPoint(rcWork.right - 20, rcWork.bottom - 20),
                               CPoint(rcWork.left + 40, rcWork.top + 20), CPoint(rcWork.right - 20, rcWork.top + 20)};
    for (CPoint pt : arFloats)
    {
        SCOPED_TRACE(testing::Message() << pt.x << "," << pt.y);
        C().Move(pt.x, pt.y);
        EXPECT_TRUE(PreviewShows(C().GetDragRect()));
        C().Move(rcGroup.CenterPoint().x, rcGroup.top + 4);
        EXPECT_TRUE(PreviewShows(rcBodyShown, rcTab));
        EXPECT_EQ(C().GetPreviewWnd().GetSafeHwnd(), hPreview);
        EXPECT_EQ(WindowRect(&C().GetPreviewWnd()), rcWindow);
    }
    CRect rcBoth;
    rcBoth.UnionRect(rcWindow, rcWork);
    EXPECT_NE(rcBoth, rcWindow);

    C().EndDrag(FALSE);
    EXPECT_FALSE(::IsWindow(hStickers));
    EXPECT_FALSE(::IsWindow(hPreview));
}

// A sticker's picture is drawn once per drag for its parts and highlight and copied whenever it is wanted
// again: each shown sticker holds what its parts and highlight draw now, through lighting, unlighting, new parts,
// hiding and showing again.
TEST_F(ContextTest, StickerWindowsHoldThePictureOfTheirPartsAndHighlight)
{
    M().SetAlphaDockingContext(TRUE);
    M().SetShowDockingContextStickers(TRUE);
    // The window's own pixels, and the screen's (the stickers lie over the preview, which this display draws
    // opaque), against a fresh drawing, inside the shapes the window must show.
    auto HoldsItsPicture = [this](BOOL bScreen) -> testing::AssertionResult {
        CQKVDockingPaneContextStickerWnd* p = W();
        CRect rc;
        p->GetClientRect(&rc);
        CDib shown(rc.Width(), rc.Height()), drawn(rc.Width(), rc.Height());
        drawn.Fill(RGB(0, 0, 0));
        p->DrawSticker(drawn.DC());
        HWND hWnd = bScreen ? NULL : p->GetSafeHwnd();
        CPoint ptFrom = bScreen ? WindowRect(p).TopLeft() : CPoint(0, 0);
        HDC hDC = ::GetDC(hWnd);
        ::BitBlt(shown.GetSafeHdc(), 0, 0, rc.Width(), rc.Height(), hDC, ptFrom.x, ptFrom.y, SRCCOPY);
        ::ReleaseDC(hWnd, hDC);
        CRgn rgn;
        WantedShapes(p->m_nParts, p->m_nOuterParts, rgn);
        rgn.OffsetRgn(-WindowRect(p).left, -WindowRect(p).top);
        std::vector<BYTE> data(rgn.GetRegionData(NULL, 0));
        RGNDATA* pData = (RGNDATA*)data.data();
        rgn.GetRegionData(pData, (DWORD)data.size());
        const RECT* pRects = (const RECT*)pData->Buffer;
        int nInside = 0;
        for (DWORD i = 0; i < pData->rdh.nCount; i++)
            for (int y = pRects[i].top; y < pRects[i].bottom; y++)
                for (int x = pRects[i].left; x < pRects[i].right; x++)
                {
                    nInside++;
                    if (shown.Pixel(x, y) != drawn.Pixel(x, y))
                        return testing::AssertionFailure()
                               << (bScreen ? "screen: " : "window: ") << "parts " << p->m_nParts << "/"
                               << p->m_nOuterParts << " lit " << p->m_nHighlighted << " differ at " << x << "," << y;
                }
        if (nInside == 0)
            return testing::AssertionFailure() << "an empty region";
        return testing::AssertionSuccess();
    };
    auto HoldsItsPictureNow = [&](const char* pszWhen) {
        Pump();
        SCOPED_TRACE(pszWhen);
        ASSERT_TRUE(C().AreStickersShown());
        EXPECT_TRUE(HoldsItsPicture(FALSE));
        // The display shows it once it has drawn what it was sent; on a loaded machine that can take seconds.
        PumpUntil(30000, [&] { return (bool)HoldsItsPicture(TRUE); });
        EXPECT_TRUE(HoldsItsPicture(TRUE));
    };

    CRect rcBody = Body(G(p1));
    StartDrag();
    C().InitLoop();
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
    HoldsItsPictureNow("first shown");
    CPoint ptCross = CrossPlace().TopLeft();
    C().Move(ptCross.x + 46, ptCross.y + 12);
    ASSERT_EQ(W()->m_nHighlighted, (UINT)(qkvStickerCross | qkvStickerTop));
    HoldsItsPictureNow("top lit");
    C().Move(ptCross.x + 46, ptCross.y + 46);
    ASSERT_EQ(W()->m_nHighlighted, (UINT)(qkvStickerCross | qkvStickerCenter));
    HoldsItsPictureNow("centre lit");
    C().Move(ptCross.x + 46, ptCross.y + 12);
    HoldsItsPictureNow("top lit again");
    // The left one lies over the first group, so the cross stays; then the light goes to another outer arrow
    // (over the dragged group: the cross goes).
    CPoint ptOuter = OuterPlace(qkvStickerLeft).CenterPoint();
    C().Move(ptOuter.x, ptOuter.y);
    ASSERT_EQ(W()->m_nHighlighted, (UINT)qkvStickerLeft);
    ASSERT_EQ(W()->m_nParts, 0x3Fu);
    HoldsItsPictureNow("an outer sticker lit");
    ptOuter = OuterPlace(qkvStickerRight).CenterPoint();
    C().Move(ptOuter.x, ptOuter.y);
    ASSERT_EQ(W()->m_nHighlighted, (UINT)qkvStickerRight);
    HoldsItsPictureNow("another outer sticker lit");
    // Straight off the docking area with that arrow lit, and back: nothing is lit.
    C().Move(900, 700);
    ASSERT_FALSE(C().AreStickersShown());
    Pump();
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y + 70);
    ASSERT_EQ(W()->m_nHighlighted, 0u);
    HoldsItsPictureNow("back after leaving with an arrow lit");

    // Other parts on the cross (docking on the left vetoed), then off the docking area and back.
    Veto(qkvDockActionDocking, qkvDockLeftOf);
    CRect rcClient = R(M().GetClientPane());
    C().Move(rcClient.CenterPoint().x, rcClient.CenterPoint().y);
    ASSERT_EQ(W()->m_nParts, 0x2Eu);
    HoldsItsPictureNow("the cross without its left arrow");
    m_frame.m_owner.Answer = nullptr;
    C().Move(900, 700);
    ASSERT_FALSE(C().AreStickersShown());
    C().Move(rcBody.CenterPoint().x, rcBody.CenterPoint().y);
    ASSERT_EQ(W()->m_nParts, 0x3Fu);
    HoldsItsPictureNow("shown again");
    EXPECT_GE(C().GetCachedPictureCount(), 6);

    C().EndDrag(FALSE);
    EXPECT_EQ(C().GetCachedPictureCount(), 0);
}

TEST_F(ContextTest, HighlightedStickerPartsDrawTheirOwnPicture)
{
    CQKVDockingPaneContextStickerWnd sticker(&C());
    sticker.m_nParts = 0x3F;
    CDib normal(93, 93), lit(93, 93);
    normal.Fill(RGB(0, 0, 0));
    lit.Fill(RGB(0, 0, 0));
    sticker.DrawSticker(normal.DC());
    sticker.m_nHighlighted = qkvStickerCross | qkvStickerTop;
    sticker.DrawSticker(lit.DC());
    // The key colour is never drawn; the top arrow changes, the others do not.
    EXPECT_EQ(normal.Count(RGB(0, 255, 0), CRect(0, 0, 93, 93)), 0);
    EXPECT_EQ(normal.Pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(normal.Pixel(25, 0), RGB(0, 0, 0));
    EXPECT_NE(normal.Pixel(46, 22), lit.Pixel(46, 22));
    EXPECT_NE(normal.Pixel(30, 3), RGB(0, 0, 0));
    EXPECT_EQ(normal.Pixel(46, 80), lit.Pixel(46, 80));
    EXPECT_EQ(normal.Pixel(10, 46), lit.Pixel(10, 46));
}

TEST_F(ContextTest, StickerArrowsComeFromTheSchemesPictureOrTheSquareStyles)
{
    struct Case
    {
        int nStyle, nTheme;
        UINT nImage;
        CPoint ptDest;    // the top arrow's place on the cross
        CRect rcSource;   // and its place in the picture
    } cases[] = {
        {0, qkvWinThemeLunaBlue, QKV_IDB_DOCKINGPANE_STICKER_BLUE, CPoint(25, 0), CRect(0, 0, 43, 30)},
        {0, qkvWinThemeLunaOlive, QKV_IDB_DOCKINGPANE_STICKER_OLIVE, CPoint(25, 0), CRect(0, 0, 43, 30)},
        {0, qkvWinThemeLunaSilver, QKV_IDB_DOCKINGPANE_STICKER_SILVER, CPoint(25, 0), CRect(0, 0, 43, 30)},
        {0, qkvWinThemeClassic, QKV_IDB_DOCKINGPANE_STICKER_BLUE, CPoint(25, 0), CRect(0, 0, 43, 30)},
        {1, qkvWinThemeLunaOlive, QKV_IDB_DOCKINGPANE_STICKER_SQUARE, CPoint(30, 0), CRect(61, 29, 90, 59)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.nStyle << ", theme " << c.nTheme);
        M().SetStickerStyle(c.nStyle);
        QKVGetColorManager()->SetCurrentSystemTheme(c.nTheme);
        CQKVDockingPaneContextStickerWnd sticker(&C());
        sticker.m_nParts = qkvStickerCross | qkvStickerTop;
        CDib drawn(93, 93);
        drawn.Fill(RGB(0, 0, 0));
        sticker.DrawSticker(drawn.DC());

        // Every pixel of the arrow's picture but the key colour is drawn as it is.
        HBITMAP hImage = LoadBitmapFromResource(MAKEINTRESOURCE(c.nImage), NULL);
        ASSERT_NE(hImage, (HBITMAP)NULL);
        HDC hImageDC = ::CreateCompatibleDC(NULL);
        HGDIOBJ hOld = ::SelectObject(hImageDC, hImage);
        int nSeen = 0, nWrong = 0;
        for (int y = c.rcSource.top; y < c.rcSource.bottom; y++)
            for (int x = c.rcSource.left; x < c.rcSource.right; x++)
            {
                COLORREF clr = ::GetPixel(hImageDC, x, y);
                if (clr == RGB(0, 255, 0))
                    continue;
                nSeen++;
                nWrong += drawn.Pixel(c.ptDest.x + x - c.rcSource.left, c.ptDest.y + y - c.rcSource.top) != clr;
            }
        ::SelectObject(hImageDC, hOld);
        ::DeleteDC(hImageDC);
        ::DeleteObject(hImage);
        EXPECT_GT(nSeen, 100);
        EXPECT_EQ(nWrong, 0);
    }
    M().SetStickerStyle(0);
    QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeDetected);
}

TEST_F(ContextTest, ShowingContentsFloatsAtOnceAndMovesTheRealFrame)
{
    M().SetShowContentsWhileDragging(TRUE);
    CRect rcBody = Body(G(p1));
    // A docked group dragged over nothing floats there and then, and its frame follows the mouse.
    StartDrag();
    C().InitLoop();
    EXPECT_TRUE(C().IsDesktopLocked());
    m_frame.m_owner.log.clear();
    C().Move(900, 600);
    EXPECT_TRUE(C().IsLiveMode());
    EXPECT_FALSE(C().IsDesktopLocked());
    ASSERT_TRUE(p2->IsFloating());
    CQKVDockingPaneMiniWnd* pFrame = dynamic_cast<CQKVDockingPaneMiniWnd*>(p2->GetDockingSite());
    ASSERT_TRUE(pFrame);
    EXPECT_EQ(C().GetDraggedNode(), pFrame->GetTopContainer());
    EXPECT_EQ(m_frame.m_owner.Actions().back(), qkvDockActionFloated);
    C().Move(920, 640);
    CRect rcFrame;
    pFrame->GetWindowRect(&rcFrame);
    EXPECT_EQ(rcFrame, C().GetDragRect());

    // A target comes up: the outline is back (the desktop locked again); gone, the frame moves on.
    C().Move(rcBody.CenterPoint().x, rcBody.top + 5);
    EXPECT_EQ(C().GetTarget(), G(p1));
    EXPECT_FALSE(C().IsLiveMode());
    EXPECT_TRUE(C().IsDesktopLocked());
    C().Move(900, 600);
    EXPECT_TRUE(C().IsLiveMode());
    pFrame->GetWindowRect(&rcFrame);
    EXPECT_EQ(rcFrame, C().GetDragRect());

    // Released over the group's edge, the floating frame's contents dock there.
    C().Move(rcBody.left + 5, rcBody.CenterPoint().y);
    C().EndDrag(TRUE);
    EXPECT_FALSE(C().IsDesktopLocked());
    EXPECT_FALSE(p2->IsFloating());
    EXPECT_EQ(p2->GetContainer()->GetContainer(), p1->GetContainer()->GetContainer());
}

TEST_F(ContextTest, StickerRegionsAreExactlyTheDrawnPixels)
{
    const UINT arParts[] = {0x3F, 0x2F, 0x2E, qkvStickerLeft, qkvStickerTop, qkvStickerRight, qkvStickerBottom};
    for (int nStyle = 0; nStyle < 2; nStyle++)
    {
        M().SetStickerStyle(nStyle);
        C().EndDrag(FALSE);   // regions are cached for one drag
        for (UINT nParts : arParts)
        {
            SCOPED_TRACE(testing::Message() << nStyle << " " << nParts);
            CSize sz = C().GetStickerSize(nParts);
            CQKVDockingPaneContextStickerWnd sticker(&C());
            (nParts & qkvStickerCross ? sticker.m_nParts : sticker.m_nOuterParts) = nParts;
            CDib dib(sz.cx, sz.cy);
            dib.Fill(RGB(0, 0, 0));
            sticker.DrawSticker(dib.DC());
            CRgn* pRgn = C().GetStickerRegion(nParts);
            int nMismatches = 0, nInside = 0;
            for (int y = 0; y < sz.cy; y++)
                for (int x = 0; x < sz.cx; x++)
                {
                    BOOL bDrawn = dib.Pixel(x, y) != RGB(0, 0, 0);
                    nInside += bDrawn;
                    nMismatches += bDrawn != pRgn->PtInRegion(x, y);
                }
            EXPECT_EQ(nMismatches, 0);
            EXPECT_GT(nInside, sz.cx * sz.cy / 4);
        }
    }
    C().EndDrag(FALSE);
}
