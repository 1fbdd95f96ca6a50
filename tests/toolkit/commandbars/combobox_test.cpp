// Combo boxes on a tool bar: the list window and selection, the drop-down's height, the order of the
// notifications, completion and the list search, focus with Escape and the hint, keys of a combo without
// edit part and keys while the list is open, docking vertically, drawing and saved properties, the field on
// glass, behind a hidden frame, in customise mode and with its context menu, and the mouse over the list.
#include <gtest/gtest.h>

#include <framework/Archive.h>
#include <framework/File.h>

#include "common/QKVImageManager.h"
#include "common/QKVPropExchangeArchive.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlComboBoxGallery.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/commandbars_test_support.h"

using cbtest::CTestSite;

namespace
{
const int kComboId = 3200;

// Each test gets a site with one top bar holding a button and a 150 wide combo, at first without
// an edit part. The site's message hook records the combo's notification codes in order; tests
// clear the list before the step they check. Helpers fill the list box, add the edit part, open
// the list and focus the field.
struct ComboFixture : ::testing::Test
{
    CTestSite site;
    CQKVToolBar* pBar = NULL;
    CQKVControlComboBox* pCombo = NULL;
    std::vector<UINT> codes;

    void SetUp() override
    {
        // The theme is set through a static call and so is shared between tests; setting it before
        // the site is made keeps sizes and colours from depending on an earlier test.
        CQKVPaintManager::SetTheme(0);
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 420)));
        pBar = site.m_pCommandBars->AddToolBar(_T("Combos"), qkvBarTop);
        pBar->GetControls()->Add(qkvControlTypeButton, 3000);
        pCombo = dynamic_cast<CQKVControlComboBox*>(pBar->GetControls()->Add(qkvControlTypeComboBox, kComboId));
        ASSERT_NE(nullptr, pCombo);
        pCombo->SetWidth(150);
        // The message is checked before lParam is read, because it points to an NMQKVCONTROL just
        // for this message. Events of other controls are passed over, and FALSE is returned for
        // all messages, so recording does not claim them.
        site.m_onMessage = [this](UINT nMessage, WPARAM, LPARAM lParam, LRESULT&) -> BOOL {
            if (nMessage == QKVWM_CONTROLEVENT && ((NMQKVCONTROL*)lParam)->pControl == pCombo)
                codes.push_back(((NMQKVCONTROL*)lParam)->hdr.code);
            return FALSE;
        };
        site.Layout();
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp stopped at an assertion, so pCombo may still be NULL
        // here.
        if (pCombo && pCombo->IsPopupOpen())
            site.m_pCommandBars->ClosePopups();
        // The site outlives the codes: what the combo reports while the site goes is not recorded.
        site.m_onMessage = nullptr;
    }
    // Writes straight to the list box, replacing what it held and its selection. The tests count
    // on the items keeping the order given here, since they use positions in this list as indexes.
    void Fill(std::initializer_list<LPCTSTR> items)
    {
        HWND hList = pCombo->GetListBoxWindow();
        ::SendMessage(hList, LB_RESETCONTENT, 0, 0);
        for (LPCTSTR item : items)
            ::SendMessage(hList, LB_ADDSTRING, 0, (LPARAM)item);
    }
    void FillCount(int nCount)
    {
        HWND hList = pCombo->GetListBoxWindow();
        ::SendMessage(hList, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < nCount; i++)
        {
            CString str;
            str.Format(_T("Item %d"), i);
            ::SendMessage(hList, LB_ADDSTRING, 0, (LPARAM)(LPCTSTR)str);
        }
    }
    // NULL as long as the combo has no edit part. Fetch the handle after MakeDropDown, because
    // SetDropDown makes and removes the window.
    HWND EditWindow() const { return pCombo->GetEditCtrl() ? pCombo->GetEditCtrl()->GetSafeHwnd() : NULL; }
    CString WindowText(HWND hWnd) const
    {
        CString str;
        CWnd::FromHandle(hWnd)->GetWindowText(str);
        return str;
    }
    // SetDropDown makes the edit part; the theme change and the two layout calls then size and
    // place it. Rectangles read before this call may no longer hold after it.
    void MakeDropDown()
    {
        pCombo->SetDropDown(TRUE);
        pCombo->OnThemeChanged();
        site.Layout();
        pBar->OnRecalcLayout();
    }
    // Opens the list through the bar, as the popped-up control. The assertion leaves just this
    // helper when it fails, and the calling test runs on.
    void Open()
    {
        pBar->SetPopuped(pCombo->GetIndex());
        ASSERT_TRUE(pCombo->IsPopupOpen());
    }
    // A drop-down combo of the items, with the first selected and its field focused.
    HWND FocusDropDown(std::initializer_list<LPCTSTR> items)
    {
        Fill(items);
        MakeDropDown();
        // The selection is made before the focus is set, so item 0 is what the combo remembers as
        // its state at focusing, which the Escape test relies on.
        pCombo->SetCurSel(0);
        HWND hEdit = EditWindow();
        ::SetFocus(hEdit);
        // EXPECT and not ASSERT, because gtest's fatal assertions can be used only in functions
        // returning void.
        EXPECT_EQ(hEdit, ::GetFocus());
        return hEdit;
    }
};
} // namespace

// Goes through the selection first without an edit part, where the combo's text comes from the
// list, and then with one, where a new selection must also reach the edit window.
TEST_F(ComboFixture, ListWindowHoldsTheItemsAndTheSelection)
{
    HWND hList = pCombo->GetListBoxWindow();
    ASSERT_NE((HWND)NULL, hList) << "made with the combo";
    TCHAR szClass[32] = {0};
    ::GetClassName(hList, szClass, 32);
    EXPECT_STREQ(_T("ListBox"), szClass);
    EXPECT_FALSE(::IsWindowVisible(hList));

    Fill({_T("Blue"), _T("Silver"), _T("Black")});
    EXPECT_EQ(-1, pCombo->GetCurSel());
    pCombo->SetCurSel(1);
    EXPECT_EQ(1, pCombo->GetCurSel());
    EXPECT_EQ(CString(_T("Silver")), pCombo->GetListBoxText());
    EXPECT_EQ(CString(_T("Silver")), pCombo->GetText());
    // Selecting from code is reported once, unlike in a native combo box, where CB_SETCURSEL sends
    // no CBN_SELCHANGE.
    EXPECT_EQ((std::vector<UINT>{CBN_SELCHANGE}), codes);
    pCombo->SetCurSel(1);
    EXPECT_EQ(1u, codes.size()) << "the current selection again changes nothing";

    // With an edit part the selection writes its text into the edit.
    MakeDropDown();
    ASSERT_NE((HWND)NULL, EditWindow());
    // The edit window is a child of the bar, so its screen rectangle is converted with the bar's
    // ScreenToClient before it is compared with the combo's rectangle.
    EXPECT_EQ(pBar->GetSafeHwnd(), ::GetParent(EditWindow()));
    pCombo->SetCurSel(2);
    EXPECT_EQ(CString(_T("Black")), WindowText(EditWindow()));
    EXPECT_EQ(CString(_T("Black")), pCombo->GetEditText());

    CRect rc = pCombo->GetRect(), rcEdit;
    ::GetWindowRect(EditWindow(), &rcEdit);
    pBar->ScreenToClient(&rcEdit);
    // With a button 15 wide the edit ends 18 short of the combo's right edge.
    EXPECT_EQ(rc.right - (pCombo->GetThumbWidth() + 3), rcEdit.right) << "the drop-down button stays free";
    EXPECT_GE(pCombo->GetThumbWidth(), 15);

    pCombo->SetDropDown(FALSE);
    // Switching the style off takes the edit object away at once, without a layout.
    EXPECT_EQ(nullptr, pCombo->GetEditCtrl());
}

// The drop-down button of a selected combo lights on its own while the mouse is over it; an edit icon the
// bar's images hold pushes the edit window right by its width and 2.
TEST_F(ComboFixture, TheDropDownButtonLightsUnderTheMouseAndAnEditIconTakesRoomFromTheEdit)
{
    MakeDropDown();
    CRect rc = pCombo->GetRect();
    pCombo->SetSelected(1);
    // The rows probe the button's edge: with rc.right = 200 and a width of 15, x = 185 still gives
    // 5 and x = 184 gives 1. The plain rows come after the lit ones, so they also show that the
    // state falls back from 5 to 1.
    const struct
    {
        CPoint pt;
        int nSelected;
    } moves[] = {
        {CPoint(rc.right - 2, rc.CenterPoint().y), 5},
        {CPoint(rc.right - pCombo->GetThumbWidth(), rc.top + 1), 5},
        {CPoint(rc.right - pCombo->GetThumbWidth() - 1, rc.CenterPoint().y), 1},
        {CPoint(rc.left + 2, rc.CenterPoint().y), 1},
    };
    for (const auto& m : moves)
    {
        pCombo->OnMouseMove(m.pt);
        EXPECT_EQ(m.nSelected, pCombo->GetSelected()) << m.pt.x << "," << m.pt.y;
    }
    pCombo->SetSelected(0);
    pCombo->OnMouseMove(CPoint(rc.right - 2, rc.CenterPoint().y));
    EXPECT_EQ(0, pCombo->GetSelected()) << "an unselected combo stays dark";

    const int nIconId = 3290;
    CClientDC dc(pBar);
    CBitmap bmp;
    // Attach hands the bitmap to bmp, whose destructor deletes it.
    bmp.Attach(::CreateCompatibleBitmap(dc.GetSafeHdc(), 12, 12));
    UINT nId = nIconId;
    ASSERT_TRUE(pBar->GetImageManager()->SetIconsFromBitmap(bmp, &nId, 1, 12, 12, qkvImageNormal, FALSE));
    // The first id has no icon in the image manager and must take no room; the second is the 12
    // wide icon registered above. With a label width of 0 the edit starts at 4 and then at 18 from
    // the combo's left edge.
    for (int nIcon : {nIconId + 1, nIconId})
    {
        pCombo->SetEditIconId(nIcon);
        pCombo->OnThemeChanged();
        // Setting the same rectangle again makes the combo place its edit window with the new
        // icon.
        pCombo->SetRect(pCombo->GetRect());
        CRect rcEdit;
        ::GetWindowRect(EditWindow(), &rcEdit);
        pBar->ScreenToClient(&rcEdit);
        EXPECT_EQ(rc.left + pCombo->GetLabelWidth() + 4 + (nIcon == nIconId ? 12 + 2 : 0), rcEdit.left) << nIcon;
    }
}

// The list shows as many lines as it has items, but at least one and at most the drop-down count,
// plus 4 for the height around them. With items 13 high, 30 items and a count of 3 give 3 * 13 + 4
// = 43, and an empty list gives 17.
TEST_F(ComboFixture, DropDownHeightFollowsTheItemCount)
{
    struct Case
    {
        int nItems;
        int nDropDownCount;
        int nLines;
    } cases[] = {{0, 12, 1}, {5, 12, 5}, {30, 12, 12}, {30, 3, 3}, {1, 12, 1}};
    HWND hList = pCombo->GetListBoxWindow();
    for (const Case& c : cases)
    {
        FillCount(c.nItems);
        pCombo->SetDropDownItemCount(c.nDropDownCount);
        Open();
        int nItemHeight = (int)::SendMessage(hList, LB_GETITEMHEIGHT, 0, 0);
        CRect rcList, rcCombo = pCombo->GetRect();
        ::GetWindowRect(hList, &rcList);
        // GetWindowRect gives screen coordinates, so the combo's rectangle is moved into them
        // before the two are compared.
        pBar->ClientToScreen(&rcCombo);
        EXPECT_TRUE(::IsWindowVisible(hList));
        EXPECT_EQ(nItemHeight * c.nLines + 4, rcList.Height()) << c.nItems << " items";
        EXPECT_EQ(rcCombo.Width(), rcList.Width()) << "as wide as the combo";
        EXPECT_EQ(rcCombo.left, rcList.left);
        EXPECT_EQ(rcCombo.bottom, rcList.top) << "under the combo";
        // Closes the list before the next case refills it and opens it again.
        pBar->SetPopuped(-1);
        EXPECT_FALSE(::IsWindowVisible(hList)) << "closing hides the list and keeps it";
        EXPECT_TRUE(::IsWindow(hList));
    }
    CQKVControlComboBoxList* pList = dynamic_cast<CQKVControlComboBoxList*>(pCombo->GetCommandBar());
    // A width set on the list itself wins over the combo's 150.
    pList->SetDropDownWidth(300);
    Open();
    CRect rcList;
    ::GetWindowRect(hList, &rcList);
    EXPECT_EQ(300, rcList.Width());
}

// Follows two openings of the list, one ended by picking an item and one by closing it. Messages
// are sent to the list box itself, so no real mouse is needed.
TEST_F(ComboFixture, NotificationsComeInTheListsOrder)
{
    Fill({_T("One"), _T("Two"), _T("Three")});
    HWND hList = pCombo->GetListBoxWindow();
    Open();
    // Used to aim at the middle of an item: with a height of 13, y = 13 + 6 = 19 lies in item 1
    // and y = 6 in item 0.
    int nItemHeight = (int)::SendMessage(hList, LB_GETITEMHEIGHT, 0, 0);
    // Hovering the second item selects it; releasing the button there picks it.
    ::SendMessage(hList, WM_MOUSEMOVE, 0, MAKELPARAM(5, nItemHeight + nItemHeight / 2));
    EXPECT_EQ(1, (int)::SendMessage(hList, LB_GETCURSEL, 0, 0));
    ::SendMessage(hList, WM_LBUTTONUP, 0, MAKELPARAM(5, nItemHeight + nItemHeight / 2));
    EXPECT_FALSE(pCombo->IsPopupOpen());
    // CBN_SELCHANGE comes from the hovering, before the button is released. The release then gives
    // the other three, with the execute code after the list has closed.
    EXPECT_EQ((std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP, QKV_CBN_EXECUTE}), codes);
    EXPECT_EQ(1, pCombo->GetCurSel());
    // The update after the command disabled the control: the site has no handler for it.
    pCombo->SetEnabled(TRUE);

    // Closed without a choice: cancelled, and a combo without edit part gets its selection back.
    codes.clear();
    Open();
    ::SendMessage(hList, WM_MOUSEMOVE, 0, MAKELPARAM(5, nItemHeight / 2));
    // Hovering has already moved the selection to item 0, so the 1 read after closing can come
    // only from the combo putting it back.
    EXPECT_EQ(0, pCombo->GetCurSel());
    pBar->SetPopuped(-1);
    EXPECT_EQ(1, pCombo->GetCurSel());
    // The size is asserted first because front and back must not be called on an empty vector. The
    // codes are not compared as a whole here; just the first, the last and the kind of ending are
    // fixed.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ((UINT)CBN_DROPDOWN, codes.front());
    EXPECT_EQ((UINT)CBN_CLOSEUP, codes.back());
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), (UINT)CBN_SELENDCANCEL));
    EXPECT_EQ(codes.end(), std::find(codes.begin(), codes.end(), (UINT)CBN_SELENDOK));
}

TEST_F(ComboFixture, TypingCompletesFromTheListAndBackspaceDoesNot)
{
    // The items are deliberately not in alphabetical order: completing "b" has to find Banana at
    // index 1 by list order, before Blueberry.
    Fill({_T("Cherry"), _T("Banana"), _T("Blueberry")});
    MakeDropDown();
    pCombo->SetAutoComplete(TRUE);
    HWND hEdit = EditWindow();
    ::SetFocus(hEdit);
    ASSERT_EQ(hEdit, ::GetFocus());
    EXPECT_TRUE(pCombo->IsFocused());
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), (UINT)CBN_SETFOCUS));
    // The select-all posted on focusing has to run now; left in the queue, it could later change
    // the selection that the typing depends on.
    cbtest::Pump(0);   // the posted select-all

    // Sent messages do not pass the key hook, so it is called by hand before the character, in the
    // order of a real key press.
    auto type = [&](TCHAR ch) {
        pCombo->OnHookKeyDown(ch == 8 ? VK_BACK : (UINT)_totupper(ch), 0);
        ::SendMessage(hEdit, WM_CHAR, ch, 0);
    };
    type(_T('b'));
    // The first letter already completed to Banana with "anana" selected, so this letter replaces
    // that tail and the text to complete is "bA". The result takes its spelling from the item.
    type(_T('A'));
    EXPECT_EQ(CString(_T("Banana")), WindowText(hEdit)) << "the first item starting with the typed text, any case";
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessage(hEdit, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    EXPECT_EQ(2u, dwStart);
    EXPECT_EQ(6u, dwEnd) << "the completed tail is selected";
    EXPECT_EQ(1, pCombo->GetCurSel()) << "the list follows the text";
    // A lower bound, since the completion's own writing may be reported besides the two typed
    // letters.
    EXPECT_GE(std::count(codes.begin(), codes.end(), (UINT)CBN_EDITCHANGE), 2);

    // One Backspace deletes the selected tail "nana" and not the "a" before it, so "Ba" is left.
    // Completing again at this point would make it impossible to delete anything.
    type(8);
    EXPECT_EQ(CString(_T("Ba")), WindowText(hEdit)) << "Backspace removes the tail without a new completion";
    EXPECT_EQ(-1, pCombo->GetCurSel()) << "no item is exactly the text";
    type(_T('n'));
    EXPECT_EQ(CString(_T("Banana")), WindowText(hEdit)) << "typing on completes again";
    ::SendMessage(hEdit, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    EXPECT_EQ(3u, dwStart);
    EXPECT_EQ(6u, dwEnd);
}

// Item 0 and item 2 differ only in case, and the search ignores case, so both match "same". Index
// 2 is expected because the search starts behind item 0 and reaches it last.
TEST_F(ComboFixture, ListFollowsTheTextWithItemZeroTriedLast)
{
    Fill({_T("Same"), _T("Other"), _T("same"), _T("Sample")});
    MakeDropDown();
    CQKVControlComboBoxPopupBar* pList = pCombo->GetListBar();
    struct Case
    {
        LPCTSTR text;
        int nSel;
        int nTop;   // the list scrolls at least this far; -1: not checked
    } cases[] = {
        {_T("same"), 2, -1},     // exact, the one after item 0 first
        {_T("Other"), 1, -1},
        {_T("Samp"), -1, 1},     // only a prefix: scrolled towards it, nothing selected
        {_T("xyz"), -1, -1},
    };
    for (const Case& c : cases)
    {
        pCombo->SetEditText(c.text);
        // The list is synchronised explicitly, so the check does not depend on whether setting the
        // text does so by itself.
        pCombo->SyncListWithEdit();
        EXPECT_EQ(c.nSel, pList->GetCurSel()) << c.text;
        if (c.nTop >= 0)
        {
            EXPECT_LE(c.nTop, (int)::SendMessage(pCombo->GetListBoxWindow(), LB_GETTOPINDEX, 0, 0)) << c.text;
        }
    }
}

TEST_F(ComboFixture, EscapeRestoresTheSelectionAndTextOfTheFocusMoment)
{
    HWND hEdit = FocusDropDown({_T("Red"), _T("Green"), _T("Blue")});
    // Moves both the selection and the text away from the state at focusing. The text then matches
    // no item, so Escape has to restore the two and cannot derive one from a still valid other.
    pCombo->SetCurSel(2);
    ::SetWindowText(hEdit, _T("Blue-ish"));
    EXPECT_EQ(0, pCombo->OnHookKeyDown(VK_ESCAPE, 0)) << "a tool bar leaves Escape to the bar";
    EXPECT_EQ(0, pCombo->GetCurSel());
    EXPECT_EQ(CString(_T("Red")), pCombo->GetEditText());
    EXPECT_FALSE(pCombo->IsFocused());
    EXPECT_NE(hEdit, ::GetFocus());
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), (UINT)CBN_KILLFOCUS));
    // Losing the focus must leave no mouse lock behind.
    EXPECT_FALSE(QKVGetThreadMouseManager()->IsMouseLocked());
}

TEST_F(ComboFixture, HintIsGreyNeverTheTextAndGoesOnFocus)
{
    MakeDropDown();
    pCombo->SetEditHint(_T("Theme"));
    HWND hEdit = EditWindow();
    // The hint is really written into the edit window, so reading the window's text returns it.
    // Code that wants the user's text has to use GetEditTextExceptHint, which gives an empty
    // string here.
    EXPECT_EQ(CString(_T("Theme")), WindowText(hEdit));
    EXPECT_EQ(CString(), pCombo->GetEditTextExceptHint());
    CHARFORMAT2W cf;
    pCombo->GetEditCharFormat(cf);
    EXPECT_EQ(::GetSysColor(COLOR_GRAYTEXT), cf.crTextColor);
    ::SetFocus(hEdit);
    ASSERT_EQ(hEdit, ::GetFocus());
    EXPECT_EQ(CString(), WindowText(hEdit)) << "focusing removes the hint";
    // The text colour has to change along with the text, or what the user types would appear in
    // the hint's grey.
    pCombo->GetEditCharFormat(cf);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), cf.crTextColor);
    ::SetFocus(site.GetSafeHwnd());
    EXPECT_FALSE(pCombo->IsFocused());
    EXPECT_EQ(CString(_T("Theme")), WindowText(hEdit)) << "left empty: the hint again";
    EXPECT_EQ(CString(), pCombo->GetEditTextExceptHint());
}

TEST_F(ComboFixture, ComboWithoutEditTakesKeysForItsList)
{
    Fill({_T("Apple"), _T("Cherry"), _T("Citrus"), _T("Date")});
    pCombo->SetCurSel(0);
    // Drops the CBN_SELCHANGE of the initial selection, so that the count of 3 below stands for
    // Down, C and D.
    codes.clear();
    pCombo->OnClick(TRUE);
    EXPECT_TRUE(pCombo->IsFocused()) << "the keyboard gives a list combo the focus";
    EXPECT_EQ(1, pCombo->OnHookKeyDown(VK_DOWN, 0));
    EXPECT_EQ(1, pCombo->GetCurSel());
    EXPECT_EQ(CString(_T("Cherry")), pCombo->GetText());
    // The search starts behind the current item: from Cherry at 1 it goes on to Citrus at 2 and
    // does not stay on Cherry, which also starts with C.
    EXPECT_EQ(1, pCombo->OnHookKeyDown('C', 0)) << "type-ahead: the next item starting with C";
    EXPECT_EQ(2, pCombo->GetCurSel());
    EXPECT_EQ(1, pCombo->OnHookKeyDown('D', 0));
    EXPECT_EQ(3, pCombo->GetCurSel());
    EXPECT_EQ(3, std::count(codes.begin(), codes.end(), (UINT)CBN_SELCHANGE));
    // A positive delta means the wheel is turned away from the user, which moves from item 3 to
    // item 2.
    EXPECT_EQ(1, pCombo->OnHookMouseWheel(0, WHEEL_DELTA, CPoint(0, 0))) << "the wheel moves up";
    EXPECT_EQ(2, pCombo->GetCurSel());

    EXPECT_EQ(1, pCombo->OnHookKeyDown(VK_F4, 0)) << "F4 opens the list";
    EXPECT_TRUE(pCombo->IsPopupOpen());
    CQKVCommandBar* pList = pCombo->GetCommandBar();
    // The open list gets the key first and returns 0, leaving it to the combo. The call after it
    // does the closing, gives up the focus and reports the cancel.
    EXPECT_EQ(0, pList->OnHookKeyDown(VK_ESCAPE, 0)) << "the focused combo handles Escape itself";
    pCombo->OnHookKeyDown(VK_ESCAPE, 0);
    EXPECT_FALSE(pCombo->IsPopupOpen());
    EXPECT_FALSE(pCombo->IsFocused());
    EXPECT_EQ(2, pCombo->GetCurSel()) << "Escape restores the selection of the moment the list opened";
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), (UINT)CBN_SELENDCANCEL));
}

// Uses two bars: one docked at the left, whose combo must be hidden by the docking flag, and the
// top bar, whose combo must stay visible.
TEST_F(ComboFixture, VerticallyDockedBarHidesTheCombo)
{
    MakeDropDown();
    ASSERT_TRUE(::IsWindowVisible(EditWindow()));
    CQKVToolBar* pSide = site.m_pCommandBars->AddToolBar(_T("Side"), qkvBarLeft);
    CQKVControlComboBox* pSideCombo =
        dynamic_cast<CQKVControlComboBox*>(pSide->GetControls()->Add(qkvControlTypeComboBox, kComboId + 1));
    pSide->GetControls()->Add(qkvControlTypeButton, 3000);
    site.Layout();
    pSide->OnRecalcLayout();
    EXPECT_FALSE(pSideCombo->IsVisible());
    EXPECT_TRUE(pSideCombo->GetHideFlags() & qkvHideDockingPosition);
    EXPECT_TRUE(pCombo->IsVisible());
    // The size calculation is called directly on the top bar's combo, so the edit window can be
    // seen to go and come back without docking that bar anew.
    pCombo->OnCalcDynamicSize(0x10);
    EXPECT_FALSE(::IsWindowVisible(EditWindow())) << "its edit window goes with it";
    pCombo->OnCalcDynamicSize(0);
    EXPECT_TRUE(::IsWindowVisible(EditWindow()));
}

// The combo has no edit part here, so it paints the text itself. Three pictures are compared:
// nothing selected, a hint set, and an item selected, which must replace the hint.
TEST_F(ComboFixture, FieldShowsTheSelectedTextOrTheHint)
{
    Fill({_T("WWWW")});
    site.Layout();
    pBar->OnRecalcLayout();
    CRect rc = pCombo->GetRect();
    // The inner part of the field, without label, border and drop-down button, so that dark pixels
    // found in it can come only from text.
    CRect rcField(rc.left + pCombo->GetLabelWidth() + 3, rc.top + 1, rc.right - pCombo->GetThumbWidth(),
                  rc.bottom - 1);
    auto darkIn = [&](const cbtest::BarPicture& pic, CRect r) {
        return pic.Count(r.left, r.top, r.right, r.bottom, [](COLORREF c) { return wndtest::IsDark(c); });
    };
    // Counts exact matches of the system grey, so blended pixels at the edges of letters are left
    // out and the bound below can be low.
    auto greyIn = [&](const cbtest::BarPicture& pic, CRect r) {
        return pic.Count(r.left, r.top, r.right, r.bottom,
                         [](COLORREF c) { return c == ::GetSysColor(COLOR_GRAYTEXT); });
    };
    {
        // A BarPicture is made anew after each change, within its own block, because it holds the
        // bar as it was drawn at that time.
        cbtest::BarPicture pic(pBar);
        EXPECT_EQ(0, darkIn(pic, rcField)) << "nothing selected: an empty field";
        EXPECT_EQ(::GetSysColor(COLOR_WINDOW), pic.Pixel(rcField.left + 2, rcField.CenterPoint().y));
        CRect rcButton(rc.right - pCombo->GetThumbWidth(), rc.top, rc.right, rc.bottom);
        EXPECT_GT(darkIn(pic, rcButton), 3) << "the drop-down arrow";
    }
    pCombo->SetEditHint(_T("Pick"));
    {
        cbtest::BarPicture pic(pBar);
        EXPECT_GT(greyIn(pic, rcField), 5) << "the hint in grey";
    }
    pCombo->SetCurSel(0);
    {
        cbtest::BarPicture pic(pBar);
        EXPECT_GT(darkIn(pic, rcField), 20) << "the item's text";
        EXPECT_EQ(0, greyIn(pic, rcField));
    }
}

// Stores the combo, loads it into a new object and compares the settings, then does the same for
// the list, and last checks the clone. The values set first are meant to be told apart from a new
// combo's.
TEST_F(ComboFixture, PropertiesRoundTripAndCloneCopiesTheList)
{
    Fill({_T("a"), _T("b")});
    pCombo->SetDropDown(TRUE);
    pCombo->SetComboStyle(1);
    pCombo->SetEditHint(_T("Hint"));
    pCombo->SetAutoComplete(TRUE);
    pCombo->SetDropDownItemCount(7);
    pCombo->SetEditStyle(ES_UPPERCASE);
    CMemFile file;
    {
        // The inner block matters: the archive writes out its buffer when it is destroyed, and
        // that must happen before the file is rewound and read.
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        pCombo->DoPropExchange(&px);
    }
    file.SeekToBegin();
    CQKVControlComboBox* pLoaded = (CQKVControlComboBox*)CQKVControlComboBox::CreateObject();
    {
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        pLoaded->DoPropExchange(&px);
    }
    EXPECT_EQ(qkvControlTypeComboBox, pLoaded->GetType());
    EXPECT_EQ(150, pLoaded->GetWidth());
    EXPECT_TRUE(pLoaded->GetDropDown());
    EXPECT_NE(nullptr, pLoaded->GetEditCtrl()) << "loading the style makes the edit part";
    EXPECT_EQ(1, pLoaded->GetComboStyle());
    EXPECT_EQ(CString(_T("Hint")), pLoaded->GetEditHint());
    EXPECT_TRUE(pLoaded->GetAutoComplete());
    EXPECT_EQ(7, pLoaded->GetDropDownItemCount());
    EXPECT_EQ((DWORD)ES_UPPERCASE, pLoaded->GetEditStyle());
    // Objects made by CreateObject or Clone belong to the test, which gives up its reference when
    // done.
    pLoaded->InternalRelease();

    // The list's items travel through its own exchange.
    CQKVControlComboBoxList* pList = dynamic_cast<CQKVControlComboBoxList*>(pCombo->GetCommandBar());
    CMemFile listFile;
    {
        CArchive ar(&listFile, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        pList->DoPropExchange(&px);
    }
    listFile.SeekToBegin();
    CQKVControlComboBoxList* pLoadedList =
        (CQKVControlComboBoxList*)RUNTIME_CLASS(CQKVControlComboBoxList)->CreateObject();
    {
        CArchive ar(&listFile, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        pLoadedList->DoPropExchange(&px);
    }
    // Asserted, because item 1 is read next.
    ASSERT_EQ(2, pLoadedList->GetCount());
    CString str;
    pLoadedList->GetText(1, str);
    EXPECT_EQ(CString(_T("b")), str);
    pLoadedList->InternalRelease();

    CQKVControlComboBox* pClone = dynamic_cast<CQKVControlComboBox*>(pCombo->Clone(TRUE));
    ASSERT_NE(nullptr, pClone);
    EXPECT_TRUE(pClone->Compare(pCombo));
    // With a shared list window, filling or selecting in one combo would change the other as well.
    EXPECT_NE(pCombo->GetListBoxWindow(), pClone->GetListBoxWindow()) << "a list of its own";
    EXPECT_EQ(2, (int)::SendMessage(pClone->GetListBoxWindow(), LB_GETCOUNT, 0, 0));
    EXPECT_EQ(CString(_T("Hint")), pClone->GetEditHint());
    pClone->InternalRelease();
}

// Replaces the combo's list by a popup bar with a gallery and goes through opening, searching,
// picking with the mouse and picking with Enter. The combo must work with it through the same
// calls and report the same codes as with its list box.
TEST_F(ComboFixture, AGalleryDropDownAnswersForTheListAndPicksForTheCombo)
{
    const int kGalleryId = 3300;
    CQKVControlGalleryItems* pItems = CQKVControlGalleryItems::CreateItems(site.m_pCommandBars, kGalleryId);
    ASSERT_NE(nullptr, pItems);
    pItems->SetItemSize(CSize(60, 20));
    // The ids run from 1 to 4, but the checks below use positions from 0: Blue 0, Black 1, Silver
    // 2, Aqua 3.
    for (LPCTSTR lpszCaption : {_T("Blue"), _T("Black"), _T("Silver"), _T("Aqua")})
        pItems->AddItem((int)pItems->GetItemCount() + 1, lpszCaption);
    CQKVControlComboBoxGalleryPopupBar* pDropDown = (CQKVControlComboBoxGalleryPopupBar*)
        RUNTIME_CLASS(CQKVControlComboBoxGalleryPopupBar)->CreateObject();
    pDropDown->SetCommandBars(site.m_pCommandBars);
    CQKVControlGallery* pGallery =
        dynamic_cast<CQKVControlGallery*>(pDropDown->GetControls()->Add(qkvControlTypeGallery, kGalleryId));
    ASSERT_NE(nullptr, pGallery);
    pGallery->SetWidth(130);
    pGallery->SetHeight(60);
    // No handler here enables its command.
    pGallery->SetFlags(pGallery->GetFlags() | qkvControlFlagManualUpdate);
    ASSERT_EQ(pGallery, pDropDown->GetGallery());
    // The test gives up its own reference right after this and goes on using pDropDown, so from
    // here on the combo must keep it alive.
    pCombo->SetCommandBar(pDropDown);
    pDropDown->InternalRelease();
    MakeDropDown();

    // Opening selects the gallery and finds the combo's text in it.
    pCombo->SetEditText(_T("Silver"));
    codes.clear();
    Open();
    EXPECT_EQ(pDropDown, pCombo->GetListBar());
    ASSERT_FALSE(codes.empty());
    // Just the last code is fixed, since focus codes may come before it.
    EXPECT_EQ((UINT)CBN_DROPDOWN, codes.back());
    EXPECT_EQ(0, pDropDown->GetSelectedIndex()) << "the gallery is the selected control";
    EXPECT_EQ(2, pGallery->GetSelectedItem());

    // The list operations are the gallery's.
    EXPECT_EQ(0, pDropDown->FindString(-1, _T("Bl")));
    // The first argument is the item to search behind, and -1 starts at the top. From 0 the search
    // skips Blue and finds Black.
    EXPECT_EQ(1, pDropDown->FindString(0, _T("Bl")));
    EXPECT_EQ(3, pDropDown->FindStringExact(-1, _T("Aqua")));
    EXPECT_EQ(-1, pDropDown->FindStringExact(-1, _T("Aq")));
    CString strText;
    pDropDown->GetText(1, strText);
    EXPECT_EQ(CString(_T("Black")), strText);
    pCombo->SetCurSel(3);
    EXPECT_EQ(3, pGallery->GetSelectedItem());
    EXPECT_EQ(3, pCombo->GetCurSel());
    EXPECT_EQ(CString(_T("Aqua")), pCombo->GetEditText());

    // A release over the selected item picks it for the combo and closes the drop-down.
    codes.clear();
    // Item 3 is already selected by the SetCurSel above, yet the release reports CBN_SELCHANGE
    // again. Enter, further down, does not.
    pGallery->OnLButtonUp(pGallery->GetItemDrawRect(3).CenterPoint());
    EXPECT_FALSE(pCombo->IsPopupOpen());
    // Returns the recorded codes without the focus ones, whose place is not under test, and
    // empties the record for the next step.
    auto withoutFocus = [this] {
        std::vector<UINT> taken;
        for (UINT nCode : codes)
            if (nCode != CBN_SETFOCUS && nCode != CBN_KILLFOCUS)
                taken.push_back(nCode);
        codes.clear();
        return taken;
    };
    EXPECT_EQ((std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP, QKV_CBN_EXECUTE}), withoutFocus());

    // Enter with the gallery selected executes the combo (enabled again: the site handles no command).
    pCombo->SetEnabled(TRUE);
    Open();
    codes.clear();
    EXPECT_EQ(1, pDropDown->OnHookKeyDown(VK_RETURN, 0));
    EXPECT_FALSE(pCombo->IsPopupOpen());
    EXPECT_EQ((std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP, QKV_CBN_EXECUTE}), withoutFocus());
}

// A field placed in a caption drawn on glass paints itself opaque, elsewhere not.
TEST_F(ComboFixture, TheFieldPaintsOpaqueOnGlassOnly)
{
    MakeDropDown();
    cbtest::CControlsOnGlassScope glass;
    for (BOOL bGlass : {TRUE, FALSE})
    {
        glass.Set(bGlass);
        CRect rc = pCombo->GetRect();
        // Moves the combo by 2 and in the second pass back again, so each pass places the field
        // anew under the glass state just set.
        rc.OffsetRect(bGlass ? 2 : -2, 0);
        pCombo->SetRect(rc);
        ASSERT_NE(nullptr, pCombo->GetEditCtrl());
        EXPECT_EQ(bGlass, pCombo->GetEditCtrl()->IsOpaquePaint()) << bGlass;
    }
}

// The field of a combo placed or shown again while its bar's frame is hidden comes back with the frame,
// before any further layout: its own state decides, the hidden frame hides it anyway.
TEST_F(ComboFixture, TheFieldComesBackWithItsFrame)
{
    MakeDropDown();
    ASSERT_TRUE(::IsWindowVisible(EditWindow()));
    const struct
    {
        const char* name;
        std::function<void()> whileHidden;
    } cases[] = {
        {"placed in a new look", [this] {
             pCombo->OnThemeChanged();
             pCombo->SetRect(pCombo->GetRect());
         }},
        {"hidden and shown again", [this] {
             pCombo->SetHideFlags(qkvHideGeneric);
             pCombo->SetHideFlags(0);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        site.ShowWindow(SW_HIDE);
        c.whileHidden();
        // IsWindowVisible is false for a child of any hidden window, so this holds whatever the
        // field's own state is. The check after the frame is shown again is the one that proves
        // the field was not left hidden.
        EXPECT_FALSE(::IsWindowVisible(EditWindow()));
        // SW_SHOWNA shows the frame without activating it.
        site.ShowWindow(SW_SHOWNA);
        EXPECT_TRUE(::IsWindowVisible(EditWindow()));
    }
}

// Text the list writes into the focused field is an edit change too, reported before the selection change.
TEST_F(ComboFixture, TheListWritingIntoTheFocusedFieldIsAnEditChange)
{
    HWND hEdit = FocusDropDown({_T("Red"), _T("Green"), _T("Blue")});
    // The cases build on each other: Down goes from Red at 0 to Green at 1, and SetCurSel(2) then
    // is a real change to Blue. Each clears the record first, which still holds codes from
    // focusing or the case before.
    const struct
    {
        const char* name;
        std::function<void()> select;
        LPCTSTR text;
    } cases[] = {
        {"Down", [this] { pCombo->OnHookKeyDown(VK_DOWN, 0); }, _T("Green")},
        {"SetCurSel", [this] { pCombo->SetCurSel(2); }, _T("Blue")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        codes.clear();
        c.select();
        EXPECT_EQ((std::vector<UINT>{CBN_EDITCHANGE, CBN_SELCHANGE}), codes);
        EXPECT_EQ(CString(c.text), WindowText(hEdit));
    }
}

// In customise mode a press on the field of a combo that may not move is the field's own; a movable combo
// starts its customise drag from it.
TEST_F(ComboFixture, InCustomiseModeOnlyAMovableFieldStartsADrag)
{
    MakeDropDown();
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    pCommandBars->SetCustomizeMode(TRUE);
    HWND hEdit = EditWindow();
    ASSERT_NE((HWND)NULL, hEdit);
    // Sends a full click to the field. A capture still held afterwards is released, so it cannot
    // draw later mouse input to the wrong window.
    auto press = [&] {
        ::SendMessage(hEdit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        ::SendMessage(hEdit, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        if (::GetCapture())
            ::ReleaseCapture();
    };

    pCombo->SetFlags(pCombo->GetFlags() | qkvControlFlagNoMovable);
    ::SetFocus(site.GetSafeHwnd());
    press();
    EXPECT_EQ(nullptr, pCommandBars->GetDragControl()) << "not picked";
    // The focus was put on the site before the press, so the press itself must have brought it to
    // the field.
    EXPECT_EQ(hEdit, ::GetFocus()) << "the field took the press";

    pCombo->SetFlags(pCombo->GetFlags() & ~qkvControlFlagNoMovable);
    ::PostMessage(site.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);   // ends the drag loop at once
    // The button-down message runs the drag loop and returns when the loop ends. That is why
    // Escape is already waiting in the queue; posted after this call, it would come too late.
    press();
    EXPECT_EQ(pCombo, pCommandBars->GetDragControl()) << "picked for its drag";
    EXPECT_EQ(pCombo, pBar->GetControls()->FindControlById(kComboId)) << "the cancelled drag leaves it in place";
    pCommandBars->SetCustomizeMode(FALSE);
}

// The mouse over the open list of a combo in a menu selects the combo in the menu again, as over any
// submenu (a menu keeps the list open while another of its items is selected).
TEST_F(ComboFixture, TheMouseOverTheListKeepsTheComboSelectedInItsMenu)
{
    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    pMenu->GetControls()->Add(qkvControlTypeButton, 3000)->SetCaption(_T("Button"));
    CQKVControlComboBox* pMenuCombo =
        dynamic_cast<CQKVControlComboBox*>(pMenu->GetControls()->Add(qkvControlTypeComboBox, kComboId + 1));
    ASSERT_NE(nullptr, pMenuCombo);
    pMenuCombo->SetFlags(pMenuCombo->GetFlags() | qkvControlFlagManualUpdate);   // no handler disables it
    HWND hList = pMenuCombo->GetListBoxWindow();
    for (LPCTSTR item : {_T("One"), _T("Two"), _T("Three")})
        ::SendMessage(hList, LB_ADDSTRING, 0, (LPARAM)item);
    ASSERT_TRUE(pMenu->PopupAt(100, 100));
    ASSERT_TRUE(pMenu->SetPopuped(pMenuCombo->GetIndex()));
    // Selects the button while the combo's list stays open; the mouse message has to bring the
    // selection back from 0 to the combo.
    pMenu->SetSelected(0);
    ASSERT_EQ(0, pMenu->GetSelectedIndex());
    ASSERT_TRUE(pMenuCombo->IsPopupOpen());

    // The move aims at 2.5 item heights, the middle of the third item, so index 2 is expected.
    int nItemHeight = (int)::SendMessage(hList, LB_GETITEMHEIGHT, 0, 0);
    ::SendMessage(hList, WM_MOUSEMOVE, 0, MAKELPARAM(5, 2 * nItemHeight + nItemHeight / 2));
    EXPECT_EQ(2, (int)::SendMessage(hList, LB_GETCURSEL, 0, 0));
    EXPECT_EQ(pMenuCombo->GetIndex(), pMenu->GetSelectedIndex());
    // The list and the menu are closed before the test gives up its reference to the menu.
    site.m_pCommandBars->ClosePopups();
    pMenu->InternalRelease();
}

// A right click on the field closes the list, gives the combo the focus and shows the field's menu, which
// reads the whole text as selected by that focusing; the chosen command runs on the field.
TEST_F(ComboFixture, ARightClickOnTheFieldClosesTheListAndShowsItsMenu)
{
    Fill({_T("Alpha"), _T("Beta")});
    MakeDropDown();
    pCombo->SetCurSel(1);
    Open();
    // An empty clipboard makes the menu's Paste item disabled and ensures that the text read at
    // the end was copied by this test.
    cbtest::ClearClipboard();
    HWND hEdit = EditWindow();
    // The probe must exist before the right click, because it catches the menu while the message
    // is being handled, notes its items and answers with Copy.
    cbtest::CTrackedPopupProbe probe(ID_EDIT_COPY);
    ::SendMessage(hEdit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    EXPECT_FALSE(pCombo->IsPopupOpen());
    EXPECT_TRUE(pCombo->IsFocused());
    // Cut and Copy are enabled only with a selection in the field, so these states show that the
    // text was selected before the menu was built.
    const std::vector<std::pair<UINT, BOOL>> menu = {{ID_EDIT_CUT, TRUE}, {ID_EDIT_COPY, TRUE}, {ID_EDIT_PASTE, FALSE}};
    EXPECT_EQ(menu, probe.m_items);
    EXPECT_EQ(CString(_T("Beta")), cbtest::ClipboardText());
    ::SetFocus(site.GetSafeHwnd());
}

// Keys while the list is open: with a field only the list keys move the selection, which then fills the
// whole field, selected; without one the list box takes every key, a letter through its own type-ahead.
TEST_F(ComboFixture, KeysWhileTheListIsOpenMoveItsSelection)
{
    struct Case
    {
        const char* name;
        BOOL bField;
        UINT nKey;
        int nResult;
        int nSel;
    } cases[] = {
        {"Down, field", TRUE, VK_DOWN, 1, 2},
        {"Up, field", TRUE, VK_UP, 1, 0},
        {"a letter, field", TRUE, 'C', 0, 1},
        {"Down, no field", FALSE, VK_DOWN, 1, 2},
        {"a letter, no field", FALSE, 'C', 1, 3},
        {"F4, no field", FALSE, VK_F4, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The edit part is added or removed only when a case needs the other kind: added for the
        // first case and removed at the fourth.
        if (c.bField != (pCombo->GetEditCtrl() != NULL))
        {
            if (c.bField)
                MakeDropDown();
            else
                pCombo->SetDropDown(FALSE);
        }
        // Each case starts from Banana at index 1, so an expected selection of 1 means that the
        // key moved nothing.
        Fill({_T("Apple"), _T("Banana"), _T("Berry"), _T("Cherry")});
        pCombo->SetCurSel(1);
        Open();
        CQKVCommandBar* pList = pCombo->GetCommandBar();
        codes.clear();
        // 1 means the list used the key, 0 that it is left to others. A letter with a field gives
        // 0, because it belongs to the text being typed.
        EXPECT_EQ(c.nResult, pList->OnHookKeyDown(c.nKey, 0));
        EXPECT_EQ(c.nSel, pCombo->GetCurSel());
        // Both sides must agree: exactly one CBN_SELCHANGE when the selection moved, and not
        // exactly one when it stayed at 1.
        EXPECT_EQ(c.nSel != 1, std::count(codes.begin(), codes.end(), (UINT)CBN_SELCHANGE) == 1);
        CString strItem;
        pCombo->GetListBar()->GetText(c.nSel, strItem);
        if (c.bField)
        {
            EXPECT_EQ(strItem, WindowText(EditWindow()));
            int nStart = 0, nEnd = 0;
            pCombo->GetEditCtrl()->GetSel(nStart, nEnd);
            if (c.nSel != 1)
            {
                EXPECT_EQ(0, nStart);
                // The end is allowed to lie behind the last character, so it is compared with at
                // least and not with equal.
                EXPECT_GE(nEnd, strItem.GetLength()) << "the whole text selected";
            }
        }
        else
        {
            EXPECT_EQ(strItem, pCombo->GetText());
        }
        // Closes the list, so the next case can change the edit part and refill the items with
        // nothing open.
        pBar->SetPopuped(-1);
    }
}
