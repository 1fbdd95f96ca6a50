// Text elements and the text block: fonts from the text properties, the inline walk, hyperlink clicks,
// line building (wrapping, trimming, blanks at wrapped line starts), alignment and justification,
// baselines, the line cache, and drawing (decorations, fills, clip) checked in pixels. Widths are
// compared with widths measured on the same DC, never with fixed numbers.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_test_support.h"

#include <string>
#include <vector>

namespace
{
typedef CQKVMarkupTextBlock::CLine CLine;
typedef CQKVMarkupTextBlock::CLinePiece CLinePiece;

std::wstring PieceText(const CLinePiece* p)
{
    if (!p->pInline->IsKindOf(CQKVMarkupRun::GetMarkupType()) || p->nStart == 0 || p->nStart == -1)
        return L"";
    return std::wstring((LPCWSTR)p->nStart, (size_t)(p->nEnd - p->nStart) / sizeof(WCHAR));
}

// Each line's text, its pieces separated by "|".
std::vector<std::wstring> LinesOf(const CQKVMarkupTextBlock* pTextBlock)
{
    std::vector<std::wstring> lines;
    for (const CLine* pLine = pTextBlock->GetFirstLine(); pLine; pLine = pLine->pNext)
    {
        std::wstring str;
        for (const CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
            str += (p == pLine->pFirstPiece ? L"" : L"|") + PieceText(p);
        lines.push_back(str);
    }
    return lines;
}

const CLine* LineAt(const CQKVMarkupTextBlock* pTextBlock, int nIndex)
{
    const CLine* pLine = pTextBlock->GetFirstLine();
    while (pLine && nIndex-- > 0)
        pLine = pLine->pNext;
    return pLine;
}

// The width of a text in the context's default font, which runs without font properties use.
int Width(CMarkupFixture& f, LPCWSTR lpszText)
{
    LOGFONTW lf = f.Context()->GetDefaultFont();
    CMarkupRef<CQKVMarkupFont> font(f.Context()->GetFont(&lf));
    CQKVMarkupDrawingContext dc;
    dc.SetFont(font);
    return dc.GetTextExtent(lpszText, (int)wcslen(lpszText)).cx;
}

CQKVMarkupRun* FirstRun(CQKVMarkupTextBlock* pTextBlock)
{
    return static_cast<CQKVMarkupRun*>(pTextBlock->GetInlines()->GetInline(0)->GetFirstInline());
}

void SetText(CQKVMarkupTextBlock* pTextBlock, LPCWSTR lpszText)
{
    pTextBlock->SetValue(CQKVMarkupTextBlock::m_pTextProperty, CQKVMarkupString::CreateValue(lpszText));
}

class CClickCounter : public CQKVMarkupDelegate
{
public:
    CClickCounter() : m_nClicks(0) {}
    void Invoke(CQKVMarkupObject*, CQKVMarkupRoutedEventArgs*) override { m_nClicks++; }
    int m_nClicks;
};

// Draws the root at (0, 0) in a DIB of the given size filled white.
void Draw(CQKVMarkupUIElement* pRoot, wndtest::Dib& dib)
{
    RECT rc = {0, 0, dib.cx, dib.cy};
    QKVMarkupRenderElement(pRoot, dib.dc, &rc);
}
} // namespace

TEST(MarkupTextElements, FontsComeFromTheTextProperties)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock FontSize='17'><Italic><Bold>bi<Run FontWeight='Light'>light</Run></Bold></Italic>"
        "<Run FontFamily='0123456789012345678901234567890123456789'>long</Run>"
        "<Run Name='greek'>g</Run></TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL) << f.Error();
    CQKVMarkupRun* pBoldItalic = FirstRun(pTextBlock);
    CQKVMarkupRun* pLight = static_cast<CQKVMarkupRun*>(pBoldItalic->GetNextInline());
    CQKVMarkupRun* pLong = static_cast<CQKVMarkupRun*>(pLight->GetNextInline());   // climbs out of both spans
    CQKVMarkupRun* pGreek = static_cast<CQKVMarkupRun*>(pLong->GetNextInline());
    EXPECT_EQ(NULL, pGreek->GetNextInline());
    EXPECT_STREQ(L"light", pLight->GetText());
    EXPECT_STREQ(L"long", pLong->GetText());

    LOGFONTW lf;
    pBoldItalic->GetLogFont(&lf);
    EXPECT_EQ(700, lf.lfWeight);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_EQ(-17, lf.lfHeight);
    pLight->GetLogFont(&lf);
    EXPECT_EQ(300, lf.lfWeight);   // its own value
    EXPECT_TRUE(lf.lfItalic);
    pLong->GetLogFont(&lf);
    EXPECT_STREQ(L"0123456789012345678901234567890", lf.lfFaceName);   // cut to 31 characters
    // A face name keeps every character, not only the low byte of each.
    pGreek->SetValue(CQKVMarkupTextElement::m_pFontFamilyProperty, CQKVMarkupString::CreateValue(L"\x0391\x03B8\x03AE\x03BD\x03B1"));
    pGreek->GetLogFont(&lf);
    EXPECT_STREQ(L"\x0391\x03B8\x03AE\x03BD\x03B1", lf.lfFaceName);
    // The default font is the context's.
    CQKVMarkupTextBlock* pPlain = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock>x</TextBlock>");
    FirstRun(pPlain)->GetLogFont(&lf);
    EXPECT_STREQ(f.Context()->GetDefaultFont().lfFaceName, lf.lfFaceName);
    EXPECT_EQ(f.Context()->GetDefaultFont().lfHeight, lf.lfHeight);
}

TEST(MarkupTextElements, PositionsBreaksAndContent)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock><Run Text=''/><LineBreak/><Span>in span<TextBlock>embedded</TextBlock></Span></TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL) << f.Error();
    CQKVMarkupInlineCollection* pInlines = pTextBlock->GetInlines();
    CQKVMarkupRun* pEmpty = static_cast<CQKVMarkupRun*>(pInlines->GetInline(0));
    EXPECT_EQ(QKV_MARKUP_TEXTPOS_END, pEmpty->GetFirstPosition());

    // A line break's one position is a line feed: a line break and a word break.
    CQKVMarkupInline* pBreak = pInlines->GetInline(1);
    MARKUP_TEXTPOS nPosition = pBreak->GetFirstPosition();
    EXPECT_TRUE(pBreak->IsLineBreak(nPosition));
    EXPECT_TRUE(pBreak->IsWordBreak(nPosition));
    EXPECT_FALSE(pBreak->IsWhiteSpace(nPosition));
    MARKUP_TEXTPOS nWas = nPosition;
    EXPECT_EQ(nWas, pBreak->GetNextPosition(nPosition));
    EXPECT_EQ(nWas + (MARKUP_TEXTPOS)sizeof(WCHAR), nPosition);
    EXPECT_NE(QKV_MARKUP_TEXTPOS_END, nPosition);   // the end of the text
    pBreak->GetNextPosition(nPosition);
    EXPECT_EQ(QKV_MARKUP_TEXTPOS_END, nPosition);
    pBreak->GetNextPosition(nPosition);
    EXPECT_EQ(QKV_MARKUP_TEXTPOS_END, nPosition);   // stays

    // Text in a span becomes a run; a UI element becomes a container with positions 0 and 1.
    CQKVMarkupSpan* pSpan = static_cast<CQKVMarkupSpan*>(pInlines->GetInline(2));
    ASSERT_EQ(2, pSpan->GetInlines()->GetCount());
    EXPECT_TRUE(pSpan->GetInlines()->GetInline(0)->IsKindOf(CQKVMarkupRun::GetMarkupType()));
    CQKVMarkupInlineUIContainer* pContainer =
        QKVMarkupDynamicCastT<CQKVMarkupInlineUIContainer>(pSpan->GetInlines()->GetInline(1));
    ASSERT_TRUE(pContainer != NULL);
    EXPECT_EQ(pContainer, pContainer->GetChild()->GetLogicalParent());
    nPosition = pContainer->GetFirstPosition();
    EXPECT_EQ(0, nPosition);
    pContainer->GetNextPosition(nPosition);
    EXPECT_EQ(1, nPosition);
    pContainer->GetNextPosition(nPosition);
    EXPECT_EQ(QKV_MARKUP_TEXTPOS_END, nPosition);

    // An empty range measures 0 wide and one space high.
    QKVMarkupMeasureElement(pTextBlock, INT_MAX, INT_MAX);
    CQKVMarkupRun* pRun = static_cast<CQKVMarkupRun*>(pSpan->GetInlines()->GetInline(0));
    CQKVMarkupDrawingContext dc;
    SIZE sz = {-1, -1}, szSpace;
    MARKUP_TEXTPOS nFirst = pRun->GetFirstPosition();
    pRun->MeasurePiece(sz, &dc, nFirst, nFirst);
    dc.SetFont(pRun->GetFont());
    szSpace = dc.GetTextExtent(L" ", 1);
    EXPECT_EQ(0, sz.cx);
    EXPECT_EQ(szSpace.cy, sz.cy);
}

TEST(MarkupTextElements, HyperlinkClicksOncePerPressAndReleaseOverIt)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock><Hyperlink>link</Hyperlink></TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL);
    CQKVMarkupHyperlink* pLink = static_cast<CQKVMarkupHyperlink*>(pTextBlock->GetInlines()->GetInline(0));
    CMarkupRef<CClickCounter> counter(new CClickCounter());
    pTextBlock->AddHandler(CQKVMarkupHyperlink::m_pClickEvent, counter);   // the click bubbles up

    CQKVMarkupMouseButtonEventArgs down(CQKVMarkupInputElement::m_pMouseLeftButtonDownEvent, pLink, NULL, 0, 0);
    CQKVMarkupMouseButtonEventArgs up(CQKVMarkupInputElement::m_pMouseLeftButtonUpEvent, pLink, NULL, 0, 0);
    pLink->OnMouseLeftButtonUp(&up);   // a release without a press
    EXPECT_EQ(0, counter->m_nClicks);
    pLink->OnMouseLeftButtonDown(&down);
    EXPECT_TRUE(down.m_bHandled);
    EXPECT_TRUE(pLink->IsPressed());
    // Released elsewhere: the hyperlink does not hear of it and stays pressed; the next release over it
    // clicks once.
    pLink->OnMouseLeftButtonUp(&up);
    EXPECT_EQ(1, counter->m_nClicks);
    EXPECT_TRUE(up.m_bHandled);
    pLink->OnMouseLeftButtonUp(&up);
    EXPECT_EQ(1, counter->m_nClicks);
}

TEST(MarkupTextBlock, EmptyTextAndLineFeeds)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pEmpty = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock Padding='1,2,3,4'/>");
    CQKVMarkupTextBlock* pLines = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock>a<LineBreak/><LineBreak/>b</TextBlock>");
    ASSERT_TRUE(pEmpty && pLines);
    SIZE szEmpty = QKVMarkupMeasureElement(pEmpty, 100, 100);
    QKVMarkupMeasureElement(pLines, 100, 100);
    CQKVMarkupDrawingContext dc;
    LOGFONTW lf = f.Context()->GetDefaultFont();
    CMarkupRef<CQKVMarkupFont> font(f.Context()->GetFont(&lf));
    dc.SetFont(font);
    int nLineHeight = dc.GetTextExtent(L" ", 1).cy;
    EXPECT_EQ(1 + 3, szEmpty.cx);
    EXPECT_EQ(2 + 4 + nLineHeight, szEmpty.cy);
    EXPECT_EQ(1, pEmpty->GetLineCount());

    // The second line break's empty piece starts the last line.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"", L"|b"}), LinesOf(pLines));
    EXPECT_EQ(LineAt(pLines, 0)->cy, LineAt(pLines, 1)->cy);
    EXPECT_EQ(3 * LineAt(pLines, 0)->cy, pLines->GetTextSize().cy);
}

TEST(MarkupTextBlock, WrappingSplitsWordsAndLinesAfterTheFirstDropLeadingBlanks)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock TextWrapping='Wrap' Text='x'/>");
    ASSERT_TRUE(pTextBlock != NULL);
    QKVMarkupMeasureElement(pTextBlock, INT_MAX, INT_MAX);
    auto Layout = [&](LPCWSTR lpszText, int cxWidth) {
        SetText(pTextBlock, lpszText);
        QKVMarkupMeasureElement(pTextBlock, cxWidth, INT_MAX);
        return LinesOf(pTextBlock);
    };

    // The blank before a wrapped word is dropped and not counted; blanks on the first line stay.
    EXPECT_EQ((std::vector<std::wstring>{L"  aaa", L"bbb"}), Layout(L"  aaa bbb", Width(f, L"  aaa b")));
    EXPECT_EQ(Width(f, L"  aaa"), LineAt(pTextBlock, 0)->cx);
    EXPECT_EQ(Width(f, L"bbb"), LineAt(pTextBlock, 1)->cx);
    EXPECT_TRUE(LineAt(pTextBlock, 0)->bWrapped);
    // After a hard line break they go too, so markup indented after a line break starts flush.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"|b"}), Layout(L"a\n  b", 1000));
    EXPECT_FALSE(LineAt(pTextBlock, 0)->bWrapped);
    CQKVMarkupTextBlock* pIndented =
        f.ParseAs<CQKVMarkupTextBlock>("<TextBlock>\n  <Bold>Subject</Bold><LineBreak/>\n  Location\n</TextBlock>");
    ASSERT_TRUE(pIndented != NULL);
    QKVMarkupMeasureElement(pIndented, INT_MAX, INT_MAX);
    EXPECT_EQ((std::vector<std::wstring>{L"Subject", L"|Location"}), LinesOf(pIndented));
    EXPECT_EQ(Width(f, L"Location"), LineAt(pIndented, 1)->cx);

    // A word wider than the line is split between characters, at least one per line.
    int cxThree = Width(f, L"abc");
    std::vector<std::wstring> lines = Layout(L"abcdefghij", cxThree + 1);
    std::wstring strJoined;
    for (const std::wstring& str : lines)
    {
        strJoined += str;
        EXPECT_LE(Width(f, str.c_str()), cxThree + 1);
    }
    EXPECT_EQ(L"abcdefghij", strJoined);
    EXPECT_EQ(L"abc", lines[0]);
    lines = Layout(L"abc", 1);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), lines);

    // With overflow the word stays whole on a line of its own.
    pTextBlock->SetValue(CQKVMarkupTextBlock::m_pTextWrappingProperty, QKVMarkupCreateEnumValue(CQKVMarkupTextBlock::wrapWithOverflow));
    int cxShort = Width(f, L"short a");
    EXPECT_EQ((std::vector<std::wstring>{L"short", L"averyveryverylongword"}), Layout(L"short averyveryverylongword", cxShort));
    EXPECT_GT(LineAt(pTextBlock, 1)->cx, cxShort);
    EXPECT_EQ(LineAt(pTextBlock, 1)->cx, pTextBlock->GetTextSize().cx);
}

TEST(MarkupTextBlock, TrimmingEndsWithAnEllipsis)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock =
        f.ParseAs<CQKVMarkupTextBlock>("<TextBlock TextTrimming='CharacterEllipsis'>abcdefghij</TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL);
    QKVMarkupMeasureElement(pTextBlock, INT_MAX, INT_MAX);
    EXPECT_EQ((std::vector<std::wstring>{L"abcdefghij"}), LinesOf(pTextBlock));   // it fits

    int cxWidth = Width(f, L"abcd") + Width(f, L"...") + 1;
    QKVMarkupMeasureElement(pTextBlock, cxWidth, INT_MAX);
    EXPECT_EQ((std::vector<std::wstring>{L"abcd|..."}), LinesOf(pTextBlock));
    EXPECT_LE(LineAt(pTextBlock, 0)->cx, cxWidth);

    // At the last word break that fits; within a first piece without one, after the last character.
    pTextBlock->SetValue(CQKVMarkupTextBlock::m_pTextTrimmingProperty, QKVMarkupCreateEnumValue(CQKVMarkupTextBlock::trimWordEllipsis));
    SetText(pTextBlock, L"aa bb cccccc");
    QKVMarkupMeasureElement(pTextBlock, Width(f, L"aa bb c") + Width(f, L"..."), INT_MAX);
    EXPECT_EQ((std::vector<std::wstring>{L"aa bb|..."}), LinesOf(pTextBlock));
    SetText(pTextBlock, L"abcdefghij");
    QKVMarkupMeasureElement(pTextBlock, cxWidth, INT_MAX);
    EXPECT_EQ((std::vector<std::wstring>{L"abcd|..."}), LinesOf(pTextBlock));
    // A later piece that does not fit goes whole.
    CQKVMarkupTextBlock* pTwo = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock TextTrimming='WordEllipsis'><Run>first</Run><Run>second</Run></TextBlock>");
    QKVMarkupMeasureElement(pTwo, INT_MAX, INT_MAX);
    QKVMarkupMeasureElement(pTwo, Width(f, L"firstsec..."), INT_MAX);
    EXPECT_EQ((std::vector<std::wstring>{L"first||..."}), LinesOf(pTwo));

    // With wrapping there is no trimming.
    pTextBlock->SetValue(CQKVMarkupTextBlock::m_pTextWrappingProperty, QKVMarkupCreateEnumValue(CQKVMarkupTextBlock::wrapWrap));
    SetText(pTextBlock, L"abcdefghij");
    QKVMarkupMeasureElement(pTextBlock, cxWidth, INT_MAX);
    EXPECT_EQ(L"abcdefghij", LinesOf(pTextBlock)[0] + LinesOf(pTextBlock)[1]);
}

TEST(MarkupTextBlock, AlignmentAndJustification)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock TextWrapping='Wrap' TextAlignment='Justify' Padding='3,0,5,0'>aa bb cc dd ee ff gg</TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL);
    int cxWidth = Width(f, L"aa bb cc dd") + 8 + 4;
    RECT rc = {0, 0, cxWidth, 200};
    wndtest::Dib dib(cxWidth, 200);
    QKVMarkupRenderElement(pTextBlock, dib.dc, &rc);
    ASSERT_GE(pTextBlock->GetLineCount(), 2);

    // A wrapped line spreads its free space over its gaps: the last piece ends at the right padding.
    const CLine* pFirst = LineAt(pTextBlock, 0);
    EXPECT_TRUE(pFirst->bWrapped);
    EXPECT_EQ(3, pFirst->pFirstPiece->GetRect().left);
    EXPECT_EQ(cxWidth - 5, pFirst->pLastPiece->GetRect().right);
    // The last line stays left-aligned.
    const CLine* pLast = LineAt(pTextBlock, pTextBlock->GetLineCount() - 1);
    EXPECT_FALSE(pLast->bWrapped);
    int nRight = 3;
    for (const CLinePiece* p = pLast->pFirstPiece; p; p = p->pNext)
    {
        EXPECT_EQ(nRight, p->GetRect().left);
        nRight = p->GetRect().right;
    }

    // Without wrapping there is no justification; right and centre alignment use the free space.
    CQKVMarkupTextBlock* pLine = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock Padding='3,0,5,0'>a b c</TextBlock>");
    struct
    {
        int nAlignment;
        int nExpectedLeft;
    } cases[] = {{CQKVMarkupTextBlock::textJustify, 3},
                 {CQKVMarkupTextBlock::textRight, 200 - 5 - Width(f, L"a b c")},
                 {CQKVMarkupTextBlock::textCenter, 3 + (200 - 8 - Width(f, L"a b c")) / 2}};
    for (const auto& c : cases)
    {
        pLine->SetValue(CQKVMarkupTextBlock::m_pTextAlignmentProperty, QKVMarkupCreateEnumValue(c.nAlignment));
        RECT rcLine = {0, 0, 200, 50};
        QKVMarkupRenderElement(pLine, dib.dc, &rcLine);
        ASSERT_EQ(1, pLine->GetLineCount());
        EXPECT_EQ(c.nExpectedLeft, pLine->GetFirstLine()->pFirstPiece->GetRect().left) << c.nAlignment;
    }
}

TEST(MarkupTextBlock, MixedSizesShareABaseline)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock>small <Run FontSize='40'>BIG</Run> <Run FontSize='20' BaselineAlignment='Top'>top</Run></TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL);
    wndtest::Dib dib(400, 80);
    Draw(pTextBlock, dib);
    SavePicture(dib, "baselines");
    const CLine* pLine = pTextBlock->GetFirstLine();
    ASSERT_TRUE(pLine != NULL);
    int nMaxAscent = 0, nMaxDescent = 0, nBaseline = INT_MIN;
    for (const CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
    {
        nMaxAscent = std::max(nMaxAscent, p->cy - p->nDescent);
        nMaxDescent = std::max(nMaxDescent, p->nDescent);
        if (PieceText(p) == L"top")
        {
            EXPECT_EQ(0, p->GetRect().top);
            continue;
        }
        RECT rc = p->GetRect();
        if (nBaseline == INT_MIN)
            nBaseline = rc.bottom - p->nDescent;
        EXPECT_EQ(nBaseline, rc.bottom - p->nDescent) << std::string(PieceText(p).begin(), PieceText(p).end());
    }
    EXPECT_EQ(nMaxAscent + nMaxDescent, pLine->cy);
    EXPECT_EQ(pLine->cy - pLine->nDescent, nBaseline);
}

// A small run beside a big one, by its baseline alignment: where its piece lies on the line.
TEST(MarkupTextBlock, BaselineAlignmentsPlaceASmallRunOnTheLine)
{
    CMarkupFixture f;
    struct
    {
        const char* pszAlignment;
        // The small piece's top, from the piece and its line.
        int (*pfnTop)(const CLinePiece* p, const CLine* pLine);
    } cases[] = {
        {"Top", [](const CLinePiece*, const CLine*) { return 0; }},
        {"TextTop", [](const CLinePiece*, const CLine*) { return 0; }},
        {"Bottom", [](const CLinePiece* p, const CLine* pLine) { return pLine->cy - p->cy; }},
        {"TextBottom", [](const CLinePiece* p, const CLine* pLine) { return pLine->cy - p->cy; }},
        {"Center", [](const CLinePiece* p, const CLine* pLine) { return (pLine->cy - p->cy + 1) / 2; }},
        // On the line's baseline; a subscript's baseline half the line's descent lower.
        {"Baseline", [](const CLinePiece* p, const CLine* pLine) { return pLine->cy - pLine->nDescent - (p->cy - p->nDescent); }},
        {"Subscript",
         [](const CLinePiece* p, const CLine* pLine) { return pLine->cy - pLine->nDescent / 2 - (p->cy - p->nDescent); }},
        // A superscript's baseline stands its descent above the line's top plus half the line's descent.
        {"Superscript", [](const CLinePiece* p, const CLine* pLine) { return pLine->nDescent / 2 - p->nDescent; }},
    };
    for (const auto& c : cases)
    {
        std::string strText = std::string("<TextBlock><Run FontSize='41'>BIG</Run><Run FontSize='12' BaselineAlignment='") +
                              c.pszAlignment + "'>small</Run></TextBlock>";
        CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(strText.c_str());
        ASSERT_TRUE(pTextBlock != NULL) << c.pszAlignment;
        QKVMarkupMeasureElement(pTextBlock, 400, 100);
        RECT rc = {0, 0, 400, 100};
        pTextBlock->Arrange(rc);
        const CLine* pLine = pTextBlock->GetFirstLine();
        ASSERT_TRUE(pLine != NULL && pLine->pFirstPiece && pLine->pFirstPiece->pNext) << c.pszAlignment;
        const CLinePiece* pSmall = pLine->pFirstPiece->pNext;
        ASSERT_LT(pSmall->cy, pLine->cy);
        EXPECT_EQ(c.pfnTop(pSmall, pLine), pSmall->GetRect().top) << c.pszAlignment;
    }
}

TEST(MarkupTextBlock, LinesAreKeptForTheSameWidth)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pWrapped = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock TextWrapping='Wrap'>one two three</TextBlock>");
    CQKVMarkupTextBlock* pPlain = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock>one two three</TextBlock>");
    ASSERT_TRUE(pWrapped && pPlain);
    CQKVMarkupDrawingContext dc;
    // A mark left in the first piece survives as long as the lines are kept.
    auto Mark = [](CQKVMarkupTextBlock* p) { const_cast<CLinePiece*>(p->GetFirstLine()->pFirstPiece)->xOffset = 12345; };
    auto Marked = [](CQKVMarkupTextBlock* p) { return p->GetFirstLine()->pFirstPiece->xOffset == 12345; };

    pWrapped->Measure(&dc, 300, 100);
    Mark(pWrapped);
    pWrapped->UpdateLayout(&dc);   // a change forgets them
    EXPECT_FALSE(Marked(pWrapped));
    Mark(pWrapped);
    pWrapped->Measure(&dc, 300, 200);   // another height, the same width
    EXPECT_TRUE(Marked(pWrapped));
    pWrapped->Measure(&dc, 250, 200);
    EXPECT_FALSE(Marked(pWrapped));

    // Without wrapping and trimming the lines do not depend on the width.
    pPlain->Measure(&dc, 300, 100);
    Mark(pPlain);
    pPlain->Measure(&dc, 20, 100);
    EXPECT_TRUE(Marked(pPlain));
}

TEST(MarkupTextBlock, PartlyVisibleTextDrawsAsTheWhole)
{
    // A line far wider than the surface: only the characters near the visible part are drawn, at the
    // places the layout gave them, so the picture is the same part of the whole line.
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock FontSize='40'>The quick <Italic>brown fox jumps</Italic> over the lazy dog, again and again</TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL);
    SIZE sz = QKVMarkupMeasureElement(pTextBlock, INT_MAX, INT_MAX);
    ASSERT_GT(sz.cx, 600);
    wndtest::Dib whole(sz.cx, sz.cy);
    RECT rcWhole = {0, 0, sz.cx, sz.cy};
    QKVMarkupRenderElement(pTextBlock, whole.dc, &rcWhole);
    SavePicture(whole, "partly_visible_whole");
    for (int nOffset : {1, 150, 333, (int)sz.cx - 200})
    {
        wndtest::Dib part(160, sz.cy);
        RECT rc = {-nOffset, 0, sz.cx - nOffset, sz.cy};
        QKVMarkupRenderElement(pTextBlock, part.dc, &rc);
        int nDifferent = 0;
        for (int y = 0; y < sz.cy; y++)
            for (int x = 0; x < part.cx && x + nOffset < sz.cx; x++)
                nDifferent += part.Pixel(x, y) != whole.Pixel(x + nOffset, y);
        EXPECT_EQ(0, nDifferent) << nOffset;
        EXPECT_GT(part.Count(0, 0, part.cx, sz.cy, wndtest::IsDark), 50) << nOffset;
    }
}

TEST(MarkupTextElements, FontSizesStopAtABound)
{
    // Glyphs tens of thousands of pixels high would stall drawing; such text is drawn at the bound.
    CMarkupFixture f;
    const struct
    {
        const char* pszText;
        LONG lHeight;
    } cases[] = {
        {"<TextBlock FontSize='1000'>l</TextBlock>", -1000},
        {"<TextBlock FontSize='100000'>l</TextBlock>", -1024},
        {"<TextBlock FontSize='2147483647'>l</TextBlock>", -1024},
    };
    for (const auto& c : cases)
    {
        CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(c.pszText);
        ASSERT_TRUE(pTextBlock != NULL) << c.pszText;
        LOGFONTW lf;
        FirstRun(pTextBlock)->GetLogFont(&lf);
        EXPECT_EQ(c.lHeight, lf.lfHeight) << c.pszText;
        SIZE sz = QKVMarkupMeasureElement(pTextBlock, INT_MAX, INT_MAX);
        EXPECT_GE(sz.cy, -c.lHeight) << c.pszText;
        wndtest::Dib dib(300, 1100);
        RECT rc = {0, 0, 300, 1100};
        QKVMarkupRenderElement(pTextBlock, dib.dc, &rc);
        EXPECT_GT(dib.Count(0, 0, 300, 1100, wndtest::IsDark), 10000) << c.pszText;
    }
}

TEST(MarkupTextBlock, DecorationsFillsAndClipInPixels)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock FontSize='24' Background='#FFFFE0'><Underline Foreground='Red'><Run Foreground='Blue'>under</Run>"
        "</Underline> <Run TextDecorations='Strikethrough' Foreground='#008000'>struck</Run> "
        "<Run Background='Cyan'>filled</Run></TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL) << f.Error();
    wndtest::Dib dib(360, 40, RGB(128, 128, 128));
    Draw(pTextBlock, dib);
    SavePicture(dib, "decorations");
    const CLine* pLine = pTextBlock->GetFirstLine();
    ASSERT_TRUE(pLine != NULL);
    const CLinePiece* pUnder = pLine->pFirstPiece;
    const CLinePiece* pStruck = pUnder->pNext->pNext;
    const CLinePiece* pFilled = pStruck->pNext->pNext;
    ASSERT_EQ(L"filled", PieceText(pFilled));
    auto Is = [](COLORREF clr) { return [clr](COLORREF c) { return c == clr; }; };

    // The underline of the blue run has the red of the element that declares it, below the baseline.
    RECT rc = pUnder->GetRect();
    int nBaseline = rc.bottom - pUnder->nDescent;
    int nBar = std::max(1, pLine->nDescent / 3);
    EXPECT_EQ(nBar * (rc.right - rc.left), dib.Count(rc.left, nBaseline, rc.right, rc.bottom, Is(RGB(255, 0, 0))));
    EXPECT_EQ(0, dib.Count(rc.left, rc.top, rc.right, nBaseline, Is(RGB(255, 0, 0))));
    EXPECT_GT(dib.Count(rc.left, rc.top, rc.right, nBaseline, [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 100; }), 10);
    // The strikethrough lies above the baseline, in the run's green.
    rc = pStruck->GetRect();
    nBaseline = rc.bottom - pStruck->nDescent;
    int nGreenRows = 0;
    for (int y = rc.top; y < rc.bottom; y++)
    {
        if (dib.Count(rc.left, y, rc.right, y + 1, Is(RGB(0, 128, 0))) == rc.right - rc.left)
        {
            EXPECT_LT(y, nBaseline);
            nGreenRows++;
        }
    }
    EXPECT_EQ(nBar, nGreenRows);
    // The block's background fills its whole area; a run's own background its piece.
    EXPECT_EQ(RGB(255, 255, 224), dib.Pixel(359, 39));
    rc = pFilled->GetRect();
    EXPECT_EQ(RGB(0, 255, 255), dib.Pixel(rc.left, rc.top));
    EXPECT_EQ(RGB(0, 255, 255), dib.Pixel(rc.right - 1, rc.bottom - 1));
    EXPECT_EQ(RGB(255, 255, 224), dib.Pixel(rc.right, rc.top));

    // The default text colour of the context; nothing outside the DC's clip.
    QKVMarkupSetDefaultFont(f.Context(), NULL, RGB(200, 0, 200));
    CQKVMarkupTextBlock* pPlain = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock FontSize='24'>plain text here</TextBlock>");
    wndtest::Dib clipped(300, 40);
    ::IntersectClipRect(clipped.dc, 0, 0, 60, 40);
    Draw(pPlain, clipped);
    SavePicture(clipped, "clipped");
    EXPECT_GT(clipped.Count(0, 0, 60, 40, [](COLORREF c) { return GetGValue(c) < 100 && GetRValue(c) > 150; }), 10);
    EXPECT_EQ(0, clipped.Count(60, 0, 300, 40, [](COLORREF c) { return c != RGB(255, 255, 255); }));
}

TEST(MarkupTextBlock, HitTestingAnswersTheInlineUnderThePoint)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock>see <Hyperlink>here</Hyperlink> <TextBlock Background='Red' Padding='4'>box</TextBlock></TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL);
    wndtest::Dib dib(300, 40);
    Draw(pTextBlock, dib);
    const CLine* pLine = pTextBlock->GetFirstLine();
    const CLinePiece* pHere = pLine->pFirstPiece->pNext;
    const CLinePiece* pBox = pHere->pNext->pNext;
    SavePicture(dib, "hit");
    RECT rc = pHere->GetRect();
    CQKVMarkupInputElement* pHit = pTextBlock->InputHitTest((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ASSERT_TRUE(pHit != NULL);
    EXPECT_TRUE(pHit->IsKindOf(CQKVMarkupRun::GetMarkupType()));   // the run inside the hyperlink
    EXPECT_TRUE(pHit->GetLogicalParent()->GetLogicalParent()->IsKindOf(CQKVMarkupHyperlink::GetMarkupType()));
    rc = pBox->GetRect();
    CQKVMarkupInlineUIContainer* pContainer = static_cast<CQKVMarkupInlineUIContainer*>(pBox->pInline);
    // An embedded element answers for its own area (its padding here), drawn where it was arranged.
    EXPECT_EQ(pContainer->GetChild(), pTextBlock->InputHitTest(rc.left + 1, rc.top + 1));
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(rc.left + 1, rc.top + 1));
    CQKVMarkupInputElement* pInnerRun = pTextBlock->InputHitTest((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ASSERT_TRUE(pInnerRun != NULL);
    EXPECT_STREQ(L"box", static_cast<CQKVMarkupRun*>(pInnerRun)->GetText());
    EXPECT_EQ(pTextBlock, pTextBlock->InputHitTest(290, 1));
}
