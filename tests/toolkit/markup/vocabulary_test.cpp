// The vocabulary of the markup language: every tag and type with its base, every registered property
// with its type, default, flags and converter, the properties shared between classes, and keyboard
// navigation.
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupControls.h"
#include "markup/QKVMarkupGrid.h"
#include "markup/QKVMarkupKeyboardNavigation.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_test_support.h"

#include <climits>
#include <cwchar>
#include <map>
#include <string>

namespace
{
// Walks the linked list of registered types and compares whole class names, case included. It also
// reaches types that have no tag, which LookupTag cannot find. The name must carry the CQKVMarkup
// prefix, so callers that hold a short table name pass it through Cls first. An unknown name gives
// NULL.
CQKVMarkupType* FindTypeByClassName(LPCWSTR lpszClassName)
{
    for (CQKVMarkupType* pType = CQKVMarkupType::GetFirstType(); pType; pType = pType->GetNextType())
    {
        if (wcscmp(pType->GetClassName(), lpszClassName) == 0)
            return pType;
    }
    return NULL;
}

// Turns a table's short name into the registered class name: "Color" becomes "CQKVMarkupColor".
// The string is returned by value, so a c_str() taken directly from the result is good only until
// the end of that full expression, as in the lookups below.
std::wstring Cls(LPCWSTR lpszShort)
{
    return std::wstring(L"CQKVMarkup") + lpszShort;
}

// Defaults as the table names them.
enum Default
{
    // GetDefaultValue must return NULL; the property has no default object at all, which differs
    // from a default of zero or false.
    dNone,
    dTrue,
    dFalse,
    // The shared enum object for 0, compared by address and not by value.
    dEnum0,
    // An int object holding 0. Ints are compared by value, so each property may own a separate
    // object.
    dInt0,
    dIntMax,
    // The shared object from QKVMarkupDefaultThickness, compared by address.
    dZeroThickness,
    // A grid length of 1.0 in star units, the default for a column's width and a row's height.
    dOneStar,
};

// One-letter names keep the property table readable. They are combined with |, as in I | M, and
// the result is compared for equality, so a surplus flag fails a row just as a missing one does.
const int I = qkvMarkupPropertyInherits;
const int A = qkvMarkupPropertyAffectsArrange;
const int M = qkvMarkupPropertyAffectsMeasure;
const int R = qkvMarkupPropertyAffectsRender;
} // namespace

// Checks the type registry in two directions. The table pass proves that each listed type exists
// with the right tag, base and creation function; the counting pass afterwards proves that the
// registry holds nothing beyond the table.
TEST(MarkupVocabulary, EveryTagAndTypeWithItsBase)
{
    // Types must be registered before the first lookup. Each test in this group makes the call
    // itself, so it can also run alone.
    InitMarkupTypes();
    const struct
    {
        LPCWSTR lpszTag;   // NULL: the type has no tag
        // Short name without the prefix; Cls completes it, and the same goes for the base.
        LPCWSTR lpszClass;
        LPCWSTR lpszBase;  // NULL: no base
    } types[] = {
        {L"Color", L"Color", L"Object"},
        {L"SolidColorBrush", L"SolidColorBrush", L"Brush"},
        {L"GradientStop", L"GradientStop", L"Object"},
        {L"LinearGradientBrush", L"LinearGradientBrush", L"Brush"},
        {L"StackPanel", L"StackPanel", L"Panel"},
        {L"WrapPanel", L"WrapPanel", L"Panel"},
        {L"DockPanel", L"DockPanel", L"Panel"},
        {L"UniformGrid", L"UniformGrid", L"Panel"},
        {L"Grid", L"Grid", L"Panel"},
        {L"Canvas", L"Canvas", L"Panel"},
        {L"Panel", L"Panel", L"FrameworkElement"},
        {L"ColumnDefinition", L"ColumnDefinition", L"DefinitionBase"},
        {L"RowDefinition", L"RowDefinition", L"DefinitionBase"},
        {L"DefinitionBase", L"DefinitionBase", L"Object"},
        {L"Setter", L"Setter", L"Object"},
        {L"Style", L"Style", L"Object"},
        {L"Trigger", L"Trigger", L"Object"},
        {L"ScrollViewer", L"ScrollViewer", L"ContentControl"},
        {L"TextBlock", L"TextBlock", L"FrameworkElement"},
        {L"Shape", L"Shape", L"FrameworkElement"},
        {L"Polygon", L"Polygon", L"Shape"},
        {L"Polyline", L"Polyline", L"Shape"},
        {L"Rectangle", L"Rectangle", L"Shape"},
        {L"Ellipse", L"Ellipse", L"Shape"},
        {L"Line", L"Line", L"Shape"},
        {L"Path", L"Path", L"Shape"},
        {L"Page", L"Page", L"FrameworkElement"},
        {L"Border", L"Border", L"FrameworkElement"},
        {L"Image", L"Image", L"FrameworkElement"},
        {L"Control", L"Control", L"FrameworkElement"},
        {L"Button", L"Button", L"ButtonBase"},
        {L"CheckBox", L"CheckBox", L"ToggleButton"},
        {L"RadioButton", L"RadioButton", L"ToggleButton"},
        {L"FrameworkElement", L"FrameworkElement", L"UIElement"},
        {L"FrameworkContentElement", L"FrameworkContentElement", L"InputElement"},
        {L"TextElement", L"TextElement", L"FrameworkContentElement"},
        {L"Run", L"Run", L"Inline"},
        {L"LineBreak", L"LineBreak", L"Run"},
        {L"Span", L"Span", L"Inline"},
        {L"Bold", L"Bold", L"Span"},
        {L"Italic", L"Italic", L"Span"},
        {L"Underline", L"Underline", L"Span"},
        {L"Hyperlink", L"Hyperlink", L"Span"},
        {L"InlineUIContainer", L"InlineUIContainer", L"Inline"},
        {L"KeyboardNavigation", L"KeyboardNavigation", L"Object"},
        {NULL, L"Object", NULL},
        {NULL, L"DependencyProperty", L"Object"},
        {NULL, L"Type", L"Object"},
        {NULL, L"Thickness", L"Object"},
        {NULL, L"Int", L"Object"},
        {NULL, L"Double", L"Object"},
        {NULL, L"Enum", L"Object"},
        {NULL, L"Bool", L"Object"},
        {NULL, L"String", L"Object"},
        {NULL, L"Collection", L"Object"},
        {NULL, L"Brush", L"Object"},
        {NULL, L"Point", L"Object"},
        {NULL, L"InputElement", L"Object"},
        {NULL, L"ResourceDictionary", L"Object"},
        {NULL, L"PointCollection", L"Object"},
        {NULL, L"PathGeometry", L"Object"},
        {NULL, L"GridLength", L"Object"},
        {NULL, L"ObjectProperty", L"Object"},
        {NULL, L"ColorKey", L"Object"},
        {NULL, L"BrushKey", L"Object"},
        {NULL, L"Visual", L"InputElement"},
        {NULL, L"UIElement", L"Visual"},
        {NULL, L"ScrollBarGripper", L"UIElement"},
        {NULL, L"ScrollBar", L"Control"},
        {NULL, L"ContentControl", L"Control"},
        {NULL, L"ButtonBase", L"ContentControl"},
        {NULL, L"ToggleButton", L"ButtonBase"},
        {NULL, L"Inline", L"TextElement"},
        {NULL, L"GradientStops", L"Collection"},
        {NULL, L"SetterColection", L"Collection"},
        {NULL, L"TriggerCollection", L"Collection"},
        {NULL, L"InlineCollection", L"Collection"},
        {NULL, L"DefinitionCollection", L"Collection"},
        {NULL, L"RowDefinitionCollection", L"DefinitionCollection"},
        {NULL, L"ColumnDefinitionCollection", L"DefinitionCollection"},
    };
    for (const auto& t : types)
    {
        std::wstring strClass = Cls(t.lpszClass);
        // A row with a tag is looked up by that tag, which tests the tag lookup itself, and the
        // class name check below then shows that it led to the right type. A row without a tag can
        // only be found through the type list.
        CQKVMarkupType* pType = t.lpszTag ? CQKVMarkupType::LookupTag(t.lpszTag) : FindTypeByClassName(strClass.c_str());
        // The pointer is dereferenced from here on, so a missing type must end the test. Rows
        // after it are then not checked.
        ASSERT_TRUE(pType != NULL) << strClass;
        EXPECT_EQ(strClass, pType->GetClassName());
        // A std::wstring cannot be built from NULL, so a missing tag is replaced by "(none)" on
        // both sides. An untagged row therefore fails if its type reports a tag, and the message
        // shows which one.
        EXPECT_EQ(t.lpszTag ? std::wstring(t.lpszTag) : std::wstring(L"(none)"),
                  pType->GetTag() ? std::wstring(pType->GetTag()) : std::wstring(L"(none)"));
        // The direct base only: for CheckBox this is ToggleButton, not ButtonBase. Since each base
        // has a row of its own, the rows together pin the whole chain up to Object, whose base is
        // NULL.
        CQKVMarkupType* pBase = pType->GetBaseType();
        EXPECT_EQ(t.lpszBase ? Cls(t.lpszBase) : std::wstring(L"(none)"),
                  pBase ? std::wstring(pBase->GetClassName()) : std::wstring(L"(none)"))
            << strClass;
        // Asked before this row creates its object, so the creation below cannot be what set it.
        EXPECT_TRUE(pType->IsStaticInitialized()) << strClass;

        // Its creation function makes an instance of exactly this type, with one reference.
        CMarkupRef<> object(pType->CreateObject());
        // Also covers classes that serve mainly as bases, such as Visual or DefinitionBase: they
        // too need a working creation function.
        ASSERT_TRUE(object.get() != NULL) << strClass;
        // Types are compared by address. A class that used its base's creation function would
        // return an object whose type is the base, and would fail here.
        EXPECT_EQ(pType, object->GetType()) << strClass;
        // The count is 1 while the holder has the object, so CMarkupRef takes over the reference
        // made at creation and adds none of its own.
        EXPECT_EQ(1u, object->GetRefCount());
    }

    // The table can only show that something is missing. Counting the registry shows what has been
    // added without a row.
    int nTypes = 0, nTags = 0;
    for (CQKVMarkupType* pType = CQKVMarkupType::GetFirstType(); pType; pType = pType->GetNextType())
    {
        // The prefix is exactly 10 characters long. A type defined by a test must not start with
        // it, or it would be counted here and break both totals.
        if (wcsncmp(pType->GetClassName(), L"CQKVMarkup", 10) != 0)
            continue;   // the tests' own types
        nTypes++;
        // The comparison adds 1 for a type with a tag and 0 for one without.
        nTags += pType->GetTag() != NULL;
    }
    // The table has 45 rows with a tag and 35 without, 80 together. A new type needs a row and a
    // higher total here, and a higher tag total as well if it has a tag.
    EXPECT_EQ(80, nTypes);
    EXPECT_EQ(45, nTags);
    EXPECT_EQ(NULL, CQKVMarkupType::LookupTag(L""));
    EXPECT_EQ(NULL, CQKVMarkupType::LookupTag(L"textblock"));   // tags are case-sensitive
    // A name that belongs to no type yields NULL, not some fallback type.
    EXPECT_EQ(NULL, CQKVMarkupType::LookupTag(L"Decorator"));
}

// Looks up each property through its owning class and compares everything registered with it. The
// slot check runs across the whole table, so it also catches clashes between unrelated classes.
TEST(MarkupVocabulary, EveryPropertyWithItsTypeDefaultFlagsAndConverter)
{
    InitMarkupTypes();
    const struct
    {
        // The class that registers the property. A class that merely reuses another's property
        // belongs in the table of the next test, because the owner check here would fail for it.
        LPCWSTR lpszOwner;
        LPCWSTR lpszName;
        // The declared value type; a default, where there is one, must be of this kind.
        LPCWSTR lpszType;
        Default nDefault;
        int nFlags;
        // NULL when the property has no converter of its own, whether or not it has metadata.
        PFNQKVMARKUPCONVERTER pConverter;
        // TRUE for a property that can be set on objects outside its owner's class, as the last
        // test does with TabIndex on a button.
        BOOL bAttached;
    } props[] = {
        {L"Object", L"Name", L"String", dNone, 0, NULL, FALSE},
        {L"Object", L"Key", L"Object", dNone, 0, NULL, FALSE},
        {L"SolidColorBrush", L"Color", L"Color", dNone, 0, NULL, FALSE},
        {L"GradientStop", L"Color", L"Color", dNone, 0, NULL, FALSE},
        {L"GradientStop", L"Offset", L"Double", dNone, 0, NULL, FALSE},
        {L"LinearGradientBrush", L"StartPoint", L"Point", dNone, 0, NULL, FALSE},
        {L"LinearGradientBrush", L"EndPoint", L"Point", dNone, 0, NULL, FALSE},
        {L"LinearGradientBrush", L"GradientStops", L"GradientStops", dNone, 0, NULL, FALSE},
        {L"InputElement", L"Cursor", L"Int", dNone, 0, QKVMarkupConvertCursor, FALSE},
        {L"InputElement", L"IsMouseOver", L"Bool", dFalse, 0, NULL, FALSE},
        {L"InputElement", L"Style", L"Style", dNone, 0, NULL, FALSE},
        {L"InputElement", L"IsKeyboardFocused", L"Bool", dFalse, R, NULL, FALSE},
        {L"InputElement", L"IsFocusable", L"Bool", dFalse, 0, NULL, FALSE},
        {L"InputElement", L"ToolTip", L"Object", dNone, 0, NULL, FALSE},
        {L"UIElement", L"ClipToBounds", L"Bool", dNone, 0, NULL, FALSE},
        {L"UIElement", L"Visibility", L"Enum", dNone, M, QKVMarkupConvertVisibility, FALSE},
        {L"UIElement", L"Focusable", L"Bool", dFalse, 0, NULL, FALSE},
        {L"UIElement", L"IsEnabled", L"Bool", dTrue, 0, NULL, FALSE},
        {L"FrameworkElement", L"Margin", L"Thickness", dZeroThickness, M, NULL, FALSE},
        {L"FrameworkElement", L"HorizontalAlignment", L"Enum", dNone, A, QKVMarkupConvertHorizontalAlignment, FALSE},
        {L"FrameworkElement", L"VerticalAlignment", L"Enum", dNone, A, QKVMarkupConvertVerticalAlignment, FALSE},
        {L"FrameworkElement", L"Width", L"Int", dNone, M, QKVMarkupConvertSize, FALSE},
        {L"FrameworkElement", L"Height", L"Int", dNone, M, QKVMarkupConvertSize, FALSE},
        {L"FrameworkElement", L"MinWidth", L"Int", dNone, M, QKVMarkupConvertSize, FALSE},
        {L"FrameworkElement", L"MinHeight", L"Int", dNone, M, QKVMarkupConvertSize, FALSE},
        {L"FrameworkElement", L"MaxWidth", L"Int", dNone, M, QKVMarkupConvertSize, FALSE},
        {L"FrameworkElement", L"MaxHeight", L"Int", dNone, M, QKVMarkupConvertSize, FALSE},
        {L"FrameworkElement", L"Tag", L"Object", dNone, 0, NULL, FALSE},
        {L"TextElement", L"Background", L"Brush", dNone, I | R, NULL, TRUE},
        {L"TextElement", L"Foreground", L"Brush", dNone, I | R, NULL, TRUE},
        {L"TextElement", L"FontSize", L"Int", dNone, I | M, QKVMarkupConvertSize, TRUE},
        {L"TextElement", L"FontWeight", L"Enum", dNone, I | M, QKVMarkupConvertFontWeight, TRUE},
        {L"TextElement", L"FontFamily", L"String", dNone, I | M, NULL, TRUE},
        {L"TextElement", L"FontStyle", L"Enum", dNone, I | M, QKVMarkupConvertFontStyle, TRUE},
        {L"TextElement", L"TextDecorations", L"Enum", dNone, I | R, QKVMarkupConvertTextDecorations, TRUE},
        {L"TextElement", L"FontQuality", L"Enum", dNone, I | R, QKVMarkupConvertFontQuality, TRUE},
        {L"Inline", L"BaselineAlignment", L"Enum", dNone, A, QKVMarkupConvertBaselineAlignment, FALSE},
        {L"Run", L"Text", L"String", dNone, M, NULL, FALSE},
        {L"TextBlock", L"TextWrapping", L"Enum", dNone, M, QKVMarkupConvertTextWrapping, FALSE},
        {L"TextBlock", L"TextTrimming", L"Enum", dNone, M, QKVMarkupConvertTextTrimming, FALSE},
        {L"TextBlock", L"TextAlignment", L"Enum", dNone, A, QKVMarkupConvertTextAlignment, FALSE},
        {L"TextBlock", L"Padding", L"Thickness", dZeroThickness, M, NULL, FALSE},
        {L"TextBlock", L"Text", L"String", dNone, M, NULL, FALSE},
        {L"Panel", L"Background", L"Brush", dNone, R, NULL, FALSE},
        {L"StackPanel", L"Orientation", L"Enum", dNone, M, QKVMarkupConvertOrientation, FALSE},
        {L"WrapPanel", L"Orientation", L"Enum", dNone, M, QKVMarkupConvertOrientation, FALSE},
        {L"WrapPanel", L"ItemHeight", L"Int", dNone, M, NULL, FALSE},
        {L"WrapPanel", L"ItemWidth", L"Int", dNone, M, NULL, FALSE},
        {L"UniformGrid", L"FirstColumn", L"Int", dNone, M, NULL, FALSE},
        {L"UniformGrid", L"Columns", L"Int", dNone, M, NULL, FALSE},
        {L"UniformGrid", L"Rows", L"Int", dNone, M, NULL, FALSE},
        {L"DockPanel", L"LastChildFill", L"Bool", dTrue, A, NULL, FALSE},
        {L"DockPanel", L"Dock", L"Enum", dEnum0, 0, QKVMarkupConvertDock, TRUE},
        {L"Grid", L"ColumnDefinitions", L"ColumnDefinitionCollection", dNone, 0, NULL, FALSE},
        {L"Grid", L"RowDefinitions", L"RowDefinitionCollection", dNone, 0, NULL, FALSE},
        {L"Grid", L"Column", L"Int", dNone, 0, NULL, TRUE},
        {L"Grid", L"Row", L"Int", dNone, 0, NULL, TRUE},
        {L"Grid", L"ColumnSpan", L"Int", dNone, 0, NULL, TRUE},
        {L"Grid", L"RowSpan", L"Int", dNone, 0, NULL, TRUE},
        {L"ColumnDefinition", L"Width", L"GridLength", dOneStar, 0, NULL, FALSE},
        {L"ColumnDefinition", L"MinWidth", L"Int", dNone, 0, NULL, FALSE},
        {L"ColumnDefinition", L"MaxWidth", L"Int", dNone, 0, NULL, FALSE},
        {L"RowDefinition", L"Height", L"GridLength", dOneStar, 0, NULL, FALSE},
        {L"RowDefinition", L"MinHeight", L"Int", dNone, 0, NULL, FALSE},
        {L"RowDefinition", L"MaxHeight", L"Int", dNone, 0, NULL, FALSE},
        {L"Canvas", L"Top", L"Int", dNone, 0, NULL, TRUE},
        {L"Canvas", L"Right", L"Int", dNone, 0, NULL, TRUE},
        {L"Canvas", L"Left", L"Int", dNone, 0, NULL, TRUE},
        {L"Canvas", L"Bottom", L"Int", dNone, 0, NULL, TRUE},
        {L"Border", L"Background", L"Brush", dNone, R, NULL, FALSE},
        {L"Border", L"BorderBrush", L"Brush", dNone, R, NULL, FALSE},
        {L"Border", L"Padding", L"Thickness", dZeroThickness, M, NULL, FALSE},
        {L"Border", L"BorderThickness", L"Thickness", dZeroThickness, M, NULL, FALSE},
        {L"Border", L"CornerRadius", L"Thickness", dZeroThickness, R, NULL, FALSE},
        {L"Shape", L"Fill", L"Brush", dNone, R, NULL, FALSE},
        {L"Shape", L"Stroke", L"Brush", dNone, R, NULL, FALSE},
        {L"Shape", L"StrokeThickness", L"Int", dNone, R, NULL, FALSE},
        {L"Shape", L"Stretch", L"Enum", dEnum0, R, QKVMarkupConvertStretch, FALSE},
        {L"Polygon", L"Points", L"PointCollection", dNone, M, NULL, FALSE},
        {L"Polyline", L"Points", L"PointCollection", dNone, M, NULL, FALSE},
        {L"Rectangle", L"RadiusX", L"Int", dInt0, R, NULL, FALSE},
        {L"Rectangle", L"RadiusY", L"Int", dInt0, R, NULL, FALSE},
        {L"Line", L"X1", L"Int", dInt0, M, NULL, FALSE},
        {L"Line", L"Y1", L"Int", dInt0, M, NULL, FALSE},
        {L"Line", L"X2", L"Int", dInt0, M, NULL, FALSE},
        {L"Line", L"Y2", L"Int", dInt0, M, NULL, FALSE},
        {L"Path", L"Data", L"PathGeometry", dNone, M, NULL, FALSE},
        {L"Image", L"Source", L"String", dNone, M, NULL, FALSE},
        {L"Image", L"Stretch", L"Enum", dEnum0, M, QKVMarkupConvertStretch, FALSE},
        {L"ContentControl", L"Content", L"UIElement", dNone, M, QKVMarkupConvertContent, FALSE},
        {L"ScrollViewer", L"VerticalScrollBarVisibility", L"Enum", dNone, M, QKVMarkupConvertScrollBarVisibility, FALSE},
        {L"ScrollViewer", L"HorizontalScrollBarVisibility", L"Enum", dNone, M, QKVMarkupConvertScrollBarVisibility, FALSE},
        {L"ButtonBase", L"IsPressed", L"Bool", dFalse, A, NULL, FALSE},
        {L"ToggleButton", L"IsChecked", L"Enum", dEnum0, R, QKVMarkupConvertIsChecked, FALSE},
        {L"ToggleButton", L"IsThreeState", L"Bool", dFalse, R, NULL, FALSE},
        {L"Setter", L"Property", L"Object", dNone, 0, NULL, FALSE},
        {L"Setter", L"Value", L"Object", dNone, 0, NULL, FALSE},
        {L"Trigger", L"Setters", L"SetterColection", dNone, 0, NULL, FALSE},
        {L"Style", L"Resources", L"ResourceDictionary", dNone, 0, NULL, FALSE},
        {L"Style", L"TargetType", L"Type", dNone, 0, NULL, FALSE},
        {L"Style", L"BasedOn", L"Style", dNone, 0, NULL, FALSE},
        {L"Style", L"Triggers", L"TriggerCollection", dNone, 0, NULL, FALSE},
        {L"KeyboardNavigation", L"IsTabStop", L"Bool", dTrue, 0, NULL, TRUE},
        {L"KeyboardNavigation", L"TabNavigation", L"Enum", dNone, 0, QKVMarkupConvertTabNavigation, TRUE},
        {L"KeyboardNavigation", L"TabIndex", L"Int", dIntMax, 0, NULL, TRUE},
    };
    // These references are taken once and held through the loop. The boolean defaults are compared
    // with them by address, which works because true and false are each a single shared object.
    CMarkupRef<CQKVMarkupBool> trueValue(QKVMarkupTrueValue()), falseValue(QKVMarkupFalseValue());
    // The enum defaults are compared with this by address, so the function must hand out the same
    // object for 0 on each call. If it made a new one, rows such as DockPanel.Dock would fail.
    CMarkupRef<CQKVMarkupEnum> enum0(QKVMarkupCreateEnumValue(0));
    CMarkupRef<CQKVMarkupThickness> zero(QKVMarkupDefaultThickness());
    // Counts how often each value index has turned up. A missing map entry starts at 0, so the
    // first property with index 7 sees 0 and leaves 1 behind; a second one with index 7 sees 1 and
    // fails.
    std::map<int, int> slots;
    for (const auto& p : props)
    {
        std::wstring strWhat = std::wstring(p.lpszOwner) + L"." + p.lpszName;
        CQKVMarkupType* pOwner = FindTypeByClassName(Cls(p.lpszOwner).c_str());
        ASSERT_TRUE(pOwner != NULL) << strWhat;
        // The lookup also climbs to base classes, so finding a property does not yet prove that
        // this class registered it.
        CQKVMarkupDependencyProperty* pProperty = CQKVMarkupDependencyProperty::FindProperty(pOwner, p.lpszName);
        ASSERT_TRUE(pProperty != NULL) << strWhat;
        EXPECT_EQ(pOwner, pProperty->GetOwnerType()) << strWhat;   // registered by this class, not inherited
        EXPECT_STREQ(p.lpszName, pProperty->GetName());
        // The table holds names, not type pointers, so the type is compared by its class name.
        EXPECT_EQ(Cls(p.lpszType), pProperty->GetPropertyType()->GetClassName()) << strWhat;
        EXPECT_EQ(p.nFlags, pProperty->GetFlags()) << strWhat;
        // A property may have no metadata, which counts as having no converter.
        EXPECT_EQ(p.pConverter, pProperty->GetMetadata() ? pProperty->GetMetadata()->m_pConverter : NULL) << strWhat;
        EXPECT_EQ(p.bAttached, pProperty->IsAttached()) << strWhat;
        EXPECT_FALSE(pProperty->IsEvent());
        // Slots must differ even for equal names: Border.Background and Panel.Background are
        // separate properties, and a common index would mix their values.
        EXPECT_EQ(0, slots[pProperty->GetValueIndex()]++) << strWhat << ": slot shared";
        EXPECT_GE(pProperty->GetValueIndex(), 0);

        // The pointer is borrowed. It is neither put in a holder nor released here, and it may be
        // NULL.
        CQKVMarkupObject* pDefault = pProperty->GetDefaultValue();
        switch (p.nDefault)
        {
        case dNone: EXPECT_EQ(NULL, pDefault) << strWhat; break;
        // The cast gives both sides the same base pointer type; the comparison is about identity,
        // not about equal values.
        case dTrue: EXPECT_EQ(static_cast<CQKVMarkupObject*>(trueValue.get()), pDefault) << strWhat; break;
        case dFalse: EXPECT_EQ(static_cast<CQKVMarkupObject*>(falseValue.get()), pDefault) << strWhat; break;
        case dEnum0: EXPECT_EQ(static_cast<CQKVMarkupObject*>(enum0.get()), pDefault) << strWhat; break;
        case dZeroThickness: EXPECT_EQ(static_cast<CQKVMarkupObject*>(zero.get()), pDefault) << strWhat; break;
        case dInt0:
        case dIntMax:
            // The kind is checked before the static_cast, which verifies nothing at run time. A
            // default of another class ends the test here instead of being read as an int.
            ASSERT_TRUE(pDefault && pDefault->IsKindOf(CQKVMarkupInt::GetMarkupType())) << strWhat;
            // One check serves both cases: Line.X1 must hold 0, while KeyboardNavigation.TabIndex
            // must hold INT_MAX.
            EXPECT_EQ(p.nDefault == dInt0 ? 0 : INT_MAX, static_cast<CQKVMarkupInt*>(pDefault)->GetValue()) << strWhat;
            break;
        case dOneStar:
            ASSERT_TRUE(pDefault && pDefault->IsKindOf(CQKVMarkupGridLength::GetMarkupType())) << strWhat;
            // An exact comparison is fine, since 1.0 has an exact double representation. The unit
            // is checked separately because a length of 1 in another unit would pass this line.
            EXPECT_EQ(1.0, static_cast<CQKVMarkupGridLength*>(pDefault)->GetValue());
            EXPECT_EQ(CQKVMarkupGridLength::unitStar, static_cast<CQKVMarkupGridLength*>(pDefault)->GetUnitType());
            break;
        }
        // Rows marked dNone have nothing to test. For the others a derived type would also be
        // accepted, as IsKindOf is used and not equality.
        if (pDefault)
        {
            EXPECT_TRUE(pDefault->IsKindOf(pProperty->GetPropertyType())) << strWhat;
        }
    }
}

// Some classes offer a property that another class registered. Asking either class must give the
// very same object, which therefore has one owner and one value slot. The classes are mostly
// unrelated by inheritance, so climbing the base chain would not find these properties.
TEST(MarkupVocabulary, SharedPropertiesAreOneObject)
{
    InitMarkupTypes();
    const struct
    {
        // The class that reuses the property and through which it is looked up.
        LPCWSTR lpszOwner;
        LPCWSTR lpszName;
        // The class that registered the property and remains its owner.
        LPCWSTR lpszFrom;
    } shared[] = {
        {L"InputElement", L"Resources", L"Style"},
        {L"FrameworkContentElement", L"Tag", L"FrameworkElement"},
        {L"TextBlock", L"Background", L"TextElement"},
        {L"TextBlock", L"Foreground", L"TextElement"},
        {L"TextBlock", L"FontSize", L"TextElement"},
        {L"TextBlock", L"FontWeight", L"TextElement"},
        {L"TextBlock", L"FontFamily", L"TextElement"},
        {L"TextBlock", L"FontStyle", L"TextElement"},
        {L"TextBlock", L"TextDecorations", L"TextElement"},
        {L"TextBlock", L"FontQuality", L"TextElement"},
        {L"Control", L"Padding", L"Border"},
        {L"Control", L"Background", L"Panel"},
        {L"Control", L"Foreground", L"TextElement"},
        {L"Trigger", L"Property", L"Setter"},
        {L"Trigger", L"Value", L"Setter"},
    };
    for (const auto& s : shared)
    {
        std::wstring strWhat = std::wstring(s.lpszOwner) + L"." + s.lpszName;
        CQKVMarkupType* pOwner = FindTypeByClassName(Cls(s.lpszOwner).c_str());
        CQKVMarkupType* pFrom = FindTypeByClassName(Cls(s.lpszFrom).c_str());
        CQKVMarkupDependencyProperty* pProperty = CQKVMarkupDependencyProperty::FindProperty(pOwner, s.lpszName);
        ASSERT_TRUE(pProperty != NULL) << strWhat;
        // Equal names are not enough: a second property registered under the same name would have
        // its own slot, and a value set through one would not be seen through the other.
        EXPECT_EQ(CQKVMarkupDependencyProperty::FindProperty(pFrom, s.lpszName), pProperty) << strWhat;
        // Sharing leaves the owner unchanged: TextBlock.FontSize still reports TextElement.
        EXPECT_EQ(pFrom, pProperty->GetOwnerType()) << strWhat;
    }
    // "Padding" exists on borders and controls (one property) and on text blocks (another), not on panels.
    EXPECT_EQ(NULL, CQKVMarkupDependencyProperty::FindProperty(FindTypeByClassName(L"CQKVMarkupPanel"), L"Padding"));
    // The same name stands for two properties here, so a lookup by name means something only
    // together with the class it starts from.
    EXPECT_NE(CQKVMarkupBorder::m_pPaddingProperty, CQKVMarkupTextBlock::m_pPaddingProperty);
    // Inherited through the base chain: a check box has the toggle button's and the control's properties.
    CQKVMarkupType* pCheckBox = CQKVMarkupType::LookupTag(L"CheckBox");
    // From CheckBox, IsChecked is found one step up, at ToggleButton.
    EXPECT_EQ(CQKVMarkupToggleButton::m_pIsCheckedProperty,
              CQKVMarkupDependencyProperty::FindProperty(pCheckBox, L"IsChecked"));
    // Four steps up, through ToggleButton, ButtonBase and ContentControl to Control, which in turn
    // shares the border's property. Inheritance and sharing thus work together in one lookup.
    EXPECT_EQ(CQKVMarkupBorder::m_pPaddingProperty, CQKVMarkupDependencyProperty::FindProperty(pCheckBox, L"Padding"));
    // The property is registered as "Name" on Object, the end of the chain. The lookup accepts the
    // spelling with the "x:" prefix and leads to the same object.
    EXPECT_EQ(CQKVMarkupObject::m_pNameProperty, CQKVMarkupDependencyProperty::FindProperty(pCheckBox, L"x:Name"));
}

// Uses the attached properties on a button, which does not derive from KeyboardNavigation, first
// with the default, then with converted text, then with text that cannot be converted. The second
// half shows that a navigation object itself takes no part in message handling.
TEST(MarkupVocabulary, KeyboardNavigationStoresItsPropertiesAndHandlesNoMessage)
{
    InitMarkupTypes();
    CMarkupRef<> button(CQKVMarkupType::LookupTag(L"Button")->CreateObject());
    CQKVMarkupDependencyProperty* pTabIndex = CQKVMarkupDependencyProperty::FindProperty(
        CQKVMarkupType::LookupTag(L"KeyboardNavigation"), L"TabIndex");
    // The property found by name and the static member must be one object; the rest of the test
    // uses both ways to reach these properties.
    ASSERT_EQ(CQKVMarkupKeyboardNavigation::m_pTabIndexProperty, pTabIndex);

    CQKVMarkupBuilder builder;
    // Nothing has been set on the button yet, so GetValue falls back to the registered default and
    // does not return NULL.
    EXPECT_EQ(INT_MAX, static_cast<CQKVMarkupInt*>(button->GetValue(pTabIndex))->GetValue());
    // The value arrives as text. TabIndex has no converter, so the text is converted according to
    // the property's type, and reading it back yields an int object, not a string.
    button->SetPropertyObject(&builder, pTabIndex, MarkupText(L"3"));
    EXPECT_EQ(3, static_cast<CQKVMarkupInt*>(button->GetValue(pTabIndex))->GetValue());
    // TabNavigation has a converter, which maps this word to the enum value 2.
    button->SetPropertyObject(&builder, CQKVMarkupKeyboardNavigation::m_pTabNavigationProperty, MarkupText(L"cycle"));
    EXPECT_EQ(2, static_cast<CQKVMarkupEnum*>(
                     button->GetValue(CQKVMarkupKeyboardNavigation::m_pTabNavigationProperty))->GetValue());
    // The test holds this text itself, because the call that receives it fails; the two texts
    // above were passed on without a holder.
    CMarkupRef<> bogus(MarkupText(L"Bogus"));
    // The message must name both the attribute and the full class name of the target type, so the
    // whole string is compared.
    EXPECT_EQ(L"Cannot convert string in attribute 'TabNavigation' to object of type 'CQKVMarkupEnum'",
              BuilderErrorOf([&] {
                  button->SetPropertyObject(&builder, CQKVMarkupKeyboardNavigation::m_pTabNavigationProperty, bogus);
              }));

    // The holder takes over the reference from new, so the object is freed at the end of the test.
    CMarkupRef<CQKVMarkupKeyboardNavigation> navigation(new CQKVMarkupKeyboardNavigation());
    for (UINT message : {(UINT)WM_KEYDOWN, (UINT)WM_SETFOCUS, (UINT)WM_KILLFOCUS})
    {
        // An arbitrary value that shows whether the handler writes a result. A message that is not
        // handled must leave the caller's variable as it was.
        LRESULT lResult = 12345;
        // Tab is the key a navigation class would be expected to take, yet even that key press is
        // reported as not handled.
        EXPECT_FALSE(navigation->OnWndMsg(message, VK_TAB, 0, &lResult));
        EXPECT_EQ(12345, lResult);
    }
    // NULL is an accepted argument, and the call must not give the object a markup context: this
    // one was made directly with new.
    navigation->Focus(NULL);
    EXPECT_EQ(NULL, navigation->GetMarkupContext());
}
