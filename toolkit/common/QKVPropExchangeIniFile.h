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

#include <memory>
#include <vector>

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
    // Storing: every item section is made to exist, even one whose values are all left out (its
    // header is written when it is released), so that reading finds each item again.
    virtual CQKVPropExchangeEnumerator* GetEnumerator(LPCTSTR pszSection) override;
    // The item sections of the file (section names are compared without case).
    virtual BOOL GetStoredItemIndexes(LPCTSTR pszItemName, DWORD nCount, std::vector<DWORD>& rIndexes) override;

protected:
    // Loading: the key's text; FALSE when the key is missing. The section's keys are read at the
    // first value asked for.
    BOOL ReadValue(LPCTSTR pszPropName, CString& strValue);
    // Loading: whether the file has this section. The file's section names are read once per load
    // and shared by its sections, so that values of sections that are not there cost nothing.
    BOOL SectionExists();
    // Storing: writes this section's header into the file.
    void MakeSectionExist();

    CString m_strSectionName;
    CString m_strFileName;
    BOOL m_bDeleteFile;   // the file is a temporary one of this exchange
    std::shared_ptr<std::vector<CString>> m_pSectionNames;   // loading: sorted, lower case
    BOOL m_bEntriesRead = FALSE;   // loading: the keys of the section, read once
    std::vector<std::pair<CString, CString>> m_arEntries;
    BOOL m_bItemSection = FALSE;   // storing: an item of a list, which must exist in the file
    BOOL m_bValueWritten = FALSE;  // storing: a value of this section was written

private:
    class CItemEnumerator;
};
