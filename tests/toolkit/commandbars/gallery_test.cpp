// The gallery control: layout with labels, hit testing, scrolling and its clamps, the keys, the mouse with
// its preview and drag notifications, the popup button column, saving, and the drawing in a DIB.
#include <gtest/gtest.h>

#include <framework/Gdi.h>

#include "common/QKVPropExchangeXMLNode.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/themes/QKVControlGalleryPaintManager.h"
#include "commandbars/commandbars_test_support.h"

#include <vector>

namespace
{
// Used both to create the item collection and to add the control; this shared id is how the
// gallery comes to hold the fixture's items.
const int ID_GALLERY = 3000;

// A gallery on a window-less tool bar whose command bars belong to a site that records the notifications.
class GalleryFixture : public ::testing::Test
{
protected:
    // The steps depend on their order. The bar gets its command bars first, the items are created
    // under ID_GALLERY next, and only then is a gallery added with the same id, so that it finds
    // them. The check that GetItems returns pItems proves the link before a test relies on it.
    void SetUp() override
    {
        CQKVPaintManager::SetTheme(0);
        ASSERT_TRUE(site.CreateSite(CRect(0, 0, 200, 200)));
        // Appends the code of each control event in order of arrival, so tests can compare whole
        // sequences and not just whether a code occurred. Returning FALSE for every message means
        // the hook only observes.
        site.m_onMessage = [this](UINT message, WPARAM, LPARAM lParam, LRESULT&) {
            if (message == QKVWM_CONTROLEVENT)
                codes.push_back(((NMHDR*)lParam)->code);
            return FALSE;
        };
        pBar = new CQKVToolBar();
        pBar->SetCommandBars(site.m_pCommandBars);
        pItems = CQKVControlGalleryItems::CreateItems(site.m_pCommandBars, ID_GALLERY);
        ASSERT_TRUE(pItems != NULL);
        // With 50 by 20 items the expected numbers are easy to derive: a 120-pixel width holds two
        // items per row, and each row adds 20 pixels to the height.
        pItems->SetItemSize(CSize(50, 20));
        pGallery = dynamic_cast<CQKVControlGallery*>(pBar->GetControls()->Add(qkvControlTypeGallery, ID_GALLERY));
        ASSERT_TRUE(pGallery != NULL);
        ASSERT_EQ(pItems, pGallery->GetItems());
        // Off by default here so that the items get the full width of the rectangle. Tests that
        // need the bar turn it on themselves.
        pGallery->ShowScrollBar(FALSE);
    }
    // The bar is the only object released here; the gallery was added through the bar's controls
    // and has no release of its own.
    void TearDown() override { pBar->InternalRelease(); }

    // A, B, C, a label, D, and an item spanning the row.
    void AddSample()
    {
        // Ids and indexes differ. Alpha, Beta and Gamma have ids 1 to 3 at indexes 0 to 2; the
        // label takes index 3 without an id, so Delta and Wide have ids 4 and 5 at those same
        // indexes. Most calls in these tests take the index, but SetCheckedItem takes the id.
        pItems->AddItem(1, _T("Alpha"));
        pItems->AddItem(2, _T("Beta"));
        pItems->AddItem(3, _T("Gamma"));
        pItems->AddLabel(_T("Group"));
        pItems->AddItem(4, _T("Delta"));
        pItems->AddItem(5, _T("Wide"))->SetSize(CSize(0, 20));
    }
    // The rectangle is the item's place in the whole layout and may lie below the visible area.
    // GetItemDrawRect gives the scrolled and clipped one.
    CRect ItemRect(int i) const { return pGallery->GetItemPosition(i).rcItem; }
    // Returns the codes recorded so far and leaves the list empty, so each check sees only what
    // happened since the previous call. Calling it without using the result discards the
    // notifications of a setup step.
    std::vector<UINT> TakeCodes()
    {
        std::vector<UINT> taken;
        taken.swap(codes);
        return taken;
    }

    cbtest::CTestSite site;
    CQKVToolBar* pBar = NULL;
    CQKVControlGalleryItems* pItems = NULL;
    CQKVControlGallery* pGallery = NULL;
    std::vector<UINT> codes;
};
} // namespace

// Follows one layout through its options. Alpha and Beta fill 0..100 of the 120 pixels, Gamma
// would end at 150 and starts the next row, and the label closes that row although there is room
// beside Gamma. The later steps build on the earlier settings, so their order matters.
TEST_F(GalleryFixture, ItemsFillRowsAndLabelsEndThem)
{
    AddSample();
    pGallery->SetRect(CRect(0, 0, 120, 60));
    ASSERT_EQ(6, pGallery->GetItemPositionCount());
    EXPECT_EQ(CRect(0, 0, 50, 20), ItemRect(0));
    EXPECT_EQ(CRect(50, 0, 100, 20), ItemRect(1));
    EXPECT_EQ(CRect(0, 20, 50, 40), ItemRect(2)) << "a third item does not fit the row";
    EXPECT_EQ(CRect(0, 40, 120, 59), ItemRect(3)) << "the label takes its own 20-pixel row";
    EXPECT_EQ(CRect(0, 60, 50, 80), ItemRect(4));
    EXPECT_EQ(CRect(0, 80, 120, 100), ItemRect(5)) << "width 0 spans the row";
    EXPECT_EQ(100, pGallery->GetTotalHeight());
    EXPECT_TRUE(pGallery->GetItemPosition(2).bBeginRow);
    EXPECT_FALSE(pGallery->GetItemPosition(1).bBeginRow);

    // x 60 lies in Beta's 50..100. The next point, x 110, is inside the gallery but past the row's
    // last item, and y 45 falls on the label at 40..59; both give -1.
    EXPECT_EQ(1, pGallery->HitTestItem(CPoint(60, 5)));
    EXPECT_EQ(-1, pGallery->HitTestItem(CPoint(110, 5))) << "beside the last item of a row";
    EXPECT_EQ(-1, pGallery->HitTestItem(CPoint(60, 45))) << "labels are never hot";

    // Hidden labels take no space.
    pGallery->ShowLabels(FALSE);
    // The label keeps its index with an empty rectangle, so the indexes after it do not shift.
    // Without the label to end the row, Delta moves up beside Gamma and the total drops from 100
    // to 60.
    EXPECT_TRUE(::IsRectEmpty(&pGallery->GetItemPosition(3).rcItem));
    EXPECT_EQ(CRect(50, 20, 100, 40), ItemRect(4));
    EXPECT_EQ(CRect(0, 40, 120, 60), ItemRect(5));
    EXPECT_EQ(60, pGallery->GetTotalHeight());

    // Borders, margins and the scroll bar narrow the items area.
    pGallery->ShowBorders(TRUE);
    pGallery->SetMargins(CRect(2, 3, 4, 5));
    pGallery->ShowScrollBar(TRUE);
    // Each side loses one pixel of border plus its margin: left 1 + 2 = 3, top 1 + 3 = 4, right 1
    // + 4 = 5 and bottom 1 + 5 = 6. The right side also loses the system's scroll bar width, which
    // is queried because it varies between machines.
    EXPECT_EQ(CRect(3, 4, 120 - 5 - ::GetSystemMetrics(SM_CXVSCROLL), 60 - 6), pGallery->GetItemsRect());
}

TEST_F(GalleryFixture, ScrollingStaysWithinTheItems)
{
    AddSample();
    // The largest position is therefore 100 - 40 = 60, the limit behind the expected values below.
    pGallery->SetRect(CRect(0, 0, 120, 40));   // 100 pixels of items in a 40-pixel area
    // A line is one item height, 20, and a page is the area's height, 40: a page down from 10
    // gives 50, while from 40 it would give 80 and stops at 60. Only the thumb command uses pos.
    struct Case
    {
        const char* name;
        int nStart;
        int cmd, pos;
        int nExpected;
    } cases[] = {
        {"line down", 0, SB_LINEDOWN, 0, 20},  {"line up at the top", 0, SB_LINEUP, 0, 0},
        {"page down", 10, SB_PAGEDOWN, 0, 50}, {"page down past the end", 40, SB_PAGEDOWN, 0, 60},
        {"bottom", 0, SB_BOTTOM, 0, 60},       {"top", 50, SB_TOP, 0, 0},
        {"thumb track", 0, SB_THUMBTRACK, 25, 25}, {"thumb beyond", 0, SB_THUMBTRACK, 500, 60},
    };
    for (const Case& c : cases)
    {
        // Each case sets its own start, so no case depends on where the one before it ended.
        pGallery->SetScrollPos(c.nStart);
        pGallery->DoScroll(c.cmd, c.pos);
        EXPECT_EQ(c.nExpected, pGallery->GetScrollPos()) << c.name;
    }
    pGallery->SetScrollPos(-5);
    EXPECT_EQ(0, pGallery->GetScrollPos());

    // The wheel moves three item heights per message, whatever its delta.
    EXPECT_TRUE(pGallery->OnHookMouseWheel(0, -1, CPoint(0, 0)));
    // Three heights of 20 make 60, which is also the limit. A delta of -1 moves as far as a full
    // notch would, since only its sign counts.
    EXPECT_EQ(60, pGallery->GetScrollPos());
    EXPECT_TRUE(pGallery->OnHookMouseWheel(0, 240, CPoint(0, 0)));
    EXPECT_EQ(0, pGallery->GetScrollPos());

    // Items scrolled by the position; their draw rectangles clipped to the area.
    pGallery->SetScrollPos(30);
    // At position 30 the point's y 0 is layout y 30, inside Gamma's 20..40. Gamma is drawn from
    // -10 to 10, and clipping leaves 0..10. Index 9 does not exist and gives an empty rectangle.
    EXPECT_EQ(2, pGallery->HitTestItem(CPoint(10, 0)));
    EXPECT_EQ(CRect(0, 0, 50, 10), pGallery->GetItemDrawRect(2));
    EXPECT_EQ(CRect(0, 0, 0, 0), pGallery->GetItemDrawRect(9));

    // Fewer items pull the position back.
    pItems->Remove(5);
    pItems->Remove(4);
    EXPECT_EQ(20, pGallery->GetScrollPos()) << "60 pixels of items in 40";
    pItems->RemoveAll();
    EXPECT_EQ(0, pGallery->GetScrollPos());
    EXPECT_FALSE(pGallery->OnHookMouseWheel(0, -120, CPoint(0, 0))) << "no items: the wheel is not taken";
}

// The sample forms two columns: Alpha, Gamma, Delta and Wide start at x 0, and Beta stands alone
// at x 50. A result of FALSE means the gallery did not consume the key and the selection stayed
// where it was.
TEST_F(GalleryFixture, KeysMoveWithinRowsAndColumnsAndWrapOnlyWhenAlone)
{
    AddSample();
    pGallery->SetRect(CRect(0, 0, 120, 200));
    // This selects the control itself within its bar and gives it the focus checked next;
    // SetSelectedItem, used below, selects an item inside the gallery.
    pGallery->SetSelected(1);
    ASSERT_TRUE(pGallery->IsFocused());
    // The 200-pixel area shows all 100 pixels of items, so Page Down from the first item reaches
    // the last and Page Up goes back to the first. A letter key is left alone.
    struct Step
    {
        int nFrom;
        UINT nKey;
        BOOL bConsumed;
        int nTo;
    } steps[] = {
        {0, VK_RIGHT, TRUE, 1}, {1, VK_RIGHT, TRUE, 0},  // the row's end wraps to its start
        {0, VK_LEFT, TRUE, 1},                           // and back
        {0, VK_DOWN, TRUE, 2},  {2, VK_DOWN, TRUE, 4},   // the label is passed over
        {4, VK_DOWN, TRUE, 5},  {5, VK_DOWN, TRUE, 0},   // alone in its bar: wraps to the first
        {0, VK_UP, TRUE, 5},    {1, VK_UP, TRUE, 5},     // no item above in the column: the last
        {0, VK_TAB, TRUE, 1},   {5, VK_TAB, FALSE, 5},   // Tab does not wrap
        {2, VK_HOME, TRUE, 0},  {2, VK_END, TRUE, 5},
        {0, VK_NEXT, TRUE, 5},  {5, VK_PRIOR, TRUE, 0},
        {1, 'X', FALSE, 1},
    };
    for (const Step& s : steps)
    {
        pGallery->SetSelectedItem(s.nFrom);
        EXPECT_EQ(s.bConsumed, pGallery->OnHookKeyDown(s.nKey, 0)) << s.nFrom << " key " << s.nKey;
        EXPECT_EQ(s.nTo, pGallery->GetSelectedItem()) << s.nFrom << " key " << s.nKey;
    }

    // With another control in the bar, Up from the first row leaves the key to the bar.
    pBar->GetControls()->Add(qkvControlTypeButton, 3001);
    // The same key from the same item wrapped to index 5 in the table above; the second control in
    // the bar is the only difference.
    pGallery->SetSelectedItem(0);
    EXPECT_FALSE(pGallery->OnHookKeyDown(VK_UP, 0));
    EXPECT_EQ(0, pGallery->GetSelectedItem());

    // A narrow area (less than two items wide) has no moves along the row.
    pGallery->SetRect(CRect(0, 0, 90, 200));
    pGallery->SetSelectedItem(0);
    EXPECT_FALSE(pGallery->OnHookKeyDown(VK_RIGHT, 0));
}

// Each axis is compared with the limit separately. The case (-4, 4) is more than five pixels away
// in a straight line, yet starts no drag because neither axis exceeds four.
TEST_F(GalleryFixture, APressStartsADragOnlyBeyondFourPixels)
{
    AddSample();
    pGallery->SetRect(CRect(0, 0, 120, 100));
    struct Case
    {
        int dx, dy;
        int nDrags;
    } cases[] = {{4, 0, 0}, {0, 4, 0}, {-4, 4, 0}, {5, 0, 1}, {0, 5, 1}, {0, -5, 1}};
    for (const Case& c : cases)
    {
        CPoint pt(20, 8);
        pGallery->OnClick(FALSE, pt);
        ASSERT_TRUE(pGallery->IsItemPressed());
        // Drops the codes of the press, and those of the previous round's final move, so that only
        // the moves below are counted.
        TakeCodes();
        pGallery->OnMouseMove(pt + CPoint(c.dx, c.dy));
        if (c.nDrags)
            pGallery->OnMouseMove(pt + CPoint(c.dx * 2, c.dy * 2));   // once only
        std::vector<UINT> got = TakeCodes();
        EXPECT_EQ(c.nDrags, (int)std::count(got.begin(), got.end(), (UINT)QKV_GN_STARTDRAG)) << c.dx << "," << c.dy;
        // Moves the mouse out of the gallery so that the next case begins with a new press.
        pGallery->OnMouseMove(CPoint(-1, -1));
    }
}

// Checks the exact order of the codes, so an added, missing or swapped notification fails. The
// steps share one gallery, and each starts from the selection and preview state the last one left.
TEST_F(GalleryFixture, SelectionAndPreviewNotifications)
{
    AddSample();
    pGallery->SetRect(CRect(0, 0, 120, 100));
    pGallery->SetSelected(1);
    TakeCodes();

    // The keyboard selects and previews at once.
    pGallery->SetSelectedItem(1);
    // The preview starts and changes before the selection change is reported. Clearing the
    // selection with -1 likewise reports the preview's change and cancellation first.
    EXPECT_EQ((std::vector<UINT>{QKV_GN_PREVIEWSTART, QKV_GN_PREVIEWCHANGE, QKV_GN_SELCHANGE}), TakeCodes());
    EXPECT_TRUE(pGallery->IsPreviewActive());
    pGallery->SetSelectedItem(-1);
    EXPECT_EQ((std::vector<UINT>{QKV_GN_PREVIEWCHANGE, QKV_GN_PREVIEWCANCEL, QKV_GN_SELCHANGE}), TakeCodes());

    // The mouse: hot at once, preview after the hover, applied by the execution.
    pGallery->OnMouseMove(CPoint(10, 10));
    EXPECT_EQ(0, pGallery->GetSelectedItem());
    EXPECT_EQ((std::vector<UINT>{QKV_GN_SELCHANGE}), TakeCodes());
    // Until this call the item is selected without a preview. Once the preview is active, the move
    // to Beta changes it at once, with no second hover.
    pGallery->OnMouseHover();
    EXPECT_EQ((std::vector<UINT>{QKV_GN_PREVIEWSTART, QKV_GN_PREVIEWCHANGE}), TakeCodes());
    pGallery->OnMouseMove(CPoint(60, 10));
    EXPECT_EQ((std::vector<UINT>{QKV_GN_PREVIEWCHANGE, QKV_GN_SELCHANGE}), TakeCodes());
    pGallery->OnMouseMove(CPoint(-1, -1));   // the mouse leaves
    // There is no QKV_GN_SELCHANGE when the mouse leaves: the preview ends and the selection is
    // reported as hidden.
    EXPECT_EQ((std::vector<UINT>{QKV_GN_PREVIEWCHANGE, QKV_GN_PREVIEWCANCEL}), TakeCodes());
    EXPECT_TRUE(pGallery->IsSelectionHidden());

    // The keyboard route starts a preview again, which gives the execution below something to
    // apply. The codes of that start are discarded so that the first one recorded comes from
    // OnExecute.
    pGallery->SetSelectedItem(2);
    TakeCodes();
    pGallery->OnExecute();
    std::vector<UINT> got = TakeCodes();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ((UINT)QKV_GN_PREVIEWAPPLY, got.front()) << "the preview is applied before the execution";
    EXPECT_FALSE(pGallery->IsPreviewActive());

    // Off items a keyboard selection stays.
    pGallery->SetSelectedItem(4);
    // The point is beside Beta, where no item is hit. Unlike the mouse leaving, this neither
    // clears nor hides the selection.
    pGallery->OnMouseMove(CPoint(110, 5));
    EXPECT_EQ(4, pGallery->GetSelectedItem());
    EXPECT_FALSE(pGallery->IsSelectionHidden());
}

// Each call starts from the position the last one left. Omega ends at 120, so a 40-pixel area must
// scroll to 80, which also shows Wide at 80..100 in full.
TEST_F(GalleryFixture, MadeVisibleWithTheLabelOfItsGroup)
{
    AddSample();
    pItems->AddItem(6, _T("Omega"));   // a row at 100..120
    pGallery->SetRect(CRect(0, 0, 120, 40));
    pGallery->EnsureVisible(6);
    EXPECT_EQ(80, pGallery->GetScrollPos()) << "the item's bottom meets the area's";
    pGallery->EnsureVisible(5);
    EXPECT_EQ(80, pGallery->GetScrollPos()) << "already in view";
    // Delta at 60..80 lies above the view. Its label starts at 40, and 40..80 just fits the
    // 40-pixel area, so the position goes to the label's top and not to 60.
    pGallery->EnsureVisible(4);
    EXPECT_EQ(40, pGallery->GetScrollPos()) << "the group's label comes into view with the item";
    // Label and item together need 40 pixels and now have 30, so the item alone decides the
    // position.
    pGallery->SetRect(CRect(0, 0, 120, 30));
    pGallery->SetScrollPos(90);
    pGallery->EnsureVisible(4);
    EXPECT_EQ(60, pGallery->GetScrollPos()) << "label and item do not fit together: the item's top";
    pGallery->EnsureVisible(0);
    EXPECT_EQ(0, pGallery->GetScrollPos());
    // Index 7 is one past the last item and gives -1. For a valid index the result is the position
    // reached, here the top of Gamma's row, even if the item was in view already.
    EXPECT_EQ(-1, pGallery->ScrollToItem(7));
    EXPECT_EQ(20, pGallery->ScrollToItem(2));
}

// The search begins after nStart, wraps round and tests the start item last, which is why "be"
// from index 1 finds index 1 again. Case is ignored. Without bExact the text must begin the
// caption: "a" from index 3 passes over Delta and Wide and finds Alpha. Empty text finds nothing,
// and a start beyond the end, such as 99, searches from the first item.
TEST_F(GalleryFixture, FindsItemsByCaption)
{
    AddSample();
    struct Case
    {
        int nStart;
        LPCTSTR lpszText;
        BOOL bExact;
        int nFound;
    } cases[] = {
        {-1, _T("be"), FALSE, 1},  {1, _T("be"), FALSE, 1},    {0, _T("GAMMA"), TRUE, 2},
        {0, _T("Gam"), TRUE, -1},  {0, _T("Gammas"), FALSE, -1}, {3, _T("a"), FALSE, 0},
        {0, _T(""), FALSE, -1},    {99, _T("Alpha"), TRUE, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nFound, pGallery->FindItem(c.nStart, c.lpszText, c.bExact)) << c.nStart << " " << c.lpszText;
}

TEST_F(GalleryFixture, PopupColumnHasButtonsAndGlidesLineByLine)
{
    AddSample();
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    // The gallery is moved to a popup bar, which replaces the ordinary scroll bar with a column of
    // buttons. The test gives up its own reference only after the gallery has the bar.
    pGallery->SetCommandBar(pPopup);
    pPopup->InternalRelease();
    pGallery->ShowScrollBar(TRUE);
    // 116 pixels less the 16 of the column leave 100, just enough for two items per row, so the
    // content is still 100 pixels high.
    pGallery->SetRect(CRect(0, 0, 116, 60));
    EXPECT_EQ(16, pGallery->GetBorders().right) << "the button column";
    // The pairs are the first and last y of each button in the 60-pixel column: 0..18, 19..37 and
    // 38..59. The last button takes the pixels left over by the division.
    struct Hit
    {
        int y, ht;
    } hits[] = {{0, 60}, {18, 60}, {19, 61}, {37, 61}, {38, 65}, {59, 65}};
    for (const Hit& h : hits)
        EXPECT_EQ(h.ht, pGallery->HitTest(CPoint(108, h.y))) << h.y;
    EXPECT_FALSE(pGallery->IsScrollButtonEnabled(qkvScrollBarHitUpArrow));
    EXPECT_TRUE(pGallery->IsScrollButtonEnabled(qkvScrollBarHitDownArrow));

    // A line down glides there in thirds.
    pGallery->DoScroll(SB_LINEDOWN, 0);
    // The first step is taken inside DoScroll, so the list starts at 6 and not at 0. A third of 20
    // is 6 in whole numbers, and the last step covers the remaining 2.
    std::vector<int> positions = {pGallery->GetScrollPos()};
    // The bound of 10 ends the loop if the animation never finishes; the comparison below then
    // fails instead of the test hanging.
    while (pGallery->IsAnimating() && positions.size() < 10)
    {
        pGallery->OnAnimationTimer();
        positions.push_back(pGallery->GetScrollPos());
    }
    EXPECT_EQ((std::vector<int>{6, 12, 18, 20}), positions);
    EXPECT_TRUE(pGallery->IsScrollButtonEnabled(qkvScrollBarHitUpArrow));
    pGallery->DoScroll(SB_BOTTOM, 0);
    EXPECT_FALSE(pGallery->IsAnimating()) << "other commands scroll at once";
    EXPECT_EQ(40, pGallery->GetScrollPos());
    EXPECT_FALSE(pGallery->IsScrollButtonEnabled(qkvScrollBarHitDownArrow));
}

// A new gallery has its borders off, but the value assumed for a missing key is on. Off must
// therefore be written out, while on can be omitted. Changing either default alone would alter how
// existing layouts load.
TEST_F(GalleryFixture, ShowBordersStartsOffYetASavedLayoutWithoutItMeansOn)
{
    ::CoInitialize(NULL);
    EXPECT_FALSE(pGallery->IsShowBorders());
    {
        // Stored off: read back off.
        CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Control"));
        pGallery->DoPropExchange(&pxStore);
        CString strXml = pxStore.GetXML(FALSE);
        EXPECT_NE(-1, strXml.Find(_T("ShowBorders=\"0\"")));
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Control"));
        ASSERT_TRUE(pxLoad.LoadFromString(strXml));
        CQKVControlGallery* pLoaded = new CQKVControlGallery();
        // Set to the opposite of the stored value, so that the FALSE checked below can only come
        // from the load.
        pLoaded->ShowBorders(TRUE);
        pLoaded->DoPropExchange(&pxLoad);
        EXPECT_FALSE(pLoaded->IsShowBorders());
        pLoaded->InternalRelease();
    }
    {
        // Stored on, the key is left out; a layout without it has the borders on.
        pGallery->ShowBorders(TRUE);
        pGallery->SetMargins(CRect(1, 2, 3, 4));
        CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Control"));
        pGallery->DoPropExchange(&pxStore);
        CString strXml = pxStore.GetXML(FALSE);
        EXPECT_EQ(-1, strXml.Find(_T("ShowBorders")));
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Control"));
        ASSERT_TRUE(pxLoad.LoadFromString(strXml));
        CQKVControlGallery* pLoaded = new CQKVControlGallery();
        // This gallery is still at its initial state with the borders off, so finding them on
        // shows that the load applied the default for the missing key.
        pLoaded->DoPropExchange(&pxLoad);
        EXPECT_TRUE(pLoaded->IsShowBorders());
        EXPECT_TRUE(pLoaded->IsShowLabels());
        EXPECT_EQ(CRect(1, 2, 3, 4), pLoaded->GetMargins());
        // Copies carry the five options.
        pLoaded->SetResizable(TRUE);
        CQKVControl* pClone = pLoaded->Clone();
        CQKVControlGallery* pCopy = dynamic_cast<CQKVControlGallery*>(pClone);
        ASSERT_TRUE(pCopy != NULL);
        EXPECT_TRUE(pCopy->IsShowBorders());
        EXPECT_TRUE(pCopy->IsResizable());
        EXPECT_EQ(CRect(1, 2, 3, 4), pCopy->GetMargins());
        pClone->InternalRelease();
        pLoaded->InternalRelease();
    }
    ::CoUninitialize();
}

TEST_F(GalleryFixture, DrawsFrameLabelsItemsAndScrollBar)
{
    AddSample();
    pGallery->ShowBorders(TRUE);
    pGallery->ShowScrollBar(TRUE);
    pGallery->SetRect(CRect(0, 0, 140, 120));
    // This takes the id, so 3 means Gamma at index 2, drawn from y 21. The next call takes an
    // index, so 1 means Beta, drawn from x 51; the sampled pixels below rely on this difference.
    pGallery->SetCheckedItem(3);   // the third item
    pGallery->SetSelectedItem(1);
    wndtest::Dib dib(140, 120, RGB(1, 2, 3));
    // GDI may batch its drawing, so the flush that follows is needed before the pixels are read
    // from the bitmap.
    pGallery->Draw(&dib.dc);
    ::GdiFlush();

    CQKVPaintManager* pPaintManager = pGallery->GetPaintManager();
    EXPECT_EQ(pPaintManager->GetColor(52), dib.Pixel(0, 60)) << "the frame";
    // The label row at 41..59: its band, its bottom line and its bold caption.
    EXPECT_EQ(pPaintManager->GetColor(56), dib.Pixel(100, 45));
    EXPECT_EQ(pPaintManager->GetColor(52), dib.Pixel(60, 59));
    // Text is checked by counting pixels within a rectangle, since the exact shape of the letters
    // depends on the font.
    EXPECT_GT(dib.Count(11, 42, 60, 58, [&](COLORREF clr) { return clr == pPaintManager->GetColor(44); }), 5);
    // A plain item shows its caption on the control's fill; the hot and the checked ones are highlighted.
    EXPECT_EQ(pPaintManager->GetColor(41), dib.Pixel(2, 2));
    EXPECT_NE(pPaintManager->GetColor(41), dib.Pixel(52, 2)) << "the selected item";
    EXPECT_NE(pPaintManager->GetColor(41), dib.Pixel(2, 22)) << "the checked item";
    EXPECT_GT(dib.Count(3, 3, 49, 19, wndtest::IsDark), 5) << "the caption";
    // The flat scroll bar down the right side, inside the frame.
    int cxScroll = ::GetSystemMetrics(SM_CXVSCROLL);
    // The frame occupies x 139, so the scroll bar's first column is its own width to the left of
    // that.
    EXPECT_EQ(::GetSysColor(COLOR_BTNHIGHLIGHT), dib.Pixel(139 - cxScroll, 1));
    EXPECT_EQ(pPaintManager->GetColor(52), dib.Pixel(139, 1));
}

// Child numbers start at 1, so child n is the item at index n - 1, and the label counts as a child
// too. The checked item is reported as selected, while the gallery's selected item is reported as
// focused.
TEST_F(GalleryFixture, ItemsAreTheChildrenOfAnAccessibleList)
{
    AddSample();
    // These captions cover the two special cases of a name: the ampersand that marks a shortcut is
    // removed, and an item with an empty caption is named by its description.
    pItems->GetItem(1)->SetCaption(_T("&Beta"));
    pItems->GetItem(2)->SetCaption(_T(""));
    pItems->GetItem(2)->SetDescription(_T("The third"));
    pGallery->SetRect(CRect(0, 0, 120, 100));
    pGallery->SetCheckedItem(4);
    pGallery->SetSelectedItem(1);

    long nChildren = 0;
    ASSERT_EQ(S_OK, pGallery->GetAccessibleChildCount(&nChildren));
    EXPECT_EQ(6, nChildren);
    auto child = [](long nChild) {
        VARIANT var;
        var.vt = VT_I4;
        var.lVal = nChild;
        return var;
    };
    struct Case
    {
        long nChild;
        LPCWSTR lpszName;
        long nRole;
        long nState;
    } cases[] = {
        {2, L"Beta", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSED},
        {3, L"The third", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE},
        {5, L"Delta", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED},
    };
    for (const Case& c : cases)
    {
        // The caller owns the returned string and frees it in each round.
        BSTR bstrName = NULL;
        ASSERT_EQ(S_OK, pGallery->GetAccessibleName(child(c.nChild), &bstrName));
        EXPECT_STREQ(c.lpszName, bstrName);
        ::SysFreeString(bstrName);
        VARIANT var;
        ASSERT_EQ(S_OK, pGallery->GetAccessibleRole(child(c.nChild), &var));
        EXPECT_EQ(c.nRole, var.lVal);
        ASSERT_EQ(S_OK, pGallery->GetAccessibleState(child(c.nChild), &var));
        EXPECT_EQ(c.nState, var.lVal) << c.nChild;
    }
    VARIANT var;
    ASSERT_EQ(S_OK, pGallery->GetAccessibleRole(child(CHILDID_SELF), &var));
    EXPECT_EQ(ROLE_SYSTEM_LIST, var.lVal);

    long x, y, cx, cy;
    ASSERT_EQ(S_OK, pGallery->AccessibleLocation(&x, &y, &cx, &cy, child(3)));
    // The call returns a position and a size, which are turned into corners to compare with
    // Gamma's rectangle.
    EXPECT_EQ(CRect(0, 20, 50, 40), CRect(x, y, x + cx, y + cy)) << "the bar has no window: bar coordinates";
    // Child 5 is Delta at index 4, so the selection moves there from index 1.
    EXPECT_EQ(S_OK, pGallery->AccessibleDoDefaultAction(child(5)));
    EXPECT_EQ(4, pGallery->GetSelectedItem()) << "the default action selects the item";
}
