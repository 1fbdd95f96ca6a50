// The vocabulary of the markup language: the type record of every markup class, with its tag (the
// name markup text creates it by), its class name and its base type. The records live here, together,
// so that a program using any markup class links and registers all of them.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupControls.h"
#include "markup/QKVMarkupDependencyProperty.h"
#include "markup/QKVMarkupGrid.h"
#include "markup/QKVMarkupImage.h"
#include "markup/QKVMarkupKeyboardNavigation.h"
#include "markup/QKVMarkupLayoutPanels.h"
#include "markup/QKVMarkupPage.h"
#include "markup/QKVMarkupPanel.h"
#include "markup/QKVMarkupPathGeometry.h"
#include "markup/QKVMarkupScrollViewer.h"
#include "markup/QKVMarkupShape.h"
#include "markup/QKVMarkupStyle.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup/QKVMarkupTextElement.h"
#include "markup/QKVMarkupType.h"
#include "markup/QKVMarkupValues.h"

// The root of every base chain.
static CQKVMarkupType s_markupTypeCQKVMarkupObject(NULL, L"CQKVMarkupObject", &CQKVMarkupObject::CreateMarkupObject,
                                                   &CQKVMarkupObject::GetMarkupBaseType,
                                                   &CQKVMarkupObject::RegisterMarkupClass);
// The root's functions are written by hand because IMPLEMENT_MARKUPCLASS takes the base type from
// a base class, and this class has none. The function only hands out the address of a static
// record, which is fixed from the start. That is why one record can hold a pointer to another
// class's function without caring which of the two is constructed first.
CQKVMarkupType* AFX_CDECL CQKVMarkupObject::GetMarkupType() { return &s_markupTypeCQKVMarkupObject; }
// NULL ends every walk up the bases: ResolveBases gives this type depth 0 and slot 0, and
// EnsureStaticInit stops climbing here. Depths count up from this point, so Run is at 5: object 0,
// input element 1, framework content element 2, text element 3, inline 4, run 5. The deepest
// records in this file, CheckBox and RadioButton, are at 9, which keeps them all within the 16
// slots that IsDerivedFrom compares directly. A class added below them must stay under depth 16 to
// keep that quick test.
CQKVMarkupType* AFX_CDECL CQKVMarkupObject::GetMarkupBaseType() { return NULL; }
// Reached through the function pointer in the record when CreateObject is called, and the new
// instance belongs to the caller. The root has no tag, so LookupTag cannot find it and only code
// holding the record can create one this way. The macro writes the same kind of function for the
// other classes, so each class listed below needs a constructor callable without arguments and
// must not be abstract, or this file does not compile.
CQKVMarkupObject* AFX_CDECL CQKVMarkupObject::CreateMarkupObject() { return new CQKVMarkupObject(); }
// The call inside this body is bound to the static function of CQKVMarkupObject, so this body
// answers the root record whatever the object's real class is. It does not search for a more
// derived type; a class that should report its own record has to supply its own version.
CQKVMarkupType* CQKVMarkupObject::GetType() const { return GetMarkupType(); }

// NULL until RegisterMarkupClass has run, which happens in EnsureStaticInit and not while the
// records are constructed. Initialising the type of a derived class is enough, because the bases
// go first: EnsureStaticInit on the Run type sets this pointer before Run registers anything of
// its own. Code that runs earlier, such as the constructor of another static object, still finds
// NULL here.
CQKVMarkupDependencyProperty* CQKVMarkupObject::m_pNameProperty = NULL;
// Follows the same timing as the name property above. There is one pointer for the whole process,
// shared by the derived classes, and not one for each class.
CQKVMarkupDependencyProperty* CQKVMarkupObject::m_pKeyProperty = NULL;

// Passed to the root record as its static initialisation and called from EnsureStaticInit, which
// marks the type as initialised first and so calls it once. As every chain in this file ends at
// the root, it runs before the registration function of any other class here. A type whose own
// pointer is NULL still brings its bases up: Ellipse registers nothing itself, yet initialising it
// runs this function and those of the input element, UI element, framework element and Shape.
// Calling it directly would register both properties again and overwrite the two pointers.
void AFX_CDECL CQKVMarkupObject::RegisterMarkupClass()
{
    // Registered with the string type, whose record is defined further down in this file. That
    // order does no harm, since only the record's address is passed and this code runs after the
    // call from EnsureStaticInit, not during the definition of the root record. The unqualified
    // GetMarkupType() is the root's own.
    m_pNameProperty =
        CQKVMarkupDependencyProperty::Register(L"Name", CQKVMarkupString::GetMarkupType(), GetMarkupType());
    // Registered with the root type and not the string type, because a key need not be text. A
    // type test against the root succeeds for every class in this file: its depth is 0, which is
    // never greater than the other type's depth, and slot 0 of each chain holds the root record.
    // That includes CQKVMarkupType itself, so a type record passes the test as well as a string
    // does.
    m_pKeyProperty = CQKVMarkupDependencyProperty::Register(L"Key", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
}

// Classes markup can name by their tags.
IMPLEMENT_MARKUPCLASS(L"Color", CQKVMarkupColor, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(L"SolidColorBrush", CQKVMarkupSolidColorBrush, CQKVMarkupBrush,
                      &CQKVMarkupSolidColorBrush::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"GradientStop", CQKVMarkupGradientStop, CQKVMarkupObject,
                      &CQKVMarkupGradientStop::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"LinearGradientBrush", CQKVMarkupLinearGradientBrush, CQKVMarkupBrush,
                      &CQKVMarkupLinearGradientBrush::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"StackPanel", CQKVMarkupStackPanel, CQKVMarkupPanel, &CQKVMarkupStackPanel::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"WrapPanel", CQKVMarkupWrapPanel, CQKVMarkupPanel, &CQKVMarkupWrapPanel::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"DockPanel", CQKVMarkupDockPanel, CQKVMarkupPanel, &CQKVMarkupDockPanel::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"UniformGrid", CQKVMarkupUniformGrid, CQKVMarkupPanel,
                      &CQKVMarkupUniformGrid::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Grid", CQKVMarkupGrid, CQKVMarkupPanel, &CQKVMarkupGrid::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Canvas", CQKVMarkupCanvas, CQKVMarkupPanel, &CQKVMarkupCanvas::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Panel", CQKVMarkupPanel, CQKVMarkupFrameworkElement, &CQKVMarkupPanel::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"ColumnDefinition", CQKVMarkupColumnDefinition, CQKVMarkupDefinitionBase,
                      &CQKVMarkupColumnDefinition::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"RowDefinition", CQKVMarkupRowDefinition, CQKVMarkupDefinitionBase,
                      &CQKVMarkupRowDefinition::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"DefinitionBase", CQKVMarkupDefinitionBase, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(L"Setter", CQKVMarkupSetter, CQKVMarkupObject, &CQKVMarkupSetter::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Style", CQKVMarkupStyle, CQKVMarkupObject, &CQKVMarkupStyle::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Trigger", CQKVMarkupTrigger, CQKVMarkupObject, &CQKVMarkupTrigger::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"ScrollViewer", CQKVMarkupScrollViewer, CQKVMarkupContentControl,
                      &CQKVMarkupScrollViewer::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"TextBlock", CQKVMarkupTextBlock, CQKVMarkupFrameworkElement,
                      &CQKVMarkupTextBlock::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Shape", CQKVMarkupShape, CQKVMarkupFrameworkElement, &CQKVMarkupShape::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Polygon", CQKVMarkupPolygon, CQKVMarkupShape, &CQKVMarkupPolygon::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Polyline", CQKVMarkupPolyline, CQKVMarkupShape, &CQKVMarkupPolyline::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Rectangle", CQKVMarkupRectangle, CQKVMarkupShape, &CQKVMarkupRectangle::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Ellipse", CQKVMarkupEllipse, CQKVMarkupShape, NULL)
IMPLEMENT_MARKUPCLASS(L"Line", CQKVMarkupLine, CQKVMarkupShape, &CQKVMarkupLine::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Path", CQKVMarkupPath, CQKVMarkupShape, &CQKVMarkupPath::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Page", CQKVMarkupPage, CQKVMarkupFrameworkElement, NULL)
IMPLEMENT_MARKUPCLASS(L"Border", CQKVMarkupBorder, CQKVMarkupFrameworkElement, &CQKVMarkupBorder::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Image", CQKVMarkupImage, CQKVMarkupFrameworkElement, &CQKVMarkupImage::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Control", CQKVMarkupControl, CQKVMarkupFrameworkElement,
                      &CQKVMarkupControl::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Button", CQKVMarkupButton, CQKVMarkupButtonBase, NULL)
IMPLEMENT_MARKUPCLASS(L"CheckBox", CQKVMarkupCheckBox, CQKVMarkupToggleButton, NULL)
IMPLEMENT_MARKUPCLASS(L"RadioButton", CQKVMarkupRadioButton, CQKVMarkupToggleButton, NULL)
IMPLEMENT_MARKUPCLASS(L"FrameworkElement", CQKVMarkupFrameworkElement, CQKVMarkupUIElement,
                      &CQKVMarkupFrameworkElement::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"FrameworkContentElement", CQKVMarkupFrameworkContentElement, CQKVMarkupInputElement,
                      &CQKVMarkupFrameworkContentElement::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"TextElement", CQKVMarkupTextElement, CQKVMarkupFrameworkContentElement,
                      &CQKVMarkupTextElement::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Run", CQKVMarkupRun, CQKVMarkupInline, &CQKVMarkupRun::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"LineBreak", CQKVMarkupLineBreak, CQKVMarkupRun, NULL)
IMPLEMENT_MARKUPCLASS(L"Span", CQKVMarkupSpan, CQKVMarkupInline, NULL)
IMPLEMENT_MARKUPCLASS(L"Bold", CQKVMarkupBold, CQKVMarkupSpan, NULL)
IMPLEMENT_MARKUPCLASS(L"Italic", CQKVMarkupItalic, CQKVMarkupSpan, NULL)
IMPLEMENT_MARKUPCLASS(L"Underline", CQKVMarkupUnderline, CQKVMarkupSpan, NULL)
IMPLEMENT_MARKUPCLASS(L"Hyperlink", CQKVMarkupHyperlink, CQKVMarkupSpan, &CQKVMarkupHyperlink::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"InlineUIContainer", CQKVMarkupInlineUIContainer, CQKVMarkupInline, NULL)
IMPLEMENT_MARKUPCLASS(L"KeyboardNavigation", CQKVMarkupKeyboardNavigation, CQKVMarkupObject,
                      &CQKVMarkupKeyboardNavigation::RegisterMarkupClass)

// Classes made by code, by conversions or by property elements.
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupDependencyProperty, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupType, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupThickness, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupInt, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupDouble, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupEnum, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupBool, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupString, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupCollection, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupBrush, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupPoint, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupInputElement, CQKVMarkupObject, &CQKVMarkupInputElement::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupResourceDictionary, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupPointCollection, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupPathGeometry, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupGridLength, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupObjectProperty, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupColorKey, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupBrushKey, CQKVMarkupObject, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupVisual, CQKVMarkupInputElement, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupUIElement, CQKVMarkupVisual, &CQKVMarkupUIElement::RegisterProperties)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupScrollBarGripper, CQKVMarkupUIElement, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupScrollBar, CQKVMarkupControl, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupContentControl, CQKVMarkupControl, &CQKVMarkupContentControl::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupButtonBase, CQKVMarkupContentControl, &CQKVMarkupButtonBase::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupToggleButton, CQKVMarkupButtonBase, &CQKVMarkupToggleButton::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupInline, CQKVMarkupTextElement, &CQKVMarkupInline::RegisterMarkupClass)
// The stop collection is registered with an empty tag, which names nothing.
IMPLEMENT_MARKUPCLASS(L"", CQKVMarkupGradientStops, CQKVMarkupCollection, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupSetterColection, CQKVMarkupCollection, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupTriggerCollection, CQKVMarkupCollection, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupInlineCollection, CQKVMarkupCollection, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupDefinitionCollection, CQKVMarkupCollection, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupRowDefinitionCollection, CQKVMarkupDefinitionCollection, NULL)
IMPLEMENT_MARKUPCLASS(NULL, CQKVMarkupColumnDefinitionCollection, CQKVMarkupDefinitionCollection, NULL)
