// Dependency properties: every settable attribute of a markup class is a registered property with
// metadata (default value, flags, converter, change callback). Objects keep their values in a property
// store with one slot per registered property, made when the first local value is set; reading falls
// back to the logical ancestors (inheriting properties only) and to the default.
//
// Properties are found by (name, owner type) in the process's name map, which holds one reference per
// entry and lives until the process ends; the class pointers to them are borrowed constants.
#pragma once

#include <framework/Collections.h>

#include "markup/QKVMarkupType.h"

class CQKVMarkupPropertyMetadata;

// What a change callback is told.
struct QKV_MARKUP_PROPERTY_CHANGE
{
    CQKVMarkupDependencyProperty* pProperty;
    CQKVMarkupObject* pOldValue;
    CQKVMarkupObject* pNewValue;
};

// Metadata flags.
enum QKVMarkupPropertyFlags
{
    qkvMarkupPropertyInherits = 0x01,         // the value inherits down the logical tree
    qkvMarkupPropertyAffectsArrange = 0x02,   // a change invalidates the arrange pass
    qkvMarkupPropertyAffectsMeasure = 0x04,   // a change invalidates the measure pass
    qkvMarkupPropertyAffectsRender = 0x20,    // a change invalidates the rendering
};

// A converter: a new object made from the value (usually a string), or NULL.
typedef CQKVMarkupObject*(AFX_CDECL* PFNQKVMARKUPCONVERTER)(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
typedef void(AFX_CDECL* PFNQKVMARKUPPROPERTYCHANGED)(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE* pChange);

class CQKVMarkupPropertyMetadata
{
public:
    // Each takes over the caller's reference to the default value (which may be NULL).
    CQKVMarkupPropertyMetadata(CQKVMarkupObject* pDefaultValue, int nFlags = 0);
    CQKVMarkupPropertyMetadata(CQKVMarkupObject* pDefaultValue, PFNQKVMARKUPCONVERTER pConverter, int nFlags = 0);
    CQKVMarkupPropertyMetadata(CQKVMarkupObject* pDefaultValue, PFNQKVMARKUPPROPERTYCHANGED pCallback,
                               int nFlags = 0);
    CQKVMarkupPropertyMetadata(CQKVMarkupObject* pDefaultValue, PFNQKVMARKUPCONVERTER pConverter,
                               PFNQKVMARKUPPROPERTYCHANGED pCallback, int nFlags = 0);
    virtual ~CQKVMarkupPropertyMetadata();

    CQKVMarkupObject* m_pDefaultValue;
    PFNQKVMARKUPCONVERTER m_pConverter;
    int m_nFlags;
    PFNQKVMARKUPPROPERTYCHANGED m_pCallback;

private:
    CQKVMarkupPropertyMetadata(const CQKVMarkupPropertyMetadata&) = delete;
    CQKVMarkupPropertyMetadata& operator=(const CQKVMarkupPropertyMetadata&) = delete;
};

class CQKVMarkupDependencyProperty : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupDependencyProperty)

public:
    // An empty record (the type's creation function); not registered, no slot.
    CQKVMarkupDependencyProperty();

    // A new property with the next value slot, mapped under (name, owner type). The name is a literal
    // (not copied); the metadata (may be NULL) becomes the property's. Returns a borrowed pointer that
    // stays valid for the life of the process.
    static CQKVMarkupDependencyProperty* AFX_CDECL Register(LPCWSTR lpszName, CQKVMarkupType* pPropertyType,
                                                            CQKVMarkupType* pOwnerType,
                                                            CQKVMarkupPropertyMetadata* pMetadata = NULL);
    // The same for a property markup may set on any element as "Owner.Name".
    static CQKVMarkupDependencyProperty* AFX_CDECL RegisterAttached(LPCWSTR lpszName, CQKVMarkupType* pPropertyType,
                                                                    CQKVMarkupType* pOwnerType,
                                                                    CQKVMarkupPropertyMetadata* pMetadata = NULL);
    // Maps (this name, pOwnerType) to this same property (one more reference, for the map) and returns it.
    CQKVMarkupDependencyProperty* AddOwner(CQKVMarkupType* pOwnerType);
    // The property named lpszName on pType or its nearest base; a lower-case "x:" before the name is
    // skipped. NULL when none, or for a NULL name or type.
    static CQKVMarkupDependencyProperty* AFX_CDECL FindProperty(const CQKVMarkupType* pType, LPCWSTR lpszName);

    // Routed events derive from properties and answer TRUE; they get no value slot.
    virtual BOOL IsEvent() const { return FALSE; }

    LPCWSTR GetName() const { return m_lpszName; }
    CQKVMarkupType* GetPropertyType() const { return m_pPropertyType; }
    CQKVMarkupType* GetOwnerType() const { return m_pOwnerType; }
    CQKVMarkupPropertyMetadata* GetMetadata() const { return m_pMetadata; }
    BOOL IsAttached() const { return m_bAttached; }
    int GetValueIndex() const { return m_nValueIndex; }
    int GetFlags() const { return m_pMetadata ? m_pMetadata->m_nFlags : 0; }
    CQKVMarkupObject* GetDefaultValue() const { return m_pMetadata ? m_pMetadata->m_pDefaultValue : NULL; }

    // The number of value slots handed out so far (the size of a property store made now).
    static int AFX_CDECL GetValueSlotCount();

protected:
    // For derived records (routed events): nValueIndex -1 for none. Maps nothing by itself.
    CQKVMarkupDependencyProperty(LPCWSTR lpszName, CQKVMarkupType* pPropertyType, CQKVMarkupType* pOwnerType,
                                 CQKVMarkupPropertyMetadata* pMetadata, BOOL bAttached, int nValueIndex);
    virtual ~CQKVMarkupDependencyProperty();

    // The next free value slot.
    static int AFX_CDECL AllocateValueSlot();
    // Maps (name, owner type) to the property, taking over one reference.
    static void AFX_CDECL AddToNameMap(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupType* pOwnerType);

    LPCWSTR m_lpszName;
    CQKVMarkupType* m_pPropertyType;
    CQKVMarkupType* m_pOwnerType;
    CQKVMarkupPropertyMetadata* m_pMetadata;
    BOOL m_bAttached;
    int m_nValueIndex;
};

// The property store of one object: a slot per property registered when it was made, each holding one
// reference or NULL. Storing a value makes the owner its logical parent, unless the store only lays
// shared values over the owner's own (a style's merged setters, an element's trigger values).
//
// Only the slots that hold a value take room: an object carries a few local values out of the hundred
// and more properties registered, and a large tree has thousands of stores.
class CQKVMarkupProperties : public CQKVMarkupObject
{
public:
    explicit CQKVMarkupProperties(CQKVMarkupObject* pOwner, BOOL bAdoptValues = TRUE);

    // The value in the property's slot (borrowed), NULL for an empty slot or a property without one here.
    CQKVMarkupObject* Lookup(const CQKVMarkupDependencyProperty* pProperty) const;
    // Puts the value (the caller's reference) in the slot, releasing the one it replaces. FALSE, taking
    // nothing, when the property has no slot in this store.
    BOOL Set(const CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue);
    int GetSlotCount() const { return m_nCount; }
    // The same by slot index (copying one store into another).
    CQKVMarkupObject* LookupSlot(int nIndex) const;
    BOOL SetSlot(int nIndex, CQKVMarkupObject* pValue);

protected:
    virtual ~CQKVMarkupProperties();

private:
    struct CEntry
    {
        int nSlot;
        CQKVMarkupObject* pValue;
    };
    enum { nInlineEntries = 3 };

    CQKVMarkupObject* m_pOwner;
    int m_nCount;
    BOOL m_bAdoptValues;
    int m_nEntries;
    int m_nCapacity;
    CEntry* m_pEntries;   // m_inline until it outgrows it
    CEntry m_inline[nInlineEntries];
};

// The key of the name map: a property name and the type that owns it under that name.
struct CQKVMarkupFromNameKey
{
    LPCWSTR lpszName;
    const CQKVMarkupType* pOwnerType;

    bool operator==(const CQKVMarkupFromNameKey& other) const;
};

template <>
UINT AFXAPI HashKey<const CQKVMarkupFromNameKey&>(const CQKVMarkupFromNameKey& key);

// (name, owner type) to property; the names are compared case-sensitively, the types as objects.
class CQKVMarkupPropertyFromNameMap
{
public:
    CQKVMarkupPropertyFromNameMap();
    // Releases every entry.
    ~CQKVMarkupPropertyFromNameMap();

    CQKVMarkupDependencyProperty* Lookup(LPCWSTR lpszName, const CQKVMarkupType* pOwnerType) const;
    // Maps the key to the property, taking over one reference; an entry it replaces is released.
    void SetAt(LPCWSTR lpszName, const CQKVMarkupType* pOwnerType, CQKVMarkupDependencyProperty* pProperty);
    INT_PTR GetCount() const { return m_map.GetCount(); }

    // The process's map, made on first use and released when the process ends.
    static CQKVMarkupPropertyFromNameMap* AFX_CDECL GetInstance();

private:
    CMap<CQKVMarkupFromNameKey, const CQKVMarkupFromNameKey&, CQKVMarkupDependencyProperty*,
         CQKVMarkupDependencyProperty*> m_map;
};
