/*
 * Gives markup objects their property values. Registering a property hands it a process-wide slot
 * number and enters it in a name map keyed by name and owner type, which FindProperty searches up
 * the base types. An object keeps the values set on it in a small store searched by slot; a read
 * tries that store, then for inheriting properties the logical ancestors, then the default. A
 * store fixes its slot limit when it is created, so a property has to be registered before an
 * object's first value is stored for that object to accept it.
 */
#include "markup/QKVMarkupDependencyProperty.h"

#include <cstring>
#include <cwchar>
#include <memory>

namespace
{
// One counter for the whole process: every registered property gets the next slot, for good.
int g_nValueSlotCount = 0;
} // namespace

// ---------------------------------------------------------------------------------------------
// Metadata

CQKVMarkupPropertyMetadata::CQKVMarkupPropertyMetadata(CQKVMarkupObject* pDefaultValue, int nFlags)
    : m_pDefaultValue(pDefaultValue), m_pConverter(NULL), m_nFlags(nFlags), m_pCallback(NULL)
{
}

CQKVMarkupPropertyMetadata::CQKVMarkupPropertyMetadata(CQKVMarkupObject* pDefaultValue,
                                                       PFNQKVMARKUPCONVERTER pConverter, int nFlags)
    : m_pDefaultValue(pDefaultValue), m_pConverter(pConverter), m_nFlags(nFlags), m_pCallback(NULL)
{
}

CQKVMarkupPropertyMetadata::CQKVMarkupPropertyMetadata(CQKVMarkupObject* pDefaultValue,
                                                       PFNQKVMARKUPPROPERTYCHANGED pCallback, int nFlags)
    : m_pDefaultValue(pDefaultValue), m_pConverter(NULL), m_nFlags(nFlags), m_pCallback(pCallback)
{
}

CQKVMarkupPropertyMetadata::CQKVMarkupPropertyMetadata(CQKVMarkupObject* pDefaultValue,
                                                       PFNQKVMARKUPCONVERTER pConverter,
                                                       PFNQKVMARKUPPROPERTYCHANGED pCallback, int nFlags)
    : m_pDefaultValue(pDefaultValue), m_pConverter(pConverter), m_nFlags(nFlags), m_pCallback(pCallback)
{
}

CQKVMarkupPropertyMetadata::~CQKVMarkupPropertyMetadata()
{
    // The constructors keep the default without an AddRef, so this gives up the reference the
    // creator passed in. A default that is also used elsewhere needs its own reference before it
    // is handed over.
    if (m_pDefaultValue)
        m_pDefaultValue->Release();
}

// ---------------------------------------------------------------------------------------------
// Properties

CQKVMarkupDependencyProperty::CQKVMarkupDependencyProperty()
    : m_lpszName(L""), m_pPropertyType(NULL), m_pOwnerType(NULL), m_pMetadata(NULL), m_bAttached(FALSE),
      m_nValueIndex(-1)
{
}

CQKVMarkupDependencyProperty::CQKVMarkupDependencyProperty(LPCWSTR lpszName, CQKVMarkupType* pPropertyType,
                                                           CQKVMarkupType* pOwnerType,
                                                           CQKVMarkupPropertyMetadata* pMetadata, BOOL bAttached,
                                                           int nValueIndex)
    : m_lpszName(lpszName ? lpszName : L""), m_pPropertyType(pPropertyType), m_pOwnerType(pOwnerType),
      m_pMetadata(pMetadata), m_bAttached(bAttached), m_nValueIndex(nValueIndex)
{
}

CQKVMarkupDependencyProperty::~CQKVMarkupDependencyProperty()
{
    // The property owns its metadata from construction on, so one metadata object must not be
    // given to two properties.
    delete m_pMetadata;
}

int AFX_CDECL CQKVMarkupDependencyProperty::AllocateValueSlot()
{
    // Returns the count before the increment: the first property gets slot 0 and the count becomes
    // 1, so a slot handed out is below GetValueSlotCount() from then on.
    return g_nValueSlotCount++;
}

int AFX_CDECL CQKVMarkupDependencyProperty::GetValueSlotCount()
{
    return g_nValueSlotCount;
}

void AFX_CDECL CQKVMarkupDependencyProperty::AddToNameMap(CQKVMarkupDependencyProperty* pProperty,
                                                        CQKVMarkupType* pOwnerType)
{
    // Adds no reference: the map takes over one that the caller already holds and releases it when
    // the entry is replaced or the map is destroyed.
    CQKVMarkupPropertyFromNameMap::GetInstance()->SetAt(pProperty->GetName(), pOwnerType, pProperty);
}

CQKVMarkupDependencyProperty* AFX_CDECL CQKVMarkupDependencyProperty::Register(LPCWSTR lpszName,
                                                                              CQKVMarkupType* pPropertyType,
                                                                              CQKVMarkupType* pOwnerType,
                                                                              CQKVMarkupPropertyMetadata* pMetadata)
{
    CQKVMarkupDependencyProperty* pProperty = new CQKVMarkupDependencyProperty(
        lpszName, pPropertyType, pOwnerType, pMetadata, FALSE, AllocateValueSlot());
    // The reference from creation goes to the map, so the pointer returned is borrowed and callers
    // must not release it.
    AddToNameMap(pProperty, pOwnerType);
    return pProperty;
}

CQKVMarkupDependencyProperty* AFX_CDECL CQKVMarkupDependencyProperty::RegisterAttached(
    LPCWSTR lpszName, CQKVMarkupType* pPropertyType, CQKVMarkupType* pOwnerType, CQKVMarkupPropertyMetadata* pMetadata)
{
    // Differs from Register only in the attached flag; slot, map entry and ownership work the same
    // way.
    CQKVMarkupDependencyProperty* pProperty = new CQKVMarkupDependencyProperty(
        lpszName, pPropertyType, pOwnerType, pMetadata, TRUE, AllocateValueSlot());
    AddToNameMap(pProperty, pOwnerType);
    return pProperty;
}

CQKVMarkupDependencyProperty* CQKVMarkupDependencyProperty::AddOwner(CQKVMarkupType* pOwnerType)
{
    // Each map entry releases one reference, so a further entry needs one more. The slot stays the
    // same under the new owner type, so a value set through one owner's name is read back through
    // the other's.
    AddRef();
    AddToNameMap(this, pOwnerType);
    return this;
}

CQKVMarkupDependencyProperty* AFX_CDECL CQKVMarkupDependencyProperty::FindProperty(const CQKVMarkupType* pType,
                                                                                  LPCWSTR lpszName)
{
    if (pType == NULL || lpszName == NULL)
        return NULL;
    // Drops a lower-case "x:" prefix, so "x:Name" is looked up as "Name". The second character is
    // read only when the first is 'x', which keeps the test within an empty text.
    if (lpszName[0] == 'x' && lpszName[1] == ':')
        lpszName += 2;
    CQKVMarkupPropertyFromNameMap* pMap = CQKVMarkupPropertyFromNameMap::GetInstance();
    // Goes from the type itself towards its bases, so an entry on a derived type hides one of the
    // same name further up.
    for (; pType != NULL; pType = pType->GetBaseType())
    {
        CQKVMarkupDependencyProperty* pProperty = pMap->Lookup(lpszName, pType);
        if (pProperty)
            return pProperty;
    }
    return NULL;
}

// ---------------------------------------------------------------------------------------------
// The property store

CQKVMarkupProperties::CQKVMarkupProperties(CQKVMarkupObject* pOwner, BOOL bAdoptValues)
    : m_pOwner(pOwner), m_nCount(CQKVMarkupDependencyProperty::GetValueSlotCount()), m_bAdoptValues(bAdoptValues),
      m_nEntries(0), m_nCapacity(nInlineEntries), m_pEntries(m_inline)
{
}

CQKVMarkupProperties::~CQKVMarkupProperties()
{
    for (int i = 0; i < m_nEntries; i++)
    {
        CQKVMarkupObject* pValue = m_pEntries[i].pValue;
        // A value that outlives its owner (shared, or held elsewhere) must not point back at it.
        if (m_bAdoptValues && pValue->GetLogicalParent() == m_pOwner)
            pValue->SetLogicalParent(NULL);
        pValue->Release();
    }
    // The inline array is part of this object; only an array that replaced it came from new[].
    if (m_pEntries != m_inline)
        delete[] m_pEntries;
}

CQKVMarkupObject* CQKVMarkupProperties::Lookup(const CQKVMarkupDependencyProperty* pProperty) const
{
    return pProperty ? LookupSlot(pProperty->GetValueIndex()) : NULL;
}

CQKVMarkupObject* CQKVMarkupProperties::LookupSlot(int nIndex) const
{
    // Entries are in no order, so an absent slot costs a pass over all of them.
    for (int i = 0; i < m_nEntries; i++)
    {
        if (m_pEntries[i].nSlot == nIndex)
            return m_pEntries[i].pValue;
    }
    return NULL;
}

BOOL CQKVMarkupProperties::Set(const CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue)
{
    // A NULL property becomes slot -1, which SetSlot refuses.
    return SetSlot(pProperty ? pProperty->GetValueIndex() : -1, pValue);
}

// Stores pValue (taking over the caller's reference) in a slot, or clears it for NULL. Only the slots in
// use are kept, unordered, in a small array that starts inline and doubles, since most objects set few of
// their properties. The old value is released, and an adopted one loses its logical parent.
BOOL CQKVMarkupProperties::SetSlot(int nIndex, CQKVMarkupObject* pValue)
{
    // With a limit of 40 taken at construction, slots 0 to 39 are accepted and 40, registered
    // later, is refused. A refused value is neither stored nor released, so its reference stays
    // with the caller.
    if (nIndex < 0 || nIndex >= m_nCount)
        return FALSE;
    // Ending with nEntry equal to m_nEntries means the slot has no entry yet; the code below
    // relies on that.
    int nEntry = 0;
    while (nEntry < m_nEntries && m_pEntries[nEntry].nSlot != nIndex)
        nEntry++;
    CQKVMarkupObject* pOldValue = nEntry < m_nEntries ? m_pEntries[nEntry].pValue : NULL;
    if (pValue == NULL)
    {
        // Fills the gap with the last entry instead of shifting: clearing slot 5 from 5, 9, 2
        // leaves 2, 9. If the cleared entry is the last, it is copied onto itself and only the
        // count drops.
        if (nEntry < m_nEntries)
            m_pEntries[nEntry] = m_pEntries[--m_nEntries];
    }
    else
    {
        if (nEntry == m_nEntries)
        {
            if (m_nEntries == m_nCapacity)
            {
                CEntry* pEntries = new CEntry[m_nCapacity * 2];
                // A plain byte copy moves the references along with the pointers, so no AddRef or
                // Release is due for the entries.
                memcpy(pEntries, m_pEntries, m_nEntries * sizeof(CEntry));
                if (m_pEntries != m_inline)
                    delete[] m_pEntries;
                m_pEntries = pEntries;
                m_nCapacity *= 2;
            }
            // nEntry equalled the old count, so it now indexes this new entry, and the assignment
            // below serves both a new and an existing slot.
            m_pEntries[m_nEntries++].nSlot = nIndex;
        }
        m_pEntries[nEntry].pValue = pValue;
    }
    // The entry already holds its new state here, so code run by the old value's release does not
    // find the old pointer in the store. The parent is cleared only if it is still this owner; a
    // value since adopted by another object keeps that one.
    if (pOldValue)
    {
        if (m_bAdoptValues && pOldValue->GetLogicalParent() == m_pOwner)
            pOldValue->SetLogicalParent(NULL);
        pOldValue->Release();
    }
    // Has to follow the clearing above: when the same object is set again, its parent is first
    // removed and then restored here.
    if (pValue && m_bAdoptValues)
        pValue->SetLogicalParent(m_pOwner);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Values of an object

CQKVMarkupObject* CQKVMarkupObject::GetValue(CQKVMarkupDependencyProperty* pProperty) const
{
    if (pProperty == NULL)
        return NULL;
    // The pointer returned is borrowed, whichever of the three sources it comes from.
    CQKVMarkupObject* pValue = GetLocalValue(pProperty);
    if (pValue)
        return pValue;
    if (pProperty->GetFlags() & qkvMarkupPropertyInherits)
    {
        // Only local values of the ancestors are looked at, so the nearest one that has a value
        // wins and the default is used once the chain is exhausted.
        for (const CQKVMarkupObject* pAncestor = m_pLogicalParent; pAncestor; pAncestor = pAncestor->m_pLogicalParent)
        {
            pValue = pAncestor->GetLocalValue(pProperty);
            if (pValue)
                return pValue;
        }
    }
    return pProperty->GetDefaultValue();
}

// Makes the same search as GetValue but answers the object holding the value; NULL means that
// GetValue would fall back to the default. The two must keep the same order of search.
CQKVMarkupObject* CQKVMarkupObject::FindValueOwner(CQKVMarkupDependencyProperty* pProperty) const
{
    if (pProperty == NULL)
        return NULL;
    if (GetLocalValue(pProperty))
        return const_cast<CQKVMarkupObject*>(this);
    if (pProperty->GetFlags() & qkvMarkupPropertyInherits)
    {
        for (CQKVMarkupObject* pAncestor = m_pLogicalParent; pAncestor; pAncestor = pAncestor->m_pLogicalParent)
        {
            if (pAncestor->GetLocalValue(pProperty))
                return pAncestor;
        }
    }
    return NULL;
}

// Sets (or with NULL clears) a property's local value, taking over the caller's reference; a value of
// the wrong type is refused. The object is told of the change with the values seen before and after, and
// an inherited property passes the change on to the element's descendants.
BOOL CQKVMarkupObject::SetValue(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue)
{
    if (pProperty == NULL)
        return FALSE;
    // NULL skips the type test because it means clearing. On refusal the caller still owns the
    // reference.
    if (pValue && !pValue->IsKindOf(pProperty->GetPropertyType()))
        return FALSE;
    // Clearing does not create a store, so objects without values of their own stay without one.
    if (pValue && m_pProperties == NULL)
        m_pProperties = new CQKVMarkupProperties(this);

    // The old value may have lived only in this store: keep it alive until the change is told.
    CQKVMarkupObject* pOldValue = GetValue(pProperty);
    if (pOldValue)
        pOldValue->AddRef();
    // Releases the old value when the function is left, after the last notification and also if a
    // handler throws.
    std::unique_ptr<CQKVMarkupObject, void (*)(CQKVMarkupObject*)> oldHold(pOldValue, [](CQKVMarkupObject* p) {
        if (p)
            p->Release();
    });

    // No store (clearing what was never set) or no slot for the property here leaves the store as it is,
    // but the value read before and after (a default, an ancestor's) is told all the same.
    BOOL bStored = m_pProperties != NULL && m_pProperties->Set(pProperty, pValue);

    // Read again rather than taken from pValue, since clearing uncovers another value: with 12 set
    // here and 16 on the parent, clearing an inheriting property reports a change from 12 to 16.
    CQKVMarkupObject* pNewValue = GetValue(pProperty);
    if (pOldValue || pNewValue)
    {
        OnPropertyChanged(pProperty, pOldValue, pNewValue);
        if (pProperty->GetFlags() & qkvMarkupPropertyInherits)
            NotifyInheritedChange(pProperty, pOldValue, pNewValue);
    }
    // Clearing on an object that has no store counts as success, as there was nothing to remove.
    return bStored || (pValue == NULL && m_pProperties == NULL);
}

void CQKVMarkupObject::NotifyInheritedChange(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                                             CQKVMarkupObject* pNewValue)
{
    // The count is read once, so handlers called from the loop should not add or remove children
    // of this object.
    int nCount = GetLogicalChildrenCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVMarkupObject* pChild = GetLogicalChild(i);
        if (pChild == NULL)
            continue;
        // A child of another type is not told itself, but the walk still goes through it, so
        // matching elements deeper down are reached. The same pair of values is passed at each
        // level.
        if (pChild->IsKindOf(pProperty->GetOwnerType()))
            pChild->OnPropertyChanged(pProperty, pOldValue, pNewValue);
        pChild->NotifyInheritedChange(pProperty, pOldValue, pNewValue);
    }
}

// ---------------------------------------------------------------------------------------------
// The name map

bool CQKVMarkupFromNameKey::operator==(const CQKVMarkupFromNameKey& other) const
{
    // Types match by identity and names with regard to case, so "width" does not find "Width".
    return pOwnerType == other.pOwnerType && wcscmp(lpszName, other.lpszName) == 0;
}

template <>
UINT AFXAPI HashKey<const CQKVMarkupFromNameKey&>(const CQKVMarkupFromNameKey& key)
{
    // Hashes the characters, not the address of the text, so that keys equal under operator== get
    // equal hashes. Mixing in the type spreads a name used by many owners; the shift drops low
    // address bits, which alignment tends to make alike.
    return AfxCollHashString(key.lpszName) ^ (UINT)(((UINT_PTR)key.pOwnerType) >> 4);
}

// For an MFC map, 10 is the number of entries allocated at a time, not a limit or the hash table
// size.
CQKVMarkupPropertyFromNameMap::CQKVMarkupPropertyFromNameMap() : m_map(10)
{
}

CQKVMarkupPropertyFromNameMap::~CQKVMarkupPropertyFromNameMap()
{
    POSITION pos = m_map.GetStartPosition();
    while (pos)
    {
        CQKVMarkupFromNameKey key;
        CQKVMarkupDependencyProperty* pProperty = NULL;
        m_map.GetNextAssoc(pos, key, pProperty);
        // Releases once per entry, so a property entered under three owner types gives back three
        // references.
        if (pProperty)
            pProperty->Release();
    }
    m_map.RemoveAll();
}

CQKVMarkupDependencyProperty* CQKVMarkupPropertyFromNameMap::Lookup(LPCWSTR lpszName,
                                                                   const CQKVMarkupType* pOwnerType) const
{
    if (lpszName == NULL)
        return NULL;
    CQKVMarkupFromNameKey key = {lpszName, pOwnerType};
    CQKVMarkupDependencyProperty* pProperty = NULL;
    return m_map.Lookup(key, pProperty) ? pProperty : NULL;
}

void CQKVMarkupPropertyFromNameMap::SetAt(LPCWSTR lpszName, const CQKVMarkupType* pOwnerType,
                                          CQKVMarkupDependencyProperty* pProperty)
{
    CQKVMarkupFromNameKey key = {lpszName, pOwnerType};
    CQKVMarkupDependencyProperty* pOld = NULL;
    // The replaced entry's reference must go before it is overwritten. Calling AddOwner twice with
    // one type therefore balances: the second call adds a reference and this releases one.
    if (m_map.Lookup(key, pOld) && pOld)
        pOld->Release();
    m_map.SetAt(key, pProperty);
}

// Being local to the function, the map is constructed before its first use even when properties
// are registered from static initialisers in other source files.
CQKVMarkupPropertyFromNameMap* AFX_CDECL CQKVMarkupPropertyFromNameMap::GetInstance()
{
    // Made on first use, released when the process ends.
    static CQKVMarkupPropertyFromNameMap s_map;
    return &s_map;
}
