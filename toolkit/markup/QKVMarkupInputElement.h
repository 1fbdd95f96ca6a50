// CQKVMarkupInputElement: the base of everything that belongs to a markup context and takes part in
// mouse routing and styling (UI elements and text elements).
//
// It carries the element's table of event handlers and the routing to them (direct to the element, or
// bubbling up the logical parents), the virtual reactions the context calls for every element on the
// mouse's element chain, the input properties, and the style layers of its value lookup: own value,
// then the values of active triggers, then the style's, then the type's default style's.
//
// Routed events are dependency properties without a value slot; event arguments are markup objects
// made per event. Delegates (named handlers) are registered on the context; an event attribute in
// markup names one.
#pragma once

#include <framework/Collections.h>

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupDependencyProperty.h"

class CQKVMarkupContext;
class CQKVMarkupInputElement;
class CQKVMarkupStyle;
class CQKVMarkupActiveTriggerCollection;
class CQKVMarkupTrigger;

// Routing flags of a routed event.
enum QKVMarkupRoutingFlags
{
    qkvMarkupRoutingDirect = 0,
    qkvMarkupRoutingBubble = 1,
};

class CQKVMarkupRoutedEvent : public CQKVMarkupDependencyProperty
{
public:
    // A new event under (name, owner type), its value type String (so an event attribute's text reaches
    // SetPropertyObject as a string), with metadata holding the flags when they are not 0. Borrowed;
    // lives for the process.
    static CQKVMarkupRoutedEvent* AFX_CDECL RegisterRoutedEvent(LPCWSTR lpszName, int nFlags,
                                                                CQKVMarkupType* pOwnerType);
    CQKVMarkupRoutedEvent* AddOwner(CQKVMarkupType* pOwnerType)
    {
        return static_cast<CQKVMarkupRoutedEvent*>(CQKVMarkupDependencyProperty::AddOwner(pOwnerType));
    }

    virtual BOOL IsEvent() const override { return TRUE; }
    BOOL IsBubbling() const { return (GetFlags() & qkvMarkupRoutingBubble) != 0; }

protected:
    CQKVMarkupRoutedEvent(LPCWSTR lpszName, CQKVMarkupType* pOwnerType, CQKVMarkupPropertyMetadata* pMetadata);
};

// The arguments of one event: made per event, shared by every element it is routed to, released after.
class CQKVMarkupRoutedEventArgs : public CQKVMarkupObject
{
public:
    explicit CQKVMarkupRoutedEventArgs(CQKVMarkupRoutedEvent* pEvent = NULL, CQKVMarkupInputElement* pSource = NULL)
        : m_pEvent(pEvent), m_pSource(pSource), m_bHandled(FALSE)
    {
    }

    CQKVMarkupRoutedEvent* m_pEvent;    // NULL for the wheel and the cursor query
    CQKVMarkupInputElement* m_pSource;
    BOOL m_bHandled;
};

class CQKVMarkupMouseEventArgs : public CQKVMarkupRoutedEventArgs
{
public:
    CQKVMarkupMouseEventArgs(CQKVMarkupRoutedEvent* pEvent, CQKVMarkupInputElement* pSource, HWND hwnd, int x, int y)
        : CQKVMarkupRoutedEventArgs(pEvent, pSource), m_hwnd(hwnd), m_x(x), m_y(y)
    {
    }

    // The point in pElement's coordinates: minus the visual offsets of the element and of every logical
    // ancestor that is a visual.
    POINT GetPosition(CQKVMarkupInputElement* pElement) const;

    HWND m_hwnd;
    int m_x;   // in the root's coordinates, which are the owner window's client coordinates
    int m_y;
};

class CQKVMarkupMouseButtonEventArgs : public CQKVMarkupMouseEventArgs
{
public:
    using CQKVMarkupMouseEventArgs::CQKVMarkupMouseEventArgs;
};

class CQKVMarkupQueryCursorEventArgs : public CQKVMarkupMouseEventArgs
{
public:
    CQKVMarkupQueryCursorEventArgs(CQKVMarkupInputElement* pSource, HWND hwnd, int x, int y)
        : CQKVMarkupMouseEventArgs(NULL, pSource, hwnd, x, y), m_hCursor(NULL)
    {
    }
    HCURSOR m_hCursor;   // NULL until a handler supplies one
};

class CQKVMarkupMouseWheelEventArgs : public CQKVMarkupMouseEventArgs
{
public:
    CQKVMarkupMouseWheelEventArgs(CQKVMarkupInputElement* pSource, HWND hwnd, int x, int y, int nDelta)
        : CQKVMarkupMouseEventArgs(NULL, pSource, hwnd, x, y), m_nDelta(nDelta)
    {
    }
    int m_nDelta;   // positive away from the user
};

// A named handler. Derive and override Invoke.
class CQKVMarkupDelegate : public CQKVMarkupObject
{
public:
    virtual void Invoke(CQKVMarkupObject* pSender, CQKVMarkupRoutedEventArgs* pArgs);
};

// Delegates by routed event, each event's in the order they were added, with one reference each (an
// element's handlers, the context's).
class CQKVMarkupHandlerTable
{
public:
    CQKVMarkupHandlerTable();
    ~CQKVMarkupHandlerTable();

    void Add(CQKVMarkupRoutedEvent* pEvent, CQKVMarkupDelegate* pDelegate);
    // Runs the delegates of the arguments' event with the sender; a delegate may add others meanwhile.
    void Invoke(CQKVMarkupObject* pSender, CQKVMarkupRoutedEventArgs* pArgs) const;

private:
    CMapPtrToPtr m_map;   // routed event -> CArray of delegates

    CQKVMarkupHandlerTable(const CQKVMarkupHandlerTable&) = delete;
    CQKVMarkupHandlerTable& operator=(const CQKVMarkupHandlerTable&) = delete;
};

class CQKVMarkupInputElement : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupInputElement)
public:
    CQKVMarkupInputElement();

    // The context calls these for each element on the mouse's element chain, after the element's own
    // handlers of the matching event.
    virtual void OnMouseLeave(CQKVMarkupMouseEventArgs* pArgs);           // clears "IsMouseOver"
    virtual void OnMouseEnter(CQKVMarkupMouseEventArgs* pArgs);           // sets "IsMouseOver"
    virtual void OnMouseMove(CQKVMarkupMouseEventArgs* pArgs);
    virtual void OnQueryCursor(CQKVMarkupQueryCursorEventArgs* pArgs);    // supplies the "Cursor"
    virtual void OnMouseLeftButtonUp(CQKVMarkupMouseButtonEventArgs* pArgs);
    virtual void OnMouseRightButtonUp(CQKVMarkupMouseButtonEventArgs* pArgs);
    virtual void OnMouseLeftButtonDown(CQKVMarkupMouseButtonEventArgs* pArgs);
    virtual void OnMouseRightButtonDown(CQKVMarkupMouseButtonEventArgs* pArgs);
    virtual void OnLostMouseCapture(CQKVMarkupMouseEventArgs* pArgs);
    virtual void OnMouseWheel(CQKVMarkupMouseWheelEventArgs* pArgs);
    // The element under a point of the parent's coordinates; NULL here (visuals answer).
    virtual CQKVMarkupInputElement* InputHitTest(int x, int y);
    // Finds an implicit style when there is none, then evaluates the triggers once.
    virtual void ApplyStyle();

    // Own value, then trigger values, then the style's, then the type's default style's.
    virtual CQKVMarkupObject* GetLocalValue(CQKVMarkupDependencyProperty* pProperty) const override;
    // An event attribute names a delegate of the context; anything else is set as usual.
    virtual void SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                   CQKVMarkupObject* pValue) override;

    // Appends the delegate to the element's list for the event; the table takes its own reference.
    void AddHandler(CQKVMarkupRoutedEvent* pEvent, CQKVMarkupDelegate* pDelegate);
    // Direct events run this element's handlers; bubbling ones climb the logical parents until handled,
    // then the context's handlers.
    void RaiseEvent(CQKVMarkupRoutedEventArgs* pArgs);
    void CaptureMouse();
    void ReleaseMouseCapture();
    void Focus();

    // ApplyStyle on every input element of the tree below pObject, children before their parents.
    static void AFX_CDECL ApplyStylesRecursive(CQKVMarkupObject* pObject);
    void ApplyStylesRecursive() { ApplyStylesRecursive(this); }
    // The resource under the key, searched from this element upwards (borrowed), or NULL.
    CQKVMarkupObject* FindResource(CQKVMarkupObject* pKey);
    // Deactivates the triggers on the property that stopped holding and activates those that hold now
    // (every trigger, with its current value, when pProperty is NULL), then tells the element of each
    // value that changed. Nested evaluation (a trigger value switching further triggers) is bounded.
    void EvaluateTriggers(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pNewValue);

    CQKVMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }
    // Only the context sets it, when it creates or forgets the element.
    void SetMarkupContext(CQKVMarkupContext* pContext) { m_pMarkupContext = pContext; }
    CQKVMarkupStyle* GetStyle() const { return m_pStyle; }
    CQKVMarkupActiveTriggerCollection* GetActiveTriggers() const { return m_pActiveTriggers; }

    // How deep trigger evaluations may nest on one element.
    enum { nMaxTriggerNesting = 16 };

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pCursorProperty;
    static CQKVMarkupDependencyProperty* m_pIsMouseOverProperty;
    static CQKVMarkupDependencyProperty* m_pStyleProperty;
    static CQKVMarkupDependencyProperty* m_pIsKeyboardFocusedProperty;
    static CQKVMarkupDependencyProperty* m_pIsFocusableProperty;
    static CQKVMarkupDependencyProperty* m_pToolTipProperty;
    static CQKVMarkupDependencyProperty* m_pResourcesProperty;

    static CQKVMarkupRoutedEvent* m_pMouseLeaveEvent;
    static CQKVMarkupRoutedEvent* m_pMouseEnterEvent;
    static CQKVMarkupRoutedEvent* m_pMouseLeftButtonUpEvent;
    static CQKVMarkupRoutedEvent* m_pMouseLeftButtonDownEvent;
    static CQKVMarkupRoutedEvent* m_pMouseRightButtonUpEvent;
    static CQKVMarkupRoutedEvent* m_pMouseRightButtonDownEvent;
    static CQKVMarkupRoutedEvent* m_pMouseMoveEvent;
    static CQKVMarkupRoutedEvent* m_pLostMouseCaptureEvent;

protected:
    virtual ~CQKVMarkupInputElement();
    // Tells the context, which forgets the element and gives back its reference, then deletes it.
    virtual void OnFinalRelease() override;

    // Adds the style's triggers (its bases' first) that hold to the active list.
    void ActivateTriggers(CQKVMarkupStyle* pStyle, CQKVMarkupDependencyProperty* pProperty,
                          CQKVMarkupObject* pNewValue, BOOL* pbChanged, int nDepth);

    static void AFX_CDECL OnStyleChanged(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE* pChange);
    static void AFX_CDECL OnCursorChanged(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE* pChange);

    CQKVMarkupHandlerTable* m_pHandlers;
    CQKVMarkupContext* m_pMarkupContext;
    CQKVMarkupActiveTriggerCollection* m_pActiveTriggers;
    CQKVMarkupProperties* m_pTriggerValues;
    CQKVMarkupStyle* m_pStyle;    // not counted: the "Style" value or a resource dictionary holds it
    int m_nTriggerNesting;
};

// The resource under the key, from pObject upwards (a dictionary answers its own entry); borrowed.
CQKVMarkupObject* AFX_CDECL QKVMarkupFindResource(CQKVMarkupObject* pObject, CQKVMarkupObject* pKey);
