// CQKVMarkupObject: the root of everything the markup engine creates (elements, brushes, styles,
// collections, property records, types and the small value objects property values are made of).
//
// Every object has a type record, an interlocked reference count that starts at 1 (the creator's),
// a logical parent (not counted), a property store made on the first local value, and the virtual
// operations through which the builder feeds it content and property values. Values are never
// fields: GetValue and SetValue go through the property store (QKVMarkupDependencyProperty.h).
//
// Registered classes say DECLARE_MARKUPCLASS in their body; their type records are defined in one
// place, QKVMarkupTypes.cpp, so that every class of the vocabulary is linked and registered together.
// Split over QKVMarkupObject.cpp, QKVMarkupDependencyProperty.cpp (values), QKVMarkupTypes.cpp (type record).
#pragma once

#include <framework/Core.h>

class CQKVMarkupType;
class CQKVMarkupDependencyProperty;
class CQKVMarkupProperties;
class CQKVMarkupBuilder;

class CQKVMarkupObject
{
public:
    CQKVMarkupObject();

    // The type record of the class; a class without one of its own answers its nearest registered base.
    virtual CQKVMarkupType* GetType() const;

    // The type record of CQKVMarkupObject itself (the root of every base chain) and its creation,
    // base and registration functions (see DECLARE_MARKUPCLASS).
    static CQKVMarkupType* AFX_CDECL GetMarkupType();
    static CQKVMarkupObject* AFX_CDECL CreateMarkupObject();
    static CQKVMarkupType* AFX_CDECL GetMarkupBaseType();
    static void AFX_CDECL RegisterMarkupClass();

    // "Name" (String) and "Key" (any object), which every object has.
    static CQKVMarkupDependencyProperty* m_pNameProperty;
    static CQKVMarkupDependencyProperty* m_pKeyProperty;

protected:
    // Releases the property store and the tag copy. Objects die through Release, never through delete.
    virtual ~CQKVMarkupObject();

public:
    // The value in the object's own store, or NULL (borrowed).
    virtual CQKVMarkupObject* GetLocalValue(CQKVMarkupDependencyProperty* pProperty) const;
    // Used by hash maps keyed by objects (resource dictionaries): the address unless a value class says
    // otherwise.
    virtual UINT_PTR GetHashKey() const;
    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const;
    virtual int GetLogicalChildrenCount() const;
    virtual CQKVMarkupObject* GetLogicalChild(int nIndex) const;
    // Content given by markup. Takes over the reference on success; rejecting content raises the
    // builder's exception and leaves the reference with the caller.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent);
    // A property value given by markup: converted through the builder when it is not of the property's
    // type, then stored. Takes over the reference, except when a failed conversion raises the builder's
    // exception: then the caller keeps it.
    virtual void SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                   CQKVMarkupObject* pValue);
    // A new object of this class made from pObject (usually a string), or NULL when it cannot be read.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const;
    virtual BOOL HasContentObject() const;
    virtual BOOL AllowWhiteSpaceContent() const;
    // Runs the property's change callback, if it has one.
    virtual void OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                                   CQKVMarkupObject* pNewValue);

protected:
    // Destroys the object; shared static objects (type records) override it to stay.
    virtual void OnFinalRelease();

public:
    // Markup objects come from a pool of small blocks: a tree is thousands of them, made and dropped
    // together, and the heap is slow where it is emulated.
    static void* operator new(size_t nSize);
    static void operator delete(void* p, size_t nSize);

    DWORD AddRef();
    // Nothing for an object whose count is already 0; destroys the object when the count reaches 0.
    DWORD Release();
    DWORD GetRefCount() const { return (DWORD)m_dwRef; }

    CQKVMarkupObject* GetLogicalParent() const { return m_pLogicalParent; }
    void SetLogicalParent(CQKVMarkupObject* pParent) { m_pLogicalParent = pParent; }

    // TRUE when the object's type is pType or derives from it.
    BOOL IsKindOf(const CQKVMarkupType* pType) const;

    // The tag the builder created the object from (for the end-tag check), or NULL.
    LPCWSTR GetTagName() const { return m_lpszTagName; }
    void SetTagName(LPCWSTR lpszTagName);

    // Property values (QKVMarkupDependencyProperty.cpp).
    // The effective value: own, then (inheriting properties only) the nearest logical ancestor's, then
    // the default. Borrowed.
    CQKVMarkupObject* GetValue(CQKVMarkupDependencyProperty* pProperty) const;
    // The object whose local value is the effective one, or NULL when it comes from the default.
    CQKVMarkupObject* FindValueOwner(CQKVMarkupDependencyProperty* pProperty) const;
    // Stores a local value, taking over the caller's reference (NULL clears it). Answers FALSE, and
    // takes nothing, for a NULL property, a value of the wrong type, or a property without a slot here.
    // Tells the change (the values read before and after) even when they are equal, and also where
    // nothing could be stored, unless both are NULL.
    BOOL SetValue(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue);
    // SetValue for constructors and registration code, which may run before the first context
    // registered the properties: the class's properties are registered first when the property is not
    // yet. A value that cannot be stored is released (NULL does nothing).
    void SetInitialValue(CQKVMarkupDependencyProperty* const& pProperty, CQKVMarkupObject* pValue);
    // Tells every logical descendant of the property's owner type about a change of an inheriting value.
    void NotifyInheritedChange(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                               CQKVMarkupObject* pNewValue);

protected:
    CQKVMarkupObject* m_pLogicalParent;
    CQKVMarkupProperties* m_pProperties;
    LPWSTR m_lpszTagName;
    volatile LONG m_dwRef;
    BOOL m_bTagCopied;   // else the tag is the type's own

private:
    CQKVMarkupObject(const CQKVMarkupObject&) = delete;
    CQKVMarkupObject& operator=(const CQKVMarkupObject&) = delete;
};

// The pool markup objects come from, for the engine's other small blocks made by the thousand (the
// pieces of text lines). A block is given back with the size it was asked for.
void* AFX_CDECL QKVMarkupAllocateBlock(size_t nSize);
void AFX_CDECL QKVMarkupFreeBlock(void* p, size_t nSize);

// The object when it is not NULL and of the type, else NULL.
CQKVMarkupObject* AFX_CDECL QKVMarkupDynamicCast(const CQKVMarkupType* pType, CQKVMarkupObject* pObject);

template <class T>
T* QKVMarkupDynamicCastT(CQKVMarkupObject* pObject)
{
    return static_cast<T*>(QKVMarkupDynamicCast(T::GetMarkupType(), pObject));
}

// In the body of every class with a type record of its own. The record itself is defined with
// IMPLEMENT_MARKUPCLASS in QKVMarkupTypes.cpp. Classes that register properties also declare
// `static void AFX_CDECL RegisterMarkupClass();` and name it there.
#define DECLARE_MARKUPCLASS(class_name)                                                                    \
public:                                                                                                    \
    static CQKVMarkupType* AFX_CDECL GetMarkupType();                                                      \
    static CQKVMarkupObject* AFX_CDECL CreateMarkupObject();                                               \
    static CQKVMarkupType* AFX_CDECL GetMarkupBaseType();                                                  \
    virtual CQKVMarkupType* GetType() const override { return GetMarkupType(); }
