// Styles: setters, triggers, their collections, the style and the resource dictionary.
//
// A style does not copy values into elements: once sealed it merges its setters (over those of the
// style it is based on) into one store, which elements read as a layer of their value lookup. A trigger
// holds while the element's value of its property equals the trigger's value; while it holds, its
// setters form a further layer above the style's. Resource dictionaries hold keyed objects; keys compare
// by value (two string keys with the same text are one key), a type record only equals itself.
#pragma once

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupDependencyProperty.h"

class CQKVMarkupSetterColection;
class CQKVMarkupStyle;

class CQKVMarkupSetter : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupSetter)
public:
    CQKVMarkupSetter();
    // Adds a reference to the property and takes over the caller's reference to the value.
    CQKVMarkupSetter(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue);

    // After resolution a dependency property; before it, whatever markup gave (a name).
    CQKVMarkupObject* GetSetterProperty() const { return GetValue(m_pPropertyProperty); }
    CQKVMarkupObject* GetSetterValue() const { return GetValue(m_pValueProperty); }

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPropertyProperty;
    static CQKVMarkupDependencyProperty* m_pValueProperty;
};

class CQKVMarkupSetterColection : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupSetterColection)
public:
    CQKVMarkupSetterColection();
    CQKVMarkupSetter* GetSetter(int nIndex) const { return static_cast<CQKVMarkupSetter*>(GetItem(nIndex)); }
};

class CQKVMarkupTrigger : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupTrigger)
public:
    CQKVMarkupTrigger();
    // Adds a reference to the property and takes over the caller's reference to the value.
    CQKVMarkupTrigger(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue);

    CQKVMarkupObject* GetTriggerProperty() const { return GetValue(m_pPropertyProperty); }
    CQKVMarkupObject* GetTriggerValue() const { return GetValue(m_pValueProperty); }
    // Borrowed; NULL until setters are given.
    CQKVMarkupSetterColection* GetSetters() const;
    // The collection given by "Setters", made when missing (for code that builds triggers).
    CQKVMarkupSetterColection* EnsureSetters();

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPropertyProperty;
    static CQKVMarkupDependencyProperty* m_pValueProperty;
    static CQKVMarkupDependencyProperty* m_pSettersProperty;
};

class CQKVMarkupTriggerCollection : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupTriggerCollection)
public:
    explicit CQKVMarkupTriggerCollection(BOOL bLogicalParent = TRUE);
    CQKVMarkupTrigger* GetTrigger(int nIndex) const { return static_cast<CQKVMarkupTrigger*>(GetItem(nIndex)); }
};

// The triggers that hold on one element: a working list, so the triggers' parents stay their own.
class CQKVMarkupActiveTriggerCollection : public CQKVMarkupTriggerCollection
{
public:
    CQKVMarkupActiveTriggerCollection() : CQKVMarkupTriggerCollection(FALSE), m_nReserved(0) {}

protected:
    int m_nReserved;
};

class CQKVMarkupResourceDictionary : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupResourceDictionary)
public:
    CQKVMarkupResourceDictionary();

    // The value under an equal key (borrowed), or NULL.
    CQKVMarkupObject* Lookup(const CQKVMarkupObject* pKey) const;
    // Adds a reference to the key and takes over the caller's reference to the value. FALSE, taking
    // nothing, for a NULL key or value or a key already used.
    BOOL Add(CQKVMarkupObject* pKey, CQKVMarkupObject* pValue);
    int GetCount() const { return m_nCount; }

    // Keyed by the object's "Key", or a style without one by its "TargetType".
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    virtual BOOL HasContentObject() const override { return m_nCount > 0; }

protected:
    virtual ~CQKVMarkupResourceDictionary();

    struct CEntry
    {
        CQKVMarkupObject* pKey;
        CQKVMarkupObject* pValue;
        CEntry* pNext;
    };
    enum { nBuckets = 17 };
    CEntry* m_pBuckets[nBuckets];
    int m_nCount;
};

class CQKVMarkupStyle : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupStyle)
public:
    CQKVMarkupStyle();

    // Merges the setters (over a sealed "BasedOn" style's values) into the sealed values, once; detaches
    // the style from its logical parent. Later changes to the setters are not seen.
    void Seal();
    BOOL IsSealed() const { return m_bSealed; }
    // The sealed value of the property (borrowed); NULL when not sealed or not set.
    CQKVMarkupObject* GetStyleValue(const CQKVMarkupDependencyProperty* pProperty) const;

    CQKVMarkupSetterColection* GetSetters() const { return m_pSetters; }
    CQKVMarkupStyle* GetBasedOn() const;
    CQKVMarkupTriggerCollection* GetTriggers() const;
    CQKVMarkupType* GetTargetType() const;

    // A Setter is resolved and added; other content is refused.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    // Triggers are resolved before they are stored.
    virtual void SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                   CQKVMarkupObject* pValue) override;

    // Resolves the "Property" name of a setter or trigger for the style's target type and converts its
    // "Value" to the property's type. Raises the builder's exception for a missing or unknown property
    // or value, and for a value that is an element (which would need one parent per styled element).
    static void AFX_CDECL ResolveSetter(CQKVMarkupBuilder* pBuilder, CQKVMarkupStyle* pStyle,
                                        CQKVMarkupObject* pSetter);

    // How many "BasedOn" styles a chain may have.
    enum { nMaxBasedOnDepth = 32 };

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pResourcesProperty;
    static CQKVMarkupDependencyProperty* m_pTargetTypeProperty;
    static CQKVMarkupDependencyProperty* m_pBasedOnProperty;
    static CQKVMarkupDependencyProperty* m_pTriggersProperty;

protected:
    virtual ~CQKVMarkupStyle();
    void Seal(int nDepth);

    CQKVMarkupSetterColection* m_pSetters;
    BOOL m_bSealed;
    CQKVMarkupProperties* m_pSealedValues;
};
