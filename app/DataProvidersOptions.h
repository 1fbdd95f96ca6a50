// The data-provider selection dialog: a memory file, an Access database or the default MAPI profile,
// turned into a connection string and, by default, stored in the registry.
#pragma once

#include <framework/Dialog.h>

class CDataProvidersOptions : public CDialog
{
public:
    explicit CDataProvidersOptions(CWnd* pParent = NULL);

    enum
    {
        allowMemoryOnly = 0,
        allowDatabaseOnly = 1,
        allowAll = 2
    };

    CString m_strCaption;
    CString m_strConnectionString;   // in: the preset when the registry is not read; out: the choice
    BOOL m_bReadRegistry;
    BOOL m_bWriteRegistry;
    int m_nAllowedProviders;
    BOOL m_bConfirmOverwrite;
    BOOL m_bOpenFileBrowsing;
    BOOL m_bTypeChanged;
    BOOL m_bFileChanged;
    CString m_strPresetUseDP;
    CString m_strPresetMemFile;
    CString m_strPresetDBFile;
    // The choice as the settings record it: "Mem", "DB" or "MAPI", and the file (none for MAPI).
    CString m_strUseDP;
    CString m_strFile;

    // Records the choice in the settings: what a dialog run without m_bWriteRegistry leaves to its caller.
    void WriteSettings() const;

    // TRUE when no confirmation is wanted or the file does not exist; otherwise the user's answer.
    BOOL ConfirmOverwrite(LPCTSTR lpszFile);

    // "Data Source='%s'" with the path's quotes doubled.
    static CString AFX_CDECL MakeConnectionString(LPCTSTR lpszFormat, LPCTSTR lpszPath);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnUseMemory();
    afx_msg void OnUseDatabase();
    afx_msg void OnUseMapi();
    afx_msg void OnBrowseMemoryFile();
    afx_msg void OnBrowseDatabaseFile();
    DECLARE_MESSAGE_MAP()

private:
    void SelectGroup(int nRadio);
    void Browse(int nEdit, LPCTSTR lpszFilter, LPCTSTR lpszDefExt);
    // The memory or database branch of OnOK; FALSE keeps the dialog open.
    BOOL AcceptFile(int nEdit, LPCTSTR lpszExt, LPCTSTR lpszFormat, LPCTSTR lpszUseDP, const CString& strPresetFile);
};
