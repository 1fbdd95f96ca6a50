// Markup objects: reference counts, the value classes with their text conversions, equality and
// hashing, the shared instances, and what the base rejects as content.
#include "markup/QKVMarkupPanel.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_test_support.h"

#include <climits>

namespace
{
// An object that records its final release instead of dying, so its count can be watched at 0.
class CFinalReleaseProbe : public CQKVMarkupObject
{
public:
    // A counter, not a flag, so that a second final release would show up as 2.
    int m_nFinalReleases = 0;

protected:
    // The probe lives on the stack in its test, so this override must not delete it. Counting
    // alone also keeps the object readable once its count has reached 0.
    void OnFinalRelease() override { m_nFinalReleases++; }
};

// Converts text through a throwaway object of the target type, and gives NULL when the text does
// not convert. The scratch object and the text are released on return, while the result carries a
// reference that the caller must take over, which is why callers wrap it in a CMarkupRef.
CQKVMarkupObject* Convert(CQKVMarkupType* pType, LPCWSTR lpszText)
{
    CMarkupRef<> temp(pType->CreateObject());
    CMarkupRef<> text(MarkupText(lpszText));
    return temp->ConvertFrom(NULL, text);
}
} // namespace

TEST(MarkupObject, ReleaseAtZeroDoesNothingAndDestroysOnce)
{
    CFinalReleaseProbe probe;
    // The probe starts with a count of 1, so this makes it 2. The first Release() then returns 1,
    // and the second returns 0 and runs OnFinalRelease().
    probe.AddRef();
    EXPECT_EQ(1u, probe.Release());
    EXPECT_EQ(0u, probe.Release());
    EXPECT_EQ(1, probe.m_nFinalReleases);
    EXPECT_EQ(0u, probe.Release());   // already 0: left alone
    EXPECT_EQ(0u, probe.GetRefCount());
    EXPECT_EQ(1, probe.m_nFinalReleases);
}

TEST(MarkupObject, DynamicCastFollowsTheTypeChain)
{
    CMarkupRef<> border(CQKVMarkupBorder::GetMarkupType()->CreateObject());
    EXPECT_EQ(border.get(), QKVMarkupDynamicCast(CQKVMarkupFrameworkElement::GetMarkupType(), border));
    EXPECT_EQ(border.get(), QKVMarkupDynamicCast(CQKVMarkupObject::GetMarkupType(), border));
    // Border and panel are on different branches of the type chain, so the cast fails even though
    // both are markup classes.
    EXPECT_EQ(NULL, QKVMarkupDynamicCast(CQKVMarkupPanel::GetMarkupType(), border));
    // A NULL object is accepted and gives NULL, even for the root type.
    EXPECT_EQ(NULL, QKVMarkupDynamicCast(CQKVMarkupObject::GetMarkupType(), NULL));
    // A class without a record of its own answers its nearest registered base.
    EXPECT_EQ(CQKVMarkupBorder::GetMarkupType()->GetBaseType(), CQKVMarkupFrameworkElement::GetMarkupType());
}

TEST(MarkupValues, IntegerConversionTakesTheLeadingDigitsAndSaturates)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is not
    // a decimal digit: "12px" gives 12, and "0x10" gives 0 because the x ends the number. Text
    // without digits still converts, to 0, and values out of range are clamped to INT_MAX or
    // INT_MIN.
    const struct
    {
        LPCWSTR lpszText;
        int nExpected;
    } cases[] = {
        {L"12px", 12},          {L"abc", 0},           {L"-7x", -7},    {L"  +42", 42},  {L"", 0},
        {L"2147483647", INT_MAX}, {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN}, {L"0x10", 0},
    };
    for (const auto& c : cases)
    {
        CMarkupRef<> value(Convert(CQKVMarkupInt::GetMarkupType(), c.lpszText));
        // ASSERT, because the next line dereferences the pointer; a failure here ends the whole
        // test, not just this row.
        ASSERT_TRUE(value.get() != NULL) << c.lpszText;
        EXPECT_EQ(c.nExpected, static_cast<CQKVMarkupInt*>(value.get())->GetValue()) << c.lpszText;
    }
    CMarkupRef<> notString(new CQKVMarkupInt(3));
    CMarkupRef<> temp(new CQKVMarkupInt());
    // Only a string serves as a source: even an object that already has the target class is
    // refused with NULL.
    EXPECT_EQ(NULL, temp->ConvertFrom(NULL, notString));
}

TEST(MarkupValues, DoubleConversionReadsTheWholeText)
{
    // Unlike the integer, a double refuses text it cannot read to the end: "1.5x" gives NULL where
    // "12px" gives 12. Blanks on either side are allowed, an exponent is not, and at least one
    // digit is needed. dExpected is not looked at in rows that do not convert.
    const struct
    {
        LPCWSTR lpszText;
        bool bConverts;
        double dExpected;
    } cases[] = {
        {L"1.5", true, 1.5}, {L" -2.25 ", true, -2.25}, {L".5", true, 0.5}, {L"1.5x", false, 0},
        {L"1e3", false, 0},  {L"1.2.3", false, 0},      {L"", false, 0},    {L".", false, 0},
    };
    for (const auto& c : cases)
    {
        CMarkupRef<> value(Convert(CQKVMarkupDouble::GetMarkupType(), c.lpszText));
        EXPECT_EQ(c.bConverts, value.get() != NULL) << c.lpszText;
        if (value.get())
        {
            EXPECT_DOUBLE_EQ(c.dExpected, static_cast<CQKVMarkupDouble*>(value.get())->GetValue()) << c.lpszText;
        }
    }
}

TEST(MarkupValues, BooleansAreTheSharedInstancesInAnyCase)
{
    CMarkupRef<CQKVMarkupBool> trueValue(QKVMarkupTrueValue());
    CMarkupRef<CQKVMarkupBool> falseValue(QKVMarkupFalseValue());
    for (LPCWSTR lpsz : {L"true", L"TRUE", L"True"})
    {
        CMarkupRef<> value(Convert(CQKVMarkupBool::GetMarkupType(), lpsz));
        // Pointers are compared, not values: the conversion has to return the shared object
        // itself, so a new object holding true would fail.
        EXPECT_EQ(static_cast<CQKVMarkupObject*>(trueValue.get()), value.get()) << lpsz;
    }
    CMarkupRef<> value(Convert(CQKVMarkupBool::GetMarkupType(), L"fAlSe"));
    EXPECT_EQ(static_cast<CQKVMarkupObject*>(falseValue.get()), value.get());
    // Blanks are not trimmed here, so " True" fails although the number conversions accept a
    // leading blank.
    for (LPCWSTR lpsz : {L"yes", L"1", L" True", L""})
        EXPECT_EQ(NULL, CMarkupRef<>(Convert(CQKVMarkupBool::GetMarkupType(), lpsz)).get()) << lpsz;
    // The keys of the two booleans are their values, 1 and 0, unlike the integers further down,
    // whose keys differ between equal objects.
    EXPECT_EQ(1u, trueValue->GetHashKey());
    EXPECT_EQ(0u, falseValue->GetHashKey());
}

TEST(MarkupValues, SharedInstancesAreHandedOutWithAReferenceEach)
{
    CMarkupRef<CQKVMarkupEnum> zero(QKVMarkupCreateEnumValue(0));
    // Read while zero holds its own reference. The pass with i = 0 below takes two more on the
    // same object and drops them at the end of the loop body, so the count must come back to this
    // number.
    DWORD nBefore = zero->GetRefCount();
    for (int i = 0; i <= 7; i++)
    {
        CMarkupRef<CQKVMarkupEnum> a(QKVMarkupCreateEnumValue(i)), b(QKVMarkupCreateEnumValue(i));
        EXPECT_EQ(a.get(), b.get()) << i;
        EXPECT_EQ(i, a->GetValue());
    }
    EXPECT_EQ(nBefore, zero->GetRefCount());   // every hand-out was given back
    // Values just outside 0 to 7, and one far beyond, get a new object on each call. Code that
    // compares enum values must therefore use IsEqual() and not the pointers.
    for (int n : {-1, 8, 700})
    {
        CMarkupRef<CQKVMarkupEnum> a(QKVMarkupCreateEnumValue(n)), b(QKVMarkupCreateEnumValue(n));
        EXPECT_NE(a.get(), b.get()) << n;
        EXPECT_TRUE(a->IsEqual(b)) << n;
    }
    CMarkupRef<CQKVMarkupThickness> t1(QKVMarkupDefaultThickness()), t2(QKVMarkupDefaultThickness());
    EXPECT_EQ(t1.get(), t2.get());
    EXPECT_EQ(0, t1->left + t1->top + t1->right + t1->bottom);

    // Strings: empty, one space and one line feed are shared; anything else is a copy of its own.
    CMarkupRef<CQKVMarkupString> empty1(CQKVMarkupString::CreateValue(NULL)), empty2(CQKVMarkupString::CreateValue(L""));
    // The second call passes two blanks with a length of 1, so the shared space is chosen by the
    // text after the length is applied, not by the whole buffer.
    CMarkupRef<CQKVMarkupString> space1(CQKVMarkupString::CreateValue(L" ")), space2(CQKVMarkupString::CreateValue(L"  ", 1));
    CMarkupRef<CQKVMarkupString> lf1(CQKVMarkupString::CreateValue(L"\n")), lf2(CQKVMarkupString::CreateValue(L"\n"));
    CMarkupRef<CQKVMarkupString> x1(CQKVMarkupString::CreateValue(L"x")), x2(CQKVMarkupString::CreateValue(L"x"));
    EXPECT_EQ(empty1.get(), empty2.get());
    EXPECT_EQ(space1.get(), space2.get());
    EXPECT_EQ(lf1.get(), lf2.get());
    EXPECT_NE(x1.get(), x2.get());
    CMarkupRef<> fresh(CQKVMarkupString::GetMarkupType()->CreateObject());   // the creation function: a new empty one
    EXPECT_NE(static_cast<CQKVMarkupObject*>(empty1.get()), fresh.get());
    EXPECT_TRUE(empty1->IsEqual(fresh));
}

TEST(MarkupValues, StringsCompareAndHashByTextOtherValuesByAddress)
{
    CMarkupRef<CQKVMarkupString> ab1(CQKVMarkupString::CreateValue(L"ab")), ab2(CQKVMarkupString::CreateValue(L"abc", 2));
    CMarkupRef<CQKVMarkupString> abc(CQKVMarkupString::CreateValue(L"abc"));
    // The source goes on with a "c", so this also checks that the copy is terminated after its two
    // characters.
    EXPECT_STREQ(L"ab", ab2->GetBuffer());
    EXPECT_TRUE(ab1->IsEqual(ab2));
    EXPECT_EQ(ab1->GetHashKey(), ab2->GetHashKey());
    // The key is built by multiplying by 33 and adding the next character: 97 * 33 + 98 = 3299 for
    // "ab".
    EXPECT_EQ((UINT_PTR)('a' * 33 + 'b'), ab1->GetHashKey());
    EXPECT_FALSE(ab1->IsEqual(abc));

    CMarkupRef<CQKVMarkupInt> five1(new CQKVMarkupInt(5)), five2(new CQKVMarkupInt(5)), six(new CQKVMarkupInt(6));
    CMarkupRef<CQKVMarkupEnum> enumFive(new CQKVMarkupEnum(5));
    EXPECT_TRUE(five1->IsEqual(five2));
    // Both objects are alive at once, so their addresses differ, and so do their keys although the
    // objects are equal. An integer cannot be looked up by its number through this key.
    EXPECT_NE(five1->GetHashKey(), five2->GetHashKey());
    EXPECT_FALSE(five1->IsEqual(six));
    EXPECT_FALSE(five1->IsEqual(enumFive));   // same number, other class
    EXPECT_FALSE(five1->IsEqual(NULL));
}

TEST(MarkupValues, ColoursFromHexAndNames)
{
    // The text is in the order red, green, blue, with an optional alpha pair in front, while the
    // value holds alpha in the high byte and red in the lowest. "#0a0B0c" thus becomes 0xFF0C0B0A,
    // with alpha FF filled in, and "#80FF0000" becomes 0x800000FF. Exactly six or eight characters
    // must follow the "#". Names ignore case but are not trimmed. In "# 12345" the first field
    // skips the blank and takes 12, the next takes 34, and 5 is left for blue: 0xFF053412.
    const struct
    {
        LPCWSTR lpszText;
        bool bConverts;
        DWORD clrExpected;
    } cases[] = {
        {L"#FF0000", true, 0xFF0000FF}, {L"#80FF0000", true, 0x800000FF}, {L"#0a0B0c", true, 0xFF0C0B0A},
        {L"Lime", true, 0xFF00FF00},    {L"LIME", true, 0xFF00FF00},      {L"Transparent", true, 0x00FFFFFF},
        {L"#F00", false, 0},            {L"#FF00001", false, 0},          {L"#GG0000", false, 0},
        {L"Grey", false, 0},            {L"Lime ", false, 0},             {L"", false, 0},
        // Each field reads as "%2x" does: blanks before it skipped, a sign taking one of its two places.
        {L"# 12345", true, 0xFF053412}, {L"#1 2 3 ", true, 0xFF030201},   {L"#+1+2+3", true, 0xFF030201},
        {L"#\t1\n2\r3", true, 0xFF030201}, {L"#80 1 2 3", true, 0x80030201},
        {L"#-1-2-3", false, 0},         {L"#+ 1234", false, 0},           {L"#12 34 ", false, 0},
    };
    for (const auto& c : cases)
    {
        CMarkupRef<> value(Convert(CQKVMarkupColor::GetMarkupType(), c.lpszText));
        EXPECT_EQ(c.bConverts, value.get() != NULL) << c.lpszText;
        if (value.get())
        {
            EXPECT_EQ(c.clrExpected, static_cast<CQKVMarkupColor*>(value.get())->GetValue()) << c.lpszText;
        }
    }
    // RGB() puts red in the lowest byte and leaves the high byte 0; the one-argument constructor
    // makes the colour opaque.
    EXPECT_EQ(0xFF0000FFu, CQKVMarkupColor(RGB(255, 0, 0)).GetValue());
    EXPECT_EQ(0x400000FFu, CQKVMarkupColor(0x40, 0xAB0000FF).GetValue());   // only the low three bytes count
}

TEST(MarkupValues, ColourElementTakesItsValueAsText)
{
    CMarkupRef<CQKVMarkupColor> color(new CQKVMarkupColor());
    // The text is handed over without a CMarkupRef, since content that is accepted passes to the
    // object.
    color->SetContentObject(NULL, MarkupText(L"#102030"));
    EXPECT_EQ(0xFF302010u, color->GetValue());

    CMarkupRef<CQKVMarkupString> bad(MarkupText(L"nonsense"));
    EXPECT_EQ(L"Cannot convert the string 'nonsense' into a 'CQKVMarkupColor' object",
              BuilderErrorOf([&] { color->SetContentObject(NULL, bad); }));
    CMarkupRef<> number(new CQKVMarkupInt(1));
    EXPECT_EQ(L"Cannot add content to an object of type 'CQKVMarkupColor'",
              BuilderErrorOf([&] { color->SetContentObject(NULL, number); }));
    EXPECT_EQ(1u, bad->GetRefCount());   // rejected content stays the caller's
    // Neither of the two refusals has changed the colour set at the start.
    EXPECT_EQ(0xFF302010u, color->GetValue());

    // A message that would be longer is cut at 255 characters.
    CMarkupRef<> longText(MarkupText(std::wstring(400, 'z').c_str()));
    // The message has 27 characters before the quoted text, so 228 of the 400 z's fit, and the
    // closing quote and the class name are lost.
    std::wstring strMessage = BuilderErrorOf([&] { color->SetContentObject(NULL, longText); });
    EXPECT_EQ(255u, strMessage.size());
    EXPECT_EQ(0u, strMessage.find(L"Cannot convert the string 'zzz"));
}

TEST(MarkupValues, ThicknessFromOneOrFourIntegers)
{
    // A single integer sets all four sides, so "x" reads as 0 just as in the integer conversion.
    // Text with commas must yield four numbers, which is why "a,b,c,d" and "1,2" fail. The rows
    // that fail leave the four sides out; they are zero and are not read.
    const struct
    {
        LPCWSTR lpszText;
        bool bConverts;
        int l, t, r, b;
    } cases[] = {
        {L"4", true, 4, 4, 4, 4},
        {L"1,2,3,4", true, 1, 2, 3, 4},
        {L"1, 2, 3, 4", true, 1, 2, 3, 4},
        {L"\t1,\n2,\r\n 3,4", true, 1, 2, 3, 4},           // a blank in the format is any white space
        {L"010,0x10,-1,+2", true, 8, 16, -1, 2},           // "%i": octal and hexadecimal too
        {L"1,2,3,4,5", true, 1, 2, 3, 4},                  // what follows the fourth is not read
        {L"99999999999,0,0,-99999999999", true, INT_MAX, 0, 0, INT_MIN},
        {L"x", true, 0, 0, 0, 0},
        {L"1 ,2,3,4", false},                              // the comma must follow the number
        {L"1,2", false},
        {L"1,,3,4", false},
        {L"a,b,c,d", false},
    };
    for (const auto& c : cases)
    {
        CMarkupRef<> value(Convert(CQKVMarkupThickness::GetMarkupType(), c.lpszText));
        ASSERT_EQ(c.bConverts, value.get() != NULL) << c.lpszText;
        if (value.get())
        {
            EXPECT_TRUE(CQKVMarkupThickness(c.l, c.t, c.r, c.b).IsEqual(value)) << c.lpszText;
        }
    }
}

TEST(MarkupValues, DeflateRectNeverInverts)
{
    // The left and top sides are added, the right and bottom ones subtracted: 100 - 3 = 97 and 50
    // - 4 = 46 in the first row. In the second, the right edge would be 10 - 8 = 2, left of the
    // new left edge 8, so it is held at 8 and the rectangle becomes empty. Negative sides enlarge:
    // 10 to 20 becomes 5 to 25.
    const struct
    {
        RECT rc;
        CQKVMarkupThickness thickness;
        RECT rcExpected;
    } cases[] = {
        {{0, 0, 100, 50}, {1, 2, 3, 4}, {1, 2, 97, 46}},
        {{0, 0, 10, 10}, {8, 8, 8, 8}, {8, 8, 8, 8}},
        {{10, 10, 20, 20}, {-5, 0, -5, 0}, {5, 10, 25, 20}},
    };
    for (const auto& c : cases)
    {
        // DeflateRect() changes the rectangle in place, so it works on a copy of the constant
        // table row.
        RECT rc = c.rc;
        CQKVMarkupThickness::DeflateRect(rc, &c.thickness);
        EXPECT_TRUE(EqualRect(&rc, &c.rcExpected)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
    RECT rc = {1, 2, 3, 4}, rcSame = rc;
    // A NULL thickness means no deflation.
    CQKVMarkupThickness::DeflateRect(rc, NULL);
    EXPECT_TRUE(EqualRect(&rc, &rcSame));
}

TEST(MarkupObject, BaseRejectsContentWithItsClassName)
{
    // An integer accepts no content, not even text it could convert from. A string and any other
    // object are both refused, but with different messages, so the wording tells which kind of
    // content was offered.
    CMarkupRef<> value(new CQKVMarkupInt(1));
    CMarkupRef<> text(MarkupText(L"hello"));
    EXPECT_EQ(L"Cannot convert the string 'hello' into a 'CQKVMarkupInt' object",
              BuilderErrorOf([&] { value->SetContentObject(NULL, text); }));
    CMarkupRef<> other(new CQKVMarkupDouble(1));
    EXPECT_EQ(L"Cannot add content to an object of type 'CQKVMarkupInt'",
              BuilderErrorOf([&] { value->SetContentObject(NULL, other); }));
    EXPECT_FALSE(value->HasContentObject());
    EXPECT_FALSE(value->AllowWhiteSpaceContent());
}

TEST(MarkupObject, PropertyValuesFromTextGoThroughTheConverterThenTheType)
{
    // The types are set up before the static property pointers are used below; tests that only
    // call GetMarkupType() do without this.
    InitMarkupTypes();
    CMarkupRef<> border(CQKVMarkupBorder::GetMarkupType()->CreateObject());
    CQKVMarkupBuilder builder;
    border->SetPropertyObject(&builder, CQKVMarkupBorder::m_pPaddingProperty, MarkupText(L"1,2,3,4"));
    // GetValue() lends its pointer: the result is compared here, and cast further down, without
    // being released.
    EXPECT_TRUE(CQKVMarkupThickness(1, 2, 3, 4).IsEqual(border->GetValue(CQKVMarkupBorder::m_pPaddingProperty)));

    CMarkupRef<> textBlock(CQKVMarkupTextBlock::GetMarkupType()->CreateObject());
    // The name "bold" is stored as an enum object with the value 700.
    textBlock->SetPropertyObject(&builder, CQKVMarkupTextBlock::m_pFontWeightProperty, MarkupText(L"bold"));
    CQKVMarkupObject* pWeight = textBlock->GetValue(CQKVMarkupTextBlock::m_pFontWeightProperty);
    // The class is checked before the static_cast below, which would not notice an object of
    // another type.
    ASSERT_TRUE(pWeight && pWeight->IsKindOf(CQKVMarkupEnum::GetMarkupType()));
    EXPECT_EQ(700, static_cast<CQKVMarkupEnum*>(pWeight)->GetValue());

    // A value that neither route reads is reported with the property and type names, and stays the caller's.
    CMarkupRef<CQKVMarkupString> bad(MarkupText(L"1,2"));
    // "1,2" fails because a thickness needs one or four numbers. The message names the attribute
    // as well as the target type, unlike the one for refused content.
    EXPECT_EQ(L"Cannot convert string in attribute 'Padding' to object of type 'CQKVMarkupThickness'",
              BuilderErrorOf([&] { border->SetPropertyObject(&builder, CQKVMarkupBorder::m_pPaddingProperty, bad); }));
    EXPECT_EQ(1u, bad->GetRefCount());
    // The digits of the value that "bold" stands for are not accepted as text: this property reads
    // names.
    CMarkupRef<CQKVMarkupString> word(MarkupText(L"700"));
    EXPECT_EQ(L"Cannot convert string in attribute 'FontWeight' to object of type 'CQKVMarkupEnum'",
              BuilderErrorOf([&] {
                  textBlock->SetPropertyObject(&builder, CQKVMarkupTextBlock::m_pFontWeightProperty, word);
              }));
}
