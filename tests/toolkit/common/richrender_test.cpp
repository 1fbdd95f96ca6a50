// Rich-text renderer and the rich-text tooltip: RTF and brace-led plain text, measuring for a width, and the
// tip's size.
#include "common/QKVRichRender.h"
#include "common/QKVToolTipContextToolTip.h"

#include "window_test_support.h"

#include <gtest/gtest.h>

#include <string>

using wndtest::Dib;

namespace
{
// Reads the text back through the text services, which hand out a BSTR that the caller must free.
// Rich edit text can end in a paragraph mark that was never set, so trailing CR and LF are cut; a
// trailing line break in a test string would vanish too.
std::wstring TextOf(CQKVRichRender& renderer)
{
    BSTR bstr = NULL;
    renderer.GetTextServices()->TxGetText(&bstr);
    // bstr stays NULL if the call yields no string, and a std::wstring must not be built from a
    // null pointer.
    std::wstring str(bstr ? bstr : L"");
    ::SysFreeString(bstr);
    while (!str.empty() && (str.back() == L'\r' || str.back() == L'\n'))
        str.pop_back();
    return str;
}
} // namespace

TEST(RichRender, DrawsRtfWithItsFormatting)
{
    CQKVRichRender renderer;
    ASSERT_TRUE(renderer.HasTextServices());
    EXPECT_GT(renderer.SetText(L"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 Red \\u233? words}"), 0);
    EXPECT_EQ(TextOf(renderer), L"Red \u00E9 words");

    Dib dib(200, 40);
    renderer.Draw(&dib.dc, CRect(0, 0, 200, 40));
    // The limits keep solid strokes and drop faint antialiased edges: red blended half with white
    // is about (255, 128, 128), whose green is over 90.
    int nRed = dib.Count(0, 0, 200, 40, [](COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) < 90; });
    EXPECT_GT(nRed, 20);
    EXPECT_EQ(dib.Count(0, 0, 200, 40, [](COLORREF c) { return c == RGB(0, 0, 0); }), 0);
}

TEST(RichRender, ReadsABraceLedTextThatIsNotRtfAsPlainText)
{
    // One renderer serves all the cases, so each SetText must replace the text before it.
    CQKVRichRender renderer;
    ASSERT_TRUE(renderer.HasTextServices());
    struct
    {
        const wchar_t* text;
    } cases[] = {{L"{not rtf"}, {L"{braces} and text"}, {L"plain \u00E9t\u00E9 text"}};
    for (const auto& c : cases)
    {
        LRESULT nRead = renderer.SetText(c.text);
        // The return value is only printed on failure; the text read back decides.
        EXPECT_EQ(TextOf(renderer), c.text) << nRead;
    }
    // The last case left text behind, so this also checks that an empty string clears it.
    EXPECT_EQ(renderer.SetText(L""), 0);
    EXPECT_EQ(TextOf(renderer), L"");
    EXPECT_EQ(renderer.SetText(NULL), 0);
}

TEST(RichRender, MeasuresASentenceForAWidth)
{
    CQKVRichRender renderer;
    ASSERT_TRUE(renderer.HasTextServices());
    // The bitmap only lends its device context for measuring; the width limit is passed
    // separately, so 10 by 10 is enough.
    Dib dib(10, 10);
    renderer.SetText(L"Word");
    CSize szWord = renderer.GetTextExtent(&dib.dc, 200);
    EXPECT_GT(szWord.cx, 5);
    EXPECT_LT(szWord.cx, 100);
    EXPECT_GT(szWord.cy, 5);

    renderer.SetText(L"A long sentence that will certainly not fit on a single line of two hundred pixels wide.");
    CSize szSentence = renderer.GetTextExtent(&dib.dc, 200);
    EXPECT_LE(szSentence.cx, 200);
    EXPECT_GT(szSentence.cx, 100);
    // The single word gives the height of one line, so twice that means the sentence wrapped.
    EXPECT_GE(szSentence.cy, 2 * szWord.cy);
    // Nothing was painted while measuring.
    EXPECT_EQ(dib.Count(0, 0, 10, 10, [](COLORREF c) { return c != RGB(255, 255, 255); }), 0);
}

// A tip is sized from the measure and the text is drawn into it: laid out at the measured width the text must
// not wrap once more (its last line would be cut off), and two pixels narrower it must wrap (the width is tight).
TEST(RichRender, TextLaidOutAtItsMeasuredWidthKeepsItsHeight)
{
    CQKVRichRender renderer;
    ASSERT_TRUE(renderer.HasTextServices());
    const wchar_t* pszSentence =
        L"A long sentence that will certainly not fit on a single line of two hundred pixels wide.";
    struct
    {
        const wchar_t* text;
        int nMaxWidth;
    } cases[] = {{pszSentence, 200}, {pszSentence, 120}, {pszSentence, 80}, {L"Word", 200}, {L"Two words", 40},
                 {L"{\\rtf1 Some {\\b bold} text that is long enough to wrap}", 150}};
    for (const auto& c : cases)
    {
        renderer.SetText(c.text);
        Dib dibMeasure(10, 10);
        CSize sz = renderer.GetTextExtent(&dibMeasure.dc, c.nMaxWidth);
        SCOPED_TRACE(testing::Message() << c.nMaxWidth << " " << sz.cx << "x" << sz.cy);
        ASSERT_GT(sz.cy, 0);
        // One pixel of slack: a limit of 200 accepts a width up to 201.
        EXPECT_LE(sz.cx, c.nMaxWidth + 1);

        // The 40 spare rows catch a line that wraps once more; in a bitmap of the measured height
        // it would be clipped unseen.
        Dib dib(sz.cx, sz.cy + 40);
        renderer.Draw(&dib.dc, CRect(0, 0, sz.cx, sz.cy + 40));
        EXPECT_GT(dib.Count(0, 0, sz.cx, sz.cy, wndtest::IsDark), 0);
        EXPECT_EQ(dib.Count(0, sz.cy, sz.cx, sz.cy + 40, wndtest::IsDark), 0);
        // For the single word there is no space to wrap at, so the extra line must come from a
        // break inside the word.
        EXPECT_GT(renderer.GetTextExtent(&dibMeasure.dc, sz.cx - 2).cy, sz.cy);
    }
}

TEST(RichRender, TheRichTextTipMeasuresItsTextInsideTheMargins)
{
    CWnd owner;
    ASSERT_TRUE(wndtest::CreateShownPopup(&owner, CRect(0, 0, 50, 50)));
    CQKVToolTipContext context;
    context.SetMaxTipWidth(300);
    CRect rcMargin(2, 2, 2, 2);
    context.SetMargin(&rcMargin);
    CQKVToolTipContext::CRichEditToolTip tip(&context);
    ASSERT_TRUE(tip.Create(&owner, TTS_NOPREFIX));
    TOOLINFO ti = {};
    // This size leaves out the trailing lpReserved field, which older common controls do not
    // accept in cbSize.
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = owner.m_hWnd;
    ti.uId = 1;
    ti.lpszText = (LPTSTR)_T("");
    tip.SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
    // A tool is identified by its window and id together, so the second one on the same window
    // needs another id.
    ti.uId = 2;
    ti.lpszText = (LPTSTR)_T("{\\rtf1 Some {\\b bold} text}");
    tip.SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);

    // Empty text measures as nothing at all, without even the margins.
    EXPECT_EQ(tip.CalcToolSize(tip.GetTool(0)), CSize(0, 0));
    CSize sz = tip.CalcToolSize(tip.GetTool(1));
    // The margins take 2 + 3 pixels on each side, 10 in each direction; the rest is the least
    // expected of the text.
    EXPECT_GT(sz.cx, 10 + 20);
    EXPECT_LE(sz.cx, 300);
    EXPECT_GT(sz.cy, 10 + 5);

    Dib dib(sz.cx, sz.cy);
    tip.DrawToolEntry(&dib.dc, tip.GetTool(1), CRect(0, 0, sz.cx, sz.cy));
    // Text inside the margins (2 + 3) only.
    EXPECT_GT(dib.Count(5, 5, sz.cx - 5, sz.cy - 5, wndtest::IsDark), 0);
    EXPECT_EQ(dib.Count(0, 0, sz.cx, 5, wndtest::IsDark), 0);
    EXPECT_EQ(dib.Count(0, 0, 5, sz.cy, wndtest::IsDark), 0);
    tip.DestroyWindow();
    owner.DestroyWindow();
}
