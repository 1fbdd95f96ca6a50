// Property exchange over the registry: each section is a key, each value a registry value named
// after the property, nested sections are subkeys and lists are the subkeys Item0, Item1, ...
// (through the base enumerator). Values equal to their defaults are deleted rather than written.
#pragma once

#include "common/QKVPropExchange.h"

class CQKVPropExchangeRegistry : public CQKVPropExchange
{
    DECLARE_DYNAMIC(CQKVPropExchangeRegistry)

public:
    // With hParentKey NULL the parent is the application's registry key, opened and closed by the
    // exchange. The section key is created on the first operation (also when loading).
    CQKVPropExchangeRegistry(BOOL bLoading, HKEY hParentKey, LPCTSTR lpszSection);
    virtual ~CQKVPropExchangeRegistry();

    // Stored forms: VT_I2, VT_I4, VT_BOOL and VT_UI1 as REG_DWORD; VT_R4 and VT_R8 as REG_BINARY of
    // 4 and 8 bytes; VT_LPSTR as REG_SZ; QKV_VT_RECT "l, t, r, b" and QKV_VT_SIZE "cx, cy" as
    // REG_SZ. Other codes are not supported (FALSE, value untouched).
    virtual BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override;
    // REG_BINARY; defaults do not apply.
    virtual BOOL ExchangeBlob(LPCTSTR pszPropName, BYTE*& pData, DWORD& nBytes) override;
    virtual CQKVPropExchange* GetSection(LPCTSTR pszSection) override;
    // Deletes the section's key with all its subkeys; the next operation creates it again.
    virtual void EmptySection() override;
    virtual BOOL IsAllowDefaultValues() override;
    virtual BOOL IsAllowBlobValues() override;
    virtual BOOL OnBeforeExchange() override;
    // Storing: every item key is made, even for an item whose values are all left out, so that
    // reading finds each item again.
    virtual CQKVPropExchangeEnumerator* GetEnumerator(LPCTSTR pszSection) override;
    // The item subkeys of the section (key names are compared without case).
    virtual BOOL GetStoredItemIndexes(LPCTSTR pszItemName, DWORD nCount, std::vector<DWORD>& rIndexes) override;

    HKEY GetSectionKey() const { return m_hSectionKey; }
    LPCTSTR GetSectionName() const { return m_strSectionName; }

protected:
    // A child section under hParentKey; never falls back to the application key.
    CQKVPropExchangeRegistry(CQKVPropExchangeRegistry* pParent, LPCTSTR lpszSection);

    HKEY m_hSectionKey;       // NULL until prepared and after EmptySection
    HKEY m_hParentKey;
    CString m_strSectionName;
    BOOL m_bCloseParentKey;   // the parent key handle is ours to close
};
