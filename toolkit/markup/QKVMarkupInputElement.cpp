/*
 * Gives markup elements their event handlers, mouse and focus state, styles and triggers. Events
 * are registered as a kind of dependency property, so an attribute naming one ends in a delegate
 * lookup in the markup context and an entry in the element's handler table, which RaiseEvent later
 * runs. Property values are resolved through the element's own values, trigger values, its style
 * and the type's default style. Applying a style evaluates all its triggers, and a later property
 * change evaluates those bound to that property. The context pointer may be NULL; capture, focus
 * and cursor updates then do nothing, while setting an event handler from markup throws.
 */
#include "markup/QKVMarkupInputElement.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupKeyboardNavigation.h"
#include "markup/QKVMarkupStyle.h"
#include "markup/QKVMarkupUIElement.h"
#include "markup/QKVMarkupValues.h"

#include <vector>

CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pCursorProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pIsMouseOverProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pStyleProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pIsKeyboardFocusedProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pIsFocusableProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pToolTipProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupInputElement::m_pResourcesProperty = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupInputElement::m_pMouseLeaveEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupInputElement::m_pMouseEnterEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupInputElement::m_pMouseLeftButtonUpEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupInputElement::m_pMouseLeftButtonDownEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupInputElement::m_pMouseRightButtonUpEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupInputElement::m_pMouseRightButtonDownEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupInputElement::m_pMouseMoveEvent = NULL;
CQKVMarkupRoutedEvent* CQKVMarkupInputElement::m_pLostMouseCaptureEvent = NULL;

namespace
{
// The handler map stores these lists as void pointers, so the code that reads them must cast back
// to exactly this type. A list holds one reference for each entry.
typedef CArray<CQKVMarkupDelegate*, CQKVMarkupDelegate*> CDelegateList;
} // namespace

// ---------------------------------------------------------------------------------------------
// Routed events, arguments, delegates

CQKVMarkupRoutedEvent::CQKVMarkupRoutedEvent(LPCWSTR lpszName, CQKVMarkupType* pOwnerType,
                                             CQKVMarkupPropertyMetadata* pMetadata)
    : CQKVMarkupDependencyProperty(lpszName, CQKVMarkupString::GetMarkupType(), pOwnerType, pMetadata, FALSE, -1)
{
}

CQKVMarkupRoutedEvent* AFX_CDECL CQKVMarkupRoutedEvent::RegisterRoutedEvent(LPCWSTR lpszName, int nFlags,
                                                                           CQKVMarkupType* pOwnerType)
{
    // Without flags no metadata object is made. The base constructor is given the string type
    // because an event's value in markup is the name of a delegate.
    CQKVMarkupRoutedEvent* pEvent = new CQKVMarkupRoutedEvent(
        lpszName, pOwnerType, nFlags != 0 ? new CQKVMarkupPropertyMetadata(NULL, nFlags) : NULL);
    AddToNameMap(pEvent, pOwnerType);
    return pEvent;
}

// Walks from the element up through its logical parents and takes off each visual's offset. With
// the mouse at x 50, an element at 10 inside a parent at 15 gets 25. For NULL the stored point
// comes back unchanged.
POINT CQKVMarkupMouseEventArgs::GetPosition(CQKVMarkupInputElement* pElement) const
{
    POINT pt = {m_x, m_y};
    for (CQKVMarkupObject* pObject = pElement; pObject; pObject = pObject->GetLogicalParent())
    {
        // Parents that are not visuals have no offset; they are stepped over, but the walk goes on
        // above them.
        if (pObject->IsKindOf(CQKVMarkupVisual::GetMarkupType()))
        {
            POINT ptOffset = static_cast<CQKVMarkupVisual*>(pObject)->GetVisualOffset();
            pt.x -= ptOffset.x;
            pt.y -= ptOffset.y;
        }
    }
    return pt;
}

void CQKVMarkupDelegate::Invoke(CQKVMarkupObject*, CQKVMarkupRoutedEventArgs*)
{
}

CQKVMarkupHandlerTable::CQKVMarkupHandlerTable() : m_map(10)
{
    // The table size has to be set while the map is still empty, so it belongs in the constructor.
    // A prime such as 17 spreads pointer keys better.
    m_map.InitHashTable(17);
}

// Gives back the reference Add took for each delegate, then deletes the list. The events used as
// keys are not released, since Add takes no reference on them.
CQKVMarkupHandlerTable::~CQKVMarkupHandlerTable()
{
    POSITION pos = m_map.GetStartPosition();
    while (pos)
    {
        void* pEvent = NULL;
        void* pList = NULL;
        m_map.GetNextAssoc(pos, pEvent, pList);
        CDelegateList* pDelegates = static_cast<CDelegateList*>(pList);
        for (INT_PTR i = 0; i < pDelegates->GetSize(); i++)
            pDelegates->GetAt(i)->Release();
        delete pDelegates;
    }
}

// The first handler for an event creates its list. Adding the same delegate twice is not filtered
// out: it is then called twice and holds two references.
void CQKVMarkupHandlerTable::Add(CQKVMarkupRoutedEvent* pEvent, CQKVMarkupDelegate* pDelegate)
{
    if (pEvent == NULL || pDelegate == NULL)
        return;
    void* pList = NULL;
    if (!m_map.Lookup(pEvent, pList))
    {
        CDelegateList* pNewList = new CDelegateList();
        // Sets the growth step to 10 entries, so that the first few handlers share one allocation.
        pNewList->SetSize(0, 10);
        pList = pNewList;
        m_map.SetAt(pEvent, pList);
    }
    pDelegate->AddRef();
    static_cast<CDelegateList*>(pList)->Add(pDelegate);
}

void CQKVMarkupHandlerTable::Invoke(CQKVMarkupObject* pSender, CQKVMarkupRoutedEventArgs* pArgs) const
{
    void* pList = NULL;
    if (pArgs == NULL || !m_map.Lookup(pArgs->m_pEvent, pList))
        return;
    CDelegateList* pDelegates = static_cast<CDelegateList*>(pList);
    // Works on a copy, since a handler may add further handlers and so make the list reallocate. A
    // delegate added during the run is first called at the next event.
    std::vector<CQKVMarkupDelegate*> delegates(pDelegates->GetData(), pDelegates->GetData() + pDelegates->GetSize());
    // All references are taken before the first call: a handler could destroy the element, and
    // with it this table, while later delegates still have to run. Nothing after the copy touches
    // a member for the same reason.
    for (CQKVMarkupDelegate* pDelegate : delegates)
        pDelegate->AddRef();
    // The handled flag is not looked at between delegates, so one that sets it does not stop the
    // others on the same element.
    for (CQKVMarkupDelegate* pDelegate : delegates)
        pDelegate->Invoke(pSender, pArgs);
    for (CQKVMarkupDelegate* pDelegate : delegates)
        pDelegate->Release();
}

// ---------------------------------------------------------------------------------------------
// Registration and life

// Registers the input element's properties (cursor, mouse-over, style, focus, tool tip, resources) and its
// direct mouse events. The style type is set up first, since Resources is shared with it.
void AFX_CDECL CQKVMarkupInputElement::RegisterMarkupClass()
{
    CQKVMarkupStyle::GetMarkupType()->EnsureStaticInit();

    m_pCursorProperty = CQKVMarkupDependencyProperty::Register(
        L"Cursor", CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertCursor, &OnCursorChanged));
    m_pIsMouseOverProperty =
        CQKVMarkupDependencyProperty::Register(L"IsMouseOver", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue()));
    m_pStyleProperty =
        CQKVMarkupDependencyProperty::Register(L"Style", CQKVMarkupStyle::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, &OnStyleChanged));
    m_pIsKeyboardFocusedProperty = CQKVMarkupDependencyProperty::Register(
        L"IsKeyboardFocused", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue(), qkvMarkupPropertyAffectsRender));
    m_pIsFocusableProperty =
        CQKVMarkupDependencyProperty::Register(L"IsFocusable", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue()));
    m_pToolTipProperty =
        CQKVMarkupDependencyProperty::Register(L"ToolTip", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
    m_pResourcesProperty = CQKVMarkupStyle::m_pResourcesProperty->AddOwner(GetMarkupType());

    // Pairs each name with the address of its static pointer, so a new direct event needs one more
    // row here and its static member.
    struct
    {
        LPCWSTR lpszName;
        CQKVMarkupRoutedEvent** ppEvent;
    } events[] = {
        {L"MouseLeave", &m_pMouseLeaveEvent},
        {L"MouseEnter", &m_pMouseEnterEvent},
        {L"MouseLeftButtonUp", &m_pMouseLeftButtonUpEvent},
        {L"MouseLeftButtonDown", &m_pMouseLeftButtonDownEvent},
        {L"MouseRightButtonUp", &m_pMouseRightButtonUpEvent},
        {L"MouseRightButtonDown", &m_pMouseRightButtonDownEvent},
        {L"MouseMove", &m_pMouseMoveEvent},
        {L"LostMouseCapture", &m_pLostMouseCaptureEvent},
    };
    for (const auto& event : events)
        *event.ppEvent = CQKVMarkupRoutedEvent::RegisterRoutedEvent(event.lpszName, qkvMarkupRoutingDirect,
                                                                    GetMarkupType());
}

CQKVMarkupInputElement::CQKVMarkupInputElement()
    : m_pHandlers(NULL), m_pMarkupContext(NULL), m_pActiveTriggers(NULL), m_pTriggerValues(NULL), m_pStyle(NULL),
      m_nTriggerNesting(0)
{
}

// The handler table and the trigger objects are created on first use and may still be NULL.
// m_pStyle is not released, because no reference is taken where it is assigned.
CQKVMarkupInputElement::~CQKVMarkupInputElement()
{
    delete m_pHandlers;
    if (m_pActiveTriggers)
        m_pActiveTriggers->Release();
    if (m_pTriggerValues)
        m_pTriggerValues->Release();
}

void CQKVMarkupInputElement::OnFinalRelease()
{
    // The context must drop the element before the memory goes, or it would keep a pointer to a
    // deleted object.
    if (m_pMarkupContext)
        m_pMarkupContext->RemoveInputElement(this);
    delete this;
}

// ---------------------------------------------------------------------------------------------
// Mouse reactions

void CQKVMarkupInputElement::OnMouseLeave(CQKVMarkupMouseEventArgs*)
{
    // Setting NULL rather than False takes the element's own value away, so that a style value or
    // the registered default, False, applies again.
    SetValue(m_pIsMouseOverProperty, NULL);
}

void CQKVMarkupInputElement::OnMouseEnter(CQKVMarkupMouseEventArgs*)
{
    SetValue(m_pIsMouseOverProperty, QKVMarkupTrueValue());
}

void CQKVMarkupInputElement::OnMouseMove(CQKVMarkupMouseEventArgs*)
{
}

void CQKVMarkupInputElement::OnQueryCursor(CQKVMarkupQueryCursorEventArgs* pArgs)
{
    CQKVMarkupInt* pCursor = static_cast<CQKVMarkupInt*>(GetValue(m_pCursorProperty));
    // Without a cursor value the arguments stay unhandled, which leaves the choice to whoever
    // raised the query.
    if (pCursor == NULL)
        return;
    pArgs->m_bHandled = TRUE;
    // With a NULL module the number is the id of a system cursor. Such cursors are shared, so the
    // handle must not be destroyed.
    pArgs->m_hCursor = ::LoadCursor(NULL, MAKEINTRESOURCE(pCursor->GetValue()));
}

void CQKVMarkupInputElement::OnMouseLeftButtonUp(CQKVMarkupMouseButtonEventArgs*)
{
}

void CQKVMarkupInputElement::OnMouseRightButtonUp(CQKVMarkupMouseButtonEventArgs*)
{
}

void CQKVMarkupInputElement::OnMouseLeftButtonDown(CQKVMarkupMouseButtonEventArgs*)
{
}

void CQKVMarkupInputElement::OnMouseRightButtonDown(CQKVMarkupMouseButtonEventArgs*)
{
}

void CQKVMarkupInputElement::OnLostMouseCapture(CQKVMarkupMouseEventArgs*)
{
}

void CQKVMarkupInputElement::OnMouseWheel(CQKVMarkupMouseWheelEventArgs*)
{
}

// The base element reports no hit anywhere; a class that takes part in hit testing has to override
// this.
CQKVMarkupInputElement* CQKVMarkupInputElement::InputHitTest(int, int)
{
    return NULL;
}

void AFX_CDECL CQKVMarkupInputElement::OnCursorChanged(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE*)
{
    // Before the element belongs to a context there is no visible cursor to refresh; the value is
    // then read at the next OnQueryCursor.
    CQKVMarkupContext* pContext = static_cast<CQKVMarkupInputElement*>(pObject)->m_pMarkupContext;
    if (pContext)
        pContext->UpdateCursor();
}

// ---------------------------------------------------------------------------------------------
// Handlers and routing

void CQKVMarkupInputElement::SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                               CQKVMarkupObject* pValue)
{
    // Ordinary properties go to the base class. For an event the value is not stored: it names a
    // delegate, which is looked up and added as a handler.
    if (pProperty == NULL || !pProperty->IsEvent())
    {
        CQKVMarkupObject::SetPropertyObject(pBuilder, pProperty, pValue);
        return;
    }
    // The context is where delegates are found by name, so it must be set before event attributes
    // are applied. The code below relies on ThrowBuilderException not returning.
    if (m_pMarkupContext == NULL)
        CQKVMarkupBuilder::ThrowBuilderException(L"Markup Context is NULL");
    LPCWSTR lpszName = QKVMarkupGetString(pValue);
    CQKVMarkupDelegate* pDelegate = m_pMarkupContext->FindDelegate(lpszName);
    if (pDelegate == NULL)
        CQKVMarkupBuilder::ThrowBuilderException(L"'%ls' delegate not found", lpszName ? lpszName : L"");
    // The cast holds because IsEvent was checked above.
    AddHandler(static_cast<CQKVMarkupRoutedEvent*>(pProperty), pDelegate);
    // This path consumes the reference passed in, since only the delegate is kept and the name is
    // no longer needed.
    if (pValue)
        pValue->Release();
}

void CQKVMarkupInputElement::AddHandler(CQKVMarkupRoutedEvent* pEvent, CQKVMarkupDelegate* pDelegate)
{
    if (pEvent == NULL || pDelegate == NULL)
        return;
    if (m_pHandlers == NULL)
        m_pHandlers = new CQKVMarkupHandlerTable();
    m_pHandlers->Add(pEvent, pDelegate);
}

void CQKVMarkupInputElement::RaiseEvent(CQKVMarkupRoutedEventArgs* pArgs)
{
    if (pArgs == NULL || pArgs->m_pEvent == NULL)
        return;
    // An event that does not bubble runs this element's handlers alone: neither the parents nor
    // the context handlers see it.
    if (!pArgs->m_pEvent->IsBubbling())
    {
        if (m_pHandlers)
            m_pHandlers->Invoke(this, pArgs);
        return;
    }
    // The elements on the way keep living while their handlers run.
    CQKVMarkupContext::CInputElementCollection route(this);
    for (int i = 0; i < route.GetCount(); i++)
    {
        CQKVMarkupInputElement* pElement = route.GetElement(i);
        if (pElement->m_pHandlers)
            pElement->m_pHandlers->Invoke(pElement, pArgs);
        // The flag is tested after an element's handlers ran, so even an event that arrives
        // already handled reaches the first element. Once it is set, the remaining elements and
        // the context handlers are skipped.
        if (pArgs->m_bHandled)
            return;
    }
    // The context's handlers come last, and only for a bubbling event that no element on the route
    // marked as handled.
    if (m_pMarkupContext)
        m_pMarkupContext->RaiseContextHandlers(this, pArgs);
}

void CQKVMarkupInputElement::CaptureMouse()
{
    if (m_pMarkupContext)
        m_pMarkupContext->SetCapture(this);
}

void CQKVMarkupInputElement::ReleaseMouseCapture()
{
    if (m_pMarkupContext)
        m_pMarkupContext->ReleaseCapture();
}

void CQKVMarkupInputElement::Focus()
{
    if (m_pMarkupContext && m_pMarkupContext->GetKeyboardNavigation())
        m_pMarkupContext->GetKeyboardNavigation()->Focus(this);
}

// ---------------------------------------------------------------------------------------------
// Styles

CQKVMarkupObject* CQKVMarkupInputElement::GetLocalValue(CQKVMarkupDependencyProperty* pProperty) const
{
    // The first source that has a value wins: the element's own value, then active triggers, then
    // its style, then the type's default style. If the style sets a width of 20 and a trigger sets
    // 30, the result is 30 until the trigger ends, but an own value of 10 hides both.
    CQKVMarkupObject* pValue = m_pProperties ? m_pProperties->Lookup(pProperty) : NULL;
    if (pValue)
        return pValue;
    if (m_pTriggerValues && (pValue = m_pTriggerValues->Lookup(pProperty)) != NULL)
        return pValue;
    if (m_pStyle && (pValue = m_pStyle->GetStyleValue(pProperty)) != NULL)
        return pValue;
    // Asked even when the element has a style, so a property that style leaves out still gets the
    // type's default.
    CQKVMarkupStyle* pDefaultStyle = GetType()->GetDefaultStyle();
    return pDefaultStyle ? pDefaultStyle->GetStyleValue(pProperty) : NULL;
}

// Keeps m_pStyle in step with the Style property. A style is sealed before it is put to use; any
// other value clears the pointer, so that ApplyStyle may look for one in the resources again.
// Triggers are not evaluated here but in ApplyStyle.
void AFX_CDECL CQKVMarkupInputElement::OnStyleChanged(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE* pChange)
{
    CQKVMarkupInputElement* pElement = static_cast<CQKVMarkupInputElement*>(pObject);
    CQKVMarkupObject* pNew = pChange->pNewValue;
    if (pNew && pNew->IsKindOf(CQKVMarkupStyle::GetMarkupType()))
    {
        CQKVMarkupStyle* pStyle = static_cast<CQKVMarkupStyle*>(pNew);
        pStyle->Seal();
        pElement->m_pStyle = pStyle;
    }
    else
        pElement->m_pStyle = NULL;
}

CQKVMarkupObject* CQKVMarkupInputElement::FindResource(CQKVMarkupObject* pKey)
{
    return QKVMarkupFindResource(this, pKey);
}

void CQKVMarkupInputElement::ApplyStyle()
{
    if (m_pStyle == NULL)
    {
        // An implicit style is filed in the resources under the type object itself. Once found it
        // stays in m_pStyle, so later calls do not search again.
        CQKVMarkupObject* pFound = FindResource(GetType());
        if (pFound && pFound->IsKindOf(CQKVMarkupStyle::GetMarkupType()))
        {
            CQKVMarkupStyle* pStyle = static_cast<CQKVMarkupStyle*>(pFound);
            pStyle->Seal();
            m_pStyle = pStyle;
        }
    }
    // With no property named, every trigger of the style is tested against the element's current
    // values.
    if (m_pStyle)
        EvaluateTriggers(NULL, NULL);
}

namespace
{
// Whether resources are found at the object: its own, or its style's.
BOOL HasResources(CQKVMarkupObject* pObject)
{
    if (pObject->GetValue(CQKVMarkupStyle::m_pResourcesProperty))
        return TRUE;
    // The Style property belongs to input elements, so other objects are asked for their own
    // resources only.
    CQKVMarkupObject* pStyle = pObject->IsKindOf(CQKVMarkupInputElement::GetMarkupType())
                                   ? pObject->GetValue(CQKVMarkupInputElement::m_pStyleProperty)
                                   : NULL;
    return pStyle && pStyle->GetValue(CQKVMarkupStyle::m_pResourcesProperty);
}

// Applies the styles below pObject, children first. Where no resources lie on the way up, an element
// without a style of its own can find none, and is passed over without searching.
void ApplyStylesBelow(CQKVMarkupObject* pObject, BOOL bResourcesAbove)
{
    // The object's own resources count for itself and for everything below it, so the flag is
    // worked out before the children are visited.
    BOOL bResources = bResourcesAbove || HasResources(pObject);
    int nCount = pObject->GetLogicalChildrenCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVMarkupObject* pChild = pObject->GetLogicalChild(i);
        if (pChild)
            ApplyStylesBelow(pChild, bResources);
    }
    if (pObject->IsKindOf(CQKVMarkupInputElement::GetMarkupType()))
    {
        CQKVMarkupInputElement* pElement = static_cast<CQKVMarkupInputElement*>(pObject);
        // An element that already has a style needs no resources, but its triggers must still be
        // evaluated.
        if (bResources || pElement->GetStyle())
            pElement->ApplyStyle();
    }
}
} // namespace

void AFX_CDECL CQKVMarkupInputElement::ApplyStylesRecursive(CQKVMarkupObject* pObject)
{
    if (pObject == NULL)
        return;
    BOOL bResourcesAbove = FALSE;
    // Starts at the parent, since ApplyStylesBelow checks pObject itself, and stops at the first
    // resources found. This lets a subtree added later see what lies above it.
    for (CQKVMarkupObject* p = pObject->GetLogicalParent(); p && !bResourcesAbove; p = p->GetLogicalParent())
        bResourcesAbove = HasResources(p);
    ApplyStylesBelow(pObject, bResourcesAbove);
}

// Adds the triggers that now hold to m_pActiveTriggers and reports through pbChanged whether there
// were any. It only collects them; EvaluateTriggers writes their setter values afterwards. A NULL
// pProperty means all triggers.
void CQKVMarkupInputElement::ActivateTriggers(CQKVMarkupStyle* pStyle, CQKVMarkupDependencyProperty* pProperty,
                                              CQKVMarkupObject* pNewValue, BOOL* pbChanged, int nDepth)
{
    // The depth limit ends the recursion even if styles are based on each other in a circle.
    if (pStyle == NULL || nDepth > CQKVMarkupStyle::nMaxBasedOnDepth)
        return;
    // The base style goes first, so its triggers stand earlier in the active list. The setters are
    // applied in list order, which lets the derived style overwrite them when both start to hold
    // in the same call.
    ActivateTriggers(pStyle->GetBasedOn(), pProperty, pNewValue, pbChanged, nDepth + 1);
    CQKVMarkupTriggerCollection* pTriggers = pStyle->GetTriggers();
    // Runs from the last trigger to the first, so of two triggers that start to hold together and
    // set the same property, the one declared first is applied last and wins.
    for (int i = pTriggers ? pTriggers->GetCount() - 1 : -1; i >= 0; i--)
    {
        CQKVMarkupTrigger* pTrigger = pTriggers->GetTrigger(i);
        CQKVMarkupObject* pTriggerProperty = pTrigger->GetTriggerProperty();
        if (pTriggerProperty == NULL || !pTriggerProperty->IsKindOf(CQKVMarkupDependencyProperty::GetMarkupType()))
            continue;
        if (pProperty && pTriggerProperty != pProperty)
            continue;
        // When a property has just changed, its new value comes from the caller; otherwise the
        // current value is read.
        CQKVMarkupObject* pValue =
            pProperty ? pNewValue : GetValue(static_cast<CQKVMarkupDependencyProperty*>(pTriggerProperty));
        CQKVMarkupObject* pTriggerValue = pTrigger->GetTriggerValue();
        // A trigger without a value never becomes active, which lets EvaluateTriggers use the
        // value of an active trigger without a NULL check.
        if (pTriggerValue == NULL || !pTriggerValue->IsEqual(pValue))
            continue;
        if (m_pActiveTriggers == NULL)
            m_pActiveTriggers = new CQKVMarkupActiveTriggerCollection();
        if (m_pActiveTriggers->IndexOf(pTrigger) >= 0)
            continue;   // already holds
        // The active list gets a reference of its own, apart from the one the style's collection
        // holds.
        pTrigger->AddRef();
        m_pActiveTriggers->Add(pTrigger);
        *pbChanged = TRUE;
    }
}

// Re-evaluates the style's triggers after a property changed: triggers whose conditions now hold set their
// values, those that stopped holding put back what was there, and each changed property is notified once
// with its value from before. Nesting is capped, since triggers that set each other's property would
// otherwise never end.
void CQKVMarkupInputElement::EvaluateTriggers(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pNewValue)
{
    // The default style's triggers count only when the element has no style, unlike its values,
    // which GetLocalValue falls back to in either case.
    CQKVMarkupStyle* pStyle = m_pStyle ? m_pStyle : GetType()->GetDefaultStyle();
    // Without a style there may still be active triggers left that have to be ended.
    if (pStyle == NULL && m_pActiveTriggers == NULL)
        return;
    // Triggers that set each other's property would re-evaluate each other without end.
    if (m_nTriggerNesting >= nMaxTriggerNesting)
        return;
    // Matched by the decrement at the end. A return added in between would leave the count raised
    // and in time stop all trigger evaluation for this element.
    m_nTriggerNesting++;

    // The trigger values each changed property had before, remembered once each (with a reference).
    struct COldValue
    {
        CQKVMarkupDependencyProperty* pProperty;
        CQKVMarkupObject* pValue;
    };
    std::vector<COldValue> oldValues;
    // Must run before a trigger value is touched. Only the first call for a property records
    // anything: if red is cleared and then replaced by blue, the one notification says red to
    // blue.
    auto Remember = [&](CQKVMarkupDependencyProperty* p) {
        for (const COldValue& old : oldValues)
        {
            if (old.pProperty == p)
                return;
        }
        CQKVMarkupObject* pOld = m_pTriggerValues ? m_pTriggerValues->Lookup(p) : NULL;
        // The table may drop its own reference when the value is replaced, and the old value is
        // still needed for the notification.
        if (pOld)
            pOld->AddRef();
        oldValues.push_back({p, pOld});
    };

    BOOL bChanged = FALSE;
    // Ends active triggers on this property whose value no longer matches. With a NULL property
    // the loop is skipped, so ApplyStyle only adds triggers. It runs backwards because RemoveAt
    // moves the later entries down.
    for (int i = pProperty && m_pActiveTriggers ? m_pActiveTriggers->GetCount() - 1 : -1; i >= 0; i--)
    {
        CQKVMarkupTrigger* pTrigger = static_cast<CQKVMarkupTrigger*>(m_pActiveTriggers->GetItem(i));
        if (pTrigger->GetTriggerProperty() != pProperty || pTrigger->GetTriggerValue()->IsEqual(pNewValue))
            continue;
        CQKVMarkupSetterColection* pSetters = pTrigger->GetSetters();
        for (int j = 0; pSetters && j < pSetters->GetCount(); j++)
        {
            CQKVMarkupObject* pSetterProperty = pSetters->GetSetter(j)->GetSetterProperty();
            if (pSetterProperty == NULL || !pSetterProperty->IsKindOf(CQKVMarkupDependencyProperty::GetMarkupType()))
                continue;
            CQKVMarkupDependencyProperty* p = static_cast<CQKVMarkupDependencyProperty*>(pSetterProperty);
            Remember(p);
            // The value is cleared even if another active trigger sets the same property; the pass
            // over all active triggers below writes that one back.
            if (m_pTriggerValues)
                m_pTriggerValues->Set(p, NULL);
        }
        // Comes after the setters are done with, as the removal may drop the last reference to the
        // trigger.
        m_pActiveTriggers->RemoveAt(i);
        bChanged = TRUE;
    }

    // Follows the clearing above, so newly active triggers end up behind those that stayed active
    // and their setters overwrite them.
    ActivateTriggers(pStyle, pProperty, pNewValue, &bChanged, 0);

    if (bChanged)
    {
        if (m_pTriggerValues == NULL)
            m_pTriggerValues = new CQKVMarkupProperties(this, FALSE);
        // Applies all active triggers again, not just the new ones, so values cleared above return
        // where another trigger still supplies them. For a property set by several, the last in
        // the list decides.
        for (int i = 0; m_pActiveTriggers && i < m_pActiveTriggers->GetCount(); i++)
        {
            CQKVMarkupTrigger* pTrigger = static_cast<CQKVMarkupTrigger*>(m_pActiveTriggers->GetItem(i));
            CQKVMarkupSetterColection* pSetters = pTrigger->GetSetters();
            for (int j = 0; pSetters && j < pSetters->GetCount(); j++)
            {
                CQKVMarkupSetter* pSetter = pSetters->GetSetter(j);
                CQKVMarkupObject* pSetterProperty = pSetter->GetSetterProperty();
                if (pSetterProperty == NULL ||
                    !pSetterProperty->IsKindOf(CQKVMarkupDependencyProperty::GetMarkupType()))
                    continue;
                CQKVMarkupDependencyProperty* p = static_cast<CQKVMarkupDependencyProperty*>(pSetterProperty);
                CQKVMarkupObject* pValue = pSetter->GetSetterValue();
                CQKVMarkupObject* pCurrent = m_pTriggerValues->Lookup(p);
                // An equal value is left in place, so it is neither remembered nor notified on its
                // account.
                if (pCurrent == pValue || (pCurrent && pCurrent->IsEqual(pValue)))
                    continue;
                Remember(p);
                // The reference is meant for the table; if Set does not accept the value, it is
                // given back here.
                if (pValue)
                    pValue->AddRef();
                if (!m_pTriggerValues->Set(p, pValue) && pValue)
                    pValue->Release();
            }
        }
    }

    // Notifications wait until all trigger values are in place, so code reacting to one property
    // does not read a half-updated set of others.
    for (const COldValue& old : oldValues)
    {
        // Read afresh for each property, since an earlier notification in this loop may have led
        // to another evaluation that changed it.
        CQKVMarkupObject* pNew = m_pTriggerValues ? m_pTriggerValues->Lookup(old.pProperty) : NULL;
        // With no trigger value before or after, nothing changed for the property and nobody is
        // told.
        if (old.pValue || pNew)
        {
            OnPropertyChanged(old.pProperty, old.pValue, pNew);
            // Descendants may take an inheriting property from this element, so they have to hear
            // of the change too.
            if (old.pProperty->GetFlags() & qkvMarkupPropertyInherits)
                NotifyInheritedChange(old.pProperty, old.pValue, pNew);
        }
        if (old.pValue)
            old.pValue->Release();
    }
    m_nTriggerNesting--;
}
