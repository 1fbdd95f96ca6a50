/*
 * Implements styles with their setters and triggers, and the keyed resource dictionary with its
 * lookup through the logical tree. Content and property values enter a style through
 * SetContentObject and SetPropertyObject, which use ResolveSetter to turn property names into
 * property objects and convert values to the property's type before anything is stored. Seal then
 * merges the BasedOn chain and the style's own setters into one table, and GetStyleValue answers
 * from that table once the style is sealed. Objects are reference counted, so each stored pointer
 * has to be matched by a Release, while logical parent links are cleared by hand.
 */
#include "markup/QKVMarkupStyle.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupInputElement.h"
#include "markup/QKVMarkupType.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupSetter::m_pPropertyProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupSetter::m_pValueProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTrigger::m_pPropertyProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTrigger::m_pValueProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTrigger::m_pSettersProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupStyle::m_pResourcesProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupStyle::m_pTargetTypeProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupStyle::m_pBasedOnProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupStyle::m_pTriggersProperty = NULL;

namespace
{
const LPCWSTR c_szSetterIncomplete = L"Must specify both Property and Value for Setter.";
} // namespace

// ---------------------------------------------------------------------------------------------
// Setters and triggers

void AFX_CDECL CQKVMarkupSetter::RegisterMarkupClass()
{
    m_pPropertyProperty =
        CQKVMarkupDependencyProperty::Register(L"Property", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
    m_pValueProperty =
        CQKVMarkupDependencyProperty::Register(L"Value", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
}

CQKVMarkupSetter::CQKVMarkupSetter()
{
}

CQKVMarkupSetter::CQKVMarkupSetter(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue)
{
    // The property gets a reference of its own, since registered property objects are shared.
    // pValue is passed on without one, so a caller that goes on using it must not count on this
    // constructor having added a reference.
    if (pProperty)
        pProperty->AddRef();
    SetInitialValue(m_pPropertyProperty, pProperty);
    SetInitialValue(m_pValueProperty, pValue);
}

CQKVMarkupSetterColection::CQKVMarkupSetterColection() : CQKVMarkupCollection(CQKVMarkupSetter::GetMarkupType())
{
}

void AFX_CDECL CQKVMarkupTrigger::RegisterMarkupClass()
{
    // The setter's static property pointers are NULL until its registration has run, and the next
    // two lines call through them.
    CQKVMarkupSetter::GetMarkupType()->EnsureStaticInit();
    // A trigger reuses the setter's Property and Value instead of registering its own.
    // ResolveSetter depends on this, because it reads triggers through the pointers of
    // CQKVMarkupSetter.
    m_pPropertyProperty = CQKVMarkupSetter::m_pPropertyProperty->AddOwner(GetMarkupType());
    m_pValueProperty = CQKVMarkupSetter::m_pValueProperty->AddOwner(GetMarkupType());
    m_pSettersProperty = CQKVMarkupDependencyProperty::Register(
        L"Setters", CQKVMarkupSetterColection::GetMarkupType(), GetMarkupType());
}

CQKVMarkupTrigger::CQKVMarkupTrigger()
{
}

CQKVMarkupTrigger::CQKVMarkupTrigger(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue)
{
    if (pProperty)
        pProperty->AddRef();
    SetInitialValue(m_pPropertyProperty, pProperty);
    SetInitialValue(m_pValueProperty, pValue);
}

CQKVMarkupSetterColection* CQKVMarkupTrigger::GetSetters() const
{
    return static_cast<CQKVMarkupSetterColection*>(GetValue(m_pSettersProperty));
}

CQKVMarkupSetterColection* CQKVMarkupTrigger::EnsureSetters()
{
    // The collection is created on first use, so a trigger without setters returns NULL from
    // GetSetters, and code that just reads has to allow for that.
    if (GetSetters() == NULL)
        SetInitialValue(m_pSettersProperty, new CQKVMarkupSetterColection());
    return GetSetters();
}

CQKVMarkupTriggerCollection::CQKVMarkupTriggerCollection(BOOL bLogicalParent)
    : CQKVMarkupCollection(CQKVMarkupTrigger::GetMarkupType(), bLogicalParent)
{
}

// ---------------------------------------------------------------------------------------------
// Resource dictionary

CQKVMarkupResourceDictionary::CQKVMarkupResourceDictionary() : m_nCount(0)
{
    // Lookup and the destructor walk each chain until NULL, so the buckets must be cleared before
    // first use.
    for (CEntry*& pBucket : m_pBuckets)
        pBucket = NULL;
}

CQKVMarkupResourceDictionary::~CQKVMarkupResourceDictionary()
{
    for (CEntry*& pBucket : m_pBuckets)
    {
        while (pBucket)
        {
            CEntry* pEntry = pBucket;
            // The bucket moves on to the next entry before this one is deleted, because the link
            // is stored in the entry itself.
            pBucket = pEntry->pNext;
            // The link is cleared just when it still points here, since a value may have been
            // detached or given another parent in the meantime; Seal, for one, detaches a style. A
            // value that outlives the dictionary would otherwise keep a dangling parent. This must
            // precede the Release, which may destroy the value.
            if (pEntry->pValue->GetLogicalParent() == this)
                pEntry->pValue->SetLogicalParent(NULL);
            pEntry->pValue->Release();
            pEntry->pKey->Release();
            delete pEntry;
        }
    }
}

CQKVMarkupObject* CQKVMarkupResourceDictionary::Lookup(const CQKVMarkupObject* pKey) const
{
    if (pKey == NULL)
        return NULL;
    // The hash merely picks the bucket and IsEqual decides, so different keys can share a chain.
    // Keys that compare equal must also return the same hash, or an entry would be searched for in
    // the wrong bucket. The result is returned without an added reference.
    for (CEntry* pEntry = m_pBuckets[pKey->GetHashKey() % nBuckets]; pEntry; pEntry = pEntry->pNext)
    {
        if (pEntry->pKey->IsEqual(pKey))
            return pEntry->pValue;
    }
    return NULL;
}

BOOL CQKVMarkupResourceDictionary::Add(CQKVMarkupObject* pKey, CQKVMarkupObject* pValue)
{
    // A key already present is refused and the first entry stays.
    if (pKey == NULL || pValue == NULL || Lookup(pKey) != NULL)
        return FALSE;
    CEntry*& pBucket = m_pBuckets[pKey->GetHashKey() % nBuckets];
    // The key gets a reference of its own, but the value does not, although the destructor
    // releases both. A successful Add therefore takes over the caller's reference to the value,
    // and after FALSE the caller still holds it.
    pKey->AddRef();
    // pBucket is a reference into the table, so this links the new entry in at the head of its
    // chain.
    pBucket = new CEntry{pKey, pValue, pBucket};
    pValue->SetLogicalParent(this);
    m_nCount++;
    return TRUE;
}

void CQKVMarkupResourceDictionary::SetContentObject(CQKVMarkupBuilder*, CQKVMarkupObject* pContent)
{
    CQKVMarkupObject* pKey = pContent ? pContent->GetValue(CQKVMarkupObject::m_pKeyProperty) : NULL;
    // A style without an explicit key is filed under its target type. An explicit key wins.
    if (pKey == NULL && pContent && pContent->IsKindOf(CQKVMarkupStyle::GetMarkupType()))
        pKey = static_cast<CQKVMarkupStyle*>(pContent)->GetTargetType();
    if (pKey == NULL)
        CQKVMarkupBuilder::ThrowBuilderException(
            L"Objects added to Dictionary must have Key attribute or some other type of associated Key");
    // Add would refuse a duplicate too, but just by returning FALSE; testing first turns it into
    // an error the markup's author sees.
    if (Lookup(pKey) != NULL)
        CQKVMarkupBuilder::ThrowBuilderException(L"Dictionary key is already used. Key attributes must be unique.");
    Add(pKey, pContent);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupFindResource(CQKVMarkupObject* pObject, CQKVMarkupObject* pKey)
{
    if (pObject == NULL || pKey == NULL)
        return NULL;
    // A dictionary is searched by itself, without climbing to its parents. This is also what ends
    // the recursive calls below, which pass a Resources value; an object without resources passes
    // NULL and finds nothing.
    if (pObject->IsKindOf(CQKVMarkupResourceDictionary::GetMarkupType()))
        return static_cast<CQKVMarkupResourceDictionary*>(pObject)->Lookup(pKey);
    CQKVMarkupDependencyProperty* pResources = CQKVMarkupStyle::m_pResourcesProperty;
    // The nearest match wins. For an element inside a panel the order is the element's own
    // resources, those of its style, and then the same two for the panel and its ancestors.
    for (; pObject; pObject = pObject->GetLogicalParent())
    {
        CQKVMarkupObject* pValue = QKVMarkupFindResource(pObject->GetValue(pResources), pKey);
        if (pValue)
            return pValue;
        if (pObject->IsKindOf(CQKVMarkupStyle::GetMarkupType()))
            break;   // the search stops at a style
        if (pObject->IsKindOf(CQKVMarkupInputElement::GetMarkupType()))
        {
            CQKVMarkupObject* pStyle = pObject->GetValue(CQKVMarkupInputElement::m_pStyleProperty);
            pValue = pStyle ? QKVMarkupFindResource(pStyle->GetValue(pResources), pKey) : NULL;
            if (pValue)
                return pValue;
        }
    }
    return NULL;
}

// ---------------------------------------------------------------------------------------------
// Style

void AFX_CDECL CQKVMarkupStyle::RegisterMarkupClass()
{
    m_pResourcesProperty = CQKVMarkupDependencyProperty::Register(
        L"Resources", CQKVMarkupResourceDictionary::GetMarkupType(), GetMarkupType());
    m_pTargetTypeProperty =
        CQKVMarkupDependencyProperty::Register(L"TargetType", CQKVMarkupType::GetMarkupType(), GetMarkupType());
    m_pBasedOnProperty =
        CQKVMarkupDependencyProperty::Register(L"BasedOn", CQKVMarkupStyle::GetMarkupType(), GetMarkupType());
    m_pTriggersProperty = CQKVMarkupDependencyProperty::Register(
        L"Triggers", CQKVMarkupTriggerCollection::GetMarkupType(), GetMarkupType());
}

CQKVMarkupStyle::CQKVMarkupStyle() : m_pSetters(new CQKVMarkupSetterColection()), m_bSealed(FALSE), m_pSealedValues(NULL)
{
    // The link lets a resource lookup that starts in a setter climb to this style.
    m_pSetters->SetLogicalParent(this);
}

CQKVMarkupStyle::~CQKVMarkupStyle()
{
    // The collection may outlive the style if something else holds a reference, so its parent link
    // is cleared before the Release.
    m_pSetters->SetLogicalParent(NULL);
    m_pSetters->Release();
    if (m_pSealedValues)
        m_pSealedValues->Release();
}

CQKVMarkupStyle* CQKVMarkupStyle::GetBasedOn() const
{
    return static_cast<CQKVMarkupStyle*>(GetValue(m_pBasedOnProperty));
}

CQKVMarkupTriggerCollection* CQKVMarkupStyle::GetTriggers() const
{
    return static_cast<CQKVMarkupTriggerCollection*>(GetValue(m_pTriggersProperty));
}

CQKVMarkupType* CQKVMarkupStyle::GetTargetType() const
{
    return static_cast<CQKVMarkupType*>(GetValue(m_pTargetTypeProperty));
}

CQKVMarkupObject* CQKVMarkupStyle::GetStyleValue(const CQKVMarkupDependencyProperty* pProperty) const
{
    // Before Seal has finished the answer is NULL, even for a property that has a setter.
    return m_bSealed && m_pSealedValues ? m_pSealedValues->Lookup(pProperty) : NULL;
}

void CQKVMarkupStyle::Seal()
{
    Seal(0);
}

// Freezes the style: the style it is based on is sealed first and its values copied, then this style's
// own setters override them. The depth limit stops a BasedOn cycle from recursing forever.
void CQKVMarkupStyle::Seal(int nDepth)
{
    if (m_bSealed || nDepth > nMaxBasedOnDepth)
        return;
    // In a BasedOn cycle this style can be entered again before it is sealed, so the table may
    // already exist.
    if (m_pSealedValues == NULL)
        m_pSealedValues = new CQKVMarkupProperties(this, FALSE);
    // A sealed style no longer climbs to the place where it was declared. The dictionary's
    // destructor allows for this by comparing the parent before clearing it.
    SetLogicalParent(NULL);

    CQKVMarkupStyle* pBasedOn = GetBasedOn();
    // A style based directly on itself contributes nothing and is skipped without recursing.
    if (pBasedOn && pBasedOn != this)
    {
        pBasedOn->Seal(nDepth + 1);
        // The base has no table if the depth limit stopped it before it created one.
        if (pBasedOn->m_pSealedValues)
        {
            int nSlots = pBasedOn->m_pSealedValues->GetSlotCount();
            for (int i = 0; i < nSlots; i++)
            {
                CQKVMarkupObject* pValue = pBasedOn->m_pSealedValues->LookupSlot(i);
                if (pValue)
                {
                    // Each table needs a reference of its own to a shared value. If the slot does
                    // not accept the value, the added reference is given back.
                    pValue->AddRef();
                    if (!m_pSealedValues->SetSlot(i, pValue))
                        pValue->Release();
                }
            }
        }
    }
    // Running after the base values are copied is what gives the own setters priority: with a base
    // value of 10 and an own setter of 20 for the same property, the table ends up with 20.
    for (int i = 0; i < m_pSetters->GetCount(); i++)
    {
        CQKVMarkupSetter* pSetter = m_pSetters->GetSetter(i);
        CQKVMarkupObject* pProperty = pSetter->GetSetterProperty();
        CQKVMarkupObject* pValue = pSetter->GetSetterValue();
        if (pProperty == NULL || !pProperty->IsKindOf(CQKVMarkupDependencyProperty::GetMarkupType()))
            continue;   // never resolved: nothing to merge
        if (pValue)
            pValue->AddRef();
        if (!m_pSealedValues->Set(static_cast<CQKVMarkupDependencyProperty*>(pProperty), pValue) && pValue)
            pValue->Release();
    }
    // Set last, so a style met again through a cycle does not look sealed yet and it is the depth
    // check that ends the recursion.
    m_bSealed = TRUE;
}

void AFX_CDECL CQKVMarkupStyle::ResolveSetter(CQKVMarkupBuilder* pBuilder, CQKVMarkupStyle* pStyle,
                                              CQKVMarkupObject* pSetter)
{
    // Serves setters and triggers alike, as both hold the same Property and Value pair. It changes
    // the object in place, so a later call finds the property resolved and the value already of
    // the right type.
    CQKVMarkupObject* pProperty = pSetter->GetValue(CQKVMarkupSetter::m_pPropertyProperty);
    if (pProperty == NULL)
        CQKVMarkupBuilder::ThrowBuilderException(c_szSetterIncomplete);
    if (!pProperty->IsKindOf(CQKVMarkupDependencyProperty::GetMarkupType()))
    {
        LPCWSTR lpszName = QKVMarkupGetString(pProperty);
        if (lpszName == NULL)
            CQKVMarkupBuilder::ThrowBuilderException(c_szSetterIncomplete);
        // The name is looked up against the target type as it is at this moment, so TargetType has
        // to be set before setters or triggers given by name arrive.
        CQKVMarkupDependencyProperty* pFound =
            CQKVMarkupBuilder::FindPropertyByName(pStyle ? pStyle->GetTargetType() : NULL, lpszName);
        if (pFound == NULL)
            CQKVMarkupBuilder::ThrowBuilderException(L"Cannot find the Style Property '%ls'", lpszName);
        // The reference added here is for the setter, which now stores the property object in
        // place of its name.
        pFound->AddRef();
        pSetter->SetValue(CQKVMarkupSetter::m_pPropertyProperty, pFound);
        pProperty = pFound;
    }
    CQKVMarkupDependencyProperty* pDependencyProperty = static_cast<CQKVMarkupDependencyProperty*>(pProperty);
    CQKVMarkupObject* pValue = pSetter->GetValue(CQKVMarkupSetter::m_pValueProperty);
    if (pValue == NULL)
        CQKVMarkupBuilder::ThrowBuilderException(c_szSetterIncomplete);
    if (!pValue->IsKindOf(pDependencyProperty->GetPropertyType()))
    {
        // Stands in when the caller passes no builder, so conversion works without one.
        CQKVMarkupBuilder builder;
        pValue = (pBuilder ? pBuilder : &builder)->ConvertValue(pDependencyProperty, pValue);
        pSetter->SetValue(CQKVMarkupSetter::m_pValueProperty, pValue);
    }
    // A style serves every element it styles, and an element has one parent (text for "Content" becomes a
    // text block, which is an element too).
    if (pValue->IsKindOf(CQKVMarkupInputElement::GetMarkupType()))
        CQKVMarkupBuilder::ThrowBuilderException(L"A Setter value cannot be an element");
}

void CQKVMarkupStyle::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    if (pContent == NULL || !pContent->IsKindOf(CQKVMarkupSetter::GetMarkupType()))
    {
        CQKVMarkupObject::SetContentObject(pBuilder, pContent);
        return;
    }
    // Resolving comes first, so a setter that throws is not added to the collection.
    ResolveSetter(pBuilder, this, pContent);
    m_pSetters->Add(pContent);
}

void CQKVMarkupStyle::SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                        CQKVMarkupObject* pValue)
{
    if (pProperty == m_pTriggersProperty && pValue && pValue->IsKindOf(CQKVMarkupTriggerCollection::GetMarkupType()))
    {
        CQKVMarkupTriggerCollection* pTriggers = static_cast<CQKVMarkupTriggerCollection*>(pValue);
        for (int i = 0; i < pTriggers->GetCount(); i++)
        {
            CQKVMarkupTrigger* pTrigger = pTriggers->GetTrigger(i);
            // The trigger's own condition is resolved like a setter, which gives it a value of the
            // property's type to compare with instead of raw text. Its setters follow, and a
            // trigger without any is accepted.
            ResolveSetter(pBuilder, this, pTrigger);
            CQKVMarkupSetterColection* pSetters = pTrigger->GetSetters();
            for (int j = 0; pSetters && j < pSetters->GetCount(); j++)
                ResolveSetter(pBuilder, this, pSetters->GetSetter(j));
        }
    }
    // The collection is stored after all its triggers have been resolved, so an error thrown above
    // keeps it from being set on the style.
    CQKVMarkupObject::SetPropertyObject(pBuilder, pProperty, pValue);
}
