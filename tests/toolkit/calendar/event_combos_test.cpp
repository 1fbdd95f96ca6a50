// The label and category lists of the event dialog: item heights, the label that is not listed, the
// category check list driven by the keyboard in its own dropped list, and the closed field's squares.
#include "calendar_view_support.h"

#include "calendar/dialogs/QKVCalendarEventComboBoxes.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "common/QKVColorManager.h"

using namespace calendar_test;

namespace
{
class EventCombos : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pHost = new CHostWindow(300, 200); }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }

    EventCombos()
    {
        m_provider.Open();
        const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE |
                              CBS_HASSTRINGS;
        m_label.Create(dwStyle, CRect(0, 0, 140, 200), s_pHost, 1);
        m_first.Create(dwStyle, CRect(150, 0, 290, 200), s_pHost, 2);
        m_second.Create(dwStyle, CRect(150, 40, 290, 240), s_pHost, 3);
    }
    CQKVCalendarEventCategories* Categories() { return m_provider.GetEventCategories(); }
    UINT CategoryID(int i) { return Categories()->GetAt(i)->GetID(); }

    // One host for the suite: a shown top-level window is slow to destroy under Wine.
    static inline CHostWindow* s_pHost = NULL;
    CQKVCalendarMemoryDataProvider m_provider;
    CQKVCalendarEventLabelComboBox m_label;
    CQKVCalendarEventCategoryComboBox m_first;
    CQKVCalendarEventCategoryComboBox m_second;
};

void Fill(CQKVCalendarEventCategoryIDs& ar, std::vector<UINT> ids)
{
    ar.RemoveAll();
    for (UINT id : ids)
        ar.Add(id);
}
} // namespace

TEST_F(EventCombos, ItemHeightsFollowTheScrollThumb)
{
    int nThumb = ::GetSystemMetrics(SM_CYVTHUMB) - ::GetSystemMetrics(SM_CYEDGE);
    struct CASE
    {
        CComboBox* pCombo;
        int nHeight;
    } cases[] = {{&m_label, nThumb}, {&m_first, nThumb + 4}};
    for (const CASE& c : cases)
    {
        MEASUREITEMSTRUCT mis = {};
        mis.itemWidth = 99;
        c.pCombo->MeasureItem(&mis);
        EXPECT_EQ((UINT)c.nHeight, mis.itemHeight);
        EXPECT_EQ(0u, mis.itemWidth);
    }
}

TEST_F(EventCombos, ALabelThatIsNotListedLeavesNothingSelected)
{
    CQKVCalendarEventLabels* pLabels = m_provider.GetLabelList();
    m_label.Init(pLabels);
    ASSERT_EQ(pLabels->GetCount(), m_label.GetCount());
    m_label.SetSelectedLabel(pLabels->GetAt(4)->m_nLabelID);
    EXPECT_EQ(4, m_label.GetCurSel());
    EXPECT_EQ(pLabels->GetAt(4)->m_nLabelID, m_label.GetSelectedLabelID());
    m_label.SetSelectedLabel(777);
    EXPECT_EQ(CB_ERR, m_label.GetCurSel());
    EXPECT_EQ(9060, m_label.GetSelectedLabelID());
    m_label.Init(NULL);
    EXPECT_EQ(0, m_label.GetCount());
}

// A label item: the fill and text of its state, then its colour square (grey when disabled) in a frame, and
// its name beside it; nothing at all for no item or a label the provider does not have.
TEST_F(EventCombos, ALabelItemShowsItsColourSquareAndNameInItsState)
{
    CQKVCalendarEventLabels* pLabels = m_provider.GetLabelList();
    m_label.Init(pLabels);
    CQKVCalendarEventLabel* pLabel = pLabels->GetAt(1);
    CQKVColorManager* pColors = QKVGetColorManager();
    const struct
    {
        const char* lpszState;
        UINT uState;
        int nFill, nText, nFrame;
        BOOL bLabelColour;   // else the square is button face
    } cases[] = {
        {"normal", 0, COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_WINDOWTEXT, TRUE},
        {"selected", ODS_SELECTED, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_WINDOWTEXT, TRUE},
        {"disabled", ODS_DISABLED, COLOR_BTNFACE, COLOR_GRAYTEXT, COLOR_GRAYTEXT, FALSE},
    };
    const int cx = 160, cy = 18;
    auto Draw = [&](CDib& dib, UINT uItem, DWORD_PTR dwData, UINT uState) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = uItem;
        dis.itemData = dwData;
        dis.itemState = uState;
        dis.hDC = dib.DC()->GetSafeHdc();
        dis.rcItem = CRect(0, 0, cx, cy);
        m_label.DrawItem(&dis);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lpszState);
        CDib dib(cx, cy, RGB(1, 2, 3));
        Draw(dib, 1, (DWORD_PTR)pLabel->m_nLabelID, c.uState);
        dib.Save("label_item");
        // The square: the item shrunk by 2, as wide as high, at the left.
        const CRect rcSquare(2, 2, cy - 2, cy - 2);
        EXPECT_EQ(pColors->GetColor(c.nFill), dib.Pixel(cx - 1, cy / 2));
        EXPECT_EQ(pColors->GetColor(c.nFrame), dib.Pixel(rcSquare.left, rcSquare.top + 3));
        EXPECT_EQ(pColors->GetColor(c.nFrame), dib.Pixel(rcSquare.right - 1, rcSquare.bottom - 3));
        EXPECT_EQ(c.bLabelColour ? pLabel->m_clrColor : pColors->GetColor(COLOR_BTNFACE),
                  dib.Pixel(rcSquare.CenterPoint().x, rcSquare.CenterPoint().y));
        EXPECT_GT(dib.Count(CRect(rcSquare.right + 4, 0, cx, cy), pColors->GetColor(c.nText)), 20) << "the name";
    }
    const struct
    {
        UINT uItem;
        DWORD_PTR dwData;
    } nothing[] = {{(UINT)-1, (DWORD_PTR)pLabel->m_nLabelID}, {1, 777}};
    for (const auto& n : nothing)
    {
        CDib dib(cx, cy, RGB(1, 2, 3));
        Draw(dib, n.uItem, n.dwData, ODS_SELECTED);
        EXPECT_EQ(cx * cy, dib.Count(CRect(0, 0, cx, cy), RGB(1, 2, 3))) << n.uItem;
    }
}

TEST_F(EventCombos, CheckedCategoriesReportAChangeOfCountOrOrder)
{
    CQKVCalendarEventCategoryIDs checked;
    Fill(checked, {CategoryID(0), CategoryID(1)});
    EXPECT_FALSE(m_first.Init(NULL, &checked));
    EXPECT_FALSE(m_first.Init(Categories(), NULL));
    ASSERT_TRUE(m_first.Init(Categories(), &checked));
    EXPECT_EQ(Categories()->GetCount(), m_first.GetCount());

    struct CASE
    {
        std::vector<UINT> given;
        BOOL bChanged;
    } cases[] = {
        {{CategoryID(0), CategoryID(1)}, FALSE},
        {{CategoryID(1), CategoryID(0)}, TRUE},
        {{CategoryID(0)}, TRUE},
        {{}, TRUE},
    };
    for (const CASE& c : cases)
    {
        CQKVCalendarEventCategoryIDs given;
        Fill(given, c.given);
        BOOL bChanged = FALSE;
        m_first.GetCheckedCategories(&given, &bChanged);
        EXPECT_EQ(c.bChanged, bChanged);
        ASSERT_EQ(2, given.GetCount());
        EXPECT_EQ(CategoryID(0), given.GetAt(0));
    }

    // Toggling works only while the list is dropped; twice gives the same set, here in a new order.
    m_first.ToggleCategory(0);
    CQKVCalendarEventCategoryIDs now;
    m_first.GetCheckedCategories(&now);
    EXPECT_EQ(2, now.GetCount()) << "closed: nothing toggles";
    m_first.ShowDropDown(TRUE);
    ASSERT_TRUE(m_first.GetDroppedState());
    struct TOGGLE
    {
        int nIndex;
        BOOL bChanged;
        UINT uFront;
    } toggles[] = {
        {0, FALSE, CategoryID(0)},   // out and back in front: the same order
        {1, TRUE, CategoryID(1)},    // the second comes back in front
    };
    for (const TOGGLE& t : toggles)
    {
        m_first.ToggleCategory(t.nIndex);
        m_first.ToggleCategory(t.nIndex);
        BOOL bChanged = FALSE;
        CQKVCalendarEventCategoryIDs before;
        Fill(before, {CategoryID(0), CategoryID(1)});
        m_first.GetCheckedCategories(&before, &bChanged);
        EXPECT_EQ(t.bChanged, bChanged) << t.nIndex;
        ASSERT_EQ(2, before.GetCount());
        EXPECT_EQ(t.uFront, before.GetAt(0));
    }
    m_first.ShowDropDown(FALSE);
}

TEST_F(EventCombos, SpaceTogglesTheItemOfThisBoxsOwnListAndEnterAfterItCloses)
{
    CQKVCalendarEventCategoryIDs none;
    ASSERT_TRUE(m_first.Init(Categories(), &none));
    ASSERT_TRUE(m_second.Init(Categories(), &none));
    EXPECT_EQ(-1, m_second.GetDropDownCurSel()) << "closed";

    // Both lists exist; the first box's list has another item current than the second's.
    ::SendMessage(m_first.GetDropDownListWnd(), LB_SETCURSEL, 1, 0);
    m_second.ShowDropDown(TRUE);
    ASSERT_NE(m_first.GetDropDownListWnd(), m_second.GetDropDownListWnd());
    ::SendMessage(m_second.GetDropDownListWnd(), LB_SETCURSEL, 3, 0);
    EXPECT_EQ(3, m_second.GetDropDownCurSel());

    m_second.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    CQKVCalendarEventCategoryIDs ids;
    m_second.GetCheckedCategories(&ids);
    ASSERT_EQ(1, ids.GetCount());
    EXPECT_EQ(CategoryID(3), ids.GetAt(0));
    EXPECT_TRUE(m_second.GetDroppedState()) << "space keeps the list open";

    m_second.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    m_second.GetCheckedCategories(&ids);
    EXPECT_EQ(0, ids.GetCount());
    m_second.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(m_second.GetDroppedState()) << "Enter right after space closes";
    m_first.GetCheckedCategories(&ids);
    EXPECT_EQ(0, ids.GetCount()) << "the other box is untouched";

    // A click in the dropped list ends the selection with OK: the clicked category toggles, reflected
    // to the box from its parent's notification.
    m_second.ShowDropDown(TRUE);
    EXPECT_EQ(CB_ERR, m_second.GetCurSel()) << "dropping the list clears the selection";
    m_second.SetCurSel(2);
    s_pHost->SendMessage(WM_COMMAND, MAKEWPARAM(3, CBN_SELENDOK), (LPARAM)m_second.GetSafeHwnd());
    m_second.GetCheckedCategories(&ids);
    ASSERT_EQ(1, ids.GetCount());
    EXPECT_EQ(CategoryID(2), ids.GetAt(0));
    m_second.ShowDropDown(FALSE);
}

TEST_F(EventCombos, ClicksInTheDroppedListToggleAndKeepItOpenUntilEscape)
{
    CQKVCalendarEventCategoryIDs none;
    ASSERT_TRUE(m_second.Init(Categories(), &none));
    m_second.SendMessage(WM_KEYDOWN, VK_F4, 0);   // dropped as a user drops it
    ASSERT_TRUE(m_second.GetDroppedState());
    HWND hList = m_second.GetDropDownListWnd();
    auto Click = [&](int nIndex) {
        CRect rcItem;
        ::SendMessage(hList, LB_GETITEMRECT, nIndex, (LPARAM)&rcItem);
        LPARAM lParam = MAKELPARAM(rcItem.left + 5, rcItem.CenterPoint().y);
        ::SendMessage(hList, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        ::SendMessage(hList, WM_LBUTTONUP, 0, lParam);
    };
    Click(1);
    Click(3);
    EXPECT_TRUE(m_second.GetDroppedState()) << "still dropped after two clicks";
    CQKVCalendarEventCategoryIDs ids;
    m_second.GetCheckedCategories(&ids);
    ASSERT_EQ(2, ids.GetCount());
    EXPECT_EQ(CategoryID(3), ids.GetAt(0));
    EXPECT_EQ(CategoryID(1), ids.GetAt(1));

    m_second.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(m_second.GetDroppedState());
    m_second.GetCheckedCategories(&ids);
    EXPECT_EQ(2, ids.GetCount()) << "Escape keeps the toggles";

    // Enter after a click closes without toggling once more; a click outside closes too.
    m_second.SendMessage(WM_KEYDOWN, VK_F4, 0);
    Click(3);
    m_second.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(m_second.GetDroppedState());
    m_second.GetCheckedCategories(&ids);
    ASSERT_EQ(1, ids.GetCount());
    EXPECT_EQ(CategoryID(1), ids.GetAt(0));
    m_second.SendMessage(WM_KEYDOWN, VK_F4, 0);
    Click(0);
    CRect rcList;
    ::GetClientRect(hList, &rcList);
    LPARAM lOutside = MAKELPARAM(rcList.right + 40, rcList.bottom + 40);
    ::SendMessage(hList, WM_LBUTTONDOWN, MK_LBUTTON, lOutside);
    ::SendMessage(hList, WM_LBUTTONUP, 0, lOutside);
    EXPECT_FALSE(m_second.GetDroppedState());
    m_second.GetCheckedCategories(&ids);
    EXPECT_EQ(2, ids.GetCount());
}

TEST_F(EventCombos, TheClosedFieldDrawsASquarePerCheckedCategoryThatStillExists)
{
    CQKVCalendarEventCategoryIDs checked;
    Fill(checked, {CategoryID(0), 4242, CategoryID(1)});
    ASSERT_TRUE(m_first.Init(Categories(), &checked));
    const int cy = 20;
    CDib dib(120, cy, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = (UINT)-1;
    dis.itemState = ODS_COMBOBOXEDIT;
    dis.hDC = dib.DC()->GetSafeHdc();
    dis.rcItem = CRect(0, 0, 120, cy);
    m_first.DrawItem(&dis);
    dib.Save("category_field");

    COLORREF clrWindow = QKVGetColorManager()->GetColor(COLOR_WINDOW);
    // Squares of side cy - 4 at 2 + k * (cy - 2): two of them, the unknown id leaves no gap, and the names
    // begin 4 pixels after the last one.
    for (int k = 0; k < 2; k++)
        EXPECT_NE(clrWindow, dib.Pixel(2 + k * (cy - 2) + (cy - 4) / 2, 2 + (cy - 4) / 2)) << k;
    for (int y = 0; y < cy; y++)
        EXPECT_EQ(clrWindow, dib.Pixel(2 * (cy - 2) + 1, y)) << y;
    EXPECT_EQ(clrWindow, dib.Pixel(119, 10)) << "the field is filled";
}

// The category names are drawn, in a colour that stands out from the fill, in every state of the closed
// field and of the dropped list's items.
TEST_F(EventCombos, CategoryNamesAreReadableInEveryState)
{
    CQKVCalendarEventCategoryIDs checked;
    Fill(checked, {CategoryID(2)});
    ASSERT_TRUE(m_first.Init(Categories(), &checked));
    CQKVColorManager* pColors = QKVGetColorManager();
    const struct
    {
        const char* lpszState;
        int nItem;   // -1 the closed field
        UINT uState;
        int nText, nFill;
    } cases[] = {
        {"closed", -1, ODS_COMBOBOXEDIT, COLOR_WINDOWTEXT, COLOR_WINDOW},
        {"closed, focused", -1, ODS_COMBOBOXEDIT | ODS_FOCUS, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
        {"closed, disabled", -1, ODS_COMBOBOXEDIT | ODS_DISABLED, COLOR_GRAYTEXT, COLOR_BTNFACE},
        {"item", 0, 0, COLOR_WINDOWTEXT, COLOR_WINDOW},
        {"item, checked", 2, 0, COLOR_BTNTEXT, COLOR_BTNFACE},
        {"item, selected", 0, ODS_SELECTED, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
        {"item, checked and focused", 2, ODS_SELECTED | ODS_FOCUS, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
    };
    auto brightness = [](COLORREF clr) { return GetRValue(clr) * 299 + GetGValue(clr) * 587 + GetBValue(clr) * 114; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lpszState);
        const COLORREF clrText = pColors->GetColor(c.nText), clrFill = pColors->GetColor(c.nFill);
        EXPECT_GT(std::abs(brightness(clrText) - brightness(clrFill)), 60000) << "too little contrast";
        const int cx = 160, cy = 20;
        CDib dib(cx, cy, RGB(1, 2, 3));
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = (UINT)c.nItem;
        dis.itemData = c.nItem < 0 ? 0 : (ULONG_PTR)m_first.GetItemDataPtr(c.nItem);
        dis.itemState = c.uState;
        dis.hDC = dib.DC()->GetSafeHdc();
        dis.rcItem = CRect(0, 0, cx, cy);
        m_first.DrawItem(&dis);
        if (c.nItem < 0)
        {
            // The closed field shows the checked categories' squares only: right of the last one (one checked,
            // so from 2 + (cy - 2)), inside the focus rectangle's edge, nothing but the state's fill.
            const CRect rcRight(2 + (cy - 2), 1, cx - 1, cy - 1);
            EXPECT_EQ(0, dib.Count(rcRight, clrText)) << "a name drawn in the closed field";
            EXPECT_EQ(rcRight.Width() * rcRight.Height(), dib.Count(rcRight, clrFill));
            continue;
        }
        // Right of the square, the name in the text colour; the rest of the field in the fill.
        const CRect rcText(cy, 2, cx - 2, cy - 2);
        EXPECT_GT(dib.Count(rcText, clrText), 20) << "no name drawn in the text colour";
        EXPECT_GT(dib.Count(rcText, clrFill), rcText.Width() * rcText.Height() / 2);
    }
}
