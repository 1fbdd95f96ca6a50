// Converters and tables: word lists, cursors, sizes with units, content, colour names, system colour
// names and the number grammar.
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_test_support.h"

#include <climits>

namespace
{
// INT_MIN itself can't be used here: a size that saturates below gives it, as INT_MAX stands for
// "Auto" and saturation above.
const int NONE = INT_MIN + 1;   // "does not convert"

// The converter's result for the text as an integer, or NONE.
int ConvertText(PFNQKVMARKUPCONVERTER pfn, LPCWSTR lpszText)
{
    // Both references own what they are given, so the text outlives the call and the result is
    // released on every return path.
    CMarkupRef<> text(MarkupText(lpszText));
    CMarkupRef<> result(pfn(NULL, text));
    if (result.get() == NULL)
        return NONE;
    // The casts are unchecked, so the kind is tested first. An enumeration and a plain integer
    // both come back as an int, which lets one table mix converters of either sort.
    if (result->IsKindOf(CQKVMarkupEnum::GetMarkupType()))
        return static_cast<CQKVMarkupEnum*>(result.get())->GetValue();
    // An ASSERT can't stand in a function that returns a value, so a wrong kind is only reported
    // and the cast still follows.
    EXPECT_TRUE(result->IsKindOf(CQKVMarkupInt::GetMarkupType())) << lpszText;
    return static_cast<CQKVMarkupInt*>(result.get())->GetValue();
}
} // namespace

TEST(MarkupConverters, WordListsMatchWholeWordsInAnyCase)
{
    // Blanks are not trimmed. An unknown word mostly gives no object, but an unknown cursor name
    // gives the value 0. Digits convert for a cursor and not for a font weight. Empty text is a
    // value for decorations (0) and the checked state (2).
    const struct
    {
        PFNQKVMARKUPCONVERTER pfn;
        LPCWSTR lpszText;
        int nExpected;
    } cases[] = {
        {QKVMarkupConvertVisibility, L"collapsed", 2},
        {QKVMarkupConvertVisibility, L"Collapsed ", NONE},
        {QKVMarkupConvertVisibility, L" Hidden", NONE},
        {QKVMarkupConvertOrientation, L"VERTICAL", 1},
        {QKVMarkupConvertHorizontalAlignment, L"Stretch", 3},
        {QKVMarkupConvertVerticalAlignment, L"bottom", 2},
        {QKVMarkupConvertTextAlignment, L"Center", 2},   // not the alignment enumerations' 1
        {QKVMarkupConvertTextWrapping, L"WrapWithOverflow", 2},
        {QKVMarkupConvertTextTrimming, L"wordellipsis", 2},
        {QKVMarkupConvertBaselineAlignment, L"Superscript", 7},
        {QKVMarkupConvertFontStyle, L"Italic", 1},
        {QKVMarkupConvertFontWeight, L"bold", 700},
        {QKVMarkupConvertFontWeight, L"DemiBold", 600},
        {QKVMarkupConvertFontWeight, L"ExtraBlack", 950},
        {QKVMarkupConvertFontWeight, L"700", NONE},
        {QKVMarkupConvertFontQuality, L"cleartype", 5},
        {QKVMarkupConvertTextDecorations, L"", 0},
        {QKVMarkupConvertTextDecorations, L"Strikethrough", 2},
        {QKVMarkupConvertTextDecorations, L"None", NONE},
        {QKVMarkupConvertScrollBarVisibility, L"Auto", 1},
        {QKVMarkupConvertStretch, L"UniformToFill", 3},
        {QKVMarkupConvertTabNavigation, L"Local", 5},
        {QKVMarkupConvertTabNavigation, L"Bogus", NONE},
        {QKVMarkupConvertDock, L"bottom", 3},
        {QKVMarkupConvertIsChecked, L"", 2},
        {QKVMarkupConvertIsChecked, L"TRUE", 1},
        {QKVMarkupConvertCursor, L"SizeAll", 32646},
        {QKVMarkupConvertCursor, L"hand", 32649},
        {QKVMarkupConvertCursor, L"32512", 32512},
        {QKVMarkupConvertCursor, L"Pointer", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nExpected, ConvertText(c.pfn, c.lpszText)) << c.lpszText;

    // Small enumeration values are the shared instances; nothing but strings converts.
    CMarkupRef<> text(MarkupText(L"Hidden"));
    // Pointers are compared, not values: "Hidden" must yield the very object that the value 1
    // does.
    CMarkupRef<> a(QKVMarkupConvertVisibility(NULL, text)), b(QKVMarkupCreateEnumValue(1));
    EXPECT_EQ(a.get(), static_cast<CQKVMarkupObject*>(b.get()));
    // 1 would be a valid visibility, so the refusal below rests on the object's type and not on
    // its value.
    CMarkupRef<> number(new CQKVMarkupInt(1));
    EXPECT_EQ(NULL, QKVMarkupConvertVisibility(NULL, number));
    EXPECT_EQ(NULL, QKVMarkupConvertCursor(NULL, number));
    EXPECT_EQ(NULL, QKVMarkupConvertSize(NULL, NULL));
}

TEST(MarkupConverters, SizesReadUnitsAndSaturate)
{
    // An inch is 96 units. Points round to nearest: 5 * 96 / 72 = 6.67 gives 7, and -5pt gives -7.
    // Centimetres and plain numbers truncate toward zero: 2 * 96 / 2.54 = 75.6 gives 75. Text
    // without a number gives 0 rather than NONE. Saturation applies after the unit: 2000000000pt
    // fits an int as written but is about 2.67e9 units.
    const struct
    {
        LPCWSTR lpszText;
        int nExpected;
    } cases[] = {
        {L"12pt", 16},         {L"5pt", 7},              {L"-5pt", -7},      {L"1in", 96},
        {L"2cm", 75},          {L"-2cm", -75},           {L"12.7", 12},      {L"12px", 12},
        {L"Auto", INT_MAX},    {L"auto", INT_MAX},       {L"0pt", 0},        {L"pt", 0},
        {L"Autos", 0},         {L"30000000in", INT_MAX}, {L"-30000000in", INT_MIN},
        {L"99999999999", INT_MAX}, {L"60000000cm", INT_MAX}, {L"2000000000pt", INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nExpected, ConvertText(QKVMarkupConvertSize, c.lpszText)) << c.lpszText;
}

TEST(MarkupConverters, ContentBecomesATextBlockWithOneRun)
{
    InitMarkupTypes();
    CMarkupRef<> text(MarkupText(L"OK"));
    CMarkupRef<> content(QKVMarkupConvertContent(NULL, text));
    // Fatal, because the cast and the calls below need a text block.
    ASSERT_TRUE(content.get() && content->IsKindOf(CQKVMarkupTextBlock::GetMarkupType()));
    CQKVMarkupInlineCollection* pInlines = static_cast<CQKVMarkupTextBlock*>(content.get())->GetInlines();
    ASSERT_EQ(1, pInlines->GetCount());
    CQKVMarkupObject* pRun = pInlines->GetItem(0);
    EXPECT_TRUE(pRun->IsKindOf(CQKVMarkupRun::GetMarkupType()));
    // The run holds the same string object, not a copy.
    EXPECT_EQ(text.get(), pRun->GetValue(CQKVMarkupRun::m_pTextProperty));
    // A third reference here would mean that GetValue adds one for its caller, which the line
    // above would leak.
    EXPECT_EQ(2u, text->GetRefCount());   // ours and the run's

    CMarkupRef<> number(new CQKVMarkupInt(1));
    EXPECT_EQ(NULL, QKVMarkupConvertContent(NULL, number));
}

TEST(MarkupConverters, NamedColoursAreTheCssKeywordsWithoutGrey)
{
    // Values are laid out as alpha, blue, green, red from the top byte down: AliceBlue, #F0F8FF in
    // CSS, becomes 0xFFFFF8F0. "Transparent" is white with alpha 0, so it is found although
    // nothing of it shows.
    const struct
    {
        LPCWSTR lpszName;
        BOOL bFound;
        DWORD clr;
    } cases[] = {
        {L"AliceBlue", TRUE, 0xFFFFF8F0}, {L"aliceblue", TRUE, 0xFFFFF8F0}, {L"YellowGreen", TRUE, 0xFF32CD9A},
        {L"Gray", TRUE, 0xFF808080},      {L"Green", TRUE, 0xFF008000},     {L"RebeccaPurple", FALSE, 0},
        {L"Grey", FALSE, 0},              {L"DarkSlateGrey", FALSE, 0},     {L"lightgrey", FALSE, 0},
        {L"TRANSPARENT", TRUE, 0x00FFFFFF}, {L"1Red", FALSE, 0},            {L"Red1", FALSE, 0},
        {L"Re", FALSE, 0},                {L"", FALSE, 0},
    };
    for (const auto& c : cases)
    {
        // Set anew for each row, so a colour left by an earlier row can't pass for this one's.
        DWORD clr = 0;
        EXPECT_EQ(c.bFound, QKVMarkupParseNamedColor(c.lpszName, &clr)) << c.lpszName;
        if (c.bFound)
        {
            EXPECT_EQ(c.clr, clr) << c.lpszName;
        }
    }
    // Every keyword is found in its own spelling and in capitals, and no two sorted neighbours clash.
    static const LPCWSTR s_names[] = {L"Aqua", L"Cyan", L"Fuchsia", L"Magenta", L"MediumSpringGreen",
                                      L"LightGoldenrodYellow", L"WhiteSmoke", L"Black"};
    for (LPCWSTR lpsz : s_names)
    {
        // The start values differ, so two look-ups that store nothing can't compare equal.
        DWORD clr1 = 1, clr2 = 2;
        std::wstring strUpper(lpsz);
        for (auto& ch : strUpper)
            ch = (WCHAR)towupper(ch);
        EXPECT_TRUE(QKVMarkupParseNamedColor(lpsz, &clr1)) << lpsz;
        EXPECT_TRUE(QKVMarkupParseNamedColor(strUpper.c_str(), &clr2)) << lpsz;
        EXPECT_EQ(clr1, clr2);
    }
}

TEST(MarkupConverters, SystemColourNamesMatchByPrefixInTableOrder)
{
    // The text must be the beginning of a table name, and the first such name wins. "Window" also
    // begins "WindowText" and "WindowFrame", so its entry has to precede theirs. Text longer than
    // the name fails, and empty text gives -1 although it begins every name.
    const struct
    {
        LPCWSTR lpszName;
        int nIndex;
    } cases[] = {
        {L"Win", COLOR_WINDOW},          {L"Window", COLOR_WINDOW},         {L"WindowText", COLOR_WINDOWTEXT},
        {L"windowframe", COLOR_WINDOWFRAME}, {L"Control", COLOR_BTNFACE},   {L"ControlD", COLOR_BTNSHADOW},
        {L"ControlLightLight", COLOR_BTNHIGHLIGHT}, {L"Info", COLOR_INFOBK}, {L"InfoT", COLOR_INFOTEXT},
        {L"ScrollBar", COLOR_SCROLLBAR}, {L"A", COLOR_ACTIVEBORDER},        {L"MenuBar", COLOR_MENUBAR},
        {L"HotTrack", COLOR_HOTLIGHT},   {L"Desktop", COLOR_DESKTOP},       {L"WindowTextX", -1},
        {L"X", -1},                      {L"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nIndex, QKVMarkupFindSystemColor(c.lpszName)) << c.lpszName;
    // The length cuts the text to "WindowText"; read to its end it would match nothing.
    EXPECT_EQ(COLOR_WINDOWTEXT, QKVMarkupFindSystemColor(L"WindowTextColor", 10));
}

TEST(MarkupConverters, NumberGrammar)
{
    // A number is an optional sign, then digits with at most one point and at least one digit.
    // Spaces may surround it but not split it; tabs and exponents are refused.
    const struct
    {
        LPCWSTR lpszText;
        bool bValid;
        double dValue;
    } cases[] = {
        {L"1.5", true, 1.5},  {L".5", true, 0.5},   {L"-2", true, -2},   {L"+3.", true, 3},
        {L"  4  ", true, 4},  {L"007", true, 7},    {L"1e3", false, 0},  {L"1.2.3", false, 0},
        {L".", false, 0},     {L"-", false, 0},     {L"", false, 0},     {L"\t1", false, 0},
        {L"1\t", false, 0},   {L"1 2", false, 0},   {L"- 1", false, 0},
    };
    for (const auto& c : cases)
    {
        // No row expects -99, so a success that stores nothing is noticed.
        double d = -99;
        EXPECT_EQ(c.bValid, QKVMarkupParseNumber(c.lpszText, &d) != FALSE) << c.lpszText;
        if (c.bValid)
        {
            EXPECT_DOUBLE_EQ(c.dValue, d) << c.lpszText;
        }
    }
    // With a separator and the rest left to the caller, as a point is read.
    double dX = 0, dY = 0;
    LPCWSTR lpszRest = NULL;
    // The separator is consumed with the blanks on both sides of it, so the rest starts right at
    // the next number. Fatal, since the rest would otherwise be NULL below.
    ASSERT_TRUE(QKVMarkupParseNumber(L"0 , 0.5", &dX, ',', FALSE, &lpszRest));
    EXPECT_STREQ(L"0.5", lpszRest);
    // The last number needs no comma after it.
    ASSERT_TRUE(QKVMarkupParseNumber(lpszRest, &dY, ',', TRUE));
    EXPECT_DOUBLE_EQ(0.5, dY);
    // A missing number before the separator is an error and does not count as 0.
    EXPECT_FALSE(QKVMarkupParseNumber(L",1", &dX, ',', FALSE, &lpszRest));
}
