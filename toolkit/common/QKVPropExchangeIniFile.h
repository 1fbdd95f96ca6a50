// Property exchange over a private-profile (INI) file.
//
// Sections are INI sections named by the nested section path (a child Child of Parent is the section
// Parent\Child), keys are property names and values their texts. Lists are the numbered sections
// Section\Item0, Section\Item1, ... with the key "Count" in the list section. Without an assigned
// file the exchange works on a temporary file of its own, deleted with the root exchange.
//
// New files are started as UTF-16 so that the profile functions keep every character.
#pragma once

#include "common/QKVPropExchange.h"

class CQKVPropExchangeIniFile : public CQKVPropExchange
{
    DECLARE_DYNAMIC(CQKVPropExchangeIniFile)

public:
    // The section is lpszParentSection\lpszSection when a parent is given, else lpszSection.
    CQKVPropExchangeIniFile(BOOL bLoading, LPCTSTR lpszParentSection, LPCTSTR lpszSection);
    virtual ~CQKVPropExchangeIniFile();

    // Works on this file from now on; it is not deleted afterwards.
    void AssignFile(LPCTSTR lpszFileName);

    LPCTSTR GetFilePath() const { return m_strFileName; }
    LPCTSTR GetSectionName() const { return m_strSectionName; }

    virtual BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override;
    virtual CQKVPropExchange* GetSection(LPCTSTR pszSection) override;
    // Deletes this section and every section nested below it.
    virtual void EmptySection() override;
    virtual BOOL IsAllowDefaultValues() override;
    virtual BOOL IsAllowBlobValues() override;
    // Creates the temporary file when no file is assigned.
    virtual BOOL OnBeforeExchange() override;

protected:
    // Reads the key's text; FALSE when the key is missing.
    BOOL ReadValue(LPCTSTR pszPropName, CString& strValue);
    BOOL KeyExists(LPCTSTR pszPropName);

    CString m_strSectionName;
    CString m_strFileName;
    BOOL m_bDeleteFile;   // the file is a temporary one of this exchange
};
