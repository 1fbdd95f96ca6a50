// The markup builder's services to the objects it builds: converting attribute values to a property's
// type, creating auxiliary objects, and reporting what an object rejects through one exception class.
// Also the three small object classes the builder works with: the open property element and the
// system colour and brush keys.
#pragma once

#include <framework/Exceptions.h>

#include "markup/QKVMarkupObject.h"

class CQKVMarkupContext;
class CQKVMarkupType;
class CQKVMarkupDependencyProperty;

// What an object rejected during a build; the builder turns it into its error text.
class CQKVMarkupBuilderException : public CSimpleException
{
public:
    explicit CQKVMarkupBuilderException(LPCWSTR lpszMessage);

    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const override;
    LPCWSTR GetMessage() const { return m_szBuilderMessage; }

private:
    WCHAR m_szBuilderMessage[256];
};

class CQKVMarkupBuilder
{
public:
    explicit CQKVMarkupBuilder(CQKVMarkupContext* pContext = NULL);
    virtual ~CQKVMarkupBuilder();

    CQKVMarkupContext* GetMarkupContext() const { return m_pContext; }

    // A new object of the type, one reference for the caller. Every object made during a build, also
    // the auxiliary ones, comes from here.
    CQKVMarkupObject* CreateMarkupObject(CQKVMarkupType* pType);

    // A new object of the property's type made from the value: the metadata's converter first, then a
    // temporary instance of the property type. Raises "Cannot convert string in attribute '%ls' to
    // object of type '%ls'" when neither converts. The value stays the caller's.
    CQKVMarkupObject* ConvertValue(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue);

    // Raises a CQKVMarkupBuilderException with the formatted message (at most 255 characters).
    [[noreturn]] static void AFX_CDECL ThrowBuilderException(LPCWSTR lpszFormat, ...);

protected:
    CQKVMarkupContext* m_pContext;
};

// An open property element ("Owner.Property" tag): the property and the value collected so far.
class CQKVMarkupObjectProperty : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupObjectProperty)
public:
    explicit CQKVMarkupObjectProperty(CQKVMarkupDependencyProperty* pProperty = NULL);

    CQKVMarkupDependencyProperty* GetProperty() const { return m_pProperty; }
    CQKVMarkupObject* GetCollectedValue() const { return m_pValue; }

protected:
    virtual ~CQKVMarkupObjectProperty();

    CQKVMarkupDependencyProperty* m_pProperty;
    CQKVMarkupObject* m_pValue;
    CQKVMarkupObject* m_pTempObject;
};

// Resource keys that fall back to the system colour (or brush) of their index.
class CQKVMarkupColorKey : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupColorKey)
public:
    explicit CQKVMarkupColorKey(int nIndex = 0) : m_nIndex(nIndex) {}
    int GetIndex() const { return m_nIndex; }

protected:
    int m_nIndex;
};

class CQKVMarkupBrushKey : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupBrushKey)
public:
    explicit CQKVMarkupBrushKey(int nIndex = 0) : m_nIndex(nIndex) {}
    int GetIndex() const { return m_nIndex; }

protected:
    int m_nIndex;
};
