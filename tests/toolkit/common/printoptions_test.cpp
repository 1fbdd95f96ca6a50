// Print options, page header and footer: the specifier language, the column search, the single-text
// layout, the bands a header and a footer take, margins by locale, and the specifier menu.
#include "common/QKVPrintOptions.h"

#include "common/QKVResourceManager.h"
#include "QKVResource.h"
#include "window_test_support.h"

#include <framework/Clock.h>
#include <framework/Controls.h>
#include <framework/Menu.h>
#include <framework/Print.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using wndtest::Dib;

namespace
{
// Turns a CString into a std::wstring, which the test macros can compare with wide literals. The
// conversion compiles only where TCHAR is wchar_t.
std::wstring W(const CString& str)
{
    return std::wstring((LPCTSTR)str);
}

// Gives each test its own print options, a current page of 3 and a fixed clock, so that expanded
// page numbers, dates and times are predictable.
class PrintHeaderFooterTest : public ::testing::Test
{
protected:
    // Created with new but given up through InternalRelease in TearDown, not with delete. The
    // tests use the header and footer they get from it without releasing them.
    CQKVPrintOptions* options = new CQKVPrintOptions;
    CPrintInfo info;

    void SetUp() override
    {
        // The third field of SYSTEMTIME is the day of the week, so 2 means Tuesday and the 5 after
        // it is the day of the month.
        SYSTEMTIME st = {2024, 3, 2, 5, 14, 7, 9, 0};   // Tuesday, 5 March 2024, 14:07:09
        AfxSetClockOverride(&st);
        info.m_nCurPage = 3;
    }
    void TearDown() override
    {
        // The override outlives the fixture unless it is reset, and later tests would then see the
        // fixed time.
        AfxSetClockOverride(nullptr);
        options->InternalRelease();
    }
};
} // namespace

TEST_F(PrintHeaderFooterTest, ExpandsTheSpecifiersOfAPage)
{
    // "&b" splits the format into left, centre and right. Only the first two count, so in
    // "L&bC&bR&bX" the third stays as text in the right part. "&&" is used up as one ampersand, so
    // the "p" of "&&p" is no longer part of a specifier. A maximum page of 0xFFFF means the last
    // page is unknown and prints as "*".
    struct
    {
        const TCHAR* format;
        UINT nMaxPage;
        const TCHAR* title;
        const wchar_t *left, *center, *right;
    } cases[] = {
        {_T("Page &p of &P"), 0xFFFF, NULL, L"Page 3 of *", L"", L""},
        {_T("Page &p of &P"), 12, NULL, L"Page 3 of 12", L"", L""},
        {_T("&&p"), 12, NULL, L"&p", L"", L""},
        {_T("&b&p&b"), 12, NULL, L"", L"3", L""},
        {_T("A\\nB"), 12, NULL, L"A\nB", L"", L""},
        {_T("L&bC"), 12, NULL, L"L", L"C", L""},
        {_T("L&bC&bR&bX"), 12, NULL, L"L", L"C", L"R&bX"},
        {_T("&d|&D|&t|&T"), 12, NULL, L"3/5/2024|Tuesday, March 5, 2024|2:07:09 PM|14:07:09", L"", L""},
        // The title comes after the split and is never expanded; without one "&w" stays.
        {_T("&w&b&d"), 12, _T("Cal&b &d &&"), L"Cal&b &d &&", L"3/5/2024", L""},
        {_T("&w"), 12, NULL, L"&w", L"", L""},
    };
    // One header serves all rows, so FormatTexts must also overwrite texts that become empty: the
    // row after "L&bC&bR&bX" expects no centre and no right text.
    CQKVPrintPageHeaderFooter* pHeader = options->GetPageHeader();
    for (const auto& c : cases)
    {
        pHeader->m_strFormatString = c.format;
        info.SetMaxPage(c.nMaxPage);
        pHeader->FormatTexts(&info, c.title);
        SCOPED_TRACE(testing::Message() << W(c.format));
        EXPECT_EQ(W(pHeader->m_strLeft), c.left);
        EXPECT_EQ(W(pHeader->m_strCenter), c.center);
        EXPECT_EQ(W(pHeader->m_strRight), c.right);
    }

    // Nothing to expand without a format or print information.
    pHeader->m_strFormatString.Empty();
    pHeader->FormatTexts(&info, NULL);
    // "&w" is the left text of the last table row. The call returns without touching the three
    // texts, it does not clear them.
    EXPECT_EQ(W(pHeader->m_strLeft), L"&w");
    pHeader->m_strFormatString = _T("x");
    pHeader->FormatTexts(NULL, NULL);
    EXPECT_EQ(W(pHeader->m_strLeft), L"&w");
    EXPECT_FALSE(pHeader->IsEmpty());
    pHeader->Clear();
    EXPECT_TRUE(pHeader->IsEmpty());
    EXPECT_TRUE(pHeader->m_strFormatString.IsEmpty());
}

// The extents are the widths of the texts on a single line, and each result adds up to the page
// width. In the second case 100, 295 and 505 make 900: the short texts need one line each, and
// 1000 over 505 needs two, the fewest possible as 1000 exceeds the page.
TEST(PrintColumns, TheSearchKeepsTheBlockShortAndTheSplitEven)
{
    struct
    {
        int nWidth;
        int extents[3];
        int widths[3];
    } cases[] = {
        // No split gives every column 300, so three lines each is best and the most even split wins.
        {900, {600, 600, 600}, {295, 295, 310}},
        {900, {100, 100, 1000}, {100, 295, 505}},
        // Too narrow to search: the columns stay 1 pixel wide.
        {1, {50, 50, 50}, {1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        int widths[3] = {0, 0, 0};
        CQKVPrintPageHeaderFooter::SearchColumnWidths(c.nWidth, c.extents, widths);
        EXPECT_EQ(std::vector<int>(widths, widths + 3), std::vector<int>(c.widths, c.widths + 3)) << c.nWidth;
    }
    // Narrow pages (the smallest column would be 0 pixels) still find columns.
    for (int nWidth = 2; nWidth <= 8; nWidth++)
    {
        // The widths start at 0, so a search that stored no split would fail the checks below.
        int extents[3] = {40, 40, 40}, widths[3] = {0, 0, 0};
        CQKVPrintPageHeaderFooter::SearchColumnWidths(nWidth, extents, widths);
        EXPECT_GE(widths[0], 1) << nWidth;
        EXPECT_GE(widths[2], 1) << nWidth;
    }
    // The line count is the extent divided by the width, rounded up: 10 over 4 gives 3. A width of
    // 0 gives 10, the same as a width of 1, so there is no division by zero.
    EXPECT_EQ(CQKVPrintPageHeaderFooter::CountLines(0, 10), 10);
    EXPECT_EQ(CQKVPrintPageHeaderFooter::CountLines(4, 10), 3);
}

TEST_F(PrintHeaderFooterTest, LaysOutOneTextOverTheWholeWidthAndThreeInColumns)
{
    Dib dib(10, 10);
    CQKVPrintPageHeaderFooter* pFooter = options->GetPageFooter();
    CSize szLeft, szCenter, szRight;
    // A text of one space counts as empty, so only the right text is left and it gets the full 300
    // pixels, while the left size is zero.
    int nHeight = pFooter->CalcSingleTextLayout(&dib.dc, 300, _T(" "), _T(""), _T("Right only"), szLeft, szCenter,
                                                szRight);
    EXPECT_GT(nHeight, 5);
    EXPECT_EQ(szRight, CSize(300, nHeight));
    EXPECT_EQ(szLeft, CSize(0, 0));
    // -1 says that this layout does not apply, because two texts are present or, in the next call,
    // none. It must not be taken for a height.
    EXPECT_EQ(pFooter->CalcSingleTextLayout(&dib.dc, 300, _T("L"), _T(""), _T("R"), szLeft, szCenter, szRight), -1);
    EXPECT_EQ(pFooter->CalcSingleTextLayout(&dib.dc, 300, _T(""), _T(""), _T(""), szLeft, szCenter, szRight), -1);

    // Three texts share the width; the block is as high as the tallest column.
    nHeight = pFooter->CalcColumnWidths(&dib.dc, 300, _T("Left words that wrap over several lines of text"),
                                        _T("Centre"), _T("Right"), szLeft, szCenter, szRight);
    EXPECT_EQ(szLeft.cx + szCenter.cx + szRight.cx, 300);
    EXPECT_EQ(nHeight, std::max(szLeft.cy, std::max(szCenter.cy, szRight.cy)));
    EXPECT_GT(szLeft.cy, szCenter.cy);
    // With no DC or no text the column layout returns a height of 0, unlike the -1 of the
    // single-text layout.
    EXPECT_EQ(pFooter->CalcColumnWidths(NULL, 300, _T("L"), _T("C"), _T("R"), szLeft, szCenter, szRight), 0);
    EXPECT_EQ(pFooter->CalcColumnWidths(&dib.dc, 300, _T(""), _T(""), _T(""), szLeft, szCenter, szRight), 0);
}

TEST_F(PrintHeaderFooterTest, HeaderAndFooterTakeTheirBandsOfThePage)
{
    Dib dib(400, 300);
    CQKVPrintPageHeaderFooter* pHeader = options->GetPageHeader();
    CQKVPrintPageHeaderFooter* pFooter = options->GetPageFooter();
    // Two splits in a row leave the centre empty, and the right part becomes the current page,
    // "3".
    pHeader->m_strFormatString = _T("Left&b&b&p");
    pHeader->FormatTexts(&info, NULL);

    CRect rcHeader(0, 0, 400, 300);
    // The rectangle goes in as the page and comes back as the band taken. A header keeps the top
    // and moves the bottom up; a footer keeps the bottom and moves the top down.
    pHeader->Draw(&dib.dc, rcHeader, TRUE);
    EXPECT_EQ(dib.Count(0, 0, 400, 300, wndtest::IsDark), 0);   // measured only
    EXPECT_EQ(rcHeader.top, 0);
    EXPECT_GT(rcHeader.bottom, 3 + 5);
    EXPECT_LT(rcHeader.bottom, 60);

    // The measuring call has shrunk the rectangle to the band, so it is set to the whole page
    // again before drawing.
    rcHeader = CRect(0, 0, 400, 300);
    pHeader->Draw(&dib.dc, rcHeader);
    int nBand = rcHeader.bottom;
    EXPECT_GT(dib.Count(0, 0, 100, nBand, wndtest::IsDark), 0);       // "Left" at the left
    EXPECT_GT(dib.Count(380, 0, 400, nBand, wndtest::IsDark), 0);     // "3" at the right edge
    EXPECT_EQ(dib.Count(150, 0, 250, nBand, wndtest::IsDark), 0);     // no centre
    EXPECT_EQ(dib.Count(0, nBand, 400, 300, wndtest::IsDark), 0);

    // An empty footer takes nothing of the page.
    CRect rcFooter(0, 0, 400, 300);
    pFooter->Draw(&dib.dc, rcFooter);
    EXPECT_EQ(rcFooter, CRect(0, 300, 400, 300));
    // FormatTexts is not called for the footer, so Copy has to bring over the expanded texts for
    // it to reach the same height as the header.
    pFooter->Copy(pHeader);
    rcFooter = CRect(0, 0, 400, 300);
    pFooter->Draw(&dib.dc, rcFooter, TRUE);
    EXPECT_EQ(rcFooter.bottom, 300);
    EXPECT_EQ(rcFooter.Height(), nBand);
}

namespace
{
// Print options of another locale.
class CLocaleOptions : public CQKVPrintOptions
{
public:
    // While the base constructor runs, a virtual call still reaches the base class's GetActiveLCID
    // and m_lcid is not yet set. The locale given here therefore takes effect only after
    // construction.
    explicit CLocaleOptions(LCID lcid) : m_lcid(lcid) {}
    LCID GetActiveLCID() override { return m_lcid; }
    LCID m_lcid;
};

// Sets the user's measurement system for as long as it lives.
class CMeasureScope
{
public:
    // This changes the real setting of the user running the tests, so the old value is read before
    // the new one is written. The destructor puts it back, also when a fatal assertion leaves the
    // test early.
    explicit CMeasureScope(LPCTSTR lpszMeasure)
    {
        ::GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, m_szOld, 4);
        ::SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, lpszMeasure);
    }
    ~CMeasureScope() { ::SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, m_szOld); }

private:
    TCHAR m_szOld[4] = _T("");
};
} // namespace

TEST(PrintMargins, HalfAnInchOrTenMillimetresByTheUsersLocale)
{
    // In inches a margin counts thousandths: 500 is half an inch, 12.7 mm, or 1270 in HIMETRIC
    // units of 0.01 mm. The metric margin of 1000 is already in those units and stays as it is.
    struct
    {
        const TCHAR* measure;
        int nMargin, nHimetric;
        BOOL bInches;
    } cases[] = {{_T("1"), 500, 1270, TRUE}, {_T("0"), 1000, 1000, FALSE}};
    for (const auto& c : cases)
    {
        // The scope has to come before the options, as their constructor picks the margins by this
        // setting.
        CMeasureScope scope(c.measure);
        CQKVPrintOptions* pOptions = new CQKVPrintOptions;
        EXPECT_EQ(pOptions->IsMarginsMeasureInches(), c.bInches);
        EXPECT_EQ(pOptions->m_rcMargins, CRect(c.nMargin, c.nMargin, c.nMargin, c.nMargin));
        EXPECT_EQ(pOptions->GetMarginsHimetric(), CRect(c.nHimetric, c.nHimetric, c.nHimetric, c.nHimetric));
        EXPECT_FALSE(pOptions->m_bBlackWhitePrinting);
        pOptions->InternalRelease();
    }

    // A derived locale decides the units of the margins, though construction used the user's.
    CMeasureScope scope(_T("1"));
    CLocaleOptions* pGerman = new CLocaleOptions(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT));
    EXPECT_EQ(pGerman->m_rcMargins.left, 500);
    EXPECT_FALSE(pGerman->IsMarginsMeasureInches());
    // The stored 500 is now read as metric and passes through unchanged, where inches would give
    // 1270.
    EXPECT_EQ(pGerman->GetMarginsHimetric().left, 500);
    pGerman->InternalRelease();

    // Logical units of a DC: half an inch is 48 pixels at 96 per inch.
    CQKVPrintOptions* pOptions = new CQKVPrintOptions;
    Dib dib(10, 10);
    int nDpi = dib.dc.GetDeviceCaps(LOGPIXELSX);
    // The scope above still says inches, so these options hold 500. With metric margins of 10 mm
    // the result would not be half the resolution.
    EXPECT_EQ(pOptions->GetMarginsLP(&dib.dc).left, nDpi / 2);
    EXPECT_EQ(pOptions->GetMarginsLP(NULL), CRect(0, 0, 0, 0));
    pOptions->InternalRelease();
}

TEST(PrintMenu, TheSpecifierMenuHasItsItems)
{
    CMenu menu;
    ASSERT_TRUE(QKVGetResourceManager()->LoadMenu(&menu, QKV_IDR_PRINT_HEADERFOOTER));
    CMenu* pPopup = menu.GetSubMenu(0);
    ASSERT_NE(pPopup, nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < (int)pPopup->GetMenuItemCount(); i++)
        ids.push_back(pPopup->GetMenuItemID(i));
    // GetMenuItemID gives 0 for a separator, so the list fixes the grouping of the items as well
    // as their order.
    EXPECT_EQ(ids, (std::vector<UINT>{101, 102, 0, 103, 104, 0, 105, 106, 0, 108, 0, 109, 110, 111}));
    CString str;
    pPopup->GetMenuString(110, str, MF_BYCOMMAND);
    // This is the raw menu text. On screen each "&&" shows as one ampersand, so the item reads "&&
    // Ampersand (&)".
    EXPECT_EQ(W(str), L"&&&&  Ampersand (&&)");
    pPopup->GetMenuString(111, str, MF_BYCOMMAND);
    EXPECT_EQ(W(str), L"\\n   New Line");
}

namespace
{
// A timer callback gets no data of the caller's, so the keys are handed over in this global.
std::vector<WPARAM> g_keys;

// Presses keys in the menu once its loop runs.
void CALLBACK PressKeys(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD)
{
    ::KillTimer(hWnd, nIDEvent);
    // The keys are posted so that the menu's own message loop picks them up in order. Sent
    // messages would go straight to the window procedure and pass the menu by.
    for (WPARAM key : g_keys)
        ::PostMessage(hWnd, WM_KEYDOWN, key, 0);
}
} // namespace

TEST(PrintMenu, TheChosenSpecifierGoesToTheCaret)
{
    CWnd parent;
    ASSERT_TRUE(wndtest::CreateShownPopup(&parent, CRect(100, 100, 400, 200)));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(5, 5, 200, 25), &parent, 1));
    CButton button;
    ASSERT_TRUE(button.Create(_T(">"), WS_CHILD | WS_VISIBLE, CRect(205, 5, 230, 25), &parent, 2));

    struct
    {
        std::vector<WPARAM> keys;
        const wchar_t* expected;
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, L"Page &d of"},   // the first item
        {{VK_UP, VK_RETURN}, L"Page \\n of"},    // the last item
        {{VK_ESCAPE}, L"Page  of"},             // cancelled: nothing
    };
    for (const auto& c : cases)
    {
        edit.SetWindowText(_T("Page  of"));
        // Position 5 lies between the two spaces of "Page  of", so an insertion there gives "Page
        // &d of".
        edit.SetSel(5, 5);
        // The keys and the timer must be ready before the menu is shown, because the call returns
        // only once the menu has closed.
        g_keys = c.keys;
        ::SetTimer(parent.m_hWnd, 77, 20, PressKeys);
        ShowHeaderFooterFormatMenu(&parent, &edit, &button);
        CString str;
        edit.GetWindowText(str);
        EXPECT_EQ(W(str), c.expected);
        // Only the cancelled case has a single key. SetWindowText resets the undo state, so an
        // undo that is available here comes from the insertion.
        EXPECT_EQ(edit.CanUndo() != FALSE, c.keys.size() > 1);   // an insertion can be undone
        wndtest::Pump(20);
    }
    // Without all three windows nothing is shown.
    ShowHeaderFooterFormatMenu(&parent, NULL, &button);
    // Destroying the parent also destroys the edit and button windows, before their objects go out
    // of scope.
    parent.DestroyWindow();
}
