#include "markup/QKVMarkupObject.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupDependencyProperty.h"
#include "markup/QKVMarkupValues.h"

#include <cwchar>

CQKVMarkupObject::CQKVMarkupObject() : m_pLogicalParent(NULL), m_pProperties(NULL), m_lpszTagName(NULL), m_dwRef(1)
{
}

CQKVMarkupObject::~CQKVMarkupObject()
{
    if (m_pProperties)
        m_pProperties->Release();
    delete[] m_lpszTagName;
}

DWORD CQKVMarkupObject::AddRef()
{
    return (DWORD)::InterlockedIncrement(&m_dwRef);
}

DWORD CQKVMarkupObject::Release()
{
    if (m_dwRef == 0)
        return 0;
    LONG nRef = ::InterlockedDecrement(&m_dwRef);
    if (nRef == 0)
        OnFinalRelease();
    return (DWORD)nRef;
}

void CQKVMarkupObject::OnFinalRelease()
{
    delete this;
}

BOOL CQKVMarkupObject::IsKindOf(const CQKVMarkupType* pType) const
{
    CQKVMarkupType* pOwnType = GetType();
    return pOwnType && pOwnType->IsDerivedFrom(pType);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupDynamicCast(const CQKVMarkupType* pType, CQKVMarkupObject* pObject)
{
    return pObject && pObject->IsKindOf(pType) ? pObject : NULL;
}

void CQKVMarkupObject::SetTagName(LPCWSTR lpszTagName)
{
    delete[] m_lpszTagName;
    m_lpszTagName = NULL;
    if (lpszTagName)
    {
        size_t nLength = wcslen(lpszTagName);
        m_lpszTagName = new WCHAR[nLength + 1];
        wmemcpy(m_lpszTagName, lpszTagName, nLength + 1);
    }
}

CQKVMarkupObject* CQKVMarkupObject::GetLocalValue(CQKVMarkupDependencyProperty* pProperty) const
{
    return m_pProperties ? m_pProperties->Lookup(pProperty) : NULL;
}

UINT_PTR CQKVMarkupObject::GetHashKey() const
{
    return (UINT_PTR)this;
}

BOOL CQKVMarkupObject::IsEqual(const CQKVMarkupObject* pObject) const
{
    return pObject == this;
}

int CQKVMarkupObject::GetLogicalChildrenCount() const
{
    return 0;
}

CQKVMarkupObject* CQKVMarkupObject::GetLogicalChild(int) const
{
    return NULL;
}

void CQKVMarkupObject::SetContentObject(CQKVMarkupBuilder*, CQKVMarkupObject* pContent)
{
    LPCWSTR lpszString = QKVMarkupGetString(pContent);
    if (lpszString)
        CQKVMarkupBuilder::ThrowBuilderException(L"Cannot convert the string '%ls' into a '%ls' object", lpszString,
                                                 GetType()->GetClassName());
    CQKVMarkupBuilder::ThrowBuilderException(L"Cannot add content to an object of type '%ls'",
                                             GetType()->GetClassName());
}

void CQKVMarkupObject::SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                         CQKVMarkupObject* pValue)
{
    if (pProperty == NULL)
    {
        if (pValue)
            pValue->Release();
        return;
    }
    if (pValue && !pValue->IsKindOf(pProperty->GetPropertyType()))
    {
        CQKVMarkupBuilder builder;
        CQKVMarkupObject* pConverted = (pBuilder ? pBuilder : &builder)->ConvertValue(pProperty, pValue);
        pValue->Release();
        pValue = pConverted;
    }
    if (!SetValue(pProperty, pValue) && pValue)
        pValue->Release();
}

CQKVMarkupObject* CQKVMarkupObject::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject*) const
{
    return NULL;
}

BOOL CQKVMarkupObject::HasContentObject() const
{
    return FALSE;
}

BOOL CQKVMarkupObject::AllowWhiteSpaceContent() const
{
    return FALSE;
}

void CQKVMarkupObject::OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                                         CQKVMarkupObject* pNewValue)
{
    CQKVMarkupPropertyMetadata* pMetadata = pProperty ? pProperty->GetMetadata() : NULL;
    if (pMetadata && pMetadata->m_pCallback)
    {
        QKV_MARKUP_PROPERTY_CHANGE change = {pProperty, pOldValue, pNewValue};
        pMetadata->m_pCallback(this, &change);
    }
}
