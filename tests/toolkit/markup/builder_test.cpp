// The markup builder: its error texts with line and position, white space in content, property
// elements, markup extensions and resources, the encoding declaration, the nesting limit, and elements
// given out as resources.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupControls.h"
#include "markup/QKVMarkupPanel.h"
#include "markup/QKVMarkupStyle.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_test_support.h"

#include <string>
#include <vector>

namespace
{
// The contents of a text block's inlines: a run's text in quotes, another inline by its tag.
std::wstring Describe(CQKVMarkupInlineCollection* pInlines)
{
    std::wstring str;
    for (int i = 0; i < pInlines->GetCount(); i++)
    {
        CQKVMarkupInline* pInline = pInlines->GetInline(i);
        if (i > 0)
            str += L"|";
        if (pInline->GetTagName() == NULL && pInline->IsKindOf(CQKVMarkupRun::GetMarkupType()))
            str += L"'" + std::wstring(static_cast<CQKVMarkupRun*>(pInline)->GetText()) + L"'";
        else
            str += pInline->GetTagName();
    }
    return str;
}

COLORREF ColorOf(CQKVMarkupObject* pBrush)
{
    CQKVMarkupSolidColorBrush* pSolid = QKVMarkupDynamicCastT<CQKVMarkupSolidColorBrush>(pBrush);
    return pSolid ? pSolid->GetColor() : (COLORREF)-1;
}
} // namespace

TEST(MarkupBuilder, ErrorTexts)
{
    struct
    {
        const char* pszText;
        LPCWSTR lpszError;
    } cases[] = {
        {"", L"Data at the root level is invalid"},
        {"  just text", L"Data at the root level is invalid"},
        {"<TextBlock/>text", L"Data at the root level is invalid. Line 1, position 17"},
        {"<!-- nothing -->", L"Root element is missing. Line 1, position 17"},
        {"<TextBlock>\n<Bold>", L"Unexpected end of file has occurred. The following elements are not closed: 'Bold'. "
                                L"Line 2, position 7"},
        {"<TextBlock/><TextBlock/>", L"There are multiple root elements. Line 1, position 24"},
        {"<TextBlock><Frame/></TextBlock>", L"The tag 'Frame' does not exist in XML namespace. Line 1, position 19"},
        {"<x:TextBlock/>", L"The tag 'x:TextBlock' does not exist in XML namespace. Line 1, position 14"},
        {"<TextBlock><Bold.Nope/></TextBlock>",
         L"The tag 'Bold.Nope' does not exist in XML namespace. Line 1, position 23"},
        {"</TextBlock>", L"Unexpected end tag. Line 1, position 13"},
        {"<Border></TextBlock>", L"The 'Border' start tag does not match the end tag of 'TextBlock'. Line 1, position 21"},
        {"<TextBlock><TextBlock.Foreground></TextBlock.Foreground></TextBlock>",
         L"'Foreground' property does not have a value. Line 1, position 57"},
        {"<TextBlock Colour='Red'/>", L"The property 'Colour' does not exist in XML namespace. Line 1, position 24"},
        {"<TextBlock Text='open/>", L"Unexpected token. The expected token is '\"' or '''. Line 1, position 24"},
        {"<TextBlock Margin='1,2'/>",
         L"Cannot convert string in attribute 'Margin' to object of type 'CQKVMarkupThickness'. Line 1, position 24"},
        {"<TextBlock Tag='{x:Type Run'/>", L"Markup extension expressions must end with '}'. Line 1, position 29"},
        {"<TextBlock Foreground='{x:Static SystemColors.NoSuchBrush}'/>",
         L"Cannot find the static member  'SystemColors.NoSuchBrush'. Line 1, position 60"},
        {"<TextBlock Tag='{x:Type Frame}'/>", L"Cannot find type 'Frame'. Line 1, position 32"},
        {"<TextBlock Foreground='{StaticResource brush}'/>",
         L"Cannot find resource named 'brush'. Resource names are case sensitive. Line 1, position 47"},
        {"<TextBlock Tag='{Binding Path}'/>", L"The tag 'Binding Path' does not exist in XML namespace. Line 1, position 32"},
        {"<Bold>text</Bold>", L"Root element have to be 'CQKVMarkupUIElement' type"},
        // What objects themselves refuse, with the builder's line and position.
        {"<TextBlock MouseEnter='OnEnter'/>", L"'OnEnter' delegate not found. Line 1, position 32"},
        {"<TextBlock><InlineUIContainer><Bold/></InlineUIContainer></TextBlock>",
         L"'CQKVMarkupBold' object cannot be added to 'CQKVMarkupInlineUIContainer'. Object cannot be converted to "
         L"type 'CQKVMarkupUIElement'. Line 1, position 38"},
    };
    CMarkupFixture f;
    for (const auto& c : cases)
    {
        EXPECT_EQ(NULL, f.Parse(c.pszText)) << c.pszText;
        EXPECT_EQ(std::wstring(c.lpszError), f.Error()) << c.pszText;
        EXPECT_EQ(1u, f.Context()->GetRefCount()) << c.pszText;   // nothing of the partial tree survives
    }
}

TEST(MarkupBuilder, WhiteSpaceInContent)
{
    struct
    {
        const char* pszText;
        LPCWSTR lpszInlines;
    } cases[] = {
        {"<TextBlock>Hello</TextBlock>", L"'Hello'"},
        {"<TextBlock>   two  \t  words   </TextBlock>", L"'two words'"},
        {"<TextBlock>\r\n  line one\r\n  line two\r\n</TextBlock>", L"'line one line two'"},
        {"<TextBlock>a <Bold>b</Bold> c</TextBlock>", L"'a '|Bold|' c'"},
        {"<TextBlock><Bold>a</Bold> <Italic>b</Italic></TextBlock>", L"Bold|' '|Italic"},
        {"<TextBlock> <Bold>a</Bold></TextBlock>", L"Bold"},
        {"<TextBlock>a&amp;b &lt;c&gt; &#65;</TextBlock>", L"'a&b <c> A'"},
        {"<TextBlock>{StaticResource key}</TextBlock>", L"'{StaticResource key}'"},
        {"<TextBlock>x<!-- a comment --> y<![CDATA[ <cdata/> ]]></TextBlock>", L"'x y'"},
        {"<TextBlock Text='{}{literal}'/>", L"'{literal}'"},
    };
    CMarkupFixture f;
    for (const auto& c : cases)
    {
        CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(c.pszText);
        ASSERT_TRUE(pTextBlock != NULL) << c.pszText << ": " << f.Error();
        EXPECT_EQ(std::wstring(c.lpszInlines), Describe(pTextBlock->GetInlines())) << c.pszText;
    }
}

TEST(MarkupBuilder, PropertyElementsAndAttachedProperties)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock xmlns='http://anything' TextElement.FontSize='20'>"
        "<TextBlock.Foreground><SolidColorBrush Color='#FF0000'/></TextBlock.Foreground>"
        "<TextBlock.Background><LinearGradientBrush StartPoint='0,0' EndPoint='1,0'>"
        "<GradientStop Color='Red' Offset='0'/><GradientStop Color='Blue' Offset='1'/></LinearGradientBrush>"
        "</TextBlock.Background>"
        "<TextBlock.ToolTip>a tip</TextBlock.ToolTip>text</TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL) << f.Error();
    EXPECT_EQ(RGB(255, 0, 0), ColorOf(pTextBlock->GetValue(CQKVMarkupTextBlock::m_pForegroundProperty)));
    CQKVMarkupLinearGradientBrush* pGradient = QKVMarkupDynamicCastT<CQKVMarkupLinearGradientBrush>(
        pTextBlock->GetValue(CQKVMarkupTextBlock::m_pBackgroundProperty));
    ASSERT_TRUE(pGradient != NULL);
    EXPECT_EQ(2, pGradient->GetGradientStops()->GetCount());
    EXPECT_EQ(1.0, pGradient->GetEndPoint()->x);
    EXPECT_STREQ(L"a tip", QKVMarkupGetString(pTextBlock->GetValue(CQKVMarkupInputElement::m_pToolTipProperty)));
    CQKVMarkupInt* pSize = static_cast<CQKVMarkupInt*>(pTextBlock->GetValue(CQKVMarkupTextBlock::m_pFontSizeProperty));
    ASSERT_TRUE(pSize != NULL);
    EXPECT_EQ(20, pSize->GetValue());
    EXPECT_EQ(L"'text'", Describe(pTextBlock->GetInlines()));

    // A property element holding several items fills a new collection of the property's type.
    CQKVMarkupTextBlock* pStyled = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock><TextBlock.Style><Style TargetType='TextBlock'><Style.Triggers>"
        "<Trigger Property='IsMouseOver' Value='True'><Trigger.Setters><Setter Property='FontSize' Value='30'/>"
        "</Trigger.Setters></Trigger><Trigger Property='Tag' Value='x'/></Style.Triggers></Style></TextBlock.Style>"
        "</TextBlock>");
    ASSERT_TRUE(pStyled != NULL) << f.Error();
    ASSERT_TRUE(pStyled->GetStyle() != NULL);
    EXPECT_EQ(2, pStyled->GetStyle()->GetTriggers()->GetCount());
}

TEST(MarkupBuilder, SystemColoursTypesAndResources)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock Foreground='{x:Static SystemColors.WindowTextBrush}' Tag='{x:Type Bold}'>"
        "<TextBlock.Resources><SolidColorBrush x:Key='accent' Color='Orange'/>"
        "<SolidColorBrush x:Key='same' Color='{StaticResource {x:Static SystemColors.ScrollBarColorKey}}'/>"
        "<SolidColorBrush x:Key='{}{braced}' Color='Lime'/></TextBlock.Resources>"
        "<Run Name='a' Foreground='{StaticResource accent}' Background='{x:Static SystemColors.WindowTextBrush}'>a</Run>"
        "<Run Name='b' Foreground='{DynamicResource  accent}' Background='{StaticResource {}{braced}}'>b</Run>"
        "<Run Name='c' Foreground='{StaticResource same}'>c</Run></TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL) << f.Error();
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), ColorOf(pTextBlock->GetValue(CQKVMarkupTextBlock::m_pForegroundProperty)));
    EXPECT_EQ(CQKVMarkupBold::GetMarkupType(), pTextBlock->GetValue(CQKVMarkupFrameworkElement::m_pTagProperty));
    CQKVMarkupInlineCollection* pInlines = pTextBlock->GetInlines();
    EXPECT_EQ(RGB(255, 165, 0), ColorOf(pInlines->GetInline(0)->GetValue(CQKVMarkupTextElement::m_pForegroundProperty)));
    EXPECT_EQ(RGB(255, 165, 0), ColorOf(pInlines->GetInline(1)->GetValue(CQKVMarkupTextElement::m_pForegroundProperty)));
    EXPECT_EQ(RGB(0, 255, 0), ColorOf(pInlines->GetInline(1)->GetValue(CQKVMarkupTextElement::m_pBackgroundProperty)));
    // A colour key not found among the resources falls back to the system colour (ScrollBar is 0).
    EXPECT_EQ(::GetSysColor(COLOR_SCROLLBAR),
              ColorOf(pInlines->GetInline(2)->GetValue(CQKVMarkupTextElement::m_pForegroundProperty)));
    // Each system colour object is made once per build.
    EXPECT_EQ(pTextBlock->GetValue(CQKVMarkupTextBlock::m_pForegroundProperty),
              pInlines->GetInline(0)->GetValue(CQKVMarkupTextElement::m_pBackgroundProperty));

    // Prefix matches in table order: "Win" is "Window"; the "Color" form is a colour.
    CQKVMarkupTextBlock* pColours = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock><TextBlock.Resources><Color x:Key='c'>{x:Static SystemColors.WinColor}</Color></TextBlock.Resources>"
        "<Run Foreground='{x:Static SystemColors.WinBrush}'>x</Run></TextBlock>");
    EXPECT_EQ(NULL, pColours);   // braces in content are text, which is no colour
    pColours = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock Foreground='{x:Static SystemColors.WinBrush}'/>");
    ASSERT_TRUE(pColours != NULL) << f.Error();
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), ColorOf(pColours->GetValue(CQKVMarkupTextBlock::m_pForegroundProperty)));

    // Resources of an enclosing element resolve; a sibling's do not.
    EXPECT_TRUE(f.Parse("<TextBlock><Span><Span.Resources><SolidColorBrush x:Key='k' Color='Red'/></Span.Resources>"
                        "<Run Foreground='{StaticResource k}'>in</Run></Span></TextBlock>") != NULL)
        << f.Error();
    EXPECT_EQ(NULL, f.Parse("<TextBlock><Span><Span.Resources><SolidColorBrush x:Key='k' Color='Red'/></Span.Resources>"
                            "</Span><Run Foreground='{StaticResource k}'>out</Run></TextBlock>"));
    EXPECT_EQ(L"Cannot find resource named 'k'. Resource names are case sensitive. Line 1, position 134", f.Error());
    // Keywords end with their space.
    EXPECT_EQ(NULL, f.Parse("<TextBlock Tag='{StaticResource}'/>"));
    EXPECT_EQ(L"The tag 'StaticResource' does not exist in XML namespace. Line 1, position 34", f.Error());
}

TEST(MarkupBuilder, Utf8OnlyAfterALowerCaseDeclaration)
{
    struct
    {
        const char* pszText;
        LPCWSTR lpszInlines;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><TextBlock>caf\xC3\xA9</TextBlock>", L"'caf\x00E9'"},
        {"<?xml version='1.0' encoding = 'utf-8' ?>\r\n<TextBlock>caf\xC3\xA9</TextBlock>", L"'caf\x00E9'"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><TextBlock>caf\xC3\xA9</TextBlock>", L"'caf\x00C3\x00A9'"},
        {"<TextBlock>caf\xC3\xA9</TextBlock>", L"'caf\x00C3\x00A9'"},
    };
    ASSERT_EQ(1252u, ::GetACP()) << "the cases assume the Western code page";
    CMarkupFixture f;
    for (const auto& c : cases)
    {
        CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(c.pszText);
        ASSERT_TRUE(pTextBlock != NULL) << c.pszText << ": " << f.Error();
        EXPECT_EQ(std::wstring(c.lpszInlines), Describe(pTextBlock->GetInlines())) << c.pszText;
    }
}

TEST(MarkupBuilder, NestingDeeperThanTheLimitIsRefused)
{
    // Nested text blocks recurse the most per level: every one is measured, arranged and drawn inside
    // the one around it.
    auto Nested = [](int nDepth) {
        std::string str;
        for (int i = 0; i < nDepth; i++)
            str += "<TextBlock>x";
        for (int i = 0; i < nDepth; i++)
            str += "</TextBlock>";
        return str;
    };
    CMarkupFixture f;
    CQKVMarkupUIElement* pDeep = f.Parse(Nested(CQKVMarkupBuilder::nMaxDepth).c_str());
    ASSERT_TRUE(pDeep != NULL) << f.Error();
    SIZE sz = QKVMarkupMeasureElement(pDeep, INT_MAX, INT_MAX);
    ASSERT_GT(sz.cx, 0);
    // Each level's "x" sits on the baseline beside the level inside it: a staircase of 256 letters.
    wndtest::Dib dib(sz.cx, sz.cy);
    RECT rc = {0, 0, sz.cx, sz.cy};
    QKVMarkupRenderElement(pDeep, dib.dc, &rc);
    int nColumnsWithInk = 0;
    for (int x = 0; x < sz.cx; x++)
        nColumnsWithInk += dib.Count(x, 0, x + 1, sz.cy, wndtest::IsDark) > 0;
    EXPECT_GT(nColumnsWithInk, CQKVMarkupBuilder::nMaxDepth);
    EXPECT_GT(dib.Count(0, sz.cy / 2, sz.cx / 4, sz.cy, wndtest::IsDark), 0);
    EXPECT_GT(dib.Count(sz.cx * 3 / 4, 0, sz.cx, sz.cy / 2, wndtest::IsDark), 0);

    EXPECT_EQ(NULL, f.Parse(Nested(CQKVMarkupBuilder::nMaxDepth + 1).c_str()));
    EXPECT_EQ(L"Elements are nested more than 256 levels deep. Line 1, position 3084", f.Error());
    EXPECT_EQ(NULL, f.Parse(("<TextBlock>" + std::string(100000, '<') + "Span>").c_str()));
}

TEST(MarkupBuilder, MarkupExtensionsNestAtMostSixteenDeep)
{
    // A resource key may itself be an extension; each level is a stack frame, so outside text must not
    // choose how many there are.
    auto Nested = [](int nDepth) {
        std::string str = "<TextBlock Tag='";
        for (int i = 0; i < nDepth; i++)
            str += "{StaticResource ";
        str += "k";
        str += std::string(nDepth, '}');
        return str + "'/>";
    };
    const std::wstring strTooDeep = L"Markup extensions are nested more than 16 levels deep";
    struct
    {
        int nDepth;
        std::wstring strError;   // the start of the builder's error
    } cases[] = {
        {1, L"Cannot find resource named 'k'"},
        {16, L"Cannot find resource named 'k'"},
        {17, strTooDeep},
        // 200 KB of nesting: refused at the limit, before any deeper level is even looked at.
        {12500, strTooDeep},
    };
    CMarkupFixture f;
    for (const auto& c : cases)
    {
        EXPECT_EQ(NULL, f.Parse(Nested(c.nDepth).c_str())) << c.nDepth;
        EXPECT_EQ(c.strError, f.Error().substr(0, c.strError.size())) << c.nDepth << ": " << f.Error();
    }
    // Each level reads its key up to its own closing brace: the inner key finds the brush, which is no
    // key of any resource, and the message names the outer key's text exactly.
    EXPECT_EQ(NULL, f.Parse("<TextBlock><TextBlock.Resources><SolidColorBrush x:Key='k' Color='Red'/></TextBlock.Resources>"
                            "<Run Foreground='{StaticResource {StaticResource {}k}}'>x</Run></TextBlock>"));
    EXPECT_EQ(L"Cannot find resource named '{StaticResource {}k}'. Resource", f.Error().substr(0, 59));
}

namespace
{
// Resources a0 ... aN-1 in a stack panel, each button holding the one before it, and a button of the
// tree holding the last: a chain N + 1 buttons deep from text that nests three levels.
std::string ButtonChain(int nCount)
{
    std::string str = "<StackPanel><StackPanel.Resources><Button x:Key='a0'/>";
    for (int i = 1; i < nCount; i++)
        str += "<Button x:Key='a" + std::to_string(i) + "' Content='{StaticResource a" + std::to_string(i - 1) + "}'/>";
    return str + "</StackPanel.Resources><Button Content='{StaticResource a" + std::to_string(nCount - 1) +
           "}'/></StackPanel>";
}
} // namespace

// An element has one logical parent: a resource that is an element goes to one place, a style cannot hand
// one element to every element it styles, and what a resource brings along counts towards the nesting
// limit. Brushes and styles stay shareable. A refused text leaves nothing of its tree behind.
TEST(MarkupBuilder, ElementResourcesHaveOneParentAndStayWithinTheNestingLimit)
{
    const std::wstring strSetter = L"A Setter value cannot be an element";
    const std::wstring strNested = L"Elements are nested more than 256 levels deep";
    struct
    {
        std::string strText;
        std::wstring strError;   // the start of the builder's error; empty: the text builds
    } cases[] = {
        // The implicit style would give a0 the content a1 while a1 holds a0: a cycle.
        {"<StackPanel><StackPanel.Resources><Button x:Key='a0'/><Button x:Key='a1' Content='{StaticResource a0}'/>"
         "<Style TargetType='Button'><Setter Property='Content' Value='{StaticResource a1}'/></Style>"
         "</StackPanel.Resources><Button Content='{StaticResource a1}'/></StackPanel>",
         strSetter + L". Line 1, position 188"},
        {ButtonChain(100), L""},
        {ButtonChain(300), strNested},
        {ButtonChain(8000), strNested},
        {"<StackPanel><StackPanel.Resources><Button x:Key='b'/></StackPanel.Resources>"
         "<Button Content='{StaticResource b}'/><Button Content='{StaticResource b}'/></StackPanel>",
         L"Resource 'b' is an element that already has a parent. Line 1, position 151"},
        // Held by another resource is placed too.
        {"<StackPanel><StackPanel.Resources><Button x:Key='a0'/><Button x:Key='a1' Content='{StaticResource a0}'/>"
         "</StackPanel.Resources><Button Content='{StaticResource a0}'/></StackPanel>",
         L"Resource 'a0' is an element that already has a parent"},
        {"<StackPanel><StackPanel.Resources><Button x:Key='a0'/><Style TargetType='Button'><Setter "
         "Property='Content' Value='{StaticResource a0}'/></Style></StackPanel.Resources><Button/></StackPanel>",
         strSetter},
        // Also an element made in place, or made from text for the property, and a trigger's value.
        {"<Button><Button.Style><Style TargetType='Button'><Setter Property='Content'><Setter.Value><Border/>"
         "</Setter.Value></Setter></Style></Button.Style></Button>",
         strSetter},
        {"<Button><Button.Style><Style TargetType='Button'><Setter Property='Content' Value='text'/></Style>"
         "</Button.Style></Button>",
         strSetter},
        {"<Button><Button.Style><Style TargetType='Button'><Style.Triggers><Trigger Property='Content' Value='x'>"
         "<Trigger.Setters><Setter Property='Width' Value='5'/></Trigger.Setters></Trigger></Style.Triggers>"
         "</Style></Button.Style></Button>",
         strSetter},
        // Values that are no elements are shared as before.
        {"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='br' Color='Red'/><Style x:Key='s' "
         "TargetType='Button'><Setter Property='Background' Value='{StaticResource br}'/></Style>"
         "</StackPanel.Resources><Button Style='{StaticResource s}'/><Button Style='{StaticResource s}' "
         "Background='{StaticResource br}'/></StackPanel>",
         L""},
    };
    CMarkupFixture f;
    for (const auto& c : cases)
    {
        const std::string strShown = c.strText.substr(0, 120);
        DWORD nContextRefs = f.Context()->GetRefCount();
        CQKVMarkupUIElement* pRoot = f.Parse(c.strText.c_str());
        if (!c.strError.empty())
        {
            EXPECT_EQ(NULL, pRoot) << strShown;
            EXPECT_EQ(c.strError, f.Error().substr(0, c.strError.size())) << strShown << ": " << f.Error();
            EXPECT_EQ(nContextRefs, f.Context()->GetRefCount()) << strShown;   // no element of it lives on
            continue;
        }
        ASSERT_TRUE(pRoot != NULL) << strShown << ": " << f.Error();
        SIZE sz = QKVMarkupMeasureElement(pRoot, 400, 400);
        EXPECT_GT(sz.cy, 0) << strShown;
        wndtest::Dib dib(400, 400);
        RECT rc = {0, 0, 400, 400};
        QKVMarkupRenderElement(pRoot, dib.dc, &rc);
        EXPECT_GT(dib.Count(0, 0, 400, 400, [](COLORREF clr) { return clr != RGB(255, 255, 255); }), 0) << strShown;
    }

    // The chain is one tree: every button's visual parent is the one holding it, up to the panel.
    CQKVMarkupPanel* pPanel = f.ParseAs<CQKVMarkupPanel>(ButtonChain(3).c_str());
    ASSERT_TRUE(pPanel != NULL) << f.Error();
    CQKVMarkupVisual* pParent = pPanel;
    CQKVMarkupVisual* pInner = pPanel->GetVisualChild(0);
    int nButtons = 0;
    while (CQKVMarkupContentControl* pButton = QKVMarkupDynamicCastT<CQKVMarkupContentControl>(pInner))
    {
        EXPECT_EQ(pParent, pButton->GetVisualParent());
        pParent = pButton;
        pInner = pButton->GetContent();
        nButtons++;
    }
    EXPECT_EQ(4, nButtons);
}
