// Customising by drag and drop: where a dragged control goes (moved, copied, deleted, back in place with or
// without a group start) and whose group start it keeps or takes, the cursors on the way, the insertion
// marker (on horizontal and vertical bars) and its I-beam, and cancelling.
#include <gtest/gtest.h>

#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlStock.h"
#include "commandbars/customize/QKVCustomizeDropSource.h"

#include <algorithm>
#include <functional>

using cbtest::CTestSite;

namespace
{
// One scripted input of a drag: a mouse move to a screen point with the key flags, or a key.
struct DragStep
{
    CPoint pt;
    WPARAM nKeys;        // MK_ flags of a move
    UINT nKeyMessage;    // WM_KEYDOWN/WM_KEYUP instead of a move, with nKey
    UINT nKey;
};

// Shared by Drag, which fills in the steps and the capture window, and DragTick, which advances
// nStep and records what it sees. Drag does not reset nStep or the recorded cursors, so a further
// drag in the same test must first assign a fresh DragScript.
struct DragScript
{
    std::vector<DragStep> steps;
    // Recorded one tick after the step was sent, so cursors[i] belongs to steps[i].
    std::vector<HCURSOR> cursors;   // the cursor after each step
    std::function<void()> onStep;   // looks at the bars after each step
    HWND hCapture = NULL;
    // Counts ticks, not just steps: it passes steps.size() by one when the end of the drag is
    // sent.
    size_t nStep = 0;
    BOOL bCancelWithEscape = FALSE;
    std::function<void()> onEnd;    // ends the drag in its own way, instead of the release
};
// A timer callback takes no argument of its own, so it reaches the script through this pointer.
// Assigning a fresh DragScript keeps the same object, and the pointer stays valid.
DragScript* s_pScript = NULL;

// Runs inside the drag's own message loop. A tick first records the result of the previous step
// and then sends the next, which gives the loop the time between ticks to handle what was posted.
// With two steps, tick 0 sends step 0, tick 1 records it and sends step 1, tick 2 records that and
// ends the drag, leaving nStep at 3.
void CALLBACK DragTick(HWND, UINT, UINT_PTR, DWORD)
{
    DragScript& s = *s_pScript;
    // Tick 0 has nothing to record yet, and ticks after the end would record a cursor that belongs
    // to no step.
    if (s.nStep > 0 && s.nStep <= s.steps.size())
    {
        s.cursors.push_back(::GetCursor());
        if (s.onStep)
            s.onStep();
    }
    if (s.nStep < s.steps.size())
    {
        const DragStep& step = s.steps[s.nStep];
        if (step.nKeyMessage)
        {
            ::PostMessage(s.hCapture, step.nKeyMessage, step.nKey, 0);
        }
        else
        {
            ::SetCursorPos(step.pt.x, step.pt.y);
            // The cursor is really moved as well, so code asking for its position and code reading
            // the message agree. The message needs client coordinates of the window that holds the
            // capture.
            CPoint pt = step.pt;
            ::ScreenToClient(s.hCapture, &pt);
            ::PostMessage(s.hCapture, WM_MOUSEMOVE, step.nKeys, MAKELPARAM(pt.x, pt.y));
        }
    }
    else if (s.nStep == s.steps.size())
    {
        // A custom ending takes precedence over the Escape flag, and with neither the button is
        // released.
        if (s.onEnd)
            s.onEnd();
        else if (s.bCancelWithEscape)
            ::PostMessage(s.hCapture, WM_KEYDOWN, VK_ESCAPE, 0);
        else
            ::PostMessage(s.hCapture, WM_LBUTTONUP, 0, 0);
    }
    else if (::GetCapture())
    {
        ::ReleaseCapture();   // a loop that missed its end must not hang the tests
    }
    // Also counts ticks after the end. A loop that had to be broken by releasing the capture
    // leaves nStep at size + 2, which the check in Drag reports.
    s.nStep++;
}

DragStep MoveTo(CPoint pt, WPARAM nKeys = MK_LBUTTON)
{
    // A zero key message is what tells DragTick that the step is a move.
    return DragStep{pt, nKeys, 0, 0};
}
DragStep Key(UINT nMessage, UINT nKey)
{
    // The point is ignored for a key step; the cursor stays where the last move left it.
    return DragStep{CPoint(0, 0), 0, nMessage, nKey};
}

// Two top-docked bars, A with 1, 2, 3 and B with 10, 11, 12, in customise mode. The tests read the
// order of ids before and after a scripted drag.
struct CustomizeFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;
    CQKVToolBar* pA = NULL;
    CQKVToolBar* pB = NULL;
    DragScript script;

    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 420)));
        pCommandBars = site.m_pCommandBars;
        pCommandBars->SetCustomizeAvail(TRUE);
        pA = AddBar(_T("A"), {1, 2, 3}, 100);
        pB = AddBar(_T("B"), {10, 11, 12}, 101);
        site.Layout();
        // Entered after the layout, so the controls already have their rectangles when a drag asks
        // for points on them.
        pCommandBars->SetCustomizeMode(TRUE);
        s_pScript = &script;
    }
    void TearDown() override
    {
        pCommandBars->SetCustomizeMode(FALSE);
        // The script is a member and dies with the fixture, so the global pointer must not outlast
        // it.
        s_pScript = NULL;
    }
    CQKVToolBar* AddBar(LPCTSTR lpszTitle, std::initializer_list<UINT> ids, UINT nBarID)
    {
        CQKVToolBar* pBar = pCommandBars->AddToolBar(lpszTitle, qkvBarTop);
        pBar->SetBarID(nBarID);
        for (UINT nID : ids)
        {
            CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, nID);
            pControl->SetCaption(_T("Cmd"));
            // Caption only, with one caption for all, so the widths come from the text and do not
            // depend on icons. An empty id list makes an empty bar.
            pControl->SetStyle(qkvStyleCaptionOnly);
        }
        return pBar;
    }
    static std::vector<UINT> Ids(CQKVCommandBar* pBar)
    {
        std::vector<UINT> ids;
        // Counts just the controls that belong to the bar and may be moved, so anything else the
        // bar holds does not disturb the expected order.
        for (int i = 0; i < pBar->GetControlCount(); i++)
            if (pBar->GetControl(i)->GetParent() == pBar && pBar->GetControl(i)->IsCustomizeMovable())
                ids.push_back(pBar->GetControl(i)->GetID());
        return ids;
    }
    // A point of a control, in screen coordinates, dx from its middle.
    static CPoint At(CQKVCommandBar* pBar, int nIndex, int dx = 0)
    {
        // The offset picks the half of the control: a positive dx lands right of the middle, where
        // a drop goes after it, and a negative one lands left, where it goes before.
        CPoint pt = pBar->GetControl(nIndex)->GetRect().CenterPoint();
        pt.x += dx;
        pBar->ClientToScreen(&pt);
        return pt;
    }
    // Presses the control as a user does in customise mode (on the bar, or on the window given) and runs the
    // script until the release.
    void Drag(CQKVCommandBar* pBar, CPoint ptStart, std::vector<DragStep> steps, BOOL bEscape = FALSE,
              CWnd* pPressed = NULL)
    {
        script.steps = std::move(steps);
        // The drag captures the mouse to the site's window, not to the bar, so the scripted
        // messages are posted there.
        script.hCapture = site.m_hWnd;
        script.bCancelWithEscape = bEscape;
        ::SetCursorPos(ptStart.x, ptStart.y);
        // Without a window, SetTimer ignores the id passed in and returns a new one, which
        // KillTimer needs. The timer must run before the press, because the press does not return
        // until the drag has ended.
        UINT_PTR nTimer = ::SetTimer(NULL, 0, 15, &DragTick);
        CWnd* pTarget = pPressed ? pPressed : pBar;
        CPoint pt = ptStart;
        // The press carries coordinates of the window that receives it, which may be a field's
        // child window and not the bar.
        pTarget->ScreenToClient(&pt);
        pTarget->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        ::KillTimer(NULL, nTimer);
        // One tick for each step and one for the end. Fewer means the loop stopped early, more
        // means it outlived its ending.
        EXPECT_EQ(script.steps.size() + 1, script.nStep) << "the loop ended at the release";
        site.Layout();
    }
};
} // namespace

TEST_F(CustomizeFixture, DraggingMovesCopiesWithCtrlAndDeletesOffEveryBar)
{
    // The three cursors are fetched first, since the checks below compare the recorded cursors
    // with these handles.
    HCURSOR hMove = pCommandBars->GetDropSource()->GetMoveCursor();
    HCURSOR hCopy = pCommandBars->GetDropSource()->GetCopyCursor();
    HCURSOR hNone = pCommandBars->GetDropSource()->GetNoDropCursor();
    ASSERT_TRUE(hMove && hCopy && hNone) << "the three cursors come from the toolkit's resources";
    ASSERT_NE(hMove, hCopy);

    // Moved: from A into B after B's first control; Ctrl down and up switches the cursor on the way.
    CPoint ptB0 = At(pB, 0, 3);
    // Five steps give five cursors: index 1 is the first move over B, 2 is Ctrl down and 3 is Ctrl
    // up. The point lies 3 pixels right of the middle of B's first control, so control 2 goes in
    // after 10.
    Drag(pA, At(pA, 1),
         {MoveTo(At(pA, 1, 1)), MoveTo(ptB0), Key(WM_KEYDOWN, VK_CONTROL), Key(WM_KEYUP, VK_CONTROL), MoveTo(ptB0)});
    EXPECT_EQ((std::vector<UINT>{1, 3}), Ids(pA));
    EXPECT_EQ((std::vector<UINT>{10, 2, 11, 12}), Ids(pB));
    ASSERT_EQ(5u, script.cursors.size());
    EXPECT_EQ(hMove, script.cursors[1]) << "over a bar, moving";
    EXPECT_EQ(hCopy, script.cursors[2]) << "Ctrl down copies";
    EXPECT_EQ(hMove, script.cursors[3]) << "Ctrl up moves again";
    EXPECT_EQ(pB->GetControl(1), pCommandBars->GetDragControl()) << "the dropped control is picked";

    // Copied: Ctrl held at the release keeps the original.
    script = DragScript();
    // B now holds 10, 2, 11, 12, so index 3 is the last control and the copy lands behind it. Ctrl
    // travels in the flags of the last move; the posted release carries none.
    Drag(pA, At(pA, 0), {MoveTo(At(pA, 0, 1)), MoveTo(At(pB, 3, 3), MK_LBUTTON | MK_CONTROL)});
    EXPECT_EQ((std::vector<UINT>{1, 3}), Ids(pA));
    EXPECT_EQ((std::vector<UINT>{10, 2, 11, 12, 1}), Ids(pB));
    EXPECT_EQ(hCopy, script.cursors.back());

    // Deleted: released where no bar is.
    script = DragScript();
    CRect rcSite;
    site.GetWindowRect(&rcSite);
    // Inside the site's window but far below the top-docked bars, so the point is over the window
    // and yet over no bar.
    CPoint ptNowhere(rcSite.right - 20, rcSite.bottom - 20);
    // A now holds 1 and 3, so index 1 is control 3, the one that gets deleted.
    Drag(pA, At(pA, 1), {MoveTo(At(pA, 1, 1)), MoveTo(ptNowhere)});
    EXPECT_EQ((std::vector<UINT>{1}), Ids(pA));
    EXPECT_EQ(hNone, script.cursors.back());
    EXPECT_EQ(nullptr, pCommandBars->GetDropSource()->GetDragTarget());
    EXPECT_TRUE(pB->GetDropMarker().IsRectEmpty()) << "the marker goes with the drag";
}

TEST_F(CustomizeFixture, EscapeOrAReleaseWithoutMovingChangesNothing)
{
    // Escape, a right-button press and a lost capture each cancel a drag that stands over another bar.
    const struct
    {
        const char* name;
        BOOL bEscape;
        std::function<void()> onEnd;
    } cancels[] = {
        {"Escape", TRUE, nullptr},
        {"right button", FALSE, [this] { ::PostMessage(script.hCapture, WM_RBUTTONDOWN, MK_RBUTTON, 0); }},
        {"capture lost", FALSE, [] { ::ReleaseCapture(); }},
    };
    for (const auto& c : cancels)
    {
        SCOPED_TRACE(c.name);
        script = DragScript();
        // Set after the script was replaced, or the ending would be lost with the old one. The
        // right-button ending reads hCapture when it runs, by which time Drag has filled it in.
        script.onEnd = c.onEnd;
        // The second move stands over B's middle control, so a release there would have moved the
        // control. That makes the unchanged bars the result of the cancelling.
        Drag(pA, At(pA, 0), {MoveTo(At(pA, 0, 1)), MoveTo(At(pB, 1))}, c.bEscape);
        EXPECT_EQ((std::vector<UINT>{1, 2, 3}), Ids(pA));
        EXPECT_EQ((std::vector<UINT>{10, 11, 12}), Ids(pB));
        EXPECT_TRUE(pB->GetDropMarker().IsRectEmpty());
        EXPECT_EQ(nullptr, ::GetCapture());
        EXPECT_EQ(nullptr, pCommandBars->GetDropSource()->GetDragTarget());
    }

    script = DragScript();
    // With no steps the first tick already releases the button, so the press and the release
    // happen at one point.
    Drag(pA, At(pA, 2), {});
    EXPECT_EQ((std::vector<UINT>{1, 2, 3}), Ids(pA));
    EXPECT_EQ(pA->GetControl(2), pCommandBars->GetDragControl()) << "a click picks the control";
}

TEST_F(CustomizeFixture, ADropBackOnItsOwnPlaceStartsOrEndsItsGroupBeyondFourPixels)
{
    struct Case
    {
        int nIndex;
        BOOL bGroupBefore;
        int dxStart, dxDrop;
        BOOL bGroupAfter;
    } cases[] = {
        {1, FALSE, 0, 5, TRUE},     // right half, 5 pixels: starts a group
        {1, FALSE, 0, 4, FALSE},    // 4 pixels: nothing
        {1, TRUE, 0, -5, FALSE},    // left half: ends it
        {1, TRUE, 0, -4, TRUE},
        {0, FALSE, 0, 5, FALSE},    // the first control starts no group
    };
    for (const Case& c : cases)
    {
        // Set anew in each round because the round before may have changed it. A group start can
        // shift the controls, so the layout has to follow before any point is taken.
        pA->GetControl(c.nIndex)->SetBeginGroup(c.bGroupBefore);
        site.Layout();
        script = DragScript();
        CPoint ptStart = At(pA, c.nIndex, c.dxStart);
        CPoint ptDrop = ptStart;
        // The distance counts from the pressed point, which is the middle here, so its sign also
        // tells the half: +5 starts a group and -5 ends one, while 4 either way changes nothing.
        ptDrop.x += c.dxDrop;
        Drag(pA, ptStart, {MoveTo(ptDrop)});
        // Whatever happens to the group start, the order of the controls must stay.
        EXPECT_EQ((std::vector<UINT>{1, 2, 3}), Ids(pA)) << c.nIndex << " " << c.dxDrop;
        EXPECT_EQ(c.bGroupAfter, pA->GetControl(c.nIndex)->GetBeginGroup()) << c.nIndex << " " << c.dxDrop;
    }
}

TEST_F(CustomizeFixture, DroppingBeforeAGroupStartTakesTheGroupStart)
{
    pB->GetControl(1)->SetBeginGroup(TRUE);
    site.Layout();
    // Three pixels left of the middle of control 11 means before it, at index 1. The group start
    // then passes from 11 to the dropped control, and the group still begins at the same place in
    // the row.
    Drag(pA, At(pA, 0), {MoveTo(At(pA, 0, 1)), MoveTo(At(pB, 1, -3))});
    EXPECT_EQ((std::vector<UINT>{10, 1, 11, 12}), Ids(pB));
    EXPECT_TRUE(pB->GetControl(1)->GetBeginGroup()) << "the dropped control begins the group";
    EXPECT_FALSE(pB->GetControl(2)->GetBeginGroup());
}

// A dropped control keeps its own group start, and takes the start of the control it is dropped before;
// a moved one leaves its start to the control that followed it.
TEST_F(CustomizeFixture, ADroppedControlKeepsItsGroupStartAndTakesTheOneItDisplaces)
{
    // Runs the eight combinations of copy or move, dragged control with or without a group start,
    // and displaced control with or without one.
    for (BOOL bCopy : {TRUE, FALSE})
        for (BOOL bDraggedGroup : {FALSE, TRUE})
            for (BOOL bDisplacedGroup : {FALSE, TRUE})
            {
                SCOPED_TRACE(::testing::Message() << (bCopy ? "copy" : "move") << ", dragged begins a group "
                                                  << bDraggedGroup << ", displaced begins one " << bDisplacedGroup);
                for (CQKVToolBar* pBar : {pA, pB})
                {
                    // Both bars are rebuilt because the previous round has moved or copied a
                    // control between them.
                    pBar->GetControls()->RemoveAll();
                    for (UINT nID : {1, 2, 3})
                    {
                        CQKVControl* pControl =
                            pBar->GetControls()->Add(qkvControlTypeButton, nID + (pBar == pB ? 9 : 0));
                        pControl->SetCaption(_T("Cmd"));
                        pControl->SetStyle(qkvStyleCaptionOnly);
                    }
                }
                pA->GetControl(1)->SetBeginGroup(bDraggedGroup);
                pB->GetControl(1)->SetBeginGroup(bDisplacedGroup);
                site.Layout();
                script = DragScript();
                // Ctrl is held in both moves, so the drag is already a copy when the release
                // arrives, which itself carries no key flags.
                WPARAM nKeys = MK_LBUTTON | (bCopy ? MK_CONTROL : 0);
                Drag(pA, At(pA, 1), {MoveTo(At(pA, 1, 1), nKeys), MoveTo(At(pB, 1, -3), nKeys)});

                ASSERT_EQ((std::vector<UINT>{10, 2, 11, 12}), Ids(pB));
                // Either start is enough. With a dragged control that begins no group and a
                // displaced one that does, the new control begins it.
                EXPECT_EQ(bDraggedGroup || bDisplacedGroup, pB->GetControl(1)->GetBeginGroup()) << "the new control";
                EXPECT_FALSE(pB->GetControl(2)->GetBeginGroup()) << "the control it landed before";
                EXPECT_EQ(bCopy ? (std::vector<UINT>{1, 2, 3}) : (std::vector<UINT>{1, 3}), Ids(pA));
                // After a move A holds 1 and 3, so index 1 is control 3, which followed the
                // dragged one. After a copy index 1 is still the dragged control itself, so there
                // is nothing to inherit.
                if (!bCopy)
                    EXPECT_EQ(bDraggedGroup, pA->GetControl(1)->GetBeginGroup()) << "the source's follower inherits";
            }
}

TEST_F(CustomizeFixture, TheMarkerLiesInsideBeforeAGroupAndAfterTheLastControl)
{
    // A group start on the last control puts a gap before it, which the third case depends on. The
    // layout must run before the rectangles are read.
    pB->GetControl(2)->SetBeginGroup(TRUE);
    site.Layout();
    CQKVControl* pDragged = pA->GetControl(0);
    CRect rc0 = pB->GetControl(0)->GetRect(), rc1 = pB->GetControl(1)->GetRect(), rc2 = pB->GetControl(2)->GetRect();
    // Points are in the bar's client coordinates. The horizontal middle decides the side: 2 pixels
    // right of control 0's middle gives index 0 and after, with a marker 6 pixels wide starting at
    // its right edge; 2 pixels left gives before, starting at its left edge.
    struct Case
    {
        CPoint pt;
        int nIndex;
        BOOL bAfter;
        CRect rcMarker;
    } cases[] = {
        {CPoint(rc0.CenterPoint().x + 2, rc0.top + 2), 0, TRUE, CRect(rc0.right, rc0.top, rc0.right + 6, rc0.bottom)},
        {CPoint(rc0.CenterPoint().x - 2, rc0.top + 2), 0, FALSE, CRect(rc0.left, rc0.top, rc0.left + 6, rc0.bottom)},
        // The next control begins a group: the marker stays inside the candidate.
        {CPoint(rc1.CenterPoint().x + 2, rc1.top + 2), 1, TRUE, CRect(rc1.right - 6, rc1.top, rc1.right, rc1.bottom)},
        {CPoint(rc2.right + 30, rc2.top + 2), 2, TRUE, CRect(rc2.right - 6, rc2.top, rc2.right, rc2.bottom)},
    };
    for (const Case& c : cases)
    {
        CRect rcMarker;
        // Neither -5 nor the -1 below is an expected answer, so an output that is not written
        // fails the comparison.
        int nIndex = -5;
        BOOL bAfter = -1;
        pB->FindDropPosition(pDragged, c.pt, rcMarker, nIndex, bAfter);
        EXPECT_EQ(c.nIndex, nIndex) << c.pt.x;
        EXPECT_EQ(c.bAfter, bAfter) << c.pt.x;
        EXPECT_EQ(c.rcMarker, rcMarker) << c.pt.x;
        EXPECT_FALSE(pB->IsVerticalDropMarker());
    }
    // Over the dragged control itself: no marker.
    CRect rcMarker;
    int nIndex = -1;
    BOOL bAfter = FALSE;
    // The control is still reported as the candidate, index 0, but a drop on itself has no place
    // to mark.
    pA->FindDropPosition(pDragged, pDragged->GetRect().CenterPoint(), rcMarker, nIndex, bAfter);
    EXPECT_EQ(0, nIndex);
    EXPECT_TRUE(rcMarker.IsRectEmpty());
    // A bar without movable controls marks its start.
    CQKVToolBar* pEmpty = AddBar(_T("Empty"), {}, 102);
    site.Layout();
    CRect rcClient;
    pEmpty->GetClientRect(&rcClient);
    // Index -1 with after set means the position behind nothing, which is the start of the bar.
    // The marker is again 6 pixels wide, from 2 to 8, and keeps 2 pixels clear of the top and
    // bottom.
    pEmpty->FindDropPosition(pDragged, CPoint(5, 5), rcMarker, nIndex, bAfter);
    EXPECT_EQ(-1, nIndex);
    EXPECT_TRUE(bAfter);
    EXPECT_EQ(CRect(rcClient.left + 2, rcClient.top + 2, rcClient.left + 8, rcClient.bottom - 2), rcMarker);
}

TEST_F(CustomizeFixture, TheMarkerIsAnInvertedIBeamThatASecondDrawingRemoves)
{
    for (BOOL bVertical : {FALSE, TRUE})
    {
        wndtest::Dib dib(40, 40, RGB(255, 255, 255));
        // The flag describes the bar's direction, not the beam's: on a vertical bar the marker is
        // 26 wide and 6 high, on a horizontal one 6 wide and 26 high.
        CRect rcMarker = bVertical ? CRect(4, 10, 30, 16) : CRect(10, 4, 16, 30);
        pA->SetDropMarker(rcMarker, bVertical);
        // GDI may batch its drawing, so the flush that follows is needed before the pixels are
        // looked at.
        pA->DrawDropMarker(&dib.dc);
        ::GdiFlush();
        COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE);
        // On white, a XOR with the face colour leaves 255 less each channel: a channel of 240
        // gives 15. The same XOR again gives 15 ^ 240 = 255, which is why a second drawing
        // restores the white.
        COLORREF clrInverted = RGB(255 - GetRValue(clrFace), 255 - GetGValue(clrFace), 255 - GetBValue(clrFace));
        // A cap pixel and a stem pixel are inverted; the space beside the stem is not.
        CPoint ptCap = bVertical ? CPoint(rcMarker.left, rcMarker.top + 3) : CPoint(rcMarker.left + 3, rcMarker.top);
        // For the upright marker from (10, 4) to (16, 30) the cap is sampled at (13, 4), the stem
        // at (12, 17) and the space beside it at (14, 17). The lying one swaps the axes.
        CPoint ptStem = bVertical ? CPoint(rcMarker.CenterPoint().x, rcMarker.top + 2)
                                  : CPoint(rcMarker.left + 2, rcMarker.CenterPoint().y);
        CPoint ptBeside = bVertical ? CPoint(rcMarker.CenterPoint().x, rcMarker.top + 4)
                                    : CPoint(rcMarker.left + 4, rcMarker.CenterPoint().y);
        EXPECT_EQ(clrInverted, dib.Pixel(ptCap.x, ptCap.y)) << bVertical;
        EXPECT_EQ(clrInverted, dib.Pixel(ptStem.x, ptStem.y)) << bVertical;
        EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(ptBeside.x, ptBeside.y)) << bVertical;
        pA->DrawDropMarker(&dib.dc);
        ::GdiFlush();
        EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(ptCap.x, ptCap.y)) << "drawn twice it is gone";
        EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(ptStem.x, ptStem.y));
    }
    // An empty rectangle takes the marker off the bar, so it does not stay behind after the test.
    pA->SetDropMarker(CRect(0, 0, 0, 0), FALSE);
}

// Uses no fixture, since the point is command bars that have no site window to take the mouse
// capture.
TEST(CustomizeDropSource, WithoutAWindowForTheCaptureNothingStartsAndTheControlStays)
{
    CQKVCommandBars* pCommandBars = new CQKVCommandBars();
    CQKVPopupBar* pBar = CQKVPopupBar::CreatePopupBar(pCommandBars);
    CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, 1);
    EXPECT_EQ(qkvDragNothing, pCommandBars->GetDropSource()->DoDragDrop(pControl, FALSE));
    pCommandBars->SetCustomizeMode(TRUE);
    // Goes through the control's own start of a drag, where the outcome is acted on, and not just
    // through the drop source as above.
    pControl->CustomizeStartDrag(CPoint(0, 0));
    EXPECT_EQ(1, pBar->GetControlCount()) << "a drag that cannot start deletes nothing";
    pCommandBars->SetCustomizeMode(FALSE);
    // The popup was made for these command bars, so it is released before them.
    pBar->InternalRelease();
    pCommandBars->InternalRelease();
}

namespace
{
// Fires within the menu's modal loop, where the test itself is blocked, and stops its own timer so
// that it runs once. It executes the control at index 1, or ends the tracking of a shorter menu so
// that the loop can return.
void CALLBACK PickSecondCommand(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(NULL, idEvent);
    CQKVCommandBar* pTop = QKVGetThreadMouseManager()->GetTopTracked();
    if (pTop && pTop->GetControlCount() > 1)
        pTop->GetControl(1)->OnExecute();
    else if (pTop)
        pTop->SetTrackingMode(FALSE);
}
} // namespace

TEST_F(CustomizeFixture, ARightClickPicksTheControlAndOpensTheDialogsContextMenu)
{
    // Without a customise dialog the click only picks the control.
    CPoint pt = pB->GetControl(2)->GetRect().CenterPoint();
    pB->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(pB->GetControl(2), pCommandBars->GetDragControl());

    CTestSite sheet;
    // Stands in for the dialog. It lies right of the site, from x 700 against the site's right
    // edge at 620, so it does not cover the bars.
    ASSERT_TRUE(sheet.CreateSite(CRect(700, 20, 800, 120), FALSE));
    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pMenu->GetControls()->Add(qkvControlTypeButton, 501);
    pMenu->GetControls()->Add(qkvControlTypeButton, 502);
    // From here a right click opens this menu, and its commands go to the sheet instead of the
    // site.
    pCommandBars->GetDropSource()->SetSheet(&sheet, pMenu);
    ::SetTimer(NULL, 0, 30, &PickSecondCommand);
    pt = pA->GetControl(0)->GetRect().CenterPoint();
    // Does not return until the menu closes, so the timer that picks a command has to be started
    // before it.
    pA->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(pA->GetControl(0), pCommandBars->GetDragControl());
    EXPECT_EQ(1, sheet.CommandCount(502)) << "the dialog receives the menu's command";
    EXPECT_EQ(0, site.CommandCount(502));
    // Detaches the sheet and its menu while both still exist; the menu is released just below.
    pCommandBars->GetDropSource()->SetSheet(NULL);
    EXPECT_EQ(nullptr, pCommandBars->GetDropSource()->GetSheetContextMenu());
    pMenu->InternalRelease();
}

TEST_F(CustomizeFixture, DraggingOverAPopupControlOpensItsMenuForTheDrop)
{
    CQKVControlPopup* pMenuTitle = CQKVControlPopup::CreatePopup(qkvControlTypePopup);
    pB->GetControls()->AddControl(pMenuTitle, 20);
    pMenuTitle->SetCaption(_T("Menu"));
    pMenuTitle->SetStyle(qkvStyleCaptionOnly);
    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pMenu->GetControls()->Add(qkvControlTypeButton, 30)->SetCaption(_T("Inside"));
    pMenuTitle->SetCommandBar(pMenu);
    site.Layout();
    // Taken from the control after the layout, as both the drag's target point and the check for
    // the open popup need the index.
    int nTitle = pMenuTitle->GetIndex();
    std::vector<BOOL> opened;
    // Runs one tick after a step, so opened[0] describes the pointer still over A and opened[1]
    // the pointer over the menu title.
    script.onStep = [&]() { opened.push_back(pB->GetPopupedIndex() == nTitle && pMenu->IsWindowVisible()); };
    Drag(pA, At(pA, 0), {MoveTo(At(pA, 0, 1)), MoveTo(At(pB, nTitle))}, TRUE);
    ASSERT_EQ(2u, opened.size());
    EXPECT_FALSE(opened[0]);
    EXPECT_TRUE(opened[1]) << "the menu opens under the dragged control";
    EXPECT_EQ((std::vector<UINT>{1, 2, 3}), Ids(pA)) << "Escape changes nothing";
    // Escape ends the drag, but the popup may still be open, so it is closed before its reference
    // is given up.
    pCommandBars->ClosePopups();
    pMenu->InternalRelease();
}

TEST_F(CustomizeFixture, FieldsGalleriesLabelsAndLinksAreDraggedLikeButtons)
{
    // Pressing a field reaches its own child window first, so those rows send the press there; the
    // others press the bar itself.
    struct Case
    {
        int nType;
        UINT nId;
        BOOL bPressField;        // pressed on the field's own window
        CRuntimeClass* pClass;   // made from this class instead of by type
    } cases[] = {
        {qkvControlTypeEdit, 40, TRUE, NULL},
        {qkvControlTypeComboBox, 41, TRUE, NULL},
        {qkvControlTypeComboBox, 42, FALSE, NULL},   // a drop-down list has no field window
        {qkvControlTypeGallery, 43, FALSE, NULL},
        {qkvControlTypeLabel, 44, FALSE, NULL},
        {0, 45, FALSE, RUNTIME_CLASS(CQKVControlHyperlink)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "id " << c.nId);
        // A hyperlink has no type constant in this table, so it is created through its runtime
        // class and added as a finished control.
        CQKVControl* pControl = c.pClass ? pA->GetControls()->AddControl((CQKVControl*)c.pClass->CreateObject(), c.nId)
                                         : pA->GetControls()->Add(c.nType, c.nId);
        pControl->SetCaption(_T("Field"));
        pControl->SetFlags(pControl->GetFlags() & ~qkvControlFlagNoMovable);   // labels start fixed
        CQKVControlComboBox* pCombo = dynamic_cast<CQKVControlComboBox*>(pControl);
        // An editable combo box has a field window to press and a plain drop-down list has none,
        // so this flag follows the way the row is pressed.
        if (pCombo)
            pCombo->SetDropDown(c.bPressField);
        site.Layout();
        int nIndex = pControl->GetIndex();
        CPoint ptStart = At(pA, nIndex);
        CWnd* pPressed = NULL;
        if (c.bPressField)
        {
            CPoint pt = ptStart;
            pA->ScreenToClient(&pt);
            // Takes client coordinates and returns the parent itself when no child lies at the
            // point, hence the check for both NULL and the bar.
            HWND hField = ::ChildWindowFromPointEx(pA->m_hWnd, pt, CWP_SKIPINVISIBLE);
            ASSERT_TRUE(hField && hField != pA->m_hWnd) << "the field's window lies under the point";
            pPressed = CWnd::FromHandle(hField);
        }
        script = DragScript();
        // The drop is right of the middle of B's first control, so the new control takes index 1
        // and pushes the earlier ones along. That is why one index serves all the rows.
        Drag(pA, ptStart, {MoveTo(At(pA, nIndex, 1)), MoveTo(At(pB, 0, 3))}, FALSE, pPressed);
        std::vector<UINT> idsB = Ids(pB);
        ASSERT_GE(idsB.size(), 2u);
        EXPECT_EQ(c.nId, idsB[1]) << "moved after B's first control";
        EXPECT_EQ(nullptr, pA->GetControls()->FindControlById(c.nId));
        EXPECT_EQ(pB->GetControl(1), pCommandBars->GetDragControl());
    }
}

TEST_F(CustomizeFixture, AltDragsAControlOutsideCustomiseMode)
{
    pCommandBars->SetCustomizeMode(FALSE);
    // The state is saved to be put back after each round; otherwise a simulated Alt would carry
    // over into later input.
    BYTE keys[256];
    ::GetKeyboardState(keys);
    // Alt and the option are both needed: the rows with just one of them expect an ordinary click.
    struct Case
    {
        BOOL bAlt;
        BOOL bOption;
        BOOL bMoved;
    } cases[] = {{TRUE, TRUE, TRUE}, {FALSE, TRUE, FALSE}, {TRUE, FALSE, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "Alt " << c.bAlt << " option " << c.bOption);
        pCommandBars->GetCommandBarsOptions()->bAltDragCustomization = c.bOption;
        BYTE held[256];
        memcpy(held, keys, sizeof(held));
        // The high bit marks a key as down in the keyboard state, so 0x80 holds Alt and 0 lets it
        // go.
        held[VK_MENU] = c.bAlt ? 0x80 : 0;
        ::SetKeyboardState(held);
        // Taken before the press, because a successful drag removes the first control. idsA[0]
        // then still names the one to look for on B.
        std::vector<UINT> idsA = Ids(pA);
        if (c.bMoved)
        {
            script = DragScript();
            Drag(pA, At(pA, 0), {MoveTo(At(pA, 0, 1)), MoveTo(At(pB, 0, 3))});
        }
        else
        {
            // Without quick customisation the press is a plain click (its loop waits for the release).
            CPoint pt = pA->GetControl(0)->GetRect().CenterPoint();
            // The release is queued before the press is sent, since the press enters a loop that
            // would otherwise wait for it without end.
            pA->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
            pA->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
            cbtest::Pump(50);
        }
        ::SetKeyboardState(keys);
        site.Layout();
        EXPECT_FALSE(pCommandBars->IsCustomizeMode()) << "quick customisation ends with the drag";
        std::vector<UINT> idsB = Ids(pB);
        EXPECT_EQ(c.bMoved ? idsA.size() - 1 : idsA.size(), Ids(pA).size());
        // The first row moves control 1, so the later rows press control 2 and expect not to find
        // it on B.
        EXPECT_EQ(c.bMoved ? 1 : 0, (int)std::count(idsB.begin(), idsB.end(), idsA[0]));
    }
}

TEST_F(CustomizeFixture, OnVerticalBarsTheMarkerIsAHorizontalBeamAboveOrBelow)
{
    CQKVToolBar* pLeft = AddBar(_T("Left"), {20, 21, 22}, 103);
    // Docking at the left makes the controls run downwards, as they do in a popup, so one set of
    // checks serves both bars.
    ASSERT_TRUE(pCommandBars->DockCommandBar(pLeft, qkvBarLeft));
    site.Layout();
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    for (UINT nID : {30, 31, 32})
        pPopup->GetControls()->Add(qkvControlTypeButton, nID)->SetCaption(_T("Cmd"));
    ASSERT_TRUE(pPopup->PopupAt(400, 200));
    CQKVControl* pDragged = pA->GetControl(0);
    for (CQKVCommandBar* pBar : {(CQKVCommandBar*)pLeft, (CQKVCommandBar*)pPopup})
    {
        SCOPED_TRACE(pBar == pLeft ? "left dock bar" : "popup");
        pBar->GetControl(2)->SetBeginGroup(TRUE);
        // The group start shifts the last control, so the layout is renewed before the rectangles
        // are read.
        pBar->OnRecalcLayout();
        CRect rc0 = pBar->GetControl(0)->GetRect(), rc1 = pBar->GetControl(1)->GetRect();
        ASSERT_LT(rc0.bottom, rc1.bottom) << "the controls run downwards";
        // Here the vertical middle decides the side. Two pixels below control 0's middle gives
        // index 0 and after, with a marker as wide as the control and 6 pixels high from its
        // bottom edge; two pixels above gives before, from its top edge.
        struct Case
        {
            CPoint pt;
            int nIndex;
            BOOL bAfter;
            CRect rcMarker;
        } cases[] = {
            {CPoint(rc0.left + 2, rc0.CenterPoint().y + 2), 0, TRUE,
             CRect(rc0.left, rc0.bottom, rc0.right, rc0.bottom + 6)},
            {CPoint(rc0.left + 2, rc0.CenterPoint().y - 2), 0, FALSE, CRect(rc0.left, rc0.top, rc0.right, rc0.top + 6)},
            // The next control begins a group: the marker stays inside the candidate.
            {CPoint(rc1.left + 2, rc1.CenterPoint().y + 2), 1, TRUE,
             CRect(rc1.left, rc1.bottom - 6, rc1.right, rc1.bottom)},
        };
        for (const Case& c : cases)
        {
            CRect rcMarker;
            // Again starts from values that no row expects, so an unwritten output shows.
            int nIndex = -5;
            BOOL bAfter = -1;
            pBar->FindDropPosition(pDragged, c.pt, rcMarker, nIndex, bAfter);
            EXPECT_EQ(c.nIndex, nIndex) << c.pt.y;
            EXPECT_EQ(c.bAfter, bAfter) << c.pt.y;
            EXPECT_EQ(c.rcMarker, rcMarker) << c.pt.y;
            EXPECT_TRUE(pBar->IsVerticalDropMarker());
        }
    }
    // The popup is still on screen here, so it is closed before the test gives up its reference.
    pCommandBars->ClosePopups();
    pPopup->InternalRelease();
}
