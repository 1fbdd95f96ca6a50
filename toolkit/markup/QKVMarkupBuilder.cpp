#include "markup/QKVMarkupBuilder.h"

#include "markup/QKVMarkupDependencyProperty.h"

#include <framework/String.h>

#include <cstdarg>
#include <cwchar>

// ---------------------------------------------------------------------------------------------
// The exception

CQKVMarkupBuilderException::CQKVMarkupBuilderException(LPCWSTR lpszMessage) : CSimpleException(TRUE)
{
    m_szBuilderMessage[0] = 0;
    if (lpszMessage)
    {
        wcsncpy(m_szBuilderMessage, lpszMessage, _countof(m_szBuilderMessage) - 1);
        m_szBuilderMessage[_countof(m_szBuilderMessage) - 1] = 0;
    }
}

BOOL CQKVMarkupBuilderException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError == NULL || nMaxError == 0)
        return FALSE;
    wcsncpy(lpszError, m_szBuilderMessage, nMaxError - 1);
    lpszError[nMaxError - 1] = 0;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The builder's services

CQKVMarkupBuilder::CQKVMarkupBuilder(CQKVMarkupContext* pContext) : m_pContext(pContext)
{
}

CQKVMarkupBuilder::~CQKVMarkupBuilder()
{
}

CQKVMarkupObject* CQKVMarkupBuilder::CreateMarkupObject(CQKVMarkupType* pType)
{
    return pType ? pType->CreateObject() : NULL;
}

CQKVMarkupObject* CQKVMarkupBuilder::ConvertValue(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue)
{
    CQKVMarkupPropertyMetadata* pMetadata = pProperty->GetMetadata();
    if (pMetadata && pMetadata->m_pConverter)
    {
        CQKVMarkupObject* pResult = pMetadata->m_pConverter(this, pValue);
        if (pResult)
            return pResult;
    }
    CQKVMarkupType* pPropertyType = pProperty->GetPropertyType();
    CQKVMarkupObject* pTemp = CreateMarkupObject(pPropertyType);
    if (pTemp)
    {
        CQKVMarkupObject* pResult = pTemp->ConvertFrom(this, pValue);
        pTemp->Release();
        if (pResult)
            return pResult;
    }
    ThrowBuilderException(L"Cannot convert string in attribute '%ls' to object of type '%ls'", pProperty->GetName(),
                          pPropertyType ? pPropertyType->GetClassName() : L"");
}

void AFX_CDECL CQKVMarkupBuilder::ThrowBuilderException(LPCWSTR lpszFormat, ...)
{
    CString strMessage;
    va_list args;
    va_start(args, lpszFormat);
    strMessage.FormatV(lpszFormat, args);
    va_end(args);
    throw new CQKVMarkupBuilderException(strMessage);   // which keeps at most 255 characters
}

// ---------------------------------------------------------------------------------------------
// The builder's objects

CQKVMarkupObjectProperty::CQKVMarkupObjectProperty(CQKVMarkupDependencyProperty* pProperty)
    : m_pProperty(pProperty), m_pValue(NULL), m_pTempObject(NULL)
{
}

CQKVMarkupObjectProperty::~CQKVMarkupObjectProperty()
{
    if (m_pValue)
        m_pValue->Release();
    if (m_pTempObject)
        m_pTempObject->Release();
}
