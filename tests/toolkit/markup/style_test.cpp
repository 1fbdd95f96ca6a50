// Styles, triggers and resources: the setter and dictionary errors, the layers of the value lookup,
// based-on styles, implicit styles by exact type, triggers taking their values back and their order,
// triggers that would set each other without end, and triggers on a property's default.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupStyle.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_test_support.h"

#include <string>

namespace
{
int FontSizeOf(CQKVMarkupObject* pObject)
{
    CQKVMarkupInt* pSize = static_cast<CQKVMarkupInt*>(pObject->GetValue(CQKVMarkupTextElement::m_pFontSizeProperty));
    return pSize ? pSize->GetValue() : -1;
}

COLORREF ForegroundOf(CQKVMarkupObject* pObject)
{
    CQKVMarkupBrush* pBrush = static_cast<CQKVMarkupBrush*>(pObject->GetValue(CQKVMarkupTextElement::m_pForegroundProperty));
    return pBrush ? pBrush->GetColor() : (COLORREF)-1;
}

CQKVMarkupInline* InlineAt(CQKVMarkupTextBlock* pTextBlock, int nIndex)
{
    return pTextBlock->GetInlines()->GetInline(nIndex);
}

// A text block holding an inner text block (the element of interest) inside a resource scope.
std::string Scoped(const std::string& strResources, const std::string& strInner)
{
    return "<TextBlock><TextBlock.Resources>" + strResources + "</TextBlock.Resources>" + strInner + "</TextBlock>";
}

CQKVMarkupTextBlock* InnerOf(CQKVMarkupTextBlock* pOuter, int nIndex = 0)
{
    CQKVMarkupInlineUIContainer* pContainer = QKVMarkupDynamicCastT<CQKVMarkupInlineUIContainer>(InlineAt(pOuter, nIndex));
    return pContainer ? QKVMarkupDynamicCastT<CQKVMarkupTextBlock>(pContainer->GetChild()) : NULL;
}
} // namespace

TEST(MarkupStyles, SetterAndDictionaryErrors)
{
    struct
    {
        std::string strText;
        LPCWSTR lpszErrorStart;
    } cases[] = {
        {Scoped("<Style x:Key='s' TargetType='TextBlock'><Setter Property='FontSize'/></Style>", ""),
         L"Must specify both Property and Value for Setter."},
        {Scoped("<Style x:Key='s' TargetType='TextBlock'><Style.Triggers><Trigger Value='True'/></Style.Triggers>"
                "</Style>",
                ""),
         L"Must specify both Property and Value for Setter."},
        {Scoped("<Style x:Key='s' TargetType='TextBlock'><Setter Property='Fontsize' Value='3'/></Style>", ""),
         L"Cannot find the Style Property 'Fontsize'"},
        {Scoped("<Style x:Key='s' TargetType='TextBlock'><Setter Property='Foreground' Value='no colour'/></Style>", ""),
         L"Cannot convert string in attribute 'Foreground' to object of type 'CQKVMarkupBrush'"},
        {Scoped("<SolidColorBrush Color='Red'/>", ""),
         L"Objects added to Dictionary must have Key attribute or some other type of associated Key"},
        {Scoped("<SolidColorBrush x:Key='a' Color='Red'/><SolidColorBrush x:Key='a' Color='Blue'/>", ""),
         L"Dictionary key is already used. Key attributes must be unique."},
        {Scoped("<Style TargetType='Run'/><Style TargetType='Run'/>", ""),
         L"Dictionary key is already used. Key attributes must be unique."},
        {Scoped("<Style x:Key='s'><TextBlock/></Style>", ""),
         L"Cannot add content to an object of type 'CQKVMarkupStyle'"},
    };
    CMarkupFixture f;
    for (const auto& c : cases)
    {
        EXPECT_EQ(NULL, f.Parse(c.strText.c_str())) << c.strText;
        EXPECT_EQ(0u, f.Error().find(c.lpszErrorStart)) << c.strText << "\n" << std::string(f.Error().begin(), f.Error().end());
        EXPECT_NE(std::wstring::npos, f.Error().find(L". Line 1, position ")) << c.strText;
    }
}

TEST(MarkupStyles, LookupLayersBasedOnAndImplicitStyles)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pOuter = f.ParseAs<CQKVMarkupTextBlock>(
        Scoped("<Style x:Key='base' TargetType='TextBlock'><Setter Property='FontSize' Value='11'/>"
               "<Setter Property='Foreground' Value='Green'/></Style>"
               "<Style x:Key='derived' TargetType='TextBlock' BasedOn='{StaticResource base}'>"
               "<Setter Property='FontSize' Value='22'/></Style>"
               "<Style TargetType='Run'><Setter Property='FontWeight' Value='Bold'/></Style>",
               "<TextBlock Style='{StaticResource derived}'><Run>r</Run><LineBreak/></TextBlock>"
               "<TextBlock Style='{StaticResource derived}' FontSize='33'/>")
            .c_str());
    ASSERT_TRUE(pOuter != NULL) << f.Error();
    CQKVMarkupTextBlock* pStyled = InnerOf(pOuter, 0);
    CQKVMarkupTextBlock* pOwn = InnerOf(pOuter, 1);
    ASSERT_TRUE(pStyled && pOwn);

    // The derived setter wins; the base's other values show through.
    EXPECT_EQ(22, FontSizeOf(pStyled));
    EXPECT_EQ(RGB(0, 128, 0), ForegroundOf(pStyled));
    EXPECT_TRUE(pStyled->GetStyle()->IsSealed());
    // The element's own value wins; cleared, the style's is seen again.
    EXPECT_EQ(33, FontSizeOf(pOwn));
    pOwn->SetValue(CQKVMarkupTextElement::m_pFontSizeProperty, NULL);
    EXPECT_EQ(22, FontSizeOf(pOwn));

    // Style values inherit like own values: the run gets the text block's style size.
    CQKVMarkupInline* pRun = InlineAt(pStyled, 0);
    EXPECT_EQ(22, FontSizeOf(pRun));
    // An implicit style applies to exactly its type: to the run, not to the line break derived from it.
    CQKVMarkupInline* pBreak = InlineAt(pStyled, 1);
    ASSERT_TRUE(pBreak->IsKindOf(CQKVMarkupLineBreak::GetMarkupType()));
    CQKVMarkupEnum* pWeight = static_cast<CQKVMarkupEnum*>(pRun->GetValue(CQKVMarkupTextElement::m_pFontWeightProperty));
    ASSERT_TRUE(pWeight != NULL);
    EXPECT_EQ(700, pWeight->GetValue());
    EXPECT_EQ(NULL, pBreak->GetStyle());
    EXPECT_EQ(NULL, pBreak->GetValue(CQKVMarkupTextElement::m_pFontWeightProperty));

    // Resources are found from an element upwards, and through its style's own resources.
    CMarkupRef<CQKVMarkupString> key(MarkupText(L"derived"));
    EXPECT_EQ(pStyled->GetStyle(), pRun->FindResource(key));
    CQKVMarkupTextBlock* pWithStyleResources = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock><TextBlock.Style><Style><Style.Resources><SolidColorBrush x:Key='k' Color='Red'/>"
        "</Style.Resources></Style></TextBlock.Style><Run>x</Run></TextBlock>");
    ASSERT_TRUE(pWithStyleResources != NULL) << f.Error();
    CMarkupRef<CQKVMarkupString> k(MarkupText(L"k"));
    EXPECT_EQ(RGB(255, 0, 0),
              static_cast<CQKVMarkupBrush*>(InlineAt(pWithStyleResources, 0)->FindResource(k))->GetColor());
}

TEST(MarkupStyles, TriggersTakeTheirValuesBackAndTheLaterWins)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pOuter = f.ParseAs<CQKVMarkupTextBlock>(
        Scoped("<Style x:Key='base' TargetType='TextBlock'><Setter Property='Foreground' Value='Green'/>"
               "<Style.Triggers><Trigger Property='Tag' Value='on'><Trigger.Setters>"
               "<Setter Property='FontSize' Value='10'/></Trigger.Setters></Trigger></Style.Triggers></Style>"
               "<Style x:Key='s' TargetType='TextBlock' BasedOn='{StaticResource base}'><Style.Triggers>"
               "<Trigger Property='IsMouseOver' Value='True'><Trigger.Setters>"
               "<Setter Property='Foreground' Value='Red'/><Setter Property='FontSize' Value='40'/></Trigger.Setters>"
               "</Trigger>"
               "<Trigger Property='Tag' Value='on'><Trigger.Setters><Setter Property='FontSize' Value='20'/>"
               "</Trigger.Setters></Trigger>"
               "<Trigger Property='Tag' Value='on'><Trigger.Setters><Setter Property='FontSize' Value='30'/>"
               "</Trigger.Setters></Trigger>"
               "</Style.Triggers></Style>",
               "<TextBlock Style='{StaticResource s}' Tag='on'><Run>text</Run></TextBlock>"
               "<TextBlock Style='{StaticResource s}'><Run>text</Run></TextBlock>")
            .c_str());
    ASSERT_TRUE(pOuter != NULL) << f.Error();
    CQKVMarkupTextBlock* pFromStart = InnerOf(pOuter, 0);
    CQKVMarkupTextBlock* pLater = InnerOf(pOuter, 1);
    CQKVMarkupInline* pRun = InlineAt(pLater, 0);

    // Holding from the start (the evaluation when the style is applied): the derived style's trigger
    // beats its base's, and within a style the trigger written first beats the later one.
    EXPECT_EQ(20, FontSizeOf(pFromStart));

    // A trigger sets its values while it holds and takes them back after; the run inherits them.
    EXPECT_EQ(RGB(0, 128, 0), ForegroundOf(pRun));
    pLater->SetValue(CQKVMarkupInputElement::m_pIsMouseOverProperty, QKVMarkupTrueValue());
    EXPECT_EQ(RGB(255, 0, 0), ForegroundOf(pRun));
    EXPECT_EQ(40, FontSizeOf(pRun));
    pLater->SetValue(CQKVMarkupInputElement::m_pIsMouseOverProperty, NULL);
    EXPECT_EQ(RGB(0, 128, 0), ForegroundOf(pRun));
    EXPECT_EQ(-1, FontSizeOf(pRun));
    EXPECT_EQ(0, pLater->GetActiveTriggers()->GetCount());

    // Switched on after the others, a trigger is later in the active list and wins.
    pLater->SetValue(CQKVMarkupFrameworkElement::m_pTagProperty, MarkupText(L"on"));
    EXPECT_EQ(3, pLater->GetActiveTriggers()->GetCount());
    EXPECT_EQ(20, FontSizeOf(pLater));
    pLater->SetValue(CQKVMarkupInputElement::m_pIsMouseOverProperty, QKVMarkupTrueValue());
    EXPECT_EQ(40, FontSizeOf(pLater));
    pLater->SetValue(CQKVMarkupFrameworkElement::m_pTagProperty, MarkupText(L"off"));
    EXPECT_EQ(1, pLater->GetActiveTriggers()->GetCount());
    EXPECT_EQ(40, FontSizeOf(pLater));
}

TEST(MarkupStyles, TriggersThatSetEachOtherStop)
{
    // Width 10 switches to 20 and 20 back to 10: evaluation nests only so deep, and the parse ends.
    CMarkupFixture f;
    CQKVMarkupTextBlock* pOuter = f.ParseAs<CQKVMarkupTextBlock>(
        Scoped("<Style x:Key='loop' TargetType='TextBlock'><Setter Property='Width' Value='10'/><Style.Triggers>"
               "<Trigger Property='Width' Value='10'><Trigger.Setters><Setter Property='Width' Value='20'/>"
               "</Trigger.Setters></Trigger>"
               "<Trigger Property='Width' Value='20'><Trigger.Setters><Setter Property='Width' Value='10'/>"
               "</Trigger.Setters></Trigger></Style.Triggers></Style>",
               "<TextBlock Style='{StaticResource loop}'>x</TextBlock>")
            .c_str());
    ASSERT_TRUE(pOuter != NULL) << f.Error();
    CQKVMarkupTextBlock* pInner = InnerOf(pOuter);
    CQKVMarkupInt* pWidth = static_cast<CQKVMarkupInt*>(pInner->GetValue(CQKVMarkupFrameworkElement::m_pWidthProperty));
    ASSERT_TRUE(pWidth != NULL);
    EXPECT_TRUE(pWidth->GetValue() == 10 || pWidth->GetValue() == 20);
    EXPECT_LE(pInner->GetActiveTriggers()->GetCount(), 2);
    // The element stays usable: changes after the parse are bounded the same way.
    pInner->SetValue(CQKVMarkupFrameworkElement::m_pWidthProperty, new CQKVMarkupInt(20));
    EXPECT_EQ(20, static_cast<CQKVMarkupInt*>(pInner->GetValue(CQKVMarkupFrameworkElement::m_pWidthProperty))->GetValue());
    EXPECT_GT(QKVMarkupMeasureElement(pOuter, INT_MAX, INT_MAX).cx, 0);
}

TEST(MarkupStyles, HyperlinkDefaultStyle)
{
    CMarkupFixture f;
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock><Hyperlink>link</Hyperlink><Hyperlink Foreground='Green' Cursor='Arrow'>own</Hyperlink></TextBlock>");
    ASSERT_TRUE(pTextBlock != NULL);
    CQKVMarkupInline* pLink = InlineAt(pTextBlock, 0);
    CQKVMarkupInline* pOwn = InlineAt(pTextBlock, 1);
    CQKVMarkupInline* pRun = pLink->GetFirstInline();
    ASSERT_TRUE(CQKVMarkupHyperlink::GetMarkupType()->GetDefaultStyle() != NULL);
    EXPECT_EQ(RGB(0, 0, 255), ForegroundOf(pRun));
    EXPECT_EQ(1, static_cast<CQKVMarkupEnum*>(pRun->GetValue(CQKVMarkupTextElement::m_pTextDecorationsProperty))->GetValue());
    EXPECT_EQ(32649, static_cast<CQKVMarkupInt*>(pLink->GetValue(CQKVMarkupInputElement::m_pCursorProperty))->GetValue());
    pLink->SetValue(CQKVMarkupInputElement::m_pIsMouseOverProperty, QKVMarkupTrueValue());
    EXPECT_EQ(RGB(255, 0, 0), ForegroundOf(pRun));
    pLink->SetValue(CQKVMarkupInputElement::m_pIsMouseOverProperty, NULL);
    EXPECT_EQ(RGB(0, 0, 255), ForegroundOf(pRun));
    // Own values stay above the default style.
    EXPECT_EQ(RGB(0, 128, 0), ForegroundOf(pOwn->GetFirstInline()));
    EXPECT_EQ(32512, static_cast<CQKVMarkupInt*>(pOwn->GetValue(CQKVMarkupInputElement::m_pCursorProperty))->GetValue());
}

// A trigger compares the effective value, default included: an unset corner radius or line end is 0.
TEST(MarkupStyles, TriggersSeeTheShapesDefaults)
{
    struct
    {
        std::string strShape;      // the tag and its own attributes
        std::string strBrush;      // the brush property the style sets
        const char* pszProperty;   // the trigger's property, left unset
        POINT pt;                  // a pixel the brush colours
    } cases[] = {
        {"Rectangle", "Fill", "RadiusX", {5, 5}},
        {"Rectangle", "Fill", "RadiusY", {5, 5}},
        {"Line", "Stroke", "X1", {1, 5}},
    };
    const char* const pszLineEnds = " Y1='5' X2='10' Y2='5' StrokeThickness='3'";
    CMarkupFixture f;
    for (const auto& c : cases)
    {
        const std::string strText =
            "<" + c.strShape + " Width='10' Height='10'" + (c.strShape == "Line" ? pszLineEnds : "") + "><" +
            c.strShape + ".Style><Style TargetType='" + c.strShape + "'><Setter Property='" + c.strBrush +
            "' Value='Red'/><Style.Triggers><Trigger Property='" + c.pszProperty + "' Value='0'><Trigger.Setters>"
            "<Setter Property='" + c.strBrush + "' Value='Blue'/></Trigger.Setters></Trigger></Style.Triggers>"
            "</Style></" + c.strShape + ".Style></" + c.strShape + ">";
        CQKVMarkupUIElement* pShape = f.Parse(strText.c_str());
        ASSERT_TRUE(pShape != NULL) << c.pszProperty << ": " << f.Error();
        wndtest::Dib dib(20, 20);
        RECT rc = {0, 0, 10, 10};
        QKVMarkupRenderElement(pShape, dib.dc, &rc);
        EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(c.pt.x, c.pt.y)) << c.pszProperty;
    }
}
