// The tab manager model: items and their indexes, automatic colours, selection, deletion, captions,
// keyboard order, hit testing and tooltips.
#include "tabmanager_test_support.h"

#include "common/QKVToolTipContext.h"

#include "markup/QKVMarkup.h"

#include <gtest/gtest.h>

#include <climits>

#include <memory>

using tabtest::COwner;

namespace
{
// Exercises the tab manager's model through COwner, whose overrides count repositions and record
// redraws and click requests, so the tests can check what a change caused as well as the state it
// left. Tests on this fixture start from an empty owner without a window and fill it themselves.
// The keyboard and hit-test cases further down create a window first, then send keys, points and
// tooltip queries through the same entry points a real owner uses.
class TabModelTest : public ::testing::Test
{
protected:
    COwner owner;

    // Gives indexes 0 to 2. Each Add already runs a layout, so m_nRepositions is not zero
    // afterwards and tests must compare against a value taken later.
    void AddThree()
    {
        owner.Add(_T("One"));
        owner.Add(_T("Two"));
        owner.Add(_T("Three"));
    }
};
} // namespace

TEST_F(TabModelTest, AddItemAppendsForIndexesOutsideTheListAndRenumbers)
{
    owner.Add(_T("B"));
    // With one item in the list, -5 lands at index 1. The next call asks for 2 + 3 = 5 and lands
    // at index 2. Inserting at 0 then shifts all three, which is what makes the index check below
    // worthwhile.
    owner.AddItem(-5)->SetCaption(_T("C"));
    owner.AddItem(owner.GetItemCount() + 3)->SetCaption(_T("D"));
    owner.AddItem(0)->SetCaption(_T("A"));

    EXPECT_EQ(owner.Order(), CString(_T("A B C D")));
    for (int i = 0; i < owner.GetItemCount(); i++)
    {
        EXPECT_EQ(owner.GetItem(i)->GetIndex(), i);
        EXPECT_EQ(owner.GetItem(i)->GetTabManager(), &owner);
    }
    // Four items, so 4 is the first index past the end; both ends give NULL.
    EXPECT_EQ(owner.GetItem(4), (CQKVTabManagerItem*)NULL);
    EXPECT_EQ(owner.GetItem(-1), (CQKVTabManagerItem*)NULL);
}

TEST_F(TabModelTest, AutomaticColoursCountAcrossEveryManagerOfOnePaintManager)
{
    const COLORREF arrExpected[8] = {RGB(138, 168, 228), RGB(255, 219, 117), RGB(189, 205, 159), RGB(240, 158, 159),
                                     RGB(186, 166, 225), RGB(154, 191, 180), RGB(247, 182, 131), RGB(216, 171, 192)};
    // Shares the first owner's paint manager without owning it. Being local to the test body, it
    // is destroyed before the fixture's owner and so unregisters while the paint manager still
    // exists.
    COwner second(owner.GetPaintManager());

    // Items alternate between the two managers; the colours still go round in one sequence.
    std::vector<CQKVTabManagerItem*> arrItems;
    // Even items go to the first manager and odd ones to the second. With a count per manager,
    // item 1 would repeat the first colour instead of taking the second; item 8 wraps round to the
    // first (8 % 8 = 0).
    for (int i = 0; i < 9; i++)
        arrItems.push_back((i % 2 ? second : owner).AddItem(-1));
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(arrItems[i]->GetColor(), arrExpected[i % 8]) << "item " << i;

    // A colour of the owner's own is returned as it stands.
    arrItems[0]->SetColor(RGB(1, 2, 3));
    EXPECT_EQ(arrItems[0]->GetColor(), RGB(1, 2, 3));
    // The value just past the eight automatic ones is treated as an ordinary colour and comes back
    // unchanged.
    EXPECT_EQ(CQKVTabManager::GetAutomaticColor(QKV_TAB_COLOR_AUTOMATIC + 8), (COLORREF)(QKV_TAB_COLOR_AUTOMATIC + 8));
}

TEST_F(TabModelTest, DeletingTheSelectedItemSelectsTheOneThatTakesItsIndex)
{
    AddThree();
    // 3 equals the count, so it is already out of range. A refused deletion must leave all three
    // items, since the selection of index 2 below relies on them.
    EXPECT_FALSE(owner.DeleteItem(3));
    EXPECT_FALSE(owner.DeleteItem(-1));

    owner.SetCurSel(2);
    ASSERT_TRUE(owner.DeleteItem(2));
    // Nothing moves into index 2 when the last item goes, so the selection steps back to 1.
    // Deleting index 0 afterwards lets "Two" slide into 0 and become selected.
    EXPECT_EQ(owner.GetCurSel(), 1);   // the new last item
    EXPECT_EQ(owner.GetSelectedItem()->GetCaption(), CString(_T("Two")));

    owner.SetCurSel(0);
    ASSERT_TRUE(owner.DeleteItem(0));
    EXPECT_EQ(owner.GetSelectedItem()->GetCaption(), CString(_T("Two")));
    ASSERT_TRUE(owner.DeleteItem(0));
    EXPECT_EQ(owner.GetSelectedItem(), (CQKVTabManagerItem*)NULL);
    EXPECT_EQ(owner.GetCurSel(), -1);
}

TEST_F(TabModelTest, DeletingAnItemForgetsItAndAKeptReferenceOutlivesTheManagerHold)
{
    AddThree();
    CQKVTabManagerItem* pItem = owner.GetItem(1);
    // Keeps the item alive past DeleteItem; without this reference the checks below could read a
    // destroyed object.
    pItem->InternalAddRef();
    owner.SetCurSel(0);

    ASSERT_TRUE(owner.DeleteItem(1));
    EXPECT_EQ(pItem->GetTabManager(), (CQKVTabManager*)NULL);
    EXPECT_EQ(pItem->GetCaption(), CString(_T("Two")));
    pItem->Remove();   // no manager: nothing happens
    pItem->Select();
    EXPECT_EQ(owner.GetItemCount(), 2);
    EXPECT_EQ(owner.GetCurSel(), 0);
    // A count of 0 shows that the manager had already dropped its own reference and the test held
    // the last one. pItem must not be used after this.
    EXPECT_EQ(pItem->InternalRelease(), 0u);

    owner.DeleteAllItems();
    EXPECT_EQ(owner.GetItemCount(), 0);
    EXPECT_EQ(owner.GetSelectedItem(), (CQKVTabManagerItem*)NULL);
}

TEST_F(TabModelTest, SetCurSelClampsAndSelectsNothingWithoutItems)
{
    owner.SetCurSel(0);
    EXPECT_EQ(owner.GetCurSel(), -1);

    AddThree();
    struct
    {
        // 99 is cut to the last index, 2, and -4 is raised to 0. The in-range 1 comes last, when 0
        // is selected, so it is a real change.
        int nIndex, nExpected;
    } cases[] = {{99, 2}, {-4, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        owner.SetCurSel(c.nIndex);
        EXPECT_EQ(owner.GetCurSel(), c.nExpected) << "index " << c.nIndex;
    }
}

TEST_F(TabModelTest, ChangesLayOutOnlyWhenSomethingChanged)
{
    // The cases below run in order on the same tabs and build on each other: "hidden again"
    // expects no layout only because the case before it hid the tab. Reordering them changes the
    // expected counts.
    AddThree();
    CQKVTabManagerItem* pItem = owner.GetItem(0);
    struct
    {
        const char* pszWhat;
        std::function<void()> change;
        int nExpected;
    } cases[] = {
        {"same caption", [&] { pItem->SetCaption(_T("One")); }, 0},
        {"new caption", [&] { pItem->SetCaption(_T("Uno")); }, 1},
        {"hidden", [&] { pItem->SetVisible(FALSE); }, 1},
        {"hidden again", [&] { pItem->SetVisible(FALSE); }, 0},
        {"disabled", [&] { pItem->SetEnabled(FALSE); }, 1},
        {"select", [&] { owner.SetCurSel(1); }, 1},
        {"select the same", [&] { owner.SetCurSel(1); }, 0},
        {"inactive", [&] { owner.SetActive(FALSE); }, 1},
        {"inactive again", [&] { owner.SetActive(FALSE); }, 0},
        {"positive offset", [&] { owner.SetHeaderOffset(5); }, 0},
    };
    for (const auto& c : cases)
    {
        // Only the difference counts, as adding the tabs and the earlier cases have already caused
        // layouts.
        int nBefore = owner.m_nRepositions;
        c.change();
        EXPECT_EQ(owner.m_nRepositions - nBefore, c.nExpected) << c.pszWhat;
    }
    // The positive offset was refused outright, not stored without a layout.
    EXPECT_EQ(owner.GetHeaderOffset(), 0);

    // A colour change redraws the item, without animation.
    owner.m_arrRedraws.clear();
    pItem->SetColor(RGB(9, 9, 9));
    ASSERT_EQ(owner.m_arrRedraws.size(), 1u);
    EXPECT_EQ(owner.m_arrRedraws[0].rc, pItem->GetRect());
    EXPECT_FALSE(owner.m_arrRedraws[0].bAnimate);
}

TEST_F(TabModelTest, TabCloseModeGivesNewTabsTheirOwnCloseButton)
{
    owner.Add(_T("Before"));
    owner.SetTabCloseMode(qkvTabNavigateButtonAlways);
    CQKVTabManagerItem* pItem = owner.Add(_T("After"));

    // The mode is applied when a tab is added; a tab already in the list gains no button.
    EXPECT_EQ(owner.GetItem(0)->GetNavigateButtonCount(), 0);
    ASSERT_EQ(pItem->GetNavigateButtonCount(), 1);
    CQKVTabManagerNavigateButton* pButton = pItem->GetNavigateButton(0);
    EXPECT_EQ(pButton->GetID(), qkvTabNavigateButtonClose);
    EXPECT_EQ(pButton->GetFlags(), qkvTabNavigateButtonAlways);
    EXPECT_EQ(pButton->GetItem(), pItem);
    EXPECT_EQ(pButton->GetTooltip(), CString(_T("Close")));

    // The header close button acts only on a selected tab that may be closed.
    CQKVTabManagerNavigateButton* pClose = owner.FindNavigateButton(qkvTabNavigateButtonClose);
    ASSERT_NE(pClose, (CQKVTabManagerNavigateButton*)NULL);
    // Adding tabs has selected none, so there is nothing for the header button to close yet.
    EXPECT_FALSE(owner.IsNavigateButtonAllowed(pClose));
    owner.SetCurSel(1);
    EXPECT_TRUE(owner.IsNavigateButtonAllowed(pClose));
    pItem->SetClosable(FALSE);
    EXPECT_FALSE(owner.IsNavigateButtonAllowed(pClose));
    // The scroll arrow does not depend on whether the selected tab may be closed.
    EXPECT_TRUE(owner.IsNavigateButtonAllowed(owner.FindNavigateButton(qkvTabNavigateButtonLeft)));
}

TEST_F(TabModelTest, CaptionsStayPlainWithoutAMarkupContext)
{
    CQKVTabManagerItem* pItem = owner.Add(_T("<TextBlock>Bold</TextBlock>"));
    EXPECT_EQ(owner.GetMarkupContext(), (CQKVMarkupContext*)NULL);
    EXPECT_EQ(pItem->GetMarkupUIElement(), (CQKVMarkupUIElement*)NULL);
    EXPECT_EQ(pItem->GetCaption(), CString(_T("<TextBlock>Bold</TextBlock>")));
}

// Compares measured widths instead of text: "cafe" and its accented form come out equal only if
// the last letter reaches the engine as one character.
TEST(TabMarkupCaptions, KeepEveryCharacterBeyondAscii)
{
    // An owner with a markup context: captions become markup elements. Passed to the engine without
    // their encoding, "\u00E9" would come back as two ANSI characters and measure wider than "e".
    class CMarkupOwner : public COwner
    {
    public:
        CMarkupOwner() : m_pContext(QKVMarkupCreateContext()) {}
        ~CMarkupOwner() override
        {
            // The tabs hold elements made with this context, so they go before it is released.
            // Leaving them to the base destructor would be too late, as the context would be gone
            // by then.
            DeleteAllItems();
            QKVMarkupReleaseContext(&m_pContext);
        }
        CQKVMarkupContext* GetMarkupContext() const override { return m_pContext; }

    private:
        CQKVMarkupContext* m_pContext;
    } owner;
    ASSERT_NE(owner.GetMarkupContext(), (CQKVMarkupContext*)NULL);

    auto WidthOf = [&](LPCTSTR lpszCaption) {
        CQKVTabManagerItem* pItem = owner.AddItem(-1);   // a caption becomes markup once the tab has its manager
        pItem->SetCaption(lpszCaption);
        CQKVMarkupUIElement* pElement = pItem->GetMarkupUIElement();
        // INT_MAX in both directions leaves the text unconstrained. -1 marks a caption that did
        // not become an element.
        return pElement ? QKVMarkupMeasureElement(pElement, INT_MAX, INT_MAX).cx : -1;
    };
    int cxPlain = WidthOf(_T("<TextBlock>cafe</TextBlock>"));
    // Without this check, two captions that both failed to parse would compare equal as -1 and the
    // test would pass.
    ASSERT_GT(cxPlain, 0);
    EXPECT_EQ(cxPlain, WidthOf(_T("<TextBlock>caf\u00E9</TextBlock>")));
}

/////////////////////////////////////////////////////////////////////////////
// Keyboard

namespace
{
struct KeyCase
{
    const char* pszWhat;
    // Passed to SetPosition. In these cases 0 is a horizontal row, while 1 and 3 are vertical
    // ones.
    int nPosition;
    BOOL bRightToLeft;
    int nSelected;
    UINT nKey;
    // Whether the key is taken, which is separate from whether the selection moves: VK_RIGHT on
    // the last tab is taken and changes nothing.
    BOOL bHandled;
    int nExpected;
};
} // namespace

// Tabs 0, 2 and 4 can take the focus, so from tab 2 a step back passes over 1 to reach 0, and a
// step forward passes over 3 to reach 4. Stepping stops at the ends without wrapping.
TEST(TabKeyboardTest, KeysMoveByOrientationSkipUnfocusableTabsAndSwapForRightToLeft)
{
    // Tabs 0 to 4; tab 1 is disabled and tab 3 hidden.
    const KeyCase cases[] = {
        {"right skips the disabled tab backwards", 0, FALSE, 2, VK_LEFT, TRUE, 0},
        {"right moves on over the hidden tab", 0, FALSE, 2, VK_RIGHT, TRUE, 4},
        {"right at the end", 0, FALSE, 4, VK_RIGHT, TRUE, 4},
        {"left at the start", 0, FALSE, 0, VK_LEFT, TRUE, 0},
        {"home", 0, FALSE, 4, VK_HOME, TRUE, 0},
        {"end", 0, FALSE, 0, VK_END, TRUE, 4},
        {"down on a horizontal row does nothing but is taken", 0, FALSE, 2, VK_DOWN, TRUE, 2},
        {"down on a vertical row", 1, FALSE, 2, VK_DOWN, TRUE, 4},
        {"up on a vertical row", 3, FALSE, 2, VK_UP, TRUE, 0},
        {"right on a vertical row", 1, FALSE, 2, VK_RIGHT, TRUE, 2},
        {"left in a right-to-left window acts as right", 0, TRUE, 2, VK_LEFT, TRUE, 4},
        {"right in a right-to-left window acts as left", 0, TRUE, 2, VK_RIGHT, TRUE, 0},
        {"other keys are not taken", 0, FALSE, 2, VK_TAB, FALSE, 2},
    };
    for (const KeyCase& c : cases)
    {
        // A new owner for each case, so that no selection, position or window style carries over.
        COwner owner;
        ASSERT_TRUE(owner.CreateOwnerWindow(CRect(40, 40, 340, 240), c.bRightToLeft ? WS_EX_LAYOUTRTL : 0));
        owner.GetPaintManager()->SetPosition(c.nPosition);
        for (int i = 0; i < 5; i++)
            owner.Add(CString((TCHAR)('0' + i)));
        owner.GetItem(1)->SetEnabled(FALSE);
        owner.GetItem(3)->SetVisible(FALSE);
        // The starting tab is 0, 2 or 4 in every case, never the disabled or the hidden one.
        owner.SetCurSel(c.nSelected);

        // The right-to-left setting exists only as a style of this window, which is why the handle
        // is passed along with the key.
        EXPECT_EQ(owner.PerformKeyDown(owner.GetSafeHwnd(), c.nKey), c.bHandled) << c.pszWhat;
        EXPECT_EQ(owner.GetCurSel(), c.nExpected) << c.pszWhat;
    }
}

TEST(TabKeyboardTest, NoItemsTakesNoKeyAndARefusedClickKeepsTheSelection)
{
    COwner owner;
    ASSERT_TRUE(owner.CreateOwnerWindow());
    // Even a key that is normally taken is left alone when there are no tabs.
    EXPECT_FALSE(owner.PerformKeyDown(owner.GetSafeHwnd(), VK_HOME));

    owner.Add(_T("A"));
    owner.Add(_T("B"));
    owner.SetCurSel(0);
    owner.m_bAllowClicks = FALSE;
    // The key counts as taken although the owner's OnBeforeItemClick refuses the change. The
    // single recorded request also shows that SetCurSel above did not ask the owner.
    EXPECT_TRUE(owner.PerformKeyDown(owner.GetSafeHwnd(), VK_RIGHT));
    EXPECT_EQ(owner.GetCurSel(), 0);
    EXPECT_EQ(owner.m_nBeforeClicks, 1);
}

/////////////////////////////////////////////////////////////////////////////
// Hit testing and tooltips

namespace
{
// Four tabs of exactly 30 pixels each: the captions are empty and the content spacing is zero, so
// the icon alone sets the length. They need 120 pixels, which fits the 300 used here but not the
// 100 or 80 that some tests lay out in.
class TabHitTest : public ::testing::Test
{
protected:
    COwner owner;

    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateOwnerWindow());
        tabtest::UseFixedMetrics(owner.GetPaintManager());
        // A plain field that triggers nothing when set; the layouts that follow pick it up as the
        // tab height.
        owner.m_nMinHeight = 24;
        for (int i = 0; i < 4; i++)
            owner.Add(_T(""), 30)->SetTooltip(_T("tip"));
        owner.Layout(CRect(0, 0, 300, 200));
    }
    // Good only until the next layout, so tests fetch the point again after laying out anew.
    static CPoint Centre(CQKVTabManagerItem* pItem) { return pItem->GetRect().CenterPoint(); }
};
} // namespace

TEST_F(TabHitTest, DisabledAndHiddenItemsAndPointsOutsideTheHeaderHitNothing)
{
    // Both points are taken while the tabs are visible; once a tab is hidden its rectangle is
    // empty and its centre says nothing.
    CPoint ptFirst = Centre(owner.GetItem(0)), ptSecond = Centre(owner.GetItem(1));
    EXPECT_EQ(owner.HitTest(ptFirst), owner.GetItem(0));
    // Below the header row but still inside the owner's layout rectangle.
    EXPECT_EQ(owner.HitTest(CPoint(ptFirst.x, 150)), (CQKVTabManagerItem*)NULL);
    EXPECT_EQ(owner.HitTest(CPoint(-5, ptFirst.y)), (CQKVTabManagerItem*)NULL);

    owner.GetItem(0)->SetEnabled(FALSE);
    EXPECT_EQ(owner.HitTest(ptFirst), (CQKVTabManagerItem*)NULL);
    EXPECT_FALSE(owner.PerformClick(&owner, ptFirst));

    // A hidden item keeps no rectangle, and its old place hits whatever moved there.
    CRect rcSecond = owner.GetItem(1)->GetRect();
    owner.GetItem(1)->SetVisible(FALSE);
    EXPECT_TRUE(owner.GetItem(1)->GetRect().IsRectEmpty());
    EXPECT_EQ(owner.HitTest(ptSecond), owner.GetItem(2));
    // Hiding the tab runs a layout, and as all tabs are equally long, the third takes over the
    // second's exact rectangle.
    EXPECT_EQ(owner.GetItem(2)->GetRect(), rcSecond);
}

TEST_F(TabHitTest, ANavigateButtonIsHitOnlyWhileEnabled)
{
    owner.Layout(CRect(0, 0, 100, 200));   // too short: the arrows show
    CQKVTabManagerNavigateButton* pLeft = owner.FindNavigateButton(qkvTabNavigateButtonLeft);
    CQKVTabManagerNavigateButton* pRight = owner.FindNavigateButton(qkvTabNavigateButtonRight);
    ASSERT_FALSE(pRight->GetRect().IsRectEmpty());
    ASSERT_FALSE(pLeft->GetRect().IsRectEmpty());

    int nIndex = -1;
    EXPECT_EQ(owner.HitTestNavigateButton(pRight->GetRect().CenterPoint(), TRUE, &nIndex), pRight);
    // The index is the button's place among the header buttons, where the left arrow is 0 and the
    // right arrow 1.
    EXPECT_EQ(nIndex, 1);
    // The left arrow is disabled at offset 0: no button, and a click does nothing.
    EXPECT_FALSE(pLeft->IsEnabled());
    EXPECT_EQ(owner.HitTestNavigateButton(pLeft->GetRect().CenterPoint(), TRUE), (CQKVTabManagerNavigateButton*)NULL);
    // No button release has been posted, so a press that entered the capture loop would wait here;
    // a disabled arrow has to return before taking the capture.
    pLeft->PerformClick(&owner, pLeft->GetRect().CenterPoint());
    EXPECT_EQ(owner.GetHeaderOffset(), 0);
    EXPECT_EQ(::GetCapture(), (HWND)NULL);
}

TEST_F(TabHitTest, ItemTooltipsFollowTheTipModeAndButtonsGiveTheirOwn)
{
    CQKVTabPaintManager* pPaintManager = owner.GetPaintManager();
    // Returns the hit's id, or -1 for no tip, and copies the text out if asked.
    auto Tip = [&](CPoint pt, CString* pText) {
        TOOLINFO ti = {};
        ti.cbSize = sizeof(TOOLINFO);
        INT_PTR nHit = owner.PerformToolHitTest(&owner, pt, &ti);
        if (pText)
            *pText = ti.lpszText ? CString(ti.lpszText) : CString();
        // The hit test hands over text allocated for the caller to free. The structure starts
        // zeroed, so without a hit this frees NULL, which does nothing.
        free(ti.lpszText);
        return nHit;
    };
    CPoint ptSecond = Centre(owner.GetItem(1));

    // Mode 2: only a shrunk item gets its tip.
    EXPECT_EQ(Tip(ptSecond, NULL), -1);
    owner.GetPaintManager()->SetLayout(qkvTabLayoutSizeToFit);
    // 120 pixels of tabs in 80 forces them to shrink, which the assertion below confirms before
    // the tip is expected.
    owner.Layout(CRect(0, 0, 80, 200));
    ptSecond = Centre(owner.GetItem(1));
    ASSERT_LT(owner.GetItem(1)->GetButtonLength(), owner.GetItem(1)->GetContentLength());
    CString strTip;
    // For a tab the id is its index.
    EXPECT_EQ(Tip(ptSecond, &strTip), 1);
    EXPECT_EQ(strTip, CString(_T("tip")));

    // The tab is still shrunk here, so only the mode can be what suppresses the tip.
    pPaintManager->m_nTabTipMode = 0;
    EXPECT_EQ(Tip(ptSecond, NULL), -1);
    pPaintManager->m_nTabTipMode = 1;
    owner.GetPaintManager()->SetLayout(qkvTabLayoutAutoSize);
    // Back to full length, to show that mode 1 gives a tip without any shrinking.
    owner.Layout(CRect(0, 0, 300, 200));
    ptSecond = Centre(owner.GetItem(1));
    EXPECT_EQ(Tip(ptSecond, NULL), 1);
    owner.GetItem(1)->SetTooltip(_T(""));
    EXPECT_EQ(Tip(ptSecond, NULL), -1);

    // A locked mouse gives no tips at all.
    owner.m_bMouseLocked = TRUE;
    // The first tab still has its text and mode 1 is still set, so the lock alone accounts for the
    // missing tip.
    EXPECT_EQ(Tip(Centre(owner.GetItem(0)), NULL), -1);
    owner.m_bMouseLocked = FALSE;

    // Header buttons: their tooltip from the string table, the id their place among the buttons.
    owner.Layout(CRect(0, 0, 100, 200));
    // Scrolling away from 0 enables the left arrow; at offset 0 it would not be hit and would give
    // no tip.
    owner.SetHeaderOffset(-20);
    CQKVTabManagerNavigateButton* pLeft = owner.FindNavigateButton(qkvTabNavigateButtonLeft);
    EXPECT_EQ(Tip(pLeft->GetRect().CenterPoint(), &strTip), 0);
    EXPECT_EQ(strTip, CString(_T("Scroll Left")));
    // The tooltip follows the current position: the same two buttons speak of up and down once the
    // tabs run along the left side.
    pPaintManager->SetPosition(qkvTabPositionLeft);
    EXPECT_EQ(pLeft->GetTooltip(), CString(_T("Scroll Up")));
    EXPECT_EQ(owner.FindNavigateButton(qkvTabNavigateButtonRight)->GetTooltip(), CString(_T("Scroll Down")));
}
