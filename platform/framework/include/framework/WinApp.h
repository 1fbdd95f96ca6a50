// CWinThread: a thread with a message loop (idle processing, PreTranslateMessage through the window tree).
// CWinApp: the one application object: names, command line, registry key and profile settings (registry
// under HKCU\Software\<key>\<app> or an INI file), cursors and icons, message boxes; its document templates
// with the New, Open and recent-file commands and the start-up command of the command line; the printer it
// prints on (device handles, print setup); AfxWinMain runs it.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/CmdTarget.h>
#include <framework/String.h>
#include <framework/Wnd.h>

class CException;
class CCommandLineInfo;
class CDC;
class CDocManager;
class CDocTemplate;
class CDocument;
class CPrintDialog;
class CRecentFileList;

class CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    virtual ~CWinThread();

    CWnd* m_pMainWnd;       // closing it ends the loop
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;
    MSG m_msgCur;           // the message being processed by the loop

    operator HANDLE() const { return this == nullptr ? nullptr : m_hThread; }

    virtual CWnd* GetMainWnd();
    virtual BOOL InitInstance();
    // The exit code: the code of the WM_QUIT that ended the thread, 0 when none did.
    virtual int ExitInstance();
    // The message loop: idle processing while the queue is empty (OnIdle with 0, 1, 2 ... while it answers
    // TRUE; the count restarts after a message that is not idle), then PumpMessage until WM_QUIT.
    virtual int Run();
    virtual BOOL PumpMessage();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
    virtual void Delete();

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
        { return ::PostThreadMessage(m_nThreadID, message, wParam, lParam); }

    // Thread-message dispatch through the message map (ON_THREAD_MESSAGE).
    BOOL DispatchThreadMessageEx(MSG* pMsg);

    DECLARE_MESSAGE_MAP()
};

class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = NULL);
    virtual ~CWinApp();

    // The string members are malloc'ed (_tcsdup) and freed by the destructor; a program that replaces one
    // frees the old value and assigns a _tcsdup copy.
    LPCTSTR m_pszAppName;       // from the constructor, else the title string resource, else the exe name
    LPCTSTR m_pszExeName;
    LPCTSTR m_pszRegistryKey;   // set by SetRegistryKey; NULL: settings go to the INI file
    LPCTSTR m_pszProfileName;   // the app name under the registry key, or the INI file path
    LPCTSTR m_pszHelpFilePath;
    HINSTANCE m_hInstance;
    LPTSTR m_lpCmdLine;
    int m_nCmdShow;
    HINSTANCE m_hPrevInstance;  // always NULL on this platform

    virtual BOOL InitApplication();
    virtual BOOL InitInstance() override;
    virtual int ExitInstance() override;
    virtual int Run() override;
    virtual BOOL OnIdle(LONG lCount) override;

    // Settings
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    HKEY GetAppRegistryKey();                    // HKCU\Software\<key>\<profile>; caller closes
    HKEY GetSectionKey(LPCTSTR lpszSection);     // created on demand; caller closes
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = NULL);
    // *ppData is allocated with new BYTE[]; the caller deletes it with delete[].
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    // A NULL entry deletes the section; a NULL value deletes the entry.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
    BOOL DelRegTree(HKEY hParentKey, const CString& strKeyName);

    // The recent-file list of nMaxMRU entries (none for 0), read from the profile (written back at exit by
    // SaveStdProfileSettings), and the preview's page count.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    UINT m_nMaxMRU;
    CRecentFileList* m_pRecentFileList;
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);

    // Documents: the templates (in the order added) and the commands over them.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    int GetOpenDocumentCount();
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    CDocManager* m_pDocManager;

    // Start-up: the process's command line into rCmdInfo, and what it asks for carried out (a new document,
    // open a file, print it); FALSE when it failed or when the application should end (after printing).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    CCommandLineInfo* m_pCmdInfo;   // set while a command-line print runs

    // Printer: the device handles of the printer the application prints on (the default printer until the
    // user chooses another), handed to every print dialog.
    HGLOBAL m_hDevMode;
    HGLOBAL m_hDevNames;
    int m_nNumPreviewPages;   // pages side by side in the print preview (0: one)
    // Lends the handles (asked for the first time when missing); FALSE without a printer.
    BOOL GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg);
    // Makes these handles the application's (freeing the old ones unless bFreeOld is FALSE).
    void SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld = TRUE);
    // A DC for the application's printer attached to dc; FALSE without a printer.
    BOOL CreatePrinterDC(CDC& dc);
    // Runs a print (or print-setup) dialog with the application's handles and keeps what it returns.
    virtual INT_PTR DoPrintDialog(CPrintDialog* pPD);
    // Asks the system for the default printer when there is none yet (or always with bForceDefaults).
    void UpdatePrinterSelection(BOOL bForceDefaults);

    // Help
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // Resources
    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    HCURSOR LoadOEMCursor(UINT nIDCursor) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
    HICON LoadOEMIcon(UINT nIDIcon) const;

    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    virtual void DoWaitCursor(int nCode);   // 1 begin, -1 end, 0 restore

    // Commands (an application maps ID_FILE_NEW, ID_FILE_OPEN and ID_FILE_PRINT_SETUP to these; the recent
    // files are mapped here).
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnFilePrintSetup();
    afx_msg BOOL OnOpenRecentFile(UINT nID);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    afx_msg void OnAppExit();
    afx_msg void OnHelp();

    DECLARE_MESSAGE_MAP()
};

// The single application object (NULL when the program has none, as in tests).
CWinApp* AFXAPI AfxGetApp();
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
LPCTSTR AFXAPI AfxGetAppName();
void AFXAPI AfxPostQuitMessage(int nExitCode);

// Wait cursor through the application's DoWaitCursor, or the thread's own count without an application.
void AFXAPI AfxDoWaitCursor(int nCode);

// Runs the application object: InitApplication, InitInstance, then Run (or ExitInstance when InitInstance
// fails). Returns the exit code.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);

// Message boxes through the application's DoMessageBox (a plain MessageBox without one).
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The pieces of the thread's loop, usable when no CWinThread object exists (tests, modal loops).
BOOL AFXAPI AfxInternalPumpMessage();
BOOL AFXAPI AfxInternalPreTranslateMessage(MSG* pMsg);
BOOL AFXAPI AfxInternalIsIdleMessage(MSG* pMsg);
