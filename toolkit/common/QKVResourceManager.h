// The toolkit's resource manager.
//
// Toolkit code loads its strings, menus, bitmaps, cursors, dialogs, HTML and icons through one
// process-wide CQKVResourceManager (QKVGetResourceManager). Each load looks in the toolkit's resource
// module first, when one is set, and then in the application's resource module (AfxGetResourceHandle).
// The manager also knows the language of those resources: its code page, encoding name and the
// character set that user-interface fonts should use.
//
// Text stays wide inside the program; the code page of the active language is used only where text
// crosses a narrow boundary (CQKVResourceA2W / CQKVResourceW2A).
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>
#include <framework/Geometry.h>
#include <framework/Gdi.h>
#include <framework/Menu.h>

class CToolBar;

// The module that holds the toolkit's own resources; NULL means the application's resources.
HINSTANCE AFXAPI QKVGetToolkitResourceHandle();
void AFXAPI QKVSetToolkitResourceHandle(HINSTANCE hInstance);

// One entry of the language table.
struct QKV_LANGUAGE_INFO
{
    WORD wLanguage;        // the language id (e.g. 1033)
    UINT nCodePage;        // the ANSI code page; 0 (CP_ACP) for 1033
    LPCTSTR lpszEncoding;  // e.g. "windows-1252"
    LPCTSTR lpszCaption;   // English name, e.g. "English (United States)"
    LPCTSTR lpszLang;      // the LANG_ constant's name
    LPCTSTR lpszSubLang;   // the SUBLANG_ constant's name
    BYTE nFontCharSet;     // the font character set of the language
};

class CQKVResourceManager : public CNoTrackObject
{
public:
    CQKVResourceManager();
    virtual ~CQKVResourceManager();

    // The string nID; *pbError (when given) is set TRUE when it was not found, FALSE otherwise.
    virtual CString LoadString(UINT nID, BOOL* pbError = NULL);
    // The string nID from the toolkit module's string block, else from the application's string
    // table; FALSE (and an empty string) when neither has it.
    virtual BOOL LoadStringInto(CString* pString, UINT nID);
    // Menu, bitmap and cursor nID: the toolkit module when it holds the resource, else the
    // application's resource module. FALSE / NULL when neither has it.
    virtual BOOL LoadMenu(CMenu* pMenu, UINT nID);
    // The toolbar nID (buttons and image) into pToolBar, read with the resource handle switched to the
    // toolkit module when one is set (the application's module is still searched after it).
    virtual BOOL LoadToolBar(CToolBar* pToolBar, UINT nID);
    virtual BOOL LoadBitmap(CBitmap* pBitmap, UINT nID);
    virtual HCURSOR LoadCursor(UINT nID);
    // The locked dialog template nID, NULL when absent.
    virtual LPCDLGTEMPLATE LoadDialogTemplate(UINT nID);
    virtual HGLOBAL LoadDialogTemplateResource(LPCTSTR lpszName);
    // The text of the RT_HTML resource nID; TRUE when the resource holds at least one byte.
    virtual BOOL LoadHtml(CString* pText, UINT nID);
    // The icon nID (or lpszName) of the given size; NULL when absent.
    virtual HICON LoadIcon(UINT nID, CSize szIcon);
    virtual HICON LoadIconByName(LPCTSTR lpszName, CSize szIcon);
    // The icon of the group lpszName in hModule whose image fits szIcon best; NULL at any missing step.
    virtual HICON CreateIconFromResource(HINSTANCE hModule, LPCTSTR lpszName, CSize szIcon);
    // Frees the resource library the manager owns; FALSE when it owns none.
    virtual BOOL Close();
    // The active language's id.
    virtual WORD GetResourceLanguage() const;
    // Makes the language of the toolkit module's resources active (1033 when it has no other).
    virtual void UpdateResourceLanguage();

public:
    // Activates the language wLanguage, or 1033 when the table has no entry for it.
    void SetResourceLanguage(WORD wLanguage);
    // The active language entry (never NULL).
    const QKV_LANGUAGE_INFO* GetLanguageInfo() const { return m_pLanguageInfo; }
    // The active language's code page (0 means the system ANSI code page) and encoding name.
    UINT GetCodePage() const { return m_pLanguageInfo ? m_pLanguageInfo->nCodePage : CP_ACP; }
    LPCTSTR GetEncoding() const { return m_pLanguageInfo ? m_pLanguageInfo->lpszEncoding : _T("windows-1252"); }

    // The table entry of wLanguage, NULL when the table has none.
    static const QKV_LANGUAGE_INFO* AFX_CDECL FindLanguageInfo(WORD wLanguage);
    // The whole table, in its order.
    static const QKV_LANGUAGE_INFO* AFX_CDECL GetLanguageInfoTable(int* pnCount);

    // Fonts take the active language's character set when this is on; else the system's.
    void SetUseLanguageCharset(BOOL bUseLanguageCharset) { m_bUseLanguageCharset = bUseLanguageCharset; }
    BOOL GetUseLanguageCharset() const { return m_bUseLanguageCharset; }
    BYTE GetFontCharset() const;

    // Loads a resource library (a DLL of resources) that the manager owns, makes it the toolkit's
    // resource module and takes its language. FALSE when the file cannot be loaded.
    BOOL SetResourceFile(LPCTSTR lpszResourceFile);
    HINSTANCE GetResourceLibrary() const { return m_hResourceFile; }

    // AfxMessageBox, reading right to left when the active language is Hebrew or Arabic.
    int ShowMessageBox(LPCTSTR lpszText, UINT nType);
    int ShowMessageBoxById(UINT nIDPrompt, UINT nType);
    // The message-box style ShowMessageBox uses for nType.
    UINT GetMessageBoxType(UINT nType) const;

    // The text of a menu item; returns the length the system reports (0 for a NULL menu).
    int GetMenuString(CMenu* pMenu, UINT nIDItem, CString& rString, UINT nFlags);

    // The string nID of hModule's string table into rString; its length, 0 when missing or empty.
    int LoadStringFromModule(HINSTANCE hModule, UINT nID, CString& rString);

protected:
    // TRUE when the toolkit module is set and holds the resource.
    static BOOL AFX_CDECL ToolkitModuleHas(LPCTSTR lpszName, LPCTSTR lpszType);

    HINSTANCE m_hResourceFile;                  // the owned resource library, or NULL
    const QKV_LANGUAGE_INFO* m_pLanguageInfo;   // the active language; never NULL
    BOOL m_bUseLanguageCharset;
    BYTE m_nSystemCharset;                      // the icon-title font's character set
};

// The process-wide manager, created on first use.
CQKVResourceManager* AFXAPI QKVGetResourceManager();

// A wide copy of a multi-byte string, converted with the active language's code page; the copy lives
// as long as the converter.
class CQKVResourceA2W
{
public:
    explicit CQKVResourceA2W(LPCSTR lpsz);
    ~CQKVResourceA2W();
    operator LPCWSTR() const { return m_pwsz; }
    LPCWSTR GetString() const { return m_pwsz; }

private:
    LPWSTR m_pwsz;   // NULL for a NULL input
    CQKVResourceA2W(const CQKVResourceA2W&) = delete;
    CQKVResourceA2W& operator=(const CQKVResourceA2W&) = delete;
};

// A multi-byte copy of a wide string, converted with the active language's code page.
class CQKVResourceW2A
{
public:
    explicit CQKVResourceW2A(LPCWSTR lpsz);
    ~CQKVResourceW2A();
    operator LPCSTR() const { return m_psz; }
    LPCSTR GetString() const { return m_psz; }

private:
    LPSTR m_psz;   // NULL for a NULL input
    CQKVResourceW2A(const CQKVResourceW2A&) = delete;
    CQKVResourceW2A& operator=(const CQKVResourceW2A&) = delete;
};

// While it lives, the module state's resource handle is the toolkit's resource module (unchanged when
// the toolkit has none).
class CQKVResourceHandleScope
{
public:
    CQKVResourceHandleScope();
    ~CQKVResourceHandleScope();

private:
    HINSTANCE m_hOldResource;   // NULL when nothing was switched
    BOOL m_bSwitched;
    CQKVResourceHandleScope(const CQKVResourceHandleScope&) = delete;
    CQKVResourceHandleScope& operator=(const CQKVResourceHandleScope&) = delete;
};
