// The application object: start-up, the Open command with its sample-data question, and the switches
// through which the Open command tells the next new document which provider to install.
#pragma once

#include <framework/WinApp.h>

class CDunmarrowView;
class CQKVCalendarData;
class CQKVCalendarResourcesManager;

// Read and cleared by the next new document (DunmarrowDoc.cpp).
extern BOOL g_bUseMemoryProvider;    // a fresh memory provider without file
extern BOOL g_bAddSampleEvents;      // ... filled with the sample event set
extern BOOL g_bAskForDataProvider;   // show the data-providers dialog before creating from the settings

// The registry section of the provider choice and its values.
extern const TCHAR g_szDPSection[];
extern const TCHAR g_szUseDP[];
extern const TCHAR g_szMemFile[];
extern const TCHAR g_szDBFile[];

class CDunmarrowApp : public CWinApp
{
public:
    CDunmarrowApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The view of the first document of the first template, when it is the application's view.
    CDunmarrowView* GetDunmarrowView();
    // The program's folder with its trailing backslash; empty when the module name holds none.
    static CString AFX_CDECL GetModulePath();

    BOOL m_bFirstOpen;
    // Made by the first extended multiple-schedules sample; released at exit.
    CQKVCalendarResourcesManager* m_pResourcesManager;
    // The calendar shows the manager's resources (the extended sample or the configuration put them there).
    BOOL m_bResourcesManagerShown;

    // The resources manager holds the provider (and keeps it open for its resources).
    BOOL IsManagerProvider(CQKVCalendarData* pData) const;
    // The manager's providers were just saved for exit: releasing the manager then only closes them, as a
    // save with no frame left could fail without a word.
    void KeepManagerFromSavingAtExit();

    // Commands that replace or close the calendar (New, Open, a recent file, the samples and their
    // configuration, closing the program, the session's end) run one at a time: the boxes and dialogs one
    // shows deliver what arrives meanwhile, and another run there would free the calendar the first goes on
    // with. FALSE, and nothing begun, while one runs or a box of the program is up.
    BOOL BeginCalendarCommand(BOOL bClose = FALSE);
    // Ends it; a close that came meanwhile is posted to the frame now.
    void EndCalendarCommand();
    BOOL IsCalendarCommandRunning() const { return m_bCalendarCommand; }
    // A close of the frame that cannot run now (BeginCalendarCommand refused it) comes once nothing is
    // running and no box is up; one arriving while a close runs is that same request.
    void DeferClose();
    // Posts the deferred close when nothing keeps it back any more.
    void PostDeferredClose();

protected:
    afx_msg void OnFileOpen();
    afx_msg void OnAppAbout();
    afx_msg void OnLoadMultiSchedulesSimple();
    afx_msg void OnLoadMultiSchedulesExtended();
    afx_msg void OnMultiSchedulesConfiguration();
    afx_msg BOOL OnOpenRecentFile(UINT nID);

private:
    // The New command for the switches set; they are back at their defaults afterwards, also when the
    // user kept the calendar and no new document read them.
    void RunNewCommand();
    // Installs the manager's enabled resources in the view's calendar and shows them.
    void ApplyResourcesManager(CDunmarrowView* pView);
    BOOL m_bCalendarCommand, m_bClosing, m_bCloseDeferred;
    DECLARE_MESSAGE_MAP()
};

// TRUE when the path names an existing file (a folder does not count).
BOOL AFXAPI FileExists(LPCTSTR lpszPath);
// The store of a provider as messages name it: its data source, or its connection string without one.
CString AFXAPI GetProviderStoreName(CQKVCalendarData* pData);
// Why the provider's last open, create or save failed, in its own words; the fallback when it keeps none.
CString AFXAPI GetProviderErrorText(CQKVCalendarData* pData, LPCTSTR lpszFallback);

inline CDunmarrowApp* GetDunmarrowApp() { return static_cast<CDunmarrowApp*>(AfxGetApp()); }
