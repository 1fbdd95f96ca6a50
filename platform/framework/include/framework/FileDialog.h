// CFileDialog: the system's Open and Save As dialogs (explorer style). The filter is written "Name|*.ext|...||";
// several files can be chosen with OFN_ALLOWMULTISELECT (GetStartPosition/GetNextPathName). While the dialog
// runs, the object is attached to the dialog's hook child, so a derived class sees its notifications
// (OnInitDone, OnFileNameOK ...); GetParent() is the system dialog itself.
#pragma once

#include <framework/Core.h>
#include <framework/CommonDialog.h>
#include <framework/String.h>

#include <commdlg.h>

class CFileDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = NULL, LPCTSTR lpszFileName = NULL,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = NULL,
                         CWnd* pParentWnd = NULL);
    virtual ~CFileDialog();

    // IDOK or IDCANCEL (also when the system fails: CommDlgExtendedError tells).
    virtual INT_PTR DoModal() override;

    CString GetPathName() const;     // the full path (the first one with several files)
    CString GetFileName() const;     // the name with its extension
    CString GetFileExt() const;      // the extension without the dot
    CString GetFileTitle() const;    // the name without the extension
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    // Several files (OFN_ALLOWMULTISELECT): the full paths one after another.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;
    CString m_strFilter;         // the filter with '\0' separators

protected:
    // Notifications of the running dialog (through its hook child).
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    // FALSE accepts the name chosen, TRUE keeps the dialog open.
    virtual BOOL OnFileNameOK();
    virtual UINT OnShareViolation(LPCTSTR lpszPathName);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    TCHAR* m_pszFile;            // the file name buffer (large enough for several names)
    DWORD m_nFileBuffer;
    CString m_strDefExt;
    TCHAR m_szFileTitle[MAX_PATH];

    friend UINT_PTR CALLBACK AfxFileDialogHookProc(HWND, UINT, WPARAM, LPARAM);
};
