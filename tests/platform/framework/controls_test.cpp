// The standard controls as framework windows: owner-draw reflection into the control objects, the
// check list box, the common-control wrappers and the wait cursor. Windows stay hidden; controls paint
// into a 32-bit DIB.
#include <framework/Controls.h>
#include <framework/WaitCursor.h>
#include <framework/ImageList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A hidden top-level parent that counts check-box notifications of control 100.
class CParentWnd : public CWnd
{
public:
    // Kept as a running total: nothing resets it within a test, so the click test expects 1, 2,
    // then 3 as it goes on.
    int m_nCheckChanges = 0;
    BOOL Create()
    {
        // WS_VISIBLE is left out, so the parent stays hidden, and with it the children, even those
        // created with WS_VISIBLE.
        return CreateEx(0, AfxRegisterWndClass(0), _T("Parent"), WS_POPUP | WS_CLIPCHILDREN, 0, 0, 300, 300, NULL,
                        NULL);
    }
    // The map passes only id 100 here, the id CheckListTest gives its list; check lists with other
    // ids, such as 101 to 103, add nothing to the count.
    afx_msg void OnCheckChange() { ++m_nCheckChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_CONTROL(CLBN_CHKCHANGE, 100, OnCheckChange)
END_MESSAGE_MAP()

// A 32-bit top-down DIB the controls paint into.
class CDibCanvas
{
public:
    // The width is kept because CountDark uses it as the row stride. That works at 32 bits per
    // pixel, where each row is already DWORD aligned and has no padding.
    CDibCanvas(int cx, int cy) : m_cx(cx)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = cx;
        // A negative height puts row 0 at the top, so pixel (x, y) lies at y * m_cx + x and client
        // coordinates can index the bits directly.
        bmi.bmiHeader.biHeight = -cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        m_hDC = ::CreateCompatibleDC(NULL);
        m_hBitmap = ::CreateDIBSection(m_hDC, &bmi, DIB_RGB_COLORS, (void**)&m_pBits, NULL, 0);
        // The bitmap the DC came with is remembered, because the destructor has to select it back
        // before the DIB can be deleted: GDI does not delete a bitmap still selected into a DC.
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    }
    ~CDibCanvas()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }
    // Controls paint into a given DC on WM_PAINT with the DC in wParam.
    void Print(CWnd& wnd)
    {
        ::GdiFlush();
        // SendMessage returns only after the control has painted. The flush after it pushes
        // batched GDI output into the DIB memory, which CountDark reads without going through GDI.
        wnd.SendMessage(WM_PAINT, (WPARAM)m_hDC, 0);
        ::GdiFlush();
    }
    // Pixels in the rectangle whose colour is dark (the check mark, frame or text).
    int CountDark(const RECT& rc) const
    {
        // The right and bottom edges are excluded, as in GDI. There is no clipping, so the
        // rectangle must lie within the canvas.
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
            {
                DWORD c = m_pBits[y * m_cx + x];
                // Dark means the three channels add up to less than 300, the top byte being
                // ignored: black gives 0 and counts, mid grey 128 gives 384 and does not.
                if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 100)
                    ++n;
            }
        return n;
    }
    // Public because the combo test puts it into a DRAWITEMSTRUCT of its own.
    HDC m_hDC;

private:
    int m_cx;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    // Points into memory that belongs to m_hBitmap, so it is valid only until the destructor
    // deletes the bitmap.
    DWORD* m_pBits = nullptr;
};

// Each test gets its own parent window. Controls local to a test body go out of scope before
// TearDown; a control held as a fixture member still exists then, and its window is destroyed
// along with the parent.
class ControlsTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so tests can rely on the parent
    // existing.
    void SetUp() override { ASSERT_TRUE(m_parent.Create()); }
    void TearDown() override { m_parent.DestroyWindow(); }
    CParentWnd m_parent;
};

// ---------------------------------------------------------------------------------------------------------------
// Owner-draw combo box: every owner-draw message of the parent reaches the control object.

class CRecordingCombo : public CComboBox
{
public:
    // Item data in the order the messages came in. The test compares whole vectors, so an extra or
    // missing message shows up as well as a wrong one.
    std::vector<DWORD_PTR> m_measured, m_drawn, m_deleted;
    int m_nCompares = 0;
    UINT m_nDrawCtlType = 0;
    HWND m_hDrawItem = NULL;

    void MeasureItem(LPMEASUREITEMSTRUCT p) override
    {
        // A variable-height combo box also asks for the height of its selection field, with itemID
        // -1. The cast makes that negative, so only real items are recorded.
        if ((int)p->itemID >= 0)
        {
            m_measured.push_back(p->itemData);
            p->itemHeight = 10 + (UINT)p->itemData / 10;   // 11, 12, 13 ... by value
        }
    }
    int CompareItem(LPCOMPAREITEMSTRUCT p) override
    {
        ++m_nCompares;
        // A three-way compare instead of a subtraction, since the data is unsigned and a
        // difference could wrap. Ascending order turns the insertions 30, 10, 20 into 10, 20, 30.
        return p->itemData1 < p->itemData2 ? -1 : p->itemData1 > p->itemData2 ? 1 : 0;
    }
    void DrawItem(LPDRAWITEMSTRUCT p) override
    {
        m_nDrawCtlType = p->CtlType;
        m_hDrawItem = p->hwndItem;
        // An itemID of -1 stands for no item, as when the selection field is empty, and has no
        // data worth recording.
        if ((int)p->itemID >= 0)
            m_drawn.push_back(p->itemData);
    }
    void DeleteItem(LPDELETEITEMSTRUCT p) override { m_deleted.push_back(p->itemData); }
};

TEST_F(ControlsTest, OwnerDrawComboGetsMeasureCompareDrawAndDeleteByReflection)
{
    CRecordingCombo combo;
    // Owner-draw messages go to the parent with the control's id, so the 7 here must match the one
    // in the WM_DRAWITEM sent below. The height of 200 includes the drop-down list.
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT, CRect(0, 0, 150, 200),
                             &m_parent, 7));
    for (DWORD_PTR v : {30, 10, 20})
        combo.AddString((LPCTSTR)v);   // without CBS_HASSTRINGS the "string" is the item data

    EXPECT_GT(combo.m_nCompares, 0);
    // Measuring follows the order of insertion, while the indexes below follow the sorted order.
    EXPECT_EQ((std::vector<DWORD_PTR>{30, 10, 20}), combo.m_measured);
    ASSERT_EQ(3, combo.GetCount());
    EXPECT_EQ(10u, combo.GetItemData(0));
    EXPECT_EQ(20u, combo.GetItemData(1));
    EXPECT_EQ(30u, combo.GetItemData(2));
    EXPECT_EQ(13, combo.GetItemHeight(2));   // the height MeasureItem gave the item 30

    // A hidden combo box does not paint, so the parent gets the drawing request the box would send.
    CDibCanvas canvas(150, 40);
    // Item 1 is the second in sorted order, hence the data 20. The window handle and the data are
    // filled in as the box would do it, because the control object sees nothing but this
    // structure.
    DRAWITEMSTRUCT dis = {ODT_COMBOBOX, 7, 1, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT, combo.m_hWnd, canvas.m_hDC,
                          {0, 0, 150, 20}, combo.GetItemData(1)};
    m_parent.SendMessage(WM_DRAWITEM, 7, (LPARAM)&dis);
    EXPECT_EQ((UINT)ODT_COMBOBOX, combo.m_nDrawCtlType);
    EXPECT_EQ(combo.m_hWnd, combo.m_hDrawItem);
    ASSERT_FALSE(combo.m_drawn.empty());
    EXPECT_EQ(20u, combo.m_drawn.back());

    // Index 0 holds the smallest value after sorting, so exactly one delete message, for 10, is
    // expected.
    combo.DeleteString(0);
    EXPECT_EQ((std::vector<DWORD_PTR>{10}), combo.m_deleted);
    combo.ResetContent();
    // The first entry is left out of the sort because it came from DeleteString and its place is
    // already known; only the two from ResetContent may come in either order.
    std::sort(combo.m_deleted.begin() + 1, combo.m_deleted.end());   // the box picks the order
    EXPECT_EQ((std::vector<DWORD_PTR>{10, 20, 30}), combo.m_deleted);
}

TEST_F(ControlsTest, ComboAndListTextsAndSelection)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(0, 0, 150, 200), &m_parent, 8));
    combo.AddString(_T("Free"));
    combo.AddString(_T("Busy"));
    combo.InsertString(1, _T("Tentative"));
    // Without CBS_SORT the items stay where they were put: Free, Tentative, Busy. Index 2 is
    // therefore Busy.
    combo.SetItemDataPtr(2, &combo);
    EXPECT_EQ(&combo, combo.GetItemDataPtr(2));
    CString s;
    combo.GetLBText(1, s);
    EXPECT_EQ(CString(_T("Tentative")), s);
    // There are only three items. The string still holds "Tentative" from the call before, so its
    // being empty afterwards proves that a failed read clears it.
    combo.GetLBText(5, s);
    EXPECT_TRUE(s.IsEmpty());
    // Starting after -1 searches from the top. FindString accepts a prefix in either case, so "bu"
    // finds Busy; FindStringExact wants the whole text and fails.
    EXPECT_EQ(2, combo.FindString(-1, _T("bu")));
    EXPECT_EQ(CB_ERR, combo.FindStringExact(-1, _T("bu")));
    EXPECT_EQ(0, combo.SelectString(-1, _T("fr")));
    EXPECT_EQ(0, combo.GetCurSel());
    combo.SetEditSel(1, 3);
    // The start of the selection is in the low word and its end in the high word.
    EXPECT_EQ((DWORD)MAKELONG(1, 3), combo.GetEditSel());
    EXPECT_FALSE(combo.GetDroppedState());

    CListBox list;
    ASSERT_TRUE(list.Create(LBS_EXTENDEDSEL | LBS_HASSTRINGS | WS_VSCROLL, CRect(0, 0, 150, 100), &m_parent, 9));
    for (LPCTSTR t : {_T("One"), _T("Two"), _T("Three"), _T("Four")})
        list.AddString(t);
    // The range includes both ends, so items 1, 2 and 3 are selected; taking out 2 leaves 1 and 3,
    // reported in ascending order.
    list.SelItemRange(TRUE, 1, 3);
    list.SetSel(2, FALSE);
    int sel[4] = {};
    ASSERT_EQ(2, list.GetSelCount());
    ASSERT_EQ(2, list.GetSelItems(4, sel));
    EXPECT_EQ(1, sel[0]);
    EXPECT_EQ(3, sel[1]);
    list.GetText(2, s);
    EXPECT_EQ(CString(_T("Three")), s);
    CRect rc;
    ASSERT_NE(LB_ERR, list.GetItemRect(2, &rc));
    // Starts as TRUE so that the FALSE expected below can only come from the call.
    BOOL bOutside = TRUE;
    EXPECT_EQ(2u, list.ItemFromPoint(CPoint(rc.left + 2, rc.top + 1), bOutside));
    EXPECT_FALSE(bOutside);
}

TEST_F(ControlsTest, ButtonsAndStaticsDrawAndHoldTheirImages)
{
    class CDrawnButton : public CButton
    {
    public:
        int m_nDraws = 0;
        void DrawItem(LPDRAWITEMSTRUCT p) override
        {
            // Counts only requests that name this very button, which shows that the parent's
            // message was reflected to the right object.
            if (p->CtlType == ODT_BUTTON && p->hwndItem == m_hWnd)
                ++m_nDraws;
            ::FillRect(p->hDC, &p->rcItem, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        }
    } button;
    ASSERT_TRUE(button.Create(_T("Go"), WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 20), &m_parent, 11));
    // The button type is a value in the low bits and not a flag of its own, so it is compared
    // under the type mask.
    EXPECT_EQ((UINT)BS_OWNERDRAW, button.GetButtonStyle() & BS_TYPEMASK);
    CDibCanvas canvas(40, 20);
    canvas.Print(button);
    EXPECT_EQ(1, button.m_nDraws);
    // DrawItem fills the whole item with black, so all 800 pixels must be dark; fewer would mean
    // that the rectangle or the DC was not the one passed in.
    EXPECT_EQ(40 * 20, canvas.CountDark(CRect(0, 0, 40, 20)));

    // Images on statics and buttons.
    HBITMAP hBitmap = ::CreateBitmap(8, 8, 1, 32, NULL);
    // An icon loaded from the system is shared and is not destroyed, unlike the bitmap above,
    // which the test deletes itself.
    HICON hIcon = ::LoadIcon(NULL, IDI_INFORMATION);
    CStatic picture, icon;
    ASSERT_TRUE(picture.Create(NULL, SS_BITMAP, CRect(0, 60, 20, 80), &m_parent));
    ASSERT_TRUE(icon.Create(NULL, SS_ICON, CRect(30, 60, 60, 90), &m_parent));
    // SetBitmap answers the previous image, and a new control has none.
    EXPECT_EQ(nullptr, picture.SetBitmap(hBitmap));
    EXPECT_EQ(hBitmap, picture.GetBitmap());
    icon.SetIcon(hIcon);
    EXPECT_EQ(hIcon, icon.GetIcon());
    CButton imageButton;
    ASSERT_TRUE(imageButton.Create(NULL, BS_PUSHBUTTON | BS_BITMAP, CRect(70, 60, 100, 90), &m_parent, 13));
    imageButton.SetBitmap(hBitmap);
    EXPECT_EQ(hBitmap, imageButton.GetBitmap());
    // Both controls refer to the same bitmap, so their windows go before it is deleted.
    picture.DestroyWindow();
    imageButton.DestroyWindow();
    ::DeleteObject(hBitmap);

    CButton check;
    ASSERT_TRUE(check.Create(_T("Check"), BS_AUTO3STATE, CRect(0, 30, 80, 50), &m_parent, 12));
    check.SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(BST_INDETERMINATE, check.GetCheck());
    // The state also carries pushed and focus bits; the low two hold the check value.
    EXPECT_EQ((UINT)BST_INDETERMINATE, check.GetState() & 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Check list box

class CRecordingCheckList : public CCheckListBox
{
public:
    // Copies of the fields the test needs, as the DRAWITEMSTRUCT is only good during the call.
    struct Drawn
    {
        UINT nItem;
        DWORD_PTR dwData;
        LONG nLeft;
    };
    std::vector<Drawn> m_drawn;
    // Notes what the override is given, then lets the base class draw the item. The left edge is
    // recorded to show that the space for the box has already been taken off.
    void DrawItem(LPDRAWITEMSTRUCT p) override
    {
        if ((int)p->itemID >= 0)
            m_drawn.push_back({p->itemID, p->itemData, p->rcItem.left});
        CCheckListBox::DrawItem(p);
    }
};

class CheckListTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the list needs its parent window.
        ControlsTest::SetUp();
        // Id 100 is the one the parent's map listens to. Without LBS_SORT the names keep their
        // order: Alice 0, Bob 1, Carol 2.
        ASSERT_TRUE(m_list.Create(WS_VISIBLE | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(0, 0, 150, 120),
                                  &m_parent, 100));
        for (LPCTSTR t : {_T("Alice"), _T("Bob"), _T("Carol")})
            m_list.AddString(t);
        // Only Bob gets data, so later tests can tell the caller's value from the check state kept
        // for the same item.
        m_list.SetItemData(1, 0xB0B);
    }
    // A click (down and up) at x in item nIndex.
    void ClickItem(int nIndex, int x)
    {
        CRect rc;
        m_list.GetItemRect(nIndex, &rc);
        // Aims at the vertical middle of the item, so that an item from 16 to 32 is hit at 24
        // whatever the font height.
        LPARAM lp = MAKELPARAM(x, (rc.top + rc.bottom) / 2);
        // The button-up has to follow, since a list box captures the mouse on the press and lets
        // it go on the release.
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lp);
        m_list.SendMessage(WM_LBUTTONUP, 0, lp);
    }
    // 6 pixels from the left edge falls on the box; the test uses 120 for a click on the text.
    void ClickBox(int nIndex) { ClickItem(nIndex, 6); }
    CRecordingCheckList m_list;
};

TEST_F(CheckListTest, ClickOnTheBoxOrSpaceTogglesAndNotifies)
{
    EXPECT_GE(m_list.GetItemHeight(0), m_list.GetCheckBoxSize().cy);

    ClickBox(1);
    EXPECT_EQ(1, m_list.GetCheck(1));
    EXPECT_EQ(1, m_parent.m_nCheckChanges);
    ClickBox(1);
    EXPECT_EQ(0, m_list.GetCheck(1));
    EXPECT_EQ(2, m_parent.m_nCheckChanges);

    // A click on the text selects without toggling.
    ClickItem(2, 120);
    EXPECT_EQ(0, m_list.GetCheck(2));
    // The click also moves the caret to Carol, which the space key below depends on.
    EXPECT_EQ(2, m_list.GetCurSel());
    EXPECT_EQ(2, m_parent.m_nCheckChanges);

    // Space toggles the item with the caret.
    m_list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(1, m_list.GetCheck(2));
    EXPECT_EQ(3, m_parent.m_nCheckChanges);

    // A disabled item ignores clicks.
    m_list.Enable(0, FALSE);
    EXPECT_FALSE(m_list.IsEnabled(0));
    ClickBox(0);
    EXPECT_EQ(0, m_list.GetCheck(0));
    EXPECT_EQ(3, m_parent.m_nCheckChanges);

    // Three states cycle checked -> indeterminate -> clear.
    m_list.SetCheckStyle(BS_AUTO3STATE);
    std::vector<int> states;
    // Bob is back at 0 after the two clicks above, so the cycle starts from clear and ends there
    // too.
    for (int i = 0; i < 3; ++i)
    {
        ClickBox(1);
        states.push_back(m_list.GetCheck(1));
    }
    EXPECT_EQ((std::vector<int>{1, 2, 0}), states);

    // A program-only style leaves clicks alone.
    m_list.SetCheckStyle(BS_CHECKBOX);
    ClickBox(1);
    // Bob was left clear by the cycle, so a click that still toggled would show as 1.
    EXPECT_EQ(0, m_list.GetCheck(1));
}

TEST_F(ControlsTest, CheckListItemHeightFitsTheBoxButKeepsALargerMeasure)
{
    class CTallCheckList : public CCheckListBox
    {
    public:
        // Larger than the box needs, so the measured height stands.
        void MeasureItem(LPMEASUREITEMSTRUCT p) override { p->itemHeight = 31; }
    } tall;
    ASSERT_TRUE(tall.Create(LBS_HASSTRINGS | LBS_OWNERDRAWFIXED, CRect(0, 0, 100, 100), &m_parent, 101));
    EXPECT_EQ(31, tall.GetItemHeight(0));

    class CFlatCheckList : public CCheckListBox
    {
    public:
        // Too low for the box, so the list raises it to its minimum. SetItemHeight with 1 below
        // must meet the same limit.
        void MeasureItem(LPMEASUREITEMSTRUCT p) override { p->itemHeight = 2; }
    } flat;
    ASSERT_TRUE(flat.Create(LBS_HASSTRINGS | LBS_OWNERDRAWFIXED, CRect(0, 0, 100, 100), &m_parent, 102));
    EXPECT_EQ(flat.CalcMinimumItemHeight(), flat.GetItemHeight(0));
    flat.SetItemHeight(0, 1);
    EXPECT_EQ(flat.CalcMinimumItemHeight(), flat.GetItemHeight(0));
}

TEST_F(CheckListTest, ItemDataStaysTheCallersAcrossChecksAndDeletes)
{
    // Sets check states on an item without data and on one with data; neither may change what
    // GetItemData answers, and setting data afterwards may not change the check.
    m_list.SetCheck(2, 1);
    m_list.SetCheck(1, 2);
    EXPECT_EQ(0xB0Bu, m_list.GetItemData(1));
    EXPECT_EQ(0u, m_list.GetItemData(2));
    m_list.SetItemData(2, 0xCA5);
    EXPECT_EQ(1, m_list.GetCheck(2));

    // With Alice gone, Bob moves to 0 and Carol to 1, and each takes both its check state and its
    // data along.
    m_list.DeleteString(0);
    EXPECT_EQ(2, m_list.GetCheck(0));
    EXPECT_EQ(0xB0Bu, m_list.GetItemData(0));
    EXPECT_EQ(1, m_list.GetCheck(1));
    EXPECT_EQ(0xCA5u, m_list.GetItemData(1));

    m_list.InsertString(0, _T("Zed"));
    // The new item starts clear instead of taking over the state of Bob, who held this index and
    // moves back to 1.
    EXPECT_EQ(0, m_list.GetCheck(0));
    EXPECT_EQ(2, m_list.GetCheck(1));
    m_list.ResetContent();
    EXPECT_EQ(0, m_list.GetCount());
}

TEST_F(ControlsTest, CheckListWithoutStringsKeepsTheCallersDataAsItsItems)
{
    CCheckListBox list;
    ASSERT_TRUE(list.Create(LBS_OWNERDRAWFIXED, CRect(0, 0, 100, 100), &m_parent, 103));
    // Without LBS_HASSTRINGS the pointer is never read as text: its value is the item. 0x22
    // inserted in front of 0x11 makes the order 0x22, 0x11, 0x33.
    EXPECT_EQ(0, list.AddString((LPCTSTR)0x11));
    EXPECT_EQ(0, list.InsertString(0, (LPCTSTR)0x22));
    EXPECT_EQ(2, list.AddString((LPCTSTR)0x33));
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(0x22u, list.GetItemData(0));
    EXPECT_EQ(0x11u, list.GetItemData(1));
    EXPECT_EQ(0x33u, list.GetItemData(2));
    list.SetCheck(1, 1);
    EXPECT_EQ(1, list.GetCheck(1));
    EXPECT_EQ(0x11u, list.GetItemData(1));
    // The search compares the caller's values and finds 0x11 even though that item has been
    // checked.
    EXPECT_EQ(1, list.FindString(-1, (LPCTSTR)0x11));

    // An insertion the control refuses adds no item.
    EXPECT_EQ(LB_ERR, list.InsertString(10, (LPCTSTR)0x44));
    EXPECT_EQ(3, list.GetCount());
    EXPECT_EQ(LB_ERR, list.FindString(-1, (LPCTSTR)0x44));
}

TEST_F(CheckListTest, DrawsTheBoxThenTheItemWithTheCallersData)
{
    m_list.SetCheck(1, 1);
    CRect rc0, rc1;
    m_list.GetItemRect(0, &rc0);
    m_list.GetItemRect(1, &rc1);
    CDibCanvas canvas(150, 120);
    canvas.Print(m_list);

    // At least one drawing per item; more are allowed, so the test looks for the item's record and
    // not for a fixed place in the vector.
    ASSERT_GE(m_list.m_drawn.size(), 3u);
    auto it = std::find_if(m_list.m_drawn.begin(), m_list.m_drawn.end(),
                           [](const CRecordingCheckList::Drawn& d) { return d.nItem == 1; });
    ASSERT_NE(m_list.m_drawn.end(), it);
    EXPECT_EQ(0xB0Bu, it->dwData);
    EXPECT_GE(it->nLeft, m_list.GetCheckBoxSize().cx);   // the item is drawn right of its box

    // Inside the boxes (frame excluded): a check mark only in the checked item.
    CSize box = m_list.GetCheckBoxSize();
    CRect inner0 = m_list.OnGetCheckPosition(rc0, CRect(CPoint(0, 0), box));
    CRect inner1 = m_list.OnGetCheckPosition(rc1, CRect(CPoint(0, 0), box));
    // Three pixels off each side remove the frame: a 13-pixel box would leave 7 by 7 pixels, dark
    // only where a check mark crosses them.
    inner0.DeflateRect(3, 3);
    inner1.DeflateRect(3, 3);
    EXPECT_EQ(0, canvas.CountDark(inner0));
    EXPECT_GT(canvas.CountDark(inner1), 4);
}

// ---------------------------------------------------------------------------------------------------------------
// Common controls

TEST_F(ControlsTest, ListViewItemsColumnsSelectionAndSort)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 280, 150), &m_parent, 20));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ((DWORD)LVS_EX_FULLROWSELECT, list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(0, list.InsertColumn(0, _T("Subject"), LVCFMT_LEFT, 120));
    EXPECT_EQ(1, list.InsertColumn(1, _T("Due In"), LVCFMT_LEFT, 80));
    EXPECT_EQ(120, list.GetColumnWidth(0));
    list.SetColumnWidth(1, 90);
    EXPECT_EQ(90, list.GetColumnWidth(1));

    const CString strLong(_T('x'), 300);   // longer than the first read buffer
    for (int i = 0; i < 3; ++i)
    {
        CString text;
        text.Format(_T("Item %d"), i);
        ASSERT_EQ(i, list.InsertItem(i, text));
        // Data falls as the row rises (30, 20, 10), so an ascending sort by data has to turn the
        // rows round.
        list.SetItemData(i, (DWORD_PTR)(30 - i * 10));
    }
    list.SetItemText(1, 1, strLong);
    EXPECT_EQ(strLong, list.GetItemText(1, 1));
    EXPECT_EQ(CString(_T("Item 2")), list.GetItemText(2, 0));
    // There is no column 5; reading it gives an empty string and no error.
    EXPECT_TRUE(list.GetItemText(1, 5).IsEmpty());

    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(2u, list.GetSelectedCount());
    std::vector<int> selected;
    // GetNextSelectedItem returns the current item and moves pos on, setting it to NULL after the
    // last one.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos != NULL;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ((std::vector<int>{0, 2}), selected);

    // Sorting by item data reverses the rows.
    list.SortItems([](LPARAM a, LPARAM b, LPARAM) -> int { return (int)(a - b); }, 0);
    EXPECT_EQ(10u, list.GetItemData(0));
    EXPECT_EQ(CString(_T("Item 2")), list.GetItemText(0, 0));
    // The selection belongs to the item and not the row: Item 2 was selected before the sort and
    // still is at row 0.
    EXPECT_EQ((UINT)LVIS_SELECTED, list.GetItemState(0, LVIS_SELECTED));

    // Check boxes are state images 1 (clear) and 2 (checked).
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    EXPECT_TRUE(list.SetCheck(1));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(0));

    // Image lists: the previous one comes back as its framework object.
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 0, 1));
    list.SetImageList(&images, LVSIL_SMALL);
    EXPECT_EQ(images.m_hImageList, list.GetImageList(LVSIL_SMALL)->GetSafeHandle());
    // A list view without LVS_SHAREIMAGELISTS destroys its image lists with itself, so the list is
    // detached here to leave the handle to the images object alone.
    EXPECT_EQ(&images, list.SetImageList(NULL, LVSIL_SMALL));   // the list no longer owns it

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(2, list.GetItemCount());
    EXPECT_TRUE(list.DeleteColumn(1));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(nullptr, list.GetFirstSelectedItemPosition());
}

TEST_F(ControlsTest, DateTimePickerAndMonthCalendarValues)
{
    CDateTimeCtrl picker;
    // DTS_SHOWNONE is what allows the picker to hold no date, which the null value below needs.
    ASSERT_TRUE(picker.Create(DTS_SHORTDATEFORMAT | DTS_SHOWNONE, CRect(0, 0, 150, 24), &m_parent, 30));
    COleDateTime value(2024, 2, 29, 13, 45, 10);
    ASSERT_TRUE(picker.SetTime(value));
    COleDateTime got;
    ASSERT_TRUE(picker.GetTime(got));
    // The format shows only the date, yet the time of day comes back as well.
    EXPECT_EQ(value, got);

    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    ASSERT_TRUE(picker.SetTime(none));
    // Having no date is a successful answer with null status, not a failure; an invalid value, by
    // contrast, is refused by SetTime.
    ASSERT_TRUE(picker.GetTime(got));
    EXPECT_EQ(COleDateTime::null, got.GetStatus());
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(picker.SetTime(invalid));

    COleDateTime lo(2020, 1, 1, 0, 0, 0), hi;
    ASSERT_TRUE(picker.SetRange(&lo, NULL));
    COleDateTime gotLo, gotHi;
    // Only a lower limit was set, so only its flag comes back and the upper value is marked null.
    EXPECT_EQ((DWORD)GDTR_MIN, picker.GetRange(&gotLo, &gotHi));
    EXPECT_EQ(2020, gotLo.GetYear());
    EXPECT_EQ(COleDateTime::null, gotHi.GetStatus());
    // The comma expression makes sure the colour is set before it is read back.
    EXPECT_EQ(RGB(1, 2, 3), (picker.SetMonthCalColor(MCSC_TEXT, RGB(1, 2, 3)), picker.GetMonthCalColor(MCSC_TEXT)));

    CMonthCalCtrl cal;
    ASSERT_TRUE(cal.Create(0, CPoint(0, 30), &m_parent, 31));
    CRect rcMin, rcWnd;
    ASSERT_TRUE(cal.GetMinReqRect(&rcMin));
    cal.GetWindowRect(&rcWnd);
    EXPECT_GT(rcMin.Width(), 0);
    // Created from a point alone, the calendar takes its own minimum size, so the two widths
    // agree.
    EXPECT_EQ(rcMin.Width(), rcWnd.Width());
    ASSERT_TRUE(cal.SetCurSel(COleDateTime(2024, 7, 4, 18, 30, 0)));
    ASSERT_TRUE(cal.GetCurSel(got));
    EXPECT_EQ(COleDateTime(2024, 7, 4, 0, 0, 0), got);   // days only
    int nOld = -1;
    // Days count from Monday as 0, so 6 is Sunday. The old value starts at -1 to show that the
    // call writes it.
    cal.SetFirstDayOfWeek(6, &nOld);
    EXPECT_GE(nOld, 0);
    BOOL bSet = FALSE;
    EXPECT_EQ(6, cal.GetFirstDayOfWeek(&bSet));
    EXPECT_TRUE(bSet);
}

TEST_F(ControlsTest, RangeControlsKeepTheirPositions)
{
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(0, CRect(0, 0, 100, 10), &m_parent, 40));
    progress.SetRange32(-50, 150);
    int lo = 0, hi = 0;
    progress.GetRange(lo, hi);
    EXPECT_EQ(-50, lo);
    EXPECT_EQ(150, hi);
    progress.SetPos(10);
    // The position goes from 10 to 15 here; StepIt then answers 15 and adds the step of 20, giving
    // 35.
    EXPECT_EQ(10, progress.OffsetPos(5));   // answers the previous position
    progress.SetStep(20);
    EXPECT_EQ(15, progress.StepIt());
    EXPECT_EQ(35, progress.GetPos());

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(TBS_HORZ, CRect(0, 20, 150, 50), &m_parent, 41));
    slider.SetRange(0, 24);
    slider.SetPos(30);   // clamped
    EXPECT_EQ(24, slider.GetPos());
    slider.SetPageSize(6);
    slider.SetLineSize(2);
    EXPECT_EQ(6, slider.GetPageSize());
    EXPECT_EQ(2, slider.GetLineSize());

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(UDS_SETBUDDYINT, CRect(0, 60, 20, 80), &m_parent, 42));
    spin.SetRange32(1, 999);
    spin.GetRange32(lo, hi);
    EXPECT_EQ(1, lo);
    EXPECT_EQ(999, hi);
    spin.SetPos32(500);
    EXPECT_EQ(500, spin.GetPos32());
    spin.SetBase(16);
    EXPECT_EQ(16u, spin.GetBase());

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_HORZ, CRect(0, 90, 150, 105), &m_parent, 43));
    SCROLLINFO si = {};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 95;
    bar.SetScrollInfo(&si);
    // The last position that still shows a full page is 99 - 10 + 1 = 90, so the 95 asked for is
    // cut to that.
    EXPECT_EQ(90, bar.GetScrollLimit());
    EXPECT_EQ(90, bar.GetScrollPos());
}

TEST_F(ControlsTest, EditLinesSelectionAndFlags)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(ES_MULTILINE | ES_AUTOVSCROLL, CRect(0, 0, 200, 80), &m_parent, 50));
    edit.SetWindowText(_T("first\r\nsecond line\r\n"));
    EXPECT_EQ(3, edit.GetLineCount());
    EXPECT_EQ(7, edit.LineIndex(1));
    // LineLength takes a character index, not a line number, hence the LineIndex call inside.
    EXPECT_EQ(11, edit.LineLength(edit.LineIndex(1)));

    TCHAR buf[32];
    EXPECT_EQ(11, edit.GetLine(1, buf, 32));
    EXPECT_STREQ(_T("second line"), buf);
    EXPECT_EQ(4, edit.GetLine(1, buf, 4));   // cut to the buffer

    // Characters 7 up to 13 are the word "second", the end being excluded; the TRUE passed to
    // ReplaceSel makes the change undoable.
    edit.SetSel(7, 13);
    int a = 0, b = 0;
    edit.GetSel(a, b);
    EXPECT_EQ(7, a);
    EXPECT_EQ(13, b);
    edit.ReplaceSel(_T("2nd"), TRUE);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(CString(_T("first\r\n2nd line\r\n")), text);
    EXPECT_TRUE(edit.CanUndo());

    edit.SetModify(FALSE);
    EXPECT_FALSE(edit.GetModify());
    edit.SetReadOnly();
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    edit.SetMargins(3, 5);
    // The left margin is in the low word and the right one in the high word.
    EXPECT_EQ(MAKELONG(3, 5), (LONG)edit.GetMargins());
    edit.SetLimitText(100);
    EXPECT_EQ(100u, edit.GetLimitText());
}

TEST_F(ControlsTest, ToolTipToolsByRectangleAndByWindow)
{
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&m_parent, TTS_ALWAYSTIP));
    EXPECT_EQ(&m_parent, tip.GetOwner());

    CRect rcTool(10, 10, 60, 40);
    // A rectangle tool is known by its window and id together, so the later calls must pass the
    // parent and 5 again.
    ASSERT_TRUE(tip.AddTool(&m_parent, _T("Open the event"), rcTool, 5));
    CStatic label;
    ASSERT_TRUE(label.Create(_T("Label"), SS_NOTIFY, CRect(100, 100, 160, 120), &m_parent, 60));
    // Without a rectangle the whole window is the tool and its handle serves as the id, which the
    // flag and uId checks below confirm.
    ASSERT_TRUE(tip.AddTool(&label, _T("A label")));
    EXPECT_EQ(2, tip.GetToolCount());

    CString text;
    tip.GetText(text, &m_parent, 5);
    EXPECT_EQ(CString(_T("Open the event")), text);
    tip.UpdateTipText(_T("Changed"), &m_parent, 5);
    tip.GetText(text, &m_parent, 5);
    EXPECT_EQ(CString(_T("Changed")), text);

    CToolInfo info;
    ASSERT_TRUE(tip.GetToolInfo(info, &label));
    EXPECT_TRUE(info.uFlags & TTF_IDISHWND);
    EXPECT_EQ((UINT_PTR)label.m_hWnd, info.uId);
    EXPECT_EQ(CString(_T("A label")), CString(info.szText));

    TOOLINFO hit = {};
    EXPECT_TRUE(tip.HitTest(&m_parent, CPoint(20, 20), &hit));
    EXPECT_EQ(5u, hit.uId);
    EXPECT_FALSE(tip.HitTest(&m_parent, CPoint(80, 80), &hit));
    // The same point that missed before now hits, so the tool's rectangle was moved rather than a
    // second tool added.
    tip.SetToolRect(&m_parent, 5, CRect(70, 70, 90, 90));
    EXPECT_TRUE(tip.HitTest(&m_parent, CPoint(80, 80), &hit));

    tip.SetMaxTipWidth(200);
    EXPECT_EQ(200, tip.GetMaxTipWidth());
    tip.SetDelayTime(TTDT_INITIAL, 321);
    EXPECT_EQ(321, tip.GetDelayTime(TTDT_INITIAL));
    tip.SetTipBkColor(RGB(10, 20, 30));
    EXPECT_EQ(RGB(10, 20, 30), tip.GetTipBkColor());

    tip.DelTool(&m_parent, 5);
    tip.DelTool(&label);
    EXPECT_EQ(0, tip.GetToolCount());
}

// ---------------------------------------------------------------------------------------------------------------

TEST(WaitCursorTest, ShowsTheHourglassAndRestoresTheCursor)
{
    // System cursors are shared: loading one again gives the same handle, so handles can be
    // compared, and none of them is destroyed.
    HCURSOR hArrow = ::LoadCursor(NULL, IDC_ARROW);
    HCURSOR hWait = ::LoadCursor(NULL, IDC_WAIT);
    HCURSOR hCross = ::LoadCursor(NULL, IDC_CROSS);
    ::SetCursor(hArrow);
    {
        CWaitCursor wait;
        EXPECT_EQ(hWait, ::GetCursor());
        {
            CWaitCursor nested;
            EXPECT_EQ(hWait, ::GetCursor());
        }
        // The inner one ending keeps the hourglass for the outer one.
        EXPECT_EQ(hWait, ::GetCursor());
        ::SetCursor(hCross);   // e.g. a message box changed it
        // Puts the hourglass back without counting as another level, so the end of this block
        // still brings back the arrow.
        wait.Restore();
        EXPECT_EQ(hWait, ::GetCursor());
    }
    // What returns is the cursor from before the outermost object; the cross set in between is not
    // remembered.
    EXPECT_EQ(hArrow, ::GetCursor());
}
} // namespace
